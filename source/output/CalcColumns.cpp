/*
 * Keeps, checks and evaluates the user's named expressions, which are stored as rows of
 * CalcColGrid. The definition methods find rows by trimmed cell text, and CheckCalcColOrder
 * refuses duplicate names and names used in a row above their own. That order matters because a
 * pass works from top to bottom and posts a named row's result to the output array before it
 * reaches the next row, so later rows can find it there by name. The row evaluator takes its
 * inputs from a lookup given by the caller and parses anew on each call. AddCalcColumnFromTable
 * turns dialog input into a query field and a grid row.
 */
#include "source/output/CalcColumns.h"

#include <cmath>
#include <limits>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/output/OutputOptions.h"
#include "vcl/ZOLutils.h"

namespace {

// Marks an entry that has no value. NaN compares unequal to everything, itself included, so a
// reader has to test for it with std::isnan and not with ==.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// "$" stands for "." in names of outputs.
std::string DollarsToDots(const std::string& Name) {
  // Every "$" is changed, so T$4$5 becomes T.4.5. The work is done on a copy, as callers still
  // need the spelling with "$" for the parser.
  std::string s = Name;
  for (char& c : s)
    if (c == '$') c = '.';
  return s;
}

void CalcColError(const std::string& Msg) {
  MessageDlg(Msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, CalcColHelpCtx);
}

// Trimming makes a cell that holds only blanks count as empty, which the tests for unnamed rows
// below rely on.
std::string Cell(TNumGrid* g, int c, int r) {
  return Trim(g->Cells(c, r));
}

// The variables that are no output value.
enum TVarKind { vkOutput, vkMapOut, vkTime, vkRandom, vkGauss };

// Expects a name already in upper case and leaves Kind unset when it returns false. MAPOUT is not
// known here: the pass handles it itself, so in a table row it resolves only if the row has such a
// field.
bool SpecialVariable(const std::string& UpperName, TVarKind& Kind) {
  if (UpperName == "TIME" || UpperName == "POINT")
    Kind = vkTime;
  else if (UpperName == "RANDOM")
    Kind = vkRandom;
  else if (UpperName == "GAUSS")
    Kind = vkGauss;
  else
    return false;
  return true;
}

} // namespace

// ---- definitions in the output options ---------------------------------------------------

bool TOutputOptions::GetCalcColProperties(const std::string& aCalcFieldName,
                                          std::string& aExpression, std::string& aUnit,
                                          std::string& aformat) {
  // The name must match exactly, case included, and the first matching row wins. The three output
  // strings are left untouched when no row matches.
  TNumGrid* g = CalcColGrid;
  for (int r = g->FixedRows(); r < g->RowCount(); ++r)
    if (Cell(g, ccName, r) == aCalcFieldName) {
      aExpression = Cell(g, ccExpression, r);
      aUnit = Cell(g, ccUnit, r);
      aformat = Cell(g, ccFormat, r);
      return true;
    }
  return false;
}

void TOutputOptions::AddAllCalcFields() {
  TNumGrid* g = CalcColGrid;
  // A sole blank row is the grid's normal empty state and gets no status; a blank row among others
  // is marked invalid.
  const bool onlyRow = g->RowCount() - g->FixedRows() == 1;
  for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
    const std::string name = Cell(g, ccName, r);
    if (name.empty()) {
      g->SetCells(ccStatus, r, onlyRow ? "" : "invalid");
      continue;
    }
    if (OnAddCalcField) OnAddCalcField(name, Cell(g, ccUnit, r), Cell(g, ccFormat, r));
    g->SetCells(ccStatus, r, "OK");
  }
}

bool TOutputOptions::HasCalcColumns() {
  for (int r = CalcColGrid->FixedRows(); r < CalcColGrid->RowCount(); ++r)
    if (!Cell(CalcColGrid, ccName, r).empty()) return true;
  return false;
}

