// The graph windows of the controls' tables, each reached through the button
// a user presses on the control's dialog: the series table and the 1-D
// table of a control, the gas generator governor's three schedules and the
// power turbine governor's schedule. Each window is painted to a PNG file
// in the test's folder. (The graph windows are reached through the
// controls only: this file sees no graph header.)
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CtrlTestComps.h"
#include "GovTestComps.h"
#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/controls/GovCtrlForm.h"
#include "source/controls/PTCtrlForm.h"
#include "source/controls/SchedEqCtrlForm.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

std::string FileStart(const std::string& Name, size_t N) {
  std::ifstream in(Name, std::ios::binary);
  std::string s(N, '\0');
  in.read(s.data(), static_cast<std::streamsize>(N));
  return in ? s : std::string();
}

TEST(GraphEntryPoints, EachGraphButtonOpensItsWindow) {
  DialogScope dialogs;
  TempDir tmp;
  TCtrlTestModel m;
  // The series tab shows in a transient case.
  auto* fc = m.AddForm<TFuelCtrlForm>("FuelCtrl", {ltCtrlout});
  auto* sched = m.AddForm<TSchedEqCtrlForm>("Sched", {});
  auto* gov = m.AddForm<TGovctrlForm>("Gov", {ltCtrlout});
  auto* pt = m.AddForm<TPTctrlForm>("PT", {ltCtrlout});
  m.SetCase(ctpTransient);
  SetRows(fc->TransGrid, {{0, 0.5}, {1, 0.8}, {2, 0.7}});
  SetRows(sched->TableNumGrid, {{0, 10}, {50, 30}, {100, 20}});
  for (TGovctrlForm* g : {gov, static_cast<TGovctrlForm*>(pt)}) {
    SetRows(g->Ndemgrid, {{0, 60}, {100, 100}});
    SetRows(g->GovGrid, {{60, 1e-8, 5e-7, 2e-8, 0}, {100, 2e-8, 1e-6, 4e-8, 1e-9}});
    SetRows(g->AccelDecelGrid, {{60, 8e-7, 2e-7}, {100, 1.5e-6, 4e-7}});
  }
  SetRows(pt->PTGovGrid, {{80, 1e-8, 8e-7, 1e-9, 0}, {100, 2e-8, 1e-6, 2e-9, 0}});

  const struct {
    const char* Name;
    TCtrlForm* Form;
    TTabSheet* Tab;
    TButton* Button;
    const char* Caption;
    std::string Window;
  } cases[] = {
      {"series", fc, fc->TransTabSheet, fc->TransGraphBtn, "&Graph", "Transient input graph"},
      {"table", sched, sched->TableTabSheet, sched->Ctrl1DScheduleGraphBtn, "&Graph",
       "Graph of scheduled parameter"},
      {"governor", gov, gov->General, gov->ScheduleGraphBtn, "&Graph Schedules",
       "Governor schedules"},
      {"pt-governor", pt, pt->PTcontrolTab, pt->PTscheduleGraphBtn, "&Graph",
       "Power turbine governor schedule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Form->InitializeControlStates();
    ASSERT_TRUE(c.Tab->TabVisible());
    c.Form->PageControl1->SetActivePage(c.Tab);
    const std::string png = tmp.File(std::string(c.Name) + ".png");
    std::string window;
    int shown = 0;
    zol::QueueModalAction([&](TCustomForm* w) {
      ++shown;
      window = w->Caption();
      w->PaintToPngFile(png);
    });
    ASSERT_TRUE(TCaptionFinder(c.Form).FireOn(c.Button, c.Tab->Name() + " > " + c.Caption));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window, c.Window);
    EXPECT_EQ(FileStart(png, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
}

} // namespace
} // namespace zol::test
