// Equilibrium constants, equilibrium combustion products, dissociation of a
// gas state and the equilibrium of a flowing state.
#include "source/gas/Equilibrium.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/SysUtils.h"
#include "vcl/Numerics.h"
#include "source/gas/GasErrors.h"
#include "source/gas/PropertyMemo.h"

int32_t GlobalAFQUIRResult = 0;

// log10 K = c1/T^2 + c2/T + c3 ln(T)/T + c4 ln T + c5 + c6 T + c7 T^2 + c8 T^3 + c9 T^4
const std::array<TEquilibriumFit, 2 * EquilibriumReactionCount> EquilibriumConstantFits = {{
    // CO2 <=> CO + 1/2 O2
    {-11221.165, -13520.4682, -250.394267, 0.426542692, 3.23808544, -0.00185287263, 1.04516703e-06,
     -4.02441557e-10, 7.08427199e-14},
    {-37946.71, -12676.7003, -441.474279, -0.636255181, 9.9068863, 3.46890136e-05, 1.85350014e-09,
     -2.06867687e-13, -1.7514445e-18},
    // H2O <=> H2 + 1/2 O2
    {13709.5942, -14284.9697, 492.551408, 3.40592152, -20.096486, -0.00385933854, 1.77603209e-06,
     -6.51272722e-10, 1.13449577e-13},
    {-215655.412, -5856.7138, -1193.42655, -0.330447442, 6.61424513, -8.81235131e-05,
     1.44915089e-08, -8.91381504e-13, 1.74957708e-17},
    // O + H <=> OH
    {1293.05702, 22020.9038, 29.4088368, -0.614688505, -0.811294004, 0.000112017584,
     -1.48201337e-07, 9.64023942e-11, -2.12866206e-14},
    {164039.687, 17690.4709, 773.0022, -0.304371378, -3.99369983, 0.00012133883, -1.34986671e-08,
     1.06795717e-12, -3.97344332e-17},
    // 1/2 H2 <=> H
    {-4427.98273, -10654.514, -173.917252, -0.698063598, 7.1135748, 0.00137857485, -6.34650787e-07,
     2.17664804e-10, -3.65686068e-14},
    {-60876.2261, -10085.7722, -181.705611, 0.439736321, -0.1560594, -0.000135987942,
     1.35408133e-08, -1.07447455e-12, 3.91698637e-17},
    // 1/2 O2 <=> O
    {1992.15268, -13036.5299, 35.4524202, 0.610931013, -0.977585771, -0.000246087193,
     -5.5633251e-08, 6.02018338e-11, -1.47225448e-14},
    {169564.2, -17574.6185, 826.153432, 1.04548255, -5.11115218, -0.000230622936, 1.54184697e-08,
     -7.13217394e-13, 1.48133149e-17},
    // 1/2 N2 + O <=> NO
    {-3156.7586, 8458.86025, -79.8459385, -0.684503199, 2.29334803, 0.000126639069, 1.93158529e-07,
     -1.27536549e-10, 2.79125994e-14},
    {-72061.0225, 9675.00924, -243.134223, -0.398121319, 0.441304807, 8.02381938e-05,
     -5.74645376e-09, 1.77081539e-13, 2.92157405e-18},
    // N2 + O <=> N2O
    {6239.04495, 7705.8198, 183.655547, -0.87492865, -2.4585235, 0.0016815185, -6.70479935e-07,
     1.93480222e-10, -2.65608602e-14},
    {-109831.321, 10512.4658, -245.215312, -0.112292497, -6.37744385, 0.000109002308,
     -8.77921398e-09, 5.25807576e-13, -1.51225961e-17},
}};

