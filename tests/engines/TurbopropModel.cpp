/*
 * Builds a complete turboprop model from real components, loads its maps and writes it out as a
 * sample project with four cases. The constructor adds the components, links the gas path, puts
 * the machines on two shafts, enters the design values and reads the maps last; Ready turns true
 * only at its end, so a caller must check it before solving. The remaining methods work on that
 * finished model, and the project writer also needs the fuel flow of a solved design point.
 */
#include "TurbopropModel.h"

#include <filesystem>

#include "TurboTestComps.h"
#include "source/framework/ZOLcomp.h"
#include "source/maps/maphnd.h"
#include "source/output/OutputOptions.h"

namespace zol::test {

// The file name goes to the input fields and to the map object, which does the reading. Success
// needs both a good read and the map's own loaded flag; a propeller without a map object gives
// false.
bool LoadPropMap(TPropellerForm* Prop, const std::string& File) {
  TPropellerMap* m = Prop->PropMap();
  if (!m) return false;
  Prop->Map1ControlFrame->MapFileRadioBtnFld->SetChecked(true);
  Prop->Map1ControlFrame->MapFileNameFld->SetText(File);
  m->MapFilename = File;
  return m->ReadFromTextFile(Prop->IDstr()) && m->MapLoaded;
}

// Stops at the first map that fails, so maps read before it stay loaded.
bool LoadSampleMaps(TModelform* Model) {
  for (TZOLcomp* b : Model->DiagramBlocks()) {
    // A propeller also passes the cast to TTurbcompform below, so it must be caught first or it
    // would be sent to LoadTurbMap.
    if (auto* p = dynamic_cast<TPropellerForm*>(b->Compform)) {
      if (!LoadPropMap(p, ExampleMapFile("turboprop_propeller.map"))) return false;
      continue;
    }
    auto* t = dynamic_cast<TTurbcompform*>(b->Compform);
    if (!t) continue;
    // Only the last part of the stored path counts: "maps/a.map" becomes "a.map" and is looked up
    // among the example maps. An empty field fails the load instead of skipping the machine.
    const std::string name =
        std::filesystem::path(t->Map1ControlFrame->MapFileNameFld->Text()).filename().string();
    if (name.empty() || !LoadTurbMap(t, ExampleMapFile(name))) return false;
  }
  return true;
}

// Des keeps a copy of the design because WriteSampleProject needs its flight condition after the
// constructor's argument may be gone.
TTurbopropModel::TTurbopropModel(const TTurbopropDesign& D) : Des(D) {
  Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
  Comp = dynamic_cast<TComprform*>(Add("TComprForm", "Compressor"));
  Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
  Ggt = dynamic_cast<TTurbin*>(Add("TTurbin", "GGT"));
  Pt = dynamic_cast<TTurbin*>(Add("TTurbin", "PT"));
  Nozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "Nozzle"));
  FuelCtrl = dynamic_cast<TFuelCtrlForm*>(Add("TFuelCtrlForm", "FuelControl"));
  Prop = dynamic_cast<TPropellerForm*>(Add("TPropellerForm", "Propeller"));
  PtSpeed = dynamic_cast<TPropertyCtrlForm*>(Add("TPropertyCtrlForm", "PTspeed"));
  Psfc = dynamic_cast<TAddOutpValForm*>(Add("TAddOutpValForm", "PSFC"));
  // A component that is absent or of another type shows up as null here, before the code below
  // dereferences it.
  if (!Inlet || !Comp || !Comb || !Ggt || !Pt || !Nozzle || !FuelCtrl || !Prop || !PtSpeed || !Psfc)
    return;
  const std::pair<TZOLcompform*, double> exits[] = {{Inlet, 2}, {Comp, 3}, {Comb, 4},
                                                    {Ggt, 45},  {Pt, 5},   {Nozzle, 8}};
  for (auto [f, st] : exits)
    if (TZOLLink* l = f->Block()->GetLink(ltOut1)) l->SetStation(st);
  if (!ConnectInRow({Inlet, Comp, Comb, Ggt, Pt, Nozzle}) ||
      !Builder.Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin))
    return;
  // These three are not part of the gas path row; the propeller is coupled to the engine only by
  // its shaft name. Each is placed under the one before, so the order matters.
  Builder.PlaceBelow(Prop, Comp);
  Builder.PlaceBelow(PtSpeed, Prop);
  Builder.PlaceBelow(Psfc, PtSpeed);
  if (!Builder.Link()) return;

  // IDs and stations of their own, so that no output of one hides another's.
  TModelBuilder::SetText(Comb, "ID", "cc");
  TModelBuilder::SetText(Ggt, "ID", "ggt");
  TModelBuilder::SetText(Pt, "ID", "pt");
  TModelBuilder::SetText(Pt, "NGVexitstationID", "46");
  SetDesignFlight(D.Zp, D.Mach);
  SetOffDesignFlight(D.Zp, D.Mach);
  Comb->SetDesSpecOption(cpstTIT);
  // Components given the same name share a shaft.
  if (!SetShafts({{Comp, "1"}, {Ggt, "1"}, {Pt, "PT"}, {Prop, "PT"}})) return;
  // The free power turbine at a user-specified speed. With the map
  // propeller the property control makes that speed a free state and the
  // turbine balances its shaft's power as an equation; the prescribed-
  // efficiency propeller takes whatever the turbine leaves on the shaft at
  // the given speed, so the turbine's design power is given instead.
  const bool mapProp = D.PropType != 0;
  Pt->FreePower->SetChecked(true);
  if (!TModelBuilder::Set(Pt, "ModelOpt", 1)) return;
  // This equation pairs with the free state chosen for PtSpeed below. Both follow mapProp, which
  // keeps unknowns and equations equal in number.
  Pt->AddPowerBalanceErrorCheckFld->SetChecked(mapProp);
  if (!mapProp && !SetInputs(std::initializer_list<TInput>{{Pt, "PdelivRadioGrpFld", 2},
                                                           {Pt, "PdelivNumFld", D.PTpower}}))
    return;
  // Npt and Nprop together fix the gear ratio, 15000 / 1200 = 12.5 by default. Inertia is entered
  // only at the turbines, once per shaft; Ipt already includes the propeller's, so adding it at
  // the propeller would count it twice.
  const TInput inputs[] = {{Inlet, "Wdes", D.W},
                           {Comp, "Ndes", D.Ngg},
                           {Comp, "PRdes", D.PR},
                           {Comp, "ETAdes", D.EtaC},
                           {Comb, "Texitdes", D.Tt4},
                           {Comb, "dpreldes", D.dPrelB},
                           {Comb, "DesFuelCBox", ftAvtur},
                           {Comb, "FuelCBox", ftAvtur},
                           {Ggt, "Ndes", D.Ngg},
                           {Ggt, "ETAdes", D.EtaGgt},
                           {Ggt, "ETAm", D.EtaMech},
                           {Ggt, "Ispinert", D.Iggt},
                           {Pt, "Ndes", D.Npt},
                           {Pt, "Nuserspec", D.Npt},
                           {Pt, "ETAdes", D.EtaPt},
                           {Pt, "ETAm", D.EtaMech},
                           {Pt, "Ispinert", D.Ipt},
                           {Nozzle, "Cvjet", D.Cv},
                           {Prop, "PropTypeRGFld", static_cast<double>(D.PropType)},
                           {Prop, "Dprop", D.Dprop},
                           {Prop, "Ndes", D.Nprop},
                           {Prop, "ETAdes", D.EtaProp},
                           {Prop, "PropPitchAngledes", D.Pitch},
                           {Prop, "PropPitchAngle", D.Pitch},
                           {Prop, "Ncmapdes", D.Pitch},
                           {Prop, "Betamapdes", 0.3},
                           {Prop, "CPWdes", D.CPWdes},
                           {Prop, "CTstdes", D.CTstdes}};
  // The casts give the braced list one element type, without which the loop would not compile.
  for (TZOLcompform* f : {static_cast<TZOLcompform*>(Comp), static_cast<TZOLcompform*>(Ggt),
                          static_cast<TZOLcompform*>(Pt)})
    if (!TModelBuilder::Set(f, "Betamapdes", 0.5)) return;
  if (!SetInputs(inputs)) return;
  // The power turbine's speed: found by the solver off design.
  PtSpeed->PropCompSelectComboBoxFld->SetText("PT");
  PtSpeed->PropCompPropSelectComboBoxFld->SetText("Nuserspec : Double");
  // With 0 the power turbine stays at the speed given in Input1.
  PtSpeed->InputStateOpt->SetItemIndex(mapProp ? 1 : 0);
  PtSpeed->Input1->SetValue(D.Npt);
  // The fuel consumed per unit of propeller power, kg/(kW h) (outputs read
  // in their units: the power in kW).
  TModelBuilder::SetText(Psfc, "OutpParamNameStringFld", "PSFC");
  // WF in kg/s times 3600 is kg/h: 0.1 kg/s at 1200 kW gives 360 / 1200 = 0.3.
  Psfc->ExpressionFld->SetText("WF*3600/PWshaft_pr");
  TModelBuilder::SetText(Psfc, "CommentUnitStringFld", "kg/(kW h)");
  FuelCtrl->ResetComp(); // binds the combustor, as a run does
  TModelBuilder::Set(FuelCtrl, "ModelOpt", 0);
  // The prescribed-efficiency propeller is ready without a propeller map.
  Ready = LoadMaps(TurbopropMaps(this)) &&
          (D.PropType == 0 || LoadPropMap(Prop, ExampleMapFile("turboprop_propeller.map")));
}

