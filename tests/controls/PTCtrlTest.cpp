// The power turbine governor on the test spool with a free power turbine:
// both speeds answer the fuel flow as N% = 100 + 40 (Wf - 1) (lagged by
// 0.5 s in a transient) at a burner pressure of 10 bar. The design point of
// every output option, the PT loop's response on the fuel flow, the trim
// carried from a transient into a steady state, the bypassed acceleration
// limit, the refusals, outputs, units, reports and stored fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GovTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/PTCtrlForm.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

// Couples a power turbine governor form to a simulated spool and checks the closed loop against
// hand-calculated speeds, flows and messages. A test sets the output option and schedule and
// solves the design point, which fixes the scale factor SF_FBPT. It then runs steady-state, series
// or transient points on the same model. The demand field, the trim and the spool state live in
// that shared model, so each point starts from what the previous one left. The last tests need no
// converged point: they check units, storage and report text on the form itself.
constexpr double Pb = 1e6;
constexpr double dt = 0.01;

// A PT governor and the spool, with the gas generator schedules of the
// governor tests (design Wf 1 kg/s, Wf/Pb 1e-6).
struct TPTModel {
  // Must stay the first member: members are initialised in declaration order, and both forms below
  // are created through it.
  TCtrlTestModel m;
  TPTctrlForm* pt = m.AddForm<TPTctrlForm>("PT", {ltCtrlout});
  TTestSpool* spool = m.AddForm<TTestSpool>("Spool", {ltCtrlin});

  TPTModel() {
    m.Bind(pt, spool);
    spool->MakePTShaft = true;
    SetGovSchedules(pt);
    pt->PTshaftID->SetText("2");
  }
  // The PT schedule: one row at 100 %.
  void PTSchedule(double Prop, double Ref, double Integr) {
    // The columns are speed, proportional gain, reference, integral gain and derivative gain; the
    // last is zero here, so the loop has no lead term.
    SetRows(pt->PTGovGrid, {{100, Prop, Ref, Integr, 0}});
  }
  bool Design() { return SolveGovDesign(m); }
  bool SteadyAt(double NdemPT) {
    // The demand stays in the field after the point, so following transient steps keep using it
    // until it is set again. Design() has to have succeeded before.
    pt->NdemPT->SetValue(NdemPT);
    return m.Point(cmSteadyState);
  }
};

class PTGov : public ::testing::Test, public TPTModel {
protected:
  DialogScope dialogs;
  // Option 3 on the fuel flow, the gas generator trim off.
  void FuelFlowLoop(double Prop, double Ref, double Integr) {
    // Call it before Design(): the reference given here is what the design point scales to the
    // design fuel flow.
    pt->PTGovOpt->SetItemIndex(TPTctrlForm::ptgWf);
    pt->StStFullTrim->SetChecked(false);
    PTSchedule(Prop, Ref, Integr);
  }
};

