// The update check with the server's files given by the test: a newer, an
// older and an unreadable version file, failing fetches of either file, and
// the check the main window schedules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/UpdateCheck.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

using namespace zol::test;

namespace {

// Both texts are compared whole, line break included, so a failing case shows by its message which
// of the two fetches broke off.
const std::string NoServer = "Unable to connect to the ZOL server\r\nto check for a newer version!";
const std::string NoNotes =
    "Unable to connect to the ZOL server\r\nto check for the latest release notes!";

// Serves the given texts; an absent text fails that fetch.
struct TServer {
  std::string Version, Notes;
  bool HasVersion = true, HasNotes = true;
  // Paths are stored before a fetch can fail, so failed fetches are listed too, and an empty list
  // proves that nothing was requested.
  std::vector<std::string> Asked;
  TServer() {
    // UpdateFetcher outlives this object and the handler holds its address, so the server must
    // stay where it was made until its destructor takes the handler out. A second server made
    // meanwhile would replace the first one's handler.
    UpdateFetcher = [this](const std::string& Path, const std::string& LocalFile) {
      Asked.push_back(Path);
      const bool isVersion = Path == "/update/version.xml";
      // A failing fetch returns before the write, so it leaves no local file. A path other than
      // the version file's counts as the notes.
      if (isVersion ? !HasVersion : !HasNotes) return false;
      WriteFileBytes(LocalFile, isVersion ? Version : Notes);
      return true;
    };
  }
  // Sets no handler rather than the former one, so later tests start without this server's
  // answers.
  ~TServer() { UpdateFetcher = nullptr; }
};

} // namespace

TEST(UpdateCheck, AnswersByTheVersionFileAndFailsWithItsConnectionMessage) {
  struct TCase {
    const char* Name;
    std::string Version;
    bool HasVersion, HasNotes;
    int32_t Answer;
    bool Download;
    std::string Message;
  };
  const TCase cases[] = {
      {"newer", "<Versions Version=\"12.0.1.0\"/>", true, true, 1, true, ""},
      {"same", "<Versions Version=\"12.0.0.10\"/>", true, true, 0, false, ""},
      {"older", "<Versions Version=\"11.9\"/>", true, true, 0, false, ""},
      {"numbers, not text", "<Versions Version=\"12.0.0.9\"/>", true, true, 0, false, ""},
      {"no version", "<Versions/>", true, true, 0, false, ""},
      {"damaged", "<Versions", true, true, 0, false, ""},
      {"no version file", "", false, true, -1, false, NoServer},
      {"no release notes", "<Versions Version=\"13.0\"/>", true, false, -1, true, NoNotes},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DialogScope dialogs;
    TServer server;
    server.Version = c.Version;
    server.Notes = "What is new";
    server.HasVersion = c.HasVersion;
    server.HasNotes = c.HasNotes;
    TUpdateCheckForm form(nullptr);
    EXPECT_EQ(form.NewVersionAvailable(), c.Answer);
    EXPECT_EQ(form.DownloadBtn->Enabled(), c.Download);
    if (c.Message.empty()) {
      EXPECT_TRUE(MessageTexts().empty());
      EXPECT_EQ(form.RelNotesMemo->Text(), "What is new");
      EXPECT_EQ(form.CurrentVersionLabel->Caption(), "12.0.0.10");
    } else {
      // The whole list is compared, so a failed version fetch must not add the message about the
      // notes.
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.Message});
    }
    // No file is left behind in the download folder.
    const std::string folder = zol::AppDataFolder() + "MRQ/ZOL/temp/";
    // This holds for the failing cases too: without release notes, the version file has already
    // been written when the second fetch fails.
    EXPECT_FALSE(FileExists(folder + "version.xml"));
    EXPECT_FALSE(FileExists(folder + "relnotes.txt"));
  }
}

TEST(UpdateCheck, WithoutAServerTheCheckFailsAndShowsNoDialog) {
  DialogScope dialogs;
  EXPECT_EQ(RunUpdateCheck(), -1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{NoServer});
  for (const auto& r : zol::DialogLog())
    EXPECT_NE(r.Kind, zol::dkForm);
}

TEST(UpdateCheck, TheScheduledCheckRunsWhenDueAndStoresItsTime) {
  TShellTestEnv env;
  ASSERT_TRUE(Reg && EnvOptionsForm && EnvOptionsForm->CheckForUpdateCheckFld &&
              EnvOptionsForm->UpdateFreqRadioGroup);
  // These settings belong to a form shared with other tests. The checks after this point are
  // EXPECTs, so a failed one still reaches the lines that restore them.
  const bool check = EnvOptionsForm->CheckForUpdateCheckFld->Checked();
  const int freq = EnvOptionsForm->UpdateFreqRadioGroup->ItemIndex();
  DialogScope dialogs;
  TServer server;
  server.Version = "<Versions Version=\"99.0\"/>";
  TMainFrm main(nullptr);
  // Without a stored time the first call below counts as a first start.
  Reg->DeleteValue("UpdateTimeStamp");

  EnvOptionsForm->CheckForUpdateCheckFld->SetChecked(true);
  EnvOptionsForm->UpdateFreqRadioGroup->SetItemIndex(1); // weekly
  // A TDateTime counts days, so monday + 3 is the Thursday and monday + 7 the next Monday, when
  // the weekly check is due.
  const TDateTime monday = EncodeDate(2026, 3, 2);
  // A first start stores the time; the same week checks nothing.
  EXPECT_EQ(main.ScheduledUpdateCheck(monday), -2);
  EXPECT_DOUBLE_EQ(Reg->ReadDateTime("UpdateTimeStamp", 0), monday);
  EXPECT_EQ(main.ScheduledUpdateCheck(monday + 3), -2);
  EXPECT_TRUE(server.Asked.empty());
  // The next week checks, shows the dialog for the newer version and
  // stores the time.
  EXPECT_EQ(main.ScheduledUpdateCheck(monday + 7), 1);
  EXPECT_DOUBLE_EQ(Reg->ReadDateTime("UpdateTimeStamp", 0), monday + 7);
  bool shown = false;
  for (const auto& r : zol::DialogLog())
    shown = shown || r.Kind == zol::dkForm;
  EXPECT_TRUE(shown);
  // Switched off: nothing.
  EnvOptionsForm->CheckForUpdateCheckFld->SetChecked(false);
  // Seventy days are far beyond the weekly period, so just the switch can hold this check back.
  EXPECT_EQ(main.ScheduledUpdateCheck(monday + 70), -2);

  EnvOptionsForm->CheckForUpdateCheckFld->SetChecked(check);
  EnvOptionsForm->UpdateFreqRadioGroup->SetItemIndex(freq);
  Reg->DeleteValue("UpdateTimeStamp");
}
