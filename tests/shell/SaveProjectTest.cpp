// Saving projects: the file chosen (Untitled, named, save-as), the
// overwrite question, the bookkeeping elements, the output database beside
// the file, the change status, and closing a changed window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/options/GenOptions.h"
#include "shell/MainFrm.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "source/output/zolodmod.h"

using projdoc_test::TPDGasCompForm;
using projdoc_test::TPDTestLibrary;

namespace {

// Saves and closes projects in a main window without a person: queued file names and answers are
// taken by the dialogs as they come up, so they must be queued before the call that raises them.
// Open copies a sample project into the temporary folder, opens it and lets Audit collect the
// window's session lines. The tests then compare three traces of a save: the files on disk, the
// dialog log and the last session line. The log keeps growing within a test, so it is cleared
// where only the next step's dialogs matter.
class SaveProjectTest : public ::testing::Test {
protected:
  // First, so that it goes last: the windows close their output databases
  // before the folder holding them is removed.
  zol::test::TempDir dir;
  // Declared before the main window, so it is in place before a project is opened and goes only
  // after the windows have gone.
  TPDTestLibrary library;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  zol::test::DialogScope dialogs;
  std::vector<std::string> session;

  // Writes the sample afresh on each call, so a second Open of the same name starts from the
  // original content again. A failed opening is reported here and returned as null; ASSERT_NE
  // cannot be used in a function that returns a value.
  TModelform* Open(const std::string& Name) {
    WriteFileBytes(dir.File(Name), ReadFileBytes(zol::test::DataFile("projects/TwoSpool.mxl")));
    TModelform* m = main->OpenProject(dir.File(Name), false, false);
    EXPECT_NE(m, nullptr);
    if (m) Audit(m);
    return m;
  }
  // Hooked up after the window exists, so lines it sent while opening are not collected. All
  // windows of a test share one list, and its last entry is the latest line from any of them.
  void Audit(TModelform* m) {
    m->OnSessionFileLine = [this](const std::string& Line) { session.push_back(Line); };
  }
  static TPDGasCompForm* Fan(TModelform* m) {
    return dynamic_cast<TPDGasCompForm*>(m->FindZOLcompform("Fan"));
  }
  // Counts the model windows the main window still owns, so a closed window drops out only once it
  // has been destroyed.
  int ModelWindows() const {
    int n = 0;
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (dynamic_cast<TModelform*>(main->Components(i))) ++n;
    return n;
  }
};

} // namespace

TEST_F(SaveProjectTest, AnUntitledProjectAsksForANameAndRefusesUntitled) {
  TModelform* m = main->NewProject();
  ASSERT_NE(m, nullptr);
  Audit(m);
  // No name given: nothing written.
  EXPECT_FALSE(m->SaveProject(false));
  EXPECT_EQ(session.back(), "Saving project aborted Untitled");
  EXPECT_EQ(m->ProjectFileName, "Untitled");

  zol::ClearDialogLog();
  // The names are taken in this order. The first is refused for its base name although it has an
  // extension, and the dialog comes up again; the second has no extension and becomes Engine.mxl.
  zol::QueueFileName(dir.File("Untitled.xml"));
  zol::QueueFileName(dir.File("Engine"));
  EXPECT_TRUE(m->SaveProject(false));
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Must use other name than Untitled"});
  // The log also holds the refusal message, so the file dialogs are counted by kind: one for each
  // queued name.
  int fileDialogs = 0;
  for (const auto& r : zol::DialogLog())
    if (r.Kind == zol::dkSaveFile) {
      ++fileDialogs;
      EXPECT_EQ(r.Text, "Save ZOL project to a file");
    }
  EXPECT_EQ(fileDialogs, 2);
  EXPECT_FALSE(FileExists(dir.File("Untitled.xml")));
  const std::string file = dir.File("Engine.mxl");
  ASSERT_TRUE(FileExists(file));
  EXPECT_EQ(m->ProjectFileName, file);
  EXPECT_EQ(m->Caption(), "Engine.mxl");
  EXPECT_FALSE(m->ProjectModified);
  EXPECT_TRUE(m->AutoSave);
  EXPECT_EQ(session.back(), "Project saved " + file);
  // The output database is kept beside the file.
  EXPECT_TRUE(FileExists(dir.File("Engine.fdb")));

  // Read back through a separate document, so the checks see what reached the disk and not the
  // window's own state.
  TXmlDocument doc;
  doc.LoadFromFile(file);
  TXmlNode root = doc.Root();
  EXPECT_EQ(root.AttributeByName("ID"), "Engine");
  EXPECT_EQ(root.ReadString("ZOLversion"), ZOL_VERSION_STRING);
  EXPECT_EQ(root.ReadString("LayoutStyle"), "Default");
  EXPECT_FALSE(root.ReadString("WriteDateTime").empty());
  EXPECT_TRUE(BaseCfgXmlNode(root));
  // The stored path leads to the base configuration, the node a reopened project is to return to.
  EXPECT_EQ(root.FindNode("ProjectTreeView/LastNodeIndexPath").Value(),
            XmlNodeIndexPath(BaseCfgXmlNode(root)));
}

