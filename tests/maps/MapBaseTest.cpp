// The map base: every map the components create, with its defaults; file
// names at creation; clearing, copying the embedded document, the path
// shown relative to the project, the checks before use and their texts;
// scale factors, graph transforms and the Reynolds correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "platform/Files.h"

using namespace maps_test;

namespace {

// One row of the defaults table. The owner is only a label for failure traces, and make returns a
// new map that the caller must delete.
struct MapCase {
  const char* owner;
  std::function<TMap*(TMap**)> make;
  const char* cls;
  TMaptype kind;
  const char* name;
  std::vector<std::string> keywords; // as the map holds them
  std::vector<std::string> parnames; // 1..5, "" where not set
};

// Captures by value, because the returned function runs after the arguments are gone. The name is
// captured as a pointer, so it must be a string that lives on, such as a literal.
template <typename T>
std::function<TMap*(TMap**)> Maker(TMaptype kind, std::vector<std::string> kw, const char* name) {
  return [=](TMap** h) { return new T(kind, nullptr, kw, "", name, h); };
}

// In order of parameter number, 1 to 5; the scale factors of these maps use the same numbering.
const std::vector<std::string> kTurbCompNames{"Beta", "Nc", "Wc", "Eta", "PR"};

// Each keyword list is given twice, once to the constructor and once as the expected value, except
// where a shared constant serves both. The turbine keeps an empty third keyword so that its list
// has the same length as the compressor's.
std::vector<MapCase> Cases() {
  const std::vector<std::string> comp{"Mass Flow", "Efficiency", "Pressure Ratio"};
  return {
      {"compressor", Maker<TCompressorMap>(mtCompressor, comp, "Compressor Map"), "TCompressorMap",
       mtCompressor, "Compressor Map", comp, kTurbCompNames},
      {"fan duct", Maker<TCompressorMap>(mtCompressor, comp, "Fan Duct Map"), "TCompressorMap",
       mtCompressor, "Fan Duct Map", comp, kTurbCompNames},
      {"turbine",
       Maker<TTurbineMap>(mtTurbine, {"Mass Flow", "Efficiency", ""}, "ZOL Turbine Map"),
       "TTurbineMap",
       mtTurbine,
       "ZOL Turbine Map",
       {"Mass Flow", "Efficiency", ""},
       kTurbCompNames},
      {"propeller",
       Maker<TPropellerMap>(mtPropeller, {"Advance Ratio", "Efficiency", "Power Coefficient"},
                            "ZOL Propeller Map"),
       "TPropellerMap",
       mtPropeller,
       "ZOL Propeller Map",
       {"Advance Ratio", "Efficiency", "Power Coefficient"},
       {"BetaMap", "PropBeta", "Jcorr", "Eta", "CPW"}},
      {"inlet",
       Maker<TInletMap>(mtInlet, {"Ram Recovery Factor"}, "ZOL Inlet Ram Recovery Map"),
       "TInletMap",
       mtInlet,
       "ZOL Inlet Ram Recovery Map",
       {"Ram Recovery Factor"},
       {"X", "Y", "", "", ""}},
      {"heat exchanger",
       Maker<TMap2in_1out>(mtHX, {"Effectiveness"}, "ZOL Heat Exchanger Effectiveness Map"),
       "TMap2in_1out",
       mtHX,
       "ZOL Heat Exchanger Effectiveness Map",
       {"Effectiveness"},
       {"X", "Y", "", "", ""}},
      {"duct pressure loss",
       Maker<TMap1in_1out>(mtXY, {"Wc - dPrel"}, "ZOL Pressure Loss Map"),
       "TMap1in_1out",
       mtXY,
       "ZOL Pressure Loss Map",
       {"Wc - dPrel"},
       {"X", "Y", "", "", ""}},
      {"spill coefficients",
       Maker<TMap2in_1out>(mtSpillCoeffs, {"Spillcoeffs"}, "Spill Coefficient Map"),
       "TMap2in_1out",
       mtSpillCoeffs,
       "Spill Coefficient Map",
       {"Spillcoeffs"},
       {"X", "Y", "", "", ""}},
  };
}

TEST(MapBase, EveryMapTheComponentsCreateStartsWithItsDefaults) {
  for (const MapCase& c : Cases()) {
    SCOPED_TRACE(c.owner);
    TMap* handle = nullptr;
    std::unique_ptr<TMap> m(c.make(&handle));
    EXPECT_EQ(handle, m.get()) << "the frame's map field is set to the new map";
    EXPECT_EQ(m->ClassName(), c.cls);
    EXPECT_EQ(m->Maptype, c.kind);
    EXPECT_EQ(m->NameStr, c.name);
    EXPECT_EQ(m->Keyword1, c.keywords[0]);
    // A case whose map is of this class must list at least two keywords, and three for the next
    // check, or the index runs past the list.
    if (auto* m2 = dynamic_cast<TMap2in_2out*>(m.get())) {
      EXPECT_EQ(m2->Keyword2, c.keywords[1]);
    }
    if (auto* m3 = dynamic_cast<TMap2in_3out*>(m.get())) {
      EXPECT_EQ(m3->Keyword3, c.keywords[2]);
    }
    // The map's arrays count from 1 and the case's list from 0, hence the shift. With all three
    // factors at 1 the effective factor is exactly 1, so no tolerance is needed.
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(m->Parnames[i], c.parnames[i - 1]) << i;
      EXPECT_EQ(m->SF[i], 1.0);
      EXPECT_EQ(m->SFdeter[i], 1.0);
      EXPECT_EQ(m->SFvg[i], 1.0);
      EXPECT_EQ(m->SFeff(i), 1.0);
    }
    EXPECT_EQ(m->RNI[1], 0.1);
    EXPECT_EQ(m->RNI[2], 1.0);
    // Equal factors at both index points mean that a new map applies no Reynolds correction,
    // whatever the index.
    EXPECT_EQ(m->f_RNI[1], 1.0);
    EXPECT_EQ(m->f_RNI[2], 1.0);
    EXPECT_FALSE(m->MapLoaded || m->MapScaled || m->WarnOnReadingInconsistentData || m->NoScaling ||
                 m->EditingMap);
    EXPECT_EQ(m->MapXmlDoc, nullptr);
    EXPECT_EQ(m->OwningModelForm, nullptr) << "no form, no model window";
    EXPECT_EQ(m->Nrows, 0);
    EXPECT_EQ(m->InterpolationType, itLinear);
  }
}

