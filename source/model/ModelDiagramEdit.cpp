// Editing the diagram: placing copies of blocks under the rules of the
// configuration/case tree, selecting them, deleting them and copying them
// through the component clipboard. Every structural change ends with a
// re-link and a change mark; the links follow from the positions alone.
#include "source/model/ModelForm.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/DragDrop.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/ExtCtrls.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "source/controls/CaseCtrlForm.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/CompLib.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/options/EnvOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/GasConditionsForm.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/model/ProjectDoc.h"

namespace {

// The configuration and case nodes directly below Node.
std::vector<TXmlNode> ChildCfgNodes(TXmlNode Node) {
  std::vector<TXmlNode> out;
  // A null node gives an empty list, so callers may pass GetFocusedXmlNode() unchecked and simply
  // loop over nothing.
  if (!Node) return out;
  for (TXmlNode c : Node.Children())
    if (IsCfgOrCaseXmlNode(c)) out.push_back(c);
  return out;
}

bool CaseInputInConfigsAllowed() {
  // False while the options form or its check box does not exist, so the stricter rule holds until
  // the option can be read.
  return EnvOptionsForm && EnvOptionsForm->CaseInputinConfigsCheckBox &&
         EnvOptionsForm->CaseInputinConfigsCheckBox->Checked();
}

bool IsLineLink(const TZOLcomp* b) {
  // Line links are treated apart in the code below: they get a unique name instead of station
  // labels, resize along one axis when selected alone, and open no edit form.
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
  // The check runs from near to far: the class on this canvas, the group on this canvas, the class
  // in the child cases and configurations, and last the group there. The first hit shows its
  // message and refuses. Block may be a palette template, a clipboard copy or a block of a window,
  // so it is only read here and nothing is placed yet. A null block, or one without the rule,
  // passes.
  if (!Block || !Block->AllowOnlyOneComp()) return true;
  const std::string cls = Block->Formclassname();
  const std::string group = Trim(Block->ModelCompGroup());
  // The group name "NONE", in any letter case, means that the component belongs to no group. Both
  // group searches are then skipped and only the class counts.
  const bool inGroup = !SameText(group, "NONE");
  // The block itself counts when it stands on the canvas: a copy of a
  // one-of-a-kind block is never placed beside its source.
  for (TZOLcomp* b : DiagramBlocks()) {
    // A block marked Deleted is an inherited control that this node no longer uses, so it does not
    // stand in the way of a new one. Class names must match exactly here, while group names below
    // are trimmed and compared without regard to case.
    if (b->Deleted || b->Formclassname() != cls) continue;
    ErrorMessage(Format("Only one component of type %s (%s)\r\nallowed per model window!",
                        {cls, b->CompIDstr()}));
    return false;
  }
  if (inGroup) {
    for (TZOLcomp* b : DiagramBlocks()) {
      if (b->Deleted || !SameText(Trim(b->ModelCompGroup()), group)) continue;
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
    // The numbered placeholders let one argument appear twice: %0:s is the class name in both
    // sentences, %1:s the ID of the node that holds the component.
    ErrorMessage(Format("%0:s component found in child case/config %1:s.\r\nOnly one %0:s "
                        "component allowed per case or config!",
                        {cls, holderID(e)}));
    return false;
  }
  // The child nodes are searched by form class name, so the group is first turned into the classes
  // of its library members and each class is then looked up in each child.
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

// Decides by the component's configuration type and the type of the node it would go into. A
// component of type ctCfgNone fits anywhere; a configuration component is refused in a case; a
// case component is refused outside a case unless the environment option allows it. With
// ShowMessage false the same test runs silently. It changes nothing, so it can be called before a
// copy is made.
bool TModelform::CheckCompCfgType(TZOLcomp* Block, TCfgType NodeType, bool ShowMessage) const {
  if (!Block) return false;
  const TCfgType t = Block->ModelConfigType();
  if (t == ctCfgNone) return true;
  // The range test relies on the order of TCfgType: the values from ctCfgProject to ctCfgConfig
  // are those that do not belong in a case. A new value inserted between them would fall under
  // this rule too.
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

// The handlers capture this window, so a block that carries them must not outlive it. Only the
// link points the block has at the time of the call get a handler; a point added later would need
// its own.
void TModelform::AttachZOLcompEvents(TZOLcomp* Block) {
  if (!Block) return;
  Block->OnResize = [this](TObject* Sender) { CompResize(Sender); };
  Block->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                              int32_t Y) { ZOLcompOnMouseDown(Sender, Button, Shift, X, Y); };
  Block->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y) { ZOLcompOnMouseUp(Sender, Button, Shift, X, Y); };
  Block->OnDblClick = [this](TObject* Sender) { ZOLcompDblClick(Sender); };
  Block->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
    ZOLcompOnMouseMove(Sender, Shift, X, Y);
  };
  Block->SetPopupMenu(ZOLCompPopupMenu);
  for (TZOLLink* l : Block->Links())
    l->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y) { LinkMouseDown(Sender, Button, Shift, X, Y); };
}

