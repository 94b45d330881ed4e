/*
 * Builds the tree of configurations and cases from the project's XML document and moves model data
 * between its nodes and the forms. Focusing a node first settles unsaved changes of the node being
 * left, then reads the configurations from the root down to the new one, so a node needs to hold
 * just its differences. Saving runs the other way: the model is written to the focused element,
 * which is then reduced against its parent configuration. Field changes can also be carried into
 * child configurations, read-only nodes refuse stores, and the case type follows from the focused
 * element. The flags LoadingCfgCase and LoadingProject keep a read from being treated as a user's
 * edit.
 */
#include "source/model/CfgTree.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "platform/Dialogs.h"
#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/controls/CaseCtrlForm.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/maps/MapControlFrame.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/ProjectDoc.h"
#include "source/model/TreeEditLinks.h"
#include "source/output/OutputOptions.h"
#include "vcl/TimeSeriesGrid.h"

ZOL_REGISTER_CLASS(TProjectTree, TComponent)

namespace {

// Option fields with this XML tag get no handler in HookOptionFormFields, so a change to them does
// not reach child configurations that way.
constexpr int32_t NoPropagationTagXML = 101;
// Resolved inside one configuration's element. CfgXMLReadOnly reads the "Value" element below it,
// and ReadOnlyActionExecute writes the field under the same Options/GenOptions parent.
const char* const ReadOnlyFieldPath = "/Options/GenOptions/INumFld:ReadOnlyCheckFld";

// Direct children only; callers that need deeper levels recurse themselves. The list is collected
// up front, so a caller may remove elements inside a child while it walks the list.
std::vector<TXmlNode> CfgChildren(TXmlNode n) {
  std::vector<TXmlNode> out;
  if (!n) return out;
  for (TXmlNode c : n.Children())
    if (IsCfgOrCaseXmlNode(c)) out.push_back(c);
  return out;
}

// Taking the field as a member pointer keeps both null tests in one place: a missing form or a
// missing field reads as unchecked.
bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

// Some element below n carries "NoMND".
bool HoldsNoMND(TXmlNode n) {
  // The attribute's presence counts, whatever its value. Node n itself is not tested, which is why
  // ReduceToDifferences checks the element's own mark separately.
  for (TXmlNode c : n.Children())
    if (c.HasAttribute("NoMND") || HoldsNoMND(c)) return true;
  return false;
}

// Depth first, in tree order, without recursion.
void CollectNodes(TXmlTreeNode* n, std::vector<TXmlTreeNode*>& out) {
  if (!n) return;
  std::vector<TXmlTreeNode*> open{n};
  while (!open.empty()) {
    TXmlTreeNode* t = open.back();
    open.pop_back();
    out.push_back(t);
    // Children go on the stack in reverse so that the first one is popped first. With children A
    // and B, and A1 below A, the output is n, A, A1, B.
    for (auto c = t->Children.rbegin(); c != t->Children.rend(); ++c)
      open.push_back(c->get());
  }
}

} // namespace

// ---- the tree model ------------------------------------------------------------------------

int32_t TXmlTreeNode::Index() const {
  // Zero-based position among the siblings in the tree, not in the XML element, which may have
  // other children. The top node gives 0.
  if (!Parent) return 0;
  for (size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this) return static_cast<int32_t>(i);
  return 0;
}

// Drops the raw pointers into the tree as well as the nodes themselves. An open edit link is moved
// to FRetiredLink, which keeps the object alive past this call. FBuilds goes up at each clearing,
// so a changed count means that node pointers taken earlier are no longer valid.
void TProjectTree::Clear() {
  // The nodes go: so does an edit of one of them.
  if (EditLink) FRetiredLink = std::move(EditLink);
  EditNode = nullptr;
  EditColumn = -1;
  FocusedNode = nullptr;
  FTop.reset();
  ++FBuilds;
}

std::vector<TXmlTreeNode*> TProjectTree::AllNodes() const {
  std::vector<TXmlTreeNode*> out;
  CollectNodes(FTop.get(), out);
  return out;
}

// Compares XML elements, not tree nodes, so an element still finds its node after Rebuild has made
// all nodes anew. The result is null for an empty element or one the tree does not show. The
// search is linear over the whole tree.
TXmlTreeNode* TProjectTree::NodeOf(TXmlNode Element) const {
  if (!Element) return nullptr;
  for (TXmlTreeNode* n : AllNodes())
    if (n->Element == Element) return n;
  return nullptr;
}

void TProjectTree::Rebuild(TModelform* Model) {
  // The focus is remembered by its XML element because Clear frees the node. The last line looks
  // up the new node for it; if the element no longer has one, nothing is focused.
  const TXmlNode focused = FocusedNode ? FocusedNode->Element : TXmlNode();
  Clear();
  TXmlNode root = Model->ProjectXmlDoc.Root();
  if (!root) return;
  FTop = std::make_unique<TXmlTreeNode>();
  FTop->Element = root;
  // Built without recursion: the depth of the tree is the document's.
  std::vector<TXmlTreeNode*> open{FTop.get()};
  while (!open.empty()) {
    TXmlTreeNode* node = open.back();
    open.pop_back();
    TXmlNode e = node->Element;
    node->Col1Value = e.AttributeByName("Mode");
    const std::string name = e.Name();
    // The name column can be edited just for a Case or Config that already has an ID. Other
    // elements keep the default edit kind and no Col0Value; their text comes from XmlTreeGetText.
    if ((name == "Case" || name == "Config") && e.HasAttribute("ID")) {
      node->Col0Value = e.AttributeByName("ID");
      node->EditKind0 = 1;
    }
    node->HasCheckBox = name == "Case";
    node->EditKind1 = name == "Case" ? 2 : 0;
    // A child rejected here is dropped with everything below it, so a Case nested in an element
    // the tree does not list would not appear.
    for (TXmlNode c : e.Children())
      if (Model->IsProjectTreeXmlNode(c)) {
        auto child = std::make_unique<TXmlTreeNode>();
        child->Element = c;
        child->Parent = node;
        // The raw pointer is pushed before the unique_ptr is moved into Children. It stays valid
        // afterwards because the move passes on ownership and leaves the node where it is.
        open.push_back(child.get());
        node->Children.push_back(std::move(child));
      }
  }
  FocusedNode = NodeOf(focused);
}

// Finds the tree by its component name or creates it on first use. GetFocusedXmlNode looks it up
// by the same name, so the two strings must stay equal.
TProjectTree* TModelform::XmlTree() {
  if (auto* t = dynamic_cast<TProjectTree*>(FindComponent("ProjectXmlTree"))) return t;
  auto* t = NewComponent<TProjectTree>(this);
  t->SetName("ProjectXmlTree");
  // The tree belongs to this form: the width is measured only if it is read.
  t->ColumnWidths.MeasureMode = [this] { return ModeColumnWidth(); };
  return t;
}