TEST_F(SaveProjectTest, ANamedProjectIsSavedUnderItsNameAndReloadsTheSame) {
  TModelform* m = Open("TwoSpool.mxl");
  ASSERT_NE(m, nullptr);
  Fan(m)->Eta->SetValue(0.77);
  m->Modified = true;
  EXPECT_TRUE(m->SaveProject(false));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  for (const auto& r : zol::DialogLog())
    EXPECT_NE(r.Kind, zol::dkSaveFile);

  // Opened in a second window while the first is still there, so the values can only come from the
  // file. Eta shows the change was written, Wdes that an untouched value came through, and the
  // focus returns to the case.
  TModelform* again = main->OpenProject(dir.File("TwoSpool.mxl"), false, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->XmlTree()->FocusedNode->Element.AttributeByName("ID"), "Cruise");
  EXPECT_DOUBLE_EQ(static_cast<double>(Fan(again)->Eta->Value()), 0.77);
  EXPECT_DOUBLE_EQ(static_cast<double>(Fan(again)->Wdes->Value()), 25);
}

TEST_F(SaveProjectTest, AnotherFileUnderTheDefaultExtensionIsNotOverwrittenUnasked) {
  // A project opened as .xml is saved as .mxl, so the target is not the file it came from and may
  // belong to somebody else.
  TModelform* m = Open("Engine.xml");
  ASSERT_NE(m, nullptr);
  const std::string other = dir.File("Engine.mxl");
  WriteFileBytes(other, "someone else's file");

  // Headless: No, then the save dialog without an answer ends the save.
  EXPECT_FALSE(m->SaveProject(false));
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"File \"Engine.mxl\" exists!\r\nOverwrite?"});
  EXPECT_EQ(ReadFileBytes(other), "someone else's file");
  // The line names the .xml file: an aborted save leaves the project name as it was.
  EXPECT_EQ(session.back(), "Saving project aborted " + dir.File("Engine.xml"));

  // Cancel ends the save at once; No asks for a name.
  zol::ClearDialogLog();
  zol::QueueDialogAnswer(mrCancel);
  EXPECT_FALSE(m->SaveProject(false));
  for (const auto& r : zol::DialogLog())
    EXPECT_NE(r.Kind, zol::dkSaveFile);

  zol::QueueDialogAnswer(mrNo);
  // The answer No is used first, by the overwrite question; this name then answers the save dialog
  // that No leads to.
  zol::QueueFileName(dir.File("Engine2.mxl"));
  EXPECT_TRUE(m->SaveProject(false));
  EXPECT_TRUE(FileExists(dir.File("Engine2.mxl")));
  EXPECT_EQ(ReadFileBytes(other), "someone else's file");

  // Yes writes over it.
  TModelform* m2 = Open("Second.xml");
  // Written after the project was opened, so that the save finds its target taken.
  WriteFileBytes(dir.File("Second.mxl"), "old");
  zol::QueueDialogAnswer(mrYes);
  EXPECT_TRUE(m2->SaveProject(false));
  EXPECT_NE(ReadFileBytes(dir.File("Second.mxl")), "old");
  EXPECT_EQ(m2->ProjectFileName, dir.File("Second.mxl"));
}

