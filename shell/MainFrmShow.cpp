// The desktop application's start and end as far as the library has them:
// the session file, the main window's layout, the sample projects.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/UserIDForm.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

ZOL_REGISTER_CLASS(TUserIDForm, TForm)

TUserIDForm::TUserIDForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("UserIDForm");
  SetCaption("ZOL User ID ");
  InfoLabel = new TLabel(this);
  InfoLabel->SetName("InfoLabel");
  InfoLabel->SetParent(this);
  InfoLabel->SetCaption("Please confirm or change your ZOL User data for logging and auditing.");
  UserNameEdit = new TEdit(this);
  UserNameEdit->SetName("UserNameEdit");
  UserNameEdit->SetParent(this);
  UserIDEdit = new TEdit(this);
  UserIDEdit->SetName("UserIDEdit");
  UserIDEdit->SetParent(this);
  OKBtn = new TButton(this);
  OKBtn->SetName("OKBtn");
  OKBtn->SetParent(this);
  OKBtn->SetCaption("OK");
  OKBtn->ModalResult = mrOk;
  OKBtn->Default = true;
  CancelBtn = new TButton(this);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetParent(this);
  CancelBtn->SetCaption("Cancel");
  CancelBtn->ModalResult = mrCancel;
  // Runs on each attempt to close. Cancel passes with blank fields, while OK needs both, and a
  // field holding only spaces counts as empty because of Trim.
  OnCloseQuery = [this](TObject*, bool& CanClose) {
    if (ModalResult() != mrOk) return;
    if (Trim(UserIDEdit->Text()).empty() || Trim(UserNameEdit->Text()).empty()) {
      MessageDlg("Empty User Name or ID not allowed,\r\nplease enter a non-blank User name and ID.",
                 mtWarning, TMsgDlgButtons{mbOK}, 0);
      // Vetoes the close, so the dialog stays up with what was typed.
      CanClose = false;
    }
  };
}

namespace {
// The program's file version, as the About box shows it.
constexpr const char* ProgramFileVersion = "12.0.0.10";

// Takes a pointer to a check box member, so one test serves every option. A missing options form
// or check box counts as off, which lets the start-up code run without either.
bool EnvOn(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}
} // namespace

// The one place that forms the layout's path. FormShow loads from it and FormClose saves to it, so
// both must keep using it.
std::string TMainFrm::MainLayoutFileName() {
  return TModelform::LayoutFolder() + (MainDockingSchemeFile.empty()
                                           ? std::string("MainDockingScheme.xml")
                                           : MainDockingSchemeFile);
}

void TMainFrm::StartSessionFile(TDateTime Now) {
  // An already set SessionFileName means the session has its file, so a second call changes
  // nothing. With the option off the name stays empty, which FormShow reads as no session file.
  if (!EnvOn(&TEnvOptionsForm::UseWriteToSessionCheckBox) || !SessionFileName.empty()) return;
  std::string folder = EnvOn(&TEnvOptionsForm::UseAlternativeSessionDirCheckBox) &&
                               EnvOptionsForm->AlternativeSessionDirEdit
                           ? EnvOptionsForm->AlternativeSessionDirEdit->Text()
                           : UserAppDataDir;
  // An empty folder stays empty: adding a delimiter would turn a relative file name into one at
  // the root.
  if (!folder.empty()) folder = IncludeTrailingPathDelimiter(folder);
  // In the format nn stands for minutes, so a start at 14:07 gives a name ending in _1407.txt. Two
  // starts within the same minute get the same name.
  SessionFileName = folder + (EnvOn(&TEnvOptionsForm::UseUniqueSessionNameCheckBox)
                                  ? "ZOL_" + FormatDateTime("yymmdd_hhnn", Now) + ".txt"
                                  : std::string("ZOLsession.txt"));
  WriteEventToSessionFile(SessionFileName,
                          std::string("ZOL (") + ProgramFileVersion + ") session started");
}

void TMainFrm::SetOpenDialogInitialDir() {
  if (EnvOn(&TEnvOptionsForm::UseLastMdlPath)) {
    const std::string last = Reg ? ExtractFilePath(Reg->ReadString("File_0", "")) : "";
    // The folder of the most recent file is also stored as the standard path, so it still applies
    // when the option is switched off later. With "/work/a.mdl" in File_0 both become "/work/".
    if (!last.empty() && Reg) Reg->WriteString("StdModelPath", last);
    OpenDialogInitialDir = last.empty() ? DefaultModelDir : last;
  } else {
    OpenDialogInitialDir = Reg ? Reg->ReadString("StdModelPath", DefaultModelDir) : DefaultModelDir;
  }
}