namespace {

constexpr double kPresent = 1e-15;
constexpr int kHelpNoConvergence = 81401;
constexpr int kHelpO2TooSmallComb = 80001;
constexpr int kHelpNegativeO2 = 85512;
constexpr int kHelpO2TooSmallDiss = 85513;
constexpr double kPressureUnit = 100000; // the constants take bar

// The temperature terms of the fits, computed once per temperature.
using TFitTerms = std::array<double, 9>;
TFitTerms FitTerms(double T) {
  const double lnT = std::log(T);
  const double r = 1 / T;
  const double T2 = T * T;
  return {r * r, r, lnT * r, lnT, 1, T, T2, T2 * T, T2 * T2};
}
double Constant(const TEquilibriumFit& c, const TFitTerms& t) {
  double lg = 0;
  for (int k = 0; k < 9; ++k)
    lg += c[k] * t[k];
  return std::pow(10.0, lg);
}

// Temperature and pressure a model can work with.
bool ValidStatePoint(double T, double P) {
  return std::isfinite(T) && std::isfinite(P) && T > 0 && P > 0;
}

// The square root of x, the same bits as std::sqrt, without the library's
// errno path for negative x (the amounts here are never negative, and a NaN
// stays a NaN either way): the composition iteration takes six roots per
// evaluation.
inline double Sqrt(double x) {
#if defined(__x86_64__)
  double r;
  asm("sqrtsd %1, %0" : "=x"(r) : "x"(x));
  return r;
#else
  return std::sqrt(x);
#endif
}

// The positive root of a Y^2 + b Y - c = 0 (a > 0, b >= 0, c >= 0), in the
// form that loses no digits when b^2 dominates 4 a c.
inline double PositiveRoot(double a, double b, double c) {
  if (!(c > 0)) return 0;
  return 2 * c / (b + Sqrt(b * b + 4 * a * c));
}

// The O2 amount at which the line through (x1, y1) and (x2, y2) of the oxygen
// balance y(x) crosses y = x. NaN when the two points do not give a line.
inline double SecantCrossing(double x1, double y1, double x2, double y2) {
  const double s = (y2 - y1) / (x2 - x1);
  return (y1 - x1 * s) / (1 - s);
}

// Shows a failure message of the equilibrium routines when asked to.
void ShowIfSet(bool Show, const std::string& Message, int HelpContext) {
  if (Show && !Message.empty()) ReportGasMessage(gmWarning, Message, true, HelpContext);
}

// ---------------------------------------------------------------------------
// The twelve-species equilibrium, amounts per mole of reactants.

struct TEquilibriumSystem {
  // Atoms of the reactants and the argon.
  double C = 0, H = 0, O = 0, N = 0, Ar = 0;
  double Pbar = 0;
  double KCO2 = 0, KH2O = 0, KOH = 0, KH = 0, KO = 0, KNO = 0, KN2O = 0;
  // The amounts of the last evaluation and its total.
  double CO2 = 0, CO = 0, H2O = 0, H2 = 0, Oat = 0, Hat = 0, OH = 0, NO = 0, N2O = 0, N2 = 0;
  double Total = 0;

  // Every amount for the free O2 amount nO2 and the total n; returns the new
  // total.
  double Evaluate(double nO2, double n) {
    const double pO2 = nO2 * Pbar / n;
    const double sqrtpO2 = Sqrt(pO2);
    CO = C / (1 + sqrtpO2 / KCO2);
    CO2 = C - CO;
    Oat = KO * Sqrt(nO2 * n / Pbar);
    // Nitrogen: 2 N2 + NO + 2 N2O = N with N2 = Y^2.
    const double Pn = Pbar / n;
    const double sqrtPn = Sqrt(Pn);
    const double Y = PositiveRoot(2 + 2 * KN2O * Pn * Oat, KNO * sqrtPn * Oat, N);
    N2 = Y * Y;
    NO = KNO * sqrtPn * Oat * Y;
    N2O = KN2O * Pn * Oat * N2;
    // Hydrogen: 2 H2 + 2 H2O + H + OH = H with H2 = Z^2.
    const double g = sqrtpO2 / KH2O;
    const double h = KH * Sqrt(n / Pbar);
    const double Z = PositiveRoot(2 * g + 2, h + KOH * Pn * Oat * h, H);
    H2 = Z * Z;
    Hat = h * Z;
    OH = KOH * Pn * Oat * Hat;
    H2O = g * H2;
    Total = CO2 + CO + nO2 + Ar + H2O + H2 + Oat + Hat + OH + NO + N2O + N2;
    return Total;
  }

