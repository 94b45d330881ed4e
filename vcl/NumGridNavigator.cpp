/*
 * Draws a row of small buttons that steer a numeric grid: move to another row, add, insert,
 * delete, edit, post, refresh or clear. The bar owns its buttons and points to a grid it does not
 * own, so it asks for a free notification and drops the pointer when the grid goes away. A click,
 * a held mouse button and the space bar all end in BtnClick, which acts on the grid, reports a row
 * change and then fires the bar's own event. Sizes pass through AdjustSize, which may enlarge or
 * trim them while it places the buttons, so callers must use the values it hands back.
 */
#include "vcl/NumGridNavigator.h"

#include <algorithm>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

// Indexed by TNumGridBtn, as is BtnHints, so both tables must keep the order of the enum.
const char* const BtnWords[NumGridBtnCount] = {"FIRST", "PRIOR",  "NEXT",   "LAST",
                                               "ADD",   "INSERT", "DELETE", "EDIT",
                                               "POST",  "CANCEL", "REFRESH"};
const char* const BtnHints[NumGridBtnCount] = {
    "First Row",  "Prior Row", "Next Row", "Last Row",    "Append Row", "Insert Row",
    "Delete Row", "Edit Row",  "Post Row", "Clear Table", "Refresh Row"};

// Draws the image of a button into the cell of width w at x0 (13 high).
void DrawGlyphImage(TCanvas* c, TNumGridBtn b, int32_t x0, int32_t w, TColor color) {
  // Pen and brush get the same colour, so outlines and fills of a shape merge.
  c->Pen()->SetColor(color);
  c->Brush()->SetColor(color);
  int32_t m = x0 + w / 2;
  // A triangle 8 high with its tip at mid-height; it points left when tip is less than base and
  // right otherwise.
  auto tri = [&](int32_t tip, int32_t base) {
    c->Polygon({Point(tip, 6), Point(base, 2), Point(base, 10)});
  };
  switch (b) {
  case ngbFirst:
    c->FillRect(Rect(x0 + 2, 2, x0 + 4, 11));
    tri(x0 + 5, x0 + 10);
    break;
  case ngbPrior:
    tri(x0 + 2, x0 + 7);
    break;
  case ngbNext:
    tri(x0 + 7, x0 + 2);
    break;
  case ngbLast:
    tri(x0 + 8, x0 + 3);
    c->FillRect(Rect(x0 + 9, 2, x0 + 11, 11));
    break;
  case ngbAdd:
  case ngbInsert:
    c->FillRect(Rect(m - 1, 2, m + 1, 11));
    c->FillRect(Rect(m - 5, 5, m + 5, 7));
    // Insert is the plus of Add with a line beneath it.
    if (b == ngbInsert) c->FillRect(Rect(x0 + 1, 11, x0 + w - 1, 12));
    break;
  case ngbDelete:
    c->FillRect(Rect(m - 5, 5, m + 5, 7));
    break;
  case ngbEdit:
    c->Polygon({Point(x0 + 2, 11), Point(x0 + 3, 8), Point(x0 + 9, 2), Point(x0 + 11, 4),
                Point(x0 + 5, 10)});
    break;
  case ngbPost:
    // Two strokes one pixel apart make the tick two pixels thick; the cross below does the same
    // sideways.
    for (int32_t d = 0; d < 2; ++d) {
      c->MoveTo(x0 + 2, 6 + d);
      c->LineTo(x0 + 5, 9 + d);
      c->LineTo(x0 + 12, 2 + d);
    }
    break;
  case ngbCancel:
    for (int32_t d = 0; d < 2; ++d) {
      c->MoveTo(x0 + 3 + d, 2);
      c->LineTo(x0 + 11 + d, 11);
      c->MoveTo(x0 + 11 + d, 2);
      c->LineTo(x0 + 3 + d, 11);
    }
    break;
  case ngbRefresh:
    // The clear brush keeps the circle hollow; it must be solid again before the arrowhead is
    // filled.
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(x0 + 2, 2, x0 + 12, 12);
    c->Brush()->SetStyle(bsSolid);
    c->Polygon({Point(x0 + 10, 1), Point(x0 + 13, 4), Point(x0 + 9, 5)});
    break;
  }
}

// A glyph of two images side by side: the button's look and its disabled look.
void LoadGlyph(TBitmap* Glyph, TNumGridBtn b) {
  // The single arrows are narrower than the other images. The bitmap holds two images, so it is 20
  // or 28 wide.
  int32_t w = (b == ngbPrior || b == ngbNext) ? 10 : 14;
  Glyph->SetSize(2 * w, 13);
  TCanvas* c = Glyph->Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 2 * w, 13));
  DrawGlyphImage(c, b, 0, w, clBlack);
  DrawGlyphImage(c, b, w, w, clGray);
}

} // namespace

