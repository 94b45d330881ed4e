// Maps drawing themselves into the map graph view: axis labels and ranges,
// the standard view (contour lines of a cross table; speed and beta lines of
// a turbomachinery or propeller map with its efficiency contours and the
// compressor's surge line), the table view (one table against one argument,
// one curve per value of the other), the design-point marker and status
// texts, and moving the design point to a dragged pixel.
//
// Graph values are map values through FScale. A lookup that fails while
// drawing has shown its message; the step that needed it stops and what was
// drawn stays.
#include <algorithm>
#include <cmath>

#include "source/maps/maphnd.h"

namespace {

TMapGraphWindowFactory GFactory = nullptr;

// Numbers of the status texts: general format, five significant digits.
std::string G5(double v) {
  return FloatToStrF(v, ffGeneral, 5, 0);
}

// The most contour levels drawn for one table: a tiny step would otherwise
// keep the graph busy for hours.
constexpr int32_t MaxContourLevels = 1000;

// The CONREC case table: the segment a triangle holds for the signs (below,
// on, above the level) of its three vertices.
constexpr int8_t kConrecCase[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                         {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                         {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

} // namespace

void SetMapGraphWindowFactory(TMapGraphWindowFactory Factory) {
  GFactory = Factory;
}

TMapGraphWindowFactory MapGraphWindowFactory() {
  return GFactory;
}

// ---- the map base --------------------------------------------------------------------------

IMapGraphWindow* TMap::GraphWindow() {
  if (!FGraphWindow && GFactory) {
    FGraphWindow = GFactory(this);
    if (FGraphWindow) {
      FGraphWindow->EnableDisableDesignPointShapeMove(FDragEnabled);
      FGraphWindow->ShowDesignPointShape(FMarkerShown);
    }
  }
  return FGraphWindow.get();
}

void TMap::ShowGraph() {
  if (IMapGraphWindow* w = GraphWindow()) w->ShowMapModal(this);
}

void TMap::EnableDisableDesignPointShapeMove(bool DoEnable) {
  FDragEnabled = DoEnable;
  if (FGraphWindow) FGraphWindow->EnableDisableDesignPointShapeMove(DoEnable);
}

void TMap::ShowDesignPointShape(bool DoShow) {
  FMarkerShown = DoShow;
  if (FGraphWindow) FGraphWindow->ShowDesignPointShape(DoShow);
}

void TMap::SetGraphAxisProperties(IMapGraphView&) {}
void TMap::DrawMap(IMapGraphView&) {}

std::string TMap::DesignPointInfo(IMapGraphView&) {
  return "";
}

std::string TMap::ExtraStatusString(IMapGraphView&) {
  return "";
}

bool TMap::ResetDesignPointFromScreen(IMapGraphView&, int32_t, int32_t) {
  return false;
}

void TMap::DrawCurveName(IMapGraphView& V) {
  V.Draw_Text_u(V.Xgraph, V.Ygraph, 2, -1.5, Parnames[3]);
  CurveNameDrawn = true;
}

// ---- 1-D table ------------------------------------------------------------------------------

void TMap1in_1out::SetGraphAxisProperties(IMapGraphView& V) {
  V.SetXlabel(Parnames[1]);
  V.SetYlabel(Parnames[2]);
  if (Nrows < 1) return;
  if (V.Xautosc())
    V.AutoXorYAxis(false, FScale(1, ArrayMin(&InC1[1], Nrows)),
                   FScale(1, ArrayMax(&InC1[1], Nrows)));
  if (V.Y1autosc())
    V.AutoXorYAxis(true, FScale(2, ArrayMin(&OutC1[1], Nrows)),
                   FScale(2, ArrayMax(&OutC1[1], Nrows)));
}

void TMap1in_1out::DrawMap(IMapGraphView& V) {
  if (!MapLoaded || Nrows < 1) return;
  V.DefaultStyle();
  V.User_move_to(FScale(1, InC1[1]), FScale(2, OutC1[1]));
  for (int32_t i = 2; i <= Nrows; ++i)
    V.User_line_to(FScale(1, InC1[i]), FScale(2, OutC1[i]));
  V.Xgraph = FScale(1, In1design);
  double o;
  if (Out1(In1design, "Map " + MapFilename, o)) {
    V.Ygraph = FScale(2, o);
    V.PositionDesignPointShape(V.Xgraph, V.Ygraph);
  }
}

std::string TMap1in_1out::DesignPointInfo(IMapGraphView&) {
  return "Design point: " + G5(FScale(1, In1design));
}

std::string TMap1in_1out::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  if (!Out1(In1design, "Map " + MapFilename, Outval)) return "";
  return " " + Parnames[2] + "=" + G5(FScale(2, Outval));
}

bool TMap1in_1out::ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t) {
  In1design = FUnScale(1, V.FUX(X));
  return true;
}

// ---- cross tables: standard (contour) view and table view -----------------------------------

namespace {

// Axis names of the 2-in-1-out kinds: column argument, row argument (and its
// table-view form), value.
struct KindNames {
  const char* Col;
  const char* Row;
  const char* RowTable;
  const char* Val;
};

bool NamesOfKind(TMaptype t, KindNames& n) {
  switch (t) {
  case mtInlet:
    n = {"Mach", "Wc", "Wc", "Ram Recovery"};
    return true;
  case mtCorrInlet:
    n = {"Mach", "Wc_out/Ahl", "WCout/Ahl", "IPRF"};
    return true;
  case mtCombustor:
    n = {"dT", "Delta", "Delta", "ETA combustion"};
    return true;
  case mtHX:
    n = {"Whot", "Wcold", "Wcold", "Effectiveness"};
    return true;
  case mtGen2in1out:
    n = {"Xin", "Yin", "Yin", "Map out"};
    return true;
  case mtSpillCoeffs:
    n = {"Capture Ratio", "Mach", "Mach", "Cd Spill"};
    return true;
  case mtAftBodyCoeffs:
    n = {"Mach", "Nozzle Pressure Ratio", "Nozzle Pressure Ratio", "Cd Afterbody"};
    return true;
  case mtMaxRHEff:
    n = {"Bypass Pt", "Bypass Tt", "Bypass Tt", "Max RH Eta"};
    return true;
  default:
    return false;
  }
}

} // namespace

bool TMap2in_1out::Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin) {
  if (V.Option(mgoSwapXY)) {
    V.Xgraph = FScale(2, Ymapin);
    V.Ygraph = FScale(1, Xmapin);
  } else {
    V.Xgraph = FScale(1, Xmapin);
    V.Ygraph = FScale(2, Ymapin);
  }
  return true;
}

