// A host's point or transient step that fails changes nothing: the model is
// left as the last converged point left it (its states, the iteration
// matrix the next point may start from, the inputs the next approach starts
// from, the history of shafts and dynamic elements), so that the points
// after it give what they give when the failed one is never asked, figure
// for figure, with the host's shortcuts and without them. And a point a
// fresh iteration cannot reach from the last converged one is approached
// through points part of the way, moving every input that changed, also a
// field the host set itself rather than through an input row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SampleHost.h"
#include "SampleWindow.h"
#include "TestSupport.h"
#include "source/controls/FlyCon.h"
#include "source/engine/Dynamics.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

// One host input set: fuel flow as a fraction of the design flow, altitude
// [m], flight Mach number.
struct TInputs {
  double Wf, Zp, Mach;
};

const std::vector<std::string>& Compared = HostCompared;

// A sample's case as a host drives it: the fuel flow in its host
// interface's row 1 and, when FlightRows, the altitude and Mach number of
// the flight condition in rows 2 and 3; without them the host sets the
// flight condition's own fields.
struct THost : TSampleHost<THost, TInputs> {
  TFormFlyCon* FlyCon = nullptr;
  bool FlightRows = true;

  THost(const std::string& Sample, const std::string& Case, bool Reuse, bool Rows = true)
      : TSampleHost(Sample, Reuse), FlightRows(Rows) {
    Open(Case);
  }
  void Open(const std::string& Case) {
    ASSERT_TRUE(W.Load(Case)) << AllMessages();
    ASSERT_TRUE(LoadSampleMaps(W.Model));
    Host = W.Form<TAPIInterfaceCompForm>("Host");
    ASSERT_TRUE(Host);
    FlyCon = dynamic_cast<TFormFlyCon*>(W.Model->FlightConditions);
    ASSERT_TRUE(FlyCon);
    if (FlightRows) {
      Host->InputControlGrid->SetRowCount(4);
      const std::pair<int32_t, TNumFld*> flight[] = {{2, FlyCon->Zp}, {3, FlyCon->Mach}};
      SetHostFlightInputs(Host, flight);
    }
    ASSERT_TRUE(W.Prepare()) << AllMessages();
    ASSERT_TRUE(W.Model->CalcDesign("Design Point", false, false, true)) << AllMessages();
    Wfdes = Host->InputControlGrid->DValues(igcValue, 1);
    ASSERT_GT(Wfdes, 0);
  }
  void Set(const TInputs& I) {
    TNumGrid* in = Host->InputControlGrid;
    in->SetDValues(igcValue, 1, I.Wf * Wfdes);
    if (FlightRows) {
      in->SetDValues(igcValue, 2, I.Zp);
      in->SetDValues(igcValue, 3, I.Mach);
    } else {
      FlyCon->Zp->SetValue(I.Zp);
      FlyCon->Mach->SetValue(I.Mach);
    }
  }
  // Every output of the point, in the output array's order.
  std::vector<double> All() const {
    std::vector<double> v;
    for (const TOutputParameter& p : W.Model->OutputParameterArray)
      v.push_back(p.Value);
    return v;
  }
};

std::string Text(const TInputs& I) {
  char b[120];
  std::snprintf(b, sizeof b, "{%.6g, %.6g, %.6g}", I.Wf, I.Zp, I.Mach);
  return b;
}

// Two solutions whose errors are within the accuracy differ by a few times
// the accuracy, on the scale of the design values.
void ExpectAgree(const std::vector<double>& A, const std::vector<double>& B,
                 const std::vector<double>& Design, double Accuracy, const std::string& Where) {
  ASSERT_EQ(A.size(), Compared.size()) << Where;
  ASSERT_EQ(B.size(), Compared.size()) << Where;
  for (size_t i = 0; i < A.size(); ++i)
    EXPECT_NEAR(A[i], B[i], 3 * Accuracy * std::max(std::fabs(Design[i]), std::fabs(B[i])))
        << Compared[i] << Where;
}

