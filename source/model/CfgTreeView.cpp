// What the project pane shows of the tree and what it offers: hints, images,
// the read-only colour, the case check boxes, clicks, the node actions with
// their captions, hints and keys and the rules that enable them, and the
// detail tree of the focused node's stored differences with its navigation
// to the form that holds a field.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/ActnList.h"
#include "platform/Docking.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectOptions.h"
#include "source/model/ProjectDoc.h"
#include "source/model/TreeEditLinks.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

namespace {

// A row of the table from which ConfigurationActions builds the form's TAction objects. The loop
// there gives a handler only to rows with a member function in Execute. A row holds nullptr where
// the call needs an argument or lies outside this table, as with ReadOnlyAction, and
// ConfigurationActions then looks such an action up by Name. An empty Key means no shortcut.
struct TActionDef {
  const char* Name;
  const char* Caption;
  const char* Key;
  const char* Hint;
  void (TModelform::*Execute)();
};

// The node actions in the order of the form resource.
const TActionDef ActionDefs[] = {
    {"AddConfig", "Add Con&fig", "Ctrl+Shift+O", "Add configuration to node",
     &TModelform::AddConfigExecute},
    {"AddCase", "Add C&ase", "Ctrl+Shift+A", "Add case to node", &TModelform::AddCaseExecute},
    {"RenameConfCaseAction", "Re&name Node", "F2", "", &TModelform::RenameConfCaseActionExecute},
    {"InitAction", "&Init", "F8", "Initialize model", nullptr},
    {"RunAction", "&Run", "F9", "Run simulation", nullptr},
    {"InsertChildCaseBeforeChildrenAction", "Insert Child Cas&e", "Ctrl+Shift+E",
     "Insert Child Case before children", &TModelform::InsertChildCaseBeforeChildrenActionExecute},
    {"InsertChildConfigBeforeChildrenAction", "Insert Child Confi&g", "Ctrl+Shift+G",
     "Insert Child Config before children",
     &TModelform::InsertChildConfigBeforeChildrenActionExecute},
    {"SaveNodeAction", "Save node", "Ctrl+Shift+S", "Save changes", nullptr},
    {"DeleteConfig", "&Delete Node", "Shift+Del", "Delete case or configuration",
     &TModelform::DeleteConfigExecute},
    {"CopyNodeAction", "&Copy Node", "Ctrl+Shift+C", "Copy Config/Case Node",
     &TModelform::CopyNodeActionExecute},
    {"PasteNodeAction", "&Paste Node", "Ctrl+Shift+V", "Paste Config/Case Node",
     &TModelform::PasteNodeActionExecute},
    {"MoveUpAction", "Move &Up", "Ctrl+Shift+U", "Move item up on same level",
     &TModelform::MoveUpActionExecute},
    {"MoveDownAction", "Move D&own", "Ctrl+Shift+D", "Move item down on same level",
     &TModelform::MoveDownActionExecute},
    {"CopyToParentAction", "Copy to Parent ", "Ctrl+Shift+P",
     "Copy model data to parent config/case", &TModelform::CopyToParentActionExecute},
    {"RevertToParentAction", "Revert to Parent", "Ctrl+Shift+R",
     "Set all model data equal to parent config/case (copy/inherit all from parent)",
     &TModelform::RevertToParentActionExecute},
    {"Case2ConfigAction", "Case to Configuration", "Ctrl+Shift+T", "",
     &TModelform::Case2ConfigActionExecute},
    {"RevertChangesAction", "Revert changes", "Ctrl+Shift+L", "",
     &TModelform::RevertChangesActionExecute},
    {"CopyComponentToParentAction", "Copy component to Parent", "Alt+C", "",
     &TModelform::CopyComponentToParentActionExecute},
    {"RevertComponentToParentAction", "Revert component to &Parent", "Alt+P", "",
     &TModelform::RevertComponentToParentActionExecute},
    {"MoveComponentToChildConfigsCasesAction", "Move component to child configs/cases", "", "",
     &TModelform::MoveComponentToChildConfigsCasesActionExecute},
    {"ReadOnlyAction", "Readonly", "", "Lock this case/config (disable writing data)", nullptr},
    {"RunModelsAction", "R&un Models", "F10", "", nullptr},
    {"AmbientConditionsAction", "Ambient &Conditions", "", "", nullptr},
    {"ResetAllCfgCaseSettingsAction", "Reset option sets", "", "",
     &TModelform::ResetAllCfgCaseSettingsActionExecute},
    {"RefreshDetailsAction", "Refresh detail tree", "F5", "",
     &TModelform::RefreshDetailsActionExecute},
};

// An item with a caption of its own: its action's changes (its enabled
// state) reach it, its caption stays, as an item whose caption differs from
// its action's is no longer tied to that caption.
class TOwnCaptionMenuItem : public TMenuItem {
public:
  // The constructor only stores the text. The item shows it once ActionChanged runs or the creator
  // sets the caption itself, as XmlTreeGetPopupMenu does.
  TOwnCaptionMenuItem(TComponent* AOwner, std::string Caption)
      : TMenuItem(AOwner), FOwnCaption(std::move(Caption)) {}
  // The base call has to come first: whatever it takes over from the action, the caption included,
  // is then overwritten with the item's own text.
  void ActionChanged(TBasicAction* Sender) override {
    TMenuItem::ActionChanged(Sender);
    SetCaption(FOwnCaption);
  }

private:
  std::string FOwnCaption;
};

// An empty node gives false before NodeByName is reached, so callers can pass the focused node
// without testing it.
bool HasChildNamed(TXmlNode n, const char* Name) {
  return n && n.NodeByName(Name);
}

} // namespace

