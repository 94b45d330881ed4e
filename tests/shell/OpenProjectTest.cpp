// Opening project files into model windows: the stored node focused, the
// failures with their messages, Cancel, and the version comparison; the
// project layer's opening without the main window, and the files from
// someone else that it refuses (no regular file, too large, too many
// elements, too many components in a configuration), each with one message
// and no model window left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>

#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/MessageEcho.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "shell/MainFrm.h"
#include "source/options/QZReg.h"
#include "source/model/ProgressBox.h"
#include "source/model/Project.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"

using namespace zol::test;
using projdoc_test::TPDGasCompForm;
using projdoc_test::TPDTestLibrary;

namespace {

using zol::test::MessageHook;

std::string SampleText() {
  return ReadFileBytes(DataFile("projects/TwoSpool.mxl"));
}

// Only the first occurrence of from is changed. If from is absent, the test fails with that text
// and s comes back unchanged, so a sample that has drifted cannot pass unnoticed. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  const size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// n elements Name, each inside the one before.
std::string Nested(const std::string& Name, int n) {
  // The IDs count from 0 at the outermost element, so Nested("Config", 2) puts Config1 inside
  // Config0 and the deepest ID is Name followed by n - 1.
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "<" + Name + " ID=\"" + Name + std::to_string(i) + "\">";
  for (int i = 0; i < n; ++i)
    s += "</" + Name + ">";
  return s;
}

// A project whose base configuration holds Base components and whose
// configuration "Wide" holds Wide more, named from From on.
std::string ProjectWith(int Base, int Wide, int From) {
  // The IDs run from first to first + n - 1, and n = 0 gives an empty Components element. A From
  // below Base makes names overlap: ProjectWith(2, 2, 1) holds C0 and C1 in the base and C1 and C2
  // in "Wide", three different names among four elements.
  auto comps = [](int n, int first) {
    std::string s = "<Components>";
    for (int i = first; i < first + n; ++i)
      s += "<TZOLcomp ID=\"C" + std::to_string(i) +
           "\" CompType=\"ctNoLink\" FormClassName=\"TPDNoteForm\"/>";
    return s + "</Components>";
  };
  return "<?xml version=\"1.0\"?><Project ID=\"p\"><BaseCfg ID=\"Base configuration\">" +
         comps(Base, 0) + "<Config ID=\"Wide\">" + comps(Wide, From) +
         "<Case ID=\"Point\" Mode=\"Design\"/></Config></BaseCfg></Project>";
}

// Fixture for openings through a real main window, with files kept in a temporary folder. Members
// are destroyed in reverse order of declaration, so moving one changes what is still alive while
// the windows close.
class OpenProjectTest : public ::testing::Test {
protected:
  // First, so that it goes last: the windows close their output databases
  // before the folder holding them is removed.
  zol::test::TempDir dir;
  // Declared before main, so it exists before the first window and outlasts the windows that main
  // owns.
  TPDTestLibrary library;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;

  // Returns the full path, so that a call can stand directly as the file argument of an opening.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    WriteFileBytes(dir.File(Name), Bytes);
    return dir.File(Name);
  }
  static std::string Focused(TModelform* m) {
    TXmlTreeNode* n = m->XmlTree()->FocusedNode;
    return n ? n->Element.AttributeByName("ID") : std::string("<none>");
  }
  // Gives -1 if the component is missing or its form has another class. The tests expect positive
  // efficiencies, so either case fails the comparison.
  static double Eta(TModelform* m, const std::string& Comp) {
    auto* f = dynamic_cast<TPDGasCompForm*>(m->FindZOLcompform(Comp));
    return f ? static_cast<double>(f->Eta->Value()) : -1;
  }
  // A model window of a new project, as the main window makes one.
  static std::unique_ptr<TModelform> NewModel() {
    // There is no owner, so the unique_ptr alone frees the window and ModelWindows() does not
    // count it. FormCreate is called by hand here, before the window is used.
    auto m = std::make_unique<TModelform>(nullptr);
    m->FormCreate(m.get());
    return m;
  }
  // Counts the model windows among the main window's components, visible or not. This finds a
  // window that a failed opening left behind, which a null result alone would not show.
  int ModelWindows() const {
    int n = 0;
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (dynamic_cast<TModelform*>(main->Components(i))) ++n;
    return n;
  }
};

} // namespace

