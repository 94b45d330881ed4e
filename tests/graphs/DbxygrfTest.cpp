// The XY plot control over small in-memory case tables: curves and breaks,
// groups and their pens, rejected rows, legend values, carpets and markers,
// checked by the colours of the painted pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

#include "TestSupport.h"
#include "graphs/Dbxygrf.h"
#include <map>
#include "platform/DataSource.h"

namespace {

constexpr TColor kPen[5] = {0, clRed, clBlue, clLime, clFuchsia};

// A row of a case table: X empty makes a break row of the given type.
struct Row {
  std::optional<double> X, Y;
  int PointType = 0;
  double Z = 0, Z2 = 0;
  std::string Comment;
};
Row P(double x, double y, double z = 0, double z2 = 0) {
  return Row{x, y, 0, z, z2, ""};
}
Row Break(int type = 3) {
  return Row{std::nullopt, std::nullopt, type, 0, 0, ""};
}

class XYGraph : public testing::Test {
protected:
  void SetUp() override {
    g.SetBounds(0, 0, 400, 320);
    g.SetDateTimeTitle(false);
    g.SetXmin(0);
    g.SetXmax(10);
    g.SetYmin(0);
    g.SetYmax(10);
    for (int i = 1; i <= 4; ++i)
      g.Pen(i)->SetColor(kPen[i]);
    g.SetLinenames(1, "X Y"); // legend values where a test asks for them
    g.SetDataSource(&src);
  }
  void Load(const std::vector<Row>& rows) {
    auto t = std::make_unique<TDBMemTable>();
    for (const char* f : {"X", "Y", "Z", "Z2"})
      t->AddField(f, ftFloat);
    t->AddField("POINTTYPE", ftInteger);
    t->AddField("Comment", ftString, 40);
    t->Open();
    for (const Row& r : rows) {
      t->Append();
      if (r.X) t->FieldByName("X").SetAsFloat(*r.X);
      if (r.Y) t->FieldByName("Y").SetAsFloat(*r.Y);
      if (r.X) t->FieldByName("Z").SetAsFloat(r.Z);
      if (r.X) t->FieldByName("Z2").SetAsFloat(r.Z2);
      t->FieldByName("POINTTYPE").SetAsInteger(r.PointType);
      t->FieldByName("Comment").SetAsString(r.Comment);
      t->Post();
    }
    src.SetDataSet(t.get());
    table = std::move(t);
  }
  std::unique_ptr<TBitmap> Paint() { return g.PaintToBitmap(); }
  TPoint Pix(double x, double y) { return {g.FpixX(x), g.FpixY(y)}; }
  // Whether a pixel of colour c lies within one pixel of the user point.
  bool Near(const TBitmap& b, double x, double y, TColor c) {
    const TPoint p = Pix(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (b.Pixel(p.X + dx, p.Y + dy) == c) return true;
    return false;
  }
  // Pixels of colour c in the rectangle (device pixels).
  int Count(const TBitmap& b, TRect r, TColor c) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x)
        if (b.Pixel(x, y) == c) ++n;
    return n;
  }
  // The colours drawn on the midpoint of a segment, in pen order: 0 for none.
  int PenAt(const TBitmap& b, double x, double y) {
    for (int i = 1; i <= 4; ++i)
      if (Near(b, x, y, kPen[i])) return i;
    return 0;
  }

  std::unique_ptr<TDBMemTable> table = std::make_unique<TDBMemTable>();
  TDataSource src;
  TDBXYGraph g{nullptr};
};

TEST_F(XYGraph, CreatedWithItsDefaults) {
  TDBXYGraph x(nullptr);
  EXPECT_EQ(x.Symbol(1), " ");
  EXPECT_EQ(x.Symbol(8), " ");
  EXPECT_FALSE(x.CurveNrs());
  EXPECT_FALSE(x.Carpet());
  EXPECT_EQ(x.Zformat(), "#0.000E+00");
  EXPECT_EQ(x.Z2format(), "#0.000E+00");
  EXPECT_EQ(x.Zlegpos(), 1);
  EXPECT_EQ(x.Zlabpos(), 2);
  EXPECT_EQ(x.Z2legpos(), 1);
  EXPECT_EQ(x.Z2labpos(), 2);
  EXPECT_EQ(x.Zleghor(), 1.5);
  EXPECT_EQ(x.Zlegver(), 0);
  EXPECT_EQ(x.Zlabhor(), 2.5);
  EXPECT_EQ(x.Zlabver(), 2);
  EXPECT_EQ(x.Z2leghor(), 0);
  EXPECT_EQ(x.Z2legver(), -1.5);
  EXPECT_EQ(x.Z2labhor(), 2);
  EXPECT_EQ(x.Z2labver(), -2);
  EXPECT_EQ(x.LegLabXPos(), -20);
  EXPECT_EQ(x.LegLabYPos(), 10);
  EXPECT_FALSE(x.CarpetCrossLinesNextColor());
  std::unique_ptr<TComponent> made(CreateByClassName("TDBXYGraph", nullptr));
  EXPECT_NE(dynamic_cast<TDBXYGraph*>(made.get()), nullptr);
}