// Every fixed-size table of m.
template <typename F> void ForEachTable(TMap& m, F f) {
  // The casts are independent tests, not an else chain, so a derived map reports the tables of its
  // base classes as well as its own. The tables differ in type, so f must be a generic callable.
  if (auto* d = dynamic_cast<TMap1in_1out*>(&m)) {
    f("InC1", d->InC1);
    f("OutC1", d->OutC1);
  }
  if (auto* x = dynamic_cast<TMap2in_1out*>(&m)) {
    f("Xin", x->Xin);
    f("Yin", x->Yin);
    f("Ctable1", x->Ctable1);
  }
  if (auto* x = dynamic_cast<TMap2in_2out*>(&m)) f("Ctable2", x->Ctable2);
  if (auto* x = dynamic_cast<TMap2in_3out*>(&m)) f("Ctable3", x->Ctable3);
  if (auto* p = dynamic_cast<TPropellerMap*>(&m)) {
    f("Cp_static", p->Cp_static);
    f("CfCp_static", p->CfCp_static);
  }
  if (auto* c = dynamic_cast<TCompressorMap*>(&m)) {
    f("Beta_stall", c->Beta_stall);
    f("PR_stall", c->PR_stall);
    f("Wc_stall", c->Wc_stall);
  }
  if (auto* t = dynamic_cast<TTurbineMap*>(&m)) {
    f("PRmin_vals", t->PRmin_vals);
    f("PRmax_vals", t->PRmax_vals);
  }
}

