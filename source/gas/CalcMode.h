// The calculation mode of every protocol call. The gas model reads it where a
// static state is fixed by the chosen Mach number, velocity or area at the design point and by the
// design area off-design; the framework and the model pass it on every call.
#pragma once

enum TCalcMode {
  cmNone,
  cmCheck,
  cmInit,
  cmDesign,
  cmDesSeries,
  cmSteadyState,
  cmStStSeries,
  cmTransient,
  cmTransInitStSt,
  cmGenerateABCD,
  cmCaseCtrl
};
