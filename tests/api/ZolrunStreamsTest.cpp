// zolrun as a separate process, started with fork and exec, on the sample
// turbojet: what a run whose point failed reports; where --csv writes (a
// FIFO read while zolrun runs, a symbolic link, standard output, a full
// device or a file over the size limit); a project in a folder zolrun cannot
// write into; a transient's first row, the same whatever the step; and a
// long transient stopped by a signal, which keeps the rows it has written;
// an output database that cannot be written or is in use by another run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CaseTableFiles.h"
#include "TemplateFiles.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;
namespace fs = std::filesystem;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

std::string LastLine(const std::string& Text) {
  const auto lines = Lines(Text);
  return lines.empty() ? std::string() : lines.back();
}

// The engine's full validation of Db (when its tool is there) finds nothing
// but orphan pages: pages a lost transaction had taken, which cost space only.
// The tool counts them among the "database page warnings" and names them only
// in the engine's log; a validation that may change the file releases them,
// and so warnings that a validation after that no longer finds were orphans.
void ExpectValidates(const std::string& Db) {
  if (!HaveProgram("gfix")) return;
  const auto validate = [&](bool Release) {
    return RunProgram(std::string("gfix -v -full ") + (Release ? "" : "-n ") + "-user SYSDBA " +
                      ShellWord(Db));
  };
  const ProgramRun check = validate(false);
  EXPECT_EQ(check.Status, 0) << check.Output;
  bool pageWarnings = false;
  for (const std::string& line : Lines(check.Output)) {
    const bool warns = line.find("Number of database page warnings") != std::string::npos;
    pageWarnings = pageWarnings || warns;
    EXPECT_TRUE(line.empty() || line.find("Summary of validation errors") == 0 ||
                line.find("orphan page") != std::string::npos || warns)
        << check.Output;
  }
  if (!pageWarnings) return;
  const ProgramRun release = validate(true);
  EXPECT_EQ(release.Status, 0) << release.Output;
  const ProgramRun after = validate(false);
  EXPECT_EQ(after.Status, 0) << after.Output;
  EXPECT_EQ(after.Output, "") << "not orphans: " << check.Output;
}

// A printed row as the CSV holds it: the CSV adds the flight condition that
// zolrun prints above its table ("flight condition: Zp 0 [m], ...") to every
// row, in the order printed.
std::vector<std::string> CsvRowOf(const std::string& PrintedRow, const std::string& FlightLine) {
  auto row = Words(PrintedRow);
  const auto w = Words(FlightLine);
  for (size_t i = 3; i + 1 < w.size(); i += 3)
    row.push_back(w[i]);
  return row;
}

// How the child is started: its standard output and error go to files (or
// stdout to a pipe the test reads), and before exec it may take another
// user, a file size limit or SIGINT ignored.
struct TChild {
  std::string Exe = ZolrunExe();
  std::vector<std::string> Args;
  std::string OutFile, ErrFile;
  int OutPipe = -1; // the write end, when stdout is read while it runs
  uid_t Uid = 0;    // 0: the test's own user
  gid_t Gid = 0;
  rlim_t FileSizeLimit = 0;       // 0: none
  bool IgnoreSigint = false;      // as a background job of a shell starts
  std::vector<std::string> Env;   // NAME=VALUE added
  std::vector<std::string> Unset; // NAME removed
};

pid_t Start(const TChild& C) {
  std::vector<std::string> argv{C.Exe};
  argv.insert(argv.end(), C.Args.begin(), C.Args.end());
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only calls that are safe after fork, then exec.
  auto redirect = [](const std::string& Name, int Fd) {
    const int f = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (f < 0 || ::dup2(f, Fd) < 0) ::_exit(120);
    ::close(f);
  };
  if (C.OutPipe >= 0) {
    if (::dup2(C.OutPipe, STDOUT_FILENO) < 0) ::_exit(120);
  } else if (!C.OutFile.empty()) {
    redirect(C.OutFile, STDOUT_FILENO);
  }
  if (!C.ErrFile.empty()) redirect(C.ErrFile, STDERR_FILENO);
  if (C.FileSizeLimit) {
    rlimit l{C.FileSizeLimit, C.FileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &l) != 0) ::_exit(121);
  }
  if (C.Uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(C.Gid) != 0 || ::setuid(C.Uid) != 0))
    ::_exit(122);
  ::signal(SIGINT, C.IgnoreSigint ? SIG_IGN : SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const std::string& e : C.Unset)
    ::unsetenv(e.c_str());
  for (const std::string& e : C.Env)
    ::putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// The exit status, or 1000 + the signal that ended the child.
