// Gas properties against values worked out independently from the NASA Glenn
// coefficient files (by the formulas of the species polynomials and the
// mixture rules, in a separate script), plus the inversions and edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

// Relative comparison with a floor for values near zero.
::testing::AssertionResult Near(double actual, double expected, double rel, double floor = 1) {
  const double tol = rel * std::max(std::fabs(expected), floor);
  if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                       << actual - expected << " (tolerance " << tol << ")";
}

// A lean kerosene combustion product with every species present but liquid water.
TGasComposition Product() {
  TGasComposition c = {};
  c[gtCO2] = 0.062;
  c[gtCO] = 1e-4;
  c[gtO2] = 0.12;
  c[gtAr] = 0.0125;
  c[gtH2Og] = 0.026;
  c[gtH2] = 1e-5;
  c[gtCH4] = 1e-6;
  c[gtC2H6] = 1e-7;
  c[gtC2H4] = 1e-7;
  c[gtC3H8] = 1e-7;
  c[gtC4H10] = 1e-7;
  c[gtO] = 2e-5;
  c[gtH] = 1e-6;
  c[gtOH] = 1e-4;
  c[gtNO] = 2e-4;
  c[gtN2O] = 1e-6;
  c[gtCxHyOz] = 1e-6;
  double sum = 0;
  for (double x : c)
    sum += x;
  c[gtN2] = 1 - sum;
  return c;
}

TGasComposition Pure(TGas g) {
  TGasComposition c = {};
  c[g] = 1;
  return c;
}

// Species polynomials per kilogram: Cp, H (formation included), S0/R.
struct SpecieRow {
  TGas g;
  double T, Cp, H, SR;
};
const SpecieRow kSpecieRows[] = {
    {gtCO2, 300.0, 845.71834093888606, -8939803.2830833849, 25.740226812508922},
    {gtCO2, 800.0, 1168.649896660907, -8423106.7610175144, 30.969002906590873},
    {gtCO2, 1500.0, 1326.3758701202205, -7539203.9315825738, 35.143214549121033},
    {gtCO2, 3000.0, 1412.318212292508, -5469072.3421935616, 40.18900537724376},
    {gtCO, 300.0, 1040.423498706346, -3944272.3546314454, 23.7945574376756},
    {gtCO, 800.0, 1138.8619599883918, -3404429.5747250207, 27.335396646172782},
    {gtCO, 1500.0, 1257.1456841285581, -2559375.4009973062, 29.878755223498004},
    {gtCO, 3000.0, 1328.249080906972, -607132.71903642814, 32.908603041236447},
    {gtO2, 300.0, 918.38886947867411, 1698.75337189691, 24.695529018585333},
    {gtO2, 800.0, 1054.5663551876789, 494957.24914056185, 28.375460785328173},
    {gtO2, 1500.0, 1142.311483179323, 1269205.4461166356, 31.040380496578031},
    {gtO2, 3000.0, 1249.4076339814726, 3066267.8862846666, 34.219816941948302},
    {gtAr, 300.0, 520.33031065385001, 962.61107470962259, 18.639131096640504},
    {gtAr, 800.0, 520.33031065385001, 261127.76640163464, 21.091204229169819},
    {gtAr, 1500.0, 520.33031065385001, 625358.98385932972, 22.662725877725755},
    {gtAr, 3000.0, 520.33031065385001, 1405854.4498401047, 24.395593829125616},
    {gtH2Og, 300.0, 1864.8465062407051, -13419855.961102739, 22.735784344862466},
    {gtH2Og, 800.0, 2149.713165980138, -12423993.496582538, 26.919350787201978},
    {gtH2Og, 1500.0, 2626.5599669754838, -10747454.293946212, 30.147153957469126},
    {gtH2Og, 3000.0, 3154.1648726972517, -6337232.8616684647, 34.517206761891913},
    {gtH2Ol, 300.0, 4183.2599455688269, -15858150.030567855, 8.4677606397381169},
    {gtH2Ol, 800.0, 82711.585400759708, -8464460.5629344359, 32.99027665999165},
    {gtH2Ol, 1500.0, 9752163.4781889748, 1900965544.2075868, 3166.7842275097573},
    {gtH2Ol, 3000.0, 422897252.7915343, 207084019530.83652, 177213.42738699337},
    {gtH2, 300.0, 14310.844656259151, 26469.2305642151, 15.738681965711653},
    {gtH2, 800.0, 14697.845117925497, 7292798.3193872236, 19.189323143374505},
    {gtH2, 1500.0, 16024.966247505392, 18000632.587825742, 21.509962080776091},
    {gtH2, 3000.0, 18392.932397011948, 44015609.391805224, 24.401660937194425},
    {gtCH4, 300.0, 2229.0594658864161, -4645926.1270054262, 22.441738990466533},
    {gtCH4, 800.0, 3990.1060923011487, -3098814.9192212061, 28.020404492325937},
    {gtCH4, 1500.0, 5663.942350142308, 348246.57309189771, 33.886639930187357},
    {gtCH4, 3000.0, 7145.5009450251064, 10122745.517836556, 42.48965762647606},
    {gtC2H6, 300.0, 1753.4350616217785, -2785325.2371676769, 27.607948299860013},
    {gtC2H6, 800.0, 3588.7707675642077, -1414128.2353648006, 36.797931927279336},
    {gtC2H6, 1500.0, 4852.0901454722643, 1607835.1233370295, 46.462006496906639},
    {gtC2H6, 3000.0, 5608.6064819834855, 9606601.8304490857, 59.722794733687664},
    {gtC2H4, 300.0, 1535.0469109551741, 1874230.1085284927, 26.410247611170732},
    {gtC2H4, 800.0, 2988.7257618190656, 3042279.2990584448, 33.743672882356606},
    {gtC2H4, 1500.0, 3921.5814216618437, 5510803.6461855471, 41.11978383362856},
    {gtC2H4, 3000.0, 4487.2316844663246, 11930797.296589121, 51.055061214504974},
    {gtC3H8, 300.0, 1677.1228567114285, -2370774.812025826, 32.566103891490741},
    {gtC3H8, 800.0, 3509.5095047209115, -1025946.7189301858, 45.771884964897481},
    {gtC3H8, 1500.0, 4668.9941489470921, 1900389.018455602, 59.507014536565976},
    {gtC3H8, 3000.0, 5353.454174990552, 9556354.3573237825, 78.128530438521693},
    {gtC4H10, 300.0, 1705.4768244994648, -2161028.5119472751, 37.343506899043263},
    {gtC4H10, 800.0, 3482.8123431604781, -815697.52460227429, 54.787452249251572},
    {gtC4H10, 1500.0, 4584.3334554728754, 2069661.7622822695, 72.647876709099364},
    {gtC4H10, 3000.0, 5224.3476197852488, 9557682.8757662587, 96.662451502049237},
    {gtO, 300.0, 1368.848865879766, 15576464.953754904, 19.387307756631202},
    {gtO, 800.0, 1311.5258452802757, 16240884.277621217, 21.903625963268418},
    {gtO, 1500.0, 1303.0525752407939, 17154994.250247974, 23.483759330069763},
    {gtO, 3000.0, 1308.7034128528228, 19109895.945432249, 25.221742820322675},
    {gtH, 300.0, 20621.52945604649, 216309186.86999092, 13.812773333640502},
    {gtH, 800.0, 20621.52945604649, 226619951.59801418, 16.264846466169818},
    {gtH, 1500.0, 20621.530169954149, 241055021.95240387, 17.836368087856936},
    {gtH, 3000.0, 20621.529329482706, 271987315.91691214, 19.569236036485371},
    // OH's H: the data file's set with b1 raised by 248.8573211 on both ranges,
    // so that H at 298.15 K is the table's formation enthalpy.
    {gtOH, 300.0, 1756.8164833440728, 2316787.2561617205, 22.120906620277879},
    {gtOH, 800.0, 1758.7897124287601, 3187614.0631536976, 25.615521815518765},
    {gtOH, 1500.0, 1938.2188912093659, 4479377.91620257, 27.976034832701735},
    {gtOH, 3000.0, 2177.7286280290327, 7593483.41557886, 30.900119236034719},
    {gtNO, 300.0, 995.06684337581544, 3043577.9290335481, 25.369224263139479},
    {gtNO, 800.0, 1092.2220835568005, 3560013.3992282278, 28.995629622368789},
    {gtNO, 1500.0, 1192.7572691227745, 4366046.349974067, 31.595926396489013},
    {gtNO, 3000.0, 1251.0830725478522, 6209030.7654582225, 34.661245963810302},
    {gtN2O, 300.0, 879.54404227102918, 1855617.4536149912, 26.489705314818941},
    {gtN2O, 800.0, 1191.8047338754275, 2386164.6878552041, 31.867438058568574},
    {gtN2O, 1500.0, 1344.3896644409979, 3283974.1559255337, 36.108966052717477},
    {gtN2O, 3000.0, 1434.822780949054, 5382859.1648862269, 41.224512139233028},
    {gtN2, 300.0, 1039.6787719835663, 1923.3780972546806, 23.066887929586898},
    {gtN2, 800.0, 1122.1013064834915, 537093.4499312531, 26.582097978266191},
    {gtN2, 1500.0, 1243.7486787643898, 1370924.8178394109, 29.091350937291075},
    {gtN2, 3000.0, 1321.7593924501136, 3309565.8409501864, 32.099423306249896},
};

