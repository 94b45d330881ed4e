// The fuel mixer on a combustor stand-in that keeps the fuel fields the
// mixer writes: one fuel alone, equal temperatures, volume to mass shares
// (the species table's molar masses CH4 16.04276, H2 2.01588), the mixture
// temperature of methane at 400 K and hydrogen at 300 K from the NASA Glenn
// enthalpies, the two ways of giving the flows, a total of 0, the refusals,
// outputs, linked pages, reports and stored fields.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>
#include <utility>

#include "CaptionFinder.h"
#include "GovTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/FuelMixerForm.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

using TShares = std::initializer_list<std::pair<int, double>>;

// Writes the page's composition: the given species in percent, others 0.
void Compose(TFuelMixerForm::TMixFuelPage& Page, TShares Shares) {
  for (int r = 1; r <= GasSpecieCount; ++r)
    Page.CompGrid->SetDValues(1, r, 0);
  for (auto [species, pct] : Shares)
    Page.CompGrid->SetDValues(1, species + 1, pct);
}

double Row(TNumGrid* g, int Species) {
  return static_cast<double>(g->DValues(1, Species + 1));
}

struct TMixModel {
  TCtrlTestModel m;
  TFuelMixerForm* mix = m.AddForm<TFuelMixerForm>("Mix", {ltCtrlout});
  TTestMixerCombustor* burner = m.AddForm<TTestMixerCombustor>("Burner", {ltCtrlin});

  // Methane at 400 K (A) and hydrogen at 300 K (B) on both pairs of pages.
  TMixModel() {
    m.Bind(mix, burner);
    for (auto* p : {&mix->DesFuelA, &mix->FuelA}) {
      Compose(*p, {{gtCH4, 100}});
      p->Tfuel->SetValue(400);
    }
    for (auto* p : {&mix->DesFuelB, &mix->FuelB}) {
      Compose(*p, {{gtH2, 100}});
      p->Tfuel->SetValue(300);
    }
  }
  bool Design() { return m.Init() && m.Point(cmDesign); }
  bool Steady(double Input3, double Input2) {
    mix->Input3NumFld->SetValue(Input3);
    mix->Input2->SetValue(Input2);
    return m.Point(cmSteadyState);
  }
};

class FuelMixer : public ::testing::Test, public TMixModel {
protected:
  DialogScope dialogs;
};

TEST_F(FuelMixer, OneFuelAloneGoesIntoTheCombustorUnchanged) {
  mix->Input2des->SetValue(1);
  ASSERT_TRUE(Design()) << AllMessages();
  for (int design : {1, 0}) {
    SCOPED_TRACE(design);
    for (int s = 0; s < GasSpecieCount; ++s)
      EXPECT_NEAR(Row(burner->Grid[design], s), s == gtCH4 ? 100 : 0, 1e-12) << s;
    EXPECT_DOUBLE_EQ(burner->Tfuel[design], 400);
    EXPECT_TRUE(burner->UserFuel[design]);
  }
  EXPECT_DOUBLE_EQ(burner->WfdesSet, 0.38);
  // Fuel B alone off design.
  ASSERT_TRUE(Steady(0.5, 0)) << AllMessages();
  EXPECT_NEAR(Row(burner->Grid[0], gtH2), 100, 1e-12);
  EXPECT_DOUBLE_EQ(burner->Tfuel[0], 300);
}

TEST_F(FuelMixer, MixtureTemperatureFollowsTheMixedEnthalpy) {
  ASSERT_TRUE(Design()) << AllMessages();
  // 50/50 by mass.
  ASSERT_TRUE(Steady(1, 0.5)) << AllMessages();
  EXPECT_NEAR(burner->Tfuel[0], 314.30, 0.05);
  EXPECT_NEAR(Row(burner->Grid[0], gtCH4), 50, 1e-12);
  EXPECT_NEAR(Row(burner->Grid[0], gtH2), 50, 1e-12);
  // Both at 350 K: 350 K for any share.
  mix->FuelA.Tfuel->SetValue(350);
  mix->FuelB.Tfuel->SetValue(350);
  for (double x : {0.0, 0.3, 0.7, 1.0}) {
    SCOPED_TRACE(x);
    ASSERT_TRUE(Steady(1, x)) << AllMessages();
    EXPECT_DOUBLE_EQ(burner->Tfuel[0], 350);
  }
}

