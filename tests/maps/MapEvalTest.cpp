// Map lookups: the argument search, linear and quadratic interpolation with
// extended end intervals in 1-D and cross tables, the two- and three-table
// lookups, the propeller's inverse lookup and static line, the compressor's
// surge line and margin, the turbine's pressure-ratio table, and the
// failures: unloaded maps, one-row or one-column tables, zero-width
// intervals and results that are no number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MapTestSupport.h"
#include "TestSupport.h"

using namespace maps_test;

namespace {

// Used in two ways: as the starting value of an output, where a lookup that writes nothing then
// fails the comparison, and as poison in table cells that must not be read.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The index is the lower end of the interval and the fraction is (x - a[i]) / (a[i+1] - a[i]),
// which is not limited to 0..1. For x = 6 the last interval, 2 to 4, gives (6 - 2) / 2 = 2.
TEST(MapArgSearch, IntervalAndFraction) {
  const double a[] = {0, 1, 2, 4}; // a[1..3] = 1, 2, 4
  struct {
    int n;
    double x;
    int i;
    double f;
  } cases[] = {
      {3, 1.5, 1, 0.5}, {3, 3, 2, 0.5}, {3, 0, 1, -1}, // below: first interval extended
      {3, 6, 2, 2},     {3, 1, 1, 0},   {3, 2, 1, 1},  // equal to an inner argument: f = 1
      {3, 4, 2, 1},     {1, 7, 1, 0},   {0, 7, 1, 0},  // one point or none: no interval
  };
  for (const auto& c : cases) {
    // No expected index is -1, so a search that leaves the index unset is noticed.
    int i = -1;
    double f = -1;
    FindMapArgIndex(a, c.n, i, f, c.x);
    EXPECT_EQ(i, c.i) << c.n << " " << c.x;
    EXPECT_DOUBLE_EQ(f, c.f) << c.n << " " << c.x;
  }
  int i;
  double f;
  FindMapArgIndex(a, 3, i, f, kNaN);
  // Comparisons with NaN are false, so the search runs on to the last interval, the same as for x
  // = 6.
  EXPECT_EQ(i, 2) << "NaN counts as above";
}

// Multiplying a NaN neighbour by 0 would still give NaN, so a zero fraction has to return the
// value itself. Tables of one point rely on this, since the search gives them the fraction 0.
TEST(MapArgSearch, AZeroFractionReadsNoNeighbour) {
  const double v[] = {0, 5, kNaN};
  EXPECT_EQ(InterpolateMapRow(v, 1, 0), 5);
  EXPECT_TRUE(std::isnan(InterpolateMapRow(v, 1, 0.5)));
}

// ---- 1-D ------------------------------------------------------------------------------------

struct Map1DTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  TMap1in_1out m{mtXY, nullptr, {"Wc - dPrel"}, "/maps/loss.map", "ZOL Pressure Loss Map"};
  // The points lie on y = 10 x * x, so the quadratic results can be checked by hand, while the
  // linear slopes are 10 and 30.
  void SetUp() override { Fill1D(m, {0, 1, 2}, {0, 10, 40}); }
  double At(double x) {
    double o = kNaN;
    // Expected rather than asserted, because an assertion cannot return from a function that
    // yields a value. A failed lookup still returns NaN and fails the caller's comparison too.
    EXPECT_TRUE(m.Out1(x, "Duct", o));
    return o;
  }
};

