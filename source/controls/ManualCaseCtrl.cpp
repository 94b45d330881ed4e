/*
 * Drives numeric input fields of model components from a table and fills the point table of a
 * series, by hand or with random draws. Input row i is tied to point-table column
 * TransGridValStarCol + i - 1, and the grid events wired in the constructor keep the two in step
 * when rows come and go. A choice made in a combo box over a cell goes through ChooseComponent or
 * ChooseParameter, which store the field's key and load its current text and unit. The second form
 * inherits all of this, adds a spread column and generates the points itself.
 */
#include "source/controls/ManualCaseCtrl.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/output/RandomService.h"
#include "vcl/ControlHelpers.h"
#include "vcl/Numerics.h"

ZOL_REGISTER_CLASS(TManualCaseCtrlForm, TCaseCtrlForm)
ZOL_REGISTER_CLASS(TMonteCarloSeriesCaseCtrlForm, TManualCaseCtrlForm)

namespace {

// Just below the largest finite double (about 1.797e308), so a column with these limits accepts
// practically every finite number.
constexpr double Huge = 1.7e308;

// The number a cell shows ("." as the decimal separator); NaN when it shows
// none, so that the range check of the driven field refuses it.
double ParseCellNumber(const std::string& Text) {
  double v = 0;
  const std::string t = Trim(Text);
  // " 12.5 " gives 12.5, while a blank cell or "abc" gives NaN rather than 0, which could pass for
  // a real input.
  if (t.empty() || !TryStrToFloat(t, v, TFormatSettings{})) return NAN;
  return v;
}

// The lookup is keyed on the text alone, because parsing depends on nothing else. The slots are
// per thread, so no lock is needed.
double CellNumber(const std::string& Text) {
  // Every pass applies the case's inputs: the last texts read keep their
  // numbers.
  struct TKept {
    std::string Text;
    double Value = 0;
    // Tells an unused slot from a kept blank text. A fresh slot has an empty Text and Value 0, so
    // without this flag a blank cell would read 0 instead of NaN.
    bool Used = false;
  };
  thread_local TKept kept[8];
  thread_local unsigned next = 0;
  for (const TKept& k : kept)
    if (k.Used && k.Text == Text) return k.Value;
  // Slots are reused in turn: the ninth different text overwrites the first one. The counter may
  // wrap, since its range is a multiple of 8.
  TKept& k = kept[next++ % 8];
  k.Text = Text;
  k.Value = ParseCellNumber(Text);
  k.Used = true;
  return k.Value;
}

// A custom unit text set on the field wins over the standard label for its parameter type and unit
// system.
std::string UnitLabelOf(TNumFld* F) {
  if (!F->CustomUnitStr().empty()) return F->CustomUnitStr();
  return ParTypeUnits[F->ParType()][F->UnitSystem()];
}

} // namespace

// ---- creation --------------------------------------------------------------------------

const TInputDecl TManualCaseCtrlForm::Inputs[] = {
    {ZOL_INPUT(TManualCaseCtrlForm, InputTabSheet), .Label = "Input", .Parent = "PageControl1"},
    // The driven parameters, one a row.
    {.ID = "InputControlGrid",
     .Kind = ikCustom,
     .Parent = "InputTabSheet",
     .Make =
         [](TFieldForm& F) {
           auto& f = static_cast<TManualCaseCtrlForm&>(F);
           auto* g = new TNumGrid(&F);
           g->SetName("InputControlGrid");
           g->SetParent(f.InputTabSheet);
           g->SetBounds(8, 40, 600, 200);
           // This runs inside the base constructor, where a virtual call reaches only the class
           // under construction. The count is therefore 7 even for the derived form, whose own
           // constructor widens the grid afterwards.
           g->SetColCount(f.InputGridColCount());
           g->SetRowCount(2);
           // Has to be set before DefineInputColumns, which reaches the grid through this member.
           f.InputControlGrid = g;
           f.DefineInputColumns(0);
           g->InitCells();
           // Written after InitCells, so that the first data row starts with its number.
           g->SetCells(igcIndex, 1, "1");
         }},
    // The choosers shown over a cell of the component and parameter columns.
    {.ID = "ModelCompComboBox",
     .Kind = ikCustom,
     .Parent = "InputTabSheet",
     .Make =
         [](TFieldForm& F) {
           auto& f = static_cast<TManualCaseCtrlForm&>(F);
           f.ModelCompComboBox = zolctl::Make<TComboBox>(&F, f.InputTabSheet, "ModelCompComboBox");
           f.ModelCompComboBox->SetVisible(false);
         }},
    {.ID = "InputNumFldComboBox",
     .Kind = ikCustom,
     .Parent = "InputTabSheet",
     .Make =
         [](TFieldForm& F) {
           auto& f = static_cast<TManualCaseCtrlForm&>(F);
           f.InputNumFldComboBox =
               zolctl::Make<TComboBox>(&F, f.InputTabSheet, "InputNumFldComboBox");
           f.InputNumFldComboBox->SetStyle(csDropDownList);
           f.InputNumFldComboBox->SetVisible(false);
         }},
    {ZOL_INPUT(TManualCaseCtrlForm, AddPointButton), .Label = "&Add point",
     .Hint = "Add new point in series list with values specified in table below.",
     .Parent = "TransTabSheet", .Bounds = {100, 8, 80, 21}},
};
ZOL_DECLARED_INPUTS_OF(TManualCaseCtrlForm)

