// The fuel mixer duct: fuel mixed into the gas without combustion (flows,
// composition and enthalpy balance), its two design specifications, the
// inputs it hides, and a premixed pair in a ramjet against a plain
// combustor burning the same fuel flow.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/Combustor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/FuelMixDuct.h"
#include "source/components/Inlet.h"
#include "source/components/Recuperator.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Source (station 15, dry air) -> fuel mixer -> sink (station 2).
class FuelMixDuctBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TFuelMixDuctForm* fm = nullptr;

  void SetUp() override {
    src = t.Source("Src", 15);
    fm = t.Add<TFuelMixDuctForm>("Fuelmixer", {{ltIn1, 15}, {ltOut1, 2}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 2}});
    t.Connect(src, ltOut1, fm, ltIn1);
    t.Connect(fm, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(700, 2e6, 20);
  }
  bool Design() { return RunDesignPass(t.Model); }
  bool OffDesign() { return RunOffDesignPass(t.Model); }
};

} // namespace

TEST_F(FuelMixDuctBench, TwoDesignSpecifications) {
  EXPECT_EQ(fm->DesSpecOpt->Items()->Count(), 2);
  struct {
    int32_t item;
    TCombustorPerfoSpecType spec;
  } const items[] = {{0, cpstWf}, {1, cpstFAR}};
  for (const auto& c : items) {
    fm->DesSpecOpt->SetItemIndex(c.item);
    EXPECT_EQ(fm->DesSpecOption(), c.spec) << c.item;
    EXPECT_EQ(fm->GetDesSpecType(), c.spec) << c.item;
  }
  struct {
    TCombustorPerfoSpecType spec;
    int32_t item;
  } const specs[] = {{cpstWf, 0}, {cpstFAR, 1}, {cpstTIT, -1}, {cpstSOT, -1}};
  for (const auto& c : specs) {
    fm->SetDesSpecOption(c.spec);
    EXPECT_EQ(fm->DesSpecOpt->ItemIndex(), c.item) << c.spec;
  }
  // The fuel-air ratio item enables its own field, not the exit temperature.
  fm->DesSpecOpt->SetItemIndex(1);
  fm->InitializeControlStates();
  EXPECT_TRUE(fm->FARdes->Enabled());
  EXPECT_FALSE(fm->Texitdes->Enabled());
  EXPECT_FALSE(fm->Wfdes->Enabled());
}

TEST_F(FuelMixDuctBench, MixesFuelWithoutBurningIt) {
  fm->DesSpecOpt->SetItemIndex(1);
  fm->FARdes->SetValue(0.02);
  struct {
    const char* what;
    TFuelType fuel;
    int32_t species;
  } const fuels[] = {{"kerosene", ftAvtur, gtCxHyOz}, {"natural gas", ftNatGas, gtCH4}};
  for (const auto& c : fuels) {
    ASSERT_TRUE(TModelBuilder::Set(fm, "DesFuelCBox", c.fuel));
    ASSERT_TRUE(TModelBuilder::Set(fm, "FuelCBox", c.fuel));
    // The design fuel fields give the fuel's temperature at the design point.
    fm->DesFuel.Tfuel->SetValue(400);
    fm->ODFuel.Tfuel->SetValue(250);
    ASSERT_TRUE(Design()) << c.what << AllMessages();
    EXPECT_DOUBLE_EQ(fm->Wf, 0.4) << c.what;
    EXPECT_DOUBLE_EQ(fm->Out1.W, 20.4) << c.what;
    EXPECT_DOUBLE_EQ(fm->Out1.FARat, 0.02) << c.what;
    // The flow-weighted mix: the fuel is 0.4 / 20.4 of the mass.
    EXPECT_NEAR(fm->Out1.Composition[c.species], 0.4 / 20.4, 1e-12) << c.what;
    EXPECT_NEAR(fm->Out1.Composition[gtO2], StdAirComposition[gtO2] * 20 / 20.4, 1e-12) << c.what;
    EXPECT_NEAR(fm->Out1.Composition[gtCO2], StdAirComposition[gtCO2] * 20 / 20.4, 1e-15) << c.what;
    // The enthalpy balances with the fuel at 400 K; no heat is released.
    const double balance = 20 * fm->In1.H + 0.4 * GetH(fm->FuelComposition, 400);
    EXPECT_NEAR(fm->Out1.W * fm->Out1.H, balance, 1e-6 * std::fabs(balance) + 1) << c.what;
    EXPECT_NEAR(fm->Out1.Pt, 0.96 * 2e6, 1e-6) << c.what;
    EXPECT_EQ(fm->Wf_unburnt, 0) << c.what;
    EXPECT_LT(fm->Out1.Tt, 701) << c.what;
    EXPECT_GT(fm->Out1.Tt, 650) << c.what;
  }
  // Methane at 400 K cools the air from 700 K a little; off design the
  // off-design fuel fields hold a colder fuel: a colder mixture.
  const double Tdes = fm->Out1.Tt;
  EXPECT_LT(Tdes, 700);
  ASSERT_TRUE(OffDesign()) << AllMessages();
  EXPECT_DOUBLE_EQ(fm->Wf, 0.4);
  EXPECT_LT(fm->Out1.Tt, Tdes - 1);
  const double balance = 20 * fm->In1.H + 0.4 * GetH(fm->FuelComposition, 250);
  EXPECT_NEAR(fm->Out1.W * fm->Out1.H, balance, 1e-6 * std::fabs(balance) + 1);
}

