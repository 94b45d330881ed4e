// Maps embedded in the project document: every map class through its XML and
// back to 15 digits, the element layout, tolerant reading (names in any
// case, commas), the keep/delete rules of the component node, the failures
// that leave a map unloaded, and the map grid element.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "platform/Grids.h"

using namespace maps_test;

namespace {

// Passed to the writing and the reading compressor map alike. Each keyword becomes the ID of a
// CrossTable element, so both sides need the same list.
const std::vector<std::string> kCompKw{"Mass Flow", "Efficiency", "Pressure Ratio"};

// Values with all their digits in use.
double Odd(int r, int c, int t) {
  // The square root gives decimals that do not end, so a writer that drops digits shows up. For r
  // = 1, c = 1, t = 1 the value is sqrt(3) * 2 / 4 - 0.1 = 0.766...
  return std::sqrt(2.0 + r) * (1 + c) / (3.0 + t) - 0.1 * c;
}

// Gives the map a rows by cols grid and fills only Ctable1; callers set the second and third
// tables and the stall or pressure lines themselves. Indices start at 1, so the argument values
// are 1/7, 2/7, ... across the columns and 0.8333, 1.1667, ... down the rows.
template <typename T> void FillAll(T& m, int rows, int cols) {
  std::vector<double> x, y;
  for (int c = 1; c <= cols; ++c)
    x.push_back(c / 7.0);
  for (int r = 1; r <= rows; ++r)
    y.push_back(0.5 + r / 3.0);
  FillGrid(m, x, y);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      m.Ctable1.Writable()[r][c] = Odd(r, c, 1);
  m.Description = "embedded map";
  // Slot 0 is only a filler, because the Reynolds pairs are read from index 1. The two pairs are
  // (1/30, 0.9876543210987) and (1/3, 1).
  m.RNI = {0, 1.0 / 30, 1.0 / 3};
  m.f_RNI = {0, 0.9876543210987, 1};
}

void ExpectNear15(double a, double b) {
  // The tolerance is relative above 1 and absolute below it: 8e-13 for 80, but 1e-14 for 0.03.
  // Rounding to 15 significant digits changes a value by at most 5e-15 of itself and passes;
  // rounding to 14 can fail.
  EXPECT_NEAR(a, b, 1e-14 * std::max(1.0, std::abs(b)));
}

// The member order matters: node is a handle into doc, so doc has to be built first and destroyed
// last. The dialog log lasts for a whole test, so tests with several cases clear it in between.
struct MapXmlTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  TXmlDocument doc;
  TXmlNode node = doc.New("Compressor");
};

