// The multi-reactor combustor: the chain against the single reactor it
// divides, the stream shares (grid fractions and the user equivalence
// ratio), the grid checks, the exit indices, the project XML and a ramjet
// solved with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/EmissionKinetics.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/MRCombustor.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelForm.h"

using namespace zol::test;
using RC = TMRCombustor::TReactorCol;

namespace {

// Source (station 3) -> multi-reactor combustor -> sink (station 4).
class MRCombustorBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TMRCombustor* comb = nullptr;

  void SetUp() override {
    src = t.Source("Src", 3);
    comb = t.Add<TMRCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 4}});
    t.Connect(src, ltOut1, comb, ltIn1);
    t.Connect(comb, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(750, 2e6, 40);
    comb->Wfdes->SetValue(0.8);
    comb->Aexit1->SetValue(0.15);
    comb->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  }
  // Rows of fuel, oxidiser and water shares; the other inputs of a row as a
  // typical annular combustor section (area 0.15 m2, length 0.05 m).
  void SetRows(std::initializer_list<std::array<double, 3>> Rows) {
    TNumGrid* g = comb->ReactorGrid;
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    int32_t r = 1;
    for (const auto& s : Rows) {
      g->SetDValues(RC::rcA, r, 0.15);
      g->SetDValues(RC::rcL, r, 0.05);
      g->SetDValues(RC::rcFuelFrac, r, s[0]);
      g->SetDValues(RC::rcOxidFrac, r, s[1]);
      g->SetDValues(RC::rcWaterFrac, r, s[2]);
      for (int32_t c = RC::rcTfactorNOx; c <= RC::rcTfactorSmoke; ++c)
        g->SetDValues(c, r, 1);
      g->SetDValues(RC::rcRsootInit, r, 4e-8);
      ++r;
    }
    comb->NumberReactors();
  }
  bool Design() { return RunDesignPass(t.Model); }
  double Grid(int32_t Col, int32_t Reactor) {
    return static_cast<double>(comb->ReactorGrid->DValues(Col, Reactor + 1));
  }
};

} // namespace

TEST_F(MRCombustorBench, OneReactorIsTheSingleReactor) {
  SetRows({{1, 1, 1}});
  ASSERT_TRUE(Design()) << AllMessages();
  const TGasconditions chain = comb->Out1;
  const double noChain = Grid(RC::rcNO, 0);
  // The same point with the plain model: the reactor alone.
  comb->EmissionModelTypeRGrp->SetItemIndex(0);
  ASSERT_TRUE(Design()) << AllMessages();
  const TGasconditions single = comb->Out1;
  // The exit keeps the reactor's enthalpy: the NO that did not form leaves
  // its formation enthalpy to the gas, a little warmer than the reactor.
  const double cp = GetCp(single.Composition, single.Tt);
  EXPECT_NEAR(chain.H, single.H, cp * 1e-6 * single.Tt);
  EXPECT_NEAR(GetH(chain.Composition, chain.Tt), chain.H, cp * 1e-6 * single.Tt);
  EXPECT_GT(chain.Tt, single.Tt + 1);
  EXPECT_LT(chain.Tt, single.Tt + 5);
  EXPECT_NEAR(chain.W, single.W, 1e-12);
  // The kinetic NO replaces the equilibrium NO; the rest, NO taken out, is
  // the single reactor's.
  for (int g = 0; g < GasSpecieCount; ++g) {
    if (g == gtNO) continue;
    const double a = chain.Composition[g] / (1 - chain.Composition[gtNO]);
    const double b = single.Composition[g] / (1 - single.Composition[gtNO]);
    EXPECT_NEAR(a, b, 1e-9 * b + 1e-15) << SpecieNames[g];
  }
  // The first reactor does not integrate: its NO is what the air brings and
  // what the fuel forms at once. Air without NO, no fuel-bound nitrogen and
  // an overall equivalence ratio below 0.6 (no prompt NO): none at all.
  EXPECT_EQ(noChain, 0);
  EXPECT_GT(Grid(RC::rcNOeq, 0), 0);
  EXPECT_EQ(Grid(RC::rcResidTime, 0), 0);
}

