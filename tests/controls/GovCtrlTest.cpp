// The gas generator governor on a test spool whose speed answers the fuel
// flow as N% = 100 + 40 (Wf - 1) (lagged by 0.5 s in a transient) at a
// burner pressure of 10 bar: the design scaling, the PI loop, droop and full
// trim, the acceleration limit, the trim carried into a transient, flat
// rating and corrected demand, the design refusals, the outputs and the
// stored schedules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GovTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/GovCtrlForm.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

// 1e6 Pa is the 10 bar of the test spool, which makes Wf/Pb and Wf easy to convert: a Wf/Pb of
// 1e-6 is 1 kg/s, the design fuel flow. The expected values below rest on this and on N = 100 + 40
// (Wf - 1).
constexpr double Pb = 1e6;
// Time step in s, 50 steps to the spool's lag of 0.5 s. The tolerances on times and on transient
// speeds are set for this step.
constexpr double dt = 0.01;

class Gov : public ::testing::Test {
protected:
  DialogScope dialogs;
  // Members are initialised in the order of declaration, so the model has to stand before the
  // forms that it adds.
  TCtrlTestModel m;
  TGovctrlForm* gov = m.AddForm<TGovctrlForm>("Gov", {ltCtrlout});
  TTestSpool* spool = m.AddForm<TTestSpool>("Spool", {ltCtrlin});

  void SetUp() override {
    m.Bind(gov, spool);
    SetGovSchedules(gov);
  }
  // Gains given as Pb x gain in kg/s per % (per % s).
  void Schedule(double WfPbref, double PbProp, double PbIntegr) {
    // The grid holds gains per Pa of burner pressure, so a gain of 0.05 kg/s per % is stored as
    // 5e-8. The columns are speed, proportional gain, reference Wf/Pb, integral gain and a last
    // gain left at 0. With one row the tests count on the same gains at every speed.
    SetRows(gov->GovGrid, {{100, PbProp / Pb, WfPbref, PbIntegr / Pb, 0}});
  }
  // A failed ASSERT ends only this helper, not the test that called it; the same holds for
  // SteadyAt and Steps.
  void Design() { ASSERT_TRUE(SolveGovDesign(m)) << AllMessages(); }
  void SteadyAt(double PLA) {
    gov->Input1->SetValue(PLA);
    ASSERT_TRUE(m.Point(cmSteadyState)) << AllMessages();
  }
  // Steps to t with the PLA set before the first step.
  void Steps(int From, int To) {
    // Both ends are included and the time is absolute, so From has to be the step after the last
    // one calculated.
    for (int k = From; k <= To; ++k)
      ASSERT_TRUE(m.TransientStep(k * dt, dt)) << "step " << k << AllMessages();
  }
};

TEST_F(Gov, DesignPointGivesTheDesignFuelFlowWhateverTheScheduleLevel) {
  for (double level : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(level);
    // All three values scale with the level, so after the design scaling the loop is the same in
    // each pass. Design Wf/Pb is 1 / 1e6 = 1e-6; at level 2 the schedule gives 2e-6 and the factor
    // becomes 0.5.
    Schedule(level * 1e-6, 0.0125 * level, 0.2 * level);
    Design();
    EXPECT_DOUBLE_EQ(gov->Wf_ctrl, 1);
    EXPECT_DOUBLE_EQ(spool->Wf, 1);
    EXPECT_DOUBLE_EQ(gov->Nerror, 0);
    EXPECT_NEAR(gov->SFwfpb, 1 / level, 1e-12);
    // The steady state at the design PLA stays there.
    SteadyAt(100);
    EXPECT_NEAR(spool->N, 100, 1e-6);
    EXPECT_NEAR(gov->Wf_ctrl, 1, 1e-8);
  }
}

