// Species table, fuel table, composition conversions and checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "TestSupport.h"
#include "source/gas/GasProps.h"
#include "source/gas/GasMixture.h"

namespace {

// Species not listed stay at 0, and nothing normalises the list: the tests below also build
// mixtures that sum to 1.1 or hold a NaN.
TGasComposition Comp(std::initializer_list<std::pair<TGas, double>> items) {
  TGasComposition c = {};
  for (auto [g, x] : items)
    c[g] = x;
  return c;
}

// The start value must be 0.0 and not 0: accumulate sums in the type of that argument, so an int
// would cut every partial sum down to a whole number.
double Sum(const TGasComposition& c) {
  return std::accumulate(c.begin(), c.end(), 0.0);
}

TEST(GasSpecies, TableRowsTheSystemDefines) {
  // Rows that are the system's own, not the NASA file's.
  EXPECT_EQ(SpecieProperties[gtAr].Coefs_below1000, SpecieProperties[gtAr].Coefs_above1000);
  // Slot 2 is the constant term of Cp/R, and a monatomic gas has Cp = 5/2 R at any temperature.
  // That is why one set serves both ranges of argon.
  EXPECT_EQ(SpecieProperties[gtAr].Coefs_below1000[2], 2.5);
  EXPECT_EQ(SpecieProperties[gtH2Ol].Coefs_below1000, SpecieProperties[gtH2Ol].Coefs_above1000);
  // The 1 is a placeholder. The conversions take this species' molar mass from their last argument
  // instead.
  EXPECT_EQ(SpecieProperties[gtCxHyOz].Molemass, 1);
  for (double a : SpecieProperties[gtCxHyOz].Coefs_below1000)
    EXPECT_EQ(a, 0);
  // CO has N2's viscosity fits; species without a fit have zeros.
  EXPECT_EQ(SpecieProperties[gtCO].VisCoefs_below1000, SpecieProperties[gtN2].VisCoefs_below1000);
  EXPECT_EQ(SpecieProperties[gtCO].VisCoefs_above1000, SpecieProperties[gtN2].VisCoefs_above1000);
  for (TGas g : {gtH2Ol, gtC3H8, gtC4H10})
    for (double v : SpecieProperties[g].VisCoefs_above1000)
      EXPECT_EQ(v, 0) << SpecieNames[g];
  // These three have a fit above 1000 K only. The zeros below are not a zero viscosity: the fit is
  // an exponential, so they evaluate to exp(0) = 1 micropoise.
  for (TGas g : {gtO, gtH, gtOH}) {
    for (double v : SpecieProperties[g].VisCoefs_below1000)
      EXPECT_EQ(v, 0) << SpecieNames[g];
    EXPECT_NE(SpecieProperties[g].VisCoefs_above1000[0], 0) << SpecieNames[g];
  }
  // Every coefficient set keeps the unused T^5 slot at 0.
  for (int i = 0; i < GasSpecieCount; ++i) {
    EXPECT_EQ(SpecieProperties[i].Coefs_below1000[7], 0) << SpecieNames[i];
    EXPECT_EQ(SpecieProperties[i].Coefs_above1000[7], 0) << SpecieNames[i];
  }
  // Kerosene vapour's 167.31462 differs from the 167.31102 of the Avtur row in FuelTable. The
  // exact comparisons hold each table to its own figure.
  EXPECT_EQ(JetAGasProperties.Molemass, 167.31462);
  EXPECT_EQ(JetAGasProperties.Hformation, -303403);
}

// The system's own molar masses and formation enthalpies, row by row. The
// formation enthalpies enter only the heat balances of combustion, where a
// mistyped row would go unnoticed by the property tests.
TEST(GasSpecies, MolarMassesAndFormationEnthalpies) {
  struct Row {
    TGas g;
    double M, Hf;
  };
  // Molar masses are in g/mol and formation enthalpies in J/mol. Steam and liquid water share the
  // molar mass and differ by 285830 - 241826 = 44004 J/mol, the heat of vaporisation. The 1, 1 of
  // CxHyOz are placeholders.
  const Row rows[] = {
      {gtCO2, 44.0098, -393510},  {gtCO, 28.0104, -110530},     {gtO2, 31.9988, 0},
      {gtAr, 39.948, 0},          {gtH2Og, 18.01528, -241826},  {gtH2Ol, 18.01528, -285830},
      {gtH2, 2.01588, 0},         {gtCH4, 16.04276, -74600},    {gtC2H6, 30.06964, -83851.544},
      {gtC2H4, 28.05376, 52500},  {gtC3H8, 44.09652, -104680},  {gtC4H10, 58.1234, -125790},
      {gtO, 15.9994, 249175.003}, {gtH, 1.0079832, 217998.828}, {gtOH, 17.00734, 39347.106},
      {gtNO, 30.00614, 91269.11}, {gtN2O, 44.01288, 81600},     {gtCxHyOz, 1, 1},
      {gtN2, 28.01348, 0}};
  // A species added to the enumeration stops the build here until it gets a row.
  static_assert(std::size(rows) == GasSpecieCount);
  for (const Row& r : rows) {
    EXPECT_EQ(SpecieProperties[r.g].Molemass, r.M) << SpecieNames[r.g];
    EXPECT_EQ(SpecieProperties[r.g].Hformation, r.Hf) << SpecieNames[r.g];
  }
}

TEST(GasSpecies, FormulaMolarMassesMatchTheTable) {
  // Molar masses from the atomic masses used for the user fuel species
  // (C 12.010914, H 1.0079832, O 15.9994); N from N2. Catches a mistyped row.
  const double C = 12.010914, H = 1.0079832, O = 15.9994, N = 28.01348 / 2;
  // Ar, N2 and CxHyOz are left out: argon holds none of these atoms, N is itself taken from N2,
  // and the user fuel has no fixed formula.
  struct Row {
    TGas g;
    double M;
  } rows[] = {{gtCO2, C + 2 * O},
              {gtCO, C + O},
              {gtO2, 2 * O},
              {gtH2Og, 2 * H + O},
              {gtH2Ol, 2 * H + O},
              {gtH2, 2 * H},
              {gtCH4, C + 4 * H},
              {gtC2H6, 2 * C + 6 * H},
              {gtC2H4, 2 * C + 4 * H},
              {gtC3H8, 3 * C + 8 * H},
              {gtC4H10, 4 * C + 10 * H},
              {gtO, O},
              {gtH, H},
              {gtOH, O + H},
              {gtNO, N + O},
              {gtN2O, 2 * N + O}};
  // The table agrees with the formulas to better than 1e-4 (CO2: 12.010914 + 31.9988 = 44.009714
  // against 44.0098), so 2e-3 lets rounding pass while one hydrogen atom too few, 1.008, fails.
  for (const Row& r : rows)
    EXPECT_NEAR(SpecieProperties[r.g].Molemass, r.M, 2e-3) << SpecieNames[r.g];
}

TEST(GasSpecies, StandardCompositionsAndReferenceState) {
  // Standard air falls 1.1e-7 short of 1. Code that normalises therefore shifts its fractions
  // slightly, and tests that compare with it have to divide by this sum.
  EXPECT_NEAR(Sum(StdAirComposition), 0.99999989, 1e-15);
  EXPECT_EQ(StdAirComposition[gtO2], 0.2314151);
  EXPECT_EQ(PureH2OgComposition[gtH2Og], 1);
  EXPECT_EQ(PureH2OlComposition[gtH2Ol], 1);
  EXPECT_EQ(PureCxHyOzComposition[gtCxHyOz], 1);
  EXPECT_EQ(PureCH4Composition[gtCH4], 1);
  EXPECT_EQ(PureH2Composition[gtH2], 1);
  // The checks above look at one entry each; the sum would show a stray fraction in another
  // species.
  for (TGasComposition c : {PureH2OgComposition, PureCH4Composition, PureH2Composition})
    EXPECT_EQ(Sum(c), 1);
  EXPECT_EQ(Sum(EmptyComposition), 0);
  EXPECT_EQ(StdT0, 288.15);
  EXPECT_EQ(StdP0, 101325);
  EXPECT_STREQ(SpecieNames[gtH2Og], "H2Og");
  EXPECT_STREQ(SpecieNames[gtCxHyOz], "CxHyOz");
  EXPECT_STREQ(SpecieNames[gtN2], "N2");
}

TEST(GasSpecies, FuelTable) {
  EXPECT_STREQ(FuelTypeData[ftAvtur].Name, "Jet A/A1, JP-8, Avtur");
  EXPECT_EQ(FuelTypeData[ftAvtur].LHV, 43031000);
  EXPECT_EQ(FuelTypeData[ftAvtur].Cp, 2093.8526);
  EXPECT_EQ(FuelTypeData[ftAvtur].Cp2, FuelTypeData[ftAvtur].Cp);
  EXPECT_EQ(FuelTypeData[ftAvtur].Molemass, 167.31102);
  // The ratios count atoms per carbon atom: ethanol, C2H6O, has one O to two C, and natural gas is
  // taken as CH4 with four H to one C.
  EXPECT_EQ(FuelTypeData[ftEthanol].OCratio, 0.5);
  EXPECT_EQ(FuelTypeData[ftNatGas].HCratio, 4);
  EXPECT_STREQ(FuelTypeData[ftUserSpec].Name, "User specified composition");
  EXPECT_STREQ(FuelTypeData[ftHydrogen].Name, "H2 (gas)");

  for (TFuelType f :
       {ftAvtur, ftAvtag, ftAvcat, ftDiesel, ftJP10, ftEthanol, ftMethanol, ftAmmonia})
    EXPECT_TRUE(LiquidFuelTypes.Contains(f)) << FuelTypeData[f].Name;
  for (TFuelType f : {ftNatGas, ftHydrogen, ftUserSpec})
    EXPECT_FALSE(LiquidFuelTypes.Contains(f)) << FuelTypeData[f].Name;
  EXPECT_FALSE(LiquidFuelTypes.Contains(static_cast<TFuelType>(16)));
}

TEST(GasSpecies, CheckCompositionAcceptsValidMixtures) {
  zol::test::DialogScope dialogs;
  EXPECT_TRUE(CheckComposition(StdAirComposition, "here"));
  TGasComposition c = StdAirComposition;
  c[gtCO] = -1e-16; // rounding noise is not a negative fraction
  EXPECT_TRUE(CheckComposition(c, "here"));
  c = StdAirComposition;
  c[gtN2] += 9e-5; // sum 1.00008999: within 1e-4
  EXPECT_TRUE(CheckComposition(c, "here"));
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(GasSpecies, CheckCompositionRefusesNegativeFractions) {
  zol::test::DialogScope dialogs;
  TGasComposition c = StdAirComposition;
  // -2e-15 is refused while the -1e-16 of the test above passes, so the two tests enclose the
  // limit for rounding noise.
  c[gtO2] = -2e-15;
  c[gtNO] = -0.5; // only the first negative species is reported
  EXPECT_FALSE(CheckComposition(c, "CombEquilibrium"));
  // The negative fractions also spoil the sum, so a single entry shows that the check stops at the
  // first fault and does not go on to the sum message. ASSERT ends the test before an empty log
  // could be indexed.
  ASSERT_EQ(dialogs.Log().size(), 1u);
  const auto& d = dialogs.Log()[0];
  EXPECT_EQ(d.Text, "O2 concentration (-2E-15)<0 in CombEquilibrium");
  EXPECT_EQ(d.Type, mtError);
  EXPECT_EQ(d.Buttons, (TMsgDlgButtons{mbOK, mbHelp}));
  EXPECT_EQ(d.HelpContext, 85514);
}

TEST(GasSpecies, CheckCompositionRefusesWrongSums) {
  zol::test::DialogScope dialogs;
  // No fraction is negative here or in EmptyComposition, so both get past the first check and fail
  // on the sum alone.
  const TGasComposition c = Comp({{gtO2, 0.5}, {gtN2, 0.6}});
  EXPECT_FALSE(CheckComposition(c, "procedure ProdFromReact"));
  EXPECT_FALSE(CheckComposition(EmptyComposition, "SetEquilibrium"));
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Composition sum (1.1) in procedure ProdFromReact not 1 !");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 85515);
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);
  EXPECT_EQ(dialogs.Log()[0].Buttons, (TMsgDlgButtons{mbOK, mbHelp}));
  EXPECT_EQ(dialogs.Log()[1].Text, "Composition sum (0) in SetEquilibrium not 1 !");
}

TEST(GasSpecies, CompositionEmpty) {
  EXPECT_TRUE(CompositionEmpty(EmptyComposition));
  // 5e-16 counts as nothing and 2e-15 as present, which encloses the 1e-15 threshold that the
  // conversions use too.
  EXPECT_TRUE(CompositionEmpty(Comp({{gtN2, 5e-16}})));
  EXPECT_FALSE(CompositionEmpty(Comp({{gtN2, 2e-15}})));
  EXPECT_FALSE(CompositionEmpty(StdAirComposition));
}

TEST(GasSpecies, MassToMoleFractionsOfAir) {
  // Worked out by hand: x_i = (m_i / M_i) / sum(m_j / M_j).
  TGasComposition x;
  // Air holds no CxHyOz, so the molar mass of 1 passed for it has no effect on the result.
  MassToMoleFractions(StdAirComposition, x, 1);
  EXPECT_NEAR(x[gtN2], 0.78084005127, 1e-10);
  // For O2, 0.2314151 / 31.9988 = 0.007232, over a total of about 0.034524 for all species, gives
  // 0.2095.
  EXPECT_NEAR(x[gtO2], 0.209475989532, 1e-10);
  EXPECT_NEAR(x[gtAr], 0.00936495902918, 1e-12);
  EXPECT_NEAR(x[gtCO2], 0.000319000169387, 1e-13);
  EXPECT_NEAR(Sum(x), 1, 1e-15);

  // And back: the mass fractions, normalised to sum 1.
  TGasComposition m;
  MoleToMassFractions(x, m, 1);
  for (int i = 0; i < GasSpecieCount; ++i)
    EXPECT_NEAR(m[i], StdAirComposition[i] / Sum(StdAirComposition), 1e-15) << SpecieNames[i];
}

TEST(GasSpecies, UserFuelSpeciesTakesTheCallersMolarMass) {
  TGasComposition n;
  // MolesPerMass does not normalise: pure fuel gives 1 / 13.9, where MassToMoleFractions would
  // give 1.
  MolesPerMass(PureCxHyOzComposition, n, 13.9);
  EXPECT_DOUBLE_EQ(n[gtCxHyOz], 1 / 13.9);
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (i == gtCxHyOz) continue;
    EXPECT_EQ(n[i], 0) << SpecieNames[i];
  }

