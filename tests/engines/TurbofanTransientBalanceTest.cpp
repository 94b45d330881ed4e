// A whole engine in a transient with every storage term at work: a copy of
// the sample turbofan (tests/data/projects/turbofan_transient.mxl, written
// by the disabled test below) with volume dynamics in the high-pressure
// compressor, the combustor, both turbines and the bypass duct, heat soak in
// the high-pressure compressor and the bypass duct, the compressor's two
// cooling bleeds into the turbines, an overboard bleed from the bypass duct,
// and a component ID of its own for every component. At every step of its
// fuel step the engine conserves mass and energy from the components' own
// numbers:
//   mass:   W into the inlet + fuel = W into the nozzles + bleeds overboard
//           + mass stored in the volumes;
//   energy: W H into the inlet + fuel W H + compressor powers + heat from
//           the component material = W H into the nozzles and overboard +
//           turbine powers + reaction heat left unreleased + energy stored
//           in the volumes,
// in absolute enthalpies (formation enthalpy included). Every component
// balances on its own too, so that a fault shows where it is. The
// tolerances are the components' own: a combustor finds its exit
// temperature, a nozzle its exit statics, to the iteration accuracy acc
// (acc x W cp Tt of the flow), a volume its exit temperature to 0.01 acc;
// everything else closes to rounding. The engine may miss by their sum. The
// storage terms are far larger than that, so that none of them can go
// missing unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbofanModel.h"
#include "source/engine/Dynamics.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelBuilder.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"

using namespace zol::test;

