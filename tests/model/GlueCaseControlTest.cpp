// What the model answers about its case control: whether one is active,
// which component and which field it drives, and the control components'
// use of those answers.
#include <gtest/gtest.h>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "source/controls/FuelCtrlForm.h"

namespace zol::test {
namespace {

// Two driven components in one test model, with no case control yet; each test adds its own. The
// model is declared before the components because their initialisers call it, and members are
// initialised in order of declaration.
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

TEST_F(GlueCaseControl, TheComponentAndFieldsDrivenByTheActiveControlAreCaseControlled) {
  auto* cc = m.AddForm<TManualCaseCtrlForm>("CaseCtrl", {});
  cc->ActiveCheckFld->SetChecked(true);
  // Comp's T first, then its P; Other's P inactive.
  SetInputRow(cc, 1, "Comp", comp->T, "850");
  SetInputRow(cc, 2, "Comp", comp->P, "2.5");
  // The final false makes the row inactive: it still names Other and its P but must not drive
  // them.
  SetInputRow(cc, 3, "Other", other->P, "2.5", false);

  struct Case {
    const char* Comp;
    bool Controlled;
    // Number of the first row that names the component, or 0 if none does. Comp is in rows 1 and 2
    // and gives 1; Other gives 3 although its row is inactive.
    int32_t Index;
  };
  for (const Case& c : {Case{"Comp", true, 1}, Case{"Other", false, 3}, Case{"None", false, 0},
                        Case{"comp", false, 0}}) {
    // Both outputs start at values that no case expects, so the checks show that the call wrote
    // them.
    TZOLcompform* form = nullptr;
    int32_t index = -1;
    EXPECT_EQ(m.Model->ComponentCaseControlled(c.Comp, form, index), c.Controlled) << c.Comp;
    EXPECT_EQ(index, c.Index) << c.Comp;
    // The control is handed back even for a component it does not name, so a non-null form does
    // not mean that the component is controlled.
    EXPECT_EQ(form, cc) << c.Comp;
  }

  struct FldCase {
    const char* Comp;
    const char* Fld;
    bool Controlled;
  };
  // Field names match in any letter case ("p" finds P), whereas "comp" above did not find Comp.
  // The whole name must match: Pdes is not taken for P.
  for (const FldCase& c : {FldCase{"Comp", "T", true}, FldCase{"Comp", "p", true},
                           FldCase{"Comp", "Pdes", false}, FldCase{"Other", "P", false},
                           FldCase{"None", "P", false}})
    EXPECT_EQ(m.Model->ComponentNumFldCaseControlled(c.Comp, c.Fld), c.Controlled)
        << c.Comp << "." << c.Fld;

  // An inactive control drives nothing.
  cc->ActiveCheckFld->SetChecked(false);
  TZOLcompform* form = nullptr;
  int32_t index = -1;
  EXPECT_FALSE(m.Model->ComponentCaseControlled("Comp", form, index));
  // The row is still reported with the control switched off, so only the returned flag tells
  // whether the component is driven.
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(m.Model->ComponentNumFldCaseControlled("Comp", "T"));
}

TEST_F(GlueCaseControl, AControlDrivenByTheCaseControlLosesItsInputAndExpression) {
  auto* fc = m.AddForm<TFuelCtrlForm>("Fuel", {});
  auto* cc = m.AddForm<TManualCaseCtrlForm>("CaseCtrl", {});
  cc->ActiveCheckFld->SetChecked(true);
  m.SetCase(ctpSteadyState);
  // First pass with an active case control that has no row for Fuel: the input stays enabled,
  // which shows that the row added below makes the difference.
  fc->InitializeControlStates();
  EXPECT_FALSE(fc->CaseControlled());
  EXPECT_TRUE(fc->Input1->Enabled());
  EXPECT_EQ(fc->ExpressionGroupBox->Caption(), fc->ExpresEnabledText);

  SetInputRow(cc, 1, "Fuel", fc->Input1, "0.5");
  // Run again after the row is added, so that the input box and the caption are set from the new
  // answer.
  fc->InitializeControlStates();
  EXPECT_TRUE(fc->CaseControlled());
  EXPECT_FALSE(fc->Input1->Enabled());
  EXPECT_EQ(fc->ExpressionGroupBox->Caption(), fc->ExpresDisabledText);
}

} // namespace
} // namespace zol::test
