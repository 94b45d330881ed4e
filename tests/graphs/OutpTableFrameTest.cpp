// The output table over a real project database: numbering, breaks,
// clearing, bands, clipboard text and the CSV and XLSX files as another
// program reads them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphs/GrfSets.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "source/options/QZReg.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "source/output/OutputOptions.h"
#include "source/controls/FlyCon.h"
#include "source/engine/OutputArray.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/ProgressBox.h"
#include "tests/output/DbaseTestSupport.h"
#include "vcl/NumFlds.h"
#include "vcl/NumInp.h"

namespace zol::test {
namespace {

// Drives the table frame through small case tables: a test writes rows of chosen types, lets the
// frame number, break, delete, colour, copy or export them, and compares the result with sequences
// written out by hand. Stored results are read back from the database by SQL, apart from the query
// that the frame shows, so the two can be checked against each other. Exported files are read by
// Python scripts in a process of their own. Dialog answers and file names are queued before the
// call that asks for them, as no person is there to reply. The last test needs no database and
// checks only how a posted field maps to a category and colour.
constexpr int D = ptOffDesign, B = ptBreak, A = ptAutoBreak, G = ptGroup;
constexpr int64_t N = -1; // NULL in the expectations

// Puts one frame on the case query of the base class's data module. Helpers read stored columns
// and exported files, so that a test need not rely on what the frame itself reports.
class OutpTableFrameTest : public DbaseTest {
protected:
  // The base set-up runs first, and the source gets its data set before FrameInit receives the
  // source, so the frame starts with a complete chain from table to query to source.
  void SetUp() override {
    DbaseTest::SetUp();
    InitParTypeTables();
    frame = std::make_unique<TOutpTableFrame>(nullptr);
    source.SetDataSet(&dm.qryCase);
    frame->FrameInit(nullptr, nullptr, &dm, &source);
  }
  // Ends the frame while the data module and the source still exist. The progress box test has by
  // then called FrameFinal itself, so a second call has to be harmless.
  void TearDown() override { frame->FrameFinal(); }

  // One integer column of a table in ID order, NULL as N.
  std::vector<int64_t> Column(const std::string& table, const std::string& field) {
    TDBQuery q(&dm.ZOL_FDConnection);
    // ID order is the row order of a case table: a break belongs where its ID puts it, not where
    // it was inserted in time.
    q.SQL = "SELECT " + QuotedIdent(field) + " FROM " + QuotedIdent(table) + " ORDER BY ID";
    q.Open();
    std::vector<int64_t> r;
    for (int i = 0; i < q.RecordCount(); ++i) {
      const TDBValue& v = q.Row(i)[0];
      // std::get throws when the column holds another type, so this helper suits 64-bit integer
      // columns only. NULL becomes -1, which keeps it apart from a stored 0.
      r.push_back(DBValueIsNull(v) ? N : std::get<int64_t>(v));
    }
    return r;
  }

  // Writes the script into the test's temporary folder and runs it on the file, both paths quoted
  // for the shell. A failing script is reported with EXPECT, because ASSERT cannot be used in a
  // function that returns a value; the caller still gets the output to compare.
  std::string Python(const std::string& script, const std::string& file) {
    const std::string py = tmp.File("read.py");
    WriteFileBytes(py, script);
    const ProgramRun run = RunProgram("python3 " + ShellWord(py) + " " + ShellWord(file));
    EXPECT_EQ(run.Status, 0) << run.Output;
    return run.Output;
  }

  // Three rows with FN (NULL in the second) and a comment that needs quoting.
  void ExportFixture() {
    // The three rows get the IDs 10, 20 and 30, and the updates below address the first and the
    // last by these numbers.
    dm.CreateCaseTable("T1");
    ASSERT_TRUE(dm.AddOutputColumn("T1", "FN"));
    Show("T1");
    WriteRow(D, {}, "design, \"first\"");
    WriteRow(B);
    WriteRow(D, {}, "second");
    // The values go in as bound parameters, so no digit is lost in SQL text. Row 20, the break, is
    // left out and keeps its NULL in FN.
    dm.ZOL_FDConnection.ExecSQL("UPDATE \"T1\" SET FN = ?, POINTTIME = ? WHERE ID = 10",
                                {52.12345678901234, 0.5});
    dm.ZOL_FDConnection.ExecSQL("UPDATE \"T1\" SET FN = ?, POINTTIME = ? WHERE ID = 30",
                                {-1.5e-7, 5.0});
    // The updates went past the open query, so it has to be read again before the frame builds its
    // columns from it.
    dm.qryCase.Refresh();
    frame->RefreshcxGrid1DBbandedTableView1Columns();
  }

