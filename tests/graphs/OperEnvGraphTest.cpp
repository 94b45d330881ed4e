// The operating envelope graph over a small stand-in scheduler: the outline
// of the speed limits, the point symbols and their number labels, grouped
// where points share a pixel and placed away from the plot area's edges,
// checked by what is drawn and by the pens' colours at the expected pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OperEnvTestScheduler.h"
#include "CaptionFinder.h"
#include "TestSupport.h"
#include "graphs/GrfSets.h"
#include "source/options/QZReg.h"

namespace {

// Records the labels and symbols it draws, and draws them.
class RecordingFrame : public TOperEnvGraphFrame {
public:
  using TOperEnvGraphFrame::TOperEnvGraphFrame;
  struct Label {
    int32_t First, Last;
    bool operator==(const Label&) const = default;
  };
  struct Symbol {
    double X, Y;
    bool Bold;
  };
  std::vector<Label> Labels;
  std::vector<Symbol> Symbols;
  void DrawPointNrLabel(int32_t First, int32_t Last, int32_t X, int32_t Y) override {
    Labels.push_back({First, Last});
    TOperEnvGraphFrame::DrawPointNrLabel(First, Last, X, Y);
  }

protected:
  void DrawPointSymbol(double X, double Y) override {
    TOperEnvGraphFrame::DrawPointSymbol(X, Y);
    Symbols.push_back({X, Y, Graph->TheCanvas->Font()->Style().Contains(fsBold)});
  }
};

class OperEnvGraphTest : public testing::Test {
protected:
  void SetUp() override {
    zol::ClearDialogChoices();
    stores = std::make_unique<TSettingsStoreHolder>();
    sched = std::make_unique<TestScheduler>();
    sched->SetList(sched->P, {0, 5000, 11000});
    sched->SetList(sched->V, {0.2, 0.5, 0.8});
    auto* window = new TForm(sched.get());
    window->SetClientWidth(862);
    window->SetClientHeight(600);
    frame = new RecordingFrame(window);
    frame->SetParent(window);
    frame->SetAlign(alClient);
    frame->InitializeGraphFrame(sched->ModelWindow());
    // Fixed axes: speed 0 .. 1, altitude 0 .. 12000; solid pens.
    TGraphSetsForm* d = frame->GraphSetsForm;
    d->X.autosc->SetChecked(false);
    d->X.min->SetValue(0);
    d->X.max->SetValue(1);
    d->X.maj->SetValue(0.2);
    d->X.dec->SetValue(1);
    d->Y[0].autosc->SetChecked(false);
    d->Y[0].min->SetValue(0);
    d->Y[0].max->SetValue(12000);
    d->Y[0].maj->SetValue(2000);
    for (int r = 1; r <= 2; ++r)
      d->LineStylesNumGrid->SetCells(2, r, "0");
    d->LineStylesNumGrid->SetCells(3, 2, "o"); // points marked with a letter
    Pen2Width(1);
  }
  void TearDown() override {
    frame->FinalizeGraphFrame();
    sched.reset();
    stores.reset();
    zol::ClearDialogChoices();
  }
  void Pen2Width(int w) {
    frame->GraphSetsForm->LineStylesNumGrid->SetCells(1, 2, std::to_string(w));
    frame->SetGraph_from_GraphSettings();
  }
  std::unique_ptr<TBitmap> Paint() {
    frame->Labels.clear();
    frame->Symbols.clear();
    sched->DetermineCalls = 0;
    return frame->Graph->PaintToBitmap();
  }
  TPoint Pix(double x, double y) { return {frame->Graph->FpixX(x), frame->Graph->FpixY(y)}; }
  // Whether a pixel of colour c lies within r pixels of the user point.
  bool Near(const TBitmap& b, double x, double y, TColor c, int r = 1) {
    const TPoint p = Pix(x, y);
    return Count(b, p.X - r, p.Y - r, p.X + r + 1, p.Y + r + 1, c) > 0;
  }
  // Pixels of colour c in the rectangle [x0, x1) x [y0, y1).
  static int Count(const TBitmap& b, int x0, int y0, int x1, int y1, TColor c) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(b.Height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(b.Width(), x1); ++x)
        if (b.Pixel(x, y) == c) ++n;
    return n;
  }
  TColor Pen(int i) { return frame->Graph->Pen(i)->Color(); }

