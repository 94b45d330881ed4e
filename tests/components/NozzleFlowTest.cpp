// The nozzle flow calculation on its own: the choked and unchoked convergent
// nozzle against the ideal-gas relations, and every convergent-divergent
// regime with its exit state, flow and thrust sign.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "source/components/ExhNozzle.h"
#include "source/gas/GasProps.h"

using namespace zol::test;

namespace {

TGasconditions Air(double Tt, double Pt, double W) {
  TGasconditions s;
  s.Composition = StdAirComposition;
  s.Tt = Tt;
  s.Pt = Pt;
  s.W = W;
  s.Wgas = W;
  s.H = GetH(s.Composition, Tt);
  return s;
}

struct Result {
  bool ok = false;
  TNozzleRegime regime = nrNone;
  TGasconditions exit, throat;
  double Fg = 0;     // gross thrust, N
  double Fpress = 0; // its pressure part, N
};

// One flow calculation through a throat of area Athroat and an exit of
// Athroat * ratio against Pe.
Result Flow(double Pt, double Tt, double Pe, double Athroat, double ratio, bool conDi,
            TCalcMode Mode = cmSteadyState, bool ideal = false) {
  TNozzleFlow f;
  f.Pe = Pe;
  f.Athroat = Athroat;
  f.Acondiratio = ratio;
  f.ConDi = conDi;
  f.IdealCompleteExpansion = ideal;
  const TGasconditions in = Air(Tt, Pt, 1);
  Result r;
  r.exit = in;
  r.exit.A = Athroat * ratio;
  f.Throat = in;
  f.Throat.A = Athroat;
  r.ok = f.CalcNozzleFlow(Mode, in, r.exit, 1e-5, "Nozzle", "Nozzle");
  r.regime = f.Regime;
  r.throat = f.Throat;
  r.Fpress = (r.exit.Ps - Pe) * r.exit.A;
  r.Fg = r.Fpress + r.exit.W * r.exit.V;
  return r;
}

void ExpectWithin(double actual, double expected, double relTol, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * relTol) << what;
}

} // namespace

// The ideal-gas reference (gamma 4/3, R 287) of a choked convergent nozzle:
// 20 kg/s at Pt 2.5 bar, Tt 900 K against 101325 Pa. The real gas agrees
// within 1 %.
TEST(NozzleFlow, ChokedConvergentNozzleAgreesWithTheIdealGas) {
  DialogScope dialogs;
  const Result r = Flow(2.5e5, 900, 101325, 1, 1, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.regime, nrConvergentChoked);
  EXPECT_NEAR(r.exit.Mach, 1, 1e-9);
  // Per unit area; the area that passes 20 kg/s, and its thrust.
  const double A = 20 / r.exit.W;
  ExpectWithin(r.exit.Ts, 771.43, 0.01, "Ts");
  ExpectWithin(r.exit.V, 543.32, 0.01, "V");
  ExpectWithin(r.exit.Ps, 1.34944e5, 0.01, "Ps");
  ExpectWithin(A, 0.060394, 0.01, "A");
  ExpectWithin(r.Fg * A, 12896.8, 0.01, "Fg");
  EXPECT_GT(r.Fpress, 0) << "choked: the exit pressure lies above Pe";
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(NozzleFlow, UnchokedConvergentNozzleExpandsToTheExhaustPressure) {
  const Result r = Flow(1.5e5, 900, 101325, 1, 1, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.regime, nrConvergent);
  EXPECT_DOUBLE_EQ(r.exit.Ps, 101325);
  ExpectWithin(r.exit.Mach, 0.7863, 0.01, "M");
  ExpectWithin(r.exit.V, 439.4, 0.01, "V");
  EXPECT_NEAR(r.Fpress, 0, 1e-9);
  EXPECT_EQ(r.throat.W, r.exit.W);
}

TEST(NozzleFlow, PressureRatioOneGivesNoVelocityNoThrust) {
  const Result r = Flow(101325, 600, 101325, 1, 1, false);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.exit.V, 0, 1e-3);
  EXPECT_NEAR(r.Fg, 0, 1e-3);
}

