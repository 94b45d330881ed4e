// The variable-geometry control: the vane or blade angle that a
// turbomachinery component with external vane angle control reads from the
// field Input1 of the control on its control link. After a point the
// actual value is 0 at the design point (the map's own geometry) and the
// field's value otherwise.
#pragma once

#include "source/controls/InpCtrlForm.h"

class TVGControlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TVGControlForm)
  explicit TVGControlForm(TComponent* AOwner);

  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  void FormCreate(TObject* Sender) override;
};