int Wait(pid_t Pid) {
  int raw = 0;
  while (::waitpid(Pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

struct TResult {
  int Status = -1;
  std::string Out, Err;
};

TResult RunChild(const TempDir& Dir, TChild C) {
  if (C.OutFile.empty()) C.OutFile = Dir.File("stdout");
  if (C.ErrFile.empty()) C.ErrFile = Dir.File("stderr");
  TResult r;
  r.Status = Wait(Start(C));
  r.Out = ReadFileBytes(C.OutFile);
  r.Err = ReadFileBytes(C.ErrFile);
  return r;
}

TResult RunZolrun(const TempDir& Dir, const std::vector<std::string>& Args) {
  TChild c;
  c.Args = Args;
  return RunChild(Dir, c);
}

// A child whose standard output the test reads as it comes, through a pipe.
struct TReadChild {
  pid_t Pid = -1;
  std::string Out;
  explicit TReadChild(TChild C) {
    int p[2];
    // Not inherited: a reader left in the child would keep the pipe open.
    if (::pipe2(p, O_CLOEXEC) != 0) return;
    C.OutPipe = p[1];
    Pid = Start(C);
    ::close(p[1]);
    FIn = p[0];
  }
  ~TReadChild() { Close(); }
  TReadChild(const TReadChild&) = delete;
  TReadChild& operator=(const TReadChild&) = delete;
  bool ReadSome() {
    char buf[4096];
    const ssize_t n = FIn < 0 ? 0 : ::read(FIn, buf, sizeof buf);
    if (n > 0) Out.append(buf, static_cast<size_t>(n));
    return n > 0;
  }
  // Reads until N lines are there (or the output ends); whether they are.
  bool ReadLines(size_t N) {
    while (Lines(Out).size() < N && ReadSome()) {
    }
    return Lines(Out).size() >= N;
  }
  void ReadAll() {
    while (ReadSome()) {
    }
  }
  void Close() {
    if (FIn >= 0) ::close(FIn);
    FIn = -1;
  }

private:
  int FIn = -1;
};

// A copy of the sample in Dir beside a copy of its maps, changed by Edit.
std::string SampleCopy(std::string Dir, const std::string& Name,
                       const std::function<void(std::string&)>& Edit = {}) {
  while (Dir.size() > 1 && Dir.back() == '/')
    Dir.pop_back();
  fs::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir + "/maps",
           fs::copy_options::recursive | fs::copy_options::skip_existing);
  std::string xml = ReadFileBytes(Sample);
  if (Edit) Edit(xml);
  WriteFileBytes(Dir + "/" + Name, xml);
  return Dir + "/" + Name;
}

// The sample whose series "Part power" has a fuel flow of 0 at its second
// point: that point cannot be solved; batch mode goes on to the last.
std::string SeriesWithAFailingPoint(const TempDir& Dir) {
  return SampleCopy(Dir.Path(), "failing.mxl", [](std::string& Xml) {
    const size_t series = Xml.find("<Case ID=\"Part power\"");
    const size_t row = Xml.find("<Row2>", series);
    const size_t end = Xml.find("</Row2>", row);
    ASSERT_NE(end, std::string::npos);
    Xml.replace(row, end - row, "<Row2>2;;0");
  });
}

TEST(ZolrunRuns, EachFailureExitsNonZeroWithItsOwnLineLast) {
  TempDir dir;
  const std::string failing = SeriesWithAFailingPoint(dir);
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string FirstOut; // the first printed line ("" when nothing is printed)
    std::string LastErr;  // zolrun's own line
  } cases[] = {
      // The rows it has are printed; the failed point and case are named.
      {{failing, "--case", "Part power"},
       1,
       "flight condition: Zp 0 [m], Macha 0 [-], dTsa 0 [K]",
       "zolrun: point 2.000 of the case 'Part power' failed: Max. nr. of 50 Jacobian "
       "calculations encountered"},
      // The same series without the failing point runs to its end.
      {{Sample, "--case", "Part power"},
       0,
       "flight condition: Zp 0 [m], Macha 0 [-], dTsa 0 [K]",
       ""},
      {{Sample, "--csv", "/dev/full"},
       1,
       "flight condition: Zp 0 [m], Macha 0 [-], dTsa 0 [K]",
       "zolrun: cannot write /dev/full: No space left on device"},
      // A FIFO that no process reads is refused before anything runs,
      // instead of waiting for a reader.
      {{Sample, "--csv", dir.File("no-reader")},
       1,
       "",
       "zolrun: cannot write " + dir.File("no-reader") + ": no process reads it"},
  };
  ASSERT_EQ(::mkfifo(dir.File("no-reader").c_str(), 0600), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + (c.Args.size() > 1 ? c.Args[1] + " " + c.Args.back() : ""));
    const TResult r = RunZolrun(dir, c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    const auto out = Lines(r.Out);
    EXPECT_EQ(out.empty() ? std::string() : out[0], c.FirstOut) << r.Out;
    if (c.Status == 0) {
      EXPECT_EQ(r.Err.find("zolrun:"), std::string::npos) << r.Err;
    } else {
      EXPECT_EQ(LastLine(r.Err), c.LastErr) << r.Err;
      // One line of zolrun's own.
      EXPECT_EQ(r.Err.find("zolrun:"), r.Err.rfind("zolrun:")) << r.Err;
    }
  }
}

// The series and the transient of the sample with their point tables read
// from "series.txt" beside the project: the file is checked before anything
// runs, and refused with the file and line named.
TEST(ZolrunRuns, ASeriesInputFileIsCheckedBeforeAnythingRuns) {
  TempDir dir;
  const std::string project = SampleCopy(dir.Path(), "file.mxl", [](std::string& Xml) {
    for (const char* id : {"<Case ID=\"Part power\"", "<Case ID=\"Fuel step\""}) {
      const size_t at = Xml.find(id), end = Xml.find("</Case>", at);
      std::string c = Xml.substr(at, end - at);
      const std::string off =
          "<INumFld ID=\"InputFromFileCheckFld\" ClassName=\"TCheckFld\"><Value>False";
      ASSERT_NE(c.find(off), std::string::npos);
      c.replace(c.find(off), off.size(),
                "<INumFld ID=\"InputFromFileCheckFld\" ClassName=\"TCheckFld\"><Value>True");
      c.replace(c.find("<Value>ZOLinput.txt<"), 20, "<Value>series.txt<");
      Xml.replace(at, end - at, c);
    }
  });
  const std::string file = dir.File("series.txt");
  const std::string named = "zolrun: the series input file " + file;
  const struct {
    const char* Case;
    const char* Rows; // nullptr: no file
    int Status;
    std::string LastErr;
  } cases[] = {
      {"Part power", nullptr, 1,
       named + " of the case 'Part power' is missing: No such file or directory"},
      // Four points, from 1 to 4: a fifth row would be cut off.
      {"Part power", "// fuel flow\n1.2\n1.1\n\n1.0\n0.9\n0.85\n", 1,
       named + " of the case 'Part power' has 5 rows; the run takes 4 (one per point from 1 to 4)"},
      {"Part power", "1.2\n1.1\n0.9\n", 1,
       named + " of the case 'Part power' has 3 rows; the run takes 4 (one per point from 1 to 4)"},
      {"Part power", "1.2\n1.1\nabc\n0.9\n", 1, named + ", line 3: 'abc' is not a number"},
      {"Part power", "1.2\n1.1 1.0\n1.0\n0.9\n", 1,
       named +
           ", line 2: 2 values where the case 'Part power' takes 1 (one per active host input)"},
      {"Part power", "1.2\r\n1.1\r\n1.0\r\n0.9\r\n", 0, ""},
      // A transient reads its rows as the times 1, 2, ... s: to its end at 5 s.
      {"Fuel step", "1.2\n1.1\n1.0\n0.9\n", 1,
       named + " of the case 'Fuel step' has 4 rows; the run takes 5 (its rows are the times 1, "
               "2, ... s up to the end 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Case) + ": " + (c.Rows ? c.Rows : "no file"));
    fs::remove(file);
    if (c.Rows) WriteFileBytes(file, c.Rows);
    const TResult r = RunZolrun(dir, {project, "--case", c.Case});
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Status == 0) {
      EXPECT_EQ(r.Err.find("zolrun:"), std::string::npos) << r.Err;
      // The file's last row is the series' last point.
      EXPECT_EQ(PrintedRows(r.Out).size(), 4u) << r.Out;
      EXPECT_EQ(PrintedValue(r.Out, "WF"), 0.9) << r.Out;
    } else {
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err, c.LastErr + "\n");
    }
  }
  // Files that would hold the run or its memory are refused at once: what
  // exists but is no regular file is not even opened (a FIFO that nobody
  // writes, an endless device), and reading stops at the first line past
  // its bound. Each run is stopped after 60 s, far beyond any of them.
  const std::string ofPart = named + " of the case 'Part power'";
  const struct {
    const char* What;
    std::function<void()> Make;
    std::string Err;
  } hostile[] = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       ofPart + " is not a regular file"},
      {"folder", [&] { fs::create_directory(file); }, ofPart + " is not a regular file"},
      {"endless device", [&] { fs::create_symlink("/dev/zero", file); },
       ofPart + " is not a regular file"},
      {"one endless line", [&] { WriteFileBytes(file, "1.2\n" + std::string(1 << 20, '1')); },
       named + ", line 2 is longer than 65536 bytes"},
      {"blank lines", [&] { WriteFileBytes(file, "1.2\n" + std::string(400000, '\n')); },
       ofPart + " has more than 400000 lines (blank and comment lines included)"},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.What);
    fs::remove(file);
    h.Make();
    const TRun r = Zolrun(dir, {project, "--case", "Part power"}, 60);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, h.Err + "\n");
  }
  fs::remove(file);
}

// A copy of the sample (long.mxl) whose "Part power" series reads Points
// points from the series input file series.txt beside it and whose "Fuel
// step" transient ends at Seconds, with more changes of "Fuel step".
std::string
SampleWithLongCases(const TempDir& Dir, int Points, int Seconds,
                    const std::vector<std::pair<std::string, std::string>>& FuelStep = {}) {
  return SampleCopy(Dir.Path(), "long.mxl", [&](std::string& Xml) {
    auto edit = [&Xml](const char* Case,
                       const std::vector<std::pair<std::string, std::string>>& Changes) {
      const size_t at = Xml.find(std::string("<Case ID=\"") + Case + "\"");
      ASSERT_NE(at, std::string::npos);
      const size_t end = Xml.find("</Case>", at);
      std::string c = Xml.substr(at, end - at);
      for (const auto& [from, to] : Changes) {
        ASSERT_NE(c.find(from), std::string::npos) << from;
        c.replace(c.find(from), from.size(), to);
      }
      Xml.replace(at, end - at, c);
    };
    const std::string tmax = "<INumFld ID=\"Tmax\" ClassName=\"TNumFld\"><Value>";
    edit("Part power",
         {{"<INumFld ID=\"InputFromFileCheckFld\" ClassName=\"TCheckFld\"><Value>False",
           "<INumFld ID=\"InputFromFileCheckFld\" ClassName=\"TCheckFld\"><Value>True"},
          {"<Value>ZOLinput.txt<", "<Value>series.txt<"},
          {tmax + "4<", tmax + std::to_string(Points) + "<"}});
    auto fuelStep = FuelStep;
    fuelStep.push_back({tmax + "5<", tmax + std::to_string(Seconds) + "<"});
    edit("Fuel step", fuelStep);
  });
}