// Puts the button's word behind a fixed prefix: ngbFirst gives "NQZ_FIRST".
std::string NumGridBtnGlyphName(TNumGridBtn Index) {
  return Format("NQZ_%s", {BtnWords[Index]});
}

std::string NumGridBtnDefaultHint(TNumGridBtn Index) {
  return BtnHints[Index];
}

// ---- button -------------------------------------------------------------------------------

TNumgButton::TNumgButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// Starts the auto-repeat on buttons whose style has nsAllowTimer. The timer is created at the
// first press, belongs to the button and is reused afterwards. The interval is set back to 400 ms
// at each press because TimerExpired shortens it.
void TNumgButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (!FNavStyle.Contains(nsAllowTimer)) return;
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->OnTimer = [this](TObject*) { TimerExpired(); };
  }
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

// Ends the repeat. The timer exists only after a press on a repeating button, hence the test.
void TNumgButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// After the first 400 ms the clicks follow every 100 ms. A tick clicks only while the button is
// drawn pressed and holds the mouse; otherwise the timer runs on without clicking, so the repeat
// can resume.
void TNumgButton::TimerExpired() {
  FRepeatTimer->SetInterval(100);
  if (State() == bsDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      // Without this a click that throws would throw again at the next tick.
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

// The bar has the keyboard focus, not the button, so the button asks its parent whether to draw
// the focus frame. The frame moves by one pixel along with the pressed look.
void TNumgButton::Paint() {
  TSpeedButton::Paint();
  auto* nav = dynamic_cast<TNumGridNavigator*>(Parent());
  if (!nav || !nav->Focused() || nav->FocusedButton() != FIndex) return;
  TRect r = Rect(3, 3, Width() - 3, Height() - 3);
  if (State() == bsDown) r.Offset(1, 1);
  Canvas()->DrawFocusRect(r);
}

// ---- bar ------------------------------------------------------------------------------------

TNumGridNavigator::TNumGridNavigator(TComponent* AOwner) : TCustomPanel(AOwner) {
  ShowCaption = false;
  FullRepaint = false;
  SetCaption("");
  // The buttons must exist before SetBounds below, which lays them out only if FButtons[0] is set.
  InitButtons();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 265, 25);
  FButtonWidth = 0;
  FFocusedButton = ngbFirst;
  FConfirmDelete = true;
}

TNumGridNavigator::~TNumGridNavigator() {
  if (FNumGrid) FNumGrid->RemoveFreeNotification(this);
}

void TNumGridNavigator::InitButtons() {
  for (int32_t i = 0; i < NumGridBtnCount; ++i) {
    auto b = static_cast<TNumGridBtn>(i);
    auto* btn = new TNumgButton(this);
    btn->SetIndex(b);
    btn->SetVisible(FVisibleButtons.Contains(b));
    btn->SetBounds(i * MinBtnSize.X, 0, MinBtnSize.X, MinBtnSize.Y);
    LoadGlyph(btn->Glyph(), b);
    // Matches the two images side by side that LoadGlyph draws.
    btn->NumGlyphs = 2;
    btn->OnClick = [this, btn](TObject*) {
      // AfterClick follows even when BtnClick returns early because the grid's check failed.
      BtnClick(btn->Index());
      if (AfterClick) AfterClick(this);
    };
    btn->OnMouseDown = [this, btn](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
      BtnMouseDown(btn);
    };
    btn->SetParent(this);
    FButtons[i] = btn;
  }
  InitHints();
  // Only the single-step buttons repeat while held down.
  FButtons[ngbPrior]->SetNavStyle(FButtons[ngbPrior]->NavStyle() + TNavStyle{nsAllowTimer});
  FButtons[ngbNext]->SetNavStyle(FButtons[ngbNext]->NavStyle() + TNavStyle{nsAllowTimer});
}

// Sets the default hints first, then lets non-empty lines of FHints replace them by position. An
// empty line thus keeps the default, and lines beyond the last button are ignored.
void TNumGridNavigator::InitHints() {
  for (int32_t i = 0; i < NumGridBtnCount; ++i)
    if (FButtons[i]) FButtons[i]->SetHint(BtnHints[i]);
  for (int32_t i = 0; i < FHints.Count() && i < NumGridBtnCount; ++i) {
    std::string h = FHints.Get(i);
    if (!h.empty() && FButtons[i]) FButtons[i]->SetHint(h);
  }
}

void TNumGridNavigator::SetHints(TStrings* Value) {
  FHints.Assign(Value);
  InitHints();
}

// The notification request moves from the old grid to the new one; Notification relies on it to
// clear FNumGrid before the pointer goes stale.
void TNumGridNavigator::SetNumGrid(TNumGrid* Value) {
  if (FNumGrid == Value) return;
  if (FNumGrid) FNumGrid->RemoveFreeNotification(this);
  FNumGrid = Value;
  if (Value) Value->FreeNotification(this);
  if (!Loading()) UpdateEnabled();
}

void TNumGridNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FNumGrid) FNumGrid = nullptr;
}

