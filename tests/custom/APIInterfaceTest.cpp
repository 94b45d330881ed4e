// The host-interface component: output capture into the output table, the
// output text file (header, TABs, CR LF, one field per enabled row, output
// times at accumulated model times, appending after a host step), the input
// series file, and the project load switching case tables off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/Files.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

namespace zol::test {
namespace {

bool Contains(const std::vector<std::string>& Texts, const std::string& Fragment) {
  return std::any_of(Texts.begin(), Texts.end(),
                     [&](const std::string& t) { return t.find(Fragment) != std::string::npos; });
}

void WriteText(const std::string& File, const std::string& Text) {
  FILE* f = std::fopen(File.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(Text.data(), 1, Text.size(), f);
  std::fclose(f);
}

class APIInterface : public ::testing::Test {
protected:
  DialogScope dialogs;
  TempDir dir;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TAPIInterfaceCompForm* api = m.AddForm<TAPIInterfaceCompForm>("API", {});

  void SetUp() override {
    api->ModelPath = dir.Path();
    SetInputRow(api, 1, "Comp", comp->P, "2");
  }
  // A series case whose points come from an input file, from its first row.
  void SeriesFromFile() {
    m.SetCase(ctpStStSeries);
    SetInputRow(api, 2, "Comp", comp->T, "300");
    api->InputFromFileCheckFld->SetChecked(true);
    api->FirstPointNrNumFld->SetValue(1);
  }
  // Output rows {enabled, name}.
  void SetOutputs(std::initializer_list<std::pair<bool, const char*>> Rows) {
    TNumGrid* g = api->OutputControlGrid;
    g->SetRowCount(g->FixedRows() + static_cast<int32_t>(Rows.size()));
    int32_t r = g->FixedRows();
    for (const auto& [enabled, name] : Rows) {
      g->SetCells(ogcEnabled, r, enabled ? "TRUE" : "FALSE");
      g->SetCells(ogcParameter, r, name);
      ++r;
    }
  }
  // One point of the given mode at model time t: inputs, a pass, outputs.
  bool Point(TCalcMode Mode, double t) {
    m.Model->TransTime = t;
    return m.Model->CalcNewStateStart(Mode) && m.Model->Calc(Mode) &&
           m.Model->CalcNewStateEnd(Mode);
  }
  std::string Output() { return ReadFileBytes(dir.File("ZOLoutput.txt")); }
  int32_t Row(int32_t DataRow) const { return api->OutputControlGrid->FixedRows() + DataRow; }
};

TEST_F(APIInterface, AFieldGreyedOutBecauseThisControlDrivesItStaysAValidInput) {
  m.SetCase(ctpSteadyState);
  ASSERT_TRUE(api->RowValid(1));
  // A form greys out a field that a case control drives.
  comp->P->SetEnabled(false);
  EXPECT_TRUE(api->RowValid(1));
  // With the row switched off nothing drives it: a disabled field is invalid.
  SetInputRow(api, 1, "Comp", comp->P, "2", false);
  EXPECT_FALSE(api->RowValid(1));
}

TEST_F(APIInterface, OutputsAreCapturedInDisplayUnitsAtTheEndOfEveryPoint) {
  m.SetCase(ctpSteadyState);
  SetOutputs({{true, "pout"}, {false, "Tout"}, {true, "NoSuchOutput"}});
  TNumGrid* g = api->OutputControlGrid;
  g->SetCells(ogcValue, Row(1), "keep");
  g->SetCells(ogcValue, Row(2), "old");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(Point(cmSteadyState, 0));
  // Pout is 2 bar in the model's display unit; names match without regard to case.
  EXPECT_EQ(g->Cells(ogcValue, Row(0)), "2");
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(0)), 2);
  EXPECT_EQ(g->Cells(ogcValue, Row(1)), "");
  EXPECT_EQ(g->Cells(ogcValue, Row(2)), "old");
  EXPECT_TRUE(std::isnan(api->OutputCellValue(Row(2))));
  EXPECT_TRUE(dialogs.Log().empty());
  api->UpdateOutputRow(Row(0));
  EXPECT_EQ(g->Cells(ogcUnit, Row(0)), "[bar]");
  EXPECT_DOUBLE_EQ(std::stod(g->Cells(ogcScale, Row(0))), 1e5);
}

// A point leaves the value cells' texts to whoever reads them; what the host
// reads, what the table shows and what a user types must be as if every
// point had written its texts.
TEST_F(APIInterface, ValueTextsWrittenOnlyWhenReadMatchThePointsInBetween) {
  m.SetCase(ctpSteadyState);
  SetOutputs({{true, "Pout"}, {true, "Tout"}, {true, "Pout"}, {false, "Pout"}});
  TNumGrid* g = api->OutputControlGrid;
  g->SetCells(ogcValue, Row(3), "old");
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(Point(cmSteadyState, 0));
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(0)), 2);
  // Row 2 names nothing the next point posts: its cell keeps this point's text.
  g->SetCells(ogcParameter, Row(2), "NoSuchOutput");
  SetInputRow(api, 1, "Comp", comp->P, "3");
  ASSERT_TRUE(Point(cmSteadyState, 0));
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(0)), 3);
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(1)), 300);
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(2)), 2);
  EXPECT_TRUE(std::isnan(api->OutputCellValue(Row(3))));
  // A text typed into the value column after the point stays.
  g->SetCells(ogcValue, Row(1), "typed");
  EXPECT_TRUE(std::isnan(api->OutputCellValue(Row(1))));
  const std::vector<std::string> expected = {"3", "typed", "2", ""};
  for (int32_t r = 0; r < 4; ++r)
    EXPECT_EQ(g->Cells(ogcValue, Row(r)), expected[static_cast<size_t>(r)]) << "row " << r;
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(0)), 3);
  // A third point, its texts read through a whole row of the grid.
  SetInputRow(api, 1, "Comp", comp->P, "4.5");
  ASSERT_TRUE(Point(cmSteadyState, 0));
  EXPECT_EQ(g->Rows(Row(0))[ogcValue], "4.5");
  EXPECT_EQ(g->Cells(ogcValue, Row(1)), "300");
}