TEST(GasProps, SpeciePolynomialsMatchTheNasaData) {
  for (const SpecieRow& r : kSpecieRows) {
    const TGasProperties& p = SpecieProperties[r.g];
    const TGasCoefArray& set = r.T <= 1000 ? p.Coefs_below1000 : p.Coefs_above1000;
    SCOPED_TRACE(std::string(SpecieNames[r.g]) + " at " + std::to_string(r.T));
    EXPECT_TRUE(Near(SpecieCp(p, r.T), r.Cp, 1e-12));
    EXPECT_TRUE(Near(SpecieH(p, r.T), r.H, 1e-12, 1e4));
    EXPECT_TRUE(Near(SpecieSR(set, r.T), r.SR, 1e-12));
    // The mixture routines on the pure species take the same values.
    EXPECT_TRUE(Near(GetCp(Pure(r.g), r.T), r.Cp, 1e-12));
    EXPECT_TRUE(Near(GetH(Pure(r.g), r.T), r.H, 1e-12, 1e4));
  }
}

// Viscosity fits, micropoise.
struct ViscosityRow {
  TGas g;
  double T, mu;
};
const ViscosityRow kViscosityRows[] = {
    {gtCO2, 500.0, 240.1707836888084},
    {gtCO2, 1500.0, 548.08677833757031},
    {gtCO, 500.0, 260.12399487748252},
    {gtCO, 1500.0, 541.90057647382639},
    {gtO2, 500.0, 304.87239169375141},
    {gtO2, 1500.0, 640.78512700115505},
    {gtAr, 500.0, 339.63055452826688},
    {gtAr, 1500.0, 729.66535817931094},
    {gtH2Og, 500.0, 172.52978497998595},
    {gtH2Og, 1500.0, 554.60213194365122},
    {gtH2Ol, 500.0, 1},
    {gtH2Ol, 1500.0, 1},
    {gtH2, 500.0, 126.82763985822911},
    {gtH2, 1500.0, 272.70392933467895},
    {gtCH4, 500.0, 169.31001433983565},
    {gtCH4, 1500.0, 362.21177596380033},
    {gtC2H6, 500.0, 148.87652270685606},
    {gtC2H6, 1500.0, 339.37259159103581},
    {gtC2H4, 500.0, 165.20605266525467},
    {gtC2H4, 1500.0, 377.21519317574644},
    {gtC3H8, 500.0, 1},
    {gtC3H8, 1500.0, 1},
    {gtC4H10, 500.0, 1},
    {gtC4H10, 1500.0, 1},
    {gtO, 500.0, 1},
    {gtO, 1500.0, 686.6141855043312},
    {gtH, 500.0, 1},
    {gtH, 1500.0, 198.33831365786631},
    {gtOH, 500.0, 1},
    {gtOH, 1500.0, 652.22420515454201},
    {gtNO, 500.0, 283.52162177612666},
    {gtNO, 1500.0, 598.72294102681417},
    {gtN2O, 500.0, 242.30848881113658},
    {gtN2O, 1500.0, 561.78085526423354},
    {gtCxHyOz, 500.0, 1},
    {gtCxHyOz, 1500.0, 1},
    {gtN2, 500.0, 260.12399487748252},
    {gtN2, 1500.0, 541.90057647382639},
};

TEST(GasProps, SpecieViscosityMatchesTheNasaFits) {
  for (const ViscosityRow& r : kViscosityRows) {
    const TGasProperties& p = SpecieProperties[r.g];
    SCOPED_TRACE(std::string(SpecieNames[r.g]) + " at " + std::to_string(r.T));
    EXPECT_TRUE(Near(SpecieViscosity(r.T < 1000 ? p.VisCoefs_below1000 : p.VisCoefs_above1000, r.T),
                     r.mu, 1e-12));
  }
}

