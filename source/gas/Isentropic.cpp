#include "source/gas/Isentropic.h"

#include <algorithm>
#include <cmath>

#include "platform/SysUtils.h"
#include "source/gas/GasProps.h"
#include "source/gas/StdAir.h"
#include "source/gas/GasErrors.h"
#include "source/gas/PropertyMemo.h"

namespace {

constexpr double kTiny = 1e-15;
constexpr int kHelpChokedFlow = 81406;

bool RefuseMach(double Mach, const std::string& Location) {
  ReportGasMessage(gmError, Format("Illegal value for Mach (=%g)\r\nin %s", {Mach, Location}),
                   false, 0);
  return false;
}

// The sign-carrying velocity of an enthalpy drop: negative when the static
// enthalpy exceeds the total one (the flow is driven backwards).
double VelocityOfDrop(double Ht, double Hs) {
  const double V = std::sqrt(2 * std::fabs(Ht - Hs));
  return Hs > Ht ? -V : V;
}

// Where a routine fixes one efficiency and derives the other. At a pressure
// ratio of 1 the derived one is 0/0; its limit is the given efficiency.
bool UnityRatio(double PR) {
  return std::fabs(PR - 1) <= kTiny;
}

} // namespace

namespace {
bool ComputeTis(const TGasComposition& C, double& T2, const std::string& Location, TGetTisArgs a);
bool ComputePis(const TGasComposition& C, double& P2, const std::string& Location, TGetPisArgs a);

// The arguments of GetTis and GetPis and the mixture (with the user fuel's
// globals their entropy, Cp and R read).
using TIsentropicMemo = TPropertyMemo<4, 1, 256>;
TIsentropicMemo::TKey IsentropicKey(const TGasComposition& C, double P1, double T1, double X2,
                                    double Acc) {
  TIsentropicMemo::TKey key;
  key.Args[0] = P1;
  key.Args[1] = T1;
  key.Args[2] = X2;
  key.Args[3] = Acc;
  key.Mixture = GasMixtureSerial(C);
  return key;
}
} // namespace

bool GetTis(const TGasComposition& C, double& T2, const std::string& Location, TGetTisArgs a) {
  TIsentropicMemo& memo = ThreadKept<TIsentropicMemo, struct TGetTisSite>();
  const TIsentropicMemo::TKey key = IsentropicKey(C, a.P1, a.T1, a.P2, a.Acc);
  if (const double* r = memo.Find(key)) {
    CheckGasDataTemperature(a.T1);
    CheckGasDataRange(r[0]);
    T2 = r[0];
    return true;
  }
  if (!ComputeTis(C, T2, Location, a)) return false;
  CheckGasDataLowTemperature(T2);
  memo.Store(key, {T2});
  return true;
}

bool GetPis(const TGasComposition& C, double& P2, const std::string& Location, TGetPisArgs a) {
  TIsentropicMemo& memo = ThreadKept<TIsentropicMemo, struct TGetPisSite>();
  const TIsentropicMemo::TKey key = IsentropicKey(C, a.P1, a.T1, a.T2, a.Acc);
  if (const double* r = memo.Find(key)) {
    CheckGasDataTemperature(a.T1);
    CheckGasDataTemperature(a.T2);
    P2 = r[0];
    return true;
  }
  if (!ComputePis(C, P2, Location, a)) return false;
  memo.Store(key, {P2});
  return true;
}

