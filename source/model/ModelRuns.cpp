// Runs: what the user or the host asks the model to calculate.
//
// Every run prepares the model, frames its points with the phase broadcasts
// (CalcStart ... CalcFinish, and CalcFinally however the run ends), solves
// each point with the solver and stores points through the case tables.
//   - The design point: the model initialised, the design-point states
//     solved, then the design point passed once more without iteration to
//     start the off-design points (CalcDesign_ODinit_NoDPiter).
//   - A steady state: always on the off-design states and equations. When
//     they are not defined (after a design series, after a design point whose
//     off-design start failed, or in a Design case or a configuration) they
//     are defined before the point is iterated, so that a point never
//     "converges" on the design-point equations or on none.
//   - Design-point series: K calculation steps between two rows of the case
//     control's point table, points q = r - 1 + j/K; only whole points stored.
//   - Steady-state series and transients: points from the start time (or
//     point) up to the first point at or past the end (RunEnd.h), the step
//     dt returning to the default once the solver's reduced step has been
//     held long enough and the time is back on the default step grid.
//   - The host's transient: one time point per call, each call ending with
//     CalcFinish and CalcFinally; CalcStart runs only at its initialisation.
// A time or point step that does not advance the model time stops the run
// with a message, and a person asked to retry a failed point can do so a
// bounded number of times only; headless, the retry is declined.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "source/engine/RunEnd.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/CountsText.h"
#include "source/model/Finally.h"
#include "source/model/LoggedMessages.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "vcl/NumInpDlg.h"
#include "vcl/TimeSeriesGrid.h"

namespace {

constexpr int32_t DuplicateBleedHelpCtx = 86204;
constexpr int32_t NoTimeSeriesHelpCtx = 81315;
constexpr int32_t StartBeyondEndHelpCtx = 81316;
// How often a person may have one failed series or transient point
// calculated again ("Attempt continued calculation ..."): a point that keeps
// failing must not hold the run for ever.
constexpr int32_t MaxPointRetries = 10;
// How often a point is written again after its missing columns were added.
constexpr int32_t MaxTableRewrites = 3;

const char* const ContinuedCalculationQuestion =
    "Attempt continued calculation with model reset and new Jacobian ?";
const char* const OutputLastErrorQuestion = "Output last error results ?";

double Opt(TNumFld* Fld) {
  return static_cast<double>(Fld->Value());
}

bool On(TCheckFld* Fld) {
  return Fld && Fld->Checked();
}

// Counts are rounded to the nearest integer (half to even).
int32_t rnd(double x) {
  if (!(x > -2e9)) return std::isnan(x) ? 0 : -2000000000;
  if (x > 2e9) return 2000000000;
  return static_cast<int32_t>(std::nearbyint(x));
}

bool IterationFailure(TSimulationError e) {
  return e == seIter || e == seJacInv || e == seBroyden;
}

// The model window disabled with the hourglass cursor while a run is in
// progress; both as they were again at the end, however the run ends.
class TRunWindowScope {
public:
  explicit TRunWindowScope(TModelform& M, bool Hourglass)
      : FModel(M), FWasEnabled(M.Enabled()), FCursor(Screen->Cursor()) {
    FModel.SetEnabled(false);
    if (Hourglass) Screen->SetCursor(crHourGlass);
  }
  ~TRunWindowScope() {
    Screen->SetCursor(FCursor);
    FModel.SetEnabled(FWasEnabled);
  }
  TRunWindowScope(const TRunWindowScope&) = delete;
  TRunWindowScope& operator=(const TRunWindowScope&) = delete;

private:
  TModelform& FModel;
  bool FWasEnabled;
  TCursor FCursor;
};

// Where a host's transient step or steady point starts: the time, the step
// and the history of the dynamic elements, which the solver's halving of
// the step and the passes of a steady point move. A step solved once more
// starts from here again; a step or point that fails puts it back. (Kept in
// reused storage: a host asks many points.)
class TStepStart {
public:
  void Take(const TModelform& M) {
    FTime = M.TransTime;
    Fdt = M.dt;
    FNewStepStart = M.t_newtimestepstart;
    FJacobianTime = M.JacobianTime;
    FConvergedJacobianTime = M.ConvergedJacobianTime;
    FShafts.clear();
    for (const auto& s : M.Dynamics.Shafts)
      FShafts.push_back({s->Nt, s->Ntprev, s->Ntprev2, s->Nperc});
    FElements.clear();
    for (const auto& e : M.Dynamics.TransFunctions)
      FElements.push_back({e->F, e->Fprev, e->Fprev2, e->Varin, e->Varinprev, e->Varinprev2});
  }
  void Put(TModelform& M) const {
    M.TransTime = FTime;
    M.dt = Fdt;
    M.t_newtimestepstart = FNewStepStart;
    M.JacobianTime = FJacobianTime;
    M.ConvergedJacobianTime = FConvergedJacobianTime;
    const auto& shafts = M.Dynamics.Shafts;
    for (size_t i = 0; i < shafts.size() && i < FShafts.size(); ++i) {
      const TShaftHistory& h = FShafts[i];
      shafts[i]->Nt = h.Nt;
      shafts[i]->Ntprev = h.Ntprev;
      shafts[i]->Ntprev2 = h.Ntprev2;
      shafts[i]->Nperc = h.Nperc;
    }
    const auto& elements = M.Dynamics.TransFunctions;
    for (size_t i = 0; i < elements.size() && i < FElements.size(); ++i) {
      const TElementHistory& h = FElements[i];
      elements[i]->F = h.F;
      elements[i]->Fprev = h.Fprev;
      elements[i]->Fprev2 = h.Fprev2;
      elements[i]->Varin = h.Varin;
      elements[i]->Varinprev = h.Varinprev;
      elements[i]->Varinprev2 = h.Varinprev2;
    }
  }

private:
  struct TShaftHistory {
    double Nt, Ntprev, Ntprev2, Nperc;
  };
  struct TElementHistory {
    double F, Fprev, Fprev2, Varin, Varinprev, Varinprev2;
  };
  double FTime = 0, Fdt = 0, FNewStepStart = 0, FJacobianTime = 0, FConvergedJacobianTime = 0;
  std::vector<TShaftHistory> FShafts;
  std::vector<TElementHistory> FElements;
};

// One host point or step runs at a time: they share this storage.
TStepStart HostStart;

// The series table of a component that has one: its "TransEnable" box and
// its "TransGrid" time-series grid.
TTimeSeriesGrid* ActiveSeriesTable(TComponent* Form) {
  if (!Form) return nullptr;
  auto* enable = dynamic_cast<TCheckFld*>(Form->FindComponent("TransEnable"));
  auto* grid = dynamic_cast<TTimeSeriesGrid*>(Form->FindComponent("TransGrid"));
  if (!enable || !grid || !enable->Checked() || !enable->Enabled()) return nullptr;
  return grid;
}

} // namespace

// ---- the case tables and the report (hooks) ------------------------------------------------

