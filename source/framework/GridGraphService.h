// The graphs of input tables, as the components and controls reach them: a
// control's series table or 1-D schedule table, and the governors' schedules.
// The graph windows live in the graphs library, above the components and
// controls; it registers the procedures below when it starts, so that a
// program without the graphs (a component test) meets "no graph" rather than
// an unresolved call.
#pragma once

class TNumGrid;
class TZOLcompform;

// Which window shows a single table.
enum TGridGraphKind {
  ggkTransInput, // the series (transient input) table: the start-up window
  ggkSchedule,   // a 1-D schedule table: a window of its own, freed when closed
  ggkPTGovernor, // the power turbine governor's schedule: the start-up window
  // A heat exchanger's custom effectiveness table: a window of its own.
  ggkHXEffectiveness
};

struct TGridGraphProcs {
  // Shows AGrid of AComp in the window of AKind (modal).
  void (*ShowGridGraph)(TGridGraphKind AKind, TZOLcompform* AComp, TNumGrid* AGrid) = nullptr;
  // Shows the gas generator governor's three schedules together (modal).
  void (*ShowGovSchedules)(TZOLcompform* AComp, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                           TNumGrid* AAccelDecelGrid) = nullptr;
};

void RegisterGridGraphProcs(const TGridGraphProcs& Procs);
// False when no graph window is there to show the table (nothing is shown).
bool ShowGridGraph(TGridGraphKind AKind, TZOLcompform* AComp, TNumGrid* AGrid);
bool ShowGovSchedules(TZOLcompform* AComp, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                      TNumGrid* AAccelDecelGrid);
