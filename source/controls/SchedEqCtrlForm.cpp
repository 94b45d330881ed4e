/*
 * Holds a model output or a component property to a schedule, given by an expression or by a value
 * set from outside. An output parameter is compared with the schedule in CalcEquationError; a
 * property can also be written at the start of each off-design pass by CalcListBegin, either from
 * a solver state or directly from the schedule. The design iteration can have its own state and
 * error for the DP property: DefineStatesAndErrorsDP registers them, SetDesignInput writes the
 * property and CalcListEnd fills in the error. CalcInit must find SchedComp before any of this.
 * The states are factors on Input1valdes, which therefore has to be settled at the design point
 * before off-design passes use it.
 */
#include "source/controls/SchedEqCtrlForm.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TSchedEqCtrlForm, TEqCtrlForm)

const TInputDecl TSchedEqCtrlForm::Inputs[] = {
    // The two radio buttons exclude each other within their own group.
    {.ID = "SchedParGroupBox",
     .Kind = ikGroup,
     .Label = "Scheduled parameter",
     .Parent = "General",
     .Bounds = {220, 8, 260, 180}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedOutParRadioBtnFld), .Label = "Output parameter",
     .Parent = "SchedParGroupBox", .Checked = true, .Bounds = {8, 16, 120, 17}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedCompPropRadioBtnFld), .Label = "Component property",
     .Parent = "SchedParGroupBox", .Bounds = {8, 60, 120, 17}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedParSelectComboBoxFld), .Parent = "SchedParGroupBox",
     .Bounds = {24, 36, 200, 21}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedCompSelectComboBoxFld), .Parent = "SchedParGroupBox",
     .Bounds = {24, 80, 200, 21}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedCompPropSelectComboBoxFld), .Label = "OD",
     .Parent = "SchedParGroupBox", .Bounds = {24, 104, 200, 21}},
    {ZOL_INPUT(TSchedEqCtrlForm, SchedCompDesPropSelectComboBoxFld), .Label = "DP",
     .Parent = "SchedParGroupBox", .Bounds = {24, 128, 200, 21}},
    {ZOL_INPUT(TSchedEqCtrlForm, MakePropStateCheckFld), .Label = "Property is State",
     .Parent = "SchedParGroupBox", .Checked = true, .Bounds = {24, 152, 120, 17}},
};
ZOL_DECLARED_INPUTS_OF(TSchedEqCtrlForm)

TSchedEqCtrlForm::TSchedEqCtrlForm(TComponent* AOwner) : TEqCtrlForm(AOwner) {
  SetCaption("Schedule equation control");
  SetHelpContext(136000);
  BuildInputs(DeclaredInputs());
  CompName->SetText("Generic Schedule");
  Input1_Name = "Expression Result";
  Input1->EditLabel()->SetCaption("Expression result");
  Design->SetTabVisible(false);
  TransTabSheet->SetTag(-2);
  TableTabSheet->SetTabVisible(true);
  MapTabSheet->SetTabVisible(true);
  ExpressionGroupBox->SetVisible(true);
  ActiveCheckFld->SetVisible(true);
  ScheduleValue->SetVisible(true);
  // No value from outside until one is set.
  ScheduleValue->SetValue(std::numeric_limits<double>::quiet_NaN());
  NoErrorCheckFld->SetCaption("Determinate relation (no equation)");
  NoErrorCheckFld->SetVisible(true);
  SchedOutParRadioBtnFld->OnClick = [this](TObject* s) { SchedOutParRadioBtnFldClick(s); };
  SchedCompPropRadioBtnFld->OnClick = [this](TObject* s) { SchedOutParRadioBtnFldClick(s); };
  MakePropStateCheckFld->OnClick = [this](TObject* s) { MakePropStateCheckFldClick(s); };
  NoErrorCheckFld->OnClick = [this](TObject* s) {
    // A determinate relation needs no state.
    if (NoErrorCheckFld->Checked()) MakePropStateCheckFld->SetChecked(false);
    // The state box has to be cleared before this call: the handler unticks NoErrorCheckFld
    // whenever the state box is ticked, and would undo the click being handled.
    MakePropStateCheckFldClick(s);
  };
  SchedCompSelectComboBoxFld->OnChange = [this](TObject* s) {
    SchedCompSelectComboBoxFldChange(s);
  };
  // These three affect only the caption and unit of the schedule value. The component combo above
  // also has to refill the property lists.
  for (TComboBoxFld* c : {SchedParSelectComboBoxFld, SchedCompPropSelectComboBoxFld,
                          SchedCompDesPropSelectComboBoxFld})
    c->OnChange = [this](TObject* s) { SchedParChange(s); };
}

