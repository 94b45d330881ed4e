// Gas species, compositions and fuels.
//
// Every gas in the system is a mixture of 19 chemical species given by mass
// fractions (TGasComposition). This unit holds the species list and their
// property data (molar mass, enthalpy of formation at 298.15 K, NASA Glenn
// 9-coefficient heat-capacity polynomials and NASA transport viscosity fits;
// the coefficients themselves are in ThermoData.h), the station gas state
// TGasconditions that components copy from station to station, the standard
// compositions, the reference state, the fuel table and the conversions between
// mass fractions, mole fractions and moles.
//
// Units are SI throughout: K, Pa, J/kg, J/(kg K), kg/s; molar masses in
// kg/kmol; formation enthalpies in J/mol. A fraction counts as present only
// when it is above 1e-15.
//
// The user fuel species CxHyOz is formulated per carbon atom as C1 Hy Oz. Its
// table row is a placeholder (molar mass 1, zero coefficients): the mole
// conversions here take its molar mass as an argument; the property routines of
// GasProps.h read the global GlobalCxHyOzMolemass instead.
#pragma once

#include <array>
#include <string>

#include "platform/Types.h"

// The species, in table order.
enum TGas {
  gtCO2,
  gtCO,
  gtO2,
  gtAr,
  gtH2Og, // water vapour
  gtH2Ol, // liquid water
  gtH2,
  gtCH4,
  gtC2H6,
  gtC2H4,
  gtC3H8,
  gtC4H10,
  gtO,
  gtH,
  gtOH,
  gtNO,
  gtN2O,
  gtCxHyOz, // the user fuel species
  gtN2
};
inline constexpr int GasSpecieCount = 19;

// Display names by TGas, as messages, output columns and composition grids show them.
inline constexpr std::array<const char*, GasSpecieCount> SpecieNames = {
    "CO2",  "CO",    "O2", "Ar", "H2Og", "H2Ol", "H2",  "CH4",    "C2H6", "C2H4",
    "C3H8", "C4H10", "O",  "H",  "OH",   "NO",   "N2O", "CxHyOz", "N2"};

// Mass fractions by TGas.
using TGasComposition = std::array<double, GasSpecieCount>;

// One heat-capacity polynomial: a1..a7 (Cp/R = a1 T^-2 + a2 T^-1 + a3 + a4 T
// + a5 T^2 + a6 T^3 + a7 T^4), a slot that is always 0, and the integration
// constants b1 (enthalpy) and b2 (entropy).
using TGasCoefArray = std::array<double, 10>;
// A viscosity fit ln(mu / microPoise) = A ln T + B / T + C / T^2 + D.
using TVisCoefArray = std::array<double, 4>;

// The properties of one species.
struct TGasProperties {
  double Molemass;                  // kg/kmol
  double Hformation;                // J/mol at 298.15 K
  TGasCoefArray Coefs_below1000;    // used at T <= 1000 K
  TGasCoefArray Coefs_above1000;    // used above 1000 K
  TVisCoefArray VisCoefs_below1000; // used below 1000 K
  TVisCoefArray VisCoefs_above1000; // used at 1000 K and above
};

// The universal gas constant, J/(kmol K).
inline constexpr double Runiversal = 8314.4621;

// Property data by TGas (defined from ThermoData.h).
extern const std::array<TGasProperties, GasSpecieCount> SpecieProperties;
// Kerosene vapour C12H23, the fuel vapour of the liquid fuels.
extern const TGasProperties JetAGasProperties;

namespace gasdetail {
constexpr TGasComposition Pure(TGas g) {
  TGasComposition c = {};
  c[g] = 1;
  return c;
}
} // namespace gasdetail

// Standard compositions.
inline constexpr TGasComposition EmptyComposition = {};
// Standard dry air (sums to 0.99999989).
inline constexpr TGasComposition StdAirComposition = [] {
  TGasComposition c = {};
  c[gtCO2] = 0.00048469;
  c[gtO2] = 0.2314151;
  c[gtAr] = 0.0129159;
  c[gtN2] = 0.7551842;
  return c;
}();
inline constexpr TGasComposition PureH2OgComposition = gasdetail::Pure(gtH2Og);
inline constexpr TGasComposition PureH2OlComposition = gasdetail::Pure(gtH2Ol);
inline constexpr TGasComposition PureCxHyOzComposition = gasdetail::Pure(gtCxHyOz);
inline constexpr TGasComposition PureCH4Composition = gasdetail::Pure(gtCH4);
inline constexpr TGasComposition PureH2Composition = gasdetail::Pure(gtH2);

// The reference state: sea level of the standard atmosphere and the reference
// of every corrected quantity.
inline constexpr double StdT0 = 288.15; // K
inline constexpr double StdP0 = 101325; // Pa

