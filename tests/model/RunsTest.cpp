// Runs over a model of test components: the design point, off-design steady
// states (always on the off-design equations), design-point series,
// steady-state series, transients with and without a stabilised start, the
// host's stepped transient, and the time stepping with its end rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/model/CfgTree.h"
#include "source/engine/Dynamics.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

const char* const FoundText = "Design point found after: 2 steps;  0 Broyden;  1 Jac.Inv.";
const char* const RetryQuestion =
    "Attempt continued calculation with model reset and new Jacobian ?";

// Each test gets a fresh fixture and so its own model. Members are built in the order declared: m
// and eq copy pointers out of t, so they must stay below it, and dialogs is set up before the
// model and torn down after it.
class Runs : public ::testing::Test {
protected:
  DialogScope dialogs;
  TRunsTestModel t;
  TModelform* m = t.Model;
  TRunsEqComp* eq = t.Eq;

  TTransoptions* Trans() { return m->TransOptions; }
  // Runs the focused case the way the tests need it most: the first and last switches stay false,
  // and a test varies just the two that deal with stabilising the start of a transient.
  void Run(bool StabilizeDlg = false, bool Stabilize = false) {
    m->RunSimulationExecute(false, StabilizeDlg, Stabilize, false);
  }
  // The times of the points solved in a mode.
  std::vector<double> PointTimes(TCalcMode Mode) const {
    // The list keeps the order of solving and includes points tried again or failed, so a repeated
    // time shows up as a repeated entry. Points of the design point solved beforehand carry
    // another mode and drop out.
    std::vector<double> times;
    for (const TRunPoint& p : eq->Points)
      if (p.Mode == Mode) times.push_back(p.Time);
    return times;
  }
  // Matches the whole entry with the mode in brackets, so "CalcFinish(Design)" and
  // "CalcFinish(StStSeries)" are counted apart.
  int Count(const std::string& Phase) const {
    return static_cast<int>(std::count(eq->Phases.begin(), eq->Phases.end(), Phase));
  }
  // Compares the complete text, line breaks included, so a reworded message counts as not asked.
  int Asked(const std::string& Text) const {
    const Names texts = MessageTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), Text));
  }
  std::string Status() const { return m->StatusBar->Panels(1)->Text; }
  // Empties what was recorded but leaves the model as it is: a design point found earlier stays
  // found, which is what DesignPoint() builds on.
  void ClearLogs() {
    eq->Phases.clear();
    eq->Points.clear();
    t.Rows.clear();
    zol::ClearDialogLog();
  }
  // A design point in a Design case, then the logs cleared.
  void DesignPoint() {
    // The ASSERT below returns from this helper only, not from the calling test. The logs are
    // cleared last so that the caller's expectations start at its own first call.
    t.FocusCase(ctpDesign);
    ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
    ClearLogs();
  }
  // Series and transients from the default start.
  void SeriesOptions(double Start, double Step, double End) {
    Trans()->AlwaysDefStartTimeCheckFld->SetChecked(true);
    Trans()->tstartdef->SetValue(Start);
    Trans()->dtdef->SetValue(Step);
    // An End of 1e20 stands for no end of its own; a series then needs an active table to end it.
    Trans()->Tmax->SetValue(End);
  }
};

// The ASSERT on the sizes guards the loop, which indexes both lists by the length of Actual. The
// tolerance absorbs the rounding of times built up by adding steps.
void ExpectTimes(const std::vector<double>& Actual, const std::vector<double>& Expected) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t i = 0; i < Actual.size(); ++i)
    EXPECT_NEAR(Actual[i], Expected[i], 1e-12) << "point " << i;
}

} // namespace

// ---- design point and steady state ------------------------------------------------------------

TEST_F(Runs, DesignCaseSolvesTheDesignPointAndStoresItReadyForOffDesign) {
  t.FocusCase(ctpDesign);
  Run();
  // The whole order is compared, not just the members: the states are defined after CalcInit, and
  // CalcFinish, which a failed point does not get, comes before CalcFinally.
  EXPECT_EQ(eq->Phases,
            (Names{"CalcStart(Design)", "CalcNewStateStart(Design)", "CalcInit",
                   "DefineStatesAndErrorsDP(Init)", "CalcFinish(Design)", "CalcFinally(Design)"}));
  // A solved design point leaves the model in cmSteadyState, not cmDesign, ready for an off-design
  // run. The failing test below relies on this by asking for a mode below cmSteadyState.
  EXPECT_EQ(m->CalcMode, cmSteadyState);
  EXPECT_EQ(m->DPiterState, dpDPfound);
  EXPECT_EQ(Status(), FoundText);
  ASSERT_EQ(t.Rows.size(), 1u);
  EXPECT_EQ(t.Rows[0].Kind, "OperatingPoint");
  EXPECT_EQ(t.Rows[0].Comment, std::string("Design Point - ") + FoundText);
  EXPECT_EQ(t.Rows[0].Mode, cmDesign);
  EXPECT_TRUE(t.Rows[0].ConfirmOrForce);
  EXPECT_FALSE(m->Simulating);
  EXPECT_TRUE(m->Enabled());
  EXPECT_TRUE(MessageTexts().empty());

  // No design-point states: no iteration, the row carries the comment only.
  TRunsTestModel plain;
  plain.Eq->InDesign = false;
  plain.FocusCase(ctpDesign);
  plain.Model->RunSimulationExecute(false, false, false, false);
  // With nothing to iterate the mode still moves on to cmSteadyState, so an off-design run can
  // follow here as well.
  EXPECT_EQ(plain.Model->CalcMode, cmSteadyState);
  EXPECT_EQ(plain.Model->StatusBar->Panels(1)->Text, "Design Point");
  ASSERT_EQ(plain.Rows.size(), 1u);
  EXPECT_EQ(plain.Rows[0].Comment, "Design Point");
}

TEST_F(Runs, WithoutACaseTypeNothingRuns) {
  t.FocusCase(ctpNone);
  Run();
  EXPECT_EQ(MessageTexts(), Names{"Please select Case type before starting a simulation."});
  EXPECT_TRUE(eq->Phases.empty());
  EXPECT_FALSE(m->Simulating);
}

TEST_F(Runs, AFailedDesignPointEndsWithCalcFinallyAndIsStoredOnlyForDebugOutput) {
  // x*x + 1 is at least 1 for every real x, so no iteration can bring the error to zero and the
  // failure does not depend on the starting value.
  eq->Residual = [](const double* x, double* e) { e[0] = x[0] * x[0] + 1; }; // no root
  m->IterOptions->Njacmax->SetValue(2);
  t.FocusCase(ctpDesign);
  for (bool debugOutput : {false, true}) {
    SCOPED_TRACE(debugOutput);
    ClearLogs();
    m->OutpOptions->DebugOutput->SetChecked(debugOutput);
    // Off in both passes. The row of the failed point is expected with ConfirmOrForce false,
    // whereas the row of a solved design point carries true.
    m->OutpOptions->DebugOutputConfirm->SetChecked(false);
    EXPECT_FALSE(m->CalcDesign("Design Point", true, false, false));
    // A failed point skips CalcFinish but still gets CalcFinally as its last call, so components
    // can rely on CalcFinally alone to close a calculation.
    EXPECT_EQ(eq->Phases.back(), "CalcFinally(Design)");
    EXPECT_EQ(Count("CalcFinish(Design)"), 0);
    EXPECT_EQ(m->DPiterState, dpInit);
    // The comparison uses the order of the TCalcMode values: after a failure the model must not
    // have reached cmSteadyState or a mode that comes after it.
    EXPECT_LT(m->CalcMode, cmSteadyState);
    EXPECT_TRUE(m->Enabled());
    if (debugOutput) {
      ASSERT_EQ(t.Rows.size(), 1u);
      EXPECT_EQ(t.Rows[0].Comment, "Design Point - Iter.Error");
      EXPECT_FALSE(t.Rows[0].ConfirmOrForce);
    } else {
      EXPECT_TRUE(t.Rows.empty());
    }
  }
}

