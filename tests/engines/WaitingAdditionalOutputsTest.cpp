// A pass whose output array waits for a reader leaves its additional
// outputs to that reader too, when every entry of the model allows it: a
// point or step must come out as it does with the additional outputs made
// in every pass, to the last bit, a reader late in a pass must find the
// pass's own additional outputs, and one entry that does not allow it keeps
// them made in every pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"

namespace zol::test {

// Counts the additional outputs made for it (of a pass, of a converged
// point) and, when Names is set, reads outputs at the end of every pass.
class TAdditionalOutputProbe : public TZOLmodelcompform {
public:
  ZOL_CLASS(TAdditionalOutputProbe)
  explicit TAdditionalOutputProbe(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  bool MayWait = true;
  std::vector<std::string> Names;
  std::vector<double> Seen;
  int PassOutputs = 0, ConvergedOutputs = 0;
  bool AdditionalOutputMayWait() const override { return MayWait; }
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override {
    ++(Converged ? ConvergedOutputs : PassOutputs);
    return TZOLmodelcompform::CalcAdditionalOutput(Mode, Converged);
  }
  bool CalcListEnd(TCalcMode Mode) override {
    ReadOutputs(OwningModelForm->OutputParameterArray, Names, Seen);
    return TZOLmodelcompform::CalcListEnd(Mode);
  }
};
ZOL_REGISTER_CLASS(TAdditionalOutputProbe, TZOLmodelcompform)

} // namespace zol::test

using namespace zol::test;

namespace {

struct TProbed : THostedSample {
  TAdditionalOutputProbe* Probe = nullptr;
  TProbed(const std::string& File, bool Wait, bool MayWait, const std::vector<std::string>& Reads)
      : THostedSample(DataFile("../../examples/" + File)) {
    W.Model->SetAdditionalOutputsWait(Wait);
    OpenDesigned("Steady state", [&] {
      Probe = W.Add<TAdditionalOutputProbe>("Probe", {}, ctNoLink);
      Probe->MayWait = MayWait;
      Probe->Names = Reads;
      return true;
    });
  }
};

TEST(WaitingAdditionalOutputs, PointsAndLateReadsAreWhatAdditionalOutputsInEveryPassGive) {
  struct TCase {
    const char* File;
    std::vector<std::string> Reads; // read late in every pass
    bool MayWait;                   // the probe allows the wait
  };
  const TCase cases[] = {
      {"turbofan.mxl", {}, true},
      {"turbofan.mxl", {"BPR", "FN"}, true},
      {"turbofan.mxl", {}, false},
      {"turbojet.mxl", {}, true},
      {"turbojet.mxl", {"FN"}, true},
  };
  DialogScope dialogs;
  for (const TCase& c : cases) {
    const std::string what = std::string(c.File) + (c.Reads.empty() ? "" : " read late") +
                             (c.MayWait ? "" : ", one entry does not allow the wait");
    TProbed waiting(c.File, true, c.MayWait, c.Reads), every(c.File, false, c.MayWait, c.Reads);
    if (HasFatalFailure()) return;
    int passes = 0;
    for (int k = 0; k < 8; ++k) {
      const std::string where = what + ", point " + std::to_string(k);
      const int stepsBefore = every.W.Model->istep;
      for (TProbed* m : {&waiting, &every}) {
        m->SetInput(0.75 + 0.25 * std::fmod(k * 0.6180339887, 1.0));
        m->W.Model->HostConfigurationHeld = k > 0;
        ASSERT_TRUE(m->W.Model->CalcHostSteadyState(false, false)) << where << AllMessages();
        m->W.Model->HostConfigurationHeld = false;
      }
      passes += every.W.Model->istep - stepsBefore;
      EXPECT_EQ(waiting.W.Model->istep, every.W.Model->istep) << where;
      EXPECT_EQ(waiting.W.Model->ijacobian, every.W.Model->ijacobian) << where;
      ExpectSameFigures(waiting.Values(), every.Values(), where);
      EXPECT_EQ(waiting.HostCells(), every.HostCells()) << where;
    }
    ExpectSameFigures(waiting.Probe->Seen, every.Probe->Seen, what + " (reads)");
    if (!c.Reads.empty()) {
      ASSERT_GT(waiting.Probe->Seen.size(), 16u) << what;
    }
    // The converged points make theirs either way; the passes' are made only
    // where something reads the array during the pass (or the solve's end
    // posts the last pass).
    EXPECT_EQ(waiting.Probe->ConvergedOutputs, every.Probe->ConvergedOutputs) << what;
    const bool waits = c.MayWait && c.Reads.empty();
    if (waits)
      EXPECT_LT(waiting.Probe->PassOutputs, every.Probe->PassOutputs / 2) << what;
    else
      EXPECT_EQ(waiting.Probe->PassOutputs, every.Probe->PassOutputs) << what;
    EXPECT_GT(passes, 0) << what;
  }
}

// The array's side: the wait runs before anything else on the first access
// of any kind, once, with the array still stale so that what it reads runs
// the deferred rebuild as any reader's would; marking stale again or
// dropping the stale state forgets it.
TEST(WaitingAdditionalOutputs, TheArrayRunsTheWaitOnceBeforeItsFirstAccess) {
  TOutputParameterArray a;
  a.CalcMode = cmSteadyState;
  a.OnDuplicateNameWarning = [](const std::string&, int32_t) {};
  std::vector<std::string> order;
  a.OnStaleAccess = [&] {
    order.push_back("rebuild");
    a.ClearOutputDataArrays();
    a.AddToOutputDataArrays(nullptr, "N1", 2.0, "%g", "%");
  };
  a.BeforeStaleRead = [&] {
    order.push_back(a.Stale() ? "wait (stale)" : "wait (fresh)");
    // Its own read: the deferred rebuild, as for any reader.
    order.push_back("read " + std::to_string(a[a.GetOutputParameterArrayIndex("N1")].Value));
  };
  a.ClearOutputDataArrays();
  a.AddToOutputDataArrays(nullptr, "N1", 1.0, "%g", "%");

  const std::function<void(TOutputParameterArray&)> accesses[] = {
      [](TOutputParameterArray& x) { x.GetOutputParameterArrayIndex("N1"); },
      [](TOutputParameterArray& x) { (void)x.Length(); },
      [](TOutputParameterArray& x) { (void)x.Value(0); },
      [](TOutputParameterArray& x) { x.UpdateOutputParameterArrayValue("N1", 3); },
  };
  const std::vector<std::string> expected = {"wait (stale)", "rebuild", "read 2.000000"};
  for (const auto& access : accesses) {
    order.clear();
    a.MarkStale();
    a.WaitBeforeStaleRead();
    access(a);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(a.Stale());
    access(a);
    EXPECT_EQ(order, expected);
  }
  // Forgotten when the array is marked stale again, or the stale state dropped.
  order.clear();
  a.MarkStale();
  a.WaitBeforeStaleRead();
  a.MarkStale();
  (void)a.Length();
  EXPECT_EQ(order, std::vector<std::string>{"rebuild"});
  order.clear();
  a.MarkStale();
  a.WaitBeforeStaleRead();
  a.DropStale();
  (void)a.Length();
  a.MarkStale();
  (void)a.Length();
  EXPECT_EQ(order, std::vector<std::string>{"rebuild"});
}

} // namespace
