// The heat exchanger base and the recuperator: the counter-flow relation,
// a recuperator between two air sources (hot flow 1, cold flow 2) against
// air properties that do not come from the code, the design specifications
// and their refusals, the second visit, the default effectiveness relation,
// the effectiveness map, the iterated design heat flow of a specified design
// effectiveness, the custom table's clipboard and units, the published
// properties and the form's round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "platform/XmlDoc.h"
#include "TurboTestComps.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Recuperator.h"
#include "source/gas/GasProps.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "source/model/ModelForm.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

// Hot source (10 kg/s, 900 K) into flow 1, cold source (12 kg/s, 600 K)
// into flow 2, each flow on to a sink.
class RecuperatorBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource *hot = nullptr, *cold = nullptr;
  THXForm* rec = nullptr;
  TGasioTestDuct *sink1 = nullptr, *sink2 = nullptr;

  void SetUp() override {
    hot = t.Source("Hot", 3);
    cold = t.Source("Cold", 6);
    rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
    ASSERT_NE(rec, nullptr);
    sink1 = t.Add<TGasioTestDuct>("Sink1", {{ltIn1, -1}});
    sink2 = t.Add<TGasioTestDuct>("Sink2", {{ltIn1, -1}});
    t.Connect(hot, ltOut1, rec, ltIn1);
    t.Connect(cold, ltOut1, rec, ltIn2);
    t.Connect(rec, ltOut1, sink1, ltIn1);
    t.Connect(rec, ltOut2, sink2, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    hot->Delivered = AirState(900, 3e5, 10);
    cold->Delivered = AirState(600, 4e5, 12);
  }
  bool Design() { return RunDesignPass(t.Model); }
  bool OffDesign() { return RunOffDesignPass(t.Model); }
  // The states that carry the heat flows of the last pass.
  void StatesFromHeatFlows() {
    rec->Qstate1 = rec->Q1;
    rec->Qstate2 = rec->Q2;
    ASSERT_TRUE(rec->SetStateFromData());
  }
};

} // namespace

TEST(CounterFlowRelation, NtuAndItsInverse) {
  using HX = THeatExchangerform;
  struct {
    double Eff, Rc, NTU;
  } const cases[] = {{0.8, 0.9, 3.364722}, {0.8, 1.0, 4.0}, {0.5, 0.0, std::log(2.0)}};
  for (const auto& c : cases) {
    EXPECT_NEAR(HX::CounterFlowNTU(c.Eff, c.Rc), c.NTU, 1e-6) << c.Eff << " " << c.Rc;
    EXPECT_NEAR(HX::CounterFlowEffectiveness(c.NTU, c.Rc), c.Eff, 1e-6) << c.Eff << " " << c.Rc;
  }
  EXPECT_EQ(HX::CounterFlowNTU(0, 0.5), 0);
  EXPECT_EQ(HX::CounterFlowNTU(1, 0.5), static_cast<double>(std::numeric_limits<float>::max()));
}

