// Every case of every sample stored as a user stores it: through --db,
// --table as CSV and as XLSX and --graph of the case's kind, each run ends
// with exit 0; the table export holds the rows of the database with their
// values, and the database's columns are the outputs that --list names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Database.h"
#include "platform/Files.h"

using namespace zol::test;
namespace fs = std::filesystem;

namespace {

const std::string Examples = ZOL_EXAMPLES_DIR;

// The rows of a CSV file (fields in double quotes may hold commas, line ends
// and doubled quotes).
std::vector<std::vector<std::string>> CsvRows(const std::string& File) {
  const std::string text = ReadFileBytes(File);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      field.clear();
      rows.push_back(row);
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// The column of a CSV header whose caption is Name and its unit on a second
// line (or Name alone); -1 when none.
int Column(const std::vector<std::string>& Header, const std::string& Name) {
  for (size_t i = 0; i < Header.size(); ++i)
    if (Header[i] == Name || Header[i].rfind(Name + "\r\n", 0) == 0 ||
        Header[i].rfind(Name + "\n", 0) == 0)
      return static_cast<int>(i);
  return -1;
}

// How far a number printed as Text may be from the value it shows: half a
// unit of its last digit.
double PrintedTolerance(const std::string& Text, double Value) {
  const size_t e = Text.find_first_of("eE");
  const std::string mantissa = Text.substr(0, e);
  const size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(Text.c_str() + e + 1);
  return 0.5001 * std::pow(10.0, exponent - decimals) + 1e-12 * std::fabs(Value);
}

struct TCase {
  std::string Name, Type;
};

// The cases that --list names, with their types.
std::vector<TCase> ListedCases(const std::string& Out) {
  std::vector<TCase> r;
  const auto lines = Lines(Out);
  for (size_t i = 1; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i) {
    const auto cells = HeaderCells(lines[i]);
    if (cells.size() >= 2) r.push_back({cells[0], cells[1]});
  }
  return r;
}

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

const char* const FixedColumns[] = {"ID",      "CASENAME", "POINTTYPE", "POINTTIME",
                                    "COMMENT", "IDCURVE",  "IDGROUP"};

bool IsFixed(const std::string& Name) {
  for (const char* f : FixedColumns)
    if (Name == f) return true;
  return false;
}

struct TSample {
  const char* Project;
  const char* MapComponent; // the graph of a single point's case
};

class ZolrunCaseTables : public ::testing::TestWithParam<TSample> {};

TEST_P(ZolrunCaseTables, EveryCaseIsStoredExportedAndDrawn) {
  const TSample& s = GetParam();
  TempDir dir;
  const std::string project = Examples + "/" + s.Project;
  // The case tables of --table and --graph go into a database of this
  // temporary folder, removed when zolrun ends.
  const std::string tmp = dir.File("tmp");
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const TRun list = Zolrun(dir, {project, "--list"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  const std::vector<TCase> cases = ListedCases(list.Out);
  ASSERT_GE(cases.size(), 4u) << list.Out;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(s.Project) + ", " + c.Name + " (" + c.Type + ")");
    const TRun outputs = Zolrun(dir, {project, "--case", c.Name, "--list"});
    ASSERT_EQ(outputs.Status, 0) << outputs.Err;
    const std::string db = dir.File("case.fdb");
    fs::remove(db);
    const TRun stored = Zolrun(dir, {project, "--case", c.Name, "--db", db});
    ASSERT_EQ(stored.Status, 0) << stored.Err;

    // The one case table of the database: its output columns and rows.
    std::vector<std::string> columns;
    std::vector<std::vector<TDBValue>> rows;
    std::vector<std::string> fields;
    {
      TDBConnection c2;
      c2.Database = db;
      c2.Open();
      const std::vector<std::string> tables = c2.GetTableNames();
      ASSERT_EQ(tables.size(), 1u);
      fields = c2.GetFieldNames(tables[0]);
      for (const std::string& f : fields)
        if (!IsFixed(f)) columns.push_back(f);
      TDBQuery q(&c2);
      q.SQL = "SELECT * FROM " + QuotedIdent(tables[0]) + " ORDER BY ID";
      q.Open();
      for (int i = 0; i < q.RecordCount(); ++i)
        rows.push_back(q.Row(i));
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()), ListedOutputs(outputs.Out));

    // The table export: a row per stored row, each stored output a column
    // with the stored values as far as their printed digits go.
    const std::string csv = dir.File("table.csv");
    const TRun table = Zolrun(dir, {project, "--case", c.Name, "--table", csv});
    ASSERT_EQ(table.Status, 0) << table.Err;
    const auto csvRows = CsvRows(csv);
    ASSERT_EQ(csvRows.size(), rows.size() + 1) << ReadFileBytes(csv);
    size_t compared = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (IsFixed(fields[f])) continue;
      const int col = Column(csvRows[0], fields[f]);
      if (col < 0) continue; // not every output is a column of the view
      for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& text = csvRows[r + 1].at(static_cast<size_t>(col));
        const TDBValue& v = rows[r][f];
        if (DBValueIsNull(v)) {
          EXPECT_EQ(text, "") << fields[f] << " row " << r;
          continue;
        }
        const double value = std::get<double>(v);
        ASSERT_FALSE(text.empty()) << fields[f] << " row " << r;
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr), value, PrintedTolerance(text, value))
            << fields[f] << " row " << r << ": " << text;
        ++compared;
      }
    }
    EXPECT_GT(compared, 0u);

    const std::string xlsx = dir.File("table.xlsx");
    const TRun book = Zolrun(dir, {project, "--case", c.Name, "--table", xlsx});
    ASSERT_EQ(book.Status, 0) << book.Err;
    EXPECT_EQ(ReadFileBytes(xlsx).substr(0, 2), "PK");

    // A series or transient as an XY graph of two of its outputs, a single
    // point over its compressor's map.
    const bool curve = c.Type.find("eries") != std::string::npos || c.Type == "Transient";
    const std::string graph = curve ? "xy:" + columns.at(0) + "," + columns.at(1)
                                    : std::string("map:") + s.MapComponent;
    const std::string png = dir.File("graph.png");
    const TRun drawn = Zolrun(dir, {project, "--case", c.Name, "--graph", graph, png});
    ASSERT_EQ(drawn.Status, 0) << graph << "\n" << drawn.Err;
    EXPECT_EQ(ReadFileBytes(png).substr(1, 3), "PNG");
    EXPECT_TRUE(fs::is_empty(tmp)); // no temporary database stays
  }
  ::unsetenv("TMPDIR");
}

INSTANTIATE_TEST_SUITE_P(Samples, ZolrunCaseTables,
                         ::testing::Values(TSample{"turbojet.mxl", "Compressor"},
                                           TSample{"turbojet_governed.mxl", "Compressor"},
                                           TSample{"turbofan.mxl", "Fan"},
                                           TSample{"turboprop.mxl", "Compressor"}),
                         [](const ::testing::TestParamInfo<TSample>& i) {
                           std::string n = i.param.Project;
                           n = n.substr(0, n.find('.'));
                           for (char& ch : n)
                             if (ch == '_') ch = 'X';
                           return n;
                         });

} // namespace
