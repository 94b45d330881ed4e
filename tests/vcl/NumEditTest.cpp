// The numeric edit: value model in SI with display in units, range checks
// with their messages, expression input, the keyboard rules key by key,
// labels of the numeric input, painting, and the numeric input dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "vcl/NumEdit.h"
#include "vcl/QZUTIL32.h"
#include "vcl/NumInpDlg.h"

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// A form with a plain edit to move the focus to, and numeric edits on it.
class NumEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = NewComponent<TForm>(nullptr);
    form->SetName("TestForm");
    other = new TEdit(form);
    other->SetName("Other");
    other->SetParent(form);
  }
  void TearDown() override { delete form; }

  template <typename T = TNumEdit> T* Make(const std::string& name = "P") {
    auto* e = new T(form);
    e->SetName(name);
    e->SetParent(form);
    return e;
  }
  // A pressure field in bar with the range [0, 10] bar.
  template <typename T = TNumEdit> T* Pressure() {
    T* e = Make<T>();
    e->SetParType(ptPress);
    e->SetMax(1000000);
    e->SetMin(0);
    return e;
  }
  // Focuses e, types text over its selected text, optionally leaves it.
  void TypeInto(TCustomNumEdit* e, const std::string& text, bool leave = true) {
    e->SetFocus();
    ASSERT_TRUE(e->Focused());
    zol::TypeText(e, text);
    if (leave) other->SetFocus();
  }
  static void UseResolver(TCustomNumEdit* e, Extended a = 2) {
    e->OnExprCheckVariable = [a](TObject* Sender, const std::string& name, bool& ok, bool&) {
      auto* p = dynamic_cast<TCustomParser*>(Sender);
      if (p && SameText(name, "A"))
        p->SetVar("A", a);
      else
        ok = false;
    };
  }

  zol::test::DialogScope dialogs;
  TForm* form = nullptr;
  TEdit* other = nullptr;
};

TEST_F(NumEditTest, NewEditShowsZeroInGeneralFormat) {
  TNumEdit* e = Make();
  EXPECT_EQ(e->Text(), "0");
  EXPECT_EQ(e->Value(), 0);
  EXPECT_EQ(e->Width(), 85);
  EXPECT_EQ(e->DataType(), dtExtended);
  EXPECT_EQ(e->NumericType(), ntGeneral);
  EXPECT_EQ(e->Alignment(), taRightJustify);
  EXPECT_TRUE(e->Validate());
  // General format: Digits + Decimals + 3 characters may be typed.
  EXPECT_EQ(e->MaxLength(), 12 + 2 + 3);
}

TEST_F(NumEditTest, TypedPressureInBarIsStoredInPascal) {
  TNumEdit* e = Pressure();
  EXPECT_EQ(e->Text(), "0.000");
  TypeInto(e, "1.5");
  EXPECT_EQ(e->Value(), 150000);
  EXPECT_EQ(e->Text(), "1.500");
  EXPECT_TRUE(e->IsValid);
  EXPECT_FALSE(e->NumFocused());
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  EXPECT_DOUBLE_EQ(static_cast<double>(e->Scale()), 100000.0);
  EXPECT_EQ(e->Decimals(), 5); // "0.000##"
  // Without expression input a typed text counts once it is committed:
  // Value gives the stored value, GetUpdatedValue commits first.
  TypeInto(e, "2", false);
  EXPECT_EQ(e->Value(), 150000);
  EXPECT_EQ(e->GetUpdatedValue(), 200000);
  EXPECT_EQ(e->Value(), 200000);
}

TEST_F(NumEditTest, FocusedPlainNumberReadsAsTypedWithExpressionInput) {
  TNumEdit* e = Pressure();
  UseResolver(e);
  TypeInto(e, "1.5", false);
  EXPECT_EQ(e->Text(), "1.5");
  EXPECT_EQ(e->Value(), 150000);
  // A focused number outside the range is not taken before the commit.
  zol::TypeText(e, "0"); // "1.50"
  e->SelectAll();
  zol::TypeText(e, "12");
  EXPECT_EQ(e->Value(), 150000);
}

// Value keeps what it parsed from the text and whether the field has ever
// had the focus; every change of text, unit or focus must still show at once,
// also a text that comes back to one read before.
TEST_F(NumEditTest, ValueFollowsEveryTextUnitAndFocusChange) {
  TNumEdit* e = Pressure();
  TNumEdit* never = Make("Q");
  never->SetMax(1000000);
  UseResolver(e);
  UseResolver(never);
  never->SetValue(100000);
  never->SetText("3"); // typed into a field that never had the focus
  EXPECT_EQ(never->Value(), 100000);
  e->SetValue(100000);
  EXPECT_EQ(e->Value(), 100000); // not focused: the stored value
  e->SetFocus();
  ASSERT_TRUE(e->Focused());
  struct Step {
    const char* Text;
    Extended Value;
  };
  const Step steps[] = {
      {"1.5", 150000},   {"2", 200000},   {"1.5", 150000},
      {" 2.5 ", 250000}, {"A*2", 400000}, // an expression is evaluated
      {"1.5", 150000},   {"12", 150000},  // outside the range: kept
      {"1.5", 150000},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Text);
    e->SetText(s.Text);
    EXPECT_EQ(e->Value(), s.Value);
    EXPECT_EQ(e->Value(), s.Value); // read again: the same
  }
  // The same text in another unit is another value.
  e->SetUnitSystem(usImperial);
  e->SetText("100");
  EXPECT_EQ(e->Value(), e->NumFormat().DisplayToSI(100));
  EXPECT_NEAR(static_cast<double>(e->Value()), 689476, 1);
  e->SetUnitSystem(usSI);
  e->SetText("1");
  EXPECT_EQ(e->Value(), 100000);
  // Once the focus has moved on, typed text counts only when committed.
  other->SetFocus();
  e->SetText("5");
  EXPECT_EQ(e->Value(), 100000);
  EXPECT_FALSE(never->Focused());
  EXPECT_EQ(never->Value(), 100000);
  // A field without a form takes the focus on its own.
  auto* lone = new TNumEdit(nullptr);
  UseResolver(lone);
  lone->SetMax(10);
  lone->SetText("4");
  EXPECT_EQ(lone->Value(), 0);
  lone->SetFocus();
  ASSERT_TRUE(lone->Focused());
  EXPECT_EQ(lone->Value(), 4);
  lone->SetText("6");
  EXPECT_EQ(lone->Value(), 6);
  delete lone;
}