TEST(PTGovDesign, EveryOptionKeepsTheDesignPointAndInjectsItsDesignValue) {
  // The PT reference is put at three times the design value of the injected
  // quantity: SF_FBPT brings it back.
  const struct {
    TPTctrlForm::TPTGovOption Option;
    double DesignValue;
  } cases[] = {{TPTctrlForm::ptgNone, 0},
               {TPTctrlForm::ptgPLA, 100},
               {TPTctrlForm::ptgNdem, 100},
               {TPTctrlForm::ptgWf, 1},
               {TPTctrlForm::ptgWfPb, 1e-6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Option);
    DialogScope dialogs;
    TPTModel t;
    t.pt->PTGovOpt->SetItemIndex(c.Option);
    // Without an injected quantity there is no design value to triple, so 7 is just a non-zero
    // reference. For the fuel flow option the reference is 3 and the scale has to come out as 1/3.
    const double ref = c.Option == TPTctrlForm::ptgNone ? 7 : 3 * c.DesignValue;
    // The gains are fractions of the reference, so after scaling each option has the same relative
    // loop strength although the quantities range from 1e-6 to 100.
    t.PTSchedule(0.01 * ref, ref, 0.1 * ref);
    ASSERT_TRUE(t.Design()) << AllMessages();
    EXPECT_DOUBLE_EQ(t.pt->NerrorPT, 0);
    EXPECT_DOUBLE_EQ(t.pt->Wf_ctrl, 1);
    EXPECT_DOUBLE_EQ(t.spool->Wf, 1);
    if (c.Option == TPTctrlForm::ptgNone) {
      // With no output option nothing is matched to a design value, so the reference of 7 must
      // leave the scale at one.
      EXPECT_DOUBLE_EQ(t.pt->SF_FBPT, 1);
      continue;
    }
    EXPECT_NEAR(t.pt->FBPT, c.DesignValue, 1e-12 * c.DesignValue);
    // Indexed by the option's own value, so the order of this array must follow the enumeration.
    // The leading 0 stands for the option without output, which has already left the loop.
    const double injected[] = {0, t.pt->PLAactual, t.pt->Ndem, t.pt->Wf_ctrl, t.pt->WfPb};
    EXPECT_NEAR(injected[c.Option], c.DesignValue, 1e-12 * c.DesignValue);
    // The steady state at the design demands stays there.
    ASSERT_TRUE(t.SteadyAt(100)) << AllMessages();
    EXPECT_NEAR(t.spool->NPT, 100, 1e-5);
    EXPECT_NEAR(t.pt->Wf_ctrl, 1, 1e-6);
  }
}

TEST_F(PTGov, OptionNoneLeavesTheGasGeneratorFuelFlowAlone) {
  pt->PTGovOpt->SetItemIndex(TPTctrlForm::ptgNone);
  PTSchedule(0.0125, 1, 0.2);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(SteadyAt(95)) << AllMessages();
  // The fuel flow ignores the demand of 95, so the speed stays at 100 and the error below is 95 -
  // 100 = -5.
  EXPECT_NEAR(pt->Wf_ctrl, 1, 1e-7);
  EXPECT_NEAR(spool->NPT, 100, 1e-5);
  // The loop is calculated all the same.
  EXPECT_NEAR(pt->NerrorPT, -5, 1e-5);
}

// With gain 0.0125, integral gain 0.2, spool gain 40 and lag 0.5 s, the loop's characteristic
// equation is s² + 3 s + 16 = 0: 4 rad/s with damping 0.375. The speed therefore undershoots 95
// before settling. The continuous solution gives about 97.43 at 0.25 s against the expected
// 97.497, so the expected values belong to the 0.01 s step and change with dt.
TEST_F(PTGov, FuelFlowLoopFollowsTheGasGeneratorLoopsSecondOrderResponse) {
  FuelFlowLoop(0.0125, 1, 0.2);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_DOUBLE_EQ(pt->SF_FBPT, 1);
  ASSERT_TRUE(SteadyAt(100)) << AllMessages();
  // Only the field changes here; the step in demand reaches the loop with the first transient
  // step.
  pt->NdemPT->SetValue(95);
  const struct {
    int Step;
    double N;
  } points[] = {{25, 97.497}, {50, 94.687}, {100, 93.962}, {200, 95.141}};
  // Declared outside the loop over the points so that time runs on from one to the next; the
  // points must therefore stay in ascending order.
  int k = 1;
  for (const auto& p : points) {
    for (; k <= p.Step; ++k)
      ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
    EXPECT_NEAR(spool->NPT, p.N, 0.005) << "t = " << p.Step * dt;
  }
}