// The buttons follow the bar's Enabled alone; the grid's current row plays no part.
void TNumGridNavigator::UpdateEnabled() {
  for (TNumgButton* b : FButtons)
    if (b) b->SetEnabled(Enabled());
}

void TNumGridNavigator::EnabledChanged() {
  TCustomPanel::EnabledChanged();
  if (!Loading()) UpdateEnabled();
}

void TNumGridNavigator::SetVisibleButtons(TButtonSet Value) {
  FVisibleButtons = Value;
  for (int32_t i = 0; i < NumGridBtnCount; ++i)
    FButtons[i]->SetVisible(Value.Contains(static_cast<TNumGridBtn>(i)));
  int32_t w = Width(), h = Height();
  AdjustSize(w, h);
  // The inherited SetBounds is enough, since AdjustSize has already placed the buttons for this
  // size.
  if (w != Width() || h != Height()) TCustomPanel::SetBounds(Left(), Top(), w, h);
  Invalidate();
}

// Raises W and H to the minimum for the visible buttons and places them from left to right.
// Without alignment W is cut to a multiple of the button count; an aligned bar must keep its
// width, so the spare pixels are spread over the buttons.
void TNumGridNavigator::AdjustSize(int32_t& W, int32_t& H) {
  if (Loading() || !FButtons[0]) return;
  int32_t n = 0;
  for (int32_t i = 0; i < NumGridBtnCount; ++i)
    if (FVisibleButtons.Contains(static_cast<TNumGridBtn>(i))) ++n;
  // Keeps the divisions below valid when no button is visible.
  if (n == 0) n = 1;
  W = std::max(W, n * MinBtnSize.X);
  H = std::max(H, MinBtnSize.Y);
  if (Align() == alNone) W = n * (W / n);
  FButtonWidth = W / n;
  int32_t spare = W - n * FButtonWidth;
  // Spreads the spare pixels evenly by carrying a remainder. With W = 103 and four buttons the
  // width is 25 and spare is 3; acc runs 2, 3, 0, 1, 2, giving widths 26, 25, 26, 26, which add up
  // to 103.
  int32_t acc = n / 2;
  int32_t x = 0;
  for (int32_t i = 0; i < NumGridBtnCount; ++i) {
    TNumgButton* b = FButtons[i];
    if (FVisibleButtons.Contains(static_cast<TNumGridBtn>(i))) {
      int32_t w = FButtonWidth;
      if (spare > 0 && acc - spare < 0) ++w;
      b->SetBounds(x, 0, w, H);
      acc -= spare;
      if (acc < 0) acc += n;
      x += w;
    } else {
      // Hidden buttons are parked just beyond the right edge.
      b->SetBounds(W + 1, 0, FButtonWidth, H);
    }
  }
}

void TNumGridNavigator::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  if (FButtons[0]) AdjustSize(AWidth, AHeight);
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Corrects a size that did not come through SetBounds. FResizing stops the recursion if the
// inherited SetBounds calls Resize again, and it is cleared on an exception too, or later resizes
// would be ignored.
void TNumGridNavigator::Resize() {
  TCustomPanel::Resize();
  if (FResizing || !FButtons[0]) return;
  int32_t w = Width(), h = Height();
  AdjustSize(w, h);
  if (w != Width() || h != Height()) {
    FResizing = true;
    try {
      TCustomPanel::SetBounds(Left(), Top(), w, h);
    } catch (...) {
      FResizing = false;
      throw;
    }
    FResizing = false;
  }
}

// AdjustSize does nothing during loading, so the layout, hints and enabled state are brought up to
// date here.
void TNumGridNavigator::Loaded() {
  TCustomPanel::Loaded();
  int32_t w = Width(), h = Height();
  AdjustSize(w, h);
  if (w != Width() || h != Height()) TCustomPanel::SetBounds(Left(), Top(), w, h);
  InitHints();
  UpdateEnabled();
}