void TModelform::RegenerateXmlTree() {
  XmlTree()->Rebuild(this);
}

// The root counts only as "Project", and "Options" only directly below the root: its parent then
// has no parent itself. The Options element inside a Config or Case is therefore left out of the
// tree.
bool TModelform::IsProjectTreeXmlNode(TXmlNode Node) const {
  if (!Node) return false;
  const std::string n = Node.Name();
  TXmlNode parent = Node.Parent();
  if (!parent) return n == "Project";
  if (n == "Options") return !parent.Parent();
  return n == "BaseCfg" || n == "ReferenceModel" || n == "Config" || n == "Case";
}

// A null FromNode searches the whole tree. A blank AnAttr matches on the element name alone, as
// BaseCfgXmlTreeNode uses it. The first match in tree order wins, and FromNode itself can be that
// match.
TXmlTreeNode* TModelform::FindXmlTreeNode(TXmlTreeNode* FromNode, const std::string& Aname,
                                          const std::string& AnAttr, const std::string& AnAttrval) {
  std::vector<TXmlTreeNode*> nodes;
  CollectNodes(FromNode ? FromNode : XmlTree()->Top(), nodes);
  for (TXmlTreeNode* n : nodes) {
    if (n->Element.Name() != Aname) continue;
    if (Trim(AnAttr).empty() || n->Element.AttributeByName(AnAttr) == AnAttrval) return n;
  }
  return nullptr;
}

TXmlTreeNode* TModelform::BaseCfgXmlTreeNode() {
  if (TXmlTreeNode* n = FindXmlTreeNode(nullptr, "BaseCfg", "", "")) return n;
  return FindXmlTreeNode(nullptr, "ReferenceModel", "", "");
}

std::string TModelform::TreeNodeIndexText(const TXmlTreeNode* Node) const {
  std::string text;
  AppendTreeNodeIndex(Node, text, ".");
  return text;
}

// Builds the number from the top down by recursing to the parent first. A base configuration
// writes "1" and ends the recursion, whatever its position. Its third child has Index 2 and
// becomes "1.3", and that node's first child becomes "1.3.1". The top node and nodes of other
// types add nothing.
void TModelform::AppendTreeNodeIndex(const TXmlTreeNode* Node, std::string& Out,
                                     const char* Separator) const {
  if (!Node || !Node->Parent) return;
  const TCfgType t = XmlNodeCfgType(Node->Element);
  if (t == ctCfgBaseCfg) {
    Out += '1';
    return;
  }
  if (t != ctCfgConfig && t != ctCfgCase) return;
  // The separator is added only if the parent wrote something, so a node below the unnumbered top
  // node gets a plain number without a leading dot. The buffer below has room for any 32-bit
  // number, sign included.
  const size_t before = Out.size();
  AppendTreeNodeIndex(Node->Parent, Out, Separator);
  if (Out.size() > before) Out += Separator;
  char digits[16];
  Out.append(digits, std::to_chars(digits, digits + sizeof digits, Node->Index() + 1).ptr);
}

// Text for a tree cell: column 1 gives the mode, any other column the name. The name comes from
// the project options for the top node, then from the ID, then from the default base name, and
// last from the element name.
std::string TModelform::XmlTreeGetText(TXmlTreeNode* Node, int32_t Column) {
  if (!Node || !Node->Element) return "";
  TXmlNode e = Node->Element;
  if (Column == 1) return e.AttributeByName("Mode");
  std::string text;
  if (!Node->Parent) {
    // The project's name, as the project options store it.
    text = Trim(e.FindNode("Options")
                    .NodeByAttribute("INumFld", "ID", "ProjectNameStringFld")
                    .ReadString("Value", ""));
    if (text.empty()) text = "<Unnamed>";
  } else if (e.HasAttribute("ID")) {
    text = e.AttributeByName("ID");
  } else if (XmlNodeIsRefModel(e)) {
    // Asking for the text changes the document here: a reference model without an ID receives the
    // default one. The next call then takes the ID branch above.
    e.SetAttribute("ID", BaseCfgName);
    text = BaseCfgName;
  } else {
    text = e.Name();
  }
  // The top node has an empty index, so the project name is shown without a number even when
  // numbering is on. A numbered node reads like "1.2 Name".
  const std::string index = TreeNodeIndexText(Node);
  if (ProjectTreeOptions.ShowNodeIndex && !index.empty()) text = index + " " + text;
  return text;
}

// Moves the focus to Node and loads it. The result is false if the old node keeps the focus, and
// also if the focus moved but the load or its checks failed.
bool TModelform::FocusXmlTreeNode(TXmlTreeNode* Node, int32_t Column) {
  TProjectTree* tree = XmlTree();
  if (!Node || !Node->Parent) return false; // the top node is never focused
  TXmlTreeNode* old = tree->FocusedNode;
  // An open component form keeps the node: its values belong to it.
  if (old && old != Node && !NoComponentFormOpen()) return false;
  // While a load or an insertion is running, or reloading is inhibited, the focus moves without
  // asking about changes.
  if (old != Node && !InhibitModelReload && !LoadingProject && !LoadingCfgCase &&
      !InsertingConfig_or_Case) {
    tree->CancelEditNode();
    // The mark of the old case is taken off before the save check and put back if the user cancels
    // or the store is refused, since the old node then stays focused.
    if (old && old->HasCheckBox) old->Checked = false;
    if (!CheckConfigSave(old)) {
      if (old && old->HasCheckBox) old->Checked = true;
      return false;
    }
  }
  // The focus may change only after CheckConfigSave: SaveNodeData writes to the focused element,
  // so moving it earlier would store the old node's values in the new node. It must also change
  // before the load, whose checks ask for the focused element's type.
  tree->FocusedNode = Node;
  // With reloading inhibited or a node being deleted, only the focus moves. True then means that
  // the focus changed, not that anything was read.
  if (InhibitModelReload || DeletingNode) return true;
  if (Node->HasCheckBox) Node->Checked = true;
  // The last argument forces a reload, so focusing the node that was loaded last reads it again
  // and does not take the early exit in LoadModelDataFromTreeNode.
  const bool loaded = LoadTreeNode(Node, Column, "", {}, true);
  // The node actions follow the node the window now shows.
  InitializeControlStates();
  return loaded;
}

