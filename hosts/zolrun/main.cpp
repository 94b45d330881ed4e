// zolrun: the command-line host of libzol.so. It loads the library with
// dlopen as any host program would and drives it through the exported
// functions alone: loads a project, switches it to unattended mode, sets
// inputs by name, runs what was asked and prints the host outputs as a table.
// Every message of the library goes to stderr; a failure ends the program
// with one line saying why and a non-zero exit status.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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
  std::string Lib = ZOL_DEFAULT_LIB;
  // A temporary project file, removed as soon as the library has read it
  // (a run that crashes leaves no copy behind).
  std::string RemoveAfterLoad;
};

// A failure of the command: one line, then the exit status.
struct TFailure {
  std::string Message;
  int Status;
  // A command line that is wrong in its form is followed by the usage; one
  // whose values cannot run is the one line alone.
  bool ShowUsage = true;
};

void Usage() {
  std::fprintf(stderr,
               "usage: zolrun PROJECT [--case ID] [--design | --steady | --run | --transient T1 DT "
               "TMAX]\n"
               "              [--set NAME=VALUE ...] [--save] [--lib PATH]\n"
               "  Loads PROJECT into the ZOL library, runs its focused case (or the case ID, a\n"
               "  design point, a steady state or a transient from T1 to TMAX in steps of DT)\n"
               "  and prints the outputs of its host-interface component.\n");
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
    } else if (std::strcmp(a, "--save") == 0) {
      o.Save = true;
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

// The input row that NAME names: an active row by its host name, else any
// row by its full name ("Component.Input"); 0 when none.
int32_t FindInputRow(TLibrary& L, const std::string& Name) {
  int32_t count = 0, maxLen = 0;
  L.GetInputDataListSize(&count, &maxLen);
  if (count > 0) {
    TTexts names(count, maxLen), units(count, maxLen);
    std::vector<double> values(static_cast<size_t>(count));
    std::vector<int32_t> rows(static_cast<size_t>(count));
    L.GetInputDataList(names.Ptrs.data(), values.data(), units.Ptrs.data(), rows.data(), count);
    for (int32_t i = 0; i < count; ++i)
      if (Name == names.Ptrs[static_cast<size_t>(i)]) return rows[static_cast<size_t>(i)];
  }
  int32_t n = 0;
  L.GetInputControlParameterArraySize(&n);
  std::vector<char> buf(static_cast<size_t>(maxLen) + 1, 0);
  for (int32_t r = 1; r <= n; ++r) {
    double v = 0;
    if (L.GetInputControlParameterByIndex(r, buf.data(), &v) && Name == buf.data()) return r;
  }
  return 0;
}

// The selected outputs as an aligned table: name, value, unit.
void PrintOutputs(TLibrary& L) {
  int32_t count = 0, maxLen = 0;
  L.GetOutputDataListSize(&count, &maxLen);
  if (count <= 0) return;
  // The unit texts have no size function: they are short texts of the unit
  // tables, and their buffers are at least as long as the longest name.
  TTexts names(count, maxLen), units(count, std::max(maxLen, 64));
  std::vector<double> values(static_cast<size_t>(count));
  std::vector<int32_t> rows(static_cast<size_t>(count));
  L.GetOutputDataList(names.Ptrs.data(), values.data(), units.Ptrs.data(), rows.data(), count);
  size_t wName = 4, wValue = 5;
  std::vector<std::string> texts;
  for (int32_t i = 0; i < count; ++i) {
    texts.push_back(FormatValue(values[static_cast<size_t>(i)]));
    wName = std::max(wName, std::strlen(names.Ptrs[static_cast<size_t>(i)]));
    wValue = std::max(wValue, texts.back().size());
  }
  std::printf("%-*s  %*s  %s\n", static_cast<int>(wName), "name", static_cast<int>(wValue), "value",
              "unit");
  for (int32_t i = 0; i < count; ++i)
    std::printf("%-*s  %*s  %s\n", static_cast<int>(wName), names.Ptrs[static_cast<size_t>(i)],
                static_cast<int>(wValue), texts[static_cast<size_t>(i)].c_str(),
                units.Ptrs[static_cast<size_t>(i)]);
}

// ---- the case to run ----------------------------------------------------------------------

std::string ReadFile(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  if (!f) throw TFailure{"cannot read " + Name, 1};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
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
  // Beside the project, so that files it names relative to its folder are
  // found; removed after the run.
  const size_t slash = Project.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : Project.substr(0, slash);
  std::string name = dir + "/.zolrun-" + std::to_string(::getpid()) + "-case.mxl";
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out || !(out << xml) || !(out.flush()))
    throw TFailure{"cannot write the temporary project " + name, 1};
  return name;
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

void Run(TLibrary& L, const TOptions& o) {
  if (::access(o.Project.c_str(), R_OK) != 0)
    throw TFailure{"cannot read the project " + o.Project + ": " + std::strerror(errno), 1};
  const bool loaded = L.LoadModelAnsi(o.Project.c_str(), 0, 0) && L.ModelLoaded(0, 0);
  if (!o.RemoveAfterLoad.empty()) std::remove(o.RemoveAfterLoad.c_str());
  if (!loaded) throw TFailure{"cannot load the project " + o.Project, 1};
  if (!L.ConfigureModel()) throw TFailure{"cannot configure the project for unattended runs", 1};
  // Without a host interface there is nothing to set and nothing to print.
  int32_t outputRows = 0;
  if (!L.GetOutputDataParameterArraySize(&outputRows))
    throw TFailure{"the project has no host-interface component", 1};
  for (const auto& [name, value] : o.Sets) {
    const int32_t row = FindInputRow(L, name);
    if (row == 0) throw TFailure{"the project has no host input '" + name + "'", 1};
    if (!L.SetInputControlParameterByIndex(row, value))
      throw TFailure{"cannot set the host input '" + name + "'", 1};
  }
  const bool progress = isatty(STDERR_FILENO) != 0;
  switch (o.Run) {
  case rkDesign:
    if (!L.CalculateDesignPoint(0, 0, 1)) throw TFailure{"the design point failed", 1};
    break;
  case rkSteady:
    // An off-design point starts from the design point.
    if (!L.CalculateDesignPoint(0, 0, 1)) throw TFailure{"the design point failed", 1};
    if (!L.CalculateSteadyStatePoint(progress, 0)) throw TFailure{"the steady state failed", 1};
    break;
  case rkCase:
    if (!L.RunModel(0, 0, 0, progress)) throw TFailure{"the run failed", 1};
    break;
  case rkTransient: {
    if (!L.InitTransient(0, 0, 0, o.T1, o.DT))
      throw TFailure{"the transient could not be started", 1};
    const long steps = std::lround(std::ceil((o.TMax - o.T1) / o.DT - 1e-9));
    for (long i = 0; i < steps; ++i) {
      const double t = o.T1 + static_cast<double>(i) * o.DT;
      if (progress) std::fprintf(stderr, "\rtime %g of %g", t + o.DT, o.TMax);
      if (!L.RunTransientStep(0, t, o.DT)) {
        if (progress) std::fprintf(stderr, "\n");
        throw TFailure{"the transient step at time " + FormatValue(t) + " failed", 1};
      }
    }
    if (progress && steps > 0) std::fprintf(stderr, "\n");
    break;
  }
  }
  PrintOutputs(L);
  std::fflush(stdout);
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
    if (f.ShowUsage) Usage();
    return f.Status;
  }
  if (help) {
    Usage();
    return 0;
  }
  // Messages that the library would show in dialogs are printed to stderr.
  setenv("ZOL_ECHO_DIALOGS", "1", 1);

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
    if (!temporary.empty()) run.Project = run.RemoveAfterLoad = temporary;
    Run(lib, run);
  } catch (const TFailure& f) {
    std::fflush(stdout);
    std::fprintf(stderr, "zolrun: %s\n", f.Message.c_str());
    status = f.Status;
  }
  lib.Close();
  if (!temporary.empty()) std::remove(temporary.c_str());
  return status;
}
