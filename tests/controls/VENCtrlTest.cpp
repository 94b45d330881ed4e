// The variable exhaust nozzle control after the gas generator governor of a
// test spool: the position reference over the governor's PLA, the relative
// throat area, the travel at the opening rate with free play, the travel
// stops, the outputs and the refusal without a governor.
#include <gtest/gtest.h>

#include "GovTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/GovCtrlForm.h"
#include "source/controls/VENCtrlForm.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

// Drives a nozzle position control through design, steady and transient points and compares its
// position, rate, demand and throat area with values worked out by hand. The lever angle set on
// the governor gives a position reference through one schedule, the control brings its position
// towards it, and a second schedule turns the position into the area held in Input1. Tests that
// run points call Design first, because the steady and transient points after it start from the
// position it leaves.
constexpr double dt = 0.01;

class VEN : public ::testing::Test {
protected:
  DialogScope dialogs;
  // Must stay above the form pointers: members are initialised in declaration order, and each form
  // is created by this model.
  TCtrlTestModel m;
  TGovctrlForm* gov = m.AddForm<TGovctrlForm>("Gov", {ltCtrlout});
  TTestSpool* spool = m.AddForm<TTestSpool>("Spool", {ltCtrlin});
  TVENCtrlForm* ven = m.AddForm<TVENCtrlForm>("VEN", {ltCtrlout});
  TTestExhNozzle* nozzle = m.AddForm<TTestExhNozzle>("Nozzle", {ltCtrlin});

  void SetUp() override {
    m.Bind(gov, spool);
    m.Bind(ven, nozzle);
    gov->ShaftID->SetText("1");
    // Speed demand 80 % at PLA 0, so that every PLA has a steady state.
    SetRows(gov->Ndemgrid, {{0, 80}, {100, 100}});
    SetRows(gov->GovGrid, {{100, 0.05e-6, 1e-6, 0.2e-6, 0}});
    SetRows(gov->AccelDecelGrid, {{100, 1e-5, 0}});
    SetRows(ven->ENPrefGrid, {{0, 20}, {50, 40}, {100, 60}});
    // The area rises by 0.01 per unit of position, so position 50 gives 0.8 + 30 * 0.01 = 1.1. The
    // end rows, 20 and 60, are also the travel stops.
    SetRows(ven->AthroatrelGrid, {{20, 0.8}, {60, 1.2}});
    ven->ENPrateopen->SetValue(10);
    ven->ENPrateclose->SetValue(10);
  }
  void Design() { ASSERT_TRUE(SolveGovDesign(m)) << AllMessages(); }
  // Changes only the off-design lever angle; the design angle in Input1des keeps its value.
  void SteadyAt(double PLA) {
    gov->Input1->SetValue(PLA);
    ASSERT_TRUE(m.Point(cmSteadyState)) << AllMessages();
  }
};

TEST_F(VEN, ReferenceAndAreaFollowThePowerLever) {
  ven->ENPdemStSt->SetChecked(true);
  Design();
  EXPECT_DOUBLE_EQ(ven->ENPref, 60);
  const struct {
    // The reference rises by 0.4 per unit of lever angle: 75 gives 20 + 30 = 50. An angle of 120
    // lies past the last row and holds the end value, 60.
    double PLA, ENPref, Athroat;
  } cases[] = {{75, 50, 1.1}, {120, 60, 1.2}, {0, 20, 0.8}, {25, 30, 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PLA);
    SteadyAt(c.PLA);
    EXPECT_NEAR(ven->ENPref, c.ENPref, 1e-12);
    EXPECT_NEAR(ven->ENP, c.ENPref, 1e-12);
    EXPECT_NEAR(static_cast<double>(ven->Input1->Value()), c.Athroat, 1e-12);
  }
  // The design point sets the position to the reference of the lever angle.
  gov->Input1des->SetValue(75);
  gov->Input1->SetValue(75);
  Design();
  EXPECT_DOUBLE_EQ(ven->ENP, 50);
  EXPECT_NEAR(static_cast<double>(ven->Input1->Value()), 1.1, 1e-12);
}

TEST_F(VEN, WithoutDemandAtSteadyStateThePositionStaysWhereItWas) {
  Design();
  ASSERT_DOUBLE_EQ(ven->ENP, 60);
  // The reference drops to 40, so demand and position differ and a position that followed the
  // demand would show.
  SteadyAt(50);
  EXPECT_DOUBLE_EQ(ven->ENPdem, 40);
  EXPECT_DOUBLE_EQ(ven->ENP, 60);
}

TEST_F(VEN, PositionMovesAtTheOpeningRateOutsideTheFreePlay) {
  ven->ENPdemStSt->SetChecked(true);
  Design();
  SteadyAt(0);
  ASSERT_DOUBLE_EQ(ven->ENP, 20);
  gov->Input1->SetValue(100);
  for (int k = 1; k <= 450; ++k) {
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    // A full step moves 10 * 0.01 = 0.1, but the first gains only 0.05, as the mean of the rates 0
    // and 10 would give. Hence 20.05 at step 1, 59.95 at step 400 and the end of travel from step
    // 401 on.
    const double expected = k <= 400 ? 19.95 + 0.1 * k : 60;
    ASSERT_NEAR(ven->ENP, expected, 1e-9) << "step " << k;
  }
  EXPECT_DOUBLE_EQ(ven->ENPrate, 0);
  EXPECT_NEAR(static_cast<double>(ven->Input1->Value()), 1.2, 1e-9);
}