// A series or a transient ends at the first point at or past its end, also
// from an end of 128 on, where an allowance of a fixed 1e-14 is lost in the
// rounding of the end plus a step: no point past the end runs, and a series
// input file takes exactly one row per point.
TEST(ZolrunRuns, ARunEndsAtItsLastPointAlsoPastAnEndOf128) {
  TempDir dir;
  const std::string project =
      SampleWithLongCases(dir, 128, 128, {{"<Value>0.02</Value>", "<Value>1</Value>"}});
  // Fuel flows from 1.2 kg/s down in steps of 0.001 kg/s.
  auto rows = [](int Count) {
    std::string text;
    char line[32];
    for (int i = 0; i < Count; ++i) {
      std::snprintf(line, sizeof line, "%.3f\n", 1.2 - 0.001 * i);
      text += line;
    }
    return text;
  };
  const std::string file = dir.File("series.txt");
  WriteFileBytes(file, rows(129));
  TResult r = RunZolrun(dir, {project, "--case", "Part power"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "zolrun: the series input file " + file +
                       " of the case 'Part power' has 129 rows; the run takes 128 (one per point "
                       "from 1 to 128)\n");

  WriteFileBytes(file, rows(128));
  r = RunZolrun(dir, {project, "--case", "Part power"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  auto printed = PrintedRows(r.Out);
  ASSERT_EQ(printed.size(), 128u) << r.Out;
  EXPECT_EQ(printed.back()[0], (std::pair<std::string, double>{"point", 128}));
  EXPECT_NEAR(PrintedValue(r.Out, "WF"), 1.2 - 0.001 * 127, 1e-9) << r.Out;

  // The transient in steps of 1 s from 0 to 128 s.
  r = RunZolrun(dir, {project, "--case", "Fuel step"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  printed = PrintedRows(r.Out);
  ASSERT_EQ(printed.size(), 129u) << r.Out;
  EXPECT_EQ(printed.back()[0], (std::pair<std::string, double>{"time", 128}));
}

// The printed point table as CSV rows, for comparison with a file: each
// row followed by the flight condition named above the table ("Zp 0 [m]"),
// the header by its names and units, the others by its values.
std::vector<std::string> PointTableAsCsv(const std::string& Out) {
  std::vector<std::string> rows;
  std::string names, values;
  const std::string heading = "flight condition: ";
  for (const std::string& line : Lines(Out)) {
    if (line.rfind(heading, 0) == 0) {
      for (const std::string& item : Lines(line.substr(heading.size()), ", ")) {
        const auto w = Words(item);
        if (w.size() < 2) continue;
        names += "," + w[0] + (w.size() > 2 ? " " + w[2] : "");
        values += "," + w[1];
      }
      continue;
    }
    const auto w = Words(line);
    if (w.size() < 3) continue;
    std::string unit = w[2];
    for (size_t i = 3; i < w.size(); ++i)
      unit += " " + w[i];
    rows.push_back(w[0] + "," + w[1] + "," + unit + (rows.empty() ? names : values));
  }
  return rows;
}

TEST(ZolrunRuns, TheCsvGoesWhereItsNameLeads) {
  TempDir dir;
  // The table as it is printed, and as a plain file holds it.
  const TResult plain = RunZolrun(dir, {Sample, "--csv", dir.File("plain.csv")});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const std::string csv = ReadFileBytes(dir.File("plain.csv"));
  EXPECT_EQ(Lines(csv, "\r\n"), PointTableAsCsv(plain.Out));

  // Standard output: the CSV in place of the table.
  TResult r = RunZolrun(dir, {Sample, "--csv", "-"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, csv);

  // A symbolic link is written through: the link stays, its target holds
  // the rows, and nothing else is left in the folder.
  const fs::path links = fs::path(dir.Path()) / "links";
  fs::create_directories(links / "real");
  WriteFileBytes((links / "real" / "old.csv").string(), "old rows\r\n");
  fs::create_symlink("real/old.csv", links / "table.csv");
  fs::create_symlink("real/new.csv", links / "dangling.csv");
  for (const char* name : {"table.csv", "dangling.csv"}) {
    SCOPED_TRACE(name);
    r = RunZolrun(dir, {Sample, "--csv", (links / name).string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(fs::is_symlink(links / name));
    EXPECT_EQ(ReadFileBytes((links / name).string()), csv);
  }
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(links / "real")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);

  // A FIFO: written as zolrun runs, read here at the same time. The reading
  // end is opened first, as a program reading the FIFO would be waiting.
  const std::string fifo = dir.File("rows.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  TChild c;
  c.Args = {Sample, "--case", "Fuel step", "--transient", "0", "0.02", "0.1", "--csv", fifo};
  c.OutFile = dir.File("fifo-stdout");
  c.ErrFile = dir.File("fifo-stderr");
  const pid_t pid = Start(c);
  std::string got;
  bool writerSeen = false;
  for (;;) {
    pollfd p{in, POLLIN, 0};
    ::poll(&p, 1, 200);
    char buf[4096];
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<size_t>(n));
      writerSeen = true;
    } else if (n == 0 && writerSeen) {
      break; // the writer closed its end
    } else if (n == 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) {
      ADD_FAILURE() << "zolrun ended without writing: " << ReadFileBytes(c.ErrFile);
      ::close(in);
      return;
    }
  }
  ::close(in);
  EXPECT_EQ(Wait(pid), 0) << ReadFileBytes(c.ErrFile);
  EXPECT_TRUE(fs::is_fifo(fifo));
  const auto rows = Lines(got, "\r\n");
  ASSERT_EQ(rows.size(), 1u + 6u) << got;
  EXPECT_EQ(rows[0].substr(0, 17), "time [s],FN [kN],");
  // The same rows as printed.
  const auto printed = Lines(ReadFileBytes(c.OutFile));
  ASSERT_EQ(printed.size(), 2u + 6u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(Lines(rows[i], ","), CsvRowOf(printed[i + 1], printed[0]));
}

// A transient starts settled at T1: its first row is the same whatever the
// step; started from the states as they are, it depended on the step.
TEST(ZolrunRuns, ATransientsFirstRowIsTheSettledStateWhateverTheStep) {
  TempDir dir;
  auto firstRow = [&](const std::string& Dt, bool Stabilize) {
    std::vector<std::string> args{
        Sample, "--case", "Steady state", "--set", "FuelControl.Wf=1.0", "--transient", "0",
        Dt,     Dt};
    if (!Stabilize) args.push_back("--no-stabilize");
    const TResult r = RunZolrun(dir, args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Out);
    return lines.size() > 2 ? lines[2] : std::string();
  };
  const std::string settled = firstRow("0.5", true);
  ASSERT_FALSE(settled.empty());
  EXPECT_EQ(Words(settled)[0], "0");
  for (const char* dt : {"0.05", "0.005"})
    EXPECT_EQ(firstRow(dt, true), settled) << dt;
  // Unsettled, the first row moves with the step.
  EXPECT_NE(firstRow("0.5", false), firstRow("0.05", false));
}

// A streamed transient names the flight condition above its table from its
// first row, unless the case drives it from its point table: the turbofan's
// "Altitude" series climbs and speeds up from point to point, and its
// altitude and Mach number get columns; the temperature deviation stays.
TEST(ZolrunRuns, AFlightConditionTheCaseDrivesGetsAColumn) {
  TempDir dir;
  const TResult r =
      RunZolrun(dir, {std::string(ZOL_EXAMPLES_DIR) + "/turbofan.mxl", "--case", "Altitude",
                      "--transient", "1", "1", "3", "--csv", dir.File("altitude.csv")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 2u + 3u) << r.Out;
  EXPECT_EQ(lines[0], "flight condition: dTsa 0 [K]");
  // Every column is as wide as its header or 17 characters: the columns
  // line up in every row.
  for (size_t i = 2; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].size(), lines[1].size()) << lines[i];
  const auto rows = Lines(ReadFileBytes(dir.File("altitude.csv")), "\r\n");
  ASSERT_EQ(rows.size(), 1u + 3u);
  const auto header = Lines(rows[0], ",");
  size_t zp = 0, mach = 0;
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == "Zp [m]") zp = i;
    if (header[i] == "Macha [-]") mach = i;
  }
  ASSERT_NE(zp, 0u) << rows[0];
  ASSERT_NE(mach, 0u) << rows[0];
  // The temperature deviation named above the printed table is a column of
  // every CSV row too.
  ASSERT_EQ(header.back(), "dTsa [K]") << rows[0];
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(Lines(rows[i], ",").back(), "0") << rows[i];
  // The first point at sea level and standing, the next ones higher and
  // faster.
  EXPECT_EQ(Lines(rows[1], ",")[zp], "0");
  EXPECT_EQ(Lines(rows[1], ",")[mach], "0");
  EXPECT_GT(std::strtod(Lines(rows[2], ",")[zp].c_str(), nullptr), 1000);
  EXPECT_GT(std::strtod(Lines(rows[3], ",")[mach].c_str(), nullptr), 0.1);
}

// A long transient stopped by a signal: the step being calculated is
// finished, every finished row is on standard output, in the CSV and in the
// output database (whose rows share one transaction until the run ends: the
// signal commits them), and the exit status says which signal. The
// database, read back by the engine's own tools, opens and validates with
// nothing worse than orphan pages. A signal that was ignored when zolrun
// started stays ignored.
TEST(ZolrunRuns, ASignalStopsALongTransientAfterItsStepAndKeepsTheRows) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  const struct {
    int Signal;
    bool IgnoreSigint;
    int Status;
    const char* Name;
  } cases[] = {
      {SIGINT, false, 130, "SIGINT"},
      {SIGTERM, false, 143, "SIGTERM"},
      // SIGINT does nothing; the SIGTERM that follows stops the run.
      {SIGINT, true, 143, "SIGTERM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.IgnoreSigint ? " after an ignored SIGINT" : ""));
    TempDir dir;
    const std::string csv = dir.File("long.csv"), db = dir.File("long.fdb");
    TChild child;
    child.Args = {Sample, "--case", "Fuel step", "--transient", "0", "1e-4",
                  "1000", "--csv",  csv,         "--db",        db};
    child.ErrFile = dir.File("stderr");
    child.IgnoreSigint = c.IgnoreSigint;
    TReadChild run(child);
    // Read until a few rows are there, then signal.
    ASSERT_TRUE(run.ReadLines(6)) << ReadFileBytes(child.ErrFile);
    ::kill(run.Pid, c.Signal);
    if (c.IgnoreSigint) {
      // Still running: more rows come.
      ASSERT_TRUE(run.ReadLines(Lines(run.Out).size() + 5));
      ::kill(run.Pid, SIGTERM);
    }
    run.ReadAll();
    run.Close();
    const std::string& out = run.Out;
    EXPECT_EQ(Wait(run.Pid), c.Status);
    const std::string err = ReadFileBytes(child.ErrFile);
    // Whole rows only, and the CSV holds every printed one.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    const auto printed = Lines(out);
    const auto rows = Lines(ReadFileBytes(csv), "\r\n");
    ASSERT_EQ(rows.size() + 1, printed.size()) << err;
    const size_t n = rows.size() - 1;
    for (size_t i = 1; i < rows.size(); ++i)
      ASSERT_EQ(Lines(rows[i], ","), CsvRowOf(printed[i + 1], printed[0])) << i;
    EXPECT_EQ(LastLine(err), std::string("zolrun: stopped by ") + c.Name +
                                 " after the step at time " + Words(printed.back())[0] + " (" +
                                 std::to_string(n) + " rows written)")
        << err;
    // The case table: a row per printed row, at its time (a single-precision
    // column).
    std::string output;
    const auto times =
        Query(dir, db, "SELECT 't=' || POINTTIME FROM T13_FUELSTEP ORDER BY ID;\n", "t", output);
    ASSERT_EQ(times.size(), printed.size() - 2) << output;
    for (size_t i = 0; i < times.size(); ++i) {
      const double t = std::strtod(Words(printed[i + 2])[0].c_str(), nullptr);
      EXPECT_NEAR(std::strtod(times[i].c_str(), nullptr), t, 1e-6 * std::max(1.0, t)) << i;
    }
    ExpectValidates(db);
    // No temporary file is left beside the CSV and the database.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      if (e.path().filename() != "query.sql") ++entries;
    }
    EXPECT_EQ(entries, 3u); // the CSV, the database and stderr
  }
}

// ---- the output database ----------------------------------------------------------------

// The output database answers to zolrun: a database that cannot be opened
// and a save whose database cannot be made fail the run, with one line
// naming the file, never the library's note that the calculation goes on
// without case tables. (A file size limit cannot stand for a full disk
// here: the database engine's shared memory files fault under one.)
TEST(ZolrunRuns, AnOutputDatabaseThatCannotBeOpenedFailsTheRunNamingIt) {
  TempDir dir;
  const std::string project = SampleCopy(dir.Path(), "p.mxl");
  const std::string damaged = dir.File("damaged.fdb"), folder = dir.File("folder.fdb");
  WriteFileBytes(damaged, "damaged\n");
  fs::create_directories(folder);
  TResult r;
  const struct {
    std::vector<std::string> Args;
    std::string File, Line; // the file named, the start of stderr's last line
  } cases[] = {
      {{project, "--db", damaged}, damaged, "zolrun: cannot open the output database "},
      {{project, "--db", folder}, folder, "zolrun: cannot open the output database "},
      // A new database where no file can be made.
      {{project, "--db", dir.File("missing/new.fdb")},
       dir.File("missing/new.fdb"),
       "zolrun: cannot open the output database "},
      // The project is saved; the database beside it cannot be made.
      {{project, "--save"},
       dir.File("p.fdb"),
       "zolrun: the project was saved, but cannot write the output database "},
  };
  fs::create_directories(dir.File("p.fdb"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    r = RunZolrun(dir, c.Args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(LastLine(r.Err).rfind(c.Line + c.File + ": ", 0), 0u) << r.Err;
    // Said once, by zolrun.
    size_t named = 0;
    for (const std::string& line : Lines(r.Err))
      named += line.find(c.File) != std::string::npos;
    EXPECT_EQ(named, 1u) << r.Err;
    EXPECT_EQ(r.Err.find("goes on without"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(ReadFileBytes(damaged), "damaged\n");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(project));
}

// A disk that fills up while the database is written: the rows that could
// not be written fail the run (exit 1, the database named once, the count of
// failed writes), and a save whose project fits but whose database does not
// fails alike, the project saved. Nothing else on the disk is touched and no
// temporary file stays. The small disk is a size-limited file system that
// the test mounts in a user namespace of its own, as an unprivileged user.
TEST(ZolrunRuns, AFullDiskFailsTheRunNamingTheDatabase) {
  if (!HaveProgram("unshare")) GTEST_SKIP() << MissingProgram("unshare", "util-linux");
  TempDir dir;
  SampleCopy(dir.Path(), "p.mxl");
  const std::string disk = dir.File("disk"), out = dir.File("out");
  fs::create_directories(disk);
  fs::create_directories(out);
  const std::string probe = "unshare -Urm sh -c " +
                            ShellWord("mount -t tmpfs -o size=64k tmpfs " + ShellWord(disk)) +
                            " >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0)
    GTEST_SKIP() << "no small file system can be made: user namespaces (unshare -Urm) or a "
                    "tmpfs mount inside one are not allowed here";
  // The sample and its maps take 0.2 MB and an empty database 1.1 MB of the
  // 1.5 MB; 2,000 rows do not fit in the rest. Then a filler leaves room for
  // the project but not for its database.
  const std::string script = R"(D="$1"; Z="$2"; P="$3"; O="$4"
mount -t tmpfs -o size=1500k tmpfs "$D" || exit 99
cp -r "$P/maps" "$P/p.mxl" "$D/" || exit 98
"$Z" "$D/p.mxl" --case "Fuel step" --transient 0 0.001 2 --db "$D/runs.fdb" >"$O/db.out" 2>"$O/db.err"
echo $? >"$O/db.rc"
cmp -s "$D/p.mxl" "$P/p.mxl"; echo $? >"$O/db.same"
ls -A "$D" >"$O/db.left"
rm -f "$D/runs.fdb"
head -c 1000000 /dev/zero >"$D/filler" || exit 97
"$Z" "$D/p.mxl" --save >"$O/save.out" 2>"$O/save.err"
echo $? >"$O/save.rc"
ls -A "$D" >"$O/save.left"
cp "$D/p.mxl" "$P/saved.mxl"
)";
  WriteFileBytes(dir.File("full.sh"), script);
  const std::string command = "unshare -Urm sh " + ShellWord(dir.File("full.sh")) + " " +
                              ShellWord(disk) + " " + ShellWord(ZolrunExe()) + " " +
                              ShellWord(dir.Path()) + " " + ShellWord(out);
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto read = [&](const std::string& Name) { return ReadFileBytes(out + "/" + Name); };

  const std::string db = disk + "/runs.fdb";
  EXPECT_EQ(read("db.rc"), "1\n") << read("db.err");
  const std::string last = LastLine(read("db.err"));
  EXPECT_EQ(last.rfind("zolrun: cannot write the output database " + db + ": ", 0), 0u)
      << read("db.err");
  EXPECT_NE(last.find("No space left on device"), std::string::npos) << last;
  EXPECT_NE(last.find(" failed writes)"), std::string::npos) << last;
  size_t naming = 0; // said once, by zolrun
  for (const std::string& line : Lines(read("db.err")))
    naming += line.find(db) != std::string::npos;
  EXPECT_EQ(naming, 1u) << read("db.err");
  EXPECT_EQ(read("db.same"), "0\n"); // the project untouched
  EXPECT_EQ(read("db.left"), "maps\np.mxl\nruns.fdb\n");

  const std::string saved = disk + "/p.fdb";
  EXPECT_EQ(read("save.rc"), "1\n") << read("save.err");
  EXPECT_EQ(LastLine(read("save.err"))
                .rfind("zolrun: the project was saved, but cannot write the output database " +
                           saved + ": ",
                       0),
            0u)
      << read("save.err");
  EXPECT_EQ(read("save.left"), "filler\nmaps\np.mxl\n");
  // The saved project is whole: it runs.
  const TResult again = RunZolrun(dir, {dir.File("saved.mxl")});
  EXPECT_EQ(again.Status, 0) << again.Err;
}

// A long transient into Db, started and read until its rows come (the
// database is open then); its stdout is read from *Pipe.
pid_t StartLongRunOnDatabase(const TempDir& Dir, const std::string& Db, TChild C, int* Pipe) {
  int p[2];
  if (::pipe(p) != 0) return -1;
  C.Args = {Sample, "--case", "Fuel step", "--transient", "0", "1e-4", "1000", "--db", Db};
  C.OutPipe = p[1];
  if (C.ErrFile.empty()) C.ErrFile = Dir.File("first-stderr");
  const pid_t pid = Start(C);
  ::close(p[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; Lines(out).size() < 4 && (n = ::read(p[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  *Pipe = p[0];
  return Lines(out).size() >= 4 ? pid : -pid;
}

// The exit status as Wait gives it, or -1 when the child still runs after
// Seconds (it is then killed): a run that waits for ever fails the test
// instead of stopping it.
int WaitAtMost(pid_t Pid, int Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int raw = 0;
  while (std::chrono::steady_clock::now() < end) {
    const pid_t r = ::waitpid(Pid, &raw, WNOHANG);
    if (r == Pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    ::usleep(50000);
  }
  ::kill(Pid, SIGKILL);
  Wait(Pid);
  return -1;
}

// Two runs cannot share an output database: the engine opens the file for
// one process at a time, and the second run is told that another has it,
// whether the runs share a lock folder that FIREBIRD_LOCK names or each has
// its own.
TEST(ZolrunRuns, ADatabaseInUseByAnotherRunIsSaidToBe) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "a named lock folder" : "a lock folder of each run's own");
    TempDir dir;
    fs::create_directories(dir.File("tmp"));
    TChild env;
    if (named)
      env.Env = {"FIREBIRD_LOCK=" + dir.File("fblock")};
    else
      env.Unset = {"FIREBIRD_LOCK"};
    env.Env.push_back("TMPDIR=" + dir.File("tmp"));
    fs::create_directories(dir.File("fblock"));
    const std::string db = dir.File("shared.fdb");
    int out = -1;
    TChild first = env;
    const pid_t pid = StartLongRunOnDatabase(dir, db, first, &out);
    ASSERT_GT(pid, 0) << ReadFileBytes(dir.File("first-stderr"));
    TChild second = env;
    second.Args = {Sample, "--db", db};
    const TResult r = RunChild(dir, second);
    ::kill(pid, SIGINT);
    char buf[4096];
    while (::read(out, buf, sizeof buf) > 0) {
    }
    ::close(out);
    EXPECT_EQ(Wait(pid), 130) << ReadFileBytes(dir.File("first-stderr"));
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(LastLine(r.Err), "zolrun: cannot open the output database " + db +
                                   ": the database is in use by another run")
        << r.Err;
  }
}

// Two runs started together on one new database: the one that gets the
// file first runs, the other is refused before it computes anything, with
// the file named and in use.
TEST(ZolrunRuns, TwoRunsOnOneNewDatabaseAreOneRunAndOneRefusal) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const std::string db = dir.File("new.fdb");
    pid_t pid[2];
    for (int i = 0; i < 2; ++i) {
      TChild c;
      c.Args = {Sample, "--case", "Fuel step", "--transient", "0", "1e-4", "1000", "--db", db};
      c.OutFile = dir.File("out" + std::to_string(i));
      c.ErrFile = dir.File("err" + std::to_string(i));
      pid[i] = Start(c);
    }
    // The refused one ends first; the other is then stopped.
    int raw = 0;
    pid_t first = -1;
    while ((first = ::waitpid(-1, &raw, 0)) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(first == pid[0] || first == pid[1]);
    const int loser = first == pid[0] ? 0 : 1;
    // The other is stopped once its rows come (its run has begun then).
    const std::string winnerOut = dir.File("out" + std::to_string(1 - loser));
    for (int i = 0; i < 1200 && Lines(ReadFileBytes(winnerOut)).size() < 4; ++i)
      ::usleep(50000);
    ::kill(pid[1 - loser], SIGINT);
    EXPECT_EQ(Wait(pid[1 - loser]), 130)
        << ReadFileBytes(dir.File("err" + std::to_string(1 - loser)));
    const std::string err = ReadFileBytes(dir.File("err" + std::to_string(loser)));
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << err;
    EXPECT_EQ(LastLine(err), "zolrun: cannot open the output database " + db +
                                 ": the database is in use by another run")
        << err;
    EXPECT_EQ(ReadFileBytes(dir.File("out" + std::to_string(loser))), "");
  }
}

// A --db path where no regular file is (a folder, a FIFO, a link to nothing,
// a link to a device) is refused before the run, naming it and what it is;
// no point is computed, and no other database is written: the project's own
// is neither made nor changed.
TEST(ZolrunRuns, ADatabasePathThatIsNoRegularFileIsRefusedBeforeTheRun) {
  TempDir dir;
  const std::string project = SampleCopy(dir.Path(), "p.mxl");
  const std::string own = dir.File("p.fdb");
  fs::create_directories(dir.File("dir.fdb"));
  ASSERT_EQ(::mkfifo(dir.File("fifo.fdb").c_str(), 0666), 0);
  fs::create_symlink(dir.File("nowhere.fdb"), dir.File("dangling.fdb"));
  fs::create_symlink("/dev/zero", dir.File("zero.fdb"));
  const struct {
    const char* Name;
    std::string What;
  } cases[] = {
      {"dir.fdb", "a folder"},
      {"fifo.fdb", "a FIFO"},
      {"dangling.fdb", "a link to " + dir.File("nowhere.fdb") + ", where nothing is"},
      {"zero.fdb", "a link to /dev/zero, which is a character device"},
  };
  for (const bool ownThere : {false, true}) {
    if (ownThere) {
      const TResult made = RunZolrun(dir, {project, "--case", "Part power", "--db", own});
      ASSERT_EQ(made.Status, 0) << made.Err;
    }
    const std::string ownBytes = ownThere ? ReadFileBytes(own) : std::string();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (ownThere ? ", the project's own there" : ""));
      const TResult r = RunZolrun(dir, {project, "--case", "Part power", "--db", dir.File(c.Name)});
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(LastLine(r.Err).rfind("zolrun: cannot open the output database " +
                                          dir.File(c.Name) + ": it is " + c.What,
                                      0),
                0u)
          << r.Err;
      EXPECT_EQ(fs::exists(own), ownThere);
      if (ownThere) {
        EXPECT_EQ(ReadFileBytes(own), ownBytes);
      }
    }
  }
  EXPECT_FALSE(fs::exists(dir.File("nowhere.fdb")));
  EXPECT_TRUE(fs::is_directory(dir.File("dir.fdb")));
}

// A template in the application data folder damaged where its check does
// not look (the record of its size and hash matching the damage): the copy
// passes the check and cannot take the run's table. The template is made
// again and the run goes on, for --db into a new file and for --table alike,
// and nothing is said; the database holds the run's rows.
TEST(ZolrunRuns, ADamagedTemplateWhoseCopyPassesItsCheckIsMadeAgainAndTheRunGoesOn) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  TempDir dir;
  const std::string project = SampleCopy(dir.Path(), "p.mxl");
  fs::create_directories(dir.File("appdata"));
  fs::create_directories(dir.File("tmp"));
  const auto run = [&](const std::vector<std::string>& Args) {
    TChild c;
    c.Args = {project, "--case", "Part power"};
    c.Args.insert(c.Args.end(), Args.begin(), Args.end());
    c.Env = {"ZOL_APPDATA_DIR=" + dir.File("appdata"), "TMPDIR=" + dir.File("tmp")};
    return RunChild(dir, c);
  };
  // The first run makes the template; its own database tells where the
  // page of the columns' records is.
  const TResult first = run({"--db", dir.File("first.fdb")});
  ASSERT_EQ(first.Status, 0) << first.Err;
  std::string templ;
  for (const auto& e : fs::directory_iterator(dir.File("appdata") + "/zol"))
    if (e.path().extension() == ".fdb") templ = e.path().string();
  ASSERT_FALSE(templ.empty());
  const std::string made = ReadFileBytes(templ);
  std::string output;
  const auto page = Query(dir, dir.File("first.fdb"),
                          "SELECT 'p=' || P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R "
                          "ON R.RDB$RELATION_ID = P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = "
                          "'RDB$RELATION_FIELDS' AND P.RDB$PAGE_TYPE = 4;\n",
                          "p", output);
  ASSERT_EQ(page.size(), 1u) << output;
  const std::string damaged = WithPageDamaged(made, std::stoul(page[0]));
  const auto rowsIn = [&](const std::string& Db) {
    return Query(dir, Db, "SELECT 'n=' || COUNT(*) FROM T12_PARTPOWER;\n", "n", output);
  };
  const std::vector<std::string> rows = rowsIn(dir.File("first.fdb"));
  ASSERT_EQ(rows.size(), 1u) << output;
  for (const char* store : {"--db", "--table"}) {
    SCOPED_TRACE(store);
    WriteTemplateWithItsRecord(templ, damaged);
    const std::string file =
        dir.File(std::string(store == std::string("--db") ? "new.fdb" : "t.csv"));
    const TResult r = run({store, file});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(ReadFileBytes(templ) != damaged);
    if (store == std::string("--db")) {
      EXPECT_EQ(rowsIn(file), rows) << output;
    } else {
      EXPECT_EQ(CsvRows(file).size(), std::stoul(rows[0]) + 1) << ReadFileBytes(file);
    }
    EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
  }
  for (const auto& e : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A run killed after each step of making its new database and writing its
// rows (the database made under its temporary name, put in place, its table
// made in a new file beside it, that file in its place, a row written, the
// rows committed): it leaves no database, or a
// whole one that holds none of its rows or all of them, that the engine's
// validation passes (orphan pages aside) and that the next run writes to.
TEST(ZolrunRuns, ARunKilledAfterEachStepOfItsNewDatabaseLeavesNoneOrAllOfItsRows) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  const struct {
    const char* Step;
    bool File, Table;
    int Rows;
  } steps[] = {
      {"made", false, false, 0}, {"placed", true, false, 0}, {"table made", true, false, 0},
      {"table", true, true, 0},  {"row", true, true, 0},     {"committed", true, true, 5},
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(c.Step);
    TempDir dir;
    const std::string project = SampleCopy(dir.Path(), "p.mxl");
    const std::string db = dir.File("k.fdb");
    TChild killed;
    killed.Args = {project, "--case", "Part power", "--db", db};
    killed.Env = {std::string("ZOL_TEST_KILL_AT=") + c.Step};
    const TResult k = RunChild(dir, killed);
    ASSERT_EQ(k.Status, 1000 + SIGKILL) << k.Err;
    ASSERT_EQ(fs::exists(db), c.File);
    const auto rowsOf = [&](std::string& Output) {
      return Query(dir, db, "SELECT 'n=' || COUNT(*) FROM T12_PARTPOWER;\n", "n", Output);
    };
    std::string output;
    if (c.File) {
      const auto tables =
          Query(dir, db,
                "SELECT 't=' || COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                "'T12_PARTPOWER';\n",
                "t", output);
      ASSERT_EQ(tables, std::vector<std::string>{c.Table ? "1" : "0"}) << output;
      if (c.Table) {
        EXPECT_EQ(rowsOf(output), std::vector<std::string>{std::to_string(c.Rows)}) << output;
      }
      ExpectValidates(db);
    }
    const TResult again = RunZolrun(dir, {project, "--case", "Part power", "--db", db});
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(rowsOf(output), std::vector<std::string>{std::to_string(c.Rows + 5)}) << output;
    // Nothing of the killed run's making is left, and the project's own
    // database was never made.
    for (const auto& e : fs::directory_iterator(dir.Path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_FALSE(fs::exists(dir.File("p.fdb")));
  }
}

// A run of a new database killed just before one of the database engine's
// writes, inside a commit, where the engine leaves its pages half written:
// - at each write to the file that has the database's name, from the moment
//   it has it: the commit of the run's rows, and the engine's own writes
//   when it starts a transaction and when it lets the file go;
// - at the first, a middle and the last write to the new file that the
//   run's table is made in beside it (the template's copy, the engine's
//   commit of the table), which takes the name only once it is whole: a
//   kill there leaves that file alone, which the next run removes, and so
//   a few of them show what all of them do.
// These are the writes of a run to a new database once the file has a name
// (before that, a kill leaves only a temporary file: the step "made" of the
// test above). Each kill leaves a whole database that the engine's
// validation passes (orphan pages aside), with the run's table or without
// it, holding none of its rows or all of them, that the next run writes to.
// The writes must be seen: a kill that never came would leave the table of
// cases empty, not the promise kept.
TEST(ZolrunRuns, ARunKilledAtAWriteInsideTheEnginesCommitsLeavesNoneOrAllOfItsRows) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  const std::string preload = [] {
    const char* old = std::getenv("LD_PRELOAD");
    return "LD_PRELOAD=" + std::string(ZOL_TEST_KILL_AT_WRITE_LIBRARY) +
           (old && *old ? ":" + std::string(old) : "");
  }();
  // The sanitizers' runtime wants to come first among the libraries; the
  // library preloaded here takes nothing from it.
  const std::string asan = [] {
    const char* old = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(old && *old ? std::string(old) + ":" : "") +
           "verify_asan_link_order=0";
  }();
  // A run whose writes of kind Which (TO: the named file; BESIDE: the
  // temporaries) are counted from the file's placing on, killed before
  // write KillAt (0: never); its status, and the count when it ended.
  struct TKilledRun {
    int Status = -1;
    long Count = -1;
  };
  const auto run = [&](const TempDir& Dir, const std::string& Project, const std::string& Db,
                       const char* Which, long KillAt) {
    TChild child;
    child.Args = {Project, "--case", "Part power", "--db", Db};
    child.Env = {preload,
                 asan,
                 std::string("ZOL_TEST_WRITES_") + Which + "=" + Db,
                 "ZOL_TEST_WRITES_FROM=placed",
                 "ZOL_TEST_KILL_AT_WRITE=" + std::to_string(KillAt),
                 "ZOL_TEST_WRITES_COUNT=" + Dir.File("count")};
    const TResult r = RunChild(Dir, child);
    TKilledRun k;
    k.Status = r.Status;
    if (r.Status == 0) k.Count = std::stol(ReadFileBytes(Dir.File("count")));
    if (r.Status != 0 && r.Status != 1000 + SIGKILL) ADD_FAILURE() << r.Err;
    return k;
  };
  // The checks after a kill; the rows the database holds.
  const auto check = [&](const TempDir& Dir, const std::string& Project, const std::string& Db,
                         bool TableAllowed) {
    const auto rowsOf = [&](std::string& Output) {
      return Query(Dir, Db, "SELECT 'n=' || COUNT(*) FROM T12_PARTPOWER;\n", "n", Output);
    };
    std::string output;
    EXPECT_TRUE(fs::exists(Db));
    const auto tables = Query(Dir, Db,
                              "SELECT 't=' || COUNT(*) FROM RDB$RELATIONS WHERE "
                              "RDB$RELATION_NAME = 'T12_PARTPOWER';\n",
                              "t", output);
    ASSERT_EQ(tables.size(), 1u) << output;
    int rows = 0;
    if (tables[0] == "1") {
      EXPECT_TRUE(TableAllowed);
      const auto stored = rowsOf(output);
      ASSERT_EQ(stored.size(), 1u) << output;
      EXPECT_TRUE(stored[0] == "0" || stored[0] == "5") << stored[0];
      rows = std::stoi(stored[0]);
    } else {
      EXPECT_EQ(tables[0], "0");
    }
    ExpectValidates(Db);
    const TResult again = RunZolrun(Dir, {Project, "--case", "Part power", "--db", Db});
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(rowsOf(output), std::vector<std::string>{std::to_string(rows + 5)}) << output;
    for (const auto& e : fs::directory_iterator(Dir.Path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  };

  // Every write to the named file, until the run gets past its last one.
  long killed = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " to the named file");
    ASSERT_LT(n, 500) << "the run was killed at every write";
    TempDir dir;
    const std::string project = SampleCopy(dir.Path(), "p.mxl");
    const std::string db = dir.File("k.fdb");
    const TKilledRun k = run(dir, project, db, "TO", n);
    if (k.Status == 0) {
      EXPECT_EQ(k.Count, n - 1);
      break;
    }
    ASSERT_EQ(k.Status, 1000 + SIGKILL);
    ++killed;
    check(dir, project, db, true);
  }
  EXPECT_GT(killed, 0) << "no write to the named file was seen";

  // The file the table is made in: its writes counted first.
  TempDir counted;
  const TKilledRun all =
      run(counted, SampleCopy(counted.Path(), "p.mxl"), counted.File("k.fdb"), "BESIDE", 0);
  ASSERT_EQ(all.Status, 0);
  ASSERT_GT(all.Count, 0) << "no write to the table's new file was seen";
  for (const long n : {1L, (all.Count + 1) / 2, all.Count}) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(all.Count) +
                 " to the table's new file");
    TempDir dir;
    const std::string project = SampleCopy(dir.Path(), "p.mxl");
    const std::string db = dir.File("k.fdb");
    ASSERT_EQ(run(dir, project, db, "BESIDE", n).Status, 1000 + SIGKILL);
    check(dir, project, db, false);
  }
}

// A process that takes the database engine's trace mutex in the lock folder
// Folder (the mutex at the head of its shared trace file) and is killed
// while it holds it, as a run killed at the wrong moment leaves it. True
// when it held the mutex when it was killed.
bool KillAHolderOfTheTraceMutex(const std::string& Folder) {
  const std::string file = Folder + "/fb12_trace";
  int p[2];
  if (::pipe(p) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    void* m =
        fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) ::_exit(1);
    if (::pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(static_cast<char*>(m) + 16)) != 0)
      ::_exit(2);
    const char held = 'h';
    if (::write(p[1], &held, 1) != 1) ::_exit(3);
    for (;;)
      ::pause();
  }
  ::close(p[1]);
  char c = 0;
  const bool held = ::read(p[0], &c, 1) == 1 && c == 'h';
  ::close(p[0]);
  ::kill(pid, SIGKILL);
  Wait(pid);
  return held;
}

// A run killed while it held the engine's trace mutex leaves it held in its
// lock folder; while another process keeps that folder's trace file open,
// every later connection through the folder would wait for ever (the
// engine's own tool does). A run with a lock folder of its own never meets
// it; a run through a folder that FIREBIRD_LOCK names is refused at once
// with a message naming the folder and what to do, which mends it. A lock a
// live process holds is waited for: the runs above that share the folder
// with a live run open their databases.
TEST(ZolrunRuns, ALockThatAKilledProcessLeftHeldIsNeverWaitedForSilently) {
  TempDir dir;
  fs::create_directories(dir.File("tmp"));
  // The folder every run of this user shared before: a live run keeps its
  // trace file open, and a killed process left the mutex in it held.
  const std::string shared = dir.File("tmp") + "/zol-firebird-" + std::to_string(::getuid());
  fs::create_directories(shared);
  TChild live;
  live.Env = {"FIREBIRD_LOCK=" + shared, "TMPDIR=" + dir.File("tmp")};
  int out = -1;
  const pid_t pid = StartLongRunOnDatabase(dir, dir.File("live.fdb"), live, &out);
  ASSERT_GT(pid, 0) << ReadFileBytes(dir.File("first-stderr"));
  ASSERT_TRUE(KillAHolderOfTheTraceMutex(shared));
  const std::string isql = "/usr/bin/isql-fb";
  if (::access(isql.c_str(), X_OK) == 0) {
    // The trap is real: the engine's own tool waits in it.
    const std::string cmd = "{ echo \"create database '" + dir.File("tool.fdb") +
                            "' user 'SYSDBA';\" | FIREBIRD_LOCK=" + ShellWord(shared) +
                            " timeout -s KILL 5 " + isql + " -q >/dev/null 2>&1; } 2>/dev/null";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 137) << "the tool did not wait";
  }

  // Without FIREBIRD_LOCK each run has a folder of its own: it runs, and
  // leaves no folder behind.
  TChild own;
  own.Unset = {"FIREBIRD_LOCK"};
  own.Env = {"TMPDIR=" + dir.File("tmp")};
  own.OutFile = dir.File("own-stdout");
  own.ErrFile = dir.File("own-stderr");
  own.Args = {Sample, "--case", "Part power", "--db", dir.File("own.fdb")};
  EXPECT_EQ(WaitAtMost(Start(own), 120), 0) << ReadFileBytes(own.ErrFile);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(shared))
    if (e.path().filename().string().rfind("run-", 0) == 0) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();

  // Through the named folder: refused at once, naming the folder.
  TChild named;
  named.Env = {"FIREBIRD_LOCK=" + shared, "TMPDIR=" + dir.File("tmp")};
  named.OutFile = dir.File("named-stdout");
  named.ErrFile = dir.File("named-stderr");
  for (const std::string& option : {std::string("--db"), std::string("--table")}) {
    SCOPED_TRACE(option);
    named.Args = {Sample, "--case", "Part power", option,
                  dir.File(option == "--db" ? "named.fdb" : "named.csv")};
    EXPECT_EQ(WaitAtMost(Start(named), 120), 1) << ReadFileBytes(named.ErrFile);
    const std::string err = LastLine(ReadFileBytes(named.ErrFile));
    EXPECT_NE(err.find("the database engine's lock folder " + shared + " (FIREBIRD_LOCK)"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("remove the file " + shared + "/fb12_trace"), std::string::npos) << err;
  }
  // Doing what it says mends it, with the live run still there.
  fs::remove(shared + "/fb12_trace");
  named.Args = {Sample, "--case", "Part power", "--db", dir.File("named.fdb")};
  EXPECT_EQ(WaitAtMost(Start(named), 120), 0) << ReadFileBytes(named.ErrFile);

  // The run that kept the old file waits in its trap when it ends.
  ::kill(pid, SIGKILL);
  Wait(pid);
  ::close(out);

  // A run killed in its own folder leaves the folder; the next run removes it.
  TChild killed = own;
  killed.ErrFile = dir.File("killed-stderr");
  const pid_t victim = StartLongRunOnDatabase(dir, dir.File("killed.fdb"), killed, &out);
  ASSERT_GT(victim, 0) << ReadFileBytes(killed.ErrFile);
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(shared))
    if (e.path().filename().string().rfind("run-", 0) == 0) folders.push_back(e.path().string());
  ASSERT_EQ(folders.size(), 1u);
  ASSERT_TRUE(fs::exists(folders[0] + "/fb12_trace"));
  ::kill(victim, SIGKILL);
  Wait(victim);
  ::close(out);
  ASSERT_TRUE(KillAHolderOfTheTraceMutex(folders[0]));
  EXPECT_EQ(WaitAtMost(Start(own), 120), 0) << ReadFileBytes(own.ErrFile);
  EXPECT_FALSE(fs::exists(folders[0]));
}

// A run already attached through a shared lock folder when a process that
// shares the folder is killed holding the engine's trace mutex: the run's
// engine takes that mutex when the connection ends, and would wait there for
// ever, its rows written and its stop said. The run goes on, and at its end
// the mutex is released, said on stderr naming the folder; the run ends
// with its rows and its own status, and the folder serves the next run.
TEST(ZolrunRuns, ALockLeftHeldWhileARunIsAttachedIsReleasedAndSaid) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  TempDir dir;
  fs::create_directories(dir.File("tmp"));
  const std::string shared = dir.File("fblock");
  fs::create_directories(shared);
  TChild live;
  live.Env = {"FIREBIRD_LOCK=" + shared, "TMPDIR=" + dir.File("tmp")};
  live.ErrFile = dir.File("live-stderr");
  int out = -1;
  const std::string db = dir.File("live.fdb");
  const pid_t pid = StartLongRunOnDatabase(dir, db, live, &out);
  ASSERT_GT(pid, 0) << ReadFileBytes(live.ErrFile);
  ASSERT_TRUE(KillAHolderOfTheTraceMutex(shared));
  // The run goes on writing rows.
  std::string rows;
  char buf[4096];
  for (ssize_t n; Lines(rows).size() < 20 && (n = ::read(out, buf, sizeof buf)) > 0;)
    rows.append(buf, static_cast<size_t>(n));
  EXPECT_GE(Lines(rows).size(), 20u);
  ::kill(pid, SIGTERM);
  while (::read(out, buf, sizeof buf) > 0) {
  }
  ::close(out);
  EXPECT_EQ(WaitAtMost(pid, 60), 143) << ReadFileBytes(live.ErrFile);
  const std::string err = ReadFileBytes(live.ErrFile);
  EXPECT_NE(err.find("[Warning] the database engine's lock folder " + shared +
                     " (FIREBIRD_LOCK) held a lock (fb12_trace) that a process which has ended "
                     "left held; it was released"),
            std::string::npos)
      << err;
  size_t stopped = 0;
  for (const std::string& line : Lines(err))
    stopped += line.rfind("zolrun: stopped by SIGTERM after the step at time ", 0) == 0;
  EXPECT_EQ(stopped, 1u) << err;
  std::string output;
  const auto count = Query(dir, db, "SELECT 'n=' || COUNT(*) FROM T13_FUELSTEP;\n", "n", output);
  ASSERT_EQ(count.size(), 1u) << output;
  EXPECT_GE(std::atoi(count[0].c_str()), 20) << output;
  // The folder serves the next run.
  TChild next;
  next.Env = live.Env;
  next.OutFile = dir.File("next-stdout");
  next.ErrFile = dir.File("next-stderr");
  next.Args = {Sample, "--case", "Part power", "--db", dir.File("next.fdb")};
  EXPECT_EQ(WaitAtMost(Start(next), 120), 0) << ReadFileBytes(next.ErrFile);
}

// A signal at any moment of a --case run's start (before, while and after
// the copy of the project that focuses the case is written and read) leaves
// no copy behind: the run ends by the signal, or stops with its status.
TEST(ZolrunRuns, ASignalEarlyInACaseRunLeavesNoCopyOfTheProject) {
  TempDir dir;
  const std::string project = SampleCopy(dir.Path(), "p.mxl");
  // With --db the database engine is started while the copy is there (its
  // client takes the signals for a moment then).
  for (const bool db : {false, true})
    for (const int signal : {SIGINT, SIGTERM})
      for (int micros = 0; micros <= 12000; micros += 1000) {
        SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(micros) + " us" +
                     (db ? " with --db" : ""));
        TChild child;
        child.Args = {project, "--case", "Part power"};
        if (db) child.Args.insert(child.Args.end(), {"--db", dir.File("early.fdb")});
        child.OutFile = dir.File("stdout");
        child.ErrFile = dir.File("stderr");
        const pid_t pid = Start(child);
        ::usleep(static_cast<useconds_t>(micros));
        ::kill(pid, signal);
        const int status = WaitAtMost(pid, 120);
        EXPECT_TRUE(status == 1000 + signal || status == 128 + signal || status == 0)
            << status << ReadFileBytes(child.ErrFile);
        for (const auto& e : fs::directory_iterator(dir.Path()))
          ASSERT_EQ(e.path().filename().string().find(".zolrun-"), std::string::npos) << e.path();
      }
}

