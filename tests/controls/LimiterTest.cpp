// The limiter on the combustor stand-in (W 10 kg/s, Tin 600 K, cp 1150,
// LHV 43 MJ/kg) whose exit temperature and fuel-air ratio follow the fuel
// flow in closed form, with the manual fuel control as power setter: the
// takeover and the recalculated point, the end of the point, limiters
// sharing one error, a minimum limit, the normalisation, limiters on two
// input controls, and a run that fails after the takeover.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/SysUtils.h"
#include "source/controls/LimitSchedEqCtrlForm.h"
#include "vcl/NumGrid.h"
#include "source/controls/SchedEqCtrlForm.h"
#include "source/options/IterOptions.h"

namespace zol::test {

// Counts the solutions of a point; may fail one of them.
class TPointCounter : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPointCounter)
  explicit TPointCounter(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  int32_t Solutions = 0;
  int32_t FailAt = 0; // the solution that throws (0: none)
  bool CalcNewStateBegin(TCalcMode CalcMode) override {
    if (!TZOLmodelcompform::CalcNewStateBegin(CalcMode)) return false;
    if (++Solutions == FailAt) throw Exception("failed on purpose");
    return true;
  }
};
ZOL_REGISTER_CLASS(TPointCounter, TZOLmodelcompform)

namespace {

// Closed form of the stand-in: the fuel flow for an exit temperature.
double WfForTexit(double T) {
  const double q = 1150 * (T - 600);
  return 10 * q / (43e6 - q);
}

class Limiter : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TPointCounter* counter = m.AddForm<TPointCounter>("Counter", {});
  TFuelCtrlForm* fc = m.AddForm<TFuelCtrlForm>("FuelCtrl", {ltCtrlout});
  TTestCombustor* comb = m.AddForm<TTestCombustor>("Comb", {ltCtrlin});

  void SetUp() override {
    m.Bind(fc, comb);
    m.Model->IterOptions->Acrcy->SetValue(1e-6);
  }
  TLimitSchedEqCtrlForm* AddLimiter(const std::string& Name, const std::string& Par, double Limit,
                                    bool Minimum = false, const std::string& Pset = "FuelCtrl") {
    auto* l = m.AddForm<TLimitSchedEqCtrlForm>(Name, {});
    l->LimitparComboBoxFld->SetText(Par);
    l->ExpressionFld->SetText(FloatToStr(Limit));
    l->ModelOpt->SetItemIndex(Minimum ? 1 : 0);
    l->PowerSetCompCBoxFld->SetText(Pset);
    l->ActiveCheckFld->SetChecked(true);
    l->Oinput1->SetChecked(true);
    l->Olimval->SetChecked(true);
    return l;
  }
  double Accuracy() const { return double(m.Model->IterOptions->Acrcy->Value()); }
  void Design() {
    ASSERT_TRUE(m.Init()) << AllMessages();
    ASSERT_TRUE(m.Point(cmDesign)) << AllMessages();
  }
  // A run of one off-design point at the user's fuel flow.
  bool OffDesign(double Wf) {
    fc->Input1->SetValue(Wf);
    counter->Solutions = 0;
    return m.Init(cmSteadyState) && m.Point(cmSteadyState);
  }
  double Output(const std::string& Name) {
    TOutputParameterArray& a = m.Model->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    return i < 0 ? NAN : a[i].Value * a[i].Scale;
  }
};

} // namespace

