// A bleed row stored in a component whose calculation takes no bleeds is
// told once when zolrun opens the project, naming the field and the
// component; one stored where the calculation takes it is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GasioTestComps.h"
#include "SampleProject.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"
#include "source/framework/CompLib.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";
const std::string NoBleed = "<Row1>1;None;0.000;0.0000;0.0000</Row1>";

} // namespace

// Every gas-path form keeps a bleeds grid, but only the compressor, the fan
// and the ducts (heat exchangers among them) take its bleeds. A bleed row
// stored in any other component loaded and did nothing: each such component
// says so once as the project loads, naming the field and itself; one that
// takes the bleed says nothing. Every gas-path class of the palette is in
// the table, so that a new one is sorted in with it.
TEST(ZolrunDroppedInput, ABleedRowOfAComponentThatTakesNoBleedsIsToldOnceAtLoad) {
  // What each class says it is when it takes no bleeds; empty: it takes them.
  const std::map<std::string, std::string> kinds = {
      {"TComprForm", ""},
      {"TFan", ""},
      {"TDuctform", ""},
      {"TRotatingDuctform", ""},
      {"TIntCoolForm", ""},
      {"THXform", ""},
      {"THXrecupDynForm", ""},
      {"TTurbin", "a turbine"},
      {"TTurbineStageForm", "a turbine"},
      {"TCombustor", "a combustor"},
      {"TMRCombustor", "a combustor"},
      {"TFuelMixDuctForm", "a fuel mixer duct"},
      {"TExhNozzleForm", "an exhaust nozzle"},
      {"TPresExhNozzleForm", "an exhaust nozzle"},
      {"TInlet", "an inlet"},
      {"TCustomCompositionInlet", "an inlet"},
      {"TPVesselForm", "a pressure vessel"},
      {"TMixer", "a mixer"},
      {"TSplitter", "a splitter"},
      {"TPropellerForm", "a propeller"},
  };
  // The palette's gas-path classes, with their component types.
  std::map<std::string, std::string> palette;
  {
    zol::test::TGasioTestModel t;
    int n = 0;
    for (TZOLcomp* tmpl : ComponentLibrary()->Templates()) {
      const std::string cls = tmpl->Formclassname();
      if (tmpl->CompType() == ctLineLink || cls.empty()) continue;
      if (!dynamic_cast<TGasiocompform*>(t.Add(cls, "G" + std::to_string(n++)))) continue;
      palette[cls] = tmpl->CompType() == ctModelComp ? "ctModelComp" : "ctNoGpLink";
      EXPECT_TRUE(kinds.count(cls)) << cls << " is not in the table";
    }
  }
  ASSERT_GE(palette.size(), 15u);

  // The sample's bleeds grid element, holding a bleed.
  std::string xml = ReadFileBytes(Sample);
  const size_t comp = xml.find("<TZOLcomp ID=\"Compressor\"");
  const size_t begin = xml.find("<INumFld ID=\"BleedsGrid\"", comp);
  ASSERT_NE(begin, std::string::npos);
  const std::string endTag = "</INumFld>";
  const size_t end = xml.find(endTag, begin) + endTag.size();
  std::string grid = xml.substr(begin, end - begin);
  ASSERT_NE(grid.find(NoBleed), std::string::npos);
  // One component of each class, named after it, added to the base
  // configuration, each with a bleed of its own number.
  std::string blocks;
  int added = 0;
  for (const auto& [cls, type] : palette) {
    std::string g = grid;
    g.replace(g.find(NoBleed), NoBleed.size(),
              "<Row1>" + std::to_string(10 + added) +
                  ";Fraction constant;0.000;0.05;0.0000</Row1>");
    blocks += "<TZOLcomp ID=\"B" + cls + "\" CompType=\"" + type + "\" FormClassName=\"" + cls +
              "\"><CompForm>" + g + "</CompForm></TZOLcomp>";
    ++added;
  }
  const std::string count = "<NrOfModelComponents>6</NrOfModelComponents>";
  ASSERT_NE(xml.find(count), std::string::npos);
  xml.replace(xml.find(count), count.size(),
              "<NrOfModelComponents>" + std::to_string(6 + added) + "</NrOfModelComponents>");
  xml.insert(xml.find("</Components>"), blocks);
  zol::test::TempDir dir;
  const std::string file = zol::test::ProjectBesideMaps(dir, "bleeds.mxl", xml);

  const zol::test::TRun r = zol::test::Zolrun(dir, {file, "--list"});
  const auto lines = zol::test::Lines(r.Err);
  const std::string head =
      "[Warning] The bleed \"Fraction constant\" (row 1 of the field BleedsGrid) of Nr. ";
  for (const auto& [cls, type] : palette) {
    SCOPED_TRACE(cls);
    const std::string kind = kinds.count(cls) ? kinds.at(cls) : "?";
    const std::string tail = " Component: B" + cls + " is not used: " + kind +
                             " takes no bleeds, and its bleed outputs stay 0";
    const size_t told =
        static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
          return l.rfind(head, 0) == 0 && l.find(" Component: B" + cls + " ") != std::string::npos;
        }));
    if (kind.empty()) {
      EXPECT_EQ(told, 0u) << r.Err;
      continue;
    }
    EXPECT_EQ(told, 1u) << r.Err;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.rfind(head, 0) == 0 && l.size() > tail.size() &&
                                     l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
                            }))
        << tail << "\n"
        << r.Err;
  }
}
