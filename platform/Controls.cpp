/*
 * Implements the base behaviour of visual controls (parent and child lists, layout, inherited font
 * and colour, focus, painting) and the functions that send them key strokes and clicks as a user
 * would. A size change runs from SetBounds through Resize to the anchors and Realign, which set
 * the children's bounds in turn; FAligning and FAlignDisabled keep that from running in circles.
 * Bounds may be put off, so code that reads FLeft, FTop, FWidth or FHeight directly has to settle
 * them first. Capture, held keys and the focus counter are shared by the whole process.
 */
#include "platform/Controls.h"
#include "platform/KindCast.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "platform/ActnList.h"
#include "platform/DragDrop.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace {
// The destructor of the control that holds the capture clears this, so the pointer does not
// outlive it.
TControl* gCapture = nullptr;
int gBeeps = 0;
// True only while ClickControlAt moves the focus for a left click; it is reset when SetFocus
// throws, too.
bool gMouseFocusing = false;
// The focus of controls that sit on no form.
TWinControl* gOrphanFocus = nullptr;
// Goes up with each NoteFocusMove, so two equal readings mean that no move was noted between them.
uint64_t gFocusMoves = 0;
} // namespace

// ---- TControl -------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FIsControl = true;
  // Controls created while their form or frame is being built are loading
  // until that form completes its construction.
  if (AOwner && AOwner->ComponentState().Contains(csLoading)) SetComponentState(csLoading, true);
}

TControl::~TControl() {
  // Set first so that RemoveControl makes no font copy for a control that is going away. Pending
  // bounds are then dropped, not worked out: that keeps FPendingCount balanced without calling a
  // virtual method during destruction.
  FFreeing = true;
  DropPendingBounds();
  if (gCapture == this) gCapture = nullptr;
  zol::ForgetDragControl(this);
  if (TBasicAction* a = Action()) {
    a->UnregisterClient(this);
    FRare->Action = nullptr;
  }
  if (FParent) FParent->RemoveControl(this);
  // What is left of the component from here on is no control.
  FIsControl = false;
}

bool TControl::Loading() const {
  return ComponentState().Contains(csLoading);
}

void TControl::Loaded() {
  SetComponentState(csLoading, false);
  // Controls that this one owns (the labels of a labelled edit) were built
  // with it and complete with it.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* c = AsControl(Components(i)))
      if (c->ComponentState().Contains(csLoading)) c->Loaded();
}

// FPendingCount rises only when the control goes from settled to pending. Repeated calls count it
// once, and the single decrement in SettleNow or DropPendingBounds balances it.
void TControl::PutOffBounds() {
  FWidthKnown = false;
  if (FBoundsPending) return;
  FBoundsPending = true;
  ++FPendingCount;
}

// The other overload runs first because it resets FWidthKnown. Only the left edge and the width
// are usable afterwards; top and height still wait.
void TControl::PutOffBounds(int32_t KnownLeft, int32_t KnownWidth) {
  PutOffBounds();
  FLeft = KnownLeft;
  FWidth = std::max(0, KnownWidth);
  FWidthKnown = true;
}

void TControl::SettleNow() {
  if (!FBoundsPending) return;
  // Cleared before SettlePendingBounds runs, so that a SetBounds or a read of the bounds from
  // inside it does not start settling this control again.
  FBoundsPending = false;
  FWidthKnown = false;
  --FPendingCount;
  SettlePendingBounds();
}

void TControl::DropPendingBounds() {
  if (!FBoundsPending) return;
  FBoundsPending = false;
  FWidthKnown = false;
  --FPendingCount;
}

void TControl::SettleLine() const {
  // A parent's bounds first when a child placed by alignment or anchors
  // moves with them; a control held by its left and top edges does not
  // depend on them.
  if (FParent && PlacedByParent()) FParent->SettleBounds();
  if (FBoundsPending) const_cast<TControl*>(this)->SettleNow();
}

// Works from the top down, since settling a parent may move its children. The child list is copied
// so that a change to FControls meanwhile does not upset the loop.
void TControl::SettleTree() {
  SettleBounds();
  if (auto* w = AsWinControl())
    for (TControl* child : std::vector<TControl*>(w->FControls.Items()))
      child->SettleTree();
}

void TControl::CopyProperties(const TControl* s) {
  s->SettleBounds();
  SetTag(s->Tag());
  SetBounds(s->FLeft, s->FTop, s->FWidth, s->FHeight);
  FAnchors = s->FAnchors;
  FAlignWithMargins = s->FAlignWithMargins;
  SetAlign(s->FAlign);
  SetVisible(s->FVisible);
  SetEnabled(s->FEnabled);
  SetText(s->FText);
  if (s->FRare || FRare) {
    Rare().Hint = s->Hint();
    Rare().Margins = s->Margins();
  }
  // A control that follows the same font as the source needs none of its own.
  if (FFont || !s->FParentFont || !CurrentFont().SameAs(s->CurrentFont()))
    Font()->Assign(s->CurrentFont());
  // Has to follow the font: the Assign above can reach FontOnChange, which clears FParentFont.
  FParentFont = s->FParentFont;
  FColor = s->FColor;
  FParentColor = s->FParentColor;
  FShowHint = s->FShowHint;
  FParentShowHint = s->FParentShowHint;
  FCursor = s->FCursor;
  FHelpContext = s->FHelpContext;
  SetPopupMenu(s->PopupMenu());
  // Comes after the plain properties: a newly linked TCustomAction puts its own caption, enabled
  // state, visibility, hint and help context over the values just copied.
  SetAction(s->Action());
  OnClick = s->OnClick;
  OnDblClick = s->OnDblClick;
  OnResize = s->OnResize;
  OnMouseDown = s->OnMouseDown;
  OnMouseUp = s->OnMouseUp;
  OnMouseMove = s->OnMouseMove;
  OnMouseEnter = s->OnMouseEnter;
  OnMouseLeave = s->OnMouseLeave;
  if (const TDragEvents* e = zol::FindDragEvents(s)) zol::DragEvents(this) = *e;
}

// Both refusals come before anything changes, so the control then stays where it was. The
// ContainsControl test prevents a cycle, in which the walks up the parent chain would not end.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (AParent) {
    if (auto* self = AsWinControl(); self && self->ContainsControl(AParent))
      throw EInvalidOperation("A control cannot have one of its children as its parent");
  }
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  // What was put off comes first, as if it had been worked out at once;
  // only a size of the control's own, which these bounds replace whole, is
  // not worked out (a label placed as soon as it is made measures nothing).
  if (FBoundsPending && !PlacedByParent() && PendingSizeIsOwn())
    DropPendingBounds();
  else
    SettleBounds();
  // Besides saving work, this return ends the exchange with the parent's layout once the control
  // has the place the layout wants.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // The parent hears of the change before Resize runs, so an aligned control may already have been
  // moved again by the layout when its OnResize is called here.
  if (FParent) FParent->ChildBoundsChanged(this);
  if (sized) Resize();
  Invalidate();
}