void TSchedEqCtrlForm::FormCreate(TObject* Sender) {
  TEqCtrlForm::FormCreate(Sender);
  Input1_Name = "Expression Result";
  SchedComp = nullptr;
  istate = -1;
}

bool TSchedEqCtrlForm::PropertyScheduled() const {
  return SchedCompPropRadioBtnFld->Checked();
}

std::string TSchedEqCtrlForm::ODPropName() const {
  return Trim(SchedCompPropSelectComboBoxFld->Text());
}

std::string TSchedEqCtrlForm::DPPropName() const {
  return Trim(SchedCompDesPropSelectComboBoxFld->Text());
}

bool TSchedEqCtrlForm::PropertyStateRegistered() const {
  // State indices start at 1, and -1 means none. The upper bound rejects an index that no longer
  // fits the model's current set of states.
  return istate > 0 && OwningModelForm && istate <= OwningModelForm->StateCount();
}

std::string TSchedEqCtrlForm::ScheduledParText() const {
  if (!PropertyScheduled()) return Trim(SchedParSelectComboBoxFld->Text());
  const std::string comp = Trim(SchedCompSelectComboBoxFld->Text());
  const std::string prop = ODPropName();
  if (comp.empty() || prop.empty()) return "";
  // The first character of the property key is dropped, so component "Nozzle" with "_Area" reads
  // "Nozzle_Area".
  return comp + "_" + TZOLcompform::GetPropNameFromStr(prop).substr(1);
}

// ---- values ------------------------------------------------------------------------------

double TSchedEqCtrlForm::GetModelValue() {
  // NaN marks an unset schedule value and hands over to the expression. Any number set from
  // outside takes precedence, 0 included.
  const double s = static_cast<double>(ScheduleValue->Value());
  return std::isnan(s) ? EvaluateExpression() : s;
}

bool TSchedEqCtrlForm::GetScheduleParValue(double& Value) {
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  if (!PropertyScheduled()) {
    const int32_t i = m->OutputParameterArray.GetOutputParameterArrayIndex(
        Trim(SchedParSelectComboBoxFld->Text()));
    // An unknown output name and a NaN output both return false, which CalcEquationError turns
    // into an exception. A missing component below counts as a value of 0 instead.
    if (i < 0) return false;
    Value = m->OutputParameterArray[i].Value;
    return !std::isnan(Value);
  }
  if (!SchedComp) {
    Value = 0;
    return true;
  }
  // The model's current mode decides between the two properties: modes above cmDesSeries read the
  // OD property, the others the DP property.
  Value = SchedComp->GetPropertyValue(m->CalcMode > cmDesSeries ? ODPropName() : DPPropName());
  return true;
}

void TSchedEqCtrlForm::CalcEquationError(double& Error) {
  double actual = std::numeric_limits<double>::quiet_NaN();
  const bool ok = GetScheduleParValue(actual);
  if (SchedParSelectComboBoxFld->Visible() && !PropertyScheduled() && !ok)
    throw Exception(Format(InvalidScheduledValueMsg, {actual}));
  // The actual value, not the demand, is shown in the input field.
  Input1->SetValue(actual);
  const double diff = GetModelValue() - actual;
  // The error is relative to the design value: with a demand of 52, an actual value of 51 and a
  // design value of 50 it is 1/50 = 0.02. For a design value of practically 0 the plain difference
  // is used, which avoids dividing by it.
  Error = std::fabs(Input1valdes) <= 1e-15 ? diff : diff / Input1valdes;
}

