// The duct on a gas source and a sink: the pressure-loss options and the
// refusal of a loss that leaves no pressure, the fundamental loss against a
// constant-area solution of mass, momentum and energy, the energy and mass
// balance with bleeds in and out, a flow without mass, the one-pass exit
// loop, and the form's enabled states by option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Duct.h"
#include "source/components/HeatSink.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Source (station 13) -> duct -> sink.
class DuctBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TDuctForm* duct = nullptr;
  TGasioTestDuct* sink = nullptr;

  void SetUp() override {
    src = t.Source("Src", 13);
    duct = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Duct"));
    ASSERT_NE(duct, nullptr);
    sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    t.Connect(src, ltOut1, duct, ltIn1);
    t.Connect(duct, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(600, 3e5, 10);
  }
  bool Design() { return RunDesignPass(t.Model); }
  bool OffDesign() { return RunOffDesignPass(t.Model); }
  double Loss() const { return 1 - duct->Out1.Pt / duct->In1.Pt; }
};

} // namespace

TEST_F(DuctBench, DesignLossScalesWithTheSquareOfTheCorrectedFlow) {
  duct->dprel1des->SetValue(0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(duct->dPtrelaerodyn1, 0.02);
  EXPECT_NEAR(duct->Out1.Pt, 0.98 * 3e5, 1e-6);
  // Same inlet temperature and pressure: the corrected flow follows W.
  struct {
    double W, loss;
  } const cases[] = {{10, 0.02}, {5, 0.005}, {12, 0.0288}};
  for (const auto& c : cases) {
    src->Delivered = AirState(600, 3e5, c.W);
    ASSERT_TRUE(OffDesign()) << AllMessages();
    EXPECT_NEAR(duct->dPtrelaerodyn1, c.loss, 1e-12) << c.W;
    EXPECT_NEAR(Loss(), c.loss, 1e-12) << c.W;
  }
}

TEST_F(DuctBench, UserLossOffDesignAndTheDesignLossAtTheDesignPoint) {
  duct->DpOptions1->SetItemIndex(1);
  duct->dprel1des->SetValue(0.03);
  duct->Dprel1->SetValue(0.01);
  t.Model->EnforceResetODtoDP = true;
  ASSERT_TRUE(Design()) << AllMessages();
  t.Model->EnforceResetODtoDP = false;
  EXPECT_DOUBLE_EQ(duct->dPtrelaerodyn1, 0.03);
  // The automatic reset to design has copied the design loss.
  EXPECT_DOUBLE_EQ(duct->Dprel1->Value(), 0.03);
  duct->Dprel1->SetValue(0.01);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_DOUBLE_EQ(duct->dPtrelaerodyn1, 0.01);
}

TEST_F(DuctBench, LossMapReproducesTheDesignLossThroughItsScaleFactor) {
  // Relative loss 0.01 per unit of map corrected flow.
  TMap1in_1out* map = duct->MapDp1.get();
  map->Nrows = 3;
  for (int i = 1; i <= 3; ++i) {
    map->InC1.Writable()[i] = i;
    map->OutC1.Writable()[i] = 0.01 * i;
  }
  map->MapLoaded = true;
  duct->PressLossMapFlow1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  duct->DpOptions1->SetItemIndex(2);
  duct->WcDp1mapdes->SetValue(2);
  duct->dprel1des->SetValue(0.05);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(duct->dPtrelaerodyn1, 0.05, 1e-12);
  EXPECT_NEAR(duct->GetSFdp(), 0.05 / 0.02, 1e-12);
  EXPECT_NEAR(map->SF[1], duct->In1des.Wc / 2, 1e-12);
  // One and a half times the corrected flow: map input 3.
  src->Delivered = AirState(600, 3e5, 15);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(duct->dPtrelaerodyn1, 0.03 * 0.05 / 0.02, 1e-9);
}

TEST_F(DuctBench, ALossOfOneOrMoreIsRefusedWithoutPassingOnAPressure) {
  duct->dprel1des->SetValue(0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  struct {
    int option;
    double W, userLoss;
  } const cases[] = {
      {0, 75, 0}, // (7.5)² x 0.02 = 1.125
      {1, 10, 1}, // exactly 1
  };
  for (const auto& c : cases) {
    DialogScope fresh;
    duct->DpOptions1->SetItemIndex(c.option);
    duct->Dprel1->SetValue(c.userLoss);
    src->Delivered = AirState(600, 3e5, c.W);
    EXPECT_FALSE(OffDesign()) << c.option;
    const std::string msg = AllMessages();
    EXPECT_NE(msg.find("Relative pressure loss"), std::string::npos) << msg;
    EXPECT_NE(msg.find(duct->IDstr()), std::string::npos) << msg;
    EXPECT_GT(duct->Out1.Pt, 0);
  }
}

TEST_F(DuctBench, FundamentalLossMatchesAConstantAreaSolution) {
  // A constant-area solution of mass, momentum and energy with the same
  // gas properties gives Tt2 786.35 K and a loss of 1.303 % (the ideal-gas
  // tables of gamma 1.4 would say 1.391 %).
  duct->CalcDp1Fund->SetChecked(true);
  duct->A1->SetValue(0.05);
  duct->QindesFld->SetValue(2e6);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(duct->Out1.Tt, 786.35, 0.05);
  EXPECT_NEAR(Loss(), 0.01303, 0.03 * 0.01303);
  EXPECT_NEAR(duct->In1.Mach, 0.2443, 0.002);
}

TEST_F(DuctBench, AFundamentalLossAreaTooSmallIsRefusedWithItsHelp) {
  duct->CalcDp1Fund->SetChecked(true);
  duct->A1->SetValue(0.005);
  duct->QindesFld->SetValue(2e6);
  EXPECT_FALSE(Design());
  bool found = false;
  for (const zol::TDialogRecord& d : dialogs.Log())
    found = found || (d.HelpContext == 85701 &&
                      d.Text.find("Error calculating static conditions for Fundamental") == 0);
  EXPECT_TRUE(found) << AllMessages();
}

// Source -> duct A (bleed 1, 10 % of its flow) -> duct B (takes bleed 1 in,
// gives off bleed 2, 5 %, and is heated) -> sink.
TEST(DuctBleeds, EnergyAndMassBalanceWithBleedsInAndOut) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* src = t.Source("Src", 13);
  auto* a = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "DuctA"));
  auto* b = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "DuctB"));
  ASSERT_TRUE(a && b);
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
  t.Connect(src, ltOut1, a, ltIn1);
  t.Connect(a, ltOut1, b, ltIn1);
  t.Connect(b, ltOut1, sink, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  src->Delivered = AirState(700, 5e5, 20);
  auto bleed = [](TDuctForm* d, int nr, double frac) {
    TNumGrid* g = d->BleedsGrid;
    g->SetDValues(bcNr, 1, nr);
    g->SetCells(bcType, 1, "Fraction constant");
    g->SetDValues(bcFrac, 1, frac);
  };
  bleed(a, 1, 0.1);
  a->QindesFld->SetValue(1e6); // the bleed is hotter than B's inlet
  bleed(b, 2, 0.05);
  b->BleedinFlowGrid->SetDValues(bicNr, 1, 1);
  b->BleedinFlowGrid->SetDValues(bicBleedNr, 1, 1);
  b->BleedinFlowGrid->SetDValues(bicFrac, 1, 1);
  b->QindesFld->SetValue(5e5);
  b->dprel1des->SetValue(0.03);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();

  const TBleed* b1 = t.Model->Dynamics.GetBleedbyNr(1);
  const TBleed* b2 = t.Model->Dynamics.GetBleedbyNr(2);
  ASSERT_TRUE(b1 && b2);
  EXPECT_NEAR(b1->BleedFlowConditions.W, 2, 1e-9);
  EXPECT_NEAR(b->Wbleedintot, 2, 1e-9);
  const double win = b->In1.W, wb = b2->BleedFlowConditions.W;
  EXPECT_NEAR(b->Out1.W, win + 2 - wb, 1e-9);
  const double hin = b->In1.H * win + 2 * b1->BleedFlowConditions.H + 5e5;
  const double hout = b->Out1.H * b->Out1.W + wb * b2->BleedFlowConditions.H;
  EXPECT_NEAR(hout, hin, 1e-6 * std::fabs(hin));
  // A's own balance: the bleed leaves at the exit state.
  EXPECT_NEAR(a->Out1.W, 18, 1e-9);
  EXPECT_NEAR(a->Out1.H * 18 + 2 * b1->BleedFlowConditions.H, a->In1.H * 20 + 1e6,
              1e-6 * std::fabs(a->In1.H * 20 + 1e6));
}

