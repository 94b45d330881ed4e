// Number texts in any locale, trailing zeros, base-folder paths, array
// extremes, interpolation helpers and version strings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "vcl/QZUTIL32.h"

namespace {

// Switches the process-wide decimal separator for one test.
class SeparatorScope {
public:
  explicit SeparatorScope(char sep) : saved_(FormatSettings.DecimalSeparator) {
    FormatSettings.DecimalSeparator = sep;
  }
  ~SeparatorScope() { FormatSettings.DecimalSeparator = saved_; }

private:
  char saved_;
};

TEST(HelpersNumberText, NormalizeFloatStrTurnsTheSeparatorIntoTheCurrentOne) {
  struct Case {
    char current;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {'.', "1,5", "1.5"},           {'.', "1.5", "1.5"},         {'.', "abc", "abc"},
      {'.', " -2,5e3 ", " -2.5e3 "}, {'.', "1,234.5", "1,234.5"}, {'.', "12", "12"},
      {',', "1.5", "1,5"},           {',', "1,5", "1,5"},         {',', "1.5E-3", "1,5E-3"},
      {',', "1.234,5", "1.234,5"},
  };
  for (const Case& c : cases) {
    SeparatorScope s(c.current);
    EXPECT_EQ(NormalizeFloatStr(c.text), c.expected) << c.text << " with " << c.current;
  }
}

TEST(HelpersNumberText, PlainNumbersReadWithEitherSeparator) {
  struct Case {
    const char* text;
    long double value;
  };
  const Case cases[] = {
      {"1.5", 1.5L},         {"1,5", 1.5L}, {"-2.5E+3", -2500.0L}, {" 7 ", 7.0L},
      {".5", 0.5L},          {"5.", 5.0L},  {"+3e-2", 0.03L},      {"1e5", 1e5L},
      {"\t-0,25\t", -0.25L}, {"0.1", 0.1L}, {"1e4000", 1e4000L},   {"-0", 0.0L},
  };
  for (const char sep : {'.', ','}) {
    SeparatorScope s(sep);
    for (const Case& c : cases) {
      Extended v = -999;
      ASSERT_TRUE(TryStrToFloatAnyLocale(c.text, v)) << c.text;
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToFloatAnyLocale(c.text), c.value) << c.text;
    }
  }
}

TEST(HelpersNumberText, AnythingButAPlainNumberIsRefused) {
  const char* bad[] = {"",      " ",    "abc",  "1,234.5", "1.2.3", "1,2,3",     "INF",
                       "NAN",   "-INF", "0x1F", "$1F",     "1e",    "1e+",       "--1",
                       "1 000", "1.5x", ".",    "e5",      "+",     "1,000,000", "1.5 kg"};
  for (const char* t : bad) {
    Extended v = 42;
    double d = 42;
    EXPECT_FALSE(TryStrToFloatAnyLocale(t, v)) << t;
    EXPECT_EQ(v, 42) << "value changed by " << t;
    EXPECT_FALSE(TryStrToDoubleAnyLocale(t, d)) << t;
    EXPECT_EQ(StrToFloatDefAnyLocale(t, 7), 7) << t;
    EXPECT_THROW(StrToFloatAnyLocale(t), EConvertError) << t;
  }
}

TEST(HelpersNumberText, DoubleReadingRefusesOverflow) {
  double d = 0;
  ASSERT_TRUE(TryStrToDoubleAnyLocale("0,1", d));
  EXPECT_EQ(d, 0.1);
  EXPECT_FALSE(TryStrToDoubleAnyLocale("1e400", d));
  Extended e = 0;
  EXPECT_TRUE(TryStrToFloatAnyLocale("1e400", e));
}

