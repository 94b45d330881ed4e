// The control component base: the value chain from the design field, the
// off-design field or the series table through the lag, its outputs, the
// expression with its special variables, and the expression checks.
#include <gtest/gtest.h>

#include <cmath>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "source/output/RandomService.h"
#include "vcl/Numerics.h"

namespace zol::test {
namespace {

// Holds one model with one control form of the base class, linked as a control output. Members are
// built in the order written, so the dialog scope exists before the model, and m before ctrl,
// whose initialiser calls it. Destruction runs the other way, so the scope goes last.
class CtrlForm : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCtrlForm* ctrl = m.AddForm<TCtrlForm>("Ctrl", {ltCtrlout});

  // Fills the series grid from pairs of time and value. Row 0 is the heading, so two pairs need a
  // row count of 3 and the first pair goes to row 1. The enable box is ticked last, once the rows
  // are in place.
  void SetTable(std::initializer_list<std::pair<double, double>> Rows) {
    TTimeSeriesGrid* g = ctrl->TransGrid;
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    int32_t r = 1;
    for (auto [t, x] : Rows) {
      g->SetDValues(0, r, t);
      g->SetDValues(1, r, x);
      ++r;
    }
    ctrl->TransEnable->SetChecked(true);
  }
};

TEST_F(CtrlForm, TransientTableGivesTheCommandedValueAtTheModelTimeAndShowsItInTheField) {
  m.SetCase(ctpTransient);
  SetTable({{0, 1.0}, {10, 2.0}});
  // A value that is not in the table, so a result of 7 would show that the table was missed. Time
  // 5 lies halfway between the rows, which gives 1.5, and that also overwrites the 7 in the field.
  ctrl->Input1->SetValue(7);
  ASSERT_TRUE(m.Init(cmTransient));
  ASSERT_TRUE(m.TransientStep(5, 5));
  EXPECT_DOUBLE_EQ(ctrl->Input1valstst, 1.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Input1->Value()), 1.5);
  // Time constant 0: no lag.
  EXPECT_DOUBLE_EQ(ctrl->Input1val, 1.5);
}

TEST_F(CtrlForm, TableIsIgnoredOutsideSeriesCasesAndModes) {
  SetTable({{0, 1.0}, {10, 2.0}});
  ctrl->Input1->SetValue(3);
  // At time 5 the table would give 1.5, so the expected 3 can come only from the field.
  m.Model->TransTime = 5;
  for (TCaseType t : {ctpSteadyState, ctpTransient}) {
    m.SetCase(t);
    ASSERT_TRUE(m.Init(cmSteadyState));
    // A steady-state case disables the table; a steady-state mode never reads it.
    ASSERT_TRUE(m.Point(cmSteadyState)) << t;
    EXPECT_DOUBLE_EQ(ctrl->Input1valstst, 3) << t;
    EXPECT_DOUBLE_EQ(ctrl->Input1val, 3) << t;
    EXPECT_EQ(ctrl->TransEnable->Enabled(), t == ctpTransient);
  }
}

TEST_F(CtrlForm, DesignPointTakesTheDesignInputForAllThreeValues) {
  ctrl->Input1des->SetValue(7);
  // Differs from the design input, so the 7 expected in all three values cannot have come from the
  // off-design field.
  ctrl->Input1->SetValue(3);
  ASSERT_TRUE(m.Init());
  ASSERT_TRUE(m.Point(cmDesign));
  EXPECT_DOUBLE_EQ(ctrl->Input1valdes, 7);
  EXPECT_DOUBLE_EQ(ctrl->Input1valstst, 7);
  EXPECT_DOUBLE_EQ(ctrl->Input1val, 7);
}

