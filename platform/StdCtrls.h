// The standard controls: label, single-line edit, memo, buttons, speed
// button, check box, radio button, group box, combo box, list box and check
// list box. Each keeps the state its users read and write and behaves under
// keys and clicks as such a control does: an edit inserts typed characters
// within its maximum length and reports each change; a check box cycles its
// states when clicked; a radio button unchecks its siblings; a button sets
// its form's modal result when clicked. Setting a check box's state or a
// radio button's check raises OnClick, as the platform does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

// ---- label ---------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
public:
  ZOL_CLASS(TCustomLabel)
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout v);
  // Sized to its text; a right-aligned label keeps its right edge.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  // "&" marks the accelerator and is not shown ("&&" shows one "&").
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* c);
  void CopyProperties(const TControl* Source) override;
  // The caption as drawn.
  std::string DisplayText() const;
  // Sets the size from the text (when AutoSize).
  void AdjustBounds();

protected:
  void SettlePendingBounds() override;
  bool PendingSizeIsOwn() const override { return true; }
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void MeasureBounds();

  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
  ZOL_CLASS(TLabel)
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---- edit --------------------------------------------------------------------------

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line edit. Positions (SelStart, SelLength) count characters
// (code points) of the UTF-8 text.
class TCustomEdit : public TWinControl {
public:
  ZOL_CLASS(TCustomEdit)
  explicit TCustomEdit(TComponent* AOwner);

  // Replaces the text: the selection goes to the start, Modified is cleared,
  // the undo is forgotten, and Change runs when the text differs.
  void SetText(const std::string& v) override;
  // 0: no limit. Limits typing and pasting, not SetText.
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t v) { FMaxLength = v < 0 ? 0 : v; }
  int32_t SelStart() const;
  void SetSelStart(int32_t v);
  int32_t SelLength() const;
  void SetSelLength(int32_t v);
  std::string SelText() const;
  // Replaces the selection (a user edit: Modified, Change).
  void SetSelText(const std::string& v);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  // The caret: the moving end of the selection.
  int32_t CaretPos() const { return FCaret; }
  bool Modified() const { return FModified; }
  void SetModified(bool v) { FModified = v; }
  // Final: a test of many fields through a derived type reads the flag
  // without a virtual call.
  bool ReadOnly() const final { return FReadOnly; }
  void SetReadOnly(bool v);
  bool AutoSelect = true;
  bool HideSelection = true;
  char32_t PasswordChar = 0;
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase v);
  TFormBorderStyle BorderStyle = bsSingle;

  // Clears the text (Change when it was not empty).
  virtual void Clear();
  // One level: undoing twice restores the edit.
  void Undo();
  bool CanUndo() const { return FCanUndo; }
  void ClearUndo() { FCanUndo = false; }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  bool FocusOnClick() const override { return true; }
  void DefaultKeyDown(uint16_t& Key, TShiftState Shift) override;
  void DefaultKeyPress(char32_t& Key) override;
  void DoEnter() override;
  // Text typed since the edit was last given its text is taken as leaving
  // the edit takes it (the exit runs, the focus stays): a command that takes
  // no focus acts on it, as it would after a click elsewhere.
  bool TakeTypedInput() override;

  TEventSlot<TNotifyEvent> OnChange;
  void CopyProperties(const TControl* Source) override;

protected:
  // The text changed: OnChange.
  virtual void Change();
  // A memo: pastes every line, does not select all on entry.
  virtual bool MultiLine() const { return false; }
  void PaintControl(TCanvas* canvas) override;
  // A user edit: text with the caret; keeps the undo state and sets Modified.
  void ReplaceText(const std::string& text, int32_t caret);
  // Inserts s at the selection, within MaxLength; false (and a beep) when it
  // does not fit.
  bool InsertText(const std::string& s);
  void SetSelection(int32_t anchor, int32_t caret);
  int32_t FAnchor = 0;
  int32_t FCaret = 0;

