// The turbomachinery base as its components use it: shaft binding, the gear
// ratio of a pass, variable geometry and deterioration on the map, control
// states, map controls and output names.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Two compressors in series on shaft "1" between a source and a duct, with maps loaded and speeds
// set but nothing calculated yet. Tests change the inputs first and then run the step they are
// about.
class TurbcompBase : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TComprform* c1 = nullptr;
  TComprform* c2 = nullptr;

  // Builds the chain by station number: source 2, LPC 2 to 25, HPC 25 to 3, sink 3. The links have
  // to be in place before Prepare. A failing ASSERT in SetUp makes GoogleTest skip the test body,
  // so the tests can rely on the maps.
  void SetUp() override {
    src = t.Source("Inlet", 2);
    c1 = t.Add<TComprform>("LPC", {{ltIn1, 2}, {ltOut1, 25}});
    c2 = t.Add<TComprform>("HPC", {{ltIn1, 25}, {ltOut1, 3}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 3}});
    t.Connect(src, ltOut1, c1, ltIn1);
    t.Connect(c1, ltOut1, c2, ltIn1);
    t.Connect(c2, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    for (TComprform* c : {c1, c2}) {
      c->ShaftID->SetText("1");
      c->Betamapdes->SetValue(0.5);
      // Item 1 is the option with a user-specified speed, the one that opens Nuserspec.
      c->ModelOpt->SetItemIndex(1);
      c->PRdesFld->SetValue(2.5);
      ASSERT_TRUE(LoadTurbMap(c, ExampleMapFile("turbojet_compressor.map")));
    }
    // The design speeds differ on purpose, so that a test can tell which component fixed the speed
    // of the common shaft. Each user speed equals its design speed, which starts both at 100 %.
    c1->Ndes->SetValue(10000);
    c1->Nuserspec->SetValue(10000);
    c2->Ndes->SetValue(12000);
    c2->Nuserspec->SetValue(12000);
  }
};

// Components are bound to shafts by the text of their shaft ID. The first one creates the shaft
// and gives it its design speed of 10000; the second joins it and keeps its own input of 12000.
TEST_F(TurbcompBase, TheFirstComponentOfAShaftFixesItsDesignSpeed) {
  ASSERT_TRUE(t.Model->CalcInitComponents()) << AllMessages();
  ASSERT_EQ(t.Model->Dynamics.Shafts.size(), 1u);
  EXPECT_EQ(c1->Shaft, c2->Shaft);
  EXPECT_EQ(c1->Shaft->ID, "1");
  EXPECT_EQ(c1->Shaft->Ntdes, 10000);
  EXPECT_EQ(static_cast<double>(c2->Ndes->Value()), 12000);
}

TEST_F(TurbcompBase, ABlankShaftIDFailsTheInitialisation) {
  // Blanks count as no ID at all, and one unbound component is enough to fail the whole
  // initialisation.
  c2->ShaftID->SetText("   ");
  EXPECT_FALSE(t.Model->CalcInitComponents());
  EXPECT_NE(MessageTexts().back().find("No shaft nr. or suffix specified in \r"),
            std::string::npos);
  EXPECT_EQ(zol::DialogLog().back().HelpContext, 85606);
}

// CalcListBegin chooses the ratio at the start of each pass: the off-design input (3) in steady
// state, the design input (2) at the design point.
TEST_F(TurbcompBase, GearRatioPerMode) {
  c1->DesGearRatioNumFld->SetValue(2);
  c1->GearRatioNumFld->SetValue(3);
  c1->Nuserspec->SetValue(5000);
  ASSERT_TRUE(c1->CalcListBegin(cmSteadyState));
  EXPECT_EQ(c1->GearRatio, 3);
  ASSERT_TRUE(c1->CalcListBegin(cmDesign));
  EXPECT_EQ(c1->GearRatio, 2);
  // With the automatic reset active, the design pass also overwrites the off-design inputs: the
  // user speed goes from 5000 to the design speed 10000 and the ratio from 3 to 2.
  if (c1->AutoResetToDesign()) {
    EXPECT_EQ(static_cast<double>(c1->Nuserspec->Value()), 10000);
    EXPECT_EQ(static_cast<double>(c1->GearRatioNumFld->Value()), 2);
  }
}