// ---- design point ------------------------------------------------------------------------

double TSchedEqCtrlForm::DesignScheduleValue() {
  // Before the first pass of a point has posted its outputs, an expression
  // over them may not evaluate (a quotient of outputs still 0): the scale
  // then stays 1 until the end of the pass sets it.
  try {
    return GetModelValue();
  } catch (const Exception&) {
    return 1;
  }
}

void TSchedEqCtrlForm::SetDesignInput() {
  TCalcContext* m = OwningModelForm;
  // Without a model the state counts as dpInit, and neither branch below does anything.
  const TDPiterationState s = m ? m->DPiterationState() : dpInit;
  const bool dpState = FDesignStateError && istate > 0 && m && istate <= m->StateCount();
  if (s == dpFirstIterCalc || s == dpIterating) {
    // The starting value is read once per design calculation, because the write below changes the
    // same property. Starting from 200 with a state of 1.05, each pass sets 210; reading it again
    // would give 220.5 on the next pass.
    if (!StateParDesValueAssigned) {
      StateParDesValueAssigned = true;
      StateParDesValue = SchedComp ? SchedComp->GetPropertyValue(DPPropName()) : 1;
      // A starting value of practically 0 would leave the product at 0 whatever the state does, so
      // the state then works on a base of 1.
      if (std::fabs(StateParDesValue) < 1e-15) StateParDesValue = 1;
    }
    Input1valdes = dpState ? m->StateVector()[istate] * StateParDesValue : StateParDesValue;
    if (ActiveCheckFld->Checked() && SchedComp && !DPPropName().empty())
      SchedComp->SetPropertyValue(DPPropName(), Input1valdes);
  } else if (s == dpDPfound) {
    // Once the design point is found, the base changes from the DP property's starting value to
    // the scale for off-design use. That is the schedule's value when the property is a state, and
    // otherwise the OD property's present value.
    if (!SchedComp)
      StateParDesValue = 1;
    else if (MakePropStateCheckFld->Checked())
      StateParDesValue = DesignScheduleValue();
    else
      StateParDesValue = SchedComp->GetPropertyValue(ODPropName());
    // The result serves as a scale and as a divisor, so 0, NaN and infinity are replaced by 1.
    if (!std::isfinite(StateParDesValue) || std::fabs(StateParDesValue) < 1e-15)
      StateParDesValue = 1;
    Input1valdes = StateParDesValue;
  }
}

bool TSchedEqCtrlForm::DefineStatesAndErrorsDP(TCalcMode Mode) {
  FDesignStateError = false;
  // Without a component or a DP property there is nothing to solve for at the design point, and
  // the base handles it alone.
  if (!SchedComp || DPPropName().empty()) return TEqCtrlForm::DefineStatesAndErrorsDP(Mode);
  // Clearing the flag makes SetDesignInput read the property's starting value afresh for this
  // design calculation.
  StateParDesValueAssigned = ErrorParDesValueAssigned = false;
  ierror = istate = -1;
  if (!TEqCtrlForm::DefineStatesAndErrorsDP(Mode)) return false;
  if (ActiveCheckFld->Checked() && OwningModelForm) {
    const std::string descr = SchedComp->IDstr() + " " + ODPropName();
    // Error and state are added as a pair, so the design system gains one equation for one
    // unknown. FDesignStateError records this for SetDesignInput, CalcListEnd and the report.
    OwningModelForm->AddError(ierror, ShortIDstr(), descr);
    OwningModelForm->AddState(istate, ShortIDstr(), descr);
    FDesignStateError = true;
  }
  return true;
}

// ---- off design --------------------------------------------------------------------------

