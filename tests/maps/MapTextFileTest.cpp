// The map text file: the sample maps and the small fixtures load to their
// exact tables, maps written by the system read back the same (also under a
// comma locale), the block layout rules (five a line, size keys, skipped
// text), and every failure with its text and help context.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

using namespace maps_test;

namespace {

const std::vector<std::string> kCompKw{"Mass Flow", "Efficiency", "Pressure Ratio"};
const std::vector<std::string> kTurbKw{"Mass Flow", "Efficiency", ""};
const std::vector<std::string> kPropKw{"Advance Ratio", "Efficiency", "Power Coefficient"};

std::string ExampleMap(const std::string& name) {
  return std::string(ZOL_TEST_DATA_DIR) + "/../../examples/maps/" + name;
}

// The owner passed on is nullptr, so a map made here has no component form behind it. A test that
// needs the project option on inconsistent data builds its map by hand with a form and a model.
template <typename T> std::unique_ptr<T> Make(const std::vector<std::string>& kw, TMaptype t) {
  return std::make_unique<T>(t, nullptr, kw, "", "Test Map");
}

// Reads file into map m as the frame does: the name relative to the model
// folder when it lies there.
bool Load(TMap& m, const std::string& file, const std::string& modelPath = "") {
  // The name has to be set before the read, which refuses to start without one. The component text
  // passed to the read comes back inside the messages, so Fill and the expected texts below repeat
  // it word for word.
  m.SetPathName(file, modelPath, false);
  return m.ReadFromTextFile("Nr. 2 Component: C1");
}

// GoogleTest builds a new fixture object for each test, so a test works with a folder and dialog
// scope of its own. An empty dialog log at the end of a test shows that its loads succeeded
// without a message.
struct MapTextFileTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  zol::test::TempDir dir;
  // Returns the full path, so that the call can stand directly as the file argument of Load.
  std::string Write(const std::string& name, const std::string& text) {
    WriteFileBytes(dir.File(name), text);
    return dir.File(name);
  }
  // Gives the bytes of the fixture unchanged, line ends included, for a test to alter one spot.
  // Search texts that span lines must therefore contain \r\n.
  std::string Fixture(const std::string& name) {
    return ReadFileBytes(zol::test::DataFile("maps/" + name));
  }
};

TEST_F(MapTextFileTest, SmallCompressorLoadsToItsTables) {
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  ASSERT_TRUE(Load(*m, zol::test::DataFile("maps/small_compressor.map")));
  EXPECT_TRUE(m->MapLoaded);
  EXPECT_EQ(m->Description, "Small compressor map");
  // The code is the first three characters of the file, the blank after 99 included.
  EXPECT_EQ(m->MapCodeStr, "99 ");
  EXPECT_EQ(m->RNI[1], 0.05);
  EXPECT_EQ(m->f_RNI[1], 0.96);
  EXPECT_EQ(m->RNI[2], 0.5);
  EXPECT_EQ(m->f_RNI[2], 1.0);
  EXPECT_EQ(m->Nrows, 3);
  EXPECT_EQ(m->Ncols, 3);
  // The size key holds both counts, each one too high: 4 before the point is 3 rows, and 004 after
  // it is 3 columns.
  EXPECT_EQ(m->TableKey, 4.004);
  EXPECT_EQ(m->Xin[2], 0.5);
  EXPECT_EQ(m->Yin[3], 1.0);
  // Tables are indexed [row][column] from 1, with Yin giving the row argument (speed) and Xin the
  // column argument (beta). Index 0 holds no map data.
  EXPECT_EQ(m->Ctable1[2][3], 16.2); // row 0.9, beta 1
  EXPECT_EQ(m->Ctable2[3][2], 0.83);
  EXPECT_EQ(m->Ctable3[1][3], 9.0);
  EXPECT_EQ(m->Wc_stall[2], 16.65);
  EXPECT_EQ(m->PR_stall[3], 15.25);
  // 0.75 is midway between the grid betas 0.5 and 1. The tolerance leaves room for rounding, while
  // the values above must match the file exactly.
  for (int r = 1; r <= 3; ++r)
    EXPECT_NEAR(m->Beta_stall[r], 0.75, 1e-12) << r;
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, SmallTurbinePropellerAndTableLoad) {
  auto t = Make<TTurbineMap>(kTurbKw, mtTurbine);
  ASSERT_TRUE(Load(*t, zol::test::DataFile("maps/small_turbine.map")));
  EXPECT_EQ(t->Nrows, 2);
  EXPECT_EQ(t->Ncols, 3);
  EXPECT_EQ(t->Yin[1], 0.8);
  EXPECT_EQ(t->PRmin_vals[2], 1.5);
  EXPECT_EQ(t->PRmax_vals[1], 6.2);
  // On the second speed line the pressure lines run from 1.5 to 7.0, so halfway between them lies
  // 1.5 + 0.5 * (7.0 - 1.5) = 4.25.
  EXPECT_DOUBLE_EQ(t->Ctable3[2][2], 4.25) << "built from the pressure lines";
  EXPECT_EQ(t->Ctable2[2][2], 0.86);

  auto p = Make<TPropellerMap>(kPropKw, mtPropeller);
  ASSERT_TRUE(Load(*p, zol::test::DataFile("maps/small_propeller.map")));
  EXPECT_EQ(p->Nrows, 2);
  EXPECT_EQ(p->Yin[2], 40.0);
  EXPECT_EQ(p->Ctable1[2][1], 4.0);
  EXPECT_EQ(p->Ctable3[1][3], 0.06);
  // The static performance lines have one entry for each row of the grid, so index 2 belongs to
  // the row with argument 40.
  EXPECT_EQ(p->Cp_static[2], 0.08);
  EXPECT_EQ(p->CfCp_static[1], 1.9);

  auto d = Make<TMap1in_1out>({"Wc - dPrel"}, mtXY);
  ASSERT_TRUE(Load(*d, zol::test::DataFile("maps/small_table.map")));
  EXPECT_EQ(d->Nrows, 4) << "a comment after the keyword is skipped; the empty line ends it";
  EXPECT_EQ(d->InC1[4], 1.5);
  EXPECT_EQ(d->OutC1[4], 2.25);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, SampleEngineMapsLoadAndMeetTheirDesignPoint) {
  auto c = Make<TCompressorMap>(kCompKw, mtCompressor);
  ASSERT_TRUE(Load(*c, ExampleMap("turbojet_compressor.map")));
  EXPECT_EQ(c->Nrows, 11);
  EXPECT_EQ(c->Ncols, 11);
  EXPECT_EQ(c->Ctable1[1][1], 7.76805);
  // Set after the load and before the lookup, because the design point values below are those of
  // quadratic interpolation.
  c->InterpolationType = itQuadratic;
  double wc, eta, pr;
  // The arguments are beta, then speed, and the outputs follow the table order: flow, efficiency,
  // pressure ratio. SurgeMargin further down needs the flow and pressure ratio found here, so it
  // must come before the turbine lookup overwrites them.
  ASSERT_TRUE(c->Out3(0.5, 1.0, "c", wc, eta, pr));
  EXPECT_NEAR(pr, 13.5, 0.05);
  EXPECT_NEAR(eta, 0.83, 0.005);
  EXPECT_NEAR(wc, 20.07, 0.01);
  for (int r = 1; r <= c->Nrows; ++r)
    EXPECT_NEAR(c->Beta_stall[r], 0.95, 0.01) << r;
  EXPECT_GT(c->SurgeMargin(wc, pr), 15);

  auto t = Make<TTurbineMap>(kTurbKw, mtTurbine);
  ASSERT_TRUE(Load(*t, ExampleMap("turbojet_turbine.map")));
  EXPECT_EQ(t->Nrows, 7);
  ASSERT_TRUE(t->Out3(0.5, 1.0, "t", wc, eta, pr));
  EXPECT_NEAR(eta, 0.86, 0.005);
  EXPECT_NEAR(pr, 4.25, 1e-12);

  auto d = Make<TMap1in_1out>({"Wc - dPrel"}, mtXY);
  ASSERT_TRUE(Load(*d, ExampleMap("turbojet_combustor_dp.map")));
  EXPECT_EQ(d->Nrows, 15);
  // wc merely serves as the output variable here. It receives the value of the curve at 1.0, which
  // is 1 as well.
  ASSERT_TRUE(d->Out1(1.0, "d", wc));
  EXPECT_DOUBLE_EQ(wc, 1.0);
  EXPECT_TRUE(dialogs.Log().empty());
}

