#include "platform/StdCtrls.h"

#include <algorithm>

#include "platform/Clipbrd.h"
#include "platform/Forms.h"
#include "platform/KindCast.h"

using zol::Utf8Length;
using zol::Utf8Sub;

namespace {
// The caption without accelerator marks: "&x" shows "x", "&&" shows "&".
std::string StripAccel(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string UpperUtf8(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}
std::string LowerUtf8(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

void DrawFrame3D(TCanvas* c, TRect r, TColor topLeft, TColor bottomRight) {
  c->Pen()->SetColor(topLeft);
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  c->Pen()->SetColor(bottomRight);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left - 1, r.Bottom - 1);
}
} // namespace

// ---- label ---------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  InitColor(clBtnFace, true);
  SetBounds(0, 0, 65, 17);
  AdjustBounds();
}

std::string TCustomLabel::DisplayText() const {
  return FShowAccelChar ? StripAccel(Caption()) : Caption();
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || Loading()) return;
  // The text is measured when the size is read or the label painted. Only a
  // label whose size moves nothing else and that nobody watches (OnResize)
  // waits; so does not a wrapped label kept right-aligned, which moves by its
  // spare width at each adjustment.
  if (Align() == alNone && !OnResize && !(FWordWrap && FAlignment == taRightJustify)) {
    PutOffBounds();
    return;
  }
  MeasureBounds();
}

void TCustomLabel::SettlePendingBounds() {
  if (FAutoSize) MeasureBounds();
}

void TCustomLabel::MeasureBounds() {
  std::string text = DisplayText();
  if (text.empty()) text = " ";
  // Measured unbound: the label's own canvas is made only for painting.
  TCanvas measure;
  measure.SetFont(&CurrentFont());
  TSize s = zol::MeasureText(&measure, text, FWordWrap, Width());
  int32_t left = Left();
  if (FAlignment == taRightJustify) left += Width() - s.cx;
  SetBounds(left, Top(), FWordWrap ? Width() : s.cx, s.cy);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (v == FAlignment) return;
  // A size put off is worked out under the settings it was asked with.
  SettleBounds();
  FAlignment = v;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) {
  if (v == FLayout) return;
  FLayout = v;
  Invalidate();
}
void TCustomLabel::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  SettleBounds();
  FAutoSize = v;
  AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  SettleBounds();
  FWordWrap = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == FShowAccelChar) return;
  SettleBounds();
  FShowAccelChar = v;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetFocusControl(TWinControl* c) {
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = c;
  if (c) c->FreeNotification(this);
}
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}
void TCustomLabel::TextChanged() {
  TGraphicControl::TextChanged();
  AdjustBounds();
}
void TCustomLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  zol::DrawTextInRect(c, r, DisplayText(), FAlignment, FLayout, FWordWrap);
}

// ---- edit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  InitColor(clWindow, false);
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
}

void TCustomEdit::SetText(const std::string& v) {
  std::string t = v;
  if (FCharCase == ecUpperCase) t = UpperUtf8(t);
  if (FCharCase == ecLowerCase) t = LowerUtf8(t);
  FAnchor = FCaret = 0;
  FModified = false;
  FCanUndo = false;
  if (t == Text()) return;
  TWinControl::SetText(t);
  Change();
}

void TCustomEdit::Change() {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetReadOnly(bool v) {
  FReadOnly = v;
  Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  FCharCase = v;
  if (v != ecNormal) SetText(Text());
}

int32_t TCustomEdit::SelStart() const {
  return std::min(FAnchor, FCaret);
}
int32_t TCustomEdit::SelLength() const {
  return std::abs(FCaret - FAnchor);
}

void TCustomEdit::SetSelection(int32_t anchor, int32_t caret) {
  int32_t n = static_cast<int32_t>(Utf8Length(Text()));
  FAnchor = std::clamp(anchor, 0, n);
  FCaret = std::clamp(caret, 0, n);
  Invalidate();
}

void TCustomEdit::SetSelStart(int32_t v) {
  SetSelection(v, v);
}

void TCustomEdit::SetSelLength(int32_t v) {
  int32_t s = SelStart();
  // A length beyond the text selects up to its end (without passing the
  // integer range on the way).
  SetSelection(s, static_cast<int32_t>(std::min<int64_t>(int64_t(s) + std::max(0, v), INT32_MAX)));
}

std::string TCustomEdit::SelText() const {
  return Utf8Sub(Text(), SelStart(), SelLength());
}

void TCustomEdit::SelectAll() {
  SetSelection(0, static_cast<int32_t>(Utf8Length(Text())));
}

void TCustomEdit::ReplaceText(const std::string& text, int32_t caret) {
  FUndoText = Text();
  FUndoCaret = FCaret;
  FCanUndo = true;
  TWinControl::SetText(text);
  FModified = true;
  SetSelection(caret, caret);
  Change();
}

bool TCustomEdit::InsertText(const std::string& s) {
  std::string ins = s;
  if (FCharCase == ecUpperCase) ins = UpperUtf8(ins);
  if (FCharCase == ecLowerCase) ins = LowerUtf8(ins);
  const std::string& t = Text();
  int32_t start = SelStart(), len = SelLength();
  int32_t n = static_cast<int32_t>(Utf8Length(t));
  int32_t add = static_cast<int32_t>(Utf8Length(ins));
  if (FMaxLength > 0 && n - len + add > FMaxLength) {
    // Only what fits goes in.
    add = std::max(0, FMaxLength - (n - len));
    if (add == 0) {
      zol::Beep();
      return false;
    }
    ins = Utf8Sub(ins, 0, add);
  }
  std::string result = Utf8Sub(t, 0, start) + ins + Utf8Sub(t, start + len);
  ReplaceText(result, start + add);
  return true;
}

void TCustomEdit::SetSelText(const std::string& v) {
  if (v.empty() && SelLength() == 0) return;
  const std::string& t = Text();
  int32_t start = SelStart(), len = SelLength();
  if (v.empty()) {
    ReplaceText(Utf8Sub(t, 0, start) + Utf8Sub(t, start + len), start);
    return;
  }
  InsertText(v);
}

void TCustomEdit::Clear() {
  SetText("");
}

void TCustomEdit::Undo() {
  if (!FCanUndo) return;
  std::string redo = Text();
  int32_t redoCaret = FCaret;
  TWinControl::SetText(FUndoText);
  SetSelection(FUndoCaret, FUndoCaret);
  FUndoText = redo;
  FUndoCaret = redoCaret;
  FModified = true;
  Change();
}

void TCustomEdit::CopyToClipboard() {
  if (SelLength() > 0 && PasswordChar == 0) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (FReadOnly || SelLength() == 0) return;
  CopyToClipboard();
  SetSelText("");
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly || !Clipboard()->HasFormat(CF_TEXT)) return;
  std::string s = Clipboard()->AsText();
  // A single-line edit takes the first line.
  size_t eol = s.find_first_of("\r\n");
  if (eol != std::string::npos && !MultiLine()) s.erase(eol);
  if (s.empty() && SelLength() == 0) return;
  if (s.empty())
    SetSelText("");
  else
    InsertText(s);
}

