// Gas properties of the 19-species mixtures of GasMixture.h: enthalpy,
// specific heat, entropy, gas constant, ratio of specific heats, speed of
// sound, viscosity and Reynolds number index at a temperature and pressure,
// and the inversions of enthalpy and entropy to a temperature.
//
// Per species (NASA Glenn 9-coefficient polynomials, the lower set at
// T <= 1000 K, the upper set above; R = 8314.4621 J/(kmol K)):
//   Cp = R/M (a1 T^-2 + a2 T^-1 + a3 + a4 T + a5 T^2 + a6 T^3 + a7 T^4)
//   H  = R/M (-a1 T^-1 + a2 ln T + a3 T + a4 T^2/2 + a5 T^3/3 + a6 T^4/4 + a7 T^5/5 + b1)
//   S0 = R/M (-a1 T^-2/2 - a2 T^-1 + a3 ln T + a4 T + a5 T^2/2 + a6 T^3/3 + a7 T^4/4 + b2)
// Mixture values are mass-weighted sums (per kilogram of mixture). Enthalpies
// are absolute: H at 298.15 K is the formation enthalpy. Liquid water is part
// of the mixture for H, Cp and S and left out of R and gamma (gas phase only).
// Entropy has its reference pressure at 101325 Pa and includes the ideal
// mixing term. Viscosity mixes the NASA transport fits by Wilke's rule.
//
// A species counts only when its mass fraction is above 1e-15. The mixture
// routines evaluate the temperature terms (T^-2, T^-1, ln T, T .. T^5) once per
// call and sum scaled per-species coefficients over the present species; they
// allocate nothing.
//
// The user fuel species CxHyOz:
// - GetH and CompositionDeltaH298 give it zero enthalpy (its row is a
//   placeholder; the combustors account for the fuel's own enthalpy).
// - GetCp, GetCpGas (and through them GetGamma, GetSoundSpeed, DynamicPressure,
//   CompositionHsens, SetSCpRNI) use GlobalCxHyOzCp as its Cp.
// - GetR, GetS, GetTfromS, GetViscosity, CondenseWater (and through them
//   GetGamma, GetSoundSpeed, GetRNI, SetSCpRNI, DynamicPressure) count it with
//   the molar mass GlobalCxHyOzMolemass.
// - The mole conversions of GasMixture.h and UHCmoleFraction take its molar
//   mass as an argument instead; ProdFromReact, CombEquilibrium,
//   FARforFullO2Use and O2DemandRatio compute it from the H/C and O/C ratios
//   they are given; CalcDissociation takes the state's CxHyOz_MoleMass;
//   HCratio and OCratio count it with molar mass 1.
// The combustors set both globals from their fuel before they use the gas model.
#pragma once

#include <cstdint>
#include <string>

#include "source/gas/GasMixture.h"

// Cp of the user fuel species, J/(kg K) [0].
extern double GlobalCxHyOzCp;
// Molar mass of the user fuel species, kg/kmol [1]. A value of 0 or less
// counts the species as absent where a molar mass is needed.
extern double GlobalCxHyOzMolemass;
// The gas constant of standard dry air, J/(kg K), computed at start-up.
extern double StdAirR;

// A temperature (K) and a pressure (Pa), named at the call site:
// GetS(m, {.T = Tt, .P = Pt}).
struct TStatePoint {
  double T;
  double P;
};

// Species level (per kilogram of the species; T in K).
double SpecieCp(const TGasProperties& Props, double T);
double SpecieH(const TGasProperties& Props, double T);
// SpecieH(T) - SpecieH(Tref).
double SpecieDeltaH(const TGasProperties& Props, double T, double Tref);
// The dimensionless standard entropy S0/R of one coefficient set.
double SpecieSR(const TGasCoefArray& Coefs, double T);
// exp(A ln T + B/T + C/T^2 + D), micropoise.
double SpecieViscosity(const TVisCoefArray& VisCoefs, double T);
// Wilke's mixing coefficient phi_ij.
double WilkePhi(double Mi, double Mj, double mui, double muj);

