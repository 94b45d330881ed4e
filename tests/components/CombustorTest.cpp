// The combustor on a gas source and a sink duct: the heat-input
// options, the fuels' stoichiometric ratios, the pressure loss,
// over-fuelling and the exit-temperature limit, the form's rules, the fuel
// tab in the project XML, and a ramjet solved by the model's solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "CombustorTestComps.h"
#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/options/IterOptions.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/gas/Combustion.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Source (station 3) -> combustor -> sink (station 4).
class CombustorBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TCombustor* comb = nullptr;
  TGasioTestDuct* sink = nullptr;

  void SetUp() override {
    const TCombustorPath p = AddCombustorPath(t);
    src = p.Src;
    comb = p.Comb;
    sink = p.Sink;
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(700, 2e6, 20);
  }
  bool Design() { return RunDesignPass(t.Model); }
  bool OffDesign() { return RunOffDesignPass(t.Model); }
};

} // namespace

TEST_F(CombustorBench, StoichiometricFuelAirRatioOfTheFuels) {
  // Known values in standard dry air: kerosene about 0.068, methane 0.058,
  // hydrogen 0.029.
  struct {
    TFuelType type;
    double far, tol;
  } const cases[] = {
      {ftAvtur, 0.068, 0.001}, {ftNatGas, 0.058, 0.001}, {ftHydrogen, 0.0292, 0.0005}};
  for (const auto& c : cases) {
    ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", c.type));
    ASSERT_TRUE(Design()) << AllMessages();
    EXPECT_NEAR(comb->FARstoich, c.far, c.tol) << c.type;
    // The inflow is standard air: the oxidiser ratio is the same.
    EXPECT_NEAR(comb->FuelOxidMassRatioStoich, comb->FARstoich, 1e-6) << c.type;
    EXPECT_NEAR(comb->Wfstoich, 20 * comb->FARstoich, 1e-6) << c.type;
  }
  // Hydrogen ignores whatever its H/C and O/C fields hold.
  EXPECT_EQ(comb->HCratio, 1e30);
  EXPECT_EQ(comb->OCratio, 0);
  comb->InitializeControlStates();
  EXPECT_FALSE(comb->DesFuel.HCrat->Enabled());
}

TEST_F(CombustorBench, FuelAirRatioSpecificationAndDefaultPressureLoss) {
  comb->DesSpecOpt->SetItemIndex(cpstFAR);
  comb->FARdes->SetValue(0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(comb->Wf, 0.4);
  EXPECT_DOUBLE_EQ(comb->Out1.W, 20.4);
  EXPECT_DOUBLE_EQ(comb->Out1.FARat, 0.02);
  EXPECT_NEAR(comb->Out1.Pt, 0.96 * 2e6, 1e-6);
  // A lean kerosene flame at FAR 0.02 from 700 K: about 600 K hotter.
  EXPECT_GT(comb->Out1.Tt, 1250);
  EXPECT_LT(comb->Out1.Tt, 1400);
  EXPECT_DOUBLE_EQ(comb->Wf_unburnt, 0);
  EXPECT_NEAR(comb->FARoutdes(), 0.02, 1e-15);
  EXPECT_NEAR(comb->Wf_des(), 0.4, 1e-15);
  // The energy balance closes: the exit enthalpy flow (formation enthalpies
  // included) is the inflow's plus the fuel's, less the heat the efficiency
  // leaves unreleased.
  const double gained = comb->Out1.W * comb->Out1.H - 20 * comb->In1.H;
  const double heat = 0.4 * comb->Hv29815;
  EXPECT_NEAR(gained, 0.4 * comb->Hfuelin - (1 - comb->ETA) * heat, 0.005 * heat);

  // A FAR at or below the inflow's burns nothing.
  comb->FARdes->SetValue(0);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->Wf, 0);
  EXPECT_EQ(comb->Out1.FARat, 0);
}

TEST_F(CombustorBench, TheFuelsEnthalpiesFollowItsInputsFromPassToPass) {
  comb->DesSpecOpt->SetItemIndex(cpstFAR);
  comb->FARdes->SetValue(0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  const double lhv = comb->Hv29815, sens = comb->FuelReactantEnthalpyPerKg;
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->Hv29815, lhv);
  comb->DesFuel.LHV->SetValue(comb->DesFuel.LHV->Value() + 1e6);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Hv29815 - lhv, 1e6, 1e-3);
  comb->DesFuel.Tfuel->SetValue(comb->DesFuel.Tfuel->Value() + 50);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_GT(comb->FuelReactantEnthalpyPerKg, sens);
}

TEST_F(CombustorBench, ExitTemperatureSpecification) {
  comb->DesSpecOpt->SetItemIndex(cpstTIT);
  comb->Texitdes->SetValue(1500);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Out1.Tt, 1500, 1500 * 2e-3);
  EXPECT_GT(comb->Wf, 0.3);
  EXPECT_LT(comb->Wf, 0.6);
  EXPECT_NEAR(comb->Ttexit_des(), comb->Out1.Tt, 1e-9);

  // At or below the inlet temperature: no fuel.
  comb->Texitdes->SetValue(650);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->Wf, 0);
  EXPECT_EQ(comb->dTcombus, 0);
  EXPECT_NEAR(comb->Out1.Tt, 700, 0.5);
}

TEST_F(CombustorBench, OverFuellingBurnsOnlyWhatTheOxygenAllows) {
  comb->Wfdes->SetValue(2.0); // FAR 0.1, far beyond stoichiometric
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_GT(comb->Wf_unburnt, 0.1);
  EXPECT_NEAR(comb->Wfburnt, 20 * comb->FuelOxidMassRatioStoich, 1e-9);
  EXPECT_NEAR(comb->Wf_unburnt, 2.0 - comb->Wfburnt, 1e-12);
  EXPECT_LT(comb->Eta_unburnt, 1);
  EXPECT_DOUBLE_EQ(comb->Out1.W, 22.0);
  // The true exit fuel-air ratio, unburnt fuel included.
  EXPECT_NEAR(comb->Out1.FARat, 0.1, 1e-12);
  t.Model->OPointComment = "point";
  ASSERT_TRUE(comb->CalcNewStateEnd(cmDesign));
  EXPECT_EQ(t.Model->OPointComment, "Over-fuelling! point");
}

