// The model window's panes on the sample turbojet: the standard layout with
// and without case management, a layout saved and loaded back, the captions
// of floating panes with the project's marking, the output graph held back
// while its pane is resized, the single-case guard of the output table,
// which edit actions work in which pane, and the output views built when
// first used or shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ShellTestEnv.h"
#include "TestSupport.h"
#include "graphs/Dbgraph.h"
#include "graphs/OutpTableFrame.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "shell/ModelNotesForm.h"
#include "shell/WindowLists.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/CfgTree.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/NumInp.h"
#include "platform/ActnList.h"

using namespace zol::test;

namespace {

struct TPaneRow {
  std::string Caption;
  std::string State;
  bool operator==(const TPaneRow&) const = default;
};
void PrintTo(const TPaneRow& r, std::ostream* os) {
  *os << "{\"" << r.Caption << "\", " << r.State << "}";
}

std::vector<TPaneRow> Panes(TModelform* m) {
  std::vector<TPaneRow> out;
  for (const auto& p : m->ProjectDockingManager->Panes())
    out.push_back({p->Caption, p->StateName()});
  return out;
}

class ModelPanes : public ::testing::Test {
protected:
  TShellTestEnv env;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;

  void SetUp() override {
    ASSERT_TRUE(EnvOptionsForm && EnvOptionsForm->UseCaseMgmnTCheckFld);
    caseMgmnt = EnvOptionsForm->UseCaseMgmnTCheckFld->Checked();
    EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(true);
  }
  void TearDown() override { EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(caseMgmnt); }

  TModelform* OpenSample() {
    WriteFileBytes(dir.File("turbojet.mxl"),
                   ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    TModelform* m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
    EXPECT_NE(m, nullptr);
    return m;
  }
  bool caseMgmnt = true;
};

} // namespace

TEST_F(ModelPanes, TheStandardLayoutWithAndWithoutCaseManagement) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  const std::vector<TPaneRow> designed{
      {"Project", "Docked"},       {"Model", "Docked"},        {"Details", "Hidden"},
      {"Log data", "Hidden"},      {"Output table", "Docked"}, {"Output graph", "Hidden"},
      {"Report Editor", "Hidden"}, {"Model notes", "Hidden"},  {"Invisible", "Hidden"}};
  zol::ClearDialogLog();
  m->StdWindowLayoutActionExecute();
  EXPECT_EQ(Panes(m), designed);
  EXPECT_TRUE(MessageTexts().empty());

  EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(false);
  m->ProjectDockingManager->ShowPane(m->LogDataDockingControl, true);
  m->StdWindowLayoutActionExecute();
  std::vector<TPaneRow> without = designed;
  without[0].State = "Hidden";
  without[1].Caption = "";
  EXPECT_EQ(Panes(m), without);
  EXPECT_FALSE(m->ProjectTreeDockingControl->InLayout);
  EXPECT_FALSE(m->LogDataDockingControl->InLayout);
  // The "Project" pane as wide as the tree's tool bar as designed.
  EXPECT_EQ(m->ProjectTreeDockingControl->Width, m->DesignFullpmTBToolbarWidth);

  // Case management on again: the standard layout as designed, captions too.
  EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(true);
  m->StdWindowLayoutActionExecute();
  EXPECT_EQ(Panes(m), designed);
}

TEST_F(ModelPanes, AMissingStandardLayoutSaysWhichFileInWhichFolderAndKeepsTheLayout) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  m->ProjectDockingManager->ShowPane(m->ReportEditorDockingControl, true);
  const std::vector<TPaneRow> before = Panes(m);
  const std::string saved = StdModelDockingSchemeFile;
  StdModelDockingSchemeFile = "NoSuchLayout.xml";
  zol::ClearDialogLog();
  EXPECT_FALSE(m->LoadStdProjectDockingLayoutXmlFile());
  StdModelDockingSchemeFile = saved;
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Text,
            "Could not find file 'NoSuchLayout.xml' in '" + zol::ApplicationFolder() + "'!");
  EXPECT_EQ(zol::DialogLog()[0].Type, mtError);
  EXPECT_EQ(Panes(m), before);
}

