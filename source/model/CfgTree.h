// The configuration and case tree of a project, without a screen.
//
// A project holds one engine model in many variants: the base configuration
// holds the complete model, configurations below it and cases below either
// hold only what they change. The model window shows one node at a time: it
// reads the chain of nodes from the root down to the node (each stored value
// overriding the same value of every ancestor), stores the model back into
// the node as its differences, pushes a changed value into the child nodes
// that hold their own, and refuses writes into locked nodes. The methods are
// TModelform's (CfgTree.cpp); this header holds the tree model that the
// project pane shows: one tree node per project element (the root, the
// project options, every configuration and case), bound to its element.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/XmlDoc.h"

class TModelform;

// Candidate, or when a child of ParentNode named ElementName already carries
// it as "ID", the candidate's stem numbered on from its trailing digits.
std::string UniqueXmlChildID(TXmlNode ParentNode, const std::string& ElementName,
                             const std::string& Candidate);

class TXmlTreeNode {
public:
  TXmlNode Element;
  TXmlTreeNode* Parent = nullptr;
  std::vector<std::unique_ptr<TXmlTreeNode>> Children;
  // 1: plain text editor (a configuration or case with an "ID"); 0: none.
  int32_t EditKind0 = 0;
  // 2: the case type drop-down list (a case); 0: none.
  int32_t EditKind1 = 0;
  std::string Col0Value; // the element's "ID"
  std::string Col1Value; // the element's "Mode"
  bool ModeChanged = false;
  // Only cases have check boxes.
  bool HasCheckBox = false;
  bool Checked = false;

  // The position among the parent's tree children, from 0.
  int32_t Index() const;
};

// The widths of the tree's columns. A width that needs text measured is
// worked out when the widths are first read, so that building the tree of a
// project that is never shown measures no text.
class TTreeColumnWidths {
public:
  // Gives the width of the "Mode" column on first reading, when set.
  mutable std::function<int32_t()> MeasureMode;
  const std::vector<int32_t>& Widths() const {
    if (MeasureMode) {
      const std::function<int32_t()> measure = std::move(MeasureMode);
      MeasureMode = nullptr;
      FWidths[1] = measure();
    }
    return FWidths;
  }
  operator const std::vector<int32_t>&() const { return Widths(); }
  int32_t operator[](size_t i) const { return Widths()[i]; }
  size_t size() const { return Widths().size(); }

private:
  mutable std::vector<int32_t> FWidths{321, 80};
};

class TProjectTree : public TComponent {
public:
  ZOL_CLASS(TProjectTree)
  explicit TProjectTree(TComponent* AOwner);
  ~TProjectTree() override;

  // Rebuilds the nodes from the document; the focus stays on the element it
  // was on when that element is still there.
  void Rebuild(TModelform* Model);
  void Clear();
  TXmlTreeNode* Top() const { return FTop.get(); }
  // Counts the times the nodes were let go (Clear, Rebuild): a node pointer
  // kept from an earlier count may now be another node.
  uint64_t Builds() const { return FBuilds; }
  TXmlTreeNode* FocusedNode = nullptr;
  // Every node in tree order.
  std::vector<TXmlTreeNode*> AllNodes() const;
  // The tree node of an element, or nullptr.
  TXmlTreeNode* NodeOf(TXmlNode Element) const;

  // "Node" springs with the pane, "Mode" is as wide as its longest text.
  TTreeColumnWidths ColumnWidths;

  // The in-place edit of a cell (TreeEditLinks.cpp): one at a time.
  std::unique_ptr<class TGridEditLink> EditLink;
  TXmlTreeNode* EditNode = nullptr;
  int32_t EditColumn = -1;
  // Starts the editor of the node's column; False when it is not editable.
  bool EditCell(TModelform* Model, TXmlTreeNode* Node, int32_t Column);
  // Ends (True: the value is taken) or cancels the running edit.
  bool EndEditNode();
  void CancelEditNode();
  bool IsEditing() const { return EditLink != nullptr; }
  // Frees the editors, running or retired, without ending an edit: the tree
  // view they lie in is about to go, and it would free them too.
  void DropEditors();
  // Up or Down from the editor: the edit moves to the neighbouring node.
  void MoveEdit(TModelform* Model, bool Down);

private:
  std::unique_ptr<TXmlTreeNode> FTop;
  uint64_t FBuilds = 0;
  // A link whose own key handler moved the edit: freed at the next edit.
  std::unique_ptr<class TGridEditLink> FRetiredLink;
};
