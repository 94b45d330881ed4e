// The table graphs: a grid's first column against its numeric columns, one
// plot area each, and the governors' schedules over several grids, checked
// by the pens' colours at the pixels of the tables' values; the windows that
// show them through the procedures the controls call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "graphs/GrfSets.h"
#include "graphs/NumGridGraphForms.h"
#include "platform/Forms.h"
#include "source/components/Recuperator.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/GridGraphService.h"
#include "source/options/QZReg.h"
#include "vcl/NumGrid.h"

namespace {

// A column of a test grid: its title and, for a text column, no numbers.
struct Col {
  std::string Title;
  bool Text = false;
  bool CheckBox = false;
};

class NumGridGraphTest : public testing::Test {
protected:
  void SetUp() override {
    zol::ClearDialogChoices();
    stores = std::make_unique<TSettingsStoreHolder>();
    owner = std::make_unique<TForm>(nullptr);
  }
  void TearDown() override {
    owner.reset();
    stores.reset();
    zol::ClearDialogChoices();
  }
  // A grid of the columns and rows given (cell texts).
  TNumGrid* Grid(const std::vector<Col>& cols, const std::vector<std::vector<std::string>>& rows) {
    auto* g = new TNumGrid(owner.get());
    g->SetColCount(static_cast<int32_t>(cols.size()));
    for (size_t c = 0; c < cols.size(); ++c) {
      TNumColumn* col = g->Columns()->Items(static_cast<int32_t>(c));
      col->Title()->SetCaption(cols[c].Title);
      col->SetMin(-1e30);
      col->SetMax(1e30);
      if (cols[c].Text || cols[c].CheckBox) col->SetStringCol(true);
      col->SetCheckBoxCol(cols[c].CheckBox);
    }
    g->SetRowCount(static_cast<int32_t>(rows.size()) + 1);
    g->InitCells();
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        g->SetCells(static_cast<int32_t>(c), static_cast<int32_t>(r) + 1, rows[r][c]);
    return g;
  }
  // Fixed axes for plot area i (1 ..): X and Y ranges.
  static void Axes(TGraphSetsForm* d, double x0, double x1, int i, double y0, double y1) {
    d->X.autosc->SetChecked(false);
    d->X.min->SetValue(x0);
    d->X.max->SetValue(x1);
    d->X.maj->SetValue((x1 - x0) / 5);
    auto& y = d->Y.at(i - 1);
    y.autosc->SetChecked(false);
    y.min->SetValue(y0);
    y.max->SetValue(y1);
    y.maj->SetValue((y1 - y0) / 5);
  }
  // Whether a pixel of colour c lies within one pixel of p.
  static bool Near(const TBitmap& b, TPoint p, TColor c) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (b.Pixel(p.X + dx, p.Y + dy) == c) return true;
    return false;
  }
  static int Count(const TBitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) == c) ++n;
    return n;
  }

  zol::test::DialogScope dialogs;
  std::unique_ptr<TSettingsStoreHolder> stores;
  std::unique_ptr<TForm> owner;
};