// Adds the place of each control on the way up and the client origin of each parent passed
// through, but not that of AParent itself. With client areas starting at (0, 0), point (1, 1) of a
// control at (10, 20) in a panel at (5, 5) is (11, 21) in the panel and (16, 26) in the panel's
// parent. A null AParent means the direct parent; running out of parents throws.
TPoint TControl::ClientToParent(TPoint p, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  TRect own = ClientRect();
  p.X += own.Left;
  p.Y += own.Top;
  for (const TControl* c = this;;) {
    c->SettleBounds();
    p.X += c->FLeft;
    p.Y += c->FTop;
    TWinControl* par = c->FParent;
    if (!par) throw EInvalidOperation(Name() + " is not a child of the given parent");
    if (par == AParent) return p;
    TRect cr = par->ClientRect();
    p.X += cr.Left;
    p.Y += cr.Top;
    c = par;
  }
}

// The position of the topmost control, which has no parent, counts as its position on the screen.
TPoint TControl::ClientToScreen(TPoint p) const {
  TRect own = ClientRect();
  p.X += own.Left;
  p.Y += own.Top;
  for (const TControl* c = this; c; c = c->FParent) {
    c->SettleBounds();
    p.X += c->FLeft;
    p.Y += c->FTop;
    if (c->FParent) {
      TRect cr = c->FParent->ClientRect();
      p.X += cr.Left;
      p.Y += cr.Top;
    }
  }
  return p;
}

// The mapping is a plain shift, so the screen place of the client origin is enough to undo it:
// with the origin at (100, 50), point (120, 60) becomes (20, 10).
TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientToScreen({0, 0});
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign v) {
  if (v == FAlign) return;
  // Only a control that no alignment places puts its bounds off.
  SettleBounds();
  FAlign = v;
  if (FParent) FParent->Realign(this);
}

void TControl::SetAnchors(TAnchors v) {
  FAnchors = v;
}

void TControl::SetAlignWithMargins(bool v) {
  if (v == FAlignWithMargins) return;
  FAlignWithMargins = v;
  if (FParent && FAlign != alNone) FParent->Realign();
}

// Creates the block of seldom-used fields at the first write. Hint and Margins fall back to a
// static default while there is none, so reading them allocates nothing.
TControl::TRareState& TControl::Rare() {
  if (!FRare) FRare = std::make_unique<TRareState>();
  return *FRare;
}

const TMargins& TControl::Margins() const {
  static const TMargins defaults;
  return FRare ? FRare->Margins : defaults;
}

const std::string& TControl::Hint() const {
  static const std::string none;
  return FRare ? FRare->Hint : none;
}

void TControl::SetHint(const std::string& v) {
  if (v.empty() && !FRare) return;
  Rare().Hint = v;
}

void TControl::SetMargins(const TMargins& m) {
  Rare().Margins = m;
  if (FParent && FAlign != alNone && FAlignWithMargins) FParent->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  // Runs before the parent's layout, so a hidden windowed control has given up the focus by the
  // time its neighbours move.
  VisibleChanged();
  if (FParent && FAlign != alNone) FParent->Realign(this);
  if (FParent) FParent->Invalidate();
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  EnabledChanged();
  Invalidate();
}

void TControl::SetText(const std::string& v) {
  if (v == FText) return;
  FText = v;
  ++FTextStamp;
  if (TComponent* o = Owner()) o->NoteOwnedChange();
  TextChanged();
}

// Sets both fields without calling ColorChanged, so nothing is repainted and no child is told.
// SetColor is the one that notifies.
void TControl::InitColor(TColor c, bool parentColor) {
  FColor = c;
  FParentColor = parentColor;
}

void TControl::SetColor(TColor v) {
  // Setting the colour the control already shows still matters while it follows its parent: it
  // ends the following.
  if (v == FColor && !FParentColor) return;
  FColor = v;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  if (v == FParentColor) return;
  FParentColor = v;
  if (v && FParent) {
    FColor = FParent->Color();
    ColorChanged();
  }
}

namespace {
const TFont& DefaultFont() {
  static const TFont font;
  return font;
}
} // namespace

TFont* TControl::Font() {
  if (!FFont) {
    // A copy of the font followed so far; nothing changes by making it.
    auto f = std::make_unique<TFont>();
    // Assigned before OnChange is attached; the other way round, making the copy would look like a
    // change by the user of the font and clear FParentFont.
    f->Assign(CurrentFont());
    f->OnChange = [this](TObject*) { FontOnChange(); };
    FFont = std::move(f);
  }
  return FFont.get();
}

const TFont& TControl::CurrentFont() const {
  // A control without a font of its own follows its parent's (ParentFont).
  const TControl* c = this;
  // The walk goes by FFont alone and does not look at FParentFont. That is why
  // SetParentFont(false) has to make a copy: without one the control would go on following its
  // parent.
  while (!c->FFont && c->FParent)
    c = c->FParent;
  return c->FFont ? *c->FFont : DefaultFont();
}

void TControl::SetParentFont(bool v) {
  if (v == FParentFont) return;
  // Leaving the parent's font keeps the font followed until now.
  if (!v) Font();
  FParentFont = v;
  if (v && FParent) ParentFontChanged();
}

// A change made from outside ends the following of the parent's font. FTakingParentFont marks the
// one assignment that must not, the one in TakeParentFont.
void TControl::FontOnChange() {
  if (!FTakingParentFont) FParentFont = false;
  FontChanged();
}

void TControl::ParentFontChanged() {
  TakeParentFont(nullptr);
}

// before is the font followed until now, or nullptr when it is not known, which counts as a
// change. With a copy of its own the control is notified through the copy's OnChange; without one
// nothing is stored, and FontChanged has to be called here.
void TControl::TakeParentFont(const TFont* before) {
  if (!FParentFont || !FParent) return;
  const TFont& now = FParent->CurrentFont();
  if (FFont) {
    FTakingParentFont = true;
    FFont->Assign(now);
    FTakingParentFont = false;
    return;
  }
  // Followed without a copy: the font changed unless it was the same before.
  if (!before || !before->SameAs(now)) FontChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  if (FColor == FParent->Color()) return;
  FColor = FParent->Color();
  ColorChanged();
}

void TControl::SetShowHint(bool v) {
  FShowHint = v;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool v) {
  FParentShowHint = v;
  if (v && FParent) FShowHint = FParent->ShowHint();
}

// The free notification moves along with the pointer, so that Notification can clear the pointer
// when the menu is freed.
void TControl::SetPopupMenu(TPopupMenu* m) {
  TPopupMenu* old = PopupMenu();
  if (old == m) return;
  if (old) old->RemoveFreeNotification(this);
  Rare().PopupMenu = m;
  if (m) m->FreeNotification(this);
}

