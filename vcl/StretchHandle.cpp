/*
 * Keeps a list of controls under one parent and lays a transparent handle over their union.
 * Attaching or releasing a control refits the handle through PlaceHandle, which leaves the
 * controls alone, whereas SetBounds passes the handle's change on to them. While no drag runs, a
 * mouse move picks the drag style from the grip under the pointer. A press records the offset,
 * further moves update just the outline in FDragRect, and the release applies the result through
 * SetBounds. Arrow keys take the same path, so a lock, which stops SetBounds, holds for mouse and
 * keys alike.
 */
#include "vcl/StretchHandle.h"

#include <algorithm>
#include <cstdlib>

#include "platform/DragDrop.h"
#include "platform/Forms.h"

ZOL_REGISTER_CLASS(TStretchHandle, TCustomControl)

namespace {

// The grips are squares of this size.
constexpr int32_t GripSize = 5;
// The handle's size while nothing is attached.
constexpr int32_t IdleSize = 24;

// A control's bounds grown to the handle's: 2 pixels left and top, 3 right
// and bottom.
TRect HandleBoundsOf(const TControl* c) {
  return Bounds(ClampToInt32(int64_t{c->Left()} - 2), ClampToInt32(int64_t{c->Top()} - 2),
                c->Width() + 5, c->Height() + 5);
}

// The union rule: the handle's bounds r grown to take in control c.
// Worked out in 64 bits: controls far apart at the ends of the range give
// a handle as large as the range allows.
TRect GrowToInclude(const TRect& r, const TControl* c) {
  const int64_t left = std::min<int64_t>(r.Left, int64_t{c->Left()} - 2);
  const int64_t top = std::min<int64_t>(r.Top, int64_t{c->Top()} - 2);
  // The right and bottom margins come off before the comparison and go on again below, so repeated
  // growing does not add them twice. A handle from 8 to 33 around a control from 10 to 30, taking
  // in one from 50 to 60, compares 30 with 60 and gets the width 60 - 8 + 3 = 55, so it ends at
  // 63.
  const int64_t right = std::max<int64_t>(int64_t{r.Right} - 3, int64_t{c->Left()} + c->Width());
  const int64_t bottom = std::max<int64_t>(int64_t{r.Bottom} - 3, int64_t{c->Top()} + c->Height());
  return Bounds(ClampToInt32(left), ClampToInt32(top), ClampToInt32(right - left + 3),
                ClampToInt32(bottom - top + 3));
}

// Grid snapping: grid x round-half-up(V / grid), less the part of the scroll
// position that is not a whole number of grid steps. Integer division
// truncates towards zero, also for negative values.
// Worked out in 64 bits: a position near either end of the range stays
// inside it.
int32_t GridAdjust(int32_t V, int32_t Grid, int32_t ScrollPos) {
  // With V = 13, Grid = 8 and ScrollPos = 20 the offset is 4 and the result 2 x 8 - 4 = 12. Below
  // zero the truncation shows: -13 without scrolling gives (-13 + 4) / 8 = -1 and so -8. A grid of
  // 1 returns V itself. Grid must not be 0; the setters keep it at 1 or more.
  const int64_t offset = ScrollPos % Grid;
  return ClampToInt32(Grid * ((int64_t{V} + Grid / 2) / Grid) - offset);
}

} // namespace

TStretchHandle::TStretchHandle(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBlack);
  TCustomControl::SetBounds(0, 0, IdleSize, IdleSize);
  SetEnabled(false);
  SetVisible(false);
  // A drag of the selection through the platform's drag and drop (which
  // the owner starts) ended: the handle's own move is over too. OnEndDrag
  // hears of a drop only: a drag that nothing took moved nothing.
  zol::DragEvents(this).OnEndDrag = [this](TObject*, TObject* Target, int32_t X, int32_t Y) {
    ClearDragRect();
    FDragging = false;
    SetCursor(crDefault);
    SetMouseCapture(false);
    if (Target && OnEndDrag) OnEndDrag(this, Target, X, Y);
  };
}