bool AllZero(const TColarray& a) {
  return std::all_of(a.begin(), a.end(), [](double v) { return v == 0; });
}
bool AllZero(const TRowarray& a) {
  return std::all_of(a.begin(), a.end(), [](double v) { return v == 0; });
}
// Covers row and column 0 too, although grid data starts at index 1. The row overload has to be
// declared above for the inner call to find it.
bool AllZero(const TCrossTable& t) {
  return std::all_of(t.begin(), t.end(), [](const TRowarray& r) { return AllZero(r); });
}

// Checks the tables' copy-on-write storage: unowned tables read as zeros, and Writable gives a map
// memory of its own.
TEST(MapBase, TablesTakeMemoryOnlyOnceWritten) {
  // A component whose map is never loaded keeps no table memory, and reads
  // zeros wherever it looks.
  for (const MapCase& c : Cases()) {
    SCOPED_TRACE(c.owner);
    // A null handle is allowed: there is then no field to set to the new map.
    std::unique_ptr<TMap> m(c.make(nullptr));
    int tables = 0;
    ForEachTable(*m, [&](const char* name, const auto& t) {
      ++tables;
      EXPECT_FALSE(t.Owned()) << name;
      EXPECT_TRUE(AllZero(t.Read())) << name;
    });
    // Guards against a loop that visited nothing; the one-input map has two tables, InC1 and
    // OutC1.
    EXPECT_GE(tables, 2);
  }
  // A cross table has at least 151 rows of 41 values, since [150][40] is read below. That is over
  // 6000 values, so a map holding even one such table inline would break this limit.
  EXPECT_LT(sizeof(TCompressorMap), 4096u);
  EXPECT_LT(sizeof(TTurbineMap), 4096u);
  EXPECT_LT(sizeof(TPropellerMap), 4096u);

  // A written table is the map's own: neither the other tables of the map
  // nor another map (nor one made later) see the value.
  TCompressorMap a(mtCompressor, nullptr, {"a", "b", "c"}, "", "A");
  TCompressorMap b(mtCompressor, nullptr, {"a", "b", "c"}, "", "B");
  a.Ctable2.Writable()[3][4] = 7;
  a.Yin.Writable()[2] = 0.5;
  EXPECT_TRUE(a.Ctable2.Owned());
  EXPECT_EQ(a.Ctable2[3][4], 7);
  EXPECT_EQ(a.Yin[2], 0.5);
  EXPECT_FALSE(a.Ctable1.Owned());
  EXPECT_FALSE(a.Ctable3.Owned());
  EXPECT_FALSE(b.Ctable2.Owned());
  EXPECT_EQ(b.Ctable2[3][4], 0);
  EXPECT_EQ(b.Yin[2], 0);
  // Made after the writes to a, so it would show a 7 or 0.5 that had landed in the storage
  // unwritten tables read from.
  TCompressorMap later(mtCompressor, nullptr, {"a", "b", "c"}, "", "C");
  EXPECT_TRUE(AllZero(later.Ctable2.Read()));
  EXPECT_TRUE(AllZero(later.Yin.Read()));
  // Writing the whole table again replaces it, zeros included.
  a.Yin = TColarray{};
  EXPECT_EQ(a.Yin[2], 0);

  // A table made writable reads zeros wherever it was not written, also when
  // its memory is that of a table filled and freed before it.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "", "M");
    EXPECT_TRUE(AllZero(m.Ctable1.Writable()));
    EXPECT_TRUE(AllZero(m.Yin.Writable()));
    for (TRowarray& r : m.Ctable1.Writable())
      r.fill(round + 1.5);
    m.Yin.Writable().fill(round + 1.5);
    // A copy from a shared table is the shared table's, zeros included.
    TCompressorMap n(mtCompressor, nullptr, {"a", "b", "c"}, "", "N");
    // After Adopt both maps read the same storage, so Writable on n has to copy before it writes.
    // The -1 then appears in n alone, and the untouched cells keep the shared value, 1.5 in the
    // first round.
    n.Ctable1.Adopt(m.Ctable1.Share());
    n.Ctable1.Writable()[2][3] = -1;
    EXPECT_EQ(n.Ctable1[2][3], -1);
    EXPECT_EQ(n.Ctable1[150][40], round + 1.5);
    EXPECT_EQ(m.Ctable1[2][3], round + 1.5);
  }
}

