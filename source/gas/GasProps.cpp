// Gas properties: species polynomials, mixture sums, viscosity, water
// condensation and the temperature inversions.
//
// The hot path: every mixture routine first sums the present species'
// pre-scaled coefficients (R/M times the polynomial coefficients, one row per
// property and range, computed at compile time from ThermoData.h) weighted by
// their mass fractions, then evaluates one polynomial over temperature terms
// computed once. The inversions build those mixture coefficients once and
// evaluate only the polynomial at each step.
#include "source/gas/GasProps.h"

#include <algorithm>
#include <cmath>

#include "platform/Startup.h"
#include "source/gas/ThermoData.h"
#include "source/gas/GasErrors.h"
#include "source/gas/PropertyMemo.h"

double GlobalCxHyOzCp = 0;
double GlobalCxHyOzMolemass = 1;

namespace {

constexpr double kPresent = 1e-15; // a fraction counts only above this
constexpr double kAllLiquid = 0.999999999999999;
constexpr double kSplitT = 1000; // the two coefficient ranges meet here
constexpr double kPref = 101325; // entropy reference pressure

// Term layouts of the three polynomials (8 terms each).
// Cp: T^-2, T^-1, 1, T, T^2, T^3, T^4, (unused)
// H:  T^-1, ln T, 1, T, T^2, T^3, T^4, T^5
// S:  T^-2, T^-1, ln T, 1, T, T^2, T^3, T^4
constexpr int kTerms = 8;
using TPoly = std::array<double, kTerms>;

struct TSpecieFit {
  TPoly Cp; // J/(kg K)
  TPoly H;  // J/kg
  TPoly S;  // J/(kg K), the standard entropy R/M * S0/R
};

constexpr TSpecieFit MakeFit(const TGasProperties& p, const TGasCoefArray& a) {
  const double r = Runiversal / p.Molemass;
  TSpecieFit f{};
  f.Cp = {r * a[0], r * a[1], r * a[2], r * a[3], r * a[4], r * a[5], r * a[6], 0};
  f.H = {r * -a[0],      r * a[1],       r * a[8],       r * a[2],
         r * (a[3] / 2), r * (a[4] / 3), r * (a[5] / 4), r * (a[6] / 5)};
  f.S = {r * (-a[0] / 2), r * -a[1],      r * a[2],       r * a[9],
         r * a[3],        r * (a[4] / 2), r * (a[5] / 3), r * (a[6] / 4)};
  return f;
}

// [range][species]: range 0 at T <= 1000 K, 1 above.
using TFitTable = std::array<std::array<TSpecieFit, GasSpecieCount>, 2>;
constexpr TFitTable MakeFitTable() {
  TFitTable t{};
  for (int i = 0; i < GasSpecieCount; ++i) {
    const TGasProperties& p = gasdata::kSpecieProperties[i];
    t[0][i] = MakeFit(p, p.Coefs_below1000);
    t[1][i] = MakeFit(p, p.Coefs_above1000);
  }
  return t;
}
constexpr TFitTable kFits = MakeFitTable();

// 1 / M of each species (the user fuel's is taken from the global).
constexpr std::array<double, GasSpecieCount> MakeInvMolemass() {
  std::array<double, GasSpecieCount> r{};
  for (int i = 0; i < GasSpecieCount; ++i)
    r[i] = 1 / gasdata::kSpecieProperties[i].Molemass;
  return r;
}
constexpr std::array<double, GasSpecieCount> kInvMolemass = MakeInvMolemass();

// GetR of standard dry air, summed as GetR sums it, so that StdAirR holds its
// value even before the start-up has run.
constexpr double MakeStdAirR() {
  double n = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol && StdAirComposition[i] > 1e-15) n += StdAirComposition[i] * kInvMolemass[i];
  return Runiversal * n; // no liquid water: the divisor 1 - m_H2Ol is 1
}

} // namespace

double StdAirR = MakeStdAirR();

