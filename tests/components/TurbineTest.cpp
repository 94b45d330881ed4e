// Turbine regression tables: the design power match in each of its options,
// the map scaling, the shaft-configuration rules with their refusals, cooling
// flows that conserve mass, and off-design passes on the scaled map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/components/Duct.h"
#include "source/components/Turbine.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelForm.h"
#include "vcl/Numerics.h"

using namespace zol::test;

namespace {

constexpr double kPi = 3.14159265358979323846;

int LastHelpContext() {
  const auto& log = zol::DialogLog();
  return log.empty() ? -1 : log.back().HelpContext;
}

class TurbineTest : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TTurbin* turb = nullptr;
  TGasioTestDuct* sink = nullptr;

  void SetUp() override {
    src = t.Source("Burner", 4);
    src->Delivered = AirState(1400, 1e6, 10);
    turb = t.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
    sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
    t.Connect(src, ltOut1, turb, ltIn1);
    t.Connect(turb, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    turb->ShaftID->SetText("PT");
    turb->Ndes->SetValue(10000);
    turb->Betamapdes->SetValue(0.5);
    // A free power turbine carrying a fixed external load.
    turb->FreePower->SetChecked(true);
    turb->PTOdes->SetValue(2e6);
    ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  }
};

TEST_F(TurbineTest, DefaultsAndKeys) {
  std::unique_ptr<TTurbin> owned(NewComponent<TTurbin>(nullptr));
  TTurbin& c = *owned;
  EXPECT_EQ(c.CompName->Text(), "Turbine");
  EXPECT_EQ(c.ID->Text(), "t");
  EXPECT_EQ(static_cast<double>(c.Ndes->Value()), 16540);
  EXPECT_EQ(static_cast<double>(c.ETAdes->Value()), 0.88);
  EXPECT_EQ(static_cast<double>(c.ETAm->Value()), 0.99);
  EXPECT_EQ(static_cast<double>(c.Ispinert->Value()), 0.7578);
  EXPECT_EQ(c.NGVexitstationID->Text(), "41");
  EXPECT_TRUE(c.NoNegativeMapEtaCheckFld->Checked());
  EXPECT_EQ(c.MapOptionsRadioGrpFld->Items()->Count(), 2);
  EXPECT_EQ(c.DefaultCompColor(), RGB(255, 176, 176));
  EXPECT_EQ(c.PdelivRadioGrpFld->Items()->Count(), 6);
  ASSERT_NE(c.TurbMap(), nullptr);
  EXPECT_EQ(c.TurbMap()->Maptype, mtTurbine);
  EXPECT_EQ(c.GetPropertyValue("PTOdes : Double"), 0);
  EXPECT_TRUE(c.SetPropertyValue("PTOdes : Double", 5e5));
  EXPECT_EQ(static_cast<double>(c.PTOdes->Value()), 5e5);
}

// Each design option: the delivered power, pressure ratio or temperature
// ratio it asks for, reached within the iteration's 15 steps.
TEST_F(TurbineTest, DesignPowerMatchOptions) {
  struct Row {
    int Option;
    double Pdeliv;
  };
  const double omega = 10000 * 2 * kPi / 60;
  for (const Row& r :
       {Row{0, 0}, Row{1, 0.5}, Row{2, 1.5e6}, Row{3, 1000}, Row{4, 3.0}, Row{5, 0.8}}) {
    SCOPED_TRACE(r.Option);
    turb->PdelivRadioGrpFld->SetItemIndex(r.Option);
    turb->PdelivNumFld->SetValue(r.Pdeliv);
    ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
    const double etam = 0.99;
    const double pw = turb->dHWadiab;
    const double tol = 1e-5 * 2e6;
    switch (r.Option) {
    case 0:
      EXPECT_NEAR(etam * pw, 2e6, tol);
      break;
    case 1:
      EXPECT_NEAR(etam * pw, 1e6, tol);
      break;
    case 2:
      EXPECT_NEAR(pw, 1.5e6, tol);
      break;
    case 3:
      EXPECT_NEAR(pw, 1000 * omega, tol);
      break;
    case 4:
      EXPECT_DOUBLE_EQ(turb->PRdes, 3.0);
      EXPECT_NEAR(turb->Out1.Pt, 1e6 / 3.0, 1e-6);
      break;
    case 5:
      EXPECT_NEAR(turb->Out1.Tt / 1400, 0.8, 1e-5);
      break;
    }
    if (r.Option != 4) {
      EXPECT_LE(GlobalAFQUIR->iter, 15);
      EXPECT_GE(GlobalAFQUIR->iter, 1);
    }
    EXPECT_NEAR(turb->PR, turb->In1.Pt / turb->Out1.Pt, 1e-9);
    EXPECT_NEAR(turb->Werror, 0, 1e-12);
    EXPECT_DOUBLE_EQ(turb->Out1.W, 10);
    // The written-back pressure drop to ambient.
    const double dprel = 1 - 101325 / turb->Out1.Pt;
    EXPECT_NEAR(static_cast<double>(turb->CalDesLoaddprel->Value()), dprel > 0 ? dprel : 0, 1e-12);
  }
}

TEST_F(TurbineTest, DesignScalesTheMapToTheMatchedPoint) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  const TScaleFactorSet& sf = turb->SF();
  EXPECT_NEAR(turb->Etamapdes, 0.86, 0.005);
  EXPECT_DOUBLE_EQ(sf[iSFpr], (turb->PRdes - 1) / (turb->PRmap - 1));
  EXPECT_DOUBLE_EQ(sf[iSFwc], turb->Wcdeseff / turb->Wcmapdes);
  EXPECT_DOUBLE_EQ(sf[iSFeta], 0.88 / turb->Etamapdes);
  EXPECT_DOUBLE_EQ(turb->Wdeseff, 10);
  EXPECT_TRUE(turb->TurbMap()->MapScaled);
  EXPECT_GT(turb->Adeseff, 0);
  // TR is inlet over exit temperature.
  EXPECT_GT(turb->TR, 1);
  EXPECT_NEAR(turb->TQshaft, turb->dHWadiab / (10000 * kPi / 30), 1e-6);
  EXPECT_DOUBLE_EQ(turb->Shaft->Pdes, turb->dHWadiab);
  // The external load is the model's shaft power output.
  EXPECT_DOUBLE_EQ(t.Model->ShaftPowerOutTotal, 2e6);
}

