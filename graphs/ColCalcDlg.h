// The dialog "Specify New Calculated Column": a name, an expression built from
// the case query's numeric fields and the operator buttons, a unit and a
// format for a calculated column added from the output table.
#pragma once

#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "source/output/CalcColumns.h"

class TColCalcDlgForm : public TForm {
public:
  ZOL_CLASS(TColCalcDlgForm)
  explicit TColCalcDlgForm(TComponent* AOwner);

  static constexpr const char* DialogCaption = "Specify New Calculated Column";
  static constexpr int32_t HelpCtx = 70015;

  TEdit *NewNameEdit = nullptr, *ExpressionEdit = nullptr, *CommentUnitEdit = nullptr,
        *FormatEdit = nullptr;
  TComboBox* DataFieldComboBox = nullptr;
  // "+", "-", "*", "/", "^", "(", ")" in that order.
  TButton* OperatorButtons[7] = {};
  TButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
  TLabel* NoteLabel = nullptr;
  TStatusBar* StatusBar = nullptr;

  // Puts Text into the expression at its caret (over its selection); the
  // caret ends behind it.
  void InsertIntoExpression(const std::string& Text);
};

// Shows the dialog modally over Values: the edits and the combo filled from
// them, and on OK the edits read back. False when cancelled.
bool ShowColCalcDialog(TColCalcDlgValues& Values);
