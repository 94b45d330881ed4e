// The afterburner fuel control: a fuel control for a combustor used as an
// afterburner (one that burns no fuel at its design point). It sets the
// afterburner's fuel flow, exit temperature or exit fuel-air ratio either
// directly or through a power code, a lever range in which the afterburner
// is lit:
//   value = Vmin + (Vmax - Vmin) (PC - PCmin) / (PCmax - PCmin)   (PC > PCmin)
// Its fourth quantity is a fraction of the largest fuel flow the oxygen of
// the incoming gas can burn stoichiometrically,
//   Wf_ABmax = FAR_O2(fuel, O2 fraction of the entry gas) x (1 - unused) W,
// where "unused" is the fraction of the gas that takes no part in the
// combustion. The result is lagged by the fuel system (TauWf) before it
// reaches the combustor.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/FuelCtrlForm.h"

class TABctrlForm : public TGenFuelCtrlForm {
public:
  ZOL_CLASS(TABctrlForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TABctrlForm(TComponent* AOwner);

  static constexpr int32_t FracStoichOption = 3;

  // ---- fields
  TRadioGrpFld* ABctrlInputType = nullptr; // 0 direct, 1 power code
  TNumFld* ABcodemin = nullptr;
  TNumFld* ABcodemax = nullptr;
  TNumFld* MaxABValue = nullptr; // option 3: the unused gas fraction
  TNumFld* MinABvalue = nullptr; // option 3: the minimum fuel flow
  TCheckFld* OMinABCode = nullptr;
  TCheckFld* OMaxABCode = nullptr;
  TCheckFld* OMinVal = nullptr;
  TCheckFld* OMaxVal = nullptr;
  TCheckFld* OUnusedGasFrac = nullptr;

  // ---- run-time fields
  int32_t WfFnr = -1;
  double Wf_ABmax = 0; // largest stoichiometric fuel flow, kg/s

  // ---- new virtual operation: the afterburner is lit
  virtual bool ABActive();

  // The fuel flow of option 3.
  double CalcFracStoichWf();
  bool PowerCodeMode() const;

  // ---- overrides
  bool CalcInit() override;
  bool Calc(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  bool PropActive(const std::string& PropName) override;
  void FormCreate(TObject* Sender) override;
};
