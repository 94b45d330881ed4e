// The custom-composition inlet: the percent grids and their balance row, the
// conversion of each grid by its own specification, the refusals of a
// composition, the entry state of the gas given, a converging model and the
// grids through the project XML.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/components/CustomCompositionInlet.h"
#include "source/components/ExhNozzle.h"
#include "source/gas/GasProps.h"

using namespace zol::test;

namespace {

using TPercents = std::initializer_list<std::pair<TGas, double>>;

// Sets a grid to the percentages given, every other species 0.
void SetGrid(TNumGrid* G, TPercents P) {
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    G->SetDValues(1, r, 0);
  for (auto [gas, pct] : P)
    G->SetDValues(1, 1 + gas, pct);
}

double Pct(TNumGrid* G, TGas Gas) {
  return static_cast<double>(G->DValues(1, 1 + Gas));
}

// A cell typed by the user on the grid's page, then left for the row above
// (the first row: below).
void Type(TNumGrid* G, TGas Gas, double Value) {
  auto* form = dynamic_cast<TCustomForm*>(G->Owner());
  ASSERT_TRUE(form);
  if (!form->Visible()) form->Show();
  auto* sheet = dynamic_cast<TTabSheet*>(G->Parent());
  ASSERT_TRUE(sheet);
  sheet->PageControl()->SetActivePage(sheet);
  G->SetFocus();
  G->SetCol(1);
  G->SetRow(1 + Gas);
  ASSERT_TRUE(zol::TypeText(nullptr, FloatToStr(Value)));
  ASSERT_TRUE(zol::PressKey(nullptr, Gas == 0 ? VK_DOWN : VK_UP));
  ASSERT_EQ(Pct(G, Gas), Value);
}

// Custom inlet (exit 2) -> nozzle: one flow state, one flow error.
class CustomInletModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TCustomCompositionInlet* inlet = nullptr;
  TExhNozzleForm* nozzle = nullptr;

  void SetUp() override {
    inlet = t.Add<TCustomCompositionInlet>("Inlet", {{ltOut1, 2}});
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 2}});
    t.Connect(inlet, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare());
    t.SetDesignFlight(0, 0.3);
    t.SetOffDesignFlight(1000, 0.4);
  }
};

} // namespace

TEST_F(CustomInletModel, GridsStartAsAirAndTheLastRowBalancesAnEdit) {
  for (TNumGrid* g : {inlet->DesCompGrid, inlet->CompGrid}) {
    ASSERT_EQ(g->RowCount(), GasSpecieCount + 1);
    EXPECT_EQ(g->Cells(0, 1 + gtN2), "N2");
    EXPECT_NEAR(Pct(g, gtO2), 100 * StdAirComposition[gtO2], 1e-9);
  }
  TNumGrid* g = inlet->CompGrid;
  Type(g, gtCO2, 5);
  double rest = 0;
  for (int r = 1; r < GasSpecieCount; ++r)
    rest += static_cast<double>(g->DValues(1, r));
  EXPECT_NEAR(Pct(g, gtN2), 100 - rest, 1e-12);
  EXPECT_EQ(inlet->FClab->Font()->Color(), clWindowText);

  // Rows above the balance beyond 100 %: N2 stays, the total shows red.
  const double n2 = Pct(g, gtN2);
  Type(g, gtAr, 99);
  EXPECT_EQ(Pct(g, gtN2), n2);
  EXPECT_EQ(inlet->FClab->Font()->Color(), clRed);
  EXPECT_GT(std::stod(inlet->FClab->Caption()), 100);
  // An edit of the balance row itself is not adjusted.
  SetGrid(g, {{gtO2, 20}, {gtN2, 80}});
  Type(g, gtN2, 70);
  EXPECT_EQ(Pct(g, gtN2), 70);

  // "Copy Design" copies the design column and its specification.
  inlet->DesSpecTypeRGroup->SetItemIndex(1);
  inlet->CopyDesign();
  EXPECT_EQ(inlet->SpecTypeRGroup->ItemIndex(), 1);
  EXPECT_NEAR(Pct(g, gtO2), Pct(inlet->DesCompGrid, gtO2), 1e-12);
}

