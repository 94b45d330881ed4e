// The operating envelope scheduler: the sweeps of a limited envelope
// against the standard atmosphere, the inserted limit altitudes, the tables
// it writes (points, breaks, the reset to the design point, the series
// options, the switches of other tables) and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <map>
#include <vector>

#include "CaptionFinder.h"
#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "source/controls/EngineEqCtrls.h"
#include "source/controls/FlyConModel.h"
#include "source/controls/GenPwrCtrlSchedForm.h"
#include "source/controls/SchedEqCtrlForm.h"
#include "source/controls/InpCtrlForm.h"
#include "source/controls/OperEnvSched.h"
#include "source/controls/SeriesList.h"
#include "source/model/ModelForm.h"
#include "source/options/IterOptions.h"

namespace zol::test {
namespace {

// Sets up a flight condition component, two input controls and an envelope scheduler in one model,
// and checks the tables that the scheduler generates. SetUp enters a limited envelope; a test
// alters lists, limits or options and calls ApplyEnvelope, which combines the lists into points
// and writes them to the flight table and, with the control list active, to the named control's
// table. Rows, Cell and Sweeps read the flight table back. The last part of the checks covers the
// list helpers, the XML round trip and the form's buttons.
class OperEnv : public ::testing::Test {
public:
  DialogScope dialogs;
  // Declared before the components below because their initialisers use it. Members are destroyed
  // in reverse order, so the model goes after them and the dialog scope last.
  TCtrlTestModel m;
  TModelFlyCon* fc = NewComponent<TModelFlyCon>(m.Model);
  TInpCtrlForm* ctrl = m.AddForm<TInpCtrlForm>("Ctrl", {ltCtrlout});
  TInpCtrlForm* other = m.AddForm<TInpCtrlForm>("Other", {ltCtrlout});
  TOperEnvSchedForm* es = m.AddForm<TOperEnvSchedForm>("Env", {});

  void SetUp() override {
    m.Model->FlightConditions = fc;
    m.SetCase(ctpStStSeries);
    SetAccuracy(1e-6L);
    // The issue's envelope: ISA, 0..9000 m by 3000, Mach 0..0.8 by 0.2,
    // Vc 80..180 m/s, the lower limit above 1000 m, output on limits, the
    // control named with its list inactive.
    List(es->PNumGrid, {0, 3000, 6000, 9000});
    List(es->VNumGrid, {0, 0.2, 0.4, 0.6, 0.8});
    es->VcLimitsRBtnFld->SetChecked(true);
    es->NoLimitsRBtnFld->SetChecked(false);
    es->q_or_VcminFld->SetValue(80);
    es->q_or_VcmaxFld->SetValue(180);
    es->Zpqmin0->SetValue(1000);
    es->OutpOnLimitsCheckFld->SetChecked(true);
    // The scheduler finds its control by this name, and an empty or unknown name is refused even
    // while the control list is inactive, so the fixture needs a valid one throughout.
    es->OperEncSchedCtrlCompCBoxFld->SetText("Ctrl");
    es->EnvCtrlActive->SetChecked(false);
    // Runs last so that the handler meets the finished settings and the series case; for a
    // transient case it asks the form to close.
    es->FormShow(nullptr);
  }
  // GoogleTest calls this before the fixture's members are destroyed, so the model's pointer to fc
  // is cleared while both still exist.
  void TearDown() override { m.Model->FlightConditions = nullptr; }

