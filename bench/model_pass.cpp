// One evaluation pass of a model of test components: a gas path of 20
// components, each posting 15 outputs (300 outputs with the rebuild of the
// output array), as the solver runs it once per residual evaluation. The
// figure to watch is the time per output (items per second); the pass must
// not allocate once the first pass of a point has posted its names.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "TestComponents.h"
#include "platform/Startup.h"

// The replaced operator new takes its memory from malloc, so the matching
// deletes free it; GCC cannot see that they pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Counts the allocations of the program, to show that a pass makes none.
static long long gAllocations = 0;
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

void BM_ModelPass(benchmark::State& state) {
  zol::InitializeUnits();
  const int32_t comps = static_cast<int32_t>(state.range(0));
  const int32_t outputsPerComp = 15;
  zol::test::TTestModel m;
  m.Trace.Enabled = false;
  TZOLcomp* prev = m.Inlet("Inlet", 1);
  for (int32_t i = 2; i < comps; ++i) {
    TZOLcomp* c = m.Duct("Duct" + std::to_string(i), i);
    m.Connect(prev, ltOut1, c, ltIn1);
    prev = c;
  }
  m.Connect(prev, ltOut1, m.Exhaust("Nozzle"), ltIn1);
  for (TZOLcomp* c : m.Model->DiagramBlocks()) {
    m.Form(c)->Behaviour.Outputs = outputsPerComp;
    m.Form(c)->Behaviour.OutputValue = 101325;
    m.Form(c)->Behaviour.FG = 100;
    m.Form(c)->Behaviour.Wf = 0.01;
  }
  if (!m.Model->MakeCalculationCompList(true) || !m.Model->Calc(cmDesign)) {
    state.SkipWithError("the model does not calculate");
    return;
  }
  const int64_t outputs = m.Model->OutputParameterArray.Length();
  const long long before = gAllocations;
  for (auto _ : state) {
    bool ok = m.Model->Calc(cmDesign);
    benchmark::DoNotOptimize(ok);
  }
  const long long allocations = gAllocations - before;
  state.SetItemsProcessed(state.iterations() * outputs);
  state.counters["outputs"] = static_cast<double>(outputs);
  state.counters["allocs_per_pass"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ModelPass)->Arg(20);

} // namespace
