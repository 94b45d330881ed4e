/*
 * Builds two progress dialogs and turns each progress call into a yes/no answer on cancelling. A
 * caller adds to or sets an exact position, which is rounded and clamped onto a bar;
 * UpdateAndCheck then notifies the host and ends in CheckPauseOrExit, whose result tells the
 * caller to stop. The buttons and keys only change ExitLoop and which of PauseBtn and PlayBtn is
 * down, and the update reads that state after processing messages. ExitLoop stays set until Init,
 * so a cancelled box must be shown again or initialised before the next run.
 */
#include "source/model/ProgressBox.h"

#include <cmath>

#include "platform/Application.h"
#include "source/model/ConvergenceForm.h"

ZOL_REGISTER_CLASS(TProgressBox, TForm)
ZOL_REGISTER_CLASS(TZOLsimProgrbox, TProgressBox)

namespace {
// Equals the initial DoublePosition values, so adding progress before the first show starts from
// what the bar displays.
constexpr int32_t InitialBarPosition = 50;

TProgressBar* NewBar(TForm* Form, const char* Name, int32_t Top, const char* Hint) {
  auto* bar = new TProgressBar(Form);
  bar->SetName(Name);
  bar->SetParent(Form);
  bar->SetBounds(8, Top, 290, 16);
  bar->SetPosition(InitialBarPosition);
  if (*Hint) {
    bar->SetHint(Hint);
    bar->SetShowHint(true);
  }
  return bar;
}
} // namespace

// ---- general progress box ------------------------------------------------------

TProgressBox::TProgressBox(TComponent* AOwner) : TForm(AOwner) {
  SetName("ProgressBox");
  SetCaption("Progress");
  BorderStyle = bsDialog;
  FormStyle = fsStayOnTop;
  KeyPreview = true;
  Position = poScreenCenter;
  SetClientWidth(428);
  SetClientHeight(64);
  SetVisible(false);

  ProgressBar = NewBar(this, "ProgressBar", 10, "");

  CancelBtn = new TButton(this);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetParent(this);
  CancelBtn->SetCaption("Cancel");
  CancelBtn->SetBounds(306, 6, 75, 25);
  CancelBtn->Cancel = true;
  CancelBtn->OnClick = [this](TObject* Sender) { CancelBtnClick(Sender); };

  PauseBtn = new TSpeedButton(this);
  PauseBtn->SetName("PauseBtn");
  PauseBtn->SetParent(this);
  PauseBtn->SetCaption("Pause");
  PauseBtn->SetBounds(306, 58, 50, 22);
  // Sharing a group index with PlayBtn makes the two exclusive: pressing Pause releases PlayBtn,
  // which is what the wait loop tests.
  PauseBtn->GroupIndex = 1;
  PauseBtn->SetVisible(false);

  PlayBtn = new TSpeedButton(this);
  PlayBtn->SetName("PlayBtn");
  PlayBtn->SetParent(this);
  PlayBtn->SetCaption("Continue");
  PlayBtn->SetBounds(358, 58, 62, 22);
  PlayBtn->GroupIndex = 1;
  PlayBtn->SetDown(true);
  PlayBtn->SetVisible(false);
}

void TProgressBox::Init() {
  ExitLoop = false;
}

void TProgressBox::ShowPosition(TProgressBar* Bar, double Position) {
  // A NaN would pass both range comparisons below, and converting it to an integer is undefined.
  if (!std::isfinite(Position)) return;
  // Round half to even (the default rounding mode), within the bar's integer range.
  double r = std::nearbyint(Position);
  // Clamping comes before the cast, since the double may exceed int32_t. Only the bar is limited;
  // the caller's exact position may run past its ends.
  if (r < Bar->Min()) r = Bar->Min();
  if (r > Bar->Max()) r = Bar->Max();
  Bar->SetPosition(static_cast<int32_t>(r));
}

bool TProgressBox::UpdateAndCheck() {
  if (Visible()) {
    SetFocus();
    // Runs before the check, so a cancel made inside the callback is returned by this same update.
    if (OnProgress) OnProgress(*this);
  }
  return CheckPauseOrExit();
}

bool TProgressBox::AddProgress_or_Exit(double Value) {
  // Summing before rounding keeps small steps alive: from 50, two steps of -0.3 give 49.4 and show
  // 49, while rounding after each step would stay at 50.
  DoublePosition += Value;
  ShowPosition(ProgressBar, DoublePosition);
  return UpdateAndCheck();
}

bool TProgressBox::SetProgress_or_Exit(double Value) {
  DoublePosition = Value;
  ShowPosition(ProgressBar, DoublePosition);
  return UpdateAndCheck();
}

void TProgressBox::ShowPlayPauseButtons() {
  PauseBtn->SetVisible(true);
  PlayBtn->SetVisible(true);
}

bool TProgressBox::CheckPauseOrExit() {
  // With both buttons hidden, no messages are processed here. Otherwise the loop body runs at
  // least once, even when not paused.
  if (CancelBtn->Visible() || PlayBtn->Visible()) {
    // Paused: only a message (Continue or Cancel pressed) ends the wait.
    do {
      Application->ProcessMessages();
    } while (!PlayBtn->Down());
  }
  return ExitLoop;
}

