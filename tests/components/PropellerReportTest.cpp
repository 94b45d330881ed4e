// The propeller in a model at 100 m/s true airspeed at sea level on 1 MW of
// shaft surplus: the ideal actuator disc against hand-computed values, the
// prescribed efficiency below and above the ideal one, and the report lines
// of each type.
#include <gtest/gtest.h>

#include <string>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Propeller.h"
#include "source/engine/Dynamics.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Turns shaft "1" at 1500 rpm (also its design speed) and leaves 1 MW on
// it, as a power turbine would.
class TPropReportDriver : public TZOLmodelcompform {
public:
  ZOL_CLASS(TPropReportDriver)
  using TZOLmodelcompform::TZOLmodelcompform;
  TModelDynamics* Dynamics = nullptr;
  bool CalcListBegin(TCalcMode Mode) override {
    if (!TZOLmodelcompform::CalcListBegin(Mode)) return false;
    TShaft* s = Dynamics->GetShaftbyID("1");
    if (!s) return false;
    if (Mode == cmDesign)
      s->SetDesignSpeed(1500);
    else
      s->Nt = 1500;
    s->Pabsorbed -= 1e6;
    return true;
  }
};

class PropellerAt100 : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TPropellerForm* prop = nullptr;

  void SetUp() override {
    prop = dynamic_cast<TPropellerForm*>(t.Add("TPropellerForm", "Prop"));
    ASSERT_NE(prop, nullptr);
    auto* driver = t.Add<TPropReportDriver>("Driver", {}, ctNoGpLink);
    driver->Dynamics = &t.Model->Dynamics;
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    prop->ShaftID->SetText("1");
    t.FlyCon->AtmosModelTypedes->SetItemIndex(0);
    t.FlyCon->Zpdes->SetValue(0);
    t.FlyCon->SpeedTypedes->SetItemIndex(1); // true airspeed
    t.FlyCon->Vtdes->SetValue(100);
  }
  bool Design() {
    t.Model->ODinit = true;
    t.Model->Dynamics.Clear();
    return t.Model->CalcInitComponents() && t.Solve(cmDesign);
  }
  std::string Report() {
    TStringList lines;
    prop->GeneralDataToLines(&lines);
    prop->DesignDataToLines(&lines);
    prop->MapDataToLines(&lines);
    return lines.Text();
  }
};

} // namespace

ZOL_REGISTER_CLASS(TPropReportDriver, TZOLmodelcompform)

TEST_F(PropellerAt100, PrescribedEfficiencyIsLimitedByTheIdealOne) {
  // Disc area 7.06858 m2: jet 110.4320 m/s, ideal thrust 9504.26 N,
  // ideal efficiency 0.950426.
  struct {
    double etaDes, eta, fn;
  } const cases[] = {{0.8, 0.8, 8000}, {0.96, 0.950426, 9504.26}, {0.95, 0.95, 9500}};
  for (const auto& c : cases) {
    prop->ETAdes->SetValue(c.etaDes);
    ASSERT_TRUE(Design()) << AllMessages();
    ASSERT_NEAR(prop->In1.V, 100, 1e-6);
    ASSERT_NEAR(prop->In1Rho, 1.225, 1e-4);
    EXPECT_NEAR(prop->Aprop, 7.06858, 1e-5);
    EXPECT_NEAR(prop->Vjet_id, 110.4320, 2e-3);
    // The jet speed is found to the model's accuracy.
    EXPECT_NEAR(prop->FNprop_id, 9504.26, 2);
    EXPECT_NEAR(prop->Eta_id, 0.950426, 1e-5);
    EXPECT_NEAR(prop->ETA, c.eta, 1e-5) << c.etaDes;
    EXPECT_NEAR(prop->FNprop, c.fn, 0.1) << c.etaDes;
    EXPECT_NEAR(t.Model->FGtotal, prop->FNprop, 1e-9);
  }
}

TEST_F(PropellerAt100, ReportLinesFollowTheType) {
  struct {
    int type;
    std::vector<std::string> present, absent;
  } const cases[] = {
      {0,
       {"Propeller type: Prescribed efficiency", "Propeller diameter", "Design prop speed",
        "Propeller efficiency", "Static propeller efficiency"},
       {"Advance ratio, J", "Map design Pitch angle", "Free State Rotor speed", "Gear ratio"}},
      {1,
       {"Propeller type: Map / fixed pitch", "Propeller diameter", "Design pitch angle",
        "Advance ratio, J", "Power coeff Cpw", "Static thrust coeff Ct",
        "Static thrust Advance ratio threshold", "Map design Pitch angle (PropBeta)",
        "Design BetaMap value"},
       {"Propeller efficiency", "Flight Mach efficiency effect"}},
  };
  for (const auto& c : cases) {
    prop->PropTypeRGFld->SetItemIndex(c.type);
    const std::string text = Report();
    for (const std::string& s : c.present)
      EXPECT_NE(text.find(s), std::string::npos) << c.type << ": " << s << "\n" << text;
    for (const std::string& s : c.absent)
      EXPECT_EQ(text.find(s), std::string::npos) << c.type << ": " << s << "\n" << text;
  }
  // The flight-Mach effect is reported once it has an effect.
  prop->Etacorr_a->SetValue(0.5);
  prop->Etacorr_Machcrit->SetValue(0.6);
  EXPECT_NE(Report().find("Flight Mach efficiency effect Ma_crit"), std::string::npos);
}
