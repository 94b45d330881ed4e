// The shaft load control: the torque and power its shaft absorbs, its totals
// and their outputs, and the missing-shaft refusals.
#include <gtest/gtest.h>

#include <memory>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/controls/LoadCtrlForm.h"

using namespace zol::test;

namespace {

// Runs the load control inside a small gas model and compares the power put on the shaft with
// hand-calculated values. The fixture links inlet, duct and control once and names shaft 1 as the
// one to load; a pass then gives the model a new shaft at the wanted speed and calculates it.
// Torque, power and shaft ID are read during the pass, so a test sets them first. The shaft
// pointer is replaced by the next pass and must not be kept across it.
class LoadCtrl : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = t.Source("Inlet", 2);
  TGasioTestDuct* duct = t.Add<TGasioTestDuct>("Duct", {{ltIn1, 2}, {ltCtrlin}});
  TLoadCtrlForm* lc = t.Add<TLoadCtrlForm>("Load", {{ltCtrlout}});
  TShaft* shaft = nullptr;

  void SetUp() override {
    t.Connect(src, ltOut1, duct, ltIn1);
    // Linked only to be on the calculation list.
    t.Connect(lc, ltCtrlout, duct, ltCtrlin);
    lc->ID->SetText("lc");
    lc->ShaftID->SetText("1");
    lc->Onettrqout->SetChecked(true);
    lc->Onetpwout->SetChecked(true);
    ASSERT_TRUE(t.Prepare()) << (MessageTexts().empty() ? "" : MessageTexts().back());
  }
  // One off-design pass with the shaft at Nt rpm.
  bool Pass(double Nt) {
    t.Model->Dynamics.Clear();
    shaft = t.Model->Dynamics.AddShaft(std::make_unique<TShaft>(-1, "1", 3000, 1));
    // The speed is set apart from the constructor's 3000, so a test can pass 0 for a standing
    // shaft; absorbed power starts at 0, so what is read afterwards comes from this pass alone.
    shaft->Nt = Nt;
    shaft->Pabsorbed = 0;
    return t.Model->Calc(cmSteadyState);
  }
  double Output(const char* Name) {
    auto& a = t.Model->OutputParameterArray;
    const int i = a.GetOutputParameterArrayIndex(Name);
    EXPECT_GE(i, 0) << Name;
    return i < 0 ? -1 : a[i].Value;
  }
};

TEST_F(LoadCtrl, TheShaftAbsorbsTheTorqueAtItsSpeedPlusThePower) {
  lc->Input1->SetValue(100);
  lc->Input2->SetValue(5000);
  ASSERT_TRUE(Pass(3000));
  // 3000 rpm is 314.159 rad/s, so 100 Nm gives 31415.93 W and the 5000 W come on top. The torque
  // total is that sum over the speed: 36415.93 / 314.159 = 115.9155 Nm.
  EXPECT_NEAR(shaft->Pabsorbed, 36415.93, 0.01);
  EXPECT_NEAR(lc->LoadPower, 36415.93, 0.01);
  EXPECT_NEAR(lc->LoadTorque, 115.9155, 1e-4);
  EXPECT_GT(Output("TRQ_total_lc"), 0);
  EXPECT_GT(Output("PW_total_lc"), 0);
  // A standing shaft takes the power only, and the torque total is 0.
  ASSERT_TRUE(Pass(0));
  EXPECT_DOUBLE_EQ(shaft->Pabsorbed, 5000);
  EXPECT_DOUBLE_EQ(lc->LoadTorque, 0);
  EXPECT_DOUBLE_EQ(Output("TRQ_total_lc"), 0);
}

TEST_F(LoadCtrl, AMissingShaftStopsThePass) {
  struct Case {
    const char* ID;
    std::string Message;
  };
  // Pass adds shaft 1 both times, so an empty ID and 7 both find no match.
  for (const Case& c : {Case{"", "No shaft nr. or suffix specified in \r" + lc->IDstr()},
                        Case{"7", "Shaft 7 in " + lc->IDstr() + "\r does not exist "}}) {
    lc->ShaftID->SetText(c.ID);
    EXPECT_FALSE(Pass(3000)) << c.ID;
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts().back(), c.Message);
  }
}

TEST_F(LoadCtrl, TheDesignInputsArePublishedProperties) {
  EXPECT_TRUE(lc->SetPropertyValue("TQdes", 250));
  EXPECT_TRUE(lc->SetPropertyValue("PWdes", 1e5));
  EXPECT_DOUBLE_EQ(static_cast<double>(lc->Input1des->Value()), 250);
  EXPECT_DOUBLE_EQ(lc->GetPropertyValue("PWdes"), 1e5);
}

} // namespace
