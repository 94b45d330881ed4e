/*
 * Puts an editor over one cell, runs the edit and writes an accepted text back to the cell, or to
 * the tree node and its document element. TProjectTree drives it: EditCell prepares a link, hooks
 * the link's callbacks to itself and shows the editor, and the editor's keys come back through
 * those callbacks to end, cancel or move the edit. A finished link is parked in FRetiredLink
 * instead of being deleted, because its own key handler may still be on the call stack.
 * PrepareEdit has to succeed before BeginEdit or EndEdit has an editor to work on.
 */
#include "source/model/TreeEditLinks.h"

#include <algorithm>

#include "platform/ComCtrls.h"
#include "platform/ListView.h"
#include "platform/SysUtils.h"
#include "source/engine/CalcTypes.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"

ZOL_REGISTER_CLASS(TMaskedDigitsEdit, TCustomEdit)

namespace {

constexpr size_t MaxEditText = 1024;
const char* const NoCaseType = "Select case...";

// The five case types a case can take (the first name is no case type).
std::vector<std::string> CaseTypeItems() {
  return {CaseTypeNames.begin() + 1, CaseTypeNames.end()};
}

// A date in the user's short format (day, month and year in its order), or
// year first when the text starts with four digits.
bool TextToDate(const std::string& Text, TDateTime& Date) {
  // Each run of digits becomes one part and other characters merely separate them. With the day
  // first, "3-4-2021" gives 3, 4, 2021 and encodes 3 April 2021; with the month first in
  // ShortDateFormat the same text gives 4 March.
  std::vector<std::string> parts{""};
  for (char c : Text)
    if (c >= '0' && c <= '9')
      parts.back() += c;
    else if (!parts.back().empty())
      parts.emplace_back();
  // A trailing separator leaves an empty last part, which must go before the count. An empty text
  // ends here with no parts and is refused by the next line.
  if (parts.back().empty()) parts.pop_back();
  if (parts.size() != 3) return false;
  // Cutting each part to six digits keeps std::stoi from throwing on a number too long for an int.
  int a = std::stoi(parts[0].substr(0, 6)), b = std::stoi(parts[1].substr(0, 6)),
      c = std::stoi(parts[2].substr(0, 6));
  if (parts[0].size() == 4) return TryEncodeDate(a, b, c, Date);
  const std::string& order = FormatSettings.ShortDateFormat;
  const size_t d = order.find_first_of("dD"), m = order.find_first_of("mM");
  if (d != std::string::npos && m != std::string::npos && m < d) std::swap(a, b);
  return TryEncodeDate(c, b, a, Date);
}

} // namespace

// ---- the four-digit edit -----------------------------------------------------------------

TMaskedDigitsEdit::TMaskedDigitsEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetMaxLength(4);
}

void TMaskedDigitsEdit::DefaultKeyPress(char32_t& Key) {
  // Digits and the blank placeholder only; control keys pass.
  if (Key >= 32 && !(Key >= '0' && Key <= '9') && Key != ' ') {
    // A zeroed key counts as handled, so the character never reaches the base class.
    Key = 0;
    return;
  }
  TCustomEdit::DefaultKeyPress(Key);
}

// ---- the plain property link -------------------------------------------------------------

TPropertyEditLink::~TPropertyEditLink() = default;

