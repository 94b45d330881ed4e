// The map graph of the sample turbojet's compressor after its design point:
// scaled to the model, the graph shows the model's values, and the marker
// sits on the compressor's design corrected flow and pressure ratio.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "MapGraphProbe.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

TEST(MapGraphSample, ScaledToTheDesignPointTheMarkerSitsOnTheModelsDesignValues) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  WriteFileBytes(dir.File("turbojet.mxl"), ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
  TModelform* m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_TRUE(m) << AllMessages();
  auto* comp = dynamic_cast<TComprform*>(m->FindZOLcompform("Compressor"));
  auto* turb = dynamic_cast<TTurbin*>(m->FindZOLcompform("Turbine"));
  ASSERT_TRUE(comp && turb);
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")) &&
              LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  ASSERT_TRUE(m->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  TCompressorMap* map = comp->CompressorMap();
  ASSERT_TRUE(map && map->MapScaled);
  map->Xindesign = static_cast<double>(comp->Betamapdes->Value());
  map->Yindesign = static_cast<double>(comp->Ncmapdes->Value());

  // The window the map's component reaches through the graphs' factory.
  IMapGraphWindow* w = map->GraphWindow();
  ASSERT_TRUE(w);
  namespace probe = map_graph_probe;
  map_graph_probe::PaintMap(w, map, false);
  ASSERT_TRUE(probe::CanScale(w));
  probe::PaintMap(w, map, true);
  EXPECT_FALSE(m->CaseTables.CaseName().empty());
  EXPECT_EQ(probe::Title2(w), "Scaled to " + m->CaseTables.CaseName());
  // The design corrected inlet flow and the design pressure ratio 13.5.
  const TPoint design = probe::Pixel(w, comp->In1des.Wc, 13.5);
  EXPECT_NEAR(probe::MarkerCentre(w).X, design.X, 1);
  EXPECT_NEAR(probe::MarkerCentre(w).Y, design.Y, 1);
  EXPECT_NE(probe::StatusText(w, 0).find("Scaled Design point:"), std::string::npos);
  EXPECT_NE(probe::StatusText(w, 1).find("Scale factors:"), std::string::npos);
}

} // namespace