namespace {

void InitTableWrite(TModelform& M) {
  if (M.RunOutput.InitTableWrite) M.RunOutput.InitTableWrite();
}

void SaveOperatingPointResults(TModelform& M, bool Confirm, const std::string& Comment,
                               TCalcMode Mode) {
  if (M.RunOutput.SaveOperatingPointResults)
    M.RunOutput.SaveOperatingPointResults(Confirm, Comment, Mode);
}

bool WriteCaseTablePoint(TModelform& M, const std::string& Comment, TCalcMode Mode, bool Force) {
  return !M.RunOutput.WriteCaseTablePoint || M.RunOutput.WriteCaseTablePoint(Comment, Mode, Force);
}

bool FieldsNotFound(TModelform& M) {
  return M.RunOutput.FieldsNotFound && M.RunOutput.FieldsNotFound();
}

bool UpdateOutputTables(TModelform& M, bool Confirm) {
  return !M.RunOutput.UpdateOutputTables || M.RunOutput.UpdateOutputTables(Confirm);
}

std::string OPointCommentString(TModelform& M, const std::string& Comment) {
  return M.RunOutput.OPointCommentString ? M.RunOutput.OPointCommentString(Comment) : Comment;
}

void ShowOPReport(TModelform& M) {
  if (M.RunOutput.ShowOPReport) M.RunOutput.ShowOPReport();
}

} // namespace

// ---- run by case type ------------------------------------------------------------------------

bool TModelform::StartTimeDlgOption() const {
  return TransOptions && TransOptions->ShowStartTimeDlgCheckFld->Checked();
}

bool TModelform::ProgressBoxOption() const {
  return IterOptions && IterOptions->cfShowProgrBox->Checked();
}

void TModelform::RunSimulationExecute(bool ShowStartTimeDlg, bool ShowStabilizeDlg,
                                      bool DoStabilize, bool ShowProgrBox) {
  TProjectTree* tree = XmlTree();
  int32_t checkedCases = 0;
  for (TXmlTreeNode* n : tree->AllNodes())
    if (n->HasCheckBox && n->Checked) ++checkedCases;
  if (checkedCases > 1) UpdateOutputTables(*this, false);

  const TCaseType caseType = GetCaseType();
  if (caseType == ctpNone) {
    MessageDlg("Please select Case type before starting a simulation.", mtError,
               TMsgDlgButtons{mbOK}, 0);
    return;
  }
  BeforeRunSimulation();
  ODinit = false;
  TFinally finish([this] {
    CalcSimulationFinish();
    HideProgressBox();
  });
  switch (caseType) {
  case ctpDesign:
    CalcDesign("Design Point", true, false, false);
    break;
  case ctpDesSeries:
    DesignSeriesCalc();
    break;
  case ctpSteadyState:
    CalcSteadyState(ShowProgrBox, true);
    break;
  case ctpStStSeries:
    Transient_or_StStSeriesCalc(cmStStSeries, ShowStartTimeDlg, ShowStabilizeDlg, DoStabilize,
                                ShowProgrBox);
    break;
  case ctpTransient:
    Transient_or_StStSeriesCalc(cmTransient, ShowStartTimeDlg, ShowStabilizeDlg, DoStabilize,
                                ShowProgrBox);
    break;
  default:
    MessageDlg("No case control component found!", mtError, TMsgDlgButtons{mbOK}, 0);
  }
}

// ---- design point ----------------------------------------------------------------------------

namespace {
// The model whose design point is being calculated as the first point of a
// larger run (a steady state, a series, a transient): its row is kept with
// that run's rows, in their transaction, not committed on its own.
const TModelform* DesignPointOfARun = nullptr;

bool CalcDesignOfARun(TModelform& M) {
  const TModelform* before = DesignPointOfARun;
  DesignPointOfARun = &M;
  TFinally after([before] { DesignPointOfARun = before; });
  return M.CalcDesign("Design Point", true, false, false);
}
} // namespace

bool TModelform::CalcDesign(const std::string& CommentText, bool Do_Output, bool AlwaysErrorOutput,
                            bool NoConfirmOutput) {
  TRunWindowScope window(*this, true);
  const TCaseTypeHold caseType(*this);
  if (!Check_and_Prepare_Model(cmDesign, true, false)) return false;
  // A single point is a run of its own: its row is kept when it ends, not
  // left to the next layout change or the closing of the database.
  TFinally finally([this] {
    CalcFinally(cmDesign);
    if (DesignPointOfARun != this) CaseTables.CommitRows();
  });
  return CalcStart(cmDesign) &&
         CalcDesignPoint(CommentText, Do_Output, AlwaysErrorOutput, NoConfirmOutput, true);
}

bool TModelform::CalcDesignPoint(const std::string& CommentText, bool Do_Output,
                                 bool AlwaysErrorOutput, bool NoConfirmOutput, bool DoCalcInit) {
  HostDesignStartValid = false;
  ResetIterationState(true);
  Jacinvpresent = false;
  UpdateModelProgressBox();
  OPointComment.clear();
  if (!CalcNewStateStart(cmDesign)) return false;
  if (DoCalcInit && !CalcInit()) return false;

  DPiterState = dpInit;
  if (!DefineModelStatesAndErrors(DoCalcInit ? cmInit : cmDesign, false)) return false;
  NstatesDP = Nstates;
  const bool dpStates = Nstates > 0;
  std::string statusText;
  if (dpStates) {
    DPiterState = dpFirstIterCalc;
    if (On(OutpOptions->StatesDebug) || On(OutpOptions->JacobianDebug))
      InitIterDebugOutput(cmDesign, true);
    if (!CalcNewState(cmDesign, true)) {
      // The failed point is stored for inspection when the debug output (or
      // a batch run that outputs) asks for it.
      const bool store =
          (Do_Output && ContinueOnError()) ||
          (On(OutpOptions->DebugOutput) && SimError() != seAbort &&
           (!On(OutpOptions->DebugOutputConfirm) ||
            MessageDlg(OutputLastErrorQuestion, mtConfirmation, mbYesNo, 0) == mrYes));
      if (store) {
        CalcAdditionalOutputPass(cmDesign, false);
        const std::string comment =
            std::string("Design Point - ") + SimulationErrorTexts[SimError()];
        if (GetCaseType() == ctpDesSeries)
          WriteCaseTablePoint(*this, comment, cmDesign, true);
        else
          SaveOperatingPointResults(*this, false, comment, cmDesign);
      }
      DPiterState = dpInit;
      return false;
    }
    PutCountsText(statusText, "Design point found after: ", istep, ibroyden, ijacobian);
    StatusBar->Panels(1)->Text = statusText;
  }
  DPiterState = dpDPfound;

  const bool skipODinit = dpStates && !On(TransOptions->DPstateResetCheckFld) &&
                          OD_States_and_Errors_Defined &&
                          (!DoCalcInit || !On(GenOptions->AutoInitODCheckFld));
  if (!skipODinit && !CalcDesign_ODinit_NoDPiter(CommentText, AlwaysErrorOutput, Do_Output, false,
                                                 SimulationType() == stOD))
    return false;

  NstatesDP = 0;
  if (On(OutpOptions->StatesDebug) || On(OutpOptions->JacobianDebug))
    InitIterDebugOutput(cmSteadyState, true);
  // A design point whose additional outputs fail (a nozzle flow that failed,
  // a state beyond the gas model's data) is no result, as an off-design
  // point is not. An output end that only warns (an output file with an
  // empty row) leaves the point standing, as it always has.
  SetSimError(seNone);
  CalcAdditionalOutputPass(cmDesign, true);
  if (SimError() != seNone) return false;
  StatusBar->Panels(1)->Text = statusText.empty() ? CommentText : statusText;

  if (Do_Output) {
    InitTableWrite(*this);
    if (On(OutpOptions->DesignOutput)) {
      std::string comment = OPointComment;
      if (comment.empty())
        comment = statusText.empty() ? CommentText : CommentText + " - " + statusText;
      const std::string rowComment = OPointCommentString(*this, comment);
      if (GetCaseType() == ctpDesSeries) {
        // Written again once the missing columns were added, a bounded
        // number of times (a column the database refuses stays missing).
        for (int32_t attempt = 0;; ++attempt) {
          if (!WriteCaseTablePoint(*this, rowComment, cmDesign, true)) return false;
          if (!FieldsNotFound(*this) || attempt >= MaxTableRewrites) break;
          if (!UpdateOutputTables(*this, false)) return false;
        }
      } else {
        SaveOperatingPointResults(*this, !NoConfirmOutput, rowComment, cmDesign);
      }
    }
    if (On(OutpOptions->AutoReport)) ShowOPReport(*this);
  }

  if (!CalcFinish(cmDesign)) return false;
  CalcMode = cmSteadyState;
  Solver.KeepPointStart(HostDesignStart);
  HostDesignStartValid = true;
  HostDesignStartChoices = ChoiceChanges();
  HostDesignStartCase = LastLoadedXmlNode;
  return true;
}

