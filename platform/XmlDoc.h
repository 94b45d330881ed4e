// The XML document model: an element tree read from and written to UTF-8
// text, used for project documents, field XML, maps, settings and layouts.
// TXmlNode is a light handle on an element of a TXmlDocument (copyable; an
// empty handle is false); it stays valid while its element is in the
// document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

ZOL_DECLARE_EXCEPTION(EXmlError, Exception)

namespace pugi {
struct xml_node_struct;
class xml_document;
} // namespace pugi

class TXmlDocument;

class TXmlNode {
public:
  TXmlNode() = default;
  explicit operator bool() const { return FNode != nullptr; }
  bool operator==(const TXmlNode& o) const { return FNode == o.FNode; }
  bool Assigned() const { return FNode != nullptr; }

  std::string Name() const;
  void SetName(const std::string& name);
  // The element's own text (its first text or CDATA child).
  std::string Value() const;
  void SetValue(const std::string& value);

  // Attributes, in document order.
  bool HasAttribute(const std::string& name) const;
  std::string AttributeByName(const std::string& name, const std::string& def = "") const;
  void SetAttribute(const std::string& name, const std::string& value);
  void DeleteAttribute(const std::string& name);
  int AttributeCount() const;
  std::string AttributeName(int index) const;
  std::string AttributeValue(int index) const;

  // Child elements, in document order.
  int NodeCount() const;
  TXmlNode Nodes(int index) const;
  std::vector<TXmlNode> Children() const;
  std::vector<TXmlNode> ChildrenByName(const std::string& name) const;
  TXmlNode Parent() const;
  int IndexInParent() const;
  // The first child element with this name (exact case), or an empty handle.
  TXmlNode NodeByName(const std::string& name) const;
  // The first child with this name whose attribute attr equals value.
  TXmlNode NodeByAttribute(const std::string& name, const std::string& attr,
                           const std::string& value) const;
  // A slash-separated path of child names below this element ("A/B/C").
  TXmlNode FindNode(const std::string& path) const;
  // Appends a new child element.
  TXmlNode NodeNew(const std::string& name);
  // The first child with this name, appended when absent.
  TXmlNode NodeFindOrCreate(const std::string& name);
  // Inserts a new child element before position index (appends past the end).
  TXmlNode NodeInsert(int index, const std::string& name);
  // Appends a deep copy of source (which may belong to another document).
  TXmlNode NodeCopy(const TXmlNode& source);
  // Moves an element of the same document (with its subtree) to the end of
  // this element's children, or before or after one of them; its handle and
  // those of its subtree stay valid.
  bool MoveChildToEnd(const TXmlNode& node);
  bool MoveChildBefore(const TXmlNode& node, const TXmlNode& before);
  bool MoveChildAfter(const TXmlNode& node, const TXmlNode& after);
  // Removes a child element (with its subtree); the handle becomes invalid.
  void NodeRemove(const TXmlNode& child);
  void DeleteChildren();
  // This element's subtree as compact text.
  std::string WriteToString(bool indented = false) const;

  // Typed helpers for child element values: the text of child name, or def.
  std::string ReadString(const std::string& name, const std::string& def = "") const;
  void WriteString(const std::string& name, const std::string& value);

  pugi::xml_node_struct* Handle() const { return FNode; }
  explicit TXmlNode(pugi::xml_node_struct* n) : FNode(n) {}

private:
  pugi::xml_node_struct* FNode = nullptr;
};

class TXmlDocument {
public:
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Empties the document and gives it a new root element.
  TXmlNode New(const std::string& rootName);
  void Clear();
  TXmlNode Root() const;
  bool IsEmpty() const { return !Root(); }

  // Reads a document; raises EXmlError with the position and reason when the
  // text is not well-formed XML or has no root element.
  void ReadFromString(const std::string& text);
  // The same, parsed where the text lies: the document keeps the text (no
  // copy of it is made), and a position reported is counted in the text as
  // the parse left it.
  void ReadFromString(std::string&& text);
  void LoadFromFile(const std::string& fileName);
  // Writes UTF-8 with an XML declaration; compact writes no line breaks or
  // indentation between elements.
  std::string WriteToString(bool indented) const;
  void SaveToFile(const std::string& fileName, bool indented) const;

  pugi::xml_document& Doc() const { return *FDoc; }

private:
  void Parse(const std::string& text, bool inPlace);
  std::unique_ptr<pugi::xml_document> FDoc;
  // The text a document parsed in place lies in.
  std::string FText;
};