TEST_F(FuelMixDuctBench, WithoutFuelThePassesTheGasOn) {
  fm->Wfdes->SetValue(0);
  fm->dpreldes->SetValue(0.03);
  ASSERT_TRUE(Design()) << AllMessages();
  EXPECT_EQ(fm->Out1.W, 20);
  EXPECT_NEAR(fm->Out1.Tt, 700, 1e-6 * 700 + 2 * 700 * fm->Acrcy());
  EXPECT_NEAR(fm->Out1.H, fm->In1.H, 1e-9 * std::fabs(fm->In1.H) + 1);
  EXPECT_NEAR(fm->Out1.Pt, 0.97 * 2e6, 1e-6);
  for (int i = 0; i < GasSpecieCount; ++i)
    EXPECT_DOUBLE_EQ(fm->Out1.Composition[i], fm->In1.Composition[i]) << i;
}

TEST_F(FuelMixDuctBench, CombustionInputsAreHidden) {
  fm->InitializeControlStates();
  for (TControl* c : std::initializer_list<TControl*>{fm->ETAuser, fm->ModelOpt, fm->Texitdes,
                                                      fm->ETAdes, fm->ZeroWfinDesCalcFld,
                                                      fm->SOTdes, fm->ZeroWfPremixCombusCheckFld})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_FALSE(fm->MapTSheet->TabVisible());
  EXPECT_FALSE(fm->EmissionsTabSheet->TabVisible());
  // The fuel and the pressure loss stay.
  for (TControl* c :
       std::initializer_list<TControl*>{fm->Wfdes, fm->FARdes, fm->dpreldes, fm->DpOptions})
    EXPECT_TRUE(c->Visible()) << c->Name();
  EXPECT_TRUE(fm->FindComponent("DesFuelTabSheet"));
  EXPECT_EQ(fm->ID->Text(), "fm");
  EXPECT_EQ(fm->Caption(), "Fuel mixer");
  // No emission model: no emission lines in the report.
  TStringList lines;
  fm->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("Pressure Loss Data:"), std::string::npos);
  EXPECT_EQ(lines.Text().find("Emission model"), std::string::npos);
}

