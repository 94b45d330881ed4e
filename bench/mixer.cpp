// One momentum mixer calculation at its design state: duct air 50 kg/s,
// 350 K, 2 bar at Mach 0.40, core air 10 kg/s, 800 K, 2.1 bar at Mach 0.45;
// the entry statics from the fixed areas, the mixing and the exit Mach
// iteration around the static-temperature loop.
#include <benchmark/benchmark.h>

#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/Mixer.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

void Air(TGasconditions& S, double Tt, double Pt, double W) {
  S.Composition = StdAirComposition;
  S.Tt = Tt;
  S.Pt = Pt;
  S.W = S.Wgas = W;
  S.H = GetH(S.Composition, S.Tt);
  CalcCorrectedFlow(S, false);
}

struct TBench {
  TMixer* Mixer = NewComponent<TMixer>(nullptr);
  TBench() {
    Mixer->ModelOpt->SetItemIndex(0);
    Mixer->EntryStaticOptionCBoxFld->SetItemIndex(1);
    Mixer->Ain1->SetValue(0.40);
    Mixer->Ain2->SetValue(0.45);
    Air(Mixer->In1, 350, 2e5, 50);
    Air(Mixer->In2, 800, 2.1e5, 10);
  }
  ~TBench() { delete Mixer; }
  // The inflows stay put (no blocks upstream).
  bool Run(TCalcMode Mode) { return Mixer->Calc(Mode); }
};

void BM_MixerCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b;
  if (!b.Run(cmDesign) || !b.Run(cmSteadyState)) {
    state.SkipWithError("mixer calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Run(cmSteadyState));
}
BENCHMARK(BM_MixerCalc)->Unit(benchmark::kMicrosecond);

} // namespace