// Answers whether ANode may be left. Without changes, or for a node that is no configuration or
// case, it says yes at once. AutoSave stores any type without a question, then the options for
// configurations and for cases apply, and only after these is the user asked. Cancel gives false
// and leaves Modified set, so the question comes again next time.
bool TModelform::CheckConfigSave(TXmlTreeNode* ANode) {
  if (!ANode || !ANode->Element || !Modified) return true;
  TXmlNode e = ANode->Element;
  const TCfgType t = XmlNodeCfgType(e);
  if (t == ctCfgProject || t == ctCfgNone) return true; // the options node
  auto store = [&] {
    const bool ok = SaveNodeData();
    Modified = false;
    return ok;
  };
  if (AutoSave) {
    store();
    return true;
  }
  if (((t == ctCfgBaseCfg || t == ctCfgConfig) && ProjectTreeOptions.AutoCfgSave) ||
      (t == ctCfgCase && ProjectTreeOptions.AutoCaseSave)) {
    store();
    return true;
  }
  const std::string id =
      e.HasAttribute("ID") ? " \"" + e.AttributeByName("ID") + "\"" : std::string();
  // Headless answer Cancel: neither overwrites the node nor drops the changes.
  const int r = MessageDlg(Format("Save %s%s changes?", {CfgTypeToStr(t), id}), mtConfirmation,
                           TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0, mbCancel);
  if (r == mrYes) return store();
  if (r == mrNo) {
    Modified = false;
    return true;
  }
  return false;
}

// The focused node's own mark is neither set nor cleared here.
void TModelform::UncheckOtherCases() {
  TProjectTree* tree = XmlTree();
  for (TXmlTreeNode* n : tree->AllNodes())
    if (n->HasCheckBox && n != tree->FocusedNode) n->Checked = false;
}

// ---- loading and storing nodes ---------------------------------------------------------

namespace {

// A map frame can sit at any depth of the form, so the search follows component ownership all the
// way down.
void ClearMapsOf(TComponent* C) {
  for (int i = 0; i < C->ComponentCount(); ++i) {
    if (auto* frame = dynamic_cast<TMapControlFrame*>(C->Components(i))) frame->ClearMap();
    ClearMapsOf(C->Components(i));
  }
}

} // namespace

// An empty ACompID clears the maps of all model components; otherwise just those of the block
// whose short ID is equal to it.
void TModelform::ClearComponentMaps(const std::string& ACompID) {
  for (TZOLcomp* b : DiagramBlocks()) {
    auto* f = dynamic_cast<TZOLmodelcompform*>(b->Compform);
    if (f && (ACompID.empty() || b->ShortIDstr() == ACompID)) ClearMapsOf(f);
  }
}

// Reads Node's configuration chain into the forms. An empty CfgReadCompsSet together with an empty
// ACompID means a full load, which deletes and remakes the blocks; otherwise the existing blocks
// stay. False with Aborted unset can simply mean that there was nothing to read, so callers must
// look at both.
bool TModelform::LoadModelDataFromTreeNode(TXmlTreeNode* ATreeNode, bool& Aborted,
                                           TProgressBox* AProgressBox,
                                           bool AlwaysReloadFromRefModel,
                                           TCfgCaseOptionsElementSet CfgReadCompsSet,
                                           const std::string& ACompID) {
  Aborted = false;
  TXmlNode node = ATreeNode ? ATreeNode->Element : TXmlNode();
  if (!node || InhibitModelReload || (node == LastLoadedXmlNode && !AlwaysReloadFromRefModel))
    return false;
  // The focus follows the node even when the load was not started from the tree. Code that asks
  // for the focused element or the case type during the read then gets the node being loaded.
  if (XmlTree()->NodeOf(node)) XmlTree()->FocusedNode = XmlTree()->NodeOf(node);
  // While this is set, the handlers for changed fields return at once, so filling the forms does
  // not delete values in child configurations. The scope object clears it if an exception leaves
  // the method.
  LoadingCfgCase = true;
  struct TLoadingScope {
    TModelform* m;
    ~TLoadingScope() { m->LoadingCfgCase = false; }
  } scope{this};
  // What the forms say as they are read names each component by its
  // number, which is set when the node is read and linked (below).
  TFormMessageHold held;

  // Inserting at the front turns the walk up to the root into a list from the root down. A Case in
  // a Config below the base gives Project, BaseCfg, Config, Case, so the more specific values are
  // read last.
  std::vector<TXmlNode> chain;
  for (TXmlNode n = node; n; n = n.Parent())
    chain.insert(chain.begin(), n);
  const bool full = CfgReadCompsSet.Empty() && ACompID.empty();
  if (full) {
    UnlinkAll();
    // The chain starts at the document root, which holds no components:
    // every block is made again by the nodes of the chain.
    for (TZOLcomp* b : DiagramBlocks())
      delete b;
    // Walks backwards because deleting a component takes it out of the owner's list: going
    // forwards, the next one would slip into the freed index and be skipped.
    for (int i = ComponentCount() - 1; i >= 0; --i)
      if (auto* b = dynamic_cast<TZOLcomp*>(Components(i))) delete b;
  }
  // A component read again from the chain starts without its maps: a node
  // that holds no map choice must not inherit the map the window showed.
  // Reading only option sets reads no component, so no map is cleared.
  if (CfgReadCompsSet.Empty()) ClearComponentMaps(ACompID);

  // Forgets the last loaded node before the forms are overwritten, so the early exit above cannot
  // match a node whose data the window no longer shows.
  LastLoadedXmlNode = TXmlNode();
  bool ok = true;
  try {
    for (TXmlNode n : chain) {
      // Passes over the chain's elements that are no configuration or case, such as the document
      // root.
      if (!IsCfgOrCaseXmlNode(n)) continue;
      const bool focused = n == node;
      ReadConfigurationFromXml(n, !focused, Aborted, AProgressBox, CfgReadCompsSet, ACompID);
      if (Aborted) break;
      // Runs once per project: setting ProjectFileZOLversion at the end makes this test fail for
      // later loads. It acts at the reference model, before the nodes below it are read over the
      // forms, so what is written back is the base configuration alone.
      if (XmlNodeIsRefModel(n) && !ProjectFileZOLversion.empty() &&
          ProjectFileZOLversion != ZOL_VERSION_STRING) {
        const std::string line = std::string("Updated to ZOL version ") + ZOL_VERSION_STRING;
        const bool diagram = !DiagramBlocks().empty();
        if (focused) {
          if (diagram) AddLogLine(line);
          WriteModelDataToXmlNode(n);
        } else {
          // The base configuration is rewritten with its own notes and log;
          // the node being loaded shows the line once it is read.
          const std::string notes = NotesMemo.Text(), log = LogMemo.Text();
          // AddLogLine inserts into LogMemo, so the memo must hold the base configuration's log
          // before the line is added. The texts saved above are put back after the write, and the
          // rest of the chain is read from there.
          NotesMemo.SetText(DecodeXmlMultiLineText(n.ReadString("Notes", "")));
          LogMemo.SetText(DecodeXmlMultiLineText(n.ReadString("Log", "")));
          if (diagram) AddLogLine(line);
          WriteModelDataToXmlNode(n);
          NotesMemo.SetText(notes);
          LogMemo.SetText(log);
          if (diagram) FVersionLogPending = true;
        }
        ProjectFileZOLversion = ZOL_VERSION_STRING;
      }
    }
  } catch (const std::exception& e) {
    MessageDlg(e.what(), mtError, TMsgDlgButtons{mbOK}, 0);
    ok = false;
  }
  if (FVersionLogPending && ok && !Aborted)
    AddLogLine(std::string("Updated to ZOL version ") + ZOL_VERSION_STRING);
  FVersionLogPending = false;
  CalcMode = cmNone;
  // The scope would clear the flag only on return. It is cleared here so that linking and
  // numbering run as on a loaded model.
  LoadingCfgCase = false;
  TryAlllinks();
  NumberInCalcOrder();
  held.Release();
  return ok && !Aborted;
}