// Mixture values: H, Cp, R, gamma, S at 101325 Pa and at 2 MPa, viscosity.
struct MixtureRow {
  const char* name;
  double T, H, Cp, R, Gamma, S1atm, S2MPa, Mu;
};
const MixtureRow kMixtureRows[] = {
    {"air", 300.0, -2474.9783337921845, 1004.80847922873, 287.05023645829959, 1.3999260744820321,
     6870.3624205409415, 6014.2152014463745, 1.8550235646705264e-05},
    {"air", 1500.0, 1333436.964399857, 1210.9708924646966, 287.05023645829959, 1.3106871078075693,
     8613.8815595462202, 7757.7343404516541, 5.643110352310063e-05},
    {"product", 300.0, -900499.0021297232, 1028.2829258556135, 288.9262315175265,
     1.3907805714482497, 6941.4575880385746, 6079.7150836977416, 1.7624460715133178e-05},
    {"product", 1500.0, 483131.66304050316, 1263.8430118117346, 288.9262315175265,
     1.2963598917954156, 8742.9955327565367, 7881.2530284157046, 5.5569383384665753e-05},
};

TEST(GasProps, MixturePropertiesOfAirAndACombustionProduct) {
  for (const MixtureRow& r : kMixtureRows) {
    const TGasComposition m = std::string(r.name) == "air" ? StdAirComposition : Product();
    SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(r.T));
    EXPECT_TRUE(Near(GetH(m, r.T), r.H, 1e-12, 1e4));
    EXPECT_TRUE(Near(GetCp(m, r.T), r.Cp, 1e-12));
    EXPECT_TRUE(Near(GetCpGas(m, r.T), r.Cp, 1e-12)); // no liquid water
    EXPECT_TRUE(Near(GetR(m), r.R, 1e-13));
    EXPECT_TRUE(Near(GetGamma(m, r.T), r.Gamma, 1e-12));
    EXPECT_TRUE(Near(GetSoundSpeed(m, r.T), std::sqrt(r.Gamma * r.R * r.T), 1e-12));
    EXPECT_TRUE(Near(GetS(m, {.T = r.T, .P = 101325}), r.S1atm, 1e-12));
    EXPECT_TRUE(Near(GetS(m, {.T = r.T, .P = 2e6}), r.S2MPa, 1e-12));
    EXPECT_TRUE(Near(GetViscosity(m, r.T), r.Mu, 1e-11));
  }
}

// Wilke's rule term by term, in the order the sums are meant to run: each
// species' denominator from its own mole fraction over the others in table
// order, then the species in table order.
double WilkeViscosity(const TGasComposition& m, double T) {
  TGasComposition x;
  MassToMoleFractions(m, x, GlobalCxHyOzMolemass);
  double mu[GasSpecieCount] = {};
  const double lnT = std::log(T), invT = 1 / T, invT2 = 1 / (T * T);
  for (int i = 0; i < GasSpecieCount; ++i) {
    const TVisCoefArray& v =
        T < 1000 ? SpecieProperties[i].VisCoefs_below1000 : SpecieProperties[i].VisCoefs_above1000;
    mu[i] = std::exp(v[0] * lnT + v[1] * invT + v[2] * invT2 + v[3]);
  }
  double sum = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    if (!(x[i] > 1e-15)) continue;
    double den = x[i];
    for (int j = 0; j < GasSpecieCount; ++j)
      if (j != i && x[j] > 1e-15)
        den += x[j] *
               WilkePhi(SpecieProperties[i].Molemass, SpecieProperties[j].Molemass, mu[i], mu[j]);
    sum += x[i] * mu[i] * 1e-7 / den;
  }
  return sum;
}

// Mixtures of one to nine species (the sums take the species two at a time,
// so an odd count leaves one on its own), below and above the range split.
TEST(GasProps, ViscosityIsWilkesRuleToTheLastBit) {
  std::vector<TGasComposition> mixtures;
  TGasComposition n2 = {};
  n2[gtN2] = 1;
  mixtures.push_back(n2);
  TGasComposition two = n2;
  two[gtN2] = 0.7;
  two[gtO2] = 0.3;
  mixtures.push_back(two);
  TGasComposition three = two;
  three[gtN2] = 0.69;
  three[gtAr] = 0.01;
  mixtures.push_back(three);
  mixtures.push_back(StdAirComposition);
  mixtures.push_back(Product());
  TGasComposition hot = Product(); // with dissociation products: nine species
  hot[gtCO] = 0.002;
  hot[gtH2] = 0.001;
  hot[gtOH] = 0.0015;
  hot[gtNO] = 0.0025;
  hot[gtN2] -= 0.007;
  mixtures.push_back(hot);
  TGasComposition eight = hot;
  eight[gtN2] += eight[gtNO];
  eight[gtNO] = 0;
  mixtures.push_back(eight);
  for (const TGasComposition& m : mixtures)
    for (double T : {250.0, 999.0, 1000.0, 1700.0, 2400.0}) {
      int count = 0;
      for (double f : m)
        count += f > 0;
      EXPECT_EQ(GetViscosity(m, T), WilkeViscosity(m, T)) << count << " species at " << T;
    }
}

TEST(GasProps, StandardAir) {
  EXPECT_NEAR(StdAirR, 287.05023645829959, 1e-11);
  EXPECT_EQ(StdAirR, GetR(StdAirComposition));
  EXPECT_NEAR(GetGamma(StdAirComposition, 288.15), 1.4002254062927155, 1e-12);
  EXPECT_NEAR(GetSoundSpeed(StdAirComposition, 288.15), 340.3, 0.05);
  // The viscosity constant of the Reynolds index is standard air's.
  EXPECT_NEAR(GetViscosity(StdAirComposition, 288.15), 1.7977237926e-5, 1e-15);
  EXPECT_NEAR(GetRNI(StdAirComposition, {.T = 288.15, .P = 101325}), 1, 1e-10);
  EXPECT_NEAR(GetRNI(Product(), {.T = 1500, .P = 2e6}), 2.7896513083440015, 1e-10);
}

