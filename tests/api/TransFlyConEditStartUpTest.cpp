// The row editor of the conditions tables is one of the start-up windows:
// made after the main window and before the settings stores, freed after
// the environment options and before the settings stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "shell/MainFrm.h"
#include "shell/StartUp.h"
#include "source/controls/TransFlyConEdit.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

namespace {

TEST(StartUp, TheFlightConditionRowEditorIsAStartUpWindow) {
  struct FreeOrder : TComponent {
    std::vector<std::string> Names;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      if (Operation == opRemove) Names.push_back(AComponent->Name());
      TComponent::Notification(AComponent, Operation);
    }
  } order;
  FreeEnvOptionsForm();
  CreateStartupWindows();
  ASSERT_NE(TransFlyConEditForm, nullptr);
  EXPECT_EQ(TransFlyConEditForm->Owner(), Application);
  EXPECT_FALSE(TransFlyConEditForm->Visible());
  std::vector<TComponent*> made;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    made.push_back(Application->Components(i));
  auto at = [&](TComponent* c) { return std::find(made.begin(), made.end(), c) - made.begin(); };
  EXPECT_LT(at(MainFrm), at(TransFlyConEditForm));
  EXPECT_LT(at(TransFlyConEditForm), at(SettingsStoreHolder));
  // Made once.
  TTransFlyConEditForm* editor = TransFlyConEditForm;
  CreateStartupWindows();
  EXPECT_EQ(TransFlyConEditForm, editor);

  // In the order they are to go.
  const std::vector<TComponent*> windows{EnvOptionsForm, TransFlyConEditForm, SettingsStoreHolder,
                                         MainFrm};
  std::vector<std::string> names;
  for (TComponent* c : windows) {
    c->FreeNotification(&order);
    names.push_back(c->Name());
  }
  FreeStartupWindows();
  EXPECT_EQ(TransFlyConEditForm, nullptr);
  EXPECT_EQ(order.Names, names);
}

} // namespace
