// The turboprop end to end on the real components, against figures that do
// not come from the code: the power turbine delivers what the propeller
// absorbs (and the gas generator's turbine what its compressor absorbs),
// the propeller's thrust from its efficiency in flight and from the static
// line of its map at and near rest, the net thrust holding the propeller's,
// the off-design point at the design fuel flow reproducing the design, a
// fuel step that the gas generator follows at its rotor's rate, and the
// prescribed-efficiency propeller at the ideal efficiency's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "source/engine/Dynamics.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

constexpr double Accuracy = 1e-5;
constexpr double Rair = 287.05;

// The standard atmosphere below 11 km: static temperature and pressure.
double IsaT(double Zp) {
  return 288.15 - 0.0065 * Zp;
}
double IsaP(double Zp) {
  return 101325 * std::pow(IsaT(Zp) / 288.15, 9.80665 / (0.0065 * Rair));
}

// The sample map's static line: CT/CPW 2.4 at CPW 0.06 falling by 0.2 per
// 0.12 of CPW (examples/maps/turboprop_propeller.map).
double StaticCtOverCpw(double CPWmap) {
  return 2.5 - CPWmap * 5 / 3;
}

class Turboprop : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbopropDesign D;
  std::unique_ptr<TTurbopropModel> e;

  void Make() {
    e = std::make_unique<TTurbopropModel>(D);
    ASSERT_TRUE(e->Ready) << AllMessages();
    e->Model->IterOptions->Acrcy->SetValue(Accuracy);
    e->FocusCase(ctpSteadyState);
  }
  void SetUp() override { Make(); }
  // The power a turbine delivers to its shaft and what a compressor takes,
  // from enthalpy flows.
  static double Delivered(const TTurbin* t) { return t->In1.W * t->In1.H - t->Out1.W * t->Out1.H; }
  static double Absorbed(const TComprform* c) {
    return c->Out1.W * c->Out1.H - c->In1.W * c->In1.H;
  }
  double n() const { return e->Prop->N / 60; }
  // The propeller's power from its coefficient: rho n^3 D^5 CPW.
  double PropPower(double Rho) const {
    return Rho * n() * n() * n() * std::pow(D.Dprop, 5) * e->Prop->CPW;
  }
  // What every converged point shows; Tol relative.
  void CheckBalances(double Tol) {
    const double Pprop = e->Prop->dHWadiab;
    EXPECT_GT(Pprop, 2e5);
    EXPECT_NEAR(D.EtaMech * Delivered(e->Pt), Pprop, Tol * Pprop);
    EXPECT_NEAR(D.EtaMech * Delivered(e->Ggt), Absorbed(e->Comp), Tol * Absorbed(e->Comp));
    EXPECT_NEAR(e->Nozzle->Out1.W, e->Inlet->Out1.W + e->Comb->Wf, Tol * e->Inlet->Out1.W);
    // The propeller turns with the power turbine through the gear.
    EXPECT_NEAR(e->Prop->N, e->Pt->N * D.Nprop / D.Npt, 1e-9 * e->Prop->N);
    // The gross thrust holds the propeller's beside the jet's.
    EXPECT_NEAR(e->Model->FGtotal, e->Nozzle->Fg + e->Prop->FNprop, 1e-9 * e->Model->FGtotal);
    EXPECT_NEAR(e->FN(), e->Model->FGtotal - e->Inlet->Out1.W * e->Prop->In1.V, 1e-6 * e->FN());
  }
};

} // namespace