TEST_F(SaveProjectTest, SaveAsCopiesTheOutputDatabaseAndKeepsTheFocusedNode) {
  TModelform* m = Open("TwoSpool.mxl");
  ASSERT_NE(m, nullptr);
  // A first save puts a database beside the project, so that saving under another name has one to
  // copy.
  ASSERT_TRUE(m->SaveProject(false));
  ASSERT_TRUE(FileExists(dir.File("TwoSpool.fdb"))) << m->Dmod->DatabaseMessage();

  zol::QueueFileName(dir.File("Copy.mxl"));
  EXPECT_TRUE(m->SaveProject(true));
  EXPECT_EQ(m->ProjectFileName, dir.File("Copy.mxl"));
  EXPECT_TRUE(FileExists(dir.File("Copy.fdb")));
  EXPECT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(m->XmlTree()->FocusedNode->Element.AttributeByName("ID"), "Cruise");
  EXPECT_TRUE(FileExists(dir.File("TwoSpool.mxl")));

  // Save-as onto an existing file asks; No shows the dialog again.
  WriteFileBytes(dir.File("Taken.mxl"), "taken");
  // Dialog, question, dialog: Taken.mxl exists and is declined, so the second dialog takes
  // Free.mxl.
  zol::QueueFileName(dir.File("Taken.mxl"));
  zol::QueueDialogAnswer(mrNo);
  zol::QueueFileName(dir.File("Free.mxl"));
  EXPECT_TRUE(m->SaveProject(true));
  EXPECT_EQ(ReadFileBytes(dir.File("Taken.mxl")), "taken");
  EXPECT_EQ(m->ProjectFileName, dir.File("Free.mxl"));
  EXPECT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
}

TEST_F(SaveProjectTest, SaveAsOverAnotherProjectReplacesItsDatabase) {
  TModelform* m = Open("TwoSpool.mxl");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->SaveProject(false));
  ASSERT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
  // A table of the focused case, with a point in it.
  m->Dmod->CreateCaseTable("T112_CRUISE");
  // One row lets the count below tell copied data from a table that was merely created again.
  m->Dmod->ZOL_FDConnection.ExecSQL("INSERT INTO T112_CRUISE (POINTTYPE) VALUES (1)");

  // Another project, whose database another store holds open.
  WriteFileBytes(dir.File("Taken.mxl"), "taken");
  TOutputDataModule other;
  ASSERT_TRUE(other.OpenOrCreateProjectDbase(dir.File("Taken.mxl")));
  // This table marks the old database: if its content survived the save, THEIRS would show up in
  // the table lists below.
  other.CreateCaseTable("THEIRS");

  zol::ClearDialogLog();
  zol::QueueFileName(dir.File("Taken.mxl"));
  zol::QueueDialogAnswer(mrYes);
  EXPECT_TRUE(m->SaveProject(true));
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"File \"Taken.mxl\" exists!\r\nOverwrite?"});
  ASSERT_TRUE(m->Dmod->Connected()) << m->Dmod->DatabaseMessage();
  // Being connected does not tell to which file, so the path is compared too.
  EXPECT_EQ(m->Dmod->ZOL_FDConnection.Database, dir.File("Taken.fdb"));
  // The whole list is compared: the case table has come across and THEIRS is gone.
  EXPECT_EQ(m->Dmod->ZOL_FDConnection.GetTableNames(), std::vector<std::string>{"T112_CRUISE"});
  EXPECT_EQ(m->Dmod->ZOL_FDConnection.ExecSQLScalar("SELECT COUNT(*) FROM T112_CRUISE"),
            TDBValue(int64_t{1}));
  // The other store let go of the file during the copy and has it back.
  ASSERT_TRUE(other.Connected());
  EXPECT_EQ(other.ZOL_FDConnection.GetTableNames(), std::vector<std::string>{"T112_CRUISE"});
  // The process number is part of the temporary name, so this looks for a leftover of this very
  // run.
  EXPECT_FALSE(FileExists(dir.File("Taken.fdb.tmp" + std::to_string(::getpid()))));
}

