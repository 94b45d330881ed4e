/*
 * Computes how NO, CO, unburnt hydrocarbons and soot form and burn away in a reactor, as free
 * functions that keep no state of their own. A caller takes what the fresh fuel forms at once from
 * the producer functions, puts it into a TEmissionStep and lets FindExitEmissions carry it over
 * the residence time. That function binds the gas state into a rate and solves the step
 * implicitly, or explicitly for soot. The last functions turn the results into smoke number and
 * emission index. Near-zero flows and concentrations return 0 instead of being divided by.
 */
#include "source/components/EmissionKinetics.h"

#include <algorithm>
#include <cmath>

#include "source/gas/Combustion.h"
#include "vcl/Numerics.h"

namespace emissionkinetics {

namespace {

constexpr double Tiny = 1e-15;
constexpr double HMolemass = 1.0079832;
constexpr double CMolemass = 12.010914;
constexpr double OMolemass = 15.9994;

// Carbon atoms of each species (the user fuel species counts per atom).
constexpr int CarbonAtoms(int g) {
  switch (g) {
  case gtCO2:
  case gtCO:
  case gtCH4:
  case gtCxHyOz:
    return 1;
  case gtC2H6:
  case gtC2H4:
    return 2;
  case gtC3H8:
    return 3;
  case gtC4H10:
    return 4;
  default:
    return 0;
  }
}

double HydrocarbonMassFraction(const TGasComposition& y) {
  return y[gtCH4] + y[gtC2H6] + y[gtC2H4] + y[gtC3H8] + y[gtC4H10] + y[gtCxHyOz];
}

bool IsLiquidHydrocarbon(TFuelType t) {
  return t == ftAvtur || t == ftAvtag || t == ftAvcat || t == ftDiesel;
}

// The R terms are one-way rates at equilibrium concentrations, and the factor 1 - a * a gives the
// sign: 0.75 at a = 0.5 (formation), -3 at a = 2 (destruction).
double NORate(const TGasComposition& c, double P, double T, double E) {
  if (c[gtNO] < Tiny) return 0;
  const double a = E / c[gtNO];
  const double R1 = 1.8e11 * std::exp(-38367 / T) * c[gtO] * c[gtN2];
  const double R2 = 1.37e6 * T * std::exp(-19239 / T) * c[gtNO] * c[gtO];
  const double R3 = 8.12e10 * std::exp(-24125 / T) * c[gtNO] * c[gtH];
  const double R4 = 7.6e10 * std::exp(-7648.9 / T) * c[gtN2O] * c[gtH];
  const double R5 = 1e11 * std::exp(-14190.7 / T) * c[gtO] * c[gtN2O];
  const double R6 = R5;
  // Below 1e6 Pa the N2O decay is proportional to its collision partner N2; above, the rate no
  // longer depends on one.
  const double R7 = P < 1e6
                        ? 6.9e20 * std::pow(T, -2.5) * std::exp(-32709.1 / T) * c[gtN2O] * c[gtN2]
                        : 1.3e8 * std::exp(-29991.7 / T) * c[gtN2O];
  const double R8 = 2.78648e11 * std::exp(-30264.6 / T) * c[gtN2O] * c[gtCO];
  const double R9 = 8.439e11 * std::exp(-16118.4 / T) * c[gtN2O] * c[gtH];
  const double R457 = R4 + R5 + R7;
  // A mixture without the N2O route's partners leaves the direct path alone.
  const double n2oRoute = R457 < Tiny ? 0
                                      : (R6 + (R8 + R9) / 2 / (1 + a) * (1 + a * R6 / R457)) /
                                            (1 + (R6 + R8 + R9) / R457);
  const double R23 = R2 + R3;
  const double direct = R23 < Tiny ? R1 : R1 / (1 + a * R1 / R23);
  return 2 * (1 - a * a) * (direct + n2oRoute);
}

} // namespace

double CxHyOzPerCarbonMolemass(double HCratio, double OCratio) {
  return CMolemass + HCratio * HMolemass + OCratio * OMolemass;
}

double EmissionFormationRate(TEmission Emission, TFuelType FuelType, const TGasComposition& c,
                             double P, double T, double E) {
  switch (Emission) {
  case etCO:
    return c[gtCO2] < Tiny ? 0
                           : -15000 * std::pow(T, 1.3) * std::exp(384.86934287167855 / T) *
                                 c[gtOH] * (c[gtCO] / c[gtCO2] + 1) * (E - c[gtCO]);
  case etNOx:
    return NORate(c, P, T, E);
  case etUHC:
    if (IsLiquidHydrocarbon(FuelType)) {
      // The factor 9e-4 T - 0.5 is zero at 555.5556 K; below that it would turn oxidation into
      // formation.
      if (T <= 555.5556) return 0;
      return -3.16e11 * std::pow(P / 1e5, -0.815) * std::exp(-12200 / T) * (9e-4 * T - 0.5) *
             std::sqrt(std::max(E, 0.0)) * c[gtO2];
    }
    // The iteration can try a negative estimate, whose fractional power would be NaN, hence the
    // clamps to 0.
    if (FuelType == ftNatGas || FuelType == ftUserSpec)
      return -1.585e10 * std::exp(-24355.69 / T) * std::pow(std::max(E, 0.0), 0.7) *
             std::pow(std::max(c[gtO2], 0.0), 0.8);
    return 0;
  case etSmoke: {
    // Partial pressure in atmospheres, which is why soot needs mole fractions and not
    // concentrations.
    const double pO2 = c[gtO2] * P / 101325;
    if (pO2 <= 0) return 0;
    const double kA = 20 * std::exp(-15096.5 / T);
    const double kB = 0.00446 * std::exp(-7648.89 / T);
    const double kT = 151000 * std::exp(-48812 / T);
    const double kZ = 21.3 * std::exp(2063.19 / T);
    // The share of the more reactive surface sites; the remaining 1 - chi burns at the kB rate.
    const double chi = 1 / (1 + kT / (pO2 * kB));
    return -(kA * pO2 / (1 + kZ * pO2) * chi + kB * pO2 * (1 - chi)) / 15;
  }
  }
  return 0;
}

// Finds the e at which Rate(e) equals the exit rate the trapezoid demands. With entry value 0,
// entry rate 3, a constant rate of 3 and 2 s, that is e = 6. ResTime must not be 0.
bool IntegrateImplicit(const std::function<double(double)>& Rate, const TEmissionStep& S,
                       const std::string& Location, TEmissionStepResult& Out) {
  ResetAFQUIR();
  double e = S.Emissionin;
  int32_t result = afqNewValue;
  int32_t steps = 0;
  do {
    const double err =
        Rate(e) - ((e - S.Emissionin - S.ExtraEmission) * 2 / S.ResTime - S.dEmissiondtin);
    double next = e;
    result = DoAFQUIR(e, err, 0, S.Accuracy, steps == 0 ? 0.95 : err, 40, Location, next);
    ++steps;
    e = std::max(next, 0.0);
  } while (result <= afqNewValue && (steps <= 5 || e >= Tiny));
  if (result == afqFailed) return false;
  Out.Emissionout = e;
  Out.dEmissiondtout = Rate(e);
  return true;
}

bool FindExitEmissions(TEmission Emission, TFuelType FuelType, const TGasComposition& Gasconc,
                       double P, double T, const TEmissionStep& Step, const std::string& Location,
                       TEmissionStepResult& Out) {
  auto rate = [&](double E) { return EmissionFormationRate(Emission, FuelType, Gasconc, P, T, E); };
  if (Emission == etSmoke) {
    // The soot rate ignores its estimate, so what Out holds at this point has no effect.
    const double r = rate(Out.Emissionout);
    Out.dEmissiondtout = r;
    Out.Emissionout = std::max(Step.Emissionin + Step.ResTime * (Step.dEmissiondtin + r) / 2, 0.0);
    return true;
  }
  return IntegrateImplicit(rate, Step, Location, Out);
}

bool PromptNOApplies(double u, double Phi) {
  return u >= Tiny && Phi > 0.6 && Phi < 1.65;
}

double PromptNO(double u, double Phi, double P, double StoichNO) {
  if (!PromptNOApplies(u, Phi)) return 0;
  // A fifth-degree polynomial in Phi; the absolute value keeps the result from going negative near
  // the ends of the range.
  const double f =
      std::fabs(((((0.72706908078726 * Phi - 3.86935072432971) * Phi + 7.85037810631911) * Phi -
                  7.60023172369984) *
                     Phi +
                 3.55167189367785) *
                    Phi -
                0.645780379414646);
  return std::sqrt(P / 1e5) * u * f * StoichNO;
}

double FuelNO(double FBNperc, double FuelNconvfrac, double WFlow, double WFuel, double WOxid,
              double WWater, double MixtureMoleMass) {
  const double w = WFuel + WOxid + WWater + WFlow;
  if (w < Tiny) return 0;
  // 0.14 % nitrogen is 1e-4 kmol/kg of fuel; at a mixture mass of 28, a fuel share of 0.02 and
  // full conversion this gives 5.6e-5.
  return FBNperc / 14 / 100 * MixtureMoleMass * WFuel / w * FuelNconvfrac;
}

double FuelCarbonPerKg(const TGasComposition& y, double HCratio, double OCratio) {
  double n = 0;
  for (int g = 0; g < GasSpecieCount; ++g) {
    const int c = CarbonAtoms(g);
    if (c == 0 || y[g] == 0) continue;
    const double m =
        g == gtCxHyOz ? CxHyOzPerCarbonMolemass(HCratio, OCratio) : SpecieProperties[g].Molemass;
    // Pure CH4 gives about 1 / 16.04 = 0.062 kmol/kg.
    n += y[g] * c / m;
  }
  return n;
}

double CORise(const TGasComposition& FuelComposition, double HCratio, double OCratio, double Rho,
              double FuelFlow, double Wout) {
  if (Wout < Tiny) return 0;
  return FuelCarbonPerKg(FuelComposition, HCratio, OCratio) * FuelFlow / Wout * Rho;
}

double UHCProduction(TFuelType FuelType, const TGasComposition& FuelComposition, double Wfreactor,
                     double Rho, double Wtotal) {
  if (Wtotal < Tiny) return 0;
  double n;
  if (IsLiquidHydrocarbon(FuelType))
    n = Wfreactor / LiquidUHCMolemass;
  else if (FuelType == ftNatGas)
    n = Wfreactor / CH4Molemass;
  else if (FuelType == ftHydrogen)
    n = 0;
  else
    n = Wfreactor * HydrocarbonMassFraction(FuelComposition) / CH4Molemass;
  return n * Rho / Wtotal;
}

double HydrogenMassPercent(double HCratio, double OCratio) {
  // For HCratio 2 and no oxygen: 201.6 / 14.03 = 14.4 %.
  return 100 * HCratio * HMolemass / CxHyOzPerCarbonMolemass(HCratio, OCratio);
}

double SmokeProduction(TFuelType FuelType, const TGasComposition& y, double HCratio, double OCratio,
                       double EqRatio, double WTotalOxid, double Ts, double Ps3,
                       double Rsootsphereinit) {
  const double d = HydrogenMassPercent(HCratio, OCratio);
  double a = 0, b = 0, c = 0;
  if (FuelType == ftHydrogen) return 0;
  if (FuelType == ftUserSpec) {
    b = 0.0689;
    a = HydrocarbonMassFraction(y);
    c = a < Tiny ? 0
                 : (24.93323 * y[gtCH4] + 19.95362 * y[gtC2H6] + 14.25834 * y[gtC2H4] +
                    18.14199 * y[gtC3H8] + 17.204749 * y[gtC4H10] + d * y[gtCxHyOz]) /
                       a;
  } else {
    a = 1;
    b = FARforFullO2Use(y, {.HC = HCratio, .OC = OCratio}, StdAirComposition[gtO2]);
    c = d;
  }
  // Keeps the base of the 1.5 power from going negative. Pure CH4, at 24.9 % hydrogen, is cut to
  // 18 and so forms no soot.
  c = std::min(c, 18.0);
  const double r3 = Rsootsphereinit * Rsootsphereinit * Rsootsphereinit;
  if (WTotalOxid < Tiny || Ts < Tiny || r3 <= 0) return 0;
  // The last divisor is the mass of one starting sphere, which turns soot mass into a number of
  // spheres.
  return std::pow(18 - c, 1.5) * 1.45e-8 * EqRatio * b * (Ps3 / 1000) * (Ps3 / 1000) / WTotalOxid /
         Ts * a / SootDensity / (SphereVolumeFactor * r3);
}

double SootConcentration(double R, double N, double Rho) {
  return R * R * R * SphereVolumeFactor * SootDensity * N * Rho;
}

double SmokeNumber(double c) {
  // 1 mg/m3 (c = 1e-6) gives 0.37 + 8.39 = 8.8.
  return 372761991989.351 * c * c + 8393954.78459032 * c;
}

double EmissionIndex(double Concentration, double Rho, double Molemass, double W, double Wf) {
  if (Wf <= Tiny || Rho < Tiny) return 0;
  // 1e-6 kmol/m3 at density 1, molar mass 46 and 50 kg of gas per kg of fuel gives 2.3 g/kg.
  return W * Concentration / Rho * Molemass * 1000 / Wf;
}

} // namespace emissionkinetics