  // The free O2 that the oxygen balance leaves after the last evaluation.
  double O2Balance() const { return (O - 2 * CO2 - CO - H2O - OH - Oat - N2O - NO) / 2; }
};

enum TSweepResult { swConverged, swNotConverged, swNegativeO2 };

// Total-moles sweeps at a fixed nO2, starting from n and leaving the last
// total in n.
TSweepResult Sweeps(TEquilibriumSystem& s, double nO2, double& n, double Acc) {
  if (!(nO2 >= 0)) return swNegativeO2;
  const double tol = Acc * 1e-5;
  for (int sweep = 0; sweep < 30; ++sweep) {
    const double na = s.Evaluate(nO2, n);
    const double nb = s.Evaluate(nO2, na);
    n = nb;
    if (std::fabs(na - nb) / nb < tol) return swConverged;
  }
  return swNotConverged;
}

// Solves the system from its atoms and constants; on failure gives the
// message and help context. The final O2 amount goes to nO2.
bool SolveEquilibrium(TEquilibriumSystem& s, double Acc, double& nO2, std::string& Message,
                      int& HelpContext) {
  auto fail = [&](const std::string& msg, int help) {
    Message = msg;
    HelpContext = help;
    return false;
  };
  auto sweepsOrFail = [&](double x, double& n, const char* level) {
    switch (Sweeps(s, x, n, Acc)) {
    case swConverged:
      return true;
    case swNegativeO2:
      return fail("nO2in<0 in\r\nCombEquilibrium (combustion model)", kHelpNegativeO2);
    case swNotConverged:
      break;
    }
    return fail(std::string("TotalMoles ") + level +
                    " level iteration not converging\r\nin CombEquilibrium",
                kHelpNoConvergence);
  };
  // (A text, not a string: the message is made only when it is given.)
  const char* const noConvergence = "No convergence in composition-iteration\r\nin CombEquilibrium";

  // Level 1: a start well above any real O2 amount.
  double n = 1;
  nO2 = 1;
  if (!sweepsOrFail(nO2, n, "1st")) return false;
  double r = s.O2Balance();

  // Level 2: down by decades until the secant crossing lies above the lower
  // point, so that the root is bracketed.
  double M = nO2, W = nO2;
  bool bracketed = false;
  for (int pass = 0; pass < 30; ++pass) {
    M = 0.1 * nO2;
    if (!sweepsOrFail(M, n, "2nd")) return false;
    const double N = s.O2Balance();
    W = SecantCrossing(nO2, r, M, N);
    if (!std::isfinite(W)) return fail(noConvergence, kHelpNoConvergence);
    if (M > W) {
      nO2 = M;
      r = N;
    } else {
      bracketed = true;
      break;
    }
  }
  if (!bracketed || nO2 < 1e-15) return fail("O2 concentration too small", kHelpO2TooSmallComb);
  double prev = M;
  nO2 = W;

  // Level 3: secant iteration on the oxygen balance, the second point a small
  // step away from the current one.
  for (int pass = 0; pass < 40; ++pass) {
    if (!sweepsOrFail(nO2, n, "3rd")) return false;
    r = s.O2Balance();
    const double divisor = prev >= nO2 ? prev : nO2;
    M = nO2 * std::exp(std::fabs(0.1 * (nO2 - prev) / divisor));
    if (!sweepsOrFail(M, n, "4th")) return false;
    const double N = s.O2Balance();
    W = SecantCrossing(nO2, r, M, N);
    prev = nO2;
    nO2 = W >= 1e-15 ? W : 0.85 * nO2; // also when W is not a number
    if (std::fabs(prev - nO2) / nO2 < 0.01 * Acc) return true;
  }
  return fail(noConvergence, kHelpNoConvergence);
}

} // namespace

double EquilibriumConstant(int FitRow, double T) {
  return Constant(EquilibriumConstantFits.at(FitRow), FitTerms(T));
}