bool TCustomEdit::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) return true;
  // The editing keys: select all, copy, paste, cut and undo, and the
  // clipboard keys on Insert and Delete.
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  if (ctrl && !shift && !Shift.Contains(ssAlt))
    return Key == 'A' || Key == 'C' || Key == 'V' || Key == 'X' || Key == 'Z' || Key == VK_INSERT;
  return shift && !ctrl && (Key == VK_INSERT || Key == VK_DELETE);
}

void TCustomEdit::DoEnter() {
  if (AutoSelect && !MultiLine() && !zol::MouseFocusing()) SelectAll();
  TWinControl::DoEnter();
}

bool TCustomEdit::TakeTypedInput() {
  if (Modified()) DoExit();
  return true;
}

void TCustomEdit::DefaultKeyDown(uint16_t& Key, TShiftState Shift) {
  int32_t n = static_cast<int32_t>(Utf8Length(Text()));
  bool sh = Shift.Contains(ssShift);
  auto moveTo = [&](int32_t pos) { SetSelection(sh ? FAnchor : pos, pos); };
  switch (Key) {
  case VK_LEFT:
    moveTo(!sh && SelLength() > 0 ? SelStart() : std::max(0, FCaret - 1));
    break;
  case VK_RIGHT:
    moveTo(!sh && SelLength() > 0 ? SelStart() + SelLength() : std::min(n, FCaret + 1));
    break;
  case VK_HOME:
    moveTo(0);
    break;
  case VK_END:
    moveTo(n);
    break;
  case VK_DELETE:
    if (FReadOnly) break;
    if (sh) {
      CutToClipboard();
    } else if (SelLength() > 0) {
      SetSelText("");
    } else if (FCaret < n) {
      const std::string& t = Text();
      ReplaceText(Utf8Sub(t, 0, FCaret) + Utf8Sub(t, FCaret + 1), FCaret);
    }
    break;
  case VK_INSERT:
    if (Shift.Contains(ssCtrl)) CopyToClipboard();
    if (sh) PasteFromClipboard();
    break;
  default:
    break;
  }
}

void TCustomEdit::DefaultKeyPress(char32_t& Key) {
  switch (Key) {
  case 0x01:
    SelectAll();
    return; // Ctrl+A
  case 0x03:
    CopyToClipboard();
    return; // Ctrl+C
  case 0x16:
    PasteFromClipboard();
    return; // Ctrl+V
  case 0x18:
    CutToClipboard();
    return; // Ctrl+X
  case 0x1A:
    Undo();
    return;  // Ctrl+Z
  case 0x08: // Backspace
    if (FReadOnly) {
      zol::Beep();
      return;
    }
    if (SelLength() > 0) {
      SetSelText("");
    } else if (FCaret > 0) {
      const std::string& t = Text();
      ReplaceText(Utf8Sub(t, 0, FCaret - 1) + Utf8Sub(t, FCaret), FCaret - 1);
    }
    return;
  default:
    break;
  }
  if (Key < 0x20) return; // Enter, Escape, Tab and other controls: nothing to insert
  if (FReadOnly) {
    zol::Beep();
    return;
  }
  InsertText(zol::Utf8Encode(Key));
}

void TCustomEdit::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  if (BorderStyle != bsNone) {
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
  }
  std::string shown = Text();
  if (PasswordChar)
    shown = [&] {
      std::string s;
      for (size_t i = 0; i < Utf8Length(Text()); ++i)
        s += zol::Utf8Encode(PasswordChar);
      return s;
    }();
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  int32_t th = c->TextHeight("Wg");
  int32_t y = (Height() - th) / 2;
  TRect inner = Rect(2, 1, Width() - 2, Height() - 1);
  if (Focused() && SelLength() > 0) {
    std::string before = Utf8Sub(shown, 0, SelStart());
    std::string sel = Utf8Sub(shown, SelStart(), SelLength());
    std::string after = Utf8Sub(shown, SelStart() + SelLength());
    int32_t x = 2;
    c->Brush()->SetStyle(bsClear);
    c->TextRect(inner, x, y, before);
    x += c->TextWidth(before);
    c->Brush()->SetColor(clHighlight);
    TColor fc = c->Font()->Color();
    c->Font()->SetColor(clHighlightText);
    c->TextRect(inner, x, y, sel);
    x += c->TextWidth(sel);
    c->Font()->SetColor(fc);
    c->Brush()->SetStyle(bsClear);
    c->TextRect(inner, x, y, after);
  } else {
    c->Brush()->SetStyle(bsClear);
    c->TextRect(inner, 2, y, shown);
  }
}