  // The accuracy reaches the scheduler as its tolerance: the 1e-6 of SetUp is what
  // LimitedSweepsFollowTheStandardAtmosphere finds in ParTolerance.
  void SetAccuracy(long double A) {
    if (m.Model->IterOptions) m.Model->IterOptions->Acrcy->SetValue(A);
  }
  // Replaces the whole list, because the row count is cut or extended to fit: five speeds below
  // one fixed row give six rows, with the values in rows 1 to 5. It is static so that OperEnvLists
  // can fill a grid without the fixture.
  static void List(TNumGrid* G, std::vector<double> Values) {
    G->SetRowCount(G->FixedRows() + static_cast<int32_t>(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i)
      G->SetDValues(0, G->FixedRows() + static_cast<int32_t>(i), Values[i]);
  }
  TNumGrid* Table() { return fc->TransGrid; }
  // Leaves out the heading row, so data rows run from 1 to Rows() and a table set to two rows
  // counts as one point.
  int32_t Rows() { return Table()->RowCount() - 1; }
  double Cell(int32_t Col, int32_t Row) { return static_cast<double>(Table()->DValues(Col, Row)); }
  // The speeds of the table grouped by altitude (rounded to 0.1 m).
  std::map<double, std::vector<double>> Sweeps(int32_t SpeedCol = fcMach) {
    // Map keys must match exactly, so the altitudes are rounded to make points of one sweep share
    // a key. A lookup has to round in the same way. Within a key the speeds keep their table
    // order.
    std::map<double, std::vector<double>> s;
    for (int32_t r = 1; r <= Rows(); ++r)
      s[std::round(Cell(fcZp, r) * 10) / 10].push_back(Cell(SpeedCol, r));
    return s;
  }
};

TEST_F(OperEnv, LimitedSweepsFollowTheStandardAtmosphere) {
  EXPECT_DOUBLE_EQ(es->ParTolerance, 1e-6);
  // Generated as a user does it, by the button.
  ASSERT_TRUE(zol::test::TCaptionFinder(es).FireOn(es->ApplyEnvelopeBtn, "&Generate Envelope"));
  // The sweeps listed below add up to this: 4 at 0 m, 3 at 1000 m, 4 at 3000 m, 4 at 6000 m, 1 at
  // the intersection and 3 at 9000 m.
  EXPECT_EQ(Rows(), 19);
  // Here the upper limit of 180 m/s reaches the last list value, Mach 0.8. The limit stands at
  // Mach 0.749 at 6000 m and at 0.900 at 9000 m, so the crossing lies between those two altitudes.
  EXPECT_NEAR(es->Zp_Vmaxlimit_intersect, 7086.7, 1);
  const std::map<double, std::vector<double>> sweeps = Sweeps();
  // Two of these altitudes are not in the list but inserted, and they carry only the corner of the
  // envelope. At 1000 m, where the lower limit sets in, the points run from 0 up to that limit at
  // 0.24938 and not on to the upper one. At the intersection the single point is Mach 0.8.
  struct Case {
    double Zp;
    std::vector<double> Mach;
  } cases[] = {
      {0, {0, 0.2, 0.4, 0.52891}},
      {1000, {0, 0.2, 0.24938}},
      {3000, {0.28175, 0.4, 0.6, 0.62705}},
      {6000, {0.34186, 0.4, 0.6, 0.74891}},
      {-1, {0.8}}, // the intersection altitude
      {9000, {0.42037, 0.6, 0.8}},
  };
  for (const Case& c : cases) {
    // The -1 stands for the computed intersection, rounded as Sweeps rounds its keys.
    const double zp = c.Zp < 0 ? std::round(es->Zp_Vmaxlimit_intersect * 10) / 10 : c.Zp;
    auto it = sweeps.find(zp);
    ASSERT_NE(it, sweeps.end()) << zp;
    ASSERT_EQ(it->second.size(), c.Mach.size()) << zp;
    for (size_t i = 0; i < c.Mach.size(); ++i)
      EXPECT_NEAR(it->second[i], c.Mach[i], 1e-4) << zp << " #" << i;
  }
  EXPECT_EQ(sweeps.size(), 6u);
  // Points numbered from 0, the conditions those of the standard atmosphere.
  for (int32_t r = 1; r <= Rows(); ++r)
    EXPECT_EQ(Cell(0, r), r - 1);
  for (int32_t r = 1; r <= Rows(); ++r)
    if (Cell(fcZp, r) == 6000 && std::fabs(Cell(fcMach, r) - 0.6) < 1e-9) {
      // Worked by hand: Ts = 288.15 - 0.0065 * 6000 = 249.15 K. At Mach 0.6 the total to static
      // ratio is 1 + 0.2 * 0.36 = 1.072, so Tt = 267.09 K and Pt = 47181 * 1.072^3.5, about 60180
      // Pa.
      EXPECT_NEAR(Cell(fcTs, r), 249.15, 0.01);
      EXPECT_NEAR(Cell(fcPs, r), 47181.0, 1);
      EXPECT_NEAR(Cell(fcTt, r), 267.089, 0.01);
      EXPECT_NEAR(Cell(fcPt, r), 60179.5, 1);
    }
  EXPECT_TRUE(es->EnvelopeApplied);
  EXPECT_TRUE(AnyMessageContains("19 data points (+ 0 initial pts)\r\ngenerated in\r\n\r\n"
                                 "Ambient/Flight condition\r\n\r\ndata transient input tables"));
}

TEST_F(OperEnv, WithoutToleranceTheInsertedAltitudesAreNotRecognised) {
  // Everything else is as SetUp left it, so the 4 points beyond the usual 19 come from the
  // tolerance alone.
  es->ParTolerance = 0;
  ASSERT_TRUE(es->ApplyEnvelope());
  EXPECT_EQ(Rows(), 23);
}

TEST_F(OperEnv, LimitsAtAltitudeFromTheStandardAtmosphere) {
  // The Vc rows turn a fixed airspeed into a Mach number that grows with altitude: 80 m/s is Mach
  // 0.235 at 0 m and 0.420 at 9000 m. The q rows correspond to total minus static pressure: 5000
  // Pa over 101325 Pa gives 1.04935^(1/3.5) = 1.01386 and so Mach 0.26322, whereas 0.7 * p * M^2
  // would give 0.2655.
  struct Case {
    bool Vc;
    double Lo, Hi, Zp, MachLo, MachHi;
  } cases[] = {
      {true, 80, 180, 0, 0.23507, 0.52891},         {true, 80, 180, 1000, 0.24938, 0.55931},
      {true, 80, 180, 3000, 0.28175, 0.62705},      {true, 80, 180, 6000, 0.34186, 0.74891},
      {true, 80, 180, 9000, 0.42037, 0.90028},      {false, 5000, 30000, 0, 0.26322, 0.62012},
      {false, 5000, 30000, 6000, 0.38208, 0.86886},
  };
  for (const Case& c : cases) {
    es->VcLimitsRBtnFld->SetChecked(c.Vc);
    es->qlimitsRBtnFld->SetChecked(!c.Vc);
    es->q_or_VcminFld->SetValue(c.Lo);
    es->q_or_VcmaxFld->SetValue(c.Hi);
    // DetermineVlimits is called here without ApplyEnvelope around it, so the test has to supply
    // the altitude itself, in the conditions and in Pvalue.
    TAmbConditions a;
    a.Zp = c.Zp;
    es->Pvalue = c.Zp;
    es->DetermineVlimits(a);
    EXPECT_NEAR(es->Machmin, c.MachLo, 1e-4) << c.Zp;
    EXPECT_NEAR(es->Machmax, c.MachHi, 1e-4) << c.Zp;
    EXPECT_NEAR(es->Vvaluemin, c.MachLo, 1e-4) << c.Zp;
    // The sweep never leaves the list: at most its last value.
    EXPECT_NEAR(es->Vvaluemax_env, std::min(0.8, c.MachHi), 1e-4) << c.Zp;
    // The lower limit acts above 1000 m, the Zpqmin0 of SetUp, and below that the sweep starts
    // from 0. The row at exactly 1000 m falls in neither branch.
    if (c.Zp > 1000) {
      EXPECT_NEAR(es->Vvaluemin_env, c.MachLo, 1e-4) << c.Zp;
      // The first list value at or above the lower end.
      EXPECT_GE(es->Vvaluestart, c.MachLo) << c.Zp;
      // The list step is 0.2, so one step back must fall below the limit. At 3000 m the start is
      // 0.4, since 0.2 lies below 0.28175.
      EXPECT_LT(es->Vvaluestart - 0.2, c.MachLo) << c.Zp;
    } else if (c.Zp < 1000) {
      EXPECT_EQ(es->Vvaluemin_env, 0) << c.Zp;
    }
  }
}

TEST_F(OperEnv, TrueAirspeedSweepsMeetTheUpperLimitHigher) {
  fc->SpeedType->SetItemIndex(skVt);
  List(es->VNumGrid, {0, 50, 100, 150, 200, 250});
  ASSERT_TRUE(es->ApplyEnvelope());
  // Mach 0.8 at the 7086.7 m of the Mach sweep is about 249.5 m/s true airspeed. The list ends
  // slightly faster, at 250, so the limit is met a little higher.
  EXPECT_NEAR(es->Zp_Vmaxlimit_intersect, 7124.6, 1);
  for (int32_t r = 1; r <= Rows(); ++r)
    EXPECT_LE(Cell(fcVt, r), 250 + 1e-6);
}

TEST_F(OperEnv, ControlListsBreakAtTheFirstValueAndFillTheControlTable) {
  es->VcLimitsRBtnFld->SetChecked(false);
  es->NoLimitsRBtnFld->SetChecked(true);
  List(es->PNumGrid, {0, 3000});
  // With the speed list off, each altitude has one speed and the three control values form the
  // inner sweep: 2 * 3 = 6 points.
  es->EnvVactive->SetChecked(false);
  es->EnvCtrlActive->SetChecked(true);
  List(es->CtrlNumGrid, {0.5, 0.7, 0.9});
  ASSERT_TRUE(es->ApplyEnvelope());
  ASSERT_EQ(Rows(), 6);
  std::vector<int32_t> breaks;
  // A break marks the point where a new run of control values starts. Point numbers begin at 0, so
  // rows 1 and 4 give 0 and 3.
  for (int32_t r = 1; r <= Rows(); ++r)
    if (fc->BreakActive(r)) breaks.push_back(static_cast<int32_t>(Cell(0, r)));
  EXPECT_EQ(breaks, (std::vector<int32_t>{0, 3}));
  TNumGrid* ct = ctrl->TransGrid;
  ASSERT_EQ(ct->RowCount() - 1, 6);
  const double values[] = {0.5, 0.7, 0.9, 0.5, 0.7, 0.9};
  // Both tables must describe the same point in the same row: row 4 is point 3, with control value
  // 0.5 at 3000 m.
  for (int32_t r = 1; r <= 6; ++r) {
    EXPECT_EQ(static_cast<double>(ct->DValues(0, r)), r - 1);
    EXPECT_NEAR(static_cast<double>(ct->DValues(1, r)), values[r - 1], 1e-12);
    EXPECT_EQ(Cell(fcZp, r), r <= 3 ? 0 : 3000);
  }
  // Auto-deactivation: the flight and scheduled tables on, every other off.
  EXPECT_TRUE(fc->TransEnable->Checked());
  EXPECT_TRUE(ctrl->TransEnable->Checked());
  EXPECT_FALSE(other->TransEnable->Checked());
  EXPECT_TRUE(
      AnyMessageContains("Ambient/Flight condition and " + ctrl->IDstr() + " Control input"));
  // Without the control list every point is written once, its break cleared.
  es->EnvCtrlActive->SetChecked(false);
  ASSERT_TRUE(es->ApplyEnvelope());
  ASSERT_EQ(Rows(), 2);
  EXPECT_FALSE(fc->BreakActive(1));
  // The earlier run had switched this table on, so the scheduler must also switch it off again
  // when its list is dropped.
  EXPECT_FALSE(ctrl->TransEnable->Checked());
}

TEST_F(OperEnv, StartPointOneWithResetKeepsTheDesignPointInRowOne) {
  es->StartPointNrNumFld->SetValue(1);
  es->Reset0todesCheckFld->SetChecked(true);
  es->NpointIntervalsNumFld->SetValue(4);
  // The design value and the current value differ on purpose: the 0.3 must give way to 0.75 both
  // in the table's first row and in the input field.
  ctrl->Input1des->SetValue(0.75);
  ctrl->Input1->SetValue(0.3);
  fc->Zpdes->SetValue(2000);
  // Called after Zpdes changes and before the envelope is applied, since row 1 is expected to hold
  // the 2000 m design altitude.
  fc->RefreshDesignCond();
  es->NoLimitsRBtnFld->SetChecked(true);
  es->VcLimitsRBtnFld->SetChecked(false);
  List(es->PNumGrid, {5000});
  List(es->VNumGrid, {0.5});
  es->EnvCtrlActive->SetChecked(true);
  List(es->CtrlNumGrid, {0.9});
  ASSERT_TRUE(es->ApplyEnvelope());
  // One altitude, one speed and one control value make a single envelope point. It goes in row 2
  // as point 1, behind the design point.
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(fcZp, 1), 2000);
  EXPECT_EQ(Cell(0, 2), 1);
  EXPECT_EQ(Cell(fcZp, 2), 5000);
  EXPECT_NEAR(Cell(fcMach, 2), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->TransGrid->DValues(1, 1)), 0.75);
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->Input1->Value()), 0.75);
  EXPECT_DOUBLE_EQ(static_cast<double>(ctrl->TransGrid->DValues(1, 2)), 0.9);
  EXPECT_TRUE(AnyMessageContains("1 data points (+ 1 initial pts)"));
  // The auto-configured series options.
  const TCalcOptionValues& o = m.Model->OptionValues();
  EXPECT_EQ(o.tstartdef, 0);
  // Four intervals per point make the step 1/4, while output stays at whole points.
  EXPECT_DOUBLE_EQ(o.dtdef, 0.25);
  EXPECT_EQ(o.dtoutput, 1);
}

