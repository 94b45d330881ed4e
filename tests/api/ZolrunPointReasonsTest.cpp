// Why a point failed and what a converged point outputs, asked of zolrun on
// the samples: a failed design or off-design point names the component, the
// quantity and the value it last met; a state beyond the gas data in an
// additional output fails the point; with every gas-path output on, no
// station value is a 0 that was never computed, entropy does not fall
// through a stator, and every ratio is the quotient of its stations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "CaseTableFiles.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

const std::string Examples = ZOL_EXAMPLES_DIR;
const std::string InletNozzle = std::string(ZOL_API_DATA_DIR) + "/InletNozzle.mxl";

// Replaces the value of the first stored field ID (of class Class) in Xml,
// or in component Component's form where one is named.
void SetStored(std::string& Xml, const std::string& ID, const std::string& Value,
               const std::string& Class = "TNumFld", const std::string& Tag = "Value",
               const std::string& Component = "") {
  const std::string head = "<INumFld ID=\"" + ID + "\" ClassName=\"" + Class + "\"><" + Tag + ">";
  const size_t start = Component.empty() ? 0 : Xml.find("<TZOLcomp ID=\"" + Component + "\"");
  ASSERT_NE(start, std::string::npos) << Component;
  const size_t at = Xml.find(head, start);
  ASSERT_NE(at, std::string::npos) << ID;
  const size_t from = at + head.size();
  Xml.replace(from, Xml.find('<', from) - from, Value);
}

// A copy of a sample (or of Source) in Dir beside the samples' maps.
std::string ProjectCopy(const TempDir& Dir, const std::string& Source, const std::string& Name,
                        const std::string& Xml) {
  std::filesystem::copy(Examples + "/maps", Dir.File("maps"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
  (void)Source;
  const std::string file = Dir.File(Name);
  WriteFileBytes(file, Xml);
  return file;
}

// Every output check of the components switched on (the database and
// warning switches of the options are no outputs).
std::string AllOutputsOn(std::string Xml) {
  static const std::regex check(R"re(ID="(O[A-Za-z0-9_]*)" ClassName="TCheckFld"><Value>False)re");
  std::string out;
  auto from = Xml.cbegin();
  for (std::sregex_iterator i(Xml.begin(), Xml.end(), check), end; i != end; ++i) {
    const std::string id = (*i)[1];
    out.append(from, Xml.cbegin() + i->position());
    const bool option = id == "OutputToDbaseTablesActiveCheckFld" ||
                        id == "OWarnOnDisabledCtrlCheckFld" || id == "OOParamOutput" ||
                        id.rfind("Oscil", 0) == 0;
    std::string text = i->str();
    if (!option) text.replace(text.size() - 5, 5, "True");
    out += text;
    from = Xml.cbegin() + i->position() + i->length();
  }
  out.append(from, Xml.cend());
  return out;
}

bool HasLine(const std::string& Err, const std::string& Start, const std::string& Inside) {
  const auto lines = Lines(Err);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(Start, 0) == 0 && l.find(Inside) != std::string::npos;
  });
}

// The first row of an exported output table File: column name (its first
// line) -> the cell's text.
std::map<std::string, std::string> FirstTableRow(const std::string& File) {
  const auto rows = CsvRows(File);
  std::map<std::string, std::string> row;
  if (rows.size() < 2) return row;
  for (size_t k = 0; k < rows[0].size() && k < rows[1].size(); ++k) {
    const std::string& name = rows[0][k];
    row[name.substr(0, name.find_first_of("\r\n"))] = rows[1][k];
  }
  return row;
}

} // namespace