// ---- pipes whose reader stops -----------------------------------------------------------

// A FIFO given to --csv whose reader stops early ends the run with the
// reason and status 1 (a write that fails, as any other); standard output
// whose reader stops ends it as SIGPIPE ends a program in a pipeline,
// silently. Either way no temporary file stays.
TEST(ZolrunRuns, AReaderThatStopsEarly) {
  const struct {
    bool Fifo; // else standard output (the CSV on it, or the table)
    bool CsvOnStdout;
  } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fifo ? "a FIFO" : c.CsvOnStdout ? "--csv -" : "the table");
    TempDir dir;
    const std::string project = SampleCopy(dir.Path(), "p.mxl");
    TChild child;
    child.Args = {project, "--case", "Fuel step", "--transient", "0", "1e-4", "1000"};
    child.ErrFile = dir.File("stderr");
    int reader = -1;
    const std::string fifo = dir.File("rows.fifo");
    int p[2] = {-1, -1};
    if (c.Fifo) {
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      // Not inherited: the child would read its own FIFO.
      reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      child.Args.insert(child.Args.end(), {"--csv", fifo});
      child.OutFile = dir.File("stdout");
    } else {
      ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
      child.OutPipe = p[1];
      reader = p[0];
      if (c.CsvOnStdout) child.Args.insert(child.Args.end(), {"--csv", "-"});
    }
    const pid_t pid = Start(child);
    if (p[1] >= 0) ::close(p[1]);
    // A few rows are read, then the reader goes.
    pollfd wait{reader, POLLIN, 0};
    std::string got;
    char buf[4096];
    while (Lines(got).size() < 4 && ::poll(&wait, 1, 60000) > 0) {
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      if (n == 0) break;
    }
    ASSERT_GE(Lines(got).size(), 4u) << ReadFileBytes(child.ErrFile);
    ::close(reader);
    const int status = WaitAtMost(pid, 120);
    const std::string err = ReadFileBytes(child.ErrFile);
    if (c.Fifo) {
      EXPECT_EQ(status, 1) << err;
      EXPECT_EQ(LastLine(err), "zolrun: the reader of " + fifo + " stopped") << err;
    } else {
      EXPECT_EQ(status, 1000 + SIGPIPE) << err;
      EXPECT_EQ(err.find("zolrun:"), std::string::npos) << err;
    }
    for (const auto& e : fs::directory_iterator(dir.Path()))
      EXPECT_EQ(e.path().filename().string().find(".zolrun-"), std::string::npos) << e.path();
  }
}

