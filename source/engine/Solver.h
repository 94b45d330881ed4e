// The solver: finds, for one operating point, the state vector for which
// every error equation of a model is within the accuracy.
//
// The model's components register their unknowns (states, scaled to 1.0 at
// the design point) and equations (errors, relative deviations) here; one
// evaluation pass, run by the client, reads State and writes Error. The
// square system E(S) = 0 is solved by a damped Newton iteration:
//   J[i][j] = (E_i(S) - E_i(S - h e_j)) / h,  h = JACdev (JACdev/2 from the
//             5th Jacobian since the step relaxation was last reset),
//   dS = -J^-1 E(S)  (LU factors of J, or an explicit inverse that Broyden's
//                     rank-one updates refine between Jacobians),
//   S += PVRco * pvr * pvr_oscil * dS,
// where pvr scales the whole step so that no state moves by more than
// StateCorrLimit, and is reduced to 1/(k - (ijac_pvrdecrease - 1)) once more
// than ijac_pvrdecrease Jacobians (k) were needed since the last reset.
//
// A step is good when the sum of squared errors drops below Fconvtest times
// that of the previous step; a step that is not good asks for a new matrix
// (a new Jacobian, or a Broyden update when they are allowed). Every step and
// every Jacobian column is one pass. The vectors and matrices are fixed
// arrays of the solver, reused from point to point: a point allocates nothing.
//
// Oscillation control (OscilCtrl), pvr_oscil: after every step the signed
// largest error E (index k) is compared with that of the previous step P,
// when the largest error stayed on the same equation (or with OscilCtrlMS on
// any equation) and P > 1e-14 (a negative P counts as none). With
// M = max(|P|, |E|) and D = |E - P|:
//   - same sign (M > D): pvr_oscil := 1 when |E| <= 1e-14 or |P| <= |E|,
//     else pvr_oscil := |P / E| * pvr_oscil. The factor grows while the
//     largest error shrinks, so it can take a step beyond StateCorrLimit.
//   - sign change: pvr_oscil := 1 when D <= 1e-14, else |P / D| * pvr_oscil
//     (below 1: the step is damped).
// Otherwise pvr_oscil := 1. Without the option pvr_oscil stays 1. A new
// Jacobian or Broyden update resets it to 1.
//
// Refining (RefineOnSteps, the points a host steps through): the iteration
// matrix is kept as an explicit inverse and every step updates it by
// Broyden's rank-one formula from the step taken and the error change it
// gave. A matrix kept from point to point then follows the operating line
// instead of staying the one of the point where it was taken, and a point
// needs fewer steps. A step that is not good still asks for a new matrix
// as above.
//
// Transients: when a point needs many Jacobians the time step is halved every
// Halvedtjacobians Jacobians (g = 2^(ijacobian div Halvedtjacobians)); the
// client moves the time and says whether the matrix in use still holds.
//
// The solver knows no window: it evaluates, reports progress, asks and tells
// through its client (ISolverClient), and reads its options from a plain
// struct that the owner fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/LinAlg.h"

// The numbers that steer the iteration, as the option forms hold them (count
// limits are rounded where they are used as counts).
struct TSolverOptions {
  double Acrcy = 0.001;  // converged when every error is within +-Acrcy
  double JACdev = 0.001; // relative state perturbation of the Jacobian
  double Njacmax = 50;   // Jacobians per point
  double Fnstepmax = 50; // steps per point = Fnstepmax * number of states
  double NBroydenmax = 0;
  double Fconvtest = 0.9;
  double PVRco = 1.0;
  double StateCorrLimit = 0.05;
  double ijac_pvrdecrease = 4;
  bool OscilCtrl = false;
  bool OscilCtrlMS = false;
  double Halvedtjacobians = 10; // transients: halve the step every this many Jacobians
  double dtdef = 0.05;          // transients: the default time step
  bool ContinueOnError = false; // batch mode: nobody is asked
  bool RefineOnSteps = false;   // every step refines the matrix (see above)
};

// Why the solver gave up on a point (or, for sfIter and sfJacInv after a
// question, why it asked).
enum TSolverFailure { sfNone, sfIter, sfJacInv, sfAbort, sfBroyden };

// The progress bars of a point: Jacobians used and steps used.
enum TSolverBar { sbJacobians, sbSteps };

// An answer to "Try again with modified iteration options?".
enum TSolverRetry { srYes, srNo, srAbort };

