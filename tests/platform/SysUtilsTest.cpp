// Formatting, parsing, string, date and character-set routines of the
// runtime layer. Each table holds the cases that decide a rule.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SysUtils.h"
#include "platform/TextCase.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct FloatCase {
  const char* fmt;
  double value;
  const char* expected;
};

TEST(FormatFloat, PatternTable) {
  const FloatCase cases[] = {
      // Rounding: half away from zero on the exact decimal expansion.
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},
      {"0.00", 1.005, "1.00"}, // stored as 1.00499999999999989...
      {"0.00", 2.675, "2.67"}, // stored as 2.67499999999999982...
      {"0.00", 0.005, "0.01"}, // stored as 0.00500000000000000010...
      {"0", 0.5, "1"},
      {"0", 1.5, "2"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.0", 9.96, "10.0"},
      // The classic table of patterns for 1234, -1234, 0.5 and 0.
      {"", 1234, "1234"},
      {"", -1234, "-1234"},
      {"", 0.5, "0.5"},
      {"", 0, "0"},
      {"0", 1234, "1234"},
      {"0", -1234, "-1234"},
      {"0", 0, "0"},
      {"0.00", 1234, "1234.00"},
      {"0.00", -1234, "-1234.00"},
      {"0.00", 0.5, "0.50"},
      {"0.00", 0, "0.00"},
      {"#.##", 1234, "1234"},
      {"#.##", -1234, "-1234"},
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"#,##0.00", 1234, "1,234.00"},
      {"#,##0.00", -1234, "-1,234.00"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0.00;(#,##0.00)", 1234, "1,234.00"},
      {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
      {"#,##0.00;(#,##0.00)", 0, "0.00"},
      {"#,##0.00;;Zero", -1234, "-1,234.00"},
      {"#,##0.00;;Zero", 0, "Zero"},
      {"0.000E+00", 1234, "1.234E+03"},
      {"0.000E+00", -1234, "-1.234E+03"},
      {"0.000E+00", 0.5, "5.000E-01"},
      {"0.000E+00", 0, "0.000E+00"},
      {"#.###E-0", 1234, "1.234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"#.###E-0", 0, "0E0"},
      // Optional decimals as the reports use them.
      {"#0.000###", 1.5, "1.500"},
      {"#0.000###", 0.1234, "0.1234"},
      {"#0.000###", 0.12345678, "0.123457"},
      {"#0.000###", 0.0000015, "0.000002"},
      {"#0.000###", 0.0000005, "0.000"}, // stored as 4.99999999999999977e-7
      {"#0.000###", 12, "12.000"},
      {"#0.000###", 0.00000004, "0.000"},
      {"#0.0#", 1.25, "1.25"},
      {"#0.0#", 1, "1.0"},
      // Thousands separators.
      {"#,##0", 1234567.89, "1,234,568"},
      {"#,##0", -999.5, "-1,000"},
      {"#,##0", 123, "123"},
      {"#,##0", 123456789012345678.0, "123,456,789,012,345,680"},
      // Exponent forms.
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00e-00", 0.00012345, "1.23e-04"},
      {"0.00E-00", 12345, "1.23E04"},
      {"00.0E+0", 12345, "12.3E+3"},
      {"0.0E+00", 9.96, "1.0E+01"},
      {"0.0E+000", 1e-100, "1.0E-100"},
      // Sections: empty ones fall back to the first, which then carries the sign.
      {"0.0;;", -2, "-2.0"},
      {"0.0;;", 0, "0.0"},
      {"0.0;(0.0);nil", 0, "nil"},
      {"0.0;(0.0);nil", -2, "(2.0)"},
      // Negative zero and values that round to zero have no sign.
      {"0.00", -0.0, "0.00"},
      {"0.00", -0.001, "0.00"},
      {"0.00;(0.00)", -0.001, "0.00"},
      {"0.0;-0.0;zero", -0.01, "zero"},
      // Literals, quoted or not; a quoted ";" does not split sections.
      {"'Value: '0.0' kg'", 3.14159, "Value: 3.1 kg"},
      {"\"#\"0", 5, "#5"},
      {"0.0' ; '", 2, "2.0 ; "},
      {"0.0 m", 2, "2.0 m"},
      {"00-00", 1234, "12-34"},
      {".00", 12.5, "12.50"},
      // The 18-digit limit: more decimals than digits show zeros; 1e18 and up is general.
      {"0.00000000000000000000", 1.0 / 3, "0.33333333333333331500"},
      {"0", 1e18, "1E18"},
      {"#,##0.00", -2.5e20, "-2.5E20"},
      // Special values.
      {"0.00", kNaN, "NAN"},
      {"0.00", kInf, "INF"},
      {"0.00", -kInf, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.fmt, c.value), c.expected) << "pattern \"" << c.fmt << "\"";
}

TEST(FormatFloat, UsesSettingsSeparators) {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, fs), "1.234.567,89");
  EXPECT_EQ(FormatFloat("0.00E+00", 0.5, fs), "5,00E-01");
  EXPECT_EQ(FormatFloat("0.00", 0.5), "0.50"); // the process-wide settings keep "."
}

TEST(FloatToStr, GeneralFifteenDigits) {
  const struct {
    long double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {100.0 / 3, "33.3333333333333"},
      {12345.678, "12345.678"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"},
      {999999999999999.9, "1E15"}, // rounds up into the exponent form
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1e100, "-1E100"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {1e-300, "1E-300"},
      {5e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {1.0L / 3, "0.333333333333333"},
      {kNaN, "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStr(c.value), c.expected) << static_cast<double>(c.value);
}

// Whole numbers within the precision are their digits, as the pattern "0"
// writes them; one more digit than the precision takes the exponent form.
TEST(FloatToStr, WholeNumbersWithinThePrecision) {
  for (long double v = 1; v < 1e15L; v = v * 7 + 3)
    for (long double x : {v, -v, v - 1})
      EXPECT_EQ(FloatToStr(x), FormatFloat("0", x)) << static_cast<double>(x);
  EXPECT_EQ(FloatToStrF(999.0, ffGeneral, 3, 0), "999");
  EXPECT_EQ(FloatToStrF(-1000.0, ffGeneral, 3, 0), "-1E3");
  EXPECT_EQ(FloatToStrF(123456789012345678.0L, ffGeneral, 18, 0), "123456789012345678");
  EXPECT_EQ(FloatToStrF(1e18L, ffGeneral, 18, 0), "1E18");
  EXPECT_EQ(FloatToStr(999999999999999.0), "999999999999999");
}

// FloatToDecimal's digits against the C library's exact expansion, rounded
// half up to the precision (and the decimals) asked for, over many values:
// doubles and long doubles of every mantissa length, including those with
// few significant bits (whole numbers, powers of two, halves) whose trailing
// zero bits the conversion counts.
TEST(FloatToDecimal, DigitsMatchExactExpansion) {
  auto expected = [](long double v, int precision, int decimals, TFloatRec& r) {
    r = TFloatRec();
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.300Le", std::fabs(v)); // exact for these magnitudes
    std::string s(buf);
    const size_t e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    int exp10 = std::atoi(s.c_str() + e + 1) + 1;
    while (!digits.empty() && digits.back() == '0')
      digits.pop_back();
    int keep = std::min(precision, 18);
    if (decimals < 9999) keep = std::min(keep, exp10 + decimals);
    if (keep < static_cast<int>(digits.size())) {
      if (keep < 0) {
        digits.clear();
      } else {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        int k = keep - 1;
        for (; up && k >= 0 && digits[k] == '9'; --k)
          digits[k] = '0';
        if (up && k >= 0) ++digits[k];
        if (up && k < 0) {
          digits.insert(digits.begin(), '1');
          ++exp10;
        }
        while (!digits.empty() && digits.back() == '0')
          digits.pop_back();
      }
    }
    r.Digits = digits;
    r.Exponent = digits.empty() ? 0 : exp10;
    r.Negative = !digits.empty() && v < 0;
  };
  std::vector<long double> values = {1, 2, 0.5, 0.25, 3, 1024, 1e15, 0.1, 1.0L / 3, 123456.789, 9.5,
                                     0.125, 99.5, 0.0625, 7e-10L, 1.0L / 1024,
                                     // doubles just below or above a half of the last kept digit
                                     2.675, 1.005, 0.15, 8.5, 0.45, 1e23, 0.3,
                                     // doubles next to powers of ten, whose first digit's
                                     // place a rounding to fewer digits moves
                                     std::nextafter(10.0, 0.0), std::nextafter(1000.0, 0.0),
                                     std::nextafter(1.0, 2.0), 0.995, 9.9995, 0.0995, 10, 100};
  uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  for (int i = 0; i < 1500; ++i) {
    // A mantissa of 1 to 64 significant bits at an exponent of -50 to 50.
    const int bits = 1 + static_cast<int>(next() % 64);
    const uint64_t m = (next() | 1ull << 63) >> (64 - bits) | 1;
    const int e2 = static_cast<int>(next() % 101) - 50 - bits;
    long double v = std::ldexp(static_cast<long double>(m), e2);
    if (i % 2) v = static_cast<double>(v);
    values.push_back(i % 3 ? v : -v);
  }
  for (long double v : values)
    for (int precision : {1, 2, 3, 4, 12, 15, 16, 17, 18})
      for (int decimals : {9999, 0, 1, 2, 3, 10, -2}) {
        TFloatRec got, want;
        FloatToDecimal(got, v, precision, decimals);
        expected(v, precision, decimals, want);
        ASSERT_EQ(got.Digits, want.Digits) << static_cast<double>(v) << " " << precision;
        ASSERT_EQ(got.Exponent, want.Exponent) << static_cast<double>(v) << " " << precision;
        ASSERT_EQ(got.Negative, want.Negative) << static_cast<double>(v);
      }
}

TEST(FloatToStrF, Formats) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), "1,234.57");
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
  EXPECT_EQ(FloatToStrF(123.456, ffFixed, 4, 2), "123.50"); // 4 significant digits
  EXPECT_EQ(FloatToStrF(1.5, ffExponent, 4, 2), "1.500E+00");
  EXPECT_EQ(FloatToStrF(-0.00123, ffExponent, 3, 0), "-1.23E-3");
  EXPECT_EQ(FloatToStrF(0.0, ffExponent, 3, 1), "0.00E+0");
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), "$1,234.50");
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "($1,234.50)");
  EXPECT_EQ(FloatToStrF(12345.0, ffGeneral, 3, 0), "1.23E4");
  EXPECT_EQ(FloatToStrF(1234.0, ffGeneral, 4, 0), "1234");
  EXPECT_EQ(FloatToStrF(1e-7, ffGeneral, 15, 2), "1E-07");
  EXPECT_EQ(FloatToStrF(kNaN, ffFixed, 15, 2), "NAN");
  EXPECT_EQ(FloatToStrF(-kInf, ffNumber, 15, 2), "-INF");
}

