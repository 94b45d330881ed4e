// A host's point must not depend on the solver's shortcuts for host calls
// (the Jacobian kept from the host's point before, refined at every step,
// one detail level): sequences of host inputs (fuel flow, altitude, Mach
// number, temperature offset, with sudden jumps) driven through two copies
// of a sample, one with the shortcuts and one without, converge point for
// point in both and agree within the iteration's accuracy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "SampleHost.h"
#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurbopropModel.h"
#include "source/components/Combustor.h"
#include "source/components/Turbine.h"
#include "source/controls/FlyCon.h"
#include "source/engine/Dynamics.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

// One host input set: fuel flow as a fraction of the design flow, altitude
// [m], flight Mach number, temperature offset from the standard atmosphere [K].
struct TInputs {
  double Wf, Zp, Mach, dTs;
};

const std::vector<std::string>& Compared = HostCompared;

// A sample's "Steady state" (or "Fuel step") case as a host drives it: its
// host interface takes the fuel flow in row 1 and, in rows 2 to 4, the
// altitude, Mach number and temperature offset of the flight condition.
struct THost : TSampleHost<THost, TInputs> {
  THost(const std::string& Sample, const std::string& Case, bool Reuse)
      : TSampleHost(Sample, Reuse) {
    Open(Case);
  }
  void Open(const std::string& Case) {
    ASSERT_TRUE(W.Load(Case)) << AllMessages();
    ASSERT_TRUE(LoadSampleMaps(W.Model));
    Host = W.Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(Host);
    auto* fc = dynamic_cast<TFormFlyCon*>(W.Model->FlightConditions);
    ASSERT_TRUE(fc);
    fc->AtmosModelType->SetItemIndex(atISAplusC);
    TNumGrid* in = Host->InputControlGrid;
    in->SetRowCount(5);
    const std::pair<int32_t, TNumFld*> flight[] = {{2, fc->Zp}, {3, fc->Mach}, {4, fc->Dts}};
    SetHostFlightInputs(Host, flight);
    ASSERT_TRUE(W.Prepare()) << AllMessages();
    ASSERT_TRUE(W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
    Wfdes = in->DValues(igcValue, 1);
    ASSERT_GT(Wfdes, 0);
  }
  void Set(const TInputs& I) {
    TNumGrid* in = Host->InputControlGrid;
    in->SetDValues(igcValue, 1, I.Wf * Wfdes);
    in->SetDValues(igcValue, 2, I.Zp);
    in->SetDValues(igcValue, 3, I.Mach);
    in->SetDValues(igcValue, 4, I.dTs);
  }
  // Whether the point last calculated is near zero net thrust: under a
  // tenth of its gross thrust.
  bool NearZeroThrust() const { return std::fabs(W.Model->FNtotal) < 0.1 * W.Model->FGtotal; }
};

std::string Text(const TInputs& I) {
  char b[160];
  std::snprintf(b, sizeof b, "{%.6g, %.6g, %.6g, %.6g}", I.Wf, I.Zp, I.Mach, I.dTs);
  return b;
}

} // namespace

namespace {

// Outputs compared on the scale of their design values: two solutions whose
// errors are within the accuracy differ by a few times the accuracy there.
// The fuel consumption per thrust is allowed what the thrust's allowance
// gives it (its relative difference is the thrust's), except at a steady
// host point near zero net thrust (under a tenth of the gross thrust), which
// is taken to the states' numerical limit: there it holds the rule of the
// others.
void ExpectAgree(const THost& On, const THost& Off, const std::vector<double>& Design,
                 const std::string& Where, bool Steady) {
  const std::vector<double> a = On.Outputs(), b = Off.Outputs();
  ASSERT_EQ(a.size(), Compared.size()) << Where;
  ASSERT_EQ(b.size(), Compared.size()) << Where;
  const double tol = 3 * On.Accuracy();
  for (size_t i = 0; i < a.size(); ++i) {
    double allowed = tol * std::fabs(Design[i]);
    if (Compared[i] == "TSFC" && !(Steady && Off.NearZeroThrust()))
      allowed += std::fabs(b[i]) * tol * std::fabs(Design[0] / b[0]);
    EXPECT_NEAR(a[i], b[i], allowed) << Compared[i] << Where;
  }
}

struct TSequence {
  const char* Sample;
  std::vector<TInputs> Points;
};

} // namespace

