// The back-pressure exhaust nozzle: an exhaust nozzle that discharges against
// a given back pressure instead of the ambient static pressure: a design
// value, an off-design value, or the value of a back-pressure control on its
// control link (to run against a varying back pressure). With "Disable back
// pressure" checked it is a normal exhaust nozzle.
#pragma once

#include "source/components/ExhNozzle.h"

class TPresExhNozzleForm : public TExhNozzleForm {
public:
  ZOL_CLASS(TPresExhNozzleForm)
  ZOL_DECLARED_INPUTS
  explicit TPresExhNozzleForm(TComponent* AOwner);

  TCheckFld* BackPressChkFld = nullptr; // "Disable back pressure"
  TCheckFld* ExtCtrlCheckFld = nullptr; // "Use external pressure controller"
  TNumFld* PeDesNumFld = nullptr;
  TNumFld* PeNumFld = nullptr;
  TButton* SetToAmbBtn = nullptr; // "Set to Amb/Flight. Cond."

  void GetExhInputConditions(TCalcMode Mode) override;
  void InitializeControlStates() override;
  bool Calc(TCalcMode Mode) override;
  void UpdateToDPClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;
};