  // Declared before the frame, so it is destroyed after it: the frame holds a pointer to this
  // source.
  TDataSource source;
  std::unique_ptr<TOutpTableFrame> frame;
};

TEST_F(OutpTableFrameTest, TheGraphPlotsTheCaseQueryAndOffersItsNumericColumns) {
  ExportFixture();
  TSettingsStoreHolder stores;
  std::unique_ptr<TForm> host(new TForm(nullptr));
  // The host form owns the graph, which is why a plain pointer is enough here. The view is
  // declared later and so goes first.
  auto* graph = NewComponent<TXYGraphFrame>(host.get());
  TOutpTableFrame view(nullptr);
  view.FrameInit(graph, nullptr, &dm, &source);
  EXPECT_EQ(graph->Graph->DataSource(), &source);
  ASSERT_NE(graph->GraphSetsForm, nullptr);
  view.ResetFieldCombos();
  // Keys (large integers) and texts are not offered.
  EXPECT_EQ(graph->Xname->Items()->CommaText(), "FN,IDCURVE,IDGROUP,POINTTIME,POINTTYPE");
  view.FrameFinal();
  EXPECT_EQ(graph->GraphSetsForm, nullptr);
}

// Checks the drawing itself: three points are plotted into a bitmap, and the curve's pen colour is
// looked for at the pixels where the axes place those points.
TEST_F(OutpTableFrameTest, TheGraphDrawsATransientOfTheTableOnAutoscaledRoundAxes) {
  dm.CreateCaseTable("TR");
  ASSERT_TRUE(dm.AddOutputColumn("TR", "FN"));
  Show("TR");
  WriteRow(ptTransient, {{"POINTTIME", 0.0}, {"FN", 52.12}});
  WriteRow(ptTransient, {{"POINTTIME", 2.5}, {"FN", 47.0}});
  WriteRow(ptTransient, {{"POINTTIME", 5.0}, {"FN", 43.2}});
  TSettingsStoreHolder stores;
  std::unique_ptr<TForm> host(new TForm(nullptr));
  host->SetBounds(0, 0, 700, 500);
  auto* graph = NewComponent<TXYGraphFrame>(host.get());
  graph->SetParent(host.get());
  graph->SetAlign(alClient);
  TOutpTableFrame view(nullptr);
  view.FrameInit(graph, nullptr, &dm, &source);
  view.ResetFieldCombos();
  // The first name is the X column and the second the first Y column; the curves set to None stay
  // empty.
  graph->SetItemIndices("POINTTIME", "FN", "None", "None", "None", "", "");
  graph->NamesChanged(graph->Xname);
  graph->RefreshGraph();
  TDBXYGraph* g = graph->Graph;
  std::unique_ptr<TBitmap> b = g->PaintToBitmap();
  // The limits may lie outside the data but must not cut it: X has to cover 0 to 5 and Y 43.2 to
  // 52.12.
  EXPECT_LE(g->Xmin(), 0.0);
  EXPECT_GE(g->Xmax(), 5.0);
  EXPECT_LE(g->Ymin(), 43.2);
  EXPECT_GE(g->Ymax(), 52.12);
  for (double limit : {g->Xmin(), g->Xmax(), g->Ymin(), g->Ymax()})
    EXPECT_EQ(limit, std::round(limit)) << limit; // round limits
  const TColor pen = g->Pen(1)->Color();
  // Searches the 5 by 5 pixels around a data point, so rounding to whole pixels does not fail the
  // test. The pixel position comes from the current axis limits, so it is valid only for the scale
  // the bitmap was painted with.
  auto near = [&](double x, double y) {
    const int px = g->FpixX(x), py = g->FpixY(y);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (b->Pixel(px + dx, py + dy) == pen) return true;
    return false;
  };
  EXPECT_TRUE(near(0.0, 52.12));
  EXPECT_TRUE(near(2.5, 47.0));
  EXPECT_TRUE(near(5.0, 43.2));
  // At X 2.5 the curve is at 47, far below 52.12. This probe shows that the search does not
  // succeed just anywhere on the plot.
  EXPECT_FALSE(near(2.5, 52.12));
  EXPECT_EQ(g->Ydisplayname[1], "FN");
  view.FrameFinal();
}

// One row sequence with the numbers expected for it, entry for entry; a break row expects NULL in
// both columns.
struct NumberingCase {
  std::vector<int> Types;
  bool Restart;
  std::vector<int64_t> Curves, Groups;
};

// A plain break starts a new curve, a group break a new curve and a new group. With Restart set,
// the curve count begins again at 1 after a group break: D D B D G D D gives curves 1 1 - 2 - 1 1
// in place of 1 1 - 2 - 3 3, with the groups unchanged.
TEST_F(OutpTableFrameTest, NumbersCurvesAndGroupsAcrossBreaks) {
  const NumberingCase cases[] = {
      {{D, D, B, D, G, D, D}, false, {1, 1, N, 2, N, 3, 3}, {1, 1, N, 1, N, 2, 2}},
      {{D, D, B, D, G, D, D}, true, {1, 1, N, 2, N, 1, 1}, {1, 1, N, 1, N, 2, 2}},
      {{D, B, A, D}, false, {1, N, N, 2}, {1, N, N, 1}},
      {{D, D, B}, false, {1, 1, N}, {1, 1, N}},
      {{B, D, D}, false, {N, 2, 2}, {N, 1, 1}},
  };
  int k = 0;
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(k);
    std::unique_ptr<TOutputOptions> opts(NewComponent<TOutputOptions>(nullptr));
    opts->RestartCurveNrOnGroupBreakCheckFld->SetChecked(c.Restart);
    frame->OutpOptions = opts.get();
    // Each case gets a table of its own, so no rows or numbers carry over from the one before.
    const std::string table = "N" + std::to_string(k++);
    FillTable(table, c.Types);
    frame->SetCurveAndGroupNrs();
    EXPECT_EQ(Column(table, "IDCURVE"), c.Curves);
    EXPECT_EQ(Column(table, "IDGROUP"), c.Groups);
    // The query shows the numbers written.
    EXPECT_EQ(dm.qryCase.RecordCount(), static_cast<int>(c.Types.size()));
    // The options object dies at the end of this pass, so the frame must not keep its pointer.
    frame->OutpOptions = nullptr;
  }
}

TEST_F(OutpTableFrameTest, NumberingLeavesFurtherCasesOfTheQueryAlone) {
  FillTable("OTHER", {D, B, D});
  // 9 and 8 are marks that numbering would not produce for these rows, so any write to the second
  // table would show.
  dm.ZOL_FDConnection.ExecSQL("UPDATE \"OTHER\" SET IDCURVE = 9, IDGROUP = 8");
  FillTable("MAIN", {D, B, D});
  Show("MAIN", {"OTHER"});
  ASSERT_EQ(dm.qryCase.RecordCount(), 7); // 3 + case break + 3
  frame->SetCurveAndGroupNrs();
  EXPECT_EQ(Column("MAIN", "IDCURVE"), (std::vector<int64_t>{1, N, 2}));
  EXPECT_EQ(Column("OTHER", "IDCURVE"), (std::vector<int64_t>{9, 9, 9}));
  EXPECT_EQ(Column("OTHER", "IDGROUP"), (std::vector<int64_t>{8, 8, 8}));
}

// IDs are handed out in steps of 10, which leaves gaps for breaks. With row 40 focused the first
// break takes 39. The second finds 39 in use and gets the next generated ID, 50, which puts it at
// the end of the table.
TEST_F(OutpTableFrameTest, BreakLandsInTheFreeIdBeforeTheFocusedRowElseTakesTheNextId) {
  FillTable("T", {D, D, D, D}); // IDs 10 .. 40 from the generator
  frame->FocusRow(3);
  ASSERT_EQ(dm.qryCase.FieldByName("ID").AsInteger(), 40);
  frame->InsertBreak(ptBreak, false);
  EXPECT_EQ(Column("T", "ID"), (std::vector<int64_t>{10, 20, 30, 39, 40}));
  frame->FocusRow(4);
  ASSERT_EQ(dm.qryCase.FieldByName("ID").AsInteger(), 40);
  frame->InsertBreak(ptGroup, false);
  EXPECT_EQ(Column("T", "ID"), (std::vector<int64_t>{10, 20, 30, 39, 40, 50}));
  EXPECT_EQ(Column("T", "POINTTYPE"), (std::vector<int64_t>{D, D, D, B, D, G}));
  // Inserting does not renumber: the points keep their 0, and the new break rows hold NULL.
  EXPECT_EQ(Column("T", "IDCURVE"), (std::vector<int64_t>{0, 0, 0, N, 0, N}));
  frame->InsertBreak(ptGroup, true);
  EXPECT_EQ(Column("T", "POINTTYPE").back(), G);
  // Four points and three breaks; the count shows that the third insert added a row, as the last
  // type was already a group break.
  EXPECT_EQ(frame->TableStatusBar->Panels(0)->Text, "7 records");
}

// The kind passed is the row type to remove, and -1 removes every kind of break. The points stay
// in each case.
TEST_F(OutpTableFrameTest, DeletesBreaksOfOneKindOrAll) {
  const struct {
    int Kind;
    std::vector<int64_t> Left;
  } cases[] = {{B, {D, A, G, D}}, {A, {D, B, G, D}}, {G, {D, B, A, D}}, {-1, {D, D}}};
  int k = 0;
  for (const auto& c : cases) {
    const std::string table = "B" + std::to_string(k++);
    FillTable(table, {D, B, A, G, D});
    frame->DeleteBreaks(c.Kind);
    EXPECT_EQ(Column(table, "POINTTYPE"), c.Left) << c.Kind;
  }
}

TEST_F(OutpTableFrameTest, DeletesTheSelectedRowsOfThePrimaryTableAndCountsWhatIsLeft) {
  FillTable("OTHER", {D, D});
  FillTable("MAIN", {D, B, D, D});
  Show("MAIN", {"OTHER"});
  frame->SetCurveAndGroupNrs();
  // Row indices of the joined view: 0 to 3 are MAIN, 4 is the case break and 5 and 6 are OTHER.
  frame->SelectedRows = {1, 2, 5}; // the break, a MAIN point, an OTHER point
  frame->DeleteSelectedRecords();
  EXPECT_EQ(Column("MAIN", "POINTTYPE"), (std::vector<int64_t>{D, D}));
  EXPECT_EQ(Count("OTHER"), 2);
  EXPECT_TRUE(frame->SelectedRows.empty());
  // Two rows left in MAIN, the case break and the two untouched rows of OTHER.
  EXPECT_EQ(frame->TableStatusBar->Panels(0)->Text, "5 records");
  EXPECT_EQ(frame->TableStatusBar->Panels(1)->Text, frame->CurveText());
  EXPECT_NE(frame->CurveText().find("  dataseries / curves"), std::string::npos);
}

// Clearing with confirmation removes rows only after OK. The result tells whether something was
// cleared: it is false after Cancel, for an empty table and when the database refuses.
TEST_F(OutpTableFrameTest, ClearingKeepsRowsUnlessConfirmedAndReportsDatabaseErrors) {
  FillTable("T", {D, D});
  EXPECT_FALSE(frame->ClearTable(true)); // headless answer Cancel
  EXPECT_EQ(Count("T"), 2);
  ASSERT_FALSE(dialogs.Log().empty());
  EXPECT_EQ(dialogs.Log().back().Text, "Delete all Records (cannot be restored)?");
  QueueDialogAnswer(mrOk);
  EXPECT_TRUE(frame->ClearTable(true));
  EXPECT_EQ(Count("T"), 0);
  EXPECT_TRUE(dm.qryCase.Active());
  EXPECT_EQ(frame->PanelText(), TOutpTableFrame::EmptyTableText);
  EXPECT_FALSE(frame->ClearTable(false)); // nothing to clear

  FillTable("GONE", {D});
  std::vector<std::string> logged;
  frame->OnLogError = [&](const std::string& m) { logged.push_back(m); };
  // Dropping the table behind the frame's back makes the next clear fail in the database. The
  // error has to arrive at OnLogError with the table's name instead of leaving ClearTable as an
  // exception.
  dm.ZOL_FDConnection.ExecSQL("DROP TABLE \"GONE\"");
  EXPECT_FALSE(frame->ClearTable(false));
  EXPECT_FALSE(logged.empty());
  EXPECT_NE(logged.front().find("GONE"), std::string::npos) << logged.front();
}

TEST_F(OutpTableFrameTest, ColumnsGoIntoBandsByCategoryWithTheirColours) {
  dm.CreateCaseTable("T");
  for (const char* f : {"FN", "CALC1", "ALT", "WF", "XX"})
    ASSERT_TRUE(dm.AddOutputColumn("T", f));
  Show("T");
  frame->FlightConditionsCategory = "Flight conditions";
  // Stands in for the owner's lookup: it returns the band caption and sets the colour and the
  // calculated flag. An empty caption still gives a band, the last one here.
  frame->OnGetCategory = [](const std::string& f, TColor& c, bool& calc) -> std::string {
    calc = false;
    c = clDefault;
    if (f == "FN" || f == "WF") {
      c = RGB(240, 10, 20);
      return "Nozzle1";
    }
    if (f == "CALC1") {
      c = 12639424;
      calc = true;
      return "Calculated";
    }
    if (f == "ALT") {
      c = RGB(0, 0, 0);
      return "Flight conditions";
    }
    return "";
  };
  frame->RefreshcxGrid1DBbandedTableView1Columns();
  frame->RefreshcxGrid1DBbandedTableView1Columns(); // a rebuild gives the same table
  ASSERT_EQ(frame->Bands.size(), 5u);
  // An ordinary category colour is lightened by 30 in each channel, capped at 255: RGB(240, 10,
  // 20) becomes RGB(255, 40, 50), as 270 is cut to 255. The default colour passes through
  // unchanged, and the calculated band has a colour of its own that does not follow this sum.
  const struct {
    const char* Caption;
    TColor Color;
  } bands[] = {{"General", clDefault},
               {"Flight conditions", RGB(30, 30, 30)},
               {"Nozzle1", RGB(255, 40, 50)},
               {"Calculated", 15780518},
               {"", clDefault}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(frame->Bands[i].Caption, bands[i].Caption) << i;
    EXPECT_EQ(frame->Bands[i].Color, bands[i].Color) << i;
  }
  std::string shown;
  for (const TOutpTableColumn* c : frame->DisplayColumns())
    shown += c->Caption + "|";
  // Columns are gathered by band, not kept in the order they were added: ALT was added third but
  // comes before FN, and WF moves up beside FN.
  EXPECT_EQ(shown, "Point / time|Type|curve #|group #|Comment|ALT|FN|WF|CALC1|XX|");
  EXPECT_EQ(frame->Columns.back().Color, clDefault);
}

// A column that the query computes gets the calculated band colour, even
// when its category alone would colour the band otherwise.
TEST_F(OutpTableFrameTest, ColumnsTheQueryComputesGetTheCalculatedBandColour) {
  std::unique_ptr<TOutputOptions> o{NewComponent<TOutputOptions>(nullptr)};
  o->AddCalcColToGrid("FN_2", "FN*2", "kN", "0.0");
  dm.CalcColOptions = o.get();
  dm.CreateCaseTable("T");
  ASSERT_TRUE(dm.AddOutputColumn("T", "FN"));
  Show("T");
  WriteRow(D, {{"FN", 1.5}});
  ASSERT_TRUE(dm.AddCalcField("FN_2", "kN", "0.0"));
  frame->OnGetCategory = [](const std::string& f, TColor& c, bool& calc) -> std::string {
    // The flag stays false even for FN_2, so the frame can learn only from the query that the
    // column is computed.
    calc = false;
    c = f == "FN" ? RGB(240, 10, 20) : TColor(12639424);
    return f == "FN" ? "Nozzle1" : "Calculated";
  };
  frame->RefreshcxGrid1DBbandedTableView1Columns();
  ASSERT_EQ(frame->Bands.size(), 3u);
  EXPECT_EQ(frame->Bands[1].Caption, "Nozzle1");
  EXPECT_EQ(frame->Bands[1].Color, RGB(255, 40, 50));
  EXPECT_EQ(frame->Bands[2].Caption, "Calculated");
  EXPECT_EQ(frame->Bands[2].Color, 15780518);
  const TOutpTableColumn& c = frame->Columns.back();
  EXPECT_EQ(c.FieldName, "FN_2");
  EXPECT_EQ(c.Color, 15780518);
  EXPECT_EQ(c.Caption, "FN_2\r\nkN");
  // 1.5 times 2, shown in the format given with the definition.
  EXPECT_EQ(frame->CellText(0, c), "3.0");
}

TEST_F(OutpTableFrameTest, ClipboardCopiesTabsAndLinesWithCaptionsOnOneLine) {
  ExportFixture();
  // A caption of two lines would split the heading row of the pasted text, so its line break is
  // copied as a space.
  frame->Columns.back().Caption = "FN\r\nkN";
  frame->CopyToClipboard(true);
  // The clipboard carries 15 significant digits, one fewer than the stored 52.12345678901234,
  // which the file exports keep. A break row fills only its type cell but still has all its tabs,
  // so the columns stay aligned.
  EXPECT_EQ(Clipboard()->AsText(), "Point / time\tType\tcurve #\tgroup #\tComment\tFN kN\r\n"
                                   "0.5\tOff-design\t0\t0\tdesign, \"first\"\t52.1234567890123\r\n"
                                   "\t<break>\t\t\t\t\r\n"
                                   "5\tOff-design\t0\t0\tsecond\t-1.5E-7\r\n");
  // Index 2 is the third row. With a selection the action copies just that row, still under the
  // caption line.
  frame->SelectedRows = {2};
  frame->otCopyToClipboardAction->Execute();
  EXPECT_EQ(Clipboard()->AsText(), "Point / time\tType\tcurve #\tgroup #\tComment\tFN kN\r\n"
                                   "5\tOff-design\t0\t0\tsecond\t-1.5E-7\r\n");
}

// newline='' leaves line ends to the csv module, as it requires for reading quoted fields
// correctly.
const char* kCsvReader = R"(import csv, sys
with open(sys.argv[1], newline='') as f:
    for row in csv.reader(f):
        print('|'.join(row))
)";