// The propeller is left out because its map goes through LoadPropMap. The pointers belong to E and
// must already be set.
std::vector<std::pair<TTurbcompform*, std::string>> TurbopropMaps(TTurbopropModel* E) {
  return {{E->Comp, "turboprop_compressor.map"},
          {E->Ggt, "turboprop_gg_turbine.map"},
          {E->Pt, "turboprop_power_turbine.map"}};
}

void TTurbopropModel::SwitchOnHostOutputs() {
  TOutputOptions* o = Model->OutpOptions;
  SwitchOnOutputs({o->Ofn, o->Owf, Comb->Ottout, Comp->Onrpm, Pt->Onrpm, Prop->OFNprop, Prop->OJ,
                   Prop->OCPW, Prop->Odhw, Psfc->Oinput1});
}

bool TTurbopropModel::PlaceHostInterface() {
  return PlaceHost(Psfc, TurbopropHostOutputs);
}

// Fuel flows in the cases are multiples of Wfdes: 0.25 kg/s at design makes 1.2 * 0.25 = 0.3 kg/s
// at take-off.
bool TTurbopropModel::WriteSampleProject(const std::string& File, double Wfdes) {
  return WriteProject(
      File, Wfdes, "Turboprop with a free power turbine, design point at 3000 m ISA, Mach 0.35\r\n",
      {{"Design", ctpDesign, {}, 0, 0, 0},
       {"Take-off",
        ctpSteadyState,
        {},
        0,
        0,
        0,
        TakeoffFuel,
        [this](bool On) {
          // Switching off restores the design flight condition, which keeps the sea-level static
          // one out of the other cases.
          if (On)
            SetOffDesignFlight(0, 0);
          else
            SetOffDesignFlight(Des.Zp, Des.Mach);
        }},
       {"Power series", ctpStStSeries, {{1, 1.0}, {2, 0.9}, {3, 0.8}, {4, 0.7}}, 1, 1, 4},
       {"Steady state", ctpSteadyState, {}, 0, 0, 0}});
}

} // namespace zol::test
