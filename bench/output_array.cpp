// The output array's share of an evaluation pass: clear and post every output
// again, as the model does once per solver pass. After the first pass the
// names and their order stay, so the entries are updated in place.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "source/engine/OutputArray.h"
#include "vcl/NumInp.h"

namespace {

// Names as components post them: parameter + station, longer component
// values, and a few flight-condition names.
std::vector<std::string> MakeNames(int n) {
  static const char* const params[] = {"W", "Tt", "Pt", "Ts", "Ps", "Wc", "PR", "ETA", "N%", "FAR"};
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i)
    names.push_back(std::string(params[i % 10]) + std::to_string(i / 10) +
                    (i % 7 == 0 ? "_component_value" : ""));
  return names;
}

void BM_RebuildInPlace(benchmark::State& state) {
  InitParTypeTables();
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = MakeNames(n);
  TOutputParameterArray a;
  TObject owner;
  a.CalcMode = cmSteadyState;
  double v = 1;
  for (auto _ : state) {
    a.ClearOutputDataArrays();
    for (int i = 0; i < n; ++i)
      a.AddToOutputDataArrays(&owner, names[i], v + i, TParType(i % ParTypeCount), usSI);
    v += 1e-3;
    benchmark::DoNotOptimize(a[n - 1].Value);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RebuildInPlace)->Arg(100)->Arg(300)->Arg(1000);

// Lookups by name as controls and hosts read the array, mixed case.
void BM_LookupByName(benchmark::State& state) {
  InitParTypeTables();
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> names = MakeNames(n);
  TOutputParameterArray a;
  TObject owner;
  a.CalcMode = cmSteadyState;
  for (int i = 0; i < n; ++i)
    a.AddToOutputDataArrays(&owner, names[i], i, ptNone, usSI);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.GetOutputParameterArrayIndex(names[i]));
    i = (i + 37) % n;
  }
}
BENCHMARK(BM_LookupByName)->Arg(300);

} // namespace