TEST_F(MRCombustorBench, FuelBoundNitrogenAddsItsNOInTheFirstReactor) {
  SetRows({{1, 1, 1}});
  comb->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  ASSERT_TRUE(Design()) << AllMessages();
  const double no0 = Grid(RC::rcNO, 0);
  comb->FBNperc->SetValue(0.5);
  ASSERT_TRUE(Design()) << AllMessages();
  const double no1 = Grid(RC::rcNO, 0);
  // ppm by volume: 1e6 times the mole fraction of the converted nitrogen.
  const double molew = Runiversal / GetR(comb->Out1.Composition);
  const double W = comb->CombustionIn.W, Wf = comb->Wf;
  const double expected = 0.5 / 14 / 100 * molew * Wf / (W + Wf) * 0.5 * 1e6;
  EXPECT_NEAR(no1 - no0, expected, 2e-3 * expected);
}

TEST_F(MRCombustorBench, ThreeReactorsConserveMassAndReachTheSameExit) {
  SetRows({{1, 1, 1}});
  comb->EmissionModelTypeRGrp->SetItemIndex(0);
  ASSERT_TRUE(Design()) << AllMessages();
  const double Tt = comb->Out1.Tt;
  comb->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  SetRows({{0.5, 0.2, 0}, {0.5, 0.3, 0}, {0, 0.5, 1}});
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Out1.W, comb->CombustionIn.W + comb->Wf, 1e-9);
  // All fuel and all air passed through the chain: the exit is the mixed-out
  // single reactor's.
  EXPECT_NEAR(comb->Out1.Tt, Tt, 2e-3 * Tt);
  // The first two are richer than the diluted exit.
  EXPECT_GT(Grid(RC::rcEQratChem, 0), Grid(RC::rcEQratChem, 2));
  EXPECT_GT(Grid(RC::rcEQratChem, 1), Grid(RC::rcEQratChem, 2));
  EXPECT_GT(Grid(RC::rcResidTime, 1), 0);
  // The first reactor burns near stoichiometric: prompt NO.
  EXPECT_GT(Grid(RC::rcNO, 0), 0);
  EXPECT_GT(Grid(RC::rcResidTime, 2), 0);
  // CO never below its equilibrium; indices finite and positive.
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_GE(Grid(RC::rcCO, i), Grid(RC::rcCOeq, i) * (1 - 1e-9)) << i;
  ASSERT_TRUE(comb->CalcAdditionalOutput(cmDesign, true)) << AllMessages();
  for (double v : {comb->EInox, comb->EIco, comb->EIuhc, comb->SN}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0);
  }
  EXPECT_GT(comb->EInox, 0);
  EXPECT_GT(comb->EIco, 0);
}

TEST_F(MRCombustorBench, ARichReactorPassesItsUnburntFuelOn) {
  SetRows({{1, 1, 1}});
  comb->EmissionModelTypeRGrp->SetItemIndex(0);
  ASSERT_TRUE(Design()) << AllMessages();
  const double Tt = comb->Out1.Tt;
  comb->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  // All fuel into 2 % of the air (a fuel-air ratio of 1), quenched by the rest.
  SetRows({{1, 0.02, 0}, {0, 0.48, 0}, {0, 0.5, 1}});
  ASSERT_TRUE(Design()) << AllMessages();
  // The first burns what its air allows; the fuel left burns downstream.
  EXPECT_NEAR(Grid(RC::rcEQratChem, 0), 1, 1e-3);
  EXPECT_NEAR(comb->Wf_unburnt, 0, 1e-12);
  EXPECT_NEAR(comb->Out1.W, comb->CombustionIn.W + comb->Wf, 1e-9);
  EXPECT_NEAR(comb->Out1.Tt, Tt, 2e-3 * Tt);
  const double rho = Grid(RC::rcPs, 2) / (GetR(comb->Out1.Composition) * Grid(RC::rcTs, 2));
  EXPECT_NEAR(rho * Grid(RC::rcV, 2) * Grid(RC::rcA, 2), comb->Out1.W, 1e-4 * comb->Out1.W);
}

