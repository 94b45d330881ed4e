/*
 * Forwards each request for a graph window to a procedure in one function-local table, which is
 * empty until registration replaces it whole; a request made before that, or with a null grid,
 * returns false.
 */
#include "source/framework/GridGraphService.h"

namespace {
TGridGraphProcs& Procs() {
  static TGridGraphProcs procs;
  return procs;
}
} // namespace

void RegisterGridGraphProcs(const TGridGraphProcs& AProcs) {
  Procs() = AProcs;
}

bool ShowGridGraph(TGridGraphKind AKind, TZOLcompform* AComp, TNumGrid* AGrid) {
  if (!Procs().ShowGridGraph || !AGrid) return false;
  Procs().ShowGridGraph(AKind, AComp, AGrid);
  return true;
}

bool ShowGovSchedules(TZOLcompform* AComp, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                      TNumGrid* AAccelDecelGrid) {
  if (!Procs().ShowGovSchedules || !ANdemGrid || !AGovGrid || !AAccelDecelGrid) return false;
  Procs().ShowGovSchedules(AComp, ANdemGrid, AGovGrid, AAccelDecelGrid);
  return true;
}