bool TPropertyEditLink::MakeEditor(uint8_t ValueType, const std::string& Text, const char* Mask) {
  // The old editor goes first, so a value type without an editor returns False with FEdit null,
  // and the other methods test for that.
  FEdit.reset();
  switch (ValueType) {
  case vtEdit: {
    auto* e = new TEdit(nullptr);
    e->SetText(Text);
    FEdit.reset(e);
    break;
  }
  case vtCombo:
  case vtComboText:
  case vtComboOwn: {
    auto* c = new TComboBox(nullptr);
    if (ValueType == vtComboOwn) c->Items()->Add(Text);
    c->SetText(Text);
    FEdit.reset(c);
    break;
  }
  case vtMasked: {
    auto* e = new TMaskedDigitsEdit(nullptr);
    e->EditMask = Mask;
    e->SetText(Text);
    FEdit.reset(e);
    break;
  }
  case vtDate: {
    auto* d = new TDateTimePicker(nullptr);
    TDateTime t = 0;
    // A text that does not parse leaves the picker on its own initial date.
    if (TextToDate(Text, t)) d->SetDate(t);
    FEdit.reset(d);
    break;
  }
  default:
    return false;
  }
  FEdit->SetVisible(false);
  // The handler captures this link, which is sound because the link owns the editor through FEdit
  // and so outlives it.
  FEdit->OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) {
    EditKeyDown(Sender, Key, Shift);
  };
  return true;
}

std::string TPropertyEditLink::EditorText() const {
  if (!FEdit) return "";
  if (auto* d = dynamic_cast<TDateTimePicker*>(FEdit.get())) return d->DisplayText();
  std::string text = FEdit->Text();
  if (text.size() > MaxEditText) text.resize(MaxEditText);
  return text;
}

void TPropertyEditLink::HideEditor() {
  if (FEdit) FEdit->SetVisible(false);
}

bool TPropertyEditLink::PrepareEdit(TPropertyCell* Cell, int32_t Column) {
  FCell = Cell;
  FColumn = Column;
  return Cell && MakeEditor(Cell->ValueType, Cell->Value, "9999");
}

bool TPropertyEditLink::BeginEdit() {
  if (FEdit) FEdit->SetVisible(true);
  return true;
}

bool TPropertyEditLink::CancelEdit() {
  HideEditor();
  return true;
}

bool TPropertyEditLink::EndEdit() {
  if (FCell && FEdit) {
    const std::string text = EditorText();
    // Changed is set only when the text differs, so opening and closing an editor without typing
    // does not mark the cell.
    if (text != FCell->Value) {
      FCell->Value = text;
      FCell->Changed = true;
    }
  }
  HideEditor();
  return true;
}

TRect TPropertyEditLink::GetBounds() const {
  return FEdit ? FEdit->BoundsRect() : TRect();
}

void TPropertyEditLink::SetBounds(TRect R) {
  if (!FEdit) return;
  // The widths of the columns before the edited one add up to its left edge. With widths 321 and
  // 80, column 1 runs from 321 to 401. A column beyond the list keeps the width of R.
  int32_t left = 0;
  for (int32_t c = 0; c < FColumn && c < static_cast<int32_t>(ColumnWidths.size()); ++c)
    left += ColumnWidths[static_cast<size_t>(c)];
  const int32_t width = FColumn >= 0 && FColumn < static_cast<int32_t>(ColumnWidths.size())
                            ? ColumnWidths[static_cast<size_t>(FColumn)]
                            : R.Width();
  R.Left = left;
  R.Right = left + width;
  FEdit->SetBoundsRect(R);
}

void TPropertyEditLink::EditKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  switch (Key) {
  case VK_RETURN:
    Key = 0;
    if (OnTreeEndEdit) OnTreeEndEdit();
    return;
  case VK_ESCAPE:
    Key = 0;
    if (OnTreeCancelEdit) OnTreeCancelEdit();
    return;
  case VK_UP:
  case VK_DOWN: {
    // With Shift, Ctrl or Alt held the arrow key is left to the editor.
    if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    // An open list or calendar takes the keys itself.
    if (auto* c = dynamic_cast<TCustomComboBox*>(FEdit.get()); c && c->DroppedDown()) return;
    if (auto* d = dynamic_cast<TDateTimePicker*>(FEdit.get()); d && d->DroppedDown()) return;
    // The direction has to be read before Key is cleared.
    const bool down = Key == VK_DOWN;
    Key = 0;
    if (OnTreeMoveFocus) OnTreeMoveFocus(down);
    return;
  }
  default:
    return;
  }
}

