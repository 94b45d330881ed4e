// Numeric input: unit tables and value formatting.
//
// Every physical value is held in base SI units (rotor speeds in rpm) and is
// converted only when it is shown or typed. The unit tables give, for each
// kind of quantity (TParType) and unit system (TUnitSystem), the display
// format pattern, the unit label and the factor from display unit to SI:
//   displayed value = SI value / factor,   SI value = displayed value * factor.
// The working tables start as copies of the built-in defaults; the output
// options may overwrite them with user formats and restore them with
// InitParTypeTables. The routines here are pure functions of those tables.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/SysUtils.h"
#include "platform/Types.h"

// ---- unit tables and value formatting ----------------------------------------

// Kinds of quantity; the unit tables are indexed by these ordinals, whose
// order is fixed.
enum TParType {
  ptNone,
  ptAngle,
  ptArea,
  ptConcM,
  ptConcV,
  ptCount,
  ptCpS,
  ptdB,
  ptEnergy,
  ptForce,
  ptFraction,
  ptH,
  ptMomInertia,
  ptLength,
  ptMass,
  ptMassflow,
  ptMu,
  ptNrpm,
  ptPercent,
  ptPress,
  ptPR,
  ptPower,
  ptQ,
  ptRatio,
  ptRho,
  ptSFCshaft,
  ptTemp,
  ptTime,
  ptTorque,
  ptTSFC,
  ptVelocity,
  ptVolume,
  ptZp,
  pthtcoef
};
constexpr int32_t ParTypeCount = 34;

enum TUnitSystem { usSI, usImperial };
constexpr int32_t UnitSystemCount = 2;

// How a numeric field shows its value; ntParType goes through the unit tables.
enum TNumericType { ntGeneral, ntExponent, ntFixed, ntNumber, ntCurrency, ntParType };

// The value range of a numeric field and whether it has decimals.
enum TDataType {
  dtByte,
  dtDouble,
  dtExtended,
  dtInteger,
  dtShortint,
  dtSingle,
  dtSmallInt,
  dtWord
};
constexpr int32_t DataTypeCount = 8;

// dtDouble, dtExtended and dtSingle; the others hold integers.
constexpr bool IsFloatDataType(TDataType dt) {
  return dt == dtDouble || dt == dtExtended || dt == dtSingle;
}
// The range of each data type: DataTypeMin[dt] .. DataTypeMax[dt].
extern const Extended DataTypeMin[DataTypeCount];
extern const Extended DataTypeMax[DataTypeCount];

// The built-in unit table, indexed [ParType][UnitSystem].
extern const char* const DefaultParTypeFormats[ParTypeCount][UnitSystemCount];
extern const char* const DefaultParTypeUnits[ParTypeCount][UnitSystemCount];
extern const double DefaultParTypeFactors[ParTypeCount][UnitSystemCount];

// The working unit tables that every subsystem reads, indexed [ParType][UnitSystem].
extern std::string ParTypeFormats[ParTypeCount][UnitSystemCount];
extern std::string ParTypeUnits[ParTypeCount][UnitSystemCount];
extern double ParTypeFactors[ParTypeCount][UnitSystemCount];

// The number-format settings of the field library, taken from the user's
// default locale at start-up: the decimal separator that typed input accepts
// and that is looked for inside format patterns when decimals are shifted.
// Text itself is written with the process-wide FormatSettings.
extern TFormatSettings NumFormatSettings;

// Copies the built-in defaults into the working tables.
void InitParTypeTables();

// OverrideFormat when it is not empty, else the working table's format.
std::string ParTypeFormatString(TParType ParType, TUnitSystem UnitSystem,
                                const std::string& OverrideFormat);
// The format of ParTypeFormatString with its decimals shifted by the power of
// ten of the unit factor, so that an SI value is written at least as finely as
// the format writes the displayed value ("0.000##" for bar gives "0" for Pa,
// "0.####" for inch gives "0.00####" for m). Only whole powers of ten drop
// decimals, and a scientific pattern shifts in its mantissa only (one more
// digit for a factor above 1), so that no stored SI text is coarser than the
// displayed one.
std::string ParTypeFormatForFactor(TParType ParType, TUnitSystem UnitSystem,
                                   const std::string& OverrideFormat,
                                   const TFormatSettings& Settings);
// The number of "0" and "#" places right after the first decimal separator
// (of Settings) of the trimmed format; 0 without a separator.
int32_t ParTypeFormatDecimals(TParType ParType, TUnitSystem UnitSystem,
                              const std::string& OverrideFormat, const TFormatSettings& Settings);
// The length of the format's exponent part ("E+00" gives 4); 0 without one.
int32_t ParTypeExponentLength(TParType ParType, TUnitSystem UnitSystem,
                              const std::string& OverrideFormat);

