// The two-spool turbofan end to end on the real components, against figures
// that do not come from the code: the mass through both nozzles, the bypass
// share, each shaft's power balance with its cooling flows, the core's
// overall pressure ratio, the thrust of both jets; an off-design point at
// the design fuel flow that is the design point again, part power, a fuel
// step that settles, and the fan component in place of fan and splitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbofanModel.h"
#include "source/engine/Dynamics.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

constexpr double PambSLS = 101325; // ISA sea level
constexpr double Accuracy = 1e-5;

class Turbofan : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbofanDesign D;
  TTurbofanModel e{D};

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.Model->IterOptions->Acrcy->SetValue(Accuracy);
  }
  const TGasconditions& Bleed(int32_t Nr) {
    return e.Model->Dynamics.GetBleedbyNr(Nr)->BleedFlowConditions;
  }
  // The power a compressor absorbs, bleeds counted, from enthalpy flows.
  static double Absorbed(const TComprform* c, double BleedWH = 0) {
    return c->Out1.W * c->Out1.H + BleedWH - c->In1.W * c->In1.H;
  }
  // The power a turbine delivers, its cooling flow entering.
  static double Delivered(const TTurbin* t, const TGasconditions& Cooling) {
    return t->In1.W * t->In1.H + Cooling.W * Cooling.H - t->Out1.W * t->Out1.H;
  }
  // The physics every converged point must show; Tol is relative.
  void CheckBalances(double Tol) {
    const double W = e.Inlet->Out1.W, Wf = e.Comb->Wf;
    const double Pamb = e.FlyCon->AmbConditions.Ps, V = e.FlyCon->AmbConditions.Vt;
    // Mass: both nozzles pass the air and the fuel, the cooling returned.
    EXPECT_NEAR(e.CoreNozzle->Out1.W + e.BypassNozzle->Out1.W, W + Wf, Tol * W);
    // The bypass carries the split fraction of the inlet flow.
    const double SFr = e.Split->SFrcalc;
    EXPECT_NEAR(e.BypassNozzle->Out1.W, SFr * W, Tol * W);
    EXPECT_NEAR(e.Booster->In1.W, (1 - SFr) * W, Tol * W);
    // Each shaft balances.
    const TGasconditions &b1 = Bleed(1), &b2 = Bleed(2);
    EXPECT_NEAR(b1.W, D.CoolHpt * e.Hpc->In1.W, 1e-9 * W);
    EXPECT_NEAR(b2.W, D.CoolLpt * e.Hpc->In1.W, 1e-9 * W);
    const double PWhpc = Absorbed(e.Hpc, b1.W * b1.H + b2.W * b2.H);
    const double PWlp = Absorbed(e.Fan) + Absorbed(e.Booster);
    // (Thinner air in flight at altitude takes less power.)
    const double PWmin = V > 0 ? 2e6 : 5e6;
    EXPECT_GT(PWhpc, PWmin);
    EXPECT_GT(PWlp, PWmin);
    EXPECT_NEAR(PWhpc, D.EtaMech * Delivered(e.Hpt, b1), 2 * Tol * PWhpc);
    EXPECT_NEAR(PWlp, D.EtaMech * Delivered(e.Lpt, b2), 2 * Tol * PWlp);
    // The overall pressure ratio is the core path's product.
    const double OPR = e.Fan->Out1.Pt / e.Fan->In1.Pt * e.Split->Out1.Pt / e.Split->In1.Pt *
                       e.Booster->Out1.Pt / e.Booster->In1.Pt * e.Hpc->Out1.Pt / e.Hpc->In1.Pt;
    EXPECT_NEAR(e.Comb->OPR, OPR, 1e-9 * OPR);
    // Each jet's gross thrust.
    for (const TExhNozzleForm* n : {e.CoreNozzle, e.BypassNozzle}) {
      const auto& x = n->Out1;
      EXPECT_NEAR(n->Fg, x.W * x.V + (x.Ps - Pamb) * x.A, 1e-9 * n->Fg) << n->CompName->Text();
    }
    EXPECT_NEAR(e.Model->FGtotal, e.CoreNozzle->Fg + e.BypassNozzle->Fg, 1e-9 * e.Model->FGtotal);
    // Net thrust: less the ram drag of the inlet flow.
    EXPECT_NEAR(e.FN(), e.Model->FGtotal - W * V, 1e-6 * e.Model->FGtotal);
  }
};

} // namespace