// The gas state of one station. A value type: components copy whole states.
struct TGasconditions {
  double Ps = 0;      // static pressure, Pa
  double Pt = 0;      // total pressure, Pa
  double Ts = 0;      // static temperature, K
  double Tt = 0;      // total temperature, K
  double W = 0;       // mass flow including liquid water, kg/s
  double Wgas = 0;    // gas-phase mass flow, (1 - H2Ol fraction) * W
  double Wgasc = 0;   // corrected gas-phase flow, (1 - H2Ol fraction) * Wc
  double H = 0;       // total specific enthalpy, formation enthalpies included, J/kg
  double FARat = 0;   // fuel-air ratio
  double RTtheta = 0; // sqrt(Tt / 288.15)
  double Delta = 0;   // Pt / 101325
  double Wc = 0;      // corrected flow, W * FlowCorrectionFactor
  double Ttis = 0;    // temperature at the end of the isentropic process, K
  double His = 0;     // enthalpy at Ttis, J/kg
  double A = 0;       // flow area, m2
  double V = 0;       // velocity, m/s
  double Mach = 0;
  double Wliquid = 0; // liquid water flow, W - Wgas, kg/s
  double FlowCorrectionFactor = 0;
  double RotorspeedCorrectionFactor = 0;
  double RNI = 0;               // Reynolds number index
  double RNIrel = 0;            // RNI over its design-point value
  double S = 0;                 // specific entropy, J/(kg K)
  double Cp = 0;                // specific heat at constant pressure, J/(kg K)
  double Alpha = 0;             // carried with the state; the gas model neither sets nor reads it
  double CxHyOz_MoleMass = 0;   // molar mass of the user fuel species in this flow
  double CxHyOz_Hformation = 0; // formation enthalpy of the user fuel species
  double CxHyOz_Cp = 0;         // specific heat of the user fuel species
  TGasComposition Composition = {};
};

// The fuel kinds, in table order.
enum TFuelType {
  ftAvtur,
  ftAvtag,
  ftAvcat,
  ftDiesel,
  ftNatGas,
  ftHydrogen,
  ftJP10,
  ftEthanol,
  ftMethanol,
  ftAmmonia,
  ftUserSpec
};
inline constexpr int FuelTypeCount = 11;

// One row of the fuel table.
struct TFuelTypeData {
  double HCratio;  // H/C atom ratio
  double OCratio;  // O/C atom ratio
  double LHV;      // lower heating value, J/kg
  double Cp;       // fuel heat capacity, J/(kg K)
  double Cp2;      // a second heat capacity column (same values)
  double Molemass; // kg/kmol
  const char* Name;
};

extern const std::array<TFuelTypeData, FuelTypeCount> FuelTypeData;

// The liquid fuels (natural gas, hydrogen and the user composition are gaseous).
inline constexpr TSet<TFuelType> LiquidFuelTypes{ftAvtur, ftAvtag,   ftAvcat,    ftDiesel,
                                                 ftJP10,  ftEthanol, ftMethanol, ftAmmonia};

// Conversions. In all of them the user fuel species is counted with the molar
// mass CxHyOzMolemass given by the caller; a molar mass of 0 or less counts it
// as absent. A composition without any present species converts to all zeros.

// kmol of each species per kg of mixture (not normalised); the user fuel
// species always m / CxHyOzMolemass.
void MolesPerMass(const TGasComposition& Composition, TGasComposition& Moles,
                  double CxHyOzMolemass);
// Mole fractions over all 19 species.
void MassToMoleFractions(const TGasComposition& Composition, TGasComposition& MoleFractions,
                         double CxHyOzMolemass);
// Mole fractions over the gas phase: every entry, the liquid water entry
// included, is its moles over the moles of the gas phase; all zeros when the
// gas phase is empty.
void MassToMoleFractionsGas(const TGasComposition& Composition, TGasComposition& MoleFractions,
                            double CxHyOzMolemass);
// Mass fractions from mole fractions, normalised to sum 1.
void MoleToMassFractions(const TGasComposition& MoleFractions, TGasComposition& Composition,
                         double CxHyOzMolemass);

// Each fraction (w1 c1 + w2 c2) / (w1 + w2); the weights are the mass flows of
// the two streams. With no flow at all (w1 + w2 = 0) the streams mix 1:1.
// Result may be either input.
void MixCompositions(const TGasComposition& Composition1, const TGasComposition& Composition2,
                     TGasComposition& Result, double Weight1, double Weight2);

// True when no fraction is below -1e-15 and the fractions sum to 1 within
// 1e-4. Otherwise shows an error dialog naming the location and returns False.
bool CheckComposition(const TGasComposition& Composition, const std::string& Location);

// True when the fractions sum below 1e-15.
bool CompositionEmpty(const TGasComposition& Composition);

// A copy of State1 with the 1:1 mixed composition, the means of Tt, Pt and W,
// and H the enthalpy of the mixed composition at the mean Tt. Result may be
// either input.
void AverageGasconditions(const TGasconditions& State1, const TGasconditions& State2,
                          TGasconditions& Result);

// The fuel-air ratio after adding the fuel flow Wf to the flow of State:
// FARat + (FARat + 1) * Wf / W (FARat unchanged when W is 0).
double FARafterFuel(const TGasconditions& State, double Wf);

// The fuel carried in a flow W of fuel-air ratio FAR: W FAR / (1 + FAR).
inline double FuelInFlow(double W, double FAR) {
  return W * FAR / (1 + FAR);
}