// Unpacks the workbook and prints each row as six cells, marked s: for a shared string and n: for
// a number, so a number stored as text would be noticed. Cells are placed by their reference,
// since empty ones may be absent: the letters count in base 26, so A gives 0, B gives 1 and AA
// gives 26.
const char* kXlsxReader = R"(import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
def col(ref):
    n = 0
    for ch in ref:
        if ch.isalpha(): n = n * 26 + ord(ch) - 64
    return n - 1
for row in sheet.find('m:sheetData', ns).findall('m:row', ns):
    cells = {}
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        if v is None: continue
        if c.get('t') == 's': cells[col(c.get('r'))] = 's:' + shared[int(v.text)]
        else: cells[col(c.get('r'))] = 'n:' + repr(float(v.text))
    print('|'.join(cells.get(i, '') for i in range(6)))
)";

TEST_F(OutpTableFrameTest, CsvReadsBackWithEveryDigit) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  ExportFixture();
  const std::string file = tmp.File("out.csv");
  ASSERT_TRUE(frame->ExportToCSV(file, false));
  EXPECT_EQ(Python(kCsvReader, file), "Point / time|Type|curve #|group #|Comment|FN\n"
                                      "0.5|Off-design|0|0|design, \"first\"|52.12345678901234\n"
                                      "|<break>||||\n"
                                      "5|Off-design|0|0|second|-1.5e-07\n");
  // Shift held on the toolbar button: the selection only; an existing file
  // is kept (headless No).
  frame->SelectedRows = {1};
  auto* csvButton = dynamic_cast<TControl*>(frame->FindComponent("SaveAsCsvButton"));
  ASSERT_NE(csvButton, nullptr);
  QueueFileName(file);
  ASSERT_TRUE(zol::ClickControl(csvButton, TShiftState{ssShift}));
  EXPECT_EQ(Python(kCsvReader, file).substr(0, 12), "Point / time");
  // This number is in the first export but not in the selected break row, so finding it proves
  // that the old file was not overwritten.
  EXPECT_NE(Python(kCsvReader, file).find("52.12345678901234"), std::string::npos);
  const std::string sel = tmp.File("sel.csv");
  QueueFileName(sel);
  ASSERT_TRUE(zol::ClickControl(csvButton, TShiftState{ssShift}));
  EXPECT_EQ(Python(kCsvReader, sel), "Point / time|Type|curve #|group #|Comment|FN\n"
                                     "|<break>||||\n");
  // Without Shift: every row.
  const std::string all = tmp.File("all.csv");
  QueueFileName(all);
  ASSERT_TRUE(zol::ClickControl(csvButton));
  // The text stands in row 2, outside the selection that is still set, so its presence shows that
  // the selection was ignored.
  EXPECT_NE(Python(kCsvReader, all).find("second"), std::string::npos);
}

