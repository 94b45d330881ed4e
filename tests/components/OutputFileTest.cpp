// The output-file component: separators, header kinds and unit placement,
// lines at output times only, failed lines, no file in a check run, file
// errors by name, and the file reopened for appending after a host step;
// which files a run may replace (its own, by the record kept in the
// project) and which it leaves alone, pipes and devices opened without
// blocking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/components/OutputFileUnit.h"
#include "source/engine/CalcContext.h"
#include "platform/XmlDoc.h"
#include "source/options/TransOptions.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

class OutputFile : public ::testing::Test {
protected:
  DialogScope dialogs;
  TempDir dir;
  TCtrlTestModel m;
  TOutputFileForm* of = m.AddForm<TOutputFileForm>("OF", {});

  void SetUp() override {
    of->ModelPath = dir.Path();
    SetValues({{"A", 1.5}, {"B", -2}});
  }
  // The output array holds these entries (unit "[bar]" for A, "k N" for B).
  void SetValues(std::initializer_list<std::pair<const char*, double>> Values) {
    TOutputParameterArray& a = m.Model->OutputParameterArray;
    a.ClearOutputDataArrays();
    a.CalcMode = cmSteadyState;
    for (const auto& [name, v] : Values)
      a.AddToOutputDataArrays(nullptr, name, v, "0.000",
                              std::string(name) == "A" ? "[bar]" : "k N");
  }
  // Grid rows {custom name, output name, unit}.
  void SetRows(std::initializer_list<std::vector<const char*>> Rows) {
    TNumGrid* g = of->OutputGrid;
    g->SetRowCount(g->FixedRows() + static_cast<int32_t>(Rows.size()));
    int32_t r = g->FixedRows();
    for (const auto& row : Rows) {
      const int32_t cols[] = {ofcCustomName, ofcParameter, ofcUnit};
      for (size_t c = 0; c < row.size(); ++c)
        g->SetCells(cols[c], r, row[c]);
      ++r;
    }
  }
  // A converged point at model time t.
  bool Point(TCalcMode Mode, double t) {
    m.Model->TransTime = t;
    return of->CalcNewStateStart(Mode) && of->CalcAdditionalOutputEnd(Mode, true);
  }
  bool Run(TCalcMode Mode, const std::vector<double>& Times) {
    bool ok = of->CalcStart(Mode);
    for (double t : Times)
      ok = Point(Mode, t) && ok;
    return of->CalcFinish(Mode) && of->CalcFinally(Mode) && ok;
  }
  std::string Output() { return ReadFileBytes(dir.File("output.txt")); }
};

TEST_F(OutputFile, TheSeparatorFieldGivesTheTextBetweenColumns) {
  struct Case {
    const char* Field;
    const char* Expected;
  };
  const Case cases[] = {
      {"#59", "A;B\r\n1.5;-2"},  {",", "A,B\r\n1.5,-2"},    {"", "A\tB\r\n1.5\t-2"},
      {"#9", "A\tB\r\n1.5\t-2"}, {"#x", "A\tB\r\n1.5\t-2"}, {" | ", "A | B\r\n1.5 | -2"},
  };
  for (const Case& c : cases) {
    SetRows({{"", "A"}, {"", "B"}});
    of->ModelOpt->SetItemIndex(ofhZOL);
    of->SepStringFld->SetText(c.Field);
    ASSERT_TRUE(Run(cmDesign, {0})) << c.Field;
    EXPECT_EQ(Output(), c.Expected) << "separator \"" << c.Field << "\"";
  }
}

TEST_F(OutputFile, HeaderKindsAndUnitPlacement) {
  struct Case {
    TOutputFileHeader Header;
    bool Units;
    int32_t Placement;
    TCalcMode Mode;
    const char* Expected;
  };
  const Case cases[] = {
      {ofhNone, true, 0, cmTransient, "1.5,-2"},
      {ofhCustom, false, 0, cmDesign, "pa,pb\r\n1.5,-2"},
      {ofhZOL, true, 0, cmDesign, "A_[bar],B_k N\r\n1.5,-2"},
      {ofhZOLTimestep, true, 0, cmTransient, "Time_[s],A_[bar],B_k N\r\n0,1.5,-2"},
      {ofhCustomTimestep, true, 0, cmDesign, "Point_[-],pa_[bar],pb_k N\r\n0,1.5,-2"},
      // On a line of their own, blanks in units become "_".
      {ofhZOL, true, 1, cmDesign, "A,B\r\n[bar],k_N\r\n1.5,-2"},
      {ofhCustomTimestep, true, 1, cmTransient, "Time,pa,pb\r\n[s],[bar],k_N\r\n0,1.5,-2"},
  };
  for (const Case& c : cases) {
    SetRows({{"pa", "A", "[bar]"}, {"pb", "B", "k N"}});
    of->SepStringFld->SetText(",");
    of->ModelOpt->SetItemIndex(c.Header);
    of->ToggleUnitStrCheckBox->SetChecked(c.Units);
    of->UnitStrPlacementRadioGroup->SetItemIndex(c.Placement);
    ASSERT_TRUE(Run(c.Mode, {0})) << c.Expected;
    EXPECT_EQ(Output(), c.Expected);
  }
}

