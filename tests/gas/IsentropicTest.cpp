// Isentropic end states, compression and expansion.
//
// Argon has Cp = 2.5 R at every temperature in the species table, so it is an
// ideal gas of constant Cp (gamma = 5/3) and the closed forms hold exactly;
// air and a combustion product check the real-gas paths for consistency.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

constexpr double kAcc = 1e-6;

TGasComposition Argon() {
  TGasComposition c = {};
  c[gtAr] = 1;
  return c;
}

// Lean kerosene combustion product.
TGasComposition Product() {
  TGasComposition c = {};
  c[gtCO2] = 0.06;
  c[gtH2Og] = 0.025;
  c[gtO2] = 0.13;
  c[gtAr] = 0.0125;
  c[gtN2] = 1 - 0.06 - 0.025 - 0.13 - 0.0125;
  return c;
}

const double kRAr = Runiversal / 39.948;
const double kExpAr = kRAr / (2.5 * kRAr); // R / Cp = 0.4

TGasconditions Inlet(const TGasComposition& c, double Pt, double Tt) {
  TGasconditions g;
  g.Composition = c;
  g.Pt = Pt;
  g.Tt = Tt;
  g.H = GetH(c, Tt);
  g.FARat = 0.02;
  return g;
}

} // namespace

TEST(Isentrope, ArgonClosedForm) {
  struct Case {
    double P1, T1, P2;
  };
  const Case cases[] = {{1e5, 300, 1e6},
                        {2e6, 1500, 1e5},
                        {101325, 288.15, 150000},
                        {5e5, 800, 5e5},
                        {1e5, 250, 4e6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.P1 << " Pa, " << k.T1 << " K -> " << k.P2 << " Pa");
    const double T2exact = k.T1 * std::pow(k.P2 / k.P1, kExpAr);
    double T2 = 0;
    ASSERT_TRUE(GetTis(Argon(), T2, "test", {.P1 = k.P1, .T1 = k.T1, .P2 = k.P2, .Acc = kAcc}));
    EXPECT_NEAR(T2 / T2exact, 1, 1e-9);

    double P2 = 0;
    ASSERT_TRUE(GetPis(Argon(), P2, "test", {.P1 = k.P1, .T1 = k.T1, .T2 = T2exact, .Acc = kAcc}));
    EXPECT_NEAR(P2 / k.P2, 1, 1e-8);
  }
}

// Real gases: the end state has the start entropy, the two inversions undo each
// other, and a step small enough for a constant Cp matches the closed form.
TEST(Isentrope, RealGasKeepsEntropy) {
  struct Case {
    TGasComposition c;
    double P1, T1, P2;
  };
  const Case cases[] = {{StdAirComposition, 101325, 288.15, 3e6},
                        {StdAirComposition, 101325, 288.15, 20000},
                        {Product(), 2e6, 1600, 2e5},
                        {Product(), 4e5, 900, 1.2e6}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.P1 << " Pa, " << k.T1 << " K -> " << k.P2 << " Pa");
    double T2 = 0, P2 = 0;
    ASSERT_TRUE(GetTis(k.c, T2, "test", {.P1 = k.P1, .T1 = k.T1, .P2 = k.P2, .Acc = kAcc}));
    const double S1 = GetS(k.c, {.T = k.T1, .P = k.P1});
    EXPECT_NEAR(GetS(k.c, {.T = T2, .P = k.P2}), S1, 1e-6 * S1);
    ASSERT_TRUE(GetPis(k.c, P2, "test", {.P1 = k.P1, .T1 = k.T1, .T2 = T2, .Acc = kAcc}));
    EXPECT_NEAR(P2 / k.P2, 1, 1e-6);
  }

  // Air from 288.15 K by 10 %: Cp changes by 0.02 %, so T2 = T1 PR^(R/Cp).
  double T2 = 0;
  ASSERT_TRUE(GetTis(StdAirComposition, T2, "test",
                     {.P1 = 101325, .T1 = 288.15, .P2 = 111457.5, .Acc = kAcc}));
  const double Cp = GetCp(StdAirComposition, (288.15 + T2) / 2);
  EXPECT_NEAR(T2, 288.15 * std::pow(1.1, GetR(StdAirComposition) / Cp), 0.002);

  // No pressure change, no temperature change, and the reverse.
  ASSERT_TRUE(GetTis(Product(), T2, "test", {.P1 = 3e5, .T1 = 1100, .P2 = 3e5, .Acc = kAcc}));
  EXPECT_NEAR(T2, 1100, 1e-9);
  double P2 = 0;
  ASSERT_TRUE(GetPis(Product(), P2, "test", {.P1 = 3e5, .T1 = 1100, .T2 = 1100, .Acc = kAcc}));
  EXPECT_NEAR(P2, 3e5, 1e-6);
}

