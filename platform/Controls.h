// Headless controls: the state and behaviour of visual controls without a
// display. TControl is anything with a position, size, text, font, colour,
// visibility and enabled state inside a parent; TWinControl can hold child
// controls, take the focus and receive keys. Focus belongs to the form that
// holds the control (Forms.h): each form keeps its own active control, so a
// form that is never shown still has focus, enter and exit events and a tab
// order. Painting is done on request only: PaintTo draws a control and its
// children into a canvas, PaintToBitmap into a new image.
//
// Input is simulated through the functions in namespace zol at the end (key
// presses routed as the window system routes them, mouse clicks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventSlot.h"
#include "platform/Graphics.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHandPoint = -21;

// Virtual key codes (letters and digits are their upper-case ASCII codes).
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F5 = 0x74;
constexpr uint16_t VK_F10 = 0x79;

using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Key is the typed character (a code point); setting it to 0 drops it.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

struct TMargins {
  int32_t Left = 3;
  int32_t Top = 3;
  int32_t Right = 3;
  int32_t Bottom = 3;
};

// A component that an action keeps up to date (controls and menu items).
class IActionClient {
public:
  virtual ~IActionClient() = default;
  // The action's caption, enabled, checked, visible, hint or shortcut changed.
  virtual void ActionChanged(TBasicAction* Sender) = 0;
  // The action is being freed.
  virtual void ActionFreed(TBasicAction* Sender) = 0;
};

// A control's list of children or tab stops: read as the vector it holds;
// Edit gives the vector to change, with room for a few made when the first
// item comes. Most controls of a form hold no children: the vector is made
// with the first item, and an empty list is one pointer.
template <typename T> class TPointerList {
public:
  using TVector = std::vector<T*>;
  bool empty() const { return !FItems || FItems->empty(); }
  size_t size() const { return FItems ? FItems->size() : 0; }
  T* at(size_t i) const { return Items().at(i); }
  T* back() const { return FItems->back(); }
  typename TVector::const_iterator begin() const { return Items().begin(); }
  typename TVector::const_iterator end() const { return Items().end(); }
  typename TVector::const_reverse_iterator rbegin() const { return Items().rbegin(); }
  typename TVector::const_reverse_iterator rend() const { return Items().rend(); }
  const TVector& Items() const {
    static const TVector none;
    return FItems ? *FItems : none;
  }
  TVector& Edit() {
    // Room is made for the first item; most lists that get one get a few.
    if (!FItems) {
      FItems = std::make_unique<TVector>();
      FItems->reserve(16);
    }
    return *FItems;
  }

private:
  std::unique_ptr<TVector> FItems;
};

class TControl : public TComponent, public IActionClient {
public:
  ZOL_CLASS(TControl)
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  // The control as a windowed control, or nullptr: what KindCast would give,
  // told by a mark the windowed control sets while it is one (inserting and
  // removing children asks this of every control).
  TWinControl* AsWinControl() const;
  virtual void SetParent(TWinControl* AParent);

