// Framework globals: node kinds and their names, the standard-air constants,
// named parameters and the name tables.
#include <gtest/gtest.h>

#include "source/framework/ZOLglobals.h"

TEST(ZOLglobals, NodeKindNamesAndLevels) {
  struct Row {
    TCfgType Type;
    const char* Name;
    int32_t Level;
  };
  const Row rows[] = {{ctCfgNone, "Unknown", 0},    {ctCfgProject, "Project", 3},
                      {ctCfgOptions, "Options", 4}, {ctCfgBaseCfg, "BaseCfg", 5},
                      {ctCfgConfig, "Config", 6},   {ctCfgCase, "Case", 7}};
  for (const Row& r : rows) {
    EXPECT_EQ(CfgTypeToStr(r.Type), r.Name);
    EXPECT_EQ(CfgTypeLevel(r.Type), r.Level) << r.Name;
    if (r.Type != ctCfgNone) {
      EXPECT_EQ(StrToCfgType(r.Name), r.Type) << r.Name;
    }
  }
  // The legacy name of the base configuration; names are compared exactly.
  EXPECT_EQ(StrToCfgType("ReferenceModel"), ctCfgBaseCfg);
  EXPECT_EQ(StrToCfgType("case"), ctCfgNone);
  EXPECT_EQ(StrToCfgType("Unknown"), ctCfgNone);
  EXPECT_EQ(StrToCfgType(""), ctCfgNone);
}

TEST(ZOLglobals, CaseTypeAndParameterNameTables) {
  EXPECT_STREQ(CaseTypeNames[ctpNone], "Select case...");
  EXPECT_STREQ(CaseTypeNames[ctpStStSeries], "St.St. Series");
  EXPECT_STREQ(CaseTypeNames[ctpTransient], "Transient");
  ASSERT_EQ(DefaultParameterNames.size(), AlternativeParameterNames.size());
  EXPECT_STREQ(DefaultParameterNames[5], "Hum.Rel");
  EXPECT_STREQ(AlternativeParameterNames[5], "humRel");
  EXPECT_STREQ(DefaultParameterNames[7], "TSFC");
  EXPECT_STREQ(AlternativeParameterNames[7], "SFC");
  EXPECT_STREQ(LinktypeName(ltCtrlout), "ltCtrlout");
}

TEST(ZOLglobals, StandardAirAndSharedState) {
  EXPECT_NEAR(StdAirRho, 1.225, 0.001);
  EXPECT_NEAR(StdAirSoundSpeed, 340.3, 0.1);
  EXPECT_EQ(StdGasconditions.Pt, 101325.0);
  EXPECT_EQ(StdGasconditions.Tt, 288.15);
  EXPECT_EQ(ProductTag, "ZOL");
  ASSERT_FALSE(ProductAppDataDir.empty());
  EXPECT_NE(ProductAppDataDir.find("MRQ/ZOL/"), std::string::npos);
  EXPECT_NE(GlobalAFQUIR, nullptr);
  EXPECT_TRUE(CompClipboard.empty());
}

TEST(ZOLglobals, ParameterShowsTheOwnersCurrentValue) {
  double value = 101325;
  TParameter p("Pamb", value, ptPress, usSI, "", "");
  const std::string first = p.ValueString();
  value = 200000;
  EXPECT_NE(p.ValueString(), first);
  EXPECT_EQ(p.ValueString(), FormatParValue(ptPress, usSI, "", true, 200000));
  EXPECT_EQ(p.UnitString(), ParTypeUnits[ptPress][usSI]);
  EXPECT_EQ(p.PartypeString(), "ptPress");
  EXPECT_EQ(p.UnitSystemString(), "usSI");
  TParameter q("x", value, pthtcoef, usImperial, "", "");
  EXPECT_EQ(q.PartypeString(), "pthtcoef");
  EXPECT_EQ(q.UnitSystemString(), "usImperial");
}

TEST(ZOLglobals, ZOLexceptionIsAnException) {
  try {
    throw ZOLexception("stop here");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "stop here");
    EXPECT_EQ(e.ClassName(), "ZOLexception");
  }
}
