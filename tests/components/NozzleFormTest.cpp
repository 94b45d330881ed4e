// The exhaust nozzle and the back-pressure nozzle on a model: design sizing
// of the throat and exit, the off-design flow through the fixed areas, the
// area options, ideal expansion, the coefficients, a variable
// nozzle's control, remembered failures, the back-pressure mode table, and
// the output names.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "source/components/ExhNozzle.h"
#include "source/components/PresExhNozzle.h"
#include "source/options/TransOptions.h"
#include "source/gas/GasProps.h"

using namespace zol::test;

namespace {

// A nozzle control as the exhaust nozzle reads it.
class TTestNozzleCtrl : public TZOLmodelcompform, public INozzleControl {
public:
  ZOL_CLASS(TTestNozzleCtrl)
  using TZOLmodelcompform::TZOLmodelcompform;
  double AreaRel = 1, Ratio = 1;
  bool RatioControl = false;
  double NozzleThroatAreaRel() override { return AreaRel; }
  bool NozzleAreaRatioControl() override { return RatioControl; }
  double NozzleAreaRatio() override { return Ratio; }
};

// A back-pressure control as the back-pressure nozzle reads it: its input
// field "Input1".
class TTestBackPressCtrl : public TZOLmodelcompform {
public:
  ZOL_CLASS(TTestBackPressCtrl)
  explicit TTestBackPressCtrl(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
    Input1 = new TNumFld(this);
    Input1->SetName("Input1");
    Input1->SetParent(General);
    Input1->SetMax(1e9);
  }
  TNumFld* Input1 = nullptr;
};
ZOL_REGISTER_CLASS(TTestBackPressCtrl, TBackPressExhCtrlForm)

// Source (station 7) -> nozzle of class T, at sea-level static conditions.
template <class T> class NozzleModelT : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  T* nozzle = nullptr;

  void SetUp() override {
    src = t.Source("Source", 7);
    src->Delivered = AirState(900, 2.5e5, 20);
    nozzle = t.Add<T>("Nozzle", {{ltIn1, 7}, {ltCtrlin, -1}});
    t.Connect(src, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare());
  }
  TModelform& M() { return *t.Model; }
  bool Pass(TCalcMode Mode) { return M().Calc(Mode); }
  void SetEntryPt(double Pt) { src->Delivered.Pt = Pt; }
};

using NozzleModel = NozzleModelT<TExhNozzleForm>;
using BackPressureNozzleModel = NozzleModelT<TPresExhNozzleForm>;

} // namespace

// The ideal-gas reference of a choked convergent nozzle (gamma 4/3, R 287):
// the design pass sizes the throat that passes 20 kg/s.
TEST_F(NozzleModel, DesignSizesTheChokedConvergentThroat) {
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_NEAR(nozzle->Athroatdes, 0.060394, 0.01 * 0.060394);
  EXPECT_NEAR(nozzle->Fg, 12896.8, 0.01 * 12896.8);
  EXPECT_DOUBLE_EQ(nozzle->Out1.A, nozzle->Athroatdes);
  EXPECT_DOUBLE_EQ(nozzle->Aexitgeom, nozzle->Athroatdes);
  EXPECT_NEAR(nozzle->Out1.Mach, 1, 1e-9);
  EXPECT_GT(nozzle->Out1.Ps, 101325);
  EXPECT_NEAR(nozzle->Out1.W, 20, 1e-9);
  EXPECT_NEAR(nozzle->Werror, 0, 1e-12);
  // An isentropic jet keeps the entry total pressure.
  EXPECT_NEAR(nozzle->Out1.Pt, 2.5e5, 10);
  EXPECT_NEAR(M().FGtotal, nozzle->Fg, 1e-9);
  EXPECT_NEAR(M().Aexittotal, nozzle->Athroatdes, 1e-12);

  // Off design the fixed throat passes the design flow again at the design
  // inlet state, and less at a lower pressure (unchoked, Mach 0.79).
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_NEAR(nozzle->Throat.W, 20, 1e-6);
  EXPECT_NEAR(nozzle->Werror, 0, 1e-8);
  SetEntryPt(1.5e5);
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_EQ(nozzle->Regime, nrConvergent);
  EXPECT_NEAR(nozzle->Out1.Mach, 0.7863, 0.01 * 0.7863);
  EXPECT_NEAR(nozzle->Out1.V, 439.4, 0.01 * 439.4);
  EXPECT_NEAR(nozzle->Werror, (20 - nozzle->Throat.W) / 20, 1e-12);
  EXPECT_GT(nozzle->Werror, 0);
  EXPECT_TRUE(dialogs.Log().empty()) << ::testing::PrintToString(MessageTexts());
}