TEST(Format, Table) {
  const struct {
    const char* fmt;
    std::vector<TVarRec> args;
    const char* expected;
  } cases[] = {
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.3d", {-5}, "-005"},
      {"%d", {int64_t(-9000000000)}, "-9000000000"},
      {"%u", {-1}, "4294967295"},
      {"%x", {255}, "FF"},
      {"%.4X", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%s", {"abc"}, "abc"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%.2s", {std::string("abcdef")}, "ab"},
      {"%3s|", {"é"}, "  é|"}, // widths count characters, not bytes
      {"%s", {'x'}, "x"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%s %0:s %s", {"a", "b"}, "a a b"},
      {"%*d", {5, 42}, "   42"},
      {"%-*.*f|", {8, 2, 3.14159}, "3.14    |"},
      {"%f", {1.0}, "1.00"},
      {"%.0f", {2.5}, "3"},
      {"%.3f", {1.0005}, "1.000"},
      {"%12.5f", {-1.5}, "    -1.50000"},
      {"%f6.1", {3.14159}, "3.146.1"},
      {"%.2f", {-0.001}, "0.00"},
      {"%e", {1.5}, "1.50000000000000E+000"},
      {"%.3e", {-1234.5}, "-1.23E+003"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1.0 / 3}, "0.333333333333333"},
      {"%g", {1e20}, "1E20"},
      {"%g", {0.000001}, "1E-6"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234567.891}, "1,234,568"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-1234.5}, "($1,234.50)"},
      {"100%%", {}, "100%"},
      {"Error 1  %5d    %-s", {3, "abc"}, "Error 1      3    abc"},
      {"%p", {reinterpret_cast<const void*>(0x1234)}, "0000000000001234"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
  EXPECT_EQ(Format("%s=%d", {std::string("n"), 7}), "n=7");
}

