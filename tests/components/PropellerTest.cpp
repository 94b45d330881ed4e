// The propeller in a model: the ideal propeller on the surplus power of a
// shaft that a test driver turns, in flight and static, the thrust it adds
// to the model's gross thrust, and the refusals of a shaft without a design
// speed and of a shaft at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Propeller.h"
#include "source/components/PropellerCalc.h"
#include "source/controls/CompInputCtrls.h"
#include "source/engine/Dynamics.h"
#include "source/maps/maphnd.h"
#include "source/model/ModelBuilder.h"
#include "platform/XmlDoc.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Turns shaft "1" at a set speed (at design, Ndes, also its design speed
// unless SetDesign is off) and leaves a set power on it, as a power turbine
// would.
class TShaftDriverForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TShaftDriverForm)
  using TZOLmodelcompform::TZOLmodelcompform;
  TModelDynamics* Dynamics = nullptr;
  // Ndes and Nset start equal, so an off-design pass runs at the design speed unless a test
  // changes Nset.
  double Ndes = 1500, Nset = 1500, Power = 1e6;
  bool SetDesign = true;
  // Runs at the start of each pass. The base class goes first and its refusal ends the pass, as
  // does a missing shaft "1". Dynamics is dereferenced unchecked, so it must be set before any
  // pass.
  bool CalcListBegin(TCalcMode Mode) override {
    if (!TZOLmodelcompform::CalcListBegin(Mode)) return false;
    TShaft* s = Dynamics->GetShaftbyID("1");
    if (!s) return false;
    // A design pass only publishes the design speed. Any other mode writes the running speed Nt
    // directly, which is why Nset has no effect at design.
    if (Mode == cmDesign) {
      if (SetDesign) s->SetDesignSpeed(Ndes);
    } else {
      s->Nt = Nset;
    }
    // Delivered power counts as negative absorption: with nothing else on the shaft, Pabsorbed
    // goes from 0 to -1e6 W, and a propeller that takes it all brings the sum back to 0.
    s->Pabsorbed -= Power;
    return true;
  }
};
ZOL_REGISTER_CLASS(TShaftDriverForm, TZOLmodelcompform)

class PropellerModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TPropellerForm* prop = nullptr;
  TShaftDriverForm* driver = nullptr;

  void SetUp() override {
    prop = dynamic_cast<TPropellerForm*>(t.Add("TPropellerForm", "Prop"));
    ASSERT_NE(prop, nullptr);
    driver = t.Add<TShaftDriverForm>("Driver", {}, ctNoGpLink);
    driver->Dynamics = &t.Model->Dynamics;
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    // Must name the shaft the driver turns, or the propeller would not see its speed and power.
    prop->ShaftID->SetText("1");
  }
  // Runs a complete design at altitude 0 and the given Mach number. The shafts are cleared before
  // the components initialise, so that a repeated call in a loop does not add to the power left by
  // the previous design. A failed initialisation skips the solve and returns false.
  bool Design(double Mach) {
    t.SetDesignFlight(0, Mach);
    t.Model->ODinit = true;
    t.Model->Dynamics.Clear();
    return t.Model->CalcInitComponents() && t.Solve(cmDesign);
  }
};

} // namespace