TEST_F(DuctBench, AFlowWithoutMassKeepsTheInletEnthalpyAndTemperature) {
  duct->dprel1des->SetValue(0.02);
  duct->QinFld->SetValue(1e6);
  ASSERT_TRUE(Design()) << AllMessages();
  duct->QinFld->SetValue(1e6);
  src->Delivered = AirState(600, 3e5, 0);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_EQ(duct->Out1.H, duct->In1.H);
  EXPECT_EQ(duct->Out1.Tt, duct->In1.Tt);
}

TEST_F(DuctBench, OnePassExitLoopIsBitIdenticalOnAHotDuct) {
  // Combustion products heated past 1800 K: the exit equilibrium changes
  // the composition, and the loop then only repeats GetT on it.
  TGasconditions s = AirState(1700, 2e6, 20);
  s.Composition[gtH2Og] = 0.05;
  s.Composition[gtCO2] = 0.06;
  s.Composition[gtO2] -= 0.11;
  s.H = GetH(s.Composition, s.Tt);
  src->Delivered = s;
  duct->QindesFld->SetValue(6e6);
  duct->dprel1des->SetValue(0.04);
  auto run = [&](bool shortcut, TGasconditions& Out) {
    duct->ExitLoopShortcut = shortcut;
    ASSERT_TRUE(Design()) << AllMessages();
    duct->QinFld->SetValue(5e6);
    ASSERT_TRUE(OffDesign()) << AllMessages();
    Out = duct->Out1;
  };
  TGasconditions with, without;
  run(true, with);
  run(false, without);
  ASSERT_GT(with.Tt, 1800);
  EXPECT_NE(with.Composition[gtCO], 0); // the equilibrium acted
  EXPECT_EQ(std::memcmp(&with.Composition, &without.Composition, sizeof with.Composition), 0);
  for (auto [x, y] : {std::pair{with.Tt, without.Tt},
                      {with.H, without.H},
                      {with.Pt, without.Pt},
                      {with.W, without.W},
                      {with.Ts, without.Ts},
                      {with.Ps, without.Ps}})
    EXPECT_EQ(x, y);
}