namespace {

bool ComputeTis(const TGasComposition& C, double& T2, const std::string& Location, TGetTisArgs a) {
  const double S1 = GetS(C, {.T = a.T1, .P = a.P1});
  // Every step is at P2: its part of the entropy is computed once.
  TMixtureProps gas(C);
  const double SP2 = gas.SPressure(a.P2);
  double T = a.T1 * std::pow(a.P2 / a.P1, 0.25);
  double S2 = S1;
  for (int step = 1; step <= 26; ++step) {
    S2 = gas.STemperature(T) + SP2;
    const double Cp = gas.Cp(T);
    T = T * std::exp((S1 - S2) / Cp);
    if (step <= 25 && std::fabs(S1 - S2) / std::fabs(S1 + S2) < 0.01 * a.Acc) {
      T2 = T;
      return true;
    }
  }
  // Close enough to settle by interpolating the entropy across +-1 %.
  if (std::fabs(S1 - S2) < 1e-4 * std::fabs(S1)) {
    const double Slo = gas.STemperature(0.99 * T) + SP2;
    const double Shi = gas.STemperature(1.01 * T) + SP2;
    T2 = 0.99 * T + 0.02 * T * (S1 - Slo) / (Shi - Slo);
    return true;
  }
  T2 = T;
  ReportNoConvergence("GetTis", Location);
  return false;
}

bool ComputePis(const TGasComposition& C, double& P2, const std::string& Location, TGetPisArgs a) {
  const double S1 = GetS(C, {.T = a.T1, .P = a.P1});
  // Every step is at T2: its part of the entropy is computed once.
  TMixtureProps gas(C);
  const double R = gas.R();
  double P = a.P1 * std::pow(a.T2 / a.T1, 4);
  if (R > kTiny) {
    const double ST2 = gas.STemperature(a.T2);
    for (int step = 1; step <= 25; ++step) {
      const double S = ST2 + gas.SPressure(P);
      P = P * std::exp((S - S1) / R);
      if (std::fabs(S - S1) / std::fabs(S + S1) < 0.01 * a.Acc) {
        P2 = P;
        return true;
      }
    }
  }
  P2 = P;
  ReportNoConvergence("GetPis", Location);
  return false;
}

} // namespace

void AvoidUnityRatio(double& Ratio) {
  if (std::fabs(Ratio - 1) <= kTiny) Ratio = Ratio > 1 ? 1.000000000000001 : 0.999999999999999;
}

bool CalcCompression(const TGasconditions& In, bool PolytropicGiven, const std::string& Location,
                     TPressureRatioArgs a, TEfficiencies& Eta, TGasconditions& Out) {
  const TGasComposition& C = In.Composition;
  const double R = GetR(C);
  const double Sin = GetS(C, {.T = In.Tt, .P = In.Pt});
  const double Hin = In.H;
  const double Pin = In.Pt, Tin = In.Tt; // Out may be In
  Out.Pt = a.PR * Pin;
  Out.FARat = In.FARat;
  Out.Composition = C;
  if (!GetTis(C, Out.Ttis, Location, {.P1 = Pin, .T1 = Tin, .P2 = Out.Pt, .Acc = a.Acc}))
    return false;
  Out.His = GetH(C, Out.Ttis);

  const double lnPR = std::log(a.PR);
  if (PolytropicGiven) {
    const double S = Sin + lnPR * R * (1 / Eta.Polytropic - 1);
    if (!GetTfromS(C, Out.Tt, Location, {.S = S, .P = Out.Pt, .Acc = a.Acc})) return false;
    Out.S = GetS(C, {.T = Out.Tt, .P = Out.Pt});
    Out.H = GetH(C, Out.Tt);
    Eta.Isentropic = UnityRatio(a.PR) ? Eta.Polytropic : (Out.His - Hin) / (Out.H - Hin);
  } else {
    Out.H = Hin + (Out.His - Hin) / Eta.Isentropic;
    if (!GetT(C, Out.Tt, Location, {.H = Out.H, .Acc = a.Acc})) return false;
    Out.S = GetS(C, {.T = Out.Tt, .P = Out.Pt});
    Eta.Polytropic = UnityRatio(a.PR) ? Eta.Isentropic : 1 / ((Out.S - Sin) / (lnPR * R) + 1);
  }
  return true;
}

bool CalcExpansion(const TGasconditions& In, bool PolytropicGiven, const std::string& Location,
                   TPressureRatioArgs a, TEfficiencies& Eta, TGasconditions& Out) {
  const bool unity = UnityRatio(a.PR);
  double PR = a.PR;
  AvoidUnityRatio(PR);
  const TGasComposition& C = In.Composition;
  const double R = GetR(C);
  const double Sin = GetS(C, {.T = In.Tt, .P = In.Pt});
  const double Hin = In.H;
  const double Pin = In.Pt, Tin = In.Tt; // Out may be In
  Out.Pt = Pin / PR;
  Out.FARat = In.FARat;
  Out.Composition = C;
  if (!GetTis(C, Out.Ttis, Location, {.P1 = Pin, .T1 = Tin, .P2 = Out.Pt, .Acc = a.Acc}))
    return false;
  Out.His = GetH(C, Out.Ttis);

  const double lnPR = std::log(PR);
  if (PolytropicGiven) {
    const double S = Sin - lnPR * R * (Eta.Polytropic - 1);
    if (!GetTfromS(C, Out.Tt, Location, {.S = S, .P = Out.Pt, .Acc = a.Acc})) return false;
    Out.S = GetS(C, {.T = Out.Tt, .P = Out.Pt});
    Out.H = GetH(C, Out.Tt);
    Eta.Isentropic = unity ? Eta.Polytropic : (Hin - Out.H) / (Hin - Out.His);
  } else {
    Out.H = Hin - (Hin - Out.His) * Eta.Isentropic;
    if (!GetT(C, Out.Tt, Location, {.H = Out.H, .Acc = a.Acc})) return false;
    Out.S = GetS(C, {.T = Out.Tt, .P = Out.Pt});
    Eta.Polytropic = unity ? Eta.Isentropic : (Sin - Out.S) / (lnPR * R) + 1;
  }
  return true;
}