TEST_F(OpenProjectTest, TheStoredNodeIsFocusedAndLoadedWithItsInheritedValues) {
  const std::string file = Write("TwoSpool.mxl", SampleText());
  TModelform* m = main->OpenProject(file, false, false);
  ASSERT_NE(m, nullptr);
  // The main window owns the model window and frees it with itself, so this test does not delete
  // it.
  EXPECT_EQ(m->Owner(), main.get());
  // The sample's stored path .1.4.4.3 leads to this case; the next tests redirect the path by
  // replacing that text.
  EXPECT_EQ(Focused(m), "Cruise");
  // Cruise sets the fan's efficiency; its configuration the fan's flow.
  EXPECT_DOUBLE_EQ(Eta(m, "Fan"), 0.8);
  EXPECT_DOUBLE_EQ(
      static_cast<double>(dynamic_cast<TPDGasCompForm*>(m->FindZOLcompform("Fan"))->Wdes->Value()),
      25);
  EXPECT_DOUBLE_EQ(Eta(m, "Core"), 0.88);
  EXPECT_EQ(m->ProjectFileName, file);
  // The caption shows the file name without its folder, while ProjectFileName keeps the whole
  // path.
  EXPECT_EQ(m->Caption(), "TwoSpool.mxl     -     HighFlow : Cruise");
  EXPECT_EQ(m->ProjectFileZOLversion, "12.0.0.0");
  EXPECT_FALSE(m->LoadingProject);
  EXPECT_TRUE(m->Enabled());
  EXPECT_FALSE(m->Visible());
  // Calling front() on an empty list would be undefined, but gtest evaluates the streamed part
  // only once the check has failed, and then there is a message.
  EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
}

