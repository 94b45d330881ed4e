// The engine's solver on plain residual functions, without a model window:
// the Newton iteration with its Jacobians and perturbation rule, the
// iteration limits, step limiting and oscillation control, Broyden updates,
// transient step halving, and Cancel through the progress callback.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "source/engine/Solver.h"

namespace {

using TResidual = std::function<void(const double* x, double* e)>;

// A model of N equations e = F(x): each pass evaluates F at the solver's
// states. Records what the solver reports and answers its questions.
class TResidualModel : public ISolverClient {
public:
  TSolver S{*this};
  TResidual F;
  int32_t Passes = 0;
  // Perturbation of each Jacobian column pass (start state - state).
  std::vector<double> Perturbations;
  std::vector<std::string> Events; // reports and questions, in order
  std::vector<std::string> Questions;
  TSolverRetry Answer = srNo;
  // Cancel from this pass on (0: never), on the given bar.
  int32_t CancelFromPass = 0;
  TSolverBar CancelBar = sbSteps;
  bool IsTransient = false;
  bool StepBackOnReduce = false;
  std::vector<double> TimeSteps;
  bool FailPass = false;

  TResidualModel(int32_t N, TResidual AF) : F(std::move(AF)) {
    for (int32_t i = 0; i < N; ++i) {
      int32_t nr = 0;
      S.AddState(nr, "Eq", "x" + std::to_string(i + 1));
      S.AddError(nr, "Eq", "e" + std::to_string(i + 1));
    }
  }

  // One point as the model solves it: from the last converged point, at
  // two levels, and kept when it converged.
  bool Solve() {
    S.ResetIterationState(true);
    if (!S.SolvePoint(2)) return false;
    S.AcceptPoint();
    return true;
  }

