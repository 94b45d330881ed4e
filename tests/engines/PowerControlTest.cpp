// The power control on the sample turbojet: the rotor speed N1 scheduled
// over the power code with the fuel flow as the free state. The schedule's
// numbers are percent of the design speed, so the design power code (100,
// scheduling 100) fixes the scale at 8070 / 100 = 80.7 rpm per percent.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/GenPwrCtrlSchedForm.h"
#include "source/controls/LimitSchedEqCtrlForm.h"
#include "source/options/IterOptions.h"
#include "source/maps/maphnd.h"
#include "source/model/CfgTree.h"
#include "platform/Dialogs.h"
#include "vcl/NumGridNavigator.h"

using namespace zol::test;

namespace {

using TRows = std::vector<std::pair<double, std::vector<std::string>>>;

// A cell map whose output is Value over its whole grid.
TMap2in_1out* ConstantMap(TGenPwrCtrlSchedForm* p, double Value) {
  auto* m = new TMap2in_1out(mtGen2in1out, p, {"Schedule"}, "", PwrSchedMapName);
  m->Ncols = 2;
  m->Nrows = 2;
  m->Xin.Writable()[1] = 0;
  m->Xin.Writable()[2] = 1e4;
  m->Yin.Writable()[1] = 0;
  m->Yin.Writable()[2] = 1e4;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c)
      m->Ctable1.Writable()[r][c] = Value;
  m->MapLoaded = true;
  return m;
}

class PowerControl : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;
  TGenPwrCtrlSchedForm* pc = nullptr;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
    pc = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "PC"));
    ASSERT_NE(pc, nullptr);
    e.Builder.PlaceBelow(pc, e.Comb);
    ASSERT_TRUE(e.Builder.Link());
    pc->MapOutComboBoxFld->SetText("N1");
    pc->MapXinComboBoxFld->SetText("Tt3");
    pc->MapYinComboBoxFld->SetText("Tt4");
    pc->FuelctrlCompnameComboBoxFld->SetText("FuelControl");
    pc->Input1des->SetValue(100);
  }
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  // Rows of (power code, one cell per mode).
  void SetGrid(const TRows& Rows, int32_t Modes = 1) {
    TNumGrid* g = pc->SchedMapsNumGrid;
    for (int32_t i = g->ColCount(); i < Modes + 1; ++i)
      pc->AddModeClick(nullptr);
    ASSERT_EQ(g->ColCount(), Modes + 1);
    g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
    for (size_t i = 0; i < Rows.size(); ++i) {
      const int32_t r = static_cast<int32_t>(i) + 1;
      g->SetDValues(0, r, Rows[i].first);
      for (size_t c = 0; c < Rows[i].second.size(); ++c)
        g->SetCells(static_cast<int32_t>(c) + 1, r, Rows[i].second[c]);
    }
    pc->UpdateModeLists();
  }
  // Activated: the fuel control's fuel flow becomes the free state.
  void Activate() {
    pc->ActiveCheckFld->SetChecked(true);
    pc->ActiveCheckFldClick(nullptr);
  }
  // The base configuration in focus: the schedule's rows may change.
  void FocusConfiguration() {
    TProjectTree* tree = e.Model->XmlTree();
    tree->FocusedNode = tree->NodeOf(e.Model->ProjectXmlDoc.Root().NodeByName("BaseCfg"));
    pc->InitializeControlStates();
  }
  bool Steady(double Code) {
    pc->Input1->SetValue(Code);
    return e.Model->CalcSteadyState(false, false);
  }
};

const TRows Ascending = {{0, {"60"}}, {50, {"85"}}, {100, {"100"}}};
const TRows Descending = {{100, {"100"}}, {50, {"85"}}, {0, {"60"}}};

} // namespace