// The first case asks for 0.8, below the ideal efficiency, and must get it. The second asks for
// 0.96, above the roughly 0.95 that an ideal 3 m disc reaches with 1 MW at this speed, and must be
// held to the ideal value.
TEST_F(PropellerModel, IdealPropellerInFlightAbsorbsTheSurplus) {
  struct Case {
    double ETAdes, ETA;
  } cases[] = {{0.8, 0.8}, {0.96, -1}}; // -1: the ideal efficiency
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ETAdes);
    prop->ETAdes->SetValue(c.ETAdes);
    ASSERT_TRUE(Design(0.3)) << AllMessages();
    const double V = prop->In1.V;
    // Mach 0.3 at sea level is about 102 m/s. The check also protects the divisions by V below.
    ASSERT_GT(V, 90);
    EXPECT_NEAR(prop->In1Rho, 1.225, 1e-3);
    EXPECT_DOUBLE_EQ(prop->N, 1500);
    EXPECT_NEAR(prop->dHWadiab, 1e6, 1e-6);
    // The actuator disc: P = FN_id (V + Vjet) / 2 (the jet speed is found to
    // the model's accuracy), eta_id = 2 / (1 + Vjet / V).
    EXPECT_NEAR(prop->FNprop_id * (V + prop->Vjet_id) / 2, 1e6, 1e3);
    EXPECT_NEAR(prop->Eta_id, 2 / (1 + prop->Vjet_id / V), 1e-12);
    const double eta = c.ETA < 0 ? prop->Eta_id : c.ETA;
    EXPECT_NEAR(prop->ETA, eta, 1e-12);
    // Thrust follows from useful power over flight speed: 0.8 * 1e6 / 102 gives about 7.8 kN.
    EXPECT_NEAR(prop->FNprop, eta * 1e6 / V, 1e-6);
    EXPECT_NEAR(t.Model->FGtotal, prop->FNprop, 1e-9);
    // 1500 rpm is 157.08 rad/s, so 1 MW makes a torque of about 6366 N m.
    EXPECT_NEAR(prop->TQshaft, 1e6 / (1500 * std::numbers::pi / 30), 1e-6);
    // The surplus is taken: nothing left on the shaft.
    EXPECT_EQ(t.Model->Dynamics.GetShaftbyID("1")->Pabsorbed, 0);
  }
}

TEST_F(PropellerModel, IdealPropellerStaticThrust) {
  ASSERT_TRUE(Design(0)) << AllMessages();
  // Without flight speed the thrust does no propulsive work, so the efficiency is 0 and thrust
  // cannot come from eta P / V.
  EXPECT_EQ(prop->ETA, 0);
  // The static actuator disc gives FN = cbrt(2 rho A P^2). The factor 0.64 is 0.8 squared: only
  // 0.8 of the 1e6 W shaft power counts as ideal power.
  const double disc = std::cbrt(2 * prop->In1Rho * PropDiscArea(3) * 1e12 * 0.64);
  EXPECT_NEAR(prop->FNprop, disc, 1e-6);
  EXPECT_NEAR(prop->FNprop_static, disc, 1e-6);
}

TEST_F(PropellerModel, OffDesignAtTheDesignPointReproducesIt) {
  ASSERT_TRUE(Design(0.3)) << AllMessages();
  // Copied now because the off-design solve overwrites both fields.
  const double fn = prop->FNprop, eta = prop->ETA;
  t.SetOffDesignFlight(0, 0.3);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  // The propeller's own default design speed and the shaft's are both 1500, hence a ratio of 1.
  EXPECT_DOUBLE_EQ(prop->GearRatio, 1);
  EXPECT_NEAR(prop->N, 1500, 1e-9);
  EXPECT_NEAR(prop->FNprop, fn, 1e-6);
  EXPECT_NEAR(prop->ETA, eta, 1e-12);
}

TEST_F(PropellerModel, ShaftWithoutDesignSpeedIsRefused) {
  // The driver still leaves its power on the shaft, so the design speed is the one thing withheld.
  driver->SetDesign = false;
  EXPECT_FALSE(Design(0.3));
  EXPECT_TRUE(AnyMessageContains("no component sets the design speed of shaft 1")) << AllMessages();
}

TEST_F(PropellerModel, ShaftAtRestIsRefused) {
  ASSERT_TRUE(Design(0.3)) << AllMessages();
  // Changed only after the design has succeeded; the off-design pass is the first to read it.
  driver->Nset = 0;
  t.SetOffDesignFlight(0, 0.3);
  EXPECT_FALSE(t.Solve(cmSteadyState));
  EXPECT_TRUE(AnyMessageContains("Propeller speed is zero")) << AllMessages();
  // The message must also name the component, so that a user can find it in a larger model.
  EXPECT_TRUE(AnyMessageContains("Prop")) << AllMessages();
}

