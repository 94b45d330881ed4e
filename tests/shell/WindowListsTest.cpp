// The window list (the open windows, one brought to the front) and the list
// of a docking manager's panes (shown or hidden from it).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Forms.h"
#include "platform/Application.h"
#include "shell/MainFrm.h"
#include "shell/StartUp.h"
#include "shell/WindowLists.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

// Checks what the two window lists show and what choosing an entry does. The window list reads the
// screen's forms when FormActivate runs, so the tests make and show their forms first and then
// call it before looking at WlistBox. The pane list works on a TDockingManager made by the test,
// whose panes are compared with Entries and Selected. Where a list runs modally, its action is
// queued before the call that shows it, because that call returns after the list has closed. The
// last test works on the application's own start-up windows and records the order in which they
// are freed.
TEST(WindowList, ListsTheVisibleWindowsSelectsTheActiveOneAndBringsTheChosenBack) {
  std::vector<std::unique_ptr<TForm>> forms;
  auto form = [&](const char* Caption, bool Show) {
    forms.push_back(std::make_unique<TForm>(nullptr));
    forms.back()->SetCaption(Caption);
    if (Show) forms.back()->Show();
    return forms.back().get();
  };
  form("First window", false); // the screen's first form is never listed
  TForm* a = form("Visible A", true);
  form("Hidden B", false);
  TForm* c = form("Visible C", true);
  ASSERT_EQ(Screen->ActiveForm(), c);

  TWListForm list(nullptr);
  EXPECT_EQ(list.Caption(), "ZOL Window List");
  list.FormActivate();
  const TStrings* items = list.WlistBox->Items();
  EXPECT_GE(items->IndexOf("Visible A"), 0);
  EXPECT_GE(items->IndexOf("Visible C"), 0);
  EXPECT_LT(items->IndexOf("Hidden B"), 0);
  ASSERT_GE(list.WlistBox->ItemIndex(), 0);
  EXPECT_EQ(items->Strings(list.WlistBox->ItemIndex()), "Visible C");

  a->WindowState = wsMinimized;
  // The row is looked up by caption because other forms of the process may be listed as well,
  // which leaves its position open.
  list.WlistBox->SetItemIndex(items->IndexOf("Visible A"));
  list.SelectForm();
  EXPECT_EQ(a->WindowState, wsNormal);
  EXPECT_EQ(Screen->ActiveForm(), a);
  // No selection: nothing.
  list.WlistBox->SetItemIndex(-1);
  list.SelectForm();
  EXPECT_EQ(Screen->ActiveForm(), a);
}

TEST(DockWindowList, EntriesStatesSelectionAndTheShowHideToggle) {
  TDockingManager dm;
  dm.AddPane("p1", "Model", true);
  dm.AddPane("p2", "Details", false);
  dm.AddPane("p3", "Output table", true);
  dm.EndDrag(dm.FindPane("p3"), dsFloating);

  TDockWindowListForm list(nullptr, &dm);
  EXPECT_EQ(list.Caption(), "Window List");
  std::vector<std::string> rows;
  for (const auto& e : list.Entries)
    rows.push_back(e.Name + " " + e.State);
  // The rows come sorted by name, not in the order the panes were added: "Model" was added first
  // but stands second.
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Details Hidden", "Model Docked", "Output table Floating"}));
  // Without an active pane nothing is selected and OK is off.
  EXPECT_EQ(list.Selected, -1);
  EXPECT_FALSE(list.OKBtn->Enabled());

  dm.SetActivePane(dm.FindPane("p1"));
  // The list was filled while no pane was active, so it is filled again to take up the new one.
  // "Model" is row 1 of the sorted rows.
  list.FillList();
  EXPECT_EQ(list.Selected, 1);
  EXPECT_TRUE(list.OKBtn->Enabled());
  list.ToggleShowHide();
  EXPECT_FALSE(dm.FindPane("p1")->InLayout);
  // The entry is reached through Selected again, which shows that the toggle keeps the selection
  // on the same pane; the second toggle depends on that.
  EXPECT_EQ(list.Entries[list.Selected].State, "Hidden");
  list.ToggleShowHide();
  EXPECT_EQ(list.Entries[list.Selected].State, "Docked");
}

