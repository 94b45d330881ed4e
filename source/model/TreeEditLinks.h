// The in-place editors of the project tree's cells. An edit link puts an
// editor control over a cell (a line edit, a combo box, a four-digit edit or
// a date picker, by the cell's value type), starts, ends and cancels the
// edit, and writes an accepted value back into the node and, for the project
// tree, into the document element the node shows. TPropertyEditLink edits a
// plain property value; TGridEditLink the two columns of the project tree
// (the node name and a case's case type).
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

class TModelform;
class TProjectTree;
class TXmlTreeNode;
class TCustomComboBox;

// Value types of a cell, one byte each.
enum : uint8_t {
  vtNone = 0,
  vtEdit = 1,      // single-line edit
  vtCombo = 2,     // combo box (the case types in the project tree's column 1)
  vtMasked = 3,    // up to four digits
  vtComboText = 4, // combo box holding the text
  vtComboOwn = 5,  // combo box with the text as its only item
  vtDate = 6       // date picker
};

// A plain property cell: its value type, value and changed flag.
struct TPropertyCell {
  uint8_t ValueType = vtNone;
  std::string Value;
  bool Changed = false;
};

// An edit of up to four digits; the mask says how it stores them.
class TMaskedDigitsEdit : public TCustomEdit {
public:
  ZOL_CLASS(TMaskedDigitsEdit)
  explicit TMaskedDigitsEdit(TComponent* AOwner);
  std::string EditMask;
  void DefaultKeyPress(char32_t& Key) override;
};

class TPropertyEditLink {
public:
  TPropertyEditLink() = default;
  virtual ~TPropertyEditLink();
  TPropertyEditLink(const TPropertyEditLink&) = delete;
  TPropertyEditLink& operator=(const TPropertyEditLink&) = delete;

  // A property cell; False when its value type has no editor.
  bool PrepareEdit(TPropertyCell* Cell, int32_t Column);
  bool BeginEdit();
  bool CancelEdit();
  virtual bool EndEdit();
  TRect GetBounds() const;
  // R with its left and right taken from the edited column.
  void SetBounds(TRect R);
  // The editor's key handler: Enter ends the edit, Escape cancels it, Up and
  // Down move to the neighbouring node unless a list is open.
  void EditKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  TWinControl* Editor() const { return FEdit.get(); }

  // What the tree does with a key the editor passes on, an end or a cancel;
  // the project tree sets these.
  std::function<void()> OnTreeEndEdit, OnTreeCancelEdit;
  std::function<void(bool Down)> OnTreeMoveFocus;
  // Left and width of each column of the tree header.
  std::vector<int32_t> ColumnWidths{321, 80};

protected:
  // Makes the editor for a value type holding Text; False for none.
  bool MakeEditor(uint8_t ValueType, const std::string& Text, const char* Mask);
  // The editor's text (at most 1024 characters).
  std::string EditorText() const;
  void HideEditor();
  std::unique_ptr<TWinControl> FEdit;
  int32_t FColumn = 0;

private:
  TPropertyCell* FCell = nullptr;
};

class TGridEditLink : public TPropertyEditLink {
public:
  explicit TGridEditLink(TModelform* Model) : FModel(Model) {}
  // A project tree node's column.
  bool PrepareEdit(TProjectTree* Tree, TXmlTreeNode* Node, int32_t Column);
  bool EndEdit() override;
  // The case type chosen in the list: taken unless the model refuses it.
  void ComboBoxSelectEndEdit(TObject* Sender);

private:
  TModelform* FModel;
  TProjectTree* FTree = nullptr;
  TXmlTreeNode* FNode = nullptr;
};
