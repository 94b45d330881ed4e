/*
 * Writes the values of numbered case control parameters into numeric fields of other model forms
 * before a calculation pass. A derived class supplies count, names and point values; the code here
 * finds the fields, checks them and fills them, from PointValue for a single point or from the
 * TransGrid table at TransTime for a series. A run goes through CheckComponent, CalcStart,
 * CalcNewStateStart, CalcListBegin, CalcNewStateEnd and CalcFinally, which also switch the caches
 * of found fields and applied values on and off. Parameters count from 1, so slot 0 of the
 * per-parameter vectors stays unused. The rest handles series step options, point numbering, the
 * Run button and the lists for the choosers.
 */
#include "source/controls/CaseCtrlForm.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"

// The base answers no parameter operations itself: registered for its
// place in the class ancestry, never created by name.
static const bool CaseCtrlFormRegistered = [] {
  RegisterClass("TCaseCtrlForm", "TCtrlForm", [](TComponent*) -> TComponent* {
    throw Exception("Cannot create an instance of the abstract class TCaseCtrlForm");
  });
  return true;
}();

namespace {

// A plain check box (not stored with the component: it shows a model option).
TCheckBox* OptionBox(TFieldForm& Form, const char* Name, const char* Caption, int32_t Top) {
  // The form becomes the owner and the group box the parent, so GeneralModelOptionsGroupBox must
  // exist already; its entry stands before the two check boxes in Inputs for that reason.
  auto* c = new TCheckBox(&Form);
  c->SetName(Name);
  c->SetParent(static_cast<TCaseCtrlForm&>(Form).GeneralModelOptionsGroupBox);
  c->SetBounds(8, Top, 240, 21);
  c->SetCaption(Caption);
  return c;
}

// A check box that was not created counts as unchecked.
bool Checked(TCheckFld* F) {
  return F && F->Checked();
}

// A missing field gives NaN, which fails every ordered comparison; SyncPointIntervals and
// ApplySeriesStepOptions rely on that to need no null test of their own.
double FieldValue(TNumFld* F) {
  return F ? static_cast<double>(F->Value()) : NAN;
}

} // namespace

// ---- creation --------------------------------------------------------------------------

const TInputDecl TCaseCtrlForm::Inputs[] = {
    {ZOL_INPUT(TCaseCtrlForm, OWarnOnDisabledCtrlCheckFld),
     .Label = "Warn on disabled input parameter", .Parent = "General", .Hidden = true,
     .Checked = true, .Bounds = {8, 190, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, OptionsTabSheet), .Label = "Options", .Parent = "PageControl1"},
    {ZOL_INPUT(TCaseCtrlForm, GeneralModelOptionsGroupBox), .Label = "General Model Options",
     .Parent = "OptionsTabSheet", .Bounds = {8, 8, 240, 21}},
    {.ID = "AutoResetToDesignCheckBox",
     .Kind = ikCustom,
     .Parent = "GeneralModelOptionsGroupBox",
     .Make =
         [](TFieldForm& F) {
           static_cast<TCaseCtrlForm&>(F).AutoResetToDesignCheckBox =
               OptionBox(F, "AutoResetToDesignCheckBox",
                         "Auto reset off-design input to DP at DP case calculations", 16);
         }},
    {.ID = "InputsBackToOriginalCheckBox",
     .Kind = ikCustom,
     .Parent = "GeneralModelOptionsGroupBox",
     .Make =
         [](TFieldForm& F) {
           static_cast<TCaseCtrlForm&>(F).InputsBackToOriginalCheckBox =
               OptionBox(F, "InputsBackToOriginalCheckBox",
                         "Set controlled values back to original after simulation run", 40);
         }},
    {ZOL_INPUT(TCaseCtrlForm, SeriesOptionsGroupBox), .Label = "Series Options",
     .Parent = "OptionsTabSheet", .Bounds = {8, 80, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, NpointIntervalsNumFld),
     .Label = "Nr. of iteration intervals per point", .Default = 4, .Min = 1, .Max = 100000,
     .NumericType = ntGeneral, .Integer = true, .Parent = "SeriesOptionsGroupBox",
     .Bounds = {8, 16, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, AutoCfgStStSeriesOptionsCheckFld),
     .Label = "Auto-config model St.St. series step options", .Parent = "SeriesOptionsGroupBox",
     .Checked = true, .Bounds = {8, 40, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, AutoBreakCheckFld), .Label = "AutoBreak",
     .Parent = "SeriesOptionsGroupBox", .Checked = true, .Bounds = {8, 64, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, FirstPointNrNumFld), .Label = "First point number", .Default = 1,
     .Min = -1.7e308, .Max = 100000, .NumericType = ntGeneral, .Integer = true,
     .Parent = "SeriesOptionsGroupBox", .Bounds = {8, 88, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, RenumberButton), .Label = "&Renumber", .Hint = "Renumber points",
     .Parent = "TransTabSheet", .Bounds = {8, 8, 240, 21}},
    {ZOL_INPUT(TCaseCtrlForm, RunCaseBitButton), .Label = "Run", .Parent = "General",
     .Bounds = {8, 220, 240, 21}},
};
ZOL_DECLARED_INPUTS_OF(TCaseCtrlForm)

