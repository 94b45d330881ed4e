// The evaluation pass and the phase broadcasts.
//
// One pass computes the whole model once for the solver's current states:
//   1. the ambient conditions for the mode and time, totals to zero, every
//      component marked not calculated;
//   2. CalcListBegin of every entry of the calculation list;
//   3. Calc and at once CalcEnd of every entry, in list order;
//   4. shaft power total, then the components' contributions to the totals;
//   5. derived totals: FN = FG - RD, FNinst = FN - DSpill - DAftbody,
//      TSFC = Wf / FN, TSFCinst = Wf / FNinst, SFCshaft = Wf / PWshaft, each
//      0 when its divisor is within 1e-14 of zero;
//   6. the output array rebuilt in four sections (ambient, components in
//      diagram order, global performance, calculated columns);
//   7. the additional outputs, then CalcListEnd of every entry.
// The first step that fails sets SimError to its kind and ends the pass with
// False; no exception leaves the pass.
//
// Speed: this runs once per residual evaluation of the solver. After the
// first pass of a point it allocates nothing: the output entries are updated
// in place and names are built in a reused buffer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/SysUtils.h"
#include "source/options/TransOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/ModelForm.h"

namespace {

constexpr int32_t PassExceptionHelpCtx = 81407;
constexpr int32_t AdditionalOutputExceptionHelpCtx = 81324;

const TMsgDlgButtons OkHelp{mbOK, mbHelp};

// The message of the exception being handled.
std::string CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown";
  }
}

double GuardedRatio(double Num, double Den) {
  return std::fabs(Den) <= 1e-14 ? 0.0 : Num / Den;
}

} // namespace

// ---- the pass ------------------------------------------------------------------------

bool TModelform::ResetGlobalModelParameters(TCalcMode Mode) {
  if (Mode != cmGenerateABCD && FlightConditions &&
      !FlightConditions->SetAmbConditions(Mode, TransTime))
    return false;
  if (Mode <= cmDesign && ModelAutoResetToDesign() && FlightConditions)
    FlightConditions->ResetToDesign();
  ResetShaftsForPass();
  for (TZOLcomp* c : CalcList)
    c->Compform->CalculationReset();
  FGtotal = RDtotal = FNtotal = FNtotalInstalled = TSFCtotalInstalled = 0;
  TotalDSpill = TotalDAftbody = 0;
  Wftotal = Wtotal = Aexittotal = A0total = A1total = OPRtotal = 0;
  ShaftPowerOutTotal = 0;
  if (Mode == cmDesign) Dynamics.ResetUsedBleedFlows();
  return true;
}

void TModelform::CalcGlobalModelParameters() {
  FNtotal = FGtotal - RDtotal;
  FNtotalInstalled = FNtotal - TotalDSpill - TotalDAftbody;
  TSFCtotalInstalled = GuardedRatio(Wftotal, FNtotalInstalled);
  TSFCtotal = GuardedRatio(Wftotal, FNtotal);
  SFCshafttotal = GuardedRatio(Wftotal, ShaftPowerOutTotal);
}

bool TModelform::Calc(TCalcMode Mode) {
  SetSimError(seNone);
  // The component and the step that run, for the report of an exception.
  TZOLcomp* current = nullptr;
  TPassStep step = psModel;
  try {
    if (!ResetGlobalModelParameters(Mode)) return false;

    step = psCalcListBegin;
    for (TZOLcomp* c : CalcList) {
      current = c;
      if (!c->Compform->CalcListBegin(Mode)) return FailPass(seCalcListBegin);
    }
    for (TZOLcomp* c : CalcList) {
      current = c;
      step = psCalc;
      if (!c->Compform->Calc(Mode)) return FailPass(seCompCalc);
      step = psCalcEnd;
      if (!c->Compform->CalcEnd(Mode)) return FailPass(seCalcEnd);
    }
    step = psModel;

    ShaftPowerOutTotal = Dynamics.ShaftPowerSurplus();
    for (TZOLcomp* c : CalcList)
      if (!c->Compform->CalcModelGlobalParameterSums(Mode)) return FailPass(seCalcModelGlobals);
    CalcGlobalModelParameters();
    CalcMode = Mode;
    UpdateOutputParameterArray();
    if (!CalcAdditionalOutputPass(Mode, false)) return false;

    step = psCalcListEnd;
    for (TZOLcomp* c : CalcList) {
      current = c;
      if (!c->Compform->CalcListEnd(Mode)) return FailPass(seCalcListEnd);
    }
    step = psModel;
    if (Mode == cmDesign && ModelAutoResetToDesign()) SetModelChanged();
    return true;
  } catch (...) {
    ReportPassException(step, current);
    return false;
  }
}