TEST_F(PTGov, TrimCarriedFromATransientHoldsInTheFollowingSteadyState) {
  // The reference at twice the design fuel flow: SF_FBPT 0.5.
  FuelFlowLoop(0.025, 2, 0.4);
  ASSERT_TRUE(Design()) << AllMessages();
  // The scale halves the gains as well: 0.025 and 0.4 act as 0.0125 and 0.2, the same loop as in
  // the response test.
  ASSERT_DOUBLE_EQ(pt->SF_FBPT, 0.5);
  ASSERT_TRUE(SteadyAt(100)) << AllMessages();
  pt->NdemPT->SetValue(95);
  // Ten seconds. The oscillation decays as exp(-1.5 t), so what remains of the 5 % step is far
  // below the tolerance on the error.
  for (int k = 1; k <= 1000; ++k)
    ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
  // Trimmed within the solver's accuracy.
  ASSERT_NEAR(pt->NerrorPT, 0, 1e-3);
  const double wf = pt->Wf_ctrl, trim = pt->FBPTtrim;
  // From the spool's law, 95 = 100 + 40 (Wf - 1) gives Wf = 0.875. With the error at zero the
  // proportional term is zero too, so the trim alone holds this flow.
  ASSERT_NEAR(wf, 0.875, 1e-4);
  // If the trim were lost, droop alone would settle at about 98.33 % and 0.958 kg/s. The second
  // pass shows that a steady-state point does not use up or shift the trim for the next one.
  for (int point = 0; point < 2; ++point) {
    SCOPED_TRACE(point);
    ASSERT_TRUE(SteadyAt(95)) << AllMessages();
    EXPECT_NEAR(pt->FBPTtrim, trim, 1e-12);
    EXPECT_NEAR(pt->Wf_ctrl, wf, 2e-5);
    EXPECT_NEAR(spool->NPT, 95, 1e-3);
  }
}

TEST_F(PTGov, FuelFlowOptionIsBoundOnlyByTheAbsoluteLimits) {
  // Droop only: Wf - 1 = 0.0125 (110 - N), N = 100 + 40 (Wf - 1).
  FuelFlowLoop(0.0125, 1, 0);
  // The expected flow of 1.0833 kg/s means Wf/Pb 1.0833e-6, above this acceleration limit of
  // 1.05e-6, so the point can only be reached if the limit is not applied.
  SetRows(pt->AccelDecelGrid, {{100, 1.05e-6, 0}});
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(SteadyAt(110)) << AllMessages();
  EXPECT_NEAR(pt->Wf_ctrl, 1 + 0.125 / 1.5, 1e-6);
  // Below the 1.0833 kg/s the droop asks for, so the absolute maximum must cut the flow to exactly
  // this value.
  pt->WfmaxNumFld->SetValue(1.04);
  ASSERT_TRUE(SteadyAt(110)) << AllMessages();
  EXPECT_DOUBLE_EQ(pt->Wf_ctrl, 1.04);
}

TEST_F(PTGov, WfPbOptionHoldsTheAccelerationAndDecelerationLimitsThroughATransient) {
  // Droop only, steep enough that a 10 % PT speed step asks for Wf/Pb 40 %
  // away from the design value, beyond the 5 % limits either way.
  pt->PTGovOpt->SetItemIndex(TPTctrlForm::ptgWfPb);
  pt->StStFullTrim->SetChecked(false);
  // Ten percent of speed error times 0.04e-6 gives 0.4e-6, 40 % of the design 1e-6. No integral
  // gain, so nothing winds up while the output is limited.
  PTSchedule(0.04e-6, 1e-6, 0);
  SetRows(pt->AccelDecelGrid, {{100, 1.05e-6, 0.95e-6}});
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_DOUBLE_EQ(pt->SF_FBPT, 1);
  ASSERT_TRUE(SteadyAt(100)) << AllMessages();
  // Counts through both demand steps, so time continues from 4 s to 8 s instead of starting again.
  int k = 0;
  for (double step : {110.0, 90.0}) {
    SCOPED_TRACE(step);
    pt->NdemPT->SetValue(step);
    int atLimit = 0;
    for (int n = 0; n < 400; ++n) {
      ++k;
      ASSERT_TRUE(m.TransientStep(k * dt, dt)) << k << AllMessages();
      ASSERT_LE(pt->WfPb, pt->WfPbmax) << "t = " << k * dt;
      ASSERT_GE(pt->WfPb, pt->WfPbmin) << "t = " << k * dt;
      // FBPT is the loop's output before limiting and WfPb the value after it. Comparing the two
      // shows whether a limit was really acting in this step.
      if (pt->FBPT > pt->WfPbmax || pt->FBPT < pt->WfPbmin) ++atLimit;
    }
    // The limits were met, not merely respected by a small output.
    EXPECT_EQ(atLimit, 400);
    EXPECT_NEAR(pt->WfPb, step > 100 ? 1.05e-6 : 0.95e-6, 1e-15);
    // The spool settles at the speed of the limited fuel flow (1.05 or
    // 0.95 kg/s).
    EXPECT_NEAR(spool->NPT, step > 100 ? 102 : 98, 0.01);
  }
}

