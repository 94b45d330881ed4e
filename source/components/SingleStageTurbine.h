// The single-stage turbine: the turbine with a modelled nozzle guide vane
// (NGV) exit. After each converged point it computes the static state at the
// NGV exit on the assumption that the NGV throat is choked at the design
// point (so the design NGV exit area is the sonic area there), and reports a
// stator total-pressure loss of a share of the NGV dynamic head:
//   NGVexit.Pt = In1.Pt - f (In1.Pt - NGVexit.Ps).
// These values serve output only; the turbine's solution is unchanged.
#pragma once

#include "source/components/Turbine.h"

class TTurbineStageForm : public TTurbin {
public:
  ZOL_CLASS(TTurbineStageForm)
  ZOL_DECLARED_INPUTS
  explicit TTurbineStageForm(TComponent* AOwner);

  TNumFld* StatorlossfractionNumFld = nullptr;
  double Angvdes = 0; // NGV exit area of the design point, m2

  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  bool AdditionalOutputMayWait() const override { return false; }
  void OutputDataTo(TOutputTarget OutPutTarget) override;
};
