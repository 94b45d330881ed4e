/*
 * Collects what the model diagram does not show directly: which components share a shaft, which
 * bleeds leave and enter them, and which components are deleted. ShowItems reads the diagram
 * blocks and their forms into two XML documents, mirrors these as trees, and the list views fetch
 * their rows from the trees on demand. The documents come from CreateAndInitObjects; without them
 * only the deleted list is filled. Two actions write back to the model: renumbering the bleeds,
 * which relies on the grid rows noted in the bleeds document, and bringing back a deleted
 * component.
 */
#include "source/model/InvisibleCompsFrame.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/ListView.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "source/components/Compressor.h"
#include "source/components/Duct.h"
#include "source/components/Fan.h"
#include "source/components/Turbine.h"
#include "source/controls/EngineEqCtrls.h"
#include "source/controls/LoadCtrlForm.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/Turbcompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelForm.h"
#include "vcl/NumGrid.h"

namespace {

// Stands in as the shaft ID of components whose shaft field is empty, so they still get a row in
// the tree.
const char* const NotSetShaft = "<not set>";
// Both texts are the ID by which a group element is found and also the caption of its row, so
// every lookup must go through these constants.
const char* const OutflowGroup = "Bleed Outflow";
const char* const InflowGroup = "Bleed Inflow";
// Which grid of a turbine an inflow came from, so that a new bleed number
// goes back to the right row.
const char* const NGVGrid = "NGV";
const char* const CoolingGrid = "Cooling";
const char* const DuctGrid = "Duct";

// Prefers the name typed in the component's form and falls back on the block's short ID when there
// is no form or no name field. The result is the key that leads from a bleed entry back to its
// component.
std::string CompNameOf(const TZOLcomp* b) {
  if (b->Compform && b->Compform->CompName) return Trim(b->Compform->CompName->Text());
  return Trim(b->ShortIDstr());
}

// A number attribute read as an integer, -1 when absent or not a number.
int32_t IntAttr(const TXmlNode& n, const char* Name) {
  if (!n.HasAttribute(Name)) return -1;
  // The value is rounded, not cut off: "2.6" gives 3. The -1 for unreadable text sorts before the
  // bleed numbers, which start at 1 after a renumbering.
  double v = 0;
  if (!TryStrToFloat(Trim(n.AttributeByName(Name)), v) || !std::isfinite(v)) return -1;
  return static_cast<int32_t>(std::lround(v));
}

// Blank, unreadable and non-finite cells count as 0, so the threshold tests in BuildBleedsInfo
// take them as "no bleed".
double CellValue(TNumGrid* Grid, int32_t Col, int32_t Row) {
  double v = 0;
  if (!TryStrToFloat(Trim(Grid->Cells(Col, Row)), v) || !std::isfinite(v)) return 0;
  return v;
}

// Reorders the children of a group element.
void ReorderChildren(TXmlNode Group, std::vector<TXmlNode> Order) {
  // The nodes in Order are the group's own children and go with DeleteChildren, so they are first
  // copied into a temporary document and then back. Node handles taken before the call must not be
  // used after it.
  TXmlDocument tmp;
  TXmlNode holder = tmp.New("Holder");
  for (const TXmlNode& n : Order)
    holder.NodeCopy(n);
  Group.DeleteChildren();
  for (const TXmlNode& n : holder.Children())
    Group.NodeCopy(n);
}

// Entries that compare equal keep their present order. An empty node is accepted, since a group
// exists only once something was added to it.
void SortGroup(TXmlNode Group, bool (*Less)(const TXmlNode&, const TXmlNode&)) {
  if (!Group) return;
  std::vector<TXmlNode> kids = Group.Children();
  std::stable_sort(kids.begin(), kids.end(), Less);
  ReorderChildren(Group, kids);
}

bool CompareBleedNodesByID(const TXmlNode& a, const TXmlNode& b) {
  return IntAttr(a, "ID") < IntAttr(b, "ID");
}

// Within one component the entries follow their grid rows. A turbine's NGV row 1 and cooling row 1
// compare equal and stay in the order they had.
bool CompareBleedNodesByCompName(const TXmlNode& a, const TXmlNode& b) {
  const std::string na = a.AttributeByName("CompName"), nb = b.AttributeByName("CompName");
  if (na != nb) return na < nb;
  return IntAttr(a, "RowInGrid") < IntAttr(b, "RowInGrid");
}

// Finds the group or creates it on first use, so a model without bleeds has no empty group rows in
// its tree.
TXmlNode Group(TXmlDocument& Doc, const char* ID) {
  TXmlNode root = Doc.Root();
  TXmlNode g = root.NodeByAttribute("Bleed", "ID", ID);
  if (!g) {
    g = root.NodeNew("Bleed");
    g.SetAttribute("ID", ID);
  }
  return g;
}

// Reads columns 0 to 2 of whichever grid it gets, so the duct, NGV and cooling grids must agree in
// these. For an inflow "BleedType" holds the number of the bleed it takes, not a type as for an
// outflow; miRenumberBleedsClick matches it against the outflows' IDs.
void AddInflow(TXmlDocument& Doc, const std::string& Comp, TNumGrid* Grid, int32_t Row,
               const char* GridName) {
  TXmlNode c = Group(Doc, InflowGroup).NodeNew("Component");
  c.SetAttribute("CompName", Comp);
  c.SetAttribute("ID", Trim(Grid->Cells(0, Row)));
  c.SetAttribute("BleedType", Trim(Grid->Cells(1, Row)));
  c.SetAttribute("BleedFraction", Trim(Grid->Cells(2, Row)));
  c.SetAttribute("RowInGrid", IntToStr(Row));
  c.SetAttribute("InOrOut", "In");
  c.SetAttribute("Grid", GridName);
}

void BuildTree(TInvisibleCompsFrame::TTreeNode& Node) {
  for (const TXmlNode& c : Node.Xml.Children()) {
    // Recursing into back() is sound because the deeper call appends only to that child's own
    // vector, and the next push_back here comes after it has returned.
    Node.Children.push_back({c, {}});
    BuildTree(Node.Children.back());
  }
}

// The document's root gets no row; its children become the top rows. The tree nodes hold handles
// into the document, so this must run again whenever the document is rebuilt or a group is sorted.
void Regenerate(TInvisibleCompsFrame::TTree& Tree, TXmlDocument* Doc) {
  Tree.Clear();
  if (!Doc || !Doc->Root()) return;
  for (const TXmlNode& top : Doc->Root().Children()) {
    Tree.Roots.push_back({top, {}});
    BuildTree(Tree.Roots.back());
  }
}

void CollectRows(const TInvisibleCompsFrame::TTreeNode& n,
                 std::vector<const TInvisibleCompsFrame::TTreeNode*>& out) {
  // The parent goes in before its children, which gives the order in which the views number their
  // rows.
  out.push_back(&n);
  for (const auto& c : n.Children)
    CollectRows(c, out);
}

} // namespace