TEST(MapBase, KindNamesReadBackWithoutRegardToCase) {
  // Relies on the kinds being consecutive from mtNone to mtMaxRHEff; a kind added after mtMaxRHEff
  // is not covered until the bound is moved.
  for (int i = mtNone; i <= mtMaxRHEff; ++i) {
    TMaptype t = mtNone;
    ASSERT_TRUE(StrToMaptype(LowerCase(MaptypeToStr(TMaptype(i))), t));
    EXPECT_EQ(t, TMaptype(i));
  }
  EXPECT_EQ(MaptypeToStr(mtGen2in1out), "mtGen2in1out");
  TMaptype t = mtXY;
  EXPECT_FALSE(StrToMaptype("mtNoSuchKind", t));
}

TEST(MapBase, FileNameGivenAtCreation) {
  zol::test::TempDir app;
  // Set before any map is made, because the constructor resolves the file name. The expected names
  // are joined without a separator, so Path() has to end in one.
  setenv("ZOL_APP_DIR", app.Path().c_str(), 1);
  struct {
    const char* given;
    std::string expected;
  } cases[] = {
      {"std.map", app.Path() + "std.map"}, // bare: beside the program
      {"maps/hpc.map", app.Path() + "maps/hpc.map"},
      {"/data/maps/hpc.map", "/data/maps/hpc.map"}, // absolute: unchanged
      {"C:\\maps\\hpc.map", "C:/maps/hpc.map"},     // a drive: unchanged
      {"", ""},                                     // no file stays no file
  };
  // The drive path is not moved below the program's directory, but its backslashes come back as
  // forward slashes.
  for (const auto& c : cases) {
    TMap1in_1out m(mtXY, nullptr, {"k"}, c.given, "m");
    EXPECT_EQ(m.MapFilename, c.expected) << c.given;
  }
  // The environment belongs to the whole process, so the variable is removed for the tests that
  // follow.
  unsetenv("ZOL_APP_DIR");
}

TEST(MapBase, ClearMapDataForgetsTheMapButNotTheArrays) {
  TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "/x/c.map", "Compressor Map");
  FillGrid(m, {0, 1}, {0.5, 1.0});
  m.Ctable1.Writable()[1][1] = 12.5;
  m.Description = "title";
  m.ErrorStr = "old";
  m.MapScaled = true;
  // Creates the embedded document, so that clearing has one to remove.
  m.SaveMapToLocalModelXml();
  ASSERT_NE(m.MapXmlDoc, nullptr);
  m.ClearMapData();
  EXPECT_FALSE(m.MapLoaded);
  EXPECT_FALSE(m.MapScaled);
  EXPECT_EQ(m.Nrows, 0);
  EXPECT_EQ(m.Ncols, 0);
  EXPECT_EQ(m.Description, "");
  EXPECT_EQ(m.ErrorStr, "");
  EXPECT_EQ(m.MapFilename, "");
  EXPECT_EQ(m.MapXmlDoc, nullptr);
  // Old values stay in the arrays while Nrows and Ncols are 0. Code must therefore go by the
  // counts and MapLoaded, not by what a table holds.
  EXPECT_EQ(m.Ctable1[1][1], 12.5);
  EXPECT_EQ(m.Xin[2], 1.0);
  EXPECT_THROW(m.CheckandAbortIfNotLoaded(), Exception) << "a cleared map is not used";
}

