// What zolrun makes of a run besides its table: every point of a series or
// transient, the output database, the operating-point report, the list of a
// project's cases, inputs and outputs, and an installation that runs on its
// own and that a C host builds against with pkg-config.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CaseTableFiles.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "generated/SharedLibraryNames.h"
#include "platform/Files.h"

using namespace zol::test;
namespace fs = std::filesystem;

namespace {

const std::string Examples = ZOL_EXAMPLES_DIR;
const std::string Sample = Examples + "/turbojet.mxl";
// The sample turbojet with an envelope case ("Envelope": an operating
// envelope scheduler over three altitudes and three Mach numbers, 9 points)
// and a control with a 1-D schedule table ("ThrustLapse": 40, 36, 32 at 0,
// 1000, 2000 m).
const std::string EnvelopeProject = std::string(ZOL_API_DATA_DIR) + "/EnvelopeTurbojet.mxl";
// The sample turboprop under a power turbine governor ("FuelControl", its
// power turbine loop idle, its power turbine schedule a rising reference
// with gains 0.37, 0.2 and 0.1); its combustor is designed at a given fuel
// flow, as a governor's must be.
const std::string PTGovernedProject = std::string(ZOL_API_DATA_DIR) + "/PTGovernedTurboprop.mxl";

// A graph written as PDF and as EMF: each file begins as its format does
// (an EMF's header record, type 1, with its signature at byte 40).
void ExpectPdfAndEmf(const std::string& Pdf, const std::string& Emf) {
  EXPECT_EQ(ReadFileBytes(Pdf).substr(0, 5), "%PDF-");
  const std::string meta = ReadFileBytes(Emf);
  ASSERT_GT(meta.size(), 44u);
  EXPECT_EQ(meta.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(meta.substr(40, 4), " EMF");
}

// Every point a series or transient case prints is a row of the CSV and of
// its case table in the output database (the run's design point, which the
// run calculates first and the table also holds, aside), with the same
// numbers; and each point of the steady-state series is the steady state at
// its fuel flow, to the project's iteration accuracy (1e-5).
TEST(ZolrunOutputs, EveryPointIsPrintedWrittenAndStoredAlike) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  TempDir dir;
  const struct {
    const char* Case;
    const char* Table; // the case table's name in the database
    const char* First; // the first column
    size_t Points;     // 4 points; 0 to 5 s every 0.2 s
    bool CheckSteadyStates;
  } cases[] = {
      {"Part power", "T12_PARTPOWER", "point", 4, true},
      {"Fuel step", "T13_FUELSTEP", "time [s]", 26, false},
  };
  const std::string db = dir.File("runs.fdb");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const std::string csv = dir.File("points.csv");
    const TRun r = Zolrun(dir, {Sample, "--case", c.Case, "--db", db, "--csv", csv});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto rows = CsvRows(csv);
    ASSERT_EQ(rows.size(), 1 + c.Points) << ReadFileBytes(csv);
    EXPECT_EQ(rows[0][0], c.First);
    // The printed rows are the CSV's.
    EXPECT_EQ(PrintedRows(r.Out).size(), c.Points) << r.Out;
    const int fn = Column(rows[0], "FN"), wf = Column(rows[0], "WF");
    ASSERT_GE(fn, 0);
    ASSERT_GE(wf, 0);

    std::string output;
    const auto stored = Query(dir, db,
                              std::string("SELECT 'row=' || POINTTIME || '|' || \"FN\" FROM ") +
                                  c.Table + " WHERE POINTTYPE <> 0 ORDER BY ID;\n",
                              "row", output);
    ASSERT_EQ(stored.size(), c.Points) << output;
    for (size_t i = 0; i < c.Points; ++i) {
      const auto& row = rows[i + 1];
      const auto parts = Lines(stored[i], "|");
      ASSERT_EQ(parts.size(), 2u) << stored[i];
      EXPECT_NEAR(std::strtod(parts[0].c_str(), nullptr), std::strtod(row[0].c_str(), nullptr),
                  1e-6)
          << stored[i];
      const double printed = std::strtod(row[static_cast<size_t>(fn)].c_str(), nullptr);
      EXPECT_NEAR(std::strtod(parts[1].c_str(), nullptr), printed, 1e-9 * printed) << stored[i];
      if (!c.CheckSteadyStates) continue;
      const TRun steady = Zolrun(dir, {Sample, "--case", "Steady state", "--set",
                                       "FuelControl.Wf=" + row[static_cast<size_t>(wf)]});
      ASSERT_EQ(steady.Status, 0) << steady.Err;
      EXPECT_NEAR(PrintedValue(steady.Out, "FN"), printed, 1e-5 * printed) << "point " << row[0];
    }
  }
  // One table per case that ran, in the one database.
  std::string output;
  const auto tables =
      Query(dir, db,
            "SELECT 'table=' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
            "RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME STARTING WITH 'T1' ORDER BY 1;\n",
            "table", output);
  EXPECT_EQ(tables, (std::vector<std::string>{"T12_PARTPOWER", "T13_FUELSTEP"})) << output;
}