TEST_F(OutputFile, TransientLinesAreWrittenAtOutputTimesOnly) {
  struct Case {
    double Interval;
    std::vector<double> Times;
    const char* Expected;
  };
  const Case cases[] = {
      {0.1, {0.05, 0.1, 0.15, 0.2}, "0.1\r\n0.2"},
      {0.1, {0.09999995, 0.30000005}, "0.09999995\r\n0.30000005"},
      // Model time added up step by step lands a few ulps off.
      {0.1, {0.1 + 0.1 + 0.1, 0.35}, "0.3\r\n"},
      // Before the start time: rounded down, not towards zero.
      {0.1, {-0.2, -0.15, -0.1, -0.05, 0}, "-0.2\r\n-0.1\r\n0"},
      // No interval: every point.
      {0, {0.05, 0.1, 0.13}, "0.05\r\n0.1\r\n0.13"},
      {-1, {0.05, 0.1}, "0.05\r\n0.1"},
  };
  for (const Case& c : cases) {
    SetRows({{"", "A"}});
    of->ModelOpt->SetItemIndex(ofhNone);
    m.Model->TransOptions->dtoutput->SetValue(c.Interval);
    ASSERT_TRUE(of->CalcStart(cmTransient));
    for (double t : c.Times) {
      SetValues({{"A", t}});
      ASSERT_TRUE(Point(cmTransient, t)) << t;
    }
    ASSERT_TRUE(of->CalcFinish(cmTransient) && of->CalcFinally(cmTransient));
    EXPECT_EQ(Output(), c.Expected) << "interval " << c.Interval;
  }
  // Without "Output on output interval" every point is written.
  of->OnOutputIntervalCheckFld->SetChecked(false);
  m.Model->TransOptions->dtoutput->SetValue(0.1);
  SetValues({{"A", 0.05}});
  ASSERT_TRUE(Run(cmTransient, {0.05, 0.1}));
  EXPECT_EQ(Output(), "0.05\r\n0.05");
}

TEST_F(OutputFile, APointAfterAFailedLineStartsOnANewLine) {
  // An unknown name (letter case counts) stops the line after what it wrote.
  SetRows({{"", "A"}, {"", "b"}});
  of->SepStringFld->SetText(",");
  ASSERT_TRUE(of->CalcStart(cmSteadyState));
  EXPECT_FALSE(Point(cmSteadyState, 1));
  of->OutputGrid->SetCells(ofcParameter, of->OutputGrid->FixedRows() + 1, "B");
  EXPECT_TRUE(Point(cmSteadyState, 2));
  ASSERT_TRUE(of->CalcFinish(cmSteadyState) && of->CalcFinally(cmSteadyState));
  EXPECT_EQ(Output(), "1.5,\r\n1.5,-2");
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], "Current output parameter b NOT found in\r\nactual parameter "
                               "array. Remedy: Run Design\r\nPoint calculation, and then redefine "
                               "the\r\noutput parameters, or add the missing parameter on\r\nthe "
                               "output tab sheet of the specific component");

  // An empty name: a warning, and the line ends there.
  SetRows({{"", "A"}, {"", ""}});
  ASSERT_TRUE(of->CalcStart(cmSteadyState));
  EXPECT_FALSE(Point(cmSteadyState, 1));
  EXPECT_FALSE(Point(cmSteadyState, 2));
  ASSERT_TRUE(of->CalcFinish(cmSteadyState) && of->CalcFinally(cmSteadyState));
  EXPECT_EQ(Output(), "1.5,\r\n1.5,\r\n");
  EXPECT_EQ(MessageTexts().back(), OutputFileNoParameterMsg);
}

TEST_F(OutputFile, RunsWithoutCalculationWriteNoFile) {
  SetRows({{"", "A"}});
  of->ModelOpt->SetItemIndex(ofhZOL);
  for (TCalcMode mode : {cmNone, cmCheck, cmInit}) {
    ASSERT_TRUE(Run(mode, {0})) << mode;
    EXPECT_FALSE(FileExists(dir.File("output.txt"))) << mode;
    EXPECT_FALSE(of->OutputFileOpen());
  }
}