void TMap2in_1out::GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y) {
  if (V.Option(mgoSwapXY)) {
    X = FScale(2, Yin[r]);
    Y = FScale(1, Xin[c]);
  } else {
    X = FScale(1, Xin[c]);
    Y = FScale(2, Yin[r]);
  }
}

void TMap2in_1out::ScaleXinYin(IMapGraphView& V) {
  if (Nrows < 1 || Ncols < 1) return;
  const bool swap = V.Option(mgoSwapXY);
  const double x1 = FScale(1, Xin[1]), x2 = FScale(1, Xin[Ncols]);
  const double y1 = FScale(2, Yin[1]), y2 = FScale(2, Yin[Nrows]);
  if (V.Xautosc()) V.AutoXorYAxis(false, swap ? y1 : x1, swap ? y2 : x2);
  if (V.Y1autosc()) V.AutoXorYAxis(true, swap ? x1 : y1, swap ? x2 : y2);
}

void TMap2in_1out::GetCrosstableMinMax(const TCrossTable& C, double& Min, double& Max) const {
  Min = 1e15;
  Max = -1e15;
  for (int32_t r = 1; r <= Nrows; ++r)
    for (int32_t c = 1; c <= Ncols; ++c) {
      Min = std::min(Min, C[r][c]);
      Max = std::max(Max, C[r][c]);
    }
}

void TMap2in_1out::ScaleCtable_to_XorYin(IMapGraphView& V, const TCrossTable& C, int32_t ipar,
                                         const std::string& CvalName, const std::string& XinName,
                                         const std::string& YinName) {
  const bool swap = V.Option(mgoSwapXY);
  V.SetXlabel(swap ? YinName : XinName);
  V.SetYlabel(CvalName);
  ValStr = swap ? XinName : YinName;
  if (Nrows < 1 || Ncols < 1) return;
  if (V.Xautosc()) {
    if (swap)
      V.AutoXorYAxis(false, FScale(2, Yin[1]), FScale(2, Yin[Nrows]));
    else
      V.AutoXorYAxis(false, FScale(1, Xin[1]), FScale(1, Xin[Ncols]));
  }
  if (V.Y1autosc()) {
    double mn, mx;
    GetCrosstableMinMax(C, mn, mx);
    V.AutoXorYAxis(true, FScale(ipar, mn), FScale(ipar, mx));
  }
}

void TMap2in_1out::SetGraphAxisProperties(IMapGraphView& V) {
  KindNames n;
  if (!NamesOfKind(Maptype, n)) return;
  if (V.Option(mgoStdMap)) {
    const bool swap = V.Option(mgoSwapXY);
    V.SetXlabel(swap ? n.Row : n.Col);
    V.SetYlabel(swap ? n.Col : n.Row);
    ScaleXinYin(V);
  } else {
    ScaleCtable_to_XorYin(V, Ctable1, 3, n.Val, n.Col, n.RowTable);
  }
}

void TMap2in_1out::DrawMap(IMapGraphView& V) {
  if (!MapLoaded || Nrows < 1 || Ncols < 1) return;
  if (V.Option(mgoStdMap)) {
    DrawCtableContours(V, Ctable1, 3);
    if (Calc_XYgraph_in_std_map(V, Xindesign, Yindesign))
      V.PositionDesignPointShape(V.Xgraph, V.Ygraph);
  } else {
    const double pos = Maptype == mtInlet ? 0.75 : Maptype == mtHX ? 1.0 : 0.0;
    DrawCtable_to_XorYin(V, Ctable1, 3, pos);
  }
}

std::string TMap2in_1out::DesignPointInfo(IMapGraphView& V) {
  if (!V.MarkerVisible()) return "";
  return std::string(V.Option(mgoScaleToModel) ? "Scaled " : "Map ") +
         "Design point: " + Parnames[1] + "=" + G5(FScale(1, Xindesign)) + ", " + Parnames[2] +
         "=" + G5(FScale(2, Yindesign));
}

std::string TMap2in_1out::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  double o;
  if (!Out1(Xindesign, Yindesign, "Map " + MapFilename, o)) return "";
  return Parnames[3] + "=" + G5(FScale(3, o));
}

