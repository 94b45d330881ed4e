// The correction factors and corrected flows a station gets from the kept
// answers give, bit for bit, what the gas model computes afresh, and follow
// every input that decides them. The fresh answer comes from a thread of its
// own: the kept answers and mixtures are per thread, so it starts with none.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

bool SameBits(const TGasconditions& a, const TGasconditions& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Air with combustion products and some user fuel species.
TGasconditions Burnt(double Tt, double Pt, double W) {
  TGasconditions s;
  s.Composition = StdAirComposition;
  s.Composition[gtCO2] = 0.04;
  s.Composition[gtH2Og] = 0.02;
  s.Composition[gtCxHyOz] = 0.001;
  s.Composition[gtN2] -= 0.061;
  s.Tt = Tt;
  s.Pt = Pt;
  s.W = W;
  s.Wgas = s.Wc = s.Wgasc = s.RNI = -1; // what the routines must set
  return s;
}

TGasconditions Fresh(TGasconditions s, bool RealGas, bool Flows) {
  std::thread([&] {
    if (Flows)
      CalcCorrectedFlow(s, RealGas);
    else
      SetCorrectionFactors(s, RealGas);
  }).join();
  return s;
}

TEST(CorrectedFlow, GivesTheGasModelsAnswerForEveryStateInTurn) {
  const TGasconditions a = Burnt(1400, 20e5, 50), b = Burnt(1400.001, 20e5, 50),
                       c = Burnt(900, 5e5, 49.5), d = Burnt(1400, 20.0001e5, 50);
  const TGasconditions wet = [] {
    TGasconditions s = Burnt(290, 101325, 10);
    s.Composition = StdAirComposition;
    s.Composition[gtH2Ol] = 0.01;
    s.Composition[gtN2] -= 0.01;
    return s;
  }();
  const TGasconditions moreWater = [&] {
    TGasconditions s = a;
    s.Composition[gtH2Og] += 0.001;
    s.Composition[gtN2] -= 0.001;
    return s;
  }();
  // As a solver's Jacobian asks: the base state between perturbed ones (in
  // temperature, pressure, flow and composition), and other stations between.
  const TGasconditions flowOnly = [&] {
    TGasconditions s = a;
    s.W = 51;
    return s;
  }();
  for (const TGasconditions* s :
       {&a, &b, &a, &a, &c, &b, &a, &d, &c, &wet, &moreWater, &c, &wet, &flowOnly, &a})
    for (bool realGas : {true, false})
      for (bool flows : {true, false}) {
        TGasconditions kept = *s;
        if (flows)
          CalcCorrectedFlow(kept, realGas);
        else
          SetCorrectionFactors(kept, realGas);
        EXPECT_TRUE(SameBits(kept, Fresh(*s, realGas, flows)))
            << s->Tt << " " << s->Pt << " real gas " << realGas << " flows " << flows;
      }
}

TEST(CorrectedFlow, FollowsTheUserFuelGlobals) {
  const double cp = GlobalCxHyOzCp, molemass = GlobalCxHyOzMolemass;
  const TGasconditions s = Burnt(1200, 10e5, 30);
  TGasconditions first = s;
  CalcCorrectedFlow(first, true);
  for (auto [c, m] : {std::pair{cp, molemass * 1.5}, std::pair{cp * 2 + 100, molemass * 1.5}}) {
    GlobalCxHyOzCp = c;
    GlobalCxHyOzMolemass = m;
    TGasconditions kept = s;
    CalcCorrectedFlow(kept, true);
    const TGasconditions fresh = Fresh(s, true, true);
    EXPECT_TRUE(SameBits(kept, fresh)) << c << " " << m;
    EXPECT_NE(kept.RNI, first.RNI) << c << " " << m;
  }
  GlobalCxHyOzCp = cp;
  GlobalCxHyOzMolemass = molemass;
}

TEST(CorrectedFlow, CorrectionFactorsLeaveTheFlowsAsTheyAre) {
  const TGasconditions s = Burnt(700, 3e5, 20);
  TGasconditions withFlows = s;
  CalcCorrectedFlow(withFlows, true);
  // The same state asks for its factors alone: the corrected flows of the
  // first call are not its answer.
  TGasconditions kept = s;
  kept.Wc = 123;
  SetCorrectionFactors(kept, true);
  EXPECT_EQ(kept.Wc, 123);
  EXPECT_EQ(kept.Wgas, -1);
  TGasconditions expected = s;
  expected.Wc = 123;
  EXPECT_TRUE(SameBits(kept, Fresh(expected, true, false)));
  // A new flow at the same state: new corrected flows.
  kept.W = 21;
  CalcCorrectedFlow(kept, true);
  EXPECT_TRUE(SameBits(kept, Fresh(kept, true, true)));
  EXPECT_EQ(kept.Wc, 21 * kept.FlowCorrectionFactor);
}

} // namespace
