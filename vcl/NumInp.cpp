#include "vcl/NumInp.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/Startup.h"
#include "vcl/QZUTIL32.h"

// ---- unit tables and value formatting ----------------------------------------

const Extended DataTypeMin[DataTypeCount] = {
    0,                               // dtByte
    -1.7e308L,                       // dtDouble
    -1.1e4932L,                      // dtExtended
    -2147483647.0L,                  // dtInteger
    -128,                            // dtShortint
    -static_cast<Extended>(3.4e38f), // dtSingle: the single-precision value
    -32768,                          // dtSmallInt
    0};                              // dtWord
const Extended DataTypeMax[DataTypeCount] = {
    255, 1.7e308L, 1.1e4932L, 2147483647.0L, 127, static_cast<Extended>(3.4e38f), 32767, 65535};

// Factors are the exact Double values; the SFC factors convert from per hour
// and per kW or hp to SI per second and per W (1/3600000, 1/3600), the
// Rankine factor is 5/9.
const char* const DefaultParTypeFormats[ParTypeCount][UnitSystemCount] = {
    {"0.0000E+00", "0.0000E+00"}, // ptNone
    {"0.######", "0.######"},     // ptAngle
    {"0.0000##", "0.0000##"},     // ptArea
    {"0.0000E+00", "0.0000E+00"}, // ptConcM
    {"0.0000E+00", "0.0000E+00"}, // ptConcV
    {"0.#####", "0.#####"},       // ptCount
    {"0.00", "0.00"},             // ptCpS
    {"0.0", "0.0"},               // ptdB
    {"0.00", "0.00"},             // ptEnergy
    {"0.000", "0.000"},           // ptForce
    {"0.0000", "0.0000"},         // ptFraction
    {"0.000", "0.000"},           // ptH
    {"0.####", "0.###"},          // ptMomInertia
    {"0.####", "0.####"},         // ptLength
    {"0.000#", "0.000#"},         // ptMass
    {"0.000#", "0.000#"},         // ptMassflow
    {"0.0000E+00", "0.0000E+00"}, // ptMu
    {"0", "0"},                   // ptNrpm
    {"0.00", "0.00"},             // ptPercent
    {"0.000##", "0.0###"},        // ptPress
    {"0.000#", "0.000#"},         // ptPR
    {"0.00", "0.00"},             // ptPower
    {"0.00", "0.00"},             // ptQ
    {"0.000###", "0.000###"},     // ptRatio
    {"0.0000", "0.0000"},         // ptRho
    {"0.00000", "0.00000"},       // ptSFCshaft
    {"0.00", "0.00"},             // ptTemp
    {"0.000##", "0.000##"},       // ptTime
    {"0.###", "0.###"},           // ptTorque
    {"0.00000", "0.00000"},       // ptTSFC
    {"0.0", "0.0"},               // ptVelocity
    {"0.00####", "0.00####"},     // ptVolume
    {"0", "0"},                   // ptZp
    {"0.00", "0.00"}};            // pthtcoef

const char* const DefaultParTypeUnits[ParTypeCount][UnitSystemCount] = {
    {"", ""},                           // ptNone
    {"[°]", "[°]"},                     // ptAngle
    {"[m²]", "[ft²]"},                  // ptArea
    {"[m%]", "[m%]"},                   // ptConcM
    {"[v%]", "[v%]"},                   // ptConcV
    {"", ""},                           // ptCount
    {"[J/(kg K)]", "[Btu/(lb R)]"},     // ptCpS
    {"[dB]", "[dB]"},                   // ptdB
    {"[kJ]", "[Btu]"},                  // ptEnergy
    {"[kN]", "[lbf]"},                  // ptForce
    {"[-]", "[-]"},                     // ptFraction
    {"[kJ/kg]", "[Btu/lb]"},            // ptH
    {"[kg m²]", "[lb ft²]"},            // ptMomInertia
    {"[m]", "[in]"},                    // ptLength
    {"[kg]", "[lb]"},                   // ptMass
    {"[kg/s]", "[lb/s]"},               // ptMassflow
    {"[N s/m²]", "[lbf s/ft2]"},        // ptMu: 47.88 is the factor of lbf s/ft²
    {"[rpm]", "[rpm]"},                 // ptNrpm
    {"[%]", "[%]"},                     // ptPercent
    {"[bar]", "[psi]"},                 // ptPress
    {"[-]", "[-]"},                     // ptPR
    {"[kW]", "[hp]"},                   // ptPower
    {"[kW]", "[Btu/s]"},                // ptQ
    {"[-]", "[-]"},                     // ptRatio
    {"[kg/m³]", "[lb/ft³]"},            // ptRho
    {"[kg/(kW h)]", "[lb/(hp h)]"},     // ptSFCshaft
    {"[K]", "[R]"},                     // ptTemp
    {"[s]", "[s]"},                     // ptTime
    {"[N m]", "[lbf ft]"},              // ptTorque
    {"[kg/(N h)]", "[lb/(lbf h)]"},     // ptTSFC
    {"[m/s]", "[ft/s]"},                // ptVelocity
    {"[m³]", "[ft³]"},                  // ptVolume
    {"[m]", "[ft]"},                    // ptZp
    {"[W/(m² K)]", "[Btu/(s ft² R)]"}}; // pthtcoef