// Takes back the request Attach made for each control still selected, so that a control freed
// later does not notify a handle that is gone.
TStretchHandle::~TStretchHandle() {
  for (TControl* c : FChildList)
    RemoveFreeNotification(c);
}

// ---- selection --------------------------------------------------------------

void TStretchHandle::Attach(TControl* ChildControl) {
  // The cast of nullptr yields nullptr, so a null control passes this test and is dropped by the
  // next line.
  if (dynamic_cast<TCustomForm*>(ChildControl))
    throw EBadChild("Handles can not be attached to a Form!");
  if (!ChildControl || ChildAttached(ChildControl)) return;
  // The handle's bounds are in its parent's coordinates, so one selection can not span two
  // parents.
  if (Attached() && ChildControl->Parent() != FChildList.front()->Parent()) Detach();
  if (!Attached()) {
    SetParent(ChildControl->Parent());
    ClearDragRect();
    SetEnabled(true);
    SetVisible(true);
    PlaceHandle(HandleBoundsOf(ChildControl));
  } else {
    PlaceHandle(GrowToInclude(BoundsRect(), ChildControl));
  }
  FChildList.push_back(ChildControl);
  FreeNotification(ChildControl);
  // A style chosen at a grip of the former selection lapses here; ChooseDragStyle sets a new one
  // at the next mouse move.
  FDragStyle = dsMove;
  if (ComponentState().Contains(csDesigning)) return;
  TControl::BringToFront();
  // With the mouse captured the handle also gets presses beside the selected controls; MouseDown
  // hands those on through PassOn.
  SetMouseCapture(true);
  if (Visible() && Enabled()) SetFocus();
}

// Unlike ReleaseChild, this keeps the handle's parent and shrinks the handle to its idle size. The
// lock goes with the selection, so the next one starts unlocked.
void TStretchHandle::Detach() {
  for (TControl* c : FChildList)
    RemoveFreeNotification(c);
  FChildList.clear();
  FLocked = false;
  PlaceHandle(Bounds(Left(), Top(), IdleSize, IdleSize));
  SetEnabled(false);
  SetVisible(false);
  ClearDragRect();
}

void TStretchHandle::ReleaseChild(TControl* ChildControl) {
  const int32_t i = IndexOf(ChildControl);
  if (i < 0) return;
  Forget(ChildControl);
  // Remembered before the handle may give up its parent below: the parent still has to be
  // repainted where the grips were.
  TWinControl* parent = Parent();
  SurroundTheRest();
  if (!Attached()) SetParent(nullptr);
  if (parent) parent->Invalidate();
  if (ChildControl->Parent()) ChildControl->Invalidate();
  Invalidate();
}

// Removes the list entry and the notification request together, the pair that Attach made. The
// handle's bounds are left to the caller.
void TStretchHandle::Forget(TControl* ChildControl) {
  FChildList.erase(std::remove(FChildList.begin(), FChildList.end(), ChildControl),
                   FChildList.end());
  RemoveFreeNotification(ChildControl);
}

void TStretchHandle::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // A control freed while selected leaves the selection: the handle never
  // keeps a pointer to a control that is gone.
  if (Operation != opRemove) return;
  // Just the address is compared and nothing is called on AComponent, which may already be partly
  // destroyed.
  auto it = std::find(FChildList.begin(), FChildList.end(), AComponent);
  if (it == FChildList.end()) return;
  FChildList.erase(it);
  SurroundTheRest();
}

// The leaving control must be out of the list before this runs, or the handle would still be
// fitted around it. When none is left, the handle keeps its last size and place while hidden.
void TStretchHandle::SurroundTheRest() {
  if (Attached()) {
    PlaceHandle(SurroundingBounds());
    return;
  }
  FLocked = false;
  SetEnabled(false);
  SetVisible(false);
  ClearDragRect();
}

int32_t TStretchHandle::IndexOf(TControl* ChildControl) const {
  auto it = std::find(FChildList.begin(), FChildList.end(), ChildControl);
  return it == FChildList.end() ? -1 : static_cast<int32_t>(it - FChildList.begin());
}