TEST_F(NumEditTest, OutOfRangeTypedNumberIsRefusedWithTheRangeMessage) {
  for (bool expressions : {false, true}) {
    SCOPED_TRACE(expressions ? "with expression input" : "without expression input");
    zol::ClearDialogLog();
    TNumEdit* e = Pressure();
    if (expressions) UseResolver(e);
    e->SetValue(200000);
    TypeInto(e, "12");
    ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
    EXPECT_EQ(zol::test::MessageTexts()[0],
              "Value of P (=12.000), form TestForm must be between 0.000 and 10.000");
    EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
    EXPECT_FALSE(e->IsValid);
    EXPECT_EQ(e->Value(), 200000);
    // The field keeps the focus with its text selected.
    EXPECT_TRUE(e->Focused());
    EXPECT_EQ(e->SelLength(), static_cast<int32_t>(e->Text().size()));
    // Typing a good number and leaving clears the error.
    zol::TypeText(e, "3");
    other->SetFocus();
    EXPECT_TRUE(e->IsValid);
    EXPECT_EQ(e->Value(), 300000);
    delete e;
  }
}

TEST_F(NumEditTest, ExpressionIsEvaluatedInDisplayUnitsAndStaysVisible) {
  TNumEdit* e = Pressure();
  UseResolver(e, 2);
  TypeInto(e, "A*3");
  EXPECT_EQ(e->Text(), "A*3");
  EXPECT_EQ(e->Value(), 600000);
  EXPECT_TRUE(e->IsValid);
  // Another unit system shows the same expression; the value stays SI.
  e->SetUnitSystem(usImperial);
  EXPECT_EQ(e->Text(), "A*3");
}

TEST_F(NumEditTest, ExpressionResultOutsideTheRangeIsRefused) {
  TNumEdit* e = Pressure();
  UseResolver(e, 5);
  e->SetValue(100000);
  TypeInto(e, "A*3"); // 15 bar
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_NE(zol::test::MessageTexts()[0].find("(=15.000)"), std::string::npos);
  EXPECT_FALSE(e->IsValid);
  EXPECT_EQ(e->GetFValue(), 100000);
}

TEST_F(NumEditTest, ExpressionErrorsReachTheCaller) {
  TNumEdit* e = Make();
  UseResolver(e);
  e->SetText("B*2");
  EXPECT_THROW(e->Value(), EMathParserError);
}

TEST_F(NumEditTest, ReadingInTheChangeEventDoesNotEvaluateOrRewrite) {
  TNumEdit* e = Pressure();
  UseResolver(e);
  e->SetValue(100000);
  std::vector<Extended> seen;
  e->OnChange = [&](TObject*) { seen.push_back(e->Value()); };
  e->SetText("A*");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 100000); // an incomplete expression is not evaluated
  EXPECT_EQ(e->Text(), "A*");
}

TEST_F(NumEditTest, ClearingAndEmptyText) {
  TNumEdit* e = Make();
  e->SetMax(100);
  e->SetValue(5);
  e->SetAllowEmpty(true);
  e->SetClearIsNaN(true);
  e->Clear();
  EXPECT_EQ(e->Text(), "");
  EXPECT_TRUE(std::isnan(e->Value()));
  // An empty text commits to NaN here ...
  e->SetValue(5);
  e->SetText("");
  EXPECT_TRUE(e->UpdateValue(false));
  EXPECT_TRUE(std::isnan(e->GetFValue()));
  // ... and to "0" without AllowEmpty.
  TNumEdit* f = Make("F");
  f->SetMax(100);
  f->SetValue(5);
  f->SetText("");
  EXPECT_TRUE(f->UpdateValue(true));
  EXPECT_EQ(f->Text(), "0");
  EXPECT_EQ(f->Value(), 0);
}

TEST_F(NumEditTest, WritingValuesChecksTheRangeAlsoOnAnEmptyField) {
  TNumEdit* e = Make();
  e->SetMax(10);
  e->SetAllowEmpty(true);
  e->SetClearIsNaN(true);
  e->Clear();
  e->SetValue(50);
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_TRUE(std::isnan(e->Value()));
  e->SetValue(7);
  EXPECT_EQ(e->Value(), 7);
  EXPECT_EQ(e->Text(), "7");
  // NaN is always accepted.
  e->SetValue(NaN);
  EXPECT_TRUE(std::isnan(e->Value()));
  EXPECT_EQ(e->Text(), "");
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
}

TEST_F(NumEditTest, BoundsKeepValueAndEachOtherInOrder) {
  TNumEdit* e = Make();
  e->SetMax(100);
  e->SetValue(50);
  // Lowering Max below the value lowers the value, without a message.
  e->SetMax(20);
  EXPECT_EQ(e->Value(), 20);
  EXPECT_EQ(e->Text(), "20");
  // A value written outside the range: message, old value kept.
  e->SetValue(150);
  EXPECT_EQ(e->Value(), 20);
  EXPECT_EQ(e->Text(), "20");
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  // Min above Max becomes Max; the value follows.
  e->SetMin(200);
  EXPECT_EQ(e->Min(), 20);
  EXPECT_EQ(e->Value(), 20);
  e->SetMin(-5);
  e->SetMax(-10);
  EXPECT_EQ(e->Max(), -5);
  EXPECT_EQ(e->Value(), -5);
  // Without the range check any value goes; switching it on brings Min back.
  e->SetValidate(false);
  e->SetValue(1000);
  EXPECT_EQ(e->Value(), 1000);
  e->SetValidate(true);
  EXPECT_EQ(e->Value(), -5);
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
}

TEST_F(NumEditTest, RangeMessageFromTheValidateEventAndNoNameOwner) {
  auto* e = new TNumEdit(nullptr);
  e->SetName("Loose");
  e->SetMax(1);
  e->SetValue(2);
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Value of Loose (=2), form (no name) must be between 0 and 1");
  e->OnRangeValidate = [](TObject*, Extended v, Extended, Extended, std::string& msg) {
    if (v > 0.5L) msg = "too big";
  };
  e->SetValue(0.75L);
  EXPECT_EQ(zol::test::MessageTexts().back(), "too big");
  EXPECT_EQ(e->Value(), 0);
  delete e;
}

TEST_F(NumEditTest, CancelButtonInFocusSkipsTheRangeCheck) {
  TNumEdit* e = Pressure();
  auto* cancel = new TButton(form);
  cancel->SetParent(form);
  cancel->ModalResult = mrCancel;
  form->Show();
  TypeInto(e, "12", false);
  cancel->SetFocus();
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  form->Hide();
}