TManualCaseCtrlForm::TManualCaseCtrlForm(TComponent* AOwner) : TCaseCtrlForm(AOwner) {
  SetCaption("Manual Case Control");
  CompName->SetText("Manual case control");
  ModelOpt->SetItemIndex(0);
  // Creates the widgets; every handler assignment below dereferences one of them, so this call
  // must stay ahead of them.
  BuildInputs(DeclaredInputs());
  ModelCompComboBox->OnChange = [this](TObject*) {
    ChooseComponent(InputControlGrid->Row(), ModelCompComboBox->Text());
  };
  InputNumFldComboBox->OnChange = [this](TObject*) {
    ChooseParameter(InputControlGrid->Row(), InputNumFldComboBox->Text());
  };
  // Leaving the parameter box also refreshes the control states, but only while the form is
  // showing.
  InputNumFldComboBox->OnExit = [this](TObject*) {
    HideCellEditors();
    if (Visible()) InitializeControlStates();
  };
  ModelCompComboBox->OnExit = [this](TObject*) { HideCellEditors(); };
  // Matches the row height to the combo box, which ShowCellEditor lays exactly over a cell.
  InputControlGrid->SetDefaultRowHeight(ModelCompComboBox->Height() - 1);
  InputControlGrid->OnNewRow = [this](TObject*, int32_t r) { InputRowInserted(r); };
  InputControlGrid->AfterDeleteRow = [this](TObject*, int32_t r) { InputRowDeleted(r); };
  InputControlGrid->OnCellChange = [this](TObject*, int32_t c, int32_t r, int32_t, int32_t) {
    ShowCellEditor(c, r);
  };
  // Any edit of a cell text marks the input as newer than the point table; AddPointButtonClick
  // clears the mark again.
  InputControlGrid->OnCellTxtChange = [this](TObject*, int32_t, int32_t, const std::string&) {
    InputChanged = true;
  };

  AddPointButton->OnClick = [this](TObject* s) { AddPointButtonClick(s); };
}

// Covers igcIndex to igcActive. An override must not return less, because FormShow addresses the
// Active column without checking the count.
int32_t TManualCaseCtrlForm::InputGridColCount() {
  return 7;
}