// Mixture level.
double GetH(const TGasComposition& Composition, double T);  // J/kg
double GetCp(const TGasComposition& Composition, double T); // J/(kg K)
// Cp of the gas phase (liquid water left out); 0 for pure liquid water.
double GetCpGas(const TGasComposition& Composition, double T);
// Gas constant of the gas phase; 0 for pure liquid water.
double GetR(const TGasComposition& Composition);
// GetCpGas / (GetCpGas - GetR); 0 when GetCpGas is 0.
double GetGamma(const TGasComposition& Composition, double T);
double GetSoundSpeed(const TGasComposition& Composition, double T); // m/s
double GetS(const TGasComposition& Composition, TStatePoint State); // J/(kg K)

// One mixture's properties at many temperatures and pressures, the mixture
// looked up once instead of on every call: for the iterations that step a
// temperature or a pressure on one composition. Each value is bit for bit what
// the routine named beside it gives. Composition (and the user fuel's globals)
// must stay as they are while the object is used.
class TMixtureProps {
public:
  explicit TMixtureProps(const TGasComposition& Composition);
  double H(double T);          // GetH
  double Cp(double T);         // GetCp
  double Gamma(double T);      // GetGamma
  double SoundSpeed(double T); // GetSoundSpeed
  double R();                  // GetR
  // GetS at (T, P) is STemperature(T) + SPressure(P): an iteration at a fixed
  // pressure or a fixed temperature computes the fixed part once.
  double STemperature(double T);
  double SPressure(double P);

private:
  void* Entry(); // the mixture's entry, looked up again if it was replaced
  const TGasComposition& FComposition;
  void* FEntry;
  uint64_t FSerial;
};

// Formation enthalpy of the mixture, J/kg (O2, Ar, H2, CxHyOz and N2 count 0).
double CompositionHf(const TGasComposition& Composition);
// Sensible enthalpy above 298.15 K, J/kg (CxHyOz left out).
double CompositionDeltaH298(const TGasComposition& Composition, double T);
// Sensible enthalpy from 0 K with a constant Cp below 298.15 K, J/kg.
double CompositionHsens(const TGasComposition& Composition, double T);
// Heat released when W1 of stream 1 and W2 of stream 2 turn into the product, W.
double FormationHeatBalance(const TGasComposition& Composition1,
                            const TGasComposition& Composition2, const TGasComposition& Product,
                            double W1, double W2);

// Dynamic viscosity of the gas phase, Pa s (0 for pure liquid water).
double GetViscosity(const TGasComposition& Composition, double T);
// Reynolds number index relative to standard air at 288.15 K and 101325 Pa;
// 0 when there is no gas phase.
double GetRNI(const TGasComposition& Composition, TStatePoint State);
// Sets S and Cp at (Tt, Pt) and RNI of State.
void SetSCpRNI(TGasconditions& State);
// SetSCpRNI without the index: S and Cp only, RNI left as it is.
void SetSCp(TGasconditions& State);
// The S that SetSCp would set, State left as it is (no copy of it made).
double TotalEntropy(const TGasconditions& State);
// Whether State holds a gas at a temperature and pressure (above 0), so
// that its own properties can be computed from them.
inline bool HasGasState(const TGasconditions& State) {
  return !CompositionEmpty(State.Composition) && State.Tt > 0 && State.Pt > 0;
}

// Water vapour saturation pressure, Pa.
double SaturationPressure(double T);
// Splits the water of Composition between vapour and liquid at the static
// state (Ts, Ps). Result may be Composition.
void CondenseWater(const TGasComposition& Composition, TGasComposition& Result,
                   TStatePoint StaticState);
// 0.5 gamma P Mach^2 at the static state; 0 when T or P is at most 1e-15.
double DynamicPressure(const TGasComposition& Composition, double Mach, TStatePoint StaticState);