TCaseCtrlForm::TCaseCtrlForm(TComponent* AOwner) : TCtrlForm(AOwner) {
  CompName->SetText("Case Control");
  ID->SetText("cc");
  Input1->SetVisible(false);
  Design->SetTabVisible(false);
  ActiveCheckFld->SetVisible(true);
  ActiveCheckFld->SetChecked(true);
  TransTabSheet->SetCaption("Series");

  // Creates the controls declared in Inputs. The handlers below are attached to those controls, so
  // they can only follow this call.
  BuildInputs(DeclaredInputs());
  RenumberButton->OnClick = [this](TObject*) { RenumberPoints(); };
  RunCaseBitButton->OnClick = [this](TObject* s) { RunCaseBitButtonClick(s); };

  InputParameterStringList = std::make_unique<TStringList>();
  // Sorted, so that FillInputParameterComboBox can copy the list in order to a combo box.
  InputParameterStringList->SetSorted(true);

  // Column 0 holds the point number or time that the series is interpolated over, column 1 the
  // break mark that ApplyCaseInputs tests. The parameter columns start at TransGridValStarCol and
  // get their titles in UpdateSeriesColumn.
  TransGrid->Columns()->Items(0)->Title()->SetCaption("Point");
  TransGrid->Columns()->Items(1)->Title()->SetCaption("Break");
  TransGrid->Columns()->Items(1)->SetCheckBoxCol(true);
  TransGrid->Columns()->Items(1)->SetStringCol(true);
  TransGrid->Columns()->Items(1)->SetDefaultStr("");
  TransGrid->InitCells();

  // Edits of the series options mark the input changed and refresh states.
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  AutoCfgStStSeriesOptionsCheckFld->OnClick = refresh;
  NpointIntervalsNumFld->OnChange = [this, refresh](TObject* s) {
    InputChanged = true;
    refresh(s);
  };
  FirstPointNrNumFld->OnChange = [this](TObject*) { InputChanged = true; };
}

// ---- helpers ---------------------------------------------------------------------------------

TCaseType TCaseCtrlForm::CaseType() const {
  // Without a model the type is ctpNone, which the Run button's switch answers by doing nothing.
  return OwningModelForm ? OwningModelForm->GetCaseType() : ctpNone;
}

// Decides where ApplyCaseInputs takes its values: true means interpolation in the point table,
// false means PointValue.
bool TCaseCtrlForm::FocusedSeriesCase() const {
  return OwningModelForm && OwningModelForm->IsCase() && IsSeriesType(CaseType());
}

// ---- virtual operations -------------------------------------------------------------------

void TCaseCtrlForm::UpdateSeriesColumn(int32_t i) {
  // Parameter 1 sits in TransGridValStarCol itself, parameter 2 in the next column. An index
  // outside the grid is ignored, so this may be called before the grid has been widened.
  const int32_t col = TransGridValStarCol + i - 1;
  if (i < 1 || col >= TransGrid->ColCount()) return;
  TNumColumn* c = TransGrid->Columns()->Items(col);
  // Quietly: a missing field is reported by the validation, not here.
  TFieldForm* form = nullptr;
  TNumFld* f = QuietNumFld(i, form);
  std::string title = CtrlCompName(i);
  title += "\r\n";
  if (f) title += f->EditLabel()->Caption();
  c->Title()->SetCaption(title);
  c->Title()->Font()->SetStyle(TFontStyles{fsBold});
  if (f) {
    c->SetNumericType(ntParType);
    c->SetParType(f->ParType());
    c->SetUnitSystem(f->UnitSystem());
  }
  // An inactive parameter keeps its column and is only hidden, so the columns of the parameters
  // after it do not shift.
  c->SetVisible(CaseCtrlParActive(i));
}

void TCaseCtrlForm::UpdateSeriesColumns() {
  // The grid gets its full width first, because UpdateSeriesColumn skips columns that do not exist
  // yet.
  const int32_t n = CaseCtrlParCount();
  if (TransGrid->ColCount() != n + TransGridValStarCol)
    TransGrid->SetColCount(n + TransGridValStarCol);
  for (int32_t i = 1; i <= n; ++i)
    UpdateSeriesColumn(i);
}

// Copies the model's two options into the check boxes; WriteCaseOptions goes the other way. Read
// before showing and write after editing, or the boxes' old states overwrite the model's.
void TCaseCtrlForm::ReadCaseOptions() {
  if (!OwningModelForm) return;
  const TCalcOptionValues& o = OwningModelForm->OptionValues();
  AutoResetToDesignCheckBox->SetChecked(o.AutoDesReset);
  InputsBackToOriginalCheckBox->SetChecked(o.PreserveOrgInputData);
}

void TCaseCtrlForm::WriteCaseOptions() {
  if (!OwningModelForm) return;
  OwningModelForm->SetCaseOptions(AutoResetToDesignCheckBox->Checked(),
                                  InputsBackToOriginalCheckBox->Checked());
}

// Lets a derived class hold back its inputs: on false, CalcListBegin skips ApplyCaseInputs but
// still goes on to the ambient conditions and succeeds.
bool TCaseCtrlForm::ApplyCaseInputsEnabled() {
  return true;
}

// A derived class that can tell when its inputs change returns true and sets Version to a number
// that changes with them. False, as here, means that AppliedInputsHold never holds and each pass
// applies the inputs anew.
bool TCaseCtrlForm::CaseInputsVersion(uint64_t& /*Version*/) {
  return false;
}

void TCaseCtrlForm::ValidateAllCaseCtrlPars() {
  for (int32_t i = 1; i <= CaseCtrlParCount(); ++i)
    ValidateCaseCtrlPar(i, false);
}

// Fills the whole column of parameter i with the field's present value, as a starting point for a
// series. A parameter whose field cannot be found is cleared and null returned. A disabled field
// is still loaded and returned, with a warning if that option is checked.
TNumFld* TCaseCtrlForm::LoadParameterColumn(int32_t i) {
  TNumFld* f = CtrlNumFld(i);
  if (!f) {
    ClearCaseCtrlPar(i);
    return nullptr;
  }
  // The column must exist before its rows are filled.
  UpdateSeriesColumns();
  const int32_t col = TransGridValStarCol + i - 1;
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r)
    TransGrid->SetDValues(col, r, f->Value());
  const bool disabled = f->Tag() != 9 && !f->Enabled() && !f->ControllableIfDisabled();
  if (disabled && Checked(OWarnOnDisabledCtrlCheckFld))
    CompMessageDlg(
        Format(CaseCtrlLoadDisabledMsg, {FlatTitle(f->GetIDstring()), CtrlCompName(i), IDstr()}),
        mtWarning, TMsgDlgButtons{mbOK}, 0);
  return f;
}

