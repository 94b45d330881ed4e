// The propeller's thrust physics, free of the component and its model so that
// the host-free tests and benchmarks can drive them directly.
//
// The ideal ("prescribed efficiency") propeller is an actuator disc that
// absorbs the power its shaft has left over: the jet speed follows from the
// disc's power balance, the thrust from its momentum balance, and the given
// efficiency is used unless the ideal (Froude) efficiency is lower. At zero
// flight speed the disc's static thrust (2 rho A P^2 FM^2)^(1/3), with the
// static efficiency as figure of merit FM, is written as a thrust
// coefficient of the power coefficient.
//
// The map propeller blends, below an advance-ratio threshold, linearly in
// J / Jthreshold from a static thrust (a thrust-to-power coefficient line)
// to the map thrust at the threshold; its efficiency falls with the same
// ratio.
#pragma once

#include <cstdint>
#include <string>

// Speeds below this are a shaft at rest: J, CPW and the static thrust would
// divide by zero.
inline constexpr double PropMinSpeed = 1e-15;

struct TIdealPropIn {
  double Rho = 0;           // free-stream static density, kg/m3
  double Dprop = 0;         // diameter, m
  double V = 0;             // flight speed, m/s
  double Power = 0;         // absorbed (surplus) shaft power, W
  double N = 0;             // propeller speed, rpm
  double ETAdes = 0;        // prescribed efficiency
  double Etades_static = 0; // static efficiency (figure of merit)
  double Acrcy = 1e-6;      // relative tolerance of the jet-speed root
  double VjetPrev = 0;      // the last pass's jet speed (absolute tolerance)
  std::string Location;     // identification text for the root finder's messages
};

struct TIdealPropOut {
  double Aprop = 0, Vjet_id = 0, FNprop_id = 0, CT_id = 0, CPW_id = 0, Eta_id = 0;
  double J = 0, CPW = 0, CT = 0, ETA = 0, FNprop = 0, CToverCPW = 0, FNprop_static = 0;
  int32_t ZerointCalls = 0;
};

// Disc area pi D^2 / 4.
double PropDiscArea(double Dprop);

// The ideal propeller. False when the jet-speed root is not found (after the
// root finder's message, when a location is given) or the speed is below
// PropMinSpeed (Error says why).
bool CalcIdealPropeller(const TIdealPropIn& In, TIdealPropOut& Out, std::string& Error);

// The efficiency after the flight-Mach loss a (M - Mcrit)^2 above Mcrit.
double PropEtaMachCorrected(double ETA, double Mach, double Machcrit, double a);

struct TPropBlend {
  double FNprop = 0, ETA = 0, FNprop_static = 0;
};

// The static-line blend of the map propeller: below Jthreshold the thrust
// goes linearly in J / Jthreshold from the static thrust
// CToverCPW * P / (D n) to the map thrust FNmap at the threshold, and the
// efficiency scales with J / Jthreshold. At or above the threshold the map
// values stand and the static thrust is 0.
TPropBlend PropStaticBlend(double J, double Jthreshold, double FNmap, double ETAmap,
                           double CToverCPW, double Power, double Dprop, double Npersec);