// Each con-di regime: the pressures and the area ratio that reach it, with
// the sign of the pressure thrust it must show (the gross thrust is always
// positive for a forward flow).
TEST(NozzleFlow, EveryConDiRegimeIsReachedWithTheRightThrust) {
  struct Case {
    const char* name;
    double Pt, Pe, ratio;
    bool ideal;
    TNozzleRegime regime;
    int pressureThrustSign;
    bool supersonicExit;
  };
  const Case cases[] = {
      {"under-expanded", 10e5, 1e5, 1.2, false, nrUnderExpanded, +1, true},
      {"shock outside", 5e5, 1e5, 2.0, false, nrShockOutside, -1, true},
      {"shock inside", 1.5e5, 1e5, 2.0, false, nrShockInside, 0, false},
      {"unchoked", 1.02e5, 1e5, 2.0, false, nrConDiUnchoked, 0, false},
      {"ideal expansion", 10e5, 1e5, 1.2, true, nrIdealExpansion, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScope dialogs;
    const Result r = Flow(c.Pt, 900, c.Pe, 1, c.ratio, true, cmSteadyState, c.ideal);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.regime, c.regime);
    EXPECT_GT(r.Fg, 0);
    if (c.pressureThrustSign > 0) {
      EXPECT_GT(r.Fpress, 1);
    } else if (c.pressureThrustSign < 0) {
      EXPECT_LT(r.Fpress, -1);
    } else {
      EXPECT_NEAR(r.exit.Ps, c.Pe, 1e-6 * c.Pe);
    }
    EXPECT_EQ(r.exit.Mach > 1, c.supersonicExit) << r.exit.Mach;
    // What the throat passes leaves through the exit.
    EXPECT_NEAR(r.exit.W, r.throat.W, 1e-3 * r.throat.W);
    const bool choked = c.regime != nrConDiUnchoked;
    if (choked) {
      EXPECT_DOUBLE_EQ(r.throat.Mach, 1);
    } else {
      EXPECT_LT(r.throat.Mach, 1);
    }
    // The exit's energy balance holds: Ht = H(Ts) + V^2/2.
    const double H = GetH(StdAirComposition, r.exit.Ts) + r.exit.V * r.exit.V / 2;
    EXPECT_NEAR(H, GetH(StdAirComposition, 900), 2e-4 * GetCp(StdAirComposition, 900) * 900);
    EXPECT_TRUE(dialogs.Log().empty());
  }
}

// The throat flow does not depend on the exit once the throat is choked.
TEST(NozzleFlow, AChokedThroatPassesTheSameFlowWhateverTheExit) {
  const Result conv = Flow(5e5, 900, 1e5, 1, 1, false);
  for (double ratio : {1.2, 2.0, 3.0}) {
    const Result cd = Flow(5e5, 900, 1e5, 1, ratio, true);
    ASSERT_TRUE(cd.ok);
    EXPECT_NEAR(cd.exit.W, conv.exit.W, 2e-3 * conv.exit.W) << ratio;
  }
}

// A con-di nozzle whose exit is not wider than its throat is a convergent one.
TEST(NozzleFlow, AConDiNozzleWithoutDivergenceIsConvergent) {
  const Result conv = Flow(3e5, 900, 1e5, 1, 1, false);
  const Result cd = Flow(3e5, 900, 1e5, 1, 1, true);
  ASSERT_TRUE(cd.ok);
  EXPECT_EQ(cd.regime, nrConvergentChoked);
  EXPECT_DOUBLE_EQ(cd.exit.W, conv.exit.W);
  EXPECT_DOUBLE_EQ(cd.exit.Ps, conv.exit.Ps);
}

