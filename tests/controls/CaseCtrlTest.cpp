// Case controls: inputs written into the driven fields before every pass,
// the range check, the point table of series cases (interpolation, breaks,
// numbering), validation and duplicates, the run's start and end, and the
// Monte Carlo series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "source/options/TransOptions.h"
#include "source/output/RandomService.h"

namespace zol::test {
namespace {

// Runs a small model with case controls and checks which values reach the fields of a driven
// component. SetInputRow fills a row of the input table, Init starts a run, CalcNewStateStart
// applies the inputs at the start of a point, Calc applies them again in a pass, and CalcFinally
// ends the run. SeenP and SeenT hold what the passes worked with. Input table cells are texts in
// display units, while field values and the numbers of the point table are SI. Refusals are
// recognised by fragments of the dialog texts.
bool Contains(const std::vector<std::string>& Texts, const std::string& Fragment) {
  return std::any_of(Texts.begin(), Texts.end(),
                     [&](const std::string& t) { return t.find(Fragment) != std::string::npos; });
}

// The model m must stay declared before comp and cc, because their initializers add them to it.
class CaseCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TManualCaseCtrlForm* cc = m.AddForm<TManualCaseCtrlForm>("CaseCtrl", {});

  // A point table of rows {point, break, value of parameter 1 (SI)}.
  void SetPoints(std::initializer_list<std::tuple<double, bool, double>> Rows) {
    TTimeSeriesGrid* g = cc->TransGrid;
    // The columns are first brought into step with the input rows. Column 2 belongs to input row
    // 1, so a test that uses the values fills that row before it calls SetPoints.
    cc->UpdateSeriesColumns();
    // Row 0 is the heading, so the table needs one row more than there are points, and filling
    // starts at row 1.
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    int32_t r = 1;
    for (const auto& [point, brk, value] : Rows) {
      g->SetDValues(0, r, point);
      g->SetCells(1, r, brk ? "TRUE" : "FALSE");
      g->SetDValues(2, r, value);
      ++r;
    }
  }
};

TEST_F(CaseCtrl, PointValuesReachTheFieldsInSIAtEveryPointStartAndEveryPass) {
  m.SetCase(ctpSteadyState);
  // The pressure cell is in bar and the field in Pa, so 2.5 arrives as 2.5e5; the temperature of
  // 850 arrives unchanged.
  SetInputRow(cc, 1, "Comp", comp->P, "2.5");
  SetInputRow(cc, 2, "Comp", comp->T, "850");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 2.5e5);
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->T->Value()), 850);
  // Something else changes the field between passes: the next pass sets it again.
  comp->P->SetValue(3e5);
  // The other input changes in the table and not in the field, so a single pass has to restore the
  // pressure and also take up the new temperature.
  cc->InputControlGrid->SetCells(igcValue, 2, "900");
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  ASSERT_FALSE(comp->SeenP.empty());
  EXPECT_DOUBLE_EQ(comp->SeenP.back(), 2.5e5);
  EXPECT_DOUBLE_EQ(comp->SeenT.back(), 900);
  EXPECT_TRUE(m.Model->RunTimeCaseControlActive);
}

// The passes after a point's first one find the inputs in place and leave
// them; whatever changed them or their tables since is applied again.
TEST_F(CaseCtrl, PassesOfAPointApplyAgainOnlyWhatChanged) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Comp", comp->P, "2.5");
  ASSERT_TRUE(m.Init(cmSteadyState));
  struct TCase {
    const char* What;
    std::function<void()> Change;
    double P; // Pa, seen by the next pass
  };
  // The cases run in this order within one point, each on the state the one before it left. The
  // table stays at 2.5 bar until the fourth case sets 1.5, so reordering them changes the expected
  // values.
  const TCase cases[] = {
      {"nothing", [] {}, 2.5e5},
      {"the field's value", [&] { comp->P->SetValue(3e5); }, 2.5e5},
      {"the field's text", [&] { comp->P->SetText("4"); }, 2.5e5},
      {"the table's value", [&] { cc->InputControlGrid->SetCells(igcValue, 1, "1.5"); }, 1.5e5},
      {"the row switched off",
       [&] {
         // With the row off, the 2e5 written to the field must survive the pass; the 1.5 bar still
         // in the table is no longer applied.
         cc->InputControlGrid->SetCells(igcActive, 1, "FALSE");
         comp->P->SetValue(2e5);
       },
       2e5},
  };
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  for (const TCase& c : cases) {
    c.Change();
    ASSERT_TRUE(m.Model->Calc(cmSteadyState)) << c.What;
    ASSERT_FALSE(comp->SeenP.empty());
    EXPECT_DOUBLE_EQ(comp->SeenP.back(), c.P) << c.What;
  }
}