  bool Evaluate() override {
    ++Passes;
    if (FailPass) return false;
    const int32_t N = S.Nstates;
    double x[TSolver::MaxStates], e[TSolver::MaxStates];
    for (int32_t i = 0; i < N; ++i)
      x[i] = S.State[i + 1];
    if (S.CalculatingJac)
      for (int32_t j = 1; j <= N; ++j)
        if (S.State[j] != S.SavedState[j]) Perturbations.push_back(S.SavedState[j] - S.State[j]);
    F(x, e);
    for (int32_t i = 0; i < N; ++i)
      S.Error[i + 1] = e[i];
    return true;
  }
  bool Progress(TSolverBar Bar, double) override {
    return CancelFromPass > 0 && Bar == CancelBar && Passes >= CancelFromPass;
  }
  void Failed(TSolverFailure) override { Events.push_back("failed"); }
  void JacobianReady() override { Events.push_back("jacobian"); }
  void IterationMatrixReady(const char* Intro) override { Events.push_back(Intro); }
  TSolverRetry AskRetry(const std::string& Msg) override {
    Questions.push_back(Msg);
    return Answer;
  }
  void StepPassFailed() override { Events.push_back("step pass failed"); }
  void Aborted(bool Cancelled) override {
    Events.push_back(Cancelled ? "cancelled" : "step limit");
  }
  void JacobianLimitReached(int32_t Njacmax) override {
    Events.push_back("Jacobian limit " + std::to_string(Njacmax));
  }
  void BroydenFailed() override { Events.push_back("Broyden failed"); }
  // The slope dError1/dState1 of each Jacobian, in order.
  std::vector<double> Slopes;
  void JacobianCalculated() override { Slopes.push_back(S.Jac[1][1]); }
  bool Transient() override { return IsTransient; }
  bool ReduceTimeStep(double NewStep) override {
    TimeSteps.push_back(NewStep);
    return StepBackOnReduce;
  }
  std::vector<int32_t> Levels; // the levels begun, in order
  void BeginLevel(int32_t Level) override { Levels.push_back(Level); }
  bool Saw(const std::string& Event) const {
    return std::find(Events.begin(), Events.end(), Event) != Events.end();
  }
};

// x^2 = 1.21 from the design state 1.
void Square(const double* x, double* e) {
  e[0] = x[0] * x[0] - 1.21;
}
// No real root: the iteration never converges.
void NoRoot(const double* x, double* e) {
  e[0] = x[0] * x[0] + 1;
}
// A two-state system with a curved solution, so that Newton needs several steps.
void Curved(const double* x, double* e) {
  e[0] = x[0] * x[0] + x[1] - 2.5;
  e[1] = x[0] - x[1] * x[1] * 0.5 - 0.6;
}
// A root where the error keeps its sign and shrinks by a constant factor each
// Newton step: the oscillation control lets the step grow.
void Cubic(const double* x, double* e) {
  const double d = 1.3 - x[0];
  e[0] = d * d * d;
}

// ---- one point ------------------------------------------------------------------------

TEST(EngineSolver, TheSquareRootTakesTwoStepsOneJacobianAndFivePassesThenReusesItsMatrix) {
  TResidualModel m(1, Square);
  ASSERT_TRUE(m.Solve());
  EXPECT_EQ(m.S.istep, 2);
  EXPECT_EQ(m.S.ijacobian, 1);
  EXPECT_EQ(m.S.ibroyden, 0);
  EXPECT_EQ(m.Passes, 5); // low level, Jacobian, two steps, high level
  EXPECT_NEAR(m.S.State[1], 1.1, 1e-12);
  EXPECT_EQ(m.S.ConvState[1], m.S.State[1]);
  EXPECT_EQ(m.S.Failure, sfNone);
  EXPECT_TRUE(m.Questions.empty());

  // The next point starts from the converged one with the same matrix.
  m.Passes = 0;
  ASSERT_TRUE(m.Solve());
  EXPECT_EQ(m.Passes, 2);
  EXPECT_EQ(m.S.ijacobian, 0);
  EXPECT_TRUE(m.S.Jacinvpresent);
}

TEST(EngineSolver, WithoutStatesEachLevelConvergesAtItsFirstPass) {
  TResidualModel m(0, nullptr);
  m.F = [](const double*, double*) {};
  ASSERT_TRUE(m.Solve());
  EXPECT_EQ(m.Passes, 2);
  EXPECT_EQ(m.S.ijacobian, 0);
  EXPECT_EQ(m.S.istep, 0);
}

TEST(EngineSolver, TheRegistryCountsBeyondItsTablesButStoresOnlyFifty) {
  TResidualModel m(TSolver::MaxStates, nullptr);
  EXPECT_TRUE(m.S.Square());
  int32_t nr = 0;
  m.S.AddState(nr, "Extra", "x51");
  EXPECT_EQ(nr, 51);
  EXPECT_FALSE(m.S.Square()); // 51 states, 50 errors
  m.S.AddError(nr, "Extra", "e51");
  EXPECT_FALSE(m.S.Square()); // equal, but beyond the tables
  EXPECT_EQ(m.S.StateDescription[50], "x50");
  m.S.Jacinvpresent = true;
  m.S.ClearStatesAndErrors();
  EXPECT_EQ(m.S.Nstates, 0);
  EXPECT_EQ(m.S.StateDescription[50], "");
  EXPECT_FALSE(m.S.Jacinvpresent);
}

// Registries of different sizes one after another, each cleared: every
// name any of them wrote is gone after its clear, whatever came before.
TEST(EngineSolver, AClearEmptiesEveryNameWrittenSinceTheLastClear) {
  auto allEmpty = [](const TSolver& S) {
    for (int32_t i = 1; i <= TSolver::MaxStates; ++i)
      if (!S.StateCompID[i].empty() || !S.StateDescription[i].empty() ||
          !S.ErrorCompID[i].empty() || !S.ErrorDescription[i].empty())
        return false;
    return true;
  };
  struct TRegistry {
    int32_t States, Errors;
  };
  // Growing, shrinking, unequal, beyond the tables, none.
  const TRegistry sequence[] = {{3, 3}, {8, 5}, {2, 9}, {0, 0}, {52, 51}, {1, 0}, {50, 50}};
  TResidualModel m(0, nullptr);
  for (const TRegistry& r : sequence) {
    SCOPED_TRACE(std::to_string(r.States) + " states, " + std::to_string(r.Errors) + " errors");
    int32_t nr = 0;
    for (int32_t i = 1; i <= r.States; ++i)
      m.S.AddState(nr, "C", "x" + std::to_string(i));
    for (int32_t i = 1; i <= r.Errors; ++i)
      m.S.AddError(nr, "C", "e" + std::to_string(i));
    const int32_t s = std::min(r.States, TSolver::MaxStates);
    const int32_t e = std::min(r.Errors, TSolver::MaxStates);
    if (s > 0) EXPECT_EQ(m.S.StateDescription[s], "x" + std::to_string(s));
    if (e > 0) EXPECT_EQ(m.S.ErrorDescription[e], "e" + std::to_string(e));
    m.S.ClearStatesAndErrors();
    EXPECT_EQ(m.S.Nstates, 0);
    EXPECT_EQ(m.S.Nerrors, 0);
    EXPECT_TRUE(allEmpty(m.S));
  }
}

TEST(EngineSolver, ResidualsThatAreNoNumberNeverReachAStep) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    TResidualModel m(1, [bad](const double*, double* e) { e[0] = bad; });
    EXPECT_FALSE(m.Solve());
    EXPECT_EQ(m.S.Failure, sfJacInv);
    ASSERT_EQ(m.Questions.size(), 1u);
    EXPECT_EQ(m.Questions[0],
              "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?");
    EXPECT_EQ(m.S.istep, 0);
  }
}

