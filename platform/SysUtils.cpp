// Text routines of the runtime layer; see SysUtils.h for the rules they keep.
#include "platform/SysUtils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

// Shared by the overloads that take no settings argument, and by the Boolean parsing, so a change
// here alters their results from then on.
TFormatSettings FormatSettings;

namespace {

// ---- exact decimal digits --------------------------------------------------

// The exact decimal expansion of |v| (finite, non-zero): significant digits
// without leading or trailing zeros, and E with |v| = 0.Digits * 10^E. A binary
// fraction with k fractional bits has exactly k fractional decimal digits, so
// a fixed-point conversion with k decimals is exact.
void ExactDigits(long double v, std::string& digits, int& exp10) {
  // The sign is dropped here; FloatToDecimal records it separately.
  v = std::fabs(v);
  int e2 = 0;
  long double m = std::ldexp(std::frexp(v, &e2), LDBL_MANT_DIG); // integer mantissa
  // Its trailing zero bits: the mantissa is a whole number below 2^64, so it
  // converts to an unsigned 64-bit integer exactly.
  static_assert(LDBL_MANT_DIG <= 64);
  // Each trailing zero bit of the mantissa is one fractional bit fewer. For 0.375, e2 is -1 and
  // the mantissa is 3 * 2^(LDBL_MANT_DIG - 2), so fracBits comes to 3, which is just the number of
  // decimals 0.375 needs.
  const int tz = std::countr_zero(static_cast<unsigned long long>(m));
  int fracBits = std::max(0, LDBL_MANT_DIG - e2 - tz);
  // A number below 2^e2 has about e2 * 0.30103 integer digits, that factor being log10 of 2. The 8
  // extra places cover the point, a leading zero and the rounding down of the division.
  size_t cap = static_cast<size_t>(std::max(e2, 1)) * 30103 / 100000 + fracBits + 8;
  std::string buf(cap, '\0');
  std::to_chars_result r;
  // A value that a double holds exactly may take the double overload: with fracBits decimals
  // neither conversion has anything to round, so both write the same digits.
  if (static_cast<long double>(static_cast<double>(v)) == v)
    r = std::to_chars(buf.data(), buf.data() + cap, static_cast<double>(v),
                      std::chars_format::fixed, fracBits);
  else
    r = std::to_chars(buf.data(), buf.data() + cap, v, std::chars_format::fixed, fracBits);
  std::string_view s(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
  digits.clear();
  size_t point = s.find('.');
  if (point == std::string_view::npos) point = s.size();
  // Integer part.
  size_t i = 0;
  while (i < point && s[i] == '0')
    ++i;
  if (i < point) {
    digits.assign(s.substr(i, point - i));
    exp10 = static_cast<int>(point - i);
    if (point < s.size()) digits.append(s.substr(point + 1));
  } else {
    // The value is below one, so zeros after the point lower the exponent instead of being stored.
    // For 0.00375 the scan skips two zeros, giving the digits 375 and exp10 = -2, that is 0.375 *
    // 10^-2.
    size_t j = point + 1;
    while (j < s.size() && s[j] == '0')
      ++j;
    exp10 = -static_cast<int>(j - point - 1);
    digits.assign(s.substr(j));
  }
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
}

// Digits (their first at the place Exp10 says) cut to the first Keep
// (0 <= Keep < size), rounded half up on the digit after the cut, trailing
// zeros dropped; a carry out of the first digit moves Exp10 up.
void CutRounded(std::string& Digits, int Keep, int& Exp10) {
  // The digit must be read before the resize drops it. Digits 1996 cut to 3 become 199, the carry
  // turns them into 200, and the trailing zeros go, which leaves 2 with Exp10 still 4, that is
  // 2000.
  const bool up = Digits[static_cast<size_t>(Keep)] >= '5';
  Digits.resize(static_cast<size_t>(Keep));
  if (up) {
    int k = Keep - 1;
    while (k >= 0 && Digits[static_cast<size_t>(k)] == '9')
      Digits[static_cast<size_t>(k--)] = '0';
    if (k >= 0) {
      ++Digits[static_cast<size_t>(k)];
    } else {
      // All kept digits were nines, or none was kept. 996 cut to two digits becomes 00 and then
      // 100 with Exp10 raised from 3 to 4, that is 1000. With Keep 0 the digits 7 at Exp10 0
      // become 1 at Exp10 1, so 0.7 rounds to 1.
      Digits.insert(Digits.begin(), '1');
      ++Exp10;
    }
  }
  while (!Digits.empty() && Digits.back() == '0')
    Digits.pop_back();
}

// The first significant digits of v rounded half away from zero on its
// exact decimal expansion, without writing that expansion out: from the 17
// significant digits to_chars rounds correctly. A rounding boundary of Keep
// digits (Keep <= 16) has 17 digits itself, so it can lie between v and
// those 17 digits only when they are the boundary; that one case (a tail of
// "5" and zeros) is left to the exact expansion, as is a value that is no
// double.
struct TSeventeenDigits {
  char Sig[17];
  int Exp10 = 0; // of the first digit, as the exact expansion counts it
  // The 17 digits of v; false when v is left to the exact expansion.
  bool Of(long double v) {
    const double d = std::fabs(static_cast<double>(v));
    // A long double with more bits than a double, an infinity, a NaN and zero all leave by this
    // line, because the seventeen digits are taken from the double alone.
    if (static_cast<long double>(d) != std::fabs(v) || !std::isfinite(d) || d == 0) return false;
    char buf[40];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 16);
    if (r.ec != std::errc()) return false;
    // d.dddddddddddddddde[+-]xx
    Sig[0] = buf[0];
    std::memcpy(Sig + 1, buf + 2, 16);
    // The scientific form has one digit, the point and 16 decimals, so the exponent mark stands at
    // index 18.
    const char* e = buf + 18;
    if (e >= r.ptr || *e != 'e') return false;
    int x = 0;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, x);
    // The scientific form counts from d.ddd while the exact expansion counts from 0.ddd, hence the
    // one: 1234.5 is written with e+03 and gets Exp10 = 4.
    Exp10 = x + 1;
    return true;
  }
  // Whether the exact expansion's first digit may sit one place lower than
  // Exp10 says: seventeen nines and more rounded up to a one and zeros.
  bool MayHaveCarried() const {
    if (Sig[0] != '1') return false;
    for (int k = 1; k < 17; ++k)
      if (Sig[k] != '0') return false;
    return true;
  }
  // The first Keep digits rounded, trailing zeros dropped; false when left to
  // the exact expansion.
  bool Rounded(int Keep, std::string& digits, int& exp10) const {
    if (Keep < 1 || Keep > 16) return false;
    // A 5 followed only by zeros may be a true tie or a value just beside it that seventeen digits
    // cannot tell apart. Such digits are refused, so that half-up rounding is decided on the exact
    // expansion.
    bool tie = Sig[Keep] == '5';
    for (int k = Keep + 1; tie && k < 17; ++k)
      tie = Sig[k] == '0';
    if (tie) return false;
    digits.assign(Sig, sizeof Sig);
    exp10 = Exp10;
    CutRounded(digits, Keep, exp10);
    return !digits.empty();
  }
};

// Infinity and NaN are marked by these values in TFloatRec::Exponent with no digits stored, so
// IsSpecial has to be asked before Exponent is used as a decimal place.
constexpr int kInfExponent = 0x7FFF;
constexpr int kNanExponent = -0x8000;
// A Decimals argument of this size or more means that only the precision limits the digits kept.
constexpr int kNoDecimalLimit = 9999;
constexpr int kMaxPrecision = 18;

bool IsSpecial(const TFloatRec& r) {
  return r.Exponent == kInfExponent || r.Exponent == kNanExponent;
}

std::string SpecialText(const TFloatRec& r) {
  if (r.Exponent == kNanExponent) return "NAN";
  return r.Negative ? "-INF" : "INF";
}

// Pads with zeros on the left and never shortens, so a minDigits of zero or below leaves the plain
// number.
std::string PadNumber(unsigned long long v, int minDigits) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
  return s;
}

// Integer digits of r (at least "0"), with thousands separators when asked.
std::string IntegerPart(const TFloatRec& r, char thousands) {
  std::string out;
  int n = std::max(r.Exponent, 0);
  if (n == 0) return "0";
  for (int k = 0; k < n; ++k) {
    out += k < static_cast<int>(r.Digits.size()) ? r.Digits[k] : '0';
    // Places are counted from the units, so a separator follows places 4, 7, 10 and so on: 1234567
    // becomes 1,234,567. Places beyond the stored digits are zeros that were trimmed, as in digits
    // 12 with Exponent 4, which read 1200.
    int place = n - k; // 1 = units
    if (thousands && place > 1 && (place - 1) % 3 == 0) out += thousands;
  }
  return out;
}

