// The map graph view with the maps drawing themselves into it: the sample
// compressor map painted to a bitmap (marker on the map's design values,
// speed lines ending at the surge line, the surge line, the status texts),
// contour lines of a map whose values are x + y, moving the design point by
// dragging the marker, the sample turbine and 1-D maps in their own views,
// and the "Map" menu by map kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "graphs/MapGraph.h"
#include "platform/CommonDialogs.h"
#include "platform/Database.h"
#include "platform/DragDrop.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "source/model/ModelForm.h"
#include "platform/Metafile.h"
#include "CaptionFinder.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "vcl/NumFlds.h"

namespace {

using zol::test::DataFile;
using zol::test::DialogScope;

std::string ExampleMap(const std::string& Name) {
  return DataFile("../../examples/maps/" + Name);
}

// A pixel of colour c within Radius pixels of (x, y).
bool ColourNear(TBitmap& b, int32_t x, int32_t y, TColor c, int32_t Radius = 1) {
  for (int32_t dy = -Radius; dy <= Radius; ++dy)
    for (int32_t dx = -Radius; dx <= Radius; ++dx) {
      const int32_t px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < b.Width() && py < b.Height() && b.Pixel(px, py) == c)
        return true;
    }
  return false;
}

// The rendering as PNG: into ZOL_TEST_PNG_DIR when set (to look at), else
// the test's temporary folder.
void SavePng(TBitmap& b, const std::string& Name) {
  const char* dir = std::getenv("ZOL_TEST_PNG_DIR");
  const std::string file = (dir ? std::string(dir) + "/" : testing::TempDir()) + Name;
  b.SaveToPngFile(file);
  TPngImage back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Width(), b.Width());
}

std::string StatusBarText(TMapGraphFrame* f, int i) {
  return f->StatusBar1->Panels(i)->Text;
}

class MapGraphTest : public testing::Test {
protected:
  void SetUp() override {
    form.reset(NewComponent<TMapGraphForm>(nullptr));
    form->SetBounds(0, 0, 1000, 800);
    frame = form->MapGraphFrame;
    frame->EnableDisableDesignPointShapeMove(true);
  }

  // The map in the window, its menu set for its kind.
  void Show(TMap& m) {
    frame->TheMap = &m;
    frame->FrameActivate(false);
  }
  // The plot control with the marker over it.
  std::unique_ptr<TBitmap> Paint() {
    frame->RefreshGraph();
    return frame->GraphScreenCoordinateHelperPanel->PaintToBitmap();
  }
  TPoint MarkerCentre() const {
    return Point(frame->DesignpointShape->Left() + frame->DesignpointShape->Width() / 2,
                 frame->DesignpointShape->Top() + frame->DesignpointShape->Height() / 2);
  }
  TPoint Pix(double x, double y) const {
    return Point(frame->Graph->FpixX(x), frame->Graph->FpixY(y));
  }

  DialogScope dialogs;
  std::unique_ptr<TMapGraphForm> form;
  TMapGraphFrame* frame = nullptr;
};

std::unique_ptr<TCompressorMap> SampleCompressorMap() {
  auto m = std::make_unique<TCompressorMap>(
      mtCompressor, nullptr, std::vector<std::string>{"Mass Flow", "Efficiency", "Pressure Ratio"},
      ExampleMap("turbojet_compressor.map"), "Compressor Map");
  EXPECT_TRUE(m->ReadFromTextFile("test compressor"));
  m->Xindesign = 0.5;
  m->Yindesign = 1.0;
  return m;
}

// ---- the sample compressor map ------------------------------------------------------------

TEST_F(MapGraphTest, SampleCompressorMapShowsMarkerSpeedLinesAndSurgeLine) {
  auto m = SampleCompressorMap();
  Show(*m);
  auto bmp = Paint();
  SavePng(*bmp, "compressor_map.png");
  EXPECT_EQ(frame->Graph->Title2(), "Unscaled");
  EXPECT_EQ(StatusBarText(frame, 1), "");

  // The marker on the file's values at beta 0.5 of speed line 1.0.
  const TPoint design = Pix(20.07292, 13.4775);
  EXPECT_NEAR(MarkerCentre().X, design.X, 1);
  EXPECT_NEAR(MarkerCentre().Y, design.Y, 1);
  EXPECT_TRUE(frame->DesignpointShape->Visible());
  EXPECT_EQ(bmp->Pixel(MarkerCentre().X, MarkerCentre().Y), clYellow);
  // Speed line 1.0 passes through it: the pieces on either side, halfway
  // between the file's points at beta 0.4, 0.5 and 0.6.
  for (auto [wc, pr] : {std::pair{(20.22667 + 20.07292) / 2, (12.873 + 13.4775) / 2},
                        std::pair{(20.07292 + 19.885) / 2, (13.4775 + 14.082) / 2}}) {
    const TPoint p = Pix(wc, pr);
    EXPECT_TRUE(ColourNear(*bmp, p.X, p.Y, clBlack)) << wc << " " << pr;
  }
  // The surge line of the file in red, halfway between its points.
  const double wcs[] = {6.36591,  8.42817,  10.72026, 11.95167, 13.23978, 14.58448,
                        15.98577, 17.44367, 18.95823, 20.52955, 22.15776};
  const double prs[] = {4.30760,  5.93983,  7.93418,  9.07075,  10.30202, 11.62921,
                        13.05349, 14.57598, 16.19775, 17.91982, 19.74318};
  for (int k = 0; k + 1 < 11; ++k) {
    const TPoint p = Pix((wcs[k] + wcs[k + 1]) / 2, (prs[k] + prs[k + 1]) / 2);
    EXPECT_TRUE(ColourNear(*bmp, p.X, p.Y, clRed)) << "surge segment " << k;
  }
  // Every speed line is drawn up to the surge line: the last table piece
  // before it is black.
  for (int32_t r = 1; r <= m->Nrows; ++r) {
    int32_t j = 2;
    while (j < m->Ncols && m->Xin[j + 1] <= m->Beta_stall[r])
      ++j;
    const TPoint p = Pix((m->Ctable1[r][j - 1] + m->Ctable1[r][j]) / 2,
                         (m->Ctable3[r][j - 1] + m->Ctable3[r][j]) / 2);
    EXPECT_TRUE(ColourNear(*bmp, p.X, p.Y, clBlack)) << "speed line " << m->Yin[r];
  }
  // Beyond the surge line speed line 1.0 stops (beta 0.99 between the
  // file's points at 0.9 and 1.0) ...
  const TPoint beyond = Pix(19.11625 + 0.9 * (18.79167 - 19.11625), 15.8955 + 0.9 * 0.6045);
  EXPECT_FALSE(ColourNear(*bmp, beyond.X, beyond.Y, clBlack));
  EXPECT_FALSE(ColourNear(*bmp, beyond.X, beyond.Y, clRed));
  // ... and goes on in the outside style when asked to.
  frame->DrawOutsideLimits->SetChecked(true);
  bmp = Paint();
  EXPECT_TRUE(ColourNear(*bmp, beyond.X, beyond.Y, clRed));

  // The status texts, five significant digits.
  EXPECT_EQ(frame->DesignpointShape->Hint(), "Map Design point: Beta=0.5, Nc=1");
  EXPECT_EQ(StatusBarText(frame, 0),
            "Map Design point: Beta=0.5, Nc=1  Wc=20.073 ETA=0.8315 PR=13.477");
}

