// The physical extras of the gas-path base on a real model: bleeds and their
// controls, heat soak, volume dynamics, heat sinks, the heat-addition
// pressure loss and statics from an area, and the report lines of the
// effects.
#include <gtest/gtest.h>

#include <cmath>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/gas/GasProps.h"

using namespace zol::test;

namespace {

// Every test starts from a prepared model in which a source feeds the duct "Burner" at station 2.
// The ID text "B" ends up as the suffix of the duct's output names, as in "Wbld5_B". If Prepare
// fails, the fatal assertion in SetUp keeps the test body from running.
class GasioEffects : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TGasioTestDuct* duct = nullptr;

  void SetUp() override {
    src = t.Source("Inlet", 2);
    duct = t.Add<TGasioTestDuct>("Burner", {{ltIn1, 2}});
    t.Connect(src, ltOut1, duct, ltIn1);
    duct->ID->SetText("B");
    ASSERT_TRUE(t.Prepare());
  }
  // Returns an empty string when nothing was reported, so a comparison fails normally instead of
  // calling back() on an empty vector.
  std::string LastMessage() {
    const auto texts = MessageTexts();
    return texts.empty() ? std::string() : texts.back();
  }
  // Row 0 is the header, so bleeds start at row 1. The grid only grows, and cells other than
  // number and type keep what they held.
  void BleedRow(int Row, const char* Nr, const char* Type) {
    TNumGrid* g = duct->BleedsGrid;
    if (g->RowCount() <= Row) g->SetRowCount(Row + 1);
    g->SetCells(bcNr, Row, Nr);
    g->SetCells(bcType, Row, Type);
  }
};

// ---- bleeds -----------------------------------------------------------------------------------

TEST_F(GasioEffects, ANewBleedsGridHasOneNumberedRowOfTypeNone) {
  // Two rows are the header plus one bleed.
  EXPECT_EQ(duct->BleedsGrid->RowCount(), 2);
  EXPECT_EQ(duct->BleedsGrid->Cells(bcNr, 1), "1");
  EXPECT_EQ(duct->BleedsGrid->Cells(bcType, 1), "None");
}

TEST_F(GasioEffects, DuplicateBleedNumbersKeepTheFormOpen) {
  BleedRow(1, "3", "Flow W Constant");
  // The leading blank and the type "None" are deliberate: " 3" still equals "3", and a row without
  // a bleed takes part in the number check too.
  BleedRow(2, " 3", "None");
  // Clearing the result first makes sure the check below sees only what the OK click did.
  duct->SetModalResult(mrNone);
  duct->OKbtnClick(duct);
  EXPECT_NE(duct->ModalResult(), mrOk);
  EXPECT_EQ(LastMessage(), "Duplicate Bleed nrs. not allowed");
  EXPECT_EQ(duct->PageControl1->ActivePage(), duct->BleedsTSheet);
  BleedRow(2, "4", "None");
  EXPECT_TRUE(duct->CheckBleedNumbers());
}