private:
  int32_t FMaxLength = 0;
  bool FModified = false;
  bool FReadOnly = false;
  TEditCharCase FCharCase = ecNormal;
  bool FCanUndo = false;
  std::string FUndoText;
  int32_t FUndoCaret = 0;
};

class TEdit : public TCustomEdit {
public:
  ZOL_CLASS(TEdit)
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- buttons --------------------------------------------------------------------------

// How many times a choice (a check box's state, a radio button, a radio
// group's or a combo box's item) changed in this process. Whoever keeps work
// that depends on the options of a model compares two readings: any switch in
// between makes that work stale.
uint64_t ChoiceChanges();
void NoteChoiceChange();

class TButtonControl : public TWinControl {
public:
  ZOL_CLASS(TButtonControl)
  explicit TButtonControl(TComponent* AOwner);
  bool FocusOnClick() const override { return true; }

protected:
  // While set, state changes do not raise OnClick.
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool v) { FClicksDisabled = v; }

private:
  bool FClicksDisabled = false;
};

class TButton : public TButtonControl {
public:
  ZOL_CLASS(TButton)
  explicit TButton(TComponent* AOwner);
  // Sets the form's modal result to ModalResult, then OnClick (or the action).
  void Click() override;
  void DefaultKeyPress(char32_t& Key) override;
  TModalResult ModalResult = mrNone;
  void CopyProperties(const TControl* Source) override;
  // Enter presses the default button; Escape the cancel button.
  bool Default = false;
  bool Cancel = false;

protected:
  void PaintControl(TCanvas* canvas) override;
};

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button without a window of its own: it clicks when the mouse is released
// over it, can stay down in a group, and shows a glyph.
class TSpeedButton : public TGraphicControl {
public:
  ZOL_CLASS(TSpeedButton)
  explicit TSpeedButton(TComponent* AOwner);

  bool Down() const { return FDown; }
  void SetDown(bool v);
  int32_t GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  TButtonLayout Layout = blGlyphLeft;
  TModalResult ModalResult = mrNone;
  // The glyph: NumGlyphs images side by side (up, disabled, down, exclusive).
  TBitmap* Glyph() { return &FGlyph; }
  int32_t NumGlyphs = 1;
  TButtonState State() const { return FState; }
  // Held down by the mouse.
  bool Pressed() const { return FDragging; }

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // The click happens on mouse-up.
  void UserClick() override {}
  bool EndsTypingOnClick() const override { return true; }
  // Sets the form's modal result when it has one, then OnClick.
  void Click() override;
  void CopyProperties(const TControl* Source) override;

protected:
  void Paint() override;

private:
  bool FDown = false;
  bool FDragging = false;
  TButtonState FState = bsUp;
  TBitmap FGlyph;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight { taLeftSide, taRightSide };

class TCustomCheckBox : public TButtonControl {
public:
  ZOL_CLASS(TCustomCheckBox)
  explicit TCustomCheckBox(TComponent* AOwner);
  TCheckBoxState State() const { return FState; }
  // A change raises OnClick (unless clicks are disabled).
  void SetState(TCheckBoxState v);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  bool AllowGrayed = false;
  // The caption's side of the box.
  TLeftRight Alignment = taRightSide;
  // unchecked, then grayed (when allowed), checked, unchecked.
  virtual void Toggle();
  void UserClick() override { Toggle(); }
  void DefaultKeyPress(char32_t& Key) override;
  void CopyProperties(const TControl* Source) override;

protected:
  void PaintControl(TCanvas* canvas) override;

private:
  TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
public:
  ZOL_CLASS(TCheckBox)
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
public:
  ZOL_CLASS(TRadioButton)
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  // Checking unchecks the sibling radio buttons and raises OnClick.
  void SetChecked(bool v);
  TLeftRight Alignment = taRightSide;
  void UserClick() override { SetChecked(true); }
  void DefaultKeyPress(char32_t& Key) override;
  void CopyProperties(const TControl* Source) override;

protected:
  void PaintControl(TCanvas* canvas) override;

private:
  bool FChecked = false;
};

// ---- group box -------------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
public:
  ZOL_CLASS(TCustomGroupBox)
  explicit TCustomGroupBox(TComponent* AOwner);

protected:
  // Inside the frame and below the caption.
  TRect AlignArea() const override;
  void Paint() override;
  // The area needs the caption's height, a text measure: a layout that
  // places one list or memo, which nothing watches, waits until the bounds
  // of the box or of what it places are read.
  void AlignControls(TControl* AControl) override;
  void SettlePendingBounds() override;

private:
  bool LayoutCanWait() const;
  void LayOutNow(TControl* AControl);
  bool FLayoutDue = false;
  // The font a layout that waits was asked in: it is done in that font.
  std::unique_ptr<TFont> FLayoutFont;
};