TEST_F(PowerControl, ScheduledSpeedOverThePowerCode) {
  struct Case {
    const char* Name;
    TRows Rows;
    double Code;
    double N1;
    const char* Mode = "Mode 1";
  } cases[] = {
      {"between rows", Ascending, 75, 92.5 * 80.7},
      {"on a row", Ascending, 50, 85 * 80.7},
      {"beyond the last row", Ascending, 120, 8070},
      {"descending, between rows", Descending, 75, 92.5 * 80.7},
      {"descending, on a row", Descending, 50, 85 * 80.7},
      {"descending, beyond", Descending, 120, 8070},
      {"one row", {{100, {"90"}}}, 20, 90 * 80.7 * 100 / 90},
      {"second mode",
       {{0, {"60", "50"}}, {50, {"85", "70"}}, {100, {"100", "100"}}},
       50,
       70 * 80.7,
       "Mode 2"},
  };
  Activate();
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 1) << "fuel flow switched free";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetGrid(c.Rows, static_cast<int32_t>(c.Rows[0].second.size()));
    pc->PowerModeComboBoxFld->SetText(c.Mode);
    pc->PowerModeComboBoxFld->SetItemIndex(pc->PowerModeComboBoxFld->Items()->IndexOf(c.Mode));
    pc->DesPowerModeComboBoxFld->SetItemIndex(0);
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    // The design power code's schedule is the design speed.
    const double sched = c.Rows.size() == 1 ? 90 : 100;
    EXPECT_NEAR(pc->SFschedval, 8070 / sched, 1e-9);
    EXPECT_NEAR(static_cast<double>(pc->SFsched->Value()), 8070 / sched, 1e-6);
    ASSERT_TRUE(Steady(c.Code)) << AllMessages();
    EXPECT_NEAR(e.Comp->N, c.N1, 2 * Accuracy() * 8070);
  }
  pc->ActiveCheckFld->SetChecked(false);
  pc->ActiveCheckFldClick(nullptr);
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 0) << "fuel flow back to the user's";
}

// While nothing sets it from outside, ScheduleValue shows the power code
// that applies (the off-design one beyond design, else the design one) and
// reads as it, but holds no value: the design power code of a design series
// stays the design field's, and only a value set from outside replaces it.
TEST_F(PowerControl, AnEmptyScheduleValueShowsThePowerCodeThatApplies) {
  TNumFld* sv = pc->ScheduleValue;
  pc->SetScheduleValueCaption();
  EXPECT_EQ(sv->EditLabel()->Caption(), "Power code");
  pc->Input1->SetValue(75);
  pc->Input1des->SetValue(100);
  sv->SetValue(std::numeric_limits<double>::quiet_NaN());
  const struct {
    TCalcMode Mode;
    TNumFld* Applies;
    double Code;
  } cases[] = {{cmNone, pc->Input1des, 100},
               {cmDesign, pc->Input1des, 100},
               {cmDesSeries, pc->Input1, 75},
               {cmSteadyState, pc->Input1, 75},
               {cmTransient, pc->Input1, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    e.Model->CalcMode = c.Mode;
    EXPECT_EQ(sv->Text(), "");
    EXPECT_EQ(sv->DisplayText(), c.Applies->Text());
    EXPECT_FALSE(sv->DisplayText().empty());
    EXPECT_EQ(sv->Value(), c.Code);
    EXPECT_TRUE(std::isnan(sv->RawValue())) << "reading it sets no value";
    pc->SetDesignInput();
    EXPECT_EQ(pc->Input1valdes, 100) << "the design power code is the design field's";
    pc->Input1->SetValue(75); // as the design input may have reset it
  }
  // A value set from outside shows as itself and replaces the design code.
  e.Model->CalcMode = cmDesSeries;
  sv->SetValue(60);
  EXPECT_EQ(sv->DisplayText(), sv->Text());
  EXPECT_EQ(sv->Value(), 60);
  pc->SetDesignInput();
  EXPECT_EQ(pc->Input1valdes, 60);
  // Stored, an empty ScheduleValue stays empty.
  sv->SetValue(std::numeric_limits<double>::quiet_NaN());
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  pc->WriteToXML(node);
  auto* copy = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "Copy"));
  ASSERT_NE(copy, nullptr);
  copy->ScheduleValue->SetValue(5);
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  EXPECT_TRUE(std::isnan(copy->ScheduleValue->RawValue()));
}

TEST_F(PowerControl, ACellMapConstantOverItsInputsActsAsItsNumber) {
  Activate();
  SetGrid({{0, {"60"}}, {50, {"local"}}, {100, {"100"}}});
  pc->SchedMapsNumGrid->SetObjects(1, 2, ConstantMap(pc, 85));
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  ASSERT_TRUE(Steady(75)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, 92.5 * 80.7, 2 * Accuracy() * 8070);
}

