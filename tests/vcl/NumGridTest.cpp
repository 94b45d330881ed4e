// The numeric grid: column definitions and their setters, cells read and
// written as SI values, display numbers and integers, checks with their
// messages, unit switches, row and column operations, check-box cells,
// editing by keys and mouse through the in-place editor, the field
// interface, sizing and painting.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/Clipbrd.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

namespace {

// A form with a grid and one other control to move the focus to.
class TGridForm : public TForm {
public:
  ZOL_CLASS(TGridForm)
  explicit TGridForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("GridForm");
    SetClientWidth(640);
    SetClientHeight(480);
    Grid = new TNumGrid(this);
    Grid->SetName("Grid1");
    Grid->SetParent(this);
    Grid->SetBounds(0, 0, 520, 330);
    Other = new TEdit(this);
    Other->SetName("Other");
    Other->SetParent(this);
    Other->SetBounds(0, 340, 100, 21);
  }
  TNumGrid* Grid;
  TEdit* Other;
};

struct NumGridFixture : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TGridForm> form{NewComponent<TGridForm>(nullptr)};
  TNumGrid* g = form->Grid;

  void SetUp() override {
    form->Show();
    g->SetFocus();
  }
  TNumColumn* col(int i) { return g->Columns()->Items(i); }
  // Types text into the cell as a user does: select, type, Enter.
  void TypeInto(int c, int r, const std::string& text, bool enter = true) {
    g->SetCol(c);
    g->SetRow(r);
    zol::TypeText(nullptr, text);
    if (enter) zol::PressKey(nullptr, VK_RETURN);
  }
  TPoint CellCentre(int c, int r) {
    TRect rc = g->CellRect(c, r);
    return {(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
  }
  void Click(int c, int r, TMouseButton b = mbLeft) {
    TPoint p = CellCentre(c, r);
    zol::ClickControlAt(g, b, p.X, p.Y);
  }
  std::vector<std::string> Messages() { return zol::test::MessageTexts(); }
};

using NumColumns = NumGridFixture;
using NumGridValues = NumGridFixture;
using NumGridRows = NumGridFixture;
using NumGridEditing = NumGridFixture;
using NumGridField = NumGridFixture;
using NumGridLook = NumGridFixture;

// ---- columns ------------------------------------------------------------------------

TEST_F(NumColumns, ANewGridHasOneDefinitionPerColumnWithNumberedTitlesAndZeroCells) {
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->Columns()->Count(), 5);
  EXPECT_EQ(g->DefaultRowHeight(), 18); // 7 - font height -11
  EXPECT_EQ(g->RowHeights(0), 36);      // two title lines
  EXPECT_EQ(g->Cells(2, 0), "Title 2,1\r\nTitle 2,2");
  EXPECT_EQ(g->ColFormats()->Get(4), "###0.000");
  EXPECT_TRUE(g->Options().Contains(goEditing));
  for (int r = 1; r < g->RowCount(); ++r)
    EXPECT_EQ(g->Cells(3, r), "0");
  // A new column of index 3 in a grid with three title lines.
  g->SetTitleLineCount(3);
  g->Columns()->Delete(4);
  g->Columns()->Delete(3);
  TNumColumn* c = g->Columns()->Add();
  EXPECT_EQ(c->Index(), 3);
  EXPECT_EQ(c->Title()->Caption(), "Title 3,1\r\nTitle 3,2\r\nTitle 3,3");
  EXPECT_EQ(c->Title()->Alignment(), taCenter);
  EXPECT_EQ(c->Title()->Color(), g->FixedColor());
  EXPECT_EQ(c->Width(), g->DefaultColWidth());
  EXPECT_EQ(c->Alignment(), taRightJustify);
  EXPECT_EQ(g->RowHeights(0), 54);
  g->SetTitleLineCount(0);
  EXPECT_EQ(g->TitleLineCount(), 1);
  EXPECT_EQ(g->RowHeights(0), 18);
}

TEST_F(NumColumns, TypeSettersKeepParTypeNumericTypeAndDataTypeConsistent) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  EXPECT_EQ(c->NumericType(), ntParType);
  EXPECT_EQ(c->DataType(), dtExtended);
  c->SetDecimals(4);
  c->SetDataType(dtInteger);
  EXPECT_EQ(c->ParType(), ptNone);
  EXPECT_EQ(c->NumericType(), ntGeneral);
  EXPECT_EQ(c->Decimals(), 0);
  c->SetDecimals(3); // an integer type has no decimals
  EXPECT_EQ(c->Decimals(), 0);
  TNumColumn* w = col(2);
  w->SetDataType(dtWord);
  w->SetNumericType(ntFixed);
  EXPECT_EQ(w->NumericType(), ntGeneral);
  TNumColumn* d = col(3);
  d->SetDataType(dtDouble);
  d->SetNumericType(ntFixed);
  EXPECT_EQ(d->NumericType(), ntFixed);
  d->SetCustomScale(0); // ignored
  EXPECT_EQ(d->CustomScale(), 1);
  d->SetCustomScale(2);
  EXPECT_EQ(d->CustomScale(), 2);
}

TEST_F(NumColumns, RangeBoundsStayOrderedAndClampParsedValues) {
  TNumColumn* c = col(1);
  c->SetMin(5); // Max is still 0
  EXPECT_EQ(c->Min(), 0);
  c->SetMax(10);
  c->SetMin(5);
  EXPECT_EQ(c->Min(), 5);
  EXPECT_EQ(c->Max(), 10);
  c->SetMax(2); // below Min: becomes Min
  EXPECT_EQ(c->Max(), 5);

  TNumColumn* r = col(2);
  r->SetMax(2);
  r->SetMin(1);
  struct Case {
    const char* text;
    Extended value;
  } cases[] = {{"7", 2}, {"-3", 1}, {"1.25", 1.25L}};
  for (const auto& k : cases) {
    Extended v = -99;
    r->ParseValue(1, k.text, true, v);
    EXPECT_EQ(v, k.value) << k.text;
  }
  // Checking a cell applies the range and shows the limited value.
  g->SetCells(2, 1, "7");
  EXPECT_TRUE(g->CheckCell(2, 1));
  EXPECT_EQ(g->Cells(2, 1), "2");
}

