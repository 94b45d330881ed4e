/*
 * Holds a table whose column 0 is a time that must rise from row to row, and works out the other
 * columns at a given time by interpolation. CalcTimeRowAtTime finds the pair of rows around the
 * time and leaves the result in TimeRow for numbers and TimeRowStrings for texts. Its reads go
 * through a cache of parsed values, which ValueCacheCurrent must confirm or rebuild before the
 * cached search is used. On the editing side, new rows get a time that fits their neighbours, and
 * CheckCell and CheckRow refuse times out of order unless OrderChecksOff says the table is still
 * being filled.
 */
#include "vcl/TimeSeriesGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/MessageEcho.h"
#include "platform/SysUtils.h"
#include "vcl/NumInpDlg.h"
#include "vcl/QZUTIL32.h"

namespace {

// Neighbouring times must differ by at least this much.
constexpr double TimeStep = 1e-14;

} // namespace

TTimeSeriesGrid::TTimeSeriesGrid(TComponent* AOwner) : TNumGrid(AOwner) {
  SetRowCount(2);
  SetTimeRowtoRow(1);
  // Time is stored as it is, without the unit and format the setter brings.
  Columns()->Items(0)->FFormat.ParType = ptTime;
  Columns()->Items(0)->Title()->SetCaption("Time");
  ResetTitles();
  // Cleared last, since OrderChecksOff holds the order checks back for as long as it is set.
  FCreating = false;
}

// In these states cells are filled one after another, and a row may be compared with a neighbour
// that has no proper time yet.
bool TTimeSeriesGrid::OrderChecksOff() const {
  TComponentState s = ComponentState();
  return FCreating || s.Contains(csLoading) || s.Contains(csDesigning) || ResizingNumGrid ||
         ReadingFromStream || InitializingCells;
}

// Text that does not parse counts as 0 and is not reported, so InitRow can work beside unfinished
// rows.
double TTimeSeriesGrid::TimeText(int32_t ARow) const {
  Extended t = 0;
  if (!TryStrToFloatAnyLocale(Cells(0, ARow), t)) return 0;
  return static_cast<double>(t);
}

std::string TTimeSeriesGrid::TimeCaption() {
  TNumColumn* col = ColumnOf(0);
  return col ? col->Title()->Caption() : std::string();
}

// ---- the row at a time ------------------------------------------------------------------

void TTimeSeriesGrid::SetTimeRowtoRow(int32_t irow) {
  int32_t n = ColCount();
  // Both arrays are cleared first, so a row outside the data leaves zeros and empty strings, and a
  // column fills just the array of its own kind.
  TimeRow.assign(n, 0.0);
  TimeRowStrings.assign(n, std::string());
  if (irow < FixedRows() || irow >= RowCount()) return;
  for (int32_t c = 0; c < n; ++c) {
    TNumColumn* col = ColumnOf(c);
    if (!col) continue;
    if (col->IsTextColumn())
      TimeRowStrings[c] = Cells(c, irow);
    else
      TimeRow[c] = static_cast<double>(DValues(c, irow));
  }
}

// Gathers what a column's parsed values depend on besides the cell texts; a differing key makes
// the cache stale. Text columns and those with an expression hook or an OnSetNumValue handler get
// a key that is not cached, and are read through DValues each time.
TTimeSeriesGrid::TColumnKey TTimeSeriesGrid::ColumnKey(int32_t ACol) {
  TColumnKey k;
  TNumColumn* col = ColumnOf(ACol);
  if (!col || col->IsTextColumn() || col->HasExprHook() || col->OnSetNumValue) return k;
  k.Cached = true;
  k.Format = col->FFormat;
  // The unit factors can be edited while a project is open.
  k.Factor = ParTypeFactors[col->FFormat.ParType][col->FFormat.UnitSystem];
  k.Min = col->FMin;
  k.Max = col->FMax;
  return k;
}

