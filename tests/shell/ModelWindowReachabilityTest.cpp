// What a user can press on the model window, as a table: every item of its
// menu, of its project tree's pop-up, of the docking window list and of the
// invisible-components pane is found by its caption among what the window
// shows (CaptionFinder) and pressed, and one effect of each is checked.
// Items left out on purpose say why, as the README's "What ZOL does not do
// (yet)" lists them; they must still not be pressable for something else.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleModelWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/DragDrop.h"
#include "platform/Dialogs.h"
#include "platform/ComCtrls.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/ListView.h"
#include "platform/Printers.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/WindowLists.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/CfgTree.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectOptions.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"

using namespace zol::test;

namespace {

class ModelWindowReachability : public TSampleModelWindow {
protected:
  // Blocks on the diagram that are not deleted.
  size_t Live() const {
    size_t n = 0;
    for (TZOLcomp* b : m->DiagramBlocks())
      if (!b->Deleted) ++n;
    return n;
  }
  // The next modal form is recorded and cancelled.
  void RecordModal() {
    modal = nullptr;
    modalName.clear();
    zol::QueueModalAction([this](TCustomForm* F) {
      modal = F;
      modalName = F->Name();
      F->SetModalResult(mrCancel);
    });
  }
  bool Shown(TDockPane* P) const { return P->Visible && P->InLayout; }
  std::string Status() const { return m->StatusBar->Panels(1)->Text; }

  // The form shown modally and its name (a form made for the call is gone
  // once it returns).
  TCustomForm* modal = nullptr;
  std::string modalName;
};

struct TRow {
  const char* Query;
  // Sets up what the item needs (may be empty).
  std::function<void()> Before;
  // The one effect checked.
  std::function<void()> Check;
};

void RunRows(TCaptionFinder Finder, const std::vector<TRow>& Rows) {
  for (const TRow& r : Rows) {
    SCOPED_TRACE(r.Query);
    if (r.Before) r.Before();
    ASSERT_TRUE(Finder.Fire(r.Query));
    r.Check();
  }
}

} // namespace