TEST(DefaultEffectivenessRelation, SurfacesAndTechnology) {
  struct {
    int surface;
    double WperV, tf, eff;
  } const cases[] = {
      {0, 0, 0, 0.930740},  {0, 0, 0.5, 0.944601},  {0, 0, 1, 0.958462},
      {0, 10, 0, 0.885140}, {0, 10, 0.5, 0.898724}, {0, 10, 1, 0.912308},
      {1, 10, 0, 0.793333}, {1, 10, 0.5, 0.829020}, {1, 10, 1, 0.864706},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(THXForm::DefaultEffectiveness(c.surface, c.WperV, c.tf), c.eff, 1e-6)
        << c.surface << " " << c.WperV << " " << c.tf;
}

TEST_F(RecuperatorBench, DesignTemperatureChangeSetsTheHeatFlowAndEffectiveness) {
  rec->QdesspecRGrpFld->SetItemIndex(1);
  rec->dTflow1des->SetValue(-150);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(rec->WCp1, 11208.86, 0.05);
  EXPECT_NEAR(rec->WCp2, 12611.94, 0.05);
  EXPECT_NEAR(rec->Rc, 0.88875, 1e-5);
  EXPECT_NEAR(rec->Qhxmaxstst, 3.25974e6, 10);
  EXPECT_NEAR(rec->Qdescalc, 1.65641e6, 10);
  EXPECT_NEAR(rec->EffDes, 0.508142, 1e-6);
  EXPECT_NEAR(rec->Out1.Tt, 750, 1e-3);
  EXPECT_DOUBLE_EQ(rec->Q1, -rec->Q2);
  EXPECT_NEAR(rec->Qdes->Value(), rec->Qdescalc, 1);
}

TEST_F(RecuperatorBench, FixedEffectivenessOffDesign) {
  rec->Qdes->SetValue(1.5e6);
  ASSERT_TRUE(Design()) << AllMessages();
  rec->EffNumFld->SetValue(0.8);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(rec->Qhxmaxstst, 3.25974e6, 10);
  EXPECT_NEAR(rec->Q2, 2.60780e6, 30);
  EXPECT_DOUBLE_EQ(rec->Q1, -rec->Q2);
  // The first pass runs on the design heat flows: its errors are not zero.
  Dvector& e = t.Model->ErrorVector();
  EXPECT_GT(std::fabs(e[rec->ierror1]), 0.1);
  EXPECT_GT(std::fabs(e[rec->ierror2]), 0.1);
  StatesFromHeatFlows();
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(e[rec->ierror1], 0, 1e-9);
  EXPECT_NEAR(e[rec->ierror2], 0, 1e-9);
  EXPECT_NEAR(rec->Out1.Tt, 661.606, 2e-3);
  EXPECT_NEAR(rec->Out2.Tt, 802.129, 2e-3);
}

TEST_F(RecuperatorBench, HeatCapacityRateOutputsInBothUnitSystems) {
  // 10 kg/s of air at 900 K and 12 kg/s at 600 K: 11208.86 and 12611.94
  // W/K, shown in [J/s K], or in [Btu/R s] (1 W/K = 0.00170607 Btu/(R s)).
  rec->Owcp->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  struct {
    int32_t units;
    double factor;
    const char* unit;
  } const cases[] = {{1, 1, "[J/s K]"}, {2, 0.00170607122723, "[Btu/R s]"}};
  for (const auto& c : cases) {
    rec->CompUnitsCBoxFld->SetItemIndex(c.units);
    t.Model->UpdateOutputParameterArray();
    const TOutputParameterArray& a = t.Model->OutputParameterArray;
    for (auto [name, wcp] : {std::pair{"WCp1", 11208.86}, std::pair{"WCp2", 12611.94}}) {
      const int32_t i = a.GetOutputParameterArrayIndex(name + rec->CompParID());
      ASSERT_GE(i, 0) << name;
      EXPECT_NEAR(a[i].Value, wcp * c.factor, 2e-4 * wcp * c.factor) << name << c.unit;
      EXPECT_EQ(a[i].S_unit, c.unit) << name;
      EXPECT_EQ(a[i].S_format, "0.00") << name;
    }
  }
}

TEST_F(RecuperatorBench, DesignHeatFluxUpToTheMaximum) {
  // The exact maximum is accepted.
  ASSERT_TRUE(Design()) << AllMessages(); // Qdes 0: no heat
  const double qmax = rec->Qhxmaxstst;
  rec->Qdes->SetValue(qmax);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(rec->EffDes, 1, 1e-12);
  rec->Qdes->SetValue(qmax * 1.001);
  EXPECT_FALSE(Design());
  EXPECT_TRUE(AnyMessageContains("Conflicting data for design heat flux Q")) << AllMessages();
}

TEST_F(RecuperatorBench, EqualInletTemperaturesAtTheDesignPoint) {
  cold->Delivered = AirState(900, 4e5, 12);
  rec->Qdes->SetValue(1e5);
  EXPECT_FALSE(Design());
  EXPECT_TRUE(AnyMessageContains("max Q (~WCpmin*(In1.Tt-In2.Tt) cannot be 0")) << AllMessages();
}

TEST_F(RecuperatorBench, ZeroHeatFluxScalesStatesByTheDesignFlow) {
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(rec->Qdesinit, 500000 * 10);
  EXPECT_EQ(rec->Q1, 0);
  EXPECT_NEAR(rec->Out1.Tt, 900, 1e-3);
}

TEST_F(RecuperatorBench, OnlyFlowOneReadyLeavesFlowTwoAlone) {
  rec->Qdes->SetValue(1.5e6);
  ASSERT_TRUE(Design()) << AllMessages();
  rec->EffNumFld->SetValue(0.8);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  // A pass in which only the hot side is ready yet.
  rec->CalculationReset();
  cold->Calculated = false;
  const TGasconditions out2 = rec->Out2;
  Dvector& e = t.Model->ErrorVector();
  e[rec->ierror1] = 123;
  e[rec->ierror2] = 456;
  ASSERT_TRUE(rec->Calc(cmSteadyState)) << AllMessages();
  EXPECT_TRUE(rec->Out1Defined);
  EXPECT_FALSE(rec->Out2Defined);
  EXPECT_EQ(rec->Out2.Tt, out2.Tt);
  EXPECT_EQ(rec->Out2.Pt, out2.Pt);
  EXPECT_EQ(e[rec->ierror1], 123);
  EXPECT_EQ(e[rec->ierror2], 456);
}

TEST_F(RecuperatorBench, DefaultRelationScaledAtDesignAndTheVolumeRefusal) {
  rec->Qdes->SetValue(2e6);
  rec->ModelOpt->SetItemIndex(2);
  rec->HXVolumeNumFld->SetValue(1);
  rec->InitializeControlStates();
  ASSERT_TRUE(Design()) << AllMessages();
  const double effdes = rec->EffDes;
  ASSERT_TRUE(OffDesign()) << AllMessages();
  // Same flows: the scaled relation gives the design effectiveness back.
  EXPECT_NEAR(rec->Eff, effdes, 1e-12);
  hot->Delivered = AirState(900, 3e5, 5);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(rec->Eff,
              effdes * THXForm::DefaultEffectiveness(0, 5, 0) /
                  THXForm::DefaultEffectiveness(0, 10, 0),
              1e-12);
  rec->HXVolumeNumFld->SetValue(0);
  EXPECT_FALSE(OffDesign());
  EXPECT_TRUE(AnyMessageContains("Heat exchanger volume\r\ncannot be")) << AllMessages();
}

TEST_F(RecuperatorBench, WallStorageNeedsAPositiveWall) {
  struct {
    TNumFld* THXForm::*field;
  } const cases[] = {{&THXForm::KhxwallFld}, {&THXForm::DwallhxFld}, {&THXForm::AeffhxFld}};
  for (const auto& c : cases) {
    SCOPED_TRACE((rec->*c.field)->Name());
    rec->HeatX_internal->SetChecked(true);
    const double keep = (rec->*c.field)->Value();
    (rec->*c.field)->SetValue(0);
    rec->ResetComp();
    EXPECT_FALSE(Design());
    EXPECT_TRUE(AnyMessageContains("must be above 0")) << AllMessages();
    (rec->*c.field)->SetValue(keep);
  }
}

TEST(RecuperatorProjectXml, FieldsAndCustomTableRoundTripAndTheOuterWallStaysOff) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  rec->ModelOpt->SetItemIndex(3);
  rec->EffNumFld->SetValue(0.77);
  rec->QdesspecRGrpFld->SetItemIndex(2);
  rec->Texit1des->SetValue(650);
  rec->EffdesNumFld->SetValue(0.7);
  rec->DPresetQdesCheckFld->SetChecked(true);
  rec->WCpMapDes1->SetValue(120);
  rec->HeatX_internal->SetChecked(true);
  rec->KhxwallFld->SetValue(20);
  rec->TechFactNumFld->SetValue(0.4);
  rec->HXVolumeNumFld->SetValue(2.5);
  rec->HXTypeRG->SetItemIndex(1);
  rec->VarTypeRGB->SetItemIndex(1);
  rec->CustomEffGrid->SetRowCount(3);
  rec->CustomEffGrid->SetDValues(0, 1, 0.5);
  rec->CustomEffGrid->SetDValues(1, 1, 0.9);
  rec->CustomEffGrid->SetDValues(0, 2, 1.0);
  rec->CustomEffGrid->SetDValues(1, 2, 0.8);
  rec->HeatX->SetChecked(true);
  rec->HeatSinkFlow2EnabledCheckFld->SetChecked(true);

  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  rec->WriteToXML(node);
  auto* other = dynamic_cast<THXForm*>(t.Add("THXform", "Rec2"));
  ASSERT_NE(other, nullptr);
  other->ReadFromXML(node, false);
  other->AfterLoad();
  EXPECT_EQ(other->ModelOpt->ItemIndex(), 3);
  EXPECT_DOUBLE_EQ(other->EffNumFld->Value(), 0.77);
  EXPECT_EQ(other->QdesspecRGrpFld->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(other->Texit1des->Value(), 650);
  EXPECT_DOUBLE_EQ(other->EffdesNumFld->Value(), 0.7);
  EXPECT_TRUE(other->DPresetQdesCheckFld->Checked());
  EXPECT_DOUBLE_EQ(other->WCpMapDes1->Value(), 120);
  EXPECT_TRUE(other->HeatX_internal->Checked());
  EXPECT_DOUBLE_EQ(other->KhxwallFld->Value(), 20);
  EXPECT_DOUBLE_EQ(other->TechFactNumFld->Value(), 0.4);
  EXPECT_DOUBLE_EQ(other->HXVolumeNumFld->Value(), 2.5);
  EXPECT_EQ(other->HXTypeRG->ItemIndex(), 1);
  EXPECT_EQ(other->VarTypeRGB->ItemIndex(), 1);
  ASSERT_EQ(other->CustomEffGrid->RowCount(), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->CustomEffGrid->DValues(0, 2)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->CustomEffGrid->DValues(1, 2)), 0.8);
  // Heat exchangers use neither outer-wall heat soak nor heat-sink coupling.
  EXPECT_FALSE(other->HeatX->Checked());
  EXPECT_FALSE(other->HeatSinkFlow2EnabledCheckFld->Checked());
}

