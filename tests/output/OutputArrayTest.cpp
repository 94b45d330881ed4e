// The output parameter array: posting by parameter type and by explicit
// format, the display-unit contract, duplicates, lookup without regard to
// case, composition outputs, and rebuilds in place.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/StdCtrls.h"
#include "platform/TextCase.h"
#include "source/engine/OutputArray.h"
#include "vcl/NumInp.h"

#include "TestSupport.h"

namespace {

class OutputArray : public ::testing::Test {
protected:
  void SetUp() override {
    InitParTypeTables();
    a.CalcMode = cmDesign;
  }
  void TearDown() override { InitParTypeTables(); }
  zol::test::DialogScope dialogs;
  TOutputParameterArray a;
  TObject formA, formB;
};

TEST_F(OutputArray, PostingByTypeStoresDisplayUnitsAndTheScaleToSI) {
  // A custom kilopascal row: 101325 Pa reads back as 101.325 with Scale 1000.
  ParTypeFactors[ptPress][usSI] = 1000;
  ParTypeUnits[ptPress][usSI] = "[kPa]";
  ParTypeFormats[ptPress][usSI] = "0.000";
  a.AddToOutputDataArrays(&formA, "Pt2", 101325, ptPress, usSI);
  // The built-in tables: Imperial force in lbf, SI temperature in K.
  a.AddToOutputDataArrays(&formA, "FN", 4448.2208939, ptForce, usImperial);
  a.AddToOutputDataArrays(&formB, "Tt2", 288.15, ptTemp, usSI);
  ASSERT_EQ(a.Length(), 3);
  struct Row {
    const char* name;
    double value, scale;
    const char *format, *unit;
    TObject* owner;
  } rows[] = {{"Pt2", 101.325, 1000, "0.000", "[kPa]", &formA},
              {"FN", 1000, 4.4482208939, "0.000", "[lbf]", &formA},
              {"Tt2", 288.15, 1, "0.00", "[K]", &formB}};
  for (int i = 0; i < 3; ++i) {
    const TOutputParameter& e = a[i];
    EXPECT_EQ(e.S_name, rows[i].name);
    EXPECT_DOUBLE_EQ(e.Value, rows[i].value) << rows[i].name;
    EXPECT_EQ(e.Scale, rows[i].scale) << rows[i].name;
    EXPECT_EQ(e.S_format, rows[i].format) << rows[i].name;
    EXPECT_EQ(e.S_unit, rows[i].unit) << rows[i].name;
    EXPECT_EQ(e.OwningForm, rows[i].owner) << rows[i].name;
  }
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(OutputArray, ADuplicateByTypeKeepsTheFirstEntryAndTakesTheLastValueInItsScale) {
  a.AddToOutputDataArrays(&formA, "W2", 10, ptMassflow, usSI);
  // A second poster in Imperial units: the value is converted with the
  // existing entry's scale, so that Value * Scale stays SI.
  a.AddToOutputDataArrays(&formB, "w2", 12, ptMassflow, usImperial);
  ASSERT_EQ(a.Length(), 1);
  EXPECT_EQ(a[0].S_name, "W2");
  EXPECT_EQ(a[0].S_unit, "[kg/s]");
  EXPECT_EQ(a[0].OwningForm, &formA);
  EXPECT_DOUBLE_EQ(a[0].Value * a[0].Scale, 12);
  // An explicit entry (Scale 1) posted over by type holds the SI value.
  a.AddToOutputDataArrays(&formA, "X", 5, "0.0", "[-]");
  a.AddToOutputDataArrays(&formB, "X", 200000, ptPress, usSI);
  EXPECT_DOUBLE_EQ(a[1].Value, 200000);
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(OutputArray, AnExplicitDuplicateIsWarnedOncePerNameAndAddsNothing) {
  std::vector<std::pair<std::string, int>> warnings;
  a.OnDuplicateNameWarning = [&](const std::string& msg, int32_t ctx) {
    warnings.emplace_back(msg, ctx);
  };
  for (int pass = 0; pass < 3; ++pass) {
    a.ClearOutputDataArrays();
    a.AddToOutputDataArrays(&formA, "Tt3", 600, ptTemp, usSI);
    EXPECT_FALSE(a.AddToOutputDataArrays(&formB, "TT3", 1.5, "0.0", "[x]"));
    EXPECT_TRUE(a.AddToOutputDataArrays(&formB, "Ratio", 1.5, "0.0", "[x]"));
    EXPECT_FALSE(a.AddToOutputDataArrays(&formB, "ratio", 2.5, "0.0", "[x]"));
    ASSERT_EQ(a.Length(), 2);
    EXPECT_DOUBLE_EQ(a[0].Value, 600);
    EXPECT_DOUBLE_EQ(a[1].Value, 1.5);
  }
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].first, "The output name 'TT3' already exists, \r\nplease modify the name.");
  EXPECT_EQ(warnings[0].second, 81328);
  EXPECT_EQ(warnings[1].first,
            "The output name 'ratio' already exists, \r\nplease modify the name.");
  // A new run warns again; without a handler the dialog service shows it.
  a.ResetDuplicateNameWarnings();
  a.OnDuplicateNameWarning = nullptr;
  a.AddToOutputDataArrays(&formB, "Tt3", 1.5, "0.0", "[x]");
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Type, mtWarning);
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81328);
  EXPECT_TRUE(zol::DialogLog()[0].Buttons.Contains(mbHelp));
}

