// A number typed into a table cell of an opened sample's windows is taken
// before a command that takes no focus acts on the table (a pop-up menu item,
// a navigator button), as leaving the cell would take it: the cell is
// checked and shown in its column's format, and the change is reported
// before the command runs. A text the cell refuses is refused with the
// table's message, the command does not run, and the user stays in the cell
// with what was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SampleModelWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "shell/MainFrm.h"
#include "source/controls/CtrlForm.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "vcl/NumGrid.h"
#include "vcl/TimeSeriesGrid.h"

using namespace zol::test;

namespace {

// The opened turbojet with its transient case focused.
class GridTypingCommands : public TSampleModelWindow {
protected:
  TOpening Opening() const override { return {.Node = "Fuel step"}; }
};

// One window's table and a command on it.
struct TCommandRow {
  const char* Name;
  // The table, on the window shown.
  std::function<TNumGrid*(TCustomForm*)> Grid;
  // Presses the command as a user does (false: it could not be pressed).
  std::function<::testing::AssertionResult(TCustomForm*, TNumGrid*)> Press;
  // Whether the command acted: the table as it was before and now.
  std::function<bool(int32_t RowsBefore, TNumGrid*)> Acted;
  // The row the typed cell is in after the command acted.
  int32_t RowShift = 0;
};

// The cell a right click in the middle of the table lands on, when it is a
// number cell a user can type into; else the first number cell of the
// second column: a pop-up's right click stays in the cell being typed in.
TGridCoord TypingCell(TNumGrid* g) {
  const TGridCoord mid = g->MouseCoord(g->Width() / 2, g->Height() / 2);
  auto typable = [g](int32_t c, int32_t r) {
    TNumColumn* col = g->ColumnOf(c);
    // (not the time column, whose order a number out of place breaks)
    return c >= std::max(1, g->FixedCols()) && r >= g->FixedRows() && r < g->RowCount() && col &&
           !col->IsTextColumn() && !col->ReadOnly() && !col->CheckBoxCol();
  };
  if (typable(mid.X, mid.Y)) return mid;
  return {1, g->FixedRows()};
}

// Begins editing the cell and puts Text into its editor, as typing (or a
// paste into the editor) does, without leaving the cell.
void TypeInto(TCustomForm* F, TNumGrid* g, TGridCoord Cell, const std::string& Text) {
  ShowPagesOf(g);
  ASSERT_TRUE(zol::Reachable(g));
  g->SetCol(Cell.X);
  g->SetRow(Cell.Y);
  F->SetActiveControl(g);
  g->ShowEditor();
  ASSERT_TRUE(g->EditorShowing());
  g->InplaceEditor()->SetText(Text);
  ASSERT_EQ(g->Cells(Cell.X, Cell.Y), Text);
  ASSERT_EQ(F->ActiveControl(), g->InplaceEditor());
}

// The typed number is taken before the command acts; a refused text stops it.
void CheckCommand(const TCommandRow& Row, TCustomForm* F) {
  SCOPED_TRACE(Row.Name);
  TNumGrid* g = Row.Grid(F);
  ASSERT_NE(g, nullptr);
  ShowPagesOf(g);
  while (g->RowCount() < g->FixedRows() + 3)
    g->InsertRow(g->RowCount());
  const TGridCoord cell = TypingCell(g);
  TNumColumn* col = g->ColumnOf(cell.X);
  ASSERT_NE(col, nullptr);

  // What the change report saw: the rows at that moment and the cell's text.
  struct TReport {
    int32_t Rows;
    std::string Text;
  };
  std::vector<TReport> reports;
  const TCellTxtChangeEvent was = g->OnCellTxtChange;
  g->OnCellTxtChange = [&](TObject* S, int32_t C, int32_t R, const std::string& Old) {
    if (C == cell.X && R == cell.Y) reports.push_back({g->RowCount(), g->Cells(C, R)});
    if (was) was(S, C, R, Old);
  };

  // A number: taken first, in the column's format.
  const std::string typed = "1234.5";
  Extended value = 0;
  col->ParseValue(cell.Y, typed, true, value);
  TypeInto(F, g, cell, typed);
  int32_t rows = g->RowCount();
  EXPECT_TRUE(Row.Press(F, g));
  EXPECT_TRUE(Row.Acted(rows, g));
  // (a format that would round the number leaves it as typed)
  std::string shown = col->FormatValue(cell.Y, true, value);
  if (!col->ReadsBackAs(cell.Y, shown, value)) shown = typed;
  EXPECT_EQ(reports.size(), 1u);
  if (!reports.empty()) {
    EXPECT_EQ(reports[0].Rows, rows); // before the command acted
    EXPECT_EQ(reports[0].Text, shown);
  }
  EXPECT_EQ(g->Cells(cell.X, cell.Y + Row.RowShift), shown);

  // Texts the cell refuses: the table's message, and the command does nothing.
  for (const std::string bad : {"12..5", "abc"}) {
    SCOPED_TRACE(bad);
    reports.clear();
    g->SetCells(cell.X, cell.Y, shown);
    TypeInto(F, g, cell, bad);
    rows = g->RowCount();
    zol::ClearDialogLog();
    const std::vector<std::string> texts = g->Rows(cell.Y);
    Row.Press(F, g);
    EXPECT_FALSE(Row.Acted(rows, g));
    EXPECT_EQ(g->RowCount(), rows);
    ASSERT_FALSE(zol::DialogLog().empty());
    EXPECT_EQ(zol::DialogLog().back().Text.rfind(bad + " is no valid numeric input.", 0), 0u)
        << zol::DialogLog().back().Text;
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(g->Cells(cell.X, cell.Y), bad);
    EXPECT_EQ(g->Row(), cell.Y);
    EXPECT_EQ(g->Col(), cell.X);
    EXPECT_EQ(F->ActiveControl(), g->InplaceEditor());
  }
  g->SetCells(cell.X, cell.Y, shown);
  g->HideEditor();
  g->OnCellTxtChange = was;
}

// A pop-up item of the table, found by its caption on the table's menu.
std::function<::testing::AssertionResult(TCustomForm*, TNumGrid*)> PopupItem(const char* Caption) {
  return [Caption](TCustomForm* F, TNumGrid* g) { return TCaptionFinder(F).FireOn(g, Caption); };
}

// A navigator button, found by the hint that names it.
std::function<::testing::AssertionResult(TCustomForm*, TNumGrid*)>
NavigatorButton(const char* Hint) {
  return [Hint](TCustomForm* F, TNumGrid*) { return TCaptionFinder(F).Fire(Hint); };
}

const auto OneMoreRow = [](int32_t Before, TNumGrid* g) { return g->RowCount() == Before + 1; };

TNumGrid* ConditionsTable(TCustomForm* F) {
  auto* fc = dynamic_cast<TFormFlyCon*>(F);
  return fc ? fc->TransGrid : nullptr;
}

TNumGrid* FuelScheduleTable(TCustomForm* F) {
  auto* c = dynamic_cast<TCtrlForm*>(F);
  return c ? c->TransGrid : nullptr;
}

} // namespace