TEST_F(Limiter, MaximumExitTemperatureLimitsTheUserFuelFlow) {
  TLimitSchedEqCtrlForm* lim = AddLimiter("TexitLim", "Texit", 1350);
  lim->ID->SetText("lim");
  Design();
  EXPECT_EQ(lim->LimParIndex >= 0, true);
  EXPECT_NEAR(lim->LimitValuedes, comb->TtexitDes, 1e-9);
  ASSERT_TRUE(OffDesign(0.25)) << AllMessages();
  const double want = WfForTexit(1350);
  EXPECT_NEAR(want, 0.2046870, 5e-8);
  EXPECT_NEAR(comb->Wf, want, 2e-5 * want);
  EXPECT_EQ(counter->Solutions, 2) << "one more solution of the point";
  EXPECT_NEAR(lim->PsetInputValue, want, 2e-5 * want);
  EXPECT_DOUBLE_EQ(Output("PsetInpVal_lim"), lim->PsetInputValue);
  EXPECT_NEAR(Output("LimVal_lim"), 1350, 1e-9);
  EXPECT_NE(m.Model->PointComment().find(lim->IDstr()), std::string::npos)
      << m.Model->PointComment();
  // The end of the point gives the fuel control its user input back.
  EXPECT_DOUBLE_EQ(static_cast<double>(fc->Input1->Value()), 0.25);
  EXPECT_EQ(fc->InputStateOpt->ItemIndex(), 0);
  EXPECT_FALSE(lim->LimitEquationActive);
  ASSERT_TRUE(m.Model->CalcFinish(cmSteadyState));
  EXPECT_EQ(fc->InputStateOpt->ItemIndex(), 0);

  // One error and one state: the limiter's and the fuel control's input.
  EXPECT_EQ(m.Model->Nstates, 1);
  EXPECT_EQ(m.Model->Nerrors, 1);
  TStringList lines;
  lim->StateErrorInfoToLines(&lines);
  EXPECT_NE(lines.Text().find("only a single Limiter adds an error"), std::string::npos);

  // Below the limit, and above it by less than the accuracy: one solution.
  for (double T : {1300.0, 1350 + 0.5 * Accuracy() * comb->TtexitDes}) {
    SCOPED_TRACE(T);
    m.Model->PointComment().clear();
    ASSERT_TRUE(OffDesign(WfForTexit(T))) << AllMessages();
    EXPECT_EQ(counter->Solutions, 1);
    EXPECT_NEAR(comb->Texit, T, 1e-6);
    EXPECT_DOUBLE_EQ(lim->PsetInputValue, 0);
  }
}

TEST_F(Limiter, TwoLimitersShareOneErrorAndTheTighterHolds) {
  for (bool texitFirst : {true, false}) {
    SCOPED_TRACE(texitFirst ? "Texit limiter first" : "FAR limiter first");
    TCtrlTestModel mm;
    auto* fc2 = mm.AddForm<TFuelCtrlForm>("FuelCtrl", {ltCtrlout});
    auto* comb2 = mm.AddForm<TTestCombustor>("Comb", {ltCtrlin});
    mm.Bind(fc2, comb2);
    mm.Model->IterOptions->Acrcy->SetValue(1e-6);
    auto add = [&](const char* name, const char* par, double limit) {
      auto* l = mm.AddForm<TLimitSchedEqCtrlForm>(name, {});
      l->LimitparComboBoxFld->SetText(par);
      l->ExpressionFld->SetText(FloatToStr(limit));
      l->PowerSetCompCBoxFld->SetText("FuelCtrl");
      l->ActiveCheckFld->SetChecked(true);
      return l;
    };
    if (texitFirst) add("TexitLim", "Texit", 1350);
    add("FARLim", "FAR", 0.019);
    if (!texitFirst) add("TexitLim", "Texit", 1350);
    ASSERT_TRUE(mm.Init()) << AllMessages();
    ASSERT_TRUE(mm.Point(cmDesign)) << AllMessages();
    fc2->Input1->SetValue(0.25);
    ASSERT_TRUE(mm.Init(cmSteadyState) && mm.Point(cmSteadyState)) << AllMessages();
    EXPECT_EQ(mm.Model->Nstates, 1);
    EXPECT_EQ(mm.Model->Nerrors, 1);
    EXPECT_NEAR(comb2->Wf, 0.19, 2e-5 * 0.19);
    EXPECT_NEAR(comb2->Texit, 1297.19, 0.01);
    EXPECT_DOUBLE_EQ(static_cast<double>(fc2->Input1->Value()), 0.25);
  }
}

