// Graphs of input tables: the first column of a numeric grid against each of
// its further numeric columns, one stacked plot area per column (a control's
// series or 1-D schedule table), and the governors' schedules, several grids
// in two or three plot areas. No dataset is bound: every point is read from
// the grids' display values when the graph is painted, so the graph shows a
// table as it stands, edits included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphs/GraphFrameUnit.h"

class TNumGrid;
class TZOLcompform;

// One curve: a column of a grid against the grid's column 0.
struct TGridCurve {
  TNumGrid* Grid = nullptr;
  int32_t Col = 0;
};

// One plot area: its curve definition (two names, so that the plot control
// stacks it), axis labels and curves (pens 1, 2, 3 .. in order).
struct TGridPlot {
  std::string LineName;
  std::string Xlabel, Ylabel;
  std::vector<TGridCurve> Curves;
};

class TNumGridGraphFrame : public TGraphFrame {
public:
  ZOL_CLASS(TNumGridGraphFrame)
  explicit TNumGridGraphFrame(TComponent* AOwner);

  // The grid of the component in the owning window, shown modally; the
  // settings dialog lives while the window is shown.
  void ShowGraph(TZOLcompform* AZOLcompform, TNumGrid* ANumGrid);
  // The same set-up without the window (a graph drawn to a file); the
  // caller ends it with FinalizeGraphFrame.
  void SetUpGraph(TZOLcompform* AZOLcompform, TNumGrid* ANumGrid);

  // Every line style's marker becomes "0".
  void InitializeGraphFrame(TForm* AOwningModelForm) override;
  // Draws the curves of plot area igraph (1 ..).
  virtual void DrawCurvesFromGrids(int32_t igraph);
  // Column ACol of AGrid against its column 0, rows 1 .. last, with the
  // current pen and, unless blank, the current marker at every point.
  void DrawCurveFromGridCol(TNumGrid* AGrid, int32_t ACol);

  virtual void GraphBeforePaint(TObject* Sender);
  virtual void GraphBeforeGraph(TObject* Sender, int32_t igraph);
  virtual void GraphAfterGraph(TObject* Sender, int32_t igraph);

  // Range of the display values of the columns, rows 1 .. last; false when
  // no column has a data row.
  static bool ColumnsRange(const std::vector<TGridCurve>& Cols, double& Min, double& Max);
  // Column title as one line: line breaks become blanks.
  static std::string ColumnTitle(TNumGrid* AGrid, int32_t ACol);
  // A numeric column: it exists and is neither a text nor a check-box column.
  static bool IsDataColumn(TNumGrid* AGrid, int32_t ACol);

  TZOLcompform* ZOLcompform = nullptr;
  TNumGrid* NumGrid = nullptr;
  int32_t FirstDataColumn = 1;
  double Xmingrid = 0, Xmaxgrid = 0, Ymingrid = 0, Ymaxgrid = 0;
  // The plot areas of the paint under way, set before it.
  std::vector<TGridPlot> Plots;

protected:
  // The plot areas of the grids shown; this frame: one per data column.
  virtual std::vector<TGridPlot> MakePlots();
  // Line names 1 .. count of Plots, the rest cleared.
  void ApplyPlots();
  // Hides the settings dialog's "Number Curves" option and the groups of
  // the Y axes from FirstHiddenYaxis on (governor graphs).
  void HideUnusedSettings(int32_t FirstHiddenYaxis);
  // The curve definition of a plot area titled by the grid's corner cell.
  static std::string LineNameOf(const std::string& Title);
};

// The gas generator governor: N-demand, governor and acceleration /
// deceleration schedules in three plot areas.
class TGovScheduleGraphFrame : public TNumGridGraphFrame {
public:
  ZOL_CLASS(TGovScheduleGraphFrame)
  explicit TGovScheduleGraphFrame(TComponent* AOwner);

  void ShowGovSchedulesinGraph(TZOLcompform* AZOLcompform, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                               TNumGrid* AAccelDecelGrid);
  // The same set-up without the window (a graph drawn to a file); the
  // caller ends it with FinalizeGraphFrame.
  void SetUpGovSchedules(TZOLcompform* AZOLcompform, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                         TNumGrid* AAccelDecelGrid);
  void InitializeGraphFrame(TForm* AOwningModelForm) override;

  TNumGrid* GovGrid = nullptr;
  TNumGrid* AccelDecelGrid = nullptr;

protected:
  std::vector<TGridPlot> MakePlots() override;
};

// The power turbine governor's schedule in two plot areas.
class TPTGovScheduleGraphFrame : public TNumGridGraphFrame {
public:
  ZOL_CLASS(TPTGovScheduleGraphFrame)
  explicit TPTGovScheduleGraphFrame(TComponent* AOwner);

  void InitializeGraphFrame(TForm* AOwningModelForm) override;

protected:
  std::vector<TGridPlot> MakePlots() override;
};
