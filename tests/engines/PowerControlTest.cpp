// The power control on the sample turbojet: the rotor speed N1 scheduled
// over the power code with the fuel flow as the free state. The schedule's
// numbers are percent of the design speed, so the design power code (100,
// scheduling 100) fixes the scale at 8070 / 100 = 80.7 rpm per percent.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/GenPwrCtrlSchedForm.h"
#include "source/controls/LimitSchedEqCtrlForm.h"
#include "source/options/IterOptions.h"
#include "source/maps/maphnd.h"

using namespace zol::test;

namespace {

using TRows = std::vector<std::pair<double, std::vector<std::string>>>;

// A cell map whose output is Value over its whole grid.
TMap2in_1out* ConstantMap(TGenPwrCtrlSchedForm* p, double Value) {
  auto* m = new TMap2in_1out(mtGen2in1out, p, {"Schedule"}, "", PwrSchedMapName);
  m->Ncols = 2;
  m->Nrows = 2;
  m->Xin[1] = 0;
  m->Xin[2] = 1e4;
  m->Yin[1] = 0;
  m->Yin[2] = 1e4;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c)
      m->Ctable1[r][c] = Value;
  m->MapLoaded = true;
  return m;
}

class PowerControl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  TGenPwrCtrlSchedForm* pc = nullptr;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
    pc = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "PC"));
    ASSERT_NE(pc, nullptr);
    e.Builder.PlaceBelow(pc, e.Comb);
    ASSERT_TRUE(e.Builder.Link());
    pc->MapOutComboBoxFld->SetText("N1");
    pc->MapXinComboBoxFld->SetText("Tt3");
    pc->MapYinComboBoxFld->SetText("Tt4");
    pc->FuelctrlCompnameComboBoxFld->SetText("FuelControl");
    pc->Input1des->SetValue(100);
  }
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  // Rows of (power code, one cell per mode).
  void SetGrid(const TRows& Rows, int32_t Modes = 1) {
    TNumGrid* g = pc->SchedMapsNumGrid;
    for (int32_t i = g->ColCount(); i < Modes + 1; ++i)
      pc->AddModeClick(nullptr);
    ASSERT_EQ(g->ColCount(), Modes + 1);
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    for (size_t i = 0; i < Rows.size(); ++i) {
      const int32_t r = static_cast<int32_t>(i) + 1;
      g->SetDValues(0, r, Rows[i].first);
      for (size_t c = 0; c < Rows[i].second.size(); ++c)
        g->SetCells(static_cast<int32_t>(c) + 1, r, Rows[i].second[c]);
    }
    pc->UpdateModeLists();
  }
  // Activated: the fuel control's fuel flow becomes the free state.
  void Activate() {
    pc->ActiveCheckFld->SetChecked(true);
    pc->ActiveCheckFldClick(nullptr);
  }
  bool Steady(double Code) {
    pc->Input1->SetValue(Code);
    return e.Model->CalcSteadyState(false, false);
  }
};

const TRows Ascending = {{0, {"60"}}, {50, {"85"}}, {100, {"100"}}};
const TRows Descending = {{100, {"100"}}, {50, {"85"}}, {0, {"60"}}};

} // namespace