// The map goes from its arrays into its own MapXmlDoc, from there under the component node, then
// through text into a second map. SaveMapToLocalModelXml has to come before WriteMapToXml, which
// writes nothing for a map without that document.
TEST_F(MapXmlTest, CompressorThroughTheComponentNodeAndBack) {
  TCompressorMap a(mtCompressor, nullptr, kCompKw, "", "Compressor Map");
  FillAll(a, 4, 3);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      // Row 1 holds 18, 16, 14. The stall flow set below is 15 * r, halfway between columns 2 and
      // 3 in each row, and that fixes the Beta_stall expected after reading.
      a.Ctable1.Writable()[r][c] = 20 * (1 - 0.1 * c) * r; // flow falls with beta
      a.Ctable2.Writable()[r][c] = Odd(r, c, 2);
      a.Ctable3.Writable()[r][c] = 1 + r * c / 3.0;
    }
  for (int r = 1; r <= 4; ++r) {
    a.Wc_stall.Writable()[r] = 20 * (1 - 0.25) * r;
    a.PR_stall.Writable()[r] = 1 + r / 1.7;
  }
  a.SaveMapToLocalModelXml();
  a.WriteMapToXml(node, "Map", true);
  const TXmlNode el = node.NodeByName("TMap");
  ASSERT_TRUE(el);
  EXPECT_EQ(el.AttributeByName("MapCodeStr"), "99");
  EXPECT_EQ(el.AttributeByName("ClassName"), "TCompressorMap");
  EXPECT_EQ(el.AttributeByName("ID"), "Map");
  EXPECT_TRUE(el.HasAttribute("NoMSND"));
  EXPECT_EQ(el.NodeCount(), 6) << "Description, Reynolds, three cross tables, the surge line";

  // Through the document's text, as a saved project.
  TXmlDocument saved;
  saved.ReadFromString(doc.WriteToString(false));
  TCompressorMap b(mtCompressor, nullptr, kCompKw, "", "Compressor Map");
  b.ReadMapFromXml(saved.Root(), "Map");
  // Asserted, not just expected, because the comparisons below index arrays that are filled only
  // if the read succeeded. The row and column counts are asserted for the same reason.
  ASSERT_TRUE(b.MapLoaded);
  EXPECT_EQ(b.Description, "embedded map");
  for (int i = 1; i <= 2; ++i) {
    ExpectNear15(b.RNI[i], a.RNI[i]);
    ExpectNear15(b.f_RNI[i], a.f_RNI[i]);
  }
  ASSERT_EQ(b.Nrows, 4);
  ASSERT_EQ(b.Ncols, 3);
  for (int r = 1; r <= 4; ++r) {
    ExpectNear15(b.Yin[r], a.Yin[r]);
    ExpectNear15(b.Wc_stall[r], a.Wc_stall[r]);
    ExpectNear15(b.PR_stall[r], a.PR_stall[r]);
    // Beta_stall is never set on the first map; the reader finds it by locating the stall flow in
    // the flow table. 15 * r lies midway between 16 * r and 14 * r, so the result is 2.5/7 =
    // 0.357. The pressure ratios set for the stall line would give another position, so the flow
    // decides. The wider tolerance allows for the interpolation.
    EXPECT_NEAR(b.Beta_stall[r], a.Xin[2] + 0.5 * (a.Xin[3] - a.Xin[2]), 1e-12);
    for (int c = 1; c <= 3; ++c) {
      ExpectNear15(b.Xin[c], a.Xin[c]);
      ExpectNear15(b.Ctable1[r][c], a.Ctable1[r][c]);
      ExpectNear15(b.Ctable2[r][c], a.Ctable2[r][c]);
      ExpectNear15(b.Ctable3[r][c], a.Ctable3[r][c]);
    }
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// The turbine, propeller and one-argument maps each carry extra data of a different shape: two
// pressure lines, two static lines, or a single table of pairs.
TEST_F(MapXmlTest, TheOtherShapesThroughXmlAndBack) {
  TTurbineMap t(mtTurbine, nullptr, {"Mass Flow", "Efficiency", ""}, "", "T");
  FillAll(t, 3, 4);
  for (int r = 1; r <= 3; ++r) {
    t.PRmin_vals.Writable()[r] = 1.2 + r / 9.0;
    t.PRmax_vals.Writable()[r] = 5 + r / 7.0;
  }
  TPropellerMap p(mtPropeller, nullptr, {"Advance Ratio", "Efficiency", "Power Coefficient"}, "",
                  "P");
  FillAll(p, 3, 2);
  for (int r = 1; r <= 3; ++r) {
    p.Cp_static.Writable()[r] = r / 30.0;
    p.CfCp_static.Writable()[r] = 2 - r / 11.0;
  }
  TMap1in_1out d(mtXY, nullptr, {"Wc - dPrel"}, "", "D");
  // The output is the square of the input at thirds, so 1/9 and 4/9 need all their digits as well.
  Fill1D(d, {0, 1.0 / 3, 2.0 / 3, 1}, {0, 1.0 / 9, 4.0 / 9, 1});

  TTurbineMap t2(mtTurbine, nullptr, {"Mass Flow", "Efficiency", ""}, "", "T");
  TPropellerMap p2(mtPropeller, nullptr, {"Advance Ratio", "Efficiency", "Power Coefficient"}, "",
                   "P");
  TMap1in_1out d2(mtXY, nullptr, {"Wc - dPrel"}, "", "D");
  // All three elements are written under the same node and stay there, so by the last round the
  // reader must pick its map by id from among three. The calls go through TMap pointers, which
  // checks the common interface rather than each class.
  for (auto [from, to, id] : {std::tuple<TMap*, TMap*, const char*>{&t, &t2, "Map"},
                              {&p, &p2, "PropMap"},
                              {&d, &d2, "MapDpLoss1"}}) {
    from->SaveMapToLocalModelXml();
    from->WriteMapToXml(node, id, true);
    TXmlDocument saved;
    saved.ReadFromString(doc.WriteToString(true));
    to->ReadMapFromXml(saved.Root(), id);
    EXPECT_TRUE(to->MapLoaded) << id;
  }
  ASSERT_EQ(t2.Nrows, 3);
  for (int r = 1; r <= 3; ++r) {
    ExpectNear15(t2.PRmin_vals[r], t.PRmin_vals[r]);
    for (int c = 1; c <= 4; ++c) {
      ExpectNear15(t2.Ctable1[r][c], t.Ctable1[r][c]);
      // The turbine's third table is built by the reader from the two pressure lines. For r = 1, c
      // = 4: PRmin = 1.3111, PRmax = 5.1429 and Xin = 4/7, giving 1.3111 + 3.8317 * 4/7 = 3.5007.
      // A wrong PRmax would therefore show up here, although it is not compared directly.
      ExpectNear15(t2.Ctable3[r][c],
                   t.PRmin_vals[r] + (t.PRmax_vals[r] - t.PRmin_vals[r]) * t.Xin[c]);
    }
    ExpectNear15(p2.Cp_static[r], p.Cp_static[r]);
    ExpectNear15(p2.CfCp_static[r], p.CfCp_static[r]);
  }
  ASSERT_EQ(d2.Nrows, 4);
  for (int i = 1; i <= 4; ++i)
    ExpectNear15(d2.OutC1[i], d.OutC1[i]);
  EXPECT_TRUE(dialogs.Log().empty());
}

// Compares the exact text, so any change of element order, separator or number format fails here.
// WriteToXML is called directly on a bare node, which is why the element has a MapCodeStr but
// neither the ID nor the ClassName that WriteMapToXml's result carries.
TEST_F(MapXmlTest, ElementLayout) {
  TMap2in_1out m(mtGen2in1out, nullptr, {"Schedule"}, "", "Generic Schedule Map");
  FillGrid(m, {0, 0.5}, {1, 2});
  // The table is x + y with one row per y value: 1;1.5 for y = 1 and 2;2.5 for y = 2. The
  // description gets blanks at both ends to show that they are trimmed on writing.
  FillTable(m, m.Ctable1, [](double x, double y) { return x + y; });
  m.Description = " title ";
  TXmlDocument d;
  m.WriteToXML(d.New("TMap"));
  EXPECT_EQ(d.Root().WriteToString(false),
            "<TMap MapCodeStr=\"99\"><Description>title</Description>"
            "<Reynolds><Count>4</Count><Values>0.1;1;1;1</Values></Reynolds>"
            "<CrossTable ID=\"Schedule\" Xdim=\"2\" Ydim=\"2\">"
            "<Xvals>0;0.5&amp;#13;&amp;#10;</Xvals><Yvals>1;2&amp;#13;&amp;#10;</Yvals>"
            "<Tablevals>1;1.5;&amp;#13;&amp;#10;2;2.5&amp;#13;&amp;#10;</Tablevals>"
            "</CrossTable></TMap>");

  TMap1in_1out t(mtXY, nullptr, {"Wc - dPrel"}, "", "D");
  Fill1D(t, {0, 1}, {0.5, 2});
  TXmlDocument d1;
  t.WriteToXML(d1.New("TMap"));
  // A one-argument map stores each row as an input and output pair, here 0;0.5 and 1;2. Unlike the
  // CrossTable values, its last row is not followed by a line break.
  EXPECT_EQ(d1.Root().NodeByName("Table").WriteToString(false),
            "<Table ID=\"MapTable\" "
            "Nrows=\"2\"><Tablevals>0;0.5;&amp;#13;&amp;#10;1;2</Tablevals></Table>");
}

// An embedded map element as another writer may have stored it.
const char* const kTolerant = R"(<Node><tmap id="Map" classname="TMap2in_1out" mapcodestr="99">
  <description>tolerant</description>
  <REYNOLDS><count>4</count><values>0,2;0,95;2;1</values></REYNOLDS>
  <crosstable id="Schedule" xdim="2" ydim="2">
    <XVALS>0;0,5&#13;&#10;</XVALS><yvals>1;2</yvals>
    <TableVals>1;1,5;
      2;2,5</TableVals>
  </crosstable></tmap></Node>)";