// ---- buttons ------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TButtonControl::Click();
}

void TButton::DefaultKeyPress(char32_t& Key) {
  if (Key == ' ') UserClick();
}

void TButton::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(clBtnFace);
  c->Pen()->SetColor(Default ? clHighlight : clBtnShadow);
  c->Rectangle(r);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  std::string text = StripAccel(Caption());
  zol::DrawTextInRect(c, Rect(2, 2, Width() - 2, Height() - 2), text, taCenter, tlCenter, false);
  if (Focused()) c->DrawFocusRect(Rect(3, 3, Width() - 3, Height() - 3));
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool v) {
  if (GroupIndex == 0) v = false;
  if (v == FDown) return;
  if (FDown && !AllowAllUp) return;
  FDown = v;
  FState = v ? bsExclusive : bsUp;
  if (v && Parent()) {
    // The other buttons of the group come up.
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* sb = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (sb && sb != this && sb->GroupIndex == GroupIndex && sb->FDown) {
        sb->FDown = false;
        sb->FState = bsUp;
        sb->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    SetMouseCapture(true);
    if (!FDown) {
      FState = bsDown;
      Invalidate();
    }
    FDragging = true;
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  SetMouseCapture(false);
  if (!FDragging || Button != mbLeft) return;
  FDragging = false;
  bool doClick = X >= 0 && X < Width() && Y >= 0 && Y <= Height();
  if (GroupIndex == 0) {
    FState = bsUp;
  } else if (doClick) {
    SetDown(!FDown);
  } else if (FDown) {
    FState = bsExclusive;
  }
  Invalidate();
  if (doClick) Click();
}

void TSpeedButton::Click() {
  if (ModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TGraphicControl::Click();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  bool down = FState == bsDown || FState == bsExclusive;
  if (!Flat || down)
    DrawFrame3D(c, r, down ? clBtnShadow : clBtnHighlight, down ? clBtnShadow : cl3DDkShadow);
  int32_t shift = down ? 1 : 0;
  if (!FGlyph.Empty()) {
    int n = std::max(1, NumGlyphs);
    int32_t gw = FGlyph.Width() / n, gh = FGlyph.Height();
    int index = !Enabled() && n > 1 ? 1 : (down && n > 2 ? 2 : 0);
    TBitmap part(gw, gh);
    part.Canvas()->CopyRect(Rect(0, 0, gw, gh), FGlyph.Canvas(), Bounds(index * gw, 0, gw, gh));
    part.Transparent = true;
    int32_t x = (Width() - gw) / 2 + shift, y = (Height() - gh) / 2 + shift;
    if (!Caption().empty()) x = 4 + shift;
    c->Draw(x, y, &part);
  }
  if (!Caption().empty()) {
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    TRect tr = Rect(shift, shift, Width() + shift, Height() + shift);
    zol::DrawTextInRect(c, tr, StripAccel(Caption()), taCenter, tlCenter, false);
  }
}

// ---- check box and radio button -----------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 97, 17);
}

namespace {
uint64_t GChoiceChanges = 0;
} // namespace

uint64_t ChoiceChanges() {
  return GChoiceChanges;
}

void NoteChoiceChange() {
  ++GChoiceChanges;
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == FState) return;
  FState = v;
  NoteChoiceChange();
  Invalidate();
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
  case cbUnchecked:
    SetState(AllowGrayed ? cbGrayed : cbChecked);
    break;
  case cbChecked:
    SetState(cbUnchecked);
    break;
  case cbGrayed:
    SetState(cbChecked);
    break;
  }
}

void TCustomCheckBox::DefaultKeyPress(char32_t& Key) {
  if (Key == ' ') Toggle();
}

void TCustomCheckBox::PaintControl(TCanvas* c) {
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  int32_t box = 13;
  int32_t bx = Alignment == taRightSide ? 0 : Width() - box;
  int32_t by = (Height() - box) / 2;
  c->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(Bounds(bx, by, box, box));
  if (FState == cbGrayed) {
    c->Brush()->SetColor(clGray);
    c->FillRect(Bounds(bx + 3, by + 3, box - 6, box - 6));
  } else if (FState == cbChecked) {
    c->Pen()->SetColor(clWindowText);
    c->Pen()->SetWidth(2);
    c->MoveTo(bx + 3, by + 6);
    c->LineTo(bx + 5, by + 9);
    c->LineTo(bx + 10, by + 3);
    c->Pen()->SetWidth(1);
  }
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  TRect tr = Alignment == taRightSide ? Rect(box + 4, 0, Width(), Height())
                                      : Rect(0, 0, Width() - box - 4, Height());
  zol::DrawTextInRect(c, tr, StripAccel(Caption()), taLeftJustify, tlCenter, false);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
  SetTabStop(false);
}

void TRadioButton::SetChecked(bool v) {
  if (v == FChecked) return;
  FChecked = v;
  NoteChoiceChange();
  SetTabStop(v);
  Invalidate();
  if (!v) return;
  if (Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* rb = KindCast<TRadioButton>(Parent()->Controls(i)); rb && rb != this)
        rb->SetChecked(false);
  if (!ClicksDisabled()) Click();
}