// Steady host points: sequences with sudden jumps of fuel flow and flight
// condition, among them jumps on which the shortcuts once failed where a
// fresh Jacobian converged, and a point near zero net thrust.
TEST(HostShortcutsDifferential, SteadyPointsConvergeAndAgreeWithAndWithoutTheShortcuts) {
  const std::vector<TSequence> table = {
      {"turbojet.mxl",
       {{0.9, 0, 0.2, 0},
        {0.6, 3000, 0.5, 10},
        {1.0, 3000, 0.5, 10},
        {0.3, 8000, 0.7, -20},
        {0.8, 8000, 0.7, -20},
        {1.05, 1000, 0.3, 25},
        {1.02356, 2720.64, 0.885075, 4.57272},
        {0.0865478, 2720.64, 0.885075, 4.57272}}},
      {"turbofan.mxl",
       {{0.9, 0, 0.2, 0},
        {0.6, 3000, 0.5, 10},
        {1.0, 3000, 0.5, 10},
        {0.8, 8000, 0.7, -20},
        {0.231676, 9458.53, 0.659714, -37.9619},
        {0.856964, 9458.53, 0.659714, -37.9619},
        {0.832947, 8900.02, 0.845279, -26.4796},
        {0.832947, 938.602, 0.650512, -26.4796}}},
  };
  DialogScope dialogs;
  for (const TSequence& s : table) {
    THost on(s.Sample, "Steady state", true), off(s.Sample, "Steady state", false);
    if (HasFatalFailure()) return;
    const std::vector<double> design = off.Outputs();
    for (size_t k = 0; k < s.Points.size(); ++k) {
      const std::string where = std::string(" of ") + s.Sample + " at " + Text(s.Points[k]);
      zol::ClearDialogLog();
      ASSERT_TRUE(on.Point(s.Points[k])) << where << AllMessages();
      // A point that converged reports no failure of a trial before.
      EXPECT_FALSE(AnyMessageContains("Jacobian calculations encountered")) << where;
      ASSERT_TRUE(off.Point(s.Points[k])) << where << AllMessages();
      ExpectAgree(on, off, design, where, true);
    }
  }
}

// Jumps that a fresh iteration from the point before could not make: up from
// low fuel flow the errors have a minimum towards zero airflow that is no
// solution, and the iteration without the shortcuts ran out of Jacobians
// there. Each jump is made in both settings from its own starting point,
// converges without a failure said, is no point near zero airflow, and
// agrees with the other setting.
TEST(HostShortcutsDifferential, BigJumpsConvergeWithAndWithoutTheShortcuts) {
  struct TJump {
    const char* Sample;
    TInputs From, To;
  };
  const std::vector<TJump> table = {
      {"turbojet.mxl",
       {0.0656057, 9400.6, 0.406542, -13.8396},
       {0.536926, 9400.6, 0.406542, -13.8396}},
      {"turbojet.mxl",
       {0.453567, 2453, 0.859674, 11.1092},
       {0.993953, 9064.46, 0.364053, 0.00960124}},
      {"turbojet.mxl",
       {0.159554, 7454.83, 0.458889, -2.73483},
       {0.959318, 7454.83, 0.458889, -2.73483}},
      {"turbojet.mxl",
       {0.104133, 5644.69, 0.468705, 22.7446},
       {0.731472, 5644.69, 0.468705, 22.7446}},
      {"turbojet.mxl",
       {0.440428, 1658.77, 0.749189, -10.5901},
       {1.06372, 10227.3, 0.889947, -24.0744}},
      {"turbojet.mxl",
       {0.172366, 4126.02, 0.013512, 27.5396},
       {1.04578, 4126.02, 0.013512, 27.5396}},
      {"turbojet.mxl",
       {0.10221, 4587.8, 0.229872, -33.1569},
       {0.472317, 4587.8, 0.229872, -33.1569}},
      {"turbojet.mxl",
       {0.0525248, 6801.72, 0.718482, 15.816},
       {0.254117, 1785.02, 0.11556, 24.4727}},
      {"turbojet.mxl",
       {0.23611, 1402.95, 0.0795668, -18.0695},
       {0.868277, 4809.18, 0.192598, 27.4556}},
      {"turbojet.mxl",
       {0.1573, 706.503, 0.582893, -12.1729},
       {0.756263, 706.503, 0.582893, -12.1729}},
      {"turbofan.mxl",
       {1.08194, 2401.93, 0.595939, -25.295},
       {0.956521, 10931.7, 0.35078, 9.82852}},
      {"turbofan.mxl",
       {0.186711, 1686.99, 0.282939, -18.0014},
       {0.776547, 1686.99, 0.282939, -18.0014}},
      {"turbofan.mxl",
       {0.22537, 1850.88, 0.355475, 23.4308},
       {0.553401, 6057.47, 0.75609, -27.3749}},
      {"turbofan.mxl", {0.707227, 604.636, 0.7773, 25.8109}, {0.185887, 604.636, 0.7773, 25.8109}},
  };
  DialogScope dialogs;
  std::string sample;
  std::unique_ptr<THost> on, off;
  std::vector<double> design;
  for (const TJump& j : table) {
    if (sample != j.Sample) {
      sample = j.Sample;
      on = std::make_unique<THost>(sample, "Steady state", true);
      off = std::make_unique<THost>(sample, "Steady state", false);
      if (HasFatalFailure()) return;
      design = off->Outputs();
    }
    const std::string where =
        std::string(" of ") + sample + " from " + Text(j.From) + " to " + Text(j.To);
    ASSERT_TRUE(on->Point(j.From) && off->Point(j.From)) << where << AllMessages();
    ExpectAgree(*on, *off, design, where + " (its start)", true);
    zol::ClearDialogLog();
    ASSERT_TRUE(off->Point(j.To)) << where << AllMessages();
    ASSERT_TRUE(on->Point(j.To)) << where << AllMessages();
    EXPECT_FALSE(AnyMessageContains("Jacobian calculations encountered")) << where;
    ExpectAgree(*on, *off, design, where, true);
    // An engine running at all moves air.
    EXPECT_GT(off->Outputs()[3], 0.05 * design[3]) << where;
  }
}

