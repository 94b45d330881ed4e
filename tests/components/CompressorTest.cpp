// Compressor regression table: inlet state and inputs -> exit state, scale
// factors and errors, at the design point and off-design on the scaled map.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Checks one compressor between a source and a sink duct, without a turbine or a solver. The
// fixture builds and prepares this chain, sets a design point and loads an example map; each test
// then changes inputs and runs a design pass, mostly followed by an off-design pass or a bare
// recalculation. The design pass comes first because it fixes the scale factors that the
// off-design results rest on. Nothing drives the flow error to zero here, so the tests can set a
// state by hand and read the error it leaves.
class CompressorTest : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TComprform* comp = nullptr;
  TGasioTestDuct* sink = nullptr;

  void SetUp() override {
    src = t.Source("Inlet", 2);
    comp = t.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
    sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 3}});
    t.Connect(src, ltOut1, comp, ltIn1);
    t.Connect(comp, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    comp->ShaftID->SetText("1");
    comp->Ndes->SetValue(10000);
    comp->Betamapdes->SetValue(0.5);
    comp->PRdesFld->SetValue(6.92);
    comp->ETAdes->SetValue(0.825);
    // The speed is imposed, so that the compressor's beta state and flow
    // error stand alone; the shaft's speed state comes with the turbine.
    comp->ModelOpt->SetItemIndex(1);
    // Equal to the design speed, so that the off-design pass runs at 100 % corrected speed as long
    // as the inflow is unchanged.
    comp->Nuserspec->SetValue(10000);
    ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  }
};

TEST_F(CompressorTest, DefaultsAndKeys) {
  // A fresh component is needed for the defaults, since SetUp has overwritten several on comp: the
  // design beta is 0.5 there against 0.8 here.
  std::unique_ptr<TComprform> owned(NewComponent<TComprform>(nullptr));
  TComprform& c = *owned;
  EXPECT_EQ(c.CompName->Text(), "Compressor");
  EXPECT_EQ(c.ID->Text(), "c");
  EXPECT_EQ(static_cast<double>(c.Nuserspec->Value()), 16540);
  EXPECT_EQ(static_cast<double>(c.ETAdes->Value()), 0.825);
  EXPECT_EQ(static_cast<double>(c.PRdesFld->Value()), 6.92);
  EXPECT_EQ(static_cast<double>(c.HXratioNumFld->Value()), 0.5);
  EXPECT_EQ(static_cast<double>(c.Betamapdes->Value()), 0.8);
  // The stored key is the component's name, which here differs from the member's name. Renaming it
  // would break the keys checked below.
  EXPECT_EQ(c.PRdesFld->Name(), "PRdes");
  EXPECT_EQ(c.DefaultCompColor(), RGB(135, 206, 250));
  EXPECT_TRUE(c.NoWErrEq->Visible());
  EXPECT_TRUE(c.BleedsTSheet->TabVisible());
  ASSERT_NE(c.CompressorMap(), nullptr);
  EXPECT_EQ(c.CompressorMap()->Maptype, mtCompressor);

  // Stored under the field names and read back.
  comp->PRdesFld->SetValue(12.5);
  comp->dPRperc->SetValue(-1.5);
  comp->Osm->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  comp->WriteToXML(node);
  for (const char* key : {"PRdes", "dPRperc", "HXratioNumFld", "Osm", "ShaftID", "ModelOpt", "Ndes",
                          "Nuserspec", "ETAdes", "PolytropicCheckFld", "NoWErrEq", "Betamapdes",
                          "Ncmapdes", "MapOptionsRadioGrpFld", "SchedParamRadioGrp", "VGpreffect",
                          "dETAperc", "Oncperc", "Onrpm"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  // Reading into a second model shows that the values come from the node: 12.5 could not be left
  // over from the default of 6.92.
  TGasioTestModel t2;
  auto* other = t2.Add<TComprform>("HPC", {{ltIn1, 2}});
  other->ReadFromXML(node, false);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->PRdesFld->Value()), 12.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->dPRperc->Value()), -1.5);
  EXPECT_TRUE(other->Osm->Checked());
  EXPECT_EQ(other->ShaftID->Text(), "1");
}

