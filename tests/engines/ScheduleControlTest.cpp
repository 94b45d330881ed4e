// The schedule equation control and its forms on the sample turbojet: an
// output parameter held by the fuel flow as free state (checked against the
// fuel control's own exit-temperature option), a 1-D table over the spool
// speed, a component property as solver state or as a determinate relation,
// and a design property scheduled at the design point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/SchedForms.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

class ScheduleControl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
  }
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  template <class T> T* AddSchedule(const std::string& Class, const std::string& Name) {
    auto* f = dynamic_cast<T*>(e.Add(Class, Name));
    if (!f) return nullptr;
    e.Builder.PlaceBelow(f, e.Comb);
    return e.Builder.Link() ? f : nullptr;
  }
  // The fuel control's fuel flow as the solver's free state.
  void FreeFuelFlow() { e.FuelCtrl->InputStateOpt->SetItemIndex(1); }
  // An off-design point at the fuel control's current input.
  bool Steady() { return e.Model->CalcSteadyState(false, false); }
  // The states of the off-design definition.
  int32_t ODStates() { return e.Model->Nstates; }
  static void ScheduleProperty(TSchedEqCtrlForm* s, const std::string& Comp,
                               const std::string& ODProp, const std::string& DPProp = "") {
    s->SchedCompPropRadioBtnFld->SetChecked(true);
    s->SchedCompSelectComboBoxFld->SetText(Comp);
    s->SchedCompPropSelectComboBoxFld->SetText(ODProp);
    s->SchedCompDesPropSelectComboBoxFld->SetText(DPProp);
  }
};

} // namespace