// Values are separated by semicolons, so a comma inside one is a decimal sign: "0,2;0,95;2;1"
// gives the pairs (0.2, 0.95) and (2, 1). Line breaks and indentation between the values have to
// be ignored.
TEST_F(MapXmlTest, NamesInAnyCaseAndCommasAreRead) {
  TXmlDocument d;
  d.ReadFromString(kTolerant);
  TMap2in_1out m(mtGen2in1out, nullptr, {"Schedule"}, "", "G");
  EXPECT_TRUE(m.ReadMapFromXml(d.Root(), "Map"));
  ASSERT_TRUE(m.MapLoaded);
  EXPECT_EQ(m.Description, "tolerant");
  EXPECT_EQ(m.RNI[1], 0.2);
  EXPECT_EQ(m.f_RNI[1], 0.95);
  EXPECT_EQ(m.Xin[2], 0.5);
  EXPECT_EQ(m.Ctable1[2][2], 2.5);
  EXPECT_TRUE(dialogs.Log().empty());

  TMap2in_1out other(mtGen2in1out, nullptr, {"Schedule"}, "", "G");
  // The result is true although no map was read: it only says that no element failed. Callers have
  // to look at MapLoaded to know whether there is a map.
  EXPECT_TRUE(other.ReadMapFromXml(d.Root(), "CtrlMap"));
  EXPECT_FALSE(other.MapLoaded) << "no element of that name: nothing changes";
  EXPECT_EQ(other.MapXmlDoc, nullptr);
}

