// The rotor speed, thrust and EPR equation controls on the sample turbojet:
// each holds its quantity at the last point of the sample's "Part power"
// series with the fuel flow as free state, and finds that point's fuel flow
// (a second path to the point the series reached by its fuel flow).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/EngineEqCtrls.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

// The last point of the sample's "Part power" series (its regression table):
// 70 % of the design fuel flow.
constexpr double PartN = 7251.846392;   // rpm
constexpr double PartWf = 0.8714882252; // kg/s
constexpr double PartFN = 38466.76948;  // N
constexpr double Ndes = 8070;           // rpm

// The engine with one control of Class placed, the fuel flow free and the
// design point solved.
struct TControlledTurbojet {
  TTurbojetModel e;
  TEqCtrlForm* Ctrl = nullptr;
  double Wfdes = 0;
  bool Make(const std::string& Class, int32_t Unit = 0) {
    if (!e.Ready) return false;
    e.SwitchOnHostOutputs();
    for (TCheckFld* c : {e.Inlet->Optout, e.Turb->Optout})
      c->SetChecked(true);
    e.FocusCase(ctpSteadyState);
    Ctrl = dynamic_cast<TEqCtrlForm*>(e.Add(Class, "Ctrl"));
    if (!Ctrl) return false;
    e.Builder.PlaceBelow(Ctrl, e.Comb);
    if (!e.Builder.Link()) return false;
    TModelBuilder::SetText(Ctrl, "ShaftID", "1");
    // The unit of the speed, before the design point that scales the error.
    if (Ctrl->ModelOpt->Visible()) TModelBuilder::Set(Ctrl, "ModelOpt", Unit);
    if (auto* epr = dynamic_cast<TEPRCtrlForm*>(Ctrl)) {
      epr->PinletComboBox->SetText("Pt2");
      epr->PexhaustComboBox->SetText("Pt5");
    }
    e.FuelCtrl->InputStateOpt->SetItemIndex(1);
    if (!e.SolveDesign()) return false;
    Wfdes = e.Comb->Wf;
    e.FuelCtrl->Input1->SetValue(Wfdes);
    return true;
  }
  bool Steady(double Input) {
    Ctrl->Input1->SetValue(Input);
    return e.Model->CalcSteadyState(false, false);
  }
  double Output(const std::string& Name) {
    const TOutputParameterArray& a = e.Model->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    return i >= 0 ? a[i].Value : NAN;
  }
};

double Accuracy(TTurbojetModel& e) {
  return double(e.Model->IterOptions->Acrcy->Value());
}

} // namespace

TEST(EngineEqCtrl, EachHoldsItsQuantityAtThePartPowerPointWithTheFuelFlowAsState) {
  DialogScope dialogs;
  // The point's exhaust over inlet total pressure, from the point itself
  // reached by its fuel flow.
  double EPR = 0;
  {
    TTurbojetModel r;
    ASSERT_TRUE(r.Ready);
    r.SwitchOnHostOutputs();
    for (TCheckFld* c : {r.Inlet->Optout, r.Turb->Optout})
      c->SetChecked(true);
    r.FocusCase(ctpSteadyState);
    ASSERT_TRUE(r.SolveDesign()) << AllMessages();
    ASSERT_TRUE(r.SolveSteady(PartWf)) << AllMessages();
    EPR = r.Turb->Out1.Pt / r.Inlet->Out1.Pt;
  }
  struct Case {
    const char* Class;
    int32_t Unit; // the rotor speed control's unit, -1 for the others
    double Input;
  } cases[] = {
      {"TRotorSpeedCtrlForm", 0, PartN},
      {"TRotorSpeedCtrlForm", 1, 100 * PartN / Ndes},
      {"TThrustCtrlForm", -1, PartFN},
      {"TEPRCtrlForm", -1, EPR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Class) + " unit " + std::to_string(c.Unit));
    TControlledTurbojet t;
    ASSERT_TRUE(t.Make(c.Class, std::max(c.Unit, 0))) << AllMessages();
    ASSERT_TRUE(t.Steady(c.Input)) << AllMessages();
    const double acc = Accuracy(t.e);
    EXPECT_NEAR(t.e.Comb->Wf, PartWf, 10 * acc * PartWf);
    EXPECT_NEAR(t.e.Comp->N, PartN, 3 * acc * PartN);
    EXPECT_NEAR(t.e.FN(), PartFN, 10 * acc * PartFN);
    // The control's quantity is met at the iteration's accuracy.
    EXPECT_NEAR(t.Ctrl->GetModelValue(), c.Input, 2 * acc * std::fabs(c.Input));
  }
}

TEST(EngineEqCtrl, RotorSpeedWithoutItsShaftFailsThePointOnceAndInactiveReadsZero) {
  DialogScope dialogs;
  TControlledTurbojet t;
  ASSERT_TRUE(t.Make("TRotorSpeedCtrlForm")) << AllMessages();
  auto* r = static_cast<TRotorSpeedCtrlForm*>(t.Ctrl);
  TModelBuilder::SetText(r, "ShaftID", "9");
  zol::ClearDialogLog();
  EXPECT_FALSE(t.Steady(PartN));
  int32_t shown = 0;
  for (const std::string& m : MessageTexts())
    if (m.find("Shaft 9 in ") != std::string::npos && m.find("does not exist") != std::string::npos)
      ++shown;
  EXPECT_EQ(shown, 1) << AllMessages();

  // Inactive, it reads 0 and does not look for a shaft.
  TModelBuilder::SetText(r, "ShaftID", "1");
  r->Shaft = nullptr;
  r->ActiveCheckFld->SetChecked(false);
  EXPECT_EQ(r->GetModelValue(), 0);
  EXPECT_EQ(r->Shaft, nullptr);
}

TEST(EngineEqCtrl, EPRWithoutAnInletPressureReadsOne) {
  DialogScope dialogs;
  TControlledTurbojet t;
  ASSERT_TRUE(t.Make("TEPRCtrlForm")) << AllMessages();
  auto* epr = static_cast<TEPRCtrlForm*>(t.Ctrl);
  EXPECT_GT(epr->GetModelValue(), 1.5);
  epr->PinletComboBox->SetText("NoSuchPressure");
  EXPECT_EQ(epr->GetModelValue(), 1);
  epr->PinletComboBox->SetText("");
  EXPECT_EQ(epr->GetModelValue(), 1);
}

TEST(EngineEqCtrl, AScheduledValueIsTheInputAtOnce) {
  DialogScope dialogs;
  for (const char* cls : {"TRotorSpeedCtrlForm", "TThrustCtrlForm", "TEPRCtrlForm"}) {
    SCOPED_TRACE(cls);
    TTurbojetModel e;
    auto* f = dynamic_cast<TEqCtrlForm*>(e.Add(cls, "Ctrl"));
    ASSERT_NE(f, nullptr);
    f->ScheduleValue->SetValue(1.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(f->Input1->Value()), 1.25);
    f->ScheduleValue->SetValue(2.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(f->Input1->Value()), 2.5);
  }
}
