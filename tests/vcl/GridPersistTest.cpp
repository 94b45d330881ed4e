// The numeric grid's stored table: field XML (layout, round trip through the
// document text, line breaks and semicolons in cells, titles read back, the
// read switches), the comparison with a stored element and its value text,
// the binary field stream (round trip, older streams without column runs,
// skipping, damaged counts), a grid inside a field form, and report lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/XmlDoc.h"
#include "vcl/NumGrid.h"
#include "vcl/ZOLFldForm.h"

namespace {

class TStoreForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TStoreForm)
  explicit TStoreForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
    SetName("StoreForm");
    Grid = new TNumGrid(this);
    Grid->SetName("Table");
    Grid->SetParent(this);
    Grid->SetColCount(3);
  }
  TNumGrid* Grid;
};

} // namespace

ZOL_REGISTER_CLASS(TStoreForm, TZOLFieldForm)

namespace {

struct GridPersistTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TStoreForm> form{NewComponent<TStoreForm>(nullptr)};
  TNumGrid* g = form->Grid;
  TXmlDocument doc;
  TXmlNode el = doc.New("INumFld");

  static std::unique_ptr<TStoreForm> Fresh() {
    return std::unique_ptr<TStoreForm>(NewComponent<TStoreForm>(nullptr));
  }
  TNumColumn* col(TNumGrid* grid, int i) { return grid->Columns()->Items(i); }
  // Three columns: numbers, text, pressures in Imperial units; three data rows.
  void FillSample(TNumGrid* grid) {
    col(grid, 1)->SetStringCol(true);
    col(grid, 2)->SetParType(ptPress);
    col(grid, 2)->SetUnitSystem(usSI);
    col(grid, 2)->SetUnitSystem(usImperial);
    grid->SetRowCount(4);
    const double xs[] = {1.5, 2.25, -3};
    const char* texts[] = {"first", "two\r\nlines", "semi;colon"};
    const double ps[] = {101325, 2e5, 5e5};
    for (int r = 1; r <= 3; ++r) {
      grid->SetDValues(0, r, xs[r - 1]);
      grid->SetCells(1, r, texts[r - 1]);
      grid->SetDValues(2, r, ps[r - 1]);
    }
  }
  std::vector<std::vector<std::string>> DataRows(TNumGrid* grid) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r < grid->RowCount(); ++r)
      rows.push_back(grid->Rows(r));
    return rows;
  }
};

using GridXmlTest = GridPersistTest;
using GridStreamTest = GridPersistTest;
using GridReportTest = GridPersistTest;

// ---- field XML ------------------------------------------------------------------------------

TEST_F(GridXmlTest, WritesCountsColumnPropertiesAndOneElementPerRow) {
  FillSample(g);
  g->WriteToXML(el);
  EXPECT_EQ(el.AttributeByName("Delimiter"), ";");
  EXPECT_EQ(el.ReadString("Colcount"), "3");
  EXPECT_EQ(el.ReadString("Rowcount"), "4");
  EXPECT_EQ(el.FindNode("Cols/Units").Value(), "usSI;usSI;usImperial");
  EXPECT_EQ(el.FindNode("Cols/StringCols").Value(), "False;True;False");
  TXmlNode rows = el.NodeByName("Rows");
  ASSERT_EQ(rows.NodeCount(), 4);
  EXPECT_EQ(rows.Nodes(0).Name(), "Row0");
  EXPECT_EQ(rows.Nodes(3).Name(), "Row3");
  // A line break is stored as text; a semicolon inside a cell is dropped.
  EXPECT_EQ(rows.Nodes(2).Value(), g->Cells(0, 2) + ";two&#13;&#10;lines;" + g->Cells(2, 2));
  EXPECT_EQ(rows.Nodes(3).Value(), g->Cells(0, 3) + ";semicolon;" + g->Cells(2, 3));
  EXPECT_EQ(rows.Nodes(0).Value(),
            "Title 0,1&#13;&#10;Title 0,2;Title 1,1&#13;&#10;Title 1,2;Title 2,1&#13;&#10;Title "
            "2,2&#13;&#10;" +
                col(g, 2)->UnitString());
  // Writing again replaces the rows instead of adding to them.
  g->SetRowCount(2);
  g->WriteToXML(el);
  EXPECT_EQ(el.NodeByName("Rows").NodeCount(), 2);
  EXPECT_EQ(el.ChildrenByName("Cols").size(), 1u);
}