TEST_F(Turbofan, DesignPointMeetsItsInputsAndBalances) {
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_NEAR(e.Inlet->Out1.W, D.W, 1e-9 * D.W);
  EXPECT_NEAR(e.Split->SFrcalc, D.SFr, 1e-12);
  const struct {
    const TComprform* C;
    double PR;
  } prs[] = {{e.Fan, D.PRfan}, {e.Booster, D.PRbooster}, {e.Hpc, D.PRhpc}};
  for (const auto& p : prs)
    EXPECT_NEAR(p.C->Out1.Pt / p.C->In1.Pt, p.PR, 1e-9 * p.PR) << p.C->CompName->Text();
  EXPECT_NEAR(e.Comb->Out1.Tt, D.Tt4, 2 * Accuracy * D.Tt4);
  EXPECT_NEAR(e.Fan->N, D.Nlp, 1e-9 * D.Nlp);
  EXPECT_NEAR(e.Hpc->N, D.Nhp, 1e-9 * D.Nhp);
  CheckBalances(Accuracy);
  // A hand cycle with constant properties puts the point near 86 kN at a
  // specific consumption near 0.028 kg/(N h), both nozzles unchoked.
  EXPECT_GT(e.FN(), 70e3);
  EXPECT_LT(e.FN(), 100e3);
  const double tsfc = e.Comb->Wf * 3600 / e.FN();
  EXPECT_GT(tsfc, 0.022);
  EXPECT_LT(tsfc, 0.034);
  EXPECT_NEAR(e.CoreNozzle->Out1.Ps, PambSLS, 1);
  EXPECT_NEAR(e.BypassNozzle->Out1.Ps, PambSLS, 1);
}

TEST_F(Turbofan, OffDesignAtTheDesignFuelFlowIsTheDesignPointAndPartPowerBalances) {
  // Off-design cases run on maps scaled at their design point.
  e.FocusCase(ctpSteadyState);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf, W = e.Inlet->Out1.W, Nlp = e.Fan->N, Nhp = e.Hpc->N,
               SFr = e.Split->SFrcalc, FN = e.FN(), Tt4 = e.Comb->Out1.Tt;
  ASSERT_TRUE(e.SolveSteady(Wfdes)) << AllMessages();
  EXPECT_NEAR(e.Inlet->Out1.W, W, 2 * Accuracy * W);
  EXPECT_NEAR(e.Fan->N, Nlp, 2 * Accuracy * Nlp);
  EXPECT_NEAR(e.Hpc->N, Nhp, 2 * Accuracy * Nhp);
  EXPECT_NEAR(e.Split->SFrcalc, SFr, 2 * Accuracy);
  EXPECT_NEAR(e.Comb->Out1.Tt, Tt4, 2 * Accuracy * Tt4);
  EXPECT_NEAR(e.FN(), FN, 5 * Accuracy * FN);
  CheckBalances(2 * Accuracy);

  // Part power, down the series' fuel flows: both spools slow, the thrust
  // falls, the balances hold.
  double lastN = Nlp, lastFN = FN;
  for (double f : {0.85, 0.7, 0.6}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(e.SolveSteady(f * Wfdes)) << AllMessages();
    EXPECT_LT(e.Fan->N, lastN);
    EXPECT_LT(e.FN(), lastFN);
    CheckBalances(2 * Accuracy);
    lastN = e.Fan->N;
    lastFN = e.FN();
  }
}

TEST_F(Turbofan, FuelStepTransientSettlesOnThePartPowerSteadyState) {
  e.FocusCase(ctpSteadyState);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf, NlpDes = e.Fan->N;
  ASSERT_TRUE(e.SolveSteady(0.85 * Wfdes)) << AllMessages();
  const double Nlp85 = e.Fan->N, Nhp85 = e.Hpc->N;

  struct TPoint {
    double Time, Wf, Nlp, Nhp;
  };
  std::vector<TPoint> points;
  e.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    points.push_back({e.Model->TransTime, e.Comb->Wf, e.Fan->N, e.Hpc->N});
    return true;
  };
  e.FocusCase(ctpTransient);
  e.SetFuelTable({{0, Wfdes}, {0.02, 0.85 * Wfdes}, {3, 0.85 * Wfdes}});
  TTransoptions* o = e.Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(0);
  o->dtdef->SetValue(0.02);
  o->Tmax->SetValue(3);
  // Stabilised at the start on the design fuel flow.
  e.Model->Transient_or_StStSeriesCalc(cmTransient, false, false, true, false);
  ASSERT_GE(points.size(), 151u) << AllMessages();
  EXPECT_NEAR(points.front().Nlp, NlpDes, 1e-3 * NlpDes);
  EXPECT_NEAR(points[150].Time, 3, 1e-9);
  EXPECT_NEAR(points.back().Wf, 0.85 * Wfdes, 1e-6 * Wfdes);
  EXPECT_LT(points[5].Nhp, points.front().Nhp);
  EXPECT_NEAR(points.back().Nlp, Nlp85, 0.005 * Nlp85);
  EXPECT_NEAR(points.back().Nhp, Nhp85, 0.005 * Nhp85);
  // Spools of an engine of this size close 90 % of their speed change in
  // about a second each (0.14 and 0.2 s with rotors an eighth as heavy).
  const struct {
    const char* Spool;
    double TPoint::*N;
    double From, To;
  } spools[] = {{"low-pressure", &TPoint::Nlp, NlpDes, Nlp85},
                {"high-pressure", &TPoint::Nhp, points.front().Nhp, Nhp85}};
  for (const auto& s : spools) {
    SCOPED_TRACE(s.Spool);
    const double n90 = s.From - 0.9 * (s.From - s.To);
    const auto at90 =
        std::find_if(points.begin(), points.end(), [&](const TPoint& p) { return p.*s.N <= n90; });
    ASSERT_NE(at90, points.end());
    EXPECT_GT(at90->Time, 0.7);
    EXPECT_LT(at90->Time, 1.6);
  }
}

