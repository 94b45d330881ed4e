/*
 * Adds one equation and one unknown to the model's design-point iteration: a property of a
 * component, the free state, is moved until an output parameter or component property meets a
 * scheduled value. CalcStart notes the property's value, CalcInit looks the components up by name,
 * and DefineStatesAndErrorsDP obtains the indices of the state and the error. In each pass
 * SetDesignInput turns the state into a property value and CalcListEnd stores the remaining error.
 * FRegistered links these steps: without it neither vector is touched. CalcFinally puts the noted
 * value back unless the new one is accepted.
 */
#include "source/controls/DPEqCtrlForm.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TDPEqCtrlForm, TCtrlForm)

namespace {

// Marks a number field as not given, so that a real 0 stays a usable input.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The property name of a selector's text "name : type".
std::string PropText(const TComboBoxFld* F) {
  // A selector text "Eta : Double" yields "Eta"; a text without the separator is kept whole, apart
  // from the trimming.
  std::string s = const_cast<TComboBoxFld*>(F)->Text();
  if (const size_t at = s.find(" : "); at != std::string::npos) s.resize(at);
  return Trim(s);
}

// A field counts as given only with both a text and a number; 0 is a given value, NaN is not.
bool HasText(TNumFld* F) {
  return !Trim(F->Text()).empty() && !std::isnan(static_cast<double>(F->Value()));
}

} // namespace

// The number fields of the free state take a Min of -1.7e308, near the lowest double, so that
// negative values can be entered. The output parameter choice starts checked, which makes it the
// default kind of scheduled quantity.
const TInputDecl TDPEqCtrlForm::Inputs[] = {
    {.ID = "SchedParGroupBox",
     .Kind = ikGroup,
     .Label = "Scheduled parameter",
     .Parent = "General",
     .Bounds = {220, 8, 260, 130}},
    {ZOL_INPUT(TDPEqCtrlForm, SchedOutParRadioBtnFld), .Label = "Output parameter",
     .Parent = "SchedParGroupBox", .Checked = true, .Bounds = {8, 16, 120, 17}},
    {ZOL_INPUT(TDPEqCtrlForm, SchedCompPropRadioBtnFld), .Label = "Component property",
     .Parent = "SchedParGroupBox", .Bounds = {8, 60, 120, 17}},
    {ZOL_INPUT(TDPEqCtrlForm, SchedParSelectComboBoxFld), .Parent = "SchedParGroupBox",
     .Bounds = {24, 36, 200, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, SchedCompSelectComboBoxFld), .Parent = "SchedParGroupBox",
     .Bounds = {24, 80, 200, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, SchedCompPropSelectComboBoxFld), .Parent = "SchedParGroupBox",
     .Bounds = {24, 104, 200, 21}},
    {.ID = "FreeStateGroupBox",
     .Kind = ikGroup,
     .Label = "Free state property",
     .Parent = "General",
     .Bounds = {220, 144, 260, 150}},
    {ZOL_INPUT(TDPEqCtrlForm, StateCompSelectComboBoxFld), .Label = "Component",
     .Parent = "FreeStateGroupBox", .Bounds = {80, 16, 170, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, StateCompPropSelectComboBoxFld), .Label = "Property",
     .Parent = "FreeStateGroupBox", .Bounds = {80, 40, 170, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, PropInitNumFld), .Label = "Initial value", .Min = -1.7e308,
     .Decimals = 7, .NumericType = ntGeneral, .Parent = "FreeStateGroupBox",
     .Bounds = {80, 64, 100, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, PropMinNumFld), .Label = "Min", .Min = -1.7e308, .Decimals = 7,
     .NumericType = ntGeneral, .Parent = "FreeStateGroupBox", .Bounds = {80, 88, 100, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, PropMaxNumFld), .Label = "Max", .Min = -1.7e308, .Decimals = 7,
     .NumericType = ntGeneral, .Parent = "FreeStateGroupBox", .Bounds = {80, 112, 100, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, Oschedval), .Label = "Scheduled value", .Parent = "OutpTSheet",
     .Bounds = {8, 28, 200, 21}},
    {ZOL_INPUT(TDPEqCtrlForm, MakePropStateCheckFld), .Label = "Property is State",
     .Parent = "General", .Hidden = true, .Checked = true, .Bounds = {8, 300, 120, 17}},
};
ZOL_DECLARED_INPUTS_OF(TDPEqCtrlForm)

