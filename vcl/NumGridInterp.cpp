// Table lookup in a numeric grid: schedules, maps and transient tables are
// grids whose rows are points of a function, one column the input and the
// others outputs.
//
// Linear interpolation works in two steps: GetInterpPars finds, in the input
// column, the row pair (row2 - 1, row2) that brackets the input and the
// fraction f of the way between them,
//   f = (x - x[row2 - 1]) / (x[row2] - x[row2 - 1]),
// limited to 0..1 unless the grid extrapolates; GetInterpVal then gives each
// output column's y[row2 - 1] + (y[row2] - y[row2 - 1]) * f. The search runs
// down the column and passes rows equal to the input (within |x| * 1e-14),
// so an input on a row is taken from the pair that ends after it.
//
// Quadratic interpolation passes a parabola through the bracketing pair and
// the row after it (the row before it at the end of the table); without
// extrapolation an input beyond the first or last row is taken at that row.
//
// All values are SI values (DValues). Every failure is reported at once with
// a message naming the grid's owner and returns False.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "vcl/NumGrid.h"
#include "vcl/QZUTIL32.h"

namespace {

// The interpolation failed where the arithmetic cannot go on: no rows to
// read, a zero-width interval, a result that is no number.
struct EInterpFault {};

bool IsTextCol(TNumGrid* g, int32_t ACol) {
  TNumColumn* c = g->ColumnOf(ACol);
  return !c || c->IsTextColumn();
}

} // namespace

void TNumGrid::InterpError(const std::string& Text, int32_t ACol) const {
  MessageDlg(Text + IntToStr(ACol) + "\r\nin " + OwnerName(), mtError, {mbOK}, 0);
}

// ---- linear ---------------------------------------------------------------------------------

bool TNumGrid::GetInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                             double& Intfactor) {
  auto cell = [](void* g, int32_t c, int32_t r) {
    return static_cast<TNumGrid*>(g)->DValues(c, r);
  };
  return InterpParsOver(cell, this, ACol, ascending, InValue, row2, Intfactor);
}

bool TNumGrid::BeyondInterpInput(Extended v, bool ascending, double InValue) {
  // The tolerance follows the input's sign, as the table's own values do.
  const Extended tol = static_cast<Extended>(InValue) * 1e-14L;
  return ascending ? v > InValue + tol : v < InValue - tol;
}

bool TNumGrid::InterpParsOver(TCellValueFn At, void* Ctx, int32_t ACol, bool ascending,
                              double InValue, int32_t& row2, double& Intfactor, int32_t FromRow) {
  if (IsTextCol(this, ACol)) {
    InterpError("Cannot interpolate in non-numerical column nr.", ACol);
    return false;
  }
  int32_t first = FixedRows();
  int32_t last = RowCount() - 1;
  if (last - first + 1 < 2) {
    row2 = 0;
    return true;
  }
  try {
    int32_t r = std::clamp(FromRow, first + 1, last);
    for (; r < last; ++r)
      if (BeyondInterpInput(At(Ctx, ACol, r), ascending, InValue)) break;
    Extended v1 = At(Ctx, ACol, r - 1);
    Extended v2 = At(Ctx, ACol, r);
    if (v2 - v1 == 0) throw EInterpFault();
    double f = static_cast<double>((InValue - v1) / (v2 - v1));
    if (!Extrapolate) {
      if (!(f >= 0))
        f = 0;
      else if (f > 1)
        f = 1;
    } else if (!std::isfinite(f)) {
      throw EInterpFault();
    }
    row2 = r;
    Intfactor = f;
    return true;
  } catch (EInterpFault&) {
  } catch (Exception&) {
  }
  InterpError("Exception error interpolating column nr.", ACol);
  return false;
}

bool TNumGrid::GetInterpPars(int32_t ACol, TColumnOrder AColOrder, double InValue, int32_t& row2,
                             double& Intfactor) {
  // The order matters only where there is something to search.
  if (IsTextCol(this, ACol) || RowCount() - FixedRows() < 2)
    return GetInterpPars(ACol, true, InValue, row2, Intfactor);
  TColumnOrder order = AColOrder == coAutoDetermine ? ColumnOrder(ACol) : AColOrder;
  if (order != coAscending && order != coDescending) {
    InterpError("Exception error interpolating column nr.", ACol);
    return false;
  }
  return GetInterpPars(ACol, order == coAscending, InValue, row2, Intfactor);
}

