// The warn-once register: a warning per owner and key, given once until
// forgotten, and rounds that forget what a round no longer finds.
#include <gtest/gtest.h>

#include "vcl/WarnOnce.h"

namespace {

TEST(WarnOnce, OncePerOwnerAndKeyUntilReset) {
  TWarnOnce w;
  int a = 0, b = 0;
  struct Ask {
    const void* Owner;
    const char* Key;
    bool First;
  };
  const Ask table[] = {
      {&a, "clamp T4", true}, {&a, "clamp T4", false},     {&a, "CLAMP t4", false}, // case
      {&b, "clamp T4", true},                                                       // other owner
      {&a, "clamp P4", true}, {nullptr, "clamp T4", true}, {nullptr, "clamp T4", false},
  };
  for (const Ask& q : table)
    EXPECT_EQ(w.First(q.Owner, q.Key), q.First) << q.Key;
  EXPECT_EQ(w.Count(), 4u);
  EXPECT_TRUE(w.Given(&b, "clamp t4"));
  EXPECT_FALSE(w.Given(&b, "clamp P4"));
  w.Reset();
  EXPECT_EQ(w.Count(), 0u);
  EXPECT_TRUE(w.First(&a, "clamp T4"));
}

TEST(WarnOnce, ARoundForgetsWhatItDidNotFindAgain) {
  TWarnOnce w;
  EXPECT_TRUE(w.First("stays"));
  EXPECT_TRUE(w.First("goes"));
  w.BeginRound();
  EXPECT_FALSE(w.First("stays")); // found again: kept, not repeated
  w.DropUnseen();
  EXPECT_TRUE(w.Given("stays"));
  EXPECT_FALSE(w.Given("goes"));
  // The cause that went away is warned about again when it comes back.
  w.BeginRound();
  EXPECT_TRUE(w.First("goes"));
  EXPECT_FALSE(w.First("stays"));
  w.DropUnseen();
  EXPECT_EQ(w.Count(), 2u);
}

} // namespace
