// Steady-state points that a host asks for one after another start from the
// Jacobian of the host point before, as the points of a series do, while
// nothing structural changed; the host's points and transient steps refine
// that matrix at every step and are solved at the one detail level when no
// component depends on it. They must give what a fresh Jacobian at every
// point (and steps without those shortcuts) give, within the iteration's
// accuracy, and a point after an option was switched must not start from
// the Jacobian taken before the switch.
// The later passes of a solve post their output values without building
// the names: whatever renames outputs between host points shows at the next
// point, with the values a pass that builds every name posts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Turbine.h"
#include "source/framework/ZOLcomp.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

const std::vector<std::string> Compared = {"FN", "N1", "Tt4", "W1", "Tt3"};

// The sample turbojet's "Steady state" case, designed, driven as a host
// drives it: the fuel flow set in the host interface's input row 1, then one
// host steady-state point.
struct THostLoop {
  TSampleWindow W{DataFile("../../examples/turbojet.mxl")};
  TAPIInterfaceCompForm* Host = nullptr;
  double Wfdes = 0;

  void Open(bool Reuse, const std::string& Case = "Steady state") {
    W.Model->ReuseHostJacobian = Reuse;
    W.OpenDesignedTurbojet(Case, Host);
    if (::testing::Test::HasFatalFailure()) return;
    Wfdes = W.Form<TCombustor>("Combustor")->Wf;
    ASSERT_GT(Wfdes, 0);
  }
  // The outputs compared, after a point at fuel flow Fraction x Wfdes.
  bool Point(double Fraction, std::vector<double>& Out) {
    Host->InputControlGrid->SetDValues(igcValue, 1, Fraction * Wfdes);
    if (!W.Model->CalcHostSteadyState(false, false)) return false;
    return Outputs(Out);
  }
  // The host's transient step from Time, at fuel flow Fraction x Wfdes.
  bool Step(double Time, double Fraction, std::vector<double>& Out) {
    Host->InputControlGrid->SetDValues(igcValue, 1, Fraction * Wfdes);
    if (!W.Model->TransientStepCalc(cmTransient, false, Time, 0.02)) return false;
    return Outputs(Out);
  }
  bool Outputs(std::vector<double>& Out) const { return W.OutputValues(Compared, Out); }
  int32_t Jacobians() const { return W.Model->ijacobian; }
  int32_t Steps() const { return W.Model->istep; }
  // The accuracy the points were iterated to.
  double Accuracy() const { return W.Model->Solver.Options.Acrcy; }
};

// Fuel flows a host might step through: jumps of up to 20 % of the design
// flow between neighbours, anywhere from 75 % to 100 %.
double Fraction(int K) {
  return 0.75 + 0.25 * std::fmod(K * 0.6180339887, 1.0);
}

// Two solutions of one point, each converged to errors within Accuracy,
// differ by what those errors move the outputs: up to a few times Accuracy,
// relative (the thrust moves most).
void ExpectSame(const std::vector<double>& A, const std::vector<double>& B, double Accuracy,
                int K) {
  ASSERT_EQ(A.size(), B.size());
  for (size_t i = 0; i < A.size(); ++i)
    EXPECT_NEAR(A[i], B[i], 10 * Accuracy * std::fabs(B[i])) << Compared[i] << " at point " << K;
}

} // namespace