// ---- the project tree's link -------------------------------------------------------------

bool TGridEditLink::PrepareEdit(TProjectTree* Tree, TXmlTreeNode* Node, int32_t Column) {
  FTree = Tree;
  FNode = Node;
  FColumn = Column;
  if (!Node || (Column != 0 && Column != 1)) return false;
  const int32_t kind = Column == 0 ? Node->EditKind0 : Node->EditKind1;
  const std::string& value = Column == 0 ? Node->Col0Value : Node->Col1Value;
  if (!MakeEditor(static_cast<uint8_t>(kind), value, "9999;0; ")) return false;
  if (auto* c = dynamic_cast<TComboBox*>(FEdit.get()); c && kind == vtCombo) {
    if (Column == 1) {
      for (const std::string& item : CaseTypeItems())
        c->Items()->Add(item);
      c->SetText(value);
    }
    c->OnSelect = [this](TObject* Sender) { ComboBoxSelectEndEdit(Sender); };
  }
  // Takes over the tree's own widths so that SetBounds places the editor by them and not by the
  // defaults.
  if (Tree) ColumnWidths = Tree->ColumnWidths;
  return true;
}

bool TGridEditLink::EndEdit() {
  if (!FNode || !FEdit) return true;
  std::string& value = FColumn == 0 ? FNode->Col0Value : FNode->Col1Value;
  TXmlNode element = FNode->Element;
  if (auto* c = dynamic_cast<TCustomComboBox*>(FEdit.get())) {
    const std::string text = c->Text();
    // Only a text found in the list is taken; anything else typed is dropped and the node keeps
    // its value. After a choice from the list, ComboBoxSelectEndEdit has already stored the text,
    // so nothing is left to do here.
    if (text != value && c->Items()->IndexOf(text) >= 0) {
      if (FColumn == 1) {
        // A typed case type goes the same way as one chosen from the list.
        c->SetItemIndex(c->Items()->IndexOf(text));
        ComboBoxSelectEndEdit(c);
      } else {
        value = text;
        FNode->ModeChanged = true;
      }
    }
  } else if (auto* m = dynamic_cast<TMaskedDigitsEdit*>(FEdit.get())) {
    // The text is stored as a plain number: "0042" becomes "42", and a blank field becomes "0".
    const std::string number = std::to_string(StrToIntDef(Trim(m->Text()), 0));
    if (number != value) {
      value = number;
      FNode->ModeChanged = true;
    }
  } else {
    // Names are stored with underscores, so typing "Case 1" over "Case_1" is no change. The text
    // as typed is kept apart because RenameTreeNode is given that one.
    const std::string typed = EditorText();
    std::string text = typed;
    std::replace(text.begin(), text.end(), ' ', '_');
    if (text != value) {
      if (FColumn == 0) {
        // A name typed in the tree takes the checks of "Rename Node"; a
        // refused name leaves the node as it was.
        if (element.HasAttribute("ID") && FModel) {
          if (FModel->RenameTreeNode(FNode, typed)) FNode->ModeChanged = true;
        } else {
          value = text;
          FNode->ModeChanged = true;
        }
      } else {
        element.NodeFindOrCreate("Value").SetValue(text);
        value = text;
        FNode->ModeChanged = true;
      }
    }
  }
  HideEditor();
  if (FModel && FColumn == 1) FModel->InitializeControlStates();
  return true;
}

