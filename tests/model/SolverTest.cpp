// The solver on models of equation components: registration of states and
// errors, the Newton iteration with its Jacobians, step limiting and
// relaxation, the iteration limits and their messages, transient step
// halving, recalculation requests and Cancel.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Application.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "tests/common/SolverTestComps.h"
#include "tests/common/TestSupport.h"

namespace {

using zol::test::TEquationComp;
using zol::test::TSolverTestModel;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x^2 = 1.21 from the design state 1.
void Square(const double* x, double* e) {
  // The root is 1.1. At the design state the error is 1 - 1.21 = -0.21.
  e[0] = x[0] * x[0] - 1.21;
}
// No real root: the iteration never converges.
void NoRoot(const double* x, double* e) {
  // The smallest possible error is 1, at x = 0, far above the accuracies used here, so the tests
  // can reach any iteration limit with it.
  e[0] = x[0] * x[0] + 1;
}

class SolverTest : public ::testing::Test {
protected:
  TSolverTestModel tm;
  // Initialised from tm, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  TModelform* m = tm.Model;
  zol::test::DialogScope dialogs;

  TIteroptions* Iter() { return m->IterOptions; }
  void SetOpt(TNumFld* Fld, double v) { Fld->SetValue(v); }
  std::vector<std::string> Messages() { return zol::test::MessageTexts(); }
};

// ---- registration -----------------------------------------------------------------

TEST_F(SolverTest, StatesAndErrorsAreNumberedFromOneWithTheirComponents) {
  TEquationComp* a = tm.AddEquations("CompA", 2, nullptr);
  TEquationComp* b = tm.AddEquations("CompB", 1, nullptr);
  // Numbers are handed out in the order in which the components were added: CompA takes 1 and 2,
  // CompB takes 3. The components' own StateNr and ErrorNr arrays count from 0 but hold these
  // model numbers from 1.
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  EXPECT_EQ(m->Nstates, 3);
  EXPECT_EQ(m->Nerrors, 3);
  EXPECT_EQ(a->StateNr[0], 1);
  EXPECT_EQ(a->StateNr[1], 2);
  EXPECT_EQ(b->StateNr[0], 3);
  EXPECT_EQ(b->ErrorNr[0], 3);
  EXPECT_EQ(m->StateCompID[3], "CompB");
  EXPECT_EQ(m->StateDescription[2], "x2");
  EXPECT_EQ(m->ErrorDescription[1], "e1");
  EXPECT_TRUE(m->OD_States_and_Errors_Defined);
  EXPECT_FALSE(m->DP_States_and_Errors_Defined);

  // The design-point definition registers only what the components register there.
  b->InDesign = false;
  // A new definition replaces the old one completely. The count drops to the two states of CompA,
  // the text left in slot 3 is cleared, and the design flag takes the place of the off-design
  // flag.
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmDesign, false));
  EXPECT_EQ(m->Nstates, 2);
  EXPECT_EQ(m->StateCompID[3], "");
  EXPECT_TRUE(m->DP_States_and_Errors_Defined);
  EXPECT_FALSE(m->OD_States_and_Errors_Defined);
  EXPECT_TRUE(Messages().empty());
}

