/*
 * Makes project windows and fills them from files. OpenProject and NewProject both get their
 * window from CreateModelForm, which hooks it to the session file, the closed files list and the
 * About box. OpenProject tries the XML reader first and turns to the older binary reader when the
 * file proves not to be XML. Both readers take the window pointer by reference and, on refusal or
 * cancel, delete the window and null the pointer, so it must be tested after each call.
 */
#include "shell/MainFrm.h"

#include <algorithm>
#include <fstream>

#include "graphs/OutputViews.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "shell/AboutBox.h"
#include "shell/WindowLists.h"
#include "source/options/EnvOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/Project.h"
#include "source/model/ProjectCipher.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"

ZOL_REGISTER_CLASS(TMainFrm, TForm)

namespace {

bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field, bool Default) {
  if (!EnvOptionsForm || !(EnvOptionsForm->*Field)) return Default;
  return (EnvOptionsForm->*Field)->Checked();
}

int32_t VersionPart(const std::vector<std::string>& Parts, size_t i) {
  return i < Parts.size() ? StrToInt(Trim(Parts[i])) : 0;
}

} // namespace

TMainFrm::TMainFrm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MainFrm");
  SetCaption(AppTitleVersion);
  ProgressBox = NewComponent<TProgressBox>(this);
  mfReOpenModelTBSubmenuItem = new TMenuItem(this);
  mfReOpenModelTBSubmenuItem->SetName("mfReOpenModelTBSubmenuItem");
  mfReOpenModelTBSubmenuItem->SetCaption("&Reopen");
  ZOLmainDockingManager = std::make_unique<TDockingManager>(this);
  // A narrow tool window at the right edge of the screen.
  SetBounds(0, 0, 360, 600);
  if (Screen) SetLeft(Screen->Width() - Width());
  CreateWidth = Width();
  CreateHeight = Height();
  OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = FormCloseQuery(); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  // The command line's project is shown once the window is first active.
  OnActivate = [this](TObject*) {
    if (TModelform* m = ParamProjectForm) {
      // Cleared before Show, since activation can come again and the project is to be shown just
      // once.
      ParamProjectForm = nullptr;
      m->Show();
    }
  };
  CreateMainActions();
}

TMainFrm::~TMainFrm() = default;

TModelform* TMainFrm::CreateModelForm() {
  auto* m = new TModelform(this);
  m->FormCreate(m);
  // The output table and graph are built when first used or shown: a host
  // that opens a project without showing it builds neither.
  m->DeferOutputViews(AttachOutputViews);
  m->OnShow = [m, previous = m->OnShow](TObject* Sender) {
    if (previous) previous(Sender);
    m->OutputTable();
  };
  m->OnSessionFileLine = [this](const std::string& Line) {
    WriteEventToSessionFile(SessionFileName, Line);
  };
  m->OnProjectSaved = [this](const std::string& FileName) {
    UpdateClosedModelFilesRegistryList(FileName);
  };
  m->OnShowDockWindowList = [](TDockingManager& Manager) { ShowDockWindowList(&Manager); };
  m->OnShowAbout = [] {
    TAboutBox box(nullptr);
    box.ShowModal();
  };
  return m;
}

// ---- opening ------------------------------------------------------------------------------