TEST_F(OutpTableFrameTest, XlsxReadsBackWithNumbersAsNumbers) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  ExportFixture();
  const std::string file = tmp.File("out.xlsx");
  ASSERT_TRUE(frame->ExportToXLSX(file, false));
  EXPECT_EQ(Python(kXlsxReader, file),
            "s:Point / time|s:Type|s:curve #|s:group #|s:Comment|s:FN\n"
            "n:0.5|s:Off-design|n:0.0|n:0.0|s:design, \"first\"|n:52.12345678901234\n"
            "|s:<break>||||\n"
            "n:5.0|s:Off-design|n:0.0|n:0.0|s:second|n:-1.5e-07\n");
  // A folder that does not exist gives false, not an exception.
  EXPECT_FALSE(frame->ExportToXLSX(tmp.File("no/such/folder/out.xlsx"), false));
}

// The table's long row-by-row work runs under the frame's progress box:
// Pause holds it at its next row until Continue, after which it ends as it
// would have without the pause; Cancel ends it with nothing changed.
TEST_F(OutpTableFrameTest, ThePlayPauseBoxHoldsAndCancelsTheLongTableWork) {
  TProgressBox* box = frame->ProgressBox;
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->PauseBtn->Visible());
  EXPECT_TRUE(box->PlayBtn->Visible());
  EXPECT_FALSE(box->Visible());
  ExportFixture();
  const std::string csv = tmp.File("held.csv");
  // A known text, so that a cancelled copy can be seen to leave the clipboard alone.
  Clipboard()->SetAsText("kept");
  const struct {
    const char* Caption;
    std::function<void()> Run;
  } works[] = {
      {TOutpTableFrame::RenumberingCaption, [&] { frame->SetCurveAndGroupNrs(); }},
      {TOutpTableFrame::CopyingCaption, [&] { frame->CopyToClipboard(true); }},
      {TOutpTableFrame::ExportingCaption, [&] { frame->ExportToCSV(csv, false); }},
  };
  // Cancel has to come first: its checks expect zeros in IDCURVE, the old clipboard text and no
  // CSV file, and the Continue pass changes all three.
  for (bool cancel : {true, false}) {
    for (const auto& w : works) {
      SCOPED_TRACE(std::string(w.Caption) + (cancel ? " Cancel" : " Continue"));
      int calls = 0, held = 0;
      std::string caption;
      // Plays the user from within the message handling of the running work. The first call with
      // the box visible presses Pause, the next ones find the work held, and the fourth presses
      // Cancel or Play.
      MessageHook person([&] {
        if (!box->Visible()) return;
        ++calls;
        if (calls == 1) {
          caption = box->Caption();
          ClickControl(box->PauseBtn);
          return;
        }
        // Counted before the button is pressed in the same call, so calls 2, 3 and 4 give the
        // expected 3. A larger count would mean that the pause went on after the release.
        if (!box->PlayBtn->Down()) ++held;
        if (calls == 4)
          ClickControl(cancel ? static_cast<TControl*>(box->CancelBtn)
                              : static_cast<TControl*>(box->PlayBtn));
      });
      w.Run();
      EXPECT_EQ(caption, w.Caption);
      EXPECT_EQ(held, 3) << "the work waited through the pause";
      EXPECT_FALSE(box->Visible());
    }
    if (cancel) {
      EXPECT_EQ(Column("T1", "IDCURVE"), (std::vector<int64_t>{0, N, 0}));
      EXPECT_EQ(Clipboard()->AsText(), "kept");
      EXPECT_FALSE(FileExists(csv));
    } else {
      EXPECT_EQ(Column("T1", "IDCURVE"), (std::vector<int64_t>{1, N, 2}));
      EXPECT_EQ(Clipboard()->AsText(), frame->GridText(true));
      EXPECT_NE(Clipboard()->AsText().find("second"), std::string::npos);
      EXPECT_TRUE(FileExists(csv));
    }
  }
  frame->FrameFinal();
  EXPECT_EQ(frame->ProgressBox, nullptr);
}

