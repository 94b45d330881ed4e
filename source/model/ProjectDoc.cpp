#include "source/model/ProjectDoc.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <pugixml.hpp>

#include "platform/Dialogs.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"
#include "source/controls/FlyCon.h"
#include "source/framework/BlockGeometry.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/CompNameIndex.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "source/model/InvisibleCompsFrame.h"

const std::array<const char*, 11> CfgCaseOptionsElementNames = {
    "Notes",       "ModelNotes",       "Log",          "Description", "AmbConditions", "GenOptions",
    "IterOptions", "ThermoDynOptions", "TransOptions", "OutpOptions", "XYGraphSets"};

namespace {

const std::array<const char*, 4> CompTypeNames = {"ctModelComp", "ctLineLink", "ctNoLink",
                                                  "ctNoGpLink"};

pugi::xml_node P(TXmlNode n) {
  return pugi::xml_node(n.Handle());
}

// The element children of n.
std::vector<TXmlNode> Elements(TXmlNode n) {
  return n ? n.Children() : std::vector<TXmlNode>{};
}

std::string PathSegment(TXmlNode n) {
  std::string s = "/" + n.Name();
  if (n.HasAttribute("ID")) s += ":" + n.AttributeByName("ID");
  return s;
}

// Without regard to case, as the whole paths are compared: a component
// named "fan" in one node is "Fan" of another.
bool StartsWithText(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() &&
         SameText(std::string_view(s).substr(0, prefix.size()), prefix);
}

std::vector<TComponent*>& Libraries() {
  static std::vector<TComponent*> libs;
  return libs;
}

bool LinktypeOfName(const std::string& Name, TLinktype& t) {
  for (int i = ltNone; i <= ltCtrlout; ++i)
    if (Name == LinktypeName(static_cast<TLinktype>(i))) {
      t = static_cast<TLinktype>(i);
      return true;
    }
  return false;
}

} // namespace

// ---- vocabulary and encodings ---------------------------------------------------------------

const char* CompTypeName(TCompType t) {
  const auto i = static_cast<size_t>(t);
  return i < CompTypeNames.size() ? CompTypeNames[i] : "";
}

bool CompTypeOfName(const std::string& Name, TCompType& t) {
  for (size_t i = 0; i < CompTypeNames.size(); ++i)
    if (Name == CompTypeNames[i]) {
      t = static_cast<TCompType>(i);
      return true;
    }
  return false;
}

TDateTime NowUTC() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Day 25569 is 1970-01-01.
  return 25569.0 + static_cast<double>(ms) / 86400000.0;
}

std::string XmlDateTimeText(TDateTime UtcTime) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDateTime(UtcTime, y, mo, d, h, mi, s, ms);
  if (h == 0 && mi == 0 && s == 0 && ms == 0) return Format("%.4d-%.2d-%.2d", {y, mo, d});
  return Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3dZ", {y, mo, d, h, mi, s, ms});
}

std::string EncodeXmlMultiLineText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == '\r')
      out += "&#13;";
    else if (c == '\n')
      out += "&#10;";
    else
      out += c;
  }
  return out;
}

std::string DecodeXmlMultiLineText(const std::string& Stored) {
  return StringReplace(StringReplace(StringReplace(Stored, "&#13;&#10;", "\r\n", {rfReplaceAll}),
                                     "&#13;", "\r", {rfReplaceAll}),
                       "&#10;", "\n", {rfReplaceAll});
}

bool XmlAttrBool(const std::string& Text) {
  const std::string t = Trim(Text);
  return SameText(t, "TRUE") || SameText(t, "yes") || SameText(t, "y") || t == "1" ||
         SameText(t, "T") || (StrToIntDef(t, 0) != 0);
}

// ---- element routines -------------------------------------------------------------------

TCfgType XmlNodeCfgType(TXmlNode Node) {
  if (!Node) return ctCfgNone;
  // Asked in every pass (the focused node's kind): the name is compared where
  // it is stored.
  const char* n = P(Node).name();
  auto is = [n](const char* Name) { return std::strcmp(n, Name) == 0; };
  if (is("Case")) return ctCfgCase;
  if (is("Project")) return ctCfgProject;
  if (is("BaseCfg") || is("ReferenceModel")) return ctCfgBaseCfg;
  if (is("Config")) return ctCfgConfig;
  return ctCfgNone;
}

TXmlNode FindXmlNodeByNameAndAttr(TXmlNode Node, const std::string& Name,
                                  const std::string& AttrName, bool MustHaveAttr, bool Recursive,
                                  const std::string& AttrValue) {
  for (TXmlNode c : Elements(Node)) {
    if (SameText(c.Name(), Name)) {
      if (AttrName.empty()) return c;
      if (c.HasAttribute(AttrName)) {
        if (SameText(c.AttributeByName(AttrName), AttrValue)) return c;
      } else if (!MustHaveAttr) {
        return c;
      }
    }
    if (Recursive)
      if (TXmlNode r = FindXmlNodeByNameAndAttr(c, Name, AttrName, MustHaveAttr, true, AttrValue))
        return r;
  }
  return {};
}

TXmlNode FindXmlNodeByTwoAttrs(TXmlNode Node, const std::string& Name, const std::string& Attr1,
                               const std::string& Value1, const std::string& Attr2,
                               const std::string& Value2) {
  for (TXmlNode c : Elements(Node))
    if (c.Name() == Name && c.HasAttribute(Attr1) && c.HasAttribute(Attr2) &&
        SameText(c.AttributeByName(Attr1), Value1) && SameText(c.AttributeByName(Attr2), Value2))
      return c;
  return {};
}