// A converged point may be over-fuelled (the comment says so), but not the
// degenerate root of an inflow starved by fuel it cannot burn: more fuel
// than air fails the point, naming the ratio; no inflow at all fails the
// pass on the flow, not on the mixture it leaves undefined.
TEST_F(CombustorBench, AConvergedPointWithMoreFuelThanAirIsNoOperatingPoint) {
  struct {
    double W, Wf;
    bool Passes, Converges;
    const char* Says;
  } const rows[] = {
      {20, 0.38, true, true, nullptr},
      // Equivalence ratio 1.5 and 2.2: over-fuelled, still a point, which
      // the run says once for the combustor.
      {20, 2.0, true, true,
       "Exit fuel-air ratio of 0.1 is beyond the stoichiometric 0.06817: the fuel beyond it does "
       "not burn, and cools the exit in\r\nNr. 2 Component: Burner"},
      {20, 3.0, true, true, nullptr},
      // The false root of an engine near idle asked for high fuel flow.
      {0.003, 0.6, true, false,
       "Fuel-air ratio of 200 is more fuel than air, far beyond the stoichiometric 0.06817: "
       "0.0002 kg/s of the 0.6 kg/s of fuel burns, no valid operating point in\r\n"
       "Nr. 2 Component: Burner"},
      {0, 0.6, false, false,
       "Inlet mass flow of 0 kg/s in Nr. 2 Component: Burner: no gas for "
       "the fuel to burn in"},
  };
  for (const auto& r : rows) {
    const std::string at = "W " + std::to_string(r.W) + ", Wf " + std::to_string(r.Wf);
    zol::ClearDialogLog();
    src->Delivered = AirState(700, 2e6, r.W);
    comb->Wfdes->SetValue(r.Wf);
    // A step of the solver may pass through any of these.
    EXPECT_EQ(Design(), r.Passes) << at << AllMessages();
    if (r.Passes) {
      EXPECT_EQ(t.Model->CalcAdditionalOutputPass(cmDesign, true), r.Converges)
          << at << AllMessages();
    }
    if (r.Says)
      EXPECT_TRUE(AnyMessageContains(r.Says)) << at << AllMessages();
    else
      EXPECT_TRUE(MessageTexts().empty()) << at << AllMessages();
    EXPECT_FALSE(AnyMessageContains("Composition sum")) << at;
  }
}

// Fuel beyond what the oxygen burns leaves unburnt with the exit flow. It
// enters with the fuel's enthalpy, and the energy balance holds over the
// whole exit flow: the more fuel beyond the stoichiometric ratio, the cooler
// the exit. It once left at the products' temperature (the exit state stood
// still while the flow grew: a point that made energy) on every path: fuel
// flow or fuel-air ratio given, off design with the fuel flow kept.
TEST_F(CombustorBench, FuelBeyondStoichiometricCoolsTheExitAndEnergyIsConserved) {
  // What the exit carries beyond the inflow is the fuel's enthalpy less the
  // heat the efficiency leaves unreleased.
  auto missing = [this] {
    return comb->Out1.W * comb->Out1.H - comb->In1.W * comb->In1.H -
           (comb->Wf * comb->Hfuelin - comb->Qunreleased);
  };
  auto exitTolerance = [this] {
    const TGasconditions& o = comb->Out1;
    return o.W * GetCp(o.Composition, o.Tt) * o.Tt * comb->Acrcy();
  };
  struct {
    const char* Path;
    std::function<bool(double)> Run; // at a fuel flow
  } const paths[] = {
      {"fuel flow given",
       [this](double Wf) {
         comb->DesSpecOpt->SetItemIndex(cpstWf);
         comb->Wfdes->SetValue(Wf);
         return Design();
       }},
      {"fuel-air ratio given",
       [this](double Wf) {
         comb->DesSpecOpt->SetItemIndex(cpstFAR);
         comb->FARdes->SetValue(Wf / 20);
         return Design();
       }},
      {"off design",
       [this](double Wf) {
         comb->DesSpecOpt->SetItemIndex(cpstWf);
         comb->Wfdes->SetValue(0.38);
         if (!Design()) return false;
         comb->Wf = Wf;
         return OffDesign();
       }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.Path);
    double lastTt = 0;
    for (double wf : {1.0, 2.0, 3.0, 6.0}) {
      ASSERT_TRUE(p.Run(wf)) << wf << AllMessages();
      const double stoich = 20 * comb->FuelOxidMassRatioStoich; // some 1.36 kg/s
      EXPECT_NEAR(comb->Wf, wf, 1e-9);
      EXPECT_NEAR(comb->Wf_unburnt, std::max(0.0, wf - stoich), 1e-9) << wf;
      EXPECT_NEAR(comb->Out1.W, 20 + wf, 1e-9) << wf;
      // Within what the exit temperature's iteration leaves (the accuracy
      // on the exit's heat capacity flow, some 10 kW); a balance over the
      // burnt fuel alone missed 1.3 MW at 2 kg/s.
      EXPECT_NEAR(missing(), 0, exitTolerance()) << wf;
      if (wf < stoich) continue;
      if (lastTt > 0) {
        EXPECT_LT(comb->Out1.Tt, lastTt - 20) << wf;
      }
      lastTt = comb->Out1.Tt;
    }
  }
}

TEST_F(CombustorBench, UnreachableExitTemperatureIsLimited) {
  comb->DesSpecOpt->SetItemIndex(cpstTIT);
  comb->Texitdes->SetValue(3500);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_LT(comb->Ttexit, 3500);
  EXPECT_NEAR(comb->Wf, comb->Wfburnt, 1e-9);
  t.Model->OPointComment = "";
  ASSERT_TRUE(comb->CalcNewStateEnd(cmDesign));
  EXPECT_EQ(t.Model->OPointComment, "Ttexit limited! ");
}

TEST_F(CombustorBench, OffDesignWithoutAFuelControlKeepsTheFuelFlow) {
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Wf, 0.38, 1e-15);
  const double Tt4 = comb->Out1.Tt;
  // Twice the corrected flow: four times the design loss.
  src->Delivered.W = 40;
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(comb->Wf, 0.38, 1e-15);
  EXPECT_EQ(comb->Specoption, cpstWf);
  EXPECT_NEAR(comb->dPtrelaerodyn, 0.16, 1e-9);
  EXPECT_LT(comb->Out1.Tt, Tt4);
  // A negative design pressure loss is a pressure rise.
  comb->dpreldes->SetValue(-0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Out1.Pt, 1.02 * 2e6, 1e-6);
}

TEST_F(CombustorBench, WaterInjectionCoolsTheExit) {
  comb->DesFuel.WaterInjPerc->SetValue(100);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Wwaterinj, 0.38, 1e-12);
  EXPECT_NEAR(comb->ProcWaterInj, 100, 1e-9);
  EXPECT_NEAR(comb->Out1.W, 20 + 0.38 + 0.38, 1e-12);
  EXPECT_LT(comb->CombustionIn.Tt, 700);
  const double wet = comb->Out1.Tt;
  comb->DesFuel.WaterInjPerc->SetValue(0);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_GT(comb->Out1.Tt, wet + 20);
}

