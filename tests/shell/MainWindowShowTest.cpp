// The main window's start and end when a caller shows and closes it: the
// session file's name and first and last lines, the main layout kept
// between sessions, and reverting the sample projects.
#include <gtest/gtest.h>

#include <string>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/UserIDForm.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"

namespace {

struct TSessionOptions {
  bool Write, Unique, Alternative;
  const char* Expected; // "" no session file; "~" stands for the folder
};

} // namespace

TEST(MainWindowShow, TheSessionFileNameAndItsFirstAndLastLines) {
  TShellTestEnv env;
  zol::test::TempDir dir;
  zol::test::DialogScope dialogs;
  TEnvOptionsForm& e = *EnvOptionsForm;
  const bool w = e.UseWriteToSessionCheckBox->Checked(),
             u = e.UseUniqueSessionNameCheckBox->Checked(),
             a = e.UseAlternativeSessionDirCheckBox->Checked();
  const std::string alt = e.AlternativeSessionDirEdit->Text();
  e.AlternativeSessionDirEdit->SetText(dir.Path() + "alt");
  ForceDirectories(dir.Path() + "alt");
  const TDateTime now = EncodeDate(2026, 3, 4) + EncodeTime(9, 7, 0, 0);
  const TSessionOptions cases[] = {
      {false, false, false, ""},
      {true, false, false, "*ZOLsession.txt"},
      {true, true, false, "*ZOL_260304_0907.txt"},
      {true, true, true, "~alt/ZOL_260304_0907.txt"},
  };
  for (const TSessionOptions& c : cases) {
    SCOPED_TRACE(c.Expected);
    e.UseWriteToSessionCheckBox->SetChecked(c.Write);
    e.UseUniqueSessionNameCheckBox->SetChecked(c.Unique);
    e.UseAlternativeSessionDirCheckBox->SetChecked(c.Alternative);
    TMainFrm main(nullptr);
    main.StartSessionFile(now);
    std::string expected = c.Expected;
    if (!expected.empty() && expected[0] == '*') expected = UserAppDataDir + expected.substr(1);
    if (!expected.empty() && expected[0] == '~') expected = dir.Path() + expected.substr(1);
    EXPECT_EQ(main.SessionFileName, expected);
    if (expected.empty()) continue;
    main.FormClose();
    const std::string text = ReadFileBytes(expected);
    EXPECT_NE(text.find("ZOL (12.0.0.10) session started"), std::string::npos) << text;
    EXPECT_NE(text.find("ZOL session stopped"), std::string::npos) << text;
    EXPECT_LT(text.find("session started"), text.find("session stopped"));
    DeleteFile(expected);
  }
  e.UseWriteToSessionCheckBox->SetChecked(w);
  e.UseUniqueSessionNameCheckBox->SetChecked(u);
  e.UseAlternativeSessionDirCheckBox->SetChecked(a);
  e.AlternativeSessionDirEdit->SetText(alt);
}

TEST(MainWindowShow, TheMainLayoutIsKeptBetweenSessions) {
  TShellTestEnv env;
  zol::test::DialogScope dialogs;
  DeleteFile(TMainFrm::MainLayoutFileName());
  {
    TMainFrm main(nullptr);
    TDockPane* p = main.ZOLmainDockingManager->AddPane("Lib", "Library", true);
    main.ZOLmainDockingManager->ResizePane(p, 123, 45);
    main.FormClose();
  }
  ASSERT_TRUE(FileExists(TMainFrm::MainLayoutFileName()));
  EXPECT_EQ(ExtractFilePath(TMainFrm::MainLayoutFileName()), TModelform::LayoutFolder());
  TMainFrm again(nullptr);
  TDockPane* p = again.ZOLmainDockingManager->AddPane("Lib", "Library", true);
  EXPECT_EQ(again.FormShow({}, EncodeDate(2026, 3, 4)), nullptr);
  EXPECT_EQ(p->Width, 123);
  DeleteFile(TMainFrm::MainLayoutFileName());
}

TEST(MainWindowShow, RevertingTheSampleProjectsNeedsTheCopiesAndAConfirmation) {
  zol::test::TempDir dir;
  zol::test::DialogScope dialogs;
  const std::string appDir = AppDir, projectsDir = ProjectsDir;
  AppDir = dir.Path() + "app/";
  ProjectsDir = dir.Path() + "user/";
  TMainFrm main(nullptr);
  EXPECT_FALSE(main.RevertSampleProjectsActionExecute());
  EXPECT_TRUE(zol::test::AnyMessageContains("Could not locate the original model files!"));

  ForceDirectories(AppDir + "projects/Sample Maps");
  ForceDirectories(AppDir + "projects/Sample Projects");
  WriteFileBytes(AppDir + "projects/Sample Projects/a.mxl", "original");
  ForceDirectories(ProjectsDir + "Sample Projects");
  WriteFileBytes(ProjectsDir + "Sample Projects/a.mxl", "changed");
  WriteFileBytes(ProjectsDir + "Sample Projects/mine.mxl", "added");
  // Unanswered: Cancel, the user's files stay.
  EXPECT_FALSE(main.RevertSampleProjectsActionExecute());
  EXPECT_EQ(ReadFileBytes(ProjectsDir + "Sample Projects/a.mxl"), "changed");
  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(main.RevertSampleProjectsActionExecute());
  EXPECT_EQ(ReadFileBytes(ProjectsDir + "Sample Projects/a.mxl"), "original");
  EXPECT_FALSE(FileExists(ProjectsDir + "Sample Projects/mine.mxl"));
  EXPECT_TRUE(DirectoryExists(ProjectsDir + "Sample Maps"));
  AppDir = appDir;
  ProjectsDir = projectsDir;
}

TEST(MainWindowShow, TheUserDataAreConfirmedOnlyWhenBothAreGiven) {
  TShellTestEnv env;
  TEnvOptionsForm& e = *EnvOptionsForm;
  const std::string name = e.UserNamemaskEdit->Text(), id = e.UserIDmaskEdit->Text();
  struct TCase {
    const char *Name, *ID;
    int Answer;
    bool Result, Message;
  };
  const TCase cases[] = {
      {"Ann", "A12", mrOk, true, false},
      {"Ann", "A12", mrCancel, false, false},
      {"  ", "A12", mrOk, false, true}, // kept open, then cancelled
      {"Ann", "", mrOk, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "/" + c.ID);
    zol::test::DialogScope dialogs;
    e.UserNamemaskEdit->SetText("Old");
    e.UserIDmaskEdit->SetText("O1");
    zol::QueueModalAction([&](TCustomForm* F) {
      auto* u = dynamic_cast<TUserIDForm*>(F);
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->Caption(), "ZOL User ID ");
      EXPECT_EQ(u->UserNameEdit->Text(), "Old");
      u->UserNameEdit->SetText(c.Name);
      u->UserIDEdit->SetText(c.ID);
      F->SetModalResult(c.Answer);
    });
    TMainFrm main(nullptr);
    EXPECT_EQ(main.ConfirmUserIDDialog(), c.Result);
    EXPECT_EQ(zol::test::AnyMessageContains("Empty User Name or ID not allowed"), c.Message);
    EXPECT_EQ(e.UserNamemaskEdit->Text(), c.Result ? c.Name : "Old");
    if (c.Result) {
      EXPECT_EQ(Reg->ReadString("UserID", ""), c.ID);
    }
  }
  e.UserNamemaskEdit->SetText(name);
  e.UserIDmaskEdit->SetText(id);
}
