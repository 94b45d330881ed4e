// The reactor-chain emission kinetics against values worked out by hand: the
// implicit step on a rate linear in the estimate, the signs of the NO rate
// around equilibrium, the producers of a reactor's fresh fuel and the exit
// indices and smoke number.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "source/components/EmissionKinetics.h"
#include "source/gas/GasMixture.h"

using namespace emissionkinetics;
using namespace zol::test;

namespace {

constexpr double JetAHC = 1.9167;

TGasComposition JetA() {
  return PureCxHyOzComposition;
}

// Concentrations (kmol/m3) of a lean flame zone near 2000 K and 2 MPa.
TGasComposition FlameZone() {
  TGasComposition c{};
  c[gtN2] = 0.0935;
  c[gtO2] = 6.0e-3;
  c[gtH2Og] = 8.0e-3;
  c[gtCO2] = 8.0e-3;
  c[gtCO] = 2.0e-5;
  c[gtO] = 2.0e-5;
  c[gtH] = 2.0e-6;
  c[gtOH] = 1.0e-4;
  c[gtNO] = 4.0e-4;
  c[gtN2O] = 1.0e-7;
  return c;
}

// The step of the linear-rate case: k 50 1/s, Eeq 2e-6, E0 1e-5, r0 -3e-4,
// extra 1e-6, dt 0.002 s; in closed form
//   E1 = (E0 + extra + dt/2 (r0 + k Eeq)) / (1 + k dt/2).
constexpr double K = 50, Eeq = 2e-6, E0 = 1e-5, R0 = -3e-4, Extra = 1e-6, Dt = 0.002;
constexpr double E1 = (E0 + Extra + Dt / 2 * (R0 + K * Eeq)) / (1 + K * Dt / 2);

TEmissionStep LinearStep() {
  TEmissionStep s;
  s.Emissionin = E0;
  s.dEmissiondtin = R0;
  s.ExtraEmission = Extra;
  s.ResTime = Dt;
  return s;
}

} // namespace

TEST(EmissionKinetics, ImplicitTrapezoidMatchesClosedFormOnLinearRate) {
  EXPECT_NEAR(E1, 1.028571429e-5, 1e-14);
  TEmissionStepResult out;
  ASSERT_TRUE(
      IntegrateImplicit([](double E) { return -K * (E - Eeq); }, LinearStep(), "test", out));
  EXPECT_NEAR(out.Emissionout, E1, 1e-5 * E1);
  EXPECT_NEAR(out.dEmissiondtout, -K * (E1 - Eeq), 1e-5 * K * E1);

  // The same through the CO oxidation rate, whose OH concentration is chosen
  // so that its constant is k at 1500 K.
  const double T = 1500;
  TGasComposition c{};
  c[gtCO] = Eeq;
  c[gtCO2] = 1e-3;
  c[gtOH] = K / (15000 * std::pow(T, 1.3) * std::exp(384.86934287167855 / T) * (Eeq / 1e-3 + 1));
  EXPECT_NEAR(EmissionFormationRate(etCO, ftAvtur, c, 2e6, T, E0), -K * (E0 - Eeq), 1e-9);
  TEmissionStepResult co;
  ASSERT_TRUE(FindExitEmissions(etCO, ftAvtur, c, 2e6, T, LinearStep(), "test", co));
  EXPECT_NEAR(co.Emissionout, E1, 1e-5 * E1);
}

TEST(EmissionKinetics, ImplicitStepNeverGoesNegative) {
  // A destruction far faster than the residence time drives the estimate to
  // 0, where it stays; the rate there is that of 0.
  TEmissionStep s = LinearStep();
  s.ExtraEmission = 0;
  s.dEmissiondtin = -1;
  TEmissionStepResult out;
  ASSERT_TRUE(IntegrateImplicit([](double E) { return -1e6 * E; }, s, "test", out));
  EXPECT_GE(out.Emissionout, 0);
  EXPECT_LT(out.Emissionout, 1e-7);
}

TEST(EmissionKinetics, NORateVanishesAtEquilibriumAndPullsTowardsIt) {
  const TGasComposition c = FlameZone();
  for (double P : {5e5, 2e6}) { // both branches of the N2O decomposition
    SCOPED_TRACE(P);
    EXPECT_NEAR(EmissionFormationRate(etNOx, ftAvtur, c, P, 2000, c[gtNO]), 0, 1e-20);
    EXPECT_GT(EmissionFormationRate(etNOx, ftAvtur, c, P, 2000, 0.5 * c[gtNO]), 0);
    EXPECT_GT(EmissionFormationRate(etNOx, ftAvtur, c, P, 2000, 0), 0);
    EXPECT_LT(EmissionFormationRate(etNOx, ftAvtur, c, P, 2000, 1.5 * c[gtNO]), 0);
  }
  // A mixture without equilibrium NO (no nitrogen or no oxygen) forms none.
  TGasComposition noNO = c;
  noNO[gtNO] = 0;
  EXPECT_EQ(EmissionFormationRate(etNOx, ftAvtur, noNO, 2e6, 2000, 1e-5), 0);
}