// The values the passes read from Fld while Run runs.
template <class F> std::vector<double> ReadsOf(TNumFld* Fld, F&& Run) {
  std::vector<double> read;
  Fld->OnGetNumValue = [&read](TObject*, Extended& V) { read.push_back(static_cast<double>(V)); };
  Run();
  Fld->OnGetNumValue = nullptr;
  return read;
}

// Whether a value strictly between From and To was read: a point part of
// the way was solved.
bool ReadPartOfTheWay(const std::vector<double>& Read, double From, double To) {
  for (double v : Read)
    if (std::min(From, To) < v && v < std::max(From, To)) return true;
  return false;
}

// Bit for bit, NaN as NaN.
bool Same(const std::vector<double>& A, const std::vector<double>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (!SameFigure(A[i], B[i])) return false;
  return true;
}

// What a point leaves for the next one, compared exactly: the solver's
// last converged point and matrix, the host's key for that matrix, the
// input fields the next approach starts from, the time and the history of
// shafts and dynamic elements.
struct TLeft {
  Dvector ConvState, ConvError;
  bool Jacinvpresent = false, KeyValid = false, FieldsValid = false;
  std::vector<double> Matrix, History;
  std::vector<double> Fields;
  double TransTime = 0, dt = 0;

  explicit TLeft(const TModelform& M) {
    const TSolver& s = M.Solver;
    ConvState = s.ConvState;
    ConvError = s.ConvError;
    Jacinvpresent = s.Jacinvpresent;
    KeyValid = M.HostJacobianKey.Valid;
    if (Jacinvpresent)
      for (int32_t i = 1; i <= s.Nstates; ++i)
        for (int32_t j = 1; j <= s.Nstates; ++j)
          Matrix.push_back(s.Jacinv[i][j]);
    FieldsValid = M.HostConvergedFieldsValid;
    for (const TModelform::THostField& f : M.HostConvergedFields)
      Fields.push_back(static_cast<double>(f.Value));
    for (const auto& sh : M.Dynamics.Shafts)
      History.insert(History.end(), {sh->Nt, sh->Ntprev, sh->Ntprev2, sh->Nperc});
    for (const auto& e : M.Dynamics.TransFunctions)
      History.insert(History.end(),
                     {e->F, e->Fprev, e->Fprev2, e->Varin, e->Varinprev, e->Varinprev2});
    TransTime = M.TransTime;
    dt = M.dt;
  }
  // The parts that differ from O, named; empty when none does.
  std::string Differences(const TLeft& O) const {
    std::string d;
    auto part = [&d](bool Same, const char* Name) {
      if (!Same) d += std::string(d.empty() ? "" : ", ") + Name;
    };
    part(ConvState == O.ConvState && ConvError == O.ConvError, "last converged point");
    part(Jacinvpresent == O.Jacinvpresent && Matrix == O.Matrix, "matrix");
    part(KeyValid == O.KeyValid, "matrix key");
    part(FieldsValid == O.FieldsValid && Same(Fields, O.Fields), "inputs the approach starts from");
    part(Same(History, O.History), "dynamic history");
    part(TransTime == O.TransTime && dt == O.dt, "time");
    return d;
  }
};

// A sequence of host points or steps; Fails marks the points that fail.
// The points before StepsFrom are steady points, those from it on steps of
// a host transient started there: at the first point stabilised, later
// from the states as the points before left them.
struct TSequence {
  const char* Sample;
  size_t StepsFrom;
  std::vector<TInputs> Points;
  std::vector<bool> Fails;
};
constexpr size_t NoSteps = SIZE_MAX;

constexpr double StepSize = 0.05;

