// The afterburner fuel control on an afterburner stand-in whose entry gas is
// the complete-combustion product of Jet A (H/C 1.9167) burnt in 50 kg/s of
// standard air at a fuel-air ratio of 0.02: its oxygen burns at most
// 2.4085 kg/s more Jet A, which brings the overall fuel-air ratio to the
// stoichiometric 0.06817. The direct and power-code modes of every option,
// the lit range, the refusals, outputs, properties and stored fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "GovTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/ABCtrlForm.h"
#include "source/gas/Combustion.h"

namespace zol::test {
namespace {

// Drives the fuel control through whole model passes and compares what it computes with
// hand-worked flows, temperatures and ratios. TABModel binds the control to the burner and gives
// that burner a fixed entry gas; a run makes the design point, sets mode, option and values, then
// makes a steady-state point. The resulting Wf_ctrl must arrive unchanged as the burner's Wf.
// Other tests skip the passes and question the control directly about being lit, its checks, its
// properties, its stored fields and its labels.
constexpr double Wair = 50, WfCore = 1;

// The model member m must stay declared ahead of ab and burner, because members are initialised in
// order of declaration and both pointers come from m.
struct TABModel {
  TCtrlTestModel m;
  TABctrlForm* ab = m.AddForm<TABctrlForm>("AB", {ltCtrlout});
  TTestAfterburner* burner = m.AddForm<TTestAfterburner>("Burner", {ltCtrlin});

