// A solved point's tables take its outputs once more after the converged
// additional outputs and the end of the point. That rebuild repeats the
// solve's postings with their values only: what the tables see must be what
// a full rebuild at that moment gives (names, values, formats, units,
// scales), in a host's steps (the names taken as known) as in a run's
// points (the names compared), also after something renamed outputs
// between steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/framework/ZOLcomp.h"

using namespace zol::test;

namespace {

struct TEntry {
  std::string Name, Format, Unit;
  double Value, Scale;
  // A value that was not calculated (NaN) is the same in both when it is
  // not calculated in both.
  bool operator==(const TEntry& o) const {
    return Name == o.Name && Format == o.Format && Unit == o.Unit && Scale == o.Scale &&
           (Value == o.Value || (std::isnan(Value) && std::isnan(o.Value)));
  }
};

std::vector<TEntry> Snapshot(const TOutputParameterArray& A) {
  std::vector<TEntry> s;
  for (const TOutputParameter& p : A)
    s.push_back({p.S_name, p.S_format, p.S_unit, p.Value, p.Scale});
  return s;
}

// The sample turbojet's transient case, designed and stabilized, stepped as
// a host steps it. At every table point the array the tables get is checked
// against a full rebuild made at that very moment.
struct TSteppedTurbojet {
  TSampleWindow W{DataFile("../../examples/turbojet.mxl")};
  TAPIInterfaceCompForm* Host = nullptr;
  int TablePoints = 0;
  std::vector<std::string> Mismatches;

  void Open() {
    W.OpenDesignedTurbojet("Fuel step", Host);
    if (::testing::Test::HasFatalFailure()) return;
    W.Model->OnCaseTablePoint = [this](TCalcMode) {
      TOutputParameterArray& a = W.Model->OutputParameterArray;
      const std::vector<TEntry> posted = Snapshot(a);
      W.Model->UpdateOutputParameterArray();
      const std::vector<TEntry> full = Snapshot(a);
      ++TablePoints;
      if (posted.size() != full.size()) {
        Mismatches.push_back("entries " + std::to_string(posted.size()) + " vs " +
                             std::to_string(full.size()));
        return;
      }
      for (size_t i = 0; i < full.size(); ++i)
        if (!(posted[i] == full[i]))
          Mismatches.push_back(full[i].Name + " (posted as " + posted[i].Name + ")");
    };
  }
};

} // namespace

TEST(PointTableOutputs, TheTablesOfEachStepGetWhatAFullRebuildGives) {
  DialogScope dialogs;
  for (bool known : {true, false}) {
    SCOPED_TRACE(known ? "names known" : "names compared");
    TSteppedTurbojet t;
    t.Open();
    if (HasFatalFailure()) return;
    t.W.Model->KnownPassNames = known;
    TModelform& m = *t.W.Model;
    ASSERT_TRUE(m.TransientStepCalcInit(cmTransient, false, true, false, 0, 0.02)) << AllMessages();
    auto* compr = t.W.Form<TComprform>("Compressor");
    double time = 0;
    for (int i = 0; i < 12; ++i) {
      // Between steps, as a host or a window may: outputs switched on, an
      // ID and a station renamed.
      if (i == 4) {
        compr->Opr->SetChecked(true);
        compr->Ottout->SetChecked(true);
      }
      if (i == 7) compr->ID->SetText("HPC");
      if (i == 9) compr->Block()->GetLink(ltOut1)->SetStation(31);
      if (i == 0) {
        const double wf = t.Host->InputControlGrid->DValues(igcValue, 1);
        t.Host->InputControlGrid->SetDValues(igcValue, 1, 0.9 * wf);
      }
      ASSERT_TRUE(m.TransientStepCalc(cmTransient, false, time, 0.02)) << i << AllMessages();
      time += 0.02;
    }
    EXPECT_GE(t.TablePoints, 12);
    EXPECT_TRUE(t.Mismatches.empty()) << t.Mismatches.size() << " mismatches, first "
                                      << (t.Mismatches.empty() ? "" : t.Mismatches.front());
    const TOutputParameterArray& a = m.OutputParameterArray;
    EXPECT_GE(a.GetOutputParameterArrayIndex("PR_HPC"), 0);
    EXPECT_GE(a.GetOutputParameterArrayIndex("Tt31"), 0);
  }
}
