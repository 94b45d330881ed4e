// Maps of the same unchanged map file share one parse: a map that holds no
// tables yet and reads a file another map read without a word takes that
// read's result (tables shared until written) and must come out as a parse
// of its own would leave it, bit for bit. A changed file, another kind of
// map or a read that said something is parsed again, and a write into a
// shared table is never seen by the other maps.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

using namespace maps_test;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCompKw{"Mass Flow", "Efficiency", "Pressure Ratio"};
const std::vector<std::string> kTurbKw{"Mass Flow", "Efficiency", ""};
const std::vector<std::string> kPropKw{"Advance Ratio", "Efficiency", "Power Coefficient"};

std::string ExampleMap(const std::string& name) {
  return std::string(ZOL_TEST_DATA_DIR) + "/../../examples/maps/" + name;
}

// The whole memory of every fixed-size table of m, beyond the grid too.
std::vector<std::pair<const void*, size_t>> TableBytes(TMap& m) {
  std::vector<std::pair<const void*, size_t>> t;
  auto add = [&](const auto& table) { t.emplace_back(&table.Read(), sizeof(table.Read())); };
  if (auto* d = dynamic_cast<TMap1in_1out*>(&m)) {
    add(d->InC1);
    add(d->OutC1);
  }
  if (auto* x = dynamic_cast<TMap2in_1out*>(&m)) {
    add(x->Xin);
    add(x->Yin);
    add(x->Ctable1);
  }
  if (auto* x = dynamic_cast<TMap2in_2out*>(&m)) add(x->Ctable2);
  if (auto* x = dynamic_cast<TMap2in_3out*>(&m)) add(x->Ctable3);
  if (auto* p = dynamic_cast<TPropellerMap*>(&m)) {
    add(p->Cp_static);
    add(p->CfCp_static);
  }
  if (auto* c = dynamic_cast<TCompressorMap*>(&m)) {
    add(c->Beta_stall);
    add(c->PR_stall);
    add(c->Wc_stall);
  }
  if (auto* t2 = dynamic_cast<TTurbineMap*>(&m)) {
    add(t2->PRmin_vals);
    add(t2->PRmax_vals);
  }
  return t;
}

// Lookups over the grid and beyond it, as bits.
std::vector<uint64_t> Lookups(TMap& m) {
  std::vector<uint64_t> v;
  auto put = [&](bool ok, double x) { v.push_back(ok ? std::bit_cast<uint64_t>(x) : 1); };
  if (auto* d = dynamic_cast<TMap1in_1out*>(&m)) {
    for (double f : {-0.1, 0.3, 0.77, 1.2}) {
      const double x = d->InC1[1] + f * (d->InC1[d->Nrows] - d->InC1[1]);
      double o = 0;
      put(d->Out1(x, "d", o), o);
      put(d->Outquad(x, "d", o), o);
    }
  }
  if (auto* x = dynamic_cast<TMap2in_3out*>(&m)) {
    for (double f : {-0.05, 0.31, 0.5, 0.93, 1.1}) {
      const double bx = x->Xin[1] + f * (x->Xin[x->Ncols] - x->Xin[1]);
      const double ny = x->Yin[1] + (1 - f) * (x->Yin[x->Nrows] - x->Yin[1]);
      double o1 = 0, o2 = 0, o3 = 0;
      put(x->Out3(bx, ny, "m", o1, o2, o3), o1);
      v.push_back(std::bit_cast<uint64_t>(o2));
      v.push_back(std::bit_cast<uint64_t>(o3));
    }
  }
  if (auto* c = dynamic_cast<TCompressorMap*>(&m))
    v.push_back(std::bit_cast<uint64_t>(c->SurgeMargin(c->Ctable1[2][2], c->Ctable3[2][2])));
  return v;
}

