// Axes of the plot control: nice-number scaling of a data range (limits on a
// decade grid, a major tick of 1, 0.5, 0.2 or 0.1 decades, a power of ten
// factored out of the labels, the decimals the tick needs), the zoom
// bookkeeping before each plot area, and the drawing of ticks, labels and
// rectangular or polar grids.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphs/Dbgraph.h"
#include "platform/Dialogs.h"

namespace {

// The value is printed right-aligned in Width and the leading blanks are cut off again, so callers
// measure and place the bare digits. Width and Dec are clamped first; snprintf cuts what exceeds
// the 64-byte buffer instead of overrunning it.
std::string Fixed(double v, int32_t Dec, int32_t Width = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", std::clamp(Width, 0, 40), std::clamp(Dec, 0, 20), v);
  std::string s = buf;
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

double Pow10(int32_t e) {
  return std::pow(10.0, e);
}

// A tick label: the value over the power of ten, trimmed.
std::string TickLabel(double v, double step, int32_t Exp10, int32_t Dec, int32_t Fieldw) {
  // A tick that lands next to zero by rounding is zero, not "-0.00".
  if (std::fabs(v) < std::fabs(step) * 1e-9) v = 0;
  // With Exp10 = 4 and Dec = 1, a tick at 5000 is labelled "0.5"; DrawScaleFactor writes the "x10"
  // and the 4 that belong to it.
  return Fixed(v / Pow10(Exp10), Dec, Fieldw);
}

bool IsPolar(TGraphGridOption g) {
  return g == goPolarMaj || g == goPolarMajMin;
}

} // namespace

// Takes the data range from the descendant's GetMinMax and lets AutoAxis round it. The result is
// true even when no range was found.
bool TDBGraph::Autoscale(TAxistype Ax, double& Min, double& Max, double& MajTic,
                         int32_t& MinpMajtics, int32_t& Expon, int32_t& Dec) {
  double dmin = 0, dmax = 100;
  if (!GetMinMax(Ax, dmin, dmax)) {
    // A failed GetMinMax may have left its own values in both ends, as GetFieldMinMax leaves 1e300
    // and -1e300, so the default range is set again.
    dmin = 0;
    dmax = 100;
  }
  AutoAxis(dmin, dmax, Ax, Min, Max, MajTic, MinpMajtics, Expon, Dec);
  return true;
}

// Finds the power of ten that the labels are divided by. Limits whose larger magnitude lies above
// 0.1 and up to 10000 keep exponent 0. 0..40000 starts at 3, where 40 is still too large, and ends
// at 4 (labels up to 4); 0..0.05 steps down to -1 (labels up to 0.5).
void TDBGraph::AutoExp10(double Min, double Max, int32_t& Expon) {
  Expon = 0;
  if (!std::isfinite(Min) || !std::isfinite(Max)) return;
  if (std::fabs(Max) > 10000 || std::fabs(Min) > 10000) {
    Expon = 3;
    while ((std::fabs(Max) / Pow10(Expon) > 9.999999999999999 ||
            std::fabs(Min) / Pow10(Expon) > 9.999999999999999) &&
           Expon < 400)
      ++Expon;
  }
  // (Both ends zero would never stop.)
  while (std::fabs(Max) / Pow10(Expon) < 0.100000000000001 &&
         std::fabs(Min) / Pow10(Expon) < 0.100000000000001 && Expon > -400)
    --Expon;
}

// A tick of 5000 with exponent 4 gives Rel 0.5: ten ticks make 5, so one decimal is enough. Rel 2
// needs none, and 0.005 needs three. The later tests override the earlier ones, so their order
// matters.
int32_t TDBGraph::TickDecimals(double Rel) {
  int32_t dec = 2;
  if (Rel < 0.01) dec = 3;
  if (Rel < 0.001) dec = 4;
  if (Rel < 0.0001) dec = 5;
  const double r10 = std::nearbyint(10 * Rel);
  if (r10 != 0 && r10 - 10 * Rel < 1e-15) dec = 1;
  // A whole tick needs no decimals even when ten ticks miss a whole number
  // by more than the tolerance.
  const double r1 = std::nearbyint(Rel);
  if (r1 != 0 && r1 - Rel < 1e-15) dec = 0;
  return dec;
}

// Turns a data range into rounded limits, a major tick, its number of minor parts, an exponent and
// a decimal count, and marks the X or Y axis as autoscaled. Data 3..37 give step 10, limits 0..40,
// and a major tick of 5 because four ticks of 10 would be too few.
void TDBGraph::AutoAxis(double DataMin, double DataMax, TAxistype Ax, double& Min, double& Max,
                        double& MajTic, int32_t& MinpMajtics, int32_t& Expon, int32_t& Dec) {
  // A range without finite ends scales as a failed range does.
  if (!std::isfinite(DataMin) || !std::isfinite(DataMax)) {
    DataMin = 0;
    DataMax = 100;
  }
  const double range = DataMax - DataMin;
  const double s = std::fabs(DataMax) + std::fabs(DataMin);
  // (A reversed range is not nearly constant: it takes the degenerate branch.)
  const bool nearlyConstant = s > 1e-15 && std::fabs(range) / s < 1e-10;
  if (range <= 1e-15 && !nearlyConstant) {
    // Data that are all zero, or a range with no usable width, get a tiny interval around DataMin,
    // since the logarithm of the range below needs a positive number. This path fills every output
    // too, because AutoXorYAxis passes uninitialised variables.
    Min = DataMin - 1e-12;
    Max = DataMin + 1e-12;
    MajTic = 5e-13;
    MinpMajtics = 2;
    Dec = 2;
    AutoExp10(Min, Max, Expon);
    if (Ax == atXaxis) XAutoscaled = true;
    if (Ax == atYaxis) YAutoscaled = true;
    return;
  }
  // A constant value has no range to take the decade from, so its own size is used. DataMax cannot
  // be 0 here: the range would then equal the sum s and not count as nearly constant.
  double e = nearlyConstant ? std::log10(std::fabs(DataMax)) : std::log10(range);
  if (e > 1e-15)
    e = std::trunc(e + 1e-15);
  else if (e >= -1e-15)
    e = 0;
  else
    e = std::trunc(e + 1e-15) - 1;
  // The exponent was rounded down to a whole decade: a range of 34 gives step 10, and 0.05
  // (logarithm about -1.3) gives 0.01. The 1e-15 terms keep exact powers of ten from slipping a
  // decade through rounding.
  const double step = std::pow(10.0, e);
  // trunc rounds towards zero, so the limits may first fall inside the data; the next tests push
  // them outward by one step. A minimum of -12 with step 10 gives -10, then -20.
  double Min0 = std::trunc(DataMin / (step * (1 + 1e-15))) * step;
  double Max0 = std::trunc(DataMax / (step * (1 + 1e-15))) * step;
  if (Max0 < DataMax - 1e-15) Max0 += step;
  if (Min0 > DataMin + 1e-15) Min0 -= step;
  // An axis that starts close to zero is extended to include it: 10..80 becomes 0..80, as 10 is
  // less than a quarter of 70. The next line does the same for negative data ending near zero.
  if (Min0 > 0 && Min0 < 0.25 * (Max0 - Min0)) Min0 = 0;
  if (Max0 < 0 && Max0 > -0.25 * (Max0 - Min0)) Max0 = 0;

  // Slightly above 5, so that exactly five ticks still count as too few and the next finer tick is
  // tried.
  const double few = 5.000000000000001;
  MajTic = step;
  MinpMajtics = 5;
  if ((Max0 - Min0) / MajTic < few) {
    MajTic = 0.5 * step;
    MinpMajtics = 5;
    if ((Max0 - Min0) / MajTic < few) {
      MajTic = 0.2 * step;
      MinpMajtics = 2;
      // A nearly constant range stops at the 0.2 tick: the value 6.5 gives an axis 6..7 with ticks
      // of 0.2, each in two parts.
      if (!nearlyConstant && (Max0 - Min0) / MajTic < few) {
        MajTic = 0.1 * step;
        MinpMajtics = 5;
        if (std::fabs(Max0) > 1e-15)
          while (Max0 - DataMax > MajTic - 1e-15)
            Max0 -= MajTic;
        if (std::fabs(Min0) > 1e-15)
          while (DataMin - Min0 > MajTic - 1e-15)
            Min0 += MajTic;
      }
    }
  }
  Min = Min0;
  Max = Max0;
  // The exponent follows the rounded limits, not the data, and must be known before the decimals,
  // which depend on the tick after division.
  AutoExp10(Min, Max, Expon);

  Dec = TickDecimals(MajTic / Pow10(Expon));

  // A Z axis has no pixel length to fit labels into and no autoscaled flag, so it ends here.
  if (Ax == atZaxis) return;
  // Legibility: widen the tick until neighbouring labels cannot overlap.
  TCanvas* c = TheCanvas ? TheCanvas : Canvas();
  double size, span;
  if (Ax == atXaxis) {
    size = std::max(c->TextWidth(Fixed(Max, Dec)), c->TextWidth(Fixed(Min, Dec)));
    span = Xdpix1 - Xdpix2;
  } else {
    size = c->TextHeight("X");
    span = Ydpix1 - Ydpix2;
  }
  // Pixel distances are compared by magnitude, so the direction of span does not matter. With
  // 0..40 across 200 pixels a tick of 5 is 25 pixels; labels 30 pixels wide double it to 10. The
  // first condition ends the loop once the tick covers the whole axis, even if the labels still do
  // not fit.
  while (MajTic < std::fabs(Max - Min) &&
         std::fabs(std::nearbyint(MajTic / (Max - Min) * span)) < size)
    MajTic = 2 * MajTic;
  if (Ax == atXaxis)
    XAutoscaled = true;
  else
    YAutoscaled = true;
}

// Scales one axis from a range given by the caller, in either order, and stores the result through
// the setters, which repaint on a change unless NoInvalidate. For a Z axis the result is dropped.
void TDBGraph::AutoXorYAxis(TAxistype Ax, double DataMin, double Datamax) {
  double lo = std::min(DataMin, Datamax), hi = std::max(DataMin, Datamax);
  // min and max can lose a NaN: 5 and NaN would give 5 and 5, a constant range. Passing the ends
  // on unsorted lets AutoAxis see the NaN and use 0..100.
  if (std::isnan(DataMin) || std::isnan(Datamax)) {
    lo = DataMin;
    hi = Datamax;
  }
  double mn, mx, tic;
  int32_t minp, expon, dec;
  AutoAxis(lo, hi, Ax, mn, mx, tic, minp, expon, dec);
  if (Ax == atXaxis) {
    SetXmin(mn);
    SetXmax(mx);
    SetXMtic(tic);
    SetXminpmajtics(minp);
    SetXExp10(expon);
    SetXDec(dec);
  } else if (Ax == atYaxis) {
    SetYmin(mn);
    SetYmax(mx);
    SetYMtic(tic);
    SetYminpmajtics(minp);
    SetYExp10(expon);
    SetYDec(dec);
  }
}

void TDBGraph::CheckAxisData(double& Min, double& Max, double& Mtic) {
  if (!std::isfinite(Min) || !std::isfinite(Max)) {
    Min = 0;
    Max = 100;
  }
  if (std::fabs(Max - Min) < 1e-15) Max = Max + 4e-15;
  // The tick loops step by the magnitude of the tick: a negative, zero or
  // non-finite tick would never reach the end of the axis.
  Mtic = std::fabs(Mtic);
  const double range = std::fabs(Max - Min);
  // Limits the axis to 1000 major ticks: 0..100 with a tick of 0 or 0.01 gets 0.1. The tests for a
  // non-finite or tiny tick come first, so the division never sees zero.
  if (!std::isfinite(Mtic) || Mtic < 1e-15 || range / Mtic > 1000) Mtic = range / 1000;
}

// Settles the limits both axes are drawn with: autoscale if due, then apply or undo the zoom, then
// check. The fields are written directly because the setters would ask for a repaint from within
// the drawing.
void TDBGraph::ScaleBothAxes() {
  if (XautoScale() && !XAutoscaled) {
    int32_t minp = FXminpmajtics;
    Autoscale(atXaxis, FXmin, FXmax, FXMtic, minp, FXExp10, FXDec);
    FXminpmajtics = std::clamp(minp, 1, 100);
    // Kept before the zoom limits replace them, so that an unzoom returns to the autoscaled range.
    XminUnzoomed = FXmin;
    XmaxUnzoomed = FXmax;
  }
  if (Zooming) {
    FXmin = Xminzoom;
    FXmax = Xmaxzoom;
  } else if (Unzoom) {
    FXmin = XminUnzoomed;
    FXmax = XmaxUnzoomed;
  } else {
    // With no zoom active or being undone, the present limits, including ones set by hand, become
    // the range to return to.
    XminUnzoomed = FXmin;
    XmaxUnzoomed = FXmax;
  }
  CheckAxisData(FXmin, FXmax, FXMtic);

  // With MultiGraph the Y axis is scaled again on each call, even when already autoscaled, so each
  // plot area can have its own range; X is scaled only until its flag is set.
  if (DataSource() && YautoScale() && (!YAutoscaled || MultiGraph())) {
    int32_t minp = FYminpmajtics;
    Autoscale(atYaxis, FYmin, FYmax, FYMtic, minp, FYExp10, FYDec);
    FYminpmajtics = std::clamp(minp, 1, 100);
    YminUnzoomed = FYmin;
    YmaxUnzoomed = FYmax;
  }
  if (Zooming) {
    FYmin = Yminzoom;
    FYmax = Ymaxzoom;
  } else if (Unzoom) {
    FYmin = YminUnzoomed;
    FYmax = YmaxUnzoomed;
  } else {
    YminUnzoomed = FYmin;
    YmaxUnzoomed = FYmax;
  }
  // Cleared only now, because both axes have to see the request.
  Unzoom = false;
  CheckAxisData(FYmin, FYmax, FYMtic);
}

bool TDBGraph::GetFieldMinMax(const std::string& FieldName, double& Min, double& Max) {
  // An inverted range: the first finite value replaces both ends, and without one the final
  // comparison fails and returns false.
  Min = 1e300;
  Max = -1e300;
  TDataSource* src = DataSource();
  if (!src || !src->Browsing() || src->DataSet()->IsEmpty()) return false;
  TDataSet* ds = src->DataSet();
  TField* f = ds->FindField(FieldName);
  if (!f) {
    if (!ComponentState().Contains(csDesigning))
      MessageDlg("Error: Field \"" + FieldName + "\" not found in Autoscale!", mtError, {mbOK}, 0);
    return false;
  }
  // A scan of the field's values; empty (NULL or NaN) values take no part.
  for (int r = 0; r < ds->RecordCount(); ++r) {
    // Only doubles and integers count; values of another type, such as text, are passed over.
    const TDBValue& v = ds->Row(r).at(f->Index);
    double d;
    if (const double* pd = std::get_if<double>(&v))
      d = *pd;
    else if (const int64_t* pi = std::get_if<int64_t>(&v))
      d = static_cast<double>(*pi);
    else
      continue;
    if (!std::isfinite(d)) continue;
    Min = std::min(Min, d);
    Max = std::max(Max, d);
  }
  return Max >= Min - 1e-15;
}

void TDBGraph::DrawPolarRadials(double R) {
  Line_Style(0.2, psSolid);
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 6; ++k) {
    const double a = k * 30 * pi / 180;
    User_move_to(R * std::cos(a), R * std::sin(a));
    User_line_to(-R * std::cos(a), -R * std::sin(a));
  }
}