// A map read, written and read again holds the same tables; a second write
// gives the same text.
template <typename T>
void ExpectRoundTrip(MapTextFileTest& t, const std::string& file,
                     const std::vector<std::string>& kw, TMaptype kind,
                     const std::function<void(T&, T&)>& same) {
  // An ASSERT that fails in this helper leaves the helper alone, and the calling test goes on with
  // its next shape. Nrows and the Reynolds data are compared here since every shape has them; the
  // tables that differ by shape are left to the callback.
  auto a = Make<T>(kw, kind);
  ASSERT_TRUE(Load(*a, file));
  const std::string out = t.dir.File("out_" + ExtractFileName(file));
  ASSERT_TRUE(a->WriteToTextFile("C1", out));
  auto b = Make<T>(kw, kind);
  // On failure the written text is printed, since the folder it lies in belongs to the test.
  ASSERT_TRUE(Load(*b, out)) << ReadFileBytes(out);
  EXPECT_EQ(b->Description, a->Description);
  EXPECT_EQ(b->RNI, a->RNI);
  EXPECT_EQ(b->f_RNI, a->f_RNI);
  EXPECT_EQ(b->Nrows, a->Nrows);
  same(*a, *b);
  const std::string again = t.dir.File("again.map");
  ASSERT_TRUE(b->WriteToTextFile("C1", again));
  // Comparing the two texts also catches what the table checks do not look at, such as a number
  // that is printed differently once it has been read back.
  EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(out));
}

// Compares the first table along with the grid, as the cross-table shapes have all of these in
// common. The number of rows is already compared by ExpectRoundTrip.
void SameGrid(TMap2in_1out& a, TMap2in_1out& b) {
  EXPECT_EQ(b.Ncols, a.Ncols);
  EXPECT_EQ(b.Xin, a.Xin);
  EXPECT_EQ(b.Yin, a.Yin);
  EXPECT_EQ(b.Ctable1, a.Ctable1);
}