  TABModel() {
    m.Bind(ab, burner);
    // The entry carries 51 kg/s in total, but its fuel-air ratio is taken on the 50 kg/s of air: 1
    // / 50 = 0.02. The lit tests compare against exactly this ratio and the 900 K. EXPECT is used
    // because ASSERT cannot return from a constructor.
    TGasconditions& e = burner->Entry;
    EXPECT_TRUE(ProdFromReact(PureCxHyOzComposition, StdAirComposition, e.Composition,
                              {.MassA = WfCore, .MassB = Wair}, {1.9167, 0}));
    e.W = Wair + WfCore;
    e.Tt = 900;
    e.FARat = WfCore / Wair;
  }
  // Mode 0 direct, 1 power code (after the design point, which resets the
  // input to its design value).
  void Set(int Mode, int Option, double Input, double MaxVal, double MinVal) {
    ab->ABctrlInputType->SetItemIndex(Mode);
    ab->ModelOpt->SetItemIndex(Option);
    // Mode and option come first because the value fields' meaning and limits depend on them:
    // MaxABValue is capped at 1 in option 3 but at 1e12 in the others, so an exit temperature of
    // 2000 needs its option in place.
    ab->InitializeControlStates();
    ab->Input1->SetValue(Input);
    ab->MaxABValue->SetValue(MaxVal);
    ab->MinABvalue->SetValue(MinVal);
  }
  bool Design() { return m.Init() && m.Point(cmDesign); }
  // Keep the order design, Set, point: values set ahead of the design point would lose the input
  // again.
  bool Run(int Mode, int Option, double Input, double MaxVal, double MinVal) {
    if (!Design()) return false;
    Set(Mode, Option, Input, MaxVal, MinVal);
    return m.Point(cmSteadyState);
  }
};

TEST(ABCtrl, ModesAndOptionsGiveTheirFuelFlow) {
  // What MaxVal holds depends on Option: a fuel flow in option 0, an unused gas fraction in option
  // 3. MinVal is a fuel flow in both. In option 3 the upper flow is (1 - MaxVal) * 2.4085, and a
  // power code interpolates from MinVal to it. Code 80 lies halfway in 60..100, so an unused
  // fraction of 0.1 gives 0.2 + 0.5 * (2.1676 - 0.2) = 1.1838. With nothing left to burn the line
  // falls from 0.2 to 0 as the code rises.
  const struct {
    const char* What;
    int Mode, Option;
    double Input, MaxVal, MinVal;
    double Wf, RelTol;
  } cases[] = {
      {"all the oxygen", 0, 3, 1, 0, 0, 2.4085, 2e-3},
      {"unused gas 0.1", 0, 3, 1, 0.1, 0, 2.1676, 2e-3},
      {"half of it", 0, 3, 0.5, 0.1, 0, 1.0838, 2e-3},
      {"code 80 of 60..100", 1, 3, 80, 0, 0.2, 1.3042, 2e-3},
      {"code 80, unused 0.1", 1, 3, 80, 0.1, 0.2, 1.1838, 2e-3},
      {"unused 1, direct", 0, 3, 1, 1, 0, 0, 0},
      {"unused 1, code 60", 1, 3, 60, 1, 0.2, 0.2, 1e-12},
      {"unused 1, code 80", 1, 3, 80, 1, 0.2, 0.1, 1e-12},
      {"unused 1, code 100", 1, 3, 100, 1, 0.2, 0, 0},
      {"fuel flow, code 80", 1, 0, 80, 3, 1, 2, 1e-12},
      {"fuel flow, code at the minimum", 1, 0, 60, 3, 1, 1, 1e-12},
      {"fuel flow, code below the minimum", 1, 0, 59.999, 3, 1, 0, 0},
      {"fuel flow, direct", 0, 0, 0.7, 3, 1, 0.7, 1e-12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    DialogScope dialogs;
    TABModel t;
    ASSERT_TRUE(t.Run(c.Mode, c.Option, c.Input, c.MaxVal, c.MinVal)) << AllMessages();
    // The 1e-15 keeps a tolerance for rows that expect 0, where the relative part vanishes.
    EXPECT_NEAR(t.ab->Wf_ctrl, c.Wf, c.RelTol * c.Wf + 1e-15);
    EXPECT_DOUBLE_EQ(t.burner->Wf, t.ab->Wf_ctrl);
  }
  // All the oxygen burnt: the overall fuel-air ratio is the stoichiometric.
  DialogScope dialogs;
  TABModel t;
  ASSERT_TRUE(t.Run(0, 3, 1, 0, 0)) << AllMessages();
  // (1 + 2.4085) / 50 = 0.06817: the core fuel counts towards the ratio as well.
  EXPECT_NEAR((WfCore + t.ab->Wf_ctrl) / Wair, 0.06817, 0.06817 * 2e-3);
}

TEST(ABCtrl, PowerCodeMapsOntoExitTemperatureAndFuelAirRatio) {
  const struct {
    int Option;
    // Code 80 is halfway between 60 and 100, so each result is the mean of its limits: 1000 + 0.5
    // * 1000 = 1500 and 0.02 + 0.5 * 0.04 = 0.04.
    double Max, Min, Expected;
  } cases[] = {{1, 2000, 1000, 1500}, {2, 0.06, 0.02, 0.04}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Option);
    DialogScope dialogs;
    TABModel t;
    ASSERT_TRUE(t.Run(1, c.Option, 80, c.Max, c.Min)) << AllMessages();
    EXPECT_NEAR(c.Option == 1 ? t.ab->Ttexit_ctrl : t.ab->FARexit_ctrl, c.Expected,
                1e-12 * c.Expected);
  }
}

TEST(ABCtrl, DirectExitTemperatureOrFuelAirRatioAtTheEntryIsNotLit) {
  DialogScope dialogs;
  TABModel t;
  // This pass leaves the control with the entry state, 900 K and a ratio of 0.02, that the cases
  // below are compared with.
  ASSERT_TRUE(t.Run(0, 1, 900, 1, 0)) << AllMessages();
  const struct {
    int Option;
    double Input;
    bool Lit;
  } cases[] = {{1, 899, false},  {1, 900, false}, {1, 900.001, true}, {2, 0.02, false},
               {2, 0.021, true}, {0, 0, false},   {0, 1e-13, true},   {3, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    t.ab->ModelOpt->SetItemIndex(c.Option);
    // Writes the value in use instead of the field, so ABActive answers without another pass. The
    // comparison is strict: 900 is unlit and 900.001 is lit.
    t.ab->Input1val = c.Input;
    EXPECT_EQ(t.ab->ABActive(), c.Lit);
  }
}

TEST(ABCtrl, UnusedGasFractionOutsideItsRangeFailsThePassWithItsText) {
  DialogScope dialogs;
  TABModel t;
  ASSERT_TRUE(t.Design()) << AllMessages();
  // Above 1 the field's maximum in this option refuses it already.
  t.Set(0, 3, 1, -0.2, 0);
  // Makes sure the field really holds the negative fraction; had it been limited to 0, the pass
  // would have no reason to fail.
  ASSERT_DOUBLE_EQ(Val(t.ab->MaxABValue), -0.2);
  // Starts as true so that a throw, which skips the assignment, also fails the check for false
  // below.
  bool ok = true;
  EXPECT_NO_THROW(ok = t.m.Point(cmSteadyState));
  EXPECT_FALSE(ok);
  // The text is matched up to -0.2 without a closing bracket, which leaves the number of printed
  // decimals open.
  EXPECT_NE(t.m.Model->PointComment().find("\"Unused gas fraction (=-0.2"), std::string::npos)
      << t.m.Model->PointComment();
  EXPECT_NE(t.m.Model->PointComment().find(") must be 0..1 in "), std::string::npos);
}

TEST(ABCtrl, EmptyInputAndEqualPowerCodeLimitsAreRefused) {
  {
    DialogScope dialogs;
    TABModel t;
    // An empty input (a series table's empty cell) is lit and would reach
    // the combustor as a NaN fuel flow.
    ASSERT_TRUE(t.Design());
    t.Set(0, 0, 0.5, 3, 1);
    t.ab->Input1val = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(t.ab->ABActive());
    EXPECT_FALSE(t.ab->Calc(cmSteadyState));
    EXPECT_TRUE(AnyMessageContains("The input Wf is empty in "));
    // The refused call must not leave a NaN or an earlier flow behind.
    EXPECT_DOUBLE_EQ(t.ab->Wf_ctrl, 0);
  }
  {
    DialogScope dialogs;
    TABModel t;
    t.Set(1, 0, 80, 3, 1);
    // The minimum code is 60 too, so the range is zero and a code could not be interpolated in it.
    t.ab->ABcodemax->SetValue(60);
    EXPECT_FALSE(t.ab->CheckComponent(cmSteadyState));
    EXPECT_TRUE(AnyMessageContains("Min AB power code (=60"));
    EXPECT_TRUE(AnyMessageContains("and Max AB power code (=60"));
    // Direct specification does not use them.
    t.ab->ABctrlInputType->SetItemIndex(0);
    EXPECT_TRUE(t.ab->CheckComponent(cmSteadyState));
  }
}

TEST(ABCtrl, PowerCodeDataArePublishedOnlyInPowerCodeMode) {
  DialogScope dialogs;
  TABModel t;
  // PropActive is asked with a leading underscore, while reading and setting a property use the
  // name without it.
  for (const char* p : {"_PC_ABmin", "_PC_ABmax", "_PC_ABminval", "_PC_ABmaxval"}) {
    SCOPED_TRACE(p);
    t.ab->ABctrlInputType->SetItemIndex(0);
    EXPECT_FALSE(t.ab->PropActive(p));
    t.ab->ABctrlInputType->SetItemIndex(1);
    EXPECT_TRUE(t.ab->PropActive(p));
  }
  EXPECT_DOUBLE_EQ(t.ab->GetPropertyValue("PC_ABmin"), 60);
  EXPECT_TRUE(t.ab->SetPropertyValue("PC_ABmax", 2000));
  // Setting 2000 reports success, yet the field holds its limit of 1000: a true result does not
  // mean that the value was taken as given.
  EXPECT_DOUBLE_EQ(Val(t.ab->ABcodemax), 1000);
  EXPECT_TRUE(t.ab->SetPropertyValue("PC_ABminval", 0.3));
  EXPECT_DOUBLE_EQ(Val(t.ab->MinABvalue), 0.3);
}

TEST(ABCtrl, OutputsAreTheAfterburnersOwn) {
  DialogScope dialogs;
  TABModel t;
  t.ab->ID->SetText("abc");
  for (TCheckFld* c : {t.ab->Oinput1, t.ab->Oinput1cmd, t.ab->OMinABCode, t.ab->OMaxABCode,
                       t.ab->OMinVal, t.ab->OMaxVal, t.ab->OUnusedGasFrac})
    c->SetChecked(true);
  ASSERT_TRUE(t.Run(1, 3, 80, 0.1, 0.2)) << AllMessages();
  // A reference, not a copy, because the second run below changes the set of outputs and the same
  // variable must show it.
  TOutputParameterArray& a = t.m.Model->OutputParameterArray;
  const struct {
    const char* Name;
    double SI;
  } rows[] = {{"PC_AB_abc", 80},
              {"PC_ABmin_abc", 60},
              {"PC_ABmax_abc", 100},
              {"PC_ABminval_abc", 0.2},
              {"PC_ABmaxval_abc", 0.1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const int32_t i = a.GetOutputParameterArrayIndex(r.Name);
    ASSERT_GE(i, 0);
    // Value is in the output's own unit; multiplying by Scale brings it back to SI.
    EXPECT_NEAR(a[i].Value * a[i].Scale, r.SI, 1e-9);
  }
  // The unused-fraction check belongs to the direct mode; the input
  // control's commanded value is not posted.
  EXPECT_LT(a.GetOutputParameterArrayIndex("UnusedGasFrac_abc"), 0);
  EXPECT_LT(a.GetOutputParameterArrayIndex("Input1cmd_abc"), 0);
  // The same boxes are still checked, so the mode alone swaps the power-code outputs for the
  // unused fraction.
  ASSERT_TRUE(t.Run(0, 3, 0.5, 0.1, 0.2)) << AllMessages();
  EXPECT_GE(a.GetOutputParameterArrayIndex("UnusedGasFrac_abc"), 0);
  EXPECT_LT(a.GetOutputParameterArrayIndex("PC_ABmin_abc"), 0);
}

TEST(ABCtrl, FieldsSurviveASaveAndReload) {
  DialogScope dialogs;
  TABModel t;
  t.Set(1, 3, 85, 0.15, 0.25);
  // 55 and 110 differ from the initial 60 and 100, so a limit missing from the stored data would
  // show up in the copy.
  t.ab->ABcodemin->SetValue(55);
  t.ab->ABcodemax->SetValue(110);
  t.ab->TauWf->SetValue(0.2);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  t.ab->WriteToXML(node);
  auto* copy = t.m.AddForm<TABctrlForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
  EXPECT_EQ(copy->ABctrlInputType->ItemIndex(), 1);
  EXPECT_EQ(copy->ModelOpt->ItemIndex(), 3);
  // The first pair is spelled out to fix the element type; the braces after it convert to that
  // type.
  for (auto [a, b] : {std::pair{t.ab->ABcodemin, copy->ABcodemin},
                      {t.ab->ABcodemax, copy->ABcodemax},
                      {t.ab->MaxABValue, copy->MaxABValue},
                      {t.ab->MinABvalue, copy->MinABvalue},
                      {t.ab->TauWf, copy->TauWf},
                      {t.ab->Input1, copy->Input1}})
    EXPECT_DOUBLE_EQ(Val(b), Val(a)) << a->Name();
}

} // namespace
} // namespace zol::test

namespace zol::test {
namespace {

TEST(ABCtrl, LabelsTypesAndEnablingFollowModeAndOption) {
  DialogScope dialogs;
  TABModel t;
  // One control goes through all the cases, so each switch must also undo what the previous mode
  // and option set, such as the enabled power-code fields.
  TABctrlForm* c = t.ab;
  const struct {
    int Mode, Option;
    const char *Input, *Max, *Min;
    TParType InputType, MaxType;
    bool PCData, UnusedOutput;
  } cases[] = {
      {0, 0, "Wf", "Max Fuel flow", "Min fuel flow", ptMassflow, ptMassflow, false, false},
      {1, 1, "AB power code", "Max Texit", "Min Texit", ptAngle, ptTemp, true, false},
      {1, 2, "AB power code", "Max FAR exit", "Min FAR exit", ptAngle, ptRatio, true, false},
      {0, 3, "Frac. of max stoich Wf", "Unused gas fraction", "Min fuel flow", ptFraction,
       ptFraction, false, true},
      {1, 3, "AB power code", "Unused gas fraction", "Min fuel flow", ptAngle, ptFraction, true,
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.Mode) + "/" + std::to_string(k.Option));
    c->ABctrlInputType->SetItemIndex(k.Mode);
    c->ModelOpt->SetItemIndex(k.Option);
    c->InitializeControlStates();
    EXPECT_EQ(c->Input1->EditLabel()->Caption(), k.Input);
    EXPECT_EQ(c->Input1->ParType(), k.InputType);
    EXPECT_EQ(c->TransGrid->Columns()->Items(1)->Title()->Caption(), k.Input);
    EXPECT_EQ(c->MaxABValue->EditLabel()->Caption(), k.Max);
    EXPECT_EQ(c->MinABvalue->EditLabel()->Caption(), k.Min);
    EXPECT_EQ(c->MaxABValue->ParType(), k.MaxType);
    // Option 3 mixes types: its maximum is a fraction while its minimum stays a fuel flow. In the
    // others both share one type.
    EXPECT_EQ(c->MinABvalue->ParType(), k.Option == 3 ? ptMassflow : k.MaxType);
    EXPECT_DOUBLE_EQ(static_cast<double>(c->MaxABValue->Max()), k.Option == 3 ? 1 : 1e12);
    EXPECT_EQ(c->ABcodemin->Enabled(), k.PCData);
    EXPECT_EQ(c->OMinABCode->Enabled(), k.PCData);
    // In direct mode the maximum is still needed for option 3, where it holds the unused gas
    // fraction.
    EXPECT_EQ(c->MaxABValue->Enabled(), k.PCData || k.Option == 3);
    EXPECT_EQ(c->OUnusedGasFrac->Enabled(), k.UnusedOutput);
  }
}

} // namespace
} // namespace zol::test
