// The transfer function component: a diagram block without links that
// derives a new output from an existing one through one dynamic element (a
// first-order lag, a time derivative, a time integral, the previous time
// step's value, a rate limiter or a back lash).
//
// After the additional output of every pass the named entry of the output
// store (its display-unit value) goes through the element, and the result is
// posted under the component's own output name as a plain number. The model
// owns, steps and resets the element like all other dynamic elements, so
// outside transients the element follows its input (the derivative gives 0,
// the integral its initial value), which sets its history for the first
// time step. An input name that the store does not hold gives NaN, without a
// message, and leaves the element untouched.
#pragma once

#include <cstdint>
#include <string>

#include "source/framework/ZOLmodelcompform.h"
#include "vcl/FormBuilder.h"

// The element types, in the order of the type radio group.
enum TTransferFunctionType : int32_t {
  tfFirstOrderLag,
  tfTimeDerivative,
  tfTimeIntegral,
  tfPrevTimeStep,
  tfRateLimiter,
  tfBackLash,
  TransferFunctionTypeCount
};

class TTransferFunctionForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TTransferFunctionForm)
  ZOL_DECLARED_INPUTS
  explicit TTransferFunctionForm(TComponent* AOwner);

  // The longest output name.
  static constexpr int32_t MaxOutputNameLength = 23;

  // ---- form controls
  TGroupBox* InputParGroupBox = nullptr;
  TComboBoxFld* InputParSelectComboBoxFld = nullptr;
  TGroupBox* OutputParGroupBox = nullptr;
  TStringFld* OutputParNameStringFld = nullptr;
  TGroupBox* TFDataGroupBox = nullptr;
  TRadioGrpFld* TFunctionRadioGrpFld = nullptr;
  TNumFld* TFpar1NumFld = nullptr;
  TNumFld* TFpar2NumFld = nullptr;
  TCheckFld* Otfout = nullptr;

  // ---- working fields
  // Index of this component's element in the model's list; -1 before CalcInit.
  int32_t TFnr = -1;
  // Index of the input in the output store at the last evaluation; -1 when absent.
  int32_t Oparindex = -1;
  // The last result.
  double Outvalue = 0;

  // ---- overrides
  void InitializeControlStates() override;
  bool CalcInit() override;
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;

  // ---- events
  void TFunctionRadioGrpFldClick(TObject* Sender);
  // Proposes the chosen input's name with the component's suffix as output name.
  void InputParSelectComboBoxFldChange(TObject* Sender);

private:
  void LimitOutputName();
};