TEST_F(NumEditTest, UnitSystemSwitchShowsTheSameSIValue) {
  TNumEdit* e = Pressure();
  e->SetValue(1000);
  EXPECT_EQ(e->Text(), "0.010");
  int changes = 0;
  e->OnUnitSystemChange = [&](TObject*) { ++changes; };
  e->SetUnitSystem(usImperial);
  EXPECT_EQ(e->Text(), "0.145");
  EXPECT_EQ(e->Value(), 1000);
  EXPECT_EQ(changes, 1);
}

// Values and texts in step through every way in: a value set shows its text,
// a committed text gives its value, a unit switch or format change moves the
// text of the value held, and a refused text leaves the value as it was.
TEST_F(NumEditTest, TextAndValueStayInStep) {
  struct Case {
    const char* what;
    std::function<void(TNumEdit*)> act;
    const char* text;
    Extended value;
    size_t messages;
  };
  const Case cases[] = {
      {"value set", [](TNumEdit* e) { e->SetValue(250000); }, "2.500", 250000, 0},
      {"text committed", [this](TNumEdit* e) { TypeInto(e, "3.25"); }, "3.250", 325000, 0},
      {"unit switch", [](TNumEdit* e) { e->SetUnitSystem(usImperial); }, "14.5038", 100000, 0},
      {"format change", [](TNumEdit* e) { e->SetCustomFormat("0.0"); }, "1.0", 100000, 0},
      {"text out of range",
       [](TNumEdit* e) {
         e->SetText("12");
         e->UpdateValue(false);
       },
       "12", 100000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zol::ClearDialogLog();
    TNumEdit* e = Pressure();
    e->SetValue(100000);
    EXPECT_EQ(e->Value(), 100000); // read before the change: kept for later reads
    c.act(e);
    EXPECT_EQ(e->Text(), c.text);
    EXPECT_EQ(e->Value(), c.value);
    EXPECT_EQ(zol::test::MessageTexts().size(), c.messages);
    delete e;
  }
}

// Setting the value the field holds again shows it as a new setting would,
// whatever was done to the text, its length or its colour meanwhile.
TEST_F(NumEditTest, SettingTheHeldValueAgainRestoresItsText) {
  struct Case {
    const char* what;
    Extended value;
    std::function<void(TNumEdit*)> meanwhile;
  };
  const Case cases[] = {
      {"text set", 150000, [](TNumEdit* e) { e->SetText("1.5"); }},
      {"length set", 150000, [](TNumEdit* e) { e->SetMaxLength(3); }},
      {"negative colour", -150000, [](TNumEdit* e) { e->Font()->SetColor(clGreen); }},
      {"text event", 150000,
       [](TNumEdit* e) {
         e->OnGetNumText = [](TObject*, Extended, Extended, std::string& t) { t = "<" + t + ">"; };
       }},
      {"decimal separator", 150000, [](TNumEdit*) { NumFormatSettings.DecimalSeparator = ','; }},
  };
  const char sep = NumFormatSettings.DecimalSeparator;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNumEdit* fresh = Pressure();
    fresh->SetMin(-1000000);
    fresh->SetNegativeColor(clRed);
    TNumEdit* e = Pressure();
    e->SetMin(-1000000);
    e->SetNegativeColor(clRed);
    e->SetValue(c.value);
    e->SetValue(c.value); // formatted already: nothing to do
    c.meanwhile(e);
    c.meanwhile(fresh);
    e->SetValue(c.value);
    fresh->SetValue(c.value);
    EXPECT_EQ(e->Text(), fresh->Text());
    EXPECT_EQ(e->MaxLength(), fresh->MaxLength());
    EXPECT_EQ(e->Font()->Color(), fresh->Font()->Color());
    EXPECT_EQ(e->Value(), c.value);
    NumFormatSettings.DecimalSeparator = sep;
    delete e;
    delete fresh;
  }
}

// Digits and decimals do not change the text of a value in its unit table's
// format, but a later format that uses them shows them.
TEST_F(NumEditTest, PrecisionChangesShowOnceTheFormatUsesThem) {
  auto settle = [](TNumEdit* e) {
    e->SetMax(1000000);
    e->SetValue(123456.789);
  };
  TNumEdit* e = Pressure();
  settle(e);
  const std::string unitText = e->Text();
  e->SetDigits(50);
  e->SetDecimals(5);
  EXPECT_EQ(e->Text(), unitText);
  EXPECT_EQ(e->MaxLength(), 50);
  e->SetNumericType(ntFixed);
  TNumEdit* fresh = Make("Fresh");
  fresh->SetNumericType(ntFixed);
  fresh->SetDigits(50);
  fresh->SetDecimals(5);
  settle(fresh);
  EXPECT_EQ(e->Text(), fresh->Text());
  EXPECT_EQ(e->Text(), "123456.78900");
}

// A field built with its text held shows after the release what one built
// setting by setting shows, and its text changes once.
TEST_F(NumEditTest, HeldTextIsFormattedOnceOnRelease) {
  auto build = [](TNumEdit* e) {
    e->SetNumericType(ntParType);
    e->SetParType(ptPress);
    e->SetMin(-1000000);
    e->SetMax(1000000);
    e->SetValue(-123456);
    e->SetDecimals(1);
    e->SetDigits(50);
  };
  TNumEdit* plain = Make("Plain");
  build(plain);
  TNumEdit* held = Make("Held");
  int changes = 0;
  held->OnChange = [&](TObject*) { ++changes; };
  const std::string before = held->Text();
  held->HoldText();
  held->HoldText(); // holds nest
  build(held);
  EXPECT_EQ(held->Text(), before);
  held->ReleaseText();
  EXPECT_EQ(held->Text(), before);
  held->ReleaseText();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(held->Text(), plain->Text());
  EXPECT_EQ(held->MaxLength(), plain->MaxLength());
  EXPECT_EQ(held->Font()->Color(), plain->Font()->Color());
  EXPECT_EQ(held->Value(), -123456);
  held->ReleaseText(); // one too many: nothing happens
  EXPECT_EQ(changes, 1);

  // Made held, a field takes one release; only the next edit made starts held.
  TNumEdit* madeHeld;
  {
    TCustomNumEdit::TMakeHeld scope;
    madeHeld = Make("MadeHeld");
  }
  TNumEdit* after = Make("After");
  int madeChanges = 0;
  madeHeld->OnChange = [&](TObject*) { ++madeChanges; };
  build(madeHeld);
  EXPECT_EQ(madeHeld->Text(), "0");
  madeHeld->ReleaseText();
  EXPECT_EQ(madeChanges, 1);
  EXPECT_EQ(madeHeld->Text(), plain->Text());
  EXPECT_EQ(madeHeld->MaxLength(), plain->MaxLength());
  EXPECT_EQ(madeHeld->Font()->Color(), plain->Font()->Color());
  build(after);
  EXPECT_EQ(after->Text(), plain->Text());
  // A hold that no edit took ends with its scope.
  { TCustomNumEdit::TMakeHeld unused; }
  TNumEdit* last = Make("Last");
  last->SetMax(10);
  last->SetValue(5);
  EXPECT_EQ(last->Text(), "5");
}