const double DefaultParTypeFactors[ParTypeCount][UnitSystemCount] = {
    {1, 1},                                           // ptNone
    {1, 1},                                           // ptAngle
    {1, 0.092903},                                    // ptArea
    {1, 1},                                           // ptConcM
    {1, 1},                                           // ptConcV
    {1, 1},                                           // ptCount
    {1, 4186.8},                                      // ptCpS
    {1, 1},                                           // ptdB
    {1000, 1055.055598655},                           // ptEnergy
    {1000, 4.4482208939},                             // ptForce
    {1, 1},                                           // ptFraction
    {1000, 2325.99752906},                            // ptH
    {1, 0.04214004},                                  // ptMomInertia
    {1, 0.0254},                                      // ptLength
    {1, 0.45359237},                                  // ptMass
    {1, 0.45359237},                                  // ptMassflow
    {1, 47.88},                                       // ptMu
    {1, 1},                                           // ptNrpm
    {1, 1},                                           // ptPercent
    {100000, 6894.76},                                // ptPress
    {1, 1},                                           // ptPR
    {1000, 745.7},                                    // ptPower
    {1000, 1055.055598655},                           // ptQ
    {1, 1},                                           // ptRatio
    {1, 16.0185},                                     // ptRho
    {2.7777777777777776e-07, 1.6896666666666666e-07}, // ptSFCshaft
    {1, 0.5555555555555556},                          // ptTemp
    {1, 1},                                           // ptTime
    {1, 1.35582},                                     // ptTorque
    {0.0002777777777777778, 2.8325e-05},              // ptTSFC
    {1, 0.3048},                                      // ptVelocity
    {1, 0.028316846592},                              // ptVolume
    {1, 0.3048},                                      // ptZp
    {1, 20430.2}};                                    // pthtcoef

std::string ParTypeFormats[ParTypeCount][UnitSystemCount];
std::string ParTypeUnits[ParTypeCount][UnitSystemCount];
double ParTypeFactors[ParTypeCount][UnitSystemCount];

TFormatSettings NumFormatSettings;

void InitParTypeTables() {
  for (int32_t p = 0; p < ParTypeCount; ++p)
    for (int32_t u = 0; u < UnitSystemCount; ++u) {
      ParTypeFormats[p][u] = DefaultParTypeFormats[p][u];
      ParTypeUnits[p][u] = DefaultParTypeUnits[p][u];
      ParTypeFactors[p][u] = DefaultParTypeFactors[p][u];
    }
}

namespace {

// The factor of a table row. The output options let users enter factors; a
// zero, negative or non-finite one cannot convert and is taken as 1, so that
// no division by zero turns a value into INF or NAN and no value becomes 0.
double UnitFactor(TParType ParType, TUnitSystem UnitSystem) {
  const double f = ParTypeFactors[ParType][UnitSystem];
  return (std::isfinite(f) && f > 0) ? f : 1.0;
}

bool IsPlaceholder(char c) {
  return c == '0' || c == '#';
}

// Where the exponent part of a pattern starts ("E+", "E-", "e+", "e-"), or npos.
size_t ExponentStart(const std::string& fmt) {
  for (size_t i = 0; i + 1 < fmt.size(); ++i)
    if ((fmt[i] == 'E' || fmt[i] == 'e') && (fmt[i + 1] == '+' || fmt[i + 1] == '-')) return i;
  return std::string::npos;
}

} // namespace

