#include "vcl/NumEdit.h"
#include "platform/KindCast.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/Forms.h"
#include "platform/MessageEcho.h"
#include "vcl/FldForm.h"
#include "vcl/Moneycnv.h"
#include "vcl/QZUTIL32.h"

using zol::Utf8Length;
using zol::Utf8Sub;

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}

// The text as code points, for the key rules that index characters.
std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size())
    out += NextUtf8(s, i);
  return out;
}

bool IsPlainNumber(const std::string& s) {
  Extended v;
  return TryStrToFloatAnyLocale(Trim(s), v);
}

// A number too large for the SI value once converted (a huge number in a
// large unit) is no valid input; the commit reports it as such.
Extended FiniteOrConvertError(Extended v) {
  if (std::isinf(v)) throw EConvertError("Value out of range");
  return v;
}

} // namespace

// ---- TCustomNumEdit ---------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  OldColor = CurrentFont().Color();
  OldTNIColor = Color();
  DoubleBuffered = !ComponentState().Contains(csDesigning);
  SetWidth(85);
  SetMaxLength(12);
  AutoSelect = true;
  SetText("0");
  if (FMakeHeld) {
    FMakeHeld = false;
    FTextHeld = 1;
    FTextPending = true;
    return;
  }
  FormatText();
}

thread_local bool TCustomNumEdit::FMakeHeld = false;

bool TCustomNumEdit::ExprInputActive() const {
  return static_cast<bool>(OnExprCheckVariable) && !FInhibitExprCheckVar;
}

std::string TCustomNumEdit::ExprIDstring() {
  return std::string();
}

Extended TCustomNumEdit::Scale() const {
  return FFormat.ScaleFactor();
}

// ---- value ------------------------------------------------------------------------

Extended TCustomNumEdit::ReadValue() {
  // The handler adjusts what is read, never what is stored: a field holding
  // no value (NaN) may read as another one and still hold none.
  Extended v = FValue;
  if (OnGetNumValue) OnGetNumValue(this, v);
  return v;
}

Extended TCustomNumEdit::GetFValue() {
  return ReadValue();
}

void TCustomNumEdit::ReadPlainText() {
  // The reading trims blanks itself.
  FPlainText.Ok = TryStrToDoubleAnyLocale(Text(), FPlainText.D);
  FPlainText.DRead = true;
  FPlainText.Stamp = TextStamp();
  FPlainText.Separator = FormatSettings.DecimalSeparator;
  FPlainText.Valid = true;
}

bool TCustomNumEdit::PlainTextNumber(double& d) {
  if (!PlainTextCurrent() || !FPlainText.DRead) ReadPlainText();
  d = FPlainText.D;
  return FPlainText.Ok;
}

bool TCustomNumEdit::PlainText() {
  if (!PlainTextCurrent()) ReadPlainText();
  return FPlainText.Ok;
}

namespace {

// Digits with an optional sign, decimal part (either separator) and
// exponent: what formatting a finite value gives, and a text that the
// reading of any locale takes as a plain number.
bool IsFormattedPlainNumber(std::string_view s) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      ++i;
    return i > from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

} // namespace

void TCustomNumEdit::NoteFormattedPlainText() {
  if (PlainTextCurrent() || !IsFormattedPlainNumber(Text())) return;
  FPlainText.Ok = true;
  FPlainText.DRead = false;
  FPlainText.Stamp = TextStamp();
  FPlainText.Separator = FormatSettings.DecimalSeparator;
  FPlainText.Valid = true;
}

bool TCustomNumEdit::TextIsPlainNumber() {
  const char sep = FormatSettings.DecimalSeparator;
  const uint64_t stamp = TextStamp();
  if (!FPlainExtended.Valid || FPlainExtended.Separator != sep || FPlainExtended.Stamp != stamp) {
    FPlainExtended.Ok = IsPlainNumber(Text());
    FPlainExtended.Stamp = stamp;
    FPlainExtended.Separator = sep;
    FPlainExtended.Valid = true;
  }
  return FPlainExtended.Ok;
}

Extended TCustomNumEdit::UpdatedValue() {
  double d;
  if (ExprInputActive()) {
    if (PlainText()) {
      // While the user types, a plain number counts as typed; one outside
      // the range is left to the commit, which refuses it.
      if (Focused() && PlainTextNumber(d)) {
        Extended v = FFormat.DisplayToSI(d);
        if (!FValidate || (v >= FMin && v <= FMax)) StoreValue(v);
      }
    } else {
      UpdateValue(false);
    }
  } else {
    // Whether the text is a plain number, so that the next reading takes
    // the fast path.
    PlainText();
  }
  return ReadValue();
}

Extended TCustomNumEdit::GetUpdatedValue() {
  UpdateValue(false);
  return GetFValue();
}

void TCustomNumEdit::ReleaseText() {
  if (FTextHeld > 0) --FTextHeld;
  if (FTextHeld == 0 && FTextPending) {
    FTextPending = false;
    FormatText();
  }
}