void TRadioButton::DefaultKeyPress(char32_t& Key) {
  if (Key == ' ') SetChecked(true);
}

void TRadioButton::PaintControl(TCanvas* c) {
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  int32_t d = 13;
  int32_t bx = Alignment == taRightSide ? 0 : Width() - d;
  int32_t by = (Height() - d) / 2;
  c->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  c->Pen()->SetColor(clBtnShadow);
  c->Ellipse(Bounds(bx, by, d, d));
  if (FChecked) {
    c->Brush()->SetColor(clWindowText);
    c->Pen()->SetColor(clWindowText);
    c->Ellipse(Bounds(bx + 4, by + 4, d - 8, d - 8));
  }
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  TRect tr = Alignment == taRightSide ? Rect(d + 4, 0, Width(), Height())
                                      : Rect(0, 0, Width() - d - 4, Height());
  zol::DrawTextInRect(c, tr, StripAccel(Caption()), taLeftJustify, tlCenter, false);
}

// ---- group box ------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 105);
}

namespace {
// The height of a caption line in the font. Aligning asks it for every
// child placed: the last font's answer is kept.
int32_t CaptionLineHeight(const TFont& Font) {
  static TFont kept;
  static int32_t height = -1;
  TFont f;
  f.Assign(Font);
  if (height >= 0 && kept.SameAs(f)) return height;
  TCanvas measure;
  measure.SetFont(&f);
  height = measure.TextHeight("0");
  kept.Assign(&f);
  return height;
}
} // namespace

TRect TCustomGroupBox::AlignArea() const {
  TRect r = TCustomControl::AlignArea();
  r.Top += CaptionLineHeight(FLayoutFont ? *FLayoutFont : CurrentFont());
  r.Inflate(-2, -2);
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  if (r.Right < r.Left) r.Right = r.Left;
  return r;
}

bool TCustomGroupBox::LayoutCanWait() const {
  // Only a box that no alignment places and nobody watches waits, and only
  // for one list or memo (no children of its own, no class of its own that
  // acts on a resize) that nobody watches either.
  if (Align() != alNone || OnResize) return false;
  int aligned = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == alNone || !c->Visible()) continue;
    if (++aligned > 1 || c->OnResize || !(KindCast<TCustomListBox>(c) || KindCast<TCustomMemo>(c)))
      return false;
  }
  return aligned == 1;
}

void TCustomGroupBox::LayOutNow(TControl* AControl) {
  FLayoutDue = false;
  TCustomControl::AlignControls(AControl);
  FLayoutFont.reset();
}

void TCustomGroupBox::AlignControls(TControl* AControl) {
  // A layout that waited comes before the one asked for now.
  if (BoundsPending()) {
    DropPendingBounds();
    LayOutNow(nullptr);
  }
  if (!FLayoutDue && LayoutCanWait()) {
    FLayoutDue = true;
    FLayoutFont = std::make_unique<TFont>();
    FLayoutFont->SetPixelsPerInch(CurrentFont().PixelsPerInch());
    FLayoutFont->Assign(CurrentFont());
    PutOffBounds(Left(), Width());
    return;
  }
  LayOutNow(AControl);
}

void TCustomGroupBox::SettlePendingBounds() {
  if (FLayoutDue) Realign();
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  int32_t th = c->TextHeight("0");
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(Rect(0, th / 2, Width(), Height()));
  std::string text = StripAccel(Caption());
  if (!text.empty()) {
    c->Brush()->SetColor(Color());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->TextOut(8, 0, " " + text + " ");
  }
}

// ---- memo -------------------------------------------------------------------------------

namespace {
// Byte offsets at which the lines of a CR LF text start.
std::vector<size_t> LineStarts(const std::string& t) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') {
      starts.push_back(i + 2);
      ++i;
    }
  return starts;
}

std::string NormalizeBreaks(const std::string& v) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\r') {
      out += "\r\n";
      if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
    } else if (v[i] == '\n') {
      out += "\r\n";
    } else {
      out += v[i];
    }
  }
  return out;
}
} // namespace

int TMemoStrings::Count() const {
  const std::string& t = FMemo->Text();
  auto starts = LineStarts(t);
  int n = static_cast<int>(starts.size());
  // A final empty line (after the last line break) is not a line.
  if (starts.back() == t.size()) --n;
  return n;
}

std::string TMemoStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  const std::string& t = FMemo->Text();
  auto starts = LineStarts(t);
  size_t a = starts[Index];
  size_t b = Index + 1 < static_cast<int>(starts.size()) ? starts[Index + 1] - 2 : t.size();
  return t.substr(a, b - a);
}

void TMemoStrings::Put(int Index, const std::string& S) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  std::string t = FMemo->Text();
  auto starts = LineStarts(t);
  size_t a = starts[Index];
  size_t b = Index + 1 < static_cast<int>(starts.size()) ? starts[Index + 1] - 2 : t.size();
  t.replace(a, b - a, S);
  FMemo->SetLinesText(t);
}

void TMemoStrings::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  std::string t = FMemo->Text();
  auto starts = LineStarts(t);
  if (Index < static_cast<int>(starts.size()))
    t.insert(starts[Index], S + "\r\n");
  else
    t += "\r\n" + S;
  FMemo->SetLinesText(t);
}

void TMemoStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
  std::string t = FMemo->Text();
  auto starts = LineStarts(t);
  size_t a = starts[Index];
  size_t b = Index + 1 < static_cast<int>(starts.size()) ? starts[Index + 1] : t.size();
  t.erase(a, b - a);
  FMemo->SetLinesText(t);
}