TEST_F(GridXmlTest, RowElementsAreNumberedWithTheDigitsOfTheRowCount) {
  struct Case {
    int rows;
    const char* first;
    const char* last;
  };
  const Case cases[] = {{3, "Row0", "Row2"},
                        {9, "Row0", "Row8"},
                        {10, "Row00", "Row09"},
                        {12, "Row00", "Row11"},
                        {100, "Row000", "Row099"}};
  for (const Case& k : cases) {
    g->SetRowCount(k.rows);
    g->WriteToXML(el);
    TXmlNode rows = el.NodeByName("Rows");
    ASSERT_EQ(rows.NodeCount(), k.rows);
    EXPECT_EQ(rows.Nodes(0).Name(), k.first);
    EXPECT_EQ(rows.Nodes(k.rows - 1).Name(), k.last);
    auto back = Fresh();
    back->Grid->ReadFromXML(el);
    EXPECT_EQ(back->Grid->RowCount(), k.rows);
  }
}

TEST_F(GridXmlTest, RoundTripThroughTheDocumentTextKeepsEveryCell) {
  FillSample(g);
  g->WriteToXML(el);
  TXmlDocument copy;
  copy.ReadFromString(doc.WriteToString(false));

  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->SetColCount(5);
  h->SetRowCount(2);
  h->ChangedAfterOK = true;
  h->ReadFromXML(copy.Root());
  EXPECT_FALSE(h->ChangedAfterOK);
  EXPECT_EQ(h->ColCount(), 3);
  EXPECT_EQ(h->RowCount(), 4);
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_EQ(col(h, 2)->UnitSystem(), usImperial);
  EXPECT_EQ(DataRows(h),
            (std::vector<std::vector<std::string>>{{g->Cells(0, 1), "first", g->Cells(2, 1)},
                                                   {g->Cells(0, 2), "two\r\nlines", g->Cells(2, 2)},
                                                   {g->Cells(0, 3), "semicolon", g->Cells(2, 3)}}));
  // Titles come from the column definitions, not from the file.
  EXPECT_EQ(h->Cells(0, 0), "Title 0,1\r\nTitle 0,2");
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(GridXmlTest, TitlesWithLineBreaksAreReadBackWhole) {
  col(g, 0)->Title()->SetCaption("Time\r\n[s]");
  col(g, 1)->Title()->SetCaption("Name");
  g->WriteToXML(el);
  auto back = Fresh();
  back->Grid->ReadColTitlesFromStream = true;
  back->Grid->ReadFromXML(el);
  EXPECT_EQ(col(back->Grid, 0)->Title()->Caption(), "Time\r\n[s]");
  EXPECT_EQ(col(back->Grid, 1)->Title()->Caption(), "Name");
  EXPECT_EQ(col(back->Grid, 2)->Title()->Caption(), "Title 2,1\r\nTitle 2,2");
}

TEST_F(GridXmlTest, ReadSwitchesKeepTheGridsOwnShape) {
  FillSample(g);
  g->WriteToXML(el);
  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->IgnoreColCountRead = true;
  h->IgnoreRowCountRead = true;
  h->IgnoreColPropsRead = true;
  h->SetColCount(2);
  h->SetRowCount(3);
  h->ReadFromXML(el);
  EXPECT_EQ(h->ColCount(), 2);
  EXPECT_EQ(h->RowCount(), 3);
  EXPECT_FALSE(col(h, 1)->StringCol());
  EXPECT_EQ(h->Cells(0, 2), g->Cells(0, 2));
  EXPECT_EQ(h->Cells(1, 2), "two\r\nlines");
  // Short stored rows leave the missing cells empty.
  el.NodeByName("Rows").Nodes(1).SetValue("7");
  h->ReadFromXML(el);
  EXPECT_EQ(h->Rows(1), (std::vector<std::string>{"7", ""}));
}

TEST_F(GridXmlTest, VisibleAndEnabledOnlyWithTheirSwitch) {
  g->WriteToXML(el);
  EXPECT_FALSE(el.NodeByName("Visible"));
  g->SetStreamReadVisibleandEnabled(true);
  g->SetEnabled(false);
  g->WriteToXML(el);
  EXPECT_EQ(el.ReadString("Visible"), "True");
  EXPECT_EQ(el.ReadString("Enabled"), "False");
  auto back = Fresh();
  back->Grid->SetStreamReadVisibleandEnabled(true);
  back->Grid->ReadFromXML(el);
  EXPECT_FALSE(back->Grid->Enabled());
}

TEST_F(GridXmlTest, DamagedCountsAndRowNamesAreReadErrors) {
  struct Case {
    const char* node;
    const char* text;
  };
  const Case cases[] = {{"Rowcount", "1"},
                        {"Rowcount", "x"},
                        {"Colcount", "0"},
                        {"Rowcount", "-5"},
                        {"Colcount", "99999999"}};
  for (const Case& k : cases) {
    g->WriteToXML(el);
    el.WriteString(k.node, k.text);
    auto back = Fresh();
    EXPECT_ANY_THROW(back->Grid->ReadFromXML(el)) << k.node << "=" << k.text;
    EXPECT_GE(back->Grid->RowCount(), 2);
  }
  g->WriteToXML(el);
  el.NodeByName("Rows").Nodes(1).SetName("RowX");
  auto back = Fresh();
  EXPECT_ANY_THROW(back->Grid->ReadFromXML(el));
}

TEST_F(GridXmlTest, HugeCountsAreRefusedBeforeTheTableGrows) {
  struct Case {
    const char* rows;
    const char* cols;
  };
  for (const Case& k : {Case{"999999", "9999"}, Case{"5", "20000"}, Case{"1000000", "5"}}) {
    g->WriteToXML(el);
    el.WriteString("Rowcount", k.rows);
    el.WriteString("Colcount", k.cols);
    auto back = Fresh();
    EXPECT_ANY_THROW(back->Grid->ReadFromXML(el)) << k.rows << "x" << k.cols;
    EXPECT_EQ(back->Grid->RowCount(), 5);
    EXPECT_EQ(back->Grid->ColCount(), 3);
  }
  // A wide table within the bounds is read whole.
  g->WriteToXML(el);
  el.WriteString("Colcount", "400");
  auto back = Fresh();
  back->Grid->ReadFromXML(el);
  EXPECT_EQ(back->Grid->ColCount(), 400);
  EXPECT_EQ(back->Grid->Columns()->Count(), 400);
}

TEST_F(GridXmlTest, ARowCountBeyondTheStoredRowsIsRefusedBeforeTheTableGrows) {
  // A small element that announces a million rows builds no table of them.
  g->WriteToXML(el);
  const int stored = el.NodeByName("Rows").NodeCount();
  el.WriteString("Rowcount", "1000000");
  auto back = Fresh();
  EXPECT_ANY_THROW(back->Grid->ReadFromXML(el));
  EXPECT_EQ(back->Grid->RowCount(), 5);
  // One row more than stored is refused as well; the stored count reads.
  el.WriteString("Rowcount", std::to_string(stored + 1));
  EXPECT_ANY_THROW(Fresh()->Grid->ReadFromXML(el));
  el.WriteString("Rowcount", std::to_string(stored));
  auto ok = Fresh();
  ok->Grid->ReadFromXML(el);
  EXPECT_EQ(ok->Grid->RowCount(), stored);
}

TEST_F(GridXmlTest, AChildNodesTableWithoutItsInheritedRowsReads) {
  // A case stores only the rows that differ from its configuration's: the
  // title row and equal rows are left out and read from the table as the
  // configuration left it. Beyond its highest row and that table, a count
  // is still refused.
  FillSample(g);
  g->WriteToXML(el);
  auto parent = Fresh();
  FillSample(parent->Grid);
  TXmlNode rows = el.NodeByName("Rows");
  rows.NodeRemove(rows.Nodes(0)); // the title row
  rows.NodeRemove(rows.Nodes(0)); // data row 1, as inherited
  g->SetRowCount(6);
  el.WriteString("Rowcount", "6");
  rows.NodeNew("Row5").SetValue("9;new;1");
  parent->Grid->ReadFromXML(el);
  ASSERT_EQ(parent->Grid->RowCount(), 6);
  EXPECT_EQ(parent->Grid->Cells(1, 1), "first");
  EXPECT_EQ(parent->Grid->Cells(1, 5), "new");
  el.WriteString("Rowcount", "7");
  EXPECT_ANY_THROW(Fresh()->Grid->ReadFromXML(el));
}

TEST_F(GridXmlTest, AGridInsideAFieldFormRoundTrips) {
  FillSample(g);
  TXmlNode formNode = doc.New("CompForm");
  form->WriteToXML(formNode);
  TXmlNode fld = formNode.NodeByAttribute("INumFld", "ID", "Table");
  ASSERT_TRUE(fld);
  EXPECT_EQ(fld.AttributeByName("ClassName"), "TNumGrid");
  auto back = Fresh();
  EXPECT_TRUE(back->ReadFromXML(formNode, true));
  EXPECT_EQ(back->ReadResultCode, rrcOk);
  g->SetCells(1, 3, "semicolon"); // as stored
  EXPECT_EQ(DataRows(back->Grid), DataRows(g));
  EXPECT_TRUE(zol::DialogLog().empty());
}

// ---- comparison and value text ------------------------------------------------------------

TEST_F(GridXmlTest, XmlValueChangedComparesWithoutChangingAnything) {
  FillSample(g);
  g->WriteToXML(el);
  EXPECT_FALSE(g->XmlValueChanged(el)); // the cell without its ";" is what is stored

  g->SetCells(0, 2, "9");
  EXPECT_TRUE(g->XmlValueChanged(el));
  g->WriteToXML(el);
  EXPECT_FALSE(g->XmlValueChanged(el));

  col(g, 2)->SetUnitSystem(usSI);
  EXPECT_TRUE(g->XmlValueChanged(el));
  g->WriteToXML(el);
  col(g, 0)->SetStringCol(true);
  EXPECT_TRUE(g->XmlValueChanged(el));
  g->WriteToXML(el);
  g->SetRowCount(5);
  EXPECT_TRUE(g->XmlValueChanged(el));
  g->WriteToXML(el);
  g->SetColCount(4);
  EXPECT_TRUE(g->XmlValueChanged(el));
  g->WriteToXML(el);

  // Stored titles never count, and the query writes none of them into the grid.
  g->ReadColTitlesFromStream = true;
  el.NodeByName("Rows").Nodes(0).SetValue("a;b;c;d");
  std::vector<std::string> before = g->Rows(0);
  EXPECT_FALSE(g->XmlValueChanged(el));
  EXPECT_EQ(g->Rows(0), before);
  EXPECT_EQ(col(g, 0)->Title()->Caption(), "Title 0,1\r\nTitle 0,2");
}

TEST_F(GridXmlTest, AGridEqualsItsElementAlsoAfterTheDocumentIsSavedAndReloaded) {
  // The XML reader turns a lone CR into an LF, which may not count as a
  // change of the grid that was written; a row of blanks reads back as it is.
  struct Case {
    int cols;
    std::vector<std::string> cells; // data row 1
  };
  const Case cases[] = {{3, {"1", "c\rd", "2"}},
                        {3, {"1", "end\r", "2"}},
                        {3, {"1", "a\r\nb", "2"}},
                        {3, {"1", "x\ny", "2"}},
                        {1, {"   "}},
                        {1, {" \t "}}};
  for (const Case& k : cases) {
    auto form2 = Fresh();
    TNumGrid* h = form2->Grid;
    h->SetColCount(k.cols);
    h->SetRowCount(2);
    for (int c = 0; c < k.cols; ++c)
      col(h, c)->SetStringCol(true);
    for (int c = 0; c < k.cols; ++c)
      h->SetCells(c, 1, k.cells[c]);
    TXmlDocument d;
    TXmlNode e = d.New("INumFld");
    h->WriteToXML(e);
    EXPECT_FALSE(h->XmlValueChanged(e)) << k.cells[k.cols > 1 ? 1 : 0];
    TXmlDocument reloaded;
    reloaded.ReadFromString(d.WriteToString(false));
    EXPECT_FALSE(h->XmlValueChanged(reloaded.Root())) << k.cells[k.cols > 1 ? 1 : 0];
    // A real change still counts against either element, emptying a row of
    // blanks too.
    h->SetCells(0, 1, k.cols == 1 ? "" : "changed");
    EXPECT_TRUE(h->XmlValueChanged(e));
    EXPECT_TRUE(h->XmlValueChanged(reloaded.Root()));
  }
  // The stored format is unchanged: a lone CR is written as it is and read
  // back as the LF the reader makes of it.
  g->SetColCount(2);
  col(g, 1)->SetStringCol(true);
  g->SetCells(1, 1, "c\rd");
  g->WriteToXML(el);
  EXPECT_EQ(el.FindNode("Rows/Row1").Value().substr(el.FindNode("Rows/Row1").Value().find(';')),
            ";c\rd");
  TXmlDocument reloaded;
  reloaded.ReadFromString(doc.WriteToString(false));
  auto back = Fresh();
  back->Grid->SetColCount(2);
  col(back->Grid, 1)->SetStringCol(true);
  back->Grid->ReadFromXML(reloaded.Root());
  EXPECT_EQ(back->Grid->Cells(1, 1), "c\nd");
  EXPECT_FALSE(g->XmlValueChanged(reloaded.Root()));
}

TEST_F(GridXmlTest, MissingPartsOfTheElementCountOnlyAfterAnAcceptedChange) {
  const char* parts[] = {"Colcount", "Rowcount", "Cols", "Cols/Units", "Cols/StringCols", "Rows"};
  for (const char* part : parts) {
    g->WriteToXML(el);
    TXmlNode n = el.FindNode(part);
    n.Parent().NodeRemove(n);
    g->ChangedAfterOK = false;
    EXPECT_FALSE(g->XmlValueChanged(el)) << part;
    g->ChangedAfterOK = true;
    EXPECT_TRUE(g->XmlValueChanged(el)) << part;
  }
  // A present part that differs counts either way.
  g->WriteToXML(el);
  el.WriteString("Rowcount", "77");
  el.NodeByName("Cols").NodeRemove(el.FindNode("Cols/Units"));
  g->ChangedAfterOK = false;
  EXPECT_TRUE(g->XmlValueChanged(el));
}

TEST_F(GridXmlTest, XmlValueChangedRunsTheWriteHookOnlyForADifference) {
  int calls = 0;
  g->OnXmlWriteValueChanged = [&](TObject*, TXmlNode) { ++calls; };
  g->WriteToXML(el); // empty element: Rows missing, nothing accepted
  EXPECT_EQ(calls, 0);
  g->WriteToXML(el);
  EXPECT_EQ(calls, 0);
  g->SetCells(1, 1, "4");
  g->WriteToXML(el);
  EXPECT_EQ(calls, 1);
  g->SetEnforceXMLchanged(true);
  g->WriteToXML(el);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(g->EnforceXMLchanged());
}

TEST_F(GridXmlTest, ValueTextListsStoredRowsUpTo120Characters) {
  g->SetColCount(2);
  g->SetRowCount(2);
  col(g, 0)->Title()->SetCaption("A");
  col(g, 1)->Title()->SetCaption("B\r\nC");
  g->SetCells(0, 1, "1");
  g->SetCells(1, 1, "2");
  g->WriteToXML(el);
  EXPECT_EQ(g->GetXMLValueText(el), "Row0:A;B C; Row1:1;2");

  g->SetRowCount(30);
  g->WriteToXML(el);
  std::string t = g->GetXMLValueText(el);
  EXPECT_EQ(t.size(), 123u);
  EXPECT_EQ(t.substr(120), "...");
  EXPECT_EQ(t.substr(0, 20), "Row00:A;B C; Row01:1");

  TXmlNode empty = doc.New("INumFld");
  EXPECT_EQ(g->GetXMLValueText(empty), "<no value>");
}

// ---- binary field stream -------------------------------------------------------------------

TEST_F(GridStreamTest, RoundTripKeepsCellsUnitsTextColumnsAndTheFollowingValue) {
  FillSample(g);
  g->SetStreamReadVisibleandEnabled(true);
  g->SetVisible(false);
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  w.WriteInteger(4711); // the next field's value

  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->SetStreamReadVisibleandEnabled(true);
  h->SetRowCount(7);
  int reads = 0;
  h->OnAfterRead = [&](TObject*) { ++reads; };
  h->ReadfromStream(&r);
  EXPECT_EQ(r.ReadInteger(), 4711);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(h->RowCount(), 4);
  EXPECT_EQ(DataRows(h), DataRows(g));
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_EQ(col(h, 2)->UnitSystem(), usImperial);
  EXPECT_FALSE(h->Visible());
  EXPECT_FALSE(h->HasChanged()); // the snapshot is taken after reading
  EXPECT_FALSE(h->ReadingFromStream);
}

TEST_F(GridStreamTest, StreamLayoutIsCountsRunsCellsAndTwoBooleans) {
  g->SetColCount(2);
  g->SetRowCount(2);
  col(g, 1)->SetStringCol(true);
  g->SetCells(1, 1, "x");
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  s.SetPosition(0);
  TReader r(&s);
  EXPECT_EQ(r.ReadInteger(), 2);
  EXPECT_EQ(r.ReadInteger(), 2);
  EXPECT_EQ(r.ReadInteger(), 0);
  EXPECT_EQ(r.ReadInteger(), 0);
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadString(), g->Cells(0, 0));
  EXPECT_EQ(r.ReadString(), g->Cells(1, 0));
  EXPECT_EQ(r.ReadString(), g->Cells(0, 1));
  EXPECT_EQ(r.ReadString(), "x");
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(s.Position(), s.Size());
}

