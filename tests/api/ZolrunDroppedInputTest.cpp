// A value the project stores that the calculation leaves unused is told
// once when zolrun opens the project, with its field and component: a bleed
// row of a component that takes no bleeds (a turbine: its bleed output read
// 0), a temperature deviation under the standard atmosphere (dTsa printed 0
// with the thrust of 0). The run goes on as before. Where the value is used
// (a compressor's bleed, the ISA+ atmosphere's deviation) nothing is said.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleProject.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

// The sample with the first From after the component's node (or after the
// start, for an empty component) replaced by To.
struct TEdit {
  std::string Component, From, To;
};

std::string Edited(const TempDir& Dir, const std::string& Name, const std::vector<TEdit>& Edits) {
  std::string xml = ReadFileBytes(Sample);
  for (const TEdit& e : Edits) {
    const size_t start = e.Component.empty() ? 0 : xml.find("<TZOLcomp ID=\"" + e.Component + "\"");
    EXPECT_NE(start, std::string::npos) << e.Component;
    const size_t at = xml.find(e.From, start);
    EXPECT_NE(at, std::string::npos) << e.From;
    if (at == std::string::npos) continue;
    xml.replace(at, e.From.size(), e.To);
  }
  return ProjectBesideMaps(Dir, Name, xml);
}

// A value of the flight condition named above the table
// ("flight condition: Zp 0 [m], Macha 0 [-], dTsa 0 [K]").
double FlightCondition(const std::string& Out, const std::string& Name) {
  for (const std::string& l : Lines(Out)) {
    if (l.rfind("flight condition:", 0) != 0) continue;
    const size_t at = l.find(" " + Name + " ");
    if (at != std::string::npos) return std::stod(l.substr(at + Name.size() + 2));
  }
  ADD_FAILURE() << Name << " not printed in\n" << Out;
  return 0;
}

const std::string NoBleed = "<Row1>1;None;0.000;0.0000;0.0000</Row1>";
const std::string Bleed = "<Row1>5;Fraction constant;0.000;0.05;0.0000</Row1>";

} // namespace

TEST(ZolrunDroppedInput, AStoredValueTheRunLeavesUnusedIsToldOnceAtLoad) {
  TempDir dir;
  const std::string turbineBleed =
      "[Warning] The bleed \"Fraction constant\" (row 1 of the field BleedsGrid) of Nr. 6 "
      "Component: Turbine is not used: a turbine takes no bleeds, and its bleed outputs "
      "stay 0";
  const std::string isaDeviation =
      "[Warning] The temperature deviation 300 K stored in the field dTsdes of Ambient / Flight "
      "conditions is not used: the ISA atmosphere has none (ISA+ takes it)";
  const std::string deviation = "<INumFld ID=\"dTsdes\" ClassName=\"TNumFld\"><Value>0.00<";
  const std::string deviation300 = "<INumFld ID=\"dTsdes\" ClassName=\"TNumFld\"><Value>300<";
  // (300 K above the standard day is beyond what the sample's compressor
  // can design for: the deviation the standard-plus atmosphere takes is 30.)
  const std::string deviation30 = "<INumFld ID=\"dTsdes\" ClassName=\"TNumFld\"><Value>30<";
  const std::string isa =
      "<INumFld ID=\"AtmosModelTypedes\" ClassName=\"TRadioGrpFld\"><ItemIndex>0<";
  const std::string isaPlus =
      "<INumFld ID=\"AtmosModelTypedes\" ClassName=\"TRadioGrpFld\"><ItemIndex>1<";
  const struct {
    std::string Name;
    std::vector<TEdit> Edits;
    std::vector<std::string> Warnings; // each printed once, nothing else on stderr
    double dTsa;
  } cases[] = {
      {"turbine_bleed", {{"Turbine", NoBleed, Bleed}}, {turbineBleed}, 0},
      // The compressor takes its bleed.
      {"compressor_bleed", {{"Compressor", NoBleed, Bleed}}, {}, 0},
      {"isa_deviation", {{"", deviation, deviation300}}, {isaDeviation}, 0},
      {"isa_plus_deviation", {{"", deviation, deviation30}, {"", isa, isaPlus}}, {}, 30},
      {"both",
       {{"Turbine", NoBleed, Bleed}, {"", deviation, deviation300}},
       {turbineBleed, isaDeviation},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Edited(dir, c.Name + ".mxl", c.Edits);
    const TRun r = Zolrun(dir, {file, "--design"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Err);
    for (const std::string& w : c.Warnings)
      EXPECT_EQ(std::count(lines.begin(), lines.end(), w), 1) << w << "\n" << r.Err;
    EXPECT_EQ(lines.size(), c.Warnings.size()) << r.Err;
    EXPECT_EQ(FlightCondition(r.Out, "dTsa"), c.dTsa) << r.Out;
  }
}