TEST(GasProps, EnthalpyIsAbsolute) {
  // At 298.15 K the enthalpy is the formation enthalpy (CO2's, for air),
  // within the rounding of the fits.
  EXPECT_NEAR(CompositionHf(StdAirComposition), -4333.8156933228511, 1e-9);
  EXPECT_NEAR(GetH(StdAirComposition, 298.15), CompositionHf(StdAirComposition), 0.05);
  for (TGasComposition m : {StdAirComposition, Product()}) {
    EXPECT_EQ(CompositionDeltaH298(m, 298.15), 0);
    EXPECT_TRUE(Near(CompositionDeltaH298(m, 1500), GetH(m, 1500) - GetH(m, 298.15), 1e-12, 1e4));
    EXPECT_TRUE(Near(CompositionHsens(m, 900),
                     GetCp(m, 298.15) * 298.15 + GetH(m, 900) - GetH(m, 298.15), 1e-12, 1e4));
  }
  // O2, Ar, H2, N2 and the user fuel have no formation enthalpy in the sum.
  for (TGas g : {gtO2, gtAr, gtH2, gtCxHyOz, gtN2})
    EXPECT_EQ(CompositionHf(Pure(g)), 0);
  EXPECT_DOUBLE_EQ(CompositionHf(Pure(gtOH)), 39347.106 / 17.00734 * 1000);
}

TEST(GasProps, FormationHeatBalanceOfMethane) {
  // CH4 + 2 O2 -> CO2 + 2 H2O(g): 1 kg of methane releases its lower heating
  // value, (-74600 + 393510 + 2 * 241826) J/mol over 16.04276 g/mol.
  const double nCH4 = 1 / 16.04276;
  const double wO2 = 2 * nCH4 * 31.9988;
  TGasComposition p = {};
  p[gtCO2] = nCH4 * 44.0098;
  p[gtH2Og] = 2 * nCH4 * 18.01528;
  const double total = p[gtCO2] + p[gtH2Og];
  p[gtCO2] /= total;
  p[gtH2Og] /= total;
  EXPECT_NEAR(FormationHeatBalance(PureCH4Composition, Pure(gtO2), p, 1, wO2),
              (-74600.0 + 393510 + 2 * 241826) / 16.04276 * 1000, 2);
}

// The mixture routines sum pre-scaled coefficients; they must agree with the
// plain per-species sums of the polynomials.
TEST(GasProps, MixtureSumsAgreeWithPerSpecieSums) {
  const TGasComposition m = Product();
  for (double T = 200; T <= 5000; T += 37.3) {
    for (double t : {T, 1000.0, std::nextafter(1000.0, 2000.0)}) {
      double h = 0, cp = 0;
      for (int i = 0; i < GasSpecieCount; ++i) {
        if (m[i] <= 1e-15) continue;
        h += m[i] * SpecieH(SpecieProperties[i], t);
        cp += m[i] * SpecieCp(SpecieProperties[i], t);
      }
      EXPECT_TRUE(Near(GetH(m, t), h, 1e-12, 1e5)) << t;
      EXPECT_TRUE(Near(GetCp(m, t), cp, 1e-12)) << t;
    }
  }
}

TEST(GasProps, SpecificHeatAcrossTheRangeSplit) {
  const double below = 1000, above = std::nextafter(1000.0, 2000.0);
  for (TGasComposition m : {StdAirComposition, Product()}) {
    EXPECT_TRUE(Near(GetCp(m, above), GetCp(m, below), 1e-4));
    EXPECT_TRUE(Near(GetH(m, above), GetH(m, below), 1e-4, 1e5));
  }
  // Liquid water uses one set on both sides.
  EXPECT_TRUE(Near(GetCp(PureH2OlComposition, above), GetCp(PureH2OlComposition, below), 1e-12));
  EXPECT_NEAR(GetCp(PureH2OlComposition, 300), 4183.2599455688269, 1e-8);
}

TEST(GasProps, LiquidWaterIsNotPartOfTheGasPhase) {
  EXPECT_EQ(GetR(PureH2OlComposition), 0);
  EXPECT_EQ(GetGamma(PureH2OlComposition, 300), 0);
  EXPECT_EQ(GetCpGas(PureH2OlComposition, 300), 0);
  EXPECT_EQ(GetSoundSpeed(PureH2OlComposition, 300), 0);
  EXPECT_EQ(GetViscosity(PureH2OlComposition, 300), 0);
  EXPECT_EQ(GetRNI(PureH2OlComposition, {.T = 300, .P = 1e5}), 0);

  // Air with 1 % liquid water: the gas phase is dry air.
  TGasComposition wet = StdAirComposition;
  for (double& x : wet)
    x *= 0.99;
  wet[gtH2Ol] = 0.01;
  EXPECT_TRUE(Near(GetR(wet), 287.05023645829954, 1e-13));
  EXPECT_TRUE(Near(GetCpGas(wet, 300), GetCp(StdAirComposition, 300), 1e-13));
  EXPECT_TRUE(Near(GetViscosity(wet, 300), GetViscosity(StdAirComposition, 300), 1e-13));
  // ... but liquid water counts in H, Cp and S.
  EXPECT_TRUE(Near(GetH(wet, 300), -161031.72885613283, 1e-12, 1e4));
  EXPECT_TRUE(Near(GetCp(wet, 300), 1036.5929938921308, 1e-12));
  EXPECT_TRUE(Near(GetS(wet, {.T = 300, .P = 101325}), 6840.7394406058256, 1e-12));
}

TEST(GasProps, EntropyOfASingleSpecies) {
  const TGasProperties& n2 = SpecieProperties[gtN2];
  const double r = Runiversal / n2.Molemass;
  for (double T : {250.0, 700.0, 1800.0}) {
    const double s = GetS(Pure(gtN2), {.T = T, .P = 101325});
    const TGasCoefArray& set = T <= 1000 ? n2.Coefs_below1000 : n2.Coefs_above1000;
    EXPECT_TRUE(Near(s, r * SpecieSR(set, T), 1e-13));
    // Halving the pressure adds R/M ln 2.
    EXPECT_TRUE(Near(GetS(Pure(gtN2), {.T = T, .P = 101325 / 2.0}) - s, r * std::log(2.0), 1e-9));
  }
}

// The conditions SetSCpRNI leaves at T and 4 bar.
TGasconditions SCpRNIAt(const TGasComposition& c, double T) {
  TGasconditions g;
  g.Composition = c;
  g.Tt = T;
  g.Pt = 4e5;
  SetSCpRNI(g);
  return g;
}