TEST_F(CtrlForm, OutputsPostActualAndCommandedValuesAndTheLagActsInTransients) {
  m.SetCase(ctpTransient);
  ctrl->ID->SetText("c1");
  ctrl->Oinput1->SetChecked(true);
  ctrl->Oinput1cmd->SetChecked(true);
  ctrl->TimeConst1NumFld->SetValue(1.0);
  ctrl->Input1->SetValue(1);
  // The steady point settles the control at 1 and so gives the lag its earlier value. The input is
  // raised to 2 only afterwards; otherwise there would be no step to follow.
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Point(cmSteadyState));
  ctrl->Input1->SetValue(2);
  ASSERT_TRUE(m.TransientStep(0.5, 0.5));
  // A step input from 1 to 2 over the first step (taken as a ramp):
  // c = exp(-0.5), k = 2 (1 - c), F = c + (1 - k) 2 + (k - c).
  const double c = std::exp(-0.5), k = 2 * (1 - c);
  // With a step of 0.5 and a time constant of 1, c is 0.6065 and k is 0.7869, so the sum is 0.6065
  // + 0.2131 * 2 + 0.1804 = 1.2131. The three weights add up to 1, so an unchanging input would
  // come through unaltered.
  const double expected = c * 1 + (1 - k) * 2 + (k - c) * 1;
  EXPECT_NEAR(ctrl->Input1val, expected, 1e-12);
  EXPECT_DOUBLE_EQ(ctrl->Input1valstst, 2);
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  // The name joins the output's name and the component ID with an underscore, and the ID was set
  // before Init. Both indices are checked before they are used on the array.
  const int32_t i = a.GetOutputParameterArrayIndex("Input1_c1");
  const int32_t j = a.GetOutputParameterArrayIndex("Input1cmd_c1");
  ASSERT_GE(i, 0);
  ASSERT_GE(j, 0);
  // The array holds scaled values, so Value times Scale gives back the quantity itself.
  EXPECT_NEAR(a[i].Value * a[i].Scale, expected, 1e-12);
  EXPECT_NEAR(a[j].Value * a[j].Scale, 2, 1e-12);
}

TEST_F(CtrlForm, RandomAndGaussStayFixedWithinAPointAndRepeatWithTheSeed) {
  // Names both variables but multiplies GAUSS by 0, so the result must equal the RANDOM draw.
  ctrl->ExpressionFld->SetText("RANDOM+0*GAUSS");
  ASSERT_TRUE(m.Init(cmSteadyState));
  // Starts a new point, which makes a new draw, and returns that draw as a pair. The uniform
  // number must lie strictly between 0 and 1 because the Gauss value is its inverse cumulative
  // normal, which is unbounded at both ends.
  auto pointValues = [&] {
    EXPECT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
    const double r = ctrl->RandomValueForNewStateCalc, g = ctrl->GaussValueForNewStateCalc;
    EXPECT_GT(r, 0);
    EXPECT_LT(r, 1);
    EXPECT_DOUBLE_EQ(g, InvCumNorm(r));
    // Every evaluation of the point sees the same draw.
    EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), r);
    EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), r);
    return std::make_pair(r, g);
  };
  ModelRandomService().SetSeed(1234);
  // The two initialisers run from left to right, so p1 is the first point after seeding and p2 the
  // second. The replay below relies on that order.
  const auto p1 = pointValues(), p2 = pointValues();
  EXPECT_NE(p1.first, p2.first);
  ModelRandomService().SetSeed(1234);
  EXPECT_EQ(pointValues(), p1);
  EXPECT_EQ(pointValues(), p2);
}