TEST_F(TurbineTest, MaxDesignLoadExpandsToAmbientAndStoresTheLoad) {
  turb->CalcDesLoad->SetChecked(true);
  turb->CalDesLoaddprel->SetValue(0.1);
  turb->PTOdes->SetValue(0); // no absorbed power is accepted
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(turb->Out1.Pt, 101325 / 0.9, 1e-6);
  EXPECT_NEAR(static_cast<double>(turb->PTOdes->Value()), 0.99 * turb->dHWadiab, 1e-3);
  EXPECT_EQ(static_cast<double>(turb->TQdes->Value()), 0);
  // As torque instead.
  turb->CalcDesTQ->SetChecked(true);
  turb->CalcDesPWR->SetChecked(false);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(static_cast<double>(turb->PTOdes->Value()), 0);
  EXPECT_NEAR(static_cast<double>(turb->TQdes->Value()) * 10000 * 2 * kPi / 60,
              0.99 * turb->dHWadiab, 1e-3);
}

TEST_F(TurbineTest, NoShaftPowerAtDesignIsRefused) {
  turb->PTOdes->SetValue(0);
  EXPECT_FALSE(RunDesignPass(t.Model));
  EXPECT_NE(MessageTexts().back().find("Design point shaft power absorbed (0) cannot be <=0 in "),
            std::string::npos);
  EXPECT_EQ(LastHelpContext(), 85605);
}

