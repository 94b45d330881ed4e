// The intercooler: air cooled by water (gas-model liquid water) or by a
// coolant of given Cp, at the design point and off design, the coolant
// loop, the design-data refusals, the zero coolant flow, and an intercooled
// nozzle converged by the solver at design and off design.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Intercooler.h"
#include "source/controls/CompInputCtrls.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

// Air source (20 kg/s, 450 K) -> intercooler -> sink, effectiveness 0.8.
class IntercoolerBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TIntCoolForm* ic = nullptr;

  void SetUp() override {
    src = t.Source("Src", 13);
    ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
    ASSERT_NE(ic, nullptr);
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    t.Connect(src, ltOut1, ic, ltIn1);
    t.Connect(ic, ltOut1, sink, ltIn1);
    t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(450, 2e5, 20);
    ic->QdesspecRGrpFld->SetItemIndex(3);
    ic->EffdesNumFld->SetValue(0.8);
    ic->EffNumFld->SetValue(0.8);
    ic->WdesCoolantFld->SetValue(10);
    ic->TindesCoolantFld->SetValue(300);
    ic->WCoolantFld->SetValue(10);
    ic->TinCoolantFld->SetValue(300);
  }
  void Other(double Cp, double W) {
    ic->CoolantTypeRGrpFld->SetItemIndex(1);
    ic->CpcoolantFld->SetValue(Cp);
    ic->WdesCoolantFld->SetValue(W);
    ic->WCoolantFld->SetValue(W);
  }
  bool Design() { return RunDesignPass(t.Model); }
  bool OffDesign() { return RunOffDesignPass(t.Model); }
};

} // namespace

TEST_F(IntercoolerBench, WaterCoolant) {
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(ic->WCp1, 20412.9, 0.5);
  EXPECT_NEAR(ic->WCp2, 41800, 200);
  EXPECT_NEAR(ic->Q2, 2.42709e6, 25);
  EXPECT_DOUBLE_EQ(ic->Q1, -ic->Q2);
  EXPECT_NEAR(ic->Out1.Tt, 330.168, 2e-3);
  EXPECT_NEAR(ic->Out2.Tt, 358, 0.5);
  // Off design at the same state: the same heat.
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(ic->Q2, 2.42709e6, 25);
  EXPECT_NEAR(ic->Out2.Tt, 358, 0.5);
  EXPECT_EQ(t.Model->Nstates, 0);
}

TEST_F(IntercoolerBench, CoolantStationsHaveTheirOutputs) {
  // The coolant side has no links, yet its inlet and exit temperatures are
  // output at the stations "w_in" and "w_out".
  ic->Ottin->SetChecked(true);
  ic->Ottout->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_TRUE(ic->HasLink(ltIn2));
  EXPECT_TRUE(ic->HasLink(ltOut2));
  EXPECT_TRUE(ic->HasLink(ltIn1));
  t.Model->UpdateOutputParameterArray();
  const TOutputParameterArray& a = t.Model->OutputParameterArray;
  const std::string id = ic->CompParID();
  struct {
    std::string name;
    double tt, tol;
  } const cases[] = {{"Ttw_in" + id, 300, 1e-9}, {"Ttw_out" + id, 358, 0.5}};
  for (const auto& c : cases) {
    const int32_t i = a.GetOutputParameterArrayIndex(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_NEAR(a[i].Value * a[i].Scale, c.tt, c.tol) << c.name;
  }
}

// With the coolant's capacity rate the smaller, its own Cp sets the
// maximum heat flow (the gas model knows no enthalpy of such a coolant).
TEST_F(IntercoolerBench, OtherCoolantWithTheSmallerCapacityRate) {
  Other(2000, 5);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(ic->Qhxmaxstst, 1.5e6, 1e-6);
  EXPECT_NEAR(ic->Q2, 1.2e6, 1e-6);
  EXPECT_NEAR(ic->Out2.Tt, 420.000, 1e-6);
  EXPECT_NEAR(ic->Out1.Tt, 390.961, 2e-3);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(ic->Q2, 1.2e6, 1e-6);
  EXPECT_NEAR(ic->Out2.Tt, 420.000, 1e-6);
  // A specified design heat flow: the design effectiveness follows.
  ic->QdesspecRGrpFld->SetItemIndex(0);
  ic->Qdes->SetValue(0.6e6);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(ic->EffDes, 0.4, 1e-12);
}

TEST_F(IntercoolerBench, ZeroOffDesignCoolantFlow) {
  ASSERT_TRUE(Design()) << AllMessages();
  ic->WCoolantFld->SetValue(0);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_DOUBLE_EQ(ic->Out2.Tt, 450);
  EXPECT_EQ(ic->Q2, 0);
  EXPECT_NEAR(ic->Out1.Tt, 450, 5e-3);
}

// An off-design coolant inlet temperature never set (0 K, no reset to the
// design values) is refused by name, for either coolant, instead of leaving
// the gas exit's temperature to fail on a coolant without enthalpy.
TEST_F(IntercoolerBench, OffDesignCoolantAtZeroKelvinIsRefused) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Other(2000, 10);
    ic->CoolantTypeRGrpFld->SetItemIndex(type);
    ic->TinCoolantFld->SetValue(300);
    ASSERT_TRUE(Design()) << AllMessages();
    ic->TinCoolantFld->SetValue(0);
    EXPECT_FALSE(OffDesign());
    EXPECT_TRUE(AnyMessageContains("Coolant inlet temperature cannot be 0")) << AllMessages();
    EXPECT_FALSE(AnyMessageContains("GetT")) << AllMessages();
  }
}

