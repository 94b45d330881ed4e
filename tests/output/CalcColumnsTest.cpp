// Calculated expressions: the definition checks and their messages, the grid
// operations, the evaluation per pass into the output array, and the
// evaluation per table row with NULL inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "source/output/CalcColumns.h"
#include "source/output/OutputOptions.h"
#include "tests/options/OptionFormsTestModel.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"
#include "vcl/NumInp.h"

namespace {

class CalcColumnsTest : public ::testing::Test {
protected:
  void SetUp() override { InitParTypeTables(); }
  // Fills the definition grid with rows of name, expression, unit, format.
  void Define(std::initializer_list<std::array<const char*, 4>> rows) {
    // Row 0 is the header, so definitions start at row 1 and the count is one more than the rows
    // given. The status column is not written, so tests that depend on an old status set it
    // themselves.
    TNumGrid* g = o->CalcColGrid;
    g->SetRowCount(static_cast<int32_t>(rows.size()) + 1);
    int r = 1;
    for (const auto& row : rows) {
      g->SetCells(ccName, r, row[0]);
      g->SetCells(ccExpression, r, row[1]);
      g->SetCells(ccUnit, r, row[2]);
      g->SetCells(ccFormat, r, row[3]);
      ++r;
    }
  }
  std::string Status(int r) { return o->CalcColGrid->Cells(ccStatus, r); }
  // Declared before o and so destroyed after it, which keeps the dialog scope in place while the
  // options form goes away.
  zol::test::DialogScope dialogs;
  std::unique_ptr<TOutputOptions> o{NewComponent<TOutputOptions>(nullptr)};
};

TEST_F(CalcColumnsTest, NamesAndSelfReferencesAreChecked) {
  // The name is matched as a whole word and with its letter case. In PR2/PR3+PR^2 only the last PR
  // counts as the parameter, while XPR*2+PRY contains PR only inside longer names and is accepted.
  // A blank name leaves two spaces in the message where it would have stood.
  struct Case {
    const char *name, *expression;
    const char* message; // nullptr: accepted
  } cases[] = {
      {"", "Pt3", "Parameter name  cannot be blank or contain blanks"},
      {"P R", "Pt3", "Parameter name P R cannot be blank or contain blanks"},
      {"PR", "PR", "Parameter name PR not allowed in expression\r\n(circular reference)"},
      {"PR", "Pt3/PR", "Parameter name PR not allowed in expression\r\n(circular reference)"},
      {"PR", "(PR+1)*2", "Parameter name PR not allowed in expression\r\n(circular reference)"},
      {"PR", "PR2/PR3+PR^2", "Parameter name PR not allowed in expression\r\n(circular reference)"},
      {"PR", "PR2/Pt3", nullptr},
      {"PR", "XPR*2+PRY", nullptr},
      {"PR", "pr*2", nullptr}, // letter case counts
  };
  for (const Case& c : cases) {
    zol::ClearDialogLog();
    EXPECT_EQ(o->ValidParName_and_Expression(c.name, c.expression), c.message == nullptr)
        << c.name << " " << c.expression;
    if (c.message) {
      ASSERT_EQ(zol::DialogLog().size(), 1u);
      EXPECT_EQ(zol::DialogLog()[0].Text, c.message);
      EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
      EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81310);
    } else {
      EXPECT_TRUE(zol::DialogLog().empty());
    }
  }
}