// Heat exchangers hide the outer-wall heat-soak controls (the wall between
// their flows stores heat of its own), not their tab, which holds the volume
// dynamics they use; a heat soak ticked all the same (a stored project) is
// neither calculated (the regression tables' transient rows with it hold
// Qhsoak 0) nor reported. A duct keeps it.
TEST(HeatExchangerForms, HideTheOuterWallHeatSoakButNotTheVolumeDynamics) {
  struct {
    const char* Class;
    bool HeatExchanger;
  } const forms[] = {{"THXform", true}, {"TIntCoolForm", true}, {"TDuctform", false}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.Class);
    TGasioTestModel t;
    DialogScope dialogs;
    auto* g = dynamic_cast<TGasioductform*>(t.Add(f.Class, "C"));
    ASSERT_NE(g, nullptr);
    g->HeatX->SetChecked(true);
    g->HeatX_2->SetChecked(true);
    g->FormShow(g);
    EXPECT_TRUE(g->GasDynTSheet->TabVisible());
    EXPECT_TRUE(g->Voldyn->Visible());
    EXPECT_TRUE(g->VolFlow1GBox->Visible());
    for (TControl* c : std::initializer_list<TControl*>{g->HeatSoakActiveLabel, g->HeatSoakPanel1})
      EXPECT_EQ(c->Visible(), !f.HeatExchanger) << c->Name();
    if (f.HeatExchanger) {
      EXPECT_FALSE(g->HeatSoakPanel2->Visible());
    }
    EXPECT_EQ(g->HeatSinkTSheet->TabVisible(), !f.HeatExchanger);
    TStringList lines;
    g->GasDynHXToLines(&lines);
    EXPECT_EQ(lines.Text().find("Heat soakage data:") != std::string::npos, !f.HeatExchanger)
        << lines.Text();
  }
}

