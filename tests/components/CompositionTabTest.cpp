// The tabs on which a user types a composition in percent, as a user works
// them: the custom-composition inlet's gas and the combustor's fuels share
// their rules (balance row, total and its colour, "Total Check", the
// mass/volume choice, copying the design composition), each form with its
// own look of the total; the combustor's fuel tabs add the fuel's groups,
// the user species' box, the pump's status and premixed combustion.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CaptionFinder.h"
#include "CombustorTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Controls.h"
#include "source/components/Combustor.h"
#include "source/components/CustomCompositionInlet.h"
#include "source/gas/GasMixture.h"

using namespace zol::test;

namespace {

double Pct(TNumGrid* G, TGas Gas) {
  return static_cast<double>(G->DValues(1, 1 + Gas));
}

// A percentage typed into a cell, which the user then leaves for the row
// above (the first row: below).
void TypeInCell(TNumGrid* G, TGas Gas, const std::string& Text) {
  ASSERT_TRUE(G->CanFocus());
  G->SetFocus();
  G->SetCol(1);
  G->SetRow(1 + Gas);
  ASSERT_TRUE(zol::TypeText(nullptr, Text));
  ASSERT_TRUE(zol::PressKey(nullptr, Gas == 0 ? VK_DOWN : VK_UP));
  ASSERT_NE(G->Row(), 1 + Gas);
}

// Every row 0, as a user clears the grid row by row.
void ClearGrid(TNumGrid* G) {
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    G->SetDValues(1, r, 0);
}

// One composition tab of a form, as the user opens it.
struct TTabCase {
  const char* Name;
  TZOLcompform* Form;
  TTabSheet* Sheet;
  TNumGrid* Grid;
  TRadioGrpFld* SpecType;
  TLabel* Total;
  TColor InRange;
  // A total 1e-10 % above 100 is shown as out of range.
  bool HairAboveIsRed;
  // The tab's path to "Total Check" among the form's controls.
  std::string TotalCheck;
};

class CompositionTabs : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TCombustor* comb = nullptr;
  TCustomCompositionInlet* inlet = nullptr;

  void SetUp() override {
    comb = AddCombustorPath(t).Comb;
    inlet = t.Add<TCustomCompositionInlet>("GasInlet", {});
    ASSERT_TRUE(t.Prepare()) << AllMessages();
  }
  void TearDown() override {
    for (TCustomForm* f : {static_cast<TCustomForm*>(comb), static_cast<TCustomForm*>(inlet)})
      if (f->Visible()) f->Hide();
  }
  // The form shown with the tab picked; the combustor's fuel set to the
  // user composition as a user picks it. (The design tabs: in a
  // configuration the off-design inputs are not for typing.)
  void Open(const TTabCase& C) {
    C.Form->Show();
    C.Form->PageControl1->SetActivePage(C.Sheet);
    if (C.Form == comb) {
      TComboBoxFld* type =
          C.Sheet == comb->FindComponent("DesFuelTabSheet") ? comb->DesFuelCBox : comb->FuelCBox;
      type->UserSelect(ftUserSpec);
      ASSERT_EQ(type->ItemIndex(), ftUserSpec);
    }
  }
  std::vector<TTabCase> Tabs() {
    auto sheet = [](TZOLcompform* F, const char* Name) {
      return dynamic_cast<TTabSheet*>(F->FindComponent(Name));
    };
    return {
        {"combustor, design fuel", comb, sheet(comb, "DesFuelTabSheet"), comb->DesFuelCompGrid,
         comb->DesFuel.SpecType, comb->DesFuel.TotalLabel, clNavy, true,
         "ComposedDesFuelSpecGBox > Total Check"},
        {"custom inlet, design gas", inlet, inlet->DesCompTSheet, inlet->DesCompGrid,
         inlet->DesSpecTypeRGroup, inlet->DesFClab, clWindowText, false,
         "DesCompTSheet > Total Check"},
    };
  }
};

} // namespace

