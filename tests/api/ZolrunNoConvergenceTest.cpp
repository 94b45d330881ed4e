// zolrun on a point of any sample that cannot converge (a fuel flow far
// too low for the engine to run): no table, a non-zero exit and one line of
// its own saying so (below whatever the library reported).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"

using namespace zol::test;

TEST(ZolrunNoConvergence, AFuelFlowFarTooLowFailsWithOneLineAndNoTable) {
  const struct {
    const char* Sample;
  } cases[] = {{"turbojet.mxl"}, {"turbofan.mxl"}, {"turboprop.mxl"}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sample);
    const std::string command = std::string("'") + ZolrunExe() + "' '" + ZOL_EXAMPLES_DIR + "/" +
                                c.Sample + "' --case 'Steady state' --set FuelControl.Wf=0.01 >'" +
                                dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(ReadFileBytes(dir.File("stdout")), "");
    const std::string err = ReadFileBytes(dir.File("stderr"));
    // zolrun's own line, once, last.
    const std::string own = "zolrun: the run failed\n";
    ASSERT_GE(err.size(), own.size()) << err;
    EXPECT_EQ(err.substr(err.size() - own.size()), own) << err;
    EXPECT_EQ(err.find("zolrun:"), err.size() - own.size()) << err;
  }
}