TEST_F(TurbineTest, OffDesignAtTheDesignStateReproducesTheDesignPoint) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  const double prdes = turb->PRdes, ttout = turb->Out1.Tt;
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(t.Model->Nstates, 1); // beta; a free power shaft has no speed state
  EXPECT_NEAR(turb->Werror, 0, 1e-9);
  EXPECT_NEAR(turb->PR, prdes, 1e-9);
  EXPECT_NEAR(turb->Out1.Tt, ttout, 1e-6);
}

TEST_F(TurbineTest, NoMapTurbinePassesTheFlowOfItsNozzleArea) {
  turb->MapOptionsRadioGrpFld->SetItemIndex(1);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_DOUBLE_EQ(turb->SF()[iSFwc], 1);
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(turb->Werror, 0, 1e-6);
  // A lower pressure ratio passes less flow.
  t.Model->State[turb->istateBeta] = 0.8;
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_NEAR(turb->PR, 0.8 * turb->PRdes, 1e-12);
  EXPECT_GT(turb->Werror, 0);
}

TEST_F(TurbineTest, CoolingFlowsConserveMassAndEnergyEntering) {
  // A compressor upstream offers bleed 1 to the turbine.
  TGasioTestModel m;
  auto* in = m.Source("Inlet", 2);
  auto* comp = m.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
  auto* duct = m.Add<TGasioTestDuct>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  auto* tur = m.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
  auto* end = m.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
  m.Connect(in, ltOut1, comp, ltIn1);
  m.Connect(comp, ltOut1, duct, ltIn1);
  m.Connect(duct, ltOut1, tur, ltIn1);
  m.Connect(tur, ltOut1, end, ltIn1);
  ASSERT_TRUE(m.Prepare());
  duct->dTset = 700;
  for (TTurbcompform* f : {static_cast<TTurbcompform*>(comp), static_cast<TTurbcompform*>(tur)}) {
    f->ShaftID->SetText("1");
    f->Ndes->SetValue(10000);
    f->Betamapdes->SetValue(0.5);
  }
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadTurbMap(tur, ExampleMapFile("turbojet_turbine.map")));
  TNumGrid* bg = comp->BleedsGrid;
  bg->SetCells(bcNr, 1, "1");
  bg->SetCells(bcType, 1, "Fraction constant");
  bg->SetCells(bcFrac, 1, "0.1");
  bg->SetCells(bcdHFrac, 1, "1");
  tur->NGVCoolingFlowGrid->SetCells(ncBleed, 1, "1");
  tur->NGVCoolingFlowGrid->SetCells(ncFrac, 1, "0.4");
  tur->NGVCoolingFlowGrid->SetCells(ncEffFrac, 1, "1");
  TNumGrid* cg = tur->CoolingFlowsGrid;
  cg->SetRowCount(3);
  const char* rows[2][6] = {{"1", "1", "0", "0", "0", "0"}, {"2", "1", "0.5", "0.5", "0.5", "0.3"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c)
      cg->SetCells(c, r + 1, rows[r][c]);
  ASSERT_TRUE(RunDesignPass(m.Model)) << AllMessages();

  const double Wbleed = 0.1 * comp->In1.W;
  EXPECT_NEAR(tur->Wcl_NGV, 0.4 * Wbleed, 1e-12);
  EXPECT_NEAR(tur->Wcltot, 0.5 * Wbleed, 1e-12);
  ASSERT_EQ(tur->CoolingFlows.size(), 1u); // the row of fraction 0 is ignored
  EXPECT_EQ(tur->CoolingFlows[0].Nr, 2);
  // Mass: what leaves is what entered plus all cooling.
  EXPECT_NEAR(tur->Out1.W, tur->In1.W + tur->Wcl_NGV + tur->Wcltot, 1e-9);
  EXPECT_NEAR(tur->NGVexit.W, tur->In1.W + tur->Wcl_NGV, 1e-12);
  // Pumping work of the radius and the entering enthalpy flux.
  const double omega = kPi * 10000 / 60;
  EXPECT_NEAR(tur->dHWkincltot, 0.3 * 0.3 * 2 * omega * omega * 0.5 * Wbleed, 1e-6);
  const TGasconditions& b = m.Model->Dynamics.GetBleedbyNr(1)->BleedFlowConditions;
  EXPECT_NEAR(tur->WHclintot, 0.5 * Wbleed * (b.H + 0.3 * 0.3 * 2 * omega * omega), 1e-6);
  EXPECT_GT(tur->dHWcltot, 0);
  EXPECT_NEAR(tur->Werror, 0, 1e-12);
  // The map flow counts the effective cooling flows.
  EXPECT_NEAR(tur->Wdeseff, tur->In1des.W + tur->Wcl_NGVeff + tur->Wclefftot, 1e-12);
  EXPECT_NEAR(tur->Wclefftot, 0.25 * Wbleed, 1e-12);
}

