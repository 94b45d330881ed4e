// Calculated expressions (calculated columns): named expressions over output
// values that a user defines in the output options' grid (CalcColGrid).
//
// They are evaluated in two places:
// - once per evaluation pass over the current output values, giving the last
//   section of the output array (TCalcColumnPass);
// - once per row of the case table, over the values stored in that row
//   (TCalcColumnRowEvaluator): a NULL input gives a NULL result.
// A "$" in an expression stands for the "." of an output name, since station
// numbers may hold decimal points that identifiers cannot.
//
// Special variables: RANDOM (a uniform number in (0, 1)) and GAUSS (a
// standard normal deviate) from the model's random-number service; TIME and
// POINT (the model time in a pass, 0 in a table row); MAPOUT (the map output
// value offered by the model, in a pass).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/engine/OutputArray.h"
#include "source/output/RandomService.h"
#include "vcl/QZParser.h"

class TOutputOptions;

// The error messages of the definition checks.
inline constexpr int32_t CalcColHelpCtx = 81310;

// ---- pass evaluation -----------------------------------------------------------------------

// Evaluates every named definition once per pass and posts its value: with a
// format as that format and the unit text, without one by parameter type
// ptNone. The value is NaN before the design point and when evaluation
// fails (status "invalid"); the status cell of every row is kept up to date.
//
// Each row keeps its parsed expression and the variables it binds, and is
// parsed again only when its text changes, so that a pass allocates nothing
// here once the names are known.
class TCalcColumnPass {
public:
  explicit TCalcColumnPass(TRandomService& Random = ModelRandomService());
  ~TCalcColumnPass();

  // What the model offers the expressions besides the output values.
  double TransTime = 0;
  const double* MapOutValue = nullptr; // "MAPOUT"; none when nullptr

  // Posts the calculated section into Array (whose CalcMode says whether a
  // point has been calculated), in the model's unit system.
  void AddCalcFieldsToArray(TOutputOptions& Options, TOutputParameterArray& Array,
                            TObject* aOwningForm, TUnitSystem UnitSystem);

private:
  struct TRow;
  bool Evaluate(TRow& Row, const TOutputParameterArray& Array, double& Value);
  TRandomService& FRandom;
  std::vector<std::unique_ptr<TRow>> FRows;
};

// ---- row evaluation --------------------------------------------------------------------------

// What a table row says about a field name: a number (possibly NULL), or no
// such numeric field.
enum TRowFieldState { rfValue, rfNull, rfNone };
using TRowFieldLookup = std::function<TRowFieldState(const std::string& FieldName, double& Value)>;

class TCalcColumnRowEvaluator {
public:
  explicit TCalcColumnRowEvaluator(TRandomService& Random = ModelRandomService());

  // The value of the definition named FieldName (exact, trimmed name) over
  // one row: false (the field stays NULL) when there is no such definition,
  // an input is NULL, or evaluation fails.
  bool EvaluateField(TOutputOptions& Options, const std::string& FieldName,
                     const TRowFieldLookup& Lookup, double& Value);
  // The value of an expression over one row, as above.
  bool EvaluateExpression(const std::string& Expression, const TRowFieldLookup& Lookup,
                          double& Value);

private:
  TRandomService& FRandom;
  TQZParser FParser;
  const TRowFieldLookup* FLookup = nullptr;
};

// ---- a column added from the table view ----------------------------------------------------

// What adding a column asks of the output store's case query.
class ICalcColumnQuery {
public:
  virtual ~ICalcColumnQuery() = default;
  // The field's values are floating-point numbers.
  virtual bool FieldIsFloat(const std::string& FieldName) = 0;
  // The names of the query's numeric fields, in field order.
  virtual std::vector<std::string> NumericFieldNames() = 0;
  virtual bool HasField(const std::string& FieldName) = 0;
  // Creates the calculated field of the query.
  virtual bool AddCalcField(const std::string& Name, const std::string& Unit,
                            const std::string& Format) = 0;
  // The query goes to its first row, the graph's pickers are refreshed and
  // the model rebuilds the output array and the query's fields.
  virtual void CalcColumnAdded() = 0;
};

// The inputs of the dialog "Specify New Calculated Column".
struct TColCalcDlgValues {
  std::string NewName, Expression, CommentUnit, Format;
  std::vector<std::string> DataFields; // the combo's items
  int32_t DataFieldIndex = 0;
};
// Shows the dialog with the values; false when it was cancelled.
using TColCalcDialog = std::function<bool(TColCalcDlgValues& Values)>;

// "Add Calc Column" on the focused field of the table view: the dialog
// prefilled from the field, its input checked (a name that is too long
// shows the dialog again), and the definition added to the grid, or an
// existing definition of that name replaced. True when a column was added
// or replaced.
bool AddCalcColumnFromTable(TOutputOptions& Options, ICalcColumnQuery& Query,
                            const std::string& FocusedField, const TColCalcDialog& Dialog);
