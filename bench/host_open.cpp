// Opening a project as a host does: libzol.so loaded with dlopen and driven
// through zolapi.h alone. Each sample opened (LoadModelAnsi, nothing shown)
// from a copy in a temporary folder beside a link to the samples' maps; a
// project of as many components as a configuration may hold (the turbojet
// with unlinked ducts added up to the bound, 70 bytes each in the file), and
// projects of linked chains of ducts and line links up to the bound;
// and zolrun as a whole process on each sample (its start, the library's
// loading and start-up, the opening, the focused case's run, the table).
// ZOL_LIB names another build of the library and ZOLRUN another zolrun, to
// compare two builds under the same load.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "BenchHost.h"
#include "ManyComponents.h"
#include "ZolrunProcess.h"

namespace {

const char* const Samples[] = {"turbojet", "turbofan", "turboprop"};

std::string SampleText(const std::string& Name) {
  return ReadText(std::string(ZOL_EXAMPLES) + "/" + Name + ".mxl");
}

// The sample copied into the temporary folder as it is; empty after
// SkipWithError.
std::string SampleCopy(benchmark::State& state, const std::string& Name) {
  if (!HostReady(state)) return std::string();
  const std::string xml = SampleText(Name);
  if (xml.empty()) {
    state.SkipWithError("the sample was not found");
    return std::string();
  }
  const fs::path file = Host().Dir / (Name + ".mxl");
  std::ofstream(file, std::ios::binary) << xml;
  return file.string();
}

// A copy focused on the samples' "Steady state" case, as a host opens them.
std::string SteadyCopy(benchmark::State& state, const std::string& Name) {
  if (!HostReady(state)) return std::string();
  return WriteFocusedCopy(state, SampleText(Name), "Steady state", Name + "-steady");
}

// The turbojet with unlinked ducts added until its base configuration holds
// Count components; empty after SkipWithError.
std::string ManyComponents(benchmark::State& state, int Count) {
  if (!HostReady(state)) return std::string();
  const std::string xml = zol::test::WithUnlinkedDucts(SampleText("turbojet"), Count);
  if (xml.empty()) {
    state.SkipWithError("the turbojet is not as expected");
    return std::string();
  }
  const fs::path file = Host().Dir / ("many-" + std::to_string(Count) + ".mxl");
  std::ofstream(file, std::ios::binary) << xml;
  return file.string();
}

// The turbojet with ducts in linked chains and line links added until its
// base configuration holds Count components; empty after SkipWithError.
std::string PlacedComponents(benchmark::State& state, int Count) {
  if (!HostReady(state)) return std::string();
  const std::string xml = zol::test::WithPlacedDucts(SampleText("turbojet"), Count);
  if (xml.empty()) {
    state.SkipWithError("the turbojet is not as expected");
    return std::string();
  }
  const fs::path file = Host().Dir / ("placed-" + std::to_string(Count) + ".mxl");
  std::ofstream(file, std::ios::binary) << xml;
  return file.string();
}

// The heap in use by the process (the library's allocations included).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The project opened and configured once untimed (the first opening starts
// what the process keeps), then opened again and again. With Components,
// what one component costs: the opening's time per component
// ("per_component", seconds) and the heap that the first opening left
// held per component ("bytes_per_component").
void Opening(benchmark::State& state, const std::string& File, int Components = 0) {
  const size_t before = HeapInUse();
  if (!Open(state, File)) return;
  const size_t held = HeapInUse();
  THost& h = Host();
  for (auto _ : state)
    if (h.LoadModelAnsi(File.c_str(), 0, 0) != 1) {
      state.SkipWithError("the project did not open");
      break;
    }
  h.CloseModel(1);
  if (Components > 0) {
    state.counters["per_component"] = benchmark::Counter(
        Components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_component"] =
        held > before ? static_cast<double>(held - before) / Components : 0.0;
  }
}

void BM_HostOpen(benchmark::State& state, const char* Name) {
  Opening(state, SteadyCopy(state, Name));
}

void BM_HostOpenManyComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Opening(state, ManyComponents(state, count), count);
}

// Linking grows with the blocks near each block, not with all of them: the
// time per component stays as the project grows.
void BM_HostOpenPlacedComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Opening(state, PlacedComponents(state, count), count);
}

// zolrun on the sample, its output thrown away; ZOL_LIB, when set, is the
// library it loads.
void BM_ZolrunProcess(benchmark::State& state, const char* Name) {
  const std::string file = SampleCopy(state, Name);
  if (file.empty()) return;
  std::vector<std::string> args{ZolrunPath(), file};
  const char* lib = std::getenv("ZOL_LIB");
  if (lib && *lib) args.insert(args.end(), {"--lib", lib});
  TQuietRun run(std::move(args));
  for (auto _ : state)
    if (!run()) {
      state.SkipWithError("zolrun failed");
      break;
    }
}

const bool Registered = [] {
  for (const char* s : Samples) {
    benchmark::RegisterBenchmark((std::string("BM_HostOpen/") + s).c_str(), BM_HostOpen, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_ZolrunProcess/") + s).c_str(), BM_ZolrunProcess,
                                 s)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_HostOpenManyComponents", BM_HostOpenManyComponents)
      ->Arg(100)
      ->Arg(zol::test::ComponentsBound)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_HostOpenPlacedComponents", BM_HostOpenPlacedComponents)
      ->Arg(7)
      ->Arg(100)
      ->Arg(zol::test::ComponentsBound)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
