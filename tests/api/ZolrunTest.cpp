// zolrun as a user meets it, run as a separate program on the sample
// turbojet and the small host projects: what each invocation prints first and
// its exit status; a host input the selected run would not use refused
// before anything runs; a host-stepped transient printed one row per time
// and the CSV file holding every printed row; and the sample's thrust at one
// fuel flow, the same whatever series of points led there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";
const std::string HostTables =
    std::string(ZOL_TEST_DATA_DIR) + "/../api/data/HostInterfaceTables.mxl";

// The text between the first From after At and the next To.
std::string Between(const std::string& Text, size_t At, const std::string& From,
                    const std::string& To) {
  const size_t a = Text.find(From, At);
  if (a == std::string::npos) return std::string();
  const size_t b = Text.find(To, a + From.size());
  return b == std::string::npos ? std::string() : Text.substr(a + From.size(), b - a - From.size());
}

// A changed copy of the sample in Dir, beside a copy of its maps.
std::string SampleCopy(const TempDir& Dir, const std::string& Name, const std::string& Xml) {
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir.File("maps"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
  WriteFileBytes(Dir.File(Name), Xml);
  return Dir.File(Name);
}

const char* const FlightCondition = "flight condition: Zp 0 [m], Macha 0 [-], dTsa 0 [K]";

TEST(Zolrun, EachInvocationGivesItsStatusAndFirstLine) {
  TempDir dir;
  const std::string csvInMissingFolder = dir.File("no-such-folder/table.csv");
  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string FirstLine; // of stdout on success, of stderr on failure
  } cases[] = {
      {{"--help"},
       0,
       "usage: zolrun PROJECT [--case ID] [--design | --steady | --run | "
       "--transient T1 DT TMAX]"},
      {{}, 2, "zolrun: no project given"},
      {{Sample, "--csv"}, 2, "zolrun: --csv needs the name of the CSV file"},
      // One table a run: the second would silently replace the first.
      {{Sample, "--table", dir.File("a.csv"), "--table", dir.File("b.xlsx")},
       2,
       "zolrun: --table may be given once, not again ('" + dir.File("b.xlsx") + "')"},
      {{Sample}, 0, FlightCondition},
      {{Sample, "--case", "Fuel step", "--transient", "0", "0.02", "0.04"}, 0, FlightCondition},
      // The off-design point takes the fuel flow from the host.
      {{Sample, "--case", "Steady state", "--set", "FuelControl.Wf=1.1"}, 0, FlightCondition},
      {{Sample, "--case", "Steady state", "--steady", "--set", "FuelControl.Wf=1.1"},
       0,
       FlightCondition},
      // A series takes it from its point table, whatever kind of run.
      {{Sample, "--case", "Part power", "--set", "FuelControl.Wf=1.1"},
       1,
       "zolrun: --set FuelControl.Wf would not be used: the St.St. Series case 'Part power' "
       "takes it from its point table"},
      {{Sample, "--case", "Part power", "--steady", "--set", "FuelControl.Wf=1.1"},
       1,
       "zolrun: --set FuelControl.Wf would not be used: the St.St. Series case 'Part power' "
       "takes it from its point table"},
      {{Sample, "--case", "Fuel step", "--transient", "0", "0.02", "0.1", "--set",
        "FuelControl.Wf=1.1"},
       1,
       "zolrun: --set FuelControl.Wf would not be used: the Transient case 'Fuel step' takes it "
       "from its point table"},
      // The design case has no such input; an inactive row drives nothing.
      {{Sample, "--set", "FuelControl.Wf=1.1"},
       1,
       "zolrun: the project has no host input 'FuelControl.Wf' (it has none active)"},
      {{HostTables, "--set", "Host.Other=1", "--design"},
       1,
       "zolrun: --set Host.Other would not be used: the input is not active in the case 'DP'"},
      {{Sample, "--csv", csvInMissingFolder},
       1,
       "zolrun: cannot write " + csvInMissingFolder + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const auto& a : c.Args)
      args += " " + a;
    SCOPED_TRACE(args);
    const TRun r = Zolrun(dir, c.Args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    const auto lines = Lines(c.Status == 0 ? r.Out : r.Err);
    ASSERT_FALSE(lines.empty()) << r.Out << r.Err;
    EXPECT_EQ(lines[0], c.FirstLine);
    // A refused input is refused before anything runs: nothing is printed.
    if (c.Status != 0 && args.find("--set") != std::string::npos) {
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(lines.size(), 1u) << r.Err;
    }
  }
}

TEST(Zolrun, ATransientPrintsOneRowPerTimeAndTheCsvHoldsEveryPrintedRow) {
  TempDir dir;
  const std::string csv = dir.File("fuel step.csv");
  const TRun r =
      Zolrun(dir, {Sample, "--case", "Fuel step", "--transient", "0", "0.02", "0.1", "--csv", csv});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto printed = Lines(r.Out);
  ASSERT_EQ(printed.size(), 2u + 6u) << r.Out;
  EXPECT_EQ(printed[0], FlightCondition);
  const auto header = Words(printed[1]);
  ASSERT_GE(header.size(), 4u);
  EXPECT_EQ(header[0] + " " + header[1], "time [s]");
  EXPECT_EQ(header[2] + " " + header[3], "FN [kN]");

  // The file: the header, then every printed row, field by field.
  const auto rows = Lines(ReadFileBytes(csv), "\r\n");
  ASSERT_EQ(rows.size(), 1u + 6u);
  EXPECT_EQ(rows[0].substr(0, 35), "time [s],FN [kN],TSFC [kg/(N h)],WF");
  size_t wf = 0;
  {
    const auto names = Lines(rows[0], ",");
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == "WF [kg/s]") wf = i;
    ASSERT_NE(wf, 0u) << rows[0];
  }
  const char* const times[] = {"0", "0.02", "0.04", "0.06", "0.08", "0.1"};
  // The flight condition named above the printed table ends every row.
  EXPECT_TRUE(rows[0].ends_with(",Zp [m],Macha [-],dTsa [K]")) << rows[0];
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    const auto fields = Lines(rows[i], ",");
    auto shown = Words(printed[i + 1]);
    shown.insert(shown.end(), {"0", "0", "0"});
    EXPECT_EQ(fields, shown);
    ASSERT_GT(fields.size(), wf);
    EXPECT_EQ(fields[0], times[i - 1]);
    // The point table steps the fuel flow down to 80 % at 0.02 s: the row
    // of each time holds that time's point.
    const double wfdes = 1.244983179;
    EXPECT_NEAR(std::strtod(fields[wf].c_str(), nullptr), i == 1 ? wfdes : 0.8 * wfdes, 1e-6);
  }
}