TEST_F(OutputArray, BeforeAPointIsCalculatedEntriesHaveNamesAndUnitsButNoValues) {
  for (TCalcMode mode : {cmNone, cmCheck, cmInit}) {
    a.ClearOutputDataArrays();
    a.CalcMode = mode;
    a.AddToOutputDataArrays(&formA, "Pt2", 101325, ptPress, usSI);
    a.AddToOutputDataArrays(&formA, "Pt2", 200000, ptPress, usSI);
    a.AddToOutputDataArrays(&formA, "Calc1", 7, "0.0", "[u]");
    ASSERT_EQ(a.Length(), 2);
    EXPECT_EQ(a[0].Value, 0) << mode;
    EXPECT_EQ(a[0].Scale, 100000);
    EXPECT_EQ(a[0].S_unit, "[bar]");
    EXPECT_EQ(a[1].Value, 0) << mode;
    EXPECT_EQ(a[1].S_unit, "[u]");
  }
  // A pass that reuses the entries in place clears values of an earlier point.
  a.ClearOutputDataArrays();
  a.CalcMode = cmDesign;
  a.AddToOutputDataArrays(&formA, "Pt2", 101325, ptPress, usSI);
  a.ClearOutputDataArrays();
  a.CalcMode = cmCheck;
  a.AddToOutputDataArrays(&formA, "Pt2", 101325, ptPress, usSI);
  EXPECT_EQ(a[0].Value, 0);
}

TEST_F(OutputArray, LookupIgnoresCaseAndUnknownNamesGiveMinusOne) {
  auto* combo = new TComboBox(nullptr);
  combo->Items()->Add("stale");
  a.FillOutpParComboBoxFld(combo);
  EXPECT_EQ(combo->Items()->Count(), 0);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("Tt3"), -1);
  EXPECT_EQ(a.GetOutputParameterArrayIndex(""), -1);

  a.AddToOutputDataArrays(&formA, "Tt3", 1, ptTemp, usSI);
  a.AddToOutputDataArrays(&formA, "F.Pt0", 1, ptPress, usSI);
  a.AddToOutputDataArrays(&formA, "[CO2]45", 1, ptConcM, usSI);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("TT3"), 0);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("f.pt0"), 1);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("[co2]45"), 2);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("Tt"), -1);
  EXPECT_EQ(a.GetOutputParameterArrayIndex("Tt33"), -1);

  // Unnamed entries: the first one is found.
  a.IncOutputDataArrays();
  a.IncOutputDataArrays();
  EXPECT_EQ(a.Length(), 5);
  EXPECT_EQ(a.GetOutputParameterArrayIndex(""), 3);
  EXPECT_EQ(a[4].Scale, 1);
  a.ClearOutputDataArrays();
  a.AddToOutputDataArrays(&formA, "Tt3", 1, ptTemp, usSI);
  a.AddToOutputDataArrays(&formA, "F.Pt0", 1, ptPress, usSI);
  a.AddToOutputDataArrays(&formA, "[CO2]45", 1, ptConcM, usSI);
  EXPECT_EQ(a.GetOutputParameterArrayIndex(""), -1);

  EXPECT_TRUE(a.UpdateOutputParameterArrayValue("tt3", 42));
  EXPECT_EQ(a[0].Value, 42);
  EXPECT_FALSE(a.UpdateOutputParameterArrayValue("Tt4", 43));
  EXPECT_EQ(a.Length(), 3);

  a.FillOutpParComboBoxFld(combo);
  ASSERT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Items()->Strings(0), "Tt3");
  EXPECT_EQ(combo->Items()->Strings(2), "[CO2]45");
  delete combo;
}