std::string ParTypeFormatString(TParType ParType, TUnitSystem UnitSystem,
                                const std::string& OverrideFormat) {
  return OverrideFormat.empty() ? ParTypeFormats[ParType][UnitSystem] : OverrideFormat;
}

std::string ParTypeFormatForFactor(TParType ParType, TUnitSystem UnitSystem,
                                   const std::string& OverrideFormat,
                                   const TFormatSettings& Settings) {
  std::string fmt = ParTypeFormatString(ParType, UnitSystem, OverrideFormat);
  const char s = Settings.DecimalSeparator;
  // Decimals are shifted in the mantissa; an exponent part stays as it is.
  std::string exponent;
  if (size_t e = ExponentStart(fmt); e != std::string::npos) {
    exponent = fmt.substr(e);
    fmt.erase(e);
  }
  auto addDecimal = [&fmt, s] {
    if (fmt.find(s) == std::string::npos) fmt += s;
    fmt.insert(fmt.find(s) + 1, 1, '0');
  };
  double f = UnitFactor(ParType, UnitSystem);
  if (f < 1) {
    while (std::abs(f) < 0.99999999999999) {
      addDecimal();
      f *= 10;
    }
  } else if (f > 1 && !exponent.empty()) {
    // A scientific text keeps its relative resolution at any scale, but the
    // SI mantissa may start with a smaller digit than the displayed one: one
    // more digit keeps the SI text at least as fine as the display.
    addDecimal();
  } else if (f > 1) {
    // One decimal fewer per whole power of ten in the factor: the SI text is
    // then at least as fine as the display text, so that a stored value shows
    // again as it was typed (a factor of 4.45 keeps every decimal).
    while (std::abs(f) > 9.9999999999999) {
      if (size_t p = fmt.find(s); p != std::string::npos) {
        // Only digit places are dropped: literal text after the point stays.
        if (p + 1 < fmt.size() && IsPlaceholder(fmt[p + 1])) fmt.erase(p + 1, 1);
        if (!fmt.empty() && fmt.back() == s) fmt.pop_back();
      }
      f /= 10;
    }
  }
  return fmt + exponent;
}

int32_t ParTypeFormatDecimals(TParType ParType, TUnitSystem UnitSystem,
                              const std::string& OverrideFormat, const TFormatSettings& Settings) {
  const std::string fmt = Trim(ParTypeFormatString(ParType, UnitSystem, OverrideFormat));
  size_t p = fmt.find(Settings.DecimalSeparator);
  if (p == std::string::npos) return 0;
  int32_t n = 0;
  for (size_t i = p + 1; i < fmt.size() && IsPlaceholder(fmt[i]); ++i)
    ++n;
  return n;
}

int32_t ParTypeExponentLength(TParType ParType, TUnitSystem UnitSystem,
                              const std::string& OverrideFormat) {
  const std::string fmt = UpperCase(Trim(ParTypeFormatString(ParType, UnitSystem, OverrideFormat)));
  size_t p = fmt.find('E');
  return p == std::string::npos ? 0 : static_cast<int32_t>(fmt.size() - p);
}

std::string FormatParValueFS(TParType ParType, TUnitSystem UnitSystem,
                             const std::string& OverrideFormat, bool Scaled, Extended Value,
                             const TFormatSettings& Settings) {
  if (Scaled)
    return FormatFloat(ParTypeFormatString(ParType, UnitSystem, OverrideFormat),
                       Value / UnitFactor(ParType, UnitSystem));
  return FormatFloat(ParTypeFormatForFactor(ParType, UnitSystem, OverrideFormat, Settings), Value);
}

std::string FormatParValue(TParType ParType, TUnitSystem UnitSystem,
                           const std::string& OverrideFormat, bool Scaled, Extended Value) {
  return FormatParValueFS(ParType, UnitSystem, OverrideFormat, Scaled, Value, NumFormatSettings);
}