// Loads a node and then checks the model. A false result from the load does not end the method by
// itself, since it can mean that the node was already loaded; only an abort does.
bool TModelform::LoadTreeNode(TXmlTreeNode* Node, int32_t, const std::string& ACompID,
                              TCfgCaseOptionsElementSet CfgReadCompsSet, bool AlwaysReload) {
  bool aborted = false;
  if (!Node) return false;
  if (!LoadModelDataFromTreeNode(Node, aborted, LoadingProject ? ModelProgressBox() : nullptr,
                                 AlwaysReload, CfgReadCompsSet, ACompID) &&
      aborted)
    return false;
  // Only a case must pass the model checks. A configuration returns true once the overlap check
  // has run. With database output active, a case is checked once more before that, with other
  // arguments.
  const bool isCase = XmlNodeCfgType(Node->Element) == ctCfgCase;
  if (isCase && OutpOptions->OutputToDbaseTablesActiveCheckFld &&
      OutpOptions->OutputToDbaseTablesActiveCheckFld->Checked() &&
      !Check_and_Prepare_Model(cmCheck, false, true))
    return false;
  ComponentsOverlapCheck(false);
  if (isCase && !Check_and_Prepare_Model(cmCheck, false, false)) return false;
  return true;
}

// The order matters. The log line is added first so that it is stored with the node. The write
// then puts the model's data into the element, and the reduction takes out again what the parent
// configuration already supplies.
bool TModelform::SaveNodeData() {
  if (!CanWriteFocusedNode()) return false;
  TXmlNode node = GetFocusedXmlNode();
  if (!node) return false;
  AddLogLine("Changed");
  WriteModelDataToXmlNode(node);
  ReduceToDifferences(node);
  Modified = false;
  return true;
}

// Compares the written XML text, so the order of attributes and children counts, while blanks
// around the whole text do not. Two empty nodes are equal.
bool TModelform::XmlNodesEqual(TXmlNode A, TXmlNode B) const {
  const std::string a = A ? Trim(A.WriteToString(false)) : std::string();
  const std::string b = B ? Trim(B.WriteToString(false)) : std::string();
  return a == b;
}

// Removes from Node what its parent configuration already holds with the same content. The
// reference model is left whole, as it has nothing to inherit from. "NoMND" on an element keeps it
// even when it is equal; "NoMSND" keeps its children from being reduced one by one.
void TModelform::ReduceToDifferences(TXmlNode Node) {
  if (!Node || XmlNodeIsRefModel(Node)) return;
  auto reduce = [this](auto&& self, TXmlNode N) -> void {
    // The index moves on only past a child that stays. After a removal the next child has taken
    // over index i, so raising it would skip that child.
    int i = 0;
    while (i < N.NodeCount()) {
      TXmlNode C = N.Nodes(i);
      TXmlNode P = FindXmlNodeInParentCfg(C);
      // Without a counterpart in the parent configuration there is nothing to inherit, so the
      // child must stay as it is.
      if (!P || P == N) {
        ++i;
        continue;
      }
      // An element holding a kept element inside is reduced around it, so
      // that the mark is not lost with its container.
      const bool keepsInside = !C.HasAttribute("NoMND") && HoldsNoMND(C);
      if (XmlNodesEqual(C, P) && !keepsInside) {
        if (C.HasAttribute("NoMND"))
          ++i;
        else
          N.NodeRemove(C);
        continue;
      }
      if (C.HasAttribute("NoMND") && XmlNodesEqual(C, P)) {
        ++i;
        continue;
      }
      // Taken before the recursion, which may empty C. A container left empty by it is removed,
      // and so is an element with an ID but no content. An empty element that had neither children
      // nor an ID stays: an empty value over a parent's "5" is a real difference, and removing it
      // would bring the "5" back.
      const bool hadChildren = C.NodeCount() > 0;
      if (hadChildren && !C.HasAttribute("NoMSND")) self(self, C);
      if ((hadChildren || C.HasAttribute("ID")) && C.NodeCount() == 0 && C.Value().empty())
        N.NodeRemove(C);
      else
        ++i;
    }
  };
  reduce(reduce, Node);
}

// ---- propagation ---------------------------------------------------------------------------

bool TModelform::HasInheritedNodesInChildCfgs(TXmlNode ACfgNode,
                                              const std::string& ANodeCfgIDPath) const {
  // Searches the child first and then everything below it, and stops at the first hit. A
  // configuration further down can hold its own value even when those between do not.
  for (TXmlNode c : CfgChildren(ACfgNode))
    if (FindXmlNodeByPath(c, ANodeCfgIDPath, c, TXmlNode()) ||
        HasInheritedNodesInChildCfgs(c, ANodeCfgIDPath))
      return true;
  return false;
}

