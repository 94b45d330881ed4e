// The grid navigator: each button's action on its grid, the check of the
// current cell before it, the clear question, the layout of the visible
// buttons, hints, keys, and the repeat of a held button on timers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "vcl/NumGridNavigator.h"

namespace {

class TNavForm : public TForm {
public:
  ZOL_CLASS(TNavForm)
  explicit TNavForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("NavForm");
    SetClientWidth(400);
    SetClientHeight(300);
    Grid = new TNumGrid(this);
    Grid->SetName("Grid1");
    Grid->SetParent(this);
    Grid->SetBounds(0, 0, 400, 250);
    Nav = new TNumGridNavigator(this);
    Nav->SetName("Nav1");
    Nav->SetParent(this);
    Nav->SetBounds(0, 260, 265, 25);
    Nav->SetNumGrid(Grid);
  }
  TNumGrid* Grid;
  TNumGridNavigator* Nav;
};

struct NavFixture : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TNavForm> form{NewComponent<TNavForm>(nullptr)};
  TNumGrid* g = form->Grid;
  TNumGridNavigator* nav = form->Nav;
  std::vector<TNumGridBtn> clicks;
  std::vector<std::string> cellChanges;

  void SetUp() override {
    form->Show();
    g->SetFocus();
    g->SetRowCount(5); // data rows 1..4
    for (int r = 1; r < g->RowCount(); ++r)
      g->SetCells(1, r, IntToStr(r));
    nav->OnClick = [this](TObject*, TNumGridBtn b) { clicks.push_back(b); };
    g->OnCellChange = [this](TObject*, int32_t c, int32_t r, int32_t oc, int32_t orow) {
      cellChanges.push_back(Format("%d,%d<-%d,%d", {c, r, oc, orow}));
    };
  }
  void TearDown() override { zol::UseFakeTimerClock(false); }
  // A click on a button as a user makes it.
  void Press(TNumGridBtn b) { zol::ClickControl(nav->Buttons(b)); }
};

using GridNavigator = NavFixture;

TEST_F(GridNavigator, MoveButtonsChangeTheCurrentRowAndReportTheCellChange) {
  g->SetRow(2);
  Press(ngbFirst);
  EXPECT_EQ(g->Row(), 1);
  Press(ngbNext);
  Press(ngbNext);
  EXPECT_EQ(g->Row(), 3);
  Press(ngbPrior);
  EXPECT_EQ(g->Row(), 2);
  Press(ngbLast);
  EXPECT_EQ(g->Row(), 4);
  EXPECT_EQ(cellChanges,
            (std::vector<std::string>{"1,1<-1,2", "1,2<-1,1", "1,3<-1,2", "1,2<-1,3", "1,4<-1,2"}));
  // On the last row Next does nothing and reports no cell change, but the
  // bar still raises OnClick.
  cellChanges.clear();
  Press(ngbNext);
  EXPECT_EQ(g->Row(), 4);
  EXPECT_TRUE(cellChanges.empty());
  EXPECT_EQ(clicks.back(), ngbNext);
  EXPECT_EQ(clicks.size(), 6u);
  g->SetRow(1);
  Press(ngbPrior); // not above the first data row
  EXPECT_EQ(g->Row(), 1);
}

TEST_F(GridNavigator, RowButtonsAppendInsertDeleteAndRaiseTheGridEvents) {
  int afterClicks = 0;
  nav->AfterClick = [&](TObject* s) {
    EXPECT_EQ(s, nav);
    ++afterClicks;
  };
  Press(ngbAdd);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Row(), 5);
  EXPECT_EQ(g->Cells(1, 5), "0");
  g->SetRow(2);
  Press(ngbInsert);
  EXPECT_EQ(g->RowCount(), 7);
  EXPECT_EQ(g->Cells(1, 2), "0");
  EXPECT_EQ(g->Cells(1, 3), "2");
  Press(ngbDelete);
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Cells(1, 2), "2");
  std::vector<std::string> events;
  auto rec = [&](const char* name) {
    return [&events, name, this](TObject* s, int32_t r) {
      EXPECT_EQ(s, nav);
      events.push_back(name + IntToStr(r));
    };
  };
  g->OnRowEdit = rec("edit");
  g->OnPost = rec("post");
  g->OnRefresh = rec("refresh");
  Press(ngbEdit);
  Press(ngbPost);
  Press(ngbRefresh);
  EXPECT_EQ(events, (std::vector<std::string>{"edit2", "post2", "refresh2"}));
  EXPECT_EQ(afterClicks, 6);
}

