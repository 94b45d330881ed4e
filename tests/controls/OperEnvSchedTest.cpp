// The operating envelope scheduler: the sweeps of a limited envelope
// against the standard atmosphere, the inserted limit altitudes, the tables
// it writes (points, breaks, the reset to the design point, the series
// options, the switches of other tables) and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "CaseCtrlTestComps.h"
#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "source/controls/FlyConModel.h"
#include "source/controls/InpCtrlForm.h"
#include "source/controls/OperEnvSched.h"
#include "source/controls/SeriesList.h"
#include "source/model/ModelForm.h"
#include "source/options/IterOptions.h"

namespace zol::test {
namespace {

class OperEnv : public ::testing::Test {
protected:
  DialogScope dialogs;
  TCtrlTestModel m;
  TModelFlyCon* fc = NewComponent<TModelFlyCon>(m.Model);
  TInpCtrlForm* ctrl = m.AddForm<TInpCtrlForm>("Ctrl", {ltCtrlout});
  TInpCtrlForm* other = m.AddForm<TInpCtrlForm>("Other", {ltCtrlout});
  TOperEnvSchedForm* es = m.AddForm<TOperEnvSchedForm>("Env", {});

  void SetUp() override {
    m.Model->FlightConditions = fc;
    m.SetCase(ctpStStSeries);
    SetAccuracy(1e-6);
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
    es->OperEncSchedCtrlCompCBoxFld->SetText("Ctrl");
    es->EnvCtrlActive->SetChecked(false);
    es->FormShow(nullptr);
  }
  void TearDown() override { m.Model->FlightConditions = nullptr; }

  void SetAccuracy(double A) {
    if (m.Model->IterOptions) m.Model->IterOptions->Acrcy->SetValue(A);
  }
  static void List(TNumGrid* G, std::vector<double> Values) {
    G->SetRowCount(G->FixedRows() + static_cast<int32_t>(Values.size()));
    for (size_t i = 0; i < Values.size(); ++i)
      G->SetDValues(0, G->FixedRows() + static_cast<int32_t>(i), Values[i]);
  }
  TNumGrid* Table() { return fc->TransGrid; }
  int32_t Rows() { return Table()->RowCount() - 1; }
  double Cell(int32_t Col, int32_t Row) { return static_cast<double>(Table()->DValues(Col, Row)); }
  // The speeds of the table grouped by altitude (rounded to 0.1 m).
  std::map<double, std::vector<double>> Sweeps(int32_t SpeedCol = fcMach) {
    std::map<double, std::vector<double>> s;
    for (int32_t r = 1; r <= Rows(); ++r)
      s[std::round(Cell(fcZp, r) * 10) / 10].push_back(Cell(SpeedCol, r));
    return s;
  }
};

TEST_F(OperEnv, LimitedSweepsFollowTheStandardAtmosphere) {
  ASSERT_TRUE(es->ApplyEnvelope());
  EXPECT_EQ(Rows(), 19);
  EXPECT_NEAR(es->Zp_Vmaxlimit_intersect, 7086.7, 1);
  const std::map<double, std::vector<double>> sweeps = Sweeps();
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
      EXPECT_NEAR(Cell(fcTs, r), 249.15, 0.01);
      EXPECT_NEAR(Cell(fcPs, r), 47181.0, 1);
      EXPECT_NEAR(Cell(fcTt, r), 267.089, 0.01);
      EXPECT_NEAR(Cell(fcPt, r), 60179.5, 1);
    }
  EXPECT_TRUE(es->EnvelopeApplied);
  EXPECT_TRUE(AnyMessageContains("19 data points (+ 0 initial pts)\r\ngenerated in\r\n\r\n"
                                 "Ambient/Flight condition\r\n\r\ndata transient input tables"));
}

} // namespace
} // namespace zol::test
