/*
 * Takes forms and frames from construction through loading, showing, focus and closing to release.
 * Showing, hiding and activation go through SetVisible and the global Screen, whose activation
 * list decides which form becomes active next. ShowModal never waits: it is answered from a
 * process-wide queue of actions, from the dialog service or by the form's own buttons. Focus moves
 * go through SetActiveControl, which keeps the requested control apart from the point its enter
 * and exit walk has reached. A form is tracked only when Screen exists before it is made, and each
 * use here tests Screen for null.
 */
#include "platform/Forms.h"
#include "platform/KindCast.h"

#include <algorithm>
#include <deque>

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/Startup.h"

// Owned by this unit: InitScreen makes it, and DoneScreen deletes it and sets it back to null, so
// that a form destroyed later skips its bookkeeping instead of touching freed memory.
TScreen* Screen = nullptr;

namespace {
// The queue is a local static, built on first use, so it can be filled whatever order the global
// objects of other units are constructed in.
std::deque<std::function<void(TCustomForm*)>>& ModalActions() {
  static std::deque<std::function<void(TCustomForm*)>> actions;
  return actions;
}

// Completes loading of the controls a constructor created: every loading
// control owned by owner, in creation order.
void LoadOwnedControls(TComponent* owner) {
  // The count is read anew on each pass and controls are reached by index, because Loaded is
  // virtual and may add components while the loop runs.
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* c = AsControl(owner->Components(i)))
      if (c->ComponentState().Contains(csLoading)) c->Loaded();
}

// Every control below root, depth first, in z-order.
void CollectControls(TWinControl* root, std::vector<TControl*>& out) {
  // The root itself is not listed. With a panel P holding a button B, followed by an edit E, the
  // result is P, B, E: a container comes before its contents. The searches for a default or cancel
  // button rely on this order to pick the first match.
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    out.push_back(c);
    if (auto* w = c->AsWinControl()) CollectControls(w, out);
  }
}
} // namespace

namespace zol {
// Actions run first in, first out, and each ShowModal takes at most one from the front.
void QueueModalAction(std::function<void(TCustomForm* Form)> action) {
  ModalActions().push_back(std::move(action));
}
void ClearModalActions() {
  ModalActions().clear();
}
bool ModalActionQueued() {
  return !ModalActions().empty();
}
} // namespace zol

// ---- scrolling containers and frames ------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Only the scroll positions change. With a client height of 100, a control at Y 90 and 20 high
// sticks out by 90 + 20 - 100 = 10, so the position grows by 10; one at Y -15 lowers it by 15. The
// top and left edges are tested first and win when a control is larger than the view.
void TScrollingWinControl::ScrollInView(TControl* c) {
  if (!c || !ContainsControl(c)) return;
  TPoint p = c->ClientToParent({0, 0}, this);
  TRect cr = ClientRect();
  if (p.Y < 0)
    VertScrollBar.Position += p.Y;
  else if (p.Y + c->Height() > cr.Height())
    VertScrollBar.Position += p.Y + c->Height() - cr.Height();
  if (p.X < 0)
    HorzScrollBar.Position += p.X;
  else if (p.X + c->Width() > cr.Width())
    HorzScrollBar.Position += p.X + c->Width() - cr.Width();
  VertScrollBar.Position = std::max(0, VertScrollBar.Position);
  HorzScrollBar.Position = std::max(0, HorzScrollBar.Position);
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  SetTabStop(false);
}

// A source of another class still hands over what the base class copies; only the border needs a
// real scroll box.
void TScrollBox::CopyProperties(const TControl* Source) {
  TScrollingWinControl::CopyProperties(Source);
  if (auto* s = dynamic_cast<const TScrollBox*>(Source)) BorderStyle = s->BorderStyle;
}

ZOL_REGISTER_CLASS(TScrollingWinControl, TWinControl)
ZOL_REGISTER_CLASS(TScrollBox, TScrollingWinControl)
ZOL_REGISTER_CLASS(TCustomFrame, TScrollingWinControl)
ZOL_REGISTER_CLASS(TFrame, TCustomFrame)
ZOL_REGISTER_CLASS(TCustomForm, TScrollingWinControl)
ZOL_REGISTER_CLASS(TForm, TCustomForm)

