/*
 * Turns a model quantity and a wanted value into one residual for the solver; the quantity itself
 * comes from the descendant's GetModelValue. DefineStatesAndErrors reserves the equation, and
 * CalcListEnd then either records the design value or writes the residual under the reserved
 * number. That number, ierror, links the two: -1 means there is no equation, and the writes are
 * guarded by it. Input1valdes, recorded in the design pass, scales the later residuals. An
 * inactive control goes through ApplyDeactivateState instead, which can hold a state at 1 and lets
 * Input1 follow the model.
 */
#include "source/controls/EqCtrlForm.h"

#include <cmath>
#include <limits>
#include <memory>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TEqCtrlForm, TCtrlForm)

namespace {

// The project option for advanced settings is not offered by the project
// options yet; until it is, the advanced fields are shown.
bool AdvancedSettings(const TCalcContext*) {
  return true;
}

} // namespace

const TInputDecl TEqCtrlForm::Inputs[] = {
    {ZOL_INPUT(TEqCtrlForm, DeactivateState), .Label = "Corresponding state nr. for deactivation",
     .Max = 1000, .Decimals = 0, .NumericType = ntFixed, .Parent = "General",
     .Bounds = {8, 250, 100, 21}},
    {ZOL_INPUT(TEqCtrlForm, AlwaysCreateErrorVar), .Label = "Always create error equation",
     .Hint = "Always create error equation\r\nduring Design point calculation,\r\neven if not "
             "Active",
     .Parent = "General", .Bounds = {8, 276, 200, 17}},
    {ZOL_INPUT(TEqCtrlForm, NoErrorCheckFld), .Label = "Omit error equation",
     .Hint = "Omit error equation \r\n(for Determinate relation property control).\r\n",
     .Parent = "General", .Hidden = true, .Bounds = {8, 296, 200, 17}},
    // The schedule's value, shown by the descendants that follow one; empty
    // reads as no value.
    {ZOL_INPUT(TEqCtrlForm, ScheduleValue), .Label = "Schedule Value", .Min = -1.7e308,
     .NumericType = ntGeneral, .Parent = "General", .Hidden = true, .Bounds = {8, 320, 100, 21}},
};
ZOL_DECLARED_INPUTS_OF(TEqCtrlForm)

TEqCtrlForm::TEqCtrlForm(TComponent* AOwner) : TCtrlForm(AOwner) {
  SetCaption("Error Equation control form");
  BuildInputs(DeclaredInputs());
  // Together these two settings make an empty field read as NaN, the mark for "no schedule" that
  // GetSeriesInputValue tests for.
  ScheduleValue->SetAllowEmpty(true);
  ScheduleValue->SetClearIsNaN(true);
}

void TEqCtrlForm::FormCreate(TObject* Sender) {
  TCtrlForm::FormCreate(Sender);
  ScheduleValue->SetParType(Input1->ParType());
}

void TEqCtrlForm::FormShow(TObject* Sender) {
  TCtrlForm::FormShow(Sender);
  // Set again on each show, because a descendant may have changed Input1's ParType since creation,
  // as a choice of another speed unit does.
  ScheduleValue->SetParType(Input1->ParType());
}

void TEqCtrlForm::FormActivate(TObject* Sender) {
  TCtrlForm::FormActivate(Sender);
  // Row 0 holds the titles, so a count of 2 is a table with one data row. Longer tables keep what
  // was entered.
  if (TransGrid->RowCount() == 2) TransGrid->SetDValues(1, 1, Input1->Value());
}

TColor TEqCtrlForm::DefaultCompColor() {
  return static_cast<TColor>(0xB8DABA);
}

// Rounds to the nearest whole number, so 1.9999 gives state 2. A value that is not finite gives 0,
// which the callers take as no state.
int32_t TEqCtrlForm::DeactivateStateNr() const {
  const double v = static_cast<double>(DeactivateState->Value());
  return std::isfinite(v) ? static_cast<int32_t>(std::lround(v)) : 0;
}

// ---- new operations ----------------------------------------------------------------------

double TEqCtrlForm::GetModelValue() {
  // Throws instead of returning a number, because the solver would work towards a made-up 0
  // without any sign of it.
  throw Exception("Abstract Error");
}

void TEqCtrlForm::CalcEquationError(double& Error) {
  // With a design value of 200, a desired value of 150 and a model value of 156 the error is 6 /
  // 200 = 0.03. The divisor is the design value, so the scale stays the same while Input1 moves.
  const double diff = GetModelValue() - static_cast<double>(Input1->Value());
  Error = std::fabs(Input1valdes) <= 1e-15 ? diff : diff / Input1valdes;
}