bool TTimeSeriesGrid::ValueCacheCurrent() {
  const int32_t n = ColCount(), rows = RowCount();
  if (ComponentState().Contains(csDesigning)) return FCacheValid = false;
  bool current = FCacheValid && FCacheVersion == CellsVersion() && FCacheRows == rows &&
                 static_cast<int32_t>(FCacheKeys.size()) == n;
  for (int32_t c = 0; current && c < n; ++c)
    current = FCacheKeys[c] == ColumnKey(c);
  if (current) return true;
  // Stays false until the rebuild is complete. If it returns early or throws, CellValue falls back
  // to DValues instead of reading half-filled values.
  FCacheValid = false;
  FCacheKeys.resize(n);
  for (int32_t c = 0; c < n; ++c)
    FCacheKeys[c] = ColumnKey(c);
  // A text that is no number keeps the table on the reads that report it.
  for (int32_t c = 0; c < n; ++c) {
    if (!FCacheKeys[c].Cached) continue;
    TNumColumn* col = ColumnOf(c);
    for (int32_t r = FixedRows(); r < rows; ++r) {
      const std::string text = Cells(c, r);
      Extended probe;
      if (!text.empty() && !TryStrToFloatAnyLocale(Trim(col->PlainNumberText(text)), probe))
        return false;
    }
  }
  // The values DValues reads (an empty cell is 0), without its re-formatting
  // of the texts, which would not change them.
  FCacheValues.assign(static_cast<size_t>(n) * rows, 0.0L);
  for (int32_t c = 0; c < n; ++c) {
    if (!FCacheKeys[c].Cached) continue;
    TNumColumn* col = ColumnOf(c);
    for (int32_t r = FixedRows(); r < rows; ++r) {
      const std::string text = Cells(c, r);
      Extended v = 0;
      if (!text.empty()) col->ParseValue(r, text, true, v);
      FCacheValues[static_cast<size_t>(c) * rows + r] = v;
    }
  }
  // Bit 1 says that the column never falls, bit 2 that it never rises. The values 1, 2, 2 give 1,
  // equal values give 3, and 1, 3, 2 give 0, which bars SearchStart from using a remembered row.
  FCacheOrder.assign(static_cast<size_t>(n), 0);
  for (int32_t c = 0; c < n; ++c) {
    if (!FCacheKeys[c].Cached) continue;
    bool up = true, down = true;
    for (int32_t r = FixedRows() + 1; r < rows; ++r) {
      const Extended a = FCacheValues[static_cast<size_t>(c) * rows + r - 1];
      const Extended b = FCacheValues[static_cast<size_t>(c) * rows + r];
      up = up && a <= b;
      down = down && a >= b;
    }
    FCacheOrder[c] = static_cast<uint8_t>((up ? 1 : 0) | (down ? 2 : 0));
  }
  FCacheVersion = CellsVersion();
  FCacheRows = rows;
  FCacheValid = true;
  return true;
}

// Gives the search a row to start from, or 0 when the column is not sorted the right way or has
// fewer than two data rows. That last test also keeps the limits of the clamp below in order.
int32_t TTimeSeriesGrid::SearchStart(int32_t ACol, bool ascending, double InValue) {
  const int32_t first = FixedRows(), last = RowCount() - 1;
  if (ACol < 0 || ACol >= static_cast<int32_t>(FCacheOrder.size()) ||
      !(FCacheOrder[ACol] & (ascending ? 1 : 2)) || last - first + 1 < 2)
    return 0;
  // Back from the pair found last while the row above lies beyond the input
  // too, with the search's own row test on the same values.
  int32_t r = std::clamp(FLastRow2, first + 1, last);
  while (r > first + 1 && BeyondInterpInput(CellValue(ACol, r - 1), ascending, InValue))
    --r;
  return r;
}

bool TTimeSeriesGrid::CachedInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                                       double& Intfactor) {
  // Captures nothing, so that it can be passed as a plain function; the grid travels as the void
  // pointer.
  auto cell = [](void* g, int32_t c, int32_t r) {
    return static_cast<TTimeSeriesGrid*>(g)->CellValue(c, r);
  };
  if (!InterpParsOver(cell, this, ACol, ascending, InValue, row2, Intfactor,
                      SearchStart(ACol, ascending, InValue)))
    return false;
  // One remembered row serves all columns. It is no more than a hint, as SearchStart tests it
  // against the column and input at hand.
  if (row2 > 0) FLastRow2 = row2;
  return true;
}

bool TTimeSeriesGrid::GetInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                                    double& Intfactor) {
  // The order matters: ValueCacheCurrent sizes FCacheKeys to the column count, so the key may be
  // looked at after it and not before.
  if (ACol >= 0 && ACol < ColCount() && ValueCacheCurrent() && FCacheKeys[ACol].Cached)
    return CachedInterpPars(ACol, ascending, InValue, row2, Intfactor);
  return TNumGrid::GetInterpPars(ACol, ascending, InValue, row2, Intfactor);
}

Extended TTimeSeriesGrid::CellValue(int32_t ACol, int32_t ARow) {
  if (FCacheValid && FCacheKeys[ACol].Cached && ARow >= FixedRows() && ARow < FCacheRows)
    return FCacheValues[static_cast<size_t>(ACol) * FCacheRows + ARow];
  return DValues(ACol, ARow);
}