TEST_F(NozzleModel, GeometricAreaGivesTheDischargeCoefficient) {
  nozzle->Adespecoption->SetItemIndex(1);
  nozzle->AthrgeomdesNumFld->SetValue(0.07);
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_NEAR(nozzle->CD_thrdes, nozzle->Athroatdes / 0.07, 1e-12);
  EXPECT_NEAR(double(nozzle->CDthrdesNumFld->Value()), nozzle->CD_thrdes, 1e-12);
  EXPECT_DOUBLE_EQ(nozzle->Athrgeomdes, 0.07);
  // Off design the geometric area and that coefficient give the same throat.
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_NEAR(nozzle->Athroat, nozzle->Athroatdes, 1e-12);
  EXPECT_NEAR(nozzle->Werror, 0, 1e-8);
}

TEST_F(NozzleModel, ConDiDesignSizesTheExitFromTheAreaRatio) {
  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->Aratiodes->SetValue(1.5);
  nozzle->CDexitdesNumFld->SetValue(0.95);
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_NE(nozzle->Regime, nrNone);
  EXPECT_NEAR(nozzle->Out1.A, 1.5 * nozzle->Athroatdes, 1e-12);
  EXPECT_NEAR(nozzle->Aexitgeom, nozzle->Out1.A / 0.95, 1e-12);
  EXPECT_NEAR(nozzle->Out1.W, 20, 1e-9);
  EXPECT_GT(nozzle->Fg, 0);
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_NEAR(nozzle->Werror, 0, 1e-6);
}

TEST_F(NozzleModel, IdealCompleteExpansionMakesTheExitAreaAnOutput) {
  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->IdealCompleteExpansionCheckFld->SetChecked(true);
  SetEntryPt(10e5);
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_EQ(nozzle->Regime, nrIdealExpansion);
  EXPECT_NEAR(nozzle->Out1.Ps, 101325, 1e-6);
  EXPECT_GT(nozzle->Acondiratiodes, 1.2);
  EXPECT_NEAR(nozzle->Acondiratio, nozzle->Out1.A / nozzle->Throat.A, 1e-12);
  nozzle->InitializeControlStates();
  EXPECT_FALSE(nozzle->Aratiodes->Enabled());
  nozzle->UpdateToDPClick(nullptr);
  EXPECT_NEAR(double(nozzle->Aratiodes->Value()), nozzle->Acondiratiodes, 1e-9);
  // At another choked point the exit still expands to the exhaust pressure.
  SetEntryPt(6e5);
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_NEAR(nozzle->Out1.Ps, 101325, 1e-6);
}

TEST_F(NozzleModel, OffDesignCoefficientsOnlyWhenSeparate) {
  nozzle->Cvjet->SetValue(0.98);
  nozzle->CXInpFld->SetValue(0.99);
  EXPECT_TRUE(nozzle->SetPropertyValue("CV : Double", 0.9));
  EXPECT_TRUE(nozzle->SetPropertyValue("CX : Double", 0.9));
  EXPECT_DOUBLE_EQ(nozzle->GetCV(cmSteadyState), 0.98);
  EXPECT_DOUBLE_EQ(nozzle->GetCX(cmSteadyState), 0.99);
  nozzle->SeparateODCVCXCheckFld->SetChecked(true);
  EXPECT_DOUBLE_EQ(nozzle->GetCV(cmSteadyState), 0.9);
  EXPECT_DOUBLE_EQ(nozzle->GetCX(cmSteadyState), 0.9);
  EXPECT_DOUBLE_EQ(nozzle->GetCV(cmDesign), 0.98);
  // The design setters stay within the fields' limits.
  const TPropInfo* cdth = nozzle->GetProperty("__CDth");
  ASSERT_NE(cdth, nullptr);
  cdth->Set(*nozzle, -1);
  EXPECT_DOUBLE_EQ(double(nozzle->CDthrdesNumFld->Value()), 0);
}