TEST_F(CalcColumnsTest, TheGridCheckRefusesDuplicatesAndExpressionsUsingLaterRows) {
  // Rows are calculated from top to bottom, so A may not read B while B stands below it.
  Define({{"A", "B*2", "", ""}, {"B", "Pt3", "", ""}});
  EXPECT_FALSE(o->CheckCalcColOrder());
  EXPECT_EQ(zol::LastDialogText(),
            "Parameter B is used in the expression of parameter A, which is calculated earlier "
            "than B.\r\n\r\nPlease move parameter A below parameter B. (right click on table or "
            "Ctrl-U/D).");

  // Names that differ only in letter case count as duplicates here, although the self-reference
  // check is case-sensitive. The message gives the first row's spelling.
  Define({{"Ratio", "Pt3/Pt2", "", ""}, {"RATIO", "Tt3", "", ""}});
  EXPECT_FALSE(o->CheckCalcColOrder());
  EXPECT_EQ(zol::LastDialogText(), "Duplicate Calculated Parameter name\r\nRatio");

  // Blank rows go, except the last one; every column gets its field.
  Define({{"B", "Pt3", "[bar]", "0.00"}, {"", "", "", ""}, {"A", "B*2", "", ""}, {"", "", "", ""}});
  std::vector<std::string> fields;
  // Records each requested field and reports success, so the texts show both the order and the
  // arguments of the calls.
  o->OnAddCalcField = [&](const std::string& n, const std::string& u, const std::string& f) {
    fields.push_back(n + "|" + u + "|" + f);
    return true;
  };
  struct TCountingModel : IOutputOptionsModel {
    int Changes = 0;
    void OutputOptionsModified() override { ++Changes; }
  } model;
  o->Model = &model;
  o->CalcColGrid->SetCells(ccStatus, 1, "invalid");
  zol::ClearDialogLog();
  EXPECT_TRUE(o->CheckCalcColOrder());
  EXPECT_TRUE(zol::DialogLog().empty());
  // Four definition rows plus the header make five; the blank row between B and A is removed and
  // the blank last row stays, which leaves four.
  EXPECT_EQ(o->CalcColGrid->RowCount(), 4);
  EXPECT_EQ(o->CalcColGrid->Cells(ccName, 2), "A");
  EXPECT_EQ(Status(1), "");
  EXPECT_EQ(fields, (std::vector<std::string>{"B|[bar]|0.00", "A||"}));
  // One notification for the whole check, not one per field or removed row.
  EXPECT_EQ(model.Changes, 1);
}

TEST_F(CalcColumnsTest, EveryNamedDefinitionGetsItsQueryField) {
  o->CalcColGrid->SetCells(ccStatus, 1, "invalid");
  o->AddAllCalcFields();
  EXPECT_EQ(Status(1), ""); // the only row, blank
  Define({{"A", "Pt3", "[bar]", ""}, {"", "", "", ""}});
  std::vector<std::string> fields;
  o->OnAddCalcField = [&](const std::string& n, const std::string& u, const std::string&) {
    fields.push_back(n + u);
    return true;
  };
  o->AddAllCalcFields();
  EXPECT_EQ(fields, std::vector<std::string>{"A[bar]"});
  EXPECT_EQ(Status(1), "OK");
  // A blank row next to a named one is marked invalid, whereas a blank row that is the only one,
  // as above, just gets its status cleared.
  EXPECT_EQ(Status(2), "invalid");
}

TEST_F(CalcColumnsTest, DefinitionsAreAddedDeletedAndFoundByName) {
  // Returns the grid row used. The arguments run name, expression, format, unit, while
  // GetCalcColProperties hands back expression, unit, format; mixing the two orders would swap
  // unit and format unnoticed, as all are strings.
  EXPECT_EQ(o->AddCalcColToGrid("A", "Pt3/Pt2", "0.0", "[-]"), 1); // the empty row
  EXPECT_EQ(o->AddCalcColToGrid("B", "Tt3-Tt2", "", "[K]"), 2);    // appended
  std::string e, u, f;
  EXPECT_TRUE(o->GetCalcColProperties("B", e, u, f));
  EXPECT_EQ(e + "|" + u + "|" + f, "Tt3-Tt2|[K]|");
  EXPECT_FALSE(o->GetCalcColProperties("b", e, u, f)); // exact name
  // Deleting ignores letter case, so "a" removes A and B moves up to row 1, whereas the lookup
  // above needs the exact name.
  o->DeleteCalcColFromGrid("a");
  EXPECT_EQ(o->CalcColGrid->RowCount(), 2);
  EXPECT_EQ(o->CalcColGrid->Cells(ccName, 1), "B");
  // The only row is emptied rather than deleted.
  o->DeleteCalcColFromGrid("B");
  EXPECT_EQ(o->CalcColGrid->RowCount(), 2);
  EXPECT_EQ(o->CalcColGrid->Cells(ccExpression, 1), "");
}

