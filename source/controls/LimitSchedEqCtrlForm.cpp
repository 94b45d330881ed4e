/*
 * Keeps an output parameter within a maximum or minimum by taking over another control, the power
 * setter. CalcStart finds that control and saves its input; once a point has converged,
 * CalcAdditionalOutputEnd measures the limit error and, if the limit is passed, swaps the error
 * equation and requests the point again. For an equation control its error procedure is replaced.
 * For an input control the input becomes a free state, matched by one error that all active
 * limiters of that control share. LimitEquationActive marks such a takeover until CalcNewStateEnd,
 * or CalcFinally after an aborted run, restores the input.
 */
#include "source/controls/LimitSchedEqCtrlForm.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "source/controls/InpCtrlForm.h"
#include "source/engine/CalcContext.h"
#include "source/framework/ZOLcomp.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TLimitSchedEqCtrlForm, TEqCtrlForm)

const TInputDecl TLimitSchedEqCtrlForm::Inputs[] = {
    {ZOL_INPUT(TLimitSchedEqCtrlForm, LimitparComboBoxFld), .Label = "Select limit parameter",
     .Parent = "General", .Bounds = {220, 8, 200, 21}},
    {ZOL_INPUT(TLimitSchedEqCtrlForm, PowerSetCompCBoxFld),
     .Label = "Select power setting component", .Parent = "Design", .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TLimitSchedEqCtrlForm, PsetTypeNotify), .Parent = "Design",
     .Bounds = {8, 36, 400, 17}},
    {ZOL_INPUT(TLimitSchedEqCtrlForm, LimParDesValLabel), .Parent = "General", .Hidden = true,
     .Bounds = {220, 36, 200, 17}},
    {ZOL_INPUT(TLimitSchedEqCtrlForm, Olimval),
     .Label = "Limit value (only if Pset comp. is input control)", .Parent = "OutpTSheet",
     .Bounds = {8, 48, 300, 21}},
};
ZOL_DECLARED_INPUTS_OF(TLimitSchedEqCtrlForm)

TLimitSchedEqCtrlForm::TLimitSchedEqCtrlForm(TComponent* AOwner) : TEqCtrlForm(AOwner) {
  SetCaption("Limiter control");
  SetHelpContext(126000);
  BuildInputs(DeclaredInputs());
  CompName->SetText("Limiter");
  Design->SetCaption("Design / Power setting");
  Design->SetTabVisible(true);
  // The box is ticked and then hidden, so the user cannot switch the error off here;
  // DefineStatesAndErrors decides whether one is added.
  AlwaysCreateErrorVar->SetChecked(true);
  AlwaysCreateErrorVar->SetVisible(false);
  DeactivateState->SetVisible(false);
  TableTabSheet->SetTabVisible(true);
  MapTabSheet->SetTabVisible(true);
  TransTabSheet->SetTag(-2);
  ExpressionGroupBox->SetVisible(true);
  ActiveCheckFld->SetVisible(true);
  ScheduleValue->SetVisible(true);
  ScheduleValue->EditLabel()->SetCaption("Limit Value");
  // NaN stands for a blank field: CalcLimitError then evaluates the expression instead. Zero would
  // not do, as it is a usable limit.
  ScheduleValue->SetValue(std::numeric_limits<double>::quiet_NaN());
  Input1des->EditLabel()->SetCaption("Value for normalisation of the limit parameter (selected "
                                     "in the General tab sheet)");
  Input1des->SetCustomUnitStr("(leave blank for automatic normalisation using design value)");
  Oinput1->SetCaption("Power setting input value");
  ModelOpt->Items()->Clear();
  // The order matters: CalcLimitError takes index 1 as the minimum and other indices as the
  // maximum.
  ModelOpt->Items()->Add("Maximum");
  ModelOpt->Items()->Add("Minimum");
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetCaption("Limit type");
  ModelOpt->SetVisible(true);
  PowerSetCompCBoxFld->OnChange = [this](TObject*) { ShowPowerSetControlInfo(); };
  PageControl1->OnChange = [this](TObject* Sender) {
    if (PageControl1->ActivePage() == Design) DesignShow(Sender);
  };
}

void TLimitSchedEqCtrlForm::FormCreate(TObject* Sender) {
  TEqCtrlForm::FormCreate(Sender);
  LimitEquationActive = false;
}

void TLimitSchedEqCtrlForm::FormShow(TObject* Sender) {
  TEqCtrlForm::FormShow(Sender);
  // The limited parameter's design value exists once a design point has
  // been calculated.
  LimParDesValLabel->SetVisible(ComponentCalcMode >= cmDesign);
  LimParDesValLabel->SetEnabled(true);
}