// Brings the session up in a fixed order. The result is nullptr both when no project was named and
// when the user data were refused; UserIDRefused tells the two apart.
TModelform* TMainFrm::FormShow(const std::vector<std::string>& Params, TDateTime Now) {
  SetOpenDialogInitialDir();
  UpdateReopenmenu(
      mfReOpenModelTBSubmenuItem, [this](TObject* S) { ReopenFileClick(S); }, "File_");
  // Comes before the session file, the layout and the command line's project, so a refusal leaves
  // none of them started or loaded.
  if (EnvOn(&TEnvOptionsForm::ConfirmUserIDCheckBox) && !ConfirmUserIDDialog()) {
    UserIDRefused = true;
    return nullptr;
  }
  StartSessionFile(Now);
  // Must follow StartSessionFile, which sets the name tested here.
  if (TAction* a = MainAction("mfOpenSessionFileAction")) a->SetEnabled(!SessionFileName.empty());
  SetCaption(AppTitleVersion);
  UpdateNewOpenCaptions();
  FindAndLoadCustomLibs();
  // A damaged or missing main layout leaves the panes as they are.
  try {
    if (FileExists(MainLayoutFileName()))
      ZOLmainDockingManager->LoadLayoutFromFile(MainLayoutFileName());
    else
      SetStdWindowLayout();
  } catch (const Exception&) {
  }
  TModelform* m = Params.empty() ? nullptr : OpenCommandLineProject(Params);
  ParamProjectForm = m;
  ScheduledUpdateCheck(Now);
  return m;
}

void TMainFrm::FormClose() {
  // Written first, so a failure while saving the layout can't lose the entry.
  WriteEventToSessionFile(SessionFileName, "ZOL session stopped");
  try {
    // The save needs its folder. An Exception from either call is swallowed, so closing goes on to
    // the registry write below.
    ForceDirectories(TModelform::LayoutFolder());
    ZOLmainDockingManager->SaveLayoutToFile(MainLayoutFileName());
  } catch (const Exception&) {
  }
  if (Reg) Reg->WriteInteger("MainFormMonitor", 0);
}

bool TMainFrm::FormCloseQuery() {
  // The windows are collected first because RemoveComponent below changes the component list, and
  // removing during the index loop would skip entries.
  std::vector<TModelform*> windows;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* m = dynamic_cast<TModelform*>(Components(i))) windows.push_back(m);
  bool all = true;
  for (TModelform* m : windows) {
    // A refusal doesn't stop the round. If the second of three windows refuses, the first and
    // third are still closed and the result is false.
    if (!m->CloseQuery()) {
      all = false;
      continue;
    }
    // Asked once: the close itself asks no more.
    m->Modified = false;
    m->ProjectModified = false;
    // Taken off the component list before closing, so a repeated query no longer finds this
    // window.
    RemoveComponent(m);
    m->Close();
  }
  return all;
}

bool TMainFrm::RevertSampleProjectsActionExecute() {
  namespace fs = std::filesystem;
  const std::string app = AppDir.empty() ? zol::ApplicationFolder() : AppDir;
  const fs::path maps = fs::path(app) / "projects" / "Sample Maps";
  const fs::path projects = fs::path(app) / "projects" / "Sample Projects";
  std::error_code ec;
  // Both originals must exist before anything is deleted, otherwise the user's folders would be
  // emptied with nothing to refill them.
  if (!fs::is_directory(maps, ec) || !fs::is_directory(projects, ec)) {
    MessageDlg("Could not locate the original model files!\r\n\r\nRevert operation is aborted!",
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // Unanswered, the question keeps the user's files.
  if (MessageDlg("Are you sure you want to revert all files in your\r\nSample Projects and Sample "
                 "Maps folder to original?\r\n\r\nAll your changes and additions in these "
                 "folders\r\nwill be lost.",
                 mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mbCancel) != mrOk)
    return false;
  bool ok = true;
  for (const fs::path& source : {maps, projects}) {
    const fs::path target = fs::path(ProjectsDir) / source.filename();
    // Removing the whole folder also drops files the user added; copying over it would only
    // replace those with matching names. A target that doesn't exist is no error.
    fs::remove_all(target, ec);
    if (ec) ok = false;
    // The recursive copy makes the target folder but not its parents. The error code here is
    // overwritten by the copy, which fails itself when the parent is missing.
    fs::create_directories(target.parent_path(), ec);
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
    // One failure doesn't stop the other folder from being tried; a single message at the end
    // covers both.
    if (ec) ok = false;
  }
  if (!ok) MessageDlg("Error reverting sample maps and projects", mtError, TMsgDlgButtons{mbOK}, 0);
  return ok;
}

bool TMainFrm::ConfirmUserIDDialog() {
  TUserIDForm form(nullptr);
  if (EnvOptionsForm) {
    form.UserNameEdit->SetText(EnvOptionsForm->UserNamemaskEdit->Text());
    form.UserIDEdit->SetText(EnvOptionsForm->UserIDmaskEdit->Text());
  }
  // Cancel leaves the registry and the options untouched, and FormShow then ends the start.
  if (form.ShowModal() != mrOk) return false;
  const std::string name = form.UserNameEdit->Text(), id = form.UserIDEdit->Text();
  if (Reg) {
    Reg->WriteString("UserName", name);
    Reg->WriteString("UserID", id);
  }
  // The options form gets the new values too, so it agrees with the registry and prefills the next
  // confirmation.
  if (EnvOptionsForm) {
    EnvOptionsForm->UserNamemaskEdit->SetText(name);
    EnvOptionsForm->UserIDmaskEdit->SetText(id);
  }
  return true;
}

int TMainFrm::ShowEnvironmentOptions() {
  WriteEventToSessionFile(SessionFileName, "Open environment options");
  if (!EnvOptionsForm) return mrCancel;
  const int r = EnvOptionsForm->ShowModal();
  if (r == mrOk) {
    // Read again only after OK, as the dialog may have changed the stored path.
    OpenDialogInitialDir = Reg ? Reg->ReadString("StdModelPath", AppDir) : AppDir;
    UpdateNewOpenCaptions();
  }
  return r;
}