void XmlNodesByNameAndAttr(TXmlNode Node, const std::string& Name, const std::string& AttrName,
                           const std::string& AttrValue, std::vector<TXmlNode>& List) {
  List.clear();
  auto walk = [&](auto&& self, TXmlNode n) -> void {
    for (TXmlNode c : Elements(n)) {
      if (c.Name() == Name && c.HasAttribute(AttrName) && c.AttributeByName(AttrName) == AttrValue)
        List.push_back(c);
      self(self, c);
    }
  };
  walk(walk, Node);
}

TXmlNode ZOLcompByFormClassNameFromCfg(TXmlNode CfgNode, const std::string& FormClassName,
                                       bool Recursive) {
  if (!IsCfgOrCaseXmlNode(CfgNode))
    throw ZOLexception("ZOLcompByFormClassNameFromCfg called fron invalid Xml node");
  if (TXmlNode r = FindXmlNodeByNameAndAttr(CfgNode.NodeByName("Components"), "TZOLcomp",
                                            "FormClassName", true, false, FormClassName))
    return r;
  if (Recursive)
    for (TXmlNode c : Elements(CfgNode))
      if (IsCfgOrCaseXmlNode(c))
        if (TXmlNode r = ZOLcompByFormClassNameFromCfg(c, FormClassName, true)) return r;
  return {};
}

TXmlNode BaseCfgXmlNode(TXmlNode Node) {
  if (!Node) return {};
  TXmlNode root = Node;
  while (root.Parent())
    root = root.Parent();
  if (TXmlNode b = root.NodeByName("BaseCfg")) return b;
  return root.NodeByName("ReferenceModel");
}

namespace {

// Asked for every element of a project while it is checked and read: the
// name is compared where it stands. The first letter sorts out nearly every
// element without a comparison.
bool IsCfgOrCaseName(const char* n) {
  switch (n[0]) {
  case 'C':
    return std::strcmp(n, "Case") == 0 || std::strcmp(n, "Config") == 0;
  case 'B':
    return std::strcmp(n, "BaseCfg") == 0;
  case 'R':
    return std::strcmp(n, "ReferenceModel") == 0;
  default:
    return false;
  }
}

} // namespace

bool IsCfgOrCaseXmlNode(TXmlNode Node) {
  return Node && IsCfgOrCaseName(P(Node).name());
}

namespace {

// Counts, for every element, the open elements and the configuration and
// case nodes among them (the depths of those, each dropped once an element
// at its depth or above comes). The parser's own walk visits the tree
// without recursion, however deep it is nested.
class TNestingWalker : public pugi::xml_tree_walker {
public:
  std::string Error;
  explicit TNestingWalker(pugi::xml_node Root) {
    if (IsCfgOrCaseName(Root.name())) FCfgDepths.push_back(1);
  }
  bool for_each(pugi::xml_node& n) override {
    // Of the nodes a project is read with, only elements have names.
    const char* name = n.name();
    if (!*name) return true;
    // The root stands at depth 1, its elements at the walk's depth 0.
    const int32_t d = depth() + 2;
    while (!FCfgDepths.empty() && FCfgDepths.back() >= d)
      FCfgDepths.pop_back();
    if (IsCfgOrCaseName(name)) FCfgDepths.push_back(d);
    if (static_cast<int32_t>(FCfgDepths.size()) > MaxCfgNesting)
      Error = Format("Configurations and cases are nested deeper than %d levels:\r\nthe project "
                     "cannot be opened",
                     {MaxCfgNesting});
    else if (d > MaxProjectXmlDepth)
      Error = Format("Elements are nested deeper than %d levels:\r\nthe project cannot be opened",
                     {MaxProjectXmlDepth});
    return Error.empty();
  }

private:
  std::vector<int32_t> FCfgDepths;
};

} // namespace

std::string ProjectNestingError(TXmlNode Root) {
  pugi::xml_node root = P(Root);
  if (!root) return "";
  TNestingWalker walker(root);
  root.traverse(walker);
  return walker.Error;
}

TXmlNode OwnerCfgXmlNode(TXmlNode Node) {
  for (TXmlNode n = Node; n; n = n.Parent())
    if (IsCfgOrCaseXmlNode(n)) return n;
  return {};
}

std::string XmlNodePath(TXmlNode Node, TXmlNode StopNode) {
  std::string path;
  for (TXmlNode n = Node; n && !(n == StopNode); n = n.Parent())
    path.insert(0, PathSegment(n));
  return path;
}

std::string XmlNodePathInCfg(TXmlNode Node) {
  return XmlNodePath(Node, OwnerCfgXmlNode(Node));
}

TXmlNode FindXmlNodeByPath(TXmlNode Node, const std::string& Path, TXmlNode StopNode,
                           TXmlNode SkipNode) {
  if (Path.empty()) return Node;
  for (TXmlNode c : Elements(Node)) {
    if (c == SkipNode) continue;
    const std::string p = XmlNodePath(c, StopNode);
    if (SameText(p, Path)) return c;
    if (!p.empty() && StartsWithText(Path, p))
      if (TXmlNode r = FindXmlNodeByPath(c, Path, StopNode, SkipNode)) return r;
  }
  return {};
}