TEST(RecuperatorForm, EnabledStatesByOption) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  struct {
    int model, var, des;
    bool eff, tech, vol, grid, qdes;
    const char *col0, *des0;
  } const cases[] = {
      {0, 0, 0, true, false, false, false, true, "W/Vol", "Heat flux"},
      {1, 0, 1, false, false, false, false, false, "W/Vol", "Heat flux"},
      {2, 0, 3, false, true, true, false, true, "W/Vol", "Heat flux iteration start"},
      {3, 0, 2, false, false, true, true, false, "W/Vol", "Heat flux"},
      {3, 1, 0, false, false, false, true, true, "Wc*Cpc/Wh*Cph", "Heat flux"},
  };
  for (const auto& c : cases) {
    rec->ModelOpt->SetItemIndex(c.model);
    rec->VarTypeRGB->SetItemIndex(c.var);
    rec->QdesspecRGrpFld->SetItemIndex(c.des);
    rec->InitializeControlStates();
    SCOPED_TRACE(c.model * 100 + c.var * 10 + c.des);
    EXPECT_EQ(rec->EffNumFld->Enabled(), c.eff);
    EXPECT_EQ(rec->TechFactNumFld->Enabled(), c.tech);
    EXPECT_EQ(rec->HXTypeRG->Enabled(), c.tech);
    EXPECT_EQ(rec->HXVolumeNumFld->Enabled(), c.vol);
    EXPECT_EQ(rec->CustomEffGrid->Enabled(), c.grid);
    EXPECT_EQ(rec->Qdes->Enabled(), c.qdes);
    EXPECT_EQ(rec->CustomEffGrid->Columns()->Items(0)->Title()->Caption(), c.col0);
    // With a specified effectiveness the heat flux is the iteration's start.
    EXPECT_EQ(rec->QdesspecRGrpFld->Items()->Strings(0), c.des0);
  }
}

