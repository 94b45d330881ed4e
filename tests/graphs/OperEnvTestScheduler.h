// A small operating-envelope scheduler standing in for the real one in the
// envelope graph's tests: its lists, table and switches are set by the test,
// and its speed limits are straight lines over altitude, so that the outline
// can be checked where it must run.
#pragma once

#include <initializer_list>
#include <vector>

#include "graphs/OperEnvGraphFrame.h"
#include "platform/Forms.h"
#include "vcl/NumGrid.h"

// Feeds the envelope graph from public fields that a test sets directly, while the overrides hand
// those fields on unchanged. SetList and SetTable fill the grids, and the switches decide which
// lists count as in use. Speed limits take two steps: DetermineVlimits stores them in Vmin and
// Vmax, and the two limit getters then return what the latest call left there. The form has no
// owner, so the test must destroy it; the model window and the grids are owned by it.
class TestScheduler : public TForm, public TOperEnvGraphSource {
public:
  // Columns of the flight-condition table: 0 point, 1 Zp, 3 Ps, 8 Mach,
  // 9 true and 10 calibrated air speed.
  static constexpr int32_t TableCols = 11;

  TestScheduler() : TForm(nullptr) {
    Model = new TForm(this);
    Model->SetCaption("Test engine");
    P = NewList();
    V = NewList();
    Ctrl = NewList();
    Table = NewGrid(TableCols);
  }

  // Speed limits at an altitude: 0.1 + Zp / 50000 and 0.9 - Zp / 50000.
  static double MinAt(double Zp) { return 0.1 + Zp / 50000; }
  // The two lines close in on each other with altitude: 0.32 and 0.68 at 11000, both 0.5 at 20000.
  static double MaxAt(double Zp) { return 0.9 - Zp / 50000; }

  // Row 0 is left as the heading, so three values give four rows, with the data in rows 1 to 3.
  void SetList(TNumGrid* List, std::initializer_list<double> Values) {
    List->SetRowCount(static_cast<int32_t>(Values.size()) + 1);
    int32_t r = 1;
    for (double v : Values)
      List->SetDValues(0, r++, v);
  }
  // Tests fill this by position, so the order of the fields matters; trailing values left out are
  // 0.
  struct Point {
    double Nr = 0, Zp = 0, Ps = 0, Mach = 0, Vt = 0, Vc = 0;
  };
  void SetTable(const std::vector<Point>& Rows) {
    Table->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    for (int32_t r = 1; r <= static_cast<int32_t>(Rows.size()); ++r) {
      // Clears the whole row first, as the grid is reused between calls and Point covers only six
      // of the columns.
      for (int32_t c = 0; c < TableCols; ++c)
        Table->SetDValues(c, r, 0);
      const Point& p = Rows[static_cast<size_t>(r - 1)];
      Table->SetDValues(0, r, p.Nr);
      Table->SetDValues(1, r, p.Zp);
      Table->SetDValues(3, r, p.Ps);
      Table->SetDValues(8, r, p.Mach);
      Table->SetDValues(9, r, p.Vt);
      Table->SetDValues(10, r, p.Vc);
    }
  }

  // ---- what the graph reads
  TNumGrid* AltitudeList() override { return P; }
  TNumGrid* SpeedList() override { return V; }
  TNumGrid* ControlList() override { return Ctrl; }
  std::string AltitudeListTitle() override { return "Zp [m]"; }
  std::string SpeedListTitle() override { return "Mach"; }
  bool AltitudeListActive() override { return Pactive; }
  bool TemperatureListActive() override { return Tactive; }
  bool SpeedListActive() override { return Vactive; }
  bool ControlListActive() override { return CtrlActive; }
  bool NoSpeedLimits() override { return NoLimits; }
  double Zpqmin0() override { return Zq; }
  double EnvPincr() override { return Incr; }
  double Zp_Vmaxlimit_intersect() override { return Zint; }
  double Vvaluemin_env() override { return Vmin; }
  double Vvaluemax_env() override { return Vmax; }
  // Only the altitude counts: Zp 5000 gives 0.2 and 0.8. The counter lets a test bound the number
  // of steps in one paint.
  void DetermineVlimits(const TAmbConditions& ACond) override {
    ++DetermineCalls;
    Vmin = MinAt(ACond.Zp);
    Vmax = MaxAt(ACond.Zp);
  }
  void GotoNextDiscreteIncrementorLimitPointvalue(TNumGrid* AList, double& CurVal, bool Ascending,
                                                  double Endval, int32_t& iindex) override {
    // Ascending through 0, 5000, 11000 from 0 gives 5000 and iindex 2. Endval is used only when no
    // row qualifies, and iindex then keeps its value.
    for (int32_t r = 1; r < AList->RowCount(); ++r) {
      const double v = static_cast<double>(AList->DValues(0, r));
      if (Ascending ? v > CurVal : v < CurVal) {
        CurVal = v;
        iindex = r;
        return;
      }
    }
    CurVal = Endval;
  }
  TForm* ModelWindow() override { return Model; }
  TAmbConditions DesignAmbConditions() override { return {}; }
  TNumGrid* FlightConditionTable() override { return Table; }
  int32_t SpeedType() override { return Speed; }
  int32_t AtmosModelType() override { return Atmos; }

  TForm* Model = nullptr;
  TNumGrid *P = nullptr, *V = nullptr, *Ctrl = nullptr, *Table = nullptr;
  bool Pactive = true, Tactive = false, Vactive = true, CtrlActive = false, NoLimits = false;
  double Zq = 0, Incr = 1000, Zint = -1e12, Vmin = 0, Vmax = 0;
  // Speed 0, 1 or 2 makes the graph read column 8, 9 or 10; Atmos 2 places points by column 3
  // instead of column 1.
  int32_t Speed = 0, Atmos = 0;
  int DetermineCalls = 0;

private:
  TNumGrid* NewGrid(int32_t Cols) {
    auto* g = new TNumGrid(this);
    g->SetColCount(Cols);
    for (int32_t c = 0; c < Cols; ++c) {
      // The wide range leaves room for speeds below 1 and altitudes in the thousands alike.
      g->Columns()->Items(c)->SetMin(-1e30);
      g->Columns()->Items(c)->SetMax(1e30);
      g->Columns()->Items(c)->SetCustomFormat("0.000000");
    }
    g->InitCells();
    return g;
  }
  TNumGrid* NewList() { return NewGrid(1); }
};
