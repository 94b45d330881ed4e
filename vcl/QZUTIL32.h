// General helpers shared by every subsystem: number texts whatever their
// decimal separator, base-folder paths, array extremes and the linear and
// quadratic interpolation helpers of maps and tables, and version strings.
//
// Number texts. Numbers are always written with the decimal separator of the
// process-wide settings (FormatSettings, "."). Stored files and typed input may
// carry another separator, so reading tries the current separator, the
// user's default locale, "." and "," in turn. A readable number is a plain
// number only: optional sign, digits with at most one decimal separator,
// optional exponent ("E" or "e", optional sign, digits), blanks around it
// allowed; no INF or NAN, no hexadecimal and no thousands separators.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

struct TFileStamp;

enum TInterpolationType { itLinear, itQuadratic };

// ---- number text ------------------------------------------------------------

// Text with its decimal separator turned into the current one: unchanged when
// it already reads as a number with the current settings; else the first
// separator ("user default", ".", ",") with which it reads has its first
// occurrence replaced by the current separator; unchanged when none works.
std::string NormalizeFloatStr(const std::string& Text);
// The number of NormalizeFloatStr(Text); EConvertError when it is no number.
Extended StrToFloatAnyLocale(const std::string& Text);
// The same, Default when it is no number.
Extended StrToFloatDefAnyLocale(const std::string& Text, Extended Default);
bool TryStrToFloatAnyLocale(const std::string& Text, Extended& Value);
// Into a Double: False also when the number lies outside the Double range.
bool TryStrToDoubleAnyLocale(const std::string& Text, double& Value);

// The last "," or "." of Text (scanning from the end) becomes the current
// decimal separator.
void FixDecimalSeparator(std::string& Text);
std::string FixDecimalSeparatorStr(const std::string& Text);

// Removes the zeros that end the mantissa of a number text, and then the
// decimal separator when no decimal remains: "1.2300" -> "1.23", "1.000" ->
// "1", "1.2500E+05" -> "1.25E+05". A text without the current decimal
// separator is returned unchanged ("100").
std::string TrimTrailingZeros(const std::string& Text);

// ---- paths -------------------------------------------------------------------
// Stored names may use "\" separators; both separators compare equal, and
// names compare without regard to case. The base folder ends at a folder
// boundary: "/p/maps" is not a base of "/p/maps2/x".

// FileName without the leading BasePath when it starts with it; else FileName.
std::string RemoveBasePath(const std::string& BasePath, const std::string& FileName);
// FileName (with "/" separators) when it starts with BasePath or is absolute
// (a drive, a leading separator); else BasePath + FileName, or the existing
// file that this names without regard to case when it does not exist as it is.
// Stamp, when given, receives the stamp of the file named (one look at it).
std::string AddBasePath(const std::string& BasePath, const std::string& FileName,
                        TFileStamp* Stamp = nullptr);

// ---- arrays and interpolation ------------------------------------------------

// The smallest of the first N values; 1e20 when N <= 0.
double ArrayMin(const double* Values, int32_t N);
// The largest of the first N values; -1e20 when N <= 0.
double ArrayMax(const double* Values, int32_t N);

// y1 + (y2 - y1) / (x2 - x1) * (x - x1), computed in extended precision and
// rounded to Double. Equal abscissae have no slope: the result is y1.
double LinearInterpolate(double x, double x1, double y1, double x2, double y2);

// The parabola y = A x^2 + B x + C through three points; True when the three
// abscissae are distinct (at least 1e-14 apart). Coinciding abscissae give a
// line through the distinct points (A = 0), or the constant y1 when all three
// coincide, and False.
bool QuadraticCoefficients(double& A, double& B, double& C, double x1, double y1, double x2,
                           double y2, double x3, double y3);

// ---- version strings -----------------------------------------------------------

// The keys of the version information, by index.
constexpr int32_t VersionKeyCount = 10;
extern const char* const VersionKeys[VersionKeyCount];

// The value of version key Index (VersionKeys) of a file. Only the library
// itself (or the host program that loaded it) carries version information:
// its "FileVersion" and "ProductVersion" are the build's version. Any other
// file, index or key gives "".
std::string GetFileVersionString(const std::string& FileName, int32_t Index);
