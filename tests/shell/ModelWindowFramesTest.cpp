// The frames the model window shows in its panes, reached as a user reaches
// them on the model window of the opened turbojet: the report editor in the
// "Report Editor" pane (its tool bar, its editor's menu, its status panels
// and, while its pane is active, its keys), the output table in the "Output
// table" pane and the XY graph in the "Output graph" pane. Every button and
// menu item is found by its caption among what the window shows and pressed,
// one effect each; each frame is shown to offer nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleModelWindow.h"
#include "TestSupport.h"
#include "graphs/GrfSets.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/ActnList.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Printers.h"
#include "platform/StdCtrls.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/ReportFrame.h"
#include "source/output/zolodmod.h"

namespace zol::test {
// (From the turbo test components, whose header cannot sit beside the
// graph's: the sample's maps and every message shown.)
std::string ExampleMapFile(const std::string& Name);
std::string AllMessages();
} // namespace zol::test

using namespace zol::test;
using zol::DialogLog;
using zol::LastDialogText;
using zol::QueueDialogAnswer;
using zol::QueueFileName;
using zol::QueueInputText;

namespace {

// The model window of the opened turbojet, shown (which builds the output
// table and graph), with case management on.
class ModelWindowFrames : public TSampleModelWindow {
protected:
  TOpening Opening() const override { return {.Show = true}; }
  void SetUp() override {
    TSampleModelWindow::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(m->OutpTableFrame, nullptr);
    ASSERT_NE(m->XYGraphFrame, nullptr);
  }
  void TearDown() override {
    Printer()->FileName.clear();
    TSampleModelWindow::TearDown();
  }

  // The buttons and menu items the window offers whose path starts with one
  // of Prefixes.
  std::vector<std::string> Offered(const std::vector<std::string>& Prefixes) {
    std::vector<std::string> out;
    for (const std::string& p : Finder().ButtonsAndItemsOnEveryPage())
      if (std::any_of(Prefixes.begin(), Prefixes.end(),
                      [&p](const std::string& Prefix) { return p.rfind(Prefix, 0) == 0; }))
        out.push_back(p);
    return out;
  }
};

// ---- the report editor --------------------------------------------------------------------

class ModelReportEditor : public ModelWindowFrames {
protected:
  void SetUp() override {
    ModelWindowFrames::SetUp();
    if (HasFatalFailure()) return;
    frame = &m->ReportFrame1;
    ShowPane(m->ReportEditorDockingControl);
    Text("FN = 40.0\nTSFC = 0.09\nFN again");
  }
  void Text(const std::string& T) {
    frame->SetEditorText(T);
    frame->Modified = true;
    frame->SetSelection(0, 0);
    frame->UpdateStatusAndActions();
  }
  // A toolbar button, by its action's name, pressed as a user presses it.
  ::testing::AssertionResult Press(TAction* Action) {
    auto* b = dynamic_cast<TControl*>(frame->FindComponent(Action->Name() + "Button"));
    return Finder().FireOn(b, "ReportTBToolbar > " + Action->Caption());
  }
  ::testing::AssertionResult New() { return Finder().FireOn(frame->Editor, "Editor popup > &New"); }

  TReportFrame* frame = nullptr;
};

} // namespace

// The frame is the pane's content, a child of the window, shown only with
// its pane.
TEST_F(ModelReportEditor, TheEditorIsInItsPaneAndHiddenWithIt) {
  EXPECT_EQ(m->ReportEditorDockingControl->Content, frame);
  EXPECT_EQ(frame->Parent(), m);
  EXPECT_TRUE(Finder().CanFire("ReportTBToolbar > &Open..."));
  m->ProjectDockingManager->ShowPane(m->ReportEditorDockingControl, false);
  EXPECT_FALSE(Finder().CanFire("ReportTBToolbar > &Open..."));
  EXPECT_FALSE(Finder().CanFire("Editor popup > &New"));
}