// Everything a read sets, besides the tables.
void ExpectSameRead(TMap& a, TMap& b) {
  EXPECT_EQ(a.MapLoaded, b.MapLoaded);
  EXPECT_EQ(a.MapCodeStr, b.MapCodeStr);
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.ErrorStr, b.ErrorStr);
  EXPECT_EQ(a.Sline, b.Sline);
  EXPECT_EQ(std::bit_cast<uint64_t>(a.TableKey), std::bit_cast<uint64_t>(b.TableKey));
  EXPECT_EQ(a.RNI, b.RNI);
  EXPECT_EQ(a.f_RNI, b.f_RNI);
  EXPECT_EQ(a.Nrows, b.Nrows);
  EXPECT_EQ(a.WarnOnReadingInconsistentData, b.WarnOnReadingInconsistentData);
  EXPECT_EQ(a.F.Open, b.F.Open);
  EXPECT_EQ(a.F.Text, b.F.Text);
  if (auto* x = dynamic_cast<TMap2in_1out*>(&a)) {
    EXPECT_EQ(x->Ncols, dynamic_cast<TMap2in_1out&>(b).Ncols);
  }
  const auto ta = TableBytes(a), tb = TableBytes(b);
  ASSERT_EQ(ta.size(), tb.size());
  for (size_t i = 0; i < ta.size(); ++i)
    EXPECT_EQ(std::memcmp(ta[i].first, tb[i].first, ta[i].second), 0) << "table " << i;
  EXPECT_EQ(Lookups(a), Lookups(b));
}