TControl* TStretchHandle::GetChildControl(int32_t idx) const {
  if (idx < 0 || idx >= ChildCount()) return nullptr;
  return FChildList[idx];
}

// Needs at least one attached control, since it starts from the front of the list. Starting afresh
// from the first control, and not from the present bounds, is what lets the handle shrink after a
// release.
TRect TStretchHandle::SurroundingBounds() const {
  TRect r = HandleBoundsOf(FChildList.front());
  for (size_t i = 1; i < FChildList.size(); ++i)
    r = GrowToInclude(r, FChildList[i]);
  return r;
}

// The qualified call goes past this class's own SetBounds, which would move and resize the
// attached controls along with the handle.
void TStretchHandle::PlaceHandle(const TRect& r) {
  TCustomControl::SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TStretchHandle::BringToFront() {
  if (!Attached() || FLocked) return;
  // Raised in the order of attachment, so the control attached last ends up highest among them.
  // The handle follows after the loop, since otherwise the controls would cover its grips.
  for (TControl* c : FChildList)
    c->BringToFront();
  TControl::BringToFront();
  if (Visible() && Enabled()) SetFocus();
}

void TStretchHandle::SendToBack() {
  if (!Attached() || FLocked) return;
  for (TControl* c : FChildList)
    c->SendToBack();
  // The handle itself still goes to the front: behind the other controls it could be neither seen
  // nor grasped.
  TControl::BringToFront();
  if (Visible() && Enabled()) SetFocus();
}

// ---- bounds and grid ---------------------------------------------------------------

void TStretchHandle::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // In the designer the handle stays a fixed square, whatever size is asked for, and moves no
  // control.
  if (ComponentState().Contains(csDesigning)) {
    SetVisible(false);
    TCustomControl::SetBounds(ALeft, ATop, IdleSize, IdleSize);
    return;
  }
  if (FLocked) return;
  // The differences are taken before the handle itself changes, as they rest on its present
  // bounds. Every control gets the same number of pixels, not a share in proportion: going from
  // (8, 8, 25, 25) to (12, 8, 30, 25) moves each by 4 to the right and widens each by 5.
  const int32_t dl = ALeft - Left(), dt = ATop - Top();
  const int32_t dw = AWidth - Width(), dh = AHeight - Height();
  for (TControl* c : FChildList)
    c->SetBounds(c->Left() + dl, c->Top() + dt, c->Width() + dw, c->Height() + dh);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TStretchHandle::SetColors(TColor Primary, TColor Secondary) {
  SetColor(Primary);
  SetSecondaryColor(Secondary);
}

void TStretchHandle::SetSecondaryColor(TColor v) {
  if (v == FSecondaryColor) return;
  FSecondaryColor = v;
  Invalidate();
}

void TStretchHandle::SetGridX(GridValues v) {
  FGridX = std::clamp(v, 1, 32);
}

void TStretchHandle::SetGridY(GridValues v) {
  FGridY = std::clamp(v, 1, 32);
}

void TStretchHandle::SetSnapToGrid(bool v) {
  if (v) {
    if (FGridX == 1) FGridX = 8;
    if (FGridY == 1) FGridY = 8;
  } else {
    // The former grid sizes are not kept: a grid of 16 switched off and on again comes back as 8.
    FGridX = 1;
    FGridY = 1;
  }
}

int32_t TStretchHandle::XGridAdjust(int32_t X) const {
  // Without a parent, or with one that does not scroll, the cast gives nullptr and the grid starts
  // at the parent's zero point.
  const auto* box = dynamic_cast<const TScrollBox*>(Parent());
  return GridAdjust(X, FGridX, box ? box->HorzScrollBar.Position : 0);
}

int32_t TStretchHandle::YGridAdjust(int32_t Y) const {
  const auto* box = dynamic_cast<const TScrollBox*>(Parent());
  return GridAdjust(Y, FGridY, box ? box->VertScrollBar.Position : 0);
}

// ---- mouse -----------------------------------------------------------------------

TControl* TStretchHandle::ChildAtPoint(int32_t X, int32_t Y) const {
  // The mouse position is relative to the handle, the controls' bounds to the parent. Where
  // controls overlap, the one attached first is returned.
  const TPoint p{X + Left(), Y + Top()};
  for (TControl* c : FChildList) {
    TRect r = c->BoundsRect();
    r.Inflate(2, 2);
    if (r.Contains(p)) return c;
  }
  return nullptr;
}

// A single control can be resized, while several can just be moved. A grip counts when its mode
// equals FResizeMode, so rmBoth reaches the corners, rmVert the top and bottom, rmHorz the two
// sides, and rmNone leaves moving alone.
void TStretchHandle::ChooseDragStyle(int32_t X, int32_t Y) {
  FDragStyle = dsMove;
  TCursor cursor = crDefault;
  if (ChildCount() == 1) {
    const TRect cr = ClientRect();
    const int32_t L = cr.Left, T = cr.Top, R = cr.Right, B = cr.Bottom;
    // The distance is strict: 5 reaches 4 pixels to either side of an edge, and 3 reaches 2 pixels
    // around the middle, the width of one grip.
    auto near = [](int32_t a, int32_t b, int32_t d) { return std::abs(a - b) < d; };
    const int32_t midX = (R - L) / 2, midY = (B - T) / 2;
    struct TGrip {
      TResizeMode Mode;
      bool Hit;
      TDragStyle Style;
      TCursor Cursor;
    };
    // Tested in this order; the last match wins.
    const TGrip grips[] = {
        {rmBoth, near(X, L, 5) && near(Y, T, 5), dsSizeTopLeft, crSizeNWSE},
        {rmBoth, near(X, R, 5) && near(Y, B, 5), dsSizeBottomRight, crSizeNWSE},
        {rmBoth, near(X, R, 5) && near(Y, T, 5), dsSizeTopRight, crSizeNESW},
        {rmBoth, near(X, L, 5) && near(Y, B, 5), dsSizeBottomLeft, crSizeNESW},
        {rmVert, near(X, midX, 3) && near(Y, T, 5), dsSizeTop, crSizeNS},
        {rmVert, near(X, midX, 3) && near(Y, B, 5), dsSizeBottom, crSizeNS},
        {rmHorz, near(Y, midY, 3) && near(X, L, 5), dsSizeLeft, crSizeWE},
        {rmHorz, near(Y, midY, 3) && near(X, R, 5), dsSizeRight, crSizeWE},
    };
    // No break here, as later entries take precedence. On a handle of 5 x 5 the point (2, 2) is
    // near all four corners and ends as dsSizeBottomLeft.
    for (const TGrip& g : grips)
      if (g.Mode == FResizeMode && g.Hit) {
        FDragStyle = g.Style;
        cursor = g.Cursor;
      }
  }
  SetCursor(FLocked ? crNoDrop : cursor);
}

// The two ends are held differently: at the left and top it is the handle's corner that may not
// pass 0, at the right and bottom the pointer that may not pass the parent's size. With Left = 50
// and a press at X = 10, a pointer at -60 becomes -40, which puts the corner at 0. In a parent 200
// wide X goes no higher than 150.
TPoint TStretchHandle::ClampToParent(int32_t X, int32_t Y) const {
  const int32_t pw = Parent() ? Parent()->Width() : 0;
  const int32_t ph = Parent() ? Parent()->Height() : 0;
  const int32_t L = Left(), T = Top(), dx = FDragOffset.X, dy = FDragOffset.Y;
  if (L + X - dx < 0) X = dx - L;
  if (L + X > pw) X = pw - L;
  if (T + Y - dy < 0) Y = dy - T;
  if (T + Y > ph) Y = ph - T;
  return {X, Y};
}

TRect TStretchHandle::NewBounds(int32_t X, int32_t Y) const {
  // The 2 and 5 are the handle's margins, put on after snapping so that the control and not the
  // handle meets the grid. With a grid of 8, no scrolling, L = 14 and a drag of 9 pixels, 23 snaps
  // to 24 and the handle goes to 22, its control to 24. A width of 21 dragged by 6 gives 27,
  // snapped to 24, plus 5 = 29.
  const int32_t L = Left(), T = Top(), W = Width(), H = Height();
  const int32_t dx = FDragOffset.X, dy = FDragOffset.Y;
  // The moved edges snap to the grid: the left/top edge through the
  // handle's corner, the right/bottom edge through its size.
  const int32_t movedLeft = XGridAdjust(X - dx + L) - 2;
  const int32_t movedTop = YGridAdjust(Y - dy + T) - 2;
  const int32_t movedWidth = XGridAdjust(X - dx + W) + 5;
  const int32_t movedHeight = YGridAdjust(Y - dy + H) + 5;
  int32_t left = L, top = T, width = W, height = H;
  switch (FDragStyle) {
  case dsMove:
    left = movedLeft;
    top = movedTop;
    break;
  case dsSizeTopLeft:
    left = movedLeft;
    top = movedTop;
    // Taking the left edge's shift off the width keeps the right edge in place: left + width stays
    // L + W. The other styles that move a left or top edge do the same.
    width = W - (left - L);
    height = H - (top - T);
    break;
  case dsSizeTopRight:
    top = movedTop;
    width = movedWidth;
    height = H - (top - T);
    break;
  case dsSizeBottomLeft:
    left = movedLeft;
    width = W - (left - L);
    height = movedHeight;
    break;
  case dsSizeBottomRight:
    width = movedWidth;
    height = movedHeight;
    break;
  case dsSizeTop:
    top = movedTop;
    height = H - (top - T);
    break;
  case dsSizeLeft:
    left = movedLeft;
    width = W - (left - L);
    break;
  case dsSizeBottom:
    height = movedHeight;
    break;
  case dsSizeRight:
    width = movedWidth;
    break;
  }
  // A handle 5 pixels wide or high surrounds a control of size 0, so a single control never gets a
  // negative size from a drag.
  return Bounds(left, top, std::max(width, 5), std::max(height, 5));
}

void TStretchHandle::PassOn(bool Down, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y) {
  TWinControl* parent = Parent();
  if (!parent) return;
  // From the handle's coordinates to the parent's, in which the children's bounds are given.
  const TPoint p{X + Left(), Y + Top()};
  TControl* target = parent;
  TPoint at = p;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // Handles are passed over because this one may itself lie under the point, and would then be
    // handed its own press again. A control that is not a TWinControl is skipped too, so its
    // clicks go to the parent.
    if (!dynamic_cast<TWinControl*>(c) || dynamic_cast<TStretchHandle*>(c) || !c->Visible())
      continue;
    if (c->BoundsRect().Contains(p)) {
      target = c;
      at = {p.X - c->Left(), p.Y - c->Top()};
      break;
    }
  }
  if (Down)
    target->MouseDown(Button, Shift, at.X, at.Y);
  else
    target->MouseUp(Button, Shift, at.X, at.Y);
}