TEST_F(Runs, SteadyStateCaseCalculatesTheDesignPointFirst) {
  // An answer of 0 means that nothing is queued, which works because mrOk and mrCancel are both
  // nonzero. designRuns tells whether the design point is expected before the steady state.
  struct Row {
    const char* name;
    bool confirmOption;
    int answer; // queued answer to the design-point question, 0 for none
    bool designRuns;
  };
  for (const Row& r : {Row{"no question", false, 0, true}, Row{"confirmed", true, mrOk, true},
                       Row{"declined", true, mrCancel, false}}) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    TRunsEqComp* e = model.Eq;
    zol::ClearDialogLog();
    model.Model->GenOptions->ConfirmDPpriortoDP->SetChecked(r.confirmOption);
    if (r.answer) zol::QueueDialogAnswer(r.answer);
    model.FocusCase(ctpSteadyState);
    // Prepared, so that the components see the run's CalcFinally.
    ASSERT_TRUE(model.Model->Check_and_Prepare_Model(cmDesign, true, false));
    model.Model->RunSimulationExecute(false, false, false, false);
    const Names asked = MessageTexts();
    // The question depends on the option alone: with it off the design point is calculated without
    // asking.
    EXPECT_EQ(asked.size(), r.confirmOption ? 1u : 0u);
    if (r.confirmOption) {
      EXPECT_EQ(asked[0], "No design point calculated yet!\r\nCalculate design point first?");
    }
    if (r.designRuns) {
      // Broadcasts() leaves out the entries for defining states: its index 3 is
      // CalcFinish(Design), while index 3 of Phases, checked below, is
      // DefineStatesAndErrorsDP(Init).
      EXPECT_EQ(e->Broadcasts(), (Names{"CalcStart(Design)", "CalcNewStateStart(Design)",
                                        "CalcInit", "CalcFinish(Design)", "CalcFinally(Design)",
                                        "CalcStart(SteadyState)", "CalcNewStateStart(SteadyState)",
                                        "CalcFinish(SteadyState)", "CalcFinally(SteadyState)"}));
      // The off-design states are defined by the design point's off-design start.
      EXPECT_EQ(e->Phases[3], "DefineStatesAndErrorsDP(Init)");
      // The mode in the entry is Design: the off-design states are defined while the design point
      // is still being closed, and the steady state that follows takes them over.
      EXPECT_EQ(std::count(e->Phases.begin(), e->Phases.end(), "DefineStatesAndErrors(Design)"), 1);
      EXPECT_EQ(model.Model->CalcMode, cmSteadyState);
      EXPECT_TRUE(model.Model->OD_States_and_Errors_Defined);
      EXPECT_EQ(model.Model->StatusBar->Panels(1)->Text,
                "Steady State after: 2 steps;  0 Broyden;  1 Jac.Inv.");
      // Row 0 belongs to the design point calculated on the way, row 1 to the steady state that
      // was asked for.
      ASSERT_EQ(model.Rows.size(), 2u);
      EXPECT_EQ(model.Rows[1].Mode, cmSteadyState);
      EXPECT_TRUE(model.Rows[1].ConfirmOrForce);
    } else {
      // Declined: the steady state's CalcFinally still ends the run.
      EXPECT_EQ(e->Phases, Names{"CalcFinally(SteadyState)"});
      EXPECT_EQ(model.Model->CalcMode, cmNone);
      EXPECT_TRUE(model.Rows.empty());
    }
    EXPECT_TRUE(model.Model->Enabled());
  }
}

// A steady state never "converges" on the design-point equations or on none:
// it defines the off-design states whenever the run before did not.
TEST_F(Runs, ASteadyStateAlwaysIteratesOnTheOffDesignEquations) {
  // Each row sets up a different past before CalcSteadyState is called. A node of ctpNone means
  // that the focus is moved off the case after the first run, as when a configuration is selected.
  struct Row {
    const char* name;
    TCaseType node;
    bool failOffDesignStart; // the design point's off-design start fails once
    bool asks;               // "No DP initialized ..." is asked
  };
  for (const Row& r :
       {Row{"after a design point in a Design case", ctpDesign, false, false},
        Row{"in a configuration", ctpNone, false, false},
        Row{"after a failed off-design start (Design case)", ctpDesign, true, true},
        Row{"after a failed off-design start (Steady-State case)", ctpSteadyState, true, true}}) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    TModelform* mf = model.Model;
    TRunsEqComp* e = model.Eq;
    // Only off-design equations: the design point itself has no states.
    e->InDesign = false;
    // Counts down inside the hook. With 1 the first matching pass fails and later ones succeed;
    // with 0 none fails. The count drops only when both mode conditions hold, because && stops at
    // the first false one.
    int failures = r.failOffDesignStart ? 1 : 0;
    e->FailPassWhen = [&failures](TModelform& M) {
      return M.DPiterState == dpDPfound && M.CalcMode == cmDesign && failures-- > 0;
    };
    // A run needs a case type, so the ctpNone row solves its design point in a Design case and
    // changes the focus afterwards.
    model.FocusCase(r.node == ctpNone ? ctpDesign : r.node);
    mf->RunSimulationExecute(false, false, false, false);
    if (r.node == ctpNone) model.FocusCase(ctpNone);
    // From here the logs hold the calls of CalcSteadyState alone, so the single
    // DefineStatesAndErrors below cannot come from the run that set up the past.
    zol::ClearDialogLog();
    e->Phases.clear();

    EXPECT_TRUE(mf->CalcSteadyState(false, true));
    EXPECT_TRUE(mf->OD_States_and_Errors_Defined);
    EXPECT_EQ(mf->Nstates, 1);
    // ConvState is read from index 1, unlike the x[0] of the residuals. Checking the value as well
    // as the return value shows that a state was really iterated: a run with no states could also
    // return true.
    EXPECT_NEAR(mf->ConvState[1], 1.1, 1e-6);
    EXPECT_EQ(std::count(e->Phases.begin(), e->Phases.end(), "DefineStatesAndErrors(Design)"), 1);
    EXPECT_EQ(Asked("No DP initialized for OD calculation yet!\r\nCalculate initial DP point "
                    "first?"),
              r.asks ? 1 : 0);
  }
}

// ---- design-point series ----------------------------------------------------------------------