// The pointers refer to nodes inside Roots and are valid only until the tree is next cleared or
// regenerated.
std::vector<const TInvisibleCompsFrame::TTreeNode*> TInvisibleCompsFrame::TTree::Rows() const {
  std::vector<const TTreeNode*> out;
  for (const TTreeNode& r : Roots)
    CollectRows(r, out);
  return out;
}

TInvisibleCompsFrame::TInvisibleCompsFrame(TModelform* AModel) : FModel(AModel) {
  ShaftsXMLTree.Columns = {"Type", "Name"};
  BleedsXmlTree.Columns = {"Flow",       "ID (nr.)",       "Flow Type",
                           "Bleed flow", "Bleed Fraction", "dH fraction"};
}

TInvisibleCompsFrame::~TInvisibleCompsFrame() = default;

// Gives both documents an empty root. The Build methods return at once while their document is
// missing, so this comes before the first ShowItems that is to show shafts and bleeds.
void TInvisibleCompsFrame::CreateAndInitObjects() {
  ModelShaftsXmlDoc = std::make_unique<TXmlDocument>();
  ModelShaftsXmlDoc->New("ShaftsInfo");
  ModelBleedsXmlDoc = std::make_unique<TXmlDocument>();
  ModelBleedsXmlDoc->New("BleedsInfo");
}