TEST_F(OutputFile, AFileThatCannotBeOpenedFailsTheRunWithItsName) {
  SetRows({{"", "A"}});
  of->OutputFileStrFld->SetText("no such folder/out.txt");
  EXPECT_FALSE(of->CalcStart(cmDesign));
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], "Cannot open output file " + dir.File("no such folder/out.txt"));
  EXPECT_TRUE(Point(cmDesign, 0)); // nothing to write into, no further message
  EXPECT_TRUE(of->CalcFinally(cmDesign));
  EXPECT_EQ(MessageTexts().size(), 1u);
}

TEST_F(OutputFile, AFailedWriteFailsThePointWithTheFileName) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  SetRows({{"", "A"}});
  of->OutputFileStrFld->SetText("/dev/full");
  ASSERT_TRUE(of->CalcStart(cmSteadyState)); // no header: nothing written yet
  EXPECT_FALSE(Point(cmSteadyState, 1));
  EXPECT_FALSE(of->OutputFileOpen());
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], "Cannot write to output file /dev/full");
  EXPECT_TRUE(of->CalcFinally(cmSteadyState));
}

TEST_F(OutputFile, EveryHostStepAppendsItsLineToTheFileItsRunClosed) {
  SetRows({{"", "A"}});
  of->ModelOpt->SetItemIndex(ofhZOLTimestep);
  m.Model->TransOptions->dtoutput->SetValue(0.1);
  ASSERT_TRUE(of->CalcStart(cmTransient));
  // A host's step: a point, CalcFinish and CalcFinally, every step.
  for (double t : {0.0, 0.05, 0.1, 0.15, 0.2}) {
    SetValues({{"A", 10 * t}});
    ASSERT_TRUE(Point(cmTransient, t)) << t;
    ASSERT_TRUE(of->CalcFinish(cmTransient) && of->CalcFinally(cmTransient)) << t;
    EXPECT_FALSE(of->OutputFileOpen());
  }
  EXPECT_EQ(Output(), "Time\tA\r\n0\t0\r\n0.1\t1\r\n0.2\t2");
  // A new run starts the file again.
  ASSERT_TRUE(Run(cmTransient, {0}));
  EXPECT_EQ(Output(), "Time\tA\r\n0\t2");
}

TEST_F(OutputFile, NamesChosenAndBrowsedFileNames) {
  SetRows({{"", ""}, {"mine", ""}});
  const int32_t r = of->OutputGrid->FixedRows();
  of->ChooseOutputName(r, "A");
  of->ChooseOutputName(r + 1, "B");
  EXPECT_EQ(of->OutputGrid->Cells(ofcCustomName, r), "A");
  EXPECT_EQ(of->OutputGrid->Cells(ofcCustomName, r + 1), "mine");
  EXPECT_EQ(of->OutputGrid->Cells(ofcValue, r), "1.5");
  EXPECT_EQ(of->OutputGrid->Cells(ofcUnit, r + 1), "k N");
  of->RenumberRows();
  EXPECT_EQ(of->OutputGrid->Cells(ofcIndex, r + 1), "2");
  EXPECT_TRUE(of->SetValueAndUnitString());
  of->OutputGrid->SetCells(ofcParameter, r, "a");
  EXPECT_FALSE(of->SetValueAndUnitString());

  EXPECT_EQ(of->SetPathName(dir.File("sub/out.txt")), "sub/out.txt");
  EXPECT_EQ(of->SetPathName("/elsewhere/out.txt"), "/elsewhere/out.txt");
}

// What stood at the output path before a run decides whether the run writes
// there: nothing, an empty file, or the file this component wrote last is
// (re)written; somebody else's file, the component's own file changed since,
// a folder, and a FIFO nobody reads are left as they are with a warning, the
// run going on without a file; none of them blocks.
TEST_F(OutputFile, ARunReplacesOnlyAFileThatIsNewEmptyOrItsOwn) {
  const std::string notes = "my notes\r\nkeep them\r\n";
  const std::string refused = ":\r\nit is left as it is, and no output file is written";
  struct Case {
    const char* Name;
    std::function<void(const std::string& Path)> Before;
    bool Written;
    std::string Warning; // after the path in the message
  };
  auto writeFile = [](const std::string& Text) {
    return [Text](const std::string& Path) { WriteFileBytes(Path, Text); };
  };
  const Case cases[] = {
      {"nothing there", [](const std::string&) {}, true, ""},
      {"an empty file", writeFile(""), true, ""},
      {"somebody else's file", writeFile(notes), false,
       " was not written by this output file component (or was changed since)" + refused},
      {"a folder", [](const std::string& Path) { std::filesystem::create_directory(Path); }, false,
       " is not a regular file" + refused},
      {"a FIFO that nobody reads",
       [](const std::string& Path) { ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0); }, false,
       " (a pipe that nobody reads):\r\nno output file is written"},
  };
  SetRows({{"", "A"}});
  of->ModelOpt->SetItemIndex(ofhZOL);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearDialogLog();
    const std::string path = dir.File("out" + std::to_string(++n) + ".txt");
    of->OutputFileStrFld->SetText(ExtractFileName(path));
    c.Before(path);
    struct stat before {};
    ::stat(path.c_str(), &before);
    ASSERT_TRUE(Run(cmDesign, {0}));
    if (c.Written) {
      EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
      EXPECT_EQ(ReadFileBytes(path), "A\r\n1.5");
      continue;
    }
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find(path + c.Warning), std::string::npos) << MessageTexts()[0];
    EXPECT_EQ(DialogLog()[0].Type, mtWarning);
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(ReadFileBytes(path), notes);
    }
  }
}