bool CombEquilibrium(const TGasComposition& Reactants, TGasComposition& MoleFractions,
                     TGasComposition& Composition, TStatePoint State, TFuelRatios Fuel, double Acc,
                     bool ShowMessages, std::string& Message, int& HelpContext) {
  Message.clear();
  if (!ValidStatePoint(State.T, State.P)) {
    Message = "Invalid temperature (" + FloatToStr(State.T) + " K) or pressure (" +
              FloatToStr(State.P) + " Pa) in\r\nCombEquilibrium";
    HelpContext = 0;
    ShowIfSet(ShowMessages, Message, HelpContext);
    return false;
  }

  // A pass asks for the same equilibrium many times (Jacobian columns that do
  // not reach the combustor, outputs after the pass): a converged answer is
  // kept by the exact bits of every input. A failure is never kept, so its
  // message comes every time. A combustor asks several times per pass: the
  // table holds the answers of a Jacobian pass, two to a set, so that the few
  // answers of a step do not push each other out.
  using TEquilibriumMemo = TPropertyMemo<5, 2 * GasSpecieCount, 128, 2>;
  TEquilibriumMemo& memo = ThreadKept<TEquilibriumMemo, struct TEquilibriumSite>();
  TEquilibriumMemo::TKey key;
  key.Args[0] = State.T;
  key.Args[1] = State.P;
  key.Args[2] = Fuel.HC;
  key.Args[3] = Fuel.OC;
  key.Args[4] = Acc;
  key.Mixture = GasMixtureSerial(Reactants);
  if (const double* r = memo.Find(key)) {
    CheckGasDataTemperature(State.T);
    std::copy(r, r + GasSpecieCount, MoleFractions.begin());
    std::copy(r + GasSpecieCount, r + 2 * GasSpecieCount, Composition.begin());
    return true;
  }

  const double Mfuel = CxHyOzMolemass(Fuel);
  TEquilibriumSystem s;
  // The atoms of the reactants: a combustor asks at several temperatures and
  // pressures for the same reactants.
  using TAtomsMemo = TPropertyMemo<2, 5, 16>;
  TAtomsMemo& atomsMemo = ThreadKept<TAtomsMemo, struct TAtomsSite>();
  TAtomsMemo::TKey atomsKey;
  atomsKey.Args[0] = Fuel.HC;
  atomsKey.Args[1] = Fuel.OC;
  atomsKey.Mixture = key.Mixture;
  if (const double* r = atomsMemo.Find(atomsKey)) {
    s.C = r[0];
    s.H = r[1];
    s.O = r[2];
    s.N = r[3];
    s.Ar = r[4];
  } else {
    TGasComposition x;
    MassToMoleFractions(Reactants, x, Mfuel);
    const double water = x[gtH2Og] + x[gtH2Ol];
    s.C = x[gtCO2] + x[gtCO] + x[gtCH4] + 2 * x[gtC2H6] + 2 * x[gtC2H4] + 3 * x[gtC3H8] +
          4 * x[gtC4H10] + x[gtCxHyOz];
    s.H = 2 * water + 2 * x[gtH2] + x[gtH] + x[gtOH] + 4 * x[gtCH4] + 6 * x[gtC2H6] +
          4 * x[gtC2H4] + 8 * x[gtC3H8] + 10 * x[gtC4H10] + Fuel.HC * x[gtCxHyOz];
    s.O = 2 * x[gtCO2] + x[gtCO] + 2 * x[gtO2] + water + x[gtOH] + x[gtO] + x[gtNO] + x[gtN2O] +
          Fuel.OC * x[gtCxHyOz];
    s.N = x[gtNO] + 2 * x[gtN2] + 2 * x[gtN2O];
    s.Ar = x[gtAr];
    atomsMemo.Store(atomsKey, {s.C, s.H, s.O, s.N, s.Ar});
  }
  s.Pbar = State.P / kPressureUnit;
  const TFitTerms t = FitTerms(State.T);
  const int range = State.T > 1000 ? 1 : 0;
  auto K = [&](TEquilibriumReaction r) {
    return Constant(EquilibriumConstantFits[2 * r + range], t);
  };
  s.KCO2 = K(erCO2);
  s.KH2O = K(erH2O);
  s.KOH = K(erOH);
  s.KH = K(erH);
  s.KO = K(erO);
  s.KNO = K(erNO);
  s.KN2O = K(erN2O);

  double nO2 = 0;
  if (!SolveEquilibrium(s, Acc, nO2, Message, HelpContext)) {
    ShowIfSet(ShowMessages, Message, HelpContext);
    return false;
  }

  // The amounts of the last evaluation over its total, with the final O2.
  const double n = s.Total;
  TGasComposition y = EmptyComposition;
  y[gtCO2] = s.CO2 / n;
  y[gtCO] = s.CO / n;
  y[gtO2] = nO2 / n;
  y[gtAr] = s.Ar / n;
  y[gtH2Og] = s.H2O / n;
  y[gtH2] = s.H2 / n;
  y[gtO] = s.Oat / n;
  y[gtH] = s.Hat / n;
  y[gtOH] = s.OH / n;
  if (s.N > 0) {
    y[gtNO] = s.NO / n;
    y[gtN2O] = s.N2O / n;
    y[gtN2] = s.N2 / n;
  }
  MoleFractions = y;
  MoleToMassFractions(y, Composition, Mfuel);
  ShowIfSet(ShowMessages, Message, HelpContext);
  static const std::string kLocation = "CombEquilibrium"; // built once, not per pass
  if (!CheckComposition(Composition, kLocation)) return false;
  if (Message.empty()) {
    double results[2 * GasSpecieCount];
    std::copy(MoleFractions.begin(), MoleFractions.end(), results);
    std::copy(Composition.begin(), Composition.end(), results + GasSpecieCount);
    memo.Store(key, results);
  }
  return true;
}