// A run into a table that earlier runs filled does not read their rows,
// and stores its own after them, each its printed numbers; a run that
// exports the table (--table) reads them all back, the earlier runs' too.
TEST(ZolrunOutputs, ARunIntoAFilledTableAddsItsRowsAndAnExportReadsThemAll) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  TempDir dir;
  const std::string db = dir.File("runs.fdb"), csv = dir.File("points.csv");
  auto stored = [&] {
    std::string output;
    return Query(dir, db,
                 "SELECT 'row=' || POINTTYPE || '|' || COALESCE(\"FN\", 0) FROM T12_PARTPOWER "
                 "ORDER BY ID;\n",
                 "row", output);
  };
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const TRun r = Zolrun(dir, {Sample, "--case", "Part power", "--db", db, "--csv", csv});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto rows = stored();
    // The run's own rows are the last: its design point and its four points.
    ASSERT_EQ(rows.size() % 5, 0u);
    ASSERT_GE(rows.size(), 5u * static_cast<size_t>(run));
    const auto printed = CsvRows(csv);
    ASSERT_EQ(printed.size(), 5u);
    const int fn = Column(printed[0], "FN");
    ASSERT_GE(fn, 0);
    for (size_t i = 1; i < printed.size(); ++i) {
      const auto parts = Lines(rows[rows.size() - 5 + i], "|");
      ASSERT_EQ(parts.size(), 2u);
      const double value = std::strtod(printed[i][static_cast<size_t>(fn)].c_str(), nullptr);
      EXPECT_NEAR(std::strtod(parts[1].c_str(), nullptr), value, 1e-9 * value) << i;
    }
  }
  const size_t before = stored().size();
  const std::string table = dir.File("table.csv");
  const TRun r = Zolrun(dir, {Sample, "--case", "Part power", "--db", db, "--table", table});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(CsvRows(table).size(), 1 + before + 5) << ReadFileBytes(table);
}

// The output table's export: a CSV and an XLSX that a reader opens, each
// with a header row and one row per point of the case table (the design
// point the run starts from and the series' four), every stored output a
// column, not only the host interface's.
TEST(ZolrunOutputs, TheTableIsTheOutputTableViewsExport) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  TempDir dir;
  const std::string csv = dir.File("table.csv"), xlsx = dir.File("table.xlsx");
  // The case tables go into a database of the temporary folder, removed
  // when zolrun ends.
  fs::create_directories(dir.File("tmp"));
  for (const std::string& file : {csv, xlsx}) {
    const ProgramRun r =
        RunProgram("TMPDIR=" + ShellWord(dir.File("tmp")) + " " + ShellWord(ZolrunExe()) + " " +
                   ShellWord(Sample) + " --case 'Part power' --table " + ShellWord(file));
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
  }
  const auto rows = CsvRows(csv);
  ASSERT_EQ(rows.size(), 1u + 5u) << ReadFileBytes(csv);
  // Outputs the host interface does not print are there too.
  for (const char* name : {"FN", "WF", "Wf_cc", "FARstoich_cc"})
    EXPECT_GE(Column(rows[0], name), 0) << name << "\n" << ReadFileBytes(csv);
  // The workbook: the same rows, the same outputs among its columns.
  std::string output;
  const auto book = WorkbookColumns(dir, xlsx, output);
  ASSERT_TRUE(book.count("FN")) << output;
  EXPECT_EQ(book.at("FN").size(), rows.size() - 1) << output;
  for (const char* name : {"WF", "Wf_cc", "FARstoich_cc"})
    EXPECT_TRUE(book.count(name)) << name << "\n" << output;
}

// Python: pixels(path), the width, height and rows of (R, G, B) of a PNG
// file (8-bit RGB or RGBA, as the graphs are written).
const char* const PngPixels =
    "import sys, zlib, struct\n"
    "def pixels(path):\n"
    "    d = open(path, 'rb').read()\n"
    "    assert d[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
    "    pos, idat = 8, b''\n"
    "    while pos < len(d):\n"
    "        n, = struct.unpack('>I', d[pos:pos + 4]); t = d[pos + 4:pos + 8]\n"
    "        c = d[pos + 8:pos + 8 + n]; pos += 12 + n\n"
    "        if t == b'IHDR': w, h, depth, kind = struct.unpack('>IIBB', c[:10])\n"
    "        elif t == b'IDAT': idat += c\n"
    "    raw = zlib.decompress(idat); bpp = 3 if kind == 2 else 4\n"
    "    stride = w * bpp; prev = bytearray(stride); i = 0; rows = []\n"
    "    for y in range(h):\n"
    "        f = raw[i]; i += 1; line = bytearray(raw[i:i + stride]); i += stride\n"
    "        for x in range(stride):\n"
    "            a = line[x - bpp] if x >= bpp else 0; b = prev[x]\n"
    "            c = prev[x - bpp] if x >= bpp else 0\n"
    "            if f == 1: line[x] = (line[x] + a) & 255\n"
    "            elif f == 2: line[x] = (line[x] + b) & 255\n"
    "            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255\n"
    "            elif f == 4:\n"
    "                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
    "                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc "
    "else c)) & 255\n"
    "        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])\n"
    "        prev = line\n"
    "    return w, h, rows\n";

