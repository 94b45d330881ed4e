// zolrun run from a test as a child process, and the words of what it
// printed.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Files.h"

namespace zol::test {

// The zolrun under test and the library beside it: this build's, or those
// that ZOL_TEST_ZOLRUN and ZOL_TEST_LIBRARY name (CI runs the tests again on
// the Release build, where a run is quicker and a promise that holds only
// while it is slow shows).
inline const char* ZolrunExe() {
  const char* e = std::getenv("ZOL_TEST_ZOLRUN");
  return e && *e ? e : ZOLRUN_EXE;
}
inline const char* ZolLibrary() {
  const char* e = std::getenv("ZOL_TEST_LIBRARY");
  return e && *e ? e : ZOL_LIBRARY;
}

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

// zolrun with Args, its output kept in files of Dir. With TimeoutSeconds
// above 0 it is stopped (status 124) when it runs longer than that.
inline TRun Zolrun(const TempDir& Dir, const std::vector<std::string>& Args,
                   int TimeoutSeconds = 0) {
  std::string command =
      (TimeoutSeconds > 0 ? "timeout " + std::to_string(TimeoutSeconds) + " " : std::string()) +
      ShellWord(ZolrunExe());
  for (const std::string& a : Args)
    command += " " + ShellWord(a);
  command += " >" + ShellWord(Dir.File("stdout")) + " 2>" + ShellWord(Dir.File("stderr"));
  TRun r;
  const int raw = std::system(command.c_str());
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.Out = ReadFileBytes(Dir.File("stdout"));
  r.Err = ReadFileBytes(Dir.File("stderr"));
  return r;
}

// Text cut at every End (the last piece without one kept too).
inline std::vector<std::string> Lines(const std::string& Text, const std::string& End = "\n") {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < Text.size()) {
    size_t end = Text.find(End, at);
    if (end == std::string::npos) end = Text.size();
    lines.push_back(Text.substr(at, end - at));
    at = end + End.size();
  }
  return lines;
}

// A line's blank-separated words.
inline std::vector<std::string> Words(const std::string& Line) {
  std::istringstream s(Line);
  std::vector<std::string> w;
  for (std::string x; s >> x;)
    w.push_back(x);
  return w;
}

// The cells of a header line of zolrun's row table: "NAME UNIT" per column,
// the columns two blanks or more apart.
inline std::vector<std::string> HeaderCells(const std::string& Line) {
  std::vector<std::string> cells;
  size_t at = Line.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = Line.find("  ", at);
    if (end == std::string::npos) end = Line.size();
    cells.push_back(Line.substr(at, end - at));
    at = Line.find_first_not_of(' ', end);
  }
  return cells;
}

// The rows of zolrun's row table (a series, a transient) as one map of
// output name to value per row; the first column is "time" or "point".
inline std::vector<std::vector<std::pair<std::string, double>>>
PrintedRows(const std::string& Out) {
  std::vector<std::vector<std::pair<std::string, double>>> rows;
  std::vector<std::string> names;
  for (const std::string& line : Lines(Out)) {
    const auto w = Words(line);
    if (w.empty() || line.rfind("flight condition: ", 0) == 0) continue;
    if (names.empty()) {
      if (w[0] != "time" && w[0] != "point") continue;
      for (const std::string& c : HeaderCells(line))
        names.push_back(Words(c)[0]);
      continue;
    }
    std::vector<std::pair<std::string, double>> row;
    for (size_t i = 0; i < w.size() && i < names.size(); ++i)
      row.emplace_back(names[i], w[i] == "-" ? std::nan("") : std::strtod(w[i].c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

// The printed value of output Name at the last point: from the table of one
// point (NAME VALUE UNIT) or the last row of a row table; NaN when absent.
inline double PrintedValue(const std::string& Out, const std::string& Name) {
  const auto rows = PrintedRows(Out);
  if (!rows.empty()) {
    for (const auto& [name, value] : rows.back())
      if (name == Name) return value;
    return std::nan("");
  }
  for (const std::string& line : Lines(Out)) {
    const auto w = Words(line);
    if (w.size() >= 2 && w[0] == Name) return std::strtod(w[1].c_str(), nullptr);
  }
  return std::nan("");
}

} // namespace zol::test