TEST_F(APIInterface, TheOutputFileHoldsOneFieldPerEnabledRowEvenWhenEmpty) {
  m.SetCase(ctpSteadyState);
  // The first enabled row names nothing: its empty field keeps the columns aligned.
  SetOutputs({{true, ""}, {true, "Pout"}, {false, "Tout"}, {true, "Tout"}});
  api->OutputControlGrid->SetCells(ogcUnit, Row(3), "[K]");
  api->WriteToFileCheckFld->SetChecked(true);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(Point(cmSteadyState, 0));
  ASSERT_TRUE(m.Model->CalcFinally(cmSteadyState));
  EXPECT_FALSE(api->OutputFileOpen());
  EXPECT_EQ(Output(), "\tPout\tTout\r\n"
                      "\t\t[K]\r\n"
                      "\t2\t300\r\n");
}

TEST_F(APIInterface, AFileThatTheSystemDidNotWriteIsNeverTruncated) {
  m.SetCase(ctpSteadyState);
  SetOutputs({{true, "Pout"}, {true, "Tout"}});
  api->WriteToFileCheckFld->SetChecked(true);
  const std::string header = "Pout\tTout";
  const std::string written = header + "\r\n\t\r\n2\t300\r\n";
  ForceDirectories(dir.File("folder.txt"));
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  zol::test::TempDir elsewhere;
  const struct {
    const char* what;
    std::string name;     // as the project names it
    const char* existing; // nullptr: none, or a folder or pipe made above
    bool replaced;
  } cases[] = {
      {"a new file", "new.txt", nullptr, true},
      {"an empty file", "empty.txt", "", true},
      {"written before, other lines", "ours.txt", "Pout\tTout\r\n\t\r\n9\t9\r\n7\t7\r\n", true},
      {"written before, LF only", "lf.txt", "Pout\tTout\n", true},
      {"only the header, no line end", "bare.txt", "Pout\tTout", true},
      {"someone's notes", "notes.txt", "my notes\r\nPout\tTout\r\n", false},
      {"a header that goes on", "longer.txt", "Pout\tTout\tWf\r\n", false},
      {"a shorter header", "shorter.txt", "Pout\r\n", false},
      {"absolute, elsewhere", elsewhere.File("profile"), "export PATH=/bin\n", false},
      {"a folder", "folder.txt", nullptr, false},
      {"a pipe", "pipe", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zol::ClearDialogLog();
    const std::string file = api->FullFileName(c.name);
    if (c.existing) WriteText(file, c.existing);
    api->OutputFileStringFld->SetText(c.name);
    ASSERT_TRUE(m.Init(cmSteadyState)) << "the run goes on";
    ASSERT_TRUE(Point(cmSteadyState, 0));
    ASSERT_TRUE(api->CalcFinally(cmSteadyState));
    // A host step after the run's end reopens no refused file either.
    ASSERT_TRUE(Point(cmSteadyState, 1));
    if (c.replaced) {
      EXPECT_EQ(ReadFileBytes(file), written + "2\t300\r\n");
      EXPECT_TRUE(dialogs.Log().empty());
      continue;
    }
    if (c.existing) {
      EXPECT_EQ(ReadFileBytes(file), c.existing);
    }
    EXPECT_FALSE(api->OutputFileOpen());
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], "Output file " + file +
                                     " was not written by ZOL (its first line is not the output "
                                     "header):\r\nit is left as it is, and no output file is "
                                     "written");
  }
}

