// The constant expressions component: top-down evaluation, look-ups by
// name, outputs, and the field expressions that fall back on its constants.
#include <gtest/gtest.h>

#include <cmath>

#include "TestComponents.h"
#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "source/model/ConstExpr.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;
using Strings = std::vector<std::string>;

namespace {

// A row needs only a name and an expression. Output defaults to TRUE, as in the empty row of a new
// component.
struct Row {
  std::string Name, Expression, Format = "", Unit = "", Output = "TRUE";
};

class ConstExpr : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;
  TZOLcomp* block = nullptr;
  TConstExprForm* f = nullptr;

  // The form is created by class name and tied to its block before AfterLoad runs. An unknown
  // class gives null, and the assertion then keeps the test body from running.
  void SetUp() override {
    block = new TZOLcomp(m.Model);
    block->SetName("Constants");
    block->SetParent(m.Model->ModelBox);
    block->SetFormclassname("TConstExprForm");
    f = dynamic_cast<TConstExprForm*>(CreateByClassName("TConstExprForm", block));
    ASSERT_NE(f, nullptr);
    block->Compform = f;
    f->AfterLoad();
  }
  // Row 0 holds the titles, so rows[0] goes to grid row 1. The cells are only filled here, not
  // evaluated.
  void SetRows(const std::vector<Row>& rows) {
    TNumGrid* g = f->ConstExprNumGrid;
    g->SetRowCount(static_cast<int32_t>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int32_t r = static_cast<int32_t>(i) + 1;
      g->SetCells(ceName, r, rows[i].Name);
      g->SetCells(ceExpression, r, rows[i].Expression);
      g->SetCells(ceFormat, r, rows[i].Format);
      g->SetCells(ceUnit, r, rows[i].Unit);
      g->SetCells(ceOutput, r, rows[i].Output);
    }
  }
  // The result starts at index 0 for grid row 1, while RowValue takes the grid row itself:
  // RowValue(3) belongs to Column(...)[2].
  Strings Column(int32_t c) const {
    Strings v;
    for (int32_t r = 1; r < f->ConstExprNumGrid->RowCount(); ++r)
      v.push_back(f->ConstExprNumGrid->Cells(c, r));
    return v;
  }
};

} // namespace

TEST_F(ConstExpr, ANewComponentHasItsTableAndLooks) {
  TNumGrid* g = f->ConstExprNumGrid;
  EXPECT_EQ(f->Caption(), "Constant expressions");
  EXPECT_EQ(f->CompName->Text(), "Constant expressions");
  EXPECT_EQ(f->DefaultCompColor(), RGB(227, 227, 227));
  EXPECT_FALSE(f->Design->TabVisible());
  EXPECT_FALSE(f->OutpTSheet->TabVisible());
  EXPECT_EQ(g->ColCount(), 7);
  Strings titles;
  for (int32_t c = 0; c < g->ColCount(); ++c)
    titles.push_back(g->Cells(c, 0));
  EXPECT_EQ(titles, (Strings{"Status", "Constant name", "Expression", "Format", "Value",
                             "Comment/Unit", "Output"}));
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(ceOutput, 1), "TRUE");
  EXPECT_EQ(f->ConstExprParser->IDstring(), "ConstExprParser");
  // Blanks around OK are ignored, and an empty status is not shown as an error.
  EXPECT_EQ(TConstExprForm::StatusCellColor("invalid"), clRed);
  EXPECT_EQ(TConstExprForm::StatusCellColor(" OK "), clBlue);
  EXPECT_EQ(TConstExprForm::StatusCellColor(""), clBlue);
}

// A needs B, which stands below it, so it fails. B is 3, c is 3 + 1 = 4, D lacks its closing
// bracket, and the empty row gets no status at all.
TEST_F(ConstExpr, RowsAreEvaluatedTopDownAndSeeOnlyTheRowsAbove) {
  SetRows({{"A", "B*2"}, {"B", "3"}, {"c", "b+1"}, {"D", "2*(c"}, {"", ""}});
  f->RefreshBtnClick(nullptr);
  EXPECT_EQ(Column(ceStatus), (Strings{"invalid", "OK", "OK", "invalid", ""}));
  EXPECT_EQ(f->RowValue(3), 4); // lower-case name finds the capital one
  // An invalid row has no number to return, so the result is NaN.
  EXPECT_TRUE(std::isnan(f->RowValue(1)));

  // Moved below the definition, the row is valid.
  f->ConstExprNumGrid->MoveRow(1, 2);
  f->EvaluateConstExprs();
  EXPECT_EQ(Column(ceName)[0], "B");
  EXPECT_EQ(Column(ceStatus), (Strings{"OK", "OK", "OK", "invalid", ""}));
  // The order is now B, A, c, D, so row 2 is A with 3 * 2 = 6.
  EXPECT_EQ(f->RowValue(2), 6);

  double v = 0;
  EXPECT_TRUE(f->GetConstValue("a", v));
  EXPECT_EQ(v, 6);
  EXPECT_FALSE(f->GetConstValue("D", v)); // invalid: no value
  EXPECT_FALSE(f->GetConstValue("Nothing", v));
  // A failed look-up leaves the caller's variable alone: it still holds the 6 found for A.
  EXPECT_EQ(v, 6);
}

