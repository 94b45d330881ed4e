// The model's side of the solver: defining the states and errors over the
// calculation list, solving one operating point (its passes, the detail
// levels, recalculation requests, the progress box and the cursor), and the
// questions, messages and iteration debug output that the engine's solver
// (source/engine/Solver.h, which holds the method) asks for.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/maps/maphnd.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/CountsText.h"
#include "source/model/LoggedMessages.h"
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
const char* const ReportNumberFormat = "+0.000E+00;-0.000E+00";

double Opt(TNumFld* Fld) {
  return static_cast<double>(Fld->Value());
}

// "01", "02", ...
std::string TwoDigits(int32_t i) {
  return Format("%.2d", {i});
}

bool IsSeriesMode(TCalcMode Mode) {
  return Mode == cmDesSeries || Mode == cmStStSeries || Mode == cmTransient ||
         Mode == cmTransInitStSt;
}

// The solver's steps called on their own run in the given mode, and the
// mode of a point that calls them is kept.
class TSolveModeScope {
public:
  TSolveModeScope(TModelform& M, TCalcMode Mode) : FModel(M), FSaved(M.SolveMode) {
    M.SolveMode = Mode;
  }
  ~TSolveModeScope() { FModel.SolveMode = FSaved; }
  TSolveModeScope(const TSolveModeScope&) = delete;
  TSolveModeScope& operator=(const TSolveModeScope&) = delete;

private:
  TModelform& FModel;
  TCalcMode FSaved;
};

} // namespace

// ---- states and errors -------------------------------------------------------------