TEST_F(OperEnv, InactiveListsAndTheCustomAtmosphere) {
  // An inactive altitude list puts every point at its first value.
  es->EnvPactive->SetChecked(false);
  es->NoLimitsRBtnFld->SetChecked(true);
  es->VcLimitsRBtnFld->SetChecked(false);
  ASSERT_TRUE(es->ApplyEnvelope());
  // One altitude times the five speeds of SetUp.
  ASSERT_EQ(Rows(), 5);
  for (int32_t r = 1; r <= Rows(); ++r)
    EXPECT_EQ(Cell(fcZp, r), 0);
  // "Custom" with a "Vc" selection left over and limits of 0: the limits
  // do not count, and the full list of points is generated.
  es->EnvPactive->SetChecked(true);
  fc->AtmosModelType->SetItemIndex(atCustom);
  // Under the custom atmosphere this list holds static pressures instead of altitudes, and it may
  // descend. With five speeds each, the two pressures give 10 rows, the last at 50000.
  List(es->PNumGrid, {101325, 50000});
  es->VcLimitsRBtnFld->SetChecked(true);
  es->NoLimitsRBtnFld->SetChecked(false);
  es->q_or_VcminFld->SetValue(0);
  es->q_or_VcmaxFld->SetValue(0);
  EXPECT_FALSE(es->LimitsActive());
  ASSERT_TRUE(es->ApplyEnvelope());
  EXPECT_EQ(Rows(), 10);
  EXPECT_EQ(Cell(fcPs, 10), 50000);
}

