// The time-series grid: its shape when created, the row at a time for the
// transient run, the end time, the times proposed for new and inserted rows,
// the time dialog, and the checks that keep the times ascending.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/XmlDoc.h"
#include "vcl/NumInpDlg.h"
#include "vcl/TimeSeriesGrid.h"

namespace {

class TSeriesForm : public TForm {
public:
  ZOL_CLASS(TSeriesForm)
  explicit TSeriesForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("FlightConditions");
    Grid = new TTimeSeriesGrid(this);
    Grid->SetName("TransGrid");
    Grid->SetParent(this);
    Grid->SetBounds(0, 0, 500, 300);
  }
  TTimeSeriesGrid* Grid;
};

struct TimeSeriesGridTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TSeriesForm> form{NewComponent<TSeriesForm>(nullptr)};
  TTimeSeriesGrid* g = form->Grid;

  void SetUp() override {
    // Tables of the forms have no fixed column: no time dialog unless a
    // test asks for one.
    g->SetFixedCols(0);
  }
  // Times in column 0, the row count following them; column 1 := 10 * t.
  void Times(const std::vector<double>& times) {
    g->SetRowCount(static_cast<int>(times.size()) + 1);
    for (size_t i = 0; i < times.size(); ++i) {
      g->SetDValues(0, static_cast<int>(i) + 1, times[i]);
      g->SetDValues(1, static_cast<int>(i) + 1, 10 * times[i]);
    }
    zol::ClearDialogLog();
  }
  std::vector<double> TimeColumn() {
    std::vector<double> t;
    for (int r = 1; r < g->RowCount(); ++r)
      t.push_back(static_cast<double>(g->DValues(0, r)));
    return t;
  }
  std::vector<std::string> Messages() { return zol::test::MessageTexts(); }
};

TEST_F(TimeSeriesGridTest, ANewGridHasOneDataRowAndATimeColumn) {
  EXPECT_EQ(g->RowCount(), 2);
  TNumColumn* t = g->Columns()->Items(0);
  EXPECT_EQ(t->Title()->Caption(), "Time");
  EXPECT_EQ(t->ParType(), ptTime);
  EXPECT_EQ(t->NumericType(), ntGeneral); // set as it is, without the setter's changes
  EXPECT_EQ(g->Cells(0, 0), t->TitleString());
  EXPECT_EQ(g->TimeRow.size(), static_cast<size_t>(g->ColCount()));
  EXPECT_EQ(g->TimeRowStrings.size(), static_cast<size_t>(g->ColCount()));
  EXPECT_TRUE(Messages().empty());
  // Created by its class name, as stored forms do.
  std::unique_ptr<TComponent> byName(CreateByClassName("TTimeSeriesGrid", nullptr));
  EXPECT_NE(dynamic_cast<TTimeSeriesGrid*>(byName.get()), nullptr);
}

// ---- the row at a time -------------------------------------------------------------------

TEST_F(TimeSeriesGridTest, TimeRowIsInterpolatedAndHeldAtTheEnds) {
  g->SetColCount(3);
  g->Columns()->Items(2)->SetStringCol(true);
  Times({0, 10, 20});
  g->SetCells(2, 1, "idle");
  g->SetCells(2, 2, "accel");
  g->SetCells(2, 3, "max");
  struct Case {
    double t, v;
    const char* text;
  };
  const Case cases[] = {{5, 50, "idle"},    {10, 100, "accel"}, {15, 150, "accel"},
                        {20, 200, "accel"}, {25, 200, "accel"}, {-3, 0, "idle"}};
  for (const Case& k : cases) {
    ASSERT_TRUE(g->CalcTimeRowAtTime(k.t)) << k.t;
    EXPECT_EQ(g->TimeRow[0], k.t);
    EXPECT_DOUBLE_EQ(g->TimeRow[1], k.v) << k.t;
    EXPECT_EQ(g->TimeRowStrings[2], k.text) << k.t;
  }
  g->Extrapolate = true;
  ASSERT_TRUE(g->CalcTimeRowAtTime(25));
  EXPECT_DOUBLE_EQ(g->TimeRow[1], 250);
  EXPECT_EQ(g->EndTime(), 20);
}

