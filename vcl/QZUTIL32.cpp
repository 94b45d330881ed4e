#include "vcl/QZUTIL32.h"

#include <cmath>
#include <string_view>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

#ifndef ZOL_VERSION_STRING
#error "ZOL_VERSION_STRING must give the build's version"
#endif

// ---- number text ------------------------------------------------------------

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The parts of a plain number written with decimal separator Sep, or false
// when Text is none (see the header for what a plain number is).
struct TPlainNumber {
  bool Negative = false;
  std::string_view IntDigits, FracDigits, ExpDigits;
  bool ExpNegative = false;
};

bool SplitPlainNumber(std::string_view s, char Sep, TPlainNumber& n) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
    --e;
  size_t i = b;
  if (i < e && (s[i] == '+' || s[i] == '-')) n.Negative = s[i++] == '-';
  size_t d = i;
  while (i < e && IsDigit(s[i]))
    ++i;
  n.IntDigits = s.substr(d, i - d);
  if (i < e && s[i] == Sep) {
    d = ++i;
    while (i < e && IsDigit(s[i]))
      ++i;
    n.FracDigits = s.substr(d, i - d);
  }
  if (n.IntDigits.empty() && n.FracDigits.empty()) return false;
  if (i < e && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) n.ExpNegative = s[i++] == '-';
    d = i;
    while (i < e && IsDigit(s[i]))
      ++i;
    n.ExpDigits = s.substr(d, i - d);
    if (n.ExpDigits.empty()) return false;
  }
  return i == e;
}

// The plain number in a canonical form that the runtime's reader takes with
// its default settings ("." as separator).
std::string CanonicalText(const TPlainNumber& n) {
  std::string t;
  if (n.Negative) t += '-';
  t += n.IntDigits.empty() ? std::string_view("0") : n.IntDigits;
  t += '.';
  t += n.FracDigits.empty() ? std::string_view("0") : n.FracDigits;
  if (!n.ExpDigits.empty()) {
    t += n.ExpNegative ? "E-" : "E+";
    t += n.ExpDigits;
  }
  return t;
}

bool IsPlainNumber(std::string_view Text, char Sep) {
  TPlainNumber n;
  return SplitPlainNumber(Text, Sep, n);
}

template <typename T> bool ReadPlainNumber(std::string_view Text, char Sep, T& Value) {
  TPlainNumber n;
  if (!SplitPlainNumber(Text, Sep, n)) return false;
  static const TFormatSettings Dot;
  T v{};
  if (!TryStrToFloat(CanonicalText(n), v, Dot)) return false;
  Value = v;
  return true;
}

char CurrentSeparator() {
  return FormatSettings.DecimalSeparator;
}

// The separator of the user's default locale. The runtime's settings stand for
// the locale, whose separator is "." on this platform.
char DefaultLocaleSeparator() {
  static const TFormatSettings Default;
  return Default.DecimalSeparator;
}

// The value of a plain number written with the current separator when it is
// short enough for one exact operation; false when Text needs the general
// route (no such number, too many digits or too large a power of ten).
//
// The general route reads the canonical text (a "0" fraction added where
// none is written), so this takes that text's mantissa and power: the value
// comes from the very same operation and is the same to the last bit.
bool ReadShortPlainNumber(std::string_view Text, char Sep, long double& Value) {
  const std::string_view s = TrimmedView(Text);
  TDecimalText d;
  if (!ReadDecimalText(s, Sep, d) || !d.Short) return false;
  // Where the fraction would start: after the sign and the integer digits.
  size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  while (i < s.size() && IsDigit(s[i]))
    ++i;
  if (i == s.size() || s[i] != Sep || i + 1 == s.size() || !IsDigit(s[i + 1])) {
    if (d.Significant > 0) {
      if (++d.Significant > 19) return false;
      d.Mantissa *= 10;
    }
    --d.Power;
  }
  long double m;
  if (!ShortDecimalMagnitude(d, m)) return false;
  Value = d.Negative ? -m : m;
  return true;
}

