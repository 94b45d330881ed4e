// The property control: an input control linked to no component. It sets a
// published off-design Double property ("_" key) of any component of the
// model, or of the ambient and flight conditions, to
//   multiplier x Input1val
// at the start of every off-design pass. The multiplier is the expression's
// value, or 1 when the input is a free state or a case control drives the
// control. At the design point the control reads the property's value into
// its design value instead of writing it.
//
// An ambient property is set after the model has set the pass's conditions,
// so the control refreshes them: the pass then runs on this pass's value
// (and a free-state ambient input moves the solution). A control whose
// component or property cannot be found is refused at the start of a run.
#pragma once

#include <string>

#include "source/controls/InpCtrlForm.h"

class TFormFlyCon;

inline constexpr const char* PropertyCtrlAmbientName = "Ambient Conditions";

class TPropertyCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TPropertyCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TPropertyCtrlForm(TComponent* AOwner);

  // ---- form controls
  TComboBoxFld* PropCompSelectComboBoxFld = nullptr;     // "Component"
  TComboBoxFld* PropCompPropSelectComboBoxFld = nullptr; // "Property"

  // ---- run-time fields
  TZOLcompform* PropComp = nullptr; // nil for the ambient conditions

  // The property combo from the selected component (or the conditions).
  void UpdatePropList();
  double ExpressionMultiplier();

  // ---- overrides
  void GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double& DesValue,
                           TNumFld* Field) override;
  bool CalcInit() override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void FormCreate(TObject* Sender) override;

private:
  bool AmbientSelected() const;
  TFormFlyCon* Conditions() const;
  std::string SelectedProperty() const;
  // The selected property exists on its target.
  bool PropertyFound();
  void ApplyProperty(TCalcMode Mode);
};