TEST_F(APIInterface, LinesAreWrittenAtEveryOutputTimeOfAnAccumulatedModelTime) {
  m.SetCase(ctpTransient);
  SetOutputs({{true, "Pout"}});
  api->OutputControlGrid->SetCells(ogcUnit, Row(0), "[bar]");
  api->WriteToFileCheckFld->SetChecked(true);
  m.Model->TransOptions->dtoutput->SetValue(0.2);
  ASSERT_TRUE(m.Init(cmTransient));
  // 0.05 s steps added up, as a transient does: 0.2 / 0.05 lands off by ulps.
  double t = 0;
  for (int i = 0; i <= 100; ++i) {
    ASSERT_TRUE(api->CalcNewStateEnd(cmTransient)) << i;
    m.Model->TransTime = t += 0.05;
    (void)t;
  }
  ASSERT_TRUE(api->CalcFinally(cmTransient));
  const std::string text = Output();
  const auto lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_EQ(lines, 2 + 26);
}

TEST_F(APIInterface, AClosedOutputFileIsReopenedForAppendingAfterAHostStep) {
  // A host stepping a transient ends every step with CalcFinally, which
  // closes the file; the next step's point still writes its line.
  m.SetCase(ctpTransient);
  SetOutputs({{true, "Pout"}});
  api->WriteToFileCheckFld->SetChecked(true);
  api->TransGrid->SetDValues(2, 1, 2e5);
  ASSERT_TRUE(m.Init(cmTransient));
  ASSERT_TRUE(Point(cmTransient, 0));
  ASSERT_TRUE(api->CalcFinally(cmTransient));
  api->TransGrid->SetDValues(2, 1, 3e5);
  ASSERT_TRUE(Point(cmTransient, 1));
  ASSERT_TRUE(api->CalcFinally(cmTransient));
  EXPECT_EQ(Output(), "Pout\r\n\r\n2\r\n3\r\n");
}

TEST_F(APIInterface, ADesignPointCapturesAtTheEndOfTheIterationAndAtItsFinish) {
  SetInputRow(api, 1, "Comp", comp->P, "2", false);
  SetOutputs({{true, "Pout"}});
  api->WriteToFileCheckFld->SetChecked(true);
  struct Case {
    TCaseType Type;
    TCalcMode Mode;
    int Lines;
  } cases[] = {{ctpDesign, cmDesign, 2},
               {ctpDesSeries, cmDesign, 2},
               {ctpSteadyState, cmSteadyState, 1},
               {ctpSteadyState, cmDesign, 1}};
  for (const Case& c : cases) {
    m.SetCase(c.Type);
    ASSERT_TRUE(api->CalcStart(c.Mode));
    ASSERT_TRUE(api->CalcNewStateEnd(c.Mode));
    ASSERT_TRUE(api->CalcFinish(c.Mode));
    ASSERT_TRUE(api->CalcFinally(c.Mode));
    const std::string text = Output();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + c.Lines) << c.Type << c.Mode;
  }
}

