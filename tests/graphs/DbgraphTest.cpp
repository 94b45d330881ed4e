// The plot control: properties and their repaint rules, field names, unit
// conversions, text placement, the painted picture checked by its pixels,
// stacked plot areas, the legend and mouse zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "TestGraph.h"
#include "TestSupport.h"
#include "platform/DataSource.h"
#include "platform/Forms.h"

namespace {

// Ink is anything that is not exactly clWhite, so a silver grid line or a yellow plot area counts
// too. The ink checks therefore mean something only where the background is white.
bool IsInk(TColor c) {
  return c != clWhite;
}

// Whether any pixel in the rectangle is not white.
bool AnyInk(const TBitmap& b, TRect r) {
  // The rectangle is cut to the bitmap, so callers may pass edges beyond it. Right and Bottom are
  // exclusive, and an empty or inverted rectangle has no ink.
  for (int y = std::max(0, r.Top); y < std::min(b.Height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(b.Width(), r.Right); ++x)
      if (IsInk(b.Pixel(x, y))) return true;
  return false;
}

TEST(DBGraph, CreatedWithItsDefaults) {
  TestGraph g;
  EXPECT_EQ(g.Width(), 165);
  EXPECT_EQ(g.Height(), 165);
  EXPECT_EQ(g.Color(), clWindow);
  EXPECT_FALSE(g.ParentColor());
  EXPECT_EQ(g.Linenames(1), "X Y");
  EXPECT_EQ(g.Linenames(2), "");
  EXPECT_EQ(g.DateTimeTitleFormat(), "h:mm  mmmm d, yyyy");
  EXPECT_TRUE(g.DateTimeTitle());
  EXPECT_EQ(g.Xmax(), 100);
  EXPECT_EQ(g.YMtic(), 10);
  EXPECT_EQ(g.Xminpmajtics(), 2);
  EXPECT_EQ(g.XFieldw(), 7);
  EXPECT_EQ(g.XGridopt(), goMajor);
  EXPECT_EQ(g.PrintmmXMargin(), -1);
  EXPECT_TRUE(g.AllowZoom());
  EXPECT_EQ(g.Xminzoomperc(), 5);
  EXPECT_TRUE(g.TitleFont()->SameAs(*g.Font()));
  // Margins are not laid out until the first paint; the layout test below sees this flag set after
  // painting.
  EXPECT_FALSE(g.MarginsSet);
}

// The count n is raised by one in each check that expects a repaint, so a setter that invalidates
// twice fails just as one that does not invalidate at all.
TEST(DBGraph, SettersStoreChangesRepaintAndClearTheirFlags) {
  TestGraph g;
  int64_t n = g.InvalidateCount();
  g.SetXmax(100); // unchanged: nothing
  EXPECT_EQ(g.InvalidateCount(), n);
  g.SetXmax(50);
  EXPECT_EQ(g.InvalidateCount(), ++n);
  g.TitleFont()->SetSize(14);
  EXPECT_EQ(g.InvalidateCount(), ++n);
  g.Pen(3)->SetColor(clRed);
  EXPECT_EQ(g.InvalidateCount(), ++n);
  // Suppression holds back the repaint but not the value: the title is stored while the count
  // stays where it was.
  g.SetNoInvalidate(true);
  g.SetTitle1("T");
  EXPECT_EQ(g.Title1(), "T");
  EXPECT_EQ(g.InvalidateCount(), n);
  g.SetNoInvalidate(false);
  // Resizing alone makes NoInvalidate() answer true, although the property was set back to false
  // just before.
  g.Resizing = true;
  EXPECT_TRUE(g.NoInvalidate());
  g.SetYmin(-5);
  EXPECT_EQ(g.InvalidateCount(), n);
  g.Resizing = false;

  // Setting all four flags before a setter shows which ones it clears and which it must leave
  // alone.
  auto dirty = [&] { g.XAutoscaled = g.YAutoscaled = g.Zooming = g.Unzoom = true; };
  dirty();
  g.SetXautoScale(true);
  EXPECT_FALSE(g.XAutoscaled);
  EXPECT_TRUE(g.YAutoscaled);
  EXPECT_FALSE(g.Zooming);
  EXPECT_FALSE(g.Unzoom);
  // Switching the multi-graph mode drops the Y scaling but keeps X, whereas a changed curve
  // definition further down drops both.
  dirty();
  g.SetMultiGraph(true);
  EXPECT_TRUE(g.XAutoscaled);
  EXPECT_FALSE(g.YAutoscaled);
  EXPECT_FALSE(g.Zooming);
  dirty();
  g.SetLinenames(2, "A B");
  EXPECT_FALSE(g.XAutoscaled);
  EXPECT_FALSE(g.YAutoscaled);
  g.SetXlabel("Speed");
  EXPECT_EQ(g.Xlab, "Speed");

  // Minor tics are held within 1 to 100, so 0 becomes 1 and 500 becomes 100 instead of being
  // refused.
  g.SetXminpmajtics(0);
  EXPECT_EQ(g.Xminpmajtics(), 1);
  g.SetYminpmajtics(500);
  EXPECT_EQ(g.Yminpmajtics(), 100);
}

// Blanks separate the names, with two exceptions: quotes hold a name with blanks together, and a
// bracketed part stays with the name before it. The first definition thus gives three names, with
// "Tt4 [K]" as the second.
TEST(DBGraph, FieldNamesOfACurveDefinition) {
  TestGraph g;
  EXPECT_EQ(g.DeriveFldNames("  \"Fuel flow\" Tt4 [K]  N1"), 3);
  EXPECT_EQ(g.Xfldname, "Fuel flow");
  EXPECT_EQ(g.Yfldname, "Tt4 [K]");
  EXPECT_EQ(g.Zfldname, "N1");
  EXPECT_EQ(g.Psifldname, "");
  // A sixth name is ignored: the result stops at five and "E" is the last name stored.
  EXPECT_EQ(g.DeriveFldNames("A B C D E F"), 5);
  EXPECT_EQ(g.Gammafldname, "E");
  EXPECT_EQ(g.DeriveFldNames(""), 0);

  // A definition needs at least two names to count. Together with the default "X Y" in slot 1,
  // slot 3 makes two curves, while slot 2 adds none.
  g.SetLinenames(2, "Wf");        // one name: not a curve
  g.SetLinenames(3, "\"a b\" c"); // two names
  EXPECT_EQ(g.Nr_of_Curves(), 2);
}

// X has 200 units on 100 pixels, so 1 falls on 0.5 and goes to 0, while 3 falls on 1.5 and goes to
// 2. Y has 400 units on 200 pixels and runs upwards: 399 lies at 200 - 199.5 = 0.5 and goes to 0,
// 397 at 1.5 and goes to 2.
TEST(DBGraph, ConversionsRoundTiesToEvenAndSurviveDegenerateRanges) {
  TestGraph g;
  g.Xdpix1 = 0;
  g.Xdpix2 = 100;
  g.Ydpix1 = 200;
  g.Ydpix2 = 0;
  g.SetXmax(200);
  g.SetYmax(400);
  EXPECT_EQ(g.FpixX(1), 0); // 0.5
  EXPECT_EQ(g.FpixX(3), 2); // 1.5
  EXPECT_EQ(g.FpixY(399), 0);
  EXPECT_EQ(g.FpixY(397), 2);
  EXPECT_EQ(g.FpixY(0), 200);
  EXPECT_DOUBLE_EQ(g.FUX(50), 100);
  EXPECT_DOUBLE_EQ(g.FUY(50), 300);
  EXPECT_DOUBLE_EQ(g.Xpixperxu(), 0.5);
  EXPECT_DOUBLE_EQ(g.Ypixperyu(), -0.5);
  // Far outside the axis the pixel stays a usable coordinate.
  EXPECT_GT(g.FpixX(1e300), 100000);
  EXPECT_LT(g.FpixY(1e300), -100000);
  // The clamped pixel must leave room below the integer limit, because drawing code adds small
  // offsets to it and a sum that overflowed would turn negative.
  EXPECT_EQ(g.FpixX(1e300) + 10 > 0, true);
  // With both ends of the axis at 0 there is nothing to divide by; the pixel is then the start of
  // the axis and the scale factor is 0.
  g.SetXmax(0); // no range
  EXPECT_EQ(g.FpixX(5), 0);
  EXPECT_EQ(g.Xpixperxu(), 0);
}

TEST(DBGraph, PensStylesAndPaletteColours) {
  TestGraph g;
  TBitmap b(10, 10);
  g.TheCanvas = b.Canvas();
  g.Pen(1)->SetColor(clRed);
  g.Pen(2)->SetColor(clBlue);
  // Numbers outside the pens, here 9 and 0, fall back to pen 1.
  for (auto [nr, colour] : {std::pair{1, clRed}, {2, clBlue}, {9, clRed}, {0, clRed}}) {
    g.SetCanvasPen(nr);
    EXPECT_EQ(b.Canvas()->Pen()->Color(), colour) << nr;
  }
  // Millimetres at 96 and at 300 pixels per inch.
  struct Case {
    int ppi;
    double mm;
    int px;
  } cases[] = {{96, 0.2, 1}, {96, 0.001, 1}, {96, 0, 0}, {96, 1, 4}, {300, 0.2, 2}};
  // A width is mm * ppi / 25.4, rounded: 1 mm at 96 gives 3.78 and so 4 pixels, 0.2 mm at 300
  // gives 2.36 and so 2. A positive width never falls below one pixel, as 0.001 mm shows, but 0
  // stays 0.
  for (const Case& c : cases) {
    b.Canvas()->SetPixelsPerInch(c.ppi);
    g.Line_Style(c.mm, psDash);
    EXPECT_EQ(b.Canvas()->Pen()->Width(), c.px) << c.ppi << " " << c.mm;
  }
  EXPECT_EQ(g.GetForegroundColor(0), clBlack);
  EXPECT_EQ(g.GetForegroundColor(7), clSilver);
  EXPECT_EQ(g.GetForegroundColor(8), clGray);
  EXPECT_EQ(g.GetForegroundColor(9), clRed);
  EXPECT_EQ(g.GetForegroundColor(15), clWhite);
}

// The plain factor gives 16 * 2 = 32. With automatic scaling the size is also multiplied by the
// control's share of the screen width, here a half, so a factor of 1 gives 8.
TEST(DBGraph, ScaleFontFollowsTheControlWidthWhenAsked) {
  TestGraph g;
  TBitmap b(10, 10);
  g.TheCanvas = b.Canvas();
  g.Font()->SetSize(16);
  g.ScaleFont(2);
  EXPECT_EQ(b.Canvas()->Font()->Size(), 32);
  g.SetAutoScaleFont(true);
  g.SetBounds(0, 0, Screen->Width() / 2, 100);
  g.ScaleFont(1);
  EXPECT_EQ(b.Canvas()->Font()->Size(), 8);
  EXPECT_EQ(b.Canvas()->Font()->Name(), g.Font()->Name());
}

// Between -1 and 1 a factor slides the text along its own size: -1 puts it wholly right of or
// above the point, 0 centres it, 1 puts it wholly left of or below. Beyond that the excess is a
// gap, measured in widths of "H" horizontally and in text heights vertically.
TEST(DBGraph, TextIsPlacedByFactorsOfItsOwnSize) {
  TestGraph g;
  TBitmap b(300, 100);
  TCanvas* c = b.Canvas();
  g.TheCanvas = c;
  // A clear brush keeps the text's background from being filled, so the ink checks see glyph
  // pixels alone.
  c->Brush()->SetStyle(bsClear);
  const std::string s = "Hello";
  const TSize t = c->TextExtent(s);
  const int H = c->TextWidth("H");
  // The text's top left corner: the pen ends at the right end of its top.
  auto place = [&](double hor, double ver) {
    g.Draw_Text_pix(150, 50, hor, ver, s);
    return TPoint{c->PenPos().X - t.cx, c->PenPos().Y};
  };
  TPoint p = place(0, 0); // centred
  // Twice the offset plus the width is 0 for exact centring. Doubling avoids halves, and the 1
  // allows for a text of odd size, which cannot be centred on a whole pixel.
  EXPECT_LE(std::abs(2 * (p.X - 150) + t.cx), 1);
  EXPECT_LE(std::abs(2 * (p.Y - 50) + t.cy), 1);
  EXPECT_TRUE(AnyInk(b, Rect(p.X, p.Y, p.X + t.cx, p.Y + t.cy)));
  EXPECT_FALSE(AnyInk(b, Rect(0, 0, p.X, 100)));
  EXPECT_FALSE(AnyInk(b, Rect(p.X + t.cx, 0, 300, 100)));
  p = place(-1, 1); // starts at the point, top at the point
  EXPECT_EQ(p, Point(150, 50));
  p = place(1.25, 0); // ends a quarter "H" left of the point
  // The bounds are the floor and the ceiling of the gap, so the check holds whichever way the
  // fraction is rounded.
  EXPECT_GE(150 - (p.X + t.cx), int(std::floor(H / 4.0)));
  EXPECT_LE(150 - (p.X + t.cx), int(std::ceil(H / 4.0)));
  p = place(-1.2, -1.2); // bottom a fifth of its height above the point
  EXPECT_GE(50 - (p.Y + t.cy), int(std::floor(0.2 * t.cy)));
  EXPECT_LE(50 - (p.Y + t.cy), int(std::ceil(0.2 * t.cy)));
  EXPECT_GE(p.X - 150, int(std::floor(0.2 * H)));
  p = place(0, 2); // top one height below the point
  EXPECT_EQ(p.Y, 50 + t.cy);
}

// A 400 x 300 graph with known ranges and one curve of three points.
class Painted : public testing::Test {
protected:
  // White around a yellow plot area lets the pixel checks tell margin, area, grid and curve apart.
  // The curve follows y = 10x, which the tests use to pick points on or off it. The date title is
  // switched off because its text would add ink at the right.
  void SetUp() override {
    g.SetBounds(0, 0, 400, 300);
    g.SetColor(clWhite);
    g.SetGraphColor(clYellow);
    g.SetXmax(10);
    g.SetXMtic(2);
    g.SetYMtic(20);
    g.SetTitle1("Title");
    g.SetDateTimeTitle(false);
    g.Pen(1)->SetColor(clRed);
    g.Curves[1] = {{1, 10}, {5, 50}, {9, 90}};
  }
  // Painting also computes the layout, so tests must call this before they read the pixel limits
  // or convert units to pixels; values read earlier belong to the previous layout.
  std::unique_ptr<TBitmap> Paint() { return g.PaintToBitmap(); }
  TestGraph g;
};

TEST_F(Painted, LayoutFollowsTheTextMetricsOfTheFont) {
  Paint();
  // A separate canvas with the same font supplies the metrics, so the expected margins do not
  // depend on what the graph did to its own canvas.
  TCanvas m;
  m.SetFont(g.Font());
  const int w2 = m.TextWidth("2"), h2 = m.TextHeight("2");
  EXPECT_EQ(g.Xdpix1, w2 * (7 + 6));
  EXPECT_EQ(g.Xdpix2, 400 - 4 * w2);
  EXPECT_EQ(g.Ydpix1, 300 - 3 * h2);
  EXPECT_EQ(g.Ydpix2, h2); // one title line
  EXPECT_EQ(g.Ydpix1_all, g.Ydpix1);
  EXPECT_TRUE(g.MarginsSet);
  EXPECT_EQ(g.FpixX(0), g.Xdpix1);
  EXPECT_EQ(g.FpixX(10), g.Xdpix2);
  EXPECT_EQ(g.FpixY(100), g.Ydpix2);
}

TEST_F(Painted, PngShowsPlotAreaGridAxesTitleAndCurve) {
  zol::test::TempDir dir;
  Paint();
  g.PaintToPngFile(dir.File("graph.png"));
  TPicture pic;
  pic.LoadFromFile(dir.File("graph.png"));
  const TBitmap& b = *pic.Bitmap();
  // At x = 3.5 the curve is at 35 and at y = 75 it is at 7.5, so neither sampling line meets it
  // where pixels are read. Both values also lie between major tics, which are 2 and 20 apart.
  ASSERT_EQ(b.Width(), 400);
  // (off the curve and off the tick marks, which are silver on screen)
  const int ymid = g.FpixY(75), xmid = g.FpixX(3.5);
  EXPECT_EQ(b.Pixel(xmid, ymid), clYellow); // between the grid lines
  for (double x : {2.0, 4.0, 6.0, 8.0})
    EXPECT_EQ(b.Pixel(g.FpixX(x), ymid), clSilver) << x;
  for (double y : {20.0, 40.0, 60.0, 80.0})
    EXPECT_EQ(b.Pixel(xmid, g.FpixY(y)), clSilver) << y;
  EXPECT_EQ(b.Pixel(g.Xdpix1, ymid), clBlack);     // Y axis
  EXPECT_EQ(b.Pixel(xmid, g.Ydpix1), clBlack);     // X axis
  EXPECT_EQ(b.Pixel(xmid, g.Ydpix1 + 1), clWhite); // below it the control's colour
  // (3, 30) is not a data point: it lies on the line from (1, 10) to (5, 50) and shows that the
  // points are joined.
  for (auto [x, y] : {std::pair{1.0, 10.0}, {5.0, 50.0}, {3.0, 30.0}})
    EXPECT_EQ(b.Pixel(g.FpixX(x), g.FpixY(y)), clRed) << x;
  // Title1 above the plot area, from a fifth of an "H" right of its left edge.
  TCanvas m;
  m.SetFont(g.TitleFont());
  const TSize t = m.TextExtent("Title");
  // The box is two title widths wide, which leaves room for the small shift to the right; beyond
  // it the margin must be blank.
  EXPECT_TRUE(AnyInk(b, Rect(g.Xdpix1, 0, g.Xdpix1 + t.cx + t.cx, g.Ydpix2_all)));
  EXPECT_FALSE(AnyInk(b, Rect(g.Xdpix1 + 2 * t.cx + 10, 0, 400, g.Ydpix2_all - 1)));
  // Tick labels below the X axis and left of the Y axis.
  EXPECT_TRUE(AnyInk(b, Rect(g.FpixX(4) - 5, g.Ydpix1 + 2, g.FpixX(4) + 5, 300)));
  EXPECT_TRUE(AnyInk(b, Rect(0, g.FpixY(40) - 3, g.Xdpix1 - 1, g.FpixY(40) + 3)));
  // The picture keeps the painted image.
  ASSERT_EQ(g.Picture.Width(), 400);
  EXPECT_EQ(g.Picture.Bitmap()->Pixel(g.FpixX(5), g.FpixY(50)), clRed);
}

TEST_F(Painted, ClippingKeepsCurvesInThePlotArea) {
  // The line runs past both ends of the 0 to 10 axis, so it crosses the right edge of the plot
  // area, where the pixels three to either side are compared.
  g.Curves[1] = {{-5, 50}, {15, 50}};
  auto b = Paint();
  EXPECT_EQ(b->Pixel(g.Xdpix2 + 3, g.FpixY(50)), clRed);
  g.SetClip(true);
  b = Paint();
  EXPECT_EQ(b->Pixel(g.Xdpix2 + 3, g.FpixY(50)), clWhite);
  EXPECT_EQ(b->Pixel(g.Xdpix2 - 3, g.FpixY(50)), clRed);
}

TEST_F(Painted, EventsRunInTheirOrderAndLayoutSuppressesRepaints) {
  // The handlers write to the same list in which the test graph records its curves and legend
  // items, so one comparison fixes the order of them all.
  auto log = [this](const std::string& e) { g.Events.push_back(e); };
  g.BeforePaint = [&](TObject*) { log("BeforePaint"); };
  g.BeforeGraph = [&](TObject*, int32_t i) { log("BeforeGraph " + std::to_string(i)); };
  g.AfterGraph = [&](TObject*, int32_t i) { log("AfterGraph " + std::to_string(i)); };
  g.AfterSetDisplayNames = [&](TObject*, int32_t i) { log("Names " + std::to_string(i)); };
  g.DrawExtra = [&] { log("DrawExtra"); };
  g.BeforeDrawLegend = [&](TObject*) { log("BeforeDrawLegend"); };
  g.AfterPaint = [&](TObject*, TCanvas* c) {
    log("AfterPaint");
    EXPECT_EQ(c, g.TheCanvas);
  };
  g.SetLeg(1, "Line");
  g.SetLegOption(loRight);
  Paint();
  EXPECT_EQ(g.Events, (std::vector<std::string>{"BeforePaint", "BeforeGraph 1", "Names 1",
                                                "curve 1", "AfterGraph 1", "DrawExtra",
                                                "BeforeDrawLegend", "legitem Line", "AfterPaint"}));
  // Invalidation was suppressed while the layout ran and is released afterwards. A suppression
  // left on would silently stop later property changes from repainting.
  EXPECT_TRUE(g.NoInvalidateDuringLayout);
  EXPECT_FALSE(g.NoInvalidate());
  EXPECT_EQ(Screen->Cursor(), crDefault);

  g.Events.clear();
  g.Resizing = true; // nothing is painted meanwhile
  Paint();
  EXPECT_TRUE(g.Events.empty());
}

TEST_F(Painted, DisplayNamesComeFromTheFieldsOfTheDataset) {
  TDBMemTable table;
  table.AddField("N1", ftFloat);
  table.AddField("FN", ftFloat);
  // The line break in the label must become a single blank in the axis text. The second field has
  // no label and shows its name instead.
  table.Fields(0).DisplayLabel = "Speed\r\nrpm";
  table.Open();
  TDataSource src;
  src.SetDataSet(&table);
  g.SetDataSource(&src);
  g.SetLinenames(1, "N1 FN");
  Paint();
  EXPECT_EQ(g.Xlab, "Speed rpm");
  EXPECT_EQ(g.Ylab, "FN");
  // A name that the dataset lacks is displayed as written. The shared X label goes empty once
  // there are two curves, even though both use the same X field.
  g.SetLinenames(2, "N1 Missing");
  Paint();
  EXPECT_EQ(g.Ydisplayname[2], "Missing");
  EXPECT_EQ(g.Xlab, ""); // two curves share no label
}

TEST_F(Painted, NarrowPlotGetsOneLegendColumnBelow) {
  g.SetWidth(130);
  g.SetLegOption(loBelow);
  g.SetLeg(1, "A legend text wider than the plot");
  // Slot 2 stays empty and takes no row: two rows are laid out, yet the last item number is 3
  // because it counts slots, not rows.
  g.SetLeg(3, "Another");
  Paint();
  // This is the precondition of the case: not even one item fits the plot's width, and the column
  // count must still be 1 rather than 0.
  EXPECT_LT(g.Xdpix2 - g.Xdpix1, g.Legitemwidth);
  EXPECT_EQ(g.Legcols, 1);
  EXPECT_EQ(g.Legrows, 2);
  EXPECT_EQ(g.Events.back(), "legitem Another");
  EXPECT_EQ(g.Legitemnr, 3);
}

TEST_F(Painted, PowerOfTenNoteAndUpwardYLabel) {
  g.SetYmax(80000);
  g.SetYMtic(20000);
  // With an exponent of 4 the labels show values divided by 10000, so 80000 reads 8 and the tic of
  // 20000 becomes steps of 2.
  g.SetYExp10(4);
  g.SetYDec(0);
  g.SetYlabel("Thrust");
  auto b = Paint();
  TCanvas m;
  m.SetFont(g.Font());
  // Tick labels 0 .. 8, "x10" and "4" above the top of the Y axis.
  EXPECT_TRUE(AnyInk(*b, Rect(0, 0, g.Xdpix1, g.Ydpix2 - 2)));
  // The label reads upwards: left of the tick labels, taller than wide.
  const int right =
      g.Xdpix1 - m.TextWidth("8") - int(std::lround(1.7 * m.TextHeight("H"))) + m.TextHeight("H");
  // The box starts inverted so that the first ink pixel sets all four sides. If none is found,
  // Right stays left of Left and the assertion below stops the test before the shape is judged.
  TRect ink{400, 300, -1, -1};
  for (int y = g.Ydpix2; y < g.Ydpix1; ++y)
    for (int x = 0; x < right; ++x)
      if (IsInk(b->Pixel(x, y))) {
        ink.Left = std::min(ink.Left, x);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Top = std::min(ink.Top, y);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
  ASSERT_GT(ink.Right, ink.Left);
  EXPECT_GT(ink.Height(), 2 * ink.Width());
  EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, (g.Ydpix1 + g.Ydpix2) / 2.0, 4);
}

TEST_F(Painted, PolarGridsDrawCirclesAndRadialLinesFromTheLargerAxis) {
  // Without a curve, no red pixel can cover the grid points that are sampled.
  g.Curves[1].clear();
  for (TDBGraph* p : {static_cast<TDBGraph*>(&g)}) {
    p->SetXmin(-10);
    p->SetXmax(10);
    p->SetYmin(-10);
    p->SetYmax(10);
    p->SetXMtic(5);
    p->SetYMtic(5);
    p->SetXRepos(true);
    p->SetYRepos(true);
    p->SetXGridopt(goPolarMaj);
    p->SetYGridopt(goPolarMaj);
  }
  auto b = Paint();
  // A circle's pixels are rounded in both directions, so a hit within one pixel of the exact point
  // is accepted.
  auto silverNear = [&](double x, double y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (b->Pixel(g.FpixX(x) + dx, g.FpixY(y) + dy) == clSilver) return true;
    return false;
  };
  // This is the point at 45 degrees on the circle of radius 5, about (3.54, 3.54). It is off the
  // straight lines through multiples of 5, so silver there can come from the circle.
  const double d = 5 / std::sqrt(2.0);
  EXPECT_TRUE(silverNear(d, d)); // the circle of radius 5
  EXPECT_TRUE(silverNear(-d, -d));
  // Equal maxima: the radial lines come from neither axis.
  EXPECT_EQ(b->Pixel(g.FpixX(7), g.FpixY(0)), clYellow);
  EXPECT_EQ(b->Pixel(g.FpixX(0), g.FpixY(7)), clYellow);
  // Changing the range moves the pixel mapping, so the picture is painted again before the same
  // unit positions are sampled. 7 lies between the circles of radius 5 and 10, which leaves the
  // radial line as the thing found there.
  g.SetYmax(20); // now the Y axis reaches further and draws them, in the axis pen
  b = Paint();
  EXPECT_EQ(b->Pixel(g.FpixX(7), g.FpixY(0)), clBlack);
  EXPECT_EQ(b->Pixel(g.FpixX(0), g.FpixY(7)), clBlack);
}

// Each title alone: its ink lies in the text cell that its anchor, Hor and
// Ver give (Title1 and Title2 at the left edge, 3 and 4 in the middle, 5 and
// the date at the right edge; the second line just above the plot area).
TEST_F(Painted, TitlesAtTheirAnchors) {
  g.SetTitle1("");
  struct Case {
    int title;
    double hor;
    bool secondLine;
  } cases[] = {{1, -1.2, false}, {2, -1.2, true}, {3, -0.2, false},
               {4, -0.2, true},  {5, 1, false},   {6, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TestGraph t;
    t.SetBounds(0, 0, 400, 300);
    t.SetColor(clWhite);
    t.SetDateTimeTitle(c.title == 6);
    std::string text = "Title " + std::to_string(c.title);
    switch (c.title) {
    case 1:
      t.SetTitle1(text);
      break;
    case 2:
      t.SetTitle2(text);
      break;
    case 3:
      t.SetTitle3(text);
      break;
    case 4:
      t.SetTitle4(text);
      break;
    case 5:
      t.SetTitle5(text);
      break;
    default:
      // Quoted text in the format is literal, so the date title has a fixed text whose size can be
      // predicted.
      t.SetDateTimeTitleFormat("\"Date\"");
      text = "Date";
    }
    // One pass to learn the layout, one that holds the titles only.
    t.PaintToBitmap();
    // With axes and grid off, ink above the plot area can come from the title alone.
    t.SetXDraw(false);
    t.SetYDraw(false);
    t.SetXGridopt(goNone);
    t.SetYGridopt(goNone);
    auto b = t.PaintToBitmap();
    TCanvas m;
    m.SetFont(t.TitleFont());
    const TSize ts = m.TextExtent(text);
    const int H = m.TextWidth("H");
    const int anchor = c.title <= 2   ? t.Xdpix1
                       : c.title <= 4 ? int(std::nearbyint((t.Xdpix1 + t.Xdpix2) / 2.0))
                                      : t.Xdpix2;
    // The same placement rule as in the text test, written out for the left edge: -1.2 gives 0.2 *
    // H to the right, 1 gives a full text width to the left, and -0.2 gives 0.4 of the text width
    // to the left.
    const double dx = c.hor > 1    ? -ts.cx - (c.hor - 1) * H
                      : c.hor < -1 ? (-c.hor - 1) * H
                                   : -(c.hor + 1) * ts.cx / 2;
    const double n = c.title == 2 || c.title == 4 || c.title == 6 ? 2 : 1;
    const double ver = c.secondLine ? -1.1 : -1.1 * n;
    const int left = anchor + int(std::nearbyint(dx));
    // For these cases ver is -1.1, so the bottom of the text is a tenth of its height above the
    // plot area. With a text height of 20 the top lies 22 pixels above it.
    const int top = t.Ydpix2_all + int(std::nearbyint((ver + 1) * ts.cy - ts.cy));
    const TRect cell = Rect(left, top, left + ts.cx, top + ts.cy);
    EXPECT_TRUE(AnyInk(*b, cell));
    // The four strips around the cell must be blank, with one pixel of slack for rounding. They
    // end at the top of the plot area, where other colours begin.
    EXPECT_FALSE(AnyInk(*b, Rect(0, 0, 400, cell.Top - 1)));
    EXPECT_FALSE(AnyInk(*b, Rect(0, cell.Bottom + 1, 400, t.Ydpix2_all)));
    EXPECT_FALSE(AnyInk(*b, Rect(0, 0, cell.Left - 1, t.Ydpix2_all)));
    EXPECT_FALSE(AnyInk(*b, Rect(cell.Right + 1, 0, 400, t.Ydpix2_all)));
  }
}

TEST_F(Painted, CompanyTitleAtItsCorner) {
  g.SetCompanyTitle("ACME");
  TCanvas m;
  m.SetFont(g.CompanyFont());
  const TSize t = m.TextExtent("ACME");
  // The expected cell keeps 6 pixels from the side and 2 from the top; at the bottom it rests on
  // the edge of the control.
  for (auto [loc, r] : {std::pair{aoTopRight, Rect(400 - t.cx - 6, 2, 400 - 6, 2 + t.cy)},
                        {aoBottomLeft, Rect(6, 300 - t.cy, 6 + t.cx, 300)}}) {
    g.SetCompanyTitleLoc(loc);
    auto b = Paint();
    EXPECT_TRUE(AnyInk(*b, r)) << loc;
    // Blank pixels just right of the cell show that the text ends inside it and is not merely
    // overlapping it.
    EXPECT_FALSE(AnyInk(*b, Rect(r.Right, r.Top, r.Right + 6, r.Bottom))) << loc;
  }
}

// Three curve definitions stacked in multi-graph mode.
class MultiGraph : public Painted {
protected:
  // The base set-up must run first, since the loop then replaces its curve 1. The largest Y values
  // become 20, 40 and 60, so every area can be recognised by its scale.
  void SetUp() override {
    Painted::SetUp();
    g.SetMultiGraph(true);
    for (int i = 1; i <= 3; ++i) {
      g.SetLinenames(i, "X Y" + std::to_string(i));
      g.Curves[i] = {{1, 10.0 * i}, {9, 20.0 * i}};
    }
    // The areas share one set of limit fields, which are overwritten as painting moves on. They
    // are copied in this event while they still describe the area just drawn.
    g.AfterGraph = [this](TObject*, int32_t i) {
      areas.push_back({i, g.i_graph, g.Ydpix1, g.Ydpix2, g.Ymax()});
    };
  }
  struct Area {
    int def, graph, bottom, top;
    double ymax;
  };
  std::vector<Area> areas;
};

TEST_F(MultiGraph, AreaOneIsOnTopAndOnlyTheLowestHasXLabels) {
  for (bool multipleX : {false, true}) {
    SCOPED_TRACE(multipleX);
    // The event appends on every paint, so the list must be emptied before the second round or it
    // would hold six entries.
    areas.clear();
    g.SetMultipleXaxes(multipleX);
    auto b = Paint();
    EXPECT_EQ(g.Ngraphs, 3);
    ASSERT_EQ(areas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(areas[i].def, i + 1);
      EXPECT_EQ(areas[i].graph, i + 1);
    }
    // Pixel rows count downwards, so a smaller bottom than the next area's top means that the
    // areas are stacked without touching.
    EXPECT_LT(areas[0].bottom, areas[1].top);
    EXPECT_LT(areas[1].bottom, areas[2].top);
    EXPECT_EQ(areas[2].bottom, g.Ydpix1_all);
    EXPECT_EQ(areas[0].top, g.Ydpix2_all);
    // Below areas 1 and 2, inside the plot's width, only X labels could be.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(
          AnyInk(*b, Rect(g.Xdpix1 + 1, areas[i].bottom + 1, g.Xdpix2 - 1, areas[i + 1].top - 1)),
          multipleX)
          << i;
    EXPECT_TRUE(AnyInk(*b, Rect(g.Xdpix1 + 1, g.Ydpix1_all + 1, g.Xdpix2 - 1, 300)));
  }
}

TEST_F(MultiGraph, EveryAreaScalesItsOwnYAxis) {
  TDataSource src;
  g.SetDataSource(&src);
  g.SetYautoScale(true);
  Paint();
  ASSERT_EQ(areas.size(), 3u);
  // One scale shared by all areas would give 60 three times; separate scales end at each curve's
  // own maximum.
  EXPECT_DOUBLE_EQ(areas[0].ymax, 20);
  EXPECT_DOUBLE_EQ(areas[1].ymax, 40);
  EXPECT_DOUBLE_EQ(areas[2].ymax, 60);
}

TEST_F(MultiGraph, NoZoomWithMoreThanOnePlotArea) {
  Paint();
  // The drag runs right and down over nearly the whole plot, which would zoom a single graph, so
  // the number of areas is what prevents it.
  g.MouseDown(mbLeft, {ssLeft}, g.Xdpix1 + 5, g.Ydpix2_all + 5);
  g.MouseUp(mbLeft, {ssLeft}, g.Xdpix2 - 5, g.Ydpix1_all - 5);
  EXPECT_FALSE(g.Zooming);
  EXPECT_FALSE(g.Unzoom);
}

class Zoom : public Painted {
protected:
  // A complete gesture: press, a move to the middle, a move to the end and release there. Equal
  // start and end points make it a click.
  void Drag(int x0, int y0, int x1, int y1) {
    g.MouseDown(mbLeft, {ssLeft}, x0, y0);
    g.MouseMove({ssLeft}, (x0 + x1) / 2, (y0 + y1) / 2);
    g.MouseMove({ssLeft}, x1, y1);
    g.MouseUp(mbLeft, {ssLeft}, x1, y1);
  }
};

TEST_F(Zoom, DragRightAndDownZoomsToItsCornersAndKeepsTheTicks) {
  Paint();
  const int x0 = g.FpixX(2.6), y0 = g.FpixY(75), x1 = g.FpixX(7.3), y1 = g.FpixY(15);
  // Pixels are whole numbers, so the corners no longer stand for exactly 2.6 or 7.3. The expected
  // limits are converted back from the pixels, and this must happen before the zoom changes the
  // mapping.
  const double ux0 = g.FUX(x0), ux1 = g.FUX(x1), uy0 = g.FUY(y0), uy1 = g.FUY(y1);
  const int64_t n = g.InvalidateCount();
  Drag(x0, y0, x1, y1);
  EXPECT_TRUE(g.Zooming);
  EXPECT_GT(g.InvalidateCount(), n);
  // The new ranges are taken over while painting, so they are checked after this call and not
  // straight after the drag.
  auto b = Paint();
  EXPECT_DOUBLE_EQ(g.Xmin(), ux0);
  EXPECT_DOUBLE_EQ(g.Xmax(), ux1);
  EXPECT_DOUBLE_EQ(g.Ymin(), uy1);
  EXPECT_DOUBLE_EQ(g.Ymax(), uy0);
  // The grid stays on the unzoomed ticks 4 and 6, not on the zoom's edges.
  const int ymid = g.FpixY(50) + 3;
  EXPECT_EQ(b->Pixel(g.FpixX(4), ymid), clSilver);
  EXPECT_EQ(b->Pixel(g.FpixX(6), ymid), clSilver);
  EXPECT_EQ(b->Pixel(g.FpixX(5), ymid), clYellow);
  EXPECT_EQ(b->Pixel(g.FpixX(3), g.FpixY(40)), clSilver);

  // A click returns to the unzoomed ranges.
  Drag(x0, y0, x0, y0);
  EXPECT_FALSE(g.Zooming);
  // The click merely requests the return; this paint restores the ranges and then resets the
  // request.
  Paint();
  EXPECT_DOUBLE_EQ(g.Xmin(), 0);
  EXPECT_DOUBLE_EQ(g.Xmax(), 10);
  EXPECT_DOUBLE_EQ(g.Ymax(), 100);
  EXPECT_FALSE(g.Unzoom);
}

TEST_F(Zoom, DragsUpLeftOrSmallerThanTheThresholdsNeverZoom) {
  Paint();
  const int x0 = g.FpixX(2), y0 = g.FpixY(80), x1 = g.FpixX(8), y1 = g.FpixY(20);
  // Four percent of the graph's width is below the default minimum of 5, so this drag is too
  // narrow although its direction is right.
  const int small = int(g.GraphWidth * 0.04);
  for (auto [a, b, c, d] : {std::tuple{x1, y1, x0, y0},  // up and left
                            {x0, y1, x1, y0},            // up
                            {x1, y0, x0, y1},            // left
                            {x0, y0, x0 + small, y1}}) { // too narrow
    Drag(a, b, c, d);
    EXPECT_FALSE(g.Zooming);
    // Painting after each drag carries out whatever it requested, so the range check sees the
    // result and the next drag starts from the full ranges.
    Paint();
    EXPECT_DOUBLE_EQ(g.Xmax(), 10);
  }
  g.SetAllowZoom(false);
  // This drag has a permitted direction and size, so AllowZoom alone decides the outcome.
  Drag(x0, y0, x1, y1);
  EXPECT_FALSE(g.Zooming);
}

} // namespace