TEST_F(IntercoolerBench, EqualGasAndCoolantTemperatureAtTheDesignPoint) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    Other(2000, 5);
    ic->CoolantTypeRGrpFld->SetItemIndex(type);
    ic->TindesCoolantFld->SetValue(450);
    ic->QdesspecRGrpFld->SetItemIndex(0);
    ic->Qdes->SetValue(1e5);
    EXPECT_FALSE(Design());
    EXPECT_TRUE(AnyMessageContains("max Q (~WCpmin*(In1.Tt-In2.Tt) cannot be 0")) << AllMessages();
  }
}

TEST_F(IntercoolerBench, MissingDesignCoolantDataIsRefused) {
  struct {
    TNumFld* TIntCoolForm::*field;
    int type;
    const char* message;
  } const cases[] = {
      {&TIntCoolForm::WdesCoolantFld, 0, "Design coolant inlet mass flow cannot be 0"},
      {&TIntCoolForm::TindesCoolantFld, 0, "Design coolant inlet temperature cannot be 0"},
      {&TIntCoolForm::CpcoolantFld, 1, "User specified Coolant Cp cannot be 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ic->CoolantTypeRGrpFld->SetItemIndex(c.type);
    ic->CpcoolantFld->SetValue(2000);
    const double keep = (ic->*c.field)->Value();
    (ic->*c.field)->SetValue(0);
    EXPECT_FALSE(Design());
    EXPECT_TRUE(AnyMessageContains(c.message)) << AllMessages();
    (ic->*c.field)->SetValue(keep);
  }
}

namespace {

// Inlet -> duct with heat input -> intercooler (water) -> convergent nozzle.
// State: the inlet flow; error: the nozzle's flow (the intercooler adds
// none).
class IntercooledNozzleModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TDuctForm* heater = nullptr;
  TIntCoolForm* ic = nullptr;
  TExhNozzleForm* nozzle = nullptr;

  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    heater = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Heater"));
    ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, -1}});
    ASSERT_TRUE(heater && ic);
    t.Connect(inlet, ltOut1, heater, ltIn1);
    t.Connect(heater, ltOut1, ic, ltIn1);
    t.Connect(ic, ltOut1, nozzle, ltIn1);
    t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    inlet->Wdes->SetValue(20);
    heater->QindesFld->SetValue(3e6);
    heater->QinFld->SetValue(3e6);
    ic->dprel1des->SetValue(0.02);
    ic->WdesCoolantFld->SetValue(10);
    ic->TindesCoolantFld->SetValue(300);
    t.SetDesignFlight(0, 0.5);
  }
};

} // namespace