TEST_F(CombustorBench, FuelPumpWorkAndItsShaft) {
  // Liquid fuel: (P_inj - P_pump) / rho with the 800 kg/m3 default.
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->FuelCompressionWorkPerKg, (2e6 - 101325) / 800.0, 1e-6);
  EXPECT_NEAR(comb->FuelCompressionPower, 0.38 * comb->FuelCompressionWorkPerKg, 1e-6);
  // Without the temperature-rise option the fuel enters at tank temperature.
  EXPECT_DOUBLE_EQ(comb->Fueltempin, comb->FuelTemptank);
  // A liquid fuel stays incompressible whatever the option says.
  comb->DesFuel.Compressiontype->SetItemIndex(1);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->FuelCompressionWorkPerKg, (2e6 - 101325) / 800.0, 1e-6);
  // Natural gas is compressed isentropically with its efficiency: far more
  // work per kilogram than a liquid.
  ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", ftNatGas));
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_GT(comb->FuelCompressionWorkPerKg, 100 * (2e6 - 101325) / 800.0);
  EXPECT_NEAR(comb->Rhof, 101325 / (GetR(PureCH4Composition) * 288.15), 1e-9);
  ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", ftAvtur));
  comb->DesFuel.Compressiontype->SetItemIndex(0);
  comb->DesFuel.Fueltempincrease->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_GT(comb->Fueltempin, comb->FuelTemptank + 0.5);
  // Power from a shaft that does not exist.
  comb->FuelPumpPowerCheckFld->SetChecked(true);
  comb->DesFuel.Fuelpumppower->SetChecked(true);
  comb->ShaftID->SetText("9");
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("Fuel pump shaft 9 does not exist in"), std::string::npos);
}

TEST_F(CombustorBench, SOTNeedsATurbineDownstream) {
  comb->DesSpecOpt->SetItemIndex(cpstSOT);
  comb->SOTdes->SetValue(1400);
  EXPECT_FALSE(comb->CalcInit());
  EXPECT_NE(AllMessages().find("SOT control requires a turbine component"), std::string::npos);
}

TEST_F(CombustorBench, PremixedCombustionWithoutAFuelMixerIsRefused) {
  comb->ZeroWfPremixCombusCheckFld->SetChecked(true);
  comb->Wfdes->SetValue(0);
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("Premixer not found for premix combustor"), std::string::npos);
}

TEST_F(CombustorBench, DesignFieldsEnabledByTheSpecification) {
  struct {
    TCombustorPerfoSpecType s;
    bool wf, tt, far, sot;
    const char* wfLabel;
  } const cases[] = {{cpstWf, true, false, false, false, "Wf"},
                     {cpstTIT, false, true, false, false, "Wf"},
                     {cpstFAR, false, false, true, false, "Wf"},
                     {cpstSOT, true, false, false, true, "Wf init"}};
  for (const auto& c : cases) {
    comb->SetDesSpecOption(c.s);
    comb->EnableDesSpecFields();
    EXPECT_EQ(comb->Wfdes->Enabled(), c.wf) << c.s;
    EXPECT_EQ(comb->Texitdes->Enabled(), c.tt) << c.s;
    EXPECT_EQ(comb->FARdes->Enabled(), c.far) << c.s;
    EXPECT_EQ(comb->SOTdes->Enabled(), c.sot) << c.s;
    EXPECT_EQ(comb->Wfdes->EditLabel()->Caption(), c.wfLabel) << c.s;
  }
  // Premixed combustion leaves no fuel flow to specify.
  comb->SetDesSpecOption(cpstWf);
  comb->ZeroWfPremixCombusCheckFld->SetChecked(true);
  comb->EnableDesSpecFields();
  EXPECT_FALSE(comb->Wfdes->Enabled());
  // The afterburner colour.
  EXPECT_EQ(comb->DefaultCompColor(), static_cast<TColor>(0x78FFFF));
  comb->ZeroWfinDesCalcFld->SetChecked(true);
  EXPECT_EQ(comb->DefaultCompColor(), static_cast<TColor>(0xA5C3FF));
}

TEST_F(CombustorBench, UpdateToDesignPointFillsOnlyTheUnusedFields) {
  comb->DesSpecOpt->SetItemIndex(cpstFAR);
  comb->FARdes->SetValue(0.02);
  ASSERT_TRUE(Design()) << AllMessages();
  t.Model->CalcMode = cmDesign;
  comb->UpdateDPinputBitBtnClick(nullptr);
  EXPECT_DOUBLE_EQ(double(comb->Wfdes->Value()), 0.4);
  EXPECT_NEAR(double(comb->Texitdes->Value()), comb->Out1.Tt, 1e-9);
  EXPECT_DOUBLE_EQ(double(comb->FARdes->Value()), 0.02);
}

