/*
 * Drives a map graph window and reads back what it shows. PaintMap comes first: it gives the frame
 * its size, map and scaling, and the other functions work on that frame. W must really be a
 * TMapGraphForm, as the cast's result is used unchecked.
 */
#include "MapGraphProbe.h"

#include "graphs/MapGraph.h"
#include "platform/ExtCtrls.h"

namespace map_graph_probe {

namespace {
TMapGraphFrame* Frame(IMapGraphWindow* W) {
  return dynamic_cast<TMapGraphForm*>(W)->MapGraphFrame;
}
} // namespace

void PaintMap(IMapGraphWindow* W, TMap* Map, bool Scaled) {
  auto* form = dynamic_cast<TMapGraphForm*>(W);
  form->SetBounds(0, 0, 1000, 800);
  TMapGraphFrame* f = form->MapGraphFrame;
  f->TheMap = Map;
  f->FrameActivate(false);
  f->ScaleToModel->SetChecked(Scaled);
  f->RefreshGraph();
  f->GraphScreenCoordinateHelperPanel->PaintToBitmap();
}

bool CanScale(IMapGraphWindow* W) {
  return Frame(W)->ScaleToModel->Enabled();
}

std::string Title2(IMapGraphWindow* W) {
  return Frame(W)->Graph->Title2();
}

std::string StatusText(IMapGraphWindow* W, int Panel) {
  return Frame(W)->StatusBar1->Panels(Panel)->Text;
}

TPoint MarkerCentre(IMapGraphWindow* W) {
  TShape* s = Frame(W)->DesignpointShape;
  // Whole-pixel division: a marker at 100 with width 9 has its centre at 104.
  return Point(s->Left() + s->Width() / 2, s->Top() + s->Height() / 2);
}

TPoint Pixel(IMapGraphWindow* W, double X, double Y) {
  return Point(Frame(W)->Graph->FpixX(X), Frame(W)->Graph->FpixY(Y));
}

std::unique_ptr<TBitmap> PaintWithPoints(IMapGraphWindow* W, TColor Colour) {
  TMapGraphFrame* f = Frame(W);
  // The pen is set before the graph is painted, so the points in the returned bitmap carry Colour.
  f->Graph->Pen(1)->SetColor(Colour);
  f->Graph->Pen(1)->SetWidth(1);
  f->DrawStStpoints->Execute();
  return f->Graph->PaintToBitmap();
}

} // namespace map_graph_probe