void TStretchHandle::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  DragShiftState = Shift;
  // The second press of a double click neither starts a drag nor is passed on; it just reaches the
  // inherited handler.
  if (!Shift.Contains(ssDouble)) {
    if (ChildAtPoint(X, Y)) {
      if (Button == mbLeft) {
        if (!FDragging && OnStartDrag) {
          TObject* dragObject = nullptr;
          OnStartDrag(this, dragObject);
        }
        // Set after OnStartDrag has run, so a handler still sees Dragging() as false. While
        // locked, the event comes but no drag of the handle begins.
        if (!FLocked) FDragging = true;
        FDragOffset = {X, Y};
      }
    } else {
      PassOn(true, Button, Shift, X, Y);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TStretchHandle::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The style is frozen once a drag runs; otherwise passing over another grip would turn a move
  // into a resize halfway.
  if (!FDragging) ChooseDragStyle(X, Y);
  if (Shift.Contains(ssLeft) && !FDragging && !FLocked) FDragging = true;
  if (FDragging) {
    const TPoint p = ClampToParent(X, Y);
    if (FDragStyle == dsMove) SetCursor(FDragCursor);
    // The outline of the new bounds replaces the one shown before.
    FDragRect = NewBounds(p.X, p.Y);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TStretchHandle::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft && FDragging) {
    const TPoint p = ClampToParent(X, Y);
    // A release at the press point changes nothing. Without this test a plain click could shift
    // the selection, since NewBounds snaps even an unmoved position to the grid.
    if (p != FDragOffset) {
      const TRect r = NewBounds(p.X, p.Y);
      // The handle stays put until here, so the positions of press, moves and release all count
      // from the same corner. This call then moves the controls with it.
      SetBounds(r.Left, r.Top, r.Width(), r.Height());
      if (OnEndDrag) OnEndDrag(this, Parent(), p.X, p.Y);
    }
    ClearDragRect();
    if (Visible() && Enabled()) SetFocus();
    FDragging = false;
    SetCursor(crDefault);
    SetMouseCapture(false);
  } else {
    PassOn(false, Button, Shift, X, Y);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Released over the handle itself: a drag of the selection that was
  // started with the press ends here, taken by nothing.
  if (Button == mbLeft && zol::DragSource() == this) zol::CancelDrag();
}

// ---- keys --------------------------------------------------------------------------

bool TStretchHandle::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) return true;
  return TCustomControl::WantsKey(Key, Shift);
}