bool GetStatic(const TGasComposition& C, TGetStaticArgs a, TStaticState& Out,
               const std::string& Location) {
  TMixtureProps gas(C);
  const double Ht = gas.H(a.Tt);
  const double R = gas.R();

  // Sonic temperature T*: Ht - H(T*) = a(T*)^2 / 2. The residual is judged
  // against max(|Ht|, Cp Tt): Ht itself crosses zero (air near 302 K).
  const double scale = std::max(std::fabs(Ht), gas.Cp(a.Tt) * a.Tt);
  double Tstar = 0.8 * a.Tt;
  bool converged = false;
  for (int step = 1; step <= 36 && !converged; ++step) {
    const double snd = gas.SoundSpeed(Tstar);
    const double f = Ht - gas.H(Tstar) - snd * snd / 2;
    Tstar = Tstar + f / gas.Cp(Tstar);
    // Down to the search's floor, not the data's usual 200 K: a cold day's
    // inlet (ISA-30 aloft) is sonic below 200 K, and a floor above its
    // sonic state took a subsonic flow for a choked one.
    if (Tstar < GasDataTmin) Tstar = GasDataTmin;
    converged = step <= 35 && std::fabs(f / scale) < 0.001 * a.Acc;
  }
  if (!converged && Tstar > GasDataTmin + 1) Tstar = 0.9 * a.Tt;

  // Energy residual at Ts, with Ps on the isentrope and V from continuity.
  auto residual = [&](double Ts, double& r) {
    if (!GetPis(C, Out.Ps, Location, {.P1 = a.Pt, .T1 = a.Tt, .T2 = Ts, .Acc = a.Acc}))
      return false;
    Out.V = a.W * R * Ts / (Out.Ps * a.A);
    r = Ht - gas.H(Ts) - Out.V * Out.V / 2;
    return true;
  };

  // Secant between the sonic and the total temperature.
  double Ta = Tstar, Tb = a.Tt, ra = 0, rb = 0, Ts = Ta;
  if (!residual(Tb, rb)) return false;
  converged = false;
  for (int pass = 1; pass <= 101 && !converged; ++pass) {
    Ts = Ta;
    if (!residual(Ta, ra)) return false;
    if (std::fabs(ra - rb) > kTiny) Ta = Ta + ra * (Tb - Ta) / (ra - rb);
    if (Ta < Tstar) {
      // Below the sonic temperature: the flow is choked.
      Ta = Tstar;
      Ts = Tstar;
      double rstar = 0;
      if (!residual(Tstar, rstar)) return false;
      if (rstar > 0) {
        Out.Ts = Ts;
        ReportGasMessage(gmError,
                         "Error in GetStatic iteration (choked flow case) in\r\n" + Location +
                             "\r\nContact MRQ",
                         true, kHelpChokedFlow);
        return false;
      }
      Out.V = gas.SoundSpeed(Tstar);
    }
    // Within the data (it stopped at 4000 K, short of hot flows' statics).
    if (Ta > GasDataTmax) Ta = GasDataTmax;
    Tb = Ts;
    rb = ra;
    converged = pass <= 100 && std::fabs(Ta - Tb) < a.Acc;
  }
  Out.Ts = Ts;
  if (!converged) {
    ReportNoConvergence("GetStatic", Location);
    return false;
  }
  double r = 0;
  if (!residual(Ts, r)) return false;
  CheckGasDataLowTemperature(Ts);
  Out.Mach = Out.V / gas.SoundSpeed(Ts);
  Out.A = a.A;
  return true;
}

