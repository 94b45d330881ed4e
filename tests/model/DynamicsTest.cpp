// Dynamic elements, shafts and bleeds against values worked out by hand or
// from the exact solutions of the elements they model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Exceptions.h"
#include "source/gas/GasProps.h"
#include "source/engine/Dynamics.h"

namespace {

using zol::test::DialogScope;

// ---- dynamic elements -------------------------------------------------------------

// One time step of an element: the model steps the history after each point.
struct Step {
  TCalcMode Mode;
  double Xin;
  double F; // expected output
};

TEST(FirstOrderLag, FollowsTheExactResponseToAPiecewiseLinearInput) {
  // Tau 0.5 s, dt 0.1 s: steady at 1, the input ramps to 2 over one step and
  // then holds. The exact response of y' = (u - y)/Tau to u = 1 + 10 t is
  // y(0.1) = -3 + 5 exp(-0.2); then y(0.2) = 2 + (y(0.1) - 2) exp(-0.2).
  const Step steps[] = {
      {cmSteadyState, 1, 1},
      {cmTransient, 2, 1.0936537653899094},
      {cmTransient, 2, 1.2579464647882874},
  };
  TFirstOrder lag;
  for (const Step& s : steps) {
    EXPECT_NEAR(lag.Ffirstorder(s.Mode, 0.1, 0.5, s.Xin), s.F, 1e-13);
    lag.StepTime();
  }
}

TEST(FirstOrderLag, EdgeCases) {
  TFirstOrder lag;
  // A steady start keeps exactly its output while the input stays.
  lag.Ffirstorder(cmSteadyState, 0.1, 0.7, 3.25);
  for (int i = 0; i < 5; ++i) {
    lag.StepTime();
    EXPECT_EQ(lag.Ffirstorder(cmTransient, 0.1, 0.7, 3.25), 3.25);
  }
  // No time constant: the output is the input.
  lag.StepTime();
  EXPECT_EQ(lag.Ffirstorder(cmTransient, 0.1, 0, 8), 8);
  // A step of no time changes nothing (and divides by nothing), unless there
  // is no lag at all.
  lag.StepTime();
  EXPECT_EQ(lag.Ffirstorder(cmTransient, 0, 0.7, 100), 8);
  EXPECT_EQ(lag.Ffirstorder(cmTransient, 0, 0, 100), 100);
}

TEST(Backlash, OutputMovesOnlyWhenTheInputDragsTheBand) {
  // Dead band 1, centred on the design output 5: band [4.5, 5.5]. Rising, the
  // output is the band's left edge once the input pushes it; falling, the
  // right edge.
  const Step steps[] = {
      {cmDesign, 5, 5},        //
      {cmTransient, 5.3, 5},   // inside the band
      {cmTransient, 6, 5},     // band [5, 6]
      {cmTransient, 6.5, 5.5}, // band [5.5, 6.5]
      {cmTransient, 6.2, 5.5}, // reversal: free play
      {cmTransient, 5, 5.5},   // band [5, 6]
      {cmTransient, 4, 5},     // band [4, 5]
  };
  TBacklash b;
  for (const Step& s : steps) {
    EXPECT_EQ(b.FBacklash(s.Mode, 0.1, 5, 1, s.Xin), s.F) << "input " << s.Xin;
    b.StepTime();
  }
  EXPECT_EQ(b.DeadBandLeft, 4);
}

TEST(Backlash, SteadyStartMovesTheBandOnlyAsFarAsNeeded) {
  struct Row {
    double Fstart, Left;
  };
  // From the design band [4.5, 5.5].
  const Row rows[] = {{5, 4.5}, {7, 6}, {3, 3}};
  for (const Row& r : rows) {
    TBacklash b;
    b.FBacklash(cmDesign, 0.1, 5, 1, 5);
    EXPECT_EQ(b.FBacklash(cmSteadyState, 0.1, r.Fstart, 1, 0), r.Fstart);
    EXPECT_EQ(b.DeadBandLeft, r.Left) << "start " << r.Fstart;
  }
  TBacklash b;
  b.DeadBandLeft = std::numeric_limits<double>::quiet_NaN();
  b.FBacklash(cmSteadyState, 0.1, 2, 1, 0);
  EXPECT_EQ(b.DeadBandLeft, 2);
}

TEST(RateLimiter, LimitsTheRateBothWays) {
  // dt 0.1 s, at most +20/s, at least -5/s.
  const Step steps[] = {
      {cmSteadyState, 0, 0},
      {cmTransient, 10, 2},    // wants +100/s
      {cmTransient, 2.5, 2.5}, // +5/s is allowed
      {cmTransient, 0, 2},     // wants -25/s
  };
  TRateLimiter r;
  for (const Step& s : steps) {
    EXPECT_NEAR(r.Fratelimiter(s.Mode, 0.1, s.Xin, 20, -5), s.F, 1e-14);
    r.StepTime();
  }
  EXPECT_NEAR(r.Rate, -5, 1e-14);
}

TEST(SimpleElements, DerivativeIntegralAndPreviousStep) {
  // The derivative is 0 outside transients but remembers the input, so the
  // first time step differentiates against the last steady input.
  TTimederiv d;
  EXPECT_EQ(d.FTimederiv(cmSteadyState, 0.5, 4), 0);
  d.StepTime();
  EXPECT_EQ(d.FTimederiv(cmTransient, 0.5, 5), 2);
  d.SetSteadyState();
  EXPECT_EQ(d.F, 0);
  EXPECT_EQ(d.Fprev, 0);
  EXPECT_EQ(d.Varinprev, 5);

  // Trapezoidal rule from the start value.
  TIntegrator in;
  EXPECT_EQ(in.Fintegral(cmSteadyState, 0.1, 7, 2), 7);
  in.StepTime();
  EXPECT_NEAR(in.Fintegral(cmTransient, 0.1, 7, 4), 7.3, 1e-14);

  TPrevtimestep p;
  EXPECT_EQ(p.Fprevtimestep(cmSteadyState, 3), 3);
  p.StepTime();
  EXPECT_EQ(p.Fprevtimestep(cmTransient, 4), 3);
  p.StepTime();
  EXPECT_EQ(p.Fprevtimestep(cmTransient, 9), 4);
}

TEST(LimitedIntegrator, LimitsResetsAndRefusesCrossedLimits) {
  TLimResetIntegrator in;
  // Equal limits: that value, except when reset.
  EXPECT_EQ(in.Fintegral(cmSteadyState, 0.1, 0, 1, 3, 3, -1, false), 3);
  in.StepTime();
  EXPECT_EQ(in.Fintegral(cmTransient, 0.1, 0, 50, 3, 3, -1, false), 3);
  EXPECT_EQ(in.Fintegral(cmTransient, 0.1, 0, 50, 3, 3, -1, true), -1);
  // Within the limits it integrates; outside it holds the limit.
  TLimResetIntegrator w;
  w.Fintegral(cmSteadyState, 1, 1, 2, 0, 10, 0, false);
  w.StepTime();
  EXPECT_EQ(w.Fintegral(cmTransient, 1, 1, 4, 0, 10, 0, false), 4);
  w.StepTime();
  EXPECT_EQ(w.Fintegral(cmTransient, 1, 1, 20, 0, 10, 0, false), 10);
  // A result that is no number becomes the lower limit.
  EXPECT_EQ(w.Fintegral(cmTransient, 1, 1, std::nan(""), 0, 10, 0, false), 0);
  try {
    w.Fintegral(cmTransient, 1, 1, 2, 5, 4, 0, false);
    ADD_FAILURE() << "crossed limits accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "TLimitedIntegrator Fmin>Fmax");
  }
}

TEST(TransferFunction, StepBackRestoresThePreviousStep) {
  TFirstOrder lag;
  lag.Ffirstorder(cmSteadyState, 0.1, 0.5, 1);
  lag.StepTime();
  const double f1 = lag.Ffirstorder(cmTransient, 0.1, 0.5, 2);
  lag.StepTime();
  const double f2 = lag.Ffirstorder(cmTransient, 0.1, 0.5, 3);
  lag.StepTime();
  // The last accepted step is undone: its values are current again, and the
  // history is that of the step before, from which it is taken again.
  lag.StepBackTime();
  EXPECT_EQ(lag.F, f2);
  EXPECT_EQ(lag.Varin, 3);
  EXPECT_EQ(lag.Varinprev, 2);
  EXPECT_EQ(lag.Fprev, f1);
  // Taken again with a shorter step from the same history.
  const double half = lag.Ffirstorder(cmTransient, 0.05, 0.5, 2.5);
  EXPECT_GT(half, f1);
  EXPECT_LT(half, 2.5);
}

// ---- shafts -----------------------------------------------------------------------

TEST(Shaft, CreationAndAccelerationPower) {
  TShaft s(0, "  HP ", 10000, 2);
  EXPECT_EQ(s.ID, "HP");
  EXPECT_EQ(s.Nt, 10000);
  EXPECT_EQ(s.Ntprev, 10000);
  EXPECT_EQ(s.Nperc, 100);
  EXPECT_EQ(s.Tcorr, 288.15);
  s.Iinertvariable = 0.5;
  s.Nt = 10100; // 100 rpm up in 0.1 s: 1000 rpm/s
  // I omega domega/dt = 2.5 (10100 pi/30)(1000 pi/30) = 276897 W; the power
  // uses (pi/30)^2 rounded to 0.0109662.
  EXPECT_NEAR(s.PWaccel(0.1, cmTransient), 276896.55, 1e-6);
  EXPECT_NEAR(s.Ndot, 1000, 1e-9);
  // Linear-model generation takes its own acceleration.
  s.Ndot_ABCD = 10;
  EXPECT_NEAR(s.PWaccel(0.1, cmGenerateABCD), 2768.9655, 1e-8);
  EXPECT_NEAR(s.Omega(), 10100 * std::numbers::pi / 30, 1e-12);
  s.SetTQaccFP(5);
  s.SetSteadyState();
  EXPECT_EQ(s.Ntprev, 10100);
  EXPECT_EQ(s.Ndot, 0);
  EXPECT_EQ(s.TQaccFP, 0);
  EXPECT_EQ(s.PWaccel(0.1, cmTransient), 0);
}

TEST(Shaft, FreePowerShaftSpeedStep) {
  // 100 N m on 2 kg m2 for 0.05 s: 2.5 rad/s, 23.873 rpm.
  TShaft s(0, "PT", 10000, 2);
  s.FreePwr = true;
  s.SetTQaccFP(100);
  s.StepTime(0.05);
  EXPECT_NEAR(s.Nt, 10023.873241463783, 1e-9);
  EXPECT_NEAR(s.Nperc, 100.23873241463783, 1e-11);
  EXPECT_EQ(s.Ntprev, 10000);
  // The solver halves the step: the speed is integrated again from Ntprev.
  s.ResetTime(0.025);
  EXPECT_NEAR(s.Nt, 10011.936620731893, 1e-9);
  // Or takes the step back altogether.
  s.StepBackTime();
  EXPECT_EQ(s.Nt, 10000);
  EXPECT_EQ(s.Nperc, 100);
  // Without torque the speed stays.
  s.SetTQaccFP(0);
  s.StepTime(0.05);
  EXPECT_EQ(s.Nt, 10000);
  // A shaft that is not a free power shaft is moved by the solver only.
  TShaft g(0, "HP", 10000, 2);
  g.SetTQaccFP(100);
  g.StepTime(0.05);
  g.ResetTime(0.025);
  EXPECT_EQ(g.Nt, 10000);
}

// A state vector that records which states were read.
class RecordingStates : public IModelStates {
public:
  std::vector<double> Values = {0, 1.02, 0.97};
  mutable std::vector<int32_t> Read;
  double State(int32_t i) const override {
    Read.push_back(i);
    return Values.at(i);
  }
};

TEST(Shaft, RelativeSpeedReadsNoStateBelowOne) {
  TShaft s(-1, "HP", 10000, 0);
  s.Nt = 9500;
  RecordingStates states;
  EXPECT_EQ(ShaftRelativeSpeed(s, 2, states), 0.97);
  EXPECT_EQ(ShaftRelativeSpeed(s, -1, states), 0.95);
  EXPECT_EQ(ShaftRelativeSpeed(s, 0, states), 0.95);
  EXPECT_EQ(states.Read, std::vector<int32_t>{2});
}

// ---- bleeds -----------------------------------------------------------------------

class FakeBleedControl : public IBleedControl {
public:
  double Des = 0.02, Val = 0.03, Leak = 1.01;
  bool Fraction = true;
  double BleedValueDes() const override { return Des; }
  double BleedValue() const override { return Val; }
  double LeakFactor() const override { return Leak; }
  bool FractionOfFlow() const override { return Fraction; }
};

TGasconditions Inflow() {
  TGasconditions in;
  in.Composition = StdAirComposition;
  in.Tt = 500;
  in.Pt = 5e5;
  in.W = 50;
  in.H = GetH(in.Composition, in.Tt);
  return in;
}

TEST(Bleed, TypeNames) {
  EXPECT_EQ(BleedTypeFromName("fraction CONSTANT"), btFracconst);
  EXPECT_EQ(BleedTypeFromName("Determined by Map"), btMap);
  EXPECT_EQ(BleedTypeFromName("Externally Controlled"), btControl);
  EXPECT_EQ(BleedTypeFromName("Flow W Constant"), btWconst);
  EXPECT_EQ(BleedTypeFromName("Fraction"), btNone);
  TBleed b(nullptr, 4, btWconst, 1.5, 0, 0);
  EXPECT_EQ(b.BleedFlowConditions.W, 1.5);
  EXPECT_EQ(b.BleedFlowConditions.Composition, StdAirComposition);
  EXPECT_EQ(b.CtrlForm, nullptr);
}

TEST(Bleed, FlowsStatesAndSumsOfEveryType) {
  const TGasconditions in = Inflow();
  const double dH = 2e5, dP = 1e6;
  FakeBleedControl ctrl;
  TBleed frac(nullptr, 1, btFracconst, 0, 0.1, 0.5);
  TBleed wconst(nullptr, 2, btWconst, 2, 0, 1);
  TBleed control(nullptr, 3, btControl, 0, 0, 0);
  control.CtrlForm = &ctrl;
  TBleed map(nullptr, 4, btMap, 0, 0, 0.25);

  struct Row {
    TBleed* b;
    double W, FracW, Pt;
  };
  // Design point: the control's design value, (0.02 + 0.01) of the inflow.
  const Row rows[] = {{&frac, 5, 0.1, 1e6},
                      {&wconst, 2, 0.04, 1.5e6},
                      {&control, 1.5, 0.03, 5e5},
                      {&map, 0.7, 0.014, 7.5e5}};
  TBleedSums sums;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.b->Nr);
    ASSERT_TRUE(r.b->CalcBleed(
        cmDesign, in, {.GenAcrcy = 1e-6, .Wext = 0.7, .dH = dH, .dP = dP, .EtaPolytropic = 0},
        sums));
    const TGasconditions& s = r.b->BleedFlowConditions;
    EXPECT_NEAR(s.W, r.W, 1e-14);
    EXPECT_NEAR(r.b->FracW, r.FracW, 1e-15);
    EXPECT_NEAR(s.Pt, r.Pt, 1e-8);
    EXPECT_EQ(s.H, in.H + r.b->Fracdh * dH);
    EXPECT_NEAR(GetH(s.Composition, s.Tt), s.H, 2); // within the temperature accuracy
  }
  EXPECT_NEAR(sums.Wtot, 9.2, 1e-13);
  EXPECT_NEAR(sums.Weff, 2.5 + 1.5 + 0.525, 1e-13);
  EXPECT_NEAR(sums.dWH, dH * 4.525, 1e-7);
  EXPECT_NEAR(sums.WH, 9.2 * in.H + dH * (2.5 + 2 + 0.175), 1e-6);
  double wrh = 0;
  for (const Row& r : rows)
    wrh += r.W *
           (GetH(StdAirComposition, r.b->BleedFlowConditions.Tt) - GetH(StdAirComposition, 298.15));
  EXPECT_NEAR(sums.WRH, wrh, 1e-6 * wrh);

  // Off-design the control's current value; as a mass flow it is not scaled.
  TBleedSums od;
  ASSERT_TRUE(control.CalcBleed(cmSteadyState, in, {1e-6, 0, dH, dP, 0}, od));
  EXPECT_NEAR(control.BleedFlowConditions.W, 2.0, 1e-13);
  ctrl.Fraction = false;
  ASSERT_TRUE(control.CalcBleed(cmSteadyState, in, {1e-6, 0, dH, dP, 0}, od));
  EXPECT_NEAR(control.BleedFlowConditions.W, 0.04, 1e-15);
  // No control attached: no flow.
  control.CtrlForm = nullptr;
  ASSERT_TRUE(control.CalcBleed(cmSteadyState, in, {1e-6, 0, dH, dP, 0}, od));
  EXPECT_EQ(control.BleedFlowConditions.W, 0);
}