TEST(Format, RejectsMismatchAndBadFormats) {
  const struct {
    const char* fmt;
    std::vector<TVarRec> args;
  } cases[] = {
      {"%d", {1.5}}, {"%f", {1}}, {"%s", {1}}, {"%x", {"a"}},     {"%d", {}},
      {"%y", {1}},   {"%", {}},   {"%5", {1}}, {"%*d", {"a", 1}},
  };
  for (const auto& c : cases)
    EXPECT_THROW(Format(c.fmt, c.args), EConvertError) << c.fmt;
  try {
    Format("%d", {1.5});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Format '%d' invalid or incompatible with argument");
  }
  try {
    Format("%s %s", {"a"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "No argument for format '%s %s'");
  }
}

// Short numbers are read by a quicker route than long or extreme ones; every
// route must give the correctly rounded value, the very bits of from_chars.
TEST(StrToFloat, EveryRouteGivesTheCorrectlyRoundedBits) {
  auto same = [](const std::string& text) {
    long double expected = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(r.ec, std::errc()) << text;
    Extended v = 0;
    ASSERT_TRUE(TryStrToFloat(text, v)) << text;
    EXPECT_EQ(std::memcmp(&v, &expected, 10), 0) << text;
    double d = 0;
    ASSERT_TRUE(TryStrToFloat(text, d)) << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(static_cast<double>(expected)))
        << text;
  };
  for (const char* text : {"-0", "0.0", "-0.000", "1", "0.1", "0.3", "2.675", "1e27", "1e-27",
                           "9999999999999999999", "99999999999999999999", "0.1e-26", "1e28",
                           "1e-28", "123456789012345678.9", "1.7976931348623157e308",
                           "4.9406564584124654e-324", "00000000000000000000001.5", "1e000005"})
    same(text);
  // Random digits, decimal points and exponents around the route's limits.
  uint64_t seed = 12345;
  auto next = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string text = next(4) == 0 ? "-" : "";
    const uint64_t n = 1 + next(22), point = next(n + 1);
    for (uint64_t i = 0; i < n; ++i) {
      if (i == point && i > 0) text += '.';
      text += static_cast<char>('0' + next(10));
    }
    if (next(2) == 0) text += "e" + std::to_string(static_cast<int>(next(70)) - 35);
    same(text);
  }
}

