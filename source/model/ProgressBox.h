// Progress boxes: the general box of long operations (loading projects,
// copying tables, output) and the model window's box for calculations.
//
// The system has no message loop of its own, so every progress update is the
// moment at which pending window messages are processed: a Cancel or Pause
// pressed by the user (or by a host or test acting as one) is seen at the next
// update. Cancel sets ExitLoop, which the update returns; Pause keeps the
// update processing messages until Continue or Cancel is pressed.
//
// Bar positions are kept exactly (DoublePosition), so that fractional
// increments add up; the bar shows the value rounded half to even. A value
// that is no finite number leaves the bar where it is.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TProgressBox : public TForm {
public:
  ZOL_CLASS(TProgressBox)
  explicit TProgressBox(TComponent* AOwner);

  TProgressBar* ProgressBar = nullptr;
  TButton* CancelBtn = nullptr;     // also the Esc key
  TSpeedButton* PauseBtn = nullptr; // hidden unless ShowPlayPauseButtons
  TSpeedButton* PlayBtn = nullptr;  // down unless paused

  bool ExitLoop = false;        // cancel requested
  double DoublePosition = 50.0; // exact position of ProgressBar

  // Called at every progress update while the box is shown, so that a host
  // without a screen can show the progress its own way.
  std::function<void(TProgressBox&)> OnProgress;

  // Un-cancels the box; the model calls it before a calculation when the box
  // stays hidden (showing the box calls it too).
  void Init();
  // DoublePosition += Value (:= Value), then the pause/cancel check; True
  // when the user cancelled.
  bool AddProgress_or_Exit(double Value);
  bool SetProgress_or_Exit(double Value);
  void ShowPlayPauseButtons();
  // Processes pending messages while a button is there to be pressed, and
  // keeps processing them while paused. Returns ExitLoop.
  bool CheckPauseOrExit();

  void CancelBtnClick(TObject* Sender);
  bool DialogKey(uint16_t Key, TShiftState Shift) override;

protected:
  void DoShow() override;
  void Activate() override;
  // Shows Round(Position) on Bar; nothing for a value that is no number.
  static void ShowPosition(TProgressBar* Bar, double Position);
  // The bar's position while the box is shown, taken as the exact position.
  static double PositionOf(const TProgressBar* Bar) { return Bar->Position(); }
  // Focus to the box while it is visible, then the pause/cancel check.
  bool UpdateAndCheck();
};

class TConvergenceForm;

// The model window's progress box: two more bars count down the iteration
// limits of the current point, and "Conv." toggles the convergence monitor.
class TZOLsimProgrbox : public TProgressBox {
public:
  ZOL_CLASS(TZOLsimProgrbox)
  explicit TZOLsimProgrbox(TComponent* AOwner);

  TProgressBar* ProgressBar_Steps = nullptr;
  TProgressBar* ProgressBar_JacInv = nullptr;
  double DoublePosition_Steps = 50.0;
  double DoublePosition_JacInv = 50.0;
  TLabel* Label1 = nullptr; // set by the model: "Transient Time" or "St.St.Series Points"
  TLabel* Label2 = nullptr;
  TButton* ConvMonitorBtn = nullptr;

  // The model's show-convergence-monitor action and its monitor: "Conv."
  // toggles the one and shows or hides the other. Either may be nullptr; both
  // are forgotten when they are freed.
  void SetConvergenceMonitor(TConvergenceForm* Monitor, TAction* ShowAction);
  TConvergenceForm* ConvergenceMonitor() const { return FMonitor; }
  TAction* ShowConvMonitorAction() const { return FShowAction; }

  bool AddProgress_or_Exit_Steps(double Value);
  bool SetProgress_or_Exit_Steps(double Value);
  bool AddProgress_or_Exit_JacInv(double Value);
  bool SetProgress_or_Exit_JacInv(double Value);

  void ConvMonitorBtnClick(TObject* Sender);

  // Makes the caption from the model's state. A host's steps update a box
  // nobody sees: they only mark the caption stale, and it is made when the
  // box is next shown.
  std::function<void()> OnMakeCaption;
  void MarkCaptionStale() { FCaptionStale = true; }
  void CaptionMade() { FCaptionStale = false; }

protected:
  void DoShow() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TConvergenceForm* FMonitor = nullptr;
  TAction* FShowAction = nullptr;
  bool FCaptionStale = false;
};