namespace {

inline int RangeOf(double T) {
  return T > kSplitT ? 1 : 0;
}

// 1 / molar mass of species i as the property routines count it.
inline double InvMolemass(int i) {
  if (i != gtCxHyOz) return kInvMolemass[i];
  return GlobalCxHyOzMolemass > 0 ? 1 / GlobalCxHyOzMolemass : 0;
}

inline double Dot(const TPoly& c, const TPoly& t) {
  double s = 0;
  for (int k = 0; k < kTerms; ++k)
    s += c[k] * t[k];
  return s;
}

inline void Accumulate(TPoly& acc, double w, const TPoly& c) {
  for (int k = 0; k < kTerms; ++k)
    acc[k] += w * c[k];
}

inline TPoly CpTerms(double T) {
  const double r = 1 / T;
  const double T2 = T * T;
  return {r * r, r, 1, T, T2, T2 * T, T2 * T2, 0};
}
inline TPoly HTerms(double T) {
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return {1 / T, std::log(T), 1, T, T2, T2 * T, T4, T4 * T};
}
inline TPoly STerms(double T) {
  const double r = 1 / T;
  const double T2 = T * T;
  return {r * r, r, std::log(T), 1, T, T2, T2 * T, T2 * T2};
}

// Mixture coefficient sums over the present species, skipping liquid water
// when asked (gas phase only).
inline TPoly MixCp(const TGasComposition& m, int range, bool gasOnly) {
  TPoly acc{};
  const auto& fits = kFits[range];
  for (int i = 0; i < GasSpecieCount; ++i)
    if (m[i] > kPresent && !(gasOnly && i == gtH2Ol)) Accumulate(acc, m[i], fits[i].Cp);
  // The user fuel species has its Cp from the global.
  if (m[gtCxHyOz] > kPresent) acc[2] += m[gtCxHyOz] * GlobalCxHyOzCp;
  return acc;
}
inline TPoly MixH(const TGasComposition& m, int range) {
  TPoly acc{};
  const auto& fits = kFits[range];
  for (int i = 0; i < GasSpecieCount; ++i)
    if (m[i] > kPresent) Accumulate(acc, m[i], fits[i].H);
  return acc;
}

// Mass fraction of liquid water as the routines count it.
inline double LiquidFraction(const TGasComposition& m) {
  return m[gtH2Ol] > kPresent ? m[gtH2Ol] : 0;
}

// The parts of GetS: S(T) = Dot(mixture S coefficients, STerms(T)) + constant,
// the constant being the mixing and pressure terms, which do not depend on T.
struct TEntropyParts {
  std::array<TPoly, 2> Coefs{}; // per range: sum of m_i R/M_i S0_i/R = R n_i S0_i/R
  double Const = 0;
};
TEntropyParts EntropyParts(const TGasComposition& m, double P, bool bothRanges, int range) {
  TEntropyParts e;
  TGasComposition n{};
  double total = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (m[i] <= kPresent) continue;
    n[i] = m[i] * InvMolemass(i);
    total += n[i];
  }
  if (total <= 0) return e;
  const double xl = n[gtH2Ol] / total;
  const double xgas = 1 - xl;
  double mixing = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (m[i] <= kPresent) continue;
    // R n x_i S0_i/R = m_i R/M_i S0_i/R. (The user fuel's fit is zero: only
    // its mixing term counts.)
    for (int r = 0; r < 2; ++r)
      if (bothRanges || r == range) Accumulate(e.Coefs[r], m[i], kFits[r][i].S);
    if (i == gtH2Ol) continue;
    const double x = n[i] / total;
    if (x > 0) mixing += x * std::log(x / xgas);
  }
  double pressure = 0;
  if (xgas > 0) pressure = xgas * std::log(P / kPref);
  e.Const = Runiversal * total * (-mixing - pressure);
  return e;
}

