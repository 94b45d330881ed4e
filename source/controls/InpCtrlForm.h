// The input control base: a control that sets one or two inputs of another
// engine component (bleed, load, nozzle area, variable geometry, property,
// valve controls and the fuel controls). Each input runs through the same
// chain in every pass:
//   commanded value (Input1valstst, Input2valstst): the user field, the
//     series/transient table at the model time, or the solver state;
//   actual value (Input1val, Input2val): its first-order lag with the
//     input's time constant (equal to it outside transient steps).
// An input may be a free solver state ("Free state"): its value is then
//   S x design value, or S - 1 when |design value| < 1e-15,
// so that the state is 1 at the design value. Its matching error equation
// belongs to another component (an equation control or limiter).
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/CtrlForm.h"

class TInpCtrlForm : public TCtrlForm {
public:
  ZOL_CLASS(TInpCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TInpCtrlForm(TComponent* AOwner);

  // ---- form controls
  TRadioGrpFld* InputStateOpt = nullptr; // "User specified", "Free state"
  TCheckFld* AlwaysCreateStateVar = nullptr;
  TRadioGrpFld* Input2StateOpt = nullptr;
  TCheckFld* AlwaysCreateStateVar2 = nullptr;
  TNumFld* Input2 = nullptr;
  TNumFld* Input2des = nullptr;
  TNumFld* TimeConst2NumFld = nullptr;
  TCheckFld* Oinput2 = nullptr;
  TCheckFld* Oinput2cmd = nullptr;

  // ---- run-time fields
  double Input2val = 0, Input2valstst = 0, Input2valdes = 0;
  std::string Input2_Name = "Input2";
  int32_t Input2FirstOrderFnr = -1;
  int32_t istate1 = -1, istate2 = -1;
  // Another control (a limiter) requires the input as a solver state.
  bool CreateStateForOtherControl = false;
  bool CreateState2ForOtherControl = false;

  // ---- new virtual operations, in slot order
  virtual bool Input1IsState();
  virtual bool Input2IsState();

  bool InputsUserSpecified();

  // ---- overrides
  bool SeriesInputAllowed() override;
  void SetTransTabSheetVisibleEnabledState() override;
  void SetDesignInput() override;
  void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                           TNumFld* Field) override;
  void InitializeControlStates() override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;

  // ---- form events
  void FormCreate(TObject* Sender) override;
  virtual void InputStateOptClick(TObject* Sender);
  // A series table of one row starts from the current second input.
  void FormActivate(TObject* Sender) override;

protected:
  // The input's value from its solver state: S x Des, or S - 1 near zero.
  double StateValue(int32_t istate, double Des) const;
  static bool IsFree(TRadioGrpFld* Opt) { return Opt->ItemIndex() == 1; }
  std::string FOutName2, FOutName2cmd;
};