TEST_F(Gov, PILoopFollowsItsSecondOrderResponse) {
  Design();
  SteadyAt(100);
  // Changed only after the steady state at 100 %, so the transient starts from rest and sees a
  // step of -5 % in demand.
  gov->Input1->SetValue(95);
  const struct {
    int Step;
    double N;
  } points[] = {{25, 97.497}, {50, 94.687}, {100, 93.962}, {200, 95.141}};
  // The step counter lives outside the loop over the points: each point continues where the last
  // one ended, and the final run to 10 s takes over from step 201 without a gap in time.
  int k = 1;
  double lowest = 100, tLowest = 0;
  for (const auto& p : points) {
    for (; k <= p.Step; ++k) {
      ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
      // The minimum is searched step by step, so its time is known only to 0.01 s. The lowest
      // speed of 93.55 lies 1.45 below the demand, an undershoot of 29 % of the 5 % step.
      if (spool->N < lowest) {
        lowest = spool->N;
        tLowest = k * dt;
      }
    }
    EXPECT_NEAR(spool->N, p.N, 0.005) << "t = " << p.Step * dt;
  }
  EXPECT_NEAR(lowest, 93.55, 0.005);
  EXPECT_NEAR(tLowest, 0.78, 0.02);
  Steps(k, 1000);
  EXPECT_NEAR(spool->N, 95, 0.001);
}

TEST_F(Gov, DroopLeavesASpeedErrorThatFullTrimRemoves) {
  // No integral gain, so without trim the fuel flow moves only with the speed error: Wf = 1 - 0.05
  // (N - 95). Put into the spool's line this gives N = 100 - 2 (N - 95), hence N = 290 / 3 =
  // 96.667. Full trim shifts the fuel flow until the error is gone.
  Schedule(1e-6, 0.05, 0);
  for (bool fullTrim : {false, true}) {
    SCOPED_TRACE(fullTrim);
    gov->StStFullTrim->SetChecked(fullTrim);
    Design();
    SteadyAt(95);
    EXPECT_NEAR(spool->N, fullTrim ? 95 : 96.667, 0.001);
    if (fullTrim) {
      EXPECT_NEAR(gov->Nerror, 0, 1e-6);
    }
  }
}

TEST_F(Gov, AccelerationLimitHoldsTheFuelFlowUntilTheDemandIsNear) {
  Schedule(1e-6, 0.05, 0.2);
  // The columns are speed, upper and lower limit of Wf/Pb. The upper one allows 1.2 kg/s, above
  // the design flow of 1, so the design point itself is not limited; the lower one of 0 leaves the
  // steady state at 80 % (Wf 0.5) free.
  SetRows(gov->AccelDecelGrid, {{100, 1.2e-6, 0}});
  Design();
  SteadyAt(80);
  ASSERT_NEAR(spool->N, 80, 1e-5);
  ASSERT_NEAR(gov->Wf_ctrl, 0.5, 1e-7);
  gov->Input1->SetValue(100);
  // Negative until the first step off the limit, then that step's time. Once it is set the speed
  // is no longer compared with the curve, while the check on the limit itself goes on to the end.
  double leaves = -1;
  for (int k = 1; k <= 300; ++k) {
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    const double t = k * dt;
    EXPECT_LE(gov->WfPb, 1.2e-6 * (1 + 1e-12)) << t;
    const bool onLimit = gov->WfPb >= 1.2e-6 * (1 - 1e-9);
    // Held at 1.2 kg/s the spool heads for 100 + 40 x 0.2 = 108 %, starting 28 below it, with the
    // lag of 0.5 s. The curve starts half a time step late. At 0.63 s it has reached about 100 %,
    // which is where the governor takes the fuel flow off the limit.
    if (onLimit && leaves < 0)
      EXPECT_NEAR(spool->N, 108 - 28 * std::exp(-(t - dt / 2) / 0.5), 0.001) << t;
    else if (leaves < 0)
      leaves = t;
  }
  EXPECT_NEAR(leaves, 0.63, 0.02);
  EXPECT_NEAR(spool->N, 100, 0.01);
}

