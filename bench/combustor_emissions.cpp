// The combustor's emission indices of one converged point, as the additional
// outputs compute them: the interpolation in the four-row ICAO table (read
// through its cached column values, so a point parses no cell) and the
// semi-empirical correlations. Entry at 700 K and 2 MPa, 38 kg/s; the exit
// holds 50 ppm (mass) NO.
#include <benchmark/benchmark.h>

#include "platform/Classes.h"
#include "platform/Startup.h"
#include "source/components/Combustor.h"
#include "source/gas/GasProps.h"

namespace {

struct TBench {
  TCombustor* Comb = NewComponent<TCombustor>(nullptr);
  explicit TBench(int32_t Model) {
    // Tt3, Pt3, EI HC, EI CO, EI NOx, smoke number per mode.
    const double rows[4][6] = {{800, 3.0e6, 0.05, 0.30, 35, 8},
                               {760, 2.5e6, 0.06, 0.40, 28, 6},
                               {600, 1.0e6, 0.20, 3.0, 10, 2},
                               {480, 0.45e6, 2.0, 25.0, 4.0, 1}};
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 6; ++c)
        Comb->ICAOgrid->SetDValues(TCombustor::icTt3 + c, r + 1, rows[r][c]);
    Comb->EmissionModelTypeRGrp->SetItemIndex(Model);
    Comb->EInoxdes->SetValue(30);
    Comb->EIcodes->SetValue(2);
    Comb->SNdes->SetValue(5);
    Comb->CheckICAOtable();
    TGasconditions& d = Comb->CombustionInDes;
    d.Pt = 3e6;
    d.Tt = 800;
    d.W = 50;
    Comb->TstoichNOXdes = TCombustor::StoichFlameTemperature(d.Pt, d.Tt);
    Comb->CombustionIn = d;
    Comb->Out1.FARat = 0.025;
    Comb->CalcEmissions(cmDesign);
    TGasconditions& in = Comb->CombustionIn;
    in.Pt = 2e6;
    in.Tt = 700;
    in.W = 38;
    Comb->Out1.FARat = 0.02;
    Comb->Out1.Composition = StdAirComposition;
    Comb->Out1.Composition[gtNO] = 50e-6;
    Comb->Out1.W = 38.76;
    Comb->Wf = 0.76;
  }
  ~TBench() { delete Comb; }
};

void BM_CombustorEmissions(benchmark::State& state) {
  zol::InitializeUnits();
  TBench b(static_cast<int32_t>(state.range(0)));
  if (!b.Comb->CalcEmissions(cmSteadyState)) {
    state.SkipWithError("emission calculation failed");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Comb->CalcEmissions(cmSteadyState));
  state.SetLabel(state.range(0) == 1 ? "ICAO table" : "semi-empirical");
}
BENCHMARK(BM_CombustorEmissions)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

} // namespace
