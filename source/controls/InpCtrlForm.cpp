/*
 * Carries up to two control inputs through a calculation and offers each to the solver as an
 * optional state. SetDesignInput fixes the second input's design value; in other passes
 * CalcListBegin fetches the command through GetSeriesInputValue, lags it and posts both values.
 * DefineStatesAndErrors and SetStateFromData test the same two predicates, so a state that is
 * defined also gets its start value. Being a state does not yet put the solver in charge: only the
 * "Free state" option makes GetSeriesInputValue read the state vector.
 */
#include "source/controls/InpCtrlForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TInpCtrlForm, TCtrlForm)

namespace {

constexpr int32_t DesignTag = 11;
constexpr int32_t OffDesignTag = 22;
constexpr int32_t StateOptTag = 4;

// The project option for advanced settings is not offered by the project
// options yet; until it is, the advanced fields are shown.
bool AdvancedSettings(const TCalcContext*) {
  return true;
}

} // namespace

// Close to the largest double, so that its negative as a lower bound leaves the second input free
// to go below zero.
constexpr double Huge = 1.7e308;

// Hidden is more than layout here: later code asks Visible() of the second input's fields to
// decide whether it takes part in the design value, the series table and the reports.
const TInputDecl TInpCtrlForm::Inputs[] = {
    {ZOL_INPUT(TInpCtrlForm, InputStateOpt), .Label = "Control input value", .Tag = StateOptTag,
     .Parent = "General", .Items = "User specified\nFree state", .Bounds = {220, 130, 150, 64}},
    {ZOL_INPUT(TInpCtrlForm, AlwaysCreateStateVar), .Label = "Always create state",
     .Tag = StateOptTag, .Parent = "General", .Bounds = {220, 196, 150, 17}},
    // The second input, for the controls that have one.
    {ZOL_INPUT(TInpCtrlForm, Input2StateOpt), .Label = "Control input2 value", .Parent = "General",
     .Hidden = true, .Items = "User specified\nFree state", .Bounds = {220, 216, 150, 64}},
    {ZOL_INPUT(TInpCtrlForm, AlwaysCreateStateVar2), .Label = "Always create state",
     .Parent = "General", .Hidden = true, .Bounds = {220, 282, 150, 17}},
    {ZOL_INPUT(TInpCtrlForm, Input2), .Label = "Name input2", .Min = -Huge,
     .NumericType = ntGeneral, .Tag = OffDesignTag, .Parent = "General", .Hidden = true,
     .Bounds = {8, 160, 100, 21}},
    {ZOL_INPUT(TInpCtrlForm, Input2des), .Label = "Name input2", .Min = -Huge,
     .NumericType = ntGeneral, .Tag = DesignTag, .Parent = "Design", .Hidden = true,
     .Bounds = {8, 40, 100, 21}},
    {ZOL_INPUT(TInpCtrlForm, TimeConst2NumFld), .Label = "Time constant 2", .ParType = ptTime,
     .Min = -Huge, .Tag = OffDesignTag, .Parent = "TransTabSheet", .Hidden = true,
     .Bounds = {8, 300, 100, 21}},
    {ZOL_INPUT(TInpCtrlForm, Oinput2), .Label = "Control Input2", .Parent = "OutpTSheet",
     .Hidden = true, .Bounds = {220, 48, 150, 17}},
    {ZOL_INPUT(TInpCtrlForm, Oinput2cmd), .Label = "Control Input2 command", .Parent = "OutpTSheet",
     .Hidden = true, .Bounds = {220, 68, 150, 17}},
};
ZOL_DECLARED_INPUTS_OF(TInpCtrlForm)

TInpCtrlForm::TInpCtrlForm(TComponent* AOwner) : TCtrlForm(AOwner) {
  // Must come first: the fields are null until they are built, and the lines below dereference
  // them.
  BuildInputs(DeclaredInputs());
  // The series table: time, input 1, input 2.
  TransGrid->SetColCount(3);
  // Columns count from 0, so item 2 is the third column that SetColCount has just added.
  TNumColumn* c = TransGrid->Columns()->Items(2);
  c->Title()->SetCaption("X2");
  c->SetMin(-1.7e308);
  c->SetMax(1.7e308);
  TransGrid->InitCells();

  InputStateOpt->OnClick = [this](TObject* s) { InputStateOptClick(s); };
  Input2StateOpt->OnClick = [this](TObject* s) { InputStateOptClick(s); };
}