TEST(Bleed, PolytropicPressureRise) {
  // With efficiency 1 the bleed sits on the inflow's isentrope.
  const TGasconditions in = Inflow();
  TBleed b(nullptr, 1, btWconst, 1, 0, 1);
  TBleedSums sums;
  ASSERT_TRUE(b.CalcBleed(cmDesign, in, {1e-8, 0, 2e5, 0, 1}, sums));
  const TGasconditions& s = b.BleedFlowConditions;
  EXPECT_NEAR(GetS(s.Composition, {.T = s.Tt, .P = s.Pt}),
              GetS(in.Composition, {.T = in.Tt, .P = in.Pt}), 1e-9);
  EXPECT_GT(s.Pt, 2 * in.Pt);
  // A lower efficiency gives less of that pressure ratio, in its logarithm.
  TBleed b85(nullptr, 1, btWconst, 1, 0, 1);
  ASSERT_TRUE(b85.CalcBleed(cmDesign, in, {1e-8, 0, 2e5, 0, 0.85}, sums));
  EXPECT_NEAR(std::log(b85.BleedFlowConditions.Pt / in.Pt), 0.85 * std::log(s.Pt / in.Pt), 1e-12);
}

// The message of a failed temperature names the bleed by its number as it
// is at that call (the text is kept between calls).
TEST(Bleed, AFailedTemperatureNamesTheBleed) {
  DialogScope dialogs;
  TGasconditions in = Inflow();
  in.H = std::numeric_limits<double>::quiet_NaN();
  TBleed b(nullptr, 3, btWconst, 1, 0, 0);
  TBleedSums sums;
  for (int nr : {3, 3, 12}) {
    b.Nr = nr;
    const size_t before = dialogs.Log().size();
    EXPECT_FALSE(b.CalcBleed(cmDesign, in, {1e-6, 0, 0, 0, 0}, sums));
    ASSERT_GT(dialogs.Log().size(), before);
    EXPECT_NE(dialogs.Log().back().Text.find("Error in T bleed calculation in Bleed nr. " +
                                             std::to_string(nr)),
              std::string::npos)
        << dialogs.Log().back().Text;
  }
}