namespace {

// The fixed-point iteration on Ts = Tt / (1 + (gamma - 1)/2 M^2) shared by the
// Mach and velocity specifications; MachAt gives the Mach number at T.
// Leaves T at the last estimate before the update and gamma at T.
template <class FMach>
bool StaticFromMachIteration(const TGasComposition& C, double Tt, double Acc, FMach MachAt,
                             double& T, double& gamma, double& Mach) {
  TMixtureProps gas(C);
  T = Tt;
  for (int step = 1; step <= 25; ++step) {
    gamma = gas.Gamma(T);
    Mach = MachAt(T);
    const double Tnew = Tt / (1 + (gamma - 1) / 2 * Mach * Mach);
    if (step <= 24 && std::fabs(T - Tnew) < Acc) return true;
    T = Tnew;
  }
  return false;
}

// Ps on the isentrope of constant gamma, and the area of flow W at V.
void StaticPressureAndArea(double Pt, double W, double gamma, TStaticState& Out) {
  const double f = 1 + (gamma - 1) / 2 * Out.Mach * Out.Mach;
  Out.Ps = Pt / std::pow(f, gamma / (gamma - 1));
  const double d = Out.Mach * Out.Mach * gamma * Out.Ps;
  Out.A = d > kTiny ? W * Out.V / d : 0;
}

} // namespace

bool GetStaticfromM(const TGasComposition& C, TGetStaticfromMArgs a, TStaticState& Out,
                    const std::string& Location) {
  double T = a.Tt, gamma = 0, Mach = a.Mach;
  const bool ok = StaticFromMachIteration(
      C, a.Tt, a.Acc, [&](double) { return a.Mach; }, T, gamma, Mach);
  Out.Ts = T;
  if (!ok) {
    ReportNoConvergence("GetStaticfromM", Location);
    return false;
  }
  CheckGasDataLowTemperature(T);
  Out.Mach = a.Mach;
  Out.V = a.Mach * GetSoundSpeed(C, T);
  StaticPressureAndArea(a.Pt, a.W, gamma, Out);
  return true;
}

bool GetStaticfromV(const TGasComposition& C, TGetStaticfromVArgs a, TStaticState& Out,
                    const std::string& Location) {
  double T = a.Tt, gamma = 0, Mach = 0;
  const bool ok = StaticFromMachIteration(
      C, a.Tt, a.Acc, [&](double t) { return a.V / GetSoundSpeed(C, t); }, T, gamma, Mach);
  Out.Ts = T;
  Out.Mach = Mach;
  if (!ok) {
    ReportNoConvergence("GetStaticfromV", Location);
    return false;
  }
  CheckGasDataLowTemperature(T);
  Out.V = a.V;
  StaticPressureAndArea(a.Pt, a.W, gamma, Out);
  return true;
}

bool CalcStaticConditions(TGasconditions& State, TStaticSpecOption Option,
                          const std::string& Location, double Acc, bool RefuseSupersonic) {
  if (State.W <= kTiny) {
    // No flow (or reverse flow, which these routines cannot describe): at rest.
    State.Ps = State.Pt;
    State.Ts = State.Tt;
    State.V = 0;
    State.Mach = 0;
    return true;
  }
  TStaticState s;
  switch (Option) {
  case ssoArea:
    if (State.A <= kTiny) {
      State.Ps = State.Ts = State.V = State.Mach = 0;
    } else {
      if (!GetStatic(State.Composition,
                     {.W = State.W, .Pt = State.Pt, .Tt = State.Tt, .A = State.A, .Acc = Acc}, s,
                     Location))
        return false;
      State.Ps = s.Ps;
      State.Ts = s.Ts;
      State.V = s.V;
      State.Mach = s.Mach;
    }
    break;
  case ssoMach:
    if (State.Mach <= kTiny) {
      State.Ps = State.Pt;
      State.Ts = State.Tt;
      State.V = 0;
      State.A = 0;
    } else {
      if (!GetStaticfromM(
              State.Composition,
              {.Mach = State.Mach, .Pt = State.Pt, .Tt = State.Tt, .W = State.W, .Acc = Acc}, s,
              Location))
        return false;
      State.Ps = s.Ps;
      State.Ts = s.Ts;
      State.V = s.V;
      State.A = s.A;
    }
    break;
  case ssoVelocity:
    if (State.V <= kTiny) {
      State.Ps = State.Pt;
      State.Ts = State.Tt;
      State.Mach = 0;
      State.A = 0;
    } else {
      if (!GetStaticfromV(State.Composition,
                          {.V = State.V, .Pt = State.Pt, .Tt = State.Tt, .W = State.W, .Acc = Acc},
                          s, Location))
        return false;
      State.Ps = s.Ps;
      State.Ts = s.Ts;
      State.A = s.A;
      State.Mach = s.Mach;
    }
    break;
  case ssoNone:
    break;
  }
  if (RefuseSupersonic && State.Mach > 1) return RefuseMach(State.Mach, Location);
  return true;
}

