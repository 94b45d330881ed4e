// Test components and a model for the runs: an equation component that logs
// the phase broadcasts with their modes and the points it is solved at, a
// control with a series table, a case control that drives a design series,
// and a model on a project whose focused node has the case type a test asks
// for, with the case-table writes recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "SolverTestComps.h"
#include "vcl/NumFlds.h"
#include "vcl/TimeSeriesGrid.h"

namespace zol::test {

// "None", "Check", "Init", "Design", ... : a mode's name without "cm".
const char* ModeName(TCalcMode Mode);

// One point the solver was asked for: the model's mode and time at its
// CalcNewStateStart.
struct TRunPoint {
  TCalcMode Mode;
  double Time;
};

// An equation component (see TEquationComp) that also logs the run's phase
// broadcasts as "Operation(Mode)" ("CalcStart(Design)", "InitTransient",
// "StepTime"), and whose pass fails while FailPassWhen holds.
class TRunsEqComp : public TEquationComp {
public:
  ZOL_CLASS(TRunsEqComp)
  using TEquationComp::TEquationComp;

  std::vector<std::string> Phases;
  std::vector<TRunPoint> Points;
  std::function<bool(TModelform& Model)> FailPassWhen;
  // Called by CalcInit (after the model reset), e.g. to register bleeds.
  std::function<void(TModelform& Model)> OnCalcInit;
  // Called by CalcNewStateStart before the point is logged, e.g. to reduce
  // the time step as the solver does when a point will not converge.
  std::function<void(TModelform& Model)> OnNewStateStart;

  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool InitTransient() override;
  bool StepTime(double dt) override;
  bool Calc(TCalcMode Mode) override;

  // The phases without the definitions of states and errors.
  std::vector<std::string> Broadcasts() const;

private:
  void Log(const std::string& Operation, TCalcMode Mode);
};

// A control with a series table: "ActiveCheckFld", "TransEnable" and the
// time-series grid "TransGrid" (column 0 the time or point). Registered as
// a control form.
class TRunsSeriesCtrl : public TTestComp {
public:
  ZOL_CLASS(TRunsSeriesCtrl)
  explicit TRunsSeriesCtrl(TComponent* AOwner);
  TCheckFld* ActiveCheckFld = nullptr;
  TCheckFld* TransEnable = nullptr;
  TTimeSeriesGrid* TransGrid = nullptr;
  // One table row per time or point; the table enabled.
  void SetRows(std::initializer_list<double> Times);
};

// A case control that drives a design series through its point table, with
// "NpointIntervalsNumFld"; its activity check answers Active. Registered as
// a case control form.
class TRunsCaseCtrl : public TRunsSeriesCtrl, public TModelform::IRunCaseControl {
public:
  ZOL_CLASS(TRunsCaseCtrl)
  explicit TRunsCaseCtrl(TComponent* AOwner);
  TNumFld* NpointIntervalsNumFld = nullptr;
  bool Active = true;
  int32_t ActiveChecks = 0;
  bool CaseControlActiveCheck() override;
};

// A point that the runs stored through the case-table hooks.
struct TStoredRow {
  std::string Kind; // "OperatingPoint" or "CaseTablePoint"
  std::string Comment;
  TCalcMode Mode;
  double Time;
  bool ConfirmOrForce;
};

// Inlet -> Nozzle and the equation component "Eq" (x^2 = 1.21 at the design
// point and off design) on a project with one base configuration and one
// case; the table hooks record every stored point.
class TRunsTestModel : public TTestModel {
public:
  TRunsTestModel();
  TRunsEqComp* Eq = nullptr;
  std::vector<TStoredRow> Rows;
  // Points written into the case table (WriteCaseTablePoint) at output times.
  std::vector<double> WrittenTimes() const;

  // Focuses the case with that mode; ctpNone focuses the base configuration.
  void FocusCase(TCaseType Type);
  TRunsSeriesCtrl* AddSeriesControl(const std::string& Name);
  TRunsCaseCtrl* AddCaseControl(const std::string& Name);
};

} // namespace zol::test
