/*
 * Lets a test state its equations as a function and have the solver work on them. Registration
 * stores the state and error numbers the model gives out, and each pass uses them to read the
 * states and write the errors. The states must therefore be defined before a point is solved, as
 * Solve does.
 */
#include "SolverTestComps.h"

#include "platform/SysUtils.h"

namespace zol::test {

ZOL_REGISTER_CLASS(TEquationComp, TTestComp)

TEquationComp::TEquationComp(TComponent* AOwner) : TTestComp(AOwner) {}

bool TEquationComp::Register() {
  TModelform* m = Model();
  // A negative NErrors means as many errors as states; 0 really means none.
  const int32_t nErrors = NErrors < 0 ? NStates : NErrors;
  const std::string id = CompName->Text();
  for (int32_t i = 0; i < NStates; ++i)
    m->AddState(StateNr[i], id, "x" + IntToStr(i + 1));
  for (int32_t i = 0; i < nErrors; ++i)
    m->AddError(ErrorNr[i], id, "e" + IntToStr(i + 1));
  return true;
}

bool TEquationComp::DefineStatesAndErrors(TCalcMode) {
  // The step is logged even when InOffDesign is off; then nothing is registered and the result is
  // still true.
  return Step("DefineStatesAndErrors") && (!InOffDesign || Register());
}

bool TEquationComp::DefineStatesAndErrorsDP(TCalcMode) {
  return Step("DefineStatesAndErrorsDP") && (!InDesign || Register());
}

bool TEquationComp::Calc(TCalcMode Mode) {
  // Counted before the base class can fail, so failed passes are included.
  ++Passes;
  TModelform* m = Model();
  if (OnPass) OnPass(*m);
  if (!TTestComp::Calc(Mode)) return false;
  const int32_t nErrors = NErrors < 0 ? NStates : NErrors;
  // NStates and the number of errors must not exceed Capacity. A state without a valid number
  // reads as 1.0, and without a Residual the errors stay 0.
  double x[Capacity] = {}, e[Capacity] = {};
  // Only registered numbers are used (a failed definition leaves none).
  for (int32_t i = 0; i < NStates; ++i)
    x[i] = StateNr[i] >= 1 && StateNr[i] <= TModelform::MaxStates ? m->State[StateNr[i]] : 1.0;
  if (Residual) Residual(x, e);
  for (int32_t i = 0; i < nErrors; ++i)
    if (ErrorNr[i] >= 1 && ErrorNr[i] <= TModelform::MaxStates) m->Error[ErrorNr[i]] = e[i];
  return true;
}

bool TEquationComp::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  // Each converged point uses up one request: with 2, the first two ask for a new solution and the
  // third does not.
  if (Converged && ReCalcRequests > 0) {
    --ReCalcRequests;
    Model()->ReCalcNewState = true;
  }
  return TTestComp::CalcAdditionalOutput(Mode, Converged);
}

void TEquationComp::StateErrorInfoToLines(TStrings* Lines) {
  Step("StateErrorInfoToLines");
  Lines->Add(CompName->Text() + ": states from " + IntToStr(StateNr[0]) + ", errors from " +
             IntToStr(ErrorNr[0]));
}

TSolverTestModel::TSolverTestModel() {
  Trace.Enabled = false;
}

TEquationComp*
TSolverTestModel::AddEquations(const std::string& Name, int32_t N,
                               std::function<void(const double* x, double* e)> Residual) {
  TZOLcomp* b = Add<TEquationComp>(Name, {}, ctNoLink);
  // The block has no links, so it is put on the calculation list by hand.
  Model->CalcList.push_back(b);
  auto* f = static_cast<TEquationComp*>(b->Compform);
  f->NStates = N;
  f->Residual = std::move(Residual);
  return f;
}

bool TSolverTestModel::Solve(TCalcMode Mode, bool ShowProgress) {
  return Model->DefineModelStatesAndErrors(Mode, true) && Model->CalcNewState(Mode, ShowProgress);
}

} // namespace zol::test
