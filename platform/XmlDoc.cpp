#include "platform/XmlDoc.h"

#include <pugixml.hpp>
#include <sstream>

#include "platform/Files.h"

namespace {
pugi::xml_node N(pugi::xml_node_struct* n) {
  return pugi::xml_node(n);
}
TXmlNode H(const pugi::xml_node& n) {
  return TXmlNode(n.internal_object());
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

std::string WriteNode(const pugi::xml_node& n, bool indented, bool declaration) {
  StringWriter w;
  unsigned flags = indented ? pugi::format_indent : pugi::format_raw;
  if (!declaration) flags |= pugi::format_no_declaration;
  n.print(w, indented ? "  " : "", flags, pugi::encoding_utf8);
  return w.out;
}
} // namespace

std::string TXmlNode::Name() const {
  return FNode ? N(FNode).name() : "";
}

void TXmlNode::SetName(const std::string& name) {
  if (FNode) N(FNode).set_name(name.c_str());
}

std::string TXmlNode::Value() const {
  return FNode ? N(FNode).text().get() : "";
}

void TXmlNode::SetValue(const std::string& value) {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  if (value.empty()) {
    // Drop text children so that the element is written empty.
    for (pugi::xml_node c = n.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) n.remove_child(c);
      c = next;
    }
    return;
  }
  n.text().set(value.c_str());
}

bool TXmlNode::HasAttribute(const std::string& name) const {
  return FNode && N(FNode).attribute(name.c_str());
}

std::string TXmlNode::AttributeByName(const std::string& name, const std::string& def) const {
  if (!FNode) return def;
  pugi::xml_attribute a = N(FNode).attribute(name.c_str());
  return a ? std::string(a.value()) : def;
}

void TXmlNode::SetAttribute(const std::string& name, const std::string& value) {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  pugi::xml_attribute a = n.attribute(name.c_str());
  if (!a) a = n.append_attribute(name.c_str());
  a.set_value(value.c_str());
}

void TXmlNode::DeleteAttribute(const std::string& name) {
  if (FNode) N(FNode).remove_attribute(name.c_str());
}

int TXmlNode::AttributeCount() const {
  int count = 0;
  if (FNode)
    for (pugi::xml_attribute a = N(FNode).first_attribute(); a; a = a.next_attribute())
      ++count;
  return count;
}

std::string TXmlNode::AttributeName(int index) const {
  int i = 0;
  if (FNode)
    for (pugi::xml_attribute a = N(FNode).first_attribute(); a; a = a.next_attribute(), ++i)
      if (i == index) return a.name();
  return "";
}

std::string TXmlNode::AttributeValue(int index) const {
  int i = 0;
  if (FNode)
    for (pugi::xml_attribute a = N(FNode).first_attribute(); a; a = a.next_attribute(), ++i)
      if (i == index) return a.value();
  return "";
}

int TXmlNode::NodeCount() const {
  int count = 0;
  if (FNode)
    for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) ++count;
  return count;
}

TXmlNode TXmlNode::Nodes(int index) const {
  int i = 0;
  if (FNode && index >= 0)
    for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && i++ == index) return H(c);
  return TXmlNode();
}

std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> r;
  if (FNode)
    for (pugi::xml_node c = N(FNode).first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) r.push_back(H(c));
  return r;
}

std::vector<TXmlNode> TXmlNode::ChildrenByName(const std::string& name) const {
  std::vector<TXmlNode> r;
  if (FNode)
    for (pugi::xml_node c = N(FNode).child(name.c_str()); c; c = c.next_sibling(name.c_str()))
      r.push_back(H(c));
  return r;
}

TXmlNode TXmlNode::Parent() const {
  if (!FNode) return TXmlNode();
  pugi::xml_node p = N(FNode).parent();
  return (p && p.type() == pugi::node_element) ? H(p) : TXmlNode();
}

int TXmlNode::IndexInParent() const {
  if (!FNode) return -1;
  pugi::xml_node p = N(FNode).parent();
  int i = 0;
  for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (c.internal_object() == FNode) return i;
    ++i;
  }
  return -1;
}

TXmlNode TXmlNode::NodeByName(const std::string& name) const {
  return FNode ? H(N(FNode).child(name.c_str())) : TXmlNode();
}

TXmlNode TXmlNode::NodeByAttribute(const std::string& name, const std::string& attr,
                                   const std::string& value) const {
  if (!FNode) return TXmlNode();
  return H(N(FNode).find_child_by_attribute(name.c_str(), attr.c_str(), value.c_str()));
}

