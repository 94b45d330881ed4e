// The turbomachinery rules: shaft binding, gear ratio, variable geometry,
// deterioration and the design speed check.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "source/framework/TurbcompformCalc.h"
#include "vcl/NumGrid.h"

namespace {

using zol::test::DialogScope;

// The identifier is trimmed before the lookup, so " 1 " finds the shaft made for "1". The second
// component's 12000 is then dropped without a message, and the speeds below stay at 10000.
TEST(TurbShaft, TheFirstComponentOfAShaftFixesItsDesignSpeed) {
  DialogScope dialogs;
  TModelDynamics d;
  TShaft* first = InitTurbShaft(d, "1", 10000, "Compressor HPC1");
  TShaft* second = InitTurbShaft(d, " 1 ", 12000, "Compressor HPC2");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  ASSERT_EQ(d.Shafts.size(), 1u);
  EXPECT_EQ(first->ID, "1");
  EXPECT_EQ(first->Ntdes, 10000);
  EXPECT_EQ(first->Nt, 10000);
  EXPECT_EQ(first->istate, 0);
  EXPECT_EQ(first->Iinert, 0);
  // Another identifier is another shaft.
  EXPECT_NE(InitTurbShaft(d, "2", 5000, "Turbine LPT"), first);
  EXPECT_EQ(d.Shafts.size(), 2u);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(TurbShaft, AnUnsetDesignSpeedIsTakenFromTheNextComponent) {
  TModelDynamics d;
  // A design speed of -1 marks the shaft as unset, and NaN below is treated alike. The next
  // component to bind supplies the speed: 9000 here, then 9500 after the NaN.
  TShaft* s = d.AddShaft(std::make_unique<TShaft>(0, "HP", -1, 0));
  EXPECT_EQ(InitTurbShaft(d, "HP", 9000, "Compressor HPC"), s);
  EXPECT_EQ(s->Ntdes, 9000);
  s->SetDesignSpeed(std::nan(""));
  InitTurbShaft(d, "HP", 9500, "Compressor HPC");
  EXPECT_EQ(s->Ntdes, 9500);
  // Zero counts as set.
  s->SetDesignSpeed(0);
  // The 9500 is ignored here because 0 is not taken as unset. Binding therefore does not ensure a
  // usable speed; CheckTurbDesignSpeed is what refuses 0.
  InitTurbShaft(d, "HP", 9500, "Compressor HPC");
  EXPECT_EQ(s->Ntdes, 0);
}

TEST(TurbShaft, ABlankShaftIDIsRefused) {
  for (const char* id : {"", "   "}) {
    // A new scope for each identifier starts its own log, so the count of one message below holds
    // on both passes.
    DialogScope dialogs;
    TModelDynamics d;
    // Refusal means a null result and no shaft added, so a caller has to test the pointer before
    // using it.
    EXPECT_EQ(InitTurbShaft(d, id, 10000, "Compressor HPC"), nullptr);
    EXPECT_TRUE(d.Shafts.empty());
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].Text, "No shaft nr. or suffix specified in \rCompressor HPC");
    EXPECT_EQ(dialogs.Log()[0].Type, mtError);
    EXPECT_EQ(dialogs.Log()[0].HelpContext, 85606);
  }
}

TEST(TurbGearRatio, DesignValuesAtTheDesignPointOffDesignValuesOtherwise) {
  // The last two fields are the inputs expected after the call, since GearRatioOfPass can rewrite
  // them as well as return a ratio.
  struct Row {
    TCalcMode Mode;
    bool AutoReset;
    double GR, Nuserspec, GearRatioField;
  };
  // Inputs: Ndes 10000, user speed 9000, design gear ratio 2, off-design 2.5.
  const Row rows[] = {
      {cmDesign, true, 2, 10000, 2},         // inputs reset to design first
      {cmDesign, false, 2, 9000, 2.5},       //
      {cmSteadyState, true, 2.5, 9000, 2.5}, // no reset off-design
      {cmTransient, false, 2.5, 9000, 2.5},
  };
  for (const Row& r : rows) {
    // The inputs are built anew for each row because a design pass with auto reset overwrites the
    // user speed (9000 to 10000) and the gear ratio (2.5 to 2). Reusing them would carry that
    // reset into the next row.
    TTurbSpeedInputs in{.Ndes = 10000, .Nuserspec = 9000, .DesGearRatio = 2, .GearRatio = 2.5};
    // At the design point the ratio is 2 with or without the reset; the reset only decides whether
    // the user's inputs are overwritten too.
    EXPECT_EQ(GearRatioOfPass(r.Mode, r.AutoReset, in), r.GR) << r.Mode << " " << r.AutoReset;
    EXPECT_EQ(in.Nuserspec, r.Nuserspec);
    EXPECT_EQ(in.GearRatio, r.GearRatioField);
    EXPECT_EQ(in.Ndes, 10000);
    EXPECT_EQ(in.DesGearRatio, 2);
  }
}