TEST_F(Limiter, MinimumLimitAndNormalisation) {
  TLimitSchedEqCtrlForm* lim = AddLimiter("FARMin", "FAR", 0.01, true);
  Design();
  ASSERT_TRUE(OffDesign(0.05)) << AllMessages();
  EXPECT_NEAR(comb->Wf, 0.1, 2e-5 * 0.1);
  EXPECT_NEAR(lim->PsetInputValue, 0.1, 2e-5 * 0.1);
  EXPECT_EQ(m.Model->Nstates, 1);
  EXPECT_EQ(m.Model->Nerrors, 1);

  // The limit error against a minimum of 0.015 at the point's FAR: relative
  // to the normalisation value, else to the design value, else absolute.
  const double far = lim->GetModelValue();
  EXPECT_NEAR(far, 0.01, 1e-7);
  lim->ScheduleValue->SetValue(0.015);
  struct Case {
    double Norm;
    double DesignValue;
    double Error;
  } cases[] = {
      {0.004, 0.02, (0.015 - far) / 0.004},
      {0, 0.02, (0.015 - far) / 0.02},
      {NAN, 0.02, (0.015 - far) / 0.02},
      {0, 0, 0.015 - far},
  };
  for (const Case& c : cases) {
    lim->Input1des->SetValue(c.Norm);
    lim->LimitValuedes = c.DesignValue;
    double e = 0;
    lim->CalcLimitError(e);
    EXPECT_NEAR(e, c.Error, 1e-12) << c.Norm << " " << c.DesignValue;
  }
}

TEST_F(Limiter, LimitersOnTwoInputControlsEachMoveTheirOwn) {
  // A second fuel control (without a combustor) whose limiter watches the
  // control's own output: its input is a state of its own, so it needs an
  // error of its own.
  auto* fc2 = m.AddForm<TFuelCtrlForm>("FuelCtrl2", {});
  fc2->ID->SetText("f2");
  fc2->Oinput1->SetChecked(true);
  AddLimiter("TexitLim", "Texit", 1350);
  TLimitSchedEqCtrlForm* lim2 = AddLimiter("F2Lim", "Input1_f2", 0.3, false, "FuelCtrl2");
  Design();
  fc2->Input1->SetValue(0.5);
  ASSERT_TRUE(OffDesign(0.25)) << AllMessages();
  EXPECT_EQ(m.Model->Nstates, 2);
  EXPECT_EQ(m.Model->Nerrors, 2);
  EXPECT_NEAR(comb->Wf, WfForTexit(1350), 2e-5 * 0.2);
  EXPECT_NEAR(lim2->PsetInputValue, 0.3, 2e-5 * 0.3);
  EXPECT_DOUBLE_EQ(static_cast<double>(fc2->Input1->Value()), 0.5);
}

TEST_F(Limiter, EachTransientStepPostsItsOwnPowerSettingInput) {
  // The fuel control's series table puts the fuel flow above and below the
  // limit in turn: an unlimited step right after a limited one posts no
  // limiter input (0), not the one the limiter found before.
  TLimitSchedEqCtrlForm* lim = AddLimiter("TexitLim", "Texit", 1350);
  lim->ID->SetText("lim");
  Design();
  m.SetCase(ctpTransient);
  fc->InitializeControlStates();
  fc->TransEnable->SetChecked(true);
  ASSERT_TRUE(fc->TransEnable->Enabled());
  const struct {
    double Wf;
    bool Limited;
  } steps[] = {{0.15, false}, {0.25, true}, {0.25, true}, {0.15, false},
               {0.3, true},   {0.1, false}, {0.12, false}};
  const int n = static_cast<int>(std::size(steps));
  TNumGrid* g = fc->TransGrid;
  g->SetRowCount(n + 1);
  for (int k = 1; k <= n; ++k) {
    g->SetDValues(0, k, 0.01 * k);
    g->SetDValues(1, k, steps[k - 1].Wf);
  }
  fc->Input1->SetValue(0.2);
  ASSERT_TRUE(m.Init(cmTransient)) << AllMessages();
  const double limited = WfForTexit(1350);
  for (int k = 1; k <= n; ++k) {
    SCOPED_TRACE(k);
    const auto& s = steps[k - 1];
    counter->Solutions = 0;
    ASSERT_TRUE(m.TransientStep(0.01 * k, 0.01)) << AllMessages();
    const double want = s.Limited ? limited : s.Wf;
    EXPECT_EQ(counter->Solutions, s.Limited ? 2 : 1);
    EXPECT_NEAR(comb->Wf, want, 2e-5 * want);
    if (s.Limited)
      EXPECT_NEAR(Output("PsetInpVal_lim"), want, 2e-5 * want);
    else
      EXPECT_EQ(Output("PsetInpVal_lim"), 0);
    // The end of each step gives the fuel control its user input back.
    EXPECT_DOUBLE_EQ(static_cast<double>(fc->Input1->Value()), 0.2);
  }
}