TEST_F(PowerControl, EmbeddedCellMapsComeBackThroughSaveAndAssign) {
  SetGrid({{0, {"60", "m12"}}, {100, {"m21", "100"}}}, 2);
  pc->SchedMapsNumGrid->SetObjects(2, 1, ConstantMap(pc, 42));
  pc->SchedMapsNumGrid->SetObjects(1, 2, ConstantMap(pc, 77));
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  pc->WriteToXML(node);
  auto* copy = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "Copy"));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->ReadFromXML(node, true));
  auto* assigned = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "Assigned"));
  ASSERT_NE(assigned, nullptr);
  assigned->Assign(pc);
  for (TGenPwrCtrlSchedForm* f : {copy, assigned}) {
    SCOPED_TRACE(f->Name());
    TNumGrid* g = f->SchedMapsNumGrid;
    ASSERT_EQ(g->ColCount(), 3);
    ASSERT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(1, 1), "60");
    EXPECT_EQ(g->Cells(2, 2), "100");
    EXPECT_EQ(g->Cells(2, 0), "Mode 2");
    EXPECT_EQ(g->Objects(1, 1), nullptr) << "a number has no map";
    for (auto [c, r, v] : {std::tuple{2, 1, 42.0}, std::tuple{1, 2, 77.0}}) {
      auto* m = dynamic_cast<TMap2in_1out*>(g->Objects(c, r));
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(m->MapLoaded);
      EXPECT_EQ(m->Ctable1[1][1], v);
      EXPECT_EQ(m->Ctable1[2][2], v);
      EXPECT_NE(m, pc->SchedMapsNumGrid->Objects(c, r)) << "a map of its own";
    }
  }
}

TEST_F(PowerControl, AScheduleThatCannotBeEvaluatedFailsThePoint) {
  struct Case {
    const char* Name;
    TRows Rows;
    const char* Message;
    const char* Xin = "Tt3";
    double MapValue = NAN; // a cell map in row 2
  } cases[] = {
      {"a map cell without a map", {{0, {"60"}}, {100, {"nomap"}}}, "Cannot read Schedule map"},
      {"a map without valid inputs",
       {{0, {"60"}}, {100, {"m"}}},
       NoValidMapInputMsg,
       "NoSuchOutput",
       100},
  };
  Activate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pc->MapXinComboBoxFld->SetText(c.Xin);
    SetGrid({{0, {"60"}}, {100, {"100"}}});
    ASSERT_TRUE(e.SolveDesign()) << AllMessages();
    SetGrid(c.Rows);
    if (!std::isnan(c.MapValue)) {
      delete pc->SchedMapsNumGrid->Objects(1, 2);
      pc->SchedMapsNumGrid->SetObjects(1, 2, ConstantMap(pc, c.MapValue));
    }
    zol::ClearDialogLog();
    EXPECT_FALSE(Steady(50));
    int32_t shown = 0;
    for (const std::string& t : MessageTexts())
      if (t.find(c.Message) != std::string::npos) ++shown;
    EXPECT_EQ(shown, 1) << AllMessages();
  }
  pc->MapXinComboBoxFld->SetText("Tt3");
  // No valid scheduled parameter: the design point refuses it.
  SetGrid({{0, {"60"}}, {100, {"100"}}});
  pc->MapOutComboBoxFld->SetText("NoSuchOutput");
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  zol::ClearDialogLog();
  EXPECT_FALSE(Steady(50));
  EXPECT_NE(AllMessages().find(NoValidScheduleParMsg), std::string::npos) << AllMessages();
}

// ---- the schedule on the form ------------------------------------------------------------------

namespace {

std::vector<std::string> Items(TComboBoxFld* Box) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < Box->Items()->Count(); ++i)
    v.push_back(Box->Items()->Strings(i));
  return v;
}

} // namespace

TEST_F(PowerControl, ModesAreRetitledAddedAndDeletedWithTheirCells) {
  SetGrid({{0, {"60", "50", "40"}}, {100, {"100", "m", "90"}}}, 3);
  TNumGrid* g = pc->SchedMapsNumGrid;
  g->SetObjects(2, 2, ConstantMap(pc, 42));
  pc->PowerModeComboBoxFld->SetItemIndex(2);
  EXPECT_EQ(Items(pc->PowerModeComboBoxFld),
            (std::vector<std::string>{"Mode 1", "Mode 2", "Mode 3"}));

  // "&Edit mode description": the title typed, kept when unanswered or
  // cancelled; the selectors follow and keep their choice by text.
  g->SetCol(3);
  zol::QueueInputText("Take-off");
  pc->EditModeDescClick(nullptr);
  ASSERT_FALSE(zol::DialogLog().empty());
  EXPECT_EQ(zol::DialogLog().back().Title, "Power schedule mode 3");
  EXPECT_EQ(zol::DialogLog().back().Text, "Enter mode description: ");
  EXPECT_EQ(g->Cells(3, 0), "Take-off");
  EXPECT_EQ(pc->PowerModeComboBoxFld->Text(), "Take-off");
  pc->EditModeDescClick(nullptr);
  zol::QueueInputCancel();
  pc->EditModeDescClick(nullptr);
  EXPECT_EQ(g->Cells(3, 0), "Take-off");

  // "&Delete mode": never the first mode (nor the power code); a later mode
  // goes with its cells and maps, the modes right of it move left.
  for (int32_t col : {0, 1}) {
    g->SetCol(col);
    pc->DeleteModeClick(nullptr);
    EXPECT_EQ(g->ColCount(), 4) << col;
  }
  g->SetCol(2);
  pc->DeleteModeClick(nullptr);
  ASSERT_EQ(g->ColCount(), 3);
  EXPECT_EQ(Items(pc->PowerModeComboBoxFld), (std::vector<std::string>{"Mode 1", "Take-off"}));
  EXPECT_EQ(pc->PowerModeComboBoxFld->Text(), "Take-off");
  EXPECT_EQ(g->Cells(2, 1), "40");
  EXPECT_EQ(g->Cells(2, 2), "90");
  EXPECT_EQ(g->Objects(2, 2), nullptr) << "the deleted mode's map went with it";

  // "&Add mode": an empty column titled by its number.
  pc->AddModeClick(nullptr);
  ASSERT_EQ(g->ColCount(), 4);
  EXPECT_EQ(g->Cells(3, 0), "Mode 3");
  EXPECT_EQ(g->Cells(3, 1), "");
  EXPECT_EQ(Items(pc->DesPowerModeComboBoxFld),
            (std::vector<std::string>{"Mode 1", "Take-off", "Mode 3"}));
}

