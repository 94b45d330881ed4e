// Library start-up and shut-down: the folders made at start-up, the classes
// a project file can name, and the start-up windows with their shut-down
// order. The test main starts the units as the library does, with the user
// folders in a private temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Files.h"
#include "shell/AboutBox.h"
#include "source/options/EnvOptions.h"
#include "shell/MainFrm.h"
#include "source/options/QZReg.h"
#include "source/framework/ZOLglobals.h"
#include "shell/StartUp.h"
#include "graphs/NumGridGraphForms.h"

namespace {

TEST(StartUp, FoldersAreSetAndMadeUnderTheUsersFolders) {
  const std::string appData = zol::AppDataFolder(), docs = zol::DocumentsFolder();
  EXPECT_EQ(UserAppDataDir, appData + "MRQ/ZOL/");
  EXPECT_EQ(TempDir, UserAppDataDir + "temp/");
  EXPECT_EQ(DbTempDir, UserAppDataDir + "dbtemp/");
  EXPECT_EQ(UserDocsDir, docs + "ZOL/");
  EXPECT_EQ(TablesDir, UserDocsDir + "tables/");
  EXPECT_EQ(ProjectsDir, UserDocsDir + "projects/");
  EXPECT_EQ(AppTitleVersion, "ZOL 12");
  EXPECT_EQ(MainDockingSchemeFile, "MainDockingScheme.xml");
  EXPECT_EQ(StdModelDockingSchemeFile, "StdModeldockingscheme.xml");
  EXPECT_EQ(TempModelDockingSchemeFile, "TempModeldockingscheme.xml");
  for (const std::string* dir :
       {&UserAppDataDir, &TempDir, &DbTempDir, &UserDocsDir, &TablesDir, &ProjectsDir})
    EXPECT_TRUE(DirectoryExists(*dir)) << *dir;
}

TEST(StartUp, AMissingDocumentsFolderIsMadeWithItsSubfolders) {
  const std::string docs = zol::DocumentsFolder();
  const std::string saved = UserDocsDir;
  std::string fresh = docs + "fresh-docs/";
  setenv("ZOL_DOCUMENTS_DIR", fresh.c_str(), 1);
  SetApplicationFolders();
  EXPECT_TRUE(DirectoryExists(fresh + "ZOL/tables/"));
  EXPECT_TRUE(DirectoryExists(fresh + "ZOL/projects/"));
  setenv("ZOL_DOCUMENTS_DIR", docs.c_str(), 1);
  SetApplicationFolders();
  EXPECT_EQ(UserDocsDir, saved);
}

// Every class a stored project or layout names is found by its name, in any
// case, once the units have started.
TEST(StartUp, ClassesAProjectNamesAreRegistered) {
  for (const char* name : {"TModelform",
                           "TZOLcomp",
                           "TZOLLink",
                           "TZOLcompform",
                           "TProgressBox",
                           "TNumEdit",
                           "TNumFld",
                           "TNumGrid",
                           "TQZRegistry",
                           "TGasiocompform",
                           "TTurbcompform",
                           "TInlet",
                           "TCombustor",
                           "TComprform",
                           "TTurbin",
                           "TExhNozzleForm",
                           "TPresExhNozzleForm",
                           "TGenFuelCtrlForm",
                           "TFuelCtrlForm",
                           "TFormFlyCon",
                           "TCtrlForm",
                           "TManualCaseCtrlForm",
                           "TMonteCarloSeriesCaseCtrlForm",
                           "TAPIInterfaceCompForm",
                           "TIteroptions",
                           "TTransoptions",
                           "TMainFrm",
                           "TAboutBox"}) {
    EXPECT_NE(GetClass(name), nullptr) << name;
    EXPECT_NE(GetClass(LowerCase(name)), nullptr) << name;
  }
}

// The settings stores exist before the environment options read them, and
// outlive them on the way out (the options save into them).
TEST(StartUp, StartUpWindowsAreMadeInOrderAndFreedInShutDownOrder) {
  FreeEnvOptionsForm();
  CreateStartupWindows();
  ASSERT_NE(MainFrm, nullptr);
  ASSERT_NE(SettingsStoreHolder, nullptr);
  ASSERT_NE(EnvOptionsForm, nullptr);
  EXPECT_EQ(MainFrm->Owner(), Application);
  EXPECT_EQ(EnvOptionsForm->Owner(), Application);
  EXPECT_FALSE(MainFrm->Visible());
  EXPECT_NE(Reg, nullptr);
  // Made once: a second start-up keeps the windows.
  TMainFrm* main = MainFrm;
  CreateStartupWindows();
  EXPECT_EQ(MainFrm, main);

  FreeStartupWindows();
  EXPECT_EQ(MainFrm, nullptr);
  EXPECT_EQ(SettingsStoreHolder, nullptr);
  EXPECT_EQ(EnvOptionsForm, nullptr);
  EXPECT_EQ(Reg, nullptr);
  FreeStartupWindows(); // nothing left: nothing happens
}

// The graphs of the series table and of the governors' schedules are the
// last start-up windows made and the first freed, power turbine governor
// first; their classes are found by name.
TEST(StartUp, TableGraphWindowsComeLastAndGoFirst) {
  struct FreeOrder : TComponent {
    std::vector<std::string> Names;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      if (Operation == opRemove) Names.push_back(AComponent->Name());
      TComponent::Notification(AComponent, Operation);
    }
  } order;
  FreeEnvOptionsForm();
  CreateStartupWindows();
  ASSERT_NE(TransInputGraphForm, nullptr);
  ASSERT_NE(GovScheduleGraphForm, nullptr);
  ASSERT_NE(PTGovScheduleGraphForm, nullptr);
  std::vector<TComponent*> made;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    made.push_back(Application->Components(i));
  auto at = [&](TComponent* c) { return std::find(made.begin(), made.end(), c) - made.begin(); };
  EXPECT_LT(at(MainFrm), at(EnvOptionsForm));
  EXPECT_LT(at(EnvOptionsForm), at(TransInputGraphForm));
  EXPECT_LT(at(TransInputGraphForm), at(GovScheduleGraphForm));
  EXPECT_LT(at(GovScheduleGraphForm), at(PTGovScheduleGraphForm));
  EXPECT_LT(at(PTGovScheduleGraphForm), static_cast<long>(made.size()));
  for (TComponent* c : std::initializer_list<TComponent*>{TransInputGraphForm, GovScheduleGraphForm,
                                                          PTGovScheduleGraphForm, EnvOptionsForm})
    c->FreeNotification(&order);
  const std::string options = EnvOptionsForm->Name();
  FreeStartupWindows();
  EXPECT_EQ(order.Names, (std::vector<std::string>{"PTGovScheduleGraphForm", "GovScheduleGraphForm",
                                                   "TransInputGraphForm", options}));
  EXPECT_EQ(TransInputGraphForm, nullptr);
  EXPECT_EQ(GovScheduleGraphForm, nullptr);
  EXPECT_EQ(PTGovScheduleGraphForm, nullptr);
  for (const char* name :
       {"TNumGridGraphForm", "TScheduleGraphForm", "TTransInputGraphForm", "TGovScheduleGraphForm",
        "TPTGovScheduleGraphForm", "TNumGridGraphFrame", "TGovScheduleGraphFrame",
        "TPTGovScheduleGraphFrame", "TOperEnvGraphForm", "TOperEnvGraphFrame"})
    EXPECT_NE(GetClass(name), nullptr) << name;
}

TEST(AboutBox, TextsOfThisRelease) {
  TAboutBox box(nullptr);
  EXPECT_EQ(box.Caption(), "About ZOL API");
  EXPECT_EQ(box.ProductName->Caption(), "ZOL");
  EXPECT_EQ(box.FileVersion->Caption(), "12.0.0.10");
  EXPECT_EQ(box.ProductVersion->Caption(), "12.0");
  EXPECT_EQ(box.HelpContext(), 302000);
  EXPECT_EQ(box.ShowModal(), mrOk);
}

} // namespace
