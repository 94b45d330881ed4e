// The gas conditions of one station: which of its output quantities the
// forms on both sides of the station put out, shown for a link point.
#pragma once

#include <array>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TGasiocompform;

class TGasConditionsForm : public TForm {
public:
  ZOL_CLASS(TGasConditionsForm)
  explicit TGasConditionsForm(TComponent* AOwner);

  enum TGasCondition {
    gcPtotal,
    gcPstatic,
    gcTtotal,
    gcTstatic,
    gcFlow,
    gcCorrFlow,
    gcMach,
    gcVelocity,
    gcArea,
    gcEnthalpyEntropy,
    gcCpGamma,
    gcGasComp,
    gcReynolds,
    gcCount
  };
  std::array<TCheckBox*, gcCount> Checks{};
  TButton* OKBtn = nullptr;

  // Every box that is off takes the state of the matching output box of
  // Form on its inlet side (InletSide) or outlet side; corrected flow is an
  // inlet quantity only.
  void TakeOutputChecks(TGasiocompform* Form, bool InletSide);
};