// The text of an SI value. Scaled: in display units with the display format.
// Not scaled: the SI value itself at the resolution of the display format
// (ParTypeFormatForFactor), as stored files hold field values.
std::string FormatParValue(TParType ParType, TUnitSystem UnitSystem,
                           const std::string& OverrideFormat, bool Scaled, Extended Value);
std::string FormatParValueFS(TParType ParType, TUnitSystem UnitSystem,
                             const std::string& OverrideFormat, bool Scaled, Extended Value,
                             const TFormatSettings& Settings);

// The number in Text, read with any decimal separator (0 when it is none),
// times the unit factor for ntParType.
Extended ParseParValue(const std::string& Text, TNumericType NumericType, TParType ParType,
                       TUnitSystem UnitSystem);

// A field's own scaling on top of the unit factor: the SI value is
// CustomScale * (display value * factor - ScaleOffset).
struct TNumScale {
  Extended CustomScale = 1;
  Extended ScaleOffset = 0;
  bool operator==(const TNumScale&) const = default;
};

// CustomScale * (Value * factor - ScaleOffset).
Extended ParValueToSI(TParType ParType, TUnitSystem UnitSystem, Extended Value,
                      const TNumScale& Scale);

// The number format that a numeric field and a numeric grid column both
// carry: how the value is written and how a typed number is read back.
struct TNumFormat {
  TDataType DataType = dtExtended;
  TNumericType NumericType = ntGeneral;
  int32_t Digits = 12;  // precision of the general, scientific and fixed formats
  int32_t Decimals = 2; // decimals of the fixed, number and currency formats
  TParType ParType = ptNone;
  TUnitSystem UnitSystem = usSI;
  std::string CustomFormat; // overrides the unit table's format when not empty
  TNumScale Scale;
  bool TrimZeroes = false; // drop the trailing zeros of the mantissa
  bool operator==(const TNumFormat&) const = default;

  // A parameter type other than ptNone goes through the unit tables, which
  // hold extended values.
  void TakeParType(TParType Value);
  // CustomScale times the unit factor of (ParType, UnitSystem).
  Extended ScaleFactor() const;
  // A number in display units to SI: CustomScale * (x * factor - ScaleOffset),
  // the unit factor counting for ntParType only.
  Extended DisplayToSI(Extended x) const;
  // The number in a display text (ParseParValue) to SI.
  Extended ParseToSI(const std::string& Text) const;
  // An SI value before the unit factor (what the text events are given).
  Extended ScaledValue(Extended SI) const { return SI / Scale.CustomScale + Scale.ScaleOffset; }
};

// How a numeric field or grid column writes its value this time.
struct TNumValueFormat : TNumFormat {
  bool Scaled = true; // write in display units (else the SI value)
};

// The text of a field value: integer data types write the value rounded to
// the nearest integer (ties to even); floating types use the numeric type's
// float format, or FormatParValueFS for ntParType.
std::string FormatNumValue(Extended Value, const TNumValueFormat& Format);
std::string FormatNumValueFS(Extended Value, const TNumValueFormat& Format,
                             const TFormatSettings& Settings);

// Everything a formatted value's text (or a parsed text's value) depends on
// besides the value itself: the field's format, its unit table entry and the
// separators in effect. Kept beside a formatted text or a parsed value, it
// tells whether formatting or reading again would give the same.
struct TNumTextInputs {
  TNumFormat Format;
  std::string UnitFormat;
  double UnitFactor = 1;
  char Decimal = '.', Thousand = ',', NumDecimal = '.', NumThousand = ',';
  // The inputs in effect now for Format.
  static TNumTextInputs Of(const TNumFormat& Format);
  // Format, unit entry and separators are those of Format now (whether the
  // text is scaled, the callers fix).
  bool Current(const TNumFormat& Format) const;
};

// Whether the text of Value in Format may be kept and given again: not for a
// value that does not compare, nor for a currency text, which depends on
// more settings than TNumTextInputs holds.
inline bool NumTextKeepable(Extended Value, const TNumFormat& Format) {
  return Format.NumericType != ntCurrency && std::isfinite(Value);
}

// A value's text, kept with what it was made from.
struct TKeptNumText {
  bool Set = false;
  Extended Value = 0;
  TNumTextInputs Inputs;
  std::string Text;
  // Formatting AValue in Format now would give Text.
  bool Holds(Extended AValue, const TNumFormat& Format) const {
    return Set && Value == AValue && std::signbit(Value) == std::signbit(AValue) &&
           Inputs.Current(Format);
  }
};

// Keeps a field's bounds and value inside the range of its data type: a bound
// outside the range (or NaN) becomes the range's end, a value outside it (or
// NaN) becomes 0. A data type outside the enumeration changes nothing.
void ClampToDataTypeRange(TDataType DataType, Extended& Min, Extended& Max, Extended& Value);