TEST_F(Runs, DesignSeriesStepsBetweenTableRowsAndStoresTheWholePoints) {
  // Two gaps between three rows at 4 intervals each give 2 * 4 + 1 = 9 points, 0.25 apart. Only
  // the 3 points that fall on rows are stored.
  TRunsCaseCtrl* cc = t.AddCaseControl("CaseCtrl");
  cc->SetRows({1, 2, 3});
  cc->NpointIntervalsNumFld->SetValue(4);
  // A value outside the table. The series must take its times from the rows and leave this option
  // alone, which is checked again at the end.
  Trans()->tstartdef->SetValue(7);
  t.FocusCase(ctpDesSeries);
  // The progress box stays up through the series.
  int hidden = 0, passes = 0;
  // Passes below 1.2 belong to the start of the series and are not counted. The 8 points from 1.25
  // to 3 need more than 8 passes between them, so the hook is known to have watched the box.
  eq->OnPass = [&](TModelform& M) {
    if (M.TransTime < 1.2) return;
    ++passes;
    if (!M.ProgressBox->Visible()) ++hidden;
  };
  Run();
  EXPECT_GT(passes, 8);
  EXPECT_EQ(hidden, 0);

  ExpectTimes(PointTimes(cmDesSeries), {1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3});
  ExpectTimes(t.WrittenTimes(), {1, 2, 3});
  for (const TStoredRow& row : t.Rows) {
    EXPECT_EQ(row.Mode, cmDesign);
    EXPECT_TRUE(row.ConfirmOrForce);
  }
  EXPECT_EQ(t.Rows[1].Comment, std::string("DP Sweep 2 - ") + FoundText);
  // Initialised once, one CalcStart and one CalcFinally around the series.
  EXPECT_EQ(Count("CalcInit"), 1);
  EXPECT_EQ(Count("CalcStart(Design)"), 1);
  // CalcFinish comes once for each of the 9 points, written or not, while CalcInit, CalcStart and
  // CalcFinally frame the series as a whole.
  EXPECT_EQ(Count("CalcFinish(Design)"), 9);
  EXPECT_EQ(Count("CalcFinally(Design)"), 1);
  EXPECT_EQ(eq->Phases.back(), "CalcFinally(Design)");
  EXPECT_EQ(cc->ActiveChecks, 1);
  // Unlike a single design point, a series leaves its own mode behind and does not move on to
  // cmSteadyState.
  EXPECT_EQ(m->CalcMode, cmDesSeries);
  EXPECT_FALSE(m->ProgressBox->Visible());
  EXPECT_DOUBLE_EQ(static_cast<double>(Trans()->tstartdef->Value()), 7);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_TRUE(m->Enabled());
}

TEST_F(Runs, DesignSeriesNeedsAnActiveCaseControlAndStopsOnAbort) {
  // No case control has been added yet. This gives another message than a control that is there
  // but not active, tested next.
  t.FocusCase(ctpDesSeries);
  Run();
  EXPECT_EQ(MessageTexts(), Names{"No design point series component found!\r\nPlease add a DP "
                                  "series/loop component.\r\n\r\nCalculation aborted..."});
  EXPECT_TRUE(eq->Points.empty());
  EXPECT_EQ(eq->Phases.back(), "CalcFinally(Design)");

  TRunsCaseCtrl* cc = t.AddCaseControl("CaseCtrl");
  cc->SetRows({1, 2, 3});
  cc->Active = false;
  ClearLogs();
  Run();
  EXPECT_EQ(MessageTexts(),
            Names{"Must have active Case control input\r\nfor \"Design series\" case "
                  "type.\r\n\r\nChange case type to \"Design\" for single point calculation."});
  EXPECT_TRUE(eq->Points.empty());

  // A failed point: the series goes on unless the answer is Abort.
  cc->Active = true;
  m->IterOptions->Njacmax->SetValue(2);
  // Only the point at 1.5 has no root; elsewhere the root is 1.1. The time is compared with a
  // tolerance because it is reached by adding steps.
  eq->Residual = [this](const double* x, double* e) {
    e[0] = std::fabs(m->TransTime - 1.5) < 1e-9 ? x[0] * x[0] + 1 : x[0] * x[0] - 1.21;
  };
  for (int answer : {mrOk, mrAbort}) {
    SCOPED_TRACE(answer);
    ClearLogs();
    // The solver's own error message takes an OK first, the point's report
    // of its largest error another.
    zol::QueueDialogAnswer(mrOk);
    zol::QueueDialogAnswer(mrOk);
    zol::QueueDialogAnswer(answer);
    Run();
    EXPECT_EQ(Asked("Design point calculation failed or aborted!\r\nContinue calculation of "
                    "series?"),
              1);
    // A failed point is recorded too. After OK the series goes on to the last row at 3; after
    // Abort the failed point at 1.5 is the last one.
    EXPECT_NEAR(PointTimes(cmDesSeries).back(), answer == mrOk ? 3 : 1.5, 1e-12);
    EXPECT_EQ(eq->Phases.back(), "CalcFinally(Design)");
  }
}

// ---- steady-state series and transients -------------------------------------------------------

TEST_F(Runs, SteadyStateSeriesRunsFromTheFirstToTheLastTablePoint) {
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3, 4, 5});
  // The option's end is out of reach, so the table's last row at 5 has to end the series.
  SeriesOptions(1, 1, 1e20);
  t.FocusCase(ctpStStSeries);
  Run();

  ExpectTimes(PointTimes(cmStStSeries), {1, 2, 3, 4, 5});
  ExpectTimes(t.WrittenTimes(), {1, 2, 3, 4, 5});
  EXPECT_FALSE(t.Rows.back().ConfirmOrForce); // written at output times only
  // StepTime follows each point, the last one included. The time therefore stands at 5 + 1 = 6
  // when the status is written, which explains the "Point:6" below.
  EXPECT_EQ(Count("StepTime"), 5);
  // A steady-state series has one CalcStart and one CalcFinish for all its points, unlike a design
  // series with a CalcFinish per point.
  EXPECT_EQ(Count("CalcStart(StStSeries)"), 1);
  EXPECT_EQ(Count("CalcFinish(StStSeries)"), 1);
  EXPECT_EQ(eq->Phases.back(), "CalcFinally(StStSeries)");
  EXPECT_EQ(Count("InitTransient"), 0);
  EXPECT_TRUE(std::regex_match(Status(), std::regex("St\\.St\\. Series completed in: 2 steps  0 "
                                                    "Broyden  1 Jac\\.Inv\\. Point:6")))
      << Status();
  EXPECT_TRUE(m->Enabled());
  EXPECT_FALSE(m->ProgressBox->Visible());
}

// The calculation box's Pause holds a running series at its next progress
// update, no point being solved meanwhile, until Continue lets it run on to
// its end; Cancel ends it there.
TEST_F(Runs, PauseHoldsARunningSeriesUntilContinueOrCancel) {
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3, 4, 5});
  SeriesOptions(1, 1, 1e20);
  t.FocusCase(ctpStStSeries);
  TZOLsimProgrbox* box = m->ModelProgressBox();
  EXPECT_TRUE(box->PauseBtn->Visible());
  EXPECT_TRUE(box->PlayBtn->Visible());
  // Both passes share one model and one box, so the Cancel pass also shows that a pause and
  // Continue leave nothing behind that hinders the next run.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "Cancel" : "Continue");
    ClearLogs();
    bool paused = false, done = false;
    size_t solved = 0;
    int held = 0;
    // The hook works in stages: it waits for two solved points, clicks Pause, then counts three
    // calls during which no point may be added, and clicks Continue or Cancel. Once done is set it
    // returns at once, so held stays at 3.
    zol::test::MessageHook person([&] {
      if (done) return;
      if (!paused) {
        if (PointTimes(cmStStSeries).size() < 2) return;
        paused = true;
        // Taken before the click: every later call compares against this number, so a pause that
        // let a point through would be noticed.
        solved = eq->Points.size();
        zol::ClickControl(box->PauseBtn);
        return;
      }
      EXPECT_EQ(eq->Points.size(), solved) << "no point is solved while paused";
      if (++held == 3) {
        done = true;
        // The casts give both branches of the conditional the same pointer type, as ?: requires.
        zol::ClickControl(cancel ? static_cast<TControl*>(box->CancelBtn)
                                 : static_cast<TControl*>(box->PlayBtn));
      }
    });
    Run();
    EXPECT_EQ(held, 3);
    const std::vector<double> times = PointTimes(cmStStSeries);
    ASSERT_FALSE(times.empty());
    // The pause came after the second point, at 2, so a Cancel given during it must keep the point
    // at 3 from being solved.
    if (cancel)
      EXPECT_LT(times.back(), 3);
    else
      ExpectTimes(times, {1, 2, 3, 4, 5});
    // Whichever way the run ended, the box is back in its running state and hidden, ready for the
    // next run.
    EXPECT_TRUE(box->PlayBtn->Down());
    EXPECT_FALSE(box->Visible());
  }
}

