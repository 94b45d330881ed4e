// Complete combustion and fuel data.
#include "source/gas/Combustion.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/gas/GasProps.h"
#include "source/gas/GasErrors.h"

namespace {

constexpr double kPresent = 1e-15;
constexpr double kHydrogenHC = 1e12;    // an H/C above this is hydrogen
constexpr double kTref = 298.15;        // reference temperature of heating values, K
constexpr double kInfiniteRatio = 1e30; // stands for an unbounded ratio

inline double Molemass(TGas g) {
  return SpecieProperties[g].Molemass;
}

// Oxygen demand of the user fuel species per mole, in moles of O2.
inline double CxHyOzO2Demand(TFuelRatios Fuel) {
  return Fuel.HC / 4 + 1 - Fuel.OC / 2;
}

// Atoms per mole of mixture: the element content of mole fractions x. Liquid
// water counts as water whatever its phase.
struct TAtoms {
  double C, H, O;
};
TAtoms AtomsOf(const TGasComposition& x, TFuelRatios Fuel) {
  const double water = x[gtH2Og] + x[gtH2Ol];
  TAtoms a;
  a.C = x[gtCO2] + x[gtCO] + x[gtCH4] + 2 * x[gtC2H6] + 2 * x[gtC2H4] + 3 * x[gtC3H8] +
        4 * x[gtC4H10] + x[gtCxHyOz];
  a.H = 2 * water + 2 * x[gtH2] + x[gtH] + x[gtOH] + 4 * x[gtCH4] + 6 * x[gtC2H6] + 4 * x[gtC2H4] +
        8 * x[gtC3H8] + 10 * x[gtC4H10] + Fuel.HC * x[gtCxHyOz];
  a.O = x[gtCO] + 2 * x[gtCO2] + 2 * x[gtO2] + x[gtOH] + x[gtO] + water + x[gtNO] + x[gtN2O] +
        Fuel.OC * x[gtCxHyOz];
  return a;
}

} // namespace

double CxHyOzMolemass(TFuelRatios Fuel) {
  return 12.010914 + 1.0079832 * Fuel.HC + 15.9994 * Fuel.OC;
}

bool ProdFromReact(const TGasComposition& A, const TGasComposition& B, TGasComposition& Product,
                   TReactantMasses Masses, TFuelRatios Fuel) {
  const double mA = Masses.MassA;
  const double mB = Masses.MassB;
  const double total = mA + mB;
  if (!(total > 0) || !std::isfinite(total)) {
    ReportGasMessage(gmError,
                     "Reactant mass sum (" + FloatToStr(total) +
                         ") not positive in procedure ProdFromReact",
                     true, 85515);
    return false;
  }

  // kmol of each species in both streams together; the user fuel species
  // comes from stream A only.
  TGasComposition nA, nB, s;
  MolesPerMass(A, nA, CxHyOzMolemass(Fuel));
  MolesPerMass(B, nB, 1);
  for (int i = 0; i < GasSpecieCount; ++i)
    s[i] = nA[i] * mA + nB[i] * mB;
  s[gtCxHyOz] = nA[gtCxHyOz] * mA;

  const double y = Fuel.HC;
  const double z = Fuel.OC;
  const double O2left =
      Molemass(gtO2) *
          (0.5 * s[gtNO] + 0.5 * s[gtN2O] + 0.5 * s[gtO] + 0.25 * s[gtOH] - 0.5 * s[gtCO] -
           0.5 * s[gtH2] - 2 * s[gtCH4] - 3.5 * s[gtC2H6] - 3 * s[gtC2H4] - 5 * s[gtC3H8] -
           6.5 * s[gtC4H10] - 0.25 * s[gtH] - CxHyOzO2Demand(Fuel) * s[gtCxHyOz]) +
      A[gtO2] * mA + B[gtO2] * mB;

  // Carbon atoms, and hydrogen as H2.
  const double C = s[gtCO2] + s[gtCO] + s[gtCH4] + 2 * s[gtC2H6] + 2 * s[gtC2H4] + 3 * s[gtC3H8] +
                   4 * s[gtC4H10] + s[gtCxHyOz];
  const double Hh = s[gtH2Og] + s[gtH2Ol] + s[gtH2] + 2 * s[gtCH4] + 3 * s[gtC2H6] + 2 * s[gtC2H4] +
                    4 * s[gtC3H8] + 5 * s[gtC4H10] + 0.5 * s[gtH] + 0.5 * s[gtOH] +
                    y / 2 * s[gtCxHyOz];

  TGasComposition p = EmptyComposition; // masses first
  if (O2left > 0) {
    p[gtO2] = O2left;
    p[gtCO2] = C * Molemass(gtCO2);
    p[gtH2Og] = Hh * Molemass(gtH2Og);
  } else {
    // Oxygen atoms left once all carbon is CO.
    const double a = 2 * s[gtO2] + s[gtCO2] + s[gtH2Og] + s[gtH2Ol] + s[gtO] + s[gtOH] + s[gtNO] +
                     s[gtN2O] - s[gtCH4] - 2 * s[gtC2H6] - 2 * s[gtC2H4] - 3 * s[gtC3H8] -
                     4 * s[gtC4H10] - s[gtCxHyOz] + z * s[gtCxHyOz];
    double CO, CO2, H2, H2O, CH4 = 0;
    if (a >= 0) {
      // Nothing to burn at all leaves nothing to share out.
      const double burnt = C + Hh > 0 ? a / (C + Hh) : 0;
      CO = (1 - burnt) * C;
      H2 = (1 - burnt) * Hh;
      CO2 = burnt * C;
      H2O = burnt * Hh;
    } else {
      CH4 = -a;
      CO = C + a;
      H2 = Hh + 2 * a;
      CO2 = 0;
      H2O = 0;
    }
    p[gtCO] = CO * Molemass(gtCO);
    p[gtCO2] = CO2 * Molemass(gtCO2);
    p[gtH2] = H2 * Molemass(gtH2);
    p[gtH2Og] = H2O * Molemass(gtH2Og);
    p[gtCH4] = CH4 * Molemass(gtCH4);
  }
  p[gtAr] = A[gtAr] * mA + B[gtAr] * mB;
  p[gtN2] = A[gtN2] * mA + B[gtN2] * mB + (0.5 * s[gtNO] + s[gtN2O]) * Molemass(gtN2);

  for (int i = 0; i < GasSpecieCount; ++i)
    p[i] /= total;
  Product = p;
  static const std::string kLocation = "procedure ProdFromReact"; // built once, not per pass
  return CheckComposition(Product, kLocation);
}

