// Chemical equilibrium: compositions that satisfy the equilibrium constants
// and keep every atom, the trends of dissociation with temperature and
// pressure, the equilibrium of a flowing state (condensation, dissociation at
// constant enthalpy) and the failure paths with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CombustionTestSupport.h"
#include "TestSupport.h"
#include "source/gas/Combustion.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/gas/PropertyMemo.h"
#include "vcl/Numerics.h"

using namespace combustion_test;

namespace {

constexpr TFuelRatios kKerosene{.HC = 1.9167, .OC = 0};
constexpr TFuelRatios kNoFuel{.HC = 0, .OC = 0};

double K(TEquilibriumReaction r, double T) {
  return EquilibriumConstant(EquilibriumFitRow(r, T), T);
}

// Reactants: fuel mixed into standard air at the fuel-air ratio far.
TGasComposition Reactants(const TGasComposition& fuel, double far) {
  TGasComposition r;
  MixCompositions(fuel, StdAirComposition, r, far, 1);
  return r;
}

TEST(EquilibriumConstants, FitsGiveTheTabulatedConstants) {
  struct Row {
    TEquilibriumReaction r;
    double at1000, at2000; // log10 K
  };
  const Row rows[] = {{erCO2, -10.216, -2.880}, {erH2O, -10.059, -3.540}, {erOH, 17.207, 5.713},
                      {erH, -8.644, -2.788},    {erO, -9.803, -3.175},    {erNO, 5.689, 1.450},
                      {erN2O, 1.656, -2.747}};
  for (const Row& row : rows) {
    EXPECT_NEAR(std::log10(K(row.r, 1000)), row.at1000, 0.0006) << row.r;
    EXPECT_NEAR(std::log10(K(row.r, 2000)), row.at2000, 0.0006) << row.r;
    // The two ranges meet at 1000 K.
    EXPECT_NEAR(std::log10(EquilibriumConstant(2 * row.r + 1, 1000)), row.at1000, 0.0006);
  }
  EXPECT_EQ(EquilibriumFitRow(erNO, 1000), 10);
  EXPECT_EQ(EquilibriumFitRow(erNO, 1000.001), 11);
}

// The mole fractions y at T and P satisfy all seven equilibrium relations.
void ExpectEquilibrium(const TGasComposition& y, double T, double P, double rel) {
  const double Pb = P / 1e5;
  auto p = [&](TGas g) { return y[g] * Pb; };
  auto expectRel = [&](double lhs, double k, const char* name) {
    EXPECT_NEAR(lhs / k, 1, rel) << name << " at " << T << " K, " << P << " Pa";
  };
  expectRel(p(gtCO) * std::sqrt(p(gtO2)) / p(gtCO2), K(erCO2, T), "K_CO2");
  expectRel(p(gtH2) * std::sqrt(p(gtO2)) / p(gtH2Og), K(erH2O, T), "K_H2O");
  expectRel(p(gtOH) / (p(gtO) * p(gtH)), K(erOH, T), "K_OH");
  expectRel(p(gtH) / std::sqrt(p(gtH2)), K(erH, T), "K_H");
  expectRel(p(gtO) / std::sqrt(p(gtO2)), K(erO, T), "K_O");
  if (y[gtN2] > 0) {
    expectRel(p(gtNO) / (std::sqrt(p(gtN2)) * p(gtO)), K(erNO, T), "K_NO");
    expectRel(p(gtN2O) / (p(gtN2) * p(gtO)), K(erN2O, T), "K_N2O");
  }
}

TEST(CombEquilibrium, SatisfiesTheConstantsAndKeepsEveryAtom) {
  struct Case {
    const char* name;
    TGasComposition fuel;
    TFuelRatios ratios;
    double far, T, P;
  };
  const Case cases[] = {
      {"kerosene lean, combustor", PureCxHyOzComposition, kKerosene, 0.025, 1800, 3e6},
      {"kerosene lean, afterburner", PureCxHyOzComposition, kKerosene, 0.03, 2200, 3e5},
      {"kerosene stoichiometric", PureCxHyOzComposition, kKerosene, 0.0682, 2400, 1e5},
      {"kerosene rich", PureCxHyOzComposition, kKerosene, 0.1, 2200, 3e6},
      {"kerosene lean, very hot", PureCxHyOzComposition, kKerosene, 0.03, 3000, 1e5},
      {"methane lean", PureCH4Composition, kNoFuel, 0.03, 1800, 3e6},
      {"methane rich", PureCH4Composition, kNoFuel, 0.08, 2200, 3e5},
      {"hydrogen lean", PureH2Composition, kNoFuel, 0.015, 2200, 3e5},
      {"methanol lean", PureCxHyOzComposition, {.HC = 4, .OC = 1}, 0.1, 2000, 1e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zol::test::DialogScope dialogs;
    const TGasComposition r = Reactants(c.fuel, c.far);
    TGasComposition y, m;
    std::string msg = "old";
    int help = -1;
    ASSERT_TRUE(CombEquilibrium(r, y, m, {.T = c.T, .P = c.P}, c.ratios, 1e-5, true, msg, help));
    EXPECT_EQ(msg, "");
    EXPECT_TRUE(dialogs.Log().empty());
    // The amounts come from the last evaluation of the O2 iteration, the O2
    // from its final value: they agree within the accuracy.
    EXPECT_NEAR(Sum(y), 1, 1e-4);
    EXPECT_NEAR(Sum(m), 1, 1e-12);
    ExpectEquilibrium(y, c.T, c.P, 1e-4);
    // Atoms in the same proportions, from the mole and the mass fractions.
    const TElements in = AtomsOfMass(r, 1, c.ratios);
    EXPECT_TRUE(SameProportions(AtomsOfAmounts(y), in, 1e-6));
    EXPECT_TRUE(SameProportions(AtomsOfMass(m, 1), in, 1e-6));
    for (TGas g : {gtH2Ol, gtCH4, gtC2H6, gtC2H4, gtC3H8, gtC4H10, gtCxHyOz})
      EXPECT_EQ(y[g], 0) << SpecieNames[g];
  }
}

// Cool lean products are practically those of complete combustion.
TEST(CombEquilibrium, LeanProductsAt1000KAreCompleteCombustion) {
  const TGasComposition r = Reactants(PureCxHyOzComposition, 0.025);
  TGasComposition complete, y, m;
  ASSERT_TRUE(ProdFromReact(PureCxHyOzComposition, StdAirComposition, complete,
                            {.MassA = 0.025, .MassB = 1}, kKerosene));
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CombEquilibrium(r, y, m, {.T = 1000, .P = 1e6}, kKerosene, 1e-4, false, msg, help));
  // Beside a trace of NO from the air's own nitrogen and oxygen.
  for (int i = 0; i < GasSpecieCount; ++i)
    EXPECT_NEAR(m[i], complete[i], 1e-4 * complete[i] + 5e-5) << SpecieNames[i];
  EXPECT_LT(m[gtCO], 1e-10);
  EXPECT_LT(m[gtOH], 1e-6);
}

// Dissociation grows with temperature and shrinks with pressure.
TEST(CombEquilibrium, DissociationTrends) {
  const TGasComposition r = Reactants(PureCxHyOzComposition, 0.03);
  auto at = [&](double T, double P) {
    TGasComposition y, m;
    std::string msg;
    int help = 0;
    EXPECT_TRUE(CombEquilibrium(r, y, m, {.T = T, .P = P}, kKerosene, 1e-4, false, msg, help));
    return y;
  };
  const double P = 3e5;
  TGasComposition prev = at(1500, P);
  for (double T : {1800.0, 2100.0, 2400.0, 2700.0}) {
    const TGasComposition y = at(T, P);
    for (TGas g : {gtCO, gtH2, gtO, gtH, gtOH, gtNO})
      EXPECT_GT(y[g], prev[g]) << SpecieNames[g] << " at " << T;
    EXPECT_LT(y[gtCO2], prev[gtCO2]) << T;
    EXPECT_LT(y[gtH2Og], prev[gtH2Og]) << T;
    prev = y;
  }
  // 2400 K: noticeable CO, H2, OH, O and NO.
  EXPECT_GT(prev[gtCO], 1e-3);
  EXPECT_GT(prev[gtOH], 1e-3);
  EXPECT_GT(prev[gtNO], 1e-2);
  prev = at(2400, 1e5);
  for (double p : {3e5, 1e6, 3e6}) {
    const TGasComposition y = at(2400, p);
    for (TGas g : {gtCO, gtH2, gtO, gtH, gtOH})
      EXPECT_LT(y[g], prev[g]) << SpecieNames[g] << " at " << p;
    prev = y;
  }
}

TEST(CombEquilibrium, WithoutNitrogenNoNitrogenSpecies) {
  TGasComposition oxy = {};
  oxy[gtO2] = 1;
  TGasComposition r, y, m;
  MixCompositions(PureCH4Composition, oxy, r, 0.2, 1);
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CombEquilibrium(r, y, m, {.T = 2500, .P = 1e6}, kNoFuel, 1e-5, false, msg, help));
  EXPECT_EQ(y[gtNO], 0);
  EXPECT_EQ(y[gtN2O], 0);
  EXPECT_EQ(y[gtN2], 0);
  EXPECT_EQ(m[gtN2], 0);
  ExpectEquilibrium(y, 2500, 1e6, 1e-4);
  EXPECT_TRUE(SameProportions(AtomsOfAmounts(y), AtomsOfMass(r, 1), 1e-6));
}

