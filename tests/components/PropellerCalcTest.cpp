// The propeller's thrust physics against actuator-disc values worked by hand.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "source/components/PropellerCalc.h"

namespace {

TIdealPropIn Ideal(double V, double P, double N, double ETAdes) {
  TIdealPropIn in;
  in.Rho = 1.225;
  in.Dprop = 3;
  in.V = V;
  in.Power = P;
  in.N = N;
  in.ETAdes = ETAdes;
  in.Etades_static = 0.8;
  in.Acrcy = 1e-9;
  return in;
}

TEST(IdealPropeller, ActuatorDiscInFlight) {
  TIdealPropOut o;
  std::string err;
  ASSERT_TRUE(CalcIdealPropeller(Ideal(100, 1e6, 1500, 0.8), o, err)) << err;
  EXPECT_NEAR(o.Aprop, 7.06858, 1e-5);
  EXPECT_NEAR(o.Vjet_id, 110.4320, 1e-4);
  EXPECT_NEAR(o.FNprop_id, 9504.26, 1e-2);
  EXPECT_NEAR(o.Eta_id, 0.950426, 1e-6);
  EXPECT_LE(o.ZerointCalls, 40);
  // The prescribed efficiency stands below the ideal one: FN = eta P / V.
  EXPECT_DOUBLE_EQ(o.ETA, 0.8);
  EXPECT_NEAR(o.FNprop, 8000.0, 1e-6);
  EXPECT_EQ(o.FNprop_static, 0.0);
  // Above it the ideal efficiency replaces it.
  ASSERT_TRUE(CalcIdealPropeller(Ideal(100, 1e6, 1500, 0.96), o, err)) << err;
  EXPECT_NEAR(o.ETA, 0.950426, 1e-6);
  EXPECT_NEAR(o.FNprop, 9504.26, 1e-2);
}

TEST(IdealPropeller, StaticThrustIsTheDiscsAtAnySpeed) {
  struct Case {
    double N, CPW, CT;
  } cases[] = {{1200, 0.419921, 0.561753}, {1500, 0.215000, 0.359522}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    TIdealPropOut o;
    std::string err;
    ASSERT_TRUE(CalcIdealPropeller(Ideal(0, 1e6, c.N, 0.8), o, err)) << err;
    EXPECT_NEAR(o.CPW, c.CPW, 1e-6);
    EXPECT_NEAR(o.CT, c.CT, 1e-6);
    EXPECT_NEAR(o.FNprop, 22295.96, 1e-2);
    EXPECT_EQ(o.ETA, 0.0);
    // (2 rho A P^2 FM^2)^(1/3)
    const double disc = std::cbrt(2 * 1.225 * PropDiscArea(3) * 1e12 * 0.64);
    EXPECT_NEAR(o.FNprop, disc, 1e-6);
    EXPECT_NEAR(o.FNprop_static, o.FNprop, 1e-6);
    EXPECT_NEAR(o.CToverCPW, c.CT / c.CPW, 1e-5);
  }
}

TEST(IdealPropeller, NoSurplusPowerGivesNoThrust) {
  for (double V : {0.0, 100.0}) {
    SCOPED_TRACE(V);
    TIdealPropOut o;
    std::string err;
    ASSERT_TRUE(CalcIdealPropeller(Ideal(V, 0, 1500, 0.8), o, err)) << err;
    EXPECT_EQ(o.Vjet_id, 0.0);
    EXPECT_EQ(o.CPW, 0.0);
    EXPECT_EQ(o.FNprop, 0.0);
    EXPECT_EQ(o.FNprop_static, 0.0);
    EXPECT_EQ(o.CToverCPW, 0.0);
  }
}

TEST(IdealPropeller, ShaftAtRestIsRefusedWithTheLocation) {
  TIdealPropIn in = Ideal(100, 1e6, 0, 0.8);
  in.Location = "Propeller";
  TIdealPropOut o;
  std::string err;
  EXPECT_FALSE(CalcIdealPropeller(in, o, err));
  EXPECT_NE(err.find("Propeller"), std::string::npos);
  EXPECT_TRUE(std::isfinite(o.FNprop));
}

TEST(MapPropeller, StaticBlendBelowThreshold) {
  // P and n chosen so that the static line gives 25000 N: CT/CPW * P / (D n).
  const double D = 3, n = 25, P = 1e6;
  const double ctcpw = 25000.0 * D * n / P;
  struct Case {
    double J, FN, ETA, FNstatic;
  } cases[] = {
      {0.1, 22500, 0.4, 25000}, // halfway: mean of static and map thrust, half efficiency
      {0.0, 25000, 0.0, 25000}, // static
      {0.2, 20000, 0.8, 0},     // at the threshold the map stands
      {0.5, 20000, 0.8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.J);
    TPropBlend b = PropStaticBlend(c.J, 0.2, 20000, 0.8, ctcpw, P, D, n);
    EXPECT_NEAR(b.FNprop, c.FN, 1e-9);
    EXPECT_NEAR(b.ETA, c.ETA, 1e-12);
    EXPECT_NEAR(b.FNprop_static, c.FNstatic, 1e-9);
  }
}

TEST(MapPropeller, FlightMachLossAboveCritical) {
  EXPECT_DOUBLE_EQ(PropEtaMachCorrected(0.85, 0.5, 0.6, 2), 0.85);
  EXPECT_DOUBLE_EQ(PropEtaMachCorrected(0.85, 0.6, 0.6, 2), 0.85);
  EXPECT_NEAR(PropEtaMachCorrected(0.85, 0.7, 0.6, 2), 0.85 - 2 * 0.01, 1e-15);
}

} // namespace