// An output row whose name the model does not output (here one with a comma
// and quotes) prints "-" and an empty CSV cell, the field quoted as a
// spreadsheet needs it; the run then fails naming it and the outputs there
// are, and so does the list of names.
TEST(Zolrun, AnOutputTheModelDoesNotMakeIsPrintedMissingAndRefused) {
  TempDir dir;
  std::string xml = ReadFileBytes(Sample);
  const size_t design = xml.find("<Case ID=\"Design\"");
  const std::string from = "<Row01>1;TRUE;FN;;;0</Row01>";
  const size_t row = xml.find(from, design);
  ASSERT_NE(row, std::string::npos);
  xml.replace(row, from.size(), "<Row01>1;TRUE;Thrust, &quot;net&quot;;;;0</Row01>");
  const std::string project = SampleCopy(dir, "csv.mxl", xml);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{project, "--csv", dir.File("point.csv")},
        std::vector<std::string>{project, "--case", "Design", "--csv", dir.File("point.csv")},
        std::vector<std::string>{project, "--list"}}) {
    SCOPED_TRACE(args.back());
    std::filesystem::remove(dir.File("point.csv"));
    const TRun r = Zolrun(dir, args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    const auto err = Lines(r.Err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back().rfind("zolrun: the host interface prints 'Thrust, \"net\"', which is not "
                               "an output of the model (its outputs: 'Zp', 'dTsa', 'Macha', ",
                               0),
              0u)
        << r.Err;
    EXPECT_NE(err.back().find(", 'FN', "), std::string::npos) << r.Err;
    if (args.back() == "--list") continue;
    const auto rows = Lines(ReadFileBytes(dir.File("point.csv")), "\r\n");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "name,value,unit,Zp [m],Macha [-],dTsa [K]");
    EXPECT_EQ(rows[1], "\"Thrust, \"\"net\"\"\",,,0,0,0");
    EXPECT_EQ(rows[2].substr(0, 5), "TSFC,");
  }
}

