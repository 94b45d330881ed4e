// What zolrun leaves of a case table, read back as a user's tools read it:
// the table export as CSV (RFC 4180) and as a workbook (its sheet's XML,
// through python3), and the output database through the engine's own
// command-line tool (isql-fb) in a child process. The test process itself
// never attaches to a database that zolrun wrote.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

namespace zol::test {

// The rows of a CSV file (RFC 4180: fields in double quotes may hold
// commas, line ends and doubled quotes).
inline std::vector<std::vector<std::string>> CsvRows(const std::string& File) {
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

// The column of a CSV header that is Name or starts with it and its unit
// ("FN [kN]", "FN\r\n[kN]", "FN\n[kN]"); -1 when none.
inline int Column(const std::vector<std::string>& Header, const std::string& Name) {
  for (size_t i = 0; i < Header.size(); ++i)
    if (Header[i] == Name || Header[i].rfind(Name + " ", 0) == 0 ||
        Header[i].rfind(Name + "\r\n", 0) == 0 || Header[i].rfind(Name + "\n", 0) == 0)
      return static_cast<int>(i);
  return -1;
}

// The lines "KEY=..." that an isql-fb script prints from Db, values cut at
// "=", in order; the tool's whole output when it fails.
inline std::vector<std::string> Query(const TempDir& Dir, const std::string& Db,
                                      const std::string& Sql, const std::string& Key,
                                      std::string& Output) {
  const std::string script = Dir.File("query.sql");
  WriteFileBytes(script, Sql);
  const ProgramRun run =
      RunProgram("isql-fb -user SYSDBA -q -i " + ShellWord(script) + " " + ShellWord(Db));
  Output = run.Output;
  std::vector<std::string> values;
  if (run.Status != 0) return values;
  for (const std::string& line : Lines(run.Output)) {
    const auto w = Words(line);
    if (!w.empty() && w[0].rfind(Key + "=", 0) == 0) values.push_back(w[0].substr(Key.size() + 1));
  }
  return values;
}

// The rows of a table of Db in ID order, as isql-fb prints them (one
// "COLUMN value" line per column; "<null>" for NULL), with its columns in
// their order. Status is the tool's exit status, Output what it printed.
struct TStoredTable {
  std::vector<std::string> Columns;
  std::vector<std::map<std::string, std::string>> Rows;
  int Status = -1;
  std::string Output;
};

inline TStoredTable StoredTable(const TempDir& Dir, const std::string& Db,
                                const std::string& Table) {
  TStoredTable t;
  const std::string script = Dir.File("rows.sql");
  WriteFileBytes(script, "SET LIST ON;\nSELECT * FROM \"" + Table + "\" ORDER BY ID;\n");
  const ProgramRun run =
      RunProgram("isql-fb -user SYSDBA -q -i " + ShellWord(script) + " " + ShellWord(Db));
  t.Status = run.Status;
  t.Output = run.Output;
  if (run.Status != 0) return t;
  bool columnsDone = false;
  for (const std::string& line : Lines(run.Output)) {
    if (line.empty() || line[0] == ' ') continue;
    const size_t gap = line.find(' ');
    const std::string name = line.substr(0, gap);
    const size_t value = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    // Every record starts with the table's first column.
    if (t.Rows.empty() || (!t.Columns.empty() && name == t.Columns[0])) {
      if (!t.Rows.empty()) columnsDone = true;
      t.Rows.emplace_back();
    }
    if (!columnsDone) t.Columns.push_back(name);
    t.Rows.back()[name] = value == std::string::npos ? std::string() : line.substr(value);
  }
  return t;
}

// The cells of a workbook's first sheet by column, keyed by the caption's
// first word ("FN" of "FN" and line end and "[kN]"), the header row left out:
// a cell without a value is empty. The map is empty when python3 cannot read
// the file; Output is what it printed.
inline std::map<std::string, std::vector<std::string>>
WorkbookColumns(const TempDir& Dir, const std::string& Xlsx, std::string& Output) {
  const std::string script = Dir.File("cells.py");
  WriteFileBytes(script,
                 "import sys, zipfile, re\n"
                 "z = zipfile.ZipFile(sys.argv[1])\n"
                 "sheet = z.read('xl/worksheets/sheet1.xml').decode()\n"
                 "ss = [re.sub(r'<[^>]+>', '', si) for si in re.findall(r'<si>(.*?)</si>',\n"
                 "      z.read('xl/sharedStrings.xml').decode(), re.S)]\n"
                 "def col(ref):\n"
                 "    n = 0\n"
                 "    for ch in re.match(r'[A-Z]+', ref).group(0): n = n * 26 + ord(ch) - 64\n"
                 "    return n\n"
                 "rows = []\n"
                 "for row in re.findall(r'<row [^>]*>(.*?)</row>', sheet, re.S):\n"
                 "    cells = {}\n"
                 "    for ref, attrs, body in re.findall(\n"
                 "            r'<c r=\"([A-Z]+)\\d+\"([^>]*?)(?:/>|>(.*?)</c>)', row, re.S):\n"
                 "        v = re.search(r'<v>(.*?)</v>', body or '')\n"
                 "        t = v.group(1) if v else ''\n"
                 "        if v and 't=\"s\"' in attrs: t = ss[int(t)]\n"
                 "        cells[col(ref)] = t\n"
                 "    rows.append(cells)\n"
                 "head = rows[0]\n"
                 "for c, name in head.items():\n"
                 "    key = re.split(r'[\\s]|_x000D_', name)[0]\n"
                 "    print(key + '=' + '|'.join(r.get(c, '') for r in rows[1:]))\n");
  const ProgramRun run = RunProgram("python3 " + ShellWord(script) + " " + ShellWord(Xlsx));
  Output = run.Output;
  std::map<std::string, std::vector<std::string>> columns;
  if (run.Status != 0) return columns;
  for (const std::string& line : Lines(run.Output))
    if (const size_t eq = line.find('='); eq != std::string::npos) {
      auto& cells = columns[line.substr(0, eq)];
      for (size_t at = eq + 1;;) {
        const size_t bar = line.find('|', at);
        cells.push_back(line.substr(at, bar == std::string::npos ? bar : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
    }
  return columns;
}

// How far a number printed as Text may be from the value it shows: half a
// unit of its last digit ("288.1500000000000": 5e-14).
inline double PrintedTolerance(const std::string& Text) {
  const size_t e = Text.find_first_of("eE");
  const std::string mantissa = Text.substr(0, e);
  const size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(Text.c_str() + e + 1);
  return 0.5001 * std::pow(10.0, exponent - decimals);
}

} // namespace zol::test
