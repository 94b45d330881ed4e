#include "source/model/Project.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/ProjectCipher.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "source/options/EnvOptions.h"

namespace fs = std::filesystem;

namespace {

std::string CannotOpen(const std::string& FileName, const std::string& Reason) {
  return "Cannot open \"" + FileName + "\": " + Reason;
}

std::string TooLargeText(const std::string& FileName) {
  return CannotOpen(FileName, "the file is larger than " +
                                  std::to_string(MaxProjectFileBytes >> 20) + " MB.");
}

// The whole file, but never more than MaxProjectFileBytes + 1 bytes, however
// the file grows while it is read. False when it cannot be read.
bool ReadBounded(const std::string& FileName, std::string& Bytes) {
  std::ifstream in(NormalizePath(FileName), std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(fs::path(NormalizePath(FileName)), ec);
  Bytes.clear();
  if (!ec && size <= MaxProjectFileBytes) Bytes.reserve(static_cast<size_t>(size));
  char buffer[1 << 16];
  while (Bytes.size() <= MaxProjectFileBytes) {
    in.read(buffer, sizeof buffer);
    const std::streamsize n = in.gcount();
    if (n <= 0) break;
    Bytes.append(buffer, static_cast<size_t>(n));
  }
  return !in.bad();
}

// The first line of a file as text, its byte-order mark honoured (UTF-16
// gives its ASCII characters, which is all the declaration test needs).
std::string FirstLineOf(const std::string& Bytes) {
  std::string text;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  if (Bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
    const size_t low = b(0) == 0xFF ? 0 : 1;
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2) {
      const unsigned lo = b(i + low), hi = b(i + 1 - low);
      if (lo == '\n' && hi == 0) break;
      text += hi == 0 ? static_cast<char>(lo) : '?';
    }
  } else {
    size_t start = Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    text = Bytes.substr(start, Bytes.find('\n', start) - start);
  }
  return text;
}

std::vector<TXmlNode> CfgChildren(TXmlNode Node) {
  std::vector<TXmlNode> out;
  for (TXmlNode c : Node.Children())
    if (IsCfgOrCaseXmlNode(c)) out.push_back(c);
  return out;
}

// The names by which the node's components are matched with those of its
// parents; an empty name makes a component of its own.
std::vector<std::string> ComponentKeys(TXmlNode CfgNode) {
  std::vector<std::string> keys;
  if (TXmlNode comps = CfgNode.NodeByName("Components"))
    for (TXmlNode c : comps.ChildrenByName("TZOLcomp"))
      keys.push_back(UpperCase(Trim(c.AttributeByName("ID"))));
  return keys;
}

std::string CfgNodeText(TXmlNode Node) {
  const std::string name = Node.Name();
  if (name == "BaseCfg" || name == "ReferenceModel") return "the base configuration";
  return (name == "Case" ? "the case \"" : "the configuration \"") + Node.AttributeByName("ID") +
         "\"";
}

bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field, bool Default) {
  if (!EnvOptionsForm || !(EnvOptionsForm->*Field)) return Default;
  return (EnvOptionsForm->*Field)->Checked();
}

} // namespace

// ---- checks --------------------------------------------------------------------------------

std::string ProjectFileMissingText(const std::string& FileName) {
  return CannotOpen(FileName, "the file does not exist.");
}

std::string ProjectFileRefusal(const std::string& FileName) {
  std::error_code ec;
  const fs::path path(NormalizePath(FileName));
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return "";
  if (!fs::is_regular_file(status)) return CannotOpen(FileName, "it is not a regular file.");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > MaxProjectFileBytes) return TooLargeText(FileName);
  return "";
}

std::string ProjectTextRefusal(const std::string& FileName, const std::string& Text) {
  // Every "<" that opens a start tag; comments, declarations and end tags
  // do not count (in UTF-16 text the character after it follows a zero byte).
  std::size_t elements = 0;
  const char* p = Text.data();
  const char* const end = p + Text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
    const char* next = ++p;
    if (next < end && *next == '\0') ++next;
    if (next < end && *next != '/' && *next != '?' && *next != '!' &&
        ++elements > MaxProjectElements)
      return CannotOpen(FileName, "the project has more than " +
                                      std::to_string(MaxProjectElements) + " elements.");
  }
  return "";
}

