// The manual fuel control driving a combustor stand-in: fuel flow, exit
// temperature, fuel-air ratio and stator outlet temperature options, the
// design take-over, a table with its lag in a transient, the free-state
// clamp and the checks.
#include <gtest/gtest.h>

#include <cmath>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "platform/SysUtils.h"
#include "source/options/IterOptions.h"

namespace zol::test {
namespace {

class FuelCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TFuelCtrlForm* fc = m.AddForm<TFuelCtrlForm>("FuelCtrl", {ltCtrlout});
  TTestCombustor* comb = m.AddForm<TTestCombustor>("Comb", {ltCtrlin});

  void SetUp() override { m.Bind(fc, comb); }
  void Design() {
    ASSERT_TRUE(m.Init());
    ASSERT_TRUE(m.Point(cmDesign));
  }
};

TEST_F(FuelCtrl, EachOptionSetsItsDemandAndTakesItsDesignValueFromTheCombustor) {
  struct Case {
    int Opt;
    const char* Label;
    double Input;
    double TTestCombustor::*Result;
    double TTestCombustor::*DesignResult;
  } cases[] = {{0, "Wf", 0.3, &TTestCombustor::Wf, &TTestCombustor::WfDes},
               {1, "Ttexit", 1300, &TTestCombustor::Texit, &TTestCombustor::TtexitDes},
               {2, "FARexit", 0.025, &TTestCombustor::FAR, &TTestCombustor::FARDes}};
  for (const Case& c : cases) {
    fc->ModelOpt->SetItemIndex(c.Opt);
    Design();
    EXPECT_EQ(fc->Input1->EditLabel()->Caption(), c.Label);
    EXPECT_DOUBLE_EQ(fc->Input1valdes, comb->*c.DesignResult) << c.Label;
    fc->Input1->SetValue(c.Input);
    ASSERT_TRUE(m.Point(cmSteadyState));
    EXPECT_NEAR(comb->*c.Result, c.Input, 1e-9 * c.Input) << c.Label;
    EXPECT_DOUBLE_EQ(fc->Input1val, c.Input);
  }
  // Each option wrote only its own demand.
  EXPECT_DOUBLE_EQ(fc->Wf_ctrl, 0.3);
  EXPECT_DOUBLE_EQ(fc->Ttexit_ctrl, 1300);
  EXPECT_DOUBLE_EQ(fc->FARexit_ctrl, 0.025);
}

// A calculation's start sets the labels of a control nobody sees but leaves
// its lists of output names to its showing; a shown control gets both.
TEST_F(FuelCtrl, TheOutputListsOfAHiddenControlAreFilledWhenItIsShown) {
  fc->ModelOpt->SetItemIndex(1);
  TStrings* outputs = fc->OutputParNameComboBox->Items();
  outputs->Clear();
  Design();
  EXPECT_EQ(fc->Input1->EditLabel()->Caption(), "Ttexit");
  EXPECT_EQ(outputs->Count(), 0);
  fc->Show();
  EXPECT_GT(outputs->Count(), 0);
  // Shown, the start fills them again.
  outputs->Clear();
  ASSERT_TRUE(fc->CalcInit());
  EXPECT_GT(outputs->Count(), 0);
  fc->Hide();
}

TEST_F(FuelCtrl, SOTOptionSolvesTheFuelFlowForTheRequiredSOT) {
  comb->DesSpec = cpstSOT;
  fc->ModelOpt->SetItemIndex(TFuelCtrlForm::SOTOption);
  fc->ID->SetText("fc");
  fc->Oinput1->SetChecked(true);
  Design();
  EXPECT_DOUBLE_EQ(fc->SOTdes, 1150);
  EXPECT_DOUBLE_EQ(fc->Input1valdes, comb->WfDes);
  fc->Input1->SetValue(1100);
  m.Model->IterOptions->Acrcy->SetValue(1e-5);
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_EQ(m.Model->StateDescription[1], "Wf for SOT");
  EXPECT_EQ(m.Model->ErrorDescription[1], "SOT-SOT req");
  // Converged: the relative SOT error within the accuracy.
  EXPECT_NEAR(comb->SOT, 1100, 1150 * 1e-5);
  EXPECT_NEAR(fc->Wf_ctrl, comb->WfForTexit(1150), 1e-5);
  EXPECT_DOUBLE_EQ(fc->Wf_ctrl, comb->Wf);
  // The field keeps the required SOT, which is the control's output.
  EXPECT_DOUBLE_EQ(static_cast<double>(fc->Input1->Value()), 1100);
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex("Input1_fc");
  ASSERT_GE(i, 0);
  EXPECT_NEAR(a[i].Value * a[i].Scale, 1100, 1e-9);
  TStringList lines;
  fc->StateErrorInfoToLines(&lines);
  ASSERT_GE(lines.Count(), 5);
  EXPECT_EQ(lines.Get(4), "State 1      1    Wf for Turbine SOT");
}

TEST_F(FuelCtrl, SOTDesignWithAnotherOffDesignOptionStopsTheRun) {
  comb->DesSpec = cpstSOT;
  m.SetCase(ctpSteadyState);
  EXPECT_FALSE(m.Init(cmSteadyState));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{OffDesignMustBeSOTMsg + comb->IDstr()});
  // A design case is no off-design run.
  DialogScope scope;
  m.SetCase(ctpDesign);
  EXPECT_TRUE(m.Init());
  // In the SOT option the off-design run goes ahead.
  m.SetCase(ctpSteadyState);
  fc->ModelOpt->SetItemIndex(TFuelCtrlForm::SOTOption);
  EXPECT_TRUE(m.Init(cmSteadyState));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(FuelCtrl, FollowsATableWithItsLagInATransient) {
  m.SetCase(ctpTransient);
  TTimeSeriesGrid* g = fc->TransGrid;
  g->SetRowCount(3);
  g->SetDValues(0, 1, 0);
  g->SetDValues(1, 1, 0.2);
  g->SetDValues(0, 2, 1);
  g->SetDValues(1, 2, 0.4);
  fc->TransEnable->SetChecked(true);
  const double tau = 0.5, dt = 0.25;
  fc->TimeConst1NumFld->SetValue(tau);
  ASSERT_TRUE(m.Init(cmTransInitStSt));
  m.Model->TransTime = 0;
  ASSERT_TRUE(m.Point(cmTransInitStSt));
  EXPECT_DOUBLE_EQ(comb->Wf, 0.2);
  // The lag of a piecewise-linear input, step by step.
  const double c = std::exp(-dt / tau), k = tau / dt * (1 - c);
  double F = 0.2, Xprev = 0.2;
  for (int step = 1; step <= 8; ++step) {
    const double t = step * dt;
    const double X = t < 1 ? 0.2 + 0.2 * t : 0.4;
    ASSERT_TRUE(m.TransientStep(t, dt));
    F = c * F + (1 - k) * X + (k - c) * Xprev;
    Xprev = X;
    EXPECT_NEAR(fc->Input1valstst, X, 1e-12) << t;
    EXPECT_NEAR(static_cast<double>(fc->Input1->Value()), X, 1e-12) << t;
    EXPECT_NEAR(fc->Input1val, F, 1e-12) << t;
    EXPECT_NEAR(comb->Wf, F, 1e-12) << t;
  }
  // Held at the last row, the lag approaches it from below.
  EXPECT_LT(comb->Wf, 0.4);
  EXPECT_GT(comb->Wf, 0.38);
}

TEST_F(FuelCtrl, FreeStateFuelFlowBelowZeroShowsZeroExceptInLinearModels) {
  fc->InputStateOpt->SetItemIndex(1);
  Design();
  ASSERT_DOUBLE_EQ(fc->Input1valdes, 0.2);
  m.Model->ClearStatesAndErrors();
  ASSERT_TRUE(fc->DefineStatesAndErrors(cmSteadyState));
  m.Model->State[fc->istate1] = -0.5;
  for (TCalcMode mode : {cmGenerateABCD, cmSteadyState}) {
    ASSERT_TRUE(fc->CalcListBegin(mode));
    ASSERT_TRUE(fc->Calc(mode));
    EXPECT_DOUBLE_EQ(static_cast<double>(fc->Input1->Value()), mode == cmSteadyState ? 0 : -0.1);
  }
}

TEST_F(FuelCtrl, DesignValueStaysWhenTheCombustorBurnsNoFuelAtDesign) {
  Design();
  ASSERT_DOUBLE_EQ(fc->Input1valdes, 0.2);
  comb->WfDesInput = 0.5;
  comb->ZeroWfDes = true;
  Design();
  EXPECT_DOUBLE_EQ(fc->Input1valdes, 0.2);
}

TEST_F(FuelCtrl, ControlWithoutAnOptionWritesNoDemand) {
  auto* gen = m.AddForm<TGenFuelCtrlForm>("Gen", {ltCtrlout});
  gen->ModelOpt->SetItemIndex(-1);
  gen->Wf_ctrl = gen->Ttexit_ctrl = gen->FARexit_ctrl = -7;
  gen->Input1val = 3;
  ASSERT_TRUE(gen->CalcEnd(cmSteadyState));
  EXPECT_EQ(gen->Wf_ctrl, -7);
  EXPECT_EQ(gen->Ttexit_ctrl, -7);
  EXPECT_EQ(gen->FARexit_ctrl, -7);
}

TEST_F(FuelCtrl, ControlWithoutCombustorStillCalculates) {
  auto* lone = m.AddForm<TFuelCtrlForm>("Lone", {ltCtrlout});
  lone->Input1->SetValue(0.4);
  Design();
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_EQ(lone->TheCombustor, nullptr);
  EXPECT_DOUBLE_EQ(lone->Wf_ctrl, 0.4);
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST_F(FuelCtrl, SelectingTheSOTOptionSwitchesTheCombustorsDesignSpecification) {
  fc->SetVisible(true);
  // Choosing the item runs the click handler.
  fc->ModelOpt->SetItemIndex(TFuelCtrlForm::SOTOption);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{Format(SOTOptionWarningMsg, {fc->IDstr(), comb->IDstr()})});
  EXPECT_EQ(comb->DesSpec, cpstSOT);
  EXPECT_TRUE(comb->DesignPointChanged);
  EXPECT_EQ(fc->Input1->EditLabel()->Caption(), "SOT");
  EXPECT_EQ(fc->Input1->ParType(), ptTemp);
  fc->SetVisible(false);
}

TEST_F(FuelCtrl, ReportLineNamesTheSpecifiedQuantityAndItsUnit) {
  fc->ModelOpt->SetItemIndex(1);
  fc->InitializeControlStates();
  fc->Input1->SetValue(1300);
  TStringList lines;
  fc->GeneralDataToLines(&lines);
  ASSERT_GE(lines.Count(), 1);
  const std::string last = lines.Get(lines.Count() - 1);
  EXPECT_EQ(last.rfind("Exit temp.", 0), 0u) << last;
  EXPECT_NE(last.find("Ttexit " + ParTypeUnits[ptTemp][fc->CompUnitSystem()]), std::string::npos)
      << last;
}

} // namespace
} // namespace zol::test