TEST_F(CompressorTest, DesignPassScalesTheMapToTheDesignPoint) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // The map's design point (Nc 1.0, beta 0.5).
  EXPECT_NEAR(comp->PRmapdes, 13.48, 0.05);
  EXPECT_NEAR(comp->Etamapdes, 0.83, 0.005);
  const TScaleFactorSet& sf = comp->SF();
  // The pressure ratio is scaled by its rise above 1, so that a ratio of 1 on the map stays 1.
  // With a map value of 13.48 the factor is 5.92 / 12.48, about 0.474.
  EXPECT_DOUBLE_EQ(sf[iSFpr], (6.92 - 1) / (comp->PRmapdes - 1));
  EXPECT_DOUBLE_EQ(sf[iSFwc], comp->In1des.Wc / comp->Wcmapdes);
  EXPECT_DOUBLE_EQ(sf[iSFnc], 10000 / (1.0 * comp->In1.RotorspeedCorrectionFactor));
  EXPECT_NEAR(sf[iSFeta], 0.825 / comp->Etamapdes, 1e-12);
  EXPECT_TRUE(comp->TurbMap()->MapScaled);
  // Exit state: the design pressure ratio and efficiency, all flow passes.
  EXPECT_NEAR(comp->Out1.Pt / comp->In1.Pt, 6.92, 1e-9);
  EXPECT_DOUBLE_EQ(comp->ETA, 0.825);
  EXPECT_DOUBLE_EQ(comp->Out1.W, 10);
  EXPECT_NEAR(comp->Werror, 0, 1e-12);
  // A lower bound: 0.2857 is 0.4 / 1.4, the loss-free exponent for a heat capacity ratio of 1.4,
  // which gives about 501 K. At an efficiency of 0.825 the exit must be hotter.
  EXPECT_GT(comp->Out1.Tt, 288.15 * std::pow(6.92, 0.2857));
  EXPECT_NEAR(comp->dHWadiab, 10 * (comp->Out1.H - comp->In1.H), 1e-6);
  // Torque is power over angular speed; 10000 rpm is about 1047 rad/s.
  EXPECT_NEAR(comp->TQshaft, comp->dHWadiab / (M_PI * 10000 / 30), 1e-9);
  ASSERT_NE(comp->Shaft, nullptr);
  EXPECT_DOUBLE_EQ(comp->Shaft->Pabsorbed, comp->dHWadiab);
}

TEST_F(CompressorTest, OffDesignAtTheDesignStatesReproducesTheDesignPoint) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Kept now, because the off-design pass writes its own result into the same exit state.
  const double ttDes = comp->Out1.Tt;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(t.Model->Nstates, 1); // map beta
  EXPECT_EQ(t.Model->Nerrors, 1); // W-Wmap
  EXPECT_NEAR(comp->Werror, 0, 1e-9);
  EXPECT_NEAR(comp->PR, 6.92, 1e-9);
  EXPECT_NEAR(comp->ETA, 0.825, 1e-9);
  EXPECT_NEAR(comp->Out1.Tt, ttDes, 1e-6);
  EXPECT_NEAR(comp->Ncperc, 100, 1e-9);
  // A higher beta moves towards surge: less flow, a positive flow error.
  t.Model->State[comp->istateBeta] = 1.2;
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  // The source still delivers its flow while the map flow falls, so the flow minus the map flow
  // turns positive.
  EXPECT_GT(comp->Werror, 0);
  EXPECT_GT(comp->PR, 6.92);
  EXPECT_GT(comp->SurgeMargin, 0);
}

