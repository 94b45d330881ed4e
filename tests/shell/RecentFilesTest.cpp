// The main window's recent-files list: recording, compacting, the reopen
// submenu and reopening through it, which openings and saves record a
// project and which do not, and when an update check is due.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

using namespace zol::test;

namespace {

// Drives a main window against the ten values File_0 to File_9 in the settings store and compares
// what each operation leaves there. Tests fill the list with Store or by opening and saving
// projects, then read it back with List, which tells an empty value from an absent one. The store
// and the options form are shared, so SetUp and TearDown clear the values and TearDown restores
// the option a test may switch. The update-check test at the end needs no window and feeds fixed
// dates to static functions.
class RecentFiles : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the settings store and the
  // options form exist before the main window is made and outlast it.
  TShellTestEnv env;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;
  bool removeInvalid = false;

  void SetUp() override {
    ASSERT_TRUE(Reg && EnvOptionsForm && EnvOptionsForm->RemoveInvalidFilesCheckFld);
    for (int i = 0; i < 10; ++i)
      Reg->DeleteValue("File_" + IntToStr(i));
    removeInvalid = EnvOptionsForm->RemoveInvalidFilesCheckFld->Checked();
  }
  void TearDown() override {
    EnvOptionsForm->RemoveInvalidFilesCheckFld->SetChecked(removeInvalid);
    for (int i = 0; i < 10; ++i)
      Reg->DeleteValue("File_" + IntToStr(i));
  }
  // Fills from position 0 and leaves the positions after the last name as they are, which after
  // SetUp means absent. An empty name is written as an empty value.
  static void Store(const std::vector<std::string>& Names) {
    for (size_t i = 0; i < Names.size(); ++i)
      Reg->WriteString("File_" + IntToStr(static_cast<int>(i)), Names[i]);
  }
  // The stored list; "-" marks a position without a value.
  static std::vector<std::string> List() {
    std::vector<std::string> out;
    for (int i = 0; i < 10; ++i) {
      // ReadString with an empty default gives the same result for an empty value and an absent
      // one, so ValueExists is asked first.
      const std::string k = "File_" + IntToStr(i);
      out.push_back(Reg->ValueExists(k) ? Reg->ReadString(k, "") : "-");
    }
    return out;
  }
  // Works on a copy in the temporary folder, so opening and saving never touch the example itself.
  // The full path returned is also the form in which the list holds it.
  std::string Sample(const std::string& Name) {
    WriteFileBytes(dir.File(Name), ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    return dir.File(Name);
  }
};

} // namespace

TEST_F(RecentFiles, RecordingMovesAListedFileToTheTopAndANewOnePushesTheLastOut) {
  Store({"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"});
  // "F4" matches the stored "f4" without regard to case, and the new spelling is kept. Only f0 to
  // f3 move down, into positions 1 to 4; f5 to f9 stay and nothing is lost.
  main->UpdateClosedFilesRegistryList("F4", "File_");
  EXPECT_EQ(List(),
            (std::vector<std::string>{"F4", "f0", "f1", "f2", "f3", "f5", "f6", "f7", "f8", "f9"}));
  // No entry matches, so all ten move down one position: f8 ends in the last one and f9 drops out.
  main->UpdateClosedFilesRegistryList("new", "File_");
  EXPECT_EQ(List(), (std::vector<std::string>{"new", "F4", "f0", "f1", "f2", "f3", "f5", "f6", "f7",
                                              "f8"}));
  // The file at the top stays alone there.
  main->UpdateClosedFilesRegistryList("new", "File_");
  EXPECT_EQ(List()[0], "new");
  EXPECT_EQ(List()[1], "F4");
}