TEST_F(ModelReportEditor, EveryToolbarButtonAndMenuItemDoesItsWork) {
  const std::string saved = dir.File("saved.txt"), other = dir.File("other.txt");
  WriteFileBytes(other, "other report\nsecond line\n");
  const std::string pdf = dir.File("report.pdf");
  // The toolbar's buttons by their actions; no action: the editor's menu
  // item "&New", which the toolbar does not show.
  const struct {
    std::string Caption;
    TAction* Action;
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      // The changed text is first offered for saving: No drops it.
      {"Editor popup > &New", nullptr, [] { QueueDialogAnswer(mrNo); },
       [&] {
         EXPECT_EQ(frame->Lines.Count(), 0);
         EXPECT_EQ(frame->FileName(), "Untitled");
         EXPECT_FALSE(frame->Modified);
       }},
      // The open dialog starts in the project's folder.
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Open...", frame->FileOpen,
       [&] {
         QueueDialogAnswer(mrNo);
         QueueFileName(other);
       },
       [&] {
         EXPECT_EQ(frame->Lines[0], "other report");
         EXPECT_EQ(frame->FileName(), other);
         EXPECT_EQ(frame->Caption(), "other.txt - ZOL Global Report Editor");
       }},
      // Unnamed, "&Save" is "Save &As...".
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Save", frame->FileSave,
       [&] { QueueFileName(saved); },
       [&] { EXPECT_EQ(ReadFileBytes(saved).substr(0, 9), "FN = 40.0"); }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > Save &As...", frame->FileSaveAs,
       [&] { QueueFileName(dir.File("as.txt")); },
       [&] {
         EXPECT_EQ(frame->FileName(), dir.File("as.txt"));
         EXPECT_FALSE(frame->Modified);
         EXPECT_EQ(frame->StatusBar->Panels(1)->Text, "");
       }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Print", frame->FilePrint,
       [&] { Printer()->FileName = pdf; },
       [&] { EXPECT_EQ(ReadFileBytes(pdf).substr(0, 5), "%PDF-"); }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > Select &All", frame->EditSelectAll, nullptr,
       [&] { EXPECT_EQ(frame->SelText(), "FN = 40.0\nTSFC = 0.09\nFN again"); }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > Cu&t", frame->EditCut,
       [&] { frame->SetSelection(0, 10); },
       [&] {
         EXPECT_EQ(Clipboard()->AsText(), "FN = 40.0\n");
         EXPECT_EQ(frame->Lines[0], "TSFC = 0.09");
       }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Copy", frame->EditCopy,
       [&] { frame->SetSelection(10, 4); }, [&] { EXPECT_EQ(Clipboard()->AsText(), "TSFC"); }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Paste", frame->EditPaste,
       [&] { Clipboard()->SetAsText("X\r\nY"); },
       [&] {
         EXPECT_EQ(frame->Lines[0], "X");
         EXPECT_EQ(frame->Lines[1], "YFN = 40.0");
       }},
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > Clear report editor", frame->ClearReport,
       nullptr,
       [&] {
         EXPECT_EQ(frame->Lines.Count(), 0);
         EXPECT_TRUE(frame->Modified);
       }},
      // The search starts after the selection and matches case; the status
      // panel shows where the hit is.
      {"ReportFrame1 > ReportTBDock > ReportTBToolbar > &Find...", frame->FindAction,
       [&] {
         frame->SetSelection(0, 2);
         QueueInputText("FN");
       },
       [&] {
         EXPECT_EQ(frame->SelStart, 22);
         EXPECT_EQ(frame->StatusBar->Panels(0)->Text, "Line:   3   Col:   3");
       }},
  };
  // Each action from the toolbar, then from the editor's menu where that
  // shows it too.
  std::vector<std::string> fired;
  for (const bool fromMenu : {false, true})
    for (const auto& row : rows) {
      const std::string menuPath =
          "Editor popup > " + (row.Action ? row.Action->Caption() : std::string("&New"));
      if (fromMenu && (!row.Action || Finder().Matches(menuPath).empty())) continue;
      SCOPED_TRACE(fromMenu ? menuPath : row.Caption);
      // Files saved by the toolbar's rows are not there to be overwritten.
      for (const std::string& f : {saved, dir.File("as.txt"), pdf})
        std::remove(f.c_str());
      frame->SetFileName("Untitled");
      Text("FN = 40.0\nTSFC = 0.09\nFN again");
      if (row.Before) row.Before();
      if (fromMenu) {
        ASSERT_TRUE(Finder().FireOn(frame->Editor, menuPath));
        fired.push_back(menuPath);
      } else {
        ASSERT_TRUE(row.Action ? Press(row.Action) : New());
        fired.push_back(row.Caption);
      }
      row.Check();
    }
  Printer()->FileName.clear();
  // Nothing else is offered with a selection and a changed text, but Undo
  // (the next test's row).
  frame->SetFileName("Untitled");
  Text("FN = 40.0\nTSFC = 0.09\nFN again");
  frame->SetSelection(0, 2);
  frame->UpdateStatusAndActions();
  fired.push_back("ReportFrame1 > ReportTBDock > ReportTBToolbar > &Undo");
  fired.push_back("Editor popup > &Undo");
  const std::vector<std::string> offered = Offered({"ReportFrame1 > ", "Editor popup > "});
  EXPECT_GE(offered.size(), fired.size() - 2);
  EXPECT_TRUE(EveryPathNamed(offered, fired));
}