bool TMap2in_1out::ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) {
  if (V.Option(mgoSwapXY)) {
    Yindesign = FUnScale(2, V.FUX(X));
    Xindesign = FUnScale(1, V.FUY(Y));
  } else {
    Xindesign = FUnScale(1, V.FUX(X));
    Yindesign = FUnScale(2, V.FUY(Y));
  }
  return true;
}

void TMap2in_1out::DrawCurveName(IMapGraphView& V) {
  TMap::DrawCurveName(V);
}

void TMap2in_1out::DrawCtable_to_XorYin(IMapGraphView& V, const TCrossTable& C, int32_t ipar,
                                        double CurvelabPos) {
  V.DefaultStyle();
  const bool swap = V.Option(mgoSwapXY);
  // The marker at the design point's value of the table shown.
  FindMapArgIndex(Xin.data(), Ncols, xindex, Fintpx, Xindesign);
  FindMapArgIndex(Yin.data(), Nrows, yindex, Fintpy, Yindesign);
  double value;
  if (CtableOut(Xindesign, Yindesign, C, "Map " + MapFilename, value))
    V.PositionDesignPointShape(swap ? FScale(2, Yindesign) : FScale(1, Xindesign),
                               FScale(ipar, value));
  const int32_t curves = swap ? Ncols : Nrows;
  const int32_t points = swap ? Nrows : Ncols;
  TCanvas* canvas = V.Canvas();
  for (int32_t i = 1; i <= curves; ++i) {
    auto at = [&](int32_t j, double& x, double& y) {
      if (swap) {
        x = FScale(2, Yin[j]);
        y = FScale(ipar, C[j][i]);
      } else {
        x = FScale(1, Xin[j]);
        y = FScale(ipar, C[i][j]);
      }
    };
    double x, y;
    at(1, x, y);
    V.User_move_to(x, y);
    for (int32_t j = 2; j <= points; ++j) {
      at(j, x, y);
      V.User_line_to(x, y);
    }
    if (!V.Option(mgoDrawCurveValues)) continue;
    const int32_t k =
        std::clamp(static_cast<int32_t>(std::lround((points - 1) * CurvelabPos + 1)), 1, points);
    at(k, x, y);
    const double curveValue = swap ? FScale(1, Xin[i]) : FScale(2, Yin[i]);
    const std::string s = FormatFloat("####0.###", curveValue);
    V.Draw_Text_u(x, y, -1, 1, s);
    // The name of the curves' argument after the value on the middle curve
    // (of however many curves the view has).
    if (i == std::max(1, curves / 2) && canvas) {
      const int32_t dx = canvas->TextWidth(s) + 2 * canvas->TextWidth("H");
      V.Draw_Text_u(V.FUX(V.FpixX(x) + dx), y, -1, 1, ValStr);
    }
  }
}

// ---- contour lines --------------------------------------------------------------------------

bool TMap2in_1out::CalcClipArray(IMapGraphView& V, std::vector<TPoint>& Pts) {
  Pts.clear();
  auto add = [&](double xin, double yin) {
    if (!Calc_XYgraph_in_std_map(V, xin, yin)) return false;
    Pts.push_back(Point(V.FpixX(V.Xgraph), V.FpixY(V.Ygraph)));
    return true;
  };
  for (int32_t c = 1; c <= Ncols; ++c)
    if (!add(Xin[c], Yin[1])) return false;
  for (int32_t r = 2; r <= Nrows; ++r)
    if (!add(Xin[Ncols], Yin[r])) return false;
  for (int32_t c = Ncols - 1; c >= 1; --c)
    if (!add(Xin[c], Yin[Nrows])) return false;
  for (int32_t r = Nrows - 1; r >= 2; --r)
    if (!add(Xin[1], Yin[r])) return false;
  return true;
}

bool TCompressorMap::CalcClipArray(IMapGraphView& V, std::vector<TPoint>& Pts) {
  Pts.clear();
  auto addMap = [&](double beta, double speed) {
    if (!Calc_XYgraph_in_std_map(V, beta, speed)) return false;
    Pts.push_back(Point(V.FpixX(V.Xgraph), V.FpixY(V.Ygraph)));
    return true;
  };
  // The lowest speed line up to the surge line, the surge line, the highest
  // speed line back and the choke side down.
  for (int32_t c = 1; c <= Ncols; ++c)
    if (!addMap(std::min(Xin[c], Beta_stall[1]), Yin[1])) return false;
  for (int32_t k = 2; k <= Nrows; ++k)
    Pts.push_back(Point(V.FpixX(FScale(3, Wc_stall[k])), V.FpixY(FScale(5, PR_stall[k]))));
  for (int32_t c = Ncols - 1; c >= 1; --c)
    if (!addMap(Xin[c], Yin[Nrows])) return false;
  for (int32_t r = Nrows - 1; r >= 2; --r)
    if (!addMap(Xin[1], Yin[r])) return false;
  return true;
}