TEST_F(ModelWindowReachability, EveryItemOfTheMenuDoesWhatItsCaptionSays) {
  TDockingManager& dm = *m->ProjectDockingManager;
  Focus("Base configuration");
  const size_t blocks = Live();
  TPrinter* printer = Printer();
  const std::string printerFile = printer->FileName;
  std::vector<TRow> rows = {
      // File
      {"&File > &Save Project", [&] { ASSERT_TRUE(DeleteFile(m->ProjectFileName)); },
       [&] { EXPECT_TRUE(FileExists(dir.File("turbojet.mxl"))); }},
      {"&File > &Print", [&] { printer->FileName = dir.File("model.pdf"); },
       [&] {
         printer->FileName = printerFile;
         EXPECT_TRUE(FileExists(dir.File("model.pdf")));
       }},
      {"&File > P&rint Settings...", nullptr,
       [&] { EXPECT_EQ(zol::DialogLog().back().Text, "Print Setup"); }},
      {"&File > Save Project &As...", [&] { zol::QueueFileName(dir.File("as.mxl")); },
       [&] { EXPECT_TRUE(FileExists(dir.File("as.mxl"))); }},
      // Edit, in the diagram's pane
      {"&Edit > &Copy",
       [&] {
         dm.SetActivePane(m->ModelWindowDockingControl);
         // (the save under a new name read the node again)
         m->SelectZOLcomp(m->FindZOLcompform("Nozzle")->Block(), false);
       },
       [&] { EXPECT_EQ(CompClipboard.size(), 1u); }},
      {"&Edit > &Paste", nullptr, [&] { EXPECT_EQ(Live(), blocks + 1); }},
      {"&Edit > &Delete", nullptr, [&] { EXPECT_EQ(Live(), blocks); }},
      {"&Edit > Cu&t", [&] { m->CopyFromCompClipBoard(); },
       [&] {
         EXPECT_EQ(Live(), blocks);
         EXPECT_EQ(CompClipboard.size(), 1u);
       }},
      {"&Edit > Select &All", nullptr, [&] { EXPECT_EQ(m->SelectedBlocks().size(), Live()); }},
      // Run
      {"&Run > &Init", nullptr, [&] { EXPECT_EQ(Status(), "Initialized"); }},
      {"&Run > Ambient &Conditions", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->FlightConditionsForm()); }},
      {"&Run > &Design", [&] { Focus("Design"); }, [&] { EXPECT_EQ(Status(), "Design Point"); }},
      {"&Run > &Steady State", [&] { Focus("Steady state"); },
       [&] { EXPECT_EQ(Status().rfind("Steady State after: ", 0), 0u) << Status(); }},
      {"&Run > St.St. Ser&ies", [&] { Focus("Part power"); },
       [&] { EXPECT_NE(Status().find("completed in: "), std::string::npos) << Status(); }},
      {"&Run > &Transient", [&] { Focus("Fuel step"); },
       [&] { EXPECT_NE(Status().find("completed in: "), std::string::npos) << Status(); }},
      {"&Run > Reset OD to DP input", [&] { Focus("Steady state"); },
       [&] {
         EXPECT_EQ(MessageTexts().back().rfind(
                       "Are you sure you want to reset all OD input to DP values?", 0),
                   0u);
       }},
      {"&Run > Save/&New tables", [&] { m->StatusBar->Panels(1)->Text = ""; },
       [&] { EXPECT_EQ(Status(), "Checked"); }},
      // The case's output table goes with only the focused case checked.
      {"&Run > &Drop Output Table",
       [&] {
         Focus("Design");
         Node("Steady state")->Checked = true;
       },
       [&] {
         EXPECT_FALSE(Node("Steady state")->Checked);
         EXPECT_TRUE(Node("Design")->Checked);
       }},
      // Options: each shows its dialog
      {"&Options > &General...", [&] { RecordModal(); }, [&] { EXPECT_EQ(modal, m->GenOptions); }},
      {"&Options > Thermo&dynamic...", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->ThermoDynOptionsForm()); }},
      {"&Options > &Iteration...", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->IterOptions); }},
      {"&Options > &Transient/Series...", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->TransOptions); }},
      {"&Options > &Output...", [&] { RecordModal(); }, [&] { EXPECT_EQ(modal, m->OutpOptions); }},
      {"&Options > &Project options...", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->ProjectOptions); }},
      // View
      {"&View > Std &Window Layout", [&] { dm.ShowPane(m->OutputTableDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->OutputTableDockingControl)); }},
      {"&View > List &Docking panels", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modalName, "DockWindowListForm"); }},
      {"&View > &Save Custom Layout", [&] { zol::QueueFileName(dir.File("layout.xml")); },
       [&] { EXPECT_TRUE(FileExists(dir.File("layout.xml"))); }},
      {"&View > &Load Custom Layout",
       [&] {
         dm.ShowPane(m->OutputTableDockingControl, false);
         zol::QueueFileName(dir.File("layout.xml"));
       },
       [&] { EXPECT_TRUE(Shown(m->OutputTableDockingControl)); }},
      {"&View > &Unhide all tabs", nullptr,
       [&] {
         for (const auto& p : dm.Panes())
           EXPECT_TRUE(Shown(p.get())) << p->Caption;
       }},
      {"&View > Show &Model panel", [&] { dm.ShowPane(m->ModelWindowDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->ModelWindowDockingControl)); }},
      {"&View > &Log data", [&] { dm.ShowPane(m->LogDataDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->LogDataDockingControl)); }},
      {"&View > Model &Notes", [&] { dm.ShowPane(m->ModelNotesaqDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->ModelNotesaqDockingControl)); }},
      {"&View > &Report Editor", [&] { dm.ShowPane(m->ReportEditorDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->ReportEditorDockingControl)); }},
      {"&View > Show Invisible Components",
       [&] { dm.ShowPane(m->InvisibleComponentsaqDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->InvisibleComponentsaqDockingControl)); }},
      {"&View > &Convergence", nullptr,
       [&] { EXPECT_TRUE(m->ConvergenceForm && m->ConvergenceForm->Visible()); }},
      // Reports
      {"Re&ports > Model &Data Report", [&] { m->ReportLines.Clear(); },
       [&] { EXPECT_GT(m->ReportLines.Count(), 0); }},
      {"Re&ports > &States and Errors Report", [&] { m->ReportLines.Clear(); },
       [&] { EXPECT_GT(m->ReportLines.Count(), 0); }},
      {"Re&ports > Operating Point &Report",
       [&] {
         Focus("Design");
         ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true));
         m->ReportLines.Clear();
       },
       [&] { EXPECT_GT(m->ReportLines.Count(), 0); }},
      {"Re&ports > &Steady-State > &Table",
       [&] { dm.ShowPane(m->OutputTableDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->OutputTableDockingControl)); }},
      {"Re&ports > &Steady-State > &Graph",
       [&] { dm.ShowPane(m->OutputGraphDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->OutputGraphDockingControl)); }},
      {"Re&ports > &Transient > &Table", [&] { dm.ShowPane(m->OutputTableDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->OutputTableDockingControl)); }},
      {"Re&ports > &Transient > &Graph", [&] { dm.ShowPane(m->OutputGraphDockingControl, false); },
       [&] { EXPECT_TRUE(Shown(m->OutputGraphDockingControl)); }},
      // Help
      {"&Help > About", [&] { zol::ClearDialogLog(); },
       [&] { EXPECT_EQ(zol::DialogLog().back().Text, "About ZOL API"); }},
  };
  // Shown and connected to nothing, as the README says: "&Customize
  // Layout" (no headless customisation dialog), and the two items the
  // window's design gives no effect, "G&raph..." and "Show &Detail Tree".
  const std::vector<std::string> leftOut = {"&View > &Customize Layout", "&Options > G&raph...",
                                            "&View > Show &Detail Tree"};
  // The menu offers nothing else (as it stands with the diagram's pane
  // active, which enables the edit items).
  dm.SetActivePane(m->ModelWindowDockingControl);
  {
    std::vector<std::string> named = leftOut;
    for (const TRow& r : rows)
      named.push_back(r.Query);
    named.push_back("&File > &Close"); // pressed last, below
    std::vector<std::string> menu;
    for (const std::string& p : Finder().Captions())
      for (const char* top : {"&File > ", "&Edit > ", "&Run > ", "&Options > ", "&View > ",
                              "Re&ports > ", "&Help > "})
        if (p.rfind(top, 0) == 0) menu.push_back(p);
    EXPECT_GE(menu.size(), rows.size());
    EXPECT_TRUE(EveryPathNamed(menu, named));
  }
  RunRows(Finder(), rows);
  for (const std::string& q : leftOut)
    EXPECT_TRUE(Finder().LeftOut(q)) << q;
  // The window has no "Help" and "Contents" items (no help files exist).
  EXPECT_FALSE(Finder().CanFire("&Help > Contents"));

  // Last: "&Close" closes the window (nothing left to save), which goes
  // once the messages are processed.
  m->Modified = false;
  m->ProjectModified = false;
  m->OutpOptions->ConfirmSaveOnexitCheckFld->SetChecked(false);
  auto windows = [this] {
    int n = 0;
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (dynamic_cast<TModelform*>(main->Components(i))) ++n;
    return n;
  };
  const int open = windows();
  ASSERT_TRUE(Finder().Fire("&File > &Close"));
  Application->ProcessMessages();
  EXPECT_EQ(windows(), open - 1);
}