// The cases also fix the order of the checks: 51 states with 50 errors is reported as unequal
// counts, so the comparison of the counts comes before the test against the maximum. Unequal
// counts leave the simulation error at seNone, whereas the other failures set seStateErrordef.
TEST_F(SolverTest, DefinitionsThatCannotBeSolvedFail) {
  struct Case {
    const char* name;
    int32_t states, errors;
    bool compFails;
    const char* message; // "" for none
    int32_t helpCtx;
    TSimulationError simError;
  } cases[] = {
      {"unequal counts", 3, 2, false,
       "Nstates(=3) <> Nerrors(=2)\r\nModel configuration inconsistent !", 81402, seNone},
      {"more than 50 states", 51, 51, false, "Number of states (=51) exceeds maximum (=50)", 0,
       seStateErrordef},
      {"more states than errors beyond 50", 51, 50, false,
       "Nstates(=51) <> Nerrors(=50)\r\nModel configuration inconsistent !", 81402, seNone},
      {"a component refuses", 1, 1, true, "", 0, seStateErrordef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSolverTestModel model;
    TEquationComp* comp = model.AddEquations("Comp", c.states, nullptr);
    // Overrides the number of errors separately from the number of states, which is how the
    // unequal cases arise.
    comp->NErrors = c.errors;
    if (c.compFails) comp->Behaviour.FailAt = "DefineStatesAndErrors";
    zol::ClearDialogLog();
    // Starts from seNone so that the error compared below can only come from this definition.
    model.Model->SetSimError(seNone);
    EXPECT_FALSE(model.Model->DefineModelStatesAndErrors(cmSteadyState, true));
    EXPECT_EQ(model.Model->SimError(), c.simError);
    EXPECT_FALSE(model.Model->OD_States_and_Errors_Defined);
    // Solving after a failed definition fails at once.
    EXPECT_FALSE(model.Model->CalcNewState(cmSteadyState, false));
    // No pass was run at all: the solver refuses before it calculates a component.
    EXPECT_EQ(comp->Passes, 0);
    if (*c.message) {
      ASSERT_EQ(zol::DialogLog().size(), 1u);
      EXPECT_EQ(zol::DialogLog()[0].Text, c.message);
      EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
      EXPECT_EQ(zol::DialogLog()[0].HelpContext, c.helpCtx);
    } else {
      EXPECT_TRUE(zol::DialogLog().empty());
    }
  }
}

// ---- one point ----------------------------------------------------------------------

TEST_F(SolverTest, TheSquareRootExampleTakesTwoStepsOneJacobianAndFivePasses) {
  // The matrix comes from a state lowered by 0.001: (1 - 0.998001) / 0.001 = 1.999. The first
  // correction, 0.21 / 1.999 = 0.105, is cut to the limit of 0.05, giving 1.05. There the error is
  // -0.1075, whose correction 0.0538 is cut to 0.05 as well, and the state lands on 1.1.
  TEquationComp* c = tm.AddEquations("Root", 1, Square);
  ASSERT_TRUE(tm.Solve());
  EXPECT_EQ(m->istep, 2);
  EXPECT_EQ(m->ijacobian, 1);
  EXPECT_EQ(m->ibroyden, 0);
  EXPECT_EQ(c->Passes, 5); // low level, Jacobian, two steps, high level
  EXPECT_NEAR(m->State[1], 1.1, 1e-12);
  // The converged copies are taken from the final states and errors. Later points start from them,
  // and failed ones fall back to them.
  EXPECT_EQ(m->ConvState[1], m->State[1]);
  EXPECT_EQ(m->ConvError[1], m->Error[1]);
  EXPECT_EQ(m->DetailLevel, dlHigh);
  EXPECT_EQ(m->StatusBar->Panels(1)->Text, "Iteration: 2 steps;  0 Broyden;  1 Jac.Inv.");
  EXPECT_TRUE(Messages().empty());

  // The next point starts from the converged one and reuses its matrix.
  c->Passes = 0;
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
  // One pass at each detail level is enough, since the first one already meets the accuracy and no
  // step or Jacobian is needed.
  EXPECT_EQ(c->Passes, 2);
  EXPECT_EQ(m->ijacobian, 0);
  EXPECT_TRUE(m->Jacinvpresent);
}

TEST_F(SolverTest, AModelWithoutStatesConvergesAtTheFirstPassOfEachLevel) {
  TEquationComp* c = tm.AddEquations("Nothing", 0, nullptr);
  std::vector<TDetailLevel> levels;
  // Records the detail level of every pass. The vector is captured by reference, so it has to
  // outlive the solves below.
  c->OnPass = [&](TModelform& M) { levels.push_back(M.DetailLevel); };
  ASSERT_TRUE(tm.Solve());
  EXPECT_EQ(levels, (std::vector<TDetailLevel>{dlLow, dlHigh}));
  EXPECT_EQ(m->ijacobian, 0);
  EXPECT_EQ(m->istep, 0);
}

TEST_F(SolverTest, AHostsPointRunsTheLowDetailLevelOnlyWhenAComponentDependsOnIt) {
  TEquationComp* c = tm.AddEquations("Root", 1, Square);
  std::vector<TDetailLevel> levels;
  c->OnPass = [&](TModelform& M) { levels.push_back(M.DetailLevel); };
  // Marks the point as one step of a host, which lets the solver skip the low level if the other
  // conditions hold too.
  m->HostStep = true;
  ASSERT_TRUE(tm.Solve());
  // Its first pass, the Jacobian and the steps, all at the high level.
  ASSERT_GE(levels.size(), 3u);
  // Compares with a vector of the same length filled with dlHigh, so every pass must have run at
  // the high level. The length check above keeps an empty record from passing.
  EXPECT_EQ(levels, std::vector<TDetailLevel>(levels.size(), dlHigh));
  // A point whose first pass converges has it twice, as it had a pass at
  // each level: a component reading another's result of the pass before
  // then has this point's.
  levels.clear();
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
  EXPECT_EQ(levels, (std::vector<TDetailLevel>{dlHigh, dlHigh}));

  // A component that calculates differently at the low level: both levels.
  TEquationComp* d = tm.AddEquations("Detailed", 0, nullptr);
  // This component has no equations. Its flag alone is what brings the low level back.
  d->DependsOnDetailLevel = true;
  // The new component has to be registered before the next point. The state is still converged, so
  // each level then needs just one pass.
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  levels.clear();
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
  EXPECT_EQ(levels, (std::vector<TDetailLevel>{dlLow, dlHigh}));

  // Without the host's shortcuts, and for any other point, both levels too.
  d->DependsOnDetailLevel = false;
  for (bool host : {true, false}) {
    // The two flags are set opposite to each other, so each round has just one of them. Both
    // rounds run both levels, which shows that the shortcut needs HostStep and ReuseHostJacobian
    // together.
    m->ReuseHostJacobian = !host;
    m->HostStep = host;
    levels.clear();
    ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
    EXPECT_EQ(levels, (std::vector<TDetailLevel>{dlLow, dlHigh})) << host;
  }
}

// Every ordered comparison with NaN is false, so a test such as "error greater than accuracy"
// would take a NaN error for converged. The solver has to reject such values explicitly.
TEST_F(SolverTest, ResidualsThatAreNoNumberNeverConverge) {
  for (double bad : {NaN, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    TSolverTestModel model;
    model.AddEquations("Bad", 1, [bad](const double*, double* e) { e[0] = bad; });
    zol::ClearDialogLog();
    EXPECT_FALSE(model.Solve());
    EXPECT_EQ(model.Model->SimError(), seJacInv);
    // The Jacobian never reached the factorisation: only the question, then
    // the point's report naming the equation that is no number.
    ASSERT_EQ(zol::DialogLog().size(), 2u);
    // With no answer queued the question returns mrNo, so the point ends after one attempt.
    EXPECT_EQ(zol::DialogLog()[0].Text,
              "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?");
    EXPECT_EQ(zol::DialogLog()[0].Result, mrNo);
    EXPECT_EQ(zol::DialogLog()[1].Text,
              "The operating point was not found: the Jacobian is singular (no inverse)\r\n"
              "Largest error: e1 of Bad = " +
                  std::string(std::isnan(bad) ? "NaN" : "INF"));
    // No correction was applied, because there was never a matrix to calculate one from.
    EXPECT_EQ(model.Model->istep, 0);
  }
}

// ---- step limiting and relaxation ------------------------------------------------------

TEST_F(SolverTest, TheStepLimitScalesTheWholeCorrection) {
  tm.AddEquations("Two", 2, nullptr);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  // The corrections are set by hand, so that LimitStateCorrection can be checked without an
  // iteration. The largest, 0.2, is four times the limit of 0.05, giving a factor of 0.05 / 0.2 =
  // 0.25.
  m->Dstate[1] = 0.2;
  m->Dstate[2] = -0.1;
  m->LimitStateCorrection();
  EXPECT_DOUBLE_EQ(m->pvr, 0.25);
  EXPECT_DOUBLE_EQ(m->LimDstate[1], 0.05);
  // The smaller correction is within the limit on its own but is scaled as well, from -0.1 to
  // -0.025. Cutting each state separately would turn the direction of the Newton step.
  EXPECT_DOUBLE_EQ(m->LimDstate[2], -0.025);
}

TEST_F(SolverTest, StepsAreRelaxedAfterMoreJacobiansThanDecreasePVRAfter) {
  tm.AddEquations("One", 1, nullptr);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  struct Case {
    int32_t jacobians;
    // Up to four Jacobians the step stays whole. Beyond that the factor is 1 / (jacobians - 3): 5
    // gives 1/2, 6 gives 1/3 and 9 gives 1/6.
    double pvr;
  } cases[] = {{1, 1.0}, {4, 1.0}, {5, 0.5}, {6, 1.0 / 3}, {9, 1.0 / 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jacobians);
    // The relaxation reads ijacobian_pvr, a count of its own that can be restarted in mid-point,
    // and not the total in ijacobian.
    m->ijacobian_pvr = c.jacobians;
    // Far below the limit of 0.05, so only the relaxation can change the step.
    m->Dstate[1] = 0.001;
    m->LimitStateCorrection();
    EXPECT_DOUBLE_EQ(m->pvr, c.pvr);
    EXPECT_DOUBLE_EQ(m->LimDstate[1], 0.001 * c.pvr);
  }
  // PVRco and the oscillation factor multiply the relaxed step.
  m->ijacobian_pvr = 5;
  SetOpt(Iter()->PVRco, 0.8);
  m->pvr_oscil = 0.5;
  m->LimitStateCorrection();
  // All factors multiply: 0.8 from PVRco, 0.5 for the oscillation and 0.5 for the fifth Jacobian
  // turn 0.001 into 0.0002.
  EXPECT_DOUBLE_EQ(m->LimDstate[1], 0.8 * 0.5 * 0.5 * 0.001);
}

// Fconvtest 0: the second step with every matrix is never good, so every
// Jacobian is followed by one more; the iteration never converges.
TEST_F(SolverTest, ThePerturbationHalvesFromTheFifthJacobianUntilTheRelaxationIsReset) {
  SetOpt(Iter()->Fconvtest, 0);
  SetOpt(Iter()->Njacmax, 12);
  // Raised far above the steps this run can take, so that the Jacobian limit ends the point and
  // the step limit never asks its question.
  SetOpt(Iter()->Fnstepmax, 1000);
  TEquationComp* c = tm.AddEquations("NoRoot", 1, NoRoot);
  std::vector<double> perturbation, startState;
  c->OnPass = [&](TModelform& M) {
    // With a single state each Jacobian needs one perturbed pass, so every entry recorded here
    // stands for one Jacobian. SavedState holds the unperturbed state, and the positive difference
    // means that the state is lowered.
    if (M.CalculatingJac) {
      perturbation.push_back(M.SavedState[1] - M.State[1]);
      startState.push_back(M.SavedState[1]);
    }
  };
  EXPECT_FALSE(tm.Solve());

  // Halfway through the allowed Jacobians (6) the states go back to the last
  // converged point and the relaxation starts again.
  const double full = 0.001, half = 0.0005;
  // Jacobians 1 to 4 use the full perturbation, 5 and 6 the half. After the reset at 6 the count
  // restarts, so 7 to 10 are full again and 11 to 13 half.
  std::vector<double> expected = {full, full, full, full, half, half, full,
                                  full, full, full, half, half, half};
  ASSERT_EQ(perturbation.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(perturbation[k], expected[k], 1e-12) << "Jacobian " << k + 1;
  // The seventh Jacobian starts at the last converged state, here the design state 1, whereas the
  // sixth was still at the point to which the steps had moved.
  EXPECT_DOUBLE_EQ(startState[6], 1.0);
  EXPECT_LT(startState[5], 1.0);

  // More than Njacmax Jacobians end the point.
  EXPECT_EQ(m->ijacobian, 13);
  // The limit is exceeded only by Jacobian 13, one more than the 12 allowed, so the last matrix is
  // still calculated before the point fails.
  EXPECT_EQ(m->SimError(), seIter);
  // The solver's message, then the point's report with the largest error.
  ASSERT_GE(Messages().size(), 2u);
  // Counted from the end of the log, because only the last two messages are of interest: the
  // solver's own and then the report.
  EXPECT_EQ(Messages()[Messages().size() - 2],
            "Max. nr. of 12\r\nJacobian calculations encountered");
  EXPECT_EQ(zol::DialogLog()[zol::DialogLog().size() - 2].HelpContext, 81403);
  // The report does not say the limit again.
  EXPECT_EQ(Messages().back(),
            "The operating point was not found\r\nLargest error: e1 of NoRoot = 1.36E+00");
}

TEST_F(SolverTest, WithoutBroydenUpdatesEveryStepThatIsNotGoodTakesANewJacobian) {
  // With this factor a step never counts as good, so every second step with a matrix asks for a
  // new one.
  SetOpt(Iter()->Fconvtest, 0);
  SetOpt(Iter()->Njacmax, 4);
  tm.AddEquations("NoRoot", 1, NoRoot);
  EXPECT_FALSE(tm.Solve());
  EXPECT_EQ(m->ibroyden, 0);
  // Each matrix serves exactly two steps, the last one included, as no Broyden update extends its
  // use.
  EXPECT_EQ(m->istep, 2 * m->ijacobian);
}

// A two-state system with a curved solution: (x - 1.2)(y + 1) = 0.22... made
// so that Newton needs several steps.
void Curved(const double* x, double* e) {
  // At the design states 1 and 1 the two errors are -0.5 and -0.1. The solution lies near x = 1.19
  // and y = 1.09.
  e[0] = x[0] * x[0] + x[1] - 2.5;
  e[1] = x[0] - x[1] * x[1] * 0.5 - 0.6;
}

TEST_F(SolverTest, BroydenUpdatesReplaceJacobiansWhenAllowed) {
  struct Case {
    int32_t nbroydenmax;
    // The first case forbids updates and the last forces them, because no step counts as good. The
    // middle one may go either way, so only its solution is checked.
    double fconvtest;
  } cases[] = {{0, 0.9}, {3, 0.9}, {3, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.nbroydenmax << " " << c.fconvtest);
    TSolverTestModel model;
    TModelform* M = model.Model;
    M->IterOptions->NBroydenmax->SetValue(c.nbroydenmax);
    M->IterOptions->Fconvtest->SetValue(c.fconvtest);
    M->IterOptions->StateCorrLimit->SetValue(0.2);
    // Much tighter than the usual 0.001, so that the iteration needs enough steps for the choice
    // between update and Jacobian to arise.
    M->IterOptions->Acrcy->SetValue(1e-5);
    model.AddEquations("Curved", 2, Curved);
    ASSERT_TRUE(model.Solve());
    EXPECT_NEAR(M->Error[1], 0, 1e-5);
    EXPECT_NEAR(M->Error[2], 0, 1e-5);
    if (c.nbroydenmax == 0) {
      EXPECT_EQ(M->ibroyden, 0);
    } else if (c.fconvtest == 0) {
      EXPECT_GT(M->ibroyden, 0);
    }
    EXPECT_TRUE(zol::DialogLog().empty());
  }
}

// A step that leaves every error as it was gives the update nothing to work
// with: the point fails and the states go back to the last converged point.
TEST_F(SolverTest, ABroydenUpdateWithoutAChangeOfTheErrorsFails) {
  SetOpt(Iter()->NBroydenmax, 3);
  // Shared by the two callbacks: OnPass stores the kind of pass before the residual reads it, so
  // the order of these calls within a pass matters.
  bool jacobianPass = false;
  TEquationComp* c = tm.AddEquations("Stuck", 1, [&](const double*, double* e) {
    // The perturbed pass sees 0 and the unperturbed one 1, so the derivative is 1 / 0.001 = 1000
    // and the matrix can be inverted. The step it gives leaves the error at 1, and the update then
    // has to divide by zero.
    e[0] = jacobianPass ? 0.0 : 1.0; // the steps never change the error
  });
  c->OnPass = [&](TModelform& M) { jacobianPass = M.CalculatingJac; };
  // Sets the converged point to which the failed iteration must return the state.
  m->ConvState[1] = 1.0;
  EXPECT_FALSE(tm.Solve());
  EXPECT_EQ(m->SimError(), seBroyden);
  // An update that fails is not counted, and the matrix it would have changed is dropped, so the
  // next point has to calculate a new one.
  EXPECT_EQ(m->ibroyden, 0);
  EXPECT_FALSE(m->Jacinvpresent);
  EXPECT_EQ(m->State[1], 1.0);
  ASSERT_EQ(zol::DialogLog().size(), 2u);
  EXPECT_EQ(zol::DialogLog()[0].Text, "Error in Broyden update: Division by zero");
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81404);
  EXPECT_EQ(zol::DialogLog()[1].Text,
            "The operating point was not found: the Broyden update failed\r\nLargest error: e1 "
            "of Stuck = 1E+00");
}

// ---- oscillation control ----------------------------------------------------------------

TEST_F(SolverTest, OscillationControlFollowsTheLargestError) {
  // EvaluateStep is called directly with a made-up history, so each rule of the oscillation factor
  // can be checked on its own.
  tm.AddEquations("Two", 2, nullptr);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  Iter()->OscilCtrl->SetChecked(true);
  struct Case {
    const char* name;
    bool multiple;
    int32_t previmax;
    // The fields prevEmax, e1 and e2 carry signs, since a change of sign is what marks an
    // oscillation. The fields before and after are the factor around the call.
    double prevEmax, e1, e2, before, after;
  } cases[] = {
      {"same sign, smaller: grows", false, 1, 0.04, 0.01, 0.0, 1.0, 4.0},
      {"same sign, larger: reset", false, 1, 0.01, 0.02, 0.0, 0.5, 1.0},
      {"sign change: damped", false, 1, 0.03, -0.01, 0.0, 1.0, 0.75},
      {"other equation: reset", false, 1, 0.03, 0.0, -0.01, 0.5, 1.0},
      {"other equation, multiple states", true, 1, 0.03, 0.0, -0.01, 1.0, 0.75},
      {"negative previous counts as none", false, 1, -0.03, 0.01, 0.0, 0.5, 1.0},
      {"ties go to the first", false, 1, 0.04, 0.02, -0.02, 1.0, 2.0},
  };
  // A shrinking error of the same sign multiplies the factor by previous over current: 0.04 / 0.01
  // = 4, and in the tie case 0.04 / 0.02 = 2. A growing error sets it back to 1, and a change of
  // sign takes 1 down to 0.75.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the multiple-state option a largest error that moves to another equation is still
    // compared with the previous one. Without it the history no longer applies and the factor
    // returns to 1.
    Iter()->OscilCtrlMS->SetChecked(c.multiple);
    m->Previmax = c.previmax;
    m->PrevEmax = c.prevEmax;
    m->Error[1] = c.e1;
    m->Error[2] = c.e2;
    m->pvr_oscil = c.before;
    m->Steptype = TModelform::stJacobian;
    bool abort = false;
    EXPECT_TRUE(m->EvaluateStep(abort));
    EXPECT_DOUBLE_EQ(m->pvr_oscil, c.after);
    // The stored value is the largest error with its sign, and it becomes the previous one for the
    // next step. The condition picks the error that is largest in these cases, with the first one
    // winning a tie.
    EXPECT_DOUBLE_EQ(m->PrevEmax, c.e1 != 0 || c.e2 == 0 ? c.e1 : c.e2);
  }
  Iter()->OscilCtrl->SetChecked(false);
  // Stale values are planted first, to show that evaluating a step with the control off sets the
  // factor to 1 and clears the history.
  m->pvr_oscil = 0.3;
  m->Previmax = 2;
  bool abort = false;
  m->EvaluateStep(abort);
  EXPECT_EQ(m->pvr_oscil, 1.0);
  EXPECT_EQ(m->Previmax, 0);
  EXPECT_EQ(m->PrevEmax, 0.0);
}

// A root where the largest error keeps its sign and shrinks step by step:
// the oscillation factor then grows, and with it the step.
void FlatRoot(const double* x, double* e) {
  // For this cube the Newton step covers only a third of the distance d to the root at 1.3. The
  // error therefore falls slowly and without changing sign. An accuracy of 1e-5 is met once d is
  // below about 0.0215.
  const double d = 1.3 - x[0];
  e[0] = d * d * d;
}

TEST_F(SolverTest, OscillationControlCanTakeAStepBeyondTheStateCorrectionLimit) {
  for (bool control : {false, true}) {
    SCOPED_TRACE(control ? "with control" : "without");
    TSolverTestModel model;
    TModelform* M = model.Model;
    M->IterOptions->OscilCtrl->SetChecked(control);
    M->IterOptions->Acrcy->SetValue(1e-5);
    TEquationComp* c = model.AddEquations("FlatRoot", 1, FlatRoot);
    double largest = 0;
    c->OnPass = [&](TModelform& m) {
      // Perturbed passes are left out, because LimDstate belongs to the steps and not to the
      // perturbation.
      if (!m.CalculatingJac) largest = std::max(largest, std::fabs(m.LimDstate[1]));
    };
    ASSERT_TRUE(model.Solve());
    EXPECT_LE(std::fabs(M->Error[1]), 1e-5);
    // The oscillation factor is multiplied in after the limit has been applied, so a grown factor
    // carries the step past 0.05. Without the control the limit holds, apart from rounding.
    if (control) {
      EXPECT_GT(largest, 0.05);
    } else {
      EXPECT_LE(largest, 0.05 + 1e-15);
    }
  }
}

// ---- the step limit ----------------------------------------------------------------------

TEST_F(SolverTest, TheStepLimitAsksOrEndsThePointInBatchMode) {
  struct Case {
    const char* name;
    bool batch;
    int answer; // queued for the question (mrNone: headless)
    // All three cases fail. They differ in whether the question is asked and in what is put in
    // front of the point's comment.
    bool fails;
    const char* commentStart;
  } cases[] = {
      {"headless: No, iteration goes on", false, mrNone, true, ""},
      {"Abort", false, mrAbort, true, "Aborted by user! "},
      {"batch mode", true, mrNone, true, "Step limit reached! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSolverTestModel model;
    TModelform* M = model.Model;
    M->IterOptions->Fconvtest->SetValue(0);
    M->IterOptions->Fnstepmax->SetValue(3);
    // In the headless case the answer is No and the iteration goes on, so this limit is what
    // finally ends the point.
    M->IterOptions->Njacmax->SetValue(5);
    M->TransOptions->ContinueOnError->SetChecked(c.batch);
    model.AddEquations("NoRoot", 1, NoRoot);
    zol::ClearDialogLog();
    zol::ClearDialogAnswers();
    if (c.answer != mrNone) zol::QueueDialogAnswer(c.answer);
    M->OPointComment = "Point";
    EXPECT_FALSE(model.Solve());
    // The simulation error is seIter even for Abort at this question. It is the comment that tells
    // an abort from a limit.
    EXPECT_EQ(M->SimError(), seIter);
    EXPECT_EQ(M->OPointComment, std::string(c.commentStart) + "Point");
    // Only the start of the text is compared, as the squared error that follows depends on the
    // iteration.
    const std::string question =
        "Number of steps exceeded limit of 3\r\nLast total squared error: ";
    bool asked = false;
    for (const auto& d : zol::DialogLog())
      if (d.Text.rfind(question, 0) == 0) {
        asked = true;
        EXPECT_EQ(d.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbAbort}));
        EXPECT_NE(d.Text.find("\r\nTry again with modified iteration options?"), std::string::npos);
      }
    EXPECT_EQ(asked, !c.batch);
    if (c.answer == mrAbort) {
      // The question comes when step 4 exceeds the limit of 3, and Abort stops the point there.
      EXPECT_EQ(M->istep, 4);
    }
  }
}