TEST_F(NumColumns, DefaultsAreStoredInSiAndShownInDisplayUnits) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  c->SetDefaultStr("150000");
  EXPECT_EQ(c->DefaultStr(), "150000");
  g->InitCol(1);
  EXPECT_EQ(g->Cells(1, 2), "1.500");
  EXPECT_EQ(g->DValues(1, 2), 150000);
  c->SetDefaultStr("abc"); // no number: 0
  EXPECT_EQ(c->DefaultStr(), "0");
  // A text column keeps its default as it is, and setting StringCol on a
  // column with data replaces every data cell by it.
  TNumColumn* t = col(2);
  g->SetCells(2, 1, "12");
  t->SetStringCol(true);
  t->SetDefaultStr("n/a");
  EXPECT_EQ(t->DefaultStr(), "n/a");
  t->SetStringCol(false);
  t->SetStringCol(true);
  for (int r = 1; r < g->RowCount(); ++r)
    EXPECT_EQ(g->Cells(2, r), "n/a");
}

TEST_F(NumColumns, TitleStringJoinsCaptionAndUnitAndIsTrimmed) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  c->Title()->SetCaption("Pressure");
  EXPECT_EQ(c->TitleString(), "Pressure\r\n[bar]");
  EXPECT_EQ(g->Cells(1, 0), "Pressure\r\n[bar]"); // the grid's titles follow
  c->Title()->SetCaption("");
  EXPECT_EQ(c->TitleString(), "[bar]");
  c->SetCustomUnitStr("[kPa]");
  EXPECT_EQ(c->UnitString(), "[kPa]");
  EXPECT_EQ(g->Cells(1, 0), "[kPa]");
  c->SetUnitSystem(usImperial);
  c->SetCustomUnitStr("");
  EXPECT_EQ(c->TitleString(), "[psi]");
}

TEST_F(NumColumns, FirstUnitSystemOnlySetsItLaterOnesKeepTheSiValues) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  g->SetCells(1, 1, "100");
  c->SetUnitSystem(usImperial); // as when a form is loaded: no conversion
  EXPECT_EQ(g->CValues(1, 1), 100);
  EXPECT_EQ(g->Cells(1, 1), "100.0"); // re-formatted in the psi format, same number
  EXPECT_TRUE(c->UnitSystemSet);
  Extended psi100 = g->DValues(1, 1);
  EXPECT_NEAR(static_cast<double>(psi100), 689476.0, 1e-6);
  int changes = 0;
  c->OnUnitSystemChange = [&](TObject*) { ++changes; };
  g->SetUnitSystem(usSI); // every column; this one converts
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(g->Cells(1, 1), "6.89476");
  EXPECT_NEAR(static_cast<double>(g->DValues(1, 1)), 689476.0, 1e-6);
  c->SetUnitSystem(usImperial);
  EXPECT_EQ(g->Cells(1, 1), "100.0");
  // Text columns keep their text whatever the unit system.
  col(2)->SetStringCol(true);
  g->SetCells(2, 1, "label");
  col(2)->SetUnitSystem(usImperial);
  col(2)->SetUnitSystem(usSI);
  EXPECT_EQ(g->Cells(2, 1), "label");
}

TEST_F(NumColumns, AssignCopiesTheDefinitionButNotDefaultsTagOrEvents) {
  TNumColumn* src = col(1);
  TNumColumn* dst = col(2);
  src->SetParType(ptTemp);
  src->SetMax(500);
  src->SetMin(200);
  src->SetCustomFormat("0.0");
  src->SetAlignment(taCenter);
  src->SetTag(7);
  src->SetDefaultStr("300");
  src->Title()->SetCaption("T");
  dst->SetWidth(90);
  src->SetVisible(false);
  dst->Assign(src);
  EXPECT_EQ(dst->ParType(), ptTemp);
  EXPECT_EQ(dst->NumericType(), ntParType);
  EXPECT_EQ(dst->Max(), 500);
  EXPECT_EQ(dst->Min(), 200);
  EXPECT_EQ(dst->CustomFormat(), "0.0");
  EXPECT_EQ(dst->Alignment(), taCenter);
  EXPECT_EQ(dst->Title()->Caption(), "T");
  EXPECT_EQ(dst->Tag(), 0);
  EXPECT_EQ(dst->DefaultStr(), "");
  EXPECT_FALSE(dst->Visible());
  EXPECT_EQ(dst->Width(), -1);
  EXPECT_EQ(g->ColWidths(2), -1); // hidden in the grid
  dst->SetVisible(true);
  EXPECT_EQ(dst->Width(), 90); // the stored width stayed
  EXPECT_EQ(g->ColWidths(2), 90);
}

TEST_F(NumColumns, ExpressionColumnsTakeFormulasInDisplayUnits) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  c->SetDefaultStr("100000");
  c->OnExprCheckVariable = [](TObject* Sender, const std::string& Name, bool& ok, bool& isNull) {
    if (Name == "P0") {
      static_cast<TCustomParser*>(Sender)->SetVar("P0", 2);
      ok = true;
    }
    isNull = false;
  };
  g->SetCells(1, 1, "2*P0+1");
  EXPECT_TRUE(g->CheckCell(1, 1)); // not evaluated by the check
  EXPECT_EQ(g->Cells(1, 1), "2*P0+1");
  EXPECT_EQ(g->DValues(1, 1), 500000); // 5 bar
  EXPECT_EQ(g->Cells(1, 1), "2*P0+1"); // a formula stays as typed
  EXPECT_EQ(g->CValues(1, 1), 5);
  g->SetCells(1, 2, "  ");
  EXPECT_EQ(g->DValues(1, 2), 0);
  // A new row shows the SI default in display units, as InitCol does.
  g->InitRow(3);
  EXPECT_EQ(g->Cells(1, 3), "1.000");
  EXPECT_EQ(g->DValues(1, 3), 100000);
  // A bad formula is the parser's error.
  g->SetCells(1, 4, "2*");
  EXPECT_THROW(g->DValues(1, 4), EMathParserError);
}

// ---- cell values -------------------------------------------------------------------