// The sample turbojet's "Part power" points of the host-interface component:
// the text column "Break" between the point number and the fuel flow is
// passed over, and the curve runs through the four points.
TEST_F(NumGridGraphTest, PartPowerPointsLieAtTheirValuesPixels) {
  TNumGrid* grid = Grid(
      {{"Point"}, {"Break", true}, {"FuelControl\r\nWf\r\n[kg/s]"}},
      {{"1", "", "1.24382"}, {"2", "", "1.11944"}, {"3", "", "0.99506"}, {"4", "", "0.87068"}});
  TTransInputGraphForm window(nullptr);
  TNumGridGraphFrame* f = window.NumGridGraphFrame;
  std::unique_ptr<TBitmap> bmp;
  std::vector<TPoint> at, off;
  bool modal = false;
  zol::QueueModalAction([&](TCustomForm* form) {
    modal = form == &window;
    Axes(f->GraphSetsForm, 0, 5, 1, 0.8, 1.3);
    f->SetGraph_from_GraphSettings();
    bmp = f->Graph->PaintToBitmap();
    TDBGraph* g = f->Graph;
    for (auto [x, y] : {std::pair{1.0, 1.24382},
                        {2.0, 1.11944},
                        {3.0, 0.99506},
                        {4.0, 0.87068},
                        {2.5, (1.11944 + 0.99506) / 2}})
      at.push_back({g->FpixX(x), g->FpixY(y)});
    for (auto [x, y] : {std::pair{1.0, 0.87068}, {4.0, 1.24382}})
      off.push_back({g->FpixX(x), g->FpixY(y)});
  });
  f->ShowGraph(nullptr, grid);
  ASSERT_TRUE(modal);
  ASSERT_TRUE(bmp);
  TDBXYGraph* g = f->Graph;
  EXPECT_EQ(f->FirstDataColumn, 2);
  EXPECT_EQ(g->Linenames(1), "Point Y");
  EXPECT_EQ(g->Linenames(2), "");
  EXPECT_EQ(g->Xlabel(), "Point");
  EXPECT_EQ(g->Ylabel(), "FuelControl Wf [kg/s]");
  const TColor pen = g->Pen(1)->Color();
  for (TPoint p : at)
    EXPECT_TRUE(Near(*bmp, p, pen)) << p.X << "," << p.Y;
  for (TPoint p : off)
    EXPECT_FALSE(Near(*bmp, p, pen)) << p.X << "," << p.Y;
  EXPECT_EQ(f->GraphSetsForm, nullptr); // the dialog lives while shown
}

// Which columns become plot areas: text and check-box columns draw nothing,
// at most eight plot areas are stacked, and an empty corner title still
// gives a definition of two names.
TEST_F(NumGridGraphTest, NumericColumnsBecomePlotAreas) {
  struct Case {
    const char* name;
    std::vector<Col> cols;
    int plots;      // curve definitions
    bool drawsPen1; // a curve in pen 1 anywhere
  };
  std::vector<Col> wide{{"X"}};
  for (int i = 1; i <= 10; ++i)
    wide.push_back({"Y" + std::to_string(i)});
  const std::vector<Case> cases{
      {"text and check boxes only", {{"X"}, {"Name", true}, {"On", false, true}}, 0, false},
      {"empty corner title", {{""}, {"Y"}}, 1, true},
      {"blank corner title", {{"  "}, {"Y"}}, 1, true},
      {"quoted corner title", {{"\"\""}, {"Y"}}, 1, true},
      {"two numeric columns", {{"X"}, {"A"}, {"B"}}, 2, true},
      {"ten numeric columns", wide, 8, true},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 3; ++r) {
      std::vector<std::string> row{std::to_string(r + 1)};
      for (size_t k = 1; k < c.cols.size(); ++k)
        row.push_back(c.cols[k].CheckBox ? "TRUE"
                      : c.cols[k].Text   ? "a"
                                         : std::to_string(2 * r + 1));
      rows.push_back(row);
    }
    TNumGrid* grid = Grid(c.cols, rows);
    TNumGridGraphForm window(nullptr);
    TNumGridGraphFrame* f = window.NumGridGraphFrame;
    f->NumGrid = grid;
    f->InitializeGraphFrame(nullptr);
    for (int i = 1; i <= 4; ++i)
      Axes(f->GraphSetsForm, 0, 4, i, 0, 6);
    f->SetGraph_from_GraphSettings();
    std::unique_ptr<TBitmap> bmp = f->Graph->PaintToBitmap();
    EXPECT_EQ(f->Graph->Nr_of_Curves(), c.plots) << c.name;
    EXPECT_EQ(static_cast<int>(f->Plots.size()), c.plots) << c.name;
    EXPECT_EQ(Count(*bmp, f->Graph->Pen(1)->Color()) > 0, c.drawsPen1) << c.name;
    f->FinalizeGraphFrame();
  }
}