// ---- failures inside a point ---------------------------------------------------------------

TEST_F(SolverTest, ASingularJacobianAsksAndANewJacobianFollowsNewOptions) {
  // The error does not depend on the state, so the derivative is 0. A retry goes back to the last
  // converged point and takes its error along. If that stored error were 0 and not 1, the
  // difference to the perturbed pass would look like a slope and the matrix would no longer be
  // singular.
  TEquationComp* c = tm.AddEquations("Flat", 1, [](const double*, double* e) { e[0] = 1; });
  // The last converged point lies on the same flat equation, so that the
  // retry's Jacobian is singular again.
  m->ConvError[1] = 1;
  // The factorisation's own message, Yes, OK in the options form; again the
  // message, then No.
  for (int answer : {mrOk, mrYes, mrOk, mrOk, mrNo})
    zol::QueueDialogAnswer(answer);

  // Consumes the queued answers in order, so the queue must match the sequence of dialogs exactly.
  // The closing report finds no answer left.
  EXPECT_FALSE(tm.Solve());
  EXPECT_EQ(m->SimError(), seJacInv);
  EXPECT_EQ(m->istep, 0);  // no step went through a failed factorisation
  EXPECT_EQ(c->Passes, 3); // low level, then one Jacobian pass per attempt
  std::vector<std::string> expected = {
      "Singular MATRIX in LUDCMP",
      "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?",
      "Singular MATRIX in LUDCMP",
      "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?",
      "The operating point was not found: the Jacobian is singular (no inverse)\r\nLargest "
      "error: e1 of Flat = 1E+00"};
  std::vector<std::string> texts;
  for (const auto& d : zol::DialogLog()) {
    // Keeps the messages only. The options form took one of the queued answers but does not appear
    // among the expected texts.
    if (d.Kind == zol::dkMessage) texts.push_back(d.Text);
  }
  EXPECT_EQ(texts, expected);

  // Abort gives seAbort; headless the options form is cancelled: No.
  zol::ClearDialogLog();
  // The first answer closes the factorisation's message, the second goes to the question. Here
  // Abort ends with seAbort, unlike Abort at the step limit.
  zol::QueueDialogAnswer(mrOk);
  zol::QueueDialogAnswer(mrAbort);
  EXPECT_FALSE(m->CalcNewState(cmSteadyState, false));
  EXPECT_EQ(m->SimError(), seAbort);
  // OK and Yes are queued but nothing for the options form. It is therefore cancelled, and the
  // result is the same as for No.
  zol::QueueDialogAnswer(mrOk);
  zol::QueueDialogAnswer(mrYes);
  EXPECT_FALSE(m->CalcNewState(cmSteadyState, false));
  EXPECT_EQ(m->SimError(), seJacInv);
}