TEST_F(OutputArray, CompositionOutputsFollowTheSelection) {
  TGasconditions gc;
  gc.FARat = 0.02;
  gc.Composition = StdAirComposition;
  TCompositionOutputSelection sel;
  sel.Species[gtCO2] = true;
  sel.Species[gtN2] = true;
  a.AddCompositionDataToArrays(&formA, "3", gc, usSI, sel);
  ASSERT_EQ(a.Length(), 2);
  EXPECT_EQ(a[0].S_name, "[CO2]3");
  EXPECT_EQ(a[0].S_unit, "[m%]");
  EXPECT_DOUBLE_EQ(a[0].Value, StdAirComposition[gtCO2] * 100);
  EXPECT_EQ(a[1].S_name, "[N2]3");

  a.ClearOutputDataArrays();
  sel.FAR = true;
  sel.VolumePercent = true;
  a.AddCompositionDataToArrays(&formA, "3", gc, usSI, sel);
  ASSERT_EQ(a.Length(), 3);
  EXPECT_EQ(a[0].S_name, "FAR3");
  EXPECT_DOUBLE_EQ(a[0].Value, 0.02);
  EXPECT_EQ(a[1].S_name, "[CO2]3");
  EXPECT_EQ(a[1].S_unit, "[v%]");
  TGasComposition mole{};
  MassToMoleFractionsGas(StdAirComposition, mole, gc.CxHyOz_MoleMass);
  EXPECT_DOUBLE_EQ(a[1].Value, mole[gtCO2] * 100);
  EXPECT_NE(a[1].Value, StdAirComposition[gtCO2] * 100);

  // Before the design point every concentration is 0.
  a.ClearOutputDataArrays();
  a.CalcMode = cmInit;
  a.AddCompositionDataToArrays(&formA, "3", gc, usSI, sel);
  for (const TOutputParameter& e : a)
    EXPECT_EQ(e.Value, 0) << e.S_name;
}

// Names longer than the short-string buffer, so that their storage is on
// the heap and its address shows whether it was allocated again.
std::string LongName(int i) {
  return "ComponentOutputParameter_" + std::to_string(i);
}

TEST_F(OutputArray, ARebuildWithTheSameNamesUpdatesTheEntriesInPlace) {
  const int n = 300;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i)
    names.push_back(LongName(i));
  auto rebuild = [&](double v) {
    a.ClearOutputDataArrays();
    a.ComponentOutputDataArrayFirst = 0;
    for (int i = 0; i < n; ++i)
      a.AddToOutputDataArrays(&formA, names[i], v + i, ptTemp, usSI);
  };
  rebuild(0);
  const TOutputParameter* first = a.begin();
  std::vector<const char*> nameData;
  for (const TOutputParameter& e : a)
    nameData.push_back(e.S_name.data());
  rebuild(1000);
  ASSERT_EQ(a.Length(), n);
  EXPECT_EQ(a.begin(), first);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(a[i].S_name.data(), nameData[i]) << i;
    EXPECT_EQ(a[i].Value, 1000 + i);
    EXPECT_EQ(a.GetOutputParameterArrayIndex(names[i]), i);
  }
}

