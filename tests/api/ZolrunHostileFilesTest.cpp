// Small project files from somebody else, run through zolrun as a user runs
// them: each ends in its message and exit status, within a bound on time
// (the child is stopped after 60 s, far beyond any of them), with no report
// of the sanitizers, and every file it names left as it was: an output file
// component naming a file of the user's or a FIFO, a block placed at the
// end of the int32 range, unit texts far longer than any name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

// A fixture copied into Dir, so that the files it names relative to itself
// are Dir's.
std::string Fixture(const TempDir& Dir, const std::string& Name) {
  std::filesystem::copy_file(DataFile("hostile/" + Name), Dir.File(Name));
  return Dir.File(Name);
}

bool SanitizerReport(const std::string& Err) {
  return Err.find("runtime error") != std::string::npos ||
         Err.find("Sanitizer") != std::string::npos;
}

// What a named file is, to see that a run left it alone.
std::string Look(const std::string& Path) {
  struct stat st {};
  if (::lstat(Path.c_str(), &st) != 0) return "missing";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  return "file:" + ReadFileBytes(Path);
}

} // namespace

TEST(ZolrunHostileFiles, EachEndsInItsMessageAndLeavesTheFilesItNamesAlone) {
  const std::string notes = "notes of the user\nnot to be lost\n";
  const struct {
    const char* Fixture;
    std::function<void(const TempDir&)> Before;
    std::string Named; // the file the project names, relative to its folder
    int Status;
    std::string Message; // a part of stderr (which shows line ends its own way)
  } cases[] = {
      {"OutputFile_notes.mxl",
       [&](const TempDir& D) { WriteFileBytes(D.File("notes.txt"), notes); }, "notes.txt", 0,
       "notes.txt was not written by this output file component (or was changed since)"},
      {"OutputFile_fifo.mxl",
       [](const TempDir& D) { ASSERT_EQ(::mkfifo(D.File("pipe").c_str(), 0600), 0); }, "pipe", 0,
       "pipe (a pipe that nobody reads)"},
      // Its link point lies beyond the int32 range: it links nothing.
      {"FarLeft.mxl", [](const TempDir&) {}, "", 1, "Link: ltOut1 not linked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TempDir dir;
    const std::string project = Fixture(dir, c.Fixture);
    c.Before(dir);
    const std::string before = c.Named.empty() ? "" : Look(dir.File(c.Named));
    const TRun r = Zolrun(dir, {project}, 60);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_FALSE(SanitizerReport(r.Err)) << r.Err;
    if (!c.Named.empty()) {
      EXPECT_EQ(Look(dir.File(c.Named)), before);
    }
  }
}

// The project keeps the record of the file its output-file component wrote:
// saved with it, the next run rewrites that file; somebody else's change to
// it makes it theirs.
TEST(ZolrunHostileFiles, AProjectRewritesTheOutputFileItWroteAndNoOther) {
  TempDir dir;
  const std::string project = Fixture(dir, "OutputFile_notes.mxl");
  TRun r = Zolrun(dir, {project, "--save"}, 60);
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The time (the point) column with no output named after it.
  const std::string first = "Point\t\r\n0\t\r\n";
  ASSERT_EQ(ReadFileBytes(dir.File("notes.txt")), first);
  EXPECT_NE(ReadFileBytes(project).find("<WrittenFile Path=\"" + dir.File("notes.txt") + "\""),
            std::string::npos);
  for (int run = 0; run < 2; ++run) {
    r = Zolrun(dir, {project, "--save"}, 60);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.find("no output file is written"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt")), first);
  }

  WriteFileBytes(dir.File("notes.txt"), first + "mine\n");
  r = Zolrun(dir, {project}, 60);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("no output file is written"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFileBytes(dir.File("notes.txt")), first + "mine\n");
}

// Unit texts of the host interface far longer than any name (300 bytes: an
// active input's, a printed output's and that of a printed row that names no
// output of the model) reach the table whole in every invocation that reads
// them, with no report of the sanitizers.
TEST(ZolrunHostileFiles, LongUnitTextsArePrintedWhole) {
  TempDir dir;
  const std::string unit = "[" + std::string(298, 'u') + "]";
  const std::string oddUnit = "[" + std::string(298, 'v') + "]";
  std::string xml = ReadFileBytes(std::string(ZOL_API_DATA_DIR) + "/InletNozzle.mxl");
  const std::pair<std::string, std::string> edits[] = {
      {"<Row1>0;Inlet;W;20;Wdes;[kg/s];TRUE;Wdes_i</Row1>",
       "<Row1>0;Inlet;W;20;Wdes;" + unit + ";TRUE;Wdes_i</Row1>"},
      {"<Row1>1;TRUE;W2;20;[kg/s];1</Row1>", "<Row1>1;TRUE;W2;20;" + unit + ";1</Row1>"},
      {"<Row6>6;TRUE;FN;-0.000272682056873236;[kN];1000</Row6>",
       "<Row6>6;TRUE;NotAnOutput;;" + oddUnit + ";1</Row6>"},
  };
  for (const auto& [from, to] : edits) {
    const size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
  }
  const std::string project = dir.File("long-units.mxl");
  WriteFileBytes(project, xml);
  const std::string notAnOutput = "zolrun: the host interface prints 'NotAnOutput', which is not "
                                  "an output of the model";
  const struct {
    std::vector<std::string> Args;
    std::string Printed; // a text of stdout
  } cases[] = {
      {{project}, oddUnit},
      {{project, "--design", "--set", "Inlet.W=25"}, oddUnit},
      {{project, "--list"}, " " + unit + "  20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.size() > 1 ? c.Args[1] : "plain");
    const TRun r = Zolrun(dir, c.Args, 60);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Out.find(c.Printed), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find(notAnOutput), std::string::npos) << r.Err;
    EXPECT_FALSE(SanitizerReport(r.Err)) << r.Err;
  }
}