TEST_F(GridNavigator, ClearAsksFirstAndResetsTheTableToOneRow) {
  int cancels = 0, cleared = 0;
  g->OnCancel = [&](TObject*, int32_t) { ++cancels; };
  g->AfterClear = [&](TObject* s) {
    EXPECT_EQ(s, nav);
    ++cleared;
  };
  zol::QueueDialogAnswer(mrNo);
  Press(ngbCancel);
  EXPECT_EQ(zol::LastDialogText(), "Clear entire table?");
  EXPECT_EQ(zol::DialogLog().back().Type, mtConfirmation);
  EXPECT_EQ(zol::DialogLog().back().Buttons, mbYesNo);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Cells(1, 3), "3");
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(cleared, 0);
  Press(ngbCancel); // Yes, the default answer
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "0");
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(cleared, 1);
}

TEST_F(GridNavigator, AnInvalidCellBlocksEveryButtonAfterDeleteAndCancelActed) {
  g->SetCol(1);
  g->SetRow(2);
  g->SetCells(1, 2, "x");
  Press(ngbNext);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_TRUE(clicks.empty()); // no OnClick
  EXPECT_EQ(zol::LastDialogText(),
            "x is no valid numeric input.\r\nin NavForm, table " + g->Name() + ", row 2");
  Press(ngbAdd);
  EXPECT_EQ(g->RowCount(), 5);
  int cancels = 0;
  g->OnCancel = [&](TObject*, int32_t) { ++cancels; };
  Press(ngbCancel);
  EXPECT_EQ(cancels, 1); // raised before the check
  EXPECT_EQ(g->RowCount(), 5);
  // Delete removes the invalid row before the check, which then passes.
  Press(ngbDelete);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(1, 2), "3");
  EXPECT_EQ(clicks, std::vector<TNumGridBtn>{ngbDelete});
}

TEST_F(GridNavigator, LayoutGivesWholeButtonsAndSharesSparePixelsWhenAligned) {
  EXPECT_EQ(nav->Width(), 264); // 11 buttons of 24
  EXPECT_EQ(nav->ButtonWidth(), 24);
  nav->SetWidth(100); // eleven buttons need at least 220
  EXPECT_EQ(nav->Width(), 220);
  nav->SetVisibleButtons({ngbFirst, ngbNext, ngbDelete});
  EXPECT_EQ(nav->Width(), 219);
  nav->SetWidth(100);
  EXPECT_EQ(nav->ButtonWidth(), 33);
  EXPECT_EQ(nav->Width(), 99);
  EXPECT_EQ(nav->Buttons(ngbNext)->Left(), 33);
  EXPECT_FALSE(nav->Buttons(ngbPrior)->Visible());
  EXPECT_EQ(nav->Buttons(ngbPrior)->Left(), 100); // beyond the right edge
  // Aligned, the bar keeps the width it is given.
  auto* holder = new TPanel(form.get());
  holder->SetParent(form.get());
  holder->SetBevelOuter(bvNone);
  holder->SetBounds(0, 0, 100, 40);
  nav->SetParent(holder);
  nav->SetAlign(alTop);
  EXPECT_EQ(nav->Width(), 100);
  EXPECT_EQ(nav->Buttons(ngbFirst)->Width(), 33);
  EXPECT_EQ(nav->Buttons(ngbNext)->Width(), 34);
  EXPECT_EQ(nav->Buttons(ngbDelete)->Width(), 33);
  EXPECT_EQ(nav->Buttons(ngbDelete)->Left(), 67);
  // Too small a bar grows to the smallest buttons.
  nav->SetAlign(alNone);
  nav->SetBounds(0, 0, 10, 5);
  EXPECT_EQ(nav->Width(), 60);
  EXPECT_EQ(nav->Height(), 18);
}

TEST_F(GridNavigator, HintsGlyphsEnabledStateAndTheGridsLifetime) {
  EXPECT_EQ(nav->Buttons(ngbCancel)->Hint(), "Clear Table");
  TStringList hints;
  hints.SetText("Go to start\r\n\r\nForward");
  nav->SetHints(&hints);
  EXPECT_EQ(nav->Buttons(ngbFirst)->Hint(), "Go to start");
  EXPECT_EQ(nav->Buttons(ngbPrior)->Hint(), "Prior Row");
  EXPECT_EQ(nav->Buttons(ngbNext)->Hint(), "Forward");
  EXPECT_EQ(nav->Buttons(ngbLast)->Hint(), "Last Row");

  EXPECT_EQ(NumGridBtnGlyphName(ngbRefresh), "NQZ_REFRESH");
  EXPECT_EQ(nav->Buttons(ngbFirst)->Glyph()->Width(), 28);
  EXPECT_EQ(nav->Buttons(ngbNext)->Glyph()->Width(), 20);
  EXPECT_EQ(nav->Buttons(ngbNext)->Glyph()->Height(), 13);
  EXPECT_TRUE(nav->Buttons(ngbNext)->NavStyle().Contains(nsAllowTimer));
  EXPECT_FALSE(nav->Buttons(ngbLast)->NavStyle().Contains(nsAllowTimer));

  nav->SetEnabled(false);
  for (int i = 0; i < NumGridBtnCount; ++i)
    EXPECT_FALSE(nav->Buttons(static_cast<TNumGridBtn>(i))->Enabled());
  nav->SetEnabled(true);
  EXPECT_TRUE(nav->Buttons(ngbEdit)->Enabled());

  delete g;
  EXPECT_EQ(nav->NumGrid(), nullptr);
  Press(ngbNext); // without a grid only OnClick
  EXPECT_EQ(clicks, std::vector<TNumGridBtn>{ngbNext});
}