// ---- Jacobians -------------------------------------------------------------------------

// Fconvtest 0: the second step with every matrix is never good, so every
// Jacobian is followed by one more; the iteration never converges.
TEST(EngineSolver, ThePerturbationHalvesFromTheFifthJacobianAndNjacmaxEndsThePoint) {
  TResidualModel m(1, NoRoot);
  m.S.Options.Fconvtest = 0;
  m.S.Options.Njacmax = 12;
  m.S.Options.Fnstepmax = 1000;
  EXPECT_FALSE(m.Solve());
  // Halfway through the allowed Jacobians (6) the states go back to the
  // last converged point and the relaxation starts again.
  const double full = 0.001, half = 0.0005;
  const std::vector<double> expected = {full, full, full, full, half, half, full,
                                        full, full, full, half, half, half};
  ASSERT_EQ(m.Perturbations.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(m.Perturbations[k], expected[k], 1e-12) << "Jacobian " << k + 1;
  EXPECT_EQ(m.S.ijacobian, 13);
  EXPECT_EQ(m.S.Failure, sfIter);
  ASSERT_FALSE(m.Events.empty());
  EXPECT_EQ(m.Events.back(), "Jacobian limit 12");
  EXPECT_EQ(m.S.ibroyden, 0);
  EXPECT_EQ(m.S.istep, 2 * m.S.ijacobian); // two steps with every matrix
}

// ---- step limiting and oscillation control --------------------------------------------

TEST(EngineSolver, TheStepLimitScalesTheWholeCorrectionAndRelaxesAfterManyJacobians) {
  TResidualModel m(2, nullptr);
  struct Case {
    int32_t jacobians;
    double d1, d2, pvr;
  } cases[] = {
      {0, 0.2, -0.1, 0.25}, // 0.05 / 0.2 for both states
      {0, 0.001, 0.0, 1.0}, // within the limit
      {4, 0.001, 0.0, 1.0}, // up to ijac_pvrdecrease Jacobians: no relaxation
      {5, 0.001, 0.0, 0.5}, // then 1 / (k - 3)
      {6, 0.001, 0.0, 1.0 / 3}, {6, -0.3, 0.0, 0.05 / 0.3}, // the limit when it is smaller
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.jacobians << " " << c.d1);
    m.S.ijacobian_pvr = c.jacobians;
    m.S.Dstate[1] = c.d1;
    m.S.Dstate[2] = c.d2;
    m.S.LimitStateCorrection();
    EXPECT_DOUBLE_EQ(m.S.pvr, c.pvr);
    EXPECT_DOUBLE_EQ(m.S.LimDstate[1], c.d1 * c.pvr);
    EXPECT_DOUBLE_EQ(m.S.LimDstate[2], c.d2 * c.pvr);
  }
  // PVRco and the oscillation factor multiply the limited step.
  m.S.Options.PVRco = 0.8;
  m.S.pvr_oscil = 0.5;
  m.S.ijacobian_pvr = 0;
  m.S.Dstate[1] = 0.2;
  m.S.LimitStateCorrection();
  EXPECT_DOUBLE_EQ(m.S.LimDstate[1], 0.8 * 0.25 * 0.5 * 0.2);
}

TEST(EngineSolver, OscillationControlOnACubicTakesStepsBeyondTheLimitAndFewerOfThem) {
  struct Case {
    bool control;
    int32_t steps;
  } cases[] = {{false, 39}, {true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control ? "with control" : "without");
    TResidualModel m(1, Cubic);
    m.S.Options.OscilCtrl = c.control;
    m.S.Options.Acrcy = 1e-5;
    double largest = 0;
    TResidual cubic = m.F;
    m.F = [&](const double* x, double* e) {
      if (!m.S.CalculatingJac) largest = std::max(largest, std::fabs(m.S.LimDstate[1]));
      cubic(x, e);
    };
    ASSERT_TRUE(m.Solve());
    EXPECT_LE(std::fabs(m.S.Error[1]), 1e-5);
    EXPECT_EQ(m.S.istep, c.steps);
    if (c.control) {
      EXPECT_GT(largest, m.S.Options.StateCorrLimit);
    } else {
      EXPECT_LE(largest, m.S.Options.StateCorrLimit + 1e-15);
    }
  }
}

