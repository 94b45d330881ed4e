/*
 * Drives one property of a chosen target from the value of the input control. The component text
 * selects the target: a component found by that name is kept in PropComp, and otherwise the flight
 * conditions serve if the text is PropertyCtrlAmbientName. CalcInit resolves PropComp and checks
 * the property before a run, GetSeriesInputValue lets the base work out the input and then writes
 * the product to the target, and CalcListEnd goes the other way at the design point, reading the
 * target into Input1valdes. PropComp must therefore be resolved before the value steps use it.
 */
#include "source/controls/PropertyCtrlForm.h"

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TPropertyCtrlForm, TInpCtrlForm)

const TInputDecl TPropertyCtrlForm::Inputs[] = {
    {ZOL_INPUT(TPropertyCtrlForm, PropCompSelectComboBoxFld), .Label = "Component",
     .Parent = "General", .Bounds = {8, 40, 200, 21}},
    {ZOL_INPUT(TPropertyCtrlForm, PropCompPropSelectComboBoxFld), .Label = "Property",
     .Parent = "General", .Bounds = {8, 72, 200, 21}},
};
ZOL_DECLARED_INPUTS_OF(TPropertyCtrlForm)

TPropertyCtrlForm::TPropertyCtrlForm(TComponent* AOwner) : TInpCtrlForm(AOwner) {
  SetCaption("Property control");
  SetHelpContext(130000);
  CompName->SetText("PropertyControl");
  ID->SetText("PC");
  // The two combo fields start as nullptr and are used further down, so the declared inputs are
  // built first.
  BuildInputs(DeclaredInputs());
  Input1->EditLabel()->SetCaption("Value");
  Input1des->SetVisible(false);
  ExpressionGroupBox->SetCaption("Expression Value Multiplier");
  ExpresEnabledText = "Expression prop. value multiplier";
  ExpressionFld->SetText("1");
  Oinput1->SetCaption("Property value");
  Oinput1cmd->SetCaption("Property value input (no 1st order lag)");
  Input1_Name = "Property value";
  PropCompSelectComboBoxFld->OnChange = [this](TObject*) {
    // While the form is hidden a changed text leaves PropComp and the list alone; CalcInit looks
    // the component up again for the run.
    if (Visible()) UpdatePropList();
  };
}

void TPropertyCtrlForm::FormCreate(TObject* Sender) {
  TInpCtrlForm::FormCreate(Sender);
  Input1_Name = "Property value";
  PropComp = nullptr;
}

bool TPropertyCtrlForm::AmbientSelected() const {
  return Trim(PropCompSelectComboBoxFld->Text()) == PropertyCtrlAmbientName;
}

TFormFlyCon* TPropertyCtrlForm::Conditions() const {
  // Null without a model, or when its conditions are of another class; callers test for it.
  return OwningModelForm ? dynamic_cast<TFormFlyCon*>(OwningModelForm->FlightConditions) : nullptr;
}

std::string TPropertyCtrlForm::SelectedProperty() const {
  return Trim(PropCompPropSelectComboBoxFld->Text());
}

void TPropertyCtrlForm::UpdatePropList() {
  PropComp = OwningModelForm
                 ? OwningModelForm->FindZOLcompform(Trim(PropCompSelectComboBoxFld->Text()), this)
                 : nullptr;
  // A component found by name goes before the ambient conditions. If neither applies, the list
  // keeps its former items.
  if (PropComp)
    PropComp->GetProperties_into_ComboBox(PropCompPropSelectComboBoxFld, "_");
  else if (TFormFlyCon* fc = Conditions(); fc && AmbientSelected())
    fc->GetProperties_into_ComboBox(PropCompPropSelectComboBoxFld, "_");
}

double TPropertyCtrlForm::ExpressionMultiplier() {
  // A free input is solved for, so a multiplier would only rescale the unknown.
  if (IsFree(InputStateOpt)) return 1;
  TZOLcompform* caseCtrl = nullptr;
  int32_t index = 0;
  if (OwningModelForm &&
      OwningModelForm->ComponentCaseControlled(CompName->Text(), caseCtrl, index))
    return 1;
  return EvaluateExpression();
}

bool TPropertyCtrlForm::PropertyFound() {
  // A component is asked for the property by its key, while the conditions are searched through
  // the list they offer at this moment.
  const std::string prop = SelectedProperty();
  if (prop.empty()) return false;
  if (PropComp) return PropComp->GetProperty(TZOLcompform::GetPropNameFromStr(prop)) != nullptr;
  TFormFlyCon* fc = Conditions();
  if (!fc || !AmbientSelected()) return false;
  // The properties the conditions offer now (an inactive one, say Mach
  // while the speed is given as a velocity, would drive nothing).
  TStringList list;
  fc->GetPropertyList(&list, "_");
  // Both sides are cut at the first space and compared without regard to case, so "_Abc [x]"
  // matches "_abc". Without a space, find gives npos and the whole text is compared.
  const std::string name = prop.substr(0, prop.find(' '));
  for (int32_t i = 0; i < list.Count(); ++i) {
    const std::string& s = list.Strings(i);
    if (SameText(s.substr(0, s.find(' ')), name)) return true;
  }
  return false;
}

