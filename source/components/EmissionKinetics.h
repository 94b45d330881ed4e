// Kinetics of the emissions through a chain of well-stirred reactors.
//
// Each reactor of a multi-reactor combustor is an equilibrium reactor; the
// NO, CO, unburnt hydrocarbons (UHC) and soot do not reach equilibrium but
// evolve over the reactor's residence time with the rates below. The
// concentrations are molar (kmol/m3) unless said otherwise; a rate's
// temperature is the reactor's weighted rate temperature.
//
// Rates (E the estimate of the emission, [X] the equilibrium concentrations):
// - CO oxidation by OH: -15000 T^1.3 exp(384.87/T) [OH] ([CO]/[CO2] + 1) (E - [CO]).
// - NO: the extended Zeldovich mechanism with the N2O route, in the
//   departure alpha = E / [NO] from equilibrium; 0 at alpha = 1, formation
//   below it and destruction above it. Without equilibrium NO the rate is 0.
// - UHC: an Arrhenius oxidation in sqrt(E) (liquid fuels, above 555.6 K) or
//   E^0.7 (natural gas, user fuels); other fuels 0.
// - Soot: oxidation of the sphere radius (m/s) by O2 (Nagle and
//   Strickland-Constable), from the mole fractions.
//
// One reactor step is the implicit trapezoid
//   E1 = E0 + extra + dt/2 (r0 + rate(E1)),
// solved with the shared one-variable iteration; the soot radius takes the
// explicit step.
//
// Producers: what a reactor's fresh fuel forms at once (prompt NO from the
// stoichiometric equilibrium NO, fuel-bound NO, all fuel carbon as CO, the
// fuel's hydrocarbons as UHC, new soot spheres).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "source/framework/ZOLglobals.h"
#include "source/gas/GasMixture.h"

namespace emissionkinetics {

// Soot: density (kg/m3) and 4 pi / 3.
inline constexpr double SootDensity = 1800;
inline constexpr double SphereVolumeFactor = 4.1887902047863909845;
inline constexpr double NO2Molemass = 46.00554;
inline constexpr double NOMolemass = 30.00614;
inline constexpr double CH4Molemass = 16.04276;
// The liquid fuels' hydrocarbons (C12H23) as UHC.
inline constexpr double LiquidUHCMolemass = 167.31462;

// Molar mass per carbon atom of the fuel species C1 Hy Oz.
double CxHyOzPerCarbonMolemass(double HCratio, double OCratio);

// The rate of change of Emission at Estimate: kmol/(m3 s) for CO, NO and
// UHC with Gasconc the equilibrium concentrations (kmol/m3); for soot the
// radius rate (m/s, Estimate unused) with Gasconc the mole fractions. P in
// Pa, T in K.
double EmissionFormationRate(TEmission Emission, TFuelType FuelType, const TGasComposition& Gasconc,
                             double P, double T, double Estimate);

// One reactor step of an emission.
struct TEmissionStep {
  double Emissionin = 0;    // entering the reactor
  double dEmissiondtin = 0; // its rate at the entry
  double ExtraEmission = 0; // formed at once by the reactor's fresh fuel
  double ResTime = 0;       // s
  double Accuracy = 1e-10;  // of the step's equation, absolute
};
struct TEmissionStepResult {
  double Emissionout = 0;
  double dEmissiondtout = 0;
};

// The implicit trapezoidal step on Rate, solved by the shared iteration
// (no convergence: its message naming Location and False). Values driven
// below 0 are taken as 0.
bool IntegrateImplicit(const std::function<double(double)>& Rate, const TEmissionStep& Step,
                       const std::string& Location, TEmissionStepResult& Out);
// The step of Emission: implicit for CO, NO and UHC; for soot the explicit
// trapezoid on the rate at the entry value.
bool FindExitEmissions(TEmission Emission, TFuelType FuelType, const TGasComposition& Gasconc,
                       double P, double T, const TEmissionStep& Step, const std::string& Location,
                       TEmissionStepResult& Out);

// ---- producers

// The prompt NO mole fraction: sqrt(P/1e5) u f(phi) NOst, u the fuel's
// hydrocarbon mole fraction and NOst the stoichiometric equilibrium NO mole
// fraction; 0 without hydrocarbons or outside 0.6 < phi < 1.65.
bool PromptNOApplies(double HydrocarbonMoleFraction, double Phi);
double PromptNO(double HydrocarbonMoleFraction, double Phi, double P, double StoichNO);

// Fuel-bound nitrogen converted to NO, as a mole fraction of the mixture.
double FuelNO(double FBNperc, double FuelNconvfrac, double WFlow, double WFuel, double WOxid,
              double WWater, double MixtureMoleMass);

// Carbon atoms per kg of fuel, kmol/kg (the user fuel species per carbon atom).
double FuelCarbonPerKg(const TGasComposition& FuelComposition, double HCratio, double OCratio);
// All fuel carbon as CO, kmol/m3 of the reactor exit at density Rho.
double CORise(const TGasComposition& FuelComposition, double HCratio, double OCratio, double Rho,
              double FuelFlow, double Wout);

// The fuel's hydrocarbons, kmol/m3 of the exit (CH4 equivalents unless the
// fuel is a liquid hydrocarbon or natural gas).
double UHCProduction(TFuelType FuelType, const TGasComposition& FuelComposition, double Wfreactor,
                     double Rho, double Wtotal);

// Hydrogen mass percent of a C1 Hy Oz fuel.
double HydrogenMassPercent(double HCratio, double OCratio);
// New soot spheres per kg of flow.
double SmokeProduction(TFuelType FuelType, const TGasComposition& FuelComposition, double HCratio,
                       double OCratio, double EqRatio, double WTotalOxid, double Ts, double Ps3,
                       double Rsootsphereinit);

// ---- exit values

// Soot mass concentration (kg/m3) of N spheres per kg of radius R at Rho.
double SootConcentration(double R, double N, double Rho);
// The smoke number of a soot concentration (kg/m3).
double SmokeNumber(double SootConcentration);
// g of a species per kg of fuel from its exit concentration (kmol/m3).
double EmissionIndex(double Concentration, double Rho, double Molemass, double W, double Wf);

} // namespace emissionkinetics
