// How zolrun writes the files a user names: every one by the same rule (a
// symbolic link is followed and its target replaced whole, the link stays;
// nothing of the writer is left beside it), a file that cannot be written
// fails the run with its reason and leaves nothing behind, and what runs
// killed while writing left behind is cleared by the next run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DeadProcess.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;
namespace fs = std::filesystem;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

// The sample and its maps copied into Dir as NAME.
std::string ProjectCopy(const TempDir& Dir, const std::string& Name) {
  fs::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir.File("maps"),
           fs::copy_options::recursive | fs::copy_options::skip_existing);
  fs::copy_file(Sample, Dir.File(Name), fs::copy_options::overwrite_existing);
  return Dir.File(Name);
}

// zolrun with its temporary folder in Dir/tmp; standard output and error
// together.
ProgramRun ZolrunIn(const TempDir& Dir, const std::vector<std::string>& Args) {
  fs::create_directories(Dir.File("tmp"));
  std::string command = "TMPDIR=" + ShellWord(Dir.File("tmp")) + " " + ShellWord(ZolrunExe());
  for (const std::string& a : Args)
    command += " " + ShellWord(a);
  return RunProgram(command);
}

// The names in a folder that look like a writer's temporary.
std::vector<std::string> Temporaries(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp") != std::string::npos || name.rfind(".zolrun-", 0) == 0 ||
        name.rfind("zolrun-", 0) == 0)
      names.push_back(name);
  }
  return names;
}

} // namespace

// Each file zolrun writes, named through a symbolic link (to a file that
// exists, or not yet): the link stays a link and its target gets the new
// file; an XLSX table is written over one that exists as often as asked.
TEST(ZolrunWrites, EveryFileFollowsALinkAndReplacesItsTarget) {
  TempDir dir;
  const std::string project = ProjectCopy(dir, "real-project.mxl");
  fs::create_symlink("real-project.mxl", dir.File("project.mxl"));
  const struct {
    std::string Name;
    std::string Start; // of the new content: a binary file's signature, else ""
  } files[] = {{"rows.csv", ""},       {"report.txt", ""},
               {"table.csv", ""},      {"graph.png", "\x89PNG"},
               {"graph.pdf", "%PDF-"}, {"graph.emf", std::string("\x01\0\0\0", 4)},
               {"table.xlsx", "PK"}};
  for (const auto& f : files) {
    // The xlsx target does not exist yet: its link dangles.
    if (f.Name != "table.xlsx") WriteFileBytes(dir.File("real-" + f.Name), "old");
    fs::create_symlink("real-" + f.Name, dir.File(f.Name));
  }
  const ProgramRun first =
      ZolrunIn(dir, {dir.File("project.mxl"), "--case", "Part power", "--csv", dir.File("rows.csv"),
                     "--report", dir.File("report.txt"), "--table", dir.File("table.csv"),
                     "--graph", "xy:WF,FN", dir.File("graph.png"), "--graph", "xy:WF,FN",
                     dir.File("graph.pdf"), "--graph", "xy:WF,FN", dir.File("graph.emf")});
  ASSERT_EQ(first.Status, 0) << first.Output;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const ProgramRun r = ZolrunIn(
        dir, {dir.File("project.mxl"), "--case", "Part power", "--table", dir.File("table.xlsx")});
    ASSERT_EQ(r.Status, 0) << r.Output;
  }
  // The project saved through its link.
  struct stat before {};
  ASSERT_EQ(::stat(project.c_str(), &before), 0);
  const ProgramRun saved = ZolrunIn(dir, {dir.File("project.mxl"), "--save"});
  ASSERT_EQ(saved.Status, 0) << saved.Output;
  struct stat after {};
  ASSERT_EQ(::stat(project.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino); // replaced whole, not rewritten in place
  EXPECT_TRUE(fs::is_symlink(dir.File("project.mxl")));
  EXPECT_EQ(ReadFileBytes(project).rfind("<?xml", 0), 0u);

  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    EXPECT_TRUE(fs::is_symlink(dir.File(f.Name)));
    const std::string content = ReadFileBytes(dir.File("real-" + f.Name));
    EXPECT_NE(content, "old");
    EXPECT_GT(content.size(), 100u);
    EXPECT_EQ(content.compare(0, f.Start.size(), f.Start), 0) << content.substr(0, 16);
    if (f.Start.empty()) {
      EXPECT_NE(content.find("FN"), std::string::npos) << content;
    }
  }
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
}

