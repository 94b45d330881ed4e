// zolrun: the command-line host of the ZOL library. It links the library's
// archives and drives a model through the host functions that libzol.so
// exports, called directly, and through the model's own interface for what no
// host function does (the series' every point, the output database, the
// operating-point report, lists of names): loads a project, switches it to
// unattended mode, sets inputs by name, runs what was asked and prints the
// host outputs as a table. Every message of the library goes to stderr; a
// failure ends the program with one line saying why and a non-zero exit
// status.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CasePath.h"
#include "GraphFile.h"
#include "ZOLapi.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "include/zolapi.h"
#include "source/engine/RunEnd.h"
#include "source/model/ModelForm.h"
#include "source/model/ModelOPReport.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "graphs/Dbxygrf.h"
#include "graphs/GrfSets.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/DataSource.h"
#include "platform/Database.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/RawFiles.h"
#include "platform/Forms.h"
#include "platform/Printers.h"
#include "platform/SanitizerDefaults.h"
#include "platform/Startup.h"
#include "source/options/TransOptions.h"

namespace {

enum TRunKind { rkCase, rkDesign, rkSteady, rkTransient };

struct TOptions {
  std::string Project;
  std::string CaseID;
  TRunKind Run = rkCase;
  double T1 = 0, DT = 0, TMax = 0;
  std::vector<std::pair<std::string, double>> Sets;
  bool Save = false;
  bool List = false;  // --list: the cases, host inputs and output names
  std::string Db;     // --db: the output database that gets the case tables
  std::string Report; // --report: the operating-point report's file
  std::string Table;  // --table: the output table's export (.csv, .xlsx)
  // --graph KIND FILE: an XY graph of the case table (xy:X,Y[,Y2...]: its
  // column names), a component's map (map:COMPONENT), the operating envelope
  // (envelope) or a control's schedule (schedule:COMPONENT), and its file.
  struct TGraph {
    enum TKind { gkXY, gkMap, gkEnvelope, gkSchedule } Kind = gkXY;
    std::vector<std::string> Names; // xy: X, then the Y names
    std::string Component;          // map:, schedule: the component
    std::string File;
    // Drawn from the case table (the others from the model's own tables).
    bool FromCaseTable() const { return Kind == gkXY || Kind == gkMap; }
  };
  std::vector<TGraph> Graphs;
  bool CaseTables() const {
    return !Db.empty() || !Table.empty() ||
           std::any_of(Graphs.begin(), Graphs.end(),
                       [](const TGraph& g) { return g.FromCaseTable(); });
  }
  // A transient starts from the steady state at its start time; without,
  // from the states as the previous calculation left them.
  bool Stabilize = true;
  std::string Csv; // the printed table as CSV, when given; "-": on stdout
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
  // A command line that is wrong in its form is followed by a pointer to
  // the help (the whole help would bury the one line that says what is
  // wrong); one whose values cannot run is the one line alone.
  bool PointToHelp = true;
};

// The usage, on stdout when asked for.
void Usage(std::FILE* To) {
  std::fputs(
      "usage: zolrun PROJECT [--case ID] [--design | --steady | --run | --transient T1 DT TMAX]\n"
      "              [--no-stabilize] [--set NAME=VALUE ...] [--csv FILE] [--db FILE.fdb]\n"
      "              [--report FILE] [--table FILE.csv|FILE.xlsx]\n"
      "              [--graph xy:X,Y[,Y2...]|map:COMPONENT|envelope|schedule:COMPONENT\n"
      "                       FILE.png|FILE.pdf|FILE.emf ...]\n"
      "              [--save]\n"
      "       zolrun PROJECT [--case ID] --list\n"
      "Loads PROJECT into the ZOL library, runs its focused case and prints the outputs\n"
      "of the case's host-interface component. The flight condition it outputs\n"
      "(altitude, Mach number, temperature deviation) is named above the table, or\n"
      "gets a column when the case's point table drives it.\n"
      "  --case ID          run the case ID of the project instead of the focused one\n"
      "  --design           only the design point\n"
      "  --steady           the design point, then one off-design steady state\n"
      "  --run              what the case asks for (the default): a design or\n"
      "                     steady-state point prints one row per output (name, value,\n"
      "                     unit); a series or transient case prints one row per point\n"
      "                     that its case table gets, its point or time first, each as\n"
      "                     soon as it is calculated\n"
      "  --transient T1 DT TMAX\n"
      "                     a transient that zolrun steps from T1 to TMAX in steps of\n"
      "                     DT: one row per time, time first\n"
      "  --no-stabilize     start a transient from the states as the previous\n"
      "                     calculation left them, not from the steady state at T1\n"
      "  --set NAME=VALUE   give the case's host input NAME (see --list) its value\n"
      "  --csv FILE         write the printed rows to FILE as comma-separated values,\n"
      "                     the flight condition named above the table a column of\n"
      "                     every row (--csv -: to standard output instead of the\n"
      "                     table)\n"
      "  --db FILE.fdb      switch the case tables on and store every point of the\n"
      "                     run in the output database FILE.fdb (made when it is not\n"
      "                     there): a table per case, a row per point; read it with\n"
      "                     isql-fb\n"
      "  --report FILE      write the operating-point report of the last converged\n"
      "                     point to FILE, as the application shows it\n"
      "  --table FILE       write the output table of the case (the rows its case\n"
      "                     table gets, the design point the run starts from\n"
      "                     included) as the output table view exports it, to\n"
      "                     FILE.csv or FILE.xlsx: every stored output, in bands by\n"
      "                     component, with each row's type, time and comment; --csv\n"
      "                     writes the printed rows instead (the host interface's\n"
      "                     outputs); once a run\n"
      "  --graph xy:X,Y[,Y2...] FILE\n"
      "                     draw the XY graph of the case table, up to four Y columns\n"
      "                     against X (column names as --list and the table show\n"
      "                     them, e.g. xy:WF,FN), as the output graph view draws it,\n"
      "                     to FILE.png, FILE.pdf or FILE.emf; may be given more than\n"
      "                     once; the names are checked once the design point gave\n"
      "                     the outputs, before a series or transient runs\n"
      "  --graph map:COMPONENT FILE\n"
      "                     draw the map of the component COMPONENT (e.g. map:Compressor)\n"
      "                     as the map graph view draws it, scaled to the model's design\n"
      "                     point, with the points of the run's case table over it (the\n"
      "                     component's map operating-curve outputs are switched on for\n"
      "                     the run; a component without them is refused); to FILE.png,\n"
      "                     FILE.pdf or FILE.emf\n"
      "  --graph envelope FILE\n"
      "                     draw the operating envelope graph of an envelope case (a\n"
      "                     St.St. Series case with an operating envelope scheduler):\n"
      "                     the scheduler's speed limits over altitude and the points\n"
      "                     of its flight-condition table, which the run calculates,\n"
      "                     as the scheduler's graph window draws them; to FILE.png,\n"
      "                     FILE.pdf or FILE.emf\n"
      "  --graph schedule:COMPONENT FILE\n"
      "                     draw the schedules of the control COMPONENT as its graph\n"
      "                     button draws them: a 1-D schedule table's first column\n"
      "                     against each further one (e.g. schedule:Overspeed of the\n"
      "                     governed turbojet); a gas generator governor's N-demand,\n"
      "                     governor and acceleration/deceleration schedules in three\n"
      "                     plot areas (schedule:Governor there); a power turbine\n"
      "                     governor's schedule in two; to FILE.png, FILE.pdf or\n"
      "                     FILE.emf\n"
      "  --save             save the project to its own file afterwards, as the\n"
      "                     application does: the project document (focused node,\n"
      "                     tree and layout), and beside it its output database\n"
      "                     (PROJECT with .fdb) opened or made, cleaned of tables of\n"
      "                     cases that are gone; with --case ID, ID is stored as the\n"
      "                     focused case: the case that a host's functions and a\n"
      "                     later zolrun PROJECT run\n"
      "  --list             list the project's cases (name, type), each case's host\n"
      "                     inputs (name, unit, value) and the output names with units\n"
      "                     that the model produces at its design point, those the\n"
      "                     case's host interface prints marked *\n"
      "  --help             show this text\n"
      "A case or host input that the project does not have is refused with the names\n"
      "it has; an output the host interface prints but the model does not make\n"
      "prints \"-\" and fails the run, naming the outputs there are. Exit status: 0;\n"
      "1 when the project could not be loaded, the run or a point of it failed, or\n"
      "output could not be written; 2 for a wrong command line; 128 + the signal\n"
      "when stopped by SIGINT or SIGTERM.\n",
      To);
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
  if (const char* env = std::getenv("ZOL_LIB"); env && *env)
    std::fprintf(stderr, "zolrun: ZOL_LIB is ignored: the library is linked into zolrun\n");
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
      value(i, "the path of the library");
      std::fprintf(stderr, "zolrun: --lib is ignored: the library is linked into zolrun\n");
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
    } else if (std::strcmp(a, "--db") == 0) {
      o.Db = value(i, "the name of the output database (NAME.fdb)");
      if (o.Db.size() < 5 || o.Db.compare(o.Db.size() - 4, 4, ".fdb") != 0)
        throw TFailure{"--db needs a file name ending in .fdb, not '" + o.Db + "'", 2};
    } else if (std::strcmp(a, "--table") == 0) {
      // One table per run: a second would silently replace the first.
      const std::string table = value(i, "the name of the table file (.csv or .xlsx)");
      if (!o.Table.empty())
        throw TFailure{"--table may be given once, not again ('" + table + "')", 2};
      o.Table = table;
      auto endsWith = [&](const char* Ext) {
        const size_t n = std::strlen(Ext);
        return o.Table.size() > n && o.Table.compare(o.Table.size() - n, n, Ext) == 0;
      };
      if (!endsWith(".csv") && !endsWith(".xlsx"))
        throw TFailure{"--table needs a file name ending in .csv or .xlsx, not '" + o.Table + "'",
                       2};
    } else if (std::strcmp(a, "--graph") == 0) {
      const std::string kind = value(
          i, "a kind (xy:X,Y[,Y2...], map:COMPONENT, envelope or schedule:COMPONENT) and a file");
      const std::string file = value(i, "a file name after its kind");
      TOptions::TGraph graph;
      if (kind.rfind("map:", 0) == 0) {
        graph.Kind = TOptions::TGraph::gkMap;
        graph.Component = kind.substr(4);
        if (graph.Component.empty())
          throw TFailure{"--graph map: needs the name of a component with a map", 2};
      } else if (kind.rfind("schedule:", 0) == 0) {
        graph.Kind = TOptions::TGraph::gkSchedule;
        graph.Component = kind.substr(9);
        if (graph.Component.empty())
          throw TFailure{"--graph schedule: needs the name of a control with a schedule", 2};
      } else if (kind == "envelope") {
        graph.Kind = TOptions::TGraph::gkEnvelope;
      } else if (kind.rfind("xy:", 0) == 0) {
        std::stringstream list(kind.substr(3));
        for (std::string n; std::getline(list, n, ',');)
          graph.Names.push_back(n);
        if (graph.Names.size() < 2 || graph.Names.size() > 5 ||
            std::any_of(graph.Names.begin(), graph.Names.end(),
                        [](const auto& n) { return n.empty(); }))
          throw TFailure{"--graph xy: needs X and one to four Y names, not '" + kind + "'", 2};
      } else {
        throw TFailure{"--graph " + kind +
                           " is no graph kind (xy:X,Y[,Y2...], map:COMPONENT, envelope and "
                           "schedule:COMPONENT are)",
                       2};
      }
      const size_t dot = file.rfind('.');
      const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
      if (ext != ".png" && ext != ".pdf" && ext != ".emf")
        throw TFailure{"--graph needs a file name ending in .png, .pdf or .emf, not '" + file + "'",
                       2};
      graph.File = file;
      o.Graphs.push_back(std::move(graph));
    } else if (std::strcmp(a, "--report") == 0) {
      o.Report = value(i, "the name of the report file");
    } else if (std::strcmp(a, "--list") == 0) {
      o.List = true;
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

// The host functions, called directly: zolrun links the library.
struct TLibrary {
#define ZOLRUN_FN(name) name##_fn name = ::name;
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

  // Closes the model and frees the library's windows; nothing is reported,
  // the command's own result stands.
  void Close() {
    if (FClosed) return;
    FClosed = true;
    if (ModelLoaded(0, 0)) CloseModel(1);
    FreeAll();
  }

private:
  bool FClosed = false;
};

// Text buffers of one size for the list functions: the MaxLen of their size
// function, which covers names and units alike, and not a byte more (a text
// that outgrew it would be the library's fault, and the sanitizers' find).
struct TTexts {
  std::vector<std::vector<char>> Store;
  std::vector<char*> Ptrs;
  TTexts(int32_t Count, int32_t Len) {
    Store.assign(static_cast<size_t>(std::max(Count, 0)),
                 std::vector<char>(static_cast<size_t>(std::max(Len, 1)), 0));
    for (auto& s : Store)
      Ptrs.push_back(s.data());
  }
};

// The active host inputs as GetInputDataList gives them.
struct TInputList {
  std::vector<std::string> Names, Units;
  std::vector<double> Values;
  std::vector<int32_t> Rows;
  int32_t MaxLen = 0; // of every text the input table gives, by name or by row
};
TInputList ReadInputList(TLibrary& L) {
  TInputList list;
  int32_t count = 0;
  L.GetInputDataListSize(&count, &list.MaxLen);
  if (count <= 0) return list;
  const size_t n = static_cast<size_t>(count);
  TTexts names(count, list.MaxLen), units(count, list.MaxLen);
  list.Values.assign(n, 0);
  list.Rows.assign(n, 0);
  L.GetInputDataList(names.Ptrs.data(), list.Values.data(), units.Ptrs.data(), list.Rows.data(),
                     count);
  list.Names.assign(names.Ptrs.begin(), names.Ptrs.end());
  list.Units.assign(units.Ptrs.begin(), units.Ptrs.end());
  return list;
}

// The input row that NAME names: an active row by its host name or its full
// name ("Component.Input"), else an inactive row by its full name; Row 0
// when none.
struct TInputRow {
  int32_t Row = 0;
  bool Active = false;
};
TInputRow FindInputRow(TLibrary& L, const std::string& Name) {
  const TInputList list = ReadInputList(L);
  const std::vector<int32_t>& rows = list.Rows;
  for (size_t i = 0; i < list.Names.size(); ++i)
    if (Name == list.Names[i]) return {rows[i], true};
  int32_t n = 0;
  L.GetInputControlParameterArraySize(&n);
  std::vector<char> buf(static_cast<size_t>(std::max(list.MaxLen, 1)), 0);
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
  TTexts names(count, maxLen), units(count, maxLen);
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
// calculated is finished and the run stops there with what it has; while the
// library runs a series or transient case in one call, the point being
// calculated is finished and the series is cancelled before its next point,
// as the progress box's Cancel does; at any other time (a single point, the
// loading of the project) the process ends as the signal's default does,
// after removing the temporary files it made. A signal ignored when zolrun
// started stays ignored.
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
  // A file that outgrows the size limit fails its write with EFBIG, and a
  // pipe whose reader went fails it with EPIPE: each is reported (or, on
  // standard output, ends the process as SIGPIPE would, see main), instead
  // of ending the process on the spot with its temporary files left.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

const char* SignalName(int Signal) {
  return Signal == SIGINT ? "SIGINT" : Signal == SIGTERM ? "SIGTERM" : "a signal";
}

// ---- writing -------------------------------------------------------------------------------

// Writes all of Text to Fd; the error number of a failed write, 0 when done
// (a write that takes nothing counts as a full device).
int WriteAll(int Fd, const std::string& Text) {
  return WriteAllBytes(Fd, Text.data(), Text.size()) ? 0 : errno;
}

// Standard output whose reader went (zolrun ... | head): the run ends
// silently, its temporary files removed, as SIGPIPE ends it (main raises it
// last), which is what a pipeline expects of a program it stopped reading.
constexpr int StdoutReaderGone = 128 + SIGPIPE;

[[noreturn]] void FailStdout(int Err) {
  if (Err == EPIPE) throw TFailure{std::string(), StdoutReaderGone, false};
  throw TFailure{std::string("cannot write the standard output: ") + std::strerror(Err), 1, false};
}

// Standard output, checked: a failed or short write ends the run with the
// reason.
void PrintLine(const std::string& Line) {
  std::fputs(Line.c_str(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) FailStdout(errno);
}

// The CSV destination (and that of the other files zolrun writes). A regular file, or a name where
// nothing is, is written under a temporary name beside it and renamed over it when the run ends (or
// stops with the rows so far), so that a failure leaves the old file as it was; a symbolic link is
// followed and its target treated so; anything else (a device, a FIFO) is written directly as the
// rows come, opened without waiting for a reader; "-" is standard output. A failed or short write
// ends the run with the reason.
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
    // Those of runs killed while writing it go first.
    const size_t slash = FTarget.find_last_of('/');
    RemoveStaleTemporaries(slash == std::string::npos ? std::string()
                                                      : FTarget.substr(0, slash + 1),
                           FTarget.substr(slash + 1) + ".tmp");
    FTemporary = TemporaryNameFor(FTarget);
    SetPendingRemoval(prCsv, FTemporary);
    FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) {
      const int err = errno;
      FTemporary.clear();
      SetPendingRemoval(prCsv, std::string());
      Fail(std::strerror(err));
    }
  }

  void Row(const std::vector<std::string>& Fields) { Text(CsvLine(Fields)); }

  // Text as it stands (a report).
  void Text(const std::string& Text) {
    if (FFd < 0) return;
    if (FFd == STDOUT_FILENO) std::fflush(stdout);
    const int err = WriteAll(FFd, Text);
    if (err == 0) return;
    if (FFd == STDOUT_FILENO) FailStdout(err);
    // A FIFO whose reader closed it: said as such, not as a signal.
    if (err == EPIPE) throw TFailure{"the reader of " + FName + " stopped", 1, false};
    Fail(std::strerror(err));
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

// The point's rows as CSV: each row has the flight condition that the screen
// names above the table as columns of its own, so that a row read on its own
// (or the rows of many runs put together) still says where it was flown.
std::vector<std::vector<std::string>> PointCsvRows(const TOutputs& Out, const TTable& Table) {
  std::vector<std::vector<std::string>> rows = Table.Rows;
  for (size_t i = 0; i < Out.Names.size(); ++i) {
    if (!IsFlightCondition(Out.Names[i])) continue;
    for (size_t r = 0; r < rows.size(); ++r)
      rows[r].push_back(r == 0 ? Quantity(Out.Names[i], Out.Units[i]) : FormatValue(Out.Values[i]));
  }
  return rows;
}

// A transient or series, row by row as its points are calculated: time (or
// the point of a series) first, one column per output. The flight condition is named above the
// table (from the first row) unless the case drives it from its point table: then it gets a column.
// Every column is as wide as its header or the widest number zolrun prints, so the rows line up
// however they go on.
class TRowPrinter {
public:
  TRowPrinter(TCsvOut& Csv, std::vector<std::string> DrivenFlightConditions,
              std::string FirstHeader = "time [s]")
      : FCsv(Csv), FDriven(std::move(DrivenFlightConditions)), FFirst(std::move(FirstHeader)) {}

  void Row(const TOutputs& Out, double Time) {
    if (FRows == 0) Start(Out);
    std::vector<std::string> row{FormatValue(Time)};
    for (size_t i : FColumns)
      row.push_back(FormatValue(Out.Values[i]));
    if (!FCsv.ToStdout()) PrintLine(Line(row));
    // The CSV has every output as a column, the flight condition named
    // above the printed table included.
    std::vector<std::string> csv{row.front()};
    for (double v : Out.Values)
      csv.push_back(FormatValue(v));
    FCsv.Row(csv);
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
    std::vector<std::string> header{FFirst};
    for (size_t i : FColumns)
      header.push_back(Quantity(Out.Names[i], Out.Units[i]));
    for (const std::string& h : header)
      FWidths.push_back(std::max(h.size(), NumberWidth));
    if (!FCsv.ToStdout()) {
      const std::string heading = FlightConditionHeading(Out, flight, Out.Values);
      if (!heading.empty()) PrintLine(heading);
      PrintLine(Line(header));
    }
    std::vector<std::string> csv{FFirst};
    for (size_t i = 0; i < Out.Names.size(); ++i)
      csv.push_back(Quantity(Out.Names[i], Out.Units[i]));
    FCsv.Row(csv);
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
  std::string FFirst;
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
    WithSignalsBlocked([&] { FReader = std::thread([this, in = p[0]] { Read(in); }); });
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

  // Returns when every message written to stderr before the call has been
  // forwarded, so that what the run prints next on stdout follows them (a
  // point's row after the progress line it writes over). The reader is
  // asked through the pipe itself, behind those messages.
  void Sync() {
    if (FOriginal < 0 || !FReader.joinable()) return;
    std::fflush(stderr);
    uint64_t ticket;
    {
      std::lock_guard<std::mutex> lock(FSyncMutex);
      ticket = ++FSyncAsked;
    }
    if (WriteAll(STDERR_FILENO, SyncMark + std::to_string(ticket) + "\n")) return;
    std::unique_lock<std::mutex> lock(FSyncMutex);
    FSynced.wait(lock, [&] { return FSyncSeen >= ticket; });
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
      TakeSyncMarks(pending);
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        Line(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
    if (!pending.empty()) Line(pending);
    if (FShown) WriteAll(FOriginal, "\r\033[K");
    ::close(In);
    SyncedUpTo(std::numeric_limits<uint64_t>::max());
  }

  // Sync's marks leave the stream wherever they fell (also inside a line
  // that the library had begun); one not yet whole waits for the next read.
  void TakeSyncMarks(std::string& Pending) {
    for (size_t at; (at = Pending.find(SyncMark)) != std::string::npos;) {
      const size_t end = Pending.find('\n', at);
      if (end == std::string::npos) return;
      const uint64_t ticket =
          std::strtoull(Pending.c_str() + at + std::strlen(SyncMark), nullptr, 10);
      Pending.erase(at, end + 1 - at);
      SyncedUpTo(ticket);
    }
  }

  void SyncedUpTo(uint64_t Ticket) {
    {
      std::lock_guard<std::mutex> lock(FSyncMutex);
      FSyncSeen = std::max(FSyncSeen, Ticket);
    }
    FSynced.notify_all();
  }

  static constexpr const char* SyncMark = "\x01zolrun-sync ";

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
  std::mutex FSyncMutex;
  std::condition_variable FSynced;
  uint64_t FSyncAsked = 0, FSyncSeen = 0;
};

// ---- the case to run ----------------------------------------------------------------------

// The text of the file Name, with Room bytes to spare beyond it: a few edits
// (the stored focus of a case) then do not move it to a block twice its size.
std::string ReadFile(const std::string& Name, size_t Room = 0) {
  std::ifstream f(Name, std::ios::binary);
  if (!f) throw TFailure{"cannot read " + Name, 1};
  // At its size in one block, then whatever the size did not tell (a pipe
  // tells none, a file may have grown meanwhile).
  std::string text;
  if (f.seekg(0, std::ios::end)) {
    const std::streamoff size = f.tellg();
    if (f.seekg(0, std::ios::beg) && size > 0) {
      text.reserve(static_cast<size_t>(size) + Room);
      text.resize(static_cast<size_t>(size));
      f.read(text.data(), size);
      text.resize(static_cast<size_t>(f.gcount()));
    }
  }
  f.clear();
  text.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return text;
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

// Names quoted and joined: "'A', 'B'".
std::string QuotedList(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& n : Names)
    text += (text.empty() ? "'" : ", '") + n + "'";
  return text;
}

// "its cases: 'Design', 'Part power'", or that it has none.
std::string CaseList(const std::string& Xml) {
  std::vector<std::string> ids;
  for (const zolrun::TCaseEntry& c : zolrun::ProjectCases(Xml))
    ids.push_back(c.ID);
  return ids.empty() ? "it has no cases" : "its cases: " + QuotedList(ids);
}

// A temporary copy of the project whose stored focused node is CaseID.
std::string ProjectWithFocusedCase(const std::string& Project, const std::string& CaseID) {
  std::string xml = ReadFile(Project, 4096);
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
    throw TFailure{"the project has no case '" + CaseID + "' (" + CaseList(xml) + ")", 1};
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
  // The copies of runs killed before they removed theirs go first.
  RemoveStaleTemporaries(dir, ".zolrun-", "-case.mxl");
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
    const std::string folder2 = tmp && *tmp ? tmp : "/tmp";
    RemoveStaleTemporaries(folder2, ".zolrun-", "-case.mxl");
    name = folder2 + "/" + base;
    err = write(name, xml);
  }
  if (err) {
    SetPendingRemoval(prProject, std::string());
    throw TFailure{"cannot write the temporary project " + name + ": " + std::strerror(err), 1};
  }
  return name;
}

// ---- a series input file -------------------------------------------------------------------

// A case whose host interface takes its point table from a file reads the
// file when the run starts; the library refuses a missing file and a row that
// is no numbers, but takes too few rows as a shorter series and cuts off rows
// past the case's end. zolrun refuses all of these before anything runs, from
// the library's own reading of the file: every row (blank lines and lines
// starting with "//" aside) must hold one number per active host input, and
// the rows must be what the run takes:
//   - a steady-state or design series: one row per point, from its start
//     point to its end point in its point step;
//   - a transient: its rows are read as the times FirstPoint, FirstPoint + 1
//     s, ...: one row per second from there to the run's end (TMAX of
//     --transient, else the case's end time).
void CheckSeriesInput(TModelform* M, const TOptions& O, const std::string& CaseName) {
  const TSeriesInputCheck c = CheckHostSeriesInput(M);
  if (!c.FromFile) return;
  const std::string what = "the series input file " + c.FileName + " of " + CaseName;
  const std::string at = "the series input file " + c.FileName + ", line " + std::to_string(c.Line);
  using F = TSeriesInputCheck;
  switch (c.Fault) {
  case F::sfMissing: {
    struct stat st {};
    const int err = ::stat(c.FileName.c_str(), &st) == 0 ? ENOENT : errno;
    throw TFailure{what + " is missing: " + std::strerror(err), 1};
  }
  case F::sfUnreadable:
    throw TFailure{"cannot read " + what + ": " + c.Message, 1};
  case F::sfNotRegular:
    throw TFailure{what + " is not a regular file", 1};
  case F::sfTooLong:
    throw TFailure{what + " has more than " + std::to_string(MaxSeriesFileRows) + " rows", 1};
  case F::sfLineTooLong:
    throw TFailure{at + " is longer than " + std::to_string(MaxSeriesLineBytes) + " bytes", 1};
  case F::sfTooBig:
    throw TFailure{what + " is larger than " + std::to_string(MaxSeriesFileBytes) + " bytes", 1};
  case F::sfTooManyLines:
    throw TFailure{what + " has more than " + std::to_string(MaxSeriesFileLines) +
                       " lines (blank and comment lines included)",
                   1};
  case F::sfItemCount:
    throw TFailure{at + ": " + std::to_string(c.Items) + " values where " + CaseName + " takes " +
                       std::to_string(c.Params) + " (one per active host input)",
                   1};
  case F::sfBadItem:
    throw TFailure{at + ": '" + c.Item + "' is not a number", 1};
  case F::sfNoRows:
    throw TFailure{what + " has no rows", 1};
  case F::sfNone:
  case F::sfRowsPastEnd:
    break;
  }
  TTransoptions* t = M ? M->TransOptions : nullptr;
  if (!t) return;
  const double start = static_cast<double>(t->tstartdef->Value()),
               step = static_cast<double>(t->dtdef->Value());
  const double end = c.CaseType == ctpTransient && O.Run == rkTransient ? O.TMax : c.CaseEnd;
  long want = -1;
  std::string rule;
  if (c.CaseType == ctpTransient) {
    if (end < 1e15 && end >= c.FirstPoint) {
      want = PointsToEnd(c.FirstPoint, end, 1);
      rule = "its rows are the times " + FormatValue(c.FirstPoint) + ", " +
             FormatValue(c.FirstPoint + 1) + ", ... s up to the end " + FormatValue(end);
    }
  } else if (step > 0 && end < 1e15 && end >= start) {
    want = PointsToEnd(start, end, step);
    rule = "one per point from " + FormatValue(start) + " to " + FormatValue(end);
  }
  if (want >= 0 && c.Rows != want)
    throw TFailure{what + " has " + std::to_string(c.Rows) + " rows; the run takes " +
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
  return ReadInputList(L).Names;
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

// The selected outputs of the host interface that the model's output array
// does not have (a misspelt name prints "-" at every point): the line that
// refuses them, with the names the model does output; "" when there are
// none. The run prints what it has (its rows show the missing values) and
// then fails with this line.
std::string UnknownOutputs(const TOutputs& Out) {
  TModelform* m = ZOLapiModel();
  if (!m) return std::string();
  std::vector<std::string> unknown;
  for (const std::string& name : Out.Names)
    if (m->OutputParameterArray.GetOutputParameterArrayIndex(name) < 0) unknown.push_back(name);
  if (unknown.empty()) return std::string();
  std::vector<std::string> real;
  for (const TOutputParameter& p : m->OutputParameterArray)
    real.push_back(p.S_name);
  return "the host interface prints " + QuotedList(unknown) +
         (unknown.size() == 1 ? ", which is not an output" : ", which are not outputs") +
         " of the model (its outputs: " + QuotedList(real) + ")";
}

void CheckOutputNames(const TOutputs& Out) {
  if (const std::string why = UnknownOutputs(Out); !why.empty()) throw TFailure{why, 1};
}

// The output database answers to zolrun: a case-table row, an opening or a
// save's clean-up that fails is not the library's warning that the run goes
// on without case tables (zolrun's output then misses what was asked for)
// but a failure of the command, reported once, naming the file, after the
// rows are printed.
struct TDatabaseFailures {
  std::string File;   // the database the failures are of
  std::string Reason; // the first failure's
  long Count = 0;
  void Start(const std::string& AFile) {
    File = AFile;
    Reason.clear();
    Count = 0;
  }
  void Add(const std::string& Why) {
    if (Count++ == 0) Reason = Why;
  }
  // What failed, as zolrun says it.
  std::string Message() const {
    return "cannot write the output database " + File + ": " + OneLine(Reason) +
           (Count > 1 ? " (" + std::to_string(Count) + " failed writes)" : "");
  }
  // Throws when a failure was recorded since Start.
  void Check(const std::string& Before = std::string()) const {
    if (Count == 0) return;
    throw TFailure{Before + Message(), 1};
  }
  // The engine's reason, which spans lines, as one.
  static std::string OneLine(std::string Text) {
    for (char& c : Text)
      if (c == '\n' || c == '\r') c = ' ';
    while (!Text.empty() && Text.back() == ' ')
      Text.pop_back();
    std::string joined;
    for (char c : Text)
      if (!(c == ' ' && !joined.empty() && joined.back() == ' ')) joined += c;
    return joined;
  }
} DatabaseFailures;

void AnswerForTheDatabase() {
  if (TModelform* m = ZOLapiModel(); m && m->Dmod)
    m->Dmod->OnDatabaseFailure = [](const std::string& Why) { DatabaseFailures.Add(Why); };
}

// --db: the case tables switched on, into the output database File (opened,
// or made with its schema when it is not there) in place of the project's
// own: every point the run stores goes into the focused case's table, one
// row per point, as the application stores it.
// File as the output store opens it: from the current folder.
std::string AbsoluteFile(const std::string& File) {
  std::string path = File;
  if (!path.empty() && path[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) path = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  return path;
}

// RowsUnread: nothing of the run reads the case table back (no --table, no
// graph of it): the rows that earlier runs stored are not read when the
// case query opens, and those of this run are not kept once written.
void OpenOutputDatabase(const std::string& File, bool Durable, bool RowsUnread) {
  TModelform* m = ZOLapiModel();
  if (!m || !m->Dmod || !m->OutpOptions) throw TFailure{"the project has no output store", 1};
  const std::string path = AbsoluteFile(File);
  // The store opens the database named like a project file with ".fdb".
  DatabaseFailures.Start(File);
  m->Dmod->Durable = Durable;
  m->Dmod->qryCase.RowsUnread = RowsUnread;
  if (!m->Dmod->OpenOrCreateProjectDbase(path))
    throw TFailure{"cannot open the output database " + File + ": " +
                       TDatabaseFailures::OneLine(m->Dmod->DatabaseFailureReason()),
                   1};
  m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
}

// Keeps the rows that the run stored (the library writes a run's rows in one
// transaction); a failure is one of the database's.
void CommitCaseTableRows() {
  if (TModelform* m = ZOLapiModel()) m->CaseTables.CommitRows();
}

// The output database of a run that needs the case tables without --db: in
// the temporary folder, removed when zolrun ends.
std::string TemporaryDbName;
std::string TemporaryDatabase() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  // Those of runs that were killed go first.
  RemoveStaleTemporaries(folder, "zolrun-", "-tables.fdb");
  TemporaryDbName = folder + "/zolrun-" + std::to_string(::getpid()) + "-tables.fdb";
  ::unlink(TemporaryDbName.c_str());
  return TemporaryDbName;
}

// --table: the output table view's export of the focused case's table, its
// columns as the view chooses them (every stored output, in bands by
// component, with the row's type, time and comment), as CSV or XLSX by the
// file's extension.
void WriteTable(const std::string& File) {
  TModelform* m = ZOLapiModel();
  TOutpTableFrame* t = m ? m->OutputTable() : nullptr;
  if (!t) throw TFailure{"the project has no output table", 1};
  t->RefreshcxGrid1DBbandedTableView1Columns();
  const bool xlsx = File.size() > 5 && File.compare(File.size() - 5, 5, ".xlsx") == 0;
  if (!(xlsx ? t->ExportToXLSX(File, false) : t->ExportToCSV(File, false)))
    throw TFailure{"cannot write the table " + File, 1};
}

// A drawn graph to FILE: PNG (the graph as the window shows it), PDF (the
// printer's page) or EMF by the file's extension.
void WriteGraphFile(TDBXYGraph* G, const std::string& File) {
  if (!G) throw TFailure{"cannot draw the graph " + File, 1};
  const std::string ext = File.substr(File.rfind('.'));
  if (ext == ".png") {
    std::unique_ptr<TBitmap> b = G->PaintToBitmap();
    if (!b) throw TFailure{"cannot draw the graph " + File, 1};
    TCsvOut out;
    out.Open(File);
    out.Text(b->SaveToPngBytes());
    out.Finish();
    return;
  }
  // Failures of the metafile's and the printer's writers are the run's
  // failure, as a PNG's is: nothing is left behind.
  try {
    if (ext == ".emf") {
      G->CopyMetaFileToFile(File, true);
    } else {
      TPrinter* printer = Printer();
      const std::string before = printer->FileName;
      printer->FileName = File;
      try {
        G->PrintGraph();
      } catch (...) {
        printer->FileName = before;
        throw;
      }
      printer->FileName = before;
    }
  } catch (const std::exception& e) {
    throw TFailure{"cannot write " + File + ": " + e.what(), 1};
  }
}

// The columns that --graph xy: may name, known once the design point has
// posted the outputs: the case table's own columns and every output of the
// model. A name that is none of them is refused then, before a series or
// transient spends its time on a graph that cannot be drawn.
void CheckXYGraphColumns(const std::vector<TOptions::TGraph>& Graphs) {
  std::vector<std::string> columns;
  for (const TOptions::TGraph& g : Graphs) {
    if (g.Kind != TOptions::TGraph::gkXY) continue;
    if (columns.empty()) {
      columns = {"ID", "CASENAME", "POINTTIME", "POINTTYPE", "IDCURVE", "IDGROUP", "COMMENT"};
      if (TModelform* m = ZOLapiModel()) {
        const TOutputParameterArray& a = m->OutputParameterArray;
        for (int32_t i = 0; i < a.Length(); ++i)
          if (!a.Entry(i).S_name.empty()) columns.push_back(a.Entry(i).S_name);
      }
    }
    for (const std::string& n : g.Names)
      if (std::find(columns.begin(), columns.end(), n) == columns.end())
        throw TFailure{"--graph: the case table has no column '" + n +
                           "' (its columns: " + QuotedList(columns) + ")",
                       1};
  }
}

bool HasXYGraph(const std::vector<TOptions::TGraph>& Graphs) {
  return std::any_of(Graphs.begin(), Graphs.end(),
                     [](const TOptions::TGraph& g) { return g.Kind == TOptions::TGraph::gkXY; });
}

// --graph xy:X,Y[,Y2...] FILE: the XY graph of the focused case's table, Y
// (up to four) against X, as the output graph view draws it, in a window of
// 800 x 600 pixels. A name that is no column of the table is refused with
// those there are.
void WriteXYGraph(const std::vector<std::string>& Names, const std::string& File) {
  TModelform* m = ZOLapiModel();
  if (!m || !m->Dmod) throw TFailure{"the project has no output store", 1};
  std::unique_ptr<TForm> host(new TForm(nullptr));
  host->SetBounds(0, 0, 800, 600);
  auto* graph = NewComponent<TXYGraphFrame>(host.get());
  graph->SetParent(host.get());
  graph->SetAlign(alClient);
  TDataSource source;
  source.SetDataSet(&m->Dmod->qryCase);
  TOutpTableFrame view(nullptr);
  view.FrameInit(graph, nullptr, m->Dmod, &source);
  struct TFinal {
    TOutpTableFrame& V;
    ~TFinal() { V.FrameFinal(); }
  } final{view};
  view.RefreshcxGrid1DBbandedTableView1Columns();
  std::vector<std::string> fields;
  for (const TOutpTableColumn& c : view.Columns)
    fields.push_back(c.FieldName);
  for (const std::string& n : Names)
    if (std::find(fields.begin(), fields.end(), n) == fields.end())
      throw TFailure{"--graph: the case table has no column '" + n +
                         "' (its columns: " + QuotedList(fields) + ")",
                     1};
  view.ResetFieldCombos();
  auto y = [&](size_t i) { return i < Names.size() ? Names[i] : std::string("None"); };
  graph->SetItemIndices(Names[0], y(1), y(2), y(3), y(4), "", "");
  graph->NamesChanged(graph->Xname);
  // The graph draws lines between points and marks none (its line styles
  // have no symbol): a table of one point (a design point's) would show an
  // empty frame. Its point gets a mark on each curve, as a person would
  // give the line styles a symbol in the graph's settings.
  TDBQuery& rows = m->Dmod->qryCase;
  int points = 0;
  if (TField* x = rows.FindField(Names[0]))
    for (rows.First(); !rows.Eof(); rows.Next())
      if (!x->IsNull()) ++points;
  if (points == 1 && graph->GraphSetsForm && graph->GraphSetsForm->LineStylesNumGrid)
    for (int32_t r = 1; r <= TGraphSetsForm::NumLineStyles; ++r)
      graph->GraphSetsForm->LineStylesNumGrid->SetCells(3, r, "+");
  graph->RefreshGraph();
  WriteGraphFile(graph->Graph, File);
}

// --graph map:COMPONENT FILE: the component's map as the map graph view
// draws it in a window of 1000 x 800 pixels, scaled to the model's design
// point, with the operating points of the case table over it.
void WriteMapGraph(const std::string& Component, const std::string& File) {
  std::string error;
  TMap* map = zolrun::ComponentMap(ZOLapiModel(), Component, error);
  if (!map) throw TFailure{"--graph map:" + Component + ": " + error, 1};
  WriteGraphFile(zolrun::DrawMapGraph(map, 1000, 800), File);
}

// --graph envelope FILE: the operating envelope graph of the focused case's
// scheduler in a window of its own size (862 x 600 pixels), with the points
// of the flight-condition table that the run calculated.
void WriteEnvelopeGraph(const std::string& File) {
  WriteGraphFile(zolrun::DrawEnvelopeGraph(zolrun::EnvelopeGraphWindow(ZOLapiModel()), 862, 600),
                 File);
}

// --graph schedule:COMPONENT FILE: the control's 1-D schedule table, or a
// governor's schedules, as its schedule graph draws them, in a window of
// 700 x 560 pixels.
void WriteScheduleGraph(const std::string& Component, const std::string& File) {
  zolrun::TScheduleTables tables;
  if (!zolrun::ScheduleTables(ZOLapiModel(), Component, tables))
    throw TFailure{"--graph schedule:" + Component + ": the schedule is gone", 1};
  zolrun::DrawScheduleGraph(tables, 700, 560, [&](TDBXYGraph* G) { WriteGraphFile(G, File); });
}

// The graphs that cannot be drawn are refused before anything runs: a map
// or schedule of a component that has none, and the envelope of a case that
// is no envelope case.
void CheckModelGraph(const TOptions::TGraph& G, const TFocusedCase& Focused,
                     const std::string& CaseName) {
  TModelform* m = ZOLapiModel();
  auto refuse = [](const std::string& Kind, const std::string& Name, const char* What,
                   const std::vector<std::string>& Having) {
    throw TFailure{
        "--graph " + Kind + ": the project has no component '" + Name + "' with a " + What + " (" +
            (Having.empty() ? std::string("no component has one")
                            : std::string("components with ") + What + "s: " + QuotedList(Having)) +
            ")",
        1};
  };
  switch (G.Kind) {
  case TOptions::TGraph::gkMap: {
    const std::vector<std::string> maps = zolrun::ComponentsWithMaps(m);
    if (std::find(maps.begin(), maps.end(), G.Component) == maps.end())
      refuse("map", G.Component, "map", maps);
    // The points over the map are the case table's map coordinates, which
    // only a component with the map operating-curve output writes.
    const std::vector<std::string> points = zolrun::ComponentsWithMapPoints(m);
    if (std::find(points.begin(), points.end(), G.Component) == points.end())
      throw TFailure{"--graph map: the component '" + G.Component +
                         "' has no map operating-curve output to put the run's points on its "
                         "map (" +
                         (points.empty() ? std::string("no component has one")
                                         : "components that have: " + QuotedList(points)) +
                         ")",
                     1};
    break;
  }
  case TOptions::TGraph::gkSchedule: {
    zolrun::TScheduleTables tables;
    if (!zolrun::ScheduleTables(m, G.Component, tables))
      refuse("schedule", G.Component, "schedule", zolrun::ComponentsWithSchedules(m));
    break;
  }
  case TOptions::TGraph::gkEnvelope: {
    const std::string needs = "--graph envelope needs an envelope case (a St.St. Series case "
                              "with an operating envelope scheduler): ";
    if (!m || m->GetCaseType() != ctpStStSeries)
      throw TFailure{needs + CaseName +
                         (Focused.Mode.empty() ? std::string(" is no series case")
                                               : " is a " + Focused.Mode + " case"),
                     1};
    if (!zolrun::EnvelopeGraphWindow(m))
      throw TFailure{needs + CaseName + " has no operating envelope scheduler", 1};
    break;
  }
  case TOptions::TGraph::gkXY:
    break;
  }
}

// --report: the operating-point report of the point the run ended with, as
// the model's report pane shows it.
void WriteReport(const std::string& File) {
  TModelform* m = ZOLapiModel();
  if (!m || !m->OPReport || !m->OPReport->GenerateOPreport())
    throw TFailure{"no operating point to report", 1};
  TCsvOut out;
  out.Open(File);
  const TStringList& lines = m->ReportFrame1.Lines;
  std::string text;
  for (int i = 0; i < lines.Count(); ++i)
    text += lines.Strings(i) + "\n";
  out.Text(text);
  out.Finish();
}

// The flight conditions that a series case's point table drives: they
// change from row to row.
std::vector<std::string> DrivenFlightConditions(TLibrary& L, const TFocusedCase& Focused) {
  std::vector<std::string> driven;
  if (Focused.Series())
    for (const std::string& name : ActiveInputNames(L))
      if (IsFlightCondition(name)) driven.push_back(FlightConditionKey(name));
  return driven;
}

// A run that a signal stopped: its rows are kept (a failure to keep them is
// said first), then it ends with the signal's status, saying where it
// stopped.
[[noreturn]] void StopAfterSignal(int Signal, const std::string& Where, long Rows) {
  CommitCaseTableRows();
  if (DatabaseFailures.Count > 0)
    std::fprintf(stderr, "zolrun: %s\n", DatabaseFailures.Message().c_str());
  throw TFailure{std::string("stopped by ") + SignalName(Signal) + " " + Where + " (" +
                     std::to_string(Rows) + " rows written)",
                 128 + Signal};
}

// Clears the stop flag's meaning when the loop ends, however it ends.
struct TStoppableLoop {
  TStoppableLoop() { StoppableLoop = 1; }
  ~TStoppableLoop() { StoppableLoop = 0; }
};

void Run(TLibrary& L, const TOptions& o) {
  if (::access(o.Project.c_str(), R_OK) != 0)
    throw TFailure{"cannot read the project " + o.Project + ": " + std::strerror(errno), 1};
  std::string tablesDb; // the temporary one of --table and --graph
  if (o.Db.empty() && o.CaseTables()) tablesDb = TemporaryDatabase();
  // The case the project opens in decides what the host inputs drive.
  // The text goes before the library reads the project: it is not needed
  // beyond this.
  const TFocusedCase focused = FocusedCase(ReadFile(o.Project));
  const std::string caseName = focused.ID.empty() ? "the project" : "the case '" + focused.ID + "'";
  // The library's messages name the project as the user named it.
  if (!o.Original.empty()) ZOLapiNameNextLoad(o.Original);
  const bool loaded = L.LoadModelAnsi(o.Project.c_str(), 0, 0) && L.ModelLoaded(0, 0);
  if (!o.RemoveAfterLoad.empty()) {
    std::remove(o.RemoveAfterLoad.c_str());
    SetPendingRemoval(prProject, std::string());
  }
  if (!loaded)
    throw TFailure{"cannot load the project " + (o.Original.empty() ? o.Project : o.Original), 1};
  // A copy that focuses a case runs under the project's own name (the
  // report and the graphs' titles name it, and --save writes the project).
  if (TModelform* m = ZOLapiModel(); m && !o.Original.empty()) {
    if (char* real = ::realpath(o.Original.c_str(), nullptr)) {
      m->ProjectFileName = real;
      m->SetModelFormCaption(m->ProjectFileName);
      std::free(real);
    } else if (o.Save) {
      throw TFailure{"cannot find " + o.Original + " to save it: " + std::strerror(errno), 1};
    }
  }
  if (!L.ConfigureModel()) throw TFailure{"cannot configure the project for unattended runs", 1};
  AnswerForTheDatabase();
  // Without a host interface there is nothing to set and nothing to print.
  int32_t outputRows = 0;
  if (!L.GetOutputDataParameterArraySize(&outputRows))
    throw TFailure{"the project has no host-interface component", 1};
  // A value the run would not use is refused before anything runs: the
  // user would otherwise read results that ignored it.
  for (const auto& [name, value] : o.Sets) {
    const TInputRow row = FindInputRow(L, name);
    if (row.Row == 0) {
      const std::vector<std::string> names = ActiveInputNames(L);
      throw TFailure{
          "the project has no host input '" + name + "' (" +
              (names.empty() ? "it has none active" : "its host inputs: " + QuotedList(names)) +
              ")",
          1};
    }
    const std::string unused = "--set " + name + " would not be used: ";
    if (!row.Active) throw TFailure{unused + "the input is not active in " + caseName, 1};
    if (focused.Series())
      throw TFailure{unused + "the " + focused.Mode + " case '" + focused.ID +
                         "' takes it from its point table",
                     1};
    // The library refuses a value that the field the input drives would
    // refuse in the run, with that field's message (printed above).
    if (!L.SetInputControlParameterByIndex(row.Row, value))
      throw TFailure{"--set " + name + "=" + FormatValue(value) + " is refused", 1};
  }
  CheckSeriesInput(ZOLapiModel(), o, caseName);
  // A host interface switched off in the case captures no outputs: the run
  // goes on, but its printed values are "-", which is said once.
  if (TModelform* m = ZOLapiModel())
    if (auto* api = dynamic_cast<TAPIInterfaceCompForm*>(
            m->Find1stComponentbyClass("TAPIInterfaceCompForm"));
        api && api->ActiveCheckFld && !api->ActiveCheckFld->Checked())
      std::fprintf(stderr,
                   "zolrun: the host interface is switched off in %s: its outputs print "
                   "\"-\" (--table and --db hold the points)\n",
                   caseName.c_str());
  // A map's graph reads the points' map coordinates from the case table:
  // its component outputs them during the run, and as before once the
  // graphs are drawn (a saved project keeps its own outputs).
  struct TMapOutputs {
    std::vector<std::pair<std::string, int>> Before;
    void Restore() {
      for (auto i = Before.rbegin(); i != Before.rend(); ++i)
        zolrun::RestoreMapGraph(ZOLapiModel(), i->first, i->second);
      Before.clear();
    }
    ~TMapOutputs() { Restore(); }
  } mapOutputs;
  for (const TOptions::TGraph& g : o.Graphs) {
    CheckModelGraph(g, focused, caseName);
    if (g.Kind != TOptions::TGraph::gkMap) continue;
    if (const int before = zolrun::PrepareMapGraph(ZOLapiModel(), g.Component); before >= 0)
      mapOutputs.Before.emplace_back(g.Component, before);
  }
  // The case tables, when asked for, go into the database named or one of
  // the temporary folder; a design point or steady state then stores its
  // point too.
  const bool tableRead =
      !o.Table.empty() || std::any_of(o.Graphs.begin(), o.Graphs.end(),
                                      [](const TOptions::TGraph& g) { return g.FromCaseTable(); });
  if (!o.Db.empty())
    OpenOutputDatabase(o.Db, true, !tableRead);
  else if (o.CaseTables())
    OpenOutputDatabase(tablesDb, false, false); // removed at the end: no durability
  const uint8_t store = o.CaseTables();
  // Rows of a run that ends in a failure are kept as well.
  struct TKeepRows {
    ~TKeepRows() { CommitCaseTableRows(); }
  } keepRows;
  // The destination is opened before anything runs: a name that cannot be
  // written is refused at once.
  TCsvOut csv;
  if (!o.Csv.empty()) csv.Open(o.Csv);
  const bool progress = isatty(STDERR_FILENO) != 0;
  TOutputs out;
  std::string failedPoint;    // a point of a series that failed, and why
  std::string unknownOutputs; // outputs the model does not make, named
  switch (o.Run) {
  case rkDesign:
    if (!L.CalculateDesignPoint(store, 0, 1)) throw TFailure{"the design point failed", 1};
    CheckXYGraphColumns(o.Graphs);
    break;
  case rkSteady:
    // An off-design point starts from the design point.
    if (!L.CalculateDesignPoint(store, 0, 1)) throw TFailure{"the design point failed", 1};
    CheckXYGraphColumns(o.Graphs);
    if (!L.CalculateSteadyStatePoint(progress, store)) throw TFailure{"the steady state failed", 1};
    break;
  case rkCase: {
    // A series or transient prints every point its case table gets, as the
    // library calculates it; a single point, its table at the end.
    TModelform* model = ZOLapiModel();
    std::optional<TRowPrinter> printer;
    std::optional<TFailure> printFailure;
    std::optional<TMessageWatch> watch;
    // A series stops as the progress box's Cancel stops it: the points
    // finished are kept, and the run ends before its next point.
    auto cancelSeries = [&] {
      if (TModelform* m = ZOLapiModel()) m->ModelProgressBox()->ExitLoop = true;
    };
    if (focused.Series() && model) {
      printer.emplace(csv, DrivenFlightConditions(L, focused),
                      focused.Mode == "Transient" ? "time [s]" : "point");
      model->OnCaseTablePoint = [&](TCalcMode) {
        if (printFailure) return;
        try {
          ReadOutputs(L, out);
          if (printer->Rows() == 0) unknownOutputs = UnknownOutputs(out);
          if (watch) watch->Sync();
          printer->Row(out, model->TransTime);
        } catch (const TFailure& f) {
          // Nothing more can be printed: the rest of the series would be
          // calculated for nobody.
          printFailure = f;
          cancelSeries();
        }
        // A signal since the last point: this point is printed and stored,
        // and the series ends here.
        if (StopSignal) cancelSeries();
      };
    }
    // The graphs' columns are checked as soon as the run's design point
    // has stored its outputs; a name the table will not have ends the run
    // there (silently: zolrun says why).
    std::optional<TFailure> graphFailure;
    struct TDesignHook {
      TModelform* Model;
      decltype(TModelform::TRunOutputHooks::SaveOperatingPointResults) Saved;
      ~TDesignHook() {
        if (Model && ZOLapiModel() == Model) Model->RunOutput.SaveOperatingPointResults = Saved;
      }
    } designHook{HasXYGraph(o.Graphs) ? model : nullptr, {}};
    if (designHook.Model) {
      designHook.Saved = model->RunOutput.SaveOperatingPointResults;
      model->RunOutput.SaveOperatingPointResults =
          [&, saved = designHook.Saved](bool Confirm, const std::string& Comment, TCalcMode Mode) {
            if (saved) saved(Confirm, Comment, Mode);
            if (Mode != cmDesign || graphFailure) return;
            try {
              CheckXYGraphColumns(o.Graphs);
            } catch (const TFailure& f) {
              graphFailure = f;
              Abort();
            }
          };
    }
    watch.emplace();
    bool ran;
    {
      // A series takes SIGINT and SIGTERM at its next point (see above); a
      // single point cannot be stopped between points.
      std::optional<TStoppableLoop> stoppable;
      if (printer) stoppable.emplace();
      ran = L.RunModel(0, 0, o.Stabilize, 1) != 0;
    }
    watch->Stop();
    if (graphFailure) throw *graphFailure;
    if (printer) {
      if (TModelform* m = ZOLapiModel()) m->OnCaseTablePoint = nullptr;
      if (printFailure) throw *printFailure;
      csv.Finish();
      if (const int signal = StopSignal) {
        StopAfterSignal(signal,
                        std::string("after the ") +
                            (focused.Mode == "Transient" ? "time " : "point ") +
                            FormatValue(printer->LastTime()),
                        printer->Rows());
      }
    }
    if (!ran) throw TFailure{"the run failed", 1};
    if (watch->Failed()) {
      const std::string at = PointOfCaption(watch->ErrorAt());
      failedPoint =
          (at.empty() ? "a point" : at) + " of " + caseName + " failed: " + watch->Error();
    }
    break;
  }
  case rkTransient: {
    if (!L.InitTransient(0, o.Stabilize, 0, o.T1, o.DT))
      throw TFailure{"the transient could not be started", 1};
    CheckXYGraphColumns(o.Graphs);
    // The flight conditions that the case's point table drives change from
    // row to row.
    TRowPrinter printer(csv, DrivenFlightConditions(L, focused));
    // One step per time point from T1 to TMAX: a step calculates the point at
    // its start time, then moves the model on by DT. Each row is written as
    // it is calculated.
    const long steps = PointsToEnd(o.T1, o.TMax, o.DT) - 1;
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
        if (printer.Rows() == 0) unknownOutputs = UnknownOutputs(out);
        printer.Row(out, t);
      }
    }
    if (progress) std::fprintf(stderr, "\n");
    csv.Finish();
    // The steps' rows share one transaction of the database: kept now, also
    // when a signal stopped the run (a failure to keep them is said below).
    CommitCaseTableRows();
    if (const int signal = StopSignal)
      StopAfterSignal(signal, "after the step at time " + FormatValue(printer.LastTime()),
                      printer.Rows());
    break;
  }
  }
  if (o.Run != rkTransient && !(o.Run == rkCase && focused.Series() && ZOLapiModel())) {
    ReadOutputs(L, out);
    if (failedPoint.empty()) unknownOutputs = UnknownOutputs(out);
    const TTable table = PointTable(out);
    if (!out.Names.empty() && !csv.ToStdout()) PrintTable(table);
    for (const auto& row : PointCsvRows(out, table))
      csv.Row(row);
    csv.Finish();
  }
  std::fflush(stdout);
  // The case tables that --db, --table or --graph asked for, whole.
  CommitCaseTableRows();
  DatabaseFailures.Check();
  if (!o.Report.empty()) WriteReport(o.Report);
  if (!o.Table.empty()) WriteTable(o.Table);
  for (const TOptions::TGraph& g : o.Graphs)
    switch (g.Kind) {
    case TOptions::TGraph::gkXY:
      WriteXYGraph(g.Names, g.File);
      break;
    case TOptions::TGraph::gkMap:
      WriteMapGraph(g.Component, g.File);
      break;
    case TOptions::TGraph::gkEnvelope:
      WriteEnvelopeGraph(g.File);
      break;
    case TOptions::TGraph::gkSchedule:
      WriteScheduleGraph(g.Component, g.File);
      break;
    }
  mapOutputs.Restore();
  if (!failedPoint.empty()) throw TFailure{failedPoint, 1};
  if (!unknownOutputs.empty()) throw TFailure{unknownOutputs, 1};
  if (o.Save) {
    // The project's own database beside it, which the save opens or makes
    // and cleans (unless --db put another one in its place).
    if (o.Db.empty()) {
      const std::string& project = o.Original.empty() ? o.Project : o.Original;
      const size_t dot = project.find_last_of('.'), slash = project.find_last_of('/');
      DatabaseFailures.Start(
          (dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? project
               : project.substr(0, dot)) +
          ".fdb");
    }
    if (!L.SaveModel(0)) throw TFailure{"the project was not saved", 1};
    DatabaseFailures.Check("the project was saved, but ");
  }
}

// A case's host inputs as --list shows them: name, unit and value, one per
// line; "" when the case has no host interface.
std::vector<std::vector<std::string>> InputRows(TLibrary& L) {
  std::vector<std::vector<std::string>> rows;
  const TInputList list = ReadInputList(L);
  for (size_t i = 0; i < list.Names.size(); ++i)
    rows.push_back({"  " + list.Names[i], list.Units[i], FormatValue(list.Values[i])});
  return rows;
}

void PrintRows(std::vector<std::vector<std::string>> Rows) {
  TTable t;
  t.Rows = std::move(Rows);
  t.LeftAligned.assign(t.Rows.empty() ? 0 : t.Rows[0].size(), true);
  PrintTable(t);
}

// --list: the project's cases (name and type), each case's host inputs
// (name, unit, value), then the output names with their units that the model
// produces at its design point, those the host interface prints marked "*"
// (of the case --case names, else of the one the project opens in).
void List(TLibrary& L, const TOptions& O) {
  const std::string xml = ReadFile(O.Project);
  const std::vector<zolrun::TCaseEntry> cases = zolrun::ProjectCases(xml);
  const std::string target = O.CaseID.empty() ? FocusedCase(xml).ID : O.CaseID;
  if (!O.CaseID.empty() &&
      std::none_of(cases.begin(), cases.end(), [&](const auto& c) { return c.ID == O.CaseID; }))
    throw TFailure{"the project has no case '" + O.CaseID + "' (" + CaseList(xml) + ")", 1};
  PrintLine("cases (name, type):");
  {
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : cases)
      rows.push_back({"  " + c.ID, c.Mode});
    if (rows.empty()) PrintLine("  none");
    PrintRows(rows);
  }
  // What a run without --case runs, as the host functions do: the case the
  // project was saved with focused.
  const std::string focusedID = FocusedCase(xml).ID;
  PrintLine("runs without --case: " +
            (focusedID.empty() ? std::string("the project's model (no case is focused)")
                               : "'" + focusedID + "' (focused when the project was saved)"));
  // Loads a case (the project as it opens when ID is empty); messages of
  // the load go to stderr.
  auto load = [&](const std::string& ID) {
    std::string temporary;
    if (!ID.empty()) {
      temporary = ProjectWithFocusedCase(O.Project, ID);
      ZOLapiNameNextLoad(O.Project);
    }
    const bool loaded =
        L.LoadModelAnsi((temporary.empty() ? O.Project : temporary).c_str(), 0, 0) &&
        L.ModelLoaded(0, 0);
    if (!temporary.empty()) {
      std::remove(temporary.c_str());
      SetPendingRemoval(prProject, std::string());
    }
    if (!loaded) throw TFailure{"cannot load the project " + O.Project, 1};
    if (!L.ConfigureModel()) throw TFailure{"cannot configure the project for unattended runs", 1};
  };
  auto inputs = [&](const std::string& ID, const std::string& Mode) {
    const bool series = TFocusedCase{ID, Mode}.Series();
    const auto rows = InputRows(L);
    PrintLine("host inputs of " + (ID.empty() ? std::string("the project") : "'" + ID + "'") +
              (series && !rows.empty() ? " (name, unit, value; its point table sets them):"
                                       : " (name, unit, value):"));
    if (rows.empty()) PrintLine("  none");
    PrintRows(rows);
  };
  // The outputs of the target case at its design point, listed after every
  // case's inputs.
  std::vector<std::vector<std::string>> outputRows;
  std::optional<TFailure> unknownOutput;
  auto outputs = [&] {
    if (!L.CalculateDesignPoint(0, 0, 1)) throw TFailure{"the design point failed", 1};
    TModelform* m = ZOLapiModel();
    if (!m) throw TFailure{"the project was closed", 1};
    TOutputs host;
    ReadOutputs(L, host);
    for (const TOutputParameter& p : m->OutputParameterArray) {
      const bool printed =
          std::find(host.Names.begin(), host.Names.end(), p.S_name) != host.Names.end();
      outputRows.push_back({(printed ? "* " : "  ") + p.S_name, p.S_unit});
    }
    try {
      CheckOutputNames(host);
    } catch (const TFailure& f) {
      unknownOutput = f;
    }
  };
  if (cases.empty() || target.empty()) {
    load(std::string());
    inputs(std::string(), std::string());
    outputs();
  }
  for (const auto& c : cases) {
    load(c.ID);
    inputs(c.ID, c.Mode);
    if (c.ID == target) outputs();
  }
  PrintLine("outputs at the design point (name, unit; * printed by the host interface of " +
            (target.empty() ? std::string("the project") : "'" + target + "'") + "):");
  PrintRows(outputRows);
  if (unknownOutput) throw *unknownOutput;
}

} // namespace

int main(int argc, char** argv) {
  bool help = false;
  TOptions o;
  try {
    o = ParseArgs(argc, argv, help);
  } catch (const TFailure& f) {
    std::fprintf(stderr, "zolrun: %s\n", f.Message.c_str());
    if (f.PointToHelp) std::fputs("see zolrun --help\n", stderr);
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
    if (o.List) {
      List(lib, o);
    } else {
      // A copy that focuses the case runs; it carries the project's own name
      // (see Run), so --save writes the project itself, the case focused:
      // the case its host functions then run.
      if (!o.CaseID.empty()) temporary = ProjectWithFocusedCase(o.Project, o.CaseID);
      TOptions run = o;
      if (!temporary.empty()) {
        run.Original = o.Project;
        run.Project = run.RemoveAfterLoad = temporary;
      }
      Run(lib, run);
    }
  } catch (const TFailure& f) {
    std::fflush(stdout);
    if (f.Status != StdoutReaderGone) std::fprintf(stderr, "zolrun: %s\n", f.Message.c_str());
    status = f.Status;
  } catch (const std::exception& e) {
    // Whatever else went wrong ends the run as a failure, with the
    // temporary files removed below, never as an abort.
    std::fflush(stdout);
    std::fprintf(stderr, "zolrun: %s\n", e.what());
    status = 1;
  }
  lib.Close();
  // The library's units stop here, as an unloaded libzol.so stops them:
  // before the exit handlers destroy the objects that zolrun's drawing made
  // (the printer of a PDF graph) and that the units' shut-down still uses.
  zol::FinalizeUnits();
  // The database engine's worker threads are stopped before exit, so that
  // nothing at exit (the leak checker stops and scans every thread) meets
  // them half torn down.
  ShutdownDatabaseEngineAtExit();
  if (!temporary.empty()) std::remove(temporary.c_str());
  if (!TemporaryDbName.empty()) std::remove(TemporaryDbName.c_str());
  SetPendingRemoval(prProject, std::string());
  // Rows written to a closed or full standard output are a failure too.
  if (std::fflush(stdout) != 0 && status == 0) {
    if (errno == EPIPE) {
      status = StdoutReaderGone;
    } else {
      std::fprintf(stderr, "zolrun: cannot write the standard output: %s\n", std::strerror(errno));
      status = 1;
    }
  }
  if (status == StdoutReaderGone) {
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
  }
  return status;
}