void TInpCtrlForm::FormCreate(TObject* Sender) {
  TCtrlForm::FormCreate(Sender);
  Input2_Name = "Input2";
}

void TInpCtrlForm::FormActivate(TObject* Sender) {
  TCtrlForm::FormActivate(Sender);
  // Two rows are the title row and a single data row; a longer table is the user's own and stays
  // untouched.
  if (TransGrid->RowCount() == 2 && TransGrid->ColCount() >= 3)
    TransGrid->SetDValues(2, 1, Input2->Value());
}

TColor TInpCtrlForm::DefaultCompColor() {
  return static_cast<TColor>(10732197);
}

// ---- input kinds ---------------------------------------------------------------------------

bool TInpCtrlForm::Input1IsState() {
  // One reason is enough. The last two create the state while the option can stay "User
  // specified", so the command still comes from the field or table.
  return IsFree(InputStateOpt) || AlwaysCreateStateVar->Checked() || CreateStateForOtherControl;
}

bool TInpCtrlForm::Input2IsState() {
  return IsFree(Input2StateOpt) || AlwaysCreateStateVar2->Checked() || CreateState2ForOtherControl;
}

// True while at least one shown input is not free, or when no option is shown. With input 1 free
// and input 2 user specified the series table therefore stays available for input 2.
bool TInpCtrlForm::InputsUserSpecified() {
  const bool shown1 = InputStateOpt->Visible(), shown2 = Input2StateOpt->Visible();
  if (!shown1 && !shown2) return true;
  if (shown1 && InputStateOpt->ItemIndex() == 0) return true;
  return shown2 && Input2StateOpt->ItemIndex() == 0;
}

bool TInpCtrlForm::SeriesInputAllowed() {
  return TCtrlForm::SeriesInputAllowed() && InputsUserSpecified();
}

void TInpCtrlForm::SetTransTabSheetVisibleEnabledState() {
  TCtrlForm::SetTransTabSheetVisibleEnabledState();
  // The base class has just decided on the tab; its answer is read back so that this test can only
  // narrow it.
  const bool shown = TransTabSheet->TabVisible() && InputsUserSpecified();
  TransTabSheet->SetTabVisible(shown);
  TransTabSheet->SetEnabled(shown);
  TransEnable->SetEnabled(shown);
  // A free input takes its value from the solver, so its table column is hidden.
  if (shown) {
    TransGrid->Columns()->Items(1)->SetVisible(!IsFree(InputStateOpt));
    TransGrid->Columns()->Items(2)->SetVisible(Input2->Visible() && !IsFree(Input2StateOpt));
  }
}

// With a design value of 50 a state of 1.1 gives 55; with a design value of 0 a state of 1.2 gives
// 0.2. State indices start at 1, and an index out of range falls back to the design value.
double TInpCtrlForm::StateValue(int32_t istate, double Des) const {
  if (!OwningModelForm || istate < 1 || istate > TCalcContext::MaxStates) return Des;
  const double S = OwningModelForm->StateVector()[istate];
  return std::fabs(Des) < 1e-15 ? S - 1 : S * Des;
}

void TInpCtrlForm::SetDesignInput() {
  TCtrlForm::SetDesignInput();
  // With the tab or field hidden, Input2valdes keeps the value it already has.
  if (Design->TabVisible() && Input2des->Visible()) Input2valdes = Input2des->Value();
  if (AutoResetToDesign()) Input2->SetValue(Input2valdes);
  // Command and actual value start out equal, so the design point carries no lag.
  Input2valstst = Input2val = Input2valdes;
}