TXmlNode TXmlNode::FindNode(const std::string& path) const {
  TXmlNode n = *this;
  size_t start = 0;
  while (n && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) n = n.NodeByName(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return n;
}

TXmlNode TXmlNode::NodeNew(const std::string& name) {
  return FNode ? H(N(FNode).append_child(name.c_str())) : TXmlNode();
}

TXmlNode TXmlNode::NodeFindOrCreate(const std::string& name) {
  TXmlNode n = NodeByName(name);
  return n ? n : NodeNew(name);
}

TXmlNode TXmlNode::NodeInsert(int index, const std::string& name) {
  TXmlNode before = Nodes(index);
  if (!before) return NodeNew(name);
  return H(N(FNode).insert_child_before(name.c_str(), N(before.FNode)));
}

TXmlNode TXmlNode::NodeCopy(const TXmlNode& source) {
  if (!FNode || !source) return TXmlNode();
  return H(N(FNode).append_copy(N(source.FNode)));
}

bool TXmlNode::MoveChildToEnd(const TXmlNode& node) {
  return FNode && node && N(FNode).append_move(N(node.FNode));
}

bool TXmlNode::MoveChildBefore(const TXmlNode& node, const TXmlNode& before) {
  return FNode && node && before && N(FNode).insert_move_before(N(node.FNode), N(before.FNode));
}

bool TXmlNode::MoveChildAfter(const TXmlNode& node, const TXmlNode& after) {
  return FNode && node && after && N(FNode).insert_move_after(N(node.FNode), N(after.FNode));
}

void TXmlNode::NodeRemove(const TXmlNode& child) {
  if (FNode && child) N(FNode).remove_child(N(child.FNode));
}

void TXmlNode::DeleteChildren() {
  if (!FNode) return;
  pugi::xml_node n = N(FNode);
  while (n.first_child())
    n.remove_child(n.first_child());
}

std::string TXmlNode::WriteToString(bool indented) const {
  return FNode ? WriteNode(N(FNode), indented, false) : "";
}

std::string TXmlNode::ReadString(const std::string& name, const std::string& def) const {
  TXmlNode c = NodeByName(name);
  return c ? c.Value() : def;
}

void TXmlNode::WriteString(const std::string& name, const std::string& value) {
  NodeFindOrCreate(name).SetValue(value);
}

// ---- document -------------------------------------------------------------

TXmlDocument::TXmlDocument() : FDoc(std::make_unique<pugi::xml_document>()) {}
TXmlDocument::~TXmlDocument() = default;

TXmlNode TXmlDocument::New(const std::string& rootName) {
  FDoc->reset();
  FText = std::string();
  return H(FDoc->append_child(rootName.c_str()));
}

void TXmlDocument::Clear() {
  FDoc->reset();
  FText = std::string();
}

TXmlNode TXmlDocument::Root() const {
  return H(FDoc->document_element());
}

void TXmlDocument::ReadFromString(const std::string& text) {
  FDoc->reset();
  FText = std::string();
  Parse(text, false);
}

void TXmlDocument::ReadFromString(std::string&& text) {
  // The document points into its text: it goes before the text does.
  FDoc->reset();
  FText = std::move(text);
  Parse(FText, true);
}

void TXmlDocument::Parse(const std::string& text, bool inPlace) {
  // An element whose whole text is blanks keeps it (a field holding spaces
  // reads back as written); blanks between elements of indented text are
  // layout and stay out of the tree.
  const unsigned options =
      pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result r =
      inPlace ? FDoc->load_buffer_inplace(FText.data(), FText.size(), options, pugi::encoding_auto)
              : FDoc->load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  if (!r && r.status == pugi::status_no_document_element) {
    FDoc->reset();
    throw EXmlError("XML error: the document has no root element");
  }
  if (!r) {
    // Report a line and column, which a person can find in an editor.
    size_t line = 1, col = 1;
    for (ptrdiff_t i = 0; i < r.offset && size_t(i) < text.size(); ++i) {
      if (text[size_t(i)] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    FDoc->reset();
    std::ostringstream msg;
    msg << "XML error at line " << line << ", column " << col << ": " << r.description();
    throw EXmlError(msg.str());
  }
  if (!FDoc->document_element()) {
    FDoc->reset();
    throw EXmlError("XML error: the document has no root element");
  }
}

void TXmlDocument::LoadFromFile(const std::string& fileName) {
  ReadFromString(ReadFileBytes(fileName));
}

std::string TXmlDocument::WriteToString(bool indented) const {
  if (!FDoc->document_element()) return "";
  // The declaration is written by us, so that it always names UTF-8.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (indented) out += "\n";
  for (pugi::xml_node c = FDoc->first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_declaration) continue;
    out += WriteNode(c, indented, false);
  }
  return out;
}

void TXmlDocument::SaveToFile(const std::string& fileName, bool indented) const {
  WriteFileAtomically(fileName, WriteToString(indented));
}
