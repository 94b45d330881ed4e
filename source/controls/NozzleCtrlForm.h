// The exhaust-nozzle area control: the throat area relative to design
// (input 1, always 1 at the design point) and, for a con-di nozzle under
// "Con-Di nozzle: also exit/throat area ratio control", the exit/throat area
// ratio (input 2). The nozzle on the control link reads both through
// INozzleControl in its own pass.
#pragma once

#include "source/controls/InpCtrlForm.h"
#include "source/framework/NozzleControl.h"

class TNozzleCtrlForm : public TInpCtrlForm, public INozzleControl {
public:
  ZOL_CLASS(TNozzleCtrlForm)
  explicit TNozzleCtrlForm(TComponent* AOwner);

  // ---- run-time fields
  TZOLmodelcompform* TheNozzle = nullptr; // the exhaust nozzle on the link

  // ---- what the nozzle reads
  double NozzleThroatAreaRel() override { return Input1val; }
  bool NozzleAreaRatioControl() override { return ModelOpt->ItemIndex() == 1; }
  double NozzleAreaRatio() override { return Input2val; }

  // ---- overrides
  void SetDesignInput() override;
  bool CalcInit() override;
  void InitializeControlStates() override;
  void ModelOptClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
};