TEST(StrToFloat, AcceptedAndRejected) {
  const struct {
    const char* text;
    double value;
  } accepted[] = {
      {"1.5", 1.5}, {" 1.5 ", 1.5},  {"-2", -2},    {"+3.25e2", 325}, {"1E-3", 0.001},
      {".5", 0.5},  {"5.", 5},       {"1e+2", 100}, {"\t7\r\n", 7},   {"0.1", 0.1},
      {"-0", -0.0}, {"1e-400", 0.0}, {"INF", kInf}, {"-inf", -kInf},
  };
  for (const auto& c : accepted) {
    double v = -99;
    EXPECT_TRUE(TryStrToFloat(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  Extended nan = 0;
  EXPECT_TRUE(TryStrToFloat("NaN", nan));
  EXPECT_TRUE(std::isnan(nan));

  const char* rejected[] = {"",  " ",   "1,5", "1.5.2", "abc",    "1e",   "e5",
                            ".", "1 2", "--1", "0x10",  "1e5000", "1.5x", "+"};
  for (const char* text : rejected) {
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(text, v)) << text;
  }
  // Beyond a Double but within an Extended.
  double d = 0;
  Extended x = 0;
  EXPECT_FALSE(TryStrToFloat("1e400", d));
  EXPECT_TRUE(TryStrToFloat("1e400", x));

  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_EQ(StrToFloat("1,5", comma), 1.5L);
  EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
  EXPECT_EQ(StrToFloatDef("x", 7), 7.0L);
  try {
    StrToFloat("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'abc' is not a valid floating point value");
  }
}

TEST(StrToFloat, RoundTripsFloatToStrOfDoubles) {
  for (double v : {0.1, 1.0 / 3, 123.456, -9.87654321e-12, 6.02214076e23}) {
    double back = 0;
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back));
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
  }
}