TEST_F(PowerControl, RowsInsertedAndDeletedKeepEachCellsOwnMap) {
  FocusConfiguration();
  SetGrid({{0, {"60", "m1"}}, {100, {"m2", "100"}}}, 2);
  TNumGrid* g = pc->SchedMapsNumGrid;
  TMap2in_1out* m1 = ConstantMap(pc, 1);
  TMap2in_1out* m2 = ConstantMap(pc, 2);
  g->SetObjects(2, 1, m1);
  g->SetObjects(1, 2, m2);
  // A row inserted in front of both: empty, without maps; the maps moved
  // down with their rows.
  g->SetCol(1);
  g->InsertRow(1);
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(g->Objects(1, 1), nullptr);
  EXPECT_EQ(g->Objects(2, 1), nullptr);
  EXPECT_EQ(g->Objects(2, 2), m1);
  EXPECT_EQ(g->Objects(1, 3), m2);
  EXPECT_EQ(m1->Ctable1[1][1], 1) << "the moved map is alive";
  // Deleting a row frees its maps; the cursor goes to the first mode.
  g->SetCol(0);
  g->SetRow(2);
  g->DeleteARow(2);
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Objects(1, 2), m2);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, g->Objects(g->Col(), g->Row()));
}

TEST_F(PowerControl, OpenAndClearActOnTheCurrentModeCell) {
  zol::test::TempDir dir;
  const std::string file = dir.File("sched85.map");
  {
    std::unique_ptr<TMap2in_1out> m(ConstantMap(pc, 85));
    m->Description = "constant 85";
    ASSERT_TRUE(m->WriteToTextFile("test", file));
  }
  Activate();
  SetGrid({{0, {"60"}}, {50, {"85"}}, {100, {"100"}}});
  TNumGrid* g = pc->SchedMapsNumGrid;
  pc->CtrlMapControlFrame->MapLocalRadioBtnFld->SetChecked(true);

  // Not on the power-code column.
  g->SetCol(0);
  g->SetRow(2);
  EXPECT_FALSE(pc->CtrlMapControlFrame->OpenFileTBItem->Enabled());
  pc->OpenFileTBItemClick(nullptr);
  EXPECT_TRUE(AnyMessageContains(NoMapCellMsg));
  ASSERT_FALSE(zol::DialogLog().empty());
  EXPECT_EQ(zol::DialogLog().back().HelpContext, 80001);
  EXPECT_EQ(g->Cells(0, 2), "50");

  // Cancelled on the number: the cell is left empty, without a map.
  g->SetCol(1);
  zol::QueueFileName("");
  pc->CtrlMapControlFrame->OpenFileTBItem->Execute();
  EXPECT_EQ(g->Cells(1, 2), "");
  EXPECT_EQ(g->Objects(1, 2), nullptr);

  // Opened: the cell names the file and holds its map, which the form's
  // OK embeds and the schedule then reads.
  zol::QueueFileName(file);
  pc->CtrlMapControlFrame->OpenFileTBItem->Execute();
  EXPECT_NE(g->Cells(1, 2), "");
  auto* map = dynamic_cast<TMap2in_1out*>(g->Objects(1, 2));
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->MapLoaded);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, map);
  pc->OKbtnClick(nullptr);
  EXPECT_EQ(pc->ModalResult(), mrOk) << AllMessages();
  ASSERT_TRUE(pc->MapGridXmlDoc.Root());
  EXPECT_EQ(pc->MapGridXmlDoc.Root().NodeCount(), 1);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  ASSERT_TRUE(Steady(75)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, 92.5 * 80.7, 2 * Accuracy() * 8070);

  // A double click binds a cell's map to the frame; Clear empties the cell.
  g->SetRow(1);
  pc->GraphButtonClick(nullptr);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, nullptr) << "a number has no map";
  g->SetRow(2);
  pc->GraphButtonClick(nullptr);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, map);
  // Moving onto a cell binds its map too.
  g->SetRow(1);
  pc->GraphButtonClick(nullptr);
  uint16_t down = VK_DOWN;
  g->KeyDown(down, {});
  ASSERT_EQ(g->Row(), 2);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, map);
  // Clear asks first: Cancel keeps the cell's map, OK clears it.
  pc->CtrlMapControlFrame->ClearTBItem->Execute();
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, map);
  EXPECT_EQ(zol::DialogLog().back().Text, "Are you sure you want to clear the map data?");
  zol::QueueDialogAnswer(mrOk);
  pc->CtrlMapControlFrame->ClearTBItem->Execute();
  EXPECT_EQ(g->Cells(1, 2), "");
  EXPECT_EQ(g->Objects(1, 2), nullptr);
  EXPECT_EQ(pc->CtrlMapControlFrame->Map, nullptr);
}