std::string ModelComponentsRefusal(const std::string& FileName) {
  return CannotOpen(FileName, "the model holds more than " + std::to_string(MaxComponentsPerCfg) +
                                  " components.");
}

std::string ProjectDocumentRefusal(const std::string& FileName, TXmlNode Root) {
  if (!Root) return "";
  // Depth first over the configurations and cases, with the components of
  // the open chain counted by name: a node enters with its own names and
  // leaves taking them back out.
  std::unordered_map<std::string, std::size_t> named;
  std::size_t components = 0;
  std::vector<std::pair<TXmlNode, bool>> stack; // (node, leaving)
  auto pushChildren = [&](TXmlNode Node) {
    const std::vector<TXmlNode> children = CfgChildren(Node);
    for (auto c = children.rbegin(); c != children.rend(); ++c)
      stack.emplace_back(*c, false);
  };
  pushChildren(Root);
  while (!stack.empty()) {
    const auto [node, leaving] = stack.back();
    stack.pop_back();
    for (const std::string& key : ComponentKeys(node)) {
      if (leaving) {
        if (key.empty() || --named[key] == 0) {
          if (!key.empty()) named.erase(key);
          --components;
        }
      } else if (key.empty() || named[key]++ == 0) {
        ++components;
      }
    }
    if (leaving) continue;
    if (components > MaxComponentsPerCfg)
      return CannotOpen(FileName, CfgNodeText(node) + " asks for more than " +
                                      std::to_string(MaxComponentsPerCfg) + " components.");
    stack.emplace_back(node, true);
    pushChildren(node);
  }
  return "";
}

bool HasXmlDeclaration(const std::string& Bytes) {
  // A project written without line breaks is one line: looked through in
  // place rather than copied and upper-cased whole.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  const bool utf16 =
      Bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF));
  if (utf16) return UpperCase(FirstLineOf(Bytes)).find("?XML") != std::string::npos;
  std::string_view line(Bytes);
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  line = line.substr(0, line.find('\n'));
  for (size_t at = line.find('?'); at != std::string_view::npos; at = line.find('?', at + 1))
    if (SameText(line.substr(at, 4), "?XML")) return true;
  return false;
}

// ---- the steps -----------------------------------------------------------------------------

TProjectOpening::TProjectOpening(TModelform& Model, std::string FileName, TProgressBox* ProgressBox)
    : M(Model), FFileName(std::move(FileName)), FProgressBox(ProgressBox) {}