namespace {

// An effectiveness map linear in both capacity rates (exact under linear
// interpolation): eff = 0.9 - 0.002 x - 0.001 y on a 3 x 3 grid 0 .. 100.
void FillEffectivenessMap(TMap2in_1out& M) {
  M.Ncols = M.Nrows = 3;
  for (int i = 1; i <= 3; ++i)
    M.Xin.Writable()[i] = M.Yin.Writable()[i] = 50.0 * (i - 1);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c)
      M.Ctable1.Writable()[r][c] = 0.9 - 0.002 * M.Xin[c] - 0.001 * M.Yin[r];
  M.MapLoaded = true;
}

} // namespace

TEST_F(RecuperatorBench, EffectivenessMapScaledOnTheDesignPoint) {
  rec->Qdes->SetValue(1.5e6);
  rec->ModelOpt->SetItemIndex(1);
  rec->Map1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  FillEffectivenessMap(*rec->HXMap());
  // The design capacity rates sit on the map's middle node (0.75).
  rec->WCpMapDes1->SetValue(50);
  rec->WCpMapDes2->SetValue(50);
  ASSERT_TRUE(Design()) << AllMessages();
  const double effdes = rec->EffDes, wcp1 = rec->WCp1, wcp2 = rec->WCp2;
  EXPECT_NEAR(effdes, 0.46016, 1e-5);
  EXPECT_NEAR(rec->EffMap, 0.75, 1e-12);
  EXPECT_NEAR(rec->GetPropertyValue("SFwcp1"), wcp1 / 50, 1e-9);
  EXPECT_NEAR(rec->GetPropertyValue("SFwcp2"), wcp2 / 50, 1e-9);
  EXPECT_NEAR(rec->GetPropertyValue("SFeffness"), effdes / 0.75, 1e-12);
  EXPECT_TRUE(rec->HXMap()->MapScaled);
  // Off design at 8 of 10 kg/s hot flow (same temperatures): the hot rate
  // maps to 40, the cold one stays on 50.
  hot->Delivered = AirState(900, 3e5, 8);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(rec->WCp1map, 40, 1e-9);
  EXPECT_NEAR(rec->WCp2map, 50, 1e-9);
  EXPECT_NEAR(rec->Eff, effdes / 0.75 * (0.9 - 0.08 - 0.05), 1e-9);

  // A design-only run needs no map: unscaled, the design effectiveness.
  t.Model->ODinit = false;
  ASSERT_TRUE(t.Model->Calc(cmDesign)) << AllMessages();
  EXPECT_DOUBLE_EQ(rec->GetPropertyValue("SFeffness"), 1);
  EXPECT_FALSE(rec->HXMap()->MapScaled);
  // Map design rates of 0 cannot scale the map.
  t.Model->ODinit = true;
  rec->WCpMapDes2->SetValue(0);
  EXPECT_FALSE(Design());
  EXPECT_TRUE(AnyMessageContains("Map design heat capacity rates (W.Cp) must be larger than 0"))
      << AllMessages();
}