// A single data row is one point: its marker, and nothing away from it.
TEST_F(NumGridGraphTest, ASingleRowDrawsOneSymbol) {
  TNumGrid* grid = Grid({{"Input"}, {"Result"}}, {{"2", "3"}});
  TNumGridGraphForm window(nullptr);
  TNumGridGraphFrame* f = window.NumGridGraphFrame;
  f->NumGrid = grid;
  f->InitializeGraphFrame(nullptr);
  Axes(f->GraphSetsForm, 0, 4, 1, 0, 6);
  f->SetGraph_from_GraphSettings();
  std::unique_ptr<TBitmap> bmp = f->Graph->PaintToBitmap();
  TDBXYGraph* g = f->Graph;
  const TColor pen = g->Pen(1)->Color();
  EXPECT_EQ(g->Symbol(1), "0");
  const int px = g->FpixX(2), py = g->FpixY(3);
  int inside = 0, outside = 0;
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x)
      if (bmp->Pixel(x, y) == pen)
        ++(std::abs(x - px) <= 12 && std::abs(y - py) <= 12 ? inside : outside);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  f->FinalizeGraphFrame();
}

// Governor schedules: N-demand, governor and acceleration / deceleration
// grids. Each plot area scales to all of its curves together, and each
// curve is drawn with its own pen against its own grid's column 0.
TEST_F(NumGridGraphTest, GovernorGraphsScaleToAllTheirCurves) {
  TNumGrid* ndem = Grid({{"PLA"}, {"Ndem"}}, {{"0", "0.6"}, {"100", "1.0"}});
  TNumGrid* gov = Grid({{"N"}, {"P gain"}, {"Wf/Pb ref"}, {"I gain"}, {"D gain"}},
                       {{"0.5", "1", "2", "3", "4"}, {"1.0", "2", "3", "5", "7"}});
  gov->Columns()->Items(2)->SetCustomUnitStr("[kg/s/Pa]");
  TNumGrid* accel =
      Grid({{"N acc"}, {"Wf/Pb min"}, {"Wf/Pb max"}}, {{"0.3", "0.5", "6"}, {"1.1", "1.5", "9"}});
  TGovScheduleGraphForm window(nullptr);
  TGovScheduleGraphFrame* f = window.GovScheduleGraphFrame;
  struct Area {
    double xmin, xmax, ymin, ymax;
    std::string xlabel, ylabel;
    std::vector<std::pair<TColor, TPoint>> points; // pen colour at curve midpoints
  };
  std::map<int, Area> areas;
  std::unique_ptr<TBitmap> bmp;
  zol::QueueModalAction([&](TCustomForm*) {
    TGraphSetsForm* d = f->GraphSetsForm;
    d->X.autosc->SetChecked(true);
    for (int i = 0; i < 3; ++i) {
      d->Y[i].autosc->SetChecked(true);
      d->LineStylesNumGrid->SetCells(2, i + 1, "0"); // solid: no gap at a midpoint
    }
    EXPECT_FALSE(d->NumberCurves->Visible());
    EXPECT_FALSE(d->FindComponent("Y4GroupBox") &&
                 static_cast<TControl*>(d->FindComponent("Y4GroupBox"))->Visible());
    f->SetGraph_from_GraphSettings();
    TDBXYGraph* g = f->Graph;
    TGraphEvent after = g->AfterGraph;
    g->AfterGraph = [&](TObject* s, int32_t i) {
      after(s, i);
      Area a{g->Xmin(), g->Xmax(), g->Ymin(), g->Ymax(), g->Xlabel(), g->Ylabel(), {}};
      auto mid = [&](TNumGrid* grid, int col, int pen) {
        const double x = (grid->CValues(0, 1) + grid->CValues(0, 2)) / 2;
        const double y = (grid->CValues(col, 1) + grid->CValues(col, 2)) / 2;
        a.points.push_back({g->Pen(pen)->Color(), {g->FpixX(x), g->FpixY(y)}});
      };
      if (i == 2) {
        mid(gov, 2, 1);
        mid(accel, 1, 2);
        mid(accel, 2, 3);
      }
      areas[i] = a;
    };
    bmp = g->PaintToBitmap();
    g->AfterGraph = after;
  });
  f->ShowGovSchedulesinGraph(nullptr, ndem, gov, accel);
  ASSERT_TRUE(bmp);
  TDBXYGraph* g = f->Graph;
  EXPECT_EQ(g->Linenames(1), "PLA Ndem");
  EXPECT_EQ(g->Linenames(2), "N Wf/Pb[kg/s/Pa]");
  EXPECT_EQ(g->Linenames(3), "N Gain");
  for (int i = 4; i <= 8; ++i)
    EXPECT_EQ(g->Linenames(i), "");
  ASSERT_EQ(areas.size(), 3u);
  // Plot area 1: PLA 0 .. 100, Ndem 0.6 .. 1.
  EXPECT_LE(areas[1].xmin, 0);
  EXPECT_GE(areas[1].xmax, 100);
  EXPECT_LE(areas[1].ymin, 0.6);
  EXPECT_GE(areas[1].ymax, 1.0);
  EXPECT_LT(areas[1].ymax, 2);
  // Plot area 2: X over both grids' column 0 (0.3 .. 1.1), Y over the
  // governor's reference (2 .. 3) and the limits (0.5 .. 9).
  EXPECT_LE(areas[2].xmin, 0.3);
  EXPECT_GE(areas[2].xmax, 1.1);
  EXPECT_LT(areas[2].xmax, 2);
  EXPECT_LE(areas[2].ymin, 0.5);
  EXPECT_GE(areas[2].ymax, 9);
  EXPECT_LT(areas[2].ymax, 20);
  EXPECT_EQ(areas[2].xlabel, "N acc");
  EXPECT_EQ(areas[2].ylabel, "Wf/Pb ref,min,max [kg/s/Pa]");
  for (auto [pen, p] : areas[2].points)
    EXPECT_TRUE(Near(*bmp, p, pen)) << pen;
  // Plot area 3: gains 1 .. 7 (columns 1, 3 and 4; column 2 is no gain).
  EXPECT_LE(areas[3].ymin, 1);
  EXPECT_GE(areas[3].ymax, 7);
  EXPECT_LT(areas[3].ymax, 14);
  EXPECT_EQ(areas[3].xlabel, "N");
}