namespace {

// The row of the tree's view that shows the node of that ID.
int32_t TreeRow(TModelform* m, const std::string& ID) {
  const std::vector<TXmlTreeNode*> nodes = m->XmlTree()->AllNodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]->Element.AttributeByName("ID") == ID) return static_cast<int32_t>(i);
  return -1;
}

bool ClickRow(TListView* View, int32_t Row, int32_t Column = 0) {
  const TPoint header = View->HeaderPoint(Column);
  return Row >= 0 && zol::ClickControlAt(View, mbLeft, header.X, View->RowRect(Row).Top + 2);
}

} // namespace

// The case type of a case is chosen as a user does: a click on its mode
// starts the editor over the cell, and the type is picked by its text from
// the list the tree view shows (one visible, enabled list, holding the five
// case types and nothing else); the case takes the type.
TEST_F(ModelWindowReachability, ACaseTypeIsPickedFromTheListTheTreeShowsOverTheModeCell) {
  TListView* tree = m->XmlTreeView;
  ASSERT_TRUE(ClickRow(tree, TreeRow(m, "Design")));
  ASSERT_TRUE(ClickRow(tree, TreeRow(m, "Design"), 1));
  std::vector<TComboBox*> shown;
  for (int i = 0; i < tree->ControlCount(); ++i)
    if (auto* c = dynamic_cast<TComboBox*>(tree->Controls(i)); c && c->Visible() && c->Enabled())
      shown.push_back(c);
  ASSERT_EQ(shown.size(), 1u);
  TComboBox* list = shown[0];
  std::vector<std::string> items;
  for (int i = 0; i < list->Items()->Count(); ++i)
    items.push_back(list->Items()->Strings(i));
  EXPECT_EQ(items, (std::vector<std::string>{"Design", "Design Series", "Steady-State",
                                             "St.St. Series", "Transient"}));
  EXPECT_EQ(list->Text(), "Design");
  list->UserSelect(list->Items()->IndexOf("Steady-State"));
  EXPECT_EQ(Node("Design")->Element.AttributeByName("Mode"), "Steady-State");
  EXPECT_EQ(tree->Text(TreeRow(m, "Design"), 1), "Steady-State");
  m->XmlTree()->CancelEditNode();
}