// An accuracy that no step can meet: GetTis settles after its 26th step by
// interpolating the entropy between 0.99 T and 1.01 T; GetPis has no such
// fallback and fails after 25 steps. For argon S = Cp ln T + const, so the
// interpolated temperature is a fixed multiple of the exact one.
TEST(Isentrope, AccuracyOutOfReach) {
  zol::test::DialogScope dialogs;
  const double T1 = 300, P1 = 1e5, P2 = 1e6;
  const double Texact = T1 * std::pow(P2 / P1, kExpAr);
  double T2 = 0;
  ASSERT_TRUE(GetTis(Argon(), T2, "test", {.P1 = P1, .T1 = T1, .P2 = P2, .Acc = 0}));
  const double f = 0.99 + 0.02 * std::log(1 / 0.99) / std::log(1.01 / 0.99);
  EXPECT_NEAR(T2 / (f * Texact), 1, 1e-12);
  EXPECT_TRUE(dialogs.Log().empty());

  double P = 0;
  EXPECT_FALSE(GetPis(Argon(), P, "Duct 4", {.P1 = P1, .T1 = T1, .T2 = Texact, .Acc = 0}));
  EXPECT_NEAR(P / P2, 1, 1e-12); // the last iterate
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No convergence in GetPis iteration in\r\nDuct 4");
}

TEST(Isentrope, FailuresReportAndReturnFalse) {
  zol::test::DialogScope dialogs;
  double T2 = 0;
  EXPECT_FALSE(GetTis(StdAirComposition, T2, "Compressor HPC",
                      {.P1 = 101325, .T1 = 288.15, .P2 = NAN, .Acc = kAcc}));
  double P2 = 0;
  // Pure liquid water has no gas phase and so no isentrope.
  EXPECT_FALSE(
      GetPis(PureH2OlComposition, P2, "Duct 3", {.P1 = 101325, .T1 = 300, .T2 = 290, .Acc = kAcc}));
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No convergence in GetTis iteration in\r\nCompressor HPC");
  EXPECT_EQ(dialogs.Log()[1].Text, "No convergence in GetPis iteration in\r\nDuct 3");
  for (const auto& r : dialogs.Log()) {
    EXPECT_EQ(r.Type, mtError);
    EXPECT_EQ(r.HelpContext, 81401);
    EXPECT_TRUE(r.Buttons.Contains(mbOK));
    EXPECT_TRUE(r.Buttons.Contains(mbHelp));
  }
}

TEST(Isentrope, AvoidUnityRatio) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{1, 0.999999999999999},
                        {1 + 4e-16, 1.000000000000001},
                        {1 - 4e-16, 0.999999999999999},
                        {1.000000000000001, 1.000000000000001},
                        {1.1, 1.1},
                        {0.5, 0.5},
                        {1 + 1e-14, 1 + 1e-14}};
  for (const Case& k : cases) {
    double r = k.in;
    AvoidUnityRatio(r);
    EXPECT_EQ(r, k.out) << k.in;
  }
}