// A form that refuses a stored value and then fails its own part tells both:
// the refusal is counted (a host's load fails on it) and named with its
// field and value, not lost behind the form's failure.
TEST_F(OpenProjectTest, ARefusedValueIsToldWhenTheFormsOwnPartFailsToRead) {
  // Must match the sample character for character, since Replaced() looks for it literally. It is
  // the fan's form as the focused case Cruise stores it, so what replaces it is read during the
  // opening.
  const std::string cruiseFan =
      "<CompForm><INumFld ID=\"Eta\" ClassName=\"TNumFld\"><Value>0.8</Value></INumFld></CompForm>";
  // An empty Value provokes the refusal and the Unreadable element provokes the failure. Each
  // appears alone and both together, so neither message can depend on the other.
  const struct {
    const char* name;
    std::string compForm;
    bool refused, failed;
  } cases[] = {
      {"refused and unreadable",
       "<CompForm><INumFld ID=\"Eta\" ClassName=\"TNumFld\"><Value/></INumFld><Unreadable/>"
       "</CompForm>",
       true, true},
      {"refused",
       "<CompForm><INumFld ID=\"Eta\" ClassName=\"TNumFld\"><Value/></INumFld></CompForm>", true,
       false},
      {"unreadable",
       "<CompForm><INumFld ID=\"Eta\" ClassName=\"TNumFld\"><Value>0.8</Value></INumFld>"
       "<Unreadable/></CompForm>",
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    // The counter runs on from case to case, so only its growth during this opening is compared.
    const uint64_t refusedBefore = zol::RefusedValueCount();
    TModelform* m = main->OpenProject(Write("p.mxl", Replaced(SampleText(), cruiseFan, c.compForm)),
                                      false, false);
    // Neither a refused value nor an unreadable part stops the opening: the window is still
    // returned.
    ASSERT_NE(m, nullptr);
    const std::string id = m->FindZOLcompform("Fan")->IDstr();
    const std::string refusal =
        "The field Eta of " + id + " holds \"\", which is refused: the field needs a number";
    const std::string unread = "Unreadable part of " + id;
    const std::string failure =
        "Error in CustomReadFromXML in\r\nFieldForm " + id + "\r\n" + unread;
    // The order matters: the refusal is told before the failure of the same form.
    std::vector<std::string> expected;
    if (c.refused) expected.push_back(refusal);
    if (c.failed) expected.push_back(failure);
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_EQ(zol::RefusedValueCount() - refusedBefore, c.refused ? 1u : 0u);
    // The window keeps the failed part for a host's load, which fails on it.
    using TUnread = std::vector<TModelform::TUnreadFormPart>;
    const TUnread expectedUnread = c.failed ? TUnread{{id, unread}} : TUnread();
    // A refused value alone leaves this list empty; only the form's own failure puts an entry in
    // it, with the component's ID and the message without its heading.
    EXPECT_EQ(m->UnreadFormParts, expectedUnread);
    delete m;
  }
}

TEST_F(OpenProjectTest, WithoutAUsableStoredNodeTheBaseConfigurationIsFocused) {
  const std::string sample = SampleText();
  // The whole element as the sample writes it. The first case removes it, while the others keep it
  // and change only the path inside.
  const std::string view =
      "<ProjectTreeView><ColWidths>321;80</ColWidths><LastNodeIndexPath>.1.4.4.3"
      "</LastNodeIndexPath></ProjectTreeView>";
  // The trailing "<" in the searched text ties the match to the end of the path. The last case
  // leaves the path element in place but empty.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no tree view", Replaced(sample, view, "")},
      {"path to no node", Replaced(sample, ".1.4.4.3<", ".1.4.4.9<")},
      {"path to no configuration", Replaced(sample, ".1.4.4.3<", ".1.3<")},
      {"no path text", Replaced(sample, ".1.4.4.3<", "<")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TModelform* m = main->OpenProject(Write("p.mxl", c.text), false, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Focused(m), BaseCfgName);
    // 0.85 is the base configuration's own efficiency; Cruise would give 0.8, so this shows that
    // the values were loaded from the base and not only the focus moved.
    EXPECT_DOUBLE_EQ(Eta(m, "Fan"), 0.85);
    EXPECT_NE(m->FindZOLcompform("Note"), nullptr);
    delete m;
  }
}

TEST_F(OpenProjectTest, AProjectNestedToTheBoundOpensAtItsDeepestNode) {
  // The base configuration and 63 configurations below it.
  std::string path = ".1.4.5";
  // .1.4.5 is Config0, inserted as the last child of the base configuration. Each further level is
  // the only child of its parent, index 0. With a bound of 64 the loop adds 62 steps and ends at
  // Config62, the 64th level counting the base.
  for (int i = 1; i < MaxCfgNesting - 1; ++i)
    path += ".0";
  // The chain goes in just before the closing tag, so the indexes of the existing children stay as
  // they were. The outer replacement then points the stored path at the deepest new node.
  const std::string text = Replaced(
      Replaced(SampleText(), "</BaseCfg>", Nested("Config", MaxCfgNesting - 1) + "</BaseCfg>"),
      ".1.4.4.3<", path + "<");
  TModelform* m = main->OpenProject(Write("deep.mxl", text), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Focused(m), "Config" + std::to_string(MaxCfgNesting - 2));
  // The base's value has to come down through all the empty configurations in between.
  EXPECT_DOUBLE_EQ(Eta(m, "Fan"), 0.85);
  EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
}

TEST_F(OpenProjectTest, TheDeclarationIsFoundInAnyLetterCaseBehindAByteOrderMark) {
  // Starts right behind the sample's own declaration, so each case below has exactly one
  // declaration, its own.
  const std::string body = SampleText().substr(SampleText().find("?>") + 2);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"lower case", "<?xml version=\"1.0\"?>" + body},
      {"upper case", "<?XML version=\"1.0\"?>\r\n" + body},
      {"UTF-8 mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TModelform* m = main->OpenProject(Write("p.mxl", c.text), false, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Focused(m), "Cruise");
    delete m;
  }
}