// --graph xy:X,Y FILE: the XY graph of the case table as PNG, PDF or EMF by
// the extension. The PNG, decoded, shows the curve in its pen's colour (a
// blue line across the plot); the PDF is one page; the EMF starts with its
// header record. A table of one point shows that point, marked. A column
// the table does not have is refused with those it has as soon as the
// design point gave the outputs, before a series or transient prints a
// row; a kind zolrun does not draw is a wrong command line.
TEST(ZolrunOutputs, AnXYGraphOfTheCaseTableGoesToPngPdfOrEmf) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  TempDir dir;
  const std::string png = dir.File("fn.png"), pdf = dir.File("fn.pdf"), emf = dir.File("fn.emf");
  const TRun r = Zolrun(dir, {Sample, "--case", "Part power", "--graph", "xy:WF,FN", png, "--graph",
                              "xy:WF,FN", pdf, "--graph", "xy:WF,FN,N1", emf});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string script = dir.File("png.py");
  WriteFileBytes(script, std::string(PngPixels) +
                             "w, h, rows = pixels(sys.argv[1])\n"
                             "blue = sum(1 for r in rows for (R, G, B) in r if B > 150 and R < 80 "
                             "and G < 80)\n"
                             "print('width=%d' % w)\n"
                             "print('blue=%d' % blue)\n");
  // The blue pixels of a PNG.
  auto blue = [&](const std::string& File) {
    const ProgramRun run = RunProgram("python3 " + ShellWord(script) + " " + ShellWord(File));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("width=800\n"), std::string::npos) << run.Output;
    const size_t at = run.Output.find("blue=");
    return at == std::string::npos ? -1L : std::strtol(run.Output.c_str() + at + 5, nullptr, 10);
  };
  EXPECT_GT(blue(png), 300);
  ExpectPdfAndEmf(pdf, emf);

  // The design point alone: one point, marked in the curve's colour.
  const std::string one = dir.File("one.png");
  const TRun point = Zolrun(dir, {Sample, "--design", "--graph", "xy:WF,FN", one});
  ASSERT_EQ(point.Status, 0) << point.Err;
  EXPECT_GT(blue(one), 5);

  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Start; // of zolrun's line
  } refused[] = {
      {{Sample, "--case", "Part power", "--graph", "xy:WF,FNX", png},
       1,
       "zolrun: --graph: the case table has no column 'FNX' (its columns: 'ID', "},
      {{Sample, "--case", "Fuel step", "--graph", "xy:WF,FN", png, "--graph", "xy:time,FN", pdf},
       1,
       "zolrun: --graph: the case table has no column 'time' (its columns: 'ID', "},
      {{Sample, "--case", "Fuel step", "--transient", "0", "0.5", "1", "--graph", "xy:WF,FNX", png},
       1,
       "zolrun: --graph: the case table has no column 'FNX' (its columns: 'ID', "},
      {{Sample, "--design", "--graph", "xy:WFX,FN", png},
       1,
       "zolrun: --graph: the case table has no column 'WFX' (its columns: 'ID', "},
      {{Sample, "--graph", "contour", png},
       2,
       "zolrun: --graph contour is no graph kind (xy:X,Y[,Y2...], map:COMPONENT, envelope and "
       "schedule:COMPONENT are)"},
      {{Sample, "--graph", "xy:WF,FN", dir.File("fn.gif")},
       2,
       "zolrun: --graph needs a file name ending in .png, .pdf or .emf"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Args[2]);
    const TRun bad = Zolrun(dir, c.Args);
    EXPECT_EQ(bad.Status, c.Status) << bad.Err;
    EXPECT_NE(bad.Err.find(c.Start), std::string::npos) << bad.Err;
    // Refused before a row of the run is printed.
    EXPECT_EQ(bad.Out, "") << bad.Out;
  }
}

// --graph map:COMPONENT FILE: the component's map with the run's operating
// points. The compressor map of "Part power", decoded, holds the operating
// line in the points' colour (blue, as the map's efficiency contours), which
// the same map after the design point alone lacks: it starts at the design
// point's marker (grey) and runs to lower corrected flow and pressure ratio
// (left and down), and no line of the map itself is lost under it. The PDF
// and EMF are written too. A component without a map is refused with those
// that have one, before anything runs.
TEST(ZolrunOutputs, AMapGraphShowsTheRunsOperatingPoints) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  TempDir dir;
  const std::string png = dir.File("map.png"), design = dir.File("design.png");
  const std::string pdf = dir.File("map.pdf"), emf = dir.File("map.emf");
  const TRun r = Zolrun(dir, {Sample, "--case", "Part power", "--graph", "map:Compressor", png,
                              "--graph", "map:Compressor", pdf, "--graph", "map:Compressor", emf});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err.find("not found in table"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("window is still open"), std::string::npos) << r.Err;
  const TRun d = Zolrun(
      dir, {Sample, "--case", "Part power", "--design", "--graph", "map:Compressor", design});
  ASSERT_EQ(d.Status, 0) << d.Err;
  const std::string script = dir.File("map.py");
  WriteFileBytes(script,
                 std::string(PngPixels) +
                     "w, h, a = pixels(sys.argv[1]); w2, h2, b = pixels(sys.argv[2])\n"
                     "assert (w, h) == (w2, h2)\n"
                     "blue = lambda p: p == (0, 0, 255)\n"
                     "cells = [(x, y) for y in range(h) for x in range(w)]\n"
                     "line = [(x, y) for (x, y) in cells if blue(a[y][x]) and not blue(b[y][x])]\n"
                     "lost = [(x, y) for (x, y) in cells if blue(b[y][x]) and not blue(a[y][x])]\n"
                     "grey = [(x, y) for (x, y) in cells if a[y][x] == (128, 128, 128)]\n"
                     "mx = sum(x for x, y in grey) / len(grey); my = sum(y for x, y in grey) / "
                     "len(grey)\n"
                     "print('width=%d' % w)\n"
                     "print('line=%d' % len(line))\n"
                     "print('lost=%d' % len(lost))\n"
                     "print('atmarker=%d' % sum(1 for x, y in line if abs(x - mx) <= 3 and "
                     "abs(y - my) <= 3))\n"
                     "print('beyond=%d' % sum(1 for x, y in line if x > mx + 3 or y < my - 3))\n"
                     "print('span=%d,%d' % (mx - min(x for x, y in line), max(y for x, y in "
                     "line) - my))\n");
  const ProgramRun run =
      RunProgram("python3 " + ShellWord(script) + " " + ShellWord(png) + " " + ShellWord(design));
  ASSERT_EQ(run.Status, 0) << run.Output;
  auto value = [&](const std::string& Key) {
    const size_t at = run.Output.find(Key + "=");
    return at == std::string::npos
               ? -1L
               : std::strtol(run.Output.c_str() + at + Key.size() + 1, nullptr, 10);
  };
  EXPECT_EQ(value("width"), 1000) << run.Output;
  EXPECT_GT(value("line"), 100) << run.Output;
  EXPECT_EQ(value("lost"), 0) << run.Output;
  EXPECT_GT(value("atmarker"), 0) << run.Output;
  EXPECT_EQ(value("beyond"), 0) << run.Output;
  // From the design point (66.83 kg/s, 13.5) down to the series' last point
  // (about 57 kg/s, 10.8): more than a tenth of the plot each way.
  const std::string span = run.Output.substr(run.Output.find("span=") + 5);
  EXPECT_GT(std::strtol(span.c_str(), nullptr, 10), 50) << run.Output;
  EXPECT_GT(std::strtol(span.c_str() + span.find(',') + 1, nullptr, 10), 30) << run.Output;
  ExpectPdfAndEmf(pdf, emf);

  const struct {
    std::string Kind;
    int Status;
    std::string Line;
  } refused[] = {
      {"map:Nozzle", 1,
       "zolrun: --graph map: the project has no component 'Nozzle' with a map (components with "
       "maps: 'Compressor', 'Turbine')\n"},
      {"map:Nope", 1,
       "zolrun: --graph map: the project has no component 'Nope' with a map (components with "
       "maps: 'Compressor', 'Turbine')\n"},
      {"map:", 2, "zolrun: --graph map: needs the name of a component with a map\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Kind);
    const TRun bad = Zolrun(dir, {Sample, "--case", "Part power", "--graph", c.Kind, png});
    EXPECT_EQ(bad.Status, c.Status) << bad.Err;
    EXPECT_NE(bad.Err.find(c.Line), std::string::npos) << bad.Err;
    // Refused before the run: no point printed.
    EXPECT_EQ(bad.Out.find("FN"), std::string::npos) << bad.Out;
  }
  // A control whose map is read from a file writes no map coordinates of
  // the run's points: its map could not show them, so it is refused, naming
  // the components whose maps can. (The envelope project's schedule control
  // is given a map file.)
  std::string project = ReadFileBytes(EnvelopeProject);
  const size_t lapse = project.find("<TZOLcomp ID=\"ThrustLapse\"");
  ASSERT_NE(lapse, std::string::npos);
  const std::string field = "<INumFld ID=\"CtrlMapControlFrame.";
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"MapFileRadioBtnFld\" ClassName=\"TRadioBtnFld\"><Value>False",
            "MapFileRadioBtnFld\" ClassName=\"TRadioBtnFld\"><Value>True"},
           {"MapLocalRadioBtnFld\" ClassName=\"TRadioBtnFld\"><Value>True",
            "MapLocalRadioBtnFld\" ClassName=\"TRadioBtnFld\"><Value>False"},
           {"MapFileNameFld\" ClassName=\"TStringFld\"><Value/>",
            "MapFileNameFld\" ClassName=\"TStringFld\"><Value>lapse.map</Value>"}}) {
    const size_t at = project.find(field + from, lapse);
    ASSERT_NE(at, std::string::npos) << from;
    project.replace(at, field.size() + from.size(), field + to);
  }
  const std::string mapped = dir.File("LapseMap.mxl");
  WriteFileBytes(mapped, project);
  const TRun control = Zolrun(dir, {mapped, "--graph", "map:ThrustLapse", png});
  EXPECT_EQ(control.Status, 1) << control.Err;
  EXPECT_NE(control.Err.find("zolrun: --graph map: the component 'ThrustLapse' has no map "
                             "operating-curve output to put the run's points on its map "
                             "(components that have: 'Compressor', 'Turbine')\n"),
            std::string::npos)
      << control.Err;
  EXPECT_EQ(control.Out.find("FN"), std::string::npos) << control.Out;
}