TEST_F(SolverTest, APassThatFailsInsideAStepRestoresTheLastConvergedPoint) {
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "interactive");
    TSolverTestModel model;
    TModelform* M = model.Model;
    M->TransOptions->ContinueOnError->SetChecked(batch);
    TEquationComp* c = model.AddEquations("Root", 1, Square);
    // Pass 1 is the low level, pass 2 the Jacobian and pass 3 the first step, so the failure hits
    // a state that has already been moved. Every other pass clears the setting again.
    c->OnPass = [c](TModelform&) { c->Behaviour.FailAt = c->Passes == 3 ? "Calc" : ""; };
    zol::ClearDialogLog();
    M->ConvState[1] = 1.0;
    EXPECT_FALSE(model.Solve());
    EXPECT_EQ(M->SimError(), seCompCalc);
    // The matrix is dropped together with the failed step, and that step is not counted.
    EXPECT_FALSE(M->Jacinvpresent);
    EXPECT_EQ(M->State[1], 1.0);
    EXPECT_EQ(M->istep, 0);
    const auto& log = zol::DialogLog();
    // In batch mode the states are restored all the same. Only the message is left out, so that a
    // run is not held up.
    if (batch) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].Text,
                "State restored to last converged operating point.\r\nNote that Control input "
                "and Flight Conditions may\r\nhave to be reset/modified in order to prevent\r\n"
                "re-occurence of error !");
      EXPECT_EQ(log[0].Type, mtInformation);
      EXPECT_EQ(log[0].HelpContext, 81405);
    }
  }
}

