/*
 * Draws curves straight from numeric grids, without a dataset. A set-up call stores the component
 * and grids and initialises the frame; after that the plot control's events do the work. At a
 * paint, GraphBeforePaint rebuilds Plots through the virtual MakePlots, GraphBeforeGraph labels
 * and scales one plot area, and GraphAfterGraph draws its curves. The governor frames replace
 * MakePlots, hide unused settings and inherit the rest. The grids are held as plain pointers and
 * not owned, so they must stay alive while the graph can be painted.
 */
#include "graphs/NumGridGraphFrame.h"

#include <algorithm>
#include <cmath>

#include "graphs/GrfSets.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcompform.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TNumGridGraphFrame, TGraphFrame)
ZOL_REGISTER_CLASS(TGovScheduleGraphFrame, TNumGridGraphFrame)
ZOL_REGISTER_CLASS(TPTGovScheduleGraphFrame, TNumGridGraphFrame)

namespace {

// The plot control holds eight curve definitions: one plot area each.
constexpr int32_t MaxPlots = TDBGraph::MaxCurves;

// A CR directly followed by LF counts as one break, so a heading of Speed, CR, LF, [m/s] becomes
// Speed [m/s] with one blank, not two.
std::string WithoutLineBreaks(const std::string& S, const char* Instead) {
  std::string r;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r' || S[i] == '\n') {
      if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
      r += Instead;
    } else
      r += S[i];
  }
  return r;
}

std::string UnitText(TNumGrid* AGrid, int32_t ACol) {
  TNumColumn* c = AGrid ? AGrid->ColumnOf(ACol) : nullptr;
  return c ? c->UnitString() : "";
}

} // namespace

TNumGridGraphFrame::TNumGridGraphFrame(TComponent* AOwner) : TGraphFrame(AOwner) {
  Graph->SetNoInvalidate(true);
  Graph->SetMultiGraph(true); // one plot area per curve definition
  Graph->SetNoInvalidate(false);
  Graph->BeforePaint = [this](TObject* S) { GraphBeforePaint(S); };
  Graph->BeforeGraph = [this](TObject* S, int32_t i) { GraphBeforeGraph(S, i); };
  Graph->AfterGraph = [this](TObject* S, int32_t i) { GraphAfterGraph(S, i); };
}

void TNumGridGraphFrame::SetUpGraph(TZOLcompform* AZOLcompform, TNumGrid* ANumGrid) {
  ZOLcompform = AZOLcompform;
  NumGrid = ANumGrid;
  InitializeGraphFrame(nullptr);
  SetGraph_from_GraphSettings();
}

void TNumGridGraphFrame::ShowGraph(TZOLcompform* AZOLcompform, TNumGrid* ANumGrid) {
  SetUpGraph(AZOLcompform, ANumGrid);
  // Blocks until the window is closed. A frame whose owner is no form shows nothing and goes
  // straight on to FinalizeGraphFrame.
  if (auto* window = dynamic_cast<TCustomForm*>(Owner())) window->ShowModal();
  FinalizeGraphFrame();
}

void TNumGridGraphFrame::InitializeGraphFrame(TForm* AOwningModelForm) {
  // The base call comes first because the loop writes to GraphSetsForm without a null test and so
  // needs the dialog to exist.
  TGraphFrame::InitializeGraphFrame(AOwningModelForm);
  for (int32_t r = 1; r <= TGraphSetsForm::NumLineStyles; ++r)
    GraphSetsForm->LineStylesNumGrid->SetCells(3, r, "0");
}

void TNumGridGraphFrame::HideUnusedSettings(int32_t FirstHiddenYaxis) {
  if (!GraphSetsForm) return;
  GraphSetsForm->NumberCurves->SetVisible(false);
  // The groups are found by name, from Y4GroupBox on when FirstHiddenYaxis is 4; a name that is
  // not found is passed over.
  for (int32_t i = FirstHiddenYaxis; i <= TGraphSetsForm::NumYaxes; ++i)
    if (auto* group = dynamic_cast<TControl*>(
            GraphSetsForm->FindComponent("Y" + std::to_string(i) + "GroupBox")))
      group->SetVisible(false);
}

// ---- grid helpers --------------------------------------------------------------------------