void TCustomNumEdit::SetValue(Extended x) {
  bool change;
  if (std::isnan(x))
    change = true;
  else
    change = (std::isnan(FValue) || x != FValue) && Valid(x);
  if (change) {
    StoreValue(x);
    FormatText();
  }
  // An expression the user typed stays visible while the value is unchanged.
  if (!ExprInputActive() || TextIsPlainNumber()) FormatText();
}

TNumValueFormat TCustomNumEdit::ValueFormat(bool Scaled) const {
  return {FFormat, Scaled};
}

std::string TCustomNumEdit::GetValueString(Extended AValue) {
  // Formatted every time unless kept.
  if (!KeepsTextOf(AValue)) {
    std::string s = FormatNumValueFS(AValue, ValueFormat(true), NumFormatSettings);
    if (OnGetNumText) OnGetNumText(this, AValue, FFormat.ScaledValue(AValue), s);
    return s;
  }
  if (KeptText().Holds(AValue, FFormat)) return KeptText().Text;
  // The newest text moves to the second place either way; the entry that
  // takes the first place is a changed one for FShown.
  const uint64_t gen = KeptText().Gen;
  FKeptNewest ^= 1;
  TKeptText& k = KeptText();
  k.Gen = gen + 1;
  if (k.Holds(AValue, FFormat)) return k.Text;
  k.Text = FormatNumValueFS(AValue, ValueFormat(true), NumFormatSettings);
  k.Value = AValue;
  k.Inputs = TNumTextInputs::Of(FFormat);
  k.Set = true;
  return k.Text;
}

bool TCustomNumEdit::CancelInFocus() const {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form || !form->Visible()) return false;
  auto* b = dynamic_cast<TButton*>(form->ActiveControl());
  if (!b || b->ModalResult != mrCancel) return false;
  // A plain form's Cancel button sits on the form; a field form's is its
  // Cancelbtn, which sits on the bottom panel.
  if (b->Parent() == form) return true;
  return b->Owner() == form && SameText(b->Name(), "Cancelbtn");
}

bool TCustomNumEdit::Valid(Extended AValue) {
  // A value inside the range passes whatever has the focus.
  if (!OnRangeValidate && AValue >= FMin && AValue <= FMax) return true;
  if (CancelInFocus()) return true;
  if (!FValidate) return true;
  std::string msg;
  if (OnRangeValidate) OnRangeValidate(this, AValue, FMin, FMax, msg);
  if (msg.empty() && (AValue < FMin || AValue > FMax || std::isnan(AValue))) {
    std::string owner = Owner() && !Owner()->Name().empty() ? Owner()->Name() : "(no name)";
    msg =
        Format("Value of %s (=%s), form %s must be between %s and %s",
               {Name(), GetValueString(AValue), owner, GetValueString(FMin), GetValueString(FMax)});
  }
  if (msg.empty()) return true;
  // The form named in the message is the owner's class-like name
  // ("Comprform"): a stored value refused as the form reads adds the
  // component it belongs to, as its load numbers it, on a line of its own.
  if (TFieldForm* form = TFieldForm::BeingRead())
    form->SayNamedBetween(mtError, msg + "\r\nin ", "");
  else
    MessageDlg(msg, mtError, TMsgDlgButtons{mbOK}, 0);
  zol::NoteRefusedValue();
  if (!ComponentState().Contains(csDesigning)) {
    SelectAll();
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->Visible()) form->SetFocus();
  }
  return false;
}

void TCustomNumEdit::RefocusAfterError() {
  if (Visible() && Enabled() && !ComponentState().Contains(csDesigning)) {
    SelectAll();
    SetFocus();
  }
}

void TCustomNumEdit::ConvertError(const std::string& text) {
  MessageDlg("'" + text + "' is no valid numeric input.", mtError, TMsgDlgButtons{mbOK}, 0);
  zol::NoteRefusedValue();
  RefocusAfterError();
}

void TCustomNumEdit::SetTextIfDiffers(const std::string& s) {
  if (s != Text()) SetText(s);
}

bool TCustomNumEdit::UpdateValue(bool Exiting) {
  const std::string text = Text();
  try {
    if (ExprInputActive()) return ExprUpdateValue(text);
    return PlainUpdateValue(text, Exiting);
  } catch (EConvertError&) {
    ConvertError(text);
    return false;
  }
}