// Runs S on H, keeping every output of the points that converge (all but
// the failing ones, or only those when Skip). Each failing point must fail
// and leave exactly what the point before it left. A failed step does not
// move the host's clock: the next step starts where it did.
void RunSequence(THost& H, const TSequence& S, bool Skip, std::vector<std::vector<double>>& Out,
                 const std::string& Where) {
  TModelform* m = H.W.Model;
  int32_t step = 0;
  for (size_t k = 0; k < S.Points.size(); ++k) {
    const std::string where = Where + " at point " + std::to_string(k) + " " + Text(S.Points[k]);
    const bool transient = k >= S.StepsFrom;
    if (k == S.StepsFrom) {
      ASSERT_TRUE(m->TransientStepCalcInit(cmTransient, false, k == 0, false, 0, StepSize))
          << where << AllMessages();
    }
    if (S.Fails[k] && Skip) continue;
    const double t = StepSize * step;
    zol::ClearDialogLog();
    if (S.Fails[k]) {
      const TLeft before(*m);
      const bool solved = transient ? H.Step(S.Points[k], t, StepSize) : H.Point(S.Points[k]);
      EXPECT_FALSE(solved) << where;
      EXPECT_EQ(before.Differences(TLeft(*m)), "") << where << ": the failed point changed these";
      continue;
    }
    ASSERT_TRUE(transient ? H.Step(S.Points[k], t, StepSize) : H.Point(S.Points[k]))
        << where << AllMessages();
    Out.push_back(H.All());
    if (transient) ++step;
  }
}

} // namespace

// A point that really fails (fuel far below idle, a flight Mach number far
// outside the maps; a host step of many times the design fuel flow) between
// converging ones, for steady points and host transient steps, with the
// host's shortcuts on and off: every output of the points after it is what
// it is when the failed point is never asked, figure for figure. The
// steady sequences ask the point before the failure again, which gives its
// own result again; a transient started without stabilising after a failed
// steady point starts where the last converged one left the shafts.
TEST(AFailedHostPoint, ChangesNothingForThePointsAfterIt) {
  const std::vector<TSequence> table = {
      {"turbojet.mxl",
       NoSteps,
       {{0.9, 0, 0.2}, {0.016, 0, 0}, {0.9, 0, 0.2}, {0.7, 3000, 0.5}},
       {false, true, false, false}},
      {"turbojet.mxl",
       NoSteps,
       {{0.9, 0, 0.2}, {0.9, 0, 9}, {0.9, 0, 0.2}, {0.6, 0, 0.2}},
       {false, true, false, false}},
      {"turbofan.mxl",
       NoSteps,
       {{0.9, 0, 0.2}, {0.016, 0, 0}, {0.9, 0, 0.2}, {0.7, 3000, 0.5}},
       {false, true, false, false}},
      {"turbofan.mxl",
       NoSteps,
       {{0.8, 0, 0.2}, {0.9, 0, 9}, {0.8, 0, 0.2}, {0.016, 0, 0}, {0.6, 0, 0.2}},
       {false, true, false, true, false}},
      {"turbojet.mxl",
       0,
       {{1.0, 0, 0}, {20, 0, 0}, {0.8, 0, 0}, {0.8, 0, 0}},
       {false, true, false, false}},
      {"turbofan.mxl",
       0,
       {{1.0, 0, 0}, {20, 0, 0}, {0.8, 0, 0}, {20, 0, 0}, {0.8, 0, 0}},
       {false, true, false, true, false}},
      {"turbofan.mxl",
       2,
       {{0.9, 0, 0.2}, {0.016, 0, 0}, {0.9, 0, 0.2}, {0.9, 0, 0.2}},
       {false, true, false, false}},
  };
  DialogScope dialogs;
  for (const TSequence& s : table)
    for (bool reuse : {true, false}) {
      const std::string where = std::string(" of ") + s.Sample +
                                (s.StepsFrom == 0         ? " (steps"
                                 : s.StepsFrom == NoSteps ? " (points"
                                                          : " (points, steps") +
                                (reuse ? ", shortcuts)" : ", no shortcuts)");
      THost with(s.Sample, "Steady state", reuse), without(s.Sample, "Steady state", reuse);
      if (HasFatalFailure()) return;
      std::vector<std::vector<double>> a, b;
      RunSequence(with, s, false, a, where);
      RunSequence(without, s, true, b, where + " without the failed points");
      if (HasFatalFailure()) return;
      ASSERT_EQ(a.size(), b.size()) << where;
      for (size_t k = 0; k < a.size(); ++k)
        ExpectSameFigures(a[k], b[k], where + " at converged point " + std::to_string(k));
      // The point asked again after the failure: its own result again.
      if (s.StepsFrom > 2 && s.Points[2].Wf == s.Points[0].Wf)
        ExpectSameFigures(a[1], a[0], where + ": the first point asked again");
    }
}

