// The sample engines through the host functions: libzol.so loaded with
// dlopen and driven through zolapi.h alone, as a host program does. One set
// of operations, each run on every sample it applies to (the benchmark's
// name ends in the sample's): opening the project, a design point, an
// off-design point started from the design point, off-design points one
// after another as a host loop runs them, the design point and two
// off-design points right after opening, RunModel of the sample's stored
// steady-state series, and, where the sample has a transient case, one
// host-stepped transient step and RunModel of that case. On the turbojet
// also a steady-state series read from a longer point table (its "Part
// power" case with 10 and 1000 points). The single points run in the
// samples' "Steady state" case, whose host input row 1, the fuel control's
// fuel flow, sets the point. The projects run from copies in a temporary
// folder whose stored focus is the case wanted, beside a link to the
// samples' maps; the benchmark runs in that folder, as a host runs in its
// project's folder. With ZOL_BASE_LIB naming another build of libzol.so,
// each benchmark runs on that build too, right after this one's, under the
// name ending in "/base". ZOL_BENCH_ITERATIONS=N runs every benchmark N
// iterations exactly, so that instruction counts of two builds (callgrind)
// cover the same points: the host loop's fuel flows and the transient's
// steps move on from iteration to iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchHost.h"

namespace {

struct TSample {
  const char* Name;      // examples/<Name>.mxl
  double Wfdes;          // design fuel flow, kg/s
  double Off1, Off2;     // off-design fuel flows, fractions of Wfdes
  const char* Series;    // the stored steady-state series case
  const char* Transient; // the transient case (nullptr: none)
};

const TSample Samples[] = {
    {"turbojet", 1.24382431868892, 0.9, 0.8, "Part power", "Fuel step"},
    {"turbofan", 0.7428742009, 0.85, 0.7, "Part power", "Fuel step"},
    {"turboprop", 0.1088608804, 0.9, 0.8, "Power series", nullptr},
};

std::string SampleFile(const TSample& S) {
  return std::string(ZOL_EXAMPLES) + "/" + S.Name + ".mxl";
}

// A copy of the sample in the temporary folder focused on CaseID; empty
// after SkipWithError.
std::string Project(benchmark::State& state, const TSample& S, const std::string& CaseID) {
  if (!HostReady(state) || (BaseHost() && !HostReady(state, *BaseHost()))) return std::string();
  return WriteFocusedCopy(state, ReadText(SampleFile(S)), CaseID,
                          std::string(S.Name) + "-" + CaseID);
}

const std::string SteadyCase = "Steady state";

void BM_HostOpenProject(benchmark::State& state, const TSample& S, THost& h) {
  const std::string file = Project(state, S, SteadyCase);
  if (file.empty()) return;
  for (auto _ : state)
    if (h.LoadModelAnsi(file.c_str(), 0, 0) != 1) {
      state.SkipWithError("the project did not open");
      break;
    }
  h.CloseModel(1);
}

void BM_HostDesignPoint(benchmark::State& state, const TSample& S, THost& h) {
  if (!Open(state, Project(state, S, SteadyCase), h)) return;
  for (auto _ : state)
    if (h.CalculateDesignPoint(0, 0, 1) != 1) {
      state.SkipWithError("design point failed");
      break;
    }
  h.CloseModel(1);
}

// One off-design point at the sample's first off-design fuel flow, started
// from the design point (solved again, untimed, before each).
void BM_HostOffDesignPoint(benchmark::State& state, const TSample& S, THost& h) {
  if (!Open(state, Project(state, S, SteadyCase), h)) return;
  for (auto _ : state) {
    state.PauseTiming();
    const bool designed = h.CalculateDesignPoint(0, 0, 1) == 1;
    state.ResumeTiming();
    if (!designed || h.SetInputControlParameterByIndex(1, S.Off1 * S.Wfdes) != 1 ||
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

// Off-design points one after another, as a host loop runs them: the fuel
// flow moves between the two off-design values in ten steps, each point
// starting from the one before.
void BM_HostLoopOffDesign(benchmark::State& state, const TSample& S, THost& h) {
  if (!Open(state, Project(state, S, SteadyCase), h)) return;
  if (h.CalculateDesignPoint(0, 0, 1) != 1) {
    state.SkipWithError("design point failed");
    return;
  }
  int k = 0;
  for (auto _ : state) {
    const int i = k % 20 < 10 ? k % 20 : 20 - k % 20;
    ++k;
    const double f = S.Off1 + (S.Off2 - S.Off1) * i / 10.0;
    if (h.SetInputControlParameterByIndex(1, f * S.Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1) {
      state.SkipWithError("off-design point failed");
      break;
    }
  }
  h.CloseModel(1);
}

// The process's minor page faults so far: memory the heap gave back to the
// system and takes again is faulted in anew, page by page.
double MinorFaults() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

// The design point and the two off-design points, each time in a project
// just opened (the opening untimed). The page faults of the re-opening
// ("reopen_faults") and of the points ("point_faults") are counted per
// iteration.
void BM_HostDesignAndTwoOffDesign(benchmark::State& state, const TSample& S, THost& h) {
  const std::string file = Project(state, S, SteadyCase);
  double reopenFaults = 0, pointFaults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double f0 = MinorFaults();
    const bool opened = Open(state, file, h);
    const double f1 = MinorFaults();
    reopenFaults += f1 - f0;
    state.ResumeTiming();
    if (!opened) break;
    if (h.CalculateDesignPoint(0, 0, 1) != 1 ||
        h.SetInputControlParameterByIndex(1, S.Off1 * S.Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1 ||
        h.SetInputControlParameterByIndex(1, S.Off2 * S.Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1) {
      state.SkipWithError("a point failed");
      break;
    }
    state.PauseTiming();
    pointFaults += MinorFaults() - f1;
    state.ResumeTiming();
  }
  state.counters["reopen_faults"] =
      benchmark::Counter(reopenFaults, benchmark::Counter::kAvgIterations);
  state.counters["point_faults"] =
      benchmark::Counter(pointFaults, benchmark::Counter::kAvgIterations);
  h.CloseModel(1);
}

// RunModel of a stored case (the series, or the transient) to its end.
void BM_HostRunCase(benchmark::State& state, const TSample& S, const char* CaseID, THost& h) {
  if (!Open(state, Project(state, S, CaseID), h)) return;
  for (auto _ : state)
    if (h.RunModel(0, 0, 0, 0) != 1) {
      state.SkipWithError("the case did not run to its end");
      break;
    }
  h.CloseModel(1);
}

// One host-stepped transient time step of 0.02 s after the fuel flow fell
// to the transient case's step value (its point table steps it; a host
// sets no input of a transient case).
void BM_HostTransientStep(benchmark::State& state, const TSample& S, THost& h) {
  if (!Open(state, Project(state, S, S.Transient), h)) return;
  if (h.CalculateDesignPoint(0, 0, 1) != 1 || h.SetTransientTimes(0, 1e20) != 1 ||
      h.InitTransient(0, 0, 0, 0, 0.02) != 1 || h.RunTransientStep(0, 0, 0.02) != 1) {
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

// RunModel of the turbojet's "Part power" series with a point table of Arg
// points; the time per point is reported beside the whole.
void BM_HostSeries(benchmark::State& state, int points, THost& h) {
  const TSample& S = Samples[0];
  if (!HostReady(state, h)) return;
  std::string xml = ReadText(SampleFile(S));
  if (!LengthenSeries(xml, points, S.Wfdes)) {
    state.SkipWithError("the sample's series table was not found");
    return;
  }
  if (!Open(state,
            WriteFocusedCopy(state, std::move(xml), "Part power",
                             "turbojet-series-" + std::to_string(points)),
            h))
    return;
  for (auto _ : state)
    if (h.RunModel(0, 0, 0, 0) != 1) {
      state.SkipWithError("the series did not run to its end");
      break;
    }
  state.counters["per_point_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * points * 1e-3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  h.CloseModel(1);
}

// Registers F under Name for this build and, when ZOL_BASE_LIB names
// another build, under Name + "/base" for that one right after it.
template <class F>
std::vector<benchmark::internal::Benchmark*> Register(const std::string& Name, F Fn) {
  std::vector<benchmark::internal::Benchmark*> b;
  b.push_back(
      benchmark::RegisterBenchmark(Name.c_str(), [Fn](benchmark::State& st) { Fn(st, Host()); }));
  if (THost* base = BaseHost())
    b.push_back(benchmark::RegisterBenchmark((Name + "/base").c_str(),
                                             [Fn, base](benchmark::State& st) { Fn(st, *base); }));
  return b;
}

// Every operation on every sample it applies to, named operation/sample
// (and operation/sample/base for the other build).
const bool Registered = [] {
  using benchmark::kMicrosecond;
  using benchmark::kMillisecond;
  const char* iterations = std::getenv("ZOL_BENCH_ITERATIONS");
  const long fixed = iterations ? std::strtol(iterations, nullptr, 10) : 0;
  auto unit = [fixed](std::vector<benchmark::internal::Benchmark*> b, benchmark::TimeUnit u) {
    for (auto* x : b) {
      x->Unit(u);
      if (fixed > 0) x->Iterations(fixed);
    }
    return b;
  };
  for (const TSample& s : Samples) {
    const std::string tail = std::string("/") + s.Name;
    const TSample* p = &s;
    auto on = [p](void (*Fn)(benchmark::State&, const TSample&, THost&)) {
      return [p, Fn](benchmark::State& st, THost& h) { Fn(st, *p, h); };
    };
    unit(Register("BM_HostOpenProject" + tail, on(BM_HostOpenProject)), kMillisecond);
    unit(Register("BM_HostDesignPoint" + tail, on(BM_HostDesignPoint)), kMillisecond);
    unit(Register("BM_HostOffDesignPoint" + tail, on(BM_HostOffDesignPoint)), kMillisecond);
    unit(Register("BM_HostLoopOffDesign" + tail, on(BM_HostLoopOffDesign)), kMillisecond);
    unit(Register("BM_HostDesignAndTwoOffDesign" + tail, on(BM_HostDesignAndTwoOffDesign)),
         kMillisecond);
    unit(Register("BM_HostRunSeries" + tail,
                  [p](benchmark::State& st, THost& h) { BM_HostRunCase(st, *p, p->Series, h); }),
         kMillisecond);
    if (!s.Transient) continue;
    unit(Register("BM_HostTransientStep" + tail, on(BM_HostTransientStep)), kMicrosecond);
    unit(Register("BM_HostRunTransient" + tail,
                  [p](benchmark::State& st, THost& h) { BM_HostRunCase(st, *p, p->Transient, h); }),
         kMillisecond);
  }
  for (int points : {10, 1000})
    unit(Register("BM_HostSeries/" + std::to_string(points),
                  [points](benchmark::State& st, THost& h) { BM_HostSeries(st, points, h); }),
         kMillisecond);
  return true;
}();

} // namespace