// --graph envelope FILE and --graph schedule:COMPONENT FILE: the graphs of
// the model's own tables. The envelope of "Envelope", decoded, holds the
// nine points as discs in the points' colour (maroon) on a grid of three
// speeds by three altitudes, evenly spaced as the points' Mach numbers
// (0, 0.2, 0.4) and altitudes (0, 1000, 2000 m) are; the schedule's graph
// holds its line in the pen's colour (blue), falling from left to right as
// the table does. A governor's schedules stack their plot areas, each with
// its curves in the pens' colours: the gas generator governor's N-demand
// (one curve), Wf/Pb reference, maximum and minimum, and three gains; the
// power turbine governor's reference and three gains. A case that is no
// envelope case, and a component without a schedule, are refused before
// anything runs, naming what is needed and the controls that have one.
TEST(ZolrunOutputs, TheEnvelopeAndScheduleGraphsDrawTheModelsTables) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  TempDir dir;
  const std::string envelope = dir.File("envelope.png"), schedule = dir.File("schedule.png");
  const std::string pdf = dir.File("envelope.pdf"), emf = dir.File("schedule.emf");
  const TRun r =
      Zolrun(dir, {EnvelopeProject, "--case", "Envelope", "--graph", "envelope", envelope,
                   "--graph", "envelope", pdf, "--graph", "schedule:ThrustLapse", schedule,
                   "--graph", "schedule:ThrustLapse", emf});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(PrintedRows(r.Out).size(), 9u) << r.Out;
  // The case's host interface is switched off (so that the scheduler's
  // tables run), which zolrun says.
  EXPECT_NE(r.Err.find("zolrun: the host interface is switched off in the case 'Envelope': its "
                       "outputs print \"-\""),
            std::string::npos)
      << r.Err;
  const std::string script = dir.File("graphs.py");
  WriteFileBytes(
      script,
      std::string(PngPixels) +
          "w, h, a = pixels(sys.argv[1])\n"
          "on = lambda x, y: 0 <= x < w and 0 <= y < h and a[y][x] == (128, 0, 0)\n"
          // A disc's inside: its colour all round; a label's strokes are thinner.
          "core = [(x, y) for y in range(h) for x in range(w) if all(on(x + i, y + j) for i in "
          "range(-2, 3) for j in range(-2, 3))]\n"
          "discs = []\n"
          "for x, y in core:\n"
          "    near = [d for d in discs if abs(d[0] - x) <= 8 and abs(d[1] - y) <= 8]\n"
          "    if not near: discs.append([x, y])\n"
          "def levels(v):\n"
          "    out = []\n"
          "    for c in sorted(v):\n"
          "        if not out or c - out[-1] > 8: out.append(c)\n"
          "    return out\n"
          "xs = levels(d[0] for d in discs); ys = levels(d[1] for d in discs)\n"
          "print('discs=%d' % len(discs))\n"
          "print('speeds=%d altitudes=%d' % (len(xs), len(ys)))\n"
          "even = lambda l: len(l) == 3 and abs((l[1] - l[0]) - (l[2] - l[1])) <= 3\n"
          "print('even=%d' % (even(xs) and even(ys)))\n"
          "w, h, b = pixels(sys.argv[2])\n"
          "blue = [(x, y) for y in range(h) for x in range(w) if b[y][x] == (0, 0, 255)]\n"
          "left = [y for x, y in blue if x < w / 3]; right = [y for x, y in blue if x > 2 * w / "
          "3]\n"
          "print('blue=%d' % len(blue))\n"
          "print('falls=%d' % (bool(left) and bool(right) and sum(left) / len(left) + 50 < "
          "sum(right) / len(right)))\n");
  const ProgramRun run = RunProgram("python3 " + ShellWord(script) + " " + ShellWord(envelope) +
                                    " " + ShellWord(schedule));
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("discs=9\n"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("speeds=3 altitudes=3\n"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("even=1\n"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("falls=1\n"), std::string::npos) << run.Output;
  const size_t at = run.Output.find("blue=");
  ASSERT_NE(at, std::string::npos) << run.Output;
  EXPECT_GT(std::strtol(run.Output.c_str() + at + 5, nullptr, 10), 300) << run.Output;
  ExpectPdfAndEmf(pdf, emf);

  // The plot areas top to bottom (the rows of the grid's grey) and the
  // pens with a line in each: B(lue) 1, M(aroon) 2, G(reen) 3.
  WriteFileBytes(script,
                 std::string(PngPixels) +
                     "w, h, a = pixels(sys.argv[1])\n"
                     "rows = [y for y in range(h) if any(a[y][x] == (192, 192, 192) for x in "
                     "range(w // 2, w - 40))]\n"
                     "areas = []\n"
                     "for y in rows:\n"
                     "    if areas and y - areas[-1][1] <= 3: areas[-1][1] = y\n"
                     "    else: areas.append([y, y])\n"
                     "pens = (('B', (0, 0, 255)), ('M', (128, 0, 0)), ('G', (0, 128, 0)))\n"
                     "print('areas=' + ','.join(''.join(k for k, c in pens if sum(a[y][x] == c "
                     "for y in range(t, b + 1) for x in range(w)) > 100) for t, b in areas))\n");
  const struct {
    std::vector<std::string> Args;
    std::string Areas;
  } governors[] = {
      {{Examples + "/turbojet_governed.mxl", "--graph", "schedule:Governor"}, "areas=B,BMG,BMG\n"},
      {{PTGovernedProject, "--case", "Design", "--graph", "schedule:FuelControl"}, "areas=B,BMG\n"},
  };
  for (const auto& g : governors) {
    SCOPED_TRACE(g.Args[0]);
    const std::string file = dir.File("governor.png");
    std::vector<std::string> args = g.Args;
    args.push_back(file);
    const TRun gr = Zolrun(dir, args);
    ASSERT_EQ(gr.Status, 0) << gr.Err;
    const ProgramRun areas = RunProgram("python3 " + ShellWord(script) + " " + ShellWord(file));
    ASSERT_EQ(areas.Status, 0) << areas.Output;
    EXPECT_EQ(areas.Output, g.Areas);
  }

  const std::string needs = "zolrun: --graph envelope needs an envelope case (a St.St. Series "
                            "case with an operating envelope scheduler): ";
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string Line;
  } refused[] = {
      {{EnvelopeProject, "--case", "Steady state", "--graph", "envelope", envelope},
       1,
       needs + "the case 'Steady state' is a Steady-State case\n"},
      {{Sample, "--case", "Part power", "--graph", "envelope", envelope},
       1,
       needs + "the case 'Part power' has no operating envelope scheduler\n"},
      {{EnvelopeProject, "--case", "Envelope", "--graph", "schedule:Compressor", schedule},
       1,
       "zolrun: --graph schedule: the project has no component 'Compressor' with a schedule "
       "(components with schedules: 'ThrustLapse')\n"},
      {{Sample, "--graph", "schedule:FuelControl", schedule},
       1,
       "zolrun: --graph schedule: the project has no component 'FuelControl' with a schedule "
       "(no component has one)\n"},
      {{Examples + "/turbojet_governed.mxl", "--graph", "schedule:Compressor", schedule},
       1,
       "zolrun: --graph schedule: the project has no component 'Compressor' with a schedule "
       "(components with schedules: 'Overspeed', 'Governor')\n"},
      {{PTGovernedProject, "--graph", "schedule:PT", schedule},
       1,
       "zolrun: --graph schedule: the project has no component 'PT' with a schedule "
       "(components with schedules: 'PSFC', 'FuelControl')\n"},
      {{Sample, "--graph", "schedule:", schedule},
       2,
       "zolrun: --graph schedule: needs the name of a control with a schedule\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Line);
    const TRun bad = Zolrun(dir, c.Args);
    EXPECT_EQ(bad.Status, c.Status) << bad.Err;
    EXPECT_NE(bad.Err.find(c.Line), std::string::npos) << bad.Err;
    // Refused before the run: no point printed.
    EXPECT_EQ(bad.Out.find("FN"), std::string::npos) << bad.Out;
  }
}

// The report of the last converged point, as the application writes it:
// after the design point it holds the design point's thrust.
// The libraries that drawing, the output database, workbooks, metafiles,
// pictures and the cipher need are opened when those are first used: a run
// that only calculates loads none of them, and one that writes a database
// and a picture loads just those (the loader's own record of its files tells).
TEST(ZolrunOutputs, ARunLoadsOnlyTheLibrariesItUses) {
  TempDir dir;
  const std::vector<std::string> optional = {ZOL_CAIRO_SONAME,  ZOL_JPEG_SONAME,
                                             ZOL_CRYPTO_SONAME, ZOL_FBCLIENT_SONAME,
                                             ZOL_UEMF_SONAME,   ZOL_XLSXWRITER_SONAME};
  auto loaded = [&](const std::string& Name, const std::string& Args) {
    const std::string log = dir.File(Name);
    const ProgramRun r = RunProgram("LD_DEBUG=files LD_DEBUG_OUTPUT=" + ShellWord(log) + " " +
                                    ShellWord(ZolrunExe()) + " " + ShellWord(Sample) + " " + Args);
    EXPECT_EQ(r.Status, 0) << r.Output;
    std::string files;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      if (e.path().filename().string().rfind(Name + ".", 0) == 0)
        files += ReadFileBytes(e.path().string());
    std::vector<std::string> names;
    for (const std::string& soname : optional)
      if (!soname.empty() && files.find("file=" + soname) != std::string::npos)
        names.push_back(soname);
    return names;
  };
  EXPECT_EQ(loaded("plain", ""), std::vector<std::string>{});
  EXPECT_EQ(loaded("stored", "--case 'Part power' --db " + ShellWord(dir.File("runs.fdb")) +
                                 " --graph xy:WF,FN " + ShellWord(dir.File("fn.png"))),
            (std::vector<std::string>{ZOL_CAIRO_SONAME, ZOL_FBCLIENT_SONAME}));
}

TEST(ZolrunOutputs, TheReportHoldsTheLastPoint) {
  TempDir dir;
  const struct {
    std::vector<std::string> Args;
  } runs[] = {
      {{Sample, "--design"}},
      {{Sample, "--case", "Part power"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.Args.back());
    std::vector<std::string> args = run.Args;
    args.insert(args.end(), {"--report", dir.File("point.txt")});
    const TRun r = Zolrun(dir, args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string report = ReadFileBytes(dir.File("point.txt"));
    EXPECT_NE(report.find("OPERATING POINT OUTPUT"), std::string::npos) << report;
    // "FN            =         52.124 [kN]": three decimals.
    double fn = std::nan("");
    for (const std::string& line : Lines(report)) {
      const auto w = Words(line);
      if (w.size() >= 4 && w[0] == "FN" && w[1] == "=" && w[3] == "[kN]")
        fn = std::strtod(w[2].c_str(), nullptr);
    }
    EXPECT_NEAR(fn, PrintedValue(r.Out, "FN"), 5e-4) << report;
    // Named after the project, also when a copy of it focused the case.
    EXPECT_NE(Lines(report)[0].find("turbojet.mxl"), std::string::npos) << Lines(report)[0];
  }
}

// A station value that was not calculated (the static values of a station
// that has none: the turbojet's stations before its nozzle) is not there in
// any output: empty in the CSV of the printed rows and in the table export
// (CSV and XLSX), NULL in the case table, "*********" in the report as a
// value not output; never a 0 that reads as a figure. The same values where
// the model calculates them (the nozzle's exit, station 9) are numbers
// everywhere.
TEST(ZolrunOutputs, AValueNotCalculatedIsNotThereInAnyOutput) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  TempDir dir;
  // The sample, its host interface printing Ts2 and Ts9 in place of W1 and OPR.
  std::string xml = ReadFileBytes(Sample);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{";TRUE;W1;", ";TRUE;Ts2;"},
                                 {";TRUE;OPR;", ";TRUE;Ts9;"}})
    for (size_t at; (at = xml.find(from)) != std::string::npos;)
      xml.replace(at, from.size(), to);
  fs::copy(Examples + "/maps", dir.File("maps"), fs::copy_options::recursive);
  const std::string project = dir.File("stations.mxl");
  WriteFileBytes(project, xml);

  const std::string db = dir.File("stations.fdb"), csv = dir.File("printed.csv"),
                    table = dir.File("table.csv"), xlsx = dir.File("table.xlsx"),
                    report = dir.File("report.txt");
  const TRun r = Zolrun(dir, {project, "--case", "Part power", "--db", db, "--csv", csv, "--table",
                              table, "--report", report});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const TRun x = Zolrun(dir, {project, "--case", "Part power", "--table", xlsx});
  ASSERT_EQ(x.Status, 0) << x.Err;

  const struct {
    const char* Name;
    bool Calculated;
  } values[] = {
      {"Ts1", false}, {"Ps1", false}, {"Ts2", false}, {"Ps2", false},  {"Rho2", false},
      {"Mu2", false}, {"M2", false},  {"V2", false},  {"A2", false},   {"Mach1", false},
      {"V1", false},  {"A1", false},  {"Ts3", false}, {"Rho3", false}, {"Tt2", true},
      {"Ts9", true},  {"Ps9", true},  {"V9", true},   {"A9", true},    {"M9", true},
  };
  // The table export: every row's cell empty, or a number.
  const auto rows = CsvRows(table);
  ASSERT_EQ(rows.size(), 1u + 5u) << ReadFileBytes(table);
  // The workbook, its cells by column caption, a cell without a value empty.
  std::string bookOutput;
  auto workbook = WorkbookColumns(dir, xlsx, bookOutput);
  ASSERT_FALSE(workbook.empty()) << bookOutput;
  // The report: the station tables' cells by station and caption, and the
  // inlet's own cells (its section comes first).
  const std::string text = ReadFileBytes(report);
  std::map<std::string, std::string> stationCells, inletCells;
  std::vector<std::string> captions;
  bool inlet = false;
  for (const std::string& line : Lines(text)) {
    const auto w = Words(line);
    if (!w.empty() && w[0] == "Station") {
      // (The second table's captions run into each other.)
      if (line.find("Wc[") != std::string::npos)
        captions = {"W", "Tt", "Ts", "Pt", "Ps", "Wc"};
      else
        captions = {"H", "Cp", "S", "FAR", "Mach", "V", "A"};
      continue;
    }
    if (line.find("Component: Inlet") != std::string::npos) inlet = true;
    if (line.find("Component: Compressor") != std::string::npos) inlet = false;
    if (inlet) {
      for (size_t i = 0; i + 2 < w.size(); ++i)
        if (w[i + 1] == "=" && !inletCells.count(w[i])) inletCells[w[i]] = w[i + 2];
      continue;
    }
    if (!captions.empty() && w.size() == captions.size() + 1 && line.rfind(" ", 0) == 0 &&
        w[0] != "-------")
      for (size_t i = 0; i < captions.size(); ++i)
        stationCells[captions[i] + w[0]] = w[i + 1];
  }
  auto isNumber = [](const std::string& Text) {
    char* end = nullptr;
    std::strtod(Text.c_str(), &end);
    return !Text.empty() && end && *end == '\0';
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.Name);
    const int c = Column(rows[0], v.Name);
    ASSERT_GE(c, 0) << "not a column of the table export";
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::string& cell = rows[i][static_cast<size_t>(c)];
      if (v.Calculated)
        EXPECT_TRUE(isNumber(cell) && std::strtod(cell.c_str(), nullptr) != 0) << cell;
      else
        EXPECT_EQ(cell, "") << "table export row " << i;
    }
    ASSERT_TRUE(workbook.count(v.Name)) << bookOutput;
    ASSERT_EQ(workbook[v.Name].size(), rows.size() - 1) << bookOutput;
    for (const std::string& cell : workbook[v.Name])
      EXPECT_EQ(isNumber(cell), v.Calculated) << "workbook cell '" << cell << "'";
    std::string output;
    const auto stored = Query(dir, db,
                              std::string("SELECT 'v=' || COALESCE(CAST(\"") + v.Name +
                                  "\" AS VARCHAR(40)), 'NULL') FROM T12_PARTPOWER ORDER BY ID;\n",
                              "v", output);
    ASSERT_EQ(stored.size(), rows.size() - 1) << output;
    for (const std::string& cell : stored)
      EXPECT_EQ(cell == "NULL", !v.Calculated) << cell;
  }
  // The report, where its station tables and the inlet's section show them.
  for (const auto& [cell, calculated] : std::vector<std::pair<std::string, bool>>{{"Ts1", false},
                                                                                  {"Ps1", false},
                                                                                  {"Ts2", false},
                                                                                  {"Ps2", false},
                                                                                  {"V2", false},
                                                                                  {"A2", false},
                                                                                  {"Tt2", true},
                                                                                  {"Ts9", true},
                                                                                  {"Ps9", true},
                                                                                  {"V9", true},
                                                                                  {"A9", true}}) {
    SCOPED_TRACE("report station table " + cell);
    ASSERT_TRUE(stationCells.count(cell)) << text;
    EXPECT_EQ(stationCells[cell] == "*********", !calculated) << stationCells[cell];
  }
  for (const char* name : {"Tsin", "Psin", "Tsout", "Psout", "Rhoout", "Muout", "Mout", "Vout",
                           "Aout", "Mach1", "V1", "A1"}) {
    SCOPED_TRACE(std::string("report inlet ") + name);
    ASSERT_TRUE(inletCells.count(name)) << text;
    EXPECT_EQ(inletCells[name], "*********");
  }
  EXPECT_TRUE(isNumber(inletCells["Ttout"])) << inletCells["Ttout"];
  // The printed rows: "-" for Ts2, and an empty cell in their CSV.
  const auto printed = PrintedRows(r.Out);
  ASSERT_EQ(printed.size(), 4u) << r.Out;
  const auto csvRows = CsvRows(csv);
  ASSERT_EQ(csvRows.size(), 5u) << ReadFileBytes(csv);
  const int ts2 = Column(csvRows[0], "Ts2"), ts9 = Column(csvRows[0], "Ts9");
  ASSERT_GE(ts2, 0) << ReadFileBytes(csv);
  ASSERT_GE(ts9, 0) << ReadFileBytes(csv);
  for (size_t i = 0; i < printed.size(); ++i) {
    EXPECT_TRUE(std::isnan(PrintedValue(r.Out, "Ts2"))) << r.Out;
    EXPECT_GT(PrintedValue(r.Out, "Ts9"), 500) << r.Out;
    EXPECT_EQ(csvRows[i + 1][static_cast<size_t>(ts2)], "");
    EXPECT_TRUE(isNumber(csvRows[i + 1][static_cast<size_t>(ts9)]));
  }
}