std::string FractionPart(const TFloatRec& r, int decimals) {
  std::string out;
  for (int j = 0; j < decimals; ++j) {
    // The first decimal is the digit at index Exponent. For 0.05 the digits are 5 and Exponent is
    // -1, so two decimals read index -1, a zero, and index 0, the 5. No rounding happens here;
    // FloatToDecimal has already cut the digits.
    int idx = r.Exponent + j;
    out += idx >= 0 && idx < static_cast<int>(r.Digits.size()) ? r.Digits[idx] : '0';
  }
  return out;
}

// Writes the stored digits without padding them to the precision. Expects a record that is not
// special; zero is written without a sign.
std::string FormatGeneral(const TFloatRec& r, int precision, int expDigits,
                          const TFormatSettings& fs) {
  if (r.Digits.empty()) return "0";
  std::string out = r.Negative ? "-" : "";
  const std::string& d = r.Digits;
  int e = r.Exponent;
  // Plain notation covers Exponent -3 up to the precision. 0.0001 has Exponent -3 and stays as it
  // is, while 0.00001 has -4 and becomes 1E-5 when expDigits is 0. A positive exponent gets no
  // plus sign.
  if (e > precision || e < -3) {
    out += d[0];
    if (d.size() > 1) {
      out += fs.DecimalSeparator;
      out.append(d, 1);
    }
    out += 'E';
    int x = e - 1;
    if (x < 0) {
      out += '-';
      x = -x;
    }
    out += PadNumber(x, std::clamp(expDigits, 0, 4));
  } else if (e <= 0) {
    out += '0';
    out += fs.DecimalSeparator;
    out.append(-e, '0');
    out += d;
  } else {
    for (int k = 0; k < e; ++k)
      out += k < static_cast<int>(d.size()) ? d[k] : '0';
    if (static_cast<int>(d.size()) > e) {
      out += fs.DecimalSeparator;
      out.append(d, e);
    }
  }
  return out;
}

std::string FormatExponent(const TFloatRec& r, int precision, int expDigits,
                           const TFormatSettings& fs) {
  std::string out = r.Negative && !r.Digits.empty() ? "-" : "";
  std::string d = r.Digits;
  d.resize(precision, '0');
  out += d[0];
  if (precision > 1) {
    out += fs.DecimalSeparator;
    out.append(d, 1);
  }
  // Zero has no digits and Exponent 0, which would show as an exponent of -1; it is written with
  // exponent 0 instead.
  int x = r.Digits.empty() ? 0 : r.Exponent - 1;
  out += 'E';
  out += x < 0 ? '-' : '+';
  out += PadNumber(std::abs(x), std::clamp(expDigits, 0, 4));
  return out;
}

// Takes the number as an unsigned magnitude; the sign or the brackets come from NegCurrFormat.
// With a currency string of $ and the number 1.50, code 5 gives -1.50$. Codes outside the listed
// ones fall back to the symbol in front, and for negative amounts to ($1.50).
std::string CurrencyText(const std::string& number, bool negative, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
    case 1:
      return number + c;
    case 2:
      return c + " " + number;
    case 3:
      return number + " " + c;
    default:
      return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
  case 1:
    return "-" + c + number;
  case 2:
    return c + "-" + number;
  case 3:
    return c + number + "-";
  case 4:
    return "(" + number + c + ")";
  case 5:
    return "-" + number + c;
  case 6:
    return number + "-" + c;
  case 7:
    return number + c + "-";
  case 8:
    return "-" + number + " " + c;
  case 9:
    return "-" + c + " " + number;
  case 10:
    return number + " " + c + "-";
  case 11:
    return c + " " + number + "-";
  case 12:
    return c + " -" + number;
  case 13:
    return number + "- " + c;
  case 14:
    return "(" + c + " " + number + ")";
  case 15:
    return "(" + number + " " + c + ")";
  default:
    return "(" + c + number + ")";
  }
}

// The common path of the number conversions: FloatToDecimal rounds, special values leave early as
// words, and the format decides how the digits are laid out. The meaning of digits depends on the
// format: decimals for the fixed kinds, least exponent digits for the others.
std::string FloatToText(Extended value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  precision = std::clamp(precision, 1, kMaxPrecision);
  TFloatRec r;
  switch (format) {
  case ffExponent:
    FloatToDecimal(r, value, precision, kNoDecimalLimit);
    if (IsSpecial(r)) return SpecialText(r);
    return FormatExponent(r, precision, digits, fs);
  case ffFixed:
  case ffNumber:
  case ffCurrency: {
    digits = std::clamp(digits, 0, kMaxPrecision);
    FloatToDecimal(r, value, precision, digits);
    if (IsSpecial(r)) return SpecialText(r);
    // The number has more integer digits than the precision kept, so a fixed layout would fill the
    // rest with invented zeros. The general format shows it with an exponent instead.
    if (r.Exponent > precision) return FormatGeneral(r, precision, digits, fs);
    char sep = format == ffFixed ? '\0' : fs.ThousandSeparator;
    std::string num = IntegerPart(r, sep);
    if (digits > 0) {
      num += fs.DecimalSeparator;
      num += FractionPart(r, digits);
    }
    // FloatToDecimal already drops the sign of a value that rounds to zero, so no minus appears
    // before a row of zeros.
    bool negative = r.Negative && !r.Digits.empty();
    if (format == ffCurrency) return CurrencyText(num, negative, fs);
    return negative ? "-" + num : num;
  }
  default: {
    // A whole number of no more digits than the precision is written as its
    // digits (station numbers, counts): the same text without the digit
    // conversion.
    static constexpr Extended kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                           1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                           1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    // The precision is clamped to 1..18, so the index is valid, and the limit of at most 10^18
    // fits long long, so the cast below cannot overflow. NaN and infinity fail the comparison and
    // go on to the full conversion.
    const Extended limit = kPowers[std::min(precision, 18)];
    if (value != 0 && std::abs(value) < limit && std::truncl(value) == value)
      return std::to_string(static_cast<long long>(value));
    FloatToDecimal(r, value, precision, kNoDecimalLimit);
    if (IsSpecial(r)) return SpecialText(r);
    return FormatGeneral(r, precision, digits, fs);
  }
  }
}

// ---- FormatFloat --------------------------------------------------------------

struct Section {
  std::string_view text;
  int intCount = 0;  // digit places before the decimal point
  int fracCount = 0; // digit places after it
  int minInt = 0;    // integer places from the first "0" on
  int minFrac = 0;   // decimal places up to the last "0"
  bool thousands = false;
  bool scientific = false;
  size_t expPos = 0; // position of the "E" of the exponent
  int expDigits = 0;
};

// Splits a pattern into its ";" sections, leaving quoted text alone.
std::vector<std::string_view> SplitSections(std::string_view fmt) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.push_back(fmt.substr(start, i - start));
      start = i + 1;
      // Anything after a third semicolon is ignored.
      if (out.size() == 3) break;
    }
  }
  if (out.size() < 3) out.push_back(fmt.substr(start));
  return out;
}

Section ParseSection(std::string_view s) {
  Section sec;
  sec.text = s;
  bool point = false;
  int firstZeroInt = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      size_t end = s.find(c, i + 1);
      // A quote that is never closed takes the rest of the section as literal text, and
      // ApplySection does the same when it writes, so both passes see the same digit places.
      i = end == std::string_view::npos ? s.size() : end;
    } else if (c == '0' || c == '#') {
      if (!point) {
        // Remembers where the first 0 stands, because every place right of it must show a digit
        // even when it is written as #. In #,##0.00 the first 0 is integer place 3 of 4, so minInt
        // becomes 1, and both fracCount and minFrac become 2.
        if (c == '0' && firstZeroInt < 0) firstZeroInt = sec.intCount;
        ++sec.intCount;
      } else {
        ++sec.fracCount;
        if (c == '0') sec.minFrac = sec.fracCount;
      }
    } else if (c == '.') {
      point = true;
    } else if (c == ',') {
      sec.thousands = true;
    } else if ((c == 'E' || c == 'e') && !sec.scientific && i + 1 < s.size() &&
               (s[i + 1] == '+' || s[i + 1] == '-')) {
      sec.scientific = true;
      sec.expPos = i;
      size_t j = i + 2;
      while (j < s.size() && s[j] == '0' && sec.expDigits < 4) {
        ++sec.expDigits;
        ++j;
      }
      while (j < s.size() && s[j] == '0')
        ++j; // more than four: ignored
      i = j - 1;
    }
  }
  if (firstZeroInt >= 0) sec.minInt = sec.intCount - firstZeroInt;
  return sec;
}