// The row at a time is read from values parsed once; every change that
// alters what a cell means must show in the next row asked for.
TEST_F(TimeSeriesGridTest, TimeRowFollowsEveryChangeOfTheTable) {
  g->SetColCount(4);
  TNumColumn* p = g->Columns()->Items(2);
  p->SetParType(ptPress);
  Times({0, 10, 20});
  for (int r = 1; r <= 3; ++r)
    g->SetCells(2, r, "1");
  double a = 3; // the variable of a formula column
  TNumColumn* f = g->Columns()->Items(3);
  f->OnExprCheckVariable = [&a](TObject* Sender, const std::string& Name, bool& ok, bool&) {
    ok = SameText(Name, "A");
    if (ok) static_cast<TCustomParser*>(Sender)->SetVar("A", a);
  };
  for (int r = 1; r <= 3; ++r)
    g->SetCells(3, r, "2*A");
  auto at = [&](double t, int c) {
    EXPECT_TRUE(g->CalcTimeRowAtTime(t)) << t;
    return g->TimeRow[c];
  };
  EXPECT_DOUBLE_EQ(at(15, 1), 150);
  EXPECT_DOUBLE_EQ(at(15, 2), 1e5);
  EXPECT_DOUBLE_EQ(at(15, 3), 6);

  g->SetCells(1, 3, "400"); // a typed value
  EXPECT_DOUBLE_EQ(at(15, 1), 250);
  p->SetUnitSystem(usImperial); // first assignment: the texts now mean psi
  EXPECT_DOUBLE_EQ(at(15, 2), 6894.76);
  p->SetCustomScale(2);
  EXPECT_DOUBLE_EQ(at(15, 2), 2 * 6894.76);
  a = 4; // a formula is evaluated at every read
  EXPECT_DOUBLE_EQ(at(15, 3), 8);
  g->InsertRow(3); // a row at time 15 copying the row above
  g->SetCells(1, 3, "0");
  EXPECT_DOUBLE_EQ(at(15, 1), 0);
  g->DeleteARow(3);
  EXPECT_DOUBLE_EQ(at(15, 1), 250);
  g->SetRowCount(3); // held at the last row, time 10
  EXPECT_DOUBLE_EQ(at(15, 1), 100);
  EXPECT_TRUE(zol::test::MessageTexts().empty());

  // A cell that is no number is reported at every read, as before.
  g->SetCells(1, 2, "abc");
  g->CalcTimeRowAtTime(5);
  const size_t once = zol::test::MessageTexts().size();
  EXPECT_GE(once, 1u);
  g->CalcTimeRowAtTime(5);
  EXPECT_GT(zol::test::MessageTexts().size(), once);
  g->SetCells(1, 2, "100");
  EXPECT_DOUBLE_EQ(at(5, 1), 50);
}

TEST_F(TimeSeriesGridTest, OneDataRowHoldsForEverAndIsCopiedWhateverTheTime) {
  g->SetColCount(3);
  g->Columns()->Items(2)->SetStringCol(true);
  g->SetDValues(0, 1, 3);
  g->SetDValues(1, 1, 7.5);
  g->SetCells(2, 1, "only");
  EXPECT_EQ(g->EndTime(), 1e20);
  ASSERT_TRUE(g->CalcTimeRowAtTime(1234));
  EXPECT_EQ(g->TimeRow[0], 3);
  EXPECT_EQ(g->TimeRow[1], 7.5);
  EXPECT_EQ(g->TimeRowStrings[2], "only");
  // A size change brings the time row back to the first row.
  g->SetColCount(4);
  EXPECT_EQ(g->TimeRow.size(), 4u);
  EXPECT_EQ(g->TimeRow[1], 7.5);
}

TEST_F(TimeSeriesGridTest, TimesThatDoNotRiseFailTheLookup) {
  Times({0, 0, 5});
  // Set without the checks, as a damaged file could hold them.
  EXPECT_FALSE(g->CalcTimeRowAtTime(-1));
  EXPECT_EQ(zol::LastDialogText(),
            "Exception error interpolating column nr.0\r\nin FlightConditions");
}