TEST_F(ModelPanes, TheSampleSavesItsLayoutAndShowsTheSamePanesAfterReloading) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  TDockingManager& dm = *m->ProjectDockingManager;
  dm.ShowPane(m->OutputGraphDockingControl, true);
  dm.EndDrag(m->OutputGraphDockingControl, dsFloating);
  dm.ShowPane(m->ModelNotesaqDockingControl, true);
  dm.ShowPane(m->OutputTableDockingControl, false);
  dm.ResizePane(m->ModelWindowDockingControl, 640, 380);
  dm.SetActivePane(m->ModelNotesaqDockingControl);
  const std::vector<TPaneRow> arranged = Panes(m);
  zol::QueueFileName(dir.File("mine.xml"));
  ASSERT_TRUE(m->SaveCustomLayoutActionExecute());

  m->StdWindowLayoutActionExecute();
  EXPECT_NE(Panes(m), arranged);
  zol::QueueFileName(dir.File("mine.xml"));
  ASSERT_TRUE(m->LoadCustomLayoutActionExecute());
  EXPECT_EQ(Panes(m), arranged);
  EXPECT_EQ(m->ModelWindowDockingControl->Width, 640);
  EXPECT_EQ(dm.ActivePane(), m->ModelNotesaqDockingControl);

  // A second window of the same project shows the same panes from it.
  TModelform* other = OpenSample();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->LoadCustomLayoutActionExecute(dir.File("mine.xml")));
  EXPECT_EQ(Panes(other), arranged);

  // Saving the project carries the layout in its document.
  m->ProjectFileName = dir.File("turbojet.mxl");
  ASSERT_TRUE(m->SaveProject(false));
  TXmlDocument doc;
  doc.LoadFromFile(dir.File("turbojet.mxl"));
  const TXmlNode docking = doc.Root().NodeByName("Docking");
  ASSERT_TRUE(docking);
  EXPECT_EQ(docking.ChildrenByName("Pane").size(), 9u);
  EXPECT_EQ(docking.AttributeByName("ActivePane"), "ModelNotesaqDockingControl");

  // Cancelled dialogs change nothing; a damaged file reaches the caller.
  EXPECT_FALSE(m->LoadCustomLayoutActionExecute());
  WriteFileBytes(dir.File("bad.xml"), "<Docking");
  EXPECT_THROW(m->LoadCustomLayoutActionExecute(dir.File("bad.xml")), EDockingError);
  EXPECT_EQ(Panes(m), arranged);
}

TEST_F(ModelPanes, AFloatingPaneShowsTheMarkingInItsCaptionAndADockedOneDoesNot) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  m->ProjectOptions->SecClassifComboBoxFld->SetText("CONFIDENTIAL");
  ASSERT_EQ(m->ProjectOptions->SecurityMarkingString(), "CONFIDENTIAL");
  TDockingManager& dm = *m->ProjectDockingManager;
  for (TDockPane* p : {m->OutputTableDockingControl, m->OutputGraphDockingControl,
                       m->ReportEditorDockingControl}) {
    const std::string base = p->Caption;
    SCOPED_TRACE(base);
    dm.StartDrag(p);
    dm.EndDrag(p, dsFloating);
    EXPECT_EQ(p->Caption, base + "    CONFIDENTIAL");
    dm.StartDrag(p);
    dm.EndDrag(p, dsDocked);
    EXPECT_EQ(p->Caption, base);
  }
  // Other panes keep their captions wherever they go.
  dm.EndDrag(m->ModelNotesaqDockingControl, dsFloating);
  EXPECT_EQ(m->ModelNotesaqDockingControl->Caption, "Model notes");
}

