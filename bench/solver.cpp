// One operating point solved by the model's solver on a system of N coupled
// equations of a test component (e_i = x_i^2 + 0.1 x_(i+1) - c_i), starting
// from the design state with a new Jacobian, as a point of a series does
// after a large change of its inputs. Each point costs its passes (one per
// Jacobian column and one per step, two for the detail levels) plus the
// solver's own work: the LU factorisation, the back substitutions, the step
// limiting and the bookkeeping. The counter "solver_ns_per_iteration" is the
// time per point beyond the passes (measured alone beforehand), divided by
// the point's steps and Jacobians; "allocs_per_point" counts the heap
// allocations of a point (the solver itself makes none).
//
// BM_SolverCore solves the same system with the engine's solver alone, its
// passes a plain function: the solver's own time per point.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "SolverTestComps.h"
#include "platform/Startup.h"
#include "source/engine/Solver.h"
#include "source/model/ModelForm.h"

// The replaced operator new takes its memory from malloc, so the matching
// deletes free it; GCC cannot see that they pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Counts the allocations of the program.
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

void Coupled(int32_t N, const double* x, double* e) {
  for (int32_t i = 0; i < N; ++i) {
    const double next = i + 1 < N ? x[i + 1] : 1.0;
    e[i] = x[i] * x[i] + 0.1 * next - (1.21 + 0.1 * 1.1);
  }
}

void BM_CalcNewState(benchmark::State& state) {
  zol::InitializeUnits();
  const int32_t N = static_cast<int32_t>(state.range(0));
  zol::test::TSolverTestModel m;
  zol::test::TEquationComp* comp =
      m.AddEquations("Equations", N, [N](const double* x, double* e) { Coupled(N, x, e); });
  TModelform* model = m.Model;
  if (!model->DefineModelStatesAndErrors(cmSteadyState, true) ||
      !model->CalcNewState(cmSteadyState, false)) {
    state.SkipWithError("the point does not converge");
    return;
  }
  const int32_t steps = model->istep;
  const int32_t jacobians = model->ijacobian;

  // The passes alone.
  const int32_t passRuns = 2000;
  auto t0 = std::chrono::steady_clock::now();
  for (int32_t k = 0; k < passRuns; ++k)
    benchmark::DoNotOptimize(model->Calc(cmSteadyState));
  const double passNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
      passRuns;

  int64_t passes = 0;
  double pointNs = 0;
  const long long allocationsBefore = gAllocations;
  for (auto _ : state) {
    model->ConvState.Fill(1.0);
    model->ConvError.Fill(0.0);
    model->Jacinvpresent = false;
    const int32_t before = comp->Passes;
    auto p0 = std::chrono::steady_clock::now();
    bool ok = model->CalcNewState(cmSteadyState, false);
    pointNs +=
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - p0).count();
    benchmark::DoNotOptimize(ok);
    passes += comp->Passes - before;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_per_point"] = static_cast<double>(gAllocations - allocationsBefore) / n;
  state.counters["passes_per_point"] = passes / n;
  state.counters["steps"] = steps;
  state.counters["jacobians"] = jacobians;
  state.counters["pass_ns"] = passNs;
  state.counters["solver_ns_per_iteration"] =
      (pointNs / n - passes / n * passNs) / std::max(1, steps + jacobians);
}
BENCHMARK(BM_CalcNewState)->Arg(4)->Arg(20);

// The coupled system as a plain client of the solver.
class TCoupledClient : public ISolverClient {
public:
  explicit TCoupledClient(int32_t AN) : N(AN) {
    for (int32_t i = 1; i <= N; ++i) {
      int32_t nr = 0;
      S.AddState(nr, "Equations", "x");
      S.AddError(nr, "Equations", "e");
    }
  }
  bool Evaluate() override {
    ++Passes;
    Coupled(N, &S.State[1], &S.Error[1]);
    return true;
  }
  int32_t N;
  int64_t Passes = 0;
  TSolver S{*this};
};

void BM_SolverCore(benchmark::State& state) {
  TCoupledClient c(static_cast<int32_t>(state.range(0)));
  int64_t iterations = 0;
  const long long allocationsBefore = gAllocations;
  for (auto _ : state) {
    c.S.ConvState.Fill(1.0);
    c.S.ConvError.Fill(0.0);
    c.S.Jacinvpresent = false;
    c.S.ResetIterationState(true);
    const bool ok = c.S.SolvePoint(2);
    if (ok) c.S.AcceptPoint();
    benchmark::DoNotOptimize(ok);
    iterations += c.S.istep + c.S.ijacobian;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_per_point"] = static_cast<double>(gAllocations - allocationsBefore) / n;
  state.counters["passes_per_point"] = static_cast<double>(c.Passes) / n;
  state.counters["iterations_per_point"] = static_cast<double>(iterations) / n;
}
BENCHMARK(BM_SolverCore)->Arg(4)->Arg(20);

} // namespace