TEST_F(IntercooledNozzleModel, ConvergesAtDesignAndOffDesign) {
  struct {
    int option;
    double value; // design effectiveness or heat flux
  } const specs[] = {{3, 0.8}, {0, 1.5e6}};
  const double acc = double(t.Model->IterOptions->Acrcy->Value());
  for (const auto& s : specs) {
    SCOPED_TRACE(s.option);
    ic->QdesspecRGrpFld->SetItemIndex(s.option);
    (s.option == 3 ? ic->EffdesNumFld : ic->Qdes)->SetValue(s.value);
    ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(t.Model->Nstates, 1);
    EXPECT_EQ(t.Model->Nerrors, 1);
    if (s.option == 3) {
      EXPECT_NEAR(ic->Eff, 0.8, 1e-12);
    } else {
      EXPECT_NEAR(-ic->Q1, 1.5e6, 1e-6);
    }
    EXPECT_NEAR(nozzle->Out1.W, 20, 1e-6);
    // The coolant takes up what the gas gives off.
    EXPECT_NEAR(ic->Q1 + ic->Q2, 0, 1e-6);
    EXPECT_NEAR(10 * (ic->Out2.H - ic->In2.H), ic->Q2, 1e-6 * std::fabs(ic->Q2));

    ic->EffNumFld->SetValue(ic->Eff);
    struct {
      double Zp, Mach, Q, Wcool;
    } const points[] = {{0, 0.5, 2.5e6, 10}, {3000, 0.7, 3.5e6, 8}, {0, 0.3, 3e6, 12}};
    for (const auto& p : points) {
      SCOPED_TRACE(p.Q);
      heater->QinFld->SetValue(p.Q);
      ic->WCoolantFld->SetValue(p.Wcool);
      ic->TinCoolantFld->SetValue(300);
      t.SetOffDesignFlight(p.Zp, p.Mach);
      ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
      EXPECT_NEAR(nozzle->Throat.W, ic->Out1.W, 10 * acc * 20);
      EXPECT_NEAR(ic->Out1.W, inlet->Out1.W, 1e-9);
      EXPECT_NEAR(ic->Q1 + ic->Q2, 0, 1e-6 * std::fabs(ic->Q2));
      EXPECT_NEAR(p.Wcool * (ic->Out2.H - ic->In2.H), ic->Q2, 1e-3 * std::fabs(ic->Q2));
      EXPECT_LT(ic->Out1.Tt, ic->In1.Tt);
    }
  }
}

TEST_F(IntercoolerBench, MapDesignRatesHaveTheCoolantSidesUnits) {
  struct {
    int units; // CompUnitsCBoxFld: 1 SI, 2 Imperial
    const char* unit;
    double scale;
  } const cases[] = {{1, "[J/K s]", 1}, {2, "[Btu/R s]", 0.58614221474773669975}};
  for (const auto& c : cases) {
    ic->CompUnitsCBoxFld->SetItemIndex(c.units);
    ic->SetUnits();
    for (TNumFld* f : {ic->WCpMapDes1, ic->WCpMapDes2}) {
      EXPECT_EQ(f->CustomUnitStr(), c.unit);
      EXPECT_DOUBLE_EQ(static_cast<double>(f->CustomScale()), c.scale);
    }
  }
}

// The external-control box as a person clicks it: the note, the coolant
// inputs' group, the control link point and the model's links follow it.
TEST(IntercoolerForm, ExternalControlShowsTheControlLinkPointAndRelinks) {
  TNozzleTestModel t;
  DialogScope dialogs;
  auto* ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
  ASSERT_NE(ic, nullptr);
  auto* ctrl = t.Add<TICCtrlForm>("ICC", {{ltCtrlout, -1}});
  TZOLLink* point = ic->Block()->GetLink(ltCtrlin);
  ASSERT_NE(point, nullptr);
  ic->InitializeControlStates();
  EXPECT_FALSE(point->Visible()) << "no external control: no control link point";
  TCheckFld* box = ic->IntCoolerExternalControl;
  ASSERT_EQ(box->Caption(), "External control of coolant flow");
  box->UserClick();
  ASSERT_TRUE(box->Checked());
  ASSERT_TRUE(point->Visible());
  t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  ASSERT_TRUE(t.Builder.Connect(ctrl, ltCtrlout, ic, ltCtrlin));
  ASSERT_TRUE(t.Builder.Link()) << AllMessages();
  ASSERT_EQ(ic->Block()->Cctrl, ctrl->Block());
  struct {
    bool External;
    bool LabelShown, InputsEnabled, PointShown, Linked;
  } const clicks[] = {{false, false, true, false, false}, {true, true, false, true, true}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.External);
    box->UserClick();
    ASSERT_EQ(box->Checked(), c.External);
    EXPECT_EQ(ic->UseIntCoolCtrlLabel->Visible(), c.LabelShown);
    EXPECT_EQ(ic->CoolantCtrlGB->Enabled(), c.InputsEnabled);
    EXPECT_EQ(ic->WCoolantFld->Enabled(), c.InputsEnabled);
    EXPECT_EQ(ic->TinCoolantFld->Enabled(), c.InputsEnabled);
    EXPECT_EQ(point->Visible(), c.PointShown);
    EXPECT_EQ(ic->Block()->Cctrl, c.Linked ? ctrl->Block() : nullptr);
  }
}