TEST_F(FuelMixDuctBench, SpecificationRoundTripsThroughTheProjectXml) {
  fm->DesSpecOpt->SetItemIndex(1);
  fm->FARdes->SetValue(0.025);
  fm->DesFuelCBox->SetItemIndex(ftNatGas);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  fm->WriteToXML(node);
  // The changed specification writes its own design field.
  EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", "FARdes"));
  TGasioTestModel t2;
  auto* other = t2.Add<TFuelMixDuctForm>("Fuelmixer", {{ltIn1, 15}, {ltOut1, 2}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->DesSpecOption(), cpstFAR);
  EXPECT_DOUBLE_EQ(double(other->FARdes->Value()), 0.025);
  EXPECT_EQ(other->DesFuelCBox->ItemIndex(), ftNatGas);
}

// ---- a premixed ramjet: inlet -> fuel mixer -> premixed combustor -> nozzle ------------------

namespace {

struct TRamjetResult {
  double Tt4, W4, Wf, FN;
  TGasComposition Exit;
  // The burner's own design fuel item and the fuel it burnt.
  int32_t DesFuelItem;
  TFuelType Burnt;
  double FARstoich;
  // Off design at a slower flight on the same fuel flow (still lean).
  double Tt4od, W4od;
};

// A ramjet at Mach 2.5 burning Wf kg/s of the given fuel, premixed or not.
bool RunRamjet(bool Premixed, double Wf, TFuelType Fuel, TRamjetResult& R) {
  TNozzleTestModel t;
  auto* inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  auto* nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
  TFuelMixDuctForm* fm = nullptr;
  if (Premixed) {
    fm = t.Add<TFuelMixDuctForm>("Fuelmixer", {{ltIn1, 2}, {ltOut1, 3}});
    t.Connect(inlet, ltOut1, fm, ltIn1);
    t.Connect(fm, ltOut1, comb, ltIn1);
  } else {
    t.Connect(inlet, ltOut1, comb, ltIn1);
  }
  t.Connect(comb, ltOut1, nozzle, ltIn1);
  if (!t.Prepare()) return false;
  inlet->ModelOpt->SetItemIndex(0);
  t.SetDesignFlight(11000, 2.5);
  t.SetOffDesignFlight(11000, 2.5);
  if (Premixed) {
    fm->Wfdes->SetValue(Wf);
    fm->dpreldes->SetValue(0);
    // As a person picks it: the fuel's table values come with it.
    if (!TModelBuilder::Set(fm, "DesFuelCBox", Fuel) || !TModelBuilder::Set(fm, "FuelCBox", Fuel))
      return false;
    comb->ZeroWfPremixCombusCheckFld->SetChecked(true);
    comb->Wfdes->SetValue(0);
  } else {
    comb->Wfdes->SetValue(Wf);
    if (!TModelBuilder::Set(comb, "DesFuelCBox", Fuel) ||
        !TModelBuilder::Set(comb, "FuelCBox", Fuel))
      return false;
  }
  if (!t.Solve(cmDesign)) return false;
  R = {comb->Out1.Tt,
       comb->Out1.W,
       Premixed ? fm->Wf : comb->Wf,
       t.Model->FGtotal - t.Model->RDtotal,
       comb->Out1.Composition,
       comb->DesFuelCBox->ItemIndex(),
       comb->FuelTypeIndex,
       comb->FARstoich,
       0,
       0};
  t.SetOffDesignFlight(11000, 2.3);
  if (!t.Solve(cmSteadyState)) return false;
  R.Tt4od = comb->Out1.Tt;
  R.W4od = comb->Out1.W;
  return true;
}

} // namespace

TEST(PremixedRamjet, BurnsThePremixLikeAPlainCombustorBurnsItsFuel) {
  DialogScope dialogs;
  struct {
    const char* what;
    TFuelType fuel;
  } const cases[] = {{"kerosene", ftAvtur}, {"natural gas", ftNatGas}};
  for (const auto& c : cases) {
    TRamjetResult plain{}, premixed{};
    ASSERT_TRUE(RunRamjet(false, 0.5, c.fuel, plain)) << c.what << AllMessages();
    ASSERT_TRUE(RunRamjet(true, 0.5, c.fuel, premixed)) << c.what << AllMessages();
    EXPECT_DOUBLE_EQ(premixed.Wf, 0.5) << c.what;
    EXPECT_NEAR(premixed.W4, plain.W4, 1e-3 * plain.W4) << c.what;
    EXPECT_NEAR(premixed.Tt4, plain.Tt4, 2e-3 * plain.Tt4) << c.what;
    EXPECT_NEAR(premixed.FN, plain.FN, 5e-3 * std::fabs(plain.FN)) << c.what;
    EXPECT_NEAR(premixed.Exit[gtCO2], plain.Exit[gtCO2], 5e-3 * plain.Exit[gtCO2]) << c.what;
    EXPECT_LT(premixed.Exit[gtCxHyOz] + premixed.Exit[gtCH4], 1e-6) << c.what;
    // Off design the burner's pressure loss follows its own entry flow,
    // which holds the fuel when premixed: a slightly different loss.
    EXPECT_NEAR(premixed.W4od, plain.W4od, 2e-3 * plain.W4od) << c.what;
    EXPECT_NEAR(premixed.Tt4od, plain.Tt4od, 2e-3 * plain.Tt4od) << c.what;
    EXPECT_GT(premixed.Tt4od, premixed.Tt4) << c.what;
  }
}

TEST(PremixedRamjet, TheCombustorTakesThePremixersFuel) {
  DialogScope dialogs;
  TRamjetResult r{};
  // The burner's own fuel fields say kerosene; the premixer's methane rules.
  ASSERT_TRUE(RunRamjet(true, 0.4, ftNatGas, r)) << AllMessages();
  EXPECT_EQ(r.DesFuelItem, ftAvtur);
  EXPECT_EQ(r.Burnt, ftNatGas);
  EXPECT_NEAR(r.FARstoich, 0.058, 0.001);
}

TEST(PremixerSearch, FoundUpstreamPastOtherComponents) {
  DialogScope dialogs;
  TGasioTestModel t;
  auto* src = t.Source("Src", 15);
  auto* fm = t.Add<TFuelMixDuctForm>("Fuelmixer", {{ltIn1, 15}, {ltOut1, 2}});
  auto* duct = t.Duct("Duct", 2, 3);
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 4}});
  t.Connect(src, ltOut1, fm, ltIn1);
  t.Connect(fm, ltOut1, duct, ltIn1);
  t.Connect(duct, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, sink, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  EXPECT_EQ(comb->GetPremixerCompForm(), fm);
  // Upstream of the premixer itself there is none.
  EXPECT_EQ(fm->GetPremixerCompForm(), nullptr);
  src->Delivered = AirState(700, 2e6, 20);
  ASSERT_TRUE(TModelBuilder::Set(fm, "DesFuelCBox", ftNatGas));
  fm->Wfdes->SetValue(0.3);
  comb->ZeroWfPremixCombusCheckFld->SetChecked(true);
  comb->Wfdes->SetValue(0);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(comb->Wf, 0);
  EXPECT_EQ(comb->FuelTypeIndex, ftNatGas);
  // The premix burns: hot, with the methane gone.
  EXPECT_GT(comb->Out1.Tt, 1300);
  EXPECT_LT(comb->Out1.Composition[gtCH4], 1e-6);
  EXPECT_NEAR(comb->Out1.W, 20.3, 1e-9);
}