void TMap2in_1out::DrawCtableContours(IMapGraphView& V, const TCrossTable& C, int32_t ipar) {
  if (Nrows < 2 || Ncols < 2) return;
  V.ContourStyle();
  double lo, hi, step;
  int32_t dec;
  if (V.Y2autosc()) {
    double mn, mx;
    GetCrosstableMinMax(C, mn, mx);
    double a = FScale(ipar, mn), b = FScale(ipar, mx);
    if (a > b) std::swap(a, b);
    V.AutoZAxis(a, b, lo, hi, step, dec);
    V.SetContourLevels(lo, hi, step);
  } else {
    lo = V.Y2min();
    hi = V.Y2max();
    step = V.Y2maj();
    dec = V.Y2dec();
  }
  // A step that is no finite number above 0 gives no levels (it would never
  // reach the last one), and so do ends that are no numbers.
  if (!(std::isfinite(step) && step > 0 && std::isfinite(lo) && std::isfinite(hi))) return;
  dec = std::clamp(dec, 0, 15);

  CurveNameDrawn = false;
  TCanvas* canvas = V.Canvas();
  std::vector<TPoint> outline;
  const bool clip = !V.Option(mgoDrawOutsideLimits);
  if (clip) {
    CalcClipArray(V, outline);
    if (canvas) canvas->SetClipPolygon(outline);
  }
  V.SetCurveClipping(true);

  // Which grid nodes lie in the graph's range, from the tables alone: cells
  // with no such corner cost no lookup. A node on an axis limit counts as
  // in the range: a map whose grid ends on the limits (as an autoscaled
  // axis may end) keeps its outer cells.
  const double xmin = V.Xmin(), xmax = V.Xmax(), ymin = V.Ymin(), ymax = V.Ymax();
  std::vector<char> inRange(static_cast<size_t>((Nrows + 1) * (Ncols + 1)), 0);
  for (int32_t r = 1; r <= Nrows; ++r)
    for (int32_t c = 1; c <= Ncols; ++c) {
      double x, y;
      GridPointGraph(V, r, c, x, y);
      inRange[r * (Ncols + 1) + c] = (x >= xmin && x <= xmax) || (y >= ymin && y <= ymax);
    }

  const std::string fmt = dec > 0 ? "#0." + std::string(dec, '0') : "#0";
  const std::string id = "Map " + MapFilename;
  bool failed = false;
  for (int32_t k = 0; k < MaxContourLevels && !failed; ++k) {
    const double v = lo + k * step;
    if (!(v < hi + 1e-15)) break;
    bool labelled = false;
    for (int32_t c = 1; c < Ncols && !failed; ++c)
      for (int32_t r = 1; r < Nrows && !failed; ++r) {
        if (!inRange[r * (Ncols + 1) + c] && !inRange[r * (Ncols + 1) + c + 1] &&
            !inRange[(r + 1) * (Ncols + 1) + c] && !inRange[(r + 1) * (Ncols + 1) + c + 1])
          continue;
        // Vertices 1..4 are the corners around the cell, 0 its centre.
        double h[5], xh[5], yh[5];
        const double cx[5] = {0, Xin[c], Xin[c + 1], Xin[c + 1], Xin[c]};
        const double cy[5] = {0, Yin[r], Yin[r], Yin[r + 1], Yin[r + 1]};
        const double cv[5] = {0, C[r][c], C[r][c + 1], C[r + 1][c + 1], C[r + 1][c]};
        double dmin = 1e300, dmax = -1e300;
        for (int m = 1; m <= 4; ++m) {
          const double z = FScale(ipar, cv[m]);
          dmin = std::min(dmin, z);
          dmax = std::max(dmax, z);
          h[m] = z - v;
          xh[m] = cx[m];
          yh[m] = cy[m];
        }
        if (v < dmin || v > dmax) continue;
        h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
        xh[0] = 0.5 * (Xin[c] + Xin[c + 1]);
        yh[0] = 0.5 * (Yin[r] + Yin[r + 1]);
        int sh[5];
        for (int m = 0; m <= 4; ++m)
          sh[m] = h[m] > 0 ? 1 : h[m] < 0 ? -1 : 0;
        auto sect = [&](int p1, int p2, double& x, double& y) {
          x = (h[p2] * xh[p1] - h[p1] * xh[p2]) / (h[p2] - h[p1]);
          y = (h[p2] * yh[p1] - h[p1] * yh[p2]) / (h[p2] - h[p1]);
        };
        for (int m = 1; m <= 4 && !failed; ++m) {
          const int m1 = m, m2 = 0, m3 = m != 4 ? m + 1 : 1;
          const int cas = kConrecCase[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (cas == 0) continue;
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          switch (cas) {
          case 1: // vertices 1 and 2
            x1 = xh[m1], y1 = yh[m1], x2 = xh[m2], y2 = yh[m2];
            break;
          case 2: // vertices 2 and 3
            x1 = xh[m2], y1 = yh[m2], x2 = xh[m3], y2 = yh[m3];
            break;
          case 3: // vertices 3 and 1
            x1 = xh[m3], y1 = yh[m3], x2 = xh[m1], y2 = yh[m1];
            break;
          case 4: // vertex 1 and side 2-3
            x1 = xh[m1], y1 = yh[m1];
            sect(m2, m3, x2, y2);
            break;
          case 5: // vertex 2 and side 3-1
            x1 = xh[m2], y1 = yh[m2];
            sect(m3, m1, x2, y2);
            break;
          case 6: // vertex 3 and side 1-2
            x1 = xh[m3], y1 = yh[m3];
            sect(m1, m2, x2, y2);
            break;
          case 7: // sides 1-2 and 2-3
            sect(m1, m2, x1, y1);
            sect(m2, m3, x2, y2);
            break;
          case 8: // sides 2-3 and 3-1
            sect(m2, m3, x1, y1);
            sect(m3, m1, x2, y2);
            break;
          case 9: // sides 3-1 and 1-2
            sect(m3, m1, x1, y1);
            sect(m1, m2, x2, y2);
            break;
          }
          if (!Calc_XYgraph_in_std_map(V, x1, y1)) {
            failed = true;
            break;
          }
          const double gx1 = V.Xgraph, gy1 = V.Ygraph;
          if (!Calc_XYgraph_in_std_map(V, x2, y2)) {
            failed = true;
            break;
          }
          V.User_move_to(gx1, gy1);
          V.User_line_to(V.Xgraph, V.Ygraph);
          if (labelled || !V.Option(mgoDrawCurveValues) || !canvas) continue;
          if (!canvas->PtVisible(Point(V.FpixX(V.Xgraph), V.FpixY(V.Ygraph)))) continue;
          // Nor over a label written before (a speed line's value).
          if (!V.TextFree(V.Xgraph, V.Ygraph, 0, -1, FormatFloat(fmt, v))) continue;
          // The label goes over the outline: the clip region is lifted
          // while it is written.
          labelled = true;
          V.SetCurveClipping(false);
          if (!CurveNameDrawn) DrawCurveName(V);
          V.Draw_Text_u(V.Xgraph, V.Ygraph, 0, -1, FormatFloat(fmt, v));
          V.ContourStyle();
          if (clip) canvas->SetClipPolygon(outline);
          V.SetCurveClipping(true);
        }
      }
  }
  V.SetCurveClipping(false);
  if (canvas) canvas->ClearClipPolygon();
  V.SetCurveClipping(true);
}

// ---- design point from a graph point --------------------------------------------------------

double TMap2in_1out::Distance_Point_To_Line(IMapGraphView& V, double Xline1, double Yline1,
                                            double Xline2, double Yline2, double Px, double Py) {
  // Pixel offsets from the line's first point, unrounded (pixel rows count
  // downwards): rounding each point to its pixel would move the design
  // point by up to a pixel's worth of beta or speed.
  const double sx = V.Xpixperxu(), sy = V.Ypixperyu();
  const double dx = sx * (Xline2 - Xline1);
  const double dy = -sy * (Yline2 - Yline1);
  const double ex = sx * (Px - Xline1), ey = -sy * (Py - Yline1);
  const double L = std::sqrt(dx * dx + dy * dy);
  if (L >= 1e-15) return (dy * ex - dx * ey) / L;
  return std::sqrt(ex * ex + ey * ey);
}

bool TMap2in_1out::GetXinYin_from_graph_with_Ctable_vals_on_axes(
    IMapGraphView& V, double Xugraph, double Yugraph, const TCrossTable& Xtable,
    const TCrossTable& Ytable, double& newXin, double& newYin, int32_t XaxisPar, int32_t YaxisPar) {
  // Distances are measured between graph points: with the axis parameters
  // given, map values go through the graph scaling first, so that a scaled
  // graph divides its cells as it shows them.
  auto gx = [&](double v) { return XaxisPar ? FScale(XaxisPar, v) : v; };
  auto gy = [&](double v) { return YaxisPar ? FScale(YaxisPar, v) : v; };
  const double px = gx(Xugraph), py = gy(Yugraph);
  for (int32_t r = 1; r < Nrows; ++r)
    for (int32_t c = 1; c < Ncols; ++c) {
      const double x11 = gx(Xtable[r][c]), y11 = gy(Ytable[r][c]);
      const double x12 = gx(Xtable[r][c + 1]), y12 = gy(Ytable[r][c + 1]);
      const double x21 = gx(Xtable[r + 1][c]), y21 = gy(Ytable[r + 1][c]);
      const double x22 = gx(Xtable[r + 1][c + 1]), y22 = gy(Ytable[r + 1][c + 1]);
      const double a = Distance_Point_To_Line(V, x11, y11, x21, y21, px, py);
      const double b = Distance_Point_To_Line(V, x12, y12, x22, y22, px, py);
      const double d = Distance_Point_To_Line(V, x11, y11, x12, y12, px, py);
      const double e = Distance_Point_To_Line(V, x21, y21, x22, y22, px, py);
      if (!(a * b < 1e-15 && d * e < 1e-15)) continue;
      if (!(std::abs(a) + std::abs(b) > 1e-15 && std::abs(d) + std::abs(e) > 1e-15)) continue;
      const double xs[4] = {x11, x12, x21, x22}, ys[4] = {y11, y12, y21, y22};
      if (px > *std::max_element(xs, xs + 4) || px < *std::min_element(xs, xs + 4)) continue;
      if (py > *std::max_element(ys, ys + 4) || py < *std::min_element(ys, ys + 4)) continue;
      newXin = Xin[c] + std::abs(a) / (std::abs(a) + std::abs(b)) * (Xin[c + 1] - Xin[c]);
      newYin = Yin[r] + std::abs(d) / (std::abs(d) + std::abs(e)) * (Yin[r + 1] - Yin[r]);
      return true;
    }
  return false;
}

// ---- two tables --------------------------------------------------------------------------------

void TMap2in_2out::SetGraphAxisProperties(IMapGraphView& V) {
  const std::string val = V.Option(mgoP1plot) ? Parnames[3] : Parnames[4];
  if (V.Option(mgoStdMap)) {
    const bool swap = V.Option(mgoSwapXY);
    V.SetXlabel(swap ? Parnames[2] : Parnames[1]);
    V.SetYlabel(swap ? Parnames[1] : Parnames[2]);
    ScaleXinYin(V);
  } else {
    ScaleCtable_to_XorYin(V, V.Option(mgoP1plot) ? Ctable1 : Ctable2, V.Option(mgoP1plot) ? 3 : 4,
                          val, Parnames[1], Parnames[2]);
  }
}

void TMap2in_2out::DrawMap(IMapGraphView& V) {
  V.SetPlotCaptions(Parnames[3], Parnames[4], "Both");
  if (!MapLoaded || Nrows < 1 || Ncols < 1) return;
  if (V.Option(mgoStdMap)) {
    if (V.Option(mgoP1plot))
      DrawCtableContours(V, Ctable1, 3);
    else if (V.Option(mgoP2plot))
      DrawCtableContours(V, Ctable2, 4);
    else {
      DrawCtableContours(V, Ctable1, 3);
      DrawCtableContours(V, Ctable2, 4);
    }
    if (Calc_XYgraph_in_std_map(V, Xindesign, Yindesign))
      V.PositionDesignPointShape(V.Xgraph, V.Ygraph);
  } else if (V.Option(mgoP1plot)) {
    DrawCtable_to_XorYin(V, Ctable1, 3, 0.5);
  } else {
    DrawCtable_to_XorYin(V, Ctable2, 4, 0.5);
  }
}

std::string TMap2in_2out::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  double o1, o2;
  if (!Out2(Xindesign, Yindesign, "Map " + MapFilename, o1, o2)) return "";
  return Parnames[3] + "=" + G5(FScale(3, o1)) + " " + Parnames[4] + "=" + G5(FScale(4, o2));
}