// Reading a field that holds a plain number takes a shortcut; what may
// change the reading still counts at once.
TEST_F(NumEditTest, RepeatedReadsFollowEventsAndSeparator) {
  TNumEdit* e = Pressure();
  e->SetValue(100000);
  EXPECT_EQ(e->Value(), 100000);
  EXPECT_EQ(e->Value(), 100000);
  e->OnGetNumValue = [](TObject*, Extended& v) { v *= 2; };
  EXPECT_EQ(e->Value(), 200000);
  e->OnGetNumValue = nullptr;
  EXPECT_EQ(e->Value(), 100000);
  // With expression input, a text that stops being a plain number under
  // another separator is evaluated as an expression.
  UseResolver(e);
  e->SetValue(150000); // "1.500"
  EXPECT_EQ(e->Value(), 150000);
  const char sep = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  zol::ClearDialogLog();
  const Extended v = e->Value();
  FormatSettings.DecimalSeparator = sep;
  EXPECT_EQ(v, 150000);
  EXPECT_EQ(e->Value(), 150000);
}

// A number the edit formatted itself is taken as a plain number without
// reading its text; what a reading of that text finds must be the same in
// every format and separator: whether it is a plain number (the fast path
// of Value), and the figure a focused field reads as typed.
TEST_F(NumEditTest, AFormattedNumberReadsAsItsTextDoes) {
  struct Case {
    const char* what;
    TNumericType type;
    Extended value;
    char separator;
  };
  const Case cases[] = {
      {"general", ntGeneral, 1234.5678, '.'},
      {"general, tiny", ntGeneral, 1.25e-12, '.'},
      {"general, huge", ntGeneral, -9.75e25, '.'},
      {"exponent", ntExponent, 0.000123, '.'},
      {"fixed", ntFixed, -42.125, '.'},
      {"fixed, comma", ntFixed, 3.5, ','},
      {"number, thousands", ntNumber, 1234567.25, '.'},
      {"number, comma", ntNumber, 1234567.25, ','},
      {"currency", ntCurrency, 12.5, '.'},
      {"parameter type", ntParType, 101325, '.'},
  };
  const char sep = FormatSettings.DecimalSeparator;
  const auto make = [&](const char* name, const Case& c) {
    TNumEdit* e = Make(name);
    e->SetParType(ptPress);
    e->SetMin(-1e30);
    e->SetMax(1e30);
    e->SetNumericType(c.type);
    return e;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormatSettings.DecimalSeparator = c.separator;
    TNumEdit* e = make("Formatted", c);
    e->SetValue(c.value);
    // The same text, put there by hand, is read the long way.
    TNumEdit* typed = make("Typed", c);
    typed->SetText(e->Text());
    double d = 0;
    const bool plain = TryStrToDoubleAnyLocale(e->Text(), d);
    EXPECT_EQ(e->ReadsStoredValue(), plain) << e->Text();
    EXPECT_EQ(e->Value(), c.value) << e->Text();
    EXPECT_EQ(e->ReadsStoredValue(), plain) << e->Text();
    typed->Value();
    EXPECT_EQ(typed->ReadsStoredValue(), plain) << e->Text();
    if (plain) {
      // Focused with expression input, a plain number reads as typed: both
      // read the same figure.
      UseResolver(e);
      UseResolver(typed);
      e->SetFocus();
      const Extended asTyped = e->Value();
      typed->SetFocus();
      EXPECT_EQ(asTyped, typed->Value()) << e->Text();
      other->SetFocus();
    }
    delete e;
    delete typed;
  }
  FormatSettings.DecimalSeparator = sep;
}

// The edit keeps the text it formatted last; a change of any part of the
// number format (or of the unit table it reads) must show what a new edit
// with that format shows.
TEST_F(NumEditTest, ShownTextFollowsEveryPartOfTheNumberFormat) {
  struct Case {
    const char* what;
    std::function<void(TNumEdit*)> change;
  };
  const std::string pressFormat = ParTypeFormats[ptPress][usSI];
  const Case cases[] = {
      {"decimals", [](TNumEdit* e) { e->SetDecimals(3); }},
      {"digits", [](TNumEdit* e) { e->SetDigits(3); }},
      {"trimmed zeros",
       [](TNumEdit* e) {
         e->SetDecimals(6);
         e->SetTrimZeroes(true);
       }},
      {"custom scale", [](TNumEdit* e) { e->SetCustomScale(2); }},
      {"scale offset", [](TNumEdit* e) { e->SetScaleOffset(1); }},
      {"numeric type", [](TNumEdit* e) { e->SetNumericType(ntExponent); }},
      {"data type", [](TNumEdit* e) { e->SetDataType(dtInteger); }},
      {"parameter type", [](TNumEdit* e) { e->SetParType(ptPress); }},
      {"unit system",
       [](TNumEdit* e) {
         e->SetParType(ptPress);
         e->SetUnitSystem(usImperial);
       }},
      {"custom format",
       [](TNumEdit* e) {
         e->SetParType(ptPress);
         e->SetCustomFormat("0.00000");
       }},
      {"unit table format",
       [](TNumEdit* e) {
         e->SetParType(ptPress);
         ParTypeFormats[ptPress][usSI] = "0.0000";
         e->SetValue(e->Value()); // the same value formatted again
       }},
  };
  auto prepare = [](TNumEdit* e) {
    e->SetNumericType(ntFixed);
    e->SetMax(1e9);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNumEdit* kept = Make("Kept");
    prepare(kept);
    kept->SetValue(1234.5678);
    const std::string before = kept->Text();
    c.change(kept);
    TNumEdit* fresh = Make("Fresh");
    prepare(fresh);
    c.change(fresh);
    fresh->SetValue(1234.5678);
    EXPECT_NE(kept->Text(), before);
    EXPECT_EQ(kept->Text(), fresh->Text());
    ParTypeFormats[ptPress][usSI] = pressFormat;
    delete kept;
    delete fresh;
  }
}

