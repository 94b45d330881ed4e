// The sample turbojet's components with the new fuel controls on the real
// combustor: an afterburner (a second combustor behind the turbine that
// burns no fuel at the design point) under the afterburner fuel control in
// a short steady-state series over its power code, and the main combustor
// fed by the fuel mixer at design and off design.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SampleEngineModel.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "platform/XmlDoc.h"
#include "source/controls/ABCtrlForm.h"
#include "source/controls/FuelMixerForm.h"
#include "source/options/TransOptions.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

// Inlet -> compressor -> combustor -> turbine [-> afterburner] -> nozzle,
// with the manual fuel control or the fuel mixer on the combustor and the
// afterburner control on the afterburner.
class TAugmentedTurbojet : public TSampleEngineModel {
public:
  // These pointers stay null if the cast of the added component fails. AB and ABCtrl are also null
  // without the afterburner, and Mixer is null under the manual fuel control.
  TInlet* Inlet = nullptr;
  TComprform* Comp = nullptr;
  TCombustor* Comb = nullptr;
  TTurbin* Turb = nullptr;
  TCombustor* AB = nullptr;
  TExhNozzleForm* Nozzle = nullptr;
  TABctrlForm* ABCtrl = nullptr;
  TFuelMixerForm* Mixer = nullptr;
  // Turns true only when the constructor reaches its last statement and both maps load. Each early
  // return leaves it false, so a test asserts it before it touches the components.
  bool Ready = false;

  TAugmentedTurbojet(bool Afterburner, bool FuelMixer) {
    const TTurbojetDesign D;
    Inlet = dynamic_cast<TInlet*>(Add("TInlet", "Inlet"));
    Comp = dynamic_cast<TComprform*>(Add("TComprForm", "Compressor"));
    Comb = dynamic_cast<TCombustor*>(Add("TCombustor", "Combustor"));
    Turb = dynamic_cast<TTurbin*>(Add("TTurbin", "Turbine"));
    if (Afterburner) AB = dynamic_cast<TCombustor*>(Add("TCombustor", "Afterburner"));
    Nozzle = dynamic_cast<TExhNozzleForm*>(Add("TExhNozzleForm", "Nozzle"));
    TZOLcompform* fuel = FuelMixer ? Add("TFuelMixerForm", "Mixer") : Add("TFuelCtrlForm", "FC");
    Mixer = dynamic_cast<TFuelMixerForm*>(fuel);
    // The mixer form passes this cast too, so the inherited FuelCtrl is set in both set-ups, and
    // the code below can link and reset whichever control was added.
    FuelCtrl = dynamic_cast<TFuelCtrlForm*>(fuel);
    if (Afterburner) ABCtrl = dynamic_cast<TABctrlForm*>(Add("TABctrlForm", "ABControl"));
    if (!Inlet || !Comp || !Comb || !Turb || !Nozzle || !FuelCtrl || (Afterburner && !ABCtrl))
      return;
    // The afterburner's exit is station 7; an entry takes its partner's.
    if (Afterburner) AB->Block()->GetLink(ltOut1)->SetStation(7);
    // Pairs in flow order, each joined from ltOut1 to ltIn1. With the afterburner the tail is
    // turbine, afterburner, nozzle; without it the turbine feeds the nozzle directly.
    std::vector<std::pair<TZOLcompform*, TZOLcompform*>> path = {
        {Inlet, Comp}, {Comp, Comb}, {Comb, Turb}};
    if (Afterburner) path.push_back({Turb, AB});
    // The cast gives the conditional one result type, since a TCombustor* and a TTurbin* do not
    // convert to each other.
    path.push_back({Afterburner ? static_cast<TZOLcompform*>(AB) : Turb, Nozzle});
    for (auto [from, to] : path)
      if (!Builder.Connect(from, ltOut1, to, ltIn1)) return;
    if (!Builder.Connect(FuelCtrl, ltCtrlout, Comb, ltCtrlin)) return;
    if (Afterburner && !Builder.Connect(ABCtrl, ltCtrlout, AB, ltCtrlin)) return;
    if (!Builder.Link()) return;
    SetDesignFlight(0, 0);
    SetOffDesignFlight(0, 0);
    // The mixer delivers a fuel flow, so the combustor's design point is specified by flow. Under
    // the manual control the exit temperature sets the fuel. The table below fills Texitdes in
    // both set-ups.
    Comb->SetDesSpecOption(FuelMixer ? cpstWf : cpstTIT);
    const struct {
      TZOLcompform* Form;
      const char* Field;
      double Value;
    } inputs[] = {{Inlet, "Wdes", D.W},         {Comp, "Ndes", D.N},
                  {Comp, "Betamapdes", 0.5},    {Turb, "Ndes", D.N},
                  {Turb, "Betamapdes", 0.5},    {Comp, "PRdes", D.PR},
                  {Comp, "ETAdes", D.EtaC},     {Comb, "Texitdes", D.Tt4},
                  {Comb, "dpreldes", D.dPrelB}, {Comb, "DesFuelCBox", ftAvtur},
                  {Comb, "FuelCBox", ftAvtur},  {Turb, "ETAdes", D.EtaT},
                  {Turb, "ETAm", D.EtaMech},    {Nozzle, "Cvjet", D.Cv}};
    for (TZOLcompform* f : {static_cast<TZOLcompform*>(Comp), static_cast<TZOLcompform*>(Turb)})
      if (!TModelBuilder::SetText(f, "ShaftID", "1")) return;
    for (const auto& in : inputs)
      if (!TModelBuilder::Set(in.Form, in.Field, in.Value)) return;
    // The afterburner gets a pressure loss but no fuel at design, so the design cycle stays unlit.
    // Only the first entry spells out its pair type; the braced ones after it take theirs from it.
    if (Afterburner) {
      for (auto [field, v] : {std::pair{"ZeroWfinDesCalc", 1.0},
                              {"dpreldes", 0.02},
                              {"DesFuelCBox", double(ftAvtur)},
                              {"FuelCBox", double(ftAvtur)}})
        if (!TModelBuilder::Set(AB, field, v)) return;
      AB->SetDesSpecOption(cpstWf);
      ABCtrl->ResetComp();
    }
    FuelCtrl->ResetComp();
    if (!FuelMixer) TModelBuilder::Set(FuelCtrl, "ModelOpt", 0);
    Ready = LoadTurbMap(Comp, ExampleMapFile("turbojet_compressor.map")) &&
            LoadTurbMap(Turb, ExampleMapFile("turbojet_turbine.map"));
  }
  bool PlaceHostInterface() override { return false; }
  bool Design() { return Model->CalcDesignPoint("", false, false, true, true); }
  bool Steady() { return Model->CalcSteadyState(false, false); }
};

