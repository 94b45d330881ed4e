// Numbers in a numeric grid keep their digits: a stored table read back,
// given the unit system it already has (as every form does at each load)
// and checked again by a column's change notification, reads the values it
// was stored with; a switch of units and back keeps each value, and a
// number at display precision comes back as the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "platform/XmlDoc.h"
#include "vcl/TimeSeriesGrid.h"

namespace {

class TPrecisionForm : public TForm {
public:
  ZOL_CLASS(TPrecisionForm)
  explicit TPrecisionForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("FuelControl");
    Grid = new TTimeSeriesGrid(this);
    Grid->SetName("TransGrid");
    Grid->SetParent(this);
    Grid->SetFixedCols(0);
    // A series table as a fuel control sets it up: point number, fuel flow.
    Grid->SetColCount(2);
    Grid->Columns()->Items(1)->SetParType(ptMassflow);
  }
  TTimeSeriesGrid* Grid;
};

struct GridPrecisionTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TPrecisionForm> form{NewComponent<TPrecisionForm>(nullptr)};
  TTimeSeriesGrid* g = form->Grid;

  static void ExpectRel(double actual, double expected, double rel = 1e-9) {
    EXPECT_NEAR(actual, expected, rel * std::fabs(expected));
  }
};

// A series table stored with ten significant digits, read back as a project
// is opened, then given its unit system again and re-checked.
TEST_F(GridPrecisionTest, AStoredTableKeepsItsDigitsThroughTheSameUnitSystemAndAChange) {
  const std::vector<double> wf = {1.243824123, 1.119441711, 0.9950592987, 0.8706768864};
  g->SetRowCount(static_cast<int>(wf.size()) + 1);
  for (int r = 1; r < g->RowCount(); ++r) {
    g->SetCells(0, r, std::to_string(r));
    g->SetCells(1, r, FloatToStr(wf[r - 1]));
  }
  ASSERT_EQ(g->Cells(1, 1), "1.243824123");
  TXmlDocument doc;
  TXmlNode el = doc.New("INumFld");
  g->WriteToXML(el);

  auto other = std::unique_ptr<TPrecisionForm>(NewComponent<TPrecisionForm>(nullptr));
  TTimeSeriesGrid* h = other->Grid;
  h->ReadFromXML(el);
  const std::vector<std::string> stored = h->Cols(1);
  // The form sets its columns' unit system at every load: the grid's and
  // the column's own setter alike leave the texts as they are.
  h->SetUnitSystem(usSI);
  h->Columns()->Items(1)->SetUnitSystem(usSI);
  EXPECT_EQ(h->Cols(1), stored);
  // A change of the column runs the grid's check of every cell.
  h->Columns()->Items(1)->SetReadOnly(true);
  h->UpdateColumns();
  EXPECT_TRUE(h->CheckAllRows());
  for (int r = 1; r < h->RowCount(); ++r) {
    SCOPED_TRACE(r);
    ExpectRel(static_cast<double>(h->DValues(1, r)), wf[r - 1]);
    // Read twice: a read checks the cell, and the check must not round it.
    ExpectRel(static_cast<double>(h->DValues(1, r)), wf[r - 1]);
  }
  ASSERT_TRUE(h->CalcTimeRowAtTime(1.5));
  ExpectRel(h->TimeRow[1], (wf[0] + wf[1]) / 2);
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

// A cell that was typed, pasted or written with more digits than the
// column shows keeps them when the first unit-system assignment re-checks
// the table; a number at or below display precision still takes the
// column's format, and an integer column still rounds.
TEST_F(GridPrecisionTest, ChecksFormatWithoutRoundingAwayDigits) {
  TNumColumn* wf = g->Columns()->Items(1);
  ASSERT_FALSE(wf->UnitSystemSet);
  g->SetRowCount(4);
  g->SetCells(0, 1, "1");
  g->SetCells(0, 2, "2");
  g->SetCells(0, 3, "3");
  g->SetCells(1, 1, "1.2438241234");
  g->SetCells(1, 2, "12,5");
  g->SetCells(1, 3, "0.0000123456789");
  wf->SetUnitSystem(usSI); // first assignment: no conversion, but a check
  EXPECT_EQ(g->Cells(1, 1), "1.2438241234");
  EXPECT_EQ(g->Cells(1, 2), "12.500");
  EXPECT_EQ(g->Cells(1, 3), "0.0000123456789"); // a plain number stays as typed
  ExpectRel(static_cast<double>(g->DValues(1, 3)), 1.23456789e-5);
  // A value written by a program (a host's input file, a paste) reads back.
  g->SetDValues(1, 2, 0.8706768864);
  EXPECT_EQ(g->Cells(1, 2), "0.8706768864");
  g->SetDValues(1, 3, 0.87);
  EXPECT_EQ(g->Cells(1, 3), "0.870");

  g->SetColCount(3);
  g->Columns()->Items(2)->SetDataType(dtInteger);
  g->SetCells(2, 1, "2.7");
  EXPECT_TRUE(g->CheckCell(2, 1));
  EXPECT_EQ(g->Cells(2, 1), "3");
}

// SI -> Imperial -> SI for a few parameter types: each switch shows what the
// cell meant in the new units, and the value is kept within 1e-9.
TEST_F(GridPrecisionTest, AUnitRoundTripKeepsEveryValue) {
  struct Case {
    TParType par;
    double value;       // SI, ten significant digits
    const char* neatSI; // a number at display precision
  };
  const Case cases[] = {
      {ptMassflow, 1.243824123, "66.830"},
      {ptPress, 101325.1234, "13.500"},
      {ptTemp, 1316.670123, "1316.67"},
      {ptVelocity, 439.4123457, "439.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ParTypeUnits[c.par][usSI]);
    TNumColumn* col = g->Columns()->Items(1);
    col->SetParType(c.par);
    col->SetUnitSystem(usSI);
    g->SetRowCount(3);
    g->SetCells(0, 1, "1");
    g->SetCells(0, 2, "2");
    g->SetDValues(1, 1, 0); // the row shows the column's format first
    g->SetCells(1, 1, FloatToStr(c.value / ParTypeFactors[c.par][usSI]));
    g->SetCells(1, 2, c.neatSI);
    const double neat = static_cast<double>(g->DValues(1, 2));
    ExpectRel(static_cast<double>(g->DValues(1, 1)), c.value);

    g->SetUnitSystem(usImperial);
    EXPECT_EQ(col->UnitSystem(), usImperial);
    ExpectRel(static_cast<double>(g->DValues(1, 1)), c.value);
    ExpectRel(static_cast<double>(g->DValues(1, 2)), neat);
    ExpectRel(static_cast<double>(g->CValues(1, 1)), c.value / ParTypeFactors[c.par][usImperial]);

    g->SetUnitSystem(usSI);
    ExpectRel(static_cast<double>(g->DValues(1, 1)), c.value);
    EXPECT_EQ(g->Cells(1, 2), c.neatSI);
    EXPECT_TRUE(zol::test::MessageTexts().empty());
  }
}

} // namespace

ZOL_REGISTER_CLASS(TPrecisionForm, TForm)