// Places a copy of Template; the template itself stays where it is. Note the order of the
// coordinates, Y before X. Mode 1 takes them as the centre of the new block, any other mode as an
// offset from the position the copy brought along. The rules of CheckAllowOnlyOneComp and
// CheckCompCfgType are not tested here, so callers test them first. NewBlock is null unless the
// result is true.
bool TModelform::AddZOLcompToDiagram(TZOLcomp* Template, TZOLcomp*& NewBlock, int32_t Y, int32_t X,
                                     int32_t PlacementMode) {
  NewBlock = nullptr;
  if (!Template) return false;
  TZOLcomp* b = CopyZOLcompForModel(Template, this);
  if (!b) return false;
  b->SetParent(ModelBox);
  AttachZOLcompEvents(b);
  if (b->Compform) b->Compform->AfterLoad();
  // In 64 bits: a block may stand anywhere in the range a document keeps.
  int32_t left = 0, top = 0;
  if (PlacementMode == 1) {
    // With X = 200 and a block 70 wide the left edge comes to 165, before it is put on the grid.
    left = ClampToInt32(int64_t{X} - b->Width() / 2);
    top = ClampToInt32(int64_t{Y} - b->Height() / 2);
  } else {
    left = ClampToInt32(int64_t{b->Left()} + X);
    top = ClampToInt32(int64_t{b->Top()} + Y);
  }
  // The limit comes after the grid step, so a block dropped half outside the top or left edge ends
  // at 0 and not at a negative grid position.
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
  // A case control can change the type of the case, and that change can be refused. The copy is
  // then freed while it is not yet attached to the handles, so the selection keeps no pointer to
  // it.
  if (IsCase() && dynamic_cast<TCaseCtrlForm*>(b->Compform)) {
    bool abort = false;
    CaseTypeChanged(false, abort);
    if (abort) {
      delete b;
      return false;
    }
  }
  // Multiattach decides whether the copy joins the selection or replaces it. A paste and a dropped
  // selection set it first, so that all their copies end up selected together; a palette drop
  // clears it.
  SelectZOLcomp(b, Multiattach);
  // Otherwise the next click on the handles would open the edit form of a block that has only just
  // been placed, see StretchHandle1Click.
  SingleClickEditComp = false;
  TryAlllinks();
  SetChangeStatus(true, ctModel);
  // Runs after TryAlllinks, so a form that looks at the other components here finds the new block
  // already linked.
  for (TZOLcomp* other : DiagramBlocks())
    if (auto* f = dynamic_cast<TZOLmodelcompform*>(other->Compform)) f->OtherCompAfterLoad();
  NewBlock = b;
  return true;
}

// ---- selection ---------------------------------------------------------------------

void TModelform::SelectZOLcomp(TZOLcomp* Block, bool Multi) {
  if (!Block) return;
  // A block that already belongs to a selection of several leaves that selection and Multiattach
  // as they are. Pressing on one member therefore does not lose the others, and the whole group
  // can be dragged or opened in the menu.
  const bool inMultiple = StretchHandle1->ChildAttached(Block) && StretchHandle1->ChildCount() > 1;
  if (!inMultiple) {
    Multiattach = Multi;
    if (!Multiattach) StretchHandle1->Detach();
    StretchHandle1->Attach(Block);
  }
  JustAttached = true;
  // ModelBoxMouseUp drops the selection on a plain click beside the blocks only while this is set.
  DetachClickEnabled = true;
  TResizeMode mode = rmNone;
  // A single line link can only be stretched along its long side: one of 20 x 80 gets rmVert, one
  // of 80 x 20 or a square one rmHorz. Other blocks and selections of several get no resizing.
  if (StretchHandle1->ChildCount() == 1 && IsLineLink(Block))
    mode = Block->Width() < Block->Height() ? rmVert : rmHorz;
  StretchHandle1->SetResizeMode(mode);
  int32_t help = 0;
  if (StretchHandle1->ChildCount() == 1)
    help = IsLineLink(Block) ? 21900 : (Block->Compform ? Block->Compform->HelpContext() : 0);
  StretchHandle1->SetHelpContext(help);
  // In a case the handles hold linked blocks where they are.
  StretchHandle1->SetLocked(!CanMoveRotateSelection());
}

std::vector<TZOLcomp*> TModelform::SelectedBlocks() const {
  // The result is a list of its own, so callers can detach the handles or delete blocks while they
  // walk through it. The handles may hold other controls, which are left out.
  std::vector<TZOLcomp*> out;
  for (int32_t i = 0; i < StretchHandle1->ChildCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(StretchHandle1->GetChildControl(i))) out.push_back(b);
  return out;
}

// ---- deleting ----------------------------------------------------------------------

bool TModelform::CompHasParentZOLcomponent(const TZOLcomp* Block) const {
  if (!Block || !GetFocusedXmlNode()) return false;
  // A block counts as inherited when the chain of the focused node holds a component with the same
  // trimmed ID and the same type. Without a focused node nothing is inherited.
  return FocusedCfgChainHasComp(Trim(Block->ShortIDstr()), Block->CompType());
}

bool TModelform::CanSelectedCompsBeDeleted() const {
  // One deletable block is enough for the command to be offered; DeleteZOLcomp then decides block
  // by block. Inherited controls count as deletable because they can be hidden.
  if (!StretchHandle1->Attached() || !GetFocusedXmlNode()) return false;
  for (TZOLcomp* b : SelectedBlocks())
    if (!CompHasParentZOLcomponent(b) || dynamic_cast<TCtrlForm*>(b->Compform)) return true;
  return false;
}

// Ends in one of three ways: refused with a message or by Cancel (false), hidden because it is an
// inherited control (true, Block still exists), or freed (true, Block is gone). As true covers
// both of the last two, a caller must not touch Block afterwards. It must also have unlinked the
// block and taken it off the handles, as DeleteSelectedComps does.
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
        // Links follow from positions, so a hidden block must not stay among the others. Placement
        // keeps new blocks at 0 or above, which leaves the negative corner free for it.
        Block->SetVisible(false);
        Block->SetBounds(-100, -100, Block->Width(), Block->Height());
        return true;
      }
      InfoMessage(
          "Cannot delete gas path components inherited from parent Case or Config.\r\n\r\n(" + N +
          ")");
      return false;
    }
    // The versions in the child nodes are found by ID. The ID stored in this node is preferred for
    // that, and the block's own is used only when the node has no element for it yet.
    const TXmlNode own = ZOLcomponentXmlNode(focused, Block);
    const std::string id = own ? own.AttributeByName("ID") : Trim(Block->ShortIDstr());
    bool adapted = false;
    for (TXmlNode child : ChildCfgNodes(focused))
      if (FindXmlNodeByNameAndAttr(child, "TZOLcomp", "ID", true, true, id)) adapted = true;
    // With DeleteInChilds false nothing is asked, and the versions stored in the child nodes stay
    // in the document when the block goes.
    if (adapted && DeleteInChilds) {
      // Headless: Cancel, so that nothing stored is lost unasked.
      if (MessageDlg(N + " has adapted child versions in sub-cases/configs." + "\r\n" +
                         "Are you sure you want to delete this component and all descendent "
                         "derivatives?" +
                         "\r\n" + "This deletion cannot be undone.",
                     mtConfirmation, mbOKCancel, 0, mbCancel) != mrOk)
        return false;
      // The elements are collected first and removed afterwards, so the tree does not change under
      // the search. The search starts at the focused node itself and not only at its children.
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
  // The order matters: the links are undone while every block still exists, the selection is
  // copied, and the handles let go before any block is freed. Linking again at the end is needed
  // even when every deletion was refused, because UnlinkAll has already run.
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
  // The count of pastes starts again with each copy, so the first paste into this window is one
  // grid step away from the originals, however often the previous contents were pasted.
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
  // With a grid of 10 the first paste into the source window has n = 1 and offset 11, the second n
  // = 2 and offset 21. In another window the first has n = 0 and offset 1, which the grid step in
  // AddZOLcompToDiagram then takes up.
  const int32_t offset = n * StretchHandle1->GridX() + 1;
  const TCfgType nodeType = GetFocusedXmlNodeType();
  // A copy of the list, not of the blocks: the pointers still belong to the clipboard and serve as
  // templates, so the same contents can be pasted again.
  const std::vector<TZOLcomp*> blocks = CompClipboard;
  for (TZOLcomp* b : blocks) {
    // The first refusal ends the paste, so there is one message and not one per block. The copies
    // placed before it stay.
    if (!CheckAllowOnlyOneComp(b) || !CheckCompCfgType(b, nodeType, true)) break;
    TZOLcomp* added = nullptr;
    AddZOLcompToDiagram(b, added, offset, offset, 2);
  }
}

