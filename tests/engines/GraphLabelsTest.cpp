// The graphs that zolrun draws with --graph, drawn as zolrun draws them
// (its graph routines, the window sizes it gives them, the picture it
// writes): no label (a title, an axis title, a scale factor, a curve's
// value or name) covers another text, tick numbers included. (Whole
// library: the samples' cases hold the host-interface component.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GraphFile.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "DrawnLabels.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

std::string Joined(const std::vector<std::string>& L) {
  std::string s;
  for (const std::string& l : L)
    s += l + "\n";
  return s;
}

TEST(GraphLabels, NoLabelOfAMapOrScheduleGraphCoversAnotherText) {
  const struct {
    std::string Sample, Kind, Component;
    // Texts the graph must show among its labels.
    std::vector<std::string> Shows;
  } graphs[] = {
      {"turbojet", "map", "Compressor", {"0.5", "1.1", "Nc"}},
      {"turbojet", "map", "Turbine", {"0.5", "1.1", "Nc"}},
      {"turbojet_governed", "schedule", "Governor", {"x10", "-2", "[kg/s bar]", "[kg/s bar%]"}},
  };
  for (const auto& g : graphs) {
    SCOPED_TRACE(g.Sample + " " + g.Kind + ":" + g.Component);
    DialogScope dialogs;
    zol::test::TempDir dir;
    std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
    const std::string project = dir.File(g.Sample + ".mxl");
    WriteFileBytes(project, ReadFileBytes(DataFile("../../examples/" + g.Sample + ".mxl")));
    ForceDirectories(dir.File("maps"));
    for (const char* map : {"turbojet_compressor.map", "turbojet_turbine.map"})
      WriteFileBytes(dir.File(std::string("maps/") + map),
                     ReadFileBytes(DataFile(std::string("../../examples/maps/") + map)));
    TModelform* m = main->OpenProject(project, false, false);
    ASSERT_TRUE(m) << AllMessages();
    ASSERT_TRUE(m->CalcDesignPoint("", false, false, true, true)) << AllMessages();

    std::vector<std::string> covered;
    std::vector<std::string> labels;
    auto check = [&](TDBXYGraph* G) {
      ASSERT_TRUE(G);
      const TDrawnLabels d = PaintAndReadLabels(G);
      ASSERT_TRUE(d.Painted);
      ASSERT_GT(d.Labels.size(), 3u);
      covered = d.Covered;
      labels = d.Labels;
    };
    if (g.Kind == "map") {
      std::string error;
      TMap* map = zolrun::ComponentMap(m, g.Component, error);
      ASSERT_TRUE(map) << error;
      check(zolrun::DrawMapGraph(map, 1000, 800));
    } else {
      zolrun::TScheduleTables tables;
      ASSERT_TRUE(zolrun::ScheduleTables(m, g.Component, tables));
      zolrun::DrawScheduleGraph(tables, 700, 560, check);
    }
    EXPECT_TRUE(covered.empty()) << Joined(covered);
    for (const std::string& s : g.Shows) {
      bool shown = false;
      for (const std::string& l : labels)
        shown = shown || l == s || (s.front() == '[' && l.find(s) != std::string::npos);
      EXPECT_TRUE(shown) << s << " among\n" << Joined(labels);
    }
  }
}

} // namespace
