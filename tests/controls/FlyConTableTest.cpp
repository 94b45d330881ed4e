// The series/transient table of the ambient and flight conditions: when a
// pass reads it, interpolation in time, the atmosphere type of an interval,
// single-row tables, curve breaks, row data and the re-evaluation of pasted
// rows.
#include <functional>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "FlyConTestSupport.h"

#include "platform/Clipbrd.h"
#include "vcl/NumGridNavigator.h"
#include "vcl/NumInpDlg.h"

namespace flycon_test {
namespace {

struct TRow {
  double t, Zp, dTs, Ps, Ts, Mach;
  const char* Type;
  const char* Brk = "FALSE";
};

struct FlyConTableTest : FlyConFixture {
  void SetUp() override {
    model->CaseType = ctpTransient;
    f->InitializeControlStates();
    ASSERT_TRUE(f->TransEnable->Enabled());
  }
  void Table(const std::vector<TRow>& rows) {
    TTimeSeriesGrid* g = f->TransGrid;
    g->SetRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int r = int(i) + 1;
      const TRow& k = rows[i];
      g->SetDValues(fcTime, r, k.t);
      g->SetDValues(fcZp, r, k.Zp);
      g->SetDValues(fcdTs, r, k.dTs);
      g->SetDValues(fcPs, r, k.Ps);
      g->SetDValues(fcTs, r, k.Ts);
      g->SetDValues(fcMach, r, k.Mach);
      g->SetCells(fcType, r, k.Type);
      g->SetCells(fcBrk, r, k.Brk);
    }
  }
  const TAmbConditions& At(double t, TCalcMode mode = cmTransient) {
    EXPECT_TRUE(f->SetAmbConditions(mode, t)) << t;
    return f->AmbConditions;
  }
};

TEST_F(FlyConTableTest, TheTableIsInterpolatedInTimeAndHeldBeyondItsEnds) {
  Table({{0, 0, 0, 0, 0, 0, "ISA"}, {10, 2000, 0, 0, 0, 0.6, "ISA"}});
  struct {
    double t, Zp, Mach;
  } cases[] = {{-5, 0, 0}, {0, 0, 0}, {4, 800, 0.24}, {10, 2000, 0.6}, {50, 2000, 0.6}};
  for (auto k : cases) {
    SCOPED_TRACE(k.t);
    const TAmbConditions& c = At(k.t);
    EXPECT_NEAR(c.Zp, k.Zp, 1e-9);
    EXPECT_NEAR(c.Mach, k.Mach, 1e-12);
    EXPECT_NEAR(c.Ts, IsaT(k.Zp), 1e-9);
    EXPECT_NEAR(c.Ps, IsaP(k.Zp), 1e-4 * c.Ps);
    EXPECT_NEAR(c.Tt, TtOf(c.Ts, k.Mach), 1e-9);
    // The table writes the off-design page.
    EXPECT_NEAR(V(f->Zp), k.Zp, 1e-9);
  }
  // A steady-state series reads it the same way.
  EXPECT_NEAR(At(4, cmStStSeries).Zp, 800, 1e-9);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FlyConTableTest, TheTableIsReadOnlyInSeriesAndTransientModesOfACaseThatUsesIt) {
  Table({{0, 1000, 0, 0, 0, 0, "ISA"}, {10, 3000, 0, 0, 0, 0, "ISA"}});
  Set(f->Zp, 500);
  // A single off-design point and the design modes leave it alone.
  EXPECT_DOUBLE_EQ(At(5, cmSteadyState).Zp, 500);
  EXPECT_DOUBLE_EQ(At(5, cmDesign).Zp, 0);
  // Switched off.
  f->TransEnable->SetChecked(false);
  EXPECT_DOUBLE_EQ(At(5).Zp, 500);
  f->TransEnable->SetChecked(true);
  // A case control drives the conditions instead: the page is hidden.
  model->CaseControl = true;
  f->InitializeControlStates();
  EXPECT_FALSE(f->TransEnable->Enabled());
  EXPECT_DOUBLE_EQ(At(5, cmCaseCtrl).Zp, 500);
  model->CaseControl = false;
  f->InitializeControlStates();
  EXPECT_DOUBLE_EQ(At(5, cmTransInitStSt).Zp, 2000);
}

TEST_F(FlyConTableTest, ASingleRowHoldsAtEveryTime) {
  Table({{3, 0, 0, 85000, 275, 0.3, "Custom"}});
  for (double t : {-10.0, 0.0, 3.0, 1e6}) {
    SCOPED_TRACE(t);
    const TAmbConditions& c = At(t);
    EXPECT_EQ(f->AtmosModelType->ItemIndex(), atCustom);
    EXPECT_DOUBLE_EQ(c.Ps, 85000);
    EXPECT_DOUBLE_EQ(c.Ts, 275);
    EXPECT_DOUBLE_EQ(c.Mach, 0.3);
    EXPECT_NEAR(c.Rho, 85000 / (StdAirR * 275), 1e-12);
  }
}

TEST_F(FlyConTableTest, TheHigherAtmosphereTypeOfTwoRowsGovernsTheirInterval) {
  struct {
    const char* Name;
    std::vector<TRow> Rows;
    int eModel;
    double eZp, ePs, eTs;
  } cases[] = {
      {"ISA then Custom",
       {{0, 0, 0, 101325, 288.15, 0, "ISA"}, {10, 0, 0, 90000, 280, 0, "Custom"}},
       atCustom,
       0,
       95662.5,
       284.075},
      {"Custom then ISA",
       {{0, 0, 0, 90000, 280, 0, "Custom"}, {10, 0, 0, 101325, 288.15, 0, "ISA"}},
       atCustom,
       0,
       95662.5,
       284.075},
      {"ISA then ISA+C",
       {{0, 1000, 0, 0, 0, 0, "ISA"}, {10, 1000, 10, 0, 0, 0, "ISA+C"}},
       atISAplusC,
       1000,
       IsaP(1000),
       IsaT(1000) + 5},
      {"ISA+C then ISA",
       {{0, 1000, 10, 0, 0, 0, "ISA+C"}, {10, 1000, 0, 0, 0, 0, "ISA"}},
       atISAplusC,
       1000,
       IsaP(1000),
       IsaT(1000) + 5},
      {"ISA twice",
       {{0, 0, 0, 0, 0, 0, "ISA"}, {10, 2000, 8, 0, 0, 0, "ISA"}},
       atISA,
       1000,
       IsaP(1000),
       IsaT(1000)},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.Name);
    Table(k.Rows);
    const TAmbConditions& c = At(5);
    EXPECT_EQ(f->AtmosModelType->ItemIndex(), k.eModel);
    EXPECT_NEAR(c.Zp, k.eZp, 1e-9);
    EXPECT_NEAR(c.Ps, k.ePs, 1e-4 * k.ePs);
    EXPECT_NEAR(c.Ts, k.eTs, 1e-9);
    EXPECT_NEAR(c.Rho, c.Ps / (StdAirR * c.Ts), 1e-12);
  }
}