// Removes the element at the given path from the configurations below ACfgNode, so that they
// inherit the new value. LastConfirmAnswer belongs to the caller and carries over from child to
// child and from call to call, which is how "Yes to all" and "No to all" stay in force.
void TModelform::DeleteInheritedNodesInChildCfgs(TComponent* Sender, TXmlNode ACfgNode,
                                                 const std::string& ANodeCfgIDPath,
                                                 const std::string& NumFldID,
                                                 const std::string& CompID,
                                                 INumFld* DependingOnNumFld,
                                                 int& LastConfirmAnswer) {
  auto* field = dynamic_cast<INumFld*>(Sender);
  for (TXmlNode child : CfgChildren(ACfgNode)) {
    if (LastConfirmAnswer == mrNoToAll) return;
    if (TXmlNode el = FindXmlNodeByPath(child, ANodeCfgIDPath, child, TXmlNode())) {
      bool remove = true;
      // A child value that is already the same as the new one is removed without a question, since
      // inheriting gives the same result. Without a field to compare, the element counts as
      // different.
      const bool differs = field ? field->XmlValueChanged(el) : true;
      if (ProjectTreeOptions.ConfirmPropChanges && LastConfirmAnswer != mrYesToAll && differs) {
        const std::string oldValue = field ? field->GetXMLValueText(el) : NoValueText;
        const std::string newValue = field ? field->GetValueText() : NoValueText;
        const std::string childID = child.AttributeByName("ID");
        std::string msg;
        // The second text is for a field that depends on the one just changed. Its placeholders
        // carry argument numbers, as %0:s and %6:s, so one argument can appear twice or out of
        // order.
        if (!DependingOnNumFld)
          msg = Format("Propagate change of '%s' of '%s' into %s '%s'?\r\n\r\nOld value = "
                       "%s\r\n\r\nNew value = %s",
                       {NumFldID, CompID, child.Name(), childID, oldValue, newValue});
        else
          msg = Format("Field '%0:s' of '%1:s' is depending on '%2:s' which has just been "
                       "adapted to '%3:s'.\r\n\r\n'%0:s' has been adapted in %4:s '%5:s'. to "
                       "'%6:s'.\r\n\r\nIt should be reset to inherited (='%7:s') for "
                       "consistency.\r\n\r\nReset now?",
                       {NumFldID, CompID, DependingOnNumFld->GetIDstring(),
                        DependingOnNumFld->GetValueText(), child.Name(), childID, oldValue,
                        newValue});
        // Headless answer No: a library call keeps the child's own value.
        LastConfirmAnswer = MessageDlg(msg, mtConfirmation,
                                       TMsgDlgButtons{mbYes, mbNo, mbNoToAll, mbYesToAll}, 0, mbNo);
        // Anything but the two yes answers keeps the child's element.
        remove = LastConfirmAnswer == mrYes || LastConfirmAnswer == mrYesToAll;
      }
      if (remove) el.Parent().NodeRemove(el);
    }
    // After a No, the configurations below this child are left alone as well, because they inherit
    // from the value it keeps. mrNone means that no question has been answered so far.
    if (LastConfirmAnswer == mrNone || LastConfirmAnswer == mrYes ||
        LastConfirmAnswer == mrYesToAll)
      DeleteInheritedNodesInChildCfgs(Sender, child, ANodeCfgIDPath, NumFldID, CompID,
                                      DependingOnNumFld, LastConfirmAnswer);
  }
}

// ANodeCfgIDPath is the path with the old name. It is passed down unchanged, also below children
// that did not hold the element.
void TModelform::RenameInheritedNodesInChildCfgs(TXmlNode ACfgNode,
                                                 const std::string& ANodeCfgIDPath,
                                                 const std::string& NewName) {
  for (TXmlNode child : CfgChildren(ACfgNode)) {
    // Each rename moves the element off the old path.
    for (int guard = 0; guard < 1000; ++guard) {
      TXmlNode el = FindXmlNodeByPath(child, ANodeCfgIDPath, child, TXmlNode());
      if (!el || el.AttributeByName("ID") == NewName) break;
      el.SetAttribute("ID", NewName);
    }
    RenameInheritedNodesInChildCfgs(child, ANodeCfgIDPath, NewName);
  }
}

// Handler for changed option fields. It returns early while loading, when propagation is switched
// off, or after an earlier "No to all".
void TModelform::OptionFormNumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node) {
  if (LoadingCfgCase || LoadingProject || !ProjectTreeOptions.PropChangesToChilds ||
      LastConfirmPropChangesAnswer == mrNoToAll)
    return;
  TXmlNode cfg = OwnerCfgXmlNode(Node);
  if (!cfg) return;
  // The path is relative to the configuration that owns the element, so the same path can be
  // looked up in each child configuration.
  const std::string path = XmlNodePathInCfg(Node);
  if (!HasInheritedNodesInChildCfgs(cfg, path)) return;
  auto* comp = dynamic_cast<TComponent*>(Sender);
  auto* field = dynamic_cast<INumFld*>(Sender);
  auto* form = comp ? dynamic_cast<TFieldForm*>(comp->Owner()) : nullptr;
  DeleteInheritedNodesInChildCfgs(comp, cfg, path, field ? field->GetIDstring() : std::string(),
                                  form ? form->IDstr() : std::string(), nullptr,
                                  LastConfirmPropChangesAnswer);
}

// Does for component fields what the handler above does for options, but lets the component's form
// take part before and after the removal.
void TModelform::ComponentNumFldXmlWriteValueChanged(TZOLmodelcompform* Form, TObject* Sender,
                                                     TXmlNode Node) {
  if (!Form || LoadingCfgCase || LoadingProject || !ProjectTreeOptions.PropChangesToChilds ||
      LastConfirmPropChangesAnswer == mrNoToAll)
    return;
  TXmlNode cfg = OwnerCfgXmlNode(Node);
  if (!cfg) return;
  const std::string path = XmlNodePathInCfg(Node);
  bool allow = true;
  // Called before the test for child values, so the form gets its say even when no child overrides
  // this field. It can clear allow to stop the removal.
  Form->BeforeCheckDeleteInheritedNodesInChildCfgs(Sender, cfg, allow, path);
  if (!allow || !HasInheritedNodesInChildCfgs(cfg, path)) return;
  auto* field = dynamic_cast<INumFld*>(Sender);
  DeleteInheritedNodesInChildCfgs(dynamic_cast<TComponent*>(Sender), cfg, path,
                                  field ? field->GetIDstring() : std::string(), Form->IDstr(),
                                  nullptr, LastConfirmPropChangesAnswer);
  Form->AfterDeleteInheritedNodes(Sender);
}

// Resets a field that depends on another one in the child configurations. It keeps an answer of
// its own, separate from the one for propagation. A plain No is remembered like "No to all" here,
// and AllowDelete is cleared to tell the caller that the user declined.
void TModelform::CheckDeleteDependentNumFld(TZOLmodelcompform* Form, TControl* ACheckNumFld,
                                            TControl* ADependOnNumFld, TXmlNode ACfgNode,
                                            bool& AllowDelete) {
  int& answer = LastConfirmDependingParResetAnswer;
  if (!Form || !AllowDelete || answer == mrNo || answer == mrNoToAll) return;
  const std::string path = Form->GetNumFldCfgXmlPath(ACheckNumFld);
  if (HasInheritedNodesInChildCfgs(ACfgNode, path)) {
    auto* field = dynamic_cast<INumFld*>(ACheckNumFld);
    DeleteInheritedNodesInChildCfgs(ACheckNumFld, ACfgNode, path,
                                    field ? field->GetIDstring() : std::string(), Form->IDstr(),
                                    dynamic_cast<INumFld*>(ADependOnNumFld), answer);
  }
  if (answer == mrNo || answer == mrNoToAll) AllowDelete = false;
}