TEST(DockWindowList, OKShowsTheChosenPaneAndCancelNothing) {
  zol::test::DialogScope dialogs;
  TDockingManager dm;
  TDockPane* hidden = dm.AddPane("p1", "Log data", false);
  dm.AddPane("p2", "Model", true);
  // Cancel must come first: both rounds share the pane, and OK leaves it visible, so a later
  // Cancel round would find it shown and fail.
  for (int answer : {mrCancel, mrOk}) {
    zol::QueueModalAction([answer](TCustomForm* F) {
      auto* l = dynamic_cast<TDockWindowListForm*>(F);
      ASSERT_NE(l, nullptr);
      l->SetSelected(0); // "Log data"
      F->SetModalResult(answer);
    });
    EXPECT_EQ(ShowDockWindowList(&dm), answer);
    EXPECT_EQ(hidden->Visible, answer == mrOk);
  }
}

// A double click on an entry closes either list with OK, as its OK button
// does; on no entry it closes nothing.
TEST(WindowLists, ADoubleClickOnAnEntryClosesWithOK) {
  zol::test::DialogScope dialogs;
  TDockingManager dm;
  TDockPane* hidden = dm.AddPane("p1", "Log data", false);
  dm.AddPane("p2", "Model", true);
  zol::QueueModalAction([](TCustomForm* F) {
    auto* l = dynamic_cast<TDockWindowListForm*>(F);
    ASSERT_NE(l, nullptr);
    // The miss is tried first, while the result is still mrNone; after the hit the result is mrOk
    // and a miss could not be told apart.
    l->EntryDblClick(-1);
    EXPECT_EQ(F->ModalResult(), mrNone);
    l->EntryDblClick(0); // "Log data"
  });
  EXPECT_EQ(ShowDockWindowList(&dm), mrOk);
  EXPECT_TRUE(hidden->Visible);

  // The screen's first form is never listed.
  std::unique_ptr<TForm> first(new TForm(nullptr));
  std::unique_ptr<TForm> other(new TForm(nullptr));
  other->SetCaption("Other window");
  other->Show();
  TWListForm list(nullptr);
  // The action works on the list captured by reference, which is the form ShowModal runs below, so
  // it needs no cast of its argument.
  zol::QueueModalAction([&](TCustomForm*) {
    list.FormActivate();
    const int32_t at = list.WlistBox->Items()->IndexOf("Other window");
    ASSERT_GE(at, 0);
    list.WlistBox->SetItemIndex(-1);
    list.WlistBox->DblClick();
    EXPECT_EQ(list.ModalResult(), mrNone);
    list.WlistBox->SetItemIndex(at);
    list.WlistBox->DblClick();
  });
  EXPECT_EQ(list.ShowModal(), mrOk);
}

// Made after the main window and before the settings stores; freed after
// the environment options and before the settings stores.
TEST(WindowList, TakesItsPlaceInTheStartUpAndShutDownOrder) {
  struct TFreeOrder : TComponent {
    TFreeOrder() : TComponent(nullptr) {}
    std::vector<std::string> Names;
    // opRemove arrives while the component is being destroyed, with its name still readable. The
    // call goes on to the base class so that its own bookkeeping of the notification is kept up.
    void Notification(TComponent* AComponent, TOperation Operation) override {
      if (Operation == opRemove) Names.push_back(AComponent->Name());
      TComponent::Notification(AComponent, Operation);
    }
  } order;
  // An options form left by an earlier test is freed first, so that the start-up makes its own.
  FreeEnvOptionsForm();
  CreateStartupWindows();
  ASSERT_NE(WListForm, nullptr);
  EXPECT_EQ(WListForm->Owner(), Application);
  // Application lists its components in the order they were added, so a smaller index in this copy
  // means made earlier.
  std::vector<TComponent*> made;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    made.push_back(Application->Components(i));
  auto at = [&](TComponent* c) { return std::find(made.begin(), made.end(), c) - made.begin(); };
  EXPECT_LT(at(MainFrm), at(WListForm));
  EXPECT_LT(at(WListForm), at(SettingsStoreHolder));
  std::vector<std::string> expected;
  // The names are taken now because the pointers are no longer usable after FreeStartupWindows.
  // The list is written in the expected order of freeing, which the recorded names must match
  // exactly.
  for (TComponent* c : std::vector<TComponent*>{EnvOptionsForm, WListForm, SettingsStoreHolder}) {
    c->FreeNotification(&order);
    expected.push_back(c->Name());
  }
  FreeStartupWindows();
  EXPECT_EQ(WListForm, nullptr);
  EXPECT_EQ(order.Names, expected);
}