TEST_F(MapGraphTest, EfficiencyContoursAreBlueAndClippedToTheMapUnlessAskedOtherwise) {
  auto m = SampleCompressorMap();
  Show(*m);
  auto* d = frame->GraphSetsForm;
  d->Y[1].autosc->SetChecked(false);
  d->Y[1].min->SetValue(0.7);
  d->Y[1].max->SetValue(0.8);
  d->Y[1].maj->SetValue(0.05);
  frame->DrawCurveValues->SetChecked(false);
  auto bmp = Paint();
  const int64_t blue = bmp->CountPixelsNot(clBlue);
  const int64_t all = int64_t(bmp->Width()) * bmp->Height();
  EXPECT_GT(all - blue, 100) << "contours drawn";
  // Every blue pixel lies within the map outline (the surge line side
  // included): none beyond the highest speed line's maximum flow.
  const TPoint corner = Pix(23.42630, 0);
  for (int32_t y = 0; y < bmp->Height(); ++y)
    for (int32_t x = corner.X + 2; x < bmp->Width(); ++x)
      ASSERT_NE(bmp->Pixel(x, y), clBlue) << x << "," << y;
  // Drawn outside the limits there are more of them.
  frame->DrawOutsideLimits->SetChecked(true);
  auto outside = Paint();
  EXPECT_GT(all - outside->CountPixelsNot(clBlue), all - blue);
}

// ---- contours of z = x + y ------------------------------------------------------------------

TEST_F(MapGraphTest, ContoursOfASumLieOnTheirLinesAndStopAtTheLastLevel) {
  TMap2in_1out m(mtGen2in1out, nullptr, {"Map out"}, "", "Sum map");
  m.Ncols = 4;
  m.Nrows = 3;
  for (int c = 1; c <= 4; ++c)
    m.Xin.Writable()[c] = c - 1;
  for (int r = 1; r <= 3; ++r)
    m.Yin.Writable()[r] = r - 1;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c)
      m.Ctable1.Writable()[r][c] = m.Xin[c] + m.Yin[r];
  m.MapLoaded = true;
  m.Xindesign = 1.5;
  m.Yindesign = 0.5;
  Show(m);
  frame->StdMap->SetChecked(true);
  frame->DrawCurveValues->SetChecked(false);
  auto* d = frame->GraphSetsForm;
  d->Y[1].autosc->SetChecked(false);
  d->Y[1].min->SetValue(0.5);
  d->Y[1].max->SetValue(4.0);
  d->Y[1].maj->SetValue(0.5);
  auto bmp = Paint();

  std::vector<double> levels;
  for (double v = 0.5; v < 4.0 + 1e-9; v += 0.5)
    levels.push_back(v);
  // Pixels of the contour colour all along x + y = v.
  for (double v : levels)
    for (int k = 0; k <= 10; ++k) {
      const double x0 = std::max(0.0, v - 2), x1 = std::min(3.0, v);
      const double x = x0 + (x1 - x0) * k / 10;
      const TPoint p = Pix(x, v - x);
      EXPECT_TRUE(ColourNear(*bmp, p.X, p.Y, clBlue)) << "level " << v << " at x=" << x;
    }
  // A level equal to a corner's value goes through the corner.
  const TPoint corner = Pix(1, 1);
  EXPECT_TRUE(ColourNear(*bmp, corner.X, corner.Y, clBlue, 0));
  // Every blue pixel lies on a drawn level: none on 4.5 (above the last).
  const double sx = frame->Graph->Xpixperxu(), sy = frame->Graph->Ypixperyu();
  int64_t blue = 0;
  for (int32_t y = 0; y < bmp->Height(); ++y)
    for (int32_t x = 0; x < bmp->Width(); ++x) {
      if (bmp->Pixel(x, y) != clBlue) continue;
      ++blue;
      const double s = frame->Graph->FUX(x) + frame->Graph->FUY(y);
      double best = 1e9;
      for (double v : levels) {
        // Pixel distance from the line x + y = v.
        const double dist = std::abs(s - v) / std::sqrt(1 / (sx * sx) + 1 / (sy * sy));
        best = std::min(best, dist);
      }
      ASSERT_LE(best, 1.5) << "blue pixel off every level at " << x << "," << y;
    }
  EXPECT_GT(blue, 0);
}

TEST_F(MapGraphTest, AMapWhoseGridEndsOnTheAxisLimitsIsContoured) {
  // One cell whose corners all lie on the autoscaled axis limits.
  TMap2in_1out m(mtGen2in1out, nullptr, {"Map out"}, "", "Sum map");
  m.Ncols = 2;
  m.Nrows = 2;
  m.Xin = {0, 0, 1};
  m.Yin = {0, 0, 1};
  TCrossTable& t = m.Ctable1.Writable();
  t[1][1] = 0, t[1][2] = 1, t[2][1] = 1, t[2][2] = 2;
  m.MapLoaded = true;
  Show(m);
  frame->StdMap->SetChecked(true);
  frame->DrawCurveValues->SetChecked(false);
  frame->GraphSetsForm->Y[1].autosc->SetChecked(false);
  // A step as small as the dialog takes: at most 1000 levels, at once.
  for (double step : {0.5, 1e-12}) {
    frame->SetContourLevels(0.5, 1.5, step);
    auto bmp = Paint();
    ASSERT_EQ(frame->Graph->Xmin(), 0);
    ASSERT_EQ(frame->Graph->Xmax(), 1);
    const TPoint p = Pix(0.25, 0.25);
    EXPECT_TRUE(ColourNear(*bmp, p.X, p.Y, clBlue)) << "step " << step;
  }
}

