// zolrun: the command-line host of libzol.so. It loads the library with
// dlopen as any host program would and drives it through the exported
// functions alone: loads a project, switches it to unattended mode, sets
// inputs by name, runs what was asked and prints the host outputs as a table.
// Every message of the library goes to stderr; a failure ends the program
// with one line saying why and a non-zero exit status.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../include/zolapi.h"
#include "CasePath.h"

#ifndef ZOL_DEFAULT_LIB
#define ZOL_DEFAULT_LIB "libzol.so"
#endif

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the parts of its patterns and configuration as offsets from
// their owner, not as pointers, so the leak checker cannot follow them and
// takes what the library's font caches hold for lost. The database engine
// keeps its character-set converters for the life of the process. Only those
// reports are dropped, quietly; every other leak is still one.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfbclient.so\nleak:libicuuc.so\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace {

enum TRunKind { rkCase, rkDesign, rkSteady, rkTransient };

struct TOptions {
  std::string Project;
  std::string CaseID;
  TRunKind Run = rkCase;
  double T1 = 0, DT = 0, TMax = 0;
  std::vector<std::pair<std::string, double>> Sets;
  bool Save = false;
  // A transient starts from the steady state at its start time; without,
  // from the states as the previous calculation left them.
  bool Stabilize = true;
  std::string Csv; // the printed table as CSV, when given; "-": on stdout
  std::string Lib = ZOL_DEFAULT_LIB;
  // A temporary project file, removed as soon as the library has read it
  // (a run that crashes leaves no copy behind).
  std::string RemoveAfterLoad;
  // The project as named, when a copy of it runs.
  std::string Original;
};

// A failure of the command: one line, then the exit status.
struct TFailure {
  std::string Message;
  int Status;
  // A command line that is wrong in its form is followed by the usage; one
  // whose values cannot run is the one line alone.
  bool ShowUsage = true;
};

// The usage: on stdout when asked for, on stderr after a wrong command line.
void Usage(std::FILE* To) {
  std::fprintf(To,
               "usage: zolrun PROJECT [--case ID] [--design | --steady | --run | --transient T1 DT "
               "TMAX]\n"
               "              [--no-stabilize] [--set NAME=VALUE ...] [--csv FILE] [--save] "
               "[--lib PATH]\n"
               "  Loads PROJECT into the ZOL library, runs its focused case (or the case ID, a\n"
               "  design point, a steady state or a transient from T1 to TMAX in steps of DT)\n"
               "  and prints the outputs of its host-interface component: one row per output,\n"
               "  or for --transient one row per time step, time first. The flight condition\n"
               "  it outputs (altitude, Mach number, temperature deviation) is named above the\n"
               "  table. A transient starts from the steady state at its start time\n"
               "  (--no-stabilize: from the states as they are). --set gives a host input of\n"
               "  the case its value; --csv FILE writes the printed table to FILE as\n"
               "  comma-separated values (--csv -: to stdout instead of the table); --help\n"
               "  shows this text. Exit status: 0, 1 when the run or a point of it failed, 2\n"
               "  for a wrong command line, 128 + the signal when stopped by SIGINT or SIGTERM.\n");
}