template <typename T> bool TryAnyLocale(const std::string& Text, T& Value) {
  // Most texts are plain numbers in the current separator: read them without
  // the copies of the general route.
  if (long double v; ReadShortPlainNumber(Text, CurrentSeparator(), v)) {
    Value = static_cast<T>(v);
    return true;
  }
  return ReadPlainNumber(NormalizeFloatStr(Text), CurrentSeparator(), Value);
}

} // namespace

std::string NormalizeFloatStr(const std::string& Text) {
  const char cur = CurrentSeparator();
  if (IsPlainNumber(Text, cur)) return Text;
  for (char sep : {DefaultLocaleSeparator(), '.', ','}) {
    if (!IsPlainNumber(Text, sep)) continue;
    std::string r = Text;
    if (size_t p = r.find(sep); p != std::string::npos) r[p] = cur;
    return r;
  }
  return Text;
}

bool TryStrToFloatAnyLocale(const std::string& Text, Extended& Value) {
  return TryAnyLocale(Text, Value);
}

bool TryStrToDoubleAnyLocale(const std::string& Text, double& Value) {
  return TryAnyLocale(Text, Value);
}

Extended StrToFloatAnyLocale(const std::string& Text) {
  Extended v = 0;
  if (!TryAnyLocale(Text, v))
    throw EConvertError("'" + Text + "' is not a valid floating point value");
  return v;
}

Extended StrToFloatDefAnyLocale(const std::string& Text, Extended Default) {
  Extended v = 0;
  return TryAnyLocale(Text, v) ? v : Default;
}

void FixDecimalSeparator(std::string& Text) {
  if (size_t p = Text.find_last_of(",."); p != std::string::npos) Text[p] = CurrentSeparator();
}

std::string FixDecimalSeparatorStr(const std::string& Text) {
  std::string r = Text;
  FixDecimalSeparator(r);
  return r;
}

std::string TrimTrailingZeros(const std::string& Text) {
  const char sep = CurrentSeparator();
  if (Text.find(sep) == std::string::npos) return Text;
  size_t expPos = Text.find_first_of("Ee");
  if (expPos == std::string::npos) expPos = Text.size();
  std::string mantissa = Text.substr(0, expPos);
  const std::string exponent = Text.substr(expPos);
  auto hasDigit = [](const std::string& s) { return s.find_first_of("0123456789") != s.npos; };
  const bool hadDigit = hasDigit(mantissa);
  while (mantissa.size() >= 2 && mantissa.back() == '0')
    mantissa.pop_back();
  if (!mantissa.empty() && mantissa.back() == sep) mantissa.pop_back();
  // ".000" would lose every digit: a number keeps at least its zero. A text
  // whose part before the "E" held no digit to begin with (a currency text
  // such as "EUR 1.500") gets none made up.
  if (hadDigit && !hasDigit(mantissa)) mantissa += '0';
  return mantissa + exponent;
}

// ---- paths -------------------------------------------------------------------

namespace {

bool IsDelim(char c) {
  return c == '/' || c == '\\';
}

// The length of FileName's prefix that BasePath covers, or npos when FileName
// does not start with BasePath at a folder boundary.
size_t BasePrefixLength(const std::string& BasePath, const std::string& FileName) {
  if (BasePath.empty() || FileName.size() < BasePath.size()) return std::string::npos;
  const std::string base = NormalizePath(BasePath);
  const std::string head = NormalizePath(FileName.substr(0, BasePath.size()));
  if (!AnsiSameText(base, head)) return std::string::npos;
  if (IsDelim(BasePath.back()) || FileName.size() == BasePath.size()) return BasePath.size();
  if (IsDelim(FileName[BasePath.size()])) return BasePath.size() + 1;
  return std::string::npos;
}

} // namespace

std::string RemoveBasePath(const std::string& BasePath, const std::string& FileName) {
  size_t n = BasePrefixLength(BasePath, FileName);
  return n == std::string::npos ? FileName : FileName.substr(n);
}