TXmlNode FindXmlNodeInParentCfg(TXmlNode Node) {
  TXmlNode cfg = OwnerCfgXmlNode(Node);
  if (!cfg) return {};
  const std::string path = XmlNodePath(Node, cfg);
  TXmlNode skip = cfg;
  for (TXmlNode anc = cfg.Parent(); anc && IsCfgOrCaseXmlNode(anc); anc = anc.Parent()) {
    if (TXmlNode r = FindXmlNodeByPath(anc, path, anc, skip)) return r;
    if (XmlNodeCfgType(anc) == ctCfgBaseCfg) break;
    skip = anc;
  }
  return {};
}

bool CompIDHasTypeInCfgChain(TXmlNode Node, const std::string& CompID, TCompType CompType) {
  TXmlNode cfg = OwnerCfgXmlNode(Node);
  for (TXmlNode anc = cfg ? cfg.Parent() : TXmlNode(); anc && IsCfgOrCaseXmlNode(anc);
       anc = anc.Parent())
    if (FindXmlNodeByTwoAttrs(anc.NodeByName("Components"), "TZOLcomp", "ID", CompID, "CompType",
                              CompTypeName(CompType)))
      return true;
  return false;
}

bool HasCaseXmlChild(TXmlNode Node) {
  return Node && Node.NodeByName("Case");
}

bool HasConfigXmlChild(TXmlNode Node) {
  return Node && Node.NodeByName("Config");
}

bool CompIDExistsInXml(TXmlNode Node, const std::string& CompID) {
  return static_cast<bool>(FindXmlNodeByNameAndAttr(Node, "TZOLcomp", "ID", true, true, CompID));
}

std::string XmlNodeIndexPath(TXmlNode Node) {
  if (!Node) return "";
  // Collected upwards, joined downwards: linear in the depth.
  std::vector<int> indexes;
  TXmlNode n = Node;
  for (; n.Parent(); n = n.Parent())
    indexes.push_back(n.IndexInParent());
  std::string path;
  for (auto i = indexes.rbegin(); i != indexes.rend(); ++i)
    path += "." + std::to_string(*i);
  // The root: counted among every top-level node of the document.
  pugi::xml_node root = P(n);
  int index = 0;
  bool declaration = false;
  for (pugi::xml_node c = root.parent().first_child(); c && c != root; c = c.next_sibling()) {
    ++index;
    declaration = declaration || c.type() == pugi::node_declaration;
  }
  if (!declaration) ++index; // the declaration that every written file starts with
  return "." + std::to_string(index) + path;
}

TXmlNode FindXmlNodeByIndexPath(TXmlNode Node, const std::string& IndexPath) {
  if (!Node || IndexPath.empty() || IndexPath[0] != '.') return {};
  // A path names one node: walked down from Node by the indexes that follow
  // Node's own path, so that a stored path matching nothing costs no more
  // than one walk, whatever the document's size.
  const std::string own = XmlNodeIndexPath(Node);
  if (SameText(own, IndexPath)) return Node;
  if (IndexPath.size() <= own.size() || IndexPath.compare(0, own.size(), own) != 0 ||
      IndexPath[own.size()] != '.')
    return {};
  TXmlNode n = Node;
  for (size_t pos = own.size(); n && pos < IndexPath.size();) {
    const size_t end = std::min(IndexPath.find('.', pos + 1), IndexPath.size());
    const std::string index = IndexPath.substr(pos + 1, end - pos - 1);
    if (index.empty() || index.size() > 9 ||
        index.find_first_not_of("0123456789") != std::string::npos)
      return {};
    n = n.Nodes(std::stoi(index));
    pos = end;
  }
  // The same text back, as the path of a node is compared (no leading zeros).
  return n && XmlNodeIndexPath(n) == IndexPath ? n : TXmlNode();
}

void MergeXmlNodeTree(TXmlNode Dest, TXmlNode Source) {
  if (!Dest || !Source) return;
  Dest.SetName(Source.Name());
  for (int i = 0; i < Source.AttributeCount(); ++i)
    Dest.SetAttribute(Source.AttributeName(i), Source.AttributeValue(i));
  for (TXmlNode c : Elements(Source)) {
    if (c.HasAttribute("ID")) {
      TXmlNode d = Dest.NodeByAttribute(c.Name(), "ID", c.AttributeByName("ID"));
      if (d)
        MergeXmlNodeTree(d, c);
      else
        Dest.NodeCopy(c);
    } else {
      TXmlNode d = Dest.NodeByName(c.Name());
      if (!d)
        Dest.NodeCopy(c);
      else if (d.NodeCount() > 0)
        MergeXmlNodeTree(d, c);
    }
  }
}

void DeleteXmlChildNode(TXmlNode Node, const std::string& Name) {
  if (!Node) return;
  if (TXmlNode c = Node.NodeByName(Name)) Node.NodeRemove(c);
}

void RegisterComplibform(TComponent* Library) {
  if (Library && std::find(Libraries().begin(), Libraries().end(), Library) == Libraries().end())
    Libraries().push_back(Library);
}

void UnregisterComplibform(TComponent* Library) {
  auto& l = Libraries();
  l.erase(std::remove(l.begin(), l.end(), Library), l.end());
}

const std::vector<TComponent*>& OpenComplibforms() {
  return Libraries();
}

// ---- the model window's nodes --------------------------------------------------------------