TEST_F(APIInterface, ADesignPointInAnOffDesignCaseLeavesItsValuesForTheHostButNoFileLine) {
  // The design point's output array is complete only after its last pass,
  // which follows the iteration's end: its finish takes the values.
  m.SetCase(ctpSteadyState);
  SetOutputs({{true, "Pout"}});
  api->WriteToFileCheckFld->SetChecked(true);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(api->CalcStart(cmDesign));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmDesign) && m.Model->Calc(cmDesign));
  EXPECT_EQ(api->OutputControlGrid->Cells(ogcValue, Row(0)), "");
  ASSERT_TRUE(api->CalcFinish(cmDesign));
  EXPECT_DOUBLE_EQ(api->OutputCellValue(Row(0)), 2);
  ASSERT_TRUE(api->CalcFinally(cmDesign));
  const std::string text = Output();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(APIInterface, TheInputSeriesFileIsReadWhateverTheSpacing) {
  SetInputRow(api, 2, "Comp", comp->T, "300");
  api->FirstPointNrNumFld->SetValue(1);
  WriteText(dir.File("ZOLinput.txt"), "// P [Pa]   T [K]\r\n"
                                      "\r\n"
                                      "   200000\t\t 400\r\n"
                                      "// between\n"
                                      "3.5E5    \"500\"\n"
                                      "  \n"
                                      "4e5 x\n");
  ASSERT_TRUE(api->LoadSeriesFromFile());
  TTimeSeriesGrid* g = api->TransGrid;
  ASSERT_EQ(g->RowCount() - 1, 3);
  struct Row {
    double Point, P, T;
  } rows[] = {{1, 2e5, 400}, {2, 3.5e5, 500}, {3, 4e5, 0}};
  for (int32_t r = 1; r <= 3; ++r) {
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, r)), rows[r - 1].Point);
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(2, r)), rows[r - 1].P);
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(3, r)), rows[r - 1].T);
  }
  EXPECT_TRUE(
      Contains(MessageTexts(), "Cannot convert x to a value, please check the input file!"));
}

TEST_F(APIInterface, AnInputLineOfTheWrongLengthStopsTheLoadAndTheRun) {
  m.SetCase(ctpStStSeries);
  WriteText(dir.File("ZOLinput.txt"), "1 2\n3\n");
  api->InputFromFileCheckFld->SetChecked(true);
  EXPECT_FALSE(api->LoadSeriesFromFile());
  EXPECT_EQ(api->TransGrid->RowCount() - 1, 1);
  EXPECT_TRUE(Contains(MessageTexts(),
                       "Input file parameters (2 parameters) do not\r\ncorrespond to case setup "
                       "(1 parameters)!"));
  EXPECT_FALSE(api->CalcStart(cmStStSeries));
  // A missing file is no error and leaves the table alone.
  DeleteFile(dir.File("ZOLinput.txt"));
  api->TransGrid->SetDValues(2, 1, 7e5);
  EXPECT_TRUE(api->LoadSeriesFromFile());
  EXPECT_DOUBLE_EQ(static_cast<double>(api->TransGrid->DValues(2, 1)), 7e5);
}

// The file is read first and the table sized and numbered once: a long file
// loads row for row, and one past the bound is refused before the table is
// touched.
TEST_F(APIInterface, ALongInputFileLoadsWholeAndOnePastTheBoundIsRefused) {
  SetInputRow(api, 2, "Comp", comp->T, "300");
  api->FirstPointNrNumFld->SetValue(1);
  std::string text = "// P T\n";
  for (int32_t r = 1; r <= 4000; ++r)
    text += std::to_string(1000 * r) + "\t" + std::to_string(r % 7) + ".5\r\n";
  WriteText(dir.File("ZOLinput.txt"), text);
  ASSERT_TRUE(api->LoadSeriesFromFile());
  TTimeSeriesGrid* g = api->TransGrid;
  ASSERT_EQ(g->RowCount() - 1, 4000);
  for (int32_t r : {1, 2, 1999, 4000}) {
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, r)), r);
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(2, r)), 1000.0 * r);
    EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(3, r)), r % 7 + 0.5);
  }
  EXPECT_TRUE(dialogs.Log().empty());

  std::string tooLong;
  tooLong.reserve(static_cast<size_t>(MaxSeriesFileRows + 1) * 5);
  for (int32_t r = 0; r <= MaxSeriesFileRows; ++r)
    tooLong += "1 2\n";
  WriteText(dir.File("ZOLinput.txt"), tooLong);
  EXPECT_FALSE(api->LoadSeriesFromFile());
  EXPECT_TRUE(Contains(MessageTexts(), "has more than 100000 data rows: it is not read."));
  ASSERT_EQ(g->RowCount() - 1, 4000);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(2, 4000)), 4e6);
}

