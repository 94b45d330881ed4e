// The heat sink: an external row against a hand solution of the wall
// balance, the Reynolds, Prandtl and Nusselt numbers of a rotating surface,
// user rows, the other-sink table and its cross-link refusal, the read-only
// cells, and an inlet -> duct -> nozzle model whose duct cools into the sink
// at design, off design and in a transient.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/HeatSink.h"
#include "source/components/Inlet.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

class HeatSinkRows : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  THeatSinkform* sink = nullptr;
  TNumGrid* g = nullptr;

  void SetUp() override {
    sink = dynamic_cast<THeatSinkform*>(t.Add("THeatSinkForm", "Sink"));
    ASSERT_NE(sink, nullptr);
    g = sink->ExtHXNumGrid;
    sink->ExtHXEnabledCheckFld->SetChecked(true);
    sink->T_heatsink = 600;
    // A 2 m2, k_gas 0.025, D 0.5 m and Nu 100: h 5 W/m2K; a wall of 0.01 m
    // and k 1: hc 100; emissivity 0.8.
    Row({{ehCond, "Custom outside conditions"},
         {ehTamb, "288.15"},
         {ehA, "2"},
         {ehD, "0.5"},
         {ehKgas, "0.025"},
         {ehNuExpr, "100"},
         {ehDmat, "0.01"},
         {ehKmat, "1"},
         {ehEps, "0.8"}});
  }
  void Row(std::initializer_list<std::pair<int, const char*>> Cells, int R = 1) {
    if (g->RowCount() <= R) g->SetRowCount(R + 1);
    for (auto [c, text] : Cells)
      g->SetCells(c, R, text);
  }
  double Cell(int C, int R = 1) { return static_cast<double>(g->DValues(C, R)); }
};

} // namespace

TEST_F(HeatSinkRows, WallBalanceWithConvectionConductionAndRadiation) {
  ASSERT_TRUE(sink->CalcExternalQ()) << AllMessages();
  EXPECT_NEAR(sink->Twall_ext, 548.910, 0.01);
  EXPECT_NEAR(sink->Qext_conv, -2607.6, 0.2);
  EXPECT_NEAR(sink->Qext_rad, -7610.4, 0.5);
  EXPECT_NEAR(sink->Qext_total, -10218.0, 0.5);
  // The heat leaves the sink through the wall.
  EXPECT_NEAR(sink->Qext_total, -100 * 2 * (600 - sink->Twall_ext), 0.5);
  EXPECT_NEAR(Cell(ehH), 5, 1e-9);
  EXPECT_NEAR(Cell(ehQ), sink->Qext_total, 5); // as the cell shows it
  EXPECT_NEAR(Cell(ehTwall), sink->Twall_ext, 1e-3);
  // Without radiation the wall is the weighted mean of both sides.
  sink->Qext_total = sink->Qext_conv = sink->Qext_rad = 0;
  Row({{ehEps, "0"}});
  ASSERT_TRUE(sink->CalcExternalQ()) << AllMessages();
  const double Tw0 = (100 * 600 + 5 * 288.15) / 105;
  EXPECT_NEAR(sink->Twall_ext, Tw0, 1e-9);
  EXPECT_EQ(sink->Qext_rad, 0);
  EXPECT_NEAR(sink->Qext_total, -100 * 2 * (600 - Tw0), 1e-6);
}

TEST_F(HeatSinkRows, ReynoldsPrandtlAndNusseltOfARotatingSurface) {
  auto* shaft = t.Model->Dynamics.AddShaft(std::make_unique<TShaft>(0, "1", 3000, 0));
  shaft->Nt = 3000;
  Row({{ehShaft, "1"},
       {ehRho, "1.2250"},
       {ehMu, "1.79e-5"},
       {ehCp, "1004.5"},
       {ehNuExpr, "0.023*RE^0.8*PR^0.4"}});
  ASSERT_TRUE(sink->CalcExternalQ()) << AllMessages();
  EXPECT_NEAR(sink->Re_ext, 2.6875e6, 0.0001e6);
  EXPECT_NEAR(sink->Pr_ext, 0.7192, 0.0001);
  EXPECT_NEAR(Cell(ehNu), 2805.1, 0.2);
  // A shaft suffix that names no shaft stops the pass.
  Row({{ehShaft, "HP"}});
  EXPECT_FALSE(sink->CalcExternalQ());
  EXPECT_NE(AllMessages().find("No or invalid shaft nr. or suffix (HP)"), std::string::npos);
}

