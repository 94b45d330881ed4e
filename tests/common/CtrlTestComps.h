// Test components and a model builder for the control components: a
// combustor-like component driven by a fuel control, an equation control
// whose model value a test sets, and a component that posts named outputs.
// The builder puts blocks on the calculation list in the order they are
// added and binds control links directly, so that a test drives the
// calculation protocol of a run step by step.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestComponents.h"
#include "source/controls/EqCtrlForm.h"
#include "source/controls/FuelCtrlForm.h"

namespace zol::test {

// A combustor stand-in: a constant air flow W at Tin is heated by the fuel
// flow Wf of heating value LHV at a constant cp:
//   Texit = Tin + Wf LHV / ((W + Wf) cp),  FAR = Wf / W,  SOT = Texit - dTcool.
// At the design point its own heat-input option (DesSpec) sets the fuel flow;
// off design the fuel control on its control link does: a fuel flow, an exit
// temperature or a fuel-air ratio (both solved for Wf in closed form), or in
// the SOT option a fuel flow held by the error "SOT-SOT req" against the
// control's Input1.
class TTestCombustor : public TZOLmodelcompform, public IFuelControlledCombustor {
public:
  ZOL_CLASS(TTestCombustor)
  explicit TTestCombustor(TComponent* AOwner);

  double W = 10, Tin = 600, Cp = 1150, LHV = 43e6, dTcool = 50;
  // Design heat-input option and its inputs.
  TCombustorPerfoSpecType DesSpec = cpstWf;
  double WfDesInput = 0.2, TtDesInput = 1200, FARDesInput = 0.02, SOTDesInput = 1150;
  bool ZeroWfDes = false;
  // Results of the last pass and of the design point.
  double Wf = 0, Texit = 0, FAR = 0, SOT = 0;
  double WfDes = 0, TtexitDes = 0, FARDes = 0, SOTDes = 0;
  int32_t ierror = -1;
  bool DesignPointChanged = false;

  TGenFuelCtrlForm* FuelControl() const;
  double TexitOf(double AWf) const;
  double WfForTexit(double T) const;

  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcListEnd(TCalcMode Mode) override;
  // Posts "Texit" (K) and "FAR", the quantities a limiter can watch.
  void OutputDataTo(TOutputTarget OutPutTarget) override;

  // IFuelControlledCombustor
  double Wf_des() const override { return WfDes; }
  double Ttexit_des() const override { return TtexitDes; }
  double FARoutdes() const override { return FARDes; }
  bool ZeroWfinDesCalc() const override { return ZeroWfDes; }
  double WfdesField() const override { return WfDes; }
  double SOTdesField() const override { return SOTDes; }
  TCombustorPerfoSpecType GetDesSpecType() const override { return DesSpec; }
  void SetDesSpecOpt(int32_t Item) override;
  std::string CombustorIDstr() override { return IDstr(); }
};

// An equation control whose model value comes from a function (default: the
// value ModelValue).
class TTestEqCtrl : public TEqCtrlForm {
public:
  ZOL_CLASS(TTestEqCtrl)
  explicit TTestEqCtrl(TComponent* AOwner) : TEqCtrlForm(AOwner) {}
  double ModelValue = 0;
  std::function<double()> ModelValueOf;
  double GetModelValue() override { return ModelValueOf ? ModelValueOf() : ModelValue; }
};

// Posts each (name, value) as an output with a plain format and Scale 1.
class TOutputSource : public TZOLmodelcompform {
public:
  ZOL_CLASS(TOutputSource)
  explicit TOutputSource(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  std::vector<std::pair<std::string, double>> Values;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
};

// A model with control test blocks.
class TCtrlTestModel : public TTestModel {
public:
  // A block of form class T named Name at the end of the calculation list.
  template <class T> T* AddForm(const std::string& Name, std::initializer_list<TLinktype> Links) {
    return static_cast<T*>(AddBlock(
        Name, Links, [](TComponent* b) -> TZOLmodelcompform* { return NewComponent<T>(b); }));
  }
  // Binds the control link of a control and a component both ways.
  void Bind(TZOLcompform* Control, TZOLcompform* Component);
  // Focuses a case of that type (a project tree with one case).
  void SetCase(TCaseType Type);

  // The steps of a run: CalcInit of every component and CalcStart.
  bool Init(TCalcMode Mode = cmDesign);
  // One operating point: new-point start, states and errors, the solution.
  bool Point(TCalcMode Mode);
  // A transient step to time t: the dynamic elements step first.
  bool TransientStep(double t, double dt);

private:
  TZOLmodelcompform* AddBlock(const std::string& Name, std::initializer_list<TLinktype> Links,
                              const std::function<TZOLmodelcompform*(TComponent*)>& Make);
};

} // namespace zol::test