TEST_F(CombustorBench, FuelTabRoundTripsThroughTheProjectXml) {
  comb->DesFuelCBox->SetItemIndex(ftUserSpec);
  // Every row but CH4 and N2 at zero: 60 % CH4 leaves 40 % N2.
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    comb->DesFuelCompGrid->SetDValues(1, r, 0);
  comb->DesFuelCompGrid->SetDValues(1, 1 + gtCH4, 60);
  TCombustor::PercentGridTotal(comb->DesFuelCompGrid, 1 + gtCH4);
  comb->FuelCBox->SetItemIndex(ftNatGas);
  comb->DesFuel.Tfuel->SetValue(310);
  comb->ODFuel.LHV->SetValue(5e7);
  comb->DesFuel.SpecType->SetItemIndex(1);
  comb->DesFuel.Rhofuel->SetValue(780);
  comb->DesFuel.WaterInjPhase->SetItemIndex(1);
  comb->ODFuel.WaterInjkgs->SetValue(0.25);
  comb->DesFuel.Fueltempincrease->SetChecked(true);
  comb->ShaftID->SetText("HP");
  comb->DesSpecOpt->SetItemIndex(cpstTIT);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  comb->WriteToXML(node);
  for (const char* key : {"DesFuelCBox", "FuelCBox", "Tfueldes", "LHV", "DesFuelCompGrid",
                          "DesSpecTypeRGroup", "Rhofueldes", "DesWaterInjPhase", "WaterInjkgs",
                          "Fueltempincreasedes", "ShaftID", "DesSpecOpt", "Texitdes"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  TGasioTestModel t2;
  auto* other = t2.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->DesFuelCBox->ItemIndex(), ftUserSpec);
  EXPECT_EQ(other->FuelCBox->ItemIndex(), ftNatGas);
  EXPECT_DOUBLE_EQ(double(other->DesFuelCompGrid->DValues(1, 1 + gtCH4)), 60);
  EXPECT_DOUBLE_EQ(double(other->DesFuelCompGrid->DValues(1, 1 + gtN2)), 40);
  EXPECT_DOUBLE_EQ(double(other->DesFuel.Tfuel->Value()), 310);
  EXPECT_DOUBLE_EQ(double(other->ODFuel.LHV->Value()), 5e7);
  EXPECT_EQ(other->DesFuel.SpecType->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(double(other->DesFuel.Rhofuel->Value()), 780);
  EXPECT_EQ(other->DesFuel.WaterInjPhase->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(double(other->ODFuel.WaterInjkgs->Value()), 0.25);
  EXPECT_TRUE(other->DesFuel.Fueltempincrease->Checked());
  EXPECT_EQ(other->ShaftID->Text(), "HP");
  EXPECT_EQ(other->DesSpecOpt->ItemIndex(), cpstTIT);
}

TEST_F(CombustorBench, PublishedPropertiesSetTheirFields) {
  ASSERT_TRUE(comb->SetPropertyValue("Texitdes", 1600));
  EXPECT_DOUBLE_EQ(double(comb->Texitdes->Value()), 1600);
  ASSERT_TRUE(comb->SetPropertyValue("Tfuel", 300));
  EXPECT_DOUBLE_EQ(double(comb->ODFuel.Tfuel->Value()), 300);
  // The design-input setters clamp into the field's range.
  ASSERT_TRUE(comb->SetPropertyValue("ETAdes", 1.5));
  EXPECT_DOUBLE_EQ(double(comb->ETAdes->Value()), 1);
}

TEST_F(CombustorBench, UserCompositionBurnsLikeTheTableFuel) {
  // 100 % methane by mass as a user composition: the table's natural gas.
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(TModelBuilder::Set(comb, "DesFuelCBox", ftNatGas));
  ASSERT_TRUE(Design()) << AllMessages();
  const double farTable = comb->FARstoich, TtTable = comb->Out1.Tt;
  comb->DesFuelCBox->SetItemIndex(ftUserSpec);
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    comb->DesFuelCompGrid->SetDValues(1, r, r == 1 + gtCH4 ? 100 : 0);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_FALSE(comb->StdFuel);
  EXPECT_NEAR(comb->FARstoich, farTable, 1e-9);
  EXPECT_NEAR(comb->Hv29815, 50.0e6, 0.1e6);
  EXPECT_NEAR(comb->Out1.Tt, TtTable, 3);
}

TEST_F(CombustorBench, TheCompositionGridIsTheFuelsOnlyForTheUserFuel) {
  // The grid holds 60 % methane and 40 % nitrogen throughout; a table fuel
  // has its own composition, and the grid, changed while a table fuel was
  // chosen, counts as it is when the user fuel comes back.
  auto grid = [&](double ch4) {
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      comb->DesFuelCompGrid->SetDValues(1, r, 0);
    comb->DesFuelCompGrid->SetDValues(1, 1 + gtCH4, ch4);
    comb->DesFuelCompGrid->SetDValues(1, 1 + gtN2, 100 - ch4);
  };
  grid(60);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->FuelComposition, PureCxHyOzComposition);
  comb->DesFuelCBox->SetItemIndex(ftUserSpec);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(comb->FuelComposition[gtCH4], 0.6);
  EXPECT_DOUBLE_EQ(comb->FuelComposition[gtN2], 0.4);
  comb->DesFuelCBox->SetItemIndex(ftNatGas);
  grid(80);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->FuelComposition, PureCH4Composition);
  comb->DesFuelCBox->SetItemIndex(ftUserSpec);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_DOUBLE_EQ(comb->FuelComposition[gtCH4], 0.8);
  EXPECT_DOUBLE_EQ(comb->FuelComposition[gtN2], 0.2);
}

TEST_F(CombustorBench, ZeroFuelDesignPointForAnAfterburner) {
  comb->ZeroWfinDesCalcFld->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(comb->Wf, 0);
  EXPECT_NEAR(comb->Out1.Tt, 700, 0.5);
  EXPECT_EQ(comb->Out1.FARat, 0);
  EXPECT_TRUE(comb->IsAfterburnerMode());
  EXPECT_EQ(comb->Wf_des(), 0);
}

TEST_F(CombustorBench, UserOffDesignPressureLossAndReportLines) {
  comb->DpOptions->SetItemIndex(1);
  comb->Dprel->SetValue(0.07);
  comb->DesSpecOpt->SetItemIndex(cpstFAR);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->Out1.Pt, 0.96 * 2e6, 1e-6);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(comb->Out1.Pt, 0.93 * 2e6, 1e-6);
  TStringList lines;
  comb->DesignDataToLines(&lines);
  EXPECT_NE(lines.Text().find("Design fuel-air ratio"), std::string::npos);
  EXPECT_EQ(lines.Text().find("Design fuel flow"), std::string::npos);
  lines.Clear();
  comb->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("User specified rel. pressure loss"), std::string::npos);
}

TEST_F(CombustorBench, TheReportShowsAUserFuelsTotalWithoutChangingIt) {
  // A composition that does not sum to 100 (a project may hold one): the
  // report tells its total and leaves the balance row as it is.
  const struct {
    const char* Name;
    std::function<void(TStrings*)> Report;
    TComboBoxFld* Type;
    TNumGrid* Grid;
  } cases[] = {
      {"design", [&](TStrings* l) { comb->DesignDataToLines(l); }, comb->DesFuelCBox,
       comb->DesFuelCompGrid},
      {"off-design", [&](TStrings* l) { comb->GeneralDataToLines(l); }, comb->FuelCBox,
       comb->FuelCompGrid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Type->SetItemIndex(ftUserSpec);
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      c.Grid->SetDValues(1, r, 0);
    c.Grid->SetDValues(1, 1 + gtCH4, 80);
    c.Grid->SetDValues(1, 1 + gtN2, 10);
    TStringList lines;
    c.Report(&lines);
    EXPECT_NE(lines.Text().find("Total check sum: 90.0"), std::string::npos) << lines.Text();
    EXPECT_EQ(static_cast<double>(c.Grid->DValues(1, 1 + gtN2)), 10);
  }
}

TEST_F(CombustorBench, PressureLossMapScaledOnTheDesignPoint) {
  // Relative loss 0.02 per unit of map corrected flow.
  TMap1in_1out* map = comb->MapDp.get();
  map->Nrows = 3;
  for (int i = 1; i <= 3; ++i) {
    map->InC1.Writable()[i] = i;
    map->OutC1.Writable()[i] = 0.02 * i;
  }
  map->MapLoaded = true;
  // A map held in the project.
  comb->dPlossMapControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  comb->DpOptions->SetItemIndex(2);
  comb->Wcmapdes->SetValue(2);
  comb->dpreldes->SetValue(0.05);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->dPmap, 0.04, 1e-12);
  EXPECT_NEAR(comb->GetSFdP(), 0.05 / 0.04, 1e-12);
  EXPECT_NEAR(comb->Out1.Pt, 0.95 * 2e6, 1e-6);
  // Half as much corrected flow again: map input 3, loss 0.06 scaled.
  src->Delivered.W = 30;
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(comb->dPtrelaerodyn, 0.06 * 0.05 / 0.04, 1e-9);
  // A map without its design input cannot be scaled.
  comb->Wcmapdes->SetValue(0);
  src->Delivered.W = 20;
  EXPECT_FALSE(Design());
  EXPECT_NE(AllMessages().find("Map design input of the pressure loss map"), std::string::npos);
}