TEST_F(GridStreamTest, OlderStreamsWithoutColumnRunsTakeTextColumnsFromTheFormats) {
  TMemoryStream s;
  TWriter w(&s);
  w.WriteInteger(3); // rows
  w.WriteInteger(2); // cols, no unit or text-column runs
  for (const char* t : {"T0", "T1", "1.5", "abc", "2", "def"})
    w.WriteString(t);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  w.WriteString("next");
  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->ColFormats()->Clear();
  h->ColFormats()->Add("###0.000");
  h->ColFormats()->Add("String!");
  h->ReadfromStream(&r);
  EXPECT_EQ(r.ReadString(), "next");
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_EQ(h->Rows(1), (std::vector<std::string>{col(h, 0)->FormatValue(1, true, 1.5), "abc"}));
  EXPECT_EQ(h->Rows(2)[1], "def");
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(GridStreamTest, ACheckBoxColumnStaysATextColumnWhateverItsFormatSays) {
  // An older stream: no text-column flags, and a format that names no text
  // column. The marks are read as marks, not refused as numbers.
  TMemoryStream s;
  TWriter w(&s);
  w.WriteInteger(3);
  w.WriteInteger(2);
  for (const char* t : {"T0", "T1", "1.5", "TRUE", "2", "FALSE"})
    w.WriteString(t);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->SetColCount(2);
  col(h, 1)->SetCheckBoxCol(true);
  h->ReadfromStream(&r);
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_TRUE(h->CheckedStatus(1, 1));
  EXPECT_FALSE(h->CheckedStatus(1, 2));
  EXPECT_TRUE(zol::DialogLog().empty());
  col(h, 1)->SetStringCol(false);
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_EQ(h->Cells(1, 1), "TRUE");
}

TEST_F(GridStreamTest, IgnoredCountsReadWhatFitsAndSkipTheRest) {
  FillSample(g);
  col(g, 1)->Title()->SetCaption("Label");
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  w.WriteString("after");
  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  TNumGrid* h = back->Grid;
  h->IgnoreRowCountRead = true;
  h->IgnoreColCountRead = true;
  h->IgnoreColPropsRead = true;
  h->ReadColTitlesFromStream = true;
  h->SetColCount(2);
  h->SetRowCount(3);
  col(h, 0)->SetUnitSystem(usImperial);
  col(h, 1)->SetStringCol(true);
  h->ReadfromStream(&r);
  EXPECT_EQ(r.ReadString(), "after");
  EXPECT_EQ(h->ColCount(), 2);
  EXPECT_EQ(h->RowCount(), 3);
  EXPECT_EQ(col(h, 0)->UnitSystem(), usImperial);
  EXPECT_TRUE(col(h, 1)->StringCol());
  EXPECT_EQ(col(h, 1)->Title()->Caption(), "Label");
  EXPECT_EQ(h->Cells(1, 2), "two\r\nlines");
}

TEST_F(GridStreamTest, SkipReadsPastTheValue) {
  FillSample(g);
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  w.WriteInteger(-3);
  s.SetPosition(0);
  TReader r(&s);
  auto other = Fresh();
  std::vector<std::string> before = other->Grid->Rows(1);
  other->Grid->SkipfromStream(&r);
  EXPECT_EQ(r.ReadInteger(), -3);
  EXPECT_EQ(other->Grid->Rows(1), before);
}

TEST_F(GridStreamTest, DamagedCountsAreReadErrors) {
  for (int rows : {0, 1, -4, 50000000}) {
    TMemoryStream s;
    TWriter w(&s);
    w.WriteInteger(rows);
    w.WriteInteger(2);
    s.SetPosition(0);
    TReader r(&s);
    auto back = Fresh();
    EXPECT_THROW(back->Grid->ReadfromStream(&r), EReadError) << rows;
    EXPECT_GE(back->Grid->RowCount(), 2);
    EXPECT_FALSE(back->Grid->ReadingFromStream);
  }
}

TEST_F(GridStreamTest, CountsBeyondTheStoredCellsAreRefusedBeforeTheTableGrows) {
  // Counts that a damaged stream announces: more cells than the bytes after
  // them can hold, or more columns than any table has. The grid keeps its
  // size instead of allocating the announced table.
  struct Case {
    int rows, cols;
  };
  for (const Case& k : {Case{100000, 3}, Case{999999, 9999}, Case{3, 20000}, Case{40, 40}}) {
    TMemoryStream s;
    TWriter w(&s);
    w.WriteInteger(k.rows);
    w.WriteInteger(k.cols);
    for (int i = 0; i < 500; ++i)
      w.WriteString("1");
    s.SetPosition(0);
    TReader r(&s);
    auto back = Fresh();
    EXPECT_THROW(back->Grid->ReadfromStream(&r), EReadError) << k.rows << "x" << k.cols;
    EXPECT_EQ(back->Grid->RowCount(), 5);
    EXPECT_EQ(back->Grid->ColCount(), 3);
    s.SetPosition(0);
    TReader skip(&s);
    EXPECT_THROW(back->Grid->SkipfromStream(&skip), EReadError);
  }
}

TEST_F(GridStreamTest, AWideTableRoundTrips) {
  g->SetColCount(300);
  g->SetRowCount(3);
  for (int c = 0; c < 300; ++c)
    g->SetDValues(c, 2, c + 0.5);
  TMemoryStream s;
  TWriter w(&s);
  g->WritetoStream(&w);
  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  back->Grid->ReadfromStream(&r);
  EXPECT_EQ(back->Grid->ColCount(), 300);
  EXPECT_EQ(back->Grid->Columns()->Count(), 300);
  EXPECT_EQ(DataRows(back->Grid), DataRows(g));
  EXPECT_EQ(back->Grid->Cells(299, 0), g->Cells(299, 0));
}

TEST_F(GridStreamTest, AGridInsideAFieldFormStreamRoundTrips) {
  FillSample(g);
  TMemoryStream s;
  TWriter w(&s);
  form->WritetoStream(&w);
  s.SetPosition(0);
  TReader r(&s);
  auto back = Fresh();
  EXPECT_TRUE(back->ReadfromStream(&r, true));
  EXPECT_EQ(back->ReadResultCode, rrcOk);
  EXPECT_EQ(DataRows(back->Grid), DataRows(g));
}

// A table read back in the unit system it was stored in: a later switch of
// units keeps what every cell means, also when the reading grid had never
// been given a unit system before (its first assignment would not convert).
TEST_F(GridPersistTest, AStoredUnitSystemIsTheOneALaterSwitchConvertsFrom) {
  FillSample(g); // pressures shown in psi
  for (bool xml : {true, false}) {
    SCOPED_TRACE(xml ? "field XML" : "field stream");
    auto back = Fresh();
    TNumGrid* h = back->Grid;
    col(h, 2)->SetParType(ptPress);
    ASSERT_FALSE(col(h, 2)->UnitSystemSet);
    TMemoryStream s;
    TWriter w(&s);
    if (xml) {
      g->WriteToXML(el);
      h->ReadFromXML(el);
    } else {
      g->WritetoStream(&w);
      s.SetPosition(0);
      TReader r(&s);
      h->ReadfromStream(&r);
    }
    EXPECT_EQ(col(h, 2)->UnitSystem(), usImperial);
    EXPECT_EQ(h->Cells(2, 2), g->Cells(2, 2));
    h->SetUnitSystem(usSI);
    // What the psi text meant, now shown in bar.
    const double meant = static_cast<double>(g->DValues(2, 2));
    EXPECT_NEAR(meant, 2e5, 50.0);
    EXPECT_NEAR(static_cast<double>(h->DValues(2, 2)), meant, 1e-6);
    EXPECT_NEAR(static_cast<double>(h->CValues(2, 2)), meant / 1e5, 1e-12);
    EXPECT_NE(h->Cells(2, 2), g->Cells(2, 2));
  }
}

// ---- report lines --------------------------------------------------------------------------

TEST_F(GridReportTest, FixedWidthColumnsAlignByTheirColumnAlignment) {
  g->SetRowCount(3);
  col(g, 0)->SetAlignment(taLeftJustify);
  col(g, 0)->Title()->SetCaption("Name");
  col(g, 1)->Title()->SetCaption("Value\r\nkg/s");
  col(g, 0)->SetStringCol(true);
  g->SetCells(0, 1, "fan");
  g->SetCells(1, 1, "12.5");
  g->SetCells(0, 2, "a very long name text");
  g->SetCells(1, 2, "3");
  TStringList lines;
  lines.Add("before");
  g->AddToLines(&lines, {0, 1}, "  ", 12, true);
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines[0], "before");
  auto blanks = [](int n) { return std::string(n, ' '); };
  // Left-aligned "Name" fills 12, the separator 2, the right-aligned title 12.
  EXPECT_EQ(lines[1], "Name" + blanks(8) + "  " + blanks(1) + "Value||kg/s");
  EXPECT_EQ(lines[2], "fan" + blanks(9) + "  " + blanks(8) + "12.5");
  EXPECT_EQ(lines[2].size(), 26u); // the second field ends at character 26
  EXPECT_EQ(lines[3], "a very long name text" + blanks(2) + blanks(11) + "3"); // not cut
}

TEST_F(GridReportTest, FreeWidthFollowsTheTitleAndCentredColumnsPadRight) {
  g->SetRowCount(2);
  col(g, 0)->Title()->SetCaption("Nr");
  col(g, 2)->Title()->SetCaption("Pressure ratio");
  col(g, 2)->SetAlignment(taCenter);
  g->SetCells(0, 1, "1");
  g->SetCells(2, 1, "2.5");
  TStringList lines;
  // Columns come in index order; an index past the table is left out.
  g->AddToLines(&lines, {2, 0, 9}, "|", 8, false);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "Nr|Pressure ratio");
  EXPECT_EQ(lines[1], " 1|2.5     ");
}

} // namespace