TEST_F(RecuperatorBench, SpecifiedDesignEffectivenessIteratesTheDesignHeatFlow) {
  // The design point's state "Q design" is driven by "Effdes spec-calc"
  // until the design effectiveness is the one asked for (0.6 of the
  // 3.25974 MW maximum).
  rec->QdesspecRGrpFld->SetItemIndex(3);
  rec->EffdesNumFld->SetValue(0.6);
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    rec->DPresetQdesCheckFld->SetChecked(reset);
    rec->Qdes->SetValue(1e6); // the iteration's start
    ASSERT_TRUE(t.Model->CalcDesignPoint("DP", false, false, true, true)) << AllMessages();
    EXPECT_GT(rec->iEffdesstate, 0);
    EXPECT_EQ(t.Model->ErrorDescription[rec->iEffdeserror], "Effdes spec-calc");
    EXPECT_NEAR(rec->EffDes, 0.6, 1e-4);
    EXPECT_NEAR(rec->Qdescalc, 0.6 * 3.25974e6, 0.6 * 3.25974e6 * 1e-4);
    EXPECT_NEAR(rec->Q2, rec->Qdescalc, 1e-6 * rec->Qdescalc);
    // Only with the reset the heat flux field takes the iteration's result.
    EXPECT_DOUBLE_EQ(Val(rec->Qdes), reset ? rec->Qdescalc : 1e6);
    TStringList lines;
    rec->StateErrorDPInfoToLines(&lines);
    EXPECT_GE(lines.IndexOf(Format("State 1  %5d    Q design", {rec->iEffdesstate})), 0)
        << lines.Text();
    EXPECT_GE(
        lines.IndexOf(Format("Error 1  %5d    Effdes specified - calculated", {rec->iEffdeserror})),
        0)
        << lines.Text();
  }
}

TEST(RecuperatorForm, CustomTableClipboardGraphAndUnits) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  rec->ModelOpt->SetItemIndex(3);
  TNumGrid* g = rec->CustomEffGrid;
  // Pasted below the title line, copied back out, through the table's
  // pop-up menu.
  ASSERT_NE(g->PopupMenu(), nullptr);
  auto popupItem = [g](const std::string& Caption) -> TMenuItem* {
    TMenuItem* items = g->PopupMenu()->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Caption() == Caption) return items->Items(i);
    return nullptr;
  };
  TMenuItem* paste = popupItem("&Paste from clipboard");
  TMenuItem* copy = popupItem("&Copy to clipboard");
  ASSERT_TRUE(paste && copy);
  Clipboard()->SetAsText("W/Vol\tEff\r\n0\t0.95\r\n10\t0.9\r\n20\t0.8");
  g->SetCol(0);
  g->SetRow(1);
  paste->Click();
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, 3)), 20);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(1, 2)), 0.9);
  Clipboard()->SetAsText("");
  copy->Click();
  const std::string copied = Clipboard()->AsText();
  EXPECT_NE(copied.find("0.95"), std::string::npos) << copied;
  EXPECT_NE(copied.find("0.8"), std::string::npos) << copied;

  // The argument column's unit follows the variable and the unit system.
  struct {
    int var, units; // CompUnitsCBoxFld: 1 SI, 2 Imperial
    const char *title, *unit;
  } const cases[] = {
      {0, 1, "W/Vol", "[kg/m³s]"}, {0, 2, "W/Vol", "[lb/ft³s]"}, {1, 2, "Wc*Cpc/Wh*Cph", ""}};
  for (const auto& c : cases) {
    rec->VarTypeRGB->SetItemIndex(c.var);
    rec->CompUnitsCBoxFld->SetItemIndex(c.units);
    rec->SetUnits();
    TNumColumn* col = g->Columns()->Items(0);
    EXPECT_EQ(col->Title()->Caption(), c.title) << c.var << c.units;
    EXPECT_EQ(col->CustomUnitStr(), c.unit) << c.var << c.units;
  }
  // The wall conductivity and the map design rates have units of their own.
  EXPECT_EQ(rec->KhxwallFld->CustomUnitStr(), "[Btu/in R s]");
  EXPECT_EQ(rec->WCpMapDes1->CustomUnitStr(), "[Btu/R s]");
  rec->CompUnitsCBoxFld->SetItemIndex(1);
  rec->SetUnits();
  EXPECT_EQ(rec->KhxwallFld->CustomUnitStr(), "[W/m K]");
  EXPECT_EQ(rec->WCpMapDes2->CustomUnitStr(), "[J/K s]");

  // Without the graph windows linked in, the graph command does nothing.
  EXPECT_FALSE(rec->CustomGraphButtonClick());
}

