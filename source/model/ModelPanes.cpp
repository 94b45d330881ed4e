// The model window's panes and layouts: the nine docking panes, the standard
// and custom layouts, the captions that carry the project's security marking,
// the output graph held back from redrawing while its pane is resized, and
// which edit actions work in which pane.
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Menus.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/ListView.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLglobals.h"
#include "source/controls/FlyCon.h"
#include "source/model/CfgTree.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/model/ModelForm.h"
#include "source/model/ModelPrint.h"
#include "source/model/ProjectOptions.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "vcl/FldForm.h"

namespace {
// The filter of the custom layout dialogs.
constexpr const char* LayoutFileFilter = "XML model layout file [*.XML]|*.XML|All files [*.*]|*.*";
// Both custom layout dialogs propose this name, so a layout saved under the default is the one
// offered for loading.
constexpr const char* CustomLayoutFileName = "CustomModelDockingScheme.xml";
} // namespace

// A folder set in UserAppDataDir wins over the general one. Callers append the file name directly,
// so the folder returned has to end with its path delimiter.
std::string TModelform::LayoutFolder() {
  return !UserAppDataDir.empty() ? UserAppDataDir : zol::AppDataFolder();
}

// The order matters: the panes come first, since CreateTreeViews puts its panels into two of them.
// The actions follow, and the docking manager's events are connected last, so a pane event raised
// during the set-up finds no handler yet.
void TModelform::CreatePanes() {
  ProjectDockingManager = std::make_unique<TDockingManager>(this);
  TDockingManager& dm = *ProjectDockingManager;
  dm.StyleName = "VS2005";
  dm.TabsAtBottom = true;
  ProjectTreeDockingControl = dm.AddPane("ProjectTreeDockingControl", "Project", true);
  ModelWindowDockingControl = dm.AddPane("ModelWindowDockingControl", "Model", true);
  ConfigTreeDockingControl = dm.AddPane("ConfigTreeDockingControl", "Details", false);
  LogDataDockingControl = dm.AddPane("LogDataDockingControl", "Log data", false);
  OutputTableDockingControl = dm.AddPane("OutputTableDockingControl", "Output table", true);
  OutputGraphDockingControl = dm.AddPane("OutputGraphDockingControl", "Output graph", false);
  ReportEditorDockingControl = dm.AddPane("ReportEditorDockingControl", "Report Editor", false);
  ModelNotesaqDockingControl = dm.AddPane("ModelNotesaqDockingControl", "Model notes", false);
  InvisibleComponentsaqDockingControl =
      dm.AddPane("InvisibleComponentsaqDockingControl", "Invisible", false);
  ModelWindowDockingControl->Content = ModelBox;
  ModelNotesMemo->SetName("NotesMemo");
  ModelNotesMemo->SetParent(this);
  ModelNotesaqDockingControl->Content = ModelNotesMemo;
  // The report editor: its tool bar, editor and status panels in its pane;
  // its keys work only while the pane is active.
  ReportFrame1.SetParent(this);
  ReportFrame1.ActionList->State = asSuspended;
  ReportEditorDockingControl->Content = &ReportFrame1;
  // The notes are model data of the node: typing in them changes the node.
  ModelNotesMemo->OnExit = [this](TObject*) {
    // Leaving the memo without typing does not mark the project changed. The memo's flag is
    // cleared before the change is recorded, so one edit counts once however often the focus comes
    // and goes afterwards.
    if (!ModelNotesMemo->Modified()) return;
    ModelNotesMemo->SetModified(false);
    SetChangeStatus(true, ctInput);
  };

  CreateTreeViews();
  InvisibleCompsFrame()->CreateControls();
  InvisibleComponentsaqDockingControl->Content = InvisibleCompsFrame()->Panel;

  // The project tree's tool bar as designed.
  DesignFullpmTBToolbarWidth = 250;
  // The same figure is kept in DesignFullpmTBToolbarWidth because
  // LoadStdProjectDockingLayoutXmlFile brings the pane back to it after a standard layout is
  // loaded.
  ProjectTreeDockingControl->Width = DesignFullpmTBToolbarWidth;

  // The timer is created stopped. OutputGraphDockingControlResize starts it, and its tick ends the
  // held-back state of the graph where no end of a window move does.
  OutputGraphDockingControlResizeTimer = new TTimer(this);
  OutputGraphDockingControlResizeTimer->SetName("OutputGraphDockingControlResizeTimer");
  OutputGraphDockingControlResizeTimer->SetEnabled(false);
  OutputGraphDockingControlResizeTimer->OnTimer = [this](TObject*) {
    OutputGraphDockingControlResizeTimerTimer();
  };

  CreateModelActions();
  // The hook captures this window, so it must not outlive it; the id kept here is what identifies
  // it to the application. Without an application object there are no hints to serve.
  if (Application)
    FShowHintHookId =
        Application->AddShowHintHook([this](std::string& HintStr, bool& CanShow, TControl* C) {
          ApplicationEvents1ShowHint(HintStr, CanShow, C);
        });

  dm.OnActivePaneChanged = [this](TDockPane* Pane) { SetEditActionsForPane(Pane); };
  // The other panes need nothing here: only the graph is held back from redrawing while its size
  // changes.
  dm.OnPaneResize = [this](TDockPane* Pane) {
    if (Pane == OutputGraphDockingControl) OutputGraphDockingControlResize();
  };
  dm.OnExitSizeMove = [this] { WMExitSizeMove(); };
  // The graph's functions are callbacks that may be empty, so each is tested before it is called,
  // here and in the other handlers. The state set here lasts until OnEndDrag releases it.
  dm.OnStartDrag = [this](TDockPane* Pane) {
    if (Pane == OutputGraphDockingControl && OutputGraph.SetResizing) OutputGraph.SetResizing(true);
  };
  // A drag can turn a docked pane into a floating one or back, and the marking depends on that, so
  // the captions of the three output panes are made anew after each drag. Without project options
  // the marking is empty.
  dm.OnEndDrag = [this](TDockPane* Pane) {
    const std::string marking = ProjectOptions ? ProjectOptions->SecurityMarkingString() : "";
    if (Pane == OutputTableDockingControl || Pane == OutputGraphDockingControl ||
        Pane == ReportEditorDockingControl) {
      // The texts stand in the order of the index chosen below: 0 for the table, 1 for the graph,
      // 2 for the report editor. A pane added to the test above needs an entry here and a branch
      // there.
      static const char* const base[] = {"Output table", "Output graph", "Report Editor"};
      const int i = Pane == OutputTableDockingControl   ? 0
                    : Pane == OutputGraphDockingControl ? 1
                                                        : 2;
      SetPaneCaption(Pane, base[i], marking);
    }
    // The graph is released before it is asked to redraw, as in the timer and in WMExitSizeMove; a
    // redraw requested while it is still held back would come too early.
    if (Pane == OutputGraphDockingControl) {
      if (OutputGraph.SetResizing) OutputGraph.SetResizing(false);
      if (OutputGraph.Redraw) OutputGraph.Redraw();
    }
  };
  // Contents are brought up to date when their pane appears rather than while it is hidden. The
  // detail tree is regenerated only in a visible window. The graph is drawn here without warnings,
  // and ShowOutputGraph counts on this drawing for a pane that was hidden.
  dm.OnPaneShow = [this](TDockPane* Pane) {
    if (Pane == InvisibleComponentsaqDockingControl) {
      InvisibleCompsFrame()->Visible = true;
      InvisibleCompsFrame()->ShowItems();
    } else if (Pane == ConfigTreeDockingControl && Visible())
      RegenerateDetailXmlTree();
    else if (Pane == ReportEditorDockingControl)
      ReportPaneShown = true;
    else if (Pane == OutputGraphDockingControl && Dmod)
      Dmod->ShowGraph(false);
  };
}

