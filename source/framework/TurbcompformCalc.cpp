/*
 * Computes the factors and speeds that turbomachinery components take into a pass, from their
 * design data, schedules and deterioration inputs. The functions keep no state: results go back
 * through references, and the mode of the pass decides whether design or off-design values apply.
 * SetVariableGeom gets its angle from GetVaneAngle and turns it into factors, while the
 * deterioration set is filled separately.
 */
#include "source/framework/TurbcompformCalc.h"

#include <cmath>
#include <memory>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "vcl/NumGrid.h"

namespace {

constexpr int32_t kHelpNoShaftID = 85606;

} // namespace

TShaft* InitTurbShaft(TModelDynamics& Dynamics, const std::string& ShaftID, double Ndes,
                      const std::string& IDstr) {
  if (TShaft* shaft = Dynamics.GetShaftbyID(ShaftID)) {
    // A design speed of 0 counts as set here. NaN needs its own test, since a comparison with NaN
    // is false.
    if (shaft->Ntdes < -1e-14 || std::isnan(shaft->Ntdes)) shaft->SetDesignSpeed(Ndes);
    return shaft;
  }
  if (!Trim(ShaftID).empty())
    return Dynamics.AddShaft(std::make_unique<TShaft>(0, ShaftID, Ndes, 0));
  MessageDlg("No shaft nr. or suffix specified in \r" + IDstr, mtError, {mbOK, mbHelp},
             kHelpNoShaftID);
  return nullptr;
}

double GearRatioOfPass(TCalcMode Mode, bool AutoResetToDesign, TTurbSpeedInputs& Inputs) {
  if (Mode != cmDesign) return Inputs.GearRatio;
  if (AutoResetToDesign) {
    Inputs.Nuserspec = Inputs.Ndes;
    Inputs.GearRatio = Inputs.DesGearRatio;
  }
  return Inputs.DesGearRatio;
}

bool GetVaneAngle(const TVarGeomSchedule& Schedule, double InputVar, double& AVaneAngle) {
  if (Schedule.ExternalControl) return true;
  if (!Schedule.Grid) return false;
  int32_t row2 = 0;
  double factor = 0;
  if (!Schedule.Grid->GetInterpPars(0, true, InputVar, row2, factor)) return false;
  // The angle is built in a local, so AVaneAngle keeps its old value when the lookup fails.
  double angle = 0;
  // A schedule without numbers gives no angle (rather than a NaN one).
  if (!Schedule.Grid->GetInterpVal(1, row2, factor, angle) || !std::isfinite(angle)) return false;
  AVaneAngle = angle;
  return true;
}

bool SetVariableGeom(TCalcMode Mode, const TVarGeomSchedule& Schedule, double Ncperc, double PR,
                     double& InputVar, double& VaneAngle, TScaleFactorSet& SFvg) {
  if (!Schedule.ApplySchedule || Mode <= cmDesign) {
    VaneAngle = 0;
    SFvg = UnitScaleFactors;
    return true;
  }
  InputVar = Schedule.SchedParam == 0 ? Ncperc : PR;
  if (!GetVaneAngle(Schedule, InputVar, VaneAngle)) return false;
  SFvg[iSFpr] = Schedule.VGpreffect * VaneAngle / 100 + 1;
  SFvg[iSFwc] = Schedule.VGwceffect * VaneAngle / 100 + 1;
  // Squaring removes the sign: with VGetaeffect -0.01, angles of 10 and -10 both give -0.01 * 100
  // / 100 + 1 = 0.99.
  SFvg[iSFeta] = Schedule.VGetaeffect * VaneAngle * VaneAngle / 100 + 1;
  return true;
}

void SetDeteriorationFactors(TCalcMode Mode, bool AdaptiveModelMode, bool Deteriorated,
                             double dWcperc, double dETAperc, TScaleFactorSet& SFdeter) {
  if (AdaptiveModelMode) return;
  if (Deteriorated && Mode > cmDesign) {
    SFdeter[iSFwc] = dWcperc / 100 + 1;
    SFdeter[iSFeta] = dETAperc / 100 + 1;
  } else {
    SFdeter = UnitScaleFactors;
  }
}

void SaveDeteriorationInputs(const TScaleFactorSet& SFdeter, double& dWcperc, double& dETAperc) {
  // A flow factor of 0.97 becomes -3 %, which SetDeteriorationFactors turns back into 0.97.
  dWcperc = (SFdeter[iSFwc] - 1) * 100;
  dETAperc = (SFdeter[iSFeta] - 1) * 100;
}

bool TurbDesignSpeedValid(double Ndes) {
  return !(Ndes < 1e-14 || std::isnan(Ndes));
}

bool CheckTurbDesignSpeed(double Ndes, const std::string& IDstr) {
  if (!TurbDesignSpeedValid(Ndes)) {
    MessageDlg("Design rotor speed must be larger than 0 in " + IDstr, mtError, {mbOK}, 0);
    return false;
  }
  return true;
}