bool TTimeSeriesGrid::CalcTimeRowAtTime(double ATime) {
  // A single data row holds for any time. TimeRow[0] is then that row's own time and not ATime.
  if (RowCount() == FixedRows() + 1) {
    SetTimeRowtoRow(FixedRows());
    return true;
  }
  // Checked once for the whole row, so the loop below need not compare all the keys again for each
  // column.
  const bool cached = ValueCacheCurrent() && FCacheKeys[0].Cached;
  int32_t row2 = 0;
  double f = 0;
  if (cached) {
    if (!CachedInterpPars(0, true, ATime, row2, f)) return false;
  } else if (!GetInterpPars(0, true, ATime, row2, f)) {
    return false;
  }
  int32_t n = ColCount();
  TimeRow.resize(n, 0.0);
  TimeRowStrings.resize(n);
  // From here on a failing column returns false with the columns before it already overwritten, so
  // TimeRow is to be used after a true result only.
  TimeRow[0] = ATime;
  for (int32_t c = 1; c < n; ++c) {
    TNumColumn* col = ColumnOf(c);
    if (col && col->IsTextColumn()) {
      // Texts can not be interpolated: the one from the earlier row of the pair holds until the
      // next row's time.
      TimeRowStrings[c] = row2 > FixedRows() ? Cells(c, row2 - 1) : std::string();
      continue;
    }
    double v = 0;
    if (cached && FCacheKeys[c].Cached && row2 > FixedRows() && row2 < RowCount()) {
      // As GetInterpVal computes it; a failure is left to it to report.
      const Extended v1 = CellValue(c, row2 - 1), v2 = CellValue(c, row2);
      // Linear between the two rows: 10 and 20 with f = 0.25 give 12.5.
      v = static_cast<double>(v1 + (v2 - v1) * f);
      if (std::isfinite(v)) {
        TimeRow[c] = v;
        continue;
      }
    }
    if (!GetInterpVal(c, row2, f, v)) return false;
    TimeRow[c] = v;
  }
  return true;
}

double TTimeSeriesGrid::EndTime() {
  // With a single row the table has no end, which matches CalcTimeRowAtTime taking that row for
  // any time.
  if (RowCount() <= FixedRows() + 1) return 1e20;
  return static_cast<double>(DValues(0, RowCount() - 1));
}

void TTimeSeriesGrid::SizeChanged(int32_t OldColCount, int32_t OldRowCount) {
  TNumGrid::SizeChanged(OldColCount, OldRowCount);
  // Turns the order checks off while the row is read again. The flag is cleared on an exception
  // too, or the checks would stay off for good.
  ResizingNumGrid = true;
  try {
    SetTimeRowtoRow(1);
  } catch (...) {
    ResizingNumGrid = false;
    throw;
  }
  ResizingNumGrid = false;
}

// ---- new rows -------------------------------------------------------------------------------

void TTimeSeriesGrid::InitRow(int32_t ARow) {
  TNumGrid::InitRow(ARow);
  if (ARow <= 1 || ARow >= RowCount()) return;
  double p = TimeText(ARow - 1);
  // Between two rows the new time is their middle: 10 and 20 give 15. A last row repeats the step
  // before it, so 10, 15 is followed by 20; more than 3 rows are asked for so that ARow - 2 is not
  // row 0. Otherwise it is one more than the row above.
  double t = p + 1;
  bool lastRow = ARow == RowCount() - 1;
  if (!lastRow && !Cells(0, ARow + 1).empty())
    t = (p + TimeText(ARow + 1)) / 2;
  else if (lastRow && RowCount() > 3)
    t = p + (p - TimeText(ARow - 2));
  SetDValues(0, ARow, t);
  // The other columns start as copies of the row above, taken as text.
  for (int32_t c = 1; c < ColCount(); ++c)
    SetCells(c, ARow, Cells(c, ARow - 1));
}

void TTimeSeriesGrid::InsertRow(int32_t ARow) {
  if (RowCountFixed) return;
  // The row of time zero stays first.
  if (ARow == FixedRows() && ARow < RowCount()) {
    double t0 = static_cast<double>(DValues(0, ARow));
    // Written as a negation so that a time that is not a number also counts as the start, like
    // zero or a negative one.
    if (!(t0 >= TimeStep)) ARow = FixedRows() + 1;
  }
  // Where the grid puts the new row.
  ARow = std::clamp(ARow, FixedRows(), RowCount());
  TNumGrid::InsertRow(ARow);
  bool hasPrev = ARow - 1 >= FixedRows();
  bool hasNext = ARow + 1 < RowCount();
  double prev = hasPrev ? static_cast<double>(DValues(0, ARow - 1)) : 0;
  if (hasPrev && hasNext) {
    double next = static_cast<double>(DValues(0, ARow + 1));
    // If the neighbours are equal or out of order there is no time between them, and the cell is
    // left as it is.
    if (next > prev) SetDValues(0, ARow, (prev + next) / 2);
  } else if (hasPrev && !hasNext) {
    SetDValues(0, ARow, prev + 1);
  }
  if (FixedCols() > 0 && AllowDataDialog) TimeEditDialog(ARow);
}

