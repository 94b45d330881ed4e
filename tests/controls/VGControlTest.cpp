// The variable-geometry control: its input and the actual angle it shows
// after a design and an off-design point.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/controls/VGControlForm.h"

using namespace zol::test;

namespace {

// Links a control to a duct between a design and a steady off-design run, reading the angle it
// reports after each calculation once its additional output has been evaluated.
TEST(VGControl, TheActualAngleIsZeroAfterADesignPointAndTheFieldsAfterAnOffDesignPoint) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* src = t.Source("Inlet", 2);
  auto* duct = t.Add<TGasioTestDuct>("Duct", {{ltIn1, 2}, {ltCtrlin}});
  auto* vg = t.Add<TVGControlForm>("VG", {{ltCtrlout}});
  t.Connect(src, ltOut1, duct, ltIn1);
  t.Connect(vg, ltCtrlout, duct, ltCtrlin);
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(vg->Input1->EditLabel()->Caption(), "VG position");
  EXPECT_EQ(vg->Input1->ParType(), ptAngle);
  EXPECT_EQ(vg->Input1_Name, "VG_Angle");
  // Two different nonzero inputs keep the results apart: 0 after the design point can be neither
  // field, and -12.5 after the steady point can only come from Input1.
  vg->Input1des->SetValue(5);
  vg->Input1->SetValue(-12.5);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  ASSERT_TRUE(vg->CalcAdditionalOutput(cmDesign, true));
  EXPECT_EQ(vg->Input1val, 0);
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  ASSERT_TRUE(vg->CalcAdditionalOutput(cmSteadyState, true));
  EXPECT_EQ(vg->Input1val, -12.5);
}

} // namespace