// The reading as the general route does it: the text normalised, split into
// its parts and written canonically, then read by the runtime's reader.
template <typename T> bool ReadThroughCanonicalText(const std::string& Text, T& Value) {
  const std::string t = Trim(NormalizeFloatStr(Text));
  const char sep = FormatSettings.DecimalSeparator;
  size_t i = 0;
  std::string canonical;
  if (i < t.size() && (t[i] == '+' || t[i] == '-'))
    if (t[i++] == '-') canonical += '-';
  auto digits = [&] {
    const size_t b = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
      ++i;
    return t.substr(b, i - b);
  };
  const std::string intDigits = digits();
  std::string fracDigits;
  if (i < t.size() && t[i] == sep) {
    ++i;
    fracDigits = digits();
  }
  if (intDigits.empty() && fracDigits.empty()) return false;
  canonical +=
      (intDigits.empty() ? "0" : intDigits) + "." + (fracDigits.empty() ? "0" : fracDigits);
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::string expDigits = digits();
    if (expDigits.empty()) return false;
    canonical += (negative ? "E-" : "E+") + expDigits;
  }
  if (i != t.size()) return false;
  TFormatSettings dot;
  dot.DecimalSeparator = '.';
  return TryStrToFloat(canonical, Value, dot);
}

// Plain numbers of every length and power, with either separator, blanks and
// stray characters: the quick reading of short numbers must answer exactly as
// the general route, value bits and refusals alike.
TEST(HelpersNumberText, QuickReadingMatchesTheGeneralRouteBitForBit) {
  std::mt19937_64 rng(52);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  auto digitRun = [&](size_t maxLen) {
    std::string d;
    const size_t n = pick(maxLen + 1);
    const bool zeros = pick(4) == 0;
    for (size_t k = 0; k < n; ++k)
      d += static_cast<char>('0' + (zeros && k < n / 2 ? 0 : pick(10)));
    return d;
  };
  for (const char current : {'.', ','}) {
    SeparatorScope scope(current);
    for (int n = 0; n < 40000; ++n) {
      std::string t = pick(8) == 0 ? " " : "";
      auto sign = [&] {
        if (const char c = "  +-"[pick(4)]; c != ' ') t += c;
      };
      sign();
      t += digitRun(pick(3) == 0 ? 22 : 8);
      if (pick(4) != 0) t += ".,"[pick(2)];
      t += digitRun(pick(3) == 0 ? 22 : 8);
      if (pick(3) == 0) {
        t += "eE"[pick(2)];
        sign();
        t += pick(10) == 0 ? digitRun(8) : std::to_string(pick(60));
      }
      if (pick(8) == 0) t += '\t';
      if (pick(10) == 0) t.insert(pick(t.size() + 1), 1, "x.,+-eE 0"[pick(9)]);
      double d = 42, dRef = 42;
      const bool ok = TryStrToDoubleAnyLocale(t, d);
      ASSERT_EQ(ok, ReadThroughCanonicalText(t, dRef)) << "'" << t << "' with " << current;
      Extended e = 42, eRef = 42;
      ASSERT_EQ(TryStrToFloatAnyLocale(t, e), ReadThroughCanonicalText(t, eRef)) << t;
      if (!ok) continue;
      ASSERT_EQ(std::memcmp(&d, &dRef, sizeof d), 0) << "'" << t << "' with " << current;
      // The 80-bit value without its padding bytes.
      ASSERT_EQ(std::memcmp(&e, &eRef, 10), 0) << "'" << t << "' with " << current;
    }
  }
}

TEST(HelpersNumberText, ConversionErrorNamesTheText) {
  try {
    StrToFloatAnyLocale("12a");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'12a' is not a valid floating point value");
  }
}

TEST(HelpersNumberText, FixDecimalSeparatorChangesTheLastSeparator) {
  EXPECT_EQ(FixDecimalSeparatorStr("1,5"), "1.5");
  EXPECT_EQ(FixDecimalSeparatorStr("12"), "12");
  EXPECT_EQ(FixDecimalSeparatorStr("1,000,5"), "1,000.5");
  {
    SeparatorScope s(',');
    std::string t = "3.25";
    FixDecimalSeparator(t);
    EXPECT_EQ(t, "3,25");
  }
}