TEST_F(CaseCtrl, InactiveRowsAndAnInactiveControlDriveNothing) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Comp", comp->P, "2.5", false);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  // 1e5 is the component's own pressure, which stays because the only row is inactive.
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 1e5);
  cc->InputControlGrid->SetCells(igcActive, 1, "yes");
  // The row is now active but the control as a whole is not, and that alone keeps the field
  // untouched. An input is applied only when both are on.
  cc->ActiveCheckFld->SetChecked(false);
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 1e5);
  cc->ActiveCheckFld->SetChecked(true);
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 2.5e5);
}

// The driven fields are found by name once in a point; a pass must still
// drive whatever the table names now, and a point after the run's end must
// find the component that bears the name then.
TEST_F(CaseCtrl, EveryPassAndPointDriveTheFieldTheTableNamesThen) {
  m.SetCase(ctpSteadyState);
  auto* other = m.AddForm<TCaseDrivenComp>("Other", {});
  SetInputRow(cc, 1, "Comp", comp->P, "2.5");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 2.5e5);
  // Within the point the row turns to the other component's temperature.
  SetInputRow(cc, 1, "Other", other->T, "900");
  // There is no new Init or point start here, so the pass itself has to notice that the row names
  // another component and field.
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  ASSERT_FALSE(other->SeenT.empty());
  EXPECT_DOUBLE_EQ(other->SeenT.back(), 900);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->T->Value()), 900);
  // Back to "Comp" pressure, then the two components swap names between
  // runs: the next point drives the pressure of the one now called "Comp".
  SetInputRow(cc, 1, "Comp", comp->P, "3");
  ASSERT_TRUE(m.Model->Calc(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 3e5);
  ASSERT_TRUE(m.Model->CalcFinally(cmSteadyState));
  // The first component gives up the name before the second takes it, so two components never bear
  // "Comp" at once. The renaming back further down keeps the same order.
  comp->CompName->SetText("Old");
  other->CompName->SetText("Comp");
  cc->InputControlGrid->SetCells(igcValue, 1, "4");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(other->P->Value()), 4e5);
  // The old bearer of the name keeps its 3e5; 4e5 here would mean that the field found in the
  // previous run was still being driven.
  EXPECT_NE(static_cast<double>(comp->P->Value()), 4e5);
  // So does a host's transient step, which starts no run of its own.
  ASSERT_TRUE(m.Model->CalcFinally(cmSteadyState));
  other->CompName->SetText("Other");
  comp->CompName->SetText("Comp");
  cc->InputControlGrid->SetCells(igcValue, 1, "5");
  // Init is left out on purpose: after CalcFinally the start of a point must find the component by
  // name again without it.
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 5e5);
  EXPECT_NE(static_cast<double>(other->P->Value()), 5e5);
}

TEST_F(CaseCtrl, ActiveCellsCountAsTheTableCountsThem) {
  struct Case {
    const char* Text;
    bool Active;
  } cases[] = {{"TRUE", true}, {"true", true},   {"1", true},  {"x", true}, {"Yes", true},
               {"y", true},    {"FALSE", false}, {"0", false}, {"", false}, {"no", false}};
  // The case of the letters makes no difference to "true", and an empty cell counts as inactive,
  // just like FALSE, 0 and no.
  for (const Case& c : cases) {
    cc->InputControlGrid->SetCells(igcActive, 1, c.Text);
    EXPECT_EQ(cc->CaseCtrlParActive(1), c.Active) << c.Text;
  }
}