  // A control that sizes itself from its text (an auto-sized label) measures
  // it only when its position or size is first read, or when it is painted:
  // building forms that are never shown starts no font machinery.
  int32_t Left() const {
    if (!FWidthKnown) SettleBounds();
    return FLeft;
  }
  int32_t Top() const {
    SettleBounds();
    return FTop;
  }
  int32_t Width() const {
    if (!FWidthKnown) SettleBounds();
    return FWidth;
  }
  int32_t Height() const {
    SettleBounds();
    return FHeight;
  }
  void SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  // Works out the bounds that the control, or a parent on which they
  // depend, has put off (see PutOffBounds); SettleTree does so for the
  // control and every control below it.
  void SettleBounds() const {
    if (FPendingCount > 0) SettleLine();
  }
  void SettleTree();
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  // The client area in the control's own coordinates: the origin of its
  // children's positions (the whole control unless a descendant has a frame
  // drawn outside it, as a grid with a border).
  virtual TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }
  virtual int32_t ClientWidth() const { return ClientRect().Width(); }
  int32_t ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int32_t v) { SetWidth(v + Width() - ClientWidth()); }
  void SetClientHeight(int32_t v) { SetHeight(v + Height() - ClientHeight()); }
  // Client coordinates of the parent (or of the screen) from this control's
  // client coordinates and back.
  TPoint ClientToParent(TPoint p, TWinControl* AParent = nullptr) const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors v);
  bool AlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool v);
  const TMargins& Margins() const;
  void SetMargins(const TMargins& m);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a top-level container.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool v);

  // Caption and Text are one value: the caption of a label, button or form,
  // the contents of an edit.
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& v) { SetText(v); }
  const std::string& Text() const { return FText; }
  virtual void SetText(const std::string& v);
  // Changes whenever the text changes: what is derived from the text can be
  // kept as long as this stays the same.
  uint64_t TextStamp() const { return FTextStamp; }

  TColor Color() const { return FColor; }
  void SetColor(TColor v);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool v);
  // The control's own font, for reading and for changing: a change makes
  // the control stop following its parent's font. A control that follows
  // its parent's font holds no font of its own until this is first asked.
  TFont* Font();
  // The font the control measures and draws with, read without making a
  // font of its own: its own font, else its parent's (ParentFont), else the
  // default one.
  const TFont& CurrentFont() const;
  void SetFont(TFont* f) { Font()->Assign(f); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool v);

  const std::string& Hint() const;
  void SetHint(const std::string& v);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool v);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor v) { FCursor = v; }
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t v) { FHelpContext = v; }
  TPopupMenu* PopupMenu() const { return FRare ? FRare->PopupMenu : nullptr; }
  void SetPopupMenu(TPopupMenu* m);
  TBasicAction* Action() const { return FRare ? FRare->Action : nullptr; }
  void SetAction(TBasicAction* a);

  // The read-only state of controls that have one (edits, memos, grids).
  virtual bool ReadOnly() const { return false; }

  // The pointer is over the control, pressing a button, moving, releasing.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Whether the pointer is captured by this control (a button held down on it).
  bool MouseCapture() const;
  void SetMouseCapture(bool v);
  // The click of a button or menu: the action when linked, else OnClick.
  virtual void Click();
  virtual void DblClick();
  // What a left click of the user does beyond the mouse events: Click for
  // most controls; check boxes toggle, radio buttons check themselves.
  virtual void UserClick() { Click(); }
  // Whether a click gives the control the focus (edits, buttons, lists).
  virtual bool FocusOnClick() const { return false; }
  // Whether a click ends the typing in the focused control first, as a
  // focus change would, though the control takes no focus (a tool bar's
  // button).
  virtual bool EndsTypingOnClick() const { return false; }

  // Marks the control for repainting (counted; painting happens on request).
  void Invalidate();
  void Repaint() { Invalidate(); }
  void Refresh() { Invalidate(); }
  void Update() {}
  int64_t InvalidateCount() const { return FInvalidateCount; }
  // Z-order within the parent.
  void BringToFront();
  void SendToBack();

  // Paints the control, and its visible children, into canvas with the
  // control's top-left corner at (X, Y) of the canvas.
  void PaintTo(TCanvas* canvas, int32_t X, int32_t Y);
  std::unique_ptr<TBitmap> PaintToBitmap();
  void PaintToPngFile(const std::string& fileName);

  // Called by the form that holds the control once it has been created with
  // its designed properties (the end of loading).
  virtual void Loaded();
  // Copies the designed properties of a control of the same class (bounds,
  // alignment, texts, colours, font, states, events, and each class's own):
  // everything but the name, the parent, the owner and the children.
  virtual void CopyProperties(const TControl* Source);

  // IActionClient
  void ActionChanged(TBasicAction* Sender) override;
  void ActionFreed(TBasicAction* Sender) override;

  TEventSlot<TNotifyEvent> OnClick;
  TEventSlot<TNotifyEvent> OnDblClick;
  TEventSlot<TNotifyEvent> OnResize;
  TEventSlot<TMouseEvent> OnMouseDown;
  TEventSlot<TMouseEvent> OnMouseUp;
  TEventSlot<TMouseMoveEvent> OnMouseMove;
  TEventSlot<TNotifyEvent> OnMouseEnter;
  TEventSlot<TNotifyEvent> OnMouseLeave;