void TScrollBox::PaintControl(TCanvas* canvas) {
  // The base paints first, so that the border lies on top of it.
  TScrollingWinControl::PaintControl(canvas);
  if (BorderStyle != bsNone) {
    // FrameRect takes its colour from the brush, not the pen, and the brush keeps this colour
    // afterwards.
    canvas->Brush()->SetColor(clBtnShadow);
    canvas->FrameRect(Rect(0, 0, Width(), Height()));
  }
}

TCustomFrame::TCustomFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // Built by a factory (or inside a form that is): its controls load until
  // the frame or its form completes.
  if (zol::detail::ConstructionDepth() > 0) SetComponentState(csLoading, true);
  SetBounds(0, 0, 320, 240);
}

// A frame completes itself here, so the form that owns it may call Loaded again later; FLoadedDone
// makes that second call leave the owned controls alone.
void TCustomFrame::AfterConstruction() {
  TScrollingWinControl::AfterConstruction();
  Loaded();
}

void TCustomFrame::Loaded() {
  TScrollingWinControl::Loaded();
  if (FLoadedDone) return;
  // Set before the loop, so that a call coming back here while the controls load stops at the test
  // above.
  FLoadedDone = true;
  LoadOwnedControls(this);
}

bool TCustomFrame::IsShortCut(uint16_t, TShiftState) {
  return false;
}

// ---- TCustomForm ------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FFormState.Include(fsCreating);
  if (zol::detail::ConstructionDepth() > 0) SetComponentState(csLoading, true);
  // Hiding cannot complete the construction by accident: SetVisible calls AfterConstruction only
  // when it shows the form.
  SetVisible(false);
  SetBounds(0, 0, 640, 480);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // OnDestroy is raised only for a form that got as far as AfterConstruction, so a constructor
  // that failed causes no unmatched OnDestroy.
  if (FCreated) {
    try {
      DoDestroy();
    } catch (...) {
      // A destroy handler must not stop the form from going away.
    }
  }
  // A form deleted directly while its release is pending withdraws the request, which was made
  // with this very pointer.
  if (FReleasePending && Application) Application->CancelRelease(this);
  if (Screen) Screen->RemoveForm(this);
  FActiveControl = nullptr;
  zol::NoteFocusMove();
  FFocusedControl = nullptr;
}

// Reached from three sides: the creating code, Loaded of a nested form and the first
// SetVisible(true). FCreated is set before anything is loaded, so whichever comes first does the
// work and OnCreate runs once.
void TCustomForm::AfterConstruction() {
  TScrollingWinControl::AfterConstruction();
  if (FCreated) return;
  FCreated = true;
  LoadOwnedControls(this);
  // The form itself last: its layout places the loaded containers, which
  // then place their own children.
  TScrollingWinControl::Loaded();
  // Cleared before OnCreate, so that its handler sees a form that is no longer being created.
  FFormState.Exclude(fsCreating);
  DoCreate();
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // A form built inside another form's constructor completes with it.
  if (!FCreated) AfterConstruction();
}

// This and the hooks below are virtual: an override that does not call the base keeps the event
// handler from running. A handler that is not set is skipped.
void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
// Called from the base destructor, where overrides in derived classes are gone already, so this
// version is the one that runs.
void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}
void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
// Both callers preset Action to caHide; a handler changes it to choose something else.
void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}
void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// The flag changes before the hook runs, so a handler that asks Active() gets the new state.
// Setting the present state again raises nothing.
void TCustomForm::SetActive(bool v) {
  if (v == Active()) return;
  if (v) {
    FFormState.Include(fsActivated);
    Activate();
  } else {
    FFormState.Exclude(fsActivated);
    Deactivate();
  }
}