bool TNumGridGraphFrame::IsDataColumn(TNumGrid* AGrid, int32_t ACol) {
  if (!AGrid || ACol < 0 || ACol >= AGrid->ColCount()) return false;
  TNumColumn* c = AGrid->ColumnOf(ACol);
  return c && !c->StringCol() && !c->CheckBoxCol();
}

std::string TNumGridGraphFrame::ColumnTitle(TNumGrid* AGrid, int32_t ACol) {
  if (!AGrid || ACol < 0 || ACol >= AGrid->ColCount()) return "";
  return WithoutLineBreaks(AGrid->Cells(ACol, 0), " ");
}

std::string TNumGridGraphFrame::LineNameOf(const std::string& Title) {
  // The plot control stacks a plot area only for a definition of two names.
  // An empty title would leave one, and a quoted empty one counts as none:
  // a title that is blank, or would be read as a quoted name, is replaced.
  std::string name = WithoutLineBreaks(Title, "");
  // Quotes go before the blank test, so a title of nothing but two quotes ends as X Y, while Time
  // gives Time Y.
  name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
  if (Trim(name).empty()) name = "X";
  return name + " Y";
}

bool TNumGridGraphFrame::ColumnsRange(const std::vector<TGridCurve>& Cols, double& Min,
                                      double& Max) {
  // Min and Max are written only when a finite value turns up; with a false result they keep the
  // caller's values. Values 3, NaN, 7 and 5 give 3 and 7: the first finite one sets both ends, so
  // their earlier contents do not matter.
  bool any = false;
  for (const TGridCurve& c : Cols) {
    if (!IsDataColumn(c.Grid, c.Col)) continue;
    for (int32_t r = 1; r < c.Grid->RowCount(); ++r) {
      const double v = static_cast<double>(c.Grid->CValues(c.Col, r));
      if (!std::isfinite(v)) continue;
      Min = any ? std::min(Min, v) : v;
      Max = any ? std::max(Max, v) : v;
      any = true;
    }
  }
  return any;
}

// ---- plot areas ----------------------------------------------------------------------------

std::vector<TGridPlot> TNumGridGraphFrame::MakePlots() {
  std::vector<TGridPlot> plots;
  if (!NumGrid) return plots;
  // A grid of 5 columns whose first numeric one is column 2 gives n = 3, columns 2 to 4. A grid
  // without a numeric column gives 0 and no plot area.
  const int32_t n = std::min(NumGrid->ColCount() - FirstDataColumn, MaxPlots);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t col = i + FirstDataColumn - 1;
    TGridPlot p;
    p.LineName = LineNameOf(NumGrid->Cells(0, 0));
    p.Xlabel = ColumnTitle(NumGrid, 0);
    p.Ylabel = ColumnTitle(NumGrid, col);
    // A text or check-box column among the others keeps a labelled plot area without curves, so
    // igraph and column stay in step.
    if (IsDataColumn(NumGrid, col)) p.Curves.push_back({NumGrid, col});
    plots.push_back(std::move(p));
  }
  return plots;
}

// Definitions beyond the last plot are emptied, since an earlier paint with more columns may have
// left names there.
void TNumGridGraphFrame::ApplyPlots() {
  for (int32_t i = 1; i <= TDBGraph::MaxCurves; ++i)
    Graph->SetLinenames(i, i <= static_cast<int32_t>(Plots.size()) ? Plots[i - 1].LineName : "");
}

// ---- paint events --------------------------------------------------------------------------

void TNumGridGraphFrame::GraphBeforePaint(TObject*) {
  // The setters below run inside a paint, so NoInvalidate stays on meanwhile to stop them from
  // asking for another. The saved value, not false, is put back, which respects a caller that had
  // it on already.
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SetDataSource(nullptr);
  Graph->SymbolChar = Graph->Symbol(1);
  Graph->SetTitle2(ZOLcompform ? ZOLcompform->IDstr() : "");
  FirstDataColumn = 1;
  if (NumGrid) {
    while (FirstDataColumn < NumGrid->ColCount() && !IsDataColumn(NumGrid, FirstDataColumn))
      ++FirstDataColumn;
  }
  Plots = MakePlots();
  ApplyPlots();
  Graph->SetNoInvalidate(saved);
}