TEST(TableBreak, PointTypeOrCommentClassifiesARow) {
  struct Case {
    bool withPointType;
    int pointType;
    const char* comment;
    TTableBreakType want;
  } cases[] = {
      {true, 3, "", tbtStandard},
      {true, 4, "", tbtAuto},
      {true, 5, "", tbtGroup},
      {true, 6, "", tbtCase},
      {true, 0, "<group>", tbtNone},
      {true, 7, "", tbtNone},
      {false, 0, "x <auto-break>", tbtAuto},
      {false, 0, "<Group> break", tbtGroup},
      {false, 0, "new case", tbtCase},
      {false, 0, "Break", tbtStandard},
      {false, 0, "point 3", tbtNone},
  };
  for (const Case& c : cases) {
    TDBMemTable t;
    t.AddField("X", ftFloat);
    if (c.withPointType) t.AddField("POINTTYPE", ftInteger);
    t.AddField("Comment", ftString, 40);
    t.Open();
    t.Append();
    if (c.withPointType) t.FieldByName("POINTTYPE").SetAsInteger(c.pointType);
    t.FieldByName("Comment").SetAsString(c.comment);
    t.Post();
    EXPECT_EQ(TDBXYGraph::TableBreakTypeOfRecord(&t), c.want) << c.pointType << c.comment;
  }
  TDBMemTable bare;
  bare.AddField("X", ftFloat);
  bare.Open();
  bare.Append();
  bare.Post();
  EXPECT_EQ(TDBXYGraph::TableBreakTypeOfRecord(&bare), tbtNone);
}