// The power turbine governor: two plot areas of one grid.
TEST_F(NumGridGraphTest, PowerTurbineGovernorShowsTwoPlotAreas) {
  TNumGrid* grid = Grid({{"Ndem"}, {"P gain"}, {"Wf/Pb"}, {"I gain"}, {"D gain"}},
                        {{"0.5", "1", "2", "3", "4"}, {"1.0", "2", "3", "5", "7"}});
  TPTGovScheduleGraphForm window(nullptr);
  TPTGovScheduleGraphFrame* f = window.PTGovScheduleGraphFrame;
  f->NumGrid = grid;
  f->InitializeGraphFrame(nullptr);
  f->SetGraph_from_GraphSettings();
  f->Graph->PaintToBitmap();
  EXPECT_EQ(f->Graph->Linenames(1), "Ndem Wf/Pb[kg/s/Pa]");
  EXPECT_EQ(f->Graph->Linenames(2), "N Gain");
  EXPECT_EQ(f->Graph->Linenames(3), "");
  EXPECT_EQ(f->Graph->Nr_of_Curves(), 2);
  for (const char* hidden : {"Y3GroupBox", "Y4GroupBox"})
    EXPECT_FALSE(static_cast<TControl*>(f->GraphSetsForm->FindComponent(hidden))->Visible());
  EXPECT_TRUE(static_cast<TControl*>(f->GraphSetsForm->FindComponent("Y2GroupBox"))->Visible());
  f->FinalizeGraphFrame();
}