TEST_F(FlyConTableTest, ABreakRowIsTakenOnceWhenTheTimeEntersItsInterval) {
  Table({{0, 0, 0, 0, 0, 0, "ISA"},
         {10, 0, 0, 0, 0, 0, "ISA", "TRUE"},
         {20, 0, 0, 0, 0, 0, "ISA", "X"},
         {30, 0, 0, 0, 0, 0, "ISA", "true"}});
  // The model clears the flag when it has stored the break row.
  auto breaksAt = [&](double t) {
    At(t);
    const bool b = model->BreakPending;
    model->BreakPending = false;
    return b;
  };
  EXPECT_FALSE(breaksAt(2));
  EXPECT_TRUE(breaksAt(12));
  EXPECT_EQ(f->LastBreakRow, 2);
  EXPECT_FALSE(breaksAt(15));
  // "X" shows as checked but does not break.
  EXPECT_TRUE(f->BreakActive(3));
  EXPECT_FALSE(breaksAt(22));
  // Past the last row the time stays in the last interval, which begins at
  // row 3: row 4's flag has no interval of its own.
  EXPECT_FALSE(breaksAt(35));
  // A new run from design takes the break again.
  f->ResetToDesign();
  EXPECT_EQ(f->LastBreakRow, -1);
  EXPECT_TRUE(breaksAt(15));
  EXPECT_FALSE(breaksAt(16));
  // While a break is pending nothing more is taken.
  f->ResetToDesign();
  model->BreakPending = true;
  At(15);
  EXPECT_EQ(f->LastBreakRow, -1);
  model->BreakPending = false;
  EXPECT_TRUE(breaksAt(16));
  // Asked again for the same time, the table is not read again, but a reset
  // still lets the break be taken.
  f->ResetToDesign();
  EXPECT_TRUE(breaksAt(16));
}

