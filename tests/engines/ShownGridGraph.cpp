/*
 * Puts fixed axes into the graph window's settings form, applies them, and then takes the bitmap,
 * pen colour, labels and point pixels from the same graph, so that pixels and bitmap share one
 * scale.
 */
#include "ShownGridGraph.h"

#include "graphs/GrfSets.h"
#include "graphs/NumGridGraphForms.h"

void PaintShownGridGraph(TCustomForm* Form, double x0, double x1, double y0, double y1,
                         const std::vector<std::pair<double, double>>& Points,
                         ShownGridGraph& Out) {
  auto* window = dynamic_cast<TNumGridGraphForm*>(Form);
  // Any other form, or null, leaves Out as the caller passed it.
  if (!window) return;
  Out.Shown = true;
  TNumGridGraphFrame* f = window->NumGridGraphFrame;
  TGraphSetsForm* d = f->GraphSetsForm;
  d->X.autosc->SetChecked(false);
  d->X.min->SetValue(x0);
  d->X.max->SetValue(x1);
  d->X.maj->SetValue((x1 - x0) / 5);
  d->Y[0].autosc->SetChecked(false);
  d->Y[0].min->SetValue(y0);
  d->Y[0].max->SetValue(y1);
  d->Y[0].maj->SetValue((y1 - y0) / 5);
  d->LineStylesNumGrid->SetCells(2, 1, "0");
  // Transfers the settings to the graph, so it has to come before painting and the pixel
  // conversion.
  f->SetGraph_from_GraphSettings();
  Out.Bitmap = f->Graph->PaintToBitmap();
  TDBGraph* g = f->Graph;
  Out.Pen = g->Pen(1)->Color();
  Out.Xlabel = g->Xlabel();
  Out.Ylabel = g->Ylabel();
  for (auto [x, y] : Points)
    Out.Pixels.push_back({g->FpixX(x), g->FpixY(y)});
}
