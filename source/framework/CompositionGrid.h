// Gas composition grids in percent: one row per species of the gas model
// (row 0 the titles), column 0 the species name, column 1 its percentage.
// The last species (N2) is the balance that the total adjusts.
#pragma once

#include <cstdint>

class TNumGrid;

// Sizes the grid to one row per species and writes the species names into
// column 0.
void SpecifyGasNamesInGrid(TNumGrid* Grid);

// The total of column 1 after a cell of row CurrentRow was edited. When the
// edited row is not the last and the rows above the last leave a balance of
// 0 .. 100 %, the last row takes that balance and the total is 100;
// otherwise the total is the plain sum.
double PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow);
