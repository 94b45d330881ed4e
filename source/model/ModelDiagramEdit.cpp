// Editing the diagram: placing copies of blocks under the rules of the
// configuration/case tree, selecting them, deleting them and copying them
// through the component clipboard. Every structural change ends with a
// re-link and a change mark; the links follow from the positions alone.
#include "source/model/ModelForm.h"

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/CaseCtrlForm.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/options/EnvOptions.h"
#include "source/model/ProjectDoc.h"

namespace {

// The configuration and case nodes directly below Node.
std::vector<TXmlNode> ChildCfgNodes(TXmlNode Node) {
  std::vector<TXmlNode> out;
  if (!Node) return out;
  for (TXmlNode c : Node.Children())
    if (IsCfgOrCaseXmlNode(c)) out.push_back(c);
  return out;
}

bool CaseInputInConfigsAllowed() {
  return EnvOptionsForm && EnvOptionsForm->CaseInputinConfigsCheckBox &&
         EnvOptionsForm->CaseInputinConfigsCheckBox->Checked();
}

bool IsLineLink(const TZOLcomp* b) {
  return b->CompType() == ctLineLink;
}

void ErrorMessage(const std::string& Msg, int32_t HelpCtx = 0) {
  MessageDlg(Msg, mtError, TMsgDlgButtons{mbOK}, HelpCtx);
}

void InfoMessage(const std::string& Msg) {
  MessageDlg(Msg, mtInformation, TMsgDlgButtons{mbOK}, 0);
}

} // namespace

// ---- placement ---------------------------------------------------------------------

bool TModelform::CheckAllowOnlyOneComp(TZOLcomp* Block) {
  if (!Block || !Block->AllowOnlyOneComp()) return true;
  const std::string cls = Block->Formclassname();
  const std::string group = Trim(Block->ModelCompGroup());
  const bool inGroup = !SameText(group, "NONE");
  for (TZOLcomp* b : DiagramBlocks()) {
    if (b == Block || b->Deleted || b->Formclassname() != cls) continue;
    ErrorMessage(Format("Only one component of type %s (%s)\r\nallowed per model window!",
                        {cls, b->CompIDstr()}));
    return false;
  }
  if (inGroup) {
    for (TZOLcomp* b : DiagramBlocks()) {
      if (b == Block || b->Deleted || !SameText(Trim(b->ModelCompGroup()), group)) continue;
      ErrorMessage(Format("Only one component of group %s\r\nallowed per model window!",
                          {Block->ModelCompGroup()}));
      return false;
    }
  }
  const std::vector<TXmlNode> children = ChildCfgNodes(GetFocusedXmlNode());
  // The node named is the one holding the component, at any depth.
  auto holderID = [](TXmlNode e) { return OwnerCfgXmlNode(e.Parent()).AttributeByName("ID"); };
  for (TXmlNode child : children) {
    const TXmlNode e = ZOLcompByFormClassNameFromCfg(child, cls, true);
    if (!e) continue;
    ErrorMessage(Format("%0:s component found in child case/config %1:s.\r\nOnly one %0:s "
                        "component allowed per case or config!",
                        {cls, holderID(e)}));
    return false;
  }
  if (inGroup && !children.empty()) {
    std::vector<TZOLcomp*> libBlocks;
    GetModelCompGroupZOLlibcomps(Block->ModelCompGroup(), libBlocks);
    for (TZOLcomp* lib : libBlocks)
      for (TXmlNode child : children) {
        const TXmlNode e = ZOLcompByFormClassNameFromCfg(child, lib->Formclassname(), true);
        if (!e) continue;
        ErrorMessage(Format("%0:s component found in child case/config %1:s.\r\n%0:s belongs to "
                            "the %2:s group, as does %3:s.\r\nOnly one %2:s group component "
                            "allowed per case or config!",
                            {lib->Formclassname(), holderID(e), Block->ModelCompGroup(), cls}));
        return false;
      }
  }
  return true;
}