TEST_F(SolverTest, AFailedPointRestoresTheCalculationMode) {
  tm.AddEquations("NoRoot", 1, NoRoot);
  SetOpt(Iter()->Njacmax, 1);
  // The mode differs from the one solved with, so the check would fail if the solver left its own
  // mode behind.
  m->CalcMode = cmDesign;
  EXPECT_FALSE(tm.Solve(cmSteadyState));
  EXPECT_EQ(m->CalcMode, cmDesign);
}

// ---- recalculation requests -----------------------------------------------------------------

TEST_F(SolverTest, APointIsSolvedAgainWhenAComponentAsksAndTheRequestsAreBounded) {
  TEquationComp* c = tm.AddEquations("Root", 1, Square);
  // Two requests mean three solutions: the first and two repeats. The end of the point is still
  // traced only once, after the last repeat.
  c->ReCalcRequests = 2;
  m->OPointComment = "Note";
  tm.Trace.Enabled = true;
  ASSERT_TRUE(tm.Solve());
  EXPECT_EQ(tm.Trace.Of("CalcNewStateBegin").size(), 3u);
  EXPECT_EQ(tm.Trace.Of("CalcNewStateEnd").size(), 1u);
  // The first solution takes 5 passes. Each repeat starts from the converged point and needs only
  // the low and the high pass.
  EXPECT_EQ(c->Passes, 5 + 2 + 2);
  tm.Trace.Enabled = false;
  EXPECT_EQ(m->OPointComment, "Note");

  c->ReCalcRequests = 1000;
  EXPECT_FALSE(m->CalcNewState(cmSteadyState, false));
  EXPECT_EQ(m->SimError(), seIter);
  // Each request lowers the component's counter by one. Ten repeats are allowed and the eleventh
  // request ends the point, so 11 are used up.
  EXPECT_EQ(c->ReCalcRequests, 1000 - 11);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("more than 10 times"), std::string::npos);
}

