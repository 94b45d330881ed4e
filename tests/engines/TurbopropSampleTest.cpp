// The sample project examples/turboprop.mxl: written by the library's own
// node writer from the turboprop built in code (run the disabled test
// TurbopropSample.DISABLED_WriteSample with --gtest_also_run_disabled_tests
// to write it again), and read back into an empty model window, where its
// design case gives what the engine built in code gives, its take-off case
// runs at rest, and every case holds the host interface that zolrun and
// other hosts read.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

std::string SampleFile() {
  return DataFile("../../examples/turboprop.mxl");
}

const std::pair<const char*, const char*> SampleMaps[] = {
    {"Compressor", "turboprop_compressor.map"},
    {"GGT", "turboprop_gg_turbine.map"},
    {"PT", "turboprop_power_turbine.map"},
    {"Propeller", "turboprop_propeller.map"}};

} // namespace

TEST(TurbopropSample, DISABLED_WriteSample) {
  DialogScope dialogs;
  TTurbopropModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.SwitchOnHostOutputs();
  ASSERT_TRUE(e.SolveSampleDesign(ctpDesign)) << AllMessages();
  // The maps are referred to beside the project.
  std::vector<std::pair<TTurbcompform*, std::string>> maps;
  for (auto [name, map] : SampleMaps)
    maps.emplace_back(dynamic_cast<TTurbcompform*>(e.Model->FindZOLcompform(name)), map);
  e.ReferMapsBesideProject(maps);
  ASSERT_TRUE(e.WriteSampleProject(SampleFile(), e.Comb->Wf));
}

TEST(TurbopropSample, CasesLoadAndSolveAsTheEngineBuiltInCode) {
  DialogScope dialogs;
  TTurbopropModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  ASSERT_TRUE(e.SolveSampleDesign(ctpSteadyState)) << AllMessages();
  const double Wfdes = e.Comb->Wf;

  TSampleWindow w(SampleFile());
  for (const char* id : {"Design", "Take-off", "Power series", "Steady state"})
    ASSERT_TRUE(w.Node(id)) << id;
  ASSERT_TRUE(w.Load("Take-off")) << AllMessages();
  for (auto [name, map] : SampleMaps) {
    auto* f = w.Form<TTurbcompform>(name);
    ASSERT_TRUE(f) << name;
    // The stored map file names are relative to the project's folder; this
    // window has no project file name, so the test points them there.
    auto* prop = dynamic_cast<TPropellerForm*>(f);
    ASSERT_TRUE(prop ? LoadPropMap(prop, ExampleMapFile(map)) : LoadTurbMap(f, ExampleMapFile(map)))
        << name;
  }
  auto* comb = w.Form<TCombustor>("Combustor");
  auto* prop = w.Form<TPropellerForm>("Propeller");
  auto* pt = w.Form<TTurbin>("PT");
  ASSERT_TRUE(comb && prop && pt);
  // The design point is in flight, whatever the case's off-design condition.
  ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  EXPECT_NEAR(comb->Wf, Wfdes, 1e-9 * Wfdes);
  EXPECT_NEAR(w.Model->FGtotal, e.Model->FGtotal, 1e-9 * e.Model->FGtotal);
  EXPECT_NEAR(prop->FNprop, e.Prop->FNprop, 1e-9 * e.Prop->FNprop);

  // Take-off: at rest, at the host's fuel flow, on the static line.
  auto* host = w.Form<TAPIInterfaceCompForm>("Host");
  ASSERT_TRUE(host);
  EXPECT_NEAR(static_cast<double>(host->InputControlGrid->DValues(igcValue, 1)),
              TTurbopropModel::TakeoffFuel * Wfdes, 1e-9);
  ASSERT_TRUE(w.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_EQ(prop->In1.V, 0);
  EXPECT_GT(prop->FNprop_static, 0);
  EXPECT_NEAR(prop->FNprop, prop->FNprop_static, 1e-9 * prop->FNprop);
  EXPECT_LT(pt->N, 15000);

  w.ExpectHostOutputs(TurbopropHostOutputs);
  const TOutputParameterArray& o = w.Model->OutputParameterArray;
  // The consumption per unit of propeller power, kg/(kW h).
  const int32_t psfc = o.GetOutputParameterArrayIndex("PSFC");
  ASSERT_GE(psfc, 0);
  EXPECT_NEAR(o[psfc].Value, comb->Wf * 3600 / (prop->dHWadiab / 1000), 1e-9);
}