TEST_F(PTGov, SeriesTableDrivesThePTSpeedDemandFromItsThirdColumn) {
  FuelFlowLoop(0.0125, 1, 0);
  ASSERT_TRUE(Design()) << AllMessages();
  TTimeSeriesGrid* g = pt->TransGrid;
  EXPECT_EQ(g->Columns()->Items(2)->Title()->Caption(), "Ndem_PT");
  // Row 0 holds the headings, so three rows make two data rows.
  g->SetRowCount(3);
  const double rows[2][3] = {{1, 100, 100}, {2, 100, 90}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      g->SetDValues(c, r + 1, rows[r][c]);
  pt->TransEnable->SetChecked(true);
  pt->TransEnable->SetEnabled(true);
  // Halfway between the two rows, where the PT demand interpolates to (100 + 90) / 2 = 95 while
  // the second column stays at 100. Reading the wrong column would give 100.
  m.Model->TransTime = 1.5;
  ASSERT_TRUE(m.Point(cmStStSeries)) << AllMessages();
  // The interpolated demand is written into the input field itself, replacing what was there.
  EXPECT_DOUBLE_EQ(Val(pt->NdemPT), 95);
  EXPECT_NEAR(pt->NerrorPT, 95 - spool->NPT, 1e-12);
}

TEST_F(PTGov, FullTrimIsRefusedForATransient) {
  pt->StStFullTrimPT->SetChecked(true);
  EXPECT_TRUE(pt->CheckComponent(cmStStSeries));
  EXPECT_FALSE(pt->CheckComponent(cmTransient));
  ASSERT_FALSE(dialogs.Log().empty());
  EXPECT_EQ(dialogs.Log().back().Text,
            "A transient calculation is not allowed if the\rPower Turbine Control Fully Trimmed "
            "Steady-State option\ris checked in " +
                pt->IDstr());
  EXPECT_EQ(dialogs.Log().back().HelpContext, 86104);
  // The state of the fully trimmed steady state is registered without an
  // error of its own: alone, the model refuses the unequal counts.
  PTSchedule(0.0125, 1, 0.2);
  ASSERT_TRUE(Design()) << AllMessages();
  // The states are registered for a steady state, after a design point that solves with the option
  // checked. The PT trim adds a state without an equation, hence four states against three errors.
  ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState));
  EXPECT_FALSE(m.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  EXPECT_TRUE(AnyMessageContains("Nstates(=4) <> Nerrors(=3)"));
  EXPECT_GE(pt->istatePTtrimmer, 1);
  EXPECT_TRUE(
      m.Model->StateRegisteredAs(pt->istatePTtrimmer, pt->ShortIDstr(), "PT rotor speed trim"));
}