TEST(NozzleFlow, ReverseFlowOffDesignAndARefusalAtDesign) {
  DialogScope dialogs;
  const Result od = Flow(0.9e5, 600, 1e5, 1, 1, false);
  ASSERT_TRUE(od.ok);
  EXPECT_EQ(od.regime, nrReverse);
  EXPECT_LT(od.exit.V, 0);
  EXPECT_LT(od.exit.W, 0);

  TNozzleFlow f;
  f.Pe = 1e5;
  f.Athroat = 1;
  const TGasconditions in = Air(600, 0.9e5, 1);
  TGasconditions out = in;
  out.A = 1;
  EXPECT_FALSE(f.CalcNozzleFlow(cmDesign, in, out, 1e-5, "Nozzle", "Nr. 2 Component: Nozzle"));
  EXPECT_EQ(f.FlowFailure, "Design point exhaust pressure ratio(=0.9000)\r\nsmaller than 1.0 in "
                           "Nr. 2 Component: Nozzle\r\n(probably due to design power "
                           "required\r\nby preceding turbine(s)=too high)");
  EXPECT_EQ(f.FlowFailureHelpCtx, 85901);
  // Remembered, not shown: the caller decides when to report it.
  EXPECT_TRUE(dialogs.Log().empty());
}

// A con-di nozzle whose exit is narrower than its throat chokes at the exit;
// the throat is subsonic for its larger area.
TEST(NozzleFlow, AnExitNarrowerThanTheThroatChokesAtTheExit) {
  const Result r = Flow(3e5, 900, 1e5, 1, 0.8, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.regime, nrConvergentChoked);
  EXPECT_NEAR(r.exit.Mach, 1, 1e-9);
  EXPECT_DOUBLE_EQ(r.throat.A, 1);
  EXPECT_GT(r.throat.Mach, 0.3);
  EXPECT_LT(r.throat.Mach, 1);
  EXPECT_GT(r.throat.Ps, r.exit.Ps);
  // The flow is that of the exit area.
  const Result conv = Flow(3e5, 900, 1e5, 0.8, 1, false);
  EXPECT_NEAR(r.exit.W, conv.exit.W, 1e-9 * conv.exit.W);
}

TEST(NozzleFlow, TheVelocityCoefficientSlowsTheJet) {
  for (bool conDi : {false, true}) {
    SCOPED_TRACE(conDi);
    TNozzleFlow f;
    f.Pe = 1e5;
    f.Athroat = 1;
    f.Acondiratio = conDi ? 1.5 : 1;
    f.ConDi = conDi;
    const TGasconditions in = Air(900, 1.5e5, 1);
    TGasconditions ideal = in, slow = in;
    ideal.A = slow.A = f.Acondiratio;
    ASSERT_TRUE(f.CalcNozzleFlow(cmSteadyState, in, ideal, 1e-5, "N", "N"));
    f.CV = 0.95;
    ASSERT_TRUE(f.CalcNozzleFlow(cmSteadyState, in, slow, 1e-5, "N", "N"));
    EXPECT_NEAR(slow.V, 0.95 * ideal.V, 0.002 * ideal.V);
    EXPECT_GT(slow.Ts, ideal.Ts); // the lost kinetic energy stays in the gas
  }
}

// An inner iteration that cannot converge ends the flow calculation with its
// message remembered, not shown.
TEST(NozzleFlow, ANonConvergingThroatIterationIsRemembered) {
  DialogScope dialogs;
  TNozzleFlow f;
  f.Pe = 1e5;
  f.Athroat = 1;
  f.Acondiratio = 1.5;
  f.ConDi = true;
  const TGasconditions in = Air(900, 5e5, 1);
  TGasconditions out = in;
  out.A = 1.5;
  EXPECT_FALSE(f.CalcNozzleFlow(cmSteadyState, in, out, 1e-300, "Nr. 2 Nozzle", "Nozzle"));
  EXPECT_EQ(f.Regime, nrNone);
  EXPECT_EQ(f.FlowFailure,
            "No convergence in Con-Di nozzle choked throat\rTs iteration in Nr. 2 Nozzle");
  EXPECT_EQ(f.FlowFailureHelpCtx, 81401);
  EXPECT_TRUE(dialogs.Log().empty()) << ::testing::PrintToString(MessageTexts());
}