// A values-only rebuild whose caller vouches for the names takes postings
// without names to the places of the full rebuild's; any other difference
// (a poster, a kind, one posting too many or too few) still ends it
// unmatched, and a posting refused before stays refused without a warning.
TEST_F(OutputArray, AValuesRebuildWithTheNamesKnownPostsValuesToTheirPlaces) {
  const std::string none;
  int warned = 0;
  a.OnDuplicateNameWarning = [&](const std::string&, int32_t) { ++warned; };
  auto full = [&] {
    a.ClearOutputDataArrays();
    a.AddToOutputDataArrays(&formA, "Tt3", 500, ptTemp, usSI);
    a.AddToOutputDataArrays(&formA, "EI", 2.5, "0.00", "g/kg");
    a.AddToOutputDataArrays(&formB, "EI", 3.5, "0.00", "g/kg"); // refused: a duplicate
    a.AddToOutputDataArrays(&formB, "Pt3", 2e5, ptPress, usSI);
  };
  struct TCase {
    const char* What;
    std::function<void()> Post;
    bool Matches;
  };
  const TCase cases[] = {
      {"the same postings without names",
       [&] {
         a.AddToOutputDataArrays(&formA, none, 600, ptTemp, usSI);
         a.AddToOutputDataArrays(&formA, none, 4.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 5.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 3e5, ptPress, usSI);
       },
       true},
      {"one posting too few",
       [&] {
         a.AddToOutputDataArrays(&formA, none, 600, ptTemp, usSI);
         a.AddToOutputDataArrays(&formA, none, 4.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 5.5, "0.00", "g/kg");
       },
       false},
      {"another poster",
       [&] {
         a.AddToOutputDataArrays(&formB, none, 600, ptTemp, usSI);
         a.AddToOutputDataArrays(&formA, none, 4.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 5.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 3e5, ptPress, usSI);
       },
       false},
      {"another kind",
       [&] {
         a.AddToOutputDataArrays(&formA, none, 600, ptTemp, usSI);
         a.AddToOutputDataArrays(&formA, none, 4.5, ptRatio, usSI);
         a.AddToOutputDataArrays(&formB, none, 5.5, "0.00", "g/kg");
         a.AddToOutputDataArrays(&formB, none, 3e5, ptPress, usSI);
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    a.ResetDuplicateNameWarnings();
    warned = 0;
    full();
    ASSERT_EQ(a.Length(), 3);
    ASSERT_EQ(warned, 1);
    ASSERT_TRUE(a.BeginValuesRebuild(true));
    EXPECT_FALSE(a.NamesNeeded());
    c.Post();
    EXPECT_EQ(a.EndValuesRebuild(), c.Matches);
    EXPECT_TRUE(a.NamesNeeded());
    EXPECT_EQ(warned, 1);
    if (c.Matches) {
      ASSERT_EQ(a.Length(), 3);
      EXPECT_EQ(a[0].S_name, "Tt3");
      EXPECT_EQ(a[0].Value, 600);
      EXPECT_EQ(a[1].S_name, "EI");
      EXPECT_EQ(a[1].Value, 4.5);
      EXPECT_EQ(a[2].S_name, "Pt3");
      EXPECT_EQ(a[2].Value * a[2].Scale, 3e5);
    }
    // Without the names known they are compared: a renamed posting does not
    // match.
    full();
    ASSERT_TRUE(a.BeginValuesRebuild());
    EXPECT_TRUE(a.NamesNeeded());
    a.AddToOutputDataArrays(&formA, "Ts3", 600, ptTemp, usSI);
    EXPECT_FALSE(a.EndValuesRebuild());
  }
}

// A rebuild may post a name of the previous rebuild, at the same place, in
// another case (a component renamed only in case): the entry stays where it
// is, takes the new spelling and value, and is no duplicate of itself.
TEST_F(OutputArray, ANameRepostedInAnotherCaseKeepsItsEntryAndTakesTheNewSpelling) {
  int warnings = 0;
  a.OnDuplicateNameWarning = [&](const std::string&, int32_t) { ++warnings; };
  struct TCase {
    const char* First;
    const char* Again;
    bool Explicit; // posted with format and unit, else by parameter type
  };
  const TCase cases[] = {
      {"Tt4", "TT4", false}, {"FN", "fn", true}, {"W2", "W2", false}, {"Ratio", "RATIO", true}};
  auto rebuild = [&](bool Again, double v) {
    a.ClearOutputDataArrays();
    for (const TCase& c : cases) {
      const char* name = Again ? c.Again : c.First;
      if (c.Explicit)
        EXPECT_TRUE(a.AddToOutputDataArrays(&formB, name, v, "0.00", "[-]")) << name;
      else
        a.AddToOutputDataArrays(&formA, name, v, ptNone, usSI);
    }
  };
  rebuild(false, 1);
  const TOutputParameter* first = a.begin();
  rebuild(true, 2);
  ASSERT_EQ(a.Length(), 4);
  EXPECT_EQ(a.begin(), first);
  EXPECT_EQ(warnings, 0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].Again);
    EXPECT_EQ(a[i].S_name, cases[i].Again);
    EXPECT_EQ(a[i].Value, 2);
    EXPECT_EQ(a[i].OwningForm, cases[i].Explicit ? &formB : &formA);
    EXPECT_EQ(a.GetOutputParameterArrayIndex(cases[i].First), i);
    EXPECT_EQ(a.GetOutputParameterArrayIndex(cases[i].Again), i);
  }
  // A second poster in the same rebuild is still a duplicate.
  EXPECT_FALSE(a.AddToOutputDataArrays(&formB, "ratio", 3, "0.00", "[-]"));
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(a.Length(), 4);
}

