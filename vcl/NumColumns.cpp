// Column definitions of the numeric grid: their titles, the conversion of one
// cell between text and value, and what each property setter sets off in the
// grid (a refresh re-checks and re-formats the table; an item change lets
// the collection pass the column's width and title on to the grid).
//
// Assign copies the look and the number format of a column, not its default
// text, its reformatting switch, its tag, its unit-system state or its
// events: those belong to the form that set the column up.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/SysUtils.h"
#include "vcl/NumGrid.h"
#include "vcl/QZUTIL32.h"

namespace {

// Different, with NaN different from everything.
bool Differs(Extended a, Extended b) {
  return !(a == b);
}

// A text reads back as the value it was written for when the two agree to
// this relative amount (15 significant digits and the unit factors' rounding).
constexpr Extended KeptRelTol = 1e-13L;

// A font with the look From has after taking Value (TFont::Assign), the
// same object as Last when that look is Last's; Last becomes it.
std::shared_ptr<const TFont> LookOf(const TFont* From, TFont* Value,
                                    std::shared_ptr<const TFont>* Last) {
  auto f = std::make_shared<TFont>();
  if (From) f->Assign(const_cast<TFont*>(From));
  f->Assign(Value);
  if (Last && *Last && (*Last)->PixelsPerInch() == f->PixelsPerInch() && (*Last)->SameAs(*f))
    return *Last;
  if (Last) *Last = f;
  return f;
}

const std::shared_ptr<const TFont>& NewFontLook() {
  static const std::shared_ptr<const TFont> look = std::make_shared<TFont>();
  return look;
}

} // namespace

// ---- fonts ----------------------------------------------------------------------------

TNumColFont::TNumColFont() : FShared(NewFontLook()) {}

TFont* TNumColFont::Own(const TNotifyEvent& OnChange) {
  if (!FOwn) {
    auto f = std::make_unique<TFont>();
    f->Assign(const_cast<TFont*>(FShared.get()));
    f->OnChange = OnChange;
    FOwn = std::move(f);
    FShared.reset();
  }
  return FOwn.get();
}

bool TNumColFont::Take(TFont* Value, std::shared_ptr<const TFont>* Last) {
  if (FOwn) {
    FOwn->Assign(Value);
    return false;
  }
  // A font of the same resolution takes Value's look as it is: the shared
  // look stays, or becomes the grid's last one, without a font made.
  if (Value && Value->PixelsPerInch() == FShared->PixelsPerInch()) {
    if (FShared->SameAs(*Value)) return false;
    if (Last && *Last && (*Last)->PixelsPerInch() == Value->PixelsPerInch() &&
        (*Last)->SameAs(*Value)) {
      FShared = *Last;
      return true;
    }
  }
  std::shared_ptr<const TFont> next = LookOf(FShared.get(), Value, Last);
  const bool changed = !next->SameAs(*FShared);
  FShared = std::move(next);
  return changed;
}

void TNumColFont::Detach() {
  if (FOwn) FOwn->OnChange = nullptr;
}

// ---- title --------------------------------------------------------------------------

TNumColTitle::TNumColTitle(TNumColumn* Column) : FColumn(Column) {
  // The grid's title font, else the column's (as shown: asking the column
  // for its font would give it one of its own).
  TNumGrid* g = FColumn ? FColumn->Grid() : nullptr;
  TFont* from = g ? g->TitleFont() : FColumn ? const_cast<TFont*>(&FColumn->ShownFont()) : nullptr;
  FFont.Take(from, g ? &g->FTitleLook : nullptr);
  FAlignment = taCenter;
  FCaption = DefaultCaption();
}

TColor TNumColTitle::DefaultColor() const {
  TNumGrid* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->FixedColor() : clBtnFace;
}

TFont* TNumColTitle::DefaultFont() const {
  TNumGrid* g = FColumn ? FColumn->Grid() : nullptr;
  if (g) return g->TitleFont();
  return FColumn ? FColumn->Font() : nullptr;
}

