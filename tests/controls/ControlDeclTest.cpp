// The controls' declared inputs: every row's widget is made under its ID in
// the container it names and reaches its member; the builder's tab sheets and
// combo boxes; the output options' flight page follows the flight
// conditions' declared output checks.
#include <gtest/gtest.h>

#include <set>

#include "CtrlTestComps.h"
#include "FlyConTestSupport.h"
#include "TestSupport.h"
#include "source/controls/EqCtrlForm.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/controls/ManualCaseCtrl.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"

namespace {

// Each row of the tables has its widget, named as the row, in the container
// the row names (a tab sheet in its page control), bound to its member, and
// no ID is made twice.
void ExpectRowsMade(TFieldForm* Form, std::initializer_list<const TInputDecls*> Tables) {
  std::set<std::string> ids;
  for (const TInputDecls* t : Tables)
    for (const TInputDecl& d : *t) {
      SCOPED_TRACE(std::string(Form->ClassName()) + " " + d.ID);
      EXPECT_TRUE(ids.insert(d.ID).second);
      TComponent* w = DeclaredWidget(Form, d);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->Name(), d.ID);
      EXPECT_EQ(Form->FindComponent(d.ID), w);
      const TComponent* container = Form;
      if (auto* tab = dynamic_cast<TTabSheet*>(w))
        container = tab->PageControl();
      else if (auto* c = dynamic_cast<TControl*>(w))
        container = c->Parent();
      ASSERT_NE(container, nullptr);
      EXPECT_EQ(container == Form ? std::string() : container->Name(), d.Parent);
    }
}

TEST(ControlDeclarations, EveryRowIsMadeInItsContainerAndReachesItsMember) {
  zol::test::DialogScope dialogs;
  zol::test::TCtrlTestModel m;
  auto* fuel = m.AddForm<TFuelCtrlForm>("Fuel", {ltCtrlout});
  ExpectRowsMade(fuel, {&TCtrlForm::DeclaredInputs(), &TInpCtrlForm::DeclaredInputs(),
                        &TGenFuelCtrlForm::DeclaredInputs()});
  auto* eq = m.AddForm<TEqCtrlForm>("Eq", {ltCtrlout});
  ExpectRowsMade(eq, {&TCtrlForm::DeclaredInputs(), &TEqCtrlForm::DeclaredInputs()});
  auto* mc = m.AddForm<TMonteCarloSeriesCaseCtrlForm>("MC", {});
  ExpectRowsMade(mc, {&TCtrlForm::DeclaredInputs(), &TCaseCtrlForm::DeclaredInputs(),
                      &TManualCaseCtrlForm::DeclaredInputs(),
                      &TMonteCarloSeriesCaseCtrlForm::DeclaredInputs()});
  flycon_test::TFlyConTestModel model;
  TFormFlyCon* fc = NewComponent<TFormFlyCon>(&model);
  ExpectRowsMade(fc, {&TFormFlyCon::DeclaredInputs()});
}

class TDeclTestForm : public TZOLFieldForm {
public:
  explicit TDeclTestForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {}
  TPageControl* Pages = nullptr;
  TTabSheet* Shown = nullptr;
  TTabSheet* Hidden = nullptr;
  TComboBoxFld* Choice = nullptr;
  TComboBoxFld* Free = nullptr;
};

TEST(ControlDeclarations, TabSheetsJoinTheirPageControlAndComboBoxesListTheirItems) {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TDeclTestForm> f{NewComponent<TDeclTestForm>(nullptr)};
  f->Pages = zolctl::Make<TPageControl>(f.get(), f.get(), "Pages");
  static const TInputDecl rows[] = {
      {ZOL_INPUT(TDeclTestForm, Shown), .Label = "One", .Parent = "Pages"},
      {ZOL_INPUT(TDeclTestForm, Hidden), .Label = "Two", .Parent = "Pages", .Hidden = true},
      {ZOL_INPUT(TDeclTestForm, Choice), .Parent = "Shown", .Items = "Linear\nQuadratic"},
      {ZOL_INPUT(TDeclTestForm, Free), .Parent = "Hidden"},
  };
  BuildDeclaredInputs(f.get(), {rows, std::size(rows)});
  ASSERT_EQ(f->Pages->PageCount(), 2);
  EXPECT_EQ(f->Pages->Pages(0), f->Shown);
  EXPECT_EQ(f->Shown->Caption(), "One");
  EXPECT_TRUE(f->Shown->TabVisible());
  EXPECT_FALSE(f->Hidden->TabVisible());
  EXPECT_EQ(f->Choice->Parent(), f->Shown);
  ASSERT_EQ(f->Choice->Items()->Count(), 2);
  EXPECT_EQ(f->Choice->Items()->Get(1), "Quadratic");
  EXPECT_EQ(f->Choice->Style(), csDropDownList);
  EXPECT_EQ(f->Choice->ItemIndex(), 0);
  // Without items the box takes free text.
  EXPECT_EQ(f->Free->Items()->Count(), 0);
  EXPECT_NE(f->Free->Style(), csDropDownList);

  // A tab sheet needs a page control to join.
  static const TInputDecl stray[] = {{.ID = "Stray", .Kind = ikTab, .Parent = "Shown"}};
  EXPECT_THROW(BuildDeclaredInputs(f.get(), {stray, std::size(stray)}), Exception);
}

// Each check of the output options' flight page names a check of the flight
// conditions, the one it reads and sets; all the declared ones are listed.
TEST(ControlDeclarations, EveryFlightPageCheckNamesACheckOfTheFlightConditions) {
  zol::test::DialogScope dialogs;
  const std::vector<TRemoteOutputCheck> checks = FlightOutputChecks();
  EXPECT_EQ(checks.size(),
            OutputCheckGroup(TFormFlyCon::DeclaredInputs(), FlightOutputGroup).size());
  flycon_test::TFlyConTestModel model;
  TFormFlyCon* fc = NewComponent<TFormFlyCon>(&model);
  for (const TRemoteOutputCheck& c : checks) {
    SCOPED_TRACE(c.Name);
    EXPECT_NE(dynamic_cast<TCheckFld*>(fc->FindComponent(c.Field ? c.Field : c.Name)), nullptr);
  }
}

} // namespace