// Sets up only the columns from From onwards, so widening a grid keeps the settings of those it
// already had. Going from 7 to 9 columns with From = 7 defines Sigma and Probability and skips the
// special cases for Index, Active and InputName.
void TManualCaseCtrlForm::DefineInputColumns(int32_t From) {
  struct Def {
    const char* Title;
    bool Text;
  };
  // Indexed by TInputGridCol, so the order here must follow that enum, and the bound of 9 in the
  // loop must follow the length of this table.
  static const Def defs[] = {{"Index", false},
                             {"Model\r\nComponent", true},
                             {"Input\r\nparameter", true},
                             {"Value", false},
                             {"InputName", true},
                             {"Unit", true},
                             {"Active", true},
                             {"Sigma", false},
                             {"Probability", false}};
  for (int32_t c = From; c < InputControlGrid->ColCount() && c < 9; ++c) {
    TNumColumn* col = InputControlGrid->Columns()->Items(c);
    col->Title()->SetCaption(defs[c].Title);
    col->SetStringCol(defs[c].Text);
    if (!defs[c].Text) {
      col->SetMin(-Huge);
      col->SetMax(Huge);
    }
    // These cells are filled by the choosers and by LoadParameterColumn. Typing into them could
    // separate a row's title from its key.
    if (c == igcComponent || c == igcParameter || c == igcInputName || c == igcUnit)
      col->SetReadOnly(true);
  }
  if (From <= igcIndex) InputControlGrid->Columns()->Items(igcIndex)->SetDataType(dtInteger);
  if (From <= igcActive && InputControlGrid->ColCount() > igcActive) {
    TNumColumn* a = InputControlGrid->Columns()->Items(igcActive);
    a->SetCheckBoxCol(true);
    // A new row starts unchecked and so does not count as active until the user ticks it.
    a->SetDefaultStr("false");
  }
  if (From <= igcInputName && InputControlGrid->ColCount() > igcInputName)
    InputControlGrid->Columns()->Items(igcInputName)->SetVisible(false);
}

// ---- answers to the base ---------------------------------------------------------------------

int32_t TManualCaseCtrlForm::CaseCtrlParCount() {
  // Blank rows count too: a grid of 4 rows with 1 fixed row has 3 parameters, whether or not a
  // component is chosen in each.
  return InputControlGrid->RowCount() - InputControlGrid->FixedRows();
}

bool TManualCaseCtrlForm::CaseCtrlParActive(int32_t i) {
  // The parameter number doubles as the grid row, so 0 would address the header. The accessors
  // below use the same guard and answer with an empty text.
  if (i < 1 || i > CaseCtrlParCount()) return false;
  return TNumGrid::StringCheckedStatus(InputControlGrid->Cells(igcActive, i));
}

std::string TManualCaseCtrlForm::CtrlCompName(int32_t i) {
  if (i < 1 || i > CaseCtrlParCount()) return {};
  return Trim(InputControlGrid->Cells(igcComponent, i));
}

std::string TManualCaseCtrlForm::CtrlNumFldName(int32_t i) {
  if (i < 1 || i > CaseCtrlParCount()) return {};
  return Trim(InputControlGrid->Cells(igcInputName, i));
}

void TManualCaseCtrlForm::ClearCaseCtrlPar(int32_t i) {
  if (i < 1 || i > CaseCtrlParCount()) return;
  // Component, Index and Active are left alone, so another parameter of the same component can be
  // picked for the row.
  for (int32_t c : {igcParameter, igcValue, igcInputName, igcUnit}) {
    InputControlGrid->SetCells(c, i, "");
    InputControlGrid->SetObjects(c, i, nullptr);
  }
}

bool TManualCaseCtrlForm::CaseInputsVersion(uint64_t& Version) {
  // Both counts only grow: their sum changes whenever either does.
  Version = InputControlGrid->CellsVersion() + TransGrid->CellsVersion();
  return true;
}

double TManualCaseCtrlForm::PointValue(int32_t i) {
  TFieldForm* form = nullptr;
  // The lookup may find no field, in which case PointValueOf answers 0.
  return PointValueOf(i, QuietNumFld(i, form));
}

double TManualCaseCtrlForm::PointValueOf(int32_t i, const TNumFld* f) {
  if (!f) return 0;
  // The cell is in the field's display unit, so the conversion needs the field's type, unit
  // system, scale and offset. A cell without a number enters it as NaN.
  const double v = CellNumber(InputControlGrid->Cells(igcValue, i));
  return static_cast<double>(
      ParValueToSI(f->ParType(), f->UnitSystem(), v, {f->CustomScale(), f->ScaleOffset()}));
}

TNumFld* TManualCaseCtrlForm::LoadParameterColumn(int32_t i) {
  // The base finds the field. When it finds none, the row keeps its texts; otherwise the value and
  // unit cells are overwritten with what the field shows now.
  TNumFld* f = TCaseCtrlForm::LoadParameterColumn(i);
  if (!f) return nullptr;
  InputControlGrid->SetCells(igcValue, i, f->Text());
  InputControlGrid->SetCells(igcUnit, i, UnitLabelOf(f));
  return f;
}

