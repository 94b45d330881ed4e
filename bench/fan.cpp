// One fan Calc off design beside one compressor Calc, on the sample
// compressor map.
//
// The fan: 130 kg/s of sea-level air at 95 % speed, bypass ratio 10 % above
// its design value of 5 and both betas off their design points, CF 0.5: two
// map lookups, two compressions, the stream exchange (with its temperature
// from the new enthalpy) and two exit equilibria. The compressor: the same
// map at 95 % speed and a beta off design.
#include <benchmark/benchmark.h>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Startup.h"
#include "source/components/Compressor.h"
#include "source/components/Fan.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

void BM_FanCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = t.Source("Src", 2);
  auto* fan = dynamic_cast<TFan*>(t.Add("TFan", "Fan"));
  auto* core = t.Add<TGasioTestDuct>("Core", {{ltIn1, -1}});
  auto* duct = t.Add<TGasioTestDuct>("Duct", {{ltIn1, -1}});
  if (!fan) {
    state.SkipWithError("no fan");
    return;
  }
  t.Connect(src, ltOut1, fan, ltIn1);
  t.Connect(fan, ltOut1, core, ltIn1);
  t.Connect(fan, ltOut2, duct, ltIn1);
  if (!t.Prepare()) {
    state.SkipWithError("model not built");
    return;
  }
  src->Delivered = AirState(288.15, 101325, 120);
  fan->ShaftID->SetText("1");
  fan->Ndes->SetValue(5000);
  fan->ModelOpt->SetItemIndex(1);
  fan->Nuserspec->SetValue(5000);
  fan->BPRdes->SetValue(5);
  fan->PRdescore->SetValue(1.4);
  fan->ETAdes->SetValue(0.88);
  fan->PRdesduct->SetValue(1.6);
  fan->ETAdesduct->SetValue(0.9);
  fan->CF->SetValue(0.5);
  fan->Betamapdes->SetValue(0.5);
  fan->Betamapdesduct->SetValue(0.5);
  const std::string map = ExampleMapFile("turbojet_compressor.map");
  fan->DuctMapControlFrame->MapFileRadioBtnFld->SetChecked(true);
  fan->DuctMapControlFrame->MapFileNameFld->SetText(map);
  fan->DuctMap()->MapFilename = map;
  if (!fan->DuctMap()->ReadFromTextFile(fan->IDstr())) {
    state.SkipWithError("duct map not loaded");
    return;
  }
  // The fan alone has three states and two errors: its passes run at the
  // states given.
  if (!LoadTurbMap(fan, map) || !RunDesignPass(t.Model) ||
      (!t.Model->DefineModelStatesAndErrors(cmSteadyState, true) && t.Model->Nstates != 3)) {
    state.SkipWithError(("fan passes failed: " + AllMessages()).c_str());
    return;
  }
  src->Delivered = AirState(288.15, 101325, 130);
  fan->Nuserspec->SetValue(4750);
  t.Model->State[fan->istateBPR] = 1.1;
  t.Model->State[fan->istateBetacore] = 0.95;
  t.Model->State[fan->istateBetaduct] = 1.05;
  if (!fan->Calc(cmSteadyState)) {
    state.SkipWithError(("fan calc failed: " + AllMessages()).c_str());
    return;
  }
  for (auto _ : state) {
    fan->CalculationReset();
    if (fan->Shaft) fan->Shaft->Pabsorbed = 0;
    benchmark::DoNotOptimize(fan->Calc(cmSteadyState));
  }
}
BENCHMARK(BM_FanCalc)->Unit(benchmark::kMicrosecond);

void BM_CompressorCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = t.Source("Src", 2);
  auto* comp = t.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 3}});
  t.Connect(src, ltOut1, comp, ltIn1);
  t.Connect(comp, ltOut1, sink, ltIn1);
  if (!t.Prepare()) {
    state.SkipWithError("model not built");
    return;
  }
  comp->ShaftID->SetText("1");
  comp->Ndes->SetValue(10000);
  comp->Betamapdes->SetValue(0.5);
  comp->ModelOpt->SetItemIndex(1);
  comp->Nuserspec->SetValue(10000);
  if (!LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")) || !RunDesignPass(t.Model) ||
      !RunOffDesignPass(t.Model)) {
    state.SkipWithError("compressor passes failed");
    return;
  }
  comp->Nuserspec->SetValue(9500);
  t.Model->State[comp->istateBeta] = 0.95;
  if (!comp->Calc(cmSteadyState)) {
    state.SkipWithError(("compressor calc failed: " + AllMessages()).c_str());
    return;
  }
  for (auto _ : state) {
    comp->CalculationReset();
    if (comp->Shaft) comp->Shaft->Pabsorbed = 0;
    benchmark::DoNotOptimize(comp->Calc(cmSteadyState));
  }
}
BENCHMARK(BM_CompressorCalc)->Unit(benchmark::kMicrosecond);

} // namespace