TEST_F(Runs, AStabilisedTransientStartBroadcastsInitTransientOnce) {
  // When the question is asked, its answer overrides the stabilize argument: the second row passes
  // true and is still not stabilised after a No. With nothing queued the question counts as
  // answered with Yes.
  struct Row {
    const char* name;
    bool stabilizeDlg, stabilize;
    int answer; // to the stabilise question, 0: none queued
    bool stabilised;
  };
  for (const Row& r :
       {Row{"asked, headless Yes", true, false, 0, true}, Row{"asked, No", true, true, mrNo, false},
        Row{"not asked, stabilised", false, true, 0, true},
        Row{"not asked, as it is", false, false, 0, false}}) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    TModelform* mf = model.Model;
    TRunsEqComp* e = model.Eq;
    mf->TransOptions->AlwaysDefStartTimeCheckFld->SetChecked(true);
    mf->TransOptions->tstartdef->SetValue(0);
    mf->TransOptions->dtdef->SetValue(0.5);
    mf->TransOptions->Tmax->SetValue(1);
    model.FocusCase(ctpTransient);
    zol::ClearDialogLog();
    if (r.answer) zol::QueueDialogAnswer(r.answer);
    mf->RunSimulationExecute(false, r.stabilizeDlg, r.stabilize, false);

    EXPECT_EQ(MessageTexts().size(), r.stabilizeDlg ? 1u : 0u);
    if (r.stabilizeDlg) {
      EXPECT_EQ(MessageTexts()[0], "Stabilize to steady-state at start time= 0 ?");
    }
    // This model starts without a design point, so Points begins with those of the calculations
    // made first. The transient from 0 to 1 in steps of 0.5 is the last three.
    std::vector<TRunPoint> points(e->Points.end() - 3, e->Points.end());
    EXPECT_EQ(points[0].Mode, r.stabilised ? cmTransInitStSt : cmTransient);
    EXPECT_EQ(points[1].Mode, cmTransient);
    EXPECT_EQ(points[2].Mode, cmTransient);
    ExpectTimes({points[0].Time, points[1].Time, points[2].Time}, {0, 0.5, 1});
    // InitTransient right after the stabilised start point, before the next.
    const Names& ph = e->Phases;
    const auto init = std::find(ph.begin(), ph.end(), "InitTransient");
    EXPECT_EQ(std::count(ph.begin(), ph.end(), "InitTransient"), r.stabilised ? 1 : 0);
    if (r.stabilised) {
      ASSERT_NE(init, ph.end());
      // The order matters: the start point is solved, the time is stepped, and then InitTransient
      // is sent, before the first real transient point begins. The ASSERT above keeps the iterator
      // from being dereferenced at the end of the list.
      EXPECT_EQ(*std::prev(init, 2), "CalcNewStateStart(TransInitStSt)");
      EXPECT_EQ(*std::prev(init), "StepTime");
      EXPECT_EQ(*std::next(init), "CalcNewStateStart(Transient)");
    }
    EXPECT_EQ(ph.back(), "CalcFinally(Transient)");
    EXPECT_EQ(mf->CalcMode, cmTransient);
    EXPECT_NEAR(mf->TransStartTime, 0, 1e-15);
  }
}

TEST_F(Runs, ATransientWithoutAnEndOrBeyondItsEndDoesNotStart) {
  // The series calculation is called directly below, so the design point that a full run would
  // provide has to exist already.
  DesignPoint();
  struct Row {
    const char* name;
    double start, end;
    const char* message;
    int helpCtx;
  };
  for (const Row& r :
       {Row{"no series table, no end", 0, 1e20,
            "No activated input time series with 2 or more time steps specified", 81315},
        Row{"start beyond end", 2, 1, "Start time (=2) exceeds end time 1", 81316}}) {
    SCOPED_TRACE(r.name);
    ClearLogs();
    SeriesOptions(r.start, 0.1, r.end);
    m->Transient_or_StStSeriesCalc(cmTransient, false, false, false, false);
    ASSERT_EQ(zol::DialogLog().size(), 1u);
    EXPECT_EQ(zol::DialogLog()[0].Text, r.message);
    EXPECT_EQ(zol::DialogLog()[0].HelpContext, r.helpCtx);
    // A run refused at its start still closes in the regular way: CalcStart is followed by
    // CalcFinish and CalcFinally, with no CalcNewStateStart between them, and the window is
    // enabled again.
    EXPECT_EQ(eq->Broadcasts(),
              (Names{"CalcStart(Transient)", "CalcFinish(Transient)", "CalcFinally(Transient)"}));
    EXPECT_TRUE(m->Enabled());
  }
}