std::string TManualCaseCtrlForm::CaseCtrlParCheckText(int32_t i) {
  return InputControlGrid->Cells(igcParameter, i);
}

bool TManualCaseCtrlForm::CaseControlParValidForSimulation(int32_t i, bool WarnDisabled,
                                                           TNumFld*& TheNumFld) {
  const bool base = TCaseCtrlForm::CaseControlParValidForSimulation(i, WarnDisabled, TheNumFld);
  // Without a field there is no title to compare, so the answer comes before the message below.
  if (!TheNumFld) return false;
  const std::string cell = InputControlGrid->Cells(igcParameter, i);
  // Finding the field by its key is not enough: its present title must also equal the one stored
  // in the row. A key that now leads to a field with another title makes the row invalid, so a
  // value cannot silently drive a different quantity.
  const bool valid = base && FlatTitle(TheNumFld->GetIDstring()) == cell;
  if (!valid && WarnDisabled)
    CompMessageDlg(Format(ManualCaseCtrlInvalidMsg, {cell, CtrlCompName(i), CompName->Text()}),
                   mtError, TMsgDlgButtons{mbOK}, 0);
  return valid;
}

bool TManualCaseCtrlForm::RowValid(int32_t ARow) {
  TNumFld* f = nullptr;
  // Raised only for the duration of the check and lowered on both ways out, so an exception cannot
  // leave the form in its quiet state.
  FQuiet = true;
  bool valid = false;
  try {
    valid = CaseControlParValidForSimulation(ARow, false, f);
  } catch (...) {
    FQuiet = false;
    throw;
  }
  FQuiet = false;
  return valid;
}

// ---- choosing parameters -------------------------------------------------------------------

void TManualCaseCtrlForm::HideCellEditors() {
  ModelCompComboBox->SetVisible(false);
  InputNumFldComboBox->SetVisible(false);
}

void TManualCaseCtrlForm::ShowCellEditor(int32_t ACol, int32_t ARow) {
  // Hiding both boxes first means that at most one is visible, and none over a header or over any
  // other column.
  HideCellEditors();
  if (ARow < InputControlGrid->FixedRows()) return;
  const TRect r = InputControlGrid->CellRect(ACol, ARow);
  const std::string cell = InputControlGrid->Cells(ACol, ARow);
  if (ACol == igcComponent) {
    FillComponentComboBox(ModelCompComboBox->Items());
    ModelCompComboBox->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    ModelCompComboBox->SetText(cell);
    ModelCompComboBox->SetVisible(true);
  } else if (ACol == igcParameter) {
    // The list depends on the component in the same row, so it is refilled each time the cell is
    // entered.
    FillInputParameterComboBox(InputControlGrid->Cells(igcComponent, ARow),
                               InputNumFldComboBox->Items());
    InputNumFldComboBox->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    const int32_t idx = InputNumFldComboBox->Items()->IndexOf(cell);
    InputNumFldComboBox->SetItemIndex(idx);
    if (idx < 0) InputNumFldComboBox->SetText(cell);
    InputNumFldComboBox->SetVisible(true);
  }
}

void TManualCaseCtrlForm::ChooseComponent(int32_t ARow, const std::string& Name) {
  if (ARow < 1 || ARow > CaseCtrlParCount()) return;
  // Choosing the same component again keeps the parameter. A different one wipes the parameter
  // cells, since the old key belongs to the previous component.
  if (Name != InputControlGrid->Cells(igcComponent, ARow)) {
    InputControlGrid->SetCells(igcComponent, ARow, Name);
    InputControlGrid->SetCells(igcParameter, ARow, "");
    ClearCaseCtrlPar(ARow);
    InputChanged = true;
  }
  LoadParameterColumn(ARow);
}