// ---- Cancel ----------------------------------------------------------------------------------

TEST_F(SolverTest, ACancelPressedDuringTheIterationStopsThePointWithAbort) {
  SetOpt(Iter()->Fconvtest, 0);
  SetOpt(Iter()->Fnstepmax, 1000);
  TEquationComp* c = tm.AddEquations("NoRoot", 1, NoRoot);
  TZOLsimProgrbox* box = m->ModelProgressBox();
  // The hook runs whenever messages are processed, which the solver does through its progress
  // updates. It presses Cancel once six passes are done, so the click falls in the middle of the
  // iteration.
  int hook = Application->AddMessageHook([&] {
    if (c->Passes >= 6) zol::ClickControl(box->CancelBtn);
  });
  m->OPointComment = "P";
  const bool ok = tm.Solve(cmSteadyState, true);
  // The pass count stays above 6, so a hook left in place would cancel the next point as well.
  Application->RemoveMessageHook(hook);
  EXPECT_FALSE(ok);
  EXPECT_EQ(m->SimError(), seAbort);
  // The press must be noticed within a few passes, long before an iteration limit could end the
  // point.
  EXPECT_LT(c->Passes, 10);
  EXPECT_EQ(m->OPointComment, "Aborted by user! P");
  EXPECT_FALSE(box->Visible()); // not a series: hidden after the point

  // The next point starts un-cancelled, shown or not; the points of a series
  // share the run's box, so a Cancel stays until the run starts it again.
  c->Residual = Square;
  EXPECT_TRUE(m->CalcNewState(cmSteadyState, false));
  // Sets the flag as a Cancel press would. In series mode the solver does not start the box again,
  // so the point ends with seAbort although its equation can be solved.
  box->ExitLoop = true;
  m->CalcMode = cmStStSeries;
  EXPECT_FALSE(m->CalcNewState(cmStStSeries, false));
  EXPECT_EQ(m->SimError(), seAbort);
}

// ---- transients ---------------------------------------------------------------------------------