TEST(PremixerSearch, ThroughAHeatExchangersSecondInlet) {
  // The premixed stream is the heat exchanger's second flow; the burner
  // behind its second exit finds the mixer through the second inlet, not
  // through the first flow's source.
  DialogScope dialogs;
  TGasioTestModel t;
  auto* hot = t.Source("Hot", 3);
  auto* cold = t.Source("Cold", 15);
  auto* fm = t.Add<TFuelMixDuctForm>("Fuelmixer", {{ltIn1, 15}, {ltOut1, 6}});
  auto* rec = dynamic_cast<THXForm*>(t.Add("THXform", "Rec"));
  ASSERT_NE(rec, nullptr);
  auto* sink1 = t.Add<TGasioTestDuct>("Sink1", {{ltIn1, -1}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 7}, {ltOut1, 8}});
  auto* sink2 = t.Add<TGasioTestDuct>("Sink2", {{ltIn1, 8}});
  t.Connect(cold, ltOut1, fm, ltIn1);
  t.Connect(hot, ltOut1, rec, ltIn1);
  t.Connect(fm, ltOut1, rec, ltIn2);
  t.Connect(rec, ltOut1, sink1, ltIn1);
  t.Connect(rec, ltOut2, comb, ltIn1);
  t.Connect(comb, ltOut1, sink2, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  ASSERT_EQ(comb->Block()->Cin1, rec->Block());
  EXPECT_EQ(comb->GetPremixerCompForm(), fm);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(PremixerSearch, GivesUpAfterAThousandStepsWithItsMessage) {
  // A gas path that leads upstream in a circle (no block without an inlet)
  // ends the search with the message, not in an endless loop.
  DialogScope dialogs;
  TGasioTestModel t;
  auto* src = t.Source("Src", 3);
  auto* duct = t.Duct("Duct", 3, 4);
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 4}, {ltOut1, 5}});
  auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
  t.Connect(src, ltOut1, duct, ltIn1);
  t.Connect(duct, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, sink, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  // Without a mixer the search ends quietly at the source.
  EXPECT_EQ(comb->GetPremixerCompForm(), nullptr);
  EXPECT_TRUE(dialogs.Log().empty());
  src->Block()->Cin1 = comb->Block();
  EXPECT_EQ(comb->GetPremixerCompForm(), nullptr);
  src->Block()->Cin1 = nullptr;
  ASSERT_EQ(dialogs.Log().size(), 1u);
  const zol::TDialogRecord& d = dialogs.Log()[0];
  EXPECT_EQ(d.Text,
            "Cannot find Fuel mixer component for getting premixed fuel type\r\n" + comb->IDstr());
  EXPECT_EQ(d.Type, mtError);
  EXPECT_EQ(d.HelpContext, 0);
}