void TEqCtrlForm::ApplyDeactivateState() {
  const int32_t n = DeactivateStateNr();
  if (n <= 0) return;
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  if (n > m->StateCount()) {
    // Reading beyond the states would hold a state that does not exist.
    // Every pass of every point gets here: said once for the model (again
    // after its output set changed).
    if (m->RepeatedWarnings.First(this, "deactivation state")) {
      CompMessageDlg(Format(DeactivateStateInvalidMsg, {n, m->StateCount(), IDstr()}), mtWarning,
                     TMsgDlgButtons{mbOK}, 0);
    }
    return;
  }
  // The residual is 0 when state n stands at 1 and -0.02 when it stands at 0.98, so solving the
  // spare equation brings that state back to 1. Both vectors are indexed from 1 here.
  if (ierror > 0) m->ErrorVector()[ierror] = m->StateVector()[n] - 1;
  // While the control is off its input follows the model, so one that is switched on later starts
  // from the value the model has reached.
  Input1->SetValue(GetModelValue());
}

void TEqCtrlForm::InsertStateInfoToLines(TStrings*) {}

void TEqCtrlForm::SetScheduleValueCaption() {
  ScheduleValue->EditLabel()->SetCaption("Scheduled value");
}

// ---- overrides -----------------------------------------------------------------------------

void TEqCtrlForm::SetDesignInput() {
  Input1valdes = GetModelValue();
  // Without the automatic reset the field keeps the user's number, but the design value that
  // scales the error is renewed all the same.
  if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
  Input1valstst = Input1val = Input1valdes;
}

void TEqCtrlForm::GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value,
                                      double& DesValue, TNumFld* Field) {
  TCtrlForm::GetSeriesInputValue(CalcMode, Col, Value, DesValue, Field);
  if (ActiveCheckFld->Checked() && CalcMode > cmDesign) {
    const double s = static_cast<double>(ScheduleValue->Value());
    // NaN is the only value that counts as no schedule; a scheduled 0 is used as 0.
    Input1val = std::isnan(s) ? static_cast<double>(Input1->Value()) : s;
    Input1valstst = Input1val;
  }
}

bool TEqCtrlForm::CalcStart(TCalcMode CalcMode) {
  if (!TCtrlForm::CalcStart(CalcMode)) return false;
  // Drops the schedule of an earlier run. A scheduler therefore has to write its value after this
  // call.
  ScheduleValue->SetValue(std::numeric_limits<double>::quiet_NaN());
  return true;
}

bool TEqCtrlForm::CalcInit() {
  if (!TCtrlForm::CalcInit()) return false;
  ierror = -1;
  return true;
}

bool TEqCtrlForm::CalcNewStateStart(TCalcMode CalcMode) {
  if (!TCtrlForm::CalcNewStateStart(CalcMode)) return false;
  // CalcListEnd calls this procedure and not the method, so a replacement assigned after this
  // point takes effect until the next call installs the standard one again.
  EquationErrorProcedure = [this](double& Error) { CalcEquationError(Error); };
  return true;
}

bool TEqCtrlForm::DefineStatesAndErrors(TCalcMode Mode) {
  // Reset before the base runs, so that a failure or an omitted equation leaves -1 and not the
  // number from an earlier set-up.
  ierror = -1;
  if (!TCtrlForm::DefineStatesAndErrors(Mode)) return false;
  // With AlwaysCreateErrorVar the equation exists while the control is inactive too, so switching
  // the control does not change the number of equations. CheckComponent then insists on a state
  // number to give it a residual.
  if ((ActiveCheckFld->Checked() || AlwaysCreateErrorVar->Checked()) &&
      !NoErrorCheckFld->Checked() && OwningModelForm)
    OwningModelForm->AddError(ierror, ShortIDstr(), Input1_Name + " actual-desired");
  return true;
}

bool TEqCtrlForm::CalcListEnd(TCalcMode Mode) {
  if (!TCtrlForm::CalcListEnd(Mode)) return false;
  if (Mode == cmDesign) {
    SetDesignInput();
    return true;
  }
  if (ActiveCheckFld->Checked() && ierror > 0 && OwningModelForm) {
    double e = 0;
    // In cmGenerateABCD the model value is not asked for and the error is written as 0, that is,
    // as met.
    if (Mode != cmGenerateABCD) {
      if (EquationErrorProcedure)
        EquationErrorProcedure(e);
      else
        CalcEquationError(e);
    }
    OwningModelForm->ErrorVector()[ierror] = e;
    return true;
  }
  // Reached by an inactive control and also by an active one without an equation. Nothing happens
  // unless a deactivation state is given.
  ApplyDeactivateState();
  return true;
}