std::string TNumColTitle::DefaultCaption() const {
  TNumGrid* g = FColumn ? FColumn->Grid() : nullptr;
  int32_t lines = g ? g->TitleLineCount() : 1;
  int32_t index = FColumn ? FColumn->Index() : 0;
  // Written in place: every column made gets one.
  const std::string col = std::to_string(index);
  std::string s;
  s.reserve(static_cast<size_t>(std::max(lines, 1)) * (col.size() + 12));
  for (int32_t i = 1; i <= lines; ++i) {
    if (i > 1) s += "\r\n";
    s.append("Title ").append(col).append(",").append(std::to_string(i));
  }
  return s;
}

void TNumColTitle::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (TNumGrid* g = FColumn ? FColumn->Grid() : nullptr) g->ResetTitles();
}

void TNumColTitle::SetFont(TFont* Value) {
  TNumGrid* g = FColumn ? FColumn->Grid() : nullptr;
  if (FFont.Take(Value, g ? &g->FTitleLook : nullptr)) FontChanged();
  if (FColumn) FColumn->Refresh();
}

void TNumColTitle::SetColor(TColor Value) {
  if (Value != FColor) FColor = Value;
  if (FColumn) {
    FColumn->Changed(false);
    FColumn->Refresh();
  }
}

void TNumColTitle::SetAlignment(TAlignment Value) {
  if (Value != FAlignment) FAlignment = Value;
  if (FColumn) {
    FColumn->Changed(false);
    FColumn->Refresh();
  }
}

void TNumColTitle::FontChanged() {
  if (!FColumn) return;
  FColumn->Changed(true);
  FColumn->Refresh();
}

void TNumColTitle::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TNumColTitle*>(Source)) {
    if (t == this) return;
    SetAlignment(t->Alignment());
    SetColor(t->Color());
    SetCaption(t->Caption());
    SetFont(const_cast<TFont*>(&t->ShownFont()));
    return;
  }
  TPersistent::Assign(Source);
}

// ---- column ---------------------------------------------------------------------------

TNumColumn::TNumColumn(TNumColumns* Collection) : FCollection(Collection) {
  if (FCollection) FCollection->FItems.push_back(this);
  TNumGrid* g = Grid();
  if (g) FFont.Take(g->Font(), &g->FColumnLook);
  FTitle = CreateTitle();
  if (g) {
    FWidth = g->DefaultColWidth();
    g->InitCol(Index());
  }
}

TNumColumn::~TNumColumn() {
  FDestroying = true;
  FFont.Detach();
}

std::unique_ptr<TNumColTitle> TNumColumn::CreateTitle() {
  auto t = std::make_unique<TNumColTitle>(this);
  t->FColor = t->DefaultColor();
  return t;
}

const std::string& TNumColumn::NoText() {
  static const std::string none;
  return none;
}

void TNumColumn::SetText(std::string TTexts::*Member, const std::string& Value) {
  if (!FTexts) {
    if (Value.empty()) return;
    FTexts = std::make_unique<TTexts>();
  }
  (*FTexts).*Member = Value;
}

int32_t TNumColumn::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

