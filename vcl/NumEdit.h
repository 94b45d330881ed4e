// Numeric edit: the single-line input control behind every numeric value.
//
// The control holds one Extended value in SI units (NaN means empty) and
// shows it in the display unit of its parameter type and unit system, with
// the unit tables of NumInp.h:
//   display = (SI / CustomScale + ScaleOffset) / factor
//   SI      = CustomScale * (display * factor - ScaleOffset)
// It checks the value against [Min, Max], filters typed characters so that
// only well-formed numbers can be entered, and, once its owner installs a
// variable resolver (OnExprCheckVariable), takes an arithmetic expression
// instead of a number, evaluated by TQZParser in display units.
//
// TCustomNumInp adds a caption label and a unit label that follow the edit.
// These classes belong to the unit NumInp; its unit-table routines are in
// NumInp.h.
//
// Bounds: a new control has Min = Max = 0 with the range check on. Set Max
// before Min when raising both above 0 (and Min before Max when lowering
// both below 0): each setter keeps Min <= Max by moving the bound it sets.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/StdCtrls.h"
#include "vcl/NumInp.h"
#include "vcl/QZParser.h"

// May replace the display text of a value.
using TGetNumTextEvent = std::function<void(TObject* Sender, Extended AValue, Extended AScaledValue,
                                            std::string& NumText)>;
// May replace the value parsed from the text.
using TSetNumValueEvent =
    std::function<void(TObject* Sender, const std::string& NumText, Extended& AValue)>;
// May adjust the value when it is read.
using TGetNumValueEvent = std::function<void(TObject* Sender, Extended& AValue)>;
// May supply the range-error message (empty: the standard check applies).
using TRangeValidateEvent = std::function<void(TObject* Sender, Extended AValue, Extended AMin,
                                               Extended AMax, std::string& ErrorMessage)>;

class TCustomNumEdit : public TCustomEdit {
public:
  ZOL_CLASS(TCustomNumEdit)
  explicit TCustomNumEdit(TComponent* AOwner);

  // ---- value
  // The SI value. With expression input active, a focused plain number is
  // taken as typed (when inside the range) and an expression is evaluated.
  // A calculation reads its fields in every pass, mostly finding the plain
  // number it found the time before: that reading is answered here.
  Extended Value() {
    if (ReadsStoredValue()) return FValue;
    return UpdatedValue();
  }
  // Whether Value() answers with the stored value as it is: the text is the
  // plain number last read, no handler adjusts the reading and the field
  // has no focus. While that holds, only a change of the stored value, the
  // text, the focus or the decimal separator can change what Value() reads.
  bool ReadsStoredValue() const {
    return PlainTextCurrent() && FPlainText.Ok && !OnGetNumValue && !Focused();
  }
  // Writes an SI value: a changed non-NaN value must pass the range check
  // (refused: message, old value kept); NaN empties the field.
  void SetValue(Extended x);
  // Commits the text, then the value after OnGetNumValue.
  Extended GetUpdatedValue();
  // While held, changes of value and format leave the text alone; the
  // release formats it once. For building a field with many settings before
  // anything can see it.
  void HoldText() { ++FTextHeld; }
  void ReleaseText();
  // While one lives, the next numeric edit made on this thread starts held
  // (as if HoldText came first): its maker releases it once the field is
  // complete, and the text of the value it was made with is never made.
  class TMakeHeld {
  public:
    TMakeHeld() { FMakeHeld = true; }
    ~TMakeHeld() { FMakeHeld = false; }
    TMakeHeld(const TMakeHeld&) = delete;
    TMakeHeld& operator=(const TMakeHeld&) = delete;
  };
  // The stored value after OnGetNumValue.
  Extended GetFValue();
  // Commits the text into the value; false when it was refused.
  bool UpdateValue(bool Exiting);
  // The range check, with its message; true when AValue is acceptable.
  virtual bool Valid(Extended AValue);
  // The display text of an SI value.
  std::string GetValueString(Extended AValue);
  // What the control shows while it is not being typed in: its text, or,
  // for an empty field that holds no value (NaN), what OnGetNumText makes of
  // the empty text (e.g. the value that applies instead). The text itself
  // stays empty, so the field is stored, copied and committed as empty.
  std::string DisplayText();
  // The stored SI value as it is, without OnGetNumValue.
  Extended RawValue() const { return FValue; }
  // How this field writes a value: in display units when Scaled, else the SI
  // value at the display's resolution (as stored files hold it).
  TNumValueFormat ValueFormat(bool Scaled) const;
  // CustomScale times the unit factor.
  Extended Scale() const;
  // Empties the field (NaN with ClearIsNaN, else 0).
  void Clear() override;
  // The text in words, "ERROR" when that fails.
  std::string AsMoneyStr();
  // The committed value in another type; 0 when the commit fails or the
  // value lies outside that type's range.
  virtual uint8_t AsByte();
  virtual double AsDouble();
  virtual int32_t AsInteger();
  virtual int32_t AsLongint();
  virtual int8_t AsShortInt();
  virtual float AsSingle();
  virtual uint16_t AsWord();
  // Whether typed text may be an expression: a resolver is set and not inhibited.
  bool ExprInputActive() const;
  // The identification given to the parser of an expression (empty here).
  virtual std::string ExprIDstring();