TEST_F(NumEditTest, CustomScaleAndScaleOffsetConvertBothWays) {
  // Shown = SI / CustomScale + ScaleOffset; typed text goes back the same way,
  // numbers and expressions alike.
  TNumEdit* e = Make();
  e->SetMax(1000);
  e->SetValue(4);
  e->SetScaleOffset(10);
  EXPECT_EQ(e->Text(), "14");
  Extended scaled = 0;
  e->OnGetNumText = [&](TObject*, Extended, Extended s, std::string&) { scaled = s; };
  e->SetCustomScale(2);
  EXPECT_EQ(e->Text(), "12");
  EXPECT_EQ(scaled, 12);
  EXPECT_EQ(e->Scale(), 2);
  TypeInto(e, "14");
  EXPECT_EQ(e->Value(), 8);
  UseResolver(e, 2);
  TypeInto(e, "A*8");
  EXPECT_EQ(e->Value(), 12);
  EXPECT_EQ(e->Text(), "A*8");
  // Trailing zeros go when asked.
  e->SetNumericType(ntFixed);
  e->SetDecimals(3);
  EXPECT_EQ(e->Text(), "16.000");
  e->SetTrimZeroes(true);
  EXPECT_EQ(e->Text(), "16");
  // A resolver that is inhibited leaves the key rules and plain commits on.
  e->SetInhibitExprCheckVar(true);
  const int beeps = zol::BeepCount();
  e->SetFocus();
  e->SelectAll();
  zol::TypeText(e, "A*3");
  EXPECT_EQ(e->Text(), "3");
  e->SetText("3*2");
  EXPECT_TRUE(e->UpdateValue(false));
  EXPECT_EQ(e->Text(), "32");
  EXPECT_EQ(e->Value(), 44);
  EXPECT_EQ(zol::BeepCount(), beeps);
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_F(NumEditTest, TypeSettersForceTheirCompanions) {
  TNumEdit* e = Make();
  int parTypeChanges = 0;
  e->OnParTypeChange = [&](TObject*) { ++parTypeChanges; };
  e->SetDataType(dtSingle);
  e->SetParType(ptTemp);
  EXPECT_EQ(e->NumericType(), ntParType);
  EXPECT_EQ(e->DataType(), dtExtended);
  EXPECT_EQ(parTypeChanges, 1);
  e->SetNumericType(ntFixed);
  EXPECT_EQ(e->ParType(), ptNone);
  EXPECT_EQ(parTypeChanges, 2);
  e->SetDataType(dtInteger);
  EXPECT_EQ(e->NumericType(), ntGeneral);
  EXPECT_EQ(e->Decimals(), 0);
  e->SetNumericType(ntFixed); // integer types stay general
  EXPECT_EQ(e->NumericType(), ntGeneral);
  e->SetDecimals(3);
  EXPECT_EQ(e->Decimals(), 0);
  e->SetMax(1000);
  e->SetValue(12.5L);
  EXPECT_EQ(e->Text(), "12"); // rounded to even
  // A byte field clamps its bounds and value into 0..255.
  TNumEdit* b = Make("B");
  b->SetMax(1000);
  b->SetValue(300);
  b->SetDataType(dtByte);
  EXPECT_EQ(b->Max(), 255);
  EXPECT_EQ(b->Value(), 0);
  // A custom scale too small to divide by is ignored.
  b->SetCustomScale(1e-20L);
  EXPECT_EQ(b->CustomScale(), 1);
  // Digits is the precision of a general text and the length of a fixed one.
  TNumEdit* d = Make("D");
  d->SetMax(10);
  d->SetValue(1.0L / 3);
  EXPECT_EQ(d->Text(), "0.333333333333");
  d->SetDigits(4);
  EXPECT_EQ(d->Digits(), 4);
  EXPECT_EQ(d->Text(), "0.3333");
  EXPECT_EQ(d->MaxLength(), 4 + 2 + 3);
  d->SetNumericType(ntFixed);
  EXPECT_EQ(d->MaxLength(), 4);
  d->SetDigits(6);
  EXPECT_EQ(d->MaxLength(), 6);
}

TEST_F(NumEditTest, ConversionsToOtherTypes) {
  TNumEdit* e = Make();
  e->SetMin(-1e6L);
  e->SetMax(1e6L);
  struct Case {
    const char* text;
    int byteV, intV, shortV, wordV;
  };
  const Case cases[] = {
      {"12.5", 12, 12, 12, 12}, {"13.5", 14, 14, 14, 14},  {"300", 0, 300, 0, 300},
      {"-3", 0, -3, -3, 0},     {"70000", 0, 70000, 0, 0}, {"abc", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e->SetText(c.text);
    EXPECT_EQ(e->AsByte(), c.byteV);
    e->SetText(c.text);
    EXPECT_EQ(e->AsInteger(), c.intV);
    e->SetText(c.text);
    EXPECT_EQ(e->AsLongint(), c.intV);
    e->SetText(c.text);
    EXPECT_EQ(e->AsShortInt(), c.shortV);
    e->SetText(c.text);
    EXPECT_EQ(e->AsWord(), c.wordV);
  }
  e->SetText("2.25");
  EXPECT_EQ(e->AsDouble(), 2.25);
  e->SetText("2.25");
  EXPECT_EQ(e->AsSingle(), 2.25f);
  // Out of range of the field: the commit fails and gives 0.
  e->SetText("2e7");
  EXPECT_EQ(e->AsInteger(), 0);
  e->SetText("1234.5");
  EXPECT_EQ(e->AsMoneyStr(), "One Thousand Two Hundred Thirty Four And 50/100 Dollars");
}

TEST_F(NumEditTest, ConversionErrorsAreReportedAndRefused) {
  // A value event that cannot convert the text refuses the commit in both
  // branches; the field keeps its value and the focus.
  for (bool expressions : {false, true}) {
    SCOPED_TRACE(expressions ? "with expression input" : "without expression input");
    zol::ClearDialogLog();
    TNumEdit* e = Make();
    e->SetMax(100);
    e->SetValue(5);
    if (expressions) UseResolver(e);
    e->OnSetNumValue = [](TObject*, const std::string& t, Extended&) {
      if (t == "12") throw EConvertError("no");
    };
    TypeInto(e, "12");
    ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
    EXPECT_EQ(zol::test::MessageTexts()[0], "'12' is no valid numeric input.");
    EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
    EXPECT_EQ(e->GetFValue(), 5);
    EXPECT_TRUE(e->Focused());
    delete e;
  }
}

TEST_F(NumEditTest, NumbersBeyondTheSIRangeAreNoValidInput) {
  // 1.1e4932 bar is no finite number of pascals: without a range check it
  // would become an infinite value.
  for (bool expressions : {false, true}) {
    SCOPED_TRACE(expressions ? "with expression input" : "without expression input");
    zol::ClearDialogLog();
    TNumEdit* e = Pressure();
    e->SetValidate(false);
    e->SetValue(100000);
    if (expressions) UseResolver(e);
    TypeInto(e, "-1.1e4932");
    ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
    // The key rules of plain input write the "e" as "E".
    EXPECT_EQ(zol::test::MessageTexts()[0], expressions ? "'-1.1e4932' is no valid numeric input."
                                                        : "'-1.1E4932' is no valid numeric input.");
    EXPECT_EQ(e->GetFValue(), 100000);
    EXPECT_TRUE(e->Focused());
    other->SetFocus();
    delete e;
  }
  // Pasted, it is undone with a beep.
  TNumEdit* e = Pressure();
  e->SetValidate(false);
  e->SetValue(100000);
  e->SelectAll();
  Clipboard()->SetAsText("1.1e4932");
  const int beeps = zol::BeepCount();
  zol::TypeChar(e, 0x16);
  EXPECT_EQ(zol::BeepCount(), beeps + 1);
  EXPECT_EQ(e->Value(), 100000);
  EXPECT_EQ(e->Text(), "1.000");
}

TEST_F(NumEditTest, CurrencyTextCommitsWithItsSign) {
  TNumEdit* e = Make();
  e->SetMin(-1e6L);
  e->SetMax(1e6L);
  e->SetNumericType(ntCurrency);
  e->SetText("($1234.50)");
  EXPECT_TRUE(e->UpdateValue(false));
  EXPECT_EQ(e->Value(), -1234.5L);
}

// ---- keyboard ------------------------------------------------------------------------

struct KeyCase {
  const char* text;
  int caret;
  char32_t key;
  const char* result; // nullptr: refused with a beep
};

void RunKeyCases(TCustomNumEdit* e, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" caret " + std::to_string(c.caret) + " key " +
                 std::to_string(static_cast<int>(c.key)));
    e->SetText(c.text);
    e->SetSelStart(c.caret);
    int beeps = zol::BeepCount();
    zol::TypeChar(e, c.key);
    if (c.result) {
      EXPECT_EQ(zol::BeepCount(), beeps);
      EXPECT_EQ(e->Text(), c.result);
    } else {
      EXPECT_EQ(zol::BeepCount(), beeps + 1);
      EXPECT_EQ(e->Text(), c.text);
    }
  }
}