  // Half fuel (M 100) and half N2 by mass, in moles and back.
  const TGasComposition mix = Comp({{gtCxHyOz, 0.5}, {gtN2, 0.5}});
  TGasComposition x, back;
  MassToMoleFractions(mix, x, 100);
  // nf is 0.005 and nn about 0.01785, so the fuel's mole fraction is 0.005 / 0.02285 = 0.219
  // although it is half of the mass.
  const double nf = 0.5 / 100, nn = 0.5 / 28.01348;
  EXPECT_DOUBLE_EQ(x[gtCxHyOz], nf / (nf + nn));
  MoleToMassFractions(x, back, 100);
  EXPECT_DOUBLE_EQ(back[gtCxHyOz], 0.5);
  EXPECT_DOUBLE_EQ(back[gtN2], 0.5);

  // Molar masses per kg without the 1e-15 floor of the other species.
  MolesPerMass(Comp({{gtCxHyOz, 1e-16}, {gtCO, 1e-16}, {gtN2, 1}}), n, 1);
  EXPECT_EQ(n[gtCxHyOz], 1e-16);
  EXPECT_EQ(n[gtCO], 0);
  EXPECT_DOUBLE_EQ(n[gtN2], 1 / 28.01348);
}

TEST(GasSpecies, GasPhaseMoleFractions) {
  TGasComposition x;
  // Without any gas there are no moles to divide by, and the liquid entry comes out as 0 too, not
  // as infinity or NaN.
  MassToMoleFractionsGas(PureH2OlComposition, x, 1);
  for (double v : x)
    EXPECT_EQ(v, 0);

  // Air with 2 % liquid water by mass: gas entries as in dry air, the liquid
  // entry its moles over the gas phase moles.
  TGasComposition wet = StdAirComposition;
  // One common factor leaves the ratios between the gases as they were, so their gas phase
  // fractions must equal those of dry air.
  for (double& v : wet)
    v *= 0.98;
  wet[gtH2Ol] = 0.02;
  TGasComposition dry;
  MassToMoleFractions(StdAirComposition, dry, 1);
  MassToMoleFractionsGas(wet, x, 1);
  double gas = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol) {
      gas += x[i];
      EXPECT_NEAR(x[i], dry[i], 1e-15) << SpecieNames[i];
    }
  EXPECT_NEAR(gas, 1, 1e-15);
  double ngas = 0;
  for (int i = 0; i < GasSpecieCount; ++i)
    if (i != gtH2Ol && wet[i] > 0) ngas += wet[i] / SpecieProperties[i].Molemass;
  // The liquid's share is 0.00111 / 0.03383, about 0.033, on top of gas entries that already sum
  // to 1. The whole array thus sums to more than 1 and is no ordinary mole composition.
  EXPECT_NEAR(x[gtH2Ol], 0.02 / 18.01528 / ngas, 1e-15);
}