// Jumps of flight condition and fuel flow that a fresh iteration from the
// point before does not make (from sea-level static to Mach 1.5 at half the
// fuel flow, from there to 11 km), asked through the flight condition's own
// fields (no host row drives them): the approach moves those fields part of
// the way too, and the point is reached with and without the shortcuts, as
// a walk of ten equal steps reaches it.
TEST(HostApproach, MovesTheFieldsAHostSetItself) {
  // Each point a jump from the one before.
  const char* sample = "turbofan.mxl";
  const std::vector<TInputs> path = {{1.0, 0, 0}, {0.5, 0, 1.5}, {0.4, 11000, 0.9}};
  DialogScope dialogs;
  THost walk(sample, "Steady state", false, false);
  if (HasFatalFailure()) return;
  const std::vector<double> design = walk.Outputs();
  std::vector<std::vector<double>> walked;
  ASSERT_TRUE(walk.Point(path[0])) << AllMessages();
  for (size_t k = 1; k < path.size(); ++k) {
    const TInputs &from = path[k - 1], &to = path[k];
    for (int i = 1; i <= 10; ++i) {
      const double f = i / 10.0;
      ASSERT_TRUE(walk.Point({from.Wf + f * (to.Wf - from.Wf), from.Zp + f * (to.Zp - from.Zp),
                              from.Mach + f * (to.Mach - from.Mach)}))
          << "walking from " << Text(from) << " to " << Text(to) << ", at " << f << AllMessages();
    }
    walked.push_back(walk.Outputs());
  }
  for (bool reuse : {true, false}) {
    THost jump(sample, "Steady state", reuse, false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(jump.Point(path[0])) << AllMessages();
    for (size_t k = 1; k < path.size(); ++k) {
      const TInputs &from = path[k - 1], &to = path[k];
      const std::string at =
          " from " + Text(from) + " to " + Text(to) + (reuse ? " (shortcuts)" : " (no shortcuts)");
      zol::ClearDialogLog();
      std::vector<double> zp;
      const std::vector<double> mach = ReadsOf(jump.FlyCon->Mach, [&] {
        zp = ReadsOf(jump.FlyCon->Zp, [&] { ASSERT_TRUE(jump.Point(to)) << at << AllMessages(); });
      });
      if (HasFatalFailure()) return;
      // Each field the jump moves was read part of the way there.
      EXPECT_TRUE(from.Zp == to.Zp || ReadPartOfTheWay(zp, from.Zp, to.Zp)) << at;
      EXPECT_TRUE(from.Mach == to.Mach || ReadPartOfTheWay(mach, from.Mach, to.Mach)) << at;
      EXPECT_FALSE(AnyMessageContains("Jacobian calculations encountered")) << at;
      ExpectAgree(jump.Outputs(), walked[k - 1], design, jump.Accuracy(), at);
      EXPECT_EQ(static_cast<double>(jump.FlyCon->Zp->Value()), to.Zp) << at;
      EXPECT_EQ(static_cast<double>(jump.FlyCon->Mach->Value()), to.Mach) << at;
    }
  }
}

// A point asked through the flight condition's own fields that fails (a
// flight Mach number far outside the maps): its approach moved the field,
// which holds what the host set when the point has failed, and the points
// after it give what they give without it, figure for figure.
TEST(AFailedHostPoint, LeavesTheFieldsAHostSetItselfAsTheHostSetThem) {
  const TInputs A = {0.9, 2000, 0.3}, B = {0.9, 2000, 9}, C = {0.7, 3000, 0.5};
  DialogScope dialogs;
  for (const char* sample : {"turbojet.mxl", "turbofan.mxl"})
    for (bool reuse : {true, false}) {
      const std::string where =
          std::string(" of ") + sample + (reuse ? " (shortcuts)" : " (no shortcuts)");
      THost with(sample, "Steady state", reuse, false),
          without(sample, "Steady state", reuse, false);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(with.Point(A)) << where << AllMessages();
      const TLeft before(*with.W.Model);
      const std::vector<double> read =
          ReadsOf(with.FlyCon->Mach, [&] { EXPECT_FALSE(with.Point(B)) << where; });
      EXPECT_TRUE(ReadPartOfTheWay(read, A.Mach, B.Mach)) << where;
      EXPECT_EQ(static_cast<double>(with.FlyCon->Mach->Value()), B.Mach) << where;
      EXPECT_EQ(static_cast<double>(with.FlyCon->Zp->Value()), B.Zp) << where;
      EXPECT_EQ(before.Differences(TLeft(*with.W.Model)), "") << where;
      std::vector<std::vector<double>> a, b;
      for (const TInputs& I : {A, C}) {
        ASSERT_TRUE(with.Point(I)) << where << " after the failure at " << Text(I) << AllMessages();
        a.push_back(with.All());
      }
      for (const TInputs& I : {A, A, C}) {
        ASSERT_TRUE(without.Point(I)) << where << " at " << Text(I) << AllMessages();
        b.push_back(without.All());
      }
      ExpectSameFigures(a[0], b[1], where + " at the first point asked again");
      ExpectSameFigures(a[1], b[2], where + " at the point after it");
    }
}

// From a point near idle back up to a high fuel flow a fresh iteration may
// end on a false root: an inflow starved to nearly nothing by fuel it cannot
// burn (fuel-air ratio in the hundreds, exit temperature at the stoichiometric
// flame's). That is no operating point: the point is reached as a walk in
// small steps reaches it, or it fails and changes nothing, never converged
// there, with the shortcuts on and off. (From these points it is found
// from the design point's states: see below.)
TEST(HostApproach, NeverTakesAFalseRootFromNearIdle) {
  const TInputs Start = {0.9, 0, 0.2}, To = {0.8, 0, 0.2};
  DialogScope dialogs;
  for (double from : {0.02, 0.005})
    for (bool reuse : {true, false}) {
      const TInputs From = {from, 0, 0.2};
      const std::string where =
          " from " + Text(From) + " to " + Text(To) + (reuse ? " (shortcuts)" : " (no shortcuts)");
      THost jump("turbojet.mxl", "Steady state", reuse);
      if (HasFatalFailure()) return;
      const std::vector<double> design = jump.Outputs();
      ASSERT_TRUE(jump.Point(Start)) << where << AllMessages();
      ASSERT_TRUE(jump.Point(From)) << where << AllMessages();
      const std::vector<double> near = jump.All();
      const TLeft before(*jump.W.Model);
      zol::ClearDialogLog();
      if (jump.Point(To)) {
        // The point as a host reaches it from just above it.
        THost high("turbojet.mxl", "Steady state", false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(high.Point(Start)) << where << AllMessages();
        ASSERT_TRUE(high.Point(To)) << where << AllMessages();
        ExpectAgree(jump.Outputs(), high.Outputs(), design, jump.Accuracy(), where);
        continue;
      }
      EXPECT_EQ(before.Differences(TLeft(*jump.W.Model)), "") << where;
      // Said as what it is, not as the mixture a starved inflow leaves.
      EXPECT_FALSE(AnyMessageContains("Composition sum")) << where << AllMessages();
      ASSERT_TRUE(jump.Point(From)) << where << " asked again" << AllMessages();
      ExpectSameFigures(jump.All(), near, where + " asked again");
    }
}

// From a point near idle (0.02 of the design fuel flow at Mach 0.2) back up
// to a high fuel flow: the point is reached as a walk in steps of 0.02 of
// the design flow reaches it, with the shortcuts on and off. From the point
// near idle no approach gets there: just above it (about 0.022 to 0.024 of
// the design flow, the compressor at 30 % speed, below its map's lowest
// speed line and far beyond its beta lines, the turbine below its map's)
// no point converges from a point nearby, and the approach's parts, cut
// ever shorter, end inside that band. The point failed from there is
// solved once more from the design point's states, and found.
TEST(HostApproach, ReachesAHighPointFromNearIdle) {
  struct TRow {
    const char* Sample;
    TInputs From, To;
  };
  const std::vector<TRow> table = {
      {"turbojet.mxl", {0.02, 0, 0.2}, {0.8, 0, 0.2}},
  };
  // The walk's steps: about 0.02 of the design fuel flow.
  constexpr double WalkStep = 0.02;
  // Where the host was before it went near idle.
  const TInputs Start = {0.9, 0, 0.2};
  DialogScope dialogs;
  for (const TRow& r : table) {
    const std::string at =
        std::string(" of ") + r.Sample + " from " + Text(r.From) + " to " + Text(r.To);
    THost walk(r.Sample, "Steady state", false);
    if (HasFatalFailure()) return;
    const std::vector<double> design = walk.Outputs();
    ASSERT_TRUE(walk.Point(Start)) << at << AllMessages();
    ASSERT_TRUE(walk.Point(r.From)) << at << AllMessages();
    const int steps = static_cast<int>(std::ceil(std::fabs(r.To.Wf - r.From.Wf) / WalkStep - 1e-9));
    for (int i = 1; i <= steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      ASSERT_TRUE(
          walk.Point({r.From.Wf + f * (r.To.Wf - r.From.Wf), r.From.Zp + f * (r.To.Zp - r.From.Zp),
                      r.From.Mach + f * (r.To.Mach - r.From.Mach)}))
          << "walking" << at << ", at " << f << AllMessages();
    }
    const std::vector<double> walked = walk.Outputs();
    for (bool reuse : {true, false}) {
      const std::string where = at + (reuse ? " (shortcuts)" : " (no shortcuts)");
      THost jump(r.Sample, "Steady state", reuse);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(jump.Point(Start)) << where << AllMessages();
      ASSERT_TRUE(jump.Point(r.From)) << where << AllMessages();
      zol::ClearDialogLog();
      if (!jump.Point(r.To)) {
        ADD_FAILURE() << where << AllMessages();
        continue;
      }
      ExpectAgree(jump.Outputs(), walked, design, jump.Accuracy(), where);
    }
  }
}

// A host that configured its model (batch mode: a step that fails is taken
// on unsolved) starts a stabilised transient whose first step, the
// stabilised start, fails (a flight Mach number far outside the maps): the
// transient is still to be stabilised, so that its next step is the
// stabilised start at that step's inputs, figure for figure as when the
// failed one is never asked, and not a step from the steady point before.
TEST(AFailedHostPoint, LeavesAStabilisedStartStillToBeMade) {
  DialogScope dialogs;
  for (bool reuse : {true, false}) {
    const std::string where = reuse ? " (shortcuts)" : " (no shortcuts)";
    std::vector<std::vector<double>> out;
    for (bool ask : {true, false}) {
      THost h("turbojet.mxl", "Steady state", reuse);
      if (HasFatalFailure()) return;
      TModelform* m = h.W.Model;
      m->TransOptions->ContinueOnError->SetChecked(true);
      ASSERT_TRUE(h.Point({0.6, 3000, 0.5})) << where << AllMessages();
      ASSERT_TRUE(m->TransientStepCalcInit(cmTransient, false, true, false, 0, StepSize))
          << where << AllMessages();
      if (ask) {
        const TLeft before(*m);
        EXPECT_FALSE(h.Step({0.9, 0, 9}, 0, StepSize)) << where;
        EXPECT_EQ(before.Differences(TLeft(*m)), "") << where << ": the failed start changed these";
        EXPECT_EQ(m->CalcMode, cmTransInitStSt) << where;
      }
      ASSERT_TRUE(h.Step({0.9, 0, 0}, 0, StepSize)) << where << AllMessages();
      EXPECT_EQ(m->CalcMode, cmTransient) << where;
      out.push_back(h.All());
      ASSERT_TRUE(h.Step({0.8, 0, 0}, StepSize, StepSize)) << where << AllMessages();
      out.push_back(h.All());
    }
    ExpectSameFigures(out[0], out[2], where + " at the stabilised start");
    ExpectSameFigures(out[1], out[3], where + " at the step after it");
  }
}