// The secant inversion shared by GetT and GetTfromS. f(T) is the residual,
// scale(T) the magnitude it is judged against and slope(T) its derivative.
//
// A small step stands for convergence only when the residual is also worth at
// most 1 K (|f| <= slope x 1 K): where the mixture's enthalpy is very steep (a
// liquid-water fit far outside its range) the secant can stall, creeping by
// hundredths of a kelvin while the residual is worth thousands; that is a
// failure, not a result.
template <class F, class Scale, class Slope>
bool SecantInverse(F f, Scale scale, Slope slope, double f150, double& T, double Acc,
                   const char* name, const std::string& Location) {
  auto within1K = [&](double t, double ft) { return std::fabs(ft) <= slope(t); };
  // The first point, 150 K, counts as the newer one: the second step then
  // takes the secant through 150 K and the first estimate, which brackets the
  // root for the concave entropy, where 2070 K and the first estimate do not.
  double T2 = 2070, f2 = f(T2);
  double T1 = 150, f1 = f150;
  double Tnew = T1, fnew = f1, lastStep = INFINITY;
  bool sound = std::isfinite(f1) && std::isfinite(f2);
  for (int step = 0; sound && step < 121; ++step) {
    const double den = f1 - f2;
    if (den == 0) break; // no secant through two equal residuals
    Tnew = T1 - (T1 - T2) * f1 / den;
    fnew = f(Tnew);
    T = Tnew;
    lastStep = std::fabs(Tnew - T1);
    if (!std::isfinite(fnew)) {
      sound = false;
      break;
    }
    const double sc = scale(Tnew);
    if ((sc > 0 && std::fabs(fnew) / sc < 0.01 * Acc) ||
        (lastStep < 10 * Acc && within1K(Tnew, fnew)))
      return true;
    T2 = T1;
    f2 = f1;
    T1 = Tnew;
    f1 = fnew;
  }
  T = Tnew;
  if (sound) {
    const double sc = scale(Tnew);
    if (std::fabs(fnew) <= 1e-4 * sc || (lastStep <= 1 && within1K(Tnew, fnew))) return true;
  }
  ReportGasMessage(gmError,
                   std::string("No convergence in ") + name + " iteration in\r\n" + Location, true,
                   81401);
  return false;
}

// Wilke's molar-mass factors, which depend only on the table: (Mj/Mi)^(1/4)
// and sqrt(2 Mj / (Mj + Mi)).
struct TWilkeTables {
  double Pow[GasSpecieCount][GasSpecieCount];
  double Root[GasSpecieCount][GasSpecieCount];
};
const TWilkeTables& WilkeTables() {
  static const TWilkeTables t = [] {
    TWilkeTables w{};
    for (int i = 0; i < GasSpecieCount; ++i)
      for (int j = 0; j < GasSpecieCount; ++j) {
        const double Mi = SpecieProperties[i].Molemass, Mj = SpecieProperties[j].Molemass;
        w.Pow[i][j] = std::pow(Mj / Mi, 0.25);
        w.Root[i][j] = std::sqrt(2 * Mj / (Mj + Mi));
      }
    return w;
  }();
  return t;
}

void InitGasProps() {
  GlobalCxHyOzCp = 0;
  GlobalCxHyOzMolemass = 1;
  StdAirR = GetR(StdAirComposition);
}

} // namespace

ZOL_UNIT_INIT("GasProps", zol::uoGas, InitGasProps, nullptr)

// ---- Species level ----

double SpecieCp(const TGasProperties& Props, double T) {
  const TGasCoefArray& a = T <= kSplitT ? Props.Coefs_below1000 : Props.Coefs_above1000;
  const double T2 = T * T;
  return Runiversal / Props.Molemass *
         (a[0] / T2 + a[1] / T + a[2] + a[3] * T + a[4] * T2 + a[5] * T2 * T + a[6] * T2 * T2 +
          a[7] * T2 * T2 * T);
}

double SpecieH(const TGasProperties& Props, double T) {
  const TGasCoefArray& a = T <= kSplitT ? Props.Coefs_below1000 : Props.Coefs_above1000;
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return Runiversal / Props.Molemass *
         (-a[0] / T + a[1] * std::log(T) + a[2] * T + a[3] * T2 / 2 + a[4] * T2 * T / 3 +
          a[5] * T4 / 4 + a[6] * T4 * T / 5 + a[7] * T4 * T2 / 6 + a[8]);
}

double SpecieDeltaH(const TGasProperties& Props, double T, double Tref) {
  return SpecieH(Props, T) - SpecieH(Props, Tref);
}

double SpecieSR(const TGasCoefArray& a, double T) {
  const double T2 = T * T;
  const double T4 = T2 * T2;
  return -a[0] / T2 / 2 - a[1] / T + a[2] * std::log(T) + a[3] * T + a[4] * T2 / 2 +
         a[5] * T2 * T / 3 + a[6] * T4 / 4 + a[7] * T4 * T / 5 + a[9];
}

double SpecieViscosity(const TVisCoefArray& v, double T) {
  return std::exp(v[0] * std::log(T) + v[1] / T + v[2] / (T * T) + v[3]);
}

double WilkePhi(double Mi, double Mj, double mui, double muj) {
  const double a = 1 + std::sqrt(mui / muj) * std::pow(Mj / Mi, 0.25);
  return 0.25 * (a * a) * std::sqrt(2 * Mj / (Mj + Mi));
}