TEST_F(SaveProjectTest, ChangeStatusTexts) {
  TModelform* m = main->NewProject();
  ASSERT_NE(m, nullptr);
  // The rows run in this order on one window and lean on each other. The "Unchanged" row expects
  // "Version changed" because clearing the status leaves the second panel as the row before set
  // it. A version change marks the project as changed but not the model data, so Modified is false
  // there.
  const struct {
    bool changed;
    TModelform::TChangetype type;
    const char *panel0, *panel1;
    bool modified;
  } cases[] = {
      {true, TModelform::ctInput, "Changed", "Input changed", true},
      {true, TModelform::ctOptions, "Changed", "Options changed", true},
      {true, TModelform::ctVersion, "Changed", "Version changed", false},
      {false, TModelform::ctInput, "Unchanged", "Version changed", false},
      {true, TModelform::ctModel, "Changed", "Not initialized", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel1);
    // Set again for each row, so that the drop to cmNone on a model change shows, and so that the
    // other rows prove they leave the mode alone.
    m->CalcMode = cmDesign;
    m->SetChangeStatus(c.changed, c.type);
    EXPECT_EQ(m->StatusBar->Panels(0)->Text, c.panel0);
    EXPECT_EQ(m->StatusBar->Panels(1)->Text, c.panel1);
    EXPECT_EQ(m->Modified, c.modified);
    EXPECT_EQ(m->ProjectModified, c.changed);
    EXPECT_EQ(m->CalcMode, c.type == TModelform::ctModel && c.changed ? cmNone : cmDesign);
  }
}

TEST_F(SaveProjectTest, ClosingAChangedWindowAsksToSave) {
  const struct {
    const char* name;
    int answer; // mrNone: the headless answer
    bool noDialogsOption;
    bool closed, saved;
  } cases[] = {
      {"No closes without saving", mrNo, false, true, false},
      {"Cancel keeps the window", mrCancel, false, false, false},
      {"headless: the window stays", mrNone, false, false, false},
      {"option: no question, no save", mrNone, true, true, false},
      // Last: the database engine, once its last attachment closed, unloads
      // its plugin a while later, which the leak checker at exit trips over.
      {"Yes saves and closes", mrYes, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    TModelform* m = Open("Close.mxl");
    ASSERT_NE(m, nullptr);
    // Read after opening, so a difference found later comes from the save and not from the
    // opening.
    const std::string before = ReadFileBytes(dir.File("Close.mxl"));
    Fan(m)->Eta->SetValue(0.66);
    m->Modified = true;
    m->ProjectModified = true;
    m->GenOptions->NoMdlSaveDlgCheckFld->SetChecked(c.noDialogsOption);
    // With mrNone nothing is queued and the question gets its headless answer, which keeps the
    // window open.
    if (c.answer != mrNone) zol::QueueDialogAnswer(c.answer);
    m->Close();
    // Messages are handled before the windows are counted, so that a release put off until then
    // has taken place.
    Application->ProcessMessages();
    EXPECT_EQ(ModelWindows(), c.closed ? 0 : 1);
    const auto texts = zol::test::MessageTexts();
    EXPECT_EQ(texts.empty(), c.noDialogsOption);
    // With the option on there is no message at all, and back() on an empty list is undefined.
    if (!c.noDialogsOption) {
      EXPECT_EQ(texts.back(), "Save changes to " + dir.File("Close.mxl") + "?");
    }
    EXPECT_EQ(ReadFileBytes(dir.File("Close.mxl")) != before, c.saved);
    // A closed window may be destroyed by now, so only the session lines and the file are looked
    // at, not m.
    if (c.closed) {
      EXPECT_EQ(session.back(), "File close " + dir.File("Close.mxl"));
    }
    // A window that stayed open is removed here, otherwise the next round would count it as well.
    if (!c.closed) delete m;
  }
}

TEST_F(SaveProjectTest, AfterTheFirstSaveAChangedNodeIsStoredWithoutAQuestion) {
  TModelform* m = Open("Auto.mxl");
  ASSERT_NE(m, nullptr);
  // With both options off a changed node is not stored silently, so the question before the first
  // save can be seen.
  m->ProjectOptions->AutoCfgSaveCheckFld->SetChecked(false);
  m->ProjectOptions->AutoCaseSaveCheckFld->SetChecked(false);
  m->ApplyProjectTreeOptions();
  auto node = [&](const std::string& ID) {
    for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == ID) return n;
    // Both returns of the lambda must have the same type for it to be deduced, hence the cast of
    // the null pointer.
    return static_cast<TXmlTreeNode*>(nullptr);
  };
  Fan(m)->Eta->SetValue(0.71);
  m->Modified = true;
  // Not saved yet: asked, and the headless answer keeps the focus.
  EXPECT_FALSE(m->FocusXmlTreeNode(node("Takeoff")));
  EXPECT_EQ(zol::test::MessageTexts().back(), "Save Case \"Cruise\" changes?");

  ASSERT_TRUE(m->SaveProject(false));
  zol::ClearDialogLog();
  // Differs from the 0.71 already in the saved project, so finding 0.72 after going to Takeoff and
  // back proves that leaving Cruise stored it.
  Fan(m)->Eta->SetValue(0.72);
  m->Modified = true;
  EXPECT_TRUE(m->FocusXmlTreeNode(node("Takeoff")));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  EXPECT_TRUE(m->FocusXmlTreeNode(node("Cruise")));
  EXPECT_DOUBLE_EQ(static_cast<double>(Fan(m)->Eta->Value()), 0.72);
}