// ---- dragging the marker ------------------------------------------------------------------

// Flow and pressure ratio linear in beta and speed: every cell is a
// parallelogram in the graph.
std::unique_ptr<TCompressorMap> ParallelogramMap() {
  auto m = std::make_unique<TCompressorMap>(
      mtCompressor, nullptr, std::vector<std::string>{"Mass Flow", "Efficiency", "Pressure Ratio"},
      "", "Compressor Map");
  m->Ncols = 3;
  m->Nrows = 3;
  const double betas[] = {0, 0.5, 1}, speeds[] = {0.5, 0.75, 1.0};
  for (int c = 1; c <= 3; ++c)
    m->Xin.Writable()[c] = betas[c - 1];
  for (int r = 1; r <= 3; ++r) {
    m->Yin.Writable()[r] = speeds[r - 1];
    for (int c = 1; c <= 3; ++c) {
      m->Ctable1.Writable()[r][c] = 10 + 2 * m->Xin[c] + 10 * m->Yin[r];
      m->Ctable2.Writable()[r][c] = 0.8;
      m->Ctable3.Writable()[r][c] = 1 + 3 * m->Xin[c] + 10 * m->Yin[r];
    }
    m->Wc_stall.Writable()[r] = m->Ctable1[r][3];
    m->PR_stall.Writable()[r] = m->Ctable3[r][3];
    m->Beta_stall.Writable()[r] = 1;
  }
  m->MapLoaded = true;
  m->Xindesign = 0.5;
  m->Yindesign = 0.75;
  return m;
}

TEST_F(MapGraphTest, DraggingTheMarkerSetsBetaAndSpeedOfThePointDropped) {
  auto m = ParallelogramMap();
  Show(*m);
  Paint();
  // The pixel of flow 18.6 and pressure ratio 9.9: beta 0.3, speed 0.8.
  const TPoint p = Pix(18.6, 9.9);
  bool accept = false;
  frame->GraphDragOver(frame->DesignpointShape, p.X, p.Y, accept);
  EXPECT_TRUE(accept);
  frame->GraphDragDrop(frame->DesignpointShape, p.X, p.Y);
  // By hand from the pixel's graph values: beta = PR - Wc + 9, speed =
  // (Wc - 10 - 2 beta) / 10.
  const double wc = frame->Graph->FUX(p.X), pr = frame->Graph->FUY(p.Y);
  const double beta = pr - wc + 9, speed = (wc - 10 - 2 * beta) / 10;
  EXPECT_NEAR(m->Xindesign, beta, 1e-9);
  EXPECT_NEAR(m->Yindesign, speed, 1e-9);
  EXPECT_NEAR(m->Xindesign, 0.3, 0.02);
  EXPECT_NEAR(m->Yindesign, 0.8, 0.01);
  // Drawn again, the marker is under the pointer.
  Paint();
  EXPECT_NEAR(MarkerCentre().X, p.X, 1);
  EXPECT_NEAR(MarkerCentre().Y, p.Y, 1);

  // Outside every cell nothing moves.
  const TPoint far = Pix(frame->Graph->Xmax() * 0.99, frame->Graph->Ymin() + 0.01);
  frame->GraphDragDrop(frame->DesignpointShape, far.X, far.Y);
  EXPECT_NEAR(m->Xindesign, beta, 1e-9);
  EXPECT_NEAR(m->Yindesign, speed, 1e-9);

  // Another object, the table view or a switched-off drag are refused.
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<void()> reset;
    TObject* source;
  };
  TObject other;
  const TPoint q = Pix(20, 11);
  for (const Case& c :
       {Case{"other object", [] {}, [] {}, &other},
        Case{"table view", [&] { frame->StdMap->SetChecked(false); },
             [&] { frame->StdMap->SetChecked(true); }, frame->DesignpointShape},
        Case{"drag off", [&] { frame->EnableDisableDesignPointShapeMove(false); },
             [&] { frame->EnableDisableDesignPointShapeMove(true); }, frame->DesignpointShape}}) {
    c.set();
    frame->GraphDragOver(c.source, q.X, q.Y, accept);
    EXPECT_FALSE(accept) << c.what;
    frame->GraphDragDrop(c.source, q.X, q.Y);
    EXPECT_NEAR(m->Xindesign, beta, 1e-9) << c.what;
    c.reset();
  }
}

// The marker taken with the mouse in the map's own window: pressed, moved
// over the plot control (the status shows the new point at once, the graph
// waits) and let go over the plot control or over the marker itself.
TEST_F(MapGraphTest, TheMouseDragsTheMarkerAndDropsItOnThePlotOrOnItself) {
  struct Case {
    const char* what;
    bool table;  // the table view is shown instead of the map
    bool off;    // the map's owner switched dragging off
    bool onself; // let go over the marker rather than the plot control
    bool moved;
  };
  for (const Case& c : {Case{"over the plot", false, false, false, true},
                        Case{"over the marker", false, false, true, true},
                        Case{"table view", true, false, false, false},
                        Case{"dragging off", false, true, false, false}}) {
    SCOPED_TRACE(c.what);
    auto m = ParallelogramMap();
    m->EnableDisableDesignPointShapeMove(!c.off);
    TPoint before{}, after{}, target{};
    std::string statusBefore, statusDuring;
    bool pressed = false, dropped = false, redrawn = false;
    zol::QueueModalAction([&](TCustomForm* Form) {
      TMapGraphFrame* f = dynamic_cast<TMapGraphForm*>(Form)->MapGraphFrame;
      Form->SetBounds(0, 0, 800, 600);
      if (c.table) {
        f->StdMap->SetChecked(false);
        f->SetDesignPointDragMode();
      }
      f->RefreshGraph();
      f->Graph->PaintToBitmap();
      TShape* marker = f->DesignpointShape;
      before = Point(marker->Left(), marker->Top());
      statusBefore = f->StatusBar1->Panels(0)->Text;
      // Flow 18.6, pressure ratio 9.9: beta 0.3, speed 0.8.
      target = Point(f->Graph->FpixX(18.6), f->Graph->FpixY(9.9));
      pressed = zol::PressToDrag(marker, 4, 4);
      zol::DragOverControl(f->Graph, target.X, target.Y);
      statusDuring = f->StatusBar1->Panels(0)->Text;
      redrawn = marker->Left() != before.X || marker->Top() != before.Y;
      if (c.onself) {
        // The pointer comes over the marker, which still lies at the old
        // point: it is let go there, at the target's pixel.
        zol::DragOverControl(marker, target.X - marker->Left(), target.Y - marker->Top());
      }
      dropped = zol::DropDrag();
      f->Graph->PaintToBitmap();
      after = Point(marker->Left() + marker->Width() / 2, marker->Top() + marker->Height() / 2);
    });
    m->ShowGraph();
    EXPECT_EQ(pressed, !c.table);
    EXPECT_EQ(dropped, c.moved);
    EXPECT_FALSE(redrawn);
    if (c.moved) {
      EXPECT_NE(statusDuring, statusBefore);
      EXPECT_NEAR(m->Xindesign, 0.3, 0.02);
      EXPECT_NEAR(m->Yindesign, 0.8, 0.01);
      EXPECT_NEAR(after.X, target.X, 1);
      EXPECT_NEAR(after.Y, target.Y, 1);
    } else {
      EXPECT_EQ(statusDuring, statusBefore);
      EXPECT_EQ(m->Xindesign, 0.5);
      EXPECT_EQ(m->Yindesign, 0.75);
    }
    EXPECT_EQ(zol::DragSource(), nullptr);
  }
}