std::string AddBasePath(const std::string& BasePath, const std::string& FileName,
                        TFileStamp* Stamp) {
  const auto stamped = [Stamp](std::string Path) {
    if (Stamp) *Stamp = FileStampOf(Path);
    return Path;
  };
  if (BasePath.empty() || IsAbsolutePath(FileName) ||
      BasePrefixLength(BasePath, FileName) != std::string::npos)
    return stamped(NormalizePath(FileName));
  const std::string joined = NormalizePath(IncludeTrailingPathDelimiter(BasePath) + FileName);
  // Files stored on a case-insensitive file system may name a file or folder
  // in another case than it has here: take the entry that exists. The look
  // that finds the file serves the caller's stamp too.
  const TFileStamp here = FileStampOf(joined);
  const std::string found = here.Size >= 0 ? std::string() : zol::FindFileIgnoringCase(joined);
  if (!found.empty()) return stamped(found);
  if (Stamp) *Stamp = here;
  return joined;
}

// ---- arrays and interpolation ------------------------------------------------

double ArrayMin(const double* Values, int32_t N) {
  if (N <= 0 || Values == nullptr) return 1e20;
  double r = Values[0];
  for (int32_t i = 1; i < N; ++i)
    if (Values[i] < r) r = Values[i];
  return r;
}

double ArrayMax(const double* Values, int32_t N) {
  if (N <= 0 || Values == nullptr) return -1e20;
  double r = Values[0];
  for (int32_t i = 1; i < N; ++i)
    if (Values[i] > r) r = Values[i];
  return r;
}

double LinearInterpolate(double x, double x1, double y1, double x2, double y2) {
  if (x2 == x1) return y1;
  const Extended slope = (Extended(y2) - Extended(y1)) / (Extended(x2) - Extended(x1));
  return static_cast<double>(Extended(y1) + slope * (Extended(x) - Extended(x1)));
}

bool QuadraticCoefficients(double& A, double& B, double& C, double x1, double y1, double x2,
                           double y2, double x3, double y3) {
  constexpr double eps = 1e-14;
  const bool same12 = std::abs(x1 - x2) < eps;
  const bool same13 = std::abs(x1 - x3) < eps;
  const bool same23 = std::abs(x2 - x3) < eps;
  if (!same12 && !same13 && !same23 && !std::isnan(x1 + x2 + x3)) {
    const double d12 = (Extended(y2) - y1) / (Extended(x2) - x1);
    const double d13 = (Extended(y3) - y1) / (Extended(x3) - x1);
    A = (Extended(d12) - d13) / (Extended(x2) - x3);
    B = Extended(d12) - (Extended(x1) + x2) * A;
    C = Extended(y1) - x1 * (Extended(x1) * A + B);
    return true;
  }
  A = 0;
  B = 0;
  C = y1;
  if (same12 && same13 && same23) return false;
  if (same13) {
    B = (Extended(y2) - y1) / (Extended(x2) - x1);
    C = Extended(y1) - Extended(x1) * B;
  }
  if (same12) {
    B = (Extended(y3) - y1) / (Extended(x3) - x1);
    C = Extended(y1) - Extended(x1) * B;
  }
  if (same23) {
    B = (Extended(y1) - y2) / (Extended(x1) - x2);
    C = Extended(y2) - Extended(x2) * B;
  }
  return false;
}

// ---- version strings -----------------------------------------------------------

const char* const VersionKeys[VersionKeyCount] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

std::string GetFileVersionString(const std::string& FileName, int32_t Index) {
  if (Index < 0 || Index >= VersionKeyCount || FileName.empty()) return "";
  const std::string file = ExpandFileName(NormalizePath(FileName));
  const bool ours =
      file == zol::ModuleFileName() || (Application != nullptr && !Application->ExeName.empty() &&
                                        file == ExpandFileName(Application->ExeName));
  if (!ours) return "";
  const std::string key = VersionKeys[Index];
  if (key == "FileVersion" || key == "ProductVersion") return ZOL_VERSION_STRING;
  return "";
}