// For a form already visible SetVisible returns at once, and BringToFront is what activates it.
// For a form just shown the second activation finds it active and raises nothing.
void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::SetVisible(bool v) {
  if (v == Visible()) return;
  // A form built without NewComponent or creation by class name completes
  // its construction when it is first shown.
  if (v && !FCreated) AfterConstruction();
  if (v) {
    // The form is visible while OnShow runs, as handlers expect.
    TScrollingWinControl::SetVisible(true);
    FFormState.Include(fsVisible);
    FFormState.Include(fsShowing);
    try {
      // Frames are told before OnShow, so its handler can use what they prepared.
      for (int i = 0; i < ComponentCount(); ++i)
        if (auto* f = dynamic_cast<TCustomFrame*>(Components(i))) f->OwnerFormShowing();
      DoShow();
    } catch (...) {
      // A failing handler leaves the form visible and only ends the showing state; ShowModal hides
      // the form in its own handler.
      FFormState.Exclude(fsShowing);
      throw;
    }
    FFormState.Exclude(fsShowing);
    // Activated first (OnActivate), then the first control takes the focus.
    if (Screen) Screen->Activate(this);
    // A control chosen earlier, in the constructor or before the form was hidden, keeps its place.
    if (!FActiveControl) SelectFirst();
  } else {
    // Hidden first, then OnHide, and only then does the screen look for another form to activate,
    // so that it cannot pick this one again.
    TScrollingWinControl::SetVisible(false);
    FFormState.Exclude(fsVisible);
    DoHide();
    if (Screen) Screen->FormHidden(this);
  }
}

void TCustomForm::SetFocus() {
  if (Screen) Screen->Activate(this);
}

void TCustomForm::BringToFront() {
  if (Visible() && Screen) Screen->Activate(this);
}

// The first search is the stricter one; the second relaxes its third argument. A form with nothing
// to focus stays as it is.
void TCustomForm::SelectFirst() {
  TWinControl* first = FindNextControl(nullptr, true, true, false);
  if (!first) first = FindNextControl(nullptr, true, false, false);
  if (first) first->SetFocus();
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  // The form itself counts as no control at all: the walk below then ends at the form.
  if (c == this) c = nullptr;
  // A control of another form, or one that cannot take the focus, is ignored without an error. One
  // still loading is let through, so that a constructor can choose the active control before the
  // form can be focused.
  if (c &&
      (GetParentForm(c) != this || !(c->ComponentState().Contains(csLoading) || c->CanFocus())))
    return;
  // Stamps this call. Each handler below may move the focus again and raise the counter; a
  // mismatch then tells this older walk to stop. Moving from an edit in a panel to a button on the
  // form gives: exit edit, exit panel, enter button.
  int count = ++FFocusCount;
  FActiveControl = c;
  zol::NoteFocusMove();
  if (c) c->FFocusTarget = true;
  TWinControl* target = c ? c : this;
  if (!FFocusedControl) FFocusedControl = this;
  // Leave the controls that do not contain the target, innermost first, then
  // enter those on the way down to it. A handler that moves the focus
  // elsewhere ends this walk; the later call has done the rest.
  while (FFocusedControl && !FFocusedControl->ContainsControl(target)) {
    FFocusedControl->DoExit();
    if (count != FFocusCount) return;
    // Moves up only after the exit handler returned, so a nested call starts from the control
    // being left. On the way in it is the other way round: the position is stored before DoEnter.
    FFocusedControl = FFocusedControl->Parent();
  }
  if (!FFocusedControl) FFocusedControl = this;
  while (FFocusedControl != target) {
    // Climbs from the target to the child directly below the present position, so containers are
    // entered from the outside in.
    TWinControl* step = target;
    while (step->Parent() && step->Parent() != FFocusedControl)
      step = step->Parent();
    if (step->Parent() != FFocusedControl) break;
    FFocusedControl = step;
    step->DoEnter();
    if (count != FFocusCount) return;
  }
}

// c may be a container of the focused control. When it is being removed, the walk position moves
// to its parent without exit events, as the control is going away; otherwise the normal route with
// OnExit is taken.
void TCustomForm::DefocusControl(TWinControl* c, bool removing) {
  if (!c) return;
  if (removing && FFocusedControl && c->ContainsControl(FFocusedControl))
    FFocusedControl = c->Parent() ? c->Parent() : this;
  if (FActiveControl && c->ContainsControl(FActiveControl)) {
    if (removing) {
      FActiveControl = nullptr;
      zol::NoteFocusMove();
    } else
      SetActiveControl(nullptr);
  }
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  // The menu is a separate component that may be freed before the form; its pointer must not
  // outlive it.
  if (Operation == opRemove && AComponent == Menu) Menu = nullptr;
}