// Cut, Copy and Undo are offered only when they have something to act on;
// Undo brings back what was cleared.
TEST_F(ModelReportEditor, EditingItemsFollowTheSelectionAndUndoRestores) {
  frame->UpdateStatusAndActions();
  EXPECT_FALSE(Press(frame->EditCut));
  EXPECT_FALSE(Press(frame->EditCopy));
  EXPECT_FALSE(Press(frame->EditUndo));
  ASSERT_TRUE(Press(frame->ClearReport));
  ASSERT_TRUE(Press(frame->EditUndo));
  EXPECT_EQ(frame->Lines[2], "FN again");
  ASSERT_TRUE(Press(frame->EditSelectAll));
  EXPECT_TRUE(frame->EditCopy->Enabled());
  EXPECT_EQ(frame->StatusBar->Panels(1)->Text, "Modified");
  // A text not found says so and leaves the selection.
  QueueInputText("fn");
  frame->SetSelection(0, 0);
  ASSERT_TRUE(Press(frame->FindAction));
  EXPECT_EQ(LastDialogText(), "Searchstring fn not found.");
  EXPECT_EQ(frame->SelLength, 0);
}

// Before the text is dropped: Cancel (the answer when no one is there)
// keeps it; Yes saves, and a save not made keeps it too.
TEST_F(ModelReportEditor, AChangedTextIsOfferedForSavingFirst) {
  ASSERT_TRUE(New());
  EXPECT_EQ(LastDialogText(), "Save model report changes to Untitled?");
  EXPECT_EQ(frame->Lines.Count(), 3);
  QueueDialogAnswer(mrYes); // and the save dialog cancelled
  ASSERT_TRUE(New());
  EXPECT_EQ(frame->Lines.Count(), 3);
  QueueDialogAnswer(mrYes);
  QueueFileName(dir.File("kept.txt"));
  ASSERT_TRUE(New());
  EXPECT_EQ(frame->Lines.Count(), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")).substr(0, 9), "FN = 40.0");
  EXPECT_TRUE(frame->CheckFileSave()); // nothing changed since: nothing asked
}

// The window's keys reach the editor while its pane is active, before the
// window's own (Ctrl+A selects the text, not the blocks); with another pane
// active (the output table's) they are the window's, and the editor's do
// nothing.
TEST_F(ModelReportEditor, TheWindowsKeysReachTheEditorWhileItsPaneIsActive) {
  TWinControl* target = frame->Editor->AsWinControl();
  ASSERT_NE(target, nullptr);
  const struct {
    const char* Key;
    uint16_t Vk;
    std::function<void()> Before;
    std::function<bool()> Done; // the editor's effect
  } rows[] = {
      {"Ctrl+A", 'A', nullptr, [&] { return frame->SelText() == frame->EditorText(); }},
      {"Ctrl+C", 'C',
       [&] {
         Clipboard()->SetAsText("");
         frame->SetSelection(10, 4);
       },
       [&] { return Clipboard()->AsText() == "TSFC"; }},
      {"Ctrl+X", 'X', [&] { frame->SetSelection(0, 10); },
       [&] { return frame->Lines.Count() == 2; }},
      {"Ctrl+V", 'V', [&] { Clipboard()->SetAsText("pasted"); },
       [&] { return frame->Lines[0] == "pastedFN = 40.0"; }},
      {"Ctrl+F", 'F', [&] { QueueInputText("again"); }, [&] { return frame->SelStart == 25; }},
      {"Ctrl+S", 'S', [&] { QueueFileName(dir.File("keyed.txt")); },
       [&] { return FileExists(dir.File("keyed.txt")); }},
  };
  for (const bool active : {true, false}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.Key) + (active ? " (editor's pane active)" : " (table's)"));
      m->ProjectDockingManager->SetActivePane(active ? m->ReportEditorDockingControl
                                                     : m->OutputTableDockingControl);
      frame->SetFileName("Untitled");
      Text("FN = 40.0\nTSFC = 0.09\nFN again");
      std::remove(dir.File("keyed.txt").c_str());
      if (r.Before) r.Before();
      zol::PressKey(target, r.Vk, TShiftState{ssCtrl});
      EXPECT_EQ(r.Done(), active);
      zol::ClearDialogAnswers();
    }
  }
  // With the diagram's pane active Ctrl+A is the window's: every block.
  m->ProjectDockingManager->SetActivePane(m->ModelWindowDockingControl);
  zol::PressKey(target, 'A', TShiftState{ssCtrl});
  EXPECT_FALSE(m->SelectedBlocks().empty());
}

