// Map lookups: argument search, linear and quadratic interpolation with the
// end intervals extended, the two- and three-table lookups on one search,
// the propeller's inverse lookup of map beta from the advance ratio, the
// compressor's surge line and surge margin and the turbine's pressure-ratio
// table. These run several times per component per evaluation pass: they
// allocate nothing, and every result that is no finite number fails the
// lookup instead of reaching the model.
#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "source/maps/maphnd.h"

void FindMapArgIndex(const double* a, int32_t n, int32_t& i, double& f, double x) {
  if (n <= 1) {
    i = 1;
    f = 0;
    return;
  }
  int32_t k = 2;
  while (k < n && !(x <= a[k]))
    ++k;
  i = k - 1;
  f = (x - a[i]) / (a[i + 1] - a[i]);
}

double InterpolateMapRow(const double* v, int32_t i, double f) {
  if (f == 0) return v[i];
  return v[i] + f * (v[i + 1] - v[i]);
}

namespace {

// The parabola through (xs[k], ys[k]), k = 0..2, at x.
inline double Parabola(const double* xs, const double* ys, double x) {
  double a, b, c;
  QuadraticCoefficients(a, b, c, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]);
  return a * x * x + b * x + c;
}

// The weights w of the parabola through three distinct arguments xs at x:
// its value is w0 y0 + w1 y1 + w2 y2 for any values y. One set serves every
// row and table of a lookup. False when two arguments (nearly) coincide.
inline bool ParabolaWeights(const double* xs, double x, double* w) {
  const double d01 = xs[0] - xs[1], d02 = xs[0] - xs[2], d12 = xs[1] - xs[2];
  if (!(std::abs(d01) >= 1e-14 && std::abs(d02) >= 1e-14 && std::abs(d12) >= 1e-14)) return false;
  const double e0 = x - xs[0], e1 = x - xs[1], e2 = x - xs[2];
  w[0] = e1 * e2 / (d01 * d02);
  w[1] = -e0 * e2 / (d01 * d12);
  w[2] = e0 * e1 / (d02 * d12);
  return true;
}

} // namespace

// ---- 1-D table ------------------------------------------------------------------------------

bool TMap1in_1out::Out1(double Invalue, const std::string& IDstr, double& O1) {
  CheckandAbortIfNotLoaded();
  NoteRead(Invalue, NAN);
  if (InterpolationType == itQuadratic && Nrows > 2) return Outquad(Invalue, IDstr, O1);
  int32_t i;
  double f;
  FindMapArgIndex(InC1.data(), Nrows, i, f, Invalue);
  const double o = InterpolateMapRow(OutC1.data(), i, f);
  if (!std::isfinite(o)) {
    LookupError("Error interpolating in Map ", IDstr);
    return false;
  }
  O1 = o;
  return true;
}

bool TMap1in_1out::Outquad(double Invalue, const std::string& IDstr, double& O1) {
  // (Out1, its only caller, has noted the read.)
  CheckandAbortIfNotLoaded();
  if (Nrows < 3) {
    // No three points for a parabola: the straight line.
    const TInterpolationType keep = InterpolationType;
    InterpolationType = itLinear;
    const bool ok = Out1(Invalue, IDstr, O1);
    InterpolationType = keep;
    return ok;
  }
  int32_t i;
  double f;
  FindMapArgIndex(InC1.data(), Nrows, i, f, Invalue);
  i = std::clamp(i, 2, Nrows - 1);
  const double o = Parabola(&InC1[i - 1], &OutC1[i - 1], Invalue);
  if (!std::isfinite(o)) {
    LookupError("Error interpolating in Map ", IDstr);
    return false;
  }
  O1 = o;
  return true;
}

// ---- cross tables ---------------------------------------------------------------------------

double TMap2in_1out::QuadAt(const double* xs, const double* ys, double x) const {
  return Parabola(xs, ys, x);
}

bool TMap2in_1out::Out1(double X, double Y, const std::string& IDstr, double& O1) {
  CheckandAbortIfNotLoaded();
  NoteRead(X, Y);
  FindMapArgIndex(Xin.data(), Ncols, xindex, Fintpx, X);
  FindMapArgIndex(Yin.data(), Nrows, yindex, Fintpy, Y);
  return CtableOut(X, Y, Ctable1, IDstr, O1);
}