void TGridEditLink::ComboBoxSelectEndEdit(TObject*) {
  auto* c = dynamic_cast<TCustomComboBox*>(FEdit.get());
  if (!c || !FNode || FColumn != 1) return;
  TXmlNode element = FNode->Element;
  // The new type is written to the node and the element before CaseTypeChanged runs, since that
  // call is not passed the type. These copies allow a refusal to be rolled back, and hadMode tells
  // whether the attribute must be restored or removed.
  const std::string old = FNode->Col1Value;
  const bool hadMode = element.HasAttribute("Mode");
  const std::string text = c->Text();
  FNode->Col1Value = text;
  element.SetAttribute("Mode", text);
  bool aborted = false;
  if (FModel) FModel->CaseTypeChanged(false, aborted);
  if (aborted) {
    FNode->Col1Value = old;
    if (hadMode)
      element.SetAttribute("Mode", old);
    else
      element.DeleteAttribute("Mode");
    // When the old value is not in the list, for instance because no type was chosen yet, the
    // index is -1 and the prompt text is shown instead.
    const int index = c->Items()->IndexOf(old);
    c->SetItemIndex(index);
    if (index < 0) c->SetText(NoCaseType);
    return;
  }
  FNode->ModeChanged = true;
  if (FModel) FModel->InitializeControlStates();
}

// ---- the tree's side of the edit ---------------------------------------------------------

TProjectTree::TProjectTree(TComponent* AOwner) : TComponent(AOwner) {}

TProjectTree::~TProjectTree() = default;

bool TProjectTree::EditCell(TModelform* Model, TXmlTreeNode* Node, int32_t Column) {
  // A running edit is ended, and so stored, before the new one is prepared; it stays ended even if
  // the new cell turns out to have no editor.
  if (EditLink) EndEditNode();
  auto link = std::make_unique<TGridEditLink>(Model);
  if (!link->PrepareEdit(this, Node, Column)) return false;
  // The editor lies over the cell of the tree the window shows, where the
  // user types or picks from its list.
  if (Model && Model->XmlTreeView) link->Editor()->SetParent(Model->XmlTreeView);
  link->OnTreeEndEdit = [this] { EndEditNode(); };
  link->OnTreeCancelEdit = [this] { CancelEditNode(); };
  link->OnTreeMoveFocus = [this, Model](bool Down) { MoveEdit(Model, Down); };
  link->BeginEdit();
  EditLink = std::move(link);
  EditNode = Node;
  EditColumn = Column;
  return true;
}

bool TProjectTree::EndEditNode() {
  if (!EditLink) return false;
  // Kept alive while it runs: the end may rebuild the tree.
  FRetiredLink = std::move(EditLink);
  // The edit state is cleared before EndEdit runs, so a nested call made while the model reacts
  // finds no link and returns at once.
  EditNode = nullptr;
  EditColumn = -1;
  return FRetiredLink->EndEdit();
}

void TProjectTree::CancelEditNode() {
  if (!EditLink) return;
  FRetiredLink = std::move(EditLink);
  EditNode = nullptr;
  EditColumn = -1;
  FRetiredLink->CancelEdit();
}

// Destroys both links at once and discards an unfinished edit without writing it back.
void TProjectTree::DropEditors() {
  EditLink.reset();
  FRetiredLink.reset();
  EditNode = nullptr;
  EditColumn = -1;
}

void TProjectTree::MoveEdit(TModelform* Model, bool Down) {
  // EndEditNode clears EditNode and EditColumn, so both are copied first.
  TXmlTreeNode* from = EditNode;
  const int32_t column = EditColumn;
  EndEditNode();
  if (!from) return;
  // The list is fetched after the edit has ended, because ending it may rebuild the tree. The old
  // node is only compared by address, and when it is no longer listed the move stops.
  const std::vector<TXmlTreeNode*> nodes = AllNodes();
  auto it = std::find(nodes.begin(), nodes.end(), from);
  if (it == nodes.end()) return;
  TXmlTreeNode* to = nullptr;
  if (Down && it + 1 != nodes.end()) to = *(it + 1);
  if (!Down && it != nodes.begin()) to = *(it - 1);
  if (!to || !to->Parent) return; // the top node is never focused
  // The focus may move although the node's model check failed.
  Model->FocusXmlTreeNode(to, column);
  // The next cell opens only if the focus really arrived there. The link that called this is kept
  // in FRetiredLink meanwhile, so its key handler can return.
  if (FocusedNode == to) EditCell(Model, to, column);
}