bool TModelform::CheckCompCfgType(TZOLcomp* Block, TCfgType NodeType, bool ShowMessage) const {
  if (!Block) return false;
  const TCfgType t = Block->ModelConfigType();
  if (t == ctCfgNone) return true;
  if (t >= ctCfgProject && t <= ctCfgConfig && NodeType == ctCfgCase) {
    if (ShowMessage) ErrorMessage("Cannot add a Configuration component into a Case", 80100);
    return false;
  }
  if (t == ctCfgCase && NodeType != ctCfgCase && !CaseInputInConfigsAllowed()) {
    if (ShowMessage)
      ErrorMessage("Cannot add a Case component into a Configuration\r\nwith \"Allow Case input "
                   "in configurations\" Environment option not set",
                   80101);
    return false;
  }
  return true;
}

bool TModelform::AddZOLcompToDiagram(TZOLcomp* Template, TZOLcomp*& NewBlock, int32_t Y, int32_t X,
                                     int32_t PlacementMode) {
  NewBlock = nullptr;
  if (!Template) return false;
  TZOLcomp* b = CopyZOLcompForModel(Template, this);
  if (!b) return false;
  b->SetParent(ModelBox);
  if (b->Compform) b->Compform->AfterLoad();
  int32_t left = 0, top = 0;
  if (PlacementMode == 1) {
    left = X - b->Width() / 2;
    top = Y - b->Height() / 2;
  } else {
    left = b->Left() + X;
    top = b->Top() + Y;
  }
  left = std::max(0, StretchHandle1->XGridAdjust(left));
  top = std::max(0, StretchHandle1->YGridAdjust(top));
  b->SetBounds(left, top, b->Width(), b->Height());
  if (IsLineLink(b)) {
    AssignUniqueLineLinkName(b);
  } else {
    b->CreateStationLabs();
    if (TZOLcompform* f = b->Compform) {
      // A refusal keeps the duplicate: nothing is asked here.
      AssignUniqueStrFldValue(f, f->CompName, "Comp.Name", false);
      if (f->ID && !Trim(f->ID->Text()).empty())
        AssignUniqueStrFldValue(f, f->ID, "Comp.ID", false);
    }
  }
  if (IsCase() && dynamic_cast<TCaseCtrlForm*>(b->Compform)) {
    bool abort = false;
    CaseTypeChanged(false, abort);
    if (abort) {
      delete b;
      return false;
    }
  }
  SelectZOLcomp(b, Multiattach);
  SingleClickEditComp = false;
  TryAlllinks();
  SetChangeStatus(true, ctModel);
  for (TZOLcomp* other : DiagramBlocks())
    if (auto* f = dynamic_cast<TZOLmodelcompform*>(other->Compform)) f->OtherCompAfterLoad();
  NewBlock = b;
  return true;
}

// ---- selection ---------------------------------------------------------------------

void TModelform::SelectZOLcomp(TZOLcomp* Block, bool Multi) {
  if (!Block) return;
  const bool inMultiple = StretchHandle1->ChildAttached(Block) && StretchHandle1->ChildCount() > 1;
  if (!inMultiple) {
    Multiattach = Multi;
    if (!Multiattach) StretchHandle1->Detach();
    StretchHandle1->Attach(Block);
  }
  JustAttached = true;
  DetachClickEnabled = true;
  TResizeMode mode = rmNone;
  if (StretchHandle1->ChildCount() == 1 && IsLineLink(Block))
    mode = Block->Width() < Block->Height() ? rmVert : rmHorz;
  StretchHandle1->SetResizeMode(mode);
  int32_t help = 0;
  if (StretchHandle1->ChildCount() == 1)
    help = IsLineLink(Block) ? 21900 : (Block->Compform ? Block->Compform->HelpContext() : 0);
  StretchHandle1->SetHelpContext(help);
}

std::vector<TZOLcomp*> TModelform::SelectedBlocks() const {
  std::vector<TZOLcomp*> out;
  for (int32_t i = 0; i < StretchHandle1->ChildCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(StretchHandle1->GetChildControl(i))) out.push_back(b);
  return out;
}

// ---- deleting ----------------------------------------------------------------------

bool TModelform::CompHasParentZOLcomponent(const TZOLcomp* Block) const {
  if (!Block || !GetFocusedXmlNode()) return false;
  return FocusedCfgChainHasComp(Trim(Block->ShortIDstr()), Block->CompType());
}

