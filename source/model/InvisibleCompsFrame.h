// The pane of the model window that shows what the diagram does not: the
// shafts with the turbomachines on each, the bleed flows taken from and
// returned to the gas path with their numbers, and the components deleted in
// the node (inherited controls the node no longer uses, kept hidden so that
// they can be restored). The shafts and bleeds are gathered into two small
// XML documents each time the pane is refreshed and shown as two trees whose
// nodes refer to the documents' elements; nothing here needs saving. The
// bleeds of the whole model can be renumbered, and every inflow keeps taking
// the bleed it took.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/XmlDoc.h"

class TModelform;
class TListView;
class TMenuItem;
class TPanel;
class TPopupMenu;

class TInvisibleCompsFrame {
public:
  explicit TInvisibleCompsFrame(TModelform* AModel);
  ~TInvisibleCompsFrame();

  // A tree of the pane: one node per element of its document, the top-level
  // elements as roots, every node expanded.
  struct TTreeNode {
    TXmlNode Xml;
    std::vector<TTreeNode> Children;
  };
  struct TTree {
    std::vector<TTreeNode> Roots;
    std::vector<std::string> Columns;
    void Clear() { Roots.clear(); }
    // Depth first, as the rows are shown.
    std::vector<const TTreeNode*> Rows() const;
  };
  TTree ShaftsXMLTree;
  TTree BleedsXmlTree;
  std::unique_ptr<TXmlDocument> ModelShaftsXmlDoc;
  std::unique_ptr<TXmlDocument> ModelBleedsXmlDoc;

  // Made with the model window, freed with it.
  void CreateAndInitObjects();
  // The pane's controls, owned by the model window: the shafts tree, the
  // bleeds tree (a click on its header sorts, its pop-up renumbers) and the
  // list of deleted components (a double click brings one back), on a
  // panel that the pane shows.
  void CreateControls();
  TPanel* Panel = nullptr;
  TListView* ShaftsView = nullptr;
  TListView* BleedsView = nullptr;
  TListView* DeletedView = nullptr;
  TPopupMenu* BleedsPopupMenu = nullptr;
  TMenuItem* miRenumberBleeds = nullptr;
  void DestroyObjects();
  // Everything rebuilt from the diagram (once the documents exist).
  void ShowItems();
  // The pane is shown (the output list's "Show Invisible Components").
  bool Visible = false;

  // "ShaftsInfo": one "Shaft" per shaft ID (all components without one under
  // a single "<not set>"), each with its turbomachines.
  void BuildShaftsInfo();
  // "BleedsInfo": the outflows of the gas-path components' bleed grids and
  // the inflows of the turbines' cooling-flow grids, each group sorted by
  // number after each component.
  void BuildBleedsInfo();
  void RegenerateShaftsXmlTree();
  void RegenerateBleedsXmlTree();
  std::string ShaftsXMLTreeGetText(const TTreeNode& Node, int32_t Column) const;
  int32_t ShaftsXMLTreeGetImageIndex(const TTreeNode& Node) const;
  std::string BleedsXmlTreeGetText(const TTreeNode& Node, int32_t Column) const;
  int32_t BleedsXmlTreeGetImageIndex(const TTreeNode& Node) const;
  // Column 0 ("Flow") sorts both groups by component name and grid row,
  // column 1 ("ID (nr.)") by number; other columns do nothing.
  void BleedsXmlTreeHeaderClick(int32_t Column);
  // Inflows and outflows numbered 1, 2, ... in their shown order; the
  // numbers go back into the bleed grids, and the cooling flows' references
  // follow their bleeds.
  void miRenumberBleedsClick();

  // One line of the "Deleted Components" list: the component name and the
  // form's class name.
  struct TDeletedItem {
    std::string Caption;
    std::string Type;
  };
  std::vector<TDeletedItem> DeletedItems;
  void FillDeletedComponentsList();
  // A double click on the list: ItemIndex is the item hit, -1 beside the
  // items (which only refreshes). The first deleted block of that name comes
  // back at (0, 0) unless its one-of-a-kind rule refuses; the model is
  // marked changed and re-linked.
  void ListView1DblClick(int32_t ItemIndex);

private:
  TModelform* FModel;
};