// ---- dropping ------------------------------------------------------------------------

void TModelform::ModelBoxDragDrop(TObject* /*Sender*/, TObject* Source, int32_t X, int32_t Y) {
  // Source is either a template from the palette, of which one copy is placed and selected, or the
  // handles of this or another model window with the blocks they hold. For handles, the keys held
  // during the drag decide what happens to the originals: Shift deletes them, so that the drop is
  // a move, and without Shift they stay.
  const TCfgType nodeType = GetFocusedXmlNodeType();
  TZOLcomp* added = nullptr;
  if (auto* tmpl = dynamic_cast<TZOLcomp*>(Source)) {
    if (!CheckAllowOnlyOneComp(tmpl) || !CheckCompCfgType(tmpl, nodeType, true)) return;
    StretchHandle1->Detach();
    Multiattach = false;
    AddZOLcompToDiagram(tmpl, added, Y, X, 1);
    return;
  }
  auto* h = dynamic_cast<TStretchHandle*>(Source);
  if (!h) return;
  auto* source = dynamic_cast<TModelform*>(h->Owner());
  // The drop ends the drag, whether or not its release reaches the handles.
  if (source) source->SelectionDragging = false;
  // When the selection comes from this same window the originals stay attached for now, since the
  // handles' own bounds and children are still read below.
  if (h != StretchHandle1) StretchHandle1->Detach();
  Multiattach = true;
  std::vector<TZOLcomp*> blocks;
  for (int32_t i = 0; i < h->ChildCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(h->GetChildControl(i))) blocks.push_back(b);
  // The offset is where the handles were gripped, measured from their corner. Drop point minus
  // offset is therefore their new corner, and each block keeps its distance from it. Example
  // across: grip 10, drop at 300, handles at 115, block at 120 and 70 wide. The centre is 300 +
  // 120 + 35 - 10 - 115 = 330, so the block stands at 295, again 5 right of the handles' new left
  // side at 290. A drop point smaller than the grip is raised to it, which keeps that corner at 0
  // or more.
  const TPoint off = h->DragOffset();
  const TRect hr = h->BoundsRect();
  // Only the blocks whose copies stand may leave their window.
  std::vector<TZOLcomp*> placed;
  for (TZOLcomp* b : blocks) {
    // A refusal ends the loop. The blocks after it are not copied, and as they are not in placed,
    // a move leaves them in their window.
    if (!CheckAllowOnlyOneComp(b) || !CheckCompCfgType(b, nodeType, true)) break;
    // In 64 bits: the blocks and the handles may stand far out.
    const int32_t cx =
        ClampToInt32(int64_t{std::max(X, off.X)} + b->Left() + b->Width() / 2 - off.X - hr.Left);
    const int32_t cy =
        ClampToInt32(int64_t{std::max(Y, off.Y)} + b->Top() + b->Height() / 2 - off.Y - hr.Top);
    if (AddZOLcompToDiagram(b, added, cy, cx, 1)) placed.push_back(b);
  }
  if (h->DragShiftState.Contains(ssShift) && source) {
    // A move. The links are undone before any original goes, and each original leaves the handles
    // before it is freed, so that neither refers to a block that no longer exists.
    source->UnlinkAll();
    for (TZOLcomp* b : placed) {
      h->ReleaseChild(b);
      delete b;
    }
    source->TryAlllinks();
  } else if (h->DragShiftState.Contains(ssCtrl) && h == StretchHandle1) {
    // Copying within one window: the originals leave the selection and only the new copies stay
    // attached, ready to be moved on.
    for (TZOLcomp* b : blocks)
      h->ReleaseChild(b);
  }
  // Both handles may have gained or lost blocks without passing through SelectZOLcomp, so the help
  // topic is set again here. For a drop within one window this is the same object twice, which
  // does no harm.
  for (TStretchHandle* handle : {h, StretchHandle1})
    if (handle->ChildCount() == 1)
      if (auto* b = dynamic_cast<TZOLcomp*>(handle->GetChildControl(0)))
        handle->SetHelpContext(b->Compform ? b->Compform->HelpContext() : 0);
  // SelectZOLcomp set both flags for each copy. They are cleared so that a mouse release on the
  // canvas after the drop does not detach the new selection.
  JustAttached = false;
  DetachClickEnabled = false;
}

// ---- moving, rotating, resizing --------------------------------------------------------

std::string TModelform::MovedInChildWarningText() const {
  // One line for each pair of selected block and direct child node in which the child stores a
  // position or rotation of its own. A child that holds the component without Left, Top or
  // RotAngle gives no line. The text is empty when there is nothing to warn of.
  std::string text;
  const std::vector<TXmlNode> children = ChildCfgNodes(GetFocusedXmlNode());
  for (TZOLcomp* b : SelectedBlocks())
    for (TXmlNode child : children) {
      const TXmlNode e = child.NodeByName("Components")
                             ? child.NodeByName("Components")
                                   .NodeByAttribute("TZOLcomp", "ID", Trim(b->ShortIDstr()))
                             : TXmlNode();
      if (!e || !(e.NodeByName("Left") || e.NodeByName("Top") || e.NodeByName("RotAngle")))
        continue;
      if (!text.empty()) text += "\r\n";
      text += Format("Component \"%s\" has been moved/rotated in child %s \"%s\".",
                     {b->CompIDstr(), child.Name(), child.AttributeByName("ID")});
    }
  return text;
}

