// Single-stage turbine: the NGV exit statics that follow a converged point.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/SingleStageTurbine.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Runs a source, a single turbine stage and a sink through a design pass, then checks the gas
// state at the vane exit. SetUp loads the turbine map before that pass, so the tests start from a
// finished design point. CalcAdditionalOutput then fills NGVexit from the latest pass; its design
// call also sets Angvdes, the area that later off-design calls are held to.
class TurbineStageTest : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TTurbineStageForm* stage = nullptr;

  void SetUp() override {
    src = t.Source("Burner", 4);
    src->Delivered = AirState(1400, 1e6, 10);
    stage = t.Add<TTurbineStageForm>("Stage", {{ltIn1, 4}, {ltOut1, 5}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
    t.Connect(src, ltOut1, stage, ltIn1);
    t.Connect(stage, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    stage->ShaftID->SetText("PT");
    stage->Ndes->SetValue(10000);
    stage->Betamapdes->SetValue(0.5);
    stage->FreePower->SetChecked(true);
    stage->PTOdes->SetValue(2e6);
    ASSERT_TRUE(LoadTurbMap(stage, ExampleMapFile("turbojet_turbine.map")));
    ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  }
  // One off-design pass at the design states with the source's flow W.
  void OffDesign(double W) {
    // A failed ASSERT here leaves this helper but not the calling test, which goes on to its own
    // checks.
    src->Delivered = AirState(1400, 1e6, W);
    ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
    ASSERT_TRUE(stage->CalcAdditionalOutput(cmSteadyState, true)) << AllMessages();
  }
};

TEST_F(TurbineStageTest, DefaultsAndCaption) {
  EXPECT_EQ(static_cast<double>(stage->StatorlossfractionNumFld->Value()), 0.05);
  EXPECT_EQ(stage->Caption(), "Single Stage Turbine");
  std::unique_ptr<TTurbineStageForm> owned(NewComponent<TTurbineStageForm>(nullptr));
  EXPECT_EQ(owned->CompName->Text(), "Turbinestage");
  EXPECT_EQ(owned->HelpContext(), 107000);
}

TEST_F(TurbineStageTest, TheDesignNGVIsChokedAtItsSonicArea) {
  ASSERT_TRUE(stage->CalcAdditionalOutput(cmDesign, true));
  EXPECT_EQ(stage->NGVexit.Mach, 1);
  EXPECT_GT(stage->Angvdes, 0);
  EXPECT_DOUBLE_EQ(stage->NGVexit.A, stage->Angvdes);
  EXPECT_LT(stage->NGVexit.Ps, stage->In1.Pt);
  // The loss is the fraction times inlet total minus exit static pressure: with an exit static of
  // 0.5e6, it would be 0.05 * 0.5e6 = 25000 Pa.
  EXPECT_NEAR(stage->NGVexit.Pt, 1e6 - 0.05 * (1e6 - stage->NGVexit.Ps), 1e-6);
}

TEST_F(TurbineStageTest, OffDesignTheNGVChokesOrRunsSubsonicInItsDesignArea) {
  ASSERT_TRUE(stage->CalcAdditionalOutput(cmDesign, true));
  // Copied before the off-design passes, so that a changed Angvdes could not hide a changed area.
  const double Ades = stage->Angvdes;
  OffDesign(12); // more flow than the design area passes unchoked
  EXPECT_EQ(stage->NGVexit.Mach, 1);
  EXPECT_DOUBLE_EQ(stage->NGVexit.A, Ades);
  // 8 kg/s through an area that is sonic at 10 is 0.8 of the design flow per area, hence subsonic.
  OffDesign(8);
  EXPECT_LT(stage->NGVexit.Mach, 1);
  EXPECT_DOUBLE_EQ(stage->NGVexit.A, Ades);
}

TEST_F(TurbineStageTest, NoStatorLossKeepsTheInletTotalPressure) {
  stage->StatorlossfractionNumFld->SetValue(0);
  ASSERT_TRUE(stage->CalcAdditionalOutput(cmDesign, true));
  EXPECT_DOUBLE_EQ(stage->NGVexit.Pt, stage->In1.Pt);
}

} // namespace
