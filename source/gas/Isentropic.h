// Isentropic, static and corrected-flow routines.
//
// These turn the total state of a station into what components work with:
//  - the temperature or pressure reached along an isentrope (S constant, with
//    the real-gas entropy of GasProps.h),
//  - the exit of a compression or expansion for a pressure ratio and an
//    isentropic or polytropic efficiency,
//      compression: eta_is = (H_is - H_in) / (H_out - H_in),
//                   S_out - S_in = R ln(PR) (1/eta_p - 1);
//      expansion:   eta_is = (H_in - H_out) / (H_in - H_is),
//                   S_out - S_in = -R ln(PR) (eta_p - 1), PR = P_in / P_out,
//  - the static state of a flow for a given area, Mach number or velocity,
//    from the energy equation H(Ts) + V^2/2 = Ht, continuity
//    V = W R Ts / (Ps A) and the isentrope Ps(Ts); an area below the sonic
//    area chokes the flow at the sonic temperature T* (H(T*) + a(T*)^2/2 = Ht),
//  - the exit of a convergent duct against a back pressure,
//  - the corrected flow and rotor-speed factors of a station (reference
//    288.15 K and 101325 Pa, optionally with the gas-property ratios to
//    standard air).
//
// Acc is the caller's accuracy and Location the caller's identification text,
// which ends every failure message. The iterative routines show their own
// error dialog (help context 81401 for no convergence) and return False with
// the last iterate in their outputs; a False from an inner routine is passed
// up without a second message.
//
// Where several numbers go in or come out side by side they are named fields
// of an argument or result struct, so that a call cannot swap them:
//   GetTis(m, T2, Location, {.P1 = Pt, .T1 = Tt, .P2 = P, .Acc = Acrcy}).
#pragma once

#include <string>

#include "source/gas/CalcMode.h"
#include "source/gas/GasMixture.h"

// How the static state of a station is specified.
enum TStaticSpecOption { ssoArea, ssoMach, ssoVelocity, ssoNone };

struct TGetTisArgs {
  double P1; // start pressure, Pa
  double T1; // start temperature, K
  double P2; // end pressure, Pa
  double Acc;
};
// The temperature T2 at P2 with the entropy of (P1, T1). Fails with "No
// convergence in GetTis iteration in".
bool GetTis(const TGasComposition& Composition, double& T2, const std::string& Location,
            TGetTisArgs Args);

struct TGetPisArgs {
  double P1; // start pressure, Pa
  double T1; // start temperature, K
  double T2; // end temperature, K
  double Acc;
};
// The pressure P2 at T2 with the entropy of (P1, T1). Fails with "No
// convergence in GetPis iteration in" (also for a mixture without gas phase).
bool GetPis(const TGasComposition& Composition, double& P2, const std::string& Location,
            TGetPisArgs Args);

// A ratio within 1e-15 of 1 becomes 1.000000000000001 when above 1 and
// 0.999999999999999 otherwise; other values stay.
void AvoidUnityRatio(double& Ratio);

struct TPressureRatioArgs {
  double PR; // compression: exit over inlet total pressure; expansion: inlet over exit
  double Acc;
};
// The two efficiencies of a compression or expansion: one given, the other
// computed.
struct TEfficiencies {
  double Isentropic;
  double Polytropic;
};

// Compression of the inlet total state by PR. With PolytropicGiven the
// polytropic efficiency is used and the isentropic one computed, otherwise the
// reverse. Sets the exit's Pt, Tt, H, S, Ttis, His, FARat and Composition;
// other fields of Out are not touched. With PR within 1e-15 of 1 the missing
// efficiency equals the given one (the limit of the ratio).
bool CalcCompression(const TGasconditions& In, bool PolytropicGiven, const std::string& Location,
                     TPressureRatioArgs Args, TEfficiencies& Eta, TGasconditions& Out);
// Expansion of the inlet total state by PR = inlet over exit pressure (a PR of
// exactly 1 works on 0.999999999999999). Same fields and rules as
// CalcCompression.
bool CalcExpansion(const TGasconditions& In, bool PolytropicGiven, const std::string& Location,
                   TPressureRatioArgs Args, TEfficiencies& Eta, TGasconditions& Out);

// A static state and what goes with it. Each routine says which fields it sets;
// the others keep their values.
struct TStaticState {
  double Ps = 0; // static pressure, Pa
  double Ts = 0; // static temperature, K
  double Hs = 0; // static enthalpy, J/kg
  double V = 0;  // velocity, m/s
  double Mach = 0;
  double A = 0;   // flow area, m2
  double W = 0;   // mass flow, kg/s
  double Rho = 0; // density, kg/m3
};