TEST(MapBase, AssignCopiesOnlyTheEmbeddedDocument) {
  TMap2in_1out src(mtHX, nullptr, {"Effectiveness"}, "", "HX");
  FillGrid(src, {0, 1}, {0, 1});
  src.Ctable1.Writable()[1][1] = 0.7;
  src.Description = "hx";
  src.SaveMapToLocalModelXml();

  TMap2in_1out dst(mtHX, nullptr, {"Effectiveness"}, "", "HX");
  dst.Assign(&src);
  ASSERT_NE(dst.MapXmlDoc, nullptr);
  // Different objects with the same text: the target gets a copy of its own, so later changes to
  // one document do not reach the other.
  EXPECT_NE(dst.MapXmlDoc.get(), src.MapXmlDoc.get());
  EXPECT_EQ(dst.MapXmlDoc->WriteToString(false), src.MapXmlDoc->WriteToString(false));
  // After Assign the flag says that there is a map to use, not that the tables are filled; the row
  // count is still 0.
  EXPECT_TRUE(dst.MapLoaded);
  EXPECT_EQ(dst.Nrows, 0) << "tables come from the document when the map is next loaded";

  // A source without document removes the target's and leaves MapLoaded.
  TMap2in_1out none(mtHX, nullptr, {"Effectiveness"}, "", "HX");
  dst.Assign(&none);
  EXPECT_EQ(dst.MapXmlDoc, nullptr);
  EXPECT_TRUE(dst.MapLoaded);
}

TEST(MapBase, SetPathNameShowsTheNameRelativeToTheProject) {
  TMap1in_1out m(mtXY, nullptr, {"k"}, "", "m");
  // One call does three things: it stores the full name and the project path, sets Embedded from
  // the last argument, and returns the name to show. Only the returned text is shortened.
  EXPECT_EQ(m.SetPathName("/proj/maps/hpc.map", "/proj/", false), "maps/hpc.map");
  EXPECT_EQ(m.MapFilename, "/proj/maps/hpc.map");
  EXPECT_EQ(m.ModelPath, "/proj/");
  EXPECT_FALSE(m.Embedded);
  // The prefix "/PROJ/" matches "/proj/" and is cut off, leaving "hpc.map". A file outside the
  // project is shown with its full path.
  EXPECT_EQ(m.SetPathName("/PROJ/hpc.map", "/proj/", true), "hpc.map") << "folder case ignored";
  EXPECT_TRUE(m.Embedded);
  EXPECT_EQ(m.SetPathName("/other/hpc.map", "/proj/", false), "/other/hpc.map");
}

TEST(MapBase, ChecksBeforeUseNameTheMapAndItsComponent) {
  // Records the message boxes, so CheckLoaded can be tested by its text. The form is declared
  // before the map that refers to it and is therefore destroyed after it.
  zol::test::DialogScope dialogs;
  std::unique_ptr<TTestCompForm> form(NewComponent<TTestCompForm>(nullptr));
  TCompressorMap m(mtCompressor, form.get(), {"a", "b", "c"}, "", "Compressor Map");
  EXPECT_FALSE(m.CheckLoaded("Cannot save map"));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Cannot save map in component Nr. 2 Component: Compressor1,\r\nno map loaded");
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);

  // Unlike CheckLoaded, which shows a message and returns false, this check throws. Loading is
  // tested before scaling, so a map with neither flag set reports the loading text.
  try {
    m.CheckandAbortIfNotLoadedandScaled();
    FAIL() << "not loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message,
              "Compressor Map not yet initialized/loaded\r\n(Please (Re)Initialize model)\r\n");
  }
  m.MapLoaded = true;
  EXPECT_TRUE(m.CheckLoaded("Cannot save map"));
  try {
    m.CheckandAbortIfNotLoadedandScaled();
    FAIL() << "not scaled";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message,
              "Compressor Map not yet initialized/scaled\r\n(Please (Re)Initialize model)\r\n");
  }
  m.MapScaled = true;
  EXPECT_NO_THROW(m.CheckandAbortIfNotLoadedandScaled());
  // Still the one message from the first check: the throwing checks open no dialog of their own.
  EXPECT_EQ(dialogs.Log().size(), 1u);
}

TEST(MapBase, TheModelWindowIsFoundThroughTheFormsOwner) {
  TTestModel model;
  // The model is the form's owner and frees it, so the test does not delete it.
  auto* form = NewComponent<TTestCompForm>(&model);
  TMap2in_3out m(mtGen2in2out, form, {"a", "b", "c"}, "", "m");
  // The cast gives the address of the interface part of the model, which is the pointer type the
  // map keeps.
  EXPECT_EQ(m.OwningModelForm, static_cast<IMapModelServices*>(&model));
}