// Both trees are lists that ask for their rows through callbacks, so no node is copied into the
// controls. Their panes must exist already, as each tree ends up in a panel that becomes the
// content of its pane.
void TModelform::CreateTreeViews() {
  // The project tree: the nodes in tree order, "Node" and "Mode".
  XmlTreeView = new TListView(this);
  XmlTreeView->SetName("XmlTree");
  XmlTreeView->SetParent(this);
  XmlTreeView->Columns = {{"Node", 200}, {"Mode", 100}};
  // Turns a row into a node by its place in the flat node list, which is fetched anew each time so
  // that rows follow the tree as it is now. A row outside the list, such as -1 when nothing is
  // selected, gives null.
  const auto treeNode = [this](int32_t Row) -> TXmlTreeNode* {
    const std::vector<TXmlTreeNode*> nodes = XmlTree()->AllNodes();
    return Row >= 0 && Row < static_cast<int32_t>(nodes.size()) ? nodes[static_cast<size_t>(Row)]
                                                                : nullptr;
  };
  XmlTreeView->OnGetRowCount = [this] {
    return static_cast<int32_t>(XmlTree()->AllNodes().size());
  };
  XmlTreeView->OnGetText = [this, treeNode](int32_t Row, int32_t Column) {
    return XmlTreeGetText(treeNode(Row), Column);
  };
  // The level is the number of parents above the node: a root gets 0, its child 1, a grandchild 2.
  // A row without a node also gives 0, as the loop does not start.
  XmlTreeView->OnGetLevel = [treeNode](int32_t Row) {
    int32_t level = 0;
    for (TXmlTreeNode* n = treeNode(Row); n && n->Parent; n = n->Parent)
      ++level;
    return level;
  };
  // With no row selected the handler receives a null node, together with the column clicked.
  XmlTreeView->OnClick = [this, treeNode](TObject*) {
    XmlTreeClick(treeNode(XmlTreeView->ItemIndex()), XmlTreeView->ClickedColumn);
  };
  XmlTreeView->OnEnter = [this](TObject*) { XmlTreeEnter(); };
  XmlTreeView->OnGetPopupMenu = [this](int32_t Column) { return XmlTreeGetPopupMenu(Column); };
  XmlTreeView->SetPopupMenu(XmlTreeGetPopupMenu(0));
  // The pane holds the tree below its tool bar "Project menu", which offers
  // every node action, those the pop-up menu leaves out included.
  auto* treePanel = new TPanel(this);
  treePanel->SetName("ProjectTreePanel");
  treePanel->SetCaption("");
  treePanel->SetParent(this);
  pmTB = new TPanel(this);
  pmTB->SetName("pmTB");
  pmTB->SetCaption("");
  pmTB->SetHint("Project menu");
  pmTB->SetParent(treePanel);
  pmTB->SetAlign(alTop);
  int32_t left = 0;
  // The buttons stand side by side, 24 wide: the first at 0, the second at 24, the third at 48.
  // Ten of them end at 240, within the pane's designed 250. Each is named after its action, which
  // keeps the component names distinct as long as the actions' names are.
  for (TAction* a : TreeToolBarActions()) {
    auto* b = new TSpeedButton(this);
    b->SetName(a->Name() + "TBButton");
    b->SetParent(pmTB);
    b->SetBounds(left, 2, 24, 22);
    left += 24;
    b->SetAction(a);
  }
  // The list moves from the window into the panel once the tool bar is there. The bar takes its
  // strip at the top and the list fills what remains.
  XmlTreeView->SetParent(treePanel);
  XmlTreeView->SetAlign(alClient);
  ProjectTreeDockingControl->Content = treePanel;

  // The detail tree: the focused node's stored elements and their values.
  DetailXmlTreeView = new TListView(this);
  DetailXmlTreeView->SetName("DetailXmlTree");
  DetailXmlTreeView->SetParent(this);
  DetailXmlTreeView->Columns = {{"Element", 200}, {"Value", 150}};
  // The rows are those of DetailTreeNodes. The text and level callbacks index it directly, so they
  // may be asked only for rows below the count given here; whoever refills it changes what the
  // view shows.
  DetailXmlTreeView->OnGetRowCount = [this] {
    return static_cast<int32_t>(DetailTreeNodes.size());
  };
  DetailXmlTreeView->OnGetText = [this](int32_t Row, int32_t Column) {
    const TDetailTreeNode& d = DetailTreeNodes[static_cast<size_t>(Row)];
    return Column == 0 ? d.Text : Column == 1 ? d.Value : std::string();
  };
  DetailXmlTreeView->OnGetLevel = [this](int32_t Row) {
    return DetailTreeNodes[static_cast<size_t>(Row)].Level;
  };
  DetailXmlTreeView->OnClick = [this](TObject*) { DetailXmlTreeClick(); };
  DetailXmlTreeView->OnDblClick = [this](TObject*) {
    DetailXmlTreeDblClick(DetailXmlTreeView->ItemIndex());
  };
  // Its pop-up and the pane's tool bar above it offer the refresh, which F5
  // also gives.
  TAction* refreshDetails = ConfigAction("RefreshDetailsAction");
  auto* detailMenu = new TPopupMenu(this);
  detailMenu->SetName("DetailTreePopupMenu");
  auto* refresh = new TMenuItem(this);
  refresh->SetName("RefreshDetailsItem");
  // The menu item and the tool bar button below share one action, so a change to its state or
  // handler reaches both.
  refresh->SetAction(refreshDetails);
  detailMenu->Items()->Add(refresh);
  DetailXmlTreeView->SetPopupMenu(detailMenu);
  auto* detailPanel = new TPanel(this);
  detailPanel->SetName("DetailTreePanel");
  detailPanel->SetCaption("");
  detailPanel->SetParent(this);
  auto* detailTB = new TPanel(this);
  detailTB->SetName("DetailTB");
  detailTB->SetCaption("");
  detailTB->SetHint("Details menu");
  detailTB->SetParent(detailPanel);
  detailTB->SetAlign(alTop);
  auto* refreshButton = new TSpeedButton(this);
  refreshButton->SetName("RefreshDetailsActionTBButton");
  refreshButton->SetParent(detailTB);
  refreshButton->SetBounds(0, 2, 24, 22);
  refreshButton->SetAction(refreshDetails);
  DetailXmlTreeView->SetParent(detailPanel);
  DetailXmlTreeView->SetAlign(alClient);
  ConfigTreeDockingControl->Content = detailPanel;
}

