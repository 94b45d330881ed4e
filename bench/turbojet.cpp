// Loading the sample project, and the sample single-spool turbojet on the
// real components (inlet, compressor, combustor with its manual fuel
// control, turbine, convergent nozzle; sea-level static ISA, 66.83 kg/s,
// PR 13.5, 1316.67 K): the design point, one off-design point started from
// the design point, the four-point part-power series and one transient time
// step, each reported per operation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "TestSupport.h"
#include "TurbojetGovernedModel.h"
#include "TurbojetModel.h"
#include "platform/Startup.h"
#include "shell/MainFrm.h"
#include "source/controls/LimitSchedEqCtrlForm.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

// Opening the sample project as a host does (headless): the document read,
// the model window built with its components, maps and conditions, the
// focused case loaded; the window closed again.
void BM_TurbojetLoadProject(benchmark::State& state) {
  zol::InitializeUnits();
  const std::string file = DataFile("../../examples/turbojet.mxl");
  std::unique_ptr<TMainFrm> main(new TMainFrm(nullptr));
  for (auto _ : state) {
    TModelform* m = main->OpenProject(file, false, false);
    if (!m) {
      state.SkipWithError("the sample did not open");
      break;
    }
    delete m;
  }
}
BENCHMARK(BM_TurbojetLoadProject)->Unit(benchmark::kMillisecond);

// A turbojet focused on an off-design case, its design point solved.
std::unique_ptr<TTurbojetModel> DesignedEngine(benchmark::State& state, TCaseType Case) {
  zol::InitializeUnits();
  auto e = std::make_unique<TTurbojetModel>();
  e->FocusCase(Case);
  if (!e->Ready || !e->SolveDesign()) {
    state.SkipWithError("the turbojet's design point failed");
    return nullptr;
  }
  return e;
}

void BM_TurbojetDesignPoint(benchmark::State& state) {
  auto e = DesignedEngine(state, ctpSteadyState);
  if (!e) return;
  for (auto _ : state)
    if (!e->SolveDesign()) state.SkipWithError("design point failed");
}
BENCHMARK(BM_TurbojetDesignPoint)->Unit(benchmark::kMillisecond);

// One off-design point at 90 % of the design fuel flow, each started from the
// design point's states.
void BM_TurbojetOffDesignPoint(benchmark::State& state) {
  auto e = DesignedEngine(state, ctpSteadyState);
  if (!e) return;
  const double Wfdes = e->Comb->Wf;
  TModelform* m = e->Model;
  const Dvector start = m->State;
  for (auto _ : state) {
    state.PauseTiming();
    m->State = start;
    state.ResumeTiming();
    if (!e->SolveSteady(0.9 * Wfdes)) state.SkipWithError("off-design point failed");
  }
}
BENCHMARK(BM_TurbojetOffDesignPoint)->Unit(benchmark::kMillisecond);

// The "Part power" series: four steady states, fuel flow 100 % to 70 %.
void BM_TurbojetPartPowerSeries(benchmark::State& state) {
  auto e = DesignedEngine(state, ctpSteadyState);
  if (!e) return;
  const double Wfdes = e->Comb->Wf;
  e->FocusCase(ctpStStSeries);
  e->SetFuelTable({{1, Wfdes}, {2, 0.9 * Wfdes}, {3, 0.8 * Wfdes}, {4, 0.7 * Wfdes}});
  TTransoptions* o = e->Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(1);
  o->dtdef->SetValue(1);
  o->Tmax->SetValue(4);
  int points = 0;
  e->Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    ++points;
    return true;
  };
  for (auto _ : state) {
    points = 0;
    e->Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
    if (points != 4) state.SkipWithError("the series did not solve its four points");
  }
}
BENCHMARK(BM_TurbojetPartPowerSeries)->Unit(benchmark::kMillisecond);

// One host-stepped transient time step of 0.02 s after the fuel flow fell
// to 80 %.
void BM_TurbojetTransientStep(benchmark::State& state) {
  auto e = DesignedEngine(state, ctpTransient);
  if (!e) return;
  TModelform* m = e->Model;
  m->TransOptions->Tmax->SetValue(1e20);
  const double Wfdes = e->Comb->Wf;
  e->FuelCtrl->Input1->SetValue(Wfdes);
  if (!m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02) ||
      !m->TransientStepCalc(cmTransient, false, 0, 0.02)) {
    state.SkipWithError("the transient did not start");
    return;
  }
  e->FuelCtrl->Input1->SetValue(0.8 * Wfdes);
  double t = 0.02;
  for (auto _ : state) {
    if (!m->TransientStepCalc(cmTransient, false, t, 0.02)) state.SkipWithError("step failed");
    t += 0.02;
  }
}
BENCHMARK(BM_TurbojetTransientStep)->Unit(benchmark::kMicrosecond);

