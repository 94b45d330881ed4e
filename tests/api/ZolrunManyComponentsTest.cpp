// A project of as many components as a configuration may hold, run through
// zolrun: the sample turbojet with unlinked ducts added up to the bound
// opens, its components all read, and its design point stops at the first
// duct that links nothing; one component more is refused when the project is
// opened. Bounds on time and memory are the benchmarks' (bench/host_open.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    if (c.Opens) EXPECT_NE(r.Err.find("zolrun: the design point failed"), std::string::npos);
  }
}

} // namespace
