// zolrun: the command-line host of libzol.so. It loads the library with
// dlopen as any host program would and drives it through the exported
// functions alone: loads a project, switches it to unattended mode, sets
// inputs by name, runs what was asked and prints the host outputs as a table.
// Every message of the library goes to stderr; a failure ends the program
// with one line saying why and a non-zero exit status.
#include <dlfcn.h>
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
  std::string Csv; // the printed table as CSV, when given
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

// The usage: on stdout when asked for, on stderr after a wrong command line.
void Usage(std::FILE* To) {
  std::fprintf(To,
               "usage: zolrun PROJECT [--case ID] [--design | --steady | --run | --transient T1 DT "
               "TMAX]\n"
               "              [--set NAME=VALUE ...] [--csv FILE] [--save] [--lib PATH]\n"
               "  Loads PROJECT into the ZOL library, runs its focused case (or the case ID, a\n"
               "  design point, a steady state or a transient from T1 to TMAX in steps of DT)\n"
               "  and prints the outputs of its host-interface component: one row per output,\n"
               "  or for --transient one row per time step, time first. The flight condition\n"
               "  it outputs (altitude, Mach number, temperature deviation) is named above the\n"
               "  table. --set gives a host input of the case its value; --csv FILE writes the\n"
               "  printed table to FILE as comma-separated values; --help shows this text.\n");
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

// Whether an output is part of the flight condition: the altitude, the
// Mach number and the temperature deviation of the standard atmosphere, by
// the names the flight conditions give them (default or alternative, with
// or without the ambient station "a", or as a member of their object).
bool IsFlightCondition(const std::string& Name) {
  const size_t dot = Name.rfind('.');
  std::string base = dot == std::string::npos ? Name : Name.substr(dot + 1);
  static const char* const names[] = {"Zp", "alt", "Mach", "MN", "dTs"};
  auto known = [](const std::string& b) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* k) { return b == k; });
  };
  if (known(base)) return true;
  return base.size() > 1 && base.back() == 'a' && known(base.substr(0, base.size() - 1));
}

// ---- the printed table -------------------------------------------------------------------

// What zolrun prints: an optional heading line, then a table whose first
// row is its header. The same table goes to the CSV file.
struct TTable {
  std::string Heading;
  std::vector<std::vector<std::string>> Rows;
  std::vector<bool> LeftAligned; // per column
};

void PrintTable(const TTable& T) {
  if (!T.Heading.empty()) std::printf("%s\n", T.Heading.c_str());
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
    std::printf("%s\n", line.c_str());
  }
}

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

// Writes the table's rows as CSV (RFC 4180: comma, CR LF, '.' decimals);
// a value that is not a number is an empty cell. The file is written under
// a temporary name and renamed, so a failure leaves no half file.
void WriteCsv(const TTable& T, const std::string& File) {
  std::string text;
  for (const auto& row : T.Rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) text += ',';
      if (row[c] != "-") text += CsvField(row[c]);
    }
    text += "\r\n";
  }
  const std::string temporary = File + ".tmp" + std::to_string(::getpid());
  auto fail = [&](int Err) {
    std::remove(temporary.c_str());
    throw TFailure{"cannot write " + File + ": " + std::strerror(Err), 1, false};
  };
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) fail(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int err = errno;
  if (std::fclose(f) != 0 || !written) fail(written ? errno : err);
  if (std::rename(temporary.c_str(), File.c_str()) != 0) fail(errno);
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

// A transient: one row per time, time first, one column per output; a
// flight condition that stays the same through the run is named above the
// table instead of filling a column.
TTable TransientTable(const TOutputs& Out, const std::vector<double>& Times,
                      const std::vector<std::vector<double>>& Values) {
  TTable t;
  std::vector<size_t> flight, columns;
  for (size_t i = 0; i < Out.Names.size(); ++i) {
    bool steady = IsFlightCondition(Out.Names[i]) && !Values.empty();
    for (size_t r = 1; steady && r < Values.size(); ++r)
      steady = FormatValue(Values[r][i]) == FormatValue(Values[0][i]);
    (steady ? flight : columns).push_back(i);
  }
  if (!Values.empty()) t.Heading = FlightConditionHeading(Out, flight, Values[0]);
  std::vector<std::string> header{"time [s]"};
  for (size_t i : columns)
    header.push_back(Quantity(Out.Names[i], Out.Units[i]));
  t.Rows.push_back(std::move(header));
  t.LeftAligned.assign(t.Rows[0].size(), false);
  for (size_t r = 0; r < Values.size(); ++r) {
    std::vector<std::string> row{FormatValue(Times[r])};
    for (size_t i : columns)
      row.push_back(FormatValue(Values[r][i]));
    t.Rows.push_back(std::move(row));
  }
  return t;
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
  // The case the project opens in decides what the host inputs drive.
  const TFocusedCase focused = o.Sets.empty() ? TFocusedCase() : FocusedCase(ReadFile(o.Project));
  const bool loaded = L.LoadModelAnsi(o.Project.c_str(), 0, 0) && L.ModelLoaded(0, 0);
  if (!o.RemoveAfterLoad.empty()) std::remove(o.RemoveAfterLoad.c_str());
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
    const std::string where = focused.ID.empty() ? "the project" : "the case '" + focused.ID + "'";
    if (!row.Active) throw TFailure{unused + "the input is not active in " + where, 1};
    if (focused.Series())
      throw TFailure{unused + "the " + focused.Mode + " case '" + focused.ID +
                         "' takes it from its point table",
                     1};
    if (!L.SetInputControlParameterByIndex(row.Row, value))
      throw TFailure{"cannot set the host input '" + name + "'", 1};
  }
  const bool progress = isatty(STDERR_FILENO) != 0;
  TOutputs out;
  TTable table;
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
    // One step per time point from T1 to TMAX: a step calculates the point at
    // its start time, then moves the model on by DT.
    std::vector<double> times;
    std::vector<std::vector<double>> values;
    const long steps = std::lround(std::ceil((o.TMax - o.T1) / o.DT - 1e-9));
    for (long i = 0; i <= steps; ++i) {
      const double t = o.T1 + static_cast<double>(i) * o.DT;
      if (progress) std::fprintf(stderr, "\rtime %g of %g", t, o.TMax);
      if (!L.RunTransientStep(0, t, o.DT)) {
        if (progress) std::fprintf(stderr, "\n");
        throw TFailure{"the transient step at time " + FormatValue(t) + " failed", 1};
      }
      ReadOutputs(L, out);
      times.push_back(t);
      values.push_back(out.Values);
    }
    if (progress) std::fprintf(stderr, "\n");
    table = TransientTable(out, times, values);
    break;
  }
  }
  if (o.Run != rkTransient) {
    ReadOutputs(L, out);
    table = PointTable(out);
  }
  if (!out.Names.empty()) PrintTable(table);
  std::fflush(stdout);
  if (!o.Csv.empty()) WriteCsv(table, o.Csv);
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