TEST_F(OutputFile, ItsOwnFileIsRewrittenEachRunUntilSomebodyElseChangesIt) {
  SetRows({{"", "A"}});
  ASSERT_TRUE(Run(cmDesign, {0}));
  ASSERT_TRUE(Run(cmSteadyState, {1, 2}));
  EXPECT_EQ(Output(), "1.5\r\n1.5");
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(of->WrittenFile().Path, dir.File("output.txt"));
  EXPECT_EQ(of->WrittenFile().Stamp.Size, 8);
  // Somebody adds a line: the file is no longer the one the run left.
  WriteFileBytes(dir.File("output.txt"), "1.5\r\n1.5\r\nmine");
  ASSERT_TRUE(Run(cmDesign, {0}));
  EXPECT_EQ(Output(), "1.5\r\n1.5\r\nmine");
  ASSERT_EQ(MessageTexts().size(), 1u);
}

TEST_F(OutputFile, AFifoWithAReaderIsWrittenDirectly) {
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SetRows({{"", "A"}});
  of->ModelOpt->SetItemIndex(ofhZOL);
  of->OutputFileStrFld->SetText("pipe");
  ASSERT_TRUE(Run(cmDesign, {0}));
  EXPECT_TRUE(MessageTexts().empty());
  char buf[64] = {};
  const ssize_t got = ::read(reader, buf, sizeof buf);
  ::close(reader);
  EXPECT_EQ(std::string(buf, got > 0 ? static_cast<size_t>(got) : 0), "A\r\n1.5");
  EXPECT_TRUE(of->WrittenFile().Path.empty()); // a pipe is never recorded as a file
}

// The record is kept with the component's fields in the project: a form
// that reads it back rewrites the file; a project without it (older, or
// damaged) does not claim the file.
TEST_F(OutputFile, TheRecordOfTheWrittenFileTravelsWithTheProject) {
  SetRows({{"", "A"}});
  ASSERT_TRUE(Run(cmDesign, {0}));
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  of->WriteToXML(node);
  const TXmlNode record = node.NodeByName("WrittenFile");
  ASSERT_TRUE(record);
  EXPECT_EQ(record.AttributeByName("Path"), dir.File("output.txt"));
  EXPECT_EQ(record.AttributeByName("Size"), "3");

  struct Case {
    const char* Name;
    std::function<void(TXmlNode)> Edit;
    bool Rewritten;
  };
  const Case cases[] = {
      {"no record", [](TXmlNode n) { n.NodeRemove(n.NodeByName("WrittenFile")); }, false},
      {"a size that is no number",
       [](TXmlNode n) { n.NodeByName("WrittenFile").SetAttribute("Size", "3x"); }, false},
      {"another time",
       [](TXmlNode n) {
         TXmlNode r = n.NodeByName("WrittenFile");
         r.SetAttribute("Time", std::to_string(StrToInt64(r.AttributeByName("Time")) + 1));
       },
       false},
      // Last: the run rewrites the file.
      {"as written", [](TXmlNode) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearDialogLog();
    TXmlDocument copy;
    copy.ReadFromString(doc.WriteToString(false));
    c.Edit(copy.Root());
    TCtrlTestModel other;
    auto* of2 = other.AddForm<TOutputFileForm>("OF", {});
    of2->ModelPath = dir.Path();
    ASSERT_TRUE(of2->ReadFromXML(copy.Root(), false));
    ASSERT_TRUE(of2->CalcStart(cmDesign));
    EXPECT_EQ(of2->OutputFileOpen(), c.Rewritten);
    EXPECT_EQ(MessageTexts().size(), c.Rewritten ? 0u : 1u);
    of2->CalcFinally(cmDesign);
    // Opened for the run (no point written), the file starts again.
    EXPECT_EQ(Output(), c.Rewritten ? "" : "1.5");
  }
}

} // namespace
} // namespace zol::test