bool TSchedEqCtrlForm::CalcInit() {
  if (!TEqCtrlForm::CalcInit()) return false;
  istate = -1;
  FDesignStateError = false;
  // A missing component is not refused here. SchedComp is then null, and CalcListBegin stops the
  // off-design pass if a property is scheduled.
  const std::string name = Trim(SchedCompSelectComboBoxFld->Text());
  SchedComp =
      OwningModelForm && !name.empty() ? OwningModelForm->FindZOLcompform(name, this) : nullptr;
  return true;
}

bool TSchedEqCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  FDesignStateError = false;
  // The index from an earlier mode is dropped first. Unless the state is added again below,
  // PropertyStateRegistered stays false.
  istate = -1;
  if (!TEqCtrlForm::DefineStatesAndErrors(Mode)) return false;
  if (ActiveCheckFld->Checked() && PropertyScheduled() && MakePropStateCheckFld->Checked() &&
      OwningModelForm)
    OwningModelForm->AddState(istate, ShortIDstr(), "Property");
  return true;
}

bool TSchedEqCtrlForm::CalcListBegin(TCalcMode Mode) {
  if (!TEqCtrlForm::CalcListBegin(Mode)) return false;
  // Off design, within the pass (where a failure stops the pass with its
  // message), the scheduled property is set from its state or its value.
  if (Mode <= cmDesign || !ActiveCheckFld->Checked() || !PropertyScheduled()) return true;
  // This throws rather than returning false, so the text of the exception tells which control
  // lacks its selection.
  if (Trim(SchedCompSelectComboBoxFld->Text()).empty() || ODPropName().empty() || !SchedComp)
    throw ZOLexception(Format(SchedPropNotSpecifiedMsg, {IDstr()}));
  if (MakePropStateCheckFld->Checked()) {
    // Without a registered state the property is left as it stands.
    if (!PropertyStateRegistered()) return true;
    // A state of 1 stands for the design value: with a design value of 50, a state of 1.02 sets
    // 51. With a design value of practically 0 a product could not move, so the offset from 1 is
    // used, and 1.02 sets 0.02.
    const double s = OwningModelForm->StateVector()[istate];
    SchedComp->SetPropertyValue(ODPropName(),
                                std::fabs(Input1valdes) < 1e-15 ? s - 1 : s * Input1valdes);
  } else {
    // In a determinate relation the schedule's value is written straight to the property.
    SchedComp->SetPropertyValue(ODPropName(), GetModelValue());
  }
  return true;
}

// For a property state the error becomes s - 1, which is 0 exactly at s = 1. The solver thus still
// has an equation for the state while the control is deactivated. Other cases are left to the
// base.
void TSchedEqCtrlForm::ApplyDeactivateState() {
  if (!MakePropStateCheckFld->Checked() || !PropertyScheduled()) {
    TEqCtrlForm::ApplyDeactivateState();
    return;
  }
  // The property state stays at its design value.
  if (ierror > 0 && PropertyStateRegistered())
    OwningModelForm->ErrorVector()[ierror] = OwningModelForm->StateVector()[istate] - 1;
}

bool TSchedEqCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (Mode != cmDesign) return TEqCtrlForm::CalcListEnd(Mode);
  const bool active = ActiveCheckFld->Checked();
  const bool dpError = FDesignStateError && ierror > 0;
  // Without a design equation of its own, the control takes the schedule's value at the design
  // point as its design value. This is done before the base ends the pass, and the steady-state
  // value is set along with it.
  if (active && !dpError) {
    Input1valdes = GetModelValue();
    if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
    Input1val = Input1valstst = Input1valdes;
  }
  if (!TEqCtrlForm::CalcListEnd(Mode)) return false;
  if (active && dpError && OwningModelForm) {
    // The demand becomes the divisor of the error: a demand of 200 against a property of 190 gives
    // 10/200 = 0.05. While the design iteration runs, SetDesignInput replaces Input1valdes again
    // with state times starting value.
    Input1valdes = GetModelValue();
    double e = 0;
    CalcEquationError(e);
    OwningModelForm->ErrorVector()[ierror] = e;
  }
  return true;
}