// Which pen draws each curve, and where a curve is not joined to the next.
TEST_F(XYGraph, BreaksAndGroupsChooseThePens) {
  struct Case {
    const char* name;
    bool carpet;
    std::vector<Row> rows;
    // Segment midpoints and the pen expected there (0: nothing drawn).
    std::vector<std::tuple<double, double, int>> expect;
  } cases[] = {
      {"break between two curves",
       false,
       {P(1, 1), P(3, 3), Break(), P(1, 5), P(3, 7)},
       {{2, 2, 1}, {2, 6, 2}, {2, 4, 0}}},
      {"two groups",
       false,
       {P(1, 1), P(5, 1), Break(), P(1, 3), P(5, 3), Break(5), P(1, 5), P(5, 5), Break(), P(1, 7),
        P(5, 7)},
       {{3, 1, 1}, {3, 3, 2}, {3, 5, 1}, {3, 7, 2}}},
      {"two groups as a carpet",
       true,
       {P(1, 1), P(5, 1), Break(), P(1, 3), P(5, 3), Break(5), P(1, 5), P(5, 5), Break(), P(1, 7),
        P(5, 7)},
       {{3, 1, 1}, {3, 3, 1}, {3, 5, 2}, {3, 7, 2}}},
      {"comment breaks without POINTTYPE",
       false,
       {P(1, 1), P(5, 1), Break(0), P(1, 3), P(5, 3)},
       {{3, 1, 1}, {3, 3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.SetCarpet(c.carpet);
    Load(c.rows);
    auto b = Paint();
    for (auto [x, y, pen] : c.expect)
      EXPECT_EQ(PenAt(*b, x, y), pen) << x << "," << y;
  }
}

TEST_F(XYGraph, TwoDefinitionsKeepTheirOwnPens) {
  g.SetLinenames(2, "X Z");
  Load({P(1, 1, 9), P(5, 1, 9), Break(), P(1, 3, 9), P(5, 3, 9)});
  auto b = Paint();
  // Two definitions: every curve of definition 1 in pen 1, of definition 2 in pen 2.
  EXPECT_EQ(PenAt(*b, 3, 1), 1);
  EXPECT_EQ(PenAt(*b, 3, 3), 1);
  EXPECT_EQ(PenAt(*b, 3, 9), 2);
}

TEST_F(XYGraph, ARejectedRowSplitsTheCurve) {
  std::vector<Row> rows = {P(1, 1), P(2, 1), P(3, 1), P(4, 1), P(5, 1)};
  rows[2].Comment = "invalid";
  g.OnDataRowValidate = [](TObject*, TDataSet* ds, bool& accept) {
    accept = ds->FieldByName("Comment").AsString() != "invalid";
  };
  Load(rows);
  auto b = Paint();
  EXPECT_EQ(PenAt(*b, 1.5, 1), 1);
  EXPECT_EQ(PenAt(*b, 2.5, 1), 0);
  EXPECT_EQ(PenAt(*b, 3.5, 1), 0); // the next accepted point is moved to
  EXPECT_EQ(PenAt(*b, 4.5, 1), 1);
  // A leading rejected row (and empty values) is skipped.
  rows[0].Comment = "invalid";
  Load(rows);
  b = Paint();
  EXPECT_EQ(PenAt(*b, 1.5, 1), 0);
  EXPECT_EQ(PenAt(*b, 4.5, 1), 1);
}

TEST_F(XYGraph, ClosedOrIncompleteDatasetsDrawNothing) {
  Load({P(1, 1), P(5, 1)});
  g.SetLinenames(1, "X Nope");
  auto b = Paint();
  EXPECT_EQ(PenAt(*b, 3, 1), 0);
  g.SetLinenames(1, "X Y NoZ NoZ2"); // a missing Z field only disables its legend
  b = Paint();
  EXPECT_EQ(PenAt(*b, 3, 1), 1);
  table->Close();
  src.DataChanged();
  b = Paint();
  EXPECT_EQ(PenAt(*b, 3, 1), 0);
}

// Z legend values: at the Zlegpos-th point of each curve, in group 1 only
// unless repeated. The value is put 5 mm above its point, clear of the curves.
TEST_F(XYGraph, ZLegendValuesByPointAndGroup) {
  g.SetLinenames(1, "X Y Z Z2");
  g.SetZformat("0");
  g.SetZleghor(0);
  g.SetZlegver(-5);
  g.SetZlabpos(99); // no labels here
  g.SetZ2legpos(99);
  const std::vector<Row> rows = {P(1, 1, 7), P(3, 1, 7), P(5, 1, 7), Break(),    P(1, 4, 7),
                                 P(3, 4, 7), Break(5),   P(1, 7, 7), P(3, 7, 7), P(5, 7, 7)};
  const int up = static_cast<int>(std::lround(5 * 96 / 25.4));
  auto valueAbove = [&](const TBitmap& b, double x, double y, int pen) {
    const TPoint p = Pix(x, y);
    return Count(b, Rect(p.X - 2, p.Y - up - 2, p.X + 12, p.Y - 4), kPen[pen]) > 5;
  };
  struct Case {
    int zlegpos;
    bool repeat;
    bool at[3][3]; // curve (group 1 curves 1 and 2, group 2 curve 1) x point
  } cases[] = {
      {1, false, {{true, false, false}, {true, false, false}, {false, false, false}}},
      {1, true, {{true, false, false}, {true, false, false}, {true, false, false}}},
      {3, true, {{false, false, true}, {false, false, false}, {false, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Zlegpos " << c.zlegpos << " repeat " << c.repeat);
    g.SetZlegpos(c.zlegpos);
    g.SetLegGroupRepeat(c.repeat);
    Load(rows);
    auto b = Paint();
    const double ys[3] = {1, 4, 7};
    const int pens[3] = {1, 2, 1};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(valueAbove(*b, 1 + 2 * j, ys[k], pens[k]), c.at[k][j]) << k << "," << j;
  }
}

// Legend values and labels counted in the texts the graph draws (recorded by
// a metafile): Z per curve, Z2 per point index on the first curve, labels
// once per group, group 2 only when repeated.
TEST_F(XYGraph, LegendValuesAndLabelsPerCurvePointAndGroup) {
  g.SetLinenames(1, "X Y Z Z2");
  g.SetZformat("0");
  g.SetZ2format("0");
  std::vector<Row> rows;
  int z = 1;
  for (int group = 1; group <= 2; ++group) {
    for (int c = 1; c <= 2; ++c, ++z) {
      for (int k = 1; k <= 3; ++k)
        rows.push_back(P(k, z, z, 10 * k + 100 * (group - 1) + c));
      rows.push_back(Break(c == 2 ? 5 : 3));
    }
  }
  rows.pop_back();
  Load(rows);
  auto texts = [&] {
    g.PaintToMetafile();
    std::map<std::string, int> n;
    for (const TMetaRecord& r : g.TheMetaFile.Records())
      if (r.Op == moText) ++n[r.Text];
    return n;
  };
  struct Case {
    bool legRepeat, labelRepeat;
    std::map<std::string, int> want;
  } cases[] = {
      // {text, times drawn}
      {false,
       false,
       {{"1", 1},
        {"2", 1},
        {"3", 0},
        {"Z", 1},
        {"Z2", 1},
        {"11", 1},
        {"31", 1},
        {"12", 0},
        {"111", 0}}},
      {true,
       false,
       {{"1", 1}, {"3", 1}, {"4", 1}, {"Z", 1}, {"Z2", 1}, {"111", 1}, {"131", 1}, {"112", 0}}},
      {false, true, {{"3", 0}, {"Z", 2}, {"Z2", 2}, {"111", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.legRepeat << c.labelRepeat);
    g.SetLegGroupRepeat(c.legRepeat);
    g.SetLabelGroupRepeat(c.labelRepeat);
    auto n = texts();
    for (auto [text, count] : c.want)
      EXPECT_EQ(n[text], count) << text;
  }
  // Z2 values only from the second curve on.
  g.SetLegGroupRepeat(false);
  g.SetLabelGroupRepeat(false);
  g.SetZ2legpos(2);
  auto n = texts();
  EXPECT_EQ(n["11"], 0);
  EXPECT_EQ(n["12"], 1);
  EXPECT_EQ(n["32"], 1);
}

TEST_F(XYGraph, LegendValueFormatAndTrimmedZeros) {
  TBitmap bmp(200, 50);
  g.TheCanvas = bmp.Canvas();
  g.TheCanvas->MoveTo(10, 10);
  g.TheCanvas->Pen()->SetColor(clBlue);
  g.TheCanvas->Brush()->SetStyle(bsClear);
  const int before = Count(bmp, Rect(0, 0, 200, 50), clBlue);
  g.DrawLegendValue(1.5, "0.000", true, 2, 0);
  EXPECT_GT(Count(bmp, Rect(0, 0, 200, 50), clBlue), before);
  EXPECT_EQ(g.TheCanvas->PenPos(), Point(10, 10)); // back at the point
  TBitmap plain(200, 50), trimmed(200, 50);
  for (auto [b, trim] : {std::pair{&plain, false}, std::pair{&trimmed, true}}) {
    g.TheCanvas = b->Canvas();
    g.TheCanvas->Pen()->SetColor(clBlue);
    g.TheCanvas->MoveTo(0, 10);
    g.DrawLegendValue(1.5, "0.000", trim, 0, 0);
  }
  // "1.500" is wider than "1.5".
  auto rightmost = [&](const TBitmap& b) {
    int r = -1;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 200; ++x)
        if (b.Pixel(x, y) == clBlue) r = std::max(r, x);
    return r;
  };
  EXPECT_GT(rightmost(plain), rightmost(trimmed) + 5);
  g.TheCanvas = g.Canvas();
}

// Three curves of four points (the third of only three): cross lines join the
// points of equal index; the fourth passes over the short curve.
TEST_F(XYGraph, CarpetCrossLines) {
  g.SetCarpet(true);
  auto curve = [](int c, int points) {
    std::vector<Row> r;
    for (int j = 1; j <= points; ++j)
      r.push_back(P(j + 0.5 * c, 2.0 * c));
    return r;
  };
  for (bool nextColor : {false, true}) {
    SCOPED_TRACE(nextColor);
    g.SetCarpetCrossLinesNextColor(nextColor);
    std::vector<Row> rows = curve(1, 4);
    rows.push_back(Break());
    for (const Row& r : curve(2, 4))
      rows.push_back(r);
    rows.push_back(Break());
    for (const Row& r : curve(3, 3))
      rows.push_back(r);
    Load(rows);
    auto b = Paint();
    const int cross = nextColor ? 2 : 1;
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(PenAt(*b, j + 0.75, 3), cross) << j; // curve 1 to 2
      EXPECT_EQ(PenAt(*b, j + 1.25, 5), cross) << j; // curve 2 to 3
    }
    EXPECT_EQ(PenAt(*b, 4 + 0.75, 3), cross);
    EXPECT_EQ(PenAt(*b, 4 + 1.25, 5), 0); // curve 3 has no fourth point
    EXPECT_EQ(PenAt(*b, 2.5, 2), 1);      // the curves themselves: pen of group 1
  }
}

TEST_F(XYGraph, MarkersSymbolsAndCurveNumbers) {
  g.SetGraphColor(clYellow);
  Load({P(5, 5)});
  auto b = Paint();
  const TPoint p = Pix(5, 5);
  const TRect around = Rect(p.X - 10, p.Y - 10, p.X + 10, p.Y + 10);
  EXPECT_EQ(Count(*b, around, clRed), 0); // blank marker: nothing
  g.SetSymbol(1, "x");
  b = Paint();
  EXPECT_GT(Count(*b, around, clRed), 3);
  std::string seen;
  g.OnDrawSymbol = [&](TObject*, TDataSet* ds, std::string& s) {
    seen = s;
    EXPECT_TRUE(ds->ControlsDisabled());
    s = "  ";
  };
  b = Paint();
  EXPECT_EQ(seen, "x");
  EXPECT_EQ(Count(*b, around, clRed), 0);
  EXPECT_FALSE(table->ControlsDisabled());
  // Curve numbers stand on an opaque window-coloured background.
  g.SetCurveNrs(true);
  g.OnGetCurveID = [](TObject*, TDataSet*, std::string& s) { s = "#" + s; };
  b = Paint();
  EXPECT_GT(Count(*b, around, clRed), 3);
  EXPECT_GT(Count(*b, around, clWhite), 10);
}

TEST_F(XYGraph, DataRangeOfAllDefinitionsOrOneGraph) {
  zol::test::DialogScope dialogs;
  g.SetLinenames(2, "Z Z2");
  Load({P(1, 2, 30, -4), P(3, 6, 10, 8)});
  double mn, mx;
  ASSERT_TRUE(g.GetMinMax(atXaxis, mn, mx));
  EXPECT_EQ(mn, 1);
  EXPECT_EQ(mx, 30);
  ASSERT_TRUE(g.GetMinMax(atYaxis, mn, mx));
  EXPECT_EQ(mn, -4);
  EXPECT_EQ(mx, 8);
  g.SetLinenames(3, "X Missing"); // one failure fails the whole range
  EXPECT_FALSE(g.GetMinMax(atYaxis, mn, mx));
  g.SetLinenames(3, "");
  g.SetMultiGraph(true);
  g.i_ypar = 2;
  ASSERT_TRUE(g.GetMinMax(atYaxis, mn, mx));
  EXPECT_EQ(mn, -4);
  EXPECT_EQ(mx, 8);
  g.i_ypar = 4;
  EXPECT_FALSE(g.GetMinMax(atYaxis, mn, mx));
  EXPECT_EQ(zol::test::MessageTexts().back(), "Error: No field names in properties !");
}

TEST_F(XYGraph, AutoscaledAxesTakeTheTableRange) {
  Load({P(1, 2), P(3, 6)});
  g.SetXautoScale(true);
  g.SetYautoScale(true);
  Paint();
  EXPECT_LE(g.Xmin(), 1);
  EXPECT_GE(g.Xmax(), 3);
  EXPECT_LE(g.Ymin(), 2);
  EXPECT_GE(g.Ymax(), 6);
  EXPECT_LT(g.Xmax() - g.Xmin(), 10);
}

TEST_F(XYGraph, LegendItemsHaveMarkerLineAndText) {
  Load({P(1, 1)});
  g.SetLeg(1, "Case A");
  g.SetSymbol(1, "o");
  g.SetLegOption(loRight);
  auto b = Paint();
  ASSERT_GT(g.LegWidth, 0);
  // The item line is in the pen colour, the text black (LegColors off).
  EXPECT_GT(Count(*b, g.Legrect, clRed), 6);
  EXPECT_GT(Count(*b, g.Legrect, clBlack), 6);
  g.SetLegColors(true);
  b = Paint();
  EXPECT_EQ(Count(*b, g.Legrect, clBlack), 0);
}

TEST_F(XYGraph, LabelAtCurvesStandsAtTheGroupsLastPoint) {
  g.SetLegOption(loAtCurves);
  g.SetLeg(1, "WWW");
  g.SetLegLabXPos(-2); // right of the point
  g.SetLegLabYPos(0);
  Load({P(1, 1), P(4, 3), Break(5), P(1, 6), P(4, 8)});
  auto b = Paint();
  for (auto [x, y] : {std::pair{4.0, 3.0}, std::pair{4.0, 8.0}}) {
    const TPoint p = Pix(x, y);
    EXPECT_GT(Count(*b, Rect(p.X + 3, p.Y - 8, p.X + 60, p.Y + 8), clRed), 10) << y;
  }
}

} // namespace
