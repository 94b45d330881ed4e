// Fuel controls: the fuel control base TGenFuelCtrlForm, whose control link
// goes to a combustor, and the manual fuel control TFuelCtrlForm.
//
// A fuel control owns the three fuel demands that the combustor on its
// control link reads during its own calculation: the fuel flow Wf_ctrl
// (kg/s), the exit total temperature Ttexit_ctrl (K) and the exit fuel-air
// ratio FARexit_ctrl. Its option ModelOpt selects which one its lagged input
// Input1val sets: 0 fuel flow, 1 exit temperature, 2 fuel-air ratio, and for
// the manual control 3 the turbine stator outlet temperature (SOT), in which
// the fuel flow is a solver state "Wf for SOT" scaled by the design fuel flow
//   Wf = S x Wfdes   (S - 1 when |Wfdes| < 1e-14)
// and Input1 holds the required SOT that the combustor's error equation
// meets. At the design point the control takes its design value from the
// combustor's design result, so that it always equals what the design point
// produced.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/InpCtrlForm.h"
#include "source/gas/Combustion.h"
#include "source/gas/GasMixture.h"

class TNumGrid;
class TRadioGrpFld;

// How a combustor's heat input is specified at its design point; the fuel
// controls' option indexes map onto it one to one.
enum TCombustorPerfoSpecType { cpstWf, cpstTIT, cpstFAR, cpstSOT };

// What the fuel controls read of, and set in, the combustor on their control
// link. The combustor's form provides it.
class IFuelControlledCombustor {
public:
  virtual ~IFuelControlledCombustor() = default;
  // Design results: fuel flow (kg/s), exit total temperature (K), exit
  // fuel-air ratio.
  virtual double Wf_des() const = 0;
  virtual double Ttexit_des() const = 0;
  virtual double FARoutdes() const = 0;
  // The check "Zero Wf in design Calc.": the design point burns no fuel.
  virtual bool ZeroWfinDesCalc() const = 0;
  // The design fuel-flow field Wfdes and the design SOT field SOTdes.
  virtual double WfdesField() const = 0;
  virtual double SOTdesField() const = 0;
  virtual TCombustorPerfoSpecType GetDesSpecType() const = 0;
  // DesSpecOpt := Item, and the combustor's design-point input is marked as
  // changed.
  virtual void SetDesSpecOpt(int32_t Item) = 0;
  virtual std::string CombustorIDstr() = 0;

  // What the afterburner control reads: the entry state (In1) and the state
  // entering combustion (CombustionIn) as the last pass left them, and the
  // fuel burnt (mass fractions, atom ratios); nil or zero where the
  // combustor has none.
  virtual const TGasconditions* EntryState() const { return nullptr; }
  virtual const TGasconditions* CombustionEntryState() const { return nullptr; }
  virtual const TGasComposition* BurntFuelComposition() const { return nullptr; }
  virtual TFuelRatios BurntFuelRatios() const { return {0, 0}; }

  // What the fuel mixer writes, for the design point (Design) or off-design
  // points: the design fuel-flow field, the fuel composition grid (19
  // species rows in percent) with its mass/volume selection, the fuel
  // temperature; the fuel becomes the user composition.
  virtual void SetWfdesField(double) {}
  virtual TNumGrid* FuelCompositionGrid(bool) { return nullptr; }
  virtual TRadioGrpFld* FuelSpecTypeGroup(bool) { return nullptr; }
  virtual void SetFuelTemperature(bool, double) {}
  virtual void SelectUserFuel(bool) {}
};

// The message of a combustor designed on SOT under a manual control that is
// not in the SOT option (followed by the combustor's IDstr).
inline constexpr const char* OffDesignMustBeSOTMsg =
    "Off-design input must be SOT if Combustor DP is SOT controlled\r\nin ";
inline constexpr const char* SOTOptionWarningMsg =
    "Selecting the SOT option in %s causes\r\nthe SOT design option in %s to be set,\r\n"
    "requiring a DP calculation to initialize the equation states and errors.";

class TGenFuelCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TGenFuelCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TGenFuelCtrlForm(TComponent* AOwner);

  // ---- fields
  TNumFld* TauWf = nullptr; // "Fuel flow time const.", hidden in the base
  IFuelControlledCombustor* TheCombustor = nullptr;
  double Wfdes = 0;        // design fuel flow, kg/s (filled by the governors)
  double Wf_ctrl = 0;      // demanded fuel flow, kg/s
  double Ttexit_ctrl = 0;  // demanded exit total temperature, K
  double FARexit_ctrl = 0; // demanded exit fuel-air ratio

  // ---- overrides
  void ResetComp() override;
  void InitializeControlStates() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  // It makes no additional outputs, and its pass reads none.
  bool AdditionalOutputMayWait() const override { return true; }
  void ModelOptClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;

protected:
  // TheCombustor := the combustor form on the block's control link, or nil.
  void BindCombustor();
};

class TFuelCtrlForm : public TGenFuelCtrlForm {
public:
  ZOL_CLASS(TFuelCtrlForm)
  explicit TFuelCtrlForm(TComponent* AOwner);

  static constexpr int32_t SOTOption = 3;
  double SOTdes = 0; // design stator outlet temperature from the combustor, K

  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                           TNumFld* Field) override;
  void SetDesignInput() override;
  bool CalcListEnd(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void ModelOptClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;
  double HostInputMin(const TNumFld* Field) override;

private:
  bool SOTSelected() const { return ModelOpt->ItemIndex() == SOTOption; }
};