// ---- protocol ------------------------------------------------------------------------------

bool TPropertyCtrlForm::CheckComponent(TCalcMode Mode) {
  // This is refused whether or not the control is active.
  if (Trim(ExpressionFld->Text()).empty()) {
    MessageDlg("Expression field cannot be empty in " + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return TInpCtrlForm::CheckComponent(Mode);
}

bool TPropertyCtrlForm::CalcInit() {
  if (!TInpCtrlForm::CalcInit()) return false;
  // The lookup is repeated for each run, so that a pointer from an earlier selection is not
  // carried over. It must come before PropertyFound, which reads PropComp.
  PropComp = OwningModelForm
                 ? OwningModelForm->FindZOLcompform(Trim(PropCompSelectComboBoxFld->Text()), this)
                 : nullptr;
  // An inactive control may start without a valid property, since it does not write one.
  if (!ActiveCheckFld->Checked() || PropertyFound()) return true;
  MessageDlg("Property or Property component not specified in " + IDstr(), mtError,
             TMsgDlgButtons{mbOK}, 0);
  return false;
}

bool TPropertyCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (Mode == cmDesign) {
    // The design value is read before the base finishes the pass. With no target found,
    // Input1valdes keeps its previous value.
    const std::string prop = SelectedProperty();
    if (PropComp)
      Input1valdes = PropComp->GetPropertyValue(prop);
    else if (TFormFlyCon* fc = Conditions(); fc && AmbientSelected())
      Input1valdes = fc->GetPropertyValue(prop);
    // The entry field follows the design value only on automatic reset, but Input1val takes it in
    // either case.
    if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
    Input1val = Input1valdes;
  }
  return TInpCtrlForm::CalcListEnd(Mode);
}

void TPropertyCtrlForm::GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value,
                                            double& DesValue, TNumFld* Field) {
  // The base shows a table value in the expression field, where a plain
  // control's expression is its value; here the expression is the
  // multiplier, and stays.
  const bool keep = ExpressionFld->Visible();
  std::string expression;
  if (keep) expression = ExpressionFld->Text();
  TInpCtrlForm::GetSeriesInputValue(CalcMode, Col, Value, DesValue, Field);
  if (keep && ExpressionFld->Text() != expression) ExpressionFld->SetText(expression);
  // ApplyProperty works from the member Input1val, not from the Value reference, and so runs after
  // the base call.
  if (ActiveCheckFld->Checked()) ApplyProperty(CalcMode);
}

void TPropertyCtrlForm::ApplyProperty(TCalcMode Mode) {
  // With a multiplier of 1.1 and an input of 200, the property is set to 220.
  const double value = ExpressionMultiplier() * Input1val;
  const std::string prop = SelectedProperty();
  if (PropComp) {
    PropComp->SetPropertyValue(prop, value);
    return;
  }
  TFormFlyCon* fc = Conditions();
  if (!fc || !AmbientSelected()) return;
  fc->SetPropertyValue(prop, value);
  // The model set this pass's conditions before the controls ran.
  if (OwningModelForm && OwningModelForm->FlightConditions)
    OwningModelForm->FlightConditions->SetAmbConditions(Mode, OwningModelForm->TransTime);
}

// ---- control states --------------------------------------------------------------------------

void TPropertyCtrlForm::InitializeControlStates() {
  TInpCtrlForm::InitializeControlStates();
  TStrings* items = PropCompSelectComboBoxFld->Items();
  // The selection is saved before the list is cleared and put back afterwards, even if its
  // component is no longer listed. Deleted blocks and this control itself are left out, so the
  // control cannot be picked as its own target.
  const std::string selected = PropCompSelectComboBoxFld->Text();
  items->Clear();
  items->Add(PropertyCtrlAmbientName);
  if (OwningModelForm)
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
      if (!b->Deleted && b->Compform && b->Compform != this)
        items->Add(b->Compform->CompName->Text());
  PropCompSelectComboBoxFld->SetText(selected);
  if (Visible()) UpdatePropList();
  const std::string comp = Trim(PropCompSelectComboBoxFld->Text()), prop = SelectedProperty();
  const bool none = comp.empty() || prop.empty();
  const std::string name = none ? std::string() : prop.substr(0, prop.find(' '));
  Input1->EditLabel()->SetCaption(none ? std::string("Value") : "->" + name);
  // The value is shown in the units of the model output of the same name,
  // when there is one.
  std::string unit;
  if (!none && OwningModelForm) {
    const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(name);
    if (i >= 0) unit = a[i].S_unit;
  }
  Input1->SetCustomUnitStr(unit);
  // A free input has a multiplier of 1, so the expression, table and map pages would have no
  // effect on it and are hidden.
  const bool user = !IsFree(InputStateOpt);
  ExpressionGroupBox->SetVisible(user);
  TableTabSheet->SetTabVisible(user);
  MapTabSheet->SetTabVisible(user);
}