// X and x are one name, so Y is 1 * 10 = 10, not 20. The values are right without a call to
// EvaluateConstExprs.
TEST_F(ConstExpr, TheFirstOfTwoEqualNamesCounts) {
  SetRows({{"X", "1"}, {"x", "2"}, {"Y", "X*10"}});
  double v = 0;
  ASSERT_TRUE(f->GetConstValue("X", v));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(f->GetConstValue("Y", v));
  EXPECT_EQ(v, 10);
}

TEST_F(ConstExpr, ConstantsKeepTheirFullValueBehindTheFormattedText) {
  SetRows({{"Third", "1/3", "0.00000"}, {"One", "3*Third"}, {"Big", "1e6/7", "0"}});
  f->EvaluateConstExprs();
  EXPECT_EQ(Column(ceValue)[0], "0.33333");
  EXPECT_EQ(Column(ceValue)[2], "142857");
  // Computed from the shown text, this would be 3 * 0.33333 = 0.99999; the exact 1 proves that the
  // full value is used.
  EXPECT_EQ(f->RowValue(2), 1.0);
  double v = 0;
  ASSERT_TRUE(f->GetConstValue("Third", v));
  EXPECT_EQ(v, 1.0 / 3.0);
}

TEST_F(ConstExpr, MarkedRowsArePostedWithFormatAndUnit) {
  SetRows({{"Pi2", "PI*2", "0.00", "[rad]"},
           {"NoExpr", ""},
           {"Hidden", "5", "", "", "FALSE"},
           {"", "7"},
           {"Half", "0.5", "", "[-]"}});
  // The output array carries a calculation mode of its own, which is set to match the model's.
  m.Model->CalcMode = cmDesign;
  m.Model->OutputParameterArray.CalcMode = cmDesign;
  f->OutputDataTo(otOutpArrays);
  Strings names;
  for (const TOutputParameter& p : m.Model->OutputParameterArray)
    names.push_back(p.S_name);
  // Three rows are left out, each for one reason: no expression, output switched off, no name.
  EXPECT_EQ(names, (Strings{"Pi2", "Half"}));
  const TOutputParameter& p = m.Model->OutputParameterArray[0];
  EXPECT_EQ(p.Value, 2 * 3.141592653589793);
  EXPECT_EQ(p.S_format, "0.00");
  EXPECT_EQ(p.S_unit, "[rad]");
  EXPECT_EQ(m.Model->OutputParameterArray[1].S_unit, "[-]");

  // The next pass follows a changed expression.
  f->ConstExprNumGrid->SetCells(ceExpression, 5, "Pi2/4");
  // Without clearing, entry 1 could still be the one posted by the first pass.
  m.Model->OutputParameterArray.ClearOutputDataArrays();
  f->OutputDataTo(otOutpArrays);
  // Half is now Pi2/4, that is 2 * PI / 4 = PI / 2, although nothing but the cell was changed.
  EXPECT_EQ(m.Model->OutputParameterArray[1].Value, 3.141592653589793 / 2);
  EXPECT_EQ(Column(ceStatus)[4], "OK");
}

TEST_F(ConstExpr, TheTableIsCopiedToTheClipboard) {
  SetRows({{"K", "2"}});
  f->EvaluateConstExprs();
  // Emptying the clipboard first rules out a match with text left there earlier.
  Clipboard()->Clear();
  f->CopyToClipboardItem->Click();
  const std::string text = Clipboard()->AsText();
  EXPECT_NE(text.find("Constant name"), std::string::npos);
  // Cells are separated by tabs, the name followed by its expression.
  EXPECT_NE(text.find("K\t2\t"), std::string::npos);
  EXPECT_EQ(f->CopyToClipboardItem->ShortCut(), ShortCut('C', TShiftState{ssCtrl}));
}

TEST_F(ConstExpr, FieldExpressionsOfOtherComponentsUseTheConstants) {
  SetRows({{"NrBase", "3"}});
  TZOLcomp* in = m.Inlet("Inlet", 2);
  auto* form = static_cast<TTestInlet*>(m.Form(in));
  // The field cannot resolve NrBase by itself. Its handler for unknown names passes the name on to
  // the form, which looks it up among the model's constants.
  form->InletNr->OnExprCheckVariable = [form](TObject* s, const std::string& n, bool& ok,
                                              bool& isNull) {
    form->GlobalConstantCheckVariable(s, n, ok, isNull);
  };
  form->InletNr->SetText("NrBase*2");
  // The text is evaluated by this call: NrBase is 3, so the field gets 3 * 2 = 6, and 3 + 1 = 4
  // for the second text.
  ASSERT_TRUE(form->InletNr->UpdateValue(true));
  EXPECT_EQ(form->InletNr->Value(), 6);
  // Case does not matter.
  form->InletNr->SetText("nrbase+1");
  ASSERT_TRUE(form->InletNr->UpdateValue(true));
  EXPECT_EQ(form->InletNr->Value(), 4);
}