void TMap2in_2out::DrawCurveName(IMapGraphView& V) {
  V.Draw_Text_u(V.Xgraph, V.Ygraph, 2, -1.5, V.Option(mgoP1plot) ? Parnames[3] : Parnames[4]);
  CurveNameDrawn = true;
}

std::string TMap2in_3out::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  double o1, o2, o3;
  if (!Out3(Xindesign, Yindesign, "Map " + MapFilename, o1, o2, o3)) return "";
  return Parnames[3] + "=" + G5(FScale(3, o1)) + " " + Parnames[4] + "=" + G5(FScale(4, o2)) + " " +
         Parnames[5] + "=" + G5(FScale(5, o3));
}

// ---- turbomachinery and propeller ---------------------------------------------------------

bool TMap2in_3out::TurboXYgraph(IMapGraphView& V, double Xmapin, double Ymapin) {
  double o1, o2, o3;
  if (!Out3(Xmapin, Ymapin, "Map " + MapFilename, o1, o2, o3)) return false;
  if (Maptype == mtTurbine) {
    V.Xgraph = FScale(5, o3);
    V.Ygraph = FScale(3, o1);
  } else {
    V.Xgraph = FScale(3, o1);
    V.Ygraph = FScale(5, o3);
  }
  return true;
}

void TMap2in_3out::TurboGridPointGraph(IMapGraphView&, int32_t r, int32_t c, double& X, double& Y) {
  X = FScale(XaxisPar(), XaxisTable()[r][c]);
  Y = FScale(YaxisPar(), YaxisTable()[r][c]);
}