TEST(HostJacobianReuse, ALoopOfPointsGivesWhatFreshJacobiansGive) {
  DialogScope dialogs;
  THostLoop on, off;
  on.Open(true);
  off.Open(false);
  if (HasFatalFailure()) return;
  int32_t jacOn = 0, jacOff = 0, keptPoints = 0, stepsOn = 0, stepsOff = 0;
  std::vector<double> a, b;
  for (int k = 0; k < 300; ++k) {
    ASSERT_TRUE(on.Point(Fraction(k), a)) << k << AllMessages();
    jacOn += on.Jacobians();
    stepsOn += on.Steps();
    if (on.Jacobians() == 0) ++keptPoints;
    ASSERT_TRUE(off.Point(Fraction(k), b)) << k << AllMessages();
    // Without reuse every point takes at least one Jacobian of its own.
    ASSERT_GE(off.Jacobians(), 1) << k;
    jacOff += off.Jacobians();
    stepsOff += off.Steps();
    ExpectSame(a, b, on.Accuracy(), k);
  }
  // The first point after the design point has nothing to keep.
  EXPECT_GT(keptPoints, 200);
  EXPECT_LT(jacOn, jacOff / 2);
  // The kept matrix, refined at every step, takes fewer steps than fresh
  // Jacobians do.
  EXPECT_LT(stepsOn, stepsOff) << stepsOn << " vs " << stepsOff;

  // A point that is not a host's does not go on with the host's refined
  // matrix: it takes a Jacobian of its own (at a fuel flow of its own, so
  // that it iterates).
  on.Host->InputControlGrid->SetDValues(igcValue, 1, Fraction(300) * on.Wfdes);
  ASSERT_TRUE(on.W.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_GE(on.Jacobians(), 1);
  EXPECT_FALSE(on.W.Model->Solver.RefinedMatrix);
}

TEST(HostJacobianReuse, HostTransientStepsGiveWhatStepsWithoutTheShortcutsGive) {
  // The sample's fuel step as a host steps it: stabilised at the design
  // fuel flow, then steps of 0.02 s at 80 %.
  DialogScope dialogs;
  THostLoop on, off;
  on.Open(true, "Fuel step");
  off.Open(false, "Fuel step");
  if (HasFatalFailure()) return;
  int32_t stepsOn = 0, stepsOff = 0;
  std::vector<double> a, b;
  for (THostLoop* l : {&on, &off}) {
    ASSERT_TRUE(l->W.Model->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02))
        << AllMessages();
    ASSERT_TRUE(l->Step(0, 1.0, a)) << AllMessages();
  }
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(on.Step(0.02 * i, 0.8, a)) << i << AllMessages();
    stepsOn += on.Steps();
    ASSERT_TRUE(off.Step(0.02 * i, 0.8, b)) << i << AllMessages();
    stepsOff += off.Steps();
    ExpectSame(a, b, on.Accuracy(), i);
  }
  EXPECT_NEAR(on.W.Model->TransTime, off.W.Model->TransTime, 1e-12);
  EXPECT_LT(stepsOn, stepsOff) << stepsOn << " vs " << stepsOff;
}

// A host's transient step that is not solved (its iteration cut short, the
// run going on after errors) says so through the messages, and a host reads
// no figures from it: neither that step's unconverged ones nor the step
// before's. With or without the shortcuts, and the next step solves again.
TEST(HostJacobianReuse, AStepThatIsNotSolvedSaysSoAndHasNoOutputs) {
  for (bool reuse : {true, false}) {
    SCOPED_TRACE(reuse ? "shortcuts" : "no shortcuts");
    DialogScope dialogs;
    THostLoop l;
    l.Open(reuse, "Fuel step");
    if (HasFatalFailure()) return;
    TModelform* m = l.W.Model;
    std::vector<double> a;
    ASSERT_TRUE(m->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02))
        << AllMessages();
    ASSERT_TRUE(l.Step(0, 1.0, a)) << AllMessages();
    TNumGrid* out = l.Host->OutputControlGrid;
    const int32_t first = out->FixedRows(), rows = out->RowCount();
    ASSERT_GT(rows, first);
    EXPECT_TRUE(std::isfinite(l.Host->OutputCellValue(first)));

    m->TransOptions->ContinueOnError->SetChecked(true);
    m->IterOptions->Njacmax->SetValue(1);
    m->IterOptions->Fnstepmax->SetValue(1);
    m->IterOptions->StateCorrLimit->SetValue(1e-4);
    zol::ClearDialogLog();
    EXPECT_FALSE(l.Step(0.02, 0.2, a));
    EXPECT_TRUE(AnyMessageContains("Transient step from 0.02 s not converged")) << AllMessages();
    for (int32_t r = first; r < rows; ++r)
      EXPECT_TRUE(std::isnan(l.Host->OutputCellValue(r))) << r;

    m->IterOptions->Njacmax->SetValue(50);
    m->IterOptions->Fnstepmax->SetValue(50);
    m->IterOptions->StateCorrLimit->SetValue(0.05);
    ASSERT_TRUE(l.Step(0.04, 0.2, a)) << AllMessages();
    EXPECT_TRUE(std::isfinite(l.Host->OutputCellValue(first)));
  }
}