TEST(EmissionKinetics, UHCRateByFuelType) {
  const TGasComposition c = FlameZone();
  const double E = 1e-5;
  EXPECT_LT(EmissionFormationRate(etUHC, ftAvtur, c, 2e6, 1500, E), 0);
  EXPECT_EQ(EmissionFormationRate(etUHC, ftAvtur, c, 2e6, 500, E), 0); // below 555.6 K
  EXPECT_LT(EmissionFormationRate(etUHC, ftNatGas, c, 2e6, 1500, E), 0);
  EXPECT_LT(EmissionFormationRate(etUHC, ftUserSpec, c, 2e6, 1500, E), 0);
  for (TFuelType t : {ftHydrogen, ftJP10, ftEthanol, ftMethanol, ftAmmonia})
    EXPECT_EQ(EmissionFormationRate(etUHC, t, c, 2e6, 1500, E), 0) << t;
  // Soot is oxidised where there is oxygen, not without it.
  TGasComposition y{};
  y[gtO2] = 0.05;
  EXPECT_LT(EmissionFormationRate(etSmoke, ftAvtur, y, 2e6, 1800, 0), 0);
  y[gtO2] = 0;
  EXPECT_EQ(EmissionFormationRate(etSmoke, ftAvtur, y, 2e6, 1800, 0), 0);
}

TEST(EmissionKinetics, SootTakesTheExplicitStep) {
  TGasComposition y{};
  y[gtO2] = 0.05;
  TEmissionStep s;
  s.Emissionin = 4e-8;
  s.dEmissiondtin = -1e-6;
  s.ResTime = 0.002;
  TEmissionStepResult out;
  ASSERT_TRUE(FindExitEmissions(etSmoke, ftAvtur, y, 2e6, 1800, s, "test", out));
  const double r = EmissionFormationRate(etSmoke, ftAvtur, y, 2e6, 1800, 0);
  EXPECT_DOUBLE_EQ(out.dEmissiondtout, r);
  EXPECT_DOUBLE_EQ(out.Emissionout, 4e-8 + 0.002 * (-1e-6 + r) / 2);
  s.dEmissiondtin = -1; // burnt away: no negative radius
  ASSERT_TRUE(FindExitEmissions(etSmoke, ftAvtur, y, 2e6, 1800, s, "test", out));
  EXPECT_EQ(out.Emissionout, 0);
}

TEST(EmissionKinetics, Producers) {
  EXPECT_NEAR(FuelNO(0.5, 0.5, 0, 1, 50, 0, 28.9), 1.011905e-4, 1e-9);
  EXPECT_EQ(FuelNO(0, 0.5, 0, 1, 50, 0, 28.9), 0);

  // All of Jet A's carbon as CO: per carbon atom, not per C12H23 molecule
  // (which gives 5.8597e-4, twelve times too little).
  EXPECT_NEAR(CORise(JetA(), JetAHC, 0, 5, 1, 51), 7.03147e-3, 1e-8);
  EXPECT_NEAR(UHCProduction(ftAvtur, JetA(), 1, 5, 51), 5.85957e-4, 1e-9);
  EXPECT_NEAR(HydrogenMassPercent(JetAHC, 0), 13.856510, 1e-6);
  // Methane: one carbon per molecule either way.
  EXPECT_NEAR(CORise(PureCH4Composition, 4, 0, 5, 1, 51), 5.0 / 51 / 16.04276, 1e-8);

  // Hydrogen forms no prompt NO, CO, UHC or soot.
  EXPECT_EQ(CORise(PureH2Composition, 1e30, 0, 5, 1, 51), 0);
  EXPECT_EQ(UHCProduction(ftHydrogen, PureH2Composition, 1, 5, 51), 0);
  EXPECT_EQ(SmokeProduction(ftHydrogen, PureH2Composition, 1e30, 0, 0.8, 50, 2000, 2e6, 4e-8), 0);
  EXPECT_EQ(PromptNO(0, 1.0, 2e6, 1e-3), 0);

  // A liquid fuel forms soot spheres; more of them when richer.
  const double s1 = SmokeProduction(ftAvtur, JetA(), JetAHC, 0, 0.8, 50, 2000, 2e6, 4e-8);
  const double s2 = SmokeProduction(ftAvtur, JetA(), JetAHC, 0, 1.6, 50, 2000, 2e6, 4e-8);
  EXPECT_GT(s1, 0);
  EXPECT_NEAR(s2, 2 * s1, 1e-9 * s2);
}

TEST(EmissionKinetics, PromptNOOnlyInsideItsEquivalenceRatioBand) {
  struct {
    double Phi;
    bool Formed;
  } const cases[] = {{0.5, false}, {0.6, false},  {0.61, true}, {1.0, true},
                     {1.64, true}, {1.65, false}, {2.0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Phi);
    const double p = PromptNO(0.01, k.Phi, 2e6, 1e-3);
    if (k.Formed)
      EXPECT_GT(p, 0);
    else
      EXPECT_EQ(p, 0);
  }
  // Square root of the pressure in bar.
  EXPECT_NEAR(PromptNO(0.01, 1.0, 4e6, 1e-3) / PromptNO(0.01, 1.0, 1e6, 1e-3), 2, 1e-12);
}

TEST(EmissionKinetics, ExitIndicesAndSmokeNumber) {
  const double W = 40.8, Wf = 0.8, Rho = 5;
  EXPECT_NEAR(EmissionIndex(1e-6, Rho, NO2Molemass, W, Wf), 0.469257, 1e-6);
  EXPECT_NEAR(EmissionIndex(2e-5, Rho, SpecieProperties[gtCO].Molemass, W, Wf), 5.714122, 1e-6);
  EXPECT_EQ(EmissionIndex(2e-5, Rho, NO2Molemass, W, 0), 0);

  const double c = SootConcentration(50e-9, 1e12, Rho);
  EXPECT_NEAR(c, 4.712389e-6, 1e-12);
  EXPECT_NEAR(SmokeNumber(c), 47.833360, 1e-4);
  EXPECT_NEAR(SmokeNumber(1e-6), 8.766717, 1e-6);
  EXPECT_EQ(SmokeNumber(0), 0);
}