void TNumGridGraphFrame::GraphBeforeGraph(TObject* Sender, int32_t igraph) {
  TGraphFrame::GraphBeforeGraph(Sender, igraph);
  if (igraph < 1 || igraph > static_cast<int32_t>(Plots.size())) return;
  const TGridPlot& plot = Plots[igraph - 1];
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SymbolChar = Graph->Symbol(igraph);
  Graph->TheCanvas->Brush()->SetStyle(bsClear);
  Graph->SetXlabel(plot.Xlabel);
  Graph->SetYlabel(plot.Ylabel);
  if (GraphSetsForm && GraphSetsForm->X.autosc->Checked()) {
    // The X range covers column 0 of each grid that has a curve here, so curves from two grids
    // share one axis. A plot area without curves falls back on column 0 of NumGrid.
    std::vector<TGridCurve> xcols;
    for (const TGridCurve& c : plot.Curves)
      xcols.push_back({c.Grid, 0});
    if (xcols.empty()) xcols.push_back({NumGrid, 0});
    if (ColumnsRange(xcols, Xmingrid, Xmaxgrid)) Graph->AutoXorYAxis(atXaxis, Xmingrid, Xmaxgrid);
  }
  // The igraph test precedes Y.at, which it keeps within range; ColumnsRange comes last and stops
  // the scaling when there is no finite value.
  if (GraphSetsForm && igraph <= TGraphSetsForm::NumYaxes &&
      GraphSetsForm->Y.at(igraph - 1).autosc->Checked() &&
      ColumnsRange(plot.Curves, Ymingrid, Ymaxgrid))
    Graph->AutoXorYAxis(atYaxis, Ymingrid, Ymaxgrid);
  Graph->SetNoInvalidate(saved);
}

void TNumGridGraphFrame::GraphAfterGraph(TObject* Sender, int32_t igraph) {
  TGraphFrame::GraphAfterGraph(Sender, igraph);
  DrawCurvesFromGrids(igraph);
}

void TNumGridGraphFrame::DrawCurvesFromGrids(int32_t igraph) {
  if (igraph < 1 || igraph > static_cast<int32_t>(Plots.size())) return;
  const std::vector<TGridCurve>& curves = Plots[igraph - 1].Curves;
  for (size_t k = 0; k < curves.size(); ++k) {
    // A skipped column still uses up its number: if the second of three is not numeric, the third
    // is drawn with pen and marker 3.
    if (!IsDataColumn(curves[k].Grid, curves[k].Col)) continue;
    // One curve keeps the pen and marker of its plot area; several take
    // pens and markers 1, 2, 3 in turn.
    if (curves.size() > 1) {
      Graph->SetCanvasPen(static_cast<int32_t>(k) + 1);
      Graph->SymbolChar = Graph->Symbol(static_cast<int32_t>(k) + 1);
    }
    DrawCurveFromGridCol(curves[k].Grid, curves[k].Col);
  }
}

void TNumGridGraphFrame::DrawCurveFromGridCol(TNumGrid* AGrid, int32_t ACol) {
  // X comes from column 0, so without a numeric column 0 nothing can be drawn.
  if (!IsDataColumn(AGrid, ACol) || !IsDataColumn(AGrid, 0)) return;
  Graph->SetCurveClipping(true);
  TCanvas* c = Graph->TheCanvas;
  c->Font()->SetColor(c->Pen()->Color());
  const bool symbols = !Trim(Graph->SymbolChar).empty();
  for (int32_t r = 1; r < AGrid->RowCount(); ++r) {
    const double x = static_cast<double>(AGrid->CValues(0, r));
    const double y = static_cast<double>(AGrid->CValues(ACol, r));
    if (r == 1)
      Graph->User_move_to(x, y);
    else
      Graph->User_line_to(x, y);
    if (symbols) {
      TDBGraph::TTextKindScope marker(Graph, TDBGraph::tkMarker);
      Graph->Draw_Text_u(x, y, 0, 0, Graph->SymbolChar);
      // Drawing the marker may move the canvas position; without this step the next line could
      // start away from the data point.
      c->MoveTo(Graph->FpixX(x), Graph->FpixY(y));
    }
  }
}

// ---- governor schedules ----------------------------------------------------------------------