TEST(IntegerText, ParseAndFormat) {
  const struct {
    const char* text;
    int32_t value;
  } accepted[] = {{"42", 42},
                  {" 42", 42},
                  {"-42", -42},
                  {"+7", 7},
                  {"$FF", 255},
                  {"0x1f", 31},
                  {"2147483647", 2147483647},
                  {"-2147483648", INT32_MIN}};
  for (const auto& c : accepted)
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  for (const char* text : {"2147483648", "42 ", "4.2", "", "abc", "-", "$", "1e3"}) {
    int32_t v;
    EXPECT_FALSE(TryStrToInt(text, v)) << text;
  }
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  EXPECT_EQ(StrToInt64("-9000000000"), -9000000000LL);
  try {
    StrToInt("4.2");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'4.2' is not a valid integer value");
  }
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t(-1), 1), "FFFFFFFFFFFFFFFF");
}

TEST(Booleans, TextBothWays) {
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_TRUE(StrToBool("-1"));
  EXPECT_FALSE(StrToBool("FALSE"));
  EXPECT_FALSE(StrToBool("0"));
  EXPECT_THROW(StrToBool("yes"), EConvertError);
  EXPECT_TRUE(StrToBoolDef("yes", true));
}

TEST(Strings, TrimCaseAndCompare) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \x01"), "  a");
  EXPECT_EQ(UpperCase("abcé"), "ABCé");
  EXPECT_EQ(LowerCase("ABCÉ"), "abcÉ");
  EXPECT_EQ(AnsiUpperCase("abcé ÿ ß œ ж"), "ABCÉ Ÿ ß Œ Ж");
  EXPECT_EQ(AnsiLowerCase("ÀÉÎ Ω Ł"), "àéî ω ł");
  EXPECT_EQ(AnsiUpperCase("a\xFF"), "A\xFF"); // invalid bytes are kept
  EXPECT_TRUE(SameText("Abc", "aBC"));
  EXPECT_FALSE(SameText("Abc", "aBCd"));
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_GT(CompareStr("a", "B"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_TRUE(AnsiSameText("Émile", "éMILE"));
  EXPECT_FALSE(SameText("Émile", "émile")); // ASCII only
}

TEST(Strings, ReplaceQuoteAndSearch) {
  EXPECT_EQ(StringReplace("aXbXc", "X", "-", {}), "a-bXc");
  EXPECT_EQ(StringReplace("aXbXc", "X", "-", {rfReplaceAll}), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "--", {rfReplaceAll, rfIgnoreCase}), "a--b--c");
  EXPECT_EQ(StringReplace("Ébé", "é", "e", {rfReplaceAll, rfIgnoreCase}), "ebe");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", {rfReplaceAll}), "aaaaaa");
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(AnsiDequotedStr("abc", '\''), "abc");
  EXPECT_EQ(AnsiDequotedStr("'abc", '\''), "'abc");
  EXPECT_EQ(AnsiDequotedStr("\"a\"\"b\"", '"'), "a\"b");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_TRUE(StartsText("ab", "ABC"));
  EXPECT_FALSE(StartsText("abcd", "abc"));
  EXPECT_TRUE(EndsText("BC", "abc"));
  EXPECT_TRUE(ContainsText("Hello", "LL"));
  EXPECT_FALSE(ContainsText("Hello", "x"));
}

