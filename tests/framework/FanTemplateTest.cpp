// The fan's palette template numbers its stations as the splitter does: the
// bypass (duct) exit is station 13, the core exit 21.
#include <gtest/gtest.h>

#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"

TEST(FanTemplate, CoreExitIs21AndDuctExit13) {
  const TZOLcomp* fan = GetZOLcompFromCompLib("TFan");
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(fan->LinkStationNr(ltIn1), 2);
  EXPECT_EQ(fan->LinkStationNr(ltOut1), 21);
  EXPECT_EQ(fan->LinkStationNr(ltOut2), 13);
  // The splitter agrees: its bypass exit is 13.
  const TZOLcomp* splitter = GetZOLcompFromCompLib("TSplitter");
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->LinkStationNr(ltOut2), 13);
}