// Interpolates the point table at TransTime: CalcTimeRowAtTime fills TimeRow, from which the
// parameter's column is read. The result is 0 if there is no model, no such column or no row for
// that time.
double TCaseCtrlForm::SeriesValueAtTime(int32_t i) {
  if (!OwningModelForm) return 0;
  const int32_t col = TransGridValStarCol + i - 1;
  if (col >= TransGrid->ColCount()) return 0;
  if (!TransGrid->CalcTimeRowAtTime(OwningModelForm->TransTime)) return 0;
  if (col >= static_cast<int32_t>(TransGrid->TimeRow.size())) return 0;
  return TransGrid->TimeRow[static_cast<size_t>(col)];
}

TNumFld* TCaseCtrlForm::CtrlNumFld(int32_t i) {
  TFieldForm* form = nullptr;
  return CtrlNumFldAndForm(i, form);
}

std::string TCaseCtrlForm::CtrlNumFldText(int32_t i) {
  TNumFld* f = CtrlNumFld(i);
  return f ? f->Text() : std::string();
}

TNumFld* TCaseCtrlForm::CtrlNumFldAndForm(int32_t i, TFieldForm*& AForm) {
  // Three ways to the field: silently while FQuiet is set, by a fresh search outside an applying
  // pass, and through the kept fields within one. Keeping needs both FApplying and FKeepFields, so
  // an edit between runs meets no stale pointer.
  if (FQuiet) return QuietNumFld(i, AForm);
  const std::string comp = CtrlCompName(i), field = CtrlNumFldName(i);
  if (!FApplying || !FKeepFields) return GetNumFldFromModelForm(comp, field, AForm);
  // The names as the lookup takes them.
  const std::string c = Trim(comp), f = Trim(field);
  if (TNumFld* kept = KeptField(i, c, f, AForm)) return kept;
  TNumFld* found = GetNumFldFromModelForm(comp, field, AForm);
  KeepField(i, c, f, AForm, found);
  return found;
}

// Finds the field without a message if it is missing. AForm can come back set although the result
// is null: the component was found, but has no numeric field of that name.
TNumFld* TCaseCtrlForm::QuietNumFld(int32_t i, TFieldForm*& AForm) {
  AForm = nullptr;
  const std::string comp = Trim(CtrlCompName(i)), field = Trim(CtrlNumFldName(i));
  if (comp.empty() || field.empty() || !OwningModelForm) return nullptr;
  if (TNumFld* kept = KeptField(i, comp, field, AForm)) return kept;
  if (comp == AmbientConditionsName)
    AForm = dynamic_cast<TFieldForm*>(OwningModelForm->FlightConditions);
  else
    AForm = OwningModelForm->FindZOLcompform(comp);
  TNumFld* found = AForm ? dynamic_cast<TNumFld*>(AForm->FindNumFld(field)) : nullptr;
  KeepField(i, comp, field, AForm, found);
  return found;
}

// Returns the field found earlier for parameter i, but only within an applying pass and only if
// both names still match, so a parameter pointed at another field is looked up again. AForm is
// left alone on a miss.
TNumFld* TCaseCtrlForm::KeptField(int32_t i, const std::string& Comp, const std::string& Field,
                                  TFieldForm*& AForm) const {
  if (!FApplying || !FKeepFields || i < 1 || static_cast<size_t>(i) >= FKeptFields.size())
    return nullptr;
  const TKeptField& k = FKeptFields[static_cast<size_t>(i)];
  if (!k.Fld || k.Comp != Comp || k.Field != Field) return nullptr;
  AForm = k.Form;
  return k.Fld;
}

// Stores successful lookups only; a missing field is searched for again next time. The vector
// grows to i + 1 entries: keeping parameter 3 first gives four slots, with 1 and 2 empty until
// they are found.
void TCaseCtrlForm::KeepField(int32_t i, const std::string& Comp, const std::string& Field,
                              TFieldForm* AForm, TNumFld* Fld) {
  if (!FApplying || !FKeepFields || i < 1 || !Fld) return;
  if (static_cast<size_t>(i) >= FKeptFields.size()) FKeptFields.resize(static_cast<size_t>(i) + 1);
  FKeptFields[static_cast<size_t>(i)] = {Comp, Field, AForm, Fld};
}