// A turbine on a free power shaft whose cooling air is a tenth of an air
// duct's flow, bled beside its path: Air (2) -> Bleeder -> AirSink, and
// Burner (4) -> HPT -> Sink. VaneFrac of the bleed cools the vanes.
bool AddCooledTurbine(TGasioTestModel& m, const TGasconditions& Entry, const char* VaneFrac,
                      TGasioTestSource*& src, TTurbin*& tur) {
  auto* air = m.Source("Air", 2);
  air->Delivered = AirState(750, 1.3e6, 10);
  auto* bleeder = m.Add<TDuctForm>("Bleeder", {{ltIn1, 2}, {ltOut1, 3}});
  auto* airSink = m.Add<TGasioTestDuct>("AirSink", {{ltIn1, 3}});
  src = m.Source("Burner", 4);
  src->Delivered = Entry;
  tur = m.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
  auto* sink = m.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
  m.Connect(air, ltOut1, bleeder, ltIn1);
  m.Connect(bleeder, ltOut1, airSink, ltIn1);
  m.Connect(src, ltOut1, tur, ltIn1);
  m.Connect(tur, ltOut1, sink, ltIn1);
  if (!m.Prepare()) return false;
  TNumGrid* bg = bleeder->BleedsGrid;
  bg->SetCells(bcNr, 1, "1");
  bg->SetCells(bcType, 1, "Fraction constant");
  bg->SetCells(bcFrac, 1, "0.1");
  tur->ShaftID->SetText("PT");
  tur->Ndes->SetValue(10000);
  tur->Betamapdes->SetValue(0.5);
  tur->FreePower->SetChecked(true);
  tur->PTOdes->SetValue(2e6);
  tur->NGVCoolingFlowGrid->SetCells(ncBleed, 1, "1");
  tur->NGVCoolingFlowGrid->SetCells(ncFrac, 1, VaneFrac);
  tur->NGVCoolingFlowGrid->SetCells(ncEffFrac, 1, "1");
  return true;
}