TEST_F(RecentFiles, CompactingDropsMissingFilesKeepsEmptySlotsAndDeletesTheRest) {
  const std::string there = dir.File("there.mxl");
  WriteFileBytes(there, "x");
  Store({dir.File("gone.mxl"), there, "", "a", "b", "c", "d", "e", "f", "g"});
  main->RemoveInvalidFilesFromRegistryLists("File_");
  // The existing file moves from position 1 to 0 and the empty value from 2 to 1. Positions 2 to 9
  // must be deleted, not blanked, hence "-".
  EXPECT_EQ(List(), (std::vector<std::string>{there, "", "-", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST_F(RecentFiles, TheReopenMenuDoublesAmpersandsAndReopensUnderTheTrueName) {
  const std::string amp = Sample("R&D.mxl");
  const std::string missing = dir.File("missing.mxl");
  Store({amp, "", missing});
  // With the option off the missing file stays in the list, so the menu has to show it as a
  // disabled item.
  EnvOptionsForm->RemoveInvalidFilesCheckFld->SetChecked(false);
  TMenuItem* sub = main->mfReOpenModelTBSubmenuItem;
  main->UpdateReopenmenu(sub, nullptr, "File_");
  // Three positions give two items because the empty one is skipped. Captions and shortcuts keep
  // the list position, so the second item is numbered 2, not 1.
  ASSERT_EQ(sub->Count(), 2);
  // A single ampersand in a caption marks the access key, so one that belongs to the path has to
  // be doubled to be shown.
  EXPECT_EQ(sub->Items(0)->Caption(),
            "&0 " + StringReplace(amp, "&", "&&", TReplaceFlags{rfReplaceAll}));
  EXPECT_TRUE(sub->Items(0)->Enabled());
  EXPECT_EQ(sub->Items(0)->ShortCut(), ShortCut('0', TShiftState{ssCtrl}));
  EXPECT_EQ(sub->Items(1)->Caption(), "&2 " + missing);
  EXPECT_FALSE(sub->Items(1)->Enabled());
  // Another submenu takes Shift+Ctrl.
  TMenuItem other(nullptr);
  main->UpdateReopenmenu(&other, nullptr, "File_");
  EXPECT_EQ(other.Items(1)->ShortCut(), ShortCut('2', TShiftState{ssShift, ssCtrl}));

  std::vector<std::string> session;
  main->SessionFileName = dir.File("session.txt");
  TModelform* m = main->ReopenFileClick(sub->Items(0));
  ASSERT_NE(m, nullptr);
  // The caption holds "R&&D.mxl"; opening the path taken from it as it stands would look for a
  // file that does not exist.
  EXPECT_EQ(m->ProjectFileName, amp);
  // The missing file: its message, nothing opened.
  EXPECT_EQ(main->ReopenFileClick(sub->Items(1)), nullptr);
  EXPECT_TRUE(AnyMessageContains("Cannot find model file " + missing));
  const std::string audit = ReadFileBytes(dir.File("session.txt"));
  EXPECT_NE(audit.find("Reopen file " + amp), std::string::npos);
  EXPECT_NE(audit.find("Reopen file not found"), std::string::npos);
  // Compacting before the menu is built when the option is on.
  EnvOptionsForm->RemoveInvalidFilesCheckFld->SetChecked(true);
  // The missing file goes from position 2 and its value is deleted. The empty position 1 stays but
  // gets no item, which leaves one.
  main->UpdateReopenmenu(sub, nullptr, "File_");
  ASSERT_EQ(sub->Count(), 1);
  EXPECT_EQ(List()[1], "");
  EXPECT_EQ(List()[2], "-");
}

TEST_F(RecentFiles, TheMainWindowsOpeningsRecordAProjectAndALibraryOpeningDoesNot) {
  const std::string a = Sample("a.mxl"), bc = Sample("b c.mxl");
  // Called directly, OpenProject writes no value; the dialog and the command line below record
  // what they open.
  ASSERT_NE(main->OpenProject(a, false, false), nullptr);
  EXPECT_EQ(List()[0], "-");

  // The name answers one dialog only. The last call of this test finds nothing queued, which
  // counts as Cancel.
  zol::QueueFileName(a);
  ASSERT_NE(main->OpenProjectDialog(), nullptr);
  EXPECT_EQ(List()[0], a);
  // Two parameters that spell one path with a blank; another extension
  // opens nothing.
  EXPECT_EQ(main->OpenCommandLineProject({bc + ".txt"}), nullptr);
  ASSERT_NE(main->OpenCommandLineProject({dir.Path() + "b", "c.mxl"}), nullptr);
  // Recording writes every position it moves down, empty ones too.
  EXPECT_EQ(List(), (std::vector<std::string>{bc, a, "", "", "", "", "", "", "", ""}));
  // The reopen submenu follows the list.
  EXPECT_EQ(main->mfReOpenModelTBSubmenuItem->Count(), 2);
  // Cancel opens nothing.
  EXPECT_EQ(main->OpenProjectDialog(), nullptr);
}

TEST_F(RecentFiles, SavingUnderANewNameRecordsIt) {
  // Opening this way records nothing, so the first position stays absent until a save writes it.
  TModelform* m = main->OpenProject(Sample("a.mxl"), false, false);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->SaveProject(false));
  EXPECT_EQ(List()[0], "-") << "a save under the same name records nothing";
  zol::QueueFileName(dir.File("renamed.mxl"));
  ASSERT_TRUE(m->SaveProject(true));
  EXPECT_EQ(List()[0], dir.File("renamed.mxl"));
}

TEST(UpdateCheck, WeekAndMonthNumbersAndWhenACheckIsDue) {
  struct TWeek {
    int y, m, d, week;
  };
  // 1 January 2026 is a Thursday (weekday 5), 2027 a Friday (6), 2023 a
  // Sunday (1): (days since 1 January + weekday - 1) div 7, less one when
  // not zero.
  const TWeek weeks[] = {
      {2026, 1, 1, 0},  {2026, 1, 3, 0},    {2026, 1, 4, 0}, {2026, 1, 11, 1},
      {2026, 3, 1, 8},  {2026, 12, 31, 51}, {2027, 1, 1, 0}, {2027, 1, 3, 0},
      {2027, 1, 10, 1}, {2023, 1, 1, 0},    {2023, 1, 8, 0}, {2023, 1, 15, 1},
  };
  // Worked for 1 March 2026: 59 days since 1 January, plus 5 - 1, is 63; div 7 gives 9, less one
  // is 8.
  for (const TWeek& w : weeks) {
    SCOPED_TRACE(IntToStr(w.y) + "-" + IntToStr(w.m) + "-" + IntToStr(w.d));
    EXPECT_EQ(TMainFrm::WeekOfYearNumber(EncodeDate(w.y, w.m, w.d)), w.week);
    EXPECT_EQ(TMainFrm::MonthOfDate(EncodeDate(w.y, w.m, w.d)), w.m);
  }
  struct TDue {
    int freq;
    TDateTime today, last;
    bool due;
  };
  // Frequency 0 is due even on the same day, 1 goes by week, 2 by calendar month, and -1 is not
  // due even after ten years. The year has to count as well: 30 December 2027 and 31 December 2026
  // both have week number 51, yet the check is due. Months are not elapsed days: 1 to 31 March is
  // not due, 31 March to 1 April is.
  const TDue dues[] = {
      {0, EncodeDate(2026, 5, 5), EncodeDate(2026, 5, 5), true},
      {1, EncodeDate(2026, 3, 4), EncodeDate(2026, 3, 2), false},   // same week
      {1, EncodeDate(2026, 3, 9), EncodeDate(2026, 3, 4), true},    // next week
      {1, EncodeDate(2027, 1, 12), EncodeDate(2026, 12, 28), true}, // across the year
      {1, EncodeDate(2027, 12, 30), EncodeDate(2026, 12, 31), true},
      {2, EncodeDate(2026, 3, 31), EncodeDate(2026, 3, 1), false},
      {2, EncodeDate(2026, 4, 1), EncodeDate(2026, 3, 31), true},
      {2, EncodeDate(2027, 1, 2), EncodeDate(2026, 12, 1), true}, // across the year
      {-1, EncodeDate(2030, 1, 1), EncodeDate(2020, 1, 1), false},
  };
  for (const TDue& d : dues) {
    SCOPED_TRACE(IntToStr(d.freq) + " " + FloatToStr(d.today));
    EXPECT_EQ(TMainFrm::UpdateCheckDue(d.freq, d.today, d.last), d.due);
  }
}