bool TCustomNumEdit::PlainUpdateValue(const std::string& text, bool Exiting) {
  const char sep = NumFormatSettings.DecimalSeparator;
  const bool currency = FFormat.NumericType == ntCurrency;
  int sign = 1;
  std::string kept;
  for (char ch : text) {
    if (currency && (ch == '(' || ch == '-')) {
      sign = -1;
      continue;
    }
    if (ch == '+' || ch == '-' || (ch >= '0' && ch <= '9') || ch == sep ||
        (!currency && (ch == 'E' || ch == 'e')))
      kept += ch;
  }
  kept = Trim(kept);
  if (!Changing) SetTextIfDiffers(kept);

  Extended value;
  if (!kept.empty()) {
    Extended x = ParseParValue(kept, FFormat.NumericType, FFormat.ParType, FFormat.UnitSystem);
    value =
        FiniteOrConvertError((x - FFormat.Scale.ScaleOffset) * (sign * FFormat.Scale.CustomScale));
  } else if (FAllowEmpty && FClearIsNaN) {
    value = kNaN;
  } else {
    value = 0;
    if (!Changing && !FAllowEmpty) SetTextIfDiffers("0");
  }
  if (OnSetNumValue) OnSetNumValue(this, kept, value);

  if (!std::isnan(value) && !Valid(value)) {
    IsValid = false;
    RefocusAfterError();
    return false;
  }
  IsValid = true;
  StoreValue(value);
  if (!Changing) {
    if (!Text().empty()) FormatText();
    SetSelStart(1000);
    if (Exiting) FFocused = false;
    Invalidate();
  }
  return true;
}

bool TCustomNumEdit::ExprUpdateValue(const std::string& text) {
  IsValid = true;
  const std::string t = Trim(text);
  Extended value = 0;
  bool numeric = false;
  if (t.empty()) {
    if (FAllowEmpty && FClearIsNaN)
      value = kNaN;
    else
      numeric = true;
  } else if (TryStrToFloatAnyLocale(t, value)) {
    numeric = true;
  } else if (Changing) {
    // An expression is evaluated when it is committed, not while it is typed:
    // the stored value stands meanwhile.
    return true;
  } else {
    std::unique_ptr<TQZParser> parser(new TQZParser(this));
    parser->SetIDstring(ExprIDstring());
    parser->OnCheckVariable = OnExprCheckVariable;
    parser->SetExpression(t);
    value = parser->Value();
  }
  if (!t.empty() || numeric) value = FiniteOrConvertError(FFormat.DisplayToSI(value));

  // Numbers and expression results alike must lie in the range; a refused
  // one leaves the stored value as it was.
  if (!std::isnan(value) && !Valid(value)) {
    IsValid = false;
    RefocusAfterError();
    return false;
  }
  if (OnSetNumValue) OnSetNumValue(this, text, value);
  StoreValue(value);
  if ((!t.empty() || !FAllowEmpty) && numeric && !Changing) {
    FormatText();
    FFocused = false;
    Invalidate();
  }
  return true;
}

bool TCustomNumEdit::TextIsFormatted() {
  const TKeptText& k = KeptText();
  return FShown.Valid && FShown.Stamp == TextStamp() && FShown.Gen == k.Gen &&
         KeepsTextOf(FValue) && MaxLength() == FShown.MaxLength &&
         CurrentFont().Color() == (FValue < 0 ? FNegColor : OldColor) && k.Holds(FValue, FFormat);
}

void TCustomNumEdit::FormatText() {
  if (Changing) return;
  if (FTextHeld > 0) {
    FTextPending = true;
    return;
  }
  if (TextIsFormatted()) return;
  FShown.Valid = false;
  int32_t ml = FFormat.Digits;
  if (IsFloatDataType(FFormat.DataType)) {
    if (FFormat.NumericType == ntGeneral || FFormat.NumericType == ntExponent) {
      ml = FFormat.Digits + FFormat.Decimals + 3;
    } else if (FFormat.NumericType == ntParType) {
      std::string fmt =
          ParTypeFormatString(FFormat.ParType, FFormat.UnitSystem, FFormat.CustomFormat);
      if (fmt.find_first_of("Ee") != std::string::npos) ml = FFormat.Digits + FFormat.Decimals + 3;
    }
  }
  SetMaxLength(ml);
  if (std::isnan(FValue)) {
    SetTextIfDiffers("");
    return;
  }
  SetTextIfDiffers(GetValueString(FValue));
  // Every field is read at a calculation's start: the first reading of a
  // number the field formatted itself needs no parse to know it is one.
  if (KeepsTextOf(FValue)) NoteFormattedPlainText();
  // A field that keeps its colour needs no font of its own for it.
  if (const TColor c = FValue < 0 ? FNegColor : OldColor; CurrentFont().Color() != c) {
    FSettingColor = true;
    Font()->SetColor(c);
    FSettingColor = false;
  }
  // The kept text is the one shown only for the values that GetValueString
  // keeps.
  if (const TKeptText& k = KeptText();
      KeepsTextOf(FValue) && k.Set && k.Value == FValue && Text() == k.Text) {
    FShown.Valid = true;
    FShown.Stamp = TextStamp();
    FShown.Gen = k.Gen;
    FShown.MaxLength = MaxLength();
  }
}

void TCustomNumEdit::ClampToDataType() {
  Extended v = FValue;
  ClampToDataTypeRange(FFormat.DataType, FMin, FMax, v);
  StoreValue(v);
}

void TCustomNumEdit::Clear() {
  StoreValue(FClearIsNaN ? kNaN : 0);
  if (FAllowEmpty)
    SetTextIfDiffers("");
  else
    FormatText();
}