double FuelHformation(TFuelRatios Fuel, double LHV) {
  const double HfH2O = SpecieProperties[gtH2Og].Hformation;
  if (Fuel.HC > kHydrogenHC) return LHV + HfH2O / Molemass(gtH2) * 1000;
  const double HfCO2 = SpecieProperties[gtCO2].Hformation;
  return LHV + (HfCO2 + Fuel.HC / 2 * HfH2O) / CxHyOzMolemass(Fuel) * 1000;
}

bool FuelHformationData(const TGasProperties& FuelVapour, TFuelType FuelType,
                        const TFuelHformationInput& In, TFuelHformationResult& Out) {
  // The kerosene vapour set of the liquid fuels is per carbon atom of C12H23.
  const bool liquid =
      FuelType >= 0 && FuelType < FuelTypeCount && LiquidFuelTypes.Contains(FuelType);
  const double f = liquid ? 12 : 1;
  const double T = In.T_LHV;
  const double cpv = f * SpecieCp(FuelVapour, T);
  const double g = In.Cp_fuel - cpv;
  const double o = f * SpecieDeltaH(FuelVapour, T, kTref) + (T - kTref) * g;

  auto dh = [T](TGas x) { return SpecieDeltaH(SpecieProperties[x], T, kTref); };
  const double y = In.Fuel.HC;
  const double z = In.Fuel.OC;
  if (y > kHydrogenHC) {
    const double MH2 = Molemass(gtH2);
    Out.LHV298 =
        In.LHV + dh(gtH2Og) * Molemass(gtH2Og) / MH2 - dh(gtO2) * Molemass(gtO2) / MH2 / 2 - o;
  } else {
    const double M = CxHyOzMolemass(In.Fuel);
    Out.LHV298 = In.LHV + dh(gtH2Og) * (y / 2) * Molemass(gtH2Og) / M +
                 dh(gtCO2) * Molemass(gtCO2) / M -
                 dh(gtO2) * Molemass(gtO2) / M * (y / 4 + 1 - z / 2) - o;
  }
  Out.Hf_fuel = FuelHformation(In.Fuel, Out.LHV298);
  Out.Hsens_fuel = f * SpecieDeltaH(FuelVapour, In.T_fuel, kTref) + (In.T_fuel - kTref) * g;
  return true;
}

double FARforFullO2Use(const TGasComposition& FuelComposition, TFuelRatios Fuel,
                       double O2MassFraction) {
  TGasComposition n;
  MolesPerMass(FuelComposition, n, CxHyOzMolemass(Fuel));
  const double demand = 0.5 * n[gtCO] + 0.5 * n[gtH2] + 2 * n[gtCH4] + 3.5 * n[gtC2H6] +
                        3 * n[gtC2H4] + 5 * n[gtC3H8] + 6.5 * n[gtC4H10] + 0.25 * n[gtH] - n[gtO2] -
                        0.5 * n[gtO] - 0.5 * n[gtNO] - 0.5 * n[gtN2O] - 0.25 * n[gtOH] +
                        CxHyOzO2Demand(Fuel) * n[gtCxHyOz];
  // A "fuel" that needs no oxygen never uses it all.
  if (!(demand > kPresent)) return kInfiniteRatio;
  return (O2MassFraction / Molemass(gtO2)) / demand;
}

double O2DemandRatio(const TGasComposition& Composition, TFuelRatios Fuel) {
  TGasComposition x;
  MassToMoleFractions(Composition, x, CxHyOzMolemass(Fuel));
  const TAtoms a = AtomsOf(x, Fuel);
  if (std::fabs(a.O / 2) <= kPresent) return 0;
  return (a.C + a.H / 4) / (a.O / 2);
}

double UHCmoleFraction(const TGasComposition& Composition, double CxHyOzMolemass) {
  TGasComposition x;
  MassToMoleFractions(Composition, x, CxHyOzMolemass);
  return x[gtCH4] + x[gtC2H6] + x[gtC2H4] + x[gtC3H8] + x[gtC4H10] + x[gtCxHyOz];
}

double HCratio(const TGasComposition& Composition, double CxHyOzHCratio) {
  TGasComposition x;
  MassToMoleFractions(Composition, x, 1);
  const TAtoms a = AtomsOf(x, {.HC = CxHyOzHCratio, .OC = 0});
  return a.C <= kPresent ? kInfiniteRatio : a.H / a.C;
}

double OCratio(const TGasComposition& Composition, double CxHyOzOCratio) {
  TGasComposition x;
  MassToMoleFractions(Composition, x, 1);
  const TAtoms a = AtomsOf(x, {.HC = 0, .OC = CxHyOzOCratio});
  return a.C <= kPresent ? kInfiniteRatio : a.O / a.C;
}
