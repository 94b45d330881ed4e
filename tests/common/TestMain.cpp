// The main of every test program: settings and user folders go to a private
// temporary folder, then the units start as they do when the library loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Database.h"
#include "platform/SanitizerDefaults.h"
#include "platform/Startup.h"

namespace {
// A test program removes its private folder when it ends, but one that is
// killed (a time-out, a crash, a sanitizer's abort, an interrupted run)
// cannot: the next test program removes the folders of processes that are
// gone. A folder whose process still runs, or whose number another process
// has taken since, is left alone.
void RemoveFoldersOfEndedTestPrograms(const std::filesystem::path& Temp) {
  namespace fs = std::filesystem;
  const std::string prefix = "zoltest-home-";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Temp, ec)) {
    const std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t p = static_cast<pid_t>(std::stol(pid));
    if (p == ::getpid() || ::kill(p, 0) == 0 || errno != ESRCH) continue;
    std::error_code rc;
    fs::remove_all(e.path(), rc);
  }
}
} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  RemoveFoldersOfEndedTestPrograms(fs::temp_directory_path());
  fs::path home = fs::temp_directory_path() / ("zoltest-home-" + std::to_string(::getpid()));
  fs::create_directories(home / "appdata");
  fs::create_directories(home / "documents");
  fs::create_directories(home / "machine");
  setenv("ZOL_APPDATA_DIR", (home / "appdata").c_str(), 1);
  setenv("ZOL_DOCUMENTS_DIR", (home / "documents").c_str(), 1);
  setenv("ZOL_MACHINE_DIR", (home / "machine").c_str(), 1);
  // Temporary files too: test processes running side by side picked the same
  // numbered temporary file name in a shared folder and read each other's.
  fs::create_directories(home / "tmp");
  setenv("TMPDIR", (home / "tmp").c_str(), 1);
  // The database engine keys its lock files by the database file's device and
  // inode: test processes running side by side, whose temporary databases come
  // and go and reuse inodes, get a lock folder each (child processes share
  // their parent's).
  fs::create_directories(home / "fblock");
  setenv("FIREBIRD_LOCK", (home / "fblock").c_str(), 1);
  zol::InitializeUnits();
  int rc = RUN_ALL_TESTS();
  zol::FinalizeUnits();
  ShutdownDatabaseEngineAtExit();
  std::error_code ec;
  fs::remove_all(home, ec);
  return rc;
}