TEST_F(OperEnv, RefusalsNameWhatIsWrong) {
  // Each case changes one setting of an envelope that is otherwise accepted. The speeds are
  // refused although they descend consistently, while the altitudes fail only because they rise
  // and then fall.
  struct Case {
    const char* Name;
    std::function<void(OperEnv&)> Set;
    std::string Message;
  } cases[] = {
      {"no control", [](OperEnv& t) { t.es->OperEncSchedCtrlCompCBoxFld->SetText(""); },
       "No Control component selected on tab sheet \"Power/Control settings\""},
      {"unknown control", [](OperEnv& t) { t.es->OperEncSchedCtrlCompCBoxFld->SetText("Gone"); },
       "Could not find Power/Control setting component \"Gone\"!"},
      {"descending speeds",
       [](OperEnv& t) {
         List(t.es->VNumGrid, {0.8, 0.4, 0.2});
       },
       " List must always be ascending"},
      {"unordered altitudes",
       [](OperEnv& t) {
         List(t.es->PNumGrid, {0, 3000, 1000});
       },
       "No consistent ascending or descending\r\norder of "},
      {"no upper limit", [](OperEnv& t) { t.es->q_or_VcmaxFld->SetValue(0); },
       "Maximum Vc or q limit value must be larger than 0\r\nand larger than minimum value\r\nin "},
      {"limits crossed", [](OperEnv& t) { t.es->q_or_VcminFld->SetValue(200); },
       "Maximum Vc or q limit value must be larger than 0"},
  };
  for (const Case& c : cases) {
    // Called by hand to undo the previous case. This works because SetUp assigns every setting
    // that the cases change; a new case that touches another setting would leak into the next one.
    SetUp();
    Table()->SetRowCount(2);
    c.Set(*this);
    dialogs.Log();
    EXPECT_FALSE(es->ApplyEnvelope()) << c.Name;
    EXPECT_TRUE(AnyMessageContains(c.Message)) << c.Name;
    EXPECT_FALSE(es->EnvelopeApplied) << c.Name;
    // A refusal must not leave the flight table inside an unfinished update.
    EXPECT_FALSE(Table()->Updating()) << c.Name;
    EXPECT_EQ(es->HourglassCount > 0, true) << c.Name;
  }
}