// Works in two steps: first the digits to show are collected in intStr and fracStr, then the
// section is walked again and its digit places are replaced by them, with literal text copied in
// between.
std::string ApplySection(const Section& sec, const TFloatRec& r, bool minus,
                         const TFormatSettings& fs) {
  const std::string& d = r.Digits;
  const int len = static_cast<int>(d.size());
  std::string intStr, fracStr;
  int dispExp = 0;
  bool thousands = sec.thousands && !sec.scientific;
  if (sec.scientific) {
    int nInt = sec.intCount;
    if (len == 0) nInt = std::min(std::max(sec.minInt, 1), sec.intCount);
    for (int k = 0; k < nInt; ++k)
      intStr += k < len ? d[k] : '0';
    // The pattern shows intCount digits before the point, so the exponent is lowered by as many.
    // 1234.5 in 0.00E+00 arrives as digits 123 with Exponent 4, shows 1 before the point and 23
    // after it, and gets the exponent 3: 1.23E+03.
    if (len > 0) dispExp = r.Exponent - sec.intCount;
    int sigFrac = std::max(0, len - sec.intCount);
    int shown = std::max(sec.minFrac, std::min(sigFrac, sec.fracCount));
    for (int j = 0; j < shown; ++j) {
      int idx = sec.intCount + j;
      fracStr += idx < len ? d[idx] : '0';
    }
  } else {
    // The integer part has as many digits as the number needs, but at least minInt. 5 in 000 gives
    // 005, and 0.5 in #.00 gives no integer digit at all, so the text is .50.
    int nInt = std::max(len > 0 ? std::max(r.Exponent, 0) : 0, sec.minInt);
    for (int p = nInt; p >= 1; --p) {
      int idx = r.Exponent - p;
      intStr += idx >= 0 && idx < len ? d[idx] : '0';
    }
    int sigFrac = len > 0 ? std::max(0, len - r.Exponent) : 0;
    // Decimals beyond the last 0 of the pattern appear only when the number has them: in 0.0## the
    // value 1.25 shows 1.25 and the value 1 shows 1.0.
    int shown = std::max(sec.minFrac, std::min(sigFrac, sec.fracCount));
    for (int j = 0; j < shown; ++j) {
      int idx = r.Exponent + j;
      fracStr += idx >= 0 && idx < len ? d[idx] : '0';
    }
  }

  const int nInt = static_cast<int>(intStr.size());
  std::string out = minus ? "-" : "";
  // Place 1 is the units digit. The separator follows the digit, so it falls in the right spot
  // even when literal text stands between the digit places.
  auto emitInt = [&](int place) {
    out += intStr[nInt - place];
    if (thousands && place > 1 && (place - 1) % 3 == 0) out += fs.ThousandSeparator;
  };
  bool intDone = false;
  auto emitAllInt = [&]() {
    for (int p = nInt; p >= 1; --p)
      emitInt(p);
    intDone = true;
  };

  std::string_view s = sec.text;
  bool point = false;
  int intSeen = 0, fracSeen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      size_t end = s.find(c, i + 1);
      if (end == std::string_view::npos) end = s.size();
      out.append(s.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '0' || c == '#') {
      if (!point) {
        int place = sec.intCount - intSeen;
        ++intSeen;
        // Digits that do not fit the pattern are written ahead of its first place, so a number is
        // never cut at the left: 12345 in the pattern 0 writes 1234 here and the 5 through the
        // place itself.
        if (intSeen == 1) {
          for (int p = nInt; p > sec.intCount; --p)
            emitInt(p);
          intDone = true;
        }
        // A place left of the number's first digit is a # without a digit and prints nothing;
        // zeros demanded by a 0 are already in intStr.
        if (place <= nInt) emitInt(place);
      } else {
        ++fracSeen;
        if (fracSeen <= static_cast<int>(fracStr.size())) out += fracStr[fracSeen - 1];
      }
    } else if (c == '.') {
      if (!point) {
        point = true;
        // Without digit places before the point, as in .00, nothing has written the integer digits
        // yet, so they go out here: 12.5 gives 12.50.
        if (!intDone && sec.intCount == 0) emitAllInt();
        // With no decimals to show, the separator is dropped too: 5 in 0.## is 5 and not 5
        // followed by a point.
        if (!fracStr.empty()) out += fs.DecimalSeparator;
      }
    } else if (c == ',') {
      // thousands flag only
    } else if (sec.scientific && i == sec.expPos) {
      if (!intDone && sec.intCount == 0) emitAllInt();
      out += c;
      bool plus = s[i + 1] == '+';
      // A minus is shown whatever sign the pattern has; a plus appears only for E+.
      if (dispExp < 0)
        out += '-';
      else if (plus)
        out += '+';
      out += PadNumber(std::abs(dispExp), std::max(sec.expDigits, 1));
      size_t j = i + 2;
      while (j < s.size() && s[j] == '0')
        ++j;
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// ---- Format ------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// The width counts code points, not bytes, so accented text lines up. Text that is already wider
// is kept whole.
std::string PadToWidth(std::string s, int width, bool left) {
  if (width <= 0) return s;
  size_t n = Utf8Length(s);
  if (n >= static_cast<size_t>(width)) return s;
  if (left)
    s.append(width - n, ' ');
  else
    s.insert(0, width - n, ' ');
  return s;
}

// Builds the digits from the lowest up; the loop runs at least once, so zero gives 0 and not an
// empty text.
std::string HexText(uint64_t v, int minDigits) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), hex[v & 15]);
    v >>= 4;
  } while (v);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
  return s;
}