TEST_F(MapGraphTest, InTheSwappedViewTheDraggedMarkerComesBackUnderThePointer) {
  TMap2in_1out m(mtGen2in1out, nullptr, {"Map out"}, "", "Map");
  m.Ncols = 3;
  m.Nrows = 3;
  for (int i = 1; i <= 3; ++i) {
    m.Xin.Writable()[i] = i * 10;
    m.Yin.Writable()[i] = i;
  }
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      m.Ctable1.Writable()[r][c] = m.Xin[c] * m.Yin[r];
  m.MapLoaded = true;
  m.Xindesign = 20;
  m.Yindesign = 2;
  Show(m);
  frame->StdMap->SetChecked(true);
  frame->SwapXY->SetChecked(true);
  frame->SetDesignPointDragMode();
  Paint();
  // X shows the row argument, Y the column argument.
  const TPoint p = Pix(1.5, 25);
  frame->DesignpointShapeDragDrop(frame->DesignpointShape, p.X - frame->DesignpointShape->Left(),
                                  p.Y - frame->DesignpointShape->Top());
  EXPECT_NEAR(m.Yindesign, 1.5, 0.02);
  EXPECT_NEAR(m.Xindesign, 25, 0.2);
  Paint();
  EXPECT_NEAR(MarkerCentre().X, p.X, 1);
  EXPECT_NEAR(MarkerCentre().Y, p.Y, 1);
}

TEST_F(MapGraphTest, ShowGraphOpensTheMapsOwnWindowWhereTheMarkerIsDragged) {
  auto m = ParallelogramMap();
  // The window the graphs registered at start-up; shown modally, it returns
  // at once when nobody answers it.
  zol::QueueModalAction([&](TCustomForm* Form) {
    auto* w = dynamic_cast<TMapGraphForm*>(Form);
    ASSERT_TRUE(w);
    TMapGraphFrame* f = w->MapGraphFrame;
    EXPECT_EQ(f->TheMap, m.get());
    EXPECT_EQ(Form->Caption(), "Compressor Map");
    w->SetBounds(0, 0, 800, 600);
    f->RefreshGraph();
    f->Graph->PaintToBitmap();
    const TPoint p = Point(f->Graph->FpixX(18.6), f->Graph->FpixY(9.9));
    f->GraphDragDrop(f->DesignpointShape, p.X, p.Y);
  });
  m->ShowGraph();
  EXPECT_NEAR(m->Xindesign, 0.3, 0.02);
  EXPECT_NEAR(m->Yindesign, 0.8, 0.01);
  // Dragging switched off by the map's owner: the drop changes nothing.
  m->EnableDisableDesignPointShapeMove(false);
  zol::QueueModalAction([&](TCustomForm* Form) {
    TMapGraphFrame* f = dynamic_cast<TMapGraphForm*>(Form)->MapGraphFrame;
    f->RefreshGraph();
    f->Graph->PaintToBitmap();
    f->GraphDragDrop(f->DesignpointShape, f->Graph->FpixX(15), f->Graph->FpixY(8));
  });
  const double beta = m->Xindesign;
  m->ShowGraph();
  EXPECT_EQ(m->Xindesign, beta);
}

TEST_F(MapGraphTest, TheMapControlFramesShowGraphTakesTheDesignPointThereAndBack) {
  auto m = ParallelogramMap();
  std::unique_ptr<TMapControlFrame> control(new TMapControlFrame(nullptr));
  std::unique_ptr<TNumFld> beta(new TNumFld(nullptr)), speed(new TNumFld(nullptr));
  for (TNumFld* f : {beta.get(), speed.get()}) {
    f->SetMin(0);
    f->SetMax(2);
  }
  beta->SetValue(0.25);
  speed->SetValue(0.6);
  control->Map = m.get();
  control->DPxNumFld = beta.get();
  control->DPyNumFld = speed.get();
  control->MapLocalRadioBtnFld->SetChecked(true);
  double shownBeta = -1, shownSpeed = -1;
  zol::QueueModalAction([&](TCustomForm* Form) {
    TMapGraphFrame* f = dynamic_cast<TMapGraphForm*>(Form)->MapGraphFrame;
    shownBeta = dynamic_cast<TMap2in_1out*>(f->TheMap)->Xindesign;
    shownSpeed = dynamic_cast<TMap2in_1out*>(f->TheMap)->Yindesign;
    Form->SetBounds(0, 0, 800, 600);
    f->RefreshGraph();
    f->Graph->PaintToBitmap();
    f->GraphDragDrop(f->DesignpointShape, f->Graph->FpixX(18.6), f->Graph->FpixY(9.9));
  });
  control->ShowMapGraphTBItem->Execute();
  EXPECT_EQ(shownBeta, 0.25);
  EXPECT_EQ(shownSpeed, 0.6);
  EXPECT_NEAR(static_cast<double>(beta->Value()), 0.3, 0.02);
  EXPECT_NEAR(static_cast<double>(speed->Value()), 0.8, 0.01);
}

