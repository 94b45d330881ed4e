// The sample project examples/turbofan.mxl: written by the library's own
// node writer from the turbofan built in code (run the disabled test
// TurbofanSample.DISABLED_WriteSample with --gtest_also_run_disabled_tests
// to write it again), and read back into an empty model window, where its
// design case gives what the engine built in code gives and every case
// holds the host interface that zolrun and other hosts read.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbofanModel.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

std::string SampleFile() {
  return DataFile("../../examples/turbofan.mxl");
}

} // namespace

TEST(TurbofanSample, DISABLED_WriteSample) {
  DialogScope dialogs;
  TTurbofanModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.SwitchOnHostOutputs();
  ASSERT_TRUE(e.SolveSampleDesign(ctpDesign)) << AllMessages();
  // The maps are referred to beside the project.
  e.ReferMapsBesideProject(TurbofanMaps(&e));
  ASSERT_TRUE(e.WriteSampleProject(SampleFile(), e.Comb->Wf));
}

TEST(TurbofanSample, DesignCaseLoadsAndSolvesAsTheEngineBuiltInCode) {
  DialogScope dialogs;
  TTurbofanModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  ASSERT_TRUE(e.SolveSampleDesign(ctpSteadyState)) << AllMessages();

  TSampleWindow w(SampleFile());
  for (const char* id : {"Design", "Part power", "Altitude", "Fuel step", "Steady state"})
    ASSERT_TRUE(w.Node(id)) << id;
  ASSERT_TRUE(w.Load("Part power")) << AllMessages();
  auto* comb = w.Form<TCombustor>("Combustor");
  ASSERT_TRUE(comb);
  const std::pair<const char*, const char*> maps[] = {{"Fan", "turbofan_fan.map"},
                                                      {"Booster", "turbofan_booster.map"},
                                                      {"HPC", "turbofan_hpc.map"},
                                                      {"HPT", "turbofan_hpt.map"},
                                                      {"LPT", "turbofan_lpt.map"}};
  for (auto [name, map] : maps) {
    auto* f = w.Form<TTurbcompform>(name);
    ASSERT_TRUE(f) << name;
    ASSERT_TRUE(LoadTurbMap(f, ExampleMapFile(map))) << name;
  }
  ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  EXPECT_NEAR(comb->Wf, e.Comb->Wf, 1e-9 * e.Comb->Wf);
  EXPECT_NEAR(w.Model->FGtotal, e.Model->FGtotal, 1e-9 * e.Model->FGtotal);

  auto* host = w.Form<TAPIInterfaceCompForm>("Host");
  ASSERT_TRUE(host);
  w.ExpectHostOutputs(TurbofanHostOutputs);
  EXPECT_TRUE(host->RowValid(1));
  const TOutputParameterArray& o = w.Model->OutputParameterArray;
  const int32_t bpr = o.GetOutputParameterArrayIndex("BPR");
  ASSERT_GE(bpr, 0);
  const double SFr = TTurbofanDesign{}.SFr;
  EXPECT_NEAR(o[bpr].Value, SFr / (1 - SFr), 1e-9);
}