bool UpdateStaticForEquilibrium(TCalcMode Mode, TStaticSpecOption Option,
                                const std::string& Location, double SpecValue, double Acc,
                                TGasconditions& State) {
  bool ok;
  if (Mode == cmDesign) {
    switch (Option) {
    case ssoArea:
      State.A = SpecValue;
      break;
    case ssoMach:
      if (SpecValue > 1) return RefuseMach(SpecValue, Location);
      State.Mach = SpecValue;
      break;
    case ssoVelocity:
      State.V = SpecValue;
      break;
    case ssoNone:
      break;
    }
    ok = CalcStaticConditions(State, Option, Location, Acc, true);
  } else {
    ok = CalcStaticConditions(State, ssoArea, Location, Acc, true);
  }
  if (State.Ts < kTiny) State.Ts = State.Tt;
  if (State.Ps < kTiny) State.Ps = State.Pt;
  return ok;
}

bool ExpandToPressure(const TGasComposition& C, TExpandToPressureArgs a, TStaticState& Out,
                      const std::string& Location) {
  if (!GetTis(C, Out.Ts, Location, {.P1 = a.Pt, .T1 = a.Tt, .P2 = a.P, .Acc = a.Acc})) return false;
  Out.Ps = a.P;
  Out.Hs = GetH(C, Out.Ts);
  Out.V = VelocityOfDrop(a.Ht, Out.Hs);
  Out.Mach = Out.V / GetSoundSpeed(C, Out.Ts);
  return true;
}

bool ExpandToTemperature(const TGasComposition& C, TExpandToTemperatureArgs a, TStaticState& Out,
                         const std::string& Location) {
  if (!GetPis(C, Out.Ps, Location, {.P1 = a.Pt, .T1 = a.Tt, .T2 = a.Ts, .Acc = a.Acc}))
    return false;
  Out.Ts = a.Ts;
  Out.Hs = GetH(C, a.Ts);
  Out.V = VelocityOfDrop(a.Ht, Out.Hs);
  Out.W = a.A * Out.V * Out.Ps / (a.R * a.Ts);
  return true;
}

bool ConvergentDuctExit(const TGasComposition& C, TConvergentDuctArgs a, TStaticState& Out,
                        const std::string& Location) {
  if (!ExpandToPressure(C, {.Ht = a.Ht, .Pt = a.Pt, .Tt = a.Tt, .P = a.Pback, .Acc = a.Acc}, Out,
                        Location))
    return false;
  Out.V = a.CV * Out.V;
  Out.Hs = a.Ht - Out.V * Out.V / 2;
  if (!GetT(C, Out.Ts, Location, {.H = Out.Hs, .Acc = a.Acc})) return false;
  TMixtureProps gas(C);
  Out.Mach = Out.V / gas.SoundSpeed(Out.Ts);
  const double R = gas.R();

  if (Out.Mach <= 1) {
    Out.Ps = a.Pback;
  } else {
    // Choked: the exit is sonic, Ht - a(Ts)^2/2 = H(Ts). The residual is judged
    // against max(|Hs|, Cp Ts): Hs itself crosses zero (air near 302 K).
    bool converged = false;
    double dT = 0;
    for (int pass = 1; pass <= 26 && !converged; ++pass) {
      Out.Hs = gas.H(Out.Ts);
      const double snd = gas.SoundSpeed(Out.Ts);
      const double d = (a.Ht - snd * snd / 2) - Out.Hs;
      const double Cp = gas.Cp(Out.Ts);
      const double scale = std::max(std::fabs(Out.Hs), Cp * Out.Ts);
      dT = d / Cp;
      Out.Ts = Out.Ts + dT;
      converged = std::fabs(d / scale) < 0.002 * a.Acc;
    }
    if (!converged && std::fabs(dT) > 0.1) {
      ReportGasMessage(gmError,
                       "No convergence in Convergent Duct Hsout\r\niteration in " + Location, true,
                       GasNoConvergenceHelpCtx);
      return false;
    }
    if (!GetT(C, Out.Ts, Location, {.H = Out.Hs, .Acc = a.Acc})) return false;
    Out.V = gas.SoundSpeed(Out.Ts);
    // The isentropic exit state of the ideal velocity V / CV gives the pressure.
    double Tis = Out.Ts;
    const double Vis = Out.V / a.CV;
    if (!GetT(C, Tis, Location, {.H = a.Ht - Vis * Vis / 2, .Acc = a.Acc})) return false;
    if (!GetPis(C, Out.Ps, Location, {.P1 = a.Pt, .T1 = a.Tt, .T2 = Tis, .Acc = a.Acc}))
      return false;
    Out.Mach = 1;
  }
  Out.Rho = Out.Ps / (R * Out.Ts);
  Out.W = Out.Rho * Out.V * a.A;
  return true;
}

