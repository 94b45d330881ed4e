// Case controls in real runs: a steady-state series driven by the
// host-interface component steps between its table rows, writes its output
// file at the whole points only, and ends back at the start point (the host
// interface keeping the time it reached).
#include <gtest/gtest.h>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/Files.h"
#include "source/options/TransOptions.h"
#include "tests/common/RunsTestComps.h"

namespace zol::test {
namespace {

TEST(CaseCtrlRun, ASteadyStateSeriesInterpolatesBetweenRowsAndLogsTheWholePoints) {
  DialogScope dialogs;
  TempDir dir;
  TRunsTestModel t;
  TModelform* m = t.Model;
  auto* comp = AddUnlinkedForm<TCaseDrivenComp>(m, "Comp");
  auto* api = AddUnlinkedForm<TAPIInterfaceCompForm>(m, "API");
  api->Block()->SetCalcOrderPriority(copFirst);
  api->ModelPath = dir.Path();
  t.FocusCase(ctpStStSeries);

  SetInputRow(api, 1, "Comp", comp->P, "1");
  TTimeSeriesGrid* g = api->TransGrid;
  g->SetRowCount(4);
  const double P[] = {2e5, 4e5, 3e5};
  for (int32_t r = 1; r <= 3; ++r) {
    g->SetDValues(0, r, r);
    g->SetDValues(2, r, P[r - 1]);
  }
  TNumGrid* out = api->OutputControlGrid;
  out->SetCells(ogcEnabled, out->FixedRows(), "TRUE");
  out->SetCells(ogcParameter, out->FixedRows(), "Pout");
  out->SetCells(ogcUnit, out->FixedRows(), "[bar]");
  api->WriteToFileCheckFld->SetChecked(true);
  api->NpointIntervalsNumFld->SetValue(4);
  api->ApplySeriesStepOptions();
  EXPECT_DOUBLE_EQ(static_cast<double>(m->TransOptions->dtdef->Value()), 0.25);

  m->RunSimulationExecute(false, false, false, false);

  // Every quarter point was driven, the table interpolated in between.
  auto seen = [&](double p) {
    return std::find(comp->SeenP.begin(), comp->SeenP.end(), p) != comp->SeenP.end();
  };
  for (double p : {2e5, 2.5e5, 3e5, 3.5e5, 4e5, 3.75e5})
    EXPECT_TRUE(seen(p)) << p;
  EXPECT_EQ(ReadFileBytes(dir.File("ZOLoutput.txt")), "Pout\r\n[bar]\r\n2\r\n4\r\n3\r\n");
  EXPECT_DOUBLE_EQ(m->TransTime, 1);
  // The host interface keeps the time the series reached, by which a host
  // sees that it ran to its end.
  EXPECT_GE(api->RunEndTime, m->TransEnd);
  EXPECT_FALSE(api->OutputFileOpen());
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST(CaseCtrlRun, ADesignPointWithDesignStatesLogsAtTheIterationEndAndAtItsFinish) {
  DialogScope dialogs;
  TempDir dir;
  TRunsTestModel t;
  TModelform* m = t.Model;
  auto* api = AddUnlinkedForm<TAPIInterfaceCompForm>(m, "API");
  api->ModelPath = dir.Path();
  TNumGrid* out = api->OutputControlGrid;
  out->SetCells(ogcEnabled, out->FixedRows(), "TRUE");
  out->SetCells(ogcParameter, out->FixedRows(), "NoSuchOutput");
  api->WriteToFileCheckFld->SetChecked(true);
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // The equation component holds a design-point state: two lines.
  EXPECT_EQ(ReadFileBytes(dir.File("ZOLoutput.txt")), "NoSuchOutput\r\n\r\n\r\n\r\n");
}

} // namespace
} // namespace zol::test
