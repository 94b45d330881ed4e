// Every case of every sample stored as a user stores it: through --db,
// --table as CSV and as XLSX and --graph of the case's kind, each run ends
// with exit 0; the database's case table holds the case's rows with a
// column for every output that --list names, and the table export holds
// the same rows with the same values. The database is read back by the
// engine's command-line tool, as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CaseTableFiles.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;
namespace fs = std::filesystem;

namespace {

const std::string Examples = ZOL_EXAMPLES_DIR;

// The output names that --list gives for the design point of its case.
std::set<std::string> ListedOutputs(const std::string& Out) {
  std::set<std::string> r;
  const size_t at = Out.find("\noutputs at the design point");
  if (at == std::string::npos) return r;
  for (const std::string& line : Lines(Out.substr(at + 1))) {
    if (line.rfind("  ", 0) != 0 && line.rfind("* ", 0) != 0) continue;
    const auto w = Words(line.substr(2));
    if (!w.empty()) r.insert(w[0]);
  }
  return r;
}

bool IsFixedColumn(const std::string& Name) {
  for (const char* f :
       {"ID", "CASENAME", "POINTTYPE", "POINTTIME", "COMMENT", "IDCURVE", "IDGROUP"})
    if (Name == f) return true;
  return false;
}

struct TSampleCase {
  const char* Project;
  const char* Case;
  const char* Table; // its case table: "T" + sample number + case number + name
  const char* Graph; // a single point over a map, a series or transient as a curve
};

// Every case of the four samples, as ZolrunOutputs.ListNamesCasesInputsAndOutputs
// lists them.
const TSampleCase SampleCases[] = {
    {"turbojet.mxl", "Design", "T11_DESIGN", "map:Compressor"},
    {"turbojet.mxl", "Part power", "T12_PARTPOWER", "xy:Wf_cc,Pt3"},
    {"turbojet.mxl", "Fuel step", "T13_FUELSTEP", "xy:Wf_cc,Pt3"},
    {"turbojet.mxl", "Steady state", "T14_STEADYSTATE", "map:Turbine"},
    {"turbojet_governed.mxl", "Design", "T11_DESIGN", "map:Compressor"},
    {"turbojet_governed.mxl", "PLA series", "T12_PLASERIES", "xy:Wf_cc,Pt3"},
    {"turbojet_governed.mxl", "Slam", "T13_SLAM", "xy:Wf_cc,Pt3"},
    {"turbojet_governed.mxl", "Overspeed", "T14_OVERSPEED", "xy:Wf_cc,Pt3"},
    {"turbofan.mxl", "Design", "T11_DESIGN", "map:Fan"},
    {"turbofan.mxl", "Part power", "T12_PARTPOWER", "xy:Wf_cc,Pt3"},
    {"turbofan.mxl", "Altitude", "T13_ALTITUDE", "xy:Wf_cc,Pt3"},
    {"turbofan.mxl", "Fuel step", "T14_FUELSTEP", "xy:Wf_cc,Pt3"},
    {"turbofan.mxl", "Steady state", "T15_STEADYSTATE", "map:Fan"},
    {"turboprop.mxl", "Design", "T11_DESIGN", "map:Compressor"},
    {"turboprop.mxl", "Take-off", "T12_TAKEOFF", "map:Compressor"},
    {"turboprop.mxl", "Power series", "T13_POWERSERIES", "xy:Wf_cc,Pt3"},
    {"turboprop.mxl", "Steady state", "T14_STEADYSTATE", "map:Compressor"},
};

// The case in a test's name and in its messages.
void PrintTo(const TSampleCase& C, std::ostream* Os) {
  *Os << C.Project << ", " << C.Case;
}

class ZolrunCaseTables : public ::testing::TestWithParam<TSampleCase> {};

TEST_P(ZolrunCaseTables, EveryCaseIsStoredExportedAndDrawn) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  const TSampleCase& c = GetParam();
  TempDir dir;
  const std::string project = Examples + "/" + c.Project;
  const TRun list = Zolrun(dir, {project, "--case", c.Case, "--list"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  const std::set<std::string> listed = ListedOutputs(list.Out);
  ASSERT_GT(listed.size(), 50u) << list.Out;

  // --db: the case's table holds the rows, a column per listed output.
  const std::string db = dir.File("case.fdb");
  const TRun stored = Zolrun(dir, {project, "--case", c.Case, "--db", db});
  ASSERT_EQ(stored.Status, 0) << stored.Err;
  const TStoredTable table = StoredTable(dir, db, c.Table);
  ASSERT_EQ(table.Status, 0) << table.Output;
  ASSERT_FALSE(table.Rows.empty()) << table.Output;
  std::set<std::string> outputs;
  for (const std::string& col : table.Columns)
    if (!IsFixedColumn(col)) outputs.insert(col);
  EXPECT_EQ(outputs, listed);

  // --table as CSV: a row per stored row, in order, with the stored values
  // (the tool prints 16 digits, the export all of them); an empty cell for
  // a NULL.
  // The case tables of --table and --graph go into a database of this
  // temporary folder, removed when zolrun ends.
  const std::string tmp = dir.File("tmp");
  fs::create_directories(tmp);
  const auto inTmp = [&](const std::vector<std::string>& Args) {
    std::string line = "TMPDIR=" + ShellWord(tmp) + " " + ShellWord(ZolrunExe());
    for (const std::string& a : Args)
      line += " " + ShellWord(a);
    return RunProgram(line + " 2>&1 >/dev/null");
  };
  const auto same = [](const std::string& Stored, const std::string& Exported) {
    if (Stored == "<null>") return Exported.empty();
    if (Exported.empty()) return false;
    const double v = std::strtod(Stored.c_str(), nullptr);
    return std::fabs(std::strtod(Exported.c_str(), nullptr) - v) <=
           PrintedTolerance(Stored) + 1e-15 * std::fabs(v);
  };
  const std::string csv = dir.File("table.csv");
  ProgramRun run = inTmp({project, "--case", c.Case, "--table", csv});
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_TRUE(fs::is_empty(tmp));
  const auto rows = CsvRows(csv);
  ASSERT_EQ(rows.size(), table.Rows.size() + 1) << ReadFileBytes(csv);
  size_t compared = 0;
  for (const std::string& name : outputs) {
    const int col = Column(rows[0], name);
    ASSERT_GE(col, 0) << name << " is no column of the export";
    for (size_t r = 0; r < table.Rows.size(); ++r) {
      const std::string& cell = rows[r + 1].at(static_cast<size_t>(col));
      EXPECT_TRUE(same(table.Rows[r].at(name), cell))
          << name << " row " << r << ": stored " << table.Rows[r].at(name) << ", exported '" << cell
          << "'";
      ++compared;
    }
  }
  EXPECT_GE(compared, outputs.size());
  // The point or time of each row (a single-precision column: 0.40000001
  // is the 0.4 of the export).
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const double t = std::strtod(table.Rows[r].at("POINTTIME").c_str(), nullptr);
    EXPECT_NEAR(std::strtod(rows[r + 1].at(0).c_str(), nullptr), t, 1e-6 * std::max(1.0, t))
        << "row " << r;
  }

  // --table as XLSX: the same rows and values.
  const std::string xlsx = dir.File("table.xlsx");
  run = inTmp({project, "--case", c.Case, "--table", xlsx});
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_TRUE(fs::is_empty(tmp));
  std::string bookOutput;
  const auto book = WorkbookColumns(dir, xlsx, bookOutput);
  for (const std::string& name : outputs) {
    ASSERT_TRUE(book.count(name)) << name << "\n" << bookOutput;
    const auto& cells = book.at(name);
    ASSERT_EQ(cells.size(), table.Rows.size()) << name;
    for (size_t r = 0; r < cells.size(); ++r)
      EXPECT_TRUE(same(table.Rows[r].at(name), cells[r]))
          << name << " row " << r << ": stored " << table.Rows[r].at(name) << ", in the workbook '"
          << cells[r] << "'";
  }

  // --graph of the case's kind: a picture.
  const std::string png = dir.File("graph.png");
  run = inTmp({project, "--case", c.Case, "--graph", c.Graph, png});
  ASSERT_EQ(run.Status, 0) << c.Graph << "\n" << run.Output;
  EXPECT_EQ(ReadFileBytes(png).substr(0, 4), "\x89PNG");
  EXPECT_TRUE(fs::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(Samples, ZolrunCaseTables, ::testing::ValuesIn(SampleCases),
                         [](const ::testing::TestParamInfo<TSampleCase>& i) {
                           const std::string project = i.param.Project;
                           std::string name;
                           for (char ch : project.substr(0, project.find('.')) + "_" + i.param.Case)
                             if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_')
                               name += ch;
                           return name;
                         });

} // namespace
