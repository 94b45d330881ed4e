// The thermodynamic options form: its one option, its storage in the field
// XML, the revert to defaults and the parent-node buttons.
#include <gtest/gtest.h>

#include <memory>

#include "source/options/ThermoDynOptions.h"
#include "tests/options/OptionFormsTestModel.h"

TEST(ThermoDynOptions, RealGasIsOnByDefaultAndStoredInXml) {
  std::unique_ptr<TThermoDynOptionsForm> f(NewComponent<TThermoDynOptionsForm>(nullptr));
  EXPECT_EQ(f->IDstr(), "Thermodynamic Options");
  EXPECT_EQ(f->HelpContext(), 25045);
  EXPECT_TRUE(f->RealGas->Checked());
  EXPECT_EQ(f->RealGas->Caption(), "Real gas effects map correction");

  f->RealGas->SetChecked(false);
  TXmlDocument doc;
  TXmlNode node = doc.New("ThermoDynOptions");
  f->WriteToXML(node);
  std::unique_ptr<TThermoDynOptionsForm> g(NewComponent<TThermoDynOptionsForm>(nullptr));
  ASSERT_TRUE(g->ReadFromXML(node, true));
  EXPECT_FALSE(g->RealGas->Checked());

  g->RevertToDefaultBtn->Click();
  EXPECT_TRUE(g->RealGas->Checked());
}

TEST(ThermoDynOptions, ParentButtonsGoToTheModel) {
  optionforms_test::TOptionsTestModel model;
  auto* f = NewComponent<TThermoDynOptionsForm>(&model);
  f->RevertToParentBtn->Click();
  f->CopyToParentBtn->Click();
  ASSERT_EQ(model.Reverted.size(), 1u);
  EXPECT_EQ(model.Reverted[0], f);
  ASSERT_EQ(model.Copied.size(), 1u);
  // Without a model the buttons do nothing.
  std::unique_ptr<TThermoDynOptionsForm> lone(NewComponent<TThermoDynOptionsForm>(nullptr));
  lone->RevertToParentBtn->Click();
  lone->CopyToParentBtn->Click();
}