bool TNumGrid::GetInterpVal(int32_t ACol, int32_t row2, double Intfactor, double& Value) {
  if (IsTextCol(this, ACol)) {
    InterpError("Cannot interpolate in non-numerical column nr.", ACol);
    return false;
  }
  int32_t first = FixedRows();
  int32_t last = RowCount() - 1;
  try {
    if (last == first) {
      Value = static_cast<double>(DValues(ACol, first));
      return true;
    }
    // No data rows, or a pair that is not in the table.
    if (last < first || row2 <= first || row2 > last) throw EInterpFault();
    Extended v1 = DValues(ACol, row2 - 1);
    Extended v2 = DValues(ACol, row2);
    double v = static_cast<double>(v1 + (v2 - v1) * Intfactor);
    if (!std::isfinite(v)) throw EInterpFault();
    Value = v;
    return true;
  } catch (EInterpFault&) {
  } catch (Exception&) {
  }
  InterpError("Exception error interpolating column nr.", ACol);
  return false;
}

TColumnOrder TNumGrid::ColumnOrder(int32_t ACol) {
  int32_t first = FixedRows();
  int32_t last = RowCount() - 1;
  if (IsTextCol(this, ACol) || last - first + 1 < 2) return coNeitherAnorD;
  std::vector<Extended> v;
  v.reserve(last - first + 1);
  for (int32_t r = first; r <= last; ++r)
    v.push_back(DValues(ACol, r));
  if (std::fabs(v[0] - v[1]) <= 1e-14L) return coNeitherAnorD;
  bool descending = v[0] >= v[1];
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if ((v[i] >= v[i + 1]) != descending) return coNeitherAnorD;
    if (std::fabs(v[i] - v[i + 1]) < 1e-14L) return coNeitherAnorD;
  }
  return descending ? coDescending : coAscending;
}

// ---- quadratic ------------------------------------------------------------------------------

bool TNumGrid::GetQuadInterpVal(int32_t Incol, int32_t Outcol, bool ascending, double InValue,
                                double& Value) {
  std::string where = "\r\nin " + OwnerName();
  if (IsTextCol(this, Incol) || IsTextCol(this, Outcol)) {
    MessageDlg("Cannot interpolate in non-numerical column" + where, mtError, {mbOK}, 0);
    return false;
  }
  int32_t first = FixedRows();
  int32_t last = RowCount() - 1;
  try {
    if (last == first) {
      Value = static_cast<double>(DValues(Outcol, first));
      return true;
    }
    if (last < first) throw EInterpFault();
    int32_t row2 = 0;
    double f = 0;
    if (!GetInterpPars(Incol, ascending, InValue, row2, f)) return false;
    // The bracketing pair and the row after it; at the end of the table the
    // row before it. With two data rows the first point is taken twice,
    // which makes the parabola a line.
    row2 = std::clamp(row2, first, last - 1);
    int32_t r3 = row2 + 1;
    int32_t r1 = std::max(row2 - 1, first);
    Extended x = InValue;
    if (!Extrapolate) {
      // Outside the table the value of the first or last row holds.
      Extended x0 = DValues(Incol, first);
      Extended xn = DValues(Incol, last);
      if (ascending ? x < x0 : x > x0)
        x = x0;
      else if (ascending ? x > xn : x < xn)
        x = xn;
    }
    double A = 0, B = 0, C = 0;
    QuadraticCoefficients(
        A, B, C, static_cast<double>(DValues(Incol, r1)), static_cast<double>(DValues(Outcol, r1)),
        static_cast<double>(DValues(Incol, row2)), static_cast<double>(DValues(Outcol, row2)),
        static_cast<double>(DValues(Incol, r3)), static_cast<double>(DValues(Outcol, r3)));
    double v = static_cast<double>(x * (x * A + B) + C);
    if (!std::isfinite(v)) throw EInterpFault();
    Value = v;
    return true;
  } catch (EInterpFault&) {
  } catch (Exception&) {
  }
  MessageDlg("Exception error quadr. interp. column nr." + IntToStr(Outcol) + where, mtError,
             {mbOK}, 0);
  return false;
}

bool TNumGrid::GetQuadInterpVal(int32_t Incol, int32_t Outcol, TColumnOrder AColOrder,
                                double InValue, double& Value) {
  if (IsTextCol(this, Incol) || IsTextCol(this, Outcol) || RowCount() - FixedRows() < 2)
    return GetQuadInterpVal(Incol, Outcol, true, InValue, Value);
  TColumnOrder order = AColOrder == coAutoDetermine ? ColumnOrder(Incol) : AColOrder;
  if (order != coAscending && order != coDescending) {
    // The search itself fails on such a column, with its own message.
    InterpError("Exception error interpolating column nr.", Incol);
    return false;
  }
  return GetQuadInterpVal(Incol, Outcol, order == coAscending, InValue, Value);
}