// Tells whether parameter i can drive its field now. The field must be active for the
// configuration and case and active in its form, and besides that be enabled, have tag 9, be
// controllable while disabled, or be driven by a case control. TheNumFld is set even when the
// answer is false, and is null only if no field was found. Messages need both WarnDisabled and the
// warning check box.
bool TCaseCtrlForm::CaseControlParValidForSimulation(int32_t i, bool WarnDisabled,
                                                     TNumFld*& TheNumFld) {
  TFieldForm* form = nullptr;
  TheNumFld = CtrlNumFldAndForm(i, form);
  const bool warn = WarnDisabled && Checked(OWarnOnDisabledCtrlCheckFld);
  if (!TheNumFld) {
    if (warn)
      CompMessageDlg(Format(CaseCtrlNoParMsg, {CtrlCompName(i), CompName->Text()}), mtError,
                     TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // Both stay true for a form that is neither a model component nor the flight conditions, so
  // there only the field's own state decides.
  bool activeForCase = true, active = true;
  if (auto* mf = dynamic_cast<TZOLmodelcompform*>(form)) {
    activeForCase = mf->ControlActiveForCfgAndCase(TheNumFld, false);
    active = mf->ControlActive(TheNumFld);
  } else if (auto* fc = dynamic_cast<TFormFlyCon*>(form)) {
    activeForCase = fc->ControlActiveForCfgAndCase(TheNumFld, false);
    active = fc->ControlActive(TheNumFld);
  }
  // A form greys out a field that a case control drives, so that nobody
  // edits it by hand; that must not make the field invalid for the very
  // case control that drives it. (Looked up only for a field that is not
  // enabled otherwise: the search over the model is the dear part.)
  auto drivenByCaseCtrl = [&] {
    return OwningModelForm && CaseCtrlParActive(i) &&
           OwningModelForm->ComponentNumFldCaseControlled(CtrlCompName(i), CtrlNumFldName(i));
  };
  const bool valid = activeForCase && active &&
                     (TheNumFld->Tag() == 9 || TheNumFld->Enabled() ||
                      TheNumFld->ControllableIfDisabled() || drivenByCaseCtrl());
  if (!valid && warn)
    CompMessageDlg(Format(CaseCtrlParDisabledMsg,
                          {FlatTitle(TheNumFld->GetIDstring()), CtrlCompName(i), CompName->Text()}),
                   mtError, TMsgDlgButtons{mbOK}, 0);
  return valid;
}

// With Warn false the lookup runs under FQuiet and shows nothing. A parameter whose field is not
// found gets cleared, so this changes the input as well as checking it; one that is found but
// disabled is kept and only reported as invalid.
bool TCaseCtrlForm::ValidateCaseCtrlPar(int32_t i, bool Warn) {
  TNumFld* f = nullptr;
  bool valid;
  if (Warn) {
    valid = CaseControlParValidForSimulation(i, Warn, f);
  } else {
    FQuiet = true;
    try {
      valid = CaseControlParValidForSimulation(i, Warn, f);
    } catch (...) {
      // Reset on an exception too; left set, it would silence every later lookup.
      FQuiet = false;
      throw;
    }
    FQuiet = false;
  }
  if (!f) ClearCaseCtrlPar(i);
  return valid;
}

// Hook for derived classes. AfterModelLoad calls it before UpdateSeriesColumns, so parameters
// settled here show up in the column titles.
void TCaseCtrlForm::CaseCtrlAfterModelLoad() {}

std::string TCaseCtrlForm::CtrlNumFldTitle(int32_t i) {
  TFieldForm* form = nullptr;
  TNumFld* f = QuietNumFld(i, form);
  return f ? f->GetIDstring() : std::string();
}

// Guards the Run button: the component must be active and at least one parameter too, otherwise a
// warning names the cause and the run does not start.
bool TCaseCtrlForm::CaseControlActiveCheck() {
  if (!Active()) {
    CompMessageDlg(Format(CaseCtrlNotActiveMsg, {IDstr()}), mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  for (int32_t i = 1; i <= CaseCtrlParCount(); ++i)
    if (CaseCtrlParActive(i)) return true;
  CompMessageDlg(CaseCtrlNoActiveInputsMsg, mtWarning, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// ---- applying the inputs ---------------------------------------------------------------------

bool TCaseCtrlForm::ApplyCaseInput(int32_t i) {
  return ApplyCaseInput(i, FocusedSeriesCase(), nullptr);
}

// Sets parameter i's field to Known if given, else to the interpolated series value, else to
// PointValue. Used receives the field before anything can fail, and is null if there is none.
// False means no field or a value outside Min to Max.
bool TCaseCtrlForm::ApplyCaseInput(int32_t i, bool Series, const double* Known, TNumFld** Used) {
  TNumFld* f = CtrlNumFld(i);
  if (Used) *Used = f;
  if (!f) return false;
  const double v = Known ? *Known : Series ? SeriesValueAtTime(i) : PointValue(i);
  const bool validate = f->Validate();
  // Validation is off while the value is set, so an out-of-range value stays in the field long
  // enough to be tested and reported here.
  f->SetValidate(false);
  f->SetValue(v);
  // Read before the validation is restored: restoring it resets a value out
  // of range to the minimum.
  const double x = static_cast<double>(f->Value());
  f->SetValidate(validate);
  const double lo = static_cast<double>(f->Min()), hi = static_cast<double>(f->Max());
  // The limits themselves are allowed: with Min 0 and Max 100, a value of 100 passes while 100.5
  // and NaN fail.
  if (!std::isnan(x) && x <= hi && x >= lo) return true;
  // A value out of range fails the point cleanly: the text goes into the
  // point's comment and the message log, no exception leaves the pass.
  const double t = OwningModelForm ? OwningModelForm->TransTime : 0;
  const std::string text =
      Format(CaseCtrlRangeMsg, {FlatTitle(f->GetIDstring()), x, lo, hi, t, IDstr()});
  if (OwningModelForm) {
    OwningModelForm->PointComment() += "\"" + text + "\"";
    OwningModelForm->ModelMessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
  } else {
    MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
  }
  return false;
}

// True if the last complete pass still stands, so that ApplyCaseInputs can skip its work. Version,
// time and input fraction must be unchanged, and each field must still hold the value and text
// stamp recorded for it. A field overwritten in the meantime therefore brings a full new pass.
bool TCaseCtrlForm::AppliedInputsHold() {
  uint64_t version = 0;
  if (!FAppliedValid || !FKeepFields || !OwningModelForm || !CaseInputsVersion(version) ||
      version != FAppliedVersion)
    return false;
  const double t = OwningModelForm->TransTime;
  // NaN is unequal to itself, so two unset times are matched explicitly; otherwise a point without
  // a time would never reuse its inputs.
  if (!(t == FAppliedTime || (std::isnan(t) && std::isnan(FAppliedTime)))) return false;
  if (FInputFraction != FAppliedFraction) return false;
  for (const TAppliedInput& a : FApplied) {
    const Extended v = a.Fld->RawValue();
    if (a.Fld->TextStamp() != a.Stamp || !(v == a.Value || (std::isnan(v) && std::isnan(a.Value))))
      return false;
    // For a single point the value also lives in the time row, and a changed or shortened row
    // counts as not applied.
    if (a.Col >= 0 && (a.Col >= static_cast<int32_t>(TransGrid->TimeRow.size()) ||
                       !(TransGrid->TimeRow[static_cast<size_t>(a.Col)] == a.RowValue)))
      return false;
  }
  return true;
}

bool TCaseCtrlForm::ApplyCaseInputs() {
  // The passes of a point after its first one find their inputs in place.
  if (AppliedInputsHold()) return true;
  // Cleared before any work, so that a pass that fails halfway is not taken for a complete one.
  FAppliedValid = false;
  FApplied.clear();
  // Sets FApplying for the rest of this function and puts the former value back on each way out,
  // early returns and exceptions included. While it is set, lookups may use the kept fields.
  struct TApplying {
    bool& Flag;
    const bool Was;
    explicit TApplying(bool& f) : Flag(f), Was(f) { Flag = true; }
    ~TApplying() { Flag = Was; }
  } applying(FApplying);
  const bool series = FocusedSeriesCase();
  const int32_t n = CaseCtrlParCount();
  // One slot per parameter plus the unused slot 0: three parameters give four entries. NaN marks
  // an input that was inactive or did not go through the time row.
  FPointInputs.assign(static_cast<size_t>(std::max(n, 0)) + 1, std::nan(""));
  FPointFields.assign(FPointInputs.size(), nullptr);
  // Steps towards the new inputs need a converged point with the same number of parameters to
  // start from.
  const bool partWay = FInputFraction != 1 && FConvergedInputs.size() == FPointInputs.size();
  for (int32_t i = 1; i <= n; ++i) {
    if (!CaseCtrlParActive(i)) continue;
    UpdateSeriesColumn(i);
    const int32_t col = TransGridValStarCol + i - 1;
    // A single point's value goes into the point table's time row as well.
    TAppliedInput a;
    if (!series && col < TransGrid->ColCount() &&
        col < static_cast<int32_t>(TransGrid->TimeRow.size())) {
      double v = PointValue(i);
      // The value asked for is recorded before it is scaled, since InputsApproachable and the next
      // steps measure from the full target.
      FPointInputs[static_cast<size_t>(i)] = v;
      const double kept = partWay ? FConvergedInputs[static_cast<size_t>(i)] : std::nan("");
      // Moves from the converged value towards the one asked for: from 100 to 120 with fraction
      // 0.25 gives 100 + 0.25 * 20 = 105. If either is not finite, for example because the
      // parameter was inactive before, the full value is applied at once.
      if (std::isfinite(kept) && std::isfinite(v)) v = kept + FInputFraction * (v - kept);
      TransGrid->TimeRow[static_cast<size_t>(col)] = v;
      // Passes the scaled v on as the known value; without it ApplyCaseInput would fetch the full
      // PointValue again.
      if (!ApplyCaseInput(i, series, &v, &a.Fld)) return false;
      FPointFields[static_cast<size_t>(i)] = a.Fld;
      a.Col = col;
      a.RowValue = v;
    } else if (!ApplyCaseInput(i, series, nullptr, &a.Fld)) {
      return false;
    }
    // The field the input went to, kept while the point runs.
    if (a.Fld) {
      // Read back from the field after setting, because AppliedInputsHold compares with what the
      // field holds and not with what was sent to it.
      a.Value = a.Fld->RawValue();
      a.Stamp = a.Fld->TextStamp();
      FApplied.push_back(a);
    }
  }
  // Raises the automatic break for a series. The result is false only if no interpolation interval
  // can be found for the present time, which fails the pass.
  const bool keep = [&] {
    if (!series || !OwningModelForm) return true;
    const int32_t fixed = TransGrid->FixedRows();
    int32_t row2 = fixed;
    if (TransGrid->RowCount() - fixed >= 2) {
      double f = 0;
      if (!TransGrid->GetInterpPars(0, true, OwningModelForm->TransTime, row2, f)) return false;
    }
    // A table of one row never breaks.
    if (row2 <= fixed) return true;
    // row2 is the upper row of the interval, so row2 = 3 looks at the break mark of row 2.
    // LastBreakRow makes that mark count once, however many passes fall into the same interval.
    const int32_t lower = row2 - 1;
    if (lower != LastBreakRow && TNumGrid::StringCheckedStatus(TransGrid->Cells(1, lower))) {
      AutoBreakPending = true;
      LastBreakRow = lower;
    }
    return true;
  }();
  if (!keep) return false;
  // Recorded only after every input went in. If the derived class keeps no version, FAppliedValid
  // stays false and the next pass applies everything again.
  FAppliedValid = CaseInputsVersion(FAppliedVersion);
  FAppliedTime = OwningModelForm ? OwningModelForm->TransTime : 0;
  FAppliedFraction = FInputFraction;
  return true;
}

void TCaseCtrlForm::KeepConvergedInputs() {
  // Part of the way, the point table's row holds the values applied, not
  // those asked for: only the end of the way is kept.
  if (FInputFraction != 1) return;
  // Values and fields are kept together: a value is a usable start only for the field it was
  // applied to.
  FConvergedInputs = FPointInputs;
  FConvergedFields = FPointFields;
}

// Tells whether the next single point can be reached in steps from the last converged one. That
// needs the same parameter count, the same fields and finite values at both ends, and at least one
// value that differs. A kept 100 with 120 now asked for gives true; 100 again gives false, as
// there is no way to go.
bool TCaseCtrlForm::InputsApproachable() {
  if (!Active() || FConvergedInputs.empty() || FocusedSeriesCase()) return false;
  const int32_t n = CaseCtrlParCount();
  if (static_cast<size_t>(n) + 1 != FConvergedInputs.size() || FPointFields != FConvergedFields)
    return false;
  bool moved = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (!CaseCtrlParActive(i)) continue;
    const double kept = FConvergedInputs[static_cast<size_t>(i)];
    const double v = PointValue(i);
    if (!std::isfinite(kept) || !std::isfinite(v)) return false;
    if (v != kept) moved = true;
  }
  return moved;
}

// A fraction of 1 applies the full inputs, and 0 the converged ones where there are any. A change
// also makes AppliedInputsHold fail, so the next pass applies the inputs anew.
void TCaseCtrlForm::SetInputFraction(double t) {
  FInputFraction = t;
}

bool TCaseCtrlForm::CalcListBegin(TCalcMode Mode) {
  if (!Active()) return true;
  // Inputs come before the ambient conditions, because a parameter can drive a field of the flight
  // conditions form.
  if (ActiveCheckFld->Enabled() && ApplyCaseInputsEnabled() && !ApplyCaseInputs()) return false;
  if (OwningModelForm && OwningModelForm->FlightConditions)
    OwningModelForm->FlightConditions->SetAmbConditions(OwningModelForm->CalcMode, 0.0);
  (void)Mode;
  return true;
}

bool TCaseCtrlForm::CalcNewStateStart(TCalcMode CalcMode) {
  // Each new point starts with an empty store of fields and turns keeping on before CalcListBegin
  // makes the first pass, so the passes that follow reuse what it finds.
  FKeptFields.clear();
  FKeepFields = true;
  FAppliedValid = false;
  if (!TCtrlForm::CalcNewStateStart(CalcMode)) return false;
  return CalcListBegin(CalcMode);
}

// ---- checks and run protocol -------------------------------------------------------------------

bool TCaseCtrlForm::CheckDuplicates() {
  const int32_t n = CaseCtrlParCount();
  std::vector<TNumFld*> fields(static_cast<size_t>(n) + 1, nullptr);
  for (int32_t i = 1; i <= n; ++i) {
    TFieldForm* form = nullptr;
    fields[static_cast<size_t>(i)] = QuietNumFld(i, form);
  }
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = i + 1; j <= n; ++j)
      if (fields[static_cast<size_t>(i)] &&
          fields[static_cast<size_t>(i)] == fields[static_cast<size_t>(j)]) {
        CompMessageDlg(Format(CaseCtrlDuplicateMsg,
                              {FlatTitle(fields[static_cast<size_t>(i)]->GetIDstring()), IDstr()}),
                       mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
      }
  return true;
}

// Extra text for the check key. A derived class whose parameters' validity depends on more than
// MakeParsCheckKey records returns it here, so that a change brings a new check.
std::string TCaseCtrlForm::CaseCtrlParCheckText(int32_t) {
  return std::string();
}

// Collects what the parameter check depends on, so that CheckComponent can skip the check while
// the key stays equal. Strings already in k are overwritten in place to save allocations. What is
// left out here goes unnoticed when it changes.
void TCaseCtrlForm::MakeParsCheckKey(TCalcMode Mode, TParsCheckKey& k) {
  k.Words.clear();
  size_t texts = 0;
  auto word = [&k](uint64_t w) { k.Words.push_back(w); };
  auto ptr = [&word](const void* p) {
    word(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
  };
  auto text = [&k, &texts](const std::string& t) {
    if (texts < k.Texts.size())
      k.Texts[texts].assign(t);
    else
      k.Texts.push_back(t);
    ++texts;
  };
  // Options, enabling choices and the configuration's and case's settings
  // all change through check boxes, radio buttons and lists, which the
  // choice count follows.
  word(ChoiceChanges());
  word(static_cast<uint64_t>(Mode));
  if (OwningModelForm) {
    word(static_cast<uint64_t>(OwningModelForm->GetCaseType()));
    word(static_cast<uint64_t>(OwningModelForm->SimulationType()));
    ptr(OwningModelForm->GetFocusedXmlNode().Handle());
  }
  const int32_t n = CaseCtrlParCount();
  word(static_cast<uint64_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    word(CaseCtrlParActive(i));
    text(CtrlCompName(i));
    text(CtrlNumFldName(i));
    text(CaseCtrlParCheckText(i));
    TFieldForm* form = nullptr;
    TNumFld* f = QuietNumFld(i, form);
    ptr(form);
    ptr(f);
    // The null pointer is in the key already, so a field that appears later changes it.
    if (!f) continue;
    // Packs the state into one word, the tag in the low half and the flags from bit 32 up: tag 9,
    // enabled and visible but not controllable while disabled, gives 0x500000009.
    word(static_cast<uint64_t>(f->Tag()) | uint64_t{f->Enabled()} << 32 |
         uint64_t{f->ControllableIfDisabled()} << 33 | uint64_t{f->Visible()} << 34);
    text(f->GetIDstring());
  }
  // Drops texts left over from an earlier, longer key, which would make equal states compare as
  // different.
  k.Texts.resize(texts);
}

bool TCaseCtrlForm::CheckComponent(TCalcMode Mode) {
  // Cleared first, so that after a failure, or for an inactive component, CalcStart does not count
  // on a check that was not made.
  FParsChecked = false;
  if (!TCtrlForm::CheckComponent(Mode)) return false;
  if (!Active()) return true;
  // The search of the model for each parameter's field and its state is
  // the dear part of a host point's preparation; between points nothing it
  // depends on changes.
  MakeParsCheckKey(Mode, FParsCheckScratch);
  if (!FParsCheckKeyValid || !(FParsCheckScratch == FParsCheckKey)) {
    // The stored key counts again only after a full success. A failed check is therefore repeated,
    // with its message, on the next call even if nothing has changed.
    FParsCheckKeyValid = false;
    TParsCheckKey key = std::move(FParsCheckScratch);
    // Validity is tested above cmInit only, duplicates in each mode. The mode is part of the key,
    // so a pass at cmInit does not stand in for a later one.
    if (Mode > cmInit)
      for (int32_t i = 1; i <= CaseCtrlParCount(); ++i) {
        if (!CaseCtrlParActive(i)) continue;
        TNumFld* f = nullptr;
        if (!CaseControlParValidForSimulation(i, true, f)) return false;
      }
    if (!CheckDuplicates()) return false;
    FParsCheckKey = std::move(key);
    FParsCheckKeyValid = true;
  }
  FParsChecked = Mode > cmInit;
  FParsCheckedMode = Mode;
  return true;
}

bool TCaseCtrlForm::CalcStart(TCalcMode CalcMode) {
  // Fields are not kept until CalcNewStateStart begins a point, so nothing found in an earlier run
  // is reused.
  FKeepFields = false;
  FKeptFields.clear();
  FAppliedValid = false;
  // The result of CheckComponent serves one start in the same mode; otherwise the loop below
  // validates the parameters itself.
  const bool checked = FParsChecked && FParsCheckedMode == CalcMode;
  FParsChecked = false;
  if (!TZOLmodelcompform::CalcStart(CalcMode)) return false;
  if (Active() && CalcMode > cmInit) {
    for (int32_t i = 1; !checked && i <= CaseCtrlParCount(); ++i) {
      if (!CaseCtrlParActive(i)) continue;
      TNumFld* f = nullptr;
      if (!CaseControlParValidForSimulation(i, true, f)) return false;
    }
    // No row has this number, so a break mark in the first point row counts too.
    LastBreakRow = -1;
    AutoBreakPending = false;
    if (OwningModelForm) OwningModelForm->RunTimeCaseControlActive = true;
  }
  return true;
}

bool TCaseCtrlForm::CalcNewStateEnd(TCalcMode CalcMode) {
  // A converged steady state is where the next point's approach starts.
  if (CalcMode == cmSteadyState && OwningModelForm && OwningModelForm->PointSolved)
    KeepConvergedInputs();
  return TCtrlForm::CalcNewStateEnd(CalcMode);
}

bool TCaseCtrlForm::CalcFinally(TCalcMode CalcMode) {
  // The stores are dropped before the base call, so a failure there leaves no field pointers
  // behind.
  FParsChecked = false;
  FKeepFields = false;
  FKeptFields.clear();
  FAppliedValid = false;
  if (!TZOLmodelcompform::CalcFinally(CalcMode)) return false;
  TCalcContext* m = OwningModelForm;
  if (m && Active() && m->RunTimeCaseControlActive && m->SeriesCaseType() &&
      Checked(AutoCfgStStSeriesOptionsCheckFld)) {
    const int32_t last = TransGrid->RowCount() - 1;
    const double lastPoint = static_cast<double>(TransGrid->DValues(0, last));
    // A series that ran past its last point starts over next time: with a last point of 5, a time
    // of 5.25 goes back to tstartdef, while a run stopped at 3 keeps its time.
    if (std::isnan(m->TransTime) || m->TransTime > lastPoint)
      m->TransTime = m->OptionValues().tstartdef;
  }
  return true;
}

// ---- series options and point numbering ---------------------------------------------------

void TCaseCtrlForm::ApplySeriesStepOptions() {
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TCaseType t = CaseType();
  if ((t == ctpDesSeries || t == ctpStStSeries) && Checked(AutoCfgStStSeriesOptionsCheckFld)) {
    // The order of the arguments matters: std::max returns its first one when the second is NaN,
    // so a missing field gives 1 interval.
    const double n = std::max(1.0, FieldValue(NpointIntervalsNumFld));
    m->SetSeriesStepOptions(1, 1 / n, 1, 1e20);
  }
  m->CheckOrSetTransInputState(true, false);
  if (IsSeriesType(t)) TransEnable->SetChecked(Active());
}

// Raises the intervals to match the model's step and never lowers them. A step of 0.25 gives 4,
// 0.4 gives 2.5 and so 2, and a step above 1 or not above 0 gives 1. If the field already holds
// 10, it stays at 10.
void TCaseCtrlForm::SyncPointIntervals() {
  if (!OwningModelForm) return;
  const double dt = OwningModelForm->OptionValues().dtdef;
  double n = 1;
  if (dt > 0 && 1 / dt >= 1) n = std::nearbyint(1 / dt); // round half to even
  if (FieldValue(NpointIntervalsNumFld) < n) NpointIntervalsNumFld->SetValue(n);
}

// Numbers the points upwards from the first point number. With one fixed row and a first number of
// 5, rows 1, 2 and 3 become 5, 6 and 7; the values beside them stay.
void TCaseCtrlForm::RenumberPoints() {
  const double first = FieldValue(FirstPointNrNumFld);
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r)
    TransGrid->SetDValues(0, r, first + r - 1);
}

// Leaves a single fresh row. Its point is 0 for a transient, whose first column is time, and 1 for
// the other cases.
void TCaseCtrlForm::ClearPointTable() {
  TransGrid->SetRowCount(TransGrid->FixedRows() + 1);
  TransGrid->InitRow(TransGrid->FixedRows());
  TransGrid->SetDValues(0, TransGrid->FixedRows(), CaseType() == ctpTransient ? 0 : 1);
}

void TCaseCtrlForm::RunCaseBitButtonClick(TObject*) {
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  // The form's options go to the model first, since the calculation and the progress setting below
  // read them from there. They stay written even if the active check then refuses the run.
  WriteCaseOptions();
  ApplySeriesStepOptions();
  if (!CaseControlActiveCheck()) return;
  const bool progress = m->OptionValues().ShowProgrBox;
  switch (CaseType()) {
  case ctpDesign:
    m->CalcDesign("Design Point", true, false, false);
    break;
  case ctpDesSeries:
    m->DesignSeriesCalc();
    break;
  case ctpSteadyState:
    m->CalcSteadyState(progress, m->OutpOptions &&
                                     m->OutpOptions->OutputToDbaseTablesActiveCheckFld->Checked());
    break;
  case ctpStStSeries:
    m->Transient_or_StStSeriesCalc(cmStStSeries, true, true, false, progress);
    break;
  case ctpTransient:
    m->Transient_or_StStSeriesCalc(cmTransient, true, true, false, progress);
    break;
  default:
    break;
  }
}

// ---- components and fields for the choosers ---------------------------------------------

void TCaseCtrlForm::FillComponentComboBox(TStrings* Items) {
  Items->Clear();
  TStringList names;
  names.SetSorted(true);
  if (OwningModelForm)
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
      if (!b->Deleted && b->Compform && b->Compform != this &&
          dynamic_cast<TZOLmodelcompform*>(b->Compform))
        names.Add(b->Compform->CompName->Text());
  Items->Add(AmbientConditionsName);
  for (int32_t i = 0; i < names.Count(); ++i)
    Items->Add(names.Strings(i));
}

void TCaseCtrlForm::FillInputParameterComboBox(const std::string& CompName_, TStrings* Items) {
  // Both lists are emptied before anything can fail, so an unknown component leaves no choices
  // from the one before.
  Items->Clear();
  InputParameterStringList->Clear();
  const std::string name = Trim(CompName_);
  if (!OwningModelForm) return;
  if (name == AmbientConditionsName) {
    if (auto* fc = dynamic_cast<TFormFlyCon*>(OwningModelForm->FlightConditions))
      fc->GetInputNumFldList(InputParameterStringList.get(), true);
  } else {
    bool inModel = false;
    for (TZOLcomp* b : OwningModelForm->DiagramBlocks())
      if (!b->Deleted && b->Compform && b->Compform->CompName->Text() == name) inModel = true;
    // A name without a block in the diagram ends quietly; the message below is for a block whose
    // form is not a model component.
    if (!inModel) return;
    auto* f = dynamic_cast<TZOLmodelcompform*>(OwningModelForm->FindZOLcompform(name));
    if (!f) {
      CompMessageDlg("Cannot find component: " + name, mtError, TMsgDlgButtons{mbOK}, 0);
      return;
    }
    f->GetInputNumFldList(InputParameterStringList.get(), true);
  }
  // The objects go along with the names, so the chooser keeps the link from an entry to its
  // object.
  for (int32_t i = 0; i < InputParameterStringList->Count(); ++i)
    Items->AddObject(InputParameterStringList->Strings(i), InputParameterStringList->Objects(i));
}

// Returns the first parameter that drives the named component, counted from 1, or 0 for none. The
// comparison is exact, without the trimming that the field lookup does.
int32_t TCaseCtrlForm::ComponentCaseControlIndex(const std::string& CompName_) {
  for (int32_t i = 1; i <= CaseCtrlParCount(); ++i)
    if (CtrlCompName(i) == CompName_) return i;
  return 0;
}

// ---- protocol overrides ------------------------------------------------------------------------

void TCaseCtrlForm::InitializeControlStates() {
  TCtrlForm::InitializeControlStates();
  const TCaseType t = CaseType();
  TransTabSheet->SetTabVisible(IsSeriesType(t));
  // Follows the tab just set, so the enable box can be used for series cases only.
  TransEnable->SetEnabled(TransTabSheet->TabVisible());
  if (Visible()) {
    ValidateAllCaseCtrlPars();
    const bool autoCfgEnabled = t == ctpDesSeries || t == ctpStStSeries;
    AutoCfgStStSeriesOptionsCheckFld->SetEnabled(autoCfgEnabled);
    NpointIntervalsNumFld->SetEnabled(autoCfgEnabled &&
                                      AutoCfgStStSeriesOptionsCheckFld->Checked());
  }
  const bool loading =
      OwningModelForm && (OwningModelForm->LoadingProject || OwningModelForm->LoadingCfgCase);
  // Validation clears a parameter whose field is not found, and during loading the component it
  // names may not be there yet; a hidden form therefore waits until loading is over.
  if (!loading)
    for (int32_t i = 1; i <= CaseCtrlParCount(); ++i)
      ValidateCaseCtrlPar(i, false);
  RunCaseBitButton->SetEnabled(Active());
}

bool TCaseCtrlForm::ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) {
  if (AControl == TransTabSheet) return IsSeriesType(CaseType());
  return TCtrlForm::ControlActiveForCfgAndCase(AControl, IncludeTag0);
}

// Brings the form in line with the loaded model. A table with just one row gets its default point,
// 0 for a transient and 1 otherwise. The titles come last, as they need the parameters in their
// final state.
void TCaseCtrlForm::AfterModelLoad() {
  TCtrlForm::AfterModelLoad();
  ReadCaseOptions();
  SyncPointIntervals();
  if (TransGrid->RowCount() == TransGrid->FixedRows() + 1)
    TransGrid->SetDValues(0, TransGrid->FixedRows(), CaseType() == ctpTransient ? 0 : 1);
  CaseCtrlAfterModelLoad();
  UpdateSeriesColumns();
}

void TCaseCtrlForm::GeneralDataToLines(TStrings* Lines) {
  Lines->Add("General Data:");
  Lines->Add(std::string(80, '-'));
  if (ActiveCheckFld->Visible())
    Lines->Add(ActiveCheckFld->Caption() + (Active() ? ": Checked" : ": Un-checked"));
}

void TCaseCtrlForm::DesignDataToLines(TStrings*) {}

TColor TCaseCtrlForm::DefaultCompColor() {
  // Red is in the low byte, then green and blue: 236, 195 and 248 make 0xF8C3EC, a light purple.
  return static_cast<TColor>(236 | (195 << 8) | (248 << 16));
}

// Parameters chosen for one case type do not carry over to another and are cleared, but only once
// the base has let the change through; an aborted change leaves them as they were.
void TCaseCtrlForm::CompCaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) {
  TCtrlForm::CompCaseTypeChanged(AlwaysEnforceXMLchanged, AbortCaseChange);
  if (AbortCaseChange) return;
  for (int32_t i = 1; i <= CaseCtrlParCount(); ++i)
    ClearCaseCtrlPar(i);
}

bool TCaseCtrlForm::BeforeWriteToXmlCheck() {
  return true;
}

bool TCaseCtrlForm::SeriesInputAllowed() {
  return true;
}

// ---- form events ---------------------------------------------------------------------------

void TCaseCtrlForm::FormShow(TObject* Sender) {
  TCtrlForm::FormShow(Sender);
  ReadCaseOptions();
  SyncPointIntervals();
  if (CaseType() == ctpDesSeries) PageControl1->SetActivePage(TransTabSheet);
  // Comes after SyncPointIntervals, which may set the intervals field and so mark the input as
  // changed without an edit by the user.
  InputChanged = false;
  Input1->SetVisible(false);
}

// The base handles the click first; then the options and series steps go to the model, so a later
// run started elsewhere uses them as well.
void TCaseCtrlForm::OKbtnClick(TObject* Sender) {
  TCtrlForm::OKbtnClick(Sender);
  WriteCaseOptions();
  ApplySeriesStepOptions();
}
