/*
 * Builds a throwaway form, runs a case query through the table frame into the graph, then paints
 * that graph to a bitmap and reads captions, axis limits and curve pixels back.
 */
#include "OutputGraphProbe.h"

#include <memory>

#include "graphs/Dbxygrf.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/DataSource.h"
#include "platform/Forms.h"
#include "source/output/zolodmod.h"

OutputGraphProbe ProbeOutputGraph(TOutputDataModule& Store, const std::string& X,
                                  const std::string& Y,
                                  const std::vector<std::pair<double, double>>& Points) {
  OutputGraphProbe out;
  std::unique_ptr<TForm> host(new TForm(nullptr));
  host->SetBounds(0, 0, 700, 500);
  auto* graph = NewComponent<TXYGraphFrame>(host.get());
  graph->SetParent(host.get());
  graph->SetAlign(alClient);
  TDataSource source;
  source.SetDataSet(&Store.qryCase);
  // Declared after the form and the data source it is given, so it is destroyed before both.
  TOutpTableFrame view(nullptr);
  view.FrameInit(graph, nullptr, &Store, &source);
  view.RefreshcxGrid1DBbandedTableView1Columns();
  // XCaption stays empty when no column carries the field X.
  for (const TOutpTableColumn& c : view.Columns)
    if (c.FieldName == X) out.XCaption = c.Caption;
  view.ResetFieldCombos();
  graph->SetItemIndices(X, Y, "None", "None", "None", "", "");
  graph->NamesChanged(graph->Xname);
  graph->RefreshGraph();
  TDBXYGraph* g = graph->Graph;
  std::unique_ptr<TBitmap> b = g->PaintToBitmap();
  out.Ylabel = g->Ydisplayname[1];
  out.Xmin = g->Xmin();
  out.Xmax = g->Xmax();
  out.Ymin = g->Ymin();
  out.Ymax = g->Ymax();
  const TColor pen = g->Pen(1)->Color();
  for (const auto& [x, y] : Points) {
    const int px = g->FpixX(x), py = g->FpixY(y);
    bool drawn = false;
    // A point mapped to pixel (100, 50) searches columns 98 to 102 and rows 48 to 52 for the exact
    // pen colour; without a bitmap it counts as not drawn.
    for (int dy = -2; dy <= 2 && b; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        drawn = drawn || b->Pixel(px + dx, py + dy) == pen;
    out.Drawn.push_back(drawn);
  }
  view.FrameFinal();
  return out;
}
