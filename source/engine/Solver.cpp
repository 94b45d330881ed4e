// The damped Newton iteration of one operating point; see Solver.h for the
// method.
#include "source/engine/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/SysUtils.h"

namespace {

// The fixed Jacobian count from which the perturbation is halved.
constexpr int32_t HalvedPerturbationFromJacobian = 4;

// Counts in the options are rounded to the nearest integer (half to even).
int32_t rnd(double x) {
  if (!(x > -2e9)) return std::isnan(x) ? 0 : -2000000000;
  if (x > 2e9) return 2000000000;
  return static_cast<int32_t>(std::nearbyint(x));
}

template <class V> void CopyVector(V& To, const V& From, int32_t N) {
  for (int32_t i = 1; i <= N; ++i)
    To[i] = From[i];
}

} // namespace

void TSolver::Fail(TSolverFailure F) {
  Failure = F;
  FClient.Failed(F);
}

// ---- the registry -----------------------------------------------------------------------

void TSolver::AddState(int32_t& CompStateNr, const std::string& ACompID,
                       const std::string& ADescription) {
  ++Nstates;
  CompStateNr = Nstates;
  if (Nstates <= MaxStates) {
    StateCompID[Nstates] = ACompID;
    StateDescription[Nstates] = ADescription;
    FNamedStates = std::max(FNamedStates, Nstates);
  }
}

void TSolver::AddError(int32_t& CompErrorNr, const std::string& ACompID,
                       const std::string& ADescription) {
  ++Nerrors;
  CompErrorNr = Nerrors;
  if (Nerrors <= MaxStates) {
    ErrorCompID[Nerrors] = ACompID;
    ErrorDescription[Nerrors] = ADescription;
    FNamedErrors = std::max(FNamedErrors, Nerrors);
  }
}

void TSolver::ClearStatesAndErrors() {
  Nstates = 0;
  Nerrors = 0;
  for (int32_t i = 1; i <= FNamedStates; ++i) {
    StateCompID[i].clear();
    StateDescription[i].clear();
  }
  for (int32_t i = 1; i <= FNamedErrors; ++i) {
    ErrorCompID[i].clear();
    ErrorDescription[i].clear();
  }
  FNamedStates = FNamedErrors = 0;
  Jacinvpresent = false;
}

// ---- one point ------------------------------------------------------------------------------

bool TSolver::SolvePoint(int32_t Levels, int32_t FirstLevel) {
  Failure = sfNone;
  int32_t halving = 1;
  const int32_t first = std::max(0, FirstLevel);
  for (int32_t level = first; level < Levels; ++level) {
    FClient.BeginLevel(level);
    if (!FClient.Evaluate()) {
      FClient.LevelPassFailed();
      return false;
    }
    // Started above the lowest level, a point whose first pass converged is
    // evaluated once more, as the level below would have had it evaluated
    // before: a component that reads another's result of the pass before
    // (an input the point changed, say) then has this point's. A point that
    // iterated has had such passes.
    if (level == first && first > 0 && StatesConverged() && !FClient.Evaluate()) {
      FClient.LevelPassFailed();
      return false;
    }
    if (!StatesConverged() && !Iterate(halving)) return false;
  }
  return true;
}