// Rebuilds whose names change at random places (a component added, removed,
// renamed, a name posted twice) must look up exactly as a scan from the
// start of the array does, and never find a name of an earlier rebuild.
TEST_F(OutputArray, LookupsAfterChangingRebuildsAgreeWithAScan) {
  std::mt19937 rng(12345);
  std::vector<std::string> pool;
  for (int i = 0; i < 60; ++i)
    pool.push_back((i % 3 ? "n" : "ComponentOutputParameterName") + std::to_string(i));
  std::vector<std::string> layout(pool.begin(), pool.begin() + 30);
  auto scan = [&](const std::string& name) {
    for (int i = 0; i < a.Length(); ++i)
      if (zol::SameTextAscii(a[i].S_name, name)) return i;
    return -1;
  };
  for (int round = 0; round < 200; ++round) {
    // Mutate the layout: insert, delete, swap, change case or duplicate.
    switch (rng() % 5) {
    case 0:
      layout.insert(layout.begin() + rng() % (layout.size() + 1), pool[rng() % pool.size()]);
      break;
    case 1:
      if (!layout.empty()) layout.erase(layout.begin() + rng() % layout.size());
      break;
    case 2:
      if (layout.size() > 1)
        std::swap(layout[rng() % layout.size()], layout[rng() % layout.size()]);
      break;
    case 3:
      if (!layout.empty()) {
        std::string& s = layout[rng() % layout.size()];
        s = (s[0] == 'n') ? zol::UpperCaseAscii(s) : zol::LowerCaseAscii(s);
      }
      break;
    default:
      if (!layout.empty()) layout.push_back(layout[rng() % layout.size()]);
    }
    a.ClearOutputDataArrays();
    for (size_t i = 0; i < layout.size(); ++i)
      a.AddToOutputDataArrays(&formA, layout[i], double(round * 1000 + i), ptNone, usSI);
    for (const std::string& name : pool) {
      const int expected = scan(name);
      ASSERT_EQ(a.GetOutputParameterArrayIndex(name), expected) << name << " round " << round;
      ASSERT_EQ(a.GetOutputParameterArrayIndex(zol::UpperCaseAscii(name)), expected);
    }
    // Names are unique, spelt as their first poster spelt them, and each
    // holds the value of its last poster.
    for (int i = 0; i < a.Length(); ++i) {
      ASSERT_EQ(scan(a[i].S_name), i);
      int first = -1, last = -1;
      for (size_t k = 0; k < layout.size(); ++k)
        if (zol::SameTextAscii(layout[k], a[i].S_name)) {
          if (first < 0) first = int(k);
          last = int(k);
        }
      ASSERT_EQ(a[i].S_name, layout[first]) << "round " << round;
      ASSERT_EQ(a[i].Value, double(round * 1000 + last));
    }
  }
}

