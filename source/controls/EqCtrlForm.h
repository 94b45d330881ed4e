// The equation control base: a control that sets no input of its own but
// adds one error equation to the model, stating that a model quantity (a
// rotor speed, a thrust, a pressure ratio, ...) equals the control's value;
// the solver then finds the free state (another component's) that meets it.
//
// The error of the equation is relative to the design model value:
//   error = (GetModelValue - Input1) / Input1valdes,
// and the plain difference when |Input1valdes| <= 1e-15. The desired value
// is the current value of the Input1 field: the lag and schedule of the
// control base act through the descendants, which write the field (the
// scheduled value ScheduleValue replaces it as Input1val).
//
// At the design point the control constrains nothing: it records the model
// value as its design value (and in Input1 with the automatic reset to
// design), so that off-design points hold the design value until the user
// changes Input1.
//
// An inactive control (or one without an error equation) may hold a state
// at its design value instead: with DeactivateState n (1 <= n <= the number
// of states) its error becomes State[n] - 1. An inactive control that would
// leave an error equation without residual is refused by CheckComponent.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/CtrlForm.h"

// The message with which CheckComponent refuses an inactive control whose
// error equation would get no residual (followed by the IDstr).
inline constexpr const char* InactiveErrorWithoutStateMsg =
    "Inactive control with an error equation needs a state number for deactivation\r\n"
    "(\"Corresponding state nr. for deactivation\") in ";
// The warning for a deactivation state number beyond the model's states:
// the number and the IDstr.
inline constexpr const char* DeactivateStateInvalidMsg =
    "State nr. %d for deactivation does not exist (1 .. %d);\r\ndeactivation skipped in %s";

class TEqCtrlForm : public TCtrlForm {
public:
  ZOL_CLASS(TEqCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TEqCtrlForm(TComponent* AOwner);

  // ---- form controls
  TNumFld* DeactivateState = nullptr; // 0 .. 1000, hidden unless advanced
  TCheckFld* AlwaysCreateErrorVar = nullptr;
  TCheckFld* NoErrorCheckFld = nullptr;
  TNumFld* ScheduleValue = nullptr;

  // ---- fields
  int32_t ierror = -1; // 1-based error number, -1 without one
  TSetDoubleprocedure EquationErrorProcedure;

  // ---- new virtual operations, in slot order
  // The model quantity the control holds; every descendant provides it.
  virtual double GetModelValue();
  virtual void CalcEquationError(double& Error);
  virtual void ApplyDeactivateState();
  virtual void InsertStateInfoToLines(TStrings* Lines);
  virtual void SetScheduleValueCaption();

  // ---- overrides
  void SetDesignInput() override;
  void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                           TNumFld* Field) override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcInit() override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void InitializeControlStates() override;
  bool ControlActive(TControl* AControl) override;
  int32_t GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames) override;
  TColor DefaultCompColor() override;

  // ---- form events
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // A series table of one row starts from the current input.
  void FormActivate(TObject* Sender) override;

  // The deactivation state number as an integer (0: none).
  int32_t DeactivateStateNr() const;

protected:
  // The report lines of the 1-D table (when its tab is shown and it has at
  // least two rows) and of the 2-D map (when its tab is shown and both map
  // inputs are chosen), for the descendants that schedule a value.
  void ScheduleTableAndMapToLines(TStrings* Lines);

private:
};
