// The ideal propeller's once-a-pass work: the jet-speed root of the actuator
// disc's power balance (at most 40 cheap calls) with its thrust and
// coefficients, in flight and static.
#include <benchmark/benchmark.h>

#include "source/components/PropellerCalc.h"

namespace {

void Run(benchmark::State& state, double V, double VjetPrev) {
  TIdealPropIn in;
  in.Rho = 1.225;
  in.Dprop = 3;
  in.V = V;
  in.Power = 1e6;
  in.N = 1500;
  in.ETAdes = 0.8;
  in.Etades_static = 0.8;
  in.Acrcy = 1e-4;
  in.VjetPrev = VjetPrev;
  TIdealPropOut out;
  std::string err;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcIdealPropeller(in, out, err));
    benchmark::DoNotOptimize(out.FNprop);
  }
  state.counters["calls"] = out.ZerointCalls;
}

void BM_IdealPropellerInFlight(benchmark::State& state) {
  Run(state, 100, 110.4);
}
BENCHMARK(BM_IdealPropellerInFlight);

void BM_IdealPropellerStatic(benchmark::State& state) {
  Run(state, 0, 30);
}
BENCHMARK(BM_IdealPropellerStatic);

} // namespace
