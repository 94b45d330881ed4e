// The additional output parameter on the sample turbojet: a specific fuel
// consumption of its own definition equals the model's TSFC in every table
// row (the value of that row's point, not of the one before), an inactive
// one posts 0, the unit text is shown in brackets, and renaming renames the
// design twin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/AddOutpValForm.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

class AddOutpVal : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  TAddOutpValForm* a = nullptr;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
    a = dynamic_cast<TAddOutpValForm*>(e.Add("TAddOutpValForm", "SFC"));
    ASSERT_NE(a, nullptr);
    e.Builder.PlaceBelow(a, e.Comb);
    ASSERT_TRUE(e.Builder.Link());
    a->ExpressionFld->SetText("WF*3600/(FN*1000)");
    a->ODesInput1->SetChecked(true);
  }
  // The value of an output entry; NaN when there is none.
  double Out(const std::string& Name) {
    const TOutputParameterArray& o = e.Model->OutputParameterArray;
    const int32_t i = o.GetOutputParameterArrayIndex(Name);
    return i >= 0 ? o[i].Value : NAN;
  }
};

} // namespace

TEST_F(AddOutpVal, EqualsTheModelsTSFCInEveryRowOfASeries) {
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double acc = double(e.Model->IterOptions->Acrcy->Value());
  // The sample's design TSFC.
  EXPECT_NEAR(Out("AddOutputParam1"), 0.08598687072, 5 * acc * 0.086);
  EXPECT_NEAR(Out("AddOutputParam1"), Out("TSFC"), 1e-12);
  EXPECT_NEAR(Out("AddOutputParam1des"), Out("TSFC"), 1e-12);
  const double Wfdes = e.Comb->Wf, TSFCdes = Out("TSFC");

  // A series whose rows each differ: every row holds its own point's value.
  struct TRow {
    double Add, TSFC, AddDes;
  };
  std::vector<TRow> rows;
  e.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    rows.push_back({Out("AddOutputParam1"), Out("TSFC"), Out("AddOutputParam1des")});
    return true;
  };
  e.FocusCase(ctpStStSeries);
  e.SetFuelTable({{1, Wfdes}, {2, 0.9 * Wfdes}, {3, 0.8 * Wfdes}, {4, 0.7 * Wfdes}});
  TTransoptions* o = e.Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(1);
  o->dtdef->SetValue(1);
  o->Tmax->SetValue(4);
  e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
  ASSERT_EQ(rows.size(), 4u) << AllMessages();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i].Add, rows[i].TSFC, 1e-12) << i;
    // The design twin keeps the design point's value.
    EXPECT_NEAR(rows[i].AddDes, TSFCdes, 1e-12) << i;
    if (i > 0) {
      EXPECT_GT(std::fabs(rows[i].TSFC - rows[i - 1].TSFC), 1e-4) << i;
    }
  }
}

TEST_F(AddOutpVal, InactivePostsZeroForBothEntries) {
  a->ActiveCheckFld->SetChecked(false);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(Out("AddOutputParam1"), 0);
  EXPECT_EQ(Out("AddOutputParam1des"), 0);
  EXPECT_GT(Out("TSFC"), 0.05);
}

TEST_F(AddOutpVal, RenamingRenamesTheDesignEntry) {
  TModelBuilder::SetText(a, "OutpParamNameStringFld", "MySFC");
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_NEAR(Out("MySFC"), Out("TSFC"), 1e-12);
  EXPECT_NEAR(Out("MySFCdes"), Out("TSFC"), 1e-12);
  EXPECT_TRUE(std::isnan(Out("AddOutputParam1")));
  EXPECT_TRUE(std::isnan(Out("AddOutputParam1des")));
  // The form shows the names when it is shown.
  a->InitializeControlStates();
  EXPECT_EQ(a->Oinput1->Caption(), "MySFC");
  EXPECT_EQ(a->ODesInput1->Caption(), "MySFCdes");
  EXPECT_EQ(a->ScheduleValue->EditLabel()->Caption(), "MySFC");
}

TEST(AddOutpValUnit, UnitTextIsShownInBrackets) {
  const struct {
    const char *Text, *Shown;
  } cases[] = {{"kg/s", "[kg/s]"}, {"[kg/s]", "[kg/s]"}, {" kg/(N h) ", "[kg/(N h)]"},
               {"", ""},           {"[a]b", "[[a]b]"},   {"[a]b]", "[[a]b]]"}};
  DialogScope dialogs;
  TTurbojetModel e;
  auto* a = dynamic_cast<TAddOutpValForm*>(e.Add("TAddOutpValForm", "SFC"));
  ASSERT_NE(a, nullptr);
  for (const auto& c : cases) {
    TModelBuilder::SetText(a, "CommentUnitStringFld", c.Text);
    a->InitializeControlStates();
    EXPECT_EQ(a->ScheduleValue->CustomUnitStr(), c.Shown) << c.Text;
  }
}