std::string TCustomNumEdit::AsMoneyStr() {
  try {
    std::string amount = Text();
    return MoneyToWords(amount);
  } catch (...) {
    return "ERROR";
  }
}

namespace {
// The committed value when it lies in [lo, hi], else 0.
template <typename T> T CommittedAs(TCustomNumEdit* e, Extended lo, Extended hi, bool round) {
  if (!e->UpdateValue(false)) return 0;
  Extended v = e->GetFValue();
  if (!(v >= lo && v <= hi)) return 0;
  return static_cast<T>(round ? std::nearbyint(v) : v);
}
} // namespace

uint8_t TCustomNumEdit::AsByte() {
  return CommittedAs<uint8_t>(this, DataTypeMin[dtByte], DataTypeMax[dtByte], true);
}
double TCustomNumEdit::AsDouble() {
  return CommittedAs<double>(this, DataTypeMin[dtDouble], DataTypeMax[dtDouble], false);
}
int32_t TCustomNumEdit::AsInteger() {
  return CommittedAs<int32_t>(this, DataTypeMin[dtInteger], DataTypeMax[dtInteger], true);
}
int32_t TCustomNumEdit::AsLongint() {
  return CommittedAs<int32_t>(this, DataTypeMin[dtInteger], DataTypeMax[dtInteger], true);
}
int8_t TCustomNumEdit::AsShortInt() {
  return CommittedAs<int8_t>(this, DataTypeMin[dtShortint], DataTypeMax[dtShortint], true);
}
float TCustomNumEdit::AsSingle() {
  return CommittedAs<float>(this, DataTypeMin[dtSingle], DataTypeMax[dtSingle], false);
}
uint16_t TCustomNumEdit::AsWord() {
  return CommittedAs<uint16_t>(this, DataTypeMin[dtWord], DataTypeMax[dtWord], true);
}

// ---- property setters -----------------------------------------------------------

void TCustomNumEdit::SetParType(TParType Value) {
  if (Value == FFormat.ParType) return;
  FFormat.TakeParType(Value);
  FormatText();
  if (OnParTypeChange) OnParTypeChange(this);
}

void TCustomNumEdit::SetUnitSystem(TUnitSystem Value) {
  FFormat.UnitSystem = Value;
  std::string t = Trim(Text());
  if ((!t.empty() && IsPlainNumber(t)) || !ExprInputActive()) FormatText();
  if (OnUnitSystemChange) OnUnitSystemChange(this);
}

void TCustomNumEdit::SetCustomScale(Extended Value) {
  if (Value == FFormat.Scale.CustomScale || !(std::abs(Value) > 1e-14L)) return;
  FFormat.Scale.CustomScale = Value;
  FormatText();
}

void TCustomNumEdit::SetScaleOffset(Extended Value) {
  if (Value == FFormat.Scale.ScaleOffset) return;
  FFormat.Scale.ScaleOffset = Value;
  FormatText();
}

void TCustomNumEdit::SetCustomFormat(const std::string& Value) {
  if (Value == FFormat.CustomFormat) return;
  FFormat.CustomFormat = Value;
  FormatText();
}

void TCustomNumEdit::SetTrimZeroes(bool Value) {
  if (Value == FFormat.TrimZeroes) return;
  FFormat.TrimZeroes = Value;
  FormatText();
}

void TCustomNumEdit::SetAllowEmpty(bool Value) {
  if (Value == FAllowEmpty) return;
  FAllowEmpty = Value;
  FormatText();
}

void TCustomNumEdit::SetDataType(TDataType Value) {
  if (Value == FFormat.DataType) return;
  FFormat.DataType = Value;
  if (Value != dtExtended) SetParType(ptNone);
  if (!IsFloatDataType(Value)) {
    SetNumericType(ntGeneral);
    SetDecimals(0);
  }
  ClampToDataType();
  FormatText();
}

uint16_t TCustomNumEdit::Decimals() const {
  if (FFormat.NumericType == ntParType)
    return static_cast<uint16_t>(ParTypeFormatDecimals(FFormat.ParType, FFormat.UnitSystem,
                                                       FFormat.CustomFormat, NumFormatSettings));
  return static_cast<uint16_t>(FFormat.Decimals);
}

namespace {
// Whether the kept text of a field with this format stays its value's text
// when digits or decimals change: a floating value in its unit table's
// format does not depend on them.
bool TextIgnoresPrecision(const TNumFormat& Format, bool KeptSet, const TNumTextInputs& Kept) {
  return IsFloatDataType(Format.DataType) && Format.NumericType == ntParType && KeptSet &&
         Kept.Current(Format);
}
} // namespace

void TCustomNumEdit::SetDecimals(uint16_t Value) {
  if (Value == FFormat.Decimals) return;
  const bool keep = TextIgnoresPrecision(FFormat, KeptText().Set, KeptText().Inputs);
  const bool keepPrev = TextIgnoresPrecision(FFormat, KeptPrev().Set, KeptPrev().Inputs);
  FFormat.Decimals = IsFloatDataType(FFormat.DataType) ? Value : 0;
  if (keep) KeptText().Inputs.Format.Decimals = FFormat.Decimals;
  if (keepPrev) KeptPrev().Inputs.Format.Decimals = FFormat.Decimals;
  FormatText();
}