TEST_F(NumGridValues, NumbersReadWithEitherSeparatorAndAreShownInTheColumnFormat) {
  for (const char* text : {"12,5", "12.5", " 12.5 "}) {
    g->SetCells(1, 1, text);
    EXPECT_EQ(g->DValues(1, 1), 12.5L) << text;
    EXPECT_EQ(g->Cells(1, 1), "12.5") << text;
  }
  col(1)->SetNumericType(ntFixed); // re-formats the table
  EXPECT_EQ(g->Cells(1, 1), "12.50");
  g->SetCells(1, 2, "");
  EXPECT_EQ(g->DValues(1, 2), 0);
  EXPECT_EQ(g->Cells(1, 2), "0.00");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(NumGridValues, ThousandsAndCurrencyColumnsReadTheirOwnTexts) {
  // A checked cell shows the column's format; the next check must read that
  // text back as the same number, also in the stored table and the paste.
  col(1)->SetNumericType(ntNumber);
  col(2)->SetNumericType(ntCurrency);
  col(2)->SetDecimals(2);
  for (double v : {1234.5, -1234.5, 0.25, 1234567.0}) {
    for (int c : {1, 2}) {
      g->SetDValues(c, 1, v);
      std::string shown = g->Cells(c, 1);
      EXPECT_TRUE(g->CheckCell(c, 1)) << shown;
      EXPECT_EQ(g->DValues(c, 1), Extended(v)) << shown;
      EXPECT_EQ(g->Cells(c, 1), shown);
    }
  }
  EXPECT_EQ(g->Cells(1, 1), "1,234,567.00");
  EXPECT_EQ(g->Cells(2, 1), "$1,234,567.00");
  g->SetCells(2, 2, "($1,234.50)");
  EXPECT_EQ(g->DValues(2, 2), -1234.5L);
  EXPECT_EQ(col(1)->PlainNumberText("1,234.50"), "1234.50");
  EXPECT_EQ(col(3)->PlainNumberText("1,5"), "1,5"); // other columns: as it is
  EXPECT_TRUE(Messages().empty());
}

TEST_F(NumGridValues, SiDisplayAndIntegerAccessWithUnitFactorAndCustomScale) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  g->SetDValues(1, 1, 150000);
  EXPECT_EQ(g->Cells(1, 1), "1.500");
  EXPECT_EQ(g->CValues(1, 1), 1.5L);
  EXPECT_EQ(c->DValues(1), 150000);
  g->SetDValues(1, 2, NAN);
  EXPECT_EQ(g->Cells(1, 2), "0.000");
  // v = (d * F - offset) * CustomScale with a percent column of a fraction.
  TNumColumn* p = col(2);
  p->SetCustomScale(0.01L);
  p->SetScaleOffset(0);
  g->SetCells(2, 1, "50");
  EXPECT_NEAR(static_cast<double>(g->DValues(2, 1)), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(p->Scale()), 0.01, 1e-15);
  g->SetIntValues(3, 1, -42);
  EXPECT_EQ(g->Cells(3, 1), "-42");
  EXPECT_EQ(g->IntValues(3, 1), -42);
  g->SetCells(3, 2, "4.5");
  EXPECT_EQ(g->IntValues(3, 2), 0);
  EXPECT_EQ(col(3)->IntValues(1), -42);
}

// A value read once is kept for the next reads, but never past a change of
// what it was read from: the cell's text, the column's scale, the unit
// table, or the row it stands in.
TEST_F(NumGridValues, KeptValuesFollowEveryChangeTheyWereReadFrom) {
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  c->SetUnitSystem(usSI);
  g->SetCells(1, 1, "2.000");
  EXPECT_EQ(g->DValues(1, 1), 200000);
  EXPECT_EQ(g->DValues(1, 1), 200000); // kept
  g->SetCells(1, 1, "3.000");
  EXPECT_EQ(g->DValues(1, 1), 300000);
  c->SetCustomScale(2); // the text stays, its meaning changes
  EXPECT_EQ(g->Cells(1, 1), "3.000");
  EXPECT_EQ(g->DValues(1, 1), 600000);
  const double factor = ParTypeFactors[ptPress][usSI];
  ParTypeFactors[ptPress][usSI] = 2 * factor; // a unit table edited while open
  EXPECT_EQ(g->DValues(1, 1), 2 * 600000);
  ParTypeFactors[ptPress][usSI] = factor;
  EXPECT_EQ(g->DValues(1, 1), 600000);
  EXPECT_TRUE(Messages().empty());
  // A row inserted above moves the cell: its new row reads its value.
  g->InsertRow(1);
  EXPECT_EQ(g->DValues(1, 2), 600000);
  g->SetCells(1, 1, "1");
  EXPECT_EQ(g->DValues(1, 1), 200000);
  EXPECT_EQ(g->DValues(1, 2), 600000);
}

// A change in one cell leaves the other cells' kept values standing, but
// each cell still answers for its own text: moved rows and columns, a text
// changed and changed back, and a cell edited while another is kept.
TEST_F(NumGridValues, KeptValuesSurviveChangesElsewhereButNotInTheirOwnCell) {
  g->SetRowCount(4);
  TNumColumn* c = col(1);
  c->SetParType(ptPress);
  c->SetUnitSystem(usSI);
  g->SetCells(1, 1, "1.000");
  g->SetCells(1, 2, "2.000");
  g->SetCells(1, 3, "3.000");
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(g->DValues(1, r), r * 100000) << r;
  g->SetCells(1, 3, "4.000"); // another cell
  EXPECT_EQ(g->DValues(1, 1), 100000);
  EXPECT_EQ(g->DValues(1, 3), 400000);
  g->SetCells(1, 1, "5.000"); // the cell itself, then back
  g->SetCells(1, 1, "1.000");
  EXPECT_EQ(g->DValues(1, 1), 100000);
  g->SetCells(1, 1, "6.000");
  EXPECT_EQ(g->DValues(1, 1), 600000);
  g->MoveRow(1, 2); // same shape, texts swap places
  EXPECT_EQ(g->DValues(1, 1), 200000);
  EXPECT_EQ(g->DValues(1, 2), 600000);
  // A cell of another column moved into this one reads with this column.
  col(2)->SetParType(ptPress);
  col(2)->SetUnitSystem(usSI);
  g->SetCells(2, 1, "7.000");
  EXPECT_EQ(g->DValues(2, 1), 700000);
  g->MoveColumn(2, 1);
  EXPECT_EQ(g->Cells(1, 1), "7.000");
  EXPECT_EQ(g->DValues(1, 1), 700000);
  EXPECT_EQ(g->Cells(2, 1), "2.000");
  EXPECT_EQ(g->DValues(2, 1), 200000);
  EXPECT_TRUE(Messages().empty());
}