bool TSolver::Iterate(int32_t& Halving) {
  FClient.IterationStarted();
  bool converged = false;
  do {
    if (!Jacinvpresent) {
      if (!CalcNewJacobian()) return false;
      // New iteration options were accepted after a failed factorisation:
      // no step goes through that factorisation, a new Jacobian comes first.
      if (!Jacinvpresent) continue;
    }
    if (!IterationStep(converged)) return false;
    if (!converged) {
      const int32_t B = ibroydenwithnewJac;
      const int32_t N = Nstates;
      const bool newJacobian = !JacinvExplicit || B >= rnd(Options.NBroydenmax) ||
                               (B > 0 && istepwithnewJacinv <= 2) || B >= 2 * N + 2;
      if (!newJacobian) {
        if (!BroydenUpdate()) return false;
      } else {
        const int32_t njacmax = rnd(Options.Njacmax);
        if (ijacobian > njacmax) {
          Fail(sfIter);
          FClient.JacobianLimitReached(njacmax);
          return false;
        }
        bool restarted = false;
        if (FClient.Transient()) {
          const int32_t every = std::max(1, rnd(Options.Halvedtjacobians));
          // 2^30 already takes any step to nothing; the exponent is bounded.
          const int32_t g = 1 << std::min(30, ijacobian / every);
          if (g > Halving) {
            const double newStep = Options.dtdef / g;
            ResetIterationState(false);
            restarted = true;
            Halving = g;
            if (FClient.ReduceTimeStep(newStep)) Jacinvpresent = false;
          } else {
            Jacinvpresent = false;
          }
        } else {
          Jacinvpresent = false;
        }
        if (!restarted) {
          CopyVector(State, SavedState, Nstates);
          CopyVector(Error, SavedError, Nerrors);
        }
        if (ijacobian == rnd(Options.Njacmax / 2)) {
          ResetIterationState(false);
          restarted = true;
        }
        // Back at the last converged point, whose errors are those of its
        // own inputs and time: they are evaluated anew, or the next Jacobian
        // would difference two problems and the next step would start from
        // errors that are not this point's.
        if (restarted) {
          if (!FClient.Evaluate()) {
            Jacinvpresent = false;
            ResetIterationState(true);
            FClient.StepPassFailed();
            return false;
          }
          converged = StatesConverged();
        }
      }
    }
    if (FClient.Progress(sbJacobians, (1 - ijacobian / Options.Njacmax) * 100)) {
      Fail(sfAbort);
      return false;
    }
  } while (!converged);
  return true;
}

// ---- Jacobian ---------------------------------------------------------------------------------

bool TSolver::CalcNewJacobian() {
  const int32_t N = Nstates;
  CopyVector(SavedState, State, N);
  CopyVector(SavedError, Error, Nerrors);
  Jacinvpresent = false;
  CalculatingJac = true;
  const double f = ijacobian_pvr < HalvedPerturbationFromJacobian ? 1.0 : 0.5;
  const double h = Options.JACdev * f;
  bool finite = true;
  for (int32_t j = 1; j <= N; ++j) {
    State[j] = State[j] - h;
    if (!FClient.Evaluate()) {
      CalculatingJac = false;
      return false;
    }
    for (int32_t i = 1; i <= N; ++i) {
      Jac[i][j] = (SavedError[i] - Error[i]) / h;
      if (!std::isfinite(Jac[i][j])) finite = false;
    }
    CopyVector(State, SavedState, N);
  }
  CopyVector(Error, SavedError, Nerrors);
  FClient.JacobianCalculated();

  // A Jacobian with a value that is no number (from a residual that is none)
  // never enters the factorisation: it fails as a singular one does.
  JacinvExplicit = rnd(Options.NBroydenmax) > 0 || Options.RefineOnSteps;
  RefinedMatrix = Options.RefineOnSteps;
  Dmatrix& lu = JacinvExplicit ? JacLU : Jacinv;
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j)
      lu[i][j] = Jac[i][j];
  double d = 1;
  if (!finite || !LUDCMP(lu, N, Vind, d)) {
    const TSolverRetry r = ConfirmRetry(
        "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?");
    Fail(r == srAbort ? sfAbort : sfJacInv);
    CalculatingJac = false;
    return r == srYes;
  }
  if (JacinvExplicit) {
    // Broyden updates work on an explicit inverse H, kept transposed
    // (Jacinv = H^T), formed column by column from the LU factors.
    for (int32_t k = 1; k <= N; ++k) {
      for (int32_t i = 1; i <= N; ++i)
        FCol[i] = i == k ? 1.0 : 0.0;
      LUBKSB(lu, N, Vind, FCol);
      for (int32_t i = 1; i <= N; ++i)
        Jacinv[k][i] = FCol[i];
    }
  }
  FClient.IterationMatrixReady("Inverse Jacobian:");
  Jacinvpresent = true;
  CalculatingJac = false;
  FClient.JacobianReady();
  ++ijacobian;
  ++ijacobian_pvr;
  pvr = 1;
  pvr_oscil = 1;
  Steptype = stJacobian;
  istepwithnewJacinv = 0;
  ibroydenwithnewJac = 0;
  return true;
}