// ---- the node actions --------------------------------------------------------------------

TActionList* TModelform::ConfigurationActions() {
  // The list is built on the first call and found by its component name on later ones, so the
  // actions exist once per form.
  if (auto* l = dynamic_cast<TActionList*>(FindComponent("ConfigurationActionManager"))) return l;
  auto* list = new TActionList(this);
  // The name must be set before the ConfigAction calls below. ConfigAction calls this method
  // again, and only the lookup by this name ends that recursion.
  list->SetName("ConfigurationActionManager");
  // A running edit of the tree ends before any node action runs.
  list->OnExecute = [this](TBasicAction*, bool& Handled) {
    XmlTree()->EndEditNode();
    // Handled stays false so that the action's own OnExecute still runs after the edit has ended.
    Handled = false;
  };
  list->OnUpdate = [this](TBasicAction*, bool& Handled) {
    ConfigurationActionManagerUpdate();
    Handled = false;
  };
  for (const TActionDef& d : ActionDefs) {
    auto* a = new TAction(this);
    a->SetName(d.Name);
    a->SetCaption(d.Caption);
    a->SetHint(d.Hint);
    // TextToShortCut sees only non-empty texts, so an action without a key keeps its default of no
    // shortcut.
    if (*d.Key) a->SetShortCut(TextToShortCut(d.Key));
    a->SetActionList(list);
    if (d.Execute) a->OnExecute = [this, f = d.Execute](TObject*) { (this->*f)(); };
  }
  // The action works as a toggle: the new state is the opposite of its present check mark, which
  // InitializeControlStates and ConfigurationActionManagerUpdate keep in step with the focused
  // node. A sender that is not a TAction gives false.
  ConfigAction("ReadOnlyAction")->OnExecute = [this](TObject* Sender) {
    auto* a = dynamic_cast<TAction*>(Sender);
    ReadOnlyActionExecute(a && !a->Checked());
  };
  ConfigAction("SaveNodeAction")->OnExecute = [this](TObject*) { SaveNodeData(); };
  ConfigAction("InitAction")->OnExecute = [this](TObject*) { ModelInitButtonClick(); };
  ConfigAction("AmbientConditionsAction")->OnExecute = [this](TObject*) { EditFlightConditions(); };
  // As the menu's runs: the start time is asked for and the progress shown
  // only where the options say so.
  ConfigAction("RunAction")->OnExecute = [this](TObject*) {
    RunSimulationExecute(StartTimeDlgOption(), true, false, ProgressBoxOption());
  };
  return list;
}

// Builds the list first if need be, then searches the form's components. A name without a TAction
// gives nullptr, and callers such as InitializeControlStates use the result untested, so the names
// they pass must match the Name column of ActionDefs.
TAction* TModelform::ConfigAction(const std::string& Name) {
  ConfigurationActions();
  return dynamic_cast<TAction*>(FindComponent(Name));
}

std::vector<TAction*> TModelform::TreeToolBarActions() {
  // The node actions in the form resource's order; refreshing the detail
  // tree belongs to the "Details" pane (F5).
  std::vector<TAction*> out;
  // The name is wrapped in a std::string because comparing two const char* values would compare
  // addresses, not text.
  for (const TActionDef& d : ActionDefs)
    if (std::string(d.Name) != "RefreshDetailsAction") out.push_back(ConfigAction(d.Name));
  return out;
}