// Design points the turbojet cannot reach: each failed with "the design
// point failed" and nothing else (the converged iteration's single design
// pass failed in the combustor, whose note was reported only for a
// converged point).
TEST(ZolrunPointReasons, AFailedDesignPointSaysWhy) {
  TempDir dir;
  const std::string sample = ReadFileBytes(Examples + "/turbojet.mxl");
  const struct {
    std::string ID, Value, Class, Tag;
    std::string Said;           // a line of stderr starts so and names the component
    std::string Component = ""; // whose field; none: the first stored
  } cases[] = {
      {"Machdes", "2.5", "TNumFld", "Value",
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "1380.74 K already in Nr. 5 Component: Combustor"},
      {"Machdes", "3", "TNumFld", "Value",
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "1679.21 K already in Nr. 5 Component: Combustor"},
      {"Machdes", "4", "TNumFld", "Value",
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "2431.62 K already in Nr. 5 Component: Combustor"},
      {"PRdes", "200", "TNumFld", "Value",
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the inlet is at "
       "1374.68 K already in Nr. 5 Component: Combustor"},
      // The compressor's efficiency: the combustor fails without a word of
      // its own, and is named.
      {"ETAdes", "0.3", "TNumFld", "Value",
       "[Error] The design point was not found: the calculation failed in Nr. 5 Component: "
       "Combustor"},
      // The combustor's: no fuel flow gives the exit temperature.
      {"ETAdes", "0", "TNumFld", "Value",
       "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met: the combustion "
       "efficiency (ETAdes) is 0, no fuel burns in Nr. 5 Component: Combustor",
       "Combustor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ID + "=" + c.Value);
    std::string xml = sample;
    SetStored(xml, c.ID, c.Value, c.Class, c.Tag, c.Component);
    const std::string project = ProjectCopy(dir, "", c.ID + "-" + c.Value + ".mxl", xml);
    const TRun r = Zolrun(dir, {project, "--design"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_TRUE(HasLine(r.Err, c.Said, "")) << r.Err;
    const auto lines = Lines(r.Err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "zolrun: the design point failed") << r.Err;
  }
  // A hot day the ISA option makes 500 K hotter is a point like any other.
  std::string hot = sample;
  SetStored(hot, "dTsdes", "500");
  SetStored(hot, "AtmosModelTypedes", "1", "TRadioGrpFld", "ItemIndex");
  const TRun r = Zolrun(dir, {ProjectCopy(dir, "", "hot.mxl", hot), "--design"});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_TRUE(HasLine(r.Err,
                      "[Error] Design exit temperature (Texitdes) of 1316.67 K cannot be met",
                      "Nr. 5 Component: Combustor"))
      << r.Err;
}

// An off-design point the iteration cannot find gives the solver's reason
// and the equation whose error was largest, with the component and value;
// the reason is said once (the solver's own message names the Jacobian
// limit, the report adds the largest error without repeating it).
TEST(ZolrunPointReasons, AFailedSteadyStateSaysTheSolversReason) {
  TempDir dir;
  // Far too much fuel: the limit the iteration met is the reason.
  const struct {
    const char *Wf, *Said, *Naming;
    const char* Once; // one line alone holds it
  } cases[] = {
      {"0.05", "[Error] Max. nr. of 50 Jacobian calculations encountered", "", "Jacobian"},
      {"0.05", "[Error] The operating point was not found Largest error: Preq-Pdeliv of Turbine = ",
       "", "Largest error"},
      {"5", "[Error] Exit fuel-air ratio of ", "is beyond the stoichiometric", "stoichiometric"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Wf);
    const TRun r = Zolrun(dir, {Examples + "/turbojet.mxl", "--case", "Steady state", "--steady",
                                "--set", std::string("FuelControl.Wf=") + c.Wf});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_TRUE(HasLine(r.Err, c.Said, c.Naming)) << r.Err;
    const auto lines = Lines(r.Err);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(c.Once) != std::string::npos; }),
        1)
        << r.Err;
  }
}

// The nozzle's final static temperature comes from the gas model in the
// additional outputs, after the converged point's check: it printed 6310 K
// to 10233 K from Mach 7 on, exit 0. Below the data's end it is a figure.
TEST(ZolrunPointReasons, ANozzleOutputBeyondTheGasDataFailsThePoint) {
  TempDir dir;
  std::string xml = ReadFileBytes(InletNozzle);
  SetStored(xml, "OTsfinal", "True", "TCheckFld");
  const std::string project = ProjectCopy(dir, "", "tsfinal.mxl", xml);
  const struct {
    const char* Mach;
    const char* T; // the temperature asked of the gas model; none: converges
  } cases[] = {{"5", ""}, {"7", "6310"}, {"7.5", "7194"}, {"8", "8142"}, {"9", "10233"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mach);
    const TRun r = Zolrun(dir, {project, "--set", std::string("AmbientConditions.Mach=") + c.Mach,
                                "--design", "--table", dir.File("t.csv")});
    if (*c.T == 0) {
      ASSERT_EQ(r.Status, 0) << r.Err;
      const double ts = std::stod(FirstTableRow(dir.File("t.csv"))["Tsfinal_e"]);
      EXPECT_GT(ts, 200);
      EXPECT_LT(ts, 6000);
      continue;
    }
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_TRUE(HasLine(r.Err,
                        std::string("[Error] Temperature of ") + c.T +
                            " K is beyond the range of the gas property data (up to 6000 K)",
                        "Component: Nozzle"))
        << r.Err;
  }
}