TEST_F(NozzleModel, AVariableNozzleTakesItsThroatAreaFromTheControl) {
  auto* ctrl = t.Add<TTestNozzleCtrl>("NozzleCtrl", {{ltCtrlout, -1}});
  nozzle->InitializeControlStates();
  EXPECT_FALSE(nozzle->Block()->GetLink(ltCtrlin)->Visible()) << "fixed area: no control";
  nozzle->ModelOpt->SetItemIndex(1);
  nozzle->InitializeControlStates();
  EXPECT_TRUE(nozzle->Block()->GetLink(ltCtrlin)->Visible());
  EXPECT_TRUE(nozzle->UseNozzleCtrlLabel->Visible());
  nozzle->Block()->Cctrl = ctrl->Block();
  ctrl->AreaRel = 0.8;
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_EQ(nozzle->Athroatrel, 1) << "design: the control is not read";
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_DOUBLE_EQ(nozzle->Athroatrel, 0.8);
  EXPECT_NEAR(nozzle->Athroat, 0.8 * nozzle->Athroatdes, 1e-12);
  EXPECT_NEAR(nozzle->Throat.W, 0.8 * 20, 0.002 * 20);

  // An area ratio control on a convergent nozzle is refused.
  ctrl->RatioControl = true;
  EXPECT_FALSE(Pass(cmSteadyState));
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().front().rfind("Exception in " + nozzle->IDstr() +
                                             "\r\nMessage: Nozzle con-di ratio control conflict.",
                                         0),
            0u)
      << MessageTexts().front();
}

// A design pressure ratio below 1 does not end the pass (the solver may pass
// through it) but a point that converges with it is refused with the message.
TEST_F(NozzleModel, ADesignPressureRatioBelowOneIsReportedWhenThePointConverges) {
  SetEntryPt(0.9e5);
  nozzle->NoWErrEq->SetChecked(true); // a source has no flow state to balance
  ASSERT_TRUE(M().DefineModelStatesAndErrors(cmDesign, true));
  EXPECT_FALSE(M().CalcNewState(cmDesign, false))
      << "a converged point with the failure is no result";
  ASSERT_EQ(MessageTexts().size(), 1u) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(MessageTexts()[0],
            "Design point exhaust pressure ratio(=0.8882)\r\nsmaller than 1.0 in " +
                nozzle->IDstr() +
                "\r\n(probably due to design power required\r\nby preceding turbine(s)=too high)");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 85901);
  EXPECT_EQ(M().SimError(), seOutput);

  // Only the last pass counts: a pass that fails on the way to a good point
  // leaves nothing to report.
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_FALSE(nozzle->PassFailure.empty());
  SetEntryPt(2.5e5);
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_TRUE(nozzle->PassFailure.empty());
  zol::ClearDialogLog();
  EXPECT_TRUE(nozzle->CalcAdditionalOutput(cmDesign, true));
  EXPECT_TRUE(MessageTexts().empty());

  // A later good point starts without the failure.
  zol::ClearDialogLog();
  SetEntryPt(2.5e5);
  ASSERT_TRUE(M().CalcNewState(cmDesign, false));
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_TRUE(nozzle->PassFailure.empty());

  // In batch mode the message is logged, not shown.
  M().TransOptions->ContinueOnError->SetChecked(true);
  SetEntryPt(0.9e5);
  EXPECT_FALSE(M().CalcNewState(cmDesign, false));
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(M().LastErrorMessage.rfind("Design point exhaust pressure ratio(=0.8882)", 0), 0u);
  EXPECT_EQ(M().LastErrorHelpCtx, 85901);
}

