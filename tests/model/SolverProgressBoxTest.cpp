// The progress boxes: exact positions behind the bars, and Cancel and Pause
// seen at every progress update, which processes pending messages.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ProgressBox.h"

namespace {

using zol::test::MessageHook;

class ProgressBoxTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so every test starts with its own box
  // whose bars have not been moved yet.
  std::unique_ptr<TZOLsimProgrbox> box{NewComponent<TZOLsimProgrbox>(nullptr)};
};

// Checks that fractions are added to an exact double and that the bar shows only a rounded copy.
// If 0.4 were added to the rounded position instead, the bar would stay at 50 for good.
TEST_F(ProgressBoxTest, FractionalIncrementsAddUpAndTheBarRoundsHalfToEven) {
  box->Show();
  ASSERT_DOUBLE_EQ(box->DoublePosition, 50.0);
  // The bar's value after each of the five updates: 50.4 gives 50, 50.8 and 51.2 give 51, and 51.6
  // and 52.0 give 52.
  const int expected[] = {50, 51, 51, 52, 52}; // 50.4, 50.8, 51.2, 51.6, 52.0
  for (int want : expected) {
    EXPECT_FALSE(box->AddProgress_or_Exit(0.4));
    EXPECT_EQ(box->ProgressBar->Position(), want);
  }
  // Exactly half way goes to the even neighbour.
  box->SetProgress_or_Exit(52.5);
  // Two halves are needed to pin the rule down: rounding halves up would give 53 and 54, while
  // half to even gives 52 here and 54 below.
  EXPECT_EQ(box->ProgressBar->Position(), 52);
  box->SetProgress_or_Exit(53.5);
  EXPECT_EQ(box->ProgressBar->Position(), 54);
}

// Two rules meet here. NaN and the infinities are ignored and leave the bar where it was, while
// finite values outside the range are clamped to its ends, 0 and 100.
TEST_F(ProgressBoxTest, ValuesThatAreNoNumberOrOutOfRangeLeaveTheBarsSound) {
  box->SetProgress_or_Exit(30);
  box->SetProgress_or_Exit(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(box->ProgressBar->Position(), 30);
  box->SetProgress_or_Exit(std::numeric_limits<double>::infinity());
  EXPECT_EQ(box->ProgressBar->Position(), 30);
  // Clamping has to come before the conversion to an integer, because converting a double as large
  // as 1e300 to an integer type is undefined in C++.
  box->SetProgress_or_Exit(1e300);
  EXPECT_EQ(box->ProgressBar->Position(), 100);
  box->SetProgress_or_Exit_Steps(-1e300);
  EXPECT_EQ(box->ProgressBar_Steps->Position(), 0);
  // No position was set on this bar before, so the ignored infinity leaves it at its starting
  // value of 50.
  box->SetProgress_or_Exit_JacInv(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(box->ProgressBar_JacInv->Position(), 50);
}

TEST_F(ProgressBoxTest, TheExtraBarsKeepTheirOwnExactPositions) {
  box->Show();
  box->AddProgress_or_Exit_Steps(-0.6);
  box->AddProgress_or_Exit_Steps(-0.6);
  EXPECT_EQ(box->ProgressBar_Steps->Position(), 49); // 48.8
  box->SetProgress_or_Exit_JacInv(75.5);
  EXPECT_EQ(box->ProgressBar_JacInv->Position(), 76);
  EXPECT_EQ(box->ProgressBar->Position(), 50);
  // Showing again takes the exact positions from the bars.
  box->Hide();
  box->Show();
  // The fraction is lost on purpose of the reload: the exact 48.8 comes back as the bar's 49, and
  // 75.5 comes back as 76.
  EXPECT_DOUBLE_EQ(box->DoublePosition_Steps, 49.0);
  EXPECT_DOUBLE_EQ(box->DoublePosition_JacInv, 76.0);
}

TEST_F(ProgressBoxTest, ACancelPressedBetweenUpdatesIsSeenAtTheNextUpdateShownOrHidden) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    if (shown)
      box->Show();
    else
      box->Hide();
    box->Init();
    EXPECT_FALSE(box->AddProgress_or_Exit(1));
    {
      // The click runs while the update below processes messages, so that same call already
      // returns true. The enclosing block removes the hook before the later updates.
      MessageHook press([this] { zol::ClickControl(box->CancelBtn); });
      EXPECT_TRUE(box->AddProgress_or_Exit(1));
    }
    // Cancel stays until the next use starts the box again.
    EXPECT_TRUE(box->SetProgress_or_Exit_Steps(10));
    // There are two ways to begin a new use. A visible box is reset by hiding and showing it,
    // while a hidden one needs Init, since it is never shown.
    if (shown) {
      box->Hide();
      box->Show(); // showing starts a new use
    } else {
      box->Init();
    }
    EXPECT_FALSE(box->AddProgress_or_Exit(1));
  }
}

