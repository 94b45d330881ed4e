// A project of as many components as a configuration may hold, run through
// zolrun: the sample turbojet with unlinked ducts added up to the bound
// opens, its components all read, and its design point stops at the first
// duct that links nothing; one component more is refused when the project is
// opened. Bounds on time and memory are the benchmarks' (bench/host_open.cpp).
// A model of more than a thousand outputs (a chain of ducts in the gas path)
// stores its case table with a column for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "CaseTableFiles.h"
#include "ManyComponents.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"
#include "source/model/Project.h"

using namespace zol::test;

namespace {

// The sample turbojet in Dir (beside its maps) with unlinked ducts added
// until its base configuration holds Count components.
std::string ManyComponents(const TempDir& Dir, int Count) {
  const std::string xml =
      WithUnlinkedDucts(ReadFileBytes(std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl"), Count);
  if (xml.empty()) return std::string();
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", Dir.File("maps"),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::skip_existing);
  const std::string file = Dir.File("many-" + std::to_string(Count) + ".mxl");
  WriteFileBytes(file, xml);
  return file;
}

TEST(ZolrunManyComponents, AProjectAtTheBoundOpensAndOneComponentMoreIsRefused) {
  static_assert(ComponentsBound == MaxComponentsPerCfg);
  const int bound = ComponentsBound;
  const struct {
    int Count;
    std::string Message; // a part of stderr
    bool Opens;
  } cases[] = {
      // Read whole: the pass meets the first duct, which links nothing.
      {bound, "Nr. 0 Component: D0 Link: ltIn1 not linked", true},
      {bound + 1, "asks for more than " + std::to_string(bound) + " components.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Count);
    TempDir dir;
    const std::string project = ManyComponents(dir, c.Count);
    ASSERT_FALSE(project.empty()) << "the sample turbojet is not as expected";
    // The time bound only stops a run that hangs.
    const TRun r = Zolrun(dir, {project, "--design"}, 900);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("zolrun: cannot load the project") == std::string::npos, c.Opens) << r.Err;
    if (c.Opens) {
      EXPECT_NE(r.Err.find("zolrun: the design point failed"), std::string::npos);
    }
  }
}

// The sample turbojet with 60 ducts between inlet and compressor (copies of
// the sample turbofan's bypass duct, each losing a little pressure): 1,144
// outputs. Its "Part power" series
// stored with --db is a table of a column per output that --list names and
// a row per point (the design point and the series' four), and the last
// duct's exit values are in every row.
TEST(ZolrunManyComponents, AModelOfAThousandOutputsStoresItsCaseTable) {
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  TempDir dir;
  const std::string fan = ReadFileBytes(std::string(ZOL_EXAMPLES_DIR) + "/turbofan.mxl");
  const size_t duct = fan.find("FormClassName=\"TDuctform\"");
  ASSERT_NE(duct, std::string::npos);
  const size_t start = fan.rfind("<TZOLcomp", duct);
  const size_t end = fan.find("</TZOLcomp>", duct) + 11;
  const std::string xml = WithDuctsBeforeCompressor(
      ReadFileBytes(std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl"), fan.substr(start, end - start),
      60);
  ASSERT_FALSE(xml.empty()) << "the samples are not as expected";
  std::filesystem::copy(std::string(ZOL_EXAMPLES_DIR) + "/maps", dir.File("maps"),
                        std::filesystem::copy_options::recursive);
  const std::string project = dir.File("ducts.mxl"), db = dir.File("ducts.fdb");
  WriteFileBytes(project, xml);

  const TRun list = Zolrun(dir, {project, "--case", "Part power", "--list"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  std::set<std::string> listed;
  const size_t outputs = list.Out.find("\noutputs at the design point");
  ASSERT_NE(outputs, std::string::npos) << list.Out;
  for (const std::string& line : Lines(list.Out.substr(outputs + 1)))
    if (line.rfind("  ", 0) == 0 || line.rfind("* ", 0) == 0) listed.insert(Words(line.substr(2))[0]);
  ASSERT_GT(listed.size(), 1000u);
  ASSERT_TRUE(listed.count("Tt159")) << list.Out;

  const TRun r = Zolrun(dir, {project, "--case", "Part power", "--db", db});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err.find("cannot"), std::string::npos) << r.Err;
  const TStoredTable table = StoredTable(dir, db, "T12_PARTPOWER");
  ASSERT_EQ(table.Status, 0) << table.Output;
  std::set<std::string> columns(table.Columns.begin(), table.Columns.end());
  for (const char* fixed : {"ID", "CASENAME", "POINTTYPE", "POINTTIME", "COMMENT", "IDCURVE", "IDGROUP"})
    EXPECT_EQ(columns.erase(fixed), 1u) << fixed;
  EXPECT_EQ(columns, listed);
  ASSERT_EQ(table.Rows.size(), 5u) << table.Output.substr(0, 2000);
  for (const auto& row : table.Rows) {
    EXPECT_GT(std::strtod(row.at("Tt159").c_str(), nullptr), 250.0) << row.at("Tt159");
    EXPECT_GT(std::strtod(row.at("Pt159").c_str(), nullptr), 0.1) << row.at("Pt159");
  }
}

} // namespace
