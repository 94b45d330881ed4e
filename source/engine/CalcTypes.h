// The small types that a calculation pass and the blocks it calls share:
// case and configuration kinds, solver phases, the output target, block
// kinds, the detail of a pass and why a pass failed, and the framework's own
// exception. They live below the framework so that the calculation context
// and the evaluation pass can name them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Exceptions.h"

enum TCaseType { ctpNone, ctpDesign, ctpDesSeries, ctpSteadyState, ctpStStSeries, ctpTransient };
constexpr int32_t CaseTypeCount = 6;
// Display names of the case types, in enumeration order.
extern const std::array<const char*, CaseTypeCount> CaseTypeNames;

// The node kinds of the project's configuration tree.
enum TCfgType { ctCfgNone, ctCfgProject, ctCfgOptions, ctCfgBaseCfg, ctCfgConfig, ctCfgCase };

enum TPointCalcPhase {
  pcphInit,
  pcphCalcInitDPnoIter,
  pcphCalcSteps,
  pcphCalcJacobian,
  pcphCalcFinal,
  pcphOutput
};

enum TDPiterationState { dpInit, dpFirstIterCalc, dpIterating, dpDPfound };

// Where OutputDataTo posts its values: the output array or the operating
// point report.
enum TOutputTarget { otOutpArrays, otOPreport };

// The kind of a diagram block: with gas-path links, a line-link block (no
// form), without links, with control links only.
enum TCompType { ctModelComp, ctLineLink, ctNoLink, ctNoGpLink };

// Why the last evaluation pass or point failed; kept until the next pass or
// model reset, so that the host and the status bar can tell.
enum TSimulationError {
  seNone,
  seAbort,
  seInit,
  seStateErrordef,
  seStateErrorDPdef,
  seSetStatefromCompData,
  seCompCalc,
  seModelCalc,
  seIter,
  seJacInv,
  seBroyden,
  seCalcListBegin,
  seCalcModelGlobals,
  seCalcListEnd,
  seCalcEnd,
  seOutput,
  seABCD
};
constexpr int32_t SimulationErrorCount = 17;

// The status text of each simulation error, in enumeration order.
extern const char* const SimulationErrorTexts[SimulationErrorCount];

// The detail of the pass the solver asks for; components read it.
enum TDetailLevel { dlLow, dlHigh };

// The framework's own exception: the model shows its message alone.
ZOL_DECLARE_EXCEPTION(ZOLexception, Exception)