// Copies plain text up to the next percent sign, then reads a specifier in the order index, minus
// sign, width, precision, type. The arguments are taken in turn unless an index moves the
// position. A missing or mistyped argument throws, so args is not read beyond count.
std::string FormatImpl(std::string_view fmt, const TVarRec* args, size_t count,
                       const TFormatSettings& fs) {
  std::string out;
  out.reserve(fmt.size() + 16);
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= count) throw EConvertError("No argument for format '" + std::string(fmt) + "'");
    return args[argIndex++];
  };
  // Reads a number written in the pattern or, for *, taken from the next argument, which uses that
  // argument up. Written digits stop growing at 1000000, so a long row of them cannot overflow.
  auto readNumber = [&](int& value) -> bool {
    if (i < n && fmt[i] == '*') {
      ++i;
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) InvalidFormat(fmt);
      value = static_cast<int>(a.VInt64);
      return true;
    }
    if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
      long long v = 0;
      while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
        v = std::min<long long>(v * 10 + (fmt[i] - '0'), 1000000);
        ++i;
      }
      value = static_cast<int>(v);
      return true;
    }
    return false;
  };

  while (i < n) {
    char c = fmt[i];
    if (c != '%') {
      size_t next = fmt.find('%', i);
      if (next == std::string_view::npos) next = n;
      out.append(fmt.substr(i, next - i));
      i = next;
      continue;
    }
    ++i;
    if (i < n && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int num = 0;
    // The first number may be an index or a width, and only a following colon tells which. In
    // %2:8.3f the 2 becomes the argument index, then 8 is read as the width and 3 as the
    // precision.
    bool haveNum = readNumber(num);
    if (haveNum && i < n && fmt[i] == ':') {
      ++i;
      if (num < 0) InvalidFormat(fmt);
      // The index counts from zero and also moves the specifiers that follow: after %0:s the next
      // plain %s takes argument 1.
      argIndex = static_cast<size_t>(num);
      haveNum = false;
    }
    bool left = false;
    // The minus sign is accepted only before the width. After a width it would be taken for the
    // type letter and refused.
    if (!haveNum && i < n && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1;
    if (haveNum)
      width = num;
    else if (readNumber(num))
      width = num;
    int prec = -1;
    if (i < n && fmt[i] == '.') {
      ++i;
      // A point without a number means precision 0, which differs from no point at all, where prec
      // stays -1 and each type uses its own default.
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) InvalidFormat(fmt);
    char type = static_cast<char>(fmt[i] >= 'a' && fmt[i] <= 'z' ? fmt[i] - 32 : fmt[i]);
    ++i;
    std::string text;
    switch (type) {
    case 'D':
    case 'U':
    case 'X': {
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtInt64) InvalidFormat(fmt);
      bool is32 = a.VType == TVarRec::vtInteger;
      if (type == 'X') {
        // A 32-bit argument is narrowed first, so that -1 shows as FFFFFFFF and not as sixteen F
        // digits.
        uint64_t v = is32 ? static_cast<uint32_t>(a.VInt64) : static_cast<uint64_t>(a.VInt64);
        text = HexText(v, prec);
      } else {
        bool negative = false;
        uint64_t v;
        if (type == 'U') {
          v = is32 ? static_cast<uint32_t>(a.VInt64) : static_cast<uint64_t>(a.VInt64);
        } else {
          negative = a.VInt64 < 0;
          // Negating in unsigned arithmetic also gives the right magnitude for the lowest 64-bit
          // value, which has no positive counterpart in int64_t.
          v = negative ? 0 - static_cast<uint64_t>(a.VInt64) : static_cast<uint64_t>(a.VInt64);
        }
        // The precision is the least number of digits, and the sign is put in front afterwards
        // without being counted: %.3d with -7 gives -007.
        text = PadNumber(v, prec);
        if (negative) text.insert(text.begin(), '-');
      }
      break;
    }
    case 'E':
    case 'F':
    case 'G':
    case 'N':
    case 'M': {
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtExtended) InvalidFormat(fmt);
      Extended v = a.VExtended;
      switch (type) {
      case 'E':
        text = FloatToText(v, ffExponent, prec < 0 ? 15 : prec, 3, fs);
        break;
      case 'F':
        text = FloatToText(v, ffFixed, kMaxPrecision, prec < 0 ? 2 : prec, fs);
        break;
      case 'G':
        text = FloatToText(v, ffGeneral, prec < 0 ? 15 : prec, 0, fs);
        break;
      case 'N':
        text = FloatToText(v, ffNumber, kMaxPrecision, prec < 0 ? 2 : prec, fs);
        break;
      default:
        text = FloatToText(v, ffCurrency, kMaxPrecision, prec < 0 ? fs.CurrencyDecimals : prec, fs);
      }
      break;
    }
    case 'S': {
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtString && a.VType != TVarRec::vtChar) InvalidFormat(fmt);
      text = a.VString;
      // The precision of a string counts code points, so the cut never falls inside a valid
      // character. Each NextUtf8 call passes at most one lead byte, and there are more than prec
      // of them, so pos stays inside the text.
      if (prec >= 0 && Utf8Length(text) > static_cast<size_t>(prec)) {
        size_t pos = 0;
        for (int k = 0; k < prec; ++k)
          NextUtf8(text, pos);
        text.resize(pos);
      }
      break;
    }
    case 'P': {
      const TVarRec& a = nextArg();
      if (a.VType != TVarRec::vtPointer) InvalidFormat(fmt);
      // Two hexadecimal digits for each byte of a pointer, so pointers all have the same width.
      text = HexText(reinterpret_cast<uintptr_t>(a.VPointer), 2 * sizeof(void*));
      break;
    }
    default:
      InvalidFormat(fmt);
    }
    out += PadToWidth(std::move(text), width, left);
  }
  return out;
}

// ---- parsing ----------------------------------------------------------------------

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Folds only the letters a to z; other bytes must match exactly. AnsiSameText is the comparison
// that also folds accented, Greek and Cyrillic letters.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

} // namespace

// Gives the value without its sign. The caller must first see that D.Short holds, because
// otherwise Mantissa lacks digits of the text.
bool ShortDecimalMagnitude(const TDecimalText& D, long double& Magnitude) {
  // With a 64-bit mantissa both operands are exact: a whole number of 19 digits is below 2^64, and
  // 10^27 is 5^27 * 2^27 with 5^27 below 2^63. The single multiplication or division then rounds
  // just once, which gives the nearest value.
  if (D.Power < -27 || D.Power > 27) return false;
  static const auto tens = [] {
    std::array<long double, 28> t{};
    t[0] = 1.0L;
    for (size_t k = 1; k < t.size(); ++k)
      t[k] = t[k - 1] * 10.0L;
    return t;
  }();
  long double m = static_cast<long double>(D.Mantissa);
  if (D.Power > 0) m *= tens[static_cast<size_t>(D.Power)];
  if (D.Power < 0) m /= tens[static_cast<size_t>(-D.Power)];
  Magnitude = m;
  return true;
}

// Splits the text into sign, digits and a power of ten without rounding. For -12.50e3 it finds
// Mantissa 1250, two decimals and exponent 3, so Power is 1 and the value is -1250 * 10^1. Blanks
// are not accepted, so callers trim first, and D is overwritten even when the answer is false.
bool ReadDecimalText(std::string_view Text, char DecSep, TDecimalText& D) {
  D = TDecimalText();
  size_t i = 0;
  const size_t n = Text.size();
  if (i < n && (Text[i] == '+' || Text[i] == '-')) D.Negative = Text[i++] == '-';
  int digits = 0, fracDigits = 0;
  auto digit = [&](char c) {
    ++digits;
    // Leading zeros are digits of the text but not significant ones: 0.005 has Significant 1,
    // Mantissa 5 and Power -3.
    if (D.Significant == 0 && c == '0') return;
    // Nineteen digits fit 64 bits. Further ones are only counted, which later makes Short false
    // and sends the text to the slower conversion.
    if (++D.Significant <= 19) D.Mantissa = D.Mantissa * 10 + static_cast<uint64_t>(c - '0');
  };
  while (i < n && Text[i] >= '0' && Text[i] <= '9')
    digit(Text[i++]);
  if (i < n && Text[i] == DecSep)
    for (++i; i < n && Text[i] >= '0' && Text[i] <= '9'; ++fracDigits)
      digit(Text[i++]);
  // One digit on either side of the separator is enough: 5. and .5 are numbers, a lone separator
  // is not.
  if (digits == 0) return false;
  int exponent = 0, expDigits = 0;
  if (i < n && (Text[i] == 'E' || Text[i] == 'e')) {
    ++i;
    const bool expNegative = i < n && Text[i] == '-';
    if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
    for (; i < n && Text[i] >= '0' && Text[i] <= '9'; ++i)
      if (++expDigits <= 6) exponent = exponent * 10 + (Text[i] - '0');
    if (expDigits == 0) return false;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;
  D.Short = D.Significant <= 19 && expDigits <= 6;
  D.Power = exponent - fracDigits;
  return true;
}

namespace {

// Parses the number text into v; false when it is no number or out of range.
bool ParseFloat(std::string_view s, char decSep, long double& v) {
  s = TrimmedView(s);
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  std::string_view rest = s.substr(i);
  if (EqualsNoCase(rest, "INF")) {
    v = negative ? -std::numeric_limits<long double>::infinity()
                 : std::numeric_limits<long double>::infinity();
    return true;
  }
  if (EqualsNoCase(rest, "NAN")) {
    v = std::numeric_limits<long double>::quiet_NaN();
    return true;
  }
  TDecimalText d;
  if (!ReadDecimalText(s, decSep, d)) return false;
  if (long double m; d.Short && ShortDecimalMagnitude(d, m)) {
    v = negative ? -m : m;
    return true;
  }
  // The text as from_chars takes it: no "+", a point, a small "e".
  std::string norm;
  norm.reserve(s.size());
  if (negative) norm += '-';
  for (char c : rest)
    norm += c == decSep ? '.' : c == 'E' ? 'e' : c;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no number.
    size_t ePos = norm.find('e');
    if (ePos != std::string::npos && norm[ePos + 1] == '-') {
      v = negative ? -0.0L : 0.0L;
      return true;
    }
    return false;
  }
  return r.ec == std::errc() && r.ptr == norm.data() + norm.size() && std::isfinite(v);
}

// Leading spaces, a sign and a $ or 0x prefix are accepted; trailing blanks are not. The digits
// are gathered unsigned, and the range is checked once the sign is known. hexMax gives the width
// for hexadecimal text.
bool ParseInt(const std::string& text, int64_t lo, int64_t hi, uint64_t hexMax, int64_t& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses an empty text as well as a sign or a prefix with no digit after it.
  if (i >= n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    uint64_t base = hex ? 16 : 10;
    // Checks before multiplying, as an unsigned overflow would wrap around silently and pass as a
    // small number.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  if (hex) {
    // With the 32-bit limit $FFFFFFFF is read as a bit pattern and gives -1, whereas the decimal
    // text 4294967295 is out of range and refused.
    if (v > hexMax) return false;
    // Hexadecimal text covers the whole unsigned range of the width.
    int64_t s = hexMax == 0xFFFFFFFFull ? static_cast<int32_t>(static_cast<uint32_t>(v))
                                        : static_cast<int64_t>(v);
    out = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(s)) : s;
    return true;
  }
  if (negative) {
    // The negative range reaches one further than the positive one, so -2147483648 is accepted for
    // 32 bits although 2147483648 is not.
    if (v > static_cast<uint64_t>(hi) + 1) return false;
    out = static_cast<int64_t>(0 - v);
  } else {
    if (v > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(v);
  }
  return out >= lo && out <= hi;
}

// ---- case mapping -------------------------------------------------------------------

// Length-preserving in UTF-8: every pair below has both code points in the
// same UTF-8 length, so positions found in a mapped copy hold in the original.
char32_t UpperCp(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In these ranges the capital is the even code point and the small letter the odd one after it,
  // so clearing the last bit gives the capital. The gap at 0x130 and 0x131, the dotted and dotless
  // i, stays unmapped because those two are not a pair.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c & ~char32_t(1);
  // Here the order is reversed: capitals are odd and small letters even.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  // The final sigma 0x3C2 shares its capital with the ordinary sigma. Subtracting 0x20 would give
  // 0x3A2, which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Undoes UpperCp except where two small letters share a capital: capital sigma always becomes the
// ordinary small sigma, never the final one.
char32_t LowerCp(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Applies map to each code point and keeps the byte length, as the pairs have equal lengths and
// invalid bytes are copied. StringReplace relies on that when it uses positions from a mapped copy
// in the original.
template <typename F> std::string MapCase(std::string_view s, F map) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(map(b));
      ++i;
      continue;
    }
    size_t start = i;
    char32_t cp = NextUtf8(s, i);
    // A real U+FFFD takes three bytes, so this value after a step of one byte can only mean an
    // invalid byte.
    if (cp == 0xFFFD && i - start == 1) {
      out.append(s.substr(start, i - start)); // invalid byte: kept as it is
      continue;
    }
    AppendUtf8(out, map(cp));
  }
  return out;
}