// At x = 3 the linear lookup extends the last interval, 10 + 2 * 30 = 70, and the quadratic one
// follows the curve to 90. At x = -1 they give -10 and 10.
TEST_F(Map1DTest, LinearAndQuadraticWithExtendedEnds) {
  struct {
    TInterpolationType t;
    double x, y;
  } cases[] = {
      {itLinear, 1.5, 25},  {itLinear, 3, 70},        {itLinear, -1, -10},  {itLinear, 0, 0},
      {itLinear, 1, 10},    {itQuadratic, 1.5, 22.5}, {itQuadratic, 3, 90}, {itQuadratic, -1, 10},
      {itQuadratic, 1, 10}, {itQuadratic, 0, 0},
  };
  for (const auto& c : cases) {
    m.InterpolationType = c.t;
    EXPECT_NEAR(At(c.x), c.y, 1e-12) << c.t << " at " << c.x;
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// Three points are needed for a parabola. With two, both Out1 and a direct call of Outquad must
// fall back to the line y = 10 x.
TEST_F(Map1DTest, QuadraticWithTwoPointsIsLinear) {
  Fill1D(m, {0, 1}, {0, 10});
  m.InterpolationType = itQuadratic;
  EXPECT_DOUBLE_EQ(At(3), 30);
  double o = 0;
  EXPECT_TRUE(m.Outquad(0.5, "Duct", o)) << "called directly too";
  EXPECT_DOUBLE_EQ(o, 5);
}

TEST_F(Map1DTest, ASinglePointIsAConstant) {
  Fill1D(m, {1}, {7});
  m.InC1.Writable()[2] = kNaN; // stale values beyond the table are never read
  m.OutC1.Writable()[2] = kNaN;
  EXPECT_EQ(At(-5), 7);
  EXPECT_EQ(At(1), 7);
}

TEST_F(Map1DTest, AResultThatIsNoNumberFailsTheLookup) {
  Fill1D(m, {0, 1, 1}, {0, 10, 20}); // a zero-width last interval
  double o = 123;
  // The argument lies past the last point, so the last interval, from 1 to 1, would be extended
  // with a division by its width of 0.
  EXPECT_FALSE(m.Out1(1.5, "Nr. 3 Component: Duct (loss map)", o));
  EXPECT_EQ(o, 123) << "the output keeps its value";
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Error interpolating in Map /maps/loss.map\r in Nr. 3 Component: Duct (loss map)");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81208);
  EXPECT_TRUE(dialogs.Log()[0].Buttons.Contains(mbHelp));
}

// An unloaded map is treated differently from a failed interpolation: it throws, where the other
// logs a message and returns false. Outquad has to check for itself, as it can be called directly.
TEST_F(Map1DTest, AnUnloadedMapAborts) {
  m.MapLoaded = false;
  double o;
  EXPECT_THROW(m.Out1(1, "Duct", o), Exception);
  EXPECT_THROW(m.Outquad(1, "Duct", o), Exception);
}

// ---- cross tables ---------------------------------------------------------------------------

struct CrossTableTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  // The first list given to FillGrid holds the column arguments and the second the row arguments.
  // Cells are read as [row][column], both counted from 1, and lookups take the column argument
  // first.
  TMap2in_3out m{mtGen2in2out, nullptr, {"A", "B", "C"}, "/maps/x.map", "X map"};
};

// Between four corners the lookup is linear in each argument, so it reproduces the x * y term as
// well. The uneven spacing would expose a fraction taken from the wrong interval.
TEST_F(CrossTableTest, LinearIsExactForBilinearTablesInsideAndBeyond) {
  FillGrid(m, {0, 1, 3}, {10, 20, 25, 40});
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 0.5 * x * y; };
  FillTable(m, m.Ctable1, f);
  for (double x : {0.0, 0.4, 1.0, 2.2, 3.0, -1.0, 5.0})
    for (double y : {10.0, 13.0, 25.0, 31.0, 5.0, 50.0}) {
      double o = kNaN;
      ASSERT_TRUE(m.Out1(x, y, "id", o));
      EXPECT_NEAR(o, f(x, y), 1e-10) << x << "," << y;
    }
}

// A parabola through three points is exact for a quadratic whichever three are chosen, so the
// result does not depend on which neighbours the lookup picks, inside the grid or beyond it.
TEST_F(CrossTableTest, QuadraticIsExactForTablesQuadraticInEachArgument) {
  FillGrid(m, {0, 0.5, 1.5, 2, 3}, {1, 2, 4, 5});
  auto f = [](double x, double y) { return (1 + x - 0.3 * x * x) * (2 - y + 0.1 * y * y); };
  FillTable(m, m.Ctable1, f);
  m.InterpolationType = itQuadratic;
  for (double x : {0.0, 0.2, 1.0, 2.5, 3.0, -0.5, 3.6})
    for (double y : {1.0, 1.5, 3.0, 4.5, 5.0, 0.0, 6.0}) {
      double o = kNaN;
      ASSERT_TRUE(m.Out1(x, y, "id", o));
      EXPECT_NEAR(o, f(x, y), 1e-9) << x << "," << y;
    }
}