// What the solver asks of the model it solves. Only Evaluate is required;
// the rest are reports and questions that a model without a window may
// leave as they are.
class ISolverClient {
public:
  virtual ~ISolverClient() = default;
  // One evaluation pass at the solver's State, filling its Error; False when
  // the pass failed.
  virtual bool Evaluate() = 0;
  // Progress of the point, in percent left; True when the user cancelled.
  virtual bool Progress(TSolverBar, double) { return false; }
  // A point is evaluated at each level in turn (a model's detail levels).
  virtual void BeginLevel(int32_t) {}
  // The first pass of a level failed.
  virtual void LevelPassFailed() {}
  // The iteration of a level starts (its first pass did not converge).
  virtual void IterationStarted() {}
  virtual void Failed(TSolverFailure) {}
  virtual void StepStarted() {}
  virtual void ConvergenceTested(bool) {}
  // The Jacobian's passes are done (before its factorisation).
  virtual void JacobianCalculated() {}
  // A new iteration matrix is ready: "Inverse Jacobian:" or "Broyden updated
  // new inverse Jacobian:".
  virtual void IterationMatrixReady(const char*) {}
  // A Jacobian is in use from now on.
  virtual void JacobianReady() {}
  // "Try again with modified iteration options?" (the options may change
  // before Yes is answered). Unasked: No.
  virtual TSolverRetry AskRetry(const std::string&) { return srNo; }
  // A pass inside a step failed; the states are back at the last converged point.
  virtual void StepPassFailed() {}
  // The step limit or a Cancel ended the point; Cancelled when the user did.
  virtual void Aborted(bool) {}
  virtual void JacobianLimitReached(int32_t) {}
  virtual void BroydenFailed() {}
  // The iteration went back to the last converged point.
  virtual void IterationReset() {}
  // The point is a transient time step, whose step the solver may halve.
  virtual bool Transient() { return false; }
  // Take a smaller time step; True when the time went back to an earlier
  // step, so that the matrix in use no longer holds.
  virtual bool ReduceTimeStep(double) { return false; }
};

class TSolver {
public:
  static constexpr int32_t MaxStates = DvectorSize;
  enum TSteptype { stFirstStep, stStep, stBroyden, stJacobian };

  explicit TSolver(ISolverClient& Client) : FClient(Client) {}
  TSolver(const TSolver&) = delete;
  TSolver& operator=(const TSolver&) = delete;

  TSolverOptions Options;

  // ---- the registry: 1-based, at most MaxStates stored (more are counted)
  void AddState(int32_t& CompStateNr, const std::string& ACompID, const std::string& ADescription);
  void AddError(int32_t& CompErrorNr, const std::string& ACompID, const std::string& ADescription);
  void ClearStatesAndErrors();
  // Whether the counts can be solved: equal and within MaxStates.
  bool Square() const { return Nstates == Nerrors && Nstates <= MaxStates; }

  // ---- one point
  // Evaluates the point at each of the levels FirstLevel..Levels-1 in turn,
  // iterating at a level until it converges (started above level 0, a
  // first pass that converged is repeated once). False when it failed
  // (Failure says why unless a pass failed).
  bool SolvePoint(int32_t Levels, int32_t FirstLevel = 0);
  // The iteration at one level, entered when its pass did not converge.
  // Halving: the time-step halving the point reached (1 at its start).
  bool Iterate(int32_t& Halving);
  bool CalcNewJacobian();
  bool IterationStep(bool& Converged);
  // The Newton correction of the errors E with the matrix in use, into Dstate.
  void NewtonCorrection(const Dvector& E);
  bool EvaluateStep(bool& Abort);
  void LimitStateCorrection();
  bool BroydenUpdate();
  // The refining update after a step (see above).
  void RefineMatrix();
  bool StatesConverged();
  // The equation whose error was largest in the last pass that completed
  // (a NaN counts as largest), for the report of a point that fails: its
  // 1-based number (0: none yet) and its error.
  struct TLargestError {
    int32_t Index = 0;
    double Value = 0;
  };
  // Takes the errors of the pass just completed.
  void NoteLargestError();
  TLargestError LastLargestError;
  // Full Newton steps from a converged point, with a Jacobian taken there
  // (perturbation PolishDev), for an output that needs the states closer
  // than the accuracy holds them. Steps go on while each at least halves
  // the largest error, at most MaxSteps; the states and errors end at the
  // best point, evaluated last. The iteration matrix in use is kept. False
  // only when the pass at the kept point failed: then as when a step's pass
  // fails (the last converged point, no matrix, StepPassFailed).
  static constexpr double PolishDev = 1e-6;
  bool Polish(int32_t MaxSteps);
  // Newton steps with the matrix in use from a converged point, while the
  // correction it gives moves a state by more than Limit, at most MaxSteps:
  // the errors within the accuracy leave the states up to the matrix's
  // conditioning times the accuracy from the root, and an ill-conditioned
  // point is taken closer. A step whose pass fails, or that leaves the
  // largest error outside the accuracy and above what it was, is taken back.
  // False only when a pass at the kept point failed, as Polish.
  bool SettleStates(double Limit, int32_t MaxSteps);
  // The point is solved: it becomes the last converged point.
  void AcceptPoint();
  // What one point leaves for the next: the last converged states and
  // errors and the iteration matrix. A host keeps it before its point and
  // puts it back when the point fails, so that its next point starts as if
  // the failed one had never been asked (the points on the way of an
  // approach move the last converged point, and a failed solve drops or
  // updates the matrix). Only the part in use is kept (0-based, the matrices
  // row after row): a model holds two of these, and three full 50 x 50
  // matrices each made every model object 120 kB larger, cleared at every
  // opening. The storage is one block, made at the first keep with room
  // for the matrix whether or not one is kept then, and reused: keeping it
  // again allocates nothing.
  struct TPointStart {
    int32_t Nstates = -1, Nerrors = -1;
    // In this order: the states (N), the errors (NE), then with a matrix
    // Jac, Jacinv and JacLU (N x N each) and the pivots Vind (N, integers
    // held exactly as doubles).
    std::vector<double> Values;
    bool JacinvExplicit = false, Jacinvpresent = false, RefinedMatrix = false;
  };
  void KeepPointStart(TPointStart& S) const;
  // Back at the kept point, the iteration reset to start from it. Kept for
  // other states and errors than the current ones, only the matrix is dropped.
  void PutPointStart(const TPointStart& S);
  void ResetIterationState(bool ResetCounters);
  void RestoreSavedState();
  // Every state 1, every error 0, no matrix.
  void ResetDesignState();
  // The question of a failed factorisation or the step limit; Yes drops the
  // matrix and starts again from the last converged point.
  TSolverRetry ConfirmRetry(const std::string& Msg);