class TGroupBox : public TCustomGroupBox {
public:
  ZOL_CLASS(TGroupBox)
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- memo -----------------------------------------------------------------------------

class TCustomMemo;

// The lines of a memo: a view of its text, which they change in place (a
// line added at the end is terminated with CR LF, as the platform's memo
// adds lines).
class TMemoStrings : public TStrings {
public:
  ZOL_CLASS(TMemoStrings)
  explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}
  int Count() const override;
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // The memo's text becomes Value, with lone CR or LF made CR LF.
  void SetText(const std::string& Value) override;

private:
  TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
public:
  ZOL_CLASS(TCustomMemo)
  explicit TCustomMemo(TComponent* AOwner);
  TStrings* Lines() { return &FLines; }
  void SetLines(TStrings* v) { FLines.Assign(v); }
  // Lone CR or LF line breaks become CR LF.
  void SetText(const std::string& v) override;
  bool WordWrap = true;
  bool WantReturns = true;
  bool WantTabs = false;

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  void DefaultKeyPress(char32_t& Key) override;
  void CopyProperties(const TControl* Source) override;

protected:
  bool MultiLine() const override { return true; }
  void PaintControl(TCanvas* canvas) override;

private:
  friend class TMemoStrings;
  // Replaces the text as the lines do (not a typed edit).
  void SetLinesText(const std::string& text);
  TMemoStrings FLines{this};
};

class TMemo : public TCustomMemo {
public:
  ZOL_CLASS(TMemo)
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---- item lists ---------------------------------------------------------------------------

// The items of a list control: strings with an object each, and the check
// state and enabled flag of a check list box, kept by the list itself so
// that they move with their items. The control is told of every change.
class TListItems : public TStrings {
public:
  ZOL_CLASS(TListItems)
  struct TItem {
    std::string S;
    TObject* Obj = nullptr;
    int State = 0; // TCheckBoxState of a check list box item
    bool Enabled = true;
  };
  enum TChange { lcInsert, lcDelete, lcPut, lcClear };
  using TListener = std::function<void(TChange change, int index)>;

  explicit TListItems(TListener listener) : FListener(std::move(listener)) {}
  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // Sorted lists insert added strings in order (without regard to case).
  int Add(const std::string& S) override;
  bool Sorted = false;

  TItem& Item(int Index);
  const TItem& Item(int Index) const;

private:
  void Check(int Index) const;
  std::vector<TItem> FItems;
  TListener FListener;
};

// ---- combo box -------------------------------------------------------------------------------

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
public:
  ZOL_CLASS(TCustomComboBox)
  explicit TCustomComboBox(TComponent* AOwner);

