// The exhaust-nozzle area control on a real convergent nozzle: the design
// relative area, the flow capacity it sets off design, the area ratio input
// and the refusal of an unlinked control.
#include <gtest/gtest.h>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/ExhNozzle.h"
#include "source/controls/NozzleCtrlForm.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

// Builds a small model, a gas source feeding an exhaust nozzle with a nozzle control linked to it,
// and checks what the control's two inputs do to the nozzle. SetUp wires and prepares the model;
// the calculating tests run Init and Pass in design mode, change an input and repeat Pass in
// steady state, reading the outcome from the nozzle. The design pass comes first because the
// steady-state figures are measured against it. Two tests work on the control's form alone.
class NozzleCtrl : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TExhNozzleForm* nozzle = nullptr;
  TNozzleCtrlForm* nc = nullptr;

  void SetUp() override {
    src = t.Source("Source", 7);
    src->Delivered = AirState(900, 2.5e5, 20);
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 7}, {ltCtrlin, -1}});
    nc = t.Add<TNozzleCtrlForm>("NozzleCtrl", {{ltCtrlout, -1}});
    t.Connect(src, ltOut1, nozzle, ltIn1);
    nozzle->ModelOpt->SetItemIndex(1);
    nozzle->InitializeControlStates();
    t.Connect(nc, ltCtrlout, nozzle, ltCtrlin);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a model that
    // did not prepare.
    ASSERT_TRUE(t.Prepare()) << AllMessages();
  }
  // The run's start: every component's CalcInit in Mode.
  bool Init(TCalcMode Mode) {
    t.Model->Dynamics.Clear();
    t.Model->CalcMode = Mode;
    return t.Model->CalcInitComponents();
  }
  bool Pass(TCalcMode Mode) { return t.Model->Calc(Mode); }
  // The tree is rebuilt from the document before NodeOf looks up the new case in it. CaseTypeNames
  // is indexed by the enum value, so the two must keep the same order.
  void SetCase(TCaseType Type) {
    TXmlNode c = t.Model->ProjectXmlDoc.New("Project").NodeNew("BaseCfg").NodeNew("Case");
    c.SetAttribute("ID", "Case1");
    c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
    TProjectTree* tree = t.Model->XmlTree();
    tree->Rebuild(t.Model);
    tree->FocusedNode = tree->NodeOf(c);
  }
};

TEST_F(NozzleCtrl, TheRelativeThroatAreaScalesTheChokedFlowCapacity) {
  EXPECT_EQ(nc->Input1_Name, "Arel");
  EXPECT_EQ(nc->Input2_Name, "Aratio");
  // Whatever stands in the design field, the design relative area is 1.
  nc->Input1des->SetValue(0.7);
  ASSERT_TRUE(Init(cmDesign)) << AllMessages();
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  EXPECT_EQ(nc->TheNozzle, nozzle);
  // The 0.7 entered before the design pass has been replaced by 1, in the control's value and in
  // the form's field alike.
  EXPECT_EQ(nc->Input1valdes, 1);
  EXPECT_EQ(static_cast<double>(nc->Input1des->Value()), 1);
  EXPECT_EQ(nc->Input1val, 1);

  nc->Input1->SetValue(1);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  // Flow is proportional to throat area only while the throat is choked: at an unchanged inlet
  // state, an area of 1.1 passes 1.1 * 20 = 22.
  ASSERT_EQ(nozzle->Regime, nrConvergentChoked);
  const double w1 = nozzle->Throat.W;
  EXPECT_NEAR(w1, 20, 1e-6);
  nc->Input1->SetValue(1.1);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  EXPECT_DOUBLE_EQ(nozzle->Athroatrel, 1.1);
  EXPECT_NEAR(nozzle->Throat.W / w1, 1.1, 1e-9);
}

TEST_F(NozzleCtrl, TheAreaRatioInputCountsOnlyUnderTheRatioOption) {
  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->Aratiodes->SetValue(1.5);
  ASSERT_TRUE(Init(cmDesign)) << AllMessages();
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  // The design ratio is the nozzle's.
  EXPECT_DOUBLE_EQ(nc->Input2valdes, 1.5);
  // The 1.8 stays in the field through both passes; only the switch to option 1 moves the nozzle's
  // ratio from 1.5 to 1.8.
  nc->Input2->SetValue(1.8);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  EXPECT_DOUBLE_EQ(nozzle->Acondiratio, 1.5) << "throat area control only";
  nc->ModelOpt->SetItemIndex(1);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  EXPECT_DOUBLE_EQ(nozzle->Acondiratio, 1.8);
}

TEST_F(NozzleCtrl, InputTwoAndItsTableColumnServeOnlyTheRatioOption) {
  SetCase(ctpStStSeries);
  for (int opt : {0, 1}) {
    nc->ModelOpt->SetItemIndex(opt);
    nc->InitializeControlStates();
    EXPECT_EQ(nc->Input2->Enabled(), opt == 1) << opt;
    EXPECT_EQ(nc->Input2StateOpt->Enabled(), opt == 1) << opt;
    ASSERT_TRUE(nc->TransTabSheet->TabVisible());
    EXPECT_EQ(nc->TransGrid->Columns()->Items(2)->Visible(), opt == 1) << opt;
  }
}

TEST_F(NozzleCtrl, LeavingTheRatioOptionMakesAFreeSecondInputUserSpecifiedAgain) {
  nc->Show();
  nc->ModelOpt->SetItemIndex(1);
  nc->InitializeControlStates();
  nc->Input2StateOpt->SetItemIndex(1);
  nc->ModelOpt->SetFocus();
  ASSERT_TRUE(nc->ModelOpt->Focused());
  nc->ModelOpt->SetItemIndex(0);
  nc->ModelOptClick(nc->ModelOpt);
  EXPECT_FALSE(nc->Input2StateOpt->Enabled());
  EXPECT_EQ(nc->Input2StateOpt->ItemIndex(), 0);
  nc->Hide();
}

TEST_F(NozzleCtrl, AControlWithoutANozzleIsRefused) {
  // Drops the link after Prepare has succeeded, so it is CalcInit that has to notice the loss.
  nc->Block()->Cctrl = nullptr;
  EXPECT_FALSE(Init(cmDesign));
  EXPECT_TRUE(AnyMessageContains("Cannot find Nozzle component\rManual Nozzle control " +
                                 nc->IDstr() + " not properly linked to Exh.Nozzle"))
      << AllMessages();
}

} // namespace