bool TMap2in_1out::CtableOut(double X, double Y, const TCrossTable& C, const std::string& IDstr,
                             double& O) {
  double o;
  if (InterpolationType == itQuadratic && Nrows >= 3 && Ncols >= 3) {
    xindex = std::clamp(xindex, 2, Ncols - 1);
    yindex = std::clamp(yindex, 2, Nrows - 1);
    double v[3], wx[3], wy[3];
    if (ParabolaWeights(&Xin[xindex - 1], X, wx) && ParabolaWeights(&Yin[yindex - 1], Y, wy)) {
      for (int k = 0; k < 3; ++k) {
        const double* row = &C[yindex - 1 + k][xindex - 1];
        v[k] = wx[0] * row[0] + wx[1] * row[1] + wx[2] * row[2];
      }
      o = wy[0] * v[0] + wy[1] * v[1] + wy[2] * v[2];
    } else {
      // Coinciding arguments: the parabola degrades to the line through the
      // distinct points.
      for (int k = 0; k < 3; ++k)
        v[k] = QuadAt(&Xin[xindex - 1], &C[yindex - 1 + k][xindex - 1], X);
      o = QuadAt(&Yin[yindex - 1], v, Y);
    }
  } else {
    valy1 = InterpolateMapRow(C[yindex].data(), xindex, Fintpx);
    // A single row has no neighbour to read.
    valy2 = Nrows < 2 ? valy1 : InterpolateMapRow(C[yindex + 1].data(), xindex, Fintpx);
    o = Fintpy == 0 ? valy1 : valy1 + (valy2 - valy1) * Fintpy;
  }
  if (!std::isfinite(o)) {
    LookupError("Error interpolating in Map ", IDstr);
    return false;
  }
  O = o;
  return true;
}

bool TMap2in_2out::Out2(double X, double Y, const std::string& IDstr, double& aO1, double& aO2) {
  CheckandAbortIfNotLoaded();
  if (!Out1(X, Y, IDstr, aO1)) return false;
  return CtableOut(X, Y, Ctable2, IDstr, aO2);
}

bool TMap2in_3out::Out3(double X, double Y, const std::string& IDstr, double& aO1, double& aO2,
                        double& aO3) {
  if (!Out2(X, Y, IDstr, aO1, aO2)) return false;
  return CtableOut(X, Y, Ctable3, IDstr, aO3);
}

// ---- propeller --------------------------------------------------------------------------------

bool TPropellerMap::FindMapBeta_for_given_PropPitchAngle_and_J(double PitchAnglein, double Jin,
                                                               double& OutputMapBeta) {
  FindMapArgIndex(Yin.data(), Nrows, yindex, Fintpy, PitchAnglein);
  // Map beta lies between two beta columns: one column has no interval.
  if (Ncols < 2) {
    LookupError("Error interpolating in Propeller Map ", IDstring);
    return false;
  }
  TRowarray Jrow;
  for (int32_t k = 1; k <= Ncols; ++k) {
    const double j1 = Ctable1[yindex][k];
    Jrow[k] = (Nrows < 2 || Fintpy == 0) ? j1 : j1 + (Ctable1[yindex + 1][k] - j1) * Fintpy;
  }
  int32_t k = 2;
  while (k < Ncols && Jin < Jrow[k]) {
    if (Jrow[k - 1] < Jrow[k]) {
      MessageDlg("Error interpolating in Propeller Map " + MapFilename + "\r" + " in " + IDstring +
                     "\r\n" + "J table row not decending",
                 mtError, {mbOK, mbHelp}, 0);
      return false;
    }
    ++k;
  }
  xindex = k - 1;
  Fintpx = (Jin - Jrow[k - 1]) / (Jrow[k] - Jrow[k - 1]);
  const double beta = Xin[k - 1] + Fintpx * (Xin[k] - Xin[k - 1]);
  if (!std::isfinite(beta)) {
    LookupError("Error interpolating in Propeller Map ", IDstring);
    return false;
  }
  OutputMapBeta = beta;
  return true;
}