TEST(Bleed, ATypeNotSetIsRefused) {
  DialogScope dialogs;
  TBleed b(nullptr, 7, btNone, 1, 0, 0);
  TBleedSums sums;
  EXPECT_FALSE(b.CalcBleed(cmDesign, Inflow(), {1e-6, 0, 0, 0, 0}, sums));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Bleed nr. 7 in Bleed list with type not set");
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 86201);
  EXPECT_EQ(sums.Wtot, 0);
}

// ---- the model's lists ----------------------------------------------------------------

TEST(ModelDynamics, ShaftAndBleedLookups) {
  TModelDynamics d;
  TShaft* hp = d.AddShaft(std::make_unique<TShaft>(0, "HP", 10000, 0));
  d.AddShaft(std::make_unique<TShaft>(0, "LP", 5000, 0));
  d.AddShaft(std::make_unique<TShaft>(0, "HP", 12000, 0)); // never found: the first wins
  EXPECT_EQ(d.GetShaftbyID(" HP  "), hp);
  EXPECT_EQ(d.GetShaftbyID("hp"), nullptr); // letter case counts
  EXPECT_EQ(d.GetShaftbyID("LP")->Ntdes, 5000);
  EXPECT_EQ(d.GetShaftbyID(""), nullptr);

  TBleed* b3 = d.AddBleed(std::make_unique<TBleed>(nullptr, 3, btWconst, 1, 0, 0));
  d.AddBleed(std::make_unique<TBleed>(nullptr, 5, btWconst, 1, 0, 0));
  EXPECT_EQ(d.GetBleedbyNr(3), b3);
  EXPECT_EQ(d.GetBleedbyNr(4), nullptr);

  // Elements are found by the index their component keeps, and by class.
  const int32_t i0 = d.AddTransFunction(std::make_unique<TFirstOrder>());
  const int32_t i1 = d.AddTransFunction(std::make_unique<TTimederiv>());
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 1);
  EXPECT_NE(d.TransFunction<TFirstOrder>(0), nullptr);
  EXPECT_EQ(d.TransFunction<TFirstOrder>(1), nullptr);
  EXPECT_EQ(d.TransFunction<TFirstOrder>(2), nullptr);

  // The model reset frees everything.
  d.Clear();
  EXPECT_TRUE(d.Shafts.empty());
  EXPECT_TRUE(d.Bleeds.empty());
  EXPECT_TRUE(d.TransFunctions.empty());
  EXPECT_EQ(d.GetShaftbyID("HP"), nullptr);
}

