// The turbofan's additional output reads the split fraction and writes its
// own value in every pass, while the rest of the array waits for a reader:
// only the splitter and the additional output repost. A reader later in the
// same pass, of an output the whole rebuild gives, must still find the
// pass's figures and the value the additional output wrote, as with the
// rebuild run whole at the first read, and as with a rebuild in every pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"

namespace zol::test {

// Reads outputs at the end of every pass (after the additional outputs),
// keeping each figure read.
class TLateOutputsReader : public TZOLmodelcompform {
public:
  ZOL_CLASS(TLateOutputsReader)
  explicit TLateOutputsReader(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  std::vector<std::string> Names;
  std::vector<double> Seen;
  bool CalcListEnd(TCalcMode Mode) override {
    ReadOutputs(OwningModelForm->OutputParameterArray, Names, Seen);
    return TZOLmodelcompform::CalcListEnd(Mode);
  }
};
ZOL_REGISTER_CLASS(TLateOutputsReader, TZOLmodelcompform)

} // namespace zol::test

using namespace zol::test;

namespace {

struct TTurbofan : THostedSample {
  TLateOutputsReader* Reader = nullptr;
  TTurbofan(bool Defer, bool Partial) : THostedSample(DataFile("../../examples/turbofan.mxl")) {
    W.Model->DeferPassOutputs = Defer;
    W.Model->PartialPassOutputs = Partial;
  }
  void Open(const std::string& Case, const std::vector<std::string>& Reads) {
    OpenDesigned(Case, [&] {
      if (Reads.empty()) return false;
      Reader = W.Add<TLateOutputsReader>("Reader", {}, ctNoLink);
      Reader->Names = Reads;
      return true;
    });
  }
};

TEST(PartialPassOutputs, LaterReadsInThePassFindWhatTheWholeRebuildGives) {
  DialogScope dialogs;
  // The thrust (the global section) and a station temperature need the
  // whole rebuild; the additional output's own value and the split fraction
  // were reposted alone before them.
  const std::vector<std::string> reads = {"FN", "Tt4", "BPR", "SFr_split"};
  for (const char* which : {"Steady state", "Fuel step"}) {
    const bool transient = std::string(which) == "Fuel step";
    TTurbofan partial(true, true), whole(true, false), every(false, false);
    for (TTurbofan* m : {&partial, &whole, &every})
      m->Open(which, reads);
    if (HasFatalFailure()) return;
    for (const std::string& n : reads)
      ASSERT_GE(partial.W.Model->OutputParameterArray.GetOutputParameterArrayIndex(n), 0) << n;
    if (transient) {
      for (TTurbofan* m : {&partial, &whole, &every})
        ASSERT_TRUE(m->W.Model->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02))
            << AllMessages();
    }
    for (int k = 0; k < 10; ++k) {
      const std::string where = std::string(which) + " " + std::to_string(k);
      for (TTurbofan* m : {&partial, &whole, &every}) {
        m->SetInput(0.75 + 0.25 * std::fmod(k * 0.6180339887, 1.0));
        if (transient)
          ASSERT_TRUE(m->W.Model->TransientStepCalc(cmTransient, false, 0.02 * (k + 1), 0.02))
              << where << AllMessages();
        else
          ASSERT_TRUE(m->W.Model->CalcHostSteadyState(false, false)) << where << AllMessages();
      }
      ExpectSameFigures(partial.Values(), whole.Values(), where + " (array, whole rebuild)");
      ExpectSameFigures(partial.Values(), every.Values(), where + " (array, every pass)");
    }
    ASSERT_GT(partial.Reader->Seen.size(), 40u) << which;
    ExpectSameFigures(partial.Reader->Seen, whole.Reader->Seen, std::string(which) + " reads");
    ExpectSameFigures(partial.Reader->Seen, every.Reader->Seen, std::string(which) + " reads");
  }
}

} // namespace