// The last point is the first one at or past the end, whatever the size of
// the numbers: a sum of steps that lands on the end (or misses it by a
// rounding) is the last point, never followed by one more. A series ends at
// its table's last point, a transient at the option's end.
TEST_F(Runs, TheLastPointIsTheFirstAtOrPastTheEnd) {
  // points is the number of solved points including the start, and last is the time of the final
  // one, which lies past end when the step does not divide the range.
  struct Row {
    const char* name;
    TCalcMode mode;
    double start, step, end;
    size_t points;
    double last;
  };
  // Examples: half steps from 1 to 128 give 127 / 0.5 + 1 = 255 points. Steps of 3 reach 999 after
  // 333 steps, still short of 1000, so 1002 is added as point 335. From 127 in steps of 0.7 the
  // points are 127, 127.7 and 128.4.
  for (const Row& r : {
           Row{"series to 4", cmStStSeries, 1, 1, 4, 4, 4},
           Row{"series to 127", cmStStSeries, 1, 1, 127, 127, 127},
           Row{"series to 128", cmStStSeries, 1, 1, 128, 128, 128},
           Row{"series to 1000", cmStStSeries, 1, 1, 1000, 1000, 1000},
           Row{"series to 10000", cmStStSeries, 1, 1, 10000, 10000, 10000},
           Row{"series in half points to 128", cmStStSeries, 1, 0.5, 128, 255, 128},
           Row{"transient to 4", cmTransient, 0, 1, 4, 5, 4},
           Row{"transient to 127", cmTransient, 0, 1, 127, 128, 127},
           Row{"transient to 128", cmTransient, 0, 1, 128, 129, 128},
           Row{"transient to 1000", cmTransient, 0, 1, 1000, 1001, 1000},
           Row{"transient to 10000", cmTransient, 0, 1, 10000, 10001, 10000},
           // Ten sums of 0.1 fall short of 1 by a rounding.
           Row{"transient in tenths to 1", cmTransient, 0, 0.1, 1, 11, 1},
           Row{"transient in tenths to 200", cmTransient, 0, 0.1, 200, 2001, 200},
           Row{"step 0.3 does not divide 1", cmTransient, 0, 0.3, 1, 5, 1.2},
           Row{"step 3 does not divide 1000", cmTransient, 0, 3, 1000, 335, 1002},
           Row{"step 0.7 does not divide 128", cmTransient, 127, 0.7, 128, 3, 128.4},
       }) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    TModelform* mf = model.Model;
    TTransoptions* o = mf->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(r.start);
    o->dtdef->SetValue(r.step);
    if (r.mode == cmStStSeries) {
      // A point table of one row per point from 1 to the end, as a series
      // input file gives.
      TRunsSeriesCtrl* ctrl = model.AddSeriesControl("Ctrl");
      TTimeSeriesGrid* g = ctrl->TransGrid;
      const auto rows = static_cast<int32_t>(r.end);
      // One row more than there are points, because row 0 holds no point and the loop fills from
      // row 1.
      g->SetRowCount(rows + 1);
      for (int32_t p = 1; p <= rows; ++p)
        g->SetDValues(0, p, p);
      // This table is filled directly and not through SetRows, so it is switched on here. The
      // option's end is then put out of reach to leave the end to the table.
      ctrl->TransEnable->SetChecked(true);
      o->Tmax->SetValue(1e20);
      model.FocusCase(ctpStStSeries);
    } else {
      o->Tmax->SetValue(r.end);
      model.FocusCase(ctpTransient);
    }
    zol::ClearDialogLog();
    mf->RunSimulationExecute(false, false, false, false);

    std::vector<double> times;
    for (const TRunPoint& p : model.Eq->Points)
      if (p.Mode == r.mode) times.push_back(p.Time);
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // message, so index 0 exists.
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts()[0];
    ASSERT_EQ(times.size(), r.points);
    // The tolerance grows with the time, since more and larger sums lose more: 1e-9 up to a time
    // of 1, but 1e-5 at 10000.
    EXPECT_NEAR(times.back(), r.last, 1e-9 * std::max(1.0, r.last));
    EXPECT_NEAR(times.front(), r.start, 1e-12);
  }
}

// A step reduced during the run (as the solver reduces it for a point that
// will not converge) ends by the same rule, on the step then in use.
TEST_F(Runs, AReducedStepEndsAtTheFirstPointAtOrPastTheEnd) {
  struct Row {
    const char* name;
    double end, reduceAt;
    std::vector<double> lastTimes;
  };
  for (const Row& r : {
           // In the second row the step is halved from 127 on. At 128 it has been held for 1 and
           // is still kept, 128.5 lies off the grid of whole steps, and from 129 the step is 1
           // again, leading to 130. In the first row the end at 128 comes before that.
           Row{"reduced just before the end", 128, 128, {126, 127, 127.5, 128}},
           Row{"held, then back to the default step", 130, 128, {127.5, 128, 128.5, 129, 130}},
           Row{"reduced below 128", 5, 4, {3, 3.5, 4, 4.5, 5}},
       }) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    TModelform* mf = model.Model;
    TTransoptions* o = mf->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(0);
    o->dtdef->SetValue(1);
    o->Tmax->SetValue(r.end);
    mf->IterOptions->HalvedTimestepmaintaintime->SetValue(1);
    model.FocusCase(ctpTransient);
    // Needed because the shorter steps reach reduceAt a second time, 127.5 being followed by 128.
    // Without the flag the step would be halved there again.
    bool reduced = false;
    model.Eq->OnNewStateStart = [&](TModelform& M) {
      if (!reduced && M.CalcMode == cmTransient && std::fabs(M.TransTime - r.reduceAt) < 1e-9) {
        reduced = true;
        // Called before the point is solved, so the first attempt at 128 leaves no entry. The time
        // goes back to the last point and on by the new step: 128 - 1 + 0.5 = 127.5.
        M.ResetTimeStep(M.dt / 2);
      }
    };
    zol::ClearDialogLog();
    mf->RunSimulationExecute(false, false, false, false);

    EXPECT_TRUE(reduced);
    std::vector<double> times;
    for (const TRunPoint& p : model.Eq->Points)
      if (p.Mode == cmTransient) times.push_back(p.Time);
    // Guards the iterator arithmetic below, which counts back from the end by the number of
    // expected times.
    ASSERT_GE(times.size(), r.lastTimes.size());
    ExpectTimes(std::vector<double>(times.end() - static_cast<std::ptrdiff_t>(r.lastTimes.size()),
                                    times.end()),
                r.lastTimes);
  }
}

TEST_F(Runs, AStepTooSmallToAdvanceTheTimeStopsTheRun) {
  DesignPoint();
  // Doubles near 1e9 lie about 1.2e-7 apart, so adding 1e-9 gives 1e9 again and the run would
  // never end. It is refused before even the start point is solved.
  SeriesOptions(1e9, 1e-9, 2e9);
  m->Transient_or_StStSeriesCalc(cmTransient, false, false, false, false);
  EXPECT_EQ(MessageTexts(), Names{"The time step (1E-9) does not advance the calculation from "
                                  "1000000000;\r\ncalculation stopped."});
  EXPECT_TRUE(PointTimes(cmTransient).empty());
}

TEST_F(Runs, AFailedTransientPointIsRetriedOnlyWhenAskedAndABoundedNumberOfTimes) {
  DesignPoint();
  SeriesOptions(0, 0.5, 1);
  m->IterOptions->Njacmax->SetValue(2);
  // The start point at 0 has the root 1.1; the points at 0.5 and 1 have none. The transient thus
  // starts properly and fails at its second point.
  eq->Residual = [this](const double* x, double* e) {
    e[0] = m->TransTime > 0.25 ? x[0] * x[0] + 1 : x[0] * x[0] - 1.21;
  };
  struct Row {
    const char* name;
    int yesAnswers;
    int asked;
  };
  // Headless, the one question counts as No. With Yes each time, ten questions lead to ten
  // retries, and the failure of the tenth retry stops the run without asking again.
  for (const Row& r : {Row{"headless", 0, 1}, Row{"a person keeps saying Yes", 100, 10}}) {
    SCOPED_TRACE(r.name);
    ClearLogs();
    for (int i = 0; i < r.yesAnswers; ++i)
      zol::QueueDialogAnswer(mrYes);
    m->Transient_or_StStSeriesCalc(cmTransient, false, false, false, false);
    // More answers are queued than the run can use up; the rest must not answer questions in the
    // calls that follow.
    zol::ClearDialogAnswers();
    EXPECT_EQ(Asked(RetryQuestion), r.asked);
    // The failed point is calculated again at the same time, then the run stops.
    const std::vector<double> times = PointTimes(cmTransient);
    // One entry for the start at 0, then those at 0.5: a single attempt when headless, or the
    // first attempt plus 10 retries, 11, when Yes is given.
    ASSERT_EQ(times.size(), 1u + (r.yesAnswers ? 11u : 1u));
    for (size_t i = 1; i < times.size(); ++i)
      EXPECT_NEAR(times[i], 0.5, 1e-12);
    // rfind with position 0 looks at the beginning only, so this tests for a prefix. The iteration
    // counts that follow are left open.
    EXPECT_EQ(Status().rfind("Transient stopped after: ", 0), 0u) << Status();
    EXPECT_EQ(eq->Phases.back(), "CalcFinally(Transient)");
    EXPECT_TRUE(m->Enabled());
  }

  // In batch mode the failed point is accepted with its error in the comment.
  ClearLogs();
  // The points at 0.5 and 1 both fail and both are accepted, so the run reaches its end and
  // reports "completed" even though two of its three points did not converge.
  Trans()->ContinueOnError->SetChecked(true);
  m->Transient_or_StStSeriesCalc(cmTransient, false, false, false, false);
  EXPECT_EQ(Asked(RetryQuestion), 0);
  ExpectTimes(PointTimes(cmTransient), {0, 0.5, 1});
  ASSERT_EQ(t.Rows.size(), 3u);
  EXPECT_EQ(t.Rows[1].Comment, " Iter.Error");
  EXPECT_EQ(Status().rfind("Transient completed in: ", 0), 0u) << Status();
}