TEST_F(CaseCtrl, AValueOutOfRangeOrNoNumberFailsThePointWithoutAnException) {
  m.SetCase(ctpSteadyState);
  struct Case {
    const char* Value;
    const char* Shown;
  } cases[] = {{"1000", "(=100000000)"}, {"0.01", "(=1000)"}, {"abc", "(=NAN)"}};
  // The cells are in bar and the limits in Pa: 1000 gives 1e8, above 1e7, and 0.01 gives 1000,
  // below 1e4. The text abc becomes not-a-number, which must fail the range check as well.
  for (const Case& c : cases) {
    SetInputRow(cc, 1, "Comp", comp->P, c.Value);
    ASSERT_TRUE(m.Init(cmSteadyState));
    dialogs.Log();
    // The comment is emptied for each case so that the checks below cannot be met by the text of
    // the previous one.
    m.Model->OPointComment.clear();
    // Starting from true means that a call which throws leaves ok true and so fails the next check
    // too, instead of passing for a refusal.
    bool ok = true;
    EXPECT_NO_THROW(ok = m.Model->CalcNewStateStart(cmSteadyState)) << c.Value;
    EXPECT_FALSE(ok) << c.Value;
    const std::string& comment = m.Model->OPointComment;
    EXPECT_EQ(comment.front(), '"') << comment;
    EXPECT_EQ(comment.back(), '"') << comment;
    EXPECT_NE(comment.find("Pressure"), std::string::npos) << comment;
    EXPECT_NE(comment.find("outside range (10000..10000000) at Point/Time 0 in"), std::string::npos)
        << comment;
    EXPECT_TRUE(Contains(MessageTexts(), "outside range")) << c.Value;
  }
}

TEST_F(CaseCtrl, SeriesValuesAreInterpolatedAtTheModelTime) {
  m.SetCase(ctpStStSeries);
  // The cell's own 1 bar would give 1e5, which none of the cases expects, so each match shows that
  // the point table takes precedence in a series.
  SetInputRow(cc, 1, "Comp", comp->P, "1");
  SetPoints({{1, false, 2e5}, {2, false, 4e5}, {3, false, 3e5}});
  ASSERT_TRUE(m.Init(cmStStSeries));
  struct Case {
    double Time, P;
  } cases[] = {{1, 2e5}, {1.25, 2.5e5}, {2, 4e5}, {2.5, 3.5e5}, {3, 3e5}, {4, 3e5}, {0, 2e5}};
  // Between points the value is linear: at 1.25 it is 2e5 + 0.25 * 2e5 = 2.5e5, and at 2.5 it lies
  // midway between 4e5 and 3e5. Times 0 and 4 lie outside the table and get the first and last
  // value.
  for (const Case& c : cases) {
    m.Model->TransTime = c.Time;
    ASSERT_TRUE(m.Model->CalcNewStateStart(cmStStSeries)) << c.Time;
    EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), c.P) << c.Time;
  }
}

TEST_F(CaseCtrl, BreaksAreArmedOncePerCheckedRowWhenTheTimeFirstEntersIt) {
  m.SetCase(ctpStStSeries);
  SetInputRow(cc, 1, "Comp", comp->P, "1");
  SetPoints({{1, false, 2e5}, {2, true, 4e5}, {3, true, 3e5}, {4, false, 3e5}});
  ASSERT_TRUE(m.Init(cmStStSeries));
  // After Init no row has armed a break yet, which -1 stands for.
  EXPECT_EQ(cc->LastBreakRow, -1);
  std::vector<double> firstArm;
  // Steps of 0.25 are exact in binary; the small margin on the limit only makes sure that time 4
  // is included.
  for (double t = 1; t <= 4.0001; t += 0.25) {
    m.Model->TransTime = t;
    // The test clears the flag itself, so a flag found set afterwards comes from this point start
    // and not from an earlier one.
    cc->AutoBreakPending = false;
    ASSERT_TRUE(m.Model->CalcNewStateStart(cmStStSeries));
    if (cc->AutoBreakPending) firstArm.push_back(t);
    // Every pass of the point applies the inputs again: no second break.
    cc->AutoBreakPending = false;
    ASSERT_TRUE(cc->CalcListBegin(cmStStSeries));
    EXPECT_FALSE(cc->AutoBreakPending) << t;
  }
  // Only the rows at times 2 and 3 are checked, hence two breaks. Each must be armed after the
  // time of the row before it and no later than its own time, so the first falls between 1.25 and
  // 2 in these steps.
  ASSERT_EQ(firstArm.size(), 2u);
  EXPECT_LE(firstArm[0], 2.0);
  EXPECT_GT(firstArm[0], 1.0);
  EXPECT_LE(firstArm[1], 3.0);
  EXPECT_GT(firstArm[1], 2.0);
}