Extended ParseParValue(const std::string& Text, TNumericType NumericType, TParType ParType,
                       TUnitSystem UnitSystem) {
  Extended x = StrToFloatDefAnyLocale(Text, 0);
  if (NumericType == ntParType) x = x * UnitFactor(ParType, UnitSystem);
  return x;
}

Extended ParValueToSI(TParType ParType, TUnitSystem UnitSystem, Extended Value,
                      const TNumScale& Scale) {
  return Scale.CustomScale * (Value * UnitFactor(ParType, UnitSystem) - Scale.ScaleOffset);
}

namespace {

std::string MakeNumValueText(Extended Value, const TNumValueFormat& Format,
                             const TFormatSettings& Settings) {
  // A custom scale too small to divide by is ignored, as the fields ignore it.
  const bool useScale = std::abs(Format.Scale.CustomScale) > 1e-14L;
  const Extended x = Format.Scaled ? Format.Scale.ScaleOffset +
                                         (useScale ? Value / Format.Scale.CustomScale : Value)
                                   : Value;
  if (!IsFloatDataType(Format.DataType)) {
    if (!std::isfinite(x)) return FloatToStr(x);
    const Extended r = std::nearbyint(x); // ties to even
    if (std::abs(r) < 9.2e18L) return IntToStr(static_cast<int64_t>(r));
    return FormatFloat("0", r);
  }
  // The platform's float formats, in the order of the numeric types before ntParType.
  static const TFloatFormat floatFormats[] = {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency};
  std::string s;
  if (Format.NumericType == ntParType)
    s = FormatParValueFS(Format.ParType, Format.UnitSystem, Format.CustomFormat, Format.Scaled, x,
                         Settings);
  else if (Format.NumericType >= ntGeneral && Format.NumericType < ntParType)
    s = FloatToStrF(x, floatFormats[Format.NumericType], Format.Digits, Format.Decimals);
  if (Format.TrimZeroes) s = TrimTrailingZeros(s);
  return s;
}

// Fields show the same few values in the same few formats (every new field
// its 0 first), so a value's text, once made, is kept for the next one that
// asks: formatting runs through much code that building a form has pushed
// out of the processor's caches. A slot keeps one text with everything it
// depends on.
struct TKeptValueText : TKeptNumText {
  bool Scaled = true;
  char Decimal = '.', Thousand = ','; // of the settings given
};
constexpr int kKeptValueTextBits = 8;
using TKeptValueTexts = std::array<TKeptValueText, size_t{1} << kKeptValueTextBits>;

// Each thread keeps its own, made when it first formats. The plain pointer
// needs no guard to be read; the owner frees the table when the thread ends.
thread_local TKeptValueTexts* tKeptValueTexts = nullptr;

TKeptValueTexts& KeptValueTexts() {
  if (TKeptValueTexts* kept = tKeptValueTexts) return *kept;
  thread_local std::unique_ptr<TKeptValueTexts> owner;
  owner = std::make_unique<TKeptValueTexts>();
  return *(tKeptValueTexts = owner.get());
}

TKeptValueText& KeptValueTextSlot(Extended Value, const TNumValueFormat& F) {
  TKeptValueTexts& kept = KeptValueTexts();
  const double d = static_cast<double>(Value);
  uint64_t h;
  std::memcpy(&h, &d, sizeof h);
  h ^= uint64_t(uint8_t(F.DataType)) ^ uint64_t(uint8_t(F.NumericType)) << 8 ^
       uint64_t(uint16_t(F.Digits)) << 16 ^ uint64_t(uint16_t(F.Decimals)) << 24 ^
       uint64_t(uint16_t(F.ParType)) << 32 ^ uint64_t(uint8_t(F.UnitSystem)) << 48 ^
       uint64_t(F.Scaled) << 56 ^ uint64_t(F.TrimZeroes) << 57;
  return kept[(h * 0x9E3779B97F4A7C15ull) >> (64 - kKeptValueTextBits)];
}

} // namespace