// The project tree as the "Project" pane shows it: a click on a node's row
// focuses (and loads) it, a click on a case's mode starts its editor, the
// options node opens the project options, and every item of the pop-up
// menu does what it says on the focused node.
TEST_F(ModelWindowReachability, TheProjectTreeIsClickedAndItsPopUpRunsTheNodeActions) {
  TListView* tree = m->XmlTreeView;
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(Shown(m->ProjectTreeDockingControl));
  ASSERT_TRUE(ClickRow(tree, TreeRow(m, "Design")));
  EXPECT_EQ(m->XmlTree()->FocusedNode, Node("Design"));
  EXPECT_EQ(tree->Text(TreeRow(m, "Design"), 0), m->XmlTreeGetText(Node("Design"), 0));
  ASSERT_TRUE(ClickRow(tree, TreeRow(m, "Design"), 1));
  EXPECT_TRUE(m->XmlTree()->IsEditing());
  m->XmlTree()->CancelEditNode();
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.Name() == "Options") {
      RecordModal();
      m->Modified = false;
      const std::vector<TXmlTreeNode*> all = m->XmlTree()->AllNodes();
      const int32_t row = static_cast<int32_t>(std::find(all.begin(), all.end(), n) - all.begin());
      ASSERT_TRUE(ClickRow(tree, row));
      EXPECT_EQ(modal, m->ProjectOptions);
    }

  auto count = [this] { return m->XmlTree()->AllNodes().size(); };
  size_t nodes = 0;
  auto focusRow = [&](const std::string& ID) {
    m->Modified = false;
    ASSERT_TRUE(ClickRow(tree, TreeRow(m, ID))) << ID;
    ASSERT_EQ(m->XmlTree()->FocusedNode, Node(ID)) << ID;
    nodes = count();
  };
  std::vector<TRow> rows = {
      {"XmlTree popup > Add Con&figuration",
       [&] {
         focusRow("Base configuration");
         zol::QueueInputText("C1");
       },
       [&] {
         EXPECT_EQ(count(), nodes + 1);
         EXPECT_EQ(m->XmlTree()->FocusedNode, Node("C1"));
       }},
      {"XmlTree popup > Add C&ase", [&] { zol::QueueInputText("K1"); },
       [&] {
         m->XmlTree()->CancelEditNode();
         EXPECT_TRUE(Node("K1") && Node("K1")->Parent == Node("C1"));
       }},
      {"XmlTree popup > Case to Configuration",
       [&] {
         focusRow("K1");
         zol::QueueInputText("K1");
       },
       [&] { EXPECT_TRUE(Node("K1") && Node("K1")->Element.Name() == "Config"); }},
      // The inserted nodes take names of their own, unasked.
      {"XmlTree popup > Insert Child Confi&g", [&] { focusRow("C1"); },
       [&] {
         EXPECT_TRUE(Node("K1") && Node("K1")->Parent != Node("C1") &&
                     Node("K1")->Parent->Parent == Node("C1"));
       }},
      {"XmlTree popup > Insert Child Cas&e", [&] { focusRow("K1"); },
       [&] {
         m->XmlTree()->CancelEditNode();
         EXPECT_EQ(count(), nodes + 1);
         EXPECT_EQ(m->XmlTree()->FocusedNode->Parent, Node("K1"));
       }},
      {"XmlTree popup > &Copy Node", [&] { focusRow("K1"); },
       [&] { EXPECT_TRUE(static_cast<bool>(m->CopyOfXmlNode)); }},
      {"XmlTree popup > &Paste Node",
       [&] {
         focusRow(Node("K1")->Parent->Element.AttributeByName("ID"));
         zol::QueueInputText("K3");
       },
       [&] { EXPECT_TRUE(Node("K3") && Node("K3")->Parent == Node("K1")->Parent); }},
      {"XmlTree popup > Move &Up", [&] { focusRow("K3"); },
       [&] { EXPECT_LT(TreeRow(m, "K3"), TreeRow(m, "K1")); }},
      {"XmlTree popup > Move D&own", nullptr,
       [&] { EXPECT_GT(TreeRow(m, "K3"), TreeRow(m, "K1")); }},
      {"XmlTree popup > Re&name Node", [&] { zol::QueueInputText("K4"); },
       [&] { EXPECT_NE(Node("K4"), nullptr); }},
      {"XmlTree popup > Save node", [&] { m->Modified = true; },
       [&] { EXPECT_FALSE(m->Modified); }},
      {"XmlTree popup > Revert changes",
       [&] {
         m->Modified = true;
         zol::QueueDialogAnswer(mrOk);
       },
       [&] { EXPECT_FALSE(m->Modified); }},
      {"XmlTree popup > Revert to Parent", [&] { m->LogMemo.Clear(); },
       [&] { EXPECT_NE(m->LogMemo.Text().find("Reverted to parent"), std::string::npos); }},
      // Shown with the environment option that allows it: a configuration
      // below a configuration with another child gives its data to the
      // parent (asked, Yes).
      {"XmlTree popup > Copy to Parent ",
       [&] {
         EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(true);
         m->InitializeControlStates();
         zol::QueueDialogAnswer(mrYes);
       },
       [&] {
         TXmlNode l = Node("K4")->Parent->Element.NodeByName("Log");
         EXPECT_NE(
             (l ? l.Value() : std::string()).find("Changed by \"Copy to parent\" (from child"),
             std::string::npos);
       }},
      {"XmlTree popup > Readonly", nullptr, [&] { EXPECT_TRUE(m->FocusedCfgXMLReadOnly()); }},
      {"XmlTree popup > &Run",
       [&] {
         focusRow("Design");
         m->StatusBar->Panels(1)->Text = "";
       },
       [&] { EXPECT_EQ(Status(), "Design Point"); }},
      {"XmlTree popup > &Delete Node",
       [&] {
         focusRow("K4");
         zol::QueueDialogAnswer(mrOk);
       },
       [&] {
         EXPECT_EQ(Node("K4"), nullptr);
         EXPECT_EQ(count(), nodes - 2); // with the case it holds
       }},
  };
  // The pop-up offers nothing else, on a configuration and on a case (the
  // option that shows "Copy to Parent " on).
  {
    const bool copyToParent = EnvOptionsForm->AllowCopyToParenTCheckFld->Checked();
    EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(true);
    std::vector<std::string> named;
    for (const TRow& r : rows)
      named.push_back(r.Query);
    for (const char* id : {"Base configuration", "Design"}) {
      SCOPED_TRACE(id);
      focusRow(id);
      m->InitializeControlStates();
      std::vector<std::string> offered;
      for (const std::string& p : Finder().Captions())
        if (p.rfind("XmlTree popup > ", 0) == 0) offered.push_back(p);
      EXPECT_GE(offered.size(), 5u);
      EXPECT_TRUE(EveryPathNamed(offered, named));
    }
    EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(copyToParent);
    m->InitializeControlStates();
  }
  RunRows(Finder(), rows);

  // Shown only with the environment option that allows it.
  EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(false);
  m->InitializeControlStates();
  EXPECT_FALSE(Finder().CanFire("XmlTree popup > Copy to Parent "));
}