TEST_F(ScheduleControl, ExpressionOnAnOutputParameterMeetsTheFuelControlsOwnExitTemperature) {
  auto* s = AddSchedule<TEqSchedForm>("TEqSchedForm", "Tt4Sched");
  ASSERT_NE(s, nullptr);
  s->SchedParSelectComboBoxFld->SetText("Tt4");
  s->ExpressionFld->SetText("1250");
  FreeFuelFlow();
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  ASSERT_TRUE(Steady()) << AllMessages();
  const double acc = Accuracy();
  EXPECT_NEAR(e.Comb->Out1.Tt, 1250, 2 * acc * 1250);
  // An output-parameter schedule adds only its error: the fuel flow is the
  // state that meets it.
  EXPECT_GT(s->ierror, 0);
  EXPECT_EQ(s->istate, -1);
  const double Wf = e.Comb->Wf;
  // The scheduled value is shown as what it schedules, in the output's units.
  s->SetScheduleValueCaption();
  EXPECT_EQ(s->ScheduleValue->EditLabel()->Caption(), "Scheduled value->Tt4");
  const TOutputParameterArray& a = e.Model->OutputParameterArray;
  ASSERT_GE(a.GetOutputParameterArrayIndex("Tt4"), 0);
  EXPECT_EQ(s->ScheduleValue->CustomUnitStr(), a[a.GetOutputParameterArrayIndex("Tt4")].S_unit);
  EXPECT_FALSE(s->ScheduleValue->CustomUnitStr().empty());

  // The same point by the manual fuel control in its exit-temperature
  // option, without the schedule.
  TTurbojetModel t;
  ASSERT_TRUE(t.Ready);
  t.FocusCase(ctpSteadyState);
  ASSERT_TRUE(t.SolveDesign()) << AllMessages();
  TModelBuilder::Set(t.FuelCtrl, "ModelOpt", 1);
  t.FuelCtrl->Input1->SetValue(1250);
  ASSERT_TRUE(t.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(t.Comb->Out1.Tt, 1250, 2 * acc * 1250);
  EXPECT_NEAR(Wf, t.Comb->Wf, 5 * acc * Wf);
}

TEST_F(ScheduleControl, TableOverSpoolSpeedHoldsTheLineBetweenItsRows) {
  auto* s = AddSchedule<TTable1DSchedForm>("TTable1DSchedForm", "Tt4Table");
  ASSERT_NE(s, nullptr);
  s->SchedParSelectComboBoxFld->SetText("Tt4");
  s->TableInputComboBox->SetText("N1");
  TNumGrid* g = s->TableNumGrid;
  g->SetRowCount(3);
  g->SetDValues(0, 1, 7000);
  g->SetDValues(1, 1, 1150);
  g->SetDValues(0, 2, 8000);
  g->SetDValues(1, 2, 1300);
  FreeFuelFlow();
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  ASSERT_TRUE(Steady()) << AllMessages();
  const double N = e.Comp->N, Tt4 = e.Comb->Out1.Tt;
  EXPECT_GT(N, 7000);
  EXPECT_LT(N, 8000);
  EXPECT_NEAR(Tt4, 1150 + 0.15 * (N - 7000), 2 * Accuracy() * Tt4);
}

TEST_F(ScheduleControl, PropertyAsStateOrAsDeterminateRelation) {
  auto* s = AddSchedule<TSchedEqCtrlForm>("TSchedEqCtrlForm", "WfSched");
  ASSERT_NE(s, nullptr);
  ScheduleProperty(s, "FuelControl", "CtrlInput1 : Double");
  s->ExpressionFld->SetText("0.9*1.243824319");
  const double want = 0.9 * 1.243824319;
  // The off-design states and errors are defined at the design point.
  s->ActiveCheckFld->SetChecked(false);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf;
  const int32_t own = ODStates();

  // "Property is State": one state and one error of its own.
  s->ActiveCheckFld->SetChecked(true);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(ODStates(), own + 1);
  EXPECT_EQ(e.Model->Nerrors, own + 1);
  ASSERT_GT(s->istate, 0);
  ASSERT_GT(s->ierror, 0);
  EXPECT_EQ(e.Model->StateDescription[s->istate], "Property");
  EXPECT_EQ(e.Model->ErrorDescription[s->ierror], "Expression Result actual-desired");
  e.FuelCtrl->Input1->SetValue(Wfdes);
  ASSERT_TRUE(Steady()) << AllMessages();
  EXPECT_NEAR(e.Comb->Wf, want, 1e-6 * want);
  EXPECT_NEAR(static_cast<double>(e.FuelCtrl->Input1->Value()), want, 1e-6 * want);

  // A determinate relation: no state, no error, the property set in every
  // pass.
  TModelBuilder::Set(s, "NoErrorCheckFld", 1);
  EXPECT_FALSE(s->MakePropStateCheckFld->Checked());
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(ODStates(), own);
  EXPECT_EQ(s->ierror, -1);
  EXPECT_EQ(s->istate, -1);
  e.FuelCtrl->Input1->SetValue(Wfdes);
  ASSERT_TRUE(Steady()) << AllMessages();
  EXPECT_NEAR(e.Comb->Wf, want, 1e-9);
}

TEST_F(ScheduleControl, DesignPropertyScheduledAtTheDesignPoint) {
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double FN0 = e.FN(), Wf0 = e.Comb->Wf;
  auto* s = AddSchedule<TSchedEqCtrlForm>("TSchedEqCtrlForm", "WSched");
  ASSERT_NE(s, nullptr);
  ScheduleProperty(s, "Inlet", "", "Wdes : Double");
  s->ExpressionFld->SetText("W1*60/FN");
  // In a design case the states and errors after the point are those of the
  // design point's iteration: the engine has none of its own, the design
  // property adds one of each; without it the control adds none.
  e.FocusCase(ctpDesign);
  s->SchedCompDesPropSelectComboBoxFld->SetText("");
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(e.Model->Nstates, 0);
  s->SchedCompDesPropSelectComboBoxFld->SetText("Wdes : Double");
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_EQ(e.Model->Nstates, 1);
  EXPECT_EQ(e.Model->Nerrors, 1);
  const double acc = Accuracy();
  EXPECT_NEAR(e.FN(), 60e3, 5 * acc * 60e3);
  // At fixed pressure ratio, temperatures and efficiencies the design cycle
  // scales with the flow.
  const double W = 66.83 * 60e3 / FN0;
  EXPECT_NEAR(e.Inlet->Out1.W, W, 5 * acc * W);
  EXPECT_NEAR(e.Comb->Wf, Wf0 * W / 66.83, 5 * acc * Wf0);
  // The changed design flow stays: this schedule puts nothing back.
  EXPECT_NEAR(e.Inlet->GetPropertyValue("Wdes"), W, 5 * acc * W);
}

TEST_F(ScheduleControl, FailuresStopThePointWithTheirMessage) {
  struct Case {
    const char* Name;
    std::function<void(TSchedEqCtrlForm*)> Setup;
    const char* Message;
    bool FreeFuel = false; // the fuel flow is the state the equation needs
    // Changes after the design point (which defines the off-design states).
    std::function<void(TSchedEqCtrlForm*)> AfterDesign = [](TSchedEqCtrlForm*) {};
  } cases[] = {
      {"unknown output parameter",
       [](TSchedEqCtrlForm* s) { s->SchedParSelectComboBoxFld->SetText("NoSuchOutput"); },
       "Invalid scheduled value", true},
      {"property without its component",
       [](TSchedEqCtrlForm* s) { ScheduleProperty(s, "", "CtrlInput1 : Double"); },
       "Property or Property component not specified in"},
      {"inactive property state with an error equation",
       [](TSchedEqCtrlForm* s) { ScheduleProperty(s, "FuelControl", "CtrlInput1 : Double"); },
       "needs a state number for deactivation", false,
       [](TSchedEqCtrlForm* s) {
         s->ActiveCheckFld->SetChecked(false);
         s->AlwaysCreateErrorVar->SetChecked(true);
         s->DeactivateState->SetValue(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DialogScope scope;
    TTurbojetModel t;
    ASSERT_TRUE(t.Ready);
    t.SwitchOnHostOutputs();
    t.FocusCase(ctpSteadyState);
    ASSERT_TRUE(t.SolveDesign()) << AllMessages();
    const double Wfdes = t.Comb->Wf;
    auto* s = dynamic_cast<TSchedEqCtrlForm*>(t.Add("TSchedEqCtrlForm", "Sched"));
    ASSERT_NE(s, nullptr);
    t.Builder.PlaceBelow(s, t.Comb);
    ASSERT_TRUE(t.Builder.Link());
    s->ExpressionFld->SetText("1250");
    c.Setup(s);
    if (c.FreeFuel) t.FuelCtrl->InputStateOpt->SetItemIndex(1);
    t.FuelCtrl->Input1->SetValue(Wfdes);
    ASSERT_TRUE(t.SolveDesign()) << AllMessages();
    c.AfterDesign(s);
    EXPECT_FALSE(t.Model->CalcSteadyState(false, false));
    EXPECT_TRUE(AnyMessageContains(c.Message)) << AllMessages();
  }
}