TEST_F(ModelPanes, TheOutputGraphRedrawsOnlyOnceItsPaneOrTheWindowStopsResizing) {
  TModelform* m = OpenSample();
  // The views are built when first used.
  ASSERT_TRUE(m && m->OutputTable() && m->XYGraphFrame && m->XYGraphFrame->Graph);
  TDBXYGraph* graph = m->XYGraphFrame->Graph;
  TDockingManager& dm = *m->ProjectDockingManager;
  TTimer* timer = m->OutputGraphDockingControlResizeTimer;
  EXPECT_FALSE(timer->Enabled());

  // Hidden (or floating): the timer ends the resizing.
  dm.ResizePane(m->OutputGraphDockingControl, 300, 200);
  EXPECT_TRUE(graph->Resizing);
  EXPECT_TRUE(timer->Enabled());
  timer->OnTimer(timer);
  EXPECT_FALSE(graph->Resizing);
  EXPECT_FALSE(timer->Enabled());

  // Docked and shown: the end of the window's own move or resize does.
  dm.ShowPane(m->OutputGraphDockingControl, true);
  dm.ResizePane(m->OutputGraphDockingControl, 310, 200);
  EXPECT_TRUE(graph->Resizing);
  EXPECT_FALSE(timer->Enabled());
  dm.ExitSizeMove();
  EXPECT_FALSE(graph->Resizing);

  // Dragging holds it back until the drop; a floating pane ignores the
  // window's own moves.
  dm.StartDrag(m->OutputGraphDockingControl);
  EXPECT_TRUE(graph->Resizing);
  dm.EndDrag(m->OutputGraphDockingControl, dsFloating);
  EXPECT_FALSE(graph->Resizing);
  graph->Resizing = true;
  dm.ExitSizeMove();
  EXPECT_TRUE(graph->Resizing);
  graph->Resizing = false;

  // Nothing while a project loads.
  m->LoadingProject = true;
  dm.ResizePane(m->OutputGraphDockingControl, 320, 200);
  EXPECT_FALSE(graph->Resizing);
  m->LoadingProject = false;
}

TEST_F(ModelPanes, WithTwoCheckedCasesTheOutputTableDeletesNothing) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m && m->OutputTable());
  std::vector<TXmlTreeNode*> cases;
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.Name() == "Case") cases.push_back(n);
  ASSERT_GE(cases.size(), 2u);
  for (TXmlTreeNode* n : cases)
    n->HasCheckBox = true;
  const std::string single = "Please select a single case table for deleting records";
  for (int checked : {1, 2}) {
    SCOPED_TRACE(checked);
    for (size_t i = 0; i < cases.size(); ++i)
      cases[i]->Checked = static_cast<int>(i) < checked;
    zol::ClearDialogLog();
    m->OutpTableFrame->DeleteSelectedRecords();
    EXPECT_EQ(AnyMessageContains(single), checked == 2);
    EXPECT_EQ(m->OutputTableSingleCaseGuard(false), checked == 1);
  }
  EXPECT_TRUE(
      AnyMessageContains("Please select a single case table for manipulating output tables"));
}