// ---- the host's transient -----------------------------------------------------------------------

TEST_F(Runs, HostSteppedTransientEndsEveryStepWithCalcFinishAndCalcFinally) {
  DesignPoint();
  Trans()->Tmax->SetValue(1e20);
  ASSERT_TRUE(m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.1));
  // The Design case did not define the off-design states; the transient does.
  EXPECT_EQ(eq->Phases, (Names{"DefineStatesAndErrors(Design)", "CalcStart(Transient)"}));
  // The stabilised start is only noted here, by the mode. The first TransientStepCalc solves it,
  // and until that step has ended the window stays disabled.
  EXPECT_EQ(m->CalcMode, cmTransInitStSt);
  EXPECT_FALSE(m->Enabled());
  // The host's step is written into the default step option, replacing what was set there.
  EXPECT_DOUBLE_EQ(static_cast<double>(Trans()->dtdef->Value()), 0.1);
  // Each call gets the time at the start of the step and leaves TransTime one step further. The
  // first solves the stabilised start point, and by its CalcFinish the mode is already
  // cmTransient.
  for (double time : {0.0, 0.1, 0.2}) {
    SCOPED_TRACE(time);
    eq->Phases.clear();
    EXPECT_TRUE(m->TransientStepCalc(cmTransient, false, time, 0.1));
    EXPECT_EQ(eq->Phases, (Names{time == 0 ? "CalcNewStateStart(TransInitStSt)"
                                           : "CalcNewStateStart(Transient)",
                                 "StepTime", "CalcFinish(Transient)", "CalcFinally(Transient)"}));
    EXPECT_EQ(m->CalcMode, cmTransient);
    EXPECT_NEAR(m->TransTime, time + 0.1, 1e-12);
    EXPECT_TRUE(m->Enabled());
  }
  // The time shown is the one reached after the third step, 0.2 + 0.1. The text has no leading
  // "Transient", unlike the status of a complete run.
  EXPECT_EQ(Status(), "completed in: 2 steps  0 Broyden  1 Jac.Inv.  Time:0.3 sec");

  // A cancelled step is not accepted and ends like any other step.
  eq->Phases.clear();
  // The click comes before the step, which has to notice it while calculating. A cancel is not a
  // failure to converge, so no retry is offered.
  m->ModelProgressBox()->CancelBtnClick(nullptr);
  EXPECT_FALSE(m->TransientStepCalc(cmTransient, false, 0.3, 0.1));
  EXPECT_EQ(m->SimError(), seAbort);
  EXPECT_EQ(Asked(RetryQuestion), 0);
  EXPECT_EQ(eq->Broadcasts(), (Names{"CalcNewStateStart(Transient)", "CalcFinish(Transient)",
                                     "CalcFinally(Transient)"}));
  EXPECT_EQ(Status().rfind("stopped after: ", 0), 0u);

  // A point that does not converge: the retry question, headless No.
  m->ModelProgressBox()->Init();
  m->IterOptions->Njacmax->SetValue(2);
  eq->Residual = [](const double* x, double* e) { e[0] = x[0] * x[0] + 1; };
  eq->Phases.clear();
  EXPECT_FALSE(m->TransientStepCalc(cmTransient, false, 0.3, 0.1));
  EXPECT_EQ(Asked(RetryQuestion), 1);
  EXPECT_EQ(eq->Broadcasts(), (Names{"CalcNewStateStart(Transient)", "CalcFinish(Transient)",
                                     "CalcFinally(Transient)"}));
  // A step that fails leaves the time at its start, so the host can call again with the same time.
  EXPECT_NEAR(m->TransTime, 0.3, 1e-12);
}

TEST_F(Runs, HostSteppedTransientInitialisationReportsItsFailures) {
  struct Row {
    const char* name;
    const char* failAt;
    double start, step;
    Names phases;
    const char* message; // "" for none
  };
  // Once CalcStart has been sent, CalcFinally must follow even if the transient does not start. No
  // CalcFinish comes here, in contrast to a refused run through Transient_or_StStSeriesCalc.
  const Names started{"CalcStart(Transient)", "CalcFinally(Transient)"};
  // The rows show the order of the checks: a refused preparation and a step of zero are found
  // before CalcStart and leave no phases, while a start beyond the end is found after it.
  for (const Row& r :
       {Row{"preparation refused", "CheckComponent", 0, 0.1, {}, ""},
        Row{"CalcStart refused", "CalcStart", 0, 0.1, started, ""},
        Row{"step of zero",
            "",
            0,
            0,
            {},
            "The time step (0) does not advance the calculation from 0;\r\ncalculation "
            "stopped."},
        Row{"start beyond end", "", 5, 0.1, started, "Start time (=5) exceeds end time 1"}}) {
    SCOPED_TRACE(r.name);
    TRunsTestModel model;
    model.FocusCase(ctpTransient);
    TModelform* mf = model.Model;
    mf->TransOptions->Tmax->SetValue(1);
    // The design point has to exist first; without one the call would run a steady state instead,
    // as the end of this test shows. FailAt is set afterwards so that it does not hit the design
    // point.
    ASSERT_TRUE(mf->CalcDesign("Design Point", true, false, false));
    model.Eq->Phases.clear();
    model.Eq->Behaviour.FailAt = r.failAt;
    zol::ClearDialogLog();
    EXPECT_FALSE(mf->TransientStepCalcInit(cmTransient, false, false, false, r.start, r.step));
    EXPECT_EQ(model.Eq->Phases, r.phases);
    // Looks at the first character of the text: an empty string stands for no message expected.
    EXPECT_EQ(MessageTexts(), *r.message ? Names{r.message} : Names{});
    EXPECT_LT(mf->CalcMode, cmTransient);
  }

  // Before any design point only the steady state runs.
  t.FocusCase(ctpTransient);
  // The return value is true although no transient was started, so a caller can tell the two
  // outcomes apart only by CalcMode.
  EXPECT_TRUE(m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.1));
  EXPECT_EQ(Count("CalcStart(Transient)"), 0);
  EXPECT_EQ(eq->Phases.back(), "CalcFinally(SteadyState)");
  EXPECT_EQ(m->CalcMode, cmSteadyState);
}

// ---- time stepping ------------------------------------------------------------------------------