struct TGetStaticArgs {
  double W;  // mass flow, kg/s
  double Pt; // Pa
  double Tt; // K
  double A;  // flow area, m2
  double Acc;
};
// Statics of the flow W through the area A: sets Ps, Ts, V, Mach and A (the
// given area). A flow larger than the area can pass ends at the sonic
// temperature with Mach >= 1 (the velocity from continuity). Fails with "No convergence in
// GetStatic iteration in" or, when the iteration and the choking contradict each other, "Error in
// GetStatic iteration (choked flow case) in" (help context 81406).
bool GetStatic(const TGasComposition& Composition, TGetStaticArgs Args, TStaticState& Out,
               const std::string& Location);

struct TGetStaticfromMArgs {
  double Mach;
  double Pt; // Pa
  double Tt; // K
  double W;  // mass flow, kg/s
  double Acc;
};
// Statics at the Mach number: sets Ps, Ts, V, A and Mach (the given one); A = 0
// at Mach 0.
bool GetStaticfromM(const TGasComposition& Composition, TGetStaticfromMArgs Args, TStaticState& Out,
                    const std::string& Location);

struct TGetStaticfromVArgs {
  double V;  // velocity, m/s
  double Pt; // Pa
  double Tt; // K
  double W;  // mass flow, kg/s
  double Acc;
};
// Statics at the velocity: sets Ps, Ts, Mach, A and V (the given one); A = 0 at
// zero velocity.
bool GetStaticfromV(const TGasComposition& Composition, TGetStaticfromVArgs Args, TStaticState& Out,
                    const std::string& Location);

// Statics of State from its own A, Mach or V, chosen by Option; ssoNone
// changes nothing. A state without flow (W <= 1e-15) is at rest: Ps = Pt,
// Ts = Tt, V = Mach = 0, its area kept. With RefuseSupersonic a Mach number
// above 1 shows "Illegal value for Mach (=%g)\r\nin %s" and returns False.
bool CalcStaticConditions(TGasconditions& State, TStaticSpecOption Option,
                          const std::string& Location, double Acc, bool RefuseSupersonic);

// The static update after a change of State: in cmDesign SpecValue becomes the
// field of Option (A, Mach or V; a Mach number above 1 is refused) and the
// statics follow from it; in every other mode they follow from the design area.
// Supersonic results are refused. Afterwards a Ts or Ps below 1e-15 becomes Tt
// or Pt.
bool UpdateStaticForEquilibrium(TCalcMode Mode, TStaticSpecOption Option,
                                const std::string& Location, double SpecValue, double Acc,
                                TGasconditions& State);

struct TExpandToPressureArgs {
  double Ht; // total enthalpy, J/kg
  double Pt; // Pa
  double Tt; // K
  double P;  // end pressure, Pa
  double Acc;
};
// Isentropic expansion of a total state to P: sets Ps (= P), Ts, Hs, V and
// Mach; V = sqrt(2 |Ht - Hs|), negative when Hs > Ht (flow driven backwards).
bool ExpandToPressure(const TGasComposition& Composition, TExpandToPressureArgs Args,
                      TStaticState& Out, const std::string& Location);

struct TExpandToTemperatureArgs {
  double Ht; // total enthalpy, J/kg
  double Pt; // Pa
  double Tt; // K
  double R;  // gas constant, J/(kg K)
  double A;  // flow area, m2
  double Ts; // end temperature, K
  double Acc;
};
// Isentropic expansion to Ts and the flow through A: sets Ps, Ts, Hs, V, W.
bool ExpandToTemperature(const TGasComposition& Composition, TExpandToTemperatureArgs Args,
                         TStaticState& Out, const std::string& Location);

struct TConvergentDuctArgs {
  double Ht;    // total enthalpy, J/kg
  double Pt;    // Pa
  double Tt;    // K
  double Pback; // back pressure, Pa
  double A;     // exit area, m2
  double CV;    // velocity coefficient
  double Acc;
};
// Exit of a convergent duct against Pback: unchoked it expands to Pback, choked
// the exit is sonic with Ps above Pback. Sets Ps, Ts, Hs, Mach, V, W, Rho.
bool ConvergentDuctExit(const TGasComposition& Composition, TConvergentDuctArgs Args,
                        TStaticState& Out, const std::string& Location);

// RTtheta, Delta, the flow and rotor-speed correction factors and RNI of
// State; with RealGas the factors include the ratios of R and gamma to those
// of standard air (the thermodynamic option "Real gas effects map correction").
void SetCorrectionFactors(TGasconditions& State, bool RealGas);
// SetCorrectionFactors, then Wgas, Wc and Wgasc.
void CalcCorrectedFlow(TGasconditions& State, bool RealGas);
// The same; without WithRNI the Reynolds index (a viscosity) is not computed
// and RNI is left as it is, for a caller that reads no index.
void SetCorrectionFactors(TGasconditions& State, bool RealGas, bool WithRNI);
void CalcCorrectedFlow(TGasconditions& State, bool RealGas, bool WithRNI);
