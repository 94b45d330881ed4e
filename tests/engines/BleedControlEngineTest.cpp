// Bleed and variable-geometry controls on the turbojet: a compressor bleed
// of the externally controlled type follows a bleed control and a bleed
// schedule through a steady-state series, the bleeds pane's renumbering
// carries the bleed controls along, and a compressor under external vane
// control takes the variable-geometry control's angle.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/BldCtrlForm.h"
#include "source/controls/VGControlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

// Fixture for the engine tests. A test defines the compressor's bleeds, adds a control that refers
// to one of them by number, calls Prepare, and then solves the design point or runs Series.
class BleedControlEngine : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  struct TPoint {
    double Time, Fraction, Input1val;
  };
  // Filled by Series and not cleared there, so a test can run one series; a second would fail the
  // size check.
  std::vector<TPoint> Points;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.Model->IterOptions->Acrcy->SetValue(SampleAccuracy);
  }
  // Compressor bleeds of {number, type} rows.
  void Bleeds(std::initializer_list<std::pair<const char*, const char*>> Rows) {
    // Row 0 is the heading, so the bleeds start at row 1. Only the number and the type vary; the
    // last three cells are the same for each bleed.
    TNumGrid* g = e.Comp->BleedsGrid;
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    int32_t r = 1;
    for (const auto& [nr, type] : Rows) {
      const char* cells[5] = {nr, type, "0", "0.01", "1"};
      for (int c = 0; c < 5; ++c)
        g->SetCells(c, r, cells[c]);
      ++r;
    }
  }
  template <class T> T* AddControl(double BleedNr) {
    // The control is added without links, so the bleed number is what ties it to its bleed.
    auto* c = e.Add<T>(T::StaticClassName(), {}, ctNoLink);
    c->BleedNr->SetValue(BleedNr);
    c->ModelOpt->SetItemIndex(1); // a fraction of the entry flow
    return c;
  }
  // The bleed's flow over the compressor's entry flow.
  double Fraction(int32_t Nr) {
    // A missing bleed gives -1, which no expected fraction comes near, so the check fails instead
    // of reading through a null pointer.
    TBleed* b = e.Model->Dynamics.GetBleedbyNr(Nr);
    return b ? b->BleedFlowConditions.W / e.Comp->In1.W : -1;
  }
  // A steady-state series at the fuel flows of the points 1, 2, ... that
  // records the bleed's fraction and the control's value at every point.
  void Series(TBldCtrlForm* Ctrl, std::initializer_list<double> FuelFactors) {
    // The design point is solved first because the fuel table is written as multiples of its fuel
    // flow. Only then does the focus move to the series case, where the table is filled.
    e.FocusCase(ctpSteadyState);
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    const double Wfdes = e.Comb->Wf;
    e.FocusCase(ctpStStSeries);
    std::vector<std::pair<double, double>> rows;
    double t = 1;
    for (double f : FuelFactors)
      rows.push_back({t++, f * Wfdes});
    TTimeSeriesGrid* g = e.FuelCtrl->TransGrid;
    g->SetRowCount(static_cast<int32_t>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
      g->SetDValues(0, static_cast<int32_t>(r + 1), rows[r].first);
      g->SetDValues(1, static_cast<int32_t>(r + 1), rows[r].second);
    }
    e.FuelCtrl->TransEnable->SetChecked(true);
    TTransoptions* o = e.Model->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(1);
    o->dtdef->SetValue(1);
    o->Tmax->SetValue(t - 1);
    e.Model->RunOutput.WriteCaseTablePoint = [this, Ctrl](const std::string&, TCalcMode, bool) {
      // The number is fixed here, so a test that calls Series must give its controlled bleed
      // number 3.
      Points.push_back({e.Model->TransTime, Fraction(3), Ctrl->Input1val});
      return true;
    };
    e.Model->Transient_or_StStSeriesCalc(cmStStSeries, false, false, false, false);
    ASSERT_EQ(Points.size(), rows.size()) << AllMessages();
  }
};

TEST_F(BleedControlEngine, AControlledBleedFollowsTheControlsSeriesTable) {
  Bleeds({{"3", "Externally Controlled"}});
  auto* ctrl = AddControl<TBldCtrlForm>(3);
  ctrl->Input1des->SetValue(0.02);
  ASSERT_TRUE(e.Prepare()) << AllMessages();
  e.FocusCase(ctpStStSeries);
  TTimeSeriesGrid* g = ctrl->TransGrid;
  g->SetRowCount(4);
  // Up from the design value and then below it, so a bleed stuck at design or at an earlier row
  // fails. The fuel factors are all 1, which leaves the bleed table as the only changing input.
  const double fractions[3] = {0.02, 0.04, 0.01};
  for (int32_t r = 1; r <= 3; ++r) {
    g->SetDValues(0, r, r);
    g->SetDValues(1, r, fractions[r - 1]);
  }
  ctrl->TransEnable->SetChecked(true);
  Series(ctrl, {1, 1, 1});
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(Points[i].Fraction, fractions[i], 1e-9) << Points[i].Time;
  EXPECT_TRUE(dialogs.Log().empty()) << AllMessages();
}

