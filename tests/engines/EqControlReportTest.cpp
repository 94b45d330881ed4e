// The report lines of the schedule, design-point and additional-output
// controls: what is scheduled, by what, and the design-point state and
// error of the point calculated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/AddOutpValForm.h"
#include "source/controls/DPEqCtrlForm.h"
#include "source/controls/SchedForms.h"

using namespace zol::test;

namespace {

// Hands Write a temporary string list and copies its lines out, in order. The list is gone on
// return, so Write must not keep the pointer. A writer that adds nothing gives an empty vector,
// which the design section check relies on.
std::vector<std::string> Lines(const std::function<void(TStrings*)>& Write) {
  TStringList l;
  Write(&l);
  std::vector<std::string> v;
  for (int i = 0; i < l.Count(); ++i)
    v.push_back(l.Get(i));
  return v;
}

// Compares whole lines, so a difference in spacing or a longer line is no match.
bool Has(const std::vector<std::string>& L, const std::string& Line) {
  return std::find(L.begin(), L.end(), Line) != L.end();
}

// Serves as failure message and for searching part of a line; the line break after each entry
// keeps a match from running over two lines.
std::string Joined(const std::vector<std::string>& L) {
  std::string s;
  for (const std::string& l : L)
    s += l + "\n";
  return s;
}

} // namespace

TEST(EqControlReport, ScheduleLinesNameWhatIsScheduledAndTheTable) {
  DialogScope dialogs;
  TTurbojetModel e;
  auto* s = dynamic_cast<TSchedEqCtrlForm*>(e.Add("TSchedEqCtrlForm", "Sched"));
  ASSERT_NE(s, nullptr);
  // No radio button has been touched yet, so the first report depends on the output parameter
  // being the form's default choice.
  s->SchedParSelectComboBoxFld->SetText("Tt4");
  s->ExpressionFld->SetText("TABLEOUT");
  s->TableInputComboBox->SetText("N1");
  // The first index is the column and the second the row. Rows 1 and 2 take the points (7000,
  // 1150) and (8000, 1300); row 0 is left alone.
  s->TableNumGrid->SetRowCount(3);
  s->TableNumGrid->SetDValues(0, 1, 7000);
  s->TableNumGrid->SetDValues(1, 1, 1150);
  s->TableNumGrid->SetDValues(0, 2, 8000);
  s->TableNumGrid->SetDValues(1, 2, 1300);
  std::vector<std::string> l = Lines([s](TStrings* L) { s->GeneralDataToLines(L); });
  EXPECT_TRUE(Has(l, "Active: Checked")) << Joined(l);
  EXPECT_TRUE(Has(l, "Scheduled output parameter: Tt4")) << Joined(l);
  EXPECT_TRUE(Has(l, "Expression: TABLEOUT")) << Joined(l);
  // Interpolation and extrapolation are not set in this test, so these two lines also pin the
  // defaults.
  EXPECT_TRUE(Has(l, "Table interpolation: Linear")) << Joined(l);
  EXPECT_TRUE(Has(l, "Table extrapolation: Fix at edge value")) << Joined(l);
  EXPECT_TRUE(Has(l, "1-D Table input data:")) << Joined(l);

  // A property as state names both properties.
  s->SchedCompPropRadioBtnFld->SetChecked(true);
  // The same form is used on, with its table and expression still filled in; only the choice and
  // the property names change.
  s->SchedCompSelectComboBoxFld->SetText("Inlet");
  s->SchedCompPropSelectComboBoxFld->SetText("SFeta : Double");
  s->SchedCompDesPropSelectComboBoxFld->SetText("Wdes : Double");
  l = Lines([s](TStrings* L) { s->GeneralDataToLines(L); });
  EXPECT_TRUE(Has(l, "Scheduled component property: Inlet")) << Joined(l);
  EXPECT_TRUE(Has(l, "OD property: SFeta : Double")) << Joined(l);
  EXPECT_TRUE(Has(l, "DP property: Wdes : Double")) << Joined(l);
  // Nothing of a design section.
  EXPECT_TRUE(Lines([s](TStrings* L) { s->DesignDataToLines(L); }).empty());
}

TEST(EqControlReport, DesignPointStateAndErrorOfTheDPEquationControl) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready);
  e.SwitchOnHostOutputs();
  e.FocusCase(ctpDesign);
  auto* d = dynamic_cast<TDPEqCtrlForm*>(e.Add("TDPEqCtrlForm", "DPeq"));
  ASSERT_NE(d, nullptr);
  e.Builder.PlaceBelow(d, e.Comb);
  ASSERT_TRUE(e.Builder.Link());
  d->SchedParSelectComboBoxFld->SetText("FN");
  d->ExpressionFld->SetText("60");
  d->StateCompSelectComboBoxFld->SetText("Inlet");
  d->StateCompPropSelectComboBoxFld->SetText("Wdes : Double");
  // The solve comes before the report because the indices compared below are read from the control
  // after it.
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  // The design point's iteration held one state and one error of it.
  const std::vector<std::string> dp = Lines([d](TStrings* L) { d->StateErrorDPInfoToLines(L); });
  EXPECT_TRUE(Has(dp, "Name     Index    Description")) << Joined(dp);
  // The index is taken from the control, so the test does not fix the numbering. It is
  // right-aligned in five places: an index of 3 is printed as four spaces and "3". The property
  // appears without its " : Double" type.
  EXPECT_TRUE(Has(dp, Format("StateDP  %5d    %-s", {d->istate, e.Inlet->IDstr() + " Wdes"})))
      << Joined(dp);
  EXPECT_TRUE(Has(dp, Format("ErrorDP  %5d    %-s", {d->ierror, std::string("FN")}))) << Joined(dp);
}

TEST(EqControlReport, AdditionalOutputGeneralData) {
  DialogScope dialogs;
  TTurbojetModel e;
  auto* a = dynamic_cast<TAddOutpValForm*>(e.Add("TAddOutpValForm", "SFC"));
  ASSERT_NE(a, nullptr);
  // No point is solved in this test, so the expression is checked as text and not by its value.
  a->ExpressionFld->SetText("WF*3600/(FN*1000)");
  const std::vector<std::string> l = Lines([a](TStrings* L) { a->GeneralDataToLines(L); });
  // Guards the access to the first line, which would be undefined on an empty vector.
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "General Data:");
  EXPECT_TRUE(Has(l, "Expression: WF*3600/(FN*1000)")) << Joined(l);
  EXPECT_NE(Joined(l).find("AddOutputParam1"), std::string::npos) << Joined(l);
  // Without map inputs, no map lines.
  EXPECT_EQ(Joined(l).find("Select map input"), std::string::npos) << Joined(l);
}