namespace {

// The map propeller (fixed pitch) on the driven shaft, with a small linear
// map: beta 0..3, pitch 20/40/60 degrees, J = p / 20 (2 - b / 2),
// eta = 0.5 + b / 10 + p / 400, CPW = b / 50 + p / 1000, and a flat static
// CT/CPW line of 2.
class MapPropellerModel : public PropellerModel {
protected:
  void SetUp() override {
    PropellerModel::SetUp();
    // Type 0 is the ideal propeller, 1 the map with fixed pitch and 2 the map with controlled
    // pitch.
    ASSERT_TRUE(TModelBuilder::Set(prop, "PropTypeRGFld", 1));
    TPropellerMap* m = prop->PropMap();
    ASSERT_NE(m, nullptr);
    const double beta[] = {0, 1, 2, 3}, pitch[] = {20, 40, 60};
    m->Ncols = 4;
    m->Nrows = 3;
    // The map's arrays count from 1, the local ones from 0.
    for (int32_t c = 1; c <= 4; ++c)
      m->Xin.Writable()[c] = beta[c - 1];
    for (int32_t r = 1; r <= 3; ++r) {
      m->Yin.Writable()[r] = pitch[r - 1];
      m->Cp_static.Writable()[r] = 0.02 * r;
      m->CfCp_static.Writable()[r] = 2;
      for (int32_t c = 1; c <= 4; ++c) {
        const double b = m->Xin[c], p = m->Yin[r];
        // At the design point used below, beta 0.8 and pitch 40, the three tables give J = 2 * 1.6
        // = 3.2, eta = 0.5 + 0.08 + 0.1 = 0.68 and CPW = 0.016 + 0.04 = 0.056.
        m->Ctable1.Writable()[r][c] = p / 20 * (2 - 0.5 * b);
        m->Ctable2.Writable()[r][c] = 0.5 + 0.1 * b + p / 400;
        m->Ctable3.Writable()[r][c] = 0.02 * b + p / 1000;
      }
    }
    m->MapLoaded = true;
    // Kept in the project, as a map the user made local.
    m->SaveMapToLocalModelXml();
    prop->Map1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
    // Off-design at the design pitch.
    prop->PropPitchAngle->SetValue(40);
  }
};

} // namespace

TEST_F(MapPropellerModel, DesignScalesTheMapAndOffDesignReproducesIt) {
  struct Case {
    double Machcrit, a, ETA;
  } cases[] = {{0, 0, 0.8}, {0.2, 2, 0.8 - 2 * 0.1 * 0.1}}; // Mach 0.3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    prop->Etacorr_Machcrit->SetValue(c.Machcrit);
    prop->Etacorr_a->SetValue(c.a);
    ASSERT_TRUE(Design(0.3)) << AllMessages();
    // n is in revolutions per second, 1500 / 60 = 25, which makes J about 102 / 75 = 1.36.
    const double V = prop->In1.V, n = 25, D = 3;
    EXPECT_NEAR(prop->Jdes->Value(), V / (D * n), 1e-9);
    EXPECT_NEAR(prop->Betamap, 0.8, 1e-9);
    EXPECT_NEAR(prop->GetSFppa(), 1, 1e-12);
    // Each scale factor is the design value over the map's value at the design point, 3.2 for J
    // and 0.056 for CPW.
    EXPECT_NEAR(prop->GetSFj(), prop->J / 3.2, 1e-9);
    EXPECT_NEAR(prop->GetSFcpw(), 0.3 / 0.056, 1e-9);
    EXPECT_NEAR(prop->CPW, 0.3, 1e-9);
    EXPECT_NEAR(prop->ETA, c.ETA, 1e-9);
    // P = CPW rho n^3 D^5, about 1.4 MW. Unlike the ideal type, the map type takes the power its
    // map demands, whatever the driver delivers. The Mach loss lowers the thrust but not this
    // power.
    const double P = std::pow(D, 5) * n * n * n * prop->In1Rho * 0.3;
    EXPECT_NEAR(prop->dHWadiab, P, 1e-6);
    EXPECT_NEAR(prop->FNprop, c.ETA * P / V, 1e-6);
    EXPECT_NEAR(t.Model->FGtotal, prop->FNprop, 1e-9);
    const double fn = prop->FNprop;

    t.SetOffDesignFlight(0, 0.3);
    ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
    // Off design, beta is found again from J and pitch, so a return to 0.8 shows that the scaling
    // is consistent.
    EXPECT_NEAR(prop->Betamap, 0.8, 1e-9);
    EXPECT_NEAR(prop->dHWadiab, P, 1e-6);
    EXPECT_NEAR(prop->FNprop, fn, 1e-6);
  }
}