TEST_F(CompressorTest, OnlyAVaryingReynoldsFactorHasTheInletIndexComputed) {
  // The sample map's factor varies: the index is computed off design.
  TTurbCompMap* m = comp->TurbMap();
  ASSERT_TRUE(m->ReynoldsFactorVaries());
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Lowered only after the design pass, so that the inlet's Reynolds index falls below its design
  // value and the ratio of the two below 1.
  src->Delivered.Pt *= 0.9;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_TRUE(comp->UsesReynoldsIndex());
  const double eta = comp->ETA, rniRel = comp->In1.RNIrel;
  ASSERT_GT(rniRel, m->RNI[2]); // the upper factor holds
  ASSERT_LT(rniRel, 1);

  // One factor over the whole range: the index is not needed, the
  // efficiency is the same to the last bit.
  const auto rni = m->RNI;
  const auto f = m->f_RNI;
  // The inlet's ratio lies above the second point, where this factor already applied. Levelling
  // the first point therefore removes the variation without changing the factor in use.
  m->f_RNI[1] = m->f_RNI[2];
  EXPECT_FALSE(comp->UsesReynoldsIndex());
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  // Compared exactly on purpose: skipping the index must not change even the rounding.
  EXPECT_EQ(comp->ETA, eta);

  // A varying factor again (a map read anew): the index comes back at once.
  m->RNI = rni;
  m->f_RNI = f;
  // With the ratio below 1 and the upper point at 2, the factor now comes from the sloping line
  // between the points instead of the constant end.
  m->RNI[2] = 2; // now above the inlet's ratio: the line holds
  ASSERT_TRUE(comp->UsesReynoldsIndex());
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_EQ(comp->In1.RNIrel, rniRel);
  // Multiplying the former efficiency by the new factor is right only because the factor behind
  // that efficiency was 1.
  EXPECT_NEAR(comp->ETA, eta * m->ReynoldsFactor(rniRel), 1e-15);
  EXPECT_LT(comp->ETA, eta);
}

TEST_F(CompressorTest, DeteriorationScalesTheOffDesignMap) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Set after the design pass, so that the map is scaled for the undamaged compressor and the
  // percentages act on top of that scaling.
  comp->Deteriorated->SetChecked(true);
  comp->dWcperc->SetValue(-2);
  comp->dETAperc->SetValue(-1);
  comp->dPRperc->SetValue(-3);
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_DOUBLE_EQ(comp->SFdeter()[iSFwc], 0.98);
  EXPECT_DOUBLE_EQ(comp->SFdeter()[iSFeta], 0.99);
  EXPECT_DOUBLE_EQ(comp->SFdeter()[iSFpr], 0.97);
  EXPECT_NEAR(comp->ETA, 0.825 * 0.99, 1e-9);
  // The deterioration factor also acts on the rise above 1: 0.97 * 5.92 + 1 = 6.7424, not 0.97 *
  // 6.92.
  EXPECT_NEAR(comp->PR, 0.97 * 5.92 + 1, 1e-9);
  // The error is a fraction, not a mass flow: 10 comes in, the map passes 9.8, and 0.2 / 10 =
  // 0.02.
  EXPECT_NEAR(comp->Werror, 0.02, 1e-9);
  EXPECT_DOUBLE_EQ(comp->GetdPRperc(), -3);
}

// Without a map the design pass can take pressure ratio and efficiency straight from the inputs
// and leaves the scale factors at 1. Off design there is nothing to read them from, so the pass
// must fail with a message.
TEST_F(CompressorTest, NoMapDesignUsesTheDesignInputsAndRefusesOffDesign) {
  comp->MapOptionsRadioGrpFld->SetItemIndex(2);
  comp->NoWErrEq->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_DOUBLE_EQ(comp->SF()[iSFpr], 1);
  EXPECT_DOUBLE_EQ(comp->SF()[iSFwc], 1);
  EXPECT_FALSE(comp->TurbMap()->MapScaled);
  EXPECT_NEAR(comp->PR, 6.92, 1e-12);
  EXPECT_FALSE(RunOffDesignPass(t.Model));
  const auto texts = MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("\"No map\" option selected in "), std::string::npos);
}