TPopupMenu* TModelform::XmlTreeGetPopupMenu(int32_t Column) {
  // Only the first column has a menu. It is created on first use, owned by the form and found
  // again by name.
  if (Column != 0) return nullptr;
  if (auto* m = dynamic_cast<TPopupMenu*>(FindComponent("TreePopupMenu"))) return m;
  auto* menu = new TPopupMenu(this);
  menu->SetName("TreePopupMenu");
  // Each pair is an action name and an optional caption of its own. A null name makes a separator,
  // a null caption leaves the action's text in place. AddConfig, for example, reads "Add
  // Con&figuration" here but "Add Con&fig" elsewhere.
  const std::pair<const char*, const char*> items[] = {
      {"AddConfig", "Add Con&figuration"},
      {"AddCase", nullptr},
      {"Case2ConfigAction", nullptr},
      {nullptr, nullptr},
      {"RunAction", nullptr},
      {nullptr, nullptr},
      {"CopyNodeAction", nullptr},
      {"PasteNodeAction", nullptr},
      {"DeleteConfig", nullptr},
      {"CopyToParentAction", nullptr},
      {"RevertToParentAction", nullptr},
      {"InsertChildConfigBeforeChildrenAction", nullptr},
      {"InsertChildCaseBeforeChildrenAction", nullptr},
      {nullptr, nullptr},
      {"SaveNodeAction", nullptr},
      {"RevertChangesAction", nullptr},
      {"RenameConfCaseAction", nullptr},
      {"ReadOnlyAction", nullptr},
      {nullptr, nullptr},
      {"MoveUpAction", nullptr},
      {"MoveDownAction", nullptr}};
  for (const auto& [action, caption] : items) {
    TMenuItem* item = caption ? new TOwnCaptionMenuItem(menu, caption) : new TMenuItem(menu);
    if (action)
      item->SetAction(ConfigAction(action));
    else
      item->SetCaption("-");
    if (caption) item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  // The menu shows no key texts.
  menu->OnPopup = [menu](TObject*) {
    // Repeated at every popup, not done once at creation, because an item tied to an action can
    // take over the action's shortcut again when that action changes.
    for (int i = 0; i < menu->Items()->Count(); ++i)
      menu->Items()->Items(i)->SetShortCut(scNone);
  };
  return menu;
}

// Derives the state of the node actions from three things: the kind of the focused node, the kind
// of its parent and the blocks selected in the diagram. It has to run again after any of them
// changes.
void TModelform::InitializeControlStates() {
  // While a node is being deleted the states stay as the last call left them, and the focused node
  // is not read.
  if (DeletingNode) return;
  auto set = [this](const char* name, bool on) { ConfigAction(name)->SetEnabled(on); };
  TXmlNode node = GetFocusedXmlNode();
  const TCfgType k = XmlNodeCfgType(node);
  // The parent is asked for only when there is a focused node; otherwise its kind counts as
  // ctCfgNone.
  const TCfgType kp = node ? XmlNodeCfgType(node.Parent()) : ctCfgNone;
  // The three flags overlap on purpose. The base configuration sets cfg and anyCfg but not
  // cfgOrCase, so it can receive children and be saved, yet not be deleted, copied, moved or
  // renamed. A case sets cfgOrCase and anyCfg but not cfg, so it can receive a case but no
  // configuration.
  const bool cfg = k == ctCfgBaseCfg || k == ctCfgConfig;
  const bool cfgOrCase = k == ctCfgConfig || k == ctCfgCase;
  const bool anyCfg = cfg || k == ctCfgCase;
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  const bool oneBlock = selected.size() == 1;
  // The count is tested first because front() on an empty vector is undefined.
  const bool blockHasParent = oneBlock && CompHasParentZOLcomponent(selected.front());
  // The options form or its check box may not exist yet; the option then counts as switched off.
  const bool copyToParentOption = EnvOptionsForm && EnvOptionsForm->AllowCopyToParenTCheckFld &&
                                  EnvOptionsForm->AllowCopyToParenTCheckFld->Checked();
  // Lets CopyToParentAction go from a case to a parent of another kind. Without it, a case under a
  // case, a configuration under a configuration and a configuration under the base configuration
  // qualify, but a case under a configuration does not.
  const bool copyCaseToConfig = EnvOptionsForm &&
                                EnvOptionsForm->AllowCopyCaseToConfigParenTCheckFld &&
                                EnvOptionsForm->AllowCopyCaseToConfigParenTCheckFld->Checked();

  set("AddConfig", cfg);
  set("AddCase", anyCfg);
  for (const char* name :
       {"DeleteConfig", "CopyNodeAction", "MoveUpAction", "MoveDownAction", "RenameConfCaseAction"})
    set(name, cfgOrCase);
  set("PasteNodeAction", node && CopyOfXmlNode);
  set("SaveNodeAction", anyCfg);
  set("InitAction", anyCfg);
  set("AmbientConditionsAction", anyCfg);
  set("InsertChildConfigBeforeChildrenAction", cfg);
  set("InsertChildCaseBeforeChildrenAction", node && !HasChildNamed(node, "Config"));
  set("RunAction", k == ctCfgCase);
  set("Case2ConfigAction", k == ctCfgCase && (kp == ctCfgBaseCfg || kp == ctCfgConfig));
  set("RevertToParentAction", cfgOrCase);
  // With the option off, the two copy-to-parent actions disappear altogether, where the other
  // rules merely disable an action.
  ConfigAction("CopyToParentAction")->SetVisible(copyToParentOption);
  ConfigAction("CopyComponentToParentAction")->SetVisible(copyToParentOption);
  set("CopyComponentToParentAction", copyToParentOption && cfgOrCase && oneBlock);
  set("RevertComponentToParentAction", cfgOrCase && oneBlock && blockHasParent);
  set("MoveComponentToChildConfigsCasesAction",
      oneBlock && !blockHasParent &&
          (HasChildNamed(node, "Case") || HasChildNamed(node, "Config")));
  set("CopyToParentAction",
      copyToParentOption && cfgOrCase && k != ctCfgBaseCfg &&
          (kp == k || (k == ctCfgConfig && kp == ctCfgBaseCfg) || copyCaseToConfig));
  set("RunModelsAction", k == ctCfgCase || HasChildNamed(node, "Case"));
  ConfigAction("ReadOnlyAction")->SetChecked(FocusedCfgXMLReadOnly());
  // The diagram is a configuration's or a case's.
  if (ModelWindowDockingControl && ModelWindowDockingControl->Content)
    ModelWindowDockingControl->Content->SetEnabled(anyCfg);
  // The caption names the focused case.
  SetModelFormCaption(ProjectFileName);
}

// Runs from the action list's OnUpdate. It covers the states that depend on the diagram selection
// and the component clipboard, which can change without the focused node changing.
void TModelform::ConfigurationActionManagerUpdate() {
  const bool selected = StretchHandle1 && StretchHandle1->Attached();
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TCustomAction*>(Components(i))) {
      // The actions are found by their exact caption among all components of the form. "&Copy
      // Node" and "&Paste Node" do not match, so the node actions keep the states set by
      // InitializeControlStates. Changing the caption of a "&Copy" or "&Paste" action would take
      // it out of this update.
      if (a->Caption() == "&Copy")
        a->SetEnabled(selected);
      else if (a->Caption() == "&Paste")
        a->SetEnabled(!CompClipboard.empty());
    }
  ConfigAction("ReadOnlyAction")->SetChecked(FocusedCfgXMLReadOnly());
}