class CalcColumnPassTest : public CalcColumnsTest {
protected:
  // Plays one calculation pass. The array is emptied, the component outputs are posted and the
  // expressions follow, since they read values already in the array. Pressures are given in Pa and
  // come out in bar, so Pt2 becomes 1 and Pt3 becomes 8.
  void Post(TCalcMode mode) {
    a.ClearOutputDataArrays();
    a.CalcMode = mode;
    a.AddToOutputDataArrays(nullptr, "Pt2", 100000, ptPress, usSI);
    a.AddToOutputDataArrays(nullptr, "Pt3", 800000, ptPress, usSI);
    a.AddToOutputDataArrays(nullptr, "Tt4.5", 1200, ptTemp, usSI);
    // Marks where the calculated entries begin, index 3 here; it has to be set after the component
    // outputs and before the expressions are added.
    a.CalcOutputDataArrayFirst = a.Length();
    pass.AddCalcFieldsToArray(*o, a, nullptr, usSI);
  }
  double ValueOf(const char* name) {
    const int i = a.GetOutputParameterArrayIndex(name);
    // This expectation does not stop the function, so the return below guards against a negative
    // index and gives NaN instead.
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? a[i].Value : NAN;
  }
  // Members are initialised in declaration order, so the random service must come before the pass
  // constructed from it.
  TRandomService random{42};
  TCalcColumnPass pass{random};
  TOutputParameterArray a;
};