// What a host's run refuses where the application goes on, and the check
// that tells it before any run, file row and line included.
TEST_F(APIInterface, AHostRunRefusesAMissingFileAndARowThatIsNoNumbers) {
  SeriesFromFile();
  const std::string file = dir.File("ZOLinput.txt");
  using F = TSeriesInputCheck;
  const struct {
    const char* Name;
    const char* Text; // nullptr: no file
    F::TFault Fault;
    int32_t Rows, Row, Line;
    const char* Message;
  } cases[] = {
      {"whole", "// P T\n1 2\n\n3 4\n5 6\n", F::sfNone, 3, 0, 0, ""},
      {"missing", nullptr, F::sfMissing, 0, 0, 0, "ZOLinput.txt not found: the series is not run."},
      {"no number", "1 2\n3 4\n// c\n5 x\n7 8\n", F::sfBadItem, 4, 3, 4,
       "ZOLinput.txt, row 3 (line 4): cannot convert x to a value: the series is not run."},
      {"item count", "1 2\n3\n", F::sfItemCount, 1, 2, 2, "(2 parameters)"},
      {"only comments", "// P T\n\n", F::sfNoRows, 0, 0, 0, "holds no data rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    DeleteFile(file);
    if (c.Text) WriteText(file, c.Text);
    const TSeriesInputCheck k = api->CheckSeriesInput();
    EXPECT_TRUE(k.FromFile);
    EXPECT_EQ(k.FileName, file);
    EXPECT_EQ(k.Fault, c.Fault);
    EXPECT_EQ(k.Rows, c.Rows);
    EXPECT_EQ(k.Row, c.Row);
    EXPECT_EQ(k.Line, c.Line);
    EXPECT_NE(k.Message.find(c.Message), std::string::npos) << k.Message;
    if (c.Fault == F::sfNone) {
      EXPECT_EQ(k.LastPoint, 3);
    }
    // The check shows nothing and leaves the table as it is.
    EXPECT_TRUE(dialogs.Log().empty());
    api->TransGrid->SetRowCount(2);
    api->TransGrid->SetDValues(2, 1, 7e5);

    api->OpenedByHost = true;
    EXPECT_EQ(api->CalcStart(cmStStSeries), c.Fault == F::sfNone);
    if (c.Fault != F::sfNone) {
      EXPECT_TRUE(Contains(MessageTexts(), c.Message));
      // Nothing is taken from a refused file; a line of the wrong length
      // keeps the rows before it, as it always did.
      EXPECT_DOUBLE_EQ(static_cast<double>(api->TransGrid->DValues(2, 1)),
                       c.Fault == F::sfItemCount ? 1 : 7e5);
    }
    api->CalcFinally(cmStStSeries);
    zol::ClearDialogLog();
    // The application keeps going where the file lets it: a missing file
    // leaves the table, an item that is no number reads as 0.
    api->OpenedByHost = false;
    const bool appLoads = c.Fault == F::sfNone || c.Fault == F::sfMissing ||
                          c.Fault == F::sfBadItem || c.Fault == F::sfNoRows;
    EXPECT_EQ(api->LoadSeriesFromFile(), appLoads);
    zol::ClearDialogLog();
  }
  // Rows past the case's end would never run: the check tells (a run takes
  // what the end lets it).
  m.Model->TransOptions->Tmax->SetValue(2);
  WriteText(file, "1 2\n3 4\n5 6\n");
  const TSeriesInputCheck past = api->CheckSeriesInput();
  EXPECT_EQ(past.Fault, F::sfRowsPastEnd);
  EXPECT_EQ(past.Row, 3);
  EXPECT_DOUBLE_EQ(past.CaseEnd, 2);
  EXPECT_NE(past.Message.find("has 3 data rows, but the case ends at 2: rows from row 3 on"),
            std::string::npos)
      << past.Message;
  // A case that runs no point table is no series input.
  m.SetCase(ctpSteadyState);
  DeleteFile(file);
  const TSeriesInputCheck k = api->CheckSeriesInput();
  EXPECT_FALSE(k.FromFile);
  EXPECT_TRUE(k.Ok());
}

// The file is read as a stream: what would hold a run or its memory is
// refused at once, by the application and a host alike, with the file and
// the row and line reached, and the table is left as it was. What exists but
// is no regular file is not opened at all.
TEST_F(APIInterface, AHostileInputFileIsRefusedAtOnceWithItsRowAndLine) {
  SeriesFromFile();
  const std::string file = dir.File("ZOLinput.txt");
  using F = TSeriesInputCheck;
  const struct {
    const char* Name;
    std::function<void()> Make;
    F::TFault Fault;
    int32_t Row, Line;
    std::string Message;
  } cases[] = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, F::sfNotRegular, 0, 0,
       "ZOLinput.txt is not a regular file: it is not read."},
      {"folder", [&] { ASSERT_TRUE(std::filesystem::create_directory(file)); }, F::sfNotRegular, 0,
       0, "is not a regular file"},
      {"endless device", [&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); },
       F::sfNotRegular, 0, 0, "is not a regular file"},
      // Past the line bound in the second data row, whatever follows.
      {"endless line",
       [&] {
         WriteText(file, "// P T\n1 2\n" + std::string(MaxSeriesLineBytes + 1, '3') + "\n5 6\n");
       },
       F::sfLineTooLong, 2, 3, "ZOLinput.txt has a line longer than 65536 bytes (row 2, line 3)"},
      // Blank and comment lines count.
      {"blank lines",
       [&] { WriteText(file, "1 2\n// c\n" + std::string(MaxSeriesFileLines, '\n') + "3 4\n"); },
       F::sfTooManyLines, 2, MaxSeriesFileLines + 1, "has more than 400000 lines"},
      // Refused by its size before a byte is read (a sparse file).
      {"too big",
       [&] {
         WriteText(file, "1 2\n");
         ASSERT_EQ(::truncate(file.c_str(), MaxSeriesFileBytes + 1), 0);
       },
       F::sfTooBig, 1, 1, "is larger than 67108864 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(file);
    c.Make();
    const TSeriesInputCheck k = api->CheckSeriesInput();
    EXPECT_EQ(k.Fault, c.Fault);
    EXPECT_EQ(k.Rows, 0);
    EXPECT_EQ(k.Row, c.Row);
    EXPECT_EQ(k.Line, c.Line);
    EXPECT_NE(k.Message.find(c.Message), std::string::npos) << k.Message;
    EXPECT_NE(k.Message.find(file), std::string::npos) << k.Message;
    api->TransGrid->SetRowCount(2);
    api->TransGrid->SetDValues(2, 1, 7e5);
    for (bool host : {false, true}) {
      api->OpenedByHost = host;
      EXPECT_FALSE(api->LoadSeriesFromFile(host));
      EXPECT_TRUE(Contains(MessageTexts(), c.Message));
      EXPECT_EQ(api->TransGrid->RowCount(), 2);
      EXPECT_DOUBLE_EQ(static_cast<double>(api->TransGrid->DValues(2, 1)), 7e5);
      zol::ClearDialogLog();
    }
  }
  std::filesystem::remove(file);
}

