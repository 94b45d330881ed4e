// The row of a time-series table at one time, as a transient run asks for it
// at every time step: a table of 13 columns (time, ten numbers with units,
// two text columns) and 10 rows, the size of a flight-conditions schedule.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Forms.h"
#include "platform/Startup.h"
#include "vcl/TimeSeriesGrid.h"

namespace {

class TBenchSeriesForm : public TForm {
public:
  ZOL_CLASS(TBenchSeriesForm)
  explicit TBenchSeriesForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("Schedule");
    Grid = new TTimeSeriesGrid(this);
    Grid->SetName("TransGrid");
    Grid->SetParent(this);
    Grid->SetFixedCols(0);
  }
  TTimeSeriesGrid* Grid;
};

std::unique_ptr<TBenchSeriesForm> MakeTable() {
  zol::InitializeUnits();
  std::unique_ptr<TBenchSeriesForm> f(NewComponent<TBenchSeriesForm>(nullptr));
  TTimeSeriesGrid* g = f->Grid;
  g->SetColCount(13);
  const TParType pars[] = {ptZp,    ptTemp, ptPress, ptTemp,     ptRho,
                           ptPress, ptTemp, ptNone,  ptVelocity, ptVelocity};
  for (int c = 1; c <= 10; ++c)
    if (pars[c - 1] != ptNone) g->Columns()->Items(c)->SetParType(pars[c - 1]);
  g->Columns()->Items(11)->SetStringCol(true);
  g->Columns()->Items(12)->SetStringCol(true);
  g->SetRowCount(11);
  for (int r = 1; r <= 10; ++r) {
    g->SetDValues(0, r, 0.5 * (r - 1));
    for (int c = 1; c <= 10; ++c)
      g->SetDValues(c, r, 1000.0 * c + 17.123456789 * r);
    g->SetCells(11, r, r % 3 == 0 ? "ISA+C" : "ISA");
    g->SetCells(12, r, "");
  }
  return f;
}

// One time step: a new time each call, running through the table.
void BM_CalcTimeRowAtTime(benchmark::State& state) {
  auto f = MakeTable();
  TTimeSeriesGrid* g = f->Grid;
  double t = 0;
  for (auto _ : state) {
    t += 0.02;
    if (t > 4.5) t = 0;
    benchmark::DoNotOptimize(g->CalcTimeRowAtTime(t));
    benchmark::DoNotOptimize(g->TimeRow.data());
  }
}
BENCHMARK(BM_CalcTimeRowAtTime);

// A cell edited between steps (the cached values must follow it).
void BM_CalcTimeRowAtTimeAfterAnEdit(benchmark::State& state) {
  auto f = MakeTable();
  TTimeSeriesGrid* g = f->Grid;
  double t = 0;
  for (auto _ : state) {
    t += 0.02;
    if (t > 4.5) t = 0;
    g->SetCells(5, 3, (static_cast<int>(t * 50) & 1) ? "1.5" : "1.25");
    benchmark::DoNotOptimize(g->CalcTimeRowAtTime(t));
  }
}
BENCHMARK(BM_CalcTimeRowAtTimeAfterAnEdit);

// One cell read (DValues checks the cell and keeps it in its column's
// format): range(0) = 0 a number at display precision, 1 one with more
// digits than the format shows.
void BM_CellRead(benchmark::State& state) {
  auto f = MakeTable();
  TTimeSeriesGrid* g = f->Grid;
  g->SetCells(3, 2, state.range(0) ? "1.2438241234" : "1.2438");
  for (auto _ : state)
    benchmark::DoNotOptimize(g->DValues(3, 2));
}
BENCHMARK(BM_CellRead)->Arg(0)->Arg(1);

} // namespace

ZOL_REGISTER_CLASS(TBenchSeriesForm, TForm)