struct MapParseShareTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  zol::test::TempDir dir;
  void SetUp() override { ClearMapFileCache(); }
  void TearDown() override { ClearMapFileCache(); }
  // A copy of a map file in the test folder, its time stamp an hour old.
  std::string OldCopy(const std::string& from, const std::string& name) {
    WriteFileBytes(dir.File(name), ReadFileBytes(from));
    fs::last_write_time(dir.File(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    return dir.File(name);
  }
};

// How many parses a read as the frame does it at a calculation start takes.
size_t ParsesOf(TMap& m, const std::string& file, const std::string& CompIDstr) {
  const size_t before = MapTextParseCount();
  m.SetPathName(file, "", false);
  EXPECT_TRUE(m.ReadFromTextFileIfChanged(CompIDstr)) << file;
  return MapTextParseCount() - before;
}

struct ShareCase {
  const char* name;
  std::string file;
  std::function<std::unique_ptr<TMap>()> make;
};

std::vector<ShareCase> ShareCases() {
  return {
      {"compressor", ExampleMap("turbojet_compressor.map"),
       [] { return std::make_unique<TCompressorMap>(mtCompressor, nullptr, kCompKw, "", "C"); }},
      {"turbine", ExampleMap("turbofan_hpt.map"),
       [] { return std::make_unique<TTurbineMap>(mtTurbine, nullptr, kTurbKw, "", "T"); }},
      {"propeller", zol::test::DataFile("maps/small_propeller.map"),
       [] { return std::make_unique<TPropellerMap>(mtPropeller, nullptr, kPropKw, "", "P"); }},
      {"table", ExampleMap("turbojet_combustor_dp.map"),
       [] {
         return std::make_unique<TMap1in_1out>(mtXY, nullptr,
                                               std::vector<std::string>{"Wc - dPrel"}, "", "D");
       }},
  };
}

TEST_F(MapParseShareTest, ASecondMapOfAnUnchangedFileIsTheSameWithoutAParse) {
  for (const ShareCase& c : ShareCases()) {
    SCOPED_TRACE(c.name);
    const std::string file = OldCopy(c.file, std::string(c.name) + ".map");
    // What a parse of its own leaves in a new map.
    auto fresh = c.make();
    fresh->SetPathName(file, "", false);
    ASSERT_TRUE(fresh->ReadFromTextFile("Nr. 7 Component: B"));

    auto a = c.make();
    EXPECT_EQ(ParsesOf(*a, file, "Nr. 2 Component: A"), 1u);
    auto b = c.make();
    EXPECT_EQ(ParsesOf(*b, file, "Nr. 7 Component: B"), 0u);
    ExpectSameRead(*fresh, *b);
    EXPECT_EQ(b->IDstring, "Map Text File \"" + file + "\" in Nr. 7 Component: B");
    EXPECT_EQ(a->IDstring, "Map Text File \"" + file + "\" in Nr. 2 Component: A");
    ExpectSameRead(*fresh, *a);
    // Calculating again reads nothing and changes nothing.
    EXPECT_EQ(ParsesOf(*b, file, "Nr. 7 Component: B"), 0u);
    ExpectSameRead(*fresh, *b);
  }

  // Another kind of map, or other keywords, on the same file parse it.
  const std::string file = dir.File("compressor.map");
  TMap2in_1out eff(mtGen2in1out, nullptr, {"Efficiency"}, "", "E");
  EXPECT_EQ(ParsesOf(eff, file, "E"), 1u);
  TCompressorMap comp(mtCompressor, nullptr, kCompKw, "", "C");
  EXPECT_EQ(ParsesOf(comp, file, "C"), 0u);
  EXPECT_EQ(eff.Ctable1, comp.Ctable2);
  TMap2in_1out flow(mtGen2in1out, nullptr, {"Mass Flow"}, "", "F");
  EXPECT_EQ(ParsesOf(flow, file, "F"), 1u);
  EXPECT_EQ(flow.Ctable1, comp.Ctable1);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapParseShareTest, AChangedOrForgottenFileIsParsedAgain) {
  std::string text = ReadFileBytes(zol::test::DataFile("maps/small_compressor.map"));
  const std::string file = dir.File("c.map");
  WriteFileBytes(file, text);
  const auto stamp = fs::last_write_time(file);
  auto make = [] {
    return std::make_unique<TCompressorMap>(mtCompressor, nullptr, kCompKw, "", "C");
  };
  auto a = make();
  EXPECT_EQ(ParsesOf(*a, file, "A"), 1u);
  EXPECT_EQ(a->Ctable1[1][1], 16.0);

  // The same size and time stamp, other bytes.
  text.replace(text.find("16.00000"), 8, "16.50000");
  WriteFileBytes(file, text);
  fs::last_write_time(file, stamp);
  ASSERT_EQ(fs::file_size(file), text.size());
  auto b = make();
  EXPECT_EQ(ParsesOf(*b, file, "B"), 1u);
  EXPECT_EQ(b->Ctable1[1][1], 16.5);
  EXPECT_EQ(a->Ctable1[1][1], 16.0) << "the first map keeps what it read";
  auto c = make();
  EXPECT_EQ(ParsesOf(*c, file, "C"), 0u) << "the latest read of these bytes serves";
  EXPECT_EQ(c->Ctable1[1][1], 16.5);

  // Another time stamp, then the caches forgotten.
  fs::last_write_time(file, stamp - std::chrono::hours(3));
  auto d = make();
  EXPECT_EQ(ParsesOf(*d, file, "D"), 1u);
  auto e = make();
  EXPECT_EQ(ParsesOf(*e, file, "E"), 0u);
  ClearMapFileCache();
  auto f = make();
  EXPECT_EQ(ParsesOf(*f, file, "F"), 1u);
  ExpectSameRead(*d, *f);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapParseShareTest, OnlyTheLatestFewDozenReadsAreKept) {
  const std::string source = zol::test::DataFile("maps/small_table.map");
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i)
    files.push_back(OldCopy(source, "t" + std::to_string(i) + ".map"));
  auto make = [] {
    return std::make_unique<TMap1in_1out>(mtXY, nullptr, std::vector<std::string>{"Wc - dPrel"}, "",
                                          "D");
  };
  for (const std::string& f : files)
    EXPECT_EQ(ParsesOf(*make(), f, "A"), 1u);
  EXPECT_EQ(ParsesOf(*make(), files.back(), "B"), 0u);
  EXPECT_EQ(ParsesOf(*make(), files.front(), "B"), 1u) << "the oldest read was forgotten";
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapParseShareTest, WritingASharedTableLeavesTheOtherMapsAlone) {
  const std::string file = OldCopy(ExampleMap("turbojet_compressor.map"), "c.map");
  auto make = [] {
    return std::make_unique<TCompressorMap>(mtCompressor, nullptr, kCompKw, "", "C");
  };
  auto fresh = make();
  fresh->SetPathName(file, "", false);
  ASSERT_TRUE(fresh->ReadFromTextFile("B"));
  auto a = make();
  auto b = make();
  ASSERT_EQ(ParsesOf(*a, file, "A"), 1u);
  ASSERT_EQ(ParsesOf(*b, file, "B"), 0u);
  ASSERT_TRUE(b->Ctable1.Shared());

  // One cell written: the rest of the table is what was shared.
  a->Ctable1.Writable()[2][3] = 99;
  a->Beta_stall.Writable()[1] = -1;
  EXPECT_TRUE(a->Ctable1.Owned());
  EXPECT_EQ(a->Ctable1[2][3], 99);
  EXPECT_EQ(b->Ctable1[2][3], fresh->Ctable1[2][3]);
  TCrossTable expected = fresh->Ctable1;
  expected[2][3] = 99;
  EXPECT_TRUE(a->Ctable1.Read() == expected);
  ExpectSameRead(*fresh, *b);

  // An embedded copy of another map read into it (as an edit or an
  // embedded map does).
  TCompressorMap small(mtCompressor, nullptr, kCompKw, "", "S");
  small.SetPathName(zol::test::DataFile("maps/small_compressor.map"), "", false);
  ASSERT_TRUE(small.ReadFromTextFile("S"));
  TXmlDocument doc;
  ASSERT_TRUE(small.WriteToXML(doc.New("TMap")));
  ASSERT_TRUE(a->ReadFromXML(doc.Root()));
  EXPECT_EQ(a->Nrows, 3);
  EXPECT_EQ(a->Ctable3[1][3], 9.0);
  ExpectSameRead(*fresh, *b);

  // Another text file read into it, the tables whole.
  auto c = make();
  ASSERT_EQ(ParsesOf(*c, file, "C"), 0u);
  c->Ctable2 = TCrossTable{};
  c->SetPathName(zol::test::DataFile("maps/small_compressor.map"), "", false);
  ASSERT_TRUE(c->ReadFromTextFile("C"));
  EXPECT_EQ(c->Ctable1[1][1], 16.0);
  ExpectSameRead(*fresh, *b);

  // A later map still takes the file's tables.
  auto d = make();
  EXPECT_EQ(ParsesOf(*d, file, "B"), 0u);
  ExpectSameRead(*fresh, *d);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapParseShareTest, AReadThatWarnedIsParsedAndWarnsAgain) {
  // The pressure-ratio table has another second beta than the others.
  std::string text = ReadFileBytes(zol::test::DataFile("maps/small_compressor.map"));
  const size_t pr = text.find("Pressure Ratio");
  text.replace(text.find("0.50000", pr), 7, "0.60000");
  WriteFileBytes(dir.File("grid.map"), text);
  const std::string file = OldCopy(dir.File("grid.map"), "old.map");

  TTestModel model;
  auto* form = NewComponent<TTestCompForm>(&model);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    zol::ClearDialogLog();
    TCompressorMap m(mtCompressor, form, kCompKw, "", "C");
    m.OwningModelForm = &model;
    EXPECT_EQ(ParsesOf(m, file, "Nr. 2 Component: C1"), 1u);
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
    EXPECT_EQ(m.Xin[2], 0.5);
  }
  // Without the option the read is silent and serves the next map.
  model.WarnInconsistent = false;
  zol::ClearDialogLog();
  TCompressorMap a(mtCompressor, form, kCompKw, "", "C");
  a.OwningModelForm = &model;
  EXPECT_EQ(ParsesOf(a, file, "Nr. 2 Component: C1"), 1u);
  EXPECT_EQ(a.Xin[2], 0.6);
  TCompressorMap b(mtCompressor, form, kCompKw, "", "C");
  b.OwningModelForm = &model;
  EXPECT_EQ(ParsesOf(b, file, "Nr. 2 Component: C1"), 0u);
  ExpectSameRead(a, b);
  EXPECT_TRUE(dialogs.Log().empty());
  // The option on again: a parse of its own, with its warning.
  model.WarnInconsistent = true;
  TCompressorMap c(mtCompressor, form, kCompKw, "", "C");
  c.OwningModelForm = &model;
  EXPECT_EQ(ParsesOf(c, file, "Nr. 2 Component: C1"), 1u);
  EXPECT_EQ(dialogs.Log().size(), 1u);
}

} // namespace