TEST_F(MapTextFileTest, TextToMapToTextForEveryShape) {
  ExpectRoundTrip<TCompressorMap>(*this, ExampleMap("turbojet_compressor.map"), kCompKw,
                                  mtCompressor, [](TCompressorMap& a, TCompressorMap& b) {
                                    SameGrid(a, b);
                                    EXPECT_EQ(b.Ctable2, a.Ctable2);
                                    EXPECT_EQ(b.Ctable3, a.Ctable3);
                                    EXPECT_EQ(b.Wc_stall, a.Wc_stall);
                                    EXPECT_EQ(b.PR_stall, a.PR_stall);
                                  });
  // Ctable3 is left out because a turbine map builds it from the two pressure lines, and those are
  // compared instead.
  ExpectRoundTrip<TTurbineMap>(*this, ExampleMap("turbojet_turbine.map"), kTurbKw, mtTurbine,
                               [](TTurbineMap& a, TTurbineMap& b) {
                                 SameGrid(a, b);
                                 EXPECT_EQ(b.Ctable2, a.Ctable2);
                                 EXPECT_EQ(b.PRmin_vals, a.PRmin_vals);
                                 EXPECT_EQ(b.PRmax_vals, a.PRmax_vals);
                               });
  ExpectRoundTrip<TPropellerMap>(*this, zol::test::DataFile("maps/small_propeller.map"), kPropKw,
                                 mtPropeller, [](TPropellerMap& a, TPropellerMap& b) {
                                   SameGrid(a, b);
                                   EXPECT_EQ(b.Ctable3, a.Ctable3);
                                   EXPECT_EQ(b.Cp_static, a.Cp_static);
                                   EXPECT_EQ(b.CfCp_static, a.CfCp_static);
                                 });
  ExpectRoundTrip<TMap1in_1out>(*this, ExampleMap("turbojet_combustor_dp.map"), {"Wc - dPrel"},
                                mtXY, [](TMap1in_1out& a, TMap1in_1out& b) {
                                  EXPECT_EQ(b.InC1, a.InC1);
                                  // The y values may differ in their last bits: for a value of 1
                                  // the limit is 1e-14, some 45 steps of a double at that size. A
                                  // y of 0 has a limit of 0 and must come back exactly. The loop
                                  // stops at Nrows, so what lies beyond the table is not looked
                                  // at.
                                  for (int i = 1; i <= a.Nrows; ++i)
                                    EXPECT_NEAR(b.OutC1[i], a.OutC1[i],
                                                1e-14 * std::abs(a.OutC1[i]));
                                });
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, TheWriterLaysOutBlocksFiveALine) {
  auto m = Make<TMap2in_1out>({"Schedule"}, mtGen2in1out);
  // Six columns and one row: together with the key or the row argument that makes seven numbers,
  // enough to push two of them onto a second line.
  FillGrid(*m, {-1, 0, 1, 2, 3, 4}, {10});
  // At x = 0 the function gives a negative zero, which the writer must print as 0.00000 without a
  // sign. At x = -1 it gives 1000.5 and at x = 4 it gives -4002.
  FillTable(*m, m->Ctable1, [](double x, double) { return -x * 1000.5; });
  m->Description = "  Layout  ";
  // Element 0 is unused, as in the tables. The 15 digits of element 1 would be lost if the
  // Reynolds line were written with the five decimals of the table blocks.
  m->RNI = {0, 0.123456789012345, 1};
  const std::string f = dir.File("layout.map");
  ASSERT_TRUE(m->WriteToTextFile("C1", f));
  // The key 2.00700 stands for 1 row and 6 columns. It takes the first of the five places on its
  // line, so four x values follow it and two go to the next line; the row argument 10 does the
  // same in its row. Each number is set in a field of 12 characters with five decimals. The title
  // has lost its outer blanks, lines end in \r\n and an empty line closes the block.
  EXPECT_EQ(ReadFileBytes(f), "99 Layout\r\n"
                              "Reynolds: RNI=0.123456789012345 f=1 RNI=1 f=1\r\n"
                              "Schedule\r\n"
                              "     2.00700    -1.00000     0.00000     1.00000     2.00000\r\n"
                              "     3.00000     4.00000\r\n"
                              "    10.00000  1000.50000     0.00000 -1000.50000 -2001.00000\r\n"
                              " -3001.50000 -4002.00000\r\n"
                              "\r\n");
  auto b = Make<TMap2in_1out>({"Schedule"}, mtGen2in1out);
  ASSERT_TRUE(Load(*b, f));
  EXPECT_EQ(b->RNI[1], 0.123456789012345) << "the Reynolds line keeps every digit";
  EXPECT_EQ(b->Ctable1[1][6], -4002.0);
}

// FormatSettings is global to the process, so the steps below gather their results in bools rather
// than assert. A failing ASSERT would return at once and leave the comma in force for the tests
// that follow.
TEST_F(MapTextFileTest, ReadAndWrittenTheSameUnderACommaLocale) {
  const TFormatSettings keep = FormatSettings;
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  auto a = Make<TCompressorMap>(kCompKw, mtCompressor);
  const bool loaded = Load(*a, zol::test::DataFile("maps/small_compressor.map"));
  const std::string f = dir.File("comma.map");
  const bool written = loaded && a->WriteToTextFile("C1", f);
  auto b = Make<TCompressorMap>(kCompKw, mtCompressor);
  const bool reread = written && Load(*b, f);
  // From here on a failing check may leave the test, as the settings are restored.
  FormatSettings = keep;
  ASSERT_TRUE(reread);
  // The fixture has no comma of its own in its title, so a comma in the written file could only
  // come from the locale.
  EXPECT_EQ(ReadFileBytes(f).find(','), std::string::npos);
  EXPECT_EQ(b->Ctable3, a->Ctable3);
  EXPECT_EQ(b->f_RNI, a->f_RNI);
}