  zol::test::DialogScope dialogs;
  std::unique_ptr<TSettingsStoreHolder> stores;
  std::unique_ptr<TestScheduler> sched;
  RecordingFrame* frame = nullptr;
};

using Label = RecordingFrame::Label;

TEST_F(OperEnvGraphTest, TheWindowReadsTheSchedulerThatOwnsIt) {
  TOperEnvGraphForm* form = new TOperEnvGraphForm(sched.get());
  EXPECT_EQ(form->Caption(), "Operating envelope graph");
  EXPECT_EQ(form->ClientWidth(), 862);
  EXPECT_EQ(form->ClientHeight(), 600);
  TOperEnvGraphFrame* f = form->OperEnvGraphFrame;
  EXPECT_EQ(f->Scheduler(), static_cast<TOperEnvGraphSource*>(sched.get()));
  EXPECT_EQ(f->Graph->Title1(), "Operating point envelope");
  for (TAction* a : {f->PointNrsAction, f->PointSymbolsAction}) {
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(a->Category, "Tools");
  }
  EXPECT_EQ(f->PointNrsAction->Caption(), "Point Nrs");
  EXPECT_EQ(f->PointSymbolsAction->Caption(), "Point Symbols");
  // A frame without a scheduler draws the frame alone.
  TForm lone(nullptr);
  TOperEnvGraphFrame* alone = new TOperEnvGraphFrame(&lone);
  EXPECT_EQ(alone->Scheduler(), nullptr);
  alone->Graph->PaintToBitmap();
}

// Points at one pixel form a group: one symbol at its first point and one
// label from its first to its last number. The first group starts at the
// table's own first number.
TEST_F(OperEnvGraphTest, PointsAtOnePixelShareASymbolAndALabel) {
  using P = TestScheduler::Point;
  struct Case {
    const char* name;
    std::vector<P> rows;
    std::vector<Label> labels;
    size_t symbols;
  };
  const std::vector<Case> cases{
      {"three at one pixel between others",
       {{3, 1000, 0, 0.3},
        {4, 5000, 0, 0.5},
        {5, 5000, 0, 0.5},
        {6, 5000, 0, 0.5},
        {7, 9000, 0, 0.7}},
       {{3, 3}, {4, 6}, {7, 7}},
       3},
      {"a single point", {{7, 9000, 0, 0.7}}, {{7, 7}}, 1},
      {"a table starting at point 1",
       {{1, 1000, 0, 0.3}, {2, 1000, 0, 0.3}, {3, 5000, 0, 0.5}},
       {{1, 2}, {3, 3}},
       2},
      {"a table starting at point 0", {{0, 1000, 0, 0.3}, {1, 5000, 0, 0.5}}, {{0, 0}, {1, 1}}, 2},
  };
  for (const Case& c : cases) {
    sched->SetTable(c.rows);
    auto bmp = Paint();
    EXPECT_EQ(frame->Labels, c.labels) << c.name;
    ASSERT_EQ(frame->Symbols.size(), c.symbols) << c.name;
    // The letter "o" around the first point.
    EXPECT_TRUE(Near(*bmp, c.rows[0].Mach, c.rows[0].Zp, Pen(2), 5)) << c.name;
  }
}

// A label lies away from the plot area's edges: right of a point at the
// left edge, above a point at the bottom; elsewhere left of and below it.
TEST_F(OperEnvGraphTest, LabelsNearTheEdgesTurnInwards) {
  using P = TestScheduler::Point;
  struct Case {
    const char* name;
    P point;
    int dx, dy; // the side the label must lie on (-1, 0 or 1)
  };
  frame->PointSymbolsAction->SetChecked(false);
  for (const Case& c :
       {Case{"left edge", {1, 6000, 0, 0.0}, 1, 1}, Case{"bottom edge", {1, 0, 0, 0.5}, -1, -1},
        Case{"inside", {1, 6000, 0, 0.5}, -1, 1}}) {
    sched->NoLimits = true;
    sched->SetTable({c.point});
    auto bmp = Paint();
    const TPoint p = Pix(c.point.Mach, c.point.Zp);
    const TColor pen = Pen(2);
    // The quadrant given, and its mirror image across the point.
    auto quadrant = [&](int sx, int sy) {
      const int x0 = sx > 0 ? p.X + 2 : p.X - 70, y0 = sy > 0 ? p.Y + 2 : p.Y - 40;
      return Count(*bmp, x0, y0, x0 + 68, y0 + 38, pen);
    };
    EXPECT_GT(quadrant(c.dx, c.dy), 0) << c.name;
    EXPECT_EQ(quadrant(-c.dx, -c.dy), 0) << c.name;
  }
}