void TLimitSchedEqCtrlForm::DesignShow(TObject*) {
  LimParDesValLabel->SetEnabled(true);
}

// Null for an equation control as well as for no control at all, so callers use it both to get the
// power setter and to test its kind.
TInpCtrlForm* TLimitSchedEqCtrlForm::PsetInputControl() const {
  return dynamic_cast<TInpCtrlForm*>(PsetControlComp);
}

TEqCtrlForm* TLimitSchedEqCtrlForm::PsetEquationControl() const {
  return dynamic_cast<TEqCtrlForm*>(PsetControlComp);
}

// Looks the power setter up by name again on each call. Before cmDesign a missing one still
// returns true, so success does not guarantee that PsetControlComp is set.
bool TLimitSchedEqCtrlForm::FindPowerSetter(TCalcMode Mode) {
  const std::string name = Trim(PowerSetCompCBoxFld->Text());
  // A component that exists but is not a control fails the cast and counts as not found.
  PsetControlComp = OwningModelForm && !name.empty()
                        ? dynamic_cast<TCtrlForm*>(OwningModelForm->FindZOLcompform(name, this))
                        : nullptr;
  if (PsetControlComp) return true;
  if (Mode < cmDesign) return true;
  CompMessageDlg(PowerSetterNotFoundMsg + IDstr(), mtWarning, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// ---- run -----------------------------------------------------------------------------------

bool TLimitSchedEqCtrlForm::CalcStart(TCalcMode CalcMode) {
  // Cleared ahead of the early returns, so that an inactive limiter does not post the value of an
  // earlier run.
  PsetInputValue = 0;
  if (!TEqCtrlForm::CalcStart(CalcMode)) return false;
  // An inactive limiter leaves PsetControlComp as it was, which is why later methods test
  // ActiveCheckFld along with the power setter.
  if (!ActiveCheckFld->Checked()) return true;
  LimitEquationActive = false;
  FActiveLimiter = nullptr;
  if (!FindPowerSetter(CalcMode)) return false;
  // An equation control brings its own error, which the limiter redirects when needed; a second
  // one would have no state to match it.
  if (PsetEquationControl()) {
    TryAddErrorVariable = false;
  } else if (TInpCtrlForm* i = PsetInputControl()) {
    TryAddErrorVariable = true;
    // Saved before anything is changed: while the input is free, the solver's value is written
    // into the Input1 field over the user's.
    SaveInputStateOptItemIndex = i->InputStateOpt->ItemIndex();
    SaveInpValue = static_cast<double>(i->Input1->Value());
    i->CreateStateForOtherControl = true;
    // The state is created, but the input stays user specified, so each point is tried with the
    // user's value first.
    i->InputStateOpt->SetItemIndex(0);
  }
  return true;
}

bool TLimitSchedEqCtrlForm::CalcInit() {
  if (!TEqCtrlForm::CalcInit()) return false;
  LimitCtrlwithError = this;
  if (!ActiveCheckFld->Checked()) return true;
  const TCalcMode mode = OwningModelForm ? OwningModelForm->CalcMode : cmNone;
  // Without a mode the lookup runs as cmDesign, so that a missing power setter is reported and
  // stops the run.
  if (!FindPowerSetter(mode == cmNone ? cmDesign : mode)) return false;
  // Requested again because the power setter clears the flag in its own CalcStart with cmInit,
  // which may come after this limiter's CalcStart.
  if (TInpCtrlForm* i = PsetInputControl()) i->CreateStateForOtherControl = true;
  return true;
}

bool TLimitSchedEqCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  // Not the equation-control definition: the error exists only with an
  // input control as power setter, and once for all its limiters.
  LimitCtrlwithError = this;
  // An index below 1 means that this limiter owns no error; the scan below and CalcListEnd rely on
  // that.
  ierror = -1;
  if (!TCtrlForm::DefineStatesAndErrors(Mode)) return false;
  TInpCtrlForm* pset = PsetInputControl();
  if (!ActiveCheckFld->Checked() || !pset || !OwningModelForm) return true;
  // With limiters A and B on one input control, A finds no owner and adds the error. B then finds
  // A with a valid index, keeps it in LimitCtrlwithError and adds nothing, so one state faces one
  // error.
  for (TZOLcomp* b : OwningModelForm->DiagramBlocks()) {
    auto* other = b ? dynamic_cast<TLimitSchedEqCtrlForm*>(b->Compform) : nullptr;
    // Only a limiter of the same power setter: the error belongs with that
    // control's input state.
    if (!other || other == this || other->ierror < 1 || !other->ActiveCheckFld->Checked() ||
        other->PsetControlComp != pset)
      continue;
    LimitCtrlwithError = other;
    return true;
  }
  OwningModelForm->AddError(ierror, ShortIDstr(), Input1_Name + " actual-desired");
  return true;
}

// Gives 0 when the parameter is unknown, which cannot be told from a real 0; check LimParIndex
// where that matters.
double TLimitSchedEqCtrlForm::GetModelValue() {
  TCalcContext* m = OwningModelForm;
  if (!m || LimParIndex < 0 || LimParIndex >= m->OutputParameterArray.Length()) return 0;
  return m->OutputParameterArray[LimParIndex].Value;
}

// With a positive normalising value the error is positive when the limit is passed. A maximum of
// 100 and a value of 105 give 5, and a minimum of 100 with a value of 95 gives 5 too; normalised
// by 50 either becomes 0.1.
void TLimitSchedEqCtrlForm::CalcLimitError(double& Error) {
  const double s = static_cast<double>(ScheduleValue->Value());
  LimValue = std::isnan(s) ? EvaluateExpression() : s;
  const double v = GetModelValue();
  Error = ModelOpt->ItemIndex() == 1 ? LimValue - v : v - LimValue;
  const double norm = static_cast<double>(Input1des->Value());
  // A blank field is not finite and falls through to the design value. If that is near zero as
  // well, the error stays in the units of the parameter.
  if (std::isfinite(norm) && std::fabs(norm) > 1e-15)
    Error /= norm;
  else if (std::fabs(LimitValuedes) > 1e-15)
    Error /= LimitValuedes;
}

// Until a takeover the input ignores its state, yet the solver still needs an equation for it: S -
// 1 settles that state at 1. After a takeover the same state drives the input and the limit error
// takes the place of S - 1.
void TLimitSchedEqCtrlForm::CalcEquationError(double& Error) {
  if (LimitEquationActive) {
    CalcLimitError(Error);
    return;
  }
  TInpCtrlForm* pset = PsetInputControl();
  TCalcContext* m = OwningModelForm;
  Error = 0;
  if (pset && m && pset->istate1 > 0 && pset->istate1 <= m->StateCount())
    Error = m->StateVector()[pset->istate1] - 1;
}

void TLimitSchedEqCtrlForm::ApplyDeactivateState() {
  TInpCtrlForm* pset = PsetInputControl();
  TCalcContext* m = OwningModelForm;
  if (pset && m && ierror > 0 && pset->istate1 > 0 && pset->istate1 <= m->StateCount())
    m->ErrorVector()[ierror] = m->StateVector()[pset->istate1] - 1;
}

void TLimitSchedEqCtrlForm::SetDesignInput() {
  // CalcListEnd calls this once the parameter has been found; before that GetModelValue could only
  // supply 0 as a design value.
  if (LimParIndex >= 0) TEqCtrlForm::SetDesignInput();
}

bool TLimitSchedEqCtrlForm::CalcListEnd(TCalcMode Mode) {
  // Goes straight to TCtrlForm, past the equation control's version, because the error is written
  // below.
  if (!TCtrlForm::CalcListEnd(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return true;
  if (Mode == cmDesign) {
    // Index and design value are settled here, in the design pass, and reused by the passes that
    // follow.
    LimParIndex =
        m->OutputParameterArray.GetOutputParameterArrayIndex(Trim(LimitparComboBoxFld->Text()));
    if (LimParIndex >= 0) {
      LimitValuedes = m->OutputParameterArray[LimParIndex].Value;
      LimParDesValLabel->SetCaption(Format("Design value = %8.6g", {LimitValuedes}));
      SetDesignInput();
    } else if (ActiveCheckFld->Checked() &&
               m->RepeatedWarnings.First(this,
                                         "limit parameter " + Trim(LimitparComboBoxFld->Text()))) {
      // Without its parameter the limiter never acts: say so rather than
      // let the run look limited (once for the model, as a host's design
      // points would repeat it; again after the output set changed).
      CompMessageDlg(Format(LimitParNotFoundMsg, {Trim(LimitparComboBoxFld->Text())}) + IDstr(),
                     mtWarning, TMsgDlgButtons{mbOK}, 0);
    }
    return true;
  }
  if (ierror < 1) {
    ApplyDeactivateState();
    return true;
  }
  double e = 0;
  // In cmGenerateABCD the error is posted as 0 without evaluating the limit.
  if (Mode != cmGenerateABCD) {
    // The procedure may have been set by another limiter that shares this error, in which case
    // that limiter's equation is solved in this slot.
    if (EquationErrorProcedure)
      EquationErrorProcedure(e);
    else
      CalcEquationError(e);
  }
  m->ErrorVector()[ierror] = e;
  return true;
}

bool TLimitSchedEqCtrlForm::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  if (!TEqCtrlForm::CalcAdditionalOutputEnd(Mode, Converged)) return false;
  TCalcContext* m = OwningModelForm;
  // Only a converged off-design point is judged; values from an unconverged one could trigger a
  // false takeover.
  if (!Converged || Mode <= cmDesign || Mode == cmGenerateABCD || !m ||
      !ActiveCheckFld->Checked() || LimParIndex < 0 || !PsetControlComp)
    return true;
  double e = 0;
  CalcLimitError(e);
  const double acc = m->IterAccuracy();
  // NaN fails every comparison, so it is tested by name and leads to a takeover. An error up to
  // the solver accuracy counts as meeting the limit: with 1e-4, an error of 5e-5 passes and 0.05
  // does not.
  if (!(std::isnan(e) || e > acc)) return true;
  if (TEqCtrlForm* eq = PsetEquationControl()) {
    if (!eq->ActiveCheckFld->Checked()) return true;
    // The limit already holds this point: calculating it again changes
    // nothing.
    if (FActiveLimiter == this) return true;
    // The equation control keeps its state and its error slot; only what the error measures
    // changes, to the distance from this limit.
    eq->EquationErrorProcedure = [this](double& Error) { CalcLimitError(Error); };
    FActiveLimiter = this;
  } else if (PsetInputControl()) {
    // The owner is the limiter whose error index the solver knows, which may be another one than
    // the limiter that found its limit passed.
    TLimitSchedEqCtrlForm* owner = LimitCtrlwithError ? LimitCtrlwithError : this;
    // This limiter already governs the point, and a further request would only repeat the
    // calculation.
    if (owner->FActiveLimiter == this && LimitEquationActive) return true;
    // From now on the input follows its solver state instead of the user's value.
    PsetInputControl()->InputStateOpt->SetItemIndex(1);
    // The procedure is stored in the owner but bound to this limiter. If A owns the error and B's
    // limit is passed, A's slot is filled with B's limit error.
    owner->EquationErrorProcedure = [this](double& Error) { CalcEquationError(Error); };
    owner->FActiveLimiter = this;
    if (owner != this) owner->LimitEquationActive = true;
    // Needed on this limiter even when another owns the error, because its CalcEquationError
    // returns the limit error only with this flag set.
    LimitEquationActive = true;
  } else {
    return true;
  }
  // The point is solved again with the new equation, and its comment names the limiter that acted.
  m->RequestPointRecalculation();
  m->PointComment() = IDstr();
  return true;
}

bool TLimitSchedEqCtrlForm::CalcNewStateBegin(TCalcMode CalcMode) {
  if (!TEqCtrlForm::CalcNewStateBegin(CalcMode)) return false;
  FInOffDesignPoint = CalcMode > cmDesign;
  return true;
}

bool TLimitSchedEqCtrlForm::CalcNewStateEnd(TCalcMode CalcMode) {
  FInOffDesignPoint = false;
  // Drops the value kept from the previous point, so that a point without a takeover ends with 0.
  PsetInputValue = 0;
  if (!TEqCtrlForm::CalcNewStateEnd(CalcMode)) return false;
  TInpCtrlForm* pset = PsetInputControl();
  if (ActiveCheckFld->Checked() && pset) {
    pset->InputStateOpt->SetItemIndex(SaveInputStateOptItemIndex);
    // Read before the next line puts the user's value back. With a user value of 1.2 and a
    // solution of 1.05, 1.05 is kept for the output and the field returns to 1.2.
    if (LimitEquationActive) PsetInputValue = static_cast<double>(pset->Input1->Value());
    pset->Input1->SetValue(SaveInpValue);
  }
  // Cleared only after the flag has been used above; the next point then starts unlimited.
  LimitEquationActive = false;
  FActiveLimiter = nullptr;
  return true;
}

bool TLimitSchedEqCtrlForm::CalcFinish(TCalcMode CalcMode) {
  if (!TEqCtrlForm::CalcFinish(CalcMode)) return false;
  if (ActiveCheckFld->Checked())
    if (TInpCtrlForm* pset = PsetInputControl()) pset->InputStateOpt->SetItemIndex(0);
  return true;
}

bool TLimitSchedEqCtrlForm::CalcFinally(TCalcMode CalcMode) {
  // The result is held until the end so that the cleanup runs even when the base class reports
  // failure.
  const bool ok = TEqCtrlForm::CalcFinally(CalcMode);
  // A run that failed or was cancelled after a takeover did not reach the
  // end of its point: the power setter would keep the solver's value as its
  // input, and a save would store it.
  if (LimitEquationActive)
    if (TInpCtrlForm* pset = PsetInputControl()) {
      pset->InputStateOpt->SetItemIndex(0);
      pset->Input1->SetValue(SaveInpValue);
    }
  LimitEquationActive = false;
  FActiveLimiter = nullptr;
  FInOffDesignPoint = false;
  return ok;
}

bool TLimitSchedEqCtrlForm::CheckComponent(TCalcMode Mode) {
  // The equation-control check on inactive errors does not apply: an
  // inactive limiter adds none.
  return TCtrlForm::CheckComponent(Mode);
}

// ---- form and reports ----------------------------------------------------------------------

void TLimitSchedEqCtrlForm::UpdateCnameList() {
  if (!Visible()) return;
  // Kept across the refill of the list, so that the user's choice survives a rebuild.
  const std::string text = PowerSetCompCBoxFld->Text();
  PowerSetCompCBoxFld->SavedText = text;
  SetComboBoxList_with_CnameList_and_class(PowerSetCompCBoxFld, "TCtrlForm", true, false, false,
                                           true);
  PowerSetCompCBoxFld->SetText(text);
}

void TLimitSchedEqCtrlForm::ShowPowerSetControlInfo() {
  const std::string name = Trim(PowerSetCompCBoxFld->Text());
  TZOLcompform* f =
      OwningModelForm && !name.empty() ? OwningModelForm->FindZOLcompform(name, this) : nullptr;
  // The general class is tested first, so a control that is not an equation control ends up in the
  // last branch as an input control.
  if (!dynamic_cast<TCtrlForm*>(f))
    PsetTypeNotify->SetCaption("");
  else if (dynamic_cast<TEqCtrlForm*>(f))
    PsetTypeNotify->SetCaption(PsetIsScheduleText);
  else
    PsetTypeNotify->SetCaption(PsetIsInputText);
}

void TLimitSchedEqCtrlForm::InitializeControlStates() {
  TEqCtrlForm::InitializeControlStates();
  if (TCalcContext* m = OwningModelForm) {
    // The text is put back after the refill, as CalcListEnd finds the limit parameter by this
    // text.
    const std::string par = LimitparComboBoxFld->Text();
    m->OutputParameterArray.FillOutpParComboBoxFld(LimitparComboBoxFld);
    LimitparComboBoxFld->SetText(par);
  }
  UpdateCnameList();
  SetDescrLabelCaption();
  ShowPowerSetControlInfo();
}

void TLimitSchedEqCtrlForm::StateErrorInfoToLines(TStrings* Lines) {
  TCtrlForm::StateErrorInfoToLines(Lines);
  // Only the limiter that owns the error lists it; those sharing it stop here.
  if (ierror <= 0) return;
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  InsertStateInfoToLines(Lines);
  Lines->Add(Format("Error 1  %5d    %-s", {ierror, Input1_Name + " - desired " + Input1_Name}));
  Lines->Add("Remark: Note that only a single Limiter adds an error and other subsequent");
  Lines->Add("        Limiters share this error (so do not add additional errors).");
  Lines->Add(RuleLine('-'));
}

void TLimitSchedEqCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  // No control-base outputs.
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string id = CompParID();
  // Within a point the limiter posts the input that meets the limit once it
  // took over, and 0 while it has not: the value the end of a limited point
  // kept is for after that point only, never for the next one.
  double pset = FInOffDesignPoint ? 0 : PsetInputValue;
  // During a takeover the field holds the solver's value within the input's limits, so it is read
  // live.
  if (LimitEquationActive)
    if (TInpCtrlForm* i = PsetInputControl()) pset = static_cast<double>(i->Input1->Value());
  if (Oinput1->Checked())
    m->AddToOutput(this, OutPutTarget, "PsetInpVal" + id, pset, ptNone, CompUnitSystem());
  // LimValue comes from the latest CalcLimitError call. The check after a converged point makes
  // that call too, so the limit is posted even when it was not reached.
  if (Olimval->Checked())
    m->AddToOutput(this, OutPutTarget, "LimVal" + id, LimValue, ptNone, CompUnitSystem());
}