TEST(CombEquilibrium, FailuresGiveTheirMessageAndHelpContext) {
  zol::test::DialogScope dialogs;
  TGasComposition y, m;
  std::string msg;
  int help = 0;
  // Too rich to find the oxygen at this temperature.
  const TGasComposition rich = Reactants(PureCxHyOzComposition, 0.1);
  EXPECT_FALSE(
      CombEquilibrium(rich, y, m, {.T = 1000, .P = 1e6}, kKerosene, 1e-4, false, msg, help));
  EXPECT_EQ(msg, "O2 concentration too small");
  EXPECT_EQ(help, 80001);
  EXPECT_TRUE(dialogs.Log().empty()) << "shown without being asked";

  // Shown when asked: a warning with OK and Help.
  EXPECT_FALSE(
      CombEquilibrium(rich, y, m, {.T = 1000, .P = 1e6}, kKerosene, 1e-4, true, msg, help));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "O2 concentration too small");
  EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 80001);
  EXPECT_TRUE(dialogs.Log()[0].Buttons.Contains(mbOK));
  EXPECT_TRUE(dialogs.Log()[0].Buttons.Contains(mbHelp));

  // No oxygen at all: the decade search runs out of passes.
  zol::ClearDialogLog();
  TGasComposition noOxygen = {};
  noOxygen[gtCH4] = 0.1;
  noOxygen[gtN2] = 0.9;
  EXPECT_FALSE(
      CombEquilibrium(noOxygen, y, m, {.T = 2000, .P = 1e6}, kNoFuel, 1e-4, false, msg, help));
  EXPECT_EQ(msg, "O2 concentration too small");

  // An accuracy that nothing meets.
  const TGasComposition lean = Reactants(PureCxHyOzComposition, 0.02);
  EXPECT_FALSE(CombEquilibrium(lean, y, m, {.T = 2000, .P = 1e6}, kKerosene, 0, false, msg, help));
  EXPECT_EQ(msg, "TotalMoles 1st level iteration not converging\r\nin CombEquilibrium");
  EXPECT_EQ(help, 81401);

  // A state no gas can be in.
  for (TStatePoint bad : {TStatePoint{.T = 0, .P = 1e5}, TStatePoint{.T = 2000, .P = 0},
                          TStatePoint{.T = NAN, .P = 1e5}}) {
    EXPECT_FALSE(CombEquilibrium(lean, y, m, bad, kKerosene, 1e-4, false, msg, help));
    EXPECT_EQ(msg.rfind("Invalid temperature (", 0), 0u) << msg;
  }
  // A success clears an old message.
  EXPECT_TRUE(
      CombEquilibrium(lean, y, m, {.T = 2000, .P = 1e6}, kKerosene, 1e-4, false, msg, help));
  EXPECT_EQ(msg, "");
}