void TControl::SetAction(TBasicAction* a) {
  TBasicAction* old = Action();
  if (old == a) return;
  if (old) {
    old->UnregisterClient(this);
    old->RemoveFreeNotification(this);
  }
  Rare().Action = a;
  if (a) {
    a->RegisterClient(this);
    a->FreeNotification(this);
    ApplyAction(a);
  }
}

// Only a TCustomAction has the properties copied here. Another TBasicAction stays linked for
// Execute alone.
void TControl::ApplyAction(TBasicAction* a) {
  auto* ca = dynamic_cast<TCustomAction*>(a);
  if (!ca) return;
  SetCaption(ca->Caption());
  SetEnabled(ca->Enabled());
  SetVisible(ca->Visible());
  SetHint(ca->Hint());
  SetHelpContext(ca->HelpContext());
}

void TControl::ActionChanged(TBasicAction* Sender) {
  if (Sender == Action()) ApplyAction(Sender);
}

void TControl::ActionFreed(TBasicAction* Sender) {
  if (Sender && Sender == Action()) FRare->Action = nullptr;
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (!FRare) return;
  if (AComponent == FRare->PopupMenu) FRare->PopupMenu = nullptr;
  if (AComponent == FRare->Action) FRare->Action = nullptr;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

bool TControl::MouseCapture() const {
  return gCapture == this;
}

// Releasing works only for the control that holds the capture; another control's capture stays.
void TControl::SetMouseCapture(bool v) {
  if (v)
    gCapture = this;
  else if (gCapture == this)
    gCapture = nullptr;
}

void TControl::Click() {
  // An OnClick of its own wins over the linked action.
  if (OnClick) {
    OnClick(this);
  } else if (TBasicAction* a = Action()) {
    a->ActionComponent = this;
    a->Execute();
  }
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Invalidate() {
  ++FInvalidateCount;
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls.Edit();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // PaintTree draws children in list order, so the last one lies on top. The stamp is renewed
  // because the order changed, though the set of children did not.
  list.push_back(this);
  FParent->ControlsChanged();
  FParent->Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls.Edit();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  list.insert(list.begin(), this);
  FParent->ControlsChanged();
  FParent->Invalidate();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::VisibleChanged() {}
void TControl::EnabledChanged() {}
void TControl::TextChanged() {
  Invalidate();
}
void TControl::FontChanged() {
  Invalidate();
}
void TControl::ColorChanged() {
  Invalidate();
}

void TControl::PaintControl(TCanvas*) {}

// origin is the control's top left corner on the surface, and clip is the part of the surface that
// may be painted. A control with origin (10, 10) and a client area starting at (2, 2) paints a
// child placed at (5, 5) with origin (17, 17). A control that lies outside clip is skipped
// together with its children.
void TControl::PaintTree(_cairo_surface* surface, TPoint origin, const TRect& clip) {
  SettleBounds();
  TRect mine;
  if (!IntersectRect(mine, clip, Bounds(origin.X, origin.Y, FWidth, FHeight))) return;
  TCanvas temp;
  TCanvas* c = OwnCanvas();
  if (!c) c = &temp;
  c->Attach(surface, origin, mine);
  // Font, brush and pen are set anew for each paint because OwnCanvas may hand out the same canvas
  // again, with whatever the last paint left in it.
  c->SetFont(&CurrentFont());
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetMode(pmCopy);
  PaintControl(c);
  c->Detach();
  if (auto* w = AsWinControl()) {
    TRect cr = w->ClientRect();
    TRect clientClip;
    if (!IntersectRect(clientClip, mine,
                       Bounds(origin.X + cr.Left, origin.Y + cr.Top, cr.Width(), cr.Height())))
      return;
    for (TControl* child : std::vector<TControl*>(w->FControls.Items())) {
      if (!child->Visible()) continue;
      child->SettleBounds();
      child->PaintTree(surface,
                       {origin.X + cr.Left + child->FLeft, origin.Y + cr.Top + child->FTop},
                       clientClip);
    }
  }
}

void TControl::PaintTo(TCanvas* canvas, int32_t X, int32_t Y) {
  if (!canvas || !canvas->Attached()) return;
  SettleTree();
  TPoint o = canvas->Origin();
  TRect clip = canvas->ClipRect();
  // ClipRect counts from the canvas origin while PaintTree works in surface coordinates, hence the
  // shift.
  clip.Offset(o.X, o.Y);
  PaintTree(canvas->Surface(), {o.X + X, o.Y + Y}, clip);
}

std::unique_ptr<TBitmap> TControl::PaintToBitmap() {
  // Settled first because FWidth and FHeight are read directly below. A side of length 0 still
  // gets one pixel in the bitmap.
  SettleTree();
  auto bmp = std::make_unique<TBitmap>(std::max(1, FWidth), std::max(1, FHeight));
  PaintTree(bmp->Surface(), {0, 0}, Rect(0, 0, bmp->Width(), bmp->Height()));
  return bmp;
}

void TControl::PaintToPngFile(const std::string& fileName) {
  PaintToBitmap()->SaveToPngFile(fileName);
}

// ---- TGraphicControl / TCustomControl ------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

ZOL_REGISTER_CLASS(TControl, TComponent)
ZOL_REGISTER_CLASS(TGraphicControl, TControl)
ZOL_REGISTER_CLASS(TWinControl, TControl)
ZOL_REGISTER_CLASS(TCustomControl, TWinControl)

void TGraphicControl::PaintControl(TCanvas*) {
  Paint();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  return FCanvas.get();
}

void TCustomControl::PaintControl(TCanvas*) {
  Paint();
}

// ---- TWinControl -----------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FWindowed = true;
}

TWinControl::~TWinControl() {
  // Makes RemoveControl skip the layout of the remaining children each time one is freed in the
  // loop below.
  SetComponentState(csDestroying, true);
  FFreeing = true;
  if (gOrphanFocus && ContainsControl(gOrphanFocus)) {
    gOrphanFocus = nullptr;
    zol::NoteFocusMove();
  }
  if (TCustomForm* f = GetParentForm(this); f && f != this) f->DefocusControl(this, true);
  // Leave the parent while still a windowed control: the parent then drops it
  // from its tab order as well (the control's own base destructor could not).
  if (Parent()) Parent()->RemoveControl(this);
  while (!FControls.empty()) {
    // The child leaves the list before it is deleted, so its destructor finds no parent to take
    // leave of.
    TControl* c = FControls.back();
    c->FFreeing = true;
    RemoveControl(c);
    delete c;
  }
  // What is left of the control from here on is no windowed control.
  FWindowed = false;
}

void TWinControl::ControlsChanged() {
  // One counter for the process: a list rebuilt at the address of a freed
  // one never shows a stamp a cache has seen.
  static std::atomic<uint64_t> stamp{0};
  FControlsStamp = stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TWinControl::InsertControl(TControl* c) {
  if (!c || c->FParent == this) return;
  // What the control followed so far (it follows nothing with a font of its own).
  const TFont* before = c->FFont ? nullptr : &c->CurrentFont();
  c->FParent = this;
  FControls.Edit().push_back(c);
  ControlsChanged();
  // Only windowed controls enter the tab order, each at its end, so the order is that of insertion
  // until SetTabOrder changes it.
  if (auto* w = c->AsWinControl()) FTabList.Edit().push_back(w);
  c->TakeParentFont(before);
  c->ParentColorChanged();
  if (c->FParentShowHint) c->FShowHint = ShowHint();
  if (c->FAlign != alNone) Realign(c);
  Invalidate();
}

void TWinControl::RemoveControl(TControl* c) {
  // Looked for from the end: a control being freed frees its children the
  // last first.
  if (std::find(FControls.rbegin(), FControls.rend(), c) == FControls.rend()) return;
  if (auto* w = c->AsWinControl()) {
    // The focus leaves while the control is still attached, so the form can be found through the
    // parent chain and a control deep inside c is caught as well.
    if (TCustomForm* f = GetParentForm(this)) f->DefocusControl(w, true);
    if (gOrphanFocus && w->ContainsControl(gOrphanFocus)) {
      gOrphanFocus = nullptr;
      zol::NoteFocusMove();
    }
    // A control stands in the tab order once, mostly near the end: a
    // parent that frees its children frees the last first.
    if (!FTabList.empty()) {
      auto& tabs = FTabList.Edit();
      if (auto at = std::find(tabs.rbegin(), tabs.rend(), w); at != tabs.rend())
        tabs.erase(std::next(at).base());
    }
  }
  // The handlers above may have changed the children.
  auto& list = FControls.Edit();
  auto at = std::find(list.rbegin(), list.rend(), c);
  if (at == list.rend()) return;
  // base() of a reverse iterator points one element further on, so the next reverse position is
  // converted to reach the element itself.
  list.erase(std::next(at).base());
  ControlsChanged();
  // A control that leaves its parent keeps the font it followed (unless it
  // is going away, or that font is the default one it follows without one).
  if (!c->FFont && !c->FFreeing && !c->CurrentFont().SameAs(DefaultFont())) c->Font();
  // Comes after the font copy above, since CurrentFont finds the followed font through the parent.
  c->FParent = nullptr;
  if (c->FAlign != alNone && !ComponentState().Contains(csDestroying)) Realign();
  Invalidate();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Bounds put off are taken as the designed ones when they are worked out;
  // so are those of an aligned control whose parent's layout waits (it is
  // placed when the layout is done).
  if (Parent() && Parent()->BoundsPending() && Align() != alNone) {
    // -1 means that no client size is known: the next Resize moves no anchored child and only
    // records the size.
    FLastClientW = FLastClientH = -1;
  } else if (!BoundsPending()) {
    // The designed size becomes the base from which the anchors measure the first change after
    // loading.
    FLastClientW = ClientRect().Width();
    FLastClientH = ClientRect().Height();
  }
  Realign();
}

// Takes the bounds without SetBounds, so no anchors, layout, notice to the parent or OnResize
// follow. The client size is recorded here as well; otherwise the next Resize would move anchored
// children by a difference from an outdated size.
void TWinControl::SettleQuietly(const TRect& r) {
  FLeft = r.Left;
  FTop = r.Top;
  FWidth = std::max(0, r.Width());
  FHeight = std::max(0, r.Height());
  const TRect cr = ClientRect();
  FLastClientW = cr.Width();
  FLastClientH = cr.Height();
}

// Tells whether working out the size late could be noticed. An OnResize handler counts at once,
// children placed by this control only after loading, because anchors and layout wait until then.
bool TWinControl::SizeWatched() const {
  if (OnResize) return true;
  if (Loading()) return false;
  return std::any_of(FControls.begin(), FControls.end(),
                     [](const TControl* c) { return c->PlacedByParent(); });
}

void TWinControl::CopyProperties(const TControl* Source) {
  TControl::CopyProperties(Source);
  auto* s = dynamic_cast<const TWinControl*>(Source);
  // A source without a window lacks the fields below, so they keep their present values.
  if (!s) return;
  FTabStop = s->FTabStop;
  SetBorderWidth(s->FBorderWidth);
  DoubleBuffered = s->DoubleBuffered;
  ParentBackground = s->ParentBackground;
  OnEnter = s->OnEnter;
  OnExit = s->OnExit;
  OnKeyDown = s->OnKeyDown;
  OnKeyUp = s->OnKeyUp;
  OnKeyPress = s->OnKeyPress;
}

// A control counts as containing itself, so the focus checks also catch the focus on the control
// being hidden, disabled or removed. A null c gives false.
bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// The walk stops below the form, so a hidden or disabled form does not keep its controls from
// being focused. Asked of the form itself, the loop does not run and the result is true.
bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::FocusedTarget() const {
  TCustomForm* form = GetParentForm(this);
  if (form) return form->ActiveControl() == this;
  return gOrphanFocus == this;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) return;
  TCustomForm* form = GetParentForm(this);
  if (form) {
    form->SetActiveControl(this);
    return;
  }
  if (gOrphanFocus == this) return;
  TWinControl* old = gOrphanFocus;
  // The new focus is in place before the old control's DoExit, whose handler therefore sees it.
  // That handler may move the focus on, so DoEnter runs only if this control still has it.
  gOrphanFocus = this;
  zol::NoteFocusMove();
  FFocusTarget = true;
  if (old) old->DoExit();
  if (gOrphanFocus == this) DoEnter();
}

int32_t TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TWinControl::SetTabOrder(int32_t v) {
  if (!Parent()) return;
  auto& list = Parent()->FTabList.Edit();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // v counts in the list without this control. With A, B, C and v = 1 for A, the list is first B,
  // C and then B, A, C. A negative v or one past the end puts the control last.
  if (v < 0 || v >= static_cast<int32_t>(list.size()))
    list.push_back(this);
  else
    list.insert(list.begin() + v, this);
}

// Goes depth first: a control is followed by its own descendants before its next sibling comes.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* w : FTabList) {
    list.push_back(w);
    w->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), cur);
  // When cur is not in the list, the walk starts so that its first step lands on the first control
  // going forward (n - 1 wraps to 0) and on the last going back (0 wraps to n - 1). The starting
  // control is tried last, so cur itself is returned when it is the only one that qualifies.
  int start = it == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  do {
    if (goForward) {
      if (++i == n) i = 0;
    } else {
      if (i == 0) i = n;
      --i;
    }
    TWinControl* c = list[i];
    if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this))
      return c;
  } while (i != start);
  return nullptr;
}