// The series looks its point up at every pass, starting from the pair found
// last: stepping forwards, backwards and jumping gives the pair and fraction
// that the search from the first row gives, also over equal neighbours and
// a column that falls somewhere (where the search runs from the top).
TEST_F(TimeSeriesGridTest, PointLookupFromThePairFoundLastMatchesTheFullSearch) {
  struct Table {
    std::vector<double> times;
  };
  const Table tables[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{0, 0.5, 0.5, 2, 2, 2, 9}},
      {{0, 3, 1, 4, 8, 6, 10}},
  };
  const std::vector<double> queries = {1,  1.5, 2, 2.5, 3, 9.99, 10, 11, 7,  7, 6.5, 0.5,
                                       -1, 4,   5, 0,   2, 8,    1,  3,  12, 9, 0.25};
  for (const Table& t : tables) {
    Times(t.times);
    for (bool ascending : {true, false})
      for (int col : {0, 1})
        for (double q : queries) {
          const double x = col == 1 ? 10 * q : q;
          int32_t row2 = -1, full2 = -1;
          double f = -1, fullf = -1;
          const bool ok = g->GetInterpPars(col, ascending, x, row2, f);
          const bool fullOk =
              static_cast<TNumGrid*>(g)->GetInterpPars(col, ascending, x, full2, fullf);
          ASSERT_EQ(ok, fullOk) << q;
          if (!ok) continue;
          EXPECT_EQ(row2, full2) << "time " << q << " column " << col;
          EXPECT_EQ(f, fullf) << "time " << q << " column " << col;
        }
  }
}

// ---- proposed times -----------------------------------------------------------------------

TEST_F(TimeSeriesGridTest, InsertedRowsTakeTheTimeBetweenTheirNeighbours) {
  struct Case {
    int at;
    std::vector<double> times;
  };
  const Case cases[] = {
      {2, {0, 5, 10, 20}},  // at the position of 10
      {4, {0, 10, 20, 21}}, // appended after 20
      {1, {0, 5, 10, 20}},  // before the row of time zero: after it
      {3, {0, 10, 15, 20}},
  };
  for (const Case& k : cases) {
    Times({0, 10, 20});
    g->InsertRow(k.at);
    EXPECT_EQ(TimeColumn(), k.times) << "at " << k.at;
  }
  EXPECT_TRUE(Messages().empty());
  // A first row above zero is not held in place; the new first row has no
  // row above to take a time from and keeps its default.
  Times({2, 4});
  g->InsertRow(1);
  EXPECT_EQ(TimeColumn(), (std::vector<double>{0, 2, 4}));
  // A fixed row count adds nothing.
  g->RowCountFixed = true;
  g->InsertRow(2);
  EXPECT_EQ(g->RowCount(), 4);
}

TEST_F(TimeSeriesGridTest, ANewRowCopiesTheRowAboveAndContinuesTheTimeStep) {
  g->SetColCount(3);
  Times({0, 4, 10});
  g->SetDValues(2, 3, 77);
  g->SetRowCount(5);               // a new last row, as the grid's auto-add makes it
  EXPECT_EQ(g->DValues(0, 4), 16); // 10 + (10 - 4)
  EXPECT_EQ(g->DValues(1, 4), 100);
  EXPECT_EQ(g->DValues(2, 4), 77);
  // Before another row: halfway to it.
  g->InitRow(2);
  EXPECT_EQ(g->DValues(0, 2), 5);
  // With only one row above, one after it.
  Times({3});
  g->SetRowCount(3);
  EXPECT_EQ(g->DValues(0, 2), 4);
}

// ---- the time dialog -----------------------------------------------------------------------

TEST_F(TimeSeriesGridTest, WithAFixedColumnInsertingAsksForTheTime) {
  g->SetFixedCols(1);
  Times({0, 10, 20});
  std::string caption, prompt;
  Extended lo = 0, hi = 0;
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    ASSERT_NE(dlg, nullptr);
    caption = dlg->Caption();
    prompt = dlg->NumFld1->EditLabel()->Caption();
    lo = dlg->NumFld1->Min();
    hi = dlg->NumFld1->Max();
    EXPECT_EQ(dlg->NumFld1->Value(), 15); // the proposal
    zol::TypeText(dlg->NumFld1, "12\r");
  });
  g->InsertRow(3);
  EXPECT_EQ(TimeColumn(), (std::vector<double>{0, 10, 12, 20}));
  EXPECT_EQ(caption, "Time series table");
  EXPECT_EQ(prompt, "Enter Time value\r\n larger than " + g->Cells(0, 2) + "   smaller than " +
                        g->Cells(0, 4));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  EXPECT_FALSE(g->DialogCancelled);
  // Without anyone to answer, the proposal is taken.
  g->InsertRow(g->RowCount());
  EXPECT_EQ(TimeColumn(), (std::vector<double>{0, 10, 12, 20, 21}));
  // No dialog with data dialogs off.
  g->AllowDataDialog = false;
  size_t shown = zol::DialogLog().size();
  g->InsertRow(2);
  EXPECT_EQ(zol::DialogLog().size(), shown);
}