TEST_F(OutpTableFrameTest, PopupItemsDeleteBreaksOfTheirKindAndEditExpressionsRefreshes) {
  EXPECT_TRUE(frame->EditCalcExpressionsItem->Visible());
  // Index 0 stands for all breaks, 3 for group breaks and 4 for case breaks.
  EXPECT_FALSE(frame->DeleteBreaksItems[4]->Visible()); // <case-break>: only in multi-case views
  FillTable("P", {D, B, A, G, D});
  frame->DeleteBreaksItems[3]->Click(); // All <group>
  EXPECT_EQ(Column("P", "POINTTYPE"), (std::vector<int64_t>{D, B, A, D}));
  frame->DeleteBreaksItems[0]->Click(); // All breaks
  EXPECT_EQ(Column("P", "POINTTYPE"), (std::vector<int64_t>{D, D}));

  // Whatever the options dialog answers, the owner rebuilds its fields.
  int rebuilt = 0;
  frame->OnCalcExpressionsEdited = [&] { ++rebuilt; };
  frame->EditCalcExpressionsItem->Click(); // no dialog: nothing to refresh
  for (bool ok : {false, true}) {
    frame->OnEditCalcExpressions = [ok] { return ok; };
    frame->EditCalcExpressionsItem->Click();
  }
  // One rebuild for each click: with no dialog handler set, with the answer false and with the
  // answer true.
  EXPECT_EQ(rebuilt, 3);
  int reset = 0;
  frame->OnResetColumns = [&] { ++reset; };
  frame->ResetTableAction->Execute();
  EXPECT_EQ(reset, 1);
}