TEST(Dates, EncodeDecode) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  try {
    EncodeDate(2023, 2, 29);
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Invalid argument to date encode");
  }

  for (int day = 1; day < 3000000; day += 97) {
    TDateTime dt = day - DateDelta;
    uint16_t y, m, d;
    DecodeDate(dt, y, m, d);
    ASSERT_EQ(EncodeDate(y, m, d), dt) << y << "-" << m << "-" << d;
  }
  uint16_t y, m, d, h, n, s, ms;
  DecodeDateTime(EncodeDate(2024, 3, 5) + EncodeTime(6, 30, 15, 250), y, m, d, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}),
            (std::vector<int>{2024, 3, 5, 6, 30, 15, 250}));
  // Before 1899-12-30 the day counts down and the fraction is still the time.
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n}), (std::vector<int>{1899, 12, 29, 6, 0}));
  // Rounded to the millisecond, which may carry into the next day.
  DecodeDateTime(0.99999999999, y, m, d, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 31, 0, 0, 0, 0}));
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2); // Monday
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
  EXPECT_EQ(Date(), std::floor(Date()));
  // Values no date can hold are refused, not taken apart.
  for (TDateTime bad :
       {double(NAN), double(INFINITY), -1e300, 1e300, EndOfDateTime, MinDateTime - 1}) {
    EXPECT_THROW(DecodeDateTime(bad, y, m, d, h, n, s, ms), EConvertError) << bad;
    EXPECT_THROW(DateTimeToStr(bad), EConvertError) << bad;
  }
  DecodeDate(EndOfDateTime - 0.5, y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{9999, 12, 31}));
  DecodeDate(MinDateTime, y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{1, 1, 1}));
}

TEST(Dates, FormatDateTime) {
  TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  const struct {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"YYYY-MM-DD", "2024-03-05"},
      {"h:mm  mmmm d, yyyy", "14:07  March 5, 2024"},
      {"dd-mm-yyy hh:mm:ss", "05-03-2024 14:07:09"},
      {"d/m/yy", "5/3/24"},
      {"ddd dddd mmm", "Tue Tuesday Mar"},
      {"mm", "03"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh:nn ampm", "02:07 PM"},
      {"z", "45"},
      {"'Date:' yyyy \"y\"", "Date: 2024 y"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.fmt, t), c.expected) << c.fmt;
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "3/5/2024");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 5, 0, 0)), "12:05 am");
  EXPECT_EQ(DateTimeToStr(t), "3/5/2024 2:07:09 PM");
  TFormatSettings fs;
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", t, fs), "05-03-2024 14.07");
}