TEST_F(BleedControlEngine, AScheduledBleedFollowsTheSpoolSpeedThroughASeries) {
  Bleeds({{"3", "Externally Controlled"}});
  auto* bs = AddControl<TBldSchedForm>(3);
  // The schedule reads the speed of the compressor's own spool, so both need the same shaft ID.
  bs->ShaftID->SetText(e.Comp->ShaftID->Text());
  TNumGrid* g = bs->BldSchedgrid;
  g->SetRowCount(3);
  // Column 0 is the spool speed in percent and column 1 the bleed fraction: 0.01 at 100 and 0.05
  // at 80. The speeds reached are not known beforehand, so the checks below use the control's own
  // value, these two ends and the rising trend.
  g->SetDValues(0, 1, 100);
  g->SetDValues(1, 1, 0.01);
  g->SetDValues(0, 2, 80);
  g->SetDValues(1, 2, 0.05);
  ASSERT_TRUE(e.Prepare()) << AllMessages();
  Series(bs, {1, 0.9, 0.8});
  for (size_t i = 0; i < Points.size(); ++i) {
    // The bleed takes what the schedule gives at the point's speed.
    EXPECT_NEAR(Points[i].Fraction, Points[i].Input1val, 1e-9) << Points[i].Time;
    EXPECT_GE(Points[i].Fraction, 0.01 - 1e-12);
    EXPECT_LE(Points[i].Fraction, 0.05 + 1e-12);
    if (i > 0) {
      EXPECT_GT(Points[i].Fraction, Points[i - 1].Fraction) << "a slower spool bleeds more";
    }
  }
}

TEST_F(BleedControlEngine, RenumberingTheBleedsCarriesTheBleedControlsAlong) {
  Bleeds({{"9", "Externally Controlled"}, {"5", "Fraction constant"}});
  auto* ctrl = AddControl<TBldCtrlForm>(9);
  ctrl->Input1des->SetValue(0.02);
  // Renumbering must leave this control's 4 alone, since it matches neither bleed 9 nor bleed 5.
  auto* stray = AddControl<TBldCtrlForm>(4); // no bleed of its number
  ASSERT_TRUE(e.Prepare()) << AllMessages();
  e.FocusCase(ctpSteadyState);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double FN = e.FN();

  TInvisibleCompsFrame* pane = e.Model->InvisibleCompsFrame();
  pane->ShowItems();
  // Clears the modified flag, so that finding it set afterwards is down to the renumbering.
  e.Model->SetChangeStatus(false, TModelform::ctModel);
  pane->miRenumberBleedsClick();
  EXPECT_EQ(e.Comp->BleedsGrid->Cells(bcNr, 1), "2");
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->BleedNr->Value()), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(stray->BleedNr->Value()), 4);
  EXPECT_TRUE(e.Model->Modified);
  // The bleed still finds its control: the same engine.
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  EXPECT_NEAR(e.FN(), FN, 1e-9 * FN);
  // The bleed is now looked up under its new number. A control still pointing at 9 would not have
  // delivered its 0.02.
  EXPECT_NEAR(Fraction(2), 0.02, 1e-9);
  EXPECT_TRUE(dialogs.Log().empty()) << AllMessages();
}

// Tests the hand-over of the angle alone, with no engine solved. The control link appears only
// after the option is checked and InitializeControlStates has run again.
TEST(VaneControl, ACompressorUnderExternalVaneControlTakesTheControlsAngle) {
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* comp = t.Add<TComprform>("Comp", {{ltIn1, 2}, {ltOut1, 3}, {ltCtrlin, -1}});
  auto* vg = t.Add<TVGControlForm>("VG", {{ltCtrlout, -1}});
  TZOLLink* link = comp->Block()->GetLink(ltCtrlin);
  ASSERT_NE(link, nullptr);
  comp->InitializeControlStates();
  EXPECT_FALSE(link->Visible()) << "no external control: no control link";
  comp->VarGeomExternalControl->SetChecked(true);
  comp->InitializeControlStates();
  ASSERT_TRUE(link->Visible());
  // The control is attached by hand, because no linking step runs in this test.
  comp->Block()->Cctrl = vg->Block();
  // Two angles of opposite sign, so an angle kept from the first pass or left at zero is noticed.
  for (double angle : {-7.5, 4.0}) {
    vg->Input1->SetValue(angle);
    comp->GetInputConditionsFromLinkedComponents(cmSteadyState);
    EXPECT_DOUBLE_EQ(comp->VaneAngle, angle);
  }
}

} // namespace