// Without the tab stop test the search keeps to direct children: !checkTabStop is passed on as
// checkParent.
void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop, !checkTabStop))
    next->SetFocus();
}

bool TWinControl::WantsKey(uint16_t, TShiftState) const {
  return false;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DefaultKeyDown(uint16_t&, TShiftState) {}
void TWinControl::DefaultKeyPress(char32_t&) {}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// Only the call that brings the count back to 0 lays out the children; a surplus call does
// nothing.
void TWinControl::EnableAlign() {
  if (FAlignDisabled > 0 && --FAlignDisabled == 0) Realign();
}

void TWinControl::SetBorderWidth(int32_t v) {
  if (v == FBorderWidth) return;
  FBorderWidth = std::max(0, v);
  Realign();
  Invalidate();
}

TRect TWinControl::ClientRect() const {
  return Rect(0, 0, Width(), Height());
}

// Starts from (0, 0) whatever the left and top of ClientRect are, as children's positions count
// from the client area. A border too wide leaves an empty area, not an inverted one: width 10 and
// border 8 give left 8 and right 2, and right is then raised to 8.
TRect TWinControl::AlignArea() const {
  TRect cr = ClientRect();
  TRect r = Rect(0, 0, cr.Width(), cr.Height());
  r.Inflate(-FBorderWidth, -FBorderWidth);
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TWinControl::Realign(TControl* AControl) {
  // While the form that holds it is being built, layout waits for Loaded.
  if (FAlignDisabled > 0 || FAligning || Loading()) return;
  // While this is set, the SetBounds calls of the layout do not start another one through
  // ChildBoundsChanged. It is reset on an exception too, since a flag left set would block later
  // layouts.
  FAligning = true;
  try {
    AlignControls(AControl);
  } catch (...) {
    FAligning = false;
    throw;
  }
  FAligning = false;
}

void TWinControl::AlignControls(TControl* AControl) {
  // Without aligned children there is nothing to place (and the area, which
  // may depend on a caption's height, is not needed).
  if (std::none_of(FControls.begin(), FControls.end(),
                   [](const TControl* c) { return c->FAlign != alNone && c->FVisible; }))
    return;
  // r is the space still free, and placed children cut strips off it. In an area of 100 by 100, a
  // top child 20 high leaves 80 below it; a left child 30 wide then gets (0, 20) with height 80,
  // and a client child gets (30, 20) with 70 by 80.
  TRect r = AlignArea();
  // Children that share an alignment keep their order along the edge they
  // stick to, by their requested positions: top and left ones by their near
  // edge, bottom and right ones by their far edge. The child that asked for
  // the layout starts the list, so that it wins a tie.
  static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  // The order decides who gets the corners: top and bottom children take the full width first,
  // left and right ones share the height that remains.
  for (TAlign a : order) {
    auto before = [a](const TControl* c1, const TControl* c2) {
      switch (a) {
      case alTop:
        return c1->FTop < c2->FTop;
      case alBottom:
        return c1->FTop + c1->FHeight >= c2->FTop + c2->FHeight;
      case alLeft:
        return c1->FLeft < c2->FLeft;
      case alRight:
        return c1->FLeft + c1->FWidth >= c2->FLeft + c2->FWidth;
      default:
        return false;
      }
    };
    std::vector<TControl*> list;
    if (AControl && AControl->FParent == this && AControl->FAlign == a && AControl->FVisible)
      list.push_back(AControl);
    for (TControl* c : FControls) {
      if (c == AControl || c->FAlign != a || !c->FVisible) continue;
      // Looks for the first entry that c belongs in front of; with none, c goes to the end.
      size_t j = 0;
      while (j < list.size() && !before(c, list[j]))
        ++j;
      list.insert(list.begin() + j, c);
    }
    for (TControl* c : list) {
      // With margins of 3 on each side and 100 free, a top child is 94 wide and starts at 3, and
      // the strip it uses up is its height plus 6.
      TMargins m = c->FAlignWithMargins ? c->Margins() : TMargins{0, 0, 0, 0};
      int32_t w = std::max(0, r.Width() - m.Left - m.Right);
      int32_t h = std::max(0, r.Height() - m.Top - m.Bottom);
      switch (a) {
      case alTop:
        c->SetBounds(r.Left + m.Left, r.Top + m.Top, w, c->FHeight);
        // The height is read again after SetBounds, so a size that the child's own resize code
        // changed is the one cut off.
        r.Top += c->FHeight + m.Top + m.Bottom;
        break;
      case alBottom:
        c->SetBounds(r.Left + m.Left, r.Bottom - m.Bottom - c->FHeight, w, c->FHeight);
        r.Bottom -= c->FHeight + m.Top + m.Bottom;
        break;
      case alLeft:
        c->SetBounds(r.Left + m.Left, r.Top + m.Top, c->FWidth, h);
        r.Left += c->FWidth + m.Left + m.Right;
        break;
      case alRight:
        c->SetBounds(r.Right - m.Right - c->FWidth, r.Top + m.Top, c->FWidth, h);
        r.Right -= c->FWidth + m.Left + m.Right;
        break;
      case alClient:
        c->SetBounds(r.Left + m.Left, r.Top + m.Top, w, h);
        break;
      default:
        break;
      }
      // Children larger than the space left give those after them an empty area, not a negative
      // one.
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      if (r.Right < r.Left) r.Right = r.Left;
    }
  }
}

void TWinControl::ChildBoundsChanged(TControl* c) {
  // An aligned child that moved or changed its size has the layout done again around it. During a
  // layout the change is the layout's own and is ignored.
  if (c->FAlign != alNone && !FAligning) Realign(c);
}

void TWinControl::ApplyAnchors(int32_t oldW, int32_t oldH) {
  TRect cr = ClientRect();
  // If the width grows from 100 to 140, dw is 40: a child held on the right only moves by 40, one
  // held left and right grows by 40, and one held on neither side moves by 20. The halving drops
  // the fraction, so a change of 1 does not move the last kind.
  int32_t dw = cr.Width() - oldW, dh = cr.Height() - oldH;
  if (dw == 0 && dh == 0) return;
  for (TControl* c : std::vector<TControl*>(FControls.Items())) {
    if (c->FAlign != alNone) continue;
    TAnchors an = c->FAnchors;
    // Held by its left and top edges, the control stays where it is.
    if (an == TAnchors{akLeft, akTop}) continue;
    c->SettleBounds();
    int32_t l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    if (an.Contains(akRight)) {
      if (an.Contains(akLeft))
        w += dw;
      else
        l += dw;
    } else if (!an.Contains(akLeft)) {
      l += dw / 2;
    }
    if (an.Contains(akBottom)) {
      if (an.Contains(akTop))
        h += dh;
      else
        t += dh;
    } else if (!an.Contains(akTop)) {
      t += dh / 2;
    }
    c->SetBounds(l, t, w, h);
  }
}

void TWinControl::Resize() {
  TRect cr = ClientRect();
  // Designed positions are final: anchors act once the form is loaded.
  if (FLastClientW >= 0 && !Loading()) {
    // Layout is held while the anchors move the children. The count is then lowered by hand
    // instead of through EnableAlign, because the Realign below does the layout after the new size
    // has been recorded.
    DisableAlign();
    ApplyAnchors(FLastClientW, FLastClientH);
    FAlignDisabled--;
  }
  FLastClientW = cr.Width();
  FLastClientH = cr.Height();
  Realign();
  // OnResize comes last, so its handler finds the children in their new places.
  TControl::Resize();
}

// Each child decides by its own FParentFont whether the change concerns it; a windowed child that
// follows passes it on to its own children in the same way.
void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : FControls)
    c->ParentFontChanged();
}