// An equilibrium asked for again gives the same answer to the last bit,
// whatever the output arguments held; an input one bit away, or another fuel,
// accuracy or reactant mixture, is a question of its own.
TEST(CombEquilibrium, RepeatedQuestionsGiveTheirOwnAnswers) {
  const TGasComposition lean = Reactants(PureCxHyOzComposition, 0.03);
  const TStatePoint hot{.T = 2200, .P = 2e6};
  TGasComposition y0, m0;
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CombEquilibrium(lean, y0, m0, hot, kKerosene, 1e-5, false, msg, help));

  struct TCase {
    const char* Name;
    TGasComposition Reactants;
    TStatePoint State;
    TFuelRatios Fuel;
    double Acc;
    bool Same;
  };
  TGasComposition leaner = lean;
  leaner[gtCxHyOz] = std::nextafter(leaner[gtCxHyOz], 0.0);
  const TCase cases[] = {
      {"same question", lean, hot, kKerosene, 1e-5, true},
      {"T one bit higher",
       lean,
       {.T = std::nextafter(2200.0, 3000.0), .P = 2e6},
       kKerosene,
       1e-5,
       false},
      {"P one bit lower", lean, {.T = 2200, .P = std::nextafter(2e6, 0.0)}, kKerosene, 1e-5, false},
      {"fuel one bit leaner", leaner, hot, kKerosene, 1e-5, false},
      {"another H/C ratio", lean, hot, {.HC = 2.0, .OC = 0}, 1e-5, false},
      {"another O/C ratio", lean, hot, {.HC = kKerosene.HC, .OC = 0.1}, 1e-5, false},
      {"another accuracy", lean, hot, kKerosene, 1e-7, false},
  };
  for (const TCase& c : cases) {
    TGasComposition y, m;
    y.fill(NAN);
    m.fill(-1);
    msg = "old";
    ASSERT_TRUE(CombEquilibrium(c.Reactants, y, m, c.State, c.Fuel, c.Acc, false, msg, help))
        << c.Name;
    EXPECT_EQ(msg, "") << c.Name;
    // Asked again at once, the same answer comes back to the last bit.
    TGasComposition yRef, mRef;
    ASSERT_TRUE(CombEquilibrium(c.Reactants, yRef, mRef, c.State, c.Fuel, c.Acc, false, msg, help));
    for (int i = 0; i < GasSpecieCount; ++i) {
      EXPECT_EQ(y[i], yRef[i]) << c.Name << " " << SpecieNames[i];
      EXPECT_EQ(m[i], mRef[i]) << c.Name << " " << SpecieNames[i];
    }
    if (c.Same) {
      EXPECT_EQ(m, m0) << c.Name;
      EXPECT_EQ(y, y0) << c.Name;
    } else {
      EXPECT_NE(m, m0) << c.Name;
    }
  }
}