TEST_F(Gov, DecelerationLimitHoldsTheFuelFlowOnTheWayDown) {
  // A deceleration limit of Wf 0.8 kg/s: the demand of 80 % (Wf 0.5) is
  // never reached; on the limit the speed falls to 92 %.
  Schedule(1e-6, 0.05, 0.2);
  // The upper limit of 1e-5 stands for 10 kg/s and plays no part here.
  SetRows(gov->AccelDecelGrid, {{100, 1e-5, 0.8e-6}});
  Design();
  SteadyAt(100);
  gov->Input1->SetValue(80);
  for (int k = 1; k <= 600; ++k) {
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    const double t = k * dt;
    EXPECT_GE(gov->WfPb, 0.8e-6 * (1 - 1e-12)) << t;
    if (gov->WfPb <= 0.8e-6 * (1 + 1e-9)) {
      // The same curve downwards, from 100 % towards 100 - 40 x 0.2 = 92 %. After 6 s, 12 time
      // constants, less than 0.0001 % of speed is left to go.
      EXPECT_NEAR(spool->N, 92 + 8 * std::exp(-(t - dt / 2) / 0.5), 0.001) << t;
    }
  }
  EXPECT_NEAR(gov->WfPb, 0.8e-6, 1e-15);
  EXPECT_NEAR(spool->N, 92, 0.001);
}

TEST_F(Gov, TrimFromAFullyTrimmedSteadyStateCarriesIntoATransientUnscaled) {
  // Schedules at twice the design level: SFwfpb 0.5.
  Schedule(2e-6, 0.1, 0.4);
  // The limits are doubled along with the governor schedule.
  SetRows(gov->AccelDecelGrid, {{100, 2e-5, 0}});
  Design();
  ASSERT_DOUBLE_EQ(gov->SFwfpb, 0.5);
  SteadyAt(80);
  ASSERT_NEAR(gov->Wf_ctrl, 0.5, 1e-7);
  for (int k = 1; k <= 50; ++k) {
    // The PLA stays at 80 and the speed error is 0, so a jump in fuel flow here can only come from
    // handing over the trim. A scale factor of 1 would hide a trim scaled once too often; 0.5
    // shows it.
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    ASSERT_NEAR(gov->Wf_ctrl, 0.5, 1e-6) << "step " << k;
  }
  // And steady states after the transient keep the trim they found.
  SteadyAt(80);
  EXPECT_NEAR(gov->Wf_ctrl, 0.5, 1e-6);
  EXPECT_NEAR(spool->N, 80, 1e-5);
}

TEST_F(Gov, FlatRatingAndCorrectedDemand) {
  gov->AutoFRlimit->SetChecked(true);
  Design();
  EXPECT_DOUBLE_EQ(gov->Nschedmax, 100);
  const struct {
    double T;
    // At 270 K the demand is 100 sqrt(270 / 288.15) = 96.7994, so corrected speed stays at its
    // design value on cold days. From 288.15 K up the speed itself is held at 100.
    double Ndem;
  } cases[] = {{270, 96.7994}, {288.15, 100}, {300, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.T);
    spool->Tcorr = c.T;
    SteadyAt(100);
    EXPECT_NEAR(gov->Ndem, c.Ndem, 1e-4);
    EXPECT_NEAR(spool->N, c.Ndem, 1e-4);
  }
  // The schedule gives corrected speed: Ndem = Ncdem sqrt(T / 288.15).
  gov->AutoFRlimit->SetChecked(false);
  gov->CorrectedNdem->SetChecked(true);
  // The loop above left 300 K on the spool. At 288.15 K corrected and actual speed are equal, so
  // the new design point is again 100 % in both.
  spool->Tcorr = 288.15;
  Design();
  spool->Tcorr = 300;
  SteadyAt(80);
  EXPECT_DOUBLE_EQ(gov->Ncdem, 80);
  // sqrt(300 / 288.15) = 1.020355, which makes the demand about 81.63 % for a scheduled 80 %.
  EXPECT_NEAR(gov->Ndem / gov->Ncdem, 1.020355, 1e-6);
}