void TDBGraph::DrawXaxis() {
  // In a stack of plot areas only the last carries the X numbers and title, unless MultipleXaxes
  // gives them to each.
  const bool labels = MultipleXaxes() || (XDraw() && i_graph == Ngraphs);
  ScaleFont(1);
  TheCanvas->Brush()->SetStyle(bsClear);
  TheCanvas->Pen()->SetColor(clBlack);
  TheCanvas->Pen()->SetStyle(psSolid);
  const int32_t c = static_cast<int32_t>(std::nearbyint(XLMAjtic() * Canvas()->TextWidth("W")));
  // p is the height at which the axis lies, q the X value that ticks and circles are counted from.
  // Without repositioning q is the unzoomed minimum, so zooming keeps the ticks at the same
  // values.
  const double p = XRepos() ? XAxispos() : Ymin();
  const double q = YRepos() ? YAxispos() : XminUnzoomed;

  // With both grids polar the strict comparisons let at most one axis draw the radials, the one
  // with the larger unzoomed maximum.
  if (IsPolar(XGridopt()) && (!IsPolar(YGridopt()) || XmaxUnzoomed > YmaxUnzoomed)) {
    DrawPolarRadials(std::fabs(Xmax() - p));
    TheCanvas->Pen()->SetColor(clBlack);
  }

  const double f = XMtic() / Xminpmajtics();
  double x0, maj;
  if (Zooming) {
    // Adding just under a half before rounding works as rounding up: with q = 0, f = 5 and Xmin =
    // 12, 2.4 becomes 3 and the first tick is 15. An exact multiple stays where it is.
    x0 = q + std::nearbyint((Xmin() - q) / f + 0.4999999999) * f;
    maj = q + std::nearbyint((Xmin() - q) / XMtic() + 0.4999999999) * XMtic();
  } else {
    x0 = q - std::trunc((q - Xmin()) / f) * f;
    maj = q - std::trunc((q - Xmin()) / XMtic()) * XMtic();
  }
  Line_Style(0.2, psSolid);
  Canvas()->Pen()->SetColor(clSilver);
  for (int64_t k = 0;; ++k) {
    // Multiplying instead of adding f keeps rounding errors from piling up. The quarter step of
    // tolerance lets the tick at Xmax through, and the 200000 stop lies above the 1000 major ticks
    // times 100 parts that the checks allow.
    const double x = x0 + k * f;
    if (x > Xmax() + f / 4 || k > 200000) break;
    User_move_to(x, p);
    // Half a minor step of tolerance recognises a major tick despite rounding; maj then moves on
    // to the next one.
    if (x >= maj - f / 2) {
      switch (XGridopt()) {
      case goMajor:
      case goMajMin:
        User_move_to(x, Ymin());
        User_line_to(x, Ymax());
        break;
      case goPolarMaj:
      case goPolarMajMin:
        // At the origin the radius is zero, so there is no circle to draw.
        if (x - q > 1e-15) User_draw_ellipse(q, p, x - q, x - q);
        break;
      case goNone:
        if (labels) {
          User_move_to(x, p);
          Pix_Draw_rel(0, c);
        }
        break;
      }
      if (labels) {
        // Marks the number as a tick text for this block only; the scale factor and axis title
        // below keep the previous kind.
        TTextKindScope tick(this, tkTick);
        Draw_Text_u(x, p, 0, 1.3, TickLabel(x, f, XExp10(), XDec(), XFieldw()));
      }
      maj += XMtic();
    } else {
      if (!IsPolar(XGridopt()) && labels) {
        User_move_to(x, p);
        Pix_Draw_rel(0, c / 2);
      }
      if (XGridopt() == goMajMin) {
        User_move_to(x, Ymin());
        User_line_to(x, Ymax());
      } else if (XGridopt() == goPolarMajMin && x - q > 1e-15) {
        User_draw_ellipse(q, p, x - q, x - q);
      }
    }
  }
  if (labels && XExp10() != 0) DrawScaleFactor(Xmax(), p, 3.5, 2.5, 2.15, XExp10());
  if (labels) Draw_Text_u(q + (Xmax() - q) / 2, p, 0, 2.5, Xlab);
}

