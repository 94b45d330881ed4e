// The input control base: inputs by value, by series table and as free
// solver states, the second input's chain and the state definitions.
#include <gtest/gtest.h>

#include "CtrlTestComps.h"
#include "TestSupport.h"

namespace zol::test {
namespace {

// Holds one model with one input control form. The dialog scope is declared first, so it outlives
// both.
class CtrlInput : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TInpCtrlForm* inp = m.AddForm<TInpCtrlForm>("Inp", {ltCtrlout});

  // Each row gives the time, input 1 and input 2, in the order of the grid's columns. Row 0 is the
  // heading, so the data start at row 1 and the row count is one more than the number of rows
  // given.
  void SetTable(std::initializer_list<std::array<double, 3>> Rows) {
    TTimeSeriesGrid* g = inp->TransGrid;
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    int32_t r = 1;
    for (const auto& row : Rows) {
      for (int32_t c = 0; c < 3; ++c)
        g->SetDValues(c, r, row[static_cast<size_t>(c)]);
      ++r;
    }
    inp->TransEnable->SetChecked(true);
  }
};

// A free input is its state times the design value, so 1.5 * 2 = 3 and 0.5 * -4 = -2. With a
// design value of 0 that product could never leave 0, so the input is then the state minus 1, and
// 1.5 gives 0.5. Under both rules a state of 1 gives the design value itself.
TEST_F(CtrlInput, FreeStateGivesStateTimesDesignValueOrStateMinusOneAtZero) {
  inp->InputStateOpt->SetItemIndex(1);
  struct Case {
    double Des, State, Value;
  } cases[] = {{2, 1.5, 3}, {2, 1, 2}, {0, 1, 0}, {0, 1.5, 0.5}, {-4, 0.5, -2}};
  ASSERT_TRUE(m.Init());
  ASSERT_TRUE(inp->DefineStatesAndErrors(cmSteadyState));
  // States are numbered from 1, so the first one defined has index 1.
  ASSERT_EQ(inp->istate1, 1);
  for (const Case& c : cases) {
    // Written directly to the calculated value after Init, so the design field plays no part in
    // the cases.
    inp->Input1valdes = c.Des;
    m.Model->State[1] = c.State;
    ASSERT_TRUE(inp->CalcListBegin(cmSteadyState));
    EXPECT_DOUBLE_EQ(inp->Input1valstst, c.Value) << c.Des << " " << c.State;
    EXPECT_DOUBLE_EQ(inp->Input1val, c.Value);
    EXPECT_DOUBLE_EQ(static_cast<double>(inp->Input1->Value()), c.Value);
  }
  // The state back from the value: the inverse rule.
  inp->Input1val = 0.25;
  // A design value of 0 selects the offset rule, so the state must come back as 0.25 + 1 = 1.25.
  inp->Input1valdes = 0;
  ASSERT_TRUE(inp->SetStateFromData());
  EXPECT_DOUBLE_EQ(m.Model->State[1], 1.25);
}

TEST_F(CtrlInput, StatesAreDefinedForFreeOrAlwaysCreatedInputsButNotForLinearModels) {
  struct Case {
    int Opt1;
    bool Always1;
    int Opt2;
    TCalcMode Mode;
    int States;
  } cases[] = {{0, false, 0, cmSteadyState, 0},
               {1, false, 0, cmSteadyState, 1},
               {0, true, 0, cmSteadyState, 1},
               {1, false, 1, cmSteadyState, 2},
               {1, true, 1, cmGenerateABCD, 0}};
  for (const Case& c : cases) {
    inp->InputStateOpt->SetItemIndex(c.Opt1);
    inp->AlwaysCreateStateVar->SetChecked(c.Always1);
    inp->Input2StateOpt->SetItemIndex(c.Opt2);
    // Removes the states of the previous case, so that Nstates counts only those defined by this
    // one.
    m.Model->ClearStatesAndErrors();
    ASSERT_TRUE(inp->DefineStatesAndErrors(c.Mode));
    EXPECT_EQ(m.Model->Nstates, c.States) << c.Opt1 << c.Always1 << c.Opt2 << c.Mode;
  }
}

TEST_F(CtrlInput, AlwaysCreatedStateKeepsTheUserValue) {
  inp->AlwaysCreateStateVar->SetChecked(true);
  inp->Input1->SetValue(7);
  ASSERT_TRUE(m.Init(cmSteadyState));
  m.Model->ClearStatesAndErrors();
  ASSERT_TRUE(inp->DefineStatesAndErrors(cmSteadyState));
  EXPECT_EQ(m.Model->StateDescription[1], "Input1");
  // A state that differs from 1 would change the value if it were used. The input is not set free
  // here, so the 7 in its field must stand.
  m.Model->State[1] = 1.3;
  ASSERT_TRUE(inp->CalcListBegin(cmSteadyState));
  EXPECT_DOUBLE_EQ(inp->Input1val, 7);
}

TEST_F(CtrlInput, SeriesTableDrivesUserInputsAndHidesTheColumnOfAFreeOne) {
  m.SetCase(ctpStStSeries);
  inp->Input2->SetVisible(true);
  inp->Input2StateOpt->SetVisible(true);
  // The field values lie far outside the table, so a result of 100 or 200 would show that the
  // table was not read. At time 2, midway between the rows, it gives 20 and 30.
  inp->Input1->SetValue(100);
  inp->Input2->SetValue(200);
  SetTable({{1, 10, 20}, {3, 30, 40}});
  ASSERT_TRUE(m.Init(cmStStSeries));
  m.Model->TransTime = 2;
  ASSERT_TRUE(m.Point(cmStStSeries));
  EXPECT_DOUBLE_EQ(inp->Input1val, 20);
  EXPECT_DOUBLE_EQ(inp->Input2val, 30);
  EXPECT_TRUE(inp->TransGrid->Columns()->Items(1)->Visible());

  // Input 1 free: its column is hidden and its value is the state's; input 2
  // still follows the table.
  inp->InputStateOpt->SetItemIndex(1);
  inp->Input1valdes = 5;
  // Refreshes the grid's columns after the option was changed in code.
  inp->SetTransTabSheetVisibleEnabledState();
  EXPECT_FALSE(inp->TransGrid->Columns()->Items(1)->Visible());
  EXPECT_TRUE(inp->TransGrid->Columns()->Items(2)->Visible());
  m.Model->ClearStatesAndErrors();
  ASSERT_TRUE(inp->DefineStatesAndErrors(cmStStSeries));
  // The index is read from istate1 because the states were just cleared and defined anew. The
  // value is then 1.2 * 5 = 6, while the table still holds 20 for this input.
  m.Model->State[inp->istate1] = 1.2;
  ASSERT_TRUE(inp->CalcListBegin(cmStStSeries));
  EXPECT_DOUBLE_EQ(inp->Input1val, 6);
  EXPECT_DOUBLE_EQ(inp->Input2val, 30);

  // Both free: no user input, so no table.
  inp->Input2StateOpt->SetItemIndex(1);
  EXPECT_FALSE(inp->SeriesInputAllowed());
  inp->SetTransTabSheetVisibleEnabledState();
  EXPECT_FALSE(inp->TransTabSheet->TabVisible());
}

TEST_F(CtrlInput, SecondInputLagsWithItsOwnTimeConstantInTransientsOnly) {
  m.SetCase(ctpTransient);
  inp->Input2->SetVisible(true);
  inp->Oinput2->SetVisible(true);
  inp->Oinput2->SetChecked(true);
  inp->ID->SetText("x");
  inp->TimeConst2NumFld->SetValue(2);
  inp->Input2->SetValue(1);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_DOUBLE_EQ(inp->Input2val, 1);
  inp->Input2->SetValue(3);
  ASSERT_TRUE(m.TransientStep(1, 1));
  // The step of 1 over the time constant of 2 gives c = exp(-0.5) = 0.6065 and k = 0.7869. The
  // lagged value is then 0.6065 + 0.2131 * 3 + 0.1804 = 1.4261, while the commanded value is
  // already 3.
  const double c = std::exp(-0.5), k = 2 * (1 - c);
  EXPECT_NEAR(inp->Input2val, c * 1 + (1 - k) * 3 + (k - c) * 1, 1e-12);
  EXPECT_DOUBLE_EQ(inp->Input2valstst, 3);
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex("Input2_x");
  ASSERT_GE(i, 0);
  EXPECT_NEAR(a[i].Value * a[i].Scale, inp->Input2val, 1e-12);
  // A steady point: no lag.
  ASSERT_TRUE(m.Point(cmSteadyState));
  EXPECT_DOUBLE_EQ(inp->Input2val, 3);
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST_F(CtrlInput, SwitchingTheInputOptionInTheDialogSwitchesTheTableOff) {
  m.SetCase(ctpTransient);
  SetTable({{0, 1, 2}, {1, 3, 4}});
  inp->SetVisible(true);
  inp->InputStateOpt->SetItemIndex(1);
  // The handler is called directly, with the option field as its sender, to stand in for a user's
  // click on the new choice.
  inp->InputStateOptClick(inp->InputStateOpt);
  EXPECT_FALSE(inp->TransEnable->Checked());
  EXPECT_FALSE(inp->TransTabSheet->TabVisible());
  // The table itself is kept unless the environment option asks otherwise.
  EXPECT_EQ(inp->TransGrid->RowCount(), 3);
  inp->SetVisible(false);
}

} // namespace
} // namespace zol::test