TEST_F(TimeSeriesGridTest, CancelPutsTheOldTimeBack) {
  Times({0, 10, 20});
  g->SetDValues(0, 2, 12);
  zol::QueueModalAction([](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    zol::TypeText(dlg->NumFld1, "18");
    dlg->SetModalResult(mrCancel);
  });
  g->TimeEditDialog(2);
  EXPECT_EQ(g->DValues(0, 2), 12);
  EXPECT_TRUE(g->DialogCancelled);
  // The first row's lower bound is far below zero, the last row's upper far above.
  Extended lo = 0, hi = 0;
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    lo = dlg->NumFld1->Min();
    hi = dlg->NumFld1->Max();
    EXPECT_EQ(dlg->NumFld1->EditLabel()->Caption(),
              "Enter Time value\r\n   smaller than " + g->Cells(0, 2));
  });
  g->TimeEditDialog(1);
  EXPECT_EQ(lo, -1e6);
  EXPECT_EQ(hi, 12);
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    lo = dlg->NumFld1->Min();
    hi = dlg->NumFld1->Max();
  });
  g->TimeEditDialog(3);
  EXPECT_EQ(lo, 12);
  EXPECT_EQ(hi, 1e15);
}

TEST_F(TimeSeriesGridTest, ATimeOnANeighboursTimeIsAskedAgainAndNeverHangs) {
  Times({0, 10, 20});
  // The range admits the time of the row before; the check refuses it and
  // asks once more.
  zol::QueueModalAction(
      [](TCustomForm* f) { zol::TypeText(dynamic_cast<TNumInpDlgForm*>(f)->NumFld1, "0\r"); });
  zol::QueueModalAction(
      [](TCustomForm* f) { zol::TypeText(dynamic_cast<TNumInpDlgForm*>(f)->NumFld1, "14\r"); });
  g->TimeEditDialog(2);
  EXPECT_EQ(g->DValues(0, 2), 14);
  EXPECT_FALSE(g->DialogCancelled);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], g->Columns()->Items(0)->FormatValue(2, true, 0) +
                               " is no valid numeric input.\r\nTime value less than prior row "
                               "time !\r\nin FlightConditions, table " +
                               g->Name() + ", row 2");
  // Nobody there: the refused answer comes back unchanged, which ends the
  // dialog as Cancel does.
  zol::QueueModalAction(
      [](TCustomForm* f) { zol::TypeText(dynamic_cast<TNumInpDlgForm*>(f)->NumFld1, "20\r"); });
  g->TimeEditDialog(2);
  EXPECT_EQ(g->DValues(0, 2), 14);
  EXPECT_TRUE(g->DialogCancelled);
}

TEST_F(TimeSeriesGridTest, NoDialogBetweenNeighboursOutOfOrder) {
  Times({0, 10, 20});
  g->SetDValues(0, 1, 30); // set without checks
  g->TimeEditDialog(2);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "Time column not ascending in FlightConditions\r\nplease update grid"}));
  EXPECT_EQ(g->DValues(0, 2), 10);
}

// ---- ordering checks ---------------------------------------------------------------------

TEST_F(TimeSeriesGridTest, TimeCellsMustLieBetweenTheirNeighbours) {
  Times({0, 10, 20});
  g->SetCells(0, 2, "25");
  EXPECT_FALSE(g->CheckCell(0, 2));
  EXPECT_EQ(zol::LastDialogText(),
            "25 is no valid numeric input.\r\nTime value exceeds next row time\r\nin "
            "FlightConditions, table " +
                g->Name() + ", row 2");
  g->SetCells(0, 3, "20");
  g->SetCells(0, 2, "0");
  EXPECT_FALSE(g->CheckCell(0, 2));
  EXPECT_EQ(zol::LastDialogText(),
            "0 is no valid numeric input.\r\nTime value less than prior row time !\r\nin "
            "FlightConditions, table " +
                g->Name() + ", row 2");
  g->SetCells(0, 2, "10");
  EXPECT_TRUE(g->CheckCell(0, 2));
  EXPECT_TRUE(g->CheckCell(1, 2));
  EXPECT_TRUE(g->CheckAllRows());
  // Times closer than 1e-14 are not ascending.
  g->SetDValues(0, 3, 10 + 1e-15);
  EXPECT_FALSE(g->CheckAllRows());
  for (const auto& d : zol::DialogLog())
    EXPECT_EQ(d.Type, mtError);
}