TEST(GasSpecies, EmptyCompositionsConvertToZeros) {
  TGasComposition x;
  // The 7s show that every entry is really written, not left alone. A plain 0/0 would give NaN and
  // fail the comparison as well.
  x.fill(7);
  MassToMoleFractions(EmptyComposition, x, 1);
  for (double v : x)
    EXPECT_EQ(v, 0);
  x.fill(7);
  MoleToMassFractions(EmptyComposition, x, 1);
  for (double v : x)
    EXPECT_EQ(v, 0);
}

// The conversions and the formation enthalpy take the species' figures from
// tables made when compiling: the results are those of the plain formulas on
// the species table, to the last bit, also for fractions below the threshold
// of presence, a fuel without molar mass and a fraction that is not a number.
TEST(GasSpecies, ConversionsAndFormationEnthalpyAreThePlainFormulasToTheLastBit) {
  const double tiny = 1e-16;
  const TGasComposition cases[] = {
      StdAirComposition,
      Comp({{gtN2, 0.73},
            {gtO2, 0.12},
            {gtCO2, 0.07},
            {gtH2Og, 0.06},
            {gtAr, 0.0099},
            {gtCO, 1e-4},
            {gtOH, 3e-5},
            {gtNO, 2e-5},
            {gtH, tiny},
            {gtO, 1e-9},
            {gtN2O, 1e-12},
            {gtH2, 2e-6}}),
      Comp({{gtN2, 0.7}, {gtO2, 0.2}, {gtH2Ol, 0.05}, {gtH2Og, 0.02}, {gtCxHyOz, 0.03}}),
      Comp({{gtCH4, 0.6}, {gtN2, 0.3}, {gtC3H8, 0.1}, {gtAr, -tiny}}),
      Comp({{gtN2, 0.8}, {gtO2, NAN}}),
  };
  // Comparing the bytes is stricter than ==, which takes 0 and -0 for equal, and it can also match
  // a NaN with itself.
  auto bits = [](const TGasComposition& c) {
    std::array<uint64_t, GasSpecieCount> b;
    std::memcpy(b.data(), c.data(), sizeof b);
    return b;
  };
  for (double fuelM : {167.31102, 0.0}) {
    auto M = [&](int i) { return i == gtCxHyOz ? fuelM : SpecieProperties[i].Molemass; };
    for (const TGasComposition& c : cases) {
      TGasComposition n, x, want;
      double total = 0;
      for (int i = 0; i < GasSpecieCount; ++i) {
        // The form of this test decides what a NaN does: NaN <= 1e-15 is false, so it reaches n
        // and total, total > 0 is then false, and the whole result is zeros. The order of the
        // additions matters too, as another order could change the last bit.
        n[i] = c[i] <= 1e-15 ? 0 : (M(i) > 0 ? c[i] / M(i) : 0);
        total += n[i];
      }
      for (int i = 0; i < GasSpecieCount; ++i)
        want[i] = total > 0 ? n[i] / total : 0;
      MassToMoleFractions(c, x, fuelM);
      EXPECT_EQ(bits(x), bits(want)) << fuelM;

      total = 0;
      for (int i = 0; i < GasSpecieCount; ++i) {
        // Here the test is the other way round, so a NaN fraction drops out as 0 and the rest is
        // normalised without it: 0.8 N2 with a NaN for O2 gives pure N2. Rewriting either
        // condition to look like the other would change the expected values.
        n[i] = c[i] > 1e-15 && M(i) > 0 ? c[i] * M(i) : 0;
        total += n[i];
      }
      for (int i = 0; i < GasSpecieCount; ++i)
        want[i] = total > 0 ? n[i] / total : 0;
      MoleToMassFractions(c, x, fuelM);
      EXPECT_EQ(bits(x), bits(want)) << fuelM;
    }
  }
  for (const TGasComposition& c : cases) {
    // J/mol over g/mol times 1000 gives J/kg, about -8.94e6 for CO2. CxHyOz must be skipped
    // because its placeholders would add 1000 J/kg times its fraction; the other skipped species
    // have a formation enthalpy of 0.
    double h = 0;
    for (int i = 0; i < GasSpecieCount; ++i)
      if (i != gtO2 && i != gtAr && i != gtH2 && i != gtCxHyOz && i != gtN2 && c[i] > 1e-15)
        h += c[i] * SpecieProperties[i].Hformation / SpecieProperties[i].Molemass * 1000;
    const double got = CompositionHf(c);
    EXPECT_EQ(std::memcmp(&got, &h, sizeof h), 0) << got << " " << h;
  }
}