// The text in from must match kTolerant letter for letter, and only its first occurrence is
// replaced. The help number is compared only when a message is expected.
struct XmlFail {
  const char* what;
  std::string from, to; // replaced in kTolerant
  std::string message;  // of the last dialog, "" for none
  int help;
};

TEST_F(MapXmlTest, ElementsThatLeaveTheMapUnloaded) {
  const std::string id = "XML file \"\"";
  // Each case spoils one aspect of a valid 2 x 2 element. Dropping one table value leaves three
  // where 2 * 2 = 4 are needed. The case with a count of 2 agrees with its own data and is still
  // refused, so four Reynolds numbers are a minimum, whatever the count says. A Reynolds value
  // that is no number is refused without a dialog.
  const XmlFail cases[] = {
      {"code with blank", "mapcodestr=\"99\"", "mapcodestr=\"99 \"",
       "Invalid first line map code string: \"99 \"\r\nin " + id +
           "\r(should be an integer usually 99)",
       81205},
      {"three Reynolds values", "0,2;0,95;2;1", "0,2;0,95;2",
       "Not enough parameters in Reynolds index \r\ndata array in " + id, 0},
      {"fewer than four, as counted", "<count>4</count><values>0,2;0,95;2;1",
       "<count>2</count><values>0,2;0,95",
       "Not enough parameters in Reynolds index \r\ndata array in " + id, 0},
      {"a Reynolds value that is no number", "0,95;2;1", "x;2;1", "", 0},
      {"too few values", "2;2,5</TableVals>", "2</TableVals>",
       "Not enough parameters in \"Function Values\" table \r\nin crosstable " + id, 0},
      {"a value that is no number", "2;2,5</TableVals>", "2;two</TableVals>",
       "Parsing string to float in \"Function Values\" table \r\nin crosstable " + id + " failed!",
       0},
      {"too few arguments", "<yvals>1;2</yvals>", "<yvals>1</yvals>",
       "Not enough parameters in \"Y (Parameter) Values\" array \r\nin crosstable " + id, 0},
      {"no columns", "xdim=\"2\"", "xdim=\"0\"",
       "Nr of crosstable columns (=0) invalid/wrong map format\r\n\r\n in " + id + ".", 0},
      {"more columns than the arrays hold", "xdim=\"2\"", "xdim=\"41\"",
       "Nr of crosstable columns (=41) invalid/wrong map format\r\n\r\n in " + id + ".", 0},
      {"more rows than the arrays hold", "ydim=\"2\"", "ydim=\"151\"",
       "Nr of crosstable rows (=151) invalid/wrong map format\r\n\r\n in " + id + ".", 0},
      {"rows beyond any count", "ydim=\"2\"", "ydim=\"2147483647\"",
       "Nr of crosstable rows (=2147483647) invalid/wrong map format\r\n\r\n in " + id + ".", 0},
      {"negative columns", "xdim=\"2\"", "xdim=\"-2\"",
       "Nr of crosstable columns (=-2) invalid/wrong map format\r\n\r\n in " + id + ".", 0},
  };
  for (const XmlFail& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the case that expects no dialog would find those of the cases before it.
    zol::ClearDialogLog();
    std::string text = kTolerant;
    const size_t p = text.find(c.from);
    // Stops the test if kTolerant was edited and no longer holds the text to replace;
    // string::replace would throw on npos.
    ASSERT_NE(p, std::string::npos);
    text.replace(p, c.from.size(), c.to);
    TXmlDocument d;
    d.ReadFromString(text);
    // A map loaded before: a refused element leaves it as it was or empty,
    // never with the counts the element announced.
    TMap2in_1out m(mtGen2in1out, nullptr, {"Schedule"}, "", "G");
    // The 3 x 4 size differs from the 2 x 2 in the element and from the spoiled counts, so the
    // check below can tell whose counts the map ended up with.
    FillAll(m, 3, 4);
    m.ReadMapFromXml(d.Root(), "Map");
    EXPECT_FALSE(m.MapLoaded);
    EXPECT_TRUE((m.Nrows == 3 && m.Ncols == 4) || (m.Nrows == 0 && m.Ncols == 0))
        << m.Nrows << " x " << m.Ncols;
    // Written back as the form's OK does: the table stays within its arrays.
    m.SaveMapToLocalModelXml();
    const TXmlNode written = m.MapXmlDoc->Root().NodeByName("CrossTable");
    ASSERT_TRUE(written);
    EXPECT_EQ(written.AttributeByName("Xdim"), IntToStr(m.Ncols));
    EXPECT_EQ(written.AttributeByName("Ydim"), IntToStr(m.Nrows));
    if (c.message.empty()) {
      EXPECT_TRUE(dialogs.Log().empty());
    } else {
      ASSERT_FALSE(dialogs.Log().empty());
      // Only the last dialog is compared, so a reader that reports more than once still passes if
      // its final message is right.
      EXPECT_EQ(dialogs.Log().back().Text, c.message);
      EXPECT_EQ(dialogs.Log().back().HelpContext, c.help);
    }
  }
}