void TMemoStrings::Clear() {
  FMemo->SetLinesText("");
}

void TMemoStrings::SetText(const std::string& Value) {
  FMemo->SetLinesText(NormalizeBreaks(Value));
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetBounds(0, 0, 185, 89);
}

void TCustomMemo::SetLinesText(const std::string& text) {
  TCustomEdit::SetText(text);
}

void TCustomMemo::SetText(const std::string& v) {
  TCustomEdit::SetText(NormalizeBreaks(v));
}

bool TCustomMemo::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_RETURN) return WantReturns;
  if (Key == VK_TAB) return WantTabs && !Shift.Contains(ssCtrl);
  return TCustomEdit::WantsKey(Key, Shift);
}

void TCustomMemo::DefaultKeyPress(char32_t& Key) {
  if (Key == '\r') {
    if (WantReturns && !ReadOnly()) InsertText("\r\n");
    return;
  }
  if (Key == '\t') {
    if (WantTabs && !ReadOnly()) InsertText("\t");
    return;
  }
  TCustomEdit::DefaultKeyPress(Key);
}

void TCustomMemo::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  if (BorderStyle != bsNone) {
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(r);
  }
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  zol::DrawTextInRect(c, Rect(3, 2, Width() - 3, Height() - 2), Text(), taLeftJustify, tlTop,
                      WordWrap);
}

// ---- item lists ---------------------------------------------------------------------------

void TListItems::Check(int Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
}

std::string TListItems::Get(int Index) const {
  Check(Index);
  return FItems[Index].S;
}

void TListItems::Put(int Index, const std::string& S) {
  Check(Index);
  FItems[Index].S = S;
  if (FListener) FListener(lcPut, Index);
}

TObject* TListItems::GetObject(int Index) const {
  Check(Index);
  return FItems[Index].Obj;
}

void TListItems::PutObject(int Index, TObject* AObject) {
  Check(Index);
  FItems[Index].Obj = AObject;
}

void TListItems::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  FItems.insert(FItems.begin() + Index, TItem{S});
  if (FListener) FListener(lcInsert, Index);
}

void TListItems::Delete(int Index) {
  Check(Index);
  FItems.erase(FItems.begin() + Index);
  if (FListener) FListener(lcDelete, Index);
}

void TListItems::Clear() {
  FItems.clear();
  if (FListener) FListener(lcClear, -1);
}

int TListItems::Add(const std::string& S) {
  int i = Count();
  if (Sorted) {
    // After the last item that does not sort behind S (equal ones keep the
    // order they were added in): a list of a few hundred output names is
    // filled at every rebuild of a view, and a scan from the start made
    // that quadratic.
    const auto at = std::upper_bound(
        FItems.begin(), FItems.end(), S,
        [this](const std::string& s, const TItem& item) { return CompareStrings(item.S, s) > 0; });
    i = static_cast<int>(at - FItems.begin());
  }
  Insert(i, S);
  return i;
}

TListItems::TItem& TListItems::Item(int Index) {
  Check(Index);
  return FItems[Index];
}

const TListItems::TItem& TListItems::Item(int Index) const {
  Check(Index);
  return FItems[Index];
}

// ---- combo box -------------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems([this](TListItems::TChange c, int i) { ItemsChanged(c, i); }) {
  InitColor(clWindow, false);
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
}

void TCustomComboBox::ItemsChanged(TListItems::TChange change, int index) {
  switch (change) {
  case TListItems::lcInsert:
    if (FItemIndex >= index) ++FItemIndex;
    break;
  case TListItems::lcDelete:
    if (index == FItemIndex) {
      FItemIndex = -1;
      if (FStyle == csDropDownList) TWinControl::SetText("");
    } else if (index < FItemIndex) {
      --FItemIndex;
    }
    break;
  case TListItems::lcPut:
    if (index == FItemIndex) TWinControl::SetText(FItems.Get(index));
    break;
  case TListItems::lcClear:
    FItemIndex = -1;
    TWinControl::SetText("");
    break;
  }
  Invalidate();
}

void TCustomComboBox::SetItemIndex(int v) {
  if (v < -1 || v >= FItems.Count()) v = -1;
  if (v != FItemIndex) NoteChoiceChange();
  FItemIndex = v;
  TWinControl::SetText(v >= 0 ? FItems.Get(v) : std::string());
  FSelStart = FSelLength = 0;
  Invalidate();
}

void TCustomComboBox::SetText(const std::string& v) {
  if (FStyle == csDropDownList) {
    for (int i = 0; i < FItems.Count(); ++i)
      if (FItems.CompareStrings(FItems.Get(i), v) == 0) {
        SetItemIndex(i);
        return;
      }
    return;
  }
  TWinControl::SetText(v);
  FSelStart = FSelLength = 0;
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  if (v == csDropDownList) TWinControl::SetText(FItemIndex >= 0 ? FItems.Get(FItemIndex) : "");
  Invalidate();
}

void TCustomComboBox::SetSorted(bool v) {
  if (v == FItems.Sorted) return;
  FItems.Sorted = v;
  if (!v) return;
  // Re-add the items in order; the selection follows its text.
  std::string sel = FItemIndex >= 0 ? FItems.Get(FItemIndex) : std::string();
  bool had = FItemIndex >= 0;
  std::vector<TListItems::TItem> items;
  for (int i = 0; i < FItems.Count(); ++i)
    items.push_back(FItems.Item(i));
  FItems.Clear();
  for (auto& it : items) {
    int i = FItems.Add(it.S);
    FItems.Item(i) = it;
  }
  if (had) SetItemIndex(FItems.IndexOf(sel));
}

