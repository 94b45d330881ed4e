// The main window's start and end when a caller shows and closes it: the
// session file's name and first and last lines, the main layout kept
// between sessions, and reverting the sample projects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Application.h"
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

// Drives main windows through their start and end methods without calling Show on them, then
// checks what is left behind in files, stored settings, docking panes and the dialog log. Options
// come from the one EnvOptionsForm, and stored values go through Reg, so tests that change options
// put the old ones back at the end. Dialog answers and modal actions are queued before the call
// that opens the dialog, because that call returns only when the dialog is done. Several tests
// build a new window for each case, so nothing kept in a window carries over to the next.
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
  // The hour and minute have one digit each, so the name shows zero padding: 4 March 2026, 9:07
  // becomes ZOL_260304_0907.txt.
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
    // A leading "*" stands for UserAppDataDir. The marker is cut off and the rest is joined
    // without a separator, so both folder strings have to end in a slash.
    if (!expected.empty() && expected[0] == '*') expected = UserAppDataDir + expected.substr(1);
    if (!expected.empty() && expected[0] == '~') expected = dir.Path() + expected.substr(1);
    EXPECT_EQ(main.SessionFileName, expected);
    // With writing switched off the name stays empty, so there is no file to close or read.
    if (expected.empty()) continue;
    main.FormClose();
    const std::string text = ReadFileBytes(expected);
    EXPECT_NE(text.find("ZOL (12.0.0.10) session started"), std::string::npos) << text;
    EXPECT_NE(text.find("ZOL session stopped"), std::string::npos) << text;
    // Both texts were found above, so this compares real positions: the start line has to come
    // before the stop line.
    EXPECT_LT(text.find("session started"), text.find("session stopped"));
    // Two of the three names lie under UserAppDataDir and not in this test's own folder, so they
    // are removed here.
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
  // A layout left from earlier would let the file check below pass even if FormClose wrote
  // nothing.
  DeleteFile(TMainFrm::MainLayoutFileName());
  {
    // This window is destroyed at the end of the block, so the second one can learn the width of
    // 123 only from the layout file.
    TMainFrm main(nullptr);
    TDockPane* p = main.ZOLmainDockingManager->AddPane("Lib", "Library", true);
    main.ZOLmainDockingManager->ResizePane(p, 123, 45);
    main.FormClose();
  }
  ASSERT_TRUE(FileExists(TMainFrm::MainLayoutFileName()));
  EXPECT_EQ(ExtractFilePath(TMainFrm::MainLayoutFileName()), TModelform::LayoutFolder());
  TMainFrm again(nullptr);
  // The pane is added before FormShow, so that it exists when the kept layout is applied to it.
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
  // Neither folder of copies exists yet, so the revert stops with a message and returns false.
  EXPECT_FALSE(main.RevertSampleProjectsActionExecute());
  EXPECT_TRUE(zol::test::AnyMessageContains("Could not locate the original model files!"));

  ForceDirectories(AppDir + "projects/Sample Maps");
  ForceDirectories(AppDir + "projects/Sample Projects");
  WriteFileBytes(AppDir + "projects/Sample Projects/a.mxl", "original");
  ForceDirectories(ProjectsDir + "Sample Projects");
  WriteFileBytes(ProjectsDir + "Sample Projects/a.mxl", "changed");
  // This file has no counterpart among the copies. Its absence after the revert shows that the
  // folder is replaced, not merged.
  WriteFileBytes(ProjectsDir + "Sample Projects/mine.mxl", "added");
  // Unanswered: Cancel, the user's files stay.
  EXPECT_FALSE(main.RevertSampleProjectsActionExecute());
  EXPECT_EQ(ReadFileBytes(ProjectsDir + "Sample Projects/a.mxl"), "changed");
  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(main.RevertSampleProjectsActionExecute());
  EXPECT_EQ(ReadFileBytes(ProjectsDir + "Sample Projects/a.mxl"), "original");
  EXPECT_FALSE(FileExists(ProjectsDir + "Sample Projects/mine.mxl"));
  // The user's side had no such folder before, so the revert must have created it.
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
  // A name of two spaces counts as empty, just like an ID of no characters. Either one blocks the
  // confirmation even when the answer is OK.
  const TCase cases[] = {
      {"Ann", "A12", mrOk, true, false},
      {"Ann", "A12", mrCancel, false, false},
      {"  ", "A12", mrOk, false, true}, // kept open, then cancelled
      {"Ann", "", mrOk, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + "/" + c.ID);
    zol::test::DialogScope dialogs;
    // These values prefill the dialog, and the name must still be "Old" after a refused or
    // cancelled case.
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
    // The stored ID is compared only after success, since the first case leaves "A12" stored for
    // the cases that follow.
    if (c.Result) {
      EXPECT_EQ(Reg->ReadString("UserID", ""), c.ID);
    }
  }
  e.UserNamemaskEdit->SetText(name);
  e.UserIDmaskEdit->SetText(id);
}

