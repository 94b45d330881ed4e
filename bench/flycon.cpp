// The ambient and flight conditions of one evaluation pass, as the model asks
// for them at the start of every pass: a humid off-design point, and a
// transient that reads its table at a new time each pass.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Startup.h"
#include "source/controls/FlyCon.h"

namespace {

void BM_SteadyStatePoint(benchmark::State& state) {
  zol::InitializeUnits();
  std::unique_ptr<TFormFlyCon> f(NewComponent<TFormFlyCon>(nullptr));
  f->AtmosModelType->SetItemIndex(atISAplusC);
  f->Zp->SetValue(3000);
  f->Dts->SetValue(10);
  f->Mach->SetValue(0.6);
  f->HumiditySpec->SetItemIndex(2);
  f->HumRelPerc->SetValue(60);
  for (auto _ : state)
    benchmark::DoNotOptimize(f->SetAmbConditions(cmSteadyState, 0));
}
BENCHMARK(BM_SteadyStatePoint);

// A form owned by nothing sees no case: the table is switched on directly.
// Each iteration is one time step of range(0) passes (the solver's passes of
// one point ask for the same time).
void BM_TransientTable(benchmark::State& state) {
  zol::InitializeUnits();
  std::unique_ptr<TFormFlyCon> f(NewComponent<TFormFlyCon>(nullptr));
  TTimeSeriesGrid* g = f->TransGrid;
  g->SetRowCount(11);
  for (int r = 1; r <= 10; ++r) {
    g->SetDValues(fcTime, r, 10.0 * (r - 1));
    g->SetDValues(fcZp, r, 1000.0 * r);
    g->SetDValues(fcMach, r, 0.05 * r);
    g->SetCells(fcType, r, r % 3 == 0 ? "ISA+C" : "ISA");
    g->SetDValues(fcdTs, r, r % 3 == 0 ? 5 : 0);
  }
  f->TransEnable->SetEnabled(true);
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    if (t > 90) t = 0;
    for (int64_t pass = 0; pass < state.range(0); ++pass)
      benchmark::DoNotOptimize(f->SetAmbConditions(cmTransient, t));
  }
}
BENCHMARK(BM_TransientTable)->Arg(1)->Arg(10);

} // namespace
