// The sample single-spool turbojet end to end on the real components: the
// numbers that do not come from the code itself (the shaft's power balance,
// conservation of mass, the design inputs met, the thrust of the jet), an
// off-design point at the design fuel flow that is the design point again,
// and a fuel step whose transient settles where the steady state lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

constexpr double Pamb = 101325; // ISA sea level

class Turbojet : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetDesign D;
  TTurbojetModel e{D};
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
};

} // namespace

TEST_F(Turbojet, DesignPointMeetsItsInputsAndConservesPowerAndMass) {
  ASSERT_TRUE(e.Ready) << AllMessages();
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double acc = Accuracy();
  // The design inputs are met.
  EXPECT_NEAR(e.Inlet->Out1.W, D.W, 1e-9);
  EXPECT_NEAR(e.Comp->Out1.Pt / e.Comp->In1.Pt, D.PR, 1e-9 * D.PR);
  EXPECT_NEAR(e.Comb->Out1.Tt, D.Tt4, 2 * acc * D.Tt4);
  EXPECT_NEAR(e.Comb->Out1.Pt, (1 - D.dPrelB) * e.Comb->In1.Pt, 1e-9 * e.Comb->In1.Pt);
  EXPECT_NEAR(e.Turb->N, D.N, 1e-9);
  // Sea-level static ISA at the engine face.
  EXPECT_NEAR(e.Inlet->In1.Tt, 288.15, 1e-6);
  EXPECT_NEAR(e.Inlet->In1.Pt, Pamb, 1e-3);

  // The shaft's power balance: what the compressor absorbs is what the
  // turbine delivers times the mechanical efficiency. Powers from the
  // enthalpy flows through each machine.
  const double PWc = e.Comp->Out1.W * e.Comp->Out1.H - e.Comp->In1.W * e.Comp->In1.H;
  const double PWt = e.Turb->In1.W * e.Turb->In1.H - e.Turb->Out1.W * e.Turb->Out1.H;
  EXPECT_GT(PWc, 20e6);
  EXPECT_NEAR(PWc, D.EtaMech * PWt, acc * PWc);
  // Mass: the nozzle passes the air and the fuel.
  EXPECT_GT(e.Comb->Wf, 0.8);
  EXPECT_LT(e.Comb->Wf, 1.6);
  EXPECT_NEAR(e.Nozzle->In1.W, e.Inlet->Out1.W + e.Comb->Wf, 1e-9);
  EXPECT_NEAR(e.Nozzle->Out1.W, e.Nozzle->In1.W, 1e-9);
  // Gross thrust of the convergent nozzle: momentum plus pressure thrust.
  const auto& x = e.Nozzle->Out1;
  EXPECT_GT(x.Ps, Pamb); // choked at this pressure ratio
  EXPECT_NEAR(e.Nozzle->Fg, x.W * x.V + (x.Ps - Pamb) * x.A, 1e-9 * e.Nozzle->Fg);
  EXPECT_NEAR(e.Model->FGtotal, e.Nozzle->Fg, 1e-9 * e.Nozzle->Fg);
  EXPECT_GT(e.FN(), 40e3);
  EXPECT_LT(e.FN(), 90e3);
}

namespace {

// A point the runs handed to the case table: model time (or point number),
// fuel flow, spool speed, inlet flow.
struct TRunPoint {
  double Time, Wf, N, W;
};

class TurbojetRuns : public Turbojet {
protected:
  std::vector<TRunPoint> Points;
  double Wfdes = 0;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    // Off-design cases run on maps scaled at their design point.
    e.FocusCase(ctpSteadyState);
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    Wfdes = e.Comb->Wf;
    e.Model->RunOutput.WriteCaseTablePoint = [this](const std::string&, TCalcMode, bool) {
      Points.push_back({e.Model->TransTime, e.Comb->Wf, e.Comp->N, e.Inlet->Out1.W});
      return true;
    };
  }
  void SeriesOptions(double Start, double Step, double End) {
    TTransoptions* o = e.Model->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(Start);
    o->dtdef->SetValue(Step);
    o->Tmax->SetValue(End);
  }
};

} // namespace