TEST_F(ModelPanes, TheOutputTableRefusesKeysButtonsAndTableActionsForTwoCheckedCases) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m && m->OutputTable() && m->Dmod);
  TOutpTableFrame& t = *m->OutpTableFrame;
  TDBQuery& rows = m->Dmod->qryCase;
  TXmlTreeNode* focused = m->XmlTree()->FocusedNode;
  TXmlTreeNode* other = nullptr;
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.Name() == "Case" && n != focused) other = n;
  ASSERT_TRUE(focused && other);
  focused->HasCheckBox = other->HasCheckBox = true;
  focused->Checked = true;
  // Two rows in the focused case's table, to see what is deleted or added.
  m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
  m->CaseTables.SetupCaseTable(true);
  t.otBreakAppendAction->Execute();
  t.otBreakAppendAction->Execute();
  ASSERT_TRUE(rows.Active());
  ASSERT_EQ(rows.RecordCount(), 2);
  other->Checked = true;

  const std::string deleting = "Please select a single case table for deleting records";
  const std::string manipulating =
      "Please select a single case table for manipulating output tables";
  struct TRow {
    const char* What;
    std::function<void()> Do;
    const std::string& Message;
  };
  const TRow refused[] = {
      {"Ctrl+Del", [&] { EXPECT_TRUE(t.TableKeyDown(VK_DELETE, TShiftState{ssCtrl})); }, deleting},
      {"navigator delete", [&] { t.NavigatorButtonClick(TOutpTableFrame::NavigatorDeleteButton); },
       deleting},
      {"append break", [&] { t.otBreakAppendAction->Execute(); }, manipulating},
      {"renumber curves", [&] { t.RenumberCurvesAction->Execute(); }, manipulating},
      {"clear table", [&] { t.otClearTableAction->Execute(); }, manipulating},
  };
  for (const TRow& r : refused) {
    SCOPED_TRACE(r.What);
    t.SelectedRows = {0};
    zol::ClearDialogLog();
    r.Do();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{r.Message});
    EXPECT_EQ(rows.RecordCount(), 2);
  }
  // Copying changes no table: it runs whatever is checked.
  zol::ClearDialogLog();
  t.otTableCurveInfoAction->Execute();
  EXPECT_FALSE(AnyMessageContains(manipulating));

  // With the focused case alone the same keys and actions do their work;
  // a plain Del is not the table's.
  other->Checked = false;
  zol::ClearDialogLog();
  EXPECT_FALSE(t.TableKeyDown(VK_DELETE, TShiftState{}));
  t.otBreakAppendAction->Execute();
  EXPECT_EQ(rows.RecordCount(), 3);
  t.SelectedRows = {0};
  EXPECT_TRUE(t.TableKeyDown(VK_DELETE, TShiftState{ssCtrl}));
  EXPECT_EQ(rows.RecordCount(), 2);
  t.SelectedRows = {0};
  t.NavigatorButtonClick(TOutpTableFrame::NavigatorDeleteButton);
  EXPECT_EQ(rows.RecordCount(), 1);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ModelPanes, TheEditActionsFollowTheActivePane) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  struct TRow {
    TDockPane* Pane;
    bool Components, Report, ModelPane;
  };
  const TRow rows[] = {
      {m->ModelWindowDockingControl, true, false, true},
      {m->LogDataDockingControl, false, false, false},
      {m->ModelNotesaqDockingControl, false, false, false},
      {m->ReportEditorDockingControl, false, true, false},
      {m->OutputTableDockingControl, true, false, false},
      {m->ProjectTreeDockingControl, true, false, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Pane->Name);
    m->ProjectDockingManager->SetActivePane(r.Pane);
    EXPECT_EQ(m->ComponentEditActionsEnabled, r.Components);
    for (const char* name : {"ComponentCutAction", "ComponentCopyAction", "ComponentDeleteAction",
                             "ComponentPasteAction"})
      EXPECT_EQ(m->ModelAction(name)->Enabled(), r.Components) << name;
    EXPECT_EQ(m->ReportEditorActionsActive, r.Report);
    EXPECT_EQ(m->ModelPaneActive, r.ModelPane);
    EXPECT_TRUE(r.Pane->Visible);
  }
}

TEST_F(ModelPanes, APaneChangeEndsTheTreeEditAndRefreshesTheTreeActions) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  TXmlTreeNode* focused = m->XmlTree()->FocusedNode;
  ASSERT_TRUE(focused);
  ASSERT_TRUE(m->XmlTree()->EditCell(m, focused, 0));
  ASSERT_TRUE(m->XmlTree()->IsEditing());
  // Left in a stale state, as a dialog in between might leave it.
  m->ConfigAction("InitAction")->SetEnabled(false);
  m->ProjectDockingManager->SetActivePane(m->ModelWindowDockingControl);
  EXPECT_FALSE(m->XmlTree()->IsEditing());
  EXPECT_TRUE(m->ConfigAction("InitAction")->Enabled());
}