// Read a line at a time, the file still decodes as a whole file did: a byte
// order mark decides, CR, LF and CR LF all end a line.
TEST_F(APIInterface, TheStreamedInputFileKeepsItsEncodingsAndLineEnds) {
  SetInputRow(api, 2, "Comp", comp->T, "300");
  api->FirstPointNrNumFld->SetValue(1);
  auto utf16 = [](const std::string& Text, bool Big) {
    std::string b = Big ? "\xFE\xFF" : "\xFF\xFE";
    for (char ch : Text) {
      b += Big ? '\0' : ch;
      b += Big ? ch : '\0';
    }
    return b;
  };
  const std::string text = "// P T\r1 2\r\n\r\n3 4\n5\t6";
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"plain", text},
      {"utf-8 mark", "\xEF\xBB\xBF" + text},
      {"utf-16 le", utf16(text, false)},
      {"utf-16 be", utf16(text, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteText(dir.File("ZOLinput.txt"), c.Bytes);
    ASSERT_TRUE(api->LoadSeriesFromFile());
    TTimeSeriesGrid* g = api->TransGrid;
    ASSERT_EQ(g->RowCount() - 1, 3);
    for (int32_t r = 1; r <= 3; ++r) {
      EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(2, r)), 2 * r - 1);
      EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(3, r)), 2 * r);
    }
    EXPECT_TRUE(dialogs.Log().empty());
  }
}