// ---- signals during a case's own series ------------------------------------------------

// The sample with long series inside one library call: "Part power" runs
// Points points from a series input file (fuel flow down from 1.2 kg/s in
// small steps), "Fuel step" a transient of Seconds seconds.
std::string LongSeriesProject(const TempDir& Dir, int Points, int Seconds) {
  std::string flows;
  char line[32];
  for (int i = 0; i < Points; ++i) {
    std::snprintf(line, sizeof line, "%.6f\n", 1.2 - 0.3 * i / Points);
    flows += line;
  }
  WriteFileBytes(Dir.File("series.txt"), flows);
  return SampleWithLongCases(Dir, Points, Seconds);
}

// A signal while the library runs a case's own series or transient in one
// call stops it as the progress box's Cancel does: the point being
// calculated is finished, printed and stored, and the series ends before
// the next. Every printed row is in the CSV and in the case table, the
// first column says after which point or time it stopped, and the exit
// status is the signal's.
TEST(ZolrunRuns, ASignalStopsACasesOwnSeriesAfterItsPointAndKeepsEveryPrintedRow) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  const struct {
    const char* Case;
    const char* Table;
    int Signal;
    int Status;
    const char* Stopped; // "stopped by ... after the <what> "
  } cases[] = {
      {"Part power", "T12_PARTPOWER", SIGINT, 130, "stopped by SIGINT after the point "},
      {"Part power", "T12_PARTPOWER", SIGTERM, 143, "stopped by SIGTERM after the point "},
      {"Fuel step", "T13_FUELSTEP", SIGTERM, 143, "stopped by SIGTERM after the time "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Case) + " " + c.Stopped);
    TempDir dir;
    const std::string project = LongSeriesProject(dir, 2000, 2000);
    const std::string csv = dir.File("long.csv"), db = dir.File("long.fdb");
    TChild child;
    child.Args = {project, "--case", c.Case, "--csv", csv, "--db", db};
    child.ErrFile = dir.File("stderr");
    TReadChild run(child);
    ASSERT_TRUE(run.ReadLines(8)) << ReadFileBytes(child.ErrFile);
    ::kill(run.Pid, c.Signal);
    run.ReadAll();
    run.Close();
    EXPECT_EQ(WaitAtMost(run.Pid, 120), c.Status) << ReadFileBytes(child.ErrFile);
    const std::string& out = run.Out;
    const std::string err = ReadFileBytes(child.ErrFile);
    const auto printed = PrintedRows(out);
    ASSERT_GE(printed.size(), 6u) << out;
    ASSERT_LT(printed.size(), 1000u) << "the series was not stopped";
    // The CSV: a header and every printed row, the same values.
    const auto rows = Lines(ReadFileBytes(csv), "\r\n");
    ASSERT_EQ(rows.size(), printed.size() + 1) << err;
    for (size_t i = 0; i < printed.size(); ++i)
      ASSERT_EQ(std::strtod(Lines(rows[i + 1], ",")[0].c_str(), nullptr), printed[i][0].second)
          << i;
    EXPECT_EQ(LastLine(err), std::string("zolrun: ") + c.Stopped + Words(Lines(out).back())[0] +
                                 " (" + std::to_string(printed.size()) + " rows written)")
        << err;
    // The case table: the design point the run starts from, then a row per
    // printed row at its point or time.
    std::string output;
    const auto times = Query(dir, db,
                             std::string("SELECT 't=' || POINTTIME FROM ") + c.Table +
                                 " WHERE POINTTYPE <> 0 ORDER BY ID;\n",
                             "t", output);
    ASSERT_EQ(times.size(), printed.size()) << output;
    for (size_t i = 0; i < times.size(); ++i) {
      const double t = printed[i][0].second;
      EXPECT_NEAR(std::strtod(times[i].c_str(), nullptr), t, 1e-6 * std::max(1.0, t)) << i;
    }
  }
}