// ---- Mixture level ----

double GetH(const TGasComposition& Composition, double T) {
  return Dot(MixH(Composition, RangeOf(T)), HTerms(T));
}

double GetCp(const TGasComposition& Composition, double T) {
  return Dot(MixCp(Composition, RangeOf(T), false), CpTerms(T));
}

double GetCpGas(const TGasComposition& Composition, double T) {
  const double ml = LiquidFraction(Composition);
  if (ml > kAllLiquid) return 0;
  return Dot(MixCp(Composition, RangeOf(T), true), CpTerms(T)) / (1 - ml);
}

double GetR(const TGasComposition& Composition) {
  const double ml = LiquidFraction(Composition);
  if (ml > kAllLiquid) return 0;
  double n = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol && Composition[i] > kPresent) n += Composition[i] * InvMolemass(i);
  return Runiversal * n / (1 - ml);
}

double GetGamma(const TGasComposition& Composition, double T) {
  const double cp = GetCpGas(Composition, T);
  if (std::fabs(cp) <= kPresent) return 0;
  return cp / (cp - GetR(Composition));
}

double GetSoundSpeed(const TGasComposition& Composition, double T) {
  return std::sqrt(GetGamma(Composition, T) * GetR(Composition) * T);
}

double GetS(const TGasComposition& Composition, TStatePoint State) {
  // Arguments: T, P and the user fuel's molar mass.
  thread_local TPropertyMemo<3, 1, 128> memo;
  TPropertyMemo<3, 1, 128>::TKey key;
  key.Args[0] = State.T;
  key.Args[1] = State.P;
  key.Args[2] = GlobalCxHyOzMolemass;
  key.Composition = Composition;
  if (const double* r = memo.Find(key)) return r[0];
  const int range = RangeOf(State.T);
  const TEntropyParts e = EntropyParts(Composition, State.P, false, range);
  const double S = Dot(e.Coefs[range], STerms(State.T)) + e.Const;
  memo.Store(key, {S});
  return S;
}

double CompositionHf(const TGasComposition& Composition) {
  double h = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (i == gtO2 || i == gtAr || i == gtH2 || i == gtCxHyOz || i == gtN2) continue;
    if (Composition[i] > kPresent)
      h += Composition[i] * SpecieProperties[i].Hformation / SpecieProperties[i].Molemass * 1000;
  }
  return h;
}

double CompositionDeltaH298(const TGasComposition& Composition, double T) {
  // The user fuel species has zero coefficients, so it drops out of both terms.
  // The reference enthalpy depends on the composition alone.
  constexpr double Tref = 298.15;
  thread_local TPropertyMemo<1, 1, 16> memo;
  TPropertyMemo<1, 1, 16>::TKey key;
  key.Args[0] = Tref;
  key.Composition = Composition;
  double h298;
  if (const double* r = memo.Find(key)) {
    h298 = r[0];
  } else {
    h298 = GetH(Composition, Tref);
    memo.Store(key, {h298});
  }
  return GetH(Composition, T) - h298;
}

double CompositionHsens(const TGasComposition& Composition, double T) {
  return GetCp(Composition, 298.15) * 298.15 + CompositionDeltaH298(Composition, T);
}

double FormationHeatBalance(const TGasComposition& Composition1,
                            const TGasComposition& Composition2, const TGasComposition& Product,
                            double W1, double W2) {
  return CompositionHf(Composition1) * W1 + CompositionHf(Composition2) * W2 -
         CompositionHf(Product) * (W1 + W2);
}

namespace {

double ComputeViscosity(const TGasComposition& Composition, double T);

} // namespace

double GetViscosity(const TGasComposition& Composition, double T) {
  // Arguments: T and the user fuel's molar mass.
  thread_local TPropertyMemo<2, 1> memo;
  TPropertyMemo<2, 1>::TKey key;
  key.Args[0] = T;
  key.Args[1] = GlobalCxHyOzMolemass;
  key.Composition = Composition;
  if (const double* r = memo.Find(key)) return r[0];
  const double mu = ComputeViscosity(Composition, T);
  memo.Store(key, {mu});
  return mu;
}