// A name given twice is warned about once for the array, however many
// points repeat it, and again only when the output set changes: a change
// that keeps the duplicate says nothing more, one that took it away lets
// it be warned about when it comes back. Both warnings (a name given twice
// by type, told to OnSharedName; a formatted one refused) follow the rule.
TEST_F(OutputArray, ANameGivenTwiceIsWarnedAboutOncePerOutputSet) {
  enum TSet { sDup, sDupMore, sNoDup };
  struct TCase {
    const char* What;
    std::vector<TSet> Points;
    int Warnings; // of each kind
    bool Changed; // the output set changed on the way
  };
  std::vector<TSet> hundred(100, sDup);
  const TCase cases[] = {
      {"a hundred points of one set", hundred, 1, false},
      {"the set changes, the duplicate stays", {sDup, sDupMore, sDupMore, sDup, sDup}, 1, true},
      {"the duplicate goes and comes back", {sDup, sDup, sNoDup, sNoDup, sDup, sDup}, 2, true},
      {"a set without a duplicate", {sNoDup, sNoDup, sNoDup}, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TOutputParameterArray arr;
    arr.CalcMode = cmSteadyState;
    int shared = 0, refused = 0, changes = 0;
    arr.OnSharedName = [&](const std::string& Name, TObject*, TObject*) {
      EXPECT_EQ(Name, "PW");
      ++shared;
    };
    arr.OnDuplicateNameWarning = [&](const std::string&, int32_t) { ++refused; };
    arr.OnOutputSetChanged = [&] { ++changes; };
    double v = 1;
    for (TSet set : c.Points) {
      arr.ClearOutputDataArrays();
      arr.AddToOutputDataArrays(&formA, "PW", v, ptPower, usSI);
      arr.AddToOutputDataArrays(&formA, "EI", v, "0.00", "g/kg");
      arr.AddToOutputDataArrays(&formB, set == sNoDup ? "PWb" : "PW", 2 * v, ptPower, usSI);
      arr.AddToOutputDataArrays(&formB, set == sNoDup ? "EIb" : "EI", 2 * v, "0.00", "g/kg");
      if (set == sDupMore) arr.AddToOutputDataArrays(&formB, "Nb", v, ptNrpm, usSI);
      v += 1;
    }
    arr.ClearOutputDataArrays(); // the last point's set is compared when the next starts
    EXPECT_EQ(shared, c.Warnings);
    EXPECT_EQ(refused, c.Warnings);
    EXPECT_EQ(changes > 0, c.Changed);
    EXPECT_EQ(arr.OutputSetChanges(), static_cast<uint64_t>(changes));
  }
}

// The output set changes exactly when a point's full rebuild posts other
// names (without regard to case), other posters or another order than the
// point before; the first point's set is compared with the second's however
// its names were spelt when it was posted, even when the second renames an
// entry in place before the sets are compared.
TEST_F(OutputArray, TheOutputSetChangesWhenNamesPostersOrOrderChange) {
  struct TPost {
    bool B; // posted by formB, else formA
    const char* Name;
  };
  using TPoint = std::vector<TPost>;
  const TPoint ab{{false, "A"}, {false, "B"}}, ac{{false, "A"}, {false, "C"}},
      aLowB{{false, "a"}, {false, "b"}}, ba{{false, "B"}, {false, "A"}},
      abByB{{false, "A"}, {true, "B"}}, abc{{false, "A"}, {false, "B"}, {false, "C"}};
  struct TCase {
    const char* What;
    std::vector<TPoint> Points;
    int Changes;
  };
  const TCase cases[] = {
      {"one set again and again", {ab, ab, ab, ab}, 0},
      {"only the case of the names changes", {ab, aLowB, ab, aLowB}, 0},
      {"an entry renamed in place after the first point", {ab, ac}, 1},
      {"renamed and renamed back", {ab, ac, ab}, 2},
      {"renamed later on", {ab, ab, ab, ac, ac}, 1},
      {"the order changes", {ab, ba, ba}, 1},
      {"another poster of the same name", {ab, abByB, abByB, ab}, 2},
      {"a name more, then less", {ab, abc, abc, ab}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TOutputParameterArray arr;
    arr.CalcMode = cmSteadyState;
    int changes = 0;
    arr.OnOutputSetChanged = [&] { ++changes; };
    double v = 1;
    for (const TPoint& point : c.Points) {
      arr.ClearOutputDataArrays();
      for (const TPost& p : point)
        arr.AddToOutputDataArrays(p.B ? &formB : &formA, p.Name, v++, ptNone, usSI);
    }
    arr.ClearOutputDataArrays(); // the last point's set is compared when the next starts
    EXPECT_EQ(changes, c.Changes);
    EXPECT_EQ(arr.OutputSetChanges(), static_cast<uint64_t>(c.Changes));
  }
}

} // namespace

namespace {

// The mark that lets the writer of a table's rows skip comparing names:
// it stays while a point's rebuilds repeat the names and formats (full or
// values-only) and changes with any name or format at any place, in
// another case included; two arrays never share a mark.
TEST_F(OutputArray, TheNamesMarkStaysWhileNamesAndFormatsStayAndChangesWithAny) {
  InitParTypeTables();
  struct TPosting {
    const char* Name;
    const char* Format; // nullptr: posted by type
  };
  auto post = [&](const std::vector<TPosting>& ps, double v) {
    a.ClearOutputDataArrays();
    for (const TPosting& p : ps)
      if (p.Format)
        a.AddToOutputDataArrays(&formA, p.Name, v, p.Format, "[-]");
      else
        a.AddToOutputDataArrays(&formA, p.Name, v, ptTemp, usSI);
  };
  const std::vector<TPosting> base{{"Tt3", nullptr}, {"EI", "0.00"}, {"N1", "0.0"}};
  post(base, 1);
  const uint64_t mark = a.NamesMark();
  EXPECT_NE(mark, 0u);
  // The same names and formats again, with other values.
  post(base, 2);
  EXPECT_EQ(a.NamesMark(), mark);
  EXPECT_EQ(a[1].Value, 2);
  ASSERT_TRUE(a.BeginValuesRebuild());
  a.AddToOutputDataArrays(&formA, "Tt3", 3, ptTemp, usSI);
  a.AddToOutputDataArrays(&formA, "EI", 3, "0.00", "[-]");
  a.AddToOutputDataArrays(&formA, "N1", 3, "0.0", "[-]");
  ASSERT_TRUE(a.EndValuesRebuild());
  EXPECT_EQ(a.NamesMark(), mark);
  EXPECT_EQ(a[2].Value, 3);
  // A point that adds an output keeps the places before it.
  post({{"Tt3", nullptr}, {"EI", "0.00"}, {"N1", "0.0"}, {"N2", "0.0"}}, 4);
  const uint64_t grown = a.NamesMark();
  post(base, 5);
  const uint64_t back = a.NamesMark();
  struct TCase {
    const char* What;
    std::vector<TPosting> Postings;
  } cases[] = {
      {"a name at a place", {{"Tt3", nullptr}, {"EI", "0.00"}, {"N2", "0.0"}}},
      {"a name in another case", {{"Tt3", nullptr}, {"ei", "0.00"}, {"N1", "0.0"}}},
      {"a format", {{"Tt3", nullptr}, {"EI", "0.000"}, {"N1", "0.0"}}},
      {"two places swapped", {{"Tt3", nullptr}, {"N1", "0.0"}, {"EI", "0.00"}}},
  };
  std::vector<uint64_t> marks{mark, grown, back};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    post(base, 6);
    const uint64_t before = a.NamesMark();
    post(c.Postings, 7);
    const uint64_t after = a.NamesMark();
    EXPECT_NE(after, before);
    for (uint64_t m : marks)
      EXPECT_NE(after, m);
    marks.push_back(after);
  }
  // A format of the unit table that changed between two points.
  post(base, 8);
  const uint64_t tableBefore = a.NamesMark();
  ParTypeFormats[ptTemp][usSI] = "0.0000";
  post(base, 8);
  EXPECT_NE(a.NamesMark(), tableBefore);
  EXPECT_EQ(a[0].S_format, "0.0000");
  TOutputParameterArray other;
  for (uint64_t m : marks)
    EXPECT_NE(other.NamesMark(), m);
}

} // namespace