// Draws the Y axis like DrawXaxis, with the roles swapped, and also the X axis line. It measures
// the widest tick number on the way, which DrawYTitle needs for its distance from the axis.
void TDBGraph::DrawYaxis() {
  ScaleFont(1);
  TheCanvas->Brush()->SetStyle(bsClear);
  TheCanvas->Pen()->SetColor(clBlack);
  TheCanvas->Pen()->SetStyle(psSolid);
  const int32_t c = static_cast<int32_t>(std::nearbyint(YLMAjtic() * Canvas()->TextWidth("W")));
  const double q = YRepos() ? YAxispos() : Xmin();
  const double r = XRepos() ? XAxispos() : YminUnzoomed;

  if (YDraw()) {
    Line_Style(0.2, psSolid);
    TheCanvas->MoveTo(Xdpix1, Ydpix1);
    StyledLineto(Xdpix1, Ydpix2);
  }
  if (IsPolar(YGridopt()) && (!IsPolar(XGridopt()) || YmaxUnzoomed > XmaxUnzoomed)) {
    DrawPolarRadials(std::fabs(Ymax() - q));
    TheCanvas->Pen()->SetColor(clBlack);
  }

  const double f = YMtic() / Yminpmajtics();
  double y0, maj;
  if (Zooming) {
    y0 = r + std::nearbyint((Ymin() - r) / f + 0.4999999999) * f;
    maj = r + std::nearbyint((Ymin() - r) / YMtic() + 0.4999999999) * YMtic();
  } else {
    y0 = r - std::trunc((r - Ymin()) / f) * f;
    maj = r - std::trunc((r - Ymin()) / YMtic()) * YMtic();
  }
  // With both grids polar the X axis has drawn the circles inside its range.
  const bool xPolarMaj = IsPolar(XGridopt());
  // Minor circles are left to the X axis only where it draws minor ones itself; with goPolarMaj
  // there, the Y axis draws its own at every radius.
  const bool xPolarMin = XGridopt() == goPolarMajMin;
  const double xReach = Xmax() - r + 1e-15;
  FWidestYLabel = 0;
  Line_Style(0.2, psSolid);
  Canvas()->Pen()->SetColor(clSilver);
  for (int64_t k = 0;; ++k) {
    const double y = y0 + k * f;
    if (y > Ymax() + f / 4 || k > 200000) break;
    User_move_to(q, y);
    if (y >= maj - f / 2) {
      switch (YGridopt()) {
      case goMajor:
      case goMajMin:
        User_move_to(Xmin(), y);
        User_line_to(Xmax(), y);
        break;
      case goPolarMaj:
      case goPolarMajMin:
        if (y - r > 1e-15 && (!xPolarMaj || y - r > xReach)) User_draw_ellipse(q, r, y - r, y - r);
        break;
      case goNone:
        if (YDraw()) {
          User_move_to(q, y);
          Pix_Draw_rel(c, 0);
        }
        break;
      }
      if (YDraw()) {
        const std::string s = TickLabel(y, f, YExp10(), YDec(), YFieldw());
        FWidestYLabel = std::max(FWidestYLabel, TheCanvas->TextWidth(s));
        TTextKindScope tick(this, tkTick);
        Draw_Text_u(q, y, 1.25, 0, s);
      }
      maj += YMtic();
    } else {
      if (!IsPolar(YGridopt()) && YDraw()) {
        User_move_to(q, y);
        Pix_Draw_rel(c / 2, 0);
      }
      if (YGridopt() == goMajMin) {
        User_move_to(Xmin(), y);
        User_line_to(Xmax(), y);
      } else if (YGridopt() == goPolarMajMin && y - r > 1e-15 && (!xPolarMin || y - r > xReach)) {
        User_draw_ellipse(q, r, y - r, y - r);
      }
    }
  }
  // The X axis line comes after the grid loop, so the horizontal grid line at the bottom does not
  // cover it.
  if (XDraw() && i_graph == Ngraphs) {
    Line_Style(0.2, psSolid);
    TheCanvas->Pen()->SetColor(clBlack);
    TheCanvas->MoveTo(Xdpix1, Ydpix1);
    StyledLineto(Xdpix2, Ydpix1);
  }
  if (YExp10() != 0 && YDraw()) DrawScaleFactor(q, Ymax(), 4.5, -1.45, -1.8, YExp10());
  // Must follow the tick loop, which has set FWidestYLabel.
  if (YDraw() && !Ylab.empty()) DrawYTitle(q, r);
}

