// The equation control base: its relative error, the design-point capture
// of the model value, deactivation, the omitted equation, the linear-model
// mode and the check of an inactive control without a deactivation state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "platform/SysUtils.h"

namespace zol::test {
namespace {

class CtrlEquation : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  // A free input (state 1) and an equation control whose model value is
  // 1000 times that input: the solver finds the input that meets Input1.
  TInpCtrlForm* inp = m.AddForm<TInpCtrlForm>("Inp", {ltCtrlout});
  TTestEqCtrl* eq = m.AddForm<TTestEqCtrl>("Eq", {ltCtrlout});

  void SetUp() override {
    inp->InputStateOpt->SetItemIndex(1);
    inp->Input1des->SetValue(50);
    eq->ModelValueOf = [this] { return 1000 * inp->Input1val; };
  }
  // A design point (the control records the model value) and the
  // off-design states and errors.
  void DesignAndDefine() {
    ASSERT_TRUE(m.Init());
    ASSERT_TRUE(m.Point(cmDesign));
    ASSERT_TRUE(m.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  }
  // One pass at state S of the input; the control's error.
  double ErrorAtState(double S) {
    m.Model->State[1] = S;
    EXPECT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
    EXPECT_TRUE(m.Model->Calc(cmSteadyState));
    return m.Model->Error[eq->ierror];
  }
};

TEST_F(CtrlEquation, ErrorIsRelativeToTheDesignModelValueAndAbsoluteAtZero) {
  struct Case {
    double Des, Input, Model, Error;
  } cases[] = {{50000, 48000, 49000, 0.02}, {-200, 100, 50, 0.25}, {0, 3, 5, 2}, {1e-16, 3, 5, 2}};
  for (const Case& c : cases) {
    eq->Input1valdes = c.Des;
    eq->Input1->SetValue(c.Input);
    eq->ModelValueOf = [&c] { return c.Model; };
    double e = 0;
    eq->CalcEquationError(e);
    EXPECT_NEAR(e, c.Error, 1e-15) << c.Des;
  }
}

TEST_F(CtrlEquation, DesignPointRecordsTheModelValueAndOffDesignHoldsInput1) {
  DesignAndDefine();
  EXPECT_DOUBLE_EQ(eq->Input1valdes, 50000);
  ASSERT_EQ(eq->ierror, 1);
  EXPECT_EQ(m.Model->ErrorDescription[1], "Input1 actual-desired");
  EXPECT_NEAR(ErrorAtState(0.98), (49000 - static_cast<double>(eq->Input1->Value())) / 50000,
              1e-12);
  eq->Input1->SetValue(48000);
  EXPECT_NEAR(ErrorAtState(0.98), 0.02, 1e-12);
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_NEAR(inp->Input1val, 48, 1e-6);
  EXPECT_NEAR(m.Model->State[1], 0.96, 1e-8);
}

// A control that reads the output array while the passes of a point run
// reads the values of the pass it ends, also when a pass posts other
// outputs than the one before.
TEST_F(CtrlEquation, ControlsReadingOutputsSeeTheValuesOfTheirOwnPass) {
  auto* src = m.AddForm<TOutputSource>("Src", {});
  src->Values = {{"Out", 1}};
  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  auto out = [&a](const char* Name) {
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    return i < 0 ? std::nan("") : a[i].Value;
  };
  std::vector<double> seen;
  eq->ModelValueOf = [&] {
    seen.push_back(out("Out"));
    return 1000 * inp->Input1val;
  };
  DesignAndDefine();
  using TValues = std::vector<std::pair<std::string, double>>;
  struct TCase {
    const char* What;
    TValues Values;
    double Out, Extra; // NaN: no such output
  };
  const double none = std::nan("");
  const TCase cases[] = {
      {"first pass of the point", {{"Out", 2}}, 2, none},
      {"a later pass", {{"Out", 3}}, 3, none},
      {"one output more", {{"Extra", 7}, {"Out", 4}}, 4, 7},
      {"the same outputs again", {{"Extra", 8}, {"Out", 5}}, 5, 8},
      {"another name in its place", {{"Out", 6}, {"Other", 9}}, 6, none},
      {"one output less", {{"Out", 7}}, 7, none},
  };
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  for (const TCase& c : cases) {
    src->Values = c.Values;
    seen.clear();
    ASSERT_TRUE(m.Model->Calc(cmSteadyState)) << c.What;
    ASSERT_FALSE(seen.empty()) << c.What;
    EXPECT_EQ(seen.back(), c.Out) << c.What;
    EXPECT_EQ(out("Out"), c.Out) << c.What;
    if (std::isnan(c.Extra))
      EXPECT_LT(a.GetOutputParameterArrayIndex("Extra"), 0) << c.What;
    else
      EXPECT_EQ(out("Extra"), c.Extra) << c.What;
  }
  EXPECT_LT(a.GetOutputParameterArrayIndex("Other"), 0);
}

TEST_F(CtrlEquation, InactiveControlWithDeactivationHoldsTheStateAndCopiesTheModelValue) {
  eq->ActiveCheckFld->SetChecked(false);
  eq->AlwaysCreateErrorVar->SetChecked(true);
  eq->DeactivateState->SetValue(1);
  DesignAndDefine();
  ASSERT_EQ(eq->ierror, 1);
  EXPECT_NEAR(ErrorAtState(1.2), 0.2, 1e-12);
  EXPECT_NEAR(static_cast<double>(eq->Input1->Value()), 60000, 1e-9);
  // Solved: the state stays at its design value.
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_NEAR(m.Model->State[1], 1, 1e-10);
  EXPECT_NEAR(static_cast<double>(eq->Input1->Value()), 50000, 1e-6);
}

TEST_F(CtrlEquation, DeactivationStateBeyondTheStatesIsReportedOnceAndSkipped) {
  eq->ActiveCheckFld->SetChecked(false);
  eq->AlwaysCreateErrorVar->SetChecked(true);
  eq->DeactivateState->SetValue(5);
  DesignAndDefine();
  eq->Input1->SetValue(123);
  m.Model->Error[1] = 0.7;
  ErrorAtState(1.1);
  ErrorAtState(1.2);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{Format(DeactivateStateInvalidMsg, {5, 1, eq->IDstr()})});
  // Nothing written, nothing copied.
  EXPECT_DOUBLE_EQ(m.Model->Error[1], 0.7);
  EXPECT_DOUBLE_EQ(static_cast<double>(eq->Input1->Value()), 123);
}

TEST_F(CtrlEquation, OmittedErrorEquationLeavesNoErrorAndAppliesDeactivation) {
  eq->NoErrorCheckFld->SetChecked(true);
  eq->DeactivateState->SetValue(1);
  ASSERT_TRUE(m.Init());
  ASSERT_TRUE(m.Point(cmDesign));
  // One free state and no error: the model refuses the off-design definition.
  EXPECT_FALSE(m.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  EXPECT_EQ(eq->ierror, -1);
  m.Model->State[1] = 1.1;
  EXPECT_TRUE(m.Model->Calc(cmSteadyState));
  EXPECT_NEAR(static_cast<double>(eq->Input1->Value()), 55000, 1e-9);
}

TEST_F(CtrlEquation, LinearModelModeWritesAZeroError) {
  DesignAndDefine();
  m.Model->Error[1] = 5;
  EXPECT_TRUE(eq->CalcListEnd(cmGenerateABCD));
  EXPECT_EQ(m.Model->Error[1], 0);
}

TEST_F(CtrlEquation, InactiveControlWithAnErrorButNoDeactivationStateIsRefused) {
  struct Case {
    bool Active, Always, Omit;
    int State;
    TCalcMode Mode;
    bool Accepted;
  } cases[] = {
      {false, true, false, 0, cmSteadyState, false}, {false, true, false, 2, cmSteadyState, true},
      {true, true, false, 0, cmSteadyState, true},   {false, false, false, 0, cmSteadyState, true},
      {false, true, true, 0, cmSteadyState, true},   {false, true, false, 0, cmDesign, true},
  };
  for (const Case& c : cases) {
    DialogScope scope;
    eq->ActiveCheckFld->SetChecked(c.Active);
    eq->AlwaysCreateErrorVar->SetChecked(c.Always);
    eq->NoErrorCheckFld->SetChecked(c.Omit);
    eq->DeactivateState->SetValue(c.State);
    EXPECT_EQ(eq->CheckComponent(c.Mode), c.Accepted);
    EXPECT_EQ(MessageTexts().size(), c.Accepted ? 0u : 1u);
    if (!c.Accepted) {
      EXPECT_EQ(MessageTexts()[0], InactiveErrorWithoutStateMsg + eq->IDstr());
    }
  }
}

TEST_F(CtrlEquation, StateErrorLinesNameTheEquation) {
  DesignAndDefine();
  TStringList lines;
  eq->StateErrorInfoToLines(&lines);
  ASSERT_GE(lines.Count(), 6);
  EXPECT_EQ(lines.Get(1), eq->IDstr());
  EXPECT_EQ(lines.Get(3), "Name     Index    Description");
  EXPECT_EQ(lines.Get(4), "Error 1      1    Input1 - desired Input1");
  EXPECT_EQ(lines.Get(5), std::string(80, '-'));
}

} // namespace
} // namespace zol::test