TEST_F(Turboprop, DesignPointMeetsItsInputsInFlight) {
  ASSERT_TRUE(e->SolveDesign()) << AllMessages();
  const double Ts = IsaT(D.Zp), Ps = IsaP(D.Zp), rho = Ps / (Rair * Ts);
  const double V = D.Mach * std::sqrt(1.4 * Rair * Ts);
  EXPECT_NEAR(e->Prop->In1.V, V, 2e-3 * V);
  EXPECT_NEAR(e->Prop->In1Rho, rho, 1e-3 * rho);
  EXPECT_NEAR(e->Prop->N, D.Nprop, 1e-9);
  EXPECT_NEAR(e->Pt->N, D.Npt, 1e-9);
  EXPECT_NEAR(e->Comb->Out1.Tt, D.Tt4, 2 * Accuracy * D.Tt4);
  EXPECT_NEAR(e->Comp->Out1.Pt / e->Comp->In1.Pt, D.PR, 1e-9 * D.PR);
  EXPECT_NEAR(e->Prop->J, V / (n() * D.Dprop), 2e-3 * e->Prop->J);
  EXPECT_NEAR(e->Prop->CPW, D.CPWdes, 1e-9);
  EXPECT_NEAR(e->Prop->dHWadiab, PropPower(rho), 1e-3 * e->Prop->dHWadiab);
  // In flight above the threshold advance ratio: thrust = eta P / V.
  ASSERT_GT(e->Prop->J, double(e->Prop->Jthreshold->Value()));
  EXPECT_NEAR(e->Prop->FNprop, D.EtaProp * e->Prop->dHWadiab / e->Prop->In1.V,
              1e-9 * e->Prop->FNprop);
  CheckBalances(2 * Accuracy);
  // The design power coefficient leaves the nozzle a pressure ratio of
  // about 1.1 to 1.3.
  const double npr = e->Nozzle->In1.Pt / Ps;
  EXPECT_GT(npr, 1.1);
  EXPECT_LT(npr, 1.3);
}

TEST_F(Turboprop, OffDesignAtTheDesignFuelIsTheDesignPointAndLessFuelSlowsThePropeller) {
  ASSERT_TRUE(e->SolveDesign()) << AllMessages();
  const double Wfdes = e->Comb->Wf, FN = e->FN(), Ngg = e->Comp->N;
  ASSERT_TRUE(e->SolveSteady(Wfdes)) << AllMessages();
  EXPECT_NEAR(e->Pt->N, D.Npt, 2 * Accuracy * D.Npt);
  EXPECT_NEAR(e->Comp->N, Ngg, 2 * Accuracy * Ngg);
  EXPECT_NEAR(e->FN(), FN, 5 * Accuracy * FN);
  CheckBalances(2 * Accuracy);
  double lastN = e->Pt->N, lastFN = e->FN();
  for (double f : {0.9, 0.8, 0.7}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(e->SolveSteady(f * Wfdes)) << AllMessages();
    CheckBalances(2 * Accuracy);
    EXPECT_LT(e->Pt->N, lastN);
    EXPECT_LT(e->FN(), lastFN);
    lastN = e->Pt->N;
    lastFN = e->FN();
  }
}

// A fuel step from the design fuel flow to 90 %: the gas generator, a rotor
// of an engine of this size, closes 90 % of its speed change in about 1.7 s
// (7 s with the turbine's default inertia), and settles on the steady state
// of 90 % fuel; the power turbine's speed, a free state of the solver, meets
// the propeller's power balance at every step.
TEST_F(Turboprop, AFuelStepMovesTheGasGeneratorAtTheRateOfItsRotor) {
  ASSERT_TRUE(e->SolveDesign()) << AllMessages();
  const double Wfdes = e->Comb->Wf, NggDes = e->Comp->N;
  ASSERT_TRUE(e->SolveSteady(0.9 * Wfdes)) << AllMessages();
  const double Ngg90 = e->Comp->N;
  struct TPoint {
    double Time, Ngg;
  };
  std::vector<TPoint> points;
  e->Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    points.push_back({e->Model->TransTime, e->Comp->N});
    // The gas generator's shaft is out of balance by what accelerates it;
    // the power turbine's is balanced.
    const double Pprop = e->Prop->dHWadiab;
    EXPECT_NEAR(D.EtaMech * Delivered(e->Pt), Pprop, 2 * Accuracy * Pprop) << e->Model->TransTime;
    return true;
  };
  e->FocusCase(ctpTransient);
  e->SetFuelTable({{0, Wfdes}, {0.02, 0.9 * Wfdes}, {6, 0.9 * Wfdes}});
  TTransoptions* o = e->Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(0);
  o->dtdef->SetValue(0.02);
  o->Tmax->SetValue(6);
  e->Model->Transient_or_StStSeriesCalc(cmTransient, false, false, true, false);
  ASSERT_GE(points.size(), 301u) << AllMessages();
  EXPECT_NEAR(points.front().Ngg, NggDes, 1e-3 * NggDes);
  EXPECT_NEAR(points.back().Ngg, Ngg90, 0.005 * Ngg90);
  const double n90 = NggDes - 0.9 * (NggDes - Ngg90);
  const auto at90 =
      std::find_if(points.begin(), points.end(), [&](const TPoint& p) { return p.Ngg <= n90; });
  ASSERT_NE(at90, points.end());
  EXPECT_GT(at90->Time, 1.2);
  EXPECT_LT(at90->Time, 2.2);
}