// ---- scale factors and Reynolds correction ----------------------------------------------------

TEST(MapScaling, EffectiveFactorIsTheProductUnlessScalingIsOff) {
  TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "", "c");
  m.SF[3] = 2.0;
  m.SFdeter[3] = 0.98;
  m.SFvg[3] = 1.1;
  // The product is 2.156. The comparison allows a few units in the last place, since the order of
  // multiplication may change the rounding.
  EXPECT_DOUBLE_EQ(m.SFeff(3), 2.0 * 0.98 * 1.1);
  EXPECT_EQ(m.SFeff(4), 1.0);
  // Switches off parameter 3 as well, although its factors stay stored.
  m.NoScaling = true;
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(m.SFeff(i), 1.0) << i;
}

TEST(MapScaling, GraphTransformsPerKindAndTheirInverse) {
  TMap2in_1out plain(mtHX, nullptr, {"e"}, "", "hx");
  TInletMap inlet(mtInlet, nullptr, {"Ram Recovery Factor"}, "", "inlet");
  TCompressorMap comp(mtCompressor, nullptr, {"a", "b", "c"}, "", "c");
  TTurbineMap turb(mtTurbine, nullptr, {"a", "b", ""}, "", "t");
  // Slot 0 is unused; parameters 1 to 5 get 1.5, 2.0, 0.8, 1.1 and 3.0.
  for (TMap* m : std::initializer_list<TMap*>{&plain, &inlet, &comp, &turb})
    m->SFmg = {0, 1.5, 2.0, 0.8, 1.1, 3.0};

  // Most values are simply multiplied: 0.9 * 0.8 = 0.72. The inlet's parameter 3 scales the loss,
  // 1 - (1 - 0.9) * 0.8 = 0.92. Parameter 5 of compressor and turbine scales the part above 1: 1 +
  // (4 - 1) * 3 = 10 and 1 + (3 - 1) * 3 = 7, so a ratio of 1 stays 1.
  struct {
    TMap* m;
    int ipar;
    double v, scaled;
  } cases[] = {
      {&plain, 3, 0.9, 0.72}, {&plain, 5, 2.0, 6.0}, {&inlet, 3, 0.9, 0.92},
      {&inlet, 3, 1.0, 1.0}, // no loss stays no loss
      {&inlet, 1, 2.0, 3.0},  {&comp, 5, 4.0, 10.0}, {&comp, 5, 1.0, 1.0},
      {&turb, 5, 3.0, 7.0},   {&comp, 3, 10.0, 8.0}, {&turb, 2, 0.5, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m->ClassName() + " " + std::to_string(c.ipar));
    EXPECT_NEAR(c.m->FScale(c.ipar, c.v), c.scaled, 1e-12);
    EXPECT_NEAR(c.m->FUnScale(c.ipar, c.m->FScale(c.ipar, c.v)), c.v, 1e-12);
  }
}

TEST(MapScaling, ScaleFactorInfoNamesEachParameter) {
  TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "", "c");
  // Factors are written with five significant digits and no trailing zeros, so 1.234567 becomes
  // 1.2346 and 25.5 stays as it is.
  m.SFmg = {0, 1, 1.234567, 25.5, 0.98765, 2};
  EXPECT_EQ(m.SFinfoString(),
            " Scale factors: SFbeta=1 SFnc=1.2346 SFwc=25.5 SFeta=0.98765 SFpr=2");
}