// The property routines keep their last answers and per-mixture sums. A kept
// answer must follow the user fuel's globals (a fuel change between two
// points must not leave the previous fuel's values) and come back bit for bit
// when the question and the globals come back, also after many other
// mixtures have been asked about in between.
TEST(GasProps, KeptAnswersFollowTheUserFuelGlobals) {
  struct Restore {
    ~Restore() {
      GlobalCxHyOzCp = 0;
      GlobalCxHyOzMolemass = 1;
    }
  } restore;
  TGasComposition mix;
  MixCompositions(Product(), PureCxHyOzComposition, mix, 97, 3);
  struct TRoutine {
    const char* Name;
    double (*Value)(const TGasComposition&, double T);
    bool ReadsCp, ReadsMolemass;
  };
  const TRoutine routines[] = {
      {"GetS", [](const TGasComposition& c, double T) { return GetS(c, {.T = T, .P = 4e5}); },
       false, true},
      {"GetViscosity", [](const TGasComposition& c, double T) { return GetViscosity(c, T); }, false,
       true},
      {"GetRNI", [](const TGasComposition& c, double T) { return GetRNI(c, {.T = T, .P = 4e5}); },
       false, true},
      {"SetSCpRNI.S", [](const TGasComposition& c, double T) { return SCpRNIAt(c, T).S; }, false,
       true},
      {"SetSCpRNI.Cp", [](const TGasComposition& c, double T) { return SCpRNIAt(c, T).Cp; }, true,
       false},
      {"GetT",
       [](const TGasComposition& c, double T) {
         // The temperature whose enthalpy is the question's.
         double found = 0;
         EXPECT_TRUE(GetT(c, found, "test", {.H = 600 * T, .Acc = 1e-6}));
         return found;
       },
       // (Its Cp steers only the iteration's tests: the answer need not move.)
       false, false},
      {"GetH", [](const TGasComposition& c, double T) { return GetH(c, T); }, false, false},
      {"GetCp", [](const TGasComposition& c, double T) { return GetCp(c, T); }, true, false},
      {"GetCpGas", [](const TGasComposition& c, double T) { return GetCpGas(c, T); }, true, false},
      {"GetR", [](const TGasComposition& c, double) { return GetR(c); }, false, true},
      {"GetGamma", [](const TGasComposition& c, double T) { return GetGamma(c, T); }, true, true},
      {"GetSoundSpeed", [](const TGasComposition& c, double T) { return GetSoundSpeed(c, T); },
       true, true},
      {"CompositionDeltaH298",
       [](const TGasComposition& c, double T) { return CompositionDeltaH298(c, T); }, false, false},
      {"CompositionHf", [](const TGasComposition& c, double) { return CompositionHf(c); }, false,
       false},
      {"GetTfromS",
       [](const TGasComposition& c, double T) {
         double found = 0;
         EXPECT_TRUE(GetTfromS(c, found, "test", {.S = 6500 + T, .P = 4e5, .Acc = 1e-6}));
         return found;
       },
       false, true},
      {"GetTis",
       [](const TGasComposition& c, double T) {
         double found = 0;
         EXPECT_TRUE(GetTis(c, found, "test", {.P1 = 4e5, .T1 = T, .P2 = 1e5, .Acc = 1e-6}));
         return found;
       },
       false, true},
  };
  for (const TRoutine& r : routines) {
    SCOPED_TRACE(r.Name);
    GlobalCxHyOzCp = 2000;
    GlobalCxHyOzMolemass = 170;
    const double first = r.Value(mix, 900);
    EXPECT_EQ(r.Value(mix, 900), first);
    GlobalCxHyOzCp = r.ReadsCp ? 2500 : 2000;
    GlobalCxHyOzMolemass = r.ReadsMolemass ? 120 : 170;
    if (r.ReadsCp || r.ReadsMolemass) {
      EXPECT_NE(r.Value(mix, 900), first);
    }
    // Many other questions, on this mixture and on others, then the first
    // globals again.
    for (int i = 0; i < 300; ++i) {
      r.Value(mix, 500 + i);
      TGasComposition other;
      MixCompositions(mix, StdAirComposition, other, 1, 1 + i);
      r.Value(other, 900);
    }
    GlobalCxHyOzCp = 2000;
    GlobalCxHyOzMolemass = 170;
    EXPECT_EQ(r.Value(mix, 900), first);
  }
}

// The iterations' one-mixture evaluator gives each routine's value to the
// last bit: on the gas phase with liquid water, with the user fuel species,
// across the range split, and after so many other mixtures have been asked
// about that its entry has gone to another one.
TEST(GasProps, MixturePropsAreTheRoutinesToTheLastBit) {
  struct Restore {
    ~Restore() {
      GlobalCxHyOzCp = 0;
      GlobalCxHyOzMolemass = 1;
    }
  } restore;
  GlobalCxHyOzCp = 2100;
  GlobalCxHyOzMolemass = 160;
  TGasComposition wet = StdAirComposition, fuelled;
  wet[gtN2] -= 0.02;
  wet[gtH2Ol] = 0.02;
  MixCompositions(Product(), PureCxHyOzComposition, fuelled, 98, 2);
  const struct {
    const char* Name;
    TGasComposition C;
  } mixtures[] = {
      {"air", StdAirComposition}, {"product", Product()}, {"wet", wet}, {"fuelled", fuelled}};
  const double temperatures[] = {250, 999.9, 1000, 1000.1, 1850};
  const double pressures[] = {2e4, 101325, 3e6};
  constexpr int kValues = 5 + 3; // H, Cp, Gamma, SoundSpeed, R and S at each pressure
  for (const auto& x : mixtures) {
    SCOPED_TRACE(x.Name);
    TMixtureProps gas(x.C);
    for (int round = 0; round < 2; ++round) {
      // All the evaluator's values first: the routines would bring the
      // mixture back among the kept ones.
      double values[std::size(temperatures)][kValues];
      for (size_t t = 0; t < std::size(temperatures); ++t) {
        const double T = temperatures[t];
        double* v = values[t];
        v[0] = gas.H(T);
        v[1] = gas.Cp(T);
        v[2] = gas.Gamma(T);
        v[3] = gas.SoundSpeed(T);
        v[4] = gas.R();
        for (size_t p = 0; p < std::size(pressures); ++p)
          v[5 + p] = gas.STemperature(T) + gas.SPressure(pressures[p]);
      }
      for (size_t t = 0; t < std::size(temperatures); ++t) {
        const double T = temperatures[t];
        const double* v = values[t];
        EXPECT_EQ(v[0], GetH(x.C, T)) << round << " " << T;
        EXPECT_EQ(v[1], GetCp(x.C, T)) << round << " " << T;
        EXPECT_EQ(v[2], GetGamma(x.C, T)) << round << " " << T;
        EXPECT_EQ(v[3], GetSoundSpeed(x.C, T)) << round << " " << T;
        EXPECT_EQ(v[4], GetR(x.C)) << round;
        for (size_t p = 0; p < std::size(pressures); ++p)
          EXPECT_EQ(v[5 + p], GetS(x.C, {.T = T, .P = pressures[p]})) << round << " " << T;
      }
      // Push the mixture out of the kept ones before the second round.
      for (int i = 0; i < 2000; ++i) {
        TGasComposition other;
        MixCompositions(x.C, StdAirComposition, other, 1, 1 + i);
        GetH(other, 500);
      }
    }
  }
}