TEST(HostJacobianReuse, APointAfterAnOptionSwitchedTakesAFreshJacobian) {
  DialogScope dialogs;
  THostLoop on, off;
  on.Open(true);
  off.Open(false);
  if (HasFatalFailure()) return;
  std::vector<double> a, b;
  for (int k = 0; k < 5; ++k)
    ASSERT_TRUE(on.Point(Fraction(k), a)) << AllMessages();
  // The same fuel flow again: the kept Jacobian serves (nothing changed).
  ASSERT_TRUE(on.Point(Fraction(4), a)) << AllMessages();
  EXPECT_EQ(on.Jacobians(), 0);

  // The nozzle's off-design velocity and thrust coefficients switched to
  // their own inputs: the same states and errors, other physics.
  for (THostLoop* l : {&on, &off}) {
    auto* nozzle = l->W.Form<TExhNozzleForm>("Nozzle");
    ASSERT_TRUE(nozzle);
    ASSERT_FALSE(nozzle->SeparateODCVCXCheckFld->Checked());
    nozzle->SeparateODCVCXCheckFld->SetChecked(true);
    nozzle->Cvjet_OD->SetValue(0.95);
  }
  ASSERT_TRUE(on.Point(Fraction(4), a)) << AllMessages();
  EXPECT_GE(on.Jacobians(), 1);
  ASSERT_TRUE(off.Point(Fraction(4), b)) << AllMessages();
  ExpectSame(a, b, on.Accuracy(), 0);

  // A design point in between leaves nothing to keep either.
  ASSERT_TRUE(on.W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
  ASSERT_TRUE(on.Point(Fraction(4), a)) << AllMessages();
  EXPECT_GE(on.Jacobians(), 1);
}

TEST(HostPointOutputs, AChangeThatRenamesOutputsBetweenPointsShowsAtTheNextPoint) {
  DialogScope dialogs;
  // Known: the later passes of a solve post values to the names they know.
  // Built: every pass builds the names and has them compared.
  THostLoop known, built;
  known.Open(true);
  built.Open(true);
  if (HasFatalFailure()) return;
  built.W.Model->KnownPassNames = false;
  struct TCase {
    const char* Change;
    std::function<void(TSampleWindow&)> Apply;
    std::vector<std::string> Present, Absent;
  };
  auto compr = [](TSampleWindow& W) { return W.Form<TComprform>("Compressor"); };
  const TCase cases[] = {
      {"nothing", [](TSampleWindow&) {}, {}, {}},
      {"outputs switched on",
       [&](TSampleWindow& W) {
         compr(W)->Opr->SetChecked(true);
         compr(W)->Ottout->SetChecked(true);
       },
       {"PR_HPC", "Tt3"},
       {}},
      {"the ID", [&](TSampleWindow& W) { compr(W)->ID->SetText("C3"); }, {"PR_C3"}, {"PR_HPC"}},
      {"the exit's station number",
       [&](TSampleWindow& W) { compr(W)->Block()->GetLink(ltOut1)->SetStation(31); },
       {"Tt31", "PR_C3"},
       {"Tt3"}},
      {"one output for another of the same kind",
       [&](TSampleWindow& W) {
         compr(W)->Ottout->SetChecked(false);
         compr(W)->Otsout->SetChecked(true);
       },
       {"Ts31"},
       {"Tt31"}},
      {"no ID: named by the component",
       [&](TSampleWindow& W) {
         compr(W)->ID->SetText(" ");
         W.Model->OutpOptions->OutpParamIDRadioGrpFld->SetItemIndex(1);
       },
       {"PRCompressor"},
       {"PR_C3"}},
      {"a species' concentration switched on",
       [](TSampleWindow& W) { W.Model->OutpOptions->GCoutputlist->SetChecked(gtCO2, true); },
       {"[CO2]4"},
       {}},
      {"and off again",
       [](TSampleWindow& W) { W.Model->OutpOptions->GCoutputlist->SetChecked(gtCO2, false); },
       {},
       {"[CO2]4"}},
  };
  compr(known.W)->ID->SetText("HPC");
  compr(built.W)->ID->SetText("HPC");
  int k = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Change);
    // A point, the change, then two points: the first after the change
    // takes its names in its first pass, the second repeats them.
    for (int n = 0; n < 3; ++n, ++k) {
      if (n == 1) {
        c.Apply(known.W);
        c.Apply(built.W);
      }
      // (The compared outputs may be renamed here: the points alone.) The
      // known names' points run as the host layer runs them: configured as
      // the last one when nothing but the input value changed since.
      for (THostLoop* l : {&known, &built}) {
        l->Host->InputControlGrid->SetDValues(igcValue, 1, Fraction(k) * l->Wfdes);
        l->W.Model->HostConfigurationHeld = l == &known && k > 0 && n != 1;
        const bool solved = l->W.Model->CalcHostSteadyState(false, false);
        l->W.Model->HostConfigurationHeld = false;
        ASSERT_TRUE(solved) << AllMessages();
      }
      const TOutputParameterArray& x = known.W.Model->OutputParameterArray;
      const TOutputParameterArray& y = built.W.Model->OutputParameterArray;
      if (n > 0) {
        for (const std::string& p : c.Present)
          EXPECT_GE(x.GetOutputParameterArrayIndex(p), 0) << p;
        for (const std::string& p : c.Absent)
          EXPECT_LT(x.GetOutputParameterArrayIndex(p), 0) << p;
      }
      // The same calculation: the same entries, bit for bit.
      ASSERT_EQ(x.Length(), y.Length()) << n;
      for (int32_t i = 0; i < x.Length(); ++i) {
        EXPECT_EQ(x[i].S_name, y[i].S_name) << i;
        EXPECT_EQ(x[i].S_unit, y[i].S_unit) << x[i].S_name;
        EXPECT_EQ(x[i].Scale, y[i].Scale) << x[i].S_name;
        // A value not calculated (NaN) in one is not calculated in the other.
        if (!(std::isnan(x[i].Value) && std::isnan(y[i].Value))) {
          EXPECT_EQ(x[i].Value, y[i].Value) << x[i].S_name << " point " << n;
        }
      }
    }
  }
}