bool TSchedEqCtrlForm::CheckComponent(TCalcMode Mode) {
  if (!TEqCtrlForm::CheckComponent(Mode)) return false;
  // Inactive, a property state is not registered, so an error equation
  // created all the same would get no residual.
  if (Mode > cmDesign && !ActiveCheckFld->Checked() && AlwaysCreateErrorVar->Checked() &&
      !NoErrorCheckFld->Checked() && PropertyScheduled() && MakePropStateCheckFld->Checked()) {
    // Off design this stops the run before it starts, rather than leaving the solver with an
    // equation that is not filled.
    CompMessageDlg(InactiveErrorWithoutStateMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

// ---- form --------------------------------------------------------------------------------

void TSchedEqCtrlForm::UpdateSchedCompPropLists() {
  const std::string name = Trim(SchedCompSelectComboBoxFld->Text());
  SchedComp =
      OwningModelForm && !name.empty() ? OwningModelForm->FindZOLcompform(name, this) : nullptr;
  // Key "_" fills the OD list and "__" the DP list.
  for (auto [combo, key] : {std::pair{SchedCompPropSelectComboBoxFld, "_"},
                            std::pair{SchedCompDesPropSelectComboBoxFld, "__"}}) {
    const std::string text = combo->Text();
    combo->SavedText = text;
    if (SchedComp)
      SchedComp->GetProperties_into_ComboBox(combo, key);
    else
      combo->Items()->Clear();
    // The former text is put back even when the new list does not contain it, so a refill does not
    // lose the user's selection.
    combo->SetText(text);
  }
}

void TSchedEqCtrlForm::InitializeControlStates() {
  TEqCtrlForm::InitializeControlStates();
  TCalcContext* m = OwningModelForm;
  if (m) {
    // Each selection is saved before its list is filled and restored after it, here and for the
    // component below.
    const std::string par = SchedParSelectComboBoxFld->Text();
    m->OutputParameterArray.FillOutpParComboBoxFld(SchedParSelectComboBoxFld);
    SchedParSelectComboBoxFld->SetText(par);
    const std::string comp = SchedCompSelectComboBoxFld->Text();
    SchedCompSelectComboBoxFld->SavedText = comp;
    SetComboBoxList_with_CnameList_and_class(SchedCompSelectComboBoxFld, "TZOLcompform", true,
                                             false, false, true);
    SchedCompSelectComboBoxFld->SetText(comp);
  }
  // Filling the property lists also looks up SchedComp again; a hidden form leaves both as they
  // are.
  if (Visible()) UpdateSchedCompPropLists();
  const bool active = ActiveCheckFld->Checked();
  const bool prop = PropertyScheduled();
  SchedParSelectComboBoxFld->SetEnabled(active && !prop);
  for (TControl* c :
       std::initializer_list<TControl*>{SchedCompSelectComboBoxFld, SchedCompPropSelectComboBoxFld,
                                        MakePropStateCheckFld, NoErrorCheckFld})
    c->SetEnabled(active && prop);
  // The two options exclude each other, and if both are ticked the determinate relation wins.
  if (NoErrorCheckFld->Checked()) MakePropStateCheckFld->SetChecked(false);
  const bool desProp = prop && (MakePropStateCheckFld->Checked() || NoErrorCheckFld->Checked());
  SchedCompDesPropSelectComboBoxFld->SetEnabled(active && desProp);
  // The text is cleared as well as disabled, because DefineStatesAndErrorsDP goes by the text: a
  // leftover name would still add a design state and error.
  if (!desProp) SchedCompDesPropSelectComboBoxFld->SetText("");
  // In a case the control may be switched off only where it brings its own
  // state or needs none.
  ActiveCheckFld->SetEnabled(!m || m->IsConfig() || (prop && desProp));
  SetScheduleValueCaption();
}

void TSchedEqCtrlForm::SetScheduleValueCaption() {
  TEqCtrlForm::SetScheduleValueCaption();
  const std::string par = ScheduledParText();
  if (!par.empty())
    ScheduleValue->EditLabel()->SetCaption(ScheduleValue->EditLabel()->Caption() + "->" + par);
  // A scheduled output parameter is compared in the output's display units:
  // the value is shown in them; a property has none to show.
  std::string unit;
  if (!PropertyScheduled() && OwningModelForm) {
    const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(par);
    if (i >= 0) unit = a[i].S_unit;
  }
  ScheduleValue->SetCustomUnitStr(unit);
}

void TSchedEqCtrlForm::SchedOutParRadioBtnFldClick(TObject*) {
  // Both radio buttons come here, since either click changes which selections are enabled.
  if (Visible()) InitializeControlStates();
}

void TSchedEqCtrlForm::MakePropStateCheckFldClick(TObject*) {
  // This is the counterpart of the NoErrorCheckFld handler, so that ticking one box unticks the
  // other.
  if (MakePropStateCheckFld->Checked()) NoErrorCheckFld->SetChecked(false);
  if (Visible()) InitializeControlStates();
}

void TSchedEqCtrlForm::SchedCompSelectComboBoxFldChange(TObject*) {
  // For a hidden form CalcInit finds the component when the run starts.
  if (!Visible()) return;
  UpdateSchedCompPropLists();
  SetScheduleValueCaption();
}

void TSchedEqCtrlForm::SchedParChange(TObject*) {
  SetScheduleValueCaption();
}

// ---- reports -----------------------------------------------------------------------------

void TSchedEqCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TEqCtrlForm::GeneralDataToLines(Lines);
  if (!General->TabVisible()) return;
  auto checked = [](TCheckFld* f) {
    return std::string(f->Checked() ? ": Checked" : ": Un-checked");
  };
  if (ActiveCheckFld->Visible()) Lines->Add("Active" + checked(ActiveCheckFld));
  if (AlwaysCreateErrorVar->Visible())
    Lines->Add("Always create error equation" + checked(AlwaysCreateErrorVar));
  if (DeactivateState->Visible())
    Lines->Add(DeactivateState->EditLabel()->Caption() + ": " + IntToStr(DeactivateStateNr()));
  if (!PropertyScheduled()) {
    Lines->Add("Scheduled output parameter: " + Trim(SchedParSelectComboBoxFld->Text()));
  } else {
    Lines->Add("Scheduled component property: " + Trim(SchedCompSelectComboBoxFld->Text()));
    // The property names are listed only when the property is a state; a determinate relation
    // reports just its component.
    if (MakePropStateCheckFld->Checked()) {
      if (!ODPropName().empty()) Lines->Add("OD property: " + ODPropName());
      if (!DPPropName().empty()) Lines->Add("DP property: " + DPPropName());
    }
  }
  if (ExpressionGroupBox->Visible()) Lines->Add("Expression: " + ExpressionFld->Text());
  ScheduleTableAndMapToLines(Lines);
}

// The Design tab is hidden for this control, and the empty override keeps the base's design data
// out of the report.
void TSchedEqCtrlForm::DesignDataToLines(TStrings*) {}

void TSchedEqCtrlForm::InsertStateInfoToLines(TStrings* Lines) {
  // The state line needs a valid index and a component to name, so a determinate or inactive
  // control adds nothing here.
  if (!PropertyStateRegistered() || !PropertyScheduled() || !SchedComp) return;
  Lines->Add(Format("State 1  %5d    %-s", {istate, SchedComp->IDstr() + " " + ODPropName()}));
}

void TSchedEqCtrlForm::StateErrorDPInfoToLines(TStrings* Lines) {
  TEqCtrlForm::StateErrorDPInfoToLines(Lines);
  // The table appears only if the design calculation registered its own state and error, whose
  // indices it lists.
  if (!FDesignStateError || ierror <= 0 || !SchedComp) return;
  const std::string descr = SchedComp->IDstr() + " " + DPPropName();
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  Lines->Add(Format("StateDP  %5d    %-s", {istate, descr}));
  Lines->Add(Format("ErrorDP  %5d    %-s", {ierror, descr}));
  Lines->Add(RuleLine('-'));
}