// The declaration is looked for on the first line only, in place: a project
// without line breaks is one long line.
TEST(ProjectDeclarationTest, OnlyTheFirstLineCountsInAnyCaseAndEncoding) {
  // Without a line break the search has to go through the whole text, both when the declaration
  // stands in front of it and when there is none.
  const std::string longLine = "<Project>" + std::string(100000, 'x') + "</Project>";
  // Puts the byte order mark first and widens each character with a zero byte, which is right for
  // ASCII only: "P" becomes 00 50 in big end order and 50 00 in little. The braces build the
  // string from single characters, so the zero byte is kept.
  const auto utf16 = [](const std::string& Text, bool Big) {
    std::string r = Big ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : Text)
      r += Big ? std::string{'\0', c} : std::string{c, '\0'};
    return r;
  };
  const struct {
    const char* name;
    std::string bytes;
    bool expected;
  } cases[] = {
      {"lower case", "<?xml version=\"1.0\"?><Project/>", true},
      {"mixed case", "<?Xml version=\"1.0\"?>", true},
      {"after other text", "  junk <?XML?>", true},
      {"one long line", "<?xml version=\"1.0\"?>" + longLine, true},
      {"a '?' before it", "??x?xml", true},
      {"UTF-8 mark", "\xEF\xBB\xBF<?xml?>", true},
      {"UTF-16 little end", utf16("<?xml?>\n<Project/>", false), true},
      {"UTF-16 big end", utf16("<?XML?>", true), true},
      {"on the second line", "<Project>\n<?xml?>", false},
      {"UTF-16 second line", utf16("<P>\n<?xml?>", false), false},
      {"cut short", "<?xm", false},
      {"no declaration", longLine, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasXmlDeclaration(c.bytes), c.expected);
  }
}