bool TProjectOpening::Fail(const std::string& Message) {
  MessageDlg(Message, mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

TProjectOpening::TReadResult TProjectOpening::ReadDocument() {
  if (const std::string refusal = ProjectFileRefusal(FFileName); !refusal.empty()) {
    Fail(refusal);
    return rrFailed;
  }
  std::string bytes;
  if (!ReadBounded(FFileName, bytes)) {
    Fail("Invalid XML project file");
    return rrUnreadable;
  }
  if (bytes.size() > MaxProjectFileBytes) {
    Fail(TooLargeText(FFileName));
    return rrFailed;
  }
  if (!HasXmlDeclaration(bytes)) return rrNoDocument;
  if (const std::string refusal = ProjectTextRefusal(FFileName, bytes); !refusal.empty()) {
    Fail(refusal);
    return rrFailed;
  }
  try {
    M.ProjectXmlDoc.ReadFromString(std::move(bytes));
  } catch (const std::exception&) {
    // A document that cannot be read is no project.
    Fail("Exception loading project from file");
    return rrFailed;
  }
  return rrDocument;
}

bool TProjectOpening::Cancelled(double Position) {
  return FProgressBox && FProgressBox->SetProgress_or_Exit(Position);
}

bool TProjectOpening::Decipher(const TDecipher& DecipherText) {
  TXmlNode enc = M.ProjectXmlDoc.Root().NodeByName("EncryptedProject");
  if (!enc) return true;
  std::string plain;
  if (!(DecipherText ? DecipherText(enc.Value(), plain) : DecryptProjectXML(enc.Value(), plain)))
    return false;
  if (const std::string refusal = ProjectTextRefusal(FFileName, plain); !refusal.empty())
    return Fail(refusal);
  try {
    M.ProjectXmlDoc.ReadFromString(std::move(plain));
  } catch (const std::exception&) {
    return Fail("Exception loading project from file");
  }
  return true;
}

bool TProjectOpening::CheckBounds() {
  // A file from elsewhere nested beyond the bounds of any project is refused
  // before anything walks its tree.
  if (const std::string nesting = ProjectNestingError(M.ProjectXmlDoc.Root()); !nesting.empty())
    return Fail(nesting);
  const std::string refusal = ProjectDocumentRefusal(FFileName, M.ProjectXmlDoc.Root());
  return refusal.empty() || Fail(refusal);
}

void TProjectOpening::ReadProjectData() {
  TXmlNode root = M.ProjectXmlDoc.Root();
  M.ProjectFileZOLversion = root.ReadString("ZOLversion", "");
  M.ReadFldFormFromXML(root, M.ProjectOptions, "Options",
                       EnvChecked(&TEnvOptionsForm::WarnUpgrade, true));
  M.ApplyProjectTreeOptions();
  M.RegenerateXmlTree();
}

TXmlTreeNode* TProjectOpening::StoredNode() {
  TXmlNode root = M.ProjectXmlDoc.Root();
  TXmlTreeNode* node = M.BaseCfgXmlTreeNode();
  if (TXmlNode path = root.FindNode("ProjectTreeView/LastNodeIndexPath"))
    if (TXmlNode stored = FindXmlNodeByIndexPath(root, Trim(path.Value())))
      if (TXmlTreeNode* n = M.XmlTree()->NodeOf(stored); n && n->Parent) node = n;
  return node;
}

bool TProjectOpening::PrepareAndFocus() {
  M.ComponentsOverlapCheck(false);
  M.Check_and_Prepare_Model(cmCheck, false, false);
  TXmlTreeNode* node = StoredNode();
  if (!node) return true;
  // The node is loaded with this opening's box, so that a Cancel during the
  // load is seen here; the rest of the focusing follows.
  M.XmlTree()->FocusedNode = node;
  if (node->HasCheckBox) node->Checked = true;
  bool aborted = false;
  M.LoadModelDataFromTreeNode(node, aborted, FProgressBox, true, {}, "");
  if (aborted) return false;
  M.LoadTreeNode(node, 0, "", {}, false);
  M.UncheckOtherCases();
  return true;
}

// ---- all steps -----------------------------------------------------------------------------

TProjectOpenResult OpenProjectDocument(TModelform& Model, const std::string& FileName,
                                       TProgressBox* ProgressBox) {
  Model.LoadingProject = true;
  // The full name: files that the project names relative to itself are found
  // in its folder, whatever the host's working folder is now or later.
  Model.ProjectFileName = ExpandFileName(FileName);
  struct TLoading {
    TModelform& m;
    ~TLoading() { m.LoadingProject = false; }
  } loading{Model};

  TProjectOpening open(Model, FileName, ProgressBox);
  switch (open.ReadDocument()) {
  case TProjectOpening::rrDocument:
    break;
  case TProjectOpening::rrFailed:
    return poFailed;
  default:
    return poNoDocument;
  }
  if (open.Cancelled(2) || open.Cancelled(5)) return poCancelled;
  if (!open.Decipher() || !open.CheckBounds()) return poFailed;
  if (open.Cancelled(10)) return poCancelled;
  open.ReadProjectData();
  if (!open.PrepareAndFocus()) return poCancelled;
  Model.TryAlllinks();
  return poOpened;
}
