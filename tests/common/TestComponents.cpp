/*
 * Gives tests a model whose components add no engine calculation of their own: a protocol call is
 * traced, then raises, fails or succeeds as the component's Behaviour asks. The model calls the
 * overrides, which hand their operation's name to Step, some of them after the base class has
 * agreed. TTestModel owns the model window, places blocks through its builder and points each form
 * at one shared trace, so the calls of different blocks stand there in one sequence.
 */
#include "TestComponents.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace zol::test {

// Registered as descendants of the model's classes (see the header).
ZOL_REGISTER_CLASS(TTestComp, TZOLmodelcompform)
ZOL_REGISTER_CLASS(TTestGasComp, TGasiocompform)
ZOL_REGISTER_CLASS(TTestInlet, TInlet)
ZOL_REGISTER_CLASS(TTestHX, THXForm)

std::vector<std::string> TCallTrace::Of(const std::string& Operation) const {
  // Matches on the dot as well as the name: for "Calc" the suffix is ".Calc", so "D1.Calc" gives
  // "D1" while "D1.CalcEnd" is passed over. Call order and repeats are kept.
  std::vector<std::string> names;
  const std::string suffix = "." + Operation;
  for (const std::string& c : Calls)
    if (c.size() > suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(c.substr(0, c.size() - suffix.size()));
  return names;
}

// ---- test components --------------------------------------------------------------------

TTestComp::TTestComp(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}

// Callers here test the result for null before they use it.
TModelform* TTestComp::Model() const {
  return ModelWindowOf(OwningModelForm);
}

// The call is traced before anything is raised, so a failing operation still shows in the trace.
// ThrowAt wins when both it and FailAt name the operation. Overrides that return void drop the
// result, so there only ThrowAt has an effect.
bool TTestComp::Step(const char* Operation) {
  if (Trace && Trace->Enabled) Trace->Add(CompName->Text(), Operation);
  if (Behaviour.ThrowAt == Operation) {
    if (Behaviour.ThrowZOLexception) throw ZOLexception(Behaviour.Message);
    throw Exception(Behaviour.Message);
  }
  return Behaviour.FailAt != Operation;
}

// The base class goes first, and && stops at its refusal: an operation missing from the trace can
// mean that the base class returned false.
bool TTestComp::CheckComponent(TCalcMode Mode) {
  return TZOLmodelcompform::CheckComponent(Mode) && Step("CheckComponent");
}
void TTestComp::ResetComp() {
  Step("ResetComp");
}
void TTestComp::CalculationReset() {
  TZOLmodelcompform::CalculationReset();
  Step("CalculationReset");
}
bool TTestComp::CalcInit() {
  return TZOLmodelcompform::CalcInit() && Step("CalcInit");
}
bool TTestComp::CalcStart(TCalcMode CalcMode) {
  return TZOLmodelcompform::CalcStart(CalcMode) && Step("CalcStart");
}
// No base call is made, so the result rests on Behaviour alone.
bool TTestComp::CalcNewStateStart(TCalcMode) {
  return Step("CalcNewStateStart");
}
bool TTestComp::CalcNewStateBegin(TCalcMode) {
  return Step("CalcNewStateBegin");
}
bool TTestComp::CalcNewStateEnd(TCalcMode) {
  return Step("CalcNewStateEnd");
}
bool TTestComp::CalcFinish(TCalcMode) {
  return Step("CalcFinish");
}
bool TTestComp::CalcFinally(TCalcMode CalcMode) {
  return TZOLmodelcompform::CalcFinally(CalcMode) && Step("CalcFinally");
}
bool TTestComp::CalcSimulationFinish() {
  return Step("CalcSimulationFinish");
}
bool TTestComp::CalcListBegin(TCalcMode) {
  return Step("CalcListBegin");
}
bool TTestComp::Calc(TCalcMode Mode) {
  return TZOLmodelcompform::Calc(Mode) && Step("Calc");
}
bool TTestComp::CalcEnd(TCalcMode) {
  return Step("CalcEnd");
}

// A failing component leaves the totals untouched. The values are added, not assigned: two
// components with FG 100 and 50 raise FGtotal by 150.
bool TTestComp::CalcModelGlobalParameterSums(TCalcMode) {
  if (!Step("CalcModelGlobalParameterSums")) return false;
  if (TModelform* m = Model()) {
    m->FGtotal += Behaviour.FG;
    m->RDtotal += Behaviour.RD;
    m->Wftotal += Behaviour.Wf;
    m->TotalDSpill += Behaviour.DSpill;
    m->TotalDAftbody += Behaviour.DAftbody;
    m->Wtotal += Behaviour.W;
  }
  return true;
}

bool TTestComp::CalcListEnd(TCalcMode) {
  return Step("CalcListEnd");
}

// The error fields are written only on failure; a success leaves them as they were.
bool TTestComp::CalcAdditionalOutput(TCalcMode, bool) {
  const bool ok = Step("CalcAdditionalOutput");
  if (!ok) {
    ErrorWarningText = Behaviour.ErrorText;
    ErrorWarningHelpContext = 4711;
  }
  return ok;
}

bool TTestComp::CalcAdditionalOutputEnd(TCalcMode, bool) {
  return Step("CalcAdditionalOutputEnd");
}
bool TTestComp::CalcAdditionalParsEnd(TCalcMode, bool) {
  return Step("CalcAdditionalParsEnd");
}
bool TTestComp::InitTransient() {
  return Step("InitTransient");
}
void TTestComp::BeforeRunSimulation() {
  Step("BeforeRunSimulation");
}
void TTestComp::SaveDeterioration() {
  Step("SaveDeterioration");
}

// Step's result is dropped, so FailAt does not stop the posting; ThrowAt does.
void TTestComp::OutputDataTo(TOutputTarget OutPutTarget) {
  Step("OutputDataTo");
  TModelform* m = Model();
  if (!m) return;
  // The names are rebuilt only when their number differs from Outputs; with Outputs 2 they are P1
  // and P2, each followed by CompParID.
  if (static_cast<int32_t>(FOutputNames.size()) != Behaviour.Outputs) {
    FOutputNames.clear();
    for (int32_t i = 1; i <= Behaviour.Outputs; ++i)
      FOutputNames.push_back("P" + IntToStr(i) + CompParID());
  }
  for (const std::string& name : FOutputNames)
    m->AddToOutput(this, OutPutTarget, name, Behaviour.OutputValue, ptPress, usSI);
}

bool TTestComp::OutputDataToArraysEnd() {
  return Step("OutputDataToArraysEnd");
}

TTestInlet::TTestInlet(TComponent* AOwner) : TTestComp(AOwner) {
  InletNr = new TNumFld(this);
  InletNr->SetName("InletNr");
  InletNr->SetParent(General);
  InletNr->SetMax(1000);
  InletNr->SetMin(1);
  InletNr->SetValue(1);
}

// ---- diagram builder ---------------------------------------------------------------------

TTestModel::TTestModel() : Model(NewComponent<TModelform>(nullptr)), Builder(Model) {}

// The model goes first, while Builder and Trace still exist: members are destroyed after this
// body, so the forms' Trace pointers stay valid until the forms are gone.
TTestModel::~TTestModel() {
  delete Model;
}

TZOLcomp* TTestModel::NewBlock(const std::string& Name, const std::string& FormClass,
                               std::initializer_list<TTestLink> Links, TCompType Type,
                               const std::function<TTestComp*(TZOLcomp*)>& Make) {
  std::vector<TModelBuilder::TLinkSpec> links;
  for (const TTestLink& l : Links)
    links.push_back({l.Type, l.Station, l.Priority});
  TTestComp* form = nullptr;
  // The factory keeps the form it makes in a local as well, because the trace is attached to it
  // below. This needs AddBlock to call the factory before it returns.
  TZOLcomp* b = Builder.AddBlock(Name, FormClass, links, Type, [&](TZOLcomp* Block) {
    form = Make(Block);
    return form;
  });
  // Attached only now, so calls made while the block was being added are not traced.
  form->Trace = &Trace;
  return b;
}

TZOLcomp* TTestModel::Inlet(const std::string& Name, double OutStation, int32_t InletNr) {
  TZOLcomp* b = Add<TTestInlet>(Name, {{ltOut1, OutStation}});
  // The cast holds because Add has just made this form as a TTestInlet.
  static_cast<TTestInlet*>(b->Compform)->InletNr->SetValue(InletNr);
  return b;
}

TZOLcomp* TTestModel::Duct(const std::string& Name, double OutStation) {
  return Add<TTestGasComp>(Name, {{ltIn1}, {ltOut1, OutStation}});
}

TZOLcomp* TTestModel::Exhaust(const std::string& Name) {
  return Add<TTestGasComp>(Name, {{ltIn1}});
}

TZOLcomp* TTestModel::ControlledDuct(const std::string& Name, double OutStation) {
  return Add<TTestGasComp>(Name, {{ltIn1}, {ltOut1, OutStation}, {ltCtrlin}});
}

TZOLcomp* TTestModel::Control(const std::string& Name) {
  return Add<TTestComp>(Name, {{ltCtrlout}});
}

TZOLcomp* TTestModel::CaseControl(const std::string& Name) {
  TZOLcomp* b = Add<TTestComp>(Name, {}, ctNoLink);
  // With no link points to carry a priority, the block itself gets it.
  b->SetCalcOrderPriority(copFirst);
  return b;
}

void TTestModel::Connect(TZOLcomp* From, TLinktype Out, TZOLcomp* To, TLinktype In) {
  Builder.Connect(From, Out, To, In);
}

// The cast is unchecked: pass only blocks whose form is a TTestComp, as those made by Add are.
TTestComp* TTestModel::Form(TZOLcomp* Block) const {
  return static_cast<TTestComp*>(Block->Compform);
}

std::vector<std::string> TTestModel::CalcListNames() const {
  std::vector<std::string> names;
  for (TZOLcomp* c : Model->CalcList)
    names.push_back(c->Compform->CompName->Text());
  return names;
}

} // namespace zol::test