void TModelform::XmlTreeEnter() {
  // ConfigurationActionManagerUpdate reads this handle to decide whether "&Copy" is enabled, so
  // entering the tree also affects that action.
  if (StretchHandle1) StretchHandle1->Detach();
}

// ---- what the tree shows -----------------------------------------------------------------

std::string TModelform::XmlTreeGetHint(TXmlTreeNode* Node, int32_t Column) {
  if (!Node || !Node->Element || Column != 0) return "";
  return Node->Element.ReadString("Description", "");
}

int32_t TModelform::XmlTreeGetImageIndex(TXmlTreeNode* Node, int32_t Column, bool Expanded) {
  // An index of -1 means no image. Other columns, nodes without an element and kinds not listed
  // below get it.
  if (!Node || !Node->Element || Column != 0) return -1;
  switch (StrToCfgType(Node->Element.Name())) {
  case ctCfgProject:
    return Expanded ? 15 : 14;
  case ctCfgOptions:
    return 32;
  case ctCfgBaseCfg:
  case ctCfgConfig:
    return 1;
  case ctCfgCase:
    return 2;
  default:
    return -1;
  }
}

TColor TModelform::XmlTreeTextColor(TXmlTreeNode* Node) {
  // The && binds tighter than the conditional, so a null node takes the plain window text colour
  // without its element being read.
  return Node && CfgXMLReadOnly(Node->Element) ? RGB(0, 0, 255) : clWindowText;
}

