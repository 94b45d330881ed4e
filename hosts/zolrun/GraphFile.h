// The graphs that zolrun draws from the model: a component's map drawn by
// the map graph view, with the run's operating points over it; the operating
// envelope graph of an envelope case; a control's schedule table, or a
// governor's schedules, as the schedule graphs draw them. The components' side and the graph's side
// are units of their own: the graph headers and the component headers name different enumerators
// alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TModelform;
class TDBXYGraph;
class TForm;
class TMap;
class TNumGrid;
class TZOLcompform;

namespace zolrun {

// The names of the model's components whose forms hold a map, in the
// diagram's order.
std::vector<std::string> ComponentsWithMaps(TModelform* M);

// Those of them whose map can show the run's points: their forms have the
// map operating-curve output ("Omappars"), which puts each point's map
// coordinates into the case table.
std::vector<std::string> ComponentsWithMapPoints(TModelform* M);

// Before the run: switches on the component's map operating-curve outputs,
// so that the case table gets each point's map coordinates. Returns the
// option as it was (0 or 1), for RestoreMapGraph; -1 when the model has no
// component Name with a map.
int PrepareMapGraph(TModelform* M, const std::string& Name);
// Gives the option back the value Before that PrepareMapGraph returned.
void RestoreMapGraph(TModelform* M, const std::string& Name, int Before);

// After the run: the component's first loaded map, its design point as the
// component's form shows it; nullptr, with Error saying why, when there is
// none.
TMap* ComponentMap(TModelform* M, const std::string& Name, std::string& Error);

// The map in the map graph view at Width x Height pixels, scaled to the
// model's design point when the model has one, with the case table's
// points over it (a table without the points' map coordinates is reported
// as the graph is drawn); the graph stays the map's until the project
// closes. nullptr when the map has no graph window.
TDBXYGraph* DrawMapGraph(TMap* Map, int Width, int Height);

// The window of the envelope graph of the model's operating envelope
// scheduler; nullptr when the model (its focused case) has none.
TForm* EnvelopeGraphWindow(TModelform* M);

// The envelope graph in its window at Width x Height pixels, set up as the
// window sets it up when it is first shown: the scheduler's lists and limits
// and the points of the flight-condition table. nullptr when Window is no
// envelope graph window.
TDBXYGraph* DrawEnvelopeGraph(TForm* Window, int Width, int Height);

// The schedules of a control that its form draws with a graph button: a
// 1-D schedule table, the gas generator governor's N-demand, governor and
// acceleration/deceleration schedules (three plot areas), or the power
// turbine governor's schedule (two plot areas).
struct TScheduleTables {
  enum TKind { skTable, skGovernor, skPTGovernor } Kind = skTable;
  TZOLcompform* Comp = nullptr;
  // The 1-D table, the N-demand schedule or the power turbine schedule.
  TNumGrid* Table = nullptr;
  // The gas generator governor's other two schedules.
  TNumGrid* GovTable = nullptr;
  TNumGrid* AccelDecelTable = nullptr;
};

// The names of the model's controls with a schedule graph (a 1-D schedule
// table shown on their form, or a governor's schedules), in the diagram's
// order.
std::vector<std::string> ComponentsWithSchedules(TModelform* M);

// The schedules of the control Name; false when the model has no such
// control with a schedule graph. A power turbine governor's graph is that
// of its power turbine schedule.
bool ScheduleTables(TModelform* M, const std::string& Name, TScheduleTables& Tables);

// The schedules in their graph window at Width x Height pixels, set up as
// the form's graph button sets them up; Write gets the graph while the
// window lives.
void DrawScheduleGraph(const TScheduleTables& Tables, int Width, int Height,
                       const std::function<void(TDBXYGraph*)>& Write);

} // namespace zolrun