TRect TCustomForm::ClientRect() const {
  return TScrollingWinControl::ClientRect();
}

bool TCustomForm::CloseQuery() {
  // A window closed from its frame (or by the window that owns it) takes no
  // focus from its controls: what is being typed is taken first, so that the
  // question about unsaved changes knows of it; a refused text keeps the
  // window open. A dialog that closes is answered by its buttons instead.
  if (!Modal() && !zol::EndTyping(this)) return false;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// For a modal form this only sets the result; ShowModal then runs the close query and OnClose
// through CloseModal.
void TCustomForm::Close() {
  if (Modal()) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  switch (action) {
  case caNone:
    break;
  case caHide:
    Hide();
    break;
  // Records the state only; the form stays visible.
  case caMinimize:
    WindowState = wsMinimized;
    break;
  case caFree:
    Release();
    break;
  }
}

// Hides at once and leaves the freeing to Application, so a handler of the form may call it while
// still running. A second call has no effect, and without an Application the form is only hidden.
void TCustomForm::Release() {
  if (FReleasePending) return;
  if (Visible()) Hide();
  if (!Application) return;
  FReleasePending = true;
  Application->Release(this);
}

bool TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  // Refused by CloseQuery or by an OnClose that chose caNone. The result goes back to mrNone, so
  // that ShowModal asks for a new answer.
  if (action == caNone) {
    FModalResult = mrNone;
    return false;
  }
  if (action == caFree) Release();
  return true;
}

TModalResult TCustomForm::DefaultModalAnswer() const {
  std::vector<TControl*> all;
  CollectControls(const_cast<TCustomForm*>(this), all);
  for (TControl* c : all)
    if (auto* b = dynamic_cast<TButton*>(c);
        b && b->Default && zol::Reachable(b) && b->ModalResult != mrNone)
      return b->ModalResult;
  return mrCancel;
}

// Pressing a real button runs its click handler, which may leave the result at mrNone or choose
// another one; that is why ShowModal looks at FModalResult again afterwards. The result is set
// directly only when no reachable button carries it.
void TCustomForm::AnswerModal(TModalResult r) {
  std::vector<TControl*> all;
  CollectControls(this, all);
  for (TControl* c : all) {
    if (auto* b = dynamic_cast<TButton*>(c); b && b->ModalResult == r && zol::Reachable(b)) {
      zol::ClickControl(b);
      return;
    }
    if (auto* sb = dynamic_cast<TSpeedButton*>(c);
        sb && sb->ModalResult == r && zol::Reachable(sb)) {
      zol::ClickControl(sb);
      return;
    }
  }
  FModalResult = r;
}

int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || Modal())
    throw EInvalidOperation("Cannot make a visible window modal");
  FFormState.Include(fsModal);
  FModalResult = mrNone;
  try {
    Show();
    if (Application) Application->ProcessMessages();
    if (FModalResult == mrNone && !ModalActions().empty()) {
      // Taken out of the queue before it runs, so an action that opens another modal form leaves
      // the next queued action to that form.
      auto action = std::move(ModalActions().front());
      ModalActions().pop_front();
      if (action) action(this);
    }
    // Two rounds: the answer (a queued one, else the default button), then,
    // when the form refused to close, another queued answer or Cancel.
    bool closed = false;
    for (int round = 0; round < 2 && !closed; ++round) {
      if (FModalResult == mrNone) {
        // If OnCloseQuery refuses the default OK, CloseModal resets the result, and round two asks
        // again with Cancel as its default. If that is refused as well, the loop ends and the
        // result is forced to Cancel.
        int r = zol::RecordModalForm(Caption(), round == 0 ? DefaultModalAnswer() : mrCancel);
        AnswerModal(r == mrNone ? mrCancel : r);
      }
      if (FModalResult != mrNone) closed = CloseModal();
    }
    if (!closed) FModalResult = mrCancel;
    // CloseModal hides the form only for caFree; the other accepted actions end here.
    if (Visible()) Hide();
  } catch (...) {
    // Without this an exception would leave the form marked modal, and every later ShowModal would
    // throw.
    FFormState.Exclude(fsModal);
    if (Visible()) Hide();
    throw;
  }
  FFormState.Exclude(fsModal);
  return FModalResult;
}