TEST_F(NozzleModel, OutputNamesOfThroatExitAndThrust) {
  nozzle->ID->SetText("N");
  for (TCheckFld* c : {nozzle->Othroat, nozzle->OFg, nozzle->OWerr, nozzle->Ocv, nozzle->Ocx,
                       nozzle->Oageom, nozzle->Ocd, nozzle->Ottout, nozzle->Oa})
    c->SetChecked(true);
  ASSERT_TRUE(Pass(cmDesign));
  TOutputParameterArray& a = M().OutputParameterArray;
  for (const char* name :
       {"Tt8", "Ts8", "Hs8", "Pt8", "Ps8", "M8", "V8", "A8", "Athr_rel_N", "Aratio_N", "FG_N",
        "NozzleWerror_N", "CV_N", "CX_N", "Ageom8", "Ageom9", "CD8", "CD9", "Tt9"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  EXPECT_EQ(nozzle->GasPathStationNrList(), "8\r\n9\r\n");
}

TEST_F(NozzleModel, ReportLinesOfTheNozzle) {
  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->NoWErrEq->SetChecked(true);
  TStringList general, design, states;
  nozzle->GeneralDataToLines(&general);
  nozzle->DesignDataToLines(&design);
  nozzle->StateErrorInfoToLines(&states);
  EXPECT_NE(general.Text().find("Fixed throat area nozzle"), std::string::npos);
  EXPECT_NE(general.Text().find("Convergent-Divergent(\"Con-Di\") nozzle"), std::string::npos);
  EXPECT_NE(design.Text().find("Disabled massflow error equation"), std::string::npos);
  EXPECT_NE(design.Text().find("Exit discharge coefficient"), std::string::npos);
  EXPECT_EQ(states.Text().find("Error 1"), std::string::npos);
}

// ---- the back-pressure nozzle ---------------------------------------------------------------

TEST_F(BackPressureNozzleModel, ExhaustPressureFollowsTheModeTable) {
  t.FlyCon->AmbConditions.Ps = 90000;
  nozzle->PeDesNumFld->SetValue(120000);
  nozzle->PeNumFld->SetValue(110000);
  struct {
    TCalcMode mode;
    bool disabled, external;
    double Pe;
  } const cases[] = {
      {cmDesign, true, false, 90000},        {cmSteadyState, true, true, 90000},
      {cmDesign, false, false, 120000},      {cmDesSeries, false, true, 120000},
      {cmInit, false, true, 110000},         {cmNone, false, false, 110000},
      {cmSteadyState, false, false, 110000}, {cmTransient, false, false, 110000},
  };
  for (const auto& c : cases) {
    nozzle->BackPressChkFld->SetChecked(c.disabled);
    nozzle->ExtCtrlCheckFld->SetChecked(c.external);
    nozzle->Pe = -1;
    nozzle->GetExhInputConditions(c.mode);
    EXPECT_DOUBLE_EQ(nozzle->Pe, c.Pe) << c.mode << " " << c.disabled << c.external;
  }
  // With the external controller and no back-pressure control on the link,
  // the exhaust pressure stays as it was.
  nozzle->BackPressChkFld->SetChecked(false);
  nozzle->ExtCtrlCheckFld->SetChecked(true);
  nozzle->Pe = 95000;
  nozzle->GetExhInputConditions(cmSteadyState);
  EXPECT_DOUBLE_EQ(nozzle->Pe, 95000);
  // A back-pressure control on the link sets it point by point.
  auto* ctrl = t.Add<TTestBackPressCtrl>("BackPressCtrl", {{ltCtrlout, -1}});
  nozzle->Block()->Cctrl = ctrl->Block();
  for (double p : {105000.0, 98000.0}) {
    ctrl->Input1->SetValue(p);
    nozzle->GetExhInputConditions(cmStStSeries);
    EXPECT_DOUBLE_EQ(nozzle->Pe, p);
  }
  // Not in the design modes.
  nozzle->GetExhInputConditions(cmDesign);
  EXPECT_DOUBLE_EQ(nozzle->Pe, 120000);
}

TEST_F(BackPressureNozzleModel, ABackPressureOfZeroIsRefusedAtDesign) {
  nozzle->PeDesNumFld->SetValue(0);
  EXPECT_FALSE(Pass(cmDesign));
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "Design point exhaust pressure (=0) must be larger than 0 in " + nozzle->IDstr()}));
}

TEST_F(BackPressureNozzleModel, DisabledBackPressureIsAPlainExhaustNozzle) {
  nozzle->BackPressChkFld->SetChecked(true);
  ASSERT_TRUE(Pass(cmDesign));

  TNozzleTestModel t2;
  auto* src2 = t2.Source("Source", 7);
  src2->Delivered = src->Delivered;
  auto* plain = t2.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 7}});
  t2.Connect(src2, ltOut1, plain, ltIn1);
  ASSERT_TRUE(t2.Prepare());
  ASSERT_TRUE(t2.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(nozzle->Athroatdes, plain->Athroatdes);
  EXPECT_DOUBLE_EQ(nozzle->Fg, plain->Fg);
}

TEST_F(BackPressureNozzleModel, DesignBackPressureSizesTheNozzleAndResetsOffDesign) {
  M().EnforceResetODtoDP = true; // off-design inputs follow the design point
  ASSERT_TRUE(M().ModelAutoResetToDesign());
  nozzle->PeDesNumFld->SetValue(150000);
  ASSERT_TRUE(Pass(cmDesign));
  EXPECT_DOUBLE_EQ(nozzle->Pe, 150000);
  EXPECT_EQ(nozzle->Regime, nrConvergent); // 2.5 / 1.5 is below the critical ratio
  EXPECT_NEAR(nozzle->Out1.Ps, 150000, 1e-6);
  EXPECT_DOUBLE_EQ(double(nozzle->PeNumFld->Value()), 150000);
  // Off design with the same back pressure the same flow passes.
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_NEAR(nozzle->Werror, 0, 1e-8);
  // A higher back pressure passes less.
  nozzle->PeNumFld->SetValue(180000);
  ASSERT_TRUE(Pass(cmSteadyState));
  EXPECT_GT(nozzle->Werror, 0.05);
}