TEST_F(HeatSinkRows, UserRowsAndMissingDataOfComputedRows) {
  struct {
    const char *D, *dmat, *kmat;
    bool user, ok;
    const char* message;
  } const cases[] = {
      // A user row without length or wall has no wall: the user's Q.
      {"0", "0", "0", true, true, ""},
      {"0", "0.01", "1", false, false, "Characteristic length for Re or Nu"},
      {"0.5", "0", "1", false, false, "Wall thickness and material conductivity"},
      {"0.5", "0.01", "0", false, false, "Wall thickness and material conductivity"},
  };
  for (const auto& c : cases) {
    DialogScope fresh;
    Row({{ehD, c.D}, {ehDmat, c.dmat}, {ehKmat, c.kmat}});
    g->SetDValues(ehQ, 1, -2000);
    g->SetCheckedStatus(ehUserQ, 1, c.user);
    sink->Qext_total = sink->Qext_conv = sink->Qext_rad = 0;
    EXPECT_EQ(sink->CalcExternalQ(), c.ok) << c.message;
    if (c.ok) {
      EXPECT_EQ(sink->Qext_total, -2000);
      EXPECT_EQ(sink->Qext_conv, 0);
      EXPECT_EQ(sink->Qext_rad, 0);
      EXPECT_EQ(sink->Twall_ext, 600);
    } else {
      EXPECT_NE(AllMessages().find(c.message), std::string::npos) << AllMessages();
    }
  }
}

TEST_F(HeatSinkRows, ReadOnlyCellsByRowKindAndSource) {
  Row({{ehCond, "Ambient/Flight conditions"}}, 2);
  g->SetRowCount(4);
  g->SetCheckedStatus(ehUserQ, 3, true);
  Row({{ehCond, "Custom outside conditions"}}, 3);
  // Rows: 1 custom, 2 ambient, 3 user, (4 empty).
  struct {
    int col;
    bool custom, ambient, user, empty;
  } const cases[] = {
      {ehCond, false, false, false, false},  {ehTamb, false, true, true, true},
      {ehRho, false, true, true, true},      {ehA, false, false, true, true},
      {ehNuExpr, false, false, true, true},  {ehRe, true, true, true, true},
      {ehTwall, true, true, true, true},     {ehQ, true, true, false, true},
      {ehUserQ, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sink->ExtCellReadOnly(c.col, 1), c.custom) << c.col;
    EXPECT_EQ(sink->ExtCellReadOnly(c.col, 2), c.ambient) << c.col;
    EXPECT_EQ(sink->ExtCellReadOnly(c.col, 3), c.user) << c.col;
    EXPECT_EQ(sink->ExtCellReadOnly(c.col, 4), c.empty) << c.col;
  }
  TNumGrid* o = sink->OtherHSHXNumGrid;
  o->SetRowCount(3);
  o->SetCells(ohName, 1, "Other");
  o->SetCells(ohName, 2, "Other");
  o->SetCheckedStatus(ohUserQ, 2, true);
  EXPECT_FALSE(sink->OtherCellReadOnly(ohH, 1));
  EXPECT_TRUE(sink->OtherCellReadOnly(ohQ, 1));
  EXPECT_TRUE(sink->OtherCellReadOnly(ohH, 2));
  EXPECT_FALSE(sink->OtherCellReadOnly(ohQ, 2));
  EXPECT_FALSE(sink->OtherCellReadOnly(ohName, 2));
  o->SetCells(ohName, 1, "");
  EXPECT_TRUE(sink->OtherCellReadOnly(ohH, 1));
}

namespace {

// Two sinks, A naming B in its other-sink table.
class HeatSinkPair : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  THeatSinkform *a = nullptr, *b = nullptr;
  void SetUp() override {
    a = dynamic_cast<THeatSinkform*>(t.Add("THeatSinkForm", "SinkA"));
    b = dynamic_cast<THeatSinkform*>(t.Add("THeatSinkForm", "SinkB"));
    ASSERT_TRUE(a && b);
    a->HXtoOtherHSenabledCheckFld->SetChecked(true);
    a->OtherHSHXNumGrid->SetCells(ohName, 1, "SinkB");
    a->OtherHSHXNumGrid->SetCells(ohH, 1, "10");
    a->T_heatsink = 500;
    b->T_heatsink = 600;
  }
};

} // namespace