// ---- other maps in their own views --------------------------------------------------------

TEST_F(MapGraphTest, SampleTurbineAndOneDimensionalMapsDrawTheirViews) {
  TTurbineMap t(mtTurbine, nullptr, {"Mass Flow", "Efficiency"}, ExampleMap("turbojet_turbine.map"),
                "Turbine Map");
  ASSERT_TRUE(t.ReadFromTextFile("test turbine"));
  t.Xindesign = 0.5;
  t.Yindesign = 1.0;
  Show(t);
  auto bmp = Paint();
  SavePng(*bmp, "turbine_map.png");
  EXPECT_EQ(frame->Graph->Xlabel(), "PR");
  EXPECT_EQ(frame->Graph->Ylabel(), "Wc ");
  double wc, eta, pr;
  ASSERT_TRUE(t.Out3(0.5, 1.0, "t", wc, eta, pr));
  EXPECT_NEAR(MarkerCentre().X, Pix(pr, wc).X, 1);
  EXPECT_NEAR(MarkerCentre().Y, Pix(pr, wc).Y, 1);
  // A speed line of the turbine in black: speed 1.0 between its lowest
  // betas, at the pressure ratios of the file's minimum and maximum lines.
  EXPECT_NE(StatusBarText(frame, 0).find("PR="), std::string::npos);

  TMap1in_1out c(mtXY, nullptr, {"Wc - dPrel"}, ExampleMap("turbojet_combustor_dp.map"),
                 "ZOL Pressure Loss Map");
  ASSERT_TRUE(c.ReadFromTextFile("test combustor"));
  c.Parnames[1] = "Wc";
  c.Parnames[2] = "dPrel";
  c.In1design = 0.5;
  Show(c);
  bmp = Paint();
  SavePng(*bmp, "combustor_dp.png");
  EXPECT_EQ(frame->Graph->Xlabel(), "Wc");
  // The curve through the file's points, the marker on its value at 0.5.
  for (auto [x, y] : {std::pair{0.1, 1.25892541179417e-2}, std::pair{0.3, 0.101515038570495}})
    EXPECT_TRUE(ColourNear(*bmp, Pix(x, y).X, Pix(x, y).Y, clBlack)) << x;
  EXPECT_NEAR(MarkerCentre().X, Pix(0.5, 0.267943365634073).X, 1);
  EXPECT_NEAR(MarkerCentre().Y, Pix(0.5, 0.267943365634073).Y, 1);
  EXPECT_EQ(frame->DesignpointShape->Hint(), "Design point: 0.5");
}

// ---- operating points ---------------------------------------------------------------------

TEST_F(MapGraphTest, OperatingPointsOfTheTableAreMarkedAtTheirValues) {
  // A model after its design point that needs off-design maps.
  std::unique_ptr<TModelform> model{NewComponent<TModelform>(nullptr)};
  model->CalcMode = cmDesign;
  auto m = SampleCompressorMap();
  m->OwningModelForm = model.get();
  // A design point without the need for off-design maps: the menu offers
  // the scaling, the paint takes it back.
  if (!model->NeedODmaps()) {
    Show(*m);
    frame->MapTBSubmenuItemPopup();
    EXPECT_TRUE(frame->ScaleToModel->Enabled());
    frame->ScaleToModel->SetChecked(true);
    frame->DrawStStpoints->SetChecked(true);
    frame->Graph->PaintToBitmap();
    EXPECT_FALSE(frame->ScaleToModel->Enabled());
    EXPECT_FALSE(frame->ScaleToModel->Checked());
    EXPECT_FALSE(frame->DrawStStpoints->Checked());
    EXPECT_EQ(frame->Graph->Title2(), "Unscaled");
  }
  model->ODinit = true;
  m->Fldnames[3] = "WC2";
  m->Fldnames[5] = "PR_c";
  TDBMemTable table;
  table.AddField("Point", ftFloat);
  table.AddField("WC2", ftFloat);
  table.AddField("PR_c", ftFloat);
  table.Open();
  const double points[][2] = {{14, 8}, {16.5, 9.5}, {19, 11.5}};
  for (int i = 0; i < 3; ++i) {
    table.Append();
    table.FieldByName("Point").SetAsFloat(i + 1);
    table.FieldByName("WC2").SetAsFloat(points[i][0]);
    table.FieldByName("PR_c").SetAsFloat(points[i][1]);
    table.Post();
  }
  frame->OperatingPointData = &table;
  Show(*m);
  frame->Graph->Pen(1)->SetColor(clFuchsia);
  frame->Graph->Pen(1)->SetWidth(1);
  frame->DrawStStpoints->Execute();
  ASSERT_TRUE(frame->ScaleToModel->Checked());
  auto bmp = frame->Graph->PaintToBitmap();
  SavePng(*bmp, "compressor_points.png");
  EXPECT_EQ(frame->Graph->Title2(), "Scaled to ");
  EXPECT_TRUE(dialogs.Log().empty());
  for (auto& p : points) {
    const TPoint px = Pix(p[0], p[1]);
    EXPECT_TRUE(ColourNear(*bmp, px.X, px.Y, clFuchsia, 2)) << p[0] << " " << p[1];
  }
  // A field the table lacks: the message, and the map without points.
  m->Fldnames[5] = "PR_missing";
  bmp = frame->Graph->PaintToBitmap();
  ASSERT_FALSE(dialogs.Log().empty());
  EXPECT_NE(
      dialogs.Log().back().Text.find("Field \"PR_missing\" for curve in map not found in table!"),
      std::string::npos);
  EXPECT_EQ(int64_t(bmp->Width()) * bmp->Height() - bmp->CountPixelsNot(clFuchsia), 0);
  EXPECT_TRUE(frame->DesignpointShape->Visible());
  // A read of the table that fails half-way: the table's controls, the
  // graph's repainting and its data source are as before the drawing.
  m->Fldnames[5] = "PR_c";
  int validated = 0;
  frame->Graph->OnDataRowValidate = [&](TObject*, TDataSet*, bool&) {
    if (++validated == 2) throw std::runtime_error("table read failed");
  };
  const bool repaint = frame->Graph->NoInvalidate();
  try {
    frame->Graph->PaintToBitmap();
  } catch (const std::exception&) {
  }
  EXPECT_EQ(validated, 2);
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_EQ(frame->Graph->NoInvalidate(), repaint);
  EXPECT_EQ(frame->Graph->DataSource(), nullptr);
  frame->OperatingPointData = nullptr;
}