protected:
  // The control's own look, drawn into canvas in its own coordinates.
  virtual void PaintControl(TCanvas* canvas);
  // The canvas that painting binds for this control (controls with a Canvas
  // of their own return it, so that their Paint draws through it).
  virtual TCanvas* OwnCanvas() { return nullptr; }
  // Size changed: OnResize.
  virtual void Resize();
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void TextChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Applies the action's properties (caption, enabled, visible, hint).
  virtual void ApplyAction(TBasicAction* a);
  // The default colour of the control class, used when ParentColor is off.
  void InitColor(TColor c, bool parentColor);
  // Set by the form that holds the control while its constructor runs.
  bool Loading() const;
  // The bounds depend on something costly to work out (a text's extent) and
  // are worked out by SettlePendingBounds when first read. Only a control
  // that no alignment places may put them off: its bounds move nothing else.
  // KnownLeft and KnownWidth, when given, are the final left edge and width:
  // only the top and height wait (reading the former works nothing out).
  void PutOffBounds();
  void PutOffBounds(int32_t KnownLeft, int32_t KnownWidth);
  bool BoundsPending() const { return FBoundsPending; }
  virtual void SettlePendingBounds() {}
  // Whether what was put off is only the control's own size (a text it
  // sizes itself to), which bounds given whole replace without it.
  virtual bool PendingSizeIsOwn() const { return false; }
  // Forgets bounds put off without working them out (a control going away).
  void DropPendingBounds();
  // Whether the control's position follows its parent's bounds (aligned, or
  // anchored to an edge other than the left and top ones).
  bool PlacedByParent() const { return FAlign != alNone || !(FAnchors == TAnchors{akLeft, akTop}); }

private:
  friend class TWinControl;
  void PaintTree(_cairo_surface* surface, TPoint origin, const TRect& clip);
  void SettleNow();
  void SettleLine() const;
  void FontOnChange();
  // The parent's font changed, or the control came to a parent (before is
  // then the font it followed until now).
  void TakeParentFont(const TFont* before);
  // What most controls never set: kept apart, made when first set.
  struct TRareState {
    std::string Hint;
    TMargins Margins;
    TPopupMenu* PopupMenu = nullptr;
    TBasicAction* Action = nullptr;
  };
  TRareState& Rare();
  // How many controls have put their bounds off (the library runs no
  // threads).
  static inline int FPendingCount = 0;

  // Pointers and wide members first, the narrow ones packed after them.
  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAnchors FAnchors{akLeft, akTop};
  std::string FText;
  uint64_t FTextStamp = 0;
  // Null while the control follows its parent's font and nobody asked for
  // its own (most controls of a form).
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TRareState> FRare;
  int64_t FInvalidateCount = 0;
  TAlign FAlign = alNone;
  TColor FColor = clBtnFace;
  int32_t FHelpContext = 0;
  TCursor FCursor = crDefault;
  bool FBoundsPending = false;
  // Put off with the left edge and width known.
  bool FWidthKnown = false;
  bool FAlignWithMargins = false;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentColor = false;
  bool FParentFont = true;
  bool FTakingParentFont = false;
  // Set while the control is being freed: it leaves its parent without
  // taking a copy of the font it followed.
  bool FFreeing = false;
  bool FShowHint = false;
  bool FParentShowHint = true;
  // Set from the start of TWinControl's constructor to the end of its
  // destructor: the times at which the control's dynamic type is one.
  bool FWindowed = false;
  friend class TWinControl;
};

// A control without a window of its own (label, image, speed button): it has
// a canvas for its Paint.
class TGraphicControl : public TControl {
public:
  ZOL_CLASS(TGraphicControl)
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // Made when first asked for: most controls of a form are never painted.
  TCanvas* Canvas();

protected:
  virtual void Paint() {}
  void PaintControl(TCanvas* canvas) override;
  TCanvas* OwnCanvas() override { return Canvas(); }

private:
  std::unique_ptr<TCanvas> FCanvas;
};