std::string FormatValue(double v) {
  if (std::isnan(v)) return "-";
  char b[64];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

bool ParseNumber(const char* Text, double& Value) {
  if (!Text || !*Text) return false;
  char* end = nullptr;
  errno = 0;
  Value = std::strtod(Text, &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(Value);
}

// A transient that cannot get from T1 to TMAX is refused before it starts:
// a step that is not positive, an end that is not after the start, a step too
// small to move the time anywhere between them (it would calculate one point
// for ever), or more steps than a run could ever take.
constexpr double MaxTransientSteps = 1e9;
void CheckTransientTimes(double T1, double DT, double TMax) {
  auto refuse = [](const std::string& Why) { throw TFailure{"--transient " + Why, 2, false}; };
  if (!(DT > 0)) refuse("needs a step DT > 0, not " + FormatValue(DT));
  if (!(TMax > T1))
    refuse("needs an end TMAX after the start T1, not " + FormatValue(TMax) +
           " <= " + FormatValue(T1));
  const double largest = std::max(std::fabs(T1), std::fabs(TMax));
  if (!(largest + DT > largest))
    refuse("step " + FormatValue(DT) + " is too small to advance the time at " +
           FormatValue(largest));
  if (!((TMax - T1) / DT <= MaxTransientSteps))
    refuse("from " + FormatValue(T1) + " to " + FormatValue(TMax) + " in steps of " +
           FormatValue(DT) + " takes more than 1e9 steps");
}

// Throws TFailure (status 2) for a bad command line; sets Help for --help.
TOptions ParseArgs(int argc, char** argv, bool& Help) {
  TOptions o;
  if (const char* env = std::getenv("ZOL_LIB"); env && *env) o.Lib = env;
  bool runGiven = false;
  auto setRun = [&](TRunKind k, const char* arg) {
    if (runGiven)
      throw TFailure{std::string("only one of --design, --steady, --run and --transient "
                                 "may be given ('") +
                         arg + "')",
                     2};
    runGiven = true;
    o.Run = k;
  };
  auto value = [&](int& i, const char* what) -> const char* {
    if (i + 1 >= argc || argv[i + 1][0] == '\0')
      throw TFailure{std::string(argv[i]) + " needs " + what, 2};
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--lib") == 0) {
      o.Lib = value(i, "the path of the library");
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      Help = true;
      return o;
    } else if (std::strcmp(a, "--case") == 0) {
      o.CaseID = value(i, "the ID of a case");
    } else if (std::strcmp(a, "--design") == 0) {
      setRun(rkDesign, a);
    } else if (std::strcmp(a, "--steady") == 0) {
      setRun(rkSteady, a);
    } else if (std::strcmp(a, "--run") == 0) {
      setRun(rkCase, a);
    } else if (std::strcmp(a, "--transient") == 0) {
      setRun(rkTransient, a);
      if (i + 3 >= argc || !ParseNumber(argv[i + 1], o.T1) || !ParseNumber(argv[i + 2], o.DT) ||
          !ParseNumber(argv[i + 3], o.TMax))
        throw TFailure{"--transient needs three numbers: T1 DT TMAX", 2};
      i += 3;
      CheckTransientTimes(o.T1, o.DT, o.TMax);
    } else if (std::strcmp(a, "--set") == 0) {
      const std::string s = value(i, "NAME=VALUE");
      const size_t eq = s.find('=');
      double v = 0;
      if (eq == std::string::npos || eq == 0 || !ParseNumber(s.c_str() + eq + 1, v))
        throw TFailure{"--set needs NAME=VALUE with a number, not '" + s + "'", 2};
      o.Sets.emplace_back(s.substr(0, eq), v);
    } else if (std::strcmp(a, "--no-stabilize") == 0) {
      o.Stabilize = false;
    } else if (std::strcmp(a, "--save") == 0) {
      o.Save = true;
    } else if (std::strcmp(a, "--csv") == 0) {
      o.Csv = value(i, "the name of the CSV file");
    } else if (a[0] == '-' && a[1] != '\0') {
      throw TFailure{std::string("unknown argument '") + a + "'", 2};
    } else if (o.Project.empty()) {
      o.Project = a;
    } else {
      throw TFailure{std::string("only one project may be given ('") + a + "')", 2};
    }
  }
  if (o.Project.empty()) throw TFailure{"no project given", 2};
  return o;
}

// ---- the library ------------------------------------------------------------------------

struct TLibrary {
  void* Handle = nullptr;
#define ZOLRUN_FN(name) name##_fn name = nullptr;
  ZOLRUN_FN(LoadModelAnsi)
  ZOLRUN_FN(ModelLoaded)
  ZOLRUN_FN(ConfigureModel)
  ZOLRUN_FN(GetInputDataListSize)
  ZOLRUN_FN(GetInputDataList)
  ZOLRUN_FN(GetInputControlParameterArraySize)
  ZOLRUN_FN(GetInputControlParameterByIndex)
  ZOLRUN_FN(SetInputControlParameterByIndex)
  ZOLRUN_FN(GetOutputDataListSize)
  ZOLRUN_FN(GetOutputDataList)
  ZOLRUN_FN(GetOutputDataParameterArraySize)
  ZOLRUN_FN(CalculateDesignPoint)
  ZOLRUN_FN(CalculateSteadyStatePoint)
  ZOLRUN_FN(RunModel)
  ZOLRUN_FN(InitTransient)
  ZOLRUN_FN(RunTransientStep)
  ZOLRUN_FN(SaveModel)
  ZOLRUN_FN(CloseModel)
  ZOLRUN_FN(FreeAll)
#undef ZOLRUN_FN

  void Open(const std::string& Path) {
    Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) throw TFailure{"cannot load " + Path + ": " + dlerror(), 1};
    auto get = [&](auto& fn, const char* name) {
      void* p = dlsym(Handle, name);
      if (!p) throw TFailure{Path + " has no host function " + name, 1};
      std::memcpy(&fn, &p, sizeof p);
    };
#define ZOLRUN_GET(name) get(name, #name);
    ZOLRUN_GET(LoadModelAnsi)
    ZOLRUN_GET(ModelLoaded)
    ZOLRUN_GET(ConfigureModel)
    ZOLRUN_GET(GetInputDataListSize)
    ZOLRUN_GET(GetInputDataList)
    ZOLRUN_GET(GetInputControlParameterArraySize)
    ZOLRUN_GET(GetInputControlParameterByIndex)
    ZOLRUN_GET(SetInputControlParameterByIndex)
    ZOLRUN_GET(GetOutputDataListSize)
    ZOLRUN_GET(GetOutputDataList)
    ZOLRUN_GET(GetOutputDataParameterArraySize)
    ZOLRUN_GET(CalculateDesignPoint)
    ZOLRUN_GET(CalculateSteadyStatePoint)
    ZOLRUN_GET(RunModel)
    ZOLRUN_GET(InitTransient)
    ZOLRUN_GET(RunTransientStep)
    ZOLRUN_GET(SaveModel)
    ZOLRUN_GET(CloseModel)
    ZOLRUN_GET(FreeAll)
#undef ZOLRUN_GET
  }
  // Frees the library's windows and unloads it; nothing is reported, the
  // command's own result stands.
  void Close() {
    if (!Handle) return;
    if (ModelLoaded && ModelLoaded(0, 0)) CloseModel(1);
    if (FreeAll) FreeAll();
    dlclose(Handle);
    Handle = nullptr;
  }
};

// Text buffers of one size for the list functions.
struct TTexts {
  std::vector<std::vector<char>> Store;
  std::vector<char*> Ptrs;
  TTexts(int32_t Count, int32_t Len) {
    Store.assign(static_cast<size_t>(Count), std::vector<char>(static_cast<size_t>(Len) + 1, 0));
    for (auto& s : Store)
      Ptrs.push_back(s.data());
  }
};

// The input row that NAME names: an active row by its host name or its full
// name ("Component.Input"), else an inactive row by its full name; Row 0
// when none.
struct TInputRow {
  int32_t Row = 0;
  bool Active = false;
};
TInputRow FindInputRow(TLibrary& L, const std::string& Name) {
  int32_t count = 0, maxLen = 0;
  L.GetInputDataListSize(&count, &maxLen);
  std::vector<int32_t> rows(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) {
    TTexts names(count, maxLen), units(count, std::max(maxLen, 64));
    std::vector<double> values(static_cast<size_t>(count));
    L.GetInputDataList(names.Ptrs.data(), values.data(), units.Ptrs.data(), rows.data(), count);
    for (int32_t i = 0; i < count; ++i)
      if (Name == names.Ptrs[static_cast<size_t>(i)]) return {rows[static_cast<size_t>(i)], true};
  }
  int32_t n = 0;
  L.GetInputControlParameterArraySize(&n);
  std::vector<char> buf(static_cast<size_t>(maxLen) + 1, 0);
  TInputRow inactive;
  for (int32_t r = 1; r <= n; ++r) {
    double v = 0;
    if (!L.GetInputControlParameterByIndex(r, buf.data(), &v) || Name != buf.data()) continue;
    if (std::find(rows.begin(), rows.end(), r) != rows.end()) return {r, true};
    if (inactive.Row == 0) inactive.Row = r;
  }
  return inactive;
}

// What the run will do with a host input it is given: the host-interface
// component writes an active row's value into its field at every pass, but
// in a series case (design series, steady-state series, transient) it takes
// every active row's value from its point table at the model time instead,
// whatever kind of run is asked for; an inactive row drives nothing.
struct TFocusedCase {
  std::string ID, Mode; // empty when a configuration is focused
  bool Series() const {
    return Mode == "Design Series" || Mode == "St.St. Series" || Mode == "Transient";
  }
};