// Pen 2 wider than 1 makes the symbols bold.
TEST_F(OperEnvGraphTest, AWidePen2DrawsBoldSymbols) {
  sched->SetTable({{1, 1000, 0, 0.3}, {2, 5000, 0, 0.5}});
  for (auto [width, bold] : {std::pair{1, false}, {2, true}, {3, true}}) {
    Pen2Width(width);
    Paint();
    ASSERT_EQ(frame->Symbols.size(), 2u);
    for (const auto& s : frame->Symbols)
      EXPECT_EQ(s.Bold, bold) << width;
  }
}

// Unchecking "Point Nrs" repaints at once with auto-refresh on, and the
// repaint has no labels; without auto-refresh it waits.
TEST_F(OperEnvGraphTest, UncheckingPointNrsRepaintsWithoutLabels) {
  sched->SetTable({{1, 1000, 0, 0.3}, {2, 5000, 0, 0.5}});
  for (bool autorefresh : {true, false}) {
    frame->PointNrsAction->SetChecked(true);
    frame->GraphSetsForm->Autorefresh->SetChecked(autorefresh);
    Paint();
    EXPECT_EQ(frame->Labels.size(), 2u);
    const int64_t before = frame->Graph->InvalidateCount();
    frame->PointNrsAction->Execute();
    EXPECT_FALSE(frame->PointNrsAction->Checked());
    EXPECT_EQ(frame->Graph->InvalidateCount() > before, autorefresh) << autorefresh;
    frame->GraphSetsForm->Autorefresh->SetChecked(true);
    Paint();
    EXPECT_TRUE(frame->Labels.empty());
    EXPECT_EQ(frame->Symbols.size(), 2u);
  }
}

// The envelope's own Tools items, found by their caption on its window and
// pressed: each leaves out what it names from the next paint. The window
// offers nothing else beyond what every graph frame shows (the graph
// frame's table).
TEST_F(OperEnvGraphTest, ItsToolsItemsAreReachedByTheirCaptions) {
  sched->SetTable({{1, 1000, 0, 0.3}, {2, 5000, 0, 0.5}});
  auto* window = dynamic_cast<TCustomForm*>(frame->Owner());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(zol::test::EveryPathNamed(
      zol::test::TCaptionFinder(window).ButtonsAndItemsOnEveryPage(),
      {"MainTBToolbar popup > Save > Save &bitmap to file",
       "MainTBToolbar popup > Save > Save to &Meta file",
       "MainTBToolbar popup > Copy > &Copy bitmap to clipboard",
       "MainTBToolbar popup > Copy > &Copy metafile to clipboard",
       "MainTBToolbar popup > Printer > Print", "MainTBToolbar popup > Printer > Printer Setup",
       "MainTBToolbar popup > Tools > &Options...", "MainTBToolbar popup > Tools > Auto-&refresh",
       "MainTBToolbar popup > Tools > Always on &top", "MainTBToolbar popup > Refresh",
       "MainTBToolbar popup > Help", "MainTBToolbar popup > Tools > Point Nrs",
       "MainTBToolbar popup > Tools > Point Symbols"}));
  Paint();
  ASSERT_EQ(frame->Labels.size(), 2u);
  ASSERT_TRUE(zol::test::TCaptionFinder(window).FireOn(frame->MainTBToolbar, "Tools > Point Nrs"));
  Paint();
  EXPECT_TRUE(frame->Labels.empty());
  EXPECT_EQ(frame->Symbols.size(), 2u);
  ASSERT_TRUE(
      zol::test::TCaptionFinder(window).FireOn(frame->MainTBToolbar, "Tools > Point Symbols"));
  Paint();
  EXPECT_TRUE(frame->Symbols.empty());
}

