/*
 * Runs a model over the combinations of up to three input parameters, each stepped through its own
 * list of values. Choosing a component fills the loop's parameter box, and choosing a parameter
 * loads its type, unit and present value into the loop's fields and list. GenerateLoopSeries then
 * multiplies the lists of the loops that take part into the rows of the series table. InputChanged
 * marks that table as older than the inputs, and the user is asked about it before OK or a run
 * goes on. FRefreshing keeps the box handlers quiet while code, not the user, fills the boxes.
 */
#include "source/controls/LoopCaseCtrl.h"

#include <cmath>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/ManualCaseCtrl.h"
#include "source/controls/SeriesList.h"
#include "vcl/FormBuilder.h"

ZOL_REGISTER_CLASS(TLoopCaseCtrlForm, TCaseCtrlForm)

namespace {

// Field limits far beyond practical input yet well inside the range of a double (about 1.8e308),
// so start, end and increment are in effect unbounded.
constexpr long double Big = 1.7e300;

// The rows of one loop: its group box on the General page and its widgets in it.
#define LOOP_ROWS(N, Top)                                                                          \
  {ZOL_INPUT(TLoopCaseCtrlForm, Loop##N##GroupBox), .Label = "Loop " #N, .Parent = "General",      \
   .Bounds = {8, Top, 560, 120}},                                                                  \
      {ZOL_INPUT(TLoopCaseCtrlForm, Loop##N##Active), .Label = "Active",                           \
       .Parent = "Loop" #N "GroupBox", .Bounds = {8, 16, 60, 21}},                                 \
      {ZOL_INPUT(TLoopCaseCtrlForm, ModelComp##N##ComboBoxFld), .Label = "Component",              \
       .Parent = "Loop" #N "GroupBox", .Bounds = {80, 16, 140, 21}},                               \
      {ZOL_INPUT(TLoopCaseCtrlForm, InpPar##N##ComboBoxFld), .Label = "Parameter",                 \
       .Parent = "Loop" #N "GroupBox", .Bounds = {230, 16, 160, 21}},                              \
      {ZOL_INPUT(TLoopCaseCtrlForm, Loop##N##Start),                                               \
       .Label = "Start",                                                                           \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Parent = "Loop" #N "GroupBox",                                                             \
       .Bounds = {80, 44, 90, 21}},                                                                \
      {ZOL_INPUT(TLoopCaseCtrlForm, Loop##N##End),                                                 \
       .Label = "End",                                                                             \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Parent = "Loop" #N "GroupBox",                                                             \
       .Bounds = {180, 44, 90, 21}},                                                               \
      {ZOL_INPUT(TLoopCaseCtrlForm, Loop##N##Incr),                                                \
       .Label = "Incr",                                                                            \
       .Min = -Big,                                                                                \
       .Max = Big,                                                                                 \
       .Parent = "Loop" #N "GroupBox",                                                             \
       .Bounds = {280, 44, 90, 21}},                                                               \
      {.ID = "Loop" #N "NumGrid",                                                                  \
       .Kind = ikCustom,                                                                           \
       .Parent = "Loop" #N "GroupBox",                                                             \
       .Make =                                                                                     \
           [](TFieldForm& F) {                                                                     \
             auto& f = static_cast<TLoopCaseCtrlForm&>(F);                                         \
             f.Loop##N##NumGrid =                                                                  \
                 MakeSeriesListGrid(&F, f.Loop##N##GroupBox, "Loop" #N "NumGrid");                 \
             f.Loop##N##NumGrid->SetBounds(400, 16, 150, 96);                                      \
           }},                                                                                     \
      {ZOL_INPUT(TLoopCaseCtrlForm, Par##N##SaveTitleStringFld), .Parent = "Loop" #N "GroupBox",   \
       .Hidden = true, .Bounds = {8, 72, 60, 21}},                                                 \
  {                                                                                                \
    ZOL_INPUT(TLoopCaseCtrlForm, RefVal##N##StaticText),                                           \
        .Label = "0.0000E+00", .Parent = "Loop" #N "GroupBox", .Bounds = {                         \
          230,                                                                                     \
          72,                                                                                      \
          120,                                                                                     \
          21                                                                                       \
        }                                                                                          \
  }

// Replaces line breaks by blanks, as one-line boxes show titles.
std::string OneLine(std::string S) {
  // A line break of CR and LF becomes one blank, as the CR is dropped and the LF replaced:
  // "A\r\nB" gives "A B". A CR standing alone vanishes without a blank.
  std::string out;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r') continue;
    out += S[i] == '\n' ? ' ' : S[i];
  }
  return out;
}

} // namespace

// The groups are 120 high and start 128 apart, which leaves a gap of 8. Within a loop the group
// box is listed before its widgets, since the grid's Make reads the group box pointer.
const TInputDecl TLoopCaseCtrlForm::Inputs[] = {
    LOOP_ROWS(1, 8),
    LOOP_ROWS(2, 136),
    LOOP_ROWS(3, 264),
    {ZOL_INPUT(TLoopCaseCtrlForm, NotInSeriesModeLabel),
     .Label = "Attention! Model not in series mode. Run will only run model at first point.",
     .Parent = "General", .Hidden = true, .Bounds = {8, 392, 400, 21}},
    {ZOL_INPUT(TLoopCaseCtrlForm, GenerateSeriesButton), .Label = "Generate Series",
     .Hint = "Generate Transient / Steady State series", .Parent = "General",
     .Bounds = {420, 392, 120, 21}},
};
ZOL_DECLARED_INPUTS_OF(TLoopCaseCtrlForm)

TLoopCaseCtrlForm::TLoopCaseCtrlForm(TComponent* AOwner) : TCaseCtrlForm(AOwner) {
  SetCaption("Loop Case control");
  CompName->SetText("LoopCtrl");
  ModelOpt->SetVisible(false);
  // Has to come before the first call of Loop, which copies the widget pointers that this call
  // fills in.
  BuildInputs(DeclaredInputs());

  for (int32_t n = 1; n <= LoopCount; ++n) {
    TLoop l = Loop(n);
    // Start and end may be left empty and then read as NaN. The increment is not given this
    // option, which is why ClearCaseCtrlPar asks each field before choosing NaN or 0.
    for (TNumFld* f : {l.Start, l.End}) {
      f->SetAllowEmpty(true);
      f->SetClearIsNaN(true);
      f->SetValue(NAN);
    }
    l.Active->SetChecked(false);
    auto changed = [this](TObject*) { InputChanged = true; };
    // Start, end and increment rebuild the list while the form is shown. On a hidden form, values
    // set by code leave the list alone, so a list edited by hand is not overwritten. The loop
    // number is captured by value, since the handler outlives this pass.
    auto regenerate = [this, n](TObject*) {
      InputChanged = true;
      if (Visible()) GenerateLoopList(n);
    };
    l.Start->OnChange = regenerate;
    l.End->OnChange = regenerate;
    l.Incr->OnChange = regenerate;
    // Switching a loop on or off changes which loops take part but not its list, so the enabled
    // states are renewed and nothing is generated.
    l.Active->OnClick = [this](TObject*) {
      InputChanged = true;
      if (Visible()) InitializeControlStates();
    };
    l.Comp->OnChange = [this, n](TObject*) { ComponentChanged(n); };
    l.Par->OnChange = [this, n](TObject*) { ParameterChanged(n); };
    // A cell edited by hand marks the series table as out of date; the edit itself stays until the
    // list is generated or loaded again.
    l.List->OnCellTxtChange = [this](TObject*, int32_t, int32_t, const std::string&) {
      InputChanged = true;
    };
    (void)changed;
  }
  // The loops' own buttons (not stored): refresh, delete, and copy a to b.
  auto button = [this](TWinControl* Parent, const std::string& Name, const std::string& Caption,
                       const std::string& Hint, int32_t Left, int32_t Top) {
    // The form is the button's owner and frees it; the group box is merely the parent it is shown
    // in.
    auto* b = new TButton(this);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetBounds(Left, Top, 24, 21);
    b->SetCaption(Caption);
    b->SetHint(Hint);
    return b;
  };
  for (int32_t n = 1; n <= LoopCount; ++n) {
    TGroupBox* g = Loop(n).Group;
    const std::string ns = IntToStr(n);
    RefreshLoopButtons[n - 1] =
        button(g, "RefreshLoop" + ns + "Button", "R",
               "Regenerate (refresh) list from start, end and increment.", 372, 44);
    RefreshLoopButtons[n - 1]->OnClick = [this, n](TObject*) {
      if (Visible()) GenerateLoopList(n);
    };
    DeleteLoopButtons[n - 1] =
        button(g, "DeleteLoop" + ns + "Button", "X", "Delete loop data", 372, 72);
    DeleteLoopButtons[n - 1]->OnClick = [this, n](TObject*) { ClearLoop(n); };
    for (int32_t to = 1; to <= LoopCount; ++to) {
      if (to == n) continue;
      const std::string ts = IntToStr(to);
      // The arrow shows where the target lies: loop 2 has "^" for loop 1 and "v" for loop 3.
      TButton* c = button(g, "CopyLoop" + ns + "To" + ts + "Button", to < n ? "^" : "v",
                          "Copy loop " + ns + " to loop " + ts, to < n ? 80 : 110, 92);
      c->OnClick = [this, n, to](TObject*) { CopyLoop(n, to); };
      CopyLoopButtons[n - 1][to - 1] = c;
    }
  }
  GenerateSeriesButton->OnClick = [this](TObject*) {
    // The page with the table is opened only after a successful generation; otherwise the user
    // stays with the inputs that have to be changed.
    if (GenerateLoopSeries()) PageControl1->SetActivePage(TransTabSheet);
  };
  RunCaseBitButton->OnClick = [this](TObject* s) { RunCaseBitButtonClick(s); };
  AutoBreakCheckFld->OnClick = [this](TObject*) { InputChanged = true; };

  // The row count is set to the exact number of points by GenerateLoopSeries, so the grid must not
  // add rows of its own.
  TransGrid->AutoAddRow = false;
  // Each loop has a fixed value column, loop n at TransGridValStarCol + n - 1, even when it takes
  // no part; such a column is hidden, not removed, so the numbering holds.
  TransGrid->SetColCount(TransGridValStarCol + LoopCount);
  for (int32_t n = 1; n <= LoopCount; ++n)
    TransGrid->Columns()
        ->Items(TransGridValStarCol + n - 1)
        ->Title()
        ->SetCaption("Loop" + IntToStr(n));
  TransGrid->InitCells();
}

// Gathers the widgets of loop N, counted from 1, so that the other methods can treat the loops
// alike. The result is a copy, but it holds pointers, so changes made through it reach the form's
// own widgets. Any other number throws, with Accessor naming the caller in the message.
TLoopCaseCtrlForm::TLoop TLoopCaseCtrlForm::Loop(int32_t N, const char* Accessor) {
  switch (N) {
  case 1:
    return {Loop1GroupBox,      Loop1Active,  ModelComp1ComboBoxFld,
            InpPar1ComboBoxFld, Loop1Start,   Loop1End,
            Loop1Incr,          Loop1NumGrid, Par1SaveTitleStringFld,
            RefVal1StaticText};
  case 2:
    return {Loop2GroupBox,      Loop2Active,  ModelComp2ComboBoxFld,
            InpPar2ComboBoxFld, Loop2Start,   Loop2End,
            Loop2Incr,          Loop2NumGrid, Par2SaveTitleStringFld,
            RefVal2StaticText};
  case 3:
    return {Loop3GroupBox,      Loop3Active,  ModelComp3ComboBoxFld,
            InpPar3ComboBoxFld, Loop3Start,   Loop3End,
            Loop3Incr,          Loop3NumGrid, Par3SaveTitleStringFld,
            RefVal3StaticText};
  default:
    throw Exception(Format("Illegal case control par. index (=%s) in Loop control %s",
                           {IntToStr(N), std::string(Accessor)}));
  }
}

// ---- answers to the base ---------------------------------------------------------------------

bool TLoopCaseCtrlForm::CaseCtrlParActive(int32_t i) {
  return Loop(i, "CaseCtrlParActive").Active->Checked();
}

std::string TLoopCaseCtrlForm::CtrlCompName(int32_t i) {
  return Trim(Loop(i, "CtrlCompName").Comp->Text());
}

std::string TLoopCaseCtrlForm::CtrlNumFldName(int32_t i) {
  TComboBoxFld* box = Loop(i, "CtrlNumFldName").Par;
  std::string t = Trim(box->Text());
  // A hidden form's box may not hold its items: the text it was left with.
  if (t.empty() && !Visible()) t = Trim(box->SavedText);
  return t;
}

// The start value stands for the loop at a single point, outside a series. An empty start field
// gives NaN.
double TLoopCaseCtrlForm::PointValue(int32_t i) {
  return static_cast<double>(Loop(i, "PointValue").Start->Value());
}

// Clears the parameter and its values but leaves the component and the active box as they are,
// because ComponentChanged calls this right after a new component was chosen. ClearLoop empties
// the whole loop.
void TLoopCaseCtrlForm::ClearCaseCtrlPar(int32_t i) {
  TLoop l = Loop(i, "ClearCaseCtrlPar");
  l.RefVal->SetCaption("");
  for (TNumFld* f : {l.Start, l.End, l.Incr})
    f->SetValue(f->AllowEmpty() ? NAN : 0);
  l.Par->SetItemIndex(-1);
  l.Par->SetText("");
}

// Sets the loop up for the parameter the base finds: start at its present value, end empty,
// increment 0 and a list of that one value. When the base finds none, null is returned and the
// loop's widgets are not touched here.
TNumFld* TLoopCaseCtrlForm::LoadParameterColumn(int32_t i) {
  TNumFld* f = TCaseCtrlForm::LoadParameterColumn(i);
  if (!f) return nullptr;
  TLoop l = Loop(i, "LoadParameterColumn");
  l.RefVal->SetCaption(f->Text());
  for (TNumFld* x : {l.Start, l.End, l.Incr}) {
    x->SetParType(f->ParType());
    x->SetUnitSystem(f->UnitSystem());
  }
  l.Start->SetValue(f->Value());
  l.End->SetValue(NAN);
  l.Incr->SetValue(0);
  TNumColumn* c = l.List->Columns()->Items(0);
  c->SetNumericType(ntParType);
  c->SetParType(f->ParType());
  c->SetUnitSystem(f->UnitSystem());
  // The list is set after the fields, so anything their change handlers may have generated on the
  // way is replaced by the single present value.
  l.List->SetRowCount(l.List->FixedRows() + 1);
  l.List->SetDValues(0, l.List->FixedRows(), f->Value());
  // Remembers which parameter the loop was set up for; CaseControlParValidForSimulation compares
  // this title with the field found later.
  l.SavedTitle->SetText(f->GetIDstring());
  return f;
}

std::string TLoopCaseCtrlForm::CaseCtrlParCheckText(int32_t i) {
  return Loop(i, "CaseCtrlParCheckText").SavedTitle->Text();
}

// A loop is valid when the base accepts it and the field found still has the title saved at the
// time of choice. If the same names now lead to a field with another title, the loop is refused
// instead of stepping a different parameter. An empty saved title skips the comparison, and a
// field that is not found gives false before any message of this method.
bool TLoopCaseCtrlForm::CaseControlParValidForSimulation(int32_t i, bool WarnDisabled,
                                                         TNumFld*& TheNumFld) {
  const bool base = TCaseCtrlForm::CaseControlParValidForSimulation(i, WarnDisabled, TheNumFld);
  if (!TheNumFld) return false;
  const std::string saved = Loop(i, "CaseControlParValidForSimulation").SavedTitle->Text();
  const bool valid = base && (saved.empty() || saved == TheNumFld->GetIDstring());
  if (!valid && WarnDisabled)
    CompMessageDlg(Format(ManualCaseCtrlInvalidMsg, {saved, CtrlCompName(i), CompName->Text()}),
                   mtError, TMsgDlgButtons{mbOK}, 0);
  return valid;
}

// ---- lists and series ---------------------------------------------------------------------------

void TLoopCaseCtrlForm::GenerateLoopList(int32_t N) {
  TLoop l = Loop(N, "GenerateLoopList");
  GenerateSeriesList(l.List, static_cast<double>(l.Start->Value()),
                     static_cast<double>(l.End->Value()), static_cast<double>(l.Incr->Value()),
                     TNaNStart::LeaveRow);
}

// Builds the series table with one row for each combination of list values. Duplicates and size
// are checked before the grid is touched, so on a false result the old table still stands.
bool TLoopCaseCtrlForm::GenerateLoopSeries() {
  if (!CheckDuplicates()) return false;
  // Which loops take part, and how long the series is.
  std::array<bool, LoopCount + 1> takes{};
  // One element more than there are loops, so that both arrays can be indexed by the loop number
  // from 1; element 0 is not used.
  std::array<int32_t, LoopCount + 1> length{};
  // Counted as a double because the product can pass the int32 range before it is compared with
  // the limit: three lists of 2000 values make 8e9 points.
  double points = 1;
  int32_t period = 0;
  for (int32_t n = 1; n <= LoopCount; ++n) {
    TLoop l = Loop(n);
    length[n] = SeriesListLength(l.List);
    // An active loop that fails the check is left out and its column hidden, while the other loops
    // still form the series.
    takes[n] = l.Active->Checked() && ValidateCaseCtrlPar(n, false);
    if (!takes[n]) continue;
    points *= length[n];
    // Ends up as the list length of the last loop taking part, the one that changes fastest, and
    // so as the distance between the breaks set below.
    period = length[n];
  }
  if (points > MaxLoopSeriesPoints) {
    CompMessageDlg(
        Format(LoopSeriesTooLargeMsg, {static_cast<int64_t>(points), int64_t{MaxLoopSeriesPoints}}),
        mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  const int32_t p = static_cast<int32_t>(points);
  const int32_t first = TransGrid->FixedRows();
  TransGrid->BeginUpdate();
  // Cut down to one blank row before the columns are set up again, so no values of the former
  // series are carried into the new one.
  TransGrid->SetRowCount(first + 1);
  TransGrid->InitRow(first);
  UpdateSeriesColumns();
  for (int32_t n = 1; n <= LoopCount; ++n)
    TransGrid->Columns()->Items(TransGridValStarCol + n - 1)->SetVisible(takes[n]);
  TransGrid->SetRowCount(first + p);
  for (int32_t r = first; r < first + p; ++r) {
    TransGrid->InitRow(r);
    // Column 0 holds the point number, counted from 1 whatever the number of title rows.
    TransGrid->SetDValues(0, r, r - first + 1);
  }
  const bool breaks = AutoBreakCheckFld->Checked();
  // Row r (from 1) holds the loops' indices by the mixed radix of the
  // taking-part lengths, loop 1 the most significant.
  for (int32_t r = 1; r <= p; ++r) {
    const int32_t row = first + r - 1;
    // Marks the row where the fastest loop starts again: with lengths 2 and 3 these are rows 1 and
    // 4 of 6. With no loop taking part there is one row and period is 0, and the first test then
    // prevents a remainder by zero.
    if (period > 0 && breaks && (r - 1) % period == 0) TransGrid->SetCheckedStatus(1, row, true);
    // Taken apart from the fastest loop upwards. With loop 1 of length 2, loop 3 of length 3 and
    // loop 2 left out, row 5 starts with 4: loop 3 gets 4 % 3 = 1, the rest is 4 / 3 = 1, and loop
    // 1 gets 1 % 2 = 1, so both show their second value.
    int32_t rest = r - 1;
    for (int32_t n = LoopCount; n >= 1; --n) {
      if (!takes[n]) continue;
      const int32_t k = rest % length[n];
      rest /= length[n];
      TransGrid->SetDValues(TransGridValStarCol + n - 1, row, SeriesListValue(Loop(n).List, k));
    }
  }
  TransGrid->EndUpdate();
  CompMessageDlg(Format(LoopSeriesGeneratedMsg, {int64_t{p}}), mtInformation, TMsgDlgButtons{mbOK},
                 0);
  ApplySeriesStepOptions();
  // Table and inputs agree from here on. The mark is cleared after the last step, so the early
  // returns above leave it as it was.
  InputChanged = false;
  return true;
}

// Tells the caller whether to go on. Without changes, or with the series page hidden, it does so
// without asking. Yes goes on only if the generation succeeds, No keeps the table and drops the
// mark so the question is not repeated until the next change, and Abort stops with the mark still
// set.
bool TLoopCaseCtrlForm::ConfirmSeriesRegeneration() {
  if (!InputChanged || !TransTabSheet->TabVisible()) return true;
  // Headless: No, so that the table as it stands is kept and run.
  const int r = MessageDlg(LoopRegenerateQuestion, mtConfirmation,
                           TMsgDlgButtons{mbYes, mbNo, mbAbort}, 0, mbNo);
  if (r == mrYes) return GenerateLoopSeries();
  if (r == mrNo) {
    InputChanged = false;
    return true;
  }
  return false;
}

// ---- choosing, copying and clearing ---------------------------------------------------------

void TLoopCaseCtrlForm::FillParameterBox(int32_t N) {
  TLoop l = Loop(N);
  TStringList titles;
  FillInputParameterComboBox(CtrlCompName(N), &titles);
  const std::string keep = l.Par->Text();
  l.Par->Items()->Clear();
  for (int32_t k = 0; k < titles.Count(); ++k)
    if (auto* f = dynamic_cast<TNumFld*>(titles.Objects(k)))
      l.Par->Items()->AddObject(f->Name(), f);
  const int32_t idx = l.Par->Items()->IndexOf(keep);
  l.Par->SetItemIndex(idx);
  // A name that is not in the new list is put back as plain text, so the user still sees what the
  // loop was set to.
  if (idx < 0) l.Par->SetText(keep);
}

void TLoopCaseCtrlForm::ComponentChanged(int32_t N) {
  // Boxes filled by code must not count as a choice, or a refresh would reset the loop's values.
  if (FRefreshing) return;
  InputChanged = true;
  // Cleared before the box is filled, because FillParameterBox keeps the text it finds and would
  // carry over the parameter of the former component.
  ClearCaseCtrlPar(N);
  FillParameterBox(N);
  LoadParameterColumn(N);
}

void TLoopCaseCtrlForm::ParameterChanged(int32_t N) {
  if (FRefreshing) return;
  InputChanged = true;
  LoadParameterColumn(N);
}

// Fills the boxes again from the model as it is now, keeping each loop's component and parameter
// even when they are no longer in the lists.
void TLoopCaseCtrlForm::RefreshLoopControls() {
  FRefreshing = true;
  try {
    for (int32_t n = 1; n <= LoopCount; ++n) {
      TLoop l = Loop(n);
      const std::string comp = l.Comp->Text();
      // Read through CtrlNumFldName, which falls back on the saved text of a hidden form. It is
      // written to the box below, where FillParameterBox picks it up as the text to keep.
      const std::string par = CtrlNumFldName(n);
      FillComponentComboBox(l.Comp->Items());
      const int32_t ci = l.Comp->Items()->IndexOf(comp);
      l.Comp->SetItemIndex(ci);
      if (ci < 0) l.Comp->SetText(comp);
      l.Par->SetText(par);
      FillParameterBox(n);
      TFieldForm* form = nullptr;
      TNumFld* f = QuietNumFld(n, form);
      l.RefVal->SetCaption(f ? f->Text() : std::string());
    }
  } catch (...) {
    // The flag is reset on this path too; left set, it would make the box handlers ignore every
    // later choice.
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
}

// Follows changes in the type or unit system of the chosen parameters. Unlike LoadParameterColumn
// it keeps the loop's values, and a loop whose field is not found stays as it is.
void TLoopCaseCtrlForm::UpdateLoopParTypes() {
  for (int32_t n = 1; n <= LoopCount; ++n) {
    TFieldForm* form = nullptr;
    TNumFld* f = QuietNumFld(n, form);
    if (!f) continue;
    TLoop l = Loop(n);
    for (TNumFld* x : {l.Start, l.End, l.Incr}) {
      // Read before the type and unit system change and set again afterwards, so the value itself
      // is carried over unchanged.
      const Extended v = x->Value();
      x->SetParType(f->ParType());
      x->SetUnitSystem(f->UnitSystem());
      x->SetValue(v);
    }
    TNumColumn* c = l.List->Columns()->Items(0);
    c->SetNumericType(ntParType);
    c->SetParType(f->ParType());
    c->SetUnitSystem(f->UnitSystem());
  }
}

// Moves the loop rather than duplicating it: the target takes over all settings, and the source is
// cleared at the end.
void TLoopCaseCtrlForm::CopyLoop(int32_t From, int32_t To) {
  TLoop a = Loop(From, "CopyLoop"), b = Loop(To, "CopyLoop");
  if (From == To) return;
  b.Active->SetChecked(a.Active->Checked());
  // The target's box is set with its handler muted; the handler's work is then done by the direct
  // call of ComponentChanged, at a moment when the source no longer names the component.
  FRefreshing = true;
  FillComponentComboBox(b.Comp->Items());
  b.Comp->SetText(a.Comp->Text());
  b.Comp->SetItemIndex(b.Comp->Items()->IndexOf(a.Comp->Text()));
  FRefreshing = false;
  a.Comp->SetText("");
  ComponentChanged(To);
  FRefreshing = true;
  // Possible only now, as ComponentChanged has just filled the target's parameter box.
  b.Par->SetItemIndex(b.Par->Items()->IndexOf(a.Par->Text()));
  if (b.Par->ItemIndex() < 0) b.Par->SetText(a.Par->Text());
  FRefreshing = false;
  // This resets the target to the parameter's present value, so the source's own caption, values
  // and list have to be copied after it.
  ParameterChanged(To);
  b.RefVal->SetCaption(a.RefVal->Caption());
  for (auto [x, y] : {std::pair{a.Start, b.Start}, {a.End, b.End}, {a.Incr, b.Incr}}) {
    y->SetParType(x->ParType());
    y->SetUnitSystem(x->UnitSystem());
    y->SetValue(x->Value());
  }
  TNumColumn *ca = a.List->Columns()->Items(0), *cb = b.List->Columns()->Items(0);
  cb->SetNumericType(ca->NumericType());
  cb->SetParType(ca->ParType());
  cb->SetUnitSystem(ca->UnitSystem());
  // Copied after start, end and increment, whose change handlers may generate a list; this way
  // values edited by hand in the source list reach the target.
  b.List->SetRowCount(a.List->RowCount());
  for (int32_t r = 0; r < a.List->RowCount(); ++r)
    b.List->SetCells(0, r, a.List->Cells(0, r));
  b.SavedTitle->SetText(a.SavedTitle->Text());
  ClearLoop(From);
}

// Empties the loop completely, component included, and takes the type off its fields and list. The
// list keeps one row with 0, and the series table is marked as out of date.
void TLoopCaseCtrlForm::ClearLoop(int32_t N) {
  TLoop l = Loop(N, "ClearLoop");
  l.Active->SetChecked(false);
  FRefreshing = true;
  l.Comp->SetItemIndex(-1);
  l.Comp->SetText("");
  l.Par->SetItemIndex(-1);
  l.Par->SetText("");
  l.Par->Items()->Clear();
  FRefreshing = false;
  l.RefVal->SetCaption("");
  for (TNumFld* f : {l.Start, l.End, l.Incr}) {
    f->SetParType(ptNone);
    f->SetValue(0);
  }
  TNumColumn* c = l.List->Columns()->Items(0);
  c->SetNumericType(ntGeneral);
  c->SetParType(ptNone);
  l.List->SetRowCount(l.List->FixedRows() + 1);
  l.List->SetDValues(0, l.List->FixedRows(), 0);
  l.SavedTitle->SetText("");
  InputChanged = true;
}

// Gives the text and colour for drawing the parameter box: the field's title on one line instead
// of the bare field name the box stores. EditPart is the closed box, where a loop that is no
// longer valid shows its saved title in red, or in grey when disabled.
TLoopCaseCtrlForm::TParBoxText TLoopCaseCtrlForm::ParameterBoxText(int32_t N, int32_t Index,
                                                                   bool EditPart) {
  TLoop l = Loop(N, "ParameterBoxText");
  // Colours are in the platform's blue-green-red order, so 0x0000FF is red.
  const TColor grey = static_cast<TColor>(0x808080), red = static_cast<TColor>(0x0000FF),
               black = static_cast<TColor>(0);
  const TColor normal = l.Par->Enabled() ? black : grey;
  if (EditPart && !l.SavedTitle->Text().empty()) {
    TNumFld* f = nullptr;
    // Set around the check alone and reset on both ways out, so an exception cannot leave it on
    // for later checks.
    FQuiet = true;
    bool valid = false;
    try {
      valid = CaseControlParValidForSimulation(N, false, f);
    } catch (...) {
      FQuiet = false;
      throw;
    }
    FQuiet = false;
    if (!valid) return {OneLine(l.SavedTitle->Text()), l.Par->Enabled() ? red : grey};
  }
  std::string text;
  // An index outside the list, such as -1 for no selection, leaves the text empty. An entry
  // without a field object shows its stored string.
  if (Index >= 0 && Index < l.Par->Items()->Count()) {
    if (auto* f = dynamic_cast<TNumFld*>(l.Par->Items()->Objects(Index)))
      text = f->GetIDstring();
    else
      text = l.Par->Items()->Strings(Index);
  }
  return {OneLine(text), normal};
}

// ---- overrides --------------------------------------------------------------------------------

void TLoopCaseCtrlForm::InitializeControlStates() {
  TCaseCtrlForm::InitializeControlStates();
  for (int32_t n = 1; n <= LoopCount; ++n) {
    TLoop l = Loop(n);
    const bool on = l.Active->Checked();
    for (TControl* c :
         std::initializer_list<TControl*>{l.Comp, l.Par, l.Start, l.End, l.Incr, l.List, l.RefVal})
      c->SetEnabled(on);
    // The active box itself stays enabled; otherwise a loop once switched off could not be
    // switched on again.
    l.Active->SetEnabled(true);
  }
  if (Visible()) UpdateLoopParTypes();
}

void TLoopCaseCtrlForm::AfterModelLoad() {
  TCaseCtrlForm::AfterModelLoad();
  // The boxes are refilled first, now that the model's components are loaded; the types are then
  // taken from the fields that the loops name.
  RefreshLoopControls();
  UpdateLoopParTypes();
}

void TLoopCaseCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TCaseCtrlForm::GeneralDataToLines(Lines);
  for (int32_t n = 1; n <= LoopCount; ++n) {
    TLoop l = Loop(n);
    // Inactive loops are left out of the report, even if they still hold a parameter and a list.
    if (!l.Active->Checked()) continue;
    Lines->Add("");
    Lines->Add(Format("Loop %d input data:", {int64_t{n}}));
    Lines->Add(std::string(80, '-'));
    Lines->Add("Component: " + l.Comp->Text());
    Lines->Add("Parameter: " + l.Par->Text());
    struct {
      const char* Label;
      TNumFld* F;
    } rows[] = {{"Start value", l.Start}, {"End   value", l.End}, {"Incr. value", l.Incr}};
    for (auto& row : rows)
      TEditToLines(Lines, row.Label, row.F->Name(), row.F);
    Lines->Add("List data:");
    Lines->Add(std::string(10, '-'));
    // The list has no title row: one value a line.
    for (int32_t r = l.List->FixedRows(); r < l.List->RowCount(); ++r)
      Lines->Add(l.List->Cells(0, r));
  }
}

// Refuses the control only in a case that is not of a series type; without a model, or outside a
// case, it is allowed. With Report false the answer comes without a message.
bool TLoopCaseCtrlForm::CheckAllowCompInCfg(bool Report) {
  if (!OwningModelForm || !OwningModelForm->IsCase() || IsSeriesType(CaseType())) return true;
  if (Report) CompMessageDlg(LoopNotInSeriesCfgMsg, mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

void TLoopCaseCtrlForm::FormShow(TObject* Sender) {
  InputChanged = false;
  RefreshLoopControls();
  TCaseCtrlForm::FormShow(Sender);
  // Cleared a second time, because filling and showing the form can run the change handlers, and
  // that is no edit by the user.
  InputChanged = false;
  PageControl1->SetActivePage(General);
  const bool series = FocusedSeriesCase();
  // Outside a series case the notice is shown and generation is disabled, since such a run uses
  // just the first point.
  NotInSeriesModeLabel->SetVisible(!series);
  GenerateSeriesButton->SetEnabled(series);
}

void TLoopCaseCtrlForm::OKbtnClick(TObject* Sender) {
  // A false answer leaves the form open with nothing accepted, so the user can go on editing.
  if (!ConfirmSeriesRegeneration()) return;
  TCaseCtrlForm::OKbtnClick(Sender);
  for (int32_t n = 1; n <= LoopCount; ++n)
    Loop(n).Par->SavedText = Loop(n).Par->Text();
}

void TLoopCaseCtrlForm::RunCaseBitButtonClick(TObject* Sender) {
  // The same question as for OK comes before the run, so a table older than the inputs is not run
  // unless the user chooses to keep it.
  if (ConfirmSeriesRegeneration()) TCaseCtrlForm::RunCaseBitButtonClick(Sender);
}
