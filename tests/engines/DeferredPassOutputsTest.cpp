// A solve's passes leave the output array to the end of the solve unless
// something reads it during the pass: the samples' host points, host
// transient steps and the tables posted after them must be what a rebuild
// in every pass gives, to the last bit, and a control that reads an output
// while the point iterates (the governed sample's limiter, the turbofan's
// additional output) must see the pass's own figure.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbopropModel.h"
#include "source/components/Propeller.h"
#include "source/components/Turbine.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"

namespace zol::test {

// Reads an output from the array while the point iterates: in its Calc (the
// figures of the pass before, or of the point before in a point's first
// pass) and in its CalcListEnd (the pass's own), keeping every figure read.
class TOutputReader : public TZOLmodelcompform {
public:
  ZOL_CLASS(TOutputReader)
  explicit TOutputReader(TComponent* AOwner) : TZOLmodelcompform(AOwner) {}
  std::string Name;
  bool Early = false, Late = false;
  std::vector<double> Seen;
  bool Calc(TCalcMode Mode) override {
    if (Early) Read();
    return TZOLmodelcompform::Calc(Mode);
  }
  bool CalcListEnd(TCalcMode Mode) override {
    if (Late) Read();
    return TZOLmodelcompform::CalcListEnd(Mode);
  }
  void Read() {
    TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
    const int32_t i = a.GetOutputParameterArrayIndex(Name);
    Seen.push_back(i < 0 ? NAN : a[i].Value);
  }
};
ZOL_REGISTER_CLASS(TOutputReader, TZOLmodelcompform)

} // namespace zol::test

using namespace zol::test;