TEST_F(MRCombustorBench, UserEquivalenceRatioSetsTheFuelledReactorsOxidiser) {
  SetRows({{1, 0.5, 1}, {0, 0.5, 0}});
  comb->CheckFld_Set_EQR_fuel->SetChecked(true);
  comb->User_Specified_EQR->SetValue(1);
  ASSERT_TRUE(Design()) << AllMessages();
  // Exactly the stoichiometric oxidiser for its fuel.
  EXPECT_NEAR(Grid(RC::rcEQratChem, 0), 1, 1e-6);
  EXPECT_NEAR(comb->Out1.W, comb->CombustionIn.W + comb->Wf, 1e-9);

  // A fuelled last reactor takes the oxidiser left: no air bypasses the chain.
  SetRows({{1, 1, 1}});
  comb->User_Specified_EQR->SetValue(0.5);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Out1.W, comb->CombustionIn.W + comb->Wf, 1e-9);
  EXPECT_LT(Grid(RC::rcEQratChem, 0), 0.5);

  // The default 0.1 asks for ten times the stoichiometric air: more than the
  // combustor has at this fuel flow. Refused, naming the reactor.
  comb->User_Specified_EQR->SetValue(0.1);
  const size_t from = MessageTexts().size();
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("intersection 0"), std::string::npos) << AllMessages();
  EXPECT_GT(MessageTexts().size(), from);
}