bool TModelform::XmlTreeChecking(TXmlTreeNode* Node, bool NewChecked) {
  TProjectTree* tree = XmlTree();
  // The focused node's own box cannot be changed. Returning false refuses the change and leaves
  // Checked as it was.
  if (!Node || !Node->HasCheckBox || Node == tree->FocusedNode) return false;
  // Stored before SetupCaseTable runs, which would otherwise work while the node still held the
  // old state.
  Node->Checked = NewChecked;
  if (IsCase()) CaseTables.SetupCaseTable(true);
  return true;
}

void TModelform::XmlTreeClick(TXmlTreeNode* Node, int32_t Column) {
  if (!Node || !Node->Element) return;
  // The options node opens its dialog and returns, so this click does not move the focus from the
  // node that had it.
  if (StrToCfgType(Node->Element.Name()) == ctCfgOptions) {
    ProjectOptionsActionExecute();
    return;
  }
  TProjectTree* tree = XmlTree();
  if (tree->FocusedNode != Node) FocusXmlTreeNode(Node, Column);
  // The focus is tested again because FocusXmlTreeNode may not have moved it; the cell is edited
  // only if the clicked node really has it.
  if (Column == 1 && Node->EditKind1 != 0 && Node == tree->FocusedNode) {
    // Raised before EditCell so that code run by the start of the edit already finds it set.
    ModeEditRequested = true;
    tree->EditCell(this, Node, 1);
  }
}

int32_t TModelform::ModeColumnWidth() {
  // Nothing is drawn on this bitmap; it only supplies a canvas to measure text with. The added
  // "WW" leaves room beside the longest name.
  TBitmap measure(1, 1);
  int32_t widest = 0;
  for (const char* name : CaseTypeNames)
    widest = std::max(widest, measure.Canvas()->TextWidth(std::string(name) + "WW"));
  return widest;
}

// ---- the detail tree ---------------------------------------------------------------------

void TModelform::RegenerateDetailXmlTree() {
  // Cleared before the node is tested, so focusing a node that is neither configuration nor case
  // leaves an empty list, not the previous node's details.
  DetailTreeNodes.clear();
  TXmlNode node = GetFocusedXmlNode();
  if (!IsCfgOrCaseXmlNode(node)) return;
  // Depth first, child nodes of the tree left out: they have trees of their own.
  struct TOpen {
    TXmlNode E;
    std::string Path;
    int32_t Level;
  };
  // An explicit stack takes the place of recursion. Siblings are pushed in reverse because the
  // last one pushed is taken first: for A and B, B goes in before A, so A and its whole subtree
  // are listed before B.
  std::vector<TOpen> open;
  const std::vector<TXmlNode> top = node.Children();
  for (auto it = top.rbegin(); it != top.rend(); ++it)
    if (!IsCfgOrCaseXmlNode(*it)) open.push_back({*it, it->Name(), 0});
  while (!open.empty()) {
    // Copied, not referenced, because pop_back destroys the entry and the pushes below may move
    // the vector's storage.
    TOpen o = open.back();
    open.pop_back();
    TDetailTreeNode d;
    d.Text = o.E.HasAttribute("ID") ? o.E.Name() + " " + o.E.AttributeByName("ID") : o.E.Name();
    // Only an element without child nodes shows a value; a parent's row serves as a heading.
    d.Value = o.E.NodeCount() == 0 ? o.E.Value() : std::string();
    d.Path = o.Path;
    d.Level = o.Level;
    DetailTreeNodes.push_back(d);
    const std::vector<TXmlNode> kids = o.E.Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      // Path steps carry the ID after a colon, unlike the displayed text, which uses a space. A
      // field could get "Components/TZOLcomp:7/CompForm/INumFld:12", the form that
      // OpenFieldByXmlPath takes apart again. Top-level steps consist of the name alone.
      std::string step = it->Name();
      if (it->HasAttribute("ID")) step += ":" + it->AttributeByName("ID");
      open.push_back({*it, o.Path + "/" + step, o.Level + 1});
    }
  }
}