TEST_F(NumEditTest, GeneralFieldKeyRules) {
  TNumEdit* e = Make();
  RunKeyCases(e, {
                     {"", 0, '5', "5"},
                     {"", 0, 'E', nullptr},    // no "E" at the start
                     {"1.", 2, 'E', nullptr},  // "E" only after a digit
                     {"12", 2, 'e', "12E"},    // "e" becomes "E"
                     {"1E5", 3, 'E', nullptr}, // a second "E"
                     {"1.5", 3, '.', nullptr}, // a second separator
                     {"12", 0, '-', "-12"},    // minus at the start
                     {"12", 2, '-', nullptr},  // not elsewhere without "E"
                     {"1E", 2, '-', "1E-"},    // directly after "E"
                     {"1E5", 3, '-', nullptr}, // not elsewhere after "E"
                     {"12", 2, '+', nullptr},  // plus needs an "E"
                     {"1E", 2, '+', "1E+"},
                     {"1E5", 1, '+', nullptr},   // plus only right after "E"
                     {"1E+5", 2, '3', nullptr},  // nothing in front of a sign
                     {"1E+5", 2, 0x08, nullptr}, // the "E" keeps its sign
                     {"1E+5", 4, 0x08, "1E+"},
                 });
  // Other characters are dropped without a beep.
  e->SetText("12");
  e->SetSelStart(2);
  int beeps = zol::BeepCount();
  zol::TypeChar(e, 'x');
  zol::TypeChar(e, ',');
  EXPECT_EQ(e->Text(), "12");
  EXPECT_EQ(zol::BeepCount(), beeps);
}

TEST_F(NumEditTest, IntegerFieldDropsDecimalsAndExponents) {
  TNumEdit* e = Make();
  e->SetDataType(dtInteger);
  e->SetText("12");
  e->SetSelStart(2);
  int beeps = zol::BeepCount();
  zol::TypeChar(e, '.');
  zol::TypeChar(e, 'E');
  zol::TypeChar(e, '3');
  EXPECT_EQ(e->Text(), "123");
  EXPECT_EQ(zol::BeepCount(), beeps);
}

TEST_F(NumEditTest, FixedFieldKeyRules) {
  TNumEdit* e = Make();
  e->SetMin(-1e9L);
  e->SetMax(1e9L);
  e->SetNumericType(ntFixed);
  e->SetDecimals(2);
  EXPECT_EQ(e->Text(), "0.00");
  ASSERT_EQ(e->MaxLength(), 12);
  // Without an exponent in the pattern the decimal part has a limit.
  e->SetCustomFormat("0.00");
  RunKeyCases(e, {
                     {"123456789", 9, '5', "123456789."}, // the separator comes in instead
                     {"12345678", 8, '5', "123456785"},
                     {"123456789", 3, '5', nullptr}, // the integer part is full
                     {"12", 1, '-', nullptr},        // minus only at the start
                     {"12", 0, '-', "-12"},
                     {"12.34", 5, '5', nullptr}, // the decimal part is full
                     {"12.34", 2, '5', "125.34"},
                     {"12.3", 4, '4', "12.34"},
                     {"1234", 1, '.', nullptr}, // too many digits after it
                     {"1234", 2, '.', "12.34"},
                     {"1.5", 3, '.', nullptr},
                     {"1,234.50", 8, 0x08, "1234.5"},  // thousands separators leave
                     {"123456789.1", 3, '5', nullptr}, // nine integer digits are all
                     // Deleting the separator must not leave too long a number.
                     {"123456789.5", 10, 0x08, nullptr},
                     {"1234.5", 5, 0x08, "12345"},
                 });
  // The default pattern has an exponent: the decimal part leaves room for it.
  e->SetCustomFormat("");
  RunKeyCases(e, {{"12.34", 5, '5', "12.345"}, {"12.345678", 9, '5', nullptr}});
  // A selection holding the separator takes the decimals with it.
  e->SetText("12.34");
  e->SetSelStart(1);
  e->SetSelLength(2);
  zol::TypeChar(e, '7');
  EXPECT_EQ(e->Text(), "17");
  // Backspace over a selection deletes just the selection.
  e->SetText("12.34");
  e->SetSelStart(3);
  e->SetSelLength(2);
  zol::TypeChar(e, 0x08);
  EXPECT_EQ(e->Text(), "12.");
  // Without decimals there is no separator to type.
  e->SetDecimals(0);
  RunKeyCases(e, {{"12", 2, '.', nullptr}, {"12", 2, '3', "123"}});
}