// --list names each sample's cases with their types, each case's host
// inputs, and the outputs of the model with their units, marking those the
// host interface prints.
TEST(ZolrunOutputs, ListNamesCasesInputsAndOutputs) {
  TempDir dir;
  const struct {
    const char* Project;
    std::vector<std::string> Cases;   // "name  type" as listed
    std::string Input;                // a host input line's name and unit
    std::vector<std::string> Printed; // outputs marked "*"
  } samples[] = {
      {"turbojet.mxl",
       {"Design", "Part power", "Fuel step", "Steady state"},
       "FuelControl.Wf  [kg/s]",
       {"FN", "TSFC", "N1"}},
      {"turbojet_governed.mxl", {"Design", "PLA series", "Slam", "Overspeed"}, "", {"FN"}},
      {"turbofan.mxl",
       {"Design", "Part power", "Altitude", "Fuel step", "Steady state"},
       "",
       {"FN"}},
      {"turboprop.mxl", {"Design", "Take-off", "Power series", "Steady state"}, "", {}},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.Project);
    const TRun r = Zolrun(dir, {Examples + "/" + s.Project, "--case", "Design", "--list"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "cases (name, type):");
    // The cases in the project's order, each with a section of inputs.
    std::vector<std::string> listed;
    size_t at = 1;
    for (; at < lines.size() && lines[at].rfind("  ", 0) == 0; ++at)
      listed.push_back(HeaderCells(lines[at])[0]);
    EXPECT_EQ(listed, s.Cases) << r.Out;
    for (const std::string& c : s.Cases)
      EXPECT_NE(r.Out.find("\nhost inputs of '" + c + "' (name, unit, value"), std::string::npos)
          << c << "\n"
          << r.Out;
    if (!s.Input.empty()) {
      EXPECT_NE(r.Out.find("\n  " + s.Input + "  "), std::string::npos);
    }
    // The outputs: every line a name and a unit; the host's marked.
    const size_t outputs = r.Out.find("\noutputs at the design point");
    ASSERT_NE(outputs, std::string::npos) << r.Out;
    std::map<std::string, bool> marked;
    for (const std::string& line : Lines(r.Out.substr(outputs + 1))) {
      if (line.rfind("  ", 0) != 0 && line.rfind("* ", 0) != 0) continue;
      const auto w = Words(line.substr(2));
      ASSERT_FALSE(w.empty());
      marked[w[0]] = line[0] == '*';
    }
    // Marked: what the design case's host interface prints (the flight
    // condition named above its table, and its rows), no other.
    const TRun design = Zolrun(dir, {Examples + "/" + s.Project, "--case", "Design"});
    ASSERT_EQ(design.Status, 0) << design.Err;
    std::map<std::string, bool> printed, markedOnly;
    for (const std::string& line : Lines(design.Out)) {
      if (line.rfind("flight condition: ", 0) == 0) {
        for (const std::string& item : Lines(line.substr(18), ", "))
          printed[Words(item)[0]] = true;
      } else if (const auto w = Words(line); w.size() >= 2 && w[0] != "name") {
        printed[w[0]] = true;
      }
    }
    for (const auto& [name, isMarked] : marked)
      if (isMarked) markedOnly[name] = true;
    EXPECT_EQ(markedOnly, printed) << r.Out;
    for (const std::string& name : s.Printed)
      EXPECT_TRUE(marked[name]) << name;
  }
}