// Host transient steps: a fuel flow that jumps up and down and a flight
// condition that moves, stepped with and without the shortcuts.
TEST(HostShortcutsDifferential, TransientStepsConvergeAndAgreeWithAndWithoutTheShortcuts) {
  const std::vector<TInputs> steps = {
      {1.0, 0, 0, 0},      {0.6, 0, 0, 0},       {0.6, 500, 0.1, 0},  {1.1, 500, 0.1, 0},
      {1.1, 1000, 0.3, 5}, {0.4, 1000, 0.3, 5},  {0.4, 2000, 0.5, 5}, {0.9, 2000, 0.5, 5},
      {0.9, 2000, 0.5, 5}, {0.25, 2500, 0.6, 5}, {1.0, 2500, 0.6, 5}, {1.0, 2500, 0.6, 5},
  };
  DialogScope dialogs;
  for (const char* sample : {"turbojet.mxl", "turbofan.mxl"}) {
    THost on(sample, "Fuel step", true), off(sample, "Fuel step", false);
    if (HasFatalFailure()) return;
    const std::vector<double> design = off.Outputs();
    for (THost* h : {&on, &off})
      ASSERT_TRUE(h->W.Model->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.05))
          << AllMessages();
    for (size_t k = 0; k < steps.size(); ++k) {
      const std::string where = std::string(" of ") + sample + " at step " + std::to_string(k);
      const double t = 0.05 * static_cast<double>(k);
      ASSERT_TRUE(on.Step(steps[k], t, 0.05)) << where << AllMessages();
      ASSERT_TRUE(off.Step(steps[k], t, 0.05)) << where << AllMessages();
      ExpectAgree(on, off, design, where, false);
    }
  }
}

namespace {

// One operation of a recorded host sequence (tests/data/host-transients):
// "SS", "IT" or "TR" and its figures.
struct THostOp {
  std::string Kind;
  std::vector<double> V;
};

std::vector<THostOp> ReadHostSequence(const std::string& Name) {
  std::ifstream in(DataFile("host-transients/" + Name));
  std::vector<THostOp> ops;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    THostOp op;
    words >> op.Kind;
    for (double v; words >> v;)
      op.V.push_back(v);
    if (!op.Kind.empty()) ops.push_back(op);
  }
  return ops;
}

