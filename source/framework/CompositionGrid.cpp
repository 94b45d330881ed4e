// Gas composition grids in percent (see CompositionGrid.h).
#include "source/framework/CompositionGrid.h"

#include "source/gas/GasMixture.h"
#include "vcl/NumGrid.h"

void SpecifyGasNamesInGrid(TNumGrid* Grid) {
  Grid->SetRowCount(GasSpecieCount + 1);
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    Grid->SetCells(0, r, SpecieNames[r - 1]);
}

double PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow) {
  const int32_t last = Grid->RowCount() - 1;
  double sum = 0;
  for (int32_t r = 1; r <= last - 1; ++r)
    sum += static_cast<double>(Grid->DValues(1, r));
  if (CurrentRow != last && 100 - sum >= 0 && 100 - sum <= 100) {
    Grid->SetDValues(1, last, 100 - sum);
    return 100;
  }
  return sum + static_cast<double>(Grid->DValues(1, last));
}
