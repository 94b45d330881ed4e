// zolrun's map graphs: a component's map drawn by the map graph view, with
// the run's operating points over it. The components' side and the graph's
// side are units of their own: the graph headers and the component headers
// name different enumerators alike.
#pragma once

#include <string>
#include <vector>

class TModelform;
class TDBXYGraph;
class TMap;

namespace zolrun {

// The names of the model's components whose forms hold a map, in the
// diagram's order.
std::vector<std::string> ComponentsWithMaps(TModelform* M);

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

} // namespace zolrun