TEST_F(PowerControl, OKAndCancelOfTheForm) {
  SetGrid({{0, {"60"}}, {50, {"m"}}, {100, {"100"}}});
  TNumGrid* g = pc->SchedMapsNumGrid;
  pc->CtrlMapControlFrame->MapLocalRadioBtnFld->SetChecked(true);
  g->SetObjects(1, 2, ConstantMap(pc, 85));
  pc->StoreCellMaps();
  pc->FormShow(nullptr);
  EXPECT_EQ(g->Col(), 1);
  EXPECT_EQ(g->Row(), 1);

  // A map still open in the editor keeps the form open.
  g->SetRow(2);
  pc->GraphButtonClick(nullptr);
  ASSERT_NE(pc->CtrlMapControlFrame->Map, nullptr);
  pc->CtrlMapControlFrame->Map->EditingMap = true;
  pc->OKbtnClick(nullptr);
  EXPECT_EQ(pc->ModalResult(), mrNone);
  EXPECT_EQ(zol::LastDialogText(), MapStillEditedMsg);
  pc->CtrlMapControlFrame->Map->EditingMap = false;

  // A power-code column out of order keeps it open too.
  g->SetDValues(0, 3, 20);
  pc->OKbtnClick(nullptr);
  EXPECT_EQ(pc->ModalResult(), mrNone);
  EXPECT_EQ(zol::LastDialogText(), "The \"Power Code\" column of the PC schedule must be\r\n"
                                   "either ascending or descending!");

  // Cancel: the cells and their maps as the form was shown.
  g->SetCells(1, 1, "61");
  g->SetCells(1, 2, "");
  pc->LoadCellMap(1, 2, true, false);
  EXPECT_EQ(g->Objects(1, 2), nullptr);
  pc->SetModalResult(mrCancel);
  TCloseAction action = caHide;
  pc->FormClose(nullptr, action);
  EXPECT_EQ(g->Cells(1, 1), "60");
  EXPECT_EQ(g->Cells(1, 2), "m");
  EXPECT_EQ(g->DValues(0, 3), 100);
  auto* map = dynamic_cast<TMap2in_1out*>(g->Objects(1, 2));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Ctable1[2][2], 85);
}

