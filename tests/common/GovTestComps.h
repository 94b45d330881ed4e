// A gas generator spool for governor tests: a combustor stand-in that owns a
// shaft and a burner-pressure bleed, and whose rotor speed answers the fuel
// flow as
//   N% = 100 + K (Wf - Wfdes)      at steady state,
//   its first-order lag (time constant Tau) in a transient.
// The speed is a solver state with its error; the spool sets the shaft's
// speed from it at the start of every pass, so that a control calculated
// before the spool reads this pass's speed. With MakePTShaft a free power
// turbine on a second shaft follows the fuel flow by the same law, with a
// state and error of its own.
#pragma once

#include <string>
#include <vector>

#include "CtrlTestComps.h"

class TShaft;
class TGovctrlForm;
class TBleed;

namespace zol::test {

// A grid's rows from the first row below its header on, column by column.
using TRows = std::vector<std::vector<double>>;
void SetRows(TNumGrid* g, const TRows& Rows);

// Initialises the model and solves its design point at the accuracy the
// governor tests compare the spool's speeds to.
bool SolveGovDesign(TCtrlTestModel& M);

// The governor on shaft "1" with the schedules the governor tests share: the
// speed demand equal to the PLA, one governor row at 100 % (Wf/Pb reference
// 1e-6, proportional and integral gains 0.0125 and 0.2 kg/s per % (per % s)
// at the spool's burner pressure) and the acceleration limit 1e-5.
void SetGovSchedules(TGovctrlForm* Gov);

class TTestSpool : public TTestCombustor {
public:
  ZOL_CLASS(TTestSpool)
  explicit TTestSpool(TComponent* AOwner);

  double K = 40;    // %/(kg/s)
  double Tau = 0.5; // s
  double Pb = 1e6;  // burner pressure, Pa
  double Tcorr = 288.15;
  std::string ShaftName = "1";
  int32_t BleedNr = 1;
  bool MakeShaft = true, MakeBleed = true;

  // Speed of the current pass and the one the fuel flow drives it to, %.
  double N = 100, Ntarget = 100;
  int32_t istateN = -1, ierrorN = -1, LagFnr = -1;
  TShaft* Shaft = nullptr;
  TBleed* Bleed = nullptr;

  // The power turbine shaft and its speed, %.
  bool MakePTShaft = false;
  std::string PTShaftName = "2";
  double NPT = 100, NPTtarget = 100;
  int32_t istateNPT = -1, ierrorNPT = -1, LagPTFnr = -1;
  TShaft* PTShaft = nullptr;

  double WfdesField() const override { return WfDesInput; }
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
};

// An afterburner stand-in for the afterburner control: the entry state, the
// state entering combustion and the fuel (Jet A by default) that the control
// reads are set by the test.
class TTestAfterburner : public TTestCombustor {
public:
  ZOL_CLASS(TTestAfterburner)
  explicit TTestAfterburner(TComponent* AOwner) : TTestCombustor(AOwner) { ZeroWfDes = true; }
  TGasconditions Entry;
  TGasComposition Fuel = PureCxHyOzComposition;
  TFuelRatios Ratios{1.9167, 0};
  const TGasconditions* EntryState() const override { return &Entry; }
  const TGasconditions* CombustionEntryState() const override { return &Entry; }
  const TGasComposition* BurntFuelComposition() const override { return &Fuel; }
  TFuelRatios BurntFuelRatios() const override { return Ratios; }
  // Option 3 of the afterburner control is a fuel flow: no SOT error.
  bool DefineStatesAndErrors(TCalcMode Mode) override {
    return TZOLmodelcompform::DefineStatesAndErrors(Mode);
  }
};

// A combustor stand-in for the fuel mixer: the fuel fields the mixer writes,
// for the design point (index 1) and off design (index 0).
class TTestMixerCombustor : public TTestCombustor {
public:
  ZOL_CLASS(TTestMixerCombustor)
  explicit TTestMixerCombustor(TComponent* AOwner);
  TNumGrid* Grid[2] = {};
  TRadioGrpFld* Spec[2] = {};
  double Tfuel[2] = {0, 0};
  bool UserFuel[2] = {false, false};
  double WfdesSet = -1;
  void SetWfdesField(double V) override { WfdesSet = V; }
  TNumGrid* FuelCompositionGrid(bool Design) override { return Grid[Design]; }
  TRadioGrpFld* FuelSpecTypeGroup(bool Design) override { return Spec[Design]; }
  void SetFuelTemperature(bool Design, double T) override { Tfuel[Design] = T; }
  void SelectUserFuel(bool Design) override { UserFuel[Design] = true; }
};

// An exhaust nozzle stand-in, accepted by the nozzle controls as a nozzle:
// it only records the relative throat area its control gives it.
class TTestExhNozzle : public TZOLmodelcompform {
public:
  ZOL_CLASS(TTestExhNozzle)
  explicit TTestExhNozzle(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
};

} // namespace zol::test
