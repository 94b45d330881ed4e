// Static states from area, Mach number and velocity (with choking), the
// convergent duct exit and corrected flows.
//
// Argon is an ideal gas of constant gamma = 5/3 in the species table, so its
// static states follow the closed forms exactly: Ts = Tt / (1 + M^2/3),
// Ps = Pt (Ts/Tt)^2.5, sonic at Ts = 0.75 Tt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "platform/SysUtils.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/gas/StdAir.h"

namespace {

constexpr double kAcc = 1e-6;
const double kR = Runiversal / 39.948;
constexpr double kGamma = 5.0 / 3.0;

TGasComposition Argon() {
  TGasComposition c = {};
  c[gtAr] = 1;
  return c;
}

struct Ideal {
  double Ts, Ps, V, A;
};
// Closed-form statics of argon at Mach M for the flow W.
Ideal ArgonAt(double M, double Pt, double Tt, double W) {
  Ideal s;
  s.Ts = Tt / (1 + M * M / 3);
  s.Ps = Pt * std::pow(s.Ts / Tt, 2.5);
  s.V = M * std::sqrt(kGamma * kR * s.Ts);
  s.A = s.V > 0 ? W * kR * s.Ts / (s.Ps * s.V) : 0;
  return s;
}

TGasconditions State(const TGasComposition& c, double Pt, double Tt, double W) {
  TGasconditions g;
  g.Composition = c;
  g.Pt = Pt;
  g.Tt = Tt;
  g.W = W;
  g.H = GetH(c, Tt);
  return g;
}

} // namespace

// Area, Mach number and velocity give the same subsonic statics.
TEST(Statics, ArgonClosedFormFromAreaMachAndVelocity) {
  const double Pt = 3e5, Tt = 500, W = 10;
  for (double M : {0.1, 0.4, 0.7, 0.95, 0.999}) {
    SCOPED_TRACE(M);
    const Ideal x = ArgonAt(M, Pt, Tt, W);

    TStaticState s;
    ASSERT_TRUE(GetStatic(Argon(), {.W = W, .Pt = Pt, .Tt = Tt, .A = x.A, .Acc = kAcc}, s, "t"));
    EXPECT_NEAR(s.Ts, x.Ts, 1e-4);
    EXPECT_NEAR(s.Ps / x.Ps, 1, 1e-6);
    EXPECT_NEAR(s.Mach, M, 1e-3 * (1 - M) + 1e-5);
    EXPECT_EQ(s.A, x.A);

    s = {};
    ASSERT_TRUE(
        GetStaticfromM(Argon(), {.Mach = M, .Pt = Pt, .Tt = Tt, .W = W, .Acc = kAcc}, s, "t"));
    EXPECT_NEAR(s.Ts, x.Ts, 1e-5);
    EXPECT_NEAR(s.Ps / x.Ps, 1, 1e-7);
    EXPECT_NEAR(s.V / x.V, 1, 1e-7);
    EXPECT_NEAR(s.A / x.A, 1, 1e-7);

    s = {};
    ASSERT_TRUE(
        GetStaticfromV(Argon(), {.V = x.V, .Pt = Pt, .Tt = Tt, .W = W, .Acc = kAcc}, s, "t"));
    EXPECT_NEAR(s.Ts, x.Ts, 1e-5);
    EXPECT_NEAR(s.Mach, M, 1e-7);
    EXPECT_NEAR(s.Ps / x.Ps, 1, 1e-7);
    EXPECT_NEAR(s.A / x.A, 1, 1e-7);
  }
}

TEST(Statics, AirAtMachHalf) {
  TStaticState s;
  ASSERT_TRUE(GetStaticfromM(
      StdAirComposition, {.Mach = 0.5, .Pt = 101325, .Tt = 288.15, .W = 50, .Acc = kAcc}, s, "t"));
  EXPECT_NEAR(s.Ts, 274.4, 0.05);
  // Continuity holds with the state's own density.
  EXPECT_NEAR(50 / (s.Ps / (StdAirR * s.Ts) * s.V * s.A), 1, 1e-9);

  // The area found gives the same statics back.
  TStaticState a;
  ASSERT_TRUE(GetStatic(StdAirComposition,
                        {.W = 50, .Pt = 101325, .Tt = 288.15, .A = s.A, .Acc = kAcc}, a, "t"));
  EXPECT_NEAR(a.Mach, 0.5, 2e-4);
  EXPECT_NEAR(a.Ts, s.Ts, 0.02);
}