// Many equilibria asked in one thread, more than the kept answers hold and
// in an order that goes back to earlier ones, give to the last bit the
// answers of a thread that asks each question once and has kept nothing;
// a failure gives its message every time.
TEST(CombEquilibrium, AnswersAfterOthersAreTheFreshAnswers) {
  struct TQuestion {
    TGasComposition Reactants;
    TStatePoint State;
    TFuelRatios Fuel;
    double Acc;
  };
  std::vector<TQuestion> questions;
  for (double far : {0.01, 0.02, 0.03, 0.045})
    for (double T = 1400; T < 2700; T += 97.3)
      for (double P : {1e5, 7e5, 2e6})
        questions.push_back({Reactants(PureCxHyOzComposition, far),
                             {.T = T, .P = P},
                             kKerosene,
                             far < 0.02 ? 1e-5 : 1e-4});
  questions.push_back(
      {Reactants(PureCH4Composition, 0.02), {.T = 1900, .P = 1e6}, {.HC = 4, .OC = 0}, 1e-4});
  // Too rich for the oxygen to be found: no answer is kept.
  questions.push_back(
      {Reactants(PureCxHyOzComposition, 0.3), {.T = 1000, .P = 1e6}, kKerosene, 1e-4});
  ASSERT_GT(questions.size(), 128u); // more than the table holds

  struct TAnswer {
    bool Ok;
    TGasComposition Y, M;
    std::string Message;
    bool operator==(const TAnswer& o) const {
      return Ok == o.Ok && Message == o.Message &&
             std::memcmp(Y.data(), o.Y.data(), sizeof Y) == 0 &&
             std::memcmp(M.data(), o.M.data(), sizeof M) == 0;
    }
  };
  auto ask = [](const TQuestion& q) {
    TAnswer a;
    a.Y.fill(NAN);
    a.M.fill(NAN);
    int help = 0;
    a.Ok = CombEquilibrium(q.Reactants, a.Y, a.M, q.State, q.Fuel, q.Acc, false, a.Message, help);
    return a;
  };
  // This thread keeps answers from the first round on.
  std::vector<TAnswer> first;
  for (const TQuestion& q : questions)
    first.push_back(ask(q));
  std::vector<TAnswer> fresh;
  std::thread([&] {
    for (const TQuestion& q : questions)
      fresh.push_back(ask(q));
  }).join();
  ASSERT_FALSE(fresh.back().Ok);
  EXPECT_NE(fresh.back().Message, "");
  for (size_t i = 0; i < questions.size(); ++i)
    EXPECT_TRUE(first[i] == fresh[i]) << "question " << i;
  // Back and forth: the last ones again, each with its neighbours.
  for (int round = 0; round < 3; ++round)
    for (size_t i = questions.size(); i-- > 0;) {
      EXPECT_TRUE(ask(questions[i]) == fresh[i]) << "round " << round << ", question " << i;
      if (i > 0) {
        EXPECT_TRUE(ask(questions[i - 1]) == fresh[i - 1]) << "question " << i - 1;
      }
    }
}