TEST_F(Limiter, ARunThatFailsAfterTheTakeoverLeavesTheUserInput) {
  TLimitSchedEqCtrlForm* lim = AddLimiter("TexitLim", "Texit", 1350);
  Design();
  counter->FailAt = 2; // the recalculated point
  fc->Input1->SetValue(0.25);
  counter->Solutions = 0;
  ASSERT_TRUE(m.Init(cmSteadyState));
  EXPECT_ANY_THROW(m.Point(cmSteadyState));
  EXPECT_TRUE(lim->LimitEquationActive);
  m.Model->CalcFinally(cmSteadyState);
  EXPECT_EQ(fc->InputStateOpt->ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(fc->Input1->Value()), 0.25);
  EXPECT_FALSE(lim->LimitEquationActive);
}

TEST_F(Limiter, ALimitParameterThatIsNoOutputIsReportedAtTheDesignPoint) {
  TLimitSchedEqCtrlForm* lim = AddLimiter("TexitLim", "NoSuchOutput", 1350);
  Design();
  int32_t shown = 0;
  for (const std::string& t : MessageTexts())
    if (t == Format(LimitParNotFoundMsg, {"NoSuchOutput"}) + lim->IDstr()) ++shown;
  EXPECT_EQ(shown, 1) << AllMessages();
  ASSERT_TRUE(OffDesign(0.25)) << AllMessages();
  EXPECT_EQ(counter->Solutions, 1) << "nothing to limit";
  EXPECT_DOUBLE_EQ(comb->Wf, 0.25);
}

TEST_F(Limiter, TheFormTellsThePowerSettersKindAndTheDesignValue) {
  TLimitSchedEqCtrlForm* lim = AddLimiter("TexitLim", "Texit", 1350);
  m.AddForm<TSchedEqCtrlForm>("Sched", {});
  struct Case {
    const char* Pset;
    const char* Notice;
  } cases[] = {
      {"FuelCtrl", PsetIsInputText},
      {"Sched", PsetIsScheduleText},
      {"Comb", ""}, // no control
      {"", ""},
  };
  for (const Case& c : cases) {
    lim->PowerSetCompCBoxFld->SetText(c.Pset);
    lim->PowerSetCompCBoxFld->OnChange(lim->PowerSetCompCBoxFld);
    EXPECT_EQ(lim->PsetTypeNotify->Caption(), c.Notice) << c.Pset;
  }
  lim->PowerSetCompCBoxFld->SetText("FuelCtrl");

  // The design value is shown once a design point gave one.
  lim->FormShow(nullptr);
  EXPECT_FALSE(lim->LimParDesValLabel->Visible());
  Design();
  lim->LimParDesValLabel->SetEnabled(false);
  lim->FormShow(nullptr);
  EXPECT_TRUE(lim->LimParDesValLabel->Visible());
  EXPECT_TRUE(lim->LimParDesValLabel->Enabled());
  EXPECT_EQ(lim->LimParDesValLabel->Caption(), Format("Design value = %8.6g", {comb->TtexitDes}));
  lim->LimParDesValLabel->SetEnabled(false);
  lim->PageControl1->SetActivePage(lim->Design);
  if (lim->PageControl1->OnChange) lim->PageControl1->OnChange(lim->PageControl1);
  EXPECT_TRUE(lim->LimParDesValLabel->Enabled());
}

} // namespace zol::test
