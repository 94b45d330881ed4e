// What a gas-path component keeps from one pass to the next gives, bit for
// bit, what computing afresh gives, and follows every input that decides it.
#include <gtest/gtest.h>

#include <cstring>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

using namespace zol::test;

namespace {

bool SameBits(const TGasconditions& a, const TGasconditions& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Air with combustion products and some user fuel species.
TGasconditions Burnt(double Tt, double Pt, double W) {
  TGasconditions s = AirState(Tt, Pt, W);
  s.Composition[gtCO2] = 0.04;
  s.Composition[gtH2Og] = 0.02;
  s.Composition[gtCxHyOz] = 0.001;
  s.Composition[gtN2] -= 0.061;
  s.Wgas = s.Wc = s.Wgasc = s.RNI = -1; // what the routines must set
  return s;
}

TEST(CorrectedFlowMemo, GivesTheGasModelsAnswerForEveryStateInTurn) {
  const TGasconditions a = Burnt(1400, 20e5, 50), b = Burnt(1400.001, 20e5, 50),
                       c = Burnt(900, 5e5, 49.5);
  const TGasconditions wet = [] {
    TGasconditions s = AirState(290, 101325, 10);
    s.Composition[gtH2Ol] = 0.01;
    s.Composition[gtN2] -= 0.01;
    return s;
  }();
  // As a solver's Jacobian asks: the base state between perturbed ones, and
  // a third state while two are kept.
  TCorrectedFlowMemo memo;
  for (const TGasconditions* s : {&a, &b, &a, &a, &c, &b, &a, &c, &wet, &c, &wet})
    for (bool realGas : {true, false}) {
      TGasconditions kept = *s, fresh = *s;
      memo.CalcCorrectedFlow(kept, realGas);
      CalcCorrectedFlow(fresh, realGas);
      EXPECT_TRUE(SameBits(kept, fresh)) << s->Tt << " real gas " << realGas;
    }
}

TEST(CorrectedFlowMemo, FollowsTheUserFuelGlobals) {
  const double cp = GlobalCxHyOzCp, molemass = GlobalCxHyOzMolemass;
  const TGasconditions s = Burnt(1200, 10e5, 30);
  TCorrectedFlowMemo memo;
  TGasconditions first = s;
  memo.CalcCorrectedFlow(first, true);
  for (auto [c, m] : {std::pair{cp, molemass * 1.5}, std::pair{cp * 2 + 100, molemass * 1.5}}) {
    GlobalCxHyOzCp = c;
    GlobalCxHyOzMolemass = m;
    TGasconditions kept = s, fresh = s;
    memo.CalcCorrectedFlow(kept, true);
    CalcCorrectedFlow(fresh, true);
    EXPECT_TRUE(SameBits(kept, fresh)) << c << " " << m;
  }
  GlobalCxHyOzCp = cp;
  GlobalCxHyOzMolemass = molemass;
}

TEST(CorrectedFlowMemo, CorrectionFactorsLeaveTheFlowsAsTheyAre) {
  const TGasconditions s = Burnt(700, 3e5, 20);
  TCorrectedFlowMemo memo;
  TGasconditions withFlows = s;
  memo.CalcCorrectedFlow(withFlows, true);
  // The same state asks for its factors alone: the kept corrected flows are
  // not its answer.
  TGasconditions kept = s, fresh = s;
  kept.Wc = fresh.Wc = 123;
  memo.SetCorrectionFactors(kept, true);
  SetCorrectionFactors(fresh, true);
  EXPECT_TRUE(SameBits(kept, fresh));
  kept.W = fresh.W = 21;
  memo.CalcCorrectedFlow(kept, true);
  CalcCorrectedFlow(fresh, true);
  EXPECT_TRUE(SameBits(kept, fresh));
}

TEST(KeptIDstr, FollowsTheComponentsNumberAndName) {
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestDuct* d = t.Duct("Duct", 2, 3);
  d->Nr->SetValue(4);
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  d->CompName->SetText("Bypass duct");
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  d->Nr->SetValue(5);
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  EXPECT_NE(d->KeptIDstr().find("Nr. 5"), std::string::npos);
}

} // namespace
