// Component forms and diagram helpers shared by the framework tests: a
// component form that publishes properties of every kind, a model component
// with design and off-design inputs, and blocks built on a diagram.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"

namespace framework_test {

// Publishes "_SFeta", "__Wdes", "__MapDesBETA", "__DesGearRatio", an integer
// "_Nstages" and an enumeration "_SpecOption" (TStaticSpecOption).
class TPropTestForm : public TZOLcompform {
public:
  ZOL_CLASS(TPropTestForm)
  ZOL_PROPERTIES
  explicit TPropTestForm(TComponent* AOwner) : TZOLcompform(AOwner) {}
  double SFeta = 0.9;
  double Wdes = 20;
  double MapDesBETA = 0.5;
  double DesGearRatio = 1;
  int32_t Nstages = 3;
  TStaticSpecOption SpecOption = ssoNone;
};

// A model component with a design input (navy) and an off-design input.
class TModelTestForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TModelTestForm)
  explicit TModelTestForm(TComponent* AOwner);
  TNumFld* DesIn = nullptr;  // design-point input, Tag 11, navy
  TNumFld* OdIn = nullptr;   // off-design input, Tag 22
  TNumFld* Fixed = nullptr;  // Tag2 1: no reference value
  TNumFld* NoExpr = nullptr; // Tag 1414
};

// A block at (X, Y) on Parent, owned by Owner, with link points of the given
// types at the given positions (in the block) and stations.
struct TLinkSpec {
  TLinktype Type;
  int32_t Left, Top;
  double Station = -1;
};
TZOLcomp* MakeBlock(TComponent* Owner, TWinControl* Parent, const std::string& Name, int32_t X,
                    int32_t Y, const std::vector<TLinkSpec>& Links, TCompType Kind = ctModelComp);

} // namespace framework_test