// In steady state the turbine makes and loses no energy: the entry flow and
// the cooling air as their bleed delivers it equal the exit flow and the
// power. The rotor pumps a cooling flow that leaves at a radius: that work
// goes from the shaft to the cooling air, so it lowers the power and raises
// the air's enthalpy, once.
TEST(TurbineCoolingBalance, SteadyStateConservesEnergyWithPumpedCoolingFlows) {
  struct Row {
    const char* Frac; // of the bleed
    const char* Radius;
  };
  struct Case {
    const char* Name;
    const char* VaneFrac;
    std::vector<Row> Rotor;
  };
  const Case cases[] = {
      {"rotor cooling at radius 0", "0", {{"0.5", "0"}}},
      {"rotor cooling leaving at 0.3 m", "0", {{"0.5", "0.3"}}},
      {"vane cooling and two rotor rows at 0.2 and 0.35 m",
       "0.3",
       {{"0.3", "0.2"}, {"0.4", "0.35"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DialogScope dialogs;
    TGasioTestModel m;
    TGasioTestSource* src = nullptr;
    TTurbin* tur = nullptr;
    ASSERT_TRUE(AddCooledTurbine(m, AirState(1400, 1e6, 10), c.VaneFrac, src, tur));
    TNumGrid* cg = tur->CoolingFlowsGrid;
    cg->SetRowCount(int32_t(c.Rotor.size()) + 1);
    for (size_t r = 0; r < c.Rotor.size(); ++r) {
      const std::string nr = std::to_string(r + 1);
      const char* row[6] = {nr.c_str(), "1", c.Rotor[r].Frac, "0.5", "0.5", c.Rotor[r].Radius};
      for (int col = 0; col < 6; ++col)
        cg->SetCells(col, int32_t(r) + 1, row[col]);
    }
    ASSERT_TRUE(LoadTurbMap(tur, ExampleMapFile("turbojet_turbine.map")));

    auto bleed = [&]() -> const TGasconditions& {
      return m.Model->Dynamics.GetBleedbyNr(1)->BleedFlowConditions;
    };
    auto expectBalanced = [&](const char* Point) {
      SCOPED_TRACE(Point);
      const TGasconditions& b = bleed();
      ASSERT_NEAR(tur->Werror, 0, 1e-12);
      const double Wcool = tur->Wcl_NGV + tur->Wcltot;
      EXPECT_NEAR(tur->In1.W + Wcool, tur->Out1.W, 1e-12 * tur->In1.W);
      const double in = tur->In1.W * tur->In1.H + Wcool * b.H;
      const double out = tur->Out1.W * tur->Out1.H + tur->dHWadiab;
      EXPECT_NEAR(in, out, 1e-9 * std::fabs(in))
          << "pumping " << tur->dHWkincltot << " W, power " << tur->dHWadiab << " W";
    };
    ASSERT_TRUE(RunDesignPass(m.Model)) << AllMessages();
    expectBalanced("design");
    // The pumping is the rotor's: half the square of the exit radius's speed.
    double pumping = 0;
    const double u2 = std::pow(10000 * kPi / 30, 2);
    for (const Row& r : c.Rotor)
      pumping += std::atof(r.Frac) * bleed().W * std::pow(std::atof(r.Radius), 2) * u2 / 2;
    EXPECT_NEAR(tur->dHWkincltot, pumping, 1e-9 * (pumping + 1));
    // Off design, a hotter entry at a higher pressure, with the flow the map
    // passes delivered, as a converged point has it.
    ASSERT_TRUE(RunOffDesignPass(m.Model)) << AllMessages();
    src->Delivered = AirState(1450, 1.03e6, 10);
    ASSERT_TRUE(m.Model->Calc(cmSteadyState)) << AllMessages();
    src->Delivered.W = tur->In1.W - tur->Werror * tur->In1des.Wgas;
    ASSERT_TRUE(m.Model->Calc(cmSteadyState)) << AllMessages();
    expectBalanced("off design");
  }
}

// The turbine's volume in a transient step stores what the expansion does
// not pass on, and nothing else: what enters (the entry flow, the cooling
// air) equals what leaves, the power and what the volume stored, in
// absolute enthalpies. The cases where the exit gas is not the entry gas:
// cooling air mixed in, and combustion products whose dissociated species
// (O, H, OH) recombine as the gas expands, releasing their formation
// enthalpy; and rotor cooling flows, whose expansion work and pumping are
// part of the turbine's power.
TEST(TurbineVolumeDynamics, StepConservesEnergyWithCoolingAirAndRecombiningGas) {
  // Lean kerosene products in equilibrium at 1800 K: O, H and OH present.
  TGasComposition reactants, moles, products;
  MixCompositions(PureCxHyOzComposition, StdAirComposition, reactants, 0.025, 1);
  std::string msg;
  int help = 0;
  ASSERT_TRUE(CombEquilibrium(reactants, moles, products, {.T = 1800, .P = 1e6},
                              {.HC = 1.9167, .OC = 0}, 1e-6, false, msg, help))
      << msg;
  ASSERT_GT(products[gtOH], 1e-5);
  auto entry = [&](bool Products, double Tt, double Pt) {
    TGasconditions s = AirState(Tt, Pt, 10);
    if (Products) s.Composition = products;
    s.H = GetH(s.Composition, Tt);
    return s;
  };
  struct Case {
    const char* Name;
    bool Products;
    const char* VaneFrac; // of the bleed
    const char* RotorFrac;
    const char* RotorRadius = "0"; // where the rotor's cooling flow leaves
  };
  const Case cases[] = {
      {"air, vane cooling", false, "1", "0"},
      {"recombining products, no cooling", true, "0", "0"},
      {"recombining products, vane cooling", true, "1", "0"},
      {"recombining products, vane and rotor cooling", true, "0.4", "0.6"},
      {"recombining products, rotor cooling pumped to 0.3 m", true, "0.4", "0.6", "0.3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DialogScope dialogs;
    TGasioTestModel m;
    TGasioTestSource* src = nullptr;
    TTurbin* tur = nullptr;
    ASSERT_TRUE(AddCooledTurbine(m, entry(c.Products, 1800, 1e6), c.VaneFrac, src, tur));
    const char* rotor[6] = {"1", "1", c.RotorFrac, "0.5", "0.5", c.RotorRadius};
    for (int col = 0; col < 6; ++col)
      tur->CoolingFlowsGrid->SetCells(col, 1, rotor[col]);
    tur->Voldyn->SetChecked(true);
    tur->Volume->SetValue(0.2);
    ASSERT_TRUE(LoadTurbMap(tur, ExampleMapFile("turbojet_turbine.map")));
    ASSERT_TRUE(RunDesignPass(m.Model)) << AllMessages();
    ASSERT_TRUE(RunOffDesignPass(m.Model)) << AllMessages();
    // A hotter, higher-pressure entry for one step.
    m.Model->SetSteadyStateDynamics();
    m.Model->dt = 0.02;
    src->Delivered = entry(c.Products, 1850, 1.05e6);
    ASSERT_TRUE(RunOffDesignPass(m.Model, cmTransient)) << AllMessages();
    // Delivered what the map passes, as a converged step would be.
    src->Delivered.W = tur->In1.W - tur->Werror * tur->In1des.Wgas;
    ASSERT_TRUE(m.Model->Calc(cmTransient)) << AllMessages();
    ASSERT_NEAR(tur->Werror, 0, 1e-12);

    const TGasconditions& b = m.Model->Dynamics.GetBleedbyNr(1)->BleedFlowConditions;
    const double Wcool = tur->Wcl_NGV + tur->Wcltot;
    const double in = tur->In1.W * tur->In1.H + Wcool * b.H;
    const double out = tur->Out1.W * tur->Out1.H + tur->dHWadiab + tur->Estored;
    // The volume's exit temperature is found to 0.01 of the accuracy.
    const TGasconditions& o = tur->Out1;
    const double tol = 0.01 * tur->Acrcy() * o.W * GetCp(o.Composition, o.Tt) * o.Tt;
    EXPECT_NEAR(tur->In1.W + Wcool, tur->Out1.W + tur->Mdot, 1e-9 * tur->In1.W);
    EXPECT_NEAR(in, out, tol) << "stored " << tur->Estored << " W, " << tur->Mdot << " kg/s";
    // Storage is at work, well beyond the tolerance.
    EXPECT_GT(std::fabs(tur->Estored), 1e3 * tol);
  }
}

TEST_F(TurbineTest, CoolingBeyondTheBleedIsRefusedAtInitialisation) {
  turb->NGVCoolingFlowGrid->SetCells(ncBleed, 1, "7");
  turb->NGVCoolingFlowGrid->SetCells(ncFrac, 1, "0.5");
  EXPECT_FALSE(RunDesignPass(t.Model));
  EXPECT_NE(MessageTexts().back().find("Bleed nr. 7 does not exist"), std::string::npos);
  EXPECT_NE(MessageTexts().back().find("in calc. of NGV cooling flow"), std::string::npos);
}

// The shaft-configuration rules: which component owns the speed state and
// the power balance, and the four refusals.
TEST(TurbineShafts, ConfigurationTable) {
  struct Row {
    const char* Name;
    bool WithCompressor;
    int CompSpeedOpt;
    int TurbSpeedOpt;
    bool FreePower;
    bool SecondTurbine;
    int Help;    // 0: accepted
    int Nstates; // when accepted
    int Nerrors;
  };
  const Row rows[] = {
      {"gas generator", true, 0, 0, false, false, 0, 3, 3},
      {"free power turbine alone", false, 0, 0, true, false, 0, 1, 1},
      {"free state turbine without compressor", false, 0, 0, false, false, 85603, 0, 0},
      {"second turbine on a driven shaft", true, 0, 0, false, true, 85601, 0, 0},
      {"free power on a compressor shaft", true, 0, 0, true, false, 85602, 0, 0},
      {"user speed turbine alone", false, 0, 1, false, false, 85604, 0, 0},
      {"free state turbine on a user speed shaft", true, 1, 0, false, false, 85604, 0, 0},
      {"user speed compressor and turbine", true, 1, 1, false, false, 0, 2, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    DialogScope dialogs;
    TGasioTestModel m;
    auto* in = m.Source("Inlet", 2);
    TZOLcompform* prev = in;
    TComprform* comp = nullptr;
    if (r.WithCompressor) {
      comp = m.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
      m.Connect(prev, ltOut1, comp, ltIn1);
      comp->ShaftID->SetText("1");
      comp->Ndes->SetValue(10000);
      comp->ModelOpt->SetItemIndex(r.CompSpeedOpt);
      prev = comp;
    }
    auto* tur = m.Add<TTurbin>("HPT", {{ltIn1, 3}, {ltOut1, 4}});
    m.Connect(prev, ltOut1, tur, ltIn1);
    tur->ShaftID->SetText("1");
    tur->Ndes->SetValue(10000);
    tur->ModelOpt->SetItemIndex(r.TurbSpeedOpt);
    tur->FreePower->SetChecked(r.FreePower);
    prev = tur;
    if (r.SecondTurbine) {
      auto* t2 = m.Add<TTurbin>("LPT", {{ltIn1, 4}, {ltOut1, 5}});
      m.Connect(prev, ltOut1, t2, ltIn1);
      t2->ShaftID->SetText("1");
      t2->Ndes->SetValue(10000);
      prev = t2;
    }
    auto* end = m.Add<TGasioTestDuct>("Sink", {{ltIn1, 9}});
    m.Connect(prev, ltOut1, end, ltIn1);
    ASSERT_TRUE(m.Prepare());
    ASSERT_TRUE(m.Model->CalcInitComponents()) << AllMessages();
    const bool ok = m.Model->DefineModelStatesAndErrors(cmSteadyState, true);
    if (r.Help) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(LastHelpContext(), r.Help) << AllMessages();
    } else {
      EXPECT_TRUE(ok) << AllMessages();
      EXPECT_EQ(m.Model->Nstates, r.Nstates);
      EXPECT_EQ(m.Model->Nerrors, r.Nerrors);
      EXPECT_EQ(tur->Shaft, m.Model->Dynamics.GetShaftbyID("1"));
    }
  }
}

TEST_F(TurbineTest, AFreePowerTurbineAcceleratesWithItsSurplusTorque) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  turb->PTO->SetValue(1e6);
  t.Model->dt = 0.1;
  ASSERT_TRUE(RunOffDesignPass(t.Model, cmTransient)) << AllMessages();
  const double omega = turb->Shaft->Nt * kPi / 30;
  EXPECT_NEAR(turb->dhad, 0.99 * turb->dHWadiab - 1e6, 1e-6);
  EXPECT_NEAR(turb->Shaft->TQaccFP, turb->dhad / omega, 1e-9);
  EXPECT_GT(turb->Shaft->TQaccFP, 0);
}

} // namespace
