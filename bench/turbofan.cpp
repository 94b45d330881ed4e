// The sample two-spool turbofan through the host functions, as
// bench/host_api.cpp drives the turbojet: libzol.so loaded with dlopen and
// driven through zolapi.h alone. Timed: opening the project, the design
// point, one off-design point started from the design point, the design
// point and two off-design points right after opening, RunModel of the
// four-point "Part power" series and one host-stepped transient step. The
// projects run from copies in a temporary folder whose stored focus is the
// case wanted, beside a link to the sample's maps.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchHost.h"

namespace {

// A copy of the sample in the temporary folder focused on CaseID; empty
// after SkipWithError.
std::string Project(benchmark::State& state, const std::string& CaseID) {
  if (!HostReady(state)) return std::string();
  return WriteFocusedCopy(state, ReadText(ZOL_SAMPLE), CaseID, CaseID);
}

// The design fuel flow of the sample (kg/s).
constexpr double Wfdes = 0.7428742009;

void BM_TurbofanOpenProject(benchmark::State& state) {
  const std::string file = Project(state, "Steady state");
  if (file.empty()) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.LoadModelAnsi(file.c_str(), 0, 0) != 1) {
      state.SkipWithError("the project did not open");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanOpenProject)->Unit(benchmark::kMillisecond);

void BM_TurbofanDesignPoint(benchmark::State& state) {
  if (!Open(state, Project(state, "Steady state"))) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.CalculateDesignPoint(0, 0, 1) != 1) {
      state.SkipWithError("design point failed");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanDesignPoint)->Unit(benchmark::kMillisecond);

// One off-design point at 85 % of the design fuel flow, started from the
// design point (solved again, untimed, before each).
void BM_TurbofanOffDesignPoint(benchmark::State& state) {
  if (!Open(state, Project(state, "Steady state"))) return;
  THost& h = Host();
  for (auto _ : state) {
    state.PauseTiming();
    const bool designed = h.CalculateDesignPoint(0, 0, 1) == 1;
    state.ResumeTiming();
    if (!designed || h.SetInputControlParameterByIndex(1, 0.85 * Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1) {
      state.SkipWithError("off-design point failed");
      break;
    }
  }
  double fn = 0;
  h.GetOutputDataParameterValueByIndex(1, &fn, 0);
  state.counters["FN_kN"] = fn;
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanOffDesignPoint)->Unit(benchmark::kMillisecond);

// The design point and off-design points at 85 % and 70 % fuel flow, each
// time in a project just opened (the opening untimed).
void BM_TurbofanDesignAndTwoOffDesign(benchmark::State& state) {
  const std::string file = Project(state, "Steady state");
  THost& h = Host();
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = Open(state, file);
    state.ResumeTiming();
    if (!opened) break;
    if (h.CalculateDesignPoint(0, 0, 1) != 1 ||
        h.SetInputControlParameterByIndex(1, 0.85 * Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1 ||
        h.SetInputControlParameterByIndex(1, 0.7 * Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1) {
      state.SkipWithError("a point failed");
      break;
    }
  }
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanDesignAndTwoOffDesign)->Unit(benchmark::kMillisecond);

// RunModel of the "Part power" case: four points, 100 % to 60 % fuel flow.
void BM_TurbofanPartPowerSeries(benchmark::State& state) {
  if (!Open(state, Project(state, "Part power"))) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.RunModel(0, 0, 0, 0) != 1) {
      state.SkipWithError("the series did not run to its end");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanPartPowerSeries)->Unit(benchmark::kMillisecond);

// One host-stepped transient time step of 0.02 s after the fuel flow fell
// to 85 %.
void BM_TurbofanTransientStep(benchmark::State& state) {
  if (!Open(state, Project(state, "Fuel step"))) return;
  THost& h = Host();
  if (h.CalculateDesignPoint(0, 0, 1) != 1 || h.SetTransientTimes(0, 1e20) != 1 ||
      h.InitTransient(0, 0, 0, 0, 0.02) != 1 || h.RunTransientStep(0, 0, 0.02) != 1 ||
      h.SetInputControlParameterByIndex(1, 0.85 * Wfdes) != 1) {
    state.SkipWithError("the transient did not start");
    return;
  }
  double t = 0.02;
  for (auto _ : state) {
    if (h.RunTransientStep(0, t, 0.02) != 1) {
      state.SkipWithError("step failed");
      break;
    }
    t += 0.02;
  }
  h.CloseModel(1);
}
BENCHMARK(BM_TurbofanTransientStep)->Unit(benchmark::kMicrosecond);

} // namespace