TEST(GasSpecies, MixCompositions) {
  TGasComposition r;
  // The last two arguments are the flows of the two inputs: 1 / (3 + 1) = 0.25 steam and 0.75 air.
  MixCompositions(StdAirComposition, PureH2OgComposition, r, 3, 1);
  EXPECT_DOUBLE_EQ(r[gtH2Og], 0.25);
  EXPECT_DOUBLE_EQ(r[gtN2], 0.75 * StdAirComposition[gtN2]);

  // The result may be one of the inputs.
  TGasComposition a = StdAirComposition;
  MixCompositions(a, PureCH4Composition, a, 49, 1);
  EXPECT_DOUBLE_EQ(a[gtCH4], 0.02);
  EXPECT_DOUBLE_EQ(a[gtO2], 0.98 * StdAirComposition[gtO2]);

  // No flow at all: a 1:1 mix rather than 0/0.
  MixCompositions(PureH2Composition, PureCH4Composition, r, 0, 0);
  EXPECT_EQ(r[gtH2], 0.5);
  EXPECT_EQ(r[gtCH4], 0.5);
}

TEST(GasSpecies, FARafterFuel) {
  TGasconditions s;
  s.W = 10;
  s.FARat = 0;
  EXPECT_DOUBLE_EQ(FARafterFuel(s, 0.2), 0.02);
  s.FARat = 0.02;
  // W includes the fuel already burnt: 10 at a ratio of 0.02 is 9.80392 air and 0.19608 fuel, and
  // (0.19608 + 0.2) / 9.80392 = 0.0404.
  EXPECT_DOUBLE_EQ(FARafterFuel(s, 0.2), 0.0404);
  s.W = 0;
  // Without flow there is no air to relate the fuel to, so the old ratio comes back unchanged.
  EXPECT_EQ(FARafterFuel(s, 0.2), 0.02);
}

