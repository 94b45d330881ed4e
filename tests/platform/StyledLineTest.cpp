// Patterned lines with physical piece lengths, and the data source's notices.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/DataSource.h"
#include "platform/Graphics.h"
#include "platform/StyledLine.h"

namespace {

// Inked columns of row y, as a string of '#' and '.'.
std::string Row(const TBitmap& b, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x < x1; ++x)
    s += b.Pixel(x, y) == clWhite ? '.' : '#';
  return s;
}

// The expected row for a pattern given as piece ends in pixels (rounded sums
// of the physical lengths), pen down on the even pieces.
std::string Expected(const std::vector<int>& ends, int x1) {
  std::string s;
  int from = 0;
  for (size_t i = 0; i < ends.size() && from < x1; ++i) {
    for (int x = from; x < std::min(ends[i], x1); ++x)
      s += i % 2 == 0 ? '#' : '.';
    from = ends[i];
  }
  return s;
}

// At 96 pixels per inch a dash is 18.90 px, a dot 2.27 px and a gap 5.29 px;
// each piece ends at the rounded sum of the pieces before it.
std::vector<int> Ends(std::initializer_list<double> cycle, int n) {
  std::vector<int> ends;
  double sum = 0;
  for (int i = 0; ends.size() < size_t(n); ++i) {
    sum += *(cycle.begin() + i % cycle.size());
    ends.push_back(int(std::nearbyint(sum)));
  }
  return ends;
}

void DrawSegments(TBitmap& b, TPenStyle style, int step) {
  TCanvas* c = b.Canvas();
  c->Pen()->SetStyle(style);
  TStyledLineState st;
  c->MoveTo(0, 5);
  for (int x = step; x <= 150; x += step)
    DrawStyledLineTo(c, x, 5, st, b.Width(), b.Height());
  EXPECT_EQ(c->Pen()->Style(), style); // restored
}

TEST(StyledLine, PiecesEndAtRoundedSumsOfPhysicalLengthsAcrossSegments) {
  const double dash = 18.8976, dot = 2.2677, gap = 5.2913;
  struct Case {
    TPenStyle style;
    std::vector<int> ends;
  } cases[] = {
      {psDash, Ends({dash, gap}, 20)},
      {psDot, Ends({dot, gap}, 60)},
      {psDashDot, Ends({dash, gap, dot, gap}, 30)},
      {psDashDotDot, Ends({dash, gap, dot, gap, dot, gap}, 30)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    const std::string want = Expected(k.ends, 150);
    // One segment, many one-pixel segments, and segments of six pixels
    // draw the same pattern.
    for (int step : {150, 1, 6}) {
      SCOPED_TRACE(step);
      TBitmap b(160, 10);
      DrawSegments(b, k.style, step);
      EXPECT_EQ(Row(b, 5, 0, 150), want);
    }
  }
}

TEST(StyledLine, ResolutionScalesThePattern) {
  TBitmap b(200, 10);
  b.Canvas()->SetPixelsPerInch(192);
  b.Canvas()->Pen()->SetStyle(psDash);
  TStyledLineState st;
  b.Canvas()->MoveTo(0, 5);
  DrawStyledLineTo(b.Canvas(), 150, 5, st, 200, 10);
  EXPECT_EQ(Row(b, 5, 0, 60), Expected({38, 48, 86, 97}, 60));
}

TEST(StyledLine, SolidIsAPlainLineAndASegmentBeyondThePageOnlyMovesThePen) {
  TBitmap b(50, 20);
  TCanvas* c = b.Canvas();
  TStyledLineState st;
  c->MoveTo(0, 3);
  DrawStyledLineTo(c, 40, 3, st, 50, 20);
  EXPECT_EQ(Row(b, 3, 0, 40), std::string(40, '#'));

  c->Pen()->SetStyle(psDash);
  c->MoveTo(-30, 10);
  DrawStyledLineTo(c, -5, 12, st, 50, 20); // wholly left of the page
  EXPECT_EQ(c->PenPos(), Point(-5, 12));
  // The next segment starts where the curve is, not where the pen was.
  DrawStyledLineTo(c, 10, 12, st, 50, 20);
  EXPECT_EQ(Row(b, 10, 0, 50), std::string(50, '.'));
  EXPECT_NE(Row(b, 12, 0, 10), std::string(10, '.'));

  // A zero-length segment draws nothing and leaves the pattern where it was.
  TStyledLineState before = st;
  DrawStyledLineTo(c, 10, 12, st, 50, 20);
  EXPECT_EQ(st.ndotsrest, before.ndotsrest);
  EXPECT_DOUBLE_EQ(st.Lexceed, before.Lexceed);
}

TEST(StyledLine, WhilePrintingThePageIsThePrintersPage) {
  TBitmap b(50, 20);
  b.Canvas()->Pen()->SetStyle(psDash);
  for (bool printing : {false, true}) {
    TStyledLineState st;
    b.Canvas()->MoveTo(60, 5);
    DrawStyledLineTo(b.Canvas(), 200, 5, st, 50, 20, printing); // beyond the control's edge
    EXPECT_EQ(b.Canvas()->PenPos(), Point(200, 5));
    // Drawn on the page: the pattern went on (140 px: seven and a bit pieces).
    EXPECT_EQ(st.ndotsrest != 0 || st.Lineexceed, printing) << printing;
  }
}

TEST(DataSource, LinksHearOfDataChangesAndOutliveTheirSource) {
  TDBMemTable table;
  table.AddField("X", ftFloat);
  int notices = 0;
  TDataLink link;
  {
    TDataSource src;
    link.OnDataChange = [&] { ++notices; };
    link.SetDataSource(&src);
    EXPECT_EQ(src.State(), dsInactive);
    src.SetDataSet(&table); // a new dataset is a change
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(src.Browsing());
    table.Open();
    EXPECT_TRUE(src.Browsing());
    EXPECT_TRUE(link.Active());
    src.DataChanged();
    EXPECT_EQ(notices, 2);
    src.SetEnabled(false);
    EXPECT_FALSE(src.Browsing());
    EXPECT_EQ(notices, 3);
  }
  EXPECT_EQ(link.DataSource(), nullptr);
  EXPECT_EQ(link.DataSet(), nullptr);
}

} // namespace