TEST_F(HeatSinkPair, TheOtherSinkGetsExactlyTheNegativeOfWhatThisOneBooks) {
  struct {
    bool user;
    double Q;
  } const cases[] = {{false, 1000}, {true, 300}};
  for (const auto& c : cases) {
    a->OtherHSHXNumGrid->SetCheckedStatus(ohUserQ, 1, c.user);
    a->OtherHSHXNumGrid->SetDValues(ohQ, 1, 300);
    b->Q_from_otherhs_total = 0;
    ASSERT_TRUE(a->CalcOtherHeatSinksQ()) << AllMessages();
    EXPECT_DOUBLE_EQ(a->Q_to_otherhs_total, c.Q) << c.user;
    EXPECT_DOUBLE_EQ(b->Q_from_otherhs_total, -c.Q) << c.user;
  }
  // A row naming no heat sink stops the pass.
  a->OtherHSHXNumGrid->SetCells(ohName, 1, "Nothing");
  EXPECT_FALSE(a->CalcOtherHeatSinksQ());
  EXPECT_NE(AllMessages().find("Invalid heat sink component ('Nothing')"), std::string::npos);
}

TEST_F(HeatSinkPair, CrossLinkedSinksAreRefused) {
  EXPECT_TRUE(a->CheckComponent(cmDesign)) << AllMessages();
  b->HXtoOtherHSenabledCheckFld->SetChecked(true);
  b->OtherHSHXNumGrid->SetCells(ohName, 1, "SinkA");
  EXPECT_FALSE(a->CheckComponent(cmDesign));
  EXPECT_NE(AllMessages().find("are cross-linked"), std::string::npos);
  // Either link disabled: accepted.
  b->EnabledCheckFld->SetChecked(false);
  EXPECT_TRUE(a->CheckComponent(cmDesign));
}

namespace {

// Inlet -> duct -> nozzle; the duct's gas gives 50 kW to the sink ("User
// spec Q" -50 kW into the gas), the sink loses it outside through h 20 and
// hc 100 over 50 m2 (UA 833.33 W/K) to 288.15 K.
class HeatSinkModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TDuctForm* duct = nullptr;
  TExhNozzleForm* nozzle = nullptr;
  THeatSinkform* sink = nullptr;
  static constexpr double Tsettled = 288.15 + 50000 / (50 / (1.0 / 20 + 1.0 / 100));

  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    duct = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Duct"));
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 9}});
    sink = dynamic_cast<THeatSinkform*>(t.Add("THeatSinkForm", "Sink"));
    ASSERT_TRUE(duct && sink);
    t.Connect(inlet, ltOut1, duct, ltIn1);
    t.Connect(duct, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    inlet->ModelOpt->SetItemIndex(1);
    inlet->Wdes->SetValue(10);
    t.SetDesignFlight(0, 0.3);
    t.SetOffDesignFlight(0, 0.3);
    duct->dprel1des->SetValue(0.02);
    duct->HeatSinkFlow1EnabledCheckFld->SetChecked(true);
    TNumGrid* hg = duct->Flow1HeatSinkNumGrid;
    hg->SetCells(hsName, 1, "Sink");
    hg->SetCheckedStatus(hsUserSpecQ, 1, true);
    hg->SetCells(hsQtotal, 1, "-50000");
    sink->ExtHXEnabledCheckFld->SetChecked(true);
    TNumGrid* g = sink->ExtHXNumGrid;
    const std::pair<int, const char*> cells[] = {{ehCond, "Custom outside conditions"},
                                                 {ehTamb, "288.15"},
                                                 {ehA, "50"},
                                                 {ehD, "1"},
                                                 {ehKgas, "1"},
                                                 {ehNuExpr, "20"},
                                                 {ehDmat, "0.01"},
                                                 {ehKmat, "1"},
                                                 {ehEps, "0"}};
    for (auto [c, text] : cells)
      g->SetCells(c, 1, text);
    sink->HeatSinkMassNumFld->SetValue(100);
    sink->HeatSinkCpNumFld->SetValue(500);
  }
  double GasHeat() const { return duct->Out1.W * duct->Out1.H - duct->In1.W * duct->In1.H; }
  double SinkError() const { return t.Model->Error[sink->ierrorQ]; }
};

} // namespace