TEST_F(CrossTableTest, QuadraticNeedsThreeRowsAndThreeColumns) {
  // Three columns but two rows, so the whole lookup drops to linear. The table's own curve would
  // give 1.5 * 1.5 = 2.25 instead of 2.5.
  FillGrid(m, {0, 1, 2}, {0, 1});
  FillTable(m, m.Ctable1, [](double x, double y) { return x * x + y; });
  m.InterpolationType = itQuadratic;
  double o;
  ASSERT_TRUE(m.Out1(1.5, 0, "id", o));
  EXPECT_DOUBLE_EQ(o, 2.5) << "linear between (1, 1) and (2, 4)";
}

// Three-point interpolation over 0, 1, 1 would divide by a width of 0. The lookup must use the
// line there and report nothing: 4 * 0.5 + 1 = 3.
TEST_F(CrossTableTest, QuadraticOverCoincidingArgumentsIsTheLine) {
  FillGrid(m, {0, 1, 1, 2}, {0, 1, 2});
  FillTable(m, m.Ctable1, [](double x, double y) { return 4 * x + y; });
  m.InterpolationType = itQuadratic;
  double o = kNaN;
  ASSERT_TRUE(m.Out1(0.5, 1, "id", o));
  EXPECT_NEAR(o, 3, 1e-12);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(CrossTableTest, ASingleRowOrColumnReadsNothingBeyondTheTable) {
  // Stale NaN beyond the grid: a neighbour read would give NaN.
  for (auto& row : m.Ctable1.Writable())
    row.fill(kNaN);
  FillGrid(m, {0, 1, 2}, {5});
  m.Ctable1.Writable()[1][1] = 1;
  m.Ctable1.Writable()[1][2] = 3;
  m.Ctable1.Writable()[1][3] = 4;
  double o = kNaN;
  // With one row the row argument has no effect, so 99 is harmless and the result is halfway
  // between 1 and 3.
  ASSERT_TRUE(m.Out1(0.5, 99, "id", o));
  EXPECT_DOUBLE_EQ(o, 2);

  FillGrid(m, {7}, {0, 10});
  m.Ctable1.Writable()[1][1] = 1;
  m.Ctable1.Writable()[2][1] = 3;
  // The same the other way round: one column makes -3 irrelevant, and 5 lies halfway between the
  // rows 0 and 10.
  ASSERT_TRUE(m.Out1(-3, 5, "id", o));
  EXPECT_DOUBLE_EQ(o, 2);
  EXPECT_TRUE(dialogs.Log().empty());
}

// The three tables are linear in each argument, so linear and quadratic lookups must agree. At
// (1.5, 0.5) they give 2, 15 - 0.5 = 14.5 and 0.75.
TEST_F(CrossTableTest, TheOtherTablesAreReadAtTheSameSearch) {
  FillGrid(m, {0, 1, 2, 3}, {0, 1, 2});
  FillTable(m, m.Ctable1, [](double x, double y) { return x + y; });
  FillTable(m, m.Ctable2, [](double x, double y) { return 10 * x - y; });
  FillTable(m, m.Ctable3, [](double x, double y) { return x * y; });
  for (TInterpolationType t : {itLinear, itQuadratic}) {
    m.InterpolationType = t;
    double o1 = 0, o2 = 0, o3 = 0;
    ASSERT_TRUE(m.Out3(1.5, 0.5, "id", o1, o2, o3));
    EXPECT_NEAR(o1, 2.0, 1e-12);
    EXPECT_NEAR(o2, 14.5, 1e-12);
    EXPECT_NEAR(o3, 0.75, 1e-12);
    ASSERT_TRUE(m.Out2(3, 2, "id", o1, o2));
    EXPECT_NEAR(o1, 5, 1e-12);
    EXPECT_NEAR(o2, 28, 1e-12);
  }
}

TEST_F(CrossTableTest, FailuresAndTheUnloadedMap) {
  FillGrid(m, {0, 0, 1}, {0, 1}); // two equal column arguments
  FillTable(m, m.Ctable1, [](double x, double y) { return x + y; });
  double o1 = 5, o2 = 6, o3 = 7;
  // The argument 0 falls into the interval from 0 to 0. The first table already fails, so its
  // output keeps 5 and the other two tables add no messages.
  EXPECT_FALSE(m.Out3(0, 0.5, "Nr. 1 Component: X", o1, o2, o3));
  EXPECT_EQ(o1, 5);
  ASSERT_EQ(dialogs.Log().size(), 1u) << "the first failing table stops the lookup";
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Error interpolating in Map /maps/x.map\r in Nr. 1 Component: X");

  FillGrid(m, {0, 1}, {0, 1});
  // At (0.5, 0.5) all four corners have a share in the result, so one infinite corner is enough to
  // spoil it. The first output is not checked, since its own table is sound.
  m.Ctable2.Writable()[2][2] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(m.Out2(0.5, 0.5, "id", o1, o2));
  EXPECT_EQ(o2, 6);

  m.MapLoaded = false;
  EXPECT_THROW(m.Out1(0, 0, "id", o1), Exception);
  EXPECT_THROW(m.Out2(0, 0, "id", o1, o2), Exception);
  EXPECT_THROW(m.Out3(0, 0, "id", o1, o2, o3), Exception);
}

// ---- propeller ------------------------------------------------------------------------------

struct PropellerTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  TPropellerMap m{mtPropeller,
                  nullptr,
                  {"Advance Ratio", "Efficiency", "Power Coefficient"},
                  "/maps/prop.map",
                  "ZOL Propeller Map"};
  void SetUp() override {
    // Beta 0..3, pitch 20 and 40 degrees; J falls with beta.
    FillGrid(m, {0, 1, 2, 3}, {20, 40});
    // Gives J at pitch 20 as 2, 1.5, 1, 0.5 and at pitch 40 as twice that. The inverse lookup
    // needs J to fall along each row.
    FillTable(m, m.Ctable1, [](double b, double p) { return p / 20 * (2.0 - 0.5 * b); });
    FillTable(m, m.Ctable2, [](double b, double p) { return 0.5 + 0.1 * b + p / 400; });
    FillTable(m, m.Ctable3, [](double b, double p) { return 0.02 * b + p / 1000; });
    // Names the map in messages of the calls that are given no identifying text.
    m.IDstring = "Map Text File \"prop.map\" in P";
  }
};