// Columns that read their values the same way share what they were read
// with: a change to one column's definition is that column's alone, however
// often it comes, and a resized or emptied cell reads its own text.
TEST_F(NumGridValues, ColumnsReadingAlikeKeepTheirValuesApart) {
  for (int c : {1, 2}) {
    col(c)->SetParType(ptPress);
    col(c)->SetUnitSystem(usSI);
  }
  g->SetCells(1, 1, "2.000");
  g->SetCells(2, 1, "3.000");
  EXPECT_EQ(g->DValues(1, 1), 200000);
  EXPECT_EQ(g->DValues(2, 1), 300000);
  col(1)->SetCustomScale(2);
  EXPECT_EQ(g->DValues(1, 1), 400000);
  EXPECT_EQ(g->DValues(2, 1), 300000);
  col(2)->SetCustomScale(2);
  EXPECT_EQ(g->DValues(2, 1), 600000);
  for (int i = 3; i <= 20; ++i) { // more definitions than the grid has columns
    col(1)->SetCustomScale(i);
    EXPECT_EQ(g->DValues(1, 1), 200000 * i) << i;
    EXPECT_EQ(g->DValues(2, 1), 600000) << i;
  }
  g->SetRowCount(3);
  EXPECT_EQ(g->DValues(1, 1), 200000 * 20);
  EXPECT_EQ(g->DValues(2, 1), 600000);
  g->SetCells(1, 2, "1.000");
  EXPECT_EQ(g->DValues(1, 2), 200000 * 20 / 2);
  g->SetCells(1, 1, "");
  EXPECT_EQ(g->DValues(1, 1), 0);
  EXPECT_EQ(g->DValues(2, 1), 600000);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(NumGridValues, TextColumnsAndInvalidTextGiveTheirMessageAndZero) {
  col(2)->SetStringCol(true);
  g->SetCells(2, 1, "abc");
  EXPECT_EQ(g->DValues(2, 1), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Column nr. 2 is String column\r\nin GridForm");
  EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
  EXPECT_EQ(g->Col(), 2); // the cell was selected
  EXPECT_EQ(g->Row(), 1);
  EXPECT_TRUE(g->CheckCell(2, 1)); // a text column is never checked

  zol::ClearDialogLog();
  g->SetCells(1, 3, "1-2");
  EXPECT_FALSE(g->CheckCell(1, 3));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "1-2 is no valid numeric input.\r\nin GridForm, table " + g->Name() + ", row 3");
  EXPECT_EQ(g->Cells(1, 3), "1-2"); // what was typed stays
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 3);
  EXPECT_FALSE(g->CheckAllRows());
  EXPECT_EQ(g->CValues(1, 3), 0);
}

// Checking the number cells refuses each cell that is no number, whether or
// not it was read before, and leaves text columns and empty cells alone.
TEST_F(NumGridValues, CheckingNumberCellsRefusesEachCellThatIsNoNumber) {
  col(2)->SetStringCol(true);
  g->SetRowCount(4);
  g->SetCells(1, 1, "1.5");
  g->SetCells(1, 2, "2.5");
  g->SetCells(1, 3, "");
  g->SetCells(2, 1, "text");
  EXPECT_EQ(g->DValues(1, 1), 1.5);
  EXPECT_EQ(g->DValues(1, 2), 2.5);
  g->CheckNumberCells();
  EXPECT_TRUE(Messages().empty());
  // A cell read before whose text then changed is read again.
  g->SetCells(1, 2, "1-2");
  g->SetCells(1, 3, "x");
  g->CheckNumberCells();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0],
            "1-2 is no valid numeric input.\r\nin GridForm, table " + g->Name() + ", row 2");
  EXPECT_EQ(Messages()[1],
            "x is no valid numeric input.\r\nin GridForm, table " + g->Name() + ", row 3");
  // Checked again, they are not told again, yet refused all the same.
  g->CheckNumberCells();
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(g->CValues(1, 2), 0);
  EXPECT_EQ(Messages().size(), 3u); // a read tells every time
  EXPECT_EQ(g->Cells(1, 1), "1.5"); // nothing re-formatted
  // A cell accepted in between is told again when the same text comes back.
  g->SetCells(1, 2, "2");
  g->CheckNumberCells();
  EXPECT_EQ(Messages().size(), 3u);
  g->SetCells(1, 2, "1-2");
  g->CheckNumberCells();
  ASSERT_EQ(Messages().size(), 4u);
  EXPECT_EQ(Messages()[3], Messages()[0]);
}

TEST_F(NumGridValues, ColumnSumsAndExtremes) {
  g->SetRowCount(4);
  g->SetCells(1, 1, "3");
  g->SetCells(1, 2, "-1");
  g->SetCells(1, 3, "7.5");
  EXPECT_EQ(g->ColSum(1, 1, 3), 9.5);
  EXPECT_EQ(g->ColSum(1, 3, 2), 0);
  double lo = 0, hi = 0;
  g->GetColMinMax(1, lo, hi, true, true);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 7.5);
  lo = -5;
  g->GetColMinMax(1, lo, hi, false, false);
  EXPECT_EQ(lo, -5); // only widened
  col(2)->SetStringCol(true);
  g->GetColMinMax(2, lo, hi, true, true);
  EXPECT_EQ(lo, 1e20);
  EXPECT_EQ(hi, -1e20);
}

// ---- rows and columns ----------------------------------------------------------------