// Orders by the code points of the capitals, not by the rules of a language, and a text that is
// the beginning of the other comes first. Invalid bytes all decode to U+FFFD and therefore compare
// equal to each other.
int CompareMapped(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = UpperCp(NextUtf8(a, i));
    char32_t y = UpperCp(NextUtf8(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// ---- dates ----------------------------------------------------------------------------

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

struct TimeStamp {
  int64_t Date; // days since 0001-01-01, that day being 1
  int64_t Time; // milliseconds since midnight
};

TimeStamp ToTimeStamp(TDateTime dt) {
  // Only days of the years 1 to 9999 can be taken apart; anything else (NaN,
  // infinities, a damaged value) is refused instead of overflowing.
  if (!std::isfinite(dt) || dt < MinDateTime || dt >= EndOfDateTime)
    throw EConvertError("Invalid date/time value");
  // Rounding to whole milliseconds comes before the split into day and time, so a value a hair
  // below midnight moves to the next day as a whole instead of showing 24 hours.
  int64_t ms = static_cast<int64_t>(std::nearbyint(dt * MSecsPerDay));
  int64_t perDay = 86400000;
  // Before day zero the fraction still counts forward from midnight: -1.25 is one day back at
  // 06:00. The division drops the fraction towards zero and the time is taken from the absolute
  // value, which gives just that.
  return {DateDelta + ms / perDay, std::llabs(ms) % perDay};
}

// Peels off cycles of 400, 100, 4 and 1 years, which have 146097, 36524, 1461 and 365 days, and
// then the months. This is the reverse of the day count in TryEncodeDate. Without a valid day the
// parts are set to zero.
bool DecodeDays(int64_t days, int& y, int& m, int& d) {
  if (days <= 0) {
    y = m = d = 0;
    return false;
  }
  int64_t t = days - 1;
  int64_t y400 = t / 146097;
  t %= 146097;
  int64_t y100 = t / 36524;
  int64_t rest = t % 36524;
  // The last day of a 400-year cycle would open a fifth century, because the fourth is one day
  // longer. For day 146097, t is 146096 and y100 comes out as 4; putting it back to 3 leads to 31
  // December 400 instead of a day in year 401.
  if (y100 == 4) {
    y100 = 3;
    rest += 36524;
  }
  int64_t y4 = rest / 1461;
  rest %= 1461;
  int64_t y1 = rest / 365;
  rest %= 365;
  // The same correction for the 366th day of a leap year, which closes a four-year cycle.
  if (y1 == 4) {
    y1 = 3;
    rest += 365;
  }
  y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  const int* md = kMonthDays[IsLeapYear(y) ? 1 : 0];
  m = 1;
  while (rest >= md[m - 1]) {
    rest -= md[m - 1];
    ++m;
  }
  d = static_cast<int>(rest + 1);
  return true;
}

struct DateParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0, DayOfWeek = 0;
};

DateParts Decode(TDateTime dt) {
  DateParts p;
  TimeStamp ts = ToTimeStamp(dt);
  DecodeDays(ts.Date, p.Year, p.Month, p.Day);
  p.Hour = static_cast<int>(ts.Time / 3600000);
  p.Min = static_cast<int>(ts.Time / 60000 % 60);
  p.Sec = static_cast<int>(ts.Time / 1000 % 60);
  p.MSec = static_cast<int>(ts.Time % 1000);
  // Day 1 of the count is a Monday in the Gregorian calendar, so the remainder by 7 is 1 for
  // Monday and 0 for Sunday. This numbering is the index into the day name arrays.
  p.DayOfWeek = static_cast<int>(((ts.Date % 7) + 7) % 7); // 0 = Sunday
  return p;
}

void AppendDateTime(std::string& out, std::string_view fmt, const DateParts& p,
                    const TFormatSettings& fs, int depth);

// Looks ahead from an hour field for an am/pm marker, since the hour is written before the marker
// is reached. The next hour field ends the search, so each hour is judged by its own marker.
// Quoted text is skipped, so a letter in it does not count.
bool Use12Hour(std::string_view fmt, size_t from) {
  char quote = 0;
  for (size_t k = from; k < fmt.size(); ++k) {
    char c = fmt[k];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == 'h' || c == 'H') {
      return false;
    } else if (c == 'a' || c == 'A') {
      std::string_view r = fmt.substr(k);
      return EqualsNoCase(r.substr(0, 5), "AM/PM") || EqualsNoCase(r.substr(0, 3), "A/P") ||
             EqualsNoCase(r.substr(0, 4), "AMPM");
    }
  }
  return false;
}

// Walks the pattern run by run, a run being one letter repeated in either case, whose length picks
// the form. The letters for standard formats call the function again with a pattern from the
// settings.
void AppendDateTime(std::string& out, std::string_view fmt, const DateParts& p,
                    const TFormatSettings& fs, int depth) {
  // A format in the settings may itself name a standard format, even its own. Cutting off below
  // the second nested level ends such a loop.
  if (depth > 2) return;
  if (fmt.empty()) fmt = "C";
  bool afterHour = false;
  bool twelve = false;
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    char up = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    size_t count = 1;
    auto countRun = [&]() {
      // The exclusive or with 0x20 swaps the case of a letter, so Yy is one run of two.
      while (i + count < fmt.size() && (fmt[i + count] == c || fmt[i + count] == (c ^ 0x20)))
        ++count;
    };
    switch (up) {
    case 'Y':
      countRun();
      out += count <= 2 ? PadNumber(p.Year % 100, 2) : PadNumber(p.Year, 4);
      afterHour = false;
      break;
    case 'M':
      countRun();
      // The letter m means minutes right after an hour and months elsewhere. In dd/mm hh:mm the
      // first mm is the month and the second the minutes. Separators and other literal characters
      // leave afterHour as it is, so the colon does not break the link.
      if (count <= 2 && afterHour)
        out += PadNumber(p.Min, static_cast<int>(count));
      else if (count <= 2)
        out += PadNumber(p.Month, static_cast<int>(count));
      else if (p.Month >= 1)
        out += count == 3 ? fs.ShortMonthNames[p.Month - 1] : fs.LongMonthNames[p.Month - 1];
      afterHour = false;
      break;
    case 'D':
      countRun();
      if (count <= 2)
        out += PadNumber(p.Day, static_cast<int>(count));
      else if (count == 3)
        out += fs.ShortDayNames[p.DayOfWeek];
      else if (count == 4)
        out += fs.LongDayNames[p.DayOfWeek];
      else if (count == 5)
        AppendDateTime(out, fs.ShortDateFormat, p, fs, depth + 1);
      else
        AppendDateTime(out, fs.LongDateFormat, p, fs, depth + 1);
      afterHour = false;
      break;
    case 'H': {
      countRun();
      // Needs count, so it has to follow countRun; starting the search at i would meet this same
      // hour field and stop at once.
      twelve = Use12Hour(fmt, i + count);
      int h = p.Hour;
      if (twelve) {
        // Hour 0 becomes 12 and hour 13 becomes 1.
        h %= 12;
        if (h == 0) h = 12;
      }
      out += PadNumber(h, count >= 2 ? 2 : 1);
      afterHour = true;
      break;
    }
    case 'N':
      countRun();
      out += PadNumber(p.Min, count >= 2 ? 2 : 1);
      afterHour = false;
      break;
    case 'S':
      countRun();
      out += PadNumber(p.Sec, count >= 2 ? 2 : 1);
      afterHour = false;
      break;
    case 'Z':
      countRun();
      out += PadNumber(p.MSec, count >= 3 ? 3 : 1);
      afterHour = false;
      break;
    case 'T':
      countRun();
      AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
      afterHour = false;
      break;
    case 'C':
      countRun();
      AppendDateTime(out, fs.ShortDateFormat, p, fs, depth + 1);
      // At exactly midnight the time is left out and only the date is written.
      if (p.Hour || p.Min || p.Sec || p.MSec) {
        out += ' ';
        AppendDateTime(out, fs.LongTimeFormat, p, fs, depth + 1);
      }
      afterHour = false;
      break;
    case 'A': {
      std::string_view r = fmt.substr(i);
      bool pm = p.Hour >= 12;
      if (EqualsNoCase(r.substr(0, 5), "AM/PM")) {
        // The letters are copied from the pattern, so am/pm gives small letters and AM/PM
        // capitals. Only the AMPM form uses the strings of the settings.
        out.append(r.substr(pm ? 3 : 0, 2));
        count = 5;
      } else if (EqualsNoCase(r.substr(0, 3), "A/P")) {
        out += r[pm ? 2 : 0];
        count = 3;
      } else if (EqualsNoCase(r.substr(0, 4), "AMPM")) {
        out += pm ? fs.TimePMString : fs.TimeAMString;
        count = 4;
      } else {
        out += c;
      }
      break;
    }
    case '/':
      out += fs.DateSeparator;
      break;
    case ':':
      out += fs.TimeSeparator;
      break;
    case '\'':
    case '"': {
      size_t end = fmt.find(c, i + 1);
      if (end == std::string_view::npos) end = fmt.size();
      out.append(fmt.substr(i + 1, end - i - 1));
      // Counts both quote marks and the text between them. Without a closing mark the position
      // moves past the end, which finishes the loop.
      count = end - i + 1;
      break;
    }
    default:
      out += c;
    }
    i += count;
  }
}