void TManualCaseCtrlForm::ChooseParameter(int32_t ARow, const std::string& Title) {
  if (ARow < 1 || ARow > CaseCtrlParCount()) return;
  InputControlGrid->SetCells(igcParameter, ARow, Title);
  TStrings* items = InputNumFldComboBox->Items();
  if (items->Count() == 0)
    FillInputParameterComboBox(InputControlGrid->Cells(igcComponent, ARow), items);
  const int32_t idx = items->IndexOf(Title);
  // The items carry their fields as objects. A title that is not listed, or an item without a
  // numeric field, leaves the name cell unchanged.
  if (auto* f = idx >= 0 ? dynamic_cast<TNumFld*>(items->Objects(idx)) : nullptr) {
    InputControlGrid->SetCells(igcInputName, ARow, f->Name());
    InputControlGrid->SetCells(igcParameter, ARow, Title);
  }
  InputChanged = true;
  // Value and unit are loaded only once the new choice has passed validation.
  if (ValidateCaseCtrlPar(ARow, false)) LoadParameterColumn(ARow);
}

// ---- rows ------------------------------------------------------------------------------------

void TManualCaseCtrlForm::RenumberIndex() {
  for (int32_t r = 1; r < InputControlGrid->RowCount(); ++r)
    InputControlGrid->SetCells(igcIndex, r, IntToStr(r));
}

void TManualCaseCtrlForm::InputRowInserted(int32_t ARow) {
  // The first input row maps to TransGridValStarCol itself and the third to two columns further
  // right.
  const int32_t col = TransGridValStarCol + ARow - 1;
  TransGrid->InsertCol(std::min(col, TransGrid->ColCount()));
  // The new row is already counted here. A row added at the end needs only its own number, whereas
  // one inserted earlier shifts all those below it.
  if (ARow == InputControlGrid->RowCount() - 1)
    InputControlGrid->SetCells(igcIndex, ARow, IntToStr(ARow));
  else
    RenumberIndex();
  UpdateSeriesColumns();
  InputChanged = true;
}

void TManualCaseCtrlForm::InputRowDeleted(int32_t ARow) {
  const int32_t col = TransGridValStarCol + ARow - 1;
  if (col < TransGrid->ColCount()) TransGrid->DeleteColumn(col);
  RenumberIndex();
  UpdateSeriesColumns();
  // The row is already gone, so ARow equals RowCount() exactly when the last one was deleted: with
  // rows 0 to 3, deleting row 3 leaves a count of 3.
  if (ARow != InputControlGrid->RowCount()) RenumberPoints();
  InputChanged = true;
}

void TManualCaseCtrlForm::ClearInputTable() {
  InputControlGrid->SetRowCount(2);
  // Shrinking the grid does not touch row 1, so it is reset separately and given its number again.
  InputControlGrid->InitRow(1);
  InputControlGrid->SetCells(igcIndex, 1, "1");
  UpdateSeriesColumns();
}

void TManualCaseCtrlForm::AddPointButtonClick(TObject*) {
  // In a transient case the new point goes before the last row, which stays last. With 5 rows it
  // is inserted at 4, the count becomes 6 and row = 6 - 2 = 4. Otherwise it is appended at 5, and
  // row = 6 - 1 = 5.
  if (CaseType() == ctpTransient)
    TransGrid->InsertRow(TransGrid->RowCount() - 1);
  else
    TransGrid->InsertRow(TransGrid->RowCount());
  const int32_t row =
      CaseType() == ctpTransient ? TransGrid->RowCount() - 2 : TransGrid->RowCount() - 1;
  UpdateSeriesColumns();
  for (int32_t i = 1; i <= CaseCtrlParCount(); ++i) {
    TFieldForm* form = nullptr;
    // The value comes from the driven field itself, not from the Value column of the input table.
    // A row whose field is not found leaves its cell in the new point unset.
    if (TNumFld* f = QuietNumFld(i, form))
      TransGrid->SetDValues(TransGridValStarCol + i - 1, row, f->Value());
  }
  if (AutoCfgStStSeriesOptionsCheckFld->Checked() && CaseType() != ctpTransient) RenumberPoints();
  InputChanged = false;
}

// ---- states, report, form events -------------------------------------------------------------

void TManualCaseCtrlForm::InitializeControlStates() {
  TCaseCtrlForm::InitializeControlStates();
  const bool series = TransTabSheet->TabVisible();
  AddPointButton->SetVisible(series);
  // A series takes its values from the point table, so the single-point column is hidden. This
  // must follow the base call, which may change the tab's visibility.
  InputControlGrid->Columns()->Items(igcValue)->SetVisible(!series);
}

void TManualCaseCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TCaseCtrlForm::GeneralDataToLines(Lines);
  Lines->Add("");
  Lines->Add("Input data:");
  // Underlines the heading above, which is 11 characters long.
  Lines->Add(std::string(11, '-'));
  TColIndexSet cols;
  for (int32_t c = 0; c < InputControlGrid->ColCount(); ++c)
    if (InputControlGrid->Columns()->Items(c)->Visible()) cols.insert(c);
  InputControlGrid->AddToLines(Lines, cols, " ", 20, false);
}

void TManualCaseCtrlForm::FormShow(TObject* Sender) {
  TCaseCtrlForm::FormShow(Sender);
  // By now the virtual call gives the final class's count. If the grid has fewer columns, only the
  // added ones are defined, starting at the old count.
  if (InputControlGrid->ColCount() != InputGridColCount()) {
    const int32_t old = InputControlGrid->ColCount();
    InputControlGrid->SetColCount(InputGridColCount());
    DefineInputColumns(old);
  }
  InputControlGrid->Columns()->Items(igcActive)->SetVisible(true);
}

void TManualCaseCtrlForm::OKbtnClick(TObject* Sender) {
  TCaseCtrlForm::OKbtnClick(Sender);
  // Rows without a component are dropped only once the base has accepted the dialog. Going from
  // the bottom up keeps the remaining row numbers valid, and one row always stays: of three blank
  // rows, 3 and 2 are deleted.
  if (ModalResult() == mrOk && CaseCtrlParCount() > 1)
    for (int32_t r = InputControlGrid->RowCount() - 1; r >= 1 && CaseCtrlParCount() > 1; --r)
      if (Trim(InputControlGrid->Cells(igcComponent, r)).empty()) {
        InputControlGrid->DeleteARow(r);
      }
  // The parameter items hold pointers to fields, which should not outlive the dialog. The boxes
  // are emptied even if the base did not accept.
  ModelCompComboBox->Items()->Clear();
  InputNumFldComboBox->Items()->Clear();
}

void TManualCaseCtrlForm::CancelbtnClick(TObject* Sender) {
  TCaseCtrlForm::CancelbtnClick(Sender);
  ModelCompComboBox->Items()->Clear();
  InputNumFldComboBox->Items()->Clear();
}

// ---- Monte Carlo series ------------------------------------------------------------------------

const TInputDecl TMonteCarloSeriesCaseCtrlForm::Inputs[] = {
    {ZOL_INPUT(TMonteCarloSeriesCaseCtrlForm, NrOfSimulations), .Label = "#", .Default = 1000,
     .Min = -1e99, .Max = 1e99, .NumericType = ntGeneral, .Integer = true,
     .Parent = "TransTabSheet", .Bounds = {200, 8, 80, 21}},
    {ZOL_INPUT(TMonteCarloSeriesCaseCtrlForm, GenerateButton), .Label = "Generate # Series",
     .Parent = "TransTabSheet", .Bounds = {290, 8, 120, 21}},
};
ZOL_DECLARED_INPUTS_OF(TMonteCarloSeriesCaseCtrlForm)

TMonteCarloSeriesCaseCtrlForm::TMonteCarloSeriesCaseCtrlForm(TComponent* AOwner)
    : TManualCaseCtrlForm(AOwner) {
  SetCaption("Monte Carlo Case Input Control");
  // The base constructor has made 7 columns. Here the virtual call already reaches this class and
  // gives 9, so only the last two are defined.
  const int32_t old = InputControlGrid->ColCount();
  InputControlGrid->SetColCount(InputGridColCount());
  DefineInputColumns(old);
  TNumColumn* sigma = InputControlGrid->Columns()->Items(igcSigma);
  sigma->SetMin(0);
  sigma->SetMax(1e99);
  TNumColumn* prob = InputControlGrid->Columns()->Items(igcProbability);
  prob->SetMin(0);
  prob->SetMax(1);
  prob->SetVisible(false);
  // Initialises the cells again for the wider grid, so the row number has to be written once more.
  InputControlGrid->InitCells();
  InputControlGrid->SetCells(igcIndex, 1, "1");
  NpointIntervalsNumFld->SetValue(1);

  BuildInputs(DeclaredInputs());
  GenerateButton->OnClick = [this](TObject*) { GenerateSeries(); };
}