TEST_F(OperEnv, AnEnvelopeOfTooManyPointsIsRefusedBeforeATableIsTouched) {
  // Four lists of 20 values: 160000 combinations, above the series bound.
  auto values = [](double From, double Step) {
    std::vector<double> v;
    for (int i = 0; i < 20; ++i)
      v.push_back(From + i * Step);
    return v;
  };
  List(es->PNumGrid, values(0, 500));
  List(es->TempNumGrid, values(-10, 1));
  List(es->VNumGrid, values(0, 0.04));
  List(es->CtrlNumGrid, values(50, 2));
  // Without limits no combination is dropped, so the count is the plain product of the list
  // lengths: 20^4 = 160000.
  es->NoLimitsRBtnFld->SetChecked(true);
  es->VcLimitsRBtnFld->SetChecked(false);
  for (TCheckFld* c : {es->EnvPactive, es->EnvTactive, es->EnvVactive, es->EnvCtrlActive})
    c->SetChecked(true);
  Table()->SetRowCount(2);
  ctrl->TransGrid->SetRowCount(2);
  dialogs.Log();
  EXPECT_FALSE(es->ApplyEnvelope());
  EXPECT_EQ(LastDialogText(), "An envelope of up to 160000 points is too large (at most "
                              "100000).\r\nShorten the lists.");
  // The two rows set before the call are still there, which shows that the size was checked before
  // either table was resized.
  EXPECT_EQ(Table()->RowCount(), 2);
  EXPECT_EQ(ctrl->TransGrid->RowCount(), 2);
  EXPECT_FALSE(es->EnvelopeApplied);
  // Without the control list the 8000 points are written.
  es->EnvCtrlActive->SetChecked(false);
  ASSERT_TRUE(es->ApplyEnvelope()) << LastDialogText();
  EXPECT_EQ(Rows(), 8000);
}