class TWinControl : public TControl {
public:
  ZOL_CLASS(TWinControl)
  explicit TWinControl(TComponent* AOwner);
  // Frees every child control (whoever owns it), the last first.
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(index); }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  // Changes whenever a child is added, removed or moved in the z-order, and
  // is never the same for two different lists in the process: a list derived
  // from the children can be kept as long as this stays the same.
  uint64_t ControlsStamp() const { return FControlsStamp; }
  // Whether c is this control or lies anywhere below it.
  bool ContainsControl(const TControl* c) const;

  // Whether the control and its parents up to the form are visible and enabled.
  virtual bool CanFocus() const;
  // Told inline for the controls that were never focused (every field of a
  // calculation asks in every pass).
  bool Focused() const { return FFocusTarget && FocusedTarget(); }
  // Gives the focus to this control. Nothing happens when it cannot take the
  // focus (disabled, or hidden itself or through a parent).
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }
  // Position in the parent's tab order (-1 when the control has no parent).
  int32_t TabOrder() const;
  void SetTabOrder(int32_t v);
  // Every control below this one that can take part in tabbing, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The next (or previous) control after cur among those below this control.
  TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                               bool checkParent) const;
  void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);
  // Whether the control processes the key itself instead of leaving it to
  // the dialog (Tab, Enter, Escape, arrow keys).
  virtual bool WantsKey(uint16_t Key, TShiftState Shift) const;

  // Key events: KeyDown/KeyUp/KeyPress raise the events; the Default
  // handlers then do what the control itself does with the key (an edit
  // inserts the character), unless the key was set to 0.
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  virtual void DefaultKeyDown(uint16_t& Key, TShiftState Shift);
  virtual void DefaultKeyPress(char32_t& Key);
  // Focus arrives or leaves: OnEnter / OnExit.
  virtual void DoEnter();
  virtual void DoExit();
  // Takes what the user typed, as leaving the control would, while it keeps
  // the focus (a button that takes none was clicked); false when it refused
  // the text and said why.
  virtual bool TakeTypedInput() { return true; }

  void CopyProperties(const TControl* Source) override;
  // Completes loading, then lays out the children with their designed positions.
  void Loaded() override;
  // Lays out the aligned children again, by their requested positions (top
  // and left ones by their near edge, bottom and right ones by their far
  // edge). AControl, when given, is the child whose alignment, size or
  // visibility just changed; it wins ties. Nothing happens while the form
  // that holds the control is being built: the layout follows in Loaded.
  void Realign(TControl* AControl = nullptr);
  void DisableAlign() { ++FAlignDisabled; }
  void EnableAlign();
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t v);
  TRect ClientRect() const override;
  bool DoubleBuffered = false;
  bool ParentBackground = true;

  TEventSlot<TNotifyEvent> OnEnter;
  TEventSlot<TNotifyEvent> OnExit;
  TEventSlot<TKeyEvent> OnKeyDown;
  TEventSlot<TKeyEvent> OnKeyUp;
  TEventSlot<TKeyPressEvent> OnKeyPress;

protected:
  // The area, in client coordinates, in which aligned children are placed:
  // the client area less the border width (and a descendant's own frame).
  virtual TRect AlignArea() const;
  // Fills the control with its colour.
  void PaintControl(TCanvas* canvas) override;
  virtual void AlignControls(TControl* AControl);
  // Takes bounds that were put off as if they had been set when they were
  // asked for: nothing below the control moves and no event is raised (the
  // control put them off only while nothing depended on them).
  void SettleQuietly(const TRect& r);
  // Whether a change of the control's size would move a child or raise an
  // event: an aligned or anchored child (once loaded), or an OnResize.
  bool SizeWatched() const;
  void Resize() override;
  void FontChanged() override;
  void ColorChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;

private:
  friend class TControl;
  friend class TCustomForm;
  void ChildBoundsChanged(TControl* c);
  void ApplyAnchors(int32_t oldW, int32_t oldH);

  TPointerList<TControl> FControls; // z-order, the first at the bottom
  uint64_t FControlsStamp = 0;
  void ControlsChanged();
  TPointerList<TWinControl> FTabList;
  // Set once the control has been made a form's active control or the focus
  // of a control without a form: no other control can be focused, and the
  // fields of a calculation ask for their focus in every pass.
  bool FFocusTarget = false;
  bool FocusedTarget() const;
  bool FTabStop = false;
  int FAlignDisabled = 0;
  bool FAligning = false;
  int32_t FBorderWidth = 0;
  int32_t FLastClientW = -1, FLastClientH = -1;
};

// The component as a control, or nullptr: what KindCast would give, told by
// a mark instead of the component's class (every owned component is asked
// this when a form completes).
inline TControl* AsControl(TComponent* c) {
  return c && c->IsControl() ? static_cast<TControl*>(c) : nullptr;
}

inline TWinControl* TControl::AsWinControl() const {
  return FWindowed ? static_cast<TWinControl*>(const_cast<TControl*>(this)) : nullptr;
}

// A windowed control with a canvas for its Paint (grids, custom widgets).
class TCustomControl : public TWinControl {
public:
  ZOL_CLASS(TCustomControl)
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  // Made when first asked for: most controls of a form are never painted.
  TCanvas* Canvas();

protected:
  virtual void Paint() {}
  void PaintControl(TCanvas* canvas) override;
  TCanvas* OwnCanvas() override { return Canvas(); }

private:
  std::unique_ptr<TCanvas> FCanvas;
};