TEST_F(HeatSinkModel, SettlesAtDesignOffDesignAndInATransient) {
  ASSERT_TRUE(t.Model->CalcDesignPoint("Design", false, false, true, true)) << AllMessages();
  EXPECT_NEAR(sink->T_heatsink, Tsettled, 0.01);
  EXPECT_NEAR(GasHeat(), -50000, 1);
  EXPECT_NEAR(SinkError(), 0, 1e-4);

  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_NEAR(sink->T_heatsink, Tsettled, 0.01);
  EXPECT_NEAR(GasHeat(), -50000, 1);
  EXPECT_NEAR(SinkError(), 0, 1e-4);

  // From 288.15 K with tau = m cp / UA = 60 s at 1 s steps: the backward
  // difference leaves (1 + 1/60)^-60 = 0.370924 of the difference after 60
  // steps (exp(-1) would be 0.367879).
  sink->TransInitTempNumFld->SetValue(288.15);
  TModelform* m = t.Model;
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmTransient, true));
  m->CalcMode = cmTransient;
  ASSERT_TRUE(m->InitTransient());
  EXPECT_EQ(sink->T_heatsink, 288.15);
  m->dt = 1;
  for (int step = 1; step <= 60; ++step) {
    m->TransTime += 1;
    m->Dynamics.StepTime(1);
    ASSERT_TRUE(m->CalcNewState(cmTransient, false)) << step << AllMessages();
  }
  const double left = (Tsettled - sink->T_heatsink) / (Tsettled - 288.15);
  EXPECT_NEAR(left, 0.370924, 2e-4);
  EXPECT_NEAR(sink->Qdyn, 100 * 500 * sink->T_heatsinkdot, 1e-9);
}

TEST_F(HeatSinkModel, DisabledOrUnfedSinksKeepTheirStateAtOne) {
  struct {
    bool enabled, fed;
  } const cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    sink->EnabledCheckFld->SetChecked(c.enabled);
    sink->ExtHXEnabledCheckFld->SetChecked(c.fed);
    duct->HeatSinkFlow1EnabledCheckFld->SetChecked(c.fed);
    ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
    EXPECT_NEAR(t.Model->State[sink->istateT], 1, 1e-9);
    EXPECT_NEAR(SinkError(), 0, 1e-9);
    if (!c.enabled) {
      EXPECT_EQ(sink->T_heatsink, 0);
    }
    EXPECT_EQ(sink->Heatfluxcount, 0);
  }
}

TEST_F(HeatSinkModel, OutputsOfTheSink) {
  for (TCheckFld* c : {sink->Otheatsink, sink->OTwallext, sink->Oqext, sink->Oqexths,
                       sink->Oqextconvcond, sink->Oqextrad, sink->Oqdyn})
    c->SetChecked(true);
  ASSERT_TRUE(t.Model->CalcDesignPoint("Design", false, false, true, true)) << AllMessages();
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  for (const char* name : {"Theatsink_hs", "Twall_ext_hs", "Qext_total_hs", "Qexths_total_hs",
                           "Qext_conv_hs", "Qext_rad_hs", "Qdynamic_hs"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  const int32_t i = a.GetOutputParameterArrayIndex("Qext_total_hs");
  ASSERT_GE(i, 0);
  // All of the duct's heat leaves outside (kW, as the array shows it): the
  // sums of the pass are posted although the pass closes them after the
  // outputs are taken.
  EXPECT_NEAR(a[i].Value, -50, 1e-3);
}

TEST_F(HeatSinkRows, Column0DropDownWritesTheChosenConditionsIntoItsCell) {
  auto select = [this](int C, int R) {
    g->SetRow(R);
    g->SetCol(C);
  };
  select(ehA, 1);
  EXPECT_FALSE(sink->ExtCondComboBox->Visible());
  EXPECT_FALSE(g->Columns()->Items(ehA)->ReadOnly());
  select(ehCond, 1);
  ASSERT_TRUE(sink->ExtCondComboBox->Visible());
  EXPECT_EQ(sink->ExtCondComboBox->Text(), "Custom outside conditions");
  sink->ExtCondComboBox->SetItemIndex(0);
  sink->ExtCondComboBox->OnChange(sink->ExtCondComboBox);
  EXPECT_EQ(g->Cells(ehCond, 1), "Ambient/Flight conditions");
  EXPECT_FALSE(sink->ExtCondComboBox->Visible());
  // The outside gas of an ambient row comes from the flight conditions.
  select(ehTamb, 1);
  EXPECT_TRUE(g->Columns()->Items(ehTamb)->ReadOnly());
}