// A two-way table keeps two keys of one set; a third replaces the one used
// less recently. A direct-mapped table keeps one per slot.
TEST(PropertyMemo, TwoWaySetsKeepTheKeyUsedLast) {
  using TMemo = TPropertyMemo<1, 1, 2, 2>; // a single set of two
  static TMemo memo;                       // zero-filled, as kept memos are
  auto key = [](double x) {
    TMemo::TKey k;
    k.Args[0] = x;
    k.Mixture = 7;
    return k;
  };
  auto found = [&](double x) -> double {
    const double* r = memo.Find(key(x));
    return r ? r[0] : -1;
  };
  auto store = [&](double x) {
    ASSERT_EQ(memo.Find(key(x)), nullptr);
    memo.Store(key(x), {10 * x});
  };
  store(1);
  store(2);
  EXPECT_EQ(found(1), 10);
  EXPECT_EQ(found(2), 20);
  EXPECT_EQ(found(1), 10); // 1 used last: 3 replaces 2
  store(3);
  EXPECT_EQ(found(2), -1);
  EXPECT_EQ(found(1), 10);
  EXPECT_EQ(found(3), 30);
  store(2); // 3 used last: 2 replaces 1
  EXPECT_EQ(found(1), -1);
  EXPECT_EQ(found(3), 30);
  EXPECT_EQ(found(2), 20);
  // Another mixture, or an argument one bit away, is another key.
  TMemo::TKey other = key(2);
  other.Mixture = 8;
  EXPECT_EQ(memo.Find(other), nullptr);
  EXPECT_EQ(found(std::nextafter(2.0, 3.0)), -1);
  EXPECT_EQ(found(3), 30);
}

// Sets take their slots in the order they are first filled: the first keys
// of a table lie together at its start, whichever sets they hash to. Every
// key keeps its own answer as the table fills up, and a full table still
// replaces within a set, in a direct-mapped table as in a two-way one.
template <class TMemo, int Slots> void FillFromTheStart() {
  static TMemo memo; // zero-filled, as kept memos are
  auto key = [](int i) {
    typename TMemo::TKey k;
    k.Args[0] = 0.5 + i;
    k.Args[1] = -3.0 * i;
    k.Mixture = 11;
    return k;
  };
  constexpr ptrdiff_t slotBytes = (2 + 1 + 1) * sizeof(double);
  const char* start = reinterpret_cast<const char*>(&memo);
  // Eight keys fill at most eight sets: the first slots, a set's worth after
  // another (a key that pushed out another of its set took its slot).
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(memo.Find(key(i)), nullptr);
    memo.Store(key(i), {10.0 * i});
  }
  int first = 0;
  for (int i = 0; i < 8; ++i)
    if (const double* r = memo.Find(key(i))) {
      EXPECT_EQ(r[0], 10.0 * i);
      EXPECT_LT(reinterpret_cast<const char*>(r) - start, 8 * 2 * slotBytes) << i;
      ++first;
    }
  EXPECT_GE(first, 4);
  // Many more keys than slots: each answer found is the key's own.
  for (int i = 0; i < 4 * Slots; ++i)
    if (!memo.Find(key(i))) memo.Store(key(i), {10.0 * i});
  int found = 0;
  for (int i = 0; i < 4 * Slots; ++i)
    if (const double* r = memo.Find(key(i))) {
      EXPECT_EQ(r[0], 10.0 * i) << i;
      ++found;
    }
  EXPECT_GT(found, 0);
  EXPECT_LE(found, Slots);
}

TEST(PropertyMemo, SetsTakeTheirSlotsInTheOrderTheyAreFilled) {
  FillFromTheStart<TPropertyMemo<2, 1, 64>, 64>();
  FillFromTheStart<TPropertyMemo<2, 1, 64, 2>, 64>();
  FillFromTheStart<TPropertyMemo<2, 1, 512>, 512>(); // more sets than a byte counts
}

// A gas state of lean kerosene products at static Ts, Ps.
TGasconditions ProductState(double far, double T, double P) {
  TGasconditions s;
  EXPECT_TRUE(ProdFromReact(PureCxHyOzComposition, StdAirComposition, s.Composition,
                            {.MassA = far, .MassB = 1}, kKerosene));
  s.Tt = s.Ts = T;
  s.Pt = s.Ps = P;
  s.W = 10;
  s.Wc = 5;
  s.CxHyOz_MoleMass = CxHyOzMolemass(kKerosene);
  return s;
}