void TNumColumn::SetIndex(int32_t Value) {
  if (!FCollection) return;
  int32_t cur = Index();
  if (cur < 0 || cur == Value || Value < 0 || Value >= FCollection->Count()) return;
  auto& items = FCollection->FItems;
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

TNumGrid* TNumColumn::Grid() const {
  return FCollection ? FCollection->Grid() : nullptr;
}

void TNumColumn::Changed(bool AllItems) {
  if (FDestroying || !FCollection || FCollection->FUpdateCount > 0) return;
  FCollection->Update(AllItems ? nullptr : this);
}

void TNumColumn::Refresh() {
  if (TNumGrid* g = Grid()) g->UpdateColumns();
}

void TNumColumn::FontChanged() {
  Changed(false);
  Refresh();
}

Extended TNumColumn::UnitFactor() const {
  return FFormat.NumericType == ntParType ? ParTypeFactors[FFormat.ParType][FFormat.UnitSystem]
                                          : 1.0L;
}

Extended TNumColumn::Scale() const {
  return FFormat.ScaleFactor();
}

TNumValueFormat TNumColumn::ValueFormat(bool Scaled) const {
  return {FFormat, Scaled};
}

// ---- setters ----------------------------------------------------------------------------

void TNumColumn::SetAlignment(TAlignment Value) {
  if (Value != FAlignment) {
    FAlignment = Value;
    Refresh();
  }
  Changed(false);
}

void TNumColumn::SetColor(TColor Value) {
  if (Value != FColor) {
    FColor = Value;
    Refresh();
  }
  Changed(false);
}

void TNumColumn::SetFont(TFont* Value) {
  TNumGrid* g = Grid();
  if (FFont.Take(Value, g ? &g->FColumnLook : nullptr)) FontChanged();
  Changed(false);
}

void TNumColumn::SetImeMode(TImeMode Value) {
  if (Value != FImeMode) {
    FImeMode = Value;
    Refresh();
  }
  Changed(false);
}

void TNumColumn::SetImeName(const TImeName& Value) {
  if (Value != ImeName()) {
    SetText(&TTexts::ImeName, Value);
    Refresh();
  }
  Changed(false);
}

void TNumColumn::SetPopupMenu(TPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value)
    if (TNumGrid* g = Grid()) Value->FreeNotification(g);
}

void TNumColumn::SetReadOnly(bool Value) {
  if (Value != FReadOnly) FReadOnly = Value;
  Changed(false);
}

void TNumColumn::SetTitle(TNumColTitle* Value) {
  if (Value) FTitle->Assign(Value);
  Refresh();
}

void TNumColumn::SetWidth(int32_t Value) {
  if (Value == -1) return;
  FWidth = Value;
  Changed(false);
  Refresh();
}

void TNumColumn::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed(false);
  if (TNumGrid* g = Grid()) g->Invalidate();
}

void TNumColumn::SetDecimals(uint16_t Value) {
  if (Value == FFormat.Decimals) return;
  FFormat.Decimals = IsFloatDataType(FFormat.DataType) ? Value : 0;
  Refresh();
  Changed(false);
}

void TNumColumn::SetDigits(uint16_t Value) {
  if (Value == FFormat.Digits) return;
  FFormat.Digits = Value;
  Refresh();
  Changed(false);
}

void TNumColumn::SetMax(Extended Value) {
  if (!Differs(Value, FMax)) return;
  FMax = Value;
  if (std::isnan(FMax) || FMax < FMin) FMax = FMin;
  Changed(false);
}

void TNumColumn::SetMin(Extended Value) {
  if (!Differs(Value, FMin)) return;
  FMin = Value;
  if (!(FMin <= FMax)) FMin = FMax;
  Changed(false);
}

void TNumColumn::SetDataType(TDataType Value) {
  if (Value == FFormat.DataType) return;
  FFormat.DataType = Value;
  if (Value != dtExtended) FFormat.ParType = ptNone;
  if (!IsFloatDataType(Value)) {
    FFormat.NumericType = ntGeneral;
    FFormat.Decimals = 0;
  }
  Refresh();
  Changed(false);
}

void TNumColumn::SetNumericType(TNumericType Value) {
  if (Value == FFormat.NumericType) return;
  FFormat.NumericType = IsFloatDataType(FFormat.DataType) ? Value : ntGeneral;
  if (FFormat.NumericType != ntParType) FFormat.ParType = ptNone;
  Refresh();
  Changed(false);
}

void TNumColumn::SetParType(TParType Value) {
  if (Value == FFormat.ParType) return;
  FFormat.TakeParType(Value);
  Refresh();
  Changed(false);
}

void TNumColumn::SetCustomScale(Extended Value) {
  if (!Differs(Value, FFormat.Scale.CustomScale) || !(std::fabs(Value) > 1e-14L)) return;
  FFormat.Scale.CustomScale = Value;
  Refresh();
  Changed(false);
}