TEST(ModelDynamics, CheckBleedflowSumsTheUsersFractions) {
  DialogScope dialogs;
  TModelDynamics d;
  d.AddBleed(std::make_unique<TBleed>(nullptr, 3, btFracconst, 0, 0.1, 0));
  // The location text may hold anything a component name can, '%' included.
  const std::string where = "HPT 100%s\rin calc. of cooling flow nr. 1";
  EXPECT_TRUE(d.CheckBleedflow(3, 0.6, where));
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_FALSE(d.CheckBleedflow(3, 0.6, where));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Sum of fractions used of bleed nr. 3\r\n" + where + " exceeds 1 (=1.2)");
  EXPECT_EQ(dialogs.Log()[0].Type, mtError);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 86203);

  // The next design pass starts counting again; the whole flow is allowed.
  d.ResetUsedBleedFlows();
  EXPECT_EQ(d.GetBleedbyNr(3)->Fwused, 0);
  EXPECT_TRUE(d.CheckBleedflow(3, 0.5, where));
  EXPECT_TRUE(d.CheckBleedflow(3, 0.5, where));
  EXPECT_TRUE(d.CheckBleedflow(3, 1e-15, where)); // within the rounding allowance

  EXPECT_FALSE(d.CheckBleedflow(9, 0.1, where));
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[1].Text, "Bleed nr. 9 does not exist\r\n" + where);
  EXPECT_EQ(dialogs.Log()[1].HelpContext, 86202);
}