bool TModelform::CanSelectedCompsBeDeleted() const {
  if (!StretchHandle1->Attached() || !GetFocusedXmlNode()) return false;
  for (TZOLcomp* b : SelectedBlocks())
    if (!CompHasParentZOLcomponent(b) || dynamic_cast<TCtrlForm*>(b->Compform)) return true;
  return false;
}

bool TModelform::DeleteZOLcomp(TZOLcomp* Block, bool AllowInheritedCtrls, bool DeleteInChilds) {
  if (!Block) return false;
  const std::string N = Block->MessageIDstr();
  const TCompType kind = Block->CompType();
  if (IsCase() && (kind == ctModelComp || kind == ctLineLink || kind == ctNoGpLink ||
                   IsConfigComponent(Block))) {
    InfoMessage("Cannot delete Configuration or Linked components from Case.\r\n\r\n(" + N + ")");
    return false;
  }
  const TXmlNode focused = GetFocusedXmlNode();
  if (focused) {
    if (CompHasParentZOLcomponent(Block)) {
      if (AllowInheritedCtrls && dynamic_cast<TCtrlForm*>(Block->Compform)) {
        // Inherited: the node only records that it no longer uses it.
        Block->Deleted = true;
        Block->SetVisible(false);
        Block->SetBounds(-100, -100, Block->Width(), Block->Height());
        return true;
      }
      InfoMessage(
          "Cannot delete gas path components inherited from parent Case or Config.\r\n\r\n(" + N +
          ")");
      return false;
    }
    const TXmlNode own = ZOLcomponentXmlNode(focused, Block);
    const std::string id = own ? own.AttributeByName("ID") : Trim(Block->ShortIDstr());
    bool adapted = false;
    for (TXmlNode child : ChildCfgNodes(focused))
      if (FindXmlNodeByNameAndAttr(child, "TZOLcomp", "ID", true, true, id)) adapted = true;
    if (adapted && DeleteInChilds) {
      // Headless: Cancel, so that nothing stored is lost unasked.
      if (MessageDlg(N + " has adapted child versions in sub-cases/configs." + "\r\n" +
                         "Are you sure you want to delete this component and all descendent "
                         "derivatives?" +
                         "\r\n" + "This deletion cannot be undone.",
                     mtConfirmation, mbOKCancel, 0, mbCancel) != mrOk)
        return false;
      std::vector<TXmlNode> found;
      XmlNodesByNameAndAttr(focused, "TZOLcomp", "ID", id, found);
      for (TXmlNode n : found)
        if (TXmlNode parent = n.Parent()) parent.NodeRemove(n);
    }
  }
  delete Block;
  return true;
}

void TModelform::DeleteSelectedComps(bool DeleteInChilds) {
  if (!StretchHandle1->Attached()) return;
  Multiattach = false;
  UnlinkAll();
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  StretchHandle1->Detach();
  bool any = false;
  for (TZOLcomp* b : selected)
    if (DeleteZOLcomp(b, true, DeleteInChilds)) any = true;
  if (any) SetChangeStatus(true, ctModel);
  TryAlllinks();
}

// ---- component clipboard -------------------------------------------------------------

void TModelform::CopyToCompClipBoard() {
  ClearCompClipboard();
  CopyClipBoardCount = 0;
  // Independent copies: they outlive this window and its blocks.
  for (TZOLcomp* b : SelectedBlocks())
    CompClipboard.push_back(CopyZOLcompForModel(b, nullptr));
  CompClipboardModelForm = this;
}

void TModelform::CopyFromCompClipBoard() {
  StretchHandle1->Detach();
  Multiattach = true;
  // Each paste into the source window lands one grid step further; the
  // first paste elsewhere lands on the original place.
  const int32_t n = CompClipboardModelForm == this ? ++CopyClipBoardCount : CopyClipBoardCount++;
  const int32_t offset = n * StretchHandle1->GridX() + 1;
  const TCfgType nodeType = GetFocusedXmlNodeType();
  const std::vector<TZOLcomp*> blocks = CompClipboard;
  for (TZOLcomp* b : blocks) {
    if (!CheckAllowOnlyOneComp(b) || !CheckCompCfgType(b, nodeType, true)) break;
    TZOLcomp* added = nullptr;
    AddZOLcompToDiagram(b, added, offset, offset, 2);
  }
}
