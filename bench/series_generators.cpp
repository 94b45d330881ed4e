// The series generators at their largest: a loop series of 10000 points
// (100 by 100 values) and an envelope of 10000 points (100 altitudes by 100
// speeds) written into the flight-condition table, and one list of 10000
// values.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Startup.h"
#include "source/controls/FlyConModel.h"
#include "source/controls/InpCtrlForm.h"
#include "source/controls/LoopCaseCtrl.h"
#include "source/controls/OperEnvSched.h"
#include "source/controls/SeriesList.h"

using namespace zol::test;

namespace {

void Fill(TNumGrid* G, int32_t N, double First, double Step) {
  GenerateSeriesList(G, First, First + Step * (N - 1), Step, TNaNStart::WriteRow);
}

void BM_ListOf10000(benchmark::State& state) {
  zol::InitializeUnits();
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* lc = m.AddForm<TLoopCaseCtrlForm>("Loops", {});
  for (auto _ : state)
    benchmark::DoNotOptimize(GenerateSeriesList(lc->Loop1NumGrid, 0, 9999, 1, TNaNStart::LeaveRow));
}
BENCHMARK(BM_ListOf10000)->Unit(benchmark::kMillisecond);

void BM_LoopSeriesOf10000(benchmark::State& state) {
  zol::InitializeUnits();
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  auto* lc = m.AddForm<TLoopCaseCtrlForm>("Loops", {});
  m.SetCase(ctpStStSeries);
  struct {
    int32_t N;
    TNumFld* F;
    double First, Step;
  } loops[] = {{1, comp->P, 1e5, 1e3}, {2, comp->T, 300, 1}};
  for (auto& l : loops) {
    TLoopCaseCtrlForm::TLoop x = lc->Loop(l.N);
    x.Comp->SetText("Comp");
    x.Par->SetText(l.F->Name());
    lc->LoadParameterColumn(l.N);
    x.Active->SetChecked(true);
    Fill(x.List, 100, l.First, l.Step);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(lc->GenerateLoopSeries());
    zol::ClearDialogLog();
  }
}
BENCHMARK(BM_LoopSeriesOf10000)->Unit(benchmark::kMillisecond);

void BM_EnvelopeOf10000(benchmark::State& state) {
  zol::InitializeUnits();
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* fc = NewComponent<TModelFlyCon>(m.Model);
  m.Model->FlightConditions = fc;
  m.AddForm<TInpCtrlForm>("Ctrl", {ltCtrlout});
  auto* es = m.AddForm<TOperEnvSchedForm>("Env", {});
  m.SetCase(ctpStStSeries);
  es->FormShow(nullptr);
  Fill(es->PNumGrid, 100, 0, 100);
  Fill(es->VNumGrid, 100, 0, 0.008);
  es->OperEncSchedCtrlCompCBoxFld->SetText("Ctrl");
  es->EnvCtrlActive->SetChecked(false);
  es->VcLimitsRBtnFld->SetChecked(state.range(0) != 0);
  es->NoLimitsRBtnFld->SetChecked(state.range(0) == 0);
  es->q_or_VcminFld->SetValue(80);
  es->q_or_VcmaxFld->SetValue(180);
  for (auto _ : state) {
    if (!es->ApplyEnvelope()) {
      state.SkipWithError(zol::LastDialogText().c_str());
      break;
    }
    zol::ClearDialogLog();
  }
  state.counters["points"] = es->pointnr;
  m.Model->FlightConditions = nullptr;
}
BENCHMARK(BM_EnvelopeOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
