// One recuperator pass and one intercooler calculation.
//
// The recuperator pass: with both flows (hot air 10 kg/s at 900 K into flow
// 1, cold air 12 kg/s at 600 K into flow 2), off design with a fixed
// effectiveness of 0.8: both flows through the duct treatment, the heat
// fluxes, the error equations and both exit equilibria.
#include <benchmark/benchmark.h>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Startup.h"
#include "source/components/Intercooler.h"
#include "source/components/Recuperator.h"
#include "source/options/GenOptions.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

void BM_RecuperatorPass(benchmark::State& state) {
  zol::InitializeUnits();
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* hot = t.Source("Hot", 3);
  TGasioTestSource* cold = t.Source("Cold", 6);
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  auto* sink1 = t.Add<TGasioTestDuct>("Sink1", {{ltIn1, -1}});
  auto* sink2 = t.Add<TGasioTestDuct>("Sink2", {{ltIn1, -1}});
  t.Connect(hot, ltOut1, rec, ltIn1);
  t.Connect(cold, ltOut1, rec, ltIn2);
  t.Connect(rec, ltOut1, sink1, ltIn1);
  t.Connect(rec, ltOut2, sink2, ltIn1);
  hot->Delivered = AirState(900, 3e5, 10);
  cold->Delivered = AirState(600, 4e5, 12);
  if (!rec || !t.Prepare()) {
    state.SkipWithError("model not built");
    return;
  }
  rec->Qdes->SetValue(1.5e6);
  rec->dprel1des->SetValue(0.03);
  rec->dprel2des->SetValue(0.02);
  rec->EffNumFld->SetValue(0.8);
  if (!RunDesignPass(t.Model) || !RunOffDesignPass(t.Model)) {
    state.SkipWithError("recuperator pass failed");
    return;
  }
  for (auto _ : state) {
    rec->CalculationReset();
    benchmark::DoNotOptimize(rec->Calc(cmSteadyState));
  }
}
BENCHMARK(BM_RecuperatorPass)->Unit(benchmark::kMicrosecond);

// One intercooler Calc off design: air 20 kg/s at 450 K cooled by water
// (8 kg/s at 290 K), fixed effectiveness 0.75, with its coolant loop.
void BM_IntercoolerCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = t.Source("Src", 13);
  auto* ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
  t.Connect(src, ltOut1, ic, ltIn1);
  t.Connect(ic, ltOut1, sink, ltIn1);
  t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  src->Delivered = AirState(450, 2e5, 20);
  if (!ic || !t.Prepare()) {
    state.SkipWithError("model not built");
    return;
  }
  ic->QdesspecRGrpFld->SetItemIndex(3);
  ic->EffdesNumFld->SetValue(0.8);
  ic->WdesCoolantFld->SetValue(10);
  ic->TindesCoolantFld->SetValue(300);
  if (!RunDesignPass(t.Model)) {
    state.SkipWithError("design pass failed");
    return;
  }
  ic->EffNumFld->SetValue(0.75);
  ic->WCoolantFld->SetValue(8);
  ic->TinCoolantFld->SetValue(290);
  if (!RunOffDesignPass(t.Model)) {
    state.SkipWithError("off-design pass failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(ic->Calc(cmSteadyState));
}
BENCHMARK(BM_IntercoolerCalc)->Unit(benchmark::kMicrosecond);

} // namespace