void TNumColumn::SetScaleOffset(Extended Value) {
  if (!Differs(Value, FFormat.Scale.ScaleOffset)) return;
  FFormat.Scale.ScaleOffset = Value;
  Refresh();
  Changed(false);
}

void TNumColumn::SetCustomFormat(const std::string& Value) {
  if (Value == FFormat.CustomFormat) return;
  FFormat.CustomFormat = Value;
  Refresh();
  Changed(true);
}

void TNumColumn::SetCustomUnitStr(const std::string& Value) {
  if (Value == CustomUnitStr()) return;
  SetText(&TTexts::CustomUnitStr, Value);
  if (TNumGrid* g = Grid()) g->ResetTitles();
}

void TNumColumn::SetTrimZeroes(bool Value) {
  if (Value == FFormat.TrimZeroes) return;
  FFormat.TrimZeroes = Value;
  Refresh();
  Changed(false);
}

void TNumColumn::SetStringCol(bool Value) {
  // A check-box column is always a text column: its marks are no numbers
  // (an older stored table, whose column formats name no text column, must
  // not turn it into a numeric one).
  if (FCheckBoxCol) Value = true;
  if (Value == FStringCol) return;
  FStringCol = Value;
  if (TNumGrid* g = Grid()) g->InitCol(Index());
}

void TNumColumn::SetCheckBoxCol(bool Value) {
  if (Value == FCheckBoxCol) return;
  FCheckBoxCol = Value;
  if (Value) FStringCol = true;
  if (TNumGrid* g = Grid()) g->InitCol(Index());
}

void TNumColumn::SetDefaultStr(const std::string& Value) {
  if (FStringCol)
    SetText(&TTexts::DefaultStr, Value);
  else
    SetText(&TTexts::DefaultStr,
            FormatNumValue(StrToFloatDefAnyLocale(Value, 0), ValueFormat(false)));
}

void TNumColumn::SetUnitSystem(TUnitSystem Value) {
  // Every form sets its columns' unit system at each load: the same one
  // again changes nothing, so the cells keep their texts.
  if (UnitSystemSet && Value == FFormat.UnitSystem) return;
  TNumGrid* g = Grid();
  if (FStringCol || HasExprHook() || !UnitSystemSet || !g) {
    FFormat.UnitSystem = Value;
    if (OnUnitSystemChange) OnUnitSystemChange(this);
  } else {
    // Keep what every cell means: its SI value, shown in the new units
    // with every digit the old text held.
    int32_t col = Index();
    std::vector<Extended> si;
    for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r) {
      Extended v = 0;
      ParseValue(r, g->Cells(col, r), true, v);
      si.push_back(v);
    }
    FFormat.UnitSystem = Value;
    if (OnUnitSystemChange) OnUnitSystemChange(this);
    for (int32_t r = g->FixedRows(), i = 0; r < g->RowCount() && i < int32_t(si.size()); ++r, ++i)
      g->SetCells(col, r, FormatValueKeeping(r, si[i]));
  }
  UnitSystemSet = true;
  Changed(false);
}

// ---- values ----------------------------------------------------------------------------

std::string TNumColumn::UnitString() const {
  if (!CustomUnitStr().empty()) return CustomUnitStr();
  return ParTypeUnits[FFormat.ParType][FFormat.UnitSystem];
}

std::string TNumColumn::TitleString() {
  return Trim(FTitle->Caption() + "\r\n" + UnitString());
}

void TNumColumn::FormatValue(int32_t ARow, bool Scaled, std::string& NumText, Extended Value) {
  NumText = FormatNumValue(Value, ValueFormat(Scaled));
  if (OnGetNumtext) OnGetNumtext(this, ARow, Value, FFormat.ScaledValue(Value), NumText);
}

std::string TNumColumn::FormatValue(int32_t ARow, bool Scaled, Extended Value) {
  std::string s;
  FormatValue(ARow, Scaled, s, Value);
  return s;
}

bool TNumColumn::ReadsBackAs(int32_t ARow, const std::string& Text, Extended Value) {
  // A text that is no number came from the form's own text event: it stands.
  Extended back = 0;
  if (!TryStrToFloatAnyLocale(Trim(PlainNumberText(Text)), back)) return true;
  ParseValue(ARow, Text, true, back);
  return std::fabs(back - Value) <= KeptRelTol * std::max(std::fabs(back), std::fabs(Value));
}