TEST_F(MapPropellerModel, StaticThrustAtZeroFlightSpeed) {
  ASSERT_TRUE(Design(0.3)) << AllMessages();
  t.SetOffDesignFlight(0, 0);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_EQ(prop->J, 0);
  // J itself stays 0, while the value used for the map is held at the Jthreshold default of 0.2.
  EXPECT_DOUBLE_EQ(prop->Jcorr, 0.2);
  EXPECT_EQ(prop->ETA, 0);
  // The static line scaled to CTstdes / CPWdes at design: 0.2 / 0.3.
  EXPECT_NEAR(prop->CToverCPW, 0.2 / 0.3, 1e-12);
  // From the definitions of CT and CPW, FN = (CT / CPW) * P / (n D), with n D = 75 m/s.
  EXPECT_NEAR(prop->FNprop, 0.2 / 0.3 * prop->dHWadiab / (3 * 25), 1e-6);
  EXPECT_NEAR(prop->FNprop_static, prop->FNprop, 1e-9);
}

TEST_F(MapPropellerModel, AZeroMapDesignValueRefusesTheDesignPass) {
  // Map design pitch 0: no pitch scale factor.
  ASSERT_TRUE(TModelBuilder::Set(prop, "Ncmapdes", 0));
  // The map grid must hold that pitch.
  TPropellerMap* m = prop->PropMap();
  m->Yin.Writable()[1] = 0;
  // Saved again so that the copy kept in the project has the changed grid too.
  m->SaveMapToLocalModelXml();
  EXPECT_FALSE(Design(0.3));
  EXPECT_TRUE(AnyMessageContains("SFppa")) << AllMessages();
}