  // ---- states and errors
  Dvector State = Filled(1.0), Error;           // current, 1..Nstates
  Dvector SavedState = Filled(1.0), SavedError; // where the current step started
  Dvector ConvState = Filled(1.0), ConvError;   // the last converged point
  Dvector Dstate;                               // Newton correction of the last step
  Dvector LimDstate;                            // the correction applied
  Dmatrix Jac;                                  // Jac[error i][state j] = dError i / dState j
  // The iteration matrix: LU factors of Jac (pivots in Vind), or, while
  // Broyden updates are allowed, the transposed explicit inverse of Jac that
  // the updates work on (JacinvExplicit).
  Dmatrix Jacinv;
  Dmatrix JacLU; // the LU factors while the explicit inverse is formed from them
  Ivector Vind;
  bool JacinvExplicit = false;
  bool Jacinvpresent = false;
  // The matrix in use was taken, or since updated, while refining: a point
  // solved without refining does not take it over.
  bool RefinedMatrix = false;
  bool CalculatingJac = false;
  int32_t Nstates = 0, Nerrors = 0;
  // Written by AddState and AddError alone (ClearStatesAndErrors empties
  // what they wrote).
  TVector50<std::string> StateCompID, StateDescription, ErrorCompID, ErrorDescription;

  // ---- counters and step control
  int32_t istep = 0, ibroyden = 0, ijacobian = 0; // in the current point
  int32_t ijacobian_pvr = 0;                      // Jacobians since the step relaxation was reset
  int32_t istepwithnewJacinv = 0;                 // steps with the current iteration matrix
  int32_t ibroydenwithnewJac = 0;                 // Broyden updates since the last Jacobian
  double pvr = 1.0;                               // step relaxation of the step limiter
  double pvr_oscil = 1.0;                         // relaxation of the oscillation control
  double TotalSquaredError = 0, PrevTotalSquaredError = 0;
  int32_t Previmax = 0; // index of the largest error of the previous step
  double PrevEmax = 0;  // its signed value
  TSteptype Steptype = stFirstStep;
  // The last failure reported to the client (sfNone from the start of a
  // point until one).
  TSolverFailure Failure = sfNone;

private:
  static Dvector Filled(double v) {
    Dvector d;
    d.Fill(v);
    return d;
  }
  void Fail(TSolverFailure F);
  // The highest entries of the name tables that AddState and AddError
  // wrote since the last clear: a clear empties only those (a model
  // defines its states and errors at every design point and opening, and
  // four tables of fifty names each cost more than the few in use).
  int32_t FNamedStates = 0, FNamedErrors = 0;
  // Back to SavedState, evaluated; False (as when a step's pass fails) when
  // that pass failed.
  bool BackToSavedState();

  ISolverClient& FClient;
  Dvector FdE;             // the error change of a Broyden update
  Dvector FCol;            // a column of the explicit inverse
  bool FCancelled = false; // the user cancelled during the last step
};