void TCustomNumEdit::SetDigits(uint16_t Value) {
  if (Value == FFormat.Digits) return;
  const bool keep = TextIgnoresPrecision(FFormat, KeptText().Set, KeptText().Inputs);
  const bool keepPrev = TextIgnoresPrecision(FFormat, KeptPrev().Set, KeptPrev().Inputs);
  FFormat.Digits = Value;
  if (keep) KeptText().Inputs.Format.Digits = Value;
  if (keepPrev) KeptPrev().Inputs.Format.Digits = Value;
  SetMaxLength(Value);
  FormatText();
}

void TCustomNumEdit::SetMax(Extended Value) {
  if (Value == FMax) return;
  FMax = Value;
  ClampToDataType();
  if (!(FMax >= FMin)) FMax = FMin;
  if (FValue > FMax || std::isnan(FValue)) StoreValue(FMax);
  FormatText();
}

void TCustomNumEdit::SetMin(Extended Value) {
  if (Value == FMin) return;
  FMin = Value;
  ClampToDataType();
  if (!(FMin <= FMax)) FMin = FMax;
  if (FValue < FMin || std::isnan(FValue)) StoreValue(FMin);
  FormatText();
}

void TCustomNumEdit::SetNegativeColor(TColor Value) {
  FNegColor = Value;
  FormatText();
}

void TCustomNumEdit::SetNumericType(TNumericType Value) {
  if (Value == FFormat.NumericType) return;
  if (IsFloatDataType(FFormat.DataType)) {
    FFormat.NumericType = Value;
    FormatText();
  } else {
    FFormat.NumericType = ntGeneral;
  }
  if (FFormat.NumericType != ntParType) SetParType(ptNone);
}

void TCustomNumEdit::SetValidate(bool Value) {
  FValidate = Value;
  if (Value && !(FValue >= FMin && FValue <= FMax)) {
    StoreValue(FMin);
    FormatText();
  }
}

void TCustomNumEdit::SetReadOnlyFontColor(TColor Value) {
  FReadOnlyFontColor = Value;
  Invalidate();
}

void TCustomNumEdit::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

// ---- keys, focus and painting ----------------------------------------------------------

bool TCustomNumEdit::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_RETURN && FTabOnEnterKey) return true;
  return TCustomEdit::WantsKey(Key, Shift);
}

void TCustomNumEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  const uint16_t key = Key;
  TCustomEdit::KeyDown(Key, Shift);
  if (key == VK_UP || key == VK_DOWN)
    if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, key == VK_DOWN, true);
  Invalidate();
}

void TCustomNumEdit::Refuse(char32_t& Key) {
  zol::Beep();
  Key = 0;
}

void TCustomNumEdit::KeyPress(char32_t& Key) {
  const char32_t sep = static_cast<unsigned char>(NumFormatSettings.DecimalSeparator);
  Invalidate();
  if (Key == '\r') {
    if (FTabOnEnterKey) {
      if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
      Key = 0;
      return;
    }
    TCustomEdit::KeyPress(Key);
    return;
  }
  if (Key == 0x1B) { // Escape
    Undo();
    SelectAll();
    Key = 0;
    return;
  }
  if (Key == 0x03 || Key == 0x18) { // Ctrl+C, Ctrl+X
    TCustomEdit::KeyPress(Key);
    return;
  }
  if (ExprInputActive()) {
    TCustomEdit::KeyPress(Key);
    return;
  }
  if (Key == 0x16) { // Ctrl+V
    PasteNumber();
    Key = 0;
    return;
  }
  const bool integer = !IsFloatDataType(FFormat.DataType);
  const bool accepted = Key == 0x08 || Key == '+' || Key == '-' || IsDigit(Key) ||
                        (!integer && (Key == 'E' || Key == 'e' || Key == sep));
  if (!accepted) Key = 0;
  TCustomEdit::KeyPress(Key);
  if (Key == 0) return;
  switch (FFormat.NumericType) {
  case ntGeneral:
  case ntExponent:
  case ntParType:
    GeneralKeyPress(Key);
    break;
  default:
    FixedKeyPress(Key);
    break;
  }
}

