// Combustion products as a combustor asks for them once or more per
// evaluation pass: complete combustion (ProdFromReact) and equilibrium with
// dissociation (CombEquilibrium) of kerosene and of methane burnt with air, at
// combustor conditions (1800 K, 3 MPa, fuel-air ratio 0.025) and at
// afterburner conditions (2200 K, 0.3 MPa, fuel-air ratio 0.05): asked again
// (an answer kept) and asked anew.
// Target: CombEquilibrium under 20 us on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "source/gas/Combustion.h"
#include "source/gas/Equilibrium.h"

namespace {

struct TCase {
  const char* Label;
  TGasComposition Fuel;
  TFuelRatios Ratios;
  double FAR, T, P;
};

const TCase kCases[] = {
    {"kerosene, combustor", PureCxHyOzComposition, {.HC = 1.9167, .OC = 0}, 0.025, 1800, 3e6},
    {"kerosene, afterburner", PureCxHyOzComposition, {.HC = 1.9167, .OC = 0}, 0.05, 2200, 3e5},
    {"methane, combustor", PureCH4Composition, {.HC = 4, .OC = 0}, 0.022, 1800, 3e6},
    {"methane, afterburner", PureCH4Composition, {.HC = 4, .OC = 0}, 0.042, 2200, 3e5},
};

void BM_ProdFromReact(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  TGasComposition product;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ProdFromReact(c.Fuel, StdAirComposition, product, {.MassA = c.FAR, .MassB = 1}, c.Ratios));
    benchmark::DoNotOptimize(product);
  }
  state.SetLabel(c.Label);
}
BENCHMARK(BM_ProdFromReact)->DenseRange(0, 3);

void BM_CombEquilibrium(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  TGasComposition reactants, moles, product;
  MixCompositions(c.Fuel, StdAirComposition, reactants, c.FAR, 1);
  std::string message;
  int help = 0;
  for (auto _ : state) {
    const bool ok = CombEquilibrium(reactants, moles, product, {.T = c.T, .P = c.P}, c.Ratios, 1e-4,
                                    false, message, help);
    if (!ok) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(product);
  }
  state.SetLabel(c.Label);
}
BENCHMARK(BM_CombEquilibrium)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same equilibria where every call is a new question, as in a
// combustor's temperature iteration: the temperature moves by a few
// millikelvin from call to call over more values than the kept answers hold.
void BM_CombEquilibriumNew(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  TGasComposition reactants, moles, product;
  MixCompositions(c.Fuel, StdAirComposition, reactants, c.FAR, 1);
  std::string message;
  int help = 0;
  int k = 0;
  for (auto _ : state) {
    const double T = c.T + 0.003 * (k++ % 1024);
    const bool ok = CombEquilibrium(reactants, moles, product, {.T = T, .P = c.P}, c.Ratios, 1e-4,
                                    false, message, help);
    if (!ok) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(product);
  }
  state.SetLabel(c.Label);
}
BENCHMARK(BM_CombEquilibriumNew)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
