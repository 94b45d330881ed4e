// The limiter: watches one output parameter against a maximum or minimum
// limit (its expression, table or map, or ScheduleValue set from outside)
// and, when a converged operating point violates the limit by more than the
// iteration accuracy, takes over the engine's power-setting control and has
// the point calculated again with the limit as the equation:
//   - an equation control as power setter (a schedule, the power control)
//     gets the limit error as its error routine;
//   - an input control as power setter (a fuel control) has its input made
//     a solver state for the whole run, held at its start value by this
//     limiter's error until the takeover, after which the input is free and
//     the error is the limit error.
// At the end of the point the input control gets its option and user value
// back, and "PsetInpVal" reports the input that met the limit.
//
// The limiters of one input control share one error equation: the first of
// them on the calculation list adds it, the others use it (the input
// control adds one state, whatever the number of its limiters).
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/EqCtrlForm.h"

class TInpCtrlForm;

inline constexpr const char* PowerSetterNotFoundMsg =
    "Power setting component not found or specified in ";
inline constexpr const char* LimitParNotFoundMsg =
    "Limit parameter \"%s\" is no output parameter; no limit applied in ";
inline constexpr const char* PsetIsScheduleText =
    "Power setting control is a Schedule component. Limiter will override schedule if necessary !";
inline constexpr const char* PsetIsInputText = "Power setting control is an Input control "
                                               "component. Limiter will adapt input to meet limit "
                                               "if necessary !";

class TLimitSchedEqCtrlForm : public TEqCtrlForm {
public:
  ZOL_CLASS(TLimitSchedEqCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TLimitSchedEqCtrlForm(TComponent* AOwner);

  // ---- form controls
  TComboBoxFld* LimitparComboBoxFld = nullptr;
  TComboBoxFld* PowerSetCompCBoxFld = nullptr;
  TCheckFld* Olimval = nullptr;
  TLabel* PsetTypeNotify = nullptr;
  TLabel* LimParDesValLabel = nullptr;

  // ---- run-time fields
  TCtrlForm* PsetControlComp = nullptr;
  TLimitSchedEqCtrlForm* LimitCtrlwithError = nullptr;
  int32_t LimParIndex = -1;
  double LimitValuedes = 0;
  double LimValue = 0;
  double SaveInpValue = 0;
  int32_t SaveInputStateOptItemIndex = 0;
  double PsetInputValue = 0;
  bool LimitEquationActive = false;
  bool TryAddErrorVariable = false;

  // The power setter as an input control (nullptr when it is none).
  TInpCtrlForm* PsetInputControl() const;
  TEqCtrlForm* PsetEquationControl() const;
  // The limit error: positive when the limit is violated, relative to the
  // normalisation value or the limited parameter's design value.
  void CalcLimitError(double& Error);
  void UpdateCnameList();
  void ShowPowerSetControlInfo();

  // ---- overrides
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) override;
  bool CalcNewStateBegin(TCalcMode CalcMode) override;
  bool CalcNewStateEnd(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool CheckComponent(TCalcMode Mode) override;
  double GetModelValue() override;
  void CalcEquationError(double& Error) override;
  void ApplyDeactivateState() override;
  void SetDesignInput() override;
  void InitializeControlStates() override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // The Design page shown.
  void DesignShow(TObject* Sender);

private:
  // Finds the power setter named in the selector; False (after the
  // warning, from the design point on) when there is none.
  bool FindPowerSetter(TCalcMode Mode);
  // The limiter whose limit error is the shared error now (on the error
  // owner).
  TLimitSchedEqCtrlForm* FActiveLimiter = nullptr;
  // An off-design point is being solved (from its begin to its end).
  bool FInOffDesignPoint = false;
};
