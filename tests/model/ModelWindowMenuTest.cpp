// The model window's menu as a user reaches it: each run and file action is
// found by its caption among the items the window shows and pressed, and
// does what its caption says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CaptionFinder.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "source/options/TransOptions.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"

using namespace zol::test;

namespace {

int Count(const std::vector<std::string>& Phases, const std::string& Phase) {
  return static_cast<int>(std::count(Phases.begin(), Phases.end(), Phase));
}

// One row per run action: the case it runs in and the phase that shows the
// run of that kind took place.
TEST(ModelWindowMenu, EachRunActionRunsItsKindOfPoint) {
  const struct {
    const char* Query;
    TCaseType Case;
    const char* Phase;
  } rows[] = {
      {"&Run > &Design", ctpDesign, "CalcFinally(Design)"},
      {"&Run > &Steady State", ctpSteadyState, "CalcFinally(SteadyState)"},
      {"&Run > St.St. Ser&ies", ctpStStSeries, "CalcFinally(StStSeries)"},
      {"&Run > &Transient", ctpTransient, "CalcFinally(Transient)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Query);
    DialogScope dialogs;
    TRunsTestModel t;
    if (r.Case == ctpStStSeries || r.Case == ctpTransient) {
      t.AddSeriesControl("Ctrl")->SetRows({1, 2, 3});
      TTransoptions* o = t.Model->TransOptions;
      o->AlwaysDefStartTimeCheckFld->SetChecked(true);
      o->tstartdef->SetValue(1);
      o->dtdef->SetValue(1);
      o->Tmax->SetValue(3);
    }
    t.FocusCase(r.Case);
    // A design point first, as a user runs one before the off-design runs.
    if (r.Case != ctpDesign) {
      ASSERT_TRUE(t.Model->CalcDesign("Design Point", false, false, true));
    }
    t.Eq->Phases.clear();
    ASSERT_TRUE(TCaptionFinder(t.Model).Fire(r.Query));
    EXPECT_EQ(Count(t.Eq->Phases, r.Phase), 1);
  }
}

TEST(ModelWindowMenu, ResetOdToDpAsksAndSaveProjectAsWritesTheFile) {
  DialogScope dialogs;
  zol::test::TempDir tmp;
  TRunsTestModel t;
  t.FocusCase(ctpSteadyState);
  // Asked first; the headless answer keeps the off-design input.
  ASSERT_TRUE(TCaptionFinder(t.Model).Fire("Reset OD to DP input"));
  const std::vector<std::string> texts = MessageTexts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& m) {
    return m.rfind("Are you sure you want to reset all OD input to DP values?", 0) == 0;
  }));

  const std::string file = tmp.File("saved.mxl");
  zol::QueueFileName(file);
  ASSERT_TRUE(TCaptionFinder(t.Model).Fire("&File > Save Project &As..."));
  EXPECT_TRUE(FileExists(file));
  // Saved under its name, "&Save Project" writes the same file again.
  ASSERT_TRUE(DeleteFile(file));
  ASSERT_TRUE(TCaptionFinder(t.Model).Fire("&Save Project"));
  EXPECT_TRUE(FileExists(file));
}

} // namespace
