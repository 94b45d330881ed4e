// Three equation controls that hold one engine quantity at the control's
// input by the equation-control base's error equation, each needing a free
// state elsewhere (a fuel control in "Free state", typically): a shaft's
// rotor speed (TRotorSpeedCtrlForm), the model's net thrust
// (TThrustCtrlForm) and the engine pressure ratio, the quotient of two
// pressure outputs (TEPRCtrlForm). All three are superseded by the schedule
// equation controls and kept for the projects that hold them.
#pragma once

#include <string>

#include "source/controls/EqCtrlForm.h"

class TShaft;

// The message of a rotor speed control whose shaft ID names no shaft: the ID
// and the IDstr; and the one without an ID (followed by the IDstr).
inline constexpr const char* RotorSpeedShaftMissingMsg = "Shaft %s in %s\r does not exist ";
inline constexpr const char* RotorSpeedNoShaftIDMsg = "No shaft nr. or suffix specified in \r";

// What the three have in common: the deprecation, the hidden design tab and
// the scheduled value written into the input.
class TEngineEqCtrlForm : public TEqCtrlForm {
public:
  ZOL_CLASS(TEngineEqCtrlForm)
  explicit TEngineEqCtrlForm(TComponent* AOwner);
  void FormCreate(TObject* Sender) override;
};

class TRotorSpeedCtrlForm : public TEngineEqCtrlForm {
public:
  ZOL_CLASS(TRotorSpeedCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TRotorSpeedCtrlForm(TComponent* AOwner);

  TStringFld* ShaftID = nullptr;
  // The shaft found last.
  TShaft* Shaft = nullptr;

  // The speed in the unit chosen (rpm, % or corrected %); 0 while inactive,
  // outside a run or without the shaft.
  double GetModelValue() override;
  // A missing shaft fails the pass with its message.
  bool CalcListEnd(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;

private:
  TShaft* FindShaft();
};

class TThrustCtrlForm : public TEngineEqCtrlForm {
public:
  ZOL_CLASS(TThrustCtrlForm)
  explicit TThrustCtrlForm(TComponent* AOwner);
  // The model's total net thrust.
  double GetModelValue() override;
  void FormCreate(TObject* Sender) override;
};

class TEPRCtrlForm : public TEngineEqCtrlForm {
public:
  ZOL_CLASS(TEPRCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TEPRCtrlForm(TComponent* AOwner);

  TComboBoxFld* PinletComboBox = nullptr;
  TComboBoxFld* PexhaustComboBox = nullptr;

  // The exhaust pressure output over the inlet pressure output; 1 without
  // both or with an inlet pressure of 0.
  double GetModelValue() override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
};