TEST(GasProps, UserFuelSpeciesGlobals) {
  struct Restore {
    ~Restore() {
      GlobalCxHyOzCp = 0;
      GlobalCxHyOzMolemass = 1;
    }
  } restore;
  const TGasComposition fuel = PureCxHyOzComposition;
  EXPECT_EQ(GetH(fuel, 500), 0);
  EXPECT_EQ(GetCp(fuel, 500), 0);
  EXPECT_DOUBLE_EQ(GetR(fuel), Runiversal); // placeholder molar mass 1
  GlobalCxHyOzCp = 2093.8526;
  GlobalCxHyOzMolemass = 167.31102;
  EXPECT_DOUBLE_EQ(GetCp(fuel, 500), 2093.8526);
  EXPECT_DOUBLE_EQ(GetCp(fuel, 1500), 2093.8526);
  EXPECT_DOUBLE_EQ(GetR(fuel), Runiversal / 167.31102);

  // 2 % fuel vapour in air: R and Cp of the mix by mass.
  TGasComposition mix;
  MixCompositions(StdAirComposition, fuel, mix, 98, 2);
  EXPECT_TRUE(
      Near(GetR(mix), 0.98 * GetR(StdAirComposition) + 0.02 * Runiversal / 167.31102, 1e-13));
  EXPECT_TRUE(
      Near(GetCp(mix, 600), 0.98 * GetCp(StdAirComposition, 600) + 0.02 * 2093.8526, 1e-13));

  // Entropy, viscosity and condensation count the user fuel's moles with the
  // global molar mass too. 70 % N2 and 30 % fuel of molar mass 100, worked
  // out by hand: the fuel has a zero entropy fit and no viscosity fit (1
  // micropoise), so only its mixing term and its Wilke terms count.
  GlobalCxHyOzMolemass = 100;
  const TGasComposition n2fuel = [] {
    TGasComposition c = {};
    c[gtN2] = 0.7;
    c[gtCxHyOz] = 0.3;
    return c;
  }();
  EXPECT_TRUE(Near(GetS(n2fuel, {.T = 500, .P = 2e5}), 5086.998675084607, 1e-12));
  EXPECT_TRUE(Near(GetViscosity(n2fuel, 500), 1.2704698504949295e-06, 1e-11));

  // Condensation leaves the vapour at the saturation share of the gas phase,
  // counted in moles with the fuel's molar mass.
  TGasComposition humid;
  MixCompositions(StdAirComposition, PureH2OgComposition, humid, 95, 5);
  MixCompositions(humid, fuel, humid, 90, 10);
  TGasComposition condensed, x;
  CondenseWater(humid, condensed, {.T = 290, .P = 101325});
  EXPECT_GT(condensed[gtH2Ol], 0);
  MassToMoleFractionsGas(condensed, x, 100);
  EXPECT_NEAR(x[gtH2Og], SaturationPressure(290) / 101325, 1e-14);
  EXPECT_NEAR(
      condensed[gtCxHyOz],
      humid[gtCxHyOz] /
          [&] {
            double s = 0;
            for (double v : humid)
              s += v;
            return s;
          }(),
      1e-15);
}

// Kerosene vapour C12H23: its coefficient set is per carbon atom (C1 H1.9167),
// so twelve times the per-kilogram values over the C12H23 molar mass are the
// fuel's: Cp at 298.15 K is the Avtur Cp of the fuel table and H at 298.15 K
// the formation enthalpy, within the rounding of the fit. Worked out by hand
// from the row's coefficients at 298.15, 500 and 900 K.
TEST(GasProps, KeroseneVapourRow) {
  const TGasProperties& k = JetAGasProperties;
  struct Row {
    double T, Cp, H, SR;
  };
  const Row rows[] = {
      {298.15, 174.48672448949577, -151113.1404573526, 4.4912087482154845},
      {500.0, 249.98900236725817, -107955.70795435012, 6.6819923419060245},
      {900.0, 952.3990459051174, 72108.0999870414, 11.667104354562355},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.T);
    EXPECT_TRUE(Near(SpecieCp(k, r.T), r.Cp, 1e-12));
    EXPECT_TRUE(Near(SpecieH(k, r.T), r.H, 1e-12, 1e4));
    EXPECT_TRUE(Near(SpecieSR(k.Coefs_below1000, r.T), r.SR, 1e-12));
  }
  EXPECT_NEAR(12 * SpecieCp(k, 298.15), FuelTypeData[ftAvtur].Cp, 0.05);
  EXPECT_TRUE(Near(12 * SpecieH(k, 298.15), k.Hformation / k.Molemass * 1000, 1e-5));
  // No upper set and no viscosity fit.
  EXPECT_EQ(SpecieCp(k, 1500), 0);
  for (double v : k.VisCoefs_below1000)
    EXPECT_EQ(v, 0);
  for (double v : k.VisCoefs_above1000)
    EXPECT_EQ(v, 0);
}

