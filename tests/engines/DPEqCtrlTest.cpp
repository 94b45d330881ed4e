// The design-point equation control on the sample turbojet: the net thrust
// held at 60 kN by the inlet's design flow as free state gives the cycle
// scaled with the flow (as the schedule control's design property does), the
// design input is put back after the run unless accepted, the bounds are
// reported and not enforced, and the checks refuse what would not iterate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/DPEqCtrlForm.h"
#include "source/controls/SchedEqCtrlForm.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

constexpr double Wdes = 66.83; // the sample's design inlet flow, kg/s

// A number field as a person leaves it: empty, or holding the number typed.
void Enter(TNumFld* F, const std::string& Text) {
  F->SetValue(Text.empty() ? NAN : std::stod(Text));
  F->SetText(Text);
}

class DPEqCtrl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  TDPEqCtrlForm* c = nullptr;
  double FN0 = 0, Wf0 = 0; // the sample's design thrust and fuel flow

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpDesign);
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    FN0 = e.FN();
    Wf0 = e.Comb->Wf;
    c = dynamic_cast<TDPEqCtrlForm*>(e.Add("TDPEqCtrlForm", "DPeq"));
    ASSERT_NE(c, nullptr);
    e.Builder.PlaceBelow(c, e.Comb);
    ASSERT_TRUE(e.Builder.Link());
    // FN held at 60 kN by the inlet's design flow.
    c->SchedParSelectComboBoxFld->SetText("FN");
    c->ExpressionFld->SetText("60");
    c->StateCompSelectComboBoxFld->SetText("Inlet");
    c->StateCompPropSelectComboBoxFld->SetText("Wdes : Double");
  }
  double Acc() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  // A design run as a person starts it: checks, start, point, finally.
  bool RunDesign() { return e.Model->CalcDesign("", false, false, true); }
  double InletWdes() { return e.Inlet->GetPropertyValue("Wdes"); }
  double ScaledW() const { return Wdes * 60e3 / FN0; }
};

} // namespace

TEST_F(DPEqCtrl, HoldsTheThrustByTheDesignFlowAsTheScheduleControlsDesignPropertyDoes) {
  ASSERT_TRUE(RunDesign()) << AllMessages();
  const double acc = Acc(), W = ScaledW();
  EXPECT_NEAR(e.FN(), 60e3, 5 * acc * 60e3);
  // At fixed pressure ratio, temperatures and efficiencies the design cycle
  // scales with the flow.
  EXPECT_NEAR(e.Inlet->Out1.W, W, 5 * acc * W);
  EXPECT_NEAR(e.Comb->Wf, Wf0 * W / Wdes, 5 * acc * Wf0);
  EXPECT_NEAR(c->Input1val, e.Inlet->Out1.W, 1e-9 * W);
  // One design-point state and error, named after what they hold.
  ASSERT_GT(c->istate, 0);
  ASSERT_GT(c->ierror, 0);
  EXPECT_EQ(e.Model->NstatesDP, 0); // the point is done
  // The empty initial value started the state from the stored design flow.
  EXPECT_DOUBLE_EQ(c->StateParDesValue, Wdes);
  // The stored design input is back (the reset option is off).
  EXPECT_DOUBLE_EQ(InletWdes(), Wdes);

  // The schedule control's design property gives the same point.
  TTurbojetModel s;
  ASSERT_TRUE(s.Ready);
  s.SwitchOnHostOutputs();
  s.FocusCase(ctpDesign);
  auto* sched = dynamic_cast<TSchedEqCtrlForm*>(s.Add("TSchedEqCtrlForm", "WSched"));
  ASSERT_NE(sched, nullptr);
  s.Builder.PlaceBelow(sched, s.Comb);
  ASSERT_TRUE(s.Builder.Link());
  sched->SchedCompPropRadioBtnFld->SetChecked(true);
  sched->SchedCompSelectComboBoxFld->SetText("Inlet");
  sched->SchedCompDesPropSelectComboBoxFld->SetText("Wdes : Double");
  sched->ExpressionFld->SetText("W1*60/FN");
  ASSERT_TRUE(s.SolveDesign()) << AllMessages();
  EXPECT_NEAR(s.FN(), e.FN(), 5 * acc * 60e3);
  EXPECT_NEAR(s.Inlet->Out1.W, e.Inlet->Out1.W, 5 * acc * W);
  EXPECT_NEAR(s.Comb->Wf, e.Comb->Wf, 5 * acc * Wf0);
}

