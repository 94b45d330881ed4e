// The loop case control: series of every combination of up to three loops'
// values, breaks, validity, the series bound, the regeneration question,
// copying and clearing loops, the parameter box's drawing rule and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "source/controls/LoopCaseCtrl.h"
#include "source/controls/SeriesList.h"

namespace zol::test {
namespace {

// Turns up to three lists of values into a series table and checks the table, the form around it
// and the run that it drives. A test fills the loops first, then generates the series, then reads
// the grid back through the small helpers; generating before the loops are filled would give a
// table of the old settings. In the grid, column 0 holds the point number, column 1 the break mark
// and columns 2 to 4 the values of loops 1 to 3, below one heading row. Later tests cover copying,
// drawing, the regeneration question, the report and the project document.
class LoopCaseCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TCaseDrivenComp* other = m.AddForm<TCaseDrivenComp>("Other", {});
  TLoopCaseCtrlForm* lc = m.AddForm<TLoopCaseCtrlForm>("Loops", {});

  void SetUp() override {
    // The case type comes first because the control is allowed in a series configuration and
    // refused in a single-point one.
    m.SetCase(ctpStStSeries);
    lc->InitializeControlStates();
  }

  // Loop N drives Field of component Comp through Values (SI).
  void SetLoop(int32_t N, const std::string& Comp, TNumFld* Field, std::vector<double> Values,
               bool Active = true) {
    // The struct is a copy, but its members point at the form's own controls, so writing through
    // it changes the form and reading through it later shows the current state.
    TLoopCaseCtrlForm::TLoop l = lc->Loop(N);
    l.Comp->SetText(Comp);
    l.Par->SetText(Field->Name());
    ASSERT_NE(lc->LoadParameterColumn(N), nullptr);
    l.Active->SetChecked(Active);
    lc->InitializeControlStates();
    // The list has no heading row: value i goes to row i, and the row count alone sets how many
    // values the loop has.
    l.List->SetRowCount(static_cast<int32_t>(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i)
      l.List->SetDValues(0, static_cast<int32_t>(i), Values[i]);
  }
  // Heading rows are taken off, so a table of 13 rows with one heading gives 12 points.
  int32_t Points() { return lc->TransGrid->RowCount() - lc->TransGrid->FixedRows(); }
  double Cell(int32_t Col, int32_t Row) {
    return static_cast<double>(lc->TransGrid->DValues(Col, Row));
  }
  std::vector<int32_t> BreakRows() {
    std::vector<int32_t> rows;
    // Row 0 is the heading, so the returned numbers equal the point numbers in column 0.
    for (int32_t r = 1; r < lc->TransGrid->RowCount(); ++r)
      if (lc->TransGrid->CheckedStatus(1, r)) rows.push_back(r);
    return rows;
  }
};

// The point count is the product of the active lists: 3 * 4 = 12 with loop 2 switched off, 2 * 3 *
// 4 = 24 with all three. A break marks each restart of the innermost active loop, hence rows 1, 5
// and 9 for an inner list of four. With no active loop one point without a break remains; a single
// loop with one value gives one point that does break.
TEST_F(LoopCaseCtrl, SeriesHoldEveryCombinationWithLoopOneOutermost) {
  struct Case {
    const char* Name;
    std::vector<double> L1, L2, L3;
    bool A1, A2, A3;
    int32_t Points;
    std::vector<int32_t> Breaks;
  } cases[] = {
      {"1 and 3",
       {2e5, 3e5, 4e5},
       {300, 400},
       {1e5, 2e5, 3e5, 4e5},
       true,
       false,
       true,
       12,
       {1, 5, 9}},
      {"all three",
       {2e5, 3e5},
       {300, 400, 500},
       {1e5, 2e5, 3e5, 4e5},
       true,
       true,
       true,
       24,
       {1, 5, 9, 13, 17, 21}},
      {"none", {2e5}, {300}, {1e5}, false, false, false, 1, {}},
      {"one", {2e5, 3e5}, {300}, {1e5}, false, true, false, 1, {1}},
  };
  for (const Case& c : cases) {
    SetLoop(1, "Comp", comp->P, c.L1, c.A1);
    SetLoop(2, "Comp", comp->T, c.L2, c.A2);
    SetLoop(3, "Other", other->P, c.L3, c.A3);
    dialogs.Log();
    ASSERT_TRUE(lc->GenerateLoopSeries()) << c.Name;
    ASSERT_EQ(Points(), c.Points) << c.Name;
    EXPECT_EQ(BreakRows(), c.Breaks) << c.Name;
    EXPECT_EQ(LastDialogText(), Format(LoopSeriesGeneratedMsg, {int64_t{c.Points}})) << c.Name;
    for (int32_t r = 1; r <= Points(); ++r)
      EXPECT_EQ(Cell(0, r), r) << c.Name;
    // Decompose each row back into the indices of the taking-part loops.
    const std::vector<const std::vector<double>*> lists{&c.L1, &c.L2, &c.L3};
    const bool act[] = {c.A1, c.A2, c.A3};
    for (int32_t r = 1; r <= Points(); ++r) {
      // The row number is read as a mixed-radix number with the innermost loop as lowest digit.
      // Row 7 of the first case starts with 6: loop 3 takes 6 % 4 = 2, its value 3e5, and leaves 6
      // / 4 = 1; loop 1 takes 1 % 3 = 1, also 3e5.
      int32_t rest = r - 1;
      for (int n = 2; n >= 0; --n) {
        TNumColumn* col = lc->TransGrid->Columns()->Items(2 + n);
        EXPECT_EQ(col->Visible(), act[n]) << c.Name;
        // An inactive loop must not divide the rest, since its list length has no part in the row
        // count; its column is merely hidden.
        if (!act[n]) continue;
        const int32_t len = static_cast<int32_t>(lists[n]->size());
        EXPECT_DOUBLE_EQ(Cell(2 + n, r), (*lists[n])[rest % len]) << c.Name << " row " << r;
        rest /= len;
      }
    }
  }
  // Loop 1 outermost: in the first case its value changes every 4 rows.
  SetLoop(1, "Comp", comp->P, {2e5, 3e5, 4e5});
  SetLoop(2, "Comp", comp->T, {300}, false);
  SetLoop(3, "Other", other->P, {1e5, 2e5, 3e5, 4e5});
  ASSERT_TRUE(lc->GenerateLoopSeries());
  EXPECT_DOUBLE_EQ(Cell(2, 4), 2e5);
  EXPECT_DOUBLE_EQ(Cell(2, 5), 3e5);
  EXPECT_DOUBLE_EQ(Cell(2, 9), 4e5);
  // Without AutoBreak no row breaks.
  lc->AutoBreakCheckFld->SetChecked(false);
  ASSERT_TRUE(lc->GenerateLoopSeries());
  EXPECT_TRUE(BreakRows().empty());
}

TEST_F(LoopCaseCtrl, ALoopWhoseFieldTitleChangedIsLeftOutAndReported) {
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  SetLoop(3, "Comp", comp->T, {300, 400, 500});
  // The caption changes after the loop was set up, so the title saved with the loop no longer
  // matches the field.
  comp->P->EditLabel()->SetCaption("Renamed pressure");
  ASSERT_TRUE(lc->GenerateLoopSeries());
  // Only loop 3 counts: 3 points instead of 2 * 3 = 6.
  EXPECT_EQ(Points(), 3);
  EXPECT_FALSE(lc->TransGrid->Columns()->Items(2)->Visible());
  TNumFld* f = nullptr;
  EXPECT_FALSE(lc->CaseControlParValidForSimulation(1, true, f));
  // The message names the saved title, which is what the user once chose, not the new caption.
  EXPECT_TRUE(AnyMessageContains("Input 'Pressure' of component 'Comp' \r\nin case control "
                                 "'Loops' is invalid!\r\nRe-select input parameter."));
}

TEST_F(LoopCaseCtrl, SeriesTooLargeOrWithDuplicatesAreRefusedWithTheTableUnchanged) {
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  ASSERT_TRUE(lc->GenerateLoopSeries());
  ASSERT_EQ(Points(), 2);
  // Three lists of 400 values give 400 * 400 * 400 = 64000000 points, which must be refused before
  // the grid is resized or written.
  std::vector<double> many(400);
  for (size_t i = 0; i < many.size(); ++i)
    many[i] = 1e5 + 100.0 * static_cast<double>(i);
  std::vector<double> temps(400);
  for (size_t i = 0; i < temps.size(); ++i)
    temps[i] = 300 + static_cast<double>(i);
  SetLoop(1, "Comp", comp->P, many);
  SetLoop(2, "Comp", comp->T, temps);
  SetLoop(3, "Other", other->P, many);
  // A known value in row 2 reveals a partial overwrite: the refused series would have loop 1's
  // first value there, 1e5.
  lc->TransGrid->SetDValues(2, 2, 3e5);
  dialogs.Log();
  EXPECT_FALSE(lc->GenerateLoopSeries());
  EXPECT_TRUE(AnyMessageContains("A series of 64000000 points is too large"));
  EXPECT_EQ(Points(), 2);
  EXPECT_DOUBLE_EQ(Cell(2, 2), 3e5);
  // Two loops on one field.
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  // Four points are well within the bound, so the shared field is the only ground for refusal.
  // Loop 3 is off to keep its long list out of the product.
  SetLoop(2, "Comp", comp->P, {2e5, 3e5});
  SetLoop(3, "Other", other->P, {2e5}, false);
  EXPECT_FALSE(lc->GenerateLoopSeries());
  EXPECT_TRUE(AnyMessageContains("has duplicates in"));
  EXPECT_EQ(Points(), 2);
}

TEST_F(LoopCaseCtrl, ListsFollowStartEndAndIncrementAndAnEmptyStartLeavesTheRow) {
  SetLoop(1, "Comp", comp->P, {7e5});
  TLoopCaseCtrlForm::TLoop l = lc->Loop(1);
  l.Start->SetValue(1e5);
  l.End->SetValue(2e5);
  // The increment does not divide the range: 1e5, 1.3e5, 1.6e5 and 1.9e5 are followed by the end
  // value itself, which makes five.
  l.Incr->SetValue(0.3e5);
  lc->GenerateLoopList(1);
  ASSERT_EQ(SeriesListLength(l.List), 5);
  EXPECT_DOUBLE_EQ(SeriesListValue(l.List, 4), 2e5);
  // NAN stands for an empty field. The list shrinks to one row, which keeps the first value it
  // had.
  l.Start->SetValue(NAN);
  lc->GenerateLoopList(1);
  ASSERT_EQ(SeriesListLength(l.List), 1);
  EXPECT_DOUBLE_EQ(SeriesListValue(l.List, 0), 1e5);
}

TEST_F(LoopCaseCtrl, ChoosingAParameterSetsStartTypeReferenceAndSavedTitle) {
  comp->T->SetValue(450);
  lc->Loop(2).Comp->SetText("Comp");
  lc->Loop(2).Par->SetText("T");
  // Choosing a parameter starts the loop afresh from the field's present value: Start becomes 450,
  // End stays empty and the list has one row. InputChanged is raised because an existing table no
  // longer fits the loops.
  lc->ParameterChanged(2);
  TLoopCaseCtrlForm::TLoop l = lc->Loop(2);
  EXPECT_EQ(l.Start->ParType(), ptTemp);
  EXPECT_DOUBLE_EQ(static_cast<double>(l.Start->Value()), 450);
  EXPECT_TRUE(std::isnan(static_cast<double>(l.End->Value())));
  EXPECT_EQ(l.SavedTitle->Text(), comp->T->GetIDstring());
  EXPECT_EQ(l.RefVal->Caption(), comp->T->Text());
  EXPECT_EQ(SeriesListLength(l.List), 1);
  EXPECT_TRUE(lc->InputChanged);
  EXPECT_DOUBLE_EQ(lc->PointValue(2), 450);
  // The parameter box lists the component's drivable fields by name.
  lc->ComponentChanged(2);
  EXPECT_GE(l.Par->Items()->IndexOf("T"), 0);
  EXPECT_GE(l.Par->Items()->IndexOf("P"), 0);
}

TEST_F(LoopCaseCtrl, ALoopNumberOutsideOneToThreeRaisesNamingTheAccessor) {
  // 4 and 0 lie just outside the range on either side; the message carries the offending number
  // and the name of the method called.
  EXPECT_THROW(lc->CaseCtrlParActive(4), Exception);
  try {
    lc->CaseCtrlParActive(0);
  } catch (Exception& e) {
    EXPECT_EQ(e.Message, "Illegal case control par. index (=0) in Loop control CaseCtrlParActive");
  }
}

TEST_F(LoopCaseCtrl, CopyingALoopMovesItAndClearsTheSource) {
  SetLoop(1, "Comp", comp->T, {300, 350, 400});
  lc->Loop(1).Start->SetValue(300);
  lc->Loop(1).End->SetValue(400);
  lc->Loop(1).Incr->SetValue(50);
  // The source is emptied after the copy, so two loops do not end up driving one field, which
  // series generation refuses as a duplicate.
  lc->CopyLoop(1, 3);
  TLoopCaseCtrlForm::TLoop a = lc->Loop(1), b = lc->Loop(3);
  EXPECT_TRUE(b.Active->Checked());
  EXPECT_EQ(b.Comp->Text(), "Comp");
  EXPECT_EQ(b.Par->Text(), "T");
  EXPECT_EQ(SeriesListLength(b.List), 3);
  EXPECT_DOUBLE_EQ(SeriesListValue(b.List, 2), 400);
  EXPECT_DOUBLE_EQ(static_cast<double>(b.End->Value()), 400);
  EXPECT_EQ(b.SavedTitle->Text(), comp->T->GetIDstring());
  EXPECT_FALSE(a.Active->Checked());
  EXPECT_EQ(a.Comp->Text(), "");
  EXPECT_EQ(a.Par->Text(), "");
  // A cleared list keeps one row; it does not shrink to none.
  EXPECT_EQ(SeriesListLength(a.List), 1);
  EXPECT_EQ(a.SavedTitle->Text(), "");
  ASSERT_TRUE(lc->GenerateLoopSeries());
  EXPECT_EQ(Points(), 3);
  // The arrow button copies loop 3 back to loop 2; the delete button clears it.
  EXPECT_EQ(lc->CopyLoopButtons[2][1]->Hint(), "Copy loop 3 to loop 2");
  lc->CopyLoopButtons[2][1]->Click();
  EXPECT_EQ(lc->Loop(2).Comp->Text(), "Comp");
  EXPECT_EQ(SeriesListLength(lc->Loop(2).List), 3);
  EXPECT_EQ(lc->Loop(3).Comp->Text(), "");
  lc->DeleteLoopButtons[1]->Click();
  EXPECT_EQ(lc->Loop(2).Comp->Text(), "");
  EXPECT_FALSE(lc->Loop(2).Active->Checked());
}

TEST_F(LoopCaseCtrl, TheParameterBoxDrawsGreyRedOrTheFieldTitle) {
  SetLoop(1, "Comp", comp->P, {2e5});
  TLoopCaseCtrlForm::TLoop l = lc->Loop(1);
  // ComponentChanged fills the items searched below, and ParameterChanged saves the title that the
  // box is later compared with, so both run before the caption changes.
  lc->ComponentChanged(1);
  lc->Loop(1).Par->SetText("P");
  lc->ParameterChanged(1);
  const int32_t idx = l.Par->Items()->IndexOf("P");
  ASSERT_GE(idx, 0);
  auto shown = lc->ParameterBoxText(1, idx, true);
  EXPECT_EQ(shown.Text, "Pressure");
  EXPECT_EQ(shown.Color, static_cast<TColor>(0));
  comp->P->EditLabel()->SetCaption("New\r\npressure");
  shown = lc->ParameterBoxText(1, idx, true);
  EXPECT_EQ(shown.Text, "Pressure"); // the saved title, in red
  // TColor holds red in its low byte, so 0x0000FF is red, not blue.
  EXPECT_EQ(shown.Color, static_cast<TColor>(0x0000FF));
  shown = lc->ParameterBoxText(1, idx, false); // a list item: its field's title, one line
  EXPECT_EQ(shown.Text, "New pressure");
  // Grey for a disabled box is checked while the title still differs from the saved one.
  l.Par->SetEnabled(false);
  EXPECT_EQ(lc->ParameterBoxText(1, idx, false).Color, static_cast<TColor>(0x808080));
}

TEST_F(LoopCaseCtrl, ChangedInputAsksBeforeRunAndOKAndHeadlessKeepsTheTable) {
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  ASSERT_TRUE(lc->GenerateLoopSeries());
  // The loops now give three points while the table still has two, so the point count tells
  // whether a regeneration took place.
  SetLoop(1, "Comp", comp->P, {2e5, 3e5, 4e5});
  lc->InputChanged = true;
  dialogs.Log();
  // With no answer queued the question is still logged, but the run may go on with the old table,
  // and the flag is cleared.
  EXPECT_TRUE(lc->ConfirmSeriesRegeneration());
  EXPECT_EQ(LastDialogText(), LoopRegenerateQuestion);
  EXPECT_EQ(Points(), 2);
  EXPECT_FALSE(lc->InputChanged);
  lc->InputChanged = true;
  QueueDialogAnswer(mrYes);
  EXPECT_TRUE(lc->ConfirmSeriesRegeneration());
  EXPECT_EQ(Points(), 3);
  lc->InputChanged = true;
  QueueDialogAnswer(mrAbort);
  // Abort stops the caller and leaves the flag set, so the next attempt asks again; Yes above
  // regenerates and continues.
  EXPECT_FALSE(lc->ConfirmSeriesRegeneration());
  EXPECT_TRUE(lc->InputChanged);
}

TEST_F(LoopCaseCtrl, ReportListsActiveLoopsAndSinglePointConfigurationsRefuseTheControl) {
  SetLoop(2, "Comp", comp->T, {300, 400});
  TStringList lines;
  lc->GeneralDataToLines(&lines);
  const std::string text = lines.Text();
  EXPECT_NE(text.find("Loop 2 input data:"), std::string::npos) << text;
  // Loop 1 is inactive and must not appear, not even as a heading.
  EXPECT_EQ(text.find("Loop 1 input data:"), std::string::npos) << text;
  EXPECT_NE(text.find("Component: Comp"), std::string::npos) << text;
  EXPECT_NE(text.find("Parameter: T"), std::string::npos) << text;
  EXPECT_NE(text.find("End   value"), std::string::npos) << text;
  EXPECT_NE(text.find("List data:"), std::string::npos) << text;
  EXPECT_TRUE(lc->CheckAllowCompInCfg(true));
  // The same control is accepted or refused purely by the case type, which is read at the time of
  // the call.
  m.SetCase(ctpSteadyState);
  EXPECT_FALSE(lc->CheckAllowCompInCfg(true));
  EXPECT_EQ(LastDialogText(), LoopNotInSeriesCfgMsg);
}

TEST_F(LoopCaseCtrl, AGeneratedSeriesDrivesTheFieldsPointByPoint) {
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  SetLoop(3, "Comp", comp->T, {300, 400});
  ASSERT_TRUE(lc->GenerateLoopSeries());
  ASSERT_TRUE(m.Init(cmStStSeries));
  struct Case {
    double Time, P, T;
  } cases[] = {{1, 2e5, 300}, {2, 2e5, 400}, {3, 3e5, 300}, {4, 3e5, 400}};
  for (const Case& c : cases) {
    // The series uses the time as point number, matching column 0: time 3 picks row 3, where loop
    // 1 has moved to 3e5 and loop 3 is back at 300.
    m.Model->TransTime = c.Time;
    ASSERT_TRUE(m.Model->CalcNewStateStart(cmStStSeries)) << c.Time;
    EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), c.P) << c.Time;
    EXPECT_DOUBLE_EQ(static_cast<double>(comp->T->Value()), c.T) << c.Time;
  }
}

