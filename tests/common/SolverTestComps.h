// Test components for the solver: a component whose states and errors are
// given by a function, so that a test sets up the equations the solver must
// solve and sees what every pass was given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TestComponents.h"

namespace zol::test {

// Registers NStates states and NErrors errors (as many as states unless
// set), reads its states in every pass and writes the errors that Residual
// computes from them: x[0..NStates-1] in, e[0..NErrors-1] out.
class TEquationComp : public TTestComp {
public:
  ZOL_CLASS(TEquationComp)
  explicit TEquationComp(TComponent* AOwner);

  static constexpr int32_t Capacity = 64;
  int32_t NStates = 1;
  int32_t NErrors = -1;
  bool InDesign = true;    // registers in the design-point definition
  bool InOffDesign = true; // and in the off-design one
  std::function<void(const double* x, double* e)> Residual;
  // Called at the start of every pass (tests record what the solver does).
  std::function<void(TModelform& Model)> OnPass;
  // Converged points for which the component asks to be solved again.
  int32_t ReCalcRequests = 0;
  // Whether its pass calculates differently at the low detail level.
  bool DependsOnDetailLevel = false;

  int32_t Passes = 0;
  std::array<int32_t, Capacity> StateNr{}, ErrorNr{};

  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  bool PassDependsOnDetailLevel() const override { return DependsOnDetailLevel; }

private:
  bool Register();
};

// A model whose calculation list holds equation components only.
class TSolverTestModel : public TTestModel {
public:
  TSolverTestModel();
  // An equation component with N states on the calculation list.
  TEquationComp* AddEquations(const std::string& Name, int32_t N,
                              std::function<void(const double* x, double* e)> Residual);
  // Defines the off-design states and errors, then solves one point.
  bool Solve(TCalcMode Mode = cmSteadyState, bool ShowProgress = false);
};

} // namespace zol::test