// A 1-D schedule table opens a window of its own, freed after it closes;
// the series table the start-up window, which stays.
TEST_F(NumGridGraphTest, TablesOpenTheirWindows) {
  TNumGrid* grid = Grid({{"Input"}, {"Result"}}, {{"1", "2"}, {"2", "4"}});
  FreeGridGraphWindows();
  CreateGridGraphWindows(owner.get());
  ASSERT_NE(TransInputGraphForm, nullptr);
  struct Case {
    TGridGraphKind kind;
    std::string caption;
  };
  for (const Case& c : {Case{ggkTransInput, "Transient input graph"},
                        Case{ggkSchedule, "Graph of scheduled parameter"}}) {
    std::string caption;
    TNumGrid* shown = nullptr;
    zol::QueueModalAction([&](TCustomForm* form) {
      caption = form->Caption();
      if (auto* w = dynamic_cast<TNumGridGraphForm*>(form)) shown = w->NumGridGraphFrame->NumGrid;
    });
    EXPECT_TRUE(ShowGridGraph(c.kind, nullptr, grid));
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown, grid);
  }
  EXPECT_FALSE(ShowGridGraph(ggkSchedule, nullptr, nullptr));
  FreeGridGraphWindows();
  EXPECT_EQ(TransInputGraphForm, nullptr);
  EXPECT_EQ(GovScheduleGraphForm, nullptr);
  EXPECT_EQ(PTGovScheduleGraphForm, nullptr);
}

// Each table graph window offers the graph frame's toolbar and nothing else
// (the frame's own table presses every item); its "Refresh" repaints.
TEST_F(NumGridGraphTest, TheTableGraphWindowsOfferTheGraphToolbar) {
  TNumGrid* grid = Grid({{"Ndem"}, {"P gain"}, {"Wf/Pb"}, {"I gain"}, {"D gain"}},
                        {{"0.5", "1", "2", "3", "4"}, {"1.0", "2", "3", "5", "7"}});
  TNumGrid* accel =
      Grid({{"N acc"}, {"Wf/Pb min"}, {"Wf/Pb max"}}, {{"0.3", "0.5", "6"}, {"1.1", "1.5", "9"}});
  FreeGridGraphWindows();
  CreateGridGraphWindows(owner.get());
  const std::vector<std::string> toolbar = {
      "MainTBToolbar popup > Save > Save &bitmap to file",
      "MainTBToolbar popup > Save > Save to &Meta file",
      "MainTBToolbar popup > Copy > &Copy bitmap to clipboard",
      "MainTBToolbar popup > Copy > &Copy metafile to clipboard",
      "MainTBToolbar popup > Printer > Print",
      "MainTBToolbar popup > Printer > Printer Setup",
      "MainTBToolbar popup > Tools > &Options...",
      "MainTBToolbar popup > Tools > Auto-&refresh",
      "MainTBToolbar popup > Tools > Always on &top",
      "MainTBToolbar popup > Refresh",
      "MainTBToolbar popup > Help"};
  const struct {
    const char* Window;
    std::function<void()> Show;
  } windows[] = {
      {"Graph of scheduled parameter", [&] { ShowGridGraph(ggkSchedule, nullptr, grid); }},
      {"Transient input graph", [&] { ShowGridGraph(ggkTransInput, nullptr, grid); }},
      {"governor",
       [&] {
         GovScheduleGraphForm->GovScheduleGraphFrame->ShowGovSchedulesinGraph(nullptr, grid, grid,
                                                                              accel);
       }},
      {"power turbine governor",
       [&] { PTGovScheduleGraphForm->PTGovScheduleGraphFrame->ShowGraph(nullptr, grid); }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.Window);
    bool shown = false;
    zol::QueueModalAction([&](TCustomForm* form) {
      TGraphFrame* frame = nullptr;
      for (int i = 0; i < form->ComponentCount() && !frame; ++i)
        frame = dynamic_cast<TGraphFrame*>(form->Components(i));
      ASSERT_NE(frame, nullptr);
      shown = true;
      EXPECT_TRUE(zol::test::EveryPathNamed(
          zol::test::TCaptionFinder(form).ButtonsAndItemsOnEveryPage(), toolbar));
      const int64_t before = frame->Graph->InvalidateCount();
      EXPECT_TRUE(zol::test::TCaptionFinder(form).FireOn(frame->MainTBToolbar, "Refresh"));
      EXPECT_GT(frame->Graph->InvalidateCount(), before);
    });
    w.Show();
    EXPECT_TRUE(shown);
  }
  zol::ClearModalActions();
  FreeGridGraphWindows();
}

