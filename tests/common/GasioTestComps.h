// Small gas-path test components on a real model: a source that delivers a
// given gas state (registered as an inlet, so that the model starts its
// calculation order there), a duct that passes its inlet state on with a
// pressure ratio and a temperature rise (one or two exits). The bleed
// control that the gas-path base looks up is the real one (TBldCtrlForm), as
// are heat sinks (THeatSinkform).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "source/components/HeatSink.h"
#include "source/controls/BldCtrlForm.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

namespace zol::test {

// Standard air at the given total state, with its enthalpy.
TGasconditions AirState(double Tt, double Pt, double W);

// The source of a gas path: Out1 is the given state in every pass (its area
// kept, so that the exit statics use the design area off-design).
class TGasioTestSource : public TGasiocompform {
public:
  ZOL_CLASS(TGasioTestSource)
  explicit TGasioTestSource(TComponent* AOwner);
  TNumFld* InletNr = nullptr;
  TGasconditions Delivered;
  bool Calc(TCalcMode Mode) override;
};

// A duct (or, with two exit links, a splitter): every exit is the inlet
// state with Pt times PRset and Tt plus dTset; the ratios and rises follow.
class TGasioTestDuct : public TGasiocompform {
public:
  ZOL_CLASS(TGasioTestDuct)
  using TGasiocompform::TGasiocompform;
  double PRset = 1, dTset = 0;
  double dTset2 = 0; // the second exit's temperature rise
  int CalcCount = 0;
  bool ReadsReynoldsIndex = true; // as a component with a Reynolds-corrected map
  bool Calc(TCalcMode Mode) override;
  bool UsesReynoldsIndex() override { return ReadsReynoldsIndex; }
  // Protected members of the base, for the tests.
  using TGasiocompform::AFQcode;
  using TGasiocompform::Fin;
  using TGasiocompform::Fout;
  using TGasiocompform::HeatSoakTFnr;
  using TGasiocompform::Map;
  using TGasiocompform::Pr_hs;
  using TGasiocompform::Re_hs;
  using TGasiocompform::StationParID_In1;
  using TGasiocompform::StationParID_In2;
  using TGasiocompform::StationParID_Out1;
  using TGasiocompform::StationParID_Out2;
  using TGasiocompform::VoldynTFnr1;
  using TGasiocompform::VoldynTFnr2;
  using TGasiocompform::Wcmap;
};

struct TGasioTestLink {
  TLinktype Type = ltNone;
  double Station = -1; // none
};

// A model window with gas-path test blocks, built by the model builder.
class TGasioTestModel {
public:
  TGasioTestModel();
  ~TGasioTestModel();
  TGasioTestModel(const TGasioTestModel&) = delete;
  TGasioTestModel& operator=(const TGasioTestModel&) = delete;

  TModelform* Model = nullptr;
  TModelBuilder Builder;

  // A block named Name with a form of class T (component name Name).
  template <class T>
  T* Add(const std::string& Name, std::initializer_list<TGasioTestLink> Links,
         TCompType Type = ctModelComp) {
    return static_cast<T*>(NewBlock(Name, T::StaticClassName(), Links, Type, [](TZOLcomp* b) {
                             return static_cast<TZOLcompform*>(NewComponent<T>(b));
                           })->Compform);
  }
  TGasioTestSource* Source(const std::string& Name, double OutStation);
  TGasioTestDuct* Duct(const std::string& Name, double InStation, double OutStation);
  // A copy of the palette's template of that form class named Name; nil when
  // the palette has no such class.
  TZOLcompform* Add(const std::string& FormClass, const std::string& Name) {
    return Builder.Add(FormClass, Name);
  }
  // Links outlet Out of From to inlet In of To (the inlet takes the station).
  void Connect(TZOLcompform* From, TLinktype Out, TZOLcompform* To, TLinktype In);
  // Links the diagram and orders the calculation list.
  bool Prepare();

private:
  TZOLcomp* NewBlock(const std::string& Name, const std::string& FormClass,
                     std::initializer_list<TGasioTestLink> Links, TCompType Type,
                     const std::function<TZOLcompform*(TZOLcomp*)>& Make);
};

} // namespace zol::test
