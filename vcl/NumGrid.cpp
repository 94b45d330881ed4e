#include "vcl/NumGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/Dialogs.h"
#include "platform/MessageEcho.h"
#include "platform/Startup.h"
#include "platform/SysUtils.h"
#include "vcl/ControlHelpers.h"
#include "vcl/FldForm.h"
#include "vcl/NumInpQZ.h"
#include "vcl/QZUTIL32.h"

namespace {

std::unique_ptr<TBitmap> gCheckedImage;
std::unique_ptr<TBitmap> gUncheckedImage;

// A check box of 13 x 13 pixels: a sunken white box, with a tick when checked.
std::unique_ptr<TBitmap> MakeCheckImage(bool checked) {
  auto b = std::make_unique<TBitmap>(13, 13);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 13, 13));
  c->Pen()->SetColor(clGray);
  c->MoveTo(0, 12);
  c->LineTo(0, 0);
  c->LineTo(12, 0);
  c->Pen()->SetColor(clSilver);
  c->LineTo(12, 12);
  c->LineTo(-1, 12);
  if (checked) {
    c->Pen()->SetColor(clBlack);
    for (int32_t dy = 0; dy < 3; ++dy) {
      c->MoveTo(3, 5 + dy);
      c->LineTo(5, 7 + dy);
      c->LineTo(10, 2 + dy);
    }
  }
  return b;
}

void DoneNumGridUnit() {
  gCheckedImage.reset();
  gUncheckedImage.reset();
}

// Digits with an optional sign, "." and exponent, nothing else (no blanks,
// separators or comma).
bool IsPlainNumberText(const std::string& Text) {
  size_t i = 0;
  const size_t n = Text.size();
  if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const char ch = Text[i];
    if (ch >= '0' && ch <= '9')
      digits = true;
    else if (ch == '.' && !point)
      point = true;
    else
      break;
  }
  if (!digits) return false;
  if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
    if (i == n) return false;
    for (; i < n; ++i)
      if (Text[i] < '0' || Text[i] > '9') return false;
  }
  return i == n;
}

bool IsNumericKey(char32_t Key) {
  return Key == 0x08 || Key == '\r' || Key == 0x18 || Key == '+' || Key == '-' ||
         (Key >= '0' && Key <= '9') || Key == 'E' || Key == 'e' ||
         Key == static_cast<unsigned char>(NumFormatSettings.DecimalSeparator);
}

} // namespace

// The check boxes are drawn when a grid first shows one, not at start-up: a
// host that never shows a grid never starts the drawing libraries.
ZOL_UNIT_INIT("vcl.NumGrid", zol::uoVcl, nullptr, DoneNumGridUnit)

TBitmap* NumGridCheckedImage() {
  if (!gCheckedImage) gCheckedImage = MakeCheckImage(true);
  return gCheckedImage.get();
}

TBitmap* NumGridUncheckedImage() {
  if (!gUncheckedImage) gUncheckedImage = MakeCheckImage(false);
  return gUncheckedImage.get();
}

// ---- creation -------------------------------------------------------------------------

namespace {
// The grids that exist: a project's check of its grids' cells finds them
// here instead of walking every component of the model.
struct TLiveGrids {
  std::mutex Lock;
  TNumGrid* First = nullptr;
  TNumGrid* Last = nullptr;
};
TLiveGrids& LiveGridList() {
  static TLiveGrids live;
  return live;
}
} // namespace

std::vector<TNumGrid*> TNumGrid::LiveGrids() {
  TLiveGrids& live = LiveGridList();
  std::lock_guard<std::mutex> hold(live.Lock);
  std::vector<TNumGrid*> grids;
  for (TNumGrid* g = live.First; g; g = g->FLiveNext)
    grids.push_back(g);
  return grids;
}

TNumGrid::TNumGrid(TComponent* AOwner) : TFieldControl<TStringGrid>(AOwner) {
  FTitleFont.Assign(Font());
  FColumns = std::make_unique<TNumColumns>(this);
  SetDefaultRowHeight(7 - Font()->Height());
  for (int32_t i = 0; i < ColCount(); ++i)
    FColFormats.Add("###0.000");
  // Each column added or set checks every row again: the rows are checked
  // once, when the cells hold their defaults.
  BeginUpdate();
  for (int32_t i = 0; i < ColCount(); ++i)
    FColumns->Add();
  SetTitleLineCount(2);
  InitCells();
  EndUpdate();
  SetOptions(Options() + TGridOptions{goEditing});
  DesignSaveOptions = Options();
  FConstructing = false;
  // Listed once made: a grid whose making failed has no destructor to take
  // it out again.
  TLiveGrids& live = LiveGridList();
  std::lock_guard<std::mutex> hold(live.Lock);
  FLivePrev = live.Last;
  (live.Last ? live.Last->FLiveNext : live.First) = this;
  live.Last = this;
}

TNumGrid::~TNumGrid() {
  {
    TLiveGrids& live = LiveGridList();
    std::lock_guard<std::mutex> hold(live.Lock);
    (FLivePrev ? FLivePrev->FLiveNext : live.First) = FLiveNext;
    (FLiveNext ? FLiveNext->FLivePrev : live.Last) = FLivePrev;
  }
  // The definitions go first: nothing they report may reach a grid that is
  // being taken down.
  FColumns.reset();
}

void TNumGrid::Loaded() {
  TFieldControl<TStringGrid>::Loaded();
  // Not loading now: every column's cells take their defaults.
  InitCells();
  if (FTitlesDue) ResetTitles();
  if (FChecksDue) {
    FChecksDue = false;
    CheckAllRows();
  }
  DesignSaveOptions = Options();
  Invalidate();
}

TNumColumn* TNumGrid::ColumnOf(int32_t ACol) const {
  if (!FColumns || ACol < 0 || ACol >= FColumns->Count()) return nullptr;
  return FColumns->Items(ACol);
}