TEST_F(ProgressBoxTest, EscapePressesCancel) {
  box->Show();
  zol::PressKey(nullptr, VK_ESCAPE);
  // Reads the flag directly, so the key has taken effect without any progress update.
  EXPECT_TRUE(box->ExitLoop);
}

TEST_F(ProgressBoxTest, PauseHoldsTheUpdateUntilContinueOrCancel) {
  box->ShowPlayPauseButtons();
  box->Show();
  ASSERT_TRUE(box->PlayBtn->Down());
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "Continue");
    // Init clears the Cancel left by an earlier round, which would otherwise end the update at
    // once.
    box->Init();
    int calls = 0;
    // The hook counts message rounds inside a single update: round 1 presses Pause, rounds 2 and 3
    // only wait, and round 4 ends the pause.
    MessageHook person([&] {
      ++calls;
      if (calls == 1) zol::ClickControl(box->PauseBtn);
      // Both branches are cast to TControl* because the conditional operator needs one common type
      // for the two button pointers.
      if (calls == 4)
        zol::ClickControl(cancel ? static_cast<TControl*>(box->CancelBtn)
                                 : static_cast<TControl*>(box->PlayBtn));
    });
    EXPECT_EQ(box->AddProgress_or_Exit(1), cancel);
    EXPECT_EQ(calls, 4); // the update waited through the pause
    // Cancel also releases the pause, so the next use does not start paused.
    EXPECT_TRUE(box->PlayBtn->Down());
  }
}

TEST_F(ProgressBoxTest, EnterTogglesPauseOnlyWithThePlayPauseButtonsShown) {
  box->Show();
  // While the play and pause buttons are hidden the key must do nothing, or a user could pause a
  // box that offers no visible way to continue.
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_TRUE(box->PlayBtn->Down());
  box->ShowPlayPauseButtons();
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_TRUE(box->PauseBtn->Down());
  EXPECT_FALSE(box->PlayBtn->Down());
  zol::PressKey(nullptr, VK_RETURN);
  EXPECT_TRUE(box->PlayBtn->Down());
}

TEST_F(ProgressBoxTest, ConvTogglesTheMonitorAndItsAction) {
  auto monitor = std::unique_ptr<TConvergenceForm>(NewComponent<TConvergenceForm>(nullptr));
  auto action = std::make_unique<TAction>(nullptr);
  box->SetConvergenceMonitor(monitor.get(), action.get());
  box->Show();
  zol::ClickControl(box->ConvMonitorBtn);
  EXPECT_TRUE(action->Checked());
  EXPECT_TRUE(monitor->Visible());
  zol::ClickControl(box->ConvMonitorBtn);
  EXPECT_FALSE(action->Checked());
  EXPECT_FALSE(monitor->Visible());
  // A monitor that goes away is forgotten.
  monitor.reset();
  action.reset();
  // The box does not own the form or the action, so both pointers must be cleared when their
  // objects are destroyed, or the click below would reach freed memory.
  EXPECT_EQ(box->ConvergenceMonitor(), nullptr);
  EXPECT_EQ(box->ShowConvMonitorAction(), nullptr);
  box->Show();
  EXPECT_TRUE(zol::ClickControl(box->ConvMonitorBtn));
}

} // namespace

namespace {

// What a user can press on the calculation's box, found by its caption:
// Cancel, Pause and Continue (shown for series and transients) and "Conv.",
// one effect each; the box offers nothing else.
TEST_F(ProgressBoxTest, EveryButtonIsFoundByItsCaptionAndPressed) {
  auto monitor = std::unique_ptr<TConvergenceForm>(NewComponent<TConvergenceForm>(nullptr));
  auto action = std::make_unique<TAction>(nullptr);
  box->SetConvergenceMonitor(monitor.get(), action.get());
  box->ShowPlayPauseButtons();
  box->Show();
  zol::test::TCaptionFinder finder(box.get());
  // The order of the rows matters: Pause must come before Continue, because the box starts with
  // Continue down and pressing it first would prove nothing. Cancel comes last as it ends the use.
  const struct {
    const TControl* Button;
    const char* Caption;
    std::function<bool()> Done;
  } rows[] = {
      {box->PauseBtn, "Pause", [&] { return box->PauseBtn->Down() && !box->PlayBtn->Down(); }},
      {box->PlayBtn, "Continue", [&] { return box->PlayBtn->Down(); }},
      {box->ConvMonitorBtn, "Conv.", [&] { return monitor->Visible() && action->Checked(); }},
      {box->CancelBtn, "Cancel", [&] { return box->ExitLoop; }},
  };
  // Filled only with captions that were really pressed, so the closing check compares the box's
  // buttons with tested ones.
  std::vector<std::string> named;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption);
    ASSERT_TRUE(finder.FireOn(r.Button, r.Caption));
    EXPECT_TRUE(r.Done());
    named.push_back(r.Caption);
  }
  EXPECT_TRUE(zol::test::EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), named));
}

} // namespace