bool TModelform::FailPass(TSimulationError Error) {
  SetSimError(Error);
  return false;
}

void TModelform::ReportPassException(TPassStep Step, TZOLcomp* Comp) {
  static constexpr TSimulationError errors[] = {seModelCalc, seCalcListBegin, seCompCalc, seCalcEnd,
                                                seCalcListEnd};
  static constexpr const char* methods[] = {"", "CalcListBegin", "Calc", "CalcEnd", "CalcListEnd"};
  if (!Comp) Step = psModel;
  SetSimError(errors[Step]);
  bool silent = false, zol = false;
  try {
    throw;
  } catch (const EAbort&) {
    silent = true;
  } catch (const ZOLexception&) {
    zol = true;
  } catch (...) {
  }
  if (silent) return;
  const std::string msg = CurrentExceptionMessage();
  if (Step == psModel) {
    ModelMessageDlg(msg + " exception in Model Calc method", mtError, OkHelp, PassExceptionHelpCtx);
  } else if (Step == psCalc && zol) {
    ModelMessageDlg(msg, mtError, OkHelp, PassExceptionHelpCtx);
  } else {
    const std::string text =
        msg + " exception in " + methods[Step] + " method of" + "\r\n" + Comp->CompIDstr();
    if (Step == psCalcListBegin)
      MessageDlg(text, mtError, OkHelp, PassExceptionHelpCtx); // also in batch mode
    else
      ModelMessageDlg(text, mtError, OkHelp, PassExceptionHelpCtx);
  }
}

// ---- output array -------------------------------------------------------------------

void TModelform::UpdateOutputParameterArray() {
  RebuildOutputArray(true);
}

void TModelform::UpdateOutputParameterArrayForOutputLists() {
  RebuildOutputArray(false);
}

void TModelform::RebuildOutputArray(bool Bookkeeping) {
  TOutputParameterArray& a = OutputParameterArray;
  a.CalcMode = CalcMode;
  a.ClearOutputDataArrays();
  if (FlightConditions) FlightConditions->PostOutputs();
  if (Bookkeeping) a.ComponentOutputDataArrayFirst = a.Length();
  const int n = ModelBox->ControlCount();
  for (int i = 0; i < n; ++i) {
    TZOLcompform* f = ModelComponentFormAt(i);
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
  for (int i = 0; i < n; ++i)
    if (TZOLcompform* f = ModelComponentFormAt(i)) f->OutputDataToArraysEnd();
}

TZOLcompform* TModelform::ModelComponentFormAt(int Index) const {
  auto* c = dynamic_cast<TZOLcomp*>(ModelBox->Controls(Index));
  if (!c || !c->Compform) return nullptr;
  return IsModelCompform(c->Compform) ? c->Compform : nullptr;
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
  if (!ObjectOrientedOutputNames()) {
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

// ---- additional outputs -------------------------------------------------------------------

bool TModelform::CalcAdditionalOutputPass(TCalcMode Mode, bool Converged) {
  for (TZOLcomp* c : CalcList) {
    TZOLcompform* f = c->Compform;
    try {
      if (f->CalcAdditionalOutput(Mode, Converged)) continue;
      if (SimError() == seNone) SetSimError(seOutput);
      if (!ContinueOnError() && !f->ErrorWarningText.empty()) {
        const int answer = MessageDlg(f->ErrorWarningText, mtError, TMsgDlgButtons{mbOK, mbAbort},
                                      f->ErrorWarningHelpContext);
        if (answer == mrAbort) return false;
      }
    } catch (...) {
      SetSimError(seOutput);
      ModelMessageDlg("Exception error in Additional Output calculation in\r\n" + c->CompIDstr(),
                      mtError, OkHelp, AdditionalOutputExceptionHelpCtx);
    }
  }
  const bool outputEnd = CalcAdditionalOutputEnd(Mode, Converged);
  const bool parsEnd = outputEnd && CalcAdditionalParsEnd(Mode, Converged);
  return outputEnd && parsEnd;
}

bool TModelform::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  for (TZOLcomp* c : CalcList) {
    try {
      if (!c->Compform->CalcAdditionalOutputEnd(Mode, Converged)) return false;
    } catch (...) {
      // Ignored: the next component follows.
    }
  }
  CopyCalculatedColumnValues();
  return true;
}

bool TModelform::CalcAdditionalParsEnd(TCalcMode Mode, bool Converged) {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcAdditionalParsEnd(Mode, Converged)) return false;
  return true;
}

// ---- phase broadcasts -------------------------------------------------------------------

bool TModelform::CalcStart(TCalcMode Mode) {
  RunTimeCaseControlActive = false;
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcStart(Mode)) return false;
  if (FlightConditions && !FlightConditions->CalcStart(Mode)) return false;
  if (Mode > cmDesign) AtDesignPoint = false;
  return true;
}

