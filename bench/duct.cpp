// One duct calculation as an evaluation pass makes it: the design loss
// scaled with the corrected flow, no heat soak, heat sinks, volume dynamics
// or bleeds; air at 600 K and 3 bar, 10 kg/s, off design through its exit
// area of 0.1 m2.
#include <benchmark/benchmark.h>

#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/Duct.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

struct TBench {
  TDuctForm* Duct = NewComponent<TDuctForm>(nullptr);
  TBench() {
    Duct->dprel1des->SetValue(0.02);
    TGasconditions& in = Duct->In1;
    in.Composition = StdAirComposition;
    in.Tt = 600;
    in.Pt = 3e5;
    in.W = 10;
    in.H = GetH(in.Composition, in.Tt);
    CalcCorrectedFlow(in, false);
    Duct->In1des = in;
    Duct->Out1.A = 0.1;
  }
  ~TBench() { delete Duct; }
  bool Run() {
    // The inflow stays put (no block upstream).
    return Duct->Calc(cmSteadyState);
  }
};

void BM_DuctCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b;
  if (!b.Run()) {
    state.SkipWithError("duct calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Run());
}
BENCHMARK(BM_DuctCalc)->Unit(benchmark::kMicrosecond);

} // namespace