std::string TNumGrid::OwnerName() const {
  if (auto* form = dynamic_cast<TFieldForm*>(Owner())) return form->IDstr();
  return Owner() ? Owner()->Name() : std::string();
}

std::string TNumGrid::CellPlace(int32_t ARow) const {
  return OwnerName() + ", table " + Name() + ", row " + IntToStr(ARow);
}

void TNumGrid::ReportRefusedCell(int32_t ACol, int32_t ARow, TRefusedCheck Check,
                                 const std::string& Reason, const std::string& Tail,
                                 TMsgDlgType Type) {
  auto same = [&](const TRefusedCell& c) {
    return c.Col == ACol && c.Row == ARow && c.Check == Check && c.Reason == Reason &&
           c.Tail == Tail;
  };
  const bool told = std::any_of(FRefusedCells.begin(), FRefusedCells.end(), same);
  if (FRecheck && told) return;
  if (!told) FRefusedCells.push_back({ACol, ARow, Check, Reason, Tail});
  // A form's grid names the form as it is named when the message is shown
  // (a cell refused as a model loads: once its components are numbered).
  if (auto* form = dynamic_cast<TFieldForm*>(Owner()))
    form->SayNamedBetween(Type, Reason, ", table " + Name() + ", row " + IntToStr(ARow) + Tail);
  else
    MessageDlg(Reason + CellPlace(ARow) + Tail, Type, {mbOK}, 0);
  zol::NoteRefusedValue();
}

void TNumGrid::ForgetRefusedCell(int32_t ACol, int32_t ARow, TRefusedCheck Check) {
  std::erase_if(FRefusedCells, [&](const TRefusedCell& c) {
    return c.Col == ACol && c.Row == ARow && c.Check == Check;
  });
}

bool TNumGrid::ColFormatLocked(int32_t ACol) const {
  if (ACol < 0 || ACol >= FColFormats.Count()) return false;
  return FColFormats.Get(ACol).find('!') != std::string::npos;
}

void TNumGrid::FocusOnCell(int32_t ACol, int32_t ARow) {
  if (CanFocus() && !Focused() && !(InplaceEditor() && InplaceEditor()->Focused())) SetFocus();
  if (ACol < FixedCols() || ARow < FixedRows() || ACol >= ColCount() || ARow >= RowCount()) return;
  if (ACol != Col() || ARow != Row()) FocusCell(ACol, ARow, true);
}

// ---- properties --------------------------------------------------------------------------

void TNumGrid::SetColumns(TNumColumns* Value) {
  EditingColumns = true;
  try {
    FColumns->Assign(Value);
    SetColCount(std::max(1, FColumns->Count()));
  } catch (...) {
    EditingColumns = false;
    throw;
  }
  EditingColumns = false;
  ApplyColWidths();
  InitCells();
  UpdateColumns();
}

void TNumGrid::SetHighLightSelect(bool Value) {
  if (Value == FHighLightSelect) return;
  FHighLightSelect = Value;
  Invalidate();
}

void TNumGrid::SetColStretchOptions(TColStretchOptions Value) {
  if (Value == FColStretchOptions) return;
  FColStretchOptions = Value;
  Invalidate();
}

void TNumGrid::SetTitleLineCount(int32_t Value) {
  FTitleLineCount = Value <= 0 ? 1 : Value;
  ApplyTitleRowHeights();
}

void TNumGrid::SetTitleFont(TFont* Value) {
  FTitleFont.Assign(Value);
  ForEachColumnHeld([this](TNumColumn* Col) { Col->Title()->SetFont(&FTitleFont); });
  ApplyTitleRowHeights();
}

void TNumGrid::ApplyTitleRowHeights() {
  if (FRowHeightsSizing) return;
  FRowHeightsSizing = true;
  try {
    for (int32_t r = 0; r < FixedRows(); ++r)
      SetRowHeights(r, FTitleLineCount * DefaultRowHeight());
  } catch (...) {
    FRowHeightsSizing = false;
    throw;
  }
  FRowHeightsSizing = false;
}

void TNumGrid::RowHeightsChanged() {
  TFieldControl<TStringGrid>::RowHeightsChanged();
  ApplyTitleRowHeights();
}

void TNumGrid::SetGridColWidth(int32_t ACol, int32_t Width) {
  bool was = FApplyingWidths;
  FApplyingWidths = true;
  try {
    SetColWidths(ACol, Width);
  } catch (...) {
    FApplyingWidths = was;
    throw;
  }
  FApplyingWidths = was;
}

void TNumGrid::ApplyColWidths() {
  for (int32_t i = 0; i < std::min(ColCount(), FColumns->Count()); ++i)
    SetGridColWidth(i, FColumns->Items(i)->Width());
}

