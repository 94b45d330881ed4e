// Painting a map graph: the sample compressor map with its speed lines,
// surge line, design-point marker and 20 efficiency contour levels, into a
// 1000 x 800 bitmap written as PNG, as a redraw of the map graph window
// (plus the file) does. A redraw should feel immediate.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "graphs/MapGraph.h"
#include "platform/Startup.h"
#include "source/maps/maphnd.h"

namespace {

void CompressorMapPng(benchmark::State& state) {
  zol::InitializeUnits();
  TCompressorMap m(mtCompressor, nullptr, {"Mass Flow", "Efficiency", "Pressure Ratio"},
                   std::string(ZOL_EXAMPLES_DIR) + "/maps/turbojet_compressor.map",
                   "Compressor Map");
  if (!m.ReadFromTextFile("benchmark")) {
    state.SkipWithError("sample compressor map not read");
    return;
  }
  m.Xindesign = 0.5;
  m.Yindesign = 1.0;
  std::unique_ptr<TMapGraphForm> form(NewComponent<TMapGraphForm>(nullptr));
  form->SetBounds(0, 0, 1000, 800);
  TMapGraphFrame* f = form->MapGraphFrame;
  f->TheMap = &m;
  f->FrameActivate(false);
  // 20 levels: 0.64 to 0.83 by 0.01.
  f->GraphSetsForm->Y[1].autosc->SetChecked(false);
  f->SetContourLevels(0.64, 0.83, 0.01);
  f->Graph->SetBounds(0, 0, 1000, 800);
  const std::string file = "/tmp/zol_bench_map_graph.png";
  for (auto _ : state) {
    f->RefreshGraph();
    std::unique_ptr<TBitmap> b = f->Graph->PaintToBitmap();
    b->SaveToPngFile(file);
    benchmark::DoNotOptimize(b.get());
  }
}
BENCHMARK(CompressorMapPng)->Unit(benchmark::kMillisecond);

} // namespace