TEST(PropellerProjectXml, FieldsRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* p = dynamic_cast<TPropellerForm*>(t.Add("TPropellerForm", "Prop"));
  ASSERT_NE(p, nullptr);
  // The other tests lean on these defaults: 3 m, 1500 rpm and 0.2 appear there as plain numbers.
  EXPECT_DOUBLE_EQ(p->Dprop->Value(), 3);
  EXPECT_DOUBLE_EQ(p->Ndes->Value(), 1500);
  EXPECT_DOUBLE_EQ(p->Jthreshold->Value(), 0.2);
  p->PropTypeRGFld->SetItemIndex(2);
  // The values differ from the defaults, so a field that is not read back shows up in the second
  // component.
  p->Dprop->SetValue(2.5);
  p->PropPitchAngledes->SetValue(35);
  p->CTstdes->SetValue(0.25);
  p->Etades_static->SetValue(0.7);
  p->Etacorr_Machcrit->SetValue(0.6);
  p->OFNprop->SetChecked(true);
  // The published scale factor reaches the map.
  ASSERT_TRUE(TModelBuilder::Set(p, "_SFj", 1.25));
  EXPECT_DOUBLE_EQ(p->PropMap()->SF[3], 1.25);

  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  p->WriteToXML(node);
  for (const char* key : {"PropTypeRGFld", "Dprop", "PropPitchAngledes", "CTstdes", "Etades_static",
                          "Etacorr_Machcrit", "OFNprop", "Ndes", "ETAdes"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  auto* q = dynamic_cast<TPropellerForm*>(t.Add("TPropellerForm", "Prop2"));
  q->ReadFromXML(node, false);
  EXPECT_EQ(q->PropType(), 2);
  EXPECT_DOUBLE_EQ(q->Dprop->Value(), 2.5);
  EXPECT_DOUBLE_EQ(q->PropPitchAngledes->Value(), 35);
  EXPECT_DOUBLE_EQ(q->CTstdes->Value(), 0.25);
  EXPECT_DOUBLE_EQ(q->Etades_static->Value(), 0.7);
  EXPECT_DOUBLE_EQ(q->Etacorr_Machcrit->Value(), 0.6);
  EXPECT_TRUE(q->OFNprop->Checked());
}

TEST(PropellerForm, ShownWithItsMapFrameAndWithoutSpeedOption) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* p = dynamic_cast<TPropellerForm*>(t.Add("TPropellerForm", "Prop"));
  ASSERT_NE(p, nullptr);
  p->FormShow(p);
  EXPECT_FALSE(p->ModelOpt->Visible());
  EXPECT_EQ(p->Map1ControlFrame->MapIDstring, "Propeller map");
  EXPECT_EQ(p->Map1ControlFrame->Map, p->PropMap());
  // The map's x axis is beta and its y axis is pitch, so Ncmapdes holds a pitch here.
  EXPECT_EQ(p->Map1ControlFrame->DPxNumFld, p->Betamapdes);
  EXPECT_EQ(p->Map1ControlFrame->DPyNumFld, p->Ncmapdes);
  // The map inputs only for the map types.
  p->InitializeControlStates();
  EXPECT_FALSE(p->CPWdes->Visible());
  EXPECT_FALSE(p->PropCtrlLabel->Visible());
  EXPECT_FALSE(p->MapTSheet->TabVisible());
  ASSERT_TRUE(TModelBuilder::Set(p, "PropTypeRGFld", 2));
  p->InitializeControlStates();
  EXPECT_TRUE(p->CPWdes->Visible());
  EXPECT_TRUE(p->PropCtrlLabel->Visible());
  EXPECT_TRUE(p->MapTSheet->TabVisible());
}

TEST_F(MapPropellerModel, PitchControlSetsThePitchOnlyForTheControlledType) {
  auto* ctrl = t.Add<TPropCtrlForm>("PitchCtrl", {{ltCtrlout}});
  ASSERT_TRUE(TModelBuilder::Set(prop, "PropTypeRGFld", 2));
  t.Connect(ctrl, ltCtrlout, prop, ltCtrlin);
  // The control is linked after SetUp has prepared the model, so the model must be prepared again.
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  ASSERT_NE(prop->Block()->Cctrl, nullptr);
  ASSERT_TRUE(Design(0.3)) << AllMessages();
  // Checked a second time because Design initialises the components anew, and the link must
  // survive that.
  ASSERT_NE(prop->Block()->Cctrl, nullptr);
  EXPECT_EQ(prop->Block()->Cctrl->Compform, ctrl);
  ctrl->Input1val = 45;
  prop->GetInputConditionsFromLinkedComponents(cmSteadyState);
  EXPECT_DOUBLE_EQ(prop->PropPitchAngle->Value(), 45);
  // The fixed-pitch type keeps its own pitch.
  ASSERT_TRUE(TModelBuilder::Set(prop, "PropTypeRGFld", 1));
  // The control is still linked and still asks for 45, so a pitch that stays at 40 proves that the
  // type decides.
  prop->PropPitchAngle->SetValue(40);
  prop->GetInputConditionsFromLinkedComponents(cmSteadyState);
  EXPECT_DOUBLE_EQ(prop->PropPitchAngle->Value(), 40);
}

TEST_F(MapPropellerModel, OutputNamesCarryTheComponentSuffix) {
  // These outputs are optional and must be ticked before the pass that fills the output array.
  for (TCheckFld* c :
       {prop->OJ, prop->OpropPitchAngle, prop->OCPW, prop->OFNprop, prop->Oct, prop->Ostaticct})
    c->SetChecked(true);
  ASSERT_TRUE(Design(0.3)) << AllMessages();
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  for (const char* name : {"Betamap_pr", "J_pr", "Jcorr_pr", "Prop beta_pr", "CPW_pr", "FNprop_pr",
                           "CT_pr", "FNstat_pr", "CToverCPW_pr"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  const int32_t i = a.GetOutputParameterArrayIndex("FNprop_pr");
  // A missing name gives a negative index, which must not reach a[i].
  ASSERT_GE(i, 0);
  // The output is in kN while the field holds N, hence the factor 1000; the tolerance is relative
  // to the thrust.
  EXPECT_NEAR(a[i].Value * 1000, prop->FNprop, 1e-6 * prop->FNprop);
}