TEST_F(DPEqCtrl, StateAndErrorAreNamedAndTheOutputsPosted) {
  c->Oinput1->SetChecked(true);
  c->Oschedval->SetChecked(true);
  ASSERT_TRUE(RunDesign()) << AllMessages();
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  // The design-point definition of the last run: one state and one error
  // of this control.
  EXPECT_EQ(e.Model->StateDescription[c->istate], e.Inlet->IDstr() + " Wdes");
  EXPECT_EQ(e.Model->ErrorDescription[c->ierror], "FN");
  const TOutputParameterArray& a = e.Model->OutputParameterArray;
  const int32_t iState = a.GetOutputParameterArrayIndex("StateVal" + c->CompParID());
  const int32_t iSched = a.GetOutputParameterArrayIndex("SchedVal" + c->CompParID());
  ASSERT_GE(iState, 0);
  ASSERT_GE(iSched, 0);
  EXPECT_NEAR(a[iState].Value, ScaledW(), 5 * Acc() * ScaledW());
  EXPECT_DOUBLE_EQ(a[iSched].Value, 60);
}

TEST_F(DPEqCtrl, TheNewDesignInputStaysOnlyWhenAccepted) {
  struct Case {
    const char* Name;
    bool Reset, Confirm;
    int Answer; // queued answer to the confirmation, mrNone for none
    bool Stays;
  } cases[] = {
      {"reset off", false, true, mrNone, false},
      {"reset without confirmation", true, false, mrNone, true},
      {"confirmed", true, true, mrOk, true},
      {"headless: cancel", true, true, mrNone, false},
      {"cancelled", true, true, mrCancel, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TModelBuilder::Set(e.Inlet, "Wdes", Wdes);
    e.Model->GenOptions->DPresetCheckFld->SetChecked(k.Reset);
    e.Model->GenOptions->DPresetConfirmCheckFld->SetChecked(k.Confirm);
    zol::ClearDialogAnswers();
    if (k.Answer != mrNone) zol::QueueDialogAnswer(k.Answer);
    ASSERT_TRUE(RunDesign()) << AllMessages();
    EXPECT_NEAR(InletWdes(), k.Stays ? ScaledW() : Wdes, 5 * Acc() * ScaledW());
  }
}

TEST_F(DPEqCtrl, BoundsAreReportedInThePointCommentAndNotEnforced) {
  struct Case {
    double Min, Max;
    const char* Comment; // nullptr: none
  } cases[] = {
      {70, 75, "exceeds max boundary 75"},
      {80, 90, "exceeds min boundary 80"},
      {70, 80, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Max);
    Enter(c->PropMinNumFld, std::to_string(k.Min));
    Enter(c->PropMaxNumFld, std::to_string(k.Max));
    ASSERT_TRUE(RunDesign()) << AllMessages();
    const std::string& comment = e.Model->OPointComment;
    if (k.Comment) {
      EXPECT_NE(comment.find("DPeq: Free state value "), std::string::npos) << comment;
      EXPECT_NE(comment.find(k.Comment), std::string::npos) << comment;
    } else {
      EXPECT_EQ(comment.find("Free state value"), std::string::npos) << comment;
    }
    EXPECT_NEAR(c->Input1val, ScaledW(), 5 * Acc() * ScaledW());
  }
}

TEST_F(DPEqCtrl, TheInitialValueScalesTheState) {
  struct Case {
    const char* Text;
    double Scale;
  } cases[] = {{"70", 70}, {"", Wdes}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Text);
    Enter(c->PropInitNumFld, k.Text);
    ASSERT_TRUE(RunDesign()) << AllMessages();
    EXPECT_DOUBLE_EQ(c->StateParDesValue, k.Scale);
    EXPECT_NEAR(c->Input1val, ScaledW(), 5 * Acc() * ScaledW());
  }
}

