// A field set back and forth between two values (a calculation's input and
// its reference value) answers the second text from what it kept: the text
// shown must always be what a new field with the same format shows.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "vcl/NumEdit.h"

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

class NumEditAlternatingTextTest : public ::testing::Test {
protected:
  void SetUp() override { form = NewComponent<TForm>(nullptr); }
  void TearDown() override { delete form; }

  TNumEdit* Make(const std::string& name) {
    auto* e = new TNumEdit(form);
    e->SetName(name);
    e->SetParent(form);
    e->SetNumericType(ntFixed);
    e->SetMax(1e9);
    e->SetMin(-1e9);
    return e;
  }
  // The text a new field with this preparation shows for x.
  std::string FreshText(const std::function<void(TNumEdit*)>& prepare, Extended x) {
    TNumEdit* f = Make("Fresh");
    prepare(f);
    f->SetValue(x);
    std::string t = f->Text();
    delete f;
    return t;
  }

  TForm* form = nullptr;
};

TEST_F(NumEditAlternatingTextTest, AlternatingValuesShowTheirOwnTexts) {
  // Pairs include values whose texts differ only in sign or last digit, and
  // an empty field between them.
  struct Case {
    Extended a, b;
  };
  const Case cases[] = {
      {1234.5678, 98.25}, {0.0, -0.0}, {1.0, 1.0001}, {-5.5, 5.5}, {42, NaN},
  };
  auto none = [](TNumEdit* e) {
    e->SetAllowEmpty(true);
    e->SetClearIsNaN(true);
  };
  TNumEdit* e = Make("P");
  none(e);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.a)) + " / " +
                 std::to_string(static_cast<double>(c.b)));
    const std::string ta = FreshText(none, c.a), tb = FreshText(none, c.b);
    for (int round = 0; round < 3; ++round) {
      e->SetValue(c.a);
      EXPECT_EQ(e->Text(), ta);
      e->SetValue(c.b);
      EXPECT_EQ(e->Text(), tb);
    }
  }
}

TEST_F(NumEditAlternatingTextTest, OlderTextIsNotReusedAfterAFormatChange) {
  // The value shown before the last one comes back after the format changed:
  // its text is that of the new format.
  struct Case {
    const char* what;
    std::function<void(TNumEdit*)> change;
  };
  const std::string pressFormat = ParTypeFormats[ptPress][usSI];
  const Case cases[] = {
      {"decimals", [](TNumEdit* e) { e->SetDecimals(3); }},
      {"digits", [](TNumEdit* e) { e->SetDigits(3); }},
      {"custom scale", [](TNumEdit* e) { e->SetCustomScale(2); }},
      {"scale offset", [](TNumEdit* e) { e->SetScaleOffset(1); }},
      {"numeric type", [](TNumEdit* e) { e->SetNumericType(ntExponent); }},
      {"unit system",
       [](TNumEdit* e) {
         e->SetParType(ptPress);
         e->SetUnitSystem(usImperial);
       }},
      {"unit table format",
       [](TNumEdit* e) {
         e->SetParType(ptPress);
         ParTypeFormats[ptPress][usSI] = "0.0000";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNumEdit* e = Make("P");
    e->SetValue(1234.5678);
    const std::string before = e->Text();
    e->SetValue(98.25);
    c.change(e);
    e->SetValue(1234.5678);
    EXPECT_EQ(e->Text(), FreshText(c.change, 1234.5678));
    EXPECT_NE(e->Text(), before);
    e->SetValue(98.25);
    EXPECT_EQ(e->Text(), FreshText(c.change, 98.25));
    ParTypeFormats[ptPress][usSI] = pressFormat;
    delete e;
  }
}

} // namespace