void TModelform::ClearStatesAndErrors() {
  Solver.ClearStatesAndErrors();
  DP_States_and_Errors_Defined = false;
  OD_States_and_Errors_Defined = false;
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

void TModelform::UpdateSolverOptions() {
  TSolverOptions& o = Solver.Options;
  if (IterOptions) {
    o.Acrcy = Opt(IterOptions->Acrcy);
    o.JACdev = Opt(IterOptions->JACdev);
    o.Njacmax = Opt(IterOptions->Njacmax);
    o.Fnstepmax = Opt(IterOptions->Fnstepmax);
    o.NBroydenmax = Opt(IterOptions->NBroydenmax);
    o.Fconvtest = Opt(IterOptions->Fconvtest);
    o.PVRco = Opt(IterOptions->PVRco);
    o.StateCorrLimit = Opt(IterOptions->StateCorrLimit);
    o.ijac_pvrdecrease = Opt(IterOptions->ijac_pvrdecrease);
    o.OscilCtrl = IterOptions->OscilCtrl->Checked();
    o.OscilCtrlMS = IterOptions->OscilCtrlMS->Checked();
    o.Halvedtjacobians = Opt(IterOptions->Halvedtjacobians);
  }
  if (TransOptions) o.dtdef = Opt(TransOptions->dtdef);
  o.ContinueOnError = ContinueOnError();
  o.RefineOnSteps = HostSolve();
}

bool TModelform::PassesDependOnDetailLevel() const {
  for (const TZOLcomp* c : CalcList)
    if (c->Compform && c->Compform->PassDependsOnDetailLevel()) return true;
  return false;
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
    ProgressBox->OnMakeCaption = [this] { MakeProgressCaption(); };
    ProgressBox->SetConvergenceMonitor(ConvergenceForm, nullptr);
    // Pause holds a running series or transient at its next progress update
    // until Continue (or Cancel, which ends it).
    ProgressBox->ShowPlayPauseButtons();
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
  TSolveModeScope scope(*this, Mode);
  SolveShowsProgress = ShowProgress;
  // Any other point leaves a Jacobian that no host point may take over.
  if (!HostPoint) {
    HostJacobianKey.Valid = false;
    HostConvergedFieldsValid = false;
  }
  // A matrix that a host's solve refined is not the one the other points'
  // method would hold: they start from a new one.
  const bool hostSolve = HostSolve();
  if (!hostSolve && Solver.RefinedMatrix) Jacinvpresent = false;
  ResetIterationState(true);
  const std::string comment = OPointComment;
  const int64_t errorsBefore = LoggedMessageCount();
  bool ok = false;
  int32_t recalcs = 0;

  auto solve = [&]() -> bool {
    // Without a valid definition (it failed, or was cleared) the components'
    // state numbers mean nothing, and the counts may exceed the vectors.
    if ((!OD_States_and_Errors_Defined && !DP_States_and_Errors_Defined) || !Solver.Square()) {
      SetSimError(seStateErrordef);
      return false;
    }
    for (;;) {
      if (OPointComment.find(comment) == std::string::npos)
        OPointComment = Trim(comment + " " + OPointComment);
      ReCalcNewState = false;
      if (!CalcNewStateBegin(Mode)) return false;
      // The options as they stand once the point's begin phase has run (a
      // case control may set the step there).
      UpdateSolverOptions();
      const bool cancelJac = box->SetProgress_or_Exit_JacInv(100);
      const bool cancelSteps = box->SetProgress_or_Exit_Steps(100);
      if (cancelJac || cancelSteps) {
        SetSimError(seAbort);
        return false;
      }
      // The low-detail level, then the high one.
      {
        // The passes of the solve post the names of the solve's first pass.
        struct TSolving {
          TModelform& M;
          explicit TSolving(TModelform& AM) : M(AM) { M.FSolvingPoint = true; }
          ~TSolving() {
            M.OutputParameterArray.DropStale();
            M.FSolvingPoint = M.FPassNamesKnown = false;
          }
        } solving(*this);
        FPassNamesKnown = false;
        // When no pass depends on the level, the low level's converged pass
        // is the high level's first one: a host's point is solved at the
        // high level alone. (The other points keep both levels: a component
        // that reads another's result of the pass before, as a governor
        // may, moves its converged figures in the repeated pass, and their
        // tables hold those figures.)
        const int32_t firstLevel = hostSolve && !PassesDependOnDetailLevel() ? 1 : 0;
        bool solved = Solver.SolvePoint(2, firstLevel);
        // Net thrust in flight is the difference of gross thrust and ram
        // drag: it carries their error FG/|FN| times over, and the fuel
        // consumption per thrust with it. Where it is a small difference
        // (near zero net thrust) a host's point is taken on to the states'
        // numerical limit, so that its answer does not depend on where
        // within the accuracy the iteration stopped.
        if (solved && HostPoint && FGtotal > 0 && std::fabs(FNtotal) < 0.1 * FGtotal)
          solved = Solver.Polish(3);
        // Elsewhere errors within the accuracy leave the states up to the
        // matrix's conditioning times the accuracy from the root: at low
        // power several times. A host's point, whose answer must not depend
        // on where its iteration started, is taken to within the accuracy;
        // so is a host's step, whose answer must not depend on the
        // shortcuts either.
        else if (solved && (HostPoint || HostStep))
          solved = Solver.SettleStates(Solver.Options.Acrcy, 2);
        SettlePassOutputs();
        if (!solved) {
          ReportUnsolvedPoint(Mode, true, errorsBefore);
          return false;
        }
      }
      if (Mode != cmTransient) SetSteadyStateDynamics();
      // A converged point whose additional outputs fail (a nozzle flow that
      // failed on the way, say) is no result: the point fails with the error
      // the pass set. An error left over from an earlier pass is kept when
      // this one succeeds. Nor is a state whose last pass read a map far
      // beyond its lines a result (TMapReadRecord).
      const TSimulationError errorBefore = SimError();
      SetSimError(seNone);
      if (!CalcAdditionalOutputPass(Mode, true) || SimError() != seNone || !StateWithinMaps()) {
        if (SimError() == seNone) SetSimError(seOutput);
        return false;
      }
      SetSimError(errorBefore);
      if (!ReCalcNewState) {
        Solver.AcceptPoint();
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
  TMapReadRecord::End();
  PointSolved = ok;
  CalcNewStateEnd(Mode);
  PointSolved = true;
  if (!ok) CalcMode = savedMode;
  Screen->SetCursor(savedCursor);
  const bool wasEnabled = Enabled();
  SetEnabled(true);
  if (!IsSeriesMode(savedMode)) box->Hide();
  SetEnabled(wasEnabled);
  return ok;
}

bool TModelform::StateWithinMaps() {
  // A point part of the way is no result: it only starts the next part,
  // which may well lead back onto the maps.
  if (HostPartOfTheWay) return true;
  for (TMap* map : TMapReadRecord::Maps()) {
    TMap::TReadBeyond b;
    if (!map->ReadBeyond(b) || b.Widths <= TMapReadRecord::FarBeyondWidths) continue;
    SetSimError(seCompCalc);
    const std::string comp = map->CompForm ? map->CompForm->IDstr() : std::string();
    std::string text =
        Format("Converged state of %s reads map %s beyond its range:\r\n"
               "%s %.4g is %.3g map widths %s its lines (%g to %g); a state more than %g widths "
               "beyond a map is a root of its extended ends, not of its data: point refused",
               {comp, map->MapFilename.empty() ? map->NameStr : map->MapFilename, b.Name, b.Value,
                b.Widths, b.Value < b.Lo ? "below" : "above", b.Lo, b.Hi,
                TMapReadRecord::FarBeyondWidths});
    // A host's trial is solved again when it fails: said only when the
    // point fails in the end.
    if (HostShortcutTrial)
      HostRefusedState = std::move(text);
    else
      ModelMessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

// ---- the solver's steps on their own ----------------------------------------------------

bool TModelform::CalcNewJacobian(TCalcMode Mode) {
  TSolveModeScope scope(*this, Mode);
  UpdateSolverOptions();
  return Solver.CalcNewJacobian();
}

bool TModelform::IterationStep(TCalcMode Mode, bool& Converged) {
  TSolveModeScope scope(*this, Mode);
  UpdateSolverOptions();
  return Solver.IterationStep(Converged);
}

bool TModelform::EvaluateStep(bool& Abort) {
  UpdateSolverOptions();
  return Solver.EvaluateStep(Abort);
}

void TModelform::LimitStateCorrection() {
  UpdateSolverOptions();
  Solver.LimitStateCorrection();
}

bool TModelform::BroydenUpdate() {
  UpdateSolverOptions();
  return Solver.BroydenUpdate();
}

bool TModelform::StatesConverged() {
  UpdateSolverOptions();
  return Solver.StatesConverged();
}

TModalResult TModelform::ConfirmIterOptionsRetry(const std::string& Msg) {
  switch (Solver.ConfirmRetry(Msg)) {
  case srYes:
    return mrYes;
  case srAbort:
    return mrAbort;
  default:
    return mrNo;
  }
}

// ---- what the solver asks of the model ---------------------------------------------------

bool TModelform::TSolverLink::Evaluate() {
  if (!M.Calc(M.SolveMode)) return false;
  M.Solver.NoteLargestError();
  return true;
}

void TModelform::ReportUnsolvedPoint(TCalcMode Mode, bool Iterated, int64_t ErrorsBefore) {
  // A host's trial is solved again when it fails; a person who cancelled
  // knows why.
  if (HostShortcutTrial || SimError() == seAbort) return;
  TCalcPass& pass = PassOverCalcList();
  if (pass.ReportLimitedValuesMet()) return;
  std::string why;
  if (ICalcProtocol* failed = pass.FailedEntry()) {
    // A component that said why it failed has said it.
    if (LoggedMessageCount() != ErrorsBefore) return;
    why = "the calculation failed in " + failed->IDstr();
  } else if (!Iterated) {
    why = std::string("the calculation failed: ") + SimulationErrorTexts[SimError()];
  } else {
    switch (Solver.Failure) {
    case sfIter: {
      // The solver's own message has said that the Jacobians ran out; the
      // report adds only the largest error.
      const int32_t njac = static_cast<int32_t>(std::nearbyint(Solver.Options.Njacmax));
      if (Solver.ijacobian <= njac)
        why = "the number of steps reached its limit of " +
              IntToStr(static_cast<int32_t>(std::nearbyint(Solver.Options.Fnstepmax)) * Nstates);
      break;
    }
    case sfJacInv:
      why = "the Jacobian is singular (no inverse)";
      break;
    case sfBroyden:
      why = "the Broyden update failed";
      break;
    default:
      why = std::string("the calculation failed: ") + SimulationErrorTexts[SimError()];
      break;
    }
  }
  std::string text =
      (Mode == cmDesign ? "The design point was not found" : "The operating point was not found") +
      (why.empty() ? why : ": " + why);
  // (A single pass after a converged iteration has no error of its own.)
  const TSolver::TLargestError& e = Solver.LastLargestError;
  if (Iterated && e.Index > 0 && e.Index <= TSolver::MaxStates)
    text +=
        Format("\r\nLargest error: %s of %s = %s",
               {ErrorDescription[e.Index], ErrorCompID[e.Index],
                std::isnan(e.Value) ? std::string("NaN") : FormatFloat("0.#####E+00", e.Value)});
  ModelMessageDlg(text, mtError, TMsgDlgButtons{mbOK}, 0);
}

bool TModelform::TSolverLink::Progress(TSolverBar Bar, double Percent) {
  TZOLsimProgrbox* box = M.ModelProgressBox();
  if (Bar == sbSteps) return box->SetProgress_or_Exit_Steps(Percent);
  return box->Visible() && box->SetProgress_or_Exit_JacInv(Percent);
}

void TModelform::TSolverLink::BeginLevel(int32_t Level) {
  M.DetailLevel = Level == 0 ? dlLow : dlHigh;
}

void TModelform::TSolverLink::LevelPassFailed() {
  if (M.ContinueOnError() && !M.HostShortcutTrial)
    M.LogErrorMessage(M.LastErrorMessage, M.LastErrorHelpCtx, M.LogErrorsInTextReport());
}

void TModelform::TSolverLink::IterationStarted() {
  if (M.SolveMode == cmDesign) M.DPiterState = dpIterating;
  TZOLsimProgrbox* box = M.ModelProgressBox();
  if (M.SolveShowsProgress)
    box->Show();
  else
    box->Init();
}

void TModelform::TSolverLink::Failed(TSolverFailure F) {
  switch (F) {
  case sfIter:
    M.SetSimError(seIter);
    break;
  case sfJacInv:
    M.SetSimError(seJacInv);
    break;
  case sfAbort:
    M.SetSimError(seAbort);
    break;
  case sfBroyden:
    M.SetSimError(seBroyden);
    break;
  case sfNone:
    break;
  }
}

void TModelform::TSolverLink::StepStarted() {
  if (M.StatusBar && M.StatusBar->PanelCount() > 1)
    PutCountsText(M.StatusBar->Panels(1)->Text, "Iteration: ", M.istep, M.ibroyden, M.ijacobian);
}

void TModelform::TSolverLink::ConvergenceTested(bool Conv) {
  if (M.ConvergenceForm && M.ConvergenceForm->Visible()) M.ConvergenceForm->ShowConvergence();
  if (M.OutpOptions->StatesDebug->Checked()) M.ReportStates_and_Errors(Conv);
}

void TModelform::TSolverLink::JacobianCalculated() {
  if (M.OutpOptions->JacobianDebug->Checked()) M.ReportJacobian();
}

void TModelform::TSolverLink::IterationMatrixReady(const char* Intro) {
  if (M.OutpOptions->JacobianDebug->Checked()) {
    M.ReportJacobianinverse(Intro);
    if (M.OutpOptions->StatesDebug->Checked()) M.States_and_Errors_report_header();
  }
}

void TModelform::TSolverLink::JacobianReady() {
  if (M.SolveMode >= cmTransient) M.JacobianTime = M.TransTime;
}

TSolverRetry TModelform::TSolverLink::AskRetry(const std::string& Msg) {
  // A host's trial is solved once more when it fails: nobody is asked yet.
  if (M.HostShortcutTrial) return srNo;
  // Headless answer No: Yes resets the counters that bound the iteration, so a
  // failure that repeats would be retried for ever.
  TModalResult r = MessageDlg(Msg, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbAbort}, 0, mbNo);
  if (r == mrAbort) return srAbort;
  if (r != mrYes) return srNo;
  // The options form's headless answer is Cancel likewise (its OK would retry).
  const bool okDefault = M.IterOptions->OKbtn->Default;
  M.IterOptions->OKbtn->Default = false;
  const TModalResult formResult = M.IterOptions->ShowModal();
  M.IterOptions->OKbtn->Default = okDefault;
  // The iteration goes on with the options as they now stand.
  M.UpdateSolverOptions();
  return formResult == mrOk ? srYes : srNo;
}

void TModelform::TSolverLink::StepPassFailed() {
  if (M.HostShortcutTrial) return;
  if (M.ContinueOnError())
    M.LogErrorMessage(M.LastErrorMessage, M.LastErrorHelpCtx, M.LogErrorsInTextReport());
  else
    MessageDlg("State restored to last converged operating point.\r\nNote that Control input "
               "and Flight Conditions may\r\nhave to be reset/modified in order to "
               "prevent\r\nre-occurence of error !",
               mtInformation, TMsgDlgButtons{mbOK, mbHelp}, StateRestoredHelpCtx);
}

void TModelform::TSolverLink::Aborted(bool Cancelled) {
  if (M.HostShortcutTrial && !Cancelled) return;
  // A person cancelled (the progress box, or Abort to the step-limit
  // question); in batch mode the step limit alone ends the point.
  const bool byUser = Cancelled || !M.ContinueOnError();
  M.OPointComment = (byUser ? "Aborted by user! " : "Step limit reached! ") + M.OPointComment;
}

void TModelform::TSolverLink::JacobianLimitReached(int32_t Njacmax) {
  if (M.HostShortcutTrial) return;
  M.ModelMessageDlg("Max. nr. of " + IntToStr(Njacmax) + "\r\n" +
                        "Jacobian calculations encountered",
                    mtError, TMsgDlgButtons{mbOK, mbHelp}, JacobianLimitHelpCtx);
}

void TModelform::TSolverLink::BroydenFailed() {
  if (M.HostShortcutTrial) return;
  MessageDlg("Error in Broyden update: Division by zero", mtError, TMsgDlgButtons{mbOK, mbHelp},
             BroydenHelpCtx);
}

void TModelform::TSolverLink::IterationReset() {
  if (M.CalcMode != cmTransient) M.SetSteadyStateDynamics();
}

bool TModelform::TSolverLink::Transient() {
  return M.SolveMode == cmTransient;
}

bool TModelform::TSolverLink::ReduceTimeStep(double NewStep) {
  // Back to the last converged time when the Jacobian in use is older than
  // it, else the current point moves closer.
  if (M.TransTime - M.dt > M.dt / 1000 + M.ConvergedJacobianTime) {
    M.StepBackTime(true, NewStep);
    return true;
  }
  M.ResetTimeStep(NewStep);
  return false;
}

// ---- resets --------------------------------------------------------------------------

void TModelform::SetSteadyStateDynamics() {
  for (const auto& s : Dynamics.Shafts)
    s->SetSteadyState();
  for (const auto& t : Dynamics.TransFunctions)
    t->SetSteadyState();
}

void TModelform::ResetDesignState() {
  Solver.ResetDesignState();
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