TEST_F(Gov, ZeroSpeedDemandGivesTheMinimumFuelFlow) {
  // Full trim has no solution at a demand of 0: the spool would need Wf = 1 - 100 / 40 = -1.5
  // kg/s. Untrimmed, the minimum flow of 0.05 decides and the speed settles at 100 - 40 x 0.95 =
  // 62 %.
  gov->StStFullTrim->SetChecked(false);
  gov->WfminNumFld->SetValue(0.05);
  Design();
  SteadyAt(0);
  EXPECT_DOUBLE_EQ(gov->Ndem, 0);
  EXPECT_DOUBLE_EQ(gov->Wf_ctrl, 0.05);
  EXPECT_NEAR(spool->N, 62, 1e-5);
}

TEST(GovRefusal, DesignPointsThatCannotBeScaledAreRefusedWithTheirMessage) {
  // Setup spoils one item of an otherwise valid governor, and Message is a part of the expected
  // text. A HelpContext of 0 means that the context is not compared.
  struct Case {
    const char* What;
    void (*Setup)(TGovctrlForm*, TTestSpool*);
    const char* Message;
    int HelpContext;
  } cases[] = {
      {"no shaft ID", [](TGovctrlForm* g, TTestSpool*) { g->ShaftID->SetText(""); },
       "No shaft nr. or suffix specified in \r", 86105},
      {"unknown shaft", [](TGovctrlForm* g, TTestSpool*) { g->ShaftID->SetText("2"); },
       "Shaft 2 in ", 86102},
      {"unknown bleed", [](TGovctrlForm* g, TTestSpool*) { g->Pbbleednr->SetValue(3); },
       "Pb Bleed nr. (=3) in ", 86103},
      {"combustor not on fuel flow", [](TGovctrlForm*, TTestSpool* s) { s->DesSpec = cpstTIT; },
       "must have \"Specify fuel\" option set in design data", 86106},
      {"empty N demand schedule",
       [](TGovctrlForm* g, TTestSpool*) {
         SetRows(g->Ndemgrid, {{0, 0}});
       },
       "Ndem of the N demand schedule", 0},
      {"zero reference Wf/Pb",
       [](TGovctrlForm* g, TTestSpool*) {
         // The design scaling divides the design Wf/Pb by this reference, so 0 gives no factor.
         SetRows(g->GovGrid, {{100, 0, 0, 0, 0}});
       },
       "Wf/Pb ref of the governor schedule", 0},
      {"zero burner pressure", [](TGovctrlForm*, TTestSpool* s) { s->Pb = 0; },
       "The sensed burner pressure Pb", 0},
      {"zero design schedule speed", [](TGovctrlForm* g, TTestSpool*) { g->Nschdes->SetValue(0); },
       "N design sched", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new dialog scope and model for each case, so the front of the log is this case's own first
    // message.
    DialogScope dialogs;
    TCtrlTestModel m;
    auto* gov = m.AddForm<TGovctrlForm>("Gov", {ltCtrlout});
    auto* spool = m.AddForm<TTestSpool>("Spool", {ltCtrlin});
    m.Bind(gov, spool);
    gov->ShaftID->SetText("1");
    SetRows(gov->Ndemgrid, {{0, 0}, {100, 100}});
    SetRows(gov->GovGrid, {{100, 0, 1e-6, 0, 0}});
    SetRows(gov->AccelDecelGrid, {{100, 1e-5, 0}});
    // Has to follow the valid schedules and shaft ID, which would otherwise overwrite what it
    // changes.
    c.Setup(gov, spool);
    // The start of the calculation still succeeds; the refusal comes only with the design point.
    ASSERT_TRUE(m.Init());
    EXPECT_FALSE(m.Point(cmDesign));
    ASSERT_FALSE(dialogs.Log().empty());
    EXPECT_NE(dialogs.Log().front().Text.find(c.Message), std::string::npos)
        << dialogs.Log().front().Text;
    if (c.HelpContext) {
      EXPECT_EQ(dialogs.Log().front().HelpContext, c.HelpContext);
    }
  }
}

TEST_F(Gov, UnlinkedGovernorAndOffDesignWithoutDesignPointAreRefused) {
  // Off design before any design point.
  ASSERT_TRUE(m.Init());
  gov->Input1->SetValue(90);
  EXPECT_FALSE(m.Point(cmSteadyState));
  EXPECT_TRUE(AnyMessageContains("No design point calculated for governor"));
  // Not linked to a fuel-controlled combustor.
  gov->Block()->Cctrl = nullptr;
  // The link is held on both sides, and the calculation is started anew after both are cleared.
  spool->Block()->Cctrl = nullptr;
  ASSERT_TRUE(m.Init());
  EXPECT_FALSE(m.Point(cmDesign));
  EXPECT_TRUE(AnyMessageContains("not properly linked to combustor"));
}

TEST_F(Gov, AccelerationLimitBelowDecelerationLimitFailsThePass) {
  // The upper limit lies below the lower one, so no Wf/Pb satisfies both. The pass has to report
  // this by its result and not by an exception; ok starts as true so that a throw cannot pass for
  // a refusal.
  SetRows(gov->AccelDecelGrid, {{100, 1e-7, 1e-5}});
  ASSERT_TRUE(m.Init());
  bool ok = true;
  EXPECT_NO_THROW(ok = m.Point(cmDesign));
  EXPECT_FALSE(ok);
}

TEST_F(Gov, OutputsHaveTheirNamesUnitsAndFormats) {
  gov->ID->SetText("gov");
  for (TCheckFld* c : {gov->Oinput1, gov->Owf, gov->Owfpb, gov->OPb, gov->Otcorr, gov->Odroop,
                       gov->ONdem, gov->Onsensed, gov->Olead, gov->Otrim, gov->Onerror})
    c->SetChecked(true);
  // Droop without trim leaves a known error of about 1.667 %, so the error output is tested on a
  // value other than 0, while the trim and lead outputs are 0.
  Schedule(1e-6, 0.05, 0);
  gov->StStFullTrim->SetChecked(false);
  Design();
  SteadyAt(95);
  const double Nerr = spool->N - 95; // actual minus scheduled
  ASSERT_GT(Nerr, 1);
  const struct {
    const char* Name;
    double SI; // the SI value
    const char* Unit;
    const char* Format; // nullptr: the parameter type's
  } rows[] = {
      {"Wf_gov", gov->Wf_ctrl, nullptr, nullptr},
      {"WfPb_gov", gov->WfPb, "[kg/s bar]", "0.0000E+00"},
      {"WfPbmin_gov", 0, "[kg/s bar]", "0.0000E+00"},
      {"WfPbmax_gov", 1e-5, "[kg/s bar]", "0.0000E+00"},
      {"WfPbref_gov", 1e-6, "[kg/s bar]", "0.0000E+00"},
      {"Pb_gov", Pb, nullptr, nullptr},
      {"Tcorr_gov", 288.15, nullptr, nullptr},
      {"Nsens_gov", spool->N, nullptr, nullptr},
      {"Ndem_gov", 95, nullptr, nullptr},
      {"Ncdem_gov", 95, nullptr, nullptr},
      {"Droop_gov", 0.05 / Pb, "[kg/s bar%]", "0.0000E+00"},
      {"Nerror_gov", Nerr, nullptr, nullptr},
      {"WfPbtrim_gov", 0, "[kg/s bar]", "0.0000E+00"},
      {"WfPblead_gov", 0, "[kg/s bar]", "0.0000E+00"},
  };
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const int32_t i = a.GetOutputParameterArrayIndex(r.Name);
    ASSERT_GE(i, 0);
    if (r.Unit) {
      EXPECT_EQ(a[i].S_unit, r.Unit);
      EXPECT_EQ(a[i].S_format, r.Format);
      // Outputs with a unit of their own are in kg/s per bar, 1e-5 of the SI value's unit: a
      // reference of 1e-6 reads 0.1. The tolerance is relative above 1 and absolute below, which
      // also covers the rows of 0.
      EXPECT_NEAR(a[i].Value, r.SI / 1e-5, 1e-9 * std::max(1.0, std::fabs(r.SI / 1e-5)));
    } else {
      EXPECT_NEAR(a[i].Value * a[i].Scale, r.SI, 1e-7 * std::max(1.0, std::fabs(r.SI)));
    }
  }
  EXPECT_GE(a.GetOutputParameterArrayIndex("PLA_gov"), 0);
}

