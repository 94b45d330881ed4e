/*
 * Builds a single-spool turbojet component by component and writes it out as a project with four
 * cases. The constructor adds the parts, connects and links them, enters flight condition and
 * design data, binds the control and loads the maps, in that order. A failed check returns early
 * and leaves Ready false, so callers test Ready before using the engine. The output, host and
 * project methods work on the component pointers the constructor filled in.
 */
#include "TurbojetModel.h"

#include "TurboTestComps.h"
#include "platform/Files.h"
#include "source/model/ProjectDoc.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
#include "source/framework/CompLib.h"
#include "source/model/CfgTree.h"
#include "source/output/OutputOptions.h"

namespace zol::test {

TTurbojetModel::TTurbojetModel(const TTurbojetDesign& D)
    : TTurbojetModel(D, "TFuelCtrlForm", "FuelControl") {}

TTurbojetModel::TTurbojetModel(const TTurbojetDesign& D, const std::string& ControlClass,
                               const std::string& ControlName) {
  // A cast that does not fit gives null, which the check after the last Add catches before a
  // pointer is used.
  Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
  Comp = dynamic_cast<TComprform*>(Add("TComprForm", "Compressor"));
  Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
  Turb = dynamic_cast<TTurbin*>(Add("TTurbin", "Turbine"));
  Nozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "Nozzle"));
  Control = dynamic_cast<TGenFuelCtrlForm*>(Add(ControlClass, ControlName));
  FuelCtrl = dynamic_cast<TFuelCtrlForm*>(Control);
  if (!Inlet || !Comp || !Comb || !Turb || !Nozzle || !Control) return;
  // The gas path in a row, the fuel control on top of the combustor; the
  // nozzle takes the turbine exit's station number.
  if (!ConnectInRow({Inlet, Comp, Comb, Turb, Nozzle}) ||
      !Builder.Connect(Control, ltCtrlout, Comb, ltCtrlin) || !Builder.Link())
    return;

  // IDs of their own, so that no output of one hides another's.
  TModelBuilder::SetText(Comb, "ID", "cc");
  SetDesignFlight(0, 0);
  SetOffDesignFlight(0, 0);
  Comb->SetDesSpecOption(cpstTIT);
  const TInput inputs[] = {{Inlet, "Wdes", D.W},         {Comp, "Ndes", D.N},
                           {Comp, "Betamapdes", 0.5},    {Turb, "Ndes", D.N},
                           {Turb, "Betamapdes", 0.5},    {Comp, "PRdes", D.PR},
                           {Comp, "ETAdes", D.EtaC},     {Comb, "Texitdes", D.Tt4},
                           {Comb, "dpreldes", D.dPrelB}, {Comb, "DesFuelCBox", ftAvtur},
                           {Comb, "FuelCBox", ftAvtur},  {Turb, "ETAdes", D.EtaT},
                           {Turb, "ETAm", D.EtaMech},    {Turb, "Ispinert", D.Inertia},
                           {Nozzle, "Cvjet", D.Cv}};
  // Compressor and turbine share shaft "1" and both take D.N as Ndes, so the spool has a single
  // design speed; change the two together.
  if (!SetShafts({{Comp, "1"}, {Turb, "1"}}) || !SetInputs(inputs)) return;
  Control->ResetComp();                                      // binds the combustor, as a run does
  // FuelCtrl is null when ControlClass is another kind of control, which then keeps its own
  // settings.
  if (FuelCtrl) TModelBuilder::Set(FuelCtrl, "ModelOpt", 0); // fuel flow
  // Ready can become true only here, after every earlier step has succeeded.
  Ready = LoadMaps({{Comp, "turbojet_compressor.map"}, {Turb, "turbojet_turbine.map"}});
}

void TTurbojetModel::SwitchOnHostOutputs() {
  TOutputOptions* o = Model->OutpOptions;
  // Dereferences the component pointers, so the constructor must have found them all.
  SwitchOnOutputs({o->Ofn, o->Otsfc, o->Owf, o->Oopr, Inlet->Owin, Comp->Ottout, Comp->Onrpm,
                   Comb->Ottout, Comb->Owf, Turb->Opr});
}

bool TTurbojetModel::PlaceHostInterface() {
  return PlaceHost(Comb, SampleHostOutputs);
}

bool TTurbojetModel::WriteSampleProject(const std::string& File, double Wfdes) {
  // Each row pairs a point or time with a fraction of Wfdes, and the last three numbers are start,
  // step and end. With Wfdes 1.245, point 4 of "Part power" runs at 0.7 x 1.245 = 0.8715 kg/s.
  // "Fuel step" falls to 0.8 by 0.02 s, and its row at 5 s holds that level to the end.
  return WriteProject(
      File, Wfdes, "Single-spool turbojet, sea-level static ISA design point\r\n",
      {{"Design", ctpDesign, {}, 0, 0, 0},
       {"Part power", ctpStStSeries, {{1, 1.0}, {2, 0.9}, {3, 0.8}, {4, 0.7}}, 1, 1, 4},
       {"Fuel step", ctpTransient, {{0, 1.0}, {0.02, 0.8}, {5, 0.8}}, 0, 0.02, 5},
       {"Steady state", ctpSteadyState, {}, 0, 0, 0}});
}

} // namespace zol::test