TDPEqCtrlForm::TDPEqCtrlForm(TComponent* AOwner) : TCtrlForm(AOwner) {
  SetCaption("Design Point Equation control form");
  SetHelpContext(241000);
  // Has to come before the settings and handlers below, which use the fields declared in Inputs.
  BuildInputs(DeclaredInputs());
  CompName->SetText("DP Equation Control");
  ID->SetText("dpeq");
  Input1->SetVisible(false);
  ModelOpt->SetVisible(false);
  Design->SetTabVisible(false);
  TransTabSheet->SetTag(-2);
  TableTabSheet->SetTabVisible(true);
  MapTabSheet->SetTabVisible(true);
  ExpressionGroupBox->SetVisible(true);
  ActiveCheckFld->SetVisible(true);
  // The desired value a case control may set, shown with the scheduled
  // parameter.
  Input1des->SetParent(General);
  Input1des->SetBounds(8, 100, 200, 21);
  Input1des->EditLabel()->SetCaption("Design input 1");
  Input1des->SetAllowEmpty(true);
  // An empty field reads as NaN, which CalcEquationError takes as the sign to use the expression;
  // a desired value of 0 thus remains possible.
  Input1des->SetClearIsNaN(true);
  Input1des->SetValue(NaN);
  Oinput1->SetCaption("Free state value");
  Oinput1->SetChecked(false);
  Oschedval->SetChecked(false);
  for (TNumFld* f : {PropInitNumFld, PropMinNumFld, PropMaxNumFld}) {
    f->SetAllowEmpty(true);
    f->SetClearIsNaN(true);
  }
  // The property lists are refilled only on a visible form, while the label follows the selection
  // in either case.
  auto lists = [this](TObject*) {
    if (Visible()) UpdateCompPropLists();
    UpdateDesignInputLabel();
  };
  SchedCompSelectComboBoxFld->OnChange = lists;
  StateCompSelectComboBoxFld->OnChange = [this, lists](TObject* s) {
    // The lists come first because on a visible form their update points StatePropComp to the
    // newly chosen component, whose property value is then shown.
    lists(s);
    if (StatePropComp && !StatePropName().empty())
      PropInitNumFld->SetValue(StatePropComp->GetPropertyValue(StatePropName()));
  };
  // The radio choice decides which selectors are enabled, so the control states are set anew; both
  // buttons share this handler.
  SchedOutParRadioBtnFld->OnClick = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  SchedCompPropRadioBtnFld->OnClick = SchedOutParRadioBtnFld->OnClick;
  SchedParSelectComboBoxFld->OnChange = [this](TObject*) { UpdateDesignInputLabel(); };
  SchedCompPropSelectComboBoxFld->OnChange = SchedParSelectComboBoxFld->OnChange;
  // Choosing the free-state property shows its current value as the start.
  StateCompPropSelectComboBoxFld->OnChange = [this](TObject*) {
    // The component is looked up from the selector's text, so the value shown does not depend on
    // StatePropComp being up to date.
    const std::string name = Trim(StateCompSelectComboBoxFld->Text());
    TZOLcompform* c =
        OwningModelForm && !name.empty() ? OwningModelForm->FindZOLcompform(name, this) : nullptr;
    if (c && !StatePropName().empty())
      PropInitNumFld->SetValue(c->GetPropertyValue(StatePropName()));
  };
}

void TDPEqCtrlForm::FormCreate(TObject* Sender) {
  TCtrlForm::FormCreate(Sender);
  for (TNumFld* f : {PropInitNumFld, PropMinNumFld, PropMaxNumFld})
    f->SetText("");
  // Both pointers are only lookups by name, renewed by UpdateCompPropLists and by CalcInit of an
  // active control.
  SchedPropComp = StatePropComp = nullptr;
}

std::string TDPEqCtrlForm::SchedPropName() const {
  return PropText(SchedCompPropSelectComboBoxFld);
}

std::string TDPEqCtrlForm::StatePropName() const {
  return PropText(StateCompPropSelectComboBoxFld);
}

