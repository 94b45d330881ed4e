// The series generators on the sample turbojet: a loop series through the
// loop case control and an envelope through the flight-condition and fuel
// control tables, each run as a steady-state series of a few points.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/FlyCon.h"
#include "source/controls/LoopCaseCtrl.h"
#include "source/controls/OperEnvSched.h"
#include "source/controls/SeriesList.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

// One recorded point of a series run: its time, the combustor's fuel flow, the compressor's speed,
// and the altitude and Mach number of the flight conditions.
struct TPoint {
  double Time, Wf, N, Zp, Mach;
};

class SeriesGenerators : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  // Fuel flow of the solved design point, set in SetUp; the tests state their fuel flows as
  // fractions of it.
  double Wfdes = 0;
  std::vector<TPoint> Points;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    ASSERT_TRUE(e.SolveSampleDesign(ctpSteadyState)) << AllMessages();
    Wfdes = e.Comb->Wf;
    // Stands in for the case table's writer: each call appends the model's current values to
    // Points, so the tests check what the engine ran at and not what the tables asked for. It is
    // set after the design solve, which leaves Points empty until then.
    e.Model->RunOutput.WriteCaseTablePoint = [this](const std::string&, TCalcMode, bool) {
      auto* fc = dynamic_cast<TFormFlyCon*>(e.Model->FlightConditions);
      Points.push_back({e.Model->TransTime, e.Comb->Wf, e.Comp->N, fc->AmbConditions.Zp,
                        fc->AmbConditions.Mach});
      return true;
    };
    e.FocusCase(ctpStStSeries);
    // As loading the case would: the flight conditions offer their table.
    dynamic_cast<TFormFlyCon*>(e.Model->FlightConditions)->InitializeControlStates();
    // One calculation step per point, from the first point on.
    e.Model->TransOptions->AlwaysDefStartTimeCheckFld->SetChecked(true);
  }
};

} // namespace

TEST_F(SeriesGenerators, ALoopSeriesOfFuelFlowsRunsPointByPoint) {
  auto* lc = dynamic_cast<TLoopCaseCtrlForm*>(e.Add("TLoopCaseCtrlForm", "Loops"));
  ASSERT_TRUE(lc);
  lc->InitializeControlStates();
  lc->NpointIntervalsNumFld->SetValue(1);
  TLoopCaseCtrlForm::TLoop l = lc->Loop(1);
  l.Comp->SetText("FuelControl");
  l.Par->SetText(e.FuelCtrl->Input1->Name());
  ASSERT_TRUE(lc->LoadParameterColumn(1));
  l.Active->SetChecked(true);
  // From the design flow down to 80 % in steps of -10 %, both ends included: 1.0, 0.9 and 0.8
  // times Wfdes, hence the three list entries expected below. The increment is negative because
  // the end lies below the start.
  l.Start->SetValue(Wfdes);
  l.End->SetValue(0.8 * Wfdes);
  l.Incr->SetValue(-0.1 * Wfdes);
  lc->GenerateLoopList(1);
  ASSERT_EQ(SeriesListLength(l.List), 3);
  ASSERT_TRUE(lc->GenerateLoopSeries()) << AllMessages();
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(Points.size(), 3u) << AllMessages();
  for (size_t i = 0; i < 3; ++i) {
    // The loop series counts its time from 1, whereas the envelope's points below start at 0.
    EXPECT_NEAR(Points[i].Time, 1.0 + static_cast<double>(i), 1e-12);
    EXPECT_NEAR(Points[i].Wf, (1 - 0.1 * static_cast<double>(i)) * Wfdes, 1e-6) << i;
    if (i > 0) {
      EXPECT_LT(Points[i].N, Points[i - 1].N) << i;
    }
  }
}

TEST_F(SeriesGenerators, AnEnvelopeRunsThroughTheFlightAndFuelControlTables) {
  auto* es = dynamic_cast<TOperEnvSchedForm*>(e.Add("TOperEnvSchedForm", "Envelope"));
  ASSERT_TRUE(es);
  es->FormShow(nullptr);
  // Fills column 0 below the grid's fixed rows, sizing the grid to exactly the values given.
  auto list = [](TNumGrid* G, std::vector<double> V) {
    G->SetRowCount(G->FixedRows() + static_cast<int32_t>(V.size()));
    for (size_t i = 0; i < V.size(); ++i)
      G->SetDValues(0, G->FixedRows() + static_cast<int32_t>(i), V[i]);
  };
  // Two altitudes, two Mach numbers and two fuel flows combine to 2 * 2 * 2 = 8 points.
  list(es->PNumGrid, {0, 1000});
  list(es->VNumGrid, {0, 0.2});
  list(es->CtrlNumGrid, {0.9 * Wfdes, 0.8 * Wfdes});
  es->OperEncSchedCtrlCompCBoxFld->SetText("FuelControl");
  ASSERT_TRUE(es->ApplyEnvelope()) << AllMessages();
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(Points.size(), 8u) << AllMessages();
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(Points[i].Time, static_cast<double>(i), 1e-12);
    // The fuel flow varies fastest, then the Mach number, and the altitude slowest: point 5 has
    // altitude 1000, Mach 0 since (5 / 2) % 2 is 0, and 0.8 * Wfdes since 5 is odd.
    EXPECT_NEAR(Points[i].Zp, i < 4 ? 0 : 1000, 1e-9) << i;
    EXPECT_NEAR(Points[i].Mach, (i / 2) % 2 == 0 ? 0 : 0.2, 1e-9) << i;
    EXPECT_NEAR(Points[i].Wf, (i % 2 == 0 ? 0.9 : 0.8) * Wfdes, 1e-6) << i;
  }
}