TEST_F(FuelMixer, VolumeSharesAreMixedByMassAndWrittenBackByVolume) {
  Compose(mix->FuelA, {{gtCH4, 50}, {gtH2, 50}});
  mix->FuelA.SpecTypeRGroup->SetItemIndex(1);
  mix->SpecTypeRGroupClick(mix->FuelA);
  // The other page of the pair follows, and so do both grids' units.
  EXPECT_EQ(mix->FuelB.SpecTypeRGroup->ItemIndex(), 1);
  for (auto* p : {&mix->FuelA, &mix->FuelB})
    EXPECT_EQ(p->CompGrid->Columns()->Items(1)->ParType(), ptConcV);
  EXPECT_EQ(mix->DesFuelA.CompGrid->Columns()->Items(1)->ParType(), ptConcM);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(Steady(1, 1)) << AllMessages();
  EXPECT_NEAR(mix->GCFuelA[gtCH4], 0.888370, 1e-6);
  EXPECT_NEAR(mix->GCFuelA[gtH2], 0.111630, 1e-6);
  EXPECT_EQ(burner->Spec[0]->ItemIndex(), 1);
  EXPECT_NEAR(Row(burner->Grid[0], gtCH4), 50, 1e-9);
  EXPECT_NEAR(Row(burner->Grid[0], gtH2), 50, 1e-9);
}