std::string FormatNumValueFS(Extended Value, const TNumValueFormat& Format,
                             const TFormatSettings& Settings) {
  if (!NumTextKeepable(Value, Format)) return MakeNumValueText(Value, Format, Settings);
  TKeptValueText& k = KeptValueTextSlot(Value, Format);
  if (k.Holds(Value, Format) && k.Scaled == Format.Scaled &&
      k.Decimal == Settings.DecimalSeparator && k.Thousand == Settings.ThousandSeparator)
    return k.Text;
  // The slot is refilled only once the new text is made.
  k.Set = false;
  std::string text = MakeNumValueText(Value, Format, Settings);
  k.Inputs = TNumTextInputs::Of(Format);
  k.Value = Value;
  k.Scaled = Format.Scaled;
  k.Decimal = Settings.DecimalSeparator;
  k.Thousand = Settings.ThousandSeparator;
  k.Text = text;
  k.Set = true;
  return text;
}

std::string FormatNumValue(Extended Value, const TNumValueFormat& Format) {
  return FormatNumValueFS(Value, Format, NumFormatSettings);
}

void ClampToDataTypeRange(TDataType DataType, Extended& Min, Extended& Max, Extended& Value) {
  if (DataType < 0 || DataType >= DataTypeCount) return;
  const Extended lo = DataTypeMin[DataType], hi = DataTypeMax[DataType];
  if (!(Min >= lo && Min <= hi)) Min = lo;
  if (!(Max >= lo && Max <= hi)) Max = hi;
  if (!(Value >= lo && Value <= hi)) Value = 0;
}

// ---- start-up ----------------------------------------------------------------

namespace {

void NumInpInit() {
  NumFormatSettings = TFormatSettings(); // the user's default locale
  InitParTypeTables();
}

void NumInpFinal() {
  for (int32_t p = 0; p < ParTypeCount; ++p)
    for (int32_t u = 0; u < UnitSystemCount; ++u) {
      ParTypeFormats[p][u].clear();
      ParTypeUnits[p][u].clear();
    }
}

} // namespace

ZOL_UNIT_INIT("NumInp", zol::uoVcl, NumInpInit, NumInpFinal)

namespace {
bool UnitEntryValid(const TNumFormat& F) {
  return F.ParType >= 0 && F.ParType < ParTypeCount && F.UnitSystem >= 0 &&
         F.UnitSystem < UnitSystemCount;
}
} // namespace

TNumTextInputs TNumTextInputs::Of(const TNumFormat& Format) {
  TNumTextInputs k;
  k.Format = Format;
  if (UnitEntryValid(Format)) {
    k.UnitFormat = ParTypeFormats[Format.ParType][Format.UnitSystem];
    k.UnitFactor = ParTypeFactors[Format.ParType][Format.UnitSystem];
  }
  k.Decimal = FormatSettings.DecimalSeparator;
  k.Thousand = FormatSettings.ThousandSeparator;
  k.NumDecimal = NumFormatSettings.DecimalSeparator;
  k.NumThousand = NumFormatSettings.ThousandSeparator;
  return k;
}

bool TNumTextInputs::Current(const TNumFormat& F) const {
  if (!(F == Format)) return false;
  if (Decimal != FormatSettings.DecimalSeparator || Thousand != FormatSettings.ThousandSeparator ||
      NumDecimal != NumFormatSettings.DecimalSeparator ||
      NumThousand != NumFormatSettings.ThousandSeparator)
    return false;
  if (!UnitEntryValid(F)) return UnitFormat.empty() && UnitFactor == 1;
  return UnitFactor == ParTypeFactors[F.ParType][F.UnitSystem] &&
         UnitFormat == ParTypeFormats[F.ParType][F.UnitSystem];
}

// ---- TNumFormat ----------------------------------------------------------------

void TNumFormat::TakeParType(TParType Value) {
  ParType = Value;
  if (Value != ptNone) {
    NumericType = ntParType;
    DataType = dtExtended;
  }
}

Extended TNumFormat::ScaleFactor() const {
  return Scale.CustomScale * ParTypeFactors[ParType][UnitSystem];
}

Extended TNumFormat::ParseToSI(const std::string& Text) const {
  return (ParseParValue(Text, NumericType, ParType, UnitSystem) - Scale.ScaleOffset) *
         Scale.CustomScale;
}

Extended TNumFormat::DisplayToSI(Extended x) const {
  if (NumericType == ntParType) x = x * ParTypeFactors[ParType][UnitSystem];
  return (x - Scale.ScaleOffset) * Scale.CustomScale;
}