TEST_F(TurbcompBase, VariableGeometryScheduleOnCorrectedSpeed) {
  c1->ApplyVarGeomSchedule->SetChecked(true);
  TNumGrid* g = c1->VarGeomGrid;
  g->SetRowCount(3);
  // Cells are addressed as column, row; row 0 holds the headings, so the schedule starts in row 1.
  g->SetCells(0, 1, "80");
  g->SetCells(1, 1, "-10");
  g->SetCells(0, 2, "100");
  g->SetCells(1, 2, "0");
  c1->VGwceffect->SetValue(1);
  c1->VGpreffect->SetValue(0.5);
  c1->VGetaeffect->SetValue(-0.01);
  c1->Ncperc = 90;
  ASSERT_TRUE(c1->SetVariableGeom(cmSteadyState));
  // Halfway between 80 and 100 % speed lies halfway between -10 and 0 degrees.
  EXPECT_DOUBLE_EQ(c1->VaneAngle, -5);
  // Flow and pressure effects are percent per degree: 1 - 5 * 1 / 100 = 0.95 and 1 - 5 * 0.5 / 100
  // = 0.975. The efficiency effect grows with the square of the angle: 1 - 0.01 * 25 / 100 =
  // 0.9975, so it has the same sign for both directions.
  EXPECT_DOUBLE_EQ(c1->SFvg()[3], 0.95);
  EXPECT_DOUBLE_EQ(c1->SFvg()[5], 0.975);
  EXPECT_DOUBLE_EQ(c1->SFvg()[4], 0.9975);
  EXPECT_DOUBLE_EQ(c1->SFvg()[1], 1);
  EXPECT_DOUBLE_EQ(c1->SFvg()[2], 1);
  // The design point ignores the schedule.
  ASSERT_TRUE(c1->SetVariableGeom(cmDesign));
  EXPECT_EQ(c1->VaneAngle, 0);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(c1->SFvg()[i], 1);
  // A schedule whose speeds do not rise cannot be interpolated.
  g->SetCells(0, 2, "80");
  EXPECT_FALSE(c1->SetVariableGeom(cmSteadyState));
}

// With the pressure ratio as schedule parameter, a pressure effect would change the very value the
// schedule is read with, so the input is zeroed and locked. External control does not read the
// schedule and opens it again.
TEST_F(TurbcompBase, ScheduleOnPressureRatioHasNoPressureEffect) {
  c1->ApplyVarGeomSchedule->SetChecked(true);
  c1->VGpreffect->SetValue(0.5);
  c1->SchedParamRadioGrp->SetItemIndex(1);
  c1->InitializeControlStates();
  EXPECT_EQ(static_cast<double>(c1->VGpreffect->Value()), 0);
  EXPECT_FALSE(c1->VGpreffect->Enabled());
  EXPECT_EQ(c1->VarGeomScheduleGbox->Caption(), "Schedule (ascending PR)");
  c1->VarGeomExternalControl->SetChecked(true);
  c1->InitializeControlStates();
  EXPECT_TRUE(c1->VGpreffect->Enabled());
}

TEST_F(TurbcompBase, DeteriorationOnlyOffDesign) {
  c1->Deteriorated->SetChecked(true);
  c1->dWcperc->SetValue(-2);
  c1->dETAperc->SetValue(-1);
  c1->SetDeterioration(cmSteadyState);
  // The inputs are percentages: -2 gives 1 - 0.02 = 0.98 for the flow and -1 gives 0.99 for the
  // efficiency.
  EXPECT_DOUBLE_EQ(c1->SFdeter()[3], 0.98);
  EXPECT_DOUBLE_EQ(c1->SFdeter()[4], 0.99);
  c1->SetDeterioration(cmDesign);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(c1->SFdeter()[i], 1);
  // Factors found elsewhere become the inputs.
  c1->SFdeter()[3] = 0.97;
  c1->SFdeter()[4] = 0.995;
  c1->SaveDeterioration();
  // The way back is (factor - 1) * 100, so 0.97 becomes -3. A small tolerance is needed because
  // 0.97 has no exact binary form.
  EXPECT_NEAR(static_cast<double>(c1->dWcperc->Value()), -3, 1e-12);
  EXPECT_NEAR(static_cast<double>(c1->dETAperc->Value()), -0.5, 1e-12);
}