void TInpCtrlForm::GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value,
                                       double& DesValue, TNumFld* Field) {
  const bool free1 = Col == 1 && IsFree(InputStateOpt);
  const bool free2 = Col == 2 && IsFree(Input2StateOpt);
  if (free1 || free2) {
    Value = StateValue(free1 ? istate1 : istate2, DesValue);
    // The field shows the value within its limits; the commanded value
    // itself is not clamped.
    Field->SetValue_inside_MinMax(Value);
    // Returning here keeps the base class from replacing the solver's value with the field or
    // table value.
    return;
  }
  TCtrlForm::GetSeriesInputValue(CalcMode, Col, Value, DesValue, Field);
}

// ---- protocol ------------------------------------------------------------------------------

bool TInpCtrlForm::CalcInit() {
  if (!TCtrlForm::CalcInit()) return false;
  // The returned number identifies this input's own lag; CalcListBegin passes it to Lag in each
  // pass.
  if (OwningModelForm)
    Input2FirstOrderFnr =
        OwningModelForm->Dynamics.AddTransFunction(std::make_unique<TFirstOrder>());
  return true;
}

bool TInpCtrlForm::CalcStart(TCalcMode CalcMode) {
  if (!TCtrlForm::CalcStart(CalcMode)) return false;
  // Requests from other controls last for one run only. A limiter must ask again after this, which
  // it does in its CalcInit.
  if (CalcMode == cmInit) CreateStateForOtherControl = CreateState2ForOtherControl = false;
  return true;
}

bool TInpCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TCtrlForm::DefineStatesAndErrors(Mode)) return false;
  // This mode adds no states here, and SetStateFromData leaves the state vector alone in it as
  // well.
  if (Mode == cmGenerateABCD || !OwningModelForm) return true;
  if (Input1IsState()) OwningModelForm->AddState(istate1, ShortIDstr(), "Input1");
  if (Input2IsState()) OwningModelForm->AddState(istate2, ShortIDstr(), "Input2");
  return true;
}

bool TInpCtrlForm::SetStateFromData() {
  if (!TCtrlForm::SetStateFromData()) return false;
  TCalcContext* m = OwningModelForm;
  if (!m || m->CalcMode == cmGenerateABCD) return true;
  // The inverse of StateValue, with the same 1e-15 threshold; the two must change together. A
  // value of 55 with design value 50 is stored as 1.1, and 0.2 with design value 0 as 1.2.
  auto set = [m](int32_t istate, double val, double des) {
    if (istate < 1 || istate > TCalcContext::MaxStates) return;
    m->StateVector()[istate] = std::fabs(des) < 1e-15 ? val + 1 : val / des;
  };
  if (Input1IsState()) set(istate1, Input1val, Input1valdes);
  if (Input2IsState()) set(istate2, Input2val, Input2valdes);
  return true;
}

bool TInpCtrlForm::Calc(TCalcMode Mode) {
  return TCtrlForm::Calc(Mode);
}

bool TInpCtrlForm::CalcListBegin(TCalcMode Mode) {
  if (!TCtrlForm::CalcListBegin(Mode)) return false;
  // A design pass skips the lookup, so the command stays at what SetDesignInput assigned.
  if (Mode != cmDesign) GetSeriesInputValue(Mode, 2, Input2valstst, Input2valdes, Input2);
  Input2val =
      Lag(Input2FirstOrderFnr, Mode, static_cast<double>(TimeConst2NumFld->Value()), Input2valstst);
  // The entries are addressed by the names that OutputDataTo assembles, and those are empty until
  // it has run.
  if (Oinput2->Checked()) UpdateOutputEntry(FOutName2, Input2val);
  if (Oinput2cmd->Checked()) UpdateOutputEntry(FOutName2cmd, Input2valstst);
  return true;
}

void TInpCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TCtrlForm::OutputDataTo(OutPutTarget);
  if (!OwningModelForm) return;
  const std::string id = CompParID();
  FOutName2.assign(Input2_Name).append(id);
  FOutName2cmd.assign(Input2_Name).append("cmd").append(id);
  if (Oinput2->Checked())
    OwningModelForm->AddToOutput(this, OutPutTarget, FOutName2, Input2val, Input2->ParType(),
                                 CompUnitSystem());
  if (Oinput2cmd->Checked())
    OwningModelForm->AddToOutput(this, OutPutTarget, FOutName2cmd, Input2valstst, Input2->ParType(),
                                 CompUnitSystem());
}