TEST_F(CaseCtrl, APointTableOfOneRowHoldsAtEveryTimeAndNeverBreaks) {
  m.SetCase(ctpStStSeries);
  SetInputRow(cc, 1, "Comp", comp->P, "1");
  // The only row is marked as a break, yet none may be armed. The times tried lie before, at and
  // after its point.
  SetPoints({{1, true, 5e5}});
  ASSERT_TRUE(m.Init(cmStStSeries));
  for (double t : {0.0, 1.0, 7.5}) {
    m.Model->TransTime = t;
    ASSERT_TRUE(m.Model->CalcNewStateStart(cmStStSeries));
    EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 5e5);
    EXPECT_FALSE(cc->AutoBreakPending);
  }
}

TEST_F(CaseCtrl, TwoRowsDrivingOneFieldFailTheCheckInEveryMode) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Comp", comp->P, "2");
  SetInputRow(cc, 2, "Comp", comp->P, "3");
  for (TCalcMode mode : {cmInit, cmSteadyState}) {
    EXPECT_FALSE(cc->CheckComponent(mode)) << mode;
    EXPECT_TRUE(Contains(MessageTexts(), "has duplicates in")) << mode;
  }
  // Two rows may drive the same component as long as their fields differ, so moving the second row
  // to the temperature clears the error.
  SetInputRow(cc, 2, "Comp", comp->T, "300");
  EXPECT_TRUE(cc->CheckComponent(cmSteadyState));
}

TEST_F(CaseCtrl, AParameterOfADeletedComponentIsClearedAndReportedAtTheNextCheck) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Gone", comp->P, "2");
  // No component is called "Gone". Initialising clears the parameter name but leaves the component
  // name, which the message of the later check needs.
  cc->InitializeControlStates();
  EXPECT_EQ(cc->InputControlGrid->Cells(igcInputName, 1), "");
  EXPECT_EQ(cc->InputControlGrid->Cells(igcComponent, 1), "Gone");
  EXPECT_FALSE(cc->CheckComponent(cmSteadyState));
  EXPECT_TRUE(Contains(MessageTexts(),
                       "No input parameter specified for component 'Gone'\r\nin case control "
                       "'CaseCtrl'!"));
  EXPECT_FALSE(cc->CalcStart(cmSteadyState));
}

TEST_F(CaseCtrl, AFieldWhoseTitleNoLongerMatchesTheRowIsInvalid) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Comp", comp->P, "2");
  EXPECT_TRUE(cc->RowValid(1));
  // The field keeps its name and its value; only the title changes. That is enough to invalidate
  // the row and stop the run until the parameter is selected again.
  comp->P->EditLabel()->SetCaption("Renamed pressure");
  EXPECT_FALSE(cc->RowValid(1));
  EXPECT_FALSE(cc->CalcStart(cmSteadyState));
  EXPECT_TRUE(Contains(MessageTexts(), "is invalid!\r\nRe-select input parameter."));
}

TEST_F(CaseCtrl, AnInactiveControlStartsWithoutValidating) {
  m.SetCase(ctpSteadyState);
  SetInputRow(cc, 1, "Gone", nullptr, "2");
  // An active control could not start with this row, since no component is called "Gone". Switched
  // off, it passes both the start and the check.
  cc->ActiveCheckFld->SetChecked(false);
  EXPECT_TRUE(cc->CalcStart(cmSteadyState));
  EXPECT_TRUE(cc->CheckComponent(cmSteadyState));
}

TEST_F(CaseCtrl, PointsAreRenumberedFromTheFirstPointNumber) {
  SetPoints({{1, false, 1}, {2, false, 2}, {3, false, 3}});
  // Row r gets the first number plus r - 1, so the three points become 5, 6 and 7.
  cc->FirstPointNrNumFld->SetValue(5);
  cc->RenumberPoints();
  for (int32_t r = 1; r <= 3; ++r)
    EXPECT_DOUBLE_EQ(static_cast<double>(cc->TransGrid->DValues(0, r)), 4 + r);
}