void TInvisibleCompsFrame::CreateControls() {
  // A second call does nothing, so the panel, views and menu are created once.
  if (Panel) return;
  Panel = new TPanel(FModel);
  Panel->SetName("InvisibleCompsPanel");
  Panel->SetCaption("");
  Panel->SetParent(FModel);
  Panel->SetBounds(0, 0, 600, 600);
  // The three views are 200 high and start at 0, 200 and 400, which fills the panel's height of
  // 600.
  auto view = [this](const char* Name, int32_t Top, const std::vector<std::string>& Columns) {
    auto* v = new TListView(FModel);
    v->SetName(Name);
    v->SetParent(Panel);
    v->SetBounds(0, Top, 600, 200);
    for (const std::string& c : Columns)
      v->Columns.push_back({c, 100});
    return v;
  };
  // The trees' rows, depth first.
  auto rows = [](const TTree& Tree, int32_t Row) -> const TTreeNode* {
    // The row list is built afresh at each request, so no callback keeps a node pointer beyond a
    // regeneration of its tree.
    const std::vector<const TTreeNode*> r = Tree.Rows();
    return Row >= 0 && Row < static_cast<int32_t>(r.size()) ? r[static_cast<size_t>(Row)] : nullptr;
  };
  // Levels below the tree's top rows.
  auto level = [](const TTree& Tree, const TTreeNode* Node) {
    int32_t l = 0;
    auto top = [&Tree](const TXmlNode& x) {
      return std::any_of(Tree.Roots.begin(), Tree.Roots.end(),
                         [&x](const TTreeNode& r) { return r.Xml == x; });
    };
    // Climbs the XML parents until a top row is met: a Shaft takes no step and is level 0, a
    // Component below it takes one and is level 1. A row without a node also gives 0.
    for (TXmlNode x = Node ? Node->Xml : TXmlNode(); x && !top(x); x = x.Parent())
      ++l;
    return l;
  };

  ShaftsView = view("ShaftsXMLTree", 0, ShaftsXMLTree.Columns);
  ShaftsView->OnGetRowCount = [this] { return static_cast<int32_t>(ShaftsXMLTree.Rows().size()); };
  ShaftsView->OnGetText = [this, rows](int32_t Row, int32_t Column) {
    const TTreeNode* n = rows(ShaftsXMLTree, Row);
    return n ? ShaftsXMLTreeGetText(*n, Column) : std::string();
  };
  ShaftsView->OnGetLevel = [this, rows, level](int32_t Row) {
    return level(ShaftsXMLTree, rows(ShaftsXMLTree, Row));
  };

  BleedsView = view("BleedsXmlTree", 200, BleedsXmlTree.Columns);
  BleedsView->OnGetRowCount = [this] { return static_cast<int32_t>(BleedsXmlTree.Rows().size()); };
  BleedsView->OnGetText = [this, rows](int32_t Row, int32_t Column) {
    const TTreeNode* n = rows(BleedsXmlTree, Row);
    return n ? BleedsXmlTreeGetText(*n, Column) : std::string();
  };
  BleedsView->OnGetLevel = [this, rows, level](int32_t Row) {
    return level(BleedsXmlTree, rows(BleedsXmlTree, Row));
  };
  BleedsView->OnColumnClick = [this](TObject*, int32_t Column) {
    BleedsXmlTreeHeaderClick(Column);
  };
  BleedsPopupMenu = new TPopupMenu(FModel);
  BleedsPopupMenu->SetName("BleedsPopupMenu");
  miRenumberBleeds = new TMenuItem(FModel);
  miRenumberBleeds->SetName("miRenumberBleeds");
  miRenumberBleeds->SetCaption("&Renumber bleeds");
  miRenumberBleeds->OnClick = [this](TObject*) { miRenumberBleedsClick(); };
  BleedsPopupMenu->Items()->Add(miRenumberBleeds);
  BleedsView->SetPopupMenu(BleedsPopupMenu);

  DeletedView = view("ListView1", 400, {"Deleted Components", "Type"});
  DeletedView->OnGetRowCount = [this] { return static_cast<int32_t>(DeletedItems.size()); };
  DeletedView->OnGetText = [this](int32_t Row, int32_t Column) {
    // Row is used unchecked, so it must lie below the count that OnGetRowCount reports.
    const TDeletedItem& d = DeletedItems[static_cast<size_t>(Row)];
    return Column == 0 ? d.Caption : d.Type;
  };
  DeletedView->OnDblClick = [this](TObject*) { ListView1DblClick(DeletedView->ItemIndex()); };
}

// The trees go first because their nodes hold handles into the documents released after them.
void TInvisibleCompsFrame::DestroyObjects() {
  ShaftsXMLTree.Clear();
  BleedsXmlTree.Clear();
  ModelShaftsXmlDoc.reset();
  ModelBleedsXmlDoc.reset();
}