TEST_F(BackPressureNozzleModel, ABackPressureAboveTheEntryPressureAtDesign) {
  nozzle->PeDesNumFld->SetValue(3e5);
  nozzle->NoWErrEq->SetChecked(true);
  ASSERT_TRUE(Pass(cmDesign)); // the pass goes on; the point will be refused
  EXPECT_NE(nozzle->PassFailure.find("Design point exhaust pressure ratio(=0.8333)"),
            std::string::npos);
  EXPECT_TRUE(MessageTexts().empty());
}

// ---- stored inputs ----------------------------------------------------------------------------

TEST_F(NozzleModel, InputsAreStoredUnderTheirNamesWithTheirDefaults) {
  EXPECT_EQ(nozzle->ModelOpt->ItemIndex(), 0);
  EXPECT_FALSE(nozzle->ConDiNozzle->Checked());
  EXPECT_EQ(nozzle->Adespecoption->ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(double(nozzle->Aratiodes->Value()), 1.2);
  EXPECT_EQ(nozzle->ExhaustExitStationStringFld->Text(), "9");
  EXPECT_EQ(nozzle->ExhaustThroatStationStringFld->Text(), "8");
  EXPECT_EQ(nozzle->DefaultCompColor(), 14003199);
  EXPECT_EQ(nozzle->ID->Text(), "e");

  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->Aratiodes->SetValue(1.7);
  nozzle->Adespecoption->SetItemIndex(1);
  nozzle->AthrgeomdesNumFld->SetValue(0.05);
  nozzle->ExhaustExitStationStringFld->SetText("19");
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  nozzle->WriteToXML(node);
  for (const char* key : {"ConDiNozzle", "Adespecoption", "Aratiodes", "AthrgeomdesNumFld",
                          "CDexitdesNumFld", "Cvjet", "CXInpFld", "Cvjet_OD", "CxInpFld_OD",
                          "NoWErrEq", "ExhaustExitStationStringFld", "OFg", "OWerr"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  TNozzleTestModel t2;
  auto* other = t2.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 7}});
  other->ReadFromXML(node, false);
  EXPECT_TRUE(other->ConDiNozzle->Checked());
  EXPECT_DOUBLE_EQ(double(other->Aratiodes->Value()), 1.7);
  EXPECT_EQ(other->Adespecoption->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(double(other->AthrgeomdesNumFld->Value()), 0.05);
  EXPECT_EQ(other->ExhaustExitStationStringFld->Text(), "19");
}

TEST_F(BackPressureNozzleModel, FixedConvergentWithSeparateCoefficients) {
  EXPECT_FALSE(nozzle->ModelOpt->Visible());
  EXPECT_TRUE(nozzle->SeparateODCVCXCheckFld->Checked());
  EXPECT_FALSE(nozzle->ExitGBox->Visible());
  EXPECT_FALSE(nozzle->ConDiNozzle->Checked());
  EXPECT_DOUBLE_EQ(double(nozzle->PeDesNumFld->Value()), 0);
  EXPECT_EQ(nozzle->ID->Text(), "bpe");
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  nozzle->WriteToXML(node);
  for (const char* key : {"BackPressChkFld", "ExtCtrlCheckFld", "PeDesNumFld", "PeNumFld"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  // The control link serves the external controller, which is offered only
  // with a back pressure.
  nozzle->ExtCtrlCheckFld->SetChecked(true);
  nozzle->InitializeControlStates();
  EXPECT_TRUE(nozzle->Block()->GetLink(ltCtrlin)->Visible());
  EXPECT_FALSE(nozzle->PeNumFld->Enabled());
  nozzle->BackPressChkFld->SetChecked(true);
  nozzle->InitializeControlStates();
  EXPECT_FALSE(nozzle->ExtCtrlCheckFld->Enabled());
  EXPECT_FALSE(nozzle->Block()->GetLink(ltCtrlin)->Visible());
}

TEST_F(BackPressureNozzleModel, SetToFlightConditionsTakesTheDesignStaticPressure) {
  t.SetDesignFlight(3000, 0.3);
  nozzle->SetToAmbBtn->Click();
  EXPECT_NEAR(double(nozzle->PeDesNumFld->Value()), 70108.5, 1);
  EXPECT_DOUBLE_EQ(double(nozzle->PeDesNumFld->Value()), t.FlyCon->DesignAmbConditions.Ps);
}