TEST_F(PropellerTest, MapBetaFromPitchAngleAndAdvanceRatio) {
  // At pitch 30, J = 1.5 (2 - 0.5 b): J = 2.25 at b = 0.
  double beta = kNaN, eta = 0, cpw = 0;
  // Finds beta from J first and then reads the other tables at that beta. J = 2.25 is met at beta
  // 1, where the efficiency is 0.5 + 0.1 + 30 / 400.
  ASSERT_TRUE(m.Out3for_given_PropPitchAngle_and_J(30, 2.25, "P", beta, eta, cpw));
  EXPECT_NEAR(beta, 1.0, 1e-12);
  EXPECT_NEAR(eta, 0.5 + 0.1 + 0.075, 1e-12);
  EXPECT_NEAR(cpw, 0.02 + 0.03, 1e-12);
  for (double J : {3.0, 2.9, 0.1, -1.0}) { // extended beyond both ends
    ASSERT_TRUE(m.FindMapBeta_for_given_PropPitchAngle_and_J(30, J, beta)) << J;
    // Puts the found beta back into the table's formula instead of comparing betas. For J = -1 the
    // last interval is extended as far as beta 16 / 3.
    EXPECT_NEAR(1.5 * (2 - 0.5 * beta), J, 1e-12) << J;
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(PropellerTest, ARisingJRowFailsOnlyWhenTheSearchPassesIt) {
  // Both pitch rows are changed, so the row at pitch 30 reads 3, 5, 1.5, 0.75. J = 1 lies between
  // the last two values, and the search must cross the rise from 3 to 5 to get there.
  m.Ctable1.Writable()[1][2] = m.Ctable1.Writable()[2][2] = 5; // J rises from beta 0 to 1
  double beta = kNaN;
  ASSERT_TRUE(m.FindMapBeta_for_given_PropPitchAngle_and_J(30, 7.6, beta))
      << "a J above the rising interval stops before it";
  EXPECT_FALSE(m.FindMapBeta_for_given_PropPitchAngle_and_J(30, 1.0, beta));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Error interpolating in Propeller Map /maps/prop.map\r in Map "
                                   "Text File \"prop.map\" in P\r\nJ table row not decending");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 0);
}