// The form that a control sits on (the topmost parent when it is a form), or
// nullptr.
TCustomForm* GetParentForm(const TControl* c);

namespace zol {

// The control that holds the mouse capture, or nullptr.
TControl* CaptureControl();

// Sends a key as the window system routes it to target (the focused control
// of the active form when target is nullptr): the form's shortcuts
// (menus and actions), dialog keys the control does not want (Tab moves the
// focus, Enter presses the default button, Escape the cancel button), the
// form's key preview, the control's KeyDown and default handling, then the
// character the key produces (KeyPress), then KeyUp. Returns false when the
// key had no target.
bool PressKey(TWinControl* target, uint16_t key, TShiftState shift = {});
// Types a character (KeyPress only, after the form's key preview).
bool TypeChar(TWinControl* target, char32_t ch);
// Types each character of a UTF-8 text; "\r" and "\n" press Enter, "\t" Tab,
// "\b" Backspace.
bool TypeText(TWinControl* target, const std::string& text);
// A left click as a user makes it: mouse down (which focuses a control that
// takes the focus on a click), mouse up, then the control's click behaviour.
// Nothing happens to a control that is disabled or not showing; returns
// whether the click was made. The modifier keys of shift are held down
// while the click happens (KeyIsDown sees them), as a user holds them.
bool ClickControl(TControl* c, TShiftState shift = {});
// A click with another button, at a point in client coordinates.
bool ClickControlAt(TControl* c, TMouseButton button, int32_t X, int32_t Y, TShiftState shift = {});
// Before a command that takes no focus acts (a tool bar button, a menu
// item, a shortcut), the focused control of Form takes what the user typed
// into it, as leaving it would (TakeTypedInput). False when it refused the
// text and said why: the command must not act then. Nothing is asked of
// Except, the control the command belongs to, nor of a form without a
// focused control.
bool EndTyping(TCustomForm* Form, const TControl* Except = nullptr);
// The form a component belongs to: a form itself, a control's parent form,
// else the form of its owner; nullptr when none.
TCustomForm* FormOfComponent(const TComponent* c);

// Whether a user could reach the control: it and its parents up to its form
// (or top-level container) are visible and enabled. The form itself may be
// hidden: forms are driven without being shown.
bool Reachable(const TControl* c);

// Whether a key is held down now: during PressKey the key is down while its
// KeyDown and KeyPress run; a test may hold keys down itself.
bool KeyIsDown(uint16_t key);
// Counts the moves of the focus (a form's active control, the focus of a
// control without a form): what a control's Focused() says stays while it
// stays.
uint64_t FocusMoves();
void NoteFocusMove();
// What an owner's controls may have changed by, read at one moment: the
// changes the owner counted (texts, values) and the focus moves. The same
// stamp later means that none of its controls changed in between.
struct TOwnedControlsStamp {
  uint64_t Changes = 0, FocusMoves = 0;
  static TOwnedControlsStamp Of(const TComponent& Owner) {
    return {Owner.OwnedChanges(), zol::FocusMoves()};
  }
  bool operator==(const TOwnedControlsStamp&) const = default;
};
void SetKeyDown(uint16_t key, bool down);

// The system beep (a refused key); counted so that tests can see it.
void Beep();
int BeepCount();
// True while a mouse click is moving the focus (an edit then keeps its
// caret instead of selecting all).
bool MouseFocusing();

// Draws text into r of the canvas as labels, buttons and panels do: aligned
// horizontally, placed vertically by layout, broken into lines at "\r\n" and,
// with wordWrap, at blanks to fit the width.
void DrawTextInRect(TCanvas* canvas, const TRect& r, const std::string& text, TAlignment alignment,
                    TTextLayout layout, bool wordWrap);
// The size that DrawTextInRect needs for text (width limit maxWidth with
// wordWrap).
TSize MeasureText(TCanvas* canvas, const std::string& text, bool wordWrap, int32_t maxWidth);

// UTF-8 helpers shared by the text controls: number of code points, byte
// offset of a code point index, and encoding of one code point.
size_t Utf8Length(const std::string& s);
size_t Utf8Offset(const std::string& s, size_t index);
std::string Utf8Encode(char32_t c);
// The code points [from, from + count) of s.
std::string Utf8Sub(const std::string& s, size_t from, size_t count = std::string::npos);

} // namespace zol