bool CalcDissociation(TGasconditions& State, bool ShowMessages, std::string& Message, double Acc,
                      int& HelpContext) {
  Message.clear();
  auto fail = [&](const std::string& msg, int help) {
    Message = msg;
    HelpContext = help;
    ShowIfSet(ShowMessages, Message, HelpContext);
    return false;
  };
  if (!ValidStatePoint(State.Ts, State.Ps))
    return fail("Invalid static temperature (" + FloatToStr(State.Ts) + " K) or pressure (" +
                    FloatToStr(State.Ps) + " Pa) in dissociation",
                0);

  TGasComposition x;
  MassToMoleFractions(State.Composition, x, State.CxHyOz_MoleMass);
  const double water = x[gtH2Og] + x[gtH2Ol];
  const double C = x[gtCO2] + x[gtCO];
  const double Hh = (2 * water + 2 * x[gtH2] + x[gtOH] + x[gtH]) / 2;
  const double O = 2 * x[gtCO2] + x[gtCO] + 2 * x[gtO2] + water + x[gtOH] + x[gtO];
  const double inert = x[gtAr] + x[gtNO] + x[gtN2] + x[gtN2O];
  const double Pbar = State.Ps / kPressureUnit;
  // The constants above 1000 K serve at any temperature: dissociation matters
  // only in hot gas.
  const TFitTerms t = FitTerms(State.Ts);
  const double KCO2 = Constant(EquilibriumConstantFits[2 * erCO2 + 1], t);
  const double KH2O = Constant(EquilibriumConstantFits[2 * erH2O + 1], t);

  double CO2 = 0, CO = 0, H2O = 0, H2 = 0, n = 0;
  auto balance = [&](double nO2) {
    nO2 = std::max(nO2, 0.0);
    n = nO2 + inert + C + Hh;
    const double sqrtpO2 = std::sqrt(nO2 * Pbar / n);
    CO = C / (1 + sqrtpO2 / KCO2);
    CO2 = C - CO;
    H2 = Hh / (1 + sqrtpO2 / KH2O);
    H2O = Hh - H2;
    return O / 2 - CO2 - CO / 2 - H2O / 2;
  };

  double nO2;
  if (C + Hh <= kPresent) {
    // Nothing that dissociates: every oxygen atom is O2.
    nO2 = O / 2;
    n = nO2 + inert;
  } else {
    // Down by decades until the secant crossing is positive.
    nO2 = 1;
    double r = balance(nO2);
    double M = nO2, W = -1;
    bool found = false;
    for (int pass = 0; pass < 15; ++pass) {
      M = 0.1 * nO2;
      const double N = balance(M);
      W = SecantCrossing(nO2, r, M, N);
      if (W >= 0) {
        found = true;
        break;
      }
      nO2 = M;
      r = N;
    }
    if (!found) return fail("O2 concentration too small", kHelpO2TooSmallDiss);
    double prev = M;
    nO2 = std::max(W, DBL_MIN);

    // Secant iteration, the second point a small step away.
    bool converged = false;
    for (int pass = 0; pass < 40 && !converged; ++pass) {
      r = balance(nO2);
      const double divisor = nO2 <= prev ? 10 * prev : 10 * nO2;
      M = nO2 * std::exp(std::fabs(nO2 - prev) / divisor);
      const double N = balance(M);
      W = SecantCrossing(nO2, r, M, N);
      if (!std::isfinite(W)) break;
      W = std::max(W, DBL_MIN);
      prev = nO2;
      nO2 = W;
      converged = std::fabs((prev - W) / W) < 0.01 * Acc;
    }
    if (!converged) return fail("No convergence in composition-iteration", kHelpNoConvergence);
  }

  TGasComposition y = EmptyComposition;
  y[gtCO2] = CO2 / n;
  y[gtCO] = CO / n;
  y[gtH2Og] = H2O / n;
  y[gtH2] = H2 / n;
  y[gtO2] = nO2 / n;
  y[gtAr] = x[gtAr] / n;
  y[gtNO] = x[gtNO] / n;
  y[gtN2O] = x[gtN2O] / n;
  y[gtN2] = x[gtN2] / n;
  MoleToMassFractions(y, State.Composition, State.CxHyOz_MoleMass);
  ShowIfSet(ShowMessages, Message, HelpContext);
  return true;
}