// The docking window list as "List &Docking panels" shows it: a click
// selects a pane's row, the row's pop-up toggles the pane, a double click
// chooses a pane, which is shown.
TEST_F(ModelWindowReachability, TheDockingWindowListIsClickedToggledAndDoubleClicked) {
  TDockingManager& dm = *m->ProjectDockingManager;
  dm.ShowPane(m->ModelNotesaqDockingControl, false);
  dm.ShowPane(m->LogDataDockingControl, false);
  bool listed = false;
  zol::QueueModalAction([&](TCustomForm* F) {
    auto* list = dynamic_cast<TDockWindowListForm*>(F);
    ASSERT_NE(list, nullptr);
    listed = true;
    auto row = [list](const std::string& Caption) {
      for (size_t i = 0; i < list->Entries.size(); ++i)
        if (list->Entries[i].Name == Caption) return static_cast<int32_t>(i);
      return -1;
    };
    TListView* lv = list->lvWindows;
    EXPECT_EQ(lv->Text(row("Model notes"), 1), "Hidden");
    ASSERT_TRUE(ClickRow(lv, row("Model notes")));
    EXPECT_EQ(list->Selected, row("Model notes"));
    ASSERT_TRUE(TCaptionFinder(F).Fire("&Toggle Show/Hide"));
    EXPECT_TRUE(m->ModelNotesaqDockingControl->Visible);
    EXPECT_EQ(lv->Text(row("Model notes"), 1), "Docked");
    const int32_t log = row("Log data");
    ASSERT_TRUE(zol::DoubleClickControlAt(lv, 5, lv->RowRect(log).Top + 2));
    EXPECT_EQ(F->ModalResult(), mrOk);
  });
  ASSERT_TRUE(Finder().Fire("&View > List &Docking panels"));
  EXPECT_TRUE(listed);
  EXPECT_TRUE(Shown(m->LogDataDockingControl));
}

// The detail tree of the "Details" pane: a click on a row ends the
// diagram's selection and empties the component clipboard, a double click
// on a component's field opens that component's form at the field.
TEST_F(ModelWindowReachability, TheDetailTreeIsClickedAndDoubleClicked) {
  Focus("Base configuration");
  m->ProjectDockingManager->ShowPane(m->ConfigTreeDockingControl, true);
  m->RegenerateDetailXmlTree();
  TListView* details = m->DetailXmlTreeView;
  ASSERT_GT(details->RowCount(), 0);
  int32_t field = -1;
  std::string comp;
  // A field of a component of the diagram ("Components/TZOLcomp:<name>/CompForm/...").
  for (int32_t i = 0; i < static_cast<int32_t>(m->DetailTreeNodes.size()) && field < 0; ++i) {
    const std::string& path = m->DetailTreeNodes[static_cast<size_t>(i)].Path;
    const size_t at = path.find("/CompForm/");
    const size_t name = path.find("TZOLcomp:");
    if (at != std::string::npos && name != std::string::npos &&
        m->FindZOLcompform(path.substr(name + 9, at - name - 9))) {
      field = i;
      comp = path.substr(name + 9, at - name - 9);
    }
  }
  ASSERT_GE(field, 0);
  m->SelectZOLcomp(m->FindZOLcompform("Nozzle")->Block(), false);
  m->CopyToCompClipBoard();
  ASSERT_FALSE(CompClipboard.empty());
  ASSERT_TRUE(ClickRow(details, 0));
  EXPECT_TRUE(CompClipboard.empty());
  EXPECT_TRUE(m->SelectedBlocks().empty());
  m->LastOpenedFieldForm = nullptr;
  ASSERT_TRUE(zol::DoubleClickControlAt(details, 5, details->RowRect(field).Top + 2));
  ASSERT_NE(m->LastOpenedFieldForm, nullptr) << m->DetailTreeNodes[static_cast<size_t>(field)].Path;
  EXPECT_EQ(m->LastOpenedFieldForm, dynamic_cast<TFieldForm*>(m->FindZOLcompform(comp)));
}