TEST(AugmentedTurbojet, AfterburnerRunsASeriesOverItsPowerCode) {
  DialogScope dialogs;
  TAugmentedTurbojet e(true, false);
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.FocusCase(ctpSteadyState);
  // Power code 60 .. 200 from 0.1 kg/s to the fuel flow the oxygen left by
  // the main combustor can burn, with a tenth of the gas unused.
  TABctrlForm* c = e.ABCtrl;
  c->ABctrlInputType->SetItemIndex(1);
  c->ModelOpt->SetItemIndex(TABctrlForm::FracStoichOption);
  c->InitializeControlStates();
  c->ABcodemax->SetValue(200);
  c->MaxABValue->SetValue(0.1);
  c->MinABvalue->SetValue(0.1);
  c->Input1des->SetValue(0);
  ASSERT_TRUE(e.Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(e.AB->Wf, 0);
  const double wfMain = e.Comb->Wf;
  ASSERT_GT(wfMain, 0.5);
  // The design fuel flow becomes the main combustor's input for the whole series, so differences
  // between the points come from the afterburner alone.
  e.FuelCtrl->Input1->SetValue(wfMain);
  // A steady-state series of four points from the control's table: power
  // code 55 (not lit) to 70.
  struct TPoint {
    double Code, WfAB, WfABmax, WfMain, FN;
  };
  std::vector<TPoint> points;
  // Runs as each point is written and copies the values then, because the components hold only the
  // current point. It has to be installed before the series starts.
  e.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    points.push_back({Val(c->Input1), e.AB->Wf, c->Wf_ABmax, e.Comb->Wf, e.FN()});
    return true;
  };
  e.FocusCase(ctpStStSeries);
  TTimeSeriesGrid* g = c->TransGrid;
  const double codes[] = {55, 60, 65, 70};
  // Row 0 is the heading, so four points need five rows. Column 0 holds the time and column 1 the
  // power code.
  g->SetRowCount(5);
  for (int32_t r = 1; r <= 4; ++r) {
    g->SetDValues(0, r, r);
    g->SetDValues(1, r, codes[r - 1]);
  }
  c->TransEnable->SetChecked(true);
  // Start 1, step 1 and end 4 give the times 1, 2, 3 and 4. These are the times in the table, so
  // each point lands on a row and no code is interpolated.
  TTransoptions* o = e.Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(1);
  o->dtdef->SetValue(1);
  o->Tmax->SetValue(4);
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(points.size(), 4u) << AllMessages();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(codes[i]);
    const TPoint& p = points[i];
    EXPECT_DOUBLE_EQ(p.Code, codes[i]);
    EXPECT_NEAR(p.WfMain, wfMain, 1e-9);
    // Code 55 lies below the lower end of 60, so the fuel flow is exactly zero. Leaving the loop
    // body here also keeps the comparison with the previous point from reading before index 0.
    if (i == 0) {
      EXPECT_DOUBLE_EQ(p.WfAB, 0);
      continue;
    }
    // What the oxygen left by the main combustor can burn, less a tenth.
    EXPECT_GT(p.WfABmax, 0.5 * 66.83 * (0.0682 - wfMain / 66.83));
    // The flow rises linearly from 0.1 kg/s at code 60 to Wf_ABmax at code 200, a span of 140.
    // With a maximum of 2.0, code 70 would give 0.1 + 1.9 * 10 / 140 = 0.236 kg/s. The maximum is
    // read at each point, not assumed constant.
    EXPECT_NEAR(p.WfAB, 0.1 + (p.WfABmax - 0.1) * (codes[i] - 60) / 140, 1e-6);
    EXPECT_GT(p.FN, points[i - 1].FN);
  }
}

