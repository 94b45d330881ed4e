// What a gas-path component keeps from one pass to the next gives, bit for
// bit, what computing afresh gives, and follows every input that decides it.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "TestSupport.h"

using namespace zol::test;

namespace {

TEST(KeptIDstr, FollowsTheComponentsNumberAndName) {
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestDuct* d = t.Duct("Duct", 2, 3);
  d->Nr->SetValue(4);
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  d->CompName->SetText("Bypass duct");
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  d->Nr->SetValue(5);
  EXPECT_EQ(d->KeptIDstr(), d->IDstr());
  EXPECT_NE(d->KeptIDstr().find("Nr. 5"), std::string::npos);
}

} // namespace