// Carrier for a schedule grid of two columns: the input variable in column 0 and the angle in
// column 1. The form is the grid's owner and frees it, so the raw pointer is valid only while the
// form lives.
class TScheduleForm : public TForm {
public:
  ZOL_CLASS(TScheduleForm)
  explicit TScheduleForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("TurbForm");
    Grid = new TNumGrid(this);
    Grid->SetName("VarGeomGrid");
    Grid->SetParent(this);
    Grid->SetColCount(2);
  }
  TNumGrid* Grid;
};

struct VarGeomTest : ::testing::Test {
  DialogScope dialogs;
  std::unique_ptr<TScheduleForm> form{NewComponent<TScheduleForm>(nullptr)};
  TVarGeomSchedule vg;
  // None of the factors that the tests check starts at 1, so a factor left alone can be told from
  // one that was reset to 1.
  TScaleFactorSet sf = {0, 1.1, 1.2, 1.3, 1.4, 1.5};
  double inputVar = -99, angle = -99;

  // Rows (80, -10) and (100, 0); effects 1, 0.5 and -0.01 % per degree.
  VarGeomTest() {
    Rows({{80, -10}, {100, 0}});
    vg.ApplySchedule = true;
    vg.Grid = form->Grid;
    vg.VGwceffect = 1;
    vg.VGpreffect = 0.5;
    vg.VGetaeffect = -0.01;
  }
  // Replaces the whole schedule. The extra row is row 0, which holds no schedule data; the points
  // start at row 1.
  void Rows(const std::vector<std::array<double, 2>>& rows) {
    form->Grid->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i)
      for (int c = 0; c < 2; ++c)
        form->Grid->SetDValues(c, static_cast<int>(i) + 1, rows[i][c]);
  }
};