// Names the error in the model's list: the output parameter alone, or the component's IDstr
// followed by the property name.
std::string TDPEqCtrlForm::ErrorDescription() const {
  if (OutputParameterScheduled()) return Trim(SchedParSelectComboBoxFld->Text());
  return (SchedPropComp ? SchedPropComp->IDstr() : std::string()) + " " + SchedPropName();
}

std::string TDPEqCtrlForm::StateDescription() const {
  return (StatePropComp ? StatePropComp->IDstr() : std::string()) + " " + StatePropName();
}

// ---- the run -------------------------------------------------------------------------------

bool TDPEqCtrlForm::CalcStart(TCalcMode CalcMode) {
  if (!TCtrlForm::CalcStart(CalcMode)) return false;
  // A desired value left from an earlier run is dropped; until a new one is set, the expression
  // defines the equation.
  Input1des->SetValue(NaN);
  // The free-state property as it stands before the run, to be put back.
  FSaved = false;
  // The names are kept along with the value, since CalcFinally restores by these and not by what
  // the selectors then show.
  FSavedStateComp = Trim(StateCompSelectComboBoxFld->Text());
  FSavedStateProp = StatePropName();
  // With an inactive control or an incomplete selection FSaved stays false, and CalcFinally then
  // leaves the model alone.
  if (ActiveCheckFld->Checked() && OwningModelForm && !FSavedStateComp.empty() &&
      !FSavedStateProp.empty())
    if (TZOLcompform* c = OwningModelForm->FindZOLcompform(FSavedStateComp, this)) {
      FSavedStateValue = c->GetPropertyValue(FSavedStateProp);
      FSaved = true;
    }
  return true;
}

