// The species polynomials carry the formation enthalpy through b1, while the
// combustion balance and the equilibrium constants read the table's formation
// enthalpy: both must tell the same story, or heat appears from nowhere when a
// species forms or dissociates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "source/gas/GasProps.h"

namespace {

constexpr double kTref = 298.15;

// J/mol from the J/kg of a species polynomial.
double MolarH(const TGasProperties& p, double T) {
  return SpecieH(p, T) * p.Molemass / 1000;
}

TEST(FormationEnthalpy, EverySpeciesPolynomialGivesItsTableValueAt298K) {
  for (int g = 0; g < GasSpecieCount; ++g) {
    const TGasProperties& p = SpecieProperties[g];
    SCOPED_TRACE(SpecieNames[g]);
    EXPECT_NEAR(MolarH(p, kTref), p.Hformation, 10);
  }
}

TEST(FormationEnthalpy, BothRangesMeetAt1000K) {
  // Moving b1 of one range alone would put a step into H at the range limit.
  for (int g = 0; g < GasSpecieCount; ++g) {
    const TGasProperties& p = SpecieProperties[g];
    if (p.Coefs_above1000 == TGasCoefArray{}) continue; // no upper set
    SCOPED_TRACE(SpecieNames[g]);
    TGasProperties lower = p, upper = p;
    upper.Coefs_below1000 = p.Coefs_above1000; // evaluate the upper set at 1000 K
    lower.Coefs_above1000 = p.Coefs_below1000;
    EXPECT_NEAR(MolarH(lower, 1000), MolarH(upper, 1000), 10);
  }
}

TEST(FormationEnthalpy, MixtureEnthalpyAt298KIsTheFormationEnthalpy) {
  // A dissociated product: every species that CompositionHf counts is here.
  TGasComposition m = {};
  m[gtCO2] = 0.06;
  m[gtCO] = 0.01;
  m[gtH2Og] = 0.03;
  m[gtO] = 0.005;
  m[gtH] = 0.001;
  m[gtOH] = 0.02;
  m[gtNO] = 0.004;
  m[gtN2O] = 0.001;
  m[gtCH4] = 0.002;
  m[gtO2] = 0.1;
  m[gtN2] = 1 - 0.233;
  // 10 J/mol on a mean molar mass near 28 kg/kmol is some 360 J/kg.
  EXPECT_NEAR(GetH(m, kTref), CompositionHf(m), 360);
}

TEST(FormationEnthalpy, KeroseneVapourIsGivenPerTwelfthOfTheMolecule) {
  // The kerosene set describes C(1)H(23/12): twelve of it make one C12H23.
  EXPECT_NEAR(12 * SpecieH(JetAGasProperties, kTref) * JetAGasProperties.Molemass / 1000,
              JetAGasProperties.Hformation, 10);
}

} // namespace