namespace {

// The paths of what the window offers now whose path holds Part.
std::vector<std::string> PathsWith(const TCaptionFinder& Finder, const std::string& Part) {
  std::vector<std::string> out;
  for (const std::string& p : Finder.Captions())
    if (p.find(Part) != std::string::npos) out.push_back(p);
  return out;
}

} // namespace

// The diagram's pop-up menus: a block's (opened by a right click on the
// block, which selects it) and the canvas's. Every item is pressed on the
// block it belongs to, one effect each, and the two menus offer nothing
// else.
TEST_F(ModelWindowReachability, TheDiagramsPopUpMenusRunTheirItems) {
  Focus("Base configuration");
  auto blockNamed = [this](const std::string& Name) -> TZOLcomp* {
    for (TZOLcomp* b : m->DiagramBlocks())
      if (b->Compform && b->Compform->CompName && Trim(b->Compform->CompName->Text()) == Name)
        return b;
    ADD_FAILURE() << "no block " << Name;
    return nullptr;
  };
  // Where a block lies among the canvas's blocks: the calculation order of
  // the unlinked ones.
  auto place = [this](TZOLcomp* b) {
    const std::vector<TZOLcomp*> all = m->DiagramBlocks();
    return std::find(all.begin(), all.end(), b) - all.begin();
  };
  // An unlinked control component, placed from the palette as a user does.
  TZOLcomp* extra = nullptr;
  auto extraForm = [&] { return dynamic_cast<TCtrlForm*>(extra->Compform); };
  size_t blocks = Live();
  bool active = false;
  int32_t angle = blockNamed("FuelControl")->RotAngle();
  TZOLcomp* pasted = nullptr;
  const std::string block = " popup > ";
  struct TBlockRow {
    std::function<TZOLcomp*()> On; // the block whose menu is opened (none: the canvas)
    const char* Query;
    std::function<void()> Before;
    std::function<void()> Check;
  };
  const std::vector<TBlockRow> rows = {
      // A gas-path block of the base configuration.
      {[&] { return blockNamed("FuelControl"); }, "&Edit", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, blockNamed("FuelControl")->Compform); }},
      {[&] { return blockNamed("FuelControl"); }, "&Rotate", nullptr,
       [&] { EXPECT_NE(blockNamed("FuelControl")->RotAngle(), angle); }},
      {nullptr, "ModelBox popup > &Paste",
       [&] {
         m->SelectZOLcomp(blockNamed("FuelControl"), false);
         m->CopyToCompClipBoard();
       },
       [&] {
         EXPECT_EQ(Live(), blocks + 1);
         ASSERT_EQ(m->SelectedBlocks().size(), 1u);
         pasted = m->SelectedBlocks().front();
       }},
      // The pasted copy: the base node holds it alone, so it goes unasked.
      {[&] { return pasted; }, "&Delete", nullptr, [&] { EXPECT_EQ(Live(), blocks); }},
      {nullptr, "ModelBox popup > Copy model panel bmp to clipboard", [&] { Clipboard()->Clear(); },
       [&] { EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)); }},
      {nullptr, "ModelBox popup > Realign all top-left",
       [&] {
         TZOLcomp* b = blockNamed("FuelControl");
         b->SetBounds(-500, -700, b->Width(), b->Height());
       },
       [&] {
         int32_t left = 0, top = 0;
         bool first = true;
         for (TZOLcomp* b : m->DiagramBlocks())
           if (!b->Deleted) {
             left = first ? b->Left() : std::min(left, b->Left());
             top = first ? b->Top() : std::min(top, b->Top());
             first = false;
           }
         EXPECT_EQ(left, m->StretchHandle1->GridX());
         EXPECT_EQ(top, m->StretchHandle1->GridY());
       }},
      // The unlinked control component.
      {[&] { return extra; }, "&Active",
       [&] {
         TZOLcomp* tmpl = m->GetZOLcompFromCompLib("TAddOutpValForm");
         ASSERT_NE(tmpl, nullptr);
         ASSERT_TRUE(zol::DragAndDrop(tmpl, m->ModelBox, 600, 400));
         ASSERT_EQ(m->SelectedBlocks().size(), 1u);
         extra = m->SelectedBlocks().front();
         active = extraForm()->ActiveCheckFld->Checked();
       },
       [&] { EXPECT_NE(extraForm()->ActiveCheckFld->Checked(), active); }},
      {[&] { return extra; }, "Move to start of calc order", nullptr,
       [&] { EXPECT_EQ(place(extra), 0); }},
      {[&] { return extra; }, "Move to end of calc order", nullptr,
       [&] { EXPECT_EQ(place(extra), static_cast<long>(m->DiagramBlocks().size()) - 1); }},
  };
  std::vector<std::string> named;
  for (const TBlockRow& r : rows) {
    SCOPED_TRACE(r.Query);
    if (r.Before) r.Before();
    if (r.On) {
      TZOLcomp* b = r.On();
      ASSERT_NE(b, nullptr);
      ASSERT_TRUE(Finder().FireOn(b, block + r.Query));
    } else {
      ASSERT_TRUE(Finder().FireOn(m->ModelBox, r.Query));
    }
    r.Check();
    named.push_back(r.On ? block + r.Query : r.Query);
  }
  // Nothing else on either menu, with the block's items as a control
  // component's menu shows them (all of them).
  ASSERT_TRUE(zol::ClickControlAt(extra, mbRight, 5, 5));
  m->ZOLCompPopupMenu->CloseMenu();
  std::vector<std::string> seen = PathsWith(Finder(), " popup > ");
  // (The tree's and the panes' frames' menus have tables of their own.)
  seen.erase(
      std::remove_if(seen.begin(), seen.end(),
                     [](const std::string& p) {
                       for (const char* other : {"XmlTree", "Editor popup", "TableView popup"})
                         if (p.rfind(other, 0) == 0) return true;
                       return false;
                     }),
      seen.end());
  EXPECT_TRUE(EveryPathNamed(seen, named));
  // A gas-path block's menu has no "&Active" item and does not move it in
  // the calculation order.
  TZOLcomp* nozzle = blockNamed("Nozzle");
  EXPECT_FALSE(Finder().FireOn(nozzle, block + "&Active"));
  EXPECT_FALSE(Finder().FireOn(nozzle, block + "Move to start of calc order"));
}