TEST(CalcDissociation, CO2AndWaterDissociateInEquilibrium) {
  for (double T : {2000.0, 2400.0}) {
    for (double P : {1e5, 3e6}) {
      TGasconditions s = ProductState(0.03, T, P);
      const TElements in = AtomsOfMass(s.Composition, 1);
      std::string msg;
      int help = 0;
      ASSERT_TRUE(CalcDissociation(s, false, msg, 1e-6, help)) << msg;
      TGasComposition y;
      MassToMoleFractions(s.Composition, y, 1);
      const double Pb = P / 1e5;
      // The constants above 1000 K.
      const double KCO2 = EquilibriumConstant(1, T), KH2O = EquilibriumConstant(3, T);
      // CO2, CO, H2O and H2 of the last balance, O2 from the final iterate.
      EXPECT_NEAR(y[gtCO] * std::sqrt(y[gtO2] * Pb) / y[gtCO2] / KCO2, 1, 1e-4);
      EXPECT_NEAR(y[gtH2] * std::sqrt(y[gtO2] * Pb) / y[gtH2Og] / KH2O, 1, 1e-4);
      EXPECT_TRUE(SameProportions(AtomsOfMass(s.Composition, 1), in, 1e-8));
      EXPECT_GT(s.Composition[gtCO], 0);
      for (TGas g : {gtO, gtH, gtOH})
        EXPECT_EQ(s.Composition[g], 0);
    }
  }
  // More at higher temperature, less at higher pressure.
  auto co = [](double T, double P) {
    TGasconditions s = ProductState(0.03, T, P);
    std::string msg;
    int help = 0;
    EXPECT_TRUE(CalcDissociation(s, false, msg, 1e-5, help));
    return s.Composition[gtCO];
  };
  EXPECT_GT(co(2400, 3e5), co(2000, 3e5));
  EXPECT_LT(co(2400, 3e6), co(2400, 3e5));
}

TEST(CalcDissociation, AtomsOfRadicalsRecombine) {
  // Equilibrium products with O, H and OH, dissociated again at their state.
  TGasComposition y;
  TGasconditions s = ProductState(0.03, 2600, 1e5);
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CombEquilibrium(Reactants(PureCxHyOzComposition, 0.03), y, s.Composition,
                              {.T = 2600, .P = 1e5}, kKerosene, 1e-5, false, msg, help));
  ASSERT_GT(s.Composition[gtOH], 1e-3);
  TElements in = AtomsOfMass(s.Composition, 1);
  ASSERT_TRUE(CalcDissociation(s, false, msg, 1e-5, help));
  // NO and N2O keep their amounts, and with them their oxygen.
  EXPECT_TRUE(SameProportions(AtomsOfMass(s.Composition, 1), in, 1e-8));
  EXPECT_EQ(s.Composition[gtOH], 0);
  EXPECT_GT(s.Composition[gtNO], 0);
}

TEST(CalcDissociation, NothingToDissociate) {
  // Air: every oxygen atom stays O2.
  TGasconditions s;
  s.Composition = StdAirComposition;
  s.Composition[gtCO2] = 0;
  s.Composition[gtN2] += StdAirComposition[gtCO2];
  s.Ts = 2500;
  s.Ps = 1e5;
  const TGasComposition before = s.Composition;
  const double sum = Sum(before); // the result sums to 1
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CalcDissociation(s, false, msg, 1e-4, help));
  for (int i = 0; i < GasSpecieCount; ++i)
    EXPECT_NEAR(s.Composition[i], before[i] / sum, 1e-15) << SpecieNames[i];
  // Nitrogen alone.
  s.Composition = {};
  s.Composition[gtN2] = 1;
  ASSERT_TRUE(CalcDissociation(s, false, msg, 1e-4, help));
  EXPECT_EQ(s.Composition[gtN2], 1);
}

TEST(CalcDissociation, FailuresGiveTheirMessageAndHelpContext) {
  zol::test::DialogScope dialogs;
  TGasconditions s;
  s.Composition[gtH2] = 0.1;
  s.Composition[gtN2] = 0.9;
  s.Ts = 2200;
  s.Ps = 1e5;
  std::string msg;
  int help = 0;
  EXPECT_FALSE(CalcDissociation(s, true, msg, 1e-4, help));
  EXPECT_EQ(msg, "O2 concentration too small");
  EXPECT_EQ(help, 85513);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 85513);

  TGasconditions products = ProductState(0.03, 2200, 1e5);
  EXPECT_FALSE(CalcDissociation(products, false, msg, 0, help));
  EXPECT_EQ(msg, "No convergence in composition-iteration");
  EXPECT_EQ(help, 81401);

  products = ProductState(0.03, 2200, 0);
  EXPECT_FALSE(CalcDissociation(products, false, msg, 1e-4, help));
  EXPECT_EQ(msg.rfind("Invalid static temperature", 0), 0u) << msg;
}