// The property data end at GasDataTmax (the upper NASA Glenn ranges, 1000 to
// 6000 K). Above it the polynomials are extrapolated far from what they were
// fitted to and give no state worth the name (at 23,000 K a nozzle expands to
// a negative thrust of millions of kN). The property routines answer there
// all the same, since a solver's step may pass through such a temperature on
// its way to a sound point; each notes the highest temperature above the
// data it was asked for, and the calculation pass fails a converged point
// that a component reached only so.
inline constexpr double GasDataTmax = 6000;
// The highest temperature above GasDataTmax that the property routines were
// asked for on this thread since ClearGasDataExcess; 0 when none.
double GasDataExcess();
void ClearGasDataExcess();
// Notes T when it lies above the data (also for an answer a routine kept
// from an earlier call: the call is the same ask).
void NoteGasDataExcess(double T);
inline void CheckGasDataTemperature(double T) {
  if (T > GasDataTmax) [[unlikely]]
    NoteGasDataExcess(T);
}

// The inverse routines (GetT, GetTfromS, GetTis, the static states) search
// down to GasDataTmin, below the data's usual 200 K, which cold days at
// altitude need (ISA-30 at 11 km is about 187 K). An answer below it is
// noted as one above GasDataTmax is, and fails the converged point the same
// way: the lowest such temperature since ClearGasDataExcess, GasDataTmin
// when none. (An estimate: GetT answers GasDataTmin itself there, for a
// solver's step to go on from.)
inline constexpr double GasDataTmin = 150;
double GasDataShortfall();
void NoteGasDataShortfall(double T);
inline void CheckGasDataLowTemperature(double T) {
  if (T < GasDataTmin) [[unlikely]]
    NoteGasDataShortfall(T);
}
// An inverse routine's answer (or one it kept), against both ends of the data.
inline void CheckGasDataRange(double T) {
  CheckGasDataLowTemperature(T);
  CheckGasDataTemperature(T);
}
// The two notes, this thread's (each pass of a model runs on one thread).
struct TGasDataNotes {
  double ExcessT = 0;
  double ShortT = GasDataTmin;
};
// A reference the caller may keep while on this thread: reaching a thread's
// variable from the library is a call each time, and a pass compares after
// every component.
const TGasDataNotes& ThisThreadGasDataNotes();
// Either note is held (a compare for the pass to make after each component).
inline bool GasDataBreached(const TGasDataNotes& Notes) {
  return Notes.ExcessT > 0 || Notes.ShortT < GasDataTmin;
}
inline bool GasDataBreached() {
  return GasDataBreached(ThisThreadGasDataNotes());
}

// The arguments of GetT: the enthalpy sought (J/kg) and the accuracy.
struct TGetTArgs {
  double H;
  double Acc;
};
// The temperature at which GetH equals H, by the secant method from 150 K and
// 2070 K, searched over the whole data (GasDataTmin to GasDataTmax). An
// enthalpy below GetH(150) gives 150 K and notes a shortfall (the estimate
// at Cp(150)); one above GetH(6000) gives the temperature at Cp(6000) beyond
// it and notes the excess: the pass fails a converged point that rests on
// either. A small last step counts as convergence
// only when the residual is worth at most 1 K. On failure shows "No
// convergence in GetT iteration in" with Location (error, OK and Help, help
// context 81401) and returns False with the last estimate in T.
// Call as GetT(m, T, Location, {.H = H, .Acc = Acrcy}).
bool GetT(const TGasComposition& Composition, double& T, const std::string& Location,
          TGetTArgs Args);

// The arguments of GetTfromS: the entropy sought (J/(kg K)), the pressure (Pa)
// and the accuracy.
struct TGetTfromSArgs {
  double S;
  double P;
  double Acc;
};
// The temperature at which GetS at P equals S, by the same secant method
// (no clamping); on failure "No convergence in GetTfromS iteration in".
// Call as GetTfromS(m, T, Location, {.S = S, .P = P, .Acc = Acrcy}).
bool GetTfromS(const TGasComposition& Composition, double& T, const std::string& Location,
               TGetTfromSArgs Args);