// Compression and expansion of argon against the ideal-gas closed forms, with
// the isentropic and with the polytropic efficiency given.
TEST(CompressionExpansion, ArgonClosedForms) {
  const double T1 = 600, P1 = 2e5; // the expansions stay above 200 K
  const double x = kExpAr;
  for (double PR : {1.5, 4.0, 12.0}) {
    for (double eta : {0.8, 0.9}) {
      SCOPED_TRACE(testing::Message() << "PR " << PR << ", eta " << eta);
      const TGasconditions in = Inlet(Argon(), P1, T1);
      const double Tis = T1 * std::pow(PR, x);

      // Compression, isentropic efficiency given.
      TGasconditions out;
      out.W = 7; // not the routine's business
      TEfficiencies e{.Isentropic = eta, .Polytropic = 0};
      ASSERT_TRUE(CalcCompression(in, false, "test", {.PR = PR, .Acc = kAcc}, e, out));
      double T2 = T1 + (Tis - T1) / eta;
      EXPECT_NEAR(out.Tt, T2, 1e-4);
      EXPECT_NEAR(out.Ttis, Tis, 1e-6);
      EXPECT_NEAR(e.Polytropic, x * std::log(PR) / std::log(T2 / T1), 1e-6);
      EXPECT_GT(e.Polytropic, eta); // compression: polytropic above isentropic
      EXPECT_DOUBLE_EQ(out.Pt, PR * P1);
      EXPECT_DOUBLE_EQ(out.His, GetH(Argon(), out.Ttis));
      EXPECT_NEAR(out.H, GetH(Argon(), out.Tt), 0.01);
      EXPECT_DOUBLE_EQ(out.S, GetS(Argon(), {.T = out.Tt, .P = out.Pt}));
      EXPECT_EQ(out.FARat, 0.02);
      EXPECT_EQ(out.Composition, Argon());
      EXPECT_EQ(out.W, 7);

      // Compression, polytropic efficiency given.
      e = {.Isentropic = 0, .Polytropic = eta};
      ASSERT_TRUE(CalcCompression(in, true, "test", {.PR = PR, .Acc = kAcc}, e, out));
      T2 = T1 * std::pow(PR, x / eta);
      EXPECT_NEAR(out.Tt, T2, 1e-4);
      EXPECT_NEAR(e.Isentropic, (std::pow(PR, x) - 1) / (std::pow(PR, x / eta) - 1), 1e-6);

      // Expansion, isentropic efficiency given.
      const double TisE = T1 * std::pow(PR, -x);
      e = {.Isentropic = eta, .Polytropic = 0};
      ASSERT_TRUE(CalcExpansion(in, false, "test", {.PR = PR, .Acc = kAcc}, e, out));
      T2 = T1 - eta * (T1 - TisE);
      EXPECT_NEAR(out.Tt, T2, 1e-4);
      EXPECT_NEAR(out.Ttis, TisE, 1e-6);
      EXPECT_DOUBLE_EQ(out.Pt, P1 / PR);
      EXPECT_NEAR(e.Polytropic, std::log(T1 / T2) / (x * std::log(PR)), 1e-6);
      EXPECT_LT(e.Polytropic, eta); // expansion: polytropic below isentropic

      // Expansion, polytropic efficiency given.
      e = {.Isentropic = 0, .Polytropic = eta};
      ASSERT_TRUE(CalcExpansion(in, true, "test", {.PR = PR, .Acc = kAcc}, e, out));
      T2 = T1 * std::pow(PR, -x * eta);
      EXPECT_NEAR(out.Tt, T2, 1e-4);
      EXPECT_NEAR(e.Isentropic, (1 - std::pow(PR, -x * eta)) / (1 - std::pow(PR, -x)), 1e-6);
    }
  }
}

// Real gases: the efficiency computed with one given reproduces the same end
// state when given back, across the 1000 K split of the property fits.
TEST(CompressionExpansion, RealGasRoundTrips) {
  struct Case {
    bool compression;
    TGasComposition c;
    double Pt, Tt, PR, eta;
  };
  const Case cases[] = {{true, StdAirComposition, 101325, 288.15, 30, 0.85},
                        {true, StdAirComposition, 1e6, 700, 2.5, 0.9},
                        {false, Product(), 3e6, 1700, 5, 0.9},
                        {false, Product(), 4e5, 1050, 3, 0.8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.compression ? "compression " : "expansion ") << k.Tt);
    auto run = [&](bool poly, TEfficiencies& e, TGasconditions& out) {
      const TGasconditions in = Inlet(k.c, k.Pt, k.Tt);
      return k.compression ? CalcCompression(in, poly, "test", {.PR = k.PR, .Acc = kAcc}, e, out)
                           : CalcExpansion(in, poly, "test", {.PR = k.PR, .Acc = kAcc}, e, out);
    };
    TGasconditions a, b;
    TEfficiencies e{.Isentropic = k.eta, .Polytropic = 0};
    ASSERT_TRUE(run(false, e, a));
    const double etaPoly = e.Polytropic;
    if (k.compression)
      EXPECT_GT(etaPoly, k.eta);
    else
      EXPECT_LT(etaPoly, k.eta);
    e = {.Isentropic = 0, .Polytropic = etaPoly};
    ASSERT_TRUE(run(true, e, b));
    EXPECT_NEAR(b.Tt, a.Tt, 1e-3);
    EXPECT_NEAR(e.Isentropic, k.eta, 1e-5);
    // The isentropic end state keeps the inlet entropy.
    const double Sin = GetS(k.c, {.T = k.Tt, .P = k.Pt});
    EXPECT_NEAR(GetS(k.c, {.T = a.Ttis, .P = a.Pt}), Sin, 1e-6 * Sin);
  }
}