namespace {

std::string FixtureFile() {
  return DataFile("projects/turbofan_transient.mxl");
}

// One component's energy balance: what entered minus what left, W, and how
// far its own iterations let it miss.
struct TCompBalance {
  std::string ID;
  double Miss = 0, Tol = 0;
};

// What one step moved across the engine's boundary and into its storage.
struct TStepBalance {
  double Time = 0;
  double Win = 0, Wout = 0, WHin = 0, WHout = 0;
  double PWin = 0, PWout = 0; // compressor powers into the gas, turbine powers out of it
  double Qin = 0;             // heat from the component material and duct heating
  double Mdot = 0, Estored = 0;
  double FuelHeat = 0; // what the fuel would release
  std::vector<TCompBalance> Comps;
  double Mass() const { return Win - Wout - Mdot; }
  double Energy() const { return WHin + PWin + Qin - WHout - PWout - Estored; }
  double EnergyTol() const {
    double t = 1e-9 * (std::fabs(WHin) + std::fabs(WHout) + PWin + PWout);
    for (const TCompBalance& c : Comps)
      t += c.Tol;
    return t;
  }
};

double WcpT(const TGasconditions& S) {
  return std::fabs(S.W) * GetCp(S.Composition, S.Tt) * S.Tt;
}

TStepBalance Balance(TModelform* M) {
  TStepBalance b;
  b.Time = M->TransTime;
  const double acc = double(M->IterOptions->Acrcy->Value());
  std::vector<TGasiocompform*> path;
  for (TZOLcomp* blk : M->DiagramBlocks())
    if (auto* g = dynamic_cast<TGasiocompform*>(blk->Compform)) path.push_back(g);
  for (TGasiocompform* g : path) {
    // The component alone: its entries and heat in, its exits, the bleeds
    // it offers and its storage out, power either way.
    TCompBalance c{g->ID->Text()};
    // Its mass balance too: what it leaves open is the flow its error
    // equation holds to the accuracy (a map's flow against the flow
    // delivered), which carries its enthalpy.
    double wMiss = g->In1.W + g->In2.W - g->Out1.W - g->Out2.W - g->Mdot - g->Mdot_2;
    const double in = g->In1.W * g->In1.H + g->In2.W * g->In2.H;
    const double out = g->Out1.W * g->Out1.H + g->Out2.W * g->Out2.H;
    c.Miss = in - out - g->Estored - g->Estored_2 + g->Qhsoak + g->Qhsoak_2 + g->Qheatsinkflow1 +
             g->Qheatsinkflow2;
    double scale = std::fabs(in) + std::fabs(out);
    for (const auto& bl : M->Dynamics.Bleeds)
      if (bl->Comp == g) {
        c.Miss -= bl->BleedFlowConditions.W * bl->BleedFlowConditions.H;
        wMiss -= bl->BleedFlowConditions.W;
      }
    if (g->Voldyn->Checked()) c.Tol += 0.01 * acc * WcpT(g->Out1);
    if (g->Voldyn2->Checked()) c.Tol += 0.01 * acc * WcpT(g->Out2);

    if (dynamic_cast<TInlet*>(g)) {
      b.Win += g->Out1.W;
      b.WHin += g->Out1.W * g->Out1.H;
      c.Miss = wMiss = 0; // the engine's entry: its inflow is the free stream
    }
    if (dynamic_cast<TExhNozzleForm*>(g)) {
      b.Wout += g->In1.W;
      b.WHout += g->In1.W * g->In1.H;
      c.Tol += acc * WcpT(g->In1);
    }
    if (auto* k = dynamic_cast<TComprform*>(g)) {
      b.PWin += k->dHWadiab;
      c.Miss += k->dHWadiab;
    }
    if (auto* t = dynamic_cast<TTurbin*>(g)) {
      b.PWout += t->dHWadiab;
      // The cooling air the turbine takes in: the vanes' joins the entry
      // flow, the rotor's the exit, as the bleeds deliver it (the rotor's
      // pumping is in its power).
      const double Wcool = t->NGVexit.W - t->In1.W + t->Wcltot;
      const double WHcool =
          t->NGVexit.W * t->NGVexit.H - t->In1.W * t->In1.H + t->WHclintot - t->dHWkincltot;
      b.Wout -= Wcool;
      b.WHout -= WHcool;
      c.Miss += WHcool - t->dHWadiab;
      wMiss += Wcool;
    }
    if (auto* d = dynamic_cast<TDuctForm*>(g)) {
      b.Qin += d->Q1;
      b.Wout -= d->Wbleedintot;
      b.WHout -= d->WHbleedintot;
      c.Miss += d->Q1 + d->WHbleedintot;
      wMiss += d->Wbleedintot;
    }
    if (auto* k = dynamic_cast<TCombustor*>(g)) {
      b.Win += k->Wf;
      b.WHin += k->Wf * k->Hfuelin;
      b.WHout += k->Qunreleased;
      b.FuelHeat += k->Wf * k->Hv29815;
      c.Miss += k->Wf * k->Hfuelin - k->Qunreleased;
      wMiss += k->Wf;
      c.Tol += acc * WcpT(k->Out1);
    }
    b.Qin += g->Qhsoak + g->Qhsoak_2 + g->Qheatsinkflow1 + g->Qheatsinkflow2;
    b.Mdot += g->Mdot + g->Mdot_2;
    b.Estored += g->Estored + g->Estored_2;
    c.Tol += 1e-9 * scale + std::fabs(wMiss) * std::max(std::fabs(g->In1.H), std::fabs(g->Out1.H));
    b.Comps.push_back(c);
  }
  // Every bleed the components offer leaves the engine unless a turbine or
  // a duct took it in again (subtracted above).
  for (const auto& bl : M->Dynamics.Bleeds) {
    b.Wout += bl->BleedFlowConditions.W;
    b.WHout += bl->BleedFlowConditions.W * bl->BleedFlowConditions.H;
  }
  return b;
}

} // namespace

// Writes the fixture: the sample turbofan built in code, with the storage
// terms switched on, written with the library's own node writer.
TEST(TurbofanTransientBalance, DISABLED_WriteFixture) {
  DialogScope dialogs;
  TTurbofanModel e;
  ASSERT_TRUE(e.Ready) << AllMessages();
  const std::pair<TZOLcompform*, const char*> ids[] = {
      {e.Inlet, "i"}, {e.Fan, "fan"}, {e.Split, "split"}, {e.Booster, "b"}, {e.Hpc, "hpc"},
      {e.Comb, "cc"}, {e.Hpt, "hpt"}, {e.Lpt, "lpt"},     {e.Duct, "d"}};
  for (auto [f, id] : ids)
    ASSERT_TRUE(TModelBuilder::SetText(f, "ID", id)) << id;
  // Volumes, m3.
  const std::pair<TGasiocompform*, double> volumes[] = {
      {e.Hpc, 0.3}, {e.Comb, 0.2}, {e.Hpt, 0.1}, {e.Lpt, 0.4}, {e.Duct, 1.5}};
  for (auto [f, v] : volumes) {
    f->Voldyn->SetChecked(true);
    f->Volume->SetValue(v);
  }
  // Heat soak of the compressor's and the duct's material.
  for (TGasiocompform* f :
       {static_cast<TGasiocompform*>(e.Hpc), static_cast<TGasiocompform*>(e.Duct)}) {
    f->HeatX->SetChecked(true);
    f->AGmtl->SetValue(2);
    f->FCds->SetValue(2000);
    f->Mmtl->SetValue(50);
  }
  // An overboard bleed of 1 % from the bypass duct.
  TNumGrid* g = e.Duct->BleedsGrid;
  g->SetRowCount(2);
  g->SetCells(bcNr, 1, "3");
  g->SetCells(bcType, 1, "Fraction constant");
  g->SetCells(bcFrac, 1, "0.01");
  g->SetCells(bcdHFrac, 1, "1");
  e.SwitchOnHostOutputs();
  ASSERT_TRUE(e.SolveSampleDesign(ctpDesign)) << AllMessages();
  e.ReferMapsBesideProject(TurbofanMaps(&e));
  ASSERT_TRUE(e.WriteSampleProject(FixtureFile(), e.Comb->Wf));
}