TEST(GasSpecies, AverageGasconditions) {
  TGasconditions a, b;
  a.Tt = 300;
  a.Pt = 1e5;
  a.W = 2;
  a.Ps = 9e4;
  a.Composition = StdAirComposition;
  b.Tt = 500;
  b.Pt = 3e5;
  b.W = 4;
  b.Ps = 1;
  b.Composition = PureH2OgComposition;
  TGasconditions avg;
  // These are plain means that ignore the flows of 2 and 4: weighting by flow would give 433.3 K,
  // and W is the mean 3, not the sum 6.
  AverageGasconditions(a, b, avg);
  EXPECT_EQ(avg.Tt, 400);
  EXPECT_EQ(avg.Pt, 2e5);
  EXPECT_EQ(avg.W, 3);
  EXPECT_EQ(avg.Ps, 9e4); // the rest is state 1's
  EXPECT_DOUBLE_EQ(avg.Composition[gtH2Og], 0.5);
  EXPECT_DOUBLE_EQ(avg.Composition[gtN2], 0.5 * StdAirComposition[gtN2]);
  // Neither input was given an H, so this one can only come from the averaged composition and
  // temperature.
  EXPECT_DOUBLE_EQ(avg.H, GetH(avg.Composition, 400));

  // Into one of its inputs.
  AverageGasconditions(a, b, a);
  EXPECT_EQ(a.Tt, 400);
  // With a as both input and result, H must still belong to the mixed composition at 400 K.
  // Averaging again from an overwritten Tt would give 450 K.
  EXPECT_DOUBLE_EQ(a.H, avg.H);
}

} // namespace