TEST_F(CombustorBench, TheInletIndexIsReadOnlyByAnEfficiencyMapWhoseFactorVaries) {
  TMap1in_1out* far = comb->MapETAABfar.get();
  comb->ModelOpt->SetItemIndex(0); // a constant efficiency
  far->f_RNI = {0, 0.9, 1.0};
  EXPECT_FALSE(comb->UsesReynoldsIndex());
  comb->ModelOpt->SetItemIndex(2); // the afterburner's maps
  EXPECT_TRUE(comb->UsesReynoldsIndex());
  far->f_RNI = {0, 1.0, 1.0};
  EXPECT_FALSE(comb->UsesReynoldsIndex());
}

TEST_F(CombustorBench, AfterburnerEfficiencyMapsScaledOnTheDesignEfficiency) {
  auto fill = [](TMap1in_1out* m, std::array<double, 3> out) {
    m->Nrows = 3;
    for (int i = 1; i <= 3; ++i) {
      m->InC1.Writable()[i] = 0.5 * i;
      m->OutC1.Writable()[i] = out[i - 1];
    }
    m->MapLoaded = true;
  };
  fill(comb->MapETAABfar.get(), {0.9, 0.98, 0.95});
  fill(comb->MapETAABm.get(), {0.01, 0, -0.01});
  fill(comb->MapETAABp.get(), {-0.02, 0, 0.01});
  for (TMapControlFrame* f : {comb->EtaABFARMapControlFrame, comb->EtaABMachMapControlFrame,
                              comb->EtaABPressMapControlFrame})
    f->MapLocalRadioBtnFld->SetChecked(true);
  comb->ModelOpt->SetItemIndex(2);
  comb->ETAdes->SetValue(0.95);
  EXPECT_EQ(comb->DefaultCompColor(), static_cast<TColor>(0xA5C3FF));

  // A design-only run needs no maps: the design efficiency, unscaled.
  TModelform* m = t.Model;
  m->ODinit = false;
  ASSERT_TRUE(m->CalcInitComponents()) << AllMessages();
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmDesign, false)) << AllMessages();
  ASSERT_TRUE(m->Calc(cmDesign)) << AllMessages();
  EXPECT_DOUBLE_EQ(comb->ETA, 0.95);
  EXPECT_DOUBLE_EQ(comb->GetSFeta(), 1);

  // With maps needed the scale factor absorbs the maps at the design point.
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_NEAR(comb->ETA, 0.95, 1e-12);
  EXPECT_NEAR(comb->GetSFeta(), 1 / 0.98, 1e-9);
  // Off design at half the design fuel-air ratio (the map's 0.5 row).
  comb->Wf = 0.19;
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_NEAR(comb->ETAfarrel, 0.9, 1e-3);
  EXPECT_NEAR(comb->ETA, 0.95 * 0.9 / 0.98, 2e-3);

  // Fuel beyond the stoichiometric ratio (about 1.36 kg/s in this air) does
  // not burn: the map is read at the stoichiometric ratio, which a series
  // of converged points says once, and which a point within it does not.
  const size_t mark = MessageTexts().size();
  const char* said = "Exit fuel-air ratio of 0.1 is beyond the stoichiometric 0.06817: the fuel "
                     "beyond it does not burn, and the efficiency map is read at the "
                     "stoichiometric in\r\nNr. 2 Component: Burner";
  double held = NAN, lastTt = 0;
  for (double wf : {2.0, 0.19, 2.4, 3.0}) {
    comb->Wf = wf;
    ASSERT_TRUE(OffDesign()) << AllMessages();
    ASSERT_TRUE(m->CalcAdditionalOutputPass(cmSteadyState, true)) << AllMessages();
    // The afterburner's unburnt fuel leaves with the exit flow as the
    // combustor's does: the energy balance holds over the whole exit flow,
    // and more fuel cools the exit.
    const TGasconditions& o = comb->Out1;
    EXPECT_NEAR(o.W * o.H - comb->In1.W * comb->In1.H, comb->Wf * comb->Hfuelin - comb->Qunreleased,
                o.W * GetCp(o.Composition, o.Tt) * o.Tt * comb->Acrcy())
        << wf;
    if (wf < 1) continue;
    if (lastTt > 0) {
      EXPECT_LT(comb->Out1.Tt, lastTt - 5) << wf;
    }
    lastTt = comb->Out1.Tt;
    if (std::isnan(held)) held = comb->ETAfarrel;
    EXPECT_DOUBLE_EQ(comb->ETAfarrel, held) << wf;
  }
  EXPECT_LT(held, 0.9);
  size_t n = 0, all = 0;
  for (size_t i = mark; i < MessageTexts().size(); ++i, ++all)
    n += MessageTexts()[i] == said;
  EXPECT_EQ(n, 1u) << AllMessages();
  EXPECT_EQ(all, 1u) << AllMessages();
}