TEST(HelpersNumberText, TrimTrailingZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.2300", "1.23"}, {"1.000", "1"},         {"1.2500E+05", "1.25E+05"},
      {"100", "100"},     {"2.000E-03", "2E-03"}, {"0.0", "0"},
      {"-0.500", "-0.5"}, {"10.0", "10"},         {"1.0e+00", "1e+00"},
      {"1.05", "1.05"},   {".000", "0"},          {"1000.", "1000"},
      {"-.000", "-0"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(TrimTrailingZeros(in), out) << in;
  // The exponent part starts at the first "E"; a text with no digit before it
  // (a currency text) stays as it is instead of gaining a leading zero.
  EXPECT_EQ(TrimTrailingZeros("EUR 1.500"), "EUR 1.500");
  SeparatorScope s(',');
  EXPECT_EQ(TrimTrailingZeros("1.500"), "1.500") << "not the current separator";
  EXPECT_EQ(TrimTrailingZeros("1,500"), "1,5");
}

TEST(HelpersPaths, RemoveBasePath) {
  struct Case {
    const char* base;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"/p/proj/", "/p/proj/maps/fan.map", "maps/fan.map"},
      {"/P/Proj/", "/p/proj/maps/fan.map", "maps/fan.map"},
      {"C:/proj/", "C:\\Proj\\maps\\fan.map", "maps\\fan.map"},
      {"/p/proj/", "/q/fan.map", "/q/fan.map"},
      {"/p/maps", "/p/maps2/fan.map", "/p/maps2/fan.map"},
      {"/p/proj", "/p/proj/fan.map", "fan.map"},
      {"", "/p/fan.map", "/p/fan.map"},
      {"/p/proj/", "fan.map", "fan.map"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RemoveBasePath(c.base, c.file), c.expected) << c.base << " | " << c.file;
}

TEST(HelpersPaths, AddBasePath) {
  struct Case {
    const char* base;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"/p/proj/", "maps\\fan.map", "/p/proj/maps/fan.map"},
      {"/p/proj/", "/q/fan.map", "/q/fan.map"},
      {"/p/proj/", "C:\\maps\\fan.map", "C:/maps/fan.map"},
      {"/p/proj/", "/P/PROJ/fan.map", "/P/PROJ/fan.map"},
      {"/p/proj", "fan.map", "/p/proj/fan.map"},
      {"", "fan.map", "fan.map"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddBasePath(c.base, c.file), c.expected) << c.base << " | " << c.file;
  const std::string base = "/home/u/projects/";
  for (const char* f : {"/home/u/projects/a/b.map", "/home/u/other.map"})
    EXPECT_EQ(AddBasePath(base, RemoveBasePath(base, f)), f);
}

// A relative file stored on a case-insensitive system is found here in the
// case it really has, folders included; a name that matches nothing is kept.
TEST(HelpersPaths, AddBasePathFindsStoredNamesInAnotherCase) {
  zol::test::TempDir dir;
  ForceDirectories(dir.File("Maps"));
  WriteFileBytes(dir.File("Maps/Fan.map"), "1");
  WriteFileBytes(dir.File("fan.map"), "22");
  WriteFileBytes(dir.File("FAN.MAP"), "333");
  const std::string base = dir.Path();
  struct Case {
    const char* stored;
    std::string expected;
  };
  const Case cases[] = {
      {"maps\\FAN.MAP", dir.File("Maps/Fan.map")},
      {"Maps/Fan.map", dir.File("Maps/Fan.map")},
      {"fan.map", dir.File("fan.map")}, // the exact name wins over another case
      {"FAN.MAP", dir.File("FAN.MAP")},
      {"maps\\missing.map", dir.File("maps/missing.map")},
      {"other/fan.map", dir.File("other/fan.map")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddBasePath(base, c.stored), c.expected) << c.stored;
    // The stamp asked for is that of the file the name was made into (none
    // for a name that matches nothing), whichever way it was found.
    TFileStamp stamp{123, 456};
    EXPECT_EQ(AddBasePath(base, c.stored, &stamp), c.expected) << c.stored;
    EXPECT_EQ(stamp, FileStampOf(c.expected)) << c.stored;
  }
  EXPECT_EQ(FileStampOf(dir.File("FAN.MAP")).Size, 3);
  EXPECT_EQ(FileStampOf(dir.File("maps/missing.map")).Size, -1);
  EXPECT_EQ(FileStampOf(dir.File("Maps")).Size, -1); // a folder is no file
  TFileStamp absolute;
  EXPECT_EQ(AddBasePath(base, dir.File("fan.map"), &absolute), dir.File("fan.map"));
  EXPECT_EQ(absolute.Size, 2);
}

TEST(HelpersArrays, ArrayMinMaxStartFromTheFirstValue) {
  const std::vector<double> small{5, 3, 9};
  EXPECT_EQ(ArrayMin(small.data(), 3), 3);
  EXPECT_EQ(ArrayMax(small.data(), 3), 9);
  EXPECT_EQ(ArrayMax(small.data(), 2), 5) << "only the first N values count";
  const std::vector<double> large{2e20, 3e20};
  EXPECT_EQ(ArrayMin(large.data(), 2), 2e20);
  const std::vector<double> negative{-3e20, -5e20};
  EXPECT_EQ(ArrayMax(negative.data(), 2), -3e20);
  EXPECT_EQ(ArrayMin(nullptr, 0), 1e20);
  EXPECT_EQ(ArrayMax(small.data(), 0), -1e20);
}

TEST(HelpersInterpolation, LinearInterpolate) {
  EXPECT_DOUBLE_EQ(LinearInterpolate(1.5, 1, 10, 2, 20), 15);
  EXPECT_DOUBLE_EQ(LinearInterpolate(3, 1, 10, 2, 20), 30) << "extrapolation";
  EXPECT_EQ(LinearInterpolate(1, 1, 10, 1, 20), 10) << "equal abscissae";
  EXPECT_EQ(LinearInterpolate(5, 1, 10, 1, 20), 10);
  // Extended intermediates: the Double result is the correctly rounded one.
  EXPECT_EQ(LinearInterpolate(0.3, 0, 0, 1, 1), 0.3);
}

TEST(HelpersInterpolation, QuadraticCoefficients) {
  struct Case {
    double x1, y1, x2, y2, x3, y3;
    double A, B, C;
    bool ok;
  };
  const Case cases[] = {
      {0, 1, 1, 3, 2, 7, 1, 1, 1, true},          // parabola x^2 + x + 1
      {-1, 6, 0, 1, 2, 9, 3, -2, 1, true},        // 3x^2 - 2x + 1
      {0, 1, 1, 3, 1, 5, 0, 2, 1, false},         // x2 = x3: line through 1 and 2
      {0, 1, 1, 3, 0, 9, 0, 2, 1, false},         // x1 = x3: line through 1 and 2
      {0, 1, 0, 5, 2, 7, 0, 3, 1, false},         // x1 = x2: line through 1 and 3
      {2, 4, 2, 5, 2 + 1e-15, 6, 0, 0, 4, false}, // all coincide: constant y1
  };
  for (const Case& c : cases) {
    double A = -1, B = -1, C = -1;
    EXPECT_EQ(QuadraticCoefficients(A, B, C, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.ok);
    EXPECT_NEAR(A, c.A, 1e-12) << c.x1 << "," << c.x2 << "," << c.x3;
    EXPECT_NEAR(B, c.B, 1e-12) << c.x1 << "," << c.x2 << "," << c.x3;
    EXPECT_NEAR(C, c.C, 1e-12) << c.x1 << "," << c.x2 << "," << c.x3;
  }
}

TEST(HelpersVersion, OnlyTheLibraryCarriesTheBuildVersion) {
  const std::string self = zol::ModuleFileName();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(GetFileVersionString(self, 2), ZOL_VERSION_STRING);
  EXPECT_EQ(GetFileVersionString(self, 8), ZOL_VERSION_STRING);
  EXPECT_EQ(std::string(VersionKeys[2]), "FileVersion");
  EXPECT_EQ(GetFileVersionString(self, 0), "");
  EXPECT_EQ(GetFileVersionString(self, 10), "");
  EXPECT_EQ(GetFileVersionString(self, -1), "");
  EXPECT_EQ(GetFileVersionString("/etc/hostname", 2), "");
  EXPECT_EQ(GetFileVersionString("", 2), "");
}

} // namespace