TEST_F(CompositionTabs, BalanceTotalAndMassOrVolumeAlikeInBothForms) {
  for (const TTabCase& c : Tabs()) {
    SCOPED_TRACE(c.Name);
    Open(c);
    ClearGrid(c.Grid);
    // 60 % CH4 leaves 40 % N2 and a total of 100 in the form's colour.
    TypeInCell(c.Grid, gtCH4, "60");
    EXPECT_DOUBLE_EQ(Pct(c.Grid, gtCH4), 60);
    EXPECT_DOUBLE_EQ(Pct(c.Grid, gtN2), 40);
    EXPECT_EQ(c.Total->Caption(), "100.0");
    EXPECT_EQ(c.Total->Font()->Color(), c.InRange);
    // The rows above N2 beyond 100 %: N2 stays and the total shows red.
    TypeInCell(c.Grid, gtCO2, "50");
    EXPECT_DOUBLE_EQ(Pct(c.Grid, gtN2), 40);
    EXPECT_EQ(c.Total->Caption(), "150.0");
    EXPECT_EQ(c.Total->Font()->Color(), clRed);
    // Back within 100 %, then N2 itself typed: no balance, the plain sum.
    TypeInCell(c.Grid, gtCO2, "10");
    EXPECT_DOUBLE_EQ(Pct(c.Grid, gtN2), 30);
    TypeInCell(c.Grid, gtN2, "20");
    EXPECT_EQ(c.Total->Caption(), "90.0");
    EXPECT_EQ(c.Total->Font()->Color(), c.InRange);
    // N2 typed and not left: "Total Check" shows the total as it stands.
    c.Grid->SetRow(1 + gtN2);
    ASSERT_TRUE(zol::TypeText(nullptr, "45"));
    EXPECT_EQ(c.Total->Caption(), "90.0");
    ASSERT_TRUE(TCaptionFinder(c.Form).Fire(c.TotalCheck));
    EXPECT_EQ(c.Total->Caption(), "115.0");
    EXPECT_EQ(c.Total->Font()->Color(), clRed);
    EXPECT_TRUE(c.Grid->Focused());
    // The form's own threshold: the inlet allows for typed decimals whose
    // floating-point sum misses 100 by a few 1e-14.
    TypeInCell(c.Grid, gtN2, "30.0000000001");
    EXPECT_EQ(c.Total->Caption(), "100.0000000001");
    EXPECT_EQ(c.Total->Font()->Color(), c.HairAboveIsRed ? clRed : c.InRange);
    // Delete and Insert on a selected cell keep one row per species.
    TypeInCell(c.Grid, gtCH4, "60");
    c.Grid->SetRow(1 + gtCO2);
    for (uint16_t key : {VK_DELETE, VK_INSERT}) {
      ASSERT_TRUE(zol::PressKey(nullptr, key));
      EXPECT_EQ(c.Grid->RowCount(), GasSpecieCount + 1);
      EXPECT_EQ(c.Grid->Cells(0, 1 + gtCH4), "CH4");
      EXPECT_DOUBLE_EQ(Pct(c.Grid, gtCH4), 60);
    }
    // Mass or volume percent: the column's kind follows the choice.
    for (auto [item, type] : {std::pair{1, ptConcV}, std::pair{0, ptConcM}}) {
      c.SpecType->UserSelect(item);
      EXPECT_EQ(c.SpecType->ItemIndex(), item);
      EXPECT_EQ(c.Grid->Columns()->Items(1)->ParType(), type);
    }
    c.Form->Hide();
  }
}

