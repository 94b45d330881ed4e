// One combustor calculation as an evaluation pass makes it: the fuel
// definition, the equilibrium reactor and, with an exit temperature
// specified, the fuel-flow iteration around that reactor. Air at 700 K and
// 2 MPa, 20 kg/s, Jet A; the fuel-flow case burns 0.4 kg/s, the
// exit-temperature case iterates to 1500 K.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/Combustor.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"

namespace {

struct TBench {
  TCombustor* Comb = NewComponent<TCombustor>(nullptr);
  explicit TBench(TCombustorPerfoSpecType Option) {
    Comb->SetDesSpecOption(Option);
    Comb->Wfdes->SetValue(0.4);
    Comb->Texitdes->SetValue(1500);
    TGasconditions& in = Comb->In1;
    in.Composition = StdAirComposition;
    in.Tt = 700;
    in.Pt = 2e6;
    in.W = 20;
    in.H = GetH(in.Composition, in.Tt);
    CalcCorrectedFlow(in, false);
  }
  ~TBench() { delete Comb; }
  bool Run() {
    // The inflow stays put (no block upstream); the design point starts
    // from the same inflow every time.
    Comb->Specoption = Comb->GetDesSpecType();
    return Comb->Calc(cmDesign);
  }
};

void BM_CombustorCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b(static_cast<TCombustorPerfoSpecType>(state.range(0)));
  if (!b.Run()) {
    state.SkipWithError("combustor calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Run());
  state.SetLabel(state.range(0) == cpstWf ? "fuel flow specified" : "exit temperature specified");
}
BENCHMARK(BM_CombustorCalc)->Arg(cpstWf)->Arg(cpstTIT)->Unit(benchmark::kMicrosecond);

} // namespace