bool TEqCtrlForm::CheckComponent(TCalcMode Mode) {
  if (!TCtrlForm::CheckComponent(Mode)) return false;
  // Off design, an inactive control with an error equation writes its
  // residual only through a deactivation state; without one the equation
  // keeps a stale residual and the Jacobian is singular.
  if (Mode > cmDesign && !ActiveCheckFld->Checked() && AlwaysCreateErrorVar->Checked() &&
      !NoErrorCheckFld->Checked() && DeactivateStateNr() < 1) {
    CompMessageDlg(InactiveErrorWithoutStateMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

void TEqCtrlForm::StateErrorInfoToLines(TStrings* Lines) {
  TCtrlForm::StateErrorInfoToLines(Lines);
  if (ierror <= 0) return;
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  InsertStateInfoToLines(Lines);
  Lines->Add(Format("Error 1  %5d    %-s", {ierror, Input1_Name + " - desired " + Input1_Name}));
  Lines->Add(RuleLine('-'));
}

void TEqCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TCtrlForm::GeneralDataToLines(Lines);
  Lines->Add(RuleLine('-'));
}

void TEqCtrlForm::InitializeControlStates() {
  // A Tag of -2 on the check hides both advanced fields. Hiding also unticks the check, so that a
  // setting the user cannot see creates no equation.
  AlwaysCreateErrorVar->SetVisible(AlwaysCreateErrorVar->Tag() != -2 &&
                                   AdvancedSettings(OwningModelForm));
  DeactivateState->SetVisible(AlwaysCreateErrorVar->Visible());
  if (!AlwaysCreateErrorVar->Visible()) AlwaysCreateErrorVar->SetChecked(false);
  TCtrlForm::InitializeControlStates();
  // Done after the base has set the control states, so that the check can be changed whatever the
  // base decided for it.
  AlwaysCreateErrorVar->SetEnabled(true);
}

bool TEqCtrlForm::ControlActive(TControl* AControl) {
  if (AControl == Input1 || AControl == Input1des || AControl == ScheduleValue) {
    auto* f = static_cast<TNumFld*>(AControl);
    if (f->ReadOnly()) return false;
    // A control whose Active box is hidden cannot be switched off by the user and counts as
    // active.
    return ActiveCheckFld->Checked() || !ActiveCheckFld->Visible();
  }
  return TCtrlForm::ControlActive(AControl);
}

int32_t TEqCtrlForm::GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames) {
  // Brings the control states up to date before the schedule field is judged by its visibility.
  // That field is the only one offered, so the result is 0 or 1.
  InitializeControlStates();
  AStringList->Clear();
  AStringList->SetSorted(true);
  if (!ScheduleValue->Visible() || ScheduleValue->ReadOnly() ||
      !ControlActiveForCfgAndCase(ScheduleValue, false))
    return 0;
  AStringList->AddObject(EditLabelsInsteadOfNames ? ScheduleValue->GetIDstring()
                                                  : ScheduleValue->Name(),
                         ScheduleValue);
  return 1;
}

void TEqCtrlForm::ScheduleTableAndMapToLines(TStrings* Lines) {
  if (TableTabSheet->TabVisible() && TableNumGrid->RowCount() >= 3) {
    Lines->Add("Table input parameter: " + TableInputComboBox->Text());
    Lines->Add(std::string("Table interpolation") +
               (TableInterpolType->ItemIndex() == 1 ? ": Quadratic" : ": Linear"));
    Lines->Add(std::string("Table extrapolation") +
               (TableExtrapolType->ItemIndex() == 1 ? ": Extrapolate" : ": Fix at edge value"));
    Lines->Add(" ");
    Lines->Add("1-D Table input data:");
    Lines->Add(std::string(21, '-'));
    TColIndexSet cols;
    // A column without a column object counts as visible; only those marked hidden are left out of
    // the report.
    for (int32_t c = 0; c < TableNumGrid->ColCount(); ++c)
      if (TNumColumn* col = TableNumGrid->ColumnOf(c); !col || col->Visible()) cols.insert(c);
    std::unique_ptr<TStringList> grid(new TStringList());
    TableNumGrid->AddToLines(grid.get(), cols, " ", 20, true);
    for (int i = 0; i < grid->Count(); ++i)
      Lines->Add("   " + grid->Get(i));
  }
  if (MapTabSheet->TabVisible() && !Trim(MapXinComboBoxFld->Text()).empty() &&
      !Trim(MapYinComboBoxFld->Text()).empty()) {
    Lines->Add("Select map input parameter X: " + MapXinComboBoxFld->Text());
    Lines->Add("Select map input parameter Y: " + MapYinComboBoxFld->Text());
    Lines->Add(CtrlMapControlFrame->IsLocal()
                   ? std::string("Embedded (Local) Map")
                   : "File Map: " + CtrlMapControlFrame->MapFileNameFld->Text());
    Lines->Add(CtrlMapControlFrame->NoMapScalingCheckFld->Checked() ? "Map is scaled"
                                                                    : "Map is unscaled");
    Lines->Add("Interpolation type: " + MapInterpolType->Text());
  }
}
