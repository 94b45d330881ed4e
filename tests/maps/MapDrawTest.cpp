// Maps drawing into a recording view: which contour levels a table gets for
// every kind of level step, the distance of a point from a cell edge in
// pixels, and the design point found in a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "platform/Graphics.h"
#include "source/maps/maphnd.h"

namespace {

// A plot of 100 pixels per unit on both axes, Y upwards, origin at pixel
// (50, 550); it records the segments drawn and the options it was given.
class RecordingView : public IMapGraphView {
public:
  bool Options[12] = {true};
  double LevelMin = 0.5, LevelMax = 1.5, LevelStep = 0.5;
  bool AutoLevels = false;
  std::vector<std::pair<double, double>> Moves, Lines;
  std::vector<std::string> Texts;

  bool Option(TMapGraphOption o) const override { return Options[o]; }
  void SetPlotCaptions(const std::string&, const std::string&, const std::string&) override {}
  bool MarkerVisible() const override { return true; }
  void PositionDesignPointShape(double, double) override {}
  void DefaultStyle() override {}
  void InSideStyle() override {}
  void OutSideStyle() override {}
  void LimitStyle() override {}
  void ContourStyle() override {}
  bool Xautosc() const override { return false; }
  bool Y1autosc() const override { return false; }
  bool Y2autosc() const override { return AutoLevels; }
  double Y2min() const override { return LevelMin; }
  double Y2max() const override { return LevelMax; }
  double Y2maj() const override { return LevelStep; }
  int32_t Y2dec() const override { return 2; }
  void SetContourLevels(double, double, double) override {}
  void SetXlabel(const std::string&) override {}
  void SetYlabel(const std::string&) override {}
  void AutoXorYAxis(bool, double, double) override {}
  void AutoZAxis(double a, double b, double& Min, double& Max, double& Maj, int32_t& Dec) override {
    Min = a;
    Max = b;
    Maj = (b - a) / 4;
    Dec = 2;
  }
  double Xmin() const override { return -0.5; }
  double Xmax() const override { return 9.5; }
  double Ymin() const override { return -0.5; }
  double Ymax() const override { return 4.5; }
  void User_move_to(double x, double y) override { Moves.push_back({x, y}); }
  void User_line_to(double x, double y) override { Lines.push_back({x, y}); }
  void Draw_Text_u(double, double, double, double, const std::string& S) override {
    Texts.push_back(S);
  }
  int32_t FpixX(double x) override { return static_cast<int32_t>(std::lround(50 + 100 * x)); }
  int32_t FpixY(double y) override { return static_cast<int32_t>(std::lround(550 - 100 * y)); }
  double FUX(int32_t p) override { return (p - 50) / 100.0; }
  double FUY(int32_t p) override { return (550 - p) / 100.0; }
  double Xpixperxu() override { return 100; }
  double Ypixperyu() override { return 100; }
  void SetCurveClipping(bool) override {}
  TCanvas* Canvas() override { return nullptr; }
};

// z = x + y over x 0..3, y 0..2.
void SumMap(TMap2in_1out& m) {
  maps_test::FillGrid(m, {0, 1, 2, 3}, {0, 1, 2});
  maps_test::FillTable(m, m.Ctable1, [](double x, double y) { return x + y; });
}

// The levels of the segments drawn: each segment of the sum map lies on
// x + y = level.
std::set<long> DrawnLevels(const RecordingView& v) {
  std::set<long> levels;
  for (size_t i = 0; i < v.Lines.size(); ++i) {
    const double a = v.Moves[i].first + v.Moves[i].second;
    const double b = v.Lines[i].first + v.Lines[i].second;
    EXPECT_NEAR(a, b, 1e-12);
    levels.insert(std::lround(a * 1000));
  }
  return levels;
}

TEST(MapDraw, ContourLevelsForEveryKindOfStep) {
  struct Case {
    const char* what;
    double min, max, step;
    std::set<long> levels; // in thousandths
  };
  const Case cases[] = {
      {"half steps", 0.5, 1.5, 0.5, {500, 1000, 1500}},
      {"last level within 1e-15", 0.5, 1.5 - 1e-16, 0.5, {500, 1000, 1500}},
      // The lowest and highest corner values are single points: no line.
      {"corner values", 0, 5, 1, {1000, 2000, 3000, 4000}},
      {"zero step", 0.5, 1.5, 0, {}},
      {"negative step", 0.5, 1.5, -0.5, {}},
      {"step no number", 0.5, 1.5, NAN, {}},
      {"infinite step", 0.5, 1.5, INFINITY, {}},
      {"ends no number", NAN, 1.5, 0.5, {}},
  };
  for (const Case& c : cases) {
    TMap2in_1out m(mtGen2in1out, nullptr, {"Map out"}, "", "Sum");
    SumMap(m);
    RecordingView v;
    v.Options[mgoDrawCurveValues] = false;
    v.Options[mgoDrawOutsideLimits] = true;
    v.LevelMin = c.min;
    v.LevelMax = c.max;
    v.LevelStep = c.step;
    m.DrawCtableContours(v, m.Ctable1, 3);
    EXPECT_EQ(DrawnLevels(v), c.levels) << c.what;
  }
}

TEST(MapDraw, ATinyStepDrawsAtMostAThousandLevels) {
  TMap2in_1out m(mtGen2in1out, nullptr, {"Map out"}, "", "Sum");
  SumMap(m);
  RecordingView v;
  v.Options[mgoDrawCurveValues] = false;
  v.Options[mgoDrawOutsideLimits] = true;
  v.LevelMin = 0.5;
  v.LevelMax = 5;
  v.LevelStep = 1e-9;
  m.DrawCtableContours(v, m.Ctable1, 3);
  const std::set<long> levels = DrawnLevels(v);
  EXPECT_FALSE(levels.empty());
  // 1000 levels from 0.5 by 1e-9 all round to 500 thousandths; no level
  // beyond the thousandth is reached.
  for (size_t i = 0; i < v.Lines.size(); ++i)
    EXPECT_LT(v.Lines[i].first + v.Lines[i].second, 0.5 + 1000 * 1e-9 + 1e-12);
}

TEST(MapDraw, EdgeDistanceIsZeroOnASlantedEdgeAndSignedAcrossIt) {
  RecordingView v;
  // The edge from (0, 0) to (1, 2): points on it, and one pixel-exact point
  // either side.
  for (double t : {0.0, 0.25, 0.5, 1.0, 1.5})
    EXPECT_NEAR(TMap2in_1out::Distance_Point_To_Line(v, 0, 0, 1, 2, t, 2 * t), 0, 1e-9) << t;
  const double left = TMap2in_1out::Distance_Point_To_Line(v, 0, 0, 1, 2, 0, 1);
  const double right = TMap2in_1out::Distance_Point_To_Line(v, 0, 0, 1, 2, 1, 1);
  EXPECT_LT(left * right, 0);
  // 100 pixels per unit: (1, 1) is 100 / sqrt(5) pixels from the edge.
  EXPECT_NEAR(std::abs(right), 100 / std::sqrt(5.0), 1e-9);
  // A degenerate edge gives the distance from its point.
  EXPECT_NEAR(TMap2in_1out::Distance_Point_To_Line(v, 1, 1, 1, 1, 1.03, 1.04), 5, 1e-9);
}

TEST(MapDraw, DesignPointOfAPointInASlantedCell) {
  // Flow and pressure ratio linear in beta and speed: parallelogram cells.
  TCompressorMap m(mtCompressor, nullptr, {}, "", "M");
  maps_test::FillGrid(m, {0, 0.5, 1}, {0.5, 0.75, 1});
  maps_test::FillTable(m, m.Ctable1, [](double b, double n) { return 1 + 2 * b + 3 * n; });
  maps_test::FillTable(m, m.Ctable3, [](double b, double n) { return 0.5 + 0.5 * b + 2 * n; });
  RecordingView v;
  struct Case {
    double beta, speed;
    bool found;
  };
  for (Case c : {Case{0.3, 0.8, true}, Case{0.5, 0.75, true}, Case{0.9, 0.55, true},
                 Case{1.2, 0.8, false}, Case{0.5, 1.3, false}}) {
    const double wc = 1 + 2 * c.beta + 3 * c.speed, pr = 0.5 + 0.5 * c.beta + 2 * c.speed;
    double b = -1, n = -1;
    const bool found =
        m.GetXinYin_from_graph_with_Ctable_vals_on_axes(v, wc, pr, m.Ctable1, m.Ctable3, b, n);
    EXPECT_EQ(found, c.found) << c.beta << " " << c.speed;
    if (!c.found) {
      EXPECT_EQ(b, -1);
      continue;
    }
    EXPECT_NEAR(b, c.beta, 1e-9);
    EXPECT_NEAR(n, c.speed, 1e-9);
  }
}

TEST(MapDraw, TheBetaNameFollowsTheMiddleBetaValueAfterOneH) {
  // The beta value starts half an "H" right of the beta line's end; the
  // name starts one "H" after the value.
  class TextView : public RecordingView {
  public:
    TBitmap Bitmap{200, 100};
    std::vector<std::pair<double, std::string>> At;
    void Draw_Text_u(double x, double, double, double, const std::string& S) override {
      At.push_back({x, S});
    }
    TCanvas* Canvas() override { return Bitmap.Canvas(); }
  };
  TCompressorMap m(mtCompressor, nullptr, {}, "", "M");
  maps_test::FillGrid(m, {0, 0.5, 1, 1.5}, {0.5, 0.75, 1});
  maps_test::FillTable(m, m.Ctable1, [](double b, double n) { return 1 + 2 * b + 3 * n; });
  maps_test::FillTable(m, m.Ctable2, [](double, double) { return 0.8; });
  maps_test::FillTable(m, m.Ctable3, [](double b, double n) { return 0.5 + 0.5 * b + 2 * n; });
  TextView v;
  for (bool& o : v.Options)
    o = false;
  v.Options[mgoStdMap] = v.Options[mgoDrawBetalines] = v.Options[mgoDrawBetaValues] = true;
  m.DrawMap(v);
  // Columns 1 .. 4: the name follows the value of column 2 (beta 0.5).
  double value = NAN, name = NAN;
  for (size_t i = 0; i < v.At.size(); ++i)
    if (v.At[i].second == "Beta") {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(v.At[i - 1].second, "0.5");
      value = v.At[i - 1].first;
      name = v.At[i].first;
    }
  ASSERT_FALSE(std::isnan(name));
  TCanvas* c = v.Canvas();
  EXPECT_EQ(v.FpixX(name) - v.FpixX(value),
            c->TextWidth("0.5") + std::lround(1.5 * c->TextWidth("H")));
}

} // namespace