TEST_F(DPEqCtrl, WhatCannotIterateIsRefusedWithItsMessage) {
  struct Case {
    const char* Name;
    std::function<void(TDPEqCtrlForm*)> Setup;
    const char* Message;
  } cases[] = {
      {"missing output parameter",
       [](TDPEqCtrlForm* f) { f->SchedParSelectComboBoxFld->SetText("NoSuchOutput"); },
       "Scheduled output parameter NoSuchOutput not found"},
      {"unknown free-state component",
       [](TDPEqCtrlForm* f) { f->StateCompSelectComboBoxFld->SetText("NoSuchComponent"); },
       "No free state component specified in"},
      {"empty free-state component",
       [](TDPEqCtrlForm* f) { f->StateCompSelectComboBoxFld->SetText(""); },
       "No free state component specified in"},
      {"no scheduled parameter",
       [](TDPEqCtrlForm* f) { f->SchedParSelectComboBoxFld->SetText(""); },
       "No scheduled output parameter or component property"},
      {"no free-state property",
       [](TDPEqCtrlForm* f) { f->StateCompPropSelectComboBoxFld->SetText(""); },
       "No Free State component property"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    DialogScope scope;
    TTurbojetModel t;
    ASSERT_TRUE(t.Ready);
    t.SwitchOnHostOutputs();
    t.FocusCase(ctpDesign);
    auto* f = dynamic_cast<TDPEqCtrlForm*>(t.Add("TDPEqCtrlForm", "DPeq"));
    ASSERT_NE(f, nullptr);
    t.Builder.PlaceBelow(f, t.Comb);
    ASSERT_TRUE(t.Builder.Link());
    f->SchedParSelectComboBoxFld->SetText("FN");
    f->ExpressionFld->SetText("60");
    f->StateCompSelectComboBoxFld->SetText("Inlet");
    f->StateCompPropSelectComboBoxFld->SetText("Wdes : Double");
    k.Setup(f);
    EXPECT_FALSE(t.Model->CalcDesign("", false, false, true));
    EXPECT_TRUE(AnyMessageContains(k.Message)) << AllMessages();
    // Whatever failed, the design input is as stored.
    EXPECT_DOUBLE_EQ(t.Inlet->GetPropertyValue("Wdes"), Wdes);
  }
}

TEST_F(DPEqCtrl, TheExpressionGroupFollowsTheDesignModeBothWays) {
  // Off design the expression cannot act; back in a design case it says so
  // no longer.
  struct {
    TCaseType type;
    bool enabled;
    const char* caption;
  } const cases[] = {
      {ctpDesign, true, "Expression"},
      {ctpSteadyState, false, "Expression (disabled, not in Design mode)"},
      {ctpDesSeries, true, "Expression"},
  };
  for (const auto& k : cases) {
    e.FocusCase(k.type);
    c->InitializeControlStates();
    EXPECT_EQ(c->ExpressionGroupBox->Enabled(), k.enabled) << k.caption;
    EXPECT_EQ(c->ExpressionGroupBox->Caption(), k.caption);
  }
}

TEST_F(DPEqCtrl, ClosingAsksForNoResetAndAOneRowTableTakesTheInput) {
  // The control's own design input is no design point input of the model.
  c->DesignPointInputChanged = true;
  TCloseAction action = caHide;
  c->FormClose(nullptr, action);
  EXPECT_FALSE(c->DesignPointInputChanged);
  EXPECT_EQ(action, caHide);
  // On activation a table of one row takes the input.
  c->TransGrid->SetRowCount(2);
  c->Input1->SetValue(7);
  c->FormActivate(nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(c->TransGrid->DValues(1, 1)), 7);
}

TEST(DPEqCtrlInput, BoundsAndInitialValueAreValidatedOnOK) {
  DialogScope dialogs;
  TTurbojetModel e;
  auto* f = dynamic_cast<TDPEqCtrlForm*>(e.Add("TDPEqCtrlForm", "DPeq"));
  ASSERT_NE(f, nullptr);
  struct Case {
    const char *Init, *Min, *Max;
    const char* Message; // nullptr: accepted
  } cases[] = {
      {"", "75", "70", "Min free state value cannot be larger than maximum"},
      {"60", "70", "75", "Free state initial value cannot be smaller than minimum."},
      {"80", "70", "75", "Free state initial value cannot be larger than maximum."},
      {"72", "70", "75", nullptr},
      {"", "", "", nullptr},
      {"75", "75", "75", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.Init) + " " + k.Min + " " + k.Max);
    zol::ClearDialogLog();
    Enter(f->PropInitNumFld, k.Init);
    Enter(f->PropMinNumFld, k.Min);
    Enter(f->PropMaxNumFld, k.Max);
    EXPECT_EQ(f->ValidateInputData(), k.Message == nullptr);
    if (k.Message) {
      EXPECT_TRUE(AnyMessageContains(k.Message)) << AllMessages();
    }
  }
}
