// What an engine cannot do, asked of zolrun: every such run fails, and says
// which component, which quantity and which value; a run at the edge of what
// it can do (a hypersonic inlet and nozzle below the gas data's end) gives
// its numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

const std::string Turbojet = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";
const std::string InletNozzle = std::string(ZOL_API_DATA_DIR) + "/InletNozzle.mxl";

// A copy of the sample turbojet in Dir (beside its maps) with the number
// field ID set to Value.
std::string TurbojetWith(const TempDir& Dir, const std::string& ID, const std::string& Value) {
  std::string xml = ReadFileBytes(Turbojet);
  const std::string head = "<INumFld ID=\"" + ID + "\" ClassName=\"TNumFld\"><Value>";
  const size_t at = xml.find(head);
  EXPECT_NE(at, std::string::npos) << ID;
  if (at == std::string::npos) return Turbojet;
  const size_t from = at + head.size();
  xml.replace(from, xml.find('<', from) - from, Value);
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir.File("maps"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
  const std::string name = Dir.File(ID + "-" + Value + ".mxl");
  WriteFileBytes(name, xml);
  return name;
}

double Printed(const std::string& Out, const std::string& Name) {
  for (const std::string& l : Lines(Out)) {
    const auto w = Words(l);
    if (w.size() >= 2 && w[0] == Name) return std::stod(w[1]);
  }
  ADD_FAILURE() << Name << " not printed in\n" << Out;
  return 0;
}

} // namespace

// Specifications the engine cannot meet and states beyond the gas data: the
// run fails with the component, the quantity and the value asked and
// reached. Each of these once exited 0 with the specification quietly
// replaced (Tt4 2495.57 K for any Texitdes above it; at Mach 5 a fuel flow
// of 0 and a negative thrust) or failed with no reason or an internal one.
TEST(ZolrunLimits, WhatTheEngineCannotDoFailsSayingWhy) {
  TempDir dir;
  const struct {
    std::string ID, Value; // the turbojet's field and its value
    std::vector<std::string> Args;
    std::string Said;      // a line of stderr starts so
    std::string Component; // ... and names it
  } cases[] = {
      {"Texitdes",
       "2500",
       {"--design"},
       "[Error] Design exit temperature (Texitdes) of 2500 K cannot be met: the fuel gives at "
       "most 2495.57 K, at the stoichiometric fuel-air ratio 0.06817",
       "Combustor"},
      {"Texitdes",
       "6000",
       {"--design"},
       "[Error] Design exit temperature (Texitdes) of 6000 K cannot be met: the fuel gives at "
       "most 2495.57 K",
       "Combustor"},
      // The compressor alone passes 1316.67 K (it read 3000 K, clamped).
      {"Machdes",
       "5",
       {"--design"},
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "3395.",
       "Combustor"},
      {"Machdes",
       "20",
       {"--design"},
       "[Error] Temperature of 23340 K is beyond the range of the gas property data",
       "Inlet"},
      {"Mach",
       "20",
       {"--case", "Steady state", "--steady"},
       "[Error] Temperature of 23340 K is beyond the range of the gas property data",
       "Inlet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ID + "=" + c.Value + " " + c.Args.back());
    std::vector<std::string> args = {TurbojetWith(dir, c.ID, c.Value)};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun r = Zolrun(dir, args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    const auto lines = Lines(r.Err);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(c.Said, 0) == 0 && l.find("Component: " + c.Component) != std::string::npos;
    })) << r.Err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("zolrun: ", 0), 0u) << r.Err;
  }
}