// Standard air with a mass fraction of water in one phase, summing to 1.
TGasComposition WetAir(TGas water, double fraction) {
  TGasComposition c = StdAirComposition;
  for (double& x : c)
    x *= 1 - fraction;
  c[water] = fraction;
  c[gtN2] += 1 - Sum(c);
  return c;
}

// Formation plus sensible enthalpy of a state, as SetEquilibrium keeps it.
double TotalEnthalpy(const TGasconditions& s) {
  return CompositionHf(s.Composition) + CompositionDeltaH298(s.Composition, s.Tt);
}

TEST(SetEquilibrium, DryAirBelow1800KOnlyGetsItsStatics) {
  zol::test::DialogScope dialogs;
  TGasconditions s;
  s.Composition = StdAirComposition;
  s.Tt = 1500;
  s.Pt = 1e6;
  s.W = 20;
  s.Wc = 3;
  const TGasconditions in = s;
  std::string msg;
  int help = 0;
  ASSERT_TRUE(SetEquilibrium("Air duct",
                             {.Mode = cmDesign, .Option = ssoMach, .SpecValue = 0.4, .Acc = 1e-5},
                             s, true, msg, help));
  EXPECT_EQ(s.Composition, in.Composition);
  EXPECT_EQ(s.Tt, in.Tt);
  EXPECT_EQ(s.Mach, 0.4);
  EXPECT_LT(s.Ts, s.Tt);
  EXPECT_LT(s.Ps, s.Pt);
  EXPECT_EQ(s.Wgas, 20);
  EXPECT_EQ(s.Wgasc, 3);
  EXPECT_TRUE(dialogs.Log().empty());
  // Without a static option nothing changes at all.
  TGasconditions t = in;
  ASSERT_TRUE(SetEquilibrium(
      "Air duct", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-5}, t, true,
      msg, help));
  EXPECT_EQ(t.Ts, 0);
  EXPECT_EQ(t.Tt, 1500);
}

TEST(SetEquilibrium, HotGasDissociatesAtConstantEnthalpy) {
  TGasconditions s = ProductState(0.03, 2200, 3e5);
  s.Tt = 2300;
  const double H = TotalEnthalpy(s);
  const double Hmix = GetH(s.Composition, s.Tt);
  // Someone else's loop on the shared stepper must survive.
  ResetAFQUIR();
  GlobalAFQUIR->iter = 7;
  GlobalAFQUIR->guess = tgQuadratic;
  GlobalAFQUIRResult = 0;
  std::string msg;
  int help = 0;
  ASSERT_TRUE(SetEquilibrium("Afterburner",
                             {.Mode = cmDesign, .Option = ssoMach, .SpecValue = 0.3, .Acc = 1e-5},
                             s, false, msg, help))
      << msg;
  EXPECT_GT(s.Composition[gtCO], 1e-4);
  EXPECT_LT(s.Tt, 2300); // dissociation takes heat
  EXPECT_GT(s.Tt, 2200);
  EXPECT_NEAR(TotalEnthalpy(s), H, 1e-5 * std::fabs(H));
  EXPECT_NEAR(GetH(s.Composition, s.Tt), Hmix, 1e-3 * std::fabs(Hmix));
  EXPECT_NEAR(s.Mach, 0.3, 1e-12);
  EXPECT_LT(s.Ts, s.Tt);
  EXPECT_EQ(GlobalAFQUIRResult, afqConverged);
  EXPECT_EQ(GlobalAFQUIR->iter, 7);
  EXPECT_EQ(GlobalAFQUIR->guess, tgQuadratic);
}