bool TModelform::CalcDesign_ODinit_NoDPiter(const std::string& CommentText, bool Do_Output,
                                            bool AlwaysErrorOutput, bool Do_Calc_Init,
                                            bool Define_OD_States) {
  NstatesDP = 0;
  ODinit = Define_OD_States;
  TFinally endInit([this] { ODinit = false; });
  if (Do_Calc_Init && !CalcInit()) return false;
  if (Define_OD_States && !DefineModelStatesAndErrors(cmDesign, true)) return false;
  ResetDesign();
  DetailLevel = dlHigh;
  const int64_t errorsBefore = LoggedMessageCount();
  if (Calc(cmDesign)) return true;
  ReportUnsolvedPoint(cmDesign, false, errorsBefore);

  const std::string errorText = SimulationErrorTexts[SimError()];
  if (Do_Output && AlwaysErrorOutput) {
    OPointComment = "Invalid Des.Pnt. - " + CommentText + " " + errorText;
    SaveOperatingPointResults(*this, false, OPointComment, cmDesign);
  } else if (CalcMode >= cmInit && On(OutpOptions->DebugOutput) &&
             (!On(OutpOptions->DebugOutputConfirm) ||
              MessageDlg(OutputLastErrorQuestion, mtConfirmation, mbYesNo, 0) == mrYes)) {
    CalcAdditionalOutputPass(cmDesign, false);
    if (Do_Output) SaveOperatingPointResults(*this, false, "Design Point - " + errorText, cmDesign);
  }
  return false;
}

bool TModelform::CalcInit() {
  if (!ComponentsOverlapCheck(true)) return false;
  ResetModel();
  // Controls and case controls offer the component names of this model.
  GetComponentNames(&CNameList);
  for (TZOLcomp* c : CalcList) {
    if (!c->Compform->CalcInit()) {
      SetSimError(seInit);
      return false;
    }
  }
  if (FlightConditions && !FlightConditions->CalcInit()) return false;
  const auto& bleeds = Dynamics.Bleeds;
  for (size_t i = 0; i < bleeds.size(); ++i)
    for (size_t j = i + 1; j < bleeds.size(); ++j)
      if (bleeds[i]->Nr == bleeds[j]->Nr) {
        MessageDlg("Duplicate bleed nr. " + IntToStr(bleeds[i]->Nr), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, DuplicateBleedHelpCtx);
        return false;
      }
  StatusBar->Panels(1)->Text = "Initialized";
  CalcMode = cmInit;
  if (On(OutpOptions->OutputToDbaseTablesActiveCheckFld) && RunOutput.SetupCaseTable)
    RunOutput.SetupCaseTable();
  return true;
}

void TModelform::ResetDesign() {
  ResetDesignState();
  TransTime = TransStartTime = Opt(TransOptions->tstartdef);
  CalcMode = cmDesign;
}

bool TModelform::InitModel(bool Warnings) {
  UpdateOutputParameterArrayForOutputLists();
  bool ok = Check_and_Prepare_Model(cmInit, Warnings, false) && CalcStart(cmInit);
  UpdateOutputParameterArrayForOutputLists();
  return ok && CalcInit() && ResetGlobalModelParameters(cmInit);
}

void TModelform::ModelInitButtonClick() {
  const TCursor saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  Simulating = false;
  const bool ok = InitModel(true);
  const bool caseManagement =
      EnvOptionsForm && On(EnvOptionsForm->UseCaseMgmnTCheckFld) && IsCase();
  if (ok && caseManagement && DefineModelStatesAndErrors(cmInit, false)) {
    NstatesDP = Nstates;
    if (Nstates == 0) DefineModelStatesAndErrors(cmInit, true);
  }
  Screen->SetCursor(saved);
}

// ---- steady state ----------------------------------------------------------------------------

namespace {
// Whether the key kept at the host's last point is the current problem's:
// what CurrentHostJacobianKey would make, compared where its parts are (a
// key made for the comparison would copy every name at every point).
bool HostJacobianKeyHolds(const TModelform& M) {
  const TModelform::THostJacobianKey& k = M.HostJacobianKey;
  if (!k.Valid || k.Choices != ChoiceChanges() || !(k.Case == M.LastLoadedXmlNode) ||
      k.CaseType != M.GetCaseType() || k.Nstates != M.Nstates || k.Nerrors != M.Nerrors)
    return false;
  const int32_t n = std::min<int32_t>(std::max(M.Nstates, M.Nerrors), TModelform::MaxStates);
  if (k.Names.size() != static_cast<size_t>(4 * std::max(n, 0))) return false;
  for (int32_t i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(4 * (i - 1));
    if (k.Names[j] != M.StateCompID[i] || k.Names[j + 1] != M.StateDescription[i] ||
        k.Names[j + 2] != M.ErrorCompID[i] || k.Names[j + 3] != M.ErrorDescription[i])
      return false;
  }
  return true;
}

// Whether the design point's states are those of the current problem: the
// same configuration choices, case and counts of states and errors.
bool HostDesignStartHolds(const TModelform& M) {
  return M.HostDesignStartValid && M.HostDesignStartChoices == ChoiceChanges() &&
         M.HostDesignStartCase == M.LastLoadedXmlNode && M.HostDesignStart.Nstates == M.Nstates &&
         M.HostDesignStart.Nerrors == M.Nerrors;
}
} // namespace