// At rest the thrust is the static line's, CT/CPW P / (D n); below the
// threshold advance ratio it blends linearly in J into the thrust of the
// map at the threshold.
TEST_F(Turboprop, BelowTheThresholdAdvanceRatioTheStaticLineSetsTheThrust) {
  ASSERT_TRUE(e->SolveDesign()) << AllMessages();
  const double Wfdes = e->Comb->Wf;
  // The static line's scale: CTstdes / CPWdes at the design's map CPW.
  const double sf = D.CTstdes / D.CPWdes / StaticCtOverCpw(e->Prop->CPWmap);
  const double Jth = e->Prop->Jthreshold->Value();
  for (double mach : {0.0, 0.02}) {
    SCOPED_TRACE(mach);
    e->SetOffDesignFlight(0, mach);
    ASSERT_TRUE(e->SolveSteady(TTurbopropModel::TakeoffFuel * Wfdes)) << AllMessages();
    CheckBalances(2 * Accuracy);
    const double V = mach * std::sqrt(1.4 * Rair * 288.15), J = V / (n() * D.Dprop);
    ASSERT_LT(J, Jth);
    EXPECT_NEAR(e->Prop->J, J, 1e-3 * Jth);
    const double P = e->Prop->dHWadiab;
    EXPECT_NEAR(P, PropPower(1.225), 1e-3 * P);
    const double Fstatic = sf * StaticCtOverCpw(e->Prop->CPWmap) * P / (D.Dprop * n());
    EXPECT_NEAR(e->Prop->FNprop_static, Fstatic, 1e-6 * Fstatic);
    // The map's thrust at the threshold: eta CPW / Jth rho n^2 D^4 (the map
    // efficiency is not scaled: its design value is the design's).
    const double Fmap =
        e->Prop->ETAmap * e->Prop->CPW / Jth * e->Prop->In1Rho * n() * n() * std::pow(D.Dprop, 4);
    const double r = e->Prop->J / Jth;
    EXPECT_NEAR(e->Prop->FNprop, Fstatic + r * (Fmap - Fstatic), 1e-6 * Fstatic);
    EXPECT_NEAR(e->Prop->ETA, r * e->Prop->ETAmap, 1e-9);
    // At rest the static thrust is most of the net thrust.
    if (mach == 0) {
      EXPECT_GT(e->Prop->FNprop, 0.8 * e->FN());
    }
  }
}

// The prescribed-efficiency propeller at a given power turbine speed takes
// what the turbine leaves on the shaft, at its efficiency or the ideal
// (actuator disc) one where that is lower.
TEST_F(Turboprop, PrescribedEfficiencyPropellerAtAGivenSpeedIsLimitedByTheIdealEfficiency) {
  D.PropType = 0;
  for (double eta : {0.87, 0.995}) {
    SCOPED_TRACE(eta);
    D.EtaProp = eta;
    Make();
    ASSERT_TRUE(e->SolveDesign()) << AllMessages();
    const double Wfdes = e->Comb->Wf;
    for (double f : {1.0, 0.8}) {
      SCOPED_TRACE(f);
      if (f < 1) {
        ASSERT_TRUE(e->SolveSteady(f * Wfdes)) << AllMessages();
      }
      EXPECT_NEAR(e->Pt->N, D.Npt, 1e-9);
      const double P = e->Prop->dHWadiab, V = e->Prop->In1.V, Vjet = e->Prop->Vjet_id;
      EXPECT_NEAR(P, D.EtaMech * Delivered(e->Pt), 2 * Accuracy * P);
      // The jet speed of the disc that turns P into thrust.
      const double A = std::numbers::pi * D.Dprop * D.Dprop / 4;
      EXPECT_NEAR(e->Prop->In1Rho * A * (V + Vjet) * (Vjet * Vjet - V * V) / 4, P, 1e-3 * P);
      const double ideal = 2 / (1 + Vjet / V);
      EXPECT_NEAR(e->Prop->FNprop, std::min(eta, ideal) * P / V, 1e-9 * e->Prop->FNprop);
      EXPECT_NEAR(e->Model->FGtotal, e->Nozzle->Fg + e->Prop->FNprop, 1e-9 * e->Model->FGtotal);
      if (eta > 0.99) {
        EXPECT_LT(ideal, eta);
      }
    }
  }
}