TEST(ModelDynamics, StepsEveryShaftAndElement) {
  TModelDynamics d;
  TShaft* pt = d.AddShaft(std::make_unique<TShaft>(0, "PT", 10000, 2));
  pt->FreePwr = true;
  pt->PWsurplus = 1500;
  TShaft* hp = d.AddShaft(std::make_unique<TShaft>(0, "HP", 20000, 1));
  hp->PWsurplus = -500;
  EXPECT_EQ(d.ShaftPowerSurplus(), 1000);
  const int32_t i = d.AddTransFunction(std::make_unique<TIntegrator>());
  TIntegrator* in = d.TransFunction<TIntegrator>(i);

  in->Fintegral(cmSteadyState, 0.1, 0, 1);
  pt->SetTQaccFP(100);
  d.SetSteadyState(); // clears the free power shaft's torque
  EXPECT_EQ(pt->TQaccFP, 0);
  pt->SetTQaccFP(100);
  d.StepTime(0.05);
  EXPECT_NEAR(pt->Nt, 10023.873241463783, 1e-9);
  EXPECT_EQ(in->Fprev, 0);
  EXPECT_EQ(in->Varinprev, 1);
  in->Fintegral(cmTransient, 0.1, 0, 3);
  d.ResetTime(0.025);
  EXPECT_NEAR(pt->Nt, 10011.936620731893, 1e-9);
  EXPECT_EQ(hp->Nt, 20000);
  d.StepTime(0.025);
  d.StepBackTime();
  EXPECT_NEAR(pt->Nt, 10011.936620731893, 1e-9);
  EXPECT_EQ(in->Fprev, 0);
}

