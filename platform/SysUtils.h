// The text routines of the runtime layer: number formatting and parsing with
// explicit format settings (Format, FormatFloat, FloatToStr, StrToFloat and
// their relatives), string helpers, date-time values and their text, and the
// conversions between UTF-8, UTF-16 and Windows-1252.
//
// Reports, messages and stored files depend on the exact output of these
// routines, so they follow the classic runtime's rules to the character:
// numbers are rounded half away from zero on the exact decimal expansion of
// the binary value (0.125 -> "0.13", but 1.005, stored as 1.00499999..., ->
// "1.00"), FloatToStr gives 15 significant digits in the shortest form, and a
// value that rounds to zero never prints a minus sign.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Types.h"

// ---- format settings -------------------------------------------------------

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string CurrencyString = "$";
  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t CurrencyFormat = 0;
  // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-",
  // 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)"
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  // Index 0 is Sunday.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
};

// The process-wide settings used by the overloads without settings. The
// decimal separator is "." whatever the machine's locale.
extern TFormatSettings FormatSettings;

// ---- Format ------------------------------------------------------------------

// One argument of Format: an integer, a floating-point value, a string, a
// character or a pointer.
class TVarRec {
public:
  enum TVarType { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtPointer };

  TVarRec(int v) : VType(vtInteger), VInt64(v) {}
  TVarRec(short v) : VType(vtInteger), VInt64(v) {}
  TVarRec(unsigned short v) : VType(vtInteger), VInt64(v) {}
  TVarRec(signed char v) : VType(vtInteger), VInt64(v) {}
  TVarRec(unsigned char v) : VType(vtInteger), VInt64(v) {}
  TVarRec(unsigned v) : VType(vtInt64), VInt64(v) {}
  TVarRec(long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(long long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(unsigned long v) : VType(vtInt64), VInt64(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : VType(vtInt64), VInt64(static_cast<int64_t>(v)) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(char v) : VType(vtChar), VString(1, v) {}
  TVarRec(const char* v) : VType(vtString), VString(v ? v : "") {}
  TVarRec(std::string_view v) : VType(vtString), VString(v) {}
  TVarRec(const std::string& v) : VType(vtString), VString(v) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
  TVarRec(bool) = delete; // no Boolean conversions: say what text is meant

  TVarType VType;
  int64_t VInt64 = 0;
  Extended VExtended = 0;
  std::string VString;
  const void* VPointer = nullptr;
};

// Formats Args by the format string: "%" [index ":"] ["-"] [width] ["." prec] type,
// type one of d u e f g n m p s x (either case); width, precision and index may
// be "*" (taken from the arguments); "%%" is a percent sign. Raises
// EConvertError for an invalid format or an argument of the wrong type.
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args);
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings);
std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args);
std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings);

// ---- floating-point text -------------------------------------------------------

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// A value split into its decimal digits: Value = 0.Digits * 10^Exponent, rounded
// half away from zero to at most Precision significant digits and Decimals
// digits after the point, trailing zeros removed. Zero (or a value that rounds
// to zero) has no digits and Exponent 0. Infinity has Exponent 0x7FFF, NaN -0x8000.
struct TFloatRec {
  int Exponent = 0;
  bool Negative = false;
  std::string Digits;
};
void FloatToDecimal(TFloatRec& Result, Extended Value, int Precision, int Decimals);

// Custom pattern formatting: "0" and "#" digit places, "." decimal point, ","
// thousands separators, "E+0"/"E-0"/"e+0"/"e-0" exponent, quoted literals and
// up to three ";"-separated sections (positive; negative; zero).
std::string FormatFloat(std::string_view Fmt, Extended Value);
std::string FormatFloat(std::string_view Fmt, Extended Value, const TFormatSettings& Settings);

// General format, 15 significant digits: "0.1", "1E15", "1E-5", "NAN", "INF", "-INF".
std::string FloatToStr(Extended Value);
std::string FloatToStr(Extended Value, const TFormatSettings& Settings);
std::string FloatToStrF(Extended Value, TFloatFormat Format, int Precision, int Digits);
std::string FloatToStrF(Extended Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings);

// Reads a number: optional blanks, sign, digits with the settings' decimal
// separator, optional exponent, optional blanks; also "NAN", "INF", "-INF".
// StrToFloat raises EConvertError "'%s' is not a valid floating point value".
Extended StrToFloat(const std::string& S);
Extended StrToFloat(const std::string& S, const TFormatSettings& Settings);
bool TryStrToFloat(const std::string& S, Extended& Value);
bool TryStrToFloat(const std::string& S, Extended& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const std::string& S, double& Value);
bool TryStrToFloat(const std::string& S, double& Value, const TFormatSettings& Settings);
Extended StrToFloatDef(const std::string& S, Extended Default);
Extended StrToFloatDef(const std::string& S, Extended Default, const TFormatSettings& Settings);

// A number text split for exact reading: optional sign, digits with DecSep,
// optional exponent ("E" or "e", optional sign, digits), at least one digit
// before the exponent, nothing else. Short when it has at most 19
// significant digits and an exponent of at most 6 digits: the value is then
// Mantissa x 10^Power exactly. False when the text is no such number.
struct TDecimalText {
  bool Negative = false;
  uint64_t Mantissa = 0;
  int Significant = 0;
  int Power = 0;
  bool Short = false;
};
bool ReadDecimalText(std::string_view Text, char DecSep, TDecimalText& D);
// The magnitude Mantissa x 10^Power of a short text by one exact operation:
// the integer (below 10^19 < 2^64) and 10^k for |k| <= 27 (5^27 < 2^64) are
// exact in long double, so the result rounds once, as from_chars rounds.
// False when Power lies beyond that.
bool ShortDecimalMagnitude(const TDecimalText& D, long double& Magnitude);