// A graph whose file cannot be created fails the run with the file and the
// reason, whatever its kind, and leaves nothing: no file, no temporary, no
// case-table database in the temporary folder.
TEST(ZolrunWrites, AGraphThatCannotBeWrittenFailsAndLeavesNothing) {
  TempDir dir;
  const std::string project = ProjectCopy(dir, "project.mxl");
  for (const char* ext : {".png", ".pdf", ".emf"}) {
    SCOPED_TRACE(ext);
    const std::string file = dir.File("missing/graph") + ext;
    const ProgramRun r =
        ZolrunIn(dir, {project, "--case", "Part power", "--graph", "xy:WF,FN", file});
    EXPECT_EQ(r.Status, 1) << r.Output;
    EXPECT_NE(r.Output.find("zolrun: cannot write " + file + ": "), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("terminate"), std::string::npos) << r.Output;
    EXPECT_FALSE(fs::exists(dir.File("missing")));
    EXPECT_TRUE(fs::is_empty(dir.File("tmp"))) << Temporaries(dir.File("tmp")).size();
    EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
  }
}

// A run killed with -9 leaves its project copy, its CSV's temporary and its
// case-table database behind; the next run removes those of processes that
// are gone, and leaves those of a process that runs.
TEST(ZolrunWrites, LeftoversOfKilledRunsAreRemoved) {
  TempDir dir;
  const std::string project = ProjectCopy(dir, "project.mxl");
  fs::create_directories(dir.File("tmp"));
  const std::string dead = std::to_string(DeadProcess()), alive = std::to_string(::getpid());
  const std::vector<std::string> stale = {".zolrun-" + dead + "-case.mxl", "rows.csv.tmp" + dead,
                                          "table.csv.tmp" + dead,
                                          "tmp/zolrun-" + dead + "-tables.fdb"};
  const std::vector<std::string> kept = {".zolrun-" + alive + "-case.mxl", "rows.csv.tmp" + alive,
                                         "tmp/zolrun-" + alive + "-tables.fdb"};
  for (const std::string& name : stale)
    WriteFileBytes(dir.File(name), "left by a killed run");
  for (const std::string& name : kept)
    WriteFileBytes(dir.File(name), "of a run that goes on");
  const ProgramRun r = ZolrunIn(dir, {project, "--case", "Part power", "--csv",
                                      dir.File("rows.csv"), "--table", dir.File("table.csv")});
  ASSERT_EQ(r.Status, 0) << r.Output;
  for (const std::string& name : stale)
    EXPECT_FALSE(fs::exists(dir.File(name))) << name;
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(dir.File(name))) << name;
}

// --case ID --save runs the case ID as --case does and saves the project
// with ID focused: --list then says that a run without --case (and a host)
// runs ID, and such a run runs it. A case the project does not have is
// refused before anything is written.
TEST(ZolrunWrites, SaveWithACaseStoresItAsTheFocusedCase) {
  TempDir dir;
  const std::string project = ProjectCopy(dir, "project.mxl");
  struct TCase {
    const char* ID;
    const char* RunShows; // in the output of the plain run afterwards
  } cases[] = {{"Steady state", "FN"}, {"Part power", "point"}, {"Design", "FN"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ID);
    const ProgramRun saved = ZolrunIn(dir, {project, "--case", c.ID, "--design", "--save"});
    ASSERT_EQ(saved.Status, 0) << saved.Output;
    const ProgramRun list = ZolrunIn(dir, {project, "--list"});
    ASSERT_EQ(list.Status, 0) << list.Output;
    EXPECT_NE(list.Output.find("runs without --case: '" + std::string(c.ID) + "'"),
              std::string::npos)
        << list.Output;
    const ProgramRun run = ZolrunIn(dir, {project});
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find(c.RunShows), std::string::npos) << run.Output;
  }
  const std::string before = ReadFileBytes(project);
  const ProgramRun unknown = ZolrunIn(dir, {project, "--case", "Nope", "--save"});
  EXPECT_EQ(unknown.Status, 1) << unknown.Output;
  EXPECT_NE(unknown.Output.find("zolrun: the project has no case 'Nope'"), std::string::npos)
      << unknown.Output;
  EXPECT_EQ(ReadFileBytes(project), before);
  EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
}
