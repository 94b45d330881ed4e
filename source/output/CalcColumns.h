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

#include "source/output/OutputArray.h"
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