TEST_F(VEN, WithinTheFreePlayThePositionDoesNotMove) {
  ven->ENPdemStSt->SetChecked(true);
  ven->ENPfreeplay->SetValue(2.5);
  Design();
  SteadyAt(0);
  // The option was needed to bring the position down to 20 at the steady point; the transient
  // steps run without it.
  ven->ENPdemStSt->SetChecked(false);
  gov->Input1->SetValue(5); // demand 22: within the free play
  for (int k = 1; k <= 20; ++k) {
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    ASSERT_DOUBLE_EQ(ven->ENP, 20) << k;
    ASSERT_DOUBLE_EQ(ven->ENPrate, 0) << k;
  }
}

TEST_F(VEN, TravelStopsHoldThePositionAtTheEndsOfTheAreaSchedule) {
  // References beyond the travel: 10 at PLA 0 and 70 at PLA 100.
  SetRows(ven->ENPrefGrid, {{0, 10}, {100, 70}});
  ven->ENPdemStSt->SetChecked(true);
  Design();
  // The reference at full lever is 70, but the position stops at 60, the last row of the area
  // schedule.
  EXPECT_DOUBLE_EQ(ven->ENP, 60);
  ven->ENPdemStSt->SetChecked(false);
  // At ENPmax with an opening demand.
  for (int k = 1; k <= 5; ++k) {
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    EXPECT_DOUBLE_EQ(ven->ENPrate, 0) << k;
    EXPECT_DOUBLE_EQ(ven->ENP, 60) << k;
  }
  // Closing all the way to ENPmin with a closing demand beyond it.
  gov->Input1->SetValue(0);
  // The step count carries on from 6 so that time keeps rising. Closing from 60 to 20 at 10 per
  // second takes about 4 s, and these 695 steps cover 6.95 s, which leaves time to rest on the
  // stop.
  for (int k = 6; k <= 700; ++k)
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
  EXPECT_DOUBLE_EQ(ven->ENP, 20);
  EXPECT_DOUBLE_EQ(ven->ENPrate, 0);
  EXPECT_NEAR(static_cast<double>(ven->Input1->Value()), 0.8, 1e-12);
}

TEST_F(VEN, OutputsArePercentages) {
  ven->ID->SetText("ven");
  for (TCheckFld* c : {ven->OENP, ven->OENPref, ven->OENPrate, ven->OENPdem})
    c->SetChecked(true);
  ven->ENPdemStSt->SetChecked(true);
  Design();
  SteadyAt(75);
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  const struct {
    const char* Name;
    double Value;
  } rows[] = {{"ENP_ven", 50}, {"ENPref_ven", 50}, {"ENPrate_ven", 0}, {"ENPdem_ven", 50}};
  for (const auto& r : rows) {
    const int32_t i = a.GetOutputParameterArrayIndex(r.Name);
    ASSERT_GE(i, 0) << r.Name;
    // The stored value times its scale is the displayed figure, so the check holds whatever unit
    // the value is stored in.
    EXPECT_NEAR(a[i].Value * a[i].Scale, r.Value, 1e-9) << r.Name;
    EXPECT_EQ(a[i].S_unit, ParTypeUnits[ptPercent][usSI]) << r.Name;
  }
}

TEST_F(VEN, SchedulesAndFieldsSurviveASaveAndReload) {
  ven->ENPfreeplay->SetValue(0.3);
  ven->TauENPrate->SetValue(0.2);
  ven->ENPdemStSt->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  ven->WriteToXML(node);
  auto* copy = m.AddForm<TVENCtrlForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
  for (auto [a, b] : {std::pair{ven->ENPrefGrid, copy->ENPrefGrid},
                      {ven->AthroatrelGrid, copy->AthroatrelGrid}}) {
    // Equal row counts are required first, since the loop reads the copy's grid by the row numbers
    // of the original. Row 0 is not compared.
    ASSERT_EQ(b->RowCount(), a->RowCount());
    for (int32_t r = 1; r < a->RowCount(); ++r)
      for (int32_t c = 0; c < 2; ++c)
        EXPECT_DOUBLE_EQ(static_cast<double>(b->DValues(c, r)),
                         static_cast<double>(a->DValues(c, r)));
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->ENPfreeplay->Value()), 0.3);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->TauENPrate->Value()), 0.2);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->ENPrateopen->Value()), 10);
  EXPECT_TRUE(copy->ENPdemStSt->Checked());
}

TEST_F(VEN, OfTwoGovernorsTheLaterInCalculationOrderIsTheController) {
  // The second governor comes later on the diagram; the calculation order
  // decides.
  auto* gov2 = m.AddForm<TGovctrlForm>("Gov2", {ltCtrlout});
  std::vector<TZOLcomp*>& list = m.Model->CalcList;
  for (bool gov2First : {true, false}) {
    SCOPED_TRACE(gov2First ? "Gov2, Gov" : "Gov, Gov2");
    // Replaces the whole calculation order. Running both orders shows that neither creation order
    // nor name settles the choice: with Gov2 first, Gov is picked, and the reverse.
    list = {gov2First ? gov2->Block() : gov->Block(), gov2First ? gov->Block() : gov2->Block(),
            spool->Block(), ven->Block(), nozzle->Block()};
    ASSERT_TRUE(ven->CalcInit()) << AllMessages();
    EXPECT_EQ(ven->TheController, gov2First ? gov : gov2);
  }
}

// Uses a plain test rather than the fixture, which would always add a governor.
TEST(VENRefusal, WithoutAGovernorInitialisationFails) {
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* ven = m.AddForm<TVENCtrlForm>("VEN", {ltCtrlout});
  auto* nozzle = m.AddForm<TTestExhNozzle>("Nozzle", {ltCtrlin});
  m.Bind(ven, nozzle);
  EXPECT_FALSE(m.Init());
  EXPECT_TRUE(AnyMessageContains("Control component not found in " + ven->IDstr()));
}

} // namespace
} // namespace zol::test
