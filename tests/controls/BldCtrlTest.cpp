// The bleed control: the flow it gives a bleed of type control (mass flow or
// fraction of the entry flow, with the deterioration leak), its form by
// option, its output and design property, its report line and its stored
// fields.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "platform/StringList.h"

using namespace zol::test;

namespace {

// Exercises a bleed control wired into a small model in which a source feeds a burner duct and the
// control drives the duct's control port. SetUp joins them and gives the duct's bleed and the
// control the same number. The flow tests then set option and values through Inputs and read the
// result through BleedFlow, which runs a model pass and evaluates the bound bleed on a fixed entry
// state. The other tests act on the control's own fields, properties, report and XML.
class BldCtrl : public ::testing::Test {
protected:
  // The members below are created inside this model by their initializers, so it has to stay
  // declared before them.
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = t.Source("Inlet", 2);
  TGasioTestDuct* duct = t.Add<TGasioTestDuct>("Burner", {{ltIn1, 2}, {ltCtrlin}});
  TBldCtrlForm* ctrl = t.Add<TBldCtrlForm>("BleedControl", {{ltCtrlout}});

  void SetUp() override {
    t.Connect(src, ltOut1, duct, ltIn1);
    t.Connect(ctrl, ltCtrlout, duct, ltCtrlin);
    duct->ID->SetText("B");
    ctrl->ID->SetText("bc");
    // Row 1 defines bleed 5 and BleedNr below is set to 5 as well. BleedFlow looks the bleed up by
    // that number and checks that it is bound to this control, so the numbers must change
    // together.
    duct->BleedsGrid->SetCells(bcNr, 1, "5");
    duct->BleedsGrid->SetCells(bcType, 1, "Externally Controlled");
    duct->Owbleed->SetChecked(true);
    ctrl->BleedNr->SetValue(5);
    // A fatal failure here keeps the test body from running on a half-prepared model. The empty
    // check guards back(), which must not be called on an empty list.
    ASSERT_TRUE(t.Prepare()) << (MessageTexts().empty() ? "" : MessageTexts().back());
  }
  // Runs one pass in Mode, then the bleed bound to the control on an entry
  // flow of 50 kg/s; returns the bleed's flow.
  double BleedFlow(TCalcMode Mode) {
    // A design pass starts from cleared dynamics and builds the bleeds anew, while a steady-state
    // pass works with those already there. The tests therefore ask for the design flow first.
    if (Mode == cmDesign) {
      t.Model->Dynamics.Clear();
      EXPECT_TRUE(duct->CreateBleeds());
    }
    EXPECT_TRUE(t.Model->Calc(Mode));
    TBleed* b = t.Model->Dynamics.GetBleedbyNr(5);
    EXPECT_NE(b, nullptr);
    // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns a value.
    // The early return avoids a null access, and -1 matches none of the expected flows.
    if (!b) return -1;
    EXPECT_EQ(b->CtrlForm, static_cast<IBleedControl*>(ctrl));
    TBleedSums sums;
    EXPECT_TRUE(b->CalcBleed(Mode, AirState(500, 5e5, 50),
                             {.GenAcrcy = 1e-6, .Wext = 0, .dH = 0, .dP = 0, .EtaPolytropic = 0},
                             sums));
    return b->BleedFlowConditions.W;
  }
  void Inputs(int Opt, double Des, double OffDes) {
    ctrl->ModelOpt->SetItemIndex(Opt);
    ctrl->Input1des->SetValue(Des);
    ctrl->Input1->SetValue(OffDes);
  }
};

TEST_F(BldCtrl, TheBleedTakesTheControlsFlowOrFractionOfTheEntryFlow) {
  Inputs(0, 1.5, 2.5);
  EXPECT_NEAR(BleedFlow(cmDesign), 1.5, 1e-12);
  EXPECT_NEAR(BleedFlow(cmSteadyState), 2.5, 1e-12);
  // Option 0 takes the value as kg/s, option 1 as a fraction of the 50 kg/s entry flow: 0.02 * 50
  // = 1.0 at design and 0.04 * 50 = 2.0 off design.
  Inputs(1, 0.02, 0.04);
  EXPECT_NEAR(BleedFlow(cmDesign), 1.0, 1e-12);
  EXPECT_NEAR(BleedFlow(cmSteadyState), 2.0, 1e-12);
}

TEST_F(BldCtrl, DeteriorationLeaksOffDesignOnly) {
  ctrl->Leakperc->SetValue(5);
  ctrl->Deteriorated->SetChecked(true);
  // Equal fractions leave the leak as the only difference between the passes: 0.02 * 50 = 1.0 at
  // design, (0.02 + 0.05) * 50 = 3.5 off design.
  Inputs(1, 0.02, 0.02);
  EXPECT_NEAR(BleedFlow(cmDesign), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(ctrl->SFleak, 1.0);
  // The leak adds to the fraction before it scales the 50 kg/s entry flow.
  EXPECT_NEAR(BleedFlow(cmSteadyState), 3.5, 1e-12);
  EXPECT_DOUBLE_EQ(ctrl->SFleak, 1.05);
  // For a mass flow the leak adds (SFleak - 1) kg/s whatever the bleed's size.
  Inputs(0, 1, 1);
  EXPECT_NEAR(BleedFlow(cmDesign), 1.0, 1e-12);
  EXPECT_NEAR(BleedFlow(cmSteadyState), 1.05, 1e-12);
  // Without deterioration applied there is no leak.
  ctrl->Deteriorated->SetChecked(false);
  EXPECT_NEAR(BleedFlow(cmSteadyState), 1.0, 1e-12);
  // The pass sets the factor back to 1 itself; the 1.05 of the earlier pass must not linger.
  EXPECT_DOUBLE_EQ(ctrl->SFleak, 1.0);
}

TEST_F(BldCtrl, SavingTheDeteriorationWritesTheLeakBack) {
  // The percentage is (1.125 - 1) * 100 = 12.5, and both numbers are exact in binary.
  ctrl->SFleak = 1.125;
  ctrl->SaveDeterioration();
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Leakperc->Value()), 12.5);
}