// ---- Newton steps -------------------------------------------------------------------------------

void TSolver::NewtonCorrection(const Dvector& E) {
  const int32_t N = Nstates;
  if (JacinvExplicit) {
    // dS = H (-E) with H = Jacinv^T.
    for (int32_t i = 1; i <= N; ++i) {
      double s = 0;
      for (int32_t j = 1; j <= N; ++j)
        s = s + Jacinv[j][i] * -E[j];
      Dstate[i] = s;
    }
  } else {
    for (int32_t i = 1; i <= N; ++i)
      Dstate[i] = -E[i];
    LUBKSB(Jacinv, N, Vind, Dstate);
  }
}

bool TSolver::IterationStep(bool& Converged) {
  const int32_t N = Nstates;
  Converged = false;
  bool abort = false;
  FCancelled = false;
  for (;;) {
    CopyVector(SavedState, State, N);
    CopyVector(SavedError, Error, Nerrors);
    ++istep;
    ++istepwithnewJacinv;
    FClient.StepStarted();

    NewtonCorrection(SavedError);
    LimitStateCorrection();
    for (int32_t i = 1; i <= N; ++i)
      State[i] = SavedState[i] + LimDstate[i];

    if (!FClient.Evaluate()) {
      Jacinvpresent = false;
      ResetIterationState(true);
      FClient.StepPassFailed();
      return false;
    }
    Converged = StatesConverged();
    if (Options.RefineOnSteps && JacinvExplicit) RefineMatrix();
    // A Cancel ends the point at once, also after a good step.
    if (Converged || !EvaluateStep(abort) || abort) break;
  }
  if (abort) {
    if (FCancelled) Fail(sfAbort);
    FClient.Aborted(FCancelled);
    return false;
  }
  Steptype = stStep;
  return true;
}

bool TSolver::EvaluateStep(bool& Abort) {
  const int32_t N = Nstates;
  PrevTotalSquaredError = TotalSquaredError;
  double sum = 0;
  for (int32_t i = 1; i <= N; ++i)
    sum = sum + Error[i] * Error[i];
  TotalSquaredError = sum;

  if (Options.OscilCtrl) {
    double E = 0;
    int32_t k = 0;
    for (int32_t i = 1; i <= Nerrors; ++i)
      if (std::fabs(Error[i]) > std::fabs(E)) {
        E = Error[i];
        k = i;
      }
    if ((Options.OscilCtrlMS || k == Previmax) && PrevEmax > 1e-14) {
      const double M = std::max(std::fabs(PrevEmax), std::fabs(E));
      const double D = std::fabs(E - PrevEmax);
      if (M > D) {
        if (std::fabs(E) <= 1e-14 || std::fabs(PrevEmax) <= std::fabs(E))
          pvr_oscil = 1;
        else
          pvr_oscil = std::fabs(PrevEmax / E) * pvr_oscil;
      } else {
        pvr_oscil = D <= 1e-14 ? 1 : std::fabs(PrevEmax / D) * pvr_oscil;
      }
    } else {
      pvr_oscil = 1;
    }
    PrevEmax = E;
    Previmax = k;
  } else {
    pvr_oscil = 1;
    Previmax = 0;
    PrevEmax = 0;
  }

  // A step to errors that are no numbers is never good: a new matrix is taken
  // from where the step started.
  bool good = std::isfinite(TotalSquaredError);
  if (good && Steptype == stStep)
    good = TotalSquaredError < Options.Fconvtest * PrevTotalSquaredError;
  Steptype = stStep;

  const int32_t limit = rnd(Options.Fnstepmax) * N;
  if (FClient.Progress(sbSteps, limit > 0 ? (1 - static_cast<double>(istep) / limit) * 100 : 0)) {
    Abort = true;
    FCancelled = true;
  }
  if (good) return true;
  if (istep <= limit) return false;

  Fail(sfIter);
  if (Options.ContinueOnError) {
    Abort = true;
  } else {
    const TSolverRetry r =
        ConfirmRetry("Number of steps exceeded limit of " + IntToStr(limit) + "\r\n" +
                     "Last total squared error: " + FloatToStr(TotalSquaredError) + "\r\n" +
                     "Try again with modified iteration options?");
    if (r == srAbort) Abort = true;
  }
  return false;
}