// ---- integer text --------------------------------------------------------------

std::string IntToStr(int64_t Value);
// Upper-case hexadecimal with at least Digits digits; a negative 32-bit value
// shows its two's complement.
std::string IntToHex(int32_t Value, int Digits);
std::string IntToHex(int64_t Value, int Digits);
// Reads a decimal ("-12") or hexadecimal ("$1F", "0x1F") integer after optional
// leading blanks. StrToInt raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const std::string& S);
bool TryStrToInt(const std::string& S, int32_t& Value);
int32_t StrToIntDef(const std::string& S, int32_t Default);
int64_t StrToInt64(const std::string& S);
bool TryStrToInt64(const std::string& S, int64_t& Value);
int64_t StrToInt64Def(const std::string& S, int64_t Default);

// ---- Booleans --------------------------------------------------------------------

// "True"/"False" with UseBoolStrs, else "-1"/"0".
std::string BoolToStr(bool B, bool UseBoolStrs = false);
// "True"/"False" in any case, or a number (0 is False); raises EConvertError
// "'%s' is not a valid boolean value".
bool StrToBool(const std::string& S);
bool TryStrToBool(const std::string& S, bool& Value);
bool StrToBoolDef(const std::string& S, bool Default);

// ---- strings ---------------------------------------------------------------------

// Remove blanks and control characters (<= ' ').
std::string Trim(std::string_view S);
// The part of S that Trim gives, without a copy.
std::string_view TrimmedView(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
// ASCII letters only.
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
// UTF-8 aware: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);
// ASCII case-insensitive comparisons; CompareStr compares bytes.
bool SameText(std::string_view A, std::string_view B);
int CompareText(std::string_view A, std::string_view B);
int CompareStr(std::string_view A, std::string_view B);
bool SameStr(std::string_view A, std::string_view B);
// Case-insensitive over the letters AnsiUpperCase knows.
bool AnsiSameText(std::string_view A, std::string_view B);
int AnsiCompareText(std::string_view A, std::string_view B);
int AnsiCompareStr(std::string_view A, std::string_view B);
bool AnsiSameStr(std::string_view A, std::string_view B);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags);

// 1-based position of Sub in S, 0 when absent (Offset is the 1-based start).
int Pos(std::string_view Sub, std::string_view S, int Offset = 1);

// 'it''s' style quoting.
std::string QuotedStr(std::string_view S);
std::string AnsiQuotedStr(std::string_view S, char Quote);
// The text inside Quote marks (doubled marks undoubled); S itself when it is
// not quoted.
std::string AnsiDequotedStr(std::string_view S, char Quote);

// Case-insensitive tests (argument orders as in the classic runtime).
bool StartsText(std::string_view ASubText, std::string_view AText);
bool EndsText(std::string_view ASubText, std::string_view AText);
bool ContainsText(std::string_view AText, std::string_view ASubText);
bool StartsStr(std::string_view ASubText, std::string_view AText);
bool EndsStr(std::string_view ASubText, std::string_view AText);
bool ContainsStr(std::string_view AText, std::string_view ASubText);

// ---- date and time ---------------------------------------------------------------

constexpr double MSecsPerDay = 86400000.0;
constexpr int DateDelta = 693594; // days from 0001-01-01 to 1899-12-30
// The first day (0001-01-01) and the day after the last (10000-01-01) that a
// date-time can hold; decoding anything outside raises EConvertError.
constexpr TDateTime MinDateTime = -693593.0;
constexpr TDateTime EndOfDateTime = 2958466.0;

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Result);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
void DecodeDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(TDateTime Time, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
void DecodeDateTime(TDateTime Value, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour,
                    uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime Date);
// Local time.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Specifiers: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz t tt am/pm a/p ampm / : and quoted literals; m after h is minutes.
std::string FormatDateTime(std::string_view Fmt, TDateTime Value);
std::string FormatDateTime(std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings);
std::string DateTimeToStr(TDateTime Value);
std::string DateTimeToStr(TDateTime Value, const TFormatSettings& Settings);
std::string DateToStr(TDateTime Value);
std::string TimeToStr(TDateTime Value);

// ---- character sets --------------------------------------------------------------

bool IsValidUtf8(std::string_view S);
std::string Win1252ToUtf8(std::string_view Bytes);
// Characters without a Windows-1252 code become '?'.
std::string Utf8ToWin1252(std::string_view S);
// Text from a file called "ANSI": kept when it is valid UTF-8, else read as Windows-1252.
std::string AnsiToUtf8Text(std::string_view Bytes);
std::string Utf16ToUtf8(const char16_t* S);
std::string Utf16ToUtf8(std::u16string_view S);
std::u16string Utf8ToUtf16(std::string_view S);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& Out, char32_t Cp);
// Decodes one code point at S[I] and advances I; invalid bytes give U+FFFD
// and advance by one.
char32_t NextUtf8(std::string_view S, size_t& I);
// Number of code points.
size_t Utf8Length(std::string_view S);
