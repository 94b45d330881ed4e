// The model's side of the evaluation pass: the pass and the phase broadcasts
// are the engine's (source/engine/CalcPass.h); the model window keeps their
// names and hands the engine its calculation list. Here too: the output
// array rebuilt in four sections (ambient, components in diagram order,
// global performance, calculated columns), posting outputs, and the model's
// messages and error log.
//
// Speed: the output array is rebuilt at most once per pass, and in a solve's
// pass only when something reads it. After the first pass of a point it
// allocates nothing: the output entries are updated in place and
// names are built in a reused buffer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <vector>

#include "platform/MessageEcho.h"
#include "platform/SysUtils.h"
#include "source/options/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/maps/maphnd.h"
#include "source/model/Finally.h"
#include "source/model/LoggedMessages.h"
#include "source/model/ModelForm.h"
#include "source/output/OutputOptions.h"

// ---- the pass ------------------------------------------------------------------------

TCalcPass& TModelform::PassOverCalcList() {
  // Refilled only when the list changed, so that a broadcast that a
  // component starts from within another leaves the outer one's list alone.
  std::vector<ICalcProtocol*>& l = FPass.List;
  bool same = l.size() == CalcList.size();
  for (size_t i = 0; same && i < l.size(); ++i)
    same = l[i] == static_cast<ICalcProtocol*>(CalcList[i]->Compform);
  if (same) return FPass;
  l.clear();
  for (TZOLcomp* c : CalcList)
    l.push_back(c->Compform);
  return FPass;
}

bool TModelform::ResetGlobalModelParameters(TCalcMode Mode) {
  return PassOverCalcList().ResetGlobalModelParameters(Mode);
}

void TModelform::CalcGlobalModelParameters() {
  FPass.CalcGlobalModelParameters();
}

bool TModelform::Calc(TCalcMode Mode) {
  if (!PassOverCalcList().Calc(Mode)) return false;
  if (Mode == cmDesign && ModelAutoResetToDesign()) SetModelChanged();
  return true;
}

// ---- output array -------------------------------------------------------------------

void TModelform::UpdateOutputParameterArray() {
  RebuildOutputArray(true);
}

void TModelform::UpdateOutputParameterArrayForOutputLists() {
  RebuildOutputArray(false);
}

// A solve's pass rebuilds the array only when something reads it; the point
// is posted from the rebuild at the end of the solve. Reads late in a pass
// (equation controls' errors, additional outputs) run the deferred rebuild
// on their first access, while the components still hold the pass's state.
// A read early in a pass (before the pass's own rebuild: the last pass's
// figures) would come after that state is gone - the pass starts by
// zeroing the model totals - so such reads are learnt from the first pass of
// each solve, whose early reads find the array the last point left, and once
// one was seen every pass rebuilds.
void TModelform::UpdatePassOutputParameterArray() {
  TOutputParameterArray& a = OutputParameterArray;
  if (FSolvingPoint && a.Accesses() != FAccessesAtPassStart) FEarlyPassReads = true;
  if (DeferPassOutputs && FSolvingPoint && !FEarlyPassReads) {
    if (!a.OnStaleAccess) a.OnStaleAccess = [this] { RunDeferredPassOutputs(); };
    if (!a.OnStalePartialAccess)
      a.OnStalePartialAccess = [this](TObject* Owner) { return RefreshPassOutputsOf(Owner); };
    FDeferredStateLost = false;
    a.MarkStale();
    return;
  }
  RebuildPassOutputs();
}

void TModelform::RunDeferredPassOutputs() {
  // Read after the next pass started: the state of the deferred pass is
  // gone, and the array keeps the last rebuilt figures. The passes from here
  // on rebuild.
  if (FDeferredStateLost) {
    FEarlyPassReads = true;
    return;
  }
  RebuildPassOutputs();
}

