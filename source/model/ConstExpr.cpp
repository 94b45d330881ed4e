/*
 * Evaluates a grid of named expressions from top to bottom and hands the results to the rows
 * below, to callers asking by name and to the model's outputs. EvaluateRow does the work: it
 * clears the parser's variables, and the parser asks back through its OnCheckVariable hook for
 * each name, which is looked up in the rows above. FValues holds the numbers by grid row, with NaN
 * for "no value", and CurrentConstExprRow tells the hook where to stop. Edits, leaving the grid
 * and the button evaluate the whole table, while an output pass does so only after a change of
 * text.
 */
#include "source/model/ConstExpr.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "source/model/ModelForm.h"

ZOL_REGISTER_CLASS(TConstExprForm, TZOLmodelcompform)

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

std::string Cell(TNumGrid* g, int32_t c, int32_t r) {
  return Trim(g->Cells(c, r));
}

} // namespace

TConstExprForm::TConstExprForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetCaption("Constant expressions");
  CompName->SetText("Constant expressions");
  if (Design) Design->SetTabVisible(false);
  if (OutpTSheet) OutpTSheet->SetTabVisible(false);

  ConstExprParser = new TQZParser(this);
  ConstExprParser->SetName("ConstExprParser");
  ConstExprParser->SetIDstring("ConstExprParser");
  ConstExprParser->SetPascalNumberformat(false);
  // Constants reach the parser through this hook alone; leaving ok and isNull untouched leaves the
  // name undefined.
  ConstExprParser->OnCheckVariable = [this](TObject* s, const std::string& n, bool& ok,
                                            bool& isNull) {
    ConstExprParserCheckVariable(s, n, ok, isNull);
  };

  ConstExprNumGrid = new TNumGrid(this);
  ConstExprNumGrid->SetName("ConstExprNumGrid");
  ConstExprNumGrid->SetParent(General);
  ConstExprNumGrid->SetBounds(8, 8, 640, 240);
  ConstExprNumGrid->SetColCount(ConstExprColCount);
  ConstExprNumGrid->SetRowCount(2);
  ConstExprNumGrid->AutoAddRow = true;
  static const char* const titles[ConstExprColCount] = {
      "Status", "Constant name", "Expression", "Format", "Value", "Comment/Unit", "Output"};
  for (int32_t c = 0; c < ConstExprColCount; ++c) {
    TNumColumn* col = ConstExprNumGrid->Columns()->Items(c);
    col->Title()->SetCaption(titles[c]);
    col->SetStringCol(c != ceOutput);
    if (c == ceStatus || c == ceValue) col->SetReadOnly(true);
  }
  TNumColumn* out = ConstExprNumGrid->Columns()->Items(ceOutput);
  out->SetCheckBoxCol(true);
  out->SetDefaultStr("TRUE");
  ConstExprNumGrid->InitCells();
  ConstExprNumGrid->SetCells(ceOutput, 1, "TRUE");
  ConstExprNumGrid->OnCellChange = [this](TObject*, int32_t, int32_t, int32_t, int32_t) {
    EvaluateConstExprs();
  };
  ConstExprNumGrid->OnExit = [this](TObject*) { EvaluateConstExprs(); };
  ConstExprNumGrid->OnRefresh = [this](TObject*, int32_t) { EvaluateConstExprs(); };

  RefreshBtn = new TButton(this);
  RefreshBtn->SetName("RefreshBtn");
  RefreshBtn->SetParent(General);
  RefreshBtn->SetCaption("Refresh");
  RefreshBtn->SetHint("Recalculate expressions");
  RefreshBtn->OnClick = [this](TObject* s) { RefreshBtnClick(s); };

  GridPopupMenu = new TPopupMenu(this);
  GridPopupMenu->SetName("GridPopupMenu");
  CopyToClipboardItem = new TMenuItem(this);
  CopyToClipboardItem->SetName("CopyToClipboardItem");
  CopyToClipboardItem->SetCaption("Copy to clipboard");
  CopyToClipboardItem->SetShortCut(ShortCut('C', TShiftState{ssCtrl}));
  CopyToClipboardItem->OnClick = [this](TObject* s) { CopyToClipboardClick(s); };
  GridPopupMenu->Items()->Add(CopyToClipboardItem);
  ConstExprNumGrid->SetPopupMenu(GridPopupMenu);
}

TColor TConstExprForm::DefaultCompColor() {
  return RGB(227, 227, 227);
}

TColor TConstExprForm::StatusCellColor(const std::string& StatusText) {
  const std::string t = Trim(StatusText);
  // A blank status is no failure, so a row without an expression gets the neutral colour.
  return !t.empty() && t != "OK" ? clRed : clBlue;
}

// ---- evaluation ----------------------------------------------------------------------------

double TConstExprForm::RowValue(int32_t ARow) const {
  if (ARow < 0 || ARow >= static_cast<int32_t>(FValues.size())) return NaN;
  return FValues[static_cast<size_t>(ARow)];
}

// The search ends at the first row with the name, even if that row has no value, so a later
// duplicate never steps in. Because the limit is the current row, an expression that names its own
// constant finds no value for it. Example: with a = 5 in the first row, "a*2" in the second row
// sets a to 5 and gives 10.
void TConstExprForm::ConstExprParserCheckVariable(TObject*, const std::string& Sname, bool& CheckOK,
                                                  bool& VarIsNull) {
  TNumGrid* g = ConstExprNumGrid;
  // Only the rows above the one being evaluated; the first of a name counts.
  for (int32_t r = g->FixedRows(); r < CurrentConstExprRow; ++r) {
    if (!SameText(Cell(g, ceName, r), Sname)) continue;
    const double v = RowValue(r);
    if (std::isnan(v)) return; // a constant without value stays undefined
    try {
      ConstExprParser->SetVariable(Sname, v);
      CheckOK = true;
      VarIsNull = false;
    } catch (const Exception&) {
      // Not a name the parser accepts: left undefined.
    }
    return;
  }
}