bool TModelform::CalcSteadyState(bool ProgrBox, bool TableOutput) {
  TRunWindowScope window(*this, false);
  const TCaseTypeHold caseType(*this);
  TFinally finally([this] {
    CalcFinally(cmSteadyState);
    HideProgressBox();
    CaseTables.CommitRows();
  });

  if (CalcMode < cmDesign) {
    if (On(GenOptions->ConfirmDPpriortoDP) &&
        MessageDlg("No design point calculated yet!\r\nCalculate design point first?",
                   mtConfirmation, mbOKCancel, 0) != mrOk)
      return false;
    if (!CalcDesignOfARun(*this)) return false;
  }
  // The point is iterated on the off-design states and equations: defined
  // here when the design point did not define them.
  if (CalcMode < cmSteadyState) {
    if (MessageDlg("No DP initialized for OD calculation yet!\r\nCalculate initial DP point first?",
                   mtConfirmation, mbOKCancel, 0) != mrOk)
      return false;
    if (!CalcDesign_ODinit_NoDPiter("Design Point", true, true, true, true)) return false;
  } else if (!OD_States_and_Errors_Defined) {
    if (!CalcDesign_ODinit_NoDPiter("Design Point", true, true, false, true)) return false;
  }

  if (!Check_and_Prepare_Model(cmSteadyState, true, false) || !CalcStart(cmSteadyState))
    return false;
  // A host point keeps the Jacobian of the host point before it, as the
  // points of a series keep theirs, while that Jacobian was taken for the
  // same problem; every other point starts with a fresh one.
  // A host point that fails leaves the model as the last converged point
  // left it: what the solver holds and the history of shafts and dynamic
  // elements (a transient started without stabilising starts from it) are
  // kept here and put back below.
  const bool keptKey = HostJacobianKey.Valid;
  if (HostPoint) {
    Solver.KeepPointStart(HostPointStart);
    HostStart.Take(*this);
  }
  auto putBack = [&] {
    if (!HostPoint) return;
    Solver.PutPointStart(HostPointStart);
    HostStart.Put(*this);
    HostJacobianKey.Valid = keptKey;
  };
  const bool reuse = HostPoint && ReuseHostJacobian && Jacinvpresent && HostJacobianKeyHolds(*this);
  HostJacobianKey.Valid = false;
  Jacinvpresent = reuse;
  UpdateModelProgressBox();
  OPointComment.clear();
  if (!CalcNewStateStart(cmSteadyState)) {
    putBack();
    return false;
  }
  if (CheckOrSetDeteriorationState(false, false) > 0)
    OPointComment = "Deteriorated " + OPointComment;

  auto solve = [&] { return CalcNewState(cmSteadyState, ProgrBox); };
  bool converged = false;
  if (!HostPoint) {
    converged = SolveWithHostShortcuts(solve, [] {});
  } else {
    // A point that fails from the last converged one is solved once more
    // from the design point's states, as it is when asked straight after
    // the design point: a host whose last point went where no point nearby
    // converges is never held there. Only that last solve reports.
    const bool fromDesign = HostDesignStartHolds(*this);
    HostRefusedState.clear();
    // Quiet first: a point that an approach reaches reports no failure.
    {
      const bool kept = HostShortcutTrial;
      HostShortcutTrial = true;
      TFinally restore([this, kept] { HostShortcutTrial = kept; });
      converged = SolveWithHostShortcuts(solve, [] {});
      if (fromDesign && !converged && SimError() != seAbort) converged = ApproachHostPoint(solve);
    }
    if (!fromDesign && !converged && SimError() != seAbort) converged = ApproachHostPoint(solve);
    if (fromDesign && !converged && SimError() != seAbort) {
      Solver.PutPointStart(HostDesignStart);
      Jacinvpresent = false;
      HostJacobianKey.Valid = false;
      SetSimError(seNone);
      converged = SolveWithHostShortcuts(solve, [] {});
    }
    // A state a trial found and refused is said with the failure.
    if (!converged && !HostRefusedState.empty() && SimError() != seAbort)
      ModelMessageDlg(HostRefusedState, mtError, TMsgDlgButtons{mbOK}, 0);
  }
  if (converged && HostPoint) {
    // The key kept is made again only when it is not the current problem's
    // (a new key copies every state's and error's names).
    HostJacobianKey.Valid = true;
    if (!HostJacobianKeyHolds(*this)) HostJacobianKey = CurrentHostJacobianKey();
  }
  if (converged) {
    PutCountsText(StatusBar->Panels(1)->Text, "Steady State after: ", istep, ibroyden, ijacobian);
    if (TableOutput && On(OutpOptions->StStOutput))
      SaveOperatingPointResults(*this, true, OPointCommentString(*this, OPointComment),
                                cmSteadyState);
    if (On(OutpOptions->AutoReport)) ShowOPReport(*this);
    return CalcFinish(cmSteadyState);
  }
  if (On(OutpOptions->DebugOutput) && SimError() != seAbort &&
      (!On(OutpOptions->DebugOutputConfirm) ||
       MessageDlg(OutputLastErrorQuestion, mtConfirmation, mbYesNo, 0) == mrYes)) {
    CalcAdditionalOutputPass(cmSteadyState, false);
    SaveOperatingPointResults(*this, false,
                              std::string("St.St.Point - ") + SimulationErrorTexts[SimError()],
                              cmSteadyState);
  }
  putBack();
  return false;
}

namespace {
// Whether a field is an input a host may have set: one a person could edit.
bool HostField(const TNumFld* F) {
  // (The plain flag first; ReadOnly is final in the edit, a plain read.)
  return F->Enabled() && !F->ReadOnly();
}

// The forms whose fields a host point keeps, in order: the calculation
// list's and the flight conditions', each with what it is the form of.
template <class F> void ForHostFieldForms(TModelform& M, F&& Fn) {
  for (TZOLcomp* c : M.CalcList)
    if (c->Compform) Fn(static_cast<const void*>(c), static_cast<const TFieldForm*>(c->Compform));
  if (const TFieldForm* f = M.FlightConditionsForm())
    Fn(static_cast<const void*>(M.FlightConditions), f);
}

// Whether Kept lists the forms of ForHostFieldForms, in order (compared by
// what they are the forms of, without finding the flight conditions' form).
bool SameHostFieldForms(const TModelform& M, const std::vector<TModelform::THostFieldForm>& Kept) {
  size_t i = 0;
  for (TZOLcomp* c : M.CalcList)
    if (c->Compform) {
      if (i >= Kept.size() || Kept[i].Source != c || Kept[i].Form != c->Compform) return false;
      ++i;
    }
  if (M.FlightConditions && i < Kept.size() &&
      Kept[i].Source == static_cast<const void*>(M.FlightConditions))
    ++i;
  return i == Kept.size();
}

// Calls Fn(i, field) for each host field of the form f with its index i in
// Kept; false, as soon as it shows, when the form's host fields are no
// longer those kept for it.
template <class Fn>
bool ForKeptHostFields(const TModelform::THostFieldForm& f,
                       const std::vector<TModelform::THostField>& Kept, Fn&& F) {
  size_t i = f.Begin;
  for (TNumFld* n : f.Form->OwnedNumFlds())
    if (HostField(n)) {
      if (i >= f.End || Kept[i].Fld != n) return false;
      F(i++, n);
    }
  return i == f.End;
}
} // namespace