TEST_F(FuelMixer, FlowsOfBothFuelsAndATotalOfZero) {
  mix->CalcOptionsGrpFld->SetItemIndex(1);
  mix->CalcOptionsGrpFldClick(nullptr);
  for (TCheckFld* c : {mix->OutputVar1, mix->OutputVar2, mix->OutputVar3, mix->OutputVar4})
    c->SetChecked(true);
  ASSERT_TRUE(Design()) << AllMessages();
  ASSERT_TRUE(Steady(0.3, 0.1)) << AllMessages();
  EXPECT_DOUBLE_EQ(mix->Wf, 0.4);
  EXPECT_DOUBLE_EQ(mix->X, 0.75);
  TOutputParameterArray& a = m.Model->OutputParameterArray;
  const struct {
    const char* Name;
    double SI;
  } rows[] = {{"Frac_Wa_fmc", 0.75}, {"Wf_fmc", 0.4}, {"Wf_a_fmc", 0.3}, {"Wf_b_fmc", 0.1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const int32_t i = a.GetOutputParameterArrayIndex(r.Name);
    ASSERT_GE(i, 0);
    EXPECT_NEAR(a[i].Value * a[i].Scale, r.SI, 1e-12);
  }
  // No flow at all: the share holds, the combustor's fields stay valid and
  // it gets no fuel (the demand follows from the next pass on).
  for (int pass = 0; pass < 2; ++pass)
    ASSERT_TRUE(Steady(0, 0)) << AllMessages();
  EXPECT_DOUBLE_EQ(mix->X, 0.75);
  EXPECT_DOUBLE_EQ(mix->Wf, 0);
  EXPECT_DOUBLE_EQ(mix->Wf_ctrl, 0);
  EXPECT_TRUE(std::isfinite(burner->Tfuel[0]));
  for (int s = 0; s < GasSpecieCount; ++s)
    EXPECT_TRUE(std::isfinite(Row(burner->Grid[0], s))) << s;
  EXPECT_NEAR(Row(burner->Grid[0], gtCH4), 75, 1e-12);
}

TEST(FuelMixerZeroTotal, ShareGivenMixOfNoFlowIsStillDefined) {
  DialogScope dialogs;
  TMixModel t;
  ASSERT_TRUE(t.Design()) << AllMessages();
  ASSERT_TRUE(t.Steady(0, 0.5)) << AllMessages();
  EXPECT_NEAR(t.burner->Tfuel[0], 314.30, 0.05);
  EXPECT_NEAR(Row(t.burner->Grid[0], gtCH4), 50, 1e-12);
}

TEST(FuelMixerRefusal, CombustorDesignedOnExitTemperatureOrFuelAirRatioIsRefused) {
  const struct {
    TCombustorPerfoSpecType Spec;
    const char* Message;
  } cases[] = {{cpstTIT, "Specifing TIT is not allowed for the combustor in "},
               {cpstFAR, "Specifing the F/A is not allowed for the combustor "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    DialogScope dialogs;
    TMixModel t;
    t.burner->DesSpec = c.Spec;
    t.m.Model->Dynamics.Clear();
    t.m.Model->ResetComp();
    try {
      EXPECT_FALSE(t.mix->CalcInit());
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find(c.Message), std::string::npos) << e.Message;
    }
  }
}

TEST_F(FuelMixer, OnlyUserCompositionsCanBeMixed) {
  mix->FuelA.CBox->SetItemIndex(2);
  mix->FuelCBoxChange(mix->FuelA);
  EXPECT_EQ(mix->FuelA.CBox->ItemIndex(), ftUserSpec);
  EXPECT_TRUE(AnyMessageContains("For mixing purpose only"));
  // The CxHyOz fields show while the grid holds that species.
  Compose(mix->FuelA, {{gtCxHyOz, 10}, {gtCH4, 90}});
  mix->CompGridCellChange(mix->FuelA, 1);
  EXPECT_TRUE(mix->FuelA.CxHyOzx->Visible());
  Compose(mix->FuelA, {{gtCH4, 90}});
  mix->CompGridCellChange(mix->FuelA, 1);
  EXPECT_FALSE(mix->FuelA.CxHyOzx->Visible());
  // N2 takes the balance.
  EXPECT_NEAR(Row(mix->FuelA.CompGrid, gtN2), 10, 1e-12);
  EXPECT_EQ(mix->FuelA.TotalLabel->Caption(), "100.00000");
}

// On each of the four fuel pages, as a user edits the grid: leaving an
// edited cell puts the balance into N2 and shows the total (navy on the
// design pages); "Total Check", found by its caption on the page, shows the
// total for the row the user stands on, red above 100 %. OK and Cancel
// close the form.
TEST_F(FuelMixer, LeavingACellAndTotalCheckShowTheTotalOnEveryFuelPage) {
  struct TPageCase {
    const char* Tab;
    TFuelMixerForm::TMixFuelPage* Page;
    TColor InRange;
  } pages[] = {{"DesFuelATabSheet", &mix->DesFuelA, clNavy},
               {"DesFuelBTabSheet", &mix->DesFuelB, clNavy},
               {"FuelATabSheet", &mix->FuelA, clWindowText},
               {"FuelBTabSheet", &mix->FuelB, clWindowText}};
  mix->Show();
  for (const TPageCase& c : pages) {
    SCOPED_TRACE(c.Tab);
    TNumGrid* g = c.Page->CompGrid;
    Compose(*c.Page, {});
    ShowPagesOf(g);
    ASSERT_TRUE(g->CanFocus());
    g->SetFocus();
    g->SetCol(1);
    g->SetRow(1 + gtCH4);
    ASSERT_TRUE(zol::TypeText(nullptr, "60"));
    ASSERT_TRUE(zol::PressKey(nullptr, VK_UP));
    EXPECT_DOUBLE_EQ(Row(g, gtN2), 40);
    EXPECT_EQ(c.Page->TotalLabel->Caption(), "100.00000");
    EXPECT_EQ(c.Page->TotalLabel->Font()->Color(), c.InRange);
    // N2 typed and not left: the total changes only by "Total Check".
    g->SetRow(1 + gtN2);
    ASSERT_TRUE(zol::TypeText(nullptr, "45"));
    EXPECT_EQ(c.Page->TotalLabel->Caption(), "100.00000");
    ASSERT_TRUE(
        TCaptionFinder(mix).FireOn(c.Page->TotalCheckBtn, std::string(c.Tab) + " > Total Check"));
    EXPECT_EQ(c.Page->TotalLabel->Caption(), "105.00000");
    EXPECT_EQ(c.Page->TotalLabel->Font()->Color(), clRed);
  }
  // The form offers nothing else but OK, Cancel and help (no help file).
  std::vector<std::string> named = {"BottomButtonsPanel > OK", "BottomButtonsPanel > Cancel",
                                    "BottomButtonsPanel > &Help"};
  for (const auto& c : pages)
    named.push_back("Panel3 > PageControl1 > " + std::string(c.Tab) + " > Total Check");
  EXPECT_TRUE(EveryPathNamed(TCaptionFinder(mix).ButtonsAndItemsOnEveryPage(), named));
  for (auto [caption, result] : {std::pair{"OK", mrOk}, std::pair{"Cancel", mrCancel}}) {
    mix->SetModalResult(mrNone);
    ASSERT_TRUE(TCaptionFinder(mix).Fire(caption)) << caption;
    EXPECT_EQ(mix->ModalResult(), result) << caption;
  }
  mix->Hide();
}

TEST_F(FuelMixer, EnthalpyOfFormationIsLabelledPerMoleInEitherUnitSystem) {
  for (auto* p : {&mix->DesFuelA, &mix->DesFuelB, &mix->FuelA, &mix->FuelB}) {
    TNumFld* f = p->HformCxHyOz;
    EXPECT_EQ(f->EditUnitLabel()->Caption(), "[kJ/mole]") << f->Name();
    f->SetUnitSystem(usImperial);
    EXPECT_EQ(f->EditUnitLabel()->Caption(), "[Btu/mole]") << f->Name();
    f->SetUnitSystem(usSI);
    EXPECT_EQ(f->EditUnitLabel()->Caption(), "[kJ/mole]") << f->Name();
  }
}

TEST_F(FuelMixer, FieldsSurviveASaveAndReloadAndReportTheFuels) {
  Compose(mix->DesFuelB, {{gtH2, 60}, {gtCH4, 40}});
  mix->DesFuelB.Tfuel->SetValue(320);
  mix->FuelA.LHV->SetValue(5e7);
  mix->CalcOptionsGrpFld->SetItemIndex(1);
  mix->DesignCalcOptionsGrpFld->SetItemIndex(1);
  mix->Input3NumFld->SetValue(0.25);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  mix->WriteToXML(node);
  for (const char* key :
       {"TFuelADes", "TRefHvCpDesFuelB", "HCRatDesFuelB", "CpFuelrefFuelA", "CpfuelrefFuelB",
        "DesFuelBCompGrid", "FuelASpecTypeRGroup", "Input3NumFld", "CalcOptionsGrpFld", "LHVFuelA"})
    EXPECT_TRUE(mix->FindComponent(key)) << key;
  auto* copy = m.AddForm<TFuelMixerForm>("Copy", {ltCtrlout});
  ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
  EXPECT_NEAR(Row(copy->DesFuelB.CompGrid, gtH2), 60, 1e-12);
  EXPECT_NEAR(Row(copy->DesFuelB.CompGrid, gtCH4), 40, 1e-12);
  EXPECT_DOUBLE_EQ(Val(copy->DesFuelB.Tfuel), 320);
  EXPECT_DOUBLE_EQ(Val(copy->FuelA.LHV), 5e7);
  EXPECT_DOUBLE_EQ(Val(copy->Input3NumFld), 0.25);
  EXPECT_EQ(copy->CalcOptionsGrpFld->ItemIndex(), 1);
  EXPECT_EQ(copy->DesignCalcOptionsGrpFld->ItemIndex(), 1);

  TStringList lines;
  mix->GeneralDataToLines(&lines);
  mix->DesignDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"General Data:", "Fuel flow A", "Fuel A composition [Mass %] :",
                        "Fuel B composition [Mass %] :", "Total check sum: ", "Design Point Data:",
                        "Design fuel flow A", "Design fuel B composition [Mass %] :"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

} // namespace
} // namespace zol::test
