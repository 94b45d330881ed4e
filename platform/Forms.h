// Forms and frames. A form is a top-level container whose controls are
// created in its constructor with their designed properties (this system's
// form resources). Built through creation by class name or NewComponent, a
// form is loading while its constructors run (its controls take their
// designed values silently), and AfterConstruction then completes the
// loading of every control and raises OnCreate. A form built with plain new
// is not loading and raises OnCreate when it is first shown.
//
// Nothing is ever displayed. Show makes a form visible and active; ShowModal
// never blocks: it shows the form, processes pending messages, runs the next
// queued modal action (a test or host acting on the form as a person would)
// and, unless that closed the form, takes the answer of the dialog service
// (a queued answer, else the form's default button), presses the button with
// that modal result and closes the form through OnCloseQuery and OnClose.
// A form that refuses to close is answered once more (a queued answer, else
// Cancel) and then closed with Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
// Which window owns a form that pops up: pmExplicit names it in PopupParent.
enum TPopupMode { pmNone, pmAuto, pmExplicit };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

struct TControlScrollBar {
  int32_t Position = 0;
  int32_t Range = 0;
  bool Visible = true;
  // Pixels scrolled per arrow click, and kept free beyond the contents.
  int32_t Increment = 8;
  int32_t Margin = 0;
};

// A container that can scroll its contents.
class TScrollingWinControl : public TWinControl {
public:
  ZOL_CLASS(TScrollingWinControl)
  explicit TScrollingWinControl(TComponent* AOwner);
  TControlScrollBar HorzScrollBar;
  TControlScrollBar VertScrollBar;
  // Scrolls so that the control lies in the visible area.
  void ScrollInView(TControl* c);
};

class TScrollBox : public TScrollingWinControl {
public:
  ZOL_CLASS(TScrollBox)
  explicit TScrollBox(TComponent* AOwner);
  TFormBorderStyle BorderStyle = bsSingle;
  void CopyProperties(const TControl* Source) override;

protected:
  void PaintControl(TCanvas* canvas) override;
};

// An embeddable container with its own controls, owned by the frame.
class TCustomFrame : public TScrollingWinControl {
public:
  ZOL_CLASS(TCustomFrame)
  explicit TCustomFrame(TComponent* AOwner);
  void AfterConstruction() override;
  // Completes the loading of the frame's own controls.
  void Loaded() override;
  // The frame's own shortcut keys, offered by the form that owns it while
  // the form is active; true when the key was used. None by default.
  virtual bool IsShortCut(uint16_t Key, TShiftState Shift);
  // The form that owns the frame is being shown (before its OnShow): what
  // only a form a user sees needs is made then, not for every form made.
  // Nothing by default.
  virtual void OwnerFormShowing() {}

private:
  bool FLoadedDone = false;
};

class TFrame : public TCustomFrame {
public:
  ZOL_CLASS(TFrame)
  explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

class TCustomForm : public TScrollingWinControl {
public:
  ZOL_CLASS(TCustomForm)
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  // Loads every control the constructors created, then OnCreate.
  void AfterConstruction() override;
  // A form built inside another form's constructor completes with it.
  void Loaded() override;

  // Visible and active: OnShow, then OnActivate; the active control (or the
  // first control in tab order) gets the focus.
  void Show();
  // Not visible: OnHide; another visible form becomes active.
  void Hide() { SetVisible(false); }
  void SetVisible(bool v) override;
  // Shows the form modally (see the unit comment) and returns its modal result.
  virtual int ShowModal();
  // Closes a modal form with Cancel; otherwise OnCloseQuery, OnClose and the
  // close action (hide, free through Release, minimise, or nothing).
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Frees the form at the next ProcessMessages.
  void Release();
  // Makes the form the active one (OnActivate); the form keeps its focus.
  void SetFocus() override;
  void BringToFront();

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  // Moves the focus to c (a control on this form, or nullptr): OnExit of the
  // controls it leaves, OnEnter of those it enters. An exit handler that moves
  // the focus elsewhere (or back) wins.
  void SetActiveControl(TWinControl* c);
  void FocusControl(TWinControl* c) { SetActiveControl(c); }
  // The control is being removed: it and its children lose the focus.
  void DefocusControl(TWinControl* c, bool removing);
  // Focuses the first control in tab order.
  void SelectFirst();
  bool Active() const { return FFormState.Contains(fsActivated); }
  TFormState FormState() const { return FFormState; }
  bool Modal() const { return FFormState.Contains(fsModal); }

  // Dialog keys that the focused control does not want: Tab and the arrow
  // keys move the focus, Enter presses the default button, Escape the cancel
  // button. True when the key was used.
  virtual bool DialogKey(uint16_t Key, TShiftState Shift);
  // The form's shortcut keys: its menus and its action lists, then those of
  // the frames it owns (the frame holding the focus first), unless the
  // focused control takes the key itself (Ctrl+X in an edit cuts text).
  virtual bool IsShortCut(uint16_t Key, TShiftState Shift);

  TCanvas* Canvas() { return &FCanvas; }
  TRect ClientRect() const override;

  bool KeyPreview = false;
  TFormBorderStyle BorderStyle = bsSizeable;
  TPosition Position = poDesigned;
  TWindowState WindowState = wsNormal;
  TFormStyle FormStyle = fsNormal;
  TMainMenu* Menu = nullptr;
  std::string HelpFile;
  TPopupMode PopupMode = pmNone;
  TCustomForm* PopupParent = nullptr;

  TNotifyEvent OnCreate;
  // Runs in the base destructor, after the destructors of derived classes:
  // a derived form cleans up in its own destructor.
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintControl(TCanvas* canvas) override;
  TCanvas* OwnCanvas() override { return &FCanvas; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TScreen;
  friend class TWinControl;
  // Closes a modal form with its modal result; false when it stays open.
  bool CloseModal();
  // The modal result of the default button (mrCancel without one).
  TModalResult DefaultModalAnswer() const;
  // Presses the visible, enabled button with that modal result, or sets it.
  void AnswerModal(TModalResult r);
  void SetActive(bool v);

  TModalResult FModalResult = mrNone;
  TWinControl* FActiveControl = nullptr;
  TFormState FFormState;
  bool FCreated = false;
  bool FReleasePending = false;
  int FFocusCount = 0;
  TWinControl* FFocusedControl = nullptr; // where the enter/exit walk stands
  TCanvas FCanvas;
};

class TForm : public TCustomForm {
public:
  ZOL_CLASS(TForm)
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The desktop: the forms that exist, the active form and control, the
// pointer shape.
class TScreen {
public:
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const { return FForms.at(index); }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor c) { FCursor = c; }
  int32_t Width() const { return 1920; }
  int32_t Height() const { return 1080; }
  int32_t PixelsPerInch() const { return 96; }

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  void Activate(TCustomForm* f);
  void FormHidden(TCustomForm* f);

  std::vector<TCustomForm*> FForms;
  std::vector<TCustomForm*> FActivation; // most recently active last
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
};

// Created by the platform unit at start-up.
extern TScreen* Screen;

namespace zol {

// An action that the next modal form runs once it is shown, before it is
// answered: a test or host acts on the form as a person would (types into
// it, presses its buttons). When the action leaves the modal result at
// mrNone, the dialog service's answer applies.
void QueueModalAction(std::function<void(TCustomForm* Form)> action);
void ClearModalActions();
// Some action is waiting for the next modal form.
bool ModalActionQueued();

} // namespace zol