TEST_F(FlyConTableTest, PassesAtOneTimeSeeEveryChangeMadeBetweenThem) {
  Table({{0, 0, 0, 0, 0, 0, "ISA"}, {10, 2000, 0, 0, 0, 0.6, "ISA"}});
  EXPECT_NEAR(At(5).Zp, 1000, 1e-9);
  EXPECT_NEAR(At(5).Zp, 1000, 1e-9);
  // A field changed between two passes: the table writes it again.
  Set(f->Zp, 3000);
  EXPECT_NEAR(At(5).Zp, 1000, 1e-9);
  // The table edited between two passes.
  f->TransGrid->SetDValues(fcZp, 2, 4000);
  EXPECT_NEAR(At(5).Zp, 2000, 1e-9);
  f->TransGrid->SetCells(fcType, 2, "ISA+C");
  f->TransGrid->SetDValues(fcdTs, 2, 10);
  EXPECT_NEAR(At(5).Ts, IsaT(2000) + 5, 1e-9);
  f->TransGrid->SetRowCount(4);
  f->TransGrid->SetDValues(fcTime, 3, 20);
  f->TransGrid->SetDValues(fcZp, 3, 6000);
  f->TransGrid->SetDValues(fcTime, 2, 2.5);
  EXPECT_NEAR(At(5).Zp, 4000 + 2000 * 2.5 / 17.5, 1e-9);
  // Options that the table does not set.
  f->HumiditySpec->SetItemIndex(1);
  Set(f->HumVolPerc, 1);
  const TGasComposition& water = At(5).Composition; // total water: some has condensed
  EXPECT_NEAR(water[gtH2Og] + water[gtH2Ol], MassFracOfMoleFrac(0.01), 1e-6);
  f->SpeedType->SetItemIndex(skVt);
  Set(f->Vt, 0); // the table's speed column is the one given now
  EXPECT_NEAR(At(5).Mach, 0, 1e-12);
}

TEST_F(FlyConTableTest, RowDataReadsAndWritesTheTenValuesAndTheType) {
  TAmbConditions c;
  c.Zp = 1200;
  c.dTs = -3.5;
  c.Ps = 87000;
  c.Ts = 276.25;
  c.Rho = 1.1;
  c.Pt = 90000;
  c.Tt = 280.5;
  c.Mach = 0.25;
  c.Vt = 83.5;
  c.Vc = 80.25;
  c.Composition[gtH2Og] = 0.5;
  f->AtmosModelTypedes->SetItemIndex(atISAplusC);
  f->SetTransRowData(1, c, f->AtmosModelTypedes);
  EXPECT_EQ(f->TransGrid->Cells(fcType, 1), "ISA+C");
  TAmbConditions back;
  f->GetTransRowData(1, back, f->AtmosModelType);
  EXPECT_EQ(f->AtmosModelType->ItemIndex(), atISAplusC);
  for (double TAmbConditions::*v :
       {&TAmbConditions::Zp, &TAmbConditions::dTs, &TAmbConditions::Ps, &TAmbConditions::Ts,
        &TAmbConditions::Rho, &TAmbConditions::Pt, &TAmbConditions::Tt, &TAmbConditions::Mach,
        &TAmbConditions::Vt, &TAmbConditions::Vc})
    EXPECT_DOUBLE_EQ(back.*v, c.*v);
  EXPECT_EQ(back.Composition, TGasComposition{}); // not touched
  // Only the three exact type texts select a model.
  for (auto [text, expected] :
       {std::pair{"Custom", atCustom}, {"ISA", atISA}, {"isa", atISA}, {"unknown", atISA}}) {
    f->TransGrid->SetCells(fcType, 1, text);
    f->GetTransRowData(1, back, f->AtmosModelType);
    EXPECT_EQ(f->AtmosModelType->ItemIndex(), expected) << text;
  }
  // Break flags.
  f->Set_or_ClearBreak(1, true);
  EXPECT_EQ(f->TransGrid->Cells(fcBrk, 1), "TRUE");
  EXPECT_TRUE(f->BreakActive(1));
  f->Set_or_ClearBreak(1, false);
  EXPECT_FALSE(f->BreakActive(1));
}