void TMap2in_3out::TurboAxisProperties(IMapGraphView& V) {
  const bool prop = Maptype == mtPropeller;
  const std::string unit = V.Option(mgoScaleToModel) ? V.MassFlowUnitLabel() : "";
  const std::string wc = "Wc " + unit;
  if (V.Option(mgoStdMap)) {
    if (prop) {
      V.SetXlabel("J");
      V.SetYlabel("CPW");
    } else if (Maptype == mtTurbine) {
      V.SetXlabel("PR");
      V.SetYlabel(wc);
    } else {
      V.SetXlabel(wc);
      V.SetYlabel("PR");
    }
    if (Nrows < 1 || Ncols < 1) return;
    double mn, mx;
    if (V.Xautosc()) {
      GetCrosstableMinMax(XaxisTable(), mn, mx);
      V.AutoXorYAxis(false, FScale(XaxisPar(), mn), FScale(XaxisPar(), mx));
    }
    if (V.Y1autosc()) {
      GetCrosstableMinMax(YaxisTable(), mn, mx);
      V.AutoXorYAxis(true, FScale(YaxisPar(), mn), FScale(YaxisPar(), mx));
    }
    return;
  }
  const std::string xname = prop ? "BetaMap" : "Beta";
  const std::string yname = prop ? "PropBeta" : "Nc";
  if (V.Option(mgoP1plot))
    ScaleCtable_to_XorYin(V, Ctable1, 3, prop ? "Jcorr" : wc, xname, yname);
  else if (V.Option(mgoP2plot))
    ScaleCtable_to_XorYin(V, Ctable2, 4, "Eta", xname, yname);
  else
    ScaleCtable_to_XorYin(V, Ctable3, 5, prop ? "CPW" : "PR", xname, yname);
}

void TMap2in_3out::TurboDrawMap(IMapGraphView& V) {
  if (!MapLoaded || Nrows < 1 || Ncols < 1) return;
  if (V.Option(mgoStdMap)) {
    DrawStandardMap(V);
    if (V.Option(mgoDrawEffyCurves)) DrawCtableContours(V, Ctable2, 4);
  } else if (V.Option(mgoP1plot)) {
    DrawCtable_to_XorYin(V, Ctable1, 3, 0.5);
  } else if (V.Option(mgoP2plot)) {
    DrawCtable_to_XorYin(V, Ctable2, 4, 0.5);
  } else {
    DrawCtable_to_XorYin(V, Ctable3, 5, 0.5);
  }
}