// Differing arguments are a warning and not a failure: the map loads, with the grid of the first
// table valid for both.
TEST_F(MapXmlTest, UnequalGridsBetweenTablesWarnAsTheTextReaderDoes) {
  TMap2in_2out a(mtGen2in2out, nullptr, {"A", "B"}, "", "M");
  FillGrid(a, {0, 1}, {0, 1});
  a.SaveMapToLocalModelXml();
  TXmlNode root = a.MapXmlDoc->Root();
  TXmlNode second = root.NodeByAttribute("CrossTable", "ID", "B");
  // root and second are handles into the document held by a, so this edits the stored XML while
  // a's own arrays keep 0 and 1. ReadFromXML takes the map element itself, whereas ReadMapFromXml
  // searches for it by id below a parent node.
  second.WriteString("Xvals", "0;2");
  TMap2in_2out b(mtGen2in2out, nullptr, {"A", "B"}, "", "M");
  ASSERT_TRUE(b.ReadFromXML(root));
  EXPECT_TRUE(b.MapLoaded);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Column input values different for different crosstables in "
                                   "map XML file \"\"\r\n\r\nValues for 1st crosstable retained");
  EXPECT_EQ(b.Xin[2], 1.0);
}

TEST_F(MapXmlTest, SurgeLineAndPressureLineCounts) {
  TCompressorMap a(mtCompressor, nullptr, kCompKw, "", "C");
  FillAll(a, 3, 2);
  a.SaveMapToLocalModelXml();
  TXmlNode root = a.MapXmlDoc->Root();
  root.NodeByName("Table").SetAttribute("Nrows", "2");
  // Two rows and four numbers agree with each other, so the element is refused only because the
  // map has three speed lines.
  root.NodeByName("Table").WriteString("Tablevals", "1;2;3;4");
  TCompressorMap b(mtCompressor, nullptr, kCompKw, "", "C");
  EXPECT_FALSE(b.ReadFromXML(root));
  EXPECT_FALSE(b.MapLoaded);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Nr. of SurgeLine points does not correspond to nr. of speed "
                                   "lines\rin XML map XML file \"\"");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81209);

  TTurbineMap t(mtTurbine, nullptr, {"Mass Flow", "Efficiency", ""}, "", "T");
  FillAll(t, 3, 2);
  t.SaveMapToLocalModelXml();
  TXmlNode troot = t.MapXmlDoc->Root();
  // The PRmin line stays in place, so this shows that one line is not enough to build the
  // pressure-ratio table.
  troot.NodeRemove(troot.NodeByAttribute("Table", "ID", "PRmax"));
  // Drops the surge line message, so that the single dialog counted below is the turbine's.
  zol::ClearDialogLog();
  TTurbineMap t2(mtTurbine, nullptr, {"Mass Flow", "Efficiency", ""}, "", "T");
  EXPECT_FALSE(t2.ReadFromXML(troot)) << "no pressure line, no pressure-ratio table";
  EXPECT_FALSE(t2.MapLoaded);
  EXPECT_EQ(dialogs.Log().size(), 1u);
}