// Uses the same path lookup as the propagation code, with the focused node as its limit. The
// result is empty without a form or a focused node.
TXmlNode TModelform::GetNumFldXmlNode(TZOLmodelcompform* Form, TComponent* ANumFld) const {
  TXmlNode focused = GetFocusedXmlNode();
  if (!Form || !focused) return {};
  return FindXmlNodeByPath(focused, Form->GetNumFldCfgXmlPath(ANumFld), focused, TXmlNode());
}

// Gives the fields of the option forms the handler that carries changes to child configurations.
// Read-only is tested at the moment of hooking, so a field made writable later has no handler
// until this runs again. Option forms that do not exist are skipped.
void TModelform::HookOptionFormFields() {
  auto hook = [this](TObject* s, TXmlNode n) { OptionFormNumFldXmlWriteValueChanged(s, n); };
  for (TFieldForm* form : std::initializer_list<TFieldForm*>{
           GenOptions, IterOptions, ThermoDynOptionsForm(), TransOptions, OutpOptions}) {
    if (!form) continue;
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* f = KindCast<INumFld>(form->Components(i));
          f && f->GetTagXML() != NoPropagationTagXML && !f->GetReadOnly())
        f->AssignXmlWriteValueChanged(hook);
  }
}

// ---- read-only nodes -----------------------------------------------------------------------

bool TModelform::CfgXMLReadOnly(TXmlNode AnCfgXmlNode) const {
  // Reads the flag as stored in the document, not as shown on the form. A missing field or value
  // counts as writable.
  if (!IsCfgOrCaseXmlNode(AnCfgXmlNode)) return false;
  TXmlNode f = FindXmlNodeByPath(AnCfgXmlNode, ReadOnlyFieldPath, AnCfgXmlNode, TXmlNode());
  TXmlNode v = f ? f.NodeByName("Value") : TXmlNode();
  return v && XmlTextToBool(v.Value());
}

bool TModelform::FocusedCfgXMLReadOnly() const {
  return CfgXMLReadOnly(GetFocusedXmlNode());
}

// Both the stored flag and the check box must be on. Unticking the box thus lifts the lock at
// once, so the store that records the unticked state is not refused.
bool TModelform::FocusedCfgReadOnly() const {
  return FocusedCfgXMLReadOnly() && GenOptions->ReadOnlyCheckFld->Checked();
}

// For a node that need not be focused, so the stored flag alone decides: the check box on the form
// shows the state of the loaded node. The warning has been shown by the time this returns true.
bool TModelform::TargetCfgReadOnly(TXmlNode Node) {
  if (!CfgXMLReadOnly(Node)) return false;
  MessageDlg("Cannot save, target configuration or case is set to Read-only (see Node menu or "
             "General options)",
             mtWarning, TMsgDlgButtons{mbOK}, 0);
  return true;
}