namespace {

double ComputeViscosity(const TGasComposition& Composition, double T) {
  if (LiquidFraction(Composition) > kAllLiquid) return 0;
  TGasComposition x;
  MassToMoleFractions(Composition, x, GlobalCxHyOzMolemass);
  // Liquid water is not part of the gas phase: renormalise over the gas and
  // leave it out of the mixing sums.
  const double xl = x[gtH2Ol];
  if (xl > kPresent)
    for (double& xi : x)
      xi /= (1 - xl);
  x[gtH2Ol] = 0;

  int present[GasSpecieCount];
  double mu[GasSpecieCount];
  int np = 0;
  const double lnT = std::log(T), invT = 1 / T, invT2 = 1 / (T * T);
  const bool low = T < kSplitT;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (!(x[i] > kPresent)) continue;
    const TVisCoefArray& v =
        low ? SpecieProperties[i].VisCoefs_below1000 : SpecieProperties[i].VisCoefs_above1000;
    mu[i] = std::exp(v[0] * lnT + v[1] * invT + v[2] * invT2 + v[3]);
    present[np++] = i;
  }
  const TWilkeTables& w = WilkeTables();
  const double Mfuel = GlobalCxHyOzMolemass;
  double sum = 0;
  for (int a = 0; a < np; ++a) {
    const int i = present[a];
    double den = x[i];
    for (int b = 0; b < np; ++b) {
      const int j = present[b];
      if (j == i) continue;
      double phi;
      if (i == gtCxHyOz || j == gtCxHyOz) {
        const double Mi = i == gtCxHyOz ? Mfuel : SpecieProperties[i].Molemass;
        const double Mj = j == gtCxHyOz ? Mfuel : SpecieProperties[j].Molemass;
        phi = WilkePhi(Mi, Mj, mu[i], mu[j]);
      } else {
        const double f = 1 + std::sqrt(mu[i] / mu[j]) * w.Pow[i][j];
        phi = 0.25 * (f * f) * w.Root[i][j];
      }
      den += x[j] * phi;
    }
    sum += x[i] * mu[i] * 1e-7 / den;
  }
  return sum;
}

} // namespace

namespace {
double ComputeRNI(const TGasComposition& Composition, TStatePoint State);
} // namespace

double GetRNI(const TGasComposition& Composition, TStatePoint State) {
  // Arguments: T, P and the user fuel's molar mass.
  thread_local TPropertyMemo<3, 1> memo;
  TPropertyMemo<3, 1>::TKey key;
  key.Args[0] = State.T;
  key.Args[1] = State.P;
  key.Args[2] = GlobalCxHyOzMolemass;
  key.Composition = Composition;
  if (const double* r = memo.Find(key)) return r[0];
  const double rni = ComputeRNI(Composition, State);
  memo.Store(key, {rni});
  return rni;
}

namespace {
double ComputeRNI(const TGasComposition& Composition, TStatePoint State) {
  const double mu = GetViscosity(Composition, State.T);
  if (mu < kPresent) return 0;
  const double RT = GetR(Composition) * State.T;
  if (!(RT > 0)) return 0;
  return State.P / kPref * std::sqrt(StdAirR * 288.15 / RT) * 1.7977237926e-5 / mu;
}
} // namespace

void SetSCpRNI(TGasconditions& State) {
  // Arguments: Tt, Pt and the user fuel's Cp and molar mass.
  thread_local TPropertyMemo<4, 3> memo;
  TPropertyMemo<4, 3>::TKey key;
  key.Args[0] = State.Tt;
  key.Args[1] = State.Pt;
  key.Args[2] = GlobalCxHyOzCp;
  key.Args[3] = GlobalCxHyOzMolemass;
  key.Composition = State.Composition;
  if (const double* r = memo.Find(key)) {
    State.S = r[0];
    State.Cp = r[1];
    State.RNI = r[2];
    return;
  }
  State.S = GetS(State.Composition, {.T = State.Tt, .P = State.Pt});
  State.Cp = GetCp(State.Composition, State.Tt);
  State.RNI = GetRNI(State.Composition, {.T = State.Tt, .P = State.Pt});
  memo.Store(key, {State.S, State.Cp, State.RNI});
}

double SaturationPressure(double T) {
  constexpr double kTiny = 2.2250738585072014e-308;
  constexpr double kHuge = 1.7976931348623157e308;
  const double den = T - 35.85;
  if (den == 0) return kTiny; // the exponent runs to minus infinity here
  const double e = 7.5 * (T - 273.15) / den;
  if (std::fabs(e) >= 200) return e <= 100 ? kTiny : kHuge;
  return 611 * std::pow(10.0, e);
}

