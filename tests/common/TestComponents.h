// Small test components and a diagram builder, to test the model's
// preparation, evaluation pass, solver and runs without the real engine
// components. They are test fixtures: each follows the calculation protocol
// and records every call in a trace, and a test tells it where to fail,
// where to raise, what to add to the model totals and what to post.
//
// The model recognises inlets, heat exchangers and gas-path components by
// their class ancestry. The fixtures TTestInlet, TTestHX and TTestGasComp are
// registered as descendants of those classes so that the model treats them
// so; they are not those C++ classes, so nothing may cast them to one. Their
// forms are created by the builder (TTestModel::Add), not by class name.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

namespace zol::test {

// The protocol calls of all test components of a model, "Name.Operation",
// in the order they ran.
struct TCallTrace {
  std::vector<std::string> Calls;
  bool Enabled = true;
  void Add(const std::string& Comp, const char* Operation) {
    if (Enabled) Calls.push_back(Comp + "." + Operation);
  }
  // The calls of one operation only, as component names.
  std::vector<std::string> Of(const std::string& Operation) const;
};

// What a test asks a test component to do.
struct TTestBehaviour {
  std::string FailAt;             // the protocol operation that returns False
  std::string ThrowAt;            // the operation that raises an exception
  bool ThrowZOLexception = false; // raise ZOLexception instead of Exception
  std::string Message = "Test failure";
  // Added to the model totals in CalcModelGlobalParameterSums (SI).
  double FG = 0, RD = 0, Wf = 0, DSpill = 0, DAftbody = 0, W = 0;
  // Posted by OutputDataTo: "P" + i + the component's CompParID for i =
  // 1 .. Outputs, as pressures of OutputValue Pa.
  int32_t Outputs = 0;
  double OutputValue = 0;
  // An error text that CalcAdditionalOutput leaves when it fails.
  std::string ErrorText;
};

class TTestComp : public TZOLmodelcompform {
public:
  ZOL_CLASS(TTestComp)
  explicit TTestComp(TComponent* AOwner);

  TCallTrace* Trace = nullptr;
  TTestBehaviour Behaviour;
  // The model the component's block lies on.
  TModelform* Model() const;

  bool CheckComponent(TCalcMode Mode) override;
  void ResetComp() override;
  void CalculationReset() override;
  bool CalcInit() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  bool CalcNewStateBegin(TCalcMode CalcMode) override;
  bool CalcNewStateEnd(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool CalcSimulationFinish() override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcModelGlobalParameterSums(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) override;
  bool CalcAdditionalParsEnd(TCalcMode Mode, bool Converged) override;
  bool InitTransient() override;
  void BeforeRunSimulation() override;
  void SaveDeterioration() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  bool OutputDataToArraysEnd() override;

protected:
  // Records the call, raises or fails as asked; the result of the operation.
  bool Step(const char* Operation);

private:
  std::vector<std::string> FOutputNames; // built once, posted every pass
};

// A gas-path component (duct, compressor, turbine, ...).
class TTestGasComp : public TTestComp {
public:
  ZOL_CLASS(TTestGasComp)
  using TTestComp::TTestComp;
};

// An inlet: the gas path is walked from the inlets, by InletNr.
class TTestInlet : public TTestComp {
public:
  ZOL_CLASS(TTestInlet)
  explicit TTestInlet(TComponent* AOwner);
  TNumFld* InletNr = nullptr;
};

// A heat exchanger (recuperator): two sides, each an inlet and an outlet.
class TTestHX : public TTestComp {
public:
  ZOL_CLASS(TTestHX)
  using TTestComp::TTestComp;
};

// One link point of a test block.
struct TTestLink {
  TLinktype Type = ltNone;
  double Station = -1; // none
  TCalcOrderPriority Priority = copNone;
};

// A model window with test blocks on its diagram, built by the model builder.
class TTestModel {
public:
  TTestModel();
  ~TTestModel();
  TTestModel(const TTestModel&) = delete;
  TTestModel& operator=(const TTestModel&) = delete;

  TModelform* Model = nullptr;
  TModelBuilder Builder;
  TCallTrace Trace;

  // A block with a form of class T named Name (its block name and component
  // name) and the given link points.
  template <class T>
  TZOLcomp* Add(const std::string& Name, std::initializer_list<TTestLink> Links,
                TCompType Type = ctModelComp) {
    return NewBlock(Name, T::StaticClassName(), Links, Type,
                    [](TZOLcomp* b) -> TTestComp* { return new T(b); });
  }
  // Shorthands for blocks of the usual shapes.
  TZOLcomp* Inlet(const std::string& Name, double OutStation, int32_t InletNr = 1);
  TZOLcomp* Duct(const std::string& Name, double OutStation);
  // The end of a gas path (a nozzle): an inlet only.
  TZOLcomp* Exhaust(const std::string& Name);
  // A gas-path block with a control input.
  TZOLcomp* ControlledDuct(const std::string& Name, double OutStation);
  // A control block (control output only) of type ctModelComp.
  TZOLcomp* Control(const std::string& Name);
  // A case control: no links, calculated first.
  TZOLcomp* CaseControl(const std::string& Name);

  // Links outlet Out of From to inlet In of To (or a control output to a
  // control input); the inlet takes the outlet's station. The builder places
  // the blocks so that the model's re-linking of the diagram by position
  // finds the same link.
  void Connect(TZOLcomp* From, TLinktype Out, TZOLcomp* To, TLinktype In);

  TTestComp* Form(TZOLcomp* Block) const;
  // The calculation list as component names.
  std::vector<std::string> CalcListNames() const;

private:
  TZOLcomp* NewBlock(const std::string& Name, const std::string& FormClass,
                     std::initializer_list<TTestLink> Links, TCompType Type,
                     const std::function<TTestComp*(TZOLcomp*)>& Make);
};

} // namespace zol::test