void TNumGrid::ColWidthsChanged() {
  TFieldControl<TStringGrid>::ColWidthsChanged();
  if (FApplyingWidths || !FColumns) return;
  for (int32_t i = 0; i < std::min(ColCount(), FColumns->Count()); ++i) {
    TNumColumn* c = FColumns->Items(i);
    int32_t w = ColWidths(i);
    if (w != -1 && c->Visible() && c->Width() != w) c->SetWidth(w);
  }
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TNumGrid::FontChanged() {
  TFieldControl<TStringGrid>::FontChanged();
  if (!FColumns) return;
  // Every column takes the font, and the titles are set once, after the
  // last. A font changes no cell's value: unless other changes wait with
  // it, the rows are not checked again.
  const bool alone = FColumnUpdatesHeld == 0 && !FColumnUpdateWaiting;
  FFontOnlyUpdate = alone;
  // Nor is each column updated on its own: that would only repaint it and
  // set its width, which a font leaves as it is, again; the update released
  // after the last column repaints the grid.
  FColumns->BeginUpdate();
  try {
    ForEachColumnHeld([this](TNumColumn* Col) { Col->SetFont(Font()); });
  } catch (...) {
    FColumns->EndUpdate();
    FFontOnlyUpdate = false;
    throw;
  }
  FColumns->EndUpdate();
  FFontOnlyUpdate = false;
}

void TNumGrid::ChangeScale(int32_t M, int32_t D) {
  if (D == 0 || M == D) return;
  for (int32_t i = 0; i < FColumns->Count(); ++i) {
    TFont* f = FColumns->Items(i)->Title()->Font();
    f->SetHeight(static_cast<int32_t>(std::lround(double(f->Height()) * M / D)));
  }
}

void TNumGrid::Resize() {
  TFieldControl<TStringGrid>::Resize();
  if (FColStretchOptions.Contains(csoAutoStretch))
    FitGridColumns(this, FColStretchOptions.Contains(csoLastColOnly),
                   FColStretchOptions.Contains(csoAllowShrink));
}

void TNumGrid::SetUnitSystem(TUnitSystem Value) {
  // The table is checked once for all columns, and not at all when no
  // column changes (forms set the unit system at every load).
  bool changes = false;
  for (int32_t i = 0; i < FColumns->Count(); ++i) {
    TNumColumn* c = FColumns->Items(i);
    if (!c->UnitSystemSet || c->UnitSystem() != Value) changes = true;
  }
  if (!changes) return;
  BeginUpdate();
  try {
    for (int32_t i = 0; i < FColumns->Count(); ++i)
      FColumns->Items(i)->SetUnitSystem(Value);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TNumGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TFieldControl<TStringGrid>::Notification(AComponent, Operation);
  if (Operation != opRemove || !FColumns) return;
  for (int32_t i = 0; i < FColumns->Count(); ++i) {
    TNumColumn* c = FColumns->Items(i);
    if (c->PopupMenu() == AComponent) c->SetPopupMenu(nullptr);
  }
}

// ---- cell values ---------------------------------------------------------------------------

TNumColReading TNumColReading::Of(const TNumColumn& Col) {
  return {TNumTextInputs::Of(Col.FFormat), Col.Min(), Col.Max(), Col.AutoReformat()};
}

bool TNumColReading::Current(const TNumColumn& Col) const {
  return Inputs.Current(Col.FFormat) && Col.Min() == Min && Col.Max() == Max &&
         Col.AutoReformat() == AutoReformat;
}

bool TNumGrid::ColumnKeepsValues(const TNumColumn* Col) {
  return !Col->HasExprHook() && !Col->OnSetNumValue && !Col->OnGetNumtext &&
         Col->NumericType() != ntCurrency;
}

bool TNumGrid::DefaultCellValue(const TNumColumn* Col, const std::string& Text, Extended& Value) {
  const TNumColumn::TParsedDefault* d = Col->FParsedDefault.get();
  if (!d || !d->Parsed || Text != d->Text || !ColumnKeepsValues(Col) || !d->Reading.Current(*Col))
    return false;
  Value = d->Value;
  return true;
}

void TNumGrid::NoteDefaultValue(TNumColumn* Col, const std::string& Text, Extended Value) {
  TNumColumn::TParsedDefault* d = Col->FParsedDefault.get();
  if (!d || Text != d->Text || !ColumnKeepsValues(Col)) return;
  d->Value = Value;
  d->Reading = TNumColReading::Of(*Col);
  d->Parsed = true;
}

bool TNumGrid::KeptCellValue(int32_t ACol, int32_t ARow, Extended& Value) const {
  if (FKeptCols != ColCount() || FKeptRows != RowCount() || ACol < 0 || ACol >= FKeptCols ||
      ARow < 0 || ARow >= FKeptRows)
    return false;
  TKeptColumn& k = FKeptColumns[static_cast<size_t>(ACol)];
  if (ARow < k.First || !k.Cells) return false;
  TKeptCell& cell = k.Cells[static_cast<size_t>(ARow - k.First)];
  if (cell.Seen == NotKept || !KeptColumnCurrent(FColumns->Items(ACol), k)) return false;
  // Cells changed since this one was last looked at: the value holds while
  // the cell holds the text it was read from (with hooks excluded above, a
  // value depends on nothing else of the grid).
  if (cell.Seen != CellsVersion()) {
    if (Cells(ACol, ARow) != cell.Text) return false;
    cell.Seen = CellsVersion();
  }
  Value = cell.Value;
  return true;
}

void TNumGrid::ResetKeptValues() {
  FKeptCols = ColCount();
  FKeptRows = RowCount();
  FKeptColumns.clear();
  FKeptColumns.resize(static_cast<size_t>(FKeptCols));
  FKeptReadings.clear();
}

void TNumGrid::KeepCellValue(int32_t ACol, int32_t ARow, Extended Value, const std::string& Text) {
  TNumColumn* col = FColumns->Items(ACol);
  if (!ColumnKeepsValues(col) || ACol >= ColCount() || ARow >= RowCount() || ARow < FixedRows())
    return;
  if (FKeptCols != ColCount() || FKeptRows != RowCount()) ResetKeptValues();
  TKeptColumn& k = FKeptColumns[static_cast<size_t>(ACol)];
  if (!KeptColumnCurrent(col, k)) {
    // The column's values were read with other definitions: start it anew,
    // sharing the reading of another column that reads the same way.
    auto same = std::find_if(FKeptReadings.begin(), FKeptReadings.end(),
                             [col](const TKeptReading& R) { return R.Current(*col); });
    if (same == FKeptReadings.end()) {
      // Definitions that come and go (unit switches) would pile up: past a
      // few more than the columns, the grid starts anew.
      if (FKeptReadings.size() > static_cast<size_t>(FKeptCols) + 4) {
        ResetKeptValues();
        KeepCellValue(ACol, ARow, Value, Text);
        return;
      }
      FKeptReadings.push_back(TNumColReading::Of(*col));
      same = FKeptReadings.end() - 1;
    }
    k.Reading = static_cast<int32_t>(same - FKeptReadings.begin());
    k.First = FixedRows();
    k.Cells = std::make_unique<TKeptCell[]>(static_cast<size_t>(FKeptRows - k.First));
  }
  if (ARow < k.First) return;
  TKeptCell& cell = k.Cells[static_cast<size_t>(ARow - k.First)];
  cell.Value = Value;
  cell.Text = Text;
  cell.Seen = CellsVersion();
}

bool TNumGrid::GetCellValue(int32_t ACol, int32_t ARow, Extended& Value, bool Scaled) {
  TNumColumn* col = FColumns->Items(ACol);
  if (col->IsTextColumn()) {
    MessageDlg(Format("Column nr. %d is String column", {ACol}) + "\r\nin " + OwnerName(), mtError,
               {mbOK}, 0);
    FocusOnCell(ACol, ARow);
    return false;
  }
  if (Scaled && KeptCellValue(ACol, ARow, Value)) {
    AcceptedCell(ACol, ARow, rcValue);
    return true;
  }
  const uint64_t version = CellsVersion();
  std::string text = Cells(ACol, ARow);
  // A cell that still holds its column's default reads what the default
  // read: a loaded form checks every row of its tables, most of them default.
  if (Scaled && DefaultCellValue(col, text, Value)) {
    KeepCellValue(ACol, ARow, Value, text);
    AcceptedCell(ACol, ARow, rcValue);
    return true;
  }
  try {
    if (text.empty()) {
      Value = 0;
    } else {
      // Text that is no number is refused, not read as 0: the user keeps
      // what was typed and is told.
      Extended probe;
      if (!col->HasExprHook() && !TryStrToFloatAnyLocale(Trim(col->PlainNumberText(text)), probe))
        throw EConvertError("'" + text + "' is not a valid floating point value");
      col->ParseValue(ARow, text, Scaled, Value);
    }
    if (!col->HasExprHook() && Scaled && col->AutoReformat()) {
      // The column's format, unless it would round the number the cell holds.
      // A plain number with more digits than the format shows stays as it is.
      std::string shown = col->FormatValue(ARow, true, Value);
      if (shown != text && IsFloatDataType(col->DataType()) &&
          !col->ReadsBackAs(ARow, shown, Value))
        shown = IsPlainNumberText(text) ? text : col->FormatValueKeeping(ARow, Value);
      if (shown != text) SetCells(ACol, ARow, shown);
    }
    if (Scaled && CellsVersion() == version) {
      KeepCellValue(ACol, ARow, Value, text);
      NoteDefaultValue(col, text, Value);
    }
    AcceptedCell(ACol, ARow, rcValue);
    return true;
  } catch (EConvertError&) {
    ReportRefusedCell(ACol, ARow, rcValue, text + " is no valid numeric input.\r\nin ");
    FocusOnCell(ACol, ARow);
    return false;
  }
}

Extended TNumGrid::DValues(int32_t ACol, int32_t ARow) {
  if (ComponentState().Contains(csDesigning)) return 0;
  Extended v = 0;
  return GetCellValue(ACol, ARow, v, true) ? v : 0;
}

void TNumGrid::SetDValues(int32_t ACol, int32_t ARow, Extended Value) {
  if (std::isnan(Value)) Value = 0;
  SetCells(ACol, ARow, FColumns->Items(ACol)->FormatValueKeeping(ARow, Value));
}

Extended TNumGrid::CValues(int32_t ACol, int32_t ARow) {
  if (ComponentState().Contains(csDesigning)) return 0;
  Extended v = 0;
  return GetCellValue(ACol, ARow, v, false) ? v : 0;
}

void TNumGrid::CheckNumberCells() {
  Rechecking([this] {
    const int32_t n = std::min(ColCount(), FColumns ? FColumns->Count() : 0);
    for (int32_t c = 0; c < n; ++c) {
      TNumColumn* col = FColumns->Items(c);
      if (col->IsTextColumn() || col->HasExprHook()) continue;
      Extended kept;
      for (int32_t r = FixedRows(); r < RowCount(); ++r)
        if (!Cells(c, r).empty() && !KeptCellValue(c, r, kept)) CValues(c, r);
    }
  });
}

void TNumGrid::SetCValues(int32_t ACol, int32_t ARow, Extended Value) {
  if (std::isnan(Value)) Value = 0;
  SetCells(ACol, ARow, FColumns->Items(ACol)->FormatValue(ARow, false, Value));
}

int32_t TNumGrid::IntValues(int32_t ACol, int32_t ARow) {
  if (ComponentState().Contains(csDesigning)) return 0;
  return StrToIntDef(Trim(Cells(ACol, ARow)), 0);
}

void TNumGrid::SetIntValues(int32_t ACol, int32_t ARow, int32_t Value) {
  SetCells(ACol, ARow, IntToStr(Value));
}

double TNumGrid::ColSum(int32_t icol, int32_t startrow, int32_t endrow) {
  double sum = 0;
  for (int32_t r = startrow; r <= endrow; ++r)
    sum += static_cast<double>(DValues(icol, r));
  return sum;
}

void TNumGrid::GetColMinMax(int32_t icol, double& ColMin, double& ColMax, bool ResetColMinMax,
                            bool Scale) {
  if (ResetColMinMax) {
    ColMin = 1e20;
    ColMax = -1e20;
  }
  TNumColumn* col = ColumnOf(icol);
  if (!col || col->IsTextColumn()) return;
  for (int32_t r = FixedRows(); r < RowCount(); ++r) {
    double v = static_cast<double>(Scale ? DValues(icol, r) : CValues(icol, r));
    if (v < ColMin) ColMin = v;
    if (v > ColMax) ColMax = v;
  }
}

// ---- checks ----------------------------------------------------------------------------------

bool TNumGrid::CheckCell(int32_t ACol, int32_t ARow) {
  TNumColumn* col = ColumnOf(ACol);
  if (!col || col->IsTextColumn() || col->HasExprHook()) return true;
  Extended v = 0;
  return GetCellValue(ACol, ARow, v, true);
}

bool TNumGrid::CheckRow(int32_t ARow) {
  int32_t n = std::min(ColCount(), FColumns->Count());
  for (int32_t c = 0; c < n; ++c)
    if (!CheckCell(c, ARow)) return false;
  return true;
}

bool TNumGrid::CheckAllRows() {
  for (int32_t r = 1; r < RowCount(); ++r)
    if (!CheckRow(r)) return false;
  return true;
}

bool TNumGrid::CheckGrid() {
  if (CheckCell(Col(), Row())) return true;
  FocusOnCell(Col(), Row());
  return false;
}

void TNumGrid::UpdateColumns() {
  if (Updating() || !FColumns) return;
  if (FColumnUpdatesHeld > 0) {
    FColumnUpdateWaiting = true;
    return;
  }
  ResetTitles();
  // While the form that holds the grid is being built, the rows hold what
  // construction put there for a moment: Loaded sets them to their defaults
  // and checks them then, so checking them now would only be done again.
  FChecksDue = Loading();
  if (!FChecksDue && !FFontOnlyUpdate) {
    // The rows are checked again at every change of a column: what was
    // refused before is not told again.
    Rechecking([this] { return CheckAllRows(); });
  }
  Invalidate();
}

void TNumGrid::ForEachColumnHeld(const std::function<void(TNumColumn*)>& Fn) {
  HoldColumnUpdates();
  try {
    for (int32_t i = 0; i < FColumns->Count(); ++i)
      Fn(FColumns->Items(i));
  } catch (...) {
    ReleaseColumnUpdates();
    throw;
  }
  ReleaseColumnUpdates();
}

void TNumGrid::HoldColumnUpdates() {
  ++FColumnUpdatesHeld;
}

void TNumGrid::ReleaseColumnUpdates() {
  if (FColumnUpdatesHeld > 0) --FColumnUpdatesHeld;
  if (FColumnUpdatesHeld > 0 || !FColumnUpdateWaiting) return;
  FColumnUpdateWaiting = false;
  UpdateColumns();
}

void TNumGrid::BeginUpdate() {
  ++FUpdateCount;
}

void TNumGrid::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) UpdateColumns();
}