TEST_F(MapTextFileTest, BlockLayoutRules) {
  auto m = Make<TMap2in_1out>({"T"}, mtGen2in1out);
  // Size keys: 11.006 is 10 rows of 5 columns; 2.041 one row of 40.
  std::string text = "99 keys\nReynolds: RNI=0.1 f=1 RNI=1 f=1\nT\n11.006 1 2 3 4\n5\n";
  for (int r = 1; r <= 10; ++r)
    text += std::to_string(r) + " 1 2 3 4\n5\n";
  // Each row here is its argument and four values on one line, with the fifth value on a line of
  // its own. The checks on row 10 would fail if the reader lost step at any of these breaks.
  ASSERT_TRUE(Load(*m, Write("a.map", text)));
  EXPECT_EQ(m->Nrows, 10);
  EXPECT_EQ(m->Ncols, 5);
  EXPECT_EQ(m->Yin[10], 10);
  EXPECT_EQ(m->Ctable1[10][5], 5);

  // The break after each c with (c + 1) % 5 == 0 keeps five numbers on a line: the key with 1 to
  // 4, then 5 to 9, and so on until 40 stands alone. In the row below, the argument 7 takes the
  // place of the key. 40 columns is also the widest table accepted; 41 are refused in the failure
  // cases.
  text = "99 wide\nReynolds: RNI=0.1 f=1 RNI=1 f=1\nT\n2.041";
  for (int c = 1; c <= 40; ++c)
    text += " " + std::to_string(c) + ((c + 1) % 5 == 0 ? "\n" : "");
  text += "\n7";
  for (int c = 1; c <= 40; ++c)
    text += " " + std::to_string(c * 2) + ((c + 1) % 5 == 0 ? "\n" : "");
  text += "\n";
  ASSERT_TRUE(Load(*m, Write("b.map", text)));
  EXPECT_EQ(m->Nrows, 1);
  EXPECT_EQ(m->Ncols, 40);
  EXPECT_EQ(m->Xin[40], 40);
  EXPECT_EQ(m->Ctable1[1][40], 80);

  // A sixth number on a line is lost; a line of four shifts what follows.
  ASSERT_TRUE(Load(*m, Write("c.map", "99 six\nReynolds: RNI=0.1 f=1 RNI=1 f=1\nT\n"
                                      "2.006 1 2 3 4 99\n5\n"
                                      "0 10 20 30 40\n50\n")));
  EXPECT_EQ(m->Xin[5], 5);
  // The first line gives only 2.006 1 2 3, so the reader fetches its fifth number, 4, from the
  // next line. It then moves on to the line after that, which makes 6 the fifth column.
  ASSERT_TRUE(Load(*m, Write("d.map", "99 four\nReynolds: RNI=0.1 f=1 RNI=1 f=1\nT\n"
                                      "2.006 1 2 3\n4 5\n6\n"
                                      "0 10 20 30 40\n50\n")));
  EXPECT_EQ(m->Xin[4], 4);
  EXPECT_EQ(m->Xin[5], 6) << "the 5 after the block's fifth number is skipped";
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, AOneDimensionalTableEndsAtALineThatIsNoPair) {
  auto m = Make<TMap1in_1out>({"Wc - dPrel"}, mtXY);
  const std::string head = "99 t\nReynolds: RNI=0.1 f=1 RNI=1 f=1\nWc - dPrel\n";
  // Each body is put behind the same head and ends up directly under the keyword. The points after
  // the line that ends a table must not count: with 0 0, 1 1, 2, 3 9 the result is 2 points, not
  // 3.
  struct {
    const char* body;
    int points;
  } cases[] = {
      {"\n\n0 0\n1 1 comment\n2 4\n", 3}, // empty lines before the first point
      {"0 0\n1 1\n2\n3 9\n", 2},          // a single number is no point
      {"0 0\n1 1\n   \n3 9\n", 2},        // a blank line ends the table
      {"0 0\n1 1\n2 x\n3 9\n", 2},        {"0 0\n1 1\n2 4", 3}, // the last line without line end
  };
  // One map object takes every body in turn, so a count must replace the one before it. Going from
  // 3 points to 2 would show a count left over from an earlier read.
  for (const auto& c : cases) {
    ASSERT_TRUE(Load(*m, Write("t.map", head + c.body))) << c.body;
    EXPECT_EQ(m->Nrows, c.points) << c.body;
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, ACompressorWithOneBetaColumnNeedsNoSurgeLine) {
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  // The key 3.002 means 2 rows and 1 column. The same block serves under all three keywords, and
  // the file ends after the third table without a surge line block, which a compressor map with
  // more columns has.
  std::string text = "99 one column\r\nReynolds: RNI=0.1 f=1 RNI=1 f=1\r\n";
  for (const char* kw : {"Mass Flow", "Efficiency", "Pressure Ratio"})
    text += std::string(kw) + "\r\n3.002 0.5\r\n0.9 18\r\n1.0 20\r\n\r\n";
  ASSERT_TRUE(Load(*m, Write("one.map", text)));
  EXPECT_EQ(m->Ncols, 1);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapTextFileTest, ReynoldsLineForms) {
  auto m = Make<TMap1in_1out>({"Wc - dPrel"}, mtXY);
  const std::string table = "Wc - dPrel\n0 0\n1 1\n";
  // The line carries two pairs, and they fill RNI[1], f_RNI[1], RNI[2] and f_RNI[2] in that order.
  // The comma is taken as a decimal separator here, while a table number such as 1,5 is refused.
  ASSERT_TRUE(Load(*m, Write("r.map", "99 r\nReynolds: RNI=0,2 f=0,95 RNI=2 f=1\n" + table)));
  EXPECT_EQ(m->RNI[1], 0.2) << "a comma as decimal separator";
  EXPECT_EQ(m->f_RNI[1], 0.95);
  ASSERT_TRUE(
      Load(*m, Write("r2.map", "99 r\ncomment\n\nReynolds: RNI=0.3 f=0.9 RNI=3 f=1\n" + table)))
      << "lines before the Reynolds line are skipped";
  EXPECT_EQ(m->RNI[2], 3.0);
}

// ---- failures ------------------------------------------------------------------------------

struct FailCase {
  const char* what;
  std::function<TMap*()> make;
  std::string text;    // the file, or "" for none
  std::string message; // {F} = the file name, {ID} = the map's identification
  // 0 stands for a message without a help context, and the test then expects no Help button
  // either.
  int help;
  // The cases below leave this out and so expect an error box.
  TMsgDlgType type = mtError;
};

// The identification contains the file name, so it is built from the same path as the load. Each
// loop runs until its placeholder is gone, which means a path that itself contained {ID} or {F}
// would keep it running forever.
std::string Fill(std::string s, const std::string& file) {
  const std::string id = "Map Text File \"" + file + "\" in Nr. 2 Component: C1";
  for (size_t p; (p = s.find("{ID}")) != std::string::npos;)
    s.replace(p, 4, id);
  for (size_t p; (p = s.find("{F}")) != std::string::npos;)
    s.replace(p, 3, file);
  return s;
}

TEST_F(MapTextFileTest, EveryFailureHasItsMessageAndHelpContext) {
  const std::string comp = Fixture("small_compressor.map");
  const std::string table = Fixture("small_table.map");
  // The factories hand out raw pointers, because TMap is built as four different classes. The loop
  // below puts each one into a unique_ptr at once.
  auto C = [] { return new TCompressorMap(mtCompressor, nullptr, kCompKw, "", "C"); };
  auto P = [] { return new TPropellerMap(mtPropeller, nullptr, kPropKw, "", "P"); };
  auto D = [] { return new TMap1in_1out(mtXY, nullptr, {"Wc - dPrel"}, "", "D"); };
  auto T = [] { return new TTurbineMap(mtTurbine, nullptr, kTurbKw, "", "T"); };
  // Replaces the first occurrence and no other, so a size key such as 4.00400 is changed in the
  // first table. A text that is not found fails the test; otherwise the case would load an
  // unaltered fixture and blame the reader.
  auto R = [](std::string s, const std::string& from, const std::string& to) {
    const size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return p == std::string::npos ? s : s.replace(p, from.size(), to);
  };
  // The turbine case cuts both pressure blocks alike, from two points (2.003) to one (2.002), so
  // that they agree with each other and differ only from the two speed lines. The message then
  // names the minimum line.
  const std::string turb = Fixture("small_turbine.map");
  // The loop gives the points 0 to 150, which are 151 and so one more than a table may hold.
  std::string longTable = "99 long\r\nReynolds: RNI=0.1 f=1 RNI=1 f=1\r\nWc - dPrel\r\n";
  for (int i = 0; i < 151; ++i)
    longTable += std::to_string(i) + " " + std::to_string(i * i) + "\r\n";
  // The refused counts follow from the keys, each less one: 1.004 is 0 rows, 4.001 is 0 columns,
  // 152.004 is 151 rows and 4.042 is 41 columns. A surge line key of 2.003 gives 2 points against
  // 3 speed lines. The code string in a message is the first three characters of the file, so
  // 99Small is reported as 99S.
  const FailCase cases[] = {
      {"file missing", C, "",
       "{ID} does not exist\r\nUse Browse button on Component\"s Map "
       "Tabsheet to find map.",
       81210},
      {"code without blank", C, R(comp, "99 Small", "99Small"),
       "Invalid first line map code string: \"99S\"\r\nin {ID}\r(should be 99 + space character + "
       "map title)",
       81205},
      {"another code", C, R(comp, "99 Small", "98 Small"),
       "Invalid first line map code string: \"98 \"\r\nin {ID}\r(should be 99 + space character + "
       "map title)",
       81205},
      {"only 99", C, R(comp, "99 Small compressor map", "99"),
       "Invalid first line map code string: \"99\"\r\nin {ID}\r(should be 99 + space character + "
       "map title)",
       81205},
      {"blank after a Reynolds key", C, R(comp, "f=0.96", "f= 0.96"),
       "Invalid Reynolds Index data line\rin {ID}", 81206},
      {"a Reynolds key missing", C, R(comp, " RNI=0.5", ""),
       "Invalid Reynolds Index data line\rin {ID}", 81206},
      {"keyword missing", C, R(comp, "Efficiency", "Efficacy"),
       "Keyword \"Efficiency\" not found in \r{ID}\r(invalid map format or wrong type of map)",
       81207},
      {"keyword only in the last line", D, "99 x\r\nReynolds: RNI=0.1 f=1 RNI=1 f=1\r\nWc - dPrel",
       "Keyword \"Wc - dPrel\" not found in \r{ID}\r(invalid map format or wrong type of map)",
       81207},
      {"surge line count", C, R(comp, "2.00400    14.8", "2.00300    14.8"),
       "Nr. of SurgeLine points does not correspond to nr. of speed lines\rin map file {F}", 81209},
      {"static line count", P, R(Fixture("small_propeller.map"), "2.00300", "2.00400"),
       "Nr. of Static Performance points does not correspond to nr. of speed lines\rin map file "
       "{F}",
       81209},
      {"turbine pressure lines shorter than the speed lines", T,
       R(R(turb, "2.00300     0.80000     1.00000\r\n     1.00000     1.40000     1.50000",
           "2.00200     0.80000\r\n     1.00000     1.40000"),
         "2.00300     0.80000     1.00000\r\n     1.00000     6.20000     7.00000",
         "2.00200     0.80000\r\n     1.00000     6.20000"),
       "Nr. of Min Pressure points does not correspond to nr. of speed lines\rin map file {F}",
       81209},
      {"1-D table too short", D, R(table, " 5.0", "x5.0"),
       "Error reading map file {F}\ronly 1 valid lines read", 81212},
      {"unreadable number", C, R(comp, "17.10000", "17.1OOOO"),
       "Error reading Map Data Row from file:{F}", 81214},
      {"end of file inside a block", C, comp.substr(0, comp.find("    15.25000")),
       "Error reading Map Data Row from file:{F}", 81214},
      {"unreadable row argument", C, R(comp, "     0.90000    18.0", "     O.90000    18.0"),
       "Error reading Map Data Row Block from file:{F}", 81215},
      {"no rows", C, R(comp, "4.00400", "1.00400"),
       "Nr of crosstable rows (=0) invalid/wrong map format\r\n\r\n in {ID}.", 0},
      {"no columns", C, R(comp, "4.00400", "4.00100"),
       "Nr of crosstable columns (=0) invalid/wrong map format\r\n\r\n in {ID}.", 0},
      {"more rows than the arrays hold", C, R(comp, "4.00400", "152.00400"),
       "Nr of crosstable rows (=151) invalid/wrong map format\r\n\r\n in {ID}.", 0},
      {"more columns than the arrays hold", C, R(comp, "4.00400", "4.04200"),
       "Nr of crosstable columns (=41) invalid/wrong map format\r\n\r\n in {ID}.", 0},
      {"more points than the arrays hold", D, longTable,
       "Error reading map file {F}\rmore than 150 points", 81212},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    zol::ClearDialogLog();
    const std::string file = dir.File("fail.map");
    // All cases share one file name. Without the delete, the case with no text would find the file
    // of the case before it instead of none.
    DeleteFile(file);
    if (!c.text.empty()) WriteFileBytes(file, c.text);
    std::unique_ptr<TMap> m(c.make());
    EXPECT_FALSE(Load(*m, file));
    EXPECT_FALSE(m->MapLoaded);
    EXPECT_FALSE(m->F.Open) << "the file is closed";
    ASSERT_FALSE(dialogs.Log().empty());
    // The last message is the one compared, since a failing read may log more than one.
    const zol::TDialogRecord& d = dialogs.Log().back();
    EXPECT_EQ(d.Text, Fill(c.message, file));
    EXPECT_EQ(d.HelpContext, c.help);
    EXPECT_EQ(d.Buttons.Contains(mbHelp), c.help != 0);
    EXPECT_EQ(d.Type, c.type);
    // A refused cross-table map is empty: nothing reads or writes past its
    // arrays with the counts the file announced.
    if (auto* m2 = dynamic_cast<TMap2in_1out*>(m.get())) {
      EXPECT_EQ(m2->Nrows, 0);
      EXPECT_EQ(m2->Ncols, 0);
    }
    // The one-dimensional tables are held to this weaker rule: a refused one may keep a count, but
    // not one beyond its arrays.
    EXPECT_LE(m->Nrows, MaxMapRows);
  }
}

TEST_F(MapTextFileTest, NoFileNameAndTheMissingReynoldsLine) {
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  // No SetPathName comes first, so there is no file name to report and the message names the
  // component alone.
  EXPECT_FALSE(m->ReadFromTextFile("Nr. 2 Component: C1"));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No Map Text File name specified in\r\nNr. 2 Component: C1");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81202);

  zol::ClearDialogLog();
  const std::string f = Write("nore.map", "99 x\r\nno correction here\r\nMass Flow\r\n");
  // The search for the Reynolds line reports its own failure, and the read then reports the data
  // line as invalid as well. The order of the two messages is part of what is checked.
  EXPECT_FALSE(Load(*m, f));
  ASSERT_EQ(dialogs.Log().size(), 2u) << "both messages";
  EXPECT_EQ(dialogs.Log()[0].Text, "Keyword \"Reynolds:\" not found in map file " + f);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81204);
  EXPECT_EQ(dialogs.Log()[1].HelpContext, 81206);
}