// Each afterburner map is named where it is missing its file and in the
// report: the map reader's own message ("No Map Text File name specified")
// did not say which of the three it was, and the report had no line for
// any of them.
TEST_F(CombustorBench, EachAfterburnerMapIsNamedInMessagesAndInTheReport) {
  auto fill = [](TMap1in_1out* m) {
    m->Nrows = 3;
    for (int i = 1; i <= 3; ++i) {
      m->InC1.Writable()[i] = 0.5 * i;
      m->OutC1.Writable()[i] = 1;
    }
    m->MapLoaded = true;
  };
  const std::array<TMapControlFrame*, 3> frames = {comb->EtaABFARMapControlFrame,
                                                   comb->EtaABMachMapControlFrame,
                                                   comb->EtaABPressMapControlFrame};
  const char* const names[] = {"ETAab-FAR map", "ETAab-Mach map", "ETAab-Pressure map"};
  fill(comb->MapETAABfar.get());
  fill(comb->MapETAABm.get());
  fill(comb->MapETAABp.get());
  comb->ModelOpt->SetItemIndex(2);
  comb->InitializeControlStates();
  for (size_t without = 0; without < frames.size(); ++without) {
    SCOPED_TRACE(names[without]);
    for (TMapControlFrame* f : frames)
      f->MapLocalRadioBtnFld->SetChecked(true);
    frames[without]->MapFileRadioBtnFld->SetChecked(true);
    frames[without]->MapFileNameFld->SetText("");
    zol::ClearDialogLog();
    EXPECT_FALSE(Design());
    EXPECT_EQ(zol::test::MessageTexts(),
              std::vector<std::string>{"No Map Text File name specified for the " +
                                       std::string(names[without]) + " in\r\n" + comb->IDstr()});
  }

  // The report: where each map comes from, the file's name for a file map.
  frames[2]->MapFileNameFld->SetText("ab_pressure.map");
  TStringList lines;
  comb->MapDataToLines(&lines);
  const std::vector<std::string> expected = {
      " ",
      "Afterburner Efficiency Maps:",
      RuleLine('-'),
      "ETAab-FAR map                            stored in the project",
      "ETAab-Mach map                           stored in the project",
      "ETAab-Pressure map text file name        ab_pressure.map"};
  std::vector<std::string> got;
  for (int i = 0; i < lines.Count(); ++i)
    got.push_back(lines.Get(i));
  EXPECT_EQ(got, expected);
  // Not with the other efficiency options.
  comb->ModelOpt->SetItemIndex(0);
  comb->InitializeControlStates();
  lines.Clear();
  comb->MapDataToLines(&lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(CombustorBench, TheMapTabsFollowTheEfficiencyOption) {
  const struct {
    int32_t Option;
    bool EfficiencyTab, AfterburnerTab;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
  for (const auto& c : cases) {
    comb->ModelOpt->SetItemIndex(c.Option);
    comb->InitializeControlStates();
    EXPECT_EQ(comb->MapTSheet->TabVisible(), c.EfficiencyTab) << c.Option;
    EXPECT_EQ(comb->ABmapTSheet->TabVisible(), c.AfterburnerTab) << c.Option;
    EXPECT_EQ(comb->EtaABFARMapControlFrame->MapGroupBox->Enabled(), c.AfterburnerTab);
  }
  comb->DpOptions->SetItemIndex(2);
  comb->InitializeControlStates();
  EXPECT_TRUE(comb->dPlossMapControlFrame->MapGroupBox->Enabled());
  comb->DpOptions->SetItemIndex(0);
  comb->InitializeControlStates();
  EXPECT_FALSE(comb->dPlossMapControlFrame->MapGroupBox->Enabled());
}

TEST_F(CombustorBench, OlderProjectsKeepTheirMapFilesAndEmbeddedMaps) {
  // A pressure-loss map kept in the project, written as a project of today.
  EmbedTwoRowLossMap(*comb->MapDp);
  comb->dPlossMapControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  comb->dPlossMapControlFrame->MapFileRadioBtnFld->SetChecked(false);
  comb->EtaABFARMapControlFrame->MapFileNameFld->SetText("far today.map");
  TXmlDocument doc;
  TXmlNode today = doc.New("CompForm");
  comb->WriteToXML(today);
  auto drop = [](TXmlNode Node, const std::string& ID) {
    while (TXmlNode n = Node.NodeByAttribute("INumFld", "ID", ID))
      n.Parent().NodeRemove(n);
  };
  auto field = [](TXmlNode Node, const char* ID, const char* Class, const char* Value) {
    TXmlNode n = Node.NodeNew("INumFld");
    n.SetAttribute("ID", ID);
    n.SetAttribute("ClassName", Class);
    n.WriteString("Value", Value);
  };
  const struct {
    const char* Name;
    std::function<void(TXmlNode)> Age;
    bool DpLocal;
    const char* DpFile;
    const char* FarFile;
  } cases[] = {
      // The frames' own fields hold; the older fields' defaults are no choice.
      {"today", [](TXmlNode) {}, true, "", "far today.map"},
      // Written before the frames: the embedded map alone says Local.
      {"embedded before the frames",
       [&](TXmlNode n) {
         for (const char* f : {"dPlossMapControlFrame", "EtaABFARMapControlFrame"})
           for (const char* c : {".MapLocalRadioBtnFld", ".MapFileRadioBtnFld", ".MapFileNameFld"})
             drop(n, std::string(f) + c);
       },
       true, "", ""},
      // The older storage fields themselves: a map file by name.
      {"older fields",
       [&](TXmlNode n) {
         for (const char* c : {".MapLocalRadioBtnFld", ".MapFileRadioBtnFld", ".MapFileNameFld"})
           drop(n, std::string("dPlossMapControlFrame") + c);
         field(n, "DpMapLocalRadioBtnFld", "TRadioBtnFld", "False");
         field(n, "DpMapFileRadioBtnFld", "TRadioBtnFld", "True");
         field(n, "DpMapFilenameFld", "TStringFld", "maps/old dp.map");
         if (TXmlNode m = n.NodeByAttribute("TMap", "ID", "MapDp")) m.Parent().NodeRemove(m);
       },
       false, "maps/old dp.map", "far today.map"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXmlDocument copy;
    copy.ReadFromString(today.WriteToString(false));
    c.Age(copy.Root());
    auto* other = t.Add<TCombustor>("Burner" + std::to_string(++n), {});
    other->ReadFromXML(copy.Root(), false);
    EXPECT_EQ(other->dPlossMapControlFrame->IsLocal(), c.DpLocal);
    EXPECT_EQ(other->MapDp->MapLoaded, c.DpLocal);
    EXPECT_EQ(other->dPlossMapControlFrame->MapFileNameFld->Text(), c.DpFile);
    EXPECT_EQ(other->EtaABFARMapControlFrame->MapFileNameFld->Text(), c.FarFile);
  }
}

TEST_F(CombustorBench, OKRefusesFuelsThatCannotBeBurnt) {
  struct {
    const char* msg;
    std::function<void()> set;
  } const cases[] = {
      {"Design fuel temperature must be between 220 and 550 K",
       [&] { comb->DesFuel.Tfuel->SetValue(600); }},
      {"Total not 100%",
       [&] {
         comb->FuelCBox->SetItemIndex(ftUserSpec);
         comb->FuelCompGrid->SetDValues(1, 1 + gtN2, 50);
       }},
      {"NO and N2O fractions cannot be used in Fuel",
       [&] {
         comb->FuelCBox->SetItemIndex(ftUserSpec);
         comb->FuelCompGrid->SetDValues(1, 1 + gtNO, 1);
         comb->FuelCompGrid->SetDValues(1, 1 + gtN2, 74.5184);
       }},
  };
  for (const auto& c : cases) {
    TGasioTestModel t2;
    auto* f = t2.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
    std::swap(comb, f);
    c.set();
    std::swap(comb, f);
    f->SetModalResult(mrOk);
    f->OKbtnClick(f);
    EXPECT_EQ(f->ModalResult(), mrNone) << c.msg;
    EXPECT_NE(AllMessages().find(c.msg), std::string::npos) << c.msg << AllMessages();
  }
}

// ---- a ramjet: inlet -> combustor -> nozzle, solved ----------------------------------------

namespace {

class Ramjet : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TCombustor* comb = nullptr;
  TExhNozzleForm* nozzle = nullptr;

  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    comb = t.Add<TCombustor>("Burner", {{ltIn1, 2}, {ltOut1, 4}});
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
    t.Connect(inlet, ltOut1, comb, ltIn1);
    t.Connect(comb, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    inlet->ModelOpt->SetItemIndex(0);
    t.SetDesignFlight(11000, 2.5);
    t.SetOffDesignFlight(11000, 2.5);
  }
  double FN() { return t.Model->FGtotal - t.Model->RDtotal; }
};

} // namespace

TEST_F(Ramjet, ConvergesAtDesignWithEachHeatInputOptionAndOffDesignOnFuelFlow) {
  struct {
    TCombustorPerfoSpecType s;
    double value;
  } const options[] = {{cpstWf, 0.5}, {cpstTIT, 2000}, {cpstFAR, 0.03}};
  for (const auto& c : options) {
    comb->SetDesSpecOption(c.s);
    if (c.s == cpstWf) comb->Wfdes->SetValue(c.value);
    if (c.s == cpstTIT) comb->Texitdes->SetValue(c.value);
    if (c.s == cpstFAR) comb->FARdes->SetValue(c.value);
    ASSERT_TRUE(t.Solve(cmDesign)) << c.s << AllMessages();
    EXPECT_GT(FN(), 0) << c.s;
    EXPECT_NEAR(nozzle->In1.W, inlet->Out1.W + comb->Wf, 1e-9) << c.s;
    if (c.s == cpstTIT) {
      EXPECT_NEAR(comb->Out1.Tt, 2000, 4) << c.s;
    }
    if (c.s == cpstFAR) {
      EXPECT_NEAR(comb->Out1.FARat, 0.03, 1e-12) << c.s;
    }
  }
  // The inlet is directly upstream: an overall pressure ratio of one.
  EXPECT_DOUBLE_EQ(comb->OPR, 1);
  EXPECT_DOUBLE_EQ(t.Model->OPRtotal, 1);
  // Off design on the design fuel flow of the last point: the same point.
  const double Wf = comb->Wf, W = inlet->Out1.W;
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_NEAR(comb->Wf, Wf, 1e-12);
  EXPECT_NEAR(inlet->Out1.W, W, 1e-3 * W);
  // Slower flight on the same fuel flow: less air, a hotter burner.
  const double Tt4 = comb->Out1.Tt;
  t.SetOffDesignFlight(11000, 2.0);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_LT(inlet->Out1.W, W);
  EXPECT_GT(comb->Out1.Tt, Tt4);
  EXPECT_NEAR(comb->Wf, Wf, 1e-12);
}

TEST(RamjetWithFuelControl, TheControlSetsTheExitTemperatureOffDesign) {
  TNozzleTestModel t;
  DialogScope dialogs;
  auto* inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 2}, {ltOut1, 4}, {ltCtrlin}});
  auto* nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
  auto* fc = t.Add<TFuelCtrlForm>("FuelCtrl", {{ltCtrlout}});
  t.Connect(inlet, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, nozzle, ltIn1);
  t.Connect(fc, ltCtrlout, comb, ltCtrlin);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  inlet->ModelOpt->SetItemIndex(0);
  t.SetDesignFlight(11000, 2.5);
  t.SetOffDesignFlight(11000, 2.5);
  fc->ResetComp(); // binds the combustor, as a run does
  fc->ModelOpt->SetItemIndex(1);
  comb->SetDesSpecOption(cpstTIT);
  comb->Texitdes->SetValue(1800);
  ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
  // The control takes the combustor's design result as its design value.
  EXPECT_NEAR(fc->Input1valdes, comb->Ttexit_des(), 1e-9);
  fc->Input1->SetValue(2100);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_EQ(comb->Specoption, cpstTIT);
  EXPECT_NEAR(comb->Out1.Tt, 2100, 5);
  EXPECT_GT(comb->Wf, comb->Wf_des());
}