TEST_F(PowerControl, ACaseNodeShowsTheScheduleReadOnly) {
  SetGrid({{0, {"60"}}, {100, {"100"}}});
  TProjectTree* tree = e.Model->XmlTree();
  struct Case {
    const char* Node;
    bool ReadOnly;
  } cases[] = {{"Case", true}, {"BaseCfg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Node);
    TXmlNode root = e.Model->ProjectXmlDoc.Root();
    TXmlNode n = SameText(c.Node, "Case") ? root.NodeByName("BaseCfg").NodeByName("Case")
                                          : root.NodeByName("BaseCfg");
    tree->FocusedNode = tree->NodeOf(n);
    ASSERT_EQ(e.Model->IsCase(), c.ReadOnly);
    pc->InitializeControlStates();
    EXPECT_EQ(pc->SchedMapsNumGrid->RowCountFixed, c.ReadOnly);
    for (int32_t col = 0; col < pc->SchedMapsNumGrid->ColCount(); ++col)
      EXPECT_EQ(pc->SchedMapsNumGrid->Columns()->Items(col)->ReadOnly(), c.ReadOnly) << col;
    const TButtonSet reduced{ngbFirst, ngbPrior, ngbNext, ngbLast};
    EXPECT_TRUE(pc->SchedMapsNumGridNavigator->VisibleButtons() ==
                (c.ReadOnly ? reduced : AllNumGridBtns));
  }
  // The map frame serves the mode columns only.
  pc->SchedMapsNumGrid->SetCol(0);
  EXPECT_FALSE(pc->CtrlMapControlFrame->Enabled());
  pc->SchedMapsNumGrid->SetCol(1);
  EXPECT_TRUE(pc->CtrlMapControlFrame->Enabled());
}

TEST_F(PowerControl, ReportLinesShowTheScheduleAndItsScale) {
  Activate();
  SetGrid({{0, {"60"}}, {100, {"100"}}});
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  TStringList lines;
  pc->FormDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* want :
       {"Active: Checked", "Scheduled parameter: N1", "Power mode: Mode 1",
        "Fuel control component: FuelControl", "Map input parameter X: Tt3",
        "Map input parameter Y: Tt4", "Schedule maps: Embedded (Local)",
        "Power schedule:", "Mode 1", "Design power mode: Mode 1", "SF sched", "80.7"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

// ---- the limiter on the sample turbojet --------------------------------------------------------

namespace {

class TurbojetLimiter : public ::testing::Test {
protected:
  DialogScope dialogs;
  TTurbojetModel e;

  void SetUp() override {
    ASSERT_TRUE(e.Ready) << AllMessages();
    e.SwitchOnHostOutputs();
    e.FocusCase(ctpSteadyState);
  }
  double Accuracy() const { return double(e.Model->IterOptions->Acrcy->Value()); }
  TLimitSchedEqCtrlForm* AddTt4Limiter(const std::string& Pset) {
    auto* l = dynamic_cast<TLimitSchedEqCtrlForm*>(e.Add("TLimitSchedEqCtrlForm", "Tt4Lim"));
    if (!l) return nullptr;
    e.Builder.PlaceBelow(l, e.Comb);
    if (!e.Builder.Link()) return nullptr;
    l->LimitparComboBoxFld->SetText("Tt4");
    l->ExpressionFld->SetText("1300");
    l->PowerSetCompCBoxFld->SetText(Pset);
    l->ActiveCheckFld->SetChecked(true);
    return l;
  }
};

} // namespace

TEST_F(TurbojetLimiter, ExitTemperatureLimitMeetsTheFuelControlsOwnOption) {
  TLimitSchedEqCtrlForm* lim = AddTt4Limiter("FuelControl");
  ASSERT_NE(lim, nullptr);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double Wfdes = e.Comb->Wf;
  e.FuelCtrl->Input1->SetValue(1.05 * Wfdes);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  const double acc = Accuracy();
  EXPECT_NEAR(e.Comb->Out1.Tt, 1300, 2 * acc * 1300);
  EXPECT_GE(lim->ierror, 1);
  EXPECT_EQ(e.Model->Nstates, e.Model->Nerrors);
  EXPECT_DOUBLE_EQ(static_cast<double>(e.FuelCtrl->Input1->Value()), 1.05 * Wfdes);
  EXPECT_EQ(e.FuelCtrl->InputStateOpt->ItemIndex(), 0);

  // The same point by the fuel control's exit-temperature option.
  TTurbojetModel t;
  ASSERT_TRUE(t.Ready);
  t.FocusCase(ctpSteadyState);
  ASSERT_TRUE(t.SolveDesign()) << AllMessages();
  TModelBuilder::Set(t.FuelCtrl, "ModelOpt", 1);
  t.FuelCtrl->Input1->SetValue(1300);
  ASSERT_TRUE(t.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(lim->PsetInputValue, t.Comb->Wf, 5 * acc * t.Comb->Wf);
}

TEST_F(TurbojetLimiter, ThePowerControlsEquationIsReplacedForTheLimitedPointOnly) {
  auto* pc = dynamic_cast<TGenPwrCtrlSchedForm*>(e.Add("TGenPwrCtrlSchedForm", "PC"));
  ASSERT_NE(pc, nullptr);
  e.Builder.PlaceBelow(pc, e.Comb);
  ASSERT_TRUE(e.Builder.Link());
  pc->MapOutComboBoxFld->SetText("N1");
  pc->FuelctrlCompnameComboBoxFld->SetText("FuelControl");
  pc->Input1des->SetValue(100);
  TNumGrid* g = pc->SchedMapsNumGrid;
  g->SetRowCount(3);
  g->SetDValues(0, 1, 0);
  g->SetCells(1, 1, "60");
  g->SetDValues(0, 2, 100);
  g->SetCells(1, 2, "100");
  pc->ActiveCheckFld->SetChecked(true);
  pc->ActiveCheckFldClick(nullptr);
  TLimitSchedEqCtrlForm* lim = AddTt4Limiter("PC");
  ASSERT_NE(lim, nullptr);
  ASSERT_TRUE(e.SolveDesign()) << AllMessages();
  const double acc = Accuracy();
  // At the design power code Tt4 would be the design 1316.67 K.
  pc->Input1->SetValue(100);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  // The limit takes the schedule's equation: no error of its own.
  EXPECT_LT(lim->ierror, 1);
  EXPECT_EQ(e.Model->Nstates, e.Model->Nerrors);
  EXPECT_NEAR(e.Comb->Out1.Tt, 1300, 2 * acc * 1300);
  EXPECT_LT(e.Comp->N, 8070 - 10);
  // Below the limit the schedule holds again.
  pc->Input1->SetValue(80);
  ASSERT_TRUE(e.Model->CalcSteadyState(false, false)) << AllMessages();
  EXPECT_NEAR(e.Comp->N, 92 * 80.7, 2 * acc * 8070);
  EXPECT_LT(e.Comb->Out1.Tt, 1300);
}

// The schedule grid's menu, as a user reaches it on the "Schedule" page:
// each item after a right click on the grid; in a case node, where the
// schedule is not changed, the items are disabled.
TEST_F(PowerControl, TheScheduleMenuAddsDeletesAndRetitlesModes) {
  SetGrid({{0, {"60"}}, {100, {"100"}}});
  TNumGrid* g = pc->SchedMapsNumGrid;
  FocusConfiguration();
  pc->PageControl1->SetActivePage(pc->ScheduleTabSheet);
  const struct {
    std::string Caption;
    int32_t Col;
    int32_t Cols;
    std::string LastTitle;
  } rows[] = {
      {"SchedMapsNumGrid popup > &Add mode", 1, 3, "Mode 2"},
      {"SchedMapsNumGrid popup > &Add mode", 1, 4, "Mode 3"},
      {"SchedMapsNumGrid popup > &Edit mode description", 3, 4, "Climb"},
      {"SchedMapsNumGrid popup > &Delete mode", 2, 3, "Climb"},
  };
  zol::QueueInputText("Climb");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption);
    g->SetCol(r.Col);
    ASSERT_TRUE(TCaptionFinder(pc).FireOn(g, r.Caption));
    EXPECT_EQ(g->ColCount(), r.Cols);
    EXPECT_EQ(g->Cells(g->ColCount() - 1, 0), r.LastTitle);
  }
  // The form's other commands, one effect each; its help button has no
  // help file to open.
  pc->ZOLcomponentColor->SetColorValue(clRed);
  ASSERT_TRUE(TCaptionFinder(pc).FireOn(pc->ZOLcomponentColor,
                                        "ZOLcomponentColor popup > &Reset to Default Color"));
  EXPECT_EQ(pc->ZOLcomponentColor->ColorValue(), pc->DefaultCompColor());
  for (const auto& [caption, result] : {std::pair{"BottomButtonsPanel > OK", mrOk},
                                        std::pair{"BottomButtonsPanel > Cancel", mrCancel}}) {
    pc->SetModalResult(mrNone);
    ASSERT_TRUE(TCaptionFinder(pc).Fire(caption)) << caption;
    EXPECT_EQ(pc->ModalResult(), result) << caption;
  }
  // The map frame's tool bar has its own table (MapFrameReachabilityTest),
  // the schedule's navigator its own test below; the tool bar is there once
  // the form is shown, as a user sees it.
  pc->Show();
  std::vector<std::string> named = {"SchedMapsNumGrid popup > &Add mode",
                                    "SchedMapsNumGrid popup > &Delete mode",
                                    "SchedMapsNumGrid popup > &Edit mode description",
                                    "ZOLcomponentColor popup > &Reset to Default Color",
                                    "BottomButtonsPanel > OK",
                                    "BottomButtonsPanel > Cancel",
                                    "BottomButtonsPanel > &Help",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB > Open",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB > Save",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB > Show map graph",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB >  Edit/view data",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB > Clear",
                                    "Panel3 > PageControl1 > MapTabSheet > CtrlMapControlFrame > "
                                    "MapGroupBox > MapControlTB > Revert"};
  for (int b = 0; b < NumGridBtnCount; ++b)
    named.push_back("Panel3 > PageControl1 > ScheduleTabSheet > SchedMapsNumGridNavigator > " +
                    pc->SchedMapsNumGridNavigator->Buttons(static_cast<TNumGridBtn>(b))->Hint());
  EXPECT_TRUE(EveryPathNamed(TCaptionFinder(pc).ButtonsAndItemsOnEveryPage(), named));
  pc->Hide();
  e.FocusCase(ctpSteadyState);
  pc->InitializeControlStates();
  for (const char* caption : {"&Add mode", "&Delete mode", "&Edit mode description"})
    EXPECT_FALSE(TCaptionFinder(pc).FireOn(g, caption)) << caption;
  EXPECT_EQ(g->ColCount(), 3);
}

// The schedule's navigator, its glyph buttons found by their hints on the
// "Schedule" page and pressed, one effect each. In a configuration every
// button is offered; in a case node, where the schedule keeps its rows, only
// the moves.
TEST_F(PowerControl, TheSchedulesNavigatorMovesAndChangesTheRows) {
  TNumGrid* g = pc->SchedMapsNumGrid;
  const auto codes = [g] {
    std::vector<double> c;
    for (int32_t r = 1; r < g->RowCount(); ++r)
      c.push_back(double(g->DValues(0, r)));
    return c;
  };
  // A number typed into the current cell, and the change reports of that
  // cell when the button was pressed.
  int reports = 0;
  TCellTxtChangeEvent kept;
  const auto typeNumber = [&](int Number) {
    reports = 0;
    kept = g->OnCellTxtChange;
    g->OnCellTxtChange = [&](TObject* S, int32_t C, int32_t R, const std::string& Old) {
      if (C == 1 && R == 2) ++reports;
      if (kept) kept(S, C, R, Old);
    };
    g->SetCol(1);
    pc->SetActiveControl(g);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorShowing());
    g->InplaceEditor()->SetText(std::to_string(Number));
  };
  const auto taken = [&] {
    g->OnCellTxtChange = kept;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(pc->ActiveControl(), g->InplaceEditor());
  };
  const struct {
    TNumGridBtn Button;
    const char* Hint;
    std::function<void()> Before;
    std::function<void()> Check;
  } rows[] = {
      {ngbFirst, "First Row", nullptr, [&] { EXPECT_EQ(g->Row(), 1); }},
      {ngbPrior, "Prior Row", nullptr, [&] { EXPECT_EQ(g->Row(), 1); }},
      {ngbNext, "Next Row", nullptr, [&] { EXPECT_EQ(g->Row(), 3); }},
      {ngbLast, "Last Row", [&] { g->SetRow(1); }, [&] { EXPECT_EQ(g->Row(), 3); }},
      {ngbAdd, "Append Row", nullptr,
       [&] {
         EXPECT_EQ(g->RowCount(), 5);
         EXPECT_EQ(codes()[2], 100);
       }},
      {ngbInsert, "Insert Row", nullptr,
       [&] {
         EXPECT_EQ(g->RowCount(), 5);
         EXPECT_EQ(codes()[2], 50);
       }},
      {ngbDelete, "Delete Row",
       [&] {
         if (g->ConfirmDelete) zol::QueueDialogAnswer(mrOk);
       },
       [&] {
         EXPECT_EQ(codes(), (std::vector<double>{0, 100}));
       }},
      // Edit, post and refresh raise events the form leaves alone: what they
      // do is take the number typed into the current cell.
      {ngbEdit, "Edit Row", [&] { typeNumber(77); }, taken},
      {ngbPost, "Post Row", [&] { typeNumber(78); }, taken},
      {ngbRefresh, "Refresh Row", [&] { typeNumber(79); }, taken},
      {ngbCancel, "Clear Table", [&] { zol::QueueDialogAnswer(mrYes); },
       [&] { EXPECT_EQ(g->RowCount(), 2); }},
  };
  FocusConfiguration();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Hint);
    g->HideEditor();
    SetGrid(Ascending);
    pc->PageControl1->SetActivePage(pc->ScheduleTabSheet);
    g->SetCol(0);
    g->SetRow(2);
    if (r.Before) r.Before();
    ASSERT_TRUE(
        TCaptionFinder(pc).FireOn(pc->SchedMapsNumGridNavigator->Buttons(r.Button), r.Hint));
    r.Check();
  }
  // A case node: the moves only.
  g->HideEditor();
  e.FocusCase(ctpSteadyState);
  pc->InitializeControlStates();
  std::vector<std::string> offered;
  for (const std::string& p : TCaptionFinder(pc).ButtonsAndItemsOnEveryPage())
    if (p.find("SchedMapsNumGridNavigator > ") != std::string::npos)
      offered.push_back(p.substr(p.rfind(" > ") + 3));
  EXPECT_EQ(offered, (std::vector<std::string>{"First Row", "Prior Row", "Next Row", "Last Row"}));
}