// At pitch 25 a straight line between beta 1 (J = 2.125) and beta 2 (J = 1.5) puts J = 1.9 at beta
// 1.36, but the quadratic table gives about 1.929 there. The lookup compares the two and fails.
TEST_F(PropellerTest, JinDifferingFromTheMapsJFails) {
  m.InterpolationType = itQuadratic;
  FillGrid(m, {0, 1, 2, 3}, {20, 30, 40});
  FillTable(m, m.Ctable1,
            [](double b, double p) { return p / 20 * (2.0 - 0.1 * b * b - 0.2 * b); });
  double beta, eta, cpw;
  EXPECT_FALSE(m.Out3for_given_PropPitchAngle_and_J(25, 1.9, "P", beta, eta, cpw));
  ASSERT_FALSE(dialogs.Log().empty());
  EXPECT_EQ(dialogs.Log().back().Text, "Error interpolating in Propeller Map /maps/prop.map\r in "
                                       "Map Text File \"prop.map\" in P\r\nJin<>Jout");
}

TEST_F(PropellerTest, OneBetaColumnHasNoInterval) {
  FillGrid(m, {1}, {20, 40});
  // The cells next to the single column are poisoned, so a search that invents an interval would
  // read NaN. The failure must also leave beta at 42.
  m.Ctable1.Writable()[1][2] = m.Ctable1.Writable()[2][2] = kNaN;
  double beta = 42;
  EXPECT_FALSE(m.FindMapBeta_for_given_PropPitchAngle_and_J(30, 1, beta));
  EXPECT_EQ(beta, 42);
  EXPECT_EQ(dialogs.Log().size(), 1u);
}

TEST_F(PropellerTest, StaticLine) {
  m.Cp_static = {0, 0.01, 0.02, 0.04};
  m.CfCp_static = {0, 2.0, 1.8, 1.4};
  // The static line has one point for each row, so the row count is raised to match the three
  // points. Entry 0 of both lists is unused.
  m.Nrows = 3;
  double o = 0;
  ASSERT_TRUE(m.GetStaticCondOut(0.03, "P", o));
  EXPECT_NEAR(o, 1.6, 1e-12);
  // Beyond the last point the last interval is extended: the fraction is 2, so 1.8 - 2 * 0.4 =
  // 1.0.
  ASSERT_TRUE(m.GetStaticCondOut(0.06, "P", o));
  EXPECT_NEAR(o, 1.0, 1e-12);
  m.MapLoaded = false; // no loaded check on the static line
  EXPECT_TRUE(m.GetStaticCondOut(0.0, "P", o));
  EXPECT_NEAR(o, 2.2, 1e-12);
}

// ---- compressor and turbine ---------------------------------------------------------------

struct CompressorTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  TCompressorMap m{mtCompressor,
                   nullptr,
                   {"Mass Flow", "Efficiency", "Pressure Ratio"},
                   "/maps/hpc.map",
                   "Compressor Map"};
  void SetUp() override {
    FillGrid(m, {0, 0.5, 1}, {0.8, 1.0});
    // Flow falls and pressure ratio rises towards beta 1 (surge side).
    FillTable(m, m.Ctable1, [](double b, double n) { return 20 * n * (1 - 0.2 * b); });
    FillTable(m, m.Ctable3, [](double b, double n) { return 1 + 8 * n * n * (0.8 + 0.3 * b); });
    // One surge point for each speed line, counted from 1, so entry 0 is a filler. Flow and
    // pressure ratio at the same index belong together.
    m.Wc_stall = {0, 13.6, 16.5};
    m.PR_stall = {0, 5.5, 9.0};
    m.IDstring = "hpc";
  }
};

