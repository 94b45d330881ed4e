// What the sample's map graph test reads of the map graph window, kept in a
// unit of its own: the graph headers and the component headers name
// different enumerators alike.
#pragma once

#include <memory>
#include <string>

#include "platform/Graphics.h"

class TMap;
class IMapGraphWindow;

namespace map_graph_probe {

// Shows the map in its window at 1000 x 800 pixels, scaled to the model
// when Scaled, and paints it.
void PaintMap(IMapGraphWindow* W, TMap* Map, bool Scaled);
// "Scale to model design point" can be chosen.
bool CanScale(IMapGraphWindow* W);
std::string Title2(IMapGraphWindow* W);
std::string StatusText(IMapGraphWindow* W, int Panel);
// The centre of the design-point marker, and the pixel of a graph point.
TPoint MarkerCentre(IMapGraphWindow* W);
TPoint Pixel(IMapGraphWindow* W, double X, double Y);
// Turns "Draw St.St. Points" on with the points' pen in Colour, paints the
// graph and returns what it shows.
std::unique_ptr<TBitmap> PaintWithPoints(IMapGraphWindow* W, TColor Colour);

} // namespace map_graph_probe