TEST_F(FlyConTableTest, BreakOperationsOnAllRowsAndClearingTheTable) {
  Table({{0, 0, 0, 0, 0, 0, "ISA", "TRUE"},
         {10, 0, 0, 0, 0, 0, "ISA"},
         {20, 0, 0, 0, 0, 0, "ISA", "TRUE"}});
  f->InvertAllBreaks();
  EXPECT_EQ((std::vector<bool>{f->BreakActive(1), f->BreakActive(2), f->BreakActive(3)}),
            (std::vector<bool>{false, true, false}));
  f->EnableAllBreaks();
  EXPECT_TRUE(f->BreakActive(1) && f->BreakActive(2) && f->BreakActive(3));
  f->DisableAllBreaks();
  EXPECT_FALSE(f->BreakActive(1) || f->BreakActive(2) || f->BreakActive(3));
  f->TransGrid->SetRow(2);
  f->ToggleBreak();
  EXPECT_TRUE(f->BreakActive(2));
  // Editing in the break column toggles; elsewhere the row editor opens.
  std::vector<int> edited;
  f->OnEditTransRow = [&](int r) { edited.push_back(r); };
  f->TransGrid->SetCol(fcBrk);
  f->EditTransRow();
  EXPECT_FALSE(f->BreakActive(2));
  f->TransGrid->SetCol(fcZp);
  f->EditTransRow();
  EXPECT_EQ(edited, std::vector<int>{2});
  EXPECT_FALSE(f->BreakActive(2));

  Set(f->Zp, 4000);
  ASSERT_TRUE(f->RefreshOffDesignCond());
  // Cleared through a navigator, as the dialog's own clears it: the one
  // row left holds the off-design conditions.
  auto* nav = new TNumGridNavigator(f);
  nav->SetNumGrid(f->TransGrid);
  zol::QueueDialogAnswer(mrYes);
  nav->BtnClick(ngbCancel);
  EXPECT_EQ(f->TransGrid->RowCount(), 2);
  EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 1)), 4000);
  EXPECT_EQ(f->TransGrid->Cells(fcType, 1), "ISA");
}

// ---- pasting
// -------------------------------------------------------------------------------------

struct FlyConPasteTest : FlyConTableTest {
  // Pastes rows below a title line (answered from the upper row).
  void Paste(const std::string& rows) {
    Clipboard()->SetAsText("title\r\n" + rows);
    f->TransGrid->SetCol(0);
    f->TransGrid->SetRow(1);
    ASSERT_TRUE(f->TransGrid->PasteFromClipboard());
  }
  double Cell(int c, int r) { return double(f->TransGrid->DValues(c, r)); }
  std::string Type(int r) { return f->TransGrid->Cells(fcType, r); }
};