// Building starts each document afresh and leaves the old tree nodes pointing at its former
// content, so both trees are regenerated before anything reads their rows.
void TInvisibleCompsFrame::ShowItems() {
  if (ModelShaftsXmlDoc && ModelBleedsXmlDoc) {
    BuildShaftsInfo();
    BuildBleedsInfo();
    RegenerateShaftsXmlTree();
    RegenerateBleedsXmlTree();
  }
  FillDeletedComponentsList();
}

// ---- shafts ----------------------------------------------------------------------------

void TInvisibleCompsFrame::BuildShaftsInfo() {
  if (!ModelShaftsXmlDoc) return;
  // Starts from an empty document each time; otherwise every refresh would add the same components
  // again.
  ModelShaftsXmlDoc->New("ShaftsInfo");
  TXmlNode root = ModelShaftsXmlDoc->Root();
  for (TZOLcomp* b : FModel->DiagramBlocks()) {
    if (b->Deleted || !b->Compform) continue;
    TStringFld* shaftFld = nullptr;
    // Shaft load and rotor speed controls are filed under their shaft too; a
    // turbomachine of another kind shows its own class.
    std::string kind = "Control";
    // The form's class decides both where the shaft ID is read and what kind is shown. Forms of
    // any other class have no place in the shaft overview and are skipped.
    if (auto* t = dynamic_cast<TTurbcompform*>(b->Compform)) {
      shaftFld = t->ShaftID;
      kind = t->ClassName();
      if (dynamic_cast<TFan*>(t))
        kind = "Fan";
      else if (dynamic_cast<TComprform*>(t))
        kind = "Compressor";
      else if (dynamic_cast<TTurbin*>(t))
        kind = "Turbine";
    } else if (auto* l = dynamic_cast<TLoadCtrlForm*>(b->Compform)) {
      shaftFld = l->ShaftID;
    } else if (auto* r = dynamic_cast<TRotorSpeedCtrlForm*>(b->Compform)) {
      shaftFld = r->ShaftID;
    } else {
      continue;
    }
    std::string shaft = shaftFld ? Trim(shaftFld->Text()) : std::string();
    if (shaft.empty()) shaft = NotSetShaft;
    // Components that name the same shaft share one element: with two on "1" and one without a
    // shaft, the tree gets two top rows, "1" with two children and "<not set>" with one.
    TXmlNode s = root.NodeByAttribute("Shaft", "ID", shaft);
    if (!s) {
      s = root.NodeNew("Shaft");
      s.SetAttribute("ID", shaft);
    }
    TXmlNode c = s.NodeNew("Component");
    c.SetAttribute("ID", CompNameOf(b));
    c.SetAttribute("CompType", kind);
  }
}

void TInvisibleCompsFrame::RegenerateShaftsXmlTree() {
  Regenerate(ShaftsXMLTree, ModelShaftsXmlDoc.get());
}

// A shaft row shows its element name and ID, a component row its kind and name; both use the "ID"
// attribute for the second column.
std::string TInvisibleCompsFrame::ShaftsXMLTreeGetText(const TTreeNode& Node,
                                                       int32_t Column) const {
  const bool shaft = Node.Xml.Name() == "Shaft";
  if (Column == 0) return shaft ? Node.Xml.Name() : Node.Xml.AttributeByName("CompType");
  if (Column == 1) return Node.Xml.AttributeByName("ID");
  return "";
}

int32_t TInvisibleCompsFrame::ShaftsXMLTreeGetImageIndex(const TTreeNode& Node) const {
  return Node.Xml.Name() == "Shaft" ? 1 : 2;
}

// ---- bleeds ----------------------------------------------------------------------------