TEST_F(CalcColumnPassTest, EachPassPostsTheExpressionsOverTheCurrentOutputs) {
  double mapOut = 7;
  pass.MapOutValue = &mapOut;
  pass.TransTime = 3;
  // Names in expressions ignore letter case, and "$" stands for the "." of an output name, so
  // Tt4$5 reads Tt4.5. Twice uses OPR, which an earlier row has already posted.
  Define({{"OPR", "PT3/pt2", "[-]", "0.00"},
          {"T45", "Tt4$5-273.15", "", ""},
          {"Twice", "OPR*2+MAPOUT+TIME", "", "0.0"},
          {"Bad", "Pt3/Nothing", "", "0.0"}});
  Post(cmDesign);
  // Three component outputs and four expressions: Bad is posted too, as NaN, rather than left out.
  ASSERT_EQ(a.Length(), 7);
  EXPECT_DOUBLE_EQ(ValueOf("OPR"), 8);
  EXPECT_EQ(a[3].S_format, "0.00");
  EXPECT_EQ(a[3].S_unit, "[-]");
  EXPECT_EQ(a[3].Scale, 1);
  EXPECT_DOUBLE_EQ(ValueOf("T45"), 1200 - 273.15);
  EXPECT_EQ(a[4].S_format, ParTypeFormats[ptNone][usSI]); // no format: ptNone
  // 8 * 2 + 7 + 3, from OPR, the map output and the time of the pass.
  EXPECT_DOUBLE_EQ(ValueOf("Twice"), 26);
  EXPECT_TRUE(std::isnan(ValueOf("Bad")));
  EXPECT_EQ(Status(1), "OK");
  EXPECT_EQ(Status(4), "invalid");

  // The next pass takes the new values; before a design point every
  // expression is NaN, with and without a format, while the outputs it reads
  // stay 0.
  mapOut = 9;
  // The pass holds a pointer to mapOut, so changing the variable is enough: 8 * 2 + 9 + 3 is 28.
  Post(cmSteadyState);
  EXPECT_DOUBLE_EQ(ValueOf("Twice"), 28);
  for (TCalcMode mode : {cmNone, cmCheck, cmInit}) {
    Post(mode);
    EXPECT_EQ(ValueOf("Pt3"), 0) << mode;
    EXPECT_TRUE(std::isnan(ValueOf("OPR"))) << mode;
    // With inputs of 0 this expression would give -273.15 if it were evaluated, so NaN shows that
    // the mode itself suppresses the result.
    EXPECT_TRUE(std::isnan(ValueOf("T45"))) << mode;
    // The status speaks of the definition, so it stays OK although the value is NaN.
    EXPECT_EQ(Status(1), "OK");
  }

  // A changed expression is parsed again.
  o->CalcColGrid->SetCells(ccExpression, 1, "Pt2");
  Post(cmDesign);
  // The old expression would still give 8; the new one reads Pt2, which is 1.
  EXPECT_DOUBLE_EQ(ValueOf("OPR"), 1);
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(CalcColumnPassTest, AnExpressionNamedLikeAComponentOutputNeverReplacesIt) {
  std::vector<std::string> warnings;
  a.OnDuplicateNameWarning = [&](const std::string& m, int32_t) { warnings.push_back(m); };
  // Pt3 matches a component output exactly and pt2 matches one apart from letter case; both are
  // refused, with one warning each.
  Define({{"Pt3", "Pt2*2", "", ""}, {"pt2", "1", "", "0.0"}});
  Post(cmDesign);
  EXPECT_EQ(a.Length(), 3);
  EXPECT_DOUBLE_EQ(ValueOf("Pt3"), 8);
  EXPECT_DOUBLE_EQ(ValueOf("Pt2"), 1);
  EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(CalcColumnPassTest, RandomAndGaussDrawNewNumbersEveryPass) {
  Define({{"R", "RANDOM", "", "0.000"}, {"G", "GAUSS", "", "0.000"}});
  std::set<double> seen;
  for (int i = 0; i < 20; ++i) {
    Post(cmSteadyState);
    const double r = ValueOf("R");
    EXPECT_GT(r, 0);
    EXPECT_LT(r, 1);
    // GAUSS is only required to be finite, as a Gaussian draw has no fixed bounds to test.
    EXPECT_TRUE(std::isfinite(ValueOf("G")));
    // A set drops repeats, so 20 entries at the end mean that no pass reused a number.
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 20u);
  // The same seed repeats the run.
  TRandomService again{42};
  EXPECT_EQ(again.Uniform(), TRandomService{42}.Uniform());
}

TEST_F(CalcColumnsTest, ARowWithANullInputGivesNull) {
  TCalcColumnRowEvaluator eval;
  std::map<std::string, double> row = {{"PT2", 1.0}, {"PT3", 8.0}, {"TT4.5", 1200}};
  std::set<std::string> nulls;
  // Answers in three ways: rfNull for a field that is NULL in this row, rfNone for one the row
  // does not have, and rfValue with v set. Nulls are looked at first, so a name in nulls hides its
  // value in row. The keys are upper case, hence the conversion.
  TRowFieldLookup lookup = [&](const std::string& name, double& v) {
    const std::string up = UpperCase(name);
    if (nulls.count(up)) return rfNull;
    auto it = row.find(up);
    if (it == row.end()) return rfNone;
    v = it->second;
    return rfValue;
  };
  double v = 0;
  ASSERT_TRUE(eval.EvaluateExpression("Pt3/Pt2", lookup, v));
  EXPECT_EQ(v, 8);
  // TIME and POINT are not in the row, yet the result is 1200: both count as 0 here, whereas a
  // missing ordinary input, such as PT3 further down, fails the evaluation.
  ASSERT_TRUE(eval.EvaluateExpression("Tt4$5+TIME+POINT", lookup, v));
  EXPECT_EQ(v, 1200);
  nulls.insert("PT2");
  EXPECT_FALSE(eval.EvaluateExpression("Pt3/Pt2", lookup, v));
  nulls.clear();
  // A value from the row before is never taken for a row without it.
  row.erase("PT3");
  EXPECT_FALSE(eval.EvaluateExpression("Pt3/Pt2", lookup, v));
  // A division by zero has no finite result and counts as no value, like the empty expression
  // after it.
  EXPECT_FALSE(eval.EvaluateExpression("Pt2/0", lookup, v));
  EXPECT_FALSE(eval.EvaluateExpression("", lookup, v));
  // RANDOM differs from row to row.
  double r1 = 0, r2 = 0;
  ASSERT_TRUE(eval.EvaluateExpression("RANDOM", lookup, r1));
  ASSERT_TRUE(eval.EvaluateExpression("RANDOM", lookup, r2));
  EXPECT_NE(r1, r2);
  ASSERT_TRUE(eval.EvaluateExpression("GAUSS", lookup, v));
  // By definition name.
  o->AddCalcColToGrid("Ratio", "Pt2*4", "", "");
  // Takes the expression from the grid by its name: Pt2 is 1, so Pt2*4 gives 4.
  ASSERT_TRUE(eval.EvaluateField(*o, "Ratio", lookup, v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(eval.EvaluateField(*o, "Other", lookup, v));
  EXPECT_TRUE(zol::DialogLog().empty());
}

// A small table in memory. AddCalcField puts the new name into Fields, so a second column of that
// name meets an existing field. F_PT2_1 is in Fields but not in the numeric list and serves for
// the refusal of a data field's name.
class TTableQuery : public ICalcColumnQuery {
public:
  std::set<std::string> Fields = {"Time", "Point", "Comment", "PT2", "PT4.5", "F_PT2_1"};
  std::vector<std::string> Added;
  int Refreshed = 0;
  bool FieldIsFloat(const std::string& f) override { return f != "Comment"; }
  std::vector<std::string> NumericFieldNames() override {
    return {"Time", "Point", "PT2", "PT4.5"};
  }
  bool HasField(const std::string& f) override { return Fields.count(f) > 0; }
  bool AddCalcField(const std::string& n, const std::string& u, const std::string& f) override {
    Added.push_back(n + "|" + u + "|" + f);
    Fields.insert(n);
    return true;
  }
  void CalcColumnAdded() override { ++Refreshed; }
};

TEST_F(CalcColumnsTest, AColumnAddedFromTheTableIsCheckedAndDefined) {
  TTableQuery q;
  int shown = 0;
  // A text column cannot be used.
  EXPECT_FALSE(AddCalcColumnFromTable(*o, q, "Comment", [&](TColCalcDlgValues&) {
    ++shown;
    return true;
  }));
  EXPECT_EQ(zol::LastDialogText(),
            "Cannot build calc expression with fields other that of type Float");
  EXPECT_EQ(shown, 0);

  // Prefilled from the focused field; a name of 24 characters shows the
  // dialog again.
  std::vector<std::string> names = {"ABCDEFGHIJKLMNOPQRSTUVWX", "Pratio"};
  TColCalcDlgValues first;
  // Called once per showing. The counter picks the name and stops at the last one, so the first
  // call offers the 24-character name and the second Pratio. Only the first prefilled values are
  // kept.
  auto dialog = [&](TColCalcDlgValues& v) {
    if (shown == 0) first = v;
    v.NewName = names[std::min<size_t>(shown, names.size() - 1)];
    v.Expression = " PT4$5/PT2 ";
    v.CommentUnit = "[-]";
    ++shown;
    return true;
  };
  zol::ClearDialogLog();
  EXPECT_TRUE(AddCalcColumnFromTable(*o, q, "PT4.5", dialog));
  // The proposed name is built from the field, while the expression writes its "." as "$". Time
  // and Point are left out of the data fields, which puts PT4.5 at index 1.
  EXPECT_EQ(first.NewName, "F_PT4.5_1");
  EXPECT_EQ(first.Expression, "PT4$5");
  EXPECT_EQ(first.DataFields, (std::vector<std::string>{"PT2", "PT4.5"}));
  EXPECT_EQ(first.DataFieldIndex, 1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(
      zol::LastDialogText(),
      "Field name \"ABCDEFGHIJKLMNOPQRSTUVWX\" exceeds maximum of\rof 23 chars; try again and "
      "use \"New name\" field!");
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 81311);
  EXPECT_EQ(q.Added, (std::vector<std::string>{"Pratio|[-]|"}));
  std::string e, u, f;
  ASSERT_TRUE(o->GetCalcColProperties("Pratio", e, u, f));
  // Blanks typed around the expression are trimmed before it is stored.
  EXPECT_EQ(e, "PT4$5/PT2");
  EXPECT_EQ(q.Refreshed, 1);

  // An existing name: headless, the stored definition is kept; answered OK
  // it is replaced. A data field's name is refused.
  names = {"Pratio"};
  shown = 1;
  auto again = [&](TColCalcDlgValues& v) {
    v.NewName = names[0];
    v.Expression = "PT2*2";
    return true;
  };
  // Pratio exists by now, so replacing it needs a confirmation; with no answer queued the
  // definition stays. An answer has to be queued before the call that asks.
  EXPECT_FALSE(AddCalcColumnFromTable(*o, q, "PT2", again));
  o->GetCalcColProperties("Pratio", e, u, f);
  EXPECT_EQ(e, "PT4$5/PT2");
  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(AddCalcColumnFromTable(*o, q, "PT2", again));
  o->GetCalcColProperties("Pratio", e, u, f);
  EXPECT_EQ(e, "PT2*2");
  names = {"PT2"};
  // The queued OK does not help here: F_PT2_1 is a field of the table without a calculated
  // definition, so it may not be replaced.
  zol::QueueDialogAnswer(mrOk);
  EXPECT_FALSE(AddCalcColumnFromTable(*o, q, "PT2", [&](TColCalcDlgValues& v) {
    v.NewName = "F_PT2_1";
    v.Expression = "PT2*3";
    return true;
  }));
  EXPECT_EQ(zol::LastDialogText(),
            "Field name F_PT2_1 not valid !\r\nIs already a ZOL output DATA field");

  // A blank name and a cancelled dialog add nothing.
  EXPECT_FALSE(AddCalcColumnFromTable(*o, q, "PT2", [](TColCalcDlgValues& v) {
    v.NewName = " ";
    return true;
  }));
  EXPECT_EQ(zol::LastDialogText(), "Must specify new field name");
  EXPECT_FALSE(AddCalcColumnFromTable(*o, q, "PT2", [](TColCalcDlgValues&) { return false; }));
  // One refresh for the new column and one for the replaced definition; refused and cancelled
  // attempts add none.
  EXPECT_EQ(q.Refreshed, 2);
}

using namespace zol::test;

// ---- the output options' own buttons and menus, as a user reaches them ----------------------

// The model window as the dialog sees it: its option-set services, its
// stations and its output names.
class TOutputOptionsTestModel : public optionforms_test::TOptionsTestModel,
                                public IOutputOptionsModel {
public:
  std::vector<std::string> OutputStationNrs() override { return {"3", "2", "45"}; }
  void FillOutputNames(TStrings* Names) override {
    for (const char* n : {"Wc2", "FN", "Pt.3"})
      Names->Add(n);
  }
  // The conditions dialog's output checks, every one ticked.
  TFieldForm* FlightConditionsForm() override {
    // Built on first use and kept, so every call returns the same form and the dialog sees the
    // ticks set here.
    if (!FFlight) {
      FFlight.reset(NewComponent<TFieldForm>(nullptr));
      for (const TRemoteOutputCheck& c : FlightOutputChecks()) {
        auto* f = new TCheckFld(FFlight.get());
        f->SetName(c.Field ? c.Field : c.Name);
        f->SetChecked(true);
      }
    }
    return FFlight.get();
  }

private:
  std::unique_ptr<TFieldForm> FFlight;
};

class OutputOptionsReachTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The model is the form's owner, so the plain pointer needs no delete and stays valid while
    // the model lives.
    o = NewComponent<TOutputOptions>(&model);
    o->FormShow(nullptr);
  }
  // A page of the dialog, or of its output parameters' page.
  void Page(const char* Name) {
    // Sheets are found by name wherever they are nested. For an inner page the outer one has to be
    // activated by a call of its own.
    auto* t = dynamic_cast<TTabSheet*>(o->FindComponent(Name));
    t->PageControl()->SetActivePage(t);
  }
  // Three expressions, the second current.
  void Expressions() {
    Page("CalcExprTabSheet");
    TNumGrid* g = o->CalcColGrid;
    g->SetRowCount(4);
    g->SetCells(ccName, 1, "A");
    g->SetCells(ccExpression, 1, "FN");
    g->SetCells(ccName, 2, "B");
    g->SetCells(ccExpression, 2, "Wc2");
    g->SetCells(ccName, 3, "C");
    g->SetCells(ccExpression, 3, "PR");
    // Row 2 has a neighbour on each side, so the same start serves moving up and moving down.
    g->SetRow(2);
  }

  DialogScope dialogs;
  TOutputOptionsTestModel model;
  TOutputOptions* o = nullptr;
};

TEST_F(OutputOptionsReachTest, EveryButtonAndMenuItemDoesItsWork) {
  auto expr = [&](int r) { return o->CalcColGrid->Cells(ccExpression, r); };
  auto button = [&](const char* Name) { return dynamic_cast<TControl*>(o->FindComponent(Name)); };
  // The buttons by name; the expressions' menu (Owner: the grid) after a
  // right click on the grid.
  const struct {
    std::string Caption;
    TControl* Owner;
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      {"OptionSetButtonsPanel > Revert To Default", o->RevertToDefaultBtn,
       [&] {
         // Revert To Default works on the visible controls, so the page holding DebugOutput is
         // brought to the front first.
         Page("DebugTabSheet");
         o->DebugOutput->SetChecked(true);
       },
       [&] { EXPECT_FALSE(o->DebugOutput->Checked()); }},
      {"OptionSetButtonsPanel > Revert All", o->RevertAllBtn,
       [&] {
         o->AutoReport->SetChecked(true);
         Page("DebugTabSheet");
       },
       [&] { EXPECT_FALSE(o->AutoReport->Checked()); }},
      {"OptionSetButtonsPanel > Revert to parent case/configuration", o->RevertToParentBtn, nullptr,
       [&] { EXPECT_EQ(model.Reverted, std::vector<TFieldForm*>{o}); }},
      {"OptionSetButtonsPanel > Copy to parent case/configuration", o->CopyToParentBtn, nullptr,
       [&] { EXPECT_EQ(model.Copied, std::vector<TFieldForm*>{o}); }},
      {"OutputOptionsPageControl > OutputStandardsTabSheet > X", o->ClearStationLabelsBtn,
       [&] {
         Page("OutputStandardsTabSheet");
         o->StationLabelNumGrid->SetRowCount(2);
         o->StationLabelNumGrid->SetCells(0, 1, "3");
         o->StationLabelNumGrid->SetCells(1, 1, "HPC exit");
       },
       [&] { EXPECT_EQ(o->StationLabelNumGrid->Cells(1, 1), ""); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > +", button("InsertOperator0Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2+"); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > -", button("InsertOperator1Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2-"); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > *", button("InsertOperator2Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2*"); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > /", button("InsertOperator3Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2/"); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > ^", button("InsertOperator4Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2^"); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > (", button("InsertOperator5Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2("); }},
      {"OutputOptionsPageControl > CalcExprTabSheet > )", button("InsertOperator6Btn"),
       [&] { Expressions(); }, [&] { EXPECT_EQ(expr(2), "Wc2)"); }},
      {"CalcColGrid popup > Copy to clipboard", o->CalcColGrid,
       [&] {
         Expressions();
         // Emptied first, so that Wc2 can only come from the copy.
         Clipboard()->SetAsText("");
       },
       [&] { EXPECT_NE(Clipboard()->AsText().find("Wc2"), std::string::npos); }},
      {"CalcColGrid popup > Move row up", o->CalcColGrid, [&] { Expressions(); },
       [&] {
         // FN, Wc2, PR becomes Wc2, FN, PR, and the current row follows the moved definition.
         EXPECT_EQ(expr(1), "Wc2");
         EXPECT_EQ(expr(2), "FN");
         EXPECT_EQ(o->CalcColGrid->Row(), 1);
       }},
      {"CalcColGrid popup > Move row down", o->CalcColGrid, [&] { Expressions(); },
       [&] {
         EXPECT_EQ(expr(2), "PR");
         EXPECT_EQ(expr(3), "Wc2");
       }},
      // The system performance checks cleared, as the radio button chooses.
      {"OutputOptionsPageControl > OutputParamsTabSheet > OutputParamsPageControl > "
       "ComponentsTabSheet > &Clear",
       o->ClearBtn,
       [&] {
         Page("OutputParamsTabSheet");
         Page("ComponentsTabSheet");
         o->GlobalRadioButtonFld->SetChecked(true);
         o->Owf->SetChecked(true);
       },
       [&] { EXPECT_FALSE(o->Owf->Checked()); }},
      // The flight page reads the conditions dialog's checks again.
      {"OutputOptionsPageControl > OutputParamsTabSheet > OutputParamsPageControl > "
       "FlightCondTabSheet > Refresh",
       o->RefreshFlightBtn,
       [&] {
         Page("OutputParamsTabSheet");
         Page("FlightCondTabSheet");
         // Unticked first, so a tick found afterwards comes from the refresh.
         for (TCheckFld* f : o->FlightRemoteFlds)
           f->SetChecked(false);
       },
       [&] {
         for (TCheckFld* f : o->FlightRemoteFlds)
           EXPECT_TRUE(f->Checked()) << f->Name();
       }},
      {"OutputOptionsPageControl > FormatsTabSheet > Reset to standard", o->ResetFormatsBtn,
       [&] {
         Page("FormatsTabSheet");
         o->FormatsNumGrid->SetCells(1, 1, "0.0000 edited");
       },
       [&] { EXPECT_EQ(o->FormatsNumGrid->Cells(1, 1), DefaultParTypeFormats[0][usSI]); }},
      {"BottomButtonsPanel > OK", o->OKbtn, nullptr, [&] { EXPECT_EQ(o->ModalResult(), mrOk); }},
      {"BottomButtonsPanel > Cancel", o->Cancelbtn, nullptr,
       [&] { EXPECT_EQ(o->ModalResult(), mrCancel); }},
  };
  // Everything the dialog offers has a row, but for the help button (no
  // help file to open), the station labels' "Refresh" (the next test's row)
  // and the component page's "Edit" and "Apply Changes" and the flight
  // page's "Apply Changes", enabled only once a component or a check has
  // been chosen (their rows are the remote output tests').
  const std::string params = "OutputOptionsPageControl > OutputParamsTabSheet > "
                             "OutputParamsPageControl > ";
  const std::string componentsPage = params + "ComponentsTabSheet > ";
  const std::string flightPage = params + "FlightCondTabSheet > ";
  std::vector<std::string> named = {
      "BottomButtonsPanel > &Help", "OutputOptionsPageControl > OutputStandardsTabSheet > Refresh",
      componentsPage + "Edit", componentsPage + "Apply Changes", flightPage + "Apply Changes"};
  for (const auto& row : rows)
    named.push_back(row.Caption);
  // Compares the names with what the dialog really offers, so a button or menu item added without
  // a row in this test makes it fail.
  EXPECT_TRUE(EveryPathNamed(TCaptionFinder(o).ButtonsAndItemsOnEveryPage(), named));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    // The rows share one form, so the model's records and the modal result are reset; otherwise an
    // earlier row's result could satisfy a later check.
    model.Reverted.clear();
    model.Copied.clear();
    o->SetModalResult(mrNone);
    // Rows without a preparation hold an empty function, and calling one would throw.
    if (row.Before) row.Before();
    ASSERT_TRUE(TCaptionFinder(o).FireOn(row.Owner, row.Caption));
    row.Check();
  }
}

// Choosing an output name inserts it into the current expression, its "."
// as "$"; the station labels' "Refresh" lists "a" and the model's stations
// sorted, keeping the labels given.
TEST_F(OutputOptionsReachTest, TheNameBoxAndTheStationRefreshDoTheirWork) {
  Expressions();
  ASSERT_EQ(o->DataFieldComboBox->Items()->IndexOf("Pt.3"), 2);
  o->DataFieldComboBox->UserSelect(2);
  // The name is appended to the current expression as it is, with no operator supplied between the
  // two.
  EXPECT_EQ(o->CalcColGrid->Cells(ccExpression, 2), "Wc2Pt$3");
  Page("OutputStandardsTabSheet");
  TNumGrid* g = o->StationLabelNumGrid;
  g->SetRowCount(2);
  g->SetCells(0, 1, "3");
  g->SetCells(1, 1, "HPC exit");
  ASSERT_TRUE(TCaptionFinder(o).FireOn(o->StationLabelRefreshBtn, "Refresh"));
  std::vector<std::string> rows;
  for (int r = 1; r < g->RowCount(); ++r)
    rows.push_back(g->Cells(0, r) + "=" + g->Cells(1, r));
  // The model reports 3, 2, 45; they come back sorted after "a". Station 3 keeps HPC exit, while
  // the others get their own name as the label.
  EXPECT_EQ(rows, (std::vector<std::string>{"a=a", "2=2", "3=HPC exit", "45=45"}));
}

} // namespace