// ---- the "Map" menu -----------------------------------------------------------------------

TEST_F(MapGraphTest, MenuByMapKind) {
  struct Case {
    TMaptype kind;
    bool stdVisible, stdChecked, swapVisible, limitsVisible, pVisible, effyVisible;
    const char* stdCaption;
  };
  const Case cases[] = {
      {mtCompressor, true, true, false, true, true, true, "Standard map"},
      {mtTurbine, true, true, false, true, true, true, "Standard map"},
      {mtCombustor, true, false, true, false, false, false, "C&ontour map"},
      {mtGen2in1out, true, false, true, false, false, false, "C&ontour map"},
      {mtInlet, true, true, true, false, false, false, "C&ontour map"},
      {mtHX, true, true, true, false, false, false, "C&ontour map"},
      {mtGen2in2out, true, true, false, false, true, false, "Standard map"},
      {mtXY, false, true, false, false, false, false, "Standard map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MaptypeToStr(c.kind));
    form.reset(NewComponent<TMapGraphForm>(nullptr));
    frame = form->MapGraphFrame;
    std::unique_ptr<TMap> m;
    if (c.kind == mtCompressor)
      m = std::make_unique<TCompressorMap>(c.kind, nullptr, std::vector<std::string>{}, "", "M");
    else if (c.kind == mtTurbine)
      m = std::make_unique<TTurbineMap>(c.kind, nullptr, std::vector<std::string>{}, "", "M");
    else if (c.kind == mtGen2in2out)
      m = std::make_unique<TMap2in_2out>(c.kind, nullptr, std::vector<std::string>{}, "", "M");
    else if (c.kind == mtXY)
      m = std::make_unique<TMap1in_1out>(c.kind, nullptr, std::vector<std::string>{}, "", "M");
    else
      m = std::make_unique<TMap2in_1out>(c.kind, nullptr, std::vector<std::string>{}, "", "M");
    Show(*m);
    EXPECT_EQ(frame->StdMap->Visible(), c.stdVisible);
    EXPECT_EQ(frame->StdMap->Checked(), c.stdChecked);
    EXPECT_EQ(frame->StdMap->Caption(), c.stdCaption);
    EXPECT_EQ(frame->SwapXY->Visible() && frame->SwapXY->Enabled(), c.swapVisible);
    EXPECT_EQ(frame->DrawLimits->Visible() && frame->DrawLimits->Enabled(), c.limitsVisible);
    EXPECT_EQ(frame->P1plot->Visible(), c.pVisible);
    EXPECT_EQ(frame->DrawEffyCurves->Visible() && frame->DrawEffyCurves->Enabled(), c.effyVisible);
    // Before any design calculation nothing can be scaled.
    EXPECT_FALSE(frame->ScaleToModel->Enabled());
    EXPECT_FALSE(frame->ScaleToModel->Checked());
  }
}

TEST_F(MapGraphTest, MenuStatesFollowTheViewAndTheOperatingPoints) {
  TCompressorMap m(mtCompressor, nullptr, {}, "", "M");
  Show(m);
  // The table view of a compressor: drawing options off, swap and "Y
  // parameter" on, "PR" available for its three tables.
  frame->StdMap->Execute();
  EXPECT_FALSE(frame->StdMap->Checked());
  for (TAction* a : {frame->DrawBetalines, frame->DrawBetaValues, frame->DrawLimits,
                     frame->DrawOutsideLimits, frame->DrawEffyCurves})
    EXPECT_FALSE(a->Enabled()) << a->Name();
  EXPECT_TRUE(frame->SwapXY->Enabled());
  EXPECT_TRUE(frame->Yparameter->Enabled());
  frame->Yparameter1Click();
  EXPECT_TRUE(frame->P3plot->Visible());
  EXPECT_FALSE(frame->DesignPointDraggable());
  frame->StdMap->Execute();
  EXPECT_TRUE(frame->DesignPointDraggable());

  // Operating points lock the standard view; a "No scaling" map is not
  // scaled for them.
  frame->SwapXY->SetChecked(true);
  frame->DrawStStpoints->Execute();
  EXPECT_TRUE(frame->ScaleToModel->Checked());
  EXPECT_TRUE(frame->StdMap->Checked());
  EXPECT_FALSE(frame->StdMap->Enabled());
  EXPECT_FALSE(frame->SwapXY->Checked());
  EXPECT_FALSE(frame->SwapXY->Enabled());
  EXPECT_FALSE(frame->Yparameter->Enabled());
  frame->DrawStStpoints->Execute();
  m.MapScaleReset = true;
  frame->DrawTransient->Execute();
  EXPECT_FALSE(frame->ScaleToModel->Checked());
  frame->DrawTransient->Execute();
  // Without a model the menu unchecks the scaling and both point kinds.
  frame->DrawStStpoints->SetChecked(true);
  frame->MapTBSubmenuItemPopup();
  EXPECT_FALSE(frame->DrawStStpoints->Checked());
  EXPECT_FALSE(frame->DrawStStpoints->Enabled());

  // 2-in-2-out: table view takes swap and the first table, back the third.
  TMap2in_2out m2(mtGen2in2out, nullptr, {}, "", "M2");
  Show(m2);
  frame->StdMap->Execute();
  EXPECT_TRUE(frame->SwapXY->Checked());
  EXPECT_TRUE(frame->P1plot->Checked());
  frame->StdMap->Execute();
  EXPECT_TRUE(frame->P3plot->Checked());
  EXPECT_FALSE(frame->SwapXY->Checked());
}

TEST_F(MapGraphTest, DragHintNearTheMarkerAndWindowCaptions) {
  auto m = SampleCompressorMap();
  Show(*m);
  Paint();
  const int32_t l = frame->DesignpointShape->Left(), t = frame->DesignpointShape->Top();
  struct Case {
    int32_t dx, dy;
    bool drag;
  };
  for (Case c : {Case{0, 0, true}, Case{89, 0, true}, Case{0, -89, true}, Case{63, 63, true},
                 Case{90, 0, false}, Case{64, 64, false}}) {
    frame->GraphMouseMove(l + c.dx, t + c.dy);
    EXPECT_EQ(frame->Graph->Hint() == "Drag yellow rectangle to move design point", c.drag)
        << c.dx << "," << c.dy;
  }
  // A marker a billion pixels away (a design point far outside the plotted
  // range), the pointer anywhere: no drag, and no overflow on the way.
  const int32_t w = frame->DesignpointShape->Width(), h = frame->DesignpointShape->Height();
  for (int32_t far : {1000000000, -1000000000}) {
    frame->DesignpointShape->SetBounds(far, -far, w, h);
    const TPoint pointers[] = {{0, 0}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {far, -far}};
    for (const TPoint& p : pointers) {
      frame->GraphMouseMove(p.X, p.Y);
      EXPECT_EQ(frame->Graph->Hint() == "Drag yellow rectangle to move design point", p.X == far)
          << far << " " << p.X << "," << p.Y;
    }
  }
  frame->DesignpointShape->SetBounds(l, t, w, h);
  frame->DesignpointShape->SetVisible(false);
  frame->GraphMouseMove(l, t);
  EXPECT_NE(frame->Graph->Hint(), "Drag yellow rectangle to move design point");

  // A file map without a title shows its file name, an embedded one its
  // kind of origin.
  m->Description.clear();
  Show(*m);
  EXPECT_EQ(frame->Graph->Title1(), "turbojet_compressor.map");
  EXPECT_EQ(form->Caption(), "Compressor Map:   turbojet_compressor.map");
  m->Embedded = true;
  Show(*m);
  EXPECT_EQ(frame->Graph->Title1(), "");
  EXPECT_EQ(form->Caption(), "Compressor Map (local embedded)");
}

// ---- the clip polygon on the metafile canvas ----------------------------------------------

TEST(MapGraphClip, MetafileKeepsTheClipPolygonThroughRectangles) {
  TMetafile mf;
  mf.SetSize(100, 100);
  {
    TMetafileCanvas c(&mf);
    c.SetClipPolygon({Point(10, 10), Point(90, 10), Point(50, 90)});
    c.IntersectClipRect(Rect(0, 0, 60, 60));
    EXPECT_TRUE(c.PtVisible(Point(50, 20)));
    EXPECT_FALSE(c.PtVisible(Point(70, 20))); // outside the rectangle
    EXPECT_FALSE(c.PtVisible(Point(15, 50))); // outside the triangle
    c.SetClipRect(Rect(0, 0, 100, 100));
    EXPECT_FALSE(c.PtVisible(Point(15, 50))); // the polygon stays
    c.ResetClipRect();
    EXPECT_TRUE(c.PtVisible(Point(15, 50)));
    c.SetClipPolygon({Point(10, 10), Point(90, 10), Point(50, 90)});
    c.Pen()->SetColor(clRed);
    c.MoveTo(0, 30);
    c.LineTo(100, 30);
  }
  // Played back, the line is cut at the polygon.
  TBitmap b(100, 100);
  mf.PlayOn(b.Canvas());
  EXPECT_EQ(b.Pixel(50, 30), clRed);
  EXPECT_NE(b.Pixel(5, 30), clRed);
  EXPECT_NE(b.Pixel(95, 30), clRed);
  EXPECT_FALSE(mf.SaveToEmfBytes().empty());
}

// The "Map" menu of the window's toolbar is brought up to the model's state
// when it opens: without a calculated design point the items that need one
// are unchecked and disabled, whatever they were.
TEST_F(MapGraphTest, TheMapMenuIsBroughtUpToDateWhenItOpens) {
  auto m = SampleCompressorMap();
  Show(*m);
  frame->ScaleToModel->SetEnabled(true);
  frame->ScaleToModel->SetChecked(true);
  frame->DrawStStpoints->SetEnabled(true);
  frame->DrawStStpoints->SetChecked(true);
  const bool limits = frame->DrawLimits->Checked();
  ASSERT_TRUE(
      zol::test::TCaptionFinder(form.get()).FireOn(frame->MainTBToolbar, "Map > Draw Limits"));
  EXPECT_NE(frame->DrawLimits->Checked(), limits);
  EXPECT_FALSE(frame->ScaleToModel->Checked());
  EXPECT_FALSE(frame->ScaleToModel->Enabled());
  EXPECT_FALSE(frame->DrawStStpoints->Checked());
  EXPECT_FALSE(zol::test::TCaptionFinder(form.get())
                   .FireOn(frame->MainTBToolbar, "Map > Scale to model design point"));
}

// Every item of the map window's toolbar menu that the graph frames do not
// share (their table is the graph frame's), found by its caption and
// pressed, one effect each, on a compressor map of a model window with a
// calculated design point.
TEST_F(MapGraphTest, EveryMapMenuItemIsReachedByItsCaption) {
  std::unique_ptr<TModelform> model{NewComponent<TModelform>(nullptr)};
  model->CalcMode = cmDesign;
  frame->OwningModelForm = model.get();
  auto m = SampleCompressorMap();
  Show(*m);
  struct Row {
    const char* Query;
    std::function<void()> Before;
    std::function<void()> Check;
  };
  bool before = false;
  auto flipped = [&](TAction* A) {
    return Row{nullptr, [&before, A] { before = A->Checked(); },
               [&before, A] { EXPECT_NE(A->Checked(), before); }};
  };
  std::vector<Row> rows;
  auto add = [&](const char* Query, TAction* A) {
    Row r = flipped(A);
    r.Query = Query;
    rows.push_back(r);
  };
  // The table view: the marker cannot be dragged there.
  rows.push_back({"MainTBToolbar popup > Map > Standard map", nullptr, [&] {
                    EXPECT_FALSE(frame->Option(mgoStdMap));
                    EXPECT_FALSE(frame->DesignPointDraggable());
                  }});
  rows.push_back({"MainTBToolbar popup > Map > Y parameter > Eta", nullptr, [&] {
                    EXPECT_TRUE(frame->Option(mgoP2plot));
                    EXPECT_FALSE(frame->Option(mgoP1plot));
                  }});
  rows.push_back({"MainTBToolbar popup > Map > Y parameter > PR", nullptr, [&] {
                    EXPECT_TRUE(frame->Option(mgoP3plot));
                    EXPECT_FALSE(frame->Option(mgoP2plot));
                  }});
  rows.push_back({"MainTBToolbar popup > Map > Y parameter > Wc", nullptr, [&] {
                    EXPECT_TRUE(frame->Option(mgoP1plot));
                    EXPECT_FALSE(frame->Option(mgoP3plot));
                  }});
  add("Map > Swap Xin Yin", frame->SwapXY);
  rows.push_back({"MainTBToolbar popup > Map > Standard map", nullptr,
                  [&] { EXPECT_TRUE(frame->Option(mgoStdMap)); }});
  add("MainTBToolbar popup > Map > Beta-lines", frame->DrawBetalines);
  add("MainTBToolbar popup > Map > Beta values", frame->DrawBetaValues);
  add("MainTBToolbar popup > Map > Curve values", frame->DrawCurveValues);
  add("MainTBToolbar popup > Map > Efficiency curves", frame->DrawEffyCurves);
  add("MainTBToolbar popup > Map > Draw Limits", frame->DrawLimits);
  add("MainTBToolbar popup > Map > Draw Outside Limits", frame->DrawOutsideLimits);
  add("MainTBToolbar popup > Map > Scale to model design point", frame->ScaleToModel);
  // Drawing the operating points locks the standard, unswapped view.
  rows.push_back({"MainTBToolbar popup > Map > Draw St.St. Points", nullptr, [&] {
                    EXPECT_TRUE(frame->DrawStStpoints->Checked());
                    EXPECT_FALSE(frame->StdMap->Enabled());
                  }});
  rows.push_back({"MainTBToolbar popup > Map > Draw Transient", nullptr, [&] {
                    EXPECT_TRUE(frame->DrawTransient->Checked());
                    EXPECT_FALSE(frame->SwapXY->Enabled());
                  }});
  // Everything the Map menu offers (in the table view, where the Y
  // parameter is chosen) has a row.
  std::vector<std::string> named, seen;
  for (const Row& r : rows)
    named.push_back(r.Query);
  frame->StdMap->SetChecked(false);
  frame->Yparameter->SetEnabled(true);
  for (const std::string& c : zol::test::TCaptionFinder(form.get()).ButtonsAndItemsOnEveryPage())
    if (c.find(" > Map > ") != std::string::npos) seen.push_back(c);
  EXPECT_GE(seen.size(), 10u);
  EXPECT_TRUE(zol::test::EveryPathNamed(seen, named));
  frame->StdMap->SetChecked(true);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Query);
    if (r.Before) r.Before();
    ASSERT_TRUE(zol::test::TCaptionFinder(form.get()).FireOn(frame->MainTBToolbar, r.Query));
    r.Check();
  }
  frame->OwningModelForm = nullptr;
}