// A read of one output late in a pass (an additional output's expression
// reading a split fraction, say) needs only the form that posts it: that
// form alone reposts, as in the deferred rebuild, and the rest waits. The
// deferred rebuild, when something needs it, keeps what was reposted so.
// Only a component form of the diagram stands alone (the array checks that
// the form's postings are its own and repeat those of the last full
// rebuild). In a point's first passes, before a rebuild of this point
// recorded its postings, the form's names are built and compared with the
// recorded ones, as are its units.
bool TModelform::RefreshPassOutputsOf(TObject* Owner) {
  if (!PartialPassOutputs || FDeferredStateLost || !Owner) return false;
  TZOLcompform* form = nullptr;
  for (TZOLcomp* c : KeptDiagramBlocks())
    if (c && c->Compform && static_cast<TObject*>(c->Compform) == Owner) {
      form = ModelComponentForm(c);
      break;
    }
  if (!form) return false;
  TOutputParameterArray& a = OutputParameterArray;
  a.CalcMode = CalcMode;
  const bool namesKnown = FPassOutputsKept && KnownPassNames && FSolvingPoint && FPassNamesKnown;
  if (!a.BeginOwnerRefresh(Owner, namesKnown)) return false;
  try {
    form->OutputDataTo(otOutpArrays);
  } catch (...) {
    // The deferred rebuild that follows meets the failure as it would have.
    a.EndOwnerRefresh();
    return false;
  }
  return a.EndOwnerRefresh();
}

void TModelform::PassStarting() {
  // Where this pass reads the maps: the converged state's pass is checked.
  TMapReadRecord::Begin();
  TOutputParameterArray& a = OutputParameterArray;
  if (a.Stale()) FDeferredStateLost = true;
  FAccessesAtPassStart = a.Accesses();
}

void TModelform::SettlePassOutputs() {
  TOutputParameterArray& a = OutputParameterArray;
  // A last pass that failed before its rebuild leaves the figures last built.
  if (a.Stale()) {
    if (FDeferredStateLost)
      a.DropStale();
    else
      a.Refresh();
  }
  if (FCalcColCopyPending) CopyCalculatedColumnValues();
  FEarlyPassReads = FDeferredStateLost = false;
  FPointOutputsKept = FPassOutputsKept;
}

// A point's tables and hosts take its outputs once more after its solve
// (the converged additional outputs and the end of the point may have moved
// values). The names and units are those the solve's rebuild left: nothing
// but the point's own code ran since, so values suffice, the names compared;
// within a host's point or step they are known as a pass knows them (no
// host call or window comes between its solve and its tables).
void TModelform::UpdatePointOutputParameterArray() {
  if (FPointOutputsKept && RepeatOutputPostings(KnownPassNames && (HostStep || HostPoint))) return;
  RebuildOutputArray(true);
}

bool TModelform::RepeatOutputPostings(bool NamesKnown) {
  TOutputParameterArray& a = OutputParameterArray;
  a.CalcMode = CalcMode;
  if (!a.BeginValuesRebuild(NamesKnown)) return false;
  try {
    RebuildOutputArray(true, true);
  } catch (...) {
    a.EndValuesRebuild();
    throw;
  }
  return a.EndValuesRebuild();
}

void TModelform::RebuildPassOutputs() {
  // A host's point configured as the host's last one repeats that point's
  // postings (the array checks that they do, as far as their order and
  // kinds tell).
  const bool held = HostConfigurationHeld && FSolvingPoint;
  if ((FPassOutputsKept || held) &&
      RepeatOutputPostings(KnownPassNames && FSolvingPoint && (FPassNamesKnown || held))) {
    FPassOutputsKept = true;
    FPassNamesKnown = FSolvingPoint;
    return;
  }
  // (Not kept should the rebuild fail on the way.)
  FPassOutputsKept = false;
  RebuildOutputArray(true);
  FPassOutputsKept = true;
  FPassNamesKnown = FSolvingPoint;
}

namespace {
// The model forms of the blocks as the last rebuild found them: whether a
// form is a model form depends on its class alone, and the test is not cheap
// for every block in every pass. An entry is taken again only for the same
// form of the same class.
struct TKnownForm {
  const TZOLcompform* Form = nullptr;
  const std::type_info* Type = nullptr;
  bool IsModel = false;
};
struct TKnownForms {
  std::vector<TKnownForm> Forms;
  // A rebuild started from within another (of any model) finds the forms
  // without the list, leaving the outer one's alone.
  int Depth = 0;
};
thread_local TKnownForms KnownForms;
} // namespace