  TStrings* Items() { return &FItems; }
  void SetItems(TStrings* v) { FItems.Assign(v); }
  // -1 for none; an index out of range selects nothing. Selecting sets the
  // text to the item (no event: a user's pick is UserSelect).
  int ItemIndex() const { return FItemIndex; }
  virtual void SetItemIndex(int v);
  // A drop-down list selects the item with that text (without regard to
  // case) and keeps its selection when there is none; the other styles take
  // the text as typed and select the item that equals it.
  void SetText(const std::string& v) override;
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle v);
  bool Sorted() const { return FItems.Sorted; }
  void SetSorted(bool v);
  int32_t MaxLength = 0;
  int32_t DropDownCount = 8;
  bool DroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool v);
  void Clear();
  int32_t SelStart() const { return FSelStart; }
  void SetSelStart(int32_t v);
  int32_t SelLength() const { return FSelLength; }
  void SetSelLength(int32_t v);
  void SelectAll();

  // What a user's pick in the list does: the item is selected, its text
  // shown, then OnClick and OnSelect (or, without OnSelect, Change).
  void UserSelect(int index);

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  bool FocusOnClick() const override { return true; }
  void DefaultKeyDown(uint16_t& Key, TShiftState Shift) override;
  void DefaultKeyPress(char32_t& Key) override;
  void CopyProperties(const TControl* Source) override;

  TEventSlot<TNotifyEvent> OnChange;
  TEventSlot<TNotifyEvent> OnSelect;
  TEventSlot<TNotifyEvent> OnDropDown;
  TEventSlot<TNotifyEvent> OnCloseUp;

protected:
  // The text changed by the user: OnChange.
  virtual void Change();
  virtual void Select();
  void PaintControl(TCanvas* canvas) override;

private:
  void ItemsChanged(TListItems::TChange change, int index);
  void EditText(const std::string& text, int32_t caret);
  TListItems FItems;
  int FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  bool FDroppedDown = false;
  int32_t FSelStart = 0;
  int32_t FSelLength = 0;
};

class TComboBox : public TCustomComboBox {
public:
  ZOL_CLASS(TComboBox)
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- list boxes ------------------------------------------------------------------------------

class TCustomListBox : public TWinControl {
public:
  ZOL_CLASS(TCustomListBox)
  explicit TCustomListBox(TComponent* AOwner);

  TStrings* Items() { return &FItems; }
  void SetItems(TStrings* v) { FItems.Assign(v); }
  int Count() const { return FItems.Count(); }
  // -1 for none; out of range selects nothing.
  int ItemIndex() const { return FItemIndex; }
  virtual void SetItemIndex(int v);
  bool MultiSelect = false;
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  int SelCount() const;
  bool Sorted() const { return FItems.Sorted; }
  void SetSorted(bool v);
  int32_t TopIndex = 0;
  int32_t ItemHeight = 16;
  void Clear() { FItems.Clear(); }
  // The item at a point in client coordinates, -1 for none.
  int ItemAtPos(TPoint p) const;
  TRect ItemRect(int index) const;

  // A user's click on an item: it becomes the selected item, then OnClick.
  virtual void UserSelect(int index);

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  bool FocusOnClick() const override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void UserClick() override {}
  void DefaultKeyDown(uint16_t& Key, TShiftState Shift) override;
  void CopyProperties(const TControl* Source) override;

protected:
  virtual void ItemsChanged(TListItems::TChange change, int index);
  void PaintControl(TCanvas* canvas) override;
  virtual void DrawItem(TCanvas* canvas, int index, const TRect& r);
  TListItems FItems;

private:
  int FItemIndex = -1;
  std::vector<bool> FSelected;
};

class TListBox : public TCustomListBox {
public:
  ZOL_CLASS(TListBox)
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

class TCheckListBox : public TCustomListBox {
public:
  ZOL_CLASS(TCheckListBox)
  explicit TCheckListBox(TComponent* AOwner);
  bool Checked(int index) const { return State(index) == cbChecked; }
  void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState v);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool v);
  bool AllowGrayed = false;
  // A user's click on an item's box: the state cycles (unchecked, grayed when
  // allowed, checked), then OnClickCheck. Disabled items do not change.
  void UserToggle(int index);
  void DefaultKeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void CopyProperties(const TControl* Source) override;

  TEventSlot<TNotifyEvent> OnClickCheck;

protected:
  void DrawItem(TCanvas* canvas, int index, const TRect& r) override;
};