// ---- Windows-1252 ------------------------------------------------------------------------

// Code points of bytes 0x80..0x9F. The five bytes without a character map to
// the C1 control of the same value, so that every byte survives a round trip.
const char16_t kWin1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// ============================================================================
// Public routines
// ============================================================================

void FloatToDecimal(TFloatRec& Result, Extended Value, int Precision, int Decimals) {
  Result = TFloatRec();
  if (std::isnan(Value)) {
    Result.Exponent = kNanExponent;
    return;
  }
  if (std::isinf(Value)) {
    Result.Exponent = kInfExponent;
    Result.Negative = Value < 0;
    return;
  }
  if (Value == 0) return;
  Result.Negative = Value < 0;
  Precision = std::clamp(Precision, 1, kMaxPrecision);
  // The digits kept are counted from the first one, whose place the exact
  // expansion gives: seventeen digits tell it too, but after a carry.
  if (TSeventeenDigits s; s.Of(Value)) {
    const bool limited = Decimals < kNoDecimalLimit;
    // With a limit on decimals the number of digits kept depends on Exp10, so a carry that may
    // have moved it rules out the short way. Rounded also refuses counts outside 1 to 16 and
    // possible ties; the exact expansion below then starts afresh.
    if (!(limited && s.MayHaveCarried()) &&
        s.Rounded(limited ? std::min(Precision, s.Exp10 + Decimals) : Precision, Result.Digits,
                  Result.Exponent))
      return;
  }
  ExactDigits(Value, Result.Digits, Result.Exponent);
  int keep = Precision;
  if (Decimals < kNoDecimalLimit) keep = std::min(keep, Result.Exponent + Decimals);
  std::string& d = Result.Digits;
  if (keep < static_cast<int>(d.size())) {
    // The first digit lies more than one place below the last one kept, so the value is under a
    // tenth of that place and rounds to zero. With keep equal to 0 the first digit still decides:
    // at one decimal 0.04 gives zero and 0.06 gives 0.1.
    if (keep < 0)
      d.clear();
    else
      CutRounded(d, keep, Result.Exponent);
  }
  // A value rounded to nothing becomes a plain zero, so no caller writes a minus sign before it.
  if (d.empty()) {
    Result.Exponent = 0;
    Result.Negative = false;
  }
}

std::string FloatToStrF(Extended Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings) {
  return FloatToText(Value, Format, Precision, Digits, Settings);
}

std::string FloatToStrF(Extended Value, TFloatFormat Format, int Precision, int Digits) {
  return FloatToText(Value, Format, Precision, Digits, FormatSettings);
}

std::string FloatToStr(Extended Value, const TFormatSettings& Settings) {
  return FloatToText(Value, ffGeneral, 15, 0, Settings);
}

std::string FloatToStr(Extended Value) {
  return FloatToStr(Value, FormatSettings);
}

// Picks the section by the sign of the value, parses it, rounds to the number of places it shows
// and lets ApplySection write the result. The sections are for positive, negative and zero values,
// in that order.
std::string FormatFloat(std::string_view Fmt, Extended Value, const TFormatSettings& Settings) {
  if (std::isnan(Value) || std::isinf(Value)) return FloatToText(Value, ffGeneral, 15, 0, Settings);
  std::vector<std::string_view> secs = SplitSections(Fmt);
  auto sectionFor = [&](int idx) -> std::string_view {
    // A missing or empty section is replaced by the first one.
    if (idx < static_cast<int>(secs.size()) && !secs[idx].empty()) return secs[idx];
    return secs[0];
  };
  int idx = Value > 0 ? 0 : Value < 0 ? 1 : 2;
  std::string_view text = sectionFor(idx);
  if (text.empty()) return FloatToText(Value, ffGeneral, 15, 0, Settings);
  Section sec = ParseSection(text);
  TFloatRec r;
  if (sec.scientific) {
    // In scientific notation the digit places together are the significant digits, at least one;
    // otherwise only the places after the point limit the rounding.
    FloatToDecimal(r, Value, std::max(sec.intCount + sec.fracCount, 1), kNoDecimalLimit);
  } else {
    FloatToDecimal(r, Value, kMaxPrecision, sec.fracCount);
    // Beyond the 18 digits the patterns can show, the general format takes over.
    if (r.Exponent > kMaxPrecision) return FloatToText(Value, ffGeneral, 15, 0, Settings);
  }
  // The section can only be settled after rounding: -0.001 in 0.00;(0.00) starts in the negative
  // section, rounds to zero and is then written by the first one as 0.00.
  if (r.Digits.empty() && idx != 2) {
    // Rounded to zero: shown as zero, without a sign.
    idx = 2;
    text = sectionFor(2);
    // The first section can be empty here when the negative one was in use, as in ;(0.00).
    if (text.empty()) return "0";
    sec = ParseSection(text);
  }
  bool ownNegativeSection = secs.size() > 1 && !secs[1].empty();
  // A section meant for negative values brings its own sign or brackets: -1.5 gives (1.50) in
  // 0.00;(0.00) but -1.50 in 0.00 alone.
  bool minus = idx == 1 && !ownNegativeSection;
  return ApplySection(sec, r, minus, Settings);
}

std::string FormatFloat(std::string_view Fmt, Extended Value) {
  return FormatFloat(Fmt, Value, FormatSettings);
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings) {
  return FormatImpl(Fmt, Args.begin(), Args.size(), Settings);
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
  return FormatImpl(Fmt, Args.begin(), Args.size(), FormatSettings);
}

std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings) {
  return FormatImpl(Fmt, Args.data(), Args.size(), Settings);
}

std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args) {
  return FormatImpl(Fmt, Args.data(), Args.size(), FormatSettings);
}

// ---- number parsing --------------------------------------------------------------