void TModelform::RebuildOutputArray(bool Bookkeeping, bool ValuesOnly) {
  TOutputParameterArray& a = OutputParameterArray;
  a.CalcMode = CalcMode;
  // (A full rebuild begun within a values-only one ends that one unmatched.)
  if (!ValuesOnly) a.ClearOutputDataArrays();
  if (OutpOptions) OutpOptions->HoldCompositionSelection();
  TFinally selectionRelease([this] {
    if (OutpOptions) OutpOptions->ReleaseCompositionSelection();
  });
  if (FlightConditions) FlightConditions->PostOutputs();
  if (Bookkeeping) a.ComponentOutputDataArrayFirst = a.Length();
  // The blocks as last listed: the model box's other children (station
  // labels) have no form, and a type test per child and pass is not cheap.
  const std::vector<TZOLcomp*>& blocks = KeptDiagramBlocks();
  TKnownForms& known = KnownForms;
  struct TDepth {
    int& Depth;
    ~TDepth() { --Depth; }
  } depth{++known.Depth};
  const bool listed = known.Depth == 1;
  if (listed && known.Forms.size() < blocks.size()) known.Forms.resize(blocks.size());
  // The list is reached once: finding a thread's variable is a call each
  // time, and a rebuild started from within this one leaves the list alone.
  TKnownForm* const forms = listed ? known.Forms.data() : nullptr;
  // ModelComponentForm of block i.
  auto formOf = [&](size_t i) -> TZOLcompform* {
    TZOLcomp* c = blocks[i];
    if (!forms) return ModelComponentForm(c);
    TZOLcompform* f = c ? c->Compform : nullptr;
    if (!f) return nullptr;
    TKnownForm& k = forms[i];
    const std::type_info* type = &typeid(*f);
    if (k.Form != f || k.Type != type) k = {f, type, IsModelCompform(f)};
    return k.IsModel ? f : nullptr;
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    TZOLcompform* f = formOf(i);
    if (!f) continue;
    if (Bookkeeping) f->OutputDataArrayFirst = a.Length();
    f->OutputDataTo(otOutpArrays);
    if (Bookkeeping) f->OutputDataArrayLast = a.Length() - 1;
  }
  if (Bookkeeping) a.GlobalOutputDataArrayFirst = a.Length();
  AddGlobalDataToArrays();
  if (Bookkeeping) a.CalcOutputDataArrayFirst = a.Length();
  AddCalcFieldsToArray();
  if (!Bookkeeping) return;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (TZOLcompform* f = formOf(i)) f->OutputDataToArraysEnd();
}

TZOLcompform* TModelform::ModelComponentFormAt(int Index) const {
  return ModelComponentForm(dynamic_cast<TZOLcomp*>(ModelBox->Controls(Index)));
}

TZOLcompform* TModelform::ModelComponentForm(TZOLcomp* Block) {
  if (!Block || !Block->Compform) return nullptr;
  return IsModelCompform(Block->Compform) ? Block->Compform : nullptr;
}

void TModelform::FillOutputNames(TStrings* Names) {
  UpdateOutputParameterArrayForOutputLists();
  Names->BeginUpdate();
  Names->Clear();
  for (const TOutputParameter& p : OutputParameterArray)
    Names->Add(p.S_name);
  Names->EndUpdate();
}

// ---- posting --------------------------------------------------------------------------

void TModelform::AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                             const std::string& ANameStr, double AValue, TParType AParType,
                             TUnitSystem AUnitSystem) {
  if (OutputTarget == otOPreport) {
    AddReportParValue(ANameStr, AParType, AUnitSystem, AValue);
    return;
  }
  OutputParameterArray.AddToOutputDataArrays(aOwningForm, ANameStr, AValue, AParType, AUnitSystem);
}