TEST_F(MapXmlTest, WritingKeepsOrDeletesTheElement) {
  // The form supplies the component number and name in the message checked below. The map keeps a
  // plain pointer to it, so the form is declared first and outlives the map.
  std::unique_ptr<TTestCompForm> form(NewComponent<TTestCompForm>(nullptr));
  TMap2in_1out m(mtHX, form.get(), {"Effectiveness"}, "", "HX");
  FillGrid(m, {0, 1}, {0, 1});
  m.SaveMapToLocalModelXml();
  TXmlNode deeper = node.NodeNew("Maps");
  m.WriteMapToXml(node, "Map", true);
  ASSERT_TRUE(node.NodeByName("TMap"));

  // A "File" map has no element: one found anywhere below is deleted.
  node.NodeRemove(node.NodeByName("TMap"));
  m.WriteMapToXml(deeper, "Map", true);
  ASSERT_TRUE(deeper.NodeByName("TMap"));
  // The call starts at node, but the element sits one level further down, under Maps. It can only
  // disappear if the search covers descendants as well as direct children.
  m.WriteMapToXml(node, "Map", false);
  EXPECT_FALSE(deeper.NodeByName("TMap"));

  // A local map that is not loaded is refused and its element deleted.
  m.WriteMapToXml(node, "Map", true);
  // Only the flag is cleared; the map still has its embedded document. That separates this
  // refusal, with its dialog, from the silent case of a map without a document.
  m.MapLoaded = false;
  m.WriteMapToXml(node, "Map", true);
  EXPECT_FALSE(node.NodeByName("TMap"));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Cannot write map to xml in component Nr. 2 Component: Compressor1,\r\nno map loaded");

  // Without an embedded document the node is left alone.
  m.WriteMapToXml(node, "Map2", true);
  TMap2in_1out bare(mtHX, nullptr, {"Effectiveness"}, "", "HX");
  // Taken after all the earlier writes, so any difference would come from the bare map alone.
  const std::string before = doc.WriteToString(false);
  bare.WriteMapToXml(node, "Map", true);
  EXPECT_EQ(doc.WriteToString(false), before);
}

// ---- map grids -----------------------------------------------------------------------------

TMap2in_1out* NewCellMap(TMaptype t, TFieldForm* f, const std::vector<std::string>& kw,
                         const std::string& file, const std::string& name) {
  // Handed to the grid readers, which call it to create the map for a cell. The objects end up as
  // raw pointers in the grid, and the tests delete them from there.
  return new TMap2in_1out(t, f, kw, file, name);
}

// Adds a grid of 3 columns and 2 rows whose name becomes the ID of the stored TMapGrid element.
// Tests that need a fresh grid call TearDown, reset the pointer and call SetUp again, in that
// order.
struct MapGridTest : MapXmlTest {
  std::unique_ptr<TStringGrid> grid{new TStringGrid(nullptr)};
  void SetUp() override {
    grid->SetName("ScheduleGrid");
    grid->SetColCount(3);
    grid->SetRowCount(2);
  }
  // Deletes the cell maps but leaves the old pointers in the grid. After a call by hand the grid
  // must be replaced, because the framework calls this again at the end of the test and would
  // delete them twice.
  void TearDown() override {
    for (int c = 0; c < grid->ColCount(); ++c)
      for (int r = 0; r < grid->RowCount(); ++r)
        delete grid->Objects(c, r);
  }
  // Takes the column before the row. The table holds v + x + y on axes of 0 and 1, so its corners
  // run from v to v + 2, and v tells the cells apart after reading.
  TMap2in_1out* Cell(int c, int r, double v) {
    auto* m = NewCellMap(mtGen2in1out, nullptr, {"Schedule"}, "", "Power Schedule Map");
    FillGrid(*m, {0, 1}, {0, 1});
    FillTable(*m, m->Ctable1, [v](double x, double y) { return v + x + y; });
    grid->SetObjects(c, r, m);
    grid->SetCells(c, r, "cell");
    return m;
  }
};