TEST_F(GasioEffects, AnExternallyControlledBleedBindsToTheControlOfItsNumber) {
  BleedRow(1, "5", "Externally Controlled");
  auto* ctrl = t.Add<TBldCtrlForm>("BleedControl", {{ltCtrlout}});
  auto* other = t.Add<TBldCtrlForm>("OtherControl", {{ltCtrlout}});
  // With two controls present, a binding to the first or to the last one found would not be
  // enough; the number 5 has to decide.
  ctrl->BleedNr->SetValue(5);
  other->BleedNr->SetValue(6);
  ASSERT_TRUE(duct->CreateBleeds());
  TBleed* b = t.Model->Dynamics.GetBleedbyNr(5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->BleedType, btControl);
  EXPECT_EQ(b->Comp, duct);
  // The bleed refers to its control through the interface. The cast yields the interface pointer
  // of the form, which may differ from the form's own address.
  EXPECT_EQ(b->CtrlForm, static_cast<IBleedControl*>(ctrl));
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(GasioEffects, ABleedWithoutItsControlWarnsAndCancelAborts) {
  BleedRow(1, "5", "Externally Controlled");
  auto* ctrl = t.Add<TBldCtrlForm>("BleedControl", {{ltCtrlout}});
  // A control does exist, but for number 6, so bleed 5 stays unmatched.
  ctrl->BleedNr->SetValue(6);
  const std::string warning =
      "No control found for nr. 5control Bleed in \r" + duct->IDstr() + "\r(Cancel to abort)";
  // OK goes on with the bleed unbound.
  ASSERT_TRUE(duct->CreateBleeds());
  EXPECT_EQ(LastMessage(), warning);
  EXPECT_EQ(dialogs.Log().back().HelpContext, 85401);
  EXPECT_EQ(t.Model->Dynamics.GetBleedbyNr(5)->CtrlForm, nullptr);
  // Drops the bleed made by the first call, so the second call starts from an empty list as the
  // first one did.
  t.Model->Dynamics.Clear();
  // The answer must be queued before the call that raises the warning. Here it makes CreateBleeds
  // return false instead of going on with an unbound bleed.
  zol::QueueDialogAnswer(mrCancel);
  EXPECT_FALSE(duct->CreateBleeds());
}

TEST_F(GasioEffects, BleedOutputsFollowTheModelsBleedsAcrossAReset) {
  BleedRow(1, "5", "Flow W Constant");
  // Row 2 has a number but the type "None". It creates no bleed, hence the list size of 1 and the
  // absent "Wbld6_B" below.
  BleedRow(2, "6", "None");
  duct->Owbleed->SetChecked(true);
  duct->Opbleed->SetChecked(true);
  ASSERT_TRUE(duct->CreateBleeds());
  EXPECT_EQ(t.Model->Dynamics.Bleeds.size(), 1u);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  auto& a = t.Model->OutputParameterArray;
  // An output name joins the quantity, the bleed number and the duct's ID; a negative index means
  // that the name is not in the list.
  EXPECT_GE(a.GetOutputParameterArrayIndex("Wbld5_B"), 0);
  EXPECT_GE(a.GetOutputParameterArrayIndex("Pbld5_B"), 0);
  EXPECT_LT(a.GetOutputParameterArrayIndex("Wbld6_B"), 0);
  // The model frees its bleeds at a reset: the rows no longer reach them.
  t.Model->Dynamics.Clear();
  EXPECT_EQ(duct->RowBleed(1), nullptr);
  // The outputs are set up again by this calculation. As row 1 no longer leads to a bleed,
  // "Wbld5_B" disappears although both output boxes are still checked.
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_LT(a.GetOutputParameterArrayIndex("Wbld5_B"), 0);
}

// In the table true means blank. A constant flow keeps W and the dH fraction, a constant fraction
// keeps both fraction cells, external control keeps only the dH fraction, and "None" blanks all
// three. The number cell stays visible for each of these types.
TEST_F(GasioEffects, BleedCellsThatDoNotApplyToTheTypeAreBlank) {
  struct Case {
    const char* Type;
    bool W, Frac, dH;
  };
  for (const Case& c : {Case{"None", true, true, true}, Case{"Flow W Constant", false, true, false},
                        Case{"Fraction constant", true, false, false},
                        Case{"Externally Controlled", true, true, false}}) {
    BleedRow(1, "1", c.Type);
    EXPECT_EQ(duct->BleedCellBlank(bcW, 1), c.W) << c.Type;
    EXPECT_EQ(duct->BleedCellBlank(bcFrac, 1), c.Frac) << c.Type;
    EXPECT_EQ(duct->BleedCellBlank(bcdHFrac, 1), c.dH) << c.Type;
    EXPECT_FALSE(duct->BleedCellBlank(bcNr, 1));
  }
}

// ---- heat soak --------------------------------------------------------------------------------

TEST_F(GasioEffects, TheMaterialTimeConstantFollowsTheFilmCoefficient) {
  // The design call fills Wdes and Cpdes, and the later calls use them as reference, so these
  // variables must live through the whole test.
  double Wdes = 0, Cpdes = 0, U = -1, FC = -1;
  const double tau = duct->TmaterialTau(cmDesign, 10, 1000, 1, 0.78, 1, 470, 0.01, 50,
                                        StdAirComposition, Wdes, Cpdes, U, FC);
  EXPECT_EQ(Wdes, 10);
  EXPECT_DOUBLE_EQ(Cpdes, GetCp(StdAirComposition, 1000));
  EXPECT_DOUBLE_EQ(FC, 0.78);
  // Film and material resistances add up in series: 1/0.78 + 0.01/(2*50) = 1.28215, which gives U
  // = 0.77994. With a contact area of 1 the time constant is then 470/0.77994, about 602.6.
  EXPECT_DOUBLE_EQ(U, 1 / (1 / 0.78 + 0.01 / 100));
  EXPECT_DOUBLE_EQ(tau, 470 / U);
  // Off design the film coefficient scales with the flow to the power 0.8.
  duct->TmaterialTau(cmSteadyState, 5, 1000, 1, 0.78, 1, 470, 0.01, 50, StdAirComposition, Wdes,
                     Cpdes, U, FC);
  // Half the design flow gives 0.78 * 0.5^0.8, about 0.448.
  EXPECT_DOUBLE_EQ(FC, 0.78 * std::pow(0.5, 0.8));
  // No film coefficient, or no contact surface: nothing is exchanged.
  for (double fc : {0.0, 0.78}) {
    // The first pass has no film coefficient but an area of 1, the second has the coefficient but
    // no area, so each cause is tested by itself. The result 1e12 acts as an endlessly slow
    // response.
    const double area = fc == 0 ? 1.0 : 0.0;
    EXPECT_EQ(duct->TmaterialTau(cmSteadyState, 10, 1000, area, fc, 1, 470, 0.01, 50,
                                 StdAirComposition, Wdes, Cpdes, U, FC),
              1e12);
  }
}

TEST_F(GasioEffects, HeatSoakIsZeroInASteadyStateAndHeatsTheGasInATransient) {
  duct->HeatX->SetChecked(true);
  ASSERT_TRUE(duct->CalcInit());
  // CalcInit has to run with HeatX checked before this number is read, since the heat soak calls
  // below are made with it.
  const int nr = duct->HeatSoakTFnr;
  ASSERT_GE(nr, 0);
  double Wdes = 0, Cpdes = 0, Tm = 0, Q = -1, Tau = 0, U = 0, FC = 0;
  // The captured variables carry the design flow, the design Cp and the material temperature from
  // one call to the next. The order design, steady state, transient is therefore part of the test:
  // the first two leave the material at 1000 K for the transient to start from.
  auto soak = [&](TCalcMode Mode, double Tgas, TGasconditions& Out) {
    TGasconditions in = AirState(Tgas, 1e6, 10), avg = in;
    return duct->CalcHeatSoakageEffect(Mode, nr, 10, Tgas, 1, 0.78, 1, 470, 0.01, 50, in, Out, avg,
                                       Wdes, Cpdes, Tm, Q, Tau, U, FC);
  };
  for (TCalcMode mode : {cmDesign, cmSteadyState}) {
    TGasconditions out = AirState(1000, 1e6, 10);
    ASSERT_TRUE(soak(mode, 1000, out));
    EXPECT_EQ(Q, 0);
    EXPECT_EQ(out.Tt, 1000);
    EXPECT_EQ(Tm, 1000);
  }
  // The gas cools by 200 K; the material lags behind and heats it.
  t.Model->dt = 0.1;
  // The exit state starts at the new gas temperature. With a time constant in the order of 600 s
  // and a step of 0.1 s the material can follow only slightly, so it ends between 800 and 1000 K.
  TGasconditions out = AirState(800, 1e6, 10);
  const double H0 = out.H;
  ASSERT_TRUE(soak(cmTransient, 800, out));
  EXPECT_GT(Tm, 800);
  EXPECT_LT(Tm, 1000);
  EXPECT_DOUBLE_EQ(Q, U * 1 * (Tm - 800));
  EXPECT_GT(Q, 0);
  // The heat is spread over the flow of 10, so the specific enthalpy rises by Q/10.
  EXPECT_DOUBLE_EQ(out.H, H0 + Q / 10);
  EXPECT_GT(out.Tt, 800);
  // Within the iteration's tolerance of the temperature of that enthalpy.
  EXPECT_NEAR(GetH(StdAirComposition, out.Tt), out.H, 1.0 * GetCp(StdAirComposition, 800));
}

TEST_F(GasioEffects, HeatSoakOffDesignWithoutDesignValuesAsksForADesignPoint) {
  duct->HeatX->SetChecked(true);
  ASSERT_TRUE(duct->CalcInit());
  // Zero design flow and Cp are what a caller has when no design calculation has filled them. The
  // off-design scaling then has no reference, so the call reports this and returns false.
  double Wdes = 0, Cpdes = 0, Tm = 0, Q = 0, Tau = 0, U = 0, FC = 0;
  EXPECT_FALSE(duct->CalcHeatSoak(cmSteadyState, duct->HeatSoakTFnr, 10, 900, 1, 0.78, 1, 470, 0.01,
                                  50, StdAirComposition, Wdes, Cpdes, Tm, Q, Tau, U, FC));
  EXPECT_NE(LastMessage().find("run a design point first"), std::string::npos);
  EXPECT_NE(LastMessage().find(duct->IDstr()), std::string::npos);
}

// ---- volume dynamics ------------------------------------------------------------------------

TEST_F(GasioEffects, VolumeDynamicsStoresMassWhileThePressureRises) {
  duct->Voldyn->SetChecked(true);
  ASSERT_TRUE(duct->CalcInit());
  const int n1 = duct->VoldynTFnr1, n2 = duct->VoldynTFnr2;
  const TGasComposition air = StdAirComposition;
  TGasiocompform::TVdynArgs a{.Vol = 1,
                              .Qin = 0,
                              .Tin = 500,
                              .RHin = CompositionDeltaH298(air, 500),
                              .Pin = 5e5,
                              .Win = 10,
                              .FARin = 0,
                              .Pout = 4.8e5,
                              .FARout = 0};
  // The values 7 and 3 are unlikely results, chosen to show what the steady call writes: it resets
  // Mdot to 0 but leaves Hout at 7.
  double Tout = 500, Hout = 7, Wout = 10, Mdot = 3;
  // A steady state stores nothing and leaves the exit to the caller.
  ASSERT_TRUE(
      duct->CalcVdynamics(cmSteadyState, n1, n2, a, air, air, Tout, Hout, Wout, Mdot, false));
  EXPECT_EQ(Mdot, 0);
  EXPECT_EQ(Tout, 500);
  EXPECT_EQ(Hout, 7);
  EXPECT_EQ(Wout, 10);

  // Both pressures rise by 1e4 Pa in 0.1 s: dm/dt = dP/dt V / (gamma R T).
  t.Model->dt = 0.1;
  // The steady call above set the starting pressures of 5e5 and 4.8e5 Pa, so it must come before
  // these changes; the transient works with the difference.
  a.Pin = 5.1e5;
  a.Pout = 4.9e5;
  ASSERT_TRUE(duct->CalcVdynamics(cmTransient, n1, n2, a, air, air, Tout, Hout, Wout, Mdot, false));
  // dP/dt * V is 1e4/0.1 * 1 = 1e5, which gives a storage of roughly 0.5 out of the inflow of 10.
  // The 5 % margin leaves room for gas properties taken at a temperature other than 500 K.
  const double expected = 1e5 / (GetGamma(air, 500) * GetR(air) * 500);
  EXPECT_NEAR(Mdot, expected, 0.05 * expected);
  EXPECT_DOUBLE_EQ(Wout, 10 - Mdot);
  EXPECT_DOUBLE_EQ(Hout, GetH(air, Tout));
  // Compressing the stored gas warms it.
  EXPECT_GT(Tout, 500);
}

TEST_F(GasioEffects, MoreStorageThanInflowIsANegativeExitFlow) {
  duct->Voldyn->SetChecked(true);
  ASSERT_TRUE(duct->CalcInit());
  const TGasComposition air = StdAirComposition;
  // The fields are given in the order of the named initializer in the previous test: volume 1,
  // inflow 1 and both pressures at 5e5 Pa.
  TGasiocompform::TVdynArgs a{1, 0, 500, CompositionDeltaH298(air, 500), 5e5, 1, 0, 5e5, 0};
  double Tout = 500, Hout = 0, Wout = 1, Mdot = 0;
  ASSERT_TRUE(duct->CalcVdynamics(cmSteadyState, duct->VoldynTFnr1, duct->VoldynTFnr2, a, air, air,
                                  Tout, Hout, Wout, Mdot, false));
  t.Model->dt = 0.01;
  // A rise of 1e5 Pa in 0.01 s asks for a storage of about 50, far more than the inflow of 1, so
  // the exit flow must turn negative.
  a.Pin = a.Pout = 6e5;
  EXPECT_FALSE(duct->CalcVdynamics(cmTransient, duct->VoldynTFnr1, duct->VoldynTFnr2, a, air, air,
                                   Tout, Hout, Wout, Mdot, false));
  EXPECT_LT(Wout, 0);
  // Searching backwards from position 0 tests for a prefix, which leaves the flow value in the
  // message open.
  EXPECT_EQ(LastMessage().rfind("Negative Exit flow (=-", 0), 0u) << LastMessage();
  EXPECT_NE(LastMessage().find(") in vol. dyn. calculation in\r" + duct->IDstr()),
            std::string::npos);
  EXPECT_EQ(dialogs.Log().back().HelpContext, 81408);
  // With the last argument true a negative exit flow is accepted: the call succeeds and Wout still
  // equals inflow minus storage.
  EXPECT_TRUE(duct->CalcVdynamics(cmTransient, duct->VoldynTFnr1, duct->VoldynTFnr2, a, air, air,
                                  Tout, Hout, Wout, Mdot, true));
  EXPECT_DOUBLE_EQ(Wout, 1 - Mdot);
}

// ---- heat sinks ---------------------------------------------------------------------------------

class GasioHeatSink : public GasioEffects {
protected:
  // Adds one heat sink at 900 K against gas at 600 K, described by row 1 of the duct's grid. The
  // base SetUp must run first because it creates the duct that owns the grid.
  THeatSinkform* sink = nullptr;
  TNumGrid* g = nullptr;
  TGasconditions avg = AirState(600, 5e5, 10);
  void SetUp() override {
    GasioEffects::SetUp();
    sink = t.Add<THeatSinkform>("Sink", {}, ctNoLink);
    sink->T_heatsink = 900;
    g = duct->Flow1HeatSinkNumGrid;
    Row("Sink", false);
  }
  // The texts follow the column order of the grid, and the empty ones include the computed
  // columns. The 1234 in the heat column counts only when UserQ is true; otherwise the calculation
  // overwrites it.
  void Row(const char* Name, bool UserQ) {
    const char* cells[HeatSinkColCount] = {
        Name, "0.5", "0.1", "0.2", "", "0.05", "",     "0.023*RE^0.8*PR^0.4",   "", "0.005",
        "20", "",    "",    "0.8", "", "",     "1234", UserQ ? "TRUE" : "FALSE"};
    for (int c = 0; c < HeatSinkColCount; ++c)
      g->SetCells(c, 1, cells[c]);
  }
  // Starting q at -1 tells a written zero from no result. The call also fills in properties of
  // avg, such as Cp, so the fixture's state changes here.
  double Q(bool Book = true) {
    TGasconditions in = avg, out = avg;
    double q = -1;
    duct->CalcQheatsink(g, avg, in, out, q, Book);
    return q;
  }
  // An empty result means that no exception was raised.
  std::string Raised() {
    try {
      Q();
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  }
};

TEST_F(GasioHeatSink, ARowComputesConvectionConductionAndRadiation) {
  const TGasComposition air = StdAirComposition;
  const double mu = GetViscosity(air, 600), cp = GetCp(air, 600);
  const double rho = 5e5 / (GetR(air) * 600);
  // Velocity is flow / area / density, so the density cancels and Re comes down to 0.2 * 100 / mu.
  const double Re = 0.2 * (10 / 0.1 / rho) * rho / mu, Pr = mu * cp / 0.05;
  const double Nu = 0.023 * std::pow(Re, 0.8) * std::pow(Pr, 0.4);
  // Convection and conduction through the wall act in series; the wall alone conducts 20/0.005 =
  // 4000 per unit of area and temperature.
  const double htotal = 1 / (1 / (0.05 * Nu / 0.2) + 1 / (20 / 0.005));
  const double Qconv = 300 * 0.5 * htotal;
  // The wall on the gas side is cooler than the sink's 900 K by the drop over the conducting
  // layer. Radiation in the next line starts from this temperature, not from 900 K.
  const double Twall = 900 - Qconv / 0.5 / (20 / 0.005);
  const double Qrad = 0.5 * 0.8 * 5.67e-8 * (std::pow(Twall, 4) - std::pow(600.0, 4));
  const double q = Q();
  EXPECT_NEAR(duct->Re_hs, Re, 1e-9 * Re);
  EXPECT_NEAR(duct->Pr_hs, Pr, 1e-12);
  EXPECT_NEAR(q, Qconv + Qrad, 1e-9 * q);
  EXPECT_GT(Qrad, 0);
  EXPECT_DOUBLE_EQ(avg.Cp, cp);
  // The computed columns show the row's numbers.
  EXPECT_NEAR(static_cast<double>(g->DValues(hsQtotal, 1)), q, 1e-3 * q);
  EXPECT_NEAR(static_cast<double>(g->DValues(hsTwall, 1)), Twall, 1e-3 * Twall);
  EXPECT_NEAR(static_cast<double>(g->DValues(hsNu, 1)), Nu, 1e-3 * Nu);
  // The heat leaves the sink.
  EXPECT_EQ(sink->Heatfluxcount, 1);
  EXPECT_DOUBLE_EQ(sink->Qtotal, -q);
  // A caller that books in another round does not book twice.
  Q(false);
  EXPECT_EQ(sink->Heatfluxcount, 1);
}

TEST_F(GasioHeatSink, ADisabledSinkExchangesNothingAndIsNotBooked) {
  sink->EnabledCheckFld->SetChecked(false);
  EXPECT_EQ(Q(), 0);
  EXPECT_EQ(sink->Heatfluxcount, 0);
  EXPECT_EQ(sink->Qtotal, 0);
  // The computed wall temperature reads zero as well, so the grid shows no result for a disabled
  // sink.
  EXPECT_EQ(static_cast<double>(g->DValues(hsTwall, 1)), 0);
}

TEST_F(GasioHeatSink, UnknownSinksOtherComponentsAndBadExpressionsRaise) {
  // The "%s" in the name checks that it reaches the message unchanged and is not taken as a format
  // specifier.
  Row("No%sSink", false);
  EXPECT_EQ(Raised(), "Heat sink component No%sSink not found for calculating Q heat sink\r\nin " +
                          duct->IDstr());
  // The same row with the heat given by the user needs no sink.
  Row("No%sSink", true);
  EXPECT_EQ(Q(), 1234);
  // "Inlet" is the source made by the base fixture: a component that is found by name but has the
  // wrong type, which gives a different message from an unknown name.
  Row("Inlet", false);
  EXPECT_EQ(Raised(), "Component Inlet is not of type HeatSink\r\nin " + duct->IDstr());
  Row("Sink", false);
  g->SetCells(hsNuExpr, 1, "RE+");
  EXPECT_EQ(Raised(), "Cannot calculate Q heat sink from expression RE+\r\nin " + duct->IDstr());
  // A zero flow area divides by zero: the same failure, not a number passed on.
  g->SetCells(hsNuExpr, 1, "0.023*RE^0.8*PR^0.4");
  g->SetCells(hsAflow, 1, "0");
  EXPECT_NE(Raised().find("Cannot calculate Q heat sink"), std::string::npos);
}

// A TRUE in the user column swaps the roles: the total heat opens for input and the heat transfer
// area is locked. An empty name locks the area again, while the name and the user column are open
// in a normal row.
TEST_F(GasioHeatSink, CellsAreReadOnlyByColumnNameAndUserQ) {
  EXPECT_FALSE(duct->HeatSinkCellReadOnly(g, hsName, 1));
  EXPECT_FALSE(duct->HeatSinkCellReadOnly(g, hsUserSpecQ, 1));
  EXPECT_TRUE(duct->HeatSinkCellReadOnly(g, hsRe, 1));
  EXPECT_TRUE(duct->HeatSinkCellReadOnly(g, hsQtotal, 1));
  EXPECT_FALSE(duct->HeatSinkCellReadOnly(g, hsAht, 1));
  Row("Sink", true);
  EXPECT_FALSE(duct->HeatSinkCellReadOnly(g, hsQtotal, 1));
  EXPECT_TRUE(duct->HeatSinkCellReadOnly(g, hsAht, 1));
  Row("", false);
  EXPECT_TRUE(duct->HeatSinkCellReadOnly(g, hsAht, 1));
}

// ---- pressure loss and statics ----------------------------------------------------------------

TEST_F(GasioEffects, HeatAdditionInAConstantAreaDuctCostsTotalPressure) {
  TGasconditions in = AirState(800, 20e5, 20);
  // The statics come first because the pressure loss starts from the inlet's Mach number. Here the
  // speed is about 46 m/s, or Mach 0.08, just above the 0.05 asked for below.
  ASSERT_TRUE(duct->CalcStaticFromArea(in, "No area", 0.05));
  ASSERT_GT(in.Mach, 0.05);
  // The exit starts with the inlet's total pressure, so any difference afterwards is the loss from
  // heating.
  TGasconditions out = AirState(1400, in.Pt, 20);
  ASSERT_TRUE(duct->CalcFundamentalPressureLoss(in, out, 0.05));
  EXPECT_LT(out.Pt, in.Pt);
  EXPECT_GT(out.Mach, in.Mach);
  EXPECT_LT(out.Mach, 1);
  EXPECT_NEAR(out.V, out.Mach * GetSoundSpeed(StdAirComposition, out.Ts), 1e-3 * out.V);
  // The impulse function is conserved (no aerodynamic loss here).
  const double Fout =
      out.Ps * 0.05 * (1 + GetGamma(StdAirComposition, out.Ts) * out.Mach * out.Mach);
  // Fin is the inlet impulse, kept on the duct by the call above; the exit value Ps * A * (1 +
  // gamma * M^2) has to match it.
  EXPECT_NEAR(Fout, duct->Fin, 1e-6 * duct->Fin);
}

TEST_F(GasioEffects, HeatThatChokesTheDuctEndsWithMachOneExceeded) {
  // The same duct now carries 7.5 times the flow of the previous test, so the inlet is already
  // past Mach 0.5 and heating from 800 to 2400 K is more than it can pass.
  TGasconditions in = AirState(800, 20e5, 150);
  ASSERT_TRUE(duct->CalcStaticFromArea(in, "No area", 0.05));
  ASSERT_GT(in.Mach, 0.5);
  TGasconditions out = AirState(2400, in.Pt, 150);
  EXPECT_FALSE(duct->CalcFundamentalPressureLoss(in, out, 0.05));
  // Only the give-up message: the iteration stops at its limit, not at its step count.
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Mach 1 exceeded in combustor fundamental pressure "
                                     "loss\r\ncalculation. Suggest to increase combustor duct "
                                     "cross area."});
  EXPECT_EQ(dialogs.Log().back().Type, mtError);
}