TEST_F(SolverTest, ATransientPointHalvesItsTimeStepEveryHalvedtjacobiansJacobians) {
  struct Case {
    const char* name;
    double convergedJacobianTime;
    std::vector<double> dt;        // at each Jacobian
    // The time step halves at the third and fifth Jacobian. With a recent Jacobian the time moves
    // back by half the old step: 1.0 - 0.025 = 0.975, then 0.9625. With an older one it moves back
    // by the whole old step: 1.0 - 0.05 = 0.95, then 0.95 - 0.025 = 0.925.
    std::vector<double> transTime; // at each Jacobian
  } cases[] = {
      // The Jacobian of the last point is recent: the current point moves closer.
      {"recent Jacobian",
       0.99,
       {0.05, 0.05, 0.025, 0.025, 0.0125, 0.0125},
       {1.0, 1.0, 0.975, 0.975, 0.9625, 0.9625}},
      // An older one: back to the last converged time first.
      {"older Jacobian",
       -1e12,
       {0.05, 0.05, 0.025, 0.025, 0.0125, 0.0125},
       {1.0, 1.0, 0.95, 0.95, 0.925, 0.925}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSolverTestModel model;
    TModelform* M = model.Model;
    M->IterOptions->Fconvtest->SetValue(0);
    M->IterOptions->Fnstepmax->SetValue(1000);
    M->IterOptions->Halvedtjacobians->SetValue(2);
    // The point fails at the sixth Jacobian, the first one beyond this limit, which is why each
    // case lists six values.
    M->IterOptions->Njacmax->SetValue(5);
    M->TransOptions->dtdef->SetValue(0.05);
    M->TransStartTime = 0;
    M->TransEnd = 2;
    M->TransTime = 1.0;
    M->dt = 0.05;
    // Compared with the current time 1.0, a value of 0.99 counts as recent and -1e12 as old.
    M->ConvergedJacobianTime = c.convergedJacobianTime;
    TEquationComp* comp = model.AddEquations("NoRoot", 1, NoRoot);
    std::vector<double> dts, times;
    comp->OnPass = [&](TModelform& m) {
      if (m.CalculatingJac) {
        dts.push_back(m.dt);
        times.push_back(m.TransTime);
      }
    };
    EXPECT_FALSE(model.Solve(cmTransient));
    ASSERT_EQ(dts.size(), c.dt.size());
    for (size_t k = 0; k < dts.size(); ++k) {
      EXPECT_DOUBLE_EQ(dts[k], c.dt[k]) << "Jacobian " << k + 1;
      EXPECT_NEAR(times[k], c.transTime[k], 1e-12) << "Jacobian " << k + 1;
    }
    // JacobianTime follows the reduced time of the latest matrix, not the time at which the point
    // began.
    EXPECT_EQ(M->JacobianTime, times.back());
  }
}

// ---- resets ------------------------------------------------------------------------------------

TEST_F(SolverTest, ResetsReturnToTheConvergedOrDesignPoint) {
  tm.AddEquations("Two", 2, nullptr);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  // The converged and current values are made to differ, and every counter gets a value other than
  // its reset value, so that each effect can be seen.
  m->ConvState[1] = 1.1;
  m->ConvError[1] = 0.01;
  m->State[1] = 2;
  m->istep = 7;
  m->ijacobian = 3;
  m->ijacobian_pvr = 3;
  m->pvr = 0.2;
  // With false only the states, errors, relaxation and step type go back, while the totals istep
  // and ijacobian continue. The limits therefore still count the whole point. With true the totals
  // are cleared too.
  m->ResetIterationState(false);
  EXPECT_EQ(m->State[1], 1.1);
  EXPECT_EQ(m->Error[1], 0.01);
  EXPECT_EQ(m->istep, 7);
  EXPECT_EQ(m->ijacobian_pvr, 0);
  EXPECT_EQ(m->pvr, 1.0);
  EXPECT_EQ(m->Steptype, TModelform::stFirstStep);
  m->ResetIterationState(true);
  EXPECT_EQ(m->istep, 0);
  EXPECT_EQ(m->ijacobian, 0);

  m->Jacinvpresent = true;
  m->AtDesignPoint = false;
  m->ResetDesignState();
  // The model defines only two states, but slot 50, the last one allowed, must be reset as well,
  // so that a later and larger model does not start from old values.
  for (int32_t i : {1, 2, 50}) {
    EXPECT_EQ(m->State[i], 1.0);
    EXPECT_EQ(m->ConvState[i], 1.0);
    EXPECT_EQ(m->SavedError[i], 0.0);
  }
  EXPECT_FALSE(m->Jacinvpresent);
  EXPECT_TRUE(m->AtDesignPoint);
}

TEST_F(SolverTest, ShaftsReadTheirSpeedStatesFromTheModel) {
  TShaft shaft(1, "N1", 10000, 1);
  shaft.Nt = 9500;
  // The shaft's own speed and the model's state are given different values, to show which of them
  // is read.
  m->State[2] = 0.97;
  // A state number above 0 selects the model's state, which is already relative. Number 0 means
  // that the shaft has no speed state, and the result is then 9500 / 10000 = 0.95.
  EXPECT_EQ(ShaftRelativeSpeed(shaft, 2, m->ModelStates()), 0.97);
  EXPECT_EQ(ShaftRelativeSpeed(shaft, 0, m->ModelStates()), 0.95);
}

TEST_F(SolverTest, SteadyPointsSettleTheDynamicsAndTransientPointsKeepTheirHistory) {
  // The model's dynamics own the shaft and the transfer function. The raw pointers only observe
  // them and stay valid as long as the model keeps both.
  TShaft* shaft = m->Dynamics.AddShaft(std::make_unique<TShaft>(1, "N1", 10000, 1));
  m->Dynamics.AddTransFunction(std::make_unique<TFirstOrder>());
  TTransferfunction* lag = m->Dynamics.TransFunctions[0].get();
  tm.AddEquations("Root", 1, Square);
  // Gives the present and previous values a difference, as if a transient were under way.
  auto disturb = [&] {
    shaft->Nt = 9000;
    shaft->Ntprev = 8000;
    lag->F = 2;
    lag->Fprev = 1;
  };
  // The definition starts every shaft without its speed state.
  shaft->istate = 3;
  shaft->FreePwr = true;
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
  EXPECT_EQ(shaft->istate, 0);
  EXPECT_FALSE(shaft->FreePwr);

  disturb();
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
  // A steady point copies the present values into the previous ones, so no rate of change is left
  // over for a transient that starts from it.
  EXPECT_EQ(shaft->Ntprev, 9000);
  EXPECT_EQ(lag->Fprev, 2);

  disturb();
  m->CalcMode = cmTransient;
  m->ConvState[1] = 1.0;
  ASSERT_TRUE(m->CalcNewState(cmTransient, false));
  // In a transient the previous values must survive the solution, since they are what the change
  // over the time step is measured from.
  EXPECT_EQ(shaft->Ntprev, 8000);
  EXPECT_EQ(lag->Fprev, 1);
}

TEST_F(SolverTest, IterationDebugOutputStartsWithTheStatesAndErrorsInformation) {
  m->OutpOptions->StatesDebug->SetChecked(true);
  m->OutpOptions->ReportAutoClear->SetChecked(true);
  tm.AddEquations("Root", 1, Square);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmDesign, false));
  // An old line that must be gone afterwards, because automatic clearing is switched on.
  m->ReportLines.Add("an old report");
  m->InitIterDebugOutput(cmDesign, true);
  std::vector<std::string> lines;
  for (int i = 0; i < m->ReportLines.Count(); ++i)
    lines.push_back(m->ReportLines[i]);
  // The rule of 38 dashes fits the table: 14 characters for status and detail and 12 for each of
  // the two columns, one state and one error.
  std::vector<std::string> expected = {
      "STATES AND ERRORS INFORMATION",
      "Index indicates index in global Model State/Error arrays",
      "Indexes \"0\" or \"-1\" indicate unused state or error",
      "Root: states from 1, errors from 1",
      "",
      "States/Errors during steps following new jacobian (\"x\" indicates error exceeding "
      "required accuracy=0.001):",
      std::string(38, '-'),
      "Status Detail   State 01    Error 01  ",
  };
  EXPECT_EQ(lines, expected);
  // The points of the run are commented by the calculation mode, and the
  // report is shown.
  EXPECT_EQ(m->GlobalComment, m->CalcModeString());
  EXPECT_TRUE(m->ReportPaneShown);
}

// ---- convergence monitor --------------------------------------------------------------------

TEST_F(SolverTest, TheConvergenceMonitorFollowsTheIteration) {
  tm.AddEquations("Root", 1, Square);
  // Called for its side effect: after it the model has a convergence form, which the next line
  // checks before it is used.
  m->ModelProgressBox();
  ASSERT_NE(m->ConvergenceForm, nullptr);
  // The monitor fills in its values only while it is visible, so it has to be shown before the
  // point is solved.
  m->ConvergenceForm->Show();
  ASSERT_TRUE(tm.Solve());
  TStringGrid* g = m->ConvergenceForm->ConvergenceGrid;
  // A heading, one error and one state. Errors are listed first, so the state is in row 2.
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(TConvergenceForm::colComponent, 2), "Root");
  EXPECT_DOUBLE_EQ(m->ConvergenceForm->RowValue(2), m->State[1]);
  EXPECT_EQ(m->ConvergenceForm->DetailStaticText->Caption(), "High");
  // "States and Errors" shows the model's states and errors information.
  zol::ClickControl(m->ConvergenceForm->StatesErrorsBtn);
  ASSERT_GT(m->ReportLines.Count(), 3);
  EXPECT_EQ(m->ReportLines[0], "STATES AND ERRORS INFORMATION");
  EXPECT_EQ(m->ReportLines[3], "Root: states from 1, errors from 1");
}

} // namespace

namespace {

// ---- iteration debug output ---------------------------------------------------------------

class SolverReportTest : public SolverTest {
protected:
  void SetUp() override {
    m->OutpOptions->StatesDebug->SetChecked(true);
    m->OutpOptions->JacobianDebug->SetChecked(true);
    tm.AddEquations("Curved", 2, Curved);
    ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true));
    // Removes anything written during the definition, so that each test sees only the lines it
    // causes itself.
    m->ReportLines.Clear();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> v;
    for (int i = 0; i < m->ReportLines.Count(); ++i)
      v.push_back(m->ReportLines[i]);
    return v;
  }
};

// Matches one number of the report, such as +1.999E+00: a sign, one digit, three decimals and a
// signed exponent of two digits.
const std::string Num = "[+-][0-9]\\.[0-9]{3}E[+-][0-9]{2}";

