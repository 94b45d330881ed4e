// Nice-number scaling of axes, the tick checks, and the range of a field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestGraph.h"
#include "TestSupport.h"
#include "platform/DataSource.h"

namespace {

struct Scaled {
  double Min = 0, Max = 0, MajTic = 0;
  int32_t MinpMajtics = 0, Expon = 0, Dec = 0;
};

Scaled Scale(TestGraph& g, double lo, double hi, TAxistype ax = atZaxis) {
  Scaled s;
  g.AutoAxis(lo, hi, ax, s.Min, s.Max, s.MajTic, s.MinpMajtics, s.Expon, s.Dec);
  return s;
}

void ExpectScaled(const Scaled& got, const Scaled& want) {
  auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b) + 1e-30; };
  EXPECT_TRUE(near(got.Min, want.Min)) << got.Min << " vs " << want.Min;
  EXPECT_TRUE(near(got.Max, want.Max)) << got.Max << " vs " << want.Max;
  EXPECT_TRUE(near(got.MajTic, want.MajTic)) << got.MajTic << " vs " << want.MajTic;
  EXPECT_EQ(got.MinpMajtics, want.MinpMajtics);
  EXPECT_EQ(got.Expon, want.Expon);
  EXPECT_EQ(got.Dec, want.Dec);
}

TEST(AutoAxis, NiceLimitsTicksPowerOfTenAndDecimals) {
  struct Case {
    double lo, hi;
    Scaled want;
  } cases[] = {
      {0.3, 9.7, {0, 10, 1, 5, 0, 0}},
      {1234.5, 1234.5, {1000, 2000, 200, 2, 0, 0}}, // nearly constant, not zero
      {0, 0, {-1e-12, 1e-12, 5e-13, 2, -12, 2}},
      {20000, 80000, {0, 80000, 10000, 5, 4, 0}}, // one step lower, then snapped to zero
      {50, 90, {40, 90, 5, 5, 0, 0}},
      {0.001, 0.004, {0, 0.004, 0.0005, 5, -2, 2}},
      {-90, -50, {-90, -40, 5, 5, 0, 0}},
      {5, 1, {5 - 1e-12, 5 + 1e-12, 5e-13, 2, 0, 2}}, // reversed: around the minimum
  };
  TestGraph g;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
    ExpectScaled(Scale(g, c.lo, c.hi), c.want);
  }
  EXPECT_FALSE(g.XAutoscaled); // the Z axis sets no flag
  EXPECT_FALSE(g.YAutoscaled);
}