namespace {

struct TSample {
  const char* File;
  const char* SteadyCase;
  const char* TransientCase; // nullptr: none stepped
  // Host input row 1 at the points: From x its value after the design point,
  // to To x that value.
  double From, To;
};

void PrintTo(const TSample& S, std::ostream* Os) {
  *Os << S.File;
}

const TSample Samples[] = {{"turbojet.mxl", "Steady state", "Fuel step", 0.75, 1.0},
                           {"turbofan.mxl", "Steady state", "Fuel step", 0.75, 1.0},
                           {"turboprop.mxl", "Steady state", nullptr, 0.8, 1.0},
                           {"turbojet_governed.mxl", "PLA series", "Slam", 0.6, 1.0}};

// Everything a host or a table reads of the array: names, values, scales,
// units, in order.
struct TArrayCopy {
  std::vector<std::string> Names, Units;
  std::vector<double> Values, Scales;
  explicit TArrayCopy(const TOutputParameterArray& A) {
    for (const TOutputParameter& p : A) {
      Names.push_back(p.S_name);
      Units.push_back(p.S_unit);
      Values.push_back(p.Value);
      Scales.push_back(p.Scale);
    }
  }
};

void ExpectSame(const TArrayCopy& A, const TArrayCopy& B, const std::string& Where) {
  ASSERT_EQ(A.Names, B.Names) << Where;
  EXPECT_EQ(A.Units, B.Units) << Where;
  EXPECT_EQ(A.Scales, B.Scales) << Where;
  for (size_t i = 0; i < A.Values.size(); ++i) {
    EXPECT_TRUE(SameFigure(A.Values[i], B.Values[i]))
        << Where << ": " << A.Names[i] << " " << A.Values[i] << " vs " << B.Values[i];
  }
}

struct THostModel : THostedSample {
  THostModel(const TSample& S, bool Defer)
      : THostedSample(DataFile(std::string("../../examples/") + S.File)) {
    W.Model->DeferPassOutputs = Defer;
  }
  // With a reader (Early and Late as TOutputReader's) when ReaderOf is set.
  TOutputReader* Reader = nullptr;
  void Open(const std::string& Case, const char* ReaderOf = nullptr, bool Early = false,
            bool Late = false) {
    OpenDesigned(Case, [&] {
      if (!ReaderOf) return false;
      Reader = W.Add<TOutputReader>("Reader", {}, ctNoLink);
      Reader->Name = ReaderOf;
      Reader->Early = Early;
      Reader->Late = Late;
      return true;
    });
  }
};

// Extends the IDs of the gas path components that have one, which their
// output names carry.
void RenameGasPathComponents(TModelform* M, const std::string& Tail) {
  for (TZOLcomp* b : M->DiagramBlocks())
    if (auto* f = dynamic_cast<TGasiocompform*>(b ? b->Compform : nullptr))
      if (!Trim(f->ID->Text()).empty()) f->ID->SetText(Trim(f->ID->Text()) + Tail);
}

// A host point of M as the host layer runs it: Held when nothing but input
// values changed since the host's last point.
template <class F> auto HostPoint(TModelform* M, bool Held, F&& Point) {
  M->HostConfigurationHeld = Held;
  const auto result = Point();
  M->HostConfigurationHeld = false;
  return result;
}

class DeferredPassOutputs : public ::testing::TestWithParam<TSample> {
protected:
  DialogScope dialogs;
};

// The deferred model runs its points as the host layer does: configured as
// the host's last point (nothing but the input changed), it repeats that
// point's postings; after a component got a new ID (which only a call that
// is not a point or a value can do) it builds them anew.
TEST_P(DeferredPassOutputs, HostPointsAndTablesAreWhatARebuildInEveryPassGives) {
  const TSample& S = GetParam();
  THostModel on(S, true), off(S, false);
  on.Open(S.SteadyCase);
  off.Open(S.SteadyCase);
  if (HasFatalFailure()) return;
  ASSERT_GT(on.Base, 0);
  constexpr int renamedAt = 6;
  std::vector<std::string> namesBefore;
  for (int k = 0; k < 12; ++k) {
    const double f = S.From + (S.To - S.From) * std::fmod(k * 0.6180339887, 1.0);
    const std::string where = std::string(S.File) + " point " + std::to_string(k);
    if (k == renamedAt) {
      namesBefore = TArrayCopy(on.W.Model->OutputParameterArray).Names;
      for (THostModel* m : {&on, &off})
        RenameGasPathComponents(m->W.Model, "x");
    }
    for (THostModel* m : {&on, &off}) {
      m->SetInput(f);
      const bool held = m == &on && k > 0 && k != renamedAt;
      ASSERT_TRUE(HostPoint(m->W.Model, held,
                            [&] { return m->W.Model->CalcHostSteadyState(false, false); }))
          << where << AllMessages();
    }
    if (k == renamedAt) {
      EXPECT_NE(TArrayCopy(on.W.Model->OutputParameterArray).Names, namesBefore) << where;
    }
    // The same iteration, and the point as the host finds it.
    EXPECT_EQ(on.W.Model->istep, off.W.Model->istep) << where;
    EXPECT_EQ(on.W.Model->ijacobian, off.W.Model->ijacobian) << where;
    ExpectSame(TArrayCopy(on.W.Model->OutputParameterArray),
               TArrayCopy(off.W.Model->OutputParameterArray), where);
    EXPECT_EQ(on.HostCells(), off.HostCells()) << where;
    // As a table posts it.
    on.W.Model->UpdateOutputParameterArray();
    off.W.Model->UpdateOutputParameterArray();
    ExpectSame(TArrayCopy(on.W.Model->OutputParameterArray),
               TArrayCopy(off.W.Model->OutputParameterArray), where + " (table)");
  }
}

TEST_P(DeferredPassOutputs, HostTransientStepsAreWhatARebuildInEveryPassGives) {
  const TSample& S = GetParam();
  if (!S.TransientCase) GTEST_SKIP() << S.File << " has no transient case";
  THostModel on(S, true), off(S, false);
  on.Open(S.TransientCase);
  off.Open(S.TransientCase);
  if (HasFatalFailure()) return;
  for (THostModel* m : {&on, &off})
    ASSERT_TRUE(m->W.Model->TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02))
        << AllMessages();
  for (int i = 0; i <= 25; ++i) {
    const std::string where = std::string(S.File) + " step " + std::to_string(i);
    for (THostModel* m : {&on, &off}) {
      m->SetInput(i == 0 ? 1.0 : S.From);
      ASSERT_TRUE(HostPoint(
          m->W.Model, m == &on && i > 0,
          [&] { return m->W.Model->TransientStepCalc(cmTransient, false, 0.02 * i, 0.02); }))
          << where << AllMessages();
    }
    EXPECT_EQ(on.W.Model->istep, off.W.Model->istep) << where;
    ExpectSame(TArrayCopy(on.W.Model->OutputParameterArray),
               TArrayCopy(off.W.Model->OutputParameterArray), where);
    EXPECT_EQ(on.HostCells(), off.HostCells()) << where;
  }
  EXPECT_EQ(on.W.Model->TransTime, off.W.Model->TransTime);
}