TGovScheduleGraphFrame::TGovScheduleGraphFrame(TComponent* AOwner) : TNumGridGraphFrame(AOwner) {
  // The plot areas have X axes of their own (power lever, then speed, each
  // scaled to its grids): each is labelled, not only the lowest.
  Graph->SetNoInvalidate(true);
  Graph->SetMultipleXaxes(true);
  Graph->SetNoInvalidate(false);
}

void TGovScheduleGraphFrame::SetUpGovSchedules(TZOLcompform* AZOLcompform, TNumGrid* ANdemGrid,
                                               TNumGrid* AGovGrid, TNumGrid* AAccelDecelGrid) {
  ZOLcompform = AZOLcompform;
  NumGrid = ANdemGrid;
  GovGrid = AGovGrid;
  AccelDecelGrid = AAccelDecelGrid;
  InitializeGraphFrame(nullptr);
}

void TGovScheduleGraphFrame::ShowGovSchedulesinGraph(TZOLcompform* AZOLcompform,
                                                     TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                                                     TNumGrid* AAccelDecelGrid) {
  SetUpGovSchedules(AZOLcompform, ANdemGrid, AGovGrid, AAccelDecelGrid);
  if (auto* window = dynamic_cast<TCustomForm*>(Owner())) window->ShowModal();
  FinalizeGraphFrame();
}

void TGovScheduleGraphFrame::InitializeGraphFrame(TForm* AOwningModelForm) {
  TNumGridGraphFrame::InitializeGraphFrame(AOwningModelForm);
  HideUnusedSettings(4);
}

std::vector<TGridPlot> TGovScheduleGraphFrame::MakePlots() {
  std::vector<TGridPlot> plots(3);
  plots[0].LineName = "PLA Ndem";
  plots[0].Xlabel = ColumnTitle(NumGrid, 0);
  plots[0].Ylabel = ColumnTitle(NumGrid, 1);
  plots[0].Curves = {{NumGrid, 1}};
  plots[1].LineName = "N Wf/Pb[kg/s/Pa]";
  plots[1].Xlabel = ColumnTitle(AccelDecelGrid, 0);
  plots[1].Ylabel = "Wf/Pb ref,min,max " + UnitText(GovGrid, 2);
  // Each curve takes its X values from column 0 of its own grid, so the GovGrid curve and the two
  // from AccelDecelGrid share one axis although their rows need not match. The order here fixes
  // the pens: 1 for the first, 2 and 3 for the others.
  plots[1].Curves = {{GovGrid, 2}, {AccelDecelGrid, 1}, {AccelDecelGrid, 2}};
  plots[2].LineName = "N Gain";
  plots[2].Xlabel = ColumnTitle(GovGrid, 0);
  plots[2].Ylabel = "P,I&D Gain " + UnitText(GovGrid, 1);
  plots[2].Curves = {{GovGrid, 1}, {GovGrid, 3}, {GovGrid, 4}};
  return plots;
}

TPTGovScheduleGraphFrame::TPTGovScheduleGraphFrame(TComponent* AOwner)
    : TNumGridGraphFrame(AOwner) {}

void TPTGovScheduleGraphFrame::InitializeGraphFrame(TForm* AOwningModelForm) {
  TNumGridGraphFrame::InitializeGraphFrame(AOwningModelForm);
  HideUnusedSettings(3);
}

std::vector<TGridPlot> TPTGovScheduleGraphFrame::MakePlots() {
  std::vector<TGridPlot> plots(2);
  plots[0].LineName = "Ndem Wf/Pb[kg/s/Pa]";
  plots[0].Xlabel = ColumnTitle(NumGrid, 0);
  plots[0].Ylabel = ColumnTitle(NumGrid, 2);
  plots[0].Curves = {{NumGrid, 2}};
  plots[1].LineName = "N Gain";
  plots[1].Xlabel = ColumnTitle(NumGrid, 0);
  plots[1].Ylabel = "P,I&D Gain " + UnitText(NumGrid, 1);
  // This plot area reads the same grid as the first one; columns 1, 3 and 4 take pens 1, 2 and 3.
  plots[1].Curves = {{NumGrid, 1}, {NumGrid, 3}, {NumGrid, 4}};
  return plots;
}