// Returns false after telling the user when the docking manager rejects the file; caption and
// widths then stay as they were. Other kinds of exceptions pass to the caller. The folder and name
// are joined without a separator, so the folder must end with one.
bool TModelform::LoadStdProjectDockingLayoutXmlFile() {
  const std::string folder = AppDir.empty() ? zol::ApplicationFolder() : AppDir;
  const std::string name =
      StdModelDockingSchemeFile.empty() ? "StdModeldockingscheme.xml" : StdModelDockingSchemeFile;
  try {
    ProjectDockingManager->LoadLayoutFromFile(folder + name);
  } catch (const EDockingError&) {
    MessageDlg(Format("Could not find file '%s' in '%s'!", {name, folder}), mtError,
               TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // Layout files keep no captions: the diagram's, which the case-management
  // setting may have emptied, is the designed one again.
  ModelWindowDockingControl->Caption = "Model";
  // The "Project" pane as wide as the tree's tool bar as designed, the
  // window widened by what that adds.
  SetWidth(Width() + DesignFullpmTBToolbarWidth - ProjectTreeDockingControl->Width);
  // This follows the widening of the window, which was worked out from the pane's old width. With
  // a pane of 200 in a window of 1000, the window becomes 1050 and the pane 250; the other way
  // round the difference would be 0 and the window would not grow.
  ProjectTreeDockingControl->Width = DesignFullpmTBToolbarWidth;
  return true;
}

// This is called after each step that may bring panes back: the standard layout, a custom layout
// and the list of docking panels. With no options form or check box the panes stay.
void TModelform::HideCaseMngmntWindows() {
  // Case management is on unless the environment options turn it off.
  if (!EnvOptionsForm || !EnvOptionsForm->UseCaseMgmnTCheckFld ||
      EnvOptionsForm->UseCaseMgmnTCheckFld->Checked())
    return;
  ModelWindowDockingControl->Caption = "";
  ProjectDockingManager->RemoveFromLayout(ProjectTreeDockingControl);
  ProjectDockingManager->RemoveFromLayout(LogDataDockingControl);
}

// The caption is built from the base text each time and never from the caption shown, so repeated
// calls do not pile up markings. With the marking "X" a floating graph pane reads "Output graph
// X" and a docked one "Output graph".
void TModelform::SetPaneCaption(TDockPane* Pane, const std::string& BaseCaption,
                                const std::string& Marking) {
  if (!Pane) return;
  // Without a marking a floating pane shows its base caption alone.
  Pane->Caption =
      Pane->Floating() && !Marking.empty() ? BaseCaption + "    " + Marking : BaseCaption;
}

// Decides who owns the edit keys. The report editor gets its own actions, the log data and the
// notes get neither set, and any other pane, or none, gets the diagram's component actions. That
// keeps Ctrl+X, Ctrl+C and Ctrl+V in a text pane from acting on the diagram.
void TModelform::SetEditActionsForPane(TDockPane* ActivePane) {
  // A tree edit ends and the diagram lets go of its selection first.
  if (XmlTree()->IsEditing()) XmlTree()->EndEditNode();
  if (StretchHandle1) StretchHandle1->Detach();
  // Both flags are cleared first so that at most one is set below, and neither for the log data
  // and the notes.
  ComponentEditActionsEnabled = false;
  ReportEditorActionsActive = false;
  if (ActivePane == ReportEditorDockingControl)
    ReportEditorActionsActive = true;
  else if (ActivePane != LogDataDockingControl && ActivePane != ModelNotesaqDockingControl)
    ComponentEditActionsEnabled = true;
  // The actions are looked up by name and a missing one is passed over, so a pane change before
  // CreateModelActions has run does no harm here. The names must match those in its table.
  for (const char* name : {"ComponentCutAction", "ComponentDeleteAction", "ComponentCopyAction",
                           "ComponentPasteAction"})
    if (TAction* a = ModelAction(name)) a->SetEnabled(ComponentEditActionsEnabled);
  ReportFrame1.ActionList->State = ReportEditorActionsActive ? asNormal : asSuspended;
  // This is narrower than ComponentEditActionsEnabled: the output table, for example, leaves the
  // component actions enabled but does not count as the model pane.
  ModelPaneActive = ActivePane == ModelWindowDockingControl;
  // The tree's actions follow the focused node again.
  InitializeControlStates();
}

// The first list that takes the key ends the search. Ctrl+C, for one, belongs both to the editor
// and to ComponentCopyAction, so asking the window first would copy components instead of text.
bool TModelform::IsShortCut(uint16_t Key, TShiftState Shift) {
  // The editor's keys (Ctrl+A, Ctrl+C, Ctrl+S...) before the window's own
  // while its pane is active: its list is suspended otherwise.
  if (ReportFrame1.ActionList->IsShortCut(Key, Shift)) return true;
  return TForm::IsShortCut(Key, Shift);
}

// Holds the graph back while sizes keep arriving. What releases it depends on the pane:
// WMExitSizeMove for a docked one, the timer for a hidden or floating one, and OnEndDrag after a
// drag. Nothing is done while a project loads.
void TModelform::OutputGraphDockingControlResize() {
  if (LoadingProject) return;
  // The state is read before it is set at the end. Only the first resize of a series finds it off
  // and starts the timer; read after the setting, it would be on each time and the timer would
  // never start. During a drag it is on already, so OnEndDrag does the redraw.
  const bool resizing = OutputGraph.Resizing && OutputGraph.Resizing();
  if ((!OutputGraphDockingControl->Visible || OutputGraphDockingControl->Floating()) && !resizing)
    OutputGraphDockingControlResizeTimer->SetEnabled(true);
  if (OutputGraph.SetResizing) OutputGraph.SetResizing(true);
}

// Works as a single shot: the timer stops itself, then the graph is released and redrawn once.
// While a project loads it returns before stopping, so the timer keeps ticking and the redraw
// comes with the first tick after loading.
void TModelform::OutputGraphDockingControlResizeTimerTimer() {
  if (LoadingProject) return;
  OutputGraphDockingControlResizeTimer->SetEnabled(false);
  if (OutputGraph.SetResizing) OutputGraph.SetResizing(false);
  if (OutputGraph.Redraw) OutputGraph.Redraw();
}

// Ends the held-back state of a docked graph when the user lets go of the window's border. A
// floating pane is left to the timer and to OnEndDrag.
void TModelform::WMExitSizeMove() {
  if (LoadingProject || OutputGraphDockingControl->Floating()) return;
  if (OutputGraph.SetResizing) OutputGraph.SetResizing(false);
  if (OutputGraph.Redraw) OutputGraph.Redraw();
}

// The case management panes are hidden even when the layout could not be loaded, because the
// result is not looked at.
void TModelform::StdWindowLayoutActionExecute() {
  LoadStdProjectDockingLayoutXmlFile();
  HideCaseMngmntWindows();
}

// An empty name asks the user and a given name is used without a dialog. False means only that the
// user cancelled; a failure to write reaches the caller as an exception.
bool TModelform::SaveCustomLayoutActionExecute(std::string FileName) {
  if (FileName.empty()) {
    FileName = LayoutFolder() + CustomLayoutFileName;
    if (!zol::ExecuteFileDialog(zol::dkSaveFile, "Save XML layout scheme...", LayoutFileFilter,
                                FileName))
      return false;
    // Only a name from the dialog gets the extension: "Mine" becomes "Mine.XML", while "Mine.txt"
    // stays as typed.
    if (ExtractFileExt(FileName).empty()) FileName += ".XML";
  }
  // The folder may not exist yet on a first save, so it is made before the file is written.
  ForceDirectories(ExtractFilePath(FileName));
  ProjectDockingManager->SaveLayoutToFile(FileName);
  return true;
}

// The counterpart of saving, with the same default name. False again means a cancelled dialog, and
// the present layout is then untouched.
bool TModelform::LoadCustomLayoutActionExecute(std::string FileName) {
  if (FileName.empty()) {
    FileName = LayoutFolder() + CustomLayoutFileName;
    if (!zol::ExecuteFileDialog(zol::dkOpenFile, "Open model layout scheme...", LayoutFileFilter,
                                FileName))
      return false;
  }
  // A damaged file reaches the caller as the docking manager's error.
  ProjectDockingManager->LoadLayoutFromFile(FileName);
  // A layout file may hold the panes that the case management setting hides, so they are taken out
  // again after loading.
  HideCaseMngmntWindows();
  return true;
}

// Goes to the docking manager directly rather than through ShowPaneActionExecute, so the detail
// tree pane, which that method refuses, is shown too.
void TModelform::UnhideAllTabsActionExecute() {
  for (const auto& p : ProjectDockingManager->Panes())
    ProjectDockingManager->ShowPane(p.get(), true);
}

// The menu's show actions and the output table and graph come through here. A null pane is
// ignored, so callers need not check that the panes have been created.
void TModelform::ShowPaneActionExecute(TDockPane* Pane) {
  // "Show Detail Tree" has no effect.
  if (!Pane || Pane == ConfigTreeDockingControl) return;
  ProjectDockingManager->ShowPane(Pane, true);
}

void TModelform::ShowOutputTable(bool UpdateTablesCaptionsAndFormats) {
  // A run's table pop-up in a window that no one has shown yet only marks
  // the pane to be shown: the views are made when the window is (with the
  // case table's columns as they are then), and a host's window that is
  // never shown makes none.
  if (Visible()) OutputTable();
  // The pane is shown before the data module fills the table. Without a data module only the pane
  // appears.
  ShowPaneActionExecute(OutputTableDockingControl);
  if (Dmod) Dmod->ShowTable(UpdateTablesCaptionsAndFormats);
}

void TModelform::ShowOutputGraph(bool Warn) {
  OutputTable();
  // Whether the pane was showing must be noted before it is shown, since afterwards the answer is
  // always yes. A hidden pane gets its drawing from OnPaneShow, and one already showing gets it
  // below, so the graph is not drawn twice. Warn therefore matters only for a pane already
  // showing.
  const bool shown = OutputGraphDockingControl && OutputGraphDockingControl->Visible &&
                     OutputGraphDockingControl->InLayout;
  // Showing a hidden pane draws the graph already (see OnPaneShow).
  ShowPaneActionExecute(OutputGraphDockingControl);
  if (Dmod && shown) Dmod->ShowGraph(Warn);
}

// Does nothing before the panes exist or without a project document. The layout replaces the
// document's "Docking" node, so that the document holds one layout however often this is called.
void TModelform::CopyDockingLayoutToDocument() {
  if (!ProjectDockingManager || !ProjectXmlDoc.Root()) return;
  // Through the temporary layout file, as a layout is kept between
  // sessions; when the file cannot be written the document's copy is made
  // directly.
  TXmlDocument layout;
  const std::string temp = LayoutFolder() + (TempModelDockingSchemeFile.empty()
                                                 ? std::string("TempModeldockingscheme.xml")
                                                 : TempModelDockingSchemeFile);
  // A failure at any of the three steps, the folder, the writing or the reading back, leads to the
  // direct copy, so the document still gets its layout.
  try {
    ForceDirectories(LayoutFolder());
    ProjectDockingManager->SaveLayoutToFile(temp);
    layout.LoadFromFile(temp);
  } catch (const Exception&) {
    ProjectDockingManager->SaveLayout(layout);
  }
  TXmlNode root = ProjectXmlDoc.Root();
  TXmlNode copy = root.NodeCopy(layout.Root());
  // On a first copy the search finds the new node itself, which stays where it was added.
  // Otherwise the new node moves in front of the old one before that is removed, which keeps the
  // place among the root's children; with the old one gone first there would be nothing to mark
  // it.
  if (TXmlNode old = root.NodeByName("Docking"); old && !(old == copy)) {
    root.MoveChildBefore(copy, old);
    root.NodeRemove(old);
  }
}

// A block without a form has a hint only when it is a link bar. For a block named "Comp" with ID
// "3" and the hint "Compressor", the result is "Comp  ID: 3" and, on the next line, "Class:
// Compressor". Missing name or ID fields leave their places empty.
std::string TModelform::ComponentHint(TZOLcomp* Block) const {
  if (!Block) return "";
  if (!Block->Compform) {
    if (Block->CompType() == ctLineLink) return "Linkbar: " + Block->Name();
    return "";
  }
  const TZOLcompform& f = *Block->Compform;
  const std::string name = f.CompName ? f.CompName->Text() : "";
  const std::string id = f.ID ? f.ID->Text() : "";
  return name + "  ID: " + id + "\r\n" + "Class: " + Block->Hint();
}

// Only asks the links of each block to repaint; no value is calculated here.
void TModelform::RefreshStationLabs() {
  for (TZOLcomp* b : DiagramBlocks())
    for (TZOLLink* l : b->Links())
      l->Invalidate();
}

bool TModelform::GenerateABCD(TCalcMode) {
  return true;
}

// Callers may go on only when this returns true. No ticked case passes as well as one, and from
// two on the user is told and the answer is false. Deleting changes the wording alone.
bool TModelform::OutputTableSingleCaseGuard(bool Deleting) {
  if (CheckedCaseCount() <= 1) return true;
  MessageDlg(Deleting ? "Please select a single case table for deleting records"
                      : "Please select a single case table for manipulating output tables",
             mtInformation, TMsgDlgButtons{mbOK}, 0);
  return false;
}

// The common way to run an options dialog. Only OK marks the project changed; any other result is
// handed back with nothing done, and a missing form counts as cancelled, so callers need test only
// for mrOk.
TModalResult TModelform::ShowOptionsForm(TFieldForm* Form, const std::string& FocusControlName) {
  if (!Form) return mrCancel;
  TCheckFld* tablesOn = OutpOptions ? OutpOptions->OutputToDbaseTablesActiveCheckFld : nullptr;
  // Taken before the dialog opens, because the dialog may change the check box. Comparing the two
  // states afterwards tells switching on from having been on, so the tables are not set up again
  // at each OK.
  const bool tablesWereOn = tablesOn && tablesOn->Checked();
  const TModalResult r =
      FocusControlName.empty() ? Form->ShowModal() : Form->ShowModalFocused(FocusControlName);
  if (r != mrOk) return r;
  SetChangeStatus(true, ctInput);
  // Case tables switched on: the focused case's tables are made ready.
  if (IsCase() && tablesOn && tablesOn->Checked() && !tablesWereOn) CaseTables.SetupCaseTable(true);
  return r;
}

// The units and the window's caption are renewed whatever the dialog returned, after a cancel too.
void TModelform::GeneralOptionsActionExecute() {
  ShowOptionsForm(GenOptions);
  ResetAllUnits();
  SetModelFormCaption(ProjectFileName);
}

// Without a flight conditions form of the expected class this returns mrCancel, the same as a
// dialog the user left.
TModalResult TModelform::EditFlightConditions(const std::string& FocusCompName) {
  auto* form = dynamic_cast<TFormFlyCon*>(FlightConditions);
  if (!form) return mrCancel;
  // The grid's delete confirmation is copied from the general options each time, so a change made
  // there counts from the next opening on.
  if (form->TransGrid && GenOptions)
    form->TransGrid->ConfirmDelete = GenOptions->ConfirmGridRowDel->Checked();
  return ShowOptionsForm(form, FocusCompName);
}

void TModelform::ProjectOptionsActionExecute() {
  if (ShowOptionsForm(ProjectOptions) == mrOk) SaveProjOptionsAndInit();
}

void TModelform::ListDockingPanelsActionExecute() {
  if (OnShowDockWindowList) OnShowDockWindowList(*ProjectDockingManager);
  // The list may have brought back panes that the case management setting hides.
  HideCaseMngmntWindows();
}

void TModelform::ConvergenceActionExecute() {
  TAction* action = ModelAction("ConvergenceAction");
  ModelProgressBox();
  if (!action || !ConvergenceForm) return;
  // The action's check mark is the state: it is flipped first, and the new value decides whether
  // the form is shown or hidden. The form receives the action before either happens.
  action->SetChecked(!action->Checked());
  ConvergenceForm->SetShowAction(action);
  if (action->Checked())
    ConvergenceForm->Show();
  else
    ConvergenceForm->Hide();
}

// Serves hints for the whole application, so most of its work is to leave other hints alone. The
// search climbs from the control to its parents and ends at the first block; if that block is not
// in this window's diagram, the text stays as it came.
void TModelform::ApplicationEvents1ShowHint(std::string& HintStr, bool&, TControl* HintControl) {
  // The block under the mouse, or the block a control under the mouse sits
  // on; only blocks of this window's diagram.
  for (TControl* c = HintControl; c; c = c->Parent())
    if (auto* block = dynamic_cast<TZOLcomp*>(c)) {
      if (block->Parent() == ModelBox) HintStr = ComponentHint(block);
      return;
    }
}

// Gives null both for an unknown name and before the list exists, so callers have to test the
// result unless they know the action was defined.
TAction* TModelform::ModelAction(const std::string& Name) const {
  return ModelActionList ? ModelActionList->FindAction(Name) : nullptr;
}

namespace {
// Declared ahead because CreateModelActions calls it, while its body follows further down.
void CreateModelMenu(TModelform& M);
} // namespace

// Fills the window's action list from one table of name, caption, shortcut and handler, then
// builds the menu, which finds the actions by these names. A renamed entry must be renamed there
// and in SetEditActionsForPane as well.
void TModelform::CreateModelActions() {
  // A second call leaves the existing list and menu as they are.
  if (ModelActionList) return;
  ModelActionList = new TActionList(this);
  ModelActionList->SetName("ModelActionList");
  using TDef = TFormActionDef<TModelform>;
  // Keeps a pointer to the window's member and not the pane itself, so the pane is looked up when
  // the action runs.
  const auto show = [](TDockPane* TModelform::*Pane) {
    return [Pane](TModelform& M) { M.ShowPaneActionExecute(M.*Pane); };
  };
  // The form is fetched when the action runs, so one created or replaced after this table was
  // built is still found. A form that is missing then ends as a cancel in ShowOptionsForm.
  const auto options = [](auto Form) {
    return [Form](TModelform& M) { M.ShowOptionsForm(Form(M)); };
  };
  // Only the mode is fixed here; the start time and progress box options are read at each run, so
  // the current settings apply.
  const auto series = [](TCalcMode Mode) {
    return [Mode](TModelform& M) {
      M.Transient_or_StStSeriesCalc(Mode, M.StartTimeDlgOption(), true, false,
                                    M.ProgressBoxOption());
    };
  };
  const TDef defs[] = {
      // options
      {"GeneralOptionsAction", "&General...", "",
       [](TModelform& M) { M.GeneralOptionsActionExecute(); }},
      {"ThermoDynOptionsAction", "Thermo&dynamic...", "",
       options([](TModelform& M) -> TFieldForm* { return M.ThermoDynOptionsForm(); })},
      {"IterOptionsAction", "&Iteration...", "",
       options([](TModelform& M) -> TFieldForm* { return M.IterOptions; })},
      {"TransOptionsAction", "&Transient/Series...", "",
       options([](TModelform& M) -> TFieldForm* { return M.TransOptions; })},
      {"OutputOptionsAction", "&Output...", "",
       options([](TModelform& M) -> TFieldForm* { return M.OutpOptions; })},
      {"ProjectOptionsAction", "&Project options...", "",
       [](TModelform& M) { M.ProjectOptionsActionExecute(); }},
      {"GraphOptionsAction", "G&raph...", "", nullptr},
      // layouts
      {"StdWindowLayoutAction", "Std &Window Layout", "",
       [](TModelform& M) { M.StdWindowLayoutActionExecute(); }},
      // The docking pack's customisation dialog has no headless counterpart.
      {"CustomizeLayoutAction", "&Customize Layout", "", nullptr},
      {"ListDockingPanelsAction", "List &Docking panels", "",
       [](TModelform& M) { M.ListDockingPanelsActionExecute(); }},
      {"SaveCustomLayoutAction", "&Save Custom Layout", "",
       [](TModelform& M) { M.SaveCustomLayoutActionExecute(); }},
      {"LoadCustomLayoutAction", "&Load Custom Layout", "",
       [](TModelform& M) { M.LoadCustomLayoutActionExecute(); }},
      {"UnhideAllTabsAction", "&Unhide all tabs", "",
       [](TModelform& M) { M.UnhideAllTabsActionExecute(); }},
      {"ShowModelPanelAction", "Show &Model panel", "",
       show(&TModelform::ModelWindowDockingControl)},
      {"ShowLogDataAction", "&Log data", "", show(&TModelform::LogDataDockingControl)},
      {"ShowModelNotesAction", "Model &Notes", "", show(&TModelform::ModelNotesaqDockingControl)},
      {"ShowReportEditorAction", "&Report Editor", "",
       show(&TModelform::ReportEditorDockingControl)},
      {"ShowDetailTreeAction", "Show &Detail Tree", "", nullptr},
      // reports and views
      {"ModelDataReportAction", "Model &Data Report", "",
       [](TModelform& M) { M.ModelDataReportClick(); }},
      {"StatesErrorsReportAction", "&States and Errors Report", "",
       [](TModelform& M) { M.ShowStatesandErrors(); }},
      {"OPReportAction", "Operating Point &Report", "",
       [](TModelform& M) {
         // An empty callback leaves the action without effect, as with the About action further
         // down.
         if (M.RunOutput.ShowOPReport) M.RunOutput.ShowOPReport();
       }},
      {"StStTableAction", "&Table", "", [](TModelform& M) { M.ShowOutputTable(true); }},
      {"StStGraphAction", "&Graph", "", [](TModelform& M) { M.ShowOutputGraph(true); }},
      {"TransTableAction", "&Table", "", [](TModelform& M) { M.ShowOutputTable(true); }},
      {"TransGraphAction", "&Graph", "", [](TModelform& M) { M.ShowOutputGraph(true); }},
      {"SaveNewTablesAction", "Save/&New tables", "",
       [](TModelform& M) {
         // The tables are updated only when the model passes its check in the current mode.
         if (M.Check_and_Prepare_Model(M.CalcMode, true, false))
           M.CaseTables.UpdateOutputTables(false);
       }},
      {"ConvergenceAction", "&Convergence", "",
       [](TModelform& M) { M.ConvergenceActionExecute(); }},
      {"AboutAction", "About", "",
       [](TModelform& M) {
         if (M.OnShowAbout) M.OnShowAbout();
       }},
      {"PrintAction", "&Print", "", [](TModelform& M) { PrintModelWindow(M); }},
      {"PrintSetupAction", "P&rint Settings...", "", [](TModelform&) { ModelPrinterSettings(); }},
      {"CloseAction", "&Close", "", [](TModelform& M) { M.Close(); }},
      // the diagram's components
      {"ComponentCutAction", "Cu&t", "Ctrl+X",
       [](TModelform& M) {
         // The copy has to come first, as the deletion removes the selected components it is taken
         // from.
         M.CopyToCompClipBoard();
         M.DeleteSelectedComps(true);
       }},
      {"ComponentCopyAction", "&Copy", "Ctrl+C", [](TModelform& M) { M.CopyToCompClipBoard(); }},
      {"ComponentDeleteAction", "&Delete", "", [](TModelform& M) { M.DeleteSelectedComps(true); }},
      {"ComponentPasteAction", "&Paste", "Ctrl+V",
       [](TModelform& M) { M.CopyFromCompClipBoard(); }},
      {"SelectAllAction", "Select &All", "Ctrl+A",
       [](TModelform& M) { M.SelectAllActionExecute(); }},
      // runs and the project file
      {"InitAction", "&Init", "", [](TModelform& M) { M.ModelInitButtonClick(); }},
      {"AmbientConditionsAction", "Ambient &Conditions", "",
       [](TModelform& M) { M.EditFlightConditions(); }},
      {"DesignAction", "&Design", "",
       [](TModelform& M) { M.CalcDesign("Design Point", true, false, false); }},
      {"SteadyStateAction", "&Steady State", "",
       [](TModelform& M) { M.CalcSteadyState(M.ProgressBoxOption(), true); }},
      {"StStSeriesAction", "St.St. Ser&ies", "", series(cmStStSeries)},
      {"TransientAction", "&Transient", "", series(cmTransient)},
      {"ResetODtoDPAction", "Reset OD to DP input", "",
       [](TModelform& M) { M.ResetODinputtoDP(true); }},
      {"SaveProjectAction", "&Save Project", "", [](TModelform& M) { M.SaveProject(false); }},
      {"SaveProjectAsAction", "Save Project &As...", "",
       [](TModelform& M) { M.SaveProject(true); }},
  };
  AddActions(ModelActionList, *this, defs);
  // Used without a test for null because the table above has just defined this action; renaming it
  // there without changing this line would break the start of the window.
  ModelAction("UnhideAllTabsAction")->SetHint("Unhide all docking tabs");
  CreateModelMenu(*this);
}

namespace {

// Runs after the action list is filled, since the items take their captions and shortcuts from the
// actions found by name. An action missing from the headings below has no place in this menu.
void CreateModelMenu(TModelform& M) {
  // The window's menu: every action of the list under the heading a user
  // looks for it.
  auto* menu = new TMainMenu(&M);
  menu->SetName("ModelMainMenu");
  M.Menu = menu;
  // Adds the new heading to its parent and hands it back, so that it can be filled at once or be
  // given headings of its own, as the reports menu is.
  const auto submenu = [&M](TMenuItem* Parent, const char* Caption) {
    auto* item = new TMenuItem(&M);
    item->SetCaption(Caption);
    Parent->Add(item);
    return item;
  };
  // Adds the items in the order given; an empty name stands for a separator line.
  const auto items = [&M](TMenuItem* Parent, std::initializer_list<const char*> Actions) {
    for (const char* name : Actions) {
      auto* item = new TMenuItem(&M);
      // The output list's actions live in a list of their own.
      if (*name) {
        // Names missing from the model's own list, such as "DropOutputTableAction" and
        // "ListInVisCompsAction", are searched among the window's components, so those actions
        // must exist before the menu is built. A name found nowhere gives an item with no action.
        TBasicAction* action = M.ModelAction(name);
        item->SetAction(action ? action : dynamic_cast<TBasicAction*>(M.FindComponent(name)));
      } else
        item->SetCaption("-");
      Parent->Add(item);
    }
  };
  TMenuItem* root = menu->Items();
  items(submenu(root, "&File"), {"SaveProjectAction", "SaveProjectAsAction", "", "PrintAction",
                                 "PrintSetupAction", "", "CloseAction"});
  items(submenu(root, "&Edit"),
        {"ComponentCutAction", "ComponentCopyAction", "ComponentDeleteAction",
         "ComponentPasteAction", "SelectAllAction"});
  items(submenu(root, "&Run"),
        {"InitAction", "AmbientConditionsAction", "", "DesignAction", "SteadyStateAction",
         "StStSeriesAction", "TransientAction", "", "ResetODtoDPAction", "SaveNewTablesAction",
         "DropOutputTableAction"});
  items(submenu(root, "&Options"),
        {"GeneralOptionsAction", "ThermoDynOptionsAction", "IterOptionsAction",
         "TransOptionsAction", "OutputOptionsAction", "ProjectOptionsAction",
         "GraphOptionsAction"});
  TMenuItem* view = submenu(root, "&View");
  items(view, {"StdWindowLayoutAction", "CustomizeLayoutAction", "ListDockingPanelsAction",
               "SaveCustomLayoutAction", "LoadCustomLayoutAction", "UnhideAllTabsAction", "",
               "ShowModelPanelAction", "ShowLogDataAction", "ShowModelNotesAction",
               "ShowReportEditorAction", "ShowDetailTreeAction", "ListInVisCompsAction", "",
               "ConvergenceAction"});
  // Kept in a variable because the two headings for steady-state and transient output are added
  // after its own three items and so stand below them.
  TMenuItem* reports = submenu(root, "Re&ports");
  items(reports, {"ModelDataReportAction", "StatesErrorsReportAction", "OPReportAction"});
  items(submenu(reports, "&Steady-State"), {"StStTableAction", "StStGraphAction"});
  items(submenu(reports, "&Transient"), {"TransTableAction", "TransGraphAction"});
  items(submenu(root, "&Help"), {"AboutAction"});
}

} // namespace