bool TryStrToFloat(const std::string& S, Extended& Value, const TFormatSettings& Settings) {
  long double v;
  if (!ParseFloat(S, Settings.DecimalSeparator, v)) return false;
  Value = v;
  return true;
}

bool TryStrToFloat(const std::string& S, Extended& Value) {
  return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const std::string& S, double& Value, const TFormatSettings& Settings) {
  long double v;
  if (!ParseFloat(S, Settings.DecimalSeparator, v)) return false;
  // The text is read as long double, whose range may be wider. A finite number that a double
  // cannot hold is refused, while INF and NAN written as words pass through.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<double>::max()) return false;
  Value = static_cast<double>(v);
  return true;
}

bool TryStrToFloat(const std::string& S, double& Value) {
  return TryStrToFloat(S, Value, FormatSettings);
}

Extended StrToFloat(const std::string& S, const TFormatSettings& Settings) {
  Extended v;
  if (!TryStrToFloat(S, v, Settings))
    throw EConvertError("'" + S + "' is not a valid floating point value");
  return v;
}

Extended StrToFloat(const std::string& S) {
  return StrToFloat(S, FormatSettings);
}

Extended StrToFloatDef(const std::string& S, Extended Default, const TFormatSettings& Settings) {
  Extended v;
  return TryStrToFloat(S, v, Settings) ? v : Default;
}

Extended StrToFloatDef(const std::string& S, Extended Default) {
  return StrToFloatDef(S, Default, FormatSettings);
}

std::string IntToStr(int64_t Value) {
  return std::to_string(Value);
}

// The cast to 32 bits keeps a negative value at eight digits; the 64-bit overload gives sixteen.
std::string IntToHex(int32_t Value, int Digits) {
  return HexText(static_cast<uint32_t>(Value), Digits);
}

std::string IntToHex(int64_t Value, int Digits) {
  return HexText(static_cast<uint64_t>(Value), Digits);
}

// The last limit also tells ParseInt to treat hexadecimal text as a 32-bit pattern, so $FFFFFFFF
// gives -1.
bool TryStrToInt(const std::string& S, int32_t& Value) {
  int64_t v;
  if (!ParseInt(S, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                0xFFFFFFFFull, v))
    return false;
  Value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const std::string& S) {
  int32_t v;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

int32_t StrToIntDef(const std::string& S, int32_t Default) {
  int32_t v;
  return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToInt64(const std::string& S, int64_t& Value) {
  return ParseInt(S, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                  std::numeric_limits<uint64_t>::max(), Value);
}

int64_t StrToInt64(const std::string& S) {
  int64_t v;
  if (!TryStrToInt64(S, v)) throw EConvertError("'" + S + "' is not a valid integer value");
  return v;
}

int64_t StrToInt64Def(const std::string& S, int64_t Default) {
  int64_t v;
  return TryStrToInt64(S, v) ? v : Default;
}

// ---- Booleans -----------------------------------------------------------------

std::string BoolToStr(bool B, bool UseBoolStrs) {
  if (UseBoolStrs) return B ? "True" : "False";
  return B ? "-1" : "0";
}

// Takes the two words in any case, and otherwise any number, of which all but zero are true. The
// number is read with the global settings and may have blanks around it; the words may not.
bool TryStrToBool(const std::string& S, bool& Value) {
  if (EqualsNoCase(S, "True")) {
    Value = true;
    return true;
  }
  if (EqualsNoCase(S, "False")) {
    Value = false;
    return true;
  }
  Extended v;
  if (TryStrToFloat(S, v) && !std::isnan(v)) {
    Value = v != 0;
    return true;
  }
  return false;
}

bool StrToBool(const std::string& S) {
  bool v;
  if (!TryStrToBool(S, v)) throw EConvertError("'" + S + "' is not a valid boolean value");
  return v;
}

bool StrToBoolDef(const std::string& S, bool Default) {
  bool v;
  return TryStrToBool(S, v) ? v : Default;
}

// ---- strings ----------------------------------------------------------------------

std::string_view TrimmedView(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlank(S[b]))
    ++b;
  while (e > b && IsBlank(S[e - 1]))
    --e;
  return S.substr(b, e - b);
}

std::string Trim(std::string_view S) {
  return std::string(TrimmedView(S));
}

std::string TrimLeft(std::string_view S) {
  size_t b = 0;
  while (b < S.size() && IsBlank(S[b]))
    ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  size_t e = S.size();
  while (e > 0 && IsBlank(S[e - 1]))
    --e;
  return std::string(S.substr(0, e));
}

// Changes only a to z. Bytes of multi-byte characters are all 0x80 or above, so UTF-8 text stays
// intact; AnsiUpperCase maps other letters as well.
std::string UpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string AnsiUpperCase(std::string_view S) {
  return MapCase(S, UpperCp);
}
std::string AnsiLowerCase(std::string_view S) {
  return MapCase(S, LowerCp);
}

// Letters are compared as capitals, so an underscore sorts after Z and not between the cases.
// Other bytes compare as unsigned values, and on equal beginnings the shorter text comes first.
int CompareText(std::string_view A, std::string_view B) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(A[i]), y = static_cast<unsigned char>(B[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
}

bool SameText(std::string_view A, std::string_view B) {
  return EqualsNoCase(A, B);
}

// The library promises only the sign of its result; callers here get exactly -1, 0 or 1.
int CompareStr(std::string_view A, std::string_view B) {
  int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool SameStr(std::string_view A, std::string_view B) {
  return A == B;
}

int AnsiCompareText(std::string_view A, std::string_view B) {
  return CompareMapped(A, B);
}
bool AnsiSameText(std::string_view A, std::string_view B) {
  return CompareMapped(A, B) == 0;
}
int AnsiCompareStr(std::string_view A, std::string_view B) {
  return CompareStr(A, B);
}
bool AnsiSameStr(std::string_view A, std::string_view B) {
  return A == B;
}

// Without regard to case the search runs on capital copies, but the kept pieces are cut from S
// itself, so their case survives. This holds only because the mapping in UpperCp keeps byte
// lengths.
std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags) {
  // An empty pattern is found at every position without moving on, so replacing all would never
  // end.
  if (OldPattern.empty()) return std::string(S);
  bool ignoreCase = Flags.Contains(rfIgnoreCase);
  std::string hay, needle;
  if (ignoreCase) {
    hay = AnsiUpperCase(S);
    needle = AnsiUpperCase(OldPattern);
  }
  std::string_view h = ignoreCase ? std::string_view(hay) : S;
  std::string_view p = ignoreCase ? std::string_view(needle) : OldPattern;
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t found = h.find(p, pos);
    if (found == std::string_view::npos) break;
    out.append(S.substr(pos, found - pos));
    out.append(NewPattern);
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // replacing aa by b in aaa gives ba.
    pos = found + p.size();
    if (!Flags.Contains(rfReplaceAll)) break;
  }
  out.append(S.substr(pos));
  return out;
}

// Positions and Offset count bytes from 1, and 0 means not found. Looking for b in abcb from
// Offset 3 gives 4, counted from the start of S and not from the offset.
int Pos(std::string_view Sub, std::string_view S, int Offset) {
  if (Sub.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  size_t f = S.find(Sub, static_cast<size_t>(Offset - 1));
  return f == std::string_view::npos ? 0 : static_cast<int>(f) + 1;
}

std::string AnsiQuotedStr(std::string_view S, char Quote) {
  std::string out(1, Quote);
  for (char c : S) {
    out += c;
    if (c == Quote) out += c;
  }
  out += Quote;
  return out;
}

std::string QuotedStr(std::string_view S) {
  return AnsiQuotedStr(S, '\'');
}

// Undoes AnsiQuotedStr: a doubled mark inside becomes a single one, and the first single mark ends
// the text, with anything after it dropped. Text that does not begin with the mark comes back
// unchanged.
std::string AnsiDequotedStr(std::string_view S, char Quote) {
  if (S.empty() || S[0] != Quote) return std::string(S);
  std::string out;
  for (size_t i = 1; i < S.size(); ++i) {
    if (S[i] == Quote) {
      if (i + 1 < S.size() && S[i + 1] == Quote) {
        out += Quote;
        ++i;
      } else {
        return out;
      }
    } else {
      out += S[i];
    }
  }
  return std::string(S); // no closing mark: not quoted text
}

// Cutting AText at the byte length of the other text works without regard to case because both
// forms of a letter have the same length.
bool StartsText(std::string_view ASubText, std::string_view AText) {
  return ASubText.size() <= AText.size() &&
         AnsiSameText(AText.substr(0, ASubText.size()), ASubText);
}

// The size test must come first, as the subtraction would wrap around for a shorter AText.
bool EndsText(std::string_view ASubText, std::string_view AText) {
  return ASubText.size() <= AText.size() &&
         AnsiSameText(AText.substr(AText.size() - ASubText.size()), ASubText);
}

// An empty ASubText is contained in every text.
bool ContainsText(std::string_view AText, std::string_view ASubText) {
  return AnsiUpperCase(AText).find(AnsiUpperCase(ASubText)) != std::string::npos;
}

// Needs no size test: substr stops at the end of a shorter AText, which then differs from
// ASubText.
bool StartsStr(std::string_view ASubText, std::string_view AText) {
  return AText.substr(0, ASubText.size()) == ASubText;
}

bool EndsStr(std::string_view ASubText, std::string_view AText) {
  return ASubText.size() <= AText.size() &&
         AText.substr(AText.size() - ASubText.size()) == ASubText;
}

bool ContainsStr(std::string_view AText, std::string_view ASubText) {
  return AText.find(ASubText) != std::string_view::npos;
}

// ---- date and time --------------------------------------------------------------------

bool IsLeapYear(int Year) {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month) {
  if (Month < 1 || Month > 12) return 0;
  return kMonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

// Refuses dates that do not exist, such as 29 February 1900, and leaves Result alone then.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    return false;
  const int* md = kMonthDays[IsLeapYear(Year) ? 1 : 0];
  int day = Day;
  for (int m = 1; m < Month; ++m)
    day += md[m - 1];
  int64_t y = Year - 1;
  // Counts the days of the full years before this one, with one extra for each leap year, then
  // adds the day within the year. For 1 March 2000 that is 1999 * 365 + 499 - 19 + 4 + 61 =
  // 730180, from which DateDelta moves the zero point to that of TDateTime.
  Result = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + day - DateDelta);
  return true;
}

// Gives the time as a fraction of a day, 06:00 being 0.25. Neither 24:00 nor a leap second of 60
// is accepted.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Result) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 ||
      MSec >= 1000)
    return false;
  Result = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime r;
  if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime r;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, r))
    throw EConvertError("Invalid argument to time encode");
  return r;
}