TEST_F(Runs, TheDefaultStepReturnsOnTheStepGridAfterTheReducedStepWasHeld) {
  // The default step of 0.1 comes back when the reduced one has been held for 0.2 and the time is
  // a whole number of default steps from the start.
  m->IterOptions->HalvedTimestepmaintaintime->SetValue(0.2);
  Trans()->dtdef->SetValue(0.1);
  m->OutpOptions->StatesDebug->SetChecked(true);
  struct Row {
    const char* name;
    double time, reducedAt;
    double step;
  };
  // At 1.0, reduced at 0.5, the step was held for 0.5 and 1.0 is 10 steps of 0.1. At 1.025 the
  // time is 10.25 steps, so 0.025 is kept. Reduced at 0.9, it was held for just 0.1.
  for (const Row& r :
       {Row{"held long enough, on the grid", 1.0, 0.5, 0.1}, Row{"off the grid", 1.025, 0.5, 0.025},
        Row{"not held long enough", 1.0, 0.9, 0.025}}) {
    SCOPED_TRACE(r.name);
    // The stepping state is set by hand and IncreaseTime called alone, so no solver is involved.
    // All of it is set again for each row because the call changes TransTime and may change dt.
    m->TransStartTime = 0;
    m->TransEnd = 2;
    m->TransTime = r.time;
    m->t_newtimestepstart = r.reducedAt;
    m->dt = 0.025;
    m->ReportLines.Clear();
    EXPECT_TRUE(m->IncreaseTime());
    EXPECT_NEAR(m->dt, r.step, 1e-15);
    EXPECT_NEAR(m->TransTime, r.time + r.step, 1e-12);
    EXPECT_EQ(m->ReportLines.Count(), 1);
  }
  // ReportLines is cleared for every row, so this is the line of the last one, which kept the
  // reduced step.
  EXPECT_EQ(m->ReportLines[0], "Time increased from 1.000 to 1.025");
  EXPECT_EQ(eq->Phases, (Names{"StepTime", "StepTime", "StepTime"}));
}

TEST_F(Runs, ProgressBoxTextsFollowTheMode) {
  struct Row {
    TCalcMode mode;
    const char* text;
    bool seriesBar;
  };
  m->TransTime = 2.5;
  // The two single points have no bar. The stabilised start of a transient has one, being part of
  // a run with an end, but shows no time.
  for (const Row& r : {Row{cmDesign, "Calculating Design point", false},
                       Row{cmDesSeries, "Calculating Design Pt. Series, Point:2.500", true},
                       Row{cmSteadyState, "Calculating Steady State point", false},
                       Row{cmStStSeries, "Calculating St.St.Series, Point:2.500", true},
                       Row{cmTransient, "Calculating transient, Time:2.500", true},
                       Row{cmTransInitStSt, "Calculating initial St.State for transient", true}}) {
    SCOPED_TRACE(r.text);
    m->CalcMode = r.mode;
    m->UpdateModelProgressBox();
    TZOLsimProgrbox* box = m->ModelProgressBox();
    EXPECT_EQ(box->Caption(), r.text);
    EXPECT_EQ(box->ProgressBar->Visible(), r.seriesBar);
    EXPECT_EQ(box->Label1->Visible(), r.seriesBar);
  }
  m->CalcMode = cmDesSeries;
  m->UpdateModelProgressBox();
  EXPECT_EQ(m->ModelProgressBox()->Label1->Caption(), "DP Series Points");
}

// A host's steps update a box that is not shown; shown, it tells the time the
// model is at then.
TEST_F(Runs, AHostStepsProgressBoxShowsTheCurrentTimeWhenShown) {
  TZOLsimProgrbox* box = m->ModelProgressBox();
  m->CalcMode = cmTransient;
  m->TransTime = 1.5;
  m->UpdateModelProgressBox();
  ASSERT_EQ(box->Caption(), "Calculating transient, Time:1.500");
  // Marks the updates as coming from a host's step. While the box is hidden, the texts may lag
  // behind the model, and Show must then bring the caption to the latest time, 2.25.
  m->HostStep = true;
  for (double t : {1.75, 2.0, 2.25}) {
    m->TransTime = t;
    m->UpdateModelProgressBox();
  }
  m->HostStep = false;
  box->Show();
  EXPECT_EQ(box->Caption(), "Calculating transient, Time:2.250");
  // While shown, a host's step updates it at once.
  m->HostStep = true;
  m->TransTime = 2.5;
  m->UpdateModelProgressBox();
  m->HostStep = false;
  EXPECT_EQ(box->Caption(), "Calculating transient, Time:2.500");
  box->Hide();
}

// ---- initialisation -----------------------------------------------------------------------------

TEST_F(Runs, InitialisationRefusesDuplicateBleedsAndFailingComponents) {
  // CalcInit works on a prepared model, so the preparation is done once here and serves all three
  // attempts below.
  ASSERT_TRUE(m->Check_and_Prepare_Model(cmDesign, true, false));
  eq->OnCalcInit = [this](TModelform& M) {
    // The model takes ownership of both bleeds. They share the number 3 on the same component,
    // which is found during CalcInit and makes it fail even though the component itself reports no
    // error.
    M.Dynamics.AddBleed(std::make_unique<TBleed>(eq, 3, btNone, 0, 0, 0));
    M.Dynamics.AddBleed(std::make_unique<TBleed>(eq, 3, btNone, 0, 0, 0));
  };
  EXPECT_FALSE(m->CalcInit());
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Text, "Duplicate bleed nr. 3");
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 86204);

  // The hook is removed first so that the next failure comes from the component alone.
  eq->OnCalcInit = nullptr;
  eq->Behaviour.FailAt = "CalcInit";
  EXPECT_FALSE(m->CalcInit());
  EXPECT_EQ(m->SimError(), seInit);

  // An initialisation that failed must not block a later one: with the cause removed, the same
  // model initialises without being prepared again.
  eq->Behaviour.FailAt.clear();
  EXPECT_TRUE(m->CalcInit());
  EXPECT_EQ(m->CalcMode, cmInit);
  EXPECT_EQ(Status(), "Initialized");
}

TEST_F(Runs, InitModelPreparesAndInitialisesWithoutARun) {
  ASSERT_TRUE(m->InitModel(true));
  // InitModel sends CalcStart before CalcInit. The list ends there, with no CalcFinally, since no
  // calculation follows.
  EXPECT_EQ(eq->Phases, (Names{"CalcStart(Init)", "CalcInit"}));
  EXPECT_EQ(m->CalcMode, cmInit);
  EXPECT_EQ(t.CalcListNames(), (Names{"Eq", "Inlet", "Nozzle"}));
  // The names that controls offer are those of this model's components.
  EXPECT_EQ(m->CNameList.Count(), 3);
}

// ---- start and end of series
// ----------------------------------------------------------------------

TEST_F(Runs, TheStartTimeDialogCanEndTheRunAndIsSkippedOnceWhenOverridden) {
  DesignPoint();
  SeriesOptions(0, 0.5, 1);
  zol::QueueDialogAnswer(mrCancel);
  m->Transient_or_StStSeriesCalc(cmTransient, true, false, false, false);
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  // The log entry is a form, not a message. Cancelling it ends the run as a refused start does,
  // with the same three broadcasts.
  EXPECT_EQ(zol::DialogLog()[0].Kind, zol::dkForm);
  EXPECT_EQ(zol::DialogLog()[0].Text, Application->Title + "  Transient calculation");
  EXPECT_EQ(eq->Broadcasts(),
            (Names{"CalcStart(Transient)", "CalcFinish(Transient)", "CalcFinally(Transient)"}));

  ClearLogs();
  // Works for one run: the start dialog is skipped although the second argument asks for it, and
  // the run resets the flag itself.
  m->OverrideShowStartDlg = true;
  m->Transient_or_StStSeriesCalc(cmTransient, true, false, false, false);
  EXPECT_TRUE(zol::DialogLog().empty());
  ExpectTimes(PointTimes(cmTransient), {0, 0.5, 1});
  EXPECT_FALSE(m->OverrideShowStartDlg);
}