std::string TNumColumn::FormatValueKeeping(int32_t ARow, Extended Value) {
  std::string s = FormatValue(ARow, true, Value);
  if (!IsFloatDataType(FFormat.DataType) || FStringCol || HasExprHook() || !std::isfinite(Value) ||
      ReadsBackAs(ARow, s, Value))
    return s;
  // The number shown, d = (ScaleOffset + v / CustomScale) / F, in the
  // platform's shortest 15-digit form.
  Extended d =
      FFormat.Scale.ScaleOffset +
      (std::fabs(FFormat.Scale.CustomScale) > 1e-14L ? Value / FFormat.Scale.CustomScale : Value);
  d /= UnitFactor();
  std::string full = FloatToStrF(d, ffGeneral, 15, 0, NumFormatSettings);
  if (OnGetNumtext) OnGetNumtext(this, ARow, Value, FFormat.ScaledValue(Value), full);
  return full;
}

std::string TNumColumn::PlainNumberText(const std::string& Text) const {
  if (FFormat.NumericType != ntNumber && FFormat.NumericType != ntCurrency) return Text;
  const TFormatSettings& fs = NumFormatSettings;
  std::string t = Text;
  if (FFormat.NumericType == ntCurrency && !fs.CurrencyString.empty())
    t = StringReplace(t, fs.CurrencyString, "", {rfReplaceAll});
  std::string kept;
  for (char ch : t)
    if (ch != ' ' && !(ch == fs.ThousandSeparator && ch != fs.DecimalSeparator)) kept += ch;
  // Negative amounts: "(1234.50)", "-1234.50" or "1234.50-".
  bool negative = false;
  if (kept.size() >= 2 && kept.front() == '(' && kept.back() == ')') {
    negative = true;
    kept = kept.substr(1, kept.size() - 2);
  }
  if (!kept.empty() && kept.back() == '-') {
    negative = !negative;
    kept.pop_back();
  }
  return negative ? "-" + kept : kept;
}

void TNumColumn::ParseValue(int32_t ARow, const std::string& RawText, bool Scaled,
                            Extended& Value) {
  const std::string NumText = HasExprHook() ? RawText : PlainNumberText(RawText);
  if (HasExprHook()) {
    std::string t = Trim(NumText);
    bool scale = Scaled;
    if (t.empty()) {
      Value = 0;
      scale = false;
    } else if (!TryStrToFloatAnyLocale(t, Value)) {
      Value = 0;
      TNumGrid* g = Grid();
      // While the table is being filled a formula is not evaluated yet.
      if (g && !g->Updating()) {
        std::unique_ptr<TQZParser> parser(new TQZParser(g));
        parser->SetIDstring(FTitle->Caption() + " expression in " + g->Name());
        parser->OnCheckVariable = OnExprCheckVariable;
        parser->SetExpression(t);
        Value = parser->Value();
      }
    }
    if (scale) Value = FFormat.DisplayToSI(Value);
  } else if (Scaled) {
    Value = FFormat.ParseToSI(NumText);
  } else {
    Value = StrToFloatAnyLocale(NumText);
  }
  if (!(FMax - FMin <= 1e-14L)) {
    if (std::isnan(Value) || Value < FMin)
      Value = FMin;
    else if (Value > FMax)
      Value = FMax;
  }
  if (OnSetNumValue) OnSetNumValue(this, ARow, RawText, Value);
}

Extended TNumColumn::DValues(int32_t ARow) {
  TNumGrid* g = Grid();
  if (!g || g->ComponentState().Contains(csDesigning)) return 0;
  Extended v = 0;
  return g->GetCellValue(Index(), ARow, v, true) ? v : 0;
}

void TNumColumn::SetDValues(int32_t ARow, Extended Value) {
  if (std::isnan(Value)) Value = 0;
  if (TNumGrid* g = Grid()) g->SetCells(Index(), ARow, FormatValueKeeping(ARow, Value));
}