TEST_F(NumEditTest, EscapeUndoesAndExpressionInputTakesAnyCharacter) {
  TNumEdit* e = Make();
  e->SetText("12");
  e->SetSelStart(2);
  zol::TypeChar(e, '3');
  EXPECT_EQ(e->Text(), "123");
  zol::TypeChar(e, 0x1B);
  EXPECT_EQ(e->Text(), "12");
  EXPECT_EQ(e->SelLength(), 2);
  UseResolver(e);
  e->SetText("");
  zol::TypeText(e, "max(A;1)");
  EXPECT_EQ(e->Text(), "max(A;1)");
  // The key press event sees every character.
  std::string seen;
  e->OnKeyPress = [&](TObject*, char32_t& k) { seen += static_cast<char>(k); };
  zol::TypeText(e, "+1");
  EXPECT_EQ(seen, "+1");
}

TEST_F(NumEditTest, EnterAndArrowKeysMoveTheFocus) {
  TNumEdit* a = Make("A");
  TNumEdit* b = Make("B");
  a->SetTabOnEnterKey(true);
  a->SetFocus();
  zol::PressKey(a, VK_RETURN);
  EXPECT_TRUE(b->Focused());
  zol::PressKey(b, VK_UP);
  EXPECT_TRUE(a->Focused());
  zol::PressKey(a, VK_DOWN);
  EXPECT_TRUE(b->Focused());
}

TEST_F(NumEditTest, PasteTakesANumberInRangeOnly) {
  TNumEdit* e = Pressure();
  e->SetValue(100000);
  e->SelectAll();
  Clipboard()->SetAsText("2.5");
  zol::TypeChar(e, 0x16);
  EXPECT_EQ(e->Value(), 250000);
  EXPECT_EQ(e->Text(), "2.500");
  e->SelectAll();
  Clipboard()->SetAsText("25");
  zol::TypeChar(e, 0x16);
  EXPECT_EQ(e->Value(), 250000);
  EXPECT_EQ(e->Text(), "2.500");
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
}

TEST_F(NumEditTest, DisplayAndValueEvents) {
  TNumEdit* e = Make();
  e->SetMax(1000);
  e->OnGetNumText = [](TObject*, Extended v, Extended, std::string& s) {
    if (v == 42) s = "forty-two";
  };
  e->SetValue(42);
  EXPECT_EQ(e->Text(), "forty-two");
  e->OnSetNumValue = [](TObject*, const std::string&, Extended& v) { v = v * 2; };
  e->SetText("7");
  EXPECT_TRUE(e->UpdateValue(false));
  EXPECT_EQ(e->GetFValue(), 14);
  e->OnGetNumValue = [](TObject*, Extended& v) { v = v + 1; };
  EXPECT_EQ(e->Value(), 15);
}

TEST_F(NumEditTest, NegativeValuesTakeTheNegativeColour) {
  TNumEdit* e = Make();
  e->SetMin(-10);
  e->SetMax(10);
  e->Font()->SetColor(clGreen);
  e->SetNegativeColor(clRed);
  e->SetValue(-1);
  EXPECT_EQ(e->Font()->Color(), clRed);
  e->SetValue(1);
  EXPECT_EQ(e->Font()->Color(), clGreen);
}

TEST_F(NumEditTest, PaintingDrawsTheTextInItsColourAndAlignment) {
  TNumEdit* e = Make();
  e->SetMax(1e9L);
  e->SetBounds(0, 0, 120, 24);
  e->SetValue(8888);
  e->SetReadOnly(true);
  auto bmp = e->PaintToBitmap();
  int minX = 1 << 30, readOnlyInk = 0;
  for (int y = 2; y < bmp->Height() - 2; ++y)
    for (int x = 2; x < bmp->Width() - 2; ++x)
      if (bmp->Pixel(x, y) == clBlue) {
        ++readOnlyInk;
        minX = std::min(minX, x);
      }
  EXPECT_GT(readOnlyInk, 10);
  EXPECT_GT(minX, 60); // right-aligned
  e->SetAlignment(taLeftJustify);
  e->SetReadOnly(false);
  e->Font()->SetColor(clBlack);
  bmp = e->PaintToBitmap();
  minX = 1 << 30;
  for (int y = 2; y < bmp->Height() - 2; ++y)
    for (int x = 2; x < bmp->Width() - 2; ++x)
      if (bmp->Pixel(x, y) == clBlack) minX = std::min(minX, x);
  EXPECT_LT(minX, 10);
  // Disabled, read-only or not, the text keeps its font colour.
  e->Font()->SetColor(clGreen);
  e->SetReadOnly(true);
  e->SetEnabled(false);
  bmp = e->PaintToBitmap();
  int fontInk = 0, otherInk = 0;
  for (int y = 2; y < bmp->Height() - 2; ++y)
    for (int x = 2; x < bmp->Width() - 2; ++x) {
      fontInk += bmp->Pixel(x, y) == clGreen;
      otherInk += bmp->Pixel(x, y) == clBlue || bmp->Pixel(x, y) == clGrayText;
    }
  EXPECT_GT(fontInk, 10);
  EXPECT_EQ(otherInk, 0);
}

TEST_F(NumEditTest, NumericEditIsCreatedByClassName) {
  TComponent* c = CreateByClassName("TNumEdit", form);
  ASSERT_NE(dynamic_cast<TNumEdit*>(c), nullptr);
  EXPECT_EQ(c->ClassName(), "TNumEdit");
}

// ---- labels of the numeric input --------------------------------------------------------