bool TMap2in_3out::DrawMapLineSegment(IMapGraphView& V, double B1, double B2, double Row) {
  if (B1 > B2) return true;
  if (!Calc_XYgraph_in_std_map(V, B1, Row)) return false;
  const double x1 = V.Xgraph, y1 = V.Ygraph;
  if (!Calc_XYgraph_in_std_map(V, B2, Row)) return false;
  V.User_move_to(x1, y1);
  V.User_line_to(V.Xgraph, V.Ygraph);
  return true;
}

void TMap2in_3out::LabelSpeedLine(IMapGraphView& V, int32_t p, const std::string& S,
                                  const std::string& Name) {
  // A place is a point of the line and the text's position there. At the
  // line's first point: below it, where a compressor's lines lie apart, or
  // left of it, where a turbine's lines come in one above the other (below
  // them the next line's label would sit); then beside the last point and
  // the points between. The first place where the value covers no label
  // drawn before is taken (the first of all when none is free).
  struct TPlace {
    int32_t Col;
    double Hor, Ver;
  };
  std::vector<TPlace> places;
  if (Maptype == mtTurbine)
    places.push_back({1, 1.3, 0});
  else
    places.push_back({1, 0, 1.1});
  for (int32_t j = Ncols; j >= 2; --j) {
    places.push_back({j, -1.3, 0});
    places.push_back({j, 0, -1.1});
  }
  const TPlace* chosen = nullptr;
  double x = 0, y = 0;
  for (const TPlace& at : places) {
    if (!Calc_XYgraph_in_std_map(V, Xin[at.Col], Yin[p])) continue;
    const bool free = V.TextFree(V.Xgraph, V.Ygraph, at.Hor, at.Ver, S);
    if (chosen && !free) continue;
    chosen = &at;
    x = V.Xgraph;
    y = V.Ygraph;
    if (free) break;
  }
  if (!chosen) return;
  const double hor = chosen->Hor, ver = chosen->Ver;
  V.Draw_Text_u(x, y, hor, ver, S);
  if (Name.empty()) return;
  // The name of the values: after a value beside the line (away from it,
  // one "H" apart), where the next line's value does not go, else below the
  // value, else above it.
  std::vector<std::pair<double, double>> spots;
  if (TCanvas* c = V.Canvas(); c && std::fabs(hor) > 1) {
    const double w = double(c->TextWidth(S)) / std::max(1, c->TextWidth("H"));
    spots.push_back({hor > 0 ? hor + 1 + w : hor - 1 - w, ver});
  }
  spots.push_back({hor, ver >= 1 ? ver + 1.3 : 1.6});
  spots.push_back({hor, ver >= 1 ? -1.1 : -1.6});
  for (const auto& [h, v] : spots)
    if (V.TextFree(x, y, h, v, Name)) {
      V.Draw_Text_u(x, y, h, v, Name);
      return;
    }
  V.Draw_Text_u(x, y, spots.front().first, spots.front().second, Name);
}

void TMap2in_3out::DrawStandardMap(IMapGraphView& V) {
  V.DefaultStyle();
  const bool compressor = Maptype == mtCompressor;
  const bool prop = Maptype == mtPropeller;
  auto* cm = compressor ? dynamic_cast<TCompressorMap*>(this) : nullptr;
  TCanvas* canvas = V.Canvas();
  const bool outside = V.Option(mgoDrawOutsideLimits);
  for (int32_t p = 1; p <= Nrows; ++p) {
    V.DefaultStyle();
    if (!DrawMapLineSegment(V, Xin[1], Xin[1], Yin[p])) return;
    if (V.Option(mgoDrawCurveValues)) {
      // A turbine's speed lines, as a compressor's, are labelled with their
      // relative speed, not with the scaled one (digits no one reads).
      const std::string s =
          prop ? FormatFloat("######0.#", SFmg[2] * Yin[p]) : FormatFloat("######0.###", Yin[p]);
      LabelSpeedLine(V, p, s, p == Nrows / 2 ? (prop ? "Pitch Angle" : "Nc") : "");
    }
    V.InSideStyle();
    for (int32_t j = 2; j <= Ncols; ++j) {
      bool ok = true;
      if (!cm) {
        ok = DrawMapLineSegment(V, Xin[j - 1], Xin[j], Yin[p]);
      } else {
        // The speed line ends at the surge line; beyond it only in the
        // outside style, when asked for.
        const double s = cm->Beta_stall[p];
        if (s > Xin[j]) {
          ok = DrawMapLineSegment(V, Xin[j - 1], Xin[j], Yin[p]);
        } else if (s > Xin[j - 1]) {
          ok = DrawMapLineSegment(V, Xin[j - 1], s, Yin[p]);
          if (ok && outside) {
            V.OutSideStyle();
            ok = DrawMapLineSegment(V, s, Xin[j], Yin[p]);
            V.InSideStyle();
          }
        } else if (outside) {
          V.OutSideStyle();
          ok = DrawMapLineSegment(V, Xin[j - 1], Xin[j], Yin[p]);
          V.InSideStyle();
        }
      }
      if (!ok) return;
    }
  }
  if (V.Option(mgoDrawBetalines)) {
    V.DefaultStyle();
    for (int32_t j = 1; j <= Ncols; ++j) {
      for (int32_t p = 1; p <= Nrows; ++p) {
        if (!Calc_XYgraph_in_std_map(V, Xin[j], Yin[p])) return;
        if (p == 1)
          V.User_move_to(V.Xgraph, V.Ygraph);
        else
          V.User_line_to(V.Xgraph, V.Ygraph);
      }
      if (V.Option(mgoDrawBetaValues)) {
        const std::string s = FormatFloat("###0.#####", Xin[j]);
        V.Draw_Text_u(V.Xgraph, V.Ygraph, -1.5, 0, s);
        if (j == Ncols / 2 && canvas) {
          // The value starts half an "H" right of the point; the name one
          // "H" after the value's end.
          const int32_t dx = canvas->TextWidth(s) +
                             static_cast<int32_t>(std::lround(1.5 * canvas->TextWidth("H")));
          V.Draw_Text_u(V.FUX(V.FpixX(V.Xgraph) + dx), V.Ygraph, -1, 0, prop ? "BetaMap" : "Beta");
        }
      }
    }
  }
  if (cm && V.Option(mgoDrawLimits)) {
    V.LimitStyle();
    for (int32_t k = 1; k <= Nrows; ++k) {
      const double x = FScale(3, cm->Wc_stall[k]), y = FScale(5, cm->PR_stall[k]);
      if (k == 1)
        V.User_move_to(x, y);
      else
        V.User_line_to(x, y);
    }
    V.DefaultStyle();
  }
  if (Calc_XYgraph_in_std_map(V, Xindesign, Yindesign))
    V.PositionDesignPointShape(V.Xgraph, V.Ygraph);
}