TEST_F(NumGridRows, InsertRowMovesTheRowsBelowAndInitialisesTheNewOne) {
  g->SetRowCount(6); // rows 1..5
  for (int r = 1; r <= 5; ++r)
    g->SetCells(1, r, IntToStr(r * 10));
  std::vector<int> newRows;
  g->OnNewRow = [&](TObject*, int32_t r) { newRows.push_back(r); };
  g->InsertRow(3);
  EXPECT_EQ(g->RowCount(), 7);
  EXPECT_EQ(g->Cells(1, 2), "20");
  EXPECT_EQ(g->Cells(1, 3), "0");
  EXPECT_EQ(g->Cells(1, 4), "30");
  EXPECT_EQ(g->Cells(1, 6), "50");
  EXPECT_EQ(g->Row(), 3);
  EXPECT_EQ(newRows, std::vector<int>{3});
  // With InsertCopyRow the new row copies the one above.
  g->InsertCopyRow = true;
  g->InsertRow(2);
  EXPECT_EQ(g->Cells(1, 2), "10");
  // A fixed row count inserts nothing.
  g->RowCountFixed = true;
  g->InsertRow(1);
  EXPECT_EQ(g->RowCount(), 8);
}

TEST_F(NumGridRows, DeleteARowKeepsTheLastDataRow) {
  g->SetRowCount(4);
  for (int r = 1; r <= 3; ++r)
    g->SetCells(1, r, IntToStr(r));
  std::vector<std::string> log;
  g->BeforeDeleteRow = [&](TObject*, int32_t r) { log.push_back("before " + IntToStr(r)); };
  g->AfterDeleteRow = [&](TObject*, int32_t r) { log.push_back("after " + IntToStr(r)); };
  g->SetRow(3);
  g->DeleteARow(2);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(1, 2), "3");
  EXPECT_EQ(log, (std::vector<std::string>{"before 2", "after 2"}));
  EXPECT_EQ(g->Row(), 2); // row 3 no longer exists
  // Confirmation answered Cancel: nothing.
  g->ConfirmDelete = true;
  zol::QueueDialogAnswer(mrCancel);
  g->DeleteARow(1);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(zol::LastDialogText(), "Delete Row ?");
  g->ConfirmDelete = false;
  g->DeleteARow(1);
  ASSERT_EQ(g->RowCount(), 2);
  log.clear();
  // The only data row: kept, unchanged without ClearLastDelRow ...
  g->DeleteARow(1);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "3");
  // ... emptied with it; AfterDeleteRow fires in neither case.
  g->ClearLastDelRow = true;
  g->DeleteARow(1);
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(log, (std::vector<std::string>{"before 1", "before 1"}));
  // Title rows are never deleted.
  g->DeleteARow(0);
  EXPECT_EQ(g->RowCount(), 2);
}

TEST_F(NumGridRows, ColumnCountFollowsDefinitionsAndWidthsStayInStep) {
  g->SetCells(4, 1, "4");
  g->SetColCount(7);
  EXPECT_EQ(g->Columns()->Count(), 7);
  EXPECT_EQ(g->Cells(6, 0), "Title 6,1\r\nTitle 6,2");
  EXPECT_EQ(g->Cells(6, 2), "0");
  g->SetColCount(3);
  EXPECT_EQ(g->Columns()->Count(), 3);

  col(1)->SetWidth(80);
  EXPECT_EQ(g->ColWidths(1), 80);
  int notices = 0;
  g->OnColWidthsChanged = [&](TObject*) { ++notices; };
  g->SetColWidths(2, 50); // a user's drag
  EXPECT_EQ(col(2)->Width(), 50);
  EXPECT_EQ(notices, 1);
  col(2)->SetVisible(false);
  EXPECT_EQ(g->ColWidths(2), -1);
  EXPECT_EQ(col(2)->Width(), -1);
  col(2)->SetVisible(true);
  EXPECT_EQ(g->ColWidths(2), 50);

  // InsertCol: a definition at the index, the cells follow their columns.
  g->SetCells(1, 1, "11");
  g->SetCells(2, 1, "22");
  col(2)->SetParType(ptPress);
  g->InsertCol(1);
  EXPECT_EQ(g->ColCount(), 4);
  EXPECT_EQ(g->Columns()->Count(), 4);
  EXPECT_EQ(g->Cells(1, 1), "0");
  EXPECT_EQ(g->Cells(2, 1), "11");
  EXPECT_EQ(col(3)->ParType(), ptPress);
  EXPECT_EQ(g->Cells(3, 1), "22.000");
}

TEST_F(NumGridRows, AutoStretchFitsTheColumnsToTheClientWidth) {
  g->SetColStretchOptions({csoAutoStretch, csoLastColOnly});
  g->SetBounds(0, 0, 400, 300);
  int sum = 0;
  for (int i = 0; i < g->ColCount(); ++i)
    sum += g->ColWidths(i);
  EXPECT_EQ(sum + g->ColCount() + 1, 400); // widths and vertical lines
  EXPECT_EQ(col(4)->Width(), g->ColWidths(4));
  // Without AllowShrink a smaller grid keeps its widths.
  g->SetBounds(0, 0, 300, 300);
  EXPECT_EQ(g->ColWidths(4), 400 - 6 - 4 * 64);
  g->SetColStretchOptions({csoAutoStretch, csoLastColOnly, csoAllowShrink});
  g->SetBounds(0, 0, 310, 300);
  EXPECT_EQ(g->ColWidths(4), 310 - 6 - 4 * 64);
}

// ---- check-box cells -------------------------------------------------------------------

TEST(NumGridCheckBoxes, CheckedTexts) {
  struct Case {
    const char* text;
    bool checked;
  } cases[] = {{"TRUE", true}, {"true", true}, {" X ", true},    {"1", true},  {"yes", true},
               {"Y", true},    {"YES", true},  {"FALSE", false}, {"0", false}, {"NO", false},
               {"", false},    {"  ", false},  {"x1", false}};
  for (const auto& k : cases)
    EXPECT_EQ(TNumGrid::StringCheckedStatus(k.text), k.checked) << "'" << k.text << "'";
}