void TConstExprForm::EvaluateRow(int32_t ARow) {
  TNumGrid* g = ConstExprNumGrid;
  if (ARow < g->FixedRows() || ARow >= g->RowCount()) return;
  // The vector grows to the grid's row count but is not shrunk here; new slots start without a
  // value.
  if (static_cast<int32_t>(FValues.size()) < g->RowCount())
    FValues.resize(static_cast<size_t>(g->RowCount()), NaN);
  CurrentConstExprRow = ARow;
  // Cleared before anything can fail, so that a blank or invalid row does not pass its former
  // value on to the rows below.
  FValues[static_cast<size_t>(ARow)] = NaN;
  const std::string expression = Cell(g, ceExpression, ARow);
  if (expression.empty()) {
    // Nothing to evaluate: no value and no verdict.
    g->SetCells(ceStatus, ARow, "");
    g->SetCells(ceValue, ARow, "");
    return;
  }
  g->SetCells(ceStatus, ARow, "OK");
  double value = NaN;
  try {
    // Each row sees only the rows above it: the variables are set afresh.
    ConstExprParser->ClearVariables();
    ConstExprParser->SetExpression(expression);
    value = static_cast<double>(ConstExprParser->Value());
    // NaN already means "no value", and infinity is refused along with it; the throw leads to the
    // same handler as a parser error.
    if (!std::isfinite(value)) throw EMathParserError("No finite value");
  } catch (const Exception&) {
    g->SetCells(ceStatus, CurrentConstExprRow, "invalid");
    g->SetCells(ceValue, ARow, "");
    return;
  }
  FValues[static_cast<size_t>(ARow)] = value;
  const std::string format = Cell(g, ceFormat, ARow);
  // Only the text is rounded by the format; FValues keeps the full number stored just above.
  g->SetCells(ceValue, ARow,
              format.empty() ? FormatParValue(ptNone, CompUnitSystem(), "", true, value)
                             : FormatFloat(format, value));
}

void TConstExprForm::EvaluateConstExprs() {
  TNumGrid* g = ConstExprNumGrid;
  FEvaluatedText.clear();
  for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r) {
    EvaluateRow(r);
    // Three strings a row, as the cells hold them, untrimmed; EvaluateIfChanged relies on this
    // order and count.
    for (int32_t c : {ceName, ceExpression, ceFormat})
      FEvaluatedText.push_back(g->Cells(c, r));
  }
}

void TConstExprForm::EvaluateIfChanged() {
  TNumGrid* g = ConstExprNumGrid;
  const size_t rows = static_cast<size_t>(g->RowCount() - g->FixedRows());
  // A changed row count fails here and skips the loop, which keeps the indexes below in range.
  // Four data rows need 12 strings, and the third of them starts at index 6.
  bool same = FEvaluatedText.size() == 3 * rows;
  for (int32_t r = g->FixedRows(); same && r < g->RowCount(); ++r) {
    const size_t i = 3 * static_cast<size_t>(r - g->FixedRows());
    same = FEvaluatedText[i] == g->Cells(ceName, r) &&
           FEvaluatedText[i + 1] == g->Cells(ceExpression, r) &&
           FEvaluatedText[i + 2] == g->Cells(ceFormat, r);
  }
  if (!same) EvaluateConstExprs();
}

// On failure ConstValue keeps what the caller put in it. The remembered text is not touched here,
// so an edit further down the table is still noticed by the next EvaluateIfChanged.
bool TConstExprForm::GetConstValue(const std::string& ConstName, double& ConstValue) {
  TNumGrid* g = ConstExprNumGrid;
  const std::string name = Trim(ConstName);
  for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r) {
    if (!SameText(Cell(g, ceName, r), name)) continue;
    // The rows above first, so that the row sees their current values.
    for (int32_t k = g->FixedRows(); k <= r; ++k)
      EvaluateRow(k);
    const double v = RowValue(r);
    if (std::isnan(v)) return false;
    ConstValue = v;
    return true;
  }
  return false;
}

void TConstExprForm::RefreshBtnClick(TObject*) {
  EvaluateConstExprs();
}

void TConstExprForm::CopyToClipboardClick(TObject*) {
  ConstExprNumGrid->CopyToClipboard();
}

// ---- outputs
// -------------------------------------------------------------------------------------

void TConstExprForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  TNumGrid* g = ConstExprNumGrid;
  // Must come before the loop, which takes its numbers from FValues and not from the value column.
  EvaluateIfChanged();
  for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r) {
    if (!TNumGrid::StringCheckedStatus(g->Cells(ceOutput, r))) continue;
    const std::string name = Cell(g, ceName, r);
    // A row with an invalid expression is not skipped: it is posted with NaN as its value.
    if (name.empty() || Cell(g, ceExpression, r).empty() || !OwningModelForm) continue;
    OwningModelForm->AddToOutput(this, OutPutTarget, name, RowValue(r), Cell(g, ceFormat, r),
                                 Cell(g, ceUnit, r));
  }
}
