// The operations on configuration and case nodes: adding, inserting,
// deleting, renaming, copying and pasting, moving, turning a case into a
// configuration, copying data into the parent and reverting data to it. Each
// edits the project document under the inheritance rules of the tree (a node
// stores its differences from its parents) and rebuilds the tree model.
#include <cctype>
#include <limits>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ConfirmOptionAndSet.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/model/TreeEditLinks.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

namespace {

// The elements that hold a node's own data; its child nodes are not among them.
constexpr const char* NodeDataElements[] = {"NrOfModelComponents", "Components",    "Notes",  "Log",
                                            "Description",         "AmbConditions", "Options"};

bool IsCfgOrCase(TCfgType t) {
  return t == ctCfgConfig || t == ctCfgCase;
}

bool IsAnyCfg(TCfgType t) {
  return t == ctCfgBaseCfg || t == ctCfgConfig || t == ctCfgCase;
}

bool EnvOn(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

std::string BlanksToUnderscores(std::string s) {
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

// A child of Parent (other than Exclude) named ElementName carries ID.
bool ChildIDTaken(TXmlNode Parent, const std::string& ElementName, const std::string& ID,
                  TXmlNode Exclude) {
  for (TXmlNode c : Parent.ChildrenByName(ElementName))
    if (!(c == Exclude) && c.HasAttribute("ID") && c.AttributeByName("ID") == ID) return true;
  return false;
}

// Candidate numbered on until free; MaxDigits limits the trailing digits
// taken as the start number. A run of digits too long for a number stays
// part of the stem.
std::string UniqueChildID(TXmlNode Parent, const std::string& ElementName,
                          const std::string& Candidate, size_t MaxDigits, TXmlNode Exclude) {
  if (!Parent) return Candidate;
  size_t i = Candidate.size();
  while (i > 1 && Candidate.size() - i < MaxDigits &&
         std::isdigit(static_cast<unsigned char>(Candidate[i - 1])))
    --i;
  std::string stem = Candidate.substr(0, i);
  const std::string digits = Candidate.substr(i);
  long long number = 0;
  if (digits.size() > 9) {
    stem = Candidate;
  } else if (!digits.empty()) {
    number = std::stoll(digits);
  }
  std::string id = Candidate;
  while (ChildIDTaken(Parent, ElementName, id, Exclude) &&
         number < std::numeric_limits<long long>::max())
    id = stem + std::to_string(++number);
  return id;
}

// The option set an option form holds, and the name of its element.
struct TOptionSetOfForm {
  TCfgCaseOptionsElement Set;
  const char* Name;
};

bool OptionSetOfForm(TModelform* M, TFieldForm* Form, TOptionSetOfForm& Out) {
  if (!Form) return false;
  // Every graph frame owns a settings dialog of its own: the class tells.
  if (Form->InheritsFrom("TGraphSetsForm")) {
    Out = {crcXYGraphSets, "XYGraphSets"};
    return true;
  }
  const std::pair<TFieldForm*, TOptionSetOfForm> sets[] = {
      {M->GenOptions, {crcGenOptions, "GenOptions"}},
      {M->IterOptions, {crcIterOptions, "IterOptions"}},
      {M->ThermoDynOptionsForm(), {crcThermoDynOptions, "ThermoDynOptions"}},
      {M->TransOptions, {crcTransOptions, "TransOptions"}},
      {M->OutpOptions, {crcOutpOptions, "OutpOptions"}},
      {dynamic_cast<TFieldForm*>(M->FlightConditions), {crcAmbConditions, "AmbConditions"}}};
  for (const auto& [form, set] : sets)
    if (form == Form) {
      Out = set;
      return true;
    }
  return false;
}

// Sets a flag for the life of an operation.
struct TFlagScope {
  bool& Flag;
  bool Old;
  explicit TFlagScope(bool& F, bool V = true) : Flag(F), Old(F) { Flag = V; }
  ~TFlagScope() { Flag = Old; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

} // namespace

std::string UniqueXmlChildID(TXmlNode ParentNode, const std::string& ElementName,
                             const std::string& Candidate) {
  return UniqueChildID(ParentNode, ElementName, Candidate, std::string::npos, TXmlNode());
}

// ---- adding nodes ------------------------------------------------------------------------

namespace {

// A case cannot bring model components of its own: in a pasted subtree every
// case, its sub-cases too, loses those its new chain lacks. Parents are
// filtered before their children, so that a sub-case does not keep a block
// its pasted parent just lost; a kept element would be loaded as a new block
// with default values.
void DropModelCompsMissingInChain(TXmlNode Node) {
  if (Node.Name() == "Case") {
    TXmlNode comps = Node.NodeByName("Components");
    for (TXmlNode c : comps ? comps.ChildrenByName("TZOLcomp") : std::vector<TXmlNode>()) {
      TCompType t = ctModelComp;
      if (!CompTypeOfName(c.AttributeByName("CompType"), t)) continue;
      // The chain starts at the case's parent, the node it was pasted into.
      if ((t == ctModelComp || t == ctLineLink || t == ctNoGpLink) &&
          !CompIDHasTypeInCfgChain(Node, c.AttributeByName("ID"), t))
        comps.NodeRemove(c);
    }
  }
  for (TXmlNode child : Node.Children())
    if (IsCfgOrCaseXmlNode(child)) DropModelCompsMissingInChain(child);
}

} // namespace

bool TModelform::NewCfgCaseXmlNode(const std::string& ElementName, TXmlNode ParentNode,
                                   bool AskName, bool IsCase, TXmlNode Source) {
  if (!ParentNode) return false;
  TXmlNode node = Source ? ParentNode.NodeCopy(Source) : ParentNode.NodeNew(ElementName);
  if (Source) DropModelCompsMissingInChain(node);
  std::string id = ElementName + "_1";
  if (AskName) {
    const std::string proposed =
        UniqueChildID(ParentNode, ElementName, id, std::string::npos, node);
    id = proposed;
    for (;;) {
      if (!InputQuery(ElementName + " name", "Enter name", id)) {
        ParentNode.NodeRemove(node);
        return false;
      }
      // A name of blanks only is no name.
      id = BlanksToUnderscores(Trim(id));
      if (!id.empty()) break;
      MessageDlg("Invalid Node ID", mtError, TMsgDlgButtons{mbOK}, 0);
      id = proposed;
    }
    id = UniqueChildID(ParentNode, ElementName, id, std::string::npos, node);
  }
  node.SetAttribute("ID", id);
  if (IsCase && !Source) node.SetAttribute("Mode", "Select case...");

  RegenerateXmlTree();
  TProjectTree* tree = XmlTree();
  if (tree->FocusedNode && tree->FocusedNode->HasCheckBox) tree->FocusedNode->Checked = false;
  TXmlTreeNode* added = tree->NodeOf(node);
  FocusXmlTreeNode(added, 0);
  // The tree may refuse the focus (a save question answered Cancel): the
  // new node is focused all the same, as the operation made it.
  tree->FocusedNode = added;
  if (added && added->HasCheckBox) added->Checked = true;
  return true;
}

bool TModelform::AddConfig_or_Case(bool NewNodeIsCase, bool UniqueID) {
  UncheckOtherCases();
  TProjectTree* tree = XmlTree();
  if (!CheckConfigSave(tree->FocusedNode)) return false;
  TXmlNode parent = GetFocusedXmlNode();
  const TCfgType k = XmlNodeCfgType(parent);
  if (!(k == ctCfgBaseCfg || k == ctCfgConfig || (k == ctCfgCase && NewNodeIsCase))) return false;
  TFlagScope inserting(InsertingConfig_or_Case);
  TFlagScope addingCase(Busy_adding_new_Case, NewNodeIsCase);
  if (!NewCfgCaseXmlNode(NewNodeIsCase ? "Case" : "Config", parent, UniqueID, NewNodeIsCase, {}))
    return false;
  TXmlNode node = GetFocusedXmlNode();
  // The case type is to be chosen next, in the tree's editor.
  if (NewNodeIsCase) {
    ModeEditRequested = true;
    XmlTree()->EditCell(this, XmlTree()->FocusedNode, 1);
  }
  LastLoadedXmlNode = node;
  LogMemo.Clear();
  AddLogLine("Created");
  WriteCfgCaseLogToXml(node, LogMemo.Text());
  ProjectModified = true;
  return true;
}

void TModelform::InsertXMLnodeBetweenMeAndChilds(TCfgType ACfgType) {
  TXmlNode me = GetFocusedXmlNode();
  const TCfgType k = XmlNodeCfgType(me);
  const bool isCase = ACfgType == ctCfgCase;
  if (!isCase && k != ctCfgBaseCfg && k != ctCfgConfig) return;
  // A case cannot hold configurations.
  if (isCase && me && me.NodeByName("Config")) return;
  std::vector<TXmlNode> children;
  for (TXmlNode c : me ? me.Children() : std::vector<TXmlNode>())
    if (IsCfgOrCaseXmlNode(c)) children.push_back(c);
  const auto tables = CaseTables.CaseTableNamesByNode();
  if (!AddConfig_or_Case(isCase, false)) return;
  TXmlNode added = GetFocusedXmlNode();
  for (TXmlNode c : children)
    added.MoveChildToEnd(c);
  RegenerateXmlTree();
  // The children are a level deeper now: their cases' rows go with them.
  CaseTables.FollowCaseTableNames(tables);
}

void TModelform::InsertChildConfigBeforeChildrenActionExecute() {
  InsertXMLnodeBetweenMeAndChilds(ctCfgConfig);
}

void TModelform::InsertChildCaseBeforeChildrenActionExecute() {
  InsertXMLnodeBetweenMeAndChilds(ctCfgCase);
}

// ---- deleting, renaming ------------------------------------------------------------------

void TModelform::DeleteConfigExecute() {
  TProjectTree* tree = XmlTree();
  TXmlTreeNode* focused = tree->FocusedNode;
  TXmlNode node = focused ? focused->Element : TXmlNode();
  if (!IsCfgOrCase(XmlNodeCfgType(node)) || !focused->Parent) return;
  // Headless answer Cancel: a library call never deletes a node unasked.
  if (MessageDlg(Format("Are you sure to delete configuration %s and all its sub cfg\"s and cases?",
                        {node.Name()}),
                 mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) != mrOk)
    return;
  TXmlNode parent = node.Parent();
  const auto tables = CaseTables.CaseTableNamesByNode();
  // The node clipboard must not keep handles into the removed subtree.
  for (TXmlNode n = CopySelfNode; n; n = n.Parent())
    if (n == node) {
      CopySelfNode = TXmlNode();
      CopyParentNode = TXmlNode();
      break;
    }
  for (TXmlNode n = CopyParentNode; n; n = n.Parent())
    if (n == node) CopyParentNode = TXmlNode();
  {
    TFlagScope deleting(DeletingNode);
    tree->FocusedNode = nullptr;
    LastLoadedXmlNode = TXmlNode();
    parent.NodeRemove(node);
    RegenerateXmlTree();
  }
  // The window shows the former parent: nothing of the removed node stays
  // loaded (its changes went with it).
  Modified = false;
  if (TXmlTreeNode* p = tree->NodeOf(parent)) FocusXmlTreeNode(p, 0);
  // The later siblings moved up one place: their cases' rows go with them.
  CaseTables.FollowCaseTableNames(tables);
  ProjectModified = true;
}

bool TModelform::CheckNewNodeID(TXmlTreeNode* Node, std::string& AnID) {
  if (!Node || !Node->Element) return false;
  TXmlNode e = Node->Element;
  AnID = Trim(UniqueChildID(e.Parent(), e.Name(), AnID, 4, TXmlNode()));
  if (AnID.empty()) {
    MessageDlg("Invalid/empty Node ID", mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (XmlNodeCfgType(e) == ctCfgCase) {
    // The limit at which case table names are cut: a longer name would be
    // cut to the table name of another case.
    const std::string table = CaseTables.UncutCaseTableName(Node, AnID);
    const size_t max = TCaseTables::MaxTableNameLength();
    if (table.size() > max) {
      MessageDlg(Format("Node ID too long, results in Table name\r\n\r\n%s\r\n\r\nexceeding "
                        "maximum length of %d.",
                        {table, static_cast<int>(max)}),
                 mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
  return true;
}

bool TModelform::RenameTreeNode(TXmlTreeNode* Node, const std::string& TypedID) {
  if (!Node || !IsCfgOrCase(XmlNodeCfgType(Node->Element))) return false;
  TXmlNode e = Node->Element;
  const std::string oldID = e.AttributeByName("ID");
  std::string id = BlanksToUnderscores(Trim(TypedID));
  if (!CheckNewNodeID(Node, id)) return false;
  const auto tables = CaseTables.CaseTableNamesByNode();
  e.SetAttribute("ID", id);
  Node->Col0Value = id;
  if (id != oldID) {
    // A case's rows go to its new table name. No question about an existing
    // table of the new name: it holds the rows just carried.
    CaseTables.FollowCaseTableNames(tables);
    ProjectModified = true;
  }
  return true;
}

void TModelform::RenameConfCaseActionExecute() {
  UncheckOtherCases();
  TXmlTreeNode* node = XmlTree()->FocusedNode;
  if (!node || !IsCfgOrCase(XmlNodeCfgType(node->Element))) return;
  std::string answer = node->Element.AttributeByName("ID");
  std::string refused;
  for (;;) {
    if (!InputQuery("New name", "Enter name", answer)) return;
    if (RenameTreeNode(node, answer)) return;
    // The same refused answer again ends the question: nobody is changing it.
    if (answer == refused) return;
    refused = answer;
  }
}

// ---- copy and paste ----------------------------------------------------------------------

void TModelform::CopyNodeActionExecute() {
  UncheckOtherCases();
  TProjectTree* tree = XmlTree();
  if (!CheckConfigSave(tree->FocusedNode)) return;
  TXmlNode node = GetFocusedXmlNode();
  CopySelfNode = node;
  CopyParentNode = node ? node.Parent() : TXmlNode();
  if (!IsCfgOrCase(XmlNodeCfgType(node))) {
    MessageDlg("No valid Config or Case tree node focused!\r\nCannot copy node.", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  AddLogLine("Changed");
  CopyDoc = std::make_unique<TXmlDocument>();
  CopyOfXmlNode = CopyDoc->New("NodeClipboard").NodeCopy(node);
  InitializeControlStates();
}

void TModelform::PasteNodeActionExecute() {
  auto error = [](const char* text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0); };
  TXmlNode target = GetFocusedXmlNode();
  if (!target) return error("No treenode focused!\r\nCannot paste, aborting pasting...");
  if (!CopyOfXmlNode) return;
  const TCfgType copyKind = XmlNodeCfgType(CopyOfXmlNode);
  const TCfgType targetKind = XmlNodeCfgType(target);
  if (CfgTypeLevel(copyKind) < CfgTypeLevel(targetKind))
    return error("Cannot paste a Config node under a Case node.");
  if (target == CopySelfNode)
    return error("Cannot copy a Config or Case node to itself as a sub node.\r\nUse Add case / "
                 "config instead.");
  if (!(target == CopyParentNode)) {
    if (!EnvOn(&TEnvOptionsForm::AllowCopyPasteOutsideParenTCheckFld))
      return error("Cannot copy the node into a different node\r\nthan the original parent of the "
                   "copy!");
    // Headless answer Abort: a library call pastes only where it was copied.
    if (MessageDlg("You are about to copy the node into a different node\r\nthan the original "
                   "parent of the copy!\r\n\r\nContinue?",
                   mtWarning, TMsgDlgButtons{mbOK, mbAbort}, 0, mbAbort) == mrAbort)
      return;
  }
  const std::string copyID = CopyOfXmlNode.AttributeByName("ID");
  if (!NewCfgCaseXmlNode(CopyOfXmlNode.Name(), target, true, copyKind == ctCfgCase, CopyOfXmlNode))
    return;
  LogMemo.Clear();
  AddLogLine(Format("Copied from %s %s", {CfgTypeToStr(copyKind), copyID}));
  // Stored as differences from its new parent.
  Modified = true;
  SaveNodeData();
  CopyDoc.reset();
  CopyOfXmlNode = CopySelfNode = CopyParentNode = TXmlNode();
  InitializeControlStates();
}

// ---- moving, converting ------------------------------------------------------------------

void TModelform::MoveTreeNode(bool Up) {
  TProjectTree* tree = XmlTree();
  CheckConfigSave(tree->FocusedNode); // the answer does not stop the move
  TXmlNode node = GetFocusedXmlNode();
  if (!IsCfgOrCase(XmlNodeCfgType(node))) return;
  TXmlNode parent = node.Parent();
  const std::vector<TXmlNode> siblings = parent.Children();
  const int at = node.IndexInParent();
  TXmlNode other;
  for (int i = at + (Up ? -1 : 1); i >= 0 && i < static_cast<int>(siblings.size());
       i += Up ? -1 : 1)
    if (IsCfgOrCaseXmlNode(siblings[static_cast<size_t>(i)])) {
      other = siblings[static_cast<size_t>(i)];
      break;
    }
  if (!other) return;
  const auto tables = CaseTables.CaseTableNamesByNode();
  // The two elements change places; whatever lies between them stays.
  TXmlNode first = Up ? other : node, second = Up ? node : other;
  const int firstAt = first.IndexInParent();
  TXmlNode afterFirst = parent.Nodes(firstAt + 1);
  parent.MoveChildAfter(first, second);
  if (!(afterFirst == second)) parent.MoveChildBefore(second, afterFirst);
  RegenerateXmlTree();
  {
    TFlagScope inhibit(InhibitModelReload);
    FocusXmlTreeNode(tree->NodeOf(node), 0);
  }
  // Both nodes changed places: their cases' rows go with them.
  CaseTables.FollowCaseTableNames(tables);
  ProjectModified = true;
}

void TModelform::Case2ConfigActionExecute() {
  UncheckOtherCases();
  TXmlNode node = GetFocusedXmlNode();
  if (XmlNodeCfgType(node) != ctCfgCase) {
    MessageDlg("No 'Case' node focused!", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  TXmlNode parent = node.Parent();
  const TCfgType pk = XmlNodeCfgType(parent);
  if (pk != ctCfgBaseCfg && pk != ctCfgConfig) {
    MessageDlg("No 'Configuration'-type parent node found!", mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  AddLogLine("Changed (Case to Configuration)");
  node.SetName("Config");
  node.DeleteAttribute("Mode");
  const std::string proposed = UniqueChildID(parent, "Config", "Config_1", std::string::npos, node);
  std::string id = proposed;
  for (;;) {
    if (!InputQuery("Config name", "Enter name", id)) break; // keeps its old ID
    id = BlanksToUnderscores(Trim(id));
    if (!id.empty()) {
      node.SetAttribute("ID", UniqueChildID(parent, "Config", id, std::string::npos, node));
      break;
    }
    MessageDlg("Invalid Node ID", mtError, TMsgDlgButtons{mbOK}, 0);
    id = proposed;
  }
  RegenerateXmlTree();
  ProjectModified = true;
  InitializeControlStates();
}

// ---- copying into the parent -------------------------------------------------------------

namespace {

// The question asked before data goes into a parent that passes it on to
// other children; headless answer No (the parent's data stays).
bool ParentChildrenAgree(TXmlTreeNode* Node, const char* What) {
  if (!Node || !Node->Parent || Node->Parent->Children.size() <= 1) return true;
  return MessageDlg(Format("Parent has other childs that will be affected through inheritance "
                           "after %s been copied to parent.\r\nAre you sure you want to continue?",
                           {std::string(What)}),
                    mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) == mrYes;
}

} // namespace

void TModelform::CopyToParentActionExecute() {
  TProjectTree* tree = XmlTree();
  TXmlTreeNode* focused = tree->FocusedNode;
  if (!focused || !focused->Element) {
    MessageDlg("No tree node focused!\r\nCannot copy, aborting copy...", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  TXmlNode node = focused->Element;
  TXmlNode parent = node.Parent();
  if (TargetCfgReadOnly(parent)) return;
  if (!CheckConfigSave(focused)) return;
  if (!IsCfgOrCase(XmlNodeCfgType(node))) return;
  if (!ParentChildrenAgree(focused, "this node has")) return;
  TFlagScope loading(LoadingCfgCase);
  const std::string parentLog = DecodeXmlMultiLineText(parent.ReadString("Log", ""));
  WriteModelDataToXmlNode(parent);
  ReduceToDifferences(parent);
  ReduceToDifferences(node);
  AddLogLineToXml(parent,
                  parentLog + MemoLogLineString(Format("Changed by \"Copy to parent\" (from child "
                                                       "%s %s)",
                                                       {CfgTypeToStr(XmlNodeCfgType(node)),
                                                        node.AttributeByName("ID")})));
  ProjectModified = true;
  RegenerateDetailXmlTree();
}

void TModelform::CopyComponentToParentActionExecute() {
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  if (selected.size() != 1) {
    MessageDlg("Multiple components cannot be copied\r\nto the parent node!\r\nPlease select a "
               "single component.",
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  TZOLcomp* block = selected.front();
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  TXmlNode node = GetFocusedXmlNode();
  if (!node || !focused) return;
  TXmlNode parent = node.Parent();
  if (TargetCfgReadOnly(parent)) return;
  if (!IsCfgOrCase(XmlNodeCfgType(node))) return;
  if (!CheckCompCfgType(block, XmlNodeCfgType(parent), true)) return;
  if (!ParentChildrenAgree(focused, "this component has")) return;
  if (TXmlNode own = ZOLcomponentXmlNode(node, block))
    node.NodeByName("Components").NodeRemove(own);
  WriteZOLcompToXml(parent.NodeFindOrCreate("Components"), block, true);
  AddLogLineToXml(parent, MemoLogLineString(Format(
                              "Changed by Copy component to parent of child %s \"%s\" %s component",
                              {CfgTypeToStr(XmlNodeCfgType(node)), node.AttributeByName("ID"),
                               block->ShortIDstr()})));
  ProjectModified = true;
}

void TModelform::CopyOptionsSetToParent(TFieldForm* OptionsForm,
                                        TCfgCaseOptionsElement CfgOptions) {
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  TXmlNode node = GetFocusedXmlNode();
  TOptionSetOfForm set{};
  if (!OptionsForm || !IsCfgOrCase(XmlNodeCfgType(node)) ||
      !OptionSetOfForm(this, OptionsForm, set) || set.Set != CfgOptions)
    return;
  TXmlNode parent = node.Parent();
  if (TargetCfgReadOnly(parent)) return;
  if (!ParentChildrenAgree(focused, "these options/settings have")) return;
  if (CfgOptions == crcAmbConditions) {
    OptionsForm->WriteToXML(parent.NodeFindOrCreate("AmbConditions"));
  } else {
    if (TXmlNode own = node.FindNode(std::string("Options/") + set.Name))
      node.NodeByName("Options").NodeRemove(own);
    OptionsForm->WriteToXML(parent.NodeFindOrCreate("Options").NodeFindOrCreate(set.Name));
  }
  ProjectModified = true;
}

void TModelform::CopyOptionsSetToParent(TFieldForm* OptionsForm) {
  TOptionSetOfForm set{};
  if (OptionSetOfForm(this, OptionsForm, set)) CopyOptionsSetToParent(OptionsForm, set.Set);
}

// ---- reverting to the parent -------------------------------------------------------------

void TModelform::RevertToParentActionExecute() {
  TProjectTree* tree = XmlTree();
  TXmlTreeNode* focused = tree->FocusedNode;
  if (!focused || !focused->Element) {
    MessageDlg("No tree node focused!\r\nCannot copy, aborting copy...", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  TXmlNode node = focused->Element;
  if (!IsCfgOrCase(XmlNodeCfgType(node)) || !IsAnyCfg(XmlNodeCfgType(node.Parent()))) return;
  if (TargetCfgReadOnly(node)) return;
  bool emptyLog = false;
  TCustomRadioGroup* logOption =
      EnvOptionsForm ? EnvOptionsForm->CfgCaseLogOptionsRadioGrp : nullptr;
  const int item = logOption ? logOption->ItemIndex() : 0;
  if (item == 1) {
    emptyLog = true;
  } else if (item != 2) {
    // Headless answer No: the log is kept.
    emptyLog = ShowConfirmOptionAndSet(
        "Log data handling",
        Format("Also empty Log data of this %s?", {CfgTypeToStr(XmlNodeCfgType(node))}),
        "Do not ask me again (set Environment options Case mgmnt setting)", logOption);
  }
  const std::string keptLog = emptyLog ? std::string() : LogMemo.Text();
  // Only the node's own data goes; its child nodes stay below it.
  for (const char* name : NodeDataElements)
    while (TXmlNode c = node.NodeByName(name))
      node.NodeRemove(c);
  Modified = false;
  LoadTreeNode(focused, 0, "", {}, true);
  ProjectModified = true;
  LogMemo.SetText(keptLog);
  AddLogLine("Reverted to parent");
  WriteCfgCaseLogToXml(node, LogMemo.Text());
  RegenerateDetailXmlTree();
}

namespace {

// Reloads part of the focused node from its parent, then makes the focused
// node the shown one again, changed, so that the next store writes the
// inherited values and reduces them away.
void ReloadPartFromParent(TModelform* M, TXmlTreeNode* Focused, const std::string& CompID,
                          TCfgCaseOptionsElementSet Sets) {
  M->LoadTreeNode(Focused->Parent, 0, CompID, Sets, true);
  M->XmlTree()->FocusedNode = Focused;
  M->LastLoadedXmlNode = Focused->Element;
  M->Modified = true;
}

} // namespace

void TModelform::RevertComponentToParentActionExecute() {
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  if (selected.size() != 1 || !focused || !focused->Parent) return;
  TXmlNode node = focused->Element;
  if (TargetCfgReadOnly(node) || !IsCfgOrCase(XmlNodeCfgType(node))) return;
  TZOLcomp* block = selected.front();
  if (!CompHasParentZOLcomponent(block)) {
    MessageDlg(Format("Component %s has no parent", {block->ShortIDstr()}), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  ReloadPartFromParent(this, focused, block->ShortIDstr(), {});
}

void TModelform::RevertOptionsSetToParent(TCfgCaseOptionsElementSet CfgOptionSet) {
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  if (!focused || !focused->Parent || CfgOptionSet.Empty()) return;
  TXmlNode node = focused->Element;
  if (!IsCfgOrCase(XmlNodeCfgType(node)) || TargetCfgReadOnly(node)) return;
  ReloadPartFromParent(this, focused, "", CfgOptionSet);
}

void TModelform::RevertOptionsSetToParent(TFieldForm* OptionsForm) {
  TOptionSetOfForm set{};
  if (!OptionSetOfForm(this, OptionsForm, set)) return;
  if (set.Set != crcXYGraphSets) {
    RevertOptionsSetToParent(TCfgCaseOptionsElementSet{set.Set});
    return;
  }
  // Graph settings load with no node: the node's own go, and the dialog
  // reads the nearest ones of its chain again.
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  if (!focused || !focused->Parent) return;
  TXmlNode node = focused->Element;
  if (!IsCfgOrCase(XmlNodeCfgType(node)) || TargetCfgReadOnly(node)) return;
  if (TXmlNode own = node.FindNode(std::string("Options/") + set.Name)) {
    node.NodeByName("Options").NodeRemove(own);
    ProjectModified = true;
  }
}

void TModelform::RevertChangesActionExecute() {
  if (!Modified) return;
  // Headless answer Cancel: the changes since loading stay.
  if (MessageDlg("Are you sure you want to reload all model data\r\nand delete all changes since "
                 "loading?",
                 mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) != mrOk)
    return;
  if (TXmlTreeNode* focused = XmlTree()->FocusedNode) {
    Modified = false;
    LoadTreeNode(focused, 0, "", {}, true);
  }
}

void TModelform::ResetAllCfgCaseSettingsActionExecute() {
  // Headless answer Cancel: the settings stay.
  if (MessageDlg("Are your sure you want to reset all options and settings back to "
                 "default?\r\nAll users settings including graph settings specified since "
                 "opening\r\nthis case/configuration will be lost.",
                 mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) != mrOk)
    return;
  for (TFieldForm* form : std::initializer_list<TFieldForm*>{OutpOptions, IterOptions, TransOptions,
                                                             GenOptions, ThermoDynOptionsForm()})
    if (form) form->ResetToCreateFormState(true);
}

// ---- moving a component into the child nodes --------------------------------------------

void TModelform::MoveComponentToChildConfigsCasesActionExecute() {
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  if (selected.size() > 1) {
    MessageDlg("Multiple components cannot be moved\r\nto the child node!\r\nPlease select a "
               "single component.",
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  if (selected.empty()) return;
  TZOLcomp* block = selected.front();
  TXmlTreeNode* focused = XmlTree()->FocusedNode;
  if (!CheckConfigSave(focused)) return;
  TXmlNode node = GetFocusedXmlNode();
  if (!IsAnyCfg(XmlNodeCfgType(node))) return;
  if (CompHasParentZOLcomponent(block)) {
    MessageDlg("Cannot move components which have parents in child cases/configs.\r\nCan only "
               "move component to child from top most instance in project tree.",
               mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  TXmlNode own = ZOLcomponentXmlNode(node, block);
  if (!own) return;
  std::vector<TXmlNode> children;
  for (TXmlNode c : node.Children())
    if (IsCfgOrCaseXmlNode(c)) children.push_back(c);
  for (TXmlNode c : children)
    if (block->ModelConfigType() != ctCfgNone &&
        CfgTypeLevel(block->ModelConfigType()) < CfgTypeLevel(XmlNodeCfgType(c))) {
      MessageDlg("Cannot move a Configuration component into a Case.\r\nMove operation aborted.",
                 mtError, TMsgDlgButtons{mbOK}, 80100);
      return;
    }
  if (children.empty()) {
    MessageDlg("No subcases or subconfigs found to move component to.\r\nMove operation aborted.",
               mtError, TMsgDlgButtons{mbOK}, 80100);
    return;
  }
  for (TXmlNode c : children) {
    if (TargetCfgReadOnly(c)) return; // the children handled keep their copies
    if (TXmlNode theirs = ZOLcomponentXmlNode(c, block)) {
      MergeXmlNodeTree(theirs, own);
    } else {
      c.NodeFindOrCreate("Components").NodeCopy(own);
      AddLogLineToXml(
          c, MemoLogLineString(Format("Changed by Move component %s from this %s\"s "
                                      "parent",
                                      {block->ShortIDstr(), CfgTypeToStr(XmlNodeCfgType(c))})));
    }
    ProjectModified = true;
  }
  if (TXmlNode comps = node.NodeByName("Components")) comps.NodeRemove(own);
  DeleteZOLcomp(block, false, false);
  Modified = true;
}

// ---- what the option forms ask of the model window ---------------------------------------

void TModelform::ResetConvergenceGrid() {
  if (ConvergenceForm) ConvergenceForm->ResetGrid();
}

bool TModelform::AltStationOutput() {
  return OutpOptions && OutpOptions->AltStationOutput && OutpOptions->AltStationOutput->Checked();
}

bool TModelform::CaseControlActive() {
  return std::as_const(*this).CaseControlActive();
}

bool TModelform::IsStStSeriesCase() {
  return GetCaseType() == ctpStStSeries;
}

bool TModelform::IsTransientCase() {
  return GetCaseType() == ctpTransient;
}

void TModelform::ClearDeteriorationValues() {
  ResetDeteriorationValues();
}