TEST(GasProps, GetTInvertsGetH) {
  zol::test::DialogScope dialogs;
  for (TGasComposition m : {StdAirComposition, Product(), PureH2OgComposition}) {
    for (double acc : {1e-4, 1e-6}) {
      // 300 .. 305 K: air's absolute enthalpy crosses zero near 302.5 K.
      for (double T0 : {160.0, 250.0, 300.0, 301.5, 302.0, 302.5, 303.0, 305.0, 999.99, 1000.0,
                        1000.01, 1234.5, 1800.0, 2900.0}) {
        double T = 0;
        const double H = GetH(m, T0);
        ASSERT_TRUE(GetT(m, T, "test", {.H = H, .Acc = acc})) << T0;
        // The accuracy is relative to the enthalpy, which for steam is large
        // (its formation enthalpy): 0.01 Acc |H| in H, |H| / Cp in T.
        EXPECT_NEAR(T, T0, std::max(10 * acc, 0.01 * acc * std::fabs(H) / GetCp(m, T0))) << T0;
      }
    }
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// An accuracy that no step can meet: the secant runs out its steps and the
// result stands, being within 1e-4 of the enthalpy or entropy sought.
TEST(GasProps, InversionsAcceptACloseResultAtTheStepLimit) {
  zol::test::DialogScope dialogs;
  for (TGasComposition m : {StdAirComposition, Product()}) {
    for (double T0 : {302.5, 777.0, 1500.0}) {
      double T = 0;
      EXPECT_TRUE(GetT(m, T, "test", {.H = GetH(m, T0), .Acc = 0})) << T0;
      EXPECT_NEAR(T, T0, 1e-9) << T0;
      EXPECT_TRUE(GetTfromS(m, T, "test", {.S = GetS(m, {.T = T0, .P = 3e5}), .P = 3e5, .Acc = 0}))
          << T0;
      EXPECT_NEAR(T, T0, 1e-9) << T0;
    }
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// The inverse routines at and beyond the ends of the data. Within 150 to
// 6000 K each solves, the cold day aloft (ISA-30 at 11 km, 186.65 K)
// included, and notes nothing; beyond either end the answer is noted so that
// the pass fails the point that rests on it. GetT once answered 3000 K for
// any enthalpy above that of 3000 K, and 150 K below 150 K, as success.
TEST(GasProps, InversionsAtAndBeyondTheEndsOfTheData) {
  zol::test::DialogScope dialogs;
  const TGasComposition air = StdAirComposition;
  enum TNote { None, High, Low };
  const struct {
    const char* Routine;
    TGasComposition M;
    double T0;       // the temperature whose enthalpy or entropy is sought
    TNote Note;      // what it notes
    double Expected; // the answer (0: T0 within 1e-3 K)
  } rows[] = {
      {"GetT", air, 150, None, 0},
      {"GetT", air, 186.65, None, 0},
      {"GetT", air, 2999, None, 0},
      {"GetT", air, 3100, None, 0},
      {"GetT", Product(), 3100, None, 0},
      {"GetT", air, 4500, None, 0},
      {"GetT", Product(), 5999, None, 0},
      {"GetT", air, 6000, None, 0},
      {"GetT", air, 120, Low, 150}, // a stand-in; the note holds the estimate
      {"GetT", air, 7000, High, 0}, // beyond at Cp(6000): near 7000 K
      {"GetTfromS", air, 150, None, 0},
      {"GetTfromS", air, 186.65, None, 0},
      {"GetTfromS", Product(), 5500, None, 0},
      {"GetTfromS", air, 130, Low, 0},
      {"GetTfromS", air, 6500, High, 0},
  };
  for (int ask = 0; ask < 2; ++ask) { // the second from what the first kept
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << r.Routine << " " << r.T0 << " ask " << ask);
      double T = 0;
      const double P = 3e5;
      const bool getT = std::string(r.Routine) == "GetT";
      // The forward routine's own ask beyond the data is no part of the row.
      const double X = getT ? GetH(r.M, r.T0) : GetS(r.M, {.T = r.T0, .P = P});
      ClearGasDataExcess();
      if (getT)
        ASSERT_TRUE(GetT(r.M, T, "test", {.H = X, .Acc = 1e-6}));
      else
        ASSERT_TRUE(GetTfromS(r.M, T, "test", {.S = X, .P = P, .Acc = 1e-6}));
      if (r.Expected > 0)
        EXPECT_EQ(T, r.Expected);
      else
        EXPECT_NEAR(T, r.T0, r.Note == High ? 0.05 * (r.T0 - GasDataTmax) : 1e-3);
      switch (r.Note) {
      case None:
        EXPECT_FALSE(GasDataBreached());
        break;
      case High:
        EXPECT_EQ(GasDataExcess(), T);
        EXPECT_EQ(GasDataShortfall(), GasDataTmin);
        break;
      case Low:
        EXPECT_EQ(GasDataExcess(), 0);
        EXPECT_NEAR(GasDataShortfall(), r.T0, 10);
        EXPECT_LT(GasDataShortfall(), GasDataTmin);
        break;
      }
    }
  }
  ClearGasDataExcess();
  EXPECT_FALSE(GasDataBreached());
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(GasProps, GetTReportsNoConvergence) {
  zol::test::DialogScope dialogs;
  double T = 0;
  EXPECT_FALSE(GetT(StdAirComposition, T, "Nr. 3 Component: HPC", {.H = NAN, .Acc = 1e-5}));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  const auto& d = dialogs.Log()[0];
  EXPECT_EQ(d.Text, "No convergence in GetT iteration in\r\nNr. 3 Component: HPC");
  EXPECT_EQ(d.Type, mtError);
  EXPECT_EQ(d.Buttons, (TMsgDlgButtons{mbOK, mbHelp}));
  EXPECT_EQ(d.HelpContext, 81401);
}

// Liquid water's fit far above its range makes the enthalpy of wet air so
// steep that the secant stalls, creeping by hundredths of a kelvin with the
// enthalpy still 20 MJ/kg off at the step limit: a failure, not a result.
TEST(GasProps, GetTReportsAStalledSecant) {
  zol::test::DialogScope dialogs;
  TGasComposition wet = StdAirComposition;
  for (double& x : wet)
    x *= 0.99;
  wet[gtH2Ol] = 0.01;
  double T = 0;
  const double H = GetH(wet, 1500);
  EXPECT_FALSE(GetT(wet, T, "Nr. 4 Component: Burner", {.H = H, .Acc = 1e-5}));
  EXPECT_GT(std::fabs(GetH(wet, T) - H), 1e6); // the last estimate stays in T
  // A coarse accuracy must not take the creeping steps for convergence either.
  EXPECT_FALSE(GetT(wet, T, "Nr. 4 Component: Burner", {.H = H, .Acc = 1e-2}));
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "No convergence in GetT iteration in\r\nNr. 4 Component: Burner");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81401);
}

TEST(GasProps, GetTfromSInvertsGetS) {
  zol::test::DialogScope dialogs;
  for (TGasComposition m : {StdAirComposition, Product()}) {
    for (double P : {101325.0, 3e6, 2e4}) {
      for (double T0 : {180.0, 300.0, 650.0, 1000.0, 1000.5, 1700.0, 2500.0}) {
        double T = 0;
        const double S = GetS(m, {.T = T0, .P = P});
        const double acc = 1e-5;
        ASSERT_TRUE(GetTfromS(m, T, "test", {.S = S, .P = P, .Acc = acc})) << T0 << " " << P;
        // 0.01 Acc |S| in S, that over dS/dT = Cp / T in T.
        EXPECT_NEAR(T, T0, std::max(10 * acc, 0.01 * acc * std::fabs(S) * T0 / GetCp(m, T0)))
            << T0 << " " << P;
      }
    }
  }
  EXPECT_TRUE(dialogs.Log().empty());

  double T = 0;
  EXPECT_FALSE(GetTfromS(StdAirComposition, T, "here", {.S = NAN, .P = 1e5, .Acc = 1e-5}));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No convergence in GetTfromS iteration in\r\nhere");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81401);
}

TEST(GasProps, SetSCpRNI) {
  TGasconditions s;
  s.Composition = Product();
  s.Tt = 1500;
  s.Pt = 2e6;
  SetSCpRNI(s);
  EXPECT_TRUE(Near(s.S, 7881.2530284157046, 1e-12));
  EXPECT_TRUE(Near(s.Cp, 1263.8430118117346, 1e-12));
  EXPECT_TRUE(Near(s.RNI, 2.7896513083440015, 1e-10));
}

TEST(GasProps, SaturationPressure) {
  EXPECT_DOUBLE_EQ(SaturationPressure(273.15), 611);
  EXPECT_NEAR(SaturationPressure(373.15), 611 * std::pow(10.0, 7.5 * 100 / 337.3), 1e-8);
  // Past the pole of the fit the exponent is clamped to the double range.
  EXPECT_EQ(SaturationPressure(35.85), 2.2250738585072014e-308);
  EXPECT_EQ(SaturationPressure(36), 2.2250738585072014e-308);
  EXPECT_EQ(SaturationPressure(35.8), 1.7976931348623157e308);
}

TEST(GasProps, CondenseWater) {
  // Humid air with 5 % water vapour by mass.
  TGasComposition humid;
  MixCompositions(StdAirComposition, PureH2OgComposition, humid, 95, 5);
  TGasComposition r;

  // Above the critical temperature all water is vapour, whatever the pressure.
  TGasComposition wet = humid;
  wet[gtH2Ol] = 0.03;
  wet[gtH2Og] = 0.02;
  CondenseWater(wet, r, {.T = 650, .P = 1e7});
  EXPECT_EQ(r[gtH2Ol], 0);
  EXPECT_DOUBLE_EQ(r[gtH2Og], 0.05);

  // Warm: saturation pressure above the vapour's partial pressure.
  // (The result is normalised: standard air sums to 0.99999989.)
  double sum = 0;
  for (double v : humid)
    sum += v;
  CondenseWater(humid, r, {.T = 330, .P = 101325});
  EXPECT_EQ(r[gtH2Ol], 0);
  EXPECT_NEAR(r[gtH2Og], 0.05 / sum, 1e-15);

  // Cold: condenses until the vapour's share of the gas phase is Psat / P.
  const double P = 101325, Ts = 290;
  CondenseWater(humid, r, {.T = Ts, .P = P});
  EXPECT_GT(r[gtH2Ol], 0);
  EXPECT_NEAR(r[gtH2Og] + r[gtH2Ol], 0.05 / sum, 1e-15);
  TGasComposition x;
  MassToMoleFractionsGas(r, x, 1);
  EXPECT_NEAR(x[gtH2Og], SaturationPressure(Ts) / P, 1e-14);

  // Into its input.
  TGasComposition same = humid;
  CondenseWater(same, same, {.T = Ts, .P = P});
  EXPECT_EQ(same, r);

  // No pressure: nothing can condense (the limit of a vanishing pressure).
  CondenseWater(humid, r, {.T = Ts, .P = 0});
  EXPECT_EQ(r[gtH2Ol], 0);
  EXPECT_NEAR(r[gtH2Og], 0.05 / sum, 1e-15);
}

TEST(GasProps, DynamicPressure) {
  const double g = GetGamma(StdAirComposition, 250);
  EXPECT_DOUBLE_EQ(DynamicPressure(StdAirComposition, 0.8, {.T = 250, .P = 5e4}),
                   0.5 * g * 5e4 * 0.64);
  EXPECT_EQ(DynamicPressure(StdAirComposition, 0.8, {.T = 0, .P = 5e4}), 0);
  EXPECT_EQ(DynamicPressure(StdAirComposition, 0.8, {.T = 250, .P = 0}), 0);
}

TEST(GasProps, WilkePhi) {
  // Equal species: phi = 1/4 * 2^2 * 1 = 1.
  EXPECT_DOUBLE_EQ(WilkePhi(28, 28, 180, 180), 1);
  EXPECT_DOUBLE_EQ(WilkePhi(2, 32, 90, 200),
                   0.25 * std::pow(1 + std::sqrt(90.0 / 200) * std::pow(16.0, 0.25), 2) *
                       std::sqrt(64.0 / 34));
}

// A temperature above the data (6000 K) is noted by every routine asked for
// it, also when the answer comes from what an earlier call kept: the pass
// that reads the note must see the same ask the same way every time. Asks
// within the data note nothing.
TEST(GasProps, TemperaturesAboveTheDataAreNoted) {
  const TGasComposition& air = StdAirComposition;
  ClearGasDataExcess();
  GetH(air, 200);
  GetCp(air, 3000);
  GetS(air, {.T = 6000, .P = 101325});
  double T2 = 0;
  ASSERT_TRUE(GetTis(air, T2, "here", {.P1 = 2e6, .T1 = 1500, .P2 = 1e5, .Acc = 1e-5}));
  EXPECT_EQ(GasDataExcess(), 0);
  for (int ask = 0; ask < 2; ++ask) { // the second from what the first kept
    SCOPED_TRACE(ask);
    const struct {
      const char* Routine;
      std::function<void()> Ask;
    } rows[] = {
        {"GetH", [&] { GetH(air, 7000); }},
        {"GetS", [&] { GetS(air, {.T = 7000, .P = 101325}); }},
        {"SetSCp",
         [&] {
           TGasconditions g;
           g.Composition = air;
           g.Tt = 7000;
           g.Pt = 101325;
           SetSCp(g);
         }},
        {"GetTis",
         [&] { GetTis(air, T2, "here", {.P1 = 2e6, .T1 = 7000, .P2 = 1e6, .Acc = 1e-5}); }},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.Routine);
      ClearGasDataExcess();
      r.Ask();
      EXPECT_EQ(GasDataExcess(), 7000);
    }
  }
  ClearGasDataExcess();
  EXPECT_EQ(GasDataExcess(), 0);
}

} // namespace