TEST_F(MapGridTest, CellMapsThroughTheGridElementAndBack) {
  // Filled with column 2 before column 1, so the stored order checked below comes from the walk
  // through the grid and not from the order of filling.
  Cell(2, 1, 10);
  Cell(1, 1, 20);
  Cell(1, 0, 30)->MapLoaded = false; // unloaded cells are not stored
  TXmlDocument gridDoc;
  SaveMapGridToXml(gridDoc, grid.get(), "TMap2in_1out");
  WriteMapGridToModelXml(node, grid.get(), mtGen2in1out, true, gridDoc, "TMap2in_1out");
  const TXmlNode el = node.NodeByName("TMapGrid");
  ASSERT_TRUE(el);
  EXPECT_EQ(el.AttributeByName("ID"), "ScheduleGrid");
  EXPECT_EQ(el.AttributeByName("ClassName"), "TMap2in_1out");
  EXPECT_EQ(el.AttributeByName("MapType"), "mtGen2in1out");
  ASSERT_EQ(el.NodeCount(), 2);
  EXPECT_EQ(el.Nodes(0).AttributeByName("Col"), "1") << "column by column";
  EXPECT_EQ(el.Nodes(1).AttributeByName("Col"), "2");

  // Into a new grid whose cell (1, 1) holds an object of another class.
  std::unique_ptr<TStringGrid> g2(new TStringGrid(nullptr));
  g2->SetName("ScheduleGrid");
  g2->SetColCount(2);
  g2->SetRowCount(2);
  // The reader has to put a map of the requested class in place of this object; the casts below
  // would otherwise give null.
  g2->SetObjects(1, 1, new TMap1in_1out(mtXY, nullptr, {"x"}, "", "wrong"));
  TXmlDocument gd2;
  EXPECT_EQ(LoadMapGridFromModelXml(node, gd2, g2.get(), "Power Schedule Map", "TMap2in_1out",
                                    NewCellMap, mtGen2in1out, {"Schedule"}, nullptr),
            0)
      << "every cell map read";
  EXPECT_EQ(g2->ColCount(), 3) << "grown to the stored cells";
  auto* m11 = dynamic_cast<TMap2in_1out*>(g2->Objects(1, 1));
  auto* m21 = dynamic_cast<TMap2in_1out*>(g2->Objects(2, 1));
  ASSERT_NE(m11, nullptr);
  ASSERT_NE(m21, nullptr);
  EXPECT_EQ(m11->ClassName(), "TMap2in_1out");
  EXPECT_TRUE(m11->MapLoaded && m21->MapLoaded);
  // Written with v = 20, the far corner is 20 + 1 + 1 = 22. The near corner of the other cell is
  // 10 + 0 + 0 = 10.
  EXPECT_EQ(m11->Ctable1[2][2], 22);
  EXPECT_EQ(m21->Ctable1[1][1], 10);
  EXPECT_EQ(g2->Cells(2, 1), "Power Schedule Map");
  // TearDown only covers the fixture's own grid, so the maps in this second one are deleted here.
  for (int c = 0; c < g2->ColCount(); ++c)
    for (int r = 0; r < g2->RowCount(); ++r)
      delete g2->Objects(c, r);

  // A grid that is not local loses its element; an empty one too.
  WriteMapGridToModelXml(node, grid.get(), mtGen2in1out, false, gridDoc, "TMap2in_1out");
  EXPECT_FALSE(node.NodeByName("TMapGrid"));
  // Puts the element back, so that the last call has something to delete. With the local flag
  // still true, it is the emptied grid document that causes the deletion.
  WriteMapGridToModelXml(node, grid.get(), mtGen2in1out, true, gridDoc, "TMap2in_1out");
  gridDoc.Root().DeleteChildren();
  WriteMapGridToModelXml(node, grid.get(), mtGen2in1out, true, gridDoc, "TMap2in_1out");
  EXPECT_FALSE(node.NodeByName("TMapGrid"));
}