bool TModelform::CanWriteFocusedNode() {
  if (FocusedCfgReadOnly()) {
    // A refused store says why.
    MessageDlg("Cannot save, target configuration or case is set to Read-only (see Node menu or "
               "General options)",
               mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // The first form that refuses ends the check, and nothing has been written by then. Deleted
  // blocks have no say. The flight conditions are asked separately below.
  for (TZOLcomp* b : DiagramBlocks())
    if (auto* f = dynamic_cast<TZOLmodelcompform*>(b->Compform); f && !b->Deleted)
      if (!f->BeforeWriteToXmlCheck()) return false;
  if (auto* fc = dynamic_cast<TFormFlyCon*>(FlightConditions))
    if (!fc->BeforeWriteToXmlCheck()) return false;
  return true;
}

// Writes the flag straight to the node without asking CanWriteFocusedNode, since otherwise a
// read-only node could not be unlocked. ProjectModified is set and Modified is not: the document
// has changed, but there are no unsaved form values to ask about.
void TModelform::ReadOnlyActionExecute(bool Checked) {
  GenOptions->ReadOnlyCheckFld->SetChecked(Checked);
  TXmlNode node = GetFocusedXmlNode();
  if (!IsCfgOrCaseXmlNode(node)) return;
  TXmlNode gen = node.NodeFindOrCreate("Options").NodeFindOrCreate("GenOptions");
  WriteFldToXmlNode(gen, GenOptions->ReadOnlyCheckFld, "");
  ProjectModified = true;
}

// ---- the focused node and its case type --------------------------------------------------

TXmlNode TModelform::GetFocusedXmlNode() const {
  // Kept until the tree leaves the form's components (Notification).
  if (!FXmlTreeKept) FXmlTreeKept = dynamic_cast<TProjectTree*>(FindComponent("ProjectXmlTree"));
  TProjectTree* tree = FXmlTreeKept;
  // Unlike XmlTree, this does not create the tree. Without a tree or a focused node it gives an
  // empty element, which FocusedCaseType turns into ctpNone.
  return tree && tree->FocusedNode ? tree->FocusedNode->Element : TXmlNode();
}

TCfgType TModelform::GetFocusedXmlNodeType() const {
  return XmlNodeCfgType(GetFocusedXmlNode());
}

bool TModelform::IsCase() const {
  return GetFocusedXmlNodeType() == ctCfgCase;
}

// The base configuration counts as a configuration here; IsRefModel tells it apart.
bool TModelform::IsConfig() const {
  const TCfgType t = GetFocusedXmlNodeType();
  return t == ctCfgBaseCfg || t == ctCfgConfig;
}

bool TModelform::IsRefModel() const {
  return GetFocusedXmlNodeType() == ctCfgBaseCfg;
}

// The held answer is used only while a hold is open and the same element is still focused.
// Otherwise the type is read from the element again.
TCaseType TModelform::GetCaseType() const {
  if (FHeldCaseType.Depth > 0 && FHeldCaseType.Valid &&
      FHeldCaseType.Node == GetFocusedXmlNode().Handle())
    return FHeldCaseType.Type;
  return FocusedCaseType();
}

// Holds can be nested: the first one reads the type, inner ones just raise the depth, and the last
// to go ends the validity. If CaseTypeChanged clears Valid in between, an inner hold does not
// renew it, and GetCaseType reads the element until the outermost hold has ended.
TModelform::TCaseTypeHold::TCaseTypeHold(TModelform& Model) : FModel(Model) {
  auto& h = FModel.FHeldCaseType;
  if (h.Depth++ > 0) return;
  h.Node = FModel.GetFocusedXmlNode().Handle();
  h.Type = FModel.FocusedCaseType();
  h.Valid = true;
}

TModelform::TCaseTypeHold::~TCaseTypeHold() {
  auto& h = FModel.FHeldCaseType;
  if (--h.Depth == 0) h.Valid = false;
}

TCaseType TModelform::FocusedCaseType() const {
  // The element's name and mode are compared where they are stored (a case
  // is a "Case" element), without a call per comparison.
  const pugi::xml_node n(GetFocusedXmlNode().Handle());
  if (!n) return ctpNone;
  const char* element = n.name();
  // The tests run left to right and stop at the first mismatch, so a shorter name is not read past
  // its end: "Ca" fails at index 2, on its terminator.
  if (element[0] != 'C' || element[1] != 'a' || element[2] != 's' || element[3] != 'e' ||
      element[4] != '\0')
    return ctpNone;
  const char* mode = "";
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (name[0] == 'M' && name[1] == 'o' && name[2] == 'd' && name[3] == 'e' && name[4] == '\0') {
      mode = a.value();
      break;
    }
  }
  // The index is cast to the case type, so CaseTypeNames must keep the order of TCaseType. Entry 0
  // is not compared. A missing or unknown mode falls through to ctpNone.
  for (int i = 1; i < CaseTypeCount; ++i) {
    const char* name = CaseTypeNames[static_cast<size_t>(i)];
    if (mode[0] == name[0] && std::strcmp(mode, name) == 0) return static_cast<TCaseType>(i);
  }
  return ctpNone;
}

bool TModelform::SeriesCaseType() const {
  const TCaseType t = GetCaseType();
  return t == ctpDesSeries || t == ctpStStSeries || t == ctpTransient;
}

// A configuration has no case type and is treated as a design calculation. The switch has no
// default, so a value outside the listed ones reaches the exception below.
TSimulationType TModelform::SimulationType() const {
  switch (GetCaseType()) {
  case ctpNone:
  case ctpDesign:
  case ctpDesSeries:
    return stDP;
  case ctpSteadyState:
  case ctpStStSeries:
  case ctpTransient:
    return stOD;
  }
  throw Exception("Illegal case type for determining simulation type");
}

// Matches by class name including ancestors, so a derived form is found too. Deleted blocks are
// passed over, and the first match in diagram order wins.
TZOLcompform* TModelform::Find1stComponentbyClass(const std::string& AZOLcompformClass) const {
  for (TZOLcomp* b : DiagramBlocks())
    if (!b->Deleted && b->Compform && b->Compform->InheritsFrom(AZOLcompformClass))
      return b->Compform;
  return nullptr;
}

// Looks at the first case control only: if that one is switched off the result is null, even when
// the diagram holds another.
TCaseCtrlForm* TModelform::ActiveCaseCtrl() const {
  auto* f = KindCast<TCaseCtrlForm>(Find1stComponentbyClass("TCaseCtrlForm"));
  return f && f->ActiveCheckFld && f->ActiveCheckFld->Checked() ? f : nullptr;
}

bool TModelform::CaseControlActive() const {
  return ActiveCaseCtrl() != nullptr;
}

// The two outputs can be filled although the result is false: the form is given even when its
// control is switched off, and the index even when that parameter is inactive. Parameter indices
// start at 1, so 0 or less means that the component is not controlled.
bool TModelform::ComponentCaseControlled(const std::string& ACompName,
                                         TZOLcompform*& TheCaseCtrlForm,
                                         int32_t& TheCaseCtrlParIndex) const {
  TheCaseCtrlForm = nullptr;
  TheCaseCtrlParIndex = 0;
  auto* f = dynamic_cast<TCaseCtrlForm*>(Find1stComponentbyClass("TCaseCtrlForm"));
  if (!f) return false;
  TheCaseCtrlForm = f;
  TheCaseCtrlParIndex = f->ComponentCaseControlIndex(ACompName);
  if (TheCaseCtrlParIndex <= 0) return false;
  return CaseControlActive() && f->CaseCtrlParActive(TheCaseCtrlParIndex);
}

bool TModelform::ComponentNumFldCaseControlled(const std::string& ACompName,
                                               const std::string& AFldName) const {
  // Every parameter that drives the component counts, not only its first:
  // a case control may drive several fields of one component.
  TCaseCtrlForm* f = ActiveCaseCtrl();
  if (!f) return false;
  // Parameters are counted from 1 up to and including the count. The component name must match
  // exactly, while SameText ignores case in the field name.
  for (int32_t i = 1; i <= f->CaseCtrlParCount(); ++i)
    if (f->CtrlCompName(i) == ACompName && f->CaseCtrlParActive(i) &&
        SameText(f->CtrlNumFldName(i), AFldName))
      return true;
  return false;
}

void TModelform::CaseTypeCheck() {
  for (TZOLcomp* b : DiagramBlocks())
    if (auto* f = dynamic_cast<TZOLmodelcompform*>(b->Compform); f && !b->Deleted)
      f->CompCaseTypeCheck();
}

void TModelform::CaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) {
  AbortCaseChange = false;
  // A hold begun before the change would answer the old type.
  FHeldCaseType.Valid = false;
  if (GenOptions->ReinitModelCaseTypeChangedCheckFld->Checked()) ResetModel();
  for (TZOLcomp* b : DiagramBlocks()) {
    if (auto* f = dynamic_cast<TZOLmodelcompform*>(b->Compform)) {
      // A form can stop the change. The blocks after it are then not told and ProjectModified is
      // left as it was, while the blocks before it have already handled the new type.
      f->CompCaseTypeChanged(AlwaysEnforceXMLchanged, AbortCaseChange);
      if (AbortCaseChange) return;
    }
  }
  ProjectModified = true;
}

void TModelform::CheckCaseComponentsInConfig() {
  if (!EnvChecked(&TEnvOptionsForm::CaseInputinConfigsCheckBox)) {
    for (TZOLcomp* b : DiagramBlocks()) {
      // Only a case component found while the focused node is not itself a case leads to the
      // question.
      if (b->ModelConfigType() != ctCfgCase || IsCase()) continue;
      // Headless answer No: a library call never removes a component itself.
      if (MessageDlg(Format("Case component %0:s found in selected Configuration\r\nwith \"Allow "
                            "Case input in configurations\" Environment option not set\r\n\r\nThis "
                            "component should be removed for consistency.\r\nRemove case "
                            "component %0:s now?",
                            {b->CompIDstr()}),
                     mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) == mrYes) {
        delete b;
        Modified = true;
      }
    }
  }
  // Runs whether or not the option allows case components in configurations, but only when a case
  // is focused.
  if (GetCaseType() != ctpNone) CaseTypeCheck();
}

// Project level components count as well; in effect only case components, untyped ones and a null
// block are refused.
bool TModelform::IsConfigComponent(const TZOLcomp* Block) const {
  if (!Block) return false;
  const TCfgType t = Block->ModelConfigType();
  return t == ctCfgProject || t == ctCfgBaseCfg || t == ctCfgConfig;
}

