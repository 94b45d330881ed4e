// The evaluation pass and the phase broadcasts over the calculation list.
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
//   6. the output array rebuilt by the model (ambient, components in diagram
//      order, global performance, calculated columns);
//   7. the additional outputs, then CalcListEnd of every entry.
// The first step that fails sets the simulation error to its kind and ends
// the pass with False; no exception leaves the pass.
//
// The pass knows the components only by their calculation protocol
// (ICalcProtocol) and the model only as a calculation context: the model
// window hands it its calculation list and answers the context's calls.
//
// Speed: a pass runs once per residual evaluation of the solver. It
// allocates nothing: the list is refilled in place and the output entries
// are updated in place by the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "source/engine/CalcTypes.h"
#include "source/gas/CalcMode.h"
#include "source/gas/GasProps.h"

class TCalcContext;

// A component that cannot meet what the point asks of it (a design exit
// temperature beyond what its fuel can give), or that limits a value to go
// on (a fuel flow below 0 taken as none), goes on with what it reaches,
// since a solver's step may ask the impossible on its way to a sound point,
// and notes it here. At the converged point the pass fails on a note that
// FailsPoint, naming the component; any other note is a warning, given once
// per model, component and Key. Text holds a %s for each of Values (at most
// four, shown with up to five decimals). Nothing is formatted or allocated
// until the converged point: a note costs a few stores.
void NoteLimitedValue(bool FailsPoint, const char* Key, const char* Text,
                      std::initializer_list<double> Values);

// What the pass and the broadcasts call on an entry of the calculation list
// (a component form). A Boolean operation that returns False stops the pass
// or the broadcast.
class ICalcProtocol {
public:
  virtual ~ICalcProtocol() = default;
  // "Nr. " + calculation number + " Component: " + name, for messages.
  virtual std::string IDstr() = 0;
  virtual void CalculationReset() = 0;
  virtual bool CalcInit() = 0;
  virtual void ResetComp() = 0;
  virtual void SaveDeterioration() = 0;
  virtual bool InitTransient() = 0;
  virtual bool CalcStart(TCalcMode CalcMode) = 0;
  virtual bool CalcNewStateStart(TCalcMode CalcMode) = 0;
  virtual bool CalcNewStateBegin(TCalcMode CalcMode) = 0;
  virtual bool CalcNewStateEnd(TCalcMode CalcMode) = 0;
  virtual bool CalcFinish(TCalcMode CalcMode) = 0;
  virtual bool CalcFinally(TCalcMode CalcMode) = 0;
  virtual bool CalcSimulationFinish() = 0;
  virtual bool Calc(TCalcMode Mode) = 0;
  virtual bool CalcEnd(TCalcMode Mode) = 0;
  virtual bool CalcListBegin(TCalcMode Mode) = 0;
  virtual bool CalcListEnd(TCalcMode Mode) = 0;
  virtual bool CalcModelGlobalParameterSums(TCalcMode Mode) = 0;
  virtual bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) = 0;
  virtual bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) = 0;
  virtual bool CalcAdditionalParsEnd(TCalcMode Mode, bool Converged) = 0;
  // The warning a failed additional output left ("" for none) and its help
  // context.
  virtual const std::string& AdditionalOutputWarning(int32_t& HelpCtx) const = 0;
  // Whether the entry's pass calculates differently at the low detail level
  // (the context's DetailLevel) than at the high one.
  virtual bool PassDependsOnDetailLevel() const { return false; }
  // Whether the entry's additional outputs follow from what its last pass
  // left and its own inputs alone, whether the point converged or not: a
  // converged point then finds them as that pass made them.
  virtual bool AdditionalOutputOfPassAlone() const { return false; }
  // Whether the entry's additional outputs of a pass reach nothing but the
  // outputs posted from the entry (no field that a pass reads), and its own
  // passes read nothing of another entry's additional outputs except through
  // the output array: a pass whose outputs nothing reads may then leave them
  // unmade.
  virtual bool AdditionalOutputMayWait() const { return false; }
  // A count that moves with every change of the entry's own inputs.
  virtual uint64_t InputChanges() const { return 0; }
};

// A note of NoteLimitedValue: held without its entry until the pass takes
// it after the component that made it.
struct TLimitedValue {
  ICalcProtocol* Entry = nullptr;
  bool FailsPoint = false;
  const char* Key = nullptr;
  const char* Text = nullptr;
  double Values[4] = {};
  size_t Count = 0;
};

class TCalcPass {
public:
  explicit TCalcPass(TCalcContext& AContext) : C(AContext) {}