TEST_F(MapTextFileTest, InconsistentGridsWarnOrReplaceByTheProjectOption) {
  // The pressure-ratio table has another second beta and another last speed.
  std::string comp = Fixture("small_compressor.map");
  // Despite its name, eff is the offset of the pressure-ratio keyword. Cutting the text there lets
  // the replacements below change the third table while the first two keep the original grid.
  const size_t eff = comp.find("Pressure Ratio");
  std::string tail = comp.substr(eff);
  tail.replace(tail.find("0.50000"), 7, "0.60000");
  // The search text includes the 10.00000 that follows, because 1.00000 alone would first match
  // the last beta in the column line. The 12 characters replaced are one number field, so the
  // layout stays as it was.
  tail.replace(tail.find("     1.00000    10.00000"), 12, "     1.10000");
  comp = comp.substr(0, eff) + tail;
  const std::string f = Write("grid.map", comp);

  // The map is given a form, and the form is owned by the model that answers the option. The model
  // is declared first and is therefore destroyed last, after the map that asks it.
  TTestModel model;
  auto* form = NewComponent<TTestCompForm>(&model);
  TCompressorMap m(mtCompressor, form, kCompKw, "", "C");
  ASSERT_TRUE(Load(m, f));
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Column input values different for different crosstables in map Map Text File \"" + f +
                "\" in Nr. 2 Component: C1\r\n\r\nValues for 1st crosstable retained");
  EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
  EXPECT_EQ(dialogs.Log()[1].Text,
            "Row input values different for different crosstables in map Map Text File \"" + f +
                "\" in Nr. 2 Component: C1\r\n\r\nValues for 1st crosstable retained");
  EXPECT_EQ(m.Xin[2], 0.5);
  EXPECT_EQ(m.Yin[3], 1.0);

  zol::ClearDialogLog();
  // With the option off, the same file is read into the same map again. Each table now overwrites
  // the grid without a message, so the 0.6 and 1.1 of the third table remain.
  model.WarnInconsistent = false;
  ASSERT_TRUE(Load(m, f));
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(m.Xin[2], 0.6) << "the last table read defines the grid";
  EXPECT_EQ(m.Yin[3], 1.1);

  // Another number of rows is warned about with the count kept.
  zol::ClearDialogLog();
  model.WarnInconsistent = true;
  std::string rows = Fixture("small_compressor.map");
  const size_t pr = rows.find("Pressure Ratio");
  std::string prTail = rows.substr(pr);
  // The key 3.004 announces 2 rows while the block still holds 3. The read succeeds because it
  // goes on with the 3 rows of the first table.
  prTail.replace(prTail.find("4.00400"), 7, "3.00400");
  const std::string rf = Write("rows.map", rows.substr(0, pr) + prTail);
  ASSERT_TRUE(Load(m, rf)) << "three rows are read, as the first table has";
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Nr of rows different for different crosstables in map Map Text File \"" + rf +
                "\" in Nr. 2 Component: C1\r\n\r\nValue for 1st crosstable (3) retained");
  EXPECT_EQ(m.Nrows, 3);
}