void TModelform::ShowMovedInChildWarning() {
  const std::string text = MovedInChildWarningText();
  // Hints already shown stay when there is nothing to warn of; CanMoveRotateSelection clears them
  // before it calls this.
  if (text.empty()) return;
  StretchHandle1->SetHint("Warning:\r\n" + text);
  ModelBox->SetHint("Warning:\r\n" + text);
}

// More than a question: it also resets the hints of the canvas and the handles and then sets
// either the reason for a refusal or the warning about child nodes. It looks at the current
// selection, so it has to be called after blocks were attached or detached. In a case one block of
// a type other than ctNoLink refuses the whole selection, even if the others could move.
bool TModelform::CanMoveRotateSelection() {
  ModelBox->SetHint("");
  StretchHandle1->SetHint("");
  if (IsCase())
    for (TZOLcomp* b : SelectedBlocks()) {
      if (b->CompType() == ctNoLink) continue;
      StretchHandle1->SetHint(Format(
          "Cannot move/rotate Config or Linked component\r\n%s in a Case.", {b->MessageIDstr()}));
      return false;
    }
  ShowMovedInChildWarning();
  return true;
}

void TModelform::RotateCompIcon(TZOLcomp* Block) {
  if (!Block || !Block->Modelcopy || !CanMoveRotateSelection()) return;
  // The handles let go before the block turns and take it again at the end, so that they are laid
  // around its new bounds.
  StretchHandle1->Detach();
  Block->Rotate();
  TryAlllinks();
  SetChangeStatus(true, ctModel);
  SelectZOLcomp(Block, false);
}

// Lays out the picture and the link points of a block for its new size. Wold and Hold are the size
// of the last layout; they are the base for the scaling and are brought up to date at the end.
// Without a positive old size there is no ratio to scale by. Rotation is left out because it is
// not a change of scale, and ResizingZOLComp stops the SetBounds below from entering here again.
void TModelform::CompResize(TObject* Sender) {
  auto* b = dynamic_cast<TZOLcomp*>(Sender);
  if (!b || !b->Modelcopy || b->Rotating || ResizingZOLComp || b->Wold <= 0 || b->Hold <= 0) return;
  ResizingZOLComp = true;
  int32_t w = b->Width(), h = b->Height();
  // The old size tells which side is the long one, and the old short side sets the limit. A line
  // link of 80 x 20 dragged down to 30 x 20 becomes 40 x 20.
  if (IsLineLink(b)) {
    // The long side stays at least twice the short one.
    if (b->Wold >= b->Hold)
      w = std::max(w, 2 * b->Hold);
    else
      h = std::max(h, 2 * b->Wold);
    if (w != b->Width() || h != b->Height()) b->SetBounds(b->Left(), b->Top(), w, h);
  }
  for (int i = 0; i < b->ControlCount(); ++i) {
    TControl* c = b->Controls(i);
    if (auto* img = dynamic_cast<TImage*>(c)) {
      img->SetBounds(img->Left(), img->Top(), w - 20, h - 20);
    } else if (auto* l = dynamic_cast<TZOLLink*>(c)) {
      int32_t left = 0, top = 0;
      if (IsLineLink(b)) {
        // The points of a line link sit at its ends. One at 0 or 1 stays at the near edge, and any
        // other is put flush with the far edge.
        left = l->Left() > 1 ? w - l->Width() : 0;
        top = l->Top() > 1 ? h - l->Height() : 0;
      } else {
        // The link's centre keeps its relative place; halves go to even.
        auto scale = [](int32_t pos, int32_t size, int32_t old) {
          // The 5 is half of a link point 10 wide, which turns the corner into the centre and
          // back. Example: a point at 30 in a block of 70 has its centre at 35, the middle. At
          // size 140 this gives 140 * 35 / 70 - 5 = 65, so the centre is at 70, the middle again.
          const auto v =
              static_cast<int32_t>(std::nearbyint(static_cast<double>(size) * (pos + 5) / old - 5));
          // A point that would end close to the edge is put on it. One at 0 in a block going from
          // 70 to 100 computes to 2.14, rounds to 2 and goes back to 0.
          return v < 5 ? 0 : v;
        };
        left = scale(l->Left(), w, b->Wold);
        top = scale(l->Top(), h, b->Hold);
      }
      l->SetBounds(left, top, l->Width(), l->Height());
    }
  }
  b->Wold = w;
  b->Hold = h;
  // Reading a project resizes blocks too, and that must not mark the model as changed.
  if (!LoadingProject) SetChangeStatus(true, ctModel);
  ResizingZOLComp = false;
}

// ---- calculation order of unlinked blocks ------------------------------------------------

namespace {

TZOLcomp* SingleUnlinked(const std::vector<TZOLcomp*>& Selected) {
  // Only a single selected block of type ctNoLink qualifies: a linked one has its place in the
  // calculation through its links. Null makes both commands below do nothing.
  return Selected.size() == 1 && Selected[0]->CompType() == ctNoLink ? Selected[0] : nullptr;
}

} // namespace

void TModelform::ComponentMoveToStartOfCalcOrderActionExecute() {
  TZOLcomp* b = SingleUnlinked(SelectedBlocks());
  if (!b) return;
  // For an unlinked block the stacking order of the canvas stands for the calculation order: the
  // back is the start, the front the end. InitModel then takes up the new order.
  b->SendToBack();
  SetChangeStatus(true, ctModel);
  InitModel(false);
}

void TModelform::ComponentMoveToEndOfCalcOrderActionExecute() {
  TZOLcomp* b = SingleUnlinked(SelectedBlocks());
  if (!b) return;
  b->BringToFront();
  SetChangeStatus(true, ctModel);
  InitModel(false);
}

