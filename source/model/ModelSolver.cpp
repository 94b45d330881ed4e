// The solver: finds, for one operating point, the state vector for which
// every error equation of the model is within the accuracy.
//
// Components register their unknowns (states, scaled to 1.0 at the design
// point) and equations (errors, relative deviations) with the model; one
// evaluation pass reads State and writes Error. The square system E(S) = 0 is
// solved by a damped Newton iteration:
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
// every Jacobian column is one pass; the vectors and matrices are fixed arrays
// of the model, reused from point to point.
//
// Oscillation control (the "Automatic" option), pvr_oscil: after every step
// the signed largest error E (index k) is compared with that of the previous
// step P, when the largest error stayed on the same equation (or with
// "Multiple states" on any equation) and P > 1e-14 (a negative P counts as
// none). With M = max(|P|, |E|) and D = |E - P|:
//   - same sign (M > D): pvr_oscil := 1 when |E| <= 1e-14 or |P| <= |E|,
//     else pvr_oscil := |P / E| * pvr_oscil. The factor grows while the
//     largest error shrinks, so it can take a step beyond StateCorrLimit.
//   - sign change: pvr_oscil := 1 when D <= 1e-14, else |P / D| * pvr_oscil
//     (below 1: the step is damped).
// Otherwise pvr_oscil := 1. Without the option pvr_oscil stays 1. A new
// Jacobian or Broyden update resets it to 1.
//
// Transients: when a point needs many Jacobians the time step is halved every
// Halvedtjacobians Jacobians (g = 2^(ijacobian div Halvedtjacobians)), the
// model stepping back to the last converged time when the Jacobian in use is
// older than that.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"

namespace {

constexpr int32_t InconsistentModelHelpCtx = 81402;
constexpr int32_t JacobianLimitHelpCtx = 81403;
constexpr int32_t BroydenHelpCtx = 81404;
constexpr int32_t StateRestoredHelpCtx = 81405;
// A point whose components keep asking for a recalculation fails after this
// many recalculations, so that limiters taking over from each other cannot
// hold a host call for ever.
constexpr int32_t MaxReCalcsPerPoint = 10;
// The fixed Jacobian count from which the perturbation is halved.
constexpr int32_t HalvedPerturbationFromJacobian = 4;
const char* const ReportNumberFormat = "+0.000E+00;-0.000E+00";

// Counts in the options are rounded to the nearest integer (half to even).
int32_t rnd(double x) {
  if (!(x > -2e9)) return std::isnan(x) ? 0 : -2000000000;
  if (x > 2e9) return 2000000000;
  return static_cast<int32_t>(std::nearbyint(x));
}

double Opt(TNumFld* Fld) {
  return static_cast<double>(Fld->Value());
}

// "01", "02", ...
std::string TwoDigits(int32_t i) {
  return Format("%.2d", {i});
}

void CopyVector(Dvector& To, const Dvector& From, int32_t N) {
  for (int32_t i = 1; i <= N; ++i)
    To[i] = From[i];
}

bool IsSeriesMode(TCalcMode Mode) {
  return Mode == cmDesSeries || Mode == cmStStSeries || Mode == cmTransient ||
         Mode == cmTransInitStSt;
}

// The iteration status text, built in one buffer that keeps its capacity.
const std::string& IterationStatusText(const char* Intro, int32_t Steps, int32_t Broyden,
                                       int32_t Jacobians) {
  static std::string text;
  text.assign(Intro);
  char buf[16];
  auto add = [&](int32_t v, const char* after) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    text.append(buf, r.ptr);
    text.append(after);
  };
  add(Steps, " steps;  ");
  add(Broyden, " Broyden;  ");
  add(Jacobians, " Jac.Inv.");
  return text;
}

} // namespace

// ---- states and errors -------------------------------------------------------------

void TModelform::AddState(int32_t& CompStateNr, const std::string& ACompID,
                          const std::string& ADescription) {
  ++Nstates;
  CompStateNr = Nstates;
  if (Nstates <= MaxStates) {
    StateCompID[Nstates] = ACompID;
    StateDescription[Nstates] = ADescription;
  }
}

