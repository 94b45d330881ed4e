// The unit tables and the value formatting of the field library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "vcl/NumInp.h"
#include "vcl/QZUTIL32.h"

namespace {

// A NaN compares unequal to everything, itself included, so an expected result can't be NaN in an
// EXPECT_EQ. The tests use it as input and check with std::isnan where it has to survive.
const Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// Every test starts from and leaves the built-in tables.
class UnitTables : public ::testing::Test {
protected:
  // The tables are global and several tests write to them. TearDown also runs after a failed
  // ASSERT, so a changed entry can't reach whatever runs next in the same process.
  void SetUp() override { InitParTypeTables(); }
  void TearDown() override { InitParTypeTables(); }
};

TEST_F(UnitTables, StartUpFillsTheWorkingTablesFromTheDefaults) {
  for (int p = 0; p < ParTypeCount; ++p)
    for (int u = 0; u < UnitSystemCount; ++u) {
      EXPECT_EQ(ParTypeFormats[p][u], DefaultParTypeFormats[p][u]) << p << "," << u;
      EXPECT_EQ(ParTypeUnits[p][u], DefaultParTypeUnits[p][u]) << p << "," << u;
      EXPECT_EQ(ParTypeFactors[p][u], DefaultParTypeFactors[p][u]) << p << "," << u;
    }
  // The same entry is changed in all three tables, so a reset that skipped one of them would show.
  // The values expected afterwards are written out instead of read from the defaults, which also
  // catches a default that was itself altered.
  ParTypeFormats[ptPress][usSI] = "0.0";
  ParTypeUnits[ptPress][usSI] = "[mbar]";
  ParTypeFactors[ptPress][usSI] = 100;
  InitParTypeTables();
  EXPECT_EQ(ParTypeFormats[ptPress][usSI], "0.000##");
  EXPECT_EQ(ParTypeUnits[ptPress][usSI], "[bar]");
  EXPECT_EQ(ParTypeFactors[ptPress][usSI], 100000);
}

TEST_F(UnitTables, OrdinalsAndRowsThatOtherUnitsRelyOn) {
  EXPECT_EQ(ptPress, 19);
  EXPECT_EQ(ptTemp, 26);
  EXPECT_EQ(pthtcoef, 33);
  EXPECT_EQ(usImperial, 1);
  // A factor is the SI value of one display unit: 1 kg/(kW h) is 1 kg per 1000 W times 3600 s,
  // hence 1/3600000. The comparison is exact, so the table must hold the same double as the
  // quotient, not a shortened decimal.
  EXPECT_EQ(ParTypeFactors[ptSFCshaft][usSI], 1.0 / 3600000);
  EXPECT_EQ(ParTypeFactors[ptTSFC][usSI], 1.0 / 3600);
  EXPECT_EQ(ParTypeFactors[ptTemp][usImperial], 5.0 / 9);
  EXPECT_EQ(ParTypeFormats[ptMomInertia][usImperial], "0.###");
  EXPECT_EQ(ParTypeFormats[ptPress][usImperial], "0.0###");
  EXPECT_EQ(ParTypeUnits[ptArea][usSI], "[m²]");
  EXPECT_EQ(ParTypeUnits[ptNone][usSI], "");
  // 47.88 converts lbf s/ft² (not lb/(s ft)) to N s/m²; the label says so.
  EXPECT_EQ(ParTypeUnits[ptMu][usImperial], "[lbf s/ft2]");
  EXPECT_EQ(ParTypeFactors[ptMu][usImperial], 47.88);
}

// Every row of the built-in table, in ordinal order: a mistyped factor or
// pattern would shift every value that is shown or stored in that unit.
TEST_F(UnitTables, BuiltInTableRowByRow) {
  // One row holds both unit systems of a parameter type. Display value times factor gives SI, so 1
  // psi is 6894.76 Pa and 101325 Pa shows as 1.01325 bar.
  struct Row {
    TParType pt;
    const char *siFormat, *siUnit;
    double siFactor;
    const char *imFormat, *imUnit;
    double imFactor;
  };
  const Row rows[] = {
      {ptNone, "0.0000E+00", "", 1, "0.0000E+00", "", 1},
      {ptAngle, "0.######", "[°]", 1, "0.######", "[°]", 1},
      {ptArea, "0.0000##", "[m²]", 1, "0.0000##", "[ft²]", 0.092903},
      {ptConcM, "0.0000E+00", "[m%]", 1, "0.0000E+00", "[m%]", 1},
      {ptConcV, "0.0000E+00", "[v%]", 1, "0.0000E+00", "[v%]", 1},
      {ptCount, "0.#####", "", 1, "0.#####", "", 1},
      {ptCpS, "0.00", "[J/(kg K)]", 1, "0.00", "[Btu/(lb R)]", 4186.8},
      {ptdB, "0.0", "[dB]", 1, "0.0", "[dB]", 1},
      {ptEnergy, "0.00", "[kJ]", 1000, "0.00", "[Btu]", 1055.055598655},
      {ptForce, "0.000", "[kN]", 1000, "0.000", "[lbf]", 4.4482208939},
      {ptFraction, "0.0000", "[-]", 1, "0.0000", "[-]", 1},
      {ptH, "0.000", "[kJ/kg]", 1000, "0.000", "[Btu/lb]", 2325.99752906},
      {ptMomInertia, "0.####", "[kg m²]", 1, "0.###", "[lb ft²]", 0.04214004},
      {ptLength, "0.####", "[m]", 1, "0.####", "[in]", 0.0254},
      {ptMass, "0.000#", "[kg]", 1, "0.000#", "[lb]", 0.45359237},
      {ptMassflow, "0.000#", "[kg/s]", 1, "0.000#", "[lb/s]", 0.45359237},
      {ptMu, "0.0000E+00", "[N s/m²]", 1, "0.0000E+00", "[lbf s/ft2]", 47.88},
      {ptNrpm, "0", "[rpm]", 1, "0", "[rpm]", 1},
      {ptPercent, "0.00", "[%]", 1, "0.00", "[%]", 1},
      {ptPress, "0.000##", "[bar]", 100000, "0.0###", "[psi]", 6894.76},
      {ptPR, "0.000#", "[-]", 1, "0.000#", "[-]", 1},
      {ptPower, "0.00", "[kW]", 1000, "0.00", "[hp]", 745.7},
      {ptQ, "0.00", "[kW]", 1000, "0.00", "[Btu/s]", 1055.055598655},
      {ptRatio, "0.000###", "[-]", 1, "0.000###", "[-]", 1},
      {ptRho, "0.0000", "[kg/m³]", 1, "0.0000", "[lb/ft³]", 16.0185},
      {ptSFCshaft, "0.00000", "[kg/(kW h)]", 2.7777777777777776e-07, "0.00000", "[lb/(hp h)]",
       1.6896666666666666e-07},
      {ptTemp, "0.00", "[K]", 1, "0.00", "[R]", 0.5555555555555556},
      {ptTime, "0.000##", "[s]", 1, "0.000##", "[s]", 1},
      {ptTorque, "0.###", "[N m]", 1, "0.###", "[lbf ft]", 1.35582},
      {ptTSFC, "0.00000", "[kg/(N h)]", 0.0002777777777777778, "0.00000", "[lb/(lbf h)]",
       2.8325e-05},
      {ptVelocity, "0.0", "[m/s]", 1, "0.0", "[ft/s]", 0.3048},
      {ptVolume, "0.00####", "[m³]", 1, "0.00####", "[ft³]", 0.028316846592},
      {ptZp, "0", "[m]", 1, "0", "[ft]", 0.3048},
      {pthtcoef, "0.00", "[W/(m² K)]", 1, "0.00", "[Btu/(s ft² R)]", 20430.2},
  };
  // This must stop the test, because the loop below indexes rows up to ParTypeCount and would run
  // past the end if a type had been added without a row here.
  ASSERT_EQ(std::size(rows), static_cast<size_t>(ParTypeCount));
  for (int p = 0; p < ParTypeCount; ++p) {
    const Row& r = rows[p];
    // The row's position has to equal its ordinal. Stopping at the first mismatch keeps one
    // inserted or swapped type from reporting a failure for every row after it.
    ASSERT_EQ(r.pt, p);
    // Wrapping the literal in std::string makes this a comparison of characters, never of
    // pointers.
    EXPECT_EQ(DefaultParTypeFormats[p][usSI], std::string(r.siFormat)) << p;
    EXPECT_EQ(DefaultParTypeUnits[p][usSI], std::string(r.siUnit)) << p;
    EXPECT_EQ(DefaultParTypeFactors[p][usSI], r.siFactor) << p;
    EXPECT_EQ(DefaultParTypeFormats[p][usImperial], std::string(r.imFormat)) << p;
    EXPECT_EQ(DefaultParTypeUnits[p][usImperial], std::string(r.imUnit)) << p;
    EXPECT_EQ(DefaultParTypeFactors[p][usImperial], r.imFactor) << p;
  }
}

// Scaled, the value is divided by the factor and written with the unit's pattern: 300 K / (5/9)
// gives 540.00 R. Unscaled, the SI value is kept and the pattern's decimals are moved to suit the
// factor: for 1/3600 the five decimals become nine, giving 0.000015000. An empty override takes
// the pattern from the table; a given one is shifted in the same way, so "0.0" with factor 100000
// leaves no decimals.
TEST_F(UnitTables, FormatParValue) {
  struct Case {
    TParType pt;
    TUnitSystem us;
    const char* override_;
    bool scaled;
    Extended value;
    const char* expected;
  };
  const Case cases[] = {
      {ptPress, usSI, "", true, 101325, "1.01325"},
      {ptPress, usSI, "", false, 101325, "101325"},
      {ptTemp, usImperial, "", true, 300, "540.00"},
      {ptLength, usImperial, "", false, 0.0254, "0.0254"},
      {ptLength, usImperial, "", true, 0.0254, "1"},
      {ptPower, usSI, "", true, 1234567, "1234.57"},
      {ptPower, usSI, "", false, 1234567, "1234567"},
      {ptNrpm, usSI, "", true, 9999.5, "10000"},
      {ptNone, usSI, "", true, 0.000123456, "1.2346E-04"},
      {ptMassflow, usImperial, "", true, 1, "2.2046"},
      {ptTSFC, usSI, "", true, 1.5e-5, "0.05400"},
      {ptTSFC, usSI, "", false, 1.5e-5, "0.000015000"},
      {ptPress, usSI, "0.0", true, 101325, "1.0"},
      {ptPress, usSI, "0.0", false, 101325, "101325"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatParValue(c.pt, c.us, c.override_, c.scaled, c.value), c.expected)
        << c.pt << "," << c.us << " " << c.override_ << " " << c.scaled;
}

// The working table is read at each call, so a changed pattern applies at once, but a non-empty
// override goes before it. The value 288.25 is exact in binary and shows that patterns round a tie
// away from zero, to 288.3 and not 288.2.
TEST_F(UnitTables, OverrideFormatWinsOverAChangedTable) {
  ParTypeFormats[ptTemp][usSI] = "0.0000";
  EXPECT_EQ(FormatParValue(ptTemp, usSI, "", true, 288.25), "288.2500");
  EXPECT_EQ(FormatParValue(ptTemp, usSI, "0.0", true, 288.25), "288.3");
  EXPECT_EQ(ParTypeFormatString(ptTemp, usSI, "0.0"), "0.0");
  EXPECT_EQ(ParTypeFormatString(ptTemp, usSI, ""), "0.0000");
}

// The shift is the factor's base-ten logarithm rounded down. For 0.0254 that is -2, so two zeros
// go in right after the separator; for 6894.76 it is 3, so three places are taken out from the
// left and "0.0###" becomes "0.#". The separator is looked up from the settings passed in: when it
// isn't found, a pattern that should lose places stays as it is, and one that should gain them
// gets the separator and zeros appended. Scientific patterns gain mantissa places for factors on
// either side of one.
TEST_F(UnitTables, FormatForFactorShiftsDecimalsByThePowerOfTen) {
  TFormatSettings dot, comma;
  comma.DecimalSeparator = ',';
  struct Case {
    TParType pt;
    TUnitSystem us;
    const char* fmt;
    const TFormatSettings* settings;
    const char* expected;
  };
  const Case cases[] = {
      {ptPress, usSI, "0.000##", &dot, "0"},              // factor 100000
      {ptForce, usSI, "0.000", &dot, "0"},                // 1000
      {ptLength, usImperial, "0.####", &dot, "0.00####"}, // 0.0254
      {ptTSFC, usSI, "0.00", &dot, "0.000000"},           // 1/3600
      {ptTemp, usSI, "0.00", &dot, "0.00"},               // 1
      {ptPower, usSI, "0", &dot, "0"},                    // nothing left to drop
      {ptEnergy, usSI, "0.0' kJ'", &dot, "0.' kJ'"},      // only digit places go
      {ptPress, usSI, "0.000##", &comma, "0.000##"},      // separator not found
      {ptLength, usImperial, "0.##", &comma, "0.##,00"},
      // Whole powers of ten only: 4.45 keeps every decimal, 6894.76 drops three.
      {ptForce, usImperial, "0.000", &dot, "0.000"},
      {ptPress, usImperial, "0.0###", &dot, "0.#"},
      // Scientific patterns shift in the mantissa only, and never lose digits.
      {ptMu, usImperial, "0.0000E+00", &dot, "0.00000E+00"},
      {ptPress, usSI, "0.0E+00", &dot, "0.00E+00"},
      {ptLength, usImperial, "0E+00", &dot, "0.00E+00"},
      {ptTemp, usSI, "0.0E+00", &dot, "0.0E+00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParTypeFormatForFactor(c.pt, c.us, c.fmt, *c.settings), c.expected)
        << c.pt << "," << c.us << " " << c.fmt;
}

TEST_F(UnitTables, UnusableUserFactorsConvertNothing) {
  // Zero would divide by zero, a negative factor would flip the sign, and infinity or NaN would
  // spoil the result. Each is treated as 1, so scaled and unscaled texts agree, the pattern keeps
  // its three fixed decimals, and parsing "2" returns 2.
  for (double f : {0.0, -2.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    ParTypeFactors[ptPress][usSI] = f;
    EXPECT_EQ(FormatParValue(ptPress, usSI, "", true, 101325), "101325.000") << f;
    EXPECT_EQ(FormatParValue(ptPress, usSI, "", false, 101325), "101325.000") << f;
    EXPECT_EQ(ParseParValue("2", ntParType, ptPress, usSI), 2) << f;
  }
}

TEST_F(UnitTables, FormatDecimalsAndExponentLength) {
  TFormatSettings dot, comma;
  comma.DecimalSeparator = ',';
  // Optional places count like fixed ones, so "0.000##" has five. Exponent digits and trailing
  // text are not counted, and a separator that doesn't occur in the pattern gives 0.
  EXPECT_EQ(ParTypeFormatDecimals(ptPress, usSI, "0.000##", dot), 5);
  EXPECT_EQ(ParTypeFormatDecimals(ptPress, usSI, "", dot), 5);
  EXPECT_EQ(ParTypeFormatDecimals(ptNrpm, usSI, "", dot), 0);
  EXPECT_EQ(ParTypeFormatDecimals(ptNone, usSI, "", dot), 4);
  EXPECT_EQ(ParTypeFormatDecimals(ptPress, usSI, "0.000##", comma), 0);
  EXPECT_EQ(ParTypeFormatDecimals(ptPress, usSI, " 0.00 kPa", dot), 2);
  // The length covers the letter, the sign and the digits: "E+00" is 4 and "e-0" is 3, with
  // surrounding blanks left out. Zero means the pattern is not scientific, which the round-trip
  // test below relies on.
  EXPECT_EQ(ParTypeExponentLength(ptNone, usSI, ""), 4);
  EXPECT_EQ(ParTypeExponentLength(ptTemp, usSI, ""), 0);
  EXPECT_EQ(ParTypeExponentLength(ptTemp, usSI, " 0.0e-0 "), 3);
}

TEST_F(UnitTables, ParseParValueAndParValueToSI) {
  // A comma is accepted as decimal separator whatever the settings, and the factor applies for
  // ntParType but not for ntGeneral. Text that is no number yields 0 instead of an exception.
  EXPECT_EQ(ParseParValue("1,5", ntParType, ptPress, usSI), 150000);
  EXPECT_EQ(ParseParValue("1.5", ntGeneral, ptPress, usSI), 1.5L);
  EXPECT_EQ(ParseParValue("abc", ntParType, ptPress, usSI), 0);
  EXPECT_NEAR(ParseParValue("540", ntParType, ptTemp, usImperial), 300, 1e-12);
  EXPECT_NEAR(ParValueToSI(ptTemp, usImperial, 540, {}), 300, 1e-12);
  // The unit conversion comes first, then the scale is undone: 540 R is 300 K, and (300 - 10) * 2
  // = 580. Removing the offset before converting would give a different result.
  EXPECT_NEAR(ParValueToSI(ptTemp, usImperial, 540, {2, 10}), 580, 1e-12);
}

// A value typed in display units and stored as SI text shows again as typed,
// and an SI value shown and read back lies within the display resolution.
TEST_F(UnitTables, ValuesRoundTripThroughDisplayAndStoredText) {
  const TFormatSettings dot;
  const Extended samples[] = {1.23456789L, 123.456789L, 0.0123456789L, 98765.4321L};
  for (int p = 0; p < ParTypeCount; ++p)
    for (int u = 0; u < UnitSystemCount; ++u) {
      const auto pt = static_cast<TParType>(p);
      const auto us = static_cast<TUnitSystem>(u);
      const double f = ParTypeFactors[p][u];
      const bool sci = ParTypeExponentLength(pt, us, "") > 0;
      const int dec = ParTypeFormatDecimals(pt, us, "", dot);
      for (Extended d : samples) {
        // The sample is first rounded to what a user could type, since digits beyond the display
        // pattern can't be expected to survive.
        const std::string typed = FormatFloat(ParTypeFormats[p][u], d);
        const Extended si = ParseParValue(typed, ntParType, pt, us);
        // Storing needs the shifted decimals. For inches, 1.2346 is 0.03135884 m, stored as
        // 0.031359, which shows as 1.2346 again; with the four decimals of the display pattern it
        // would be 0.0314 and come back as 1.2362.
        const std::string stored = FormatParValue(pt, us, "", false, si);
        EXPECT_EQ(FormatParValue(pt, us, "", true, StrToFloatAnyLocale(stored)), typed)
            << "row " << p << "," << u << " typed " << typed << " stored " << stored;

        // The other direction starts from an SI value that doesn't fall on a displayable step, so
        // it can come back only approximately.
        const Extended value = d * f;
        const Extended back =
            ParseParValue(FormatParValue(pt, us, "", true, value), ntParType, pt, us);
        // Half of the last displayed place, converted to SI: for bar with five decimals that is
        // 0.5e-5 * 100000 = 0.5 Pa. In scientific patterns the error is relative, and 0.5e-4 holds
        // because those rows have four mantissa decimals; a row with fewer would need a wider
        // bound. The last factor leaves room for floating-point rounding.
        const Extended tol = sci ? std::abs(value) * 0.5e-4L * 1.000001L
                                 : 0.5L * std::pow(10.0L, -dec) * f * 1.000001L;
        EXPECT_LE(std::abs(back - value), tol) << "row " << p << "," << u << " value " << d;
      }
    }
}

TEST_F(UnitTables, FormatNumValue) {
  struct Case {
    TNumValueFormat fmt;
    Extended value;
    const char* expected;
  };
  // The defaults describe a plain value: no unit type, an empty scale that changes nothing,
  // scaling on and zeroes kept. A case names just what it departs from.
  auto make = [](TDataType dt, TNumericType nt, int digits, int decimals, TParType pt = ptNone,
                 TNumScale scale = {}, bool scaled = true, bool trim = false) {
    TNumValueFormat f;
    f.DataType = dt;
    f.NumericType = nt;
    f.Digits = digits;
    f.Decimals = decimals;
    f.ParType = pt;
    f.Scale = scale;
    f.Scaled = scaled;
    f.TrimZeroes = trim;
    return f;
  };
  // Scaling divides by the first scale member and then adds the second, before the unit factor
  // applies: 200000 / 2 / 100000 gives 1.000. For ntExponent, Digits counts significant digits and
  // Decimals the exponent's. Trimming removes zeroes after the separator, and the separator if
  // nothing follows it, but never those of a whole number: 100 stays 100.
  const Case cases[] = {
      // Integer types round ties to even, whatever the numeric type.
      {make(dtInteger, ntGeneral, 12, 0), 2.5, "2"},
      {make(dtInteger, ntGeneral, 12, 0), 3.5, "4"},
      {make(dtWord, ntFixed, 12, 3), -2.5, "-2"},
      {make(dtInteger, ntGeneral, 12, 0, ptNone, {2, 1}), 5, "4"},        // 1 + 5 / 2
      {make(dtInteger, ntGeneral, 12, 0, ptNone, {2, 1}, false), 5, "5"}, // not scaled
      {make(dtByte, ntGeneral, 12, 0, ptNone, {}, true, true), 100, "100"},
      {make(dtInteger, ntGeneral, 12, 0), 1e15, "1000000000000000"},
      // Floating types by numeric type.
      {make(dtDouble, ntFixed, 12, 3), 1.5, "1.500"},
      {make(dtDouble, ntFixed, 12, 3, ptNone, {}, true, true), 1.5, "1.5"},
      {make(dtExtended, ntGeneral, 12, 2), 0.1, "0.1"},
      {make(dtExtended, ntExponent, 4, 2), 1234.5, "1.235E+03"},
      {make(dtExtended, ntExponent, 4, 2, ptNone, {}, true, true), 1500, "1.5E+03"},
      {make(dtExtended, ntNumber, 12, 2), 1234567.891, "1,234,567.89"},
      // Through the unit tables.
      {make(dtExtended, ntParType, 12, 2, ptPress), 101325, "1.01325"},
      {make(dtExtended, ntParType, 12, 2, ptPress, {2, 0}), 200000, "1.000"},
      {make(dtExtended, ntParType, 12, 2, ptPower, {}, true, true), 1500, "1.5"},
      {make(dtExtended, ntParType, 12, 2, ptPower, {}, false), 1500, "1500"},
      {make(dtExtended, ntParType, 12, 2, ptPower, {}, true, true), 1000, "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumValue(c.value, c.fmt), c.expected)
        << "type " << c.fmt.DataType << " nt " << c.fmt.NumericType << " value " << double(c.value);
  TNumValueFormat custom = make(dtExtended, ntParType, 12, 2, ptPress);
  // A custom format replaces the table's pattern while the unit factor still applies.
  custom.CustomFormat = "0.0";
  EXPECT_EQ(FormatNumValue(101325, custom), "1.0");
}

// Texts made before are given again without formatting: each must still be
// the text of its own value, format, unit entry and separators, whatever was
// formatted before it. Run in both orders, a dependency the kept texts
// overlooked hands one case the text of its neighbour.
TEST_F(UnitTables, AKeptTextFollowsWhatItDependsOn) {
  TNumValueFormat press;
  press.NumericType = ntParType;
  press.ParType = ptPress;
  TNumValueFormat power = press;
  power.ParType = ptPower;
  power.Scaled = false;
  TNumValueFormat fixed;
  fixed.NumericType = ntFixed;
  fixed.Decimals = 1;
  TNumValueFormat custom = press;
  custom.CustomFormat = "0.0";
  TNumValueFormat offset = press;
  // The offset is added to the SI value ahead of the unit factor: (101325 + 1) / 100000 = 1.01326.
  // Added after it, the result would be 2.01325.
  offset.Scale = {1, 1};
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  TFormatSettings decimalComma; // the separators alike: only the decimal one tells them apart
  decimalComma.DecimalSeparator = ',';
  // The fixture restores the unit tables but not the global FormatSettings, so they are saved
  // here.
  const TFormatSettings saved = FormatSettings;
  struct Case {
    const char* what;
    Extended value;
    const TNumValueFormat* fmt;
    std::function<void()> set; // changes a table or the settings for this case only
    const TFormatSettings* given;
    const char* expected;
  };
  // Two sets of settings matter. Those passed in locate the separator inside the pattern, while
  // the global ones decide which character is written. With a comma passed in alone, the point in
  // "0.00" isn't found, no decimals are dropped, and 1500 comes out as "1500.00" instead of
  // "1500".
  const std::vector<Case> cases = {
      {"as built", 101325, &press, [] {}, &NumFormatSettings, "1.01325"},
      {"other unit format", 101325, &press, [] { ParTypeFormats[ptPress][usSI] = "0.0"; },
       &NumFormatSettings, "1.0"},
      {"other unit factor", 101325, &press, [] { ParTypeFactors[ptPress][usSI] = 1000; },
       &NumFormatSettings, "101.325"},
      {"decimal comma", 101325, &press, [&] { FormatSettings = comma; }, &NumFormatSettings,
       "1,01325"},
      {"custom format", 101325, &custom, [] {}, &NumFormatSettings, "1.0"},
      {"scale offset", 101325, &offset, [] {}, &NumFormatSettings, "1.01326"},
      {"not scaled", 1500, &power, [] {}, &NumFormatSettings, "1500"},
      {"not scaled, only given comma", 1500, &power, [] {}, &decimalComma, "1500.00"},
      {"not scaled, comma given", 1500, &power, [&] { FormatSettings = comma; }, &comma, "1500,00"},
      {"fixed", 101325, &fixed, [] {}, &NumFormatSettings, "101325.0"},
      {"fixed, comma", 101325, &fixed, [&] { FormatSettings = comma; }, &NumFormatSettings,
       "101325,0"},
  };
  // Tables and settings are put back right after each case, so the next one meets the built-in
  // state and any wrong text must come from a kept one. EXPECT is used because an ASSERT would
  // leave the lambda before the restore.
  auto check = [&](const Case& c) {
    c.set();
    EXPECT_EQ(FormatNumValueFS(c.value, *c.fmt, *c.given), c.expected) << c.what;
    InitParTypeTables();
    FormatSettings = saved;
  };
  // Going forwards and then backwards lets each case follow either neighbour. At the turn the last
  // case runs twice in a row, which asks for the very text just made; the second round begins with
  // texts from the first already made.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) check(c);
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) check(*c);
  }
}

// A limit outside the type's range is replaced by the type's own limit on that side, not by the
// nearest one: for dtWord a minimum of 70000 becomes 0 and a maximum of -1 becomes 65535. A value
// outside the range becomes 0, so 256 as a dtByte gives 0 and not 255. NaN counts as outside in
// all three places.
TEST_F(UnitTables, ClampToDataTypeRange) {
  struct Case {
    TDataType dt;
    Extended min, max, value;
    Extended emin, emax, evalue;
  };
  // The limit is rounded to float before it is widened, so it differs from the literal 3.4e38. The
  // check after the loop pins the exact value.
  const Extended single = static_cast<Extended>(3.4e38f);
  const Case cases[] = {
      {dtByte, -5, 300, 256, 0, 255, 0},
      {dtByte, 10, 20, 15, 10, 20, 15},
      {dtShortint, -200, 200, -100, -128, 127, -100},
      {dtInteger, -2147483648.0L, 2147483648.0L, 5, -2147483647, 2147483647, 5},
      {dtSingle, -1e39L, 1e39L, 1e39L, -single, single, 0},
      {dtExtended, NaN, NaN, NaN, -1.1e4932L, 1.1e4932L, 0},
      {dtWord, 70000, -1, 65535, 0, 65535, 65535},
  };
  for (const Case& c : cases) {
    // The call changes its arguments in place, so it works on copies of the constant case.
    Extended mn = c.min, mx = c.max, v = c.value;
    ClampToDataTypeRange(c.dt, mn, mx, v);
    EXPECT_EQ(mn, c.emin) << c.dt;
    EXPECT_EQ(mx, c.emax) << c.dt;
    EXPECT_EQ(v, c.evalue) << c.dt;
  }
  EXPECT_EQ(double(single), 3.3999999521443642e38);
  Extended mn = -5, mx = 300, v = NaN;
  // For this ordinal nothing is adjusted: both limits and even a NaN value come back as they went
  // in.
  ClampToDataTypeRange(static_cast<TDataType>(8), mn, mx, v);
  EXPECT_EQ(mn, -5);
  EXPECT_EQ(mx, 300);
  EXPECT_TRUE(std::isnan(v));
}

} // namespace