  // ---- properties
  // The number format as a whole; the properties below read and set it.
  const TNumFormat& NumFormat() const { return FFormat; }
  TParType ParType() const { return FFormat.ParType; }
  virtual void SetParType(TParType Value);
  TUnitSystem UnitSystem() const { return FFormat.UnitSystem; }
  void SetUnitSystem(TUnitSystem Value);
  Extended CustomScale() const { return FFormat.Scale.CustomScale; }
  void SetCustomScale(Extended Value);
  Extended ScaleOffset() const { return FFormat.Scale.ScaleOffset; }
  void SetScaleOffset(Extended Value);
  const std::string& CustomFormat() const { return FFormat.CustomFormat; }
  void SetCustomFormat(const std::string& Value);
  bool TrimZeroes() const { return FFormat.TrimZeroes; }
  void SetTrimZeroes(bool Value);
  bool AllowEmpty() const { return FAllowEmpty; }
  void SetAllowEmpty(bool Value);
  TDataType DataType() const { return FFormat.DataType; }
  void SetDataType(TDataType Value);
  // For ntParType the decimals of the display format, else the stored ones.
  uint16_t Decimals() const;
  void SetDecimals(uint16_t Value);
  uint16_t Digits() const { return static_cast<uint16_t>(FFormat.Digits); }
  void SetDigits(uint16_t Value);
  Extended Max() const { return FMax; }
  void SetMax(Extended Value);
  Extended Min() const { return FMin; }
  void SetMin(Extended Value);
  TColor NegativeColor() const { return FNegColor; }
  void SetNegativeColor(TColor Value);
  TNumericType NumericType() const { return FFormat.NumericType; }
  void SetNumericType(TNumericType Value);
  bool TabOnEnterKey() const { return FTabOnEnterKey; }
  void SetTabOnEnterKey(bool Value) { FTabOnEnterKey = Value; }
  bool Validate() const { return FValidate; }
  void SetValidate(bool Value);
  bool ClearIsNaN() const { return FClearIsNaN; }
  void SetClearIsNaN(bool Value) { FClearIsNaN = Value; }
  bool InhibitExprCheckVar() const { return FInhibitExprCheckVar; }
  void SetInhibitExprCheckVar(bool Value) { FInhibitExprCheckVar = Value; }
  TColor ReadOnlyFontColor() const { return FReadOnlyFontColor; }
  void SetReadOnlyFontColor(TColor Value);
  bool CopyEnabled() const { return FCopyEnabled; }
  void SetCopyEnabled(bool Value) { FCopyEnabled = Value; }
  bool CopyVisible() const { return FCopyVisible; }
  void SetCopyVisible(bool Value) { FCopyVisible = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Set on entry, cleared when the text is committed on exit.
  bool NumFocused() const { return FFocused; }

  // ---- events
  TEventSlot<TNotifyEvent> OnParTypeChange;
  TEventSlot<TNotifyEvent> OnUnitSystemChange;
  TEventSlot<TGetNumTextEvent> OnGetNumText;
  TEventSlot<TSetNumValueEvent> OnSetNumValue;
  TEventSlot<TGetNumValueEvent> OnGetNumValue;
  // The variable resolver: assigned, it turns expression input on.
  TEventSlot<TOnCheckVariableEvent> OnExprCheckVariable;
  TEventSlot<TRangeValidateEvent> OnRangeValidate;

  // The result of the last range check of typed input.
  bool IsValid = true;

  // ---- control behaviour
  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void DoEnter() override;
  void DoExit() override;
  // The typed text committed as leaving commits it; an expression that
  // cannot be evaluated is refused with its message.
  bool TakeTypedInput() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

protected:
  // Rebuilds the text (and maximum length and colour) from the value.
  virtual void FormatText();
  virtual void ClampToDataType();
  virtual void PaintText(TCanvas* canvas);
  void Change() override;
  void FontChanged() override;
  void PaintControl(TCanvas* canvas) override;
  // Made when first painted: most fields of a form never are.
  TCanvas* OwnCanvas() override {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
    return FCanvas.get();
  }

  // True while the change event runs: committing then leaves the text alone.
  bool Changing = false;

private:
  // The text of the value formatted last, with what it was formatted with: a
  // pass sets its fields' values again and again, mostly the value of the
  // time before, and every setting formats the text.
  struct TKeptText : TKeptNumText {
    uint64_t Gen = 0; // counts the changes of this entry
  };
  // The newest kept text and the one kept before it: a field that a
  // calculation sets to a new value and back to its reference value in every
  // step alternates between two texts. The two change places by the index
  // alone, not by moving their texts.
  TKeptText FKept[2];
  uint8_t FKeptNewest = 0;
  TKeptText& KeptText() { return FKept[FKeptNewest]; }
  TKeptText& KeptPrev() { return FKept[FKeptNewest ^ 1]; }
  // Whether the text of AValue is kept: not for a text an event may change,
  // a currency (more settings) or a value that does not compare.
  bool KeepsTextOf(Extended AValue) const {
    return !OnGetNumText && NumTextKeepable(AValue, FFormat);
  }
  // What FormatText last made of a finite value: while the text, the kept
  // text, the value and the colours are still those, formatting again would
  // change nothing (setting the same value again is frequent in a pass).
  struct {
    bool Valid = false;
    uint64_t Stamp = 0, Gen = 0;
    int32_t MaxLength = 0;
  } FShown;
  bool TextIsFormatted();
  int FTextHeld = 0;
  bool FTextPending = false;
  static thread_local bool FMakeHeld;
  // Value beyond its fast path.
  Extended UpdatedValue();
  bool ExprUpdateValue(const std::string& text);
  bool PlainUpdateValue(const std::string& text, bool Exiting);
  // Selects the text and takes the focus after refused input.
  void RefocusAfterError();
  void ConvertError(const std::string& text);
  void SetTextIfDiffers(const std::string& s);
  void PasteNumber();
  bool FixedKeyPress(char32_t& Key);
  bool GeneralKeyPress(char32_t& Key);
  void Refuse(char32_t& Key);
  // Whether the user is leaving through a Cancel button, when no range
  // check should interrupt.
  bool CancelInFocus() const;
  // The stored value after OnGetNumValue, which gets a copy.
  Extended ReadValue();
  // Whether the text is a plain number, and which. Value runs in every pass
  // of a calculation: the answer is kept for the last text (and separator).
  bool PlainTextNumber(double& d);
  // Whether the text is a plain number, without its figure.
  bool PlainText();
  void ReadPlainText();
  // A text this field formatted from a value is known to be a plain number
  // without reading it; its figure is read when first asked (DRead).
  void NoteFormattedPlainText();
  struct {
    bool Valid = false, Ok = false, DRead = false;
    char Separator = '.';
    double D = 0;
    uint64_t Stamp = 0;
  } FPlainText;
  // FPlainText holds the reading of the current text.
  bool PlainTextCurrent() const {
    return FPlainText.Valid && FPlainText.Stamp == TextStamp() &&
           FPlainText.Separator == FormatSettings.DecimalSeparator;
  }
  // Whether the text is a plain number in the Extended range; kept the same
  // way, as every setting of a value asks it.
  bool TextIsPlainNumber();
  struct {
    bool Valid = false, Ok = false;
    char Separator = '.';
    uint64_t Stamp = 0;
  } FPlainExtended;

  TNumFormat FFormat;
  bool FCopyEnabled = true;
  bool FCopyVisible = true;
  bool FAllowEmpty = false;
  TColor FReadOnlyFontColor = clBlue;
  TAlignment FAlignment = taRightJustify;
  std::unique_ptr<TCanvas> FCanvas;
  bool FFocused = false;
  Extended FMax = 0;
  Extended FMin = 0;
  TColor FNegColor = clBlack;
  TColor OldColor;
  TColor OldTNIColor;
  bool FTabOnEnterKey = false;
  Extended FValue = 0;
  // Every change of the value goes through here: the owner counts it.
  void StoreValue(Extended v) {
    FValue = v;
    if (TComponent* o = Owner()) o->NoteOwnedChange();
  }
  bool FValidate = true;
  bool FInhibitExprCheckVar = false;
  bool FClearIsNaN = false;
  // Set while the control itself colours its font (negative values), so
  // that OldColor keeps the user's colour.
  bool FSettingColor = false;
};

// The numeric edit with its properties published; created by class name.
class TNumEdit : public TCustomNumEdit {
public:
  ZOL_CLASS(TNumEdit)
  explicit TNumEdit(TComponent* AOwner) : TCustomNumEdit(AOwner) {}
};

// ---- labels bound to a numeric input --------------------------------------------

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

class TCustomNumInp;

// The caption or unit label of a numeric input, owned by it. When it sizes
// itself to its text, the input places both labels again.
class TNumFldBoundLabel : public TCustomLabel {
public:
  ZOL_CLASS(TNumFldBoundLabel)
  explicit TNumFldBoundLabel(TComponent* AOwner);
  // Completes loading; the owning input calls it, as the form that loads the
  // input does not own its labels.
  void Loaded() override { TCustomLabel::Loaded(); }