void TModelform::KeepHostConvergedFields() {
  std::vector<THostField>& to = HostConvergedFields;
  if (HostConvergedFieldsValid && SameHostFieldForms(*this, HostFieldForms)) {
    // Only the forms whose controls changed are read again, in place while
    // they hold the same fields.
    bool fits = true;
    for (THostFieldForm& f : HostFieldForms) {
      if (f.Form->OwnedChanges() == f.Changes) continue;
      fits = ForKeptHostFields(f, to, [&](size_t i, TNumFld* n) { to[i].Value = n->RawValue(); });
      if (!fits) break;
      f.Changes = f.Form->OwnedChanges();
    }
    if (fits) return;
  }
  // The forms first (finding the flight conditions' form is a cast), then
  // room for all their fields at once: a model just opened reads every form
  // here, and growing the list field by field costs more than reading them.
  HostFieldForms.clear();
  HostFieldForms.reserve(CalcList.size() + 1);
  size_t fields = 0;
  ForHostFieldForms(*this, [&](const void* Source, const TFieldForm* F) {
    HostFieldForms.push_back({Source, F, 0, 0, 0});
    fields += F->OwnedNumFlds().size();
  });
  to.clear();
  to.reserve(fields);
  for (THostFieldForm& f : HostFieldForms) {
    f.Begin = to.size();
    for (TNumFld* n : f.Form->OwnedNumFlds())
      if (HostField(n)) to.push_back({n, n->RawValue()});
    f.End = to.size();
    f.Changes = f.Form->OwnedChanges();
  }
  HostConvergedFieldsValid = true;
}

void TModelform::FindHostMovedFields() {
  HostMovedFields.clear();
  if (!HostConvergedFieldsValid || !SameHostFieldForms(*this, HostFieldForms)) return;
  const std::vector<THostField>& kept = HostConvergedFields;
  for (const THostFieldForm& f : HostFieldForms) {
    if (f.Form->OwnedChanges() == f.Changes) continue;
    const bool same = ForKeptHostFields(f, kept, [&](size_t i, TNumFld* n) {
      const Extended a = kept[i].Value, b = n->RawValue();
      if (a != b && std::isfinite(static_cast<double>(a)) && std::isfinite(static_cast<double>(b)))
        HostMovedFields.push_back({n, a, b});
    });
    // Other fields than at the last converged point: nothing to move from.
    if (!same) {
      HostMovedFields.clear();
      return;
    }
  }
}

bool TModelform::ApproachHostPoint(const std::function<bool()>& Solve) {
  std::vector<TCalcContext::IRunCaseControl*> controls;
  for (TZOLcomp* c : CalcList)
    if (auto* r = c->Compform ? dynamic_cast<TCalcContext::IRunCaseControl*>(c->Compform) : nullptr)
      if (r->InputsApproachable()) controls.push_back(r);
  // The fields a host changed since its last converged point (a case
  // control's fields change only in its passes: it moves them itself).
  const std::vector<THostMove>& moved = HostMovedFields;
  const bool reuse = ReuseHostJacobian, trial = HostShortcutTrial;
  auto put = [&](double t) {
    for (TCalcContext::IRunCaseControl* r : controls)
      r->SetInputFraction(t);
    for (const THostMove& m : moved) {
      const bool validate = m.Fld->Validate();
      m.Fld->SetValidate(false);
      m.Fld->SetValue(t == 1 ? m.To : m.From + static_cast<Extended>(t) * (m.To - m.From));
      m.Fld->SetValidate(validate);
    }
  };
  TFinally restore([&] {
    put(1);
    ReuseHostJacobian = reuse;
    HostShortcutTrial = trial;
    HostPartOfTheWay = false;
  });
  ReuseHostJacobian = false;
  HostJacobianKey.Valid = false;
  auto solveAt = [&](double t, bool Quiet) {
    put(t);
    HostShortcutTrial = Quiet;
    HostPartOfTheWay = t < 1;
    Solver.Jacinvpresent = false;
    SetSimError(seNone);
    return Solve();
  };
  // Without anything to approach with, only the reported solve is made.
  // Otherwise points part of the way, each from the last one reached: the
  // part halves where a point did not converge and is kept while points
  // do (a part that once failed is seldom safe twice as long further on),
  // within a bounded number of solves. The point as asked is among them;
  // when it was not reached, it is solved once more, reported.
  double reached = 0, part = 0.5;
  for (int32_t solves = 0; (!controls.empty() || !moved.empty()) && solves < MaxApproachSolves &&
                           part >= MinApproachPart;) {
    const double t = std::min(1.0, reached + part);
    ++solves;
    if (solveAt(t, true)) {
      if (t >= 1) return true;
      reached = t;
    } else {
      if (SimError() == seAbort) return false;
      part /= 2;
    }
  }
  return solveAt(1, trial);
}

bool TModelform::CalcHostSteadyState(bool ProgrBox, bool TableOutput) {
  // The inputs as the host asked for them, before any pass moves a field.
  FindHostMovedFields();
  HostPoint = true;
  TFinally done([this] { HostPoint = false; });
  if (!CalcSteadyState(ProgrBox, TableOutput)) return false;
  // As the run left them (a case control has put back the fields it
  // drove): compared with the next point's inputs before its run.
  KeepHostConvergedFields();
  return true;
}

TModelform::THostJacobianKey TModelform::CurrentHostJacobianKey() const {
  THostJacobianKey k;
  k.Valid = true;
  k.Choices = ChoiceChanges();
  k.Case = LastLoadedXmlNode;
  k.CaseType = GetCaseType();
  k.Nstates = Nstates;
  k.Nerrors = Nerrors;
  const int32_t n = std::min<int32_t>(std::max(Nstates, Nerrors), MaxStates);
  k.Names.reserve(static_cast<size_t>(4 * n));
  for (int32_t i = 1; i <= n; ++i) {
    k.Names.push_back(StateCompID[i]);
    k.Names.push_back(StateDescription[i]);
    k.Names.push_back(ErrorCompID[i]);
    k.Names.push_back(ErrorDescription[i]);
  }
  return k;
}

// ---- design-point series ---------------------------------------------------------------------