// Carries out a button's action; at design time it does nothing. Deleting and OnCancel come before
// CheckGrid, so they work even on a grid that fails the check. After a failed check the remaining
// actions, the row change report and OnClick are all skipped.
void TNumGridNavigator::BtnClick(TNumGridBtn Index) {
  bool designing = ComponentState().Contains(csDesigning);
  if (FNumGrid && !designing) {
    TNumGrid* g = FNumGrid;
    // Kept to tell at the end whether the row changed, and which row was left.
    int32_t r = g->Row();
    if (Index == ngbDelete) g->DeleteARow(r);
    if (Index == ngbCancel && g->OnCancel) g->OnCancel(this, g->Row());
    if (!g->CheckGrid()) return;
    switch (Index) {
    case ngbFirst:
      if (g->RowCount() > 1) g->SetRow(1);
      break;
    case ngbPrior:
      if (g->Row() > 1) g->SetRow(g->Row() - 1);
      break;
    case ngbNext:
      if (g->Row() < g->RowCount() - 1) g->SetRow(g->Row() + 1);
      break;
    case ngbLast:
      if (g->RowCount() - 1 >= g->FixedRows()) g->SetRow(g->RowCount() - 1);
      break;
    case ngbAdd:
      // The index one past the last row makes this an append.
      g->InsertRow(g->RowCount());
      break;
    case ngbInsert:
      g->InsertRow(g->Row());
      break;
    case ngbEdit:
      if (g->OnRowEdit) g->OnRowEdit(this, g->Row());
      break;
    case ngbPost:
      if (g->OnPost) g->OnPost(this, g->Row());
      break;
    case ngbCancel:
      if (MessageDlg("Clear entire table?", mtConfirmation, mbYesNo, 0, ClearDefaultButton) ==
          mrYes) {
        // Leaves row 0 and a single data row, row 1, which InitRow then resets.
        g->SetRowCount(2);
        g->InitRow(1);
        if (g->AfterClear) g->AfterClear(this);
      }
      break;
    case ngbRefresh:
      if (g->OnRefresh) g->OnRefresh(this, g->Row());
      break;
    case ngbDelete:
      // Already done above, before the check.
      break;
    }
    if (g->Row() != r) g->DoCellChange(g->Col(), r);
  }
  if (!designing && OnClick) OnClick(this, Index);
}

// Claims the arrow keys for the bar so that they reach KeyDown; Up and Down are claimed as well,
// though KeyDown acts on Left and Right.
bool TNumGridNavigator::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) return true;
  return TCustomPanel::WantsKey(Key, Shift);
}

// Space clicks the focused button if it is enabled. Left and Right go to the nearest visible
// button on that side, and at the end of the bar the focus stays where it is.
void TNumGridNavigator::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomPanel::KeyDown(Key, Shift);
  TNumGridBtn old = FFocusedButton;
  switch (Key) {
  case VK_SPACE:
    if (FButtons[old]->Enabled()) FButtons[old]->Click();
    return;
  case VK_LEFT:
    for (int32_t i = old - 1; i >= 0; --i)
      if (FButtons[i]->Visible()) {
        FFocusedButton = static_cast<TNumGridBtn>(i);
        break;
      }
    break;
  case VK_RIGHT:
    for (int32_t i = old + 1; i < NumGridBtnCount; ++i)
      if (FButtons[i]->Visible()) {
        FFocusedButton = static_cast<TNumGridBtn>(i);
        break;
      }
    break;
  default:
    return;
  }
  if (FFocusedButton != old) {
    // Both need repainting: one loses the focus frame, the other gains it.
    FButtons[old]->Invalidate();
    FButtons[FFocusedButton]->Invalidate();
  }
}

// The pressed button becomes the focused one even if the bar takes no focus. When the bar gains
// focus here, DoEnter repaints the button; when it already had it, the old and new buttons are
// repainted directly.
void TNumGridNavigator::BtnMouseDown(TNumgButton* Button) {
  TNumGridBtn old = FFocusedButton;
  FFocusedButton = Button->Index();
  if (!TabStop()) return;
  if (!Focused() && CanFocus()) {
    SetFocus();
  } else if (Focused() && old != FFocusedButton) {
    FButtons[old]->Invalidate();
    FButtons[FFocusedButton]->Invalidate();
  }
}

// Paint draws the frame according to the bar's focus, so gaining or losing it must repaint the
// focused button.
void TNumGridNavigator::DoEnter() {
  FButtons[FFocusedButton]->Invalidate();
  TCustomPanel::DoEnter();
}

void TNumGridNavigator::DoExit() {
  FButtons[FFocusedButton]->Invalidate();
  TCustomPanel::DoExit();
}

ZOL_REGISTER_CLASS(TNumGridNavigator, TCustomPanel)