int32_t TModelform::CheckedCaseCount() {
  int32_t n = 0;
  // Configuration nodes with a checked box are not counted, only elements named "Case".
  for (TXmlTreeNode* node : XmlTree()->AllNodes())
    if (node->HasCheckBox && node->Checked && node->Element.Name() == "Case") ++n;
  return n;
}

// ---- editing a component ------------------------------------------------------------------

void TModelform::EditZOLcomp(TZOLcomp* Block, const std::string& FocusCompName) {
  if (!Block) return;
  // A running simulation is told to stop before the form opens, and this also happens when the
  // edit is refused just below.
  Simulating = false;
  const bool noCaseTypeEdit = EnvOptionsForm && EnvOptionsForm->CaseEditNoCaseTypeCheckBox &&
                              EnvOptionsForm->CaseEditNoCaseTypeCheckBox->Checked();
  // In a case the case type has to be chosen before any component can be edited, unless the
  // environment option lifts the rule. While the options form does not exist the rule applies.
  if (IsCase() && GetCaseType() == ctpNone && !noCaseTypeEdit) {
    ErrorMessage("No case type selected, select a case type in the project tree.");
    return;
  }
  GetComponentNames(&CNameList);
  if (!IsLineLink(Block) && Block->Compform) {
    SetCompFormPopupParent(Block->Compform);
    // Only OK marks a change. Changed design point input counts as a change of the model itself,
    // other input only as ctInput. Closing the form any other way leaves the change status alone.
    if (Block->EditForm(FocusCompName) == mrOk)
      if (auto* f = dynamic_cast<TZOLmodelcompform*>(Block->Compform))
        SetChangeStatus(true, f->DesignPointInputChanged ? ctModel : ctInput);
  }
  // The labels are brought up to date after Cancel and for line links as well, but not after the
  // two early returns above.
  RefreshCompLabs();
  SetStationLabels();
}

// ---- mouse ---------------------------------------------------------------------------------

void TModelform::ZOLcompOnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                  int32_t /*X*/, int32_t /*Y*/) {
  auto* b = dynamic_cast<TZOLcomp*>(Sender);
  if (!b || (Button != mbLeft && Button != mbMiddle)) return;
  // Read before the selection changes. When this click selected the first block, the next click
  // lands on the handles that now cover it, and StretchHandle1Click opens the edit form on it.
  const bool wasEmpty = !StretchHandle1->Attached();
  SelectZOLcomp(b, Shift.Contains(ssShift) || Shift.Contains(ssCtrl));
  if (wasEmpty && StretchHandle1->ChildCount() == 1) SingleClickEditComp = true;
}

void TModelform::ZOLcompOnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                    int32_t /*X*/, int32_t /*Y*/) {
  auto* b = dynamic_cast<TZOLcomp*>(Sender);
  // A right press selects the block so that the pop-up menu has something to act on. A selection
  // of several is left alone, so the menu can act on all of it.
  if (!b || Button != mbRight || StretchHandle1->ChildCount() > 1) return;
  SelectZOLcomp(b, Shift.Contains(ssShift) || Shift.Contains(ssCtrl));
}

namespace {
bool IsGasLinktype(TLinktype t) {
  return t == ltIn1 || t == ltIn2 || t == ltOut1 || t == ltOut2;
}
} // namespace

void TModelform::ShowGasConditions(TZOLLink* Link) {
  if (!Link || !IsGasLinktype(Link->Ltype())) return;
  const bool inlet = Link->Ltype() == ltIn1 || Link->Ltype() == ltIn2;
  std::unique_ptr<TGasConditionsForm> f(new TGasConditionsForm(this));
  f->SetCaption("Station " + (Link->HasStation() ? FloatToStr(Link->Station()) : std::string()) +
                " gas conditions");
  if (TZOLcomp* own = Link->Comp())
    f->TakeOutputChecks(dynamic_cast<TGasiocompform*>(own->Compform), inlet);
  // Linked blocks meet at one station, so the partner is asked for the opposite side: what is an
  // entry here is an exit there.
  if (Link->Linked) {
    TZOLLink* farLink = nullptr;
    if (TZOLcomp* far = Link->OtherModelComp(farLink))
      f->TakeOutputChecks(dynamic_cast<TGasiocompform*>(far->Compform), !inlet);
  }
  f->ShowModal();
}

void TModelform::LinkMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                               int32_t Y) {
  auto* l = dynamic_cast<TZOLLink*>(Sender);
  if (!l) return;
  const bool gas = IsGasLinktype(l->Ltype());
  // Shift on a gas point only shows the gas conditions. It returns before the selection or the
  // station number is touched.
  if (gas && Shift.Contains(ssShift)) {
    ShowGasConditions(l);
    return;
  }
  if (gas && l->StationLab) {
    // The old number is kept because confirming the same value is no change: the model is marked
    // and the labels are redone only when the number really differs.
    const double before = l->Station();
    if (l->GetStationNr() && l->Station() != before) {
      SetChangeStatus(true, ctModel);
      SetStationLabels();
    }
  }
  // A press on the point of a line link counts as a click on the link itself and selects it.
  // Points of other blocks do not select their block.
  if (TZOLcomp* b = l->Comp(); b && IsLineLink(b)) ZOLcompOnMouseUp(b, Button, Shift, X, Y);
}

void TModelform::ZOLcompDblClick(TObject* Sender) {
  if (auto* b = dynamic_cast<TZOLcomp*>(Sender)) EditZOLcomp(b, "");
}

void TModelform::ModelBoxMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                   int32_t X, int32_t Y) {
  if (Button != mbLeft) return;
  // Starts the selection rectangle with both corners on the press point; moving the mouse shifts
  // the second corner and the release evaluates it.
  SelectOrigin = {X, Y};
  SelectMovePt = SelectOrigin;
  SelectBoxOriginSet = true;
}

void TModelform::ModelBoxMouseMove(TObject* /*Sender*/, TShiftState Shift, int32_t X, int32_t Y) {
  // ZOLcompOnMouseMove takes the canvas menu away while the mouse is over a block, so it is given
  // back as soon as the mouse is on the canvas again.
  ModelBox->SetPopupMenu(ModelBoxPopupMenu);
  if (SelectBoxOriginSet && Shift.Contains(ssLeft)) SelectMovePt = {X, Y};
}