// The case that opening the project focuses: the node its tree view stored.
TFocusedCase FocusedCase(const std::string& Xml) {
  TFocusedCase c;
  const std::string tag = "<LastNodeIndexPath>";
  const size_t at = Xml.find(tag);
  if (at == std::string::npos) return c;
  const size_t end = Xml.find('<', at + tag.size());
  if (end == std::string::npos) return c;
  size_t begin = 0, tagEnd = 0;
  if (!zolrun::FindElementAtPath(Xml, Xml.substr(at + tag.size(), end - at - tag.size()), begin,
                                 tagEnd) ||
      zolrun::TagName(Xml, begin) != "Case")
    return c;
  c.ID = zolrun::TagAttribute(Xml, begin, tagEnd, "ID");
  c.Mode = zolrun::TagAttribute(Xml, begin, tagEnd, "Mode");
  return c;
}

// ---- the outputs ---------------------------------------------------------------------------

struct TOutputs {
  std::vector<std::string> Names, Units;
  std::vector<double> Values;
};

// The selected outputs of the host-interface component. Their names and
// units are read once: they stay while the selection does (during a run).
void ReadOutputs(TLibrary& L, TOutputs& Out) {
  int32_t count = 0, maxLen = 0;
  L.GetOutputDataListSize(&count, &maxLen);
  if (count <= 0) {
    Out = TOutputs();
    return;
  }
  const size_t n = static_cast<size_t>(count);
  std::vector<int32_t> rows(n);
  Out.Values.assign(n, std::nan(""));
  if (Out.Names.size() == n) {
    L.GetOutputDataList(nullptr, Out.Values.data(), nullptr, rows.data(), count);
    return;
  }
  // The unit texts have no size function: they are short texts of the unit
  // tables, and their buffers are at least as long as the longest name.
  TTexts names(count, maxLen), units(count, std::max(maxLen, 64));
  L.GetOutputDataList(names.Ptrs.data(), Out.Values.data(), units.Ptrs.data(), rows.data(), count);
  Out.Names.assign(names.Ptrs.begin(), names.Ptrs.end());
  Out.Units.assign(units.Ptrs.begin(), units.Ptrs.end());
}

// The flight condition quantity an output or input name stands for: the
// altitude, the Mach number or the temperature deviation of the standard
// atmosphere, by the names the flight conditions give them (default or
// alternative, with or without the ambient station "a", or as a member of
// their object, and the flight conditions' input labels); empty for any
// other name.
std::string FlightConditionKey(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  const std::string base = dot == std::string::npos ? Name : Name.substr(dot + 1);
  auto key = [](const std::string& b) -> std::string {
    if (b == "Zp" || b == "alt" || b == "Pressure altitude") return "altitude";
    if (b == "Mach" || b == "MN") return "Mach";
    if (b == "dTs") return "dTs";
    return std::string();
  };
  std::string k = key(base);
  if (k.empty() && base.size() > 1 && base.back() == 'a') k = key(base.substr(0, base.size() - 1));
  return k;
}

bool IsFlightCondition(const std::string& Name) {
  return !FlightConditionKey(Name).empty();
}

// ---- the printed table -------------------------------------------------------------------

// What zolrun prints: an optional heading line, then a table whose first
// row is its header. The same table goes to the CSV file.
struct TTable {
  std::string Heading;
  std::vector<std::vector<std::string>> Rows;
  std::vector<bool> LeftAligned; // per column
};