TEST_F(FlyConPasteTest, TimeAltitudeAndDtsTypeEveryRowAsStandard) {
  // Mach comes from the row; the other values are calculated.
  f->TransGrid->SetDValues(fcMach, 1, 0.5);
  Paste("0\t0\t0\r\n10\t1000\t5\r\n20\t2000\t0");
  ASSERT_EQ(f->TransGrid->RowCount(), 4);
  EXPECT_EQ(Type(1), "ISA");
  EXPECT_EQ(Type(2), "ISA+C");
  EXPECT_EQ(Type(3), "ISA");
  EXPECT_DOUBLE_EQ(Cell(fcMach, 1), 0.5);
  EXPECT_NEAR(Cell(fcVt, 1), 0.5 * SoundSpeed(288.15), 0.005);
  EXPECT_NEAR(Cell(fcTs, 2), IsaT(1000) + 5, 0.005);
  EXPECT_NEAR(Cell(fcPs, 2), IsaP(1000), 1e-4 * IsaP(1000));
  EXPECT_NEAR(Cell(fcTs, 3), IsaT(2000), 0.005);
  EXPECT_DOUBLE_EQ(Cell(fcdTs, 3), 0);
}

TEST_F(FlyConPasteTest, TheColumnsThePasteReachedDecideTheAtmosphereAndSpeed) {
  struct {
    const char* Row;
    const char* eType;
    double eZp, edTs, ePs, eTs, eMach;
  } cases[] = {
      // Ps (in bar, as shown) without altitude or dTs: custom.
      {"0\t0\t0\t0.9\t280", "Custom", 0, 0, 90000, 280, 0},
      // Ts at an altitude: the offset follows from it.
      {"0\t1000\t0\t0\t290", "ISA+C", 1000, 290 - IsaT(1000), IsaP(1000), 290, 0},
      // dTs given wins over a given Ts.
      {"0\t1000\t4\t0\t290", "ISA+C", 1000, 4, IsaP(1000), IsaT(1000) + 4, 0},
      // A Mach number reached by the paste.
      {"0\t0\t0\t0\t0\t0\t0\t0\t0.4", "ISA", 0, 0, 101325, 288.15, 0.4},
      // No Mach number: the true airspeed.
      {"0\t0\t0\t0\t0\t0\t0\t0\t0\t170.15", "ISA", 0, 0, 101325, 288.15,
       170.15 / SoundSpeed(288.15)},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.Row);
    f->TransGrid->SetRowCount(2);
    f->TransGrid->InitRow(1);
    Paste(k.Row);
    EXPECT_EQ(Type(1), k.eType);
    EXPECT_NEAR(Cell(fcZp, 1), k.eZp, 0.5);
    EXPECT_NEAR(Cell(fcdTs, 1), k.edTs, 0.005);
    EXPECT_NEAR(Cell(fcPs, 1), k.ePs, std::max(0.5, 1e-4 * k.ePs));
    EXPECT_NEAR(Cell(fcTs, 1), k.eTs, 0.005);
    EXPECT_NEAR(Cell(fcMach, 1), k.eMach, 0.0005);
    EXPECT_NEAR(Cell(fcRho, 1), Cell(fcPs, 1) / (StdAirR * Cell(fcTs, 1)), 1e-4);
  }
  for (const std::string& m : Messages())
    EXPECT_EQ(m.rfind("Paste from upper row?", 0), 0u) << m; // the paste's own question only
}

// ---- the dialog's buttons and menus, as a user reaches them ----------------------------------

struct FlyConReachTest : FlyConFixture {
  // A transient case shows the table page; three rows, row 2 current.
  void Prepare() {
    model->CaseType = ctpTransient;
    model->Simulation = stOD;
    model->Reverted.clear();
    model->Copied.clear();
    f->FormShow(nullptr);
    TTimeSeriesGrid* g = f->TransGrid;
    g->SetRowCount(4);
    for (int r = 1; r <= 3; ++r) {
      g->SetDValues(fcTime, r, 10.0 * (r - 1));
      g->SetDValues(fcZp, r, 1000.0 * r);
      g->SetCells(fcType, r, "ISA");
      f->Set_or_ClearBreak(r, r == 1);
    }
    g->SetRow(2);
    g->SetCol(fcZp);
    f->PageControl->SetActivePage(f->TransTSheet);
  }
  std::vector<bool> Breaks() { return {f->BreakActive(1), f->BreakActive(2), f->BreakActive(3)}; }
};