// Up to 10668 m and Mach 0.8 in five points on the host's point table:
// every point balances, in flight with its ram drag, and the combustor exit
// stays within 1300 to 1600 K.
TEST_F(Turbofan, AltitudeSeriesBalancesAndKeepsTheCombustorExitWithinItsLimits) {
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  e.FocusCase(ctpStStSeries);
  ASSERT_TRUE(e.PlaceHostInterface());
  e.SetAltitudeSeries(true);
  for (int32_t r = 1; r <= 3; ++r)
    ASSERT_TRUE(e.Host->RowValid(r)) << r;
  TTransoptions* o = e.Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(1);
  o->dtdef->SetValue(1);
  o->Tmax->SetValue(5);
  int32_t point = 0;
  e.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    SCOPED_TRACE(point);
    const TAmbConditions& a = e.FlyCon->AmbConditions;
    EXPECT_NEAR(a.Zp, TTurbofanModel::AltitudeTop * point / 4, 1e-6);
    EXPECT_NEAR(a.Mach, TTurbofanModel::MachTop * point / 4, 1e-9);
    EXPECT_NEAR(e.Comb->Wf, TTurbofanModel::AltitudeFuel[point], 1e-9);
    EXPECT_GT(e.Comb->Out1.Tt, 1300);
    EXPECT_LT(e.Comb->Out1.Tt, 1600);
    CheckBalances(2 * Accuracy);
    if (point == 4) {
      // The top of the series: the standard atmosphere at 10668 m.
      EXPECT_NEAR(a.Ps, 101325 * std::pow(1 - 0.0065 * 10668 / 288.15, 5.25588), 5);
      EXPECT_GT(e.Inlet->Out1.W * a.Vt, 0.5 * e.Model->FGtotal) << "ram drag";
    }
    ++point;
    return true;
  };
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  EXPECT_EQ(point, 5) << AllMessages();
}

// The fan component in place of the fan and the splitter, both sides given
// the fan's design PR and efficiency, the split's BPR and the fan map: the
// same engine, so the same design point, and part power converges.
TEST(TurbofanFanComponent, ReproducesTheFanAndSplitterEngine) {
  DialogScope dialogs;
  TTurbofanDesign D;
  D.SFr = 8.0 / 9;
  TTurbofanModel split{D};
  D.FanComponent = true;
  TTurbofanModel fan{D};
  ASSERT_TRUE(split.Ready) << AllMessages();
  ASSERT_TRUE(fan.Ready) << AllMessages();
  for (TTurbofanModel* e : {&split, &fan}) {
    e->Model->IterOptions->Acrcy->SetValue(Accuracy);
    e->FocusCase(ctpSteadyState);
    ASSERT_TRUE(e->SolveDesign()) << AllMessages();
  }
  auto compare = [&](double Tol) {
    const struct {
      const char* Name;
      double Split, Fan;
    } rows[] = {
        {"FN", split.FN(), fan.FN()},
        {"WF", split.Comb->Wf, fan.Comb->Wf},
        {"W1", split.Inlet->Out1.W, fan.Inlet->Out1.W},
        {"BPR", split.Split->SFrcalc / (1 - split.Split->SFrcalc), fan.FanC->BPR},
        {"OPR", split.Comb->OPR, fan.Comb->OPR},
        {"Tt4", split.Comb->Out1.Tt, fan.Comb->Out1.Tt},
        {"N1", split.Lpt->N, fan.Lpt->N},
        {"N2", split.Hpt->N, fan.Hpt->N},
        {"FG_core", split.CoreNozzle->Fg, fan.CoreNozzle->Fg},
        {"FG_byp", split.BypassNozzle->Fg, fan.BypassNozzle->Fg},
    };
    for (const auto& r : rows)
      EXPECT_NEAR(r.Fan, r.Split, Tol * std::fabs(r.Split)) << r.Name;
  };
  compare(2 * Accuracy);
  const double Wfdes = split.Comb->Wf;
  for (TTurbofanModel* e : {&split, &fan})
    ASSERT_TRUE(e->SolveSteady(0.85 * Wfdes)) << AllMessages();
  EXPECT_LT(fan.Lpt->N, D.Nlp);
}