TEST_F(OutpTableFrameTest, ResetTableLayoutRestoresTheSavedVisibilityAndRebuildsColumns) {
  dm.CreateCaseTable("L");
  for (const char* f : {"FN", "WF"})
    ASSERT_TRUE(dm.AddOutputColumn("L", f));
  Show("L");
  frame->RefreshcxGrid1DBbandedTableView1Columns();
  auto shown = [&] {
    std::string r;
    for (const TOutpTableColumn* c : frame->DisplayColumns())
      r += c->FieldName + "|";
    return r;
  };
  // Looks the column up afresh at each use, because a rebuild may replace the entries and leave an
  // older reference dangling. An unknown name throws, so a misspelt one cannot pass unnoticed.
  auto column = [&](const std::string& name) -> TOutpTableColumn& {
    for (TOutpTableColumn& c : frame->Columns)
      if (c.FieldName == name) return c;
    throw std::runtime_error(name);
  };
  const std::string initial = "POINTTIME|POINTTYPE|IDCURVE|IDGROUP|COMMENT|FN|WF|";
  EXPECT_EQ(shown(), initial);

  // No saved layout: the initial one.
  column("COMMENT").Visible = false;
  // ID is hidden in the initial layout, so the reset has to undo changes in both directions.
  column("ID").Visible = true;
  frame->ResetTableLayoutAction->Execute();
  EXPECT_EQ(shown(), initial);

  // A saved layout: its visibility, and a column added since then is shown.
  column("POINTTYPE").Visible = false;
  column("WF").Visible = false;
  TMemoryStream saved;
  frame->SaveTableLayout(saved);
  frame->DefaultTabelLayout = &saved;
  // With everything visible, only the saved layout can hide POINTTYPE, WF and ID again.
  for (TOutpTableColumn& c : frame->Columns)
    c.Visible = true;
  // N1 is not in the saved stream, which tests that a column without a saved entry stays shown.
  ASSERT_TRUE(dm.AddOutputColumn("L", "N1"));
  dm.qryCase.Refresh();
  frame->ResetTableLayoutAction->Execute();
  EXPECT_EQ(shown(), "POINTTIME|IDCURVE|IDGROUP|COMMENT|FN|N1|");
  frame->ResetTableLayoutAction->Execute(); // the stream is read again from its start
  EXPECT_EQ(shown(), "POINTTIME|IDCURVE|IDGROUP|COMMENT|FN|N1|");
  // The stream is local to this test while the frame lives on into TearDown, so the pointer is
  // cleared first.
  frame->DefaultTabelLayout = nullptr;
}