// A map element that is there but cannot be read is said to have failed, so
// that the component holding it can tell which of its maps the file did not
// give it; the map is not loaded. In a grid, each such cell counts.
TEST_F(MapGridTest, AMapElementThatCannotBeReadIsReportedAsUnread) {
  std::string damaged = kTolerant;
  const std::string code = "mapcodestr=\"99\"";
  damaged.replace(damaged.find(code), code.size(), "mapcodestr=\"98\"");
  for (const auto& [text, read] : {std::pair<std::string, bool>{kTolerant, true}, {damaged, false}}) {
    TXmlDocument d;
    d.ReadFromString(text);
    TMap2in_1out m(mtGen2in1out, nullptr, {"Schedule"}, "", "G");
    EXPECT_EQ(m.ReadMapFromXml(d.Root(), "Map"), read);
    EXPECT_EQ(m.MapLoaded, read);
  }
  Cell(1, 1, 20);
  Cell(2, 1, 10);
  TXmlDocument gridDoc;
  SaveMapGridToXml(gridDoc, grid.get(), "TMap2in_1out");
  // Cells are stored column by column, so the first node is cell (1, 1) and only that one becomes
  // unreadable.
  gridDoc.Root().Nodes(0).SetAttribute("MapCodeStr", "98");
  // The old maps must be deleted while the old grid still lists them. The new grid starts empty,
  // so whatever it holds afterwards came from the document.
  TearDown();
  grid.reset(new TStringGrid(nullptr));
  SetUp();
  zol::ClearDialogLog();
  EXPECT_EQ(ReadMapGridFromXml(gridDoc, grid.get(), nullptr, "M", "TMap2in_1out", NewCellMap,
                               mtGen2in1out, {"Schedule"}),
            1);
  // A cell that fails still gets a map object of the right class, just not a loaded one. Code that
  // walks the grid has to check MapLoaded and not only for null.
  auto* unread = dynamic_cast<TMap2in_1out*>(grid->Objects(1, 1));
  auto* read = dynamic_cast<TMap2in_1out*>(grid->Objects(2, 1));
  ASSERT_NE(unread, nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(unread->MapLoaded);
  EXPECT_TRUE(read->MapLoaded);
  EXPECT_EQ(dialogs.Log().size(), 1u) << "the map's own message";
}

// The columns are absent, negative or no number. Column 0 is checked too, since a column that
// cannot be read must not end up as 0. Such cells are dropped without a dialog, unlike those
// beyond the limits.
TEST_F(MapGridTest, CellsWithoutAPlaceAreSkipped) {
  TXmlDocument gd;
  gd.ReadFromString("<TMapGrid><TGridMap Row=\"1\" MapCodeStr=\"99\"/>"
                    "<TGridMap Col=\"-1\" Row=\"1\" MapCodeStr=\"99\"/>"
                    "<TGridMap Col=\"x\" Row=\"1\" MapCodeStr=\"99\"/></TMapGrid>");
  ReadMapGridFromXml(gd, grid.get(), nullptr, "M", "TMap2in_1out", NewCellMap, mtGen2in1out,
                     {"Schedule"});
  EXPECT_EQ(grid->ColCount(), 3);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(grid->Objects(c, 1), nullptr);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapGridTest, CellsBeyondTheGridLimitsAreSkippedWithOneMessage) {
  // A few bytes may not size a grid of millions of cells.
  struct Case {
    const char* cells;
    // Indices start at 0, so the last accepted cell, column 40 and row 150, makes a grid of 41 by
    // 151. Skipped cells leave the 3 by 2 size alone, and two of them share one message with the
    // count 2.
    int32_t cols, rows; // of the grid afterwards
    int skipped;
  } cases[] = {
      {R"(<TGridMap Col="10000" Row="10000"/>)", 3, 2, 1},
      {R"(<TGridMap Col="2147483647" Row="1"/><TGridMap Col="1" Row="151"/>)", 3, 2, 2},
      {R"(<TGridMap Col="41" Row="0"/><TGridMap Col="2" Row="1" MapCodeStr="99"/>)", 3, 2, 1},
      {R"(<TGridMap Col="40" Row="150" MapCodeStr="99"/>)", MaxMapGridCol + 1, MaxMapGridRow + 1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    TearDown();
    grid.reset(new TStringGrid(nullptr));
    SetUp();
    zol::ClearDialogLog();
    TXmlDocument gd;
    gd.ReadFromString(std::string("<TMapGrid>") + c.cells + "</TMapGrid>");
    ReadMapGridFromXml(gd, grid.get(), nullptr, "M", "TMap2in_1out", NewCellMap, mtGen2in1out,
                       {"Schedule"});
    EXPECT_EQ(grid->ColCount(), c.cols);
    EXPECT_EQ(grid->RowCount(), c.rows);
    if (c.skipped == 0) {
      EXPECT_TRUE(dialogs.Log().empty());
      continue;
    }
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].Text,
              IntToStr(c.skipped) +
                  " map(s) of grid ScheduleGrid lie beyond column 40 or row 150 and were skipped");
  }
}

} // namespace
