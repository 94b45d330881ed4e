// The project document: one XML document holding the project options, the
// tree view state and a tree of configuration and case nodes below the base
// configuration ("BaseCfg", in older files "ReferenceModel"). Each node holds
// the model data of that node: its diagram blocks ("Components" of
// "TZOLcomp" elements with their component forms and link points), notes,
// log, ambient and flight conditions and five option sets. A child node
// stores only what differs from its parents; elements are matched across
// nodes by their path inside their node, "ID" attributes naming components
// and fields.
//
// This unit holds the document's vocabulary and value encodings and the
// plain routines on its elements; the model window's writing and reading of
// one node is in ProjectDoc.cpp as TModelform methods.
//
// Encodings: integers as decimal text; time stamps in UTC as
// "yyyy-mm-ddThh:nn:ss.zzzZ" (exactly midnight as "yyyy-mm-dd"); multi-line
// texts with each CR and LF replaced by "&#13;" and "&#10;", so that the
// stored value holds no line break; Booleans written "TRUE"; enumerations by
// their declared names. The element "NoMND" attribute keeps an element
// through reduction; "NoMSND" makes it compared only as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/XmlDoc.h"
#include "source/framework/ZOLglobals.h"

class TZOLcomp;
class TComponent;

// ---- vocabulary ------------------------------------------------------------------------

inline constexpr const char* BaseCfgName = "Base configuration";
// The option-set names, indexed by TCfgCaseOptionsElement.
extern const std::array<const char*, 11> CfgCaseOptionsElementNames;
// "ctModelComp", "ctLineLink", "ctNoLink", "ctNoGpLink".
const char* CompTypeName(TCompType t);
// False for any other text (compared exactly).
bool CompTypeOfName(const std::string& Name, TCompType& t);
// The value that "Left", "Top" and "RotAngle" read as when absent.
inline constexpr int32_t AbsentPosition = -2147483647;

// ---- value encodings -------------------------------------------------------------------

// UTC time stamp of the document (see above).
std::string XmlDateTimeText(TDateTime UtcTime);
// The current time in UTC.
TDateTime NowUTC();
// Multi-line text as stored, and back.
std::string EncodeXmlMultiLineText(const std::string& Text);
std::string DecodeXmlMultiLineText(const std::string& Stored);
// "TRUE", "true", "1", "yes"... as True.
bool XmlAttrBool(const std::string& Text);

// ---- element routines ------------------------------------------------------------------

// The node kind of an element by its name.
TCfgType XmlNodeCfgType(TXmlNode Node);
// The first child (depth first when Recursive) named Name whose attribute
// AttrName equals AttrValue, names and values compared without regard to
// case; with an empty AttrName the first child of that name. A child without
// the attribute qualifies only when MustHaveAttr is False.
TXmlNode FindXmlNodeByNameAndAttr(TXmlNode Node, const std::string& Name,
                                  const std::string& AttrName, bool MustHaveAttr, bool Recursive,
                                  const std::string& AttrValue);
TXmlNode FindXmlNodeByTwoAttrs(TXmlNode Node, const std::string& Name, const std::string& Attr1,
                               const std::string& Value1, const std::string& Attr2,
                               const std::string& Value2);
// Every descendant, depth first, of that name whose attribute has that value.
void XmlNodesByNameAndAttr(TXmlNode Node, const std::string& Name, const std::string& AttrName,
                           const std::string& AttrValue, std::vector<TXmlNode>& List);
// A "TZOLcomp" of that form class in the node's "Components", else (when
// Recursive) in its descendant nodes; raises for an element that is no
// configuration/case node.
TXmlNode ZOLcompByFormClassNameFromCfg(TXmlNode CfgNode, const std::string& FormClassName,
                                       bool Recursive);
// The root's "BaseCfg" child, else its "ReferenceModel" child (Node may be
// any element of the document).
TXmlNode BaseCfgXmlNode(TXmlNode Node);
bool IsCfgOrCaseXmlNode(TXmlNode Node);
// Bounds of a project document from elsewhere: configuration and case nodes
// nested in one another (the base configuration counts), and elements
// overall. Every reader of the tree may then walk it recursively.
constexpr int32_t MaxCfgNesting = 64;
constexpr int32_t MaxProjectXmlDepth = 256;
// The message that refuses a document nested deeper than these bounds, or
// "" for one within them.
std::string ProjectNestingError(TXmlNode Root);
// The node itself or its nearest ancestor that is a configuration/case node.
TXmlNode OwnerCfgXmlNode(TXmlNode Node);
// "/Name" or "/Name:ID" per element from StopNode (exclusive) down to Node.
std::string XmlNodePath(TXmlNode Node, TXmlNode StopNode);
std::string XmlNodePathInCfg(TXmlNode Node);
// Below Node (skipping the child SkipNode), the element whose path from
// StopNode equals Path without regard to case; Node itself for "".
TXmlNode FindXmlNodeByPath(TXmlNode Node, const std::string& Path, TXmlNode StopNode,
                           TXmlNode SkipNode);
// The inherited counterpart: the element with the same path in the nearest
// ancestor configuration that has one, up to the base configuration.
TXmlNode FindXmlNodeInParentCfg(TXmlNode Node);
// The parent or a further ancestor holds a "TZOLcomp" with that ID and type.
bool CompIDHasTypeInCfgChain(TXmlNode Node, const std::string& CompID, TCompType CompType);
bool HasCaseXmlChild(TXmlNode Node);
bool HasConfigXmlChild(TXmlNode Node);
bool CompIDExistsInXml(TXmlNode Node, const std::string& CompID);
// "." + the root's index among the document's top-level nodes (a file
// always starts with its declaration, so the root counts as 1), then per
// element down to Node "." + its index among its parent's child elements.
std::string XmlNodeIndexPath(TXmlNode Node);
// The descendant of Node (or Node) with that index path, case ignored; an
// empty handle for a text that does not start with ".".
TXmlNode FindXmlNodeByIndexPath(TXmlNode Node, const std::string& IndexPath);
// Dest takes Source's name and attributes; children with an "ID" merge into
// the same-named child with that ID (or are copied), others merge into the
// same-named child or are copied when there is none; a leaf already present
// keeps Dest's value.
void MergeXmlNodeTree(TXmlNode Dest, TXmlNode Source);
void DeleteXmlChildNode(TXmlNode Node, const std::string& Name);

// ---- open component libraries ----------------------------------------------------------

// Component library forms open beside the palette: the blocks they own are
// templates found after the palette's.
void RegisterComplibform(TComponent* Library);
void UnregisterComplibform(TComponent* Library);
const std::vector<TComponent*>& OpenComplibforms();
