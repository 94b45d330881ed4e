#include "shell/MainFrm.h"

#include <algorithm>
#include <fstream>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/ProjectCipher.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"

ZOL_REGISTER_CLASS(TMainFrm, TForm)

namespace {

bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field, bool Default) {
  if (!EnvOptionsForm || !(EnvOptionsForm->*Field)) return Default;
  return (EnvOptionsForm->*Field)->Checked();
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

int32_t VersionPart(const std::vector<std::string>& Parts, size_t i) {
  return i < Parts.size() ? StrToInt(Trim(Parts[i])) : 0;
}

} // namespace

TMainFrm::TMainFrm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MainFrm");
  SetCaption(AppTitleVersion);
  ProgressBox = NewComponent<TProgressBox>(this);
}

TModelform* TMainFrm::CreateModelForm() {
  auto* m = new TModelform(this);
  m->FormCreate(m);
  m->OnSessionFileLine = [this](const std::string& Line) {
    WriteEventToSessionFile(SessionFileName, Line);
  };
  return m;
}

// ---- opening ------------------------------------------------------------------------------

TModelform* TMainFrm::OpenProject(const std::string& Filename, bool DoShow, bool DoShowProgress) {
  // Every open starts with a fresh box, shown or not: a Cancel of an earlier
  // load is forgotten.
  ProgressBox->Init();
  ProgressBox->DoublePosition = 0;
  ProgressBox->ProgressBar->SetPosition(0);
  if (DoShowProgress) {
    ProgressBox->SetCaption("Loading project...");
    Screen->SetCursor(crAppStart);
    ProgressBox->Show();
    SetEnabled(false);
  }
  TModelform* m = CreateModelForm();
  m->LoadingProject = true;
  m->SetEnabled(false);
  m->ProjectFileName = Filename;
  m->SetModelFormCaption(Filename);

  struct TFinally {
    TMainFrm* f;
    TModelform*& m;
    bool DoShow;
    ~TFinally() {
      f->ProgressBox->Hide();
      Screen->SetCursor(crDefault);
      if (m) {
        m->SetEnabled(true);
        m->TryAlllinks();
        m->LoadingProject = false;
        // Now with the focused case's identification.
        m->SetModelFormCaption(m->ProjectFileName);
        if (DoShow) m->Show();
      }
      f->SetEnabled(true);
    }
  } fin{this, m, DoShow};

  bool aborted = false, isXML = false;
  try {
    if (!ReadProjectFromXMLFile(Filename, aborted, isXML, m, DoShow, true) && !isXML && m)
      ReadModelFromFileStream(Filename, aborted, m, DoShow);
  } catch (...) {
    delete m;
    m = nullptr;
    throw;
  }
  return m;
}