// `cmake --install` into a prefix of its own: the installed zolrun runs the
// sample on its own, and a C host compiles and links against the installed
// header and library with the flags of pkg-config.
TEST(ZolrunOutputs, AnInstallationRunsAndAHostBuildsAgainstIt) {
  if (!HaveProgram("pkg-config")) GTEST_SKIP() << MissingProgram("pkg-config", "pkg-config");
  TempDir dir;
  const std::string prefix = dir.File("prefix");
  ProgramRun run =
      RunProgram("cmake --install " + ShellWord(ZOL_BUILD_DIR) + " --prefix " + ShellWord(prefix));
  ASSERT_EQ(run.Status, 0) << run.Output;
  for (const char* f : {"bin/zolrun", "lib/libzol.so", "include/zolapi.h", "lib/pkgconfig/zol.pc"})
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;

  // Run from elsewhere, the build tree out of reach.
  const TRun r = Zolrun(dir, {Sample, "--design"});
  ASSERT_EQ(r.Status, 0);
  run = RunProgram("cd / && " + ShellWord(prefix + "/bin/zolrun") + " " + ShellWord(Sample) +
                   " --design 2>&1");
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_EQ(run.Output, r.Out);

  const std::string host = dir.File("host.c");
  WriteFileBytes(host, "#include <stdio.h>\n"
                       "#include <zolapi.h>\n"
                       "int main(void) {\n"
                       "  char title[ZOL_PROGRAMINFO_MAXLEN], version[ZOL_PROGRAMINFO_MAXLEN];\n"
                       "  return ProgramInfo(title, version) ? 0 : 1;\n"
                       "}\n");
  run = RunProgram("PKG_CONFIG_PATH=" + ShellWord(prefix + "/lib/pkgconfig") + " cc -std=c99 " +
                   ShellWord(host) + " -o " + ShellWord(dir.File("host")) + " $(PKG_CONFIG_PATH=" +
                   ShellWord(prefix + "/lib/pkgconfig") + " pkg-config --cflags --libs zol)");
  ASSERT_EQ(run.Status, 0) << run.Output;
  // The host finds the installed library through the path pkg-config gave.
  run = RunProgram("readelf -d " + ShellWord(dir.File("host")));
  EXPECT_NE(run.Output.find(prefix + "/lib/pkgconfig/../../lib"), std::string::npos) << run.Output;
}

} // namespace