INSTANTIATE_TEST_SUITE_P(Samples, DeferredPassOutputs, ::testing::ValuesIn(Samples));

// A component that reads an output during the passes finds, in every pass,
// the figure a rebuild in every pass would have left it: early in a pass the
// last pass's, at its end the pass's own (the thrust, which the model's
// totals give, and a station's temperature).
TEST(DeferredPassOutputsReader, ReadsDuringThePassFindWhatARebuildInEveryPassLeaves) {
  struct TCase {
    const char* Output;
    bool Early, Late;
  };
  const TCase cases[] = {{"FN", true, false},
                         {"FN", false, true},
                         {"FN", true, true},
                         {"Tt4", true, false},
                         {"Tt4", false, true}};
  DialogScope dialogs;
  const TSample& S = Samples[0];
  for (const TCase& c : cases) {
    const std::string what =
        std::string(c.Output) + (c.Early ? " early" : "") + (c.Late ? " late" : "");
    THostModel on(S, true), off(S, false);
    on.Open(S.SteadyCase, c.Output, c.Early, c.Late);
    off.Open(S.SteadyCase, c.Output, c.Early, c.Late);
    if (HasFatalFailure()) return;
    for (int k = 0; k < 6; ++k) {
      const double f = 0.75 + 0.25 * std::fmod(k * 0.6180339887, 1.0);
      for (THostModel* m : {&on, &off}) {
        m->SetInput(f);
        ASSERT_TRUE(m->W.Model->CalcHostSteadyState(false, false)) << what << AllMessages();
      }
      ExpectSame(TArrayCopy(on.W.Model->OutputParameterArray),
                 TArrayCopy(off.W.Model->OutputParameterArray), what);
    }
    // Read in every pass, and each read as the rebuilding model's.
    ASSERT_GT(on.Reader->Seen.size(), 12u) << what;
    ASSERT_EQ(on.Reader->Seen.size(), off.Reader->Seen.size()) << what;
    for (size_t i = 0; i < on.Reader->Seen.size(); ++i)
      ASSERT_EQ(on.Reader->Seen[i], off.Reader->Seen[i]) << what << " read " << i;
  }
}

// The array's side: a deferred rebuild runs on the first access of any
// kind, once, and a rebuild begun in full drops it.
TEST(DeferredOutputArray, TheFirstAccessRunsTheDeferredRebuildOnce) {
  TOutputParameterArray a;
  a.CalcMode = cmSteadyState;
  a.OnDuplicateNameWarning = [](const std::string&, int32_t) {};
  int runs = 0;
  a.OnStaleAccess = [&] {
    ++runs;
    // The rebuild may use the array: it is fresh while the rebuild runs.
    EXPECT_FALSE(a.Stale());
    a.ClearOutputDataArrays();
    a.AddToOutputDataArrays(nullptr, "N1", 100.0 * runs, "%g", "%");
  };
  a.ClearOutputDataArrays();
  a.AddToOutputDataArrays(nullptr, "N1", 1.0, "%g", "%");

  const std::function<double(TOutputParameterArray&)> reads[] = {
      [](TOutputParameterArray& x) { return x[x.GetOutputParameterArrayIndex("N1")].Value; },
      [](TOutputParameterArray& x) { return double(x.Length()); },
      [](TOutputParameterArray& x) { return x.begin()->Value; },
      [](TOutputParameterArray& x) {
        x.UpdateOutputParameterArrayValue("N1", -1);
        return x[0].Value;
      },
  };
  for (const auto& read : reads) {
    runs = 0;
    a.MarkStale();
    const uint64_t before = a.Accesses();
    read(a);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(a.Stale());
    EXPECT_GT(a.Accesses(), before);
    read(a);
    EXPECT_EQ(runs, 1);
  }
  // Seen from the reader: the deferred figure, not the one before.
  a.MarkStale();
  runs = 4;
  EXPECT_EQ(a[0].Value, 500.0);

  // A full rebuild replaces what the deferred one would post; dropping it
  // keeps the figures as they stand.
  runs = 0;
  a.MarkStale();
  a.ClearOutputDataArrays();
  a.AddToOutputDataArrays(nullptr, "N1", 7.0, "%g", "%");
  EXPECT_EQ(a[0].Value, 7.0);
  a.MarkStale();
  a.DropStale();
  EXPECT_EQ(a[0].Value, 7.0);
  EXPECT_EQ(runs, 0);
}

} // namespace
