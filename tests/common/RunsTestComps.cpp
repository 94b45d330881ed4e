/*
 * Records what a run does to a small model, so that a test can compare the order of phases, the
 * points solved and the rows stored. The equation component writes down each phase and then hands
 * it to its base class, so the run goes on as usual. The model replaces the two output hooks with
 * ones that append to Rows, and its project text is rebuilt whenever another case type is focused.
 * Controls are added by the tests that need them.
 */
#include "RunsTestComps.h"

#include <array>

#include "source/model/CfgTree.h"

namespace zol::test {

// The controls name the control forms as their registered parents, while in C++ they derive from
// TTestComp and TRunsSeriesCtrl. Keep the two apart when casting.
ZOL_REGISTER_CLASS(TRunsEqComp, TEquationComp)
ZOL_REGISTER_CLASS(TRunsSeriesCtrl, TCtrlForm)
ZOL_REGISTER_CLASS(TRunsCaseCtrl, TCaseCtrlForm)

const char* ModeName(TCalcMode Mode) {
  // The order must follow the values of TCalcMode, since the mode is the index. A value past the
  // eleven names, or a negative one, which becomes huge as size_t, gives "?".
  static const std::array<const char*, 11> names = {
      "None",       "Check",     "Init",          "Design",       "DesSeries", "SteadyState",
      "StStSeries", "Transient", "TransInitStSt", "GenerateABCD", "CaseCtrl"};
  const auto i = static_cast<size_t>(Mode);
  return i < names.size() ? names[i] : "?";
}

// ---- equation component -----------------------------------------------------------------

void TRunsEqComp::Log(const std::string& Operation, TCalcMode Mode) {
  Phases.push_back(Operation + "(" + ModeName(Mode) + ")");
}

bool TRunsEqComp::CalcInit() {
  Phases.push_back("CalcInit");
  if (OnCalcInit) OnCalcInit(*Model());
  return TEquationComp::CalcInit();
}
bool TRunsEqComp::DefineStatesAndErrors(TCalcMode Mode) {
  Log("DefineStatesAndErrors", Mode);
  return TEquationComp::DefineStatesAndErrors(Mode);
}
bool TRunsEqComp::DefineStatesAndErrorsDP(TCalcMode Mode) {
  Log("DefineStatesAndErrorsDP", Mode);
  return TEquationComp::DefineStatesAndErrorsDP(Mode);
}
bool TRunsEqComp::CalcStart(TCalcMode CalcMode) {
  Log("CalcStart", CalcMode);
  return TEquationComp::CalcStart(CalcMode);
}
bool TRunsEqComp::CalcNewStateStart(TCalcMode CalcMode) {
  Log("CalcNewStateStart", CalcMode);
  // The hook runs before the point is stored, so a time it changes is the time logged. The stored
  // mode is the model's own, not the argument.
  if (OnNewStateStart) OnNewStateStart(*Model());
  Points.push_back({Model()->CalcMode, Model()->TransTime});
  return TEquationComp::CalcNewStateStart(CalcMode);
}
bool TRunsEqComp::CalcFinish(TCalcMode CalcMode) {
  Log("CalcFinish", CalcMode);
  return TEquationComp::CalcFinish(CalcMode);
}
bool TRunsEqComp::CalcFinally(TCalcMode CalcMode) {
  Log("CalcFinally", CalcMode);
  return TEquationComp::CalcFinally(CalcMode);
}
bool TRunsEqComp::InitTransient() {
  Phases.push_back("InitTransient");
  return TEquationComp::InitTransient();
}
bool TRunsEqComp::StepTime(double dt) {
  Phases.push_back("StepTime");
  return TEquationComp::StepTime(dt);
}
bool TRunsEqComp::Calc(TCalcMode Mode) {
  // A forced failure returns before the base class counts the pass, so Passes, OnPass and Residual
  // do not see it.
  if (FailPassWhen && FailPassWhen(*Model())) return false;
  return TEquationComp::Calc(Mode);
}

std::vector<std::string> TRunsEqComp::Broadcasts() const {
  std::vector<std::string> b;
  for (const std::string& p : Phases)
    if (p.rfind("Define", 0) != 0) b.push_back(p);
  return b;
}

// ---- controls ---------------------------------------------------------------------------

TRunsSeriesCtrl::TRunsSeriesCtrl(TComponent* AOwner) : TTestComp(AOwner) {
  ActiveCheckFld = new TCheckFld(this);
  ActiveCheckFld->SetName("ActiveCheckFld");
  ActiveCheckFld->SetParent(General);
  // The control starts active, but its table stays off until SetRows enables it.
  ActiveCheckFld->SetChecked(true);
  TransEnable = new TCheckFld(this);
  TransEnable->SetName("TransEnable");
  TransEnable->SetParent(General);
  TransGrid = new TTimeSeriesGrid(this);
  TransGrid->SetName("TransGrid");
  TransGrid->SetParent(General);
}

void TRunsSeriesCtrl::SetRows(std::initializer_list<double> Times) {
  // Row 0 is left for the header, so three times need four rows and fill rows 1 to 3.
  TransGrid->SetRowCount(static_cast<int32_t>(Times.size()) + 1);
  int32_t r = 1;
  for (double t : Times)
    TransGrid->SetDValues(0, r++, t);
  TransEnable->SetChecked(true);
}

TRunsCaseCtrl::TRunsCaseCtrl(TComponent* AOwner) : TRunsSeriesCtrl(AOwner) {
  NpointIntervalsNumFld = new TNumFld(this);
  NpointIntervalsNumFld->SetName("NpointIntervalsNumFld");
  NpointIntervalsNumFld->SetParent(General);
  NpointIntervalsNumFld->SetMax(100000);
  NpointIntervalsNumFld->SetMin(1);
  NpointIntervalsNumFld->SetValue(4);
}

bool TRunsCaseCtrl::CaseControlActiveCheck() {
  // Counts each question, whatever the answer, so a test can tell whether the run asked at all.
  ++ActiveChecks;
  return Active;
}

// ---- the model --------------------------------------------------------------------------

TRunsTestModel::TRunsTestModel() {
  Trace.Enabled = false;
  TZOLcomp* inlet = Inlet("Inlet", 2);
  TZOLcomp* nozzle = Exhaust("Nozzle");
  Connect(inlet, ltOut1, nozzle, ltIn1);
  Eq = static_cast<TRunsEqComp*>(Add<TRunsEqComp>("Eq", {}, ctNoLink)->Compform);
  // Solved at x = 1.1, since 1.1 * 1.1 = 1.21; x = 1 gives an error of -0.21.
  Eq->Residual = [](const double* x, double* e) { e[0] = x[0] * x[0] - 1.21; };

  TModelform* m = Model;
  // The hooks keep pointers to this object and its model, so they must not be called after either
  // is gone. The time is read when a row is stored, not when the hook is set.
  m->RunOutput.SaveOperatingPointResults = [this, m](bool Confirm, const std::string& Comment,
                                                     TCalcMode Mode) {
    Rows.push_back({"OperatingPoint", Comment, Mode, m->TransTime, Confirm});
  };
  m->RunOutput.WriteCaseTablePoint = [this, m](const std::string& Comment, TCalcMode Mode,
                                               bool Force) {
    Rows.push_back({"CaseTablePoint", Comment, Mode, m->TransTime, Force});
    // Reports success without touching a case table, so the run carries on.
    return true;
  };
  // Gives the model a project from the start, with the base configuration focused.
  FocusCase(ctpNone);
}

std::vector<double> TRunsTestModel::WrittenTimes() const {
  std::vector<double> t;
  // Operating point rows are left out, so a point stored through both hooks counts once.
  for (const TStoredRow& r : Rows)
    if (r.Kind == "CaseTablePoint") t.push_back(r.Time);
  return t;
}

void TRunsTestModel::FocusCase(TCaseType Type) {
  TModelform* m = Model;
  const char* mode = CaseTypeNames[static_cast<size_t>(Type)];
  // The whole document is replaced, so nodes fetched before this call must not be used again. The
  // tree is rebuilt before the nodes are looked up in it.
  m->ProjectXmlDoc.ReadFromString(std::string("<Project><BaseCfg ID=\"Base\"><Case ID=\"Case\" "
                                              "Mode=\"") +
                                  mode + "\"/></BaseCfg></Project>");
  m->RegenerateXmlTree();
  TProjectTree* tree = m->XmlTree();
  TXmlNode base = m->ProjectXmlDoc.Root().NodeByName("BaseCfg");
  tree->FocusedNode = tree->NodeOf(Type == ctpNone ? base : base.NodeByName("Case"));
}

TRunsSeriesCtrl* TRunsTestModel::AddSeriesControl(const std::string& Name) {
  return static_cast<TRunsSeriesCtrl*>(Add<TRunsSeriesCtrl>(Name, {}, ctNoLink)->Compform);
}

TRunsCaseCtrl* TRunsTestModel::AddCaseControl(const std::string& Name) {
  TZOLcomp* b = Add<TRunsCaseCtrl>(Name, {}, ctNoLink);
  // Asks for the control to be calculated ahead of the other blocks.
  b->SetCalcOrderPriority(copFirst);
  return static_cast<TRunsCaseCtrl*>(b->Compform);
}

} // namespace zol::test