void TStretchHandle::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The steps go straight to SetBounds: neither the grid nor the parent's edges limit them, and a
  // lock makes them do nothing.
  const int32_t step = Shift.Contains(ssShift) && Shift.Contains(ssCtrl) ? 10 : 1;
  switch (Key) {
  case VK_LEFT:
    SetBounds(Left() - step, Top(), Width(), Height());
    break;
  case VK_UP:
    SetBounds(Left(), Top() - step, Width(), Height());
    break;
  case VK_RIGHT:
    SetBounds(Left() + step, Top(), Width(), Height());
    break;
  case VK_DOWN:
    SetBounds(Left(), Top() + step, Width(), Height());
    break;
  default:
    break;
  }
  TCustomControl::KeyDown(Key, Shift);
}

// ---- painting ----------------------------------------------------------------------

void TStretchHandle::Paint() {
  // The handle is transparent: only the grips are drawn, never a background.
  TCanvas* cv = Canvas();
  cv->Brush()->SetStyle(bsSolid);
  auto grip = [cv](int32_t x, int32_t y) { cv->FillRect(Bounds(x, y, GripSize, GripSize)); };
  auto corners = [&grip](const TRect& r) {
    grip(r.Left, r.Top);
    grip(r.Right - GripSize, r.Top);
    grip(r.Left, r.Bottom - GripSize);
    grip(r.Right - GripSize, r.Bottom - GripSize);
  };
  if (ComponentState().Contains(csDesigning)) {
    cv->Brush()->SetColor(Color());
    corners(Rect(0, 0, IdleSize, IdleSize));
    return;
  }
  if (!Attached()) return;
  cv->Brush()->SetColor(ChildCount() == 1 ? Color() : FSecondaryColor);
  for (TControl* c : FChildList) {
    // The same 2 pixel margin that ChildAtPoint uses, then shifted from the parent's coordinates
    // to the handle's. Right and bottom are exclusive, hence the grip size taken off in corners.
    TRect r = c->BoundsRect();
    r.Inflate(2, 2);
    r.Offset(-Left(), -Top());
    corners(r);
  }
  if (ChildCount() == 1) {
    TRect r = FChildList.front()->BoundsRect();
    r.Inflate(2, 2);
    r.Offset(-Left(), -Top());
    // Centres the grip on the middle of the edge. A control 16 wide gives r from 0 to 20, so the
    // grip starts at 10 - 2 = 8 and covers 8 to 12, the same pixels that ChooseDragStyle accepts
    // around its midX of 21 / 2 = 10.
    const int32_t midX = (r.Left + r.Right) / 2 - GripSize / 2;
    const int32_t midY = (r.Top + r.Bottom) / 2 - GripSize / 2;
    grip(midX, r.Top);
    grip(midX, r.Bottom - GripSize);
    grip(r.Left, midY);
    grip(r.Right - GripSize, midY);
  }
}