TEST_F(TurbojetRuns, OffDesignAtTheDesignFuelFlowIsTheDesignPoint) {
  const double N = e.Comp->N, W = e.Inlet->Out1.W, PR = e.Comp->PR, Tt4 = e.Comb->Out1.Tt,
               FN = e.FN();
  ASSERT_TRUE(e.SolveSteady(Wfdes)) << AllMessages();
  const double acc = Accuracy();
  EXPECT_NEAR(e.Comb->Wf, Wfdes, 1e-12);
  EXPECT_NEAR(e.Comp->N, N, 2 * acc * N);
  EXPECT_NEAR(e.Inlet->Out1.W, W, 2 * acc * W);
  EXPECT_NEAR(e.Comp->PR, PR, 2 * acc * PR);
  EXPECT_NEAR(e.Comb->Out1.Tt, Tt4, 2 * acc * Tt4);
  EXPECT_NEAR(e.FN(), FN, 5 * acc * FN);
  // Off design the shaft still balances and mass is still conserved.
  const double PWc = e.Comp->Out1.W * e.Comp->Out1.H - e.Comp->In1.W * e.Comp->In1.H;
  const double PWt = e.Turb->In1.W * e.Turb->In1.H - e.Turb->Out1.W * e.Turb->Out1.H;
  EXPECT_NEAR(PWc, D.EtaMech * PWt, 2 * acc * PWc);
  // Off design the turbine passes its map flow: the flow errors close within
  // the iteration accuracy.
  EXPECT_NEAR(e.Nozzle->In1.W, e.Inlet->Out1.W + e.Comb->Wf, acc * W);
}

TEST_F(TurbojetRuns, ALinkBrokenBetweenTwoPointsFailsTheNextPointWhichRunsWhenItIsMended) {
  ASSERT_TRUE(e.SolveSteady(Wfdes)) << AllMessages();
  ASSERT_TRUE(e.SolveSteady(Wfdes)) << AllMessages();
  const double FN = e.FN();
  // The nozzle moved away from the turbine's outlet between two points.
  TZOLcomp* nozzle = e.Nozzle->Block();
  ASSERT_NE(nozzle, nullptr);
  const TRect at = nozzle->BoundsRect();
  nozzle->SetBounds(at.Left, at.Top + 300, at.Right - at.Left, at.Bottom - at.Top);
  zol::ClearDialogLog();
  EXPECT_FALSE(e.SolveSteady(Wfdes));
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Nr. 5 Component: Turbine\rLink: ltOut1 not linked"});
  // Back in its place, the point runs as before.
  nozzle->SetBounds(at.Left, at.Top, at.Right - at.Left, at.Bottom - at.Top);
  zol::ClearDialogLog();
  ASSERT_TRUE(e.SolveSteady(Wfdes)) << AllMessages();
  EXPECT_NEAR(e.FN(), FN, 5 * Accuracy() * FN);
}

TEST_F(TurbojetRuns, PartPowerSeriesSlowsTheSpoolAndTheFuelStepSettlesOnIt) {
  // The "Part power" case: four steady states with the fuel flow falling to
  // 70 % of design.
  e.FocusCase(ctpStStSeries);
  e.SetFuelTable({{1, Wfdes}, {2, 0.9 * Wfdes}, {3, 0.8 * Wfdes}, {4, 0.7 * Wfdes}});
  SeriesOptions(1, 1, 4);
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(Points.size(), 4u) << AllMessages();
  const double Ndes = D.N;
  EXPECT_NEAR(Points[0].N, Ndes, 1e-3 * Ndes);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(Points[i].Time, 1.0 + i, 1e-12);
    // The table's values pass through the control's input field (six
    // significant digits).
    EXPECT_NEAR(Points[i].Wf, (1 - 0.1 * i) * Wfdes, 1e-6) << i;
    if (i > 0) {
      EXPECT_LT(Points[i].N, Points[i - 1].N) << i;
      EXPECT_LT(Points[i].W, Points[i - 1].W) << i;
    }
  }
  EXPECT_GT(Points[3].N, 0.7 * Ndes);
  const double N80 = Points[2].N;

  // The "Fuel step" case: 5 s at 0.02 s after the fuel flow steps from 100 %
  // to 80 %. The spool runs down to the steady state of 80 % fuel.
  Points.clear();
  e.FocusCase(ctpTransient);
  e.SetFuelTable({{0, Wfdes}, {0.02, 0.8 * Wfdes}, {5, 0.8 * Wfdes}});
  SeriesOptions(0, 0.02, 5);
  // Stabilised at the start: the series left the spool at 70 % fuel.
  e.Model->Transient_or_StStSeriesCalc(cmTransient, false, false, true, false);
  ASSERT_GE(Points.size(), 251u) << AllMessages();
  EXPECT_NEAR(Points.front().Time, 0, 1e-12);
  EXPECT_NEAR(Points.front().N, Ndes, 1e-3 * Ndes);
  EXPECT_NEAR(Points[250].Time, 5, 1e-9);
  EXPECT_NEAR(Points.back().Wf, 0.8 * Wfdes, 1e-6);
  // It decelerates, without overshooting below the new steady state by more
  // than the tolerance.
  EXPECT_LT(Points[5].N, Ndes);
  for (const TRunPoint& p : Points)
    EXPECT_GT(p.N, N80 * (1 - 0.005)) << p.Time;
  EXPECT_NEAR(Points.back().N, N80, 0.005 * N80);
  // The spool of an engine of this size closes 90 % of the speed change in
  // about 1.2 s (0.06 s with a rotor a thirtieth as heavy).
  const double N90 = Ndes - 0.9 * (Ndes - Points.back().N);
  const auto at90 =
      std::find_if(Points.begin(), Points.end(), [&](const TRunPoint& p) { return p.N <= N90; });
  ASSERT_NE(at90, Points.end());
  EXPECT_GT(at90->Time, 0.9);
  EXPECT_LT(at90->Time, 1.6);
}