// Every button and menu item of the dialog, pressed as a user presses it,
// one effect each: the buttons by their captions, the items of the colour
// box's and the table's menus after a right click has opened them.
TEST_F(FlyConReachTest, EveryButtonAndMenuItemDoesItsWork) {
  // A button of the table's navigator (made when the dialog is shown).
  const auto nav = [&](TNumGridBtn B) -> std::function<TControl*()> {
    return [this, B]() -> TControl* {
      return f->TransGridNavigator ? f->TransGridNavigator->Buttons(B) : nullptr;
    };
  };
  std::vector<int> edited;
  // A number typed into the current cell, and whether the table reported
  // the cell's change (once) when the button was pressed.
  int reports = 0;
  TCellTxtChangeEvent kept;
  double typed = 0;
  const auto typeNumber = [&](int Number) {
    TTimeSeriesGrid* g = f->TransGrid;
    typed = Number;
    reports = 0;
    kept = g->OnCellTxtChange;
    g->OnCellTxtChange = [&, g](TObject* S, int32_t C, int32_t R, const std::string& Old) {
      if (C == g->Col() && R == g->Row()) ++reports;
      if (kept) kept(S, C, R, Old);
    };
    f->SetActiveControl(g);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorShowing());
    g->InplaceEditor()->SetText(std::to_string(Number));
  };
  const auto taken = [&] {
    f->TransGrid->OnCellTxtChange = kept;
    EXPECT_EQ(reports, 1);
    EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 2)), typed);
  };
  const struct {
    std::string Caption;
    std::function<TControl*()> Owner; // the button, or the owner of the menu
    bool Popup;
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      {"BottomButtonsPanel > Apply", [&] { return f->ApplyBtn; }, false,
       [&] {
         f->PageControl->SetActivePage(f->DesignTSheet);
         Set(f->Zp, 2500);
         f->TransGrid->SetRowCount(2);
       },
       [&] { EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 1)), 2500); }},
      {"PageControl > OffDesignTSheet > Reset to Design conditions",
       [&] { return f->ResetToDesignBtn; }, false,
       [&] {
         f->PageControl->SetActivePage(f->OffDesignTSheet);
         Set(f->Zpdes, 1200);
       },
       [&] { EXPECT_DOUBLE_EQ(V(f->Zp), 1200); }},
      {"TopPanel > Revert to parent case/configuration", [&] { return f->RevertToParentBtn; },
       false, nullptr, [&] { EXPECT_EQ(model->Reverted, std::vector<TFieldForm*>{f}); }},
      {"TopPanel > Copy to parent case/configuration", [&] { return f->CopyToParentBtn; }, false,
       nullptr, [&] { EXPECT_EQ(model->Copied, std::vector<TFieldForm*>{f}); }},
      {"ColorBox popup > Reset to Default Color", [&] { return f->ColorBox; }, true,
       [&] { f->ColorBox->SetColorValue(0x00FF00); },
       [&] {
         EXPECT_EQ(f->ZOLcomponentColor, TFormFlyCon::DefaultFlyConColor);
         EXPECT_EQ(f->ColorBox->ColorValue(), TFormFlyCon::DefaultFlyConColor);
       }},
      {"TransGrid popup > &Enable All", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(Breaks(), (std::vector<bool>{1, 1, 1}));
       }},
      {"TransGrid popup > &Disable All", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(Breaks(), (std::vector<bool>{0, 0, 0}));
       }},
      {"TransGrid popup > &Invert All", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(Breaks(), (std::vector<bool>{0, 1, 1}));
       }},
      {"TransGrid popup > &Toggle Brk", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(Breaks(), (std::vector<bool>{1, 1, 0}));
       }},
      {"TransGrid popup > &Insert", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(f->TransGrid->RowCount(), 5);
         EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 3)), 2000); // a copy
       }},
      {"TransGrid popup > &Add", [&] { return f->TransGrid; }, true, nullptr,
       [&] { EXPECT_EQ(f->TransGrid->RowCount(), 5); }},
      {"TransGrid popup > &Delete", [&] { return f->TransGrid; }, true, nullptr,
       [&] {
         EXPECT_EQ(f->TransGrid->RowCount(), 3);
         EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 2)), 3000);
       }},
      {"TransGrid popup > &Copy to clipboard", [&] { return f->TransGrid; }, true,
       [&] { Clipboard()->SetAsText(""); },
       [&] { EXPECT_NE(Clipboard()->AsText().find("2000"), std::string::npos); }},
      // A value pasted below its title line lands in the table.
      {"TransGrid popup > &Paste from  clipboard", [&] { return f->TransGrid; }, true,
       [&] { Clipboard()->SetAsText("Zp\r\n4321"); },
       [&] {
         bool found = false;
         for (int r = 1; r < f->TransGrid->RowCount(); ++r)
           for (int c = 0; c < f->TransGrid->ColCount(); ++c)
             found = found || f->TransGrid->Cells(c, r).find("4321") != std::string::npos;
         EXPECT_TRUE(found);
       }},
      {"BottomButtonsPanel > OK", [&] { return f->OKbtn; }, false, nullptr,
       [&] { EXPECT_EQ(f->ModalResult(), mrOk); }},
      {"BottomButtonsPanel > Cancel", [&] { return f->Cancelbtn; }, false, nullptr,
       [&] { EXPECT_EQ(f->ModalResult(), mrCancel); }},
      // The table's navigator, its glyph buttons known by their hints.
      {"PageControl > TransTSheet > TransGridNavigator > First Row", nav(ngbFirst), false, nullptr,
       [&] { EXPECT_EQ(f->TransGrid->Row(), 1); }},
      {"PageControl > TransTSheet > TransGridNavigator > Prior Row", nav(ngbPrior), false, nullptr,
       [&] { EXPECT_EQ(f->TransGrid->Row(), 1); }},
      {"PageControl > TransTSheet > TransGridNavigator > Next Row", nav(ngbNext), false, nullptr,
       [&] { EXPECT_EQ(f->TransGrid->Row(), 3); }},
      {"PageControl > TransTSheet > TransGridNavigator > Last Row", nav(ngbLast), false,
       [&] { f->TransGrid->SetRow(1); }, [&] { EXPECT_EQ(f->TransGrid->Row(), 3); }},
      {"PageControl > TransTSheet > TransGridNavigator > Append Row", nav(ngbAdd), false, nullptr,
       [&] {
         EXPECT_EQ(f->TransGrid->RowCount(), 5);
         EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 3)), 3000);
       }},
      {"PageControl > TransTSheet > TransGridNavigator > Insert Row", nav(ngbInsert), false,
       nullptr,
       [&] {
         EXPECT_EQ(f->TransGrid->RowCount(), 5);
         EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 3)), 2000);
       }},
      {"PageControl > TransTSheet > TransGridNavigator > Delete Row", nav(ngbDelete), false,
       [&] {
         if (f->TransGrid->ConfirmDelete) zol::QueueDialogAnswer(mrOk);
       },
       [&] {
         EXPECT_EQ(f->TransGrid->RowCount(), 3);
         EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcZp, 2)), 3000);
       }},
      {"PageControl > TransTSheet > TransGridNavigator > Edit Row", nav(ngbEdit), false,
       [&] { f->OnEditTransRow = [&](int r) { edited.push_back(r); }; },
       [&] {
         EXPECT_EQ(edited, std::vector<int>{2});
         edited.clear();
         f->OnEditTransRow = nullptr;
       }},
      // Post and refresh raise events the dialog leaves alone: what they do
      // is take the number typed into the current cell.
      {"PageControl > TransTSheet > TransGridNavigator > Post Row", nav(ngbPost), false,
       [&] { typeNumber(2345); }, taken},
      {"PageControl > TransTSheet > TransGridNavigator > Refresh Row", nav(ngbRefresh), false,
       [&] { typeNumber(2346); }, taken},
      {"PageControl > TransTSheet > TransGridNavigator > Clear Table", nav(ngbCancel), false,
       [&] { zol::QueueDialogAnswer(mrYes); }, [&] { EXPECT_EQ(f->TransGrid->RowCount(), 2); }},
  };
  // Everything else the dialog offers: the row editor's items (the tests
  // below) and the help button, which has no help file to open.
  std::vector<std::string> named = {"TransGrid popup > &Edit", "TransGrid popup > Edit &Point/Time",
                                    "BottomButtonsPanel > &Help"};
  for (const auto& row : rows)
    named.push_back(row.Caption);
  Prepare();
  EXPECT_TRUE(
      zol::test::EveryPathNamed(zol::test::TCaptionFinder(f).ButtonsAndItemsOnEveryPage(), named));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    Prepare();
    f->SetModalResult(mrNone);
    if (row.Before) row.Before();
    // Found among what the dialog shows, on the control the row names.
    ASSERT_TRUE(zol::test::TCaptionFinder(f).FireOn(row.Owner(), row.Caption));
    row.Check();
  }
}