void CondenseWater(const TGasComposition& Composition, TGasComposition& Result,
                   TStatePoint StaticState) {
  if (StaticState.T > 647.29) {
    // Above the critical point all water is vapour.
    TGasComposition m = Composition;
    m[gtH2Og] += m[gtH2Ol];
    m[gtH2Ol] = 0;
    Result = m;
    return;
  }
  // Without a pressure there is no gas phase to hold liquid: all vapour.
  const double xsat = StaticState.P > 0 ? SaturationPressure(StaticState.T) / StaticState.P : 1;
  TGasComposition x;
  MassToMoleFractions(Composition, x, GlobalCxHyOzMolemass);
  const double c = x[gtH2Og] + x[gtH2Ol];
  if (xsat >= c) {
    x[gtH2Og] = c;
    x[gtH2Ol] = 0;
  } else {
    // Condense until the vapour's share of the gas phase is the saturation ratio.
    x[gtH2Ol] = (c - xsat) / (1 - xsat);
    x[gtH2Og] = c - x[gtH2Ol];
  }
  MoleToMassFractions(x, Result, GlobalCxHyOzMolemass);
}

double DynamicPressure(const TGasComposition& Composition, double Mach, TStatePoint StaticState) {
  if (StaticState.T <= kPresent || StaticState.P <= kPresent) return 0;
  return 0.5 * GetGamma(Composition, StaticState.T) * StaticState.P * Mach * Mach;
}

// ---- Inversions ----

namespace {
bool ComputeT(const TGasComposition& Composition, double& T, const std::string& Location,
              TGetTArgs Args);
} // namespace

bool GetT(const TGasComposition& Composition, double& T, const std::string& Location,
          TGetTArgs Args) {
  // Arguments: H, Acc and the user fuel's Cp (through the Cp of the test).
  thread_local TPropertyMemo<3, 1> memo;
  TPropertyMemo<3, 1>::TKey key;
  key.Args[0] = Args.H;
  key.Args[1] = Args.Acc;
  key.Args[2] = GlobalCxHyOzCp;
  key.Composition = Composition;
  if (const double* r = memo.Find(key)) {
    T = r[0];
    return true;
  }
  if (!ComputeT(Composition, T, Location, Args)) return false;
  memo.Store(key, {T});
  return true;
}

namespace {
bool ComputeT(const TGasComposition& Composition, double& T, const std::string& Location,
              TGetTArgs Args) {
  const std::array<TPoly, 2> h = {MixH(Composition, 0), MixH(Composition, 1)};
  const std::array<TPoly, 2> cp = {MixCp(Composition, 0, false), MixCp(Composition, 1, false)};
  auto H = [&](double t) { return Dot(h[RangeOf(t)], HTerms(t)); };

  const double H150 = H(150);
  if (H150 > Args.H) {
    T = 150;
    return true;
  }
  if (Args.H > H(3000)) {
    T = 3000;
    return true;
  }
  // Judge the residual against max(|H|, Cp T): H itself crosses zero (air near
  // 302 K), where a relative test would divide by nothing.
  auto Cp = [&](double t) { return Dot(cp[RangeOf(t)], CpTerms(t)); };
  auto scale = [&](double t) { return std::max(std::fabs(Args.H), Cp(t) * t); };
  return SecantInverse([&](double t) { return H(t) - Args.H; }, scale, Cp, H150 - Args.H, T,
                       Args.Acc, "GetT", Location);
}
} // namespace

bool GetTfromS(const TGasComposition& Composition, double& T, const std::string& Location,
               TGetTfromSArgs Args) {
  const TEntropyParts e = EntropyParts(Composition, Args.P, true, 0);
  const std::array<TPoly, 2> cp = {MixCp(Composition, 0, false), MixCp(Composition, 1, false)};
  auto f = [&](double t) { return Dot(e.Coefs[RangeOf(t)], STerms(t)) + e.Const - Args.S; };
  // Judged against max(|S|, Cp) so that an entropy near zero cannot stall the test.
  auto Cp = [&](double t) { return Dot(cp[RangeOf(t)], CpTerms(t)); };
  auto scale = [&](double t) { return std::max(std::fabs(Args.S), Cp(t)); };
  auto slope = [&](double t) { return Cp(t) / t; }; // dS/dT
  return SecantInverse(f, scale, slope, f(150), T, Args.Acc, "GetTfromS", Location);
}