// A point checks the host's input rows once, before it starts: a row made
// invalid between two points stops the next point, and once mended the
// points run again. So it does when the host layer holds the model as
// configured at the last point: the components check their inputs at every
// point all the same.
TEST(HostPointOutputs, AnInputRowMadeInvalidBetweenPointsStopsTheNextPoint) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    DialogScope dialogs;
    THostLoop l;
    l.Open(true);
    if (HasFatalFailure()) return;
    auto point = [&](double Fraction) {
      std::vector<double> a;
      l.W.Model->HostConfigurationHeld = held;
      const bool solved = l.Point(Fraction, a);
      l.W.Model->HostConfigurationHeld = false;
      return solved;
    };
    ASSERT_TRUE(point(Fraction(0))) << AllMessages();
    ASSERT_TRUE(point(Fraction(1))) << AllMessages();
    TNumGrid* rows = l.Host->InputControlGrid;
    const std::string title = rows->Cells(igcParameter, 1);
    rows->SetCells(igcParameter, 1, "Not a field");
    EXPECT_FALSE(point(Fraction(2)));
    EXPECT_TRUE(AnyMessageContains("Not a field")) << AllMessages();
    rows->SetCells(igcParameter, 1, title);
    // (After a failed preparation the next one prepares in full.)
    EXPECT_TRUE(point(Fraction(2))) << AllMessages();
    EXPECT_TRUE(point(Fraction(3))) << AllMessages();
  }
}