// The inlet and nozzle at hypersonic speeds: below the gas data's end the
// nozzle expands to its own temperature. It read exactly 3000 K from Mach
// 7.5 on, with a gross thrust that stood still (37.406, 37.405, 37.403 kN)
// while the ram drag rose, and exit 0.
TEST(ZolrunLimits, AHypersonicNozzleExpandsBelowTheDataEnd) {
  TempDir dir;
  double lastFG = 0;
  for (const char* mach : {"7", "7.5", "8", "9"}) {
    SCOPED_TRACE(mach);
    const TRun r = Zolrun(
        dir, {InletNozzle, "--set", std::string("AmbientConditions.Mach=") + mach, "--design"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const double FG = Printed(r.Out, "FG"), RD = Printed(r.Out, "RD");
    EXPECT_GT(FG, lastFG + 1) << r.Out; // about 2.4 kN a half Mach number
    EXPECT_NEAR(FG / RD, 0.74, 0.01) << r.Out;
    lastFG = FG;
  }
}

// A value held at the user's own bound (the combustor's ICAO table without
// extrapolation above its first row) at every point of a series is said
// once for the run, not at every point, and the series runs.
TEST(ZolrunLimits, AWarningOfEveryPointOfASeriesIsPrintedOnce) {
  TempDir dir;
  std::string xml = ReadFileBytes(Turbojet);
  auto replace = [&xml](const std::string& From, const std::string& To) {
    const size_t at = xml.find(From);
    ASSERT_NE(at, std::string::npos) << From;
    xml.replace(at, From.size(), To);
  };
  replace("<INumFld ID=\"EmissionModelTypeRGrp\" ClassName=\"TRadioGrpFld\"><ItemIndex>0",
          "<INumFld ID=\"EmissionModelTypeRGrp\" ClassName=\"TRadioGrpFld\"><ItemIndex>1");
  replace("<INumFld ID=\"NoUpperExtrapolCheckFld\" ClassName=\"TCheckFld\"><Value>False",
          "<INumFld ID=\"NoUpperExtrapolCheckFld\" ClassName=\"TCheckFld\"><Value>True");
  // Every compressor exit of the series is hotter than the table's 400 K.
  const char* rows[][2] = {{"TAKE-OFF", "400.00;4.000;0.05;0.3;35;8"},
                           {"CLIMB OUT", "380.00;3.500;0.06;0.4;28;6"},
                           {"APPROACH", "340.00;2.000;0.2;3;10;2"},
                           {"IDLE", "300.00;1.000;2;25;4;1"}};
  for (const auto& r : rows)
    replace(std::string(r[0]) + ";0.000;0.00;0.000;0;0;0;0", std::string(r[0]) + ";0.000;" + r[1]);
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", dir.File("maps"),
                        std::filesystem::copy_options::recursive);
  const std::string project = dir.File("icao.mxl");
  WriteFileBytes(project, xml);

  const TRun r = Zolrun(dir, {project, "--case", "Part power"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_GT(Lines(r.Out).size(), 5u) << r.Out;
  size_t warned = 0;
  for (const std::string& l : Lines(r.Err))
    warned += l.find("is above the ICAO table's first row (400 K): the emission indices are held "
                     "at that row's (no extrapolation) in") != std::string::npos;
  EXPECT_EQ(warned, 1u) << r.Err;
}

// The sample turbojet with its design fuel flow given, beyond what the
// oxygen burns: the unburnt fuel leaves with the exit flow and cools it, so
// that more fuel gives a cooler turbine entry (it read 2496.448 K for 5, 10
// and 20 kg/s, the unburnt fuel leaving at the products' temperature, with
// the thrust rising on energy made from nothing). The run says once that
// fuel was left unburnt, and the design row's comment says "Over-fuelling!"
// (it said "Design Point"). A fuel flow the oxygen burns says neither.
TEST(ZolrunLimits, AnOverFuelledDesignPointSaysSoAndItsUnburntFuelCoolsTheExit) {
  TempDir dir;
  const std::string sample = ReadFileBytes(Turbojet);
  const std::string spec = "<INumFld ID=\"DesSpecOpt\" ClassName=\"TRadioGrpFld\"><ItemIndex>";
  const std::string wf = "<INumFld ID=\"Wfdes\" ClassName=\"TNumFld\"><Value>";
  const size_t at = sample.find(spec), wfAt = sample.find(wf);
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(wfAt, std::string::npos);
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", dir.File("maps"),
                        std::filesystem::copy_options::recursive);
  double lastTt4 = 2496.448;
  for (const char* fuel : {"1.2", "5", "10", "20"}) {
    SCOPED_TRACE(fuel);
    std::string xml = sample;
    const size_t v = wfAt + wf.size();
    xml.replace(v, xml.find('<', v) - v, fuel);
    const size_t i = at + spec.size();
    xml.replace(i, xml.find('<', i) - i, "0"); // the fuel flow given
    const std::string project = dir.File(std::string("wf") + fuel + ".mxl");
    WriteFileBytes(project, xml);
    const std::string table = dir.File(std::string("wf") + fuel + ".csv");
    const TRun r = Zolrun(dir, {project, "--design", "--table", table});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const bool over = std::string(fuel) != "1.2";
    const std::string warned = "beyond the stoichiometric 0.06817: the fuel beyond it does not "
                               "burn, and cools the exit in";
    size_t n = 0;
    for (const std::string& l : Lines(r.Err))
      n += l.rfind("[Warning] Exit fuel-air ratio of ", 0) == 0 &&
           l.find(warned) != std::string::npos;
    EXPECT_EQ(n, over ? 1u : 0u) << r.Err;
    EXPECT_EQ(ReadFileBytes(table).find("Over-fuelling!") != std::string::npos, over)
        << ReadFileBytes(table);
    if (!over) continue;
    const double Tt4 = Printed(r.Out, "Tt4");
    EXPECT_LT(Tt4, lastTt4 - 1) << r.Out;
    lastTt4 = Tt4;
  }
}
