// The schedule equation control: holds one model quantity, the scheduled
// parameter, at the value the control computes (its expression, 1-D table or
// 2-D map over the model's outputs, or a value set from outside through
// ScheduleValue) by one error equation:
//   error = (desired - actual) / Input1valdes.
// The scheduled parameter is either an output parameter of the model (the
// free state then comes from elsewhere, a fuel control in "Free state" for
// instance) or a published property of a component. A property can be made
// the solver state "Property" itself (one state and one error from this
// control), or simply be set to the desired value in every pass (a
// determinate relation: no state, no error).
//
// At the design point a design property ("__" property) of the scheduled
// component can be scheduled too: the control then adds one design-point
// state (the property, scaled by its value when the iteration starts) and
// one design-point error (scheduled value against the property).
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/EqCtrlForm.h"

class TZOLcompform;

// The message of an active property schedule without its component or
// property (followed by the IDstr).
inline constexpr const char* SchedPropNotSpecifiedMsg =
    "Property or Property component not specified in %s";
// The message of a scheduled output parameter that has no value.
inline constexpr const char* InvalidScheduledValueMsg = "Invalid scheduled value (%g)";

class TSchedEqCtrlForm : public TEqCtrlForm {
public:
  ZOL_CLASS(TSchedEqCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TSchedEqCtrlForm(TComponent* AOwner);

  // ---- form controls
  TRadioBtnFld* SchedOutParRadioBtnFld = nullptr;
  TRadioBtnFld* SchedCompPropRadioBtnFld = nullptr;
  TComboBoxFld* SchedParSelectComboBoxFld = nullptr;
  TComboBoxFld* SchedCompSelectComboBoxFld = nullptr;
  TComboBoxFld* SchedCompPropSelectComboBoxFld = nullptr;    // off-design ("_") property
  TComboBoxFld* SchedCompDesPropSelectComboBoxFld = nullptr; // design ("__") property
  TCheckFld* MakePropStateCheckFld = nullptr;

  // ---- run-time fields
  TZOLcompform* SchedComp = nullptr;
  int32_t istate = -1; // 1-based state number, -1 without one
  double StateParDesValue = 1;
  bool StateParDesValueAssigned = false;
  bool ErrorParDesValueAssigned = false;

  // The actual value of the scheduled parameter: an output parameter's value
  // in the display units of the output array (False when it is absent or
  // NaN), or the component property's value.
  bool GetScheduleParValue(double& Value);
  // Fills the property lists from the component named in the selector.
  void UpdateSchedCompPropLists();
  // A component property is scheduled (rather than an output parameter).
  bool PropertyScheduled() const;
  // The property names as the selectors hold them, trimmed.
  std::string ODPropName() const;
  std::string DPPropName() const;

  // ---- overrides
  void SetDesignInput() override;
  double GetModelValue() override;
  void CalcEquationError(double& Error) override;
  bool CalcListBegin(TCalcMode Mode) override;
  void ApplyDeactivateState() override;
  void InsertStateInfoToLines(TStrings* Lines) override;
  void SetScheduleValueCaption() override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorDPInfoToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;

  // ---- form events
  virtual void SchedOutParRadioBtnFldClick(TObject* Sender);
  virtual void MakePropStateCheckFldClick(TObject* Sender);
  virtual void SchedCompSelectComboBoxFldChange(TObject* Sender);
  // The parameter and property selectors.
  virtual void SchedParChange(TObject* Sender);

protected:
  // The design-point state and error of this control are registered for
  // the design-point iteration under way.
  bool FDesignStateError = false;
  // The component property's state is a solver state of this run.
  bool PropertyStateRegistered() const;
  // The scheduled value at the design point, 1 while it cannot be evaluated.
  double DesignScheduleValue();
  // "component_property" or the output parameter name, for captions.
  std::string ScheduledParText() const;
};