// Every sample and the inlet-nozzle project with every output on: station
// values are computed or not there (an empty cell), never a 0 nobody
// computed; the stator of an uncooled turbine does not lose entropy; each
// component's ratios are the quotients of its stations; and the report's
// station table goes by station number.
TEST(ZolrunPointReasons, EveryOutputOnGivesComputedFigures) {
  TempDir dir;
  const struct {
    std::string Source;
    // ratio -> numerator and denominator outputs
    std::vector<std::array<std::string, 3>> Ratios;
    std::vector<std::string> Stations; // in the report's order
  } projects[] = {
      {Examples + "/turbojet.mxl",
       {{"PR_i", "Pt2", "Pt1"},
        {"TR_i", "Tt2", "Tt1"},
        {"PR_cc", "Pt4", "Pt3"},
        {"TR_cc", "Tt4", "Tt3"},
        {"PR_e", "Pt9", "Pt5"},
        {"TR_e", "Tt9", "Tt5"}},
       {"1", "2", "3", "4", "5", "8", "9", "41"}},
      {Examples + "/turbofan.mxl",
       {{"TR_cc", "Tt4", "Tt3"},
        {"PR_core", "Pt9", "Pt8"},
        {"TR_core", "Tt9", "Tt8"},
        {"PR_byp", "Pt19", "Pt18"},
        {"TR_byp", "Tt19", "Tt18"}},
       {"1", "2", "3", "4", "5", "8", "9", "12", "13", "16", "18", "19", "21", "25", "45"}},
      {Examples + "/turboprop.mxl", {}, {}},
      {Examples + "/turbojet_governed.mxl", {}, {}},
      {InletNozzle, {{"TR_i", "Tt2", "Tt1"}}, {}},
  };
  static const std::regex station(
      R"(^(Tt|Ts|Pt|Ps|H|S|Cp|Gamma|Rho|R|Mu|RNI|Re|W|Wc|M|V|A)\d+[a-z]?$|^(PR|TR)_\w+$)");
  for (const auto& p : projects) {
    SCOPED_TRACE(p.Source);
    const std::string name = std::filesystem::path(p.Source).filename().string();
    const std::string project =
        ProjectCopy(dir, p.Source, "all-" + name, AllOutputsOn(ReadFileBytes(p.Source)));
    const std::string table = dir.File("all.csv"), report = dir.File("all.txt");
    std::filesystem::remove(table);
    const TRun r = Zolrun(dir, {project, "--design", "--table", table, "--report", report});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto row = FirstTableRow(table);
    ASSERT_GT(row.size(), 100u);
    for (const auto& [n, v] : row) {
      if (std::regex_match(n, station)) {
        EXPECT_FALSE(v == "0" || v == "-0") << n << " is 0";
      }
    }
    auto value = [&](const std::string& N) {
      const auto at = row.find(N);
      EXPECT_TRUE(at != row.end() && !at->second.empty()) << N;
      return at == row.end() || at->second.empty() ? NAN : std::stod(at->second);
    };
    for (const auto& [ratio, num, den] : p.Ratios)
      EXPECT_NEAR(value(ratio), value(num) / value(den), 1e-9) << ratio;
    if (name == "turbojet.mxl") {
      // Station 41 is the vane exit of a turbine without vane cooling: the
      // combustor exit's gas, its pressure a little lower.
      EXPECT_GE(value("S41"), value("S4") - 1e-6);
      EXPECT_NEAR(value("Cp41"), value("Cp4"), 1e-6 * value("Cp4"));
      // The stations without static values have no Reynolds number.
      for (const char* re : {"Re1", "Re2", "Re3", "Re4", "Re5"})
        EXPECT_EQ(row.at(re), "") << re;
    }
    if (p.Stations.empty()) continue;
    // The report's first station table: ambient first, then by number.
    std::vector<std::string> listed;
    bool inTable = false;
    for (const std::string& l : Lines(ReadFileBytes(report))) {
      if (l.rfind("Station", 0) == 0) {
        if (inTable) break;
        inTable = true;
        continue;
      }
      const auto w = Words(l);
      if (inTable && !w.empty() && w[0].find("---") == std::string::npos) listed.push_back(w[0]);
    }
    ASSERT_FALSE(listed.empty());
    listed.erase(listed.begin()); // the ambient station
    std::vector<std::string> numbered;
    for (const std::string& s : listed)
      if (std::find(p.Stations.begin(), p.Stations.end(), s) != p.Stations.end())
        numbered.push_back(s);
    std::vector<std::string> expected;
    for (const std::string& s : p.Stations)
      if (std::find(listed.begin(), listed.end(), s) != listed.end()) expected.push_back(s);
    EXPECT_EQ(numbered, expected);
  }
}