// ---- the output table ---------------------------------------------------------------------

namespace {

constexpr int D = ptOffDesign, B = ptBreak, A = ptAutoBreak, G = ptGroup;
constexpr int64_t N = -1; // NULL in the expectations

// The output table of the focused "Design" case, after its design point ran:
// the case's own table in the model's output store, rows written into it
// as the model writes them.
class ModelOutputTable : public ModelWindowFrames {
protected:
  void SetUp() override {
    ModelWindowFrames::SetUp();
    if (HasFatalFailure()) return;
    frame = m->OutpTableFrame;
    ShowPane(m->OutputTableDockingControl);
    TXmlTreeNode* design = Node("Design");
    ASSERT_NE(design, nullptr);
    m->FocusXmlTreeNode(design, 0);
    // The case's rows go to its table.
    m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
    m->CaseTables.SetupCaseTable(true);
    ASSERT_TRUE(m->CalcDesign("Design Point", false, false, false)) << AllMessages();
    table = m->Dmod->PrimaryOutputTableName;
    ASSERT_FALSE(table.empty());
    ASSERT_TRUE(m->Dmod->qryCase.Active());
  }

  // One integer column of the case's table in ID order, NULL as N.
  std::vector<int64_t> Column(const std::string& Field) {
    TDBQuery q(&m->Dmod->ZOL_FDConnection);
    q.SQL = "SELECT " + QuotedIdent(Field) + " FROM " + QuotedIdent(table) + " ORDER BY ID";
    q.Open();
    std::vector<int64_t> r;
    for (int i = 0; i < q.RecordCount(); ++i) {
      const TDBValue& v = q.Row(i)[0];
      r.push_back(DBValueIsNull(v) ? N : std::get<int64_t>(v));
    }
    return r;
  }
  std::vector<int64_t> Types() { return Column("POINTTYPE"); }
  // Writes one row into the case's table as the model does.
  void WriteRow(int PointType, const std::string& Comment = "") {
    TOutputDataModule& dm = *m->Dmod;
    dm.InitTableWrite();
    dm.qryCase.Append();
    dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(PointType);
    if (PointType > 2) {
      dm.qryCase.FieldByName("IDCURVE").Clear();
      dm.qryCase.FieldByName("IDGROUP").Clear();
    }
    TOutputDataModule::WriteTextField(dm.qryCase, "COMMENT", Comment);
    dm.qryCase.Post();
  }
  // Rows: data, break, data, group, data; the data row 3 focused and
  // selected.
  void Fill() {
    m->Dmod->ZOL_FDConnection.ExecSQL("DELETE FROM " + QuotedIdent(table));
    m->Dmod->qryCase.Refresh();
    int k = 0;
    for (int t : {D, B, D, G, D})
      WriteRow(t, "row " + std::to_string(++k));
    m->Dmod->qryCase.Refresh();
    frame->RefreshcxGrid1DBbandedTableView1Columns();
    frame->FocusRow(2);
    frame->SelectedRows = {2};
  }

  TOutpTableFrame* frame = nullptr;
  std::string table;
};

} // namespace

TEST_F(ModelOutputTable, TheTableIsInItsPaneAndHiddenWithIt) {
  EXPECT_EQ(m->OutputTableDockingControl->Content, frame);
  EXPECT_EQ(frame->Parent(), m);
  EXPECT_TRUE(Finder().CanFire("Clear table"));
  m->ProjectDockingManager->ShowPane(m->OutputTableDockingControl, false);
  EXPECT_FALSE(Finder().CanFire("Clear table"));
  EXPECT_FALSE(Finder().CanFire("&Add Calc Column"));
}