TEST(MapScaling, ReynoldsFactorIsLinearInTheLogarithmOfTheIndex) {
  TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "", "c");
  // Both default factors are 1, so the result is exactly 1 inside and outside the range of the two
  // points.
  for (double rni : {1e-3, 0.1, 0.5, 1.0, 10.0})
    EXPECT_EQ(m.ReynoldsFactor(rni), 1.0) << rni;

  m.f_RNI[1] = 0.9;
  // The line runs from 0.9 at index 0.1 to 1.0 at index 1, a rise of 0.1 per decade. Index 0.3162
  // has a logarithm of about -0.5 and gives 0.95; 0.01 lies a decade below the lower point and
  // gives 0.8. Above the upper point the factor is held at 1.0. A tolerance of 0 demands the exact
  // value.
  struct {
    double rni, f, tol;
  } cases[] = {
      {0.3162, 0.95, 1e-4}, // half a decade
      {0.1, 0.9, 1e-15},    {1.0, 1.0, 1e-15},
      {2.0, 1.0, 1e-15},    {0.01, 0.8, 1e-12}, // the line extended below the first point
      {NAN, 1.0, 0},                            // an unknown index: the upper factor
      {0.0, 0.9, 0},                            // no logarithm: the lower factor, not -inf
      {-1.0, 0.9, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(m.ReynoldsFactor(c.rni), c.f, c.tol) << c.rni;

  // The logarithms no longer differ, so a slope would divide by zero; the upper factor is
  // returned, not the lower 0.9.
  m.RNI[1] = m.RNI[2] = 1.0; // coinciding points: no line
  EXPECT_EQ(m.ReynoldsFactor(0.5), 1.0);
}

// A false answer from ReynoldsFactorVaries is a promise that ReynoldsFactor returns f_RNI[2] bit
// for bit, whatever the index. A true answer promises nothing, so doubtful cases may be reported
// as varying.
TEST(MapScaling, AReynoldsFactorThatDoesNotVaryIsTheUpperOneForAnyIndex) {
  // Includes the inputs where a logarithm fails or is extreme: NaN, negatives, both zeros, the
  // smallest positive double and infinity, plus a value just above 1.
  const double indices[] = {NAN, -1,  -0.0, 0.0, 4.9e-324,    1e-300, 1e-3,  0.05,
                            0.1, 0.3, 0.5,  1.0, 1.0 + 1e-15, 10,     1e300, INFINITY};
  // The last rows have equal factors but still count as varying. Zero, NaN and infinite factors do
  // not guarantee identical bits after arithmetic, and neighbouring doubles near 1e10 can share a
  // logarithm, which leaves no span to divide by.
  struct {
    std::array<double, 3> rni, f;
    bool varies;
  } cases[] = {
      {{0, 0.1, 1.0}, {0, 1.0, 1.0}, false},  // no Reynolds line read
      {{0, 0.05, 0.5}, {0, 0.97, 1.0}, true}, // the samples' lines
      {{0, 0.05, 0.5}, {0, 0.98, 0.98}, false},
      {{0, 1.0, 1.0}, {0, 0.9, 1.0}, true}, // coinciding points, different factors
      {{0, 1.0, 1.0}, {0, 0.9, 0.9}, false},
      {{0, -1, 0.5}, {0, 0.9, 0.9}, false},  // no line: the nearest factor
      {{0, 0.1, 1.0}, {0, -0.0, 0.0}, true}, // zero factors differ in sign
      {{0, 0.1, 1.0}, {0, 0.0, 0.0}, true},
      {{0, 0.1, 1.0}, {0, NAN, NAN}, true},
      {{0, 0.1, 1.0}, {0, INFINITY, INFINITY}, true},
      {{0, 1e10, std::nextafter(1e10, 2e10)}, {0, 0.9, 0.9}, true}, // equal logarithms
  };
  TCompressorMap m(mtCompressor, nullptr, {"a", "b", "c"}, "", "c");
  for (const auto& c : cases) {
    m.RNI = c.rni;
    m.f_RNI = c.f;
    EXPECT_EQ(m.ReynoldsFactorVaries(), c.varies) << c.rni[1] << " " << c.f[1];
    // Only a false answer is put to the test below.
    if (m.ReynoldsFactorVaries()) continue;
    const double upper = m.f_RNI[2];
    for (double rni : indices) {
      const double f = m.ReynoldsFactor(rni);
      // Compares bytes because == would treat -0.0 and 0.0 as equal, and the promise covers the
      // sign bit too.
      EXPECT_EQ(std::memcmp(&f, &upper, sizeof f), 0) << rni << " " << f;
    }
  }
}

} // namespace