TEST_F(PowerControl, ScheduledSpeedOverThePowerCode) {
  struct Case {
    const char* Name;
    TRows Rows;
    double Code;
    double N1;
    const char* Mode = "Mode 1";
  } cases[] = {
      {"between rows", Ascending, 75, 92.5 * 80.7},
      {"on a row", Ascending, 50, 85 * 80.7},
      {"beyond the last row", Ascending, 120, 8070},
      {"descending, between rows", Descending, 75, 92.5 * 80.7},
      {"descending, on a row", Descending, 50, 85 * 80.7},
      {"descending, beyond", Descending, 120, 8070},
      {"one row", {{100, {"90"}}}, 20, 90 * 80.7 * 100 / 90},
      {"second mode",
       {{0, {"60", "50"}}, {50, {"85", "70"}}, {100, {"100", "100"}}},
       50,
       70 * 80.7,
       "Mode 2"},
  };
  Activate();
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 1) << "fuel flow switched free";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetGrid(c.Rows, static_cast<int32_t>(c.Rows[0].second.size()));
    pc->PowerModeComboBoxFld->SetText(c.Mode);
    pc->PowerModeComboBoxFld->SetItemIndex(pc->PowerModeComboBoxFld->Items()->IndexOf(c.Mode));
    pc->DesPowerModeComboBoxFld->SetItemIndex(0);
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    // The design power code's schedule is the design speed.
    const double sched = c.Rows.size() == 1 ? 90 : 100;
    EXPECT_NEAR(pc->SFschedval, 8070 / sched, 1e-9);
    EXPECT_NEAR(static_cast<double>(pc->SFsched->Value()), 8070 / sched, 1e-6);
    ASSERT_TRUE(Steady(c.Code)) << AllMessages();
    EXPECT_NEAR(e.Comp->N, c.N1, 2 * Accuracy() * 8070);
  }
  pc->ActiveCheckFld->SetChecked(false);
  pc->ActiveCheckFldClick(nullptr);
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 0) << "fuel flow back to the user's";
}

TEST_F(PowerControl, ACellMapConstantOverItsInputsActsAsItsNumber) {
  Activate();
  SetGrid({{0, {"60"}}, {50, {"local"}}, {100, {"100"}}});
  pc->SchedMapsNumGrid->SetObjects(1, 2, ConstantMap(pc, 85));
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  ASSERT_TRUE(Steady(75)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, 92.5 * 80.7, 2 * Accuracy() * 8070);
}

TEST_F(PowerControl, EmbeddedCellMapsComeBackThroughSaveAndAssign) {
  SetGrid({{0, {"60", "m12"}}, {100, {"m21", "100"}}}, 2);
  pc->SchedMapsNumGrid->SetObjects(2, 1, ConstantMap(pc, 42));
  pc->SchedMapsNumGrid->SetObjects(1, 2, ConstantMap(pc, 77));
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  pc->WriteToXML(node);
  auto* copy = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "Copy"));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  auto* assigned = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "Assigned"));
  ASSERT_NE(assigned, nullptr);
  assigned->Assign(pc);
  for (TGenPwrCtrlSchedForm* f : {copy, assigned}) {
    SCOPED_TRACE(f->Name());
    TNumGrid* g = f->SchedMapsNumGrid;
    ASSERT_EQ(g->ColCount(), 3);
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(1, 1), "60");
    EXPECT_EQ(g->Cells(2, 2), "100");
    EXPECT_EQ(g->Cells(2, 0), "Mode 2");
    EXPECT_EQ(g->Objects(1, 1), nullptr) << "a number has no map";
    for (auto [c, r, v] : {std::tuple{2, 1, 42.0}, std::tuple{1, 2, 77.0}}) {
      auto* m = dynamic_cast<TMap2in_1out*>(g->Objects(c, r));
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(m->MapLoaded);
      EXPECT_EQ(m->Ctable1[1][1], v);
      EXPECT_EQ(m->Ctable1[2][2], v);
      EXPECT_NE(m, pc->SchedMapsNumGrid->Objects(c, r)) << "a map of its own";
    }
  }
}

TEST_F(PowerControl, AScheduleThatCannotBeEvaluatedFailsThePoint) {
  struct Case {
    const char* Name;
    TRows Rows;
    const char* Message;
  } cases[] = {
      {"a map cell without a map", {{0, {"60"}}, {100, {"nomap"}}}, "Cannot read Schedule map"},
  };
  Activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetGrid({{0, {"60"}}, {100, {"100"}}});
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    SetGrid(c.Rows);
    zol::ClearDialogLog();
    EXPECT_FALSE(Steady(50));
    EXPECT_NE(AllMessages().find(c.Message), std::string::npos) << AllMessages();
  }
  // No valid scheduled parameter: the design point refuses it.
  SetGrid({{0, {"60"}}, {100, {"100"}}});
  pc->MapOutComboBoxFld->SetText("NoSuchOutput");
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  zol::ClearDialogLog();
  EXPECT_FALSE(Steady(50));
  EXPECT_NE(AllMessages().find(NoValidScheduleParMsg), std::string::npos) << AllMessages();
}