// ---- as a user the folder modes hold for ------------------------------------------------

// A folder of world-readable copies of zolrun, the library and the sample,
// with settings folders that user Uid owns. Root ignores folder modes, so
// these runs take an unprivileged user; a test that already runs as one
// uses itself.
struct TUnprivileged {
  std::string Root;
  uid_t Uid = 0;
  gid_t Gid = 0;
  bool Ready = false;
  std::string Zolrun, Lib, Project, Home;

  TUnprivileged() {
    char pattern[] = "/tmp/zolrun-user-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    Root = pattern;
    ::chmod(Root.c_str(), 0755);
    if (::getuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody) return;
      Uid = nobody->pw_uid;
      Gid = nobody->pw_gid;
    }
    auto place = [&](const std::string& From, const std::string& To) {
      std::error_code e;
      fs::create_hard_link(From, To, e);
      if (e) fs::copy_file(From, To, fs::copy_options::overwrite_existing);
      ::chmod(To.c_str(), 0755);
    };
    Zolrun = Root + "/zolrun";
    Lib = Root + "/libzol.so";
    place(ZolrunExe(), Zolrun);
    place(ZolLibrary(), Lib);
    fs::create_directories(Root + "/project");
    Project = SampleCopy(Root + "/project", "turbojet.mxl");
    for (const auto& e : fs::recursive_directory_iterator(Root + "/project"))
      ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
    // The project's folder: readable, not writable, by anyone.
    ::chmod((Root + "/project").c_str(), 0555);
    Home = Root + "/home";
    for (const char* d : {"", "/appdata", "/documents", "/machine", "/fblock", "/tmp", "/out"}) {
      fs::create_directories(Home + d);
      if (::chown((Home + d).c_str(), Uid ? Uid : ::getuid(), Gid ? Gid : ::getgid()) != 0) return;
    }
    Ready = true;
  }
  ~TUnprivileged() {
    if (Root.empty()) return;
    std::error_code e;
    fs::permissions(Root + "/project", fs::perms::owner_all, fs::perm_options::add, e);
    fs::remove_all(Root, e);
  }

  TChild Child(const std::vector<std::string>& Args) const {
    TChild c;
    c.Exe = Zolrun;
    c.Args = Args;
    c.Args.insert(c.Args.end(), {"--lib", Lib});
    c.Uid = Uid;
    c.Gid = Gid;
    c.Env = {"ZOL_APPDATA_DIR=" + Home + "/appdata",
             "ZOL_DOCUMENTS_DIR=" + Home + "/documents",
             "ZOL_MACHINE_DIR=" + Home + "/machine",
             "FIREBIRD_LOCK=" + Home + "/fblock",
             "TMPDIR=" + Home + "/tmp",
             "HOME=" + Home};
    return c;
  }
};