TEST_F(OperEnv, OnlySteadyStateSeriesCasesAndHeadlessOKKeepsTheTables) {
  m.SetCase(ctpTransient);
  es->FormShow(nullptr);
  EXPECT_TRUE(es->CloseRequested);
  EXPECT_TRUE(AnyMessageContains("is a case input\r\ncontroller for the Steady State Series"));
  m.SetCase(ctpStStSeries);
  es->FormShow(nullptr);
  // The second FormShow has to take back the close request of the first.
  EXPECT_FALSE(es->CloseRequested);
  Table()->SetRowCount(2);
  dialogs.Log();
  // No answer is queued, so the question is logged and the table keeps its single row. With mrYes
  // queued, the same click generates the 19 points.
  es->OKbtnClick(nullptr);
  EXPECT_EQ(LastDialogText(), OperEnvApplyQuestion);
  EXPECT_EQ(Rows(), 1);
  QueueDialogAnswer(mrYes);
  es->OKbtnClick(nullptr);
  EXPECT_EQ(Rows(), 19);
  EXPECT_TRUE(es->EnvelopeApplied);
}

// Every button of the shown scheduler, found by its caption and pressed, one
// effect each: a group's "Refresh" rebuilds its list from start, end and
// increment, "&Generate Envelope" writes the tables, the colour's pop-up
// resets it, OK and Cancel close; "&Help" has no help file to open.
TEST_F(OperEnv, EveryButtonOfTheSchedulerIsReachedByItsCaption) {
  es->SetVisible(true);
  struct TGroupRow {
    TNumFld *Start, *End, *Incr;
    TNumGrid* List;
  };
  // The returned closure copies G, because the parameter is gone by the time the row is run.
  auto refresh = [&](TGroupRow G) {
    return [=] {
      G.Start->SetValue(1);
      G.End->SetValue(3);
      G.Incr->SetValue(1);
    };
  };
  auto listed = [](TNumGrid* G) {
    return [G] {
      std::vector<double> v;
      for (int32_t r = G->FixedRows(); r < G->RowCount(); ++r)
        v.push_back(static_cast<double>(G->DValues(0, r)));
      EXPECT_EQ(v, (std::vector<double>{1, 2, 3}));
    };
  };
  const TGroupRow p{es->EnvPstart, es->EnvPend, es->EnvPincr, es->PNumGrid},
      t{es->EnvTstart, es->EnvTend, es->EnvTincr, es->TempNumGrid},
      v{es->EnvVstart, es->EnvVend, es->EnvVincr, es->VNumGrid},
      c{es->Ctrlstart, es->Ctrlend, es->Ctrlincr, es->CtrlNumGrid};
  // Before prepares a row and may be empty; Check is called without a test, so every row needs
  // one. The rows run in order on one form and leave their changes behind.
  const struct {
    std::string Caption;
    TControl* Owner;
    std::function<void()> Before, Check;
  } rows[] = {
      {"Panel3 > PageControl1 > FlightTabSheet > Env1GroupBox > Refresh", es->Env1SpeedButton,
       refresh(p), listed(p.List)},
      // The temperature list needs an atmosphere with a deviation.
      {"Env2GroupBox > Refresh", es->Env2SpeedButton,
       [&, r = refresh(t)] {
         fc->AtmosModelType->SetItemIndex(atISAplusC);
         es->EnvTactive->SetChecked(true);
         es->InitializeControlStates();
         r();
       },
       listed(t.List)},
      {"Panel3 > PageControl1 > FlightTabSheet > Env3GroupBox > Refresh", es->Env3SpeedButton,
       refresh(v), listed(v.List)},
      {"Panel3 > PageControl1 > CtrlTabSheet > CtrlGroupBox > Refresh", es->CtrlSpeedButton,
       refresh(c), listed(c.List)},
      {"&Generate Envelope", es->ApplyEnvelopeBtn,
       [&] {
         // The refresh rows have left lists of 1, 2, 3 and an atmosphere with a temperature
         // deviation, so both are put back before the 19 points can be expected.
         fc->AtmosModelType->SetItemIndex(atISA);
         es->InitializeControlStates();
         List(es->PNumGrid, {0, 3000, 6000, 9000});
         List(es->VNumGrid, {0, 0.2, 0.4, 0.6, 0.8});
         Table()->SetRowCount(2);
       },
       [&] {
         EXPECT_EQ(Rows(), 19);
         EXPECT_TRUE(es->EnvelopeApplied);
       }},
      {"ZOLcomponentColor popup > &Reset to Default Color", es->ZOLcomponentColor,
       [&] { es->ZOLcomponentColor->SetColorValue(clRed); },
       [&] { EXPECT_EQ(es->ZOLcomponentColor->ColorValue(), es->DefaultCompColor()); }},
      {"BottomButtonsPanel > OK", es->OKbtn, nullptr, [&] { EXPECT_EQ(es->ModalResult(), mrOk); }},
      {"BottomButtonsPanel > Cancel", es->Cancelbtn, nullptr,
       [&] { EXPECT_EQ(es->ModalResult(), mrCancel); }},
  };
  // "&Graph" shows a window of the graph library, which this program does
  // not link: its row is the envelope graph's test.
  std::vector<std::string> named = {"BottomButtonsPanel > &Help", "&Graph"};
  for (const auto& row : rows)
    named.push_back(row.Caption);
  // Holds the buttons found on all pages against the captions named here, so a button added to the
  // form needs a row or an entry in this list.
  EXPECT_TRUE(EveryPathNamed(TCaptionFinder(es).ButtonsAndItemsOnEveryPage(), named));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    // Cleared for each row, so that the result read after OK or Cancel comes from that press.
    es->SetModalResult(mrNone);
    if (row.Before) row.Before();
    ShowPagesOf(row.Owner);
    ASSERT_TRUE(TCaptionFinder(es).FireOn(row.Owner, row.Caption));
    row.Check();
  }
  es->SetVisible(false);
}