TEST_F(NumGridEditing, CheckBoxCellsToggleBySpaceAndClickButOnlyInCheckBoxColumns) {
  TNumColumn* c = col(2);
  c->SetCheckBoxCol(true);
  EXPECT_TRUE(c->StringCol());
  EXPECT_EQ(g->Cells(2, 1), "");
  Click(2, 1);
  EXPECT_EQ(g->Cells(2, 1), "TRUE");
  EXPECT_FALSE(g->Options().Contains(goEditing)); // no editor in this column
  EXPECT_FALSE(g->EditorShowing());
  zol::PressKey(nullptr, VK_SPACE);
  EXPECT_EQ(g->Cells(2, 1), "FALSE");
  zol::TypeText(nullptr, "a"); // other characters change nothing
  EXPECT_EQ(g->Cells(2, 1), "FALSE");
  g->SetCheckedStatus(1, 1, true); // not a check-box column
  EXPECT_EQ(g->Cells(1, 1), "0");
  // A read-only check-box column is not toggled by a click.
  c->SetReadOnly(true);
  Click(2, 2);
  EXPECT_EQ(g->Cells(2, 2), "");
  // Selecting another column gives editing back.
  Click(1, 1);
  EXPECT_TRUE(g->Options().Contains(goEditing));
}

// ---- editing -----------------------------------------------------------------------------

TEST_F(NumGridEditing, TypingOpensTheEditorAndEnterChecksAndReformats) {
  col(1)->SetNumericType(ntFixed);
  TypeInto(1, 2, "1.5", false);
  ASSERT_TRUE(g->EditorShowing());
  EXPECT_EQ(g->InplaceEditor()->Text(), "1.5");
  EXPECT_EQ(g->Cells(1, 2), "1.5"); // the cell holds what is typed
  EXPECT_TRUE(g->InplaceEditor()->Focused());
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_FALSE(g->EditorShowing());
  EXPECT_TRUE(g->Focused());
  EXPECT_EQ(g->Cells(1, 2), "1.50");
  // Only number characters reach a numeric cell.
  TypeInto(1, 3, "4a;x-", false);
  EXPECT_EQ(g->Cells(1, 3), "4-");
  zol::TypeText(nullptr, "\b\b9E1");
  EXPECT_EQ(g->Cells(1, 3), "9E1");
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_EQ(g->Cells(1, 3), "90.00");
  // ";" never enters a text column (it separates stored cells).
  col(2)->SetStringCol(true);
  TypeInto(2, 1, "a;b c");
  EXPECT_EQ(g->Cells(2, 1), "ab c");
  // A read-only column takes no characters; "!" in the format opens no editor.
  col(3)->SetReadOnly(true);
  TypeInto(3, 1, "7");
  EXPECT_EQ(g->Cells(3, 1), "0");
  g->ColFormats()->Put(4, "!###0");
  g->SetCol(4);
  g->ShowEditor();
  EXPECT_FALSE(g->EditorShowing());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(NumGridEditing, AnInvalidCellKeepsTheUserInItUntilCorrected) {
  g->SetCells(1, 2, "1-2");
  g->SetCol(1);
  g->SetRow(2);
  zol::PressKey(nullptr, VK_DOWN);
  EXPECT_EQ(g->Row(), 2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "1-2 is no valid numeric input.\r\nin GridForm, table " + g->Name() + ", row 2");
  zol::PressKey(nullptr, VK_RETURN); // Enter is refused while invalid
  EXPECT_FALSE(g->EditorShowing());
  EXPECT_EQ(Messages().size(), 2u);
  zol::PressKey(nullptr, VK_F2);
  ASSERT_TRUE(g->EditorShowing());
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_TRUE(g->EditorShowing());
  EXPECT_EQ(Messages().size(), 3u);
  // Leaving the grid is refused too.
  form->Other->SetFocus();
  EXPECT_FALSE(form->Other->Focused());
  EXPECT_EQ(Messages().size(), 4u);
  // A click elsewhere in the grid does nothing.
  Click(3, 3);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(Messages().size(), 5u);
  zol::PressKey(nullptr, VK_F2);
  // Corrected, the user moves on.
  zol::TypeText(nullptr, "12");
  zol::PressKey(nullptr, VK_DOWN);
  EXPECT_EQ(g->Row(), 3);
  EXPECT_EQ(g->Cells(1, 2), "12");
  form->Other->SetFocus();
  EXPECT_TRUE(form->Other->Focused());
}

TEST_F(NumGridEditing, InsertDeleteAndAutoAddRowKeys) {
  g->SetRowCount(4);
  for (int r = 1; r <= 3; ++r)
    g->SetCells(1, r, IntToStr(r));
  g->SetCol(1);
  g->SetRow(2);
  zol::PressKey(nullptr, VK_INSERT);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Cells(1, 2), "0");
  EXPECT_EQ(g->Cells(1, 3), "2");
  zol::PressKey(nullptr, VK_DELETE); // the grid has the focus: the row goes
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(1, 2), "2");
  // In the editor, Delete edits the text only.
  zol::PressKey(nullptr, VK_F2);
  ASSERT_TRUE(g->EditorShowing());
  zol::PressKey(nullptr, VK_HOME);
  zol::PressKey(nullptr, VK_DELETE);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(1, 2), "");
  zol::TypeText(nullptr, "5\r");
  // Down on the last row appends a row with AutoAddRow and opens the editor.
  g->AutoAddRow = true;
  g->SetRow(3);
  zol::PressKey(nullptr, VK_DOWN);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Row(), 4);
  EXPECT_TRUE(g->EditorShowing());
  zol::TypeText(nullptr, "8");
  zol::PressKey(nullptr, VK_UP);
  EXPECT_EQ(g->Row(), 3);
  EXPECT_EQ(g->Cells(1, 4), "8");
  EXPECT_FALSE(g->EditorShowing());
}