TEST_F(GridNavigator, KeysMoveTheFocusedButtonAndSpaceClicksIt) {
  nav->SetTabStop(true);
  nav->SetVisibleButtons({ngbFirst, ngbNext, ngbLast});
  g->SetRow(1);
  zol::ClickControl(nav->Buttons(ngbFirst)); // a press focuses the bar and the button
  EXPECT_TRUE(nav->Focused());
  EXPECT_EQ(nav->FocusedButton(), ngbFirst);
  zol::PressKey(nullptr, VK_RIGHT); // skips the hidden prior button
  EXPECT_EQ(nav->FocusedButton(), ngbNext);
  zol::PressKey(nullptr, VK_SPACE);
  EXPECT_EQ(g->Row(), 2);
  zol::PressKey(nullptr, VK_RIGHT);
  zol::PressKey(nullptr, VK_RIGHT); // stops at the last button
  EXPECT_EQ(nav->FocusedButton(), ngbLast);
  zol::PressKey(nullptr, VK_LEFT);
  zol::PressKey(nullptr, VK_LEFT);
  zol::PressKey(nullptr, VK_LEFT);
  EXPECT_EQ(nav->FocusedButton(), ngbFirst);
  // The focused button is painted with its focus rectangle.
  auto bmp = nav->PaintToBitmap();
  EXPECT_GT(bmp->CountPixelsNot(ColorToRGB(clBtnFace)), 0);
}

TEST_F(GridNavigator, AHeldNextButtonRepeatsAfter400msThenEvery100ms) {
  zol::UseFakeTimerClock(true);
  g->SetRow(1);
  g->SetRowCount(12);
  TNumgButton* next = nav->Buttons(ngbNext);
  next->SetMouseCapture(true);
  next->MouseDown(mbLeft, {ssLeft}, 5, 5); // held down
  ASSERT_NE(next->RepeatTimer(), nullptr);
  auto tick = [](int ms) {
    zol::AdvanceFakeTimerClock(ms);
    Application->ProcessMessages();
  };
  tick(399);
  EXPECT_EQ(g->Row(), 1);
  tick(1);
  EXPECT_EQ(g->Row(), 2);
  tick(99);
  EXPECT_EQ(g->Row(), 2);
  tick(1);
  EXPECT_EQ(g->Row(), 3);
  tick(100);
  tick(100);
  EXPECT_EQ(g->Row(), 5);
  // Released over the button: one more click, as every release gives.
  next->MouseUp(mbLeft, {}, 5, 5);
  EXPECT_EQ(g->Row(), 6);
  EXPECT_FALSE(next->RepeatTimer()->Enabled());
  tick(1000);
  EXPECT_EQ(g->Row(), 6);
  // Pressed again, the first repeat waits 400 ms again; without the mouse
  // capture the ticks click nothing; a release outside clicks nothing.
  next->SetMouseCapture(true);
  next->MouseDown(mbLeft, {ssLeft}, 5, 5);
  tick(100);
  EXPECT_EQ(g->Row(), 6);
  next->SetMouseCapture(false);
  tick(300);
  tick(100);
  EXPECT_EQ(g->Row(), 6);
  next->MouseUp(mbLeft, {}, -50, 5);
  EXPECT_EQ(g->Row(), 6);
  // The last button does not repeat.
  TNumgButton* last = nav->Buttons(ngbLast);
  last->MouseDown(mbLeft, {ssLeft}, 5, 5);
  EXPECT_EQ(last->RepeatTimer(), nullptr);
  last->MouseUp(mbLeft, {}, 5, 5);
}

TEST_F(GridNavigator, AnErrorInARepeatedClickStopsTheRepeatAndReachesTheCaller) {
  zol::UseFakeTimerClock(true);
  g->SetRow(1);
  nav->OnClick = [](TObject*, TNumGridBtn) { throw Exception("no further"); };
  TNumgButton* next = nav->Buttons(ngbNext);
  next->SetMouseCapture(true);
  next->MouseDown(mbLeft, {ssLeft}, 5, 5);
  zol::AdvanceFakeTimerClock(400);
  EXPECT_THROW(Application->ProcessMessages(), Exception);
  EXPECT_EQ(g->Row(), 2); // the row moved before the bar's OnClick failed
  EXPECT_FALSE(next->RepeatTimer()->Enabled());
  zol::AdvanceFakeTimerClock(500);
  Application->ProcessMessages();
  EXPECT_EQ(g->Row(), 2);
  next->SetMouseCapture(false);
  next->MouseUp(mbLeft, {}, -50, 5);
}

} // namespace