TEST(MainWindowShow, TheOpenDialogStartsWhereTheSettingsSay) {
  TShellTestEnv env;
  zol::test::DialogScope dialogs;
  TCheckFld* useLast = EnvOptionsForm->UseLastMdlPath;
  const bool wasUseLast = useLast->Checked();
  const std::string file0 = Reg->ReadString("File_0", ""),
                    stdPath = Reg->ReadString("StdModelPath", "");
  struct TCase {
    bool UseLast;
    const char *File0, *StdPath;       // "" not stored
    const char *Folder, *StdPathAfter; // "*" the sample projects
  };
  // With UseLast set, the folder of File_0 wins and is also stored: "/p/last/a.mxl" gives
  // "/p/last/" in both places. Without a last file the sample projects are used, even though
  // "/p/std/" is stored. With UseLast off, only StdModelPath counts, and an empty one is not
  // filled in.
  const TCase cases[] = {
      {true, "/p/last/a.mxl", "/p/std/", "/p/last/", "/p/last/"},
      {true, "", "/p/std/", "*", "/p/std/"},
      {false, "/p/last/a.mxl", "/p/std/", "/p/std/", "/p/std/"},
      {false, "/p/last/a.mxl", "", "*", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File0) + " " + c.StdPath + (c.UseLast ? " last" : ""));
    useLast->SetChecked(c.UseLast);
    // Both values are deleted first, so that "" in a row means a missing value and not one left by
    // the previous row.
    Reg->DeleteValue("File_0");
    Reg->DeleteValue("StdModelPath");
    if (*c.File0) Reg->WriteString("File_0", c.File0);
    if (*c.StdPath) Reg->WriteString("StdModelPath", c.StdPath);
    TMainFrm main(nullptr);
    main.FormShow({}, EncodeDate(2026, 3, 4));
    const auto expand = [](const std::string& s) { return s == "*" ? DefaultModelDir : s; };
    EXPECT_EQ(main.OpenDialogInitialDir, expand(c.Folder));
    EXPECT_EQ(Reg->ReadString("StdModelPath", ""), c.StdPathAfter);
  }
  useLast->SetChecked(wasUseLast);
  Reg->DeleteValue("File_0");
  Reg->DeleteValue("StdModelPath");
  if (!file0.empty()) Reg->WriteString("File_0", file0);
  if (!stdPath.empty()) Reg->WriteString("StdModelPath", stdPath);
}

TEST(MainWindowShow, WithoutAKeptMainLayoutTheStandardOneApplies) {
  TShellTestEnv env;
  zol::test::DialogScope dialogs;
  DeleteFile(TMainFrm::MainLayoutFileName());
  TMainFrm main(nullptr);
  // The pane starts hidden and the window at top 40 with other sizes, so each check below can pass
  // only if the standard layout was applied.
  TDockPane* p = main.ZOLmainDockingManager->AddPane("Lib", "Library", false);
  main.SetBounds(5, 40, 900, 300);
  main.FormShow({}, EncodeDate(2026, 3, 4));
  EXPECT_TRUE(p->Visible);
  EXPECT_EQ(main.Top(), 0);
  EXPECT_EQ(main.Width(), main.CreateWidth);
  EXPECT_EQ(main.Height(), main.CreateHeight);
}

TEST(MainWindowShow, ClosingAsksEveryModelWindowAndStaysOpenWhileOneKeepsItsChanges) {
  TShellTestEnv env;
  zol::test::TempDir dir;
  zol::test::DialogScope dialogs;
  WriteFileBytes(dir.File("turbojet.mxl"),
                 ReadFileBytes(zol::test::DataFile("../../examples/turbojet.mxl")));
  TMainFrm main(nullptr);
  TModelform* changed = main.OpenProject(dir.File("turbojet.mxl"), false, false);
  TModelform* clean = main.OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_TRUE(changed && clean);
  changed->SetChangeStatus(true, TModelform::ctInput);
  clean->SetChangeStatus(false, TModelform::ctModel);
  // Compares addresses only and never reads through the pointer, because the window asked about
  // may already be destroyed.
  auto owned = [&main](TModelform* m) {
    for (int i = 0; i < main.ComponentCount(); ++i)
      if (main.Components(i) == m) return true;
    return false;
  };
  // Built while the window still exists; its ProjectFileName cannot be read once closing has
  // destroyed it.
  const std::string question = "Save changes to " + changed->ProjectFileName + "?";

  // Unanswered, the question keeps the changes: the changed window and the
  // application stay, although the window asked last agreed.
  zol::ClearDialogLog();
  // A refusal does not undo what was already agreed: the unchanged window is gone although the
  // call returns false.
  EXPECT_FALSE(main.CloseQuery());
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{question});
  EXPECT_TRUE(owned(changed));
  EXPECT_FALSE(owned(clean));

  // "No": the window closes without a second question.
  zol::ClearDialogLog();
  zol::QueueDialogAnswer(mrNo);
  EXPECT_TRUE(main.CloseQuery());
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{question});
  EXPECT_FALSE(owned(changed));
  Application->ProcessMessages();
}