TEST_F(GridTypingCommands, TheConditionsTableTakesATypedNumberBeforeItsCommandsAct) {
  // The row editor that "&Edit" opens, as the dialog is told to open it.
  int32_t edits = 0;
  std::string seen;
  const auto withRowEditor = [&](TCustomForm* F) -> TNumGrid* {
    auto* fc = dynamic_cast<TFormFlyCon*>(F);
    if (!fc) return nullptr;
    fc->OnEditTransRow = [&, fc](int32_t R) {
      ++edits;
      seen.clear();
      for (const std::string& t : fc->TransGrid->Rows(R))
        seen += t + ";";
    };
    return fc->TransGrid;
  };
  const TCommandRow rows[] = {
      {"pop-up Insert", ConditionsTable, PopupItem("&Insert"), OneMoreRow, 1},
      {"pop-up Add", ConditionsTable, PopupItem("&Add"), OneMoreRow, 0},
      {"pop-up Edit", withRowEditor, PopupItem("&Edit"),
       [&](int32_t, TNumGrid*) {
         const bool acted = edits == 1;
         edits = 0;
         return acted;
       },
       0},
      {"navigator Insert Row", ConditionsTable, NavigatorButton("Insert Row"), OneMoreRow, 1},
      {"navigator Append Row", ConditionsTable, NavigatorButton("Append Row"), OneMoreRow, 0},
  };
  for (const TCommandRow& r : rows)
    OnAmbientConditions([&](TCustomForm* F) { CheckCommand(r, F); });
  // The row editor was shown the row with the number as the table shows it.
  EXPECT_NE(seen.find("1234.5"), std::string::npos) << seen;
}

TEST_F(GridTypingCommands, TheFuelScheduleTakesATypedNumberBeforeItsMenuActs) {
  const TCommandRow rows[] = {
      {"pop-up Insert", FuelScheduleTable, PopupItem("&Insert"), OneMoreRow, 1},
      {"pop-up Add", FuelScheduleTable, PopupItem("&Add"), OneMoreRow, 0},
  };
  for (const TCommandRow& r : rows)
    OnComponentForm("FuelControl", [&](TCustomForm* F) { CheckCommand(r, F); });
}