TEST(PTGovRefusal, DesignPointsWithoutPTShaftOrReferenceAreRefused) {
  const struct {
    const char* What;
    const char* ShaftID;
    double Ref;
    const char* Message;
    int HelpContext;
  } cases[] = {
      {"no PT shaft ID", "", 1e-6, "No PT shaft nr. or suffix specified in \r", 86105},
      {"unknown PT shaft", "7", 1e-6, "PT Shaft 7 in ", 86102},
      {"zero reference", "2", 0, "of the PT Governor schedule is empty or zero", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh scope and model for each case keep one refusal's messages out of the next one's log.
    DialogScope dialogs;
    TPTModel t;
    t.pt->PTshaftID->SetText(c.ShaftID);
    t.PTSchedule(0, c.Ref, 0);
    EXPECT_FALSE(t.Design());
    ASSERT_FALSE(dialogs.Log().empty());
    // The first message is the one tested, so later messages from the same failed design do not
    // matter.
    EXPECT_NE(dialogs.Log().front().Text.find(c.Message), std::string::npos)
        << dialogs.Log().front().Text;
    EXPECT_EQ(dialogs.Log().front().HelpContext, c.HelpContext);
  }
}

TEST_F(PTGov, OutputsNameTheLoopWithTheErrorAsDemandedMinusActual) {
  FuelFlowLoop(0.0125, 1, 0);
  for (TCheckFld* c : {pt->OtcorrPT, pt->Onptsensed, pt->Onptdem, pt->OnerrorPT, pt->OdroopPT,
                       pt->OtrimPT, pt->OleadPT})
    c->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(SteadyAt(95)) << AllMessages();
  const double N = spool->NPT;
  // Droop alone leaves the speed near 98.33 %, an error of about -3.33 %. The bound ensures that
  // the error and droop rows are compared with values clearly different from zero.
  ASSERT_GT(N, 96);
  const struct {
    const char* Name;
    double SI;
  } rows[] = {{"TcorrPT_ptgov", 288.15},
              {"NsensPT_ptgov", N},
              {"NdemPT_ptgov", 95},
              {"NerrorPT_ptgov", 95 - N},
              {"DroopPT_ptgov", 0.0125 * (95 - N)},
              {"TrimPT_ptgov", 0},
              {"LeadPT_ptgov", 0}};
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const int32_t i = a.GetOutputParameterArrayIndex(r.Name);
    ASSERT_GE(i, 0);
    // Value is in the displayed unit; multiplying by Scale brings it back to SI for the
    // comparison.
    EXPECT_NEAR(a[i].Value * a[i].Scale, r.SI, 1e-7 * std::max(1.0, std::fabs(r.SI)));
  }
  // On Wf/Pb the loop's terms carry the Wf/Pb unit and scale.
  pt->PTGovOpt->SetItemIndex(TPTctrlForm::ptgWfPb);
  PTSchedule(0.0125e-6, 1e-6, 0);
  // The new reference of 1e-6 needs its own design point, since the scale factor was matched to
  // the fuel flow before.
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(SteadyAt(95)) << AllMessages();
  const int32_t i = a.GetOutputParameterArrayIndex("DroopPT_ptgov");
  ASSERT_GE(i, 0);
  EXPECT_EQ(a[i].S_unit, "[kg/s bar]");
  EXPECT_EQ(a[i].S_format, "0.0000E+00");
  // DroopPT is the gain, so it is multiplied by the error. Dividing by 1e-5 turns a value per Pa
  // into one per bar: an error of -2 % gives -2.5e-8, shown as -0.0025.
  EXPECT_NEAR(a[i].Value, pt->DroopPT * pt->NerrorPT / 1e-5, 1e-9);
}