// A sample's "Steady state" case as a host that configured the model drives
// it (batch mode: a step that fails is taken on, unsolved): the fuel flow in
// its host row 1 in kg/s, the flight condition through its own fields.
struct TRecordedHost {
  TSampleWindow W;
  TAPIInterfaceCompForm* Host = nullptr;
  TFormFlyCon* FlyCon = nullptr;
  TRecordedHost(const std::string& Sample, bool Reuse) : W(DataFile("../../examples/" + Sample)) {
    W.Model->ReuseHostJacobian = Reuse;
    Open();
  }
  void Open() {
    ASSERT_TRUE(W.Load("Steady state")) << AllMessages();
    ASSERT_TRUE(LoadSampleMaps(W.Model));
    Host = W.Form<TAPIInterfaceCompForm>("Host");
    FlyCon = dynamic_cast<TFormFlyCon*>(W.Model->FlightConditions);
    ASSERT_TRUE(Host && FlyCon);
    W.Model->TransOptions->ContinueOnError->SetChecked(true);
    ASSERT_TRUE(W.Prepare()) << AllMessages();
    ASSERT_TRUE(W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
  }
  void Set(const double* V) {
    Host->InputControlGrid->SetDValues(igcValue, 1, V[0]);
    FlyCon->Zp->SetValue(V[1]);
    FlyCon->Mach->SetValue(V[2]);
    FlyCon->Dts->SetValue(V[3]);
  }
  std::vector<double> Outputs() const {
    std::vector<double> v;
    W.OutputValues(HostCompared, v);
    return v;
  }
  // The turbines that hold a rotor's power balance, with their shafts'
  // speeds.
  std::vector<TTurbin*> Rotors() const {
    std::vector<TTurbin*> r;
    for (TZOLcomp* c : W.Model->CalcList)
      if (auto* t = dynamic_cast<TTurbin*>(c->Compform))
        if (t->Shaft && !t->FreePower->Checked() && t->PdelivRadioGrpFld->ItemIndex() == 0 &&
            t->ModelOpt->ItemIndex() == 0)
          r.push_back(t);
    return r;
  }
  std::vector<double> Speeds() const {
    std::vector<double> n;
    for (const TTurbin* t : Rotors())
      n.push_back(t->Shaft->Nt);
    return n;
  }
};

// Each rotor's equation of motion over a converged step of Dt from the
// speeds Before: the power that accelerates it, I (pi/30)^2 N dN/dt with
// dN/dt = (N - Nbefore) / Dt, is the turbine's power less what the shaft
// absorbs, as the turbine's power balance holds it: to the accuracy of its
// error, which is taken on the design power, twice over (the outputs are
// those of a pass after the converged one, in which a component reads
// another's result of the pass before).
void ExpectEquationsOfMotion(const TRecordedHost& H, const std::vector<double>& Before, double Dt,
                             const std::string& Where) {
  const std::vector<TTurbin*> rotors = H.Rotors();
  ASSERT_EQ(rotors.size(), Before.size()) << Where;
  const double acc = H.W.Model->Solver.Options.Acrcy;
  constexpr double rpm = std::numbers::pi / 30;
  for (size_t i = 0; i < rotors.size(); ++i) {
    const TTurbin* t = rotors[i];
    const TShaft& s = *t->Shaft;
    const double accelerating =
        (s.Iinert + s.Iinertvariable) * rpm * rpm * s.Nt * (s.Nt - Before[i]) / Dt;
    const double balance = static_cast<double>(t->ETAm->Value()) * t->dHWadiab - t->dhshft;
    EXPECT_NEAR(accelerating, balance, 2 * acc * std::fabs(t->dHWadiab_des))
        << "shaft " << s.ID << Where << ": N " << s.Nt << " from " << Before[i];
  }
}

// What a recorded sequence gave at each transient step: converged or not,
// and the outputs of a converged one.
struct TStepResult {
  bool Converged = false;
  std::vector<double> Outputs;
};

// Runs a recorded sequence; its transient starts stabilised when Stabilise
// (its first step is then the stabilised start, a steady point), and the
// first SkipSteps steps are left out. Every converged step is checked
// against the rotors' equations of motion.
std::vector<TStepResult> RunRecorded(TRecordedHost& H, const std::vector<THostOp>& Ops,
                                     bool Stabilise, size_t SkipSteps, const std::string& Where) {
  TModelform* m = H.W.Model;
  std::vector<TStepResult> steps;
  std::vector<double> speeds;
  bool steady = false; // the next converged step is the stabilised start
  size_t k = 0, skipped = 0;
  for (const THostOp& op : Ops) {
    const std::string where = Where + " at operation " + std::to_string(k++) + " " + op.Kind;
    zol::ClearDialogLog();
    if (op.Kind == "SS") {
      H.Set(op.V.data());
      // Steady points converge, with some help; a failed one would change
      // nothing for the points after it.
      m->CalcHostSteadyState(false, false);
    } else if (op.Kind == "IT") {
      if (op.V.size() >= 6) H.Set(op.V.data() + 2);
      EXPECT_TRUE(m->TransientStepCalcInit(cmTransient, false, Stabilise, false, op.V[0], op.V[1]))
          << where << AllMessages();
      steady = Stabilise;
      speeds = H.Speeds();
    } else if (op.Kind == "TR") {
      if (skipped++ < SkipSteps) continue;
      H.Set(op.V.data());
      TStepResult r;
      r.Converged = m->TransientStepCalc(cmTransient, false, op.V[4], op.V[5]);
      if (r.Converged) {
        r.Outputs = H.Outputs();
        ExpectEquationsOfMotion(H, steady ? H.Speeds() : speeds, op.V[5], where);
        speeds = H.Speeds();
        steady = false;
      }
      steps.push_back(r);
    }
  }
  return steps;
}

} // namespace

