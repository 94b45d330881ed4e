// The host is handed the number that an output cell's text reads as; the
// component finds it by arithmetic. These tests hold the arithmetic to the
// text route, digit for digit, over hard values and through a small model.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "custom/APIComponentsLibrary/TextRounding.h"
#include "platform/SysUtils.h"

namespace zol::test {
namespace {

const TFormatSettings Dot{};

// Same double, bit for bit (any NaN equals any NaN).
bool SameDouble(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B);
}

std::string Show(double V) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", V);
  return buf;
}

void ExpectSameAsText(double V, int Precision) {
  const double text = RoundThroughText(V, Precision, Dot);
  const double numeric = RoundAsText(V, Precision, Dot);
  EXPECT_TRUE(SameDouble(numeric, text))
      << Show(V) << " at " << Precision << " digits: " << Show(numeric) << " against the text's "
      << Show(text) << " (\"" << FloatToStrF(V, ffGeneral, Precision, 0, Dot) << "\")";
}

// The double nearest to the decimal text.
double Dec(const char* Text) {
  return std::strtod(Text, nullptr);
}

TEST(TextRounding, HardValuesReadAsTheirTextDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {
      // ordinary
      M_PI, M_E, 1.0 / 3, 2.0 / 3, 0.1, 0.7, 1234.5678901234567, 288.15, 101325.0 / 7,
      0.000123456789012345678, 0.8500000000000001, 9.999999999999999,
      // integers and whole numbers around 10^15 and beyond
      0.0, -0.0, 1, -1, 42, 999999999999999.0, 1e15, 1e15 + 2, 123456789012345678.0, 1e21,
      4503599627370497.0, 9007199254740993.0,
      // tiny, subnormal and huge
      1e-5, 1.2345e-13, 9.87654321e-14, 1e-20, 1e-300, 5e-324, 2.2250738585072014e-308, 1e41,
      9.99999999999999e41, 1e42, 1e43, 1e300, std::numeric_limits<double>::max(),
      // halfway in the 16th significant digit as written (the double lies
      // just above or below the tie)
      Dec("1.000000000000005"), Dec("1.000000000000015"), Dec("0.1234567890123445"),
      Dec("2.675000000000005"), Dec("999999999999999.5"), Dec("9.999999999999995"),
      Dec("99999999999999.95"), Dec("0.9999999999999995"), Dec("1.0000000000000005e-10"),
      Dec("5.000000000000005e20"), Dec("1.5e-13"), Dec("7.777777777777775e25"),
      // 99...9 that rounds up into one more digit
      Dec("9.9999999999999996"), Dec("0.099999999999999996"), Dec("9999999999999999e10"),
      // specials
      std::numeric_limits<double>::quiet_NaN(), inf, -inf};
  for (double v : values)
    for (double s : {1.0, -1.0})
      for (int p : {15, 12})
        ExpectSameAsText(s * v, p);
}

TEST(TextRounding, ZeroOfEitherSignReadsAsPlusZero) {
  for (double z : {0.0, -0.0})
    EXPECT_TRUE(SameDouble(RoundAsText(z, 15, Dot), 0.0));
}

// Exact ties of the 15th digit where a double can be one (k / 2^n), their
// neighbours, and random values over the whole range of magnitudes.
TEST(TextRounding, TiesNeighboursAndRandomValuesReadAsTheirTextDoes) {
  std::vector<double> values;
  for (int64_t n = 1; n < 2000; n += 7) {
    const double tie = (static_cast<double>(n) * 2 + 1) / 2 * 1e-1; // ...x5 at the 15th digit
    values.push_back(tie);
    values.push_back(static_cast<double>(n) + 0.5e-14 * 100); // n.000000000005
    values.push_back(std::ldexp(static_cast<double>(2 * n + 1), -20));
    values.push_back(123456789012345.5 + static_cast<double>(n));
  }
  std::mt19937_64 rng(20261213);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 50);
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    values.push_back(v);
    values.push_back(std::bit_cast<double>(rng() >> 1)); // any positive bit pattern
  }
  for (double v : std::vector<double>(values)) {
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, 1e308));
  }
  int failures = 0;
  for (double v : values)
    for (int p : {15, 12}) {
      if (SameDouble(RoundAsText(v, p, Dot), RoundThroughText(v, p, Dot))) continue;
      if (++failures <= 10) ExpectSameAsText(v, p);
    }
  EXPECT_EQ(failures, 0) << "of " << values.size() * 2;
}

// A host's round trip on a small model, as the host functions make it: an
// input set as a double holds what its cell shows, the output it yields is
// handed over as its cell's text reads.
TEST(TextRounding, AHostSeesTheDigitsOfTheCellsItReads) {
  DialogScope dialogs;
  TCtrlTestModel m;
  auto* comp = m.AddForm<TCaseDrivenComp>("Comp", {});
  auto* api = m.AddForm<TAPIInterfaceCompForm>("API", {});
  TempDir dir;
  api->ModelPath = dir.Path();
  SetInputRow(api, 1, "Comp", comp->P, "2");
  TNumGrid* out = api->OutputControlGrid;
  out->SetRowCount(out->FixedRows() + 1);
  const int32_t row = out->FixedRows();
  out->SetCells(ogcEnabled, row, "TRUE");
  out->SetCells(ogcParameter, row, "Pout");
  m.SetCase(ctpSteadyState);
  ASSERT_TRUE(m.Init(cmSteadyState));

  // Inputs in bar (0.1 to 100): many digits, ties, whole numbers.
  std::vector<double> inputs = {2,
                                0.1,
                                100,
                                1.0 / 3,
                                2.0 / 3,
                                M_PI,
                                12.3456789012345,
                                Dec("1.000000000005"),
                                Dec("1.0000000000049999"),
                                Dec("99.9999999999995"),
                                0.30000000000000004};
  for (int i = 1; i <= 200; ++i)
    inputs.push_back(0.1 + i * 0.4987654321098765);
  for (double v : inputs) {
    SCOPED_TRACE(Show(v));
    api->InputControlGrid->SetDValues(igcValue, 1, v);
    const std::string in = api->InputControlGrid->Cells(igcValue, 1);
    double inRead = 0;
    ASSERT_TRUE(TryStrToFloat(Trim(in), inRead, Dot)) << in;
    EXPECT_TRUE(
        SameDouble(static_cast<double>(api->InputControlGrid->DValues(igcValue, 1)), inRead))
        << in;

    m.Model->TransTime = 0;
    ASSERT_TRUE(m.Model->CalcNewStateStart(cmSteadyState) && m.Model->Calc(cmSteadyState) &&
                m.Model->CalcNewStateEnd(cmSteadyState));
    const std::string text = out->Cells(ogcValue, row);
    double read = 0;
    ASSERT_TRUE(TryStrToFloat(Trim(text), read, Dot)) << text;
    EXPECT_TRUE(SameDouble(api->OutputCellValue(row), read)) << text;
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

} // namespace
} // namespace zol::test