TEST_F(DuctBench, ControlsFollowTheLossOptionAndTheFundamentalSwitch) {
  struct {
    int option;
    bool fund;
    bool dprel, area, note, frame, wcmap;
  } const cases[] = {
      {0, false, false, false, true, false, false},
      {1, false, true, false, false, false, false},
      {2, true, false, true, false, true, true},
  };
  // (An input is enabled only where the configuration or case lets it be.)
  const bool dprelActive = duct->ControlActiveForCfgAndCase(duct->Dprel1, false);
  const bool areaActive = duct->ControlActiveForCfgAndCase(duct->A1, false);
  for (const auto& c : cases) {
    duct->DpOptions1->SetItemIndex(c.option);
    duct->CalcDp1Fund->SetChecked(c.fund);
    duct->InitializeControlStates();
    EXPECT_EQ(duct->Dprel1->Enabled(), c.dprel && dprelActive) << c.option;
    EXPECT_EQ(duct->A1->Enabled(), c.area && areaActive) << c.option;
    EXPECT_EQ(duct->Dp1NoteLabel->Visible(), c.note) << c.option;
    EXPECT_EQ(duct->PressLossMapFlow1ControlFrame->Enabled(), c.frame) << c.option;
    EXPECT_EQ(duct->WcDp1mapdes->Enabled(), c.wcmap) << c.option;
  }
  // One flow: the flow-2 tab and design loss are hidden.
  EXPECT_FALSE(duct->dP2TSheet->TabVisible());
  EXPECT_FALSE(duct->dprel2des->Visible());
  EXPECT_EQ(duct->dP1TSheet->Caption(), "Pressure loss");
}

namespace {

// The duct's gas exchanges heat with a heat sink at its first-guess
// temperature (500 K) through one computed row of Nusselt number Nu.
class DuctWithSink : public DuctBench {
protected:
  THeatSinkform* heatSink = nullptr;
  void SetUp() override {
    DuctBench::SetUp();
    heatSink = dynamic_cast<THeatSinkform*>(t.Add("THeatSinkForm", "HS"));
    ASSERT_NE(heatSink, nullptr);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    duct->HeatSinkFlow1EnabledCheckFld->SetChecked(true);
  }
  void Row(const char* Nu) {
    const char* cells[HeatSinkColCount] = {"HS",    "100",  "0.1", "0.1", "",  "1", "", Nu, "",
                                           "0.001", "1000", "",    "",    "0", "",  "", "", ""};
    for (int c = 0; c < HeatSinkColCount; ++c)
      duct->Flow1HeatSinkNumGrid->SetCells(c, 1, cells[c]);
  }
};

} // namespace

