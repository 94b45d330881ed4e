// Input controls of single components, each on the control link of the
// component it serves. The component reads the control's fields "Input1"
// and "Input2" (the propeller its Input1val) in its own pass; the control
// is calculated first.
//   back-pressure exhaust control  -> back-pressure exhaust nozzle (Pe)
//   intercooler control            -> intercooler (coolant flow, inlet T)
//   propeller pitch control        -> propeller of the pitch control type
//   pressure/temperature control   -> pressure vessel (P, T)
//   valve control                  -> gas-path splitter (split fraction)
// Their design values come from the component (at the design point, where
// the component resets to design), and in series runs an enabled table of
// at least two rows writes its values at the model time into the fields:
// clamped into the fields' limits for the intercooler, propeller and valve
// controls, unclamped for the back-pressure and pressure/temperature
// controls (a vessel pressure above the field's 1e9 Pa limit passes: the
// field's range widens for that write and is put back at the end of the
// run).
//
// The controls find their component by class name and read its design
// fields by name, so that they depend on no component's header.
#pragma once

#include "source/controls/InpCtrlForm.h"

#include <vector>

// The limits of the input fields that a series table wrote beyond: a field
// holds no value outside its range, so the range widens for the table's
// value, and Restore puts the limits (and, when it lies outside them, the
// value the field held before) back.
class TSeriesRangeKeeper {
public:
  void Write(TNumFld* Field, double Value);
  void Restore();

private:
  struct TKept {
    TNumFld* Field;
    Extended Min, Max, Value;
  };
  std::vector<TKept> FKept;
};

class TBackPressExhCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TBackPressExhCtrlForm)
  explicit TBackPressExhCtrlForm(TComponent* AOwner);

  void SetDesignInput() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  void FormActivate(TObject* Sender) override;

private:
  TSeriesRangeKeeper FSeriesRanges;
};

class TICCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TICCtrlForm)
  explicit TICCtrlForm(TComponent* AOwner);

  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;

private:
  std::string FOutTw;
};

class TPropCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TPropCtrlForm)
  explicit TPropCtrlForm(TComponent* AOwner);

  bool Calc(TCalcMode Mode) override;
  // A pitch that becomes a free state starts from the design pitch, not 0.
  void InputStateOptClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
};

class TPressTempctrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TPressTempctrlForm)
  explicit TPressTempctrlForm(TComponent* AOwner);

  // ---- run-time fields
  TZOLmodelcompform* TheVessel = nullptr;

  bool CalcInit() override;
  void SetDesignInput() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  void TransientDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;

private:
  TSeriesRangeKeeper FSeriesRanges;
};

class TValveCtrlForm : public TInpCtrlForm {
public:
  ZOL_CLASS(TValveCtrlForm)
  explicit TValveCtrlForm(TComponent* AOwner);

  bool Calc(TCalcMode Mode) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void TransientDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
};
