// The envelope graph of the model's own scheduler: the scheduler creates its
// window, the graph reads the scheduler's lists, limits and the flight
// table, and "&Graph" shows it after the envelope question.
#include <gtest/gtest.h>

#include <memory>

#include "CaseCtrlTestComps.h"
#include "CaptionFinder.h"
#include "TestSupport.h"
#include "EnvelopeGraphProbe.h"
#include "platform/Dialogs.h"
#include "source/controls/FlyConModel.h"
#include "source/controls/InpCtrlForm.h"
#include "source/controls/OperEnvSched.h"
#include "source/options/QZReg.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

TEST(OperEnvSchedGraph, TheSchedulersWindowReadsTheScheduler) {
  DialogScope dialogs;
  auto stores = std::make_unique<TSettingsStoreHolder>();
  TCtrlTestModel m;
  TModelFlyCon* fc = NewComponent<TModelFlyCon>(m.Model);
  m.Model->FlightConditions = fc;
  m.AddForm<TInpCtrlForm>("Ctrl", {ltCtrlout});
  auto* es = m.AddForm<TOperEnvSchedForm>("Env", {});
  m.SetCase(ctpStStSeries);
  TForm* window = es->OperEnvGraphForm;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Owner(), es);
  TEnvelopeGraphView v;
  ASSERT_TRUE(ReadEnvelopeGraph(window, 0, v));
  EXPECT_EQ(v.Altitude, es->PNumGrid);
  EXPECT_EQ(v.Speed, es->VNumGrid);
  EXPECT_EQ(v.Control, es->CtrlNumGrid);
  EXPECT_EQ(v.Table, fc->TransGrid);
  EXPECT_TRUE(v.NoLimits);

  auto list = [](TNumGrid* G, std::vector<double> V) {
    G->SetRowCount(G->FixedRows() + static_cast<int32_t>(V.size()));
    for (size_t i = 0; i < V.size(); ++i)
      G->SetDValues(0, G->FixedRows() + static_cast<int32_t>(i), V[i]);
  };
  list(es->PNumGrid, {0, 3000, 6000, 9000});
  list(es->VNumGrid, {0, 0.2, 0.4, 0.6, 0.8});
  es->VcLimitsRBtnFld->SetChecked(true);
  es->NoLimitsRBtnFld->SetChecked(false);
  es->q_or_VcminFld->SetValue(80);
  es->q_or_VcmaxFld->SetValue(180);
  es->Zpqmin0->SetValue(1000);
  es->OperEncSchedCtrlCompCBoxFld->SetText("Ctrl");
  es->EnvCtrlActive->SetChecked(false);
  es->FormShow(nullptr);
  // The limits at an altitude, as the sweeps use them.
  ASSERT_TRUE(ReadEnvelopeGraph(window, 3000, v));
  EXPECT_FALSE(v.NoLimits);
  EXPECT_NEAR(v.MinEnv, 0.28175, 1e-4);
  EXPECT_NEAR(v.MaxEnv, 0.62705, 1e-4);

  // "&Graph" before the envelope is applied: headless, the question is
  // answered No and the graph shown over the tables as they are.
  dialogs.Log();
  ASSERT_TRUE(TCaptionFinder(es).FireOn(es->TransGraphBtn, "&Graph"));
  EXPECT_TRUE(AnyMessageContains(OperEnvApplyQuestion));
  EXPECT_FALSE(es->EnvelopeApplied);
  QueueDialogAnswer(mrYes);
  ASSERT_TRUE(TCaptionFinder(es).FireOn(es->TransGraphBtn, "&Graph"));
  EXPECT_TRUE(es->EnvelopeApplied);
  EXPECT_EQ(fc->TransGrid->RowCount() - 1, 19);
  EXPECT_TRUE(PaintEnvelopeGraph(window));
  m.Model->FlightConditions = nullptr;
}

} // namespace
} // namespace zol::test