TEST(TurbofanTransientBalance, MassAndEnergyBalanceAtEveryStepOfTheFuelStep) {
  DialogScope dialogs;
  TSampleWindow w(FixtureFile());
  ASSERT_TRUE(w.Load("Fuel step")) << AllMessages();
  ASSERT_TRUE(LoadSampleMaps(w.Model)) << AllMessages();
  TModelform* m = w.Model;
  // What the fixture holds: five volumes, two heat-soaked components, three
  // bleeds, and no component ID twice.
  int volumes = 0, soaked = 0;
  std::vector<std::string> ids;
  for (TZOLcomp* blk : m->DiagramBlocks())
    if (auto* g = dynamic_cast<TGasiocompform*>(blk->Compform)) {
      volumes += g->Voldyn->Checked();
      soaked += g->HeatX->Checked();
      ids.push_back(g->ID->Text());
    }
  EXPECT_EQ(volumes, 5);
  EXPECT_EQ(soaked, 2);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a component ID twice";

  // The fuel step from 100 to 85 % at 0.02 s, for 0.6 s.
  m->TransOptions->Tmax->SetValue(0.6);
  ASSERT_TRUE(m->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  EXPECT_EQ(m->Dynamics.Bleeds.size(), 3u);
  std::vector<TStepBalance> steps;
  steps.push_back(Balance(m)); // the design point
  m->RunOutput.WriteCaseTablePoint = [&](const std::string&, TCalcMode, bool) {
    steps.push_back(Balance(m));
    return true;
  };
  m->Transient_or_StStSeriesCalc(cmTransient, false, false, true, false);
  ASSERT_GE(steps.size(), 31u) << AllMessages();

  const double acc = double(m->IterOptions->Acrcy->Value());
  double mostStored = 0, mostEnergy = 0, mostSoak = 0;
  for (const TStepBalance& s : steps) {
    ASSERT_GT(s.Win, 0);
    ASSERT_GT(s.FuelHeat, 0);
    // The flows close to the accuracy of the mass-flow errors.
    const double massTol = acc * s.Win, energyTol = s.EnergyTol();
    EXPECT_LE(std::fabs(s.Mass()), massTol)
        << "t = " << s.Time << " s: mass (in " << s.Win << ", out " << s.Wout << ", stored "
        << s.Mdot << " kg/s)";
    EXPECT_LE(std::fabs(s.Energy()), energyTol)
        << "t = " << s.Time << " s: energy (in " << s.WHin << " W, compressors " << s.PWin
        << " W, heat " << s.Qin << " W, out " << s.WHout << " W, turbines " << s.PWout
        << " W, stored " << s.Estored << " W; mass " << s.Mass() << " kg/s)";
    for (const TCompBalance& c : s.Comps)
      EXPECT_LE(std::fabs(c.Miss), c.Tol)
          << "t = " << s.Time << " s: component " << c.ID << " misses " << c.Miss << " W";
    mostStored = std::max(mostStored, std::fabs(s.Mdot) / massTol);
    mostEnergy = std::max(mostEnergy, std::fabs(s.Estored) / energyTol);
    mostSoak = std::max(mostSoak, std::fabs(s.Qin) / energyTol);
  }
  // The storage and the heat soak are more than the tolerance: left out,
  // they would fail the balance.
  EXPECT_GT(mostStored, 1);
  EXPECT_GT(mostEnergy, 1);
  EXPECT_GT(mostSoak, 1);
}
