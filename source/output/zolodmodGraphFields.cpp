// The output store's analysis of the case query for the graphs: which
// numeric fields tell curves apart (constant along each curve: a legend
// parameter) and which run along the curves in step (the same values at the
// same point of every curve: a carpet parameter).
#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "source/output/zolodmod.h"

namespace {

constexpr int TagFixed = 1;
constexpr int TagOther = 0;
constexpr int TagLegend = 41;
constexpr int TagCarpet = 42;
constexpr int TagConstant = 43;

double NumberOf(const TDBValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  return std::numeric_limits<double>::quiet_NaN();
}

// |a - b| relative to their mean, the mean taken as 1 when it is (about)
// zero or below.
double RelChange(double a, double b) {
  double m = (a + b) / 2;
  if (m < 1e-14) m = 1;
  return std::fabs(a - b) / m;
}

bool IsLegendType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftSingle || t == ftFloat;
}

} // namespace

void TOutputDataModule::TagLegend_and_Carpet_Fields(double Acrcy) {
  if (!qryCase.Active()) return;
  qryCase.DisableControls();
  const int nFields = qryCase.FieldCount();
  const int nRows = qryCase.RecordCount();

  // The fixed columns and the query's ordering column are never parameters.
  for (const char* name :
       {"ID", "CASENAME", "POINTTYPE", "POINTTIME", "COMMENT", "IDCURVE", "IDGROUP", "IORDER"})
    if (TField* f = qryCase.FindField(name)) f->Tag = TagFixed;

  const TField* comment = qryCase.FindField("COMMENT");
  const TField* pointType = qryCase.FindField("POINTTYPE");
  std::vector<bool> usable(nRows), dataRow(nRows);
  for (int r = 0; r < nRows; ++r) {
    const std::vector<TDBValue>& row = qryCase.Row(r);
    bool invalid = false;
    if (comment)
      if (const auto* s = std::get_if<std::string>(&row[comment->Index]))
        invalid = s->find("Invalid") != std::string::npos;
    bool data = true;
    if (pointType) {
      const double t = NumberOf(row[pointType->Index]);
      data = std::isnan(t) ||
             (t >= static_cast<int>(ptDesignPoint) && t <= static_cast<int>(ptTransient));
    }
    dataRow[r] = data;
    usable[r] = data && !invalid;
  }
  auto value = [&](int r, int f) { return NumberOf(qryCase.Row(r)[f]); };

  // Numeric fields start as legend candidates.
  for (int f = 1; f < nFields; ++f) {
    TField& fld = qryCase.Fields(f);
    if (fld.Tag != TagFixed && IsLegendType(fld.DataType)) fld.Tag = TagLegend;
  }
  // A field that changes between neighbouring points of a curve is none.
  for (int r = 1; r < nRows; ++r) {
    if (!usable[r - 1] || !usable[r]) continue;
    for (int f = 1; f < nFields; ++f) {
      TField& fld = qryCase.Fields(f);
      if (fld.Tag != TagLegend) continue;
      const double b = value(r, f);
      if (std::isnan(b) || RelChange(value(r - 1, f), b) > Acrcy) fld.Tag = TagOther;
    }
  }
  // A legend candidate that never changes at all is a constant.
  for (int f = 1; f < nFields; ++f) {
    TField& fld = qryCase.Fields(f);
    if (fld.Tag != TagLegend) continue;
    bool changes = false;
    double prev = std::numeric_limits<double>::quiet_NaN();
    bool havePrev = false;
    for (int r = 0; r < nRows && !changes; ++r) {
      if (!usable[r]) continue;
      const double v = value(r, f);
      if (havePrev && std::fabs(v - prev) > Acrcy) changes = true;
      prev = v;
      havePrev = true;
    }
    if (!changes) fld.Tag = TagConstant;
  }
  // What changes along the curves may be a carpet parameter ...
  for (int f = 1; f < nFields; ++f) {
    TField& fld = qryCase.Fields(f);
    if (fld.Tag == TagOther && fld.IsNumeric()) fld.Tag = TagCarpet;
  }
  // ... when the later curves repeat the first curve's values point by point:
  // the first curve is walked beside the rows from the second curve on.
  int first = 0;
  while (first < nRows && !dataRow[first])
    ++first;
  if (first < nRows) {
    int second = first;
    while (second < nRows && dataRow[second])
      ++second;
    while (second < nRows && !dataRow[second])
      ++second;
    for (int a = first, b = second; a < nRows && b < nRows; ++a, ++b) {
      if (!usable[a] || !usable[b]) continue;
      for (int f = 1; f < nFields; ++f) {
        TField& fld = qryCase.Fields(f);
        if (fld.Tag != TagCarpet) continue;
        const double vb = value(b, f);
        if (std::isnan(vb) || RelChange(value(a, f), vb) > 10 * Acrcy) fld.Tag = TagOther;
      }
    }
  }
  qryCase.EnableControls();
}