TEST(CharacterSets, Windows1252AndUtf8) {
  EXPECT_EQ(Win1252ToUtf8("\x80\xE9\x9F\x41"), "€éŸA");
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  EXPECT_TRUE(IsValidUtf8(Win1252ToUtf8(all)));
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToWin1252("日本"), "??");
  EXPECT_EQ(Utf8ToWin1252("a\xFF"
                          "b"),
            "a?b");
  EXPECT_EQ(Utf8ToWin1252("€"), "\x80");

  const struct {
    const char* text;
    bool valid;
  } utf8[] = {{"abc", true},
              {"é", true},
              {"\xF0\x9F\x98\x80", true},
              {"\xC3", false},
              {"\xC0\x80", false},
              {"\xED\xA0\x80", false},
              {"\xF4\x90\x80\x80", false},
              {"caf\xE9", false}};
  for (const auto& c : utf8)
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
  EXPECT_EQ(AnsiToUtf8Text("caf\xE9"), "café");
  EXPECT_EQ(AnsiToUtf8Text("café"), "café");

  EXPECT_EQ(Utf16ToUtf8(u"aé€😀"), "aé€😀");
  EXPECT_EQ(Utf8ToUtf16("aé€😀"), u"aé€😀");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD"
                               "b");
  EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

// Plain ASCII is passed over eight bytes at a time: a sequence anywhere in
// a longer text, across those eight-byte steps or at the very end, is judged
// as it is alone.
TEST(CharacterSets, ASequenceIsJudgedWhereverItStands) {
  const struct {
    std::string seq;
    bool valid;
  } seqs[] = {{"\xC3\xA9", true},      {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
              {"\xC3", false},         {"\xE9", false},        {"\xC0\x80", false},
              {"\xED\xA0\x80", false}, {"\x80", false},        {"\xE2\x82", false}};
  for (const auto& c : seqs)
    for (size_t before = 0; before <= 17; ++before)
      for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
        const std::string text = std::string(before, 'a') + c.seq + std::string(after, 'b');
        EXPECT_EQ(IsValidUtf8(text), c.valid) << before << " " << after;
      }
  EXPECT_TRUE(IsValidUtf8(std::string(1000, 'x')));
  EXPECT_FALSE(IsValidUtf8(std::string(1000, 'x') + "\xFF"));
}

// The hash of a file's bytes, kept beside a file to check it later, is FNV-1a
// byte by byte whichever way it is taken: runs of zeros at any offset, tails
// shorter than a word, and a file read in pieces.
TEST(HashBytes, IsByteWiseFnv1aForZeroRunsTailsAndPieces) {
  auto byteWise = [](uint64_t h, const std::string& s) {
    for (unsigned char c : s)
      h = (h ^ c) * 1099511628211ull;
    return h;
  };
  std::string mixed;
  for (int i = 0; i < 300; ++i)
    mixed += (i / 17) % 3 == 0 ? std::string(static_cast<size_t>(i % 23), '\0')
                               : std::string(1, static_cast<char>(i * 37));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"one zero", std::string(1, '\0')},
      {"seven zeros", std::string(7, '\0')},
      {"a word of zeros", std::string(8, '\0')},
      {"a page of zeros", std::string(4096, '\0')},
      {"zeros then a byte", std::string(15, '\0') + "x"},
      {"a byte then zeros", "x" + std::string(16, '\0')},
      {"high bytes", "\xff\x80\x01\x00\x00\x00\x00\x00\x00\x00\x00\xfe"},
      {"text", "the rows of a run"},
      {"mixed runs", mixed},
  };
  for (const uint64_t start : {14695981039346656037ull, 1469598103934665603ull}) {
    for (const auto& [name, bytes] : cases) {
      EXPECT_EQ(zol::HashBytesOn(start, bytes.data(), bytes.size()), byteWise(start, bytes))
          << name;
      // Carried on over pieces cut anywhere (a word split between reads).
      for (size_t cut : {size_t{1}, size_t{3}, size_t{8}, size_t{13}}) {
        if (cut > bytes.size()) continue;
        const uint64_t first = zol::HashBytesOn(start, bytes.data(), cut);
        EXPECT_EQ(zol::HashBytesOn(first, bytes.data() + cut, bytes.size() - cut),
                  byteWise(start, bytes))
            << name << " cut at " << cut;
      }
    }
  }
}

} // namespace
