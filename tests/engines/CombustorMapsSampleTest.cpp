// The sample turbojet with its combustor's pressure loss from the sample
// pressure-loss map, and with the afterburner efficiency maps written here:
// each read from its map file, named relative to the project, by the map's
// frame; then kept in the project ("Local") through the combustor's form in
// the configuration, saved, and run from the reopened project alone. Every
// map is scaled onto the design inputs, so the design point is the sample's
// own; off design the maps give the loss and the efficiency.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "CaptionFinder.h"
#include "SampleWindow.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/components/Combustor.h"
#include "source/model/ProjectDoc.h"

using namespace zol::test;

namespace {

std::string SampleFile() {
  return DataFile("../../examples/turbojet.mxl");
}

// A one-input table map in the map text format.
std::string TableMap(const std::string& Keyword, const std::vector<std::pair<double, double>>& P) {
  std::string s =
      "99 Test afterburner map\nReynolds: RNI=0.1 f=1.0 RNI=1.0 f=1.0\nTest map\n" + Keyword + "\n";
  for (auto [x, y] : P)
    s += Format(" %.14E  %.14E\n", {x, y});
  return s;
}

struct TMapCase {
  const char* Name;
  // Sets the option and points the frames at the maps in the project's
  // folder.
  std::function<void(TCombustor*)> Select;
  // The frames that hold the maps, and the maps.
  std::function<std::vector<std::pair<TMapControlFrame*, TMap1in_1out*>>(TCombustor*)> Maps;
  // The map's result at the last point, as the combustor must have used it.
  std::function<void(TCombustor*)> CheckPoint;
};

const TMapCase MapCases[] = {
    {"pressure loss map",
     [](TCombustor* c) {
       c->DpOptions->SetItemIndex(2);
       c->Wcmapdes->SetValue(1);
       c->dPlossMapControlFrame->MapFileNameFld->SetText("maps/turbojet_combustor_dp.map");
     },
     [](TCombustor* c) {
       return std::vector<std::pair<TMapControlFrame*, TMap1in_1out*>>{
           {c->dPlossMapControlFrame, c->MapDp.get()}};
     },
     [](TCombustor* c) {
       // The map's input is the corrected flow relative to design (its
       // design input is 1).
       const double wcrel = c->CombustionIn.Wc / c->CombustionInDes.Wc;
       double dp = 0;
       ASSERT_TRUE(c->MapDp->Out1(wcrel, "test", dp));
       EXPECT_NEAR(c->dPtrelaerodyn, c->GetSFdP() * dp, 1e-12);
       EXPECT_GT(std::fabs(wcrel - 1), 0.01); // away from the design point
     }},
    {"afterburner efficiency maps",
     [](TCombustor* c) {
       c->ModelOpt->SetItemIndex(2);
       c->EtaABFARMapControlFrame->MapFileNameFld->SetText("ab_far.map");
       c->EtaABMachMapControlFrame->MapFileNameFld->SetText("ab_mach.map");
       c->EtaABPressMapControlFrame->MapFileNameFld->SetText("ab_p.map");
     },
     [](TCombustor* c) {
       return std::vector<std::pair<TMapControlFrame*, TMap1in_1out*>>{
           {c->EtaABFARMapControlFrame, c->MapETAABfar.get()},
           {c->EtaABMachMapControlFrame, c->MapETAABm.get()},
           {c->EtaABPressMapControlFrame, c->MapETAABp.get()}};
     },
     [](TCombustor* c) {
       double far = 0;
       ASSERT_TRUE(c->MapETAABfar->Out1(c->Out1.FARat / c->FARoutdes(), "test", far));
       EXPECT_NEAR(c->ETAfarrel, far, 1e-9);
       EXPECT_LT(c->ETAfarrel, 0.99); // the map's part-load fall
       EXPECT_NE(c->dETAprel, 0);
     }},
};

// Design point and the part-power series of the loaded case: the gross
// thrust of the design point and of the last point, with the combustor
// checked at the last point.
struct TThrusts {
  double Design = 0, Last = 0;
};
TThrusts DesignAndSeries(TSampleWindow& W, const TMapCase& C) {
  EXPECT_TRUE(W.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  const double fn = W.Model->FGtotal;
  int points = 0;
  W.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    ++points;
    return true;
  };
  W.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  EXPECT_EQ(points, 4) << AllMessages();
  C.CheckPoint(W.Form<TCombustor>("Combustor"));
  return {fn, W.Model->FGtotal};
}

} // namespace