bool TMonteCarloSeriesCaseCtrlForm::GenerateSeries() {
  const double n = static_cast<double>(NrOfSimulations->Value());
  // NaN is tested by itself because every comparison with it is false. A count of exactly 2 brings
  // up the warning but still goes on to generate two points.
  if (std::isnan(n) || n < 2.000000000000001) {
    CompMessageDlg("Number of series must be larger then 2!\r\n\r\nPlease change the series "
                   "amount! (e.g. 1000)",
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
    // Nothing sensible can be generated from no number or fewer than one point.
    if (std::isnan(n) || n < 1) return false;
  }
  // Cutting the table back to one cleared row before growing it keeps values of an earlier series
  // out of the new one.
  TransGrid->SetRowCount(TransGrid->FixedRows() + 1);
  TransGrid->InitRow(TransGrid->FixedRows());
  TransGrid->SetRowCount(TransGrid->FixedRows() + static_cast<int32_t>(std::nearbyint(n)));
  RenumberPoints();
  // The columns must match the input rows before the loop, which reads each column's unit data and
  // writes into it.
  UpdateSeriesColumns();
  TRandomService& random = ModelRandomService();
  const int32_t inputs = CaseCtrlParCount();
  // Numbers are drawn point by point and, within a point, input by input, for inactive rows as
  // well. Adding an input row therefore changes which draw each later cell gets, even with the
  // same seed.
  for (int32_t p = TransGrid->FixedRows(); p < TransGrid->RowCount(); ++p)
    for (int32_t i = 1; i <= inputs; ++i) {
      const double z = InvCumNorm(random.Uniform());
      const double value = CellNumber(InputControlGrid->Cells(igcValue, i));
      double sigma = CellNumber(InputControlGrid->Cells(igcSigma, i));
      // A blank spread means a fixed input: every point gets the plain value.
      if (std::isnan(sigma)) sigma = 0;
      // With value 100, sigma 5 and u about 0.8413, z is about 1 and x about 105; u = 0.5 gives
      // the value itself.
      const double x = value + sigma * z;
      TNumColumn* c = TransGrid->Columns()->Items(TransGridValStarCol + i - 1);
      // Converting after the sum lets a unit offset apply once. For 15 °C with sigma 2 and z = 1,
      // 17 °C becomes 290.15 K; converting sigma separately would add the offset to it as well.
      TransGrid->SetDValues(
          TransGridValStarCol + i - 1, p,
          ParValueToSI(c->ParType(), c->UnitSystem(), x, {c->CustomScale(), c->ScaleOffset()}));
    }
  return true;
}

bool TMonteCarloSeriesCaseCtrlForm::CalcStart(TCalcMode CalcMode) {
  const TCaseType t = CaseType();
  // Any case type other than these two is refused with a message before the inherited start is
  // reached.
  if (t != ctpDesSeries && t != ctpStStSeries) {
    CompMessageDlg("The Monte Carlo Series component can only be used for series "
                   "calculation!\r\n\r\nPlease change the case model run type.",
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return TManualCaseCtrlForm::CalcStart(CalcMode);
}

void TMonteCarloSeriesCaseCtrlForm::InitializeControlStates() {
  TManualCaseCtrlForm::InitializeControlStates();
  // Reverses two settings of the inherited method and so must come after it: points are generated
  // rather than added singly, and the Value column stays visible because it is the centre of the
  // draws.
  AddPointButton->SetVisible(false);
  InputControlGrid->Columns()->Items(igcValue)->SetVisible(true);
}

void TMonteCarloSeriesCaseCtrlForm::FormShow(TObject* Sender) {
  TManualCaseCtrlForm::FormShow(Sender);
  // Set on every show, after the inherited call, so the spread stays visible and Probability
  // hidden whatever the grid's earlier state.
  InputControlGrid->Columns()->Items(igcSigma)->SetVisible(true);
  InputControlGrid->Columns()->Items(igcProbability)->SetVisible(false);
}