void TSolver::LimitStateCorrection() {
  const int32_t N = Nstates;
  const double decreaseAfter = Options.ijac_pvrdecrease;
  pvr = 1;
  if (ijacobian_pvr > rnd(decreaseAfter)) pvr = 1 / (ijacobian_pvr - (decreaseAfter - 1));
  const double limit = Options.StateCorrLimit;
  for (int32_t i = 1; i <= N; ++i)
    if (std::fabs(Dstate[i]) > 1e-14 && std::fabs(limit / Dstate[i]) < pvr)
      pvr = std::fabs(limit / Dstate[i]);
  const double factor = Options.PVRco * pvr * pvr_oscil;
  for (int32_t i = 1; i <= N; ++i)
    LimDstate[i] = factor * Dstate[i];
}

bool TSolver::BroydenUpdate() {
  const int32_t N = Nstates;
  for (int32_t i = 1; i <= N; ++i)
    FdE[i] = Error[i] - SavedError[i];
  if (!BroydenRankOneUpdate(Jacinv, N, FdE, Options.PVRco * pvr, LimDstate)) {
    FClient.BroydenFailed();
    Jacinvpresent = false;
    CalculatingJac = false;
    Fail(sfBroyden);
    ResetIterationState(true);
    return false;
  }
  ++ibroyden;
  ++ibroydenwithnewJac;
  pvr = 1;
  pvr_oscil = 1;
  Steptype = stBroyden;
  istepwithnewJacinv = 0;
  FClient.IterationMatrixReady("Broyden updated new inverse Jacobian:");
  return true;
}

void TSolver::RefineMatrix() {
  const int32_t N = Nstates;
  for (int32_t i = 1; i <= N; ++i)
    FdE[i] = Error[i] - SavedError[i];
  // The step taken is LimDstate itself: no further scaling. An update that
  // cannot be made (a step that changed no error) leaves the matrix as it is.
  if (BroydenRankOneUpdate(Jacinv, N, FdE, 1.0, LimDstate)) RefinedMatrix = true;
}

namespace {
double LargestError(const Dvector& E, int32_t N) {
  double m = 0;
  for (int32_t i = 1; i <= N; ++i)
    m = std::max(m, std::fabs(E[i]));
  return m;
}
} // namespace

bool TSolver::Polish(int32_t MaxSteps) {
  const int32_t N = Nstates;
  if (N == 0 || N != Nerrors) return true;
  // The best point so far, from which the next step starts.
  CopyVector(SavedState, State, N);
  CopyVector(SavedError, Error, N);
  double best = LargestError(Error, N);
  if (!(best > 0)) return true;
  const double h = PolishDev;
  bool finite = true;
  for (int32_t j = 1; j <= N && finite; ++j) {
    State[j] = SavedState[j] - h;
    finite = FClient.Evaluate();
    for (int32_t i = 1; i <= N && finite; ++i) {
      JacLU[i][j] = (SavedError[i] - Error[i]) / h;
      finite = std::isfinite(JacLU[i][j]);
    }
    State[j] = SavedState[j];
  }
  // A row without a slope (an error no state moves) has no Newton step.
  for (int32_t i = 1; i <= N && finite; ++i) {
    double m = 0;
    for (int32_t j = 1; j <= N; ++j)
      m = std::max(m, std::fabs(JacLU[i][j]));
    finite = m > 0;
  }
  Ivector ind;
  double d = 1;
  bool lastAtBest = false; // the last pass was at the best point
  if (finite && LUDCMP(JacLU, N, ind, d)) {
    for (int32_t k = 0; k < MaxSteps; ++k) {
      for (int32_t i = 1; i <= N; ++i)
        Dstate[i] = -SavedError[i];
      LUBKSB(JacLU, N, ind, Dstate);
      for (int32_t i = 1; i <= N; ++i)
        State[i] = SavedState[i] + Dstate[i];
      lastAtBest = false;
      if (!FClient.Evaluate()) break;
      const double e = LargestError(Error, N);
      if (!(e <= 0.5 * best)) break;
      best = e;
      lastAtBest = true;
      CopyVector(SavedState, State, N);
      CopyVector(SavedError, Error, N);
      if (best == 0) break;
    }
  }
  return lastAtBest || BackToSavedState();
}