int32_t TOutputOptions::AddCalcColToGrid(const std::string& Fldname, const std::string& Exprstring,
                                         const std::string& AFormat,
                                         const std::string& ACommentUnit) {
  TNumGrid* g = CalcColGrid;
  int32_t row = -1;
  // Searches from the bottom up, so the lowest unnamed row is filled first. A row is appended only
  // when every data row has a name.
  for (int r = g->RowCount() - 1; r >= g->FixedRows() && row < 0; --r)
    if (Cell(g, ccName, r).empty()) row = r;
  if (row < 0) {
    g->SetRowCount(g->RowCount() + 1);
    row = g->RowCount() - 1;
  }
  g->SetCells(ccStatus, row, "");
  g->SetCells(ccName, row, Fldname);
  g->SetCells(ccExpression, row, Exprstring);
  g->SetCells(ccUnit, row, ACommentUnit);
  g->SetCells(ccFormat, row, AFormat);
  OptionsChanged();
  return row;
}

void TOutputOptions::DeleteCalcColFromGrid(const std::string& Fldname) {
  TNumGrid* g = CalcColGrid;
  for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
    // Unlike GetCalcColProperties this ignores case. Only the first match is removed, and an
    // unknown name leaves the grid and the model's state unchanged.
    if (!SameText(Cell(g, ccName, r), Trim(Fldname))) continue;
    // The last remaining data row is blanked and not deleted, so the grid keeps a row for input.
    if (g->RowCount() - g->FixedRows() <= 1) {
      for (int c = 0; c < g->ColCount(); ++c)
        g->SetCells(c, r, "");
    } else {
      g->DeleteARow(r);
    }
    OptionsChanged();
    return;
  }
}

bool TOutputOptions::ValidParName_and_Expression(const std::string& AParname,
                                                 const std::string& AnExpression) {
  const std::string name = Trim(AParname);
  if (name.empty() || name.find(' ') != std::string::npos) {
    CalcColError(Format("Parameter name %s cannot be blank or contain blanks", {AParname}));
    return false;
  }
  // An occurrence bounded by operators or the text's ends refers to the
  // parameter itself; one inside a longer word does not.
  static const std::string ops = "()*+-/^";
  auto isOp = [](char c) { return ops.find(c) != std::string::npos; };
  size_t from = 0;
  while (true) {
    // Traced with the name N1 in N10+N1: the hit at 0 is followed by "0", which is no operator, so
    // the search moves on to the "+" at 3. The next hit at 4 has "+" before it and the text's end
    // after it, so the definition is refused as circular.
    const size_t p = AnExpression.find(name, from);
    if (p == std::string::npos) break;
    const size_t after = p + name.size();
    const bool startOk = p == 0 || isOp(AnExpression[p - 1]);
    const bool endOk = after >= AnExpression.size() || isOp(AnExpression[after]);
    if (startOk && endOk) {
      CalcColError(
          Format("Parameter name %s not allowed in expression\r\n(circular reference)", {name}));
      return false;
    }
    // Skips the rest of the longer word up to the next operator, so that a further hit inside the
    // same word is not looked at.
    from = after;
    while (from < AnExpression.size() && !isOp(AnExpression[from]))
      ++from;
  }
  return true;
}

bool TOutputOptions::CheckCalcColOrder() {
  TNumGrid* g = CalcColGrid;
  // Deletes blank rows from the bottom up, since a deletion shifts the rows below it and would
  // make an upward count skip one. The last row is left out of the loop.
  for (int r = g->RowCount() - 2; r >= g->FixedRows(); --r)
    if (Cell(g, ccName, r).empty()) g->DeleteARow(r);
  for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
    const std::string name = Cell(g, ccName, r);
    // The blank row left at the end is the grid's empty input row.
    if (name.empty()) continue;
    for (int k = g->FixedRows(); k < g->RowCount(); ++k)
      if (k != r && SameText(Cell(g, ccName, k), name)) {
        CalcColError("Duplicate Calculated Parameter name\r\n" + name);
        return false;
      }
    // Rows are calculated from top to bottom, so a row above r that uses this name would read a
    // result not yet posted in this pass. In the message %0:s is the name of row r and %1:s that
    // of the earlier row k.
    for (int k = g->FixedRows(); k < r; ++k)
      if (NameInExpression(Cell(g, ccExpression, k), name)) {
        CalcColError(Format("Parameter %0:s is used in the expression of parameter %1:s, which "
                            "is calculated earlier than %0:s.\r\n\r\nPlease move parameter %1:s "
                            "below parameter %0:s. (right click on table or Ctrl-U/D).",
                            {name, Cell(g, ccName, k)}));
        return false;
      }
    if (!ValidParName_and_Expression(name, Cell(g, ccExpression, r))) return false;
    if (!OnAddCalcField || OnAddCalcField(name, Cell(g, ccUnit, r), Cell(g, ccFormat, r)))
      g->SetCells(ccStatus, r, "");
  }
  OptionsChanged();
  return true;
}