void TModelform::ModelBoxMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState Shift,
                                 int32_t X, int32_t Y) {
  // A release without a press on the canvas before it selects nothing and drops nothing.
  if (!SelectBoxOriginSet) return;
  SelectBoxOriginSet = false;
  SelectMovePt = {X, Y};
  // With Shift or Ctrl the blocks in the rectangle are added to the selection; without them they
  // replace it.
  if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && DetachClickEnabled)
    StretchHandle1->Detach();
  // The corners are sorted, since the drag may go in any direction: from (300, 200) to (100, 50)
  // gives the rectangle 100, 50 to 300, 200. A block is taken when it overlaps this partly; edges
  // that only touch do not count. A plain click beside the blocks gives an empty rectangle that
  // takes none.
  const TRect band{std::min(SelectOrigin.X, X), std::min(SelectOrigin.Y, Y),
                   std::max(SelectOrigin.X, X), std::max(SelectOrigin.Y, Y)};
  for (TZOLcomp* b : DiagramBlocks()) {
    if (!b->Visible()) continue;
    const TRect r = b->BoundsRect();
    if (r.Left < band.Right && band.Left < r.Right && r.Top < band.Bottom && band.Top < r.Bottom)
      StretchHandle1->Attach(b);
  }
  if (StretchHandle1->ChildCount() > 1) StretchHandle1->SetResizeMode(rmNone);
  StretchHandle1->SetLocked(!CanMoveRotateSelection());
}

void TModelform::StretchHandle1EndDrag(TObject* /*Sender*/, TObject* /*Target*/, int32_t /*X*/,
                                       int32_t /*Y*/) {
  // Locked handles have moved nothing, so no change is marked.
  if (StretchHandle1->Locked()) return;
  StretchHandle1->BringToFront();
  SetChangeStatus(true, ctModel);
  ModelBox->SetHint("");
}

// ---- the handles ----------------------------------------------------------------------------

namespace {

constexpr uint16_t VK_RWIN_KEY = 0x5C;
constexpr uint16_t VK_APPS_KEY = 0x5D;

bool ShiftOrCtrl(const TShiftState& Shift) {
  return Shift.Contains(ssShift) || Shift.Contains(ssCtrl);
}

} // namespace

void TModelform::StretchHandle1Click(TObject* /*Sender*/) {
  ShowMovedInChildWarning();
  if (StretchHandle1->ChildCount() == 1 && SingleClickEditComp) {
    // Cleared before the form opens, so that a click arriving while it is up cannot open it a
    // second time.
    SingleClickEditComp = false;
    if (auto* b = dynamic_cast<TZOLcomp*>(StretchHandle1->GetChildControl(0))) EditZOLcomp(b, "");
  }
  SingleClickEditComp = false;
}

void TModelform::StretchHandle1DblClick(TObject* /*Sender*/) {
  if (StretchHandle1->ChildCount() != 1) return;
  if (auto* b = dynamic_cast<TZOLcomp*>(StretchHandle1->GetChildControl(0))) EditZOLcomp(b, "");
}

void TModelform::StretchHandle1MouseDown(TObject* /*Sender*/, TMouseButton Button,
                                         TShiftState Shift, int32_t /*X*/, int32_t /*Y*/) {
  // Whether this press is the one that selected the block (a block grabbed
  // by moving over it): its release must not drop the block again.
  FHandlePressSelected = FGrabbing;
  FGrabbing = false;
  if (Button == mbLeft && ShiftOrCtrl(Shift) && StretchHandle1->Attached()) {
    // Must be set before the drag begins: ModelBoxDragOver, also in another window, accepts the
    // handles only while their own window has this flag.
    SelectionDragging = true;
    StretchHandle1->SetLocked(!CanMoveRotateSelection());
    // The selection can go to another window's canvas as well.
    zol::BeginDrag(StretchHandle1);
  }
  JustAttached = false;
  DetachClickEnabled = true;
  StretchHandle1->BringToFront();
  TryAlllinks();
}

void TModelform::StretchHandle1MouseMove(TObject* /*Sender*/, TShiftState Shift, int32_t /*X*/,
                                         int32_t /*Y*/) {
  if (Shift.Contains(ssLeft)) ShowMovedInChildWarning();
}

// Ends a press on the handles. Releasing with Shift or Ctrl takes the block under the mouse out of
// the selection, except when the same press had just put it in. X and Y count from the handles and
// are turned into canvas coordinates: 20 on handles at 100 means 120. Afterwards the diagram is
// linked again at the positions now reached.
void TModelform::StretchHandle1MouseUp(TObject* /*Sender*/, TMouseButton /*Button*/,
                                       TShiftState /*Shift*/, int32_t X, int32_t Y) {
  SelectionDragging = false;
  if (!FHandlePressSelected && ShiftOrCtrl(StretchHandle1->DragShiftState))
    if (TZOLcomp* b = ZOLcompAtPoint(X + StretchHandle1->Left(), Y + StretchHandle1->Top()))
      StretchHandle1->ReleaseChild(b);
  FHandlePressSelected = false;
  TryAlllinks();
  if (StretchHandle1->ChildCount() == 1)
    if (auto* b = dynamic_cast<TZOLcomp*>(StretchHandle1->GetChildControl(0)))
      if (b->Modelcopy && b->Compform && b->Compform->Visible()) b->Compform->BringToFront();
}

void TModelform::StretchHandle1KeyDown(TObject* /*Sender*/, uint16_t& Key, TShiftState Shift) {
  // Follows the modifier keys while they are held; StretchHandle1KeyUp clears it again.
  Multiattach = ShiftOrCtrl(Shift);
  DetachClickEnabled = true;
  const bool alt = Shift.Contains(ssAlt);
  // Ctrl+E is not taken when Alt is down as well, because the AltGr key of many keyboards arrives
  // as Ctrl and Alt together and there types a character.
  if (Key == VK_RETURN || (Key == 'E' && Shift.Contains(ssCtrl) && !alt))
    ComponentEditActionExecute();
  else if (alt && Key == 'R')
    ComponentRotateActionExecute();
  else if (alt && Key == 'U')
    ComponentMoveToStartOfCalcOrderActionExecute();
  else if (alt && Key == 'D')
    ComponentMoveToEndOfCalcOrderActionExecute();
}