void TModelform::DesignSeriesCalc() {
  TRunWindowScope window(*this, false);
  InitTableWrite(*this);
  const double savedStart = Opt(TransOptions->tstartdef);
  TFinally restoreStart([this, savedStart] { TransOptions->tstartdef->SetValue(savedStart); });

  if (!Check_and_Prepare_Model(cmDesign, true, false)) return;
  TFinally finally([this] {
    HideProgressBox();
    CalcFinally(cmDesign);
  });
  if (!CalcStart(cmDesign)) return;

  TZOLcompform* control = nullptr;
  for (TZOLcomp* b : DiagramBlocks())
    if (!b->Deleted && b->Compform && b->Compform->InheritsFrom("TCaseCtrlForm")) {
      control = b->Compform;
      break;
    }
  if (!control) {
    MessageDlg("No design point series component found!\r\nPlease add a DP series/loop "
               "component.\r\n\r\nCalculation aborted...",
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  auto* check = dynamic_cast<IRunCaseControl*>(control);
  if (!(check ? check->CaseControlActiveCheck() : CaseControlActive())) {
    MessageDlg("Must have active Case control input\r\nfor \"Design series\" case "
               "type.\r\n\r\nChange case type to \"Design\" for single point calculation.",
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }

  CalcMode = cmDesSeries;
  TZOLsimProgrbox* box = ModelProgressBox();
  box->SetProgress_or_Exit(0);
  box->Show();
  auto* intervals = dynamic_cast<TNumFld*>(control->FindComponent("NpointIntervalsNumFld"));
  const int32_t K = std::max(1, intervals ? rnd(Opt(intervals)) : 1);
  auto* table = dynamic_cast<TTimeSeriesGrid*>(control->FindComponent("TransGrid"));
  const int32_t lastRow = table ? table->RowCount() - 1 : 0;
  for (int32_t r = 1; r <= lastRow; ++r) {
    for (int32_t j = 1; j <= (r == 1 ? 1 : K); ++j) {
      const double q = r == 1 ? 1.0 : (r - 1) + static_cast<double>(j) / K;
      // The case control reads its inputs at this point value.
      TransOptions->tstartdef->SetValue(q);
      TransTime = q;
      const bool ok = CalcDesignPoint("DP Sweep " + FloatToStr(q), std::fabs(q - r) <= 1e-14, false,
                                      true, r == 1);
      if (!ok && q < lastRow && !ContinueOnError() &&
          MessageDlg("Design point calculation failed or aborted!\r\nContinue calculation of "
                     "series?",
                     mtConfirmation, TMsgDlgButtons{mbOK, mbAbort}, 0) == mrAbort)
        return;
      CalcMode = cmDesSeries;
      if (box->SetProgress_or_Exit(rnd(q / lastRow * 100))) return;
      // The first point initialises the model, and its solver hides the box.
      if (!box->Visible()) box->Show();
    }
  }
}

// ---- steady-state series and transients ------------------------------------------------------

namespace {

// The initial condition of a transient: a stabilised steady state at the
// start time, or the states as they are.
void SetTransientInitialCondition(TModelform& M, bool StabilizeDlg, bool Stabilize) {
  bool stabilize = Stabilize;
  if (StabilizeDlg)
    stabilize =
        MessageDlg("Stabilize to steady-state at start time= " + FloatToStr(M.TransTime) + " ?",
                   mtConfirmation, mbYesNo, 0) == mrYes;
  std::string condition = "Transient";
  if (stabilize) {
    M.CalcMode = cmTransInitStSt;
    condition = "Steady State Stabilized";
  }
  if (On(M.OutpOptions->StatesDebug) || On(M.OutpOptions->JacobianDebug))
    M.ReportLines.Add(Format("Transient start, Time = %s, initial condition: %s",
                             {FormatFloat("#0.000###", M.TransTime), condition}));
}

// The series or transient progress at the start of a run: the bars set, the
// box shown or only initialised, the model window disabled.
void StartRunProgress(TModelform& M, TCalcMode Mode, bool ProgrBox) {
  TZOLsimProgrbox* box = M.ModelProgressBox();
  box->Label1->SetCaption(Mode == cmStStSeries ? "St.St.Series Points" : "Transient Time");
  M.UpdateModelProgressBox();
  box->SetProgress_or_Exit(0);
  box->SetProgress_or_Exit_JacInv(100);
  box->SetProgress_or_Exit_Steps(100);
  if (ProgrBox)
    box->Show();
  else
    box->Init();
  M.SetEnabled(false);
}

// A step that would not advance the time.
bool StepAdvances(TModelform& M) {
  if (M.dt > 0 && M.TransTime + M.dt > M.TransTime) return true;
  MessageDlg(Format("The time step (%s) does not advance the calculation from %s;\r\n"
                    "calculation stopped.",
                    {FloatToStr(M.dt), FloatToStr(M.TransTime)}),
             mtError, TMsgDlgButtons{mbOK}, 0);
  return false;
}

} // namespace

void TModelform::Transient_or_StStSeriesCalc(TCalcMode TheMode, bool StartTimeDlg,
                                             bool StabilizeDlg, bool Stabilize, bool ProgrBox) {
  if (CalcMode < cmDesign) {
    const TCalcMode previous = CalcMode;
    if (On(GenOptions->ConfirmDPpriortoDP) &&
        MessageDlg("No design point calculated yet!\r\nCalculate design point first?",
                   mtConfirmation, mbOKCancel, 0) != mrOk)
      return;
    if (!CalcDesignOfARun(*this)) {
      CalcMode = previous;
      return;
    }
  }
  // Series points and transients are off-design points too.
  if ((CalcMode < cmSteadyState || !OD_States_and_Errors_Defined) &&
      !CalcDesign_ODinit_NoDPiter("Design Point", true, true, false, true))
    return;

  TRunWindowScope window(*this, false);
  if (!Check_and_Prepare_Model(TheMode, true, false)) return;
  TFinally finally([this, TheMode] {
    HideProgressBox();
    CalcFinally(TheMode);
  });
  if (!CalcStart(TheMode)) return;
  const TCalcMode previous = CalcMode;
  CalcMode = TheMode;
  if (!InitTime(StartTimeDlg, ProgrBox, TheMode)) {
    CalcFinish(TheMode);
    return;
  }
  if (previous != cmTransient) TransStartTime = StartTime;
  if (TheMode == cmTransient) SetTransientInitialCondition(*this, StabilizeDlg, Stabilize);

  ijacobiantr = ibroydentr = isteptr = 0;
  const std::string label = TheMode == cmStStSeries ? "St.St. Series " : "Transient ";
  const double tmax = Opt(TransOptions->Tmax);
  bool stopped = false;
  int32_t retries = 0;
  // The point before this one (TransTime - dt: dt is the step just taken)
  // still lay before the end.
  while (!stopped && PointBeforeEnd(TransTime - dt, TransEnd, dt) &&
         PointBeforeEnd(TransTime - dt, tmax, dt)) {
    UpdateModelProgressBox();
    OPointComment.clear();
    if (!CalcNewStateStart(CalcMode)) return; // ends without CalcFinish
    if (CheckOrSetDeteriorationState(false, false) > 0)
      OPointComment = "Deteriorated " + OPointComment;
    const bool converged = CalcNewState(CalcMode, ProgrBox);
    const bool accepted = converged || (SimError() != seAbort && ContinueOnError());
    if (!accepted) {
      if (IterationFailure(SimError())) {
        // Headless answer No: Yes calculates the same point again without
        // advancing the time. A person may say Yes a bounded number of times.
        if (retries < MaxPointRetries &&
            MessageDlg(ContinuedCalculationQuestion, mtConfirmation, mbYesNo, 0, mbNo) == mrYes) {
          ++retries;
          Jacinvpresent = false;
          continue;
        }
        if (On(OutpOptions->DebugOutput) &&
            (!On(OutpOptions->DebugOutputConfirm) ||
             MessageDlg(OutputLastErrorQuestion, mtConfirmation, mbYesNo, 0) == mrYes)) {
          CalcAdditionalOutputPass(CalcMode, false);
          WriteCaseTablePoint(*this, label + " - " + SimulationErrorTexts[SimError()], CalcMode,
                              true);
        }
      }
      stopped = true;
      break;
    }
    retries = 0;
    if (SimError() != seNone) OPointComment += std::string(" ") + SimulationErrorTexts[SimError()];
    isteptr += istep;
    ibroydentr += ibroyden;
    ijacobiantr += ijacobian;
    WriteCaseTablePoint(*this, OPointCommentString(*this, OPointComment), CalcMode, false);
    if (FieldsNotFound(*this)) {
      UpdateOutputTables(*this, true);
      stopped = true;
    } else if (!IncreaseTime()) {
      stopped = true;
    }
    if (CalcMode == cmTransInitStSt) {
      InitTransient();
      CalcMode = cmTransient;
    }
    if (SimError() != seNone && On(TransOptions->ResetDesignOnerror)) ResetDesignState();
  }

  StatusBar->Panels(1)->Text = label + (stopped ? "stopped after: " : "completed in: ") +
                               IntToStr(isteptr) + " steps  " + IntToStr(ibroydentr) +
                               " Broyden  " + IntToStr(ijacobiantr) + " Jac.Inv. " +
                               (TheMode == cmTransient ? "Time:" + FloatToStr(TransTime) + " sec"
                                                       : "Point:" + FloatToStr(TransTime));
  if (CalcFinish(TheMode)) {
    HideProgressBox();
    CalcFinally(TheMode);
    finally.Disarm();
    SetEnabled(true);
    if (On(OutpOptions->AutoReport)) ShowOPReport(*this);
  }
}

// ---- time ------------------------------------------------------------------------------------

bool TModelform::InitTime(bool StartTimeDlg, bool ProgrBox, TCalcMode AMode) {
  const bool transient = AMode == cmTransient;
  const std::string kind = transient ? "Transient" : "Steady State Series";
  const std::string noun = transient ? "time" : "point";
  if (On(TransOptions->AlwaysDefStartTimeCheckFld)) TransTime = Opt(TransOptions->tstartdef);
  if (StartTimeDlg && !OverrideShowStartDlg) {
    Extended start = TransTime;
    if (!InputNumber(Format("%s  %s calculation", {Application ? Application->Title : "", kind}),
                     Format("Set start %s: ", {noun}), 0, ntFixed, 5, 0, 1e16, start))
      return false;
    TransTime = static_cast<double>(start);
  }
  OverrideShowStartDlg = false;

  TransEnd = Opt(TransOptions->Tmax);
  if (TTimeSeriesGrid* g = ActiveSeriesTable(dynamic_cast<TComponent*>(FlightConditions)))
    TransEnd = std::min(TransEnd, g->EndTime());
  for (TZOLcomp* c : CalcList) {
    TZOLcompform* f = c->Compform;
    if (!f || !f->InheritsFrom("TCtrlForm")) continue;
    if (!On(dynamic_cast<TCheckFld*>(f->FindComponent("ActiveCheckFld")))) continue;
    if (TTimeSeriesGrid* g = ActiveSeriesTable(f)) TransEnd = std::min(TransEnd, g->EndTime());
  }
  if (TransEnd > 1e19) {
    MessageDlg("No activated input time series with 2 or more time steps specified", mtError,
               TMsgDlgButtons{mbOK, mbHelp}, NoTimeSeriesHelpCtx);
    return false;
  }
  StartTime = TransTime;
  if (!PointBeforeEnd(TransTime, TransEnd, Opt(TransOptions->dtdef))) {
    MessageDlg(Format("Start %0:s (=" + FloatToStr(TransTime) + ") exceeds end %0:s " +
                          FloatToStr(TransEnd),
                      {noun}),
               mtError, TMsgDlgButtons{mbOK, mbHelp}, StartBeyondEndHelpCtx);
    return false;
  }

  PrevOutPutTime = -1e20;
  dt = Opt(TransOptions->dtdef);
  JacobianTime = ConvergedJacobianTime = t_newtimestepstart = -1e12;
  if (!StepAdvances(*this)) return false;
  StartRunProgress(*this, AMode, ProgrBox);
  return true;
}

bool TModelform::TimeOnDiscreteStep(double ATime, double AStep) const {
  if (!(std::fabs(AStep) > 0)) return false;
  const double a = ATime / AStep;
  return std::fabs(std::nearbyint(a) - a) <= dt / 1000;
}

bool TModelform::IncreaseTime() {
  const double dtdef = Opt(TransOptions->dtdef);
  if (TransTime > Opt(IterOptions->HalvedTimestepmaintaintime) + t_newtimestepstart + dt / 1000 &&
      TimeOnDiscreteStep(TransTime - TransStartTime, dtdef))
    dt = dtdef;
  if (!StepAdvances(*this)) return false;
  const double from = TransTime;
  TransTime += dt;
  if (On(OutpOptions->StatesDebug) || On(OutpOptions->JacobianDebug))
    ReportLines.Add(Format("Time increased from %s to %s",
                           {FormatFloat("#0.000###", from), FormatFloat("#0.000###", TransTime)}));
  TZOLsimProgrbox* box = ModelProgressBox();
  const double span = TransEnd - TransStartTime;
  const bool cancelled = box->SetProgress_or_Exit(
      std::fabs(span) > 1e-14 ? std::fabs((TransTime - TransStartTime) / span * 100) : 0);
  UpdateModelProgressBox();
  Dynamics.StepTime(dt);
  for (TZOLcomp* b : DiagramBlocks())
    if (b->Compform && !b->Compform->StepTime(dt)) break;
  return !cancelled;
}

// ---- the host's transient --------------------------------------------------------------------

bool TModelform::TransientStepCalcInit(TCalcMode TheMode, bool StabilizeDlg, bool Stabilize,
                                       bool ProgrBox, double TransStepStartTime, double TimeStep) {
  if (CalcMode < cmDesign) return CalcSteadyState(On(IterOptions->cfShowProgrBox), true);
  // A step that is not positive, or too small to move the start time (a
  // huge start time absorbs it), would repeat one point for ever: refused
  // before anything starts.
  dt = TimeStep;
  TransTime = TransStepStartTime;
  if (!StepAdvances(*this)) return false;
  if (!OD_States_and_Errors_Defined &&
      !CalcDesign_ODinit_NoDPiter("Design Point", true, true, false, true))
    return false;
  if (!Check_and_Prepare_Model(TheMode, true, false)) return false;
  if (!CalcStart(TheMode)) {
    CalcFinally(TheMode);
    return false;
  }
  TransOptions->dtoutput->SetValue(TimeStep);
  TransOptions->tstartdef->SetValue(TransStepStartTime);
  TransOptions->dtdef->SetValue(TimeStep);
  TransOptions->ShowDecreasedTimeSteps->SetChecked(false);
  TransEnd = Opt(TransOptions->Tmax);
  TransTime = StartTime = TransStepStartTime;
  if (!PointBeforeEnd(TransTime, TransEnd, TimeStep)) {
    MessageDlg(Format("Start %0:s (=" + FloatToStr(TransTime) + ") exceeds end %0:s " +
                          FloatToStr(TransEnd),
                      {std::string("time")}),
               mtError, TMsgDlgButtons{mbOK, mbHelp}, StartBeyondEndHelpCtx);
    // The components' CalcStart is ended as every run ends it.
    CalcFinally(TheMode);
    return false;
  }
  PrevOutPutTime = -1e20;
  dt = TimeStep;
  JacobianTime = ConvergedJacobianTime = t_newtimestepstart = -1e12;
  StartRunProgress(*this, cmTransient, ProgrBox);
  const TCalcMode previous = CalcMode;
  CalcMode = TheMode;
  if (previous != cmTransient) TransStartTime = StartTime;
  if (TheMode == cmTransient) SetTransientInitialCondition(*this, StabilizeDlg, Stabilize);
  ijacobiantr = ibroydentr = isteptr = 0;
  return true;
}

bool TModelform::TransientStepCalc(TCalcMode TheMode, bool ProgrBox, double TransStepStartTime,
                                   double TimeStep) {
  dt = TimeStep;
  TransTime = TransStepStartTime;
  // A step that cannot move the time is not calculated: the host hears so.
  if (!StepAdvances(*this)) return false;
  const TCaseTypeHold caseType(*this);
  bool converged = false, accepted = false, advanced = false, started = false, keptKey = false;
  TStepStart& start = HostStart;
  // The stabilised start of the transient is a steady point, approached as
  // a host's steady point is when it fails from the last converged point:
  // the inputs the host changed since (read before a pass moves a field).
  const TCalcMode startMode = CalcMode;
  const bool stabilising = startMode == cmTransInitStSt;
  if (stabilising) FindHostMovedFields();
  const bool keptFields = HostConvergedFieldsValid;
  HostStep = true;
  TFinally stepDone([this] { HostStep = false; });
  UpdateModelProgressBox();
  OPointComment.clear();
  if (CalcNewStateStart(CalcMode)) {
    if (CheckOrSetDeteriorationState(false, false) > 0)
      OPointComment = "Deteriorated " + OPointComment;
    // The step's start is kept: a solve with the shortcuts that fails is
    // solved again from there, and a step that fails puts it back at the end.
    Solver.KeepPointStart(HostPointStart);
    keptKey = HostJacobianKey.Valid;
    start.Take(*this);
    started = true;
    auto solve = [&] { return CalcNewState(CalcMode, ProgrBox); };
    converged = SolveWithHostShortcuts(solve, [this] { start.Put(*this); });
    if (!converged && stabilising && SimError() != seAbort) {
      start.Put(*this);
      converged = ApproachHostPoint(solve);
    }
    accepted = converged || (SimError() != seAbort && ContinueOnError());
  }
  if (accepted) {
    if (SimError() != seNone) OPointComment += std::string(" ") + SimulationErrorTexts[SimError()];
    isteptr += istep;
    ibroydentr += ibroyden;
    ijacobiantr += ijacobian;
    WriteCaseTablePoint(*this, OPointCommentString(*this, OPointComment), CalcMode, false);
    if (FieldsNotFound(*this)) {
      UpdateOutputTables(*this, true);
      advanced = true;
    } else {
      advanced = IncreaseTime();
    }
    if (CalcMode == cmTransInitStSt) CalcMode = cmTransient;
    if (SimError() != seNone && On(TransOptions->ResetDesignOnerror)) ResetDesignState();
  } else if (IterationFailure(SimError())) {
    // Headless answer No; Yes leaves the point for the host's next call.
    if (MessageDlg(ContinuedCalculationQuestion, mtConfirmation, mbYesNo, 0, mbNo) != mrYes &&
        On(OutpOptions->DebugOutput) &&
        (!On(OutpOptions->DebugOutputConfirm) ||
         MessageDlg(OutputLastErrorQuestion, mtConfirmation, mbYesNo, 0) == mrYes)) {
      CalcAdditionalOutputPass(CalcMode, false);
      WriteCaseTablePoint(*this, std::string("Transient  - ") + SimulationErrorTexts[SimError()],
                          CalcMode, true);
    }
  }
  // A step taken on although it was not solved (the run goes on after
  // errors) told nobody: the host hears that its outputs are none.
  if (accepted && !converged)
    MessageDlg(
        Format("Transient step from %s s not converged (%s): it has no outputs.",
               {FloatToStr(TransStepStartTime), std::string(SimulationErrorTexts[SimError()])}),
        mtError, TMsgDlgButtons{mbOK}, 0);
  StatusBar->Panels(1)->Text = std::string(accepted ? "completed in: " : "stopped after: ") +
                               IntToStr(isteptr) + " steps  " + IntToStr(ibroydentr) +
                               " Broyden  " + IntToStr(ijacobiantr) +
                               " Jac.Inv.  Time:" + FloatToStr(TransTime) + " sec";
  const bool finished = CalcFinish(TheMode);
  HideProgressBox();
  CalcFinally(TheMode);
  SetEnabled(true);
  if (finished && On(OutpOptions->AutoReport)) ShowOPReport(*this);
  // A step that failed (also one that batch mode took on unsolved) leaves
  // the model as the last converged step left it: its states, matrix, time
  // and the history of its shafts and dynamic elements. The host's next
  // step is solved as if this one had never been asked.
  if (started && !converged) {
    // A stabilised start that failed is still to be made.
    CalcMode = startMode;
    start.Put(*this);
    Solver.PutPointStart(HostPointStart);
    HostJacobianKey.Valid = keptKey;
    HostConvergedFieldsValid = keptFields;
  }
  // A point whose time could not be advanced ("calculation stopped") is no
  // step done.
  return converged && finished && advanced;
}

// ---- progress box ----------------------------------------------------------------------------

namespace {
// The time as the progress box shows it. A host's step shows the time it
// starts at, which the step before showed last: the text formatted then
// serves again while the time and everything its formatting reads (the
// time's format and factor, the separators) are as they were.
const std::string& ProgressTimeText(TUnitSystem Units, double Time) {
  struct TKept {
    bool Valid = false;
    double Time = 0;
    double Factor = 0;
    std::string Format;
    char Decimal = 0;
    char Thousand = 0;
    std::string Text;
  };
  thread_local TKept kept;
  const double factor = ParTypeFactors[ptTime][Units];
  const std::string& format = ParTypeFormats[ptTime][Units];
  const char decimal = FormatSettings.DecimalSeparator;
  const char thousand = FormatSettings.ThousandSeparator;
  // Times and factors compare bit for bit (0 and -0 format apart).
  if (!kept.Valid || std::memcmp(&kept.Time, &Time, sizeof Time) != 0 ||
      std::memcmp(&kept.Factor, &factor, sizeof factor) != 0 || kept.Format != format ||
      kept.Decimal != decimal || kept.Thousand != thousand) {
    kept.Valid = false;
    kept.Text = FormatParValue(ptTime, Units, "", true, Time);
    kept.Time = Time;
    kept.Factor = factor;
    kept.Format = format;
    kept.Decimal = decimal;
    kept.Thousand = thousand;
    kept.Valid = true;
  }
  return kept.Text;
}
} // namespace

void TModelform::UpdateModelProgressBox() {
  TZOLsimProgrbox* box = ModelProgressBox();
  const bool series = CalcMode == cmDesSeries || CalcMode == cmStStSeries ||
                      CalcMode == cmTransient || CalcMode == cmTransInitStSt;
  box->Label1->SetVisible(series);
  box->ProgressBar->SetVisible(series);
  // A host's step formats its time for a box that is not shown: the caption
  // waits for the box to be shown.
  if (HostStep && !box->Visible()) {
    box->MarkCaptionStale();
    return;
  }
  MakeProgressCaption();
}

void TModelform::MakeProgressCaption() {
  TZOLsimProgrbox* box = ModelProgressBox();
  box->CaptionMade();
  const std::string& at = ProgressTimeText(ModelUnitSystem(), TransTime);
  std::string text;
  switch (CalcMode) {
  case cmDesSeries:
    box->Label1->SetCaption("DP Series Points");
    text = "Calculating Design Pt. Series, Point:" + at;
    break;
  case cmSteadyState:
    text = "Calculating Steady State point";
    break;
  case cmStStSeries:
    text = "Calculating St.St.Series, Point:" + at;
    break;
  case cmTransient:
    text = "Calculating transient, Time:" + at;
    break;
  case cmTransInitStSt:
    text = "Calculating initial St.State for transient";
    break;
  default:
    text = "Calculating Design point";
  }
  box->SetCaption(text);
}