TEST(ZolrunRuns, AReadOnlyProjectFolderAndAFullDiskAsAnUnprivilegedUser) {
  TUnprivileged u;
  ASSERT_TRUE(u.Ready) << "no unprivileged user to run as";
  TempDir dir;
  // Any case runs from a folder the user cannot write into, with the maps
  // the project names relative to that folder, and leaves nothing behind.
  TChild c = u.Child({u.Project, "--case", "Part power"});
  c.OutFile = u.Home + "/out/stdout";
  c.ErrFile = u.Home + "/out/stderr";
  TResult r = RunChild(dir, c);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const TResult here = RunZolrun(dir, {Sample, "--case", "Part power"});
  ASSERT_EQ(here.Status, 0) << here.Err;
  EXPECT_EQ(r.Out, here.Out);
  EXPECT_TRUE(fs::is_empty(u.Home + "/tmp"));

  // A CSV that cannot grow past the size limit, or a full device: the run
  // fails with the reason, and a file written under a temporary name
  // leaves neither it nor a half file.
  const struct {
    std::string Csv;
    rlim_t Limit;
    std::string Reason;
  } full[] = {
      {u.Home + "/out/table.csv", 200, "File too large"},
      {"/dev/full", 0, "No space left on device"},
  };
  for (const auto& f : full) {
    SCOPED_TRACE(f.Csv);
    c = u.Child({u.Project, "--csv", f.Csv});
    c.OutFile = "/dev/null"; // (the table is larger than the limit)
    c.ErrFile = u.Home + "/out/stderr";
    c.FileSizeLimit = f.Limit;
    r = RunChild(dir, c);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(LastLine(r.Err), "zolrun: cannot write " + f.Csv + ": " + f.Reason) << r.Err;
  }
  EXPECT_FALSE(fs::exists(u.Home + "/out/table.csv"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  for (const auto& e : fs::directory_iterator(u.Home + "/out"))
    EXPECT_TRUE(e.path().filename() == "stdout" || e.path().filename() == "stderr") << e.path();
}

} // namespace