void TModelform::AddError(int32_t& CompErrorNr, const std::string& ACompID,
                          const std::string& ADescription) {
  ++Nerrors;
  CompErrorNr = Nerrors;
  if (Nerrors <= MaxStates) {
    ErrorCompID[Nerrors] = ACompID;
    ErrorDescription[Nerrors] = ADescription;
  }
}

void TModelform::ClearStatesAndErrors() {
  Nstates = 0;
  Nerrors = 0;
  StateCompID.Fill("");
  StateDescription.Fill("");
  ErrorCompID.Fill("");
  ErrorDescription.Fill("");
  DP_States_and_Errors_Defined = false;
  OD_States_and_Errors_Defined = false;
  Jacinvpresent = false;
}

bool TModelform::DefineModelStatesAndErrors(TCalcMode Mode, bool OD) {
  for (const auto& s : Dynamics.Shafts) {
    s->istate = 0;
    s->Speed_is_Set = false;
    s->FreePwr = false;
    s->TurbineDrive = false;
    s->Ndot_ABCD = 0;
  }
  ClearStatesAndErrors();
  for (TZOLcomp* c : CalcList) {
    bool ok =
        OD ? c->Compform->DefineStatesAndErrors(Mode) : c->Compform->DefineStatesAndErrorsDP(Mode);
    if (!ok) {
      SetSimError(seStateErrordef);
      return false;
    }
  }
  if (Nstates != Nerrors) {
    MessageDlg("Nstates(=" + IntToStr(Nstates) + ") <> " + "Nerrors(=" + IntToStr(Nerrors) + ")" +
                   "\r\n" + "Model configuration inconsistent !",
               mtError, TMsgDlgButtons{mbOK, mbHelp}, InconsistentModelHelpCtx);
    return false;
  }
  if (Nstates > MaxStates) {
    SetSimError(seStateErrordef);
    MessageDlg(Format("Number of states (=%d) exceeds maximum (=%d)", {Nstates, MaxStates}),
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (ConvergenceForm && ConvergenceForm->Visible()) ConvergenceForm->ResetGrid();
  if (OD)
    OD_States_and_Errors_Defined = true;
  else
    DP_States_and_Errors_Defined = true;
  return true;
}

// ---- progress box and convergence monitor --------------------------------------------

TZOLsimProgrbox* TModelform::ModelProgressBox() {
  if (!ProgressBox) {
    ConvergenceForm = NewComponent<TConvergenceForm>(this);
    ConvergenceForm->OnGetData = [this] {
      TConvergenceData d;
      d.Nstates = Nstates;
      d.Nerrors = Nerrors;
      d.State = &State;
      d.Error = &Error;
      d.StateCompID = &StateCompID;
      d.StateDescription = &StateDescription;
      d.ErrorCompID = &ErrorCompID;
      d.ErrorDescription = &ErrorDescription;
      d.Acrcy = Opt(IterOptions->Acrcy);
      d.pvr = pvr;
      d.pvr_oscil = pvr_oscil;
      d.TransTime = TransTime;
      d.dt = dt;
      d.HighDetail = DetailLevel == dlHigh;
      if (StatusBar && StatusBar->PanelCount() > 1) d.StatusText = StatusBar->Panels(1)->Text;
      return d;
    };
    ConvergenceForm->OnShowStatesAndErrors = [this] { StatesErrorInfoOutput(CalcMode, true); };
    ProgressBox = NewComponent<TZOLsimProgrbox>(this);
    ProgressBox->SetConvergenceMonitor(ConvergenceForm, nullptr);
  }
  return ProgressBox;
}

// ---- one operating point ------------------------------------------------------------

bool TModelform::CalcNewState(TCalcMode Mode, bool ShowProgress) {
  const TCalcMode savedMode = CalcMode;
  const TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crAppStart);
  TZOLsimProgrbox* box = ModelProgressBox();
  // A point of its own is a new use of the box: a Cancel of an earlier run is
  // forgotten. The points of a series share the run's box, started by the run.
  if (!IsSeriesMode(savedMode)) box->Init();
  ResetIterationState(true);
  const std::string comment = OPointComment;
  bool ok = false;
  int32_t recalcs = 0;

  // One level: iterate until the states converge (entered only when the pass
  // at that level did not converge). h is the transient step halving reached.
  auto iterate = [&](int32_t& h) -> bool {
    if (Mode == cmDesign) DPiterState = dpIterating;
    if (ShowProgress)
      box->Show();
    else
      box->Init();
    bool converged = false;
    do {
      if (!Jacinvpresent) {
        if (!CalcNewJacobian(Mode)) return false;
        // New iteration options were accepted after a failed factorisation:
        // no step goes through that factorisation, a new Jacobian comes first.
        if (!Jacinvpresent) continue;
      }
      if (!IterationStep(Mode, converged)) return false;
      if (!converged) {
        const int32_t B = ibroydenwithnewJac;
        const int32_t N = Nstates;
        const bool newJacobian = !JacinvExplicit || B >= rnd(Opt(IterOptions->NBroydenmax)) ||
                                 (B > 0 && istepwithnewJacinv <= 2) || B >= 2 * N + 2;
        if (!newJacobian) {
          if (!BroydenUpdate()) return false;
        } else {
          const int32_t njacmax = rnd(Opt(IterOptions->Njacmax));
          if (ijacobian > njacmax) {
            SetSimError(seIter);
            ModelMessageDlg("Max. nr. of " + IntToStr(njacmax) + "\r\n" +
                                "Jacobian calculations encountered",
                            mtError, TMsgDlgButtons{mbOK, mbHelp}, JacobianLimitHelpCtx);
            return false;
          }
          if (Mode == cmTransient) {
            const int32_t every = std::max(1, rnd(Opt(IterOptions->Halvedtjacobians)));
            // 2^30 already takes any step to nothing; the exponent is bounded.
            const int32_t g = 1 << std::min(30, ijacobian / every);
            if (g > h) {
              const double newStep = Opt(TransOptions->dtdef) / g;
              ResetIterationState(false);
              h = g;
              if (TransTime - dt > dt / 1000 + ConvergedJacobianTime) {
                StepBackTime(true, newStep);
                Jacinvpresent = false;
              } else {
                ResetTimeStep(newStep);
              }
            } else {
              Jacinvpresent = false;
            }
          } else {
            Jacinvpresent = false;
          }
          CopyVector(State, SavedState, Nstates);
          CopyVector(Error, SavedError, Nerrors);
          if (ijacobian == rnd(Opt(IterOptions->Njacmax) / 2)) ResetIterationState(false);
        }
      }
      if (box->Visible() &&
          box->SetProgress_or_Exit_JacInv((1 - ijacobian / Opt(IterOptions->Njacmax)) * 100)) {
        SetSimError(seAbort);
        return false;
      }
    } while (!converged);
    return true;
  };

  auto solve = [&]() -> bool {
    // Without a valid definition (it failed, or was cleared) the components'
    // state numbers mean nothing, and the counts may exceed the vectors.
    if ((!OD_States_and_Errors_Defined && !DP_States_and_Errors_Defined) || Nstates != Nerrors ||
        Nstates > MaxStates) {
      SetSimError(seStateErrordef);
      return false;
    }
    for (;;) {
      if (OPointComment.find(comment) == std::string::npos)
        OPointComment = Trim(comment + " " + OPointComment);
      ReCalcNewState = false;
      if (!CalcNewStateBegin(Mode)) return false;
      int32_t h = 1;
      const bool cancelJac = box->SetProgress_or_Exit_JacInv(100);
      const bool cancelSteps = box->SetProgress_or_Exit_Steps(100);
      if (cancelJac || cancelSteps) {
        SetSimError(seAbort);
        return false;
      }
      for (TDetailLevel level : {dlLow, dlHigh}) {
        DetailLevel = level;
        if (!Calc(Mode)) {
          if (ContinueOnError())
            LogErrorMessage(LastErrorMessage, LastErrorHelpCtx, LogErrorsInTextReport());
          return false;
        }
        if (!StatesConverged() && !iterate(h)) return false;
      }
      if (Mode != cmTransient) SetSteadyStateDynamics();
      // A converged point whose additional outputs fail (a nozzle flow that
      // failed on the way, say) is no result: the point fails with the error
      // the pass set. An error left over from an earlier pass is kept when
      // this one succeeds.
      const TSimulationError errorBefore = SimError();
      SetSimError(seNone);
      if (!CalcAdditionalOutputPass(Mode, true) || SimError() != seNone) {
        if (SimError() == seNone) SetSimError(seOutput);
        return false;
      }
      SetSimError(errorBefore);
      if (!ReCalcNewState) {
        CopyVector(SavedState, State, Nstates);
        CopyVector(ConvState, State, Nstates);
        CopyVector(SavedError, Error, Nerrors);
        CopyVector(ConvError, Error, Nerrors);
        ConvergedJacobianTime = JacobianTime;
        return true;
      }
      if (++recalcs > MaxReCalcsPerPoint) {
        SetSimError(seIter);
        ModelMessageDlg(Format("The point was asked to be calculated again more than %d times;"
                               "\r\npoint calculation stopped.",
                               {MaxReCalcsPerPoint}),
                        mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
      }
      // The point as it stands is kept when the run asked for that, before
      // it is solved again: a steady state as a point of its own, a series
      // point only at an output time, and without moving the output time on
      // (the re-solved point is the series' point of that time).
      if (HiddenRunTableOutput && OutpOptions->StStOutput && OutpOptions->StStOutput->Checked()) {
        if (Mode == cmSteadyState && RunOutput.SaveOperatingPointResults) {
          RunOutput.SaveOperatingPointResults(false, OPointComment, cmSteadyState);
        } else if (Mode == cmStStSeries && RunOutput.WriteCaseTablePoint &&
                   CaseTables.IsOutputTime()) {
          const double prevOutputTime = PrevOutPutTime;
          RunOutput.WriteCaseTablePoint(OPointComment, cmStStSeries, false);
          PrevOutPutTime = prevOutputTime;
        }
      }
      HiddenRunTableOutput = false;
    }
  };

  ok = solve();
  CalcNewStateEnd(Mode);
  if (!ok) CalcMode = savedMode;
  Screen->SetCursor(savedCursor);
  const bool wasEnabled = Enabled();
  SetEnabled(true);
  if (!IsSeriesMode(savedMode)) box->Hide();
  SetEnabled(wasEnabled);
  return ok;
}

// ---- Jacobian ---------------------------------------------------------------------------

bool TModelform::CalcNewJacobian(TCalcMode Mode) {
  const int32_t N = Nstates;
  CopyVector(SavedState, State, N);
  CopyVector(SavedError, Error, Nerrors);
  Jacinvpresent = false;
  CalculatingJac = true;
  const double f = ijacobian_pvr < HalvedPerturbationFromJacobian ? 1.0 : 0.5;
  const double h = Opt(IterOptions->JACdev) * f;
  bool finite = true;
  for (int32_t j = 1; j <= N; ++j) {
    State[j] = State[j] - h;
    if (!Calc(Mode)) {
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
  const bool jacobianDebug = OutpOptions->JacobianDebug->Checked();
  if (jacobianDebug) ReportJacobian();

  // A Jacobian with a value that is no number (from a residual that is none)
  // never enters the factorisation: it fails as a singular one does.
  JacinvExplicit = rnd(Opt(IterOptions->NBroydenmax)) > 0;
  Dmatrix& lu = JacinvExplicit ? JacLU : Jacinv;
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j)
      lu[i][j] = Jac[i][j];
  double d = 1;
  if (!finite || !LUDCMP(lu, N, Vind, d)) {
    const TModalResult r = ConfirmIterOptionsRetry(
        "Could not calculate inverse Jacobian\r\nTry again with modified iteration options?");
    SetSimError(r == mrAbort ? seAbort : seJacInv);
    CalculatingJac = false;
    return r == mrYes;
  }
  if (JacinvExplicit) {
    // Broyden updates work on an explicit inverse H, kept transposed
    // (Jacinv = H^T), formed column by column from the LU factors.
    Dvector col;
    for (int32_t k = 1; k <= N; ++k) {
      for (int32_t i = 1; i <= N; ++i)
        col[i] = i == k ? 1.0 : 0.0;
      LUBKSB(lu, N, Vind, col);
      for (int32_t i = 1; i <= N; ++i)
        Jacinv[k][i] = col[i];
    }
  }
  if (jacobianDebug) {
    ReportJacobianinverse("Inverse Jacobian:");
    if (OutpOptions->StatesDebug->Checked()) States_and_Errors_report_header();
  }
  Jacinvpresent = true;
  CalculatingJac = false;
  if (Mode >= cmTransient) JacobianTime = TransTime;
  ++ijacobian;
  ++ijacobian_pvr;
  pvr = 1;
  pvr_oscil = 1;
  Steptype = stJacobian;
  istepwithnewJacinv = 0;
  ibroydenwithnewJac = 0;
  return true;
}

// ---- Newton steps ---------------------------------------------------------------------

bool TModelform::IterationStep(TCalcMode Mode, bool& Converged) {
  const int32_t N = Nstates;
  Converged = false;
  bool abort = false;
  for (;;) {
    CopyVector(SavedState, State, N);
    CopyVector(SavedError, Error, Nerrors);
    ++istep;
    ++istepwithnewJacinv;
    if (StatusBar && StatusBar->PanelCount() > 1)
      StatusBar->Panels(1)->Text = IterationStatusText("Iteration: ", istep, ibroyden, ijacobian);

    if (JacinvExplicit) {
      // dS = H (-E) with H = Jacinv^T.
      for (int32_t i = 1; i <= N; ++i) {
        double s = 0;
        for (int32_t j = 1; j <= N; ++j)
          s = s + Jacinv[j][i] * -SavedError[j];
        Dstate[i] = s;
      }
    } else {
      for (int32_t i = 1; i <= N; ++i)
        Dstate[i] = -SavedError[i];
      LUBKSB(Jacinv, N, Vind, Dstate);
    }
    LimitStateCorrection();
    for (int32_t i = 1; i <= N; ++i)
      State[i] = SavedState[i] + LimDstate[i];

    if (!Calc(Mode)) {
      Jacinvpresent = false;
      ResetIterationState(true);
      if (ContinueOnError())
        LogErrorMessage(LastErrorMessage, LastErrorHelpCtx, LogErrorsInTextReport());
      else
        MessageDlg("State restored to last converged operating point.\r\nNote that Control input "
                   "and Flight Conditions may\r\nhave to be reset/modified in order to "
                   "prevent\r\nre-occurence of error !",
                   mtInformation, TMsgDlgButtons{mbOK, mbHelp}, StateRestoredHelpCtx);
      return false;
    }
    Converged = StatesConverged();
    // A Cancel ends the point at once, also after a good step.
    if (Converged || !EvaluateStep(abort) || abort) break;
  }
  if (abort) {
    // A person cancelled (the progress box, or Abort to the step-limit
    // question); in batch mode the step limit alone ends the point.
    const bool byUser = (ProgressBox && ProgressBox->ExitLoop) || !ContinueOnError();
    if (ProgressBox && ProgressBox->ExitLoop) SetSimError(seAbort);
    OPointComment = (byUser ? "Aborted by user! " : "Step limit reached! ") + OPointComment;
    return false;
  }
  Steptype = stStep;
  return true;
}

bool TModelform::EvaluateStep(bool& Abort) {
  const int32_t N = Nstates;
  PrevTotalSquaredError = TotalSquaredError;
  double sum = 0;
  for (int32_t i = 1; i <= N; ++i)
    sum = sum + Error[i] * Error[i];
  TotalSquaredError = sum;

  if (IterOptions->OscilCtrl->Checked()) {
    double E = 0;
    int32_t k = 0;
    for (int32_t i = 1; i <= Nerrors; ++i)
      if (std::fabs(Error[i]) > std::fabs(E)) {
        E = Error[i];
        k = i;
      }
    if ((IterOptions->OscilCtrlMS->Checked() || k == Previmax) && PrevEmax > 1e-14) {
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
    good = TotalSquaredError < Opt(IterOptions->Fconvtest) * PrevTotalSquaredError;
  Steptype = stStep;

  const int32_t limit = rnd(Opt(IterOptions->Fnstepmax)) * N;
  if (ModelProgressBox()->SetProgress_or_Exit_Steps(
          limit > 0 ? (1 - static_cast<double>(istep) / limit) * 100 : 0))
    Abort = true;
  if (good) return true;
  if (istep <= limit) return false;

  SetSimError(seIter);
  if (ContinueOnError()) {
    Abort = true;
  } else {
    const TModalResult r =
        ConfirmIterOptionsRetry("Number of steps exceeded limit of " + IntToStr(limit) + "\r\n" +
                                "Last total squared error: " + FloatToStr(TotalSquaredError) +
                                "\r\n" + "Try again with modified iteration options?");
    if (r == mrAbort) Abort = true;
  }
  return false;
}

void TModelform::LimitStateCorrection() {
  const int32_t N = Nstates;
  const double decreaseAfter = Opt(IterOptions->ijac_pvrdecrease);
  pvr = 1;
  if (ijacobian_pvr > rnd(decreaseAfter)) pvr = 1 / (ijacobian_pvr - (decreaseAfter - 1));
  const double limit = Opt(IterOptions->StateCorrLimit);
  for (int32_t i = 1; i <= N; ++i)
    if (std::fabs(Dstate[i]) > 1e-14 && std::fabs(limit / Dstate[i]) < pvr)
      pvr = std::fabs(limit / Dstate[i]);
  const double factor = Opt(IterOptions->PVRco) * pvr * pvr_oscil;
  for (int32_t i = 1; i <= N; ++i)
    LimDstate[i] = factor * Dstate[i];
}

bool TModelform::BroydenUpdate() {
  const int32_t N = Nstates;
  Dvector dE;
  for (int32_t i = 1; i <= N; ++i)
    dE[i] = Error[i] - SavedError[i];
  if (!BroydenRankOneUpdate(Jacinv, N, dE, Opt(IterOptions->PVRco) * pvr, LimDstate)) {
    MessageDlg("Error in Broyden update: Division by zero", mtError, TMsgDlgButtons{mbOK, mbHelp},
               BroydenHelpCtx);
    Jacinvpresent = false;
    CalculatingJac = false;
    SetSimError(seBroyden);
    ResetIterationState(true);
    return false;
  }
  ++ibroyden;
  ++ibroydenwithnewJac;
  pvr = 1;
  pvr_oscil = 1;
  Steptype = stBroyden;
  istepwithnewJacinv = 0;
  if (OutpOptions->JacobianDebug->Checked()) {
    ReportJacobianinverse("Broyden updated new inverse Jacobian:");
    if (OutpOptions->StatesDebug->Checked()) States_and_Errors_report_header();
  }
  return true;
}

bool TModelform::StatesConverged() {
  const double acrcy = Opt(IterOptions->Acrcy);
  bool conv = true;
  for (int32_t i = 1; i <= Nstates; ++i)
    if (!(std::fabs(Error[i]) <= acrcy)) {
      conv = false;
      break;
    }
  if (ConvergenceForm && ConvergenceForm->Visible()) ConvergenceForm->ShowConvergence();
  if (OutpOptions->StatesDebug->Checked()) ReportStates_and_Errors(conv);
  return conv;
}

TModalResult TModelform::ConfirmIterOptionsRetry(const std::string& Msg) {
  // Headless answer No: Yes resets the counters that bound the iteration, so a
  // failure that repeats would be retried for ever.
  TModalResult r = MessageDlg(Msg, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbAbort}, 0, mbNo);
  if (r != mrYes) return r;
  // The options form's headless answer is Cancel likewise (its OK would retry).
  const bool okDefault = IterOptions->OKbtn->Default;
  IterOptions->OKbtn->Default = false;
  const TModalResult formResult = IterOptions->ShowModal();
  IterOptions->OKbtn->Default = okDefault;
  if (formResult != mrOk) return mrNo;
  Jacinvpresent = false;
  ResetIterationState(true);
  return mrYes;
}

// ---- resets --------------------------------------------------------------------------

void TModelform::RestoreSavedState() {
  State = SavedState;
  Error = SavedError;
  TotalSquaredError = PrevTotalSquaredError;
  Steptype = stFirstStep;
}

void TModelform::ResetIterationState(bool ResetCounters) {
  SavedState = ConvState;
  SavedError = ConvError;
  RestoreSavedState();
  if (CalcMode != cmTransient) SetSteadyStateDynamics();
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

void TModelform::SetSteadyStateDynamics() {
  for (const auto& s : Dynamics.Shafts)
    s->SetSteadyState();
  for (const auto& t : Dynamics.TransFunctions)
    t->SetSteadyState();
}

void TModelform::ResetDesignState() {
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
  AtDesignPoint = true;
}

// ---- transient time steps ---------------------------------------------------------------

namespace {
void ReportTimeChange(TModelform& M, double From, double To) {
  if (M.OutpOptions->StatesDebug->Checked() || M.OutpOptions->JacobianDebug->Checked())
    M.ReportLines.Add(Format("Time decreased from %s to %s",
                             {FormatFloat("#0.000###", From), FormatFloat("#0.000###", To)}));
}

// The time bar of the progress box; True when the user cancelled.
bool UpdateTimeProgress(TModelform& M) {
  const double span = M.TransEnd - M.TransStartTime;
  const double share =
      std::fabs(span) > 1e-14 ? std::fabs((M.TransTime - M.TransStartTime) / span * 100) : 0;
  return M.ModelProgressBox()->SetProgress_or_Exit(share);
}
} // namespace

bool TModelform::ResetTimeStep(double dt_new) {
  const double from = TransTime;
  t_newtimestepstart = TransTime - dt;
  TransTime = t_newtimestepstart + dt_new;
  ReportTimeChange(*this, from, TransTime);
  dt = dt_new;
  const bool cancelled = UpdateTimeProgress(*this);
  for (const auto& s : Dynamics.Shafts)
    s->ResetTime(dt_new);
  return !cancelled;
}

bool TModelform::StepBackTime(bool NewTimeStep, double dt_new) {
  const double from = TransTime;
  TransTime = std::max(TransTime - dt, TransStartTime);
  ReportTimeChange(*this, from, TransTime);
  if (NewTimeStep) {
    dt = dt_new;
    t_newtimestepstart = TransTime;
  }
  for (const auto& s : Dynamics.Shafts)
    s->StepBackTime();
  for (const auto& t : Dynamics.TransFunctions)
    t->StepBackTime();
  return !UpdateTimeProgress(*this);
}

// ---- iteration debug output ----------------------------------------------------------------

void TModelform::InitIterDebugOutput(TCalcMode Cmode, bool AllowClear) {
  if (AllowClear && ReportAutoClear()) ReportLines.Clear();
  StatesErrorInfoOutput(Cmode, false);
  if (ReportLines.Count() < 2) AddModelReportHeader("ITERATION DEBUG OUTPUT", false);
  if (OutpOptions->StatesDebug->Checked()) States_and_Errors_report_header();
  if (GlobalComment.empty()) GlobalComment = CalcModeString();
  AddSecurityMarkingToReport(true);
  ReportPaneShown = true;
}

void TModelform::StatesErrorInfoOutput(TCalcMode, bool ClearFirst) {
  try {
    if (ClearFirst) ReportLines.Clear();
    ReportLines.Add(ReportLines.Count() == 0 ? "STATES AND ERRORS INFORMATION"
                                             : "States and Errors Information");
    ReportLines.Add("Index indicates index in global Model State/Error arrays");
    ReportLines.Add("Indexes \"0\" or \"-1\" indicate unused state or error");
    std::vector<TZOLcompform*> done;
    for (TZOLcomp* c : CalcList) {
      TZOLcompform* f = c->Compform;
      if (!f || std::find(done.begin(), done.end(), f) != done.end()) continue;
      done.push_back(f);
      if (NstatesDP > 0)
        f->StateErrorDPInfoToLines(&ReportLines);
      else
        f->StateErrorInfoToLines(&ReportLines);
    }
  } catch (...) {
    MessageDlg("Error generating States and Errors Information report", mtError,
               TMsgDlgButtons{mbOK}, 0);
  }
}

namespace {
// "  State 01    State 02  ...  Error 01  ..."
std::string ColumnTitles(int32_t N) {
  std::string s;
  for (int32_t j = 1; j <= N; ++j)
    s += "  State " + TwoDigits(j) + "  ";
  for (int32_t i = 1; i <= N; ++i)
    s += "  Error " + TwoDigits(i) + "  ";
  return s;
}

std::string StatesAndErrorsLine(const TModelform& M, bool Conv, double Acrcy) {
  std::string s = Conv ? "Conv.  " : "       ";
  s += M.DetailLevel == dlHigh ? "High   " : "Low    ";
  for (int32_t j = 1; j <= M.Nstates; ++j)
    s += FormatFloat(ReportNumberFormat, M.State[j]) + "  ";
  for (int32_t i = 1; i <= M.Nstates; ++i)
    s +=
        FormatFloat(ReportNumberFormat, M.Error[i]) + (std::fabs(M.Error[i]) > Acrcy ? "x " : "  ");
  return s;
}

// One matrix report: column titles Format("%12s") after ten blanks, rows
// Format("%-12s") and entries separated by two blanks.
void ReportMatrix(TStrings& Lines, int32_t N, const char* ColTitle, const char* RowTitle,
                  const std::function<double(int32_t Row, int32_t Col)>& Entry) {
  const std::string dashes(static_cast<size_t>(N * 12 + 10), '-');
  std::string titles(10, ' ');
  for (int32_t c = 1; c <= N; ++c)
    titles += Format("%12s", {std::string(ColTitle) + IntToStr(c)});
  Lines.Add(titles);
  for (int32_t r = 1; r <= N; ++r) {
    std::string row = Format("%-12s", {std::string(RowTitle) + IntToStr(r)});
    for (int32_t c = 1; c <= N; ++c) {
      if (c > 1) row += "  ";
      row += FormatFloat(ReportNumberFormat, Entry(r, c));
    }
    Lines.Add(row);
  }
  Lines.Add(dashes);
}
} // namespace

void TModelform::States_and_Errors_report_header() {
  if (OutpOptions->StatesDebug->Checked()) {
    ReportLines.Add("");
    ReportLines.Add("States/Errors during steps following new jacobian (\"x\" indicates error "
                    "exceeding required accuracy=" +
                    IterOptions->Acrcy->Text() + "):");
    ReportLines.Add(std::string(static_cast<size_t>(Nstates * 24 + 14), '-'));
    ReportLines.Add("Status Detail " + ColumnTitles(Nstates));
  }
  PreviousConv = true;
}

void TModelform::ReportStates_and_Errors(bool Conv) {
  ReportLines.Add(StatesAndErrorsLine(*this, Conv, Opt(IterOptions->Acrcy)));
  if (Conv && !PreviousConv) {
    std::string s(14, '-');
    for (int32_t j = 1; j <= Nstates; ++j)
      s += "----S" + TwoDigits(j) + "-----";
    for (int32_t i = 1; i <= Nstates; ++i)
      s += "----E" + TwoDigits(i) + "-----";
    ReportLines.Add(s);
  }
  PreviousConv = Conv;
}

void TModelform::ReportJacobian() {
  const int32_t N = Nstates;
  const std::string dashes(static_cast<size_t>(N * 12 + 10), '-');
  ReportLines.Add("");
  ReportLines.Add("New Jacobian:");
  ReportLines.Add(dashes);
  ReportLines.Add(std::string(14, ' ') + ColumnTitles(N));
  ReportLines.Add(StatesAndErrorsLine(*this, false, Opt(IterOptions->Acrcy)));
  ReportLines.Add(dashes);
  ReportMatrix(ReportLines, N, "dError/dS", "dError",
               [this](int32_t i, int32_t j) { return Jac[i][j]; });
}

void TModelform::ReportJacobianinverse(const std::string& IntroStr) {
  const int32_t N = Nstates;
  ReportLines.Add("");
  ReportLines.Add(IntroStr);
  ReportLines.Add(std::string(static_cast<size_t>(N * 12 + 10), '-'));
  // Row j, column k: dState j / dError k (the explicit inverse is kept transposed).
  ReportMatrix(ReportLines, N, "dState/dE", "dState", [this](int32_t j, int32_t k) {
    return JacinvExplicit ? Jacinv[k][j] : Jacinv[j][k];
  });
}