TEST_F(MRCombustorBench, GridChecksKeepTheFormOpenAndFailTheCheck) {
  struct {
    std::array<double, 3> Row1, Row2;
    double Rsoot;
    const char* Msg;
  } const cases[] = {
      {{0.5, 0.5, 0.5}, {0.499, 0.5, 0.5}, 4e-8, "Sums of Fuel, Oxidator and Water inj."},
      {{0.5, 0.5, 0.5}, {0.5, 0.499, 0.5}, 4e-8, "Sums of Fuel, Oxidator and Water inj."},
      {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.499}, 4e-8, "Sums of Fuel, Oxidator and Water inj."},
      {{0, 0.5, 0.5}, {1, 0.5, 0.5}, 4e-8, "Fuel fraction must be larger than zero in 1st"},
      {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, 0, "Rsoot_init must be larger than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Msg);
    SetRows({c.Row1, c.Row2});
    comb->ReactorGrid->SetDValues(RC::rcRsootInit, 2, c.Rsoot);
    size_t from = MessageTexts().size();
    bool canClose = true;
    comb->SetModalResult(mrCancel);
    comb->FormCloseQuery(comb, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(comb->EmissionsPageControl->ActivePage(), comb->EmissMRTsheet);
    ASSERT_GT(MessageTexts().size(), from);
    EXPECT_NE(MessageTexts().back().find(c.Msg), std::string::npos) << MessageTexts().back();
    from = MessageTexts().size();
    EXPECT_FALSE(comb->CheckComponent(cmDesign));
    ASSERT_GT(MessageTexts().size(), from);
    EXPECT_NE(MessageTexts().back().find(c.Msg), std::string::npos) << MessageTexts().back();
  }
  // Another emission model leaves the grid alone.
  comb->EmissionModelTypeRGrp->SetItemIndex(0);
  EXPECT_TRUE(comb->CheckComponent(cmDesign));
  bool canClose = true;
  comb->FormCloseQuery(comb, canClose);
  EXPECT_TRUE(canClose);
}

TEST_F(MRCombustorBench, StoichiometricEquilibriumNO) {
  SetRows({{1, 1, 1}});
  ASSERT_TRUE(Design()) << AllMessages();
  TGasconditions none = comb->CombustionIn, air = comb->CombustionIn, water;
  none.W = 0;
  water.Composition = comb->WaterInjComposition;
  double no = 0;
  ASSERT_TRUE(comb->StoichNOEquilibrium(none, air, water, 0.15, no)) << AllMessages();
  // Thousands of ppm at a stoichiometric flame of 2 MPa.
  EXPECT_GT(no, 1e-3);
  EXPECT_LT(no, 2e-2);
  // Streams already richer than stoichiometric before the fuel: a warning
  // and no prompt NO.
  TGasconditions rich = air;
  MixCompositions(air.Composition, PureCH4Composition, rich.Composition, 1, 0.2);
  const size_t from = MessageTexts().size();
  no = 1;
  ASSERT_TRUE(comb->StoichNOEquilibrium(none, rich, water, 0.15, no));
  EXPECT_EQ(no, 0);
  ASSERT_GT(MessageTexts().size(), from);
  EXPECT_NE(MessageTexts().back().find("Equivalence ratio too high"), std::string::npos);
}

TEST_F(MRCombustorBench, NoFuelGivesZeroIndices) {
  SetRows({{1, 1, 1}});
  comb->Wf = 0;
  comb->EInox = comb->EIco = comb->EIuhc = comb->SN = 7;
  ASSERT_TRUE(comb->CalcAdditionalOutput(cmSteadyState, true));
  EXPECT_EQ(comb->EInox, 0);
  EXPECT_EQ(comb->EIco, 0);
  EXPECT_EQ(comb->EIuhc, 0);
  EXPECT_EQ(comb->SN, 0);
}

TEST_F(MRCombustorBench, UnburntHydrocarbonIndexByFuelType) {
  // The liquid hydrocarbons count their UHC as C12H23 vapour, every other
  // fuel with hydrocarbons as CH4, as the reactors produce them.
  SetRows({{1, 1, 1}});
  comb->Wf = 0.8;
  comb->Out1.W = 40.8;
  comb->Rhoexit = 5;
  comb->UHCexit = 1e-6;
  const double perM = 40.8 * 1e-6 / 5 * 1000 / 0.8;
  struct {
    TFuelType Type;
    double M;
  } const cases[] = {{ftAvtur, JetAGasProperties.Molemass},
                     {ftDiesel, JetAGasProperties.Molemass},
                     {ftNatGas, 16.04276},
                     {ftUserSpec, 16.04276},
                     {ftJP10, 16.04276},
                     {ftEthanol, 16.04276},
                     {ftAmmonia, 16.04276},
                     {ftHydrogen, 0}};
  for (const auto& c : cases) {
    comb->FuelTypeIndex = c.Type;
    comb->EIuhc = -1;
    ASSERT_TRUE(comb->CalcAdditionalOutput(cmSteadyState, true)) << c.Type;
    EXPECT_NEAR(comb->EIuhc, perM * c.M, 1e-9 * perM * 200) << c.Type;
  }
}

TEST_F(MRCombustorBench, NewRowsAreNumbered) {
  SetRows({{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}});
  comb->ReactorGrid->InsertRow(1);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(Grid(RC::rcNr, i), i);
}

TEST_F(MRCombustorBench, GridAndFieldsRoundTripThroughTheProjectXml) {
  SetRows({{0.5, 0.2, 0}, {0.5, 0.3, 0}, {0, 0.5, 1}});
  comb->ReactorGrid->SetDValues(RC::rcL, 2, 0.07);
  comb->Vspecifier->SetItemIndex(2);
  comb->FBNperc->SetValue(0.3);
  comb->FuelNconvfrac->SetValue(0.4);
  comb->CheckFld_Set_EQR_fuel->SetChecked(true);
  comb->User_Specified_EQR->SetValue(0.8);
  comb->Oreactordata->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  comb->WriteToXML(node);

  TGasioTestModel t2;
  auto* other = t2.Add<TMRCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->EmissionModelTypeRGrp->ItemIndex(), TMRCombustor::MultiReactorItem);
  EXPECT_TRUE(other->EmissMRTsheet->TabVisible());
  EXPECT_EQ(other->Vspecifier->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(double(other->FBNperc->Value()), 0.3);
  EXPECT_DOUBLE_EQ(double(other->FuelNconvfrac->Value()), 0.4);
  EXPECT_TRUE(other->CheckFld_Set_EQR_fuel->Checked());
  EXPECT_DOUBLE_EQ(double(other->User_Specified_EQR->Value()), 0.8);
  EXPECT_TRUE(other->Oreactordata->Checked());
  ASSERT_EQ(other->ReactorGrid->RowCount(), 4);
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 0; c < RC::rcCount; ++c)
      EXPECT_DOUBLE_EQ(double(other->ReactorGrid->DValues(c, r)),
                       double(comb->ReactorGrid->DValues(c, r)))
          << r << " " << c;
}