TEST_F(NumGridEditing, CellChangeAndTextChangeEvents) {
  std::vector<std::string> log;
  g->OnCellChange = [&](TObject*, int32_t c, int32_t r, int32_t oc, int32_t orow) {
    log.push_back(Format("cell %d,%d from %d,%d", {c, r, oc, orow}));
  };
  g->OnCellTxtChange = [&](TObject*, int32_t c, int32_t r, const std::string& old) {
    log.push_back(Format("text %d,%d was %s now %s", {c, r, old, g->Cells(c, r)}));
  };
  g->SetCol(1);
  g->SetRow(1);
  g->OldCelltxt = g->Cells(1, 1);
  zol::PressKey(nullptr, VK_RIGHT);
  EXPECT_EQ(log, std::vector<std::string>{"cell 2,1 from 1,1"});
  log.clear();
  zol::TypeText(nullptr, "3");
  zol::PressKey(nullptr, VK_DOWN);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "cell 2,2 from 2,1");
  EXPECT_EQ(log[log.size() - 2], "text 2,1 was 0 now 3");
  // Leaving the grid reports a changed current cell.
  zol::TypeText(nullptr, "4\r");
  log.clear();
  form->Other->SetFocus();
  EXPECT_EQ(log, std::vector<std::string>{"text 2,2 was 0 now 4"});
}

TEST_F(NumGridEditing, ARightClickSelectsTheCellAndAClickStopsAPaste) {
  g->Pasting_or_Copying = true;
  Click(3, 2, mbRight);
  EXPECT_EQ(g->Col(), 3);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_FALSE(g->Pasting_or_Copying);
  // A click on a title cell of another button stays in the data area.
  TRect title = g->CellRect(2, 0);
  zol::ClickControlAt(g, mbRight, title.Left + 3, title.Top + 3);
  EXPECT_EQ(g->Col(), 2);
  EXPECT_EQ(g->Row(), 1);
  // A left click on the current cell opens the editor.
  Click(2, 1);
  EXPECT_TRUE(g->EditorShowing());
}

TEST_F(NumGridEditing, AClickInAReadOnlyColumnClosesTheEditorAndTakesEditingAway) {
  col(3)->SetReadOnly(true);
  g->SetCol(1);
  g->SetRow(1);
  g->ShowEditor();
  ASSERT_TRUE(g->EditorShowing());
  Click(3, 2);
  EXPECT_EQ(g->Col(), 3);
  EXPECT_FALSE(g->EditorShowing());
  EXPECT_FALSE(g->Options().Contains(goEditing));
  Click(1, 2); // an editable column: the designed options return
  EXPECT_TRUE(g->Options().Contains(goEditing));
  EXPECT_EQ(g->Options(), g->DesignSaveOptions);
}

// ---- field interface -----------------------------------------------------------------------

TEST_F(NumGridField, SnapshotRestoreAndAccept) {
  g->SetCells(1, 1, "3");
  g->SetCopyValue();
  EXPECT_FALSE(g->HasChanged());
  g->SetCells(1, 1, "4");
  EXPECT_TRUE(g->HasChanged());
  g->SetRowCount(7);
  g->RestoreCopyValue();
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Cells(1, 1), "3");
  EXPECT_FALSE(g->HasChanged());
  g->InsertRow(1);
  EXPECT_TRUE(g->HasChanged()); // another row count
  EXPECT_TRUE(g->OkChanges());
  EXPECT_TRUE(g->ChangedAfterOK);
  // An invalid table refuses the OK.
  g->ChangedAfterOK = false;
  g->SetCells(2, 3, "--");
  EXPECT_FALSE(g->OkChanges());
  EXPECT_FALSE(g->ChangedAfterOK);
  EXPECT_EQ(Messages().size(), 1u);
  // Reverting to the design values initialises the cells, not the row count.
  g->ResetToFormCreateVal();
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Cells(2, 3), "0");
  EXPECT_EQ(g->Cells(1, 1), "0");
}

// The snapshot tells the cells apart, not only what their texts spell
// together, and restores a column count it no longer has.
TEST_F(NumGridField, SnapshotComparesAndRestoresEveryCellOnItsOwn) {
  col(1)->SetStringCol(true);
  col(2)->SetStringCol(true);
  g->SetCells(1, 1, "ab");
  g->SetCells(2, 1, "c");
  g->SetCopyValue();
  EXPECT_FALSE(g->HasChanged());
  g->SetCells(1, 1, "a");
  g->SetCells(2, 1, "bc");
  EXPECT_TRUE(g->HasChanged());
  g->SetColCount(4);
  EXPECT_TRUE(g->HasChanged());
  g->RestoreCopyValue();
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->Cells(1, 1), "ab");
  EXPECT_EQ(g->Cells(2, 1), "c");
  EXPECT_FALSE(g->HasChanged());
}

TEST_F(NumGridField, IdentityReadOnlyValueTextAndAssign) {
  EXPECT_EQ(g->GetIDstring(), "Grid1");
  g->SetCustomIDstring("Schedule");
  EXPECT_EQ(g->GetIDstring(), "Schedule");
  EXPECT_FALSE(g->GetReadOnly());
  g->SetOptions(g->Options() - TGridOptions{goEditing});
  EXPECT_TRUE(g->GetReadOnly());
  INumFld* fld = g;
  g->SetFontColor(clNavy);
  EXPECT_EQ(fld->FontColor(), clNavy);

  g->SetColCount(2);
  g->SetRowCount(2);
  g->Columns()->Items(0)->Title()->SetCaption("A");
  g->Columns()->Items(1)->Title()->SetCaption("B");
  g->SetCells(1, 1, "5");
  EXPECT_EQ(g->GetValueText(), "Row0:A;B; Row1:0;5");
  EXPECT_EQ(std::get<std::string>(g->GetVariantValue()), "Row0:A;B; Row1:0;5");
  g->SetRowCount(30);
  std::string long_ = g->GetValueText();
  ASSERT_GT(long_.size(), 120u);
  EXPECT_EQ(long_.substr(long_.size() - 3), "...");
  EXPECT_LT(long_.size(), 140u);
  // A two-line title shows on one line.
  g->Columns()->Items(1)->SetParType(ptTime);
  EXPECT_EQ(g->GetValueText().substr(0, 16), "Row0:A;B [s]; Ro");

  auto other = std::unique_ptr<TGridForm>(NewComponent<TGridForm>(nullptr));
  other->Grid->SetCells(1, 2, "7");
  other->Grid->SetCells(3, 1, "8,5");
  g->Assign(other->Grid);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->Cells(1, 2), "7.000"); // checked after the copy, in this grid's format
  EXPECT_EQ(g->Cells(3, 1), "8.5");
  EXPECT_EQ(g->Columns()->Items(1)->ParType(), ptTime); // definitions stay
}