TEST_F(MapTextFileTest, AFileThatCannotBeWrittenIsReported) {
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  ASSERT_TRUE(Load(*m, zol::test::DataFile("maps/small_compressor.map")));
  // The folder does not exist and the writer does not create it, so opening the file for writing
  // must fail.
  const std::string f = dir.File("no/such/folder/x.map");
  EXPECT_FALSE(m->WriteToTextFile("C1", f));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Could not create temp map file:\r\n" + f + "!");
  EXPECT_FALSE(m->WriteToTextFile("C1", "")) << "no name, nothing written";
}

TEST_F(MapTextFileTest, RelativeNamesAndStoredWindowsPathsAreFound) {
  ForceDirectories(dir.File("Maps"));
  WriteFileBytes(dir.File("Maps/HPC.map"), Fixture("small_compressor.map"));
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  m->SetPathName("maps\\hpc.MAP", dir.Path(), false);
  EXPECT_TRUE(m->ReadFromTextFile("C1")) << "another case and \\ separators";
  EXPECT_EQ(m->Nrows, 3);
}

TEST_F(MapTextFileTest, AMapStoredRelativeToTheProjectSurvivesMovingTheProject) {
  ForceDirectories(dir.File("old/maps"));
  WriteFileBytes(dir.File("old/maps/hpc.map"), Fixture("small_compressor.map"));
  auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
  // The returned name is the one a project would store. As the file lies below the model folder,
  // that folder is cut off and the separators become /.
  const std::string stored = m->SetPathName(dir.File("old/maps/hpc.map"), dir.File("old/"), false);
  EXPECT_EQ(stored, "maps/hpc.map");
  // The rename removes the old folder, so the read at the end can succeed only if the stored name
  // is joined to the new model folder.
  ASSERT_TRUE(RenameFile(dir.File("old"), dir.File("moved")));
  m->SetPathName(stored, dir.File("moved/"), false);
  EXPECT_TRUE(m->ReadFromTextFile("C1"));
  EXPECT_EQ(m->Nrows, 3);
}

