// The constant expressions component: a table of named constants, each
// defined by an expression over numbers and the constants of the rows above
// it. Numeric input fields given as expressions use them by name (through
// the model's GetGlobalConstantValue), and the rows marked for output are
// posted among the model's outputs at every evaluation pass.
//
// Table columns: status ("OK" / "invalid"), name (any case), expression
// ("$" stands for "." in names), format, value (display text), comment/unit
// (the output's unit text), output (check box).
//
// Rows are evaluated top-down, so each sees the fresh values of the rows
// above and no row sees one below; of two rows with one name the first
// counts. A constant keeps its full double value for the rows below, for
// look-ups and for outputs: the value column's text is for display only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "source/framework/ZOLmodelcompform.h"
#include "vcl/NumGrid.h"
#include "vcl/QZParser.h"

enum TConstExprCol {
  ceStatus,
  ceName,
  ceExpression,
  ceFormat,
  ceValue,
  ceUnit,
  ceOutput,
  ConstExprColCount
};

class TConstExprForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TConstExprForm)
  explicit TConstExprForm(TComponent* AOwner);

  TNumGrid* ConstExprNumGrid = nullptr;
  TQZParser* ConstExprParser = nullptr;
  TButton* RefreshBtn = nullptr; // "Recalculate expressions"
  TPopupMenu* GridPopupMenu = nullptr;
  TMenuItem* CopyToClipboardItem = nullptr; // "Copy to clipboard", Ctrl+C

  // The value of the first row named ConstName (any case), evaluated with
  // the rows above it. False when no row has that name, or when that row's
  // expression has no value (blank or invalid).
  bool GetConstValue(const std::string& ConstName, double& ConstValue);
  // Evaluates every row from the first data row down.
  void EvaluateConstExprs();
  // Evaluates one row (the rows above keep the values they have).
  void EvaluateRow(int32_t ARow);
  // The full value of a data row; NaN when it has none.
  double RowValue(int32_t ARow) const;
  void RefreshBtnClick(TObject* Sender);
  void CopyToClipboardClick(TObject* Sender);
  // The colour of a status cell: red for a failure, blue otherwise.
  static TColor StatusCellColor(const std::string& StatusText);

  TColor DefaultCompColor() override;
  // The base's outputs, then every evaluated row marked for output that
  // has a name and an expression.
  void OutputDataTo(TOutputTarget OutPutTarget) override;

private:
  void ConstExprParserCheckVariable(TObject* Sender, const std::string& Sname, bool& CheckOK,
                                    bool& VarIsNull);
  // Evaluates the table unless its names, expressions and formats are
  // those of the last evaluation: the values depend on nothing else, so an
  // evaluation pass does not parse them again.
  void EvaluateIfChanged();
  int32_t CurrentConstExprRow = 0;
  std::vector<double> FValues;             // by grid row
  std::vector<std::string> FEvaluatedText; // name, expression, format of each row
};