void TDBGraph::DrawScaleFactor(double Xu, double Yu, double Hor, double Ver, double ExpVer,
                               int32_t Exp10) {
  // The texts noted from this index on get the index plus one as their Label, which is never 0,
  // the value for texts that stand alone.
  const size_t first = FDrawnTexts.size();
  Draw_Text_u(Xu, Yu, Hor, Ver, "x10");
  if (Exp10 != 1) {
    const std::string e = std::to_string(Exp10);
    const double L = double(e.size());
    // Hor counts in widths of the text itself, so a longer exponent needs a smaller factor to
    // begin at about the same place: one character takes off 1, two take off 1.8.
    Draw_Text_u(Xu, Yu, Hor - L * std::pow(0.9, L - 1), ExpVer, e);
  }
  // "x10" and its exponent are parts of one label.
  for (size_t i = first; i < FDrawnTexts.size(); ++i)
    FDrawnTexts[i].Label = static_cast<int32_t>(first) + 1;
}

void TDBGraph::DrawYTitle(double AxisX, double Bottom) {
  // The title runs up beside the tick numbers, centred on the plot area.
  // Plot areas stacked one above the other leave it no more room than
  // their height: a longer title is broken at spaces into lines that fit,
  // the last nearest the axis, and what still does not fit is written
  // smaller.
  const int32_t room = std::max(1, Ydpix1 - Ydpix2);
  std::vector<std::string> lines;
  // A unit in brackets is not broken.
  for (size_t at = 0; at < Ylab.size();) {
    // A word ends at a space outside brackets: "Flow [m3 / s]" gives "Flow" and "[m3 / s]". An
    // unclosed bracket takes the rest of the title.
    size_t end = at;
    for (int depth = 0; end < Ylab.size() && (depth > 0 || Ylab[end] != ' '); ++end)
      depth += Ylab[end] == '[' ? 1 : Ylab[end] == ']' && depth > 0 ? -1 : 0;
    const std::string word = Ylab.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // A word joins the line while both fit into room. A word too long by itself still gets its own
    // line and is dealt with by the smaller font below.
    if (!lines.empty() && TheCanvas->TextWidth(lines.back() + " " + word) <= room)
      lines.back() += " " + word;
    else
      lines.push_back(word);
  }
  if (lines.empty()) return;
  TFont saved;
  saved.Assign(TheCanvas->Font());
  int32_t widest = 0;
  for (const std::string& l : lines)
    widest = std::max(widest, TheCanvas->TextWidth(l));
  if (widest > room) {
    const int32_t size = TheCanvas->Font()->Size();
    // Scaled by room over width: size 12 with 90 pixels for a 120 pixel line gives 9. It does not
    // go below 4, so a very long line can still exceed the room.
    TheCanvas->Font()->SetSize(std::max(4, static_cast<int32_t>(size * double(room) / widest)));
  }
  // Measured after the font may have shrunk, so line spacing and boxes match what is drawn.
  const int32_t h = TheCanvas->TextHeight("H");
  const int32_t n = static_cast<int32_t>(lines.size());
  const int32_t x0 = FpixX(AxisX) -
                     static_cast<int32_t>(std::nearbyint(1.7 * TheCanvas->TextHeight("H"))) -
                     FWidestYLabel;
  const int32_t mid = FpixY(Bottom + (Ymax() - Bottom) / 2);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = TheCanvas->TextWidth(lines[i]);
    // The last line stands at x0 and each earlier one a text height further left: three lines of
    // height 12 lie 24, 12 and 0 pixels from it.
    const int32_t x = x0 - (n - 1 - i) * h;
    // The text runs upward from its starting point, so it starts half its width below the middle.
    const int32_t y = mid + static_cast<int32_t>(std::nearbyint(w / 2.0));
    TextOutRotated(TheCanvas, x, y, lines[i], 900);
    // Turned by 90 degrees, the text covers its width vertically and its height horizontally. The
    // box is noted here because the static TextOutRotated has no access to the list of drawn
    // texts.
    const TRect box = Rect(x, y - w, x + h, y);
    FDrawnTexts.push_back({box, lines[i], FTextKind});
  }
  // Restores the font in case the title was written smaller, so later texts keep their size.
  TheCanvas->SetFont(&saved);
}