bool SetEquilibrium(const std::string& Location, TSetEquilibriumArgs Args, TGasconditions& State,
                    bool ShowMessages, std::string& Message, int& HelpContext) {
  Message.clear();
  const TGasconditions In = State;
  const double Acc = Args.Acc;

  auto updateStatics = [&] {
    return Args.Option == ssoNone ||
           UpdateStaticForEquilibrium(Args.Mode, Args.Option, Location, Args.SpecValue, Acc, State);
  };
  // The sensible enthalpy above 298.15 K that keeps formation plus sensible
  // enthalpy those of the incoming state. The incoming state's part is the
  // same on every pass: summed once, when first needed.
  bool haveIn = false;
  double hIn = 0;
  auto targetHs = [&] {
    if (!haveIn) {
      hIn = CompositionDeltaH298(In.Composition, In.Tt) + CompositionHf(In.Composition);
      haveIn = true;
    }
    return hIn - CompositionHf(State.Composition);
  };
  // Our own stepper: a caller may be in the middle of its own loop on
  // GlobalAFQUIR.
  TAFQUIR afq;
  // One loop on Tt; Step changes the composition at the current Tt and says
  // whether anything changed on the first pass.
  auto iterate = [&](const char* where, auto&& Step) {
    // The stepper's name for this loop, kept in a buffer of the thread so
    // that a pass builds it without allocating.
    thread_local std::string stepperLocation;
    stepperLocation.assign(Location).append(" (").append(where).append(")");
    afq.Reset();
    afq.ReportError = ShowMessages;
    bool first = true;
    double scale = 1;
    for (;;) {
      if (!updateStatics()) return false;
      bool changed = true;
      if (!Step(changed)) return false;
      if (first && !changed) return true;
      const double Hs = targetHs();
      if (first) scale = std::max(std::fabs(Hs), GetCp(State.Composition, State.Tt) * State.Tt);
      first = false;
      const double e = (Hs - CompositionDeltaH298(State.Composition, State.Tt)) / scale;
      double Tnew = State.Tt;
      GlobalAFQUIRResult =
          afq.doAFQUIR(State.Tt, e, 0, 0.05 * Acc, 0.95, 40, stepperLocation, Tnew);
      if (GlobalAFQUIRResult == afqFailed) {
        Message = afq.ErrorStr;
        HelpContext = kHelpNoConvergence;
        return false;
      }
      if (GlobalAFQUIRResult == afqConverged) return true;
      State.Tt = Tnew < 200 ? 220 : Tnew;
    }
  };

  // Condensation or evaporation of water.
  if (In.Composition[gtH2Ol] > kPresent ||
      (In.Composition[gtH2Og] > kPresent && State.Tt < 647.29)) {
    auto condense = [&](bool& changed) {
      CondenseWater(State.Composition, State.Composition, {.T = State.Ts, .P = State.Ps});
      changed = std::fabs(State.Composition[gtH2Og] - In.Composition[gtH2Og]) > kPresent;
      return true;
    };
    if (!iterate("H2O", condense)) return false;
  }

  const double liquid = State.Composition[gtH2Ol];
  State.Wgas = (1 - liquid) * State.W;
  State.Wgasc = (1 - liquid) * State.Wc;

  // Dissociation.
  if (State.Tt > 1800 || In.Composition[gtO] > kPresent || In.Composition[gtH] > kPresent ||
      In.Composition[gtOH] > kPresent) {
    auto dissociate = [&](bool& changed) {
      if (!CalcDissociation(State, ShowMessages, Message, Acc, HelpContext)) {
        Message = "Set Equil.Cond. error in " + Location + "\r\n" + Message;
        return false;
      }
      changed = std::fabs(State.Composition[gtO2] - In.Composition[gtO2]) > kPresent;
      return true;
    };
    if (!iterate("dissociation", dissociate)) return false;
  }

  static const std::string kLocation = "SetEquilibrium"; // built once, not per pass
  if (!CheckComposition(State.Composition, kLocation)) return false;
  return updateStatics();
}