TEST_F(ModelPanes, TheOptionActionsApplyWhatTheirDialogsChanged) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m && m->GenOptions && m->ProjectOptions && m->OutpOptions);
  auto answer = [](int Result, std::function<void()> Change = nullptr) {
    zol::QueueModalAction([Result, Change](TCustomForm* F) {
      if (Change) Change();
      F->SetModalResult(Result);
    });
  };

  // General: every component (and the flight conditions) follows the new unit system, and the
  // caption is set again.
  TNumFld* field = nullptr;
  TFieldForm* fc = m->FlightConditionsForm();
  ASSERT_TRUE(fc);
  for (int i = 0; !field && i < fc->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<TNumFld*>(fc->Components(i)); f && f->NumericType() == ntParType)
      field = f;
  ASSERT_TRUE(field);
  ASSERT_EQ(field->UnitSystem(), usSI);
  const std::string caption = m->Caption();
  m->SetCaption("stale");
  answer(mrOk, [m] { m->GenOptions->UnitSystemRGrpFld->SetItemIndex(1); });
  m->ModelAction("GeneralOptionsAction")->Execute();
  EXPECT_EQ(field->UnitSystem(), usImperial);
  EXPECT_EQ(m->Caption(), caption);

  // Project options: written into the document only after OK.
  auto storedOptions = [m] {
    TXmlNode o = m->ProjectXmlDoc.Root().NodeByName("Options");
    return o ? o.WriteToString() : std::string();
  };
  const std::string before = storedOptions();
  answer(mrCancel, [m] { m->ProjectOptions->SecClassifComboBoxFld->SetText("SECRET"); });
  m->ModelAction("ProjectOptionsAction")->Execute();
  EXPECT_EQ(storedOptions(), before);
  answer(mrOk, [m] { m->ProjectOptions->SecClassifComboBoxFld->SetText("SECRET"); });
  m->ModelAction("ProjectOptionsAction")->Execute();
  EXPECT_NE(storedOptions().find("SECRET"), std::string::npos);

  // Output: case tables switched on make the focused case's table ready.
  TCheckFld* tables = m->OutpOptions->OutputToDbaseTablesActiveCheckFld;
  tables->SetChecked(false);
  answer(mrCancel, [tables] { tables->SetChecked(true); });
  m->ModelAction("OutputOptionsAction")->Execute();
  EXPECT_FALSE(m->Dmod->qryCase.Active());
  answer(mrOk, [tables] { tables->SetChecked(true); });
  m->ModelAction("OutputOptionsAction")->Execute();
  EXPECT_TRUE(m->Dmod->qryCase.Active());
}

TEST_F(ModelPanes, TheDockingPanelListShowsTheChosenPaneAndKeepsCaseManagementOff) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  EnvOptionsForm->UseCaseMgmnTCheckFld->SetChecked(false);
  zol::QueueModalAction([](TCustomForm* F) {
    auto* list = dynamic_cast<TDockWindowListForm*>(F);
    ASSERT_TRUE(list);
    for (size_t i = 0; i < list->Entries.size(); ++i)
      if (list->Entries[i].Name == "Model notes") list->SetSelected(static_cast<int32_t>(i));
    F->SetModalResult(mrOk);
  });
  m->ModelAction("ListDockingPanelsAction")->Execute();
  EXPECT_TRUE(m->ModelNotesaqDockingControl->Visible);
  EXPECT_FALSE(m->ProjectTreeDockingControl->InLayout);
  EXPECT_EQ(m->ModelWindowDockingControl->Caption, "");
}

TEST_F(ModelPanes, AboutShowsTheAboutBoxModally) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  zol::ClearDialogLog();
  m->ModelAction("AboutAction")->Execute();
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Kind, zol::dkForm);
  EXPECT_EQ(zol::DialogLog()[0].Text, "About ZOL API");
}

TEST_F(ModelPanes, TheConvergenceActionShowsAndHidesTheMonitor) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  TAction* a = m->ModelAction("ConvergenceAction");
  a->Execute();
  ASSERT_TRUE(m->ConvergenceForm);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(m->ConvergenceForm->Visible());
  a->Execute();
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(m->ConvergenceForm->Visible());
}

TEST_F(ModelPanes, TheNotesAndTheModelDataReportShowTheirPanes) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  ASSERT_FALSE(m->ModelNotesaqDockingControl->Visible);
  ASSERT_FALSE(m->ReportEditorDockingControl->Visible);
  EXPECT_TRUE(m->OpenFieldByXmlPath("Options/ModelNotes"));
  EXPECT_TRUE(m->ModelNotesaqDockingControl->Visible);
  m->ModelDataReportClick();
  EXPECT_TRUE(m->ReportEditorDockingControl->Visible);
  // "Show Detail Tree" has no effect; "Unhide all tabs" shows every pane.
  m->ShowPaneActionExecute(m->ConfigTreeDockingControl);
  EXPECT_FALSE(m->ConfigTreeDockingControl->Visible);
  m->UnhideAllTabsActionExecute();
  for (const auto& p : m->ProjectDockingManager->Panes())
    EXPECT_EQ(p->StateName(), "Docked") << p->Name;
}