// The outline: up the minimum-speed side from (V1, Zpqmin0) to the top of
// the list, down the maximum-speed side. An increment of 0 draws the
// minimum side as one straight line; a tiny one takes a bounded number of
// steps.
TEST_F(OperEnvGraphTest, TheOutlineFollowsTheSpeedLimits) {
  sched->Zq = 2000;
  sched->SetTable({{1, 0, 0, 0.95}});
  const double top = TestScheduler::MinAt(11000);
  struct Case {
    double incr;
    int minCalls, maxCalls;
  };
  for (const Case& c : {Case{0, 103, 103}, Case{1000, 1000, 1100}, Case{1e-3, 9000, 10200}}) {
    sched->Incr = c.incr;
    auto bmp = Paint();
    EXPECT_GE(sched->DetermineCalls, c.minCalls) << c.incr;
    EXPECT_LE(sched->DetermineCalls, c.maxCalls) << c.incr;
    if (c.incr != 0) continue;
    // One line from (0.2, 2000) to the limit at 11000 m: its middle is
    // drawn, the limit's own middle (a curve would pass there) is not on it.
    EXPECT_TRUE(Near(*bmp, (0.2 + top) / 2, 6500, Pen(1)));
    EXPECT_TRUE(Near(*bmp, 0.2, 1000, Pen(1)));                        // up from (V1, P1)
    EXPECT_TRUE(Near(*bmp, TestScheduler::MaxAt(6000), 6000, Pen(1))); // maximum side
    EXPECT_FALSE(Near(*bmp, 0.4, 6500, Pen(1)));
  }
  // "None", or the speed list not in use: no outline, the points still.
  for (bool none : {true, false}) {
    sched->NoLimits = none;
    sched->Vactive = none;
    auto bmp = Paint();
    EXPECT_EQ(sched->DetermineCalls, 0);
    EXPECT_FALSE(Near(*bmp, TestScheduler::MaxAt(6000), 6000, Pen(1)));
    EXPECT_EQ(frame->Symbols.size(), 1u);
  }
}

// The speed kind picks the X column, the atmosphere the Y column: with the
// "Custom" atmosphere the points stand at their static pressures.
TEST_F(OperEnvGraphTest, PointsStandAtTheirSpeedAndAltitudeOrPressure) {
  sched->NoLimits = true;
  sched->SetTable({{1, 3000, 7000, 0.3, 0.6, 0.5}});
  struct Case {
    int atmos, speed;
    double x, y;
  };
  for (const Case& c : {Case{0, 0, 0.3, 3000}, Case{1, 1, 0.6, 3000}, Case{2, 2, 0.5, 7000},
                        Case{2, 0, 0.3, 7000}}) {
    sched->Atmos = c.atmos;
    sched->Speed = c.speed;
    auto bmp = Paint();
    ASSERT_EQ(frame->Symbols.size(), 1u);
    EXPECT_DOUBLE_EQ(frame->Symbols[0].X, c.x);
    EXPECT_DOUBLE_EQ(frame->Symbols[0].Y, c.y);
    EXPECT_TRUE(Near(*bmp, c.x, c.y, Pen(2), 5)) << c.atmos << " " << c.speed;
    EXPECT_FALSE(Near(*bmp, c.x, c.y == 3000 ? 7000 : 3000, Pen(2), 5));
  }
}

// Only the control list in use: every point stands at the first row's
// conditions; one symbol and one label over the table's point numbers.
TEST_F(OperEnvGraphTest, OnlyTheControlListMarksTheFirstRowWithAllNumbers) {
  sched->Pactive = sched->Vactive = sched->Tactive = false;
  sched->CtrlActive = true;
  sched->SetTable({{0, 3000, 0, 0.3}, {1, 3000, 0, 0.3}, {2, 3000, 0, 0.3}, {3, 3000, 0, 0.3}});
  Paint();
  EXPECT_EQ(frame->Labels, (std::vector<Label>{{0, 3}}));
  EXPECT_EQ(frame->Symbols.size(), 1u);
}

// A blank symbol for line 2 draws a disc of our own in pen 2's colour.
TEST_F(OperEnvGraphTest, ABlankSymbolDrawsADisc) {
  frame->GraphSetsForm->LineStylesNumGrid->SetCells(3, 2, "");
  frame->SetGraph_from_GraphSettings();
  frame->PointNrsAction->SetChecked(false);
  sched->NoLimits = true;
  sched->SetTable({{1, 6000, 0, 0.5}});
  auto bmp = Paint();
  const TPoint p = Pix(0.5, 6000);
  // Filled: the centre and the pixels around it carry pen 2's colour.
  EXPECT_EQ(bmp->Pixel(p.X, p.Y), Pen(2));
  EXPECT_GE(Count(*bmp, p.X - 3, p.Y - 3, p.X + 4, p.Y + 4, Pen(2)), 49);
}

} // namespace