namespace {

// Reads or sets a group of check fields as one three-state box: 0 for none, 1 for all, 2 for
// mixed. With two of three fields checked, on is 2, which is neither 0 nor the size, so the result
// is 2. An empty group reads as 0.
int CheckOrSetFields(const std::vector<TCheckFld*>& Fields, bool DoSet, bool ToValue) {
  if (DoSet) {
    for (TCheckFld* f : Fields)
      f->SetChecked(ToValue);
    return ToValue ? 1 : 0;
  }
  size_t on = 0;
  for (TCheckFld* f : Fields)
    if (f->Checked()) ++on;
  if (on == 0) return 0;
  return on == Fields.size() ? 1 : 2;
}

} // namespace

// The flight conditions form is fetched on its own and joined with the control forms of the
// diagram. A form without a "TransEnable" field simply adds nothing to the group.
int TModelform::CheckOrSetTransInputState(bool DoSet, bool ToValue) {
  std::vector<TCheckFld*> fields;
  if (auto* fc = dynamic_cast<TFieldForm*>(FlightConditions))
    if (auto* f = dynamic_cast<TCheckFld*>(fc->FindNumFld("TransEnable"))) fields.push_back(f);
  for (TZOLcomp* b : DiagramBlocks())
    if (b->Compform && b->Compform->InheritsFrom("TCtrlForm"))
      if (auto* f = dynamic_cast<TCheckFld*>(b->Compform->FindNumFld("TransEnable")))
        fields.push_back(f);
  return CheckOrSetFields(fields, DoSet, ToValue);
}

// Only blocks whose deterioration tab is visible take part, so a field the user cannot reach
// neither changes the state nor gets set.
int TModelform::CheckOrSetDeteriorationState(bool DoSet, bool ToValue) {
  std::vector<TCheckFld*> fields;
  for (TZOLcomp* b : DiagramBlocks())
    if (TZOLcompform* f = b->Compform;
        f && f->DeteriorationTSheet && f->DeteriorationTSheet->TabVisible() && f->Deteriorated)
      fields.push_back(f->Deteriorated);
  return CheckOrSetFields(fields, DoSet, ToValue);
}

// Empties a series grid that the case does not use. False with DeleteAborted set means that the
// user kept the data; false without it means that there was no grid.
bool TModelform::DeleteUnusedTransGridInput(TTimeSeriesGrid* ATransGrid, TCheckFld* ATransEnableFld,
                                            bool AlwaysEnforceXMLchanged,
                                            const std::string& AnIDstr,
                                            const std::string& EventDescription,
                                            const std::string& LastMsgLine, bool& DeleteAborted) {
  DeleteAborted = false;
  if (!ATransGrid) return false;
  // More than two rows means that there is series input to lose, so the user is asked first.
  // Emptying leaves two rows: row 0 is not touched and row 1 is blanked.
  if (ATransGrid->RowCount() > 2) {
    // Headless answer Cancel: a library call keeps the series input.
    if (MessageDlg(Format("There are unused series/transient input data (%d rows) present in "
                          "%s.\r\nWith the \"Delete unused series/transient input "
                          "data\"\r\nEnvironment option active, these must be deleted "
                          "%s.\r\n\r\n%s",
                          {ATransGrid->RowCount() - 1, AnIDstr, EventDescription, LastMsgLine}),
                   mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) != mrOk) {
      DeleteAborted = true;
      return false;
    }
    // Modified makes CheckConfigSave store or ask when the node is left, so the deletion is not
    // lost unnoticed.
    ATransGrid->SetEnforceXMLchanged(true);
    Modified = true; // "Input changed"
  }
  ATransGrid->SetRowCount(2);
  for (int32_t c = 0; c < ATransGrid->ColCount(); ++c)
    ATransGrid->SetCells(c, 1, "");
  if (ATransEnableFld) ATransEnableFld->SetChecked(false);
  // A grid of two rows or fewer skips the marking above; the caller decides here whether clearing
  // it counts as a change.
  if (AlwaysEnforceXMLchanged) {
    ATransGrid->SetEnforceXMLchanged(true);
    Modified = true;
  }
  return true;
}

// ---- node logs -----------------------------------------------------------------------------

std::string TModelform::MemoLogLineString(const std::string& InfoString) const {
  const std::string user = EnvOptionsForm ? Trim(EnvOptionsForm->UserNameIDstring()) : "";
  return Format("%s, %s - %s", {FormatDateTime("dd-mm-yyy hh:mm:ss", Now()), user, InfoString});
}

// The newest line goes to the top of the memo. The session log gets the bare text, without date
// and user, under the focused node's ID.
void TModelform::AddLogLine(const std::string& InfoString) {
  LogMemo.Insert(0, MemoLogLineString(InfoString));
  AddSessionLogFileLine(GetFocusedXmlNode(), InfoString);
}

// Adds a line to the log stored in a node without going through the memo, so the node need not be
// the one shown. Here the line goes to the end of the text.
void TModelform::AddLogLineToXml(TXmlNode CfcCaseXmlNode, const std::string& LogLineStr) {
  if (!CfcCaseXmlNode) return;
  // The stored log decoded first, so that a log ending with its line break
  // gets no empty line.
  std::string log = DecodeXmlMultiLineText(CfcCaseXmlNode.ReadString("Log", ""));
  if (!log.empty() && log.back() != '\n' && log.back() != '\r') log += "\r\n";
  log += LogLineStr + "\r\n";
  WriteCfgCaseLogToXml(CfcCaseXmlNode, log);
  AddSessionLogFileLine(CfcCaseXmlNode, LogLineStr);
}

void TModelform::WriteCfgCaseLogToXml(TXmlNode AnXmlNode, const std::string& ALogText) {
  if (!AnXmlNode) return;
  AnXmlNode.WriteString("Log", EncodeXmlMultiLineText(ALogText));
  // The attribute can be set only once WriteString has created the element. It keeps
  // ReduceToDifferences from reducing the log's contents piece by piece.
  AnXmlNode.NodeByName("Log").SetAttribute("NoMSND", "");
}

// Without a handler nothing is logged. The node's ID and the window caption follow the text, so
// "Changed" for a node "A1" becomes "Changed A1 in" and the caption; a node without an ID is given
// as "unknown".
void TModelform::AddSessionLogFileLine(TXmlNode AnXmlNode, const std::string& ALineString) {
  if (!OnSessionFileLine) return;
  const std::string id =
      AnXmlNode && AnXmlNode.HasAttribute("ID") ? AnXmlNode.AttributeByName("ID") : "unknown";
  OnSessionFileLine(ALineString + " " + id + " in " + Caption());
}