void TTimeSeriesGrid::TimeEditDialog(int32_t ARow) {
  TNumColumn* col = ColumnOf(0);
  if (!col || ARow < FixedRows() || ARow >= RowCount()) return;
  std::string caption = TimeCaption();
  double a = -1e6, b = 1e15;
  std::string lower, upper;
  if (ARow > 1) {
    a = static_cast<double>(DValues(0, ARow - 1));
    lower = " larger than " + col->FormatValue(ARow - 1, true, a);
  }
  if (ARow + 1 < RowCount()) {
    b = static_cast<double>(DValues(0, ARow + 1));
    upper = "   smaller than " + col->FormatValue(ARow + 1, true, b);
  }
  // With no room between the neighbours, no answer could pass CheckCell, so the user is sent back
  // to the grid instead of being asked in a loop.
  if (!(b >= a + TimeStep) && !InitializingCells) {
    MessageDlg(caption + " column not ascending in " + OwnerName() + "\r\nplease update grid",
               mtError, {mbOK}, 0);
    return;
  }
  double oldTime = static_cast<double>(DValues(0, ARow));
  std::string hint = lower + upper;
  if (!Trim(hint).empty()) hint = "\r\n" + hint;
  TNumericType nt = col->ParType() == ptCount ? ntFixed : ntGeneral;

  bool ok = false;
  bool refusedBefore = false;
  double refused = 0;
  do {
    // A refused answer has already been written to the cell, so the next round offers it again for
    // correction.
    Extended v = DValues(0, ARow);
    if (InputNumber(caption + " series table", "Enter " + caption + " value" + hint, 0, nt, 0, a, b,
                    v)) {
      double t = static_cast<double>(v);
      // The range admits the neighbours' own times, which the check refuses;
      // an answer refused twice over (no one there to type another) ends
      // the dialog as Cancel does.
      if (refusedBefore && t == refused) {
        SetCells(0, ARow, col->FormatValue(ARow, true, oldTime));
        CheckCell(0, ARow);
        DialogCancelled = true;
        ok = true;
      } else {
        SetCells(0, ARow, col->FormatValue(ARow, true, t));
        ok = CheckCell(0, ARow);
        DialogCancelled = false;
        if (!ok) {
          refusedBefore = true;
          refused = t;
        }
      }
    } else {
      SetCells(0, ARow, col->FormatValue(ARow, true, oldTime));
      // Run for its effect on the reported state of the cell. Its result is ignored, because the
      // old time may itself be out of order and Cancel must still end the loop.
      CheckCell(0, ARow);
      DialogCancelled = true;
      ok = true;
    }
  } while (!ok);
}

// ---- ordering checks ---------------------------------------------------------------------

bool TTimeSeriesGrid::CheckCell(int32_t ACol, int32_t ARow) {
  if (!TNumGrid::CheckCell(ACol, ARow)) return false;
  // The order rule concerns the time column alone.
  if (ACol != 0) return true;
  if (!OrderChecksOff()) {
    auto refuse = [&](const char* Why) {
      ReportRefusedCell(0, ARow, rcOrder,
                        Cells(0, ARow) + " is no valid numeric input.\r\n" + TimeCaption() + Why);
      return false;
    };
    double t = static_cast<double>(DValues(0, ARow));
    if (ARow > FixedRows()) {
      double prior = static_cast<double>(DValues(0, ARow - 1));
      // The negated comparison also refuses a value that is not a number. A time equal to its
      // neighbour is refused as well: 10 after 10 fails, as 10 <= 10 - 1e-14 is false.
      if (!(prior <= t - TimeStep)) return refuse(" value less than prior row time !\r\nin ");
    }
    if (ARow >= FixedRows() && ARow < RowCount() - 1) {
      double next = static_cast<double>(DValues(0, ARow + 1));
      if (!(next >= t + TimeStep)) return refuse(" value exceeds next row time\r\nin ");
    }
  }
  // Also reached while the order checks are off, so a cell counts as accepted then without having
  // been compared.
  AcceptedCell(0, ARow, rcOrder);
  return true;
}

bool TTimeSeriesGrid::CheckRow(int32_t ARow) {
  if (!TNumGrid::CheckRow(ARow)) return false;
  // Each row is compared with the one above it only, and the first data row has none. Checking the
  // rows in turn therefore covers every pair once.
  if (OrderChecksOff() || ARow <= FixedRows()) return true;
  double prior = static_cast<double>(DValues(0, ARow - 1));
  double t = static_cast<double>(DValues(0, ARow));
  if (!(prior <= t - TimeStep)) {
    ReportRefusedCell(0, ARow, rcOrder, TimeCaption() + " column not ascending in ",
                      "\r\nplease update grid !", mtWarning);
    return false;
  }
  return true;
}

ZOL_REGISTER_CLASS(TTimeSeriesGrid, TNumGrid)