TEST(CombustorSOT, DesignPointSolvesTheFuelFlowForTheStatorOutletTemperature) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* in = t.Source("Inlet", 2);
  auto* comp = t.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  auto* turb = t.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
  t.Connect(in, ltOut1, comp, ltIn1);
  t.Connect(comp, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, turb, ltIn1);
  t.Connect(turb, ltOut1, sink, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  for (TTurbcompform* f : {static_cast<TTurbcompform*>(comp), static_cast<TTurbcompform*>(turb)}) {
    f->ShaftID->SetText("1");
    f->Ndes->SetValue(10000);
    f->Betamapdes->SetValue(0.5);
  }
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));

  // Fuel flow specified: the turbine hands its SOT to the combustor.
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_NEAR(comb->SOT_des, turb->NGVexit.Tt, 1e-9);
  EXPECT_GT(comb->SOT_des, 900);

  // The SOT option needs a design SOT to be relative to.
  comb->SetDesSpecOption(cpstSOT);
  comb->SOTdes->SetValue(0);
  EXPECT_FALSE(comb->CalcInit());
  EXPECT_NE(AllMessages().find("Design SOT must be larger than 0"), std::string::npos);

  // SOT specified: one design state and error; the fuel flow follows.
  comb->SetDesSpecOption(cpstSOT);
  comb->SOTdes->SetValue(1250);
  TModelform* m = t.Model;
  m->ODinit = true;
  m->Dynamics.Clear();
  ASSERT_TRUE(m->CalcInitComponents()) << AllMessages();
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmDesign, false)) << AllMessages();
  ASSERT_EQ(m->Nstates, 1);
  EXPECT_EQ(m->StateDescription[1], "SOT");
  EXPECT_EQ(m->ErrorDescription[1], "SOT-SOT req");
  m->DPiterState = dpFirstIterCalc;
  ASSERT_TRUE(m->CalcNewState(cmDesign, false)) << AllMessages();
  const double acc = double(m->IterOptions->Acrcy->Value());
  EXPECT_NEAR(turb->NGVexit.Tt, 1250, 2 * acc * 1250);
  EXPECT_NEAR(comb->Wf, comb->Wf_des(), 1e-12);
  EXPECT_GT(comb->Wf, 0);
  // The SOT design value is the combustor's own, not the turbine's.
  EXPECT_DOUBLE_EQ(comb->SOT_des, 1250);
  // Its state report.
  TStringList lines;
  comb->StateErrorDPInfoToLines(&lines);
  EXPECT_NE(lines.Text().find("State 1      1    Wfdes"), std::string::npos) << lines.Text();
  EXPECT_NE(lines.Text().find("Error 1      1    SOT - required SOT"), std::string::npos);
}

