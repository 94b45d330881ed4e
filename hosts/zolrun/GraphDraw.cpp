// The graph's side of zolrun's graphs.
#include "GraphFile.h"

#include <memory>

#include "graphs/MapGraph.h"
#include "graphs/NumGridGraphForms.h"
#include "graphs/OperEnvGraphFrame.h"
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

TDBXYGraph* DrawEnvelopeGraph(TForm* Window, int Width, int Height) {
  auto* form = dynamic_cast<TOperEnvGraphForm*>(Window);
  if (!form) return nullptr;
  form->SetBounds(0, 0, Width, Height);
  // Set up for the scheduler's model window as on its first showing; a
  // second drawing finds it set up.
  if (form->OnShow) form->OnShow(form);
  TOperEnvGraphFrame* g = form->OperEnvGraphFrame;
  if (!g->GraphSetsForm) return nullptr;
  g->SetGraph_from_GraphSettings();
  return g->Graph;
}

void DrawScheduleGraph(const TScheduleTables& Tables, int Width, int Height,
                       const std::function<void(TDBXYGraph*)>& Write) {
  // A window of its own for each: the governors' start-up windows stay as
  // the application's buttons left them.
  std::unique_ptr<TForm> form;
  TNumGridGraphFrame* g = nullptr;
  switch (Tables.Kind) {
  case TScheduleTables::skTable: {
    auto* f = new TScheduleGraphForm(nullptr);
    form.reset(f);
    g = f->NumGridGraphFrame;
    break;
  }
  case TScheduleTables::skGovernor: {
    auto* f = new TGovScheduleGraphForm(nullptr);
    form.reset(f);
    g = f->GovScheduleGraphFrame;
    break;
  }
  case TScheduleTables::skPTGovernor: {
    auto* f = new TPTGovScheduleGraphForm(nullptr);
    form.reset(f);
    g = f->PTGovScheduleGraphFrame;
    break;
  }
  }
  form->SetBounds(0, 0, Width, Height);
  if (auto* gov = dynamic_cast<TGovScheduleGraphFrame*>(g))
    gov->SetUpGovSchedules(Tables.Comp, Tables.Table, Tables.GovTable, Tables.AccelDecelTable);
  else
    g->SetUpGraph(Tables.Comp, Tables.Table);
  struct TFinal {
    TNumGridGraphFrame* G;
    ~TFinal() { G->FinalizeGraphFrame(); }
  } final{g};
  Write(g->Graph);
}

} // namespace zolrun
