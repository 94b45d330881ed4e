/*
 * Holds one process-wide sink that the setter replaces and both report functions reach, the
 * convergence report by way of the general one.
 */
#include "source/gas/GasErrors.h"

#include <utility>

namespace {
TGasErrorSink& Sink() {
  // Constructed on first use, so even another unit's static initialisation can call in.
  static TGasErrorSink sink;
  return sink;
}
} // namespace

void SetGasErrorSink(TGasErrorSink Sink_) {
  Sink() = std::move(Sink_);
}

void ReportGasMessage(TGasMessageKind Kind, const std::string& Text, bool HelpButton,
                      int32_t HelpCtx) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (const TGasErrorSink& sink = Sink()) sink(TGasMessage{Kind, Text, HelpButton, HelpCtx});
}

void ReportNoConvergence(const char* Routine, const std::string& Location) {
  ReportGasMessage(gmError,
                   std::string("No convergence in ") + Routine + " iteration in\r\n" + Location,
                   true, GasNoConvergenceHelpCtx);
}