// The colour goes down the tree likewise, but stops at a child that has a colour of its own or
// already shows the new one.
void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : FControls)
    c->ParentColorChanged();
}

// The test f != this leaves the form itself out: hiding a form does not clear its active control.
void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  // A control that disappears takes the focus with it.
  if (!Visible())
    if (TCustomForm* f = GetParentForm(this);
        f && f != this && f->ActiveControl() && ContainsControl(f->ActiveControl()))
      f->SetActiveControl(nullptr);
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  if (!Enabled())
    if (TCustomForm* f = GetParentForm(this);
        f && f != this && f->ActiveControl() && ContainsControl(f->ActiveControl()))
      f->SetActiveControl(nullptr);
  // The children keep their own Enabled flags and are only marked for repainting.
  for (TControl* c : FControls)
    c->Invalidate();
}

void TWinControl::PaintControl(TCanvas* canvas) {
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, Width(), Height()));
}

// ---- free functions ----------------------------------------------------------------

TCustomForm* GetParentForm(const TControl* c) {
  if (!c) return nullptr;
  while (c->Parent())
    c = c->Parent();
  // Whether the top control is a form depends on its class alone. Focus
  // checks ask this in every calculation pass, and the cast through these
  // deep class trees is slow: the answer is kept for the last few classes.
  struct TSeen {
    const std::type_info* Type = nullptr;
    bool IsForm = false;
  };
  static TSeen seen[8];
  static int next = 0;
  const std::type_info* type = &typeid(*c);
  // Types are compared by address, so a second type_info object for the same class would cost
  // another cast but give no wrong answer. A free slot holds nullptr, which matches no type.
  for (const TSeen& s : seen)
    if (s.Type == type)
      return s.IsForm ? static_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
  TCustomForm* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
  // A negative answer is kept as well. The slots are filled in turn, so the ninth class takes the
  // place of the first.
  seen[next] = {type, form != nullptr};
  next = (next + 1) % 8;
  return form;
}