TEST_F(CaseCtrl, InputRowsAddAndRemoveTheirPointTableColumns) {
  SetInputRow(cc, 1, "Comp", comp->P, "2");
  SetPoints({{1, false, 2e5}, {2, false, 3e5}});
  cc->InputControlGrid->InsertRow(2);
  EXPECT_EQ(cc->InputControlGrid->Cells(igcIndex, 2), "2");
  // The point table has two fixed columns, point number and break, followed by one for each input
  // row: 2 + 2 = 4.
  EXPECT_EQ(cc->TransGrid->ColCount(), 4);
  SetInputRow(cc, 2, "Comp", comp->T, "500");
  // Input row n owns column n + 1. The 500 goes into column 3 for row 2 and must be found in
  // column 2 once row 1 is gone.
  cc->TransGrid->SetDValues(3, 1, 500);
  // Deleting the first input row takes its column with it; row 2's values move.
  cc->InputControlGrid->DeleteARow(1);
  EXPECT_EQ(cc->CaseCtrlParCount(), 1);
  EXPECT_EQ(cc->TransGrid->ColCount(), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(cc->TransGrid->DValues(2, 1)), 500);
  EXPECT_EQ(cc->InputControlGrid->Cells(igcIndex, 1), "1");
}

TEST_F(CaseCtrl, SeriesStepOptionsFollowTheIntervalsPerPoint) {
  m.SetCase(ctpStStSeries);
  cc->NpointIntervalsNumFld->SetValue(4);
  cc->ApplySeriesStepOptions();
  TTransoptions* o = m.Model->TransOptions;
  EXPECT_DOUBLE_EQ(static_cast<double>(o->tstartdef->Value()), 1);
  // One point is one unit of model time, so four intervals give a step of 1 / 4 = 0.25 while
  // output stays at whole points.
  EXPECT_DOUBLE_EQ(static_cast<double>(o->dtdef->Value()), 0.25);
  EXPECT_DOUBLE_EQ(static_cast<double>(o->dtoutput->Value()), 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(o->Tmax->Value()), 1e20);
  EXPECT_TRUE(cc->TransEnable->Checked());
  // Back from the options: never fewer intervals than the step asks for.
  o->dtdef->SetValue(0.125);
  // A step of 0.125 needs 1 / 0.125 = 8 intervals, more than the 4 entered, so the field is
  // raised.
  cc->SyncPointIntervals();
  EXPECT_DOUBLE_EQ(static_cast<double>(cc->NpointIntervalsNumFld->Value()), 8);
}

TEST_F(CaseCtrl, ASeriesRunPastItsLastPointEndsBackAtTheStartTime) {
  m.SetCase(ctpStStSeries);
  SetInputRow(cc, 1, "Comp", comp->P, "1");
  SetPoints({{1, false, 2e5}, {2, false, 4e5}});
  // This sets the start time to 1, which is the time the last check expects the model to return
  // to.
  cc->ApplySeriesStepOptions();
  ASSERT_TRUE(m.Init(cmStStSeries));
  // Time 1.5 lies before the last point at 2, so ending the run leaves it alone; 2.25 lies past
  // that point and is set back.
  m.Model->TransTime = 1.5;
  ASSERT_TRUE(cc->CalcFinally(cmStStSeries));
  EXPECT_DOUBLE_EQ(m.Model->TransTime, 1.5);
  m.Model->TransTime = 2.25;
  ASSERT_TRUE(cc->CalcFinally(cmStStSeries));
  EXPECT_DOUBLE_EQ(m.Model->TransTime, 1);
}

TEST_F(CaseCtrl, TheActiveCheckWarnsWithoutActiveInputs) {
  SetInputRow(cc, 1, "Comp", comp->P, "1", false);
  EXPECT_FALSE(cc->CaseControlActiveCheck());
  EXPECT_TRUE(Contains(MessageTexts(), "No active case control inputs"));
  cc->InputControlGrid->SetCells(igcActive, 1, "TRUE");
  EXPECT_TRUE(cc->CaseControlActiveCheck());
  // The row is active by now, so the refusal comes from the control's own switch and carries a
  // different message.
  cc->ActiveCheckFld->SetChecked(false);
  EXPECT_FALSE(cc->CaseControlActiveCheck());
  EXPECT_TRUE(Contains(MessageTexts(), "not active"));
}

TEST_F(CaseCtrl, ChangingTheCaseTypeForgetsTheFieldsButKeepsTheComponents) {
  SetInputRow(cc, 1, "Comp", comp->P, "1");
  bool abort = false;
  cc->CompCaseTypeChanged(false, abort);
  ASSERT_FALSE(abort);
  EXPECT_EQ(cc->InputControlGrid->Cells(igcComponent, 1), "Comp");
  EXPECT_EQ(cc->InputControlGrid->Cells(igcInputName, 1), "");
  // The result is the row number, with 0 for a name that is not in the table. Names are compared
  // with regard to case, so "comp" is not found.
  EXPECT_EQ(cc->ComponentCaseControlIndex("Comp"), 1);
  EXPECT_EQ(cc->ComponentCaseControlIndex("comp"), 0);
}

