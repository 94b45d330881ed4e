// The control switch: its radio group mirrored into Input1, the answer it
// gives the case-control base, the group's enabling by "Active", its
// parameter operations without parameters, and its stored fields.
#include <gtest/gtest.h>

#include "CtrlTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/controls/SwitchCtrl.h"

namespace zol::test {
namespace {

class SwitchCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TSwitchCtrlForm* sw = m.AddForm<TSwitchCtrlForm>("Switch", {});
  double Input1() { return static_cast<double>(sw->Input1->Value()); }
};

TEST_F(SwitchCtrl, TheGroupSetsInput1AndAnOpenedDialogShowsIt) {
  EXPECT_EQ(sw->SwitchOptRGF->Items()->Text(), "(0)   disabled\r\n(1)   enabled\r\n");
  sw->SwitchOptRGF->SetItemIndex(1);
  EXPECT_EQ(Input1(), 1);
  sw->SwitchOptRGF->SetItemIndex(0);
  EXPECT_EQ(Input1(), 0);

  // Input1 set elsewhere (a stored or driven value): the opened dialog shows it.
  sw->Input1->SetValue(1);
  sw->SetVisible(true);
  sw->InitializeControlStates();
  EXPECT_EQ(sw->SwitchOptRGF->ItemIndex(), 1);
  EXPECT_TRUE(sw->SwitchOptRGF->Enabled());
  // Clearing "Active" disables the group, checking it enables it again.
  sw->ActiveCheckFld->SetChecked(false);
  EXPECT_FALSE(sw->SwitchOptRGF->Enabled());
  sw->ActiveCheckFld->SetChecked(true);
  EXPECT_TRUE(sw->SwitchOptRGF->Enabled());
  sw->SetVisible(false);
}

TEST_F(SwitchCtrl, ApplyingTheCaseInputsFollowsTheGroupOrWithoutActiveInput1) {
  struct Case {
    bool Active;
    int Item;
    double Input1;
    bool Apply;
  };
  // Input1 is set after the group, so that the two can disagree.
  const Case cases[] = {{true, 1, 0, true},   {true, 0, 1, false},      {false, 0, 1, true},
                        {false, 1, 0, false}, {false, 0, 1e-15, false}, {false, 0, 2e-15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Active << " " << c.Item << " " << c.Input1);
    sw->ActiveCheckFld->SetChecked(c.Active);
    sw->SwitchOptRGF->SetItemIndex(c.Item);
    sw->Input1->SetValue(c.Input1);
    EXPECT_EQ(sw->ApplyCaseInputsEnabled(), c.Apply);
  }
}

TEST_F(SwitchCtrl, ItHasNoParametersAndItsModelOptionIsHidden) {
  EXPECT_EQ(sw->Caption(), "Control Switch Properties");
  EXPECT_EQ(sw->CompName->Text(), "Switch"); // named by the model
  EXPECT_EQ(sw->ID->Text(), "sw");
  EXPECT_FALSE(sw->ModelOpt->Visible());
  EXPECT_EQ(sw->CaseCtrlParCount(), 0);
  // Validating and rebuilding its columns meet no parameter.
  sw->ValidateAllCaseCtrlPars();
  sw->UpdateSeriesColumns();
  EXPECT_TRUE(sw->CheckDuplicates());
  // A series driven by the switch alone has no active inputs.
  EXPECT_FALSE(sw->CaseControlActiveCheck());
  EXPECT_TRUE(AnyMessageContains(CaseCtrlNoActiveInputsMsg));
}

TEST_F(SwitchCtrl, ThePassStartsWithTheSwitchOnOrOff) {
  m.SetCase(ctpSteadyState);
  for (int item : {0, 1}) {
    sw->SwitchOptRGF->SetItemIndex(item);
    ASSERT_TRUE(m.Init(cmSteadyState));
    EXPECT_TRUE(sw->CalcListBegin(cmSteadyState)) << item;
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(SwitchCtrl, TheSwitchStateRoundTripsThroughTheProjectDocument) {
  sw->SwitchOptRGF->SetItemIndex(1);
  sw->ActiveCheckFld->SetChecked(false);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  sw->WriteToXML(node);
  auto* copy = m.AddForm<TSwitchCtrlForm>("Copy", {});
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_EQ(copy->SwitchOptRGF->ItemIndex(), 1);
  EXPECT_EQ(static_cast<double>(copy->Input1->Value()), 1);
  EXPECT_FALSE(copy->ActiveCheckFld->Checked());
  EXPECT_TRUE(copy->ApplyCaseInputsEnabled());
}

} // namespace
} // namespace zol::test