// ---- rows and columns ------------------------------------------------------------------------

void TNumGrid::ResetTitles() {
  // While the grid is updated the titles are set once, when the update ends
  // (EndUpdate updates the columns), not again for every column changed.
  if (FixedRows() < 1 || !FColumns || Updating()) return;
  // Nor while the grid is loading: Loaded sets them.
  if (Loading()) {
    FTitlesDue = true;
    return;
  }
  FTitlesDue = false;
  int32_t n = std::min(ColCount(), FColumns->Count());
  for (int32_t c = 0; c < n; ++c)
    SetCells(c, 0, FColumns->Items(c)->TitleString());
}

void TNumGrid::InitCells() {
  InitializingCells = true;
  // Each column set checks and formats every row of the grid again: the
  // rows are checked once, after the last column (a grid of many columns
  // would otherwise cost the square of its size).
  bool held = false;
  try {
    int32_t n = std::min(ColCount(), FColumns->Count());
    held = n > 0 && FColumns->UpdateCount() == 0;
    // The update ended below sets the titles, unless it ends inside another.
    if (!held || FUpdateCount > 0 || FColumnUpdatesHeld > 0) ResetTitles();
    if (held) BeginUpdate();
    for (int32_t c = 0; c < n; ++c)
      InitCol(c);
    if (held) {
      held = false;
      EndUpdate();
    }
  } catch (...) {
    if (held && FUpdateCount > 0) --FUpdateCount;
    InitializingCells = false;
    throw;
  }
  InitializingCells = false;
}