bool TCustomNumEdit::GeneralKeyPress(char32_t& Key) {
  const char32_t sep = static_cast<unsigned char>(NumFormatSettings.DecimalSeparator);
  if (Key == 'e') Key = 'E';
  const std::u32string t = CodePoints(Text());
  const int32_t n = static_cast<int32_t>(t.size());
  const int32_t c = SelStart();
  int32_t e = 0;
  for (int32_t i = 0; i < n; ++i)
    if (t[i] == 'E' || t[i] == 'e') {
      e = i + 1;
      break;
    }
  auto at = [&](int32_t i) -> char32_t { return i >= 0 && i < n ? t[i] : 0; };
  const bool hasSep = t.find(sep) != std::u32string::npos;
  const bool sign = at(c) == '+' || at(c) == '-';

  if (Key == '+' || Key == '-' || IsDigit(Key) || Key == 'E' || Key == sep) {
    const bool refuse = (Key == sep && hasSep) || (Key == 'E' && e > 0) ||
                        (Key == '-' && c > 0 && e == 0) || (Key == '+' && e == 0) ||
                        (Key == '-' && e > 0 && e != c && c > 0) || (e > 0 && c < n && sign) ||
                        (Key == '+' && e > 0 && e != c) || (Key == 'E' && !IsDigit(at(c - 1)));
    if (refuse) {
      Refuse(Key);
      return false;
    }
  } else if (Key == 0x08 && e > 0 && e == c && sign) {
    Refuse(Key);
    return false;
  }
  return true;
}

bool TCustomNumEdit::FixedKeyPress(char32_t& Key) {
  const char32_t sep = static_cast<unsigned char>(NumFormatSettings.DecimalSeparator);
  const int32_t d = Decimals();
  const int32_t m = MaxLength();
  auto sepPos = [&](const std::u32string& t) {
    size_t p = t.find(sep);
    return p == std::u32string::npos ? 0 : static_cast<int32_t>(p) + 1;
  };

  // A selection goes first; one that holds the separator takes the decimals
  // with it.
  if (SelLength() > 0) {
    const std::u32string t = CodePoints(Text());
    const int32_t c = SelStart(), len = SelLength(), s = sepPos(t);
    if (s > 0 && c + 1 <= s && s <= c + len) SetSelection(c, static_cast<int32_t>(t.size()));
    SetSelText("");
    // Deleting the selection was the backspace's whole work.
    if (Key == 0x08) {
      Key = 0;
      return true;
    }
  }

  // Thousands separators and currency signs leave the text.
  {
    const std::u32string t = CodePoints(Text());
    std::string kept;
    int32_t caret = SelStart(), removedBefore = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(t.size()); ++i) {
      if (t[i] == '-' || IsDigit(t[i]) || t[i] == sep)
        AppendUtf8(kept, t[i]);
      else if (i < caret)
        ++removedBefore;
    }
    if (kept != Text()) ReplaceText(kept, caret - removedBefore);
  }

  const std::u32string t = CodePoints(Text());
  const int32_t n = static_cast<int32_t>(t.size());
  const int32_t c = SelStart();
  const int32_t s = sepPos(t);

  if (Key == 0x08) {
    if (s == c && n > s && n > m - d) Refuse(Key);
    return Key != 0;
  }
  if (Key == sep && (d == 0 || s > 0 || (c < n - d && d < n))) {
    Refuse(Key);
    return false;
  }
  if (Key == '-' && c != 0) {
    Refuse(Key);
    return false;
  }
  const bool intFull = (s > 0 && s >= m - d && s > c) ||
                       (IsDigit(Key) && d > 0 && c <= m - d && n >= m - d - 1 && s == 0);
  if (intFull) {
    if (IsDigit(Key) && s == 0 && c == m - d - 1)
      Key = sep;
    else
      Refuse(Key);
    return Key != 0;
  }
  const int32_t x =
      ParTypeExponentLength(FFormat.ParType, FFormat.UnitSystem, FFormat.CustomFormat);
  const bool decFull = s >= 1 && n - s >= d && n - x - s >= d;
  if (decFull && c >= s) {
    Refuse(Key);
    return false;
  }
  return true;
}

void TCustomNumEdit::PasteNumber() {
  const std::string before = Text();
  const Extended oldValue = FValue;
  auto undo = [&] {
    SetText(before);
    StoreValue(oldValue);
    zol::Beep();
  };
  try {
    PasteFromClipboard();
    Extended v = FiniteOrConvertError(FFormat.ParseToSI(Text()));
    // A pasted number outside the range is refused like a typed one.
    if (!Valid(v)) {
      SetText(before);
      StoreValue(oldValue);
      return;
    }
    StoreValue(v);
    FormatText();
    if (static_cast<int32_t>(Utf8Length(Text())) > MaxLength()) undo();
  } catch (Exception&) {
    undo();
  }
}

void TCustomNumEdit::DoEnter() {
  if (!AutoSelect) SetSelStart(0);
  FFocused = true;
  TCustomEdit::DoEnter();
  Invalidate();
}

void TCustomNumEdit::DoExit() {
  UpdateValue(true);
  TCustomEdit::DoExit();
  Invalidate();
}

bool TCustomNumEdit::TakeTypedInput() {
  try {
    return UpdateValue(false);
  } catch (const Exception& e) {
    // Said here: a click that goes on would otherwise meet it unexplained.
    MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    zol::NoteRefusedValue();
    RefocusAfterError();
    return false;
  }
}

void TCustomNumEdit::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) Invalidate();
}

void TCustomNumEdit::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomEdit::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) Invalidate();
}

void TCustomNumEdit::MouseEnter() {
  TCustomEdit::MouseEnter();
  Invalidate();
}