// Air whose total enthalpy is near zero (about 302 K, where the formation
// enthalpy of its CO2 cancels the sensible part) still finds its sonic
// temperature, so a fast subsonic flow is not taken for a choked one.
TEST(Statics, AirWithTotalEnthalpyNearZero) {
  zol::test::DialogScope dialogs;
  double Tt = 0;
  ASSERT_TRUE(GetT(StdAirComposition, Tt, "t", {.H = 0, .Acc = 1e-9}));
  ASSERT_NEAR(GetH(StdAirComposition, Tt), 0, 1e-3);
  for (double M : {0.6, 0.9}) {
    SCOPED_TRACE(M);
    TStaticState m;
    ASSERT_TRUE(GetStaticfromM(StdAirComposition,
                               {.Mach = M, .Pt = 2e5, .Tt = Tt, .W = 20, .Acc = kAcc}, m, "t"));
    TStaticState s;
    ASSERT_TRUE(GetStatic(StdAirComposition, {.W = 20, .Pt = 2e5, .Tt = Tt, .A = m.A, .Acc = kAcc},
                          s, "t"));
    EXPECT_NEAR(s.Mach, M, 2e-3);
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// A flow larger than the area can pass chokes: the sonic temperature with a
// Mach number from continuity above 1.
TEST(Statics, ChokedFlow) {
  const double Pt = 3e5, Tt = 500, W = 10;
  const Ideal sonic = ArgonAt(1, Pt, Tt, W);
  for (double ratio : {0.98, 0.9, 0.7}) {
    SCOPED_TRACE(ratio);
    TStaticState s;
    ASSERT_TRUE(GetStatic(Argon(), {.W = W, .Pt = Pt, .Tt = Tt, .A = ratio * sonic.A, .Acc = kAcc},
                          s, "t"));
    EXPECT_NEAR(s.Ts, 0.75 * Tt, 1e-4);
    EXPECT_NEAR(s.Ps / sonic.Ps, 1, 1e-6);
    EXPECT_NEAR(s.Mach, 1 / ratio, 1e-5);
  }

  zol::test::DialogScope dialogs;
  TGasconditions g = State(Argon(), Pt, Tt, W);
  g.A = 0.9 * sonic.A;
  EXPECT_TRUE(CalcStaticConditions(g, ssoArea, "Nozzle", kAcc, false));
  EXPECT_GT(g.Mach, 1);
  EXPECT_TRUE(dialogs.Log().empty());

  const double Mach = g.Mach;
  EXPECT_FALSE(CalcStaticConditions(g, ssoArea, "Nozzle", kAcc, true));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Illegal value for Mach (=" + FloatToStr(Mach) + ")\r\nin Nozzle");
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 0);
  EXPECT_FALSE(dialogs.Log()[0].Buttons.Contains(mbHelp));
}

TEST(Statics, CalcStaticConditionsByOption) {
  const double Pt = 3e5, Tt = 500, W = 10, M = 0.6;
  const Ideal x = ArgonAt(M, Pt, Tt, W);

  TGasconditions g = State(Argon(), Pt, Tt, W);
  g.A = x.A;
  ASSERT_TRUE(CalcStaticConditions(g, ssoArea, "t", kAcc, true));
  EXPECT_NEAR(g.Ts, x.Ts, 1e-4);
  EXPECT_NEAR(g.Mach, M, 1e-4);
  EXPECT_NEAR(g.V / x.V, 1, 1e-4);
  EXPECT_NEAR(g.Ps / x.Ps, 1, 1e-6);

  g = State(Argon(), Pt, Tt, W);
  g.Mach = M;
  ASSERT_TRUE(CalcStaticConditions(g, ssoMach, "t", kAcc, true));
  EXPECT_NEAR(g.A / x.A, 1, 1e-7);
  EXPECT_NEAR(g.V / x.V, 1, 1e-7);

  g = State(Argon(), Pt, Tt, W);
  g.V = x.V;
  ASSERT_TRUE(CalcStaticConditions(g, ssoVelocity, "t", kAcc, true));
  EXPECT_NEAR(g.A / x.A, 1, 1e-7);
  EXPECT_NEAR(g.Mach, M, 1e-7);

  // ssoNone leaves the state alone.
  g = State(Argon(), Pt, Tt, W);
  g.Ps = 1;
  g.Ts = 2;
  g.A = 3;
  const TGasconditions before = g;
  ASSERT_TRUE(CalcStaticConditions(g, ssoNone, "t", kAcc, true));
  EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
}

// Specifications of zero and states without flow.
TEST(Statics, ZeroSpecificationsAndNoFlow) {
  struct Case {
    TStaticSpecOption option;
    double W, A, Mach, V;
    double Ps, Ts, Aout, Vout, MachOut; // expected; -1 = Pt / Tt
  };
  const double Pt = 2e5, Tt = 400;
  const Case cases[] = {
      // zero area: all statics zero
      {ssoArea, 5, 0, 0.3, 50, 0, 0, 0, 0, 0},
      // zero Mach number or velocity: at rest, no area
      {ssoMach, 5, 0.7, 0, 50, -1, -1, 0, 0, 0},
      {ssoVelocity, 5, 0.7, 0.3, 0, -1, -1, 0, 0, 0},
      // no flow or reverse flow: at rest, area kept
      {ssoArea, 0, 0.7, 0.3, 50, -1, -1, 0.7, 0, 0},
      {ssoMach, 1e-16, 0.7, 0.3, 50, -1, -1, 0.7, 0, 0},
      {ssoVelocity, -3, 0.7, 0.3, 50, -1, -1, 0.7, 0, 0},
  };
  zol::test::DialogScope dialogs;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "option " << k.option << ", W " << k.W);
    TGasconditions g = State(StdAirComposition, Pt, Tt, k.W);
    g.A = k.A;
    g.Mach = k.Mach;
    g.V = k.V;
    g.Ps = g.Ts = 1;
    ASSERT_TRUE(CalcStaticConditions(g, k.option, "t", kAcc, true));
    EXPECT_EQ(g.Ps, k.Ps < 0 ? Pt : k.Ps);
    EXPECT_EQ(g.Ts, k.Ts < 0 ? Tt : k.Ts);
    EXPECT_EQ(g.A, k.Aout);
    EXPECT_EQ(g.V, k.Vout);
    EXPECT_EQ(g.Mach, k.MachOut);
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(Statics, UpdateForEquilibriumFixesTheAreaAtDesign) {
  zol::test::DialogScope dialogs;
  const double Pt = 3e5, Tt = 500, W = 10;
  TGasconditions g = State(Argon(), Pt, Tt, W);
  ASSERT_TRUE(UpdateStaticForEquilibrium(cmDesign, ssoMach, "t", 0.6, kAcc, g));
  EXPECT_EQ(g.Mach, 0.6);
  const double Ades = g.A;
  EXPECT_NEAR(Ades / ArgonAt(0.6, Pt, Tt, W).A, 1, 1e-7);

  // Off-design the design area holds, whatever the option: less flow, lower Mach.
  g.W = 8;
  g.Mach = 0.6;
  ASSERT_TRUE(UpdateStaticForEquilibrium(cmSteadyState, ssoMach, "t", 0.6, kAcc, g));
  EXPECT_EQ(g.A, Ades);
  EXPECT_LT(g.Mach, 0.5);
  EXPECT_GT(g.Mach, 0.4);

  // A velocity or an area given at design.
  TGasconditions v = State(Argon(), Pt, Tt, W);
  ASSERT_TRUE(UpdateStaticForEquilibrium(cmDesign, ssoVelocity, "t", g.V, kAcc, v));
  EXPECT_NEAR(v.Mach, g.Mach, 1e-7);
  TGasconditions a = State(Argon(), Pt, Tt, 8);
  ASSERT_TRUE(UpdateStaticForEquilibrium(cmDesign, ssoArea, "t", Ades, kAcc, a));
  EXPECT_NEAR(a.Mach, g.Mach, 1e-5);

  // Zero area: the zero statics default to the totals.
  TGasconditions z = State(Argon(), Pt, Tt, W);
  ASSERT_TRUE(UpdateStaticForEquilibrium(cmDesign, ssoArea, "t", 0, kAcc, z));
  EXPECT_EQ(z.Ts, Tt);
  EXPECT_EQ(z.Ps, Pt);
  EXPECT_TRUE(dialogs.Log().empty());

  // A supersonic design Mach number is refused before anything is computed.
  TGasconditions s = State(Argon(), Pt, Tt, W);
  EXPECT_FALSE(UpdateStaticForEquilibrium(cmDesign, ssoMach, "Nozzle", 1.2, kAcc, s));
  EXPECT_EQ(s.Mach, 0);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Illegal value for Mach (=1.2)\r\nin Nozzle");

  // Off-design, a flow the design area cannot pass is refused too.
  g.W = 2 * W;
  EXPECT_FALSE(UpdateStaticForEquilibrium(cmSteadyState, ssoMach, "Nozzle", 0.6, kAcc, g));
  EXPECT_EQ(dialogs.Log().size(), 2u);
}

TEST(Statics, FailuresReportTheirLocation) {
  zol::test::DialogScope dialogs;
  TStaticState s;
  EXPECT_FALSE(GetStaticfromM(StdAirComposition,
                              {.Mach = 0.5, .Pt = 1e5, .Tt = NAN, .W = 1, .Acc = kAcc}, s, "Duct"));
  EXPECT_FALSE(GetStaticfromV(StdAirComposition,
                              {.V = 100, .Pt = 1e5, .Tt = NAN, .W = 1, .Acc = kAcc}, s, "Duct"));
  EXPECT_FALSE(GetStatic(StdAirComposition, {.W = 1, .Pt = NAN, .Tt = 300, .A = 0.1, .Acc = kAcc},
                         s, "Duct"));
  const std::vector<std::string> expected = {
      "No convergence in GetStaticfromM iteration in\r\nDuct",
      "No convergence in GetStaticfromV iteration in\r\nDuct",
      "No convergence in GetPis iteration in\r\nDuct"}; // GetStatic passes it up
  EXPECT_EQ(zol::test::MessageTexts(), expected);
  for (const auto& r : dialogs.Log())
    EXPECT_EQ(r.HelpContext, 81401);
}

TEST(Expansion, ArgonToPressureAndTemperature) {
  const TGasComposition ar = Argon();
  const double Pt = 4e5, Tt = 900, Ht = GetH(ar, Tt), Cp = 2.5 * kR;

  TStaticState s;
  ASSERT_TRUE(ExpandToPressure(ar, {.Ht = Ht, .Pt = Pt, .Tt = Tt, .P = 2e5, .Acc = kAcc}, s, "t"));
  const double Ts = Tt * std::pow(0.5, 0.4);
  EXPECT_NEAR(s.Ts, Ts, 1e-6);
  EXPECT_EQ(s.Ps, 2e5);
  EXPECT_NEAR(s.V, std::sqrt(2 * Cp * (Tt - Ts)), 1e-6);
  EXPECT_NEAR(s.Mach, s.V / std::sqrt(kGamma * kR * Ts), 1e-9);

  // Against a higher pressure the flow is driven backwards.
  ASSERT_TRUE(ExpandToPressure(ar, {.Ht = Ht, .Pt = Pt, .Tt = Tt, .P = 5e5, .Acc = kAcc}, s, "t"));
  EXPECT_NEAR(s.V, -std::sqrt(2 * Cp * (s.Ts - Tt)), 1e-6);
  EXPECT_LT(s.Mach, 0);

  s = {};
  ASSERT_TRUE(ExpandToTemperature(
      ar, {.Ht = Ht, .Pt = Pt, .Tt = Tt, .R = kR, .A = 0.2, .Ts = 750, .Acc = kAcc}, s, "t"));
  const double Ps = Pt * std::pow(750 / Tt, 2.5);
  EXPECT_NEAR(s.Ps / Ps, 1, 1e-9);
  EXPECT_EQ(s.Ts, 750);
  const double V = std::sqrt(2 * Cp * (Tt - 750));
  EXPECT_NEAR(s.V, V, 1e-6);
  EXPECT_NEAR(s.W, 0.2 * V * Ps / (kR * 750), 1e-6);
}

TEST(ConvergentDuct, UnchokedAndChokedArgon) {
  const TGasComposition ar = Argon();
  const double Pt = 4e5, Tt = 900, Ht = GetH(ar, Tt), A = 0.05;

  // Unchoked: the exit is at the back pressure; CV scales the velocity.
  for (double CV : {1.0, 0.97}) {
    SCOPED_TRACE(CV);
    TStaticState s;
    ASSERT_TRUE(ConvergentDuctExit(
        ar, {.Ht = Ht, .Pt = Pt, .Tt = Tt, .Pback = 3e5, .A = A, .CV = CV, .Acc = kAcc}, s, "t"));
    const double Vis = std::sqrt(2 * 2.5 * kR * Tt * (1 - std::pow(0.75, 0.4)));
    EXPECT_EQ(s.Ps, 3e5);
    EXPECT_NEAR(s.V, CV * Vis, 1e-3);
    EXPECT_NEAR(s.Ts, Tt - s.V * s.V / (2 * 2.5 * kR), 1e-4);
    EXPECT_LT(s.Mach, 1);
    EXPECT_NEAR(s.Rho, s.Ps / (kR * s.Ts), 1e-12);
    EXPECT_NEAR(s.W, s.Rho * s.V * A, 1e-12);
  }

  // Choked far below the critical pressure: sonic exit above the back pressure,
  // with the choked flow of an ideal gas.
  TStaticState s;
  ASSERT_TRUE(ConvergentDuctExit(
      ar, {.Ht = Ht, .Pt = Pt, .Tt = Tt, .Pback = 0.2e5, .A = A, .CV = 1, .Acc = kAcc}, s, "t"));
  EXPECT_EQ(s.Mach, 1);
  EXPECT_NEAR(s.Ts, 0.75 * Tt, 1e-3);
  EXPECT_NEAR(s.Ps / (Pt * std::pow(0.75, 2.5)), 1, 1e-6);
  EXPECT_GT(s.Ps, 0.2e5);
  EXPECT_NEAR(s.V, std::sqrt(kGamma * kR * s.Ts), 1e-9);
  const double Wchoked = A * Pt * std::sqrt(kGamma / (kR * Tt)) * std::pow(0.75, 2);
  EXPECT_NEAR(s.W / Wchoked, 1, 1e-6);
}

// A cold nozzle whose sonic static enthalpy is near zero (air, Ts* near 302 K).
TEST(ConvergentDuct, ChokedAirWithStaticEnthalpyNearZero) {
  zol::test::DialogScope dialogs;
  const double Tt = 302.4 * 1.2, Pt = 3e5;
  TStaticState s;
  ASSERT_TRUE(ConvergentDuctExit(StdAirComposition,
                                 {.Ht = GetH(StdAirComposition, Tt),
                                  .Pt = Pt,
                                  .Tt = Tt,
                                  .Pback = 1e5,
                                  .A = 0.1,
                                  .CV = 0.99,
                                  .Acc = kAcc},
                                 s, "t"));
  EXPECT_EQ(s.Mach, 1);
  EXPECT_NEAR(s.Ts, Tt / 1.2, 0.5);
  EXPECT_GT(s.Ps, 1e5);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(CorrectedFlow, FactorsAndFlows) {
  // Standard air at the reference state: every factor is 1.
  for (bool realGas : {false, true}) {
    TGasconditions g = StdGasconditions;
    g.W = 20;
    CalcCorrectedFlow(g, realGas);
    EXPECT_DOUBLE_EQ(g.RTtheta, 1);
    EXPECT_DOUBLE_EQ(g.Delta, 1);
    EXPECT_DOUBLE_EQ(g.FlowCorrectionFactor, 1);
    EXPECT_DOUBLE_EQ(g.RotorspeedCorrectionFactor, 1);
    EXPECT_DOUBLE_EQ(g.Wc, 20);
    EXPECT_DOUBLE_EQ(g.RNI, GetRNI(StdAirComposition, {.T = 288.15, .P = 101325}));
  }

  // Argon at 400 K and 2 bar with 1 % liquid water in the flow.
  TGasComposition c = Argon();
  c[gtAr] = 0.99;
  c[gtH2Ol] = 0.01;
  TGasconditions g = State(c, 2e5, 400, 12);
  CalcCorrectedFlow(g, false);
  const double rt = std::sqrt(400 / 288.15), delta = 2e5 / 101325;
  EXPECT_DOUBLE_EQ(g.RTtheta, rt);
  EXPECT_DOUBLE_EQ(g.Delta, delta);
  EXPECT_DOUBLE_EQ(g.FlowCorrectionFactor, rt / delta);
  EXPECT_DOUBLE_EQ(g.RotorspeedCorrectionFactor, rt);
  EXPECT_DOUBLE_EQ(g.Wgas, 0.99 * 12);
  EXPECT_DOUBLE_EQ(g.Wc, 12 * rt / delta);
  EXPECT_DOUBLE_EQ(g.Wgasc, 0.99 * 12 * rt / delta);
  EXPECT_DOUBLE_EQ(g.RNI, GetRNI(c, {.T = 400, .P = 2e5}));

  // Real gas: the ratios of R and gamma to standard air enter.
  CalcCorrectedFlow(g, true);
  const double R = GetR(c), gam = GetGamma(c, 400);
  EXPECT_NEAR(gam, kGamma, 1e-12);
  EXPECT_DOUBLE_EQ(g.FlowCorrectionFactor,
                   rt / delta * std::sqrt(R * StdAirGamma / (StdAirR * gam)));
  EXPECT_DOUBLE_EQ(g.RotorspeedCorrectionFactor, rt * std::sqrt(R * gam / (StdAirR * StdAirGamma)));
  EXPECT_DOUBLE_EQ(g.Wc, 12 * g.FlowCorrectionFactor);
}

// Static and isentropic states at and beyond the low end of the search
// (150 K). The cold day aloft (ISA-30 at 11 km: 186.65 K static) solves from
// its Mach number and from its area alike: the sonic temperature of its
// inlet flow lies below 200 K, where the area's search once stopped and took
// the subsonic flow for a choked one. An answer below 150 K is noted, and the
// pass fails the point that rests on it.
TEST(Statics, StatesAtAndBelowTheLowEndOfTheData) {
  zol::test::DialogScope dialogs;
  const TGasComposition air = StdAirComposition;
  const double Ts0 = 186.65, M = 0.8, Pt = 3e4, W = 20;
  double Tt = 0;
  ASSERT_TRUE(GetT(air, Tt, "t", {.H = GetH(air, Ts0) + 0.5 * M * M * 1.4 * StdAirR * Ts0,
                                  .Acc = 1e-9}));
  const struct {
    const char* Routine;
    double Mach;     // the Mach number asked (from Mach) or made (from area)
    double Expected; // the static temperature (near)
    bool Noted;
  } rows[] = {
      {"GetStaticfromM", M, Ts0, false},
      {"GetStatic", M, Ts0, false},
      {"GetStaticfromM", 1.3, 0.747 * Tt, false}, // supersonic: about 157 K
      {"GetStaticfromM", 2.5, 0.44 * Tt, true},  // about 95 K
  };
  TStaticState ref;
  ASSERT_TRUE(
      GetStaticfromM(air, {.Mach = M, .Pt = Pt, .Tt = Tt, .W = W, .Acc = kAcc}, ref, "t"));
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Routine << " M " << r.Mach);
    ClearGasDataExcess();
    TStaticState s;
    if (std::string(r.Routine) == "GetStatic")
      ASSERT_TRUE(GetStatic(air, {.W = W, .Pt = Pt, .Tt = Tt, .A = ref.A, .Acc = kAcc}, s, "t"));
    else
      ASSERT_TRUE(
          GetStaticfromM(air, {.Mach = r.Mach, .Pt = Pt, .Tt = Tt, .W = W, .Acc = kAcc}, s, "t"));
    EXPECT_NEAR(s.Ts, r.Expected, r.Noted || r.Mach > 1 ? 0.05 * r.Expected : 0.1);
    EXPECT_NEAR(s.Mach, r.Mach, 1e-3);
    EXPECT_EQ(GasDataBreached(), r.Noted);
    if (r.Noted) {
      EXPECT_EQ(GasDataShortfall(), s.Ts);
    }
  }
  // An isentropic expansion to the cold day's pressure solves; far beyond,
  // to below 150 K, it is noted, also when the answer is the one kept.
  for (int ask = 0; ask < 2; ++ask) {
    for (const auto& [P2, noted] : {std::pair{0.6 * Pt, false}, std::pair{0.01 * Pt, true}}) {
      SCOPED_TRACE(testing::Message() << "GetTis P2 " << P2 << " ask " << ask);
      ClearGasDataExcess();
      double T2 = 0;
      ASSERT_TRUE(GetTis(air, T2, "t", {.P1 = Pt, .T1 = Tt, .P2 = P2, .Acc = kAcc}));
      EXPECT_EQ(GasDataBreached(), noted) << T2;
      EXPECT_EQ(T2 < GasDataTmin, noted) << T2;
    }
  }
  ClearGasDataExcess();
  EXPECT_TRUE(dialogs.Log().empty());
}