// Beta is placed by flow where the flow changes along the speed line, and by pressure ratio where
// it does not. The second line gives 20 (1 - 0.2 b) = 16.5, so b = 0.875.
TEST_F(CompressorTest, SurgeLineBetaOnEverySpeedLine) {
  m.CalcBetaStall();
  EXPECT_NEAR(m.Beta_stall[1], 0.75, 1e-12); // 16 (1 - 0.2 b) = 13.6
  EXPECT_NEAR(m.Beta_stall[2], 0.875, 1e-12);
  // A speed line of constant flow places the surge point by pressure ratio.
  for (int c = 1; c <= 3; ++c)
    m.Ctable1.Writable()[1][c] = 16;
  m.CalcBetaStall();
  // The pressure ratio runs from 5.096 at beta 0 with a slope of 1.536, so 5.5 is reached at about
  // 0.263.
  EXPECT_NEAR(m.Beta_stall[1], (5.5 - 1 - 8 * 0.64 * 0.8) / (8 * 0.64 * 0.3), 1e-12);
  EXPECT_TRUE(dialogs.Log().empty());
  // Neither flow nor pressure ratio changes: reported, and a finite beta.
  for (int c = 1; c <= 3; ++c)
    m.Ctable3.Writable()[1][c] = 4;
  m.CalcBetaStall();
  EXPECT_TRUE(std::isfinite(m.Beta_stall[1]));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81208);
}

// The margin is the surge pressure ratio at the given flow, less the actual one, in percent of the
// actual one. Flow 15.05 is midway between the two points, so the surge value is 7.25 and the
// margin 45.
TEST_F(CompressorTest, SurgeMargin) {
  struct {
    double wc, pr, sm;
  } cases[] = {
      {13.6, 5.0, (5.5 - 5.0) * 100 / 5.0}, // at a surge-line point
      {16.5, 9.0, 0},
      {15.05, 5.0, (7.25 - 5.0) * 100 / 5.0},
      {12.15, 3.0, (3.75 - 3.0) * 100 / 3.0}, // below the line's first point
      {17.95, 10.0, (10.75 - 10.0) * 100 / 10.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(m.SurgeMargin(c.wc, c.pr), c.sm, 1e-9) << c.wc;
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(CompressorTest, SurgeMarginGuardsItsDivisors) {
  struct {
    const char* what;
    std::function<void()> spoil;
    double pr;
  } cases[] = {
      {"zero pressure ratio", [] {}, 0.0},
      {"equal flows", [this] { m.Wc_stall.Writable()[2] = m.Wc_stall[1]; }, 5.0},
      {"a single speed line", [this] { m.Nrows = 1; }, 5.0},
  };
  for (const auto& c : cases) {
    // Each case spoils the shared map, so it is set up again before the next one; otherwise the
    // equal flows would still be there in the last case.
    SetUp();
    c.spoil();
    zol::ClearDialogLog();
    // The margin is 0 on failure, which is also a valid result on the surge line itself. The
    // message is what tells the two apart.
    EXPECT_EQ(m.SurgeMargin(14, c.pr), 0) << c.what;
    ASSERT_EQ(dialogs.Log().size(), 1u) << c.what;
    EXPECT_EQ(dialogs.Log()[0].Text, "Error interpolating in Map /maps/hpc.map\r in hpc");
  }
}

// Each row runs linearly in beta from the minimum line at 0 to the maximum line at 1. Row 2 gives
// 2 + 0.5 * 3 = 3.5 in the middle, and the same slope continues outside that range.
TEST(TurbineMap, PressureRatioTableFromTheTwoPressureLines) {
  TTurbineMap m(mtTurbine, nullptr, {"Mass Flow", "Efficiency", ""}, "", "ZOL Turbine Map");
  FillGrid(m, {-0.5, 0, 0.5, 1, 1.5}, {0.9, 1.0});
  m.PRmin_vals = {0, 1.5, 2.0};
  m.PRmax_vals = {0, 3.5, 5.0};
  m.BuildPRTable();
  EXPECT_DOUBLE_EQ(m.Ctable3[1][2], 1.5);
  EXPECT_DOUBLE_EQ(m.Ctable3[1][4], 3.5);
  EXPECT_DOUBLE_EQ(m.Ctable3[2][3], 3.5);
  EXPECT_DOUBLE_EQ(m.Ctable3[2][1], 0.5) << "beta below 0 lies below the minimum line";
  EXPECT_DOUBLE_EQ(m.Ctable3[2][5], 6.5) << "beta above 1 lies above the maximum line";
}

} // namespace