void TCustomNumEdit::MouseLeave() {
  TCustomEdit::MouseLeave();
  Invalidate();
}

void TCustomNumEdit::Change() {
  const bool was = Changing;
  Changing = true;
  try {
    TCustomEdit::Change();
  } catch (...) {
    Changing = was;
    throw;
  }
  Changing = was;
}

void TCustomNumEdit::FontChanged() {
  TCustomEdit::FontChanged();
  if (!FSettingColor) OldColor = CurrentFont().Color();
}

void TCustomNumEdit::PaintControl(TCanvas* canvas) {
  TRect r = Rect(0, 0, Width(), Height());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  canvas->FillRect(r);
  if (BorderStyle != bsNone) {
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(r);
  }
  PaintText(canvas);
}

std::string TCustomNumEdit::DisplayText() {
  if (!std::isnan(FValue) || !Text().empty() || !OnGetNumText) return Text();
  std::string s;
  OnGetNumText(this, FValue, FValue, s);
  return s;
}

void TCustomNumEdit::PaintText(TCanvas* canvas) {
  canvas->SetFont(&CurrentFont());
  const bool focused = Focused();
  // While the user types, only what was typed.
  const std::string shown = focused ? Text() : DisplayText();
  const std::u32string t = CodePoints(shown);
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  const int32_t tw = canvas->TextWidth(shown);
  // The text rectangle sits one pixel right of and below the client area.
  const TRect box = Rect(1, 1, cw + 1, ch + 1);
  int32_t x = 1;
  if (!focused) {
    switch (FAlignment) {
    case taLeftJustify:
      x = 1;
      break;
    case taRightJustify:
      x = cw - tw - 2;
      break;
    case taCenter:
      x = (cw - tw) / 2;
      break;
    }
  }
  x += box.Left;
  const int32_t y = box.Top + (ch - canvas->TextHeight("H")) / 2;
  const int32_t selFrom = SelStart(), selTo = SelStart() + SelLength();
  // The control draws its own text, so a disabled field keeps its font
  // colour; only a read-only one that can be used shows ReadOnlyFontColor.
  const TColor textColor = Enabled() && ReadOnly() ? FReadOnlyFontColor : CurrentFont().Color();
  canvas->Brush()->SetStyle(bsSolid);
  for (int32_t i = 0; i < static_cast<int32_t>(t.size()); ++i) {
    std::string one;
    AppendUtf8(one, t[i]);
    const bool selected = focused && SelLength() > 0 && i >= selFrom && i < selTo;
    canvas->Brush()->SetColor(selected ? clHighlight : Color());
    canvas->Font()->SetColor(selected ? clHighlightText : textColor);
    const int32_t w = canvas->TextWidth(one);
    TRect cell;
    if (IntersectRect(cell, box, Rect(x, box.Top, x + w, box.Bottom)))
      canvas->TextRect(cell, x, y, one);
    x += w;
  }
}

ZOL_REGISTER_CLASS(TNumEdit, TCustomEdit)

// ---- bound labels ------------------------------------------------------------------------

TNumFldBoundLabel::TNumFldBoundLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  // The first free "SubLabel<n>"; an input's own labels are its first two
  // components, so the search mostly ends at once.
  constexpr std::string_view prefix = "SubLabel";
  std::string name = std::string(prefix) + '1';
  for (int n = 2; AOwner && AOwner->ComponentCount() > 1 && AOwner->FindComponent(name); ++n)
    name.replace(prefix.size(), std::string::npos, std::to_string(n));
  SetName(name);
}

void TNumFldBoundLabel::Resize() {
  TCustomLabel::Resize();
  if (auto* inp = KindCast<TCustomNumInp>(Owner())) inp->SetLabelPositions();
}

void TNumFldBoundLabel::SettlePendingBounds() {
  TCustomLabel::SettlePendingBounds();
  // The input left the label where it was while its size was unknown.
  if (auto* inp = KindCast<TCustomNumInp>(Owner());
      inp && !inp->ComponentState().Contains(csDestroying))
    inp->SetLabelPositions();
}

// ---- TCustomNumInp ---------------------------------------------------------------------

TCustomNumInp::TCustomNumInp(TComponent* AOwner) : TCustomNumEdit(AOwner) {
  // Each label follows the input as its focus control, which already makes
  // each hear of the other's going.
  FEditLabel = new TNumFldBoundLabel(this);
  FEditLabel->SetFocusControl(this);
  FEditLabel->SetCaption(Name());
  FEditUnitLabel = new TNumFldBoundLabel(this);
  FEditUnitLabel->SetFocusControl(this);
  FEditUnitLabel->SetCaption("Unit");
  SetLabelPositions();
}

TCustomNumInp::~TCustomNumInp() {
  if (TNumFldBoundLabel* l = FEditLabel) {
    FEditLabel = nullptr;
    delete l;
  }
  if (TNumFldBoundLabel* l = FEditUnitLabel) {
    FEditUnitLabel = nullptr;
    delete l;
  }
}