TEST_F(DuctWithSink, HeatIsBookedOnceAfterTheExitTemperatureSettled) {
  Row("0.1"); // h 1 W/m2K over 100 m2: a gentle coupling
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(heatSink->Heatfluxcount, 1);
  EXPECT_NEAR(heatSink->Qtotal, -duct->Qheatsinkflow1, 1e-9);
  EXPECT_GT(heatSink->Qtotal, 0); // the 600 K gas heats the 500 K sink
  EXPECT_NEAR(duct->Out1.W * (duct->Out1.H - duct->In1.H), duct->Qheatsinkflow1,
              1e-3 * std::fabs(duct->Qheatsinkflow1));
}

TEST_F(DuctWithSink, AnExitTemperatureThatDoesNotSettleFailsThePassAndBooksNothing) {
  // h about 9900 W/m2K over 100 m2 against 10 kg/s: each pass overshoots.
  Row("1000");
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("No convergence in CalcFlow Ttout iteration in"), std::string::npos)
      << AllMessages();
  EXPECT_EQ(heatSink->Heatfluxcount, 0);
  EXPECT_EQ(heatSink->Qtotal, 0);
}

TEST_F(DuctWithSink, AFlowWithoutMassTakesNoHeatFromItsSinks) {
  Row("0.1");
  ASSERT_TRUE(Design()) << AllMessages();
  src->Delivered = AirState(600, 3e5, 0);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_EQ(heatSink->Heatfluxcount, 0);
  EXPECT_EQ(heatSink->Qtotal, 0);
  EXPECT_EQ(duct->Out1.H, duct->In1.H);
  EXPECT_TRUE(std::isfinite(duct->Out1.Tt));
}

TEST_F(DuctBench, ReportLinesFollowTheLossOptionAndTheInFlowTable) {
  duct->DpOptions1->SetItemIndex(1);
  duct->Dprel1->SetValue(0.015);
  duct->CalcDp1Fund->SetChecked(true);
  duct->A1->SetValue(0.05);
  TStringList lines;
  duct->FormDataToLines(&lines);
  const std::string text = lines.Text();
  EXPECT_NE(text.find("Pressure Loss Data:"), std::string::npos) << text;
  EXPECT_NE(text.find("Specified off-design rel. press. loss = " + duct->Dprel1->Text()),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Fundamental Pressure loss calculated based on Flow cross area " +
                      duct->A1->Text()),
            std::string::npos)
      << text;
  // One in-flow row that names no bleed: no table; two rows: the table.
  EXPECT_EQ(text.find("In-flow Bleeds:"), std::string::npos) << text;
  duct->BleedinFlowGrid->SetRowCount(3);
  lines.Clear();
  duct->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("In-flow Bleeds:"), std::string::npos);
}

TEST_F(DuctBench, HeatSoakAndVolumeDynamicsAddNothingOutsideTransients) {
  duct->dprel1des->SetValue(0.02);
  duct->QindesFld->SetValue(1e6);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(OffDesign()) << AllMessages();
  const TGasconditions plain = duct->Out1;
  duct->HeatX->SetChecked(true);
  duct->Voldyn->SetChecked(true);
  duct->Volume->SetValue(0.5);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_DOUBLE_EQ(duct->Out1.Tt, plain.Tt);
  EXPECT_DOUBLE_EQ(duct->Out1.Pt, plain.Pt);
  EXPECT_DOUBLE_EQ(duct->Out1.W, plain.W);
  EXPECT_EQ(duct->Mdot, 0);
}

TEST_F(DuctBench, AnInFlowOfABleedThatDoesNotExistIsRefusedAtTheDesignPoint) {
  duct->BleedinFlowGrid->SetDValues(bicNr, 1, 1);
  duct->BleedinFlowGrid->SetDValues(bicBleedNr, 1, 9);
  duct->BleedinFlowGrid->SetDValues(bicFrac, 1, 0.5);
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("in calc. of bleed in-flow nr. 1"), std::string::npos)
      << AllMessages();
  // A fraction of 0 ignores the row.
  duct->BleedinFlowGrid->SetDValues(bicFrac, 1, 0);
  EXPECT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(duct->Wbleedintot, 0);
}
