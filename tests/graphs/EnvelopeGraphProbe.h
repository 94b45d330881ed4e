// What a test of the scheduler's envelope graph reads of the graph window,
// kept in its own unit: the graph's headers and the diagram's cannot be
// included together.
#pragma once

class TForm;
class TNumGrid;

namespace zol::test {

struct TEnvelopeGraphView {
  TNumGrid *Altitude = nullptr, *Speed = nullptr, *Control = nullptr, *Table = nullptr;
  bool NoLimits = false;
  double MinEnv = 0, MaxEnv = 0; // the sweep's ends at the altitude asked
};

// The graph source of an envelope graph window, with its limits evaluated
// at the pressure altitude Zp; False when Window is no envelope graph window
// or finds no scheduler.
bool ReadEnvelopeGraph(TForm* Window, double Zp, TEnvelopeGraphView& View);
// Paints the window's graph; False when it is no envelope graph window or
// its frame was never set up for its model (it is on first show).
bool PaintEnvelopeGraph(TForm* Window);

} // namespace zol::test
