// A transfer function on the sample turbojet: in a transient run its result
// stands in each case-table row beside the input it is derived from.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/TransferFunction.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

TEST(TransferFunctionRun, ThePreviousStepOfTheSpoolSpeedStandsBesideItInTheCaseTable) {
  DialogScope dialogs;
  TTurbojetModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  e.SwitchOnHostOutputs(); // among them the spool speed N1
  auto* tf = dynamic_cast<TTransferFunctionForm*>(e.Add("TTransferFunctionForm", "TF"));
  ASSERT_TRUE(tf);
  ASSERT_TRUE(e.Prepare());
  tf->TFunctionRadioGrpFld->SetItemIndex(tfPrevTimeStep);
  tf->InputParSelectComboBoxFld->SetText("N1");
  tf->OutputParNameStringFld->SetText("N1prev");

  e.FocusCase(ctpSteadyState);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf;
  struct TRow {
    double Time, N1, N1prev;
  };
  std::vector<TRow> rows;
  e.Model->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    // What the case table's row is written from.
    e.Model->UpdateOutputParameterArray();
    const TOutputParameterArray& a = e.Model->OutputParameterArray;
    const int n = a.GetOutputParameterArrayIndex("N1"),
              p = a.GetOutputParameterArrayIndex("N1prev");
    EXPECT_GE(n, 0);
    EXPECT_GE(p, 0);
    if (n >= 0 && p >= 0) rows.push_back({e.Model->TransTime, a[n].Value, a[p].Value});
    return true;
  };
  e.FocusCase(ctpTransient);
  e.SetFuelTable({{0, Wfdes}, {0.02, 0.8 * Wfdes}, {0.2, 0.8 * Wfdes}});
  TTransoptions* o = e.Model->TransOptions;
  o->AlwaysDefStartTimeCheckFld->SetChecked(true);
  o->tstartdef->SetValue(0);
  o->dtdef->SetValue(0.02);
  o->Tmax->SetValue(0.2);
  e.Model->Transient_or_StStSeriesCalc(cmTransient, false, false, true, false);
  ASSERT_GE(rows.size(), 11u) << AllMessages();
  // The stabilised start is steady: the element follows its input.
  EXPECT_DOUBLE_EQ(rows[0].N1prev, rows[0].N1);
  for (size_t k = 1; k < rows.size(); ++k)
    EXPECT_DOUBLE_EQ(rows[k].N1prev, rows[k - 1].N1) << rows[k].Time;
  // The spool runs down after the fuel step: the two columns differ.
  EXPECT_LT(rows[1].N1, rows[0].N1);
  EXPECT_GT(rows[1].N1prev, rows[1].N1);
}

} // namespace