// ---- pass evaluation ---------------------------------------------------------------------------

struct TCalcColumnPass::TRow {
  // Ties one variable of the expression to its source. Cell points at the parser's storage for
  // that variable, so writing through it changes the input of the next evaluation without a new
  // parse.
  struct TBinding {
    std::string Name; // output name (dots, upper case)
    TVarKind Kind;
    PParserFloat Cell;
  };
  std::string Expression;
  TQZParser Parser;
  // False before the first parse and after any failure, which makes the next pass parse the row
  // again even if its text is the same.
  bool Parsed = false;
  std::vector<TBinding> Bindings;
};

TCalcColumnPass::TCalcColumnPass(TRandomService& Random) : FRandom(Random) {}
TCalcColumnPass::~TCalcColumnPass() = default;

// Refreshes the bound variables in binding order and then runs the parsed expression. RANDOM and
// GAUSS draw a new number here on each call, so their values differ from pass to pass. Value is
// not written when a bound output is gone or the parser raises.
bool TCalcColumnPass::Evaluate(TRow& Row, const TOutputParameterArray& Array, double& Value) {
  for (TRow::TBinding& b : Row.Bindings) {
    switch (b.Kind) {
    case vkOutput: {
      const int32_t i = Array.GetOutputParameterArrayIndex(b.Name);
      if (i < 0) return false; // parsed again next pass
      *b.Cell = Array[i].Value;
      break;
    }
    case vkMapOut:
      *b.Cell = MapOutValue ? *MapOutValue : 0;
      break;
    case vkTime:
      *b.Cell = TransTime;
      break;
    case vkRandom:
      *b.Cell = FRandom.Uniform();
      break;
    case vkGauss:
      *b.Cell = FRandom.Gauss();
      break;
    }
  }
  try {
    Value = static_cast<double>(Row.Parser.Value());
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void TCalcColumnPass::AddCalcFieldsToArray(TOutputOptions& Options, TOutputParameterArray& Array,
                                           TObject* aOwningForm, TUnitSystem UnitSystem) {
  TNumGrid* g = Options.CalcColGrid;
  const int first = g->FixedRows();
  const int dataRows = g->RowCount() - first;
  // Rows are kept by position and the list only grows; entries beyond the grid's present rows
  // simply stay unused.
  while (static_cast<int>(FRows.size()) < dataRows)
    FRows.push_back(std::make_unique<TRow>());
  for (int r = first; r < g->RowCount(); ++r) {
    const std::string name = Cell(g, ccName, r);
    if (name.empty()) {
      const char* status = dataRows == 1 ? "" : "invalid";
      if (g->Cells(ccStatus, r) != status) g->SetCells(ccStatus, r, status);
      continue;
    }
    TRow& row = *FRows[r - first];
    const std::string expression = Cell(g, ccExpression, r);
    bool ok = true;
    double value = NaN;
    // This also catches moved rows: when two definitions swap places, the text kept for each
    // position no longer matches and both are parsed again.
    if (!row.Parsed || row.Expression != expression) {
      row.Expression = expression;
      // The bindings point into the parser's variables, so both have to be dropped together.
      row.Bindings.clear();
      row.Parser.ClearVariables();
      // Set anew before each parse because it captures the Array of this call. The reference to
      // row holds even when FRows grows, as the rows are owned through unique_ptr and do not move.
      row.Parser.OnCheckVariable = [this, &row, &Array](TObject*, const std::string& Sname,
                                                        bool& CheckOK, bool& VarIsNull) {
        VarIsNull = false;
        const std::string dotted = UpperCase(DollarsToDots(Sname));
        const std::string upper = UpperCase(Sname);
        TVarKind kind = vkOutput;
        double v = 0;
        // MAPOUT comes first, then the outputs posted so far, calculated rows above this one
        // included, and last the special names. An output found under the name TIME therefore
        // hides the special variable.
        if (dotted == "MAPOUT") {
          kind = vkMapOut;
        } else if (int32_t i = Array.GetOutputParameterArrayIndex(dotted); i >= 0) {
          v = Array[i].Value;
        } else if (!SpecialVariable(upper, kind)) {
          CheckOK = false;
          return;
        }
        try {
          // The parser knows the variable as it is spelled in the expression, the binding as the
          // array spells it: w$2 gives W$2 here and W.2 in the binding.
          PParserFloat cell = row.Parser.SetVariable(upper, v);
          row.Bindings.push_back({dotted, kind, cell});
          CheckOK = true;
        } catch (const Exception&) {
          CheckOK = false;
        }
      };
      try {
        row.Parsed = row.Parser.ParseExpression(expression);
      } catch (const Exception&) {
        row.Parsed = false;
      }
    }
    // Before a point is calculated the outputs are all 0: nothing is
    // evaluated (a quotient would fail), only the text is checked.
    if (Array.CalcMode < cmDesign) {
      ok = row.Parsed;
    } else {
      ok = row.Parsed && Evaluate(row, Array, value);
      // Drops the bindings' validity, so the next pass binds again and can pick up an output that
      // was missing this time.
      if (!ok) row.Parsed = false;
    }
    if (!ok || Array.CalcMode < cmDesign) value = NaN;
    const std::string format = Cell(g, ccFormat, r);
    // A name that a component posted already is refused with a warning
    // whether or not the row has a format: it never replaces that output.
    const int32_t posted = Array.Length();
    // Length grows only if the entry is taken, and the new entry then sits at index posted. The
    // correction to NaN below depends on both.
    if (!format.empty() || Array.GetOutputParameterArrayIndex(name) >= 0)
      Array.AddToOutputDataArrays(aOwningForm, name, value, format, Cell(g, ccUnit, r));
    else
      Array.AddToOutputDataArrays(aOwningForm, name, value, ptNone, UnitSystem);
    // The array leaves every value 0 until a point has been calculated; an
    // expression has no value then, which the entry says as NaN (a 0 would
    // read as a result).
    if (Array.Length() > posted && Array.CalcMode < cmDesign) Array[posted].Value = NaN;
    const char* status = ok ? "OK" : "invalid";
    // The cell is written only on a change, so a pass that alters no status leaves this column
    // alone.
    if (g->Cells(ccStatus, r) != status) g->SetCells(ccStatus, r, status);
  }
}

// ---- row evaluation ----------------------------------------------------------------------------

TCalcColumnRowEvaluator::TCalcColumnRowEvaluator(TRandomService& Random) : FRandom(Random) {
  FParser.OnCheckVariable = [this](TObject*, const std::string& Sname, bool& CheckOK,
                                   bool& VarIsNull) {
    VarIsNull = false;
    CheckOK = true;
    const std::string upper = UpperCase(Sname);
    double v = 0;
    // FLookup is set only while EvaluateExpression runs. The row is asked first, so a stored field
    // named TIME or RANDOM wins over the special variable.
    const TRowFieldState state = FLookup && *FLookup ? (*FLookup)(DollarsToDots(Sname), v) : rfNone;
    TVarKind kind;
    if (state == rfNone) {
      if (!SpecialVariable(upper, kind)) {
        CheckOK = false;
        return;
      }
      v = kind == vkRandom ? FRandom.Uniform() : kind == vkGauss ? FRandom.Gauss() : 0;
    }
    // A NULL field is bound as 0 merely to let the parse finish; the VarIsNull flag is what makes
    // EvaluateExpression reject the result.
    VarIsNull = state == rfNull;
    try {
      FParser.SetVariable(upper, VarIsNull ? 0 : v);
    } catch (const Exception&) {
      CheckOK = false;
      VarIsNull = false;
    }
  };
}

bool TCalcColumnRowEvaluator::EvaluateExpression(const std::string& Expression,
                                                 const TRowFieldLookup& Lookup, double& Value) {
  // Every row binds its own values: nothing is kept from the row before.
  FParser.ClearVariables();
  FLookup = &Lookup;
  bool ok = false;
  try {
    // The order of the two tests matters, as the parse is what reports NULL inputs. A result that
    // is infinite or NaN also counts as no value. Value may have been overwritten by then, so the
    // caller must go by the returned flag.
    if (FParser.ParseExpression(Expression) && !FParser.NullsInExpression) {
      Value = static_cast<double>(FParser.Value());
      ok = std::isfinite(Value);
    }
  } catch (const Exception&) {
    ok = false;
  }
  // The lookup belongs to the caller and need not outlive this call, so the pointer is not kept.
  FLookup = nullptr;
  return ok;
}

bool TCalcColumnRowEvaluator::EvaluateField(TOutputOptions& Options, const std::string& FieldName,
                                            const TRowFieldLookup& Lookup, double& Value) {
  std::string expression, unit, format;
  if (!Options.GetCalcColProperties(FieldName, expression, unit, format)) return false;
  return EvaluateExpression(expression, Lookup, Value);
}

// ---- a column added from the table view ----------------------------------------------------

bool AddCalcColumnFromTable(TOutputOptions& Options, ICalcColumnQuery& Query,
                            const std::string& FocusedField, const TColCalcDialog& Dialog) {
  if (!Query.FieldIsFloat(FocusedField)) {
    ShowMessage("Cannot build calc expression with fields other that of type Float");
    return false;
  }
  TColCalcDlgValues v;
  for (const std::string& f : Query.NumericFieldNames())
    if (!SameText(f, "Time") && !SameText(f, "Point")) v.DataFields.push_back(f);
  // Turns the focused field into an expression the parser can read: field W.2 is offered as W$2,
  // under the new name F_W.2_1.
  v.Expression = FocusedField;
  for (char& c : v.Expression)
    if (c == '.') c = '$';
  v.NewName = "F_" + FocusedField + "_1";
  v.DataFieldIndex = 0;
  for (size_t i = 0; i < v.DataFields.size(); ++i)
    if (v.DataFields[i] == FocusedField) v.DataFieldIndex = static_cast<int32_t>(i);

  std::string name;
  // Only a name that is too long brings the dialog back, still filled with the user's input in v.
  // Cancel, a blank name or a refused definition ends the whole action with nothing stored.
  while (true) {
    if (!Dialog || !Dialog(v)) return false;
    name = Trim(v.NewName);
    if (name.empty()) {
      MessageDlg("Must specify new field name", mtError, TMsgDlgButtons{mbOK, mbHelp},
                 CalcColHelpCtx);
      return false;
    }
    if (!Options.ValidParName_and_Expression(name, v.Expression)) return false;
    if (static_cast<int32_t>(name.size()) <= CalcColNameMaxLength) break;
    MessageDlg("Field name \"" + name + "\" exceeds maximum of" + "\r" + "of " +
                   std::to_string(CalcColNameMaxLength) +
                   " chars; try again and use \"New name\" field!",
               mtError, TMsgDlgButtons{mbOK, mbHelp}, 81311);
  }
  const std::string expression = Trim(v.Expression);
  const std::string unit = Trim(v.CommentUnit);
  const std::string format = Trim(v.Format);
  if (Query.HasField(name)) {
    // Recalculating replaces the stored definition: the headless answer is
    // Cancel, which keeps it.
    if (MessageDlg("Field name " + name + " already exists!" + "\r" +
                       "Press Ok to recalculate column.",
                   mtWarning, TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 81312, mbCancel) != mrOk)
      return false;
    TNumGrid* g = Options.CalcColGrid;
    // A field of this name exists, but only one that is defined in the grid may be replaced. If no
    // row carries exactly this name, the field is an output of the model and the request is
    // refused.
    int row = -1;
    for (int r = g->FixedRows(); r < g->RowCount() && row < 0; ++r)
      if (Cell(g, ccName, r) == name) row = r;
    if (row < 0) {
      MessageDlg("Field name " + name + " not valid !" + "\r\n" +
                     "Is already a ZOL output DATA field",
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, 81320);
      return false;
    }
    g->SetCells(ccExpression, row, expression);
    g->SetCells(ccUnit, row, unit);
    g->SetCells(ccFormat, row, format);
  } else {
    Query.AddCalcField(name, unit, format);
    Options.AddCalcColToGrid(name, expression, format, unit);
  }
  // Called last in both cases, so that the definition is already in the grid when the model
  // rebuilds its array and fields.
  Query.CalcColumnAdded();
  return true;
}