// At a pressure ratio of 1 the derived efficiency is the limit, the given one.
TEST(CompressionExpansion, PressureRatioOfOne) {
  const TGasconditions in = Inlet(StdAirComposition, 2e5, 400);
  for (bool poly : {false, true}) {
    SCOPED_TRACE(poly ? "polytropic given" : "isentropic given");
    TGasconditions out;
    TEfficiencies e{.Isentropic = poly ? 0 : 0.87, .Polytropic = poly ? 0.87 : 0};
    ASSERT_TRUE(CalcCompression(in, poly, "test", {.PR = 1, .Acc = kAcc}, e, out));
    EXPECT_EQ(e.Isentropic, 0.87);
    EXPECT_EQ(e.Polytropic, 0.87);
    EXPECT_EQ(out.Pt, 2e5);
    EXPECT_NEAR(out.Tt, 400, 1e-3);

    e = {.Isentropic = poly ? 0 : 0.87, .Polytropic = poly ? 0.87 : 0};
    ASSERT_TRUE(CalcExpansion(in, poly, "test", {.PR = 1, .Acc = kAcc}, e, out));
    EXPECT_EQ(e.Isentropic, 0.87);
    EXPECT_EQ(e.Polytropic, 0.87);
    EXPECT_EQ(out.Pt, 2e5 / 0.999999999999999); // works on the ratio just below 1
    EXPECT_NEAR(out.Tt, 400, 1e-3);
  }
}

TEST(CompressionExpansion, InnerFailureIsReportedOnce) {
  zol::test::DialogScope dialogs;
  TGasconditions in = Inlet(StdAirComposition, NAN, 300);
  TGasconditions out;
  TEfficiencies e{.Isentropic = 0.9, .Polytropic = 0};
  EXPECT_FALSE(CalcCompression(in, false, "Fan", {.PR = 1.6, .Acc = kAcc}, e, out));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No convergence in GetTis iteration in\r\nFan");
}

// The inversions keep their last answers: a repeated question must give the
// same bits, and a failure must be reported every time it is asked, never
// answered from a kept success or kept silently.
TEST(Isentrope, RepeatedQuestionsAnswerAlikeAndFailuresReportEachTime) {
  zol::test::DialogScope dialogs;
  const TGetTisArgs tis{.P1 = 1e5, .T1 = 300, .P2 = 1e6, .Acc = kAcc};
  const TGetPisArgs pis{.P1 = 1e5, .T1 = 300, .T2 = 600, .Acc = kAcc};
  double T2a = 0, T2b = 0, P2a = 0, P2b = 0;
  ASSERT_TRUE(GetTis(Product(), T2a, "test", tis));
  ASSERT_TRUE(GetPis(Product(), P2a, "test", pis));
  // Other questions in between, enough to fill every kept answer.
  for (int i = 0; i < 200; ++i) {
    double x = 0;
    ASSERT_TRUE(GetTis(Product(), x, "test", {.P1 = 1e5, .T1 = 300.0 + i, .P2 = 1e6, .Acc = kAcc}));
    ASSERT_TRUE(GetPis(Product(), x, "test", {.P1 = 1e5, .T1 = 300, .T2 = 600.0 + i, .Acc = kAcc}));
  }
  ASSERT_TRUE(GetTis(Product(), T2b, "test", tis));
  ASSERT_TRUE(GetPis(Product(), P2b, "test", pis));
  EXPECT_EQ(T2a, T2b);
  EXPECT_EQ(P2a, P2b);
  // The same answer at once, and a neighbouring question not taken for it.
  ASSERT_TRUE(GetTis(Product(), T2b, "test", tis));
  EXPECT_EQ(T2a, T2b);
  TGetTisArgs next = tis;
  next.P2 = std::nextafter(tis.P2, 2e6);
  ASSERT_TRUE(GetTis(Product(), T2b, "test", next));
  EXPECT_NE(T2a, T2b);
  EXPECT_TRUE(dialogs.Log().empty());

  // A failing question, asked twice, reports twice.
  const TGetPisArgs unreachable{.P1 = 1e5, .T1 = 300, .T2 = 600, .Acc = 0};
  EXPECT_FALSE(GetPis(Argon(), P2a, "Duct 5", unreachable));
  EXPECT_FALSE(GetPis(Argon(), P2b, "Duct 5", unreachable));
  EXPECT_EQ(P2a, P2b);
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[1].Text, "No convergence in GetPis iteration in\r\nDuct 5");
}