bool TPropellerMap::Out3for_given_PropPitchAngle_and_J(double PitchAnglein, double Jin,
                                                       const std::string& IDstr, double& BetaMapOut,
                                                       double& Etaout, double& CPWout) {
  CheckandAbortIfNotLoaded();
  if (!FindMapBeta_for_given_PropPitchAngle_and_J(PitchAnglein, Jin, BetaMapOut)) return false;
  double J = 0;
  if (!Out3(BetaMapOut, PitchAnglein, IDstr, J, Etaout, CPWout)) return false;
  if (std::abs(Jin - J) > 1e-9) {
    MessageDlg("Error interpolating in Propeller Map " + MapFilename + "\r" + " in " + IDstring +
                   "\r\n" + "Jin<>Jout",
               mtError, {mbOK, mbHelp}, 0);
    return false;
  }
  return true;
}

bool TPropellerMap::GetStaticCondOut(double Invalue, const std::string& IDstr, double& O1) {
  int32_t i;
  double f;
  FindMapArgIndex(Cp_static.data(), Nrows, i, f, Invalue);
  const double o = InterpolateMapRow(CfCp_static.data(), i, f);
  if (!std::isfinite(o)) {
    LookupError("Error interpolating in Static Performance Map ", IDstr);
    return false;
  }
  O1 = o;
  return true;
}

// ---- compressor surge line ----------------------------------------------------------------------

void TCompressorMap::CalcBetaStall() {
  if (Ncols < 2) return;
  TColarray& stall = Beta_stall.Writable();
  for (int32_t r = 1; r <= Nrows; ++r) {
    const TRowarray& Wc = Ctable1[r];
    const TRowarray& PR = Ctable3[r];
    int32_t c = 2;
    while (c < Ncols && !(Wc[c] < Wc_stall[r] || std::isnan(Wc[c])))
      ++c;
    double beta;
    if (std::abs(Wc[c] - Wc[c - 1]) >= 1e-15) {
      beta = Xin[c - 1] + (Wc_stall[r] - Wc[c - 1]) / (Wc[c] - Wc[c - 1]) * (Xin[c] - Xin[c - 1]);
    } else {
      int32_t k = 2;
      while (k < Ncols && !(PR[k] > PR_stall[r]))
        ++k;
      c = k;
      beta = std::abs(PR[k] - PR[k - 1]) < 1e-15
                 ? NAN
                 : Xin[k - 1] +
                       (PR_stall[r] - PR[k - 1]) / (PR[k] - PR[k - 1]) * (Xin[k] - Xin[k - 1]);
    }
    if (!std::isfinite(beta)) {
      // Neither flow nor pressure ratio changes there: the surge point
      // cannot be placed between the columns; the nearer one stands in.
      LookupError("Error interpolating in Map ", IDstring);
      beta = Xin[c - 1];
    }
    stall[r] = beta;
  }
}

double TCompressorMap::SurgeMargin(double AWc, double APR) {
  if (Nrows < 2) {
    LookupError("Error interpolating in Map ", IDstring);
    return 0;
  }
  int32_t k;
  if (AWc < Wc_stall[1]) {
    k = 1;
  } else if (!(AWc <= Wc_stall[Nrows])) {
    k = Nrows - 1;
  } else {
    k = 1;
    while (k < Nrows - 1 && !(Wc_stall[k] <= AWc && AWc <= Wc_stall[k + 1]))
      ++k;
  }
  const double dW = Wc_stall[k + 1] - Wc_stall[k];
  const double PRsurge = PR_stall[k] + (PR_stall[k + 1] - PR_stall[k]) / dW * (AWc - Wc_stall[k]);
  const double sm = (PRsurge - APR) * 100 / APR;
  if (std::abs(dW) < 1e-15 || std::abs(APR) < 1e-15 || !std::isfinite(sm)) {
    LookupError("Error interpolating in Map ", IDstring);
    return 0;
  }
  return sm;
}

// ---- turbine pressure ratio -------------------------------------------------------------------

void TTurbineMap::BuildPRTable() {
  TCrossTable& pr = Ctable3.Writable();
  for (int32_t r = 1; r <= Nrows; ++r)
    for (int32_t c = 1; c <= Ncols; ++c)
      pr[r][c] = PRmin_vals[r] + (PRmax_vals[r] - PRmin_vals[r]) * Xin[c];
}