TEST(PTGovUnits, ScheduleColumnsFollowTheOutputOption) {
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* pt = m.AddForm<TPTctrlForm>("PT", {ltCtrlout});
  const struct {
    TPTctrlForm::TPTGovOption Option;
    const char* Title;
    const char *Prop, *Ref, *Integr, *Diff;
    TParType ParType;
    double Scale;
  } cases[] = {
      {TPTctrlForm::ptgNone, "None", "", "", "", "", ptNone, 1},
      {TPTctrlForm::ptgPLA, "PLA", "[°/%]", "", "[°/%s]", "[°s/%]", ptAngle, 1},
      {TPTctrlForm::ptgNdem, "Ndem_gg", "[%/%]", "", "[%/%s]", "[%s/%]", ptPercent, 1},
      {TPTctrlForm::ptgWf, "Wf", "[kg/%s]", "", "[kg/%s²]", "[kg/%]", ptMassflow, 1},
      {TPTctrlForm::ptgWfPb, "Wf/Pb", "[kg/bar%s]", "[kg/s bar]", "[kg/bar%s²]", "[kg/bar%]",
       ptNone, 1e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    pt->PTGovOpt->SetItemIndex(c.Option);
    pt->PTGovGridColumns1UnitSystemChange();
    TNumColumns* cols = pt->PTGovGrid->Columns();
    EXPECT_EQ(cols->Items(2)->Title()->Caption(), c.Title);
    const char* units[] = {c.Prop, c.Ref, c.Integr, c.Diff};
    // Column 0 is the speed and is not checked here; the units array starts at column 1, hence the
    // index col - 1.
    for (int32_t col = 1; col <= 4; ++col) {
      EXPECT_EQ(cols->Items(col)->CustomUnitStr(), units[col - 1]) << col;
      EXPECT_EQ(cols->Items(col)->ParType(), c.ParType) << col;
      EXPECT_DOUBLE_EQ(static_cast<double>(cols->Items(col)->CustomScale()), c.Scale) << col;
    }
  }
}

TEST_F(PTGov, FieldsSurviveASaveAndReloadAndReportTheLoop) {
  FuelFlowLoop(0.0125, 1, 0.2);
  // Replaces the single row set just before. Two rows with different values and a non-zero
  // derivative gain let the cell comparison below notice a lost row or swapped columns.
  SetRows(pt->PTGovGrid, {{90, 0.01, 0.9, 0.2, 0}, {100, 0.0125, 1, 0.2, 0.001}});
  pt->NdemPT->SetValue(97);
  pt->NschdesPT->SetValue(99);
  pt->StStFullTrimPT->SetChecked(true);
  pt->CorrectedNptdem->SetChecked(true);
  pt->TauNpt->SetValue(0.05);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  pt->WriteToXML(node);
  auto* copy = m.AddForm<TPTctrlForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
  EXPECT_EQ(copy->PTshaftID->Text(), "2");
  EXPECT_EQ(copy->PTGovOpt->ItemIndex(), TPTctrlForm::ptgWf);
  EXPECT_TRUE(copy->StStFullTrimPT->Checked());
  EXPECT_TRUE(copy->CorrectedNptdem->Checked());
  EXPECT_DOUBLE_EQ(Val(copy->NdemPT), 97);
  EXPECT_DOUBLE_EQ(Val(copy->NschdesPT), 99);
  EXPECT_DOUBLE_EQ(Val(copy->TauNpt), 0.05);
  ASSERT_EQ(copy->PTGovGrid->RowCount(), 3);
  for (int32_t r = 1; r < 3; ++r)
    for (int32_t c = 0; c < 5; ++c)
      EXPECT_DOUBLE_EQ(static_cast<double>(copy->PTGovGrid->DValues(c, r)),
                       static_cast<double>(pt->PTGovGrid->DValues(c, r)))
          << c << "," << r;

  TStringList lines;
  pt->FormDataToLines(&lines);
  pt->StateErrorInfoToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s :
       {"Power Turbine (PT) Shaft nr./suffix", "Gas Generator (GG) Shaft nr./suffix",
        "Gas Generator Governor Schedule data:", "Power Turbine Governor Schedule data:",
        "Governor Output: Fuel Flow Wf",
        "PT Governor schedule:", "NdemPT corrected to Ttin in NdemPT schedule",
        "Design scheduled N power turbine", "integrator state PT rotor speed trimmer"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // The PT line begins with the same words and was found above, so the shorter text is present.
  // Equal positions mean that its first occurrence is the gas generator's line, which is thus
  // printed before the PT line.
  EXPECT_EQ(text.find("Design scheduled N "), text.find("Design scheduled N gas generator"));
}

} // namespace
} // namespace zol::test