// The rows checked again (a column update) tell a time out of order once;
// once the time is in order again, the same fault coming back is told again.
TEST_F(TimeSeriesGridTest, ARecheckTellsAnOrderFaultOnceUntilTheTimeIsInOrderAgain) {
  Times({0, 10, 20});
  const auto recheck = [&] {
    zol::ClearDialogLog();
    g->UpdateColumns();
    return Messages();
  };
  const std::vector<std::string> exceeds = {
      "25 is no valid numeric input.\r\nTime value exceeds next row time\r\nin "
      "FlightConditions, table " +
      g->Name() + ", row 2"};
  g->SetCells(0, 2, "25");
  EXPECT_EQ(recheck(), exceeds);
  EXPECT_TRUE(recheck().empty());
  g->SetCells(0, 3, "40");
  EXPECT_TRUE(recheck().empty());
  g->SetCells(0, 3, "20");
  EXPECT_EQ(recheck(), exceeds);
  EXPECT_TRUE(recheck().empty());
  // A check of the cell itself tells it every time.
  EXPECT_FALSE(g->CheckCell(0, 2));
  EXPECT_EQ(Messages(), exceeds);
}

TEST_F(TimeSeriesGridTest, NoOrderingMessagesWhileTheTableIsBuilt) {
  Times({0, 10, 20});
  g->SetDValues(0, 2, 30);
  g->ReadingFromStream = true;
  EXPECT_TRUE(g->CheckCell(0, 2));
  EXPECT_TRUE(g->CheckRow(3));
  g->ReadingFromStream = false;
  g->InitializingCells = true;
  EXPECT_TRUE(g->CheckCell(0, 3));
  g->InitializingCells = false;
  EXPECT_TRUE(Messages().empty());
  // Nor while a stored table is read.
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  s.SetPosition(0);
  TReader r(&s);
  auto other = std::unique_ptr<TSeriesForm>(NewComponent<TSeriesForm>(nullptr));
  other->Grid->ReadfromStream(&r);
  EXPECT_EQ(other->Grid->RowCount(), 4);
  EXPECT_EQ(other->Grid->DValues(0, 2), 30);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(TimeSeriesGridTest, AStoredSeriesReadsBackWithoutOrderingMessages) {
  g->SetColCount(3);
  g->Columns()->Items(2)->SetStringCol(true);
  Times({0, 10, 20, 35});
  g->SetCells(2, 2, "two\r\nlines");
  TXmlDocument doc;
  TXmlNode el = doc.New("INumFld");
  g->WriteToXML(el);
  // A grid whose times are all zero, as a designed table is before it is
  // filled, and whose third column is not yet a text column: the stored
  // flag re-checks the old rows while the table is read.
  auto other = std::unique_ptr<TSeriesForm>(NewComponent<TSeriesForm>(nullptr));
  TTimeSeriesGrid* h = other->Grid;
  h->SetColCount(3);
  h->SetRowCount(7);
  h->InitCells();
  zol::ClearDialogLog();
  h->ReadFromXML(el);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  EXPECT_FALSE(h->ReadingFromStream);
  EXPECT_EQ(h->RowCount(), 5);
  EXPECT_EQ(h->Cells(2, 2), "two\r\nlines");
  EXPECT_TRUE(h->CheckAllRows());
  EXPECT_FALSE(h->XmlValueChanged(el));
  ASSERT_TRUE(h->CalcTimeRowAtTime(27.5));
  EXPECT_DOUBLE_EQ(h->TimeRow[1], 275);
  EXPECT_EQ(h->TimeRowStrings[2], "");
  // The order is checked again once the table is read.
  h->SetDValues(0, 3, 5);
  EXPECT_FALSE(h->CheckRow(3));
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(TimeSeriesGridTest, PastingASeriesAppendsRowsWithoutAsking) {
  // As the series tables do: a fixed time column, pasted from the left.
  g->SetFixedCols(1);
  g->SetColCount(2);
  g->AlwaysPasteFromLeftCol = true;
  Clipboard()->SetAsText("Time\tValue\r\n0\t1\r\n5\t2\r\n9\t3\r\n");
  zol::QueueDialogAnswer(mrYes);
  EXPECT_TRUE(g->PasteFromClipboard());
  EXPECT_EQ(TimeColumn(), (std::vector<double>{0, 5, 9}));
  EXPECT_EQ(g->DValues(1, 3), 3);
  EXPECT_TRUE(g->AllowDataDialog);
  ASSERT_EQ(zol::DialogLog().size(), 1u); // the question alone
}

} // namespace