TEST_F(TurbcompBase, MapOptionsSetTheMapDesignPointControls) {
  c1->MapOptionsRadioGrpFld->SetEnabled(true);
  c1->MapOptionsRadioGrpFld->SetItemIndex(1);
  c1->InitializeMapControls();
  // Option 1 replaces the 0.5 from SetUp by a fixed 1.0 and locks the field.
  EXPECT_EQ(static_cast<double>(c1->Betamapdes->Value()), 1.0);
  EXPECT_FALSE(c1->Betamapdes->Enabled());
  c1->MapOptionsRadioGrpFld->SetItemIndex(2);
  c1->InitializeMapControls();
  EXPECT_FALSE(c1->Ncmapdes->Enabled());
  EXPECT_TRUE(c1->WerrorNoteLabel->Visible());
}

TEST_F(TurbcompBase, OperatingCurveOutputsCheckAndLockPRAndFlow) {
  c1->Omappars->SetChecked(true);
  c1->SetMapCurveOutput();
  EXPECT_TRUE(c1->Opr->Checked());
  EXPECT_TRUE(c1->Owcin->Checked());
  EXPECT_FALSE(c1->Opr->Enabled());
  EXPECT_FALSE(c1->Owcin->Enabled());
  c1->Omappars->SetChecked(false);
  c1->SetMapCurveOutput();
  EXPECT_TRUE(c1->Opr->Enabled());
  // Switching the curve off only unlocks the two outputs; they stay checked, as their earlier
  // state is not restored.
  EXPECT_TRUE(c1->Owcin->Checked());
}

TEST_F(TurbcompBase, OutputNames) {
  // Both get the same ID so that they still share a shaft. Shaft outputs end in this ID, component
  // outputs in CompParID, and the two must differ for the names below to prove anything.
  c1->ShaftID->SetText("HP");
  c2->ShaftID->SetText("HP");
  for (TCheckFld* f : {c1->Onrpm, c1->Onperc, c1->Oncomprpm, c1->Ogearratio, c1->Oncperc,
                       c1->Omapscalefact, c1->Odhw, c1->Oeta, c1->Otq})
    f->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // The array is built from the checked outputs, so it has to be updated after the boxes are set.
  // A negative index means that a name is missing.
  t.Model->UpdateOutputParameterArray();
  const std::string id = c1->CompParID();
  for (const std::string& name : {std::string("NHP"), std::string("N%HP"), "N" + id, "GR%" + id,
                                  "Nc" + id, "PWshaft" + id, "Eta" + id, "TQ" + id})
    EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex(name), 0) << name;
  EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex("SFNc" + c1->RatioStr()), 0);
}

TEST_F(TurbcompBase, OnlyTheFirstComponentOfAShaftKeepsItsShaftSpeedOutputs) {
  TOutputOptions* o = t.Model->OutpOptions;
  ASSERT_NE(o, nullptr);
  // The list holds the shafts already dealt with. It is empty for c1, and the test adds "1" itself
  // before c2's turn, which makes c2 the later component and clears its shaft outputs.
  o->ShaftIDList.Clear();
  c1->Onrpm->SetChecked(true);
  c1->SetOutputOptionsFromList(false);
  o->ShaftIDList.Add("1");
  c2->Onrpm->SetChecked(true);
  c2->Onperc->SetChecked(true);
  c2->SetOutputOptionsFromList(false);
  EXPECT_TRUE(c1->Onrpm->Checked());
  EXPECT_FALSE(c2->Onrpm->Checked());
  EXPECT_FALSE(c2->Onperc->Checked());
}

