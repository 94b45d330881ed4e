// A host's points one after another keep what their preparation found while
// nothing it depends on changed: the calculation list, the check of the
// host's input parameters, the reference values of the inputs a run drives.
// Whatever a host or a person changes between two points shows at the next
// one exactly as it would without that: a value or a parameter made
// invalid is refused with its message, and once repaired the points go on
// as before.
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
#include "source/components/Turbine.h"
#include "source/framework/ZOLcomp.h"

using namespace zol::test;

namespace {

const std::vector<std::string> Compared = {"FN", "N1", "Tt4", "W1", "Tt3", "WF"};

// The sample turbojet's "Steady state" case, designed, driven as a host
// drives it: the fuel flow set in the host interface's input row 1, then one
// host steady-state point.
struct THostPoints {
  TSampleWindow W{DataFile("../../examples/turbojet.mxl")};
  TAPIInterfaceCompForm* Host = nullptr;
  double Wfdes = 0;
  std::string Saved; // what a case changed, to be put back
  Extended SavedValue = 0;

  void Open() {
    W.OpenDesignedTurbojet("Steady state", Host);
    if (::testing::Test::HasFatalFailure()) return;
    Wfdes = W.Form<TCombustor>("Combustor")->Wf;
    ASSERT_GT(Wfdes, 0);
  }
  bool Point(double Fraction, std::vector<double>& Out) {
    Host->InputControlGrid->SetDValues(igcValue, 1, Fraction * Wfdes);
    if (!W.Model->CalcHostSteadyState(false, false)) return false;
    return W.OutputValues(Compared, Out);
  }
  // The fuel control's fuel flow, the field the host's input row 1 drives.
  TNumFld* DrivenField() const { return Host->CtrlNumFld(1); }
  double Accuracy() const { return W.Model->Solver.Options.Acrcy; }
};

void ExpectSame(const std::vector<double>& A, const std::vector<double>& B, double Accuracy) {
  ASSERT_EQ(A.size(), B.size());
  for (size_t i = 0; i < A.size(); ++i)
    EXPECT_NEAR(A[i], B[i], 10 * Accuracy * std::fabs(B[i])) << Compared[i];
}

bool AnyMessageHas(const std::string& Part) {
  for (const std::string& m : MessageTexts())
    if (m.find(Part) != std::string::npos) return true;
  return false;
}

} // namespace

TEST(HostPointPreparation, WhatIsMadeInvalidBetweenPointsIsRefusedAtTheNextPointAndRepairable) {
  struct TCase {
    const char* What;
    std::function<void(THostPoints&)> Break, Repair;
    const char* Message; // a part of the refusal's message
  };
  auto ndes = [](THostPoints& h) { return h.W.Form<TComprform>("Compressor")->Ndes; };
  auto cell = [](THostPoints& h, int32_t Col) -> std::string& {
    h.Saved = h.Host->InputControlGrid->Cells(Col, 1);
    return h.Saved;
  };
  const TCase cases[] = {
      {"a component's input out of its valid range",
       [&](THostPoints& h) {
         h.SavedValue = ndes(h)->Value();
         ndes(h)->SetValue(0);
       },
       [&](THostPoints& h) { ndes(h)->SetValue(h.SavedValue); },
       "Design rotor speed must be larger than 0"},
      {"the host input's parameter renamed",
       [&](THostPoints& h) {
         cell(h, igcParameter);
         h.Host->InputControlGrid->SetCells(igcParameter, 1, "NoSuchInput");
       },
       [](THostPoints& h) { h.Host->InputControlGrid->SetCells(igcParameter, 1, h.Saved); },
       "NoSuchInput"},
      {"the host input's component renamed",
       [&](THostPoints& h) {
         cell(h, igcComponent);
         h.Host->InputControlGrid->SetCells(igcComponent, 1, "NoSuchComponent");
       },
       [](THostPoints& h) { h.Host->InputControlGrid->SetCells(igcComponent, 1, h.Saved); },
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DialogScope dialogs;
    THostPoints h;
    h.Open();
    if (HasFatalFailure()) return;
    std::vector<double> before, after;
    for (double f : {0.95, 0.85, 0.9})
      ASSERT_TRUE(h.Point(f, before)) << AllMessages();

    zol::ClearDialogLog();
    c.Break(h);
    EXPECT_FALSE(h.Point(0.8, after));
    if (c.Message) {
      EXPECT_TRUE(AnyMessageHas(c.Message)) << AllMessages();
    }
    // Refused again while it stays so.
    EXPECT_FALSE(h.Point(0.8, after));

    c.Repair(h);
    ASSERT_TRUE(h.Point(0.9, after)) << AllMessages();
    ExpectSame(after, before, h.Accuracy());
  }
}

TEST(HostPointPreparation, TheDrivenInputGetsItsValueBackAfterEveryPointAlsoWhenEditedBetween) {
  DialogScope dialogs;
  THostPoints h;
  h.Open();
  if (HasFatalFailure()) return;
  h.W.Model->SetCaseOptions(h.W.Model->OptionValues().AutoDesReset, true);
  TNumFld* wf = h.DrivenField();
  ASSERT_NE(wf, nullptr);
  const double original = static_cast<double>(wf->Value());
  std::vector<double> out;
  for (double f : {0.9, 0.8, 0.8}) {
    ASSERT_TRUE(h.Point(f, out)) << AllMessages();
    // The point ran on the host's fuel flow ...
    EXPECT_NEAR(out.back(), f * h.Wfdes, 1e-9 * h.Wfdes);
    // ... and the field holds what it held before.
    EXPECT_EQ(static_cast<double>(wf->Value()), original) << f;
  }
  // A person's edit between points is the value the next point gives back.
  const double edited = 0.97 * original;
  wf->SetValue(edited);
  ASSERT_TRUE(h.Point(0.85, out)) << AllMessages();
  EXPECT_NEAR(out.back(), 0.85 * h.Wfdes, 1e-9 * h.Wfdes);
  EXPECT_NEAR(static_cast<double>(wf->Value()), edited, 1e-12 * original);
  ASSERT_TRUE(h.Point(0.8, out)) << AllMessages();
  EXPECT_NEAR(static_cast<double>(wf->Value()), edited, 1e-12 * original);
}