TEST_F(VarGeomTest, ScheduledAngleScalesFlowPressureRatioAndEfficiency) {
  ASSERT_TRUE(SetVariableGeom(cmSteadyState, vg, 90, 7, inputVar, angle, sf));
  EXPECT_EQ(inputVar, 90);
  // 90 lies halfway between 80 and 100, so the angle is halfway between -10 and 0.
  EXPECT_DOUBLE_EQ(angle, -5);
  // Effects are in percent per degree: 1 + (-5)(1)/100 = 0.95 for the flow and 1 + (-5)(0.5)/100 =
  // 0.975 for the pressure ratio.
  EXPECT_DOUBLE_EQ(sf[iSFwc], 0.95);
  EXPECT_DOUBLE_EQ(sf[iSFpr], 0.975);
  // 1 - 0.01 * 25 / 100 = 0.9975. Squaring makes the loss the same for either sign of the angle.
  EXPECT_DOUBLE_EQ(sf[iSFeta], 0.9975); // the square of the deflection
  EXPECT_EQ(sf[iSFbeta], 1.1);
  EXPECT_EQ(sf[iSFnc], 1.2);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(VarGeomTest, NoEffectAtTheDesignPointOrWithoutSchedule) {
  for (TCalcMode m : {cmNone, cmInit, cmDesign}) {
    // Each mode gets a fresh copy of the non-unit factors; otherwise the second mode would pass on
    // what the first had already reset.
    TScaleFactorSet s = sf;
    angle = 3;
    ASSERT_TRUE(SetVariableGeom(m, vg, 90, 7, inputVar, angle, s));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(s, UnitScaleFactors);
  }
  vg.ApplySchedule = false;
  angle = 3;
  ASSERT_TRUE(SetVariableGeom(cmTransient, vg, 90, 7, inputVar, angle, sf));
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(sf, UnitScaleFactors);
}

TEST_F(VarGeomTest, PressureRatioScheduleAndExternalControl) {
  // Over pressure ratio: rows (4, 2) and (8, 6).
  Rows({{4, 2}, {8, 6}});
  // Value 1 selects the pressure ratio, 7, as input in place of the speed, 90: 2 + (7 - 4) / (8 -
  // 4) * 4 = 5.
  vg.SchedParam = 1;
  ASSERT_TRUE(SetVariableGeom(cmSteadyState, vg, 90, 7, inputVar, angle, sf));
  EXPECT_EQ(inputVar, 7);
  EXPECT_DOUBLE_EQ(angle, 5);
  // An external control has set the angle: the schedule is not read.
  vg.ExternalControl = true;
  // A missing grid makes a scheduled pass fail, so success here shows that the grid is not
  // touched. The preset angle of 4 still scales the flow: 1 + 4/100 = 1.04.
  vg.Grid = nullptr;
  angle = 4;
  ASSERT_TRUE(SetVariableGeom(cmSteadyState, vg, 90, 7, inputVar, angle, sf));
  EXPECT_EQ(angle, 4);
  EXPECT_DOUBLE_EQ(sf[iSFwc], 1.04);
}

TEST_F(VarGeomTest, AScheduleThatCannotBeInterpolatedFails) {
  // Two rows at one speed bracket the input: no slope to interpolate on.
  Rows({{80, -10}, {80, -5}, {100, 0}});
  const TScaleFactorSet before = sf;
  EXPECT_FALSE(SetVariableGeom(cmSteadyState, vg, 75, 7, inputVar, angle, sf));
  // A failed pass leaves the factors as they were, with no partial update.
  EXPECT_EQ(sf, before);
  EXPECT_FALSE(dialogs.Log().empty()); // the grid said why
  // No schedule grid at all.
  vg.Grid = nullptr;
  EXPECT_FALSE(SetVariableGeom(cmSteadyState, vg, 90, 7, inputVar, angle, sf));
}

TEST(TurbDeterioration, FactorsFromTheInputsOffDesignOnly) {
  TScaleFactorSet sf = {0, 1.1, 1.2, 1.3, 1.4, 1.5};
  // The two inputs are percent changes of flow and efficiency: 1 - 2/100 = 0.98 and 1 - 1/100 =
  // 0.99. The other factors are not written.
  SetDeteriorationFactors(cmSteadyState, false, true, -2, -1, sf);
  EXPECT_DOUBLE_EQ(sf[iSFwc], 0.98);
  EXPECT_DOUBLE_EQ(sf[iSFeta], 0.99);
  EXPECT_EQ(sf[iSFbeta], 1.1);
  EXPECT_EQ(sf[iSFnc], 1.2);
  EXPECT_EQ(sf[iSFpr], 1.5);
  // The adaptive model's own factors stay.
  TScaleFactorSet adaptive = sf;
  SetDeteriorationFactors(cmSteadyState, true, true, -5, -5, adaptive);
  EXPECT_EQ(adaptive, sf);
  // The design pass, and an engine that is not deteriorated: all 1.
  TScaleFactorSet des = sf;
  // Unlike the off-design pass, this resets the whole set, including the factors that
  // deterioration itself does not drive.
  SetDeteriorationFactors(cmDesign, false, true, -2, -1, des);
  EXPECT_EQ(des, UnitScaleFactors);
  SetDeteriorationFactors(cmSteadyState, false, false, -2, -1, sf);
  EXPECT_EQ(sf, UnitScaleFactors);
}

TEST(TurbDeterioration, SavedFactorsBecomeTheInputs) {
  TScaleFactorSet sf = UnitScaleFactors;
  sf[iSFwc] = 0.97;
  sf[iSFeta] = 1.005;
  double dWc = 0, dEta = 0;
  // The inverse of SetDeteriorationFactors: (0.97 - 1) * 100 = -3 and (1.005 - 1) * 100 = 0.5.
  SaveDeteriorationInputs(sf, dWc, dEta);
  EXPECT_NEAR(dWc, -3, 1e-12);
  EXPECT_NEAR(dEta, 0.5, 1e-12);
}

TEST(TurbDesignSpeed, MustBePositive) {
  // NaN compares false with everything, so a test for n <= 0 would let it through; the rule has to
  // be that n > 0 holds.
  for (double n : {0.0, -1.0, std::nan("")}) {
    DialogScope dialogs;
    EXPECT_FALSE(CheckTurbDesignSpeed(n, "Compressor HPC")) << n;
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].Text, "Design rotor speed must be larger than 0 in Compressor HPC");
    EXPECT_EQ(dialogs.Log()[0].Type, mtError);
    EXPECT_EQ(dialogs.Log()[0].HelpContext, 0);
  }
  DialogScope dialogs;
  EXPECT_TRUE(CheckTurbDesignSpeed(1, "Compressor HPC"));
  EXPECT_TRUE(dialogs.Log().empty());
}

} // namespace