bool TDPEqCtrlForm::CalcInit() {
  if (!TCtrlForm::CalcInit()) return false;
  // -1 means no index yet; SetDesignInput and CalcListEnd act only on indices above 0.
  ierror = istate = -1;
  FRegistered = false;
  // An inactive control needs no components, so incomplete selections do not stop the run.
  if (!ActiveCheckFld->Checked()) return true;
  TCalcContext* m = OwningModelForm;
  const std::string sched = Trim(SchedCompSelectComboBoxFld->Text());
  SchedPropComp = m && !sched.empty() ? m->FindZOLcompform(sched, this) : nullptr;
  const std::string state = Trim(StateCompSelectComboBoxFld->Text());
  // A name that matches no component is refused as an empty one is: the
  // state would have no property to move.
  StatePropComp = m && !state.empty() ? m->FindZOLcompform(state, this) : nullptr;
  if (!StatePropComp) {
    CompMessageDlg(DPEqNoFreeStateCompMsg + IDstr() + "'.", mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // The case control and the iteration would both write this property, each undoing the other's
  // value, so the combination is refused.
  if (m && m->ComponentNumFldCaseControlled(state, StatePropName())) {
    CompMessageDlg("Property " + StatePropName() +
                       " is state controlled and cannot be free state in\r\n'" + IDstr() + "'.",
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool TDPEqCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  // Off design the control adds nothing, and its design-point numbers no
  // longer name its equation.
  FRegistered = false;
  return TCtrlForm::DefineStatesAndErrors(Mode);
}

bool TDPEqCtrlForm::DefineStatesAndErrorsDP(TCalcMode Mode) {
  // The two reference values are dropped only in modes up to cmInit; a call in a later mode keeps
  // the scales already in use.
  if (Mode <= cmInit) StateParDesValueAssigned = ErrorParDesValueAssigned = false;
  ierror = istate = -1;
  FRegistered = false;
  if (!TCtrlForm::DefineStatesAndErrorsDP(Mode)) return false;
  if (ActiveCheckFld->Checked() && OwningModelForm) {
    // The model hands back the indices through ierror and istate. One error is added with one
    // state, so the number of equations keeps matching the number of unknowns.
    OwningModelForm->AddError(ierror, ShortIDstr(), ErrorDescription());
    OwningModelForm->AddState(istate, ShortIDstr(), StateDescription());
    // Set only after both calls, so that a true value means both indices belong to the present
    // equation system.
    FRegistered = true;
  }
  return true;
}

// The state is a dimensionless factor on a reference value, which keeps states of very different
// magnitude comparable. With an initial value of 0.8 and a state of 1.05 the property becomes
// 0.84.
void TDPEqCtrlForm::SetDesignInput() {
  TCalcContext* m = OwningModelForm;
  if (!m || !FRegistered || istate <= 0) return;
  // The property is written only in the first iteration calculation and while iterating; at other
  // stages it keeps its value.
  const TDPiterationState s = m->DPiterationState();
  if (s != dpFirstIterCalc && s != dpIterating) return;
  // The reference is taken once, before the first write below. Reading the property again in a
  // later pass would return the value just written and shift the scale during the iteration.
  if (!StateParDesValueAssigned) {
    StateParDesValueAssigned = true;
    if (HasText(PropInitNumFld))
      StateParDesValue = static_cast<double>(PropInitNumFld->Value());
    else
      StateParDesValue = StatePropComp ? StatePropComp->GetPropertyValue(StatePropName()) : 0;
    // A reference of 0 would hold the product at 0 whatever the state, so 1 is used and the state
    // then equals the property value itself.
    if (std::fabs(StateParDesValue) < 1e-14) StateParDesValue = 1;
  }
  // Input1val is also what the bounds check in CalcAdditionalOutput and the StateVal output use.
  Input1val = Input1valstst = m->StateVector()[istate] * StateParDesValue;
  if (ActiveCheckFld->Checked() && StatePropComp)
    StatePropComp->SetPropertyValue(StatePropName(), Input1val);
}

// Reads the scheduled quantity as the model has it now. A missing component or output gives 0; for
// outputs CalcListEnd checks the name beforehand, so that this 0 is not taken for a result.
double TDPEqCtrlForm::GetModelValue() {
  if (!OutputParameterScheduled())
    return SchedPropComp ? SchedPropComp->GetPropertyValue(SchedPropName()) : 0;
  if (!OwningModelForm) return 0;
  const TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex(Trim(SchedParSelectComboBoxFld->Text()));
  return i >= 0 ? a[i].Value : 0;
}

// The error is relative to the first scheduled value: a model value of 48 against a scheduled 50
// gives (48 - 50) / 50 = -0.04.
void TDPEqCtrlForm::CalcEquationError(double& Error) {
  const double des = static_cast<double>(Input1des->Value());
  // A number in Input1des takes precedence over the expression, which is then not evaluated at
  // all.
  ExprResult = std::isnan(des) ? EvaluateExpression() : des;
  // The divisor stays fixed although the expression may change from pass to pass. If 50 came first
  // and 60 is scheduled later, a model value of 48 gives -12 / 50 = -0.24. A first value of about
  // 0 is replaced by 1, which makes the error an absolute difference and avoids a division by
  // zero.
  if (!ErrorParDesValueAssigned) {
    ErrorParDesValueAssigned = true;
    ErrorParDesValue = std::fabs(ExprResult) < 1e-14 ? 1 : ExprResult;
  }
  Error = (GetModelValue() - ExprResult) / ErrorParDesValue;
}

bool TDPEqCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (!TCtrlForm::CalcListEnd(Mode)) return false;
  // Without a registered equation, or outside the design mode, the pass succeeds and the error
  // vector is left as it is.
  if (Mode != cmDesign || !ActiveCheckFld->Checked() || !FRegistered || ierror <= 0 ||
      !OwningModelForm)
    return true;
  // A missing output parameter would read 0 and leave an error that no
  // state moves: the pass fails with its message instead.
  if (OutputParameterScheduled() &&
      OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(
          Trim(SchedParSelectComboBoxFld->Text())) < 0) {
    CompMessageDlg(Format(DPEqOutputNotFoundMsg, {Trim(SchedParSelectComboBoxFld->Text())}),
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  double e = 0;
  CalcEquationError(e);
  // The index is the one AddError returned; the solver drives this entry towards 0 by moving the
  // state at istate.
  OwningModelForm->ErrorVector()[ierror] = e;
  return true;
}

bool TDPEqCtrlForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TCtrlForm::CalcAdditionalOutput(Mode, Converged)) return false;
  // The bounds are reported, not enforced; only for the converged point, not
  // for the passes on the way to it, which may well lie outside.
  if (!Converged || !ActiveCheckFld->Checked() || Mode >= cmSteadyState || !OwningModelForm)
    return true;
  auto report = [this](const char* Which, double Bound) {
    OwningModelForm->PointComment() =
        CompName->Text() + ": " +
        Format("Free state value %g %s exceeds %s boundary %g", {Input1val, IDstr(), Which, Bound});
  };
  // The minimum is tested first and at most one bound is reported. Comparisons with NaN are false,
  // so a NaN state passes the minimum test and needs its own test beside the maximum.
  if (HasText(PropMinNumFld) && static_cast<double>(PropMinNumFld->Value()) > Input1val)
    report("min", static_cast<double>(PropMinNumFld->Value()));
  else if (HasText(PropMaxNumFld) &&
           (Input1val > static_cast<double>(PropMaxNumFld->Value()) || std::isnan(Input1val)))
    report("max", static_cast<double>(PropMaxNumFld->Value()));
  return true;
}

bool TDPEqCtrlForm::CalcFinally(TCalcMode CalcMode) {
  // The base class finishes first and its result is returned in every case; restoring the property
  // does not alter it.
  const bool ok = TCtrlForm::CalcFinally(CalcMode);
  if (!FSaved || !OwningModelForm) return ok;
  // Cleared at once, so that a second call does not write the old value over a later change.
  FSaved = false;
  // Without DPreset the old value is put back and no question is asked. With DPreset but without
  // DPresetConfirm the new value stays, also without a question. The dialog appears only when both
  // are set, and any answer but OK restores.
  const TCalcOptionValues& o = OwningModelForm->OptionValues();
  // Headless the question is answered Cancel: the stored design input is
  // kept.
  const bool accept =
      o.DPreset &&
      (!o.DPresetConfirm || MessageDlg(DPEqAcceptQuestion, mtConfirmation,
                                       TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) == mrOk);
  if (accept) return ok;
  // The component is found again by its saved name, without regard to case; this control itself is
  // skipped.
  for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
    if (b->Compform && b->Compform != this &&
        SameText(Trim(b->Compform->CompName->Text()), FSavedStateComp))
      b->Compform->SetPropertyValue(FSavedStateProp, FSavedStateValue);
  return ok;
}

// ---- checks --------------------------------------------------------------------------------

bool TDPEqCtrlForm::CheckComponent(TCalcMode Mode) {
  // Refills the selectors and sets the enabled states before anything is checked, keeping the
  // chosen texts.
  InitializeControlStates();
  if (!TCtrlForm::CheckComponent(Mode)) return false;
  // The selections matter only from the design mode on and only for an active control.
  if (Mode < cmDesign || !ActiveCheckFld->Checked()) return true;
  // Only the selector of the chosen kind is checked; the other may stay empty.
  const std::string sched =
      OutputParameterScheduled() ? Trim(SchedParSelectComboBoxFld->Text()) : SchedPropName();
  if (sched.empty()) {
    CompMessageDlg(DPEqNoScheduledMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (StatePropName().empty()) {
    CompMessageDlg(DPEqNoFreeStatePropMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool TDPEqCtrlForm::ValidateInputData() {
  if (!TCtrlForm::ValidateInputData()) return false;
  const bool hasMin = HasText(PropMinNumFld), hasMax = HasText(PropMaxNumFld);
  const bool hasInit = HasText(PropInitNumFld);
  // These may be NaN for empty fields, so each test below first asks whether its fields are given.
  const double lo = static_cast<double>(PropMinNumFld->Value());
  const double hi = static_cast<double>(PropMaxNumFld->Value());
  const double init = static_cast<double>(PropInitNumFld->Value());
  const char* msg = nullptr;
  // The margin of 1e-14 lets equal values pass: min 0.5 with max 0.5 is accepted, min 0.5 with max
  // 0.4 is not. Only the first conflict found is reported.
  if (hasMin && hasMax && hi + 1e-14 < lo)
    msg = "Min free state value cannot be larger than maximum,\r\nplease correct free state min "
          "and/or max values.";
  else if (hasMin && hasInit && init < lo - 1e-14)
    msg = "Free state initial value cannot be smaller than minimum.";
  else if (hasMax && hasInit && init > hi + 1e-14)
    msg = "Free state initial value cannot be larger than maximum.";
  if (!msg) return true;
  MessageDlg(msg, mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// ---- outputs and reports -------------------------------------------------------------------

void TDPEqCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  // Bypasses TCtrlForm's version, which posts the value under the names built from Input1_Name;
  // this control posts it as StateVal instead.
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string id = CompParID();
  // The component's identifier is appended so that several such controls in one model have
  // distinct output names.
  FOutState.assign("StateVal").append(id);
  FOutSched.assign("SchedVal").append(id);
  if (Oinput1->Checked())
    m->AddToOutput(this, OutPutTarget, FOutState, Input1val, ptNone, CompUnitSystem());
  if (Oschedval->Checked())
    m->AddToOutput(this, OutPutTarget, FOutSched, ExprResult, ptNone, CompUnitSystem());
}

// No state is added off design, so there is nothing to list; the design-point pair appears in
// StateErrorDPInfoToLines.
void TDPEqCtrlForm::InsertStateInfoToLines(TStrings*) {}

void TDPEqCtrlForm::StateErrorDPInfoToLines(TStrings* Lines) {
  TCtrlForm::StateErrorDPInfoToLines(Lines);
  // DefineStatesAndErrors clears FRegistered, so indices of a past design calculation are not
  // listed after the system has been set up for off-design.
  if (!FRegistered || ierror <= 0) return;
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  if (StatePropComp) Lines->Add(Format("StateDP  %5d    %-s", {istate, StateDescription()}));
  Lines->Add(Format("ErrorDP  %5d    %-s", {ierror, ErrorDescription()}));
  Lines->Add(RuleLine('-'));
}

void TDPEqCtrlForm::GeneralDataToLines(TStrings* Lines) {
  // Calls the version above TCtrlForm, since the lines below describe the equation in this
  // control's own terms.
  TZOLmodelcompform::GeneralDataToLines(Lines);
  Lines->Add(std::string("Active") + (ActiveCheckFld->Checked() ? ": Checked" : ": Un-checked"));
  if (OutputParameterScheduled())
    Lines->Add("Scheduled output parameter: " + Trim(SchedParSelectComboBoxFld->Text()));
  else
    Lines->Add("Scheduled component property: " + Trim(SchedCompSelectComboBoxFld->Text()) + " " +
               SchedPropName());
  Lines->Add("Free state property: " + Trim(StateCompSelectComboBoxFld->Text()) + " " +
             StatePropName());
  // Optional numbers appear only when given, so a missing bound is not reported as a value.
  for (TNumFld* f : {PropInitNumFld, PropMinNumFld, PropMaxNumFld})
    if (HasText(f)) NumFldToLines(Lines, f);
  if (ExpressionGroupBox->Visible()) Lines->Add("Expression: " + ExpressionFld->Text());
}

// Adds no lines, since the equation's inputs are already part of GeneralDataToLines.
void TDPEqCtrlForm::DesignDataToLines(TStrings*) {}

// ---- form ----------------------------------------------------------------------------------

void TDPEqCtrlForm::UpdateCompPropLists() {
  TCalcContext* m = OwningModelForm;
  const std::string sched = Trim(SchedCompSelectComboBoxFld->Text());
  const std::string state = Trim(StateCompSelectComboBoxFld->Text());
  SchedPropComp = m && !sched.empty() ? m->FindZOLcompform(sched, this) : nullptr;
  StatePropComp = m && !state.empty() ? m->FindZOLcompform(state, this) : nullptr;
  if (m) {
    // The chosen text is held and set again after the list is refilled, so that the selection
    // survives; the property selectors below are treated the same way.
    const std::string text = OutputParNameComboBox->Text();
    m->FillOutputNames(OutputParNameComboBox->Items());
    // These two are expression variables of the control and not model outputs, so they are added
    // by hand after the outputs.
    OutputParNameComboBox->Items()->Add("TABLEOUT");
    OutputParNameComboBox->Items()->Add("MAPOUT");
    OutputParNameComboBox->SetText(text);
  }
  for (auto [combo, comp] : {std::pair{SchedCompPropSelectComboBoxFld, SchedPropComp},
                             std::pair{StateCompPropSelectComboBoxFld, StatePropComp}}) {
    const std::string text = combo->Text();
    combo->SavedText = text;
    if (comp)
      comp->GetProperties_into_ComboBox(combo, "__");
    else
      combo->Items()->Clear();
    combo->SetText(text);
  }
}

// The label tells which quantity a design input would set: component "Burner" with property "Wf"
// gives "->Burner_Wf". An incomplete selection falls back to the general label.
void TDPEqCtrlForm::UpdateDesignInputLabel() {
  std::string label = "Design input 1";
  if (OutputParameterScheduled()) {
    const std::string par = Trim(SchedParSelectComboBoxFld->Text());
    if (!par.empty()) label = "->" + par;
  } else if (!Trim(SchedCompSelectComboBoxFld->Text()).empty() && !SchedPropName().empty()) {
    label = "->" + Trim(SchedCompSelectComboBoxFld->Text()) + "_" + SchedPropName();
  }
  Input1des->EditLabel()->SetCaption(label);
}

void TDPEqCtrlForm::InitializeControlStates() {
  TCtrlForm::InitializeControlStates();
  TCalcContext* m = OwningModelForm;
  const bool design = DesignEnabled();
  // While a case control is active the control can be switched on or off only in the design mode.
  ActiveCheckFld->SetEnabled(!(m && m->CaseControlActive() && !design));
  if (m) {
    const std::string par = SchedParSelectComboBoxFld->Text();
    m->OutputParameterArray.FillOutpParComboBoxFld(SchedParSelectComboBoxFld);
    SchedParSelectComboBoxFld->SetText(par);
    for (TComboBoxFld* c : {SchedCompSelectComboBoxFld, StateCompSelectComboBoxFld}) {
      const std::string text = c->Text();
      c->SavedText = text;
      SetComboBoxList_with_CnameList_and_class(c, "TZOLcompform", true, false, false, true);
      c->SetText(text);
    }
  }
  // Has to follow the refilling above, because it finds the components by the texts just put back
  // into the selectors.
  UpdateCompPropLists();
  const bool active = ActiveCheckFld->Checked();
  // Of the two kinds of scheduled quantity only the chosen one can be edited, and only for an
  // active control in the design mode.
  SchedParSelectComboBoxFld->SetEnabled(active && design && OutputParameterScheduled());
  SchedCompSelectComboBoxFld->SetEnabled(active && design && !OutputParameterScheduled());
  SchedCompPropSelectComboBoxFld->SetEnabled(active && design && !OutputParameterScheduled());
  ExpressionGroupBox->SetEnabled(design);
  TZOLcompform* caseCtrl = nullptr;
  int32_t caseIndex = 0;
  // Only the yes or no is used here; the call also fills in the controlling component and its
  // index.
  const bool caseControlled =
      m && m->ComponentCaseControlled(CompName->Text(), caseCtrl, caseIndex);
  // Being outside the design mode takes precedence over a case control as the reason shown.
  ExpressionGroupBox->SetCaption(!design          ? "Expression (disabled, not in Design mode)"
                                 : caseControlled ? "Expression (disabled by Case control override)"
                                                  : "Expression");
  UpdateDesignInputLabel();
}

void TDPEqCtrlForm::FormActivate(TObject* Sender) {
  TCtrlForm::FormActivate(Sender);
  if (TransGrid->RowCount() == 2) TransGrid->SetDValues(1, 1, Input1->Value());
}

void TDPEqCtrlForm::FormClose(TObject* Sender, TCloseAction& Action) {
  // Cleared ahead of the base call, so that closing goes on as if no design input had changed.
  DesignPointInputChanged = false;
  TCtrlForm::FormClose(Sender, Action);
}

bool TDPEqCtrlForm::ControlActive(TControl* AControl) {
  // The Active box itself stays usable, since an unchecked control could otherwise not be switched
  // on again. When the box is hidden, the control counts as active.
  return AControl == ActiveCheckFld || ActiveCheckFld->Checked() || !ActiveCheckFld->Visible();
}

// Offers the desired value as the one numeric input of this control and returns the number of
// entries, 1 or 0. The list is emptied first, so the caller gets no old entries when Input1des is
// not active for the present configuration and case.
int32_t TDPEqCtrlForm::GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames) {
  AStringList->Clear();
  if (!ControlActiveForCfgAndCase(Input1des, false)) return 0;
  // The field travels with its text as the entry's object, so a caller can reach it whichever form
  // of name was asked for.
  AStringList->AddObject(EditLabelsInsteadOfNames ? Input1des->GetIDstring() : Input1des->Name(),
                         Input1des);
  return 1;
}