bool TSolver::BackToSavedState() {
  CopyVector(State, SavedState, Nstates);
  if (FClient.Evaluate()) return true;
  // The point's own pass failed where it had succeeded: it fails as a step
  // whose pass failed does, back at the last converged point.
  Jacinvpresent = false;
  ResetIterationState(true);
  FClient.StepPassFailed();
  return false;
}

bool TSolver::SettleStates(double Limit, int32_t MaxSteps) {
  const int32_t N = Nstates;
  if (!Jacinvpresent || N == 0 || N != Nerrors) return true;
  for (int32_t k = 0; k < MaxSteps; ++k) {
    NewtonCorrection(Error);
    if (!(LargestError(Dstate, N) > Limit)) return true;
    const double before = LargestError(Error, N);
    CopyVector(SavedState, State, N);
    CopyVector(SavedError, Error, N);
    for (int32_t i = 1; i <= N; ++i) {
      LimDstate[i] = Dstate[i];
      State[i] = SavedState[i] + Dstate[i];
    }
    // A step that leaves the errors outside the accuracy and larger than
    // they were is not taken: the matrix does not hold this close to the root.
    if (!FClient.Evaluate() || !(LargestError(Error, N) <= std::max(before, Options.Acrcy)))
      return BackToSavedState();
    if (Options.RefineOnSteps && JacinvExplicit) RefineMatrix();
  }
  return true;
}

void TSolver::NoteLargestError() {
  // One compare per error: the first error always beats -1, a larger one
  // replaces it (a tie keeps the first), and a NaN, which compares false,
  // is taken and ends the search.
  int32_t index = 0;
  double largest = -1;
  const int32_t n = std::min(Nerrors, MaxStates);
  for (int32_t i = 1; i <= n; ++i) {
    const double a = std::fabs(Error[i]);
    if (!(a <= largest)) {
      index = i;
      largest = a;
      if (std::isnan(a)) break;
    }
  }
  LastLargestError = {index, index > 0 ? Error[index] : 0.0};
}

bool TSolver::StatesConverged() {
  const double acrcy = Options.Acrcy;
  bool conv = true;
  for (int32_t i = 1; i <= Nstates; ++i)
    if (!(std::fabs(Error[i]) <= acrcy)) {
      conv = false;
      break;
    }
  FClient.ConvergenceTested(conv);
  return conv;
}

TSolverRetry TSolver::ConfirmRetry(const std::string& Msg) {
  const TSolverRetry r = FClient.AskRetry(Msg);
  if (r == srYes) {
    Jacinvpresent = false;
    ResetIterationState(true);
  }
  return r;
}

// ---- resets
// --------------------------------------------------------------------------------------

void TSolver::AcceptPoint() {
  CopyVector(SavedState, State, Nstates);
  CopyVector(ConvState, State, Nstates);
  CopyVector(SavedError, Error, Nerrors);
  CopyVector(ConvError, Error, Nerrors);
}