TEST_F(LoopCaseCtrl, LoopsAndTheirListsRoundTripThroughTheProjectDocument) {
  SetLoop(1, "Comp", comp->P, {2e5, 3e5});
  SetLoop(3, "Other", other->T, {300, 400, 500});
  lc->Loop(3).Start->SetValue(300);
  lc->Loop(3).End->SetValue(500);
  lc->Loop(3).Incr->SetValue(100);
  ASSERT_TRUE(lc->GenerateLoopSeries());
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  lc->WriteToXML(node);
  auto* copy = m.AddForm<TLoopCaseCtrlForm>("Copy", {});
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  // The copy is compared only after both the read and the after-load step, the order in which the
  // form is restored here.
  copy->AfterModelLoad();
  for (int32_t n = 1; n <= 3; ++n) {
    TLoopCaseCtrlForm::TLoop a = lc->Loop(n), b = copy->Loop(n);
    EXPECT_EQ(b.Active->Checked(), a.Active->Checked()) << n;
    EXPECT_EQ(b.Comp->Text(), a.Comp->Text()) << n;
    EXPECT_EQ(copy->CtrlNumFldName(n), lc->CtrlNumFldName(n)) << n;
    EXPECT_EQ(b.SavedTitle->Text(), a.SavedTitle->Text()) << n;
    ASSERT_EQ(SeriesListLength(b.List), SeriesListLength(a.List)) << n;
    for (int32_t i = 0; i < SeriesListLength(a.List); ++i)
      EXPECT_DOUBLE_EQ(SeriesListValue(b.List, i), SeriesListValue(a.List, i)) << n;
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Loop(3).End->Value()), 500);
  // Loop 2 was never filled, so its empty End must come back as NAN and not as 0.
  EXPECT_TRUE(std::isnan(static_cast<double>(copy->Loop(2).End->Value())));
  ASSERT_EQ(copy->TransGrid->RowCount(), lc->TransGrid->RowCount());
  // Column 4 is loop 3 and row 6 the last of 2 * 3 points, hence 500. The break in row 4 is where
  // loop 1 takes its second value.
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->TransGrid->DValues(4, 6)), 500);
  EXPECT_TRUE(copy->TransGrid->CheckedStatus(1, 4));
  // Regenerating from the copy shows that the restored loops themselves are usable, not just the
  // stored table.
  ASSERT_TRUE(copy->GenerateLoopSeries());
  EXPECT_EQ(copy->TransGrid->RowCount() - 1, 6);
}

} // namespace
} // namespace zol::test