TEST(SetEquilibrium, WaterCondensesAndEvaporatesAtConstantEnthalpy) {
  // Humid air at 300 K: over-saturated, water condenses and warms the gas.
  TGasconditions s;
  s.Composition = WetAir(gtH2Og, 0.05);
  s.Tt = s.Ts = 300;
  s.Pt = s.Ps = 1e5;
  s.W = 2;
  s.Wc = 1.5;
  const double H = TotalEnthalpy(s);
  std::string msg;
  int help = 0;
  ASSERT_TRUE(SetEquilibrium(
      "Intake", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-6}, s, false,
      msg, help))
      << msg;
  const double liquid = s.Composition[gtH2Ol];
  EXPECT_GT(liquid, 0.01);
  EXPECT_NEAR(s.Composition[gtH2Og] + liquid, 0.05, 1e-12);
  EXPECT_GT(s.Tt, 300);
  EXPECT_NEAR(TotalEnthalpy(s), H, 1e-5 * std::fabs(H));
  EXPECT_DOUBLE_EQ(s.Wgas, (1 - liquid) * 2);
  EXPECT_DOUBLE_EQ(s.Wgasc, (1 - liquid) * 1.5);
  // The vapour saturates the gas phase at the static state.
  TGasComposition y;
  MassToMoleFractionsGas(s.Composition, y, 1);
  EXPECT_NEAR(y[gtH2Og], SaturationPressure(300) / 1e5, 1e-9);

  // The same water as liquid in hot gas evaporates and cools it.
  TGasconditions w;
  w.Composition = WetAir(gtH2Ol, 0.02);
  w.Tt = w.Ts = 500;
  w.Pt = w.Ps = 1e5;
  w.W = 1;
  const double Hw = TotalEnthalpy(w);
  ASSERT_TRUE(SetEquilibrium(
      "Water injection", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-6}, w,
      false, msg, help))
      << msg;
  EXPECT_EQ(w.Composition[gtH2Ol], 0);
  EXPECT_NEAR(w.Composition[gtH2Og], 0.02, 1e-15);
  EXPECT_LT(w.Tt, 470);
  EXPECT_GT(w.Tt, 450);
  EXPECT_NEAR(TotalEnthalpy(w), Hw, 1e-5 * std::fabs(Hw));
  EXPECT_EQ(w.Wgas, 1);
}

// Cold, thin air with 5 % liquid water at fixed statics: all of it evaporates,
// and its heat would take Tt to about 100 K. A step below 200 K goes to 220 K
// instead, so the loop cannot settle there and ends at its step limit with Tt
// still at 200 K or above.
TEST(SetEquilibrium, NeverStepsBelow200K) {
  zol::test::DialogScope dialogs;
  TGasconditions s;
  s.Composition = WetAir(gtH2Ol, 0.05);
  s.Tt = s.Ts = 230;
  s.Pt = s.Ps = 100;
  s.W = 1;
  std::string msg;
  int help = 0;
  EXPECT_FALSE(SetEquilibrium(
      "Intake", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-5}, s, false,
      msg, help));
  EXPECT_EQ(msg, "No convergence in AFQUIR iteration in\r\nIntake (H2O)");
  EXPECT_GE(s.Tt, 200);
  EXPECT_EQ(s.Composition[gtH2Ol], 0);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(SetEquilibrium, FailuresGiveTheirMessageAndHelpContext) {
  zol::test::DialogScope dialogs;
  std::string msg;
  int help = 0;
  // Hot hydrogen without oxygen cannot be brought to equilibrium.
  TGasconditions s;
  s.Composition[gtH2] = 0.1;
  s.Composition[gtN2] = 0.9;
  s.Tt = s.Ts = 2000;
  s.Pt = s.Ps = 1e5;
  EXPECT_FALSE(SetEquilibrium(
      "Burner", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-5}, s, false,
      msg, help));
  EXPECT_EQ(msg, "Set Equil.Cond. error in Burner\r\nO2 concentration too small");
  EXPECT_EQ(help, 85513);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_FALSE(SetEquilibrium(
      "Burner", {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 1e-5}, s, true,
      msg, help));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "O2 concentration too small");

  // An accuracy that the temperature iteration cannot meet: its step limit.
  zol::ClearDialogLog();
  TGasconditions humid;
  humid.Composition = WetAir(gtH2Og, 0.05);
  humid.Tt = humid.Ts = 300;
  humid.Pt = humid.Ps = 1e5;
  EXPECT_FALSE(SetEquilibrium("Intake",
                              {.Mode = cmSteadyState, .Option = ssoNone, .SpecValue = 0, .Acc = 0},
                              humid, true, msg, help));
  EXPECT_EQ(msg, "No convergence in AFQUIR iteration in\r\nIntake (H2O)");
  EXPECT_EQ(help, 81401);
  EXPECT_EQ(GlobalAFQUIRResult, afqFailed);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81401);

  // A failing static update ends it too (its own message).
  zol::ClearDialogLog();
  TGasconditions air;
  air.Composition = StdAirComposition;
  air.Tt = 500;
  air.Pt = 1e5;
  air.W = 1;
  EXPECT_FALSE(SetEquilibrium("Nozzle",
                              {.Mode = cmDesign, .Option = ssoMach, .SpecValue = 1.5, .Acc = 1e-5},
                              air, true, msg, help));
  ASSERT_FALSE(dialogs.Log().empty());
  EXPECT_NE(dialogs.Log()[0].Text.find("Illegal value for Mach"), std::string::npos);
}

} // namespace
