// The value lists of the series generators (the loop case control and the
// operating envelope scheduler): one column of a grid filled from a start
// value, an end value and an increment.
#pragma once

#include <cstdint>

class TNumGrid;

// A list longer than this is not generated; the list keeps what it holds.
inline constexpr int32_t MaxSeriesListRows = 10000;

// What a list does with a start value that is no number (an empty field):
// the loop control leaves its single row as it is, the scheduler writes it.
enum class TNaNStart : uint8_t { LeaveRow, WriteRow };

// Fills column 0 of AGrid's data rows from Start, End and Incr (SI):
// with any of them no number, or |Incr| below 1e-14, the single row Start;
// otherwise n := ceil((End - Start)/Incr - 1e-14) and n + 1 rows (at least
// one) Start, Start + Incr, ... (each the previous plus Incr) and End
// exactly in the last. A range against the sign of Incr gives the single
// row End. False, with the list unchanged, when more than
// MaxSeriesListRows rows would be needed.
bool GenerateSeriesList(TNumGrid* AGrid, double Start, double End, double Incr, TNaNStart NaNStart);

class TComponent;
class TWinControl;

// A one-column list grid, editable, growing at the end with a new row that
// copies the row above; values from -1.7e300 to 1.7e300. With TitleRow its
// row 0 holds the column title, else every row is data.
TNumGrid* MakeSeriesListGrid(TComponent* Owner, TWinControl* Parent, const char* Name,
                             bool TitleRow = false);

// The data values of column 0 of a list (SI).
int32_t SeriesListLength(TNumGrid* AGrid);
double SeriesListValue(TNumGrid* AGrid, int32_t Index);