// Map files are kept for the process by path, size and time stamp: a second
// map (another model, another project) on an unchanged file does not read
// it again, and a read from the disk happens once even though the header,
// the change check and the tables all need the text. A file changed to the
// same size, or written just now, is read anew.
TEST_F(MapTextFileTest, AnUnchangedFileIsReadFromTheDiskOnceForEveryMap) {
  namespace fs = std::filesystem;
  const std::string text = Fixture("small_compressor.map");
  const std::string file = Write("kept.map", text);
  // Dates the file back. A file written a moment ago is read anew each time, so without this the
  // expected count of 0 could not be reached.
  auto age = [&](std::chrono::hours h) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - h);
  };
  age(std::chrono::hours(1));
  ClearMapFileCache();
  // Each call makes a new map, so an unchanged file can be served only by what the process keeps
  // and not by the map's own earlier read. The counter runs on for the whole process, hence the
  // difference of two readings.
  auto readsFor = [&](const std::string& description) {
    const size_t before = MapFileReadCount();
    auto m = Make<TCompressorMap>(kCompKw, mtCompressor);
    m->SetPathName(file, "", false);
    EXPECT_TRUE(m->ReadFromTextFileIfChanged("Nr. 2 Component: C1"));
    EXPECT_EQ(m->Description, description);
    EXPECT_EQ(m->Nrows, 3);
    return MapFileReadCount() - before;
  };
  EXPECT_EQ(readsFor("Small compressor map"), 1u);
  EXPECT_EQ(readsFor("Small compressor map"), 0u);

  std::string changed = text;
  const size_t at = changed.find("compressor map");
  ASSERT_NE(at, std::string::npos);
  // Both texts have 14 characters, so the file keeps its size and only the time stamp, now two
  // hours old instead of one, tells that it has changed.
  changed.replace(at, 14, "compressor mop");
  WriteFileBytes(file, changed);
  age(std::chrono::hours(2));
  EXPECT_EQ(readsFor("Small compressor mop"), 1u);
  EXPECT_EQ(readsFor("Small compressor mop"), 0u);

  // Written just now: its stamp could stay the same through another write.
  WriteFileBytes(file, text);
  // At least one, not exactly one: with so fresh a stamp a single load may go to the disk more
  // than once. The second call shows that the first has not left a copy that is used again.
  EXPECT_GE(readsFor("Small compressor map"), 1u);
  EXPECT_GE(readsFor("Small compressor map"), 1u);
  EXPECT_TRUE(dialogs.Log().empty());
}

} // namespace

// Table numbers take a quicker route when short; every number must still read
// as the correctly rounded double, the bits from_chars gives, on either route.
TEST_F(MapTextFileTest, NumbersReadAsTheCorrectlyRoundedDouble) {
  // A fixed seed gives the same numbers on every run, so a failure can be repeated. The generator
  // wraps modulo 2^64, which is well defined for unsigned integers, and the shift drops the low
  // bits, which repeat after short periods in a generator of this kind.
  uint64_t seed = 99;
  auto next = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  auto digits = [&](uint64_t n) {
    std::string s;
    for (uint64_t i = 0; i < n; ++i)
      s += static_cast<char>('0' + next(10));
    return s;
  };
  for (int file = 0; file < 30; ++file) {
    std::string text = "99 Random numbers\nReynolds: RNI=0.1 f=1.0 RNI=1.0 f=1.0\nWc - dPrel\n";
    std::vector<std::pair<std::string, std::string>> rows;
    // 140 rows stay below the 150 points a table may hold, so the whole file loads.
    for (int r = 0; r < 140; ++r) {
      // x rises with the row; y is any form: sign, 1-20 digits, a point
      // anywhere, an exponent of up to four digits.
      std::string x = std::to_string(r) + "." + digits(1 + next(17));
      // An exponent of zero leaves the value as it is, so x still rises, but it makes the reader
      // deal with the exponent form.
      if (next(3) == 0) x += "E+0000";
      const std::string all = digits(1 + next(20));
      // The point may fall at either end: for the digits 123, point 0 gives .123, 1 gives 1.23 and
      // 3 gives 123. with nothing behind it.
      const size_t point = next(all.size() + 1);
      std::string y = (next(3) == 0 ? "-" : "") + all.substr(0, point) + "." + all.substr(point);
      if (y == "." || y == "-.") y += "0";
      // Up to two leading zeros and a number up to 39 give exponents such as E-0039. With at most
      // 20 digits in front, the values stay far inside the range of a double.
      if (next(2) == 0)
        y += std::string(next(2) ? "E-" : "e+") + std::string(next(3), '0') +
             std::to_string(next(40));
      rows.emplace_back(x, y);
      text += " " + x + "  " + y + "\n";
    }
    text += "\n";
    auto d = Make<TMap1in_1out>({"Wc - dPrel"}, mtXY);
    ASSERT_TRUE(Load(*d, Write("random.map", text)));
    ASSERT_EQ(d->Nrows, static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      double x = 0, y = 0;
      // from_chars does not accept a leading plus sign. None is generated here, so the texts can
      // be passed as they are.
      std::from_chars(rows[r].first.data(), rows[r].first.data() + rows[r].first.size(), x);
      std::from_chars(rows[r].second.data(), rows[r].second.data() + rows[r].second.size(), y);
      // The bits are compared because == would take 0.0 and -0.0 as equal.
      EXPECT_EQ(std::bit_cast<uint64_t>(d->InC1[r + 1]), std::bit_cast<uint64_t>(x))
          << rows[r].first;
      EXPECT_EQ(std::bit_cast<uint64_t>(d->OutC1[r + 1]), std::bit_cast<uint64_t>(y))
          << rows[r].second;
    }
  }
}