TEST_F(CompressorTest, StatesFollowTheSpeedAndMapOptions) {
  // One combination of options with the counts it must give. ShaftIndex is the shaft's speed
  // state, or -1 where the speed is no state.
  struct Row {
    int SpeedOpt, MapOpt;
    bool NoWErr;
    int States, Errors, ShaftIndex;
  };
  // Speed option 0 adds the rotor speed as a state and map option 0 adds beta, so 0/0 gives two
  // states and 1/0 only beta. The flow error goes when NoWErr is set. States and errors need not
  // match in number, as nothing is solved.
  for (const Row& r : {Row{0, 0, false, 2, 1, 1}, Row{1, 0, false, 1, 1, -1},
                       Row{0, 1, false, 1, 1, 1}, Row{2, 1, true, 0, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << r.SpeedOpt << "/" << r.MapOpt);
    comp->ModelOpt->SetItemIndex(r.SpeedOpt);
    comp->MapOptionsRadioGrpFld->SetItemIndex(r.MapOpt);
    comp->NoWErrEq->SetChecked(r.NoWErr);
    ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
    t.Model->DefineModelStatesAndErrors(cmSteadyState, true);
    EXPECT_EQ(t.Model->Nstates, r.States);
    EXPECT_EQ(t.Model->Nerrors, r.Errors);
    EXPECT_EQ(comp->Shaft->istate, r.ShaftIndex);
  }
}

TEST_F(CompressorTest, ADesignMapPointWithoutPressureRiseIsRefused) {
  // A map without pressure rise cannot be scaled to a pressure ratio.
  TCompressorMap* m = comp->CompressorMap();
  // An embedded map is not read again at initialisation.
  comp->Map1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  // Rows and columns count from 1. A pressure ratio of 1 everywhere makes the map's rise 0, which
  // would be the divisor of the pressure scale factor.
  for (int r = 1; r <= m->Nrows; ++r)
    for (int c = 1; c <= m->Ncols; ++c)
      m->Ctable3.Writable()[r][c] = 1.0;
  EXPECT_FALSE(RunDesignPass(t.Model));
  const auto texts = MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("SFpr"), std::string::npos);
  EXPECT_NE(texts.back().find("map design point"), std::string::npos);
}

TEST_F(CompressorTest, ZeroDesignSpeedFailsTheComponentCheck) {
  for (double n : {0.0, -1.0}) {
    comp->Ndes->SetValue(n);
    EXPECT_FALSE(comp->CheckComponent(cmDesign));
  }
  // Read after the loop, so the text is checked for the last speed, -1; the refusal itself is
  // checked for both.
  EXPECT_NE(MessageTexts().back().find("Design rotor speed must be larger than 0 in "),
            std::string::npos);
}

// A bleed of 0.1 takes 1 of the inflow of 10 and leaves 9 at the exit. With an enthalpy fraction
// of 0.5 it carries half the rise, so the work is 9 + 0.5 = 9.5 times dH.
TEST_F(CompressorTest, BleedsLeaveWithTheirShareOfTheWork) {
  TNumGrid* g = comp->BleedsGrid;
  g->SetCells(bcNr, 1, "1");
  g->SetCells(bcType, 1, "Fraction constant");
  g->SetCells(bcFrac, 1, "0.1");
  g->SetCells(bcdHFrac, 1, "0.5");
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(comp->Out1.W, 9, 1e-12);
  const double dH = comp->Out1.H - comp->In1.H;
  // The bleed misses half the enthalpy rise.
  EXPECT_NEAR(comp->dHWadiab, 10 * dH - 0.5 * 1 * dH, 1e-6 * comp->dHWadiab);
  // Looked up by the number typed in the grid's bcNr cell, not by its row.
  TBleed* bl = t.Model->Dynamics.GetBleedbyNr(1);
  ASSERT_NE(bl, nullptr);
  EXPECT_NEAR(bl->BleedFlowConditions.W, 1, 1e-12);
  TStringList lines;
  comp->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("Compressor Bleed flows:"), std::string::npos);
}