TEST_F(GasioEffects, OnlyTheFourthStepPastMachOneGivesUp) {
  // Steps below Mach 1 between the overshoots neither count nor reset the count.
  const double steps[] = {1.2, 0.7, 1.0, 1.05, 3.0, 0.9, 1.01};
  const bool givesUp[] = {false, false, false, false, false, false, true};
  // The caller owns the count and passes it along. The steps 1.2, 1.05, 3.0 and 1.01 raise it to
  // 4, while exactly 1.0 does not count as an overshoot.
  int32_t n = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    double M = steps[i];
    EXPECT_EQ(duct->MachOneExceeded(M, n), givesUp[i]) << "step " << i;
    // An overshoot is pulled back to just below 1, also on the step that gives up; other values
    // are left alone.
    EXPECT_EQ(M, steps[i] > 1 ? 0.99999999999999 : steps[i]) << "step " << i;
    EXPECT_EQ(MessageTexts().size(), givesUp[i] ? 1u : 0u) << "step " << i;
  }
  EXPECT_EQ(n, 4);
  EXPECT_EQ(LastMessage(), "Mach 1 exceeded in combustor fundamental pressure loss\r\ncalculation. "
                           "Suggest to increase combustor duct cross area.");
}

TEST_F(GasioEffects, StaticsFromANegligibleAreaAreRefused) {
  TGasconditions s = AirState(500, 2e5, 5);
  // The text passed in becomes the first line of the error, followed by the duct's ID, so callers
  // can word the refusal to suit the area they check.
  EXPECT_FALSE(duct->CalcStaticFromArea(s, "Exit area too small", 1e-13));
  EXPECT_EQ(LastMessage(), "Exit area too small\r\n" + duct->IDstr());
  EXPECT_EQ(dialogs.Log().back().HelpContext, 80001);
}