void TNumGrid::InitRow(int32_t ARow) {
  int32_t n = std::min(ColCount(), FColumns->Count());
  for (int32_t c = 0; c < n; ++c) {
    TNumColumn* col = FColumns->Items(c);
    // An expression column is initialised as InitCol does it: its default
    // number shown in display units.
    if (col->IsTextColumn())
      SetCells(c, ARow, col->DefaultStr());
    else
      SetCells(c, ARow, col->FormatValue(ARow, true, StrToFloatDefAnyLocale(col->DefaultStr(), 0)));
  }
  if (AfterInitRow) AfterInitRow(this, ARow);
}

void TNumGrid::InitCol(int32_t ACol) {
  TNumColumn* col = ColumnOf(ACol);
  if (!col) return;
  // While the grid loads, Loaded sets every column's cells to its default:
  // setting them for each column made or changed before would be undone.
  if (ACol < ColCount() && !Loading()) {
    // The default is read once for all rows, and formatted once unless the
    // text event may format it for each row its own way.
    const Extended number = col->IsTextColumn() ? 0 : StrToFloatDefAnyLocale(col->DefaultStr(), 0);
    const bool perRow = static_cast<bool>(col->OnGetNumtext);
    const std::string shown = col->IsTextColumn() ? col->DefaultStr()
                              : perRow            ? std::string()
                                                  : col->FormatValue(FixedRows(), true, number);
    // Worth keeping only where more than one row can take it.
    if (col->IsTextColumn() || perRow || RowCount() - FixedRows() < 2) {
      col->FParsedDefault.reset();
    } else {
      auto& d = col->FParsedDefault;
      if (!d) d = std::make_unique<TNumColumn::TParsedDefault>();
      if (d->Text != shown) {
        d->Text = shown;
        d->Parsed = false;
      }
    }
    for (int32_t r = FixedRows(); r < RowCount(); ++r) {
      if (!col->IsTextColumn() && perRow)
        SetCells(ACol, r, col->FormatValue(r, true, number));
      else
        SetCells(ACol, r, shown);
      SetObjects(ACol, r, nullptr);
    }
  }
  col->Changed(false);
}