TEST_F(TurbcompBase, PublishedPropertiesKeepFieldLimits) {
  EXPECT_TRUE(c1->SetPropertyValue("VGwcEffect : Double", 5000));
  // Values set by property name pass through the limits of the field: 5000 is cut to 1000, yet the
  // call still succeeds.
  EXPECT_EQ(static_cast<double>(c1->VGwceffect->Value()), 1000);
  EXPECT_TRUE(c1->SetPropertyValue("SFnc : Double", 1.5));
  EXPECT_EQ(c1->SF()[iSFnc], 1.5);
  EXPECT_TRUE(c1->SetPropertyValue("MapDesBETA : Double", 0.7));
  EXPECT_EQ(static_cast<double>(c1->Betamapdes->Value()), 0.7);
}

TEST_F(TurbcompBase, ReportLines) {
  // All five writers append to the same list. Only headings are looked for, not values, so the
  // test does not depend on the numbers.
  c1->ApplyVarGeomSchedule->SetChecked(true);
  c1->Deteriorated->SetChecked(true);
  TStringList lines;
  c1->GeneralDataToLines(&lines);
  c1->DesignDataToLines(&lines);
  c1->MapDataToLines(&lines);
  c1->VarGeometryDataToLines(&lines);
  c1->DeteriorationDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"Shaft nr./suffix", "User specified Rotor speed", "Gear ratio",
                        "Rotor speed", "Design % rotor speed", "Design gear ratio",
                        "Isentropic efficiency", "Map design rotor speed", "Map Design Beta value",
                        "Delta corrected flow per o vane/blade angle defl.",
                        "Delta PR-1 per o vane/blade angle defl.",
                        "Variable geometry schedule:", "Delta Pressure Ratio"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST_F(TurbcompBase, TheReynoldsCorrectionLowersTheOffDesignEfficiency) {
  // The order matters: the design pass fixes the map scaling, then the steady-state equations are
  // set up, and only then can an off-design pass give the reference efficiency.
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  const double eta = c1->ETA;
  // At a tenth of the pressure the Reynolds index drops a decade.
  TTurbCompMap* m = c1->TurbMap();
  // A two-point table, counted from 1: factor 0.9 at an index of 0.1 rising to 1.0 at 1.0. It is
  // filled in after the reference efficiency has been taken.
  m->RNI[1] = 0.1;
  m->RNI[2] = 1.0;
  m->f_RNI[1] = 0.9;
  m->f_RNI[2] = 1.0;
  src->Delivered = AirState(288.15, 10132.5, 1);
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  // Guards the comparison below: at an index of 1 the factor would be 1 and the test would show
  // nothing.
  ASSERT_LT(c1->In1.RNIrel, 1);
  EXPECT_NEAR(c1->ETA, eta * m->ReynoldsFactor(c1->In1.RNIrel), 1e-9);
  EXPECT_LT(c1->ETA, eta);
}

TEST_F(TurbcompBase, UserSpeedInputIsEnabledOnlyWithThatOption) {
  c1->Nuserspec->SetEnabled(true);
  for (int opt : {0, 1, 2}) {
    c1->ModelOpt->SetItemIndex(opt);
    c1->InitializeControlStates();
    // (An off-design input is active as the node and case type allow.)
    EXPECT_EQ(c1->Nuserspec->Enabled(),
              opt == 1 && c1->ControlActiveForCfgAndCase(c1->Nuserspec, true))
        << opt;
  }
}

TEST_F(TurbcompBase, AUserSpeedTurbineSetsItsShaftAtTheStartOfAPass) {
  // Added without links, since only the binding to the shaft is tested.
  auto* turb = t.Add<TTurbin>("PT", {});
  turb->ShaftID->SetText("1");
  turb->ModelOpt->SetItemIndex(1);
  turb->Nuserspec->SetValue(9000);
  ASSERT_TRUE(t.Model->CalcInitComponents()) << AllMessages();
  ASSERT_TRUE(turb->InitShaft());
  ASSERT_TRUE(turb->CalcListBegin(cmSteadyState));
  // In user-speed mode the turbine drives the shaft: CalcListBegin writes its 9000 there. The
  // percentage refers to the shaft's design speed of 10000, fixed by the first compressor, hence
  // 90.
  EXPECT_EQ(turb->Shaft->Nt, 9000);
  EXPECT_DOUBLE_EQ(turb->Shaft->Nperc, 90);
}

} // namespace