void TCustomNumInp::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomNumEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FEditLabel) FEditLabel = nullptr;
  if (AComponent == FEditUnitLabel) FEditUnitLabel = nullptr;
}

void TCustomNumInp::Loaded() {
  TCustomNumEdit::Loaded();
  // The labels belong to the edit, not to the form that finishes loading.
  for (TNumFldBoundLabel* l : {FEditLabel, FEditUnitLabel})
    if (l && l->ComponentState().Contains(csLoading)) l->Loaded();
  SetLabelPositions();
}

void TCustomNumInp::PlaceLabel(TNumFldBoundLabel* Label, TLabelPosition Position, int32_t Spacing) {
  // A label whose size is not yet worked out is placed once it is.
  if (!Label || Label->BoundsPending()) return;
  const int32_t lw = Label->Width(), lh = Label->Height();
  int32_t x = 0, y = 0;
  switch (Position) {
  case lpAbove:
  case lpBelow:
    y = Position == lpAbove ? Top() - lh - Spacing : Top() + Height() + Spacing;
    switch (Label->Alignment()) {
    case taLeftJustify:
      x = Left();
      break;
    case taRightJustify:
      x = Left() + Width() - lw;
      break;
    case taCenter:
      x = static_cast<int32_t>(std::nearbyint((2.0 * Left() + Width() - lw) / 2));
      break;
    }
    break;
  case lpLeft:
  case lpRight:
    x = Position == lpLeft ? Left() - lw - Spacing : Left() + Width() + Spacing;
    y = Top() + (Height() - lh) / 2;
    break;
  }
  Label->SetBounds(x, y, lw, lh);
}

void TCustomNumInp::SetLabelPositions() {
  if (FPlacing) return;
  FPlacing = true;
  PlaceLabel(FEditLabel, FEditLabelPosition, FEditLabelSpacing);
  PlaceLabel(FEditUnitLabel, FEditUnitLabelPosition, FEditUnitLabelSpacing);
  FPlacing = false;
}

void TCustomNumInp::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TCustomNumEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  SetLabelPositions();
}

void TCustomNumInp::SetEditLabelPosition(TLabelPosition Value) {
  FEditLabelPosition = Value;
  SetLabelPositions();
}

void TCustomNumInp::SetEditUnitLabelPosition(TLabelPosition Value) {
  FEditUnitLabelPosition = Value;
  SetLabelPositions();
}

void TCustomNumInp::SetEditLabelSpacing(int32_t Value) {
  FEditLabelSpacing = Value;
  SetLabelPositions();
}

void TCustomNumInp::SetEditUnitLabelSpacing(int32_t Value) {
  FEditUnitLabelSpacing = Value;
  SetLabelPositions();
}

void TCustomNumInp::UpdateUnitLabelText() {
  if (!FEditUnitLabel) return;
  if (!Trim(Fcustomunitstr).empty())
    FEditUnitLabel->SetCaption(Fcustomunitstr);
  else
    FEditUnitLabel->SetCaption(Trim(ParTypeUnits[ParType()][UnitSystem()]));
}

void TCustomNumInp::SetParType(TParType Value) {
  TCustomNumEdit::SetParType(Value);
  UpdateUnitLabelText();
}

void TCustomNumInp::SetCustomUnitStr(const std::string& Value) {
  if (Value == Fcustomunitstr) return;
  Fcustomunitstr = Value;
  UpdateUnitLabelText();
}

void TCustomNumInp::SetUnitVisible(bool Value) {
  FUnitVisible = Value;
  if (FEditUnitLabel) FEditUnitLabel->SetVisible(Value && Visible());
}

void TCustomNumInp::UpdateLabelVisibility() {
  if (FEditLabel) FEditLabel->SetVisible(Visible());
  if (FEditUnitLabel) FEditUnitLabel->SetVisible(Visible() && FUnitVisible);
}

void TCustomNumInp::VisibleChanged() {
  TCustomNumEdit::VisibleChanged();
  if (CopyVisible()) UpdateLabelVisibility();
}

void TCustomNumInp::EnabledChanged() {
  TCustomNumEdit::EnabledChanged();
  if (!CopyEnabled()) return;
  if (FEditLabel) FEditLabel->SetEnabled(Enabled());
  if (FEditUnitLabel) FEditUnitLabel->SetEnabled(Enabled());
}

void TCustomNumInp::SetParent(TWinControl* AParent) {
  TCustomNumEdit::SetParent(AParent);
  if (FEditLabel) FEditLabel->SetParent(AParent);
  if (FEditUnitLabel) FEditUnitLabel->SetParent(AParent);
  if (CopyVisible()) UpdateLabelVisibility();
  SetLabelPositions();
}

void TCustomNumInp::SetName(const std::string& Value) {
  const std::string old = Name();
  TCustomNumEdit::SetName(Value);
  if (ComponentState().Contains(csDesigning) && FEditLabel &&
      (FEditLabel->Caption().empty() || SameText(FEditLabel->Caption(), old)))
    FEditLabel->SetCaption(Value);
}
