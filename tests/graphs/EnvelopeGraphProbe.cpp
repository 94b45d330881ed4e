/*
 * Reaches into an envelope graph window through a dynamic cast, so a null or foreign window gives
 * False, then either fills a plain view from its scheduler or paints its graph.
 */
#include "EnvelopeGraphProbe.h"

#include "graphs/GrfSets.h"
#include "graphs/OperEnvGraphFrame.h"

namespace zol::test {

bool ReadEnvelopeGraph(TForm* Window, double Zp, TEnvelopeGraphView& View) {
  auto* w = dynamic_cast<TOperEnvGraphForm*>(Window);
  TOperEnvGraphSource* s = w ? w->OperEnvGraphFrame->Scheduler() : nullptr;
  if (!s) return false;
  View.Altitude = s->AltitudeList();
  View.Speed = s->SpeedList();
  View.Control = s->ControlList();
  View.Table = s->FlightConditionTable();
  View.NoLimits = s->NoSpeedLimits();
  TAmbConditions a;
  a.Zp = Zp;
  // Runs before the two limits are read, because they are evaluated for this altitude.
  s->DetermineVlimits(a);
  View.MinEnv = s->Vvaluemin_env();
  View.MaxEnv = s->Vvaluemax_env();
  return true;
}

bool PaintEnvelopeGraph(TForm* Window) {
  auto* w = dynamic_cast<TOperEnvGraphForm*>(Window);
  if (!w || !w->OperEnvGraphFrame->GraphSetsForm) return false;
  w->OperEnvGraphFrame->Graph->PaintToBitmap();
  return true;
}

} // namespace zol::test