TEST(RecuperatorForm, PublishedLossAndScaleFactorProperties) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  struct {
    const char* name;
    double value;
    double (*read)(THXForm&);
  } const cases[] = {
      {"dPrel2", 0.03, [](THXForm& r) { return Val(r.Dprel2); }},
      {"dPrel2des", 0.04, [](THXForm& r) { return Val(r.dprel2des); }},
      {"SFwcp1", 1.1, [](THXForm& r) { return r.HXMap()->SF[iSFwcp1]; }},
      {"SFwcp2", 1.2, [](THXForm& r) { return r.HXMap()->SF[iSFwcp2]; }},
      {"SFeffness", 0.9, [](THXForm& r) { return r.HXMap()->SF[iSFeffness]; }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(rec->SetPropertyValue(c.name, c.value)) << c.name;
    EXPECT_DOUBLE_EQ(c.read(*rec), c.value) << c.name;
    EXPECT_DOUBLE_EQ(rec->GetPropertyValue(c.name), c.value) << c.name;
  }
}

namespace {

// Two inlets: the hot flow heated in a duct into flow 1, the cold flow
// straight into flow 2; each flow leaves through a convergent nozzle.
// States: both inlet flows and both heat flows; errors: both nozzle flows
// and both heat flows.
class RecuperatedNozzlesModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet *hotInlet = nullptr, *coldInlet = nullptr;
  TDuctForm* heater = nullptr;
  THXForm* rec = nullptr;
  TExhNozzleForm *hotNozzle = nullptr, *coldNozzle = nullptr;

  void SetUp() override {
    hotInlet = t.Add<TInlet>("HotInlet", {{ltOut1, 2}});
    coldInlet = t.Add<TInlet>("ColdInlet", {{ltOut1, 12}});
    heater = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Heater"));
    rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
    hotNozzle = t.Add<TExhNozzleForm>("HotNozzle", {{ltIn1, -1}});
    coldNozzle = t.Add<TExhNozzleForm>("ColdNozzle", {{ltIn1, -1}});
    ASSERT_TRUE(heater && rec);
    t.Connect(hotInlet, ltOut1, heater, ltIn1);
    t.Connect(heater, ltOut1, rec, ltIn1);
    t.Connect(coldInlet, ltOut1, rec, ltIn2);
    t.Connect(rec, ltOut1, hotNozzle, ltIn1);
    t.Connect(rec, ltOut2, coldNozzle, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    hotInlet->Wdes->SetValue(10);
    coldInlet->Wdes->SetValue(12);
    heater->QindesFld->SetValue(3e6);
    heater->QinFld->SetValue(3e6);
    rec->dprel1des->SetValue(0.03);
    rec->dprel2des->SetValue(0.02);
    t.SetDesignFlight(0, 0.5);
  }
};

} // namespace