void TCustomComboBox::SetDroppedDown(bool v) {
  if (v == FDroppedDown) return;
  FDroppedDown = v;
  if (v && OnDropDown) OnDropDown(this);
  if (!v && OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::Clear() {
  FItems.Clear();
  TWinControl::SetText("");
}

void TCustomComboBox::SetSelStart(int32_t v) {
  FSelStart = std::clamp(v, 0, static_cast<int32_t>(Utf8Length(Text())));
  FSelLength = 0;
}

void TCustomComboBox::SetSelLength(int32_t v) {
  int32_t n = static_cast<int32_t>(Utf8Length(Text()));
  FSelLength = std::clamp(v, 0, n - FSelStart);
}

void TCustomComboBox::SelectAll() {
  FSelStart = 0;
  FSelLength = static_cast<int32_t>(Utf8Length(Text()));
}

void TCustomComboBox::Change() {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::UserSelect(int index) {
  if (index < 0 || index >= FItems.Count()) return;
  SetItemIndex(index);
  Click();
  Select();
}

bool TCustomComboBox::WantsKey(uint16_t Key, TShiftState) const {
  return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TCustomComboBox::DefaultKeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) {
    SetDroppedDown(!FDroppedDown);
    return;
  }
  if (Key == VK_UP && FItemIndex > 0) UserSelect(FItemIndex - 1);
  if (Key == VK_DOWN && FItemIndex + 1 < FItems.Count()) UserSelect(FItemIndex + 1);
}

void TCustomComboBox::EditText(const std::string& text, int32_t caret) {
  TWinControl::SetText(text);
  FSelStart = caret;
  FSelLength = 0;
  FItemIndex = -1;
  for (int i = 0; i < FItems.Count(); ++i)
    if (FItems.CompareStrings(FItems.Get(i), text) == 0) {
      FItemIndex = i;
      break;
    }
  Change();
}

void TCustomComboBox::DefaultKeyPress(char32_t& Key) {
  if (FStyle == csDropDownList) {
    if (Key < 0x20) return;
    // A character selects the next item that begins with it.
    std::string ch = zol::Utf8Encode(Key);
    int n = FItems.Count();
    for (int k = 1; k <= n; ++k) {
      int i = (FItemIndex + k + n) % n;
      std::string first = Utf8Sub(FItems.Get(i), 0, 1);
      if (FItems.CompareStrings(first, ch) == 0) {
        if (i != FItemIndex) UserSelect(i);
        return;
      }
    }
    return;
  }
  const std::string& t = Text();
  int32_t n = static_cast<int32_t>(Utf8Length(t));
  if (Key == 0x03) {
    Clipboard()->SetAsText(FSelLength > 0 ? Utf8Sub(t, FSelStart, FSelLength) : t);
    return;
  }
  std::string insert;
  if (Key == 0x16) {
    insert = Clipboard()->AsText();
    size_t eol = insert.find_first_of("\r\n");
    if (eol != std::string::npos) insert.erase(eol);
  } else if (Key == 0x08) {
    if (FSelLength > 0) {
      EditText(Utf8Sub(t, 0, FSelStart) + Utf8Sub(t, FSelStart + FSelLength), FSelStart);
    } else if (FSelStart > 0) {
      EditText(Utf8Sub(t, 0, FSelStart - 1) + Utf8Sub(t, FSelStart), FSelStart - 1);
    }
    return;
  } else if (Key < 0x20) {
    return;
  } else {
    insert = zol::Utf8Encode(Key);
  }
  int32_t add = static_cast<int32_t>(Utf8Length(insert));
  if (MaxLength > 0 && n - FSelLength + add > MaxLength) {
    zol::Beep();
    return;
  }
  EditText(Utf8Sub(t, 0, FSelStart) + insert + Utf8Sub(t, FSelStart + FSelLength), FSelStart + add);
}

void TCustomComboBox::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  c->FillRect(r);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
  int32_t bw = std::min(17, Width());
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(Width() - bw, 1, Width() - 1, Height() - 1));
  c->Brush()->SetColor(clBtnText);
  c->Pen()->SetColor(clBtnText);
  int32_t ax = Width() - bw / 2 - 1, ay = Height() / 2;
  c->Polygon({{ax - 3, ay - 1}, {ax + 3, ay - 1}, {ax, ay + 2}});
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->Brush()->SetStyle(bsClear);
  int32_t y = (Height() - c->TextHeight("Wg")) / 2;
  c->TextRect(Rect(2, 1, Width() - bw - 1, Height() - 1), 3, y, Text());
}

// ---- list boxes ------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems([this](TListItems::TChange c, int i) { ItemsChanged(c, i); }) {
  InitColor(clWindow, false);
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
}

void TCustomListBox::ItemsChanged(TListItems::TChange change, int index) {
  switch (change) {
  case TListItems::lcInsert:
    FSelected.insert(FSelected.begin() + std::min<size_t>(index, FSelected.size()), false);
    if (FItemIndex >= index) ++FItemIndex;
    break;
  case TListItems::lcDelete:
    if (index < static_cast<int>(FSelected.size())) FSelected.erase(FSelected.begin() + index);
    if (index == FItemIndex)
      FItemIndex = -1;
    else if (index < FItemIndex)
      --FItemIndex;
    break;
  case TListItems::lcPut:
    break;
  case TListItems::lcClear:
    FSelected.clear();
    FItemIndex = -1;
    TopIndex = 0;
    break;
  }
  FSelected.resize(FItems.Count(), false);
  Invalidate();
}