TEST_F(CompositionTabs, TheDesignCompositionIsCopiedWithItsChoiceInBothForms) {
  const struct {
    const char* Name;
    TZOLcompform* Form;
    const char* Button;
    TNumGrid *From, *To;
    TRadioGrpFld *FromSpec, *ToSpec;
    std::function<void()> Before;
    std::function<void()> After;
  } cases[] = {
      {"combustor", comb, "Copy des. fuel", comb->DesFuelCompGrid, comb->FuelCompGrid,
       comb->DesFuel.SpecType, comb->ODFuel.SpecType,
       [&] {
         comb->DesFuel.CxHyOzx->SetValue(12);
         comb->DesFuel.CxHyOzy->SetValue(23);
         comb->DesFuel.CxHyOzz->SetValue(1);
         comb->DesFuel.HformCxHyOz->SetValue(-250e3);
         comb->DesFuel.CpavgCxHyOz->SetValue(1900);
       },
       [&] {
         // The user species' data come along.
         EXPECT_DOUBLE_EQ(Val(comb->ODFuel.CxHyOzx), 12);
         EXPECT_DOUBLE_EQ(Val(comb->ODFuel.CxHyOzy), 23);
         EXPECT_DOUBLE_EQ(Val(comb->ODFuel.CxHyOzz), 1);
         EXPECT_DOUBLE_EQ(Val(comb->ODFuel.HformCxHyOz), -250e3);
         EXPECT_DOUBLE_EQ(Val(comb->ODFuel.CpavgCxHyOz), 1900);
         EXPECT_TRUE(comb->ODFuel.CxHyOzGBox->Enabled());
       }},
      {"custom inlet", inlet, "Copy Design", inlet->DesCompGrid, inlet->CompGrid,
       inlet->DesSpecTypeRGroup, inlet->SpecTypeRGroup, [] {}, [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearGrid(c.From);
    c.From->SetDValues(1, 1 + gtCxHyOz, 30);
    c.From->SetDValues(1, 1 + gtH2, 20);
    c.From->SetDValues(1, 1 + gtN2, 50);
    c.FromSpec->SetItemIndex(1);
    c.Before();
    c.Form->Show();
    TTabSheet* sheet = nullptr;
    for (TWinControl* p = c.To->Parent(); p && !sheet; p = p->Parent())
      sheet = dynamic_cast<TTabSheet*>(p);
    ASSERT_TRUE(sheet);
    c.Form->PageControl1->SetActivePage(sheet);
    if (c.Form == comb) comb->FuelCBox->UserSelect(ftUserSpec);
    ASSERT_TRUE(TCaptionFinder(c.Form).Fire(c.Button));
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      EXPECT_EQ(c.To->Cells(1, r), c.From->Cells(1, r)) << r;
    EXPECT_EQ(c.ToSpec->ItemIndex(), 1);
    EXPECT_EQ(c.To->Columns()->Items(1)->ParType(), ptConcV);
    c.After();
    c.Form->Hide();
  }
}

TEST_F(CompositionTabs, TheFuelTabsFollowTheFuelTheUserSpeciesAndThePump) {
  TCombustor::TFuelFields& des = comb->DesFuel;
  comb->Show();
  comb->PageControl1->SetActivePage(
      dynamic_cast<TTabSheet*>(comb->FindComponent("DesFuelTabSheet")));
  // A table fuel shows its data, the user composition its grid.
  for (auto [item, composed] :
       {std::pair{ftUserSpec, true}, std::pair{ftNatGas, false}, std::pair{ftUserSpec, true}}) {
    des.FuelType->UserSelect(item);
    EXPECT_EQ(des.ComposedGBox->Visible(), composed) << item;
    EXPECT_EQ(des.StdGBox->Visible(), !composed) << item;
    EXPECT_EQ(TCaptionFinder(comb).CanFire("ComposedDesFuelSpecGBox > Total Check"), composed);
  }
  // The user species' box only with the species in the fuel.
  ClearGrid(des.CompGrid);
  TypeInCell(des.CompGrid, gtCH4, "90");
  EXPECT_FALSE(des.CxHyOzGBox->Enabled());
  EXPECT_FALSE(des.HformCxHyOz->Enabled());
  TypeInCell(des.CompGrid, gtCxHyOz, "10");
  EXPECT_TRUE(des.CxHyOzGBox->Enabled());
  EXPECT_TRUE(des.HformCxHyOz->Enabled());
  // Its formation enthalpy is per mole in either unit system.
  for (TUnitSystem u : {usImperial, usSI}) {
    des.HformCxHyOz->SetUnitSystem(u);
    EXPECT_EQ(des.HformCxHyOz->EditUnitLabel()->Caption(), u == usSI ? "[kJ/mole]" : "[Btu/mole]");
  }
  // What the pump does to the fuel temperature, as the box is clicked.
  for (bool rise : {true, false}) {
    ASSERT_TRUE(TCaptionFinder(comb).Fire(
        "DesFuelTabSheet > Add fuel temperature rise due to compression"));
    EXPECT_EQ(des.Fueltempincrease->Checked(), rise);
    EXPECT_EQ(des.PumpStatusLabel->Caption(),
              std::string("Fuel pump compression effect on fuel temperature:\r\n") +
                  (rise ? "ACTIVE" : "NOT ACTIVE"));
  }
  // Premixed combustion takes its fuel from upstream: no fuel tab to edit.
  comb->PageControl1->SetActivePage(dynamic_cast<TTabSheet*>(comb->FindComponent("General")));
  for (bool premixed : {true, false}) {
    ASSERT_TRUE(TCaptionFinder(comb).Fire("General > Zero Wf and premixed combustion"));
    EXPECT_EQ(comb->ZeroWfPremixCombusCheckFld->Checked(), premixed);
    for (const char* tab : {"DesFuelTabSheet", "FuelTabsheet"})
      EXPECT_EQ(dynamic_cast<TTabSheet*>(comb->FindComponent(tab))->Enabled(), !premixed) << tab;
  }
  comb->Hide();
}