TEST_F(CtrlForm, ExpressionReadsOutputsByNameWithDollarForPointAndTheTableByTime) {
  auto* src = m.AddForm<TOutputSource>("Src", {});
  src->Values = {{"Comb.Tt4", 1500}, {"N1", 90}};
  ctrl->TableTabSheet->SetTabVisible(true);
  ctrl->TableInputComboBox->SetText(TableInputTimeItem);
  // Row 0 is the heading and the data run from (0, 10) to (10, 30), so at time 2.5 the table gives
  // 10 + 0.25 * 20 = 15.
  TNumGrid* t = ctrl->TableNumGrid;
  t->SetRowCount(3);
  t->SetDValues(0, 1, 0);
  t->SetDValues(1, 1, 10);
  t->SetDValues(0, 2, 10);
  t->SetDValues(1, 2, 30);
  ASSERT_TRUE(m.Init(cmSteadyState));
  m.Model->TransTime = 2.5;
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  // The point in the output's name becomes a dollar sign in the expression, and the evaluation
  // below still finds Comb.Tt4 by it.
  ctrl->InsertIntoExpression("Comb.Tt4");
  EXPECT_EQ(ctrl->ExpressionFld->Text(), "Comb$Tt4");
  // Comb$Tt4 has 8 characters, so the cursor stands at its end and the next text is appended.
  ctrl->ExpressionFld->SetSelStart(8);
  ctrl->InsertIntoExpression("+N1+TABLEOUT+TIME");
  EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), 1500 + 90 + 15 + 2.5);
  // A new value of an output is read at the next evaluation.
  src->Values[1].second = 100;
  // The model is calculated again after the source changes. The result then rises by 10, from
  // 1607.5 to 1617.5, with the expression text untouched.
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), 1500 + 100 + 15 + 2.5);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(CtrlForm, TableAndMapInputsThatNameNoOutputAreReported) {
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  struct Case {
    const char* Expression;
    std::string Message;
  } cases[] = {{"TABLEOUT", TableInputInvalidMsg + ctrl->IDstr()},
               {"MAPOUT", MapInputInvalidMsg + ctrl->IDstr()}};
  // Serves the TABLEOUT case; the MAPOUT case leaves the map's input names as the form created
  // them.
  ctrl->TableInputComboBox->SetText("NoSuchOutput");
  for (const Case& c : cases) {
    // Each case gets its own scope, since the expected list holds that case's message alone.
    DialogScope scope;
    ctrl->ExpressionFld->SetText(c.Expression);
    ctrl->EvaluateExpression();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.Message}) << c.Expression;
  }
}

TEST_F(CtrlForm, CheckComponentRefusesRepeatedRandomOrGaussAndAnEmptyExpression) {
  ctrl->ExpressionGroupBox->SetVisible(true);
  struct Case {
    const char* Expression;
    bool TransEnable;
    std::string Message; // empty: accepted
  } cases[] = {
      {"RANDOM+GAUSS", false, ""},
      {"random*2+RANDOM", false, TooManyRandomMsg + ctrl->IDstr()},
      {"GAUSS-GAUSS", false, TooManyGaussMsg + ctrl->IDstr()},
      {"", false, ExpressionEmptyMsg + ctrl->IDstr()},
      // The series table drives the control instead.
      {"", true, ""},
  };
  for (const Case& c : cases) {
    DialogScope scope;
    ctrl->ExpressionFld->SetText(c.Expression);
    ctrl->TransEnable->SetChecked(c.TransEnable);
    // An empty message stands for acceptance, so one field gives both the expected return value
    // and the expected dialogs. RANDOM and GAUSS may appear once each, and random counts as RANDOM
    // whatever its case.
    EXPECT_EQ(ctrl->CheckComponent(cmSteadyState), c.Message.empty()) << c.Expression;
    const std::vector<std::string> expected =
        c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message};
    EXPECT_EQ(MessageTexts(), expected) << c.Expression;
  }
  // Before initialisation an empty expression is no error yet.
  ctrl->ExpressionFld->SetText("");
  // The last case left the table on, which by itself excuses an empty expression. With it off, the
  // acceptance must be due to the cmInit mode.
  ctrl->TransEnable->SetChecked(false);
  EXPECT_TRUE(ctrl->CheckComponent(cmInit));
}