// ---- report lines -------------------------------------------------------------------------------

TEST_F(GasioEffects, TheEffectsReportListsVolumeAndHeatSoakData) {
  TStringList lines;
  duct->GasDynHXToLines(&lines);
  // With neither effect switched on the report adds no lines, not even headings.
  EXPECT_EQ(lines.Count(), 0);
  duct->Voldyn->SetChecked(true);
  duct->HeatX->SetChecked(true);
  duct->GasDynHXToLines(&lines);
  std::vector<std::string> heads;
  // A heading is a line whose first colon is also its last character, which leaves out data lines
  // with a value behind the colon.
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Get(i).find(':') == lines.Get(i).size() - 1) heads.push_back(lines.Get(i));
  EXPECT_EQ(heads, (std::vector<std::string>{"Volume effects data:", "Heat soakage data:"}));
  EXPECT_EQ(lines.Count(), 1 + 2 + 1 + 1 + 3 + 6 + 1);
}

} // namespace

namespace {

TEST_F(GasioEffects, TheDesignReportNamesTheExitStaticOption) {
  // The option decides how the number in Aexit1 is read: 0.4 is reported as a Mach number here.
  duct->ExitStaticOptionCBoxFld->SetItemIndex(1); // "Mach"
  duct->Aexit1->SetValue(0.4);
  TStringList lines;
  duct->DesignDataToLines(&lines);
  ASSERT_GE(lines.Count(), 1);
  const std::string last = lines.Get(lines.Count() - 1);
  EXPECT_EQ(last.rfind("Exit Mach", 0), 0u) << last;
  EXPECT_NE(last.find("Aexit1 Mach"), std::string::npos) << last;
  // Heat sinks with the same expression in two rows are computed alike.
  auto* sink = t.Add<THeatSinkform>("Sink", {}, ctNoLink);
  sink->T_heatsink = 700;
  TNumGrid* g = duct->Flow1HeatSinkNumGrid;
  // Three rows are the header and two sinks.
  g->SetRowCount(3);
  for (int r : {1, 2}) {
    // The wall conductivity and the emissivity are both 0, so neither conduction nor radiation
    // passes heat. The empty last cell does not count as a user-given heat, so both rows are still
    // computed.
    const char* cells[HeatSinkColCount] = {"Sink", "1", "0.1", "0.2", "",  "0.05", "", "3.66", "",
                                           "0.01", "0", "",    "",    "0", "",     "", "",     ""};
    for (int c = 0; c < HeatSinkColCount; ++c)
      g->SetCells(c, r, cells[c]);
  }
  TGasconditions avg = AirState(500, 2e5, 5), in = avg, out = avg;
  double q = 0;
  duct->CalcQheatsink(g, avg, in, out, q, false);
  // A wall that conducts nothing: no heat; 3.66 as the Nusselt number in both rows.
  EXPECT_EQ(q, 0);
  // Row 2 is the one to check, since it repeats the expression already used by row 1.
  EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(hsNu, 2)), 3.66);
}

} // namespace