TModelform* TMainFrm::OpenProject(const std::string& Filename, bool DoShow, bool DoShowProgress) {
  // Every open starts with a fresh box, shown or not: a Cancel of an earlier
  // load is forgotten.
  ProgressBox->Init();
  LastLegacyReadIncomplete = false;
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
  m->ProjectFileName = ExpandFileName(Filename);
  m->SetModelFormCaption(Filename);

  // Runs on a normal return and on an exception alike. m is held by reference, so a window
  // discarded by a reader is seen here as null and left alone. LoadingProject is cleared only
  // after TryAlllinks has run.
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
    // The binary reader runs only if the XML reader returned false, left isXML false and kept the
    // window. A refused document has nulled m, and an XML project given up later has set isXML, so
    // neither is read again as binary.
    if (!ReadProjectFromXMLFile(Filename, aborted, isXML, m, DoShow, true) && !isXML && m) {
      m->LoadStdProjectDockingLayoutXmlFile();
      // A reading that breaks off returns false but keeps the window: OpenProject then returns
      // what was read so far, with LastLegacyReadIncomplete set.
      ReadModelFromFileStream(Filename, aborted, m, DoShow);
    }
    if (m) m->HideCaseMngmntWindows();
  } catch (...) {
    delete m;
    // Nulled so that TFinally, which runs as the exception leaves, does not touch the deleted
    // window.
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
  // Returns false so that a failing step can end with "return discard()". The local m keeps the
  // old address, so nothing may use it afterwards.
  auto discard = [&] {
    delete AModelForm;
    AModelForm = nullptr;
    return false;
  };
  TProjectOpening open(*m, Filename, DoShowProgress ? ProgressBox : nullptr);
  switch (open.ReadDocument()) {
  case TProjectOpening::rrDocument:
    break;
  case TProjectOpening::rrFailed:
    // Refused, or a document that cannot be read: no project, the window goes.
    return discard();
  default:
    // Window kept and IsXML false: together these tell OpenProject to try the older format.
    return false;
  }
  IsXML = true;
  if (open.Cancelled(2) || open.Cancelled(5)) return discard();
  if (m->WindowState == wsMinimized) m->WindowState = wsNormal;

  if (!open.Decipher([this](const std::string& Cipher, std::string& Plain) {
        return DecryptProjectXML(Cipher, Plain);
      }) ||
      !open.CheckBounds())
    return discard();
  if (open.Cancelled(10)) return discard();

  open.ReadProjectData();
  m->SetModelFormCaption(Filename);

  // Keep the window on the desktop.
  if (m->Left() + m->Width() > Screen->Width())
    m->SetLeft(std::max(0, Screen->Width() - m->Width()));
  // On a screen 1080 high, a window 400 high at top 900 moves up to 680; one taller than the
  // screen goes to 0.
  if (m->Top() + m->Height() > Screen->Height())
    m->SetTop(std::max(0, Screen->Height() - m->Height()));
  if (DoShow) m->Show();

  // Cancel during the stored node's load.
  if (!open.PrepareAndFocus()) {
    Aborted = true;
    return discard();
  }
  return true;
}

bool TMainFrm::DecryptProjectXML(const std::string& EncryptedProjectString,
                                 std::string& DecryptedString) {
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::DecryptProjectXML(EncryptedProjectString, DecryptedString);
}

// ---- new project --------------------------------------------------------------------------

TModelform* TMainFrm::NewProject() {
  WriteEventToSessionFile(SessionFileName, "File new ");
  TModelform* m = CreateModelForm();
  m->LoadStdProjectDockingLayoutXmlFile();
  m->Show();
  m->SetEnabled(true);
  m->SaveProjectToNewXML();
  if (TXmlTreeNode* base = m->BaseCfgXmlTreeNode()) m->FocusXmlTreeNode(base);
  if (EnvChecked(&TEnvOptionsForm::EnfSecMarkSettingCheckBox, false)) {
    // Leaving the options dialog any way but OK abandons the new project: the window is deleted
    // and the caller gets nullptr.
    if (m->ProjectOptions->ShowModal() == mrOk) {
      m->SaveProjOptionsAndInit();
    } else {
      delete m;
      return nullptr;
    }
  }
  m->HideCaseMngmntWindows();
  return m;
}

// ---- versions and session file ------------------------------------------------------------

int16_t TMainFrm::VersionCompare(const std::string& VerStr1, const std::string& VerStr2) {
  if (VerStr1 == VerStr2) return 0;
  // Cuts off a leading "ZOL " and splits at the dots into at most four parts; a fifth is dropped.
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
  // Asked before the stream is opened, because opening in append mode creates a missing file; the
  // answer only chooses the message.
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