  // Off: every pass of a solve makes its additional outputs, read or not
  // (for comparisons only; no host function reaches it).
  bool AdditionalOutputsWait = true;

  // The calculation list, in calculation order; an entry may occur more
  // than once. The owner fills it before it calls the pass.
  std::vector<ICalcProtocol*> List;

  // One evaluation pass; False when a step failed (the context's SimError
  // says which).
  bool Calc(TCalcMode Mode);
  // Step 1: False when the ambient conditions could not be set.
  bool ResetGlobalModelParameters(TCalcMode Mode);
  // Step 5.
  void CalcGlobalModelParameters();
  // Every entry's additional output (a failure is reported and the next
  // entry follows, unless the user aborts), then their ends.
  bool CalcAdditionalOutputPass(TCalcMode Mode, bool Converged);
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged);
  bool CalcAdditionalParsEnd(TCalcMode Mode, bool Converged);

  // What the last pass met, for the report of a point that did not
  // converge: the component whose Calc or CalcEnd failed it (none when no
  // component did), and the values it limited, each reported as an error
  // (False when there were none).
  ICalcProtocol* FailedEntry() const { return FFailedEntry; }
  bool ReportLimitedValuesMet();

  // Phase broadcasts along the list (with the flight conditions where they
  // take part).
  bool CalcStart(TCalcMode Mode);
  bool CalcNewStateStart(TCalcMode Mode);
  bool CalcNewStateBegin(TCalcMode Mode);
  bool CalcNewStateEnd(TCalcMode Mode);
  bool CalcFinish(TCalcMode Mode);
  // Every entry, an exception shown and the next following; then the
  // flight conditions.
  bool CalcFinally(TCalcMode Mode);
  bool CalcSimulationFinish();
  bool InitTransient();
  bool CalcInitComponents();
  void CalculationReset();
  void ResetComp();
  void SaveDeterioration();

private:
  // The step of the pass that runs, for reporting an exception it raises.
  enum TPassStep { psModel, psCalcListBegin, psCalc, psCalcEnd, psCalcListEnd };
  bool FailPass(TSimulationError Error);
  // Reports the exception being handled (a silent abort is not reported).
  void ReportPassException(TPassStep Step, ICalcProtocol* Entry);
  // Shows the exception being handled in a broadcast that goes on.
  void ShowBroadcastException(ICalcProtocol* Entry);

  // The first component of the pass that asked the gas model for a state
  // above its data (GasDataTmax) or got an answer below it (GasDataTmin),
  // the highest temperature it asked for (0: none) and the lowest
  // (GasDataTmin: none): a converged point that rests on such a state is no
  // result.
  struct TGasDataExcess {
    ICalcProtocol* Entry = nullptr;
    double T = 0;
    double Low = GasDataTmin;
  } FGasDataExcess;
  // The values limited in the pass (NoteLimitedValue), the first few.
  static constexpr size_t kLimitedKept = 8;
  TLimitedValue FLimited[kLimitedKept];
  size_t FLimitedCount = 0;
  ICalcProtocol* FFailedEntry = nullptr;
  // Takes the notes the entry made; fails a converged point on one that
  // fails it, and gives the others as warnings once.
  void TakeLimitedValues(ICalcProtocol* Entry);
  bool ReportLimitedValues();
  void NoteGasDataExcess(ICalcProtocol* Entry);
  // The breach the gas model holds, for Entry (none when it holds none),
  // and the gas model's notes cleared.
  static TGasDataExcess TakeGasDataExcess(ICalcProtocol* Entry);
  void ReportGasDataBreach(const TGasDataExcess& Excess);
  bool FailComponent(ICalcProtocol* Entry, TSimulationError Error);

  TCalcContext& C;
  // Counts the passes. An entry whose additional outputs of the pass that
  // converged depend on that pass alone keeps them for the converged point:
  // what each entry's last additional outputs were made in.
  uint64_t FPassSerial = 0;
  struct TAdditionalMade {
    const ICalcProtocol* Entry = nullptr;
    uint64_t Pass = 0;
    uint64_t Inputs = 0;
    TCalcMode Mode = cmNone;
    // A state beyond the gas data that they asked for.
    TGasDataExcess Excess;
  };
  std::vector<TAdditionalMade> FAdditionalMade;
  // A pass whose output array waits for its first reader (the context left
  // the array stale) leaves its additional outputs to that reader too, when
  // every entry allows it: the first access of the array makes them, from
  // the pass's state, before it answers. The next pass drops them unmade.
  bool AdditionalOutputsMayWait() const;
  void MakeWaitingAdditionalOutputs();
  bool FAdditionalWaiting = false;
  TCalcMode FWaitingMode = cmNone;
};