// A copy of the sample whose turbine takes the compressor's ID and whose
// compressor prints its pressure ratio: both give "PR_c". The run warns
// once, naming the output and both components, and still runs.
TEST(ZolrunOutputs, TwoComponentsGivingOneOutputNameAreBothNamed) {
  TempDir dir;
  std::string project = ReadFileBytes(Sample);
  const auto edit = [&project](const std::string& Component, const std::string& From,
                               const std::string& To) {
    const size_t comp = project.find("<TZOLcomp ID=\"" + Component + "\"");
    ASSERT_NE(comp, std::string::npos) << Component;
    const size_t at = project.find(From, comp);
    ASSERT_NE(at, std::string::npos) << From;
    project.replace(at, From.size(), To);
  };
  edit("Turbine", "<INumFld ID=\"ID\" ClassName=\"TStringFld\"><Value>t</Value>",
       "<INumFld ID=\"ID\" ClassName=\"TStringFld\"><Value>c</Value>");
  edit("Compressor", "<INumFld ID=\"Opr\" ClassName=\"TCheckFld\"><Value>False</Value>",
       "<INumFld ID=\"Opr\" ClassName=\"TCheckFld\"><Value>True</Value>");
  // The host prints the turbine's ratio under its new name.
  for (size_t at; (at = project.find(";PR_t;")) != std::string::npos;)
    project.replace(at, 6, ";PR_c;");
  std::filesystem::copy(Examples + "/maps", dir.File("maps"));
  WriteFileBytes(dir.File("shared.mxl"), project);

  const TRun r = Zolrun(dir, {dir.File("shared.mxl")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string warning =
      "The output name \"PR_c\" is given by component \"Compressor\" and by component "
      "\"Turbine\": only one of their values can be read under that name. Please give the "
      "components different IDs or station numbers.";
  const size_t at = r.Err.find(warning);
  EXPECT_NE(at, std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find(warning, at + 1), std::string::npos) << r.Err; // once
  // The sample itself gives every output name once.
  const TRun plain = Zolrun(dir, {Sample});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_EQ(plain.Err.find("is given by"), std::string::npos) << plain.Err;
}
