// zolrun as a whole process, for the benchmarks that time what a user waits
// for from the command line: the program to start (ZOLRUN names another
// build to compare under the same load, else the build's own, which
// ZOL_ZOLRUN_PATH names) and a run of it with its output thrown away.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

inline std::string ZolrunPath() {
  const char* env = std::getenv("ZOLRUN");
  return env && *env ? env : ZOL_ZOLRUN_PATH;
}

// One command line and environment, run as often as asked; the process's
// standard output and error go to /dev/null.
class TQuietRun {
public:
  // Env: entries that replace the benchmark's own of the same name (a name
  // set twice would be read as the first by some and the last by others).
  explicit TQuietRun(std::vector<std::string> Args, std::vector<std::string> Env = {})
      : FArgs(std::move(Args)) {
    auto replaced = [&](const char* e) {
      for (const std::string& x : Env) {
        const size_t eq = x.find('=');
        if (eq != std::string::npos && std::strncmp(e, x.c_str(), eq + 1) == 0) return true;
      }
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (!replaced(*e)) FEnvText.push_back(*e);
    FEnvText.insert(FEnvText.end(), Env.begin(), Env.end());
    for (std::string& a : FArgs)
      FArgv.push_back(a.data());
    FArgv.push_back(nullptr);
    for (std::string& e : FEnvText)
      FEnv.push_back(e.data());
    FEnv.push_back(nullptr);
    posix_spawn_file_actions_init(&FQuiet);
    posix_spawn_file_actions_addopen(&FQuiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&FQuiet, 2, "/dev/null", O_WRONLY, 0);
  }
  ~TQuietRun() { posix_spawn_file_actions_destroy(&FQuiet); }
  TQuietRun(const TQuietRun&) = delete;
  TQuietRun& operator=(const TQuietRun&) = delete;

  // Whether the run exited with status 0. PeakKb is then its peak resident
  // memory.
  bool operator()() {
    pid_t pid = 0;
    int status = 0;
    rusage used{};
    const bool ok = posix_spawn(&pid, FArgv[0], &FQuiet, nullptr, FArgv.data(), FEnv.data()) == 0 &&
                    wait4(pid, &status, 0, &used) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    CpuSeconds += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                  static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
    PeakKb = used.ru_maxrss;
    return ok;
  }
  long PeakKb = 0;
  // The processor time (user and system) of every run so far.
  double CpuSeconds = 0;

private:
  std::vector<std::string> FArgs, FEnvText;
  std::vector<char*> FArgv, FEnv;
  posix_spawn_file_actions_t FQuiet;
};
