// The model's progress box around a run: un-cancelled when a run starts,
// hidden when it ends.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"

namespace zol::test {
namespace {

TEST(GlueProgressBox, ARunStartsWithTheBoxUncancelledAndEndsWithItHidden) {
  DialogScope dialogs;
  TTestModel t;
  TZOLsimProgrbox* box = t.Model->ModelProgressBox();
  box->CancelBtnClick(nullptr); // a Cancel left over from the last run
  ASSERT_TRUE(box->ExitLoop);
  t.Model->BeforeRunSimulation();
  EXPECT_FALSE(box->ExitLoop);

  box->Show();
  ASSERT_TRUE(box->Visible());
  EXPECT_TRUE(t.Model->CalcFinally(cmSteadyState));
  EXPECT_FALSE(box->Visible());
}

} // namespace
} // namespace zol::test
