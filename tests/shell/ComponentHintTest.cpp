// The hint a person sees over the diagram of the sample turbojet: a block,
// or a control on it, names the component, its ID and its class; a line
// link without a form names the link; everything else keeps its own hint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

class ComponentHint : public ::testing::Test {
protected:
  TShellTestEnv env;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;

  TModelform* OpenSample() {
    WriteFileBytes(dir.File("turbojet.mxl"),
                   ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    return main->OpenProject(dir.File("turbojet.mxl"), false, false);
  }
};

TEST_F(ComponentHint, ABlockOrAControlOnItNamesTheComponentItsIDAndItsClass) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  std::vector<std::string> hints;
  for (TZOLcomp* b : m->DiagramBlocks()) {
    const std::string hint = Application->ActivateHint(b);
    hints.push_back(hint);
    for (int i = 0; i < b->ControlCount(); ++i)
      EXPECT_EQ(Application->ActivateHint(b->Controls(i)), hint);
  }
  const std::vector<std::string> expected{
      "Inlet  ID: i\r\nClass: Inlet",
      "Compressor  ID: c\r\nClass: Compressor",
      "FuelControl  ID: \r\nClass: Manual fuel control",
      "Combustor  ID: cc\r\nClass: Combustor or Afterburner",
      "Turbine  ID: t\r\nClass: Turbine",
      "Nozzle  ID: e\r\nClass: Convergent or Con-Di exhaust",
  };
  EXPECT_EQ(hints, expected);

  // A line link has no form: its own name.
  TZOLcomp* link = CopyZOLcompForModel(GetZOLcompFromCompLib("Linkbar"), m);
  ASSERT_TRUE(link);
  link->SetName("Linkbar1");
  link->SetParent(m->ModelBox);
  EXPECT_EQ(Application->ActivateHint(link), "Linkbar: Linkbar1");

  // Anything else keeps its own hint.
  m->ModelBox->SetHint("the diagram");
  EXPECT_EQ(Application->ActivateHint(m->ModelBox), "the diagram");
}

TEST_F(ComponentHint, AClosedWindowNoLongerAnswers) {
  TModelform* first = OpenSample();
  TModelform* second = OpenSample();
  ASSERT_TRUE(first && second);
  TZOLcomp* block = second->DiagramBlocks().front();
  const std::string hint = Application->ActivateHint(block);
  delete first;
  EXPECT_EQ(Application->ActivateHint(block), hint);
}

} // namespace
