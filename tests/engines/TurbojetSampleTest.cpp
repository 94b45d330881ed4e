// The sample project examples/turbojet.mxl: written by the library's own
// node writer from the engine built in code (run the disabled test
// TurbojetSample.DISABLED_WriteSample with --gtest_also_run_disabled_tests
// to write it again), and read back into an empty model window, where its
// cases give what the engine built in code gives and hold the host
// interface that zolrun and other hosts read.
#include <gtest/gtest.h>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

std::string SampleFile() {
  return DataFile("../../examples/turbojet.mxl");
}

} // namespace

TEST(TurbojetSample, DISABLED_WriteSample) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.SwitchOnHostOutputs();
  ASSERT_TRUE(e.SolveSampleDesign(ctpDesign)) << AllMessages();
  // The maps are referred to beside the project.
  e.ReferMapsBesideProject({{e.Comp, "turbojet_compressor.map"}, {e.Turb, "turbojet_turbine.map"}});
  ASSERT_TRUE(e.WriteSampleProject(SampleFile(), e.Comb->Wf));
}

TEST(TurbojetSample, CasesLoadAndSolveAsTheEngineBuiltInCode) {
  DialogScope dialogs;
  // The engine built in code, designed in an off-design case.
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  ASSERT_TRUE(e.SolveSampleDesign(ctpSteadyState)) << AllMessages();
  const double Wfdes = e.Comb->Wf;

  TSampleWindow w(SampleFile());
  ASSERT_TRUE(w.Node("Design") && w.Node("Part power") && w.Node("Fuel step"));
  EXPECT_EQ(w.Node("Part power")->Element.AttributeByName("Mode"), "St.St. Series");
  EXPECT_EQ(w.Node("Fuel step")->Element.AttributeByName("Mode"), "Transient");
  ASSERT_TRUE(w.Load("Part power")) << AllMessages();
  auto* comb = w.Form<TCombustor>("Combustor");
  auto* comp = w.Form<TComprform>("Compressor");
  auto* fc = w.Form<TFuelCtrlForm>("FuelControl");
  ASSERT_TRUE(comb && comp && fc && w.Form<TTurbin>("Turbine") && w.Form<TExhNozzleForm>("Nozzle"));
  // The stored map file names are relative to the project's folder; this
  // window has no project file name, so the test points them there.
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadTurbMap(w.Form<TTurbin>("Turbine"), ExampleMapFile("turbojet_turbine.map")));

  ASSERT_TRUE(w.Model->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  EXPECT_NEAR(comb->Wf, e.Comb->Wf, 1e-9 * e.Comb->Wf);
  EXPECT_NEAR(w.Model->FGtotal, e.Model->FGtotal, 1e-9 * e.Model->FGtotal);
  EXPECT_NEAR(comp->PR, 13.5, 1e-9);

  // Every case holds the host interface with the engine's outputs; the
  // off-design cases offer it the fuel flow as input.
  auto* host = w.Form<TAPIInterfaceCompForm>("Host");
  ASSERT_TRUE(host);
  w.ExpectHostOutputs(SampleHostOutputs);
  EXPECT_TRUE(host->RowValid(1));
  EXPECT_EQ(host->CtrlNumFld(1), fc->Input1);

  // The series of the case: four points, the last at 70 % fuel.
  std::vector<double> speeds, fuel;
  w.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    speeds.push_back(comp->N);
    fuel.push_back(comb->Wf);
    return true;
  };
  w.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(speeds.size(), 4u) << AllMessages();
  EXPECT_NEAR(fuel.back(), 0.7 * e.Comb->Wf, 1e-6);
  ASSERT_TRUE(e.SolveSteady(fuel.back())) << AllMessages();
  EXPECT_NEAR(speeds.back(), e.Comp->N, 2e-3 * e.Comp->N);

  // The design case offers no off-design input; the fuel step's table
  // steps from design fuel flow to 80 % at its second row.
  ASSERT_TRUE(w.Load("Design")) << AllMessages();
  host = w.Form<TAPIInterfaceCompForm>("Host");
  ASSERT_TRUE(host);
  EXPECT_EQ(host->InputControlGrid->Cells(igcComponent, 1), "");
  ASSERT_TRUE(w.Load("Fuel step")) << AllMessages();
  host = w.Form<TAPIInterfaceCompForm>("Host");
  ASSERT_TRUE(host);
  TTimeSeriesGrid* g = host->TransGrid;
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_NEAR(static_cast<double>(g->DValues(host->TransGridValStarCol, 1)), Wfdes, 1e-9);
  EXPECT_NEAR(static_cast<double>(g->DValues(0, 2)), 0.02, 1e-12);
  EXPECT_NEAR(static_cast<double>(g->DValues(host->TransGridValStarCol, 2)), 0.8 * Wfdes, 1e-9);
}