// Every button of the map window's graph options, found by its caption once
// "Tools > &Options..." has opened the dialog and pressed, one effect each,
// checked while it is open: the operating points' "&Select Color" colours
// the selected row of their own line styles, the curves' that of the
// curves. The parent case buttons need a project tree (their rows are the
// graph options' table); "&Help" has no help file to open.
TEST_F(MapGraphTest, EveryButtonOfTheMapGraphOptionsIsReachedByItsCaption) {
  auto m = SampleCompressorMap();
  Show(*m);
  TMapGraphSetsForm* d = frame->SetsForm();
  ASSERT_NE(d, nullptr);
  const struct {
    const char* Caption;
    TButton* Button;
    std::function<void()> Before, Check;
  } rows[] = {
      {"PageControl1 > TransLineStylesTab > &Select Color", d->ColorButtonTrans,
       [&] {
         d->LineStylesDrawGridTrans->SetRow(2);
         d->ShowTransLineStyleRow(2);
         zol::QueueColor(0x0000FF);
       },
       [&] { EXPECT_EQ(d->LineStylesNumGridTrans->Cells(0, 3), std::to_string(0x0000FF)); }},
      {"PageControl1 > LineStylesTab > &Select Color", d->SelectColorBtn,
       [&] {
         d->LineStylesDrawGrid->SetRow(0);
         d->ShowLineStyleRow(1);
         zol::QueueColor(0x00FF00);
       },
       [&] { EXPECT_EQ(d->LineStylesNumGrid->Cells(0, 1), std::to_string(0x00FF00)); }},
      {"PageControl1 > GeneralTab > &Font...", d->FontButton,
       [] { zol::QueueFont("DejaVu Sans", 15); },
       [&] { EXPECT_EQ(d->FontSampleMemo->Font()->Size(), 15); }},
      {"BottomButtonsPanel > Revert To Default", d->RevertToDefaultBtn,
       [&] {
         d->PageControl1->SetActivePage(d->AxesTab);
         d->X.autosc->SetChecked(false);
       },
       [&] { EXPECT_TRUE(d->X.autosc->Checked()); }},
      {"BottomButtonsPanel > Revert All", d->RevertAllBtn, [&] { d->Title4->SetText("gone"); },
       [&] { EXPECT_EQ(d->Title4->Text(), ""); }},
      {"BottomButtonsPanel > OK", d->OKbtn, nullptr, [&] { EXPECT_EQ(d->ModalResult(), mrOk); }},
      {"BottomButtonsPanel > Cancel", d->Cancelbtn, nullptr,
       [&] { EXPECT_EQ(d->ModalResult(), mrCancel); }},
  };
  std::vector<std::string> named = {"BottomButtonsPanel > &Help",
                                    "BottomButtonsPanel > Revert to parent case/configuration",
                                    "BottomButtonsPanel > Copy to parent case/configuration"};
  for (const auto& row : rows)
    named.push_back(row.Caption);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    bool shown = false;
    zol::QueueModalAction([&](TCustomForm* f) {
      ASSERT_EQ(f, d);
      shown = true;
      if (&row == &rows[0]) {
        EXPECT_TRUE(zol::test::EveryPathNamed(
            zol::test::TCaptionFinder(d).ButtonsAndItemsOnEveryPage(), named));
      }
      if (row.Before) row.Before();
      zol::test::ShowPagesOf(row.Button);
      EXPECT_TRUE(zol::test::TCaptionFinder(d).FireOn(row.Button, row.Caption));
      row.Check();
      if (d->ModalResult() == mrNone) zol::ClickControl(d->Cancelbtn);
    });
    ASSERT_TRUE(
        zol::test::TCaptionFinder(form.get()).FireOn(frame->MainTBToolbar, "Tools > &Options..."));
    EXPECT_TRUE(shown);
  }
  zol::ClearModalActions();
}

} // namespace
