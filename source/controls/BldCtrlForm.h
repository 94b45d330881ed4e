// The bleed control: sets the flow of the bleeds of its number (BleedNr) in
// the gas-path components whose bleed type is "control". Its input is a mass
// flow or, with the model option "Specify fraction of flow", a fraction of
// the flow entering the component. A bleed reads, in every calculation, the
// design or actual value, the option and the leak factor SFleak:
//   W = value + (SFleak - 1)            (times the entry flow for a fraction)
// SFleak is 1 + Leakperc/100 off-design with deterioration applied, else 1.
#pragma once

#include <string>

#include "source/controls/InpCtrlForm.h"
#include "source/engine/Dynamics.h"

// The warning when the option changes the unit of a posted output.
inline constexpr const char* BleedUnitChangeMsg =
    "Changing bleed type changes unit of Bldctrl output variable.\r\nThis will only be reflected "
    "in output table headers after\r\nrebuilding New output tables.";

class TShaft;
class TGasiocompform;

class TBldCtrlForm : public TInpCtrlForm, public IBleedControl {
public:
  ZOL_CLASS(TBldCtrlForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TBldCtrlForm(TComponent* AOwner);

  // ---- form controls
  TNumFld* BleedNr = nullptr;
  TNumFld* Leakperc = nullptr;

  // ---- run-time fields
  double SFleak = 1.0; // leak factor

  // The design input by name (the setter clamps into the field's limits).
  double GetWbleeddes() const;
  void SetWbleeddes(double v);

  // ---- the bleed's view
  double BleedValueDes() const override { return Input1valdes; }
  double BleedValue() const override { return Input1val; }
  double LeakFactor() const override { return SFleak; }
  bool FractionOfFlow() const override;

  // ---- overrides
  void SetDeterioration(TCalcMode CalcMode) override;
  void SaveDeterioration() override;
  void AddMeasurementsAndConditions() override;
  void InitializeControlStates() override;
  bool CalcListBegin(TCalcMode Mode) override;
  void ModelOptClick(TObject* Sender) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
};

// The bleed schedule: the bleed control whose value comes, every pass, from
// a schedule over corrected rotor speed (rows in descending order of speed;
// the end values hold outside the table, a single row is a constant),
// optionally corrected from corrected to actual flow:
//   W = Wcorr x (Pt / 101325) / sqrt(Tt / 288.15)
// with the entry state of the compressor that carries the bleed number, or
// the ambient total state. The value is written into the input fields and
// reaches the bleed at the start of the next pass.
class TBldSchedForm : public TBldCtrlForm {
public:
  ZOL_CLASS(TBldSchedForm)
  ZOL_DECLARED_INPUTS
  explicit TBldSchedForm(TComponent* AOwner);

  // ---- form controls
  TStringFld* ShaftID = nullptr;
  TNumGrid* BldSchedgrid = nullptr;
  TRadioGrpFld* RGFNBleedOptions = nullptr;
  TRadioGrpFld* RGFWBleedOptions = nullptr;

  // ---- run-time fields
  TShaft* Shaft = nullptr;
  TGasiocompform* Compressor = nullptr;

  // ---- overrides
  bool Calc(TCalcMode Mode) override;
  void InitializeControlStates() override;

  // The scheduled value at corrected speed Nc (before any flow correction);
  // False after a failed lookup.
  bool ScheduledValue(double Nc, double& W);
};
