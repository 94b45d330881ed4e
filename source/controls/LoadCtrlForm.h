// The shaft load control: a torque (input 1, N m) and a power (input 2, W)
// that the shaft named by ShaftID absorbs in every pass:
//   P = torque x N x 2 pi / 60 + power        (N in rpm)
// The load adds to the model's total shaft power output; it is posted as the
// total torque and power of the control.
#pragma once

#include <string>

#include "source/controls/InpCtrlForm.h"

class TShaft;

class TLoadCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TLoadCtrlForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TLoadCtrlForm(TComponent* AOwner);

  // ---- form controls
  TStringFld* ShaftID = nullptr;
  TCheckFld* Onettrqout = nullptr;
  TCheckFld* Onetpwout = nullptr;

  // ---- run-time fields
  double LoadPower = 0;  // W
  double LoadTorque = 0; // N m
  TShaft* Shaft = nullptr;

  // The design inputs by name (the setters clamp into the fields' limits).
  double GetTQdes() const;
  void SetTQdes(double v);
  double GetPWdes() const;
  void SetPWdes(double v);

  // ---- overrides
  bool Calc(TCalcMode Mode) override;
  bool CalcModelGlobalParameterSums(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;

private:
  // The power the inputs put on a shaft turning at Nt rpm.
  double Power(double Nt) const;
  std::string FOutTrq, FOutPw;
};
