/*
 * Fills a one-column grid with a stepped series, builds such grids and reads them back. Data rows
 * are counted from the grid's fixed rows, so a title row makes no difference. The row limit is
 * checked before the grid is touched, which leaves a refused list unchanged.
 */
#include "source/controls/SeriesList.h"

#include <algorithm>
#include <cmath>

#include "vcl/NumGrid.h"

bool GenerateSeriesList(TNumGrid* AGrid, double Start, double End, double Incr,
                        TNaNStart NaNStart) {
  const int32_t first = AGrid->FixedRows();
  if (std::isnan(Start) || std::isnan(End) || std::isnan(Incr) || std::fabs(Incr) < 1e-14) {
    AGrid->SetRowCount(first + 1);
    if (!std::isnan(Start) || NaNStart == TNaNStart::WriteRow) AGrid->SetDValues(0, first, Start);
    return true;
  }
  // The small guard keeps a quotient such as 2.1/0.7 = 3.0000000000000004
  // from adding a row just past End.
  const double q = std::ceil((End - Start) / Incr - 1e-14);
  // The negated test also refuses a quotient that is no number, and it keeps the cast below within
  // int32_t.
  if (!(q + 1 <= MaxSeriesListRows)) return false;
  const int32_t n = q < 0 ? 0 : static_cast<int32_t>(q);
  const int32_t rows = std::max(n + 1, 1);
  AGrid->BeginUpdate();
  AGrid->SetRowCount(first + rows);
  double v = Start;
  for (int32_t r = 0; r < rows - 1; ++r) {
    AGrid->SetDValues(0, first + r, v);
    v += Incr;
  }
  // For 0 to 1 by 0.4, q is 3: the loop writes 0, 0.4 and 0.8, and End goes in here free of
  // accumulated rounding.
  AGrid->SetDValues(0, first + rows - 1, End);
  AGrid->EndUpdate();
  return true;
}

TNumGrid* MakeSeriesListGrid(TComponent* Owner, TWinControl* Parent, const char* Name,
                             bool TitleRow) {
  auto* g = new TNumGrid(Owner);
  g->SetName(Name);
  if (Parent) g->SetParent(Parent);
  g->SetColCount(1);
  g->SetFixedCols(0);
  if (TitleRow) {
    g->SetRowCount(2);
    g->SetFixedRows(1);
  } else {
    g->SetFixedRows(0);
    g->SetRowCount(1);
  }
  TNumColumn* c = g->Columns()->Items(0);
  c->SetMin(-1.7e300);
  c->SetMax(1.7e300);
  g->AutoAddRow = true;
  g->InsertCopyRow = true;
  g->InitCells();
  return g;
}

int32_t SeriesListLength(TNumGrid* AGrid) {
  return AGrid->RowCount() - AGrid->FixedRows();
}

// Index 0 is the first data row; the range is not checked here.
double SeriesListValue(TNumGrid* AGrid, int32_t Index) {
  return static_cast<double>(AGrid->DValues(0, AGrid->FixedRows() + Index));
}
