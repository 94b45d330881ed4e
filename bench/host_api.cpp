// The sample turbojet through the host functions: libzol.so loaded with
// dlopen and driven through zolapi.h alone, as a host program does. Timed:
// opening the project, a design point, an off-design point, the design point
// and two off-design points right after opening, a host-stepped transient
// step, RunModel of the "Fuel step" case and a steady-state series read from
// its point table (the "Part power" case with a longer table, 10 and 1000
// points). The single points run in the "Part power" case made a
// steady-state case ("Steady point"), whose host input row 1, the fuel
// control's fuel flow, sets the point. The projects run from copies in a
// temporary folder whose stored
// focus is the case wanted, beside a link to the sample's maps; the
// benchmark runs in that folder, as a host runs in its project's folder.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchHost.h"

namespace {

// The "Part power" series with Points points, fuel flow falling from the
// design value to 70 % of it.
bool LengthenSeries(std::string& Xml, int Points) {
  const size_t at = Xml.find("<Case ID=\"Part power\"");
  if (at == std::string::npos) return false;
  const size_t grid = Xml.find("<INumFld ID=\"TransGrid\"", at);
  if (grid == std::string::npos) return false;
  const std::string title = "<Row0>Point;Break;FuelControl&amp;#13;&amp;#10;Wf&amp;#13;&amp;#10;"
                            "[kg/s]</Row0>";
  const size_t t = Xml.find(title, grid);
  if (t == std::string::npos) return false;
  const std::string header = Xml.substr(t + 6, title.size() - 13);
  const int width = static_cast<int>(std::to_string(Points).size());
  std::string rows;
  auto name = [&](int r) {
    std::string n = std::to_string(r);
    return "Row" + std::string(static_cast<size_t>(width) - n.size(), '0') + n;
  };
  rows += "<" + name(0) + ">" + header + "</" + name(0) + ">";
  const double wfdes = 1.24382431868892;
  for (int p = 1; p <= Points; ++p) {
    char v[64];
    std::snprintf(v, sizeof v, "%.15g",
                  wfdes * (1 - 0.3 * (p - 1) / (Points > 1 ? Points - 1 : 1)));
    rows += "<" + name(p) + ">" + std::to_string(p) + ";;" + v + "</" + name(p) + ">";
  }
  return ReplaceBetween(Xml, grid, "<Rowcount>", "</Rowcount>", std::to_string(Points + 1)) &&
         ReplaceBetween(Xml, grid, "<Rows>", "</Rows>", rows) &&
         ReplaceBetween(Xml, grid, "<INumFld ID=\"Tmax\" ClassName=\"TNumFld\"><Value>", "</Value>",
                        std::to_string(Points));
}

const std::string SteadyCase = "Steady point";

// A copy of the sample in the temporary folder focused on CaseID (with a
// series of SeriesPoints points when given); empty after SkipWithError.
std::string Project(benchmark::State& state, const std::string& CaseID, int SeriesPoints) {
  if (!HostReady(state)) return std::string();
  std::string xml = ReadText(ZOL_SAMPLE);
  if (SeriesPoints > 0 && !LengthenSeries(xml, SeriesPoints)) {
    state.SkipWithError("the sample's series table was not found");
    return std::string();
  }
  // The steady-state case: the "Part power" case as a single point, which
  // takes its inputs from the host, not from its point table.
  const bool steady = CaseID == SteadyCase;
  const std::string from = "<Case ID=\"Part power\" Mode=\"St.St. Series\">";
  if (steady) {
    const size_t at = xml.find(from);
    if (at == std::string::npos) {
      state.SkipWithError("the sample's series case was not found");
      return std::string();
    }
    xml.replace(at, from.size(), "<Case ID=\"" + CaseID + "\" Mode=\"Steady-State\">");
  }
  return WriteFocusedCopy(state, std::move(xml), CaseID,
                          CaseID + (SeriesPoints ? "-" + std::to_string(SeriesPoints) : ""));
}

// The design fuel flow of the sample (kg/s).
constexpr double Wfdes = 1.24382431868892;

void BM_HostOpenProject(benchmark::State& state) {
  const std::string file = Project(state, "Fuel step", 0);
  if (file.empty()) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.LoadModelAnsi(file.c_str(), 0, 0) != 1) {
      state.SkipWithError("the project did not open");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_HostOpenProject)->Unit(benchmark::kMillisecond);

void BM_HostDesignPoint(benchmark::State& state) {
  if (!Open(state, Project(state, SteadyCase, 0))) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.CalculateDesignPoint(0, 0, 1) != 1) {
      state.SkipWithError("design point failed");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_HostDesignPoint)->Unit(benchmark::kMillisecond);

// One off-design point at 90 % of the design fuel flow, started from the
// design point (solved again, untimed, before each).
void BM_HostOffDesignPoint(benchmark::State& state) {
  if (!Open(state, Project(state, SteadyCase, 0))) return;
  THost& h = Host();
  for (auto _ : state) {
    state.PauseTiming();
    const bool designed = h.CalculateDesignPoint(0, 0, 1) == 1;
    state.ResumeTiming();
    if (!designed || h.SetInputControlParameterByIndex(1, 0.9 * Wfdes) != 1 ||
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
BENCHMARK(BM_HostOffDesignPoint)->Unit(benchmark::kMillisecond);

// The design point and off-design points at 90 % and 80 % fuel flow, each
// time in a project just opened (the opening untimed).
void BM_HostDesignAndTwoOffDesign(benchmark::State& state) {
  const std::string file = Project(state, SteadyCase, 0);
  THost& h = Host();
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = Open(state, file);
    state.ResumeTiming();
    if (!opened) break;
    if (h.CalculateDesignPoint(0, 0, 1) != 1 ||
        h.SetInputControlParameterByIndex(1, 0.9 * Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1 ||
        h.SetInputControlParameterByIndex(1, 0.8 * Wfdes) != 1 ||
        h.CalculateSteadyStatePoint(0, 0) != 1) {
      state.SkipWithError("a point failed");
      break;
    }
  }
  h.CloseModel(1);
}
BENCHMARK(BM_HostDesignAndTwoOffDesign)->Unit(benchmark::kMillisecond);

// One host-stepped transient time step of 0.02 s after the fuel flow fell
// to 80 %.
void BM_HostTransientStep(benchmark::State& state) {
  if (!Open(state, Project(state, "Fuel step", 0))) return;
  THost& h = Host();
  if (h.CalculateDesignPoint(0, 0, 1) != 1 || h.SetTransientTimes(0, 1e20) != 1 ||
      h.InitTransient(0, 0, 0, 0, 0.02) != 1 || h.RunTransientStep(0, 0, 0.02) != 1 ||
      h.SetInputControlParameterByIndex(1, 0.8 * Wfdes) != 1) {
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
BENCHMARK(BM_HostTransientStep)->Unit(benchmark::kMicrosecond);

// RunModel of the "Fuel step" case: 5 s in steps of 0.02 s.
void BM_HostRunFuelStep(benchmark::State& state) {
  if (!Open(state, Project(state, "Fuel step", 0))) return;
  THost& h = Host();
  for (auto _ : state)
    if (h.RunModel(0, 0, 0, 0) != 1) {
      state.SkipWithError("the case did not run to its end");
      break;
    }
  h.CloseModel(1);
}
BENCHMARK(BM_HostRunFuelStep)->Unit(benchmark::kMillisecond);

// RunModel of the "Part power" series with a point table of Arg points; the
// time per point is reported beside the whole.
void BM_HostSeries(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  if (!Open(state, Project(state, "Part power", points))) return;
  THost& h = Host();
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
BENCHMARK(BM_HostSeries)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
