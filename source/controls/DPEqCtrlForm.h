// The design-point equation control: makes the design-point calculation
// iterate. For the design point only it adds one error equation (a
// scheduled output parameter, or a design property of a component, against
// the control's expression, table or map, or a desired value set by a case
// control in Input1des) and one free state (a design property of any
// component, a design mass flow for instance), which the solver varies:
//   free-state property = State x its initial (or current) value,
//   error = (actual - desired) / the first desired value.
// After the run the changed design input is put back, unless the general
// option makes the iteration's end result the new design input (and, when
// it asks, the user accepts it).
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/CtrlForm.h"

class TZOLcompform;

// The messages of the checks (each followed by the IDstr, or framing it).
inline constexpr const char* DPEqNoFreeStateCompMsg = "No free state component specified in\r\n'";
inline constexpr const char* DPEqNoScheduledMsg =
    "No scheduled output parameter or component property\r\nselected in ";
inline constexpr const char* DPEqNoFreeStatePropMsg =
    "No Free State component property\r\nselected in ";
inline constexpr const char* DPEqOutputNotFoundMsg = "Scheduled output parameter %s not found";
inline constexpr const char* DPEqAcceptQuestion = "Accept new DP as Reference Point (RP)?";

class TDPEqCtrlForm : public TCtrlForm {
public:
  ZOL_CLASS(TDPEqCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TDPEqCtrlForm(TComponent* AOwner);

  // ---- form controls
  TRadioBtnFld* SchedOutParRadioBtnFld = nullptr;
  TRadioBtnFld* SchedCompPropRadioBtnFld = nullptr;
  TComboBoxFld* SchedParSelectComboBoxFld = nullptr;
  TComboBoxFld* SchedCompSelectComboBoxFld = nullptr;
  TComboBoxFld* SchedCompPropSelectComboBoxFld = nullptr;
  TComboBoxFld* StateCompSelectComboBoxFld = nullptr;
  TComboBoxFld* StateCompPropSelectComboBoxFld = nullptr;
  TNumFld* PropInitNumFld = nullptr;
  TNumFld* PropMinNumFld = nullptr;
  TNumFld* PropMaxNumFld = nullptr;
  TCheckFld* Oschedval = nullptr;
  TCheckFld* MakePropStateCheckFld = nullptr; // not used by this control

  // ---- run-time fields
  TZOLcompform* SchedPropComp = nullptr;
  TZOLcompform* StatePropComp = nullptr;
  int32_t ierror = -1, istate = -1; // 1-based, -1 when not registered
  double ExprResult = 0;            // desired value
  double StateParDesValue = 1;      // scale of the free state
  double ErrorParDesValue = 1;      // scale of the error
  bool StateParDesValueAssigned = false;
  bool ErrorParDesValueAssigned = false;

  // ---- new virtual operations, in slot order
  // The actual value: the scheduled output parameter or design property (0
  // when the output parameter is absent).
  virtual double GetModelValue();
  virtual void CalcEquationError(double& Error);
  virtual void InsertStateInfoToLines(TStrings* Lines);

  // ---- overrides
  void SetDesignInput() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool CheckComponent(TCalcMode Mode) override;
  bool ValidateInputData() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void StateErrorDPInfoToLines(TStrings* Lines) override;
  void InitializeControlStates() override;
  bool ControlActive(TControl* AControl) override;
  int32_t GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
  // The control's design input is not the model's design point: closing
  // after changing it asks for no reset.
  void FormClose(TObject* Sender, TCloseAction& Action) override;

  // The property names as the selectors hold them (text before " : ").
  std::string SchedPropName() const;
  std::string StatePropName() const;
  // Both components looked up by name; the property lists refilled.
  void UpdateCompPropLists();

private:
  // The design-point state and error are registered for the run.
  bool FRegistered = false;
  // The free-state property's value when the run started, put back after it.
  bool FSaved = false;
  double FSavedStateValue = 0;
  std::string FSavedStateComp, FSavedStateProp;
  std::string FOutState, FOutSched;
  bool OutputParameterScheduled() const { return !SchedCompPropRadioBtnFld->Checked(); }
  std::string ErrorDescription() const;
  std::string StateDescription() const;
  void UpdateDesignInputLabel();
};