TEST_F(APIInterface, AnInactiveComponentSkipsEverythingAtTheStart) {
  SetInputRow(api, 1, "Gone", nullptr, "2");
  api->WriteToFileCheckFld->SetChecked(true);
  api->ActiveCheckFld->SetChecked(false);
  EXPECT_TRUE(api->CalcStart(cmSteadyState));
  EXPECT_FALSE(FileExists(dir.File("ZOLoutput.txt")));
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(APIInterface, LoadingTheComponentSwitchesCaseTablesOff) {
  TCheckFld* tables = m.Model->OutpOptions->OutputToDbaseTablesActiveCheckFld;
  tables->SetChecked(true);
  api->AfterLoad();
  EXPECT_FALSE(tables->Checked());
}

TEST_F(APIInterface, ChoosingAnInputSetsTheParameterID) {
  m.SetCase(ctpSteadyState);
  comp->ID->SetText("cmp");
  api->ChooseComponent(1, "Comp");
  api->FillInputParameterComboBox("Comp", api->InputNumFldComboBox->Items());
  api->ChooseParameter(1, "Temperature");
  EXPECT_EQ(api->InputControlGrid->Cells(igcParameterID, 1), "T_cmp");
}

TEST_F(APIInterface, HostValuesInDisplayUnitsReachTheModelInSI) {
  m.SetCase(ctpSteadyState);
  api->InputControlGrid->SetDValues(igcValue, 1, 3.25);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(comp->P->Value()), 3.25e5);
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST_F(APIInterface, BrowsedFileNamesAreStoredRelativeToTheProjectFolder) {
  zol::QueueFileName(dir.File("sub/out.txt"));
  ASSERT_TRUE(api->BrowseFileName(api->OutputFileStringFld));
  EXPECT_EQ(api->OutputFileStringFld->Text(), "sub/out.txt");
  EXPECT_EQ(api->FullFileName("sub/out.txt"), dir.File("sub/out.txt"));
  zol::QueueFileName("/elsewhere/in.txt");
  ASSERT_TRUE(api->BrowseFileName(api->InputFileStringFld));
  EXPECT_EQ(api->InputFileStringFld->Text(), "/elsewhere/in.txt");
  zol::QueueFileName("");
  EXPECT_FALSE(api->BrowseFileName(api->InputFileStringFld));
  EXPECT_EQ(api->InputFileStringFld->Text(), "/elsewhere/in.txt");
}

TEST_F(APIInterface, ChoosingAnOutputNameTakesItsUnitAndScale) {
  m.SetCase(ctpSteadyState);
  ASSERT_TRUE(m.Init(cmSteadyState));
  ASSERT_TRUE(Point(cmSteadyState, 0));
  api->ChooseOutputName(Row(0), "Tout");
  EXPECT_EQ(api->OutputControlGrid->Cells(ogcParameter, Row(0)), "Tout");
  EXPECT_EQ(api->OutputControlGrid->Cells(ogcUnit, Row(0)), "[K]");
  EXPECT_EQ(api->OutputControlGrid->Cells(ogcScale, Row(0)), "1");
}

} // namespace
} // namespace zol::test