TEST_F(OpenProjectTest, FailuresLeaveNoWindowAndSayWhy) {
  // The Write() calls run while the table is built, so all the files exist before the first
  // opening. The depth of 30000 is far beyond both bounds, 64 for configurations and 256 for
  // elements.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      // Nested beyond any project: refused before anything walks the tree.
      {"configurations nested too deep",
       Write("deep.mxl",
             Replaced(SampleText(), "</BaseCfg>", Nested("Config", 30000) + "</BaseCfg>")),
       {"Configurations and cases are nested deeper than 64 levels:\r\nthe project cannot be "
        "opened"}},
      {"elements nested too deep",
       Write("deepel.mxl", Replaced(SampleText(), "<Notes>", "<Notes>" + Nested("p", 30000))),
       {"Elements are nested deeper than 256 levels:\r\nthe project cannot be opened"}},
      // Not passed on to the legacy reader: it is no model file either.
      {"broken document",
       Write("broken.mxl", "<?xml version=\"1.0\"?><Project><BaseCfg>"),
       {"Exception loading project from file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    EXPECT_EQ(main->OpenProject(c.file, true, true), nullptr);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(ModelWindows(), 0);
    // A failed opening has to give the main window back: left disabled, or with the progress box
    // still showing, it could not be used.
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(main->ProgressBox->Visible());
  }
}

// A file that is no project document goes to the legacy model reader; one
// that is no legacy model file either ends in the reader's message with an
// empty window (a host gets none: see the legacy reader's tests).
TEST_F(OpenProjectTest, NoProjectDocumentEndsInTheLegacyReadersMessageWithAnEmptyWindow) {
  // The reader's message ends with the full path, which each case appends.
  const std::string incomplete = "Cannot complete reading ZOL model\r\nfrom file ";
  // Only the missing file gives two messages, one from the project reader and one from the legacy
  // reader. The length 10 for the legacy bytes is the seven characters of "ZOL 7.0" and the three
  // control bytes.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> messages;
  } cases[] = {
      {"missing file",
       dir.File("gone.mxl"),
       {"Invalid XML project file", incomplete + dir.File("gone.mxl")}},
      {"no declaration",
       Write("nodecl.mxl", SampleText().substr(SampleText().find("?>") + 2)),
       {incomplete + dir.File("nodecl.mxl")}},
      {"legacy bytes",
       Write("old.mdl", std::string("ZOL 7.0\x01\x02\x03", 10)),
       {incomplete + dir.File("old.mdl")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    TModelform* m = main->OpenProject(c.file, true, true);
    ASSERT_NE(m, nullptr);
    // The result is a window here and not null, so this flag is what tells the caller that the
    // reading broke off.
    EXPECT_TRUE(main->LastLegacyReadIncomplete);
    EXPECT_TRUE(m->DiagramBlocks().empty());
    EXPECT_EQ(MessageTexts(), c.messages);
    // Exactly one, because the window of the case before was deleted at the end of its round.
    EXPECT_EQ(ModelWindows(), 1);
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(main->ProgressBox->Visible());
    delete m;
  }
}

TEST_F(OpenProjectTest, CancelAtAnyProgressStepLeavesNoWindowAndTheNextOpenStartsAfresh) {
  const std::string file = Write("TwoSpool.mxl", SampleText());
  // The n-th progress report sees Cancel: the steps of the document (2, 5,
  // 10) and then one per node of the chain read (base, configuration, case).
  for (int n : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(n);
    // Starts at zero for each n. The sample gives three document steps and three nodes, so n = 4
    // cancels at the base configuration and n = 6 at the case, the last report.
    int reports = 0;
    {
      // The hook lives only inside these braces, so the checks after them and the final opening
      // run without it. It presses Cancel from within the n-th report, while the opening is still
      // under way.
      MessageHook cancel([&] {
        if (++reports == n) zol::ClickControl(main->ProgressBox->CancelBtn);
      });
      EXPECT_EQ(main->OpenProject(file, false, true), nullptr);
    }
    EXPECT_EQ(ModelWindows(), 0);
    // Cancelling is not a failure, so nothing is told.
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_FALSE(main->ProgressBox->Visible());
    EXPECT_TRUE(main->Enabled());
  }
  // The same progress box served the cancelled openings; a Cancel still set in it would end this
  // one too.
  TModelform* m = main->OpenProject(file, false, true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Focused(m), "Cruise");
}

TEST_F(OpenProjectTest, ARootMarkedEncryptedWithoutCipherTextOpensAsPlain) {
  const std::string text =
      Replaced(SampleText(), "<Project ID=\"twospool\">", "<Project ID=\"encrypted\">");
  TModelform* m = main->OpenProject(Write("p.mxl", text), false, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Focused(m), "Cruise");
  // The ID alone must not bring up any dialog, so the whole log has to be empty.
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(OpenProjectTest, ANewProjectHasAnEmptyBaseConfigurationFocused) {
  TModelform* m = main->NewProject();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ProjectFileName, "Untitled");
  TXmlNode root = m->ProjectXmlDoc.Root();
  EXPECT_EQ(root.Name(), "Project");
  EXPECT_EQ(root.Nodes(0).Name(), "Options");
  EXPECT_EQ(root.ReadString("ZOLversion"), ZOL_VERSION_STRING);
  EXPECT_EQ(Focused(m), BaseCfgName);
  EXPECT_TRUE(m->DiagramBlocks().empty());
}

TEST(VersionCompareTest, PartsCompareAsNumbersAndMissingPartsAreZero) {
  const struct {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"ZOL 9.0.0.0", "ZOL 11.0.0.0", -1},
      {"ZOL 11.0.0.0", "ZOL 9.0.0.0", 1},
      {"ZOL 7.0", "7.0", 0},
      {"ZOL 7.0", "ZOL 7.0.0.0", 0},
      {"ZOL 10.2", "ZOL 10.1.5", 1},
      {"12.0.0.1", "12.0.0.0", 1},
      {"12.0.0.0", "12.0.0.10", -1},
      {"12", "12.0.0.1", -1},
      {"ZOL 12.6.1.0", "ZOL 12.6.1.0", 0},
      // A fifth part is beyond the four a version has.
      {"1.2.3.4.9", "1.2.3.4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(TMainFrm::VersionCompare(c.a, c.b), c.expected);
  }
  // A part that is no number throws and is not taken as zero.
  EXPECT_THROW(TMainFrm::VersionCompare("ZOL 7.x", "ZOL 7.0"), EConvertError);
}

TEST_F(OpenProjectTest, TheSessionFileRecordsNewProjectsAndSaves) {
  // Set before NewProject(), so that its "File new" event goes to the test's own folder.
  main->SessionFileName = dir.File("session.txt");
  TModelform* m = main->NewProject();
  ASSERT_NE(m, nullptr);
  // Answers the file dialog of the save below, as the new project has no file yet.
  zol::QueueFileName(dir.File("S.mxl"));
  ASSERT_TRUE(m->SaveProject(false));
  const std::string text = ReadFileBytes(main->SessionFileName);
  EXPECT_NE(text.find(" - File new \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" - Project saved " + dir.File("S.mxl") + "\r\n"), std::string::npos) << text;
  // "dd-mm-yyyy hh:mm:ss, user - event"
  EXPECT_EQ(text[2], '-');
  EXPECT_EQ(text[5], '-');
  // The date fills positions 0 to 9 and the time 11 to 18, which puts the space at 10 and the
  // comma at 19.
  EXPECT_EQ(text.substr(10, 1), " ");
  EXPECT_EQ(text.substr(19, 2), ", ");

  // The folder does not exist; the failure ends in a dialog and not in an exception.
  main->WriteEventToSessionFile(dir.File("no/such/folder/s.txt"), "x");
  EXPECT_EQ(zol::LastDialogText(), "Could not create session file.");
}

TEST_F(OpenProjectTest, ANewProjectMustHaveItsMarkingsWhenTheyAreEnforced) {
  TSettingsStoreHolder stores;
  CreateEnvOptionsForm(nullptr);
  EnvOptionsForm->EnfSecMarkSettingCheckBox->SetChecked(true);
  // Headless, OK stays disabled without markings: the window goes.
  EXPECT_EQ(main->NewProject(), nullptr);
  EXPECT_EQ(ModelWindows(), 0);

  // Queued beforehand because NewProject() returns only after the options dialog has closed. An
  // ASSERT that fails in here leaves just this function, not the test.
  zol::QueueModalAction([](TCustomForm* Form) {
    auto* opts = dynamic_cast<TProjectOptions*>(Form);
    ASSERT_NE(opts, nullptr);
    EXPECT_EQ(opts->PageControl->ActivePage(), opts->SecurityTab);
    EXPECT_FALSE(opts->OKbtn->Enabled());
    zol::TypeText(opts->SecClassifComboBoxFld, "SECRET");
    zol::TypeText(opts->SecCaveatComboBoxFld, "EYES ONLY");
    // Classification and caveat are not enough: OK opens up only with the codeword as well.
    EXPECT_FALSE(opts->OKbtn->Enabled());
    zol::TypeText(opts->SecCodewordComboBoxFld, "BLUE");
    EXPECT_TRUE(opts->OKbtn->Enabled());
    zol::ClickControl(opts->OKbtn);
  });
  TModelform* m = main->NewProject();
  // Freed before the assertion below, which would leave the test on failure and let the global
  // options form live on into later tests.
  FreeEnvOptionsForm();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->DoEnforceSecureMarkings);
  EXPECT_EQ(m->Caption(), "Untitled    SECRET EYES ONLY BLUE");
  // The marking has to be in the document as well as in the caption, stored under the ID of its
  // input field.
  EXPECT_EQ(m->ProjectXmlDoc.Root()
                .FindNode("Options")
                .NodeByAttribute("INumFld", "ID", "SecCodewordComboBoxFld")
                .ReadString("Text"),
            "BLUE");
  // Setting the caption again puts a dash between the name and the markings, which the caption
  // straight after NewProject() does not have.
  m->SetModelFormCaption(m->ProjectFileName);
  EXPECT_EQ(m->Caption(), "Untitled     -     SECRET EYES ONLY BLUE");
}

TEST_F(OpenProjectTest, AProjectOpensIntoAModelWindowWithoutTheMainWindow) {
  const std::string file = Write("TwoSpool.mxl", SampleText());
  // The fixture's main window exists but takes no part: this window has no owner and the project
  // layer is called directly.
  auto m = NewModel();
  EXPECT_EQ(OpenProjectDocument(*m, file), poOpened);
  EXPECT_EQ(Focused(m.get()), "Cruise");
  auto* fan = dynamic_cast<TPDGasCompForm*>(m->FindZOLcompform("Fan"));
  ASSERT_NE(fan, nullptr);
  // The case's own value over its configuration's over the base's.
  EXPECT_DOUBLE_EQ(static_cast<double>(fan->Eta->Value()), 0.8);
  EXPECT_DOUBLE_EQ(static_cast<double>(fan->Wdes->Value()), 25);
  EXPECT_EQ(m->ProjectFileName, file);
  EXPECT_EQ(m->ProjectFileZOLversion, "12.0.0.0");
  EXPECT_FALSE(m->LoadingProject);
  EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();

  // A box that was cancelled ends the opening at its first step.
  TProgressBox box(nullptr);
  // Stands for a Cancel pressed before the opening starts.
  box.ExitLoop = true;
  auto c = NewModel();
  EXPECT_EQ(OpenProjectDocument(*c, file, &box), poCancelled);
  // The loading state has to be cleared on the way out of a cancelled opening too.
  EXPECT_FALSE(c->LoadingProject);

  // Not a project document: left to the legacy reader, without a message.
  auto l = NewModel();
  EXPECT_EQ(OpenProjectDocument(*l, Write("old.mdl", "ZOL 7.0\x01\x02")), poNoDocument);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(OpenProjectTest, FilesBeyondTheBoundsAreRefusedWithOneMessage) {
  const int bound = static_cast<int>(MaxComponentsPerCfg);
  const std::string boundText = std::to_string(MaxComponentsPerCfg);
  namespace fs = std::filesystem;
  fs::create_directory(dir.File("folder"));
  // Must succeed, or the pipe case below would only test a missing file.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // Sparse: the size is announced, no bytes are written.
  { std::ofstream(dir.File("huge.mxl")) << "<?xml version=\"1.0\"?>"; }
  // One byte over the bound, the smallest size that is refused. The declaration written before it
  // makes the file look like a project, so the size is the reason for the refusal.
  fs::resize_file(dir.File("huge.mxl"), MaxProjectFileBytes + 1);
  std::string elements = "<?xml version=\"1.0\"?><Project>";
  // The Project element counts as well, so this makes one element more than the bound.
  for (size_t i = 0; i < MaxProjectElements; ++i)
    elements += "<a/>";
  elements += "</Project>";

  auto refusal = [](const std::string& File, const std::string& Reason) {
    return "Cannot open \"" + File + "\": " + Reason;
  };
  // The inherited case needs an even bound: with 1000 it makes 500 + 501 = 1001 different names,
  // one too many, while with 7 it would make 3 + 4 = 7, still within it.
  const struct {
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {"device", "/dev/zero", refusal("/dev/zero", "it is not a regular file.")},
      {"folder", dir.File("folder"), refusal(dir.File("folder"), "it is not a regular file.")},
      // Reading would wait for a writer forever.
      {"pipe", dir.File("pipe"), refusal(dir.File("pipe"), "it is not a regular file.")},
      {"too large", dir.File("huge.mxl"),
       refusal(dir.File("huge.mxl"), "the file is larger than 256 MB.")},
      {"too many elements", Write("elements.mxl", elements),
       refusal(dir.File("elements.mxl"), "the project has more than 1000000 elements.")},
      {"too many components", Write("flat.mxl", ProjectWith(bound + 1, 0, 0)),
       refusal(dir.File("flat.mxl"),
               "the base configuration asks for more than " + boundText + " components.")},
      // Those of the configuration and those it inherits are built together.
      {"too many inherited", Write("chain.mxl", ProjectWith(bound / 2, bound / 2 + 1, bound / 2)),
       refusal(dir.File("chain.mxl"),
               "the configuration \"Wide\" asks for more than " + boundText + " components.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    EXPECT_EQ(main->OpenProject(c.file, false, true), nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(ModelWindows(), 0);
    EXPECT_TRUE(main->Enabled());
    EXPECT_FALSE(main->ProgressBox->Visible());

    // Each file is opened a second time through the project layer alone, and the log is cleared so
    // that exactly one message is expected again.
    zol::ClearDialogLog();
    auto m = NewModel();
    EXPECT_EQ(OpenProjectDocument(*m, c.file), poFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    // The refusal comes before any component is built into the window.
    EXPECT_TRUE(m->DiagramBlocks().empty());
  }
}

TEST(ProjectBoundsTest, ComponentsAreCountedOncePerNameAlongTheChain) {
  const int bound = static_cast<int>(MaxComponentsPerCfg);
  // With a bound of 1000, "overlapping" has C0 to C699 in the base and C650 to C1049 in "Wide".
  // Neither list is too long alone, but together they hold 1050 names. "Same names" has 2000
  // elements but only 1000 names and passes.
  const struct {
    const char* name;
    int base, wide, from;
    bool refused;
  } cases[] = {
      {"at the bound", bound, 0, 0, false},
      // A configuration that changes its parent's components builds no more.
      {"same names", bound, bound, 0, false},
      {"overlapping", bound * 7 / 10, bound * 4 / 10, bound * 65 / 100, true},
      {"one more", bound, 1, bound, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    doc.ReadFromString(ProjectWith(c.base, c.wide, c.from));
    // An empty text means no refusal.
    EXPECT_EQ(!ProjectDocumentRefusal("p.mxl", doc.Root()).empty(), c.refused);
  }
  // Nested deeper than any tree shows, checked without recursion.
  std::string deep = "<?xml version=\"1.0\"?><Project><BaseCfg>";
  for (int i = 0; i < 100000; ++i)
    deep += "<Case>";
  deep += "<Components><TZOLcomp ID=\"A\"/></Components>";
  for (int i = 0; i < 100000; ++i)
    deep += "</Case>";
  deep += "</BaseCfg></Project>";
  TXmlDocument doc;
  doc.ReadFromString(deep);
  // This check counts components only, and there is just one, so the depth gives no refusal here,
  // although OpenProject() does refuse configurations nested beyond 64 levels.
  EXPECT_EQ(ProjectDocumentRefusal("p.mxl", doc.Root()), "");
}

TEST(ProjectBoundsTest, ElementsAreCountedByTheirStartTags) {
  const std::string head = "<?xml version=\"1.0\"?><!-- note --><P>";
  std::string text = head;
  // P is the first element, so counting from 1 brings the total exactly to the bound. The
  // declaration, the comment and the end tags must not count, or the first check below would fail.
  for (size_t i = 1; i < MaxProjectElements; ++i)
    text += "<a></a>";
  EXPECT_EQ(ProjectTextRefusal("p.mxl", text + "</P>"), "");
  // One more element, this time an empty tag, goes over the bound.
  EXPECT_NE(ProjectTextRefusal("p.mxl", text + "<a/></P>"), "");
}
