// How the gas model reports a failure: through one error sink that the layers
// above set (the library's start-up routes it into the message dialogs, as a
// test may do). Without a sink nothing is shown; the routine's result still
// says that it failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// An error with an OK button, a warning, or a plain message (OK only, no
// title or icon).
enum TGasMessageKind { gmError, gmWarning, gmPlain };

struct TGasMessage {
  TGasMessageKind Kind = gmError;
  std::string Text;
  // The dialog offers Help (at HelpCtx) beside OK.
  bool HelpButton = false;
  int32_t HelpCtx = 0;
};

using TGasErrorSink = std::function<void(const TGasMessage& Message)>;

// Replaces the sink (an empty one: messages go nowhere).
void SetGasErrorSink(TGasErrorSink Sink);
// Passes the message to the sink.
void ReportGasMessage(TGasMessageKind Kind, const std::string& Text, bool HelpButton,
                      int32_t HelpCtx);
// The help context of the gas routines' iterations that fail.
inline constexpr int32_t GasNoConvergenceHelpCtx = 81401;
// The failure of an iteration of the gas routines: "No convergence in " +
// Routine + " iteration in\r\n" + Location, an error with Help.
// Out of line and cold: the iterations build no text until they fail.
[[gnu::cold]] void ReportNoConvergence(const char* Routine, const std::string& Location);