TEST_F(ModelPanes, AmbientConditionsEditsTheFlightConditionsModally) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  TAction* action = m->ConfigAction("AmbientConditionsAction");
  ASSERT_TRUE(action);
  auto* grid = dynamic_cast<TNumGrid*>(m->FlightConditionsForm()->FindComponent("TransGrid"));
  ASSERT_TRUE(grid);
  for (int answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    m->SetChangeStatus(false, TModelform::ctModel);
    m->GenOptions->ConfirmGridRowDel->SetChecked(answer == mrOk);
    TCustomForm* shown = nullptr;
    zol::QueueModalAction([&](TCustomForm* F) {
      shown = F;
      F->SetModalResult(answer);
    });
    action->Execute();
    EXPECT_EQ(shown, m->FlightConditionsForm());
    EXPECT_EQ(m->Modified, answer == mrOk);
    // The series table asks before deleting rows as the general options say.
    EXPECT_EQ(grid->ConfirmDelete, answer == mrOk);
  }
  // The named field has the focus.
  std::string focused;
  zol::QueueModalAction([&](TCustomForm* F) {
    if (F->ActiveControl()) focused = F->ActiveControl()->Name();
  });
  m->EditFlightConditions("UnitsCBoxFld");
  EXPECT_EQ(focused, "UnitsCBoxFld");
}

TEST_F(ModelPanes, AnOptionFormConfirmedMarksTheInputChanged) {
  TModelform* m = OpenSample();
  ASSERT_TRUE(m);
  for (int answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    m->SetChangeStatus(false, TModelform::ctModel);
    zol::QueueModalAction([answer](TCustomForm* F) { F->SetModalResult(answer); });
    EXPECT_EQ(m->ShowOptionsForm(m->IterOptions), answer);
    EXPECT_EQ(m->StatusBar->Panels(1)->Text.rfind("Input changed", 0) == 0, answer == mrOk);
    EXPECT_EQ(m->Modified, answer == mrOk);
  }
}

// The project notes dialog of a model window: OK marks the window's options
// changed, Cancel changes nothing.
TEST_F(ModelPanes, ProjectNotesAcceptedWithOKMarkTheOptionsChanged) {
  TModelform* m = OpenSample();
  ASSERT_NE(m, nullptr);
  for (TModalResult answer : {mrCancel, mrOk}) {
    m->SetChangeStatus(false, TModelform::ctModel);
    TModelNotesForm notes(m);
    zol::QueueModalAction([&](TCustomForm*) {
      notes.ModelNotesMemoFld->SetText("Rig build 2");
      if (answer == mrOk)
        notes.OKbtn->Click();
      else
        notes.SetModalResult(mrCancel);
    });
    EXPECT_EQ(notes.ShowModal(), answer);
    EXPECT_EQ(m->Modified, answer == mrOk);
    EXPECT_EQ(m->StatusBar->Panels(1)->Text.rfind(answer == mrOk ? "Options changed" : "", 0), 0u);
  }
}

// The notes of the "Model notes" pane are model data of the node: leaving the
// memo after typing in it marks the model modified, and the typed notes are
// stored with the node. Entering and leaving without typing, or notes put
// there by loading a node, change nothing.
TEST_F(ModelPanes, LeavingTheNotesAfterTypingMarksTheModelModified) {
  TModelform* m = OpenSample();
  ASSERT_NE(m, nullptr);
  m->ShowPaneActionExecute(m->ModelNotesaqDockingControl);
  ASSERT_EQ(m->ModelNotesaqDockingControl->Content, m->ModelNotesMemo);
  TMemo* memo = m->ModelNotesMemo;
  struct TRow {
    const char* Name;
    std::function<void()> Act;
    bool Modified;
  };
  const TRow rows[] = {
      {"entered and left", [] {}, false},
      {"loaded by a node", [m] { m->NotesMemo.SetText("Loaded notes"); }, false},
      {"typed", [memo] { zol::TypeText(memo, "Rig build 2"); }, true},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    m->SetChangeStatus(false, TModelform::ctModel);
    ASSERT_TRUE(zol::ClickControl(memo));
    ASSERT_EQ(m->ActiveControl(), memo);
    r.Act();
    EXPECT_FALSE(m->Modified);
    m->SetActiveControl(nullptr);
    EXPECT_EQ(m->Modified, r.Modified);
    EXPECT_EQ(m->StatusBar->Panels(0)->Text, r.Modified ? "Changed" : "Unchanged");
  }
  EXPECT_NE(m->NotesMemo.Text().find("Rig build 2"), std::string::npos);
  // Marked once: leaving again without typing leaves the model as saved.
  ASSERT_TRUE(m->SaveNodeData());
  m->SetChangeStatus(false, TModelform::ctModel);
  ASSERT_TRUE(zol::ClickControl(memo));
  m->SetActiveControl(nullptr);
  EXPECT_FALSE(m->Modified);
  EXPECT_NE(
      DecodeXmlMultiLineText(m->GetFocusedXmlNode().ReadString("Notes", "")).find("Rig build 2"),
      std::string::npos);
}