// Host transients after long sequences of steady points (recorded from a
// host): a turbojet whose steps jump from an overspeed at 18.7 km to sea
// level, a turbofan started at its design inputs after a point at 19 km.
// Started stabilised, the first step is a steady point far from the last
// steady point; started as they stand, the first step leaves that point
// within one step of the host, with the rotors' speeds it had. Every step
// converges with and without the shortcuts, with the same answers within
// the iteration's accuracy, or fails in both (the turbojet's overspeed at
// sea level, started as it stands), and every converged one obeys each
// rotor's equation of motion over the step the host gave (a step back once
// took the turbojet's rotor to the design speed that the steady points had
// left behind: 8,070 rpm one step after 13,900).
TEST(HostShortcutsDifferential, RecordedHostTransientsConvergeAndAgreeAndObeyTheRotorsMotion) {
  struct TRecorded {
    const char* Sample;
    const char* Sequence;
    bool Stabilise;
    size_t SkipSteps;
    // The steps' allowance in multiples of the steady points': a transient
    // started as it stands carries the difference of its last steady point
    // (each setting's within the accuracy of the root) into its first steps,
    // where the thrust moves about 2.5 times the speed's relative change.
    double Allowance;
    // Whether the steps converge (else every step fails in both settings).
    bool Converges;
  };
  const TRecorded table[] = {
      {"turbojet.mxl", "turbojet-after-18722m.seq", true, 0, 1, true},
      {"turbofan.mxl", "turbofan-after-19km.seq", true, 0, 1, true},
      {"turbojet.mxl", "turbojet-after-18722m.seq", false, 0, 2, false},
      {"turbofan.mxl", "turbofan-after-19km.seq", false, 0, 2, true},
  };
  DialogScope dialogs;
  for (const TRecorded& r : table) {
    const std::vector<THostOp> ops = ReadHostSequence(r.Sequence);
    ASSERT_GT(ops.size(), 40u) << r.Sequence;
    const std::string where =
        std::string(" of ") + r.Sequence + (r.Stabilise ? " (stabilised)" : " (not stabilised)");
    TRecordedHost on(r.Sample, true), off(r.Sample, false);
    if (HasFatalFailure()) return;
    const std::vector<double> design = off.Outputs();
    const std::vector<TStepResult> a = RunRecorded(on, ops, r.Stabilise, r.SkipSteps, where);
    const std::vector<TStepResult> b =
        RunRecorded(off, ops, r.Stabilise, r.SkipSteps, where + " without the shortcuts");
    ASSERT_EQ(a.size(), b.size()) << where;
    ASSERT_FALSE(a.empty()) << where;
    for (size_t k = 0; k < a.size(); ++k) {
      const std::string at = where + " at step " + std::to_string(k);
      EXPECT_EQ(a[k].Converged, r.Converges) << at;
      ASSERT_EQ(a[k].Converged, b[k].Converged) << at;
      if (!a[k].Converged) continue;
      const double tol = 3 * r.Allowance * on.W.Model->Solver.Options.Acrcy;
      for (size_t i = 0; i < HostCompared.size(); ++i) {
        // On the scale of the design value or of the value, the larger
        // (far above design a value's error is its own size's).
        double allowed = tol * std::max(std::fabs(design[i]), std::fabs(b[k].Outputs[i]));
        if (HostCompared[i] == "TSFC")
          allowed += std::fabs(b[k].Outputs[i]) * tol *
                     std::max(1.0, std::fabs(design[0] / b[k].Outputs[0]));
        EXPECT_NEAR(a[k].Outputs[i], b[k].Outputs[i], allowed) << HostCompared[i] << at;
      }
    }
  }
}