TEST_F(NumGridField, GridsAreCreatedByClassName) {
  auto* made = CreateByClassName("TNumGrid", form.get());
  EXPECT_NE(dynamic_cast<TNumGrid*>(made), nullptr);
  EXPECT_NE(dynamic_cast<INumFld*>(made), nullptr);
}

// ---- look --------------------------------------------------------------------------------

TEST_F(NumGridLook, FontsFollowTheGridTheTitleFontAndTheScreenScale) {
  TFont big;
  big.SetHeight(-16);
  g->SetTitleFont(&big);
  EXPECT_EQ(col(2)->Title()->Font()->Height(), -16);
  g->Font()->SetColor(clMaroon); // the grid's font reaches every column
  EXPECT_EQ(col(4)->Font()->Color(), clMaroon);
  g->ChangeScale(3, 2);
  EXPECT_EQ(col(1)->Title()->Font()->Height(), -24);
  g->SetDefaultRowHeight(20); // title rows keep their line count
  EXPECT_EQ(g->RowHeights(0), 40);
  EXPECT_EQ(g->RowHeights(1), 20);
  g->SetRowHeights(0, 5);
  EXPECT_EQ(g->RowHeights(0), 40);
}

// Columns share their grid's fonts until one is changed: a change to one
// column's font or title font is that column's alone, and the grid's fonts
// still reach every column, a new one included.
TEST_F(NumGridLook, AColumnsOwnFontIsItsAlone) {
  col(1)->Font()->SetColor(clRed);
  col(2)->Title()->Font()->SetStyle(TFontStyles{fsBold});
  EXPECT_EQ(col(1)->ShownFont().Color(), clRed);
  EXPECT_NE(col(2)->ShownFont().Color(), clRed);
  EXPECT_NE(col(3)->ShownFont().Color(), clRed);
  EXPECT_TRUE(col(2)->Title()->ShownFont().Style().Contains(fsBold));
  EXPECT_FALSE(col(1)->Title()->ShownFont().Style().Contains(fsBold));
  EXPECT_FALSE(col(3)->Title()->ShownFont().Style().Contains(fsBold));
  g->Font()->SetName("Courier New");
  TFont big;
  big.SetHeight(-16);
  g->SetTitleFont(&big);
  g->SetColCount(6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(col(c)->ShownFont().Name(), "Courier New") << c;
    EXPECT_EQ(col(c)->Title()->ShownFont().Height(), -16) << c;
  }
}

TEST_F(NumGridLook, PaintsTitlesNumbersCheckBoxesAndTheSelection) {
  col(2)->SetCheckBoxCol(true);
  g->SetCells(2, 1, "TRUE");
  g->SetCells(1, 1, "123.5");
  std::vector<std::string> asked;
  g->OnGetCellText = [&](TObject*, int32_t c, int32_t r, std::string& t) {
    asked.push_back(Format("%d,%d", {c, r}));
    if (c == 3 && r == 2) t = "shown";
  };
  auto bmp = g->PaintToBitmap();
  ASSERT_TRUE(bmp);
  TRect box = g->CellRect(2, 2);
  EXPECT_EQ(bmp->Pixel(box.Left + 1, box.Top + 1), RGB(224, 224, 224));
  TRect num = g->CellRect(1, 1);
  int dark = 0;
  for (int x = num.Left; x < num.Right; ++x)
    for (int y = num.Top; y < num.Bottom; ++y)
      if (GetRValue(bmp->Pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10); // the number's text
  // Right-aligned: the left part of the cell stays blank.
  for (int x = num.Left + 1; x < num.Left + 15; ++x)
    EXPECT_EQ(bmp->Pixel(x, num.Top + 9), RGB(255, 255, 255)) << x;
  EXPECT_NE(std::find(asked.begin(), asked.end(), "3,2"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "1,0"), asked.end()); // title lines too
  // A selected cell that is not focused shows in the highlight colour.
  g->SetSelection({3, 3, 4, 4});
  form->Other->SetFocus();
  bmp = g->PaintToBitmap();
  TRect sel = g->CellRect(4, 4);
  EXPECT_EQ(bmp->Pixel(sel.Left + 1, sel.Top + 1), ColorToRGB(clHighlight));
  g->SetHighLightSelect(false);
  bmp = g->PaintToBitmap();
  EXPECT_EQ(bmp->Pixel(sel.Left + 1, sel.Top + 1), RGB(255, 255, 255));
}

} // namespace

// ---- grid helpers ----------------------------------------------------------------------

namespace {
using NumGridHelpers = NumGridFixture;

TEST_F(NumGridHelpers, GridLookupFindsKeysInAStringColumnIgnoringCase) {
  col(0)->SetStringCol(true);
  col(2)->SetStringCol(true);
  col(1)->SetParType(ptPress);
  g->SetCells(0, 1, "Inlet");
  g->SetDValues(1, 1, 150000);
  g->SetCells(2, 1, "2");
  g->SetCells(0, 2, "Fan");
  std::string result;
  EXPECT_TRUE(GridLookup(g, 0, 1, "INLET", result));
  EXPECT_EQ(result, "150000"); // a numeric value cell gives its SI value
  EXPECT_TRUE(GridLookup(g, 0, 2, "inlet", result));
  EXPECT_EQ(result, "2"); // a string value cell gives its text
  EXPECT_FALSE(GridLookup(g, 0, 1, "Nozzle", result));
  EXPECT_EQ(result, "Nozzle");
  EXPECT_FALSE(GridLookup(g, 1, 0, "1.500", result)); // keys only in string columns
  EXPECT_EQ(result, "1.500");
}

TEST_F(NumGridHelpers, NumGridToClipboardCopiesEveryRowAsTabbedLines) {
  g->SetColCount(2);
  g->SetRowCount(3);
  g->SetCells(0, 0, "A\r\nB");
  g->SetCells(1, 0, "C");
  g->SetCells(0, 1, "1");
  g->SetCells(1, 1, "2");
  g->SetCells(0, 2, "3");
  g->SetCells(1, 2, "4");
  NumGridToClipboard(g);
  EXPECT_EQ(Clipboard()->AsText(), "A B\tC\r\n1\t2\r\n3\t4\r\n");
}
} // namespace