// ---- reports ---------------------------------------------------------------------------------

void TInpCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TCtrlForm::GeneralDataToLines(Lines);
  if (Input2->Visible() && Input2->Enabled()) NumFldToLines(Lines, Input2);
  if (TimeConst2NumFld->Visible() && TimeConst2NumFld->Enabled())
    NumFldToLines(Lines, TimeConst2NumFld);
}

void TInpCtrlForm::DesignDataToLines(TStrings* Lines) {
  TCtrlForm::DesignDataToLines(Lines);
  if (Input2des->Visible() && Input2des->Enabled()) NumFldToLines(Lines, Input2des);
}

void TInpCtrlForm::StateErrorInfoToLines(TStrings* Lines) {
  TCtrlForm::StateErrorInfoToLines(Lines);
  if (!Input1IsState()) return;
  StateErrorTableToLines(
      Lines, {{"State 1", istate1, "input1"}, {"State 2", istate2, "input2", Input2IsState()}});
}

// ---- control states --------------------------------------------------------------------------

void TInpCtrlForm::InitializeControlStates() {
  const bool advanced = AdvancedSettings(OwningModelForm);
  AlwaysCreateStateVar->SetVisible(InputStateOpt->Visible() && advanced);
  // A hidden box is also cleared, since Input1IsState reads its check mark whether or not the user
  // can see it.
  if (!AlwaysCreateStateVar->Visible()) AlwaysCreateStateVar->SetChecked(false);
  AlwaysCreateStateVar2->SetVisible(Input2StateOpt->Visible() && advanced);
  if (!AlwaysCreateStateVar2->Visible()) AlwaysCreateStateVar2->SetChecked(false);
  TCtrlForm::InitializeControlStates();
  TCalcContext* m = OwningModelForm;
  if (EnvOptionsForm && EnvOptionsForm->UseCaseMgmnTCheckFld &&
      EnvOptionsForm->UseCaseMgmnTCheckFld->Checked()) {
    // Input1 is only narrowed from what the base class decided, whereas the enabling of Input2 is
    // worked out in full below.
    Input1->SetEnabled(Input1->Enabled() && !IsFree(InputStateOpt));
    const bool seriesDriven = m && m->SeriesCaseType() && TransEnable->Checked();
    Input2->SetEnabled(!IsFree(Input2StateOpt) && !seriesDriven && !FieldCaseControlled("Input2"));
  }
  TimeConst2NumFld->SetVisible(Input2->Visible());
  Oinput2cmd->SetVisible(Oinput2->Visible());
  // Outside transient steps the lag passes the command through, so the time constant and the
  // separate command output matter only for a transient or while configuring.
  const bool transientOrCfg = m && (m->GetCaseType() == ctpTransient || m->IsConfig());
  TimeConst2NumFld->SetEnabled(transientOrCfg);
  Oinput2cmd->SetEnabled(transientOrCfg);
  TransEnable->SetEnabled(TransTabSheet->TabVisible());
}

// Serves both option groups. On a form that is not visible it does nothing, so an option changed
// there leaves the series setting alone.
void TInpCtrlForm::InputStateOptClick(TObject*) {
  if (!Visible()) return;
  // Cleared before InitializeControlStates, which reads this box to decide whether Input2 is
  // driven by the series.
  TransEnable->SetChecked(false);
  InitializeControlStates();
  WarnIfOperatingEnvelopeCaseControlled();
  // Deletion is offered only when the series input is no longer allowed; one remaining user
  // specified input can be enough to keep the table.
  if (EnvOptionsForm && EnvOptionsForm->DeleteUnusedTransientInputsCheckBox &&
      EnvOptionsForm->DeleteUnusedTransientInputsCheckBox->Checked() && !SeriesInputAllowed()) {
    bool aborted = false;
    DeleteUnusedTransientInput(true, "upon changing Control input value to Free state",
                               "Delete now?", aborted);
  }
}