TThermoDynOptionsForm* TModelform::ThermoDynOptionsForm() {
  if (auto* f = dynamic_cast<TThermoDynOptionsForm*>(FindComponent("ThermoDynOptionsForm")))
    return f;
  auto* f = NewComponent<TThermoDynOptionsForm>(this);
  f->SetName("ThermoDynOptionsForm");
  FThermoKnown = false;
  return f;
}

TCfgType TModelform::GetXmlNodeType(TXmlNode Node) const {
  return XmlNodeCfgType(Node);
}

bool TModelform::XmlNodeIsRefModel(TXmlNode Node) const {
  return XmlNodeCfgType(Node) == ctCfgBaseCfg;
}

namespace {

// A block's element and its elements in the configurations above, nearest
// first, as FindXmlNodeInParentCfg finds them one after the other.
std::vector<TXmlNode> ParentCfgChain(TXmlNode El) {
  std::vector<TXmlNode> chain;
  for (TXmlNode n = El; n; n = FindXmlNodeInParentCfg(n))
    chain.push_back(n);
  return chain;
}

// The same chains for the blocks of one configuration, from an index of the
// blocks of the configurations above it, made once when first asked: a search
// of every parent for every block costs the square of the blocks.
class TParentCfgBlocks {
public:
  explicit TParentCfgBlocks(TXmlNode Cfg) : FCfg(Cfg) {}
  std::vector<TXmlNode> Chain(TXmlNode El) {
    // Only a block of the configuration's own "Components" has the path the
    // index is made of.
    TXmlNode comps = El.Parent();
    if (!IsComponents(comps) || !(comps.Parent() == FCfg)) return ParentCfgChain(El);
    if (!FIndexed) Index();
    std::vector<TXmlNode> chain{El};
    const std::string key = UpperCase(PathSegment(El));
    for (const auto& level : FLevels)
      if (auto i = level.find(key); i != level.end()) chain.push_back(i->second);
    return chain;
  }

private:
  // The path of the element is "/Components" (paths compare without case).
  static bool IsComponents(TXmlNode n) { return n && SameText(PathSegment(n), "/Components"); }
  // Per configuration above, nearest first, as FindXmlNodeInParentCfg goes
  // up (leaving out the child it comes from, ending at the base): the blocks
  // by their path segment, the first in document order for each.
  void Index() {
    FIndexed = true;
    TXmlNode skip = FCfg;
    for (TXmlNode anc = FCfg ? FCfg.Parent() : TXmlNode(); anc && IsCfgOrCaseXmlNode(anc);
         anc = anc.Parent()) {
      auto& level = FLevels.emplace_back();
      for (TXmlNode comps : Elements(anc))
        if (!(comps == skip) && IsComponents(comps))
          for (TXmlNode b : Elements(comps))
            level.try_emplace(UpperCase(PathSegment(b)), b);
      if (XmlNodeCfgType(anc) == ctCfgBaseCfg) break;
      skip = anc;
    }
  }
  TXmlNode FCfg;
  bool FIndexed = false;
  std::vector<std::unordered_map<std::string, TXmlNode>> FLevels;
};

// Whether a configuration above the one holding a block's element (the
// first of Chain) stores a size for the block. A child configuration keeps
// only what differs from its parents, so the element of a moved block that
// kept its size holds no size of its own.
bool InheritsStoredSize(const std::vector<TXmlNode>& Chain) {
  return std::any_of(Chain.begin() + 1, Chain.end(),
                     [](TXmlNode p) { return p.NodeByName("Width") || p.NodeByName("Height"); });
}

// One coordinate of a link point's place as the chain of a block's elements
// stores it. A child configuration keeps only the coordinates that differ
// from its parents': the others are its parents', not where the stored size
// just moved the point.
int32_t StoredLinkPlace(const std::vector<TXmlNode>& Chain, TLinktype Ltype, const char* Coordinate,
                        int32_t Current) {
  const std::string id = LinktypeName(Ltype);
  for (TXmlNode n : Chain)
    if (TXmlNode le = n.FindNode("Links").NodeByAttribute("TZOLLink", "ID", id);
        le && le.NodeByName(Coordinate))
      return StrToIntDef(le.ReadString(Coordinate, ""), Current);
  return Current;
}

// The blocks owned by the window, in the order of ownership.
std::vector<TZOLcomp*> OwnedBlocks(TModelform* m) {
  std::vector<TZOLcomp*> blocks;
  for (int i = 0; i < m->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(m->Components(i))) blocks.push_back(b);
  // Blocks placed by another owner still belong to the diagram.
  for (TZOLcomp* b : m->DiagramBlocks())
    if (std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
  return blocks;
}

// A block's stored link point places, after its stored size. A node that
// places its blocks but stores no size for this one, nor inherits one from
// a configuration above it, had it palette-sized: a block the window reuses
// from another node takes its template's shape back. An inherited size is
// the block's already (the chain is read from the base down), with the
// link point places that go with it.
void ApplyStoredGeometry(TXmlNode El, TZOLcomp* B, bool Placed, TParentCfgBlocks& Parents) {
  if (!El.NodeByName("Width") && !El.NodeByName("Height")) {
    if (!Placed || InheritsStoredSize(Parents.Chain(El))) return;
    if (const TZOLcomp* tmpl = ::GetZOLcompFromCompLib(B->Formclassname());
        tmpl && !HasGeometryOf(*B, *tmpl))
      TakeGeometryOf(*B, *tmpl);
    return;
  }
  const std::vector<TXmlNode> chain = Parents.Chain(El);
  std::vector<TLinktype> seen;
  for (TZOLLink* l : B->Links()) {
    if (std::find(seen.begin(), seen.end(), l->Ltype()) != seen.end()) continue;
    seen.push_back(l->Ltype());
    l->SetLeft(StoredLinkPlace(chain, l->Ltype(), "Left", l->Left()));
    l->SetTop(StoredLinkPlace(chain, l->Ltype(), "Top", l->Top()));
  }
  FitIconImages(B);
}

TFieldForm* AmbConditionsFieldForm(TModelform* m) {
  return dynamic_cast<TFieldForm*>(m->FlightConditions);
}

// The option forms of a node, in the order they are written.
std::vector<std::pair<const char*, TFieldForm*>> OptionForms(TModelform* m) {
  return {{"GenOptions", m->GenOptions},
          {"IterOptions", m->IterOptions},
          {"ThermoDynOptions", m->ThermoDynOptionsForm()},
          {"TransOptions", m->TransOptions},
          {"OutpOptions", m->OutpOptions}};
}

} // namespace

void TModelform::WriteModelDataToXmlNode(TXmlNode ModelDataXmlNode) {
  if (!ModelDataXmlNode) return;
  HookOptionFormFields();
  LastConfirmPropChangesAnswer = mrNone;
  LastConfirmDependingParResetAnswer = mrNone;
  RemoveDeletedZOLcomponentsFromXml(ModelDataXmlNode);
  CheckCaseComponentsInConfig();
  // Stored positions are absolute.
  ModelBox->HorzScrollBar.Position = 0;
  ModelBox->VertScrollBar.Position = 0;

  const std::vector<TZOLcomp*> blocks = OwnedBlocks(this);
  ModelDataXmlNode.WriteString("NrOfModelComponents", std::to_string(blocks.size()));
  const bool isCase = GetXmlNodeType(ModelDataXmlNode) == ctCfgCase;
  TXmlNode comps = ModelDataXmlNode.NodeFindOrCreate("Components");
  for (TZOLcomp* b : blocks) {
    const bool placeFromConfig =
        isCase && (b->CompType() == ctModelComp || b->CompType() == ctLineLink ||
                   b->CompType() == ctNoGpLink);
    WriteZOLcompToXml(comps, b, !placeFromConfig);
  }
  if (comps.NodeCount() == 0) ModelDataXmlNode.NodeRemove(comps);

  ModelDataXmlNode.WriteString("Notes", EncodeXmlMultiLineText(NotesMemo.Text()));
  WriteCfgCaseLogToXml(ModelDataXmlNode, LogMemo.Text());

  if (TFieldForm* fc = AmbConditionsFieldForm(this))
    fc->WriteToXML(ModelDataXmlNode.NodeFindOrCreate("AmbConditions"));

  TXmlNode options = ModelDataXmlNode.NodeFindOrCreate("Options");
  for (auto& [name, form] : OptionForms(this))
    if (form) form->WriteToXML(options.NodeFindOrCreate(name));
  if (options.NodeCount() == 0) ModelDataXmlNode.NodeRemove(options);

  if (!LoadingProject && !LoadingCfgCase) ProjectModified = true;
}

void TModelform::WriteZOLcompToXml(TXmlNode ComponentsNode, TZOLcomp* ZOLcomp,
                                   bool WriteLocation_and_Size) {
  if (!ComponentsNode || !ZOLcomp) return;
  const std::string id = ZOLcomp->ShortIDstr();
  TXmlNode el = FindXmlNodeByNameAndAttr(ComponentsNode, "TZOLcomp", "ID", true, false, id);
  if (!el) el = ComponentsNode.NodeNew("TZOLcomp");
  if (WriteLocation_and_Size) {
    el.WriteString("Left", std::to_string(ZOLcomp->Left()));
    el.WriteString("Top", std::to_string(ZOLcomp->Top()));
    el.WriteString("RotAngle", std::to_string(ZOLcomp->RotAngle()));
  } else {
    for (const char* n : {"Left", "Top", "RotAngle"})
      DeleteXmlChildNode(el, n);
  }
  el.SetAttribute("ID", id);
  el.SetAttribute("CompType", CompTypeName(ZOLcomp->CompType()));
  // Only a deleted block carries the mark: a block that is no longer deleted
  // loses it, so that it cannot come back deleted.
  if (ZOLcomp->Deleted)
    el.SetAttribute("Deleted", "TRUE");
  else
    el.DeleteAttribute("Deleted");

  if (ZOLcomp->CompType() == ctLineLink) {
    if (WriteLocation_and_Size) {
      el.WriteString("Width", std::to_string(ZOLcomp->Width()));
      el.WriteString("Height", std::to_string(ZOLcomp->Height()));
    } else {
      DeleteXmlChildNode(el, "Width");
      DeleteXmlChildNode(el, "Height");
    }
  } else {
    el.SetAttribute("FormClassName", ZOLcomp->Formclassname());
    // A block of another size than its template (one read from an older
    // model file, or resized by its handles) keeps its size and the places
    // of its link points, as line links keep their size: read back as a
    // template copy, its points would no longer meet and the model would
    // come back unlinked. Palette-sized blocks write neither, so their files
    // stay as they were; case nodes never hold them, as they hold no place.
    // A palette-sized block of a child configuration whose parent stores
    // another size says its own, or it would inherit the parent's.
    const TZOLcomp* tmpl = GetZOLcompFromCompLib(ZOLcomp->Formclassname());
    const bool ownGeometry =
        WriteLocation_and_Size && tmpl &&
        (!HasGeometryOf(*ZOLcomp, *tmpl) || InheritsStoredSize(ParentCfgChain(el)));
    if (ownGeometry) {
      el.WriteString("Width", std::to_string(ZOLcomp->Width()));
      el.WriteString("Height", std::to_string(ZOLcomp->Height()));
    } else {
      DeleteXmlChildNode(el, "Width");
      DeleteXmlChildNode(el, "Height");
    }
    if (ZOLcomp->Compform) ZOLcomp->Compform->WriteToXML(el.NodeFindOrCreate("CompForm"));
    TXmlNode links = el.NodeFindOrCreate("Links");
    std::vector<TXmlNode> placed;
    for (TZOLLink* l : ZOLcomp->Links()) {
      const std::string lid = LinktypeName(l->Ltype());
      TXmlNode le = links.NodeByAttribute("TZOLLink", "ID", lid);
      if (!le) {
        le = links.NodeNew("TZOLLink");
        le.SetAttribute("ID", lid);
      }
      le.WriteString("Station", StationNrToStr(l->Station()));
      // One element per link type: the first point of a type gives its place.
      if (std::find(placed.begin(), placed.end(), le) != placed.end()) continue;
      placed.push_back(le);
      if (ownGeometry) {
        le.WriteString("Left", std::to_string(l->Left()));
        le.WriteString("Top", std::to_string(l->Top()));
      } else {
        DeleteXmlChildNode(le, "Left");
        DeleteXmlChildNode(le, "Top");
      }
    }
    if (links.NodeCount() == 0) el.NodeRemove(links);
  }

  // A renamed component: its elements in the child nodes follow the name.
  const std::string saved = Trim(ZOLcomp->SavedXmlIDstr);
  if (!saved.empty() && saved != id) {
    const std::string path = XmlNodePathInCfg(el);
    const std::string oldPath = path.substr(0, path.rfind(':') + 1) + saved;
    RenameInheritedNodesInChildCfgs(OwnerCfgXmlNode(ComponentsNode), oldPath, id);
    ZOLcomp->SavedXmlIDstr = id;
  }
}

namespace {
// One form of the window read from its element. A form whose own part failed
// to read told the user as it read; the window keeps what failed, so that a
// host's load, which has no one to tell, fails on it. (A refused field value
// is counted where it is refused.)
void ReadFormOfModel(TModelform* Model, TFieldForm* Form, TXmlNode El, bool Warn) {
  // Named as the load numbers the component, like the message the form gave.
  if (!Form->ReadFromXML(El, Warn) && !Form->CustomReadError.empty())
    Form->WhenNamed([Model, what = Form->CustomReadError](const std::string& ID) {
      Model->NoteUnreadFormPart(ID, what);
    });
  if (Form->VersionUpdated) Model->VersionUpdated = true;
}
} // namespace

void TModelform::NoteUnreadFormPart(const std::string& Form, const std::string& What) {
  const TUnreadFormPart part{Form, What};
  if (std::find(UnreadFormParts.begin(), UnreadFormParts.end(), part) == UnreadFormParts.end())
    UnreadFormParts.push_back(part);
}

bool TModelform::ReadFldFormFromXML(TXmlNode ActiveNode, TFieldForm* AFldForm,
                                    const std::string& NodeName, bool Warn) {
  if (!ActiveNode || !AFldForm) return false;
  TXmlNode el = ActiveNode.NodeByName(NodeName);
  if (!el) return false;
  ReadFormOfModel(this, AFldForm, el, Warn);
  return true;
}

TZOLcomp* TModelform::ZOLcompFromCfgNode(TXmlNode ZOLcompXmlNode) const {
  if (!ZOLcompXmlNode || ZOLcompXmlNode.Name() != "TZOLcomp") return nullptr;
  const std::string id = Trim(ZOLcompXmlNode.AttributeByName("ID"));
  TCompType t = ctModelComp;
  if (!CompTypeOfName(ZOLcompXmlNode.AttributeByName("CompType"), t) || t == ctLineLink)
    return FindZOLcomp(id);
  TZOLcompform* f = FindZOLcompform(id);
  return f ? f->Block() : nullptr;
}

TZOLcomp* TModelform::GetZOLcompFromCompLib(const std::string& AFormClassName) const {
  if (TZOLcomp* t = ::GetZOLcompFromCompLib(AFormClassName)) return t;
  const std::string name = Trim(AFormClassName);
  for (TComponent* lib : OpenComplibforms())
    for (int i = 0; i < lib->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TZOLcomp*>(lib->Components(i))) {
        const std::string& n = b->CompType() == ctLineLink ? b->Name() : b->Formclassname();
        if (!name.empty() && SameText(n, name)) return b;
      }
  return nullptr;
}

void TModelform::GetModelCompGroupZOLlibcomps(const std::string& AModelCompGroup,
                                              std::vector<TZOLcomp*>& LibZOLcompList) const {
  LibZOLcompList.clear();
  for (TZOLcomp* b : ComponentLibrary()->Templates())
    if (b->ModelCompGroup() == AModelCompGroup) LibZOLcompList.push_back(b);
  for (TComponent* lib : OpenComplibforms())
    for (int i = 0; i < lib->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<TZOLcomp*>(lib->Components(i));
          b && b->ModelCompGroup() == AModelCompGroup)
        LibZOLcompList.push_back(b);
}

TXmlNode TModelform::ZOLcomponentXmlNode(TXmlNode CfgNode, TZOLcomp* ZOLcomp) const {
  if (!CfgNode || !ZOLcomp) return {};
  return FindXmlNodeByNameAndAttr(CfgNode.NodeByName("Components"), "TZOLcomp", "ID", true, false,
                                  ZOLcomp->ShortIDstr());
}

void TModelform::RemoveDeletedZOLcomponentsFromXml(TXmlNode CfgNode) {
  TXmlNode comps = CfgNode ? CfgNode.NodeByName("Components") : TXmlNode();
  for (TXmlNode c : Elements(comps))
    if (c.Name() == "TZOLcomp" && !ZOLcompFromCfgNode(c)) comps.NodeRemove(c);
}

TZOLcomp* TModelform::ZOLcompOfControl(TControl* Control) const {
  if (auto* b = dynamic_cast<TZOLcomp*>(Control)) return b;
  if (auto* l = dynamic_cast<TLabel*>(Control)) return dynamic_cast<TZOLcomp*>(l->Parent());
  return dynamic_cast<TZOLcomp*>(Control);
}

void TModelform::ReadConfigurationFromXml(TXmlNode ConfigNode, bool ReadingFromParentNode,
                                          bool& Aborted, TProgressBox* ProgressBox,
                                          TCfgCaseOptionsElementSet CfgReadCompsSet,
                                          const std::string& AReadCompID) {
  Aborted = false;
  VersionUpdated = false;
  const bool Warn =
      EnvOptionsForm && EnvOptionsForm->WarnUpgrade && EnvOptionsForm->WarnUpgrade->Checked();
  LastLoadedXmlNode = ConfigNode;
  if (!ConfigNode) return;
  const bool all = CfgReadCompsSet.Empty() && AReadCompID.empty();
  auto reads = [&](TCfgCaseOptionsElement e) { return all || CfgReadCompsSet.Contains(e); };
  auto progress = [&](double v) {
    if (ProgressBox && ProgressBox->AddProgress_or_Exit(v)) Aborted = true;
    return !Aborted;
  };

  if (!ReadingFromParentNode) {
    if (reads(crcNotes)) {
      TXmlNode n = ConfigNode.NodeByName("Notes");
      NotesMemo.SetText(n ? DecodeXmlMultiLineText(n.Value()) : std::string());
    }
    if (reads(crcLog)) {
      TXmlNode n = ConfigNode.NodeByName("Log");
      LogMemo.SetText(n ? DecodeXmlMultiLineText(n.Value()) : std::string());
    }
    NrOfModelComponentsRead = StrToIntDef(ConfigNode.ReadString("NrOfModelComponents", "0"), 0);
  }
  if (reads(crcAmbConditions))
    if (TFieldForm* fc = AmbConditionsFieldForm(this))
      ReadFldFormFromXML(ConfigNode, fc, "AmbConditions", Warn);
  // The read-only lock is never inherited: only the node's own options set it.
  if (!ReadingFromParentNode && (all || CfgReadCompsSet.Contains(crcGenOptions)))
    GenOptions->ReadOnlyCheckFld->SetChecked(false);
  if (TXmlNode options = ConfigNode.NodeByName("Options")) {
    if (reads(crcGenOptions)) ReadFldFormFromXML(options, GenOptions, "GenOptions", Warn);
    if (!progress(5)) return;
    if (reads(crcIterOptions)) ReadFldFormFromXML(options, IterOptions, "IterOptions", Warn);
    if (reads(crcThermoDynOptions))
      ReadFldFormFromXML(options, ThermoDynOptionsForm(), "ThermoDynOptions", Warn);
    if (!progress(5)) return;
    if (reads(crcTransOptions)) ReadFldFormFromXML(options, TransOptions, "TransOptions", Warn);
    if (reads(crcOutpOptions)) ReadFldFormFromXML(options, OutpOptions, "OutpOptions", Warn);
    if (!progress(5)) return;
  }

  TXmlNode comps = ConfigNode.NodeByName("Components");
  if (CfgReadCompsSet.Empty() && comps && comps.NodeCount() > 0) {
    const bool isBase = XmlNodeIsRefModel(ConfigNode);
    // Each component read is looked up by name among those before it.
    TCompNameIndex byName(ModelBox);
    TParentCfgBlocks parentBlocks(ConfigNode);
    for (TXmlNode el : comps.ChildrenByName("TZOLcomp")) {
      const std::string id = el.AttributeByName("ID");
      const std::string ctypeName = el.AttributeByName("CompType");
      if (!AReadCompID.empty() && AReadCompID != id) continue;
      const int32_t left = StrToIntDef(el.ReadString("Left", ""), AbsentPosition);
      const int32_t top = StrToIntDef(el.ReadString("Top", ""), AbsentPosition);
      const int32_t rot = StrToIntDef(el.ReadString("RotAngle", ""), AbsentPosition);
      auto readStations = [&](TZOLcomp* b) {
        for (TXmlNode le : el.FindNode("Links").ChildrenByName("TZOLLink")) {
          TLinktype t;
          if (!LinktypeOfName(le.AttributeByName("ID"), t)) continue;
          if (TZOLLink* l = b->GetLink(t))
            l->SetStation(StrToFloatDef(Trim(le.ReadString("Station", "")), l->Station()));
        }
      };
      TCompType ctype = ctModelComp;
      const bool knownType = CompTypeOfName(ctypeName, ctype);

      TZOLcomp* b = nullptr;
      if (!knownType || ctype == ctLineLink) {
        b = ZOLcompFromCfgNode(el);
      } else if (TZOLcompform* f = byName.Find(Trim(id))) {
        b = f->Block();
      }
      bool made = false;
      if (b) {
        if (isBase) b->Deleted = false;
        if (el.HasAttribute("Deleted") && XmlAttrBool(el.AttributeByName("Deleted")))
          b->Deleted = true;
        b->SetVisible(!b->Deleted);
        if (TXmlNode cf = el.NodeByName("CompForm"); cf && b->Compform) {
          ReadFormOfModel(this, b->Compform, cf, Warn);
          byName.Update(b);
        }
        readStations(b);
      } else if (knownType && ctype == ctLineLink) {
        b = CopyZOLcompForModel(GetZOLcompFromCompLib("Linkbar"), this);
        if (!b) continue;
        made = true;
        if (Trim(id).empty())
          AssignUniqueLineLinkName(b);
        else
          b->SetName(Trim(id));
      } else {
        if (!knownType) throw ZOLexception("Illegal Comptype");
        const std::string cls = el.AttributeByName("FormClassName");
        // A template whose form class is not part of the running program
        // counts as none.
        TZOLcomp* tmpl = GetZOLcompFromCompLib(cls);
        if (tmpl && !GetClass(tmpl->Formclassname())) tmpl = nullptr;
        b = tmpl ? CopyZOLcompForModel(tmpl, this) : nullptr;
        if (!b || !b->Compform) {
          delete b;
          // Headless answer No: a library call keeps the project's component.
          if (MessageDlg(Format("Cannot load component %s of class %s\r\ncomponent class unknown, "
                                "may belong to ZOL component\r\nlibrary that is not available or "
                                "not loaded.\r\nDelete component from configuration (Y/N)?",
                                {id, cls}),
                         mtError, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 0, mbNo) == mrYes)
            comps.NodeRemove(el);
          continue;
        }
        made = true;
        if (TXmlNode cf = el.NodeByName("CompForm")) ReadFormOfModel(this, b->Compform, cf, Warn);
        b->Compform->CompName->SetText(id);
        readStations(b);
      }

      if (AReadCompID.empty()) {
        b->SetCaption("");
        if (knownType) b->SetCompType(ctype);
        if (left != AbsentPosition) b->SetLeft(left);
        if (top != AbsentPosition) b->SetTop(top);
        b->SetVisible(!b->Deleted);
        if (b->Deleted) {
          b->SetLeft(-100);
          b->SetTop(-100);
        }
        if (rot != AbsentPosition) b->SetRotAngle(rot);
        b->SetWidth(StrToIntDef(el.ReadString("Width", ""), b->Width()));
        b->SetHeight(StrToIntDef(el.ReadString("Height", ""), b->Height()));
        if (b->CompType() != ctLineLink)
          ApplyStoredGeometry(el, b, left != AbsentPosition, parentBlocks);
        b->Wold = b->Width();
        b->Hold = b->Height();
        b->SavedXmlIDstr = id;
      }
      if (b->CompType() == ctLineLink) {
        bool first = true;
        for (TZOLLink* l : b->Links()) {
          if (first) {
            l->SetLeft(0);
            l->SetTop(0);
            first = false;
          } else if (b->Height() > b->Width()) {
            l->SetLeft(0);
            l->SetTop(b->Height() - l->Height());
          } else {
            l->SetTop(0);
            l->SetLeft(b->Width() - l->Width());
          }
        }
      }
      b->Modelcopy = true;
      b->SetTag(1);
      if (made) {
        b->SetParent(ModelBox);
        // After the stored size is set, so that reading it does not rescale
        // the link points.
        AttachZOLcompEvents(b);
        byName.Update(b);
      }
      if (b->CompType() != ctLineLink && b->Compform) {
        if (!b->CompLab) b->CreateCompLab();
        b->CreateStationLabs();
        b->Compform->AfterLoad();
      }
      if (ProgressBox && NrOfModelComponentsRead >= 1 &&
          ProgressBox->AddProgress_or_Exit(90.0 / NrOfModelComponentsRead)) {
        Aborted = true;
        break;
      }
    }
  }

  // Lower calculation numbers lie behind; line links stay in front.
  std::vector<TZOLcomp*> order;
  for (TZOLcomp* b : DiagramBlocks())
    if (b->CompType() != ctLineLink && b->Compform) order.push_back(b);
  std::stable_sort(order.begin(), order.end(),
                   [](TZOLcomp* a, TZOLcomp* b) { return a->CalcNr() > b->CalcNr(); });
  for (TZOLcomp* b : order)
    b->SendToBack();
  if (!ReadingFromParentNode) TryAlllinks();
  if (Aborted) return;
  if (!progress(5)) return;

  if (!ReadingFromParentNode) {
    // What is said from here on names the components by the numbers their
    // run gives them.
    NumberInCalcOrder();
    for (TZOLcomp* b : DiagramBlocks())
      if (auto* f = dynamic_cast<TZOLmodelcompform*>(b->Compform)) f->AfterModelLoad();
    if (auto* fc = dynamic_cast<TFormFlyCon*>(FlightConditions)) fc->AfterModelLoad();
    if (FInvisibleCompsFrame) FInvisibleCompsFrame->ShowItems();
    SetStationLabels();
    CheckCaseComponentsInConfig();
  }
  // The change status "Version changed".
  if (VersionUpdated) Modified = true;
}