TEST_F(TurbojetRuns, HostSteppedTransientStartsAtTheDesignPointAndRunsDown) {
  // As a host steps it: the start stabilised at the design fuel flow, then
  // steps of 0.02 s at 80 %.
  TModelform* m = e.Model;
  e.FocusCase(ctpTransient);
  m->TransOptions->Tmax->SetValue(1e20);
  e.FuelCtrl->Input1->SetValue(Wfdes);
  ASSERT_TRUE(m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02)) << AllMessages();
  ASSERT_TRUE(m->TransientStepCalc(cmTransient, false, 0, 0.02)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, D.N, 1e-3 * D.N);
  e.FuelCtrl->Input1->SetValue(0.8 * Wfdes);
  double N = e.Comp->N;
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(m->TransientStepCalc(cmTransient, false, 0.02 * i, 0.02)) << i << AllMessages();
    // The spool runs down at about 1000 rpm/s at first (some 20 rpm in the
    // first step; its time constant is about 0.5 s); it never speeds up.
    if (i == 1) {
      EXPECT_LT(e.Comp->N, N - 10);
      EXPECT_GT(e.Comp->N, N - 40);
    } else {
      EXPECT_LE(e.Comp->N, N + 1e-6 * N) << i;
    }
    N = e.Comp->N;
    EXPECT_NEAR(e.Comb->Wf, 0.8 * Wfdes, 1e-6) << i;
  }
  EXPECT_NEAR(m->TransTime, 0.22, 1e-9);
}

TEST_F(Turbojet, ADesignCaseThatScalesItsMapsRunsOffDesignPointsAfterItsDesignPoint) {
  // The sample's design case asks for map scale factors at its design point,
  // so that a host may ask it for an off-design point too: the point after
  // the design point meets scaled maps and is the one an off-design case
  // gives.
  ASSERT_TRUE(e.Ready) << AllMessages();
  TTurbojetModel od{D};
  ASSERT_TRUE(od.Ready) << AllMessages();
  od.FocusCase(ctpSteadyState);
  ASSERT_TRUE(od.SolveDesign()) << AllMessages();
  const double Wfdes = od.Comb->Wf;
  ASSERT_TRUE(od.SolveSteady(0.9 * Wfdes)) << AllMessages();

  e.FocusCase(ctpDesign);
  e.Model->GenOptions->CalcMapSFsinDPcases->SetChecked(true);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_NEAR(e.Comb->Wf, Wfdes, 1e-9 * Wfdes);
  ASSERT_TRUE(e.SolveSteady(0.9 * Wfdes)) << AllMessages();
  const double acc = Accuracy();
  EXPECT_LT(e.Comp->N, 0.99 * D.N);
  EXPECT_NEAR(e.Comp->N, od.Comp->N, 2 * acc * od.Comp->N);
  EXPECT_NEAR(e.Inlet->Out1.W, od.Inlet->Out1.W, 2 * acc * od.Inlet->Out1.W);
  EXPECT_NEAR(e.FN(), od.FN(), 5 * acc * od.FN());
}
