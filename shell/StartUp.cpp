#include "shell/StartUp.h"

#include "graphs/NumGridGraphForms.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Startup.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/UpdateCheck.h"
#include "shell/WindowLists.h"
#include "source/controls/TransFlyConEdit.h"
#include "source/framework/ZOLglobals.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

TMainFrm* MainFrm = nullptr;
TSettingsStoreHolder* SettingsStoreHolder = nullptr;

namespace {
// The maker's name under which the per-user data are kept.
constexpr const char* CompanyName = "MRQ";

std::string AppTitle() {
  return Application && !Application->Title.empty() ? Application->Title : "ZOL";
}
} // namespace

void SetApplicationFolders() {
  const std::string title = AppTitle();
  AppDir = zol::ApplicationFolder();
  DefaultModelDir = AppDir + "Sample Projects" + PathDelim;
  UserAppDataDir = zol::AppDataFolder() + CompanyName + PathDelim + title + PathDelim;
  TempDir = UserAppDataDir + "temp" + PathDelim;
  DbTempDir = UserAppDataDir + "dbtemp" + PathDelim;
  UserDocsDir = zol::DocumentsFolder() + UpperCase(title) + PathDelim;
  TablesDir = UserDocsDir + "tables" + PathDelim;
  ProjectsDir = UserDocsDir + "projects" + PathDelim;
  AppTitleVersion = UpperCase(title) + " 12";
  TempModelDockingSchemeFile = "TempModeldockingscheme.xml";
  StdModelDockingSchemeFile = "StdModeldockingscheme.xml";
  MainDockingSchemeFile = "MainDockingScheme.xml";
  // A folder that cannot be made is met again, with its reason, where a file
  // is first written there; start-up goes on.
  for (const std::string* dir :
       {&UserAppDataDir, &TempDir, &DbTempDir, &UserDocsDir, &TablesDir, &ProjectsDir})
    if (!DirectoryExists(*dir)) ForceDirectories(*dir);
}

void CreateStartupWindows() {
  if (!MainFrm) MainFrm = new TMainFrm(Application);
  if (!WListForm) WListForm = new TWListForm(Application);
  // The conditions tables of every model share one row editor.
  CreateTransFlyConEditForm(Application);
  // The environment options read the settings stores when made.
  if (!SettingsStoreHolder) SettingsStoreHolder = new TSettingsStoreHolder(Application);
  if (!EnvOptionsForm) CreateEnvOptionsForm(Application);
  // The environment options' "Check for update now".
  if (!EnvUpdateCheck) EnvUpdateCheck = RunEnvUpdateCheck;
  // The series table's graph and the two governor graphs.
  CreateGridGraphWindows(Application);
}

void FreeStartupWindows() {
  if (Application) Application->ProcessMessages();
  FreeGridGraphWindows();
  FreeEnvOptionsForm();
  FreeTransFlyConEditForm();
  if (TWListForm* w = WListForm) {
    WListForm = nullptr;
    delete w;
  }
  // The settings stores outlive the window list and the options, which save
  // into them on their way out.
  if (TSettingsStoreHolder* h = SettingsStoreHolder) {
    SettingsStoreHolder = nullptr;
    delete h;
  }
  if (TMainFrm* m = MainFrm) {
    MainFrm = nullptr;
    delete m;
  }
}

namespace {
void FreeStartupWindowsAtShutDown() {
  FreeStartupWindows();
}
} // namespace
// After the framework's globals, before the host-interface library; the
// start-up windows go before the application object that owns them.
ZOL_UNIT_INIT("Mainform", zol::uoShell + 50, SetApplicationFolders, FreeStartupWindowsAtShutDown)