// A CSV field: quoted when it holds a separator, a quote, a line end or
// blanks at its ends, with its quotes doubled.
std::string CsvField(const std::string& Text) {
  const bool quote = Text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!Text.empty() && (Text.front() == ' ' || Text.back() == ' '));
  if (!quote) return Text;
  std::string q = "\"";
  for (char c : Text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// One CSV line (RFC 4180: comma, CR LF, '.' decimals); a value that is not a
// number is an empty cell.
std::string CsvLine(const std::vector<std::string>& Row) {
  std::string text;
  for (size_t c = 0; c < Row.size(); ++c) {
    if (c) text += ',';
    if (Row[c] != "-") text += CsvField(Row[c]);
  }
  return text + "\r\n";
}

// ---- signals -----------------------------------------------------------------------------

// SIGINT and SIGTERM: while zolrun steps a transient itself, the step being
// calculated is finished and the run stops there with what it has; at any
// other time (inside one library call, which a host cannot interrupt) the
// process ends as the signal's default does, after removing the temporary
// files it made. A signal ignored when zolrun started stays ignored.
volatile sig_atomic_t StopSignal = 0;
volatile sig_atomic_t StoppableLoop = 0;
// Files that an ending process removes: the temporary CSV, the project copy.
constexpr size_t MaxPath = 4096;
char PendingRemoval[2][MaxPath] = {};
enum { prCsv, prProject };

void SetPendingRemoval(int Which, const std::string& Name) {
  char* slot = PendingRemoval[Which];
  slot[0] = '\0';
  if (Name.size() < MaxPath) std::memcpy(slot, Name.c_str(), Name.size() + 1);
}

extern "C" void OnStopSignal(int Signal) {
  if (StoppableLoop) {
    StopSignal = Signal;
    return;
  }
  for (char* name : PendingRemoval)
    if (name[0]) ::unlink(name);
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

void InstallSignalHandlers() {
  for (int s : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(s, &sa, nullptr);
  }
  // A file that outgrows the size limit fails its write with EFBIG, which is
  // reported, instead of ending the process.
  ::signal(SIGXFSZ, SIG_IGN);
}

const char* SignalName(int Signal) {
  return Signal == SIGINT ? "SIGINT" : Signal == SIGTERM ? "SIGTERM" : "a signal";
}

// ---- writing -------------------------------------------------------------------------------

// Writes all of Text to Fd; the error number of a failed write, 0 when done
// (a write that takes nothing counts as a full device).
int WriteAll(int Fd, const std::string& Text) {
  size_t done = 0;
  while (done < Text.size()) {
    const ssize_t n = ::write(Fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Standard output, checked: a failed or short write ends the run with the
// reason.
void PrintLine(const std::string& Line) {
  std::fputs(Line.c_str(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw TFailure{std::string("cannot write the standard output: ") + std::strerror(errno), 1,
                   false};
}

// The file a name leads to: symbolic links followed to their end, the last
// one possibly dangling (it is then created).
std::string FollowLinks(const std::string& Name) {
  std::string path = Name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return path;
    std::string target(buf.data(), static_cast<size_t>(n));
    if (target.empty() || target[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path; // a loop: opening it reports ELOOP
}

// The CSV destination. A regular file, or a name where nothing is, is
// written under a temporary name beside it and renamed over it when the run
// ends (or stops with the rows so far), so that a failure leaves the old file
// as it was; a symbolic link is followed and its target treated so; anything
// else (a device, a FIFO) is written directly as the rows come, opened
// without waiting for a reader; "-" is standard output. A failed or short
// write ends the run with the reason.
class TCsvOut {
public:
  TCsvOut() = default;
  TCsvOut(const TCsvOut&) = delete;
  TCsvOut& operator=(const TCsvOut&) = delete;
  ~TCsvOut() {
    if (FFd >= 0 && FFd != STDOUT_FILENO) ::close(FFd);
    if (!FTemporary.empty()) {
      ::unlink(FTemporary.c_str());
      SetPendingRemoval(prCsv, std::string());
    }
  }

  bool Active() const { return FFd >= 0; }
  bool ToStdout() const { return FFd == STDOUT_FILENO; }

  void Open(const std::string& Name) {
    FName = Name;
    if (Name == "-") {
      FFd = STDOUT_FILENO;
      return;
    }
    FTarget = FollowLinks(Name);
    struct stat st {};
    if (::stat(FTarget.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      FFd = ::open(FTarget.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (FFd < 0) Fail(errno == ENXIO ? "no process reads it" : std::strerror(errno));
      // Opened without waiting; written like any file, a row at a time.
      const int flags = ::fcntl(FFd, F_GETFL);
      if (flags >= 0) ::fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK);
      return;
    }
    FTemporary = FTarget + ".tmp" + std::to_string(::getpid());
    SetPendingRemoval(prCsv, FTemporary);
    FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) {
      const int err = errno;
      FTemporary.clear();
      SetPendingRemoval(prCsv, std::string());
      Fail(std::strerror(err));
    }
  }

  void Row(const std::vector<std::string>& Fields) {
    if (FFd < 0) return;
    if (FFd == STDOUT_FILENO) std::fflush(stdout);
    if (const int err = WriteAll(FFd, CsvLine(Fields))) Fail(std::strerror(err));
  }

  // The rows written so far, in place.
  void Finish() {
    if (FFd < 0) return;
    const int fd = FFd;
    FFd = -1;
    if (fd == STDOUT_FILENO) return;
    if (::close(fd) != 0) Fail(std::strerror(errno));
    if (FTemporary.empty()) return;
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) Fail(std::strerror(errno));
    FTemporary.clear();
    SetPendingRemoval(prCsv, std::string());
  }

private:
  [[noreturn]] void Fail(const std::string& Why) {
    throw TFailure{"cannot write " + FName + ": " + Why, 1, false};
  }
  std::string FName, FTarget, FTemporary;
  int FFd = -1;
};

void PrintTable(const TTable& T) {
  if (!T.Heading.empty()) PrintLine(T.Heading);
  if (T.Rows.empty()) return;
  std::vector<size_t> width(T.Rows[0].size(), 0);
  for (const auto& row : T.Rows)
    for (size_t c = 0; c < row.size() && c < width.size(); ++c)
      width[c] = std::max(width[c], row[c].size());
  std::string line;
  for (const auto& row : T.Rows) {
    line.clear();
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) line += "  ";
      const size_t pad = width[c] - row[c].size();
      const bool left = c < T.LeftAligned.size() && T.LeftAligned[c];
      if (!left) line.append(pad, ' ');
      line += row[c];
      // The last column is not padded on its right.
      if (left && c + 1 < row.size()) line.append(pad, ' ');
    }
    PrintLine(line);
  }
}

std::string Quantity(const std::string& Name, const std::string& Unit) {
  return Unit.empty() ? Name : Name + " " + Unit;
}

// The flight condition named in one line, from the outputs' values of one
// point.
std::string FlightConditionHeading(const TOutputs& Out, const std::vector<size_t>& Which,
                                   const std::vector<double>& Values) {
  std::string h;
  for (size_t i : Which)
    h += (h.empty() ? "flight condition: " : ", ") + Out.Names[i] + " " +
         Quantity(FormatValue(Values[i]), Out.Units[i]);
  return h;
}

// One point: the flight condition above, then name, value and unit per row.
TTable PointTable(const TOutputs& Out) {
  TTable t;
  t.LeftAligned = {true, false, true};
  t.Rows.push_back({"name", "value", "unit"});
  std::vector<size_t> flight;
  for (size_t i = 0; i < Out.Names.size(); ++i) {
    if (IsFlightCondition(Out.Names[i])) {
      flight.push_back(i);
      continue;
    }
    t.Rows.push_back({Out.Names[i], FormatValue(Out.Values[i]), Out.Units[i]});
  }
  t.Heading = FlightConditionHeading(Out, flight, Out.Values);
  return t;
}

// A transient, row by row as its steps are calculated: time first, one
// column per output. The flight condition is named above the table (from the
// first row) unless the case drives it from its point table: then it gets a
// column. Every column is as wide as its header or the widest number zolrun
// prints, so the rows line up however they go on.
class TTransientPrinter {
public:
  TTransientPrinter(TCsvOut& Csv, std::vector<std::string> DrivenFlightConditions)
      : FCsv(Csv), FDriven(std::move(DrivenFlightConditions)) {}

  void Row(const TOutputs& Out, double Time) {
    if (FRows == 0) Start(Out);
    std::vector<std::string> row{FormatValue(Time)};
    for (size_t i : FColumns)
      row.push_back(FormatValue(Out.Values[i]));
    if (!FCsv.ToStdout()) PrintLine(Line(row));
    FCsv.Row(row);
    ++FRows;
    FLastTime = Time;
  }
  long Rows() const { return FRows; }
  double LastTime() const { return FLastTime; }

private:
  // "-1.234567891e-100": a sign, ten digits, the point and the exponent.
  static constexpr size_t NumberWidth = 17;

  void Start(const TOutputs& Out) {
    std::vector<size_t> flight;
    for (size_t i = 0; i < Out.Names.size(); ++i) {
      const std::string key = FlightConditionKey(Out.Names[i]);
      const bool driven = std::find(FDriven.begin(), FDriven.end(), key) != FDriven.end();
      (!key.empty() && !driven ? flight : FColumns).push_back(i);
    }
    std::vector<std::string> header{"time [s]"};
    for (size_t i : FColumns)
      header.push_back(Quantity(Out.Names[i], Out.Units[i]));
    for (const std::string& h : header)
      FWidths.push_back(std::max(h.size(), NumberWidth));
    if (!FCsv.ToStdout()) {
      const std::string heading = FlightConditionHeading(Out, flight, Out.Values);
      if (!heading.empty()) PrintLine(heading);
      PrintLine(Line(header));
    }
    FCsv.Row(header);
  }

  std::string Line(const std::vector<std::string>& Row) const {
    std::string line;
    for (size_t c = 0; c < Row.size(); ++c) {
      if (c) line += "  ";
      if (Row[c].size() < FWidths[c]) line.append(FWidths[c] - Row[c].size(), ' ');
      line += Row[c];
    }
    return line;
  }

  TCsvOut& FCsv;
  std::vector<std::string> FDriven;
  std::vector<size_t> FColumns;
  std::vector<size_t> FWidths;
  long FRows = 0;
  double FLastTime = 0;
};

// ---- the library's messages during a run ------------------------------------------------

// A series that the library runs in one call goes on past a point that
// failed (batch mode): the call succeeds, and only the messages tell. While
// it runs, the library's stderr passes through zolrun, which forwards every
// message, keeps the progress captions (which name the point or time being
// calculated) and notes the first error and the point it came at. On a
// terminal the progress is shown as one line rewritten in place.
class TMessageWatch {
public:
  TMessageWatch() {
    std::fflush(stderr);
    int p[2];
    if (::pipe(p) != 0) return;
    FOriginal = ::dup(STDERR_FILENO);
    if (FOriginal < 0 || ::dup2(p[1], STDERR_FILENO) < 0) {
      ::close(p[0]);
      ::close(p[1]);
      if (FOriginal >= 0) ::close(FOriginal);
      FOriginal = -1;
      return;
    }
    ::close(p[1]);
    FTerminal = isatty(FOriginal) != 0;
    // The reader takes no signal: they are the main thread's.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    FReader = std::thread([this, in = p[0]] { Read(in); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  TMessageWatch(const TMessageWatch&) = delete;
  TMessageWatch& operator=(const TMessageWatch&) = delete;
  ~TMessageWatch() { Stop(); }

  // Gives stderr back; every message has been forwarded when it returns.
  void Stop() {
    if (FOriginal < 0) return;
    std::fflush(stderr);
    // The pipe's last writer goes: the reader sees its end.
    ::dup2(FOriginal, STDERR_FILENO);
    if (FReader.joinable()) FReader.join();
    ::close(FOriginal);
    FOriginal = -1;
  }

  // The first error of the run and the progress caption before it.
  bool Failed() const { return !FError.empty(); }
  std::string Error() const {
    std::string e = FError;
    while (!e.empty() && e.back() == ' ')
      e.pop_back();
    return e;
  }
  const std::string& ErrorAt() const { return FErrorAt; }

private:
  void Read(int In) {
    std::string pending;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(In, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        Line(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
    if (!pending.empty()) Line(pending);
    if (FShown) WriteAll(FOriginal, "\r\033[K");
    ::close(In);
  }

  void Line(const std::string& Text) {
    const std::string progress = "[Progress] ";
    if (Text.compare(0, progress.size(), progress) == 0) {
      FCaption = Text.substr(progress.size());
      if (FTerminal) {
        WriteAll(FOriginal, "\r\033[K" + FCaption + "\r");
        FShown = true;
      }
      return;
    }
    // A message of several lines goes on until the next message.
    if (FCollecting && !Text.empty() && Text[0] != '[') {
      FError += (FError.empty() || FError.back() == ' ' ? "" : " ") + Text;
    } else {
      FCollecting = false;
      if (FError.empty() && Text.compare(0, 8, "[Error] ") == 0) {
        FError = Text.substr(8);
        FErrorAt = FCaption;
        FCollecting = true;
      }
    }
    WriteAll(FOriginal, (FShown ? "\r\033[K" : "") + Text + "\n");
    FShown = false;
  }

  int FOriginal = -1;
  bool FTerminal = false, FShown = false, FCollecting = false;
  std::thread FReader;
  std::string FCaption, FError, FErrorAt;
};

// ---- the case to run ----------------------------------------------------------------------

std::string ReadFile(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  if (!f) throw TFailure{"cannot read " + Name, 1};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool IsAbsoluteFileName(const std::string& Name) {
  return (!Name.empty() && (Name[0] == '/' || Name[0] == '\\')) ||
         (Name.size() >= 2 && std::isalpha(static_cast<unsigned char>(Name[0])) && Name[1] == ':');
}

std::string XmlEscaped(const std::string& Text) {
  std::string e;
  for (char c : Text)
    e += c == '&'   ? std::string("&amp;")
         : c == '<' ? std::string("&lt;")
         : c == '>' ? "&gt;"
                    : std::string(1, c);
  return e;
}

// The project's file names (maps, series input and output files: its text
// fields whose ID names a file) that are relative to its folder, made
// absolute in Folder, so that a copy elsewhere finds the same files.
void MakeFileNamesAbsolute(std::string& Xml, const std::string& Folder) {
  const std::string open = "<INumFld ", valueTag = "<Value>";
  for (size_t at = Xml.find(open); at != std::string::npos; at = Xml.find(open, at + 1)) {
    const size_t tagEnd = Xml.find('>', at);
    if (tagEnd == std::string::npos) return;
    std::string id = zolrun::TagAttribute(Xml, at, tagEnd, "ID");
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (zolrun::TagAttribute(Xml, at, tagEnd, "ClassName") != "TStringFld" ||
        id.find("file") == std::string::npos ||
        Xml.compare(tagEnd + 1, valueTag.size(), valueTag) != 0)
      continue;
    const size_t begin = tagEnd + 1 + valueTag.size();
    const size_t end = Xml.find('<', begin);
    if (end == std::string::npos) return;
    const std::string value = Xml.substr(begin, end - begin);
    if (value.empty() || IsAbsoluteFileName(value)) continue;
    Xml.insert(begin, XmlEscaped(Folder + "/"));
  }
}

// A temporary copy of the project whose stored focused node is CaseID.
std::string ProjectWithFocusedCase(const std::string& Project, const std::string& CaseID) {
  std::string xml = ReadFile(Project);
  // The stored focus first, so that the index path counts it among the
  // project's elements.
  const std::string tag = "<LastNodeIndexPath>", endTag = "</LastNodeIndexPath>";
  size_t at = xml.find(tag);
  if (at == std::string::npos) {
    const size_t view = xml.find("<ProjectTreeView>");
    if (view != std::string::npos) {
      xml.insert(view + std::strlen("<ProjectTreeView>"), tag + endTag);
    } else {
      const size_t base = xml.find("<BaseCfg");
      if (base == std::string::npos) throw TFailure{"the project has no base configuration", 1};
      xml.insert(base, "<ProjectTreeView>" + tag + endTag + "</ProjectTreeView>");
    }
    at = xml.find(tag);
  }
  const size_t end = xml.find(endTag, at);
  if (end == std::string::npos) throw TFailure{"the project's stored tree view is damaged", 1};
  std::string path;
  if (!zolrun::FindCasePath(xml, CaseID, path))
    throw TFailure{"the project has no case '" + CaseID + "'", 1};
  xml.replace(at + tag.size(), end - at - tag.size(), path);
  auto write = [](const std::string& Name, const std::string& Text) {
    SetPendingRemoval(prProject, Name);
    const int fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = WriteAll(fd, Text);
    if (::close(fd) != 0 && !err) err = errno;
    if (err) ::unlink(Name.c_str());
    return err;
  };
  const std::string base = ".zolrun-" + std::to_string(::getpid()) + "-case.mxl";
  // Beside the project, so that files it names relative to its folder are
  // found; removed as soon as the library has read it.
  const size_t slash = Project.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : Project.substr(0, slash);
  std::string name = dir + "/" + base;
  int err = write(name, xml);
  if (err == EACCES || err == EPERM || err == EROFS) {
    // A folder zolrun cannot write into: the copy goes to the temporary
    // folder, its relative file names made absolute in the project's folder.
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real)
      throw TFailure{"cannot find the folder of " + Project + ": " + std::strerror(errno), 1};
    const std::string folder = real;
    std::free(real);
    MakeFileNamesAbsolute(xml, folder);
    const char* tmp = std::getenv("TMPDIR");
    name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + base;
    err = write(name, xml);
  }
  if (err) {
    SetPendingRemoval(prProject, std::string());
    throw TFailure{"cannot write the temporary project " + name + ": " + std::strerror(err), 1};
  }
  return name;
}

// ---- a series input file -------------------------------------------------------------------

// The text of the first field ID's value in Xml[From, To); Found says whether
// it is there.
std::string FieldValue(const std::string& Xml, size_t From, size_t To, const std::string& ID,
                       bool& Found) {
  Found = false;
  const size_t at = Xml.find("<INumFld ID=\"" + ID + "\"", From);
  if (at == std::string::npos || at >= To) return std::string();
  const size_t value = Xml.find("<Value", at);
  if (value == std::string::npos || value >= To) return std::string();
  Found = true;
  const size_t open = Xml.find('>', value);
  if (open == std::string::npos || Xml[open - 1] == '/') return std::string(); // <Value/>
  const size_t close = Xml.find('<', open + 1);
  if (close == std::string::npos) return std::string();
  std::string raw = Xml.substr(open + 1, close - open - 1), text;
  static const char* const entities[][2] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (size_t i = 0; i < raw.size();) {
    bool replaced = false;
    for (const auto& e : entities)
      if (raw.compare(i, std::strlen(e[0]), e[0]) == 0) {
        text += e[1];
        i += std::strlen(e[0]);
        replaced = true;
        break;
      }
    if (!replaced) text += raw[i++];
  }
  return text;
}

double NumberOr(const std::string& Text, bool Found, double Default) {
  double v = 0;
  return Found && ParseNumber(Text.c_str(), v) ? v : Default;
}

// The items of a line of a series file: TABs count as blanks, runs of
// blanks separate, and an item in double quotes may hold blanks.
std::vector<std::string> SeriesItems(const std::string& Line) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false, inItem = false;
  for (char ch : Line) {
    if (ch == '\t') ch = ' ';
    if (ch == '"') {
      quoted = !quoted;
      inItem = true;
    } else if (ch == ' ' && !quoted) {
      if (inItem) items.push_back(cur);
      cur.clear();
      inItem = false;
    } else {
      cur += ch;
      inItem = true;
    }
  }
  if (inItem) items.push_back(cur);
  return items;
}

// A case whose host interface takes its point table from a file reads the
// file when the run starts, and the library takes a missing file as no file
// (the case's own table runs) and a row that does not fit as a short table.
// zolrun checks the file before anything runs: it must be there, every row
// (blank lines and lines starting with "//" aside) must hold one number per
// active host input, and the rows must be what the run takes:
//   - a steady-state or design series: one row per point, from its start
//     point to its end point in its point step;
//   - a transient: its rows are read as the times FirstPoint, FirstPoint + 1
//     s, ...: one row per second from there to the run's end (TMAX of
//     --transient, else the case's end time);
//   - a single point: at least one row.
void CheckSeriesInputFile(const std::string& Xml, const TFocusedCase& Case,
                          const std::string& ProjectFolder, size_t Inputs, const TOptions& O,
                          const std::string& CaseName) {
  size_t begin = 0, end = Xml.size();
  if (!Case.ID.empty()) {
    begin = Xml.find("<Case ID=\"" + XmlEscaped(Case.ID) + "\"");
    if (begin == std::string::npos) return;
    end = std::min(Xml.find("</Case>", begin), Xml.size());
  } else {
    end = std::min(Xml.find("<Case "), Xml.size());
  }
  const size_t host = Xml.find("FormClassName=\"TAPIInterfaceCompForm\"", begin);
  if (host == std::string::npos || host >= end) return;
  const size_t hostEnd = std::min(Xml.find("</TZOLcomp>", host), end);
  bool found = false;
  if (FieldValue(Xml, host, hostEnd, "InputFromFileCheckFld", found) != "True") return;
  std::string name = FieldValue(Xml, host, hostEnd, "InputFileStringFld", found);
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::string file = IsAbsoluteFileName(name) ? name : ProjectFolder + "/" + name;
  const std::string what = "the series input file " + file + " of " + CaseName;
  struct stat st {};
  if (name.empty() || ::stat(file.c_str(), &st) != 0)
    throw TFailure{
        what + " is missing" + (name.empty() ? "" : std::string(": ") + std::strerror(errno)), 1};
  if (!S_ISREG(st.st_mode)) throw TFailure{what + " is not a regular file", 1};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TFailure{"cannot read " + what + ": " + std::strerror(errno), 1};
  long rows = 0, lineNr = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNr;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    const std::vector<std::string> items = SeriesItems(line);
    const std::string at = "the series input file " + file + ", line " + std::to_string(lineNr);
    if (items.size() != Inputs)
      throw TFailure{at + ": " + std::to_string(items.size()) + " values where " + CaseName +
                         " takes " + std::to_string(Inputs) + " (one per active host input)",
                     1};
    for (const std::string& item : items) {
      double v = 0;
      if (!ParseNumber(item.c_str(), v)) throw TFailure{at + ": '" + item + "' is not a number", 1};
    }
    ++rows;
  }
  // The series options: the case's, else the base configuration's, else
  // their defaults.
  const size_t baseEnd = std::min(Xml.find("<Case "), Xml.size());
  auto option = [&](const std::string& ID, double Default) {
    bool f = false;
    const size_t opts = Xml.find("<TransOptions>", begin);
    if (!Case.ID.empty() && opts != std::string::npos && opts < end) {
      const std::string v = FieldValue(Xml, opts, end, ID, f);
      if (f) return NumberOr(v, f, Default);
    }
    const size_t baseOpts = Xml.find("<TransOptions>");
    if (baseOpts != std::string::npos && baseOpts < baseEnd)
      return NumberOr(FieldValue(Xml, baseOpts, baseEnd, ID, f), f, Default);
    return Default;
  };
  long want = -1;
  std::string rule;
  if (Case.Mode == "St.St. Series" || Case.Mode == "Design Series") {
    const double start = option("tstartdef", 0), last = option("Tmax", 1e20),
                 step = option("dtdef", 0.05);
    if (step > 0 && last < 1e15 && last >= start) {
      want = static_cast<long>(std::floor((last - start) / step + 1e-9)) + 1;
      rule = "one per point from " + FormatValue(start) + " to " + FormatValue(last);
    }
  } else if (Case.Mode == "Transient") {
    const double firstPoint =
        NumberOr(FieldValue(Xml, host, hostEnd, "FirstPointNrNumFld", found), found, 1);
    const double last = O.Run == rkTransient ? O.TMax : option("Tmax", 1e20);
    if (last < 1e15 && last >= firstPoint) {
      want = static_cast<long>(std::ceil(last - firstPoint - 1e-9)) + 1;
      rule = "its rows are the times " + FormatValue(firstPoint) + ", " +
             FormatValue(firstPoint + 1) + ", ... s up to the end " + FormatValue(last);
    }
  }
  if (rows == 0) throw TFailure{what + " has no rows", 1};
  if (want >= 0 && rows != want)
    throw TFailure{what + " has " + std::to_string(rows) + " rows; the run takes " +
                       std::to_string(want) + " (" + rule + ")",
                   1};
}

// ---- the run -------------------------------------------------------------------------------

// A device or a pipe would be read without end, and so would a file far
// larger than any project; a folder is no project either. The library
// refuses them too.
void CheckProjectFile(const std::string& Project) {
  struct stat st {};
  const std::string what = "cannot read the project " + Project + ": ";
  if (::stat(Project.c_str(), &st) != 0) throw TFailure{what + std::strerror(errno), 1};
  if (!S_ISREG(st.st_mode)) throw TFailure{what + "not a regular file", 1};
  if (st.st_size > (off_t{256} << 20)) throw TFailure{what + "larger than 256 MB", 1};
}

// The names of the active host inputs.
std::vector<std::string> ActiveInputNames(TLibrary& L) {
  int32_t count = 0, maxLen = 0;
  L.GetInputDataListSize(&count, &maxLen);
  if (count <= 0) return {};
  TTexts names(count, maxLen), units(count, std::max(maxLen, 64));
  std::vector<double> values(static_cast<size_t>(count));
  std::vector<int32_t> rows(static_cast<size_t>(count));
  L.GetInputDataList(names.Ptrs.data(), values.data(), units.Ptrs.data(), rows.data(), count);
  return std::vector<std::string>(names.Ptrs.begin(), names.Ptrs.end());
}

// "point 3" or "time 0.4" from a progress caption ("Calculating St.St.Series,
// Point:3"); the caption itself when it names neither.
std::string PointOfCaption(const std::string& Caption) {
  for (const char* what : {"Point:", "Time:"}) {
    const size_t at = Caption.find(what);
    if (at == std::string::npos) continue;
    std::string value = Caption.substr(at + std::strlen(what));
    value.erase(0, value.find_first_not_of(' '));
    std::string word(what, std::strlen(what) - 1);
    word[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    return word + " " + value;
  }
  return Caption;
}

// Clears the stop flag's meaning when the loop ends, however it ends.
struct TStoppableLoop {
  TStoppableLoop() { StoppableLoop = 1; }
  ~TStoppableLoop() { StoppableLoop = 0; }
};

void Run(TLibrary& L, const TOptions& o) {
  if (::access(o.Project.c_str(), R_OK) != 0)
    throw TFailure{"cannot read the project " + o.Project + ": " + std::strerror(errno), 1};
  // The case the project opens in decides what the host inputs drive.
  const std::string xml = ReadFile(o.Project);
  const TFocusedCase focused = FocusedCase(xml);
  const std::string caseName = focused.ID.empty() ? "the project" : "the case '" + focused.ID + "'";
  const bool loaded = L.LoadModelAnsi(o.Project.c_str(), 0, 0) && L.ModelLoaded(0, 0);
  if (!o.RemoveAfterLoad.empty()) {
    std::remove(o.RemoveAfterLoad.c_str());
    SetPendingRemoval(prProject, std::string());
  }
  if (!loaded) throw TFailure{"cannot load the project " + o.Project, 1};
  if (!L.ConfigureModel()) throw TFailure{"cannot configure the project for unattended runs", 1};
  // Without a host interface there is nothing to set and nothing to print.
  int32_t outputRows = 0;
  if (!L.GetOutputDataParameterArraySize(&outputRows))
    throw TFailure{"the project has no host-interface component", 1};
  // A value the run would not use is refused before anything runs: the
  // user would otherwise read results that ignored it.
  for (const auto& [name, value] : o.Sets) {
    const TInputRow row = FindInputRow(L, name);
    if (row.Row == 0) throw TFailure{"the project has no host input '" + name + "'", 1};
    const std::string unused = "--set " + name + " would not be used: ";
    if (!row.Active) throw TFailure{unused + "the input is not active in " + caseName, 1};
    if (focused.Series())
      throw TFailure{unused + "the " + focused.Mode + " case '" + focused.ID +
                         "' takes it from its point table",
                     1};
    if (!L.SetInputControlParameterByIndex(row.Row, value))
      throw TFailure{"cannot set the host input '" + name + "'", 1};
  }
  {
    const std::string& named = o.Original.empty() ? o.Project : o.Original;
    const size_t slash = named.find_last_of('/');
    CheckSeriesInputFile(xml, focused, slash == std::string::npos ? "." : named.substr(0, slash),
                         ActiveInputNames(L).size(), o, caseName);
  }
  // The destination is opened before anything runs: a name that cannot be
  // written is refused at once.
  TCsvOut csv;
  if (!o.Csv.empty()) csv.Open(o.Csv);
  const bool progress = isatty(STDERR_FILENO) != 0;
  TOutputs out;
  std::string failedPoint; // a point of a series that failed, and why
  switch (o.Run) {
  case rkDesign:
    if (!L.CalculateDesignPoint(0, 0, 1)) throw TFailure{"the design point failed", 1};
    break;
  case rkSteady:
    // An off-design point starts from the design point.
    if (!L.CalculateDesignPoint(0, 0, 1)) throw TFailure{"the design point failed", 1};
    if (!L.CalculateSteadyStatePoint(progress, 0)) throw TFailure{"the steady state failed", 1};
    break;
  case rkCase: {
    TMessageWatch watch;
    const bool ran = L.RunModel(0, 0, o.Stabilize, 1) != 0;
    watch.Stop();
    if (!ran) throw TFailure{"the run failed", 1};
    if (watch.Failed()) {
      const std::string at = PointOfCaption(watch.ErrorAt());
      failedPoint = (at.empty() ? "a point" : at) + " of " + caseName + " failed: " + watch.Error();
    }
    break;
  }
  case rkTransient: {
    if (!L.InitTransient(0, o.Stabilize, 0, o.T1, o.DT))
      throw TFailure{"the transient could not be started", 1};
    // The flight conditions that the case's point table drives change from
    // row to row.
    std::vector<std::string> driven;
    if (focused.Series())
      for (const std::string& name : ActiveInputNames(L))
        if (IsFlightCondition(name)) driven.push_back(FlightConditionKey(name));
    TTransientPrinter printer(csv, driven);
    // One step per time point from T1 to TMAX: a step calculates the point at
    // its start time, then moves the model on by DT. Each row is written as
    // it is calculated.
    const long steps = std::lround(std::ceil((o.TMax - o.T1) / o.DT - 1e-9));
    {
      TStoppableLoop stoppable;
      for (long i = 0; i <= steps && !StopSignal; ++i) {
        const double t = o.T1 + static_cast<double>(i) * o.DT;
        if (progress) std::fprintf(stderr, "\rtime %g of %g", t, o.TMax);
        if (!L.RunTransientStep(0, t, o.DT)) {
          if (progress) std::fprintf(stderr, "\n");
          csv.Finish();
          throw TFailure{
              "the transient step at time " + FormatValue(t) + " of " + caseName + " failed", 1};
        }
        ReadOutputs(L, out);
        printer.Row(out, t);
      }
    }
    if (progress) std::fprintf(stderr, "\n");
    csv.Finish();
    if (const int signal = StopSignal)
      throw TFailure{std::string("stopped by ") + SignalName(signal) + " after the step at time " +
                         FormatValue(printer.LastTime()) + " (" + std::to_string(printer.Rows()) +
                         " rows written)",
                     128 + signal};
    break;
  }
  }
  if (o.Run != rkTransient) {
    ReadOutputs(L, out);
    const TTable table = PointTable(out);
    if (!out.Names.empty() && !csv.ToStdout()) PrintTable(table);
    for (const auto& row : table.Rows)
      csv.Row(row);
    csv.Finish();
  }
  std::fflush(stdout);
  if (!failedPoint.empty()) throw TFailure{failedPoint, 1};
  if (o.Save && !L.SaveModel(0)) throw TFailure{"the project was not saved", 1};
}

} // namespace

int main(int argc, char** argv) {
  bool help = false;
  TOptions o;
  try {
    o = ParseArgs(argc, argv, help);
  } catch (const TFailure& f) {
    std::fprintf(stderr, "zolrun: %s\n", f.Message.c_str());
    if (f.ShowUsage) Usage(stderr);
    return f.Status;
  }
  if (help) {
    Usage(stdout);
    return 0;
  }
  // Messages that the library would show in dialogs are printed to stderr.
  setenv("ZOL_ECHO_DIALOGS", "1", 1);
  InstallSignalHandlers();

  TLibrary lib;
  std::string temporary;
  int status = 0;
  try {
    CheckProjectFile(o.Project);
    if (!o.CaseID.empty()) {
      // The copy would be saved, and removed after the run.
      if (o.Save) throw TFailure{"--save cannot be used with --case", 2};
      temporary = ProjectWithFocusedCase(o.Project, o.CaseID);
    }
    lib.Open(o.Lib);
    TOptions run = o;
    if (!temporary.empty()) {
      run.Original = o.Project;
      run.Project = run.RemoveAfterLoad = temporary;
    }
    Run(lib, run);
  } catch (const TFailure& f) {
    std::fflush(stdout);
    std::fprintf(stderr, "zolrun: %s\n", f.Message.c_str());
    status = f.Status;
  }
  lib.Close();
  if (!temporary.empty()) std::remove(temporary.c_str());
  SetPendingRemoval(prProject, std::string());
  // Rows written to a closed or full standard output are a failure too.
  if (std::fflush(stdout) != 0 && status == 0) {
    std::fprintf(stderr, "zolrun: cannot write the standard output: %s\n", std::strerror(errno));
    status = 1;
  }
  return status;
}
