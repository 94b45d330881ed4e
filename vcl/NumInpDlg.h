// The numeric input dialog: asks the user for one number within a range.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"

// A field form with one numeric field, focused when the dialog is activated.
class TNumInpDlgForm : public TFieldForm {
public:
  ZOL_CLASS(TNumInpDlgForm)
  explicit TNumInpDlgForm(TComponent* AOwner);

  TNumFld* NumFld1;

protected:
  void Activate() override;
};

// Shows the dialog with Caption and Prompt (each when not empty), the Help
// button only with a help context, and NumFld1 set to the numeric type,
// decimals and range; Value is brought into the range first. On OK, Value
// takes the field's value and the result is true. Settings is not used.
// Unanswered is the answer when no person is there (no answer or modal
// action queued): the default button, OK, unless a caller whose OK would
// overwrite data asks for mrCancel.
bool InputNumber(const std::string& Caption, const std::string& Prompt, int32_t HelpContext,
                 TNumericType NumericType, uint16_t Decimals, Extended Min, Extended Max,
                 Extended& Value, const TFormatSettings& Settings = FormatSettings,
                 TModalResult Unanswered = mrOk);