// A window opened without being shown builds its output table and graph
// when they are first used or the window is shown; built then, they show the
// case table as views built with the window do, and the project saves the
// same either way.
TEST_F(ModelPanes, TheOutputViewsAreBuiltWhenFirstUsedOrShownAsIfMadeWithTheWindow) {
  struct TShown {
    std::vector<std::string> Columns;
    std::string FlightConditions;
    bool DefaultLayout = false;
    std::string Saved;
  };
  // The focused case's table defined with two rows, then what the table
  // shows and what the project saves.
  auto defineAndSave = [&](TModelform* m) {
    m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
    m->CaseTables.SetupCaseTable(true);
    EXPECT_TRUE(m->SaveProject(false));
    // The time of writing aside.
    std::string saved = ReadFileBytes(dir.File("turbojet.mxl"));
    const size_t from = saved.find("<WriteDateTime>"), to = saved.find("</WriteDateTime>");
    if (from != std::string::npos && to != std::string::npos) saved.erase(from, to - from);
    return saved;
  };
  auto shown = [](TModelform* m, std::string Saved) {
    TShown s;
    TOutpTableFrame& t = *m->OutpTableFrame;
    for (const TOutpTableColumn& c : t.Columns)
      s.Columns.push_back(c.FieldName + " | " + c.Caption + " | " + t.Bands[c.Band].Caption);
    s.FlightConditions = t.FlightConditionsCategory;
    s.DefaultLayout = t.DefaultTabelLayout != nullptr;
    s.Saved = std::move(Saved);
    return s;
  };

  // Built before the case table is defined, as with the window.
  TModelform* early = OpenSample();
  ASSERT_TRUE(early);
  ASSERT_TRUE(early->OutputTable() && early->XYGraphFrame);
  std::string saved = defineAndSave(early);
  const TShown eager = shown(early, saved);
  delete early;
  EXPECT_GT(eager.Columns.size(), 5u);
  EXPECT_FALSE(eager.FlightConditions.empty());
  EXPECT_TRUE(eager.DefaultLayout);

  const struct {
    const char* Name;
    std::function<void(TModelform*)> Build;
  } ways[] = {
      {"first use", [](TModelform* m) { EXPECT_NE(m->OutputTable(), nullptr); }},
      {"shown", [](TModelform* m) { m->Show(); }},
      // A run's table pop-up in the window no one has shown yet marks the
      // pane only; the views come with the window.
      {"popped up hidden, then shown",
       [](TModelform* m) {
         m->ShowOutputTable(true);
         EXPECT_EQ(m->OutpTableFrame, nullptr);
         EXPECT_TRUE(m->OutputTableDockingControl->Visible);
         m->Show();
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Name);
    TModelform* m = OpenSample();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->OutpTableFrame, nullptr);
    EXPECT_EQ(m->XYGraphFrame, nullptr);
    saved = defineAndSave(m);
    EXPECT_EQ(m->OutpTableFrame, nullptr);
    w.Build(m);
    ASSERT_TRUE(m->OutpTableFrame && m->XYGraphFrame);
    EXPECT_EQ(m->OutpTableFrame->XYGraphFrame, m->XYGraphFrame);
    const TShown lazy = shown(m, saved);
    EXPECT_EQ(lazy.Columns, eager.Columns);
    EXPECT_EQ(lazy.FlightConditions, eager.FlightConditions);
    EXPECT_EQ(lazy.DefaultLayout, eager.DefaultLayout);
    EXPECT_TRUE(lazy.Saved == eager.Saved);
    // Asked again, the views are those made.
    TOutpTableFrame* table = m->OutpTableFrame;
    EXPECT_EQ(m->OutputTable(), table);
    delete m;
  }
}