void TInvisibleCompsFrame::BuildBleedsInfo() {
  if (!ModelBleedsXmlDoc) return;
  ModelBleedsXmlDoc->New("BleedsInfo");
  TXmlDocument& doc = *ModelBleedsXmlDoc;
  for (TZOLcomp* b : FModel->DiagramBlocks()) {
    // A block without a form needs no test of its own, as dynamic_cast of a null pointer gives
    // null.
    auto* g = dynamic_cast<TGasiocompform*>(b->Compform);
    if (!g || b->Deleted) continue;
    const std::string name = CompNameOf(b);
    TNumGrid* grid = g->BleedsGrid;
    // Row 0 is the header, so a row count of 2 means a single entry; with type "NONE" it marks a
    // component without bleeds.
    const bool noBleeds =
        !grid || (grid->RowCount() == 2 && UpperCase(Trim(grid->Cells(bcType, 1))) == "NONE");
    if (!noBleeds) {
      for (int32_t r = 1; r < grid->RowCount(); ++r) {
        if (UpperCase(Trim(grid->Cells(bcType, r))) == "NONE") continue;
        TXmlNode c = Group(doc, OutflowGroup).NodeNew("Component");
        c.SetAttribute("CompName", name);
        c.SetAttribute("ID", Trim(grid->Cells(bcNr, r)));
        c.SetAttribute("BleedType", Trim(grid->Cells(bcType, r)));
        c.SetAttribute("BleedFlow", Trim(grid->Cells(bcW, r)));
        c.SetAttribute("BleedFraction", Trim(grid->Cells(bcFrac, r)));
        c.SetAttribute("dHFraction", Trim(grid->Cells(bcdHFrac, r)));
        // Skipped "NONE" rows and later sorting break the link between position and grid row, so
        // the row is stored. If row 1 is "NONE" and row 2 holds a bleed, the first entry carries
        // 2.
        c.SetAttribute("RowInGrid", IntToStr(r));
        c.SetAttribute("InOrOut", "Out");
      }
      SortGroup(doc.Root().NodeByAttribute("Bleed", "ID", OutflowGroup), CompareBleedNodesByID);
    }
    if (auto* d = dynamic_cast<TDuctForm*>(g); d && d->BleedinFlowGrid) {
      // Sorting replaces the nodes of the whole group, so it is done only when this component
      // added something.
      bool added = false;
      for (int32_t r = 1; r < d->BleedinFlowGrid->RowCount(); ++r)
        if (CellValue(d->BleedinFlowGrid, bicBleedNr, r) > 1e-14) {
          AddInflow(doc, name, d->BleedinFlowGrid, r, DuctGrid);
          added = true;
        }
      if (added)
        SortGroup(doc.Root().NodeByAttribute("Bleed", "ID", InflowGroup), CompareBleedNodesByID);
    }
    if (auto* t = dynamic_cast<TTurbin*>(g)) {
      bool added = false;
      // The NGV grid gives at most one inflow, from row 1. The row count is tested first so that
      // CellValue does not ask for a row that is not there.
      if (t->NGVCoolingFlowGrid && t->NGVCoolingFlowGrid->RowCount() > 1 &&
          CellValue(t->NGVCoolingFlowGrid, ncBleed, 1) > 0) {
        AddInflow(doc, name, t->NGVCoolingFlowGrid, 1, NGVGrid);
        added = true;
      }
      if (t->CoolingFlowsGrid)
        for (int32_t r = 1; r < t->CoolingFlowsGrid->RowCount(); ++r)
          if (CellValue(t->CoolingFlowsGrid, ccBleed, r) > 1e-14) {
            AddInflow(doc, name, t->CoolingFlowsGrid, r, CoolingGrid);
            added = true;
          }
      if (added)
        SortGroup(doc.Root().NodeByAttribute("Bleed", "ID", InflowGroup), CompareBleedNodesByID);
    }
  }
}

void TInvisibleCompsFrame::RegenerateBleedsXmlTree() {
  Regenerate(BleedsXmlTree, ModelBleedsXmlDoc.get());
}

// A group row has text in the first column only. A missing attribute shows as "-": inflows carry
// no flow or dH fraction, so their fourth and sixth columns read that way.
std::string TInvisibleCompsFrame::BleedsXmlTreeGetText(const TTreeNode& Node,
                                                       int32_t Column) const {
  const TXmlNode& x = Node.Xml;
  if (x.Name() == "Bleed") return Column == 0 ? x.AttributeByName("ID", "<unknown>") : "";
  // The order must match BleedsXmlTree.Columns, as the column number is the index here.
  static const char* const attrs[] = {"CompName",      "ID",        "BleedType", "BleedFlow",
                                      "BleedFraction", "dHFraction"};
  if (Column < 0 || Column >= 6) return "";
  return x.AttributeByName(attrs[Column], Column == 0 ? "Component" : "-");
}

int32_t TInvisibleCompsFrame::BleedsXmlTreeGetImageIndex(const TTreeNode& Node) const {
  if (Node.Xml.Name() != "Bleed") return 2;
  return Node.Xml.AttributeByName("ID") == InflowGroup ? 7 : 6;
}