TEST_F(BldCtrl, TheLeakIsAConditionOfTheControl) {
  ctrl->AddMeasurementsAndConditions();
  ASSERT_NE(ctrl->Conditions, nullptr);
  const int i = ctrl->Conditions->IndexOf("Leak");
  ASSERT_GE(i, 0);
  auto* p = static_cast<TParameter*>(ctrl->Conditions->Objects(i));
  // SFleak changes after the condition was added, so the condition has to point at the member
  // itself and not hold a copy.
  ctrl->SFleak = 1.2;
  EXPECT_DOUBLE_EQ(*p->Pvalue, 1.2);
}

TEST_F(BldCtrl, TheInputsLabelAndUnitFollowTheOption) {
  struct Case {
    int Opt;
    const char* Label;
    TParType Type;
  };
  // Option 0 comes twice so that the way back from fraction to mass flow is checked too.
  for (const Case& c : {Case{0, "W bleed", ptMassflow}, Case{1, "W fraction", ptFraction},
                        Case{0, "W bleed", ptMassflow}}) {
    ctrl->ModelOpt->SetItemIndex(c.Opt);
    ctrl->InitializeControlStates();
    EXPECT_EQ(ctrl->FractionOfFlow(), c.Opt == 1);
    for (TNumFld* f : {ctrl->Input1, ctrl->Input1des}) {
      EXPECT_EQ(f->EditLabel()->Caption(), c.Label);
      EXPECT_EQ(f->ParType(), c.Type);
    }
    EXPECT_EQ(ctrl->Input1des->GetIDstring(), std::string(c.Label) + " des");
    TNumColumn* col = ctrl->TransGrid->Columns()->Items(1);
    EXPECT_EQ(col->Title()->Caption(), c.Label);
    EXPECT_EQ(col->ParType(), c.Type);
  }
}

TEST_F(BldCtrl, ChangingTheOptionWarnsOnlyWhileTheOutputIsPosted) {
  ctrl->SetVisible(true);
  ctrl->ModelOpt->SetItemIndex(1);
  ctrl->ModelOptClick(ctrl->ModelOpt);
  EXPECT_TRUE(MessageTexts().empty());
  ctrl->Oinput1->SetChecked(true);
  // The option is still 1, as at the first click, so the warning depends on the checked output
  // box.
  ctrl->ModelOptClick(ctrl->ModelOpt);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts().back(), BleedUnitChangeMsg);
  ctrl->SetVisible(false);
}

TEST_F(BldCtrl, PostsItsValueAsBldctrlWithTheComponentSuffix) {
  ctrl->Oinput1->SetChecked(true);
  ctrl->Oinput1cmd->SetChecked(true);
  Inputs(0, 1.5, 2.5);
  BleedFlow(cmDesign);
  // A name that is found gives an index of 0 or more; the suffix bc is the ID set in SetUp.
  auto& a = t.Model->OutputParameterArray;
  EXPECT_GE(a.GetOutputParameterArrayIndex("Bldctrl_bc"), 0);
  EXPECT_GE(a.GetOutputParameterArrayIndex("Bldctrlcmd_bc"), 0);
}

TEST_F(BldCtrl, TheDesignFlowIsAPublishedPropertyClampedIntoItsRange) {
  EXPECT_TRUE(ctrl->SetPropertyValue("Wbleeddes", 1.75));
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Input1des->Value()), 1.75);
  EXPECT_DOUBLE_EQ(ctrl->GetPropertyValue("Wbleeddes"), 1.75);
  ctrl->Input1des->SetMax(2);
  // A value above the maximum is accepted and reported as set, but stored as the limit: 3 becomes
  // 2.
  EXPECT_TRUE(ctrl->SetPropertyValue("Wbleeddes", 3));
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Input1des->Value()), 2);
}

TEST_F(BldCtrl, TheReportNamesTheBleedNumberFirst) {
  ctrl->BleedNr->SetValue(7);
  TStringList lines;
  ctrl->GeneralDataToLines(&lines);
  ASSERT_GT(lines.Count(), 0);
  EXPECT_NE(lines.Strings(0).find("Bleed flow number"), std::string::npos) << lines.Strings(0);
  EXPECT_NE(lines.Strings(0).find('7'), std::string::npos) << lines.Strings(0);
}

TEST_F(BldCtrl, StoredFieldsRoundTripThroughTheProjectDocument) {
  ctrl->ModelOpt->SetItemIndex(1);
  ctrl->BleedNr->SetValue(12);
  ctrl->Leakperc->SetValue(2.5);
  ctrl->Input1des->SetValue(0.03);
  ctrl->Input1->SetValue(0.04);
  ctrl->Deteriorated->SetChecked(true);
  ctrl->Oinput1->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  ctrl->WriteToXML(node);

  auto* copy = t.Add<TBldCtrlForm>("Copy", {{ltCtrlout}});
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_EQ(copy->ModelOpt->ItemIndex(), 1);
  EXPECT_TRUE(copy->FractionOfFlow());
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->BleedNr->Value()), 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Leakperc->Value()), 2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Input1des->Value()), 0.03);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Input1->Value()), 0.04);
  EXPECT_TRUE(copy->Deteriorated->Checked());
  EXPECT_TRUE(copy->Oinput1->Checked());
}

} // namespace