void TModelform::AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                             const std::string& ANameStr, double AValue, const std::string& AFormat,
                             const std::string& AUnitStr) {
  if (OutputTarget == otOPreport) {
    AddReportFormattedValue(ANameStr, AFormat, AUnitStr, AValue);
    return;
  }
  OutputParameterArray.AddToOutputDataArrays(aOwningForm, ANameStr, AValue, AFormat, AUnitStr);
}

void TModelform::AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                             const std::string& AnObjectNameStr, const std::string& AParamNameStr,
                             const std::string& AStationString, double AValue, TParType AParType,
                             TUnitSystem AUnitSystem) {
  // Built in a buffer that keeps its capacity: no allocation per pass.
  FNameBuf.clear();
  if (!OutputNamesNeeded(OutputTarget)) {
    // The names of this pass are known: the value goes to its place.
  } else if (!ObjectOrientedOutputNames()) {
    FNameBuf.append(AParamNameStr).append(AStationString);
  } else if (!AnObjectNameStr.empty()) {
    FNameBuf.append(AnObjectNameStr).append(".").append(AParamNameStr);
  } else {
    FNameBuf.append("F").append(AStationString).append(".").append(AParamNameStr);
  }
  if (OutputTarget == otOPreport) {
    AddReportParValue(FNameBuf, AParType, AUnitSystem, AValue);
    return;
  }
  OutputParameterArray.AddToOutputDataArrays(aOwningForm, FNameBuf, AValue, AParType, AUnitSystem);
}

void TModelform::AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                             const std::string& AParamNameStr, const std::string& AStationString,
                             double AValue, TParType AParType, TUnitSystem AUnitSystem) {
  static const std::string noObject;
  AddToOutput(aOwningForm, OutputTarget, noObject, AParamNameStr, AStationString, AValue, AParType,
              AUnitSystem);
}

// ---- additional outputs and phase broadcasts -----------------------------------------------

bool TModelform::CalcAdditionalOutputPass(TCalcMode Mode, bool Converged) {
  return PassOverCalcList().CalcAdditionalOutputPass(Mode, Converged);
}

bool TModelform::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  return PassOverCalcList().CalcAdditionalOutputEnd(Mode, Converged);
}

bool TModelform::CalcAdditionalParsEnd(TCalcMode Mode, bool Converged) {
  return PassOverCalcList().CalcAdditionalParsEnd(Mode, Converged);
}

bool TModelform::CalcStart(TCalcMode Mode) {
  FPassOutputsKept = FPointOutputsKept = false;
  if (!PassOverCalcList().CalcStart(Mode)) return false;
  if (Mode > cmDesign) AtDesignPoint = false;
  return true;
}

bool TModelform::CalcNewStateStart(TCalcMode Mode) {
  FPassOutputsKept = FPointOutputsKept = false;
  return PassOverCalcList().CalcNewStateStart(Mode);
}

bool TModelform::CalcNewStateBegin(TCalcMode Mode) {
  return PassOverCalcList().CalcNewStateBegin(Mode);
}

bool TModelform::CalcNewStateEnd(TCalcMode Mode) {
  FPassOutputsKept = false;
  return PassOverCalcList().CalcNewStateEnd(Mode);
}

bool TModelform::CalcFinish(TCalcMode Mode) {
  return PassOverCalcList().CalcFinish(Mode);
}

bool TModelform::CalcFinally(TCalcMode Mode) {
  FPassOutputsKept = FPointOutputsKept = false;
  if (!PassOverCalcList().CalcFinally(Mode)) return false;
  HideProgressBox();
  return true;
}

bool TModelform::CalcSimulationFinish() {
  Simulating = false;
  // The run's rows are kept from here on.
  CaseTables.CommitRows();
  return PassOverCalcList().CalcSimulationFinish();
}

bool TModelform::InitTransient() {
  return PassOverCalcList().InitTransient();
}

bool TModelform::CalcInitComponents() {
  return PassOverCalcList().CalcInitComponents();
}

void TModelform::CalculationReset() {
  PassOverCalcList().CalculationReset();
}

void TModelform::ResetComp() {
  PassOverCalcList().ResetComp();
}

void TModelform::SaveDeterioration() {
  PassOverCalcList().SaveDeterioration();
}