TEST(EngineSolver, OscillationControlFollowsTheLargestError) {
  TResidualModel m(2, nullptr);
  m.S.Options.OscilCtrl = true;
  struct Case {
    const char* name;
    bool multiple;
    double prevEmax, e1, e2, before, after;
  } cases[] = {
      {"same sign, smaller: grows", false, 0.04, 0.01, 0.0, 1.0, 4.0},
      {"same sign, larger: reset", false, 0.01, 0.02, 0.0, 0.5, 1.0},
      {"sign change: damped", false, 0.03, -0.01, 0.0, 1.0, 0.75},
      {"other equation: reset", false, 0.03, 0.0, -0.01, 0.5, 1.0},
      {"other equation, multiple states", true, 0.03, 0.0, -0.01, 1.0, 0.75},
      {"negative previous counts as none", false, -0.03, 0.01, 0.0, 0.5, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.S.Options.OscilCtrlMS = c.multiple;
    m.S.Previmax = 1;
    m.S.PrevEmax = c.prevEmax;
    m.S.Error[1] = c.e1;
    m.S.Error[2] = c.e2;
    m.S.pvr_oscil = c.before;
    m.S.Steptype = TSolver::stJacobian;
    bool abort = false;
    EXPECT_TRUE(m.S.EvaluateStep(abort));
    EXPECT_DOUBLE_EQ(m.S.pvr_oscil, c.after);
  }
}

// ---- Broyden updates --------------------------------------------------------------------

TEST(EngineSolver, BroydenUpdatesFollowAJacobianWhenAllowed) {
  struct Case {
    double nbroydenmax, fconvtest;
    bool updates;
  } cases[] = {{0, 0.9, false}, {3, 0.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nbroydenmax);
    TResidualModel m(2, Curved);
    m.S.Options.NBroydenmax = c.nbroydenmax;
    m.S.Options.Fconvtest = c.fconvtest;
    m.S.Options.StateCorrLimit = 0.2;
    m.S.Options.Acrcy = 1e-5;
    ASSERT_TRUE(m.Solve());
    EXPECT_NEAR(m.S.Error[1], 0, 1e-5);
    EXPECT_NEAR(m.S.Error[2], 0, 1e-5);
    EXPECT_EQ(m.S.ibroyden > 0, c.updates);
    EXPECT_EQ(m.S.JacinvExplicit, c.updates);
    if (c.updates) {
      // Every update works on the inverse of a Jacobian taken before it.
      const auto first = std::find(m.Events.begin(), m.Events.end(),
                                   std::string("Broyden updated new inverse Jacobian:"));
      ASSERT_NE(first, m.Events.end());
      EXPECT_NE(std::find(m.Events.begin(), first, std::string("jacobian")), first);
    }
    EXPECT_TRUE(m.Questions.empty());
  }
}

// After the Jacobian the steps never change the error: the update has
// nothing to work with, so the point fails back at the last converged point.
TEST(EngineSolver, ABroydenUpdateWithoutAChangeOfTheErrorsFails) {
  TResidualModel m(1, nullptr);
  m.F = [&m](const double*, double* e) { e[0] = m.S.CalculatingJac ? 0.0 : 1.0; };
  m.S.Options.NBroydenmax = 3;
  EXPECT_FALSE(m.Solve());
  EXPECT_EQ(m.S.Failure, sfBroyden);
  EXPECT_TRUE(m.Saw("Broyden failed"));
  EXPECT_EQ(m.S.ibroyden, 0);
  EXPECT_FALSE(m.S.Jacinvpresent);
  EXPECT_EQ(m.S.State[1], 1.0);
}

// ---- limits, failures and Cancel --------------------------------------------------------

TEST(EngineSolver, TheStepLimitAsksUnlessInBatchMode) {
  struct Case {
    const char* name;
    bool batch;
    TSolverRetry answer;
    const char* abortEvent; // "" when the point went on to the Jacobian limit
  } cases[] = {
      {"No: iteration goes on", false, srNo, ""},
      {"Abort", false, srAbort, "step limit"},
      {"batch mode", true, srNo, "step limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TResidualModel m(1, NoRoot);
    m.S.Options.Fconvtest = 0;
    m.S.Options.Fnstepmax = 3;
    m.S.Options.Njacmax = 5;
    m.S.Options.ContinueOnError = c.batch;
    m.Answer = c.answer;
    EXPECT_FALSE(m.Solve());
    EXPECT_EQ(m.S.Failure, sfIter);
    EXPECT_EQ(m.Questions.empty(), c.batch);
    if (!c.batch) {
      EXPECT_EQ(m.Questions[0].rfind("Number of steps exceeded limit of 3\r\nLast total squared "
                                     "error: ",
                                     0),
                0u);
    }
    if (*c.abortEvent) {
      EXPECT_TRUE(m.Saw(c.abortEvent));
      EXPECT_EQ(m.S.istep, 4);
    } else {
      EXPECT_TRUE(m.Saw("Jacobian limit 5"));
    }
  }
}

TEST(EngineSolver, APassThatFailsInsideAStepReturnsToTheLastConvergedPoint) {
  TResidualModel m(1, Square);
  m.S.ConvState[1] = 1.0;
  TResidual square = m.F;
  m.F = [&](const double* x, double* e) {
    m.FailPass = m.Passes == 2; // the pass after the Jacobian's fails
    square(x, e);
  };
  EXPECT_FALSE(m.Solve());
  EXPECT_TRUE(m.Saw("step pass failed"));
  EXPECT_FALSE(m.S.Jacinvpresent);
  EXPECT_EQ(m.S.State[1], 1.0);
  EXPECT_EQ(m.S.istep, 0);
}

TEST(EngineSolver, ACancelThroughTheProgressCallbackAbortsThePoint) {
  struct Case {
    TSolverBar bar;
    const char* event;
  } cases[] = {{sbSteps, "cancelled"}, {sbJacobians, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    TResidualModel m(1, NoRoot);
    m.S.Options.Fconvtest = 0;
    m.S.Options.Fnstepmax = 1000;
    m.CancelFromPass = 6;
    m.CancelBar = c.bar;
    EXPECT_FALSE(m.Solve());
    EXPECT_EQ(m.S.Failure, sfAbort);
    EXPECT_LT(m.Passes, 10);
    if (*c.event) {
      EXPECT_TRUE(m.Saw(c.event));
    }
    EXPECT_FALSE(m.Saw("Jacobian limit 50"));
    // The next point starts without the failure.
    m.CancelFromPass = 0;
    m.F = Square;
    EXPECT_TRUE(m.Solve());
    EXPECT_EQ(m.S.Failure, sfNone);
  }
}

// ---- restarts ------------------------------------------------------------------------------

// Halfway through the allowed Jacobians the iteration goes back to the last
// converged point. Its errors there are evaluated anew: those it converged
// with belong to that point's inputs, and a Jacobian taken from them would
// difference two problems.
TEST(EngineSolver, TheHalfwayRestartTakesItsJacobianFromTheErrorsOfThisPoint) {
  double c = 1.21;
  TResidualModel m(1, [&c](const double* x, double* e) { e[0] = x[0] * x[0] - c; });
  ASSERT_TRUE(m.Solve()); // x = 1.1
  // New inputs without a root: every Jacobian is followed by one more step.
  c = -1;
  m.S.Options.Fconvtest = 0;
  m.S.Options.Njacmax = 12;
  m.S.Options.Fnstepmax = 1000;
  m.Slopes.clear();
  m.Perturbations.clear();
  EXPECT_FALSE(m.Solve());
  ASSERT_GE(m.Slopes.size(), 13u);
  // The seventh Jacobian is taken at the converged point x = 1.1 (full
  // perturbation again): dE/dx = 2x - h.
  EXPECT_NEAR(m.Perturbations[6], 0.001, 1e-12);
  EXPECT_NEAR(m.Slopes[6], 2 * 1.1 - 0.001, 1e-9);
  EXPECT_TRUE(m.Saw("Jacobian limit 12"));
}

// ---- transients ---------------------------------------------------------------------------

TEST(EngineSolver, ATransientPointHalvesItsTimeStepEveryHalvedtjacobiansJacobians) {
  for (bool stepBack : {false, true}) {
    SCOPED_TRACE(stepBack ? "stepped back" : "moved closer");
    TResidualModel m(1, NoRoot);
    m.S.Options.Fconvtest = 0;
    m.S.Options.Fnstepmax = 1000;
    m.S.Options.Halvedtjacobians = 2;
    m.S.Options.Njacmax = 5;
    m.S.Options.dtdef = 0.05;
    m.IsTransient = true;
    m.StepBackOnReduce = stepBack;
    EXPECT_FALSE(m.Solve());
    EXPECT_EQ(m.TimeSteps, (std::vector<double>{0.025, 0.0125}));
    // A step back drops the matrix, so each halving is followed by a new
    // Jacobian; moving closer keeps it for two more steps at each halving.
    EXPECT_EQ(m.S.ijacobian, 6);
    EXPECT_EQ(m.S.istep, stepBack ? 12 : 16);
  }
}

// ---- points stepped through one after another -----------------------------------------

// The curved system with its solution moved by T: points along T follow an
// operating line, as a host's fuel flow steps move an engine.
TResidual MovedCurved(const double& T) {
  return [&T](const double* x, double* e) {
    e[0] = x[0] * x[0] + x[1] - 2.5 - T;
    e[1] = x[0] - x[1] * x[1] * 0.5 - 0.6 + 0.5 * T;
  };
}

TEST(EngineSolver, RefiningTheKeptMatrixAtEveryStepSavesStepsAlongAnOperatingLine) {
  // Thirty points, each from the one before with the matrix kept, the
  // target moving back and forth; the points solved with and without
  // refining reach the same states within the accuracy.
  double T = 0;
  TResidualModel plain(2, MovedCurved(T)), refined(2, MovedCurved(T));
  refined.S.Options.RefineOnSteps = true;
  for (TResidualModel* m : {&plain, &refined})
    m->S.Options.Acrcy = 1e-8;
  int32_t stepsPlain = 0, stepsRefined = 0;
  for (int k = 0; k < 30; ++k) {
    T = 0.3 * std::sin(0.4 * k);
    ASSERT_TRUE(plain.Solve()) << k;
    ASSERT_TRUE(refined.Solve()) << k;
    stepsPlain += plain.S.istep;
    stepsRefined += refined.S.istep;
    for (int32_t i = 1; i <= 2; ++i)
      EXPECT_NEAR(refined.S.State[i], plain.S.State[i], 1e-7) << k;
  }
  EXPECT_TRUE(refined.S.RefinedMatrix);
  EXPECT_TRUE(refined.S.JacinvExplicit);
  EXPECT_FALSE(plain.S.RefinedMatrix);
  EXPECT_FALSE(plain.S.JacinvExplicit);
  EXPECT_EQ(refined.S.ibroyden, 0); // the refining updates are no Broyden steps
  EXPECT_LT(stepsRefined, stepsPlain * 3 / 4) << stepsRefined << " vs " << stepsPlain;
}

TEST(EngineSolver, APointSolvedFromItsHighLevelAloneRunsOnlyThatLevel) {
  TResidualModel m(1, Square);
  m.S.ResetIterationState(true);
  ASSERT_TRUE(m.S.SolvePoint(2, 1));
  EXPECT_EQ(m.Levels, (std::vector<int32_t>{1}));
  EXPECT_EQ(m.Passes, 4); // its first pass, the Jacobian, two steps
  EXPECT_NEAR(m.S.State[1], 1.1, 1e-12);

  // A point whose first pass converges has that pass once more, as a pass
  // at the level below would have preceded it.
  m.S.AcceptPoint();
  m.Passes = 0;
  m.Levels.clear();
  m.S.ResetIterationState(true);
  ASSERT_TRUE(m.S.SolvePoint(2, 1));
  EXPECT_EQ(m.Levels, (std::vector<int32_t>{1}));
  EXPECT_EQ(m.Passes, 2);
}

} // namespace

// Polishing a converged point: full Newton steps with a Jacobian taken there
// take a loosely converged point to the root while each step at least halves
// the largest error, leave the iteration matrix of the next point as it was,
// and end with the states, errors and last pass at the best point, also when
// no step helps (a residual whose noise is above its slope there); a pass
// that fails fails the point.
TEST(EngineSolver, PolishingTakesAConvergedPointToTheRootAndKeepsTheIterationMatrix) {
  TResidualModel m(2, Curved);
  m.S.Options.Acrcy = 1e-2;
  ASSERT_TRUE(m.Solve());
  const double loose = std::max(std::fabs(m.S.Error[1]), std::fabs(m.S.Error[2]));
  ASSERT_GT(loose, 1e-9);
  const Dmatrix matrix = m.S.Jacinv;
  const int32_t jacobians = m.S.ijacobian;
  m.Passes = 0;
  ASSERT_TRUE(m.S.Polish(3));
  EXPECT_LE(std::fabs(m.S.Error[1]), 1e-12);
  EXPECT_LE(std::fabs(m.S.Error[2]), 1e-12);
  double e[2];
  const double x[2] = {m.S.State[1], m.S.State[2]};
  Curved(x, e); // the errors are those of the states left
  EXPECT_EQ(e[0], m.S.Error[1]);
  EXPECT_EQ(e[1], m.S.Error[2]);
  EXPECT_GE(m.Passes, 3); // two Jacobian columns and at least one step
  EXPECT_LE(m.Passes, 2 + 3 + 1);
  EXPECT_TRUE(m.S.Jacinv == matrix);
  EXPECT_EQ(m.S.ijacobian, jacobians);
  EXPECT_TRUE(m.Questions.empty());

  // A residual whose noise, at the scale of the Jacobian's perturbation, is
  // far above its slope: no step halves the error, and the point stays
  // where it converged.
  TResidualModel n(1, [](const double* x, double* e) {
    const bool even = std::fmod(std::floor(x[0] * 1e6 + 0.5), 2.0) == 0;
    e[0] = 1e-3 * (x[0] - 1.1) + (even ? 4e-4 : -4e-4);
  });
  n.S.Options.Acrcy = 1e-3;
  n.S.State[1] = 1.1;
  n.S.ConvState[1] = 1.1;
  ASSERT_TRUE(n.Solve());
  const double s = n.S.State[1], err = n.S.Error[1];
  ASSERT_TRUE(n.S.Polish(3));
  EXPECT_EQ(n.S.State[1], s);
  EXPECT_EQ(n.S.Error[1], err);
  double last;
  const double xs[1] = {s};
  n.F(xs, &last);
  EXPECT_EQ(last, err);

  // Passes that fail: the point fails as a step whose pass failed does,
  // back at the last converged point and told so, never left at a probe.
  TResidualModel f(1, Square);
  ASSERT_TRUE(f.Solve());
  f.S.State[1] = 1.0999;
  f.FailPass = true;
  EXPECT_FALSE(f.S.Polish(3));
  EXPECT_TRUE(f.Saw("step pass failed"));
  EXPECT_EQ(f.S.State[1], f.S.ConvState[1]);
  EXPECT_FALSE(f.S.Jacinvpresent);
}

// Settling a converged point: errors within a loose accuracy leave a point
// of small slope far from its root. Newton steps with the matrix in use take
// it to within the limit, and stop there; a step that leaves the errors
// outside the accuracy and larger than they were is taken back, to the
// point as it converged and evaluated there; a pass that fails fails the
// point.
TEST(EngineSolver, SettlingTakesAConvergedPointWithinTheLimitOfItsRoot) {
  const auto shallow = [](const double* x, double* e) { e[0] = 0.01 * (x[0] * x[0] - 1.21); };
  TResidualModel m(1, shallow);
  m.S.Options.Acrcy = 2e-3;
  ASSERT_TRUE(m.Solve());
  const double converged = m.S.State[1];
  ASSERT_GT(std::fabs(converged - 1.1), 20 * m.S.Options.Acrcy);
  const Dmatrix matrix = m.S.Jacinv;
  m.Passes = 0;
  ASSERT_TRUE(m.S.SettleStates(m.S.Options.Acrcy, 2));
  EXPECT_LE(std::fabs(m.S.State[1] - 1.1), m.S.Options.Acrcy);
  EXPECT_EQ(m.Passes, 2);
  double e;
  const double x = m.S.State[1];
  shallow(&x, &e);
  EXPECT_EQ(m.S.Error[1], e);
  EXPECT_TRUE(m.S.Jacinv == matrix);
  // Within the limit already: nothing is evaluated.
  ASSERT_TRUE(m.S.SettleStates(m.S.Options.Acrcy, 2));
  EXPECT_EQ(m.Passes, 2);

  // The slope turned round: the matrix's step doubles the errors.
  TResidualModel r(1, shallow);
  r.S.Options.Acrcy = 2e-3;
  ASSERT_TRUE(r.Solve());
  ASSERT_EQ(r.S.State[1], converged);
  r.F = [&](const double* x, double* e) {
    shallow(x, e);
    e[0] = -e[0];
  };
  r.Evaluate();
  const double before = r.S.Error[1];
  r.Passes = 0;
  ASSERT_TRUE(r.S.SettleStates(r.S.Options.Acrcy, 2));
  EXPECT_EQ(r.S.State[1], converged);
  EXPECT_EQ(r.S.Error[1], before);
  EXPECT_EQ(r.Passes, 2); // the step, and the point again

  TResidualModel f(1, shallow);
  f.S.Options.Acrcy = 2e-3;
  ASSERT_TRUE(f.Solve());
  f.FailPass = true;
  EXPECT_FALSE(f.S.SettleStates(f.S.Options.Acrcy, 2));
  EXPECT_TRUE(f.Saw("step pass failed"));
  EXPECT_EQ(f.S.State[1], f.S.ConvState[1]);
  EXPECT_FALSE(f.S.Jacinvpresent);
}

// ---- what a point leaves for the next ---------------------------------------------------

TEST(EngineSolver, TheLargestErrorIsTheFirstOfTheLargestMagnitudesOrTheFirstNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    std::vector<double> Errors;
    int32_t Index;
    double Value;
  };
  const TCase cases[] = {
      {"a negative error is largest by magnitude, its sign kept", {0.1, -0.5, 0.3}, 2, -0.5},
      {"a tie keeps the first", {0.5, -0.5, 0.2}, 1, 0.5},
      {"all zero: the first", {0.0, 0.0}, 1, 0.0},
      {"a NaN counts as largest and ends the search", {0.1, nan, 5.0, nan}, 2, nan},
      {"a NaN first", {nan, 1e300}, 1, nan},
      {"an infinity beats every finite error", {-1e300, -HUGE_VAL, 1.0}, 2, -HUGE_VAL},
      {"the largest last", {1e-9, 2e-9, -3e-9}, 3, -3e-9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TResidualModel m(static_cast<int32_t>(c.Errors.size()), nullptr);
    for (size_t i = 0; i < c.Errors.size(); ++i)
      m.S.Error[static_cast<int32_t>(i) + 1] = c.Errors[i];
    m.S.NoteLargestError();
    EXPECT_EQ(m.S.LastLargestError.Index, c.Index);
    if (std::isnan(c.Value))
      EXPECT_TRUE(std::isnan(m.S.LastLargestError.Value));
    else
      EXPECT_EQ(m.S.LastLargestError.Value, c.Value);
  }
  // Without errors there is none.
  TResidualModel none(0, nullptr);
  none.S.NoteLargestError();
  EXPECT_EQ(none.S.LastLargestError.Index, 0);
  EXPECT_EQ(none.S.LastLargestError.Value, 0.0);
}

// A kept point start puts back the converged states and errors and the
// whole iteration matrix (values, factors, pivots and flags) after other
// points moved them, and keeping it again reuses its storage.
TEST(EngineSolver, AKeptPointStartPutsBackStatesErrorsAndMatrixAndKeepsItsStorage) {
  auto snapshot = [](const TSolver& S) {
    std::vector<double> v;
    for (int32_t i = 1; i <= S.Nstates; ++i) {
      v.push_back(S.ConvState[i]);
      v.push_back(S.ConvError[i]);
      v.push_back(S.Vind[i]);
      for (int32_t j = 1; j <= S.Nstates; ++j) {
        v.push_back(S.Jac[i][j]);
        v.push_back(S.Jacinv[i][j]);
        v.push_back(S.JacLU[i][j]);
      }
    }
    v.push_back(S.JacinvExplicit);
    v.push_back(S.Jacinvpresent);
    v.push_back(S.RefinedMatrix);
    return v;
  };
  for (const bool broyden : {false, true}) {
    SCOPED_TRACE(broyden ? "explicit inverse" : "LU factors");
    TResidualModel m(2, Curved);
    if (broyden) {
      m.S.Options.NBroydenmax = 3;
      m.S.Options.Fconvtest = 0;
    }
    ASSERT_TRUE(m.Solve());
    ASSERT_TRUE(m.S.Jacinvpresent);
    const std::vector<double> kept = snapshot(m.S);
    TSolver::TPointStart start;
    m.S.KeepPointStart(start);
    const double* storage = start.Values.data();

    // Another point, elsewhere, with a matrix of its own.
    m.F = [](const double* x, double* e) {
      e[0] = x[0] * x[0] * x[0] + x[1] - 4;
      e[1] = 2 * x[0] - x[1] * x[1] - 0.3;
    };
    m.S.Jacinvpresent = false;
    ASSERT_TRUE(m.Solve());
    ASSERT_NE(snapshot(m.S), kept);

    m.S.PutPointStart(start);
    EXPECT_EQ(snapshot(m.S), kept);
    EXPECT_EQ(m.S.State[1], m.S.ConvState[1]);
    EXPECT_EQ(m.S.State[2], m.S.ConvState[2]);

    // Kept again (now without a matrix, then with one): the same storage.
    m.S.Jacinvpresent = false;
    m.S.KeepPointStart(start);
    m.S.Jacinvpresent = true;
    m.S.KeepPointStart(start);
    EXPECT_EQ(start.Values.data(), storage);
    m.S.PutPointStart(start);
    EXPECT_EQ(snapshot(m.S), kept);
  }

  // Kept without a matrix: put back, none is present, the states are.
  TResidualModel n(1, Square);
  TSolver::TPointStart bare;
  n.S.ConvState[1] = 1.05;
  n.S.KeepPointStart(bare);
  ASSERT_TRUE(n.Solve());
  ASSERT_TRUE(n.S.Jacinvpresent);
  n.S.PutPointStart(bare);
  EXPECT_FALSE(n.S.Jacinvpresent);
  EXPECT_EQ(n.S.ConvState[1], 1.05);
  EXPECT_EQ(n.S.State[1], 1.05);

  // Kept for other counts of states and errors: only the matrix goes.
  TResidualModel two(2, Curved), one(1, Square);
  ASSERT_TRUE(two.Solve());
  TSolver::TPointStart other;
  two.S.KeepPointStart(other);
  ASSERT_TRUE(one.Solve());
  const double state = one.S.ConvState[1];
  one.S.PutPointStart(other);
  EXPECT_FALSE(one.S.Jacinvpresent);
  EXPECT_EQ(one.S.ConvState[1], state);
}