// One off-design point with a limiter (Tt4 at most 1300 K) on the manual
// fuel control: at 90 % of the design fuel flow the limit holds without it
// (range 0), at 105 % the limiter takes over and the point is solved again
// on the limit (range 1); range 2 is that 105 % point with the limiter
// switched off, the unlimited point to hold range 1 against.
void BM_TurbojetLimiterPoint(benchmark::State& state) {
  auto e = DesignedEngine(state, ctpSteadyState);
  if (!e) return;
  // Tt4 among the outputs, for the limiter to watch.
  e->SwitchOnHostOutputs();
  auto* l = dynamic_cast<TLimitSchedEqCtrlForm*>(e->Add("TLimitSchedEqCtrlForm", "Tt4Lim"));
  if (!l) {
    state.SkipWithError("no limiter");
    return;
  }
  e->Builder.PlaceBelow(l, e->Comb);
  e->Builder.Link();
  l->LimitparComboBoxFld->SetText("Tt4");
  l->ExpressionFld->SetText("1300");
  l->PowerSetCompCBoxFld->SetText("FuelControl");
  l->ActiveCheckFld->SetChecked(true);
  if (!e->SolveDesign()) {
    state.SkipWithError("design point failed");
    return;
  }
  const double Wf = (state.range(0) ? 1.05 : 0.9) * e->Comb->Wf;
  if (state.range(0) == 2) l->ActiveCheckFld->SetChecked(false);
  TModelform* m = e->Model;
  const Dvector start = m->State;
  for (auto _ : state) {
    state.PauseTiming();
    m->State = start;
    state.ResumeTiming();
    if (!e->SolveSteady(Wf)) state.SkipWithError("off-design point failed");
  }
  // Only the limited point sits on the limit.
  if ((std::fabs(e->Comb->Out1.Tt - 1300) < 1) != (state.range(0) == 1))
    state.SkipWithError("the limiter did not act as the range says");
}
BENCHMARK(BM_TurbojetLimiterPoint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The governed turbojet focused on an off-design case, its design point
// solved.
std::unique_ptr<TTurbojetGovernedModel> DesignedGovernedEngine(benchmark::State& state,
                                                               TCaseType Case) {
  zol::InitializeUnits();
  auto e = std::make_unique<TTurbojetGovernedModel>();
  e->FocusCase(Case);
  if (!e->Ready || !e->SolveDesign()) {
    state.SkipWithError("the governed turbojet's design point failed");
    return nullptr;
  }
  return e;
}

// One transient time step of 0.02 s of the governed turbojet after the lever
// fell from 100 to 90 (the governor's series table holds the lever, which
// the limiter's end of a point leaves alone).
void BM_TurbojetGovernedTransientStep(benchmark::State& state) {
  auto e = DesignedGovernedEngine(state, ctpTransient);
  if (!e) return;
  TModelform* m = e->Model;
  m->TransOptions->Tmax->SetValue(1e20);
  TTimeSeriesGrid* g = e->Gov->TransGrid;
  g->SetRowCount(4);
  const double rows[3][2] = {{0, 100}, {0.02, 90}, {1e9, 90}};
  for (int32_t r = 0; r < 3; ++r) {
    g->SetDValues(0, r + 1, rows[r][0]);
    g->SetDValues(1, r + 1, rows[r][1]);
  }
  e->Gov->TransEnable->SetChecked(true);
  if (!m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02) ||
      !m->TransientStepCalc(cmTransient, false, 0, 0.02)) {
    state.SkipWithError("the transient did not start");
    return;
  }
  double t = 0.02;
  for (auto _ : state) {
    if (!m->TransientStepCalc(cmTransient, false, t, 0.02)) state.SkipWithError("step failed");
    t += 0.02;
  }
}
BENCHMARK(BM_TurbojetGovernedTransientStep)->Unit(benchmark::kMicrosecond);

// One steady point of the governed turbojet, started from the design point's
// states: at PLA 90 the overspeed limit holds without the limiter (range 0),
// at PLA 110 the limiter takes over the lever and the point is solved again
// on the limit (range 1).
void BM_TurbojetGovernedPoint(benchmark::State& state) {
  auto e = DesignedGovernedEngine(state, ctpSteadyState);
  if (!e) return;
  const double PLA = state.range(0) ? 110 : 90;
  TModelform* m = e->Model;
  const Dvector start = m->State;
  for (auto _ : state) {
    state.PauseTiming();
    m->State = start;
    e->Gov->Input1->SetValue(PLA);
    state.ResumeTiming();
    if (!m->CalcSteadyState(false, false)) state.SkipWithError("steady point failed");
  }
  // The limited point met the limit with the lever that demands 102 %.
  if (state.range(0) && std::fabs(e->Overspeed->PsetInputValue - 104) > 0.01)
    state.SkipWithError("the limiter did not take over");
}
BENCHMARK(BM_TurbojetGovernedPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
