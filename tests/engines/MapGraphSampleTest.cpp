// The map graph of the sample turbojet's compressor after its design point:
// scaled to the model, the graph shows the model's values, and the marker
// sits on the compressor's design corrected flow and pressure ratio; a
// series run into the case table shows its points over the map. (Whole
// library: the sample's cases hold the host-interface component.)
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "MapGraphProbe.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"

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

// The "Part power" series run into the case table of a copy of the sample:
// with the compressor's map operating-curve output on, "Draw St.St. Points"
// marks every point at its table values on the scaled map, below the surge
// line read from the file; the pressure ratio falls with the fuel flow down
// to the series' last point, the OPR of the sample's regression table.
TEST(MapGraphSample, ThePartPowerSeriesPointsLieOnTheScaledMapBelowTheSurgeLine) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  WriteFileBytes(dir.File("turbojet.mxl"), ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
  ForceDirectories(dir.File("maps"));
  for (const char* map : {"turbojet_compressor.map", "turbojet_turbine.map"})
    WriteFileBytes(dir.File(std::string("maps/") + map), ReadFileBytes(ExampleMapFile(map)));
  TModelform* m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_TRUE(m) << AllMessages();
  TXmlTreeNode* node = nullptr;
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == "Part power") node = n;
  ASSERT_TRUE(node);
  ASSERT_TRUE(m->FocusXmlTreeNode(node)) << AllMessages();
  auto* comp = dynamic_cast<TComprform*>(m->FindZOLcompform("Compressor"));
  ASSERT_TRUE(comp);
  ASSERT_TRUE(TModelBuilder::Set(comp, "Omappars", 1));
  // The sample's cases keep their points out of the case tables.
  m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
  zol::ClearDialogLog();
  m->RunSimulationExecute(false, false, false, false);
  for (const auto& d : zol::DialogLog())
    ASSERT_NE(d.Type, mtError) << AllMessages();

  // The compressor's form shown, as a person opens it to reach its map's
  // graph: its map frame names the map's table fields.
  comp->Show();
  TCompressorMap* map = comp->CompressorMap();
  ASSERT_TRUE(map && map->MapScaled);
  IMapGraphWindow* w = map->GraphWindow();
  ASSERT_TRUE(w);
  namespace probe = map_graph_probe;
  probe::PaintMap(w, map, true);
  ASSERT_TRUE(probe::CanScale(w));
  auto bmp = probe::PaintWithPoints(w, clFuchsia);
  EXPECT_EQ(probe::Title2(w), "Scaled to " + m->CaseTables.CaseName());

  // The case table's rows, as the graph read them.
  TDBQuery& q = m->Dmod->qryCase;
  ASSERT_TRUE(q.Active());
  const std::string wcName = map->Fldnames[3], prName = map->Fldnames[5];
  ASSERT_TRUE(q.FindField(wcName) && q.FindField(prName)) << wcName << " " << prName;
  // The run's design point first, then the series' four points.
  std::vector<std::pair<double, double>> points;
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName("POINTTYPE").AsInteger() == 1)
      points.push_back({q.FieldByName(wcName).AsFloat(), q.FieldByName(prName).AsFloat()});
  ASSERT_EQ(q.RecordCount(), 5);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points.back().second, 10.82834221, 1e-5 * 10.82834221);
  for (size_t i = 0; i < points.size(); ++i) {
    const auto [wc, pr] = points[i];
    if (i > 0) {
      EXPECT_LT(pr, points[i - 1].second) << i;
    }
    // Below the surge line of the file, scaled as the graph scales the map.
    EXPECT_GT(map->SurgeMargin(map->FUnScale(3, wc), map->FUnScale(5, pr)), 0) << i;
    const TPoint px = probe::Pixel(w, wc, pr);
    bool marked = false;
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx)
        marked = marked || bmp->Pixel(px.X + dx, px.Y + dy) == clFuchsia;
    EXPECT_TRUE(marked) << "point " << i + 1 << " at " << wc << ", " << pr;
  }
}

} // namespace