void TNumGrid::InsCopyRow(int32_t AtRow) {
  for (int32_t c = 0; c < ColCount(); ++c)
    SetCells(c, AtRow, Cells(c, AtRow - 1));
}

void TNumGrid::InsertRow(int32_t AtRow) {
  if (RowCountFixed) return;
  AtRow = std::clamp(AtRow, FixedRows(), RowCount());
  SetRowCount(RowCount() + 1);
  for (int32_t r = RowCount() - 1; r > AtRow; --r)
    for (int32_t c = 0; c < ColCount(); ++c) {
      SetCells(c, r, Cells(c, r - 1));
      SetObjects(c, r, Objects(c, r - 1));
    }
  SetRow(AtRow);
  if (!Updating()) InitRow(AtRow);
  if (InsertCopyRow && AtRow > FixedRows()) InsCopyRow(AtRow);
  if (OnNewRow) OnNewRow(this, AtRow);
}

void TNumGrid::ClearRow(int32_t ARow) {
  for (int32_t c = FixedCols(); c < ColCount(); ++c)
    SetCells(c, ARow, "");
}

void TNumGrid::DeleteARow(int32_t ARow) {
  if (RowCountFixed || RowCount() <= FixedRows()) return;
  // The title rows are never deleted.
  if (ARow < FixedRows() || ARow >= RowCount()) return;
  if (ConfirmDelete && MessageDlg("Delete Row ?", mtConfirmation, mbOKCancel, 0) != mrOk) return;
  int32_t oldRow = Row();
  if (BeforeDeleteRow) BeforeDeleteRow(this, ARow);
  if (RowCount() - FixedRows() > 1) {
    DeleteRow(ARow);
    if (AfterDeleteRow) AfterDeleteRow(this, ARow);
  } else if (ClearLastDelRow) {
    ClearRow(ARow);
  }
  if (oldRow < RowCount() && oldRow != Row()) SetRow(oldRow);
  if (Options().Contains(goAlwaysShowEditor)) ShowEditor();
}

void TNumGrid::MoveRow(int32_t FromIndex, int32_t ToIndex) {
  TFieldControl<TStringGrid>::MoveRow(FromIndex, ToIndex);
}

void TNumGrid::MoveColumn(int32_t FromIndex, int32_t ToIndex) {
  TFieldControl<TStringGrid>::MoveColumn(FromIndex, ToIndex);
}

void TNumGrid::InsertCol(int32_t ACol) {
  ACol = std::clamp(ACol, 0, FColumns->Count());
  EditingColumns = true;
  try {
    FColumns->Insert(ACol);
    int32_t oldCols = ColCount();
    SetColCount(FColumns->Count());
    // The cells follow their definitions: the new last grid column moves to ACol.
    if (ColCount() > oldCols) TFieldControl<TStringGrid>::MoveColumn(ColCount() - 1, ACol);
  } catch (...) {
    EditingColumns = false;
    throw;
  }
  EditingColumns = false;
  while (FColFormats.Count() < ColCount())
    FColFormats.Add("");
  InitCol(ACol);
  ApplyColWidths();
  UpdateColumns();
}

void TNumGrid::SizeChanged(int32_t OldColCount, int32_t OldRowCount) {
  TFieldControl<TStringGrid>::SizeChanged(OldColCount, OldRowCount);
  if (EditingColumns || !FColumns) return;
  ResizingNumGrid = true;
  // The definitions report their changes once, below: one report per new
  // column would check the whole table once per column.
  FColumns->BeginUpdate();
  try {
    while (FColumns->Count() < ColCount())
      FColumns->Add();
    while (FColumns->Count() > ColCount())
      FColumns->Delete(FColumns->Count() - 1);
    for (int32_t r = std::max(OldRowCount, FixedRows()); r < RowCount(); ++r)
      InitRow(r);
    for (int32_t c = OldColCount; c < ColCount(); ++c)
      InitCol(c);
  } catch (...) {
    FColumns->EndUpdate();
    ResizingNumGrid = false;
    throw;
  }
  FColumns->EndUpdate();
  try {
    ApplyColWidths();
    ResetTitles();
    UpdateColumns();
  } catch (...) {
    ResizingNumGrid = false;
    throw;
  }
  ResizingNumGrid = false;
}

// ---- check boxes -----------------------------------------------------------------------------

bool TNumGrid::StringCheckedStatus(const std::string& Text) {
  std::string t = UpperCase(Trim(Text));
  return t == "TRUE" || t == "1" || t == "X" || (!t.empty() && t[0] == 'Y');
}

bool TNumGrid::CheckedStatus(int32_t ACol, int32_t ARow) {
  return StringCheckedStatus(Cells(ACol, ARow));
}

void TNumGrid::SetCheckedStatus(int32_t ACol, int32_t ARow, bool Checked) {
  TNumColumn* col = ColumnOf(ACol);
  if (col && col->CheckBoxCol()) SetCells(ACol, ARow, Checked ? "TRUE" : "FALSE");
}

void TNumGrid::ToggleCheckedStatus(int32_t ACol, int32_t ARow) {
  TNumColumn* col = ColumnOf(ACol);
  if (col && col->CheckBoxCol()) SetCheckedStatus(ACol, ARow, !CheckedStatus(ACol, ARow));
}

// ---- cell change events ----------------------------------------------------------------------