void TSolver::KeepPointStart(TPointStart& S) const {
  const int32_t N = std::min(Nstates, MaxStates), NE = std::min(Nerrors, MaxStates);
  const size_t n = static_cast<size_t>(std::max(N, 0)), ne = static_cast<size_t>(std::max(NE, 0));
  S.Nstates = Nstates;
  S.Nerrors = Nerrors;
  // (At least one value: a model without states still gets a block.)
  const size_t need = std::max<size_t>(n + ne + 3 * n * n + n, 1);
  if (S.Values.size() < need) S.Values.resize(need);
  double* v = S.Values.data();
  std::memcpy(v, &ConvState[1], n * sizeof(double));
  std::memcpy(v + n, &ConvError[1], ne * sizeof(double));
  S.JacinvExplicit = JacinvExplicit;
  S.Jacinvpresent = Jacinvpresent;
  S.RefinedMatrix = RefinedMatrix;
  if (!Jacinvpresent) return;
  double* jac = v + n + ne;
  double* jacinv = jac + n * n;
  double* jaclu = jacinv + n * n;
  double* vind = jaclu + n * n;
  for (int32_t i = 1; i <= N; ++i) {
    const size_t row = static_cast<size_t>(i - 1) * n;
    std::memcpy(jac + row, &Jac[i][1], n * sizeof(double));
    std::memcpy(jacinv + row, &Jacinv[i][1], n * sizeof(double));
    std::memcpy(jaclu + row, &JacLU[i][1], n * sizeof(double));
    vind[i - 1] = Vind[i];
  }
}

void TSolver::PutPointStart(const TPointStart& S) {
  if (S.Nstates != Nstates || S.Nerrors != Nerrors) {
    Jacinvpresent = false;
    ResetIterationState(true);
    return;
  }
  const int32_t N = std::min(Nstates, MaxStates), NE = std::min(Nerrors, MaxStates);
  const size_t n = static_cast<size_t>(std::max(N, 0)), ne = static_cast<size_t>(std::max(NE, 0));
  const double* v = S.Values.data();
  std::memcpy(&ConvState[1], v, n * sizeof(double));
  std::memcpy(&ConvError[1], v + n, ne * sizeof(double));
  JacinvExplicit = S.JacinvExplicit;
  Jacinvpresent = S.Jacinvpresent;
  RefinedMatrix = S.RefinedMatrix;
  if (Jacinvpresent) {
    const double* jac = v + n + ne;
    const double* jacinv = jac + n * n;
    const double* jaclu = jacinv + n * n;
    const double* vind = jaclu + n * n;
    for (int32_t i = 1; i <= N; ++i) {
      const size_t row = static_cast<size_t>(i - 1) * n;
      std::memcpy(&Jac[i][1], jac + row, n * sizeof(double));
      std::memcpy(&Jacinv[i][1], jacinv + row, n * sizeof(double));
      std::memcpy(&JacLU[i][1], jaclu + row, n * sizeof(double));
      Vind[i] = static_cast<int32_t>(vind[i - 1]);
    }
  }
  CalculatingJac = false;
  ResetIterationState(true);
}

void TSolver::RestoreSavedState() {
  State = SavedState;
  Error = SavedError;
  TotalSquaredError = PrevTotalSquaredError;
  Steptype = stFirstStep;
}

void TSolver::ResetIterationState(bool ResetCounters) {
  SavedState = ConvState;
  SavedError = ConvError;
  RestoreSavedState();
  FClient.IterationReset();
  pvr = 1;
  pvr_oscil = 1;
  Previmax = 0;
  PrevEmax = 0;
  ijacobian_pvr = 0;
  if (ResetCounters) {
    ijacobian = 0;
    ibroyden = 0;
    istep = 0;
    istepwithnewJacinv = 0;
    ibroydenwithnewJac = 0;
  }
}

void TSolver::ResetDesignState() {
  Jacinvpresent = false;
  CalculatingJac = false;
  State.Fill(1.0);
  SavedState.Fill(1.0);
  ConvState.Fill(1.0);
  Error.Fill(0.0);
  SavedError.Fill(0.0);
  ConvError.Fill(0.0);
  TotalSquaredError = 0;
  PrevTotalSquaredError = 0;
}