// A control's buttons: the series table in the transient input graph, the
// 1-D table in a schedule graph, titled with the control's identification.
TEST_F(NumGridGraphTest, AControlsButtonsShowItsTables) {
  auto* ctrl = new TCtrlForm(owner.get());
  ASSERT_FALSE(ctrl->IDstr().empty());
  FreeGridGraphWindows();
  CreateGridGraphWindows(owner.get());
  struct Case {
    void (TCtrlForm::*click)(TObject*);
    TNumGrid* grid;
    std::string caption;
  };
  for (const Case& c :
       {Case{&TCtrlForm::TransGraphBtnClick, ctrl->TransGrid, "Transient input graph"},
        Case{&TCtrlForm::Ctrl1DScheduleGraphBtnClick, ctrl->TableNumGrid,
             "Graph of scheduled parameter"}}) {
    std::string caption, title;
    TNumGrid* shown = nullptr;
    zol::QueueModalAction([&](TCustomForm* form) {
      caption = form->Caption();
      if (auto* w = dynamic_cast<TNumGridGraphForm*>(form)) {
        w->NumGridGraphFrame->Graph->PaintToBitmap();
        shown = w->NumGridGraphFrame->NumGrid;
        title = w->NumGridGraphFrame->Graph->Title2();
      }
    });
    (ctrl->*c.click)(nullptr);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(shown, c.grid);
    EXPECT_EQ(title, ctrl->IDstr());
  }
  FreeGridGraphWindows();
}

// A heat exchanger's custom effectiveness table: a window of its own,
// captioned and titled for it, on the recuperator's grid.
TEST_F(NumGridGraphTest, ARecuperatorsCustomEffectivenessTableInItsGraph) {
  auto* rec = new THXForm(owner.get());
  TNumGrid* grid = rec->CustomEffGrid;
  grid->SetRowCount(3);
  grid->SetDValues(0, 1, 0);
  grid->SetDValues(1, 1, 0.95);
  grid->SetDValues(0, 2, 10);
  grid->SetDValues(1, 2, 0.9);
  std::string caption, title;
  TNumGrid* shown = nullptr;
  zol::QueueModalAction([&](TCustomForm* form) {
    caption = form->Caption();
    if (auto* w = dynamic_cast<TNumGridGraphForm*>(form)) {
      w->NumGridGraphFrame->Graph->PaintToBitmap();
      shown = w->NumGridGraphFrame->NumGrid;
      title = w->NumGridGraphFrame->Graph->Title1();
    }
  });
  // The form's "&Show graph" button, found by its caption and clicked.
  TButton* button = nullptr;
  for (int i = 0; i < rec->ComponentCount() && !button; ++i)
    if (auto* b = dynamic_cast<TButton*>(rec->Components(i)); b && b->Caption() == "&Show graph")
      button = b;
  ASSERT_NE(button, nullptr);
  rec->ModelOpt->SetItemIndex(3);
  rec->InitializeControlStates();
  EXPECT_TRUE(button->Enabled());
  button->UserClick();
  EXPECT_EQ(caption, "HX Effectiveness Graph");
  EXPECT_EQ(title, "Custom HX Effectiveness Graph");
  EXPECT_EQ(shown, grid);
}

} // namespace