void TNumGrid::DoCellChange(int32_t OldCol, int32_t OldRow) {
  if (OldCol == Col() && OldRow == Row()) return;
  DoCellTxtChange(OldCol, OldRow);
  if (OnCellChange) OnCellChange(this, Col(), Row(), OldCol, OldRow);
  OldCelltxt = Cells(Col(), Row());
}

void TNumGrid::DoCellTxtChange(int32_t ACol, int32_t ARow) {
  if (Cells(ACol, ARow) != OldCelltxt && OnCellTxtChange)
    OnCellTxtChange(this, ACol, ARow, OldCelltxt);
}

// ---- editing ----------------------------------------------------------------------------------

bool TNumGrid::SelectCell(int32_t ACol, int32_t ARow) {
  TNumColumn* col = ColumnOf(ACol);
  if (col && col->CheckBoxCol())
    SetOptions(Options() - TGridOptions{goEditing});
  else
    SetOptions(DesignSaveOptions);
  return TFieldControl<TStringGrid>::SelectCell(ACol, ARow);
}

bool TNumGrid::CanEditShow() {
  TNumColumn* col = ColumnOf(Col());
  return TFieldControl<TStringGrid>::CanEditShow() && !ColFormatLocked(Col()) &&
         Options().Contains(goEditing) && !(col && col->CheckBoxCol());
}

bool TNumGrid::CanEditModify() {
  TNumColumn* col = ColumnOf(Col());
  return !ColFormatLocked(Col()) && !(col && col->ReadOnly());
}

int32_t TNumGrid::GetEditLimit() {
  TNumColumn* col = ColumnOf(Col());
  if (col && col->IsTextColumn() && col->Max() > 0)
    return static_cast<int32_t>(std::llround(static_cast<double>(col->Max())));
  return 0;
}

void TNumGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  int32_t oldCol = Col(), oldRow = Row();
  if (Key == VK_DELETE) DeleteARow(Row());
  if (Key == VK_TAB || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN ||
      Key == VK_INSERT) {
    if (!CheckGrid()) {
      Key = 0;
      return;
    }
  }
  if (Key == VK_INSERT) InsertRow(Row());
  if (Key == VK_DOWN && Row() == RowCount() - 1 && AutoAddRow && Options().Contains(goEditing)) {
    InsertRow(RowCount());
    SetEditorMode(true);
  }
  TFieldControl<TStringGrid>::KeyDown(Key, Shift);
  DoCellChange(oldCol, oldRow);
}

void TNumGrid::KeyPress(char32_t& Key) {
  TNumColumn* col = ColumnOf(Col());
  bool toPlatform = true;
  if (!col) {
    // a column without definition: the platform's handling alone
  } else if (col->ReadOnly()) {
    Key = 0;
  } else if (col->CheckBoxCol()) {
    if (Key == ' ' && Row() >= FixedRows()) {
      ToggleCheckedStatus(Col(), Row());
      Key = 0;
    }
  } else if (col->IsTextColumn() || col->HasExprHook()) {
    // ";" separates the cells of a stored row.
    if (Key == ';') Key = 0;
  } else if (Key == 0x16) { // Ctrl+V
    if (AllowPaste) {
      PasteFromClipboard();
      Key = 0;
    }
  } else if (Key == 0x03) { // Ctrl+C
    if (CopyToClipboard()) Key = 0;
    toPlatform = false;
  } else if (!IsNumericKey(Key)) {
    Key = 0;
  } else if (Key == '\r' && !CheckGrid()) {
    Key = 0;
  }
  if (Key && toPlatform) TFieldControl<TStringGrid>::KeyPress(Key);
  DoCellTxtChange(Col(), Row());
}

void TNumGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  int32_t oldCol = Col(), oldRow = Row();
  Pasting_or_Copying = false;
  FClickToggled = {-1, -1};
  if (!CheckGrid()) return;
  if (Button != mbLeft) {
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= 0 && cell.Y >= 0) {
      cell.X = std::max(cell.X, FixedCols());
      cell.Y = std::max(cell.Y, FixedRows());
      if (cell.X != Col() || cell.Y != Row()) FocusCell(cell.X, cell.Y, true);
      if (CanFocus() && !Focused()) SetFocus();
    }
  }
  TFieldControl<TStringGrid>::MouseDown(Button, Shift, X, Y);
  TNumColumn* cur = ColumnOf(Col());
  if (cur && (cur->CheckBoxCol() || cur->ReadOnly())) {
    SetOptions(Options() - TGridOptions{goEditing});
    HideEditor();
  } else {
    SetOptions(DesignSaveOptions);
  }
  if (DesignSaveOptions.Contains(goEditing)) {
    TGridCoord cell = MouseCoord(X, Y);
    TNumColumn* hit = ColumnOf(cell.X);
    if (cell.X >= FixedCols() && cell.Y >= FixedRows() && hit && hit->CheckBoxCol() &&
        !hit->ReadOnly()) {
      ToggleCheckedStatus(cell.X, cell.Y);
      FClickToggled = cell;
    }
  }
  DoCellChange(oldCol, oldRow);
}

void TNumGrid::DoEnter() {
  OldCelltxt = Cells(Col(), Row());
  TFieldControl<TStringGrid>::DoEnter();
}

void TNumGrid::DoExit() {
  // Leaving is refused while the current cell is invalid (the check has
  // taken the focus back).
  if (!CheckGrid()) return;
  DoCellTxtChange(Col(), Row());
  TFieldControl<TStringGrid>::DoExit();
}

bool TNumGrid::TakeTypedInput() {
  if (!CheckGrid()) return false;
  DoCellTxtChange(Col(), Row());
  // Taken: leaving the cell later reports only what is typed after this.
  OldCelltxt = Cells(Col(), Row());
  return true;
}

// ---- painting -----------------------------------------------------------------------------------

void TNumGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) {
  TNumColumn* col = ColumnOf(ACol);
  if (!col) {
    TFieldControl<TStringGrid>::DrawCell(ACol, ARow, ARect, AState);
    return;
  }
  TCanvas* cv = Canvas();
  if (ARow < FixedRows()) {
    TNumColTitle* title = col->Title();
    cv->SetFont(const_cast<TFont*>(&title->ShownFont()));
    cv->Brush()->SetColor(title->Color());
    cv->Brush()->SetStyle(bsSolid);
    int32_t th = cv->TextHeight("Wg");
    int32_t m = static_cast<int32_t>(std::lround((DefaultRowHeight() - th) / 3.0));
    TRect r = ARect;
    std::string text = Cells(ACol, ARow);
    size_t from = 0;
    while (true) {
      size_t at = text.find('\n', from);
      std::string line = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (OnGetCellText) OnGetCellText(this, ACol, ARow, line);
      DrawCellTextAligned(cv, r, 2, m, line, title->Alignment());
      if (at == std::string::npos) break;
      from = at + 1;
      r.Top += th + m;
    }
  } else {
    cv->SetFont(const_cast<TFont*>(&col->ShownFont()));
    cv->Brush()->SetStyle(bsSolid);
    if (ACol >= FixedCols()) {
      cv->Brush()->SetColor(Color());
      if (FHighLightSelect && AState.Contains(gdSelected) &&
          (!AState.Contains(gdFocused) ||
           !(Options() * TGridOptions{goDrawFocusSelected, goRowSelect}).Empty())) {
        cv->Brush()->SetColor(clHighlight);
        cv->Font()->SetColor(clHighlightText);
      }
      cv->FillRect(ARect);
    }
    if (col->CheckBoxCol()) {
      cv->Brush()->SetColor(RGB(224, 224, 224));
      cv->FillRect(ARect);
      TBitmap* img = CheckedStatus(ACol, ARow) ? NumGridCheckedImage() : NumGridUncheckedImage();
      cv->Draw((ARect.Left + ARect.Right - img->Width()) / 2,
               (ARect.Top + ARect.Bottom - img->Height()) / 2, img);
    } else {
      std::string text = Cells(ACol, ARow);
      if (OnGetCellText) OnGetCellText(this, ACol, ARow, text);
      DrawCellTextAligned(cv, ARect, 2, 2, text, col->Alignment());
    }
  }
  // The platform grid's own drawing event (not its default text).
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ---- field interface ------------------------------------------------------------------------

std::string_view TNumGrid::TCopyValue::Cell(int32_t ACol, int32_t ARow) const {
  const size_t i =
      static_cast<size_t>(ARow) * static_cast<size_t>(Cols) + static_cast<size_t>(ACol);
  const size_t from = i == 0 ? 0 : Ends[i - 1];
  return std::string_view(Texts).substr(from, Ends[i] - from);
}

void TNumGrid::SetCopyValue() {
  auto copy = std::make_unique<TCopyValue>();
  copy->Rows = RowCount();
  copy->Cols = ColCount();
  copy->Ends.reserve(static_cast<size_t>(copy->Rows) * static_cast<size_t>(copy->Cols));
  for (int32_t r = 0; r < copy->Rows; ++r)
    for (int32_t c = 0; c < copy->Cols; ++c) {
      copy->Texts += Cells(c, r);
      copy->Ends.push_back(copy->Texts.size());
    }
  copy->Texts.shrink_to_fit();
  FCopy = std::move(copy);
}

void TNumGrid::RestoreCopyValue() {
  if (!FCopy || FCopy->Rows == 0) return;
  const TCopyValue& copy = *FCopy;
  SetRowCount(copy.Rows);
  SetColCount(std::max<int32_t>(1, copy.Cols));
  for (int32_t r = 0; r < RowCount() && r < copy.Rows; ++r)
    for (int32_t c = 0; c < ColCount(); ++c) {
      SetCells(c, r, c < copy.Cols ? std::string(copy.Cell(c, r)) : std::string());
      SetObjects(c, r, nullptr);
    }
}

bool TNumGrid::HasChanged() {
  if (!FCopy || FCopy->Rows != RowCount() || FCopy->Cols != ColCount()) return true;
  for (int32_t r = 0; r < RowCount(); ++r)
    for (int32_t c = 0; c < ColCount(); ++c)
      if (Cells(c, r) != FCopy->Cell(c, r)) return true;
  return false;
}

bool TNumGrid::OkChanges() {
  if (!CheckAllRows()) return false;
  if (HasChanged()) ChangedAfterOK = true;
  return true;
}

std::string TNumGrid::GetIDstring() {
  return IDstringOf(false);
}

std::string TNumGrid::GetValueText() {
  std::string s;
  for (int32_t r = 0; r < RowCount(); ++r) {
    if (r > 0) s += "; ";
    s += "Row" + IntToStr(r) + ":";
    std::vector<std::string> cells = Rows(r);
    for (size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) s += ";";
      s += cells[c];
    }
    if (zol::Utf8Length(s) > 120) {
      s += "...";
      break;
    }
  }
  return StringReplace(s, "\r\n", " ", {rfReplaceAll});
}

void TNumGrid::Assign(TPersistent* Source) {
  auto* g = dynamic_cast<TNumGrid*>(Source);
  if (!g) {
    TFieldControl<TStringGrid>::Assign(Source);
    return;
  }
  if (g == this) return;
  SetRowCount(g->RowCount());
  SetColCount(g->ColCount());
  for (int32_t r = 0; r < RowCount(); ++r)
    for (int32_t c = 0; c < ColCount(); ++c)
      SetCells(c, r, g->Cells(c, r));
  CheckAllRows();
}

ZOL_REGISTER_CLASS(TNumGrid, TStringGrid)