void TModelform::StretchHandle1KeyUp(TObject* /*Sender*/, uint16_t& Key, TShiftState /*Shift*/) {
  Multiattach = false;
  // Deleting happens on the release of the key, so holding it down does not repeat the command.
  if (Key == VK_DELETE) {
    DeleteSelectedComps(true);
  } else if ((Key == VK_RWIN_KEY || Key == VK_APPS_KEY) && StretchHandle1->ChildCount() == 1) {
    ZOLCompPopupMenu->PopupComponent = StretchHandle1->GetChildControl(0);
    ZOLCompPopupMenu->Popup(StretchHandle1->Left() + 10, StretchHandle1->Top() + 10);
  }
  TryAlllinks();
}

void TModelform::ModelBoxDragOver(TObject* /*Sender*/, TObject* Source, int32_t /*X*/,
                                  int32_t /*Y*/, bool& Accept) {
  if (auto* b = dynamic_cast<TZOLcomp*>(Source)) {
    // Only palette templates may be dropped as blocks. Blocks already on a canvas travel with the
    // handles, which the lines below deal with.
    Accept = !b->Modelcopy;
    return;
  }
  auto* h = dynamic_cast<TStretchHandle*>(Source);
  auto* from = h ? dynamic_cast<TModelform*>(h->Owner()) : nullptr;
  Accept = from && from->SelectionDragging && h->Attached();
}

void TModelform::ZOLcompOnMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
  auto* b = dynamic_cast<TZOLcomp*>(Sender);
  if (!b) return;
  if (!Shift.Contains(ssLeft)) {
    // The block's own menu applies over a block.
    ModelBox->SetPopupMenu(nullptr);
    return;
  }
  // Moving over a block with the left button down grabs it: the block is selected as by a click,
  // and the press is then handed to the handles, so that one gesture both selects and drags.
  ZOLcompOnMouseUp(b, mbLeft, Shift, X, Y);
  if (!StretchHandle1->ChildAttached(b)) return;
  // Set before the call, since StretchHandle1MouseDown reads and clears it. The position changes
  // from the block's coordinates to those of the handles: 10 in a block at 100 is 15 on handles at
  // 95.
  FGrabbing = true;
  StretchHandle1->MouseDown(mbLeft, Shift, X + b->Left() - StretchHandle1->Left(),
                            Y + b->Top() - StretchHandle1->Top());
}

// ---- actions --------------------------------------------------------------------------------

void TModelform::ComponentEditActionExecute() {
  for (TZOLcomp* b : SelectedBlocks())
    EditZOLcomp(b, "");
  Multiattach = false;
}

void TModelform::ComponentRotateActionExecute() {
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  // Rotation works on exactly one block; with several selected the command does nothing.
  if (selected.size() == 1) RotateCompIcon(selected[0]);
}

void TModelform::ZOLCompPopupMenuPopup(TObject* /*Sender*/) {
  // The node actions that depend on the selection (copy, revert or move a
  // component) follow the block the menu opened on.
  InitializeControlStates();
  const std::vector<TZOLcomp*> selected = SelectedBlocks();
  if (selected.empty()) {
    ZOLCompPopupMenu->CloseMenu();
    return;
  }
  // With several blocks selected the edit, active and calculation order items follow the first
  // one, while the delete item looks at all of them.
  TZOLcomp* b = selected.front();
  miEditComp->SetEnabled(!IsLineLink(b));
  auto* ctrl = dynamic_cast<TCtrlForm*>(b->Compform);
  TCheckFld* active = ctrl ? ctrl->ActiveCheckFld : nullptr;
  // The item appears only for a control whose check field is visible and captioned "active" in any
  // letter case, so a field used for something else does not show up under this name.
  const bool showActive = active && active->Visible() && SameText(active->Caption(), "active");
  miActiveComp->SetVisible(showActive);
  miActiveComp->SetEnabled(showActive);
  if (showActive) miActiveComp->SetChecked(active->Checked());
  miDeleteComp->SetEnabled(CanSelectedCompsBeDeleted());
  const bool unlinked = b->CompType() == ctNoLink;
  miMoveToStartOfCalcOrder->SetEnabled(unlinked);
  miMoveToEndOfCalcOrder->SetEnabled(unlinked);
}

void TModelform::CopyModelPanelBmpToClipboardExecute() {
  const std::unique_ptr<TBitmap> whole = ModelBox->PaintToBitmap();
  const TRect client = ModelBox->ClientRect();
  // Only the visible part of the canvas is copied, moved to the corner of the new bitmap. The
  // lower limit of 1 keeps the bitmap valid when the pane has no area.
  TBitmap bmp(std::max(1, client.Width()), std::max(1, client.Height()));
  bmp.Canvas()->CopyRect(Rect(0, 0, client.Width(), client.Height()), whole->Canvas(), client);
  Clipboard()->Assign(&bmp);
}

void TModelform::SelectAllActionExecute() {
  if (!ModelPaneActive) return;
  Multiattach = true;
  // Blocks are added to what is already selected. Hidden blocks and inherited controls marked as
  // deleted are passed over, so that commands on the selection do not reach them.
  for (TZOLcomp* b : DiagramBlocks())
    if (b->Visible() && !b->Deleted) StretchHandle1->Attach(b);
  if (StretchHandle1->ChildCount() > 1) StretchHandle1->SetResizeMode(rmNone);
  StretchHandle1->SetHelpContext(0);
  StretchHandle1->SetLocked(!CanMoveRotateSelection());
}

void TModelform::SetCompFormPopupParent(TCustomForm* AForm) {
  if (!AForm) return;
  // An explicit pop-up parent keeps the component's form in front of this model window and not of
  // some other one.
  AForm->PopupMode = pmExplicit;
  AForm->PopupParent = this;
}