TEST(OperEnvLists, RowHelpers) {
  DialogScope dialogs;
  std::unique_ptr<TForm> owner = std::make_unique<TForm>(nullptr);
  TNumGrid* g = MakeSeriesListGrid(owner.get(), nullptr, "L", true);
  OperEnv::List(g, {0, 1, 2});
  // Row counts list values from 0, not grid rows. The value must lie strictly between its entry
  // and the next, so both end values fail, as do the last entry, which has no successor, and a
  // negative row.
  struct Case {
    int32_t Row;
    double X;
    bool Between;
  } cases[] = {{0, 0.5, true},  {0, 0, false},    {0, 1, false},  {1, 1.5, true},
               {2, 2.5, false}, {-1, 0.5, false}, {0, 1.5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ValueBetweenRows(g, c.Row, c.X), c.Between) << c.Row << " " << c.X;
  // The nearest entry is 1, off by 0.0005, which is inside a tolerance of 0.001 and outside
  // 0.0001. A tolerance of 0 matches nothing, not even an equal value.
  EXPECT_TRUE(ValueInList(g, 1e-3, 1.0005));
  EXPECT_FALSE(ValueInList(g, 1e-4, 1.0005));
  EXPECT_FALSE(ValueInList(g, 0, 1));
  TColumnOrder o;
  EXPECT_TRUE(CheckListOrder(g, o, "Zp [m]"));
  EXPECT_EQ(o, coAscending);
  OperEnv::List(g, {2, 1, 0});
  EXPECT_TRUE(CheckListOrder(g, o, "Zp [m]"));
  EXPECT_EQ(o, coDescending);
  OperEnv::List(g, {2, 1, 3});
  EXPECT_FALSE(CheckListOrder(g, o, "Zp [m]"));
  EXPECT_EQ(LastDialogText(),
            "No consistent ascending or descending\r\norder of Zp [m] values in list");
  // A single value has no direction, yet it is accepted.
  OperEnv::List(g, {5});
  EXPECT_TRUE(CheckListOrder(g, o, "Zp [m]"));
}

TEST_F(OperEnv, SettingsAndListsRoundTripThroughTheProjectDocument) {
  es->StartPointNrNumFld->SetValue(1);
  List(es->CtrlNumGrid, {0.5, 0.75});
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  es->WriteToXML(node);
  auto* copy = m.AddForm<TOperEnvSchedForm>("Copy", {});
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_TRUE(copy->VcLimitsRBtnFld->Checked());
  EXPECT_FALSE(copy->NoLimitsRBtnFld->Checked());
  EXPECT_DOUBLE_EQ(Val(copy->q_or_VcmaxFld), 180);
  EXPECT_DOUBLE_EQ(Val(copy->Zpqmin0), 1000);
  EXPECT_DOUBLE_EQ(Val(copy->StartPointNrNumFld), 1);
  EXPECT_EQ(copy->OperEncSchedCtrlCompCBoxFld->Text(), "Ctrl");
  EXPECT_FALSE(copy->EnvCtrlActive->Checked());
  for (auto [a, b] : {std::pair{es->PNumGrid, copy->PNumGrid},
                      {es->VNumGrid, copy->VNumGrid},
                      {es->CtrlNumGrid, copy->CtrlNumGrid}}) {
    // The lengths must agree before the values are compared, or the loop could read past the end
    // of the shorter list.
    ASSERT_EQ(SeriesListLength(b), SeriesListLength(a));
    for (int32_t i = 0; i < SeriesListLength(a); ++i)
      EXPECT_DOUBLE_EQ(SeriesListValue(b, i), SeriesListValue(a, i));
  }
  // The copy generates the same envelope.
  copy->FormShow(nullptr);
  // The document carried a start point of 1; back at 0, the count compares with the 19 points of
  // the original settings. The copy writes to the same flight table, so Rows still reads the right
  // one.
  copy->StartPointNrNumFld->SetValue(0);
  ASSERT_TRUE(copy->ApplyEnvelope());
  EXPECT_EQ(Rows(), 19);
}

TEST_F(OperEnv, WithoutOutputOnLimitsSweepsKeepToListValuesInsideTheLimits) {
  es->OutpOnLimitsCheckFld->SetChecked(false);
  ASSERT_TRUE(es->ApplyEnvelope());
  // The inserted altitudes are gone as well as the limit speeds. At 3000 m the limits 0.28175 and
  // 0.62705 leave 0.4 and 0.6; at 0 m the lower limit does not act, so the sweep starts at 0.
  const std::map<double, std::vector<double>> expected{
      {0, {0, 0.2, 0.4}}, {3000, {0.4, 0.6}}, {6000, {0.4, 0.6}}, {9000, {0.6, 0.8}}};
  const std::map<double, std::vector<double>> got = Sweeps();
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [zp, machs] : expected) {
    ASSERT_TRUE(got.count(zp)) << zp;
    ASSERT_EQ(got.at(zp).size(), machs.size()) << zp;
    for (size_t i = 0; i < machs.size(); ++i)
      EXPECT_NEAR(got.at(zp)[i], machs[i], 1e-12) << zp << " #" << i;
  }
}

