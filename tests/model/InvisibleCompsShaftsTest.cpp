// The shafts overview of the invisible-components pane: every turbomachine
// under its shaft by kind, and the controls that act on a shaft (load,
// rotor speed) under theirs.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

TEST(InvisibleCompsShafts, FansAndShaftControlsAreFiledUnderTheirShaft) {
  DialogScope dialogs;
  TGasioTestModel t;
  struct Row {
    const char *formClass, *name, *shaft;
  };
  // Control order is the order of placing.
  const Row rows[] = {{"TComprForm", "HPC", "1"},
                      {"TFan", "Fan", "2"},
                      {"TTurbin", "HPT", "1"},
                      {"TLoadCtrlForm", "Load", "2"},
                      {"TRotorSpeedCtrlForm", "Speed", " 1 "},
                      {"TFuelCtrlForm", "Fuel", ""}};
  for (const Row& r : rows) {
    TZOLcompform* f = t.Builder.Add(r.formClass, r.name);
    ASSERT_TRUE(f) << r.formClass;
    if (*r.shaft) {
      ASSERT_TRUE(TModelBuilder::SetText(f, "ShaftID", r.shaft)) << r.formClass;
    }
  }
  TInvisibleCompsFrame* pane = t.Model->InvisibleCompsFrame();
  pane->ShowItems();
  std::string shown;
  for (TXmlNode s : pane->ModelShaftsXmlDoc->Root().Children()) {
    shown += s.AttributeByName("ID") + ":";
    for (TXmlNode c : s.Children())
      shown += " " + c.AttributeByName("CompType") + " " + c.AttributeByName("ID") + ";";
    shown += "\n";
  }
  // The fuel control acts on no shaft.
  EXPECT_EQ(shown, "1: Compressor HPC; Turbine HPT; Control Speed;\n"
                   "2: Fan Fan; Control Load;\n");
}