// The project pane's tool bar: every node action has a button, found by its
// caption and pressed on the node it works on, one effect each, including
// "Copy to Parent " and "Copy component to Parent" with the environment
// option that shows them on, and the actions the pop-up menu leaves out.
TEST_F(ModelWindowReachability, TheProjectToolBarRunsEveryNodeAction) {
  const bool copyToParent = EnvOptionsForm->AllowCopyToParenTCheckFld->Checked();
  EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(true);
  auto count = [this] { return m->XmlTree()->AllNodes().size(); };
  size_t nodes = 0;
  auto focus = [&](const std::string& ID) {
    Focus(ID);
    nodes = count();
  };
  auto id = [](TXmlTreeNode* n) { return n->Element.AttributeByName("ID"); };
  auto log = [](TXmlTreeNode* n) {
    TXmlNode l = n->Element.NodeByName("Log");
    return l ? l.Value() : std::string();
  };
  // A right click selects the block and opens its menu, which brings the
  // node actions up to date with the selection.
  auto select = [this](const char* Name) {
    ASSERT_TRUE(zol::ClickControlAt(m->FindZOLcompform(Name)->Block(), mbRight, 5, 5));
    m->ZOLCompPopupMenu->CloseMenu();
  };
  TZOLcomp* placed = nullptr;
  std::vector<TRow> rows = {
      {"pmTB > Add Con&fig",
       [&] {
         focus("Base configuration");
         zol::QueueInputText("T1");
       },
       [&] { EXPECT_TRUE(Node("T1") && Node("T1")->Parent == Node("Base configuration")); }},
      {"pmTB > Add C&ase", [&] { zol::QueueInputText("TK"); },
       [&] {
         m->XmlTree()->CancelEditNode();
         EXPECT_TRUE(Node("TK") && Node("TK")->Parent == Node("T1"));
       }},
      {"pmTB > Case to Configuration",
       [&] {
         focus("TK");
         zol::QueueInputText("TK");
       },
       [&] { EXPECT_EQ(Node("TK")->Element.Name(), "Config"); }},
      {"pmTB > Insert Child Confi&g", [&] { focus("T1"); },
       [&] {
         EXPECT_NE(Node("TK")->Parent, Node("T1"));
         EXPECT_EQ(Node("TK")->Parent->Parent, Node("T1"));
       }},
      {"pmTB > Insert Child Cas&e", [&] { focus("TK"); },
       [&] {
         m->XmlTree()->CancelEditNode();
         EXPECT_EQ(count(), nodes + 1);
         EXPECT_EQ(m->XmlTree()->FocusedNode->Parent, Node("TK"));
       }},
      {"pmTB > &Copy Node", [&] { focus("TK"); },
       [&] { EXPECT_TRUE(static_cast<bool>(m->CopyOfXmlNode)); }},
      {"pmTB > &Paste Node",
       [&] {
         focus(id(Node("TK")->Parent));
         zol::QueueInputText("TK3");
       },
       [&] { EXPECT_TRUE(Node("TK3") && Node("TK3")->Parent == Node("TK")->Parent); }},
      {"pmTB > Move &Up", [&] { focus("TK3"); },
       [&] { EXPECT_LT(TreeRow(m, "TK3"), TreeRow(m, "TK")); }},
      {"pmTB > Move D&own", nullptr, [&] { EXPECT_GT(TreeRow(m, "TK3"), TreeRow(m, "TK")); }},
      {"pmTB > Re&name Node", [&] { zol::QueueInputText("TK4"); },
       [&] { EXPECT_NE(Node("TK4"), nullptr); }},
      {"pmTB > Save node", [&] { m->Modified = true; }, [&] { EXPECT_FALSE(m->Modified); }},
      {"pmTB > Revert changes",
       [&] {
         m->Modified = true;
         zol::QueueDialogAnswer(mrOk);
       },
       [&] { EXPECT_FALSE(m->Modified); }},
      {"pmTB > Revert to Parent", [&] { m->LogMemo.Clear(); },
       [&] { EXPECT_NE(m->LogMemo.Text().find("Reverted to parent"), std::string::npos); }},
      // A configuration below a configuration: its data goes to the parent,
      // which has another child (asked, Yes).
      {"pmTB > Copy to Parent ", [&] { zol::QueueDialogAnswer(mrYes); },
       [&] {
         EXPECT_NE(log(Node("TK4")->Parent).find("Changed by \"Copy to parent\" (from child"),
                   std::string::npos);
       }},
      {"pmTB > Copy component to Parent",
       [&] {
         select("Nozzle");
         zol::QueueDialogAnswer(mrYes);
       },
       [&] {
         EXPECT_NE(log(Node("TK4")->Parent).find("Changed by Copy component to parent of child"),
                   std::string::npos);
       }},
      {"pmTB > Revert component to &Parent",
       [&] {
         focus("TK4");
         select("Nozzle");
         m->Modified = false;
       },
       [&] { EXPECT_TRUE(m->Modified); }},
      // A block the configuration holds alone goes to its child configurations.
      {"pmTB > Move component to child configs/cases",
       [&] {
         focus("T1");
         TZOLcomp* tmpl = m->GetZOLcompFromCompLib("TAddOutpValForm");
         ASSERT_NE(tmpl, nullptr);
         ASSERT_TRUE(zol::DragAndDrop(tmpl, m->ModelBox, 600, 400));
         ASSERT_EQ(m->SelectedBlocks().size(), 1u);
         placed = m->SelectedBlocks().front();
         ASSERT_TRUE(m->SaveNodeData());
         m->Modified = false;
         ASSERT_TRUE(zol::ClickControlAt(placed, mbRight, 5, 5));
         m->ZOLCompPopupMenu->CloseMenu();
       },
       [&] {
         for (TZOLcomp* b : m->DiagramBlocks())
           EXPECT_NE(b, placed);
       }},
      {"pmTB > Readonly", [&] { focus("TK4"); },
       [&] {
         EXPECT_TRUE(m->FocusedCfgXMLReadOnly());
         m->ReadOnlyActionExecute(false);
       }},
      {"pmTB > &Delete Node", [&] { zol::QueueDialogAnswer(mrOk); },
       [&] { EXPECT_EQ(Node("TK4"), nullptr); }},
      {"pmTB > &Init",
       [&] {
         focus("Base configuration");
         m->StatusBar->Panels(1)->Text = "";
       },
       [&] { EXPECT_EQ(Status(), "Initialized"); }},
      {"pmTB > Ambient &Conditions", [&] { RecordModal(); },
       [&] { EXPECT_EQ(modal, m->FlightConditionsForm()); }},
      {"pmTB > Reset option sets",
       [&] {
         m->IterOptions->Acrcy->SetValue(0.01);
         zol::QueueDialogAnswer(mrOk);
       },
       [&] { EXPECT_DOUBLE_EQ(m->IterOptions->Acrcy->Value(), 0.001); }},
      {"pmTB > &Run",
       [&] {
         focus("Design");
         m->StatusBar->Panels(1)->Text = "";
       },
       [&] { EXPECT_EQ(Status(), "Design Point"); }},
  };
  RunRows(Finder(), rows);
  // "R&un Models" has no run of its own, as the window is designed: it is
  // shown (on a case) and connected to nothing.
  EXPECT_TRUE(Finder().LeftOut("pmTB > R&un Models"));
  // Every button of the tool bar has its row.
  EXPECT_EQ(m->TreeToolBarActions().size(), rows.size() + 1);
  EnvOptionsForm->AllowCopyToParenTCheckFld->SetChecked(copyToParent);
}