TEST_F(CaseCtrl, ChoosingAParameterFillsNameValueUnitAndItsSeriesColumn) {
  m.SetCase(ctpSteadyState);
  cc->ChooseComponent(1, "Comp");
  cc->FillInputParameterComboBox("Comp", cc->InputNumFldComboBox->Items());
  ASSERT_GE(cc->InputNumFldComboBox->Items()->IndexOf("Pressure"), 0);
  // The list offers the titles of the fields, while the table stores the field's name: choosing
  // "Pressure" puts "P" into the row.
  cc->ChooseParameter(1, "Pressure");
  EXPECT_EQ(cc->InputControlGrid->Cells(igcInputName, 1), "P");
  EXPECT_EQ(cc->InputControlGrid->Cells(igcUnit, 1), "[bar]");
  EXPECT_EQ(cc->InputControlGrid->Cells(igcValue, 1), comp->P->Text());
  // The same pressure appears twice: the value cell takes the field's text in bar, the point
  // table's column the number in Pa.
  EXPECT_DOUBLE_EQ(static_cast<double>(cc->TransGrid->DValues(2, 1)), 1e5);
  // "Ambient Conditions" leads the component list; the control itself is left out.
  TStringList items;
  cc->FillComponentComboBox(&items);
  ASSERT_GE(items.Count(), 2);
  EXPECT_EQ(items.Strings(0), "Ambient Conditions");
  EXPECT_LT(items.IndexOf("Comp"), items.Count());
  EXPECT_EQ(items.IndexOf("CaseCtrl"), -1);
}

// ---- Monte Carlo -----------------------------------------------------------------------------

class MonteCarlo : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TMonteCarloSeriesCaseCtrlForm* mc = m.AddForm<TMonteCarloSeriesCaseCtrlForm>("MC", {});
  void SetUp() override {
    SetInputRow(mc, 1, "Comp", comp->P, "2");
    // Sigma is an absolute spread in the unit of the row, so 0.1 bar means 0.1e5 Pa. The second
    // row's sigma of 0 makes every draw equal to its mean of 500.
    mc->InputControlGrid->SetCells(igcSigma, 1, "0.1");
    SetInputRow(mc, 2, "Comp", comp->T, "500");
    mc->InputControlGrid->SetCells(igcSigma, 2, "0");
  }
};

TEST_F(MonteCarlo, AFixedSeedGivesTheSameSeriesAndTheDrawsFollowTheRowsStatistics) {
  mc->NrOfSimulations->SetValue(2000);
  // The generator is shared and moves on with each draw, so the seed has to be set right before
  // each series that is to be repeated.
  ModelRandomService().SetSeed(42);
  ASSERT_TRUE(mc->GenerateSeries());
  TTimeSeriesGrid* g = mc->TransGrid;
  ASSERT_EQ(g->RowCount() - 1, 2000);
  std::vector<double> first;
  double sum = 0, sum2 = 0;
  for (int32_t r = 1; r < g->RowCount(); ++r) {
    const double p = static_cast<double>(g->DValues(2, r));
    first.push_back(p);
    sum += p;
    sum2 += p * p;
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(3, r)), 500);
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, 1)), 1);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, 2000)), 2000);
  // The deviation comes from the running sums as the root of the mean square minus the squared
  // mean, which saves a second pass over the rows.
  const double mean = sum / 2000, sd = std::sqrt(sum2 / 2000 - mean * mean);
  // The mean may be off by 0.01e5 * 0.2 = 200 Pa. Independent draws would have a standard error of
  // 1e4 / sqrt(2000), about 224 Pa, so the outcome depends on the seed; with another seed this
  // bound has to be checked anew.
  EXPECT_NEAR(mean, 2e5, 0.01e5 * 0.2);
  EXPECT_NEAR(sd, 0.1e5, 0.01e5);
  ModelRandomService().SetSeed(42);
  ASSERT_TRUE(mc->GenerateSeries());
  for (int32_t r = 1; r < g->RowCount(); ++r)
    ASSERT_DOUBLE_EQ(static_cast<double>(g->DValues(2, r)), first[static_cast<size_t>(r - 1)]);
}