TEST_F(NumEditTest, InputLabelsFollowTheEdit) {
  TNumInp* e = Make<TNumInp>("Fld");
  ASSERT_NE(e->EditLabel(), nullptr);
  EXPECT_EQ(e->EditLabel()->Name(), "SubLabel1");
  EXPECT_EQ(e->EditUnitLabel()->Name(), "SubLabel2");
  EXPECT_EQ(e->EditUnitLabel()->Caption(), "Unit");
  EXPECT_EQ(e->EditLabel()->Parent(), form);
  e->EditLabel()->SetCaption("Pressure");
  e->SetBounds(100, 50, 85, 21);
  TNumFldBoundLabel* cap = e->EditLabel();
  TNumFldBoundLabel* unit = e->EditUnitLabel();
  EXPECT_EQ(cap->Left(), 100 - cap->Width() - 4);
  EXPECT_EQ(cap->Top(), 50 + (21 - cap->Height()) / 2);
  e->SetParType(ptPress);
  EXPECT_EQ(unit->Caption(), "[bar]");
  EXPECT_EQ(unit->Left(), 100 + 85 + 4);
  // The unit system setter leaves the label alone; a custom unit wins.
  e->SetUnitSystem(usImperial);
  EXPECT_EQ(unit->Caption(), "[bar]");
  e->SetCustomUnitStr("[kPa]");
  EXPECT_EQ(unit->Caption(), "[kPa]");
  e->SetCustomUnitStr(" ");
  EXPECT_EQ(unit->Caption(), "[psi]");
  // Above, right-aligned; below, centred.
  cap->SetAlignment(taRightJustify);
  e->SetEditLabelPosition(lpAbove);
  EXPECT_EQ(cap->Top(), 50 - cap->Height() - 4);
  EXPECT_EQ(cap->Left(), 100 + 85 - cap->Width());
  e->SetEditLabelSpacing(10);
  cap->SetAlignment(taCenter);
  e->SetEditLabelPosition(lpBelow);
  EXPECT_EQ(cap->Top(), 50 + 21 + 10);
  EXPECT_EQ(cap->Left(), static_cast<int32_t>(std::nearbyint((2.0 * 100 + 85 - cap->Width()) / 2)));
  // A label that sizes itself is placed again.
  e->SetEditLabelPosition(lpLeft);
  cap->SetCaption("A much longer caption");
  EXPECT_EQ(cap->Left() + cap->Width(), 100 - 10);
}

TEST_F(NumEditTest, InputLabelsCopyVisibilityAndEnabledState) {
  TNumInp* e = Make<TNumInp>("Fld");
  e->SetVisible(false);
  EXPECT_FALSE(e->EditLabel()->Visible());
  EXPECT_FALSE(e->EditUnitLabel()->Visible());
  e->SetUnitVisible(false);
  e->SetVisible(true);
  EXPECT_TRUE(e->EditLabel()->Visible());
  EXPECT_FALSE(e->EditUnitLabel()->Visible());
  e->SetUnitVisible(true);
  EXPECT_TRUE(e->EditUnitLabel()->Visible());
  e->SetEnabled(false);
  EXPECT_FALSE(e->EditLabel()->Enabled());
  e->SetCopyEnabled(false);
  e->SetEnabled(true);
  EXPECT_FALSE(e->EditLabel()->Enabled());
  e->SetCopyVisible(false);
  e->SetVisible(false);
  EXPECT_TRUE(e->EditLabel()->Visible());
  // A label freed by someone else is forgotten.
  delete e->EditUnitLabel();
  EXPECT_EQ(e->EditUnitLabel(), nullptr);
  e->SetParType(ptTemp);
  e->SetBounds(10, 10, 85, 21);
}

TEST_F(NumEditTest, InputsOnAFormBeingBuiltPlaceTheirLabelsWhenLoaded) {
  struct FieldForm : TForm {
    explicit FieldForm(TComponent* o) : TForm(o) {
      Fld = new TNumInp(this);
      Fld->SetName("Fld");
      Fld->SetParent(this);
      Fld->SetBounds(120, 20, 85, 21);
      Fld->EditLabel()->SetCaption("Mass flow");
      Fld->SetParType(ptMassflow);
    }
    TNumInp* Fld;
  };
  FieldForm* f = NewComponent<FieldForm>(nullptr);
  TNumFldBoundLabel* cap = f->Fld->EditLabel();
  EXPECT_FALSE(cap->ComponentState().Contains(csLoading));
  EXPECT_EQ(cap->Left() + cap->Width(), 120 - 4);
  EXPECT_EQ(f->Fld->EditUnitLabel()->Caption(), "[kg/s]");
  delete f;
}

// ---- the numeric input dialog --------------------------------------------------------------

TEST_F(NumEditTest, InputNumberReturnsTheTypedValueOnOk) {
  zol::QueueModalAction([](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->NumFld1->Focused());
    EXPECT_EQ(dlg->Caption(), "Speed");
    EXPECT_EQ(dlg->NumFld1->EditLabel()->Caption(), "Spool speed");
    EXPECT_FALSE(dlg->HelpBtn->Visible());
    zol::TypeText(dlg->NumFld1, "42.5\r"); // Enter presses OK
  });
  Extended v = 10;
  EXPECT_TRUE(InputNumber("Speed", "Spool speed", 0, ntGeneral, 2, 0, 100, v));
  EXPECT_EQ(v, 42.5L);
}

TEST_F(NumEditTest, InputNumberBringsTheValueIntoRangeAndCancelKeepsIt) {
  zol::QueueModalAction([](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    EXPECT_EQ(dlg->Caption(), "Enter Numerical Value");
    EXPECT_EQ(dlg->NumFld1->EditLabel()->Caption(), "Enter value");
    EXPECT_TRUE(dlg->HelpBtn->Visible());
    EXPECT_EQ(dlg->NumFld1->Value(), -5); // lowered to Max
    zol::TypeText(dlg->NumFld1, "-7");
    dlg->SetModalResult(mrCancel);
  });
  // The value is brought into the range before the dialog shows it; Cancel
  // leaves it there.
  Extended v = 3;
  EXPECT_FALSE(InputNumber("", "", 123, ntGeneral, 2, -10, -5, v));
  EXPECT_EQ(v, -5);
}

TEST_F(NumEditTest, InputNumberCancelledOverAnOutOfRangeValueSaysNothing) {
  zol::QueueModalAction([](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    EXPECT_NE(dynamic_cast<TFieldForm*>(f), nullptr);
    zol::TypeText(dlg->NumFld1, "500");
    zol::ClickControl(dlg->Cancelbtn);
  });
  Extended v = 1;
  EXPECT_FALSE(InputNumber("", "", 0, ntGeneral, 2, 0, 100, v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_F(NumEditTest, InputNumberStaysOpenOnAnOutOfRangeValue) {
  bool secondTry = false;
  zol::QueueModalAction([&](TCustomForm* f) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(f);
    zol::TypeText(dlg->NumFld1, "500");
    zol::ClickControl(dlg->OKbtn);
    // Refused: the dialog is still open with the field focused.
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    EXPECT_TRUE(dlg->NumFld1->Focused());
    secondTry = true;
    dlg->NumFld1->SelectAll();
    zol::TypeText(dlg->NumFld1, "50");
    zol::ClickControl(dlg->OKbtn);
  });
  Extended v = 1;
  EXPECT_TRUE(InputNumber("", "", 0, ntFixed, 1, 0, 100, v));
  EXPECT_TRUE(secondTry);
  EXPECT_EQ(v, 50);
  ASSERT_FALSE(zol::test::MessageTexts().empty());
  EXPECT_NE(zol::test::MessageTexts()[0].find("Value of NumFld1 (=500.0)"), std::string::npos);
}

} // namespace