namespace {
// The factors of a station by its total temperature and pressure, the
// real-gas option and the mixture (with the user fuel's globals the gas model
// reads); nothing else is read. A solver's Jacobian passes bring many
// stations the same state again, and a component's inlet asks for what its
// upstream neighbour's exit asked. Nothing is reported, so every answer is
// kept.
using TCorrectionMemo = TPropertyMemo<3, 5, 128>;
enum { kRTtheta, kDelta, kFlowFactor, kRotorspeedFactor, kRNI };

void ComputeCorrectionFactors(TGasconditions& State, bool RealGas, bool WithRNI) {
  State.RTtheta = std::sqrt(State.Tt / StdT0);
  State.Delta = State.Pt / StdP0;
  State.FlowCorrectionFactor = State.RTtheta / State.Delta;
  State.RotorspeedCorrectionFactor = State.RTtheta;
  const TFlowProperties gas =
      GasFlowProperties(State.Composition, {.T = State.Tt, .P = State.Pt}, RealGas, WithRNI);
  if (RealGas) {
    const double R = gas.R;
    const double gamma = gas.Gamma;
    State.FlowCorrectionFactor *= std::sqrt(R * StdAirGamma / (StdAirR * gamma));
    State.RotorspeedCorrectionFactor *= std::sqrt(R * gamma / (StdAirR * StdAirGamma));
  }
  if (WithRNI) State.RNI = gas.RNI;
}
} // namespace

void SetCorrectionFactors(TGasconditions& State, bool RealGas) {
  SetCorrectionFactors(State, RealGas, true);
}

void SetCorrectionFactors(TGasconditions& State, bool RealGas, bool WithRNI) {
  TCorrectionMemo& memo = ThreadKept<TCorrectionMemo, struct TCorrectionSite>();
  TCorrectionMemo::TKey key;
  key.Args[0] = State.Tt;
  key.Args[1] = State.Pt;
  // An answer without the index is kept apart from one with it.
  key.Args[2] = (RealGas ? 1.0 : 0.0) + (WithRNI ? 0.0 : 2.0);
  key.Mixture = GasMixtureSerial(State.Composition);
  if (const double* r = memo.Find(key)) {
    CheckGasDataTemperature(State.Tt);
    State.RTtheta = r[kRTtheta];
    State.Delta = r[kDelta];
    State.FlowCorrectionFactor = r[kFlowFactor];
    State.RotorspeedCorrectionFactor = r[kRotorspeedFactor];
    if (WithRNI) State.RNI = r[kRNI];
    return;
  }
  ComputeCorrectionFactors(State, RealGas, WithRNI);
  memo.Store(key, {State.RTtheta, State.Delta, State.FlowCorrectionFactor,
                   State.RotorspeedCorrectionFactor, WithRNI ? State.RNI : 0.0});
}

void CalcCorrectedFlow(TGasconditions& State, bool RealGas) {
  CalcCorrectedFlow(State, RealGas, true);
}

void CalcCorrectedFlow(TGasconditions& State, bool RealGas, bool WithRNI) {
  SetCorrectionFactors(State, RealGas, WithRNI);
  State.Wgas = (1 - State.Composition[gtH2Ol]) * State.W;
  State.Wc = State.W * State.FlowCorrectionFactor;
  State.Wgasc = State.Wgas * State.FlowCorrectionFactor;
}