TEST(AugmentedTurbojet, FuelMixerFeedsTheCombustorAtDesignAndOffDesign) {
  DialogScope dialogs;
  TAugmentedTurbojet e(false, true);
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.FocusCase(ctpSteadyState);
  TFuelMixerForm* m = e.Mixer;
  // Makes a page a pure fuel: species are numbered from 0 and grid rows from 1, so the species'
  // row is Species + 1. It gets 100 percent and the others 0, which clears whatever the page held
  // before.
  auto compose = [](TFuelMixerForm::TMixFuelPage& p, int Species) {
    for (int r = 1; r <= GasSpecieCount; ++r)
      p.CompGrid->SetDValues(1, r, r == Species + 1 ? 100 : 0);
  };
  for (auto* p : {&m->DesFuelA, &m->FuelA})
    compose(*p, gtCH4);
  for (auto* p : {&m->DesFuelB, &m->FuelB})
    compose(*p, gtH2);
  // Total design flow 1.0 kg/s, of which 0.8 is fuel A. With A pure CH4 and B pure H2, the mix is
  // 80 percent CH4 and 20 percent H2. The combustor's grid shows percent, while FuelComposition
  // holds fractions.
  m->Input1des->SetValue(1.0);
  m->Input2des->SetValue(0.8);
  ASSERT_TRUE(e.Design()) << AllMessages();
  EXPECT_NEAR(e.Comb->Wf, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(Val(e.Comb->Wfdes), 1.0);
  // The constructor chose ftAvtur, so this value shows that the mixer switched the combustor to a
  // composition of its own.
  EXPECT_EQ(e.Comb->DesFuelCBox->ItemIndex(), ftUserSpec);
  EXPECT_NEAR(static_cast<double>(e.Comb->DesFuelCompGrid->DValues(1, gtCH4 + 1)), 80, 1e-9);
  EXPECT_NEAR(e.Comb->FuelComposition[gtH2], 0.2, 1e-9);
  const double TtDesign = e.Comb->Out1.Tt;
  ASSERT_GT(TtDesign, 1000);

  // Off design the total flow is 0.9 kg/s with 0.7 of it fuel A, hence 70 percent CH4 and 30
  // percent H2. Both differ from the design inputs, so values left over from the design run would
  // fail the checks.
  m->Input3NumFld->SetValue(0.9);
  m->Input2->SetValue(0.7);
  ASSERT_TRUE(e.Steady()) << AllMessages();
  EXPECT_NEAR(e.Comb->Wf, 0.9, 1e-6);
  EXPECT_NEAR(static_cast<double>(e.Comb->FuelCompGrid->DValues(1, gtCH4 + 1)), 70, 1e-9);
  EXPECT_NEAR(e.Comb->FuelComposition[gtH2], 0.3, 1e-9);
  EXPECT_LT(e.Comb->Out1.Tt, TtDesign);

  // The mixer and the fuel fields it wrote come back from the document.
  TXmlDocument doc, doc2;
  TXmlNode mixNode = doc.New("Mixer");
  m->WriteToXML(mixNode);
  TXmlNode combNode = doc2.New("Combustor");
  e.Comb->WriteToXML(combNode);
  // The copy is never run, so mixed values found in its combustor can only have come from the
  // document.
  TAugmentedTurbojet copy(false, true);
  ASSERT_TRUE(copy.Ready) << AllMessages();
  ASSERT_TRUE(copy.Mixer->ReadFromXML(mixNode, true)) << AllMessages();
  ASSERT_TRUE(copy.Comb->ReadFromXML(combNode, true)) << AllMessages();
  EXPECT_DOUBLE_EQ(Val(copy.Mixer->Input3NumFld), 0.9);
  EXPECT_DOUBLE_EQ(Val(copy.Mixer->Input2des), 0.8);
  // The page keeps the pure fuel B that was entered, whereas the combustor's grid in the next
  // check holds the off-design mixture.
  EXPECT_NEAR(static_cast<double>(copy.Mixer->FuelB.CompGrid->DValues(1, gtH2 + 1)), 100, 1e-12);
  EXPECT_NEAR(static_cast<double>(copy.Comb->FuelCompGrid->DValues(1, gtCH4 + 1)), 70, 1e-9);
  EXPECT_EQ(copy.Comb->FuelCBox->ItemIndex(), ftUserSpec);
  EXPECT_DOUBLE_EQ(Val(copy.Comb->Wfdes), 1.0);
}

} // namespace
} // namespace zol::test