TEST_F(SolverReportTest, TheHeaderAndStateLinesLineUpInColumnsOfTwelve) {
  m->States_and_Errors_report_header();
  m->State[1] = 1.25;
  m->State[2] = -0.5;
  m->Error[1] = 0.0005;
  m->Error[2] = -0.02;
  m->DetailLevel = dlLow;
  // The flag remembers whether the previous line was a converged one. It has to be false here for
  // the marker to appear.
  m->PreviousConv = false;
  m->ReportStates_and_Errors(false);
  // Exactly the required accuracy. The line carries no "x", since only an error above the accuracy
  // is marked, as -0.02 was in the line before.
  m->Error[2] = 0.001;
  m->DetailLevel = dlHigh;
  // The first converged line is followed by the marker and sets the flag, so the next converged
  // line is written without another one.
  m->ReportStates_and_Errors(true);
  m->ReportStates_and_Errors(true); // no second marker
  std::vector<std::string> expected = {
      "",
      "States/Errors during steps following new jacobian (\"x\" indicates error exceeding "
      "required accuracy=0.001):",
      std::string(62, '-'),
      "Status Detail   State 01    State 02    Error 01    Error 02  ",
      "       Low    +1.250E+00  -5.000E-01  +5.000E-04  -2.000E-02x ",
      "Conv.  High   +1.250E+00  -5.000E-01  +5.000E-04  +1.000E-03  ",
      "------------------S01---------S02---------E01---------E02-----",
      "Conv.  High   +1.250E+00  -5.000E-01  +5.000E-04  +1.000E-03  ",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_TRUE(m->PreviousConv);
}

TEST_F(SolverReportTest, WithoutStatesDebugTheHeaderOnlyResetsTheConvergenceFlag) {
  m->OutpOptions->StatesDebug->SetChecked(false);
  m->PreviousConv = false;
  m->States_and_Errors_report_header();
  EXPECT_TRUE(Lines().empty());
  // The flag is set even though nothing is written, so the state of the report does not depend on
  // whether the output is switched on.
  EXPECT_TRUE(m->PreviousConv);
}

TEST_F(SolverReportTest, TheJacobianAndItsInverseAreReportedAsTables) {
  m->OutpOptions->StatesDebug->SetChecked(false);
  // The Jacobian is formed from differences to the present errors, so a pass at the unperturbed
  // states has to come first.
  m->Calc(cmSteadyState);
  ASSERT_TRUE(m->CalcNewJacobian(cmSteadyState));
  std::vector<std::string> l = Lines();
  ASSERT_EQ(l.size(), 17u);
  const std::string dashes(34, '-');
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "New Jacobian:");
  EXPECT_EQ(l[2], dashes);
  EXPECT_EQ(l[3], std::string(14, ' ') + "  State 01    State 02    Error 01    Error 02  ");
  // The states and errors belonging to the matrix are printed even with the states output off.
  // Both errors, -0.5 and -0.1, exceed the accuracy and carry the "x".
  EXPECT_EQ(l[4], "       High   +1.000E+00  +1.000E+00  -5.000E-01x -1.000E-01x ");
  EXPECT_EQ(l[5], dashes);
  EXPECT_EQ(l[6], "            dError/dS1  dError/dS2");
  // The first slope is a difference quotient, (1 - 0.999 * 0.999) / 0.001 = 1.999, and not the
  // exact derivative 2. The second state enters the equation linearly, which gives 1.000.
  EXPECT_TRUE(std::regex_match(l[7], std::regex("dError1     \\+1\\.999E\\+00  \\+1\\.000E\\+00")))
      << l[7];
  // Only the layout of the other entries is checked, not their values.
  EXPECT_TRUE(std::regex_match(l[8], std::regex("dError2     " + Num + "  " + Num))) << l[8];
  EXPECT_EQ(l[9], dashes);
  EXPECT_EQ(l[10], "");
  EXPECT_EQ(l[11], "Inverse Jacobian:");
  EXPECT_EQ(l[12], dashes);
  EXPECT_EQ(l[13], "            dState/dE1  dState/dE2");
  EXPECT_TRUE(std::regex_match(l[14], std::regex("dState1     " + Num + "  " + Num))) << l[14];
  EXPECT_TRUE(std::regex_match(l[15], std::regex("dState2     " + Num + "  " + Num))) << l[15];
  EXPECT_EQ(l[16], dashes);
}

TEST_F(SolverReportTest, ASolvedPointWritesTheStatesAfterEveryConvergenceTest) {
  // The Jacobian tables would add lines of their own and upset the line count below.
  m->OutpOptions->JacobianDebug->SetChecked(false);
  m->PreviousConv = true;
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false));
  std::vector<std::string> l = Lines();
  // One line per convergence test: the low pass, every step, the high pass.
  ASSERT_EQ(static_cast<int32_t>(l.size()), m->istep + 2 + 1); // and one marker
  // The status is blank, as the design states do not meet the accuracy yet.
  EXPECT_EQ(l[0].substr(0, 14), "       Low    ");
  // The last step at the low level converges and brings the marker. The high level then confirms
  // it with a single line.
  EXPECT_EQ(l[l.size() - 3].substr(0, 14), "Conv.  Low    ");
  EXPECT_EQ(l[l.size() - 2], "------------------S01---------S02---------E01---------E02-----");
  EXPECT_EQ(l.back().substr(0, 14), "Conv.  High   ");
}

TEST_F(SolverReportTest, TheStatesAndErrorsInformationListsEachComponentOnce) {
  // Puts the same component into the calculation list twice, while the expected text names it only
  // once.
  m->CalcList.push_back(m->CalcList[0]);
  m->StatesErrorInfoOutput(cmSteadyState, true);
  std::vector<std::string> expected = {
      "STATES AND ERRORS INFORMATION",
      "Index indicates index in global Model State/Error arrays",
      "Indexes \"0\" or \"-1\" indicate unused state or error",
      "Curved: states from 1, errors from 1",
  };
  EXPECT_EQ(Lines(), expected);
  // With false the report is added to the existing lines under a different title, so its first
  // line has index 4. With true the old lines are replaced.
  m->StatesErrorInfoOutput(cmSteadyState, false);
  EXPECT_EQ(Lines()[4], "States and Errors Information");

  // A component that cannot list its states ends the list with a message.
  static_cast<TEquationComp*>(m->CalcList[0]->Compform)->Behaviour.ThrowAt =
      "StateErrorInfoToLines";
  zol::ClearDialogLog();
  m->StatesErrorInfoOutput(cmSteadyState, true);
  // The three heading lines remain and the component's line is missing. The exception is caught
  // and turned into the message below.
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Error generating States and Errors Information report"});
}

} // namespace
