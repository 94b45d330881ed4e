// The intercooler: one gas flow cooled by a coolant that is no gas-path
// flow: water (properties from the gas model's liquid water) or another
// liquid with a given specific heat. The coolant is flow 2 of the heat
// exchanger; its mass flow and inlet temperature are inputs. No solver
// states: the coolant exit temperature and the heat flow settle in a loop
// inside Calc.
#pragma once

#include <cstdint>

#include "source/components/HeatExch.h"

class TIntCoolForm : public THeatExchangerform {
public:
  ZOL_CLASS(TIntCoolForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TIntCoolForm(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TGroupBox *CoolantGB = nullptr, *CoolantCtrlGB = nullptr;
  TNumFld *WdesCoolantFld = nullptr, *TindesCoolantFld = nullptr, *CpcoolantFld = nullptr;
  TRadioGrpFld* CoolantTypeRGrpFld = nullptr;
  TCheckFld* IntCoolerExternalControl = nullptr;
  TLabel* UseIntCoolCtrlLabel = nullptr;
  TNumFld *WCoolantFld = nullptr, *TinCoolantFld = nullptr;

  // The most passes of the coolant loop.
  static constexpr int32_t MaxCoolantPasses = 41;

  bool OtherCoolant() const;

  // The check box's click: the note, the coolant inputs' group and the
  // control link point follow it, and the model links its blocks again.
  void IntCoolerExternalControlClick(TObject* Sender);

  // ---- overrides
  double MaxHeatFlow() override;
  bool CalcEffdes() override;
  void CalcQdes_for_specified_Eff() override;
  bool CalcInit() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool SetStateFromData() override;
  void Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget) override;
  // The coolant side has no gas-path links, yet its inlet and exit are
  // stations with outputs ("w_in", "w_out").
  bool HasLink(TLinktype ALinkType) override;
  bool CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) override;
  void SetUnits() override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
};