// The table as a user reaches it: every toolbar button, menu item and
// navigator button found by its caption on the model window and fired, one
// effect each; Ctrl+Del in the table deletes the selection.
TEST_F(ModelOutputTable, EveryButtonAndMenuItemOfTheTableIsReachedByItsCaption) {
  const std::string csv = dir.File("rows.csv"), xlsx = dir.File("rows.xlsx");
  auto tb = [&](const char* Name) { return dynamic_cast<TControl*>(frame->FindComponent(Name)); };
  TControl* view = frame->TableView;
  // The form shown modally and its caption (a form made for the call is
  // gone once it returns).
  TCustomForm* modal = nullptr;
  std::string modalCaption;
  auto recordModal = [&modal, &modalCaption] {
    modal = nullptr;
    modalCaption.clear();
    zol::QueueModalAction([&modal, &modalCaption](TCustomForm* F) {
      modal = F;
      modalCaption = F->Caption();
      F->SetModalResult(mrCancel);
    });
  };
  const struct {
    std::string Caption;
    TControl* Owner; // the button, or the table view whose menu holds the item
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      {"OutpTableFrame > TableToolBar > Insert break", tb("BreakInsertButton"), nullptr,
       [&] { EXPECT_EQ(Types().size(), 6u); }},
      {"OutpTableFrame > TableToolBar > Append break", tb("BreakAppendButton"), nullptr,
       [&] { EXPECT_EQ(Types().back(), B); }},
      {"OutpTableFrame > TableToolBar > Insert group break", tb("InsertGroupBreakButton"), nullptr,
       [&] {
         const auto t = Types();
         EXPECT_EQ(std::count(t.begin(), t.end(), G), 2);
       }},
      {"OutpTableFrame > TableToolBar > Append group break", tb("AppendGroupBreakButton"), nullptr,
       [&] { EXPECT_EQ(Types().back(), G); }},
      // The selected row alone: its comment, no other row's.
      {"OutpTableFrame > TableToolBar > Copy selection to clipboard", tb("CopyToClipboardButton"),
       [&] { Clipboard()->SetAsText(""); },
       [&] {
         const std::string text = Clipboard()->AsText();
         EXPECT_NE(text.find("row 3"), std::string::npos) << text;
         for (const char* other : {"row 1", "row 2", "row 4", "row 5"})
           EXPECT_EQ(text.find(other), std::string::npos) << other << "\n" << text;
       }},
      {"OutpTableFrame > TableToolBar > Copy all to clipboard", tb("CopyAllToClipboardButton"),
       [&] { Clipboard()->SetAsText(""); },
       [&] { EXPECT_NE(Clipboard()->AsText().find("<group>"), std::string::npos); }},
      {"OutpTableFrame > TableToolBar > Save as...", tb("SaveAsCsvButton"),
       [&] { QueueFileName(csv); }, [&] { EXPECT_TRUE(FileExists(csv)); }},
#ifdef ZOL_HAVE_XLSXWRITER
      {"OutpTableFrame > TableToolBar > Export to Excel...", frame->ExportToExcelToolButton,
       [&] { QueueFileName(xlsx); }, [&] { EXPECT_TRUE(FileExists(xlsx)); }},
#endif
      {"OutpTableFrame > TableToolBar > Clear table", tb("ClearTableButton"),
       [&] { QueueDialogAnswer(mrOk); }, [&] { EXPECT_TRUE(Types().empty()); }},
      // The model is checked again for the columns.
      {"OutpTableFrame > TableToolBar > Reset columns", tb("ResetColumnsButton"),
       [&] { m->StatusBar->Panels(1)->Text = ""; },
       [&] { EXPECT_EQ(m->StatusBar->Panels(1)->Text, "Checked"); }},
      {"OutpTableFrame > TableToolBar > Reset table layout", tb("ResetTableLayoutButton"),
       [&] { frame->Columns[2].Visible = false; }, [&] { EXPECT_TRUE(frame->Columns[2].Visible); }},
      {"OutpTableFrame > TableToolBar > Table curve info", tb("TableCurveInfoButton"), nullptr,
       [&] { EXPECT_EQ(LastDialogText(), frame->CurveText()); }},
      {"OutpTableFrame > TableToolBar > Renumber curves", tb("RenumberCurvesButton"), nullptr,
       [&] {
         EXPECT_EQ(Column("IDCURVE"), (std::vector<int64_t>{1, N, 2, N, 3}));
       }},
      // A column of the focused numeric field: the new column dialog.
      {"TableView popup > &Add Calc Column", view,
       [&] {
         frame->FocusedFieldName = "POINTTIME";
         recordModal();
       },
       [&] { EXPECT_EQ(modalCaption, "Specify New Calculated Column"); }},
      // The output options on their page of calculated expressions.
      {"TableView popup > &Edit Calc Expressions", view, recordModal,
       [&] { EXPECT_EQ(modal, m->OutpOptions); }},
      {"TableView popup > Delete &Breaks > A&ll breaks", view, nullptr,
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, D, D}));
       }},
      {"TableView popup > Delete &Breaks > All <&break>", view, nullptr,
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, D, G, D}));
       }},
      {"TableView popup > Delete &Breaks > All <&group>", view, nullptr,
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, B, D, D}));
       }},
      // With an auto-break row among the others: it goes, they stay.
      {"TableView popup > Delete &Breaks > All <&auto-break>", view,
       [&] {
         WriteRow(A);
         m->Dmod->qryCase.Refresh();
         ASSERT_EQ(Types().size(), 6u);
       },
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, B, D, G, D}));
       }},
      {"TableView popup > Delete &selected records", view, nullptr,
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, B, G, D}));
       }},
      {"OutpTableFrame > TableNavigator > Delete", tb("NavDeleteButton"), nullptr,
       [&] {
         EXPECT_EQ(Types(), (std::vector<int64_t>{D, B, G, D}));
       }},
      {"OutpTableFrame > TableNavigator > Prior", tb("NavPriorButton"), nullptr,
       [&] { EXPECT_EQ(m->Dmod->qryCase.RecNo(), 1); }},
      {"OutpTableFrame > TableNavigator > Refresh", tb("NavRefreshButton"),
       [&] {
         // Changed outside the query: the table shows it once read again.
         m->Dmod->ZOL_FDConnection.ExecSQL(
             "DELETE FROM " + QuotedIdent(table) + " WHERE POINTTYPE = ?", {int64_t{G}});
       },
       [&] { EXPECT_EQ(m->Dmod->qryCase.RecordCount(), 4); }},
  };
  Fill();
  std::vector<std::string> named;
  for (const auto& row : rows)
    named.push_back(row.Caption);
  // Everything in the table's pane has its row (the frame's controls and
  // the table view's menu).
  const std::vector<std::string> offered = Offered({"OutpTableFrame > ", "TableView popup > "});
  EXPECT_GE(offered.size(), named.size());
  EXPECT_TRUE(EveryPathNamed(offered, named));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    Fill();
    ASSERT_NE(row.Owner, nullptr);
    if (row.Before) row.Before();
    ASSERT_TRUE(Finder().FireOn(row.Owner, row.Caption));
    row.Check();
    zol::ClearModalActions();
  }
  Fill();
  ASSERT_TRUE(zol::PressKey(frame->TableView, VK_DELETE, TShiftState{ssCtrl}));
  EXPECT_EQ(Types(), (std::vector<int64_t>{D, B, G, D}));
}