TEST_F(RecuperatedNozzlesModel, ConvergesAtDesignWithEachDesignInputAndOffDesign) {
  struct {
    int option;
    TNumFld* THXForm::*field;
    double value;
  } const specs[] = {{0, &THXForm::Qdes, 1e6},
                     {1, &THXForm::dTflow1des, -80},
                     {2, &THXForm::Texit1des, 520},
                     {3, &THXForm::EffdesNumFld, 0.5}};
  const double acc = double(t.Model->IterOptions->Acrcy->Value());
  for (const auto& s : specs) {
    SCOPED_TRACE(s.option);
    rec->QdesspecRGrpFld->SetItemIndex(s.option);
    rec->Qdes->SetValue(1e6); // option 3's iteration start
    (rec->*s.field)->SetValue(s.value);
    t.SetOffDesignFlight(0, 0.5);
    ASSERT_TRUE(t.Model->CalcDesignPoint("DP", false, false, true, true))
        << ::testing::PrintToString(MessageTexts());
    // The chosen design input is met at the design point.
    switch (s.option) {
    case 0:
      EXPECT_NEAR(rec->Q2, 1e6, 1e-3);
      break;
    case 1:
      EXPECT_NEAR(rec->Out1.Tt - rec->In1.Tt, -80, 0.01);
      break;
    case 2:
      EXPECT_NEAR(rec->Out1.Tt, 520, 0.01);
      break;
    default:
      EXPECT_NEAR(rec->EffDes, 0.5, 1e-4);
      break;
    }
    EXPECT_DOUBLE_EQ(rec->Q1, -rec->Q2);
    EXPECT_NEAR(hotNozzle->Out1.W, 10, 1e-6);
    EXPECT_NEAR(coldNozzle->Out1.W, 12, 1e-6);

    // Off design with the design effectiveness: four states, four errors.
    rec->EffNumFld->SetValue(rec->EffDes);
    const double qdes = rec->Q2;
    struct {
      double Zp, Mach, Q;
    } const points[] = {{0, 0.5, 3e6}, {0, 0.5, 2.5e6}, {3000, 0.7, 3.5e6}};
    for (const auto& p : points) {
      SCOPED_TRACE(p.Q);
      heater->QinFld->SetValue(p.Q);
      t.SetOffDesignFlight(p.Zp, p.Mach);
      // Each point defines the states anew: the recuperator, listed once
      // per flow, registers its two once.
      ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
      EXPECT_EQ(t.Model->Nstates, 4);
      EXPECT_EQ(t.Model->Nerrors, 4);
      // The converged heat-flow states are the heat flows.
      EXPECT_NEAR(rec->Qstate1, rec->Q1, 10 * acc * std::fabs(qdes));
      EXPECT_NEAR(rec->Qstate2, rec->Q2, 10 * acc * std::fabs(qdes));
      EXPECT_NEAR(rec->Eff * rec->Qhxmaxstst, rec->Q2, 1e-6 * std::fabs(qdes));
      EXPECT_NEAR(hotNozzle->Throat.W, rec->Out1.W, 10 * acc * 10);
      EXPECT_NEAR(coldNozzle->Throat.W, rec->Out2.W, 10 * acc * 12);
      if (p.Zp == 0 && p.Q == 3e6) {
        EXPECT_NEAR(rec->Q2, qdes, 10 * acc * std::fabs(qdes));
      }
    }
  }
}

TEST(RecuperatorProjectXml, TheLocalEffectivenessMapRoundTrips) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  rec->ModelOpt->SetItemIndex(1);
  FillEffectivenessMap(*rec->HXMap());
  rec->HXMap()->SaveMapToLocalModelXml();
  rec->Map1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  rec->WriteToXML(node);
  auto* other = dynamic_cast<THXForm*>(t.Add("THXform", "Rec2"));
  ASSERT_NE(other, nullptr);
  other->ReadFromXML(node, false);
  ASSERT_TRUE(other->Map1ControlFrame->IsLocal());
  ASSERT_TRUE(other->HXMap()->MapLoaded);
  double eff = 0;
  ASSERT_TRUE(other->HXMap()->Out1(25, 75, "test", eff));
  EXPECT_NEAR(eff, 0.9 - 0.05 - 0.075, 1e-12);
}
