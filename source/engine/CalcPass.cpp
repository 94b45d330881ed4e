#include "source/engine/CalcPass.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/gas/GasProps.h"

namespace {

// The notes of NoteLimitedValue until the pass takes them after the
// component that made them.
struct TPendingLimits {
  static constexpr size_t kKept = 4;
  TLimitedValue Notes[kKept];
  size_t Count = 0;
};
thread_local TPendingLimits PendingLimits;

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

bool TCalcPass::ResetGlobalModelParameters(TCalcMode Mode) {
  if (Mode != cmGenerateABCD && C.FlightConditions &&
      !C.FlightConditions->SetAmbConditions(Mode, C.TransTime))
    return false;
  if (Mode <= cmDesign && C.ModelAutoResetToDesign() && C.FlightConditions)
    C.FlightConditions->ResetToDesign();
  for (const auto& s : C.Dynamics.Shafts) {
    s->Pabsorbed = 0;
    s->Speed_is_Set = false;
  }
  for (ICalcProtocol* e : List)
    e->CalculationReset();
  C.FGtotal = C.RDtotal = C.FNtotal = C.FNtotalInstalled = C.TSFCtotalInstalled = 0;
  C.TotalDSpill = C.TotalDAftbody = 0;
  C.Wftotal = C.Wtotal = C.Aexittotal = C.A0total = C.A1total = C.OPRtotal = 0;
  C.ShaftPowerOutTotal = 0;
  if (Mode == cmDesign) C.Dynamics.ResetUsedBleedFlows();
  return true;
}

void NoteLimitedValue(bool FailsPoint, const char* Key, const char* Text,
                      std::initializer_list<double> Values) {
  TPendingLimits& p = PendingLimits;
  // The same note again (an iteration inside the component) keeps its first.
  for (size_t k = 0; k < p.Count; ++k)
    if (p.Notes[k].Key == Key) return;
  if (p.Count == TPendingLimits::kKept) return;
  auto& n = p.Notes[p.Count++];
  n.FailsPoint = FailsPoint;
  n.Key = Key;
  n.Text = Text;
  n.Count = std::min(Values.size(), size_t{4});
  std::copy_n(Values.begin(), n.Count, n.Values);
}

void TCalcPass::CalcGlobalModelParameters() {
  C.FNtotal = C.FGtotal - C.RDtotal;
  C.FNtotalInstalled = C.FNtotal - C.TotalDSpill - C.TotalDAftbody;
  C.TSFCtotalInstalled = GuardedRatio(C.Wftotal, C.FNtotalInstalled);
  C.TSFCtotal = GuardedRatio(C.Wftotal, C.FNtotal);
  C.SFCshafttotal = GuardedRatio(C.Wftotal, C.ShaftPowerOutTotal);
}

bool TCalcPass::Calc(TCalcMode Mode) {
  ++FPassSerial;
  FAdditionalWaiting = false;
  C.PassStarting();
  C.SetSimError(seNone);
  FGasDataExcess = {};
  ClearGasDataExcess();
  FLimitedCount = 0;
  PendingLimits.Count = 0;
  FFailedEntry = nullptr;
  // The entry and the step that run, for the report of an exception.
  ICalcProtocol* current = nullptr;
  TPassStep step = psModel;
  try {
    if (!ResetGlobalModelParameters(Mode)) return false;

    step = psCalcListBegin;
    for (ICalcProtocol* e : List) {
      current = e;
      if (!e->CalcListBegin(Mode)) return FailPass(seCalcListBegin);
    }
    // This thread's notes, reached once for the pass rather than after
    // every component.
    const TGasDataNotes& gasNotes = ThisThreadGasDataNotes();
    const TPendingLimits& pending = PendingLimits;
    for (ICalcProtocol* e : List) {
      current = e;
      step = psCalc;
      if (!e->Calc(Mode)) return FailComponent(e, seCompCalc);
      step = psCalcEnd;
      if (!e->CalcEnd(Mode)) return FailComponent(e, seCalcEnd);
      if (GasDataBreached(gasNotes)) [[unlikely]]
        NoteGasDataExcess(e);
      if (pending.Count) [[unlikely]]
        TakeLimitedValues(e);
    }
    step = psModel;

    C.ShaftPowerOutTotal = C.Dynamics.ShaftPowerSurplus();
    for (ICalcProtocol* e : List)
      if (!e->CalcModelGlobalParameterSums(Mode)) return FailPass(seCalcModelGlobals);
    CalcGlobalModelParameters();
    C.CalcMode = Mode;
    C.UpdatePassOutputParameterArray();
    if (AdditionalOutputsMayWait()) {
      TOutputParameterArray& a = C.OutputParameterArray;
      if (!a.BeforeStaleRead) a.BeforeStaleRead = [this] { MakeWaitingAdditionalOutputs(); };
      FAdditionalWaiting = true;
      FWaitingMode = Mode;
      a.WaitBeforeStaleRead();
    } else if (!CalcAdditionalOutputPass(Mode, false)) {
      return false;
    }

    step = psCalcListEnd;
    for (ICalcProtocol* e : List) {
      current = e;
      if (!e->CalcListEnd(Mode)) return FailPass(seCalcListEnd);
    }
    return true;
  } catch (...) {
    ReportPassException(step, current);
    return false;
  }
}

void TCalcPass::TakeLimitedValues(ICalcProtocol* Entry) {
  TPendingLimits& p = PendingLimits;
  for (size_t k = 0; k < p.Count && FLimitedCount < kLimitedKept; ++k) {
    TLimitedValue& v = FLimited[FLimitedCount++];
    v = p.Notes[k];
    v.Entry = Entry;
  }
  p.Count = 0;
}

namespace {
std::string LimitedValueText(const TLimitedValue& v) {
  std::vector<TVarRec> args;
  // Temperatures and flows to two decimals, ratios below 1 to five.
  for (size_t k = 0; k < v.Count; ++k)
    args.emplace_back(FormatFloat(std::fabs(v.Values[k]) < 1 ? "0.#####" : "0.##", v.Values[k]));
  return Format(v.Text, args) + " in\r\n" + v.Entry->IDstr();
}
} // namespace

bool TCalcPass::ReportLimitedValuesMet() {
  for (size_t k = 0; k < FLimitedCount; ++k)
    C.ModelMessageDlg(LimitedValueText(FLimited[k]), mtError, TMsgDlgButtons{mbOK}, 0);
  return FLimitedCount > 0;
}

bool TCalcPass::ReportLimitedValues() {
  for (size_t k = 0; k < FLimitedCount; ++k)
    if (FLimited[k].FailsPoint) {
      C.SetSimError(seOutput);
      C.ModelMessageDlg(LimitedValueText(FLimited[k]), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  for (size_t k = 0; k < FLimitedCount; ++k)
    if (C.RepeatedWarnings.First(FLimited[k].Entry, FLimited[k].Key))
      C.ModelMessageDlg(LimitedValueText(FLimited[k]), mtWarning, TMsgDlgButtons{mbOK}, 0);
  return true;
}

void TCalcPass::NoteGasDataExcess(ICalcProtocol* Entry) {
  if (!FGasDataExcess.Entry) FGasDataExcess = TakeGasDataExcess(Entry);
  ClearGasDataExcess();
}

TCalcPass::TGasDataExcess TCalcPass::TakeGasDataExcess(ICalcProtocol* Entry) {
  if (!GasDataBreached()) return {};
  const TGasDataExcess taken{Entry, GasDataExcess(), GasDataShortfall()};
  ClearGasDataExcess();
  return taken;
}

bool TCalcPass::FailComponent(ICalcProtocol* Entry, TSimulationError Error) {
  FFailedEntry = Entry;
  // What it limited before it gave up is part of why.
  if (PendingLimits.Count) TakeLimitedValues(Entry);
  // A component that fails on a state beyond the gas data (a combustor fed
  // at Mach 20) fails for want of that state: say so, as the converged
  // point would, where its own message (if any) names only the symptom.
  if (GasDataBreached()) NoteGasDataExcess(Entry);
  if (FGasDataExcess.Entry) [[unlikely]]
    ReportGasDataBreach(FGasDataExcess);
  return FailPass(Error);
}

void TCalcPass::ReportGasDataBreach(const TGasDataExcess& Excess) {
  const bool high = Excess.T > 0;
  C.ModelMessageDlg(high
                        ? Format("Temperature of %s K is beyond the range of the gas property data "
                                 "(up to %s K): no gas state there in\r\n%s",
                                 {FormatFloat("0", Excess.T), FormatFloat("0", GasDataTmax),
                                  Excess.Entry->IDstr()})
                        : Format("Temperature of %s K is below the range of the gas property data "
                                 "(down to %s K): no gas state there in\r\n%s",
                                 {FormatFloat("0", std::max(0.0, Excess.Low)),
                                  FormatFloat("0", GasDataTmin), Excess.Entry->IDstr()}),
                    mtError, TMsgDlgButtons{mbOK}, 0);
}

bool TCalcPass::FailPass(TSimulationError Error) {
  C.SetSimError(Error);
  return false;
}

void TCalcPass::ReportPassException(TPassStep Step, ICalcProtocol* Entry) {
  static constexpr TSimulationError errors[] = {seModelCalc, seCalcListBegin, seCompCalc, seCalcEnd,
                                                seCalcListEnd};
  static constexpr const char* methods[] = {"", "CalcListBegin", "Calc", "CalcEnd", "CalcListEnd"};
  if (!Entry) Step = psModel;
  C.SetSimError(errors[Step]);
  if (Step == psCalc || Step == psCalcEnd) FFailedEntry = Entry;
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
    C.ModelMessageDlg(msg + " exception in Model Calc method", mtError, OkHelp,
                      PassExceptionHelpCtx);
  } else if (Step == psCalc && zol) {
    C.ModelMessageDlg(msg, mtError, OkHelp, PassExceptionHelpCtx);
  } else {
    const std::string text =
        msg + " exception in " + methods[Step] + " method of" + "\r\n" + Entry->IDstr();
    if (Step == psCalcListBegin)
      MessageDlg(text, mtError, OkHelp, PassExceptionHelpCtx); // also in batch mode
    else
      C.ModelMessageDlg(text, mtError, OkHelp, PassExceptionHelpCtx);
  }
}

// ---- additional outputs -------------------------------------------------------------------

bool TCalcPass::AdditionalOutputsMayWait() const {
  if (!AdditionalOutputsWait || !C.OutputParameterArray.Stale()) return false;
  for (const ICalcProtocol* e : List)
    if (!e->AdditionalOutputMayWait()) return false;
  return true;
}

// Made as the pass would have made them: the pass's state still stands (the
// next pass drops them first). What they fail with is the converged point's
// to report: its own additional outputs follow, and a read between passes
// has no pass left to fail.
void TCalcPass::MakeWaitingAdditionalOutputs() {
  if (!FAdditionalWaiting) return;
  const TSimulationError error = C.SimError();
  CalcAdditionalOutputPass(FWaitingMode, false);
  C.SetSimError(error);
}

bool TCalcPass::CalcAdditionalOutputPass(TCalcMode Mode, bool Converged) {
  FAdditionalWaiting = false;
  // The gas model's answers above its data are extrapolations, no state: a
  // step on the way may pass through them, the converged point may not.
  if (Converged && FGasDataExcess.Entry) {
    C.SetSimError(seOutput);
    ReportGasDataBreach(FGasDataExcess);
    return false;
  }
  // A specification the point did not meet leaves no result either; a value
  // limited to go on is said once.
  if (Converged && FLimitedCount && !ReportLimitedValues()) [[unlikely]]
    return false;
  if (FAdditionalMade.size() != List.size()) FAdditionalMade.assign(List.size(), {});
  // The additional outputs ask the gas model too (a nozzle's final static
  // temperature): a state beyond its data there is as much no result as one
  // in the pass. The first entry that asked for one, kept with what it made.
  TGasDataExcess excess;
  ClearGasDataExcess();
  // This thread's notes, reached once for the pass (as in Calc).
  const TGasDataNotes& gasNotes = ThisThreadGasDataNotes();
  for (size_t k = 0; k < List.size(); ++k) {
    ICalcProtocol* e = List[k];
    TAdditionalMade& made = FAdditionalMade[k];
    // The converged point's additional outputs are those its last pass made
    // where nothing they depend on changed since.
    if (Converged && made.Entry == e && made.Pass == FPassSerial && made.Mode == Mode &&
        made.Inputs == e->InputChanges() && e->AdditionalOutputOfPassAlone()) {
      if (!excess.Entry) excess = made.Excess;
      continue;
    }
    made = {};
    try {
      const bool ok = e->CalcAdditionalOutput(Mode, Converged);
      const TGasDataExcess own =
          GasDataBreached(gasNotes) ? TakeGasDataExcess(e) : TGasDataExcess{};
      if (!excess.Entry) excess = own;
      if (ok) {
        if (!Converged) made = {e, FPassSerial, e->InputChanges(), Mode, own};
        continue;
      }
      if (C.SimError() == seNone) C.SetSimError(seOutput);
      int32_t helpCtx = 0;
      const std::string& warning = e->AdditionalOutputWarning(helpCtx);
      if (!C.ContinueOnError() && !warning.empty()) {
        const int answer = MessageDlg(warning, mtError, TMsgDlgButtons{mbOK, mbAbort}, helpCtx);
        if (answer == mrAbort) return false;
      }
    } catch (...) {
      C.SetSimError(seOutput);
      C.ModelMessageDlg("Exception error in Additional Output calculation in\r\n" + e->IDstr(),
                        mtError, OkHelp, AdditionalOutputExceptionHelpCtx);
    }
  }
  if (Converged && excess.Entry) [[unlikely]] {
    C.SetSimError(seOutput);
    ReportGasDataBreach(excess);
    return false;
  }
  const bool outputEnd = CalcAdditionalOutputEnd(Mode, Converged);
  const bool parsEnd = outputEnd && CalcAdditionalParsEnd(Mode, Converged);
  return outputEnd && parsEnd;
}

bool TCalcPass::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  for (ICalcProtocol* e : List) {
    try {
      if (!e->CalcAdditionalOutputEnd(Mode, Converged)) return false;
    } catch (...) {
      // Ignored: the next component follows.
    }
  }
  C.CopyCalculatedColumnValues();
  return true;
}

bool TCalcPass::CalcAdditionalParsEnd(TCalcMode Mode, bool Converged) {
  for (ICalcProtocol* e : List)
    if (!e->CalcAdditionalParsEnd(Mode, Converged)) return false;
  return true;
}

// ---- phase broadcasts -------------------------------------------------------------------

bool TCalcPass::CalcStart(TCalcMode Mode) {
  C.RunTimeCaseControlActive = false;
  for (ICalcProtocol* e : List)
    if (!e->CalcStart(Mode)) return false;
  return !C.FlightConditions || C.FlightConditions->CalcStart(Mode);
}

bool TCalcPass::CalcNewStateStart(TCalcMode Mode) {
  for (ICalcProtocol* e : List)
    if (!e->CalcNewStateStart(Mode)) return false;
  return true;
}

bool TCalcPass::CalcNewStateBegin(TCalcMode Mode) {
  for (ICalcProtocol* e : List)
    if (!e->CalcNewStateBegin(Mode)) return false;
  return true;
}

bool TCalcPass::CalcNewStateEnd(TCalcMode Mode) {
  for (ICalcProtocol* e : List)
    if (!e->CalcNewStateEnd(Mode)) return false;
  return true;
}

bool TCalcPass::CalcFinish(TCalcMode Mode) {
  for (ICalcProtocol* e : List)
    if (!e->CalcFinish(Mode)) return false;
  return C.FlightConditions ? C.FlightConditions->CalcFinish(Mode) : true;
}

bool TCalcPass::CalcFinally(TCalcMode Mode) {
  for (ICalcProtocol* e : List) {
    try {
      e->CalcFinally(Mode);
    } catch (...) {
      ShowBroadcastException(e);
    }
  }
  return !C.FlightConditions || C.FlightConditions->CalcFinally(Mode);
}

bool TCalcPass::CalcSimulationFinish() {
  for (ICalcProtocol* e : List) {
    try {
      e->CalcSimulationFinish();
    } catch (...) {
      ShowBroadcastException(e);
    }
  }
  return true;
}

void TCalcPass::ShowBroadcastException(ICalcProtocol* Entry) {
  MessageDlg(Format("Exception in %s. Message: %s", {Entry->IDstr(), CurrentExceptionMessage()}),
             mtError, TMsgDlgButtons{mbOK}, 0);
}

bool TCalcPass::InitTransient() {
  C.RunTimeCaseControlActive = false;
  for (ICalcProtocol* e : List)
    if (!e->InitTransient()) return false;
  return true;
}

bool TCalcPass::CalcInitComponents() {
  for (ICalcProtocol* e : List)
    if (!e->CalcInit()) return false;
  return true;
}

void TCalcPass::CalculationReset() {
  for (ICalcProtocol* e : List)
    e->CalculationReset();
}

void TCalcPass::ResetComp() {
  for (ICalcProtocol* e : List)
    e->ResetComp();
}

void TCalcPass::SaveDeterioration() {
  for (ICalcProtocol* e : List)
    e->SaveDeterioration();
}