// Goes through Decode, so a value outside the supported years throws, and a time within half a
// millisecond of midnight counts as the next day. DecodeTime rounds the same way, so the two
// agree.
void DecodeDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
  DateParts p = Decode(Date);
  Year = static_cast<uint16_t>(p.Year);
  Month = static_cast<uint16_t>(p.Month);
  Day = static_cast<uint16_t>(p.Day);
}

void DecodeTime(TDateTime Time, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
  DateParts p = Decode(Time);
  Hour = static_cast<uint16_t>(p.Hour);
  Min = static_cast<uint16_t>(p.Min);
  Sec = static_cast<uint16_t>(p.Sec);
  MSec = static_cast<uint16_t>(p.MSec);
}

void DecodeDateTime(TDateTime Value, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour,
                    uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Min, Sec, MSec);
}

// Shifts the internal numbering by one: 1 is Sunday and 7 is Saturday.
int DayOfWeek(TDateTime Date) {
  return Decode(Date).DayOfWeek + 1;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm lt{};
  localtime_r(&secs, &lt);
  // Date and time come from a single reading of the clock, so they cannot fall on different sides
  // of midnight. A leap second reported as 60 is held at 59, because EncodeTime would throw.
  return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
         EncodeTime(lt.tm_hour, lt.tm_min, std::min(lt.tm_sec, 59),
                    static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() {
  return std::floor(Now());
}

TDateTime Time() {
  TDateTime n = Now();
  return n - std::floor(n);
}

// The value is taken apart once, and nested formats reuse the same parts. Decode throws
// EConvertError for values outside the years 1 to 9999.
std::string FormatDateTime(std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings) {
  std::string out;
  AppendDateTime(out, Fmt, Decode(Value), Settings, 0);
  return out;
}

std::string FormatDateTime(std::string_view Fmt, TDateTime Value) {
  return FormatDateTime(Fmt, Value, FormatSettings);
}

std::string DateTimeToStr(TDateTime Value, const TFormatSettings& Settings) {
  return FormatDateTime("c", Value, Settings);
}

std::string DateTimeToStr(TDateTime Value) {
  return DateTimeToStr(Value, FormatSettings);
}
// The five letters stand for ShortDateFormat of the global settings; the two in TimeToStr stand
// for LongTimeFormat.
std::string DateToStr(TDateTime Value) {
  return FormatDateTime("ddddd", Value);
}
std::string TimeToStr(TDateTime Value) {
  return FormatDateTime("tt", Value);
}

// ---- character sets -------------------------------------------------------------------

void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

char32_t NextUtf8(std::string_view S, size_t& I) {
  unsigned char b = static_cast<unsigned char>(S[I]);
  if (b < 0x80) {
    ++I;
    return b;
  }
  int len;
  char32_t cp, min;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
    min = 0x10000;
  } else {
    ++I;
    return 0xFFFD;
  }
  // The sequence is cut off by the end of the text; this test keeps the loop below from reading
  // beyond it.
  if (I + len > S.size()) {
    ++I;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char c = static_cast<unsigned char>(S[I + k]);
    if ((c & 0xC0) != 0x80) {
      ++I;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Refuses characters written with more bytes than needed, such as E0 80 80, values above the
  // Unicode range and surrogates, which belong to UTF-16 alone.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++I;
    return 0xFFFD;
  }
  I += len;
  return cp;
}

// Counts the bytes that do not continue a character. On valid text that is the number of code
// points; combining marks count separately.
size_t Utf8Length(std::string_view S) {
  size_t n = 0;
  for (char c : S)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

bool IsValidUtf8(std::string_view S) {
  size_t i = 0;
  while (i < S.size()) {
    // Eight plain ASCII bytes at a time: most texts are nearly all of them.
    uint64_t word;
    if (S.size() - i >= sizeof word) {
      // Copying the bytes avoids an unaligned read. Only the top bit of each byte is tested, so
      // the byte order of the machine does not matter.
      std::memcpy(&word, S.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(S[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t start = i;
    char32_t cp = NextUtf8(S, i);
    if (cp == 0xFFFD && i - start == 1) return false;
  }
  return true;
}

// From 0xA0 up, a byte of this character set equals its code point, so only the 32 values from
// 0x80 to 0x9F need the table. No byte is refused.
std::string Win1252ToUtf8(std::string_view Bytes) {
  std::string out;
  out.reserve(Bytes.size() + Bytes.size() / 4);
  for (char ch : Bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else if (b < 0xA0)
      AppendUtf8(out, kWin1252High[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

// Characters that the set does not have become a question mark, and so does each invalid byte, so
// this direction can lose text.
std::string Utf8ToWin1252(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    size_t start = i;
    char32_t cp = NextUtf8(S, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp >= 0xA0 && cp <= 0xFF) {
      out += static_cast<char>(cp);
    } else if (cp == 0xFFFD && i - start == 1) {
      out += '?';
    } else {
      char mapped = '?';
      // The table is searched backwards from code point to byte: U+20AC is found at index 0 and
      // gives 0x80.
      for (int k = 0; k < 32; ++k)
        if (kWin1252High[k] == cp) mapped = static_cast<char>(0x80 + k);
      out += mapped;
    }
  }
  return out;
}

// Text that reads as UTF-8 is kept; anything else is taken as Windows-1252. A lone byte E9 is not
// valid UTF-8 and becomes C3 A9. Plain ASCII is the same either way.
std::string AnsiToUtf8Text(std::string_view Bytes) {
  return IsValidUtf8(Bytes) ? std::string(Bytes) : Win1252ToUtf8(Bytes);
}

std::string Utf16ToUtf8(std::u16string_view S) {
  std::string out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    char32_t c = S[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 &&
        S[i + 1] <= 0xDFFF) {
      // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The second half is then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD; // unpaired surrogate
    }
    AppendUtf8(out, c);
  }
  return out;
}

// A null pointer gives an empty text; otherwise S must end with a zero unit.
std::string Utf16ToUtf8(const char16_t* S) {
  return S ? Utf16ToUtf8(std::u16string_view(S)) : std::string();
}

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string out;
  out.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    char32_t cp = NextUtf8(S, i);
    if (cp >= 0x10000) {
      // The reverse of the pairing in Utf16ToUtf8: 0x1F600 leaves 0xF600, whose upper ten bits
      // give D83D and lower ten DE00. Each invalid input byte arrives as one U+FFFD.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}