int32_t TNumColumn::IntValues(int32_t ARow) {
  TNumGrid* g = Grid();
  if (!g || g->ComponentState().Contains(csDesigning)) return 0;
  return StrToIntDef(Trim(g->Cells(Index(), ARow)), 0);
}

void TNumColumn::SetIntValues(int32_t ARow, int32_t Value) {
  if (TNumGrid* g = Grid()) g->SetCells(Index(), ARow, IntToStr(Value));
}

void TNumColumn::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TNumColumn*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  if (FCollection) FCollection->BeginUpdate();
  try {
    SetColor(s->Color());
    SetWidth(s->Width());
    SetFont(const_cast<TFont*>(&s->ShownFont()));
    SetImeMode(s->ImeMode());
    SetImeName(s->ImeName());
    SetAlignment(s->Alignment());
    SetReadOnly(s->ReadOnly());
    SetTitle(s->Title());
    SetPopupMenu(s->PopupMenu());
    FVisible = s->FVisible;
    FFormat = s->FFormat;
    FMax = s->FMax;
    FMin = s->FMin;
    SetText(&TTexts::CustomUnitStr, s->CustomUnitStr());
    FStringCol = s->FStringCol;
    FCheckBoxCol = s->FCheckBoxCol;
    FValidate = s->FValidate;
  } catch (...) {
    if (FCollection) FCollection->EndUpdate();
    throw;
  }
  if (FCollection) FCollection->EndUpdate();
  // The changes were held back while updating: the grid takes them now.
  Changed(false);
  Refresh();
}

// ---- collection ----------------------------------------------------------------------------

TNumColumns::TNumColumns(TNumGrid* Grid) : FGrid(Grid) {}

TNumColumns::~TNumColumns() {
  ++FUpdateCount; // nothing is reported while the items go
  while (!FItems.empty()) {
    TNumColumn* c = FItems.back();
    FItems.pop_back();
    c->FCollection = nullptr;
    delete c;
  }
}

TNumColumn* TNumColumns::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FItems[Index];
}

void TNumColumns::SetItems(int32_t Index, TNumColumn* Value) {
  Items(Index)->Assign(Value);
}

int32_t TNumColumns::IndexOf(const TNumColumn* Item) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[i] == Item) return i;
  return -1;
}

TNumColumn* TNumColumns::Add() {
  size_t n = FItems.size();
  TNumColumn* c = nullptr;
  try {
    c = new TNumColumn(this);
  } catch (...) {
    // The item had added itself before its construction failed.
    if (FItems.size() > n) FItems.resize(n);
    throw;
  }
  Changed();
  return c;
}

TNumColumn* TNumColumns::Insert(int32_t Index) {
  TNumColumn* c = Add();
  c->SetIndex(Index);
  return c;
}

void TNumColumns::Delete(int32_t Index) {
  TNumColumn* c = Items(Index);
  FItems.erase(FItems.begin() + Index);
  c->FCollection = nullptr;
  delete c;
  Changed();
}

void TNumColumns::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) {
    TNumColumn* c = FItems.back();
    FItems.pop_back();
    c->FCollection = nullptr;
    delete c;
  }
  EndUpdate();
}

void TNumColumns::BeginUpdate() {
  ++FUpdateCount;
}

void TNumColumns::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TNumColumns::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TNumColumns::Update(TNumColumn* Item) {
  if (!Item || !FGrid) return;
  FGrid->BeginUpdate();
  try {
    FGrid->ResetTitles();
    int32_t i = Item->Index();
    FGrid->InvalidateCol(i);
    if (i >= 0 && i < FGrid->ColCount()) FGrid->SetGridColWidth(i, Item->Width());
  } catch (...) {
    FGrid->EndUpdate();
    throw;
  }
  FGrid->EndUpdate();
}

void TNumColumns::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TNumColumns*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (s == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int32_t i = 0; i < s->Count(); ++i)
      Add()->Assign(s->Items(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
