// The recuperator: heat exchange between two separate gas flows, typically
// the compressor delivery air and the turbine exhaust.
//
// The two inflows come from different parts of the engine, so the
// recuperator is visited twice per pass: each flow passes the duct treatment
// with its state's heat flow at the first visit after its upstream component,
// and the heat fluxes, the two error equations and the exit equilibrium
// follow at the visit that completes the second flow.
//
// Beside the base's fixed and map effectiveness: a default relation of
// effectiveness over mass flow per unit volume (primary or secondary surface,
// between old and new technology), and a user table over W/Vol or Rc. At the
// design point the relation is scaled onto the design effectiveness.
#pragma once

#include <cstdint>

#include "platform/Menus.h"
#include "source/components/HeatExch.h"

class THXForm : public THeatExchangerform {
public:
  ZOL_CLASS(THXForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit THXForm(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TGroupBox* HXParameterGB = nullptr;
  TNumFld *TechFactNumFld = nullptr, *HXVolumeNumFld = nullptr;
  TRadioGrpFld *HXTypeRG = nullptr, *VarTypeRGB = nullptr;
  TGroupBox* CustomGB = nullptr;
  TNumGrid* CustomEffGrid = nullptr;
  TButton* CustomGraphButton = nullptr; // "&Show graph": CustomGraphButtonClick
  // The custom table's pop-up menu.
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem *PasteFromClipboard1 = nullptr, *CopyToClipboard1 = nullptr;

  // ---- run-time fields
  int32_t istate2 = 0, ierror2 = 0;
  bool Initialized = false, Out1Defined = false, Out2Defined = false;
  double Qstate2 = 0;

  // The default relation at mass flow per volume WperV: surface 0 primary,
  // 1 secondary; TechFactor 0 old, 1 new technology.
  static double DefaultEffectiveness(int32_t Surface, double WperV, double TechFactor);

  // The custom table's clipboard commands; False when nothing was done.
  bool PasteFromClipboard1Click();
  bool CopyToClipboard1Click();
  // The table in a graph window; False when there is none to show it.
  bool CustomGraphButtonClick();

  // ---- overrides
  bool CalcEff(TCalcMode aMode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcInit() override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  void ResetComp() override;
  void CalculationReset() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  void AfterLoad() override;
  void InitializeControlStates() override;
  void SetUnits() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;

protected:
  bool SecondVisit() override { return Out1Defined || Out2Defined; }

private:
  bool CalcRecupFlow(TCalcMode Mode, int32_t Flow);
  void CustomEffGridColumns0UnitSystemChange();
};

// The recuperator with volume and heat-sink dynamics on its form.
class THXrecupDynForm : public THXForm {
public:
  ZOL_CLASS(THXrecupDynForm)
  explicit THXrecupDynForm(TComponent* AOwner);
};