TEST(ModelDynamics, AutoResetToDesign) {
  EXPECT_TRUE(ModelAutoResetToDesign(true, stOD, false));
  EXPECT_TRUE(ModelAutoResetToDesign(false, stDP, true));
  EXPECT_FALSE(ModelAutoResetToDesign(false, stDP, false));
  EXPECT_FALSE(ModelAutoResetToDesign(false, stOD, true));
}

// Stand-ins of the diagram block and of a gas-path and a control form.
struct FormBase {
  virtual ~FormBase() = default;
};
struct GasPathForm : FormBase {
  std::string Stations;
  explicit GasPathForm(std::string s) : Stations(std::move(s)) {}
  std::string GasPathStationNrList() const { return Stations; }
};
struct ControlForm : FormBase {};
struct Block {
  FormBase* Compform = nullptr;
};

TEST(ModelDynamics, StationListsOfTheGasPathComponentsInDiagramOrder) {
  GasPathForm inlet("2\r\n"), splitter("13\r\n21\r\n");
  ControlForm control;
  Block b1{&splitter}, b2{&control}, b3{nullptr}, b4{&inlet};
  EXPECT_EQ((GetStationNrsList<GasPathForm, Block>({&b1, &b2, &b3, &b4})), "13\r\n21\r\n2\r\n");
  EXPECT_EQ((GetStationNrsList<GasPathForm, Block>({})), "");
}

} // namespace