TEST(CombustorSOT, OffDesignTheFuelControlHoldsTheRequiredSOT) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* in = t.Source("Inlet", 2);
  auto* comp = t.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}, {ltCtrlin}});
  auto* turb = t.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
  auto* fc = t.Add<TFuelCtrlForm>("FuelCtrl", {{ltCtrlout}});
  t.Connect(in, ltOut1, comp, ltIn1);
  t.Connect(comp, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, turb, ltIn1);
  t.Connect(turb, ltOut1, sink, ltIn1);
  t.Connect(fc, ltCtrlout, comb, ltCtrlin);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  for (TTurbcompform* f : {static_cast<TTurbcompform*>(comp), static_cast<TTurbcompform*>(turb)}) {
    f->ShaftID->SetText("1");
    f->Ndes->SetValue(10000);
    f->Betamapdes->SetValue(0.5);
  }
  ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  fc->ResetComp(); // binds the combustor, as a run does
  comb->SetDesSpecOption(cpstSOT);
  comb->SOTdes->SetValue(1250);
  fc->ModelOpt->SetItemIndex(TFuelCtrlForm::SOTOption);

  TModelform* m = t.Model;
  m->ODinit = true;
  m->Dynamics.Clear();
  ASSERT_TRUE(m->CalcInitComponents()) << AllMessages();
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmDesign, false)) << AllMessages();
  m->DPiterState = dpFirstIterCalc;
  ASSERT_TRUE(m->CalcNewState(cmDesign, false)) << AllMessages();
  m->DPiterState = dpDPfound;
  const double WfDes = comb->Wf;

  // Off design the control's input is the required SOT.
  fc->Input1->SetValue(1200);
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true)) << AllMessages();
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false)) << AllMessages();
  const double acc = double(m->IterOptions->Acrcy->Value());
  EXPECT_NEAR(turb->NGVexit.Tt, 1200, 2 * acc * 1250);
  EXPECT_LT(comb->Wf, WfDes);
  EXPECT_EQ(comb->Specoption, cpstSOT);
}

TEST_F(Ramjet, CombustorOutputNames) {
  comb->ID->SetText("cc");
  for (TCheckFld* c : {comb->Owf, comb->Ounburnt, comb->Owatersteaminj, comb->Oeta, comb->Ohv,
                       comb->Omappars, comb->Omapscalefact, comb->Ochemeqratio})
    c->SetChecked(true);
  ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  for (const char* name :
       {"Wf_cc",        "Tfueltank_cc", "Tfuelin_cc",   "PWfuelcomp_cc",    "FARexit_cc",
        "FARstoich_cc", "Rhofuel_cc",   "Hfueltank_cc", "Hfuelin_cc",       "Wf_unburnt_cc",
        "Wwsi_cc",      "Percwsi_cc",   "Twsi_cc",      "Ttendwsi_cc",      "ETAsp_cc",
        "ETA_cc",       "HV_cc",        "Delta2",       "dPtrelaerodyn_cc", "SFdP_cc",
        "ERchem_cc"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  // A lean burner: the chemical equivalence ratio is below one.
  const int32_t i = a.GetOutputParameterArrayIndex("ERchem_cc");
  ASSERT_GE(i, 0);
  EXPECT_GT(a[i].Value, 0);
  EXPECT_LT(a[i].Value, 1);
}

TEST(CombustorKeys, EveryInputFieldIsWrittenUnderItsKeyButThoseOfOlderProjects) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  comb->WriteToXML(node);
  const char* keys[] = {"ETAdes",
                        "dpreldes",
                        "Wfdes",
                        "Owf",
                        "Oeta",
                        "Ohv",
                        "Oeinox",
                        "Oeico",
                        "Oeiuhc",
                        "Osn",
                        "CalcDpFund",
                        "Dprel",
                        "ZeroWfinDesCalc",
                        "ETAuser",
                        "DpOptions",
                        "Texitdes",
                        "FARdes",
                        "DesSpecOpt",
                        "FuelCBox",
                        "DesFuelCBox",
                        "Trefhvcpdes",
                        "LHVdes",
                        "HCratdes",
                        "HCrat",
                        "LHV",
                        "FuelCompGrid",
                        "DesFuelCompGrid",
                        "DesSpecTypeRGroup",
                        "SpecTypeRGroup",
                        "WaterInjSpectype",
                        "WaterInjPhase",
                        "WaterTemp",
                        "WaterInjkgs",
                        "WaterInjPerc",
                        "DesWaterInjSpectype",
                        "DesWaterInjPhase",
                        "DesWaterTemp",
                        "DesWaterInjkgs",
                        "DesWaterInjPerc",
                        "EmissionModelTypeRGrp",
                        "EInoxdes",
                        "EIcodes",
                        "EIuhcdes",
                        "SNdes",
                        "MRQICAOcomment",
                        "ICAOgrid",
                        "Cpfuelref",
                        "Trefhvcp",
                        "Cpfuelrefdes",
                        "CxHyOzxdes",
                        "CxHyOzydes",
                        "HformCxHyOzdes",
                        "CpavgCxHyOzdes",
                        "CxHyOzx",
                        "CxHyOzy",
                        "HformCxHyOz",
                        "CpavgCxHyOz",
                        "FuelCompressiontype",
                        "Ptpumpin",
                        "CxHyOzzdes",
                        "CxHyOzz",
                        "OCratdes",
                        "OCrat",
                        "Owatersteaminj",
                        "Ochemeqratio",
                        "Rhofuel",
                        "ETAis",
                        "A",
                        "Tfueldes",
                        "Tfuel",
                        "SOTdes",
                        "NoLowerExtrapolCheckFld",
                        "NoUpperExtrapolCheckFld",
                        "ZeroWfPremixCombusCheckFld",
                        "DpMapOptions",

                        "Wcmapdes",

                        "OverPressureNumFld",
                        "FuelCompressiontypedes",
                        "Ptpumpindes",
                        "Rhofueldes",
                        "ETAisdes",
                        "OverPressuredesNumFld",
                        "Fueltempincreasedes",
                        "Fueltempincrease",
                        "Fuelpumppower",
                        "Fuelpumppowerdes",
                        "Ounburnt",
                        "FuelPumpPowerCheckFld",
                        "ShaftID"};
  EXPECT_EQ(std::size(keys), 89u);
  for (const char* key : keys)
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  // The map storage fields of older projects are read, never written.
  const char* older[] = {
      "DpMapLocalRadioBtnFld",        "DpMapFileRadioBtnFld",         "DpMapFilenameFld",
      "ETAABpMapFileNameFld",         "ETAABfarMapFileNameFld",       "ETAABmMapFileNameFld",
      "ABmapLocalRadioBtnFld",        "ABmapFileRadioBtnFld",         "ETAABfarMapLocalRadioBtnFld",
      "ETAABfarMapFileRadioBtnFld",   "ETAABmrelMapLocalRadioBtnFld", "ETAABmrelMapFileRadioBtnFld",
      "ETAABprelMapLocalRadioBtnFld", "ETAABprelMapFileRadioBtnFld"};
  EXPECT_EQ(std::size(keys) + std::size(older), 103u);
  for (const char* key : older)
    EXPECT_FALSE(node.NodeByAttribute("INumFld", "ID", key)) << key;
}