TEST(CombustorMapsSample, TheMapsRunFromTheirFilesAndFromTheProjectAfterSaving) {
  for (const TMapCase& c : MapCases) {
    SCOPED_TRACE(c.Name);
    DialogScope dialogs;
    zol::test::TempDir dir;
    std::filesystem::copy(
        std::filesystem::path(ExampleMapFile("turbojet_combustor_dp.map")).parent_path(),
        dir.File("maps"));
    WriteFileBytes(dir.File("ab_far.map"),
                   TableMap("FARrel - ETArel", {{0, 0.7}, {0.5, 0.85}, {1, 0.96}, {1.5, 0.93}}));
    WriteFileBytes(dir.File("ab_mach.map"),
                   TableMap("dMachrel - dETArel", {{0, 0.03}, {1, 0}, {2, -0.03}}));
    WriteFileBytes(dir.File("ab_p.map"),
                   TableMap("dPrel - dETArel", {{0, -0.1}, {1, 0}, {2, 0.02}}));

    // The sample as it is.
    double baseFN = 0;
    {
      TSampleWindow w(SampleFile());
      ASSERT_TRUE(w.Load("Part power")) << AllMessages();
      ASSERT_TRUE(LoadSampleMaps(w.Model));
      ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
      baseFN = w.Model->FGtotal;
    }

    // The maps from their files, named relative to the project's folder.
    const std::string project = dir.File("turbojet maps.mxl");
    TThrusts fromFiles;
    {
      TSampleWindow w(SampleFile());
      w.Model->ProjectFileName = project;
      ASSERT_TRUE(w.Load("Part power")) << AllMessages();
      ASSERT_TRUE(LoadSampleMaps(w.Model));
      auto* comb = w.Form<TCombustor>("Combustor");
      ASSERT_TRUE(comb);
      c.Select(comb);
      fromFiles = DesignAndSeries(w, c);
      EXPECT_NEAR(fromFiles.Design, baseFN, 1e-9 * baseFN);
      for (auto [frame, map] : c.Maps(comb)) {
        EXPECT_FALSE(frame->IsLocal());
        EXPECT_TRUE(map->MapLoaded);
      }
    }

    // The same choice made in the configuration, each map then kept in the
    // project ("Local") and the configuration saved with the project.
    {
      TSampleWindow w(SampleFile());
      w.Model->ProjectFileName = project;
      ASSERT_TRUE(w.Load(BaseCfgName)) << AllMessages();
      auto* comb = w.Form<TCombustor>("Combustor");
      ASSERT_TRUE(comb);
      c.Select(comb);
      ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
      bool edited = false;
      zol::QueueModalAction([&](TCustomForm* f) {
        ASSERT_EQ(f, comb);
        for (auto [frame, map] : c.Maps(comb)) {
          ASSERT_TRUE(map->MapLoaded);
          // The frame's tab picked, then its "Local".
          comb->PageControl1->SetActivePage(dynamic_cast<TTabSheet*>(frame->Parent()));
          ASSERT_TRUE(TCaptionFinder(comb).Fire(frame->Name() + " > MapGroupBox > Local"));
          EXPECT_TRUE(frame->IsLocal());
        }
        ASSERT_TRUE(TCaptionFinder(comb).Fire("OK"));
        edited = true;
      });
      w.Model->EditZOLcomp(comb->Block(), "");
      ASSERT_TRUE(edited);
      ASSERT_TRUE(w.Model->SaveNodeData()); // the tree's "Save node"
      ASSERT_TRUE(TCaptionFinder(w.Model).Fire("&Save Project"));
    }

    // Without the map files the project holds the maps.
    std::filesystem::remove_all(dir.File("maps/turbojet_combustor_dp.map"));
    for (const char* f : {"ab_far.map", "ab_mach.map", "ab_p.map"})
      std::filesystem::remove(dir.File(f));
    TSampleWindow w(project);
    w.Model->ProjectFileName = project;
    ASSERT_TRUE(w.Load("Part power")) << AllMessages();
    ASSERT_TRUE(LoadSampleMaps(w.Model));
    auto* comb = w.Form<TCombustor>("Combustor");
    ASSERT_TRUE(comb);
    for (auto [frame, map] : c.Maps(comb)) {
      EXPECT_TRUE(frame->IsLocal());
      EXPECT_TRUE(map->MapLoaded);
    }
    // The same figures as from the files.
    const TThrusts fromProject = DesignAndSeries(w, c);
    EXPECT_NEAR(fromProject.Design, baseFN, 1e-9 * baseFN);
    EXPECT_NEAR(fromProject.Last, fromFiles.Last, 1e-9 * fromFiles.Last);
  }
}