// ---- the limiter on the sample turbojet --------------------------------------------------------

namespace {

class TurbojetLimiter : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
  }
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  TLimitSchedEqCtrlForm* AddTt4Limiter(const std::string& Pset) {
    auto* l = dynamic_cast<TLimitSchedEqCtrlForm*>(e.Add("TLimitSchedEqCtrlForm", "Tt4Lim"));
    if (!l) return nullptr;
    e.Builder.PlaceBelow(l, e.Comb);
    if (!e.Builder.Link()) return nullptr;
    l->LimitparComboBoxFld->SetText("Tt4");
    l->ExpressionFld->SetText("1300");
    l->PowerSetCompCBoxFld->SetText(Pset);
    l->ActiveCheckFld->SetChecked(true);
    return l;
  }
};

} // namespace

TEST_F(TurbojetLimiter, ExitTemperatureLimitMeetsTheFuelControlsOwnOption) {
  TLimitSchedEqCtrlForm* lim = AddTt4Limiter("FuelControl");
  ASSERT_NE(lim, nullptr);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf;
  e.FuelCtrl->Input1->SetValue(1.05 * Wfdes);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  const double acc = Accuracy();
  EXPECT_NEAR(e.Comb->Out1.Tt, 1300, 2 * acc * 1300);
  EXPECT_DOUBLE_EQ(static_cast<double>(e.FuelCtrl->Input1->Value()), 1.05 * Wfdes);
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 0);

  // The same point by the fuel control's exit-temperature option.
  TTurbojetModel t;
  ASSERT_TRUE(t.Ready);
  t.FocusCase(ctpSteadyState);
  ASSERT_TRUE(t.SolveDesign()) << AllMessages();
  TModelBuilder::Set(t.FuelCtrl, "ModelOpt", 1);
  t.FuelCtrl->Input1->SetValue(1300);
  ASSERT_TRUE(t.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(lim->PsetInputValue, t.Comb->Wf, 5 * acc * t.Comb->Wf);
}

TEST_F(TurbojetLimiter, ThePowerControlsEquationIsReplacedForTheLimitedPointOnly) {
  auto* pc = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "PC"));
  ASSERT_NE(pc, nullptr);
  e.Builder.PlaceBelow(pc, e.Comb);
  ASSERT_TRUE(e.Builder.Link());
  pc->MapOutComboBoxFld->SetText("N1");
  pc->FuelctrlCompnameComboBoxFld->SetText("FuelControl");
  pc->Input1des->SetValue(100);
  TNumGrid* g = pc->SchedMapsNumGrid;
  g->SetRowCount(3);
  g->SetDValues(0, 1, 0);
  g->SetCells(1, 1, "60");
  g->SetDValues(0, 2, 100);
  g->SetCells(1, 2, "100");
  pc->ActiveCheckFld->SetChecked(true);
  pc->ActiveCheckFldClick(nullptr);
  ASSERT_NE(AddTt4Limiter("PC"), nullptr);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double acc = Accuracy();
  // At the design power code Tt4 would be the design 1316.67 K.
  pc->Input1->SetValue(100);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(e.Comb->Out1.Tt, 1300, 2 * acc * 1300);
  EXPECT_LT(e.Comp->N, 8070 - 10);
  // Below the limit the schedule holds again.
  pc->Input1->SetValue(80);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, 92 * 80.7, 2 * acc * 8070);
  EXPECT_LT(e.Comb->Out1.Tt, 1300);
}