TEST_F(CustomInletModel, CompositionsAreRefusedOrAcceptedByTheirTotalAndSpecies) {
  struct {
    const char* Name;
    TPercents Grid;
    int Spec;
    const char* Message; // nullptr: accepted
    int Help;
  } const cases[] = {
      // Typed decimals whose floating-point sum is 99.99999999999999.
      {"typed decimals",
       {{gtCO2, 0.173}, {gtO2, 21.112}, {gtAr, 0.523}, {gtN2, 78.192}},
       0,
       nullptr,
       0},
      {"short of 100", {{gtO2, 21}, {gtN2, 78.9999}}, 0, "Total not 100%", 85503},
      {"liquid water by volume",
       {{gtH2Ol, 1}, {gtN2, 99}},
       1,
       "Liquid water content must be zero for volume % specification",
       85504},
      {"liquid water by mass", {{gtH2Ol, 1}, {gtN2, 99}}, 0, nullptr, 0},
      {"user fuel species", {{gtCxHyOz, 1}, {gtN2, 99}}, 0, "CxHyOz must be zero for ", 85504},
  };
  for (const auto& c : cases) {
    for (bool design : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (design ? " design" : " off-design"));
      SetGrid(inlet->DesCompGrid, {{gtO2, 21}, {gtN2, 79}});
      SetGrid(inlet->CompGrid, {{gtO2, 21}, {gtN2, 79}});
      inlet->DesSpecTypeRGroup->SetItemIndex(0);
      inlet->SpecTypeRGroup->SetItemIndex(0);
      SetGrid(design ? inlet->DesCompGrid : inlet->CompGrid, c.Grid);
      (design ? inlet->DesSpecTypeRGroup : inlet->SpecTypeRGroup)->SetItemIndex(c.Spec);
      zol::ClearDialogLog();
      // The dialog refuses, shows the grid's page and stays open ...
      inlet->SetModalResult(mrOk);
      inlet->OKbtnClick(nullptr);
      // ... and so does the calculation's check, for values that never
      // passed the dialog.
      const bool checked = inlet->CheckComponent(cmDesign);
      if (!c.Message) {
        EXPECT_NE(inlet->ModalResult(), mrNone);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(dialogs.Log().empty()) << ::testing::PrintToString(MessageTexts());
        continue;
      }
      EXPECT_EQ(inlet->ModalResult(), mrNone);
      EXPECT_EQ(inlet->PageControl1->ActivePage(),
                design ? inlet->DesCompTSheet : inlet->CompTSheet);
      EXPECT_FALSE(checked);
      ASSERT_EQ(dialogs.Log().size(), 2u) << ::testing::PrintToString(MessageTexts());
      for (const zol::TDialogRecord& r : dialogs.Log()) {
        EXPECT_NE(r.Text.find(c.Message), std::string::npos) << r.Text;
        EXPECT_EQ(r.HelpContext, c.Help);
      }
    }
  }
}

TEST_F(CustomInletModel, EachGridIsConvertedByItsOwnSpecification) {
  SetGrid(inlet->DesCompGrid, {{gtCO2, 50}, {gtN2, 50}});
  inlet->DesSpecTypeRGroup->SetItemIndex(1); // volume
  inlet->SpecTypeRGroup->SetItemIndex(0);    // mass
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  EXPECT_NEAR(inlet->In1.Composition[gtCO2], 0.611050, 1e-6);
  EXPECT_NEAR(inlet->In1.Composition[gtN2], 0.388950, 1e-6);
  EXPECT_EQ(inlet->Out1.Composition, inlet->In1.Composition);
  // The exit carries the gas's own enthalpy at the flight total temperature.
  const double Tt = t.FlyCon->AmbConditions.Tt;
  EXPECT_NEAR(inlet->Out1.H, GetH(inlet->In1.Composition, Tt), 1e-9);
  EXPECT_NEAR(inlet->Out1.W * inlet->Out1.H, inlet->Out1.W * GetH(inlet->Out1.Composition, Tt),
              1e-6);
  EXPECT_GT(std::fabs(inlet->Out1.H - GetH(StdAirComposition, Tt)), 1000);

  // The same numbers in the off-design grid, read as mass percent.
  SetGrid(inlet->CompGrid, {{gtCO2, 50}, {gtN2, 50}});
  ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
  EXPECT_NEAR(inlet->In1.Composition[gtCO2], 0.5, 1e-12);
  EXPECT_NEAR(inlet->In1.Composition[gtN2], 0.5, 1e-12);
  const double W = inlet->Out1.W;
  // Another off-design gas without a new design point: read afresh.
  SetGrid(inlet->CompGrid, {{gtO2, 23}, {gtN2, 77}});
  ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
  EXPECT_NEAR(inlet->In1.Composition[gtO2], 0.23, 1e-12);
  EXPECT_NE(inlet->Out1.W, W);
  EXPECT_LE(std::fabs(nozzle->Werror), 1e-3);
}

TEST_F(CustomInletModel, AGasThatDoesNotSumToOneStopsThePass) {
  ASSERT_TRUE(t.Solve(cmDesign));
  // Past the dialog: a project value short of 100 %.
  SetGrid(inlet->CompGrid, {{gtO2, 21}, {gtN2, 70}});
  ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true));
  EXPECT_FALSE(t.Model->Calc(cmSteadyState));
  EXPECT_FALSE(dialogs.Log().empty());
}

TEST(CustomInletXml, GridsAndSpecificationsRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* a = dynamic_cast<TCustomCompositionInlet*>(t.Add("TCustomCompositionInlet", "C1"));
  ASSERT_NE(a, nullptr);
  SetGrid(a->DesCompGrid, {{gtCO2, 50}, {gtN2, 50}});
  SetGrid(a->CompGrid, {{gtO2, 30}, {gtAr, 1.5}, {gtN2, 68.5}});
  a->DesSpecTypeRGroup->SetItemIndex(1);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  a->WriteToXML(node);
  auto* b = dynamic_cast<TCustomCompositionInlet*>(t.Add("TCustomCompositionInlet", "C2"));
  ASSERT_NE(b, nullptr);
  b->ReadFromXML(node, false);
  EXPECT_EQ(b->DesSpecTypeRGroup->ItemIndex(), 1);
  EXPECT_EQ(b->SpecTypeRGroup->ItemIndex(), 0);
  for (int r = 1; r <= GasSpecieCount; ++r) {
    EXPECT_EQ(b->DesCompGrid->Cells(1, r), a->DesCompGrid->Cells(1, r)) << r;
    EXPECT_EQ(b->CompGrid->Cells(1, r), a->CompGrid->Cells(1, r)) << r;
  }
  EXPECT_EQ(b->CompGrid->Cells(0, 1 + gtN2), "N2");
}