TEST(GovUnits, WfPbAndGainColumnsCarryTheirUnitTextAndScale) {
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* gov = m.AddForm<TGovctrlForm>("Gov", {ltCtrlout});
  TNumColumn* ref = gov->GovGrid->Columns()->Items(2);
  EXPECT_EQ(ref->CustomUnitStr(), "[kg/s bar]");
  // 1 bar is 1e5 Pa, so one kg/s per bar is 1e-5 kg/s per Pa.
  EXPECT_DOUBLE_EQ(static_cast<double>(ref->CustomScale()), 1e-5);
  const struct {
    TNumGrid* Grid;
    int Col;
    const char* Unit;
  } cols[] = {{gov->GovGrid, 1, "[kg/s bar%]"},
              {gov->GovGrid, 3, "[kg/bar%s²]"},
              {gov->GovGrid, 4, "[kg/bar%]"},
              {gov->AccelDecelGrid, 1, "[kg/s bar]"},
              {gov->AccelDecelGrid, 2, "[kg/s bar]"}};
  for (const auto& c : cols)
    EXPECT_EQ(c.Grid->Columns()->Items(c.Col)->CustomUnitStr(), c.Unit) << c.Col;
}

TEST_F(Gov, SchedulesAndFieldsSurviveASaveAndReload) {
  // Two rows with different values, so the number of rows and their order have to come back as
  // well.
  SetRows(gov->GovGrid, {{80, 1e-8, 0.9e-6, 2e-7, 0}, {100, 1.25e-8, 1e-6, 2e-7, 1e-9}});
  gov->StStFullTrim->SetChecked(false);
  gov->Pbbleednr->SetValue(3);
  gov->FRT->SetValue(300);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  gov->WriteToXML(node);
  auto* copy = m.AddForm<TGovctrlForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
  for (auto [a, b] : {std::pair{gov->Ndemgrid, copy->Ndemgrid},
                      {gov->GovGrid, copy->GovGrid},
                      {gov->AccelDecelGrid, copy->AccelDecelGrid}}) {
    // Fatal, because the loop below reads the copy's cells by the original's row numbers. It
    // starts at row 1, the first with data.
    ASSERT_EQ(b->RowCount(), a->RowCount());
    for (int32_t r = 1; r < a->RowCount(); ++r)
      for (int32_t c = 0; c < a->ColCount(); ++c)
        EXPECT_DOUBLE_EQ(static_cast<double>(b->DValues(c, r)),
                         static_cast<double>(a->DValues(c, r)))
            << a->Name() << " " << c << "," << r;
  }
  EXPECT_FALSE(copy->StStFullTrim->Checked());
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->Pbbleednr->Value()), 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(copy->FRT->Value()), 300);
  EXPECT_EQ(copy->ShaftID->Text(), "1");
}

TEST_F(Gov, ReportsListTheSchedulesAndTheTrimmer) {
  Design();
  SteadyAt(95);
  TStringList lines;
  gov->FormDataToLines(&lines);
  // Both reports are added to one list and the texts are searched for anywhere in it, so their
  // order is not tested.
  gov->StateErrorInfoToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"PLA vs. Ndem schedule:", "Governor schedule:", "Accel/Decel schedule:",
                        "Controlled Shaft nr.\\suffix", "Bleed number for Pb sensing",
                        "full rotor speed trimmed Wf state", "rotor speed trimmer error"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

} // namespace
} // namespace zol::test