TEST_F(OperEnv, StepsToTheNextListValueOrTheEnd) {
  TNumGrid* g = es->VNumGrid; // 0, 0.2, 0.4, 0.6, 0.8 in rows 1..5 (ascending)
  // The step goes to the next list value strictly beyond the current one, but not past End. From
  // 0.6 the next value would be 0.8 in row 5, so End cuts it to 0.7 while the index stays 5. Once
  // at End the value holds and the index is 6, one past the last row.
  struct Case {
    double Cur, End;
    bool Ascending;
    double Next;
    int32_t Index;
  } cases[] = {
      {0.1, 0.7, true, 0.2, 2},
      {0.2, 0.7, true, 0.4, 3},
      {0.6, 0.7, true, 0.7, 5},
      {0.7, 0.7, true, 0.7, 6},
  };
  for (const Case& c : cases) {
    double v = c.Cur;
    // Starts outside the list, so the expected index has to come from the call.
    int32_t i = -1;
    es->GotoNextDiscreteIncrementorLimitPointvalue(g, v, c.Ascending, c.End, i);
    EXPECT_NEAR(v, c.Next, 1e-12) << c.Cur;
    EXPECT_EQ(i, c.Index) << c.Cur;
  }
}

TEST_F(OperEnv, TheControlListOffersInputPowerRotorSpeedAndThrustControls) {
  // Input controls, power controls, rotor speed and thrust controls by
  // class; other controls and the scheduler itself are not offered. Sorted
  // by name.
  m.AddForm<TRotorSpeedCtrlForm>("Nctrl", {ltCtrlout});
  m.AddForm<TThrustCtrlForm>("FNctrl", {ltCtrlout});
  // Added only to be left out of the offered names, like the scheduler of the fixture itself.
  m.AddForm<TSchedEqCtrlForm>("Sched", {});
  auto* pc = m.AddForm<TGenPwrCtrlSchedForm>("PC", {});
  TStringList items;
  es->FillControlNames(&items);
  std::vector<std::string> names;
  for (int32_t i = 0; i < items.Count(); ++i)
    names.push_back(items.Strings(i));
  EXPECT_EQ(names, (std::vector<std::string>{"Ctrl", "FNctrl", "Nctrl", "Other", "PC"}));

  // The power codes of the control list go into the power control's table.
  es->VcLimitsRBtnFld->SetChecked(false);
  es->NoLimitsRBtnFld->SetChecked(true);
  // One altitude and no speed sweep leave one point per power code, so rows 1 to 3 hold 50, 75 and
  // 100.
  List(es->PNumGrid, {0});
  es->EnvVactive->SetChecked(false);
  es->EnvCtrlActive->SetChecked(true);
  es->OperEncSchedCtrlCompCBoxFld->SetText("PC");
  List(es->CtrlNumGrid, {50, 75, 100});
  ASSERT_TRUE(es->ApplyEnvelope()) << zol::LastDialogText();
  TNumGrid* t = pc->TransGrid;
  ASSERT_EQ(t->RowCount() - 1, 3);
  for (int32_t r = 1; r <= 3; ++r)
    EXPECT_NEAR(static_cast<double>(t->DValues(1, r)), 25 + 25 * r, 1e-12);
  EXPECT_TRUE(pc->TransEnable->Checked());
}

} // namespace
} // namespace zol::test