// "&Edit" and a double click open the row
// editor on the current row, except in the break column, where they toggle
// the row's break: a click toggles a break cell, and a double click there
// toggles it once (its first click did). The menu shows the current row's
// break checked.
TEST_F(FlyConReachTest, EditAndDoubleClickOpenTheRowEditorOrToggleTheBreak) {
  Prepare();
  std::vector<int> edited;
  f->OnEditTransRow = [&](int r) { edited.push_back(r); };
  ASSERT_TRUE(zol::test::TCaptionFinder(f).FireOn(f->TransGrid, "&Edit"));
  const int32_t col = f->TransGrid->Col();
  ASSERT_TRUE(DoubleClickCell(f->TransGrid, col, 2));
  EXPECT_EQ(edited, (std::vector<int>{2, 2}));
  f->TransGrid->SetCol(fcBrk);
  ASSERT_TRUE(zol::test::TCaptionFinder(f).FireOn(f->TransGrid, "&Edit"));
  EXPECT_TRUE(f->BreakActive(2));
  ASSERT_TRUE(DoubleClickCell(f->TransGrid, fcBrk, 2));
  EXPECT_FALSE(f->BreakActive(2));
  const TRect cell = f->TransGrid->CellRect(fcBrk, 3);
  const int32_t x = (cell.Left + cell.Right) / 2, y = (cell.Top + cell.Bottom) / 2;
  for (bool twice : {true, false, true, true}) {
    SCOPED_TRACE(twice ? "double click" : "click");
    const bool was = f->BreakActive(3);
    ASSERT_TRUE(twice ? zol::DoubleClickControlAt(f->TransGrid, x, y)
                      : zol::ClickControlAt(f->TransGrid, mbLeft, x, y));
    EXPECT_NE(f->BreakActive(3), was);
  }
  EXPECT_EQ(edited.size(), 2u);
  f->TransGrid->SetRow(1);
  ASSERT_TRUE(zol::ClickControlAt(f->TransGrid, mbRight, 5, 5));
  EXPECT_TRUE(f->ToggleBrkItem->Checked());
  f->TransGridPopupMenu->CloseMenu();
}

// "Edit &Point/Time" asks for the current row's time between its
// neighbours'.
TEST_F(FlyConReachTest, EditPointTimeAsksForTheRowsTime) {
  Prepare();
  zol::QueueModalAction([](TCustomForm* Form) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(Form);
    ASSERT_NE(dlg, nullptr);
    zol::TypeText(dlg->NumFld1, "15");
    dlg->SetModalResult(mrOk);
  });
  ASSERT_TRUE(zol::test::TCaptionFinder(f).FireOn(f->TransGrid, "Edit &Point/Time"));
  zol::ClearModalActions();
  EXPECT_DOUBLE_EQ(double(f->TransGrid->DValues(fcTime, 2)), 15);
}

} // namespace
} // namespace flycon_test
