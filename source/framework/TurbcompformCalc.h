// The rules every turbomachinery component (compressor, fan, turbine,
// propeller) shares beside its own thermodynamics: the binding to a model
// shaft, the gear ratio of a pass, the variable-geometry schedule and its
// effect on the map, the deterioration of the map, and the design speed check.
//
// Map scale factors come in sets of five, indexed 1 Beta, 2 corrected speed,
// 3 corrected flow, 4 efficiency, 5 pressure ratio (the order of the map
// parameters "Beta", "Nc", "WC", "Eta", "PR"); the factor applied to a map
// value is the product of the user set SF, the deterioration set SFdeter and
// the variable-geometry set SFvg.
//
// Variable geometry: the vane or blade angle deflection (degrees) follows from
// a schedule over corrected speed (%) or pressure ratio, or from an external
// control. Its effects are percentages per degree:
//   SFvg[5] = 1 + VGpreffect  angle / 100   (scales PR - 1)
//   SFvg[3] = 1 + VGwceffect  angle / 100
//   SFvg[4] = 1 + VGetaeffect angle^2 / 100 (efficiency drops either way).
// Deterioration: SFdeter[3] = 1 + dWcperc / 100, SFdeter[4] = 1 + dETAperc / 100.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "source/gas/CalcMode.h"
#include "source/engine/Dynamics.h"

class TNumGrid;

// Indexes into a scale-factor set.
inline constexpr int32_t iSFbeta = 1;
inline constexpr int32_t iSFnc = 2;
inline constexpr int32_t iSFwc = 3;
inline constexpr int32_t iSFeta = 4;
inline constexpr int32_t iSFpr = 5;

// One set of map scale factors: entries 1 to 5 (entry 0 unused).
using TScaleFactorSet = std::array<double, 6>;
inline constexpr TScaleFactorSet UnitScaleFactors = {1, 1, 1, 1, 1, 1};

// Binds a component to the model's shaft named ShaftID (trimmed), created
// when none exists yet (state index 0, design speed Ndes, no inertia). The
// first component of a shaft fixes its design speed; a later one sets it only
// while it is unset (below 0 or no number). A blank ShaftID is an error
// naming IDstr; nil then.
TShaft* InitTurbShaft(TModelDynamics& Dynamics, const std::string& ShaftID, double Ndes,
                      const std::string& IDstr);

// The speed and gear-ratio inputs of a component.
struct TTurbSpeedInputs {
  double Ndes = 0;         // design rotor speed, rpm
  double Nuserspec = 100;  // off-design user speed, rpm
  double DesGearRatio = 1; // design gear ratio, impeller / shaft speed
  double GearRatio = 1;    // off-design gear ratio
};

// The gear ratio of a pass, decided at its start: the design gear ratio at
// the design point, the off-design one otherwise. At the design point with
// the automatic reset to design, the off-design speed and gear ratio inputs
// first take their design values.
double GearRatioOfPass(TCalcMode Mode, bool AutoResetToDesign, TTurbSpeedInputs& Inputs);

// The variable-geometry inputs of a component.
struct TVarGeomSchedule {
  bool ApplySchedule = false;
  bool ExternalControl = false; // the angle comes from a control component
  int32_t SchedParam = 0;       // 0 "Nc [%]", 1 "PR [-]"
  // Column 0 the schedule parameter (ascending), column 1 the angle.
  TNumGrid* Grid = nullptr;
  double VGwceffect = 1;      // % flow per degree
  double VGpreffect = 0;      // % of PR - 1 per degree
  double VGetaeffect = -0.01; // % efficiency per degree squared
};

// The vane angle at the schedule input InputVar: unchanged (as the control
// set it) with external control, else interpolated linearly in the schedule;
// False when the schedule cannot be interpolated (the grid has said why).
bool GetVaneAngle(const TVarGeomSchedule& Schedule, double InputVar, double& AVaneAngle);

// Sets the vane angle and the variable-geometry factors SFvg for a pass.
// Without a schedule, and at the design point or before, the angle is 0 and
// every factor 1. Otherwise InputVar is Ncperc or PR as the schedule says,
// the angle follows from GetVaneAngle (False ends here, SFvg unchanged), and
// the flow, efficiency and pressure-ratio factors follow from the angle.
bool SetVariableGeom(TCalcMode Mode, const TVarGeomSchedule& Schedule, double Ncperc, double PR,
                     double& InputVar, double& VaneAngle, TScaleFactorSet& SFvg);

// The deterioration factors SFdeter of a pass. In the adaptive model's mode
// they are left as the adaptive model set them; off-design with Deteriorated
// the flow and efficiency factors follow from the inputs (the others keep
// their values); otherwise every factor is 1.
void SetDeteriorationFactors(TCalcMode Mode, bool AdaptiveModelMode, bool Deteriorated,
                             double dWcperc, double dETAperc, TScaleFactorSet& SFdeter);
// The inverse: the factors (found by the adaptive model) become the inputs, %.
void SaveDeteriorationInputs(const TScaleFactorSet& SFdeter, double& dWcperc, double& dETAperc);

// False, after an error naming IDstr, unless the design speed is above 0.
bool CheckTurbDesignSpeed(double Ndes, const std::string& IDstr);
// Whether CheckTurbDesignSpeed passes Ndes (without a message).
bool TurbDesignSpeedValid(double Ndes);
