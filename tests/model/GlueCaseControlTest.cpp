// What the model answers about its case control.
#include <gtest/gtest.h>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"

namespace zol::test {
namespace {

class GlueCaseControl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TCaseDrivenComp* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  TCaseDrivenComp* other = m.AddForm<TCaseDrivenComp>("Other", {});
};

TEST_F(GlueCaseControl, TheCaseControlIsActiveOnlyWithItsActiveBoxChecked) {
  EXPECT_FALSE(m.Model->CaseControlActive()) << "no case control";
  auto* cc = m.AddForm<TManualCaseCtrlForm>("CaseCtrl", {});
  cc->ActiveCheckFld->SetChecked(true);
  EXPECT_TRUE(m.Model->CaseControlActive());
  cc->ActiveCheckFld->SetChecked(false);
  EXPECT_FALSE(m.Model->CaseControlActive());
}

} // namespace
} // namespace zol::test
