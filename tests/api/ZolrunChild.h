// zolrun run from a test as a child process, and the words of what it
// printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Files.h"

namespace zol::test {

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
      ShellWord(ZOLRUN_EXE);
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

} // namespace zol::test