void TModelform::BeforeRunSimulation() {
  Simulating = true;
  InitProgressBox();
  for (TZOLcomp* c : DiagramBlocks())
    if (c->Compform) c->Compform->BeforeRunSimulation();
}

void TModelform::ResetAllUnits() {
  if (FlightConditions) FlightConditions->SetUnits();
  const int n = ModelBox->ControlCount();
  for (int i = 0; i < n; ++i)
    if (auto* f = static_cast<TZOLmodelcompform*>(ModelComponentFormAt(i))) f->SetUnits();
}

bool TModelform::InitMaps() {
  const int n = ModelBox->ControlCount();
  for (int i = 0; i < n; ++i)
    if (auto* f = static_cast<TZOLmodelcompform*>(ModelComponentFormAt(i)))
      if (!f->InitMaps()) return false;
  return true;
}

// ---- messages ---------------------------------------------------------------------------

namespace {
// An error that goes to the error log instead of a dialog is printed on
// stderr as the dialog service prints its messages (ZOL_ECHO_DIALOGS set),
// so that a host running in batch mode can tell why a point failed. A
// message that the model routine shows as a dialog right after logging it is
// printed once, by the dialog service.
struct TLogEcho {
  bool DialogFollows = false;
  TMsgDlgType Type = mtError;
};
TLogEcho LogEcho;
int64_t LoggedMessages = 0;

void EchoLoggedError(const std::string& Msg, TMsgDlgType Type) {
  const char* kind = Type == mtWarning        ? "Warning"
                     : Type == mtInformation  ? "Information"
                     : Type == mtConfirmation ? "Confirmation"
                                              : "Error";
  zol::EchoMessage(kind, Msg);
}
} // namespace

int64_t LoggedMessageCount() {
  return LoggedMessages + zol::MessagesShown();
}

int TModelform::ModelMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                int32_t HelpCtx) {
  const bool batch = ContinueOnError();
  if (DlgType == mtError) ++ModelErrorCount;
  LogEcho = {!batch, DlgType};
  try {
    LogErrorMessage(Msg, HelpCtx, LogErrorsInTextReport());
  } catch (...) {
    LogEcho = {};
    throw;
  }
  LogEcho = {};
  if (batch) return 0;
  return MessageDlg(Msg, DlgType, Buttons, HelpCtx);
}

bool TModelform::ContinueOnError() const {
  return TransOptions && TransOptions->ContinueOnError->Checked();
}

void TModelform::LogErrorMessage(const std::string& Msg, int32_t HelpCtx, bool ReportMessageNow) {
  // The solver writes the message a failed pass recorded (this member
  // itself) to the log: that message was printed when it was recorded.
  if (&Msg != &LastErrorMessage && !LogEcho.DialogFollows) EchoLoggedError(Msg, LogEcho.Type);
  if (&Msg != &LastErrorMessage) ++LoggedMessages;
  LastErrorMessage = Msg;
  LastErrorHelpCtx = HelpCtx;
  if (!ReportMessageNow) return;
  TStringList& r = ReportLines;
  const int before = r.Count();
  r.BeginUpdate();
  if (before > 1) {
    if (ReportAutoClear())
      r.Clear();
    else
      r.Add(" ");
  } else {
    r.Clear();
    r.Add("ERROR LOG");
  }
  r.Add(Format("%s at %s %s", {SimulationErrorTexts[SimError()],
                               CalcMode == cmTransient ? "Transient time" : "Steady state point",
                               FormatParValue(ptTime, ModelUnitSystem(), "", true, TransTime)}));
  std::string text = Msg;
  if (GlobalAFQUIR && !GlobalAFQUIR->ErrorStr.empty()) text = GlobalAFQUIR->ErrorStr + text;
  if (HelpCtx != 0) text += "\r\nHelp context nr.:" + IntToStr(HelpCtx);
  // The report's lines always end with a line break; the message starts a line.
  TStringList lines;
  lines.SetText(text);
  r.AddStrings(&lines);
  r.EndUpdate();
  if (before < 2)
    ReportFrame1.GoBackToTop();
  else
    ReportFrame1.GoToEnd();
}