TEST_F(CtrlForm, PropertiesReadTheInputAndMapScaleFactors) {
  ctrl->Input1->SetValue(4.5);
  EXPECT_DOUBLE_EQ(ctrl->GetPropertyValue("CtrlInput1 : Double"), 4.5);
  EXPECT_TRUE(ctrl->SetPropertyValue("CtrlInput1 : Double", 6));
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Input1->Value()), 6);
  EXPECT_DOUBLE_EQ(ctrl->GetPropertyValue("SFout : Double"), 1);
  // The frame keeps its own pointer to the map, so both are cleared; otherwise the frame would
  // still point at the released map.
  ctrl->Map.reset();
  ctrl->CtrlMapControlFrame->Map = nullptr;
  // Without a map the write still returns true, but the 3 is not kept and the read gives 1.
  EXPECT_TRUE(ctrl->SetPropertyValue("SFout : Double", 3));
  EXPECT_DOUBLE_EQ(ctrl->GetPropertyValue("SFout : Double"), 1);
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST_F(CtrlForm, TableMenuActsOnTheGridItWasOpenedOn) {
  SetTable({{0, 1.0}, {10, 2.0}});
  ctrl->TableNumGrid->SetRowCount(3);
  // The cases build on one another: each grid starts with 3 rows, grows to 4 and shrinks back to
  // 3, so the expected counts hold only in this order.
  struct Case {
    TNumGrid* Grid;
    TMenuItem* Item;
    int32_t Rows;
  } cases[] = {{ctrl->TransGrid, ctrl->AddRowItem, 4},
               {ctrl->TransGrid, ctrl->DeleteRowItem, 3},
               {ctrl->TableNumGrid, ctrl->InsertRowItem, 4},
               {ctrl->TableNumGrid, ctrl->DeleteRowItem, 3}};
  for (const Case& c : cases) {
    // Both grids share this menu, and PopupComponent tells it which one it was opened on. It has
    // to be set before Popup, after which the time item must show for the series grid alone.
    ctrl->PopupMenu1->PopupComponent = c.Grid;
    ctrl->PopupMenu1->Popup(0, 0);
    EXPECT_EQ(ctrl->EditTimeItem->Visible(), c.Grid == ctrl->TransGrid);
    // Selects the first data row, since row 0 is the heading.
    c.Grid->SetRow(1);
    c.Item->Click();
    EXPECT_EQ(c.Grid->RowCount(), c.Rows) << c.Item->Caption();
  }
  // The other grid was not touched.
  EXPECT_EQ(ctrl->TransGrid->RowCount(), 3);
}

TEST_F(CtrlForm, SeriesTableIsNamedForChildConfigurationsByWhetherTheCaseUsesIt) {
  bool allow = true;
  for (TCaseType t : {ctpTransient, ctpSteadyState}) {
    m.SetCase(t);
    // Only the grid's name is checked afterwards, not allow. The transient case comes first, so
    // the steady-state pass must add the suffix to a grid just named without it.
    ctrl->BeforeCheckDeleteInheritedNodesInChildCfgs(ctrl, TXmlNode(), allow, "");
    EXPECT_EQ(ctrl->TransGrid->GetIDstring(),
              t == ctpTransient ? "Transient/Series table" : "Transient/Series table (HIDDEN)");
  }
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST_F(CtrlForm, OperatorButtonsAndTheOutputListInsertAtTheCursor) {
  auto* src = m.AddForm<TOutputSource>("Src", {});
  src->Values = {{"Wf.fc", 0.5}};
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  // Runs after Calc, so that the list of output names can include Wf.fc.
  ctrl->InitializeControlStates();
  ASSERT_GE(ctrl->OutputParNameComboBox->Items()->IndexOf("Wf.fc"), 0);
  // Picking the entry inserts it as Wf$fc. The button then puts its star right behind it, so the
  // cursor must move along with the inserted text.
  ctrl->OutputParNameComboBox->UserSelect(ctrl->OutputParNameComboBox->Items()->IndexOf("Wf.fc"));
  auto* times = dynamic_cast<TButton*>(ctrl->FindComponent("TimesBtn"));
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->Caption(), "*");
  times->Click();
  ctrl->ExpressionFld->SetSelStart(static_cast<int32_t>(ctrl->ExpressionFld->Text().size()));
  ctrl->InsertIntoExpression("2");
  EXPECT_EQ(ctrl->ExpressionFld->Text(), "Wf$fc*2");
  // Refreshing the states inserts nothing more.
  ctrl->InitializeControlStates();
  EXPECT_EQ(ctrl->ExpressionFld->Text(), "Wf$fc*2");
  EXPECT_DOUBLE_EQ(ctrl->EvaluateExpression(), 1.0);
}

} // namespace
} // namespace zol::test