TEST_F(CompressorTest, ABleedTypedOrClearedBetweenPassesCountsFromTheNextPass) {
  TNumGrid* g = comp->BleedsGrid;
  g->SetCells(bcNr, 1, "1");
  g->SetCells(bcFrac, 1, "0.1");
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // A number and a fraction without a type make no bleed yet, so the full flow reaches the exit.
  EXPECT_NEAR(comp->Out1.W, 10, 1e-12);
  // The type is matched regardless of case and surrounding spaces.
  g->SetCells(bcType, 1, " fraction CONSTANT ");
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(comp->Out1.W, 9, 1e-12);
  // The number and fraction stay in their cells; the type alone switches the bleed off.
  g->SetCells(bcType, 1, "None");
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(comp->Out1.W, 10, 1e-12);
}

TEST_F(CompressorTest, OutputNamesAndStateReport) {
  // Makes the rotor speed a state, which the report below lists first and which moves beta to
  // index 2.
  comp->ModelOpt->SetItemIndex(0);
  for (TCheckFld* f : {comp->Osm, comp->Obetamap, comp->Odeterioration, comp->Ounscaledmappars})
    f->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  t.Model->UpdateOutputParameterArray();
  const std::string id = comp->CompParID();
  for (const std::string& name : {"SM" + id, "Betamap" + id, "dPR_det" + comp->RatioStr(),
                                  "Wcmap" + id, "Ncmap" + id, "ETAmap" + id, "PRmap" + id})
    EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex(name), 0) << name;
  // The states must be defined before the report is written, as it prints their indices.
  t.Model->DefineModelStatesAndErrors(cmSteadyState, true);
  TStringList lines;
  comp->StateErrorInfoToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s :
       {"Name     Index    Description", "State 1      1    rotor speed",
        "State 2      2    map beta value", "Error 1      1    mass flow - map mass flow"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

// A state that merely multiplied the design beta would keep it at 0 for any value. Here the state
// is beta plus 1 instead: 1 gives 0 and 1.1 gives 0.1.
TEST_F(CompressorTest, AZeroDesignBetaStillMovesWithItsState) {
  comp->Betamapdes->SetValue(0);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(comp->Betamap, 0, 1e-15);
  t.Model->State[comp->istateBeta] = 1.1;
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_NEAR(comp->Betamap, 0.1, 1e-12);
  // And back: the state of a beta value.
  EXPECT_TRUE(comp->SetStateFromData());
  EXPECT_NEAR(t.Model->State[comp->istateBeta], 1.1, 1e-12);
}

TEST_F(CompressorTest, HeatSoakAddsHeatOnlyInTransients) {
  comp->HeatX->SetChecked(true);
  comp->Voldyn->SetChecked(true);
  comp->Volume->SetValue(0.05);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  const double ttDes = comp->Out1.Tt;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  // Steady passes exchange no heat with the material even with the option on, so the exit
  // temperature must equal the design value.
  EXPECT_EQ(comp->Qhsoak, 0);
  EXPECT_NEAR(comp->Out1.Tt, ttDes, 1e-6);
  // A colder inflow in a transient: the warm material heats the gas, which
  // takes more work.
  t.Model->SetSteadyStateDynamics();
  t.Model->dt = 0.05;
  // Colder than the inflow of the steady pass, with the material still at its earlier, warmer
  // temperature.
  src->Delivered = AirState(260, 101325, 10);
  ASSERT_TRUE(RunOffDesignPass(t.Model, cmTransient)) << AllMessages();
  EXPECT_GT(comp->Qhsoak, 0);
  EXPECT_TRUE(std::isfinite(comp->Out1.Tt));
  EXPECT_GT(comp->dHWht, 0);
}

} // namespace
