// One multi-reactor combustor calculation as an evaluation pass makes it.
// Air at 750 K and 2 MPa, 40 kg/s, 0.8 kg/s of Jet A. At high detail the
// chain of three reactors (fuel 0.5/0.5/0, air 0.2/0.3/0.5) runs after the
// reactor; at low detail only the reactor, which must cost what the plain
// combustor costs (BM_PlainCombustorCalc).
#include <benchmark/benchmark.h>

#include "TestComponents.h"
#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/MRCombustor.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/model/ModelForm.h"

namespace {

template <class T> struct TBench {
  zol::test::TTestModel M;
  T* Comb = NewComponent<T>(nullptr);
  TBench() {
    Comb->OwningModelForm = M.Model;
    Comb->Wfdes->SetValue(0.8);
    Comb->Aexit1->SetValue(0.15);
    TGasconditions& in = Comb->In1;
    in.Composition = StdAirComposition;
    in.Tt = 750;
    in.Pt = 2e6;
    in.W = 40;
    in.H = GetH(in.Composition, in.Tt);
    CalcCorrectedFlow(in, false);
  }
  ~TBench() { delete Comb; }
  bool Run() {
    Comb->Specoption = Comb->GetDesSpecType();
    return Comb->Calc(cmDesign);
  }
};

void SetChain(TMRCombustor* C) {
  C->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  TNumGrid* g = C->ReactorGrid;
  g->SetRowCount(4);
  const double shares[3][3] = {{0.5, 0.2, 0}, {0.5, 0.3, 0}, {0, 0.5, 1}};
  for (int32_t r = 1; r <= 3; ++r) {
    g->SetDValues(TMRCombustor::rcA, r, 0.15);
    g->SetDValues(TMRCombustor::rcL, r, 0.05);
    for (int32_t c = 0; c < 3; ++c)
      g->SetDValues(TMRCombustor::rcFuelFrac + c, r, shares[r - 1][c]);
    for (int32_t c = TMRCombustor::rcTfactorNOx; c <= TMRCombustor::rcTfactorSmoke; ++c)
      g->SetDValues(c, r, 1);
    g->SetDValues(TMRCombustor::rcRsootInit, r, 4e-8);
  }
  C->NumberReactors();
}

void BM_MRCombustorCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TBench<TMRCombustor> b;
  SetChain(b.Comb);
  const bool high = state.range(0) == 1;
  // 2: low detail with another emission model (no grid refresh).
  if (state.range(0) == 2) b.Comb->EmissionModelTypeRGrp->SetItemIndex(0);
  b.M.Model->DetailLevel = high ? dlHigh : dlLow;
  if (!b.Run()) {
    state.SkipWithError("combustor calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Run());
  state.SetLabel(high                  ? "high detail, three reactors"
                 : state.range(0) == 0 ? "low detail"
                                       : "low detail, no emission model");
}
BENCHMARK(BM_MRCombustorCalc)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PlainCombustorCalc(benchmark::State& state) {
  zol::InitializeUnits();
  TBench<TCombustor> b;
  b.M.Model->DetailLevel = dlLow;
  if (!b.Run()) {
    state.SkipWithError("combustor calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Run());
}
BENCHMARK(BM_PlainCombustorCalc)->Unit(benchmark::kMicrosecond);

} // namespace