TEST_F(Runs, ASeriesEndsAtTheEarliestEndOfTheActiveSeriesTables) {
  // Table A would end at 5 and B at 3, so the series stops at 3. The two further tables end at 2
  // and would show at once if they were taken into account.
  TRunsSeriesCtrl* a = t.AddSeriesControl("A");
  a->SetRows({1, 2, 3, 4, 5});
  TRunsSeriesCtrl* b = t.AddSeriesControl("B");
  b->SetRows({1, 3});
  // Neither an inactive control nor a disabled table ends the series.
  TRunsSeriesCtrl* inactive = t.AddSeriesControl("Inactive");
  inactive->SetRows({1, 2});
  // The two are left out in different ways: this control is switched off as a whole, while the one
  // below stays active and has its table switch disabled.
  inactive->ActiveCheckFld->SetChecked(false);
  TRunsSeriesCtrl* disabled = t.AddSeriesControl("Disabled");
  disabled->SetRows({1, 2});
  disabled->TransEnable->SetEnabled(false);
  SeriesOptions(1, 1, 1e20);
  t.FocusCase(ctpStStSeries);
  Run();
  ExpectTimes(PointTimes(cmStStSeries), {1, 2, 3});
  EXPECT_NEAR(m->TransEnd, 3, 1e-15);

  // The option's end comes first when it is earlier.
  ClearLogs();
  Trans()->Tmax->SetValue(2);
  Run();
  ExpectTimes(PointTimes(cmStStSeries), {1, 2});
}

TEST_F(Runs, WithSeveralCasesCheckedTheOutputTablesAreUpdatedFirst) {
  int updates = 0;
  // The hook stands in for the update of the output tables. It counts its calls and returns true,
  // and it expects to be called without a confirmation.
  m->RunOutput.UpdateOutputTables = [&updates](bool Confirm) {
    EXPECT_FALSE(Confirm);
    ++updates;
    return true;
  };
  m->ProjectXmlDoc.ReadFromString("<Project><BaseCfg ID=\"Base\"><Case ID=\"A\" Mode=\"Design\"/>"
                                  "<Case ID=\"B\" Mode=\"Design\"/></BaseCfg></Project>");
  m->RegenerateXmlTree();
  TProjectTree* tree = m->XmlTree();
  std::vector<TXmlTreeNode*> cases;
  // Only nodes with a check box are taken, which in this project are the two cases and not the
  // configuration above them.
  for (TXmlTreeNode* n : tree->AllNodes())
    if (n->HasCheckBox) cases.push_back(n);
  ASSERT_EQ(cases.size(), 2u);
  tree->FocusedNode = cases[0];
  // One checked case is an ordinary run and updates nothing beforehand; it takes a second checked
  // case to trigger the update, with the focus unchanged.
  cases[0]->Checked = true;
  Run();
  EXPECT_EQ(updates, 0);
  cases[1]->Checked = true;
  Run();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(m->CalcMode, cmSteadyState);
}

TEST_F(Runs, AReducedStepRestartsFromTheLastPointOrStepsBackNoFurtherThanTheStart) {
  m->OutpOptions->StatesDebug->SetChecked(true);
  // Chosen so that a later step back from 0.9 by 0.025 would land at 0.875, just before the start.
  m->TransStartTime = 0.88;
  m->TransEnd = 2;
  m->TransTime = 1.0;
  m->dt = 0.1;
  // From 1.0 with a step of 0.1 the last point was at 0.9. That becomes the start of the new step,
  // and the time restarts at 0.9 + 0.05 = 0.95.
  EXPECT_TRUE(m->ResetTimeStep(0.05));
  EXPECT_NEAR(m->t_newtimestepstart, 0.9, 1e-15);
  EXPECT_NEAR(m->TransTime, 0.95, 1e-15);
  EXPECT_DOUBLE_EQ(m->dt, 0.05);

  // Goes back by the step in use, 0.95 - 0.05 = 0.9, and only then takes over 0.025 as the new
  // step.
  EXPECT_TRUE(m->StepBackTime(true, 0.025));
  EXPECT_NEAR(m->TransTime, 0.9, 1e-15);
  EXPECT_DOUBLE_EQ(m->dt, 0.025);
  EXPECT_NEAR(m->t_newtimestepstart, 0.9, 1e-15);

  // Not before the start; without a new step the step and its start stay.
  m->t_newtimestepstart = 0.5;
  // With false the second argument is ignored: the step back uses the current 0.025, and the
  // result is held at the start time of 0.88.
  EXPECT_TRUE(m->StepBackTime(false, 0.001));
  EXPECT_NEAR(m->TransTime, 0.88, 1e-15);
  EXPECT_DOUBLE_EQ(m->dt, 0.025);
  EXPECT_DOUBLE_EQ(m->t_newtimestepstart, 0.5);
  EXPECT_EQ(m->ReportLines.Count(), 3);
  EXPECT_EQ(m->ReportLines[0], "Time decreased from 1.000 to 0.950");

  // A Cancel in the progress box is reported.
  m->ModelProgressBox()->CancelBtnClick(nullptr);
  // Both calls return false after a Cancel, so a caller that is reducing the step can stop at
  // once.
  EXPECT_FALSE(m->ResetTimeStep(0.01));
  EXPECT_FALSE(m->StepBackTime(false, 0.01));
}

TEST_F(Runs, TheInitButtonDefinesTheStatesOfTheFocusedCaseUnderCaseManagement) {
  // The options form is global and shared with other tests. It is created and freed here only if
  // none exists, and the switch is put back to its saved value at the end.
  const bool own = EnvOptionsForm == nullptr;
  if (own) CreateEnvOptionsForm(nullptr);
  const bool saved = EnvOptionsForm->UseCaseMgmnTCheckFld->Checked();
  struct Row {
    const char* name;
    bool caseManagement, inDesign;
    Names definitions;
    int32_t nstatesDP;
  };
  // Under case management the design-point states are defined first. If there are none, as in the
  // last row, the off-design states follow; otherwise they are left out.
  for (const Row& r : {Row{"without case management", false, true, {}, 0},
                       Row{"design-point states", true, true, {"DefineStatesAndErrorsDP(Init)"}, 1},
                       Row{"only off-design states",
                           true,
                           false,
                           {"DefineStatesAndErrorsDP(Init)", "DefineStatesAndErrors(Init)"},
                           0}}) {
    SCOPED_TRACE(r.name);
    EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(r.caseManagement);
    TRunsTestModel model;
    model.Eq->InDesign = r.inDesign;
    model.FocusCase(ctpSteadyState);
    // Set by hand to show that the button clears the flag, whichever path it takes.
    model.Model->Simulating = true;
    model.Model->ModelInitButtonClick();
    EXPECT_FALSE(model.Model->Simulating);
    EXPECT_EQ(model.Model->CalcMode, cmInit);
    Names definitions;
    for (const std::string& p : model.Eq->Phases)
      if (p.rfind("Define", 0) == 0) definitions.push_back(p);
    EXPECT_EQ(definitions, r.definitions);
    EXPECT_EQ(model.Model->NstatesDP, r.nstatesDP);
    // The model ends with one state in use in both rows with case management, whether it came from
    // the design-point or the off-design definition. NstatesDP tells the two apart.
    EXPECT_EQ(model.Model->Nstates, r.caseManagement ? 1 : 0);
  }
  EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(saved);
  if (own) FreeEnvOptionsForm();
}