namespace zol {

TControl* CaptureControl() {
  return gCapture;
}

namespace {
std::vector<uint16_t>& KeysDown() {
  static std::vector<uint16_t> keys;
  return keys;
}
} // namespace

bool KeyIsDown(uint16_t key) {
  auto& k = KeysDown();
  return std::find(k.begin(), k.end(), key) != k.end();
}

uint64_t FocusMoves() {
  return gFocusMoves;
}

void NoteFocusMove() {
  ++gFocusMoves;
}

void SetKeyDown(uint16_t key, bool down) {
  auto& k = KeysDown();
  // Removed first in either case, so a key stands in the list at most once and one release is
  // enough after repeated presses.
  k.erase(std::remove(k.begin(), k.end(), key), k.end());
  if (down) k.push_back(key);
}

// Makes no sound, only counts; BeepCount reads the number back.
void Beep() {
  ++gBeeps;
}
int BeepCount() {
  return gBeeps;
}
bool MouseFocusing() {
  return gMouseFocusing;
}

// Asks more than CanFocus does, as the form has to be enabled too; whether the form is visible is
// not asked. It also works for controls without a window.
bool Reachable(const TControl* c) {
  if (!c) return false;
  TCustomForm* form = GetParentForm(c);
  for (const TControl* p = c; p && p != form; p = p->Parent())
    if (!p->Visible() || !p->Enabled()) return false;
  return form ? form->Enabled() : true;
}

namespace {

TWinControl* FocusTarget() {
  // With no active form there is no target, and the key functions report false. A form without an
  // active control receives the keys itself.
  if (!Screen || !Screen->ActiveForm()) return nullptr;
  TCustomForm* f = Screen->ActiveForm();
  return f->ActiveControl() ? f->ActiveControl() : f;
}

constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_NUMPAD9 = 0x69;
constexpr uint16_t VK_MULTIPLY = 0x6A;
constexpr uint16_t VK_ADD = 0x6B;
constexpr uint16_t VK_SUBTRACT = 0x6D;
constexpr uint16_t VK_DECIMAL = 0x6E;
constexpr uint16_t VK_DIVIDE = 0x6F;
constexpr uint16_t VK_OEM_1 = 0xBA; // ;:
constexpr uint16_t VK_OEM_PLUS = 0xBB;
constexpr uint16_t VK_OEM_COMMA = 0xBC;
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_OEM_PERIOD = 0xBE;
constexpr uint16_t VK_OEM_2 = 0xBF; // /?

// The character a key produces on a US keyboard layout, 0 for none.
char32_t TranslateKey(uint16_t key, TShiftState shift) {
  bool sh = shift.Contains(ssShift), ctrl = shift.Contains(ssCtrl);
  if (shift.Contains(ssAlt)) return 0;
  if (key >= 'A' && key <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26, so Ctrl+C gives 3. Shift makes no
    // difference here.
    if (ctrl) return char32_t(key - 'A' + 1);
    return sh ? char32_t(key) : char32_t(key - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (key >= '0' && key <= '9') {
    static const char shifted[] = ")!@#$%^&*(";
    // The string is indexed by the digit: Shift+2 picks the character at index 2, the at sign.
    return sh ? char32_t(shifted[key - '0']) : char32_t(key);
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return char32_t('0' + key - VK_NUMPAD0);
  switch (key) {
  case VK_SPACE:
    return ' ';
  case VK_RETURN:
    return '\r';
  case VK_ESCAPE:
    return 0x1B;
  case VK_BACK:
    return 0x08;
  case VK_TAB:
    return '\t';
  case VK_MULTIPLY:
    return '*';
  case VK_ADD:
    return '+';
  case VK_SUBTRACT:
    return '-';
  case VK_DECIMAL:
    return '.';
  case VK_DIVIDE:
    return '/';
  case VK_OEM_1:
    return sh ? ':' : ';';
  case VK_OEM_PLUS:
    return sh ? '+' : '=';
  case VK_OEM_COMMA:
    return sh ? '<' : ',';
  case VK_OEM_MINUS:
    return sh ? '_' : '-';
  case VK_OEM_PERIOD:
    return sh ? '>' : '.';
  case VK_OEM_2:
    return sh ? '?' : '/';
  default:
    return 0;
  }
}

// The key (and shift) that types a character, 0 when no key does.
uint16_t KeyOfChar(char32_t ch, TShiftState& shift) {
  // shift is only added to, where the US layout needs it: a plus sign gives VK_OEM_PLUS with
  // Shift, while an asterisk uses the keypad key without it. For a character with no entry, such
  // as an opening bracket, the result is 0, and TypeText sends the character without key-down or
  // key-up.
  if (ch >= 'a' && ch <= 'z') return uint16_t(ch - 'a' + 'A');
  if (ch >= 'A' && ch <= 'Z') {
    shift.Include(ssShift);
    return uint16_t(ch);
  }
  if (ch >= '0' && ch <= '9') return uint16_t(ch);
  switch (ch) {
  case ' ':
    return VK_SPACE;
  case '.':
    return VK_OEM_PERIOD;
  case ',':
    return VK_OEM_COMMA;
  case '-':
    return VK_OEM_MINUS;
  case ';':
    return VK_OEM_1;
  case '/':
    return VK_OEM_2;
  case '=':
    return VK_OEM_PLUS;
  case '+':
    shift.Include(ssShift);
    return VK_OEM_PLUS;
  case '*':
    return VK_MULTIPLY;
  default:
    return 0;
  }
}

bool IsDialogKey(uint16_t key) {
  switch (key) {
  case VK_TAB:
  case VK_RETURN:
  case VK_ESCAPE:
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
    return true;
  default:
    return false;
  }
}

void DeliverChar(TWinControl* target, char32_t ch) {
  TCustomForm* form = GetParentForm(target);
  // With KeyPreview the form sees the character first. Each handler may replace it or set it to 0,
  // and a 0 keeps it from the steps that follow.
  if (form && form != target && form->KeyPreview) {
    form->KeyPress(ch);
    if (!ch) return;
  }
  target->KeyPress(ch);
  if (ch) target->DefaultKeyPress(ch);
}

// One key stroke: down (with the dialog and shortcut handling), the
// character ch, up.
bool SendKeyStroke(TWinControl* target, uint16_t key, TShiftState shift, char32_t ch) {
  if (!target) target = FocusTarget();
  if (!target) return false;
  TCustomForm* form = GetParentForm(target);
  if (key) {
    // Shortcuts come first, then dialog keys that the target does not claim through WantsKey.
    // Either one ends the stroke: no character or key-up follows, and the result is still true.
    if (form && form->IsShortCut(key, shift)) return true;
    if (form && IsDialogKey(key) && !target->WantsKey(key, shift) && form->DialogKey(key, shift))
      return true;
    // k is a copy that handlers may change, and 0 ends the key-down steps. The character below
    // does not depend on it, and key-up starts again from the original key.
    uint16_t k = key;
    if (form && form != target && form->KeyPreview) form->KeyDown(k, shift);
    if (k) target->KeyDown(k, shift);
    if (k) target->DefaultKeyDown(k, shift);
  }
  if (ch) DeliverChar(target, ch);
  if (key) {
    uint16_t k = key;
    if (form && form != target && form->KeyPreview) form->KeyUp(k, shift);
    if (k) target->KeyUp(k, shift);
  }
  return true;
}

// One key stroke: down (with the dialog and shortcut handling), the
// character ch, up; the key and its modifiers are held down meanwhile.
bool SendKey(TWinControl* target, uint16_t key, TShiftState shift, char32_t ch) {
  std::vector<uint16_t> held;
  auto hold = [&](uint16_t k) {
    // Only keys that were up are pressed and remembered, so a modifier the caller already holds
    // stays down after the stroke.
    if (k && !KeyIsDown(k)) {
      SetKeyDown(k, true);
      held.push_back(k);
    }
  };
  hold(key);
  if (shift.Contains(ssShift)) hold(VK_SHIFT);
  if (shift.Contains(ssCtrl)) hold(VK_CONTROL);
  if (shift.Contains(ssAlt)) hold(VK_MENU);
  // Called on the throwing path too; otherwise a handler's exception would leave the keys down for
  // later calls.
  auto release = [&] {
    for (uint16_t k : held)
      SetKeyDown(k, false);
  };
  bool result;
  try {
    result = SendKeyStroke(target, key, shift, ch);
  } catch (...) {
    release();
    throw;
  }
  release();
  return result;
}

} // namespace

bool PressKey(TWinControl* target, uint16_t key, TShiftState shift) {
  return SendKey(target, key, shift, TranslateKey(key, shift));
}

// Delivers the character alone: no key goes down or up, so shortcuts and dialog keys play no part.
bool TypeChar(TWinControl* target, char32_t ch) {
  if (!target) target = FocusTarget();
  if (!target) return false;
  DeliverChar(target, ch);
  return true;
}

bool TypeText(TWinControl* target, const std::string& text) {
  size_t n = Utf8Length(text);
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    std::string one = Utf8Sub(text, i, 1);
    char32_t ch = 0;
    {
      // decode
      unsigned char b0 = static_cast<unsigned char>(one[0]);
      // The lead byte gives the length, and each following byte adds six bits: C3 A9 gives (3 <<
      // 6) | 29 = E9 in hexadecimal. A sequence cut short leaves ch at 0, and nothing is sent for
      // it.
      if (b0 < 0x80)
        ch = b0;
      else if ((b0 >> 5) == 6 && one.size() >= 2)
        ch = ((b0 & 0x1F) << 6) | (one[1] & 0x3F);
      else if ((b0 >> 4) == 14 && one.size() >= 3)
        ch = ((b0 & 0x0F) << 12) | ((one[1] & 0x3F) << 6) | (one[2] & 0x3F);
      else if (one.size() >= 4)
        ch = ((b0 & 0x07) << 18) | ((one[1] & 0x3F) << 12) | ((one[2] & 0x3F) << 6) |
             (one[3] & 0x3F);
    }
    // A CR LF pair counts as one Return: the CR has already sent it.
    if (ch == '\n' && i > 0 && text[Utf8Offset(text, i - 1)] == '\r') continue;
    if (ch == '\r' || ch == '\n') {
      // Return, Tab and Backspace go through PressKey, so the form may take them as dialog keys.
      // The call stands before ok, so the key is sent even after an earlier failure.
      ok = PressKey(target, VK_RETURN) && ok;
    } else if (ch == '\t') {
      ok = PressKey(target, VK_TAB) && ok;
    } else if (ch == '\b') {
      ok = PressKey(target, VK_BACK) && ok;
    } else {
      TShiftState shift;
      uint16_t key = KeyOfChar(ch, shift);
      ok = SendKey(target, key, shift, ch) && ok;
    }
  }
  return ok;
}

namespace {
// The modifier keys of a click are down while it happens, so that a handler
// asking whether Shift (or Ctrl, Alt) is held sees the click's own state.
class THeldModifiers {
public:
  explicit THeldModifiers(TShiftState shift) {
    const std::pair<TShiftStateItem, uint16_t> keys[] = {
        {ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
    for (const auto& [state, key] : keys)
      if (shift.Contains(state) && !KeyIsDown(key)) {
        SetKeyDown(key, true);
        // Remembers only the keys pressed here, so modifiers already held from outside stay down
        // when the object goes.
        FHeld.push_back(key);
      }
  }
  ~THeldModifiers() {
    for (uint16_t key : FHeld)
      SetKeyDown(key, false);
  }
  THeldModifiers(const THeldModifiers&) = delete;
  THeldModifiers& operator=(const THeldModifiers&) = delete;

private:
  std::vector<uint16_t> FHeld;
};
} // namespace

bool ClickControlAt(TControl* c, TMouseButton button, int32_t X, int32_t Y, TShiftState shift) {
  if (!Reachable(c)) return false;
  // Lives until the function returns or throws, so the modifiers are held through the focus change
  // and all the mouse handlers.
  THeldModifiers held(shift);
  auto* w = dynamic_cast<TWinControl*>(c);
  if (w && c->FocusOnClick() && button == mbLeft) {
    gMouseFocusing = true;
    try {
      w->SetFocus();
    } catch (...) {
      gMouseFocusing = false;
      throw;
    }
    gMouseFocusing = false;
    // The control that was left kept the focus (its exit refused): the
    // click does not happen.
    if (w->CanFocus() && !w->Focused()) return false;
  }
  // A button that takes no focus still has the focused control take its
  // text first, as a focus change would: a refusal stops the click.
  if (button == mbLeft && c->EndsTypingOnClick() && c->Enabled() && !EndTyping(GetParentForm(c), c))
    return false;
  TShiftState down = shift;
  // The button counts as held for MouseDown but not for MouseUp, which gets the plain shift.
  down.Include(button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle);
  c->SetMouseCapture(true);
  c->MouseDown(button, down, X, Y);
  c->SetMouseCapture(false);
  c->MouseUp(button, shift, X, Y);
  // Enabled is asked again because the mouse handlers may have disabled the control since
  // Reachable was checked.
  if (button == mbLeft && c->Enabled()) c->UserClick();
  if (button == mbRight && c->PopupMenu() && c->PopupMenu()->AutoPopup) {
    // Set before Popup, so that the menu's handlers can tell which control was clicked.
    c->PopupMenu()->PopupComponent = c;
    TPoint p = c->ClientToScreen({X, Y});
    c->PopupMenu()->Popup(p.X, p.Y);
  }
  return true;
}

bool EndTyping(TCustomForm* Form, const TControl* Except) {
  if (!Form) return true;
  TWinControl* a = Form->ActiveControl();
  // True lets the click go on: nothing is active, the clicked control itself is active, or the
  // active one accepted its typed text.
  return !a || a == Except || a->TakeTypedInput();
}

TCustomForm* FormOfComponent(const TComponent* c) {
  // Climbs the owners and, at each control on the way, tries its parents too, since a control may
  // sit on a form that its owners do not lead to.
  for (; c; c = c->Owner()) {
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(f);
    if (auto* ctl = dynamic_cast<const TControl*>(c))
      if (TCustomForm* f = GetParentForm(ctl)) return f;
  }
  return nullptr;
}

bool ClickControl(TControl* c, TShiftState shift) {
  if (!c) return false;
  // Aims at the middle, rounded down: a control of 75 by 25 is clicked at (37, 12).
  return ClickControlAt(c, mbLeft, c->Width() / 2, c->Height() / 2, shift);
}

// ---- UTF-8 ---------------------------------------------------------------------------

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the three bytes 61 C3
  // A9 make 2 characters.
  for (unsigned char b : s)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

// Gives the byte where character number index starts: in 61 C3 A9 62, index 2 gives 3. An index at
// or past the end gives the size, which lets Utf8Sub ask for more characters than there are.
size_t Utf8Offset(const std::string& s, size_t index) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == index) return i;
      ++n;
    }
  }
  return s.size();
}

// E9 becomes C3 A9: the upper bits (E9 >> 6 = 3) go into the lead byte and the lower six (29) into
// the second. The range is not checked, so the caller has to pass a valid code point.
std::string Utf8Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string Utf8Sub(const std::string& s, size_t from, size_t count) {
  size_t a = Utf8Offset(s, from);
  // Handled apart because from + npos would wrap around.
  if (count == std::string::npos) return s.substr(a);
  size_t b = Utf8Offset(s, from + count);
  return s.substr(a, b - a);
}

// ---- text drawing ---------------------------------------------------------------------

namespace {
std::vector<std::string> SplitLines(TCanvas* canvas, const std::string& text, bool wordWrap,
                                    int32_t maxWidth) {
  std::vector<std::string> paragraphs;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      paragraphs.push_back(cur);
      cur.clear();
      // CR LF ends one line, as CR or LF alone does. Text that ends in a break yields an empty
      // last line, and empty text yields one empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += text[i];
    }
  }
  paragraphs.push_back(cur);
  if (!wordWrap) return paragraphs;
  std::vector<std::string> lines;
  for (const std::string& p : paragraphs) {
    std::string line;
    size_t i = 0;
    // Including p.size() lets an empty paragraph run once and yield its empty line; the last word
    // sets i past the end and stops the loop.
    while (i <= p.size()) {
      size_t j = p.find(' ', i);
      if (j == std::string::npos) j = p.size();
      std::string word = p.substr(i, j - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // With room for seven equally wide characters, "one two three" becomes "one two" and
      // "three". A single word wider than maxWidth gets a line to itself and is not cut.
      if (!line.empty() && canvas->TextWidth(candidate) > maxWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = j + 1;
    }
    lines.push_back(line);
  }
  return lines;
}
} // namespace

TSize MeasureText(TCanvas* canvas, const std::string& text, bool wordWrap, int32_t maxWidth) {
  auto lines = SplitLines(canvas, text, wordWrap, maxWidth);
  // One fixed height, from a tall letter and one with a descender, serves for each line, so empty
  // lines count in full. DrawTextInRect steps by the same height, which keeps measured and drawn
  // text in agreement.
  int32_t lh = canvas->TextHeight("Wg");
  TSize s{0, lh * static_cast<int32_t>(lines.size())};
  for (const auto& l : lines)
    s.cx = std::max(s.cx, canvas->TextWidth(l));
  return s;
}

void DrawTextInRect(TCanvas* canvas, const TRect& r, const std::string& text, TAlignment alignment,
                    TTextLayout layout, bool wordWrap) {
  auto lines = SplitLines(canvas, text, wordWrap, r.Width());
  int32_t lh = canvas->TextHeight("Wg");
  int32_t total = lh * static_cast<int32_t>(lines.size());
  int32_t y = r.Top;
  // Two lines of 15 in a height of 100 leave 70 free, so the text starts 35 below the top. Text
  // higher than the rectangle makes the difference negative and starts above it.
  if (layout == tlCenter) y = r.Top + (r.Height() - total) / 2;
  if (layout == tlBottom) y = r.Bottom - total;
  // The clear brush keeps the text from painting over its background. The style is put back
  // afterwards because the canvas is the caller's.
  TBrushStyle saved = canvas->Brush()->Style();
  canvas->Brush()->SetStyle(bsClear);
  for (const auto& l : lines) {
    int32_t w = canvas->TextWidth(l);
    int32_t x = r.Left;
    if (alignment == taRightJustify) x = r.Right - w;
    if (alignment == taCenter) x = r.Left + (r.Width() - w) / 2;
    canvas->TextRect(r, x, y, l);
    y += lh;
  }
  canvas->Brush()->SetStyle(saved);
}

} // namespace zol
