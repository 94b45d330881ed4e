// Opening a project document into a model window, without the main window.
//
// The steps: read the file, decipher an enciphered document, check what the
// document asks for, read the project's own data (version, project options,
// the configuration/case tree), prepare the model in the check mode and
// focus the stored tree node, which loads that node's model data. The main
// window's opening (shell/MainFrm.cpp) runs them one by one with its progress
// box, window placement and cursor between them; tests and other callers run
// them together through OpenProjectDocument.
//
// Project files come from other people. A file is read only when it is a
// regular file of at most MaxProjectFileBytes, parsed only when it holds at
// most MaxProjectElements elements, and its model data read only when no
// configuration or case asks for more than MaxComponentsPerCfg components,
// counting those it inherits from its parents. Each refusal is one message
// (error, OK) that names the file, and leaves the document unread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/XmlDoc.h"

class TModelform;
class TProgressBox;
class TXmlTreeNode;

// ---- bounds --------------------------------------------------------------------------------

inline constexpr std::uintmax_t MaxProjectFileBytes = std::uintmax_t{256} << 20;
// Start tags, counted before the text is parsed. A project of as many
// components as a configuration may hold, with their fields and a few cases,
// holds about a hundred thousand.
inline constexpr std::size_t MaxProjectElements = 1'000'000;
// The components that focusing one configuration or case would build: its
// own and those it inherits, a component counted once by its name. Each
// builds its whole form (fields, grids, maps), up to about 450 KB for the
// largest kinds: the bound keeps the opening of a file from someone else
// under 200 MB and a second whatever its components, and lies far above
// what any engine model holds.
inline constexpr std::size_t MaxComponentsPerCfg = 300;

// ---- checks and their messages -------------------------------------------------------------

// "Cannot open "<file>": the file does not exist."
std::string ProjectFileMissingText(const std::string& FileName);
// Empty when the path names a regular file within MaxProjectFileBytes (or
// names nothing: a missing file is the reader's to report); else the refusal.
std::string ProjectFileRefusal(const std::string& FileName);
// Empty when Text holds at most MaxProjectElements start tags; else the
// refusal.
std::string ProjectTextRefusal(const std::string& FileName, const std::string& Text);
// "Cannot open "<file>": the model holds more than <bound> components.": a
// model file of the older binary format, refused while its blocks are read.
std::string ModelComponentsRefusal(const std::string& FileName);
// Empty when no configuration or case below Root asks for more than
// MaxComponentsPerCfg components; else the refusal, naming the first that
// does. Linear in the document; no recursion, however deep the nesting.
std::string ProjectDocumentRefusal(const std::string& FileName, TXmlNode Root);
// The first line of the file's bytes (byte-order mark honoured) holds the
// XML declaration "?XML", in any letter case.
bool HasXmlDeclaration(const std::string& Bytes);

// ---- the steps -----------------------------------------------------------------------------

class TProjectOpening {
public:
  enum TReadResult {
    rrDocument,   // read into the window's project document
    rrNoDocument, // no declaration on the first line: for the legacy reader, no message
    rrUnreadable, // "Invalid XML project file" shown: for the legacy reader
    rrFailed,     // refused, or no well-formed document: its message shown
  };
  // Deciphers the text of "EncryptedProject"; False when refused or failed.
  using TDecipher = std::function<bool(const std::string&, std::string&)>;

  // ProgressBox: the box the progress steps and the node's load report on,
  // whose Cancel they see; nullptr for none.
  TProjectOpening(TModelform& Model, std::string FileName, TProgressBox* ProgressBox);

  // The file into the window's project document.
  TReadResult ReadDocument();
  // Sets the progress box to Position; True when Cancel was pressed.
  bool Cancelled(double Position);
  // An enciphered document is replaced by its plain text (by default the
  // pass phrase dialog's DecryptProjectXML). False, with the window to go,
  // when decipherment is refused or fails, or the plain text is refused or
  // no document.
  bool Decipher(const TDecipher& DecipherText = {});
  // False, with the refusal shown and the window to go, when the document
  // asks for more than the bounds allow.
  bool CheckBounds();
  // The version that wrote the file, the project options, the tree options
  // and the configuration/case tree.
  void ReadProjectData();
  // The node the project stored as focused ("ProjectTreeView" /
  // "LastNodeIndexPath") when that path leads to a node of the tree, else
  // the base configuration's.
  TXmlTreeNode* StoredNode();
  // Checks the diagram for overlaps (no dialog), prepares the model in the
  // check mode and focuses the stored node, loading its model data. False
  // when Cancel was pressed during the node's load.
  bool PrepareAndFocus();

private:
  bool Fail(const std::string& Message);
  TModelform& M;
  std::string FFileName;
  TProgressBox* FProgressBox;
};

// ---- all steps -----------------------------------------------------------------------------

enum TProjectOpenResult {
  poOpened,     // the stored node is focused and loaded
  poNoDocument, // the file is no project document (a legacy model file, or unreadable)
  poFailed,     // refused or failed, with its message
  poCancelled,  // Cancel was pressed on the progress box
};
// Opens FileName into Model, a model window of a new project that the caller
// owns (the caller discards it unless poOpened): the steps above in order,
// with ProjectFileName set, LoadingProject set during the load and the
// blocks linked afterwards.
TProjectOpenResult OpenProjectDocument(TModelform& Model, const std::string& FileName,
                                       TProgressBox* ProgressBox = nullptr);