void TCustomListBox::SetItemIndex(int v) {
  if (v < -1 || v >= FItems.Count()) v = -1;
  FItemIndex = v;
  if (!MultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (v >= 0) FSelected[v] = true;
  }
  Invalidate();
}

bool TCustomListBox::Selected(int index) const {
  if (index < 0 || index >= FItems.Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FSelected[index];
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (index < 0 || index >= FItems.Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  if (!MultiSelect) {
    SetItemIndex(v ? index : (FItemIndex == index ? -1 : FItemIndex));
    return;
  }
  FSelected[index] = v;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  if (!MultiSelect) return -1;
  return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::SetSorted(bool v) {
  if (v == FItems.Sorted) return;
  FItems.Sorted = v;
  if (!v) return;
  std::vector<TListItems::TItem> items;
  for (int i = 0; i < FItems.Count(); ++i)
    items.push_back(FItems.Item(i));
  FItems.Clear();
  for (auto& it : items) {
    int i = FItems.Add(it.S);
    FItems.Item(i) = it;
  }
}

TRect TCustomListBox::ItemRect(int index) const {
  int32_t y = (index - TopIndex) * ItemHeight;
  return Rect(0, y, ClientWidth(), y + ItemHeight);
}

int TCustomListBox::ItemAtPos(TPoint p) const {
  if (p.X < 0 || p.X >= ClientWidth() || p.Y < 0 || ItemHeight <= 0) return -1;
  int i = TopIndex + p.Y / ItemHeight;
  return i < FItems.Count() ? i : -1;
}

void TCustomListBox::UserSelect(int index) {
  if (index < 0 || index >= FItems.Count()) return;
  if (MultiSelect) std::fill(FSelected.begin(), FSelected.end(), false);
  if (MultiSelect) FSelected[index] = true;
  SetItemIndex(index);
  Click();
}

bool TCustomListBox::WantsKey(uint16_t Key, TShiftState) const {
  return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) {
    int i = ItemAtPos({X, Y});
    if (i >= 0) UserSelect(i);
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::DefaultKeyDown(uint16_t& Key, TShiftState) {
  int n = FItems.Count();
  if (n == 0) return;
  int i = FItemIndex;
  switch (Key) {
  case VK_UP:
    i = std::max(0, i - 1);
    break;
  case VK_DOWN:
    i = std::min(n - 1, i + 1);
    break;
  case VK_HOME:
    i = 0;
    break;
  case VK_END:
    i = n - 1;
    break;
  default:
    return;
  }
  if (i != FItemIndex) UserSelect(i);
}

void TCustomListBox::DrawItem(TCanvas* c, int index, const TRect& r) {
  bool sel = FSelected[index];
  c->Brush()->SetColor(sel ? clHighlight : Color());
  c->FillRect(r);
  c->Font()->SetColor(sel ? clHighlightText : (Enabled() ? Font()->Color() : clGrayText));
  c->Brush()->SetStyle(bsClear);
  c->TextRect(r, r.Left + 2, r.Top + (r.Height() - c->TextHeight("Wg")) / 2, FItems.Get(index));
}

void TCustomListBox::PaintControl(TCanvas* c) {
  TRect r = Rect(0, 0, Width(), Height());
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  for (int i = TopIndex; i < FItems.Count(); ++i) {
    TRect ir = ItemRect(i);
    if (ir.Top >= Height()) break;
    TFont f;
    f.Assign(CurrentFont());
    DrawItem(c, i, ir);
    c->SetFont(&f);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(r);
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

TCheckBoxState TCheckListBox::State(int index) const {
  return static_cast<TCheckBoxState>(FItems.Item(index).State);
}

void TCheckListBox::SetState(int index, TCheckBoxState v) {
  FItems.Item(index).State = v;
  Invalidate();
}

bool TCheckListBox::ItemEnabled(int index) const {
  return FItems.Item(index).Enabled;
}

void TCheckListBox::SetItemEnabled(int index, bool v) {
  FItems.Item(index).Enabled = v;
  Invalidate();
}

void TCheckListBox::UserToggle(int index) {
  if (index < 0 || index >= FItems.Count() || !ItemEnabled(index)) return;
  switch (State(index)) {
  case cbUnchecked:
    SetState(index, AllowGrayed ? cbGrayed : cbChecked);
    break;
  case cbChecked:
    SetState(index, cbUnchecked);
    break;
  case cbGrayed:
    SetState(index, cbChecked);
    break;
  }
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::DefaultKeyPress(char32_t& Key) {
  if (Key == ' ' && ItemIndex() >= 0) UserToggle(ItemIndex());
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && X < ItemHeight) UserToggle(ItemAtPos({X, Y}));
}

void TCheckListBox::DrawItem(TCanvas* c, int index, const TRect& r) {
  TRect box = Bounds(r.Left + 2, r.Top + (r.Height() - 13) / 2, 13, 13);
  TRect text = r;
  text.Left += ItemHeight;
  TCustomListBox::DrawItem(c, index, text);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(r.Left, r.Top, text.Left, r.Bottom));
  c->Brush()->SetColor(ItemEnabled(index) ? clWindow : clBtnFace);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(box);
  TCheckBoxState st = State(index);
  if (st == cbGrayed) {
    c->Brush()->SetColor(clGray);
    c->FillRect(Bounds(box.Left + 3, box.Top + 3, 7, 7));
  } else if (st == cbChecked) {
    c->Pen()->SetColor(clWindowText);
    c->Pen()->SetWidth(2);
    c->MoveTo(box.Left + 3, box.Top + 6);
    c->LineTo(box.Left + 5, box.Top + 9);
    c->LineTo(box.Left + 10, box.Top + 3);
    c->Pen()->SetWidth(1);
  }
}

// ---- property copies ---------------------------------------------------------------------

void TCustomLabel::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomLabel*>(Source);
  if (!s) return;
  SettleBounds();
  FAlignment = s->FAlignment;
  FLayout = s->FLayout;
  FWordWrap = s->FWordWrap;
  FTransparent = s->FTransparent;
  FShowAccelChar = s->FShowAccelChar;
  SetFocusControl(s->FFocusControl);
  FAutoSize = s->FAutoSize;
  AdjustBounds();
}

void TCustomEdit::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomEdit*>(Source);
  if (!s) return;
  FMaxLength = s->FMaxLength;
  FReadOnly = s->FReadOnly;
  FCharCase = s->FCharCase;
  AutoSelect = s->AutoSelect;
  HideSelection = s->HideSelection;
  PasswordChar = s->PasswordChar;
  BorderStyle = s->BorderStyle;
  OnChange = s->OnChange;
}

void TCustomMemo::CopyProperties(const TControl* Source) {
  TCustomEdit::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomMemo*>(Source);
  if (!s) return;
  WordWrap = s->WordWrap;
  WantReturns = s->WantReturns;
  WantTabs = s->WantTabs;
}

void TButton::CopyProperties(const TControl* Source) {
  TButtonControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TButton*>(Source);
  if (!s) return;
  ModalResult = s->ModalResult;
  Default = s->Default;
  Cancel = s->Cancel;
}

void TSpeedButton::CopyProperties(const TControl* Source) {
  TGraphicControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TSpeedButton*>(Source);
  if (!s) return;
  GroupIndex = s->GroupIndex;
  AllowAllUp = s->AllowAllUp;
  Flat = s->Flat;
  Layout = s->Layout;
  ModalResult = s->ModalResult;
  NumGlyphs = s->NumGlyphs;
  FGlyph.Assign(const_cast<TBitmap*>(&s->FGlyph));
  SetDown(s->FDown);
}

void TCustomCheckBox::CopyProperties(const TControl* Source) {
  // The state first, silently: the copy's click event is not its own yet.
  if (auto* s = dynamic_cast<const TCustomCheckBox*>(Source)) {
    AllowGrayed = s->AllowGrayed;
    Alignment = s->Alignment;
    SetClicksDisabled(true);
    SetState(s->FState);
    SetClicksDisabled(false);
  }
  TButtonControl::CopyProperties(Source);
}

void TRadioButton::CopyProperties(const TControl* Source) {
  if (auto* s = dynamic_cast<const TRadioButton*>(Source)) {
    Alignment = s->Alignment;
    FChecked = s->FChecked;
    SetTabStop(FChecked);
  }
  TButtonControl::CopyProperties(Source);
}

void TCustomComboBox::CopyProperties(const TControl* Source) {
  auto* s = dynamic_cast<const TCustomComboBox*>(Source);
  if (s) {
    FStyle = s->FStyle;
    FItems.Sorted = s->FItems.Sorted;
    FItems.Assign(const_cast<TListItems*>(&s->FItems));
    MaxLength = s->MaxLength;
    DropDownCount = s->DropDownCount;
  }
  TWinControl::CopyProperties(Source);
  if (!s) return;
  FItemIndex = s->FItemIndex;
  OnChange = s->OnChange;
  OnSelect = s->OnSelect;
  OnDropDown = s->OnDropDown;
  OnCloseUp = s->OnCloseUp;
}

void TCustomListBox::CopyProperties(const TControl* Source) {
  TWinControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TCustomListBox*>(Source);
  if (!s) return;
  MultiSelect = s->MultiSelect;
  ItemHeight = s->ItemHeight;
  FItems.Sorted = s->FItems.Sorted;
  FItems.Assign(const_cast<TListItems*>(&s->FItems));
  SetItemIndex(s->FItemIndex);
}

void TCheckListBox::CopyProperties(const TControl* Source) {
  TCustomListBox::CopyProperties(Source);
  auto* s = dynamic_cast<const TCheckListBox*>(Source);
  if (!s) return;
  AllowGrayed = s->AllowGrayed;
  OnClickCheck = s->OnClickCheck;
}

ZOL_REGISTER_CLASS(TCustomLabel, TGraphicControl)
ZOL_REGISTER_CLASS(TLabel, TCustomLabel)
ZOL_REGISTER_CLASS(TCustomEdit, TWinControl)
ZOL_REGISTER_CLASS(TEdit, TCustomEdit)
ZOL_REGISTER_CLASS(TCustomMemo, TCustomEdit)
ZOL_REGISTER_CLASS(TMemo, TCustomMemo)
ZOL_REGISTER_CLASS(TButtonControl, TWinControl)
ZOL_REGISTER_CLASS(TButton, TButtonControl)
ZOL_REGISTER_CLASS(TSpeedButton, TGraphicControl)
ZOL_REGISTER_CLASS(TCustomCheckBox, TButtonControl)
ZOL_REGISTER_CLASS(TCheckBox, TCustomCheckBox)
ZOL_REGISTER_CLASS(TRadioButton, TButtonControl)
ZOL_REGISTER_CLASS(TCustomGroupBox, TCustomControl)
ZOL_REGISTER_CLASS(TGroupBox, TCustomGroupBox)
ZOL_REGISTER_CLASS(TCustomComboBox, TWinControl)
ZOL_REGISTER_CLASS(TComboBox, TCustomComboBox)
ZOL_REGISTER_CLASS(TCustomListBox, TWinControl)
ZOL_REGISTER_CLASS(TListBox, TCustomListBox)
ZOL_REGISTER_CLASS(TCheckListBox, TCustomListBox)