TEST(AutoAxis, TickDecimals) {
  // The whole-tick test stands on its own: a tick just below 5 by more than
  // the tolerance at ten times its size still needs no decimals.
  const struct {
    double Rel;
    int32_t Dec;
  } cases[] = {{1, 0},      {5, 0},      {4.999999999999999, 0}, {0.5, 1}, {0.02, 2}, {0.005, 3},
               {0.0005, 4}, {0.00005, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(TDBGraph::TickDecimals(c.Rel), c.Dec) << c.Rel;
}

TEST(AutoAxis, RangesWithoutFiniteEndsScaleAsAFailedRange) {
  TestGraph g;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Scaled failed{0, 100, 10, 5, 0, 0};
  for (auto [lo, hi] : {std::pair{nan, 1.0}, {0.0, nan}, {-inf, 5.0}, {1.0, inf}}) {
    SCOPED_TRACE(testing::Message() << lo << " .. " << hi);
    ExpectScaled(Scale(g, lo, hi), failed);
  }
  // A range that GetMinMax cannot give is the same range.
  g.HaveRange = false;
  Scaled s;
  EXPECT_TRUE(g.Autoscale(atZaxis, s.Min, s.Max, s.MajTic, s.MinpMajtics, s.Expon, s.Dec));
  ExpectScaled(s, failed);
  int32_t e = 7;
  TDBGraph::AutoExp10(0, 0, e); // ends, although no power of ten fits
  TDBGraph::AutoExp10(2e5, -3e6, e);
  EXPECT_EQ(e, 6);
}

TEST(AutoAxis, NarrowPlotAreasDoubleTheTickUntilTheLabelsFit) {
  TestGraph g;
  TCanvas* c = g.TheCanvas;
  c->SetFont(g.Font());
  for (int width : {400, 60, 30}) {
    SCOPED_TRACE(width);
    g.Xdpix1 = 50;
    g.Xdpix2 = 50 + width;
    Scaled s = Scale(g, 0.3, 9.7, atXaxis);
    EXPECT_TRUE(g.XAutoscaled);
    EXPECT_EQ(s.MinpMajtics, 5);
    const int label = std::max(c->TextWidth("10"), c->TextWidth("0"));
    const double px = s.MajTic / 10 * width;
    // The tick is the smallest doubling of 1 whose labels fit, or the range.
    EXPECT_TRUE(std::nearbyint(px) >= label || s.MajTic >= 10) << s.MajTic;
    if (s.MajTic > 1) {
      EXPECT_LT(std::nearbyint(px / 2), label);
    }
    EXPECT_EQ(std::log2(s.MajTic), std::trunc(std::log2(s.MajTic)));
  }
  // Y compares the height of a label with the tick's pixels.
  g.Ydpix1 = 100;
  g.Ydpix2 = 100 - 3 * c->TextHeight("X");
  Scaled y = Scale(g, 0.3, 9.7, atYaxis);
  EXPECT_TRUE(g.YAutoscaled);
  EXPECT_DOUBLE_EQ(y.MajTic, 4); // 10 ticks on 3 label heights: 1, 2 too dense
}

TEST(AutoXorYAxis, OrdersTheEndsAndSetsTheAxisThroughItsSetters) {
  TestGraph g;
  const int64_t before = g.InvalidateCount();
  g.AutoXorYAxis(atYaxis, 9.7, 0.3);
  EXPECT_DOUBLE_EQ(g.Ymin(), 0);
  EXPECT_DOUBLE_EQ(g.Ymax(), 10);
  EXPECT_EQ(g.Yminpmajtics(), 5);
  EXPECT_EQ(g.YDec(), 0);
  EXPECT_GT(g.InvalidateCount(), before);
  g.AutoXorYAxis(atXaxis, 80000, 20000);
  EXPECT_DOUBLE_EQ(g.Xmax(), 80000);
  EXPECT_EQ(g.XExp10(), 4);
}

TEST(CheckAxisData, MakesEveryRangeAndTickDrawable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double min, max, tic;
    double wantMax, wantTic;
  } cases[] = {
      {0, 10, 2, 10, 2},       {0, 10, -2, 10, 2}, // a negative tick counts by its size
      {0, 10, 0, 10, 0.01},    {0, 10, nan, 10, 0.01},
      {0, 10, 1e-3, 10, 0.01}, // more than 1000 intervals
      {5, 5, 1, 5 + 4e-15, 1}, // a single value gets a sliver of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " " << c.tic);
    double mn = c.min, mx = c.max, t = c.tic;
    TDBGraph::CheckAxisData(mn, mx, t);
    EXPECT_DOUBLE_EQ(mn, c.min);
    EXPECT_NEAR(mx, c.wantMax, 1e-18);
    EXPECT_NEAR(t, c.wantTic, 1e-20);
  }
}

class FieldRange : public testing::Test {
protected:
  void SetUp() override {
    table.AddField("X", ftFloat);
    table.AddField("N", ftInteger);
    table.Open();
    for (auto [x, n] : {std::pair<TDBValue, TDBValue>{3.0, int64_t(4)},
                        {TDBValue{}, int64_t(-6)},
                        {-2.0, TDBValue{}},
                        {7.5, int64_t(1)}}) {
      table.Append();
      table.FieldByName("X").SetValue(x);
      table.FieldByName("N").SetValue(n);
      table.Post();
    }
    src.SetDataSet(&table);
    g.SetDataSource(&src);
  }
  TDBMemTable table;
  TDataSource src;
  TestGraph g;
  zol::test::DialogScope dialogs;
};

TEST_F(FieldRange, ScansTheValuesOfTheField) {
  double mn, mx;
  ASSERT_TRUE(g.GetFieldMinMax("X", mn, mx));
  EXPECT_EQ(mn, -2);
  EXPECT_EQ(mx, 7.5);
  ASSERT_TRUE(g.GetFieldMinMax("n", mn, mx)); // names regardless of case
  EXPECT_EQ(mn, -6);
  EXPECT_EQ(mx, 4);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(FieldRange, FailsWithoutBrowsableRecordsAndNamesAMissingField) {
  double mn, mx;
  EXPECT_FALSE(g.GetFieldMinMax("Q", mn, mx));
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Error: Field \"Q\" not found in Autoscale!"});
  src.SetEnabled(false);
  EXPECT_FALSE(g.GetFieldMinMax("X", mn, mx));
  src.SetEnabled(true);
  table.EmptyDataSet();
  EXPECT_FALSE(g.GetFieldMinMax("X", mn, mx));
  g.SetDataSource(nullptr);
  EXPECT_FALSE(g.GetFieldMinMax("X", mn, mx));
  EXPECT_EQ(mn, 1e300);
  EXPECT_EQ(mx, -1e300);
}

TEST_F(FieldRange, ADataChangeClearsBothAutoscaledFlags) {
  g.XAutoscaled = g.YAutoscaled = true;
  src.DataChanged();
  EXPECT_FALSE(g.XAutoscaled);
  EXPECT_FALSE(g.YAutoscaled);
}

} // namespace
