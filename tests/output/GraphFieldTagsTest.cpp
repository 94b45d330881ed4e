// The case query's fields sorted for the graphs' legend and carpet lists:
// two curves of three points (and a rejected row) written through the real
// database, each field's tag read back.
#include <cmath>

#include "DbaseTestSupport.h"

namespace zol::test {
namespace {

class GraphFieldTagsTest : public DbaseTest {};

TEST_F(GraphFieldTagsTest, FieldsAreTaggedByHowTheyRunAlongAndAcrossCurves) {
  dm.CreateCaseTable("TS");
  dm.DefineCaseTableColumns("TS", {"LEG", "RISE", "CONST", "WILD", "NEAR", "GAP"}, false);
  Show("TS");
  struct Point {
    double Leg, Rise, Const, Wild, Near, Gap;
  };
  auto write = [&](const Point& p, const std::string& comment = "") {
    std::vector<std::pair<std::string, double>> values{
        {"LEG", p.Leg}, {"RISE", p.Rise}, {"CONST", p.Const}, {"WILD", p.Wild}, {"NEAR", p.Near}};
    if (!std::isnan(p.Gap)) values.emplace_back("GAP", p.Gap);
    WriteRow(ptOffDesign, values, comment);
  };
  const double nan = std::nan("");
  // Curve 1; its third row is marked invalid and carries values that would
  // spoil every tag if it took part.
  write({5, 1, 5, 1, 100, 1});
  write({5, 2, 5, 2, 100.05, 1});
  write({99, 50, 99, 99, 300, 9}, "Invalid: no convergence");
  write({5, 3, 5, 3, 100, 1});
  WriteRow(ptBreak);
  // Curve 2: LEG moves to 7, RISE repeats, WILD does not, GAP is missing.
  write({7, 1, 5, 4, 100, nan});
  write({7, 2, 5, 6, 100.05, nan});
  write({7, 3, 5, 9, 100, nan});

  dm.TagLegend_and_Carpet_Fields(0.001);
  auto tag = [&](const char* name) { return dm.qryCase.FieldByName(name).Tag; };
  EXPECT_EQ(tag("LEG"), 41);   // 5 along curve 1, 7 along curve 2
  EXPECT_EQ(tag("RISE"), 42);  // 1, 2, 3 in both curves
  EXPECT_EQ(tag("CONST"), 43); // 5 everywhere
  EXPECT_EQ(tag("WILD"), 0);   // changes, but not as the first curve did
  // 100.05 against 100 is a relative change of 0.0005, within the accuracy
  // along the curve, but an absolute one of 0.05: a legend field, no constant.
  EXPECT_EQ(tag("NEAR"), 41);
  EXPECT_EQ(tag("GAP"), 0); // empty in curve 2: neither kind
  for (const char* fixed : {"ID", "POINTTYPE", "POINTTIME", "COMMENT", "IDCURVE", "IDGROUP"})
    EXPECT_EQ(tag(fixed), 1) << fixed;
}

TEST_F(GraphFieldTagsTest, AClosedQueryOrASingleCurveLeavesTheCarpetCandidates) {
  dm.qryCase.Close();
  dm.TagLegend_and_Carpet_Fields(0.001); // nothing to do, nothing fails

  dm.CreateCaseTable("TS");
  dm.DefineCaseTableColumns("TS", {"RISE"}, false);
  Show("TS");
  for (double v : {1.0, 2.0, 3.0})
    WriteRow(ptOffDesign, {{"RISE", v}});
  dm.TagLegend_and_Carpet_Fields(0.001);
  EXPECT_EQ(dm.qryCase.FieldByName("RISE").Tag, 42);
}

} // namespace
} // namespace zol::test
