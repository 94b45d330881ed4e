// The model window of an opened sample, as a user has it in front of him:
// the main window opens a copy of a sample project (the turbojet unless a
// test names another), with case management on; the panes a test asks for
// are shown, the last one active; a tree node is focused as a click on it
// focuses it; a component form is opened as a double click on its block
// opens it, and a dialog as its command shows it. (The diagram's headers
// stay out of this one: the graphs' cannot sit beside them.)
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Forms.h"
#include "shell/MainFrm.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"

class TZOLcompform;

namespace zol::test {
// Every message shown, for a failure's text (from the turbo test components,
// whose header does not sit beside every window's).
std::string AllMessages();

class TSampleModelWindow : public ::testing::Test {
protected:
  // How the window is opened.
  struct TOpening {
    // The sample under examples/, copied with the sample maps.
    std::string Sample = "turbojet.mxl";
    // The window shown (which builds its output table and graph).
    bool Show = false;
    // The panes shown, in order: the last is the active one.
    std::vector<TDockPane * TModelform::*> Panes{};
    // The tree node focused (its ID); empty: the one the project opens on.
    std::string Node{};
  };
  virtual TOpening Opening() const { return {}; }
  // Files a test puts beside the copy before it is opened.
  virtual void BeforeOpening() {}

  void SetUp() override {
    const TOpening o = Opening();
    const std::string project = CopySample(dir, o.Sample);
    BeforeOpening();
    m = main->OpenProject(project, o.Show, false);
    ASSERT_NE(m, nullptr) << AllMessages();
    for (TDockPane* TModelform::*p : o.Panes)
      ShowPane(m->*p);
    if (!o.Node.empty()) Focus(o.Node);
  }
  void TearDown() override { zol::ClearModalActions(); }

  // What the window offers, as a user sees it (panes shown only).
  TCaptionFinder Finder() const {
    return TCaptionFinder(m).WithPanes(m->ProjectDockingManager.get());
  }
  void ShowPane(TDockPane* Pane) {
    m->ProjectDockingManager->ShowPane(Pane, true);
    m->ProjectDockingManager->SetActivePane(Pane);
  }
  TXmlTreeNode* Node(const std::string& ID) const {
    for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == ID) return n;
    return nullptr;
  }
  // Focuses the node; what the rows before changed is not kept.
  void Focus(const std::string& ID) {
    TXmlTreeNode* n = Node(ID);
    ASSERT_NE(n, nullptr) << ID;
    m->Modified = false;
    m->FocusXmlTreeNode(n, 0);
    ASSERT_EQ(m->XmlTree()->FocusedNode, n);
  }

  // Runs Act on the dialog that Open shows, then closes the dialog with
  // Result (Cancel unless Act closed it itself).
  void OnModal(const std::function<void()>& Open, const std::function<void(TCustomForm*)>& Act,
               TModalResult Result = mrCancel) {
    bool acted = false;
    zol::QueueModalAction([&](TCustomForm* F) {
      acted = true;
      // (the dialog would swallow what escapes the user's actions)
      try {
        Act(F);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "escaped the window: " << e.what();
      }
      if (F->ModalResult() == mrNone) F->SetModalResult(Result);
    });
    Open();
    EXPECT_TRUE(acted);
  }
  // The component's form, opened as a double click on its block opens it.
  void OnComponentForm(const std::string& Name, const std::function<void(TZOLcompform*)>& Act,
                       TModalResult Result = mrCancel);
  // The conditions dialog, as its menu item shows it.
  void OnAmbientConditions(const std::function<void(TCustomForm*)>& Act) {
    OnModal([&] { ASSERT_TRUE(Finder().Fire("&Run > Ambient &Conditions")); }, Act);
  }

  TShellTestEnv env;
  TempDir dir;
  DialogScope dialogs;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  TModelform* m = nullptr;
  TCaseManagementOn caseMgmnt;
};

} // namespace zol::test
