// The custom-composition inlet's entry state as an evaluation pass makes it
// off design: the composition grid read (and, given in volume percent,
// converted to mass fractions) with the enthalpy and correction factors of
// the gas. An unchanged grid is read from its cached column; a changed cell
// converts once more.
#include <benchmark/benchmark.h>

#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/CustomCompositionInlet.h"

namespace {

struct TBench {
  TCustomCompositionInlet* Inlet = NewComponent<TCustomCompositionInlet>(nullptr);
  TBench() { Inlet->SpecTypeRGroup->SetItemIndex(1); }
  ~TBench() { delete Inlet; }
  void Run() { Inlet->GetInputConditionsFromLinkedComponents(cmSteadyState); }
};

void BM_CustomInletEntryUnchangedGrid(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b;
  for (auto _ : state) {
    b.Run();
    benchmark::DoNotOptimize(b.Inlet->In1.H);
  }
}
BENCHMARK(BM_CustomInletEntryUnchangedGrid)->Unit(benchmark::kMicrosecond);

void BM_CustomInletEntryCellChanged(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b;
  double co2 = 0.03;
  for (auto _ : state) {
    co2 = co2 == 0.03 ? 0.04 : 0.03;
    b.Inlet->CompGrid->SetDValues(1, 1 + gtCO2, co2);
    // The user leaves the edited cell: the tab balances the last row and
    // shows the total.
    b.Inlet->CompGrid->OnCellChange(b.Inlet->CompGrid, 1, 1 + gtCO2 + 1, 1, 1 + gtCO2);
    b.Run();
    benchmark::DoNotOptimize(b.Inlet->In1.H);
  }
}
BENCHMARK(BM_CustomInletEntryCellChanged)->Unit(benchmark::kMicrosecond);

} // namespace