bool TModelform::CalcNewStateStart(TCalcMode Mode) {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcNewStateStart(Mode)) return false;
  return true;
}

bool TModelform::CalcNewStateBegin(TCalcMode Mode) {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcNewStateBegin(Mode)) return false;
  return true;
}

bool TModelform::CalcNewStateEnd(TCalcMode Mode) {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcNewStateEnd(Mode)) return false;
  return true;
}

bool TModelform::CalcFinish(TCalcMode Mode) {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcFinish(Mode)) return false;
  return FlightConditions ? FlightConditions->CalcFinish(Mode) : true;
}

bool TModelform::CalcFinally(TCalcMode Mode) {
  for (TZOLcomp* c : CalcList) {
    try {
      c->Compform->CalcFinally(Mode);
    } catch (...) {
      ShowBroadcastException(c);
    }
  }
  if (FlightConditions && !FlightConditions->CalcFinally(Mode)) return false;
  HideProgressBox();
  return true;
}

bool TModelform::CalcSimulationFinish() {
  Simulating = false;
  for (TZOLcomp* c : CalcList) {
    try {
      c->Compform->CalcSimulationFinish();
    } catch (...) {
      ShowBroadcastException(c);
    }
  }
  return true;
}

void TModelform::ShowBroadcastException(TZOLcomp* Comp) {
  MessageDlg(
      Format("Exception in %s. Message: %s", {Comp->Compform->IDstr(), CurrentExceptionMessage()}),
      mtError, TMsgDlgButtons{mbOK}, 0);
}

bool TModelform::InitTransient() {
  RunTimeCaseControlActive = false;
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->InitTransient()) return false;
  return true;
}

bool TModelform::CalcInitComponents() {
  for (TZOLcomp* c : CalcList)
    if (!c->Compform->CalcInit()) return false;
  return true;
}

void TModelform::CalculationReset() {
  for (TZOLcomp* c : CalcList)
    c->Compform->CalculationReset();
}

void TModelform::ResetComp() {
  for (TZOLcomp* c : CalcList)
    c->Compform->ResetComp();
}

void TModelform::SaveDeterioration() {
  for (TZOLcomp* c : CalcList)
    c->Compform->SaveDeterioration();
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

void EchoLoggedError(const std::string& Msg, TMsgDlgType Type) {
  if (!std::getenv("ZOL_ECHO_DIALOGS")) return;
  std::string text = Msg;
  for (char& c : text)
    if (c == '\r') c = ' ';
  const char* kind = Type == mtWarning        ? "Warning"
                     : Type == mtInformation  ? "Information"
                     : Type == mtConfirmation ? "Confirmation"
                                              : "Error";
  std::fprintf(stderr, "[%s] %s\n", kind, text.c_str());
}
} // namespace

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