// The category comes from the object that posted the field: the component's name, the IDstr of the
// flight conditions form or System for the model window. An unrelated object or an unknown field
// gives an empty category and the default colour.
TEST(OutputCategoryTest, BandCaptionAndColourFollowTheFormThatPostedTheField) {
  InitParTypeTables();
  TForm modelWindow(nullptr);
  TZOLmodelcompform comp(nullptr);
  comp.CompName->SetText("Nozzle1");
  comp.ZOLcomponentColor->SetColorValue(RGB(240, 10, 20));
  TFormFlyCon flyCon(nullptr);
  flyCon.ZOLcomponentColor = RGB(1, 2, 3);
  TObject stranger;

  TOutputParameterArray a;
  a.AddToOutputDataArrays(&flyCon, "ALT", 0, "0.0", "m");
  a.AddToOutputDataArrays(&comp, "FN", 0, "0.0", "kN");
  a.AddToOutputDataArrays(&modelWindow, "SFC", 0, "0.0", "g/kN/s");
  a.AddToOutputDataArrays(&stranger, "ODD", 0, "0.0", "");
  // Entries from this index on count as calculated. CALC1 therefore becomes Calculated although
  // the model window posted it, just as it posted SFC, which becomes System.
  a.CalcOutputDataArrayFirst = a.Length();
  a.AddToOutputDataArrays(&modelWindow, "CALC1", 0, "0.0", "");

  const struct {
    const char* Field;
    std::string Category;
    TColor Color;
  } cases[] = {{"alt", flyCon.IDstr(), RGB(1, 2, 3)},
               {"FN", "Nozzle1", RGB(240, 10, 20)},
               {"SFC", "System", clDefault},
               {"CALC1", "Calculated", 12639424},
               {"ODD", "", clDefault},
               {"MISSING", "", clDefault}};
  for (const auto& c : cases) {
    // Starts from a colour that no case expects, so the function must set the default itself and
    // not merely leave the argument alone.
    TColor color = clRed;
    EXPECT_EQ(GetOutputParCategoryName_and_Color(a, &modelWindow, c.Field, color), c.Category)
        << c.Field;
    EXPECT_EQ(color, c.Color) << c.Field;
  }
}

// The table's and the XY graph's buttons and menu items, found by their
// captions and pressed, are tested on the model window that shows them
// (tests/shell/ModelWindowFramesTest.cpp).

} // namespace
} // namespace zol::test