// ---- the XY graph -------------------------------------------------------------------------

// Graph templates as a user reaches them in the "Output graph" pane: the
// Tools items and "Add new..." ask for a name and store the graph's picks
// and modes in the user's template table, which the environment options
// show; choosing a name in the template box brings its picks and modes
// back.
TEST_F(ModelOutputTable, GraphTemplatesAreStoredShownAndLoaded) {
  TXYGraphFrame* graph = m->XYGraphFrame;
  ShowPane(m->OutputGraphDockingControl);
  EXPECT_EQ(m->OutputGraphDockingControl->Content, graph);
  EXPECT_EQ(graph->Parent(), m);
  Fill();
  frame->ResetFieldCombos();
  graph->SetItemIndices("POINTTIME", "IDCURVE", "None", "None", "None", "IDGROUP", "");
  graph->NamesChanged(graph->Xname);
  // Beyond the items every graph frame shows (the graph frame's table), the
  // XY graph offers its Tools items and "Add new...": the rows below.
  EXPECT_TRUE(EveryPathNamed(
      Offered({"XYGraphFrame > ", "MainTBToolbar popup > "}),
      {"MainTBToolbar popup > Save > Save &bitmap to file",
       "MainTBToolbar popup > Save > Save to &Meta file",
       "MainTBToolbar popup > Copy > &Copy bitmap to clipboard",
       "MainTBToolbar popup > Copy > &Copy metafile to clipboard",
       "MainTBToolbar popup > Printer > Print", "MainTBToolbar popup > Printer > Printer Setup",
       "MainTBToolbar popup > Tools > &Options...", "MainTBToolbar popup > Tools > Auto-&refresh",
       "MainTBToolbar popup > Tools > Always on &top", "MainTBToolbar popup > Refresh",
       "MainTBToolbar popup > Help", "MainTBToolbar popup > Tools > &All curves in single graph",
       "MainTBToolbar popup > Tools > &Carpet",
       "MainTBToolbar popup > Tools > &Store graph as template",
       "XYGraphFrame > TBToolbar2 > Add new..."}));
  // Hidden with its pane.
  m->ProjectDockingManager->ShowPane(m->OutputGraphDockingControl, false);
  EXPECT_FALSE(Finder().CanFire("Add new..."));
  ShowPane(m->OutputGraphDockingControl);
  // The two modes from the Tools menu.
  ASSERT_TRUE(Finder().FireOn(graph->MainTBToolbar, "Tools > &All curves in single graph"));
  EXPECT_FALSE(graph->Graph->MultiGraph());
  ASSERT_TRUE(Finder().FireOn(graph->MainTBToolbar, "Tools > &Carpet"));
  EXPECT_TRUE(graph->GraphSetsForm->CarpetLinesCBox->Checked());
  QueueInputText("Thrust");
  ASSERT_TRUE(Finder().FireOn(graph->MainTBToolbar, "Tools > &Store graph as template"));
  ASSERT_FALSE(DialogLog().empty());
  EXPECT_EQ(DialogLog().back().Title, "Save graph settings");
  EXPECT_EQ(DialogLog().back().Text, "Input template name ");
  // Unanswered, "Add new..." stores under the proposed name.
  graph->SetItemIndices("IDCURVE", "POINTTIME", "None", "None", "None", "", "");
  graph->NamesChanged(graph->Xname);
  ASSERT_TRUE(Finder().FireOn(graph->AddNewTemplTBItem, "Add new..."));
  EXPECT_EQ(graph->TemplateComboBox->Items()->CommaText(), "\"Graph Template\",Thrust");

  EnvOptionsForm->FormShow(nullptr);
  TStringGrid* templates = EnvOptionsForm->GraphTemplatesGrid;
  ASSERT_EQ(templates->RowCount(), 3);
  std::vector<std::string> header, thrust;
  for (int c = 0; c < templates->ColCount(); ++c) {
    header.push_back(templates->Cells(c, 0));
    thrust.push_back(templates->Cells(c, 2));
  }
  EXPECT_EQ(header, (std::vector<std::string>{"ID", "X_FLDNAME", "Y1_FLDNAME", "Y2_FLDNAME",
                                              "Y3_FLDNAME", "Y4_FLDNAME", "Z1_FLDNAME",
                                              "Z2_FLDNAME", "ONEGRAPH", "CARPETPLOT"}));
  EXPECT_EQ(thrust, (std::vector<std::string>{"Thrust", "POINTTIME", "IDCURVE", "None", "None",
                                              "None", "IDGROUP", "", "1", "1"}));

  // Loaded again from the box, after the picks and modes changed.
  ASSERT_TRUE(Finder().FireOn(graph->MainTBToolbar, "Tools > &Carpet"));
  ASSERT_FALSE(graph->CarpetAction->Checked());
  graph->TemplateComboBox->UserSelect(graph->TemplateComboBox->Items()->IndexOf("Thrust"));
  EXPECT_EQ(graph->Xname->Text(), "POINTTIME");
  EXPECT_EQ(graph->Yname[0]->Text(), "IDCURVE");
  EXPECT_EQ(graph->Zname->Text(), "IDGROUP");
  EXPECT_TRUE(graph->CarpetAction->Checked());
  EXPECT_EQ(graph->TemplateComboBox->Text(), "Thrust");
  EXPECT_EQ(graph->GraphSetsForm->X.name->Text(), "POINTTIME");
}
