// The graph's side of zolrun's map graphs.
#include "MapGraphFile.h"
#include "graphs/MapGraph.h"
#include "platform/ExtCtrls.h"
#include "source/maps/maphnd.h"

namespace zolrun {

TDBXYGraph* DrawMapGraph(TMap* Map, int Width, int Height) {
  auto* form = Map ? dynamic_cast<TMapGraphForm*>(Map->GraphWindow()) : nullptr;
  if (!form) return nullptr;
  form->SetBounds(0, 0, Width, Height);
  TMapGraphFrame* g = form->MapGraphFrame;
  g->TheMap = Map;
  g->FrameActivate(false);
  // Scaled to the model's design point when the model can scale it: the
  // points are the model's values.
  g->ScaleToModel->SetChecked(g->ScaleToModel->Enabled());
  g->RefreshGraph();
  // The plot laid out once, as the window shows it, before the points.
  g->GraphScreenCoordinateHelperPanel->PaintToBitmap();
  if (g->ScaleToModel->Checked()) g->DrawStStpoints->Execute();
  return g->Graph;
}

} // namespace zolrun