bool TCustomForm::DialogKey(uint16_t Key, TShiftState Shift) {
  switch (Key) {
  case VK_TAB:
    // With Ctrl or Alt, Tab is not a dialog key and is left to others.
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
    SelectNext(FActiveControl, !Shift.Contains(ssShift), true);
    return true;
  case VK_LEFT:
  case VK_UP:
    SelectNext(FActiveControl, false, false);
    return true;
  case VK_RIGHT:
  case VK_DOWN:
    SelectNext(FActiveControl, true, false);
    return true;
  case VK_RETURN:
  case VK_ESCAPE: {
    std::vector<TControl*> all;
    CollectControls(this, all);
    // Enter goes to the focused button, else to the default button.
    if (Key == VK_RETURN) {
      if (auto* b = dynamic_cast<TButton*>(FActiveControl)) {
        zol::ClickControl(b);
        return true;
      }
    }
    for (TControl* c : all) {
      auto* b = dynamic_cast<TButton*>(c);
      if (!b || !zol::Reachable(b)) continue;
      if ((Key == VK_RETURN && b->Default) || (Key == VK_ESCAPE && b->Cancel)) {
        zol::ClickControl(b);
        return true;
      }
    }
    return false;
  }
  default:
    return false;
  }
}

// The menu and the form's own action lists are asked before the focused control has a say; a
// control that wants the key only keeps it from the frames.
bool TCustomForm::IsShortCut(uint16_t Key, TShiftState Shift) {
  if (Menu && Menu->IsShortCut(Key, Shift)) return true;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(Components(i)))
      if (list->IsShortCut(Key, Shift)) return true;
  TWinControl* focused = ActiveControl();
  if (focused && focused->WantsKey(Key, Shift)) return false;
  std::vector<TCustomFrame*> frames;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* f = dynamic_cast<TCustomFrame*>(Components(i))) {
      // Frames around the focus go to the front of the list, so their keys win over equal keys in
      // other frames.
      if (focused && f->ContainsControl(focused))
        frames.insert(frames.begin(), f);
      else
        frames.push_back(f);
    }
  for (TCustomFrame* f : frames)
    if (f->IsShortCut(Key, Shift)) return true;
  return false;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintControl(TCanvas* canvas) {
  // Fills the background before Paint, so that OnPaint draws on top of it.
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(Rect(0, 0, Width(), Height()));
  Paint();
}

// ---- TScreen ------------------------------------------------------------------------

TWinControl* TScreen::ActiveControl() const {
  return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm* f) {
  FForms.push_back(f);
}

// The form is being destroyed, so no activation events are raised; the most recently active
// remaining form simply takes its place.
void TScreen::RemoveForm(TCustomForm* f) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), f), FForms.end());
  FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), f), FActivation.end());
  if (FActiveForm == f) FActiveForm = FActivation.empty() ? nullptr : FActivation.back();
}

// Keeps each form in the list once, the latest last: activating A in [A, B] gives [B, A].
void TScreen::Activate(TCustomForm* f) {
  FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), f), FActivation.end());
  FActivation.push_back(f);
  if (FActiveForm == f) return;
  TCustomForm* old = FActiveForm;
  // Stored before the events, so a handler of either form already finds the new active form on the
  // screen.
  FActiveForm = f;
  if (old) old->SetActive(false);
  f->SetActive(true);
}

void TScreen::FormHidden(TCustomForm* f) {
  FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), f), FActivation.end());
  if (FActiveForm != f) return;
  FActiveForm = nullptr;
  f->SetActive(false);
  // Looks for the visible form used most recently. The loop must end after Activate, which changes
  // the list and so makes the iterator invalid.
  for (auto it = FActivation.rbegin(); it != FActivation.rend(); ++it)
    if ((*it)->Visible()) {
      Activate(*it);
      break;
    }
}

namespace {
void InitScreen() {
  Screen = new TScreen();
}
void DoneScreen() {
  delete Screen;
  Screen = nullptr;
}
} // namespace
ZOL_UNIT_INIT("platform.Forms", zol::uoPlatform, InitScreen, DoneScreen)