// Connects the handles and builds the two pop-up menus and the action for the invisible
// components. The handles, the canvas and OutputListActions must exist by then. The menus, their
// items and the action are owned by the window, and the pointers kept in fields serve to enable or
// hide items later.
void TModelform::CreateDiagramEditObjects() {
  StretchHandle1->OnClick = [this](TObject* S) { StretchHandle1Click(S); };
  StretchHandle1->OnDblClick = [this](TObject* S) { StretchHandle1DblClick(S); };
  StretchHandle1->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X,
                                       int32_t Y) { StretchHandle1MouseDown(S, B, Sh, X, Y); };
  StretchHandle1->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
    StretchHandle1MouseMove(S, Sh, X, Y);
  };
  StretchHandle1->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) {
    StretchHandle1KeyDown(S, K, Sh);
  };
  StretchHandle1->OnKeyUp = [this](TObject* S, uint16_t& K, TShiftState Sh) {
    StretchHandle1KeyUp(S, K, Sh);
  };
  auto item = [this](TPopupMenu* Menu, const char* Name, const char* Caption,
                     std::function<void()> Run) {
    auto* mi = new TMenuItem(this);
    mi->SetName(Name);
    mi->SetCaption(Caption);
    mi->OnClick = [Run](TObject*) { Run(); };
    Menu->Items()->Add(mi);
    return mi;
  };
  ZOLCompPopupMenu = new TPopupMenu(this);
  ZOLCompPopupMenu->SetName("ZOLCompPopupMenu");
  ZOLCompPopupMenu->OnPopup = [this](TObject* S) { ZOLCompPopupMenuPopup(S); };
  miEditComp =
      item(ZOLCompPopupMenu, "miEditComp", "&Edit", [this] { ComponentEditActionExecute(); });
  miActiveComp = item(ZOLCompPopupMenu, "miActiveComp", "&Active",
                      [this] { ActivateCtrlComponentActionExecute(SelectedBlocks()); });
  miRotateComp =
      item(ZOLCompPopupMenu, "miRotateComp", "&Rotate", [this] { ComponentRotateActionExecute(); });
  miDeleteComp =
      item(ZOLCompPopupMenu, "miDeleteComp", "&Delete", [this] { DeleteSelectedComps(true); });
  miMoveToStartOfCalcOrder =
      item(ZOLCompPopupMenu, "miMoveToStartOfCalcOrder", "Move to start of calc order",
           [this] { ComponentMoveToStartOfCalcOrderActionExecute(); });
  miMoveToEndOfCalcOrder =
      item(ZOLCompPopupMenu, "miMoveToEndOfCalcOrder", "Move to end of calc order",
           [this] { ComponentMoveToEndOfCalcOrderActionExecute(); });
  ModelBoxPopupMenu = new TPopupMenu(this);
  ModelBoxPopupMenu->SetName("ModelBoxPopupMenu");
  item(ModelBoxPopupMenu, "miPaste", "&Paste", [this] { CopyFromCompClipBoard(); });
  item(ModelBoxPopupMenu, "miCopyModelPanelBmp", "Copy model panel bmp to clipboard",
       [this] { CopyModelPanelBmpToClipboardExecute(); });
  item(ModelBoxPopupMenu, "miLeftTopAlignComponents", "Realign all top-left",
       [this] { LeftTopAlignComponentsActionExecute(); });
  ModelBox->SetPopupMenu(ModelBoxPopupMenu);
  ListInVisCompsAction = new TAction(this);
  ListInVisCompsAction->SetName("ListInVisCompsAction");
  ListInVisCompsAction->SetCaption("Show Invisible Components");
  ListInVisCompsAction->SetActionList(OutputListActions);
  ListInVisCompsAction->OnExecute = [this](TObject*) { ListInVisCompsActionExecute(); };
}

void TModelform::LeftTopAlignComponentsActionExecute() {
  std::vector<TZOLcomp*> blocks;
  for (TZOLcomp* b : DiagramBlocks())
    if (!b->Deleted) blocks.push_back(b);
  // In 64 bits: the offset from a block far out does not fit 32 bits. A
  // block it would carry past the end of the range, with its right or
  // bottom edge as well as its corner, refuses the whole realignment:
  // stopping it there would stack the blocks and undo links, and an edge
  // beyond the range could not be drawn or clicked.
  int64_t dx = 0, dy = 0;
  if (!blocks.empty()) {
    int32_t left = blocks[0]->Left(), top = blocks[0]->Top();
    for (TZOLcomp* b : blocks) {
      left = std::min(left, b->Left());
      top = std::min(top, b->Top());
    }
    // All blocks get the same offset, so their distances and with them their links stay as they
    // are. With a grid of 10 and the leftmost block at 250 the offset is -240: that block goes to
    // 10 and one at 400 to 160.
    dx = int64_t{StretchHandle1->GridX()} - left;
    dy = int64_t{StretchHandle1->GridY()} - top;
    for (TZOLcomp* b : blocks)
      if (b->Left() + dx + b->Width() > INT32_MAX || b->Top() + dy + b->Height() > INT32_MAX) {
        MessageDlg(Format("Cannot realign the components: %s would move beyond the diagram's "
                          "range.\r\nMove the components far from the others closer first.",
                          {b->ShortIDstr()}),
                   mtError, {mbOK}, 0);
        return;
      }
  }
  // Scrolled back to the origin only now: a refusal leaves the view as it was.
  ModelBox->HorzScrollBar.Position = 0;
  ModelBox->VertScrollBar.Position = 0;
  if (!blocks.empty()) {
    // The handles go with their blocks.
    const std::vector<TZOLcomp*> selected = SelectedBlocks();
    // The selection is saved first and attached again after the move, in the same order.
    StretchHandle1->Detach();
    for (TZOLcomp* b : blocks)
      b->SetBounds(static_cast<int32_t>(b->Left() + dx), static_cast<int32_t>(b->Top() + dy),
                   b->Width(), b->Height());
    for (TZOLcomp* b : selected)
      StretchHandle1->Attach(b);
  }
  SetChangeStatus(true, ctModel);
}

void TModelform::ListInVisCompsActionExecute() {
  TInvisibleCompsFrame* pane = InvisibleCompsFrame();
  // The lists are gathered from the diagram before the pane comes up, so it opens with the present
  // state. Without a docking manager it is still filled and marked as visible.
  pane->Visible = true;
  pane->ShowItems();
  if (ProjectDockingManager)
    ProjectDockingManager->ShowPane(InvisibleComponentsaqDockingControl, true);
}