// Column 0 sorts by component, column 1 by number, each group for itself; other columns do
// nothing. The order is kept in the document, so it also decides the numbers a following
// renumbering gives out.
void TInvisibleCompsFrame::BleedsXmlTreeHeaderClick(int32_t Column) {
  if (!ModelBleedsXmlDoc || !ModelBleedsXmlDoc->Root() || (Column != 0 && Column != 1)) return;
  for (const TXmlNode& g : ModelBleedsXmlDoc->Root().Children())
    SortGroup(g, Column == 0 ? CompareBleedNodesByCompName : CompareBleedNodesByID);
  RegenerateBleedsXmlTree();
}

// Works in three steps: check that every inflow's bleed exists, number the entries anew in the
// document, then copy the numbers into the grids and bleed controls. The check comes before any
// change, so a refusal leaves document and model as they were.
void TInvisibleCompsFrame::miRenumberBleedsClick() {
  if (!ModelBleedsXmlDoc || !ModelBleedsXmlDoc->Root()) return;
  TXmlNode root = ModelBleedsXmlDoc->Root();
  const TXmlNode outGroup = root.NodeByAttribute("Bleed", "ID", OutflowGroup);
  const TXmlNode inGroup = root.NodeByAttribute("Bleed", "ID", InflowGroup);
  // These are handles to the document's nodes, so numbers set through them are seen again when the
  // groups are read for the write-back. No group may be sorted in between, as that would replace
  // the nodes.
  const std::vector<TXmlNode> ins = inGroup ? inGroup.Children() : std::vector<TXmlNode>{};
  const std::vector<TXmlNode> outs = outGroup ? outGroup.Children() : std::vector<TXmlNode>{};
  // An inflow that takes a bleed no component has would, renumbered, take
  // whichever bleed gets its number: refused, nothing changes.
  for (const TXmlNode& i : ins) {
    const int32_t taken = IntAttr(i, "BleedType");
    if (std::any_of(outs.begin(), outs.end(),
                    [taken](const TXmlNode& o) { return IntAttr(o, "ID") == taken; }))
      continue;
    MessageDlg(Format("Cannot renumber bleeds:\r\n%s takes bleed nr. %s, which does not exist.",
                      {i.AttributeByName("CompName"), i.AttributeByName("BleedType")}),
               mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  // Inflows and outflows are counted separately, each from 1 in the order of their group.
  int32_t n = 0;
  for (TXmlNode i : ins)
    i.SetAttribute("ID", IntToStr(++n));
  n = 0;
  // Old number -> new one, for the bleed controls (the first outflow of a
  // number decides, as for the inflows).
  std::map<int32_t, int32_t> renumbered;
  // With outflows numbered 2 and 1 in this order, 2 becomes 1 and its inflow is set to 1 and
  // marked. When the old 1 then becomes 2, the mark keeps that inflow from moving on to 2.
  for (TXmlNode o : outs) {
    const int32_t old = IntAttr(o, "ID");
    const std::string now = IntToStr(++n);
    // emplace keeps an entry that is already there: if two outflows both had number 3 and become 1
    // and 2, the map holds 3 -> 1.
    renumbered.emplace(old, n);
    o.SetAttribute("ID", now);
    // Each inflow follows its bleed once, so that a number given out here
    // is not taken for an old one further on.
    for (TXmlNode i : ins)
      if (i.AttributeByName("Updated") != "True" && IntAttr(i, "BleedType") == old) {
        i.SetAttribute("BleedType", now);
        i.SetAttribute("Updated", "True");
      }
  }
  RegenerateBleedsXmlTree();

  // The numbers go back into the components, so that the overview and the
  // calculation agree and every inflow still takes the same bleed.
  bool changed = false;
  // Only a cell whose trimmed text differs is written, so renumbering bleeds that are already in
  // order does not mark the model as changed. The row test keeps the header untouched and rejects
  // the -1 of an unreadable "RowInGrid".
  auto put = [&changed](TNumGrid* Grid, int32_t Col, int32_t Row, const std::string& Text) {
    if (!Grid || Row < 1 || Row >= Grid->RowCount()) return;
    if (Trim(Grid->Cells(Col, Row)) == Text) return;
    Grid->SetCells(Col, Row, Text);
    changed = true;
  };
  for (TZOLcomp* b : FModel->DiagramBlocks()) {
    // A bleed control follows its bleed (its field "BleedNr").
    if (b->Compform && !b->Deleted && b->Compform->InheritsFrom("TBldCtrlForm"))
      if (auto* nr = dynamic_cast<TNumFld*>(b->Compform->FindComponent("BleedNr"))) {
        // Looks up the old number, since the control still holds it at this point. A control whose
        // number belongs to no outflow is left alone.
        const auto it =
            renumbered.find(static_cast<int32_t>(std::lround(static_cast<double>(nr->Value()))));
        if (it != renumbered.end() && it->first != it->second) {
          nr->SetValue(it->second);
          changed = true;
        }
      }
    auto* g = dynamic_cast<TGasiocompform*>(b->Compform);
    if (!g || b->Deleted) continue;
    // Entries are matched by the name that BuildBleedsInfo stored, so the document must have been
    // built with the component names that hold now.
    const std::string name = CompNameOf(b);
    for (const TXmlNode& o : outGroup ? outGroup.Children() : std::vector<TXmlNode>{})
      if (o.AttributeByName("CompName") == name && IntAttr(o, "RowInGrid") > 0)
        put(g->BleedsGrid, bcNr, IntAttr(o, "RowInGrid"), o.AttributeByName("ID"));
    // A duct's in-flows take their new numbers and follow their bleeds.
    if (auto* d = dynamic_cast<TDuctForm*>(g))
      for (const TXmlNode& i : ins)
        if (i.AttributeByName("CompName") == name && i.AttributeByName("Grid") == DuctGrid) {
          // The inflow's own number is written in any case, the number of the bleed it takes only
          // if the entry was marked as having followed an outflow.
          put(d->BleedinFlowGrid, bicNr, IntAttr(i, "RowInGrid"), i.AttributeByName("ID"));
          if (i.AttributeByName("Updated") == "True")
            put(d->BleedinFlowGrid, bicBleedNr, IntAttr(i, "RowInGrid"),
                i.AttributeByName("BleedType"));
        }
    auto* t = dynamic_cast<TTurbin*>(g);
    if (!t) continue;
    for (const TXmlNode& i : ins)
      if (i.AttributeByName("CompName") == name && i.AttributeByName("Updated") == "True") {
        // "RowInGrid" alone is ambiguous in a turbine, as both grids have a row 1; the stored grid
        // name tells them apart.
        TNumGrid* grid =
            i.AttributeByName("Grid") == NGVGrid ? t->NGVCoolingFlowGrid : t->CoolingFlowsGrid;
        // Column 1 is the one AddInflow read the bleed number from.
        put(grid, 1, IntAttr(i, "RowInGrid"), i.AttributeByName("BleedType"));
      }
  }
  if (changed) FModel->SetChangeStatus(true, TModelform::ctModel);
}

// ---- deleted components --------------------------------------------------------------------

void TInvisibleCompsFrame::FillDeletedComponentsList() {
  // Lists the blocks flagged as deleted that still have a form. The caption is the trimmed short
  // ID, by which ListView1DblClick finds the block again.
  DeletedItems.clear();
  for (TZOLcomp* b : FModel->DiagramBlocks())
    if (b->Compform && b->Deleted)
      DeletedItems.push_back({Trim(b->ShortIDstr()), b->Compform->ClassName()});
}

// Brings the chosen component back if the model's rule allows it. An index outside the list, such
// as a negative one, changes nothing, and the list is refilled in either case.
void TInvisibleCompsFrame::ListView1DblClick(int32_t ItemIndex) {
  if (ItemIndex >= 0 && ItemIndex < static_cast<int32_t>(DeletedItems.size())) {
    // Copied because the list is refilled from the blocks; the name, not the index, identifies the
    // block.
    const std::string name = DeletedItems[ItemIndex].Caption;
    for (TZOLcomp* b : FModel->DiagramBlocks()) {
      if (!b->Compform || !b->Deleted || Trim(b->ShortIDstr()) != name) continue;
      // Only the block to come back is weighed: the rule sees the others.
      if (FModel->CheckAllowOnlyOneComp(b)) {
        // The flag is cleared and the block shown before TryAlllinks runs, so the linking meets it
        // as a present component. It returns at the top left corner with its old size.
        b->Deleted = false;
        b->SetBounds(0, 0, b->Width(), b->Height());
        b->SetVisible(true);
        FModel->SetChangeStatus(true, TModelform::ctModel);
        FModel->TryAlllinks();
      }
      // Ends the search at the first deleted block of that name, even when the rule refused it.
      break;
    }
  }
  FillDeletedComponentsList();
}