bool TMainFrm::ReadProjectFromXMLFile(const std::string& Filename, bool& Aborted, bool& IsXML,
                                      TModelform*& AModelForm, bool DoShow, bool DoShowProgress) {
  Aborted = false;
  IsXML = false;
  TModelform* m = AModelForm;
  auto discard = [&] {
    delete AModelForm;
    AModelForm = nullptr;
    return false;
  };
  auto cancelled = [&](double Position) {
    return DoShowProgress && ProgressBox->SetProgress_or_Exit(Position);
  };

  std::string bytes;
  try {
    bytes = ReadFileBytes(Filename);
  } catch (const std::exception&) {
    MessageDlg("Invalid XML project file", mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (UpperCase(FirstLineOf(bytes)).find("?XML") == std::string::npos) return false;
  IsXML = true;
  try {
    m->ProjectXmlDoc.ReadFromString(bytes);
  } catch (const std::exception&) {
    // A document that cannot be read is no project: the window goes.
    MessageDlg("Exception loading project from file", mtError, TMsgDlgButtons{mbOK}, 0);
    return discard();
  }
  if (cancelled(2) || cancelled(5)) return discard();
  if (m->WindowState == wsMinimized) m->WindowState = wsNormal;

  if (TXmlNode enc = m->ProjectXmlDoc.Root().NodeByName("EncryptedProject")) {
    std::string plain;
    if (!DecryptProjectXML(enc.Value(), plain)) return discard();
    try {
      m->ProjectXmlDoc.ReadFromString(plain);
    } catch (const std::exception&) {
      MessageDlg("Exception loading project from file", mtError, TMsgDlgButtons{mbOK}, 0);
      return discard();
    }
  }
  if (cancelled(10)) return discard();
  // A file from elsewhere nested beyond the bounds of any project is refused
  // before anything walks its tree.
  if (const std::string nesting = ProjectNestingError(m->ProjectXmlDoc.Root()); !nesting.empty()) {
    MessageDlg(nesting, mtError, TMsgDlgButtons{mbOK}, 0);
    return discard();
  }

  TXmlNode root = m->ProjectXmlDoc.Root();
  m->ProjectFileZOLversion = root.ReadString("ZOLversion", "");
  m->ReadFldFormFromXML(root, m->ProjectOptions, "Options",
                        EnvChecked(&TEnvOptionsForm::WarnUpgrade, true));
  m->ApplyProjectTreeOptions();
  m->SetModelFormCaption(Filename);
  m->RegenerateXmlTree();

  // Keep the window on the desktop.
  if (m->Left() + m->Width() > Screen->Width())
    m->SetLeft(std::max(0, Screen->Width() - m->Width()));
  if (m->Top() + m->Height() > Screen->Height())
    m->SetTop(std::max(0, Screen->Height() - m->Height()));
  if (DoShow) m->Show();
  m->ComponentsOverlapCheck(false);

  if (!Aborted) {
    m->Check_and_Prepare_Model(cmCheck, false, false);
    TXmlTreeNode* node = m->BaseCfgXmlTreeNode();
    if (TXmlNode path = root.FindNode("ProjectTreeView/LastNodeIndexPath"))
      if (TXmlNode stored = FindXmlNodeByIndexPath(root, Trim(path.Value())))
        if (TXmlTreeNode* n = m->XmlTree()->NodeOf(stored); n && n->Parent) node = n;
    if (node) {
      // The node is loaded with this window's box, so that a Cancel during
      // the load is seen here; the rest of the focusing follows.
      m->XmlTree()->FocusedNode = node;
      if (node->HasCheckBox) node->Checked = true;
      bool nodeAborted = false;
      m->LoadModelDataFromTreeNode(node, nodeAborted, DoShowProgress ? ProgressBox : nullptr, true,
                                   {}, "");
      if (nodeAborted) {
        Aborted = true;
        return discard();
      }
      m->LoadTreeNode(node, 0, "", {}, false);
      m->UncheckOtherCases();
    }
  }
  return !Aborted;
}

bool TMainFrm::ReadModelFromFileStream(const std::string& Filename, bool& Aborted,
                                       TModelform*& AModelForm, bool) {
  Aborted = false;
  MessageDlg(Format("Cannot open \"%s\":\r\nthe file is no ZOL project document (XML), and model "
                    "files of the older binary format cannot be read.",
                    {ExtractFileName(Filename)}),
             mtError, TMsgDlgButtons{mbOK}, 0);
  delete AModelForm;
  AModelForm = nullptr;
  return false;
}

bool TMainFrm::DecryptProjectXML(const std::string& EncryptedProjectString,
                                 std::string& DecryptedString) {
  return ::DecryptProjectXML(EncryptedProjectString, DecryptedString);
}

// ---- new project --------------------------------------------------------------------------

TModelform* TMainFrm::NewProject() {
  WriteEventToSessionFile(SessionFileName, "File new ");
  TModelform* m = CreateModelForm();
  m->Show();
  m->SetEnabled(true);
  m->SaveProjectToNewXML();
  if (TXmlTreeNode* base = m->BaseCfgXmlTreeNode()) m->FocusXmlTreeNode(base);
  if (EnvChecked(&TEnvOptionsForm::EnfSecMarkSettingCheckBox, false)) {
    if (m->ProjectOptions->ShowModal() == mrOk) {
      m->SaveProjOptionsAndInit();
    } else {
      delete m;
      return nullptr;
    }
  }
  return m;
}

// ---- versions and session file ------------------------------------------------------------

int16_t TMainFrm::VersionCompare(const std::string& VerStr1, const std::string& VerStr2) {
  if (VerStr1 == VerStr2) return 0;
  auto parts = [](std::string s) {
    if (s.compare(0, 4, "ZOL ") == 0) s.erase(0, 4);
    std::vector<std::string> p;
    if (Trim(s).empty()) return p;
    size_t start = 0;
    while (p.size() < 4) {
      const size_t dot = s.find('.', start);
      p.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return p;
  };
  const std::vector<std::string> a = parts(VerStr1), b = parts(VerStr2);
  for (size_t i = 0; i < 4; ++i) {
    const int32_t x = VersionPart(a, i), y = VersionPart(b, i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void TMainFrm::WriteEventToSessionFile(const std::string& AFileName, const std::string& AnEvent) {
  if (AFileName.empty()) return;
  const bool exists = FileExists(AFileName);
  std::ofstream out(AFileName, std::ios::app | std::ios::binary);
  if (!out) {
    MessageDlg(exists ? "Could not open session file." : "Could not create session file.", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  const std::string user = EnvOptionsForm ? Trim(EnvOptionsForm->UserNameIDstring()) : "";
  out << Format("%s, %s - %s", {FormatDateTime("dd-mm-yyy hh:mm:ss", Now()), user, AnEvent})
      << "\r\n";
}