void TProgressBox::CancelBtnClick(TObject*) {
  // The wait loop looks only at PlayBtn, so setting ExitLoop alone would leave a paused update
  // waiting.
  PlayBtn->SetDown(true); // ends a pause
  ExitLoop = true;
}

bool TProgressBox::DialogKey(uint16_t Key, TShiftState Shift) {
  // Enter toggles the pause only while both buttons are shown; otherwise the base form handles it.
  if (Key == VK_RETURN && PauseBtn->Visible() && PlayBtn->Visible()) {
    if (PlayBtn->Down())
      PauseBtn->SetDown(true);
    else
      PlayBtn->SetDown(true);
    return true;
  }
  return TForm::DialogKey(Key, Shift);
}

void TProgressBox::DoShow() {
  Init();
  // Restarts from the displayed integer, dropping any hidden fraction: 41.6 shown as 42 continues
  // from 42.
  DoublePosition = PositionOf(ProgressBar);
  TForm::DoShow();
  SetActiveControl(ProgressBar);
}

void TProgressBox::Activate() {
  TForm::Activate();
  Repaint();
}

// ---- the model window's calculation box -------------------------------------------

TZOLsimProgrbox::TZOLsimProgrbox(TComponent* AOwner) : TProgressBox(AOwner) {
  SetName("ZOLsimProgrbox");
  SetClientHeight(150);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(this);
  Label1->SetCaption("Progress of Steady-State series or Transient calculation");
  Label1->SetBounds(8, 30, 290, 13);

  Label2 = new TLabel(this);
  Label2->SetName("Label2");
  Label2->SetParent(this);
  Label2->SetCaption("Iterations left until Max");
  Label2->SetBounds(8, 70, 290, 13);

  ProgressBar_Steps = NewBar(this, "ProgressBar_Steps", 88,
                             "Iteration steps left until maximum specified in Iteration Options");
  ProgressBar_JacInv =
      NewBar(this, "ProgressBar_JacInv", 110,
             "Jacobian inverses left until maximum specified in Iteration Options");

  ConvMonitorBtn = new TButton(this);
  ConvMonitorBtn->SetName("ConvMonitorBtn");
  ConvMonitorBtn->SetParent(this);
  ConvMonitorBtn->SetCaption("Conv.");
  ConvMonitorBtn->SetHint("Show convergence monitor");
  ConvMonitorBtn->SetShowHint(true);
  ConvMonitorBtn->SetBounds(306, 100, 75, 25);
  ConvMonitorBtn->OnClick = [this](TObject* Sender) { ConvMonitorBtnClick(Sender); };
}

bool TZOLsimProgrbox::AddProgress_or_Exit_Steps(double Value) {
  DoublePosition_Steps += Value;
  ShowPosition(ProgressBar_Steps, DoublePosition_Steps);
  return UpdateAndCheck();
}

bool TZOLsimProgrbox::SetProgress_or_Exit_Steps(double Value) {
  DoublePosition_Steps = Value;
  ShowPosition(ProgressBar_Steps, DoublePosition_Steps);
  return UpdateAndCheck();
}

bool TZOLsimProgrbox::AddProgress_or_Exit_JacInv(double Value) {
  DoublePosition_JacInv += Value;
  ShowPosition(ProgressBar_JacInv, DoublePosition_JacInv);
  return UpdateAndCheck();
}

bool TZOLsimProgrbox::SetProgress_or_Exit_JacInv(double Value) {
  DoublePosition_JacInv = Value;
  ShowPosition(ProgressBar_JacInv, DoublePosition_JacInv);
  return UpdateAndCheck();
}

void TZOLsimProgrbox::SetConvergenceMonitor(TConvergenceForm* Monitor, TAction* ShowAction) {
  // Old registrations go before new ones are made, so passing the same object again leaves it
  // registered.
  if (FMonitor) FMonitor->RemoveFreeNotification(this);
  if (FShowAction) FShowAction->RemoveFreeNotification(this);
  FMonitor = Monitor;
  FShowAction = ShowAction;
  if (FMonitor) FMonitor->FreeNotification(this);
  if (FShowAction) FShowAction->FreeNotification(this);
}

void TZOLsimProgrbox::Notification(TComponent* AComponent, TOperation Operation) {
  TProgressBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Without this, the button handler would use a freed object.
  if (AComponent == FMonitor) FMonitor = nullptr;
  if (AComponent == FShowAction) FShowAction = nullptr;
}

void TZOLsimProgrbox::ConvMonitorBtnClick(TObject*) {
  // The action's checked state, when there is one, decides over the monitor's actual visibility: a
  // checked action means hide.
  bool show = FShowAction ? !FShowAction->Checked() : !(FMonitor && FMonitor->Visible());
  if (FShowAction) FShowAction->SetChecked(show);
  if (!FMonitor) return;
  if (show)
    FMonitor->Show();
  else
    FMonitor->Hide();
}

void TZOLsimProgrbox::DoShow() {
  if (FCaptionStale && OnMakeCaption) OnMakeCaption();
  // Cleared even when no OnMakeCaption is set.
  FCaptionStale = false;
  TProgressBox::DoShow();
  DoublePosition_Steps = PositionOf(ProgressBar_Steps);
  DoublePosition_JacInv = PositionOf(ProgressBar_JacInv);
}