  using TCustomLabel::BoundsPending;

protected:
  void Resize() override;
  void SettlePendingBounds() override;
};

// A numeric edit with a caption label and a unit label beside it.
class TCustomNumInp : public TCustomNumEdit {
public:
  ZOL_CLASS(TCustomNumInp)
  explicit TCustomNumInp(TComponent* AOwner);
  ~TCustomNumInp() override;

  TNumFldBoundLabel* EditLabel() const { return FEditLabel; }
  TNumFldBoundLabel* EditUnitLabel() const { return FEditUnitLabel; }
  TLabelPosition EditLabelPosition() const { return FEditLabelPosition; }
  void SetEditLabelPosition(TLabelPosition Value);
  TLabelPosition EditUnitLabelPosition() const { return FEditUnitLabelPosition; }
  void SetEditUnitLabelPosition(TLabelPosition Value);
  int32_t EditLabelSpacing() const { return FEditLabelSpacing; }
  void SetEditLabelSpacing(int32_t Value);
  int32_t EditUnitLabelSpacing() const { return FEditUnitLabelSpacing; }
  void SetEditUnitLabelSpacing(int32_t Value);
  // Shown in the unit label instead of the unit table's label when not blank.
  const std::string& CustomUnitStr() const { return Fcustomunitstr; }
  void SetCustomUnitStr(const std::string& Value);
  bool UnitVisible() const { return FUnitVisible; }
  void SetUnitVisible(bool Value);

  void SetParType(TParType Value) override;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetName(const std::string& Value) override;
  void Loaded() override;
  // Places both labels beside the edit.
  void SetLabelPositions();

protected:
  void VisibleChanged() override;
  void EnabledChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void PlaceLabel(TNumFldBoundLabel* Label, TLabelPosition Position, int32_t Spacing);
  void UpdateUnitLabelText();
  void UpdateLabelVisibility();

  TNumFldBoundLabel* FEditLabel = nullptr;
  TNumFldBoundLabel* FEditUnitLabel = nullptr;
  TLabelPosition FEditLabelPosition = lpLeft;
  TLabelPosition FEditUnitLabelPosition = lpRight;
  int32_t FEditLabelSpacing = 4;
  int32_t FEditUnitLabelSpacing = 4;
  std::string Fcustomunitstr;
  bool FUnitVisible = true;
  bool FPlacing = false;
};

class TNumInp : public TCustomNumInp {
public:
  ZOL_CLASS(TNumInp)
  explicit TNumInp(TComponent* AOwner) : TCustomNumInp(AOwner) {}
};
