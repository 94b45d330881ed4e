// Ambient and flight conditions of single points: the standard atmosphere
// and airspeeds on the design and off-design pages, humidity, the page a mode
// uses, the failure outside the altitude range, and the reset to design.
#include "FlyConTestSupport.h"

#include <functional>

namespace flycon_test {
namespace {

using FlyConPointTest = FlyConFixture;

TEST_F(FlyConPointTest, ADesignPassOfANewFormIsStandardDryAirAtSeaLevel) {
  ASSERT_TRUE(f->SetAmbConditions(cmDesign, 0));
  const TAmbConditions& c = f->AmbConditions;
  EXPECT_DOUBLE_EQ(c.Ps, 101325);
  EXPECT_DOUBLE_EQ(c.Ts, 288.15);
  EXPECT_NEAR(c.Rho, 1.225, 5e-4);
  EXPECT_NEAR(c.Rho, 101325 / (StdAirR * 288.15), 1e-12);
  EXPECT_DOUBLE_EQ(c.Pt, c.Ps);
  EXPECT_DOUBLE_EQ(c.Tt, c.Ts);
  EXPECT_EQ(c.Mach, 0);
  // Standard air, normalised to a sum of 1 by the water split.
  for (int i = 0; i < GasSpecieCount; ++i)
    EXPECT_NEAR(c.Composition[i], StdAirComposition[i], 1e-6) << SpecieNames[i];
  EXPECT_EQ(c.Composition[gtH2Og], 0);
  EXPECT_EQ(f->Hummpercliq, 0);
  EXPECT_TRUE(Messages().empty());
}

// One off-design point per atmosphere model and speed kind.
struct TAtmosCase {
  const char* Name;
  int Model, Speed;
  double Zp, dTs, Ps, Ts, Mach, Vt, Vc;
  // expected
  double eZp, edTs, ePs, eTs, eMach;
};

TEST_F(FlyConPointTest, OffDesignConditionsFollowTheAtmosphereAndTheGivenSpeed) {
  const double aSL = SoundSpeed(288.15);
  const TAtmosCase cases[] = {
      // ISA ignores a typed dTs and sets it to 0.
      {"ISA, Mach", 0, 0, 5000, 10, 0, 0, 0.5, 0, 0, 5000, 0, IsaP(5000), IsaT(5000), 0.5},
      {"ISA+C, Mach", 1, 0, 11000, 15, 0, 0, 0.8, 0, 0, 11000, 15, IsaP(11000), 216.65 + 15, 0.8},
      // Custom ignores the altitude.
      {"Custom, Vt", 2, 1, 3000, 4, 90000, 300, 0, 100, 0, 0, 0, 90000, 300, 100 / SoundSpeed(300)},
      // At sea level of the standard day the calibrated airspeed is the true one.
      {"ISA, Vc at sea level", 0, 2, 0, 0, 0, 0, 0, 0, 100, 0, 0, 101325, 288.15, 100 / aSL},
  };
  for (const TAtmosCase& k : cases) {
    SCOPED_TRACE(k.Name);
    f->AtmosModelType->SetItemIndex(k.Model);
    f->SpeedType->SetItemIndex(k.Speed);
    Set(f->Zp, k.Zp);
    Set(f->Dts, k.dTs);
    Set(f->Ps, k.Ps);
    Set(f->Ts, k.Ts);
    Set(f->Mach, k.Mach);
    Set(f->Vt, k.Vt);
    Set(f->Vc, k.Vc);
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    const TAmbConditions& c = f->AmbConditions;
    EXPECT_DOUBLE_EQ(c.Zp, k.eZp);
    EXPECT_NEAR(c.dTs, k.edTs, 1e-9);
    EXPECT_NEAR(c.Ps, k.ePs, 1e-4 * k.ePs);
    EXPECT_NEAR(c.Ts, k.eTs, 1e-9);
    EXPECT_NEAR(c.Mach, k.eMach, 1e-4 * std::max(k.eMach, 0.01));
    EXPECT_NEAR(c.Vt, c.Mach * SoundSpeed(c.Ts), 1e-9);
    EXPECT_NEAR(c.Rho, c.Ps / (StdAirR * c.Ts), 1e-12);
    EXPECT_NEAR(c.Tt, TtOf(c.Ts, c.Mach), 1e-9);
    EXPECT_NEAR(c.Pt, PtOf(c.Ps, c.Mach), 1e-6);
    // The page shows what was calculated.
    EXPECT_DOUBLE_EQ(V(f->Zp), c.Zp);
    EXPECT_DOUBLE_EQ(V(f->Dts), c.dTs);
    EXPECT_DOUBLE_EQ(V(f->rho), c.Rho);
    EXPECT_DOUBLE_EQ(V(f->Tt), c.Tt);
    EXPECT_DOUBLE_EQ(V(f->Vt), c.Vt);
    EXPECT_DOUBLE_EQ(V(f->Vc), c.Vc);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FlyConPointTest, DesignModesReadTheDesignPageAndOffDesignModesTheOther) {
  Set(f->Zpdes, 2000);
  Set(f->Zp, 6000);
  for (TCalcMode mode : {cmNone, cmCheck, cmInit, cmDesign, cmDesSeries}) {
    ASSERT_TRUE(f->SetAmbConditions(mode, 0));
    EXPECT_DOUBLE_EQ(f->AmbConditions.Zp, 2000) << mode;
  }
  for (TCalcMode mode : {cmSteadyState, cmStStSeries, cmTransient, cmTransInitStSt, cmCaseCtrl}) {
    ASSERT_TRUE(f->SetAmbConditions(mode, 0));
    EXPECT_DOUBLE_EQ(f->AmbConditions.Zp, 6000) << mode;
  }
  // Both pages are kept up to date whatever the mode.
  EXPECT_NEAR(f->DesignAmbConditions.Ts, IsaT(2000), 1e-9);
  EXPECT_NEAR(f->OffDesignAmbConditions.Ts, IsaT(6000), 1e-9);
}

// ---- humidity ---------------------------------------------------------------------------------

struct THumidityCase {
  const char* Name;
  int Option;
  double Given;     // the value of the chosen field
  double Ts;        // custom atmosphere at 101325 Pa
  double eMassPerc; // total water, mass %
  double eVapVol;   // vapour after condensation, volume % of the gas phase
  double eLiquid;   // liquid water, mass %
};

TEST_F(FlyConPointTest, HumidityIsMixedIntoAirAndWaterBeyondSaturationIsLiquid) {
  const double Ps = 101325;
  const double T = 288.15;
  const double xsat = SaturationPressure(T) / Ps; // vapour fraction at saturation
  auto liquidPerc = [&](double xTotal) {
    const double L = (xTotal - xsat) / (1 - xsat); // liquid moles per mole of mixture
    return 100 * L * MWater() / (xTotal * MWater() + (1 - xTotal) * MAir());
  };
  const double x150 = 1.5 * xsat;
  const THumidityCase cases[] = {
      {"1 mass %", 0, 1, T, 1, 100 * MoleFracOfMassFrac(0.01), 0},
      {"1.2 volume %", 1, 1.2, T, 100 * MassFracOfMoleFrac(0.012), 1.2, 0},
      {"60 % relative", 2, 60, T, 100 * MassFracOfMoleFrac(0.6 * xsat), 60 * xsat, 0},
      {"150 % relative", 2, 150, T, 100 * MassFracOfMoleFrac(x150), 100 * xsat, liquidPerc(x150)},
  };
  for (const THumidityCase& k : cases) {
    SCOPED_TRACE(k.Name);
    f->DesHumiditySpec->SetItemIndex(k.Option);
    f->AtmosModelTypedes->SetItemIndex(atCustom);
    Set(f->Psdes, Ps);
    Set(f->Tsdes, k.Ts);
    TNumFld* given[] = {f->DesHumMassPerc, f->DesHumVolPerc, f->DesHumRelPerc};
    Set(given[k.Option], k.Given);
    ASSERT_TRUE(f->SetAmbConditions(cmDesign, 0));
    // The chosen field keeps the user's value.
    EXPECT_DOUBLE_EQ(V(given[k.Option]), k.Given);
    // Standard air sums to 0.99999989: the mixture is normalised afterwards,
    // which moves the results by that much relative to the reference.
    const double tol = 1e-6;
    EXPECT_NEAR(V(f->DesHumMassPerc), k.eMassPerc, tol * k.eMassPerc);
    EXPECT_NEAR(V(f->DesHumVolPerc), k.Option == 1 ? k.Given : k.eVapVol, tol * k.eVapVol);
    if (k.Option != 2) {
      EXPECT_NEAR(V(f->DesHumRelPerc), k.eVapVol * Ps / SaturationPressure(k.Ts),
                  tol * V(f->DesHumRelPerc));
    }
    EXPECT_NEAR(V(f->DesMassPercLiqNumFld), k.eLiquid, tol * std::max(k.eLiquid, 1.0));

    const TGasComposition& c = f->AmbConditions.Composition;
    EXPECT_NEAR((c[gtH2Og] + c[gtH2Ol]) * 100, k.eMassPerc, tol * k.eMassPerc);
    EXPECT_NEAR(c[gtH2Ol] * 100, k.eLiquid, tol * std::max(k.eLiquid, 1.0));
    EXPECT_NEAR(f->Hummpercliq, k.eLiquid, tol * std::max(k.eLiquid, 1.0));
    EXPECT_DOUBLE_EQ(f->Hummperc, V(f->DesHumMassPerc));
    EXPECT_DOUBLE_EQ(f->Humvperc, V(f->DesHumVolPerc));
    EXPECT_DOUBLE_EQ(f->Humrperc, V(f->DesHumRelPerc));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FlyConPointTest, EveryRefreshOfASupersaturatedPointGivesTheSameConditions) {
  // The user's relative humidity stays what was typed, so the next pass
  // mixes the same water again rather than the vapour left after condensing.
  for (int option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    f->HumiditySpec->SetItemIndex(option);
    TNumFld* given[] = {f->HumMassPerc, f->HumVolPerc, f->HumRelPerc};
    Set(given[option], option == 2 ? 180 : 4);
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    const TGasComposition first = f->AmbConditions.Composition;
    const double fields[] = {V(f->HumMassPerc), V(f->HumVolPerc), V(f->HumRelPerc),
                             V(f->MassPercLiqNumFld)};
    EXPECT_GT(first[gtH2Ol], 0);
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    EXPECT_EQ(f->AmbConditions.Composition, first);
    EXPECT_EQ(V(f->HumMassPerc), fields[0]);
    EXPECT_EQ(V(f->HumVolPerc), fields[1]);
    EXPECT_EQ(V(f->HumRelPerc), fields[2]);
    EXPECT_EQ(V(f->MassPercLiqNumFld), fields[3]);
  }
}

// The passes of a point find the page as the last pass read it; whatever
// way a field changes in between, the next pass reads the new value.
TEST_F(FlyConPointTest, APassReadsEveryChangeOfAFieldSinceTheLastPass) {
  struct TWay {
    const char* Name;
    std::function<void()> Change;
    double Zp;
  };
  const TWay ways[] = {
      {"value", [this] { f->Zp->SetValue(4000); }, 4000},
      {"reading handler",
       [this] { f->Zp->OnGetNumValue = [](TObject*, Extended& v) { v = 2000; }; }, 2000},
      // (The refresh wrote the value it read back into the field.)
      {"handler removed", [this] { f->Zp->OnGetNumValue = nullptr; }, 2000},
      {"value again", [this] { f->Zp->SetValue(3000); }, 3000},
      {"design page value", [this] { f->Zpdes->SetValue(1000); }, 3000},
  };
  Set(f->Zp, 5000);
  ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
  ASSERT_NEAR(f->AmbConditions.Ps, IsaP(5000), 1e-5 * IsaP(5000));
  for (const TWay& w : ways) {
    SCOPED_TRACE(w.Name);
    w.Change();
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    EXPECT_DOUBLE_EQ(f->AmbConditions.Zp, w.Zp);
    const double ps = f->AmbConditions.Ps;
    EXPECT_NEAR(ps, IsaP(w.Zp), 1e-5 * ps);
    // A pass that finds nothing changed gives the same conditions.
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    EXPECT_EQ(f->AmbConditions.Ps, ps);
  }
  ASSERT_TRUE(f->SetAmbConditions(cmDesign, 0));
  EXPECT_DOUBLE_EQ(f->AmbConditions.Zp, 1000);
}

TEST_F(FlyConPointTest, AnyRelativeHumidityLeavesAValidComposition) {
  f->HumiditySpec->SetItemIndex(2);
  for (double rel : {1e4, 1e8, 1e30}) {
    SCOPED_TRACE(rel);
    Set(f->HumRelPerc, rel);
    ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
    const TGasComposition& c = f->AmbConditions.Composition;
    double sum = 0;
    for (double x : c) {
      EXPECT_GE(x, 0);
      sum += x;
    }
    EXPECT_NEAR(sum, 1, 1e-9);
    EXPECT_GT(c[gtN2], 0); // some air is left
    EXPECT_GT(c[gtH2Ol], 0.9);
    EXPECT_DOUBLE_EQ(V(f->HumRelPerc), rel);
    EXPECT_LE(V(f->HumVolPerc), 100);
    EXPECT_LE(V(f->HumMassPerc), 100);
  }
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(FlyConPointTest, AnAltitudeOutsideTheAtmosphereFailsThePassAndKeepsThePreviousPoint) {
  ASSERT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
  const TAmbConditions before = f->AmbConditions;
  struct {
    TNumFld* Fld;
    TCalcMode Mode;
    double Zp;
    const char* Message;
  } cases[] = {
      {f->Zp, cmSteadyState, 85000, "Cannot calculate atmosphere above 80 km / 262,467 ft"},
      {f->Zpdes, cmDesign, -6000, "Cannot calculate atmosphere below -5 km / -16,404 ft"}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.Message);
    zol::ClearDialogLog();
    // Only a field whose limits were widened can hold such an altitude.
    k.Fld->SetMin(-1e6);
    k.Fld->SetMax(1e6);
    Set(k.Fld, k.Zp);
    EXPECT_FALSE(f->SetAmbConditions(k.Mode, 0));
    EXPECT_EQ(Messages(), std::vector<std::string>{k.Message});
    // Every pass fails, with its message.
    EXPECT_FALSE(f->SetAmbConditions(k.Mode, 0));
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(f->AmbConditions.Zp, before.Zp);
    EXPECT_EQ(f->AmbConditions.Ps, before.Ps);
    Set(k.Fld, 0);
  }
  // The page that the mode does not use does not fail the pass.
  zol::ClearDialogLog();
  Set(f->Zpdes, 90000);
  EXPECT_TRUE(f->SetAmbConditions(cmSteadyState, 0));
}

// ---- reset to design ----------------------------------------------------------------------------

TEST_F(FlyConPointTest, ResetToDesignCopiesTheDesignConditionsAndOptions) {
  f->AtmosModelTypedes->SetItemIndex(atISAplusC);
  f->SpeedTypedes->SetItemIndex(skVt);
  f->DesHumiditySpec->SetItemIndex(1);
  Set(f->Zpdes, 3000);
  Set(f->dTsdes, 5);
  Set(f->Vtdes, 150);
  Set(f->DesHumVolPerc, 1);
  f->AtmosModelType->SetItemIndex(atCustom);
  Set(f->Ps, 80000);
  Set(f->HumVolPerc, 3);
  Set(f->HumMassPerc, 2);
  f->LastBreakRow = 4;

  f->ResetToDesign();
  EXPECT_EQ(f->AtmosModelType->ItemIndex(), atISAplusC);
  EXPECT_EQ(f->SpeedType->ItemIndex(), skVt);
  EXPECT_EQ(f->HumiditySpec->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(V(f->HumVolPerc), 1);
  EXPECT_NEAR(V(f->HumMassPerc), 100 * MassFracOfMoleFrac(0.01), 1e-9);
  EXPECT_EQ(f->LastBreakRow, -1);
  for (auto [od, des] : {std::pair{f->Zp, f->Zpdes},
                         {f->Dts, f->dTsdes},
                         {f->Ps, f->Psdes},
                         {f->Ts, f->Tsdes},
                         {f->rho, f->Rhodes},
                         {f->Pt, f->Ptdes},
                         {f->Tt, f->Ttdes},
                         {f->Mach, f->Machdes},
                         {f->Vt, f->Vtdes},
                         {f->Vc, f->Vcdes}})
    EXPECT_DOUBLE_EQ(V(od), V(des)) << od->Name();
  EXPECT_NEAR(f->OffDesignAmbConditions.Ts, IsaT(3000) + 5, 1e-9);
  EXPECT_EQ(f->OffDesignAmbConditions.Composition, f->DesignAmbConditions.Composition);
}

} // namespace
} // namespace flycon_test