TEST_F(MRCombustorBench, ReportLines) {
  SetRows({{0.5, 0.4, 0}, {0.5, 0.6, 1}});
  comb->Oreactordata->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  TStringList lines;
  comb->FormDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"Multi-reactor combustion model",
                        "Design point combustor station velocity determined by specified: Area",
                        "Reactor intersection data:", "Resid.Time"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // The two nitrogen inputs under their two-line captions.
  const std::pair<const char*, const char*> captions[] = {
      {"Fuel bound nitrogen mass % \r\nfor fuel NOx emission ", "FBNperc = "},
      {"Fraction of fuel bound \r\nN converted to NOx ", "FuelNconvfrac = "}};
  for (const auto& [caption, key] : captions) {
    const size_t at = text.find(caption);
    ASSERT_NE(at, std::string::npos) << caption;
    const std::string line = text.substr(at, text.find("\r\n", at + std::strlen(caption)) - at);
    EXPECT_NE(line.find(key), std::string::npos) << line;
  }
  // The reactor data check is listed with the combustor's output checks.
  EXPECT_EQ(OutputCheckGroup(TMRCombustor::DeclaredInputs(), "Combustor"),
            std::vector<std::string>{"Oreactordata"});
}

// ---- a ramjet with the chain, solved ------------------------------------------------------------

