// Time-series grid: the series and transient input tables. Column 0 is the
// time (seconds in a transient, the point number in a series), the other
// columns are the inputs at that time. The times run strictly upwards, by
// at least 1e-14, from the first data row down; a new row is proposed a
// time between its neighbours (or one after the last), and inserting a row
// may ask the user for its time.
//
// The transient run reads the table one time at a time: CalcTimeRowAtTime
// fills TimeRow with every numeric column interpolated linearly at that
// time (held at the first and last rows outside the table unless the grid
// extrapolates) and TimeRowStrings with the texts of the text columns from
// the earlier row of the bracketing pair. The values of the cells are
// parsed once and kept until a cell or a column definition changes.
#pragma once

#include <string>
#include <vector>

#include "vcl/NumGrid.h"

class TTimeSeriesGrid : public TNumGrid {
public:
  ZOL_CLASS(TTimeSeriesGrid)
  // One data row; column 0 holds time and is titled "Time".
  explicit TTimeSeriesGrid(TComponent* AOwner);

  // The row at the time last asked for, one entry per column: numbers of
  // numeric columns in TimeRow, texts of text columns in TimeRowStrings.
  std::vector<double> TimeRow;
  std::vector<std::string> TimeRowStrings;

  // TimeRow and TimeRowStrings := the values of row irow.
  void SetTimeRowtoRow(int32_t irow);
  // TimeRow and TimeRowStrings at ATime; False, after the interpolation's
  // message, when the table cannot be interpolated there.
  bool CalcTimeRowAtTime(double ATime);
  // The time of the last row; 1e20 for a table of one row (it holds forever).
  double EndTime();
  // TNumGrid's search for the row pair around InValue, over the kept values
  // when they are current: a series looks up its point at every pass. When
  // the column runs in the searched direction the search starts from the
  // pair found last, so that stepping through the table costs the same at
  // every row.
  using TNumGrid::GetInterpPars;
  bool GetInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                     double& Intfactor);
  // Asks the user for the time of row ARow, between the times of its
  // neighbours; Cancel puts the old time back and sets DialogCancelled.
  void TimeEditDialog(int32_t ARow);

  // The time cell must lie above the one before it and below the one after.
  bool CheckCell(int32_t ACol, int32_t ARow) override;
  bool CheckRow(int32_t ARow) override;
  // A new row proposes a time after the row above (halfway to the next one).
  void InitRow(int32_t ARow) override;
  // The row of time zero stays first; the new row gets the time halfway
  // between its neighbours (one after the last) and, in a grid with a fixed
  // column and data dialogs on, the user is asked for it.
  void InsertRow(int32_t ARow) override;

protected:
  void SizeChanged(int32_t OldColCount, int32_t OldRowCount) override;

private:
  // Ordering checks are off while the table is built, read or resized.
  bool OrderChecksOff() const;
  // The time of a row as its cell reads (any decimal separator), 0 when it
  // reads as no number.
  double TimeText(int32_t ARow) const;
  std::string TimeCaption();
  bool FCreating = true;

  // The SI values of the numeric cells, parsed once: CalcTimeRowAtTime runs
  // at every time step. They hold while the cell texts and the number
  // definitions of the columns are the ones they were read with. Columns
  // whose values a form computes (a formula, a value event) are read anew.
  struct TColumnKey {
    bool Cached = false;
    TNumFormat Format;
    Extended Factor = 1, Min = 0, Max = 0;
    bool operator==(const TColumnKey&) const = default;
  };
  TColumnKey ColumnKey(int32_t ACol);
  // True when the kept values are current, reading them again when a text
  // or a column changed; False (nothing kept) while a cell is no number, so
  // that the reads report it as they always do.
  bool ValueCacheCurrent();
  // The SI value of a data cell: the kept one, else DValues.
  Extended CellValue(int32_t ACol, int32_t ARow);
  // Where the search for InValue may start (0: at the top): the pair found
  // last, moved up while the row above it lies beyond InValue. Only for a
  // kept column that runs in the searched direction.
  int32_t SearchStart(int32_t ACol, bool ascending, double InValue);
  // The search over the kept values (see GetInterpPars).
  bool CachedInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                        double& Intfactor);
  int32_t FLastRow2 = 0;
  // Per kept column: its values never fall (bit 0), never rise (bit 1).
  std::vector<uint8_t> FCacheOrder;
  bool FCacheValid = false;
  uint64_t FCacheVersion = 0;
  int32_t FCacheRows = 0;
  std::vector<TColumnKey> FCacheKeys;
  std::vector<Extended> FCacheValues; // [col * rows + row]
};
