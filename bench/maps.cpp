// Compressor-map lookup as a compressor calls it at every evaluation pass:
// corrected flow, efficiency and pressure ratio at a map beta and corrected
// speed, on a map of 12 speed lines and 15 beta lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "source/maps/maphnd.h"

namespace {

std::unique_ptr<TCompressorMap> MakeMap(TInterpolationType t) {
  auto m = std::make_unique<TCompressorMap>(
      mtCompressor, nullptr, std::vector<std::string>{"Mass Flow", "Efficiency", "Pressure Ratio"},
      "", "Compressor Map");
  m->Ncols = 15;
  m->Nrows = 12;
  for (int c = 1; c <= m->Ncols; ++c)
    m->Xin.Writable()[c] = (c - 1) / 14.0;
  for (int r = 1; r <= m->Nrows; ++r)
    m->Yin.Writable()[r] = 0.5 + 0.6 * (r - 1) / 11.0;
  for (int r = 1; r <= m->Nrows; ++r)
    for (int c = 1; c <= m->Ncols; ++c) {
      const double b = m->Xin[c], n = m->Yin[r];
      m->Ctable1.Writable()[r][c] = 20 * std::pow(n, 1.3) * (1 - 0.15 * b * b);
      m->Ctable2.Writable()[r][c] =
          0.86 - 0.2 * (n - 0.95) * (n - 0.95) - 0.08 * (b - 0.55) * (b - 0.55);
      m->Ctable3.Writable()[r][c] = 1 + 12 * n * n * (0.75 + 0.35 * b);
    }
  m->MapLoaded = true;
  m->InterpolationType = t;
  return m;
}

void Lookup(benchmark::State& state, TInterpolationType t) {
  auto m = MakeMap(t);
  double beta = 0.1, nc = 0.6;
  double wc = 0, eta = 0, pr = 0;
  for (auto _ : state) {
    // A new point every call, moving over the whole map as an iteration does.
    beta += 0.0137;
    if (beta > 1) beta -= 1;
    nc += 0.0071;
    if (nc > 1.1) nc -= 0.6;
    m->Out3(beta, nc, "bench", wc, eta, pr);
    benchmark::DoNotOptimize(wc);
    benchmark::DoNotOptimize(eta);
    benchmark::DoNotOptimize(pr);
  }
}

void BM_CompressorMapQuadratic(benchmark::State& state) {
  Lookup(state, itQuadratic);
}
BENCHMARK(BM_CompressorMapQuadratic);

void BM_CompressorMapLinear(benchmark::State& state) {
  Lookup(state, itLinear);
}
BENCHMARK(BM_CompressorMapLinear);

} // namespace