TEST(MRRamjet, ConvergesAtDesignAndOffDesignWithFiniteIndices) {
  TNozzleTestModel t;
  DialogScope dialogs;
  auto* inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
  auto* comb = t.Add<TMRCombustor>("Burner", {{ltIn1, 2}, {ltOut1, 4}});
  auto* nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
  t.Connect(inlet, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, nozzle, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  inlet->ModelOpt->SetItemIndex(0);
  t.SetDesignFlight(11000, 2.5);
  t.SetOffDesignFlight(11000, 2.5);
  comb->Wfdes->SetValue(0.5);
  comb->EmissionModelTypeRGrp->SetItemIndex(TMRCombustor::MultiReactorItem);
  TNumGrid* g = comb->ReactorGrid;
  g->SetRowCount(3);
  const double rows[2][3] = {{1, 0.4, 1}, {0, 0.6, 0}};
  for (int32_t r = 1; r <= 2; ++r) {
    g->SetDValues(TMRCombustor::rcA, r, 0.3);
    g->SetDValues(TMRCombustor::rcL, r, 0.1);
    for (int32_t c = 0; c < 3; ++c)
      g->SetDValues(TMRCombustor::rcFuelFrac + c, r, rows[r - 1][c]);
    for (int32_t c = TMRCombustor::rcTfactorNOx; c <= TMRCombustor::rcTfactorSmoke; ++c)
      g->SetDValues(c, r, 1);
    g->SetDValues(TMRCombustor::rcRsootInit, r, 4e-8);
  }
  auto indicesFinite = [&] {
    EXPECT_TRUE(comb->CalcAdditionalOutput(t.Model->SolveMode, true));
    for (double v : {comb->EInox, comb->EIco, comb->EIuhc, comb->SN}) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_GE(v, 0);
    }
    EXPECT_GT(comb->EInox, 0);
  };
  comb->ID->SetText("cc");
  comb->Oreactordata->SetChecked(true);
  comb->Oeinox->SetChecked(true);
  // The per-reactor outputs, "_i" and the reactor number after the ID, in SI.
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  auto value = [&a](const std::string& name) {
    const int32_t i = a.GetOutputParameterArrayIndex(name);
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? double(a[i].Value * a[i].Scale) : NAN;
  };
  auto out = [&](const char* Name, int32_t Reactor) {
    return value(Name + std::string("_cc_i") + std::to_string(Reactor));
  };
  // What the reactors posted, against the streams they were given and the
  // exit they hand on.
  auto reactorOutputs = [&] {
    for (int32_t r = 0; r < 2; ++r)
      for (const char* n :
           {"A", "Mach", "V", "Ts", "Ps", "NO", "NOeq", "CO", "COeq", "UHC", "O2", "dNOdt", "dCOdt",
            "dUHCdt", "NrSootSpheres", "Rsoot", "dRsootdt", "EQratChem", "ResidTime"})
        EXPECT_TRUE(std::isfinite(out(n, r))) << n << r;
    const double Wair = comb->CombustionIn.W, Wf = comb->Wf;
    const TGasComposition& exit = comb->Out1.Composition;
    for (int32_t r = 0; r < 2; ++r) {
      SCOPED_TRACE(r);
      // Each reactor works from its flow area, at design ('Area') and off design.
      EXPECT_NEAR(out("A", r), 0.3, 1e-9);
      // Continuity: the first reactor takes all fuel and 40 % of the air and
      // burns what that air can (off design it runs rich), passing the rest
      // of the fuel on as fuel; the last passes all of both, the fuel it
      // cannot burn too. The last one's gas is the exit's but for the
      // kinetic NO; the first one's products are near enough in gas constant.
      const double air = r == 0 ? 0.4 * Wair : Wair;
      const double fuel = std::min(Wf, air * comb->FARstoich);
      const double rho = out("Ps", r) / (GetR(exit) * out("Ts", r));
      EXPECT_NEAR(rho * out("V", r) * out("A", r) / (air + (r == 0 ? fuel : Wf)), 1,
                  r == 0 ? 0.02 : 1e-4);
      // The chemical equivalence ratio of the fuel burnt and the air.
      EXPECT_NEAR(out("EQratChem", r), fuel / air / comb->FARstoich, 0.01);
    }
    const double V0 = out("V", 0), V1 = out("V", 1);
    EXPECT_NEAR(out("Mach", 1), V1 / GetSoundSpeed(exit, out("Ts", 1)), 1e-4);
    // No residence time in the first reactor; the mean velocity's in the next.
    EXPECT_EQ(out("ResidTime", 0), 0);
    EXPECT_NEAR(out("ResidTime", 1), 2 * 0.1 / (V0 + V1), 1e-9);
    // The chain's kinetic NO (far from the equilibrium NO there) is the NO
    // of the exit composition.
    TGasComposition moles{};
    MassToMoleFractions(exit, moles, JetAGasProperties.Molemass);
    EXPECT_NEAR(out("NO", 1) / (moles[gtNO] * 1e6), 1, 0.01);
    // The smoke number of the last reactor's soot spheres.
    const double c = 4.0 / 3 * M_PI * std::pow(out("Rsoot", 1), 3) * 1800 *
                     out("NrSootSpheres", 1) * comb->Rhoexit;
    EXPECT_NEAR(comb->SN, 372761991989.351 * c * c + 8393954.78459032 * c, 1e-9 * (1 + comb->SN));
  };
  ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
  indicesFinite();
  reactorOutputs();
  t.SetOffDesignFlight(11000, 2.0);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  indicesFinite();
  reactorOutputs();
  EXPECT_NEAR(nozzle->In1.W, inlet->Out1.W + comb->Wf, 1e-6);
}