void TModelform::RefreshDetailsActionExecute() {
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  // A false result from CheckConfigSave ends the refresh before the element is reduced or the list
  // rebuilt.
  if (!focused || !CheckConfigSave(focused)) return;
  // Has to come before the list is rebuilt, as RegenerateDetailXmlTree reads the element's
  // children as they are at that moment.
  ReduceToDifferences(focused->Element);
  RegenerateDetailXmlTree();
}

void TModelform::DetailXmlTreeDblClick(int32_t Index) {
  // The row index is the position in DetailTreeNodes, so the view must show the entries in that
  // order. An index out of range, such as -1 for no row, is ignored.
  if (Index >= 0 && Index < static_cast<int32_t>(DetailTreeNodes.size()))
    OpenFieldByXmlPath(DetailTreeNodes[static_cast<size_t>(Index)].Path);
}

void TModelform::DetailXmlTreeClick() {
  if (!IsCase() && !IsConfig()) return;
  if (StretchHandle1) StretchHandle1->Detach();
  // Emptying the component clipboard also disables "&Paste" at the next action update.
  ClearCompClipboard();
}

bool TModelform::OpenFieldByXmlPath(const std::string& Path) {
  // Steps "Name" or "Name:ID".
  std::vector<std::pair<std::string, std::string>> steps;
  size_t from = 0;
  // The <= lets an empty path through for one pass, whose empty step is dropped. After the last
  // step, to equals the size and from becomes size + 1, which ends the loop.
  // "Options/GenOptions/INumFld:5" gives three steps, the last being INumFld with ID 5.
  while (from <= Path.size()) {
    size_t to = Path.find('/', from);
    if (to == std::string::npos) to = Path.size();
    const std::string step = Path.substr(from, to - from);
    const size_t colon = step.find(':');
    if (!step.empty())
      steps.emplace_back(step.substr(0, colon),
                         colon == std::string::npos ? "" : step.substr(colon + 1));
    from = to + 1;
  }
  // Gives the field ID at step i, or an empty string if the path ends earlier or that step is no
  // INumFld. A path that stops at a form therefore still opens it, without a particular field.
  auto fieldAt = [&](size_t i) {
    return i < steps.size() && steps[i].first == "INumFld" ? steps[i].second : std::string();
  };
  auto open = [this](TFieldForm* form, const std::string& field) {
    if (!form) return false;
    LastOpenedFieldForm = form;
    LastOpenedFieldID = field;
    // If the field is not found as a window control, the form is still shown, with its active
    // control unchanged.
    if (auto* f = dynamic_cast<TWinControl*>(form->FindNumFld(field))) form->SetActiveControl(f);
    form->Show();
    return true;
  };
  if (steps.empty()) return false;
  // The field step sits at a different depth in each branch: index 1 here, 2 under Options and 3
  // under Components.
  if (steps[0].first == "AmbConditions")
    return open(dynamic_cast<TFieldForm*>(FlightConditions), fieldAt(1));
  if (steps[0].first == "Options" && steps.size() > 1) {
    if (steps[1].first == "ModelNotes") {
      // Set before the pane is shown, so that code run by showing it can already see the request.
      ModelNotesPaneRequested = true;
      ShowPaneActionExecute(ModelNotesaqDockingControl);
      return true;
    }
    // Filled on each call so that it holds the current form pointers. If the matching form is
    // null, open returns false.
    const std::pair<const char*, TFieldForm*> forms[] = {
        {"GenOptions", GenOptions},
        {"IterOptions", IterOptions},
        {"ThermoDynOptions", ThermoDynOptionsForm()},
        {"TransOptions", TransOptions},
        {"OutpOptions", OutpOptions}};
    for (const auto& [name, form] : forms)
      if (steps[1].first == name) return open(form, fieldAt(2));
    return false;
  }
  // The size test guards the reads of steps 1 and 2. A path ending at the TZOLcomp step does not
  // match and falls through to false.
  if (steps[0].first == "Components" && steps.size() > 2 && steps[1].first == "TZOLcomp" &&
      steps[2].first == "CompForm") {
    TZOLcompform* form = FindZOLcompform(steps[1].second);
    if (!form) return false;
    // This branch does not use the open helper: the form found here is recorded and proves the
    // component has one, while OpenEditComp does the opening from the component and field IDs.
    LastOpenedFieldForm = dynamic_cast<TFieldForm*>(form);
    LastOpenedFieldID = fieldAt(3);
    OpenEditComp(steps[1].second, LastOpenedFieldID);
    return true;
  }
  return false;
}