TEST_F(MonteCarlo, SmallCountsWarnAndNoCountStops) {
  const char* warning = "Number of series must be larger then 2!";
  mc->NrOfSimulations->SetValue(2);
  // A count of 2 brings the warning but still gives a series, unlike the counts in the loop below.
  EXPECT_TRUE(mc->GenerateSeries());
  EXPECT_TRUE(Contains(MessageTexts(), warning));
  EXPECT_EQ(mc->TransGrid->RowCount() - 1, 2);
  for (double n : {0.0, -5.0, static_cast<double>(NAN)}) {
    DialogScope fresh;
    mc->NrOfSimulations->SetValue(n);
    EXPECT_FALSE(mc->GenerateSeries()) << n;
    EXPECT_TRUE(Contains(MessageTexts(), warning)) << n;
    // A refused count must leave the table as it was, with the two rows of the series generated
    // before the loop.
    EXPECT_EQ(mc->TransGrid->RowCount() - 1, 2) << n;
  }
}

TEST_F(MonteCarlo, RunsOnlyInSeriesCases) {
  for (TCaseType t : {ctpDesign, ctpSteadyState, ctpTransient}) {
    m.SetCase(t);
    EXPECT_FALSE(mc->CalcStart(cmSteadyState)) << t;
  }
  // The text is looked up once after the loop, so it shows that at least one refusal gave it, not
  // that each did.
  EXPECT_TRUE(Contains(MessageTexts(), "can only be used for series calculation"));
  m.SetCase(ctpStStSeries);
  EXPECT_TRUE(mc->CalcStart(cmStStSeries));
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

// The same model as in CaseCtrl but without the point table helper, for what the form's buttons
// and its report do.
class ManualCaseCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TManualCaseCtrlForm* cc = m.AddForm<TManualCaseCtrlForm>("CaseCtrl", {});
};

TEST_F(ManualCaseCtrl, OKDropsRowsWithoutAComponent) {
  SetInputRow(cc, 1, "Comp", comp->P, "2");
  // Three blank rows follow each other, so a removal that skips the row moving up into the place
  // of a deleted one would leave some behind.
  SetInputRow(cc, 2, "", nullptr, "");
  SetInputRow(cc, 3, "", nullptr, "");
  SetInputRow(cc, 4, "", nullptr, "");
  SetInputRow(cc, 5, "Comp", comp->T, "300");
  // No dialog is open in the test, so the modal result is set by hand before the click handler is
  // called.
  cc->SetModalResult(mrOk);
  cc->OKbtnClick(nullptr);
  ASSERT_EQ(cc->CaseCtrlParCount(), 2);
  EXPECT_EQ(cc->CtrlNumFldName(1), "P");
  EXPECT_EQ(cc->CtrlNumFldName(2), "T");
  // Two fixed columns and one for each of the two rows kept; the columns of the dropped rows are
  // gone as well.
  EXPECT_EQ(cc->TransGrid->ColCount(), 4);
}

TEST_F(ManualCaseCtrl, AddPointCopiesTheDrivenFieldsAndReportLinesListTheTable) {
  m.SetCase(ctpStStSeries);
  SetInputRow(cc, 1, "Comp", comp->P, "2");
  // The field is set apart from the 2 bar in the table, so the 6e5 in the new point can only have
  // come from the field.
  comp->P->SetValue(6e5);
  cc->AddPointButtonClick(nullptr);
  TTimeSeriesGrid* g = cc->TransGrid;
  // The table already had one point, so the new one lands in row 2 and gets number 2.
  ASSERT_EQ(g->RowCount() - 1, 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(2, 2)), 6e5);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, 2)), 2);

  TStringList lines;
  cc->GeneralDataToLines(&lines);
  ASSERT_GE(lines.Count(), 7);
  EXPECT_EQ(lines.Strings(0), "General Data:");
  EXPECT_EQ(lines.Strings(1), std::string(80, '-'));
  EXPECT_EQ(lines.Strings(2), "Active: Checked");
  EXPECT_EQ(lines.Strings(4), "Input data:");
  // The line under "Input data:" is as long as that heading, 11 characters, while the one under
  // the first heading is 80 wide.
  EXPECT_EQ(lines.Strings(5), std::string(11, '-'));
  EXPECT_NE(lines.Text().find("Comp"), std::string::npos);
}

} // namespace
} // namespace zol::test