bool TMap2in_3out::TurboResetDesignPoint(IMapGraphView& V, int32_t X, int32_t Y) {
  if (!V.Option(mgoStdMap) || !MapLoaded) return false;
  const double xu = FUnScale(XaxisPar(), V.FUX(X));
  const double yu = FUnScale(YaxisPar(), V.FUY(Y));
  double bx = Xindesign, by = Yindesign;
  if (!GetXinYin_from_graph_with_Ctable_vals_on_axes(V, xu, yu, XaxisTable(), YaxisTable(), bx, by,
                                                     XaxisPar(), YaxisPar()))
    return Maptype == mtPropeller;
  Xindesign = bx;
  Yindesign = by;
  return true;
}

void TMap2in_3out::TurboDrawCurveName(IMapGraphView& V) {
  // The Greek eta, drawn as the character in the graph's own font.
  TCanvas* canvas = V.Canvas();
  if (canvas) {
    const int32_t size = canvas->Font()->Size();
    canvas->Font()->SetSize(static_cast<int32_t>(std::lround(size * 1.8)));
    V.Draw_Text_u(V.Xgraph, V.Ygraph, 2, -1.5, "\xCE\xB7");
    canvas->Font()->SetSize(size);
  }
  CurveNameDrawn = true;
}

std::string TTurbCompMap::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  double o1, o2, o3;
  if (!Out3(Xindesign, Yindesign, "Map " + MapFilename, o1, o2, o3)) return "";
  return " Wc=" + G5(FScale(3, o1)) + " ETA=" + G5(FScale(4, o2)) + " PR=" + G5(FScale(5, o3));
}

std::string TPropellerMap::ExtraStatusString(IMapGraphView& V) {
  if (!V.MarkerVisible() || !MapLoaded) return "";
  double o1, o2, o3;
  if (!Out3(Xindesign, Yindesign, "Map " + MapFilename, o1, o2, o3)) return "";
  return " J=" + G5(FScale(3, o1)) + " ETA=" + G5(FScale(4, o2)) + " CPW=" + G5(FScale(5, o3));
}

bool TTurbCompMap::Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin) {
  return TurboXYgraph(V, Xmapin, Ymapin);
}
bool TPropellerMap::Calc_XYgraph_in_std_map(IMapGraphView& V, double Xmapin, double Ymapin) {
  return TurboXYgraph(V, Xmapin, Ymapin);
}
void TTurbCompMap::GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y) {
  TurboGridPointGraph(V, r, c, X, Y);
}
void TPropellerMap::GridPointGraph(IMapGraphView& V, int32_t r, int32_t c, double& X, double& Y) {
  TurboGridPointGraph(V, r, c, X, Y);
}
void TTurbCompMap::SetGraphAxisProperties(IMapGraphView& V) {
  TurboAxisProperties(V);
}
void TPropellerMap::SetGraphAxisProperties(IMapGraphView& V) {
  TurboAxisProperties(V);
}
void TTurbCompMap::DrawMap(IMapGraphView& V) {
  if (Nrows == 0 || Ncols == 0) return;
  TurboDrawMap(V);
}
void TPropellerMap::DrawMap(IMapGraphView& V) {
  TurboDrawMap(V);
}
bool TTurbCompMap::ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) {
  return TurboResetDesignPoint(V, X, Y);
}
bool TPropellerMap::ResetDesignPointFromScreen(IMapGraphView& V, int32_t X, int32_t Y) {
  return TurboResetDesignPoint(V, X, Y);
}
void TTurbCompMap::DrawCurveName(IMapGraphView& V) {
  TurboDrawCurveName(V);
}
void TPropellerMap::DrawCurveName(IMapGraphView& V) {
  TurboDrawCurveName(V);
}