TEST_F(SaveProjectTest, AModelFileIsSavedAsAProjectUnderTheDefaultExtension) {
  TModelform* m = main->NewProject();
  ASSERT_NE(m, nullptr);
  // Only the name is set and no such file exists. The save must swap the extension without a
  // dialog and write nothing under the old name.
  m->ProjectFileName = dir.File("Old.MDL");
  EXPECT_TRUE(m->SaveProject(false));
  for (const auto& r : zol::DialogLog())
    EXPECT_NE(r.Kind, zol::dkSaveFile);
  EXPECT_TRUE(FileExists(dir.File("Old.mxl")));
  EXPECT_FALSE(FileExists(dir.File("Old.MDL")));
  EXPECT_EQ(m->ProjectFileName, dir.File("Old.mxl"));
  EXPECT_EQ(m->Caption(), "Old.mxl");
}

TEST_F(SaveProjectTest, AWindowWithAnOpenComponentFormDoesNotClose) {
  TModelform* m = Open("Busy.mxl");
  ASSERT_NE(m, nullptr);
  // Showing the form is enough to block the close; the project is unchanged, so the only message
  // is the one about the open window.
  Fan(m)->Show();
  m->Close();
  Application->ProcessMessages();
  EXPECT_EQ(ModelWindows(), 1);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Fan window is still open,\r\nClose this window first."});
  Fan(m)->Hide();
  m->Close(); // unchanged: no question
  Application->ProcessMessages();
  EXPECT_EQ(ModelWindows(), 0);
}

TEST_F(SaveProjectTest, AFailedWriteLeavesThePreviousFileAndPassesTheErrorOn) {
  TModelform* m = Open("Kept.mxl");
  ASSERT_NE(m, nullptr);
  const std::string before = ReadFileBytes(dir.File("Kept.mxl"));
  Fan(m)->Eta->SetValue(0.5);
  m->Modified = true;
  // Protected only after the project was opened and its content read, so that the save alone meets
  // the protection.
  zol::test::WriteProtectedFile guard(dir.File("Kept.mxl"));
  // Where the protection has no effect the save would succeed, and the checks below would say
  // nothing about a failed write.
  if (!guard.Binds()) GTEST_SKIP() << "the file cannot be protected here";
  // A write error reaches the caller as an exception, unlike a save the user ends, which returns
  // false. The session line must be written and the window left enabled on this path too.
  EXPECT_THROW(m->SaveProject(false), Exception);
  EXPECT_EQ(ReadFileBytes(dir.File("Kept.mxl")), before);
  EXPECT_EQ(session.back(), "Saving project aborted " + dir.File("Kept.mxl"));
  EXPECT_TRUE(m->Enabled());
}