TEST(Zolrun, TheSameFuelFlowGivesTheSameThrustWhateverCameBefore) {
  TempDir dir;
  const std::string xml = ReadFileBytes(Sample);
  // The series' last point: 70 % of the design fuel flow.
  const size_t series = xml.find("<Case ID=\"Part power\"");
  ASSERT_NE(series, std::string::npos);
  const std::string wf = Between(xml, series, "<Row4>4;;", "<");
  ASSERT_FALSE(wf.empty());
  // The same fuel flow reached three ways: down the series, straight from
  // the design point, and by a series that dips below it first.
  std::vector<double> fn;
  TRun r = Zolrun(dir, {Sample, "--case", "Part power"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  fn.push_back(PrintedValue(r.Out, "FN"));
  r = Zolrun(dir, {Sample, "--case", "Steady state", "--set", "FuelControl.Wf=" + wf});
  ASSERT_EQ(r.Status, 0) << r.Err;
  fn.push_back(PrintedValue(r.Out, "FN"));
  std::string dip = xml;
  const std::string rows = Between(dip, series, "<Row2>", "<Row4>");
  ASSERT_FALSE(rows.empty());
  dip.replace(dip.find(rows, series), rows.size(), "2;;0.75</Row2><Row3>3;;0.95</Row3>");
  r = Zolrun(dir, {SampleCopy(dir, "dip.mxl", dip), "--case", "Part power"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  fn.push_back(PrintedValue(r.Out, "FN"));
  EXPECT_NEAR(PrintedValue(r.Out, "WF"), std::strtod(wf.c_str(), nullptr), 1e-9);
  // Within the project's iteration accuracy (1e-5); at 1e-3 the three
  // differed by up to 0.09 %.
  for (double x : fn)
    EXPECT_NEAR(x, fn[0], 1e-5 * fn[0]) << fn[0] << " " << fn[1] << " " << fn[2];
}

} // namespace

// A legacy model file that breaks off is no model for a host: the load
// fails with the reader's message, and nothing is calculated.
TEST(Zolrun, ADamagedLegacyModelFileIsNotLoaded) {
  TempDir dir;
  const std::string file = dir.File("broken.mdl");
  WriteFileBytes(file, std::string("TPF0\x06\x0bZOL 9.0.0.0\x02\x28\x02", 20));
  const TRun r = Zolrun(dir, {file});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cannot complete reading ZOL model"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("zolrun: cannot load the project " + file), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

// What the run would not take is refused before anything runs, with the
// message of the field concerned, and nothing is printed: a text where the
// project stores a number (refused at load, naming field, component and
// text), a host input outside the range of the field it drives (a
// negative inlet flow would otherwise fail the point in the middle of the
// run) and one below what the driven component takes from a host (a
// negative fuel flow failed in the solver after its Jacobian limit).
// --list names the case that a run without --case runs.
TEST(Zolrun, ValuesTheRunWouldNotTakeAreRefusedBeforeItRuns) {
  TempDir dir;
  std::string xml = ReadFileBytes(Sample);
  const std::string eta = "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>0.830<";
  ASSERT_NE(xml.find(eta), std::string::npos);
  xml.replace(xml.find(eta), eta.size(),
              "<INumFld ID=\"ETAdes\" ClassName=\"TNumFld\"><Value>abc<");
  const std::string word = SampleCopy(dir, "word.mxl", xml);
  const std::string inletNozzle = std::string(ZOL_API_DATA_DIR) + "/InletNozzle.mxl";
  const struct {
    std::vector<std::string> Args;
    std::string Said; // a line of stderr starts so
    std::string Last; // stderr's last line
  } cases[] = {
      {{word}, "[Error] The field ", "zolrun: cannot load the project " + word},
      {{inletNozzle, "--set", "Inlet.W=-5", "--design"},
       "[Error] Value of Wdes (=-5",
       "zolrun: --set Inlet.W=-5 is refused"},
      {{Sample, "--case", "Steady state", "--set", "FuelControl.Wf=-0.5"},
       "[Error] Input row 1 (FuelControl.Wf): -0.5 is refused",
       "zolrun: --set FuelControl.Wf=-0.5 is refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const TRun r = Zolrun(dir, c.Args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    const auto lines = Lines(r.Err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.Last) << r.Err;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(c.Said, 0) == 0;
    })) << r.Err;
  }
  const TRun r = Zolrun(dir, {word});
  EXPECT_NE(r.Err.find("of Nr. 3 Component: Compressor holds \"abc\", which is no number: Error "
                       "parsing expression"),
            std::string::npos)
      << r.Err;
  const TRun list = Zolrun(dir, {Sample, "--list"});
  EXPECT_EQ(list.Status, 0) << list.Err;
  EXPECT_NE(list.Out.find("\nruns without --case: 'Design' (focused when the project was saved)\n"),
            std::string::npos)
      << list.Out;
}

// Flight conditions whose ram temperature lies beyond the gas model's data
// (6000 K) have no gas state: the point fails naming the temperature and
// the component, and nothing is printed (Mach 20 gave a gross thrust of
// -6.4e6 kN and exit 0, Mach 50 a ram temperature of 144,363 K). A sound
// flight condition of the same project runs as before.
TEST(Zolrun, AFlightConditionBeyondTheGasDataFailsThePoint) {
  TempDir dir;
  const std::string inletNozzle = std::string(ZOL_API_DATA_DIR) + "/InletNozzle.mxl";
  const struct {
    std::string Mach;
    int Status;
    std::string Said; // a line of stderr starts so; empty: stderr is empty
  } cases[] = {
      {"0.8", 0, ""},
      {"20", 1, "[Error] Temperature of 23340 K is beyond the range of the gas property data"},
      {"50", 1, "[Error] Temperature of 144363 K is beyond the range of the gas property data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mach);
    for (const char* mode : {"--design", "--steady"}) {
      SCOPED_TRACE(mode);
      const TRun r = Zolrun(dir, {inletNozzle, "--set", "AmbientConditions.Mach=" + c.Mach, mode});
      EXPECT_EQ(r.Status, c.Status) << r.Err;
      const auto lines = Lines(r.Err);
      if (c.Status == 0) {
        EXPECT_EQ(r.Err, "");
        EXPECT_NE(r.Out.find("\nFG "), std::string::npos) << r.Out;
        continue;
      }
      EXPECT_EQ(r.Out, "");
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(c.Said, 0) == 0 && l.find("Inlet") != std::string::npos;
      })) << r.Err;
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().rfind("zolrun: ", 0), 0u) << r.Err;
    }
  }
}