namespace {

// What the table reader answers for a token, by the rule it follows: an
// optional sign, then a digit or a point, then what from_chars reads whole
// (a leading '+' dropped), the correctly rounded double.
TMapTextFile::TReadNum ExpectedNumber(const std::string& tok, double& v) {
  size_t p = tok[0] == '+' || tok[0] == '-' ? 1 : 0;
  // from_chars by itself would accept inf and nan. Asking for a digit or a point after the sign
  // refuses these, and also --1 and +-1, where a second sign follows.
  if (p >= tok.size() || !(std::isdigit(static_cast<unsigned char>(tok[p])) || tok[p] == '.'))
    return TMapTextFile::rnBad;
  // A plus sign is stepped over because from_chars refuses it; a minus sign stays, as from_chars
  // reads it itself.
  const char* first = tok.data() + (tok[0] == '+' ? 1 : 0);
  const char* last = tok.data() + tok.size();
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // The number has to reach the end of the token: in 1.2.3 the parse stops before the second
  // point, and in 0x10 it stops at the x, so both are refused.
  return ec == std::errc() && ptr == last ? TMapTextFile::rnOk : TMapTextFile::rnBad;
}

} // namespace

// Plain decimals, the tables' usual numbers, take a one-pass route; every
// other form the general one. Both must give the bits and the accept/refuse
// answer the rule gives, at the edges of the quick route (2^53, 22 digits
// after the point, signed zeros, a point without digits on one side) and for
// many random plain numbers.
TEST(MapTextNumbers, EveryTokenReadsAsTheCorrectlyRoundedDouble) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it lies halfway between two
  // neighbours and rounds to the even one, 9007199254740992. 18446744073709551615 is the largest
  // 64-bit unsigned integer, and the twenty nines after it no longer fit one. 10^22 is the largest
  // power of ten that a double holds exactly, hence the tokens with 22 and 23 digits after the
  // point.
  std::vector<std::string> tokens = {"0",
                                     "-0",
                                     "+0",
                                     "0.00000",
                                     "-0.00000",
                                     "+1.5",
                                     "007.250",
                                     "1200.50000",
                                     "-12",
                                     "9007199254740992",
                                     "9007199254740993",
                                     "-9007199254740993",
                                     "18446744073709551615",
                                     "99999999999999999999",
                                     "0.0000000000000000000001",
                                     "0.00000000000000000000001",
                                     "1.0000000000000000000000",
                                     "123456789.123456789",
                                     "0.1",
                                     "0.3",
                                     "1.7976931348623157",
                                     "5.",
                                     ".5",
                                     "-.5",
                                     "+.",
                                     ".",
                                     "-",
                                     "+",
                                     "1e5",
                                     "1.5E-3",
                                     "2.5e+0010",
                                     "1.2.3",
                                     "1-2",
                                     "--1",
                                     "+-1",
                                     "0x10",
                                     "inf",
                                     "nan",
                                     "1,5",
                                     "12a"};
  uint64_t seed = 7;
  auto next = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string t = next(4) == 0 ? "-" : next(8) == 0 ? "+" : "";
    // At most 19 digits, so the digits taken as a whole number still fit 64 unsigned bits, yet
    // often exceed 2^53.
    const uint64_t n = 1 + next(19);
    for (uint64_t k = 0; k < n; ++k)
      t += static_cast<char>('0' + next(10));
    // Three tokens in four get a point. Counted from the end, it goes behind 0 to n - 1 digits, so
    // at least one digit stays in front: -123 becomes -123., -12.3 or -1.23. Tokens that begin
    // with the point are in the fixed list above.
    if (next(4) != 0) t.insert(t.size() - next(n), ".");
    tokens.push_back(t);
  }
  for (const std::string& tok : tokens) {
    TMapTextFile f;
    f.Assign("  " + tok + "\r\n 7");
    // Both start from the same odd value, so a reader that reported success without storing a
    // number would be noticed.
    double v = 12345, want = 12345;
    const TMapTextFile::TReadNum expected = ExpectedNumber(tok, want);
    ASSERT_EQ(f.ReadNumber(v), expected) << tok;
    if (expected == TMapTextFile::rnOk) {
      EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(want)) << tok;
    }
    // The token ends where the number ends: the next one follows.
    ASSERT_EQ(f.ReadNumber(v), TMapTextFile::rnOk) << tok;
    EXPECT_EQ(v, 7) << tok;
    // The 7 has no line end behind it, so this also checks that a number may be the last thing in
    // the text. At the end the reader sets the value to 0, which shows because it was 7 before.
    EXPECT_EQ(f.ReadNumber(v), TMapTextFile::rnEof) << tok;
    EXPECT_EQ(v, 0) << tok;
  }
}

// A token takes at most 64 characters; the rest of a longer one is the next.
TEST(MapTextNumbers, ALongTokenIsReadSixtyFourCharactersAtATime) {
  TMapTextFile f;
  // The first token has 1 + 63 + 6 = 70 characters. The first 64 read as 1e63, the remaining
  // 000025 as 25, and the tab then separates -3.5 like a blank would.
  f.Assign("1" + std::string(63, '0') + "000025\t-3.5");
  double v = 0;
  ASSERT_EQ(f.ReadNumber(v), TMapTextFile::rnOk);
  EXPECT_EQ(v, 1e63);
  ASSERT_EQ(f.ReadNumber(v), TMapTextFile::rnOk);
  EXPECT_EQ(v, 25);
  ASSERT_EQ(f.ReadNumber(v), TMapTextFile::rnOk);
  EXPECT_EQ(v, -3.5);
  EXPECT_EQ(f.ReadNumber(v), TMapTextFile::rnEof);
}
