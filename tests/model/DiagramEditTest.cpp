// Editing the diagram in base, configuration and case nodes: placing copies
// under the one-of-a-kind and node-type rules, pasting from the component
// clipboard, unique names, and deleting under the rules of the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CaptionFinder.h"
#include "GasioTestComps.h"
#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "platform/DragDrop.h"
#include "platform/Docking.h"
#include "platform/ListView.h"
#include "platform/Menus.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "platform/Files.h"
#include "source/model/CfgTree.h"
#include "source/model/GasConditionsForm.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/options/EnvOptions.h"
#include "vcl/NumInpDlg.h"

using namespace projdoc_test;

namespace {

TZOLcomp* Template(TComponent* Owner, const char* Name, const char* FormClass, TCompType Kind,
                   TCfgType Cfg) {
  auto* b = new TZOLcomp(Owner);
  b->SetName(Name);
  b->SetFormclassname(FormClass);
  b->SetCompType(Kind);
  b->SetModelConfigType(Cfg);
  b->SetBounds(0, 0, 70, 70);
  return b;
}

// The templates these tests place besides the shared test library's: a
// control component and a one-of-a-kind block of a group.
struct EditLibrary {
  std::unique_ptr<TComponent> Lib{new TComponent(nullptr)};
  TZOLcomp* Ctrl;
  TZOLcomp* Once;
  TZOLcomp* OnceMate;
  TZOLcomp* Line;
  EditLibrary() {
    Lib->SetName("DiagramEditLibrary");
    Ctrl = Template(Lib.get(), "EdCtrl", "TCtrlForm", ctNoLink, ctCfgNone);
    Once = Template(Lib.get(), "EdOnce", "TPDNoteForm", ctNoLink, ctCfgNone);
    Once->SetAllowOnlyOneComp(true);
    Once->SetModelCompGroup("Setters");
    // Another class of the same group.
    OnceMate = Template(Lib.get(), "EdOnceMate", "TPDCaseCompForm", ctNoLink, ctCfgNone);
    OnceMate->SetAllowOnlyOneComp(true);
    OnceMate->SetModelCompGroup("Setters");
    Line = Template(Lib.get(), "EdLine", "", ctLineLink, ctCfgNone);
    Line->SetBounds(0, 0, 70, 10);
    RegisterComplibform(Lib.get());
  }
  ~EditLibrary() { UnregisterComplibform(Lib.get()); }
};

// Base "Base" with a source, a sink, a control and a line link; a
// configuration "Child" adapting the source (and placing it anew), with a case "Run" adapting it
// again and holding a note.
const char* const Project =
    R"(<?xml version="1.0" encoding="UTF-8"?><Project ID="edit"><BaseCfg ID="Base"><Components>)"
    R"(<TZOLcomp ID="Src" CompType="ctModelComp" FormClassName="TPDGasCompForm"><Left>100</Left>)"
    R"(<Top>50</Top><RotAngle>0</RotAngle><Links><TZOLLink ID="ltOut1"><Station>3</Station>)"
    R"(</TZOLLink></Links></TZOLcomp>)"
    R"(<TZOLcomp ID="Snk" CompType="ctModelComp" FormClassName="TPDSinkForm"><Left>170</Left>)"
    R"(<Top>50</Top><RotAngle>0</RotAngle><Links><TZOLLink ID="ltIn1"><Station>3</Station>)"
    R"(</TZOLLink></Links></TZOLcomp>)"
    R"(<TZOLcomp ID="Ctl" CompType="ctNoLink" FormClassName="TCtrlForm"><Left>10</Left>)"
    R"(<Top>200</Top><RotAngle>0</RotAngle></TZOLcomp>)"
    R"(<TZOLcomp ID="LineLink1" CompType="ctLineLink"><Left>300</Left><Top>80</Top>)"
    R"(<RotAngle>0</RotAngle><Width>70</Width><Height>10</Height></TZOLcomp></Components>)"
    R"(<Config ID="Child"><Components><TZOLcomp ID="Src" CompType="ctModelComp" )"
    R"(FormClassName="TPDGasCompForm"><Left>100</Left><CompForm><INumFld ID="Eta" )"
    R"(ClassName="TNumFld"><Value>0.8)"
    R"(</Value></INumFld></CompForm></TZOLcomp></Components>)"
    R"(<Case ID="Run" Mode="Design"><Components><TZOLcomp ID="Src" CompType="ctModelComp" )"
    R"(FormClassName="TPDGasCompForm"><CompForm><INumFld ID="Eta" ClassName="TNumFld"><Value>0.7)"
    R"(</Value></INumFld></CompForm></TZOLcomp><TZOLcomp ID="Memo" CompType="ctNoLink" )"
    R"(FormClassName="TPDNoteForm"><Left>400</Left><Top>200</Top><RotAngle>0</RotAngle>)"
    R"(</TZOLcomp></Components></Case></Config></BaseCfg></Project>)";

struct DiagramEditTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  // Registered after the shared library, whose templates the project's
  // blocks are made from.
  TProjectFixture p;
  EditLibrary lib;
  DiagramEditTest() {
    p.OpenText(Project);
    ClearCompClipboard();
  }
  ~DiagramEditTest() override { ClearCompClipboard(); }
  TModelform* m() { return p.Model; }
  TXmlNode El(const std::string& id) { return p.Node(id)->Element; }
  // Component elements of that ID anywhere below the node.
  size_t ElementsOf(const std::string& node, const std::string& id) {
    std::vector<TXmlNode> found;
    XmlNodesByNameAndAttr(El(node), "TZOLcomp", "ID", id, found);
    return found.size();
  }
  void Select(std::initializer_list<const char*> names) {
    m()->StretchHandle1->Detach();
    for (const char* n : names) {
      ASSERT_TRUE(p.Block(n)) << n;
      m()->SelectZOLcomp(p.Block(n), true);
    }
  }
  TZOLcomp* Place(TZOLcomp* Tmpl, int32_t X, int32_t Y) {
    TZOLcomp* b = nullptr;
    EXPECT_TRUE(m()->AddZOLcompToDiagram(Tmpl, b, Y, X, 1));
    return b;
  }
};

} // namespace

TEST_F(DiagramEditTest, APlacedCopyIsCentredOnTheGridSelectedAndNamedUniquely) {
  ASSERT_TRUE(p.Load("Base"));
  m()->SetChangeStatus(false, TModelform::ctModel);
  // Centre (236, 154): corner (201, 119) snapped to (200, 120).
  TZOLcomp* a = Place(lib.Ctrl, 236, 154);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Left(), 200);
  EXPECT_EQ(a->Top(), 120);
  EXPECT_TRUE(a->Modelcopy);
  EXPECT_TRUE(m()->Modified);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{a});
  // Near the corner the block stays on the canvas.
  TZOLcomp* b = Place(lib.Ctrl, 3, 2);
  EXPECT_EQ(b->Left(), 0);
  EXPECT_EQ(b->Top(), 0);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{b});
  EXPECT_NE(Trim(a->ShortIDstr()), Trim(b->ShortIDstr()));
  // "LineLink1" is taken on the canvas.
  TZOLcomp* l = Place(lib.Line, 500, 300);
  EXPECT_EQ(l->Name(), "LineLink2");
  EXPECT_EQ(m()->StretchHandle1->ResizeMode(), rmHorz);
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{});
}

TEST_F(DiagramEditTest, PastesLandOneGridStepFurtherInTheSourceWindowOnly) {
  ASSERT_TRUE(p.Load("Base"));
  Select({"Src", "Ctl"});
  m()->CopyToCompClipBoard();
  ASSERT_EQ(CompClipboard.size(), 2u);
  // Src at (100, 50), Ctl at (10, 200): offsets 11, 21, 31 snap to 10, 20, 30.
  for (int32_t n = 1; n <= 3; ++n) {
    m()->CopyFromCompClipBoard();
    const std::vector<TZOLcomp*> pasted = m()->SelectedBlocks();
    ASSERT_EQ(pasted.size(), 2u) << n;
    EXPECT_EQ(pasted[0]->Left(), 100 + 10 * n) << n;
    EXPECT_EQ(pasted[0]->Top(), 50 + 10 * n) << n;
    EXPECT_EQ(pasted[1]->Left(), 10 + 10 * n) << n;
    EXPECT_EQ(pasted[1]->Top(), 200 + 10 * n) << n;
    // Copies carry the values and get names of their own.
    EXPECT_EQ(Trim(pasted[0]->ShortIDstr()), "Src" + IntToStr(n)) << n;
    EXPECT_EQ(Trim(pasted[1]->ShortIDstr()), "Ctl" + IntToStr(n)) << n;
  }
  EXPECT_EQ(m()->DiagramBlocks().size(), 10u);

  // Another window: the first paste lands on the original place, the next
  // one grid step on; the clipboard outlives its window.
  std::unique_ptr<TModelform> other(new TModelform(nullptr));
  p.Model->StretchHandle1->Detach();
  for (int32_t n = 0; n <= 1; ++n) {
    other->CopyFromCompClipBoard();
    const std::vector<TZOLcomp*> pasted = other->SelectedBlocks();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->Left(), 100 + 10 * n);
    EXPECT_EQ(pasted[1]->Top(), 200 + 10 * n);
  }
  EXPECT_EQ(Trim(other->DiagramBlocks()[0]->ShortIDstr()), "Src");
  EXPECT_EQ(Trim(other->DiagramBlocks()[2]->ShortIDstr()), "Src1");
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{});
}

TEST_F(DiagramEditTest, ANameTakenWithSuffixesGetsTheNextFreeOne) {
  ASSERT_TRUE(p.Load("Base"));
  Select({"Ctl"});
  m()->CopyToCompClipBoard();
  for (const char* name : {"Comp", "Comp1", "Comp2"}) {
    m()->CopyFromCompClipBoard();
    m()->SelectedBlocks()[0]->Compform->CompName->SetText(name);
  }
  // The clipboard's copy is named "Ctl"; renamed, it meets the three.
  CompClipboard[0]->Compform->CompName->SetText("Comp");
  m()->CopyFromCompClipBoard();
  EXPECT_EQ(Trim(m()->SelectedBlocks()[0]->ShortIDstr()), "Comp3");
}

TEST_F(DiagramEditTest, OneOfAKindIsRefusedByClassGroupAndChildNodes) {
  const std::string byClass =
      "Only one component of type TPDNoteForm (%s)\r\nallowed per model window!";
  const std::string byGroup = "Only one component of group Setters\r\nallowed per model window!";
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* first = Place(lib.Once, 500, 300);
  ASSERT_TRUE(first);
  EXPECT_FALSE(m()->CheckAllowOnlyOneComp(lib.Once));
  EXPECT_FALSE(m()->CheckAllowOnlyOneComp(lib.OnceMate));
  ASSERT_EQ(zol::test::MessageTexts().size(), 2u);
  EXPECT_EQ(zol::test::MessageTexts()[0], Format(byClass, {first->CompIDstr()}));
  EXPECT_EQ(zol::test::MessageTexts()[1], byGroup);
  const std::string inChild = "TPDNoteForm component found in child case/config Run.\r\nOnly "
                              "one TPDNoteForm component allowed per case or config!";
  const std::string groupInChild =
      "TPDNoteForm component found in child case/config Run.\r\nTPDNoteForm belongs to the "
      "Setters group, as does TPDCaseCompForm.\r\nOnly one Setters group component allowed per "
      "case or config!";
  // A block deleted in the node does not count; the case two levels down
  // holds a note, named as the node that holds it.
  first->Deleted = true;
  zol::ClearDialogLog();
  EXPECT_FALSE(m()->CheckAllowOnlyOneComp(lib.Once));
  EXPECT_TRUE(m()->CheckAllowOnlyOneComp(lib.Ctrl));
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{inChild});

  // From the configuration: the class, and through the group the mate.
  ASSERT_TRUE(p.Load("Child"));
  zol::ClearDialogLog();
  EXPECT_FALSE(m()->CheckAllowOnlyOneComp(lib.Once));
  EXPECT_FALSE(m()->CheckAllowOnlyOneComp(lib.OnceMate));
  EXPECT_EQ(zol::test::MessageTexts(), (std::vector<std::string>{inChild, groupInChild}));
  // In the case itself nothing lies below.
  ASSERT_TRUE(p.Load("Run"));
  zol::ClearDialogLog();
  EXPECT_TRUE(m()->CheckAllowOnlyOneComp(lib.OnceMate));
}

TEST_F(DiagramEditTest, APasteStopsAtTheRefusedBlockAndKeepsThoseBefore) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* once = Place(lib.Once, 500, 300);
  m()->StretchHandle1->Detach();
  m()->SelectZOLcomp(p.Block("Snk"), true);
  m()->SelectZOLcomp(once, true);
  m()->SelectZOLcomp(p.Block("Ctl"), true);
  m()->CopyToCompClipBoard();
  const size_t before = m()->DiagramBlocks().size();
  m()->CopyFromCompClipBoard();
  // The sink came, the one-of-a-kind was refused, the control never tried.
  const std::vector<TZOLcomp*> pasted = m()->SelectedBlocks();
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0]->Formclassname(), "TPDSinkForm");
  EXPECT_EQ(m()->DiagramBlocks().size(), before + 1);
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_EQ(zol::test::MessageTexts()[0].rfind("Only one component of type TPDNoteForm", 0), 0u);
}

TEST_F(DiagramEditTest, NodeTypeDecidesWhichBlocksMayBeAdded) {
  struct Row {
    TCfgType block, node;
    bool caseInputInConfigs, allowed;
    const char* message;
  };
  const char* cfgInCase = "Cannot add a Configuration component into a Case";
  const char* caseInCfg = "Cannot add a Case component into a Configuration\r\nwith \"Allow Case "
                          "input in configurations\" Environment option not set";
  const Row rows[] = {
      {ctCfgNone, ctCfgCase, false, true, ""},
      {ctCfgNone, ctCfgConfig, false, true, ""},
      {ctCfgProject, ctCfgCase, false, false, cfgInCase},
      {ctCfgBaseCfg, ctCfgCase, true, false, cfgInCase},
      {ctCfgConfig, ctCfgCase, false, false, cfgInCase},
      {ctCfgConfig, ctCfgConfig, false, true, ""},
      {ctCfgCase, ctCfgCase, false, true, ""},
      {ctCfgCase, ctCfgConfig, false, false, caseInCfg},
      {ctCfgCase, ctCfgBaseCfg, false, false, caseInCfg},
      {ctCfgCase, ctCfgConfig, true, true, ""},
  };
  const bool made = !EnvOptionsForm;
  TEnvOptionsForm* envForm = made ? CreateEnvOptionsForm(nullptr) : EnvOptionsForm;
  const bool saved = envForm->CaseInputinConfigsCheckBox->Checked();
  for (const Row& r : rows) {
    zol::ClearDialogLog();
    envForm->CaseInputinConfigsCheckBox->SetChecked(r.caseInputInConfigs);
    lib.Ctrl->SetModelConfigType(r.block);
    EXPECT_EQ(m()->CheckCompCfgType(lib.Ctrl, r.node, false), r.allowed);
    EXPECT_TRUE(zol::test::MessageTexts().empty());
    EXPECT_EQ(m()->CheckCompCfgType(lib.Ctrl, r.node, true), r.allowed);
    const std::vector<std::string> expected =
        r.allowed ? std::vector<std::string>{} : std::vector<std::string>{r.message};
    EXPECT_EQ(zol::test::MessageTexts(), expected) << r.block << "/" << r.node;
  }
  envForm->CaseInputinConfigsCheckBox->SetChecked(saved);
  if (made) FreeEnvOptionsForm();
}

TEST_F(DiagramEditTest, DeletingFollowsTheRulesOfTheTree) {
  // In a configuration: an inherited gas-path block is refused, an
  // inherited control is hidden and marked deleted.
  ASSERT_TRUE(p.Load("Child"));
  TZOLcomp* src = p.Block("Src");
  TZOLcomp* ctl = p.Block("Ctl");
  Select({"Src", "Ctl"});
  EXPECT_TRUE(m()->CanSelectedCompsBeDeleted());
  m()->DeleteSelectedComps(true);
  EXPECT_EQ(p.Block("Src"), src);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Cannot delete gas path components inherited from parent "
                                     "Case or Config.\r\n\r\n(" +
                                     src->MessageIDstr() + ")"});
  ASSERT_EQ(p.Block("Ctl"), ctl);
  EXPECT_TRUE(ctl->Deleted);
  EXPECT_FALSE(ctl->Visible());
  EXPECT_EQ(ctl->Left(), -100);
  EXPECT_EQ(ctl->Top(), -100);
  EXPECT_TRUE(m()->Modified);
  EXPECT_FALSE(m()->StretchHandle1->Attached());
  EXPECT_TRUE(src->GetLink(ltOut1)->Linked);
  // Stored, the configuration records the deletion; the base keeps it.
  ASSERT_TRUE(m()->SaveNodeData());
  TXmlNode stored = El("Child").NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Ctl");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.AttributeByName("Deleted"), "TRUE");
  EXPECT_EQ(ElementsOf("Base", "Ctl"), 2u);
  // Only the inherited gas-path block selected: nothing may be deleted.
  Select({"Src"});
  EXPECT_FALSE(m()->CanSelectedCompsBeDeleted());

  // In a case nothing linked and no configuration component goes.
  ASSERT_TRUE(p.Load("Run"));
  zol::ClearDialogLog();
  TZOLcomp* memo = p.Block("Memo");
  ASSERT_TRUE(memo);
  for (const char* name : {"Snk", "LineLink1", "Memo"}) {
    TZOLcomp* b = p.Block(name);
    ASSERT_TRUE(b) << name;
    EXPECT_FALSE(m()->DeleteZOLcomp(b, true, true)) << name;
    EXPECT_EQ(p.Block(name), b) << name;
  }
  ASSERT_EQ(zol::test::MessageTexts().size(), 3u);
  EXPECT_EQ(zol::test::MessageTexts()[2],
            "Cannot delete Configuration or Linked components from Case.\r\n\r\n(" +
                memo->MessageIDstr() + ")");
}

TEST_F(DiagramEditTest, DeletingABlockAdaptedBelowAsksAndRemovesEveryVersion) {
  ASSERT_TRUE(p.Load("Base"));
  ASSERT_EQ(ElementsOf("Base", "Src"), 3u);
  const std::string question =
      p.Block("Src")->MessageIDstr() +
      " has adapted child versions in sub-cases/configs.\r\nAre you sure you want to delete this "
      "component and all descendent derivatives?\r\nThis deletion cannot be undone.";
  // Headless the question answers Cancel: the block and its versions stay.
  Select({"Src"});
  m()->DeleteSelectedComps(true);
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{question});
  ASSERT_TRUE(p.Block("Src"));
  EXPECT_EQ(ElementsOf("Child", "Src"), 2u);
  EXPECT_TRUE(p.Block("Src")->GetLink(ltOut1)->Linked);

  zol::QueueDialogAnswer(mrOk);
  Select({"Src"});
  m()->DeleteSelectedComps(true);
  EXPECT_FALSE(p.Block("Src"));
  EXPECT_EQ(ElementsOf("Base", "Src"), 0u);
  EXPECT_FALSE(p.Block("Snk")->GetLink(ltIn1)->Linked);
  EXPECT_TRUE(m()->Modified);
  // The children load without it.
  ASSERT_TRUE(p.Load("Run"));
  EXPECT_FALSE(p.Block("Src"));
  EXPECT_TRUE(p.Block("Memo"));

  // A block only the base holds goes without a question.
  ASSERT_TRUE(p.Load("Base"));
  zol::ClearDialogLog();
  Select({"Ctl"});
  m()->DeleteSelectedComps(true);
  EXPECT_FALSE(p.Block("Ctl"));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

// The window's Delete and Cut actions delete as the Delete key does: with the
// question about adapted versions, and on OK without leaving any behind (an
// element left in a child would be loaded there as a new block with default
// values).
TEST_F(DiagramEditTest, DeleteAndCutActionsRemoveEveryAdaptedVersion) {
  for (const char* action : {"ComponentDeleteAction", "ComponentCutAction"}) {
    SCOPED_TRACE(action);
    p.OpenText(Project);
    ASSERT_TRUE(p.Load("Base"));
    zol::ClearDialogLog();
    const std::string question =
        p.Block("Src")->MessageIDstr() + " has adapted child versions in sub-cases/configs.";
    // Headless the question answers Cancel: nothing goes.
    Select({"Src"});
    ASSERT_TRUE(m()->ModelAction(action)->Execute());
    ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
    EXPECT_EQ(zol::test::MessageTexts()[0].rfind(question, 0), 0u);
    EXPECT_TRUE(p.Block("Src"));
    EXPECT_EQ(ElementsOf("Base", "Src"), 3u);

    zol::QueueDialogAnswer(mrOk);
    Select({"Src"});
    ASSERT_TRUE(m()->ModelAction(action)->Execute());
    EXPECT_EQ(zol::test::MessageTexts().size(), 2u);
    EXPECT_FALSE(p.Block("Src"));
    EXPECT_EQ(ElementsOf("Base", "Src"), 0u);
    EXPECT_TRUE(m()->Modified);
    ASSERT_TRUE(m()->SaveNodeData());
    for (const char* node : {"Child", "Run"}) {
      ASSERT_TRUE(p.Load(node)) << node;
      EXPECT_FALSE(p.Block("Src")) << node;
    }
  }
  // Cut kept its copy for a paste.
  ASSERT_EQ(CompClipboard.size(), 1u);
  EXPECT_EQ(CompClipboard[0]->Formclassname(), "TPDGasCompForm");
}

// The canvas menu's realignment: one offset for all blocks, taken from the
// blocks in use; a deleted inherited block stays parked where it is.
TEST_F(DiagramEditTest, RealigningTopLeftMovesEveryBlockInUseByOneOffset) {
  ASSERT_TRUE(p.Load("Child"));
  Select({"Ctl"});
  m()->DeleteSelectedComps(true); // inherited: parked at (-100, -100)
  ASSERT_TRUE(p.Block("Ctl")->Deleted);
  Select({"Snk"});
  m()->ModelBox->HorzScrollBar.Position = 30;
  m()->ModelBox->VertScrollBar.Position = 20;
  m()->SetChangeStatus(false, TModelform::ctModel);
  const int32_t handleLeft = m()->StretchHandle1->Left();
  TMenuItem* item = m()->ModelBoxPopupMenu->Items()->Find("Realign all top-left");
  ASSERT_TRUE(item);
  item->Click();
  // Smallest left 100 (Src) and top 50 go to the grid step 10.
  struct Row {
    const char* name;
    int32_t left, top;
  };
  for (const Row& r : {Row{"Src", 10, 10}, Row{"Snk", 80, 10}, Row{"LineLink1", 210, 40},
                       Row{"Ctl", -100, -100}}) {
    EXPECT_EQ(p.Block(r.name)->Left(), r.left) << r.name;
    EXPECT_EQ(p.Block(r.name)->Top(), r.top) << r.name;
  }
  EXPECT_EQ(m()->ModelBox->HorzScrollBar.Position, 0);
  EXPECT_EQ(m()->ModelBox->VertScrollBar.Position, 0);
  EXPECT_TRUE(m()->Modified);
  EXPECT_TRUE(p.Block("Src")->GetLink(ltOut1)->Linked);
  // The handles stay around the selection.
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{p.Block("Snk")});
  EXPECT_EQ(m()->StretchHandle1->Left(), handleLeft - 90);
}

TEST_F(DiagramEditTest, ADroppedPaletteBlockIsPlacedOnceOnly) {
  // A window without a project: no child node holds anything.
  std::unique_ptr<TModelform> w(new TModelform(nullptr));
  w->ModelBoxDragDrop(w->ModelBox, lib.Once, 536, 335);
  ASSERT_EQ(w->DiagramBlocks().size(), 1u);
  TZOLcomp* once = w->DiagramBlocks().back();
  EXPECT_EQ(once->Left(), 500);
  EXPECT_EQ(once->Top(), 300);
  EXPECT_EQ(w->SelectedBlocks(), std::vector<TZOLcomp*>{once});
  w->ModelBoxDragDrop(w->ModelBox, lib.Once, 100, 400);
  EXPECT_EQ(w->DiagramBlocks().size(), 1u);
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_EQ(zol::test::MessageTexts()[0].rfind("Only one component of type TPDNoteForm", 0), 0u);
}

TEST_F(DiagramEditTest, AShiftDragMovesOnlyTheBlocksWhoseCopiesWerePlaced) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* once = Place(lib.Once, 535, 335); // (500, 300)
  Select({"Snk", "Ctl"});
  m()->SelectZOLcomp(once, true);
  TStretchHandle* h = m()->StretchHandle1;
  // Pressed with Shift on the sink at (180, 60), dropped 100 right and 50
  // down.
  const TRect hr = h->BoundsRect();
  h->MouseDown(mbLeft, {ssShift, ssLeft}, 180 - hr.Left, 60 - hr.Top);
  m()->ModelBoxDragDrop(m()->ModelBox, h, 280, 110);
  // The sink and the control moved; the one-of-a-kind was refused beside
  // itself and stays where it was.
  TZOLcomp* snk = m()->FindZOLcomp("Snk1");
  TZOLcomp* ctl = m()->FindZOLcomp("Ctl1");
  ASSERT_TRUE(snk);
  ASSERT_TRUE(ctl);
  EXPECT_FALSE(p.Block("Snk"));
  EXPECT_FALSE(p.Block("Ctl"));
  EXPECT_EQ(snk->Left(), 270);
  EXPECT_EQ(snk->Top(), 100);
  EXPECT_EQ(ctl->Left(), 110);
  EXPECT_EQ(ctl->Top(), 250);
  const std::vector<TZOLcomp*> blocks = m()->DiagramBlocks();
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), once), blocks.end());
  EXPECT_EQ(once->Left(), 500);
  EXPECT_EQ(blocks.size(), 5u);
  EXPECT_FALSE(p.Block("Src")->GetLink(ltOut1)->Linked);
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
}

TEST_F(DiagramEditTest, AShiftDragIntoAnotherWindowMovesTheSelectionThere) {
  ASSERT_TRUE(p.Load("Base"));
  std::unique_ptr<TModelform> other(new TModelform(nullptr));
  Select({"Src", "Snk"});
  TStretchHandle* h = m()->StretchHandle1;
  const TRect hr = h->BoundsRect();
  h->MouseDown(mbLeft, {ssShift, ssLeft}, 110 - hr.Left, 60 - hr.Top);
  bool accept = false;
  other->ModelBoxDragOver(other->ModelBox, h, 10, 20, accept);
  EXPECT_TRUE(accept);
  other->ModelBoxDragDrop(other->ModelBox, h, 10, 20);
  other->ModelBoxDragOver(other->ModelBox, h, 10, 20, accept);
  EXPECT_FALSE(accept);
  // Both went over, linked there, and kept their arrangement.
  EXPECT_FALSE(p.Block("Src"));
  EXPECT_FALSE(p.Block("Snk"));
  EXPECT_FALSE(h->Attached());
  TZOLcomp* src = other->FindZOLcomp("Src");
  TZOLcomp* snk = other->FindZOLcomp("Snk");
  ASSERT_TRUE(src);
  ASSERT_TRUE(snk);
  EXPECT_EQ(src->Left(), 0);
  EXPECT_EQ(src->Top(), 10);
  EXPECT_EQ(snk->Left(), 70);
  EXPECT_TRUE(snk->GetLink(ltIn1)->Linked);
  EXPECT_EQ(other->SelectedBlocks().size(), 2u);
}

// Realigning works out its offset in 64 bits: blocks at the ends of the
// range a document keeps move without overflow. Where the offset would carry
// a block past the end, the realignment is refused with a message and no
// block moves: stopping blocks at the end would stack them and undo links.
TEST_F(DiagramEditTest, RealigningBlocksAtTheEndsOfTheRangeStaysInRangeOrIsRefused) {
  constexpr int32_t Far = 2147483646;
  const struct {
    int32_t srcLeft, srcTop, snkLeft, snkTop;
    bool refused;
    int32_t srcLeftAfter, srcTopAfter, snkLeftAfter, snkTopAfter;
  } rows[] = {
      {-Far, -Far, 170, 50, true, -Far, -Far, 170, 50},
      {Far, Far, 500, 500, false, 2147483156, 2147483156, 10, 10},
      {-Far, Far, Far, -Far, true, -Far, Far, Far, -Far},
      // All far out together: they come back as one.
      {-Far, -Far, -Far + 70, -Far, false, 10, 10, 80, 10},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.srcLeft << " " << r.snkLeft);
    ASSERT_TRUE(p.Load("Base"));
    for (TZOLcomp* b : m()->DiagramBlocks())
      b->SetBounds(r.srcLeft < 0 && r.snkLeft < 0 ? -Far + 200 : 1000,
                   r.srcTop < 0 && r.snkTop < 0 ? -Far + 200 : 1000, b->Width(), b->Height());
    TZOLcomp* src = p.Block("Src");
    TZOLcomp* snk = p.Block("Snk");
    src->SetBounds(r.srcLeft, r.srcTop, src->Width(), src->Height());
    snk->SetBounds(r.snkLeft, r.snkTop, snk->Width(), snk->Height());
    std::vector<std::pair<int32_t, int32_t>> before;
    for (TZOLcomp* b : m()->DiagramBlocks())
      before.emplace_back(b->Left(), b->Top());
    m()->SetChangeStatus(false, TModelform::ctModel);
    zol::ClearDialogLog();
    ASSERT_TRUE(zol::test::TCaptionFinder(m()).Fire("ModelBox popup > Realign all top-left"));
    EXPECT_EQ(src->Left(), r.srcLeftAfter);
    EXPECT_EQ(src->Top(), r.srcTopAfter);
    EXPECT_EQ(snk->Left(), r.snkLeftAfter);
    EXPECT_EQ(snk->Top(), r.snkTopAfter);
    if (r.refused) {
      ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
      EXPECT_EQ(zol::test::MessageTexts()[0].rfind("Cannot realign the components: ", 0), 0u)
          << zol::test::MessageTexts()[0];
      std::vector<std::pair<int32_t, int32_t>> after;
      for (TZOLcomp* b : m()->DiagramBlocks())
        after.emplace_back(b->Left(), b->Top());
      EXPECT_EQ(after, before);
      EXPECT_FALSE(m()->Modified);
    } else {
      EXPECT_TRUE(zol::test::MessageTexts().empty());
    }
  }
}

// The same drops reached as a user makes them: pressing a palette block and
// releasing it over the canvas, pressing the selection with Shift and
// releasing it over another window's canvas.
TEST_F(DiagramEditTest, BlocksAndSelectionsArriveByDragAndDrop) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* tmpl = m()->GetZOLcompFromCompLib("TPDSinkForm");
  ASSERT_TRUE(tmpl);
  const size_t before = m()->DiagramBlocks().size();
  ASSERT_TRUE(zol::DragAndDrop(tmpl, m()->ModelBox, 335, 235));
  ASSERT_EQ(m()->DiagramBlocks().size(), before + 1);
  TZOLcomp* placed = m()->DiagramBlocks().back();
  EXPECT_EQ(placed->Left(), 300);
  EXPECT_EQ(placed->Top(), 200);
  // A diagram block moves with its handles; it is no drag source itself.
  EXPECT_FALSE(zol::PressToDrag(placed, 5, 5));

  std::unique_ptr<TModelform> other(new TModelform(nullptr));
  Select({"Src", "Snk"});
  TStretchHandle* h = m()->StretchHandle1;
  const TRect hr = h->BoundsRect();
  // Without Shift or Ctrl the press moves the selection in its own window.
  EXPECT_FALSE(zol::PressToDrag(h, 110 - hr.Left, 60 - hr.Top));
  h->MouseUp(mbLeft, {}, 110 - hr.Left, 60 - hr.Top);
  ASSERT_TRUE(zol::PressToDrag(h, 110 - hr.Left, 60 - hr.Top, {ssShift}));
  EXPECT_TRUE(zol::DragOverControl(other->ModelBox, 10, 20));
  EXPECT_TRUE(zol::DropDrag());
  EXPECT_FALSE(h->Dragging());
  EXPECT_EQ(zol::DragSource(), nullptr);
  EXPECT_FALSE(m()->SelectionDragging);
  EXPECT_FALSE(p.Block("Src"));
  EXPECT_FALSE(p.Block("Snk"));
  TZOLcomp* src = other->FindZOLcomp("Src");
  ASSERT_TRUE(src);
  EXPECT_EQ(src->Left(), 0);
  EXPECT_EQ(src->Top(), 10);
  EXPECT_EQ(other->SelectedBlocks().size(), 2u);
}

TEST_F(DiagramEditTest, InACaseOnlyUnlinkedBlocksMoveOrRotate) {
  ASSERT_TRUE(p.Load("Run"));
  Select({"Memo", "Snk"});
  EXPECT_FALSE(m()->CanMoveRotateSelection());
  EXPECT_EQ(m()->StretchHandle1->Hint(), "Cannot move/rotate Config or Linked component\r\n" +
                                             p.Block("Snk")->MessageIDstr() + " in a Case.");
  Select({"Snk"});
  m()->RotateCompIcon(p.Block("Snk"));
  EXPECT_EQ(p.Block("Snk")->RotAngle(), 0);
  Select({"Memo"});
  EXPECT_TRUE(m()->CanMoveRotateSelection());
  EXPECT_EQ(m()->StretchHandle1->Hint(), "");

  // In the base, a block placed anew in a child is warned of.
  ASSERT_TRUE(p.Load("Base"));
  Select({"Src", "Snk"});
  EXPECT_EQ(m()->MovedInChildWarningText(),
            "Component \"" + p.Block("Src")->CompIDstr() +
                "\" has been moved/rotated in child Config \"Child\".");
  EXPECT_TRUE(m()->CanMoveRotateSelection());
  EXPECT_EQ(m()->StretchHandle1->Hint(), "Warning:\r\n" + m()->MovedInChildWarningText());
  // Rotated a quarter turn, the sink's inlet leaves the source's outlet.
  TZOLcomp* snk = p.Block("Snk");
  Select({"Snk"});
  m()->SetChangeStatus(false, TModelform::ctModel);
  m()->RotateCompIcon(snk);
  EXPECT_EQ(snk->RotAngle(), 90);
  EXPECT_FALSE(snk->GetLink(ltIn1)->Linked);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{snk});
  EXPECT_TRUE(m()->Modified);
}

TEST_F(DiagramEditTest, AResizedBlockScalesItsLinkPoints) {
  struct Row {
    int32_t w, h, linkLeft, linkTop;
  };
  // The sink's inlet lies at (0, 30) in 70 x 70; halves go to even.
  for (const Row& r : {Row{79, 79, 0, 34}, Row{77, 77, 0, 34}, Row{70, 140, 0, 65},
                       Row{140, 70, 5, 30}, Row{56, 56, 0, 23}}) {
    ASSERT_TRUE(p.Load("Base"));
    TZOLcomp* b = Place(m()->GetZOLcompFromCompLib("TPDSinkForm"), 535, 335);
    ASSERT_TRUE(b);
    m()->SetChangeStatus(false, TModelform::ctModel);
    b->SetBounds(b->Left(), b->Top(), r.w, r.h);
    TZOLLink* l = b->GetLink(ltIn1);
    EXPECT_EQ(l->Left(), r.linkLeft) << r.w << "x" << r.h;
    EXPECT_EQ(l->Top(), r.linkTop) << r.w << "x" << r.h;
    EXPECT_EQ(b->Wold, r.w);
    EXPECT_EQ(b->Hold, r.h);
    EXPECT_TRUE(m()->Modified);
  }
  // A horizontal line link stays at least twice as long as it was high.
  TZOLcomp* line = Place(lib.Line, 500, 400);
  line->SetBounds(line->Left(), line->Top(), 12, 10);
  EXPECT_EQ(line->Width(), 20);
  EXPECT_EQ(line->Height(), 10);
}

TEST_F(DiagramEditTest, BlocksReadFromTheProjectAnswerMouseAndResizeLikePlacedOnes) {
  ASSERT_TRUE(p.Load("Base"));
  // Reading the stored size neither moves link points nor marks a change.
  EXPECT_FALSE(m()->Modified);
  TZOLcomp* snk = p.Block("Snk");
  ASSERT_TRUE(snk);
  EXPECT_EQ(snk->GetLink(ltIn1)->Top(), 30);
  snk->SetBounds(snk->Left(), snk->Top(), 79, 79);
  EXPECT_EQ(snk->GetLink(ltIn1)->Left(), 0);
  EXPECT_EQ(snk->GetLink(ltIn1)->Top(), 34);
  EXPECT_TRUE(m()->Modified);
  TZOLcomp* line = p.Block("LineLink1");
  ASSERT_TRUE(line);
  line->SetBounds(line->Left(), line->Top(), 12, 10);
  EXPECT_EQ(line->Width(), 20);

  // A left click selects one block, Shift adds another, a right press on a
  // third within a multiple selection keeps it.
  m()->StretchHandle1->Detach();
  p.Block("Src")->MouseDown(mbLeft, {ssLeft}, 5, 5);
  p.Block("Src")->MouseUp(mbLeft, {}, 5, 5);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{p.Block("Src")});
  snk->MouseUp(mbLeft, {ssShift}, 5, 5);
  EXPECT_EQ(m()->SelectedBlocks().size(), 2u);
  m()->StretchHandle1->Detach();
  p.Block("Ctl")->MouseDown(mbRight, {ssRight}, 5, 5);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{p.Block("Ctl")});
  EXPECT_TRUE(p.Block("Ctl")->OnDblClick);
}

TEST_F(DiagramEditTest, ADiagramEditedWithTheMouseIsDrawnAsEdited) {
  zol::test::TempDir dir;
  std::unique_ptr<TModelform> w(new TModelform(nullptr));
  TScrollingPaintBox* box = w->ModelBox;
  box->SetBounds(0, 0, 400, 200);
  box->BorderStyle = bsNone;
  TStretchHandle* h = w->StretchHandle1;
  // Placed from the palette: a source at (100, 50), a sink at (250, 50).
  w->ModelBoxDragDrop(box, m()->GetZOLcompFromCompLib("TPDGasCompForm"), 135, 85);
  w->ModelBoxDragDrop(box, m()->GetZOLcompFromCompLib("TPDSinkForm"), 285, 85);
  ASSERT_EQ(w->DiagramBlocks().size(), 2u);
  TZOLcomp* src = w->DiagramBlocks()[0];
  TZOLcomp* snk = w->DiagramBlocks()[1];
  EXPECT_EQ(snk->Left(), 250);
  EXPECT_FALSE(snk->GetLink(ltIn1)->Linked);

  // A click on the empty canvas, a rubber band around the sink's left half.
  box->MouseDown(mbLeft, {ssLeft}, 240, 20);
  box->MouseMove({ssLeft}, 280, 150);
  box->MouseUp(mbLeft, {}, 280, 150);
  EXPECT_EQ(w->SelectedBlocks(), std::vector<TZOLcomp*>{snk});

  // Dragged 80 pixels left onto the source's outlet: linked.
  const TPoint at{snk->Left() + 35 - h->Left(), snk->Top() + 35 - h->Top()};
  h->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
  h->MouseMove({ssLeft}, at.X - 80, at.Y);
  h->MouseUp(mbLeft, {}, at.X - 80, at.Y);
  EXPECT_EQ(snk->Left(), 170);
  EXPECT_TRUE(snk->GetLink(ltIn1)->Linked);
  EXPECT_TRUE(src->GetLink(ltOut1)->Linked);
  EXPECT_TRUE(w->Modified);

  const std::string png = dir.File("edited.png");
  box->PaintToPngFile(png);
  TPicture pic;
  pic.LoadFromFile(png);
  TBitmap* bmp = pic.Bitmap();
  // The sink's face at its new place, the canvas where it was, the joined
  // link points blue.
  EXPECT_EQ(bmp->Pixel(220, 110), ColorToRGB(clBtnFace));
  EXPECT_EQ(bmp->Pixel(300, 110), ColorToRGB(clWindow));
  const TPoint64 link = snk->GetLink(ltIn1)->DiagramPos();
  // (inside the square, clear of the arrow drawn on it)
  EXPECT_EQ(bmp->Pixel(link.X + 1, link.Y + 1), ColorToRGB(clBlue));

  // Rotated, the sink lets go of the source; deleted, it is gone.
  w->RotateCompIcon(snk);
  EXPECT_FALSE(src->GetLink(ltOut1)->Linked);
  w->DeleteSelectedComps(true);
  EXPECT_EQ(w->DiagramBlocks(), std::vector<TZOLcomp*>{src});
  box->PaintToPngFile(png);
  pic.LoadFromFile(png);
  bmp = pic.Bitmap();
  const TPoint64 out = src->GetLink(ltOut1)->DiagramPos();
  EXPECT_EQ(bmp->Pixel(out.X + 1, out.Y + 1), ColorToRGB(clWhite));
  EXPECT_EQ(bmp->Pixel(220, 110), ColorToRGB(clWindow));
}

TEST_F(DiagramEditTest, InACaseALinkedBlockCannotBeDraggedAnUnlinkedOneCan) {
  ASSERT_TRUE(p.Load("Run"));
  m()->ModelBox->SetBounds(0, 0, 800, 600);
  TStretchHandle* h = m()->StretchHandle1;
  struct Row {
    const char* name;
    bool moves;
  };
  for (const Row& r : {Row{"Snk", false}, Row{"Memo", true}}) {
    TZOLcomp* b = p.Block(r.name);
    Select({r.name});
    const int32_t left = b->Left();
    const TPoint at{b->Left() + 35 - h->Left(), b->Top() + 35 - h->Top()};
    h->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
    h->MouseMove({ssLeft}, at.X - 40, at.Y);
    h->MouseUp(mbLeft, {}, at.X - 40, at.Y);
    EXPECT_EQ(b->Left(), r.moves ? left - 40 : left) << r.name;
    EXPECT_EQ(h->Hint().empty(), r.moves) << r.name;
  }
}

TEST_F(DiagramEditTest, UnlinkedBlocksChangeCalculationOrderAndCheckedCasesAreCounted) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* note = Place(lib.Ctrl, 535, 335);
  Select({"Ctl"});
  m()->ComponentMoveToEndOfCalcOrderActionExecute();
  std::vector<TZOLcomp*> blocks = m()->DiagramBlocks();
  EXPECT_EQ(blocks.back(), p.Block("Ctl"));
  m()->ComponentMoveToStartOfCalcOrderActionExecute();
  blocks = m()->DiagramBlocks();
  EXPECT_EQ(blocks.front(), p.Block("Ctl"));
  // A linked block keeps its place.
  Select({"Snk"});
  m()->ComponentMoveToStartOfCalcOrderActionExecute();
  EXPECT_EQ(m()->DiagramBlocks().front(), p.Block("Ctl"));
  EXPECT_TRUE(note);

  EXPECT_EQ(m()->CheckedCaseCount(), 0);
  for (TXmlTreeNode* n : m()->XmlTree()->AllNodes())
    n->Checked = true; // only case nodes count
  EXPECT_EQ(m()->CheckedCaseCount(), 1);
}

TEST_F(DiagramEditTest, AComponentOfACaseWithoutCaseTypeIsNotOpened) {
  El("Run").SetAttribute("Mode", "Select case...");
  ASSERT_TRUE(p.Load("Run"));
  zol::ClearDialogLog();
  m()->EditZOLcomp(p.Block("Memo"), "");
  EXPECT_EQ(
      zol::test::MessageTexts(),
      std::vector<std::string>{"No case type selected, select a case type in the project tree."});
}

TEST_F(DiagramEditTest, ADeletedInheritedControlIsListedAndRestoredByADoubleClick) {
  ASSERT_TRUE(p.Load("Child"));
  TInvisibleCompsFrame* pane = m()->InvisibleCompsFrame();
  pane->ShowItems();
  EXPECT_TRUE(pane->DeletedItems.empty());
  TZOLcomp* ctl = p.Block("Ctl");
  Select({"Ctl"});
  m()->DeleteSelectedComps(true);
  ASSERT_TRUE(ctl->Deleted);
  pane->ShowItems();
  ASSERT_EQ(pane->DeletedItems.size(), 1u);
  EXPECT_EQ(pane->DeletedItems[0].Caption, "Ctl");
  EXPECT_EQ(pane->DeletedItems[0].Type, "TCtrlForm");
  // Double-clicked in the pane's list as a user does, the pane shown;
  // beside the items: only refreshed.
  m()->ProjectDockingManager->ShowPane(m()->InvisibleComponentsaqDockingControl, true);
  TListView* list = pane->DeletedView;
  ASSERT_TRUE(zol::DoubleClickControlAt(list, 10, list->RowRect(1).Top + 2));
  EXPECT_TRUE(ctl->Deleted);
  ASSERT_EQ(pane->DeletedItems.size(), 1u);

  m()->SetChangeStatus(false, TModelform::ctModel);
  ASSERT_TRUE(zol::DoubleClickControlAt(list, 10, list->RowRect(0).Top + 2));
  EXPECT_FALSE(ctl->Deleted);
  EXPECT_TRUE(ctl->Visible());
  EXPECT_EQ(ctl->Left(), 0);
  EXPECT_EQ(ctl->Top(), 0);
  EXPECT_TRUE(pane->DeletedItems.empty());
  EXPECT_TRUE(m()->Modified);
  // Stored, the configuration no longer records a deletion.
  ASSERT_TRUE(m()->SaveNodeData());
  TXmlNode stored = El("Child").NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Ctl");
  EXPECT_TRUE(!stored || stored.AttributeByName("Deleted") != "TRUE");
}

TEST(DiagramLinkPoints, AShiftPressShowsTheStationsOutputFromTheFormsOnBothSides) {
  zol::test::DialogScope dialogs;
  zol::test::TGasioTestModel t;
  auto* inlet = dynamic_cast<TGasiocompform*>(t.Builder.Add("TInlet", "Inlet"));
  auto* comp = dynamic_cast<TGasiocompform*>(t.Builder.Add("TComprForm", "Compressor"));
  ASSERT_TRUE(inlet && comp);
  ASSERT_TRUE(t.Builder.Connect(inlet, ltOut1, comp, ltIn1));
  t.Builder.Link(); // the compressor's exit stays open: only this station matters
  for (TGasiocompform* f : {inlet, comp})
    for (TCheckFld* c :
         {f->Optin, f->Optout, f->Opsin,    f->Opsout,   f->Ottin,       f->Ottout,
          f->Otsin, f->Otsout, f->Owin,     f->Owout,    f->Owcin,       f->Omach,
          f->Ov,    f->Oa,     f->OHSin,    f->OHSout,   f->OCpGmRhoRin, f->OCpGmRhoRout,
          f->OGCin, f->OGCout, f->ORNIRein, f->ORNIReout})
      c->SetChecked(false);
  // Station 2 between them: the inlet puts out Pt and the gas composition
  // at its exit, the compressor Tt, corrected flow and Mach at its entry;
  // the far ends of both (the inlet's entry, the compressor's exit) put out
  // the static pressure and the Reynolds data, which are not this station's.
  inlet->Optout->SetChecked(true);
  inlet->OGCout->SetChecked(true);
  inlet->Opsin->SetChecked(true);
  comp->Ottin->SetChecked(true);
  comp->Owcin->SetChecked(true);
  comp->Omach->SetChecked(true);
  comp->ORNIReout->SetChecked(true);
  TZOLLink* exit = inlet->Block()->GetLink(ltOut1);
  TZOLLink* entry = comp->Block()->GetLink(ltIn1);
  ASSERT_TRUE(exit->Linked && entry->Linked);
  exit->SetStation(2);
  entry->SetStation(2);
  const std::vector<std::string> expected = {"Total Pressure", "Total Temperature",
                                             "Corrected Flow", "Mach", "Gas composition"};
  const bool modified = t.Model->Modified;
  for (TZOLLink* pressed : {entry, exit}) {
    t.Model->AttachZOLcompEvents(pressed->Comp());
    std::string caption;
    std::vector<std::string> checked;
    int boxes = 0;
    zol::QueueModalAction([&](TCustomForm* Form) {
      auto* g = dynamic_cast<TGasConditionsForm*>(Form);
      ASSERT_TRUE(g);
      caption = g->Caption();
      for (TCheckBox* c : g->Checks) {
        ++boxes;
        if (c->Checked()) checked.push_back(c->Caption());
      }
    });
    pressed->MouseDown(mbLeft, {ssShift, ssLeft}, 2, 2);
    EXPECT_EQ(caption, "Station 2 gas conditions");
    EXPECT_EQ(boxes, 13);
    EXPECT_EQ(checked, expected) << LinktypeName(pressed->Ltype());
  }
  // Nothing asked and nothing changed by looking.
  EXPECT_EQ(t.Model->Modified, modified);
  for (const zol::TDialogRecord& r : dialogs.Log())
    EXPECT_EQ(r.Text.find("station number"), std::string::npos);

  // Without Shift the station number is asked; a new one is taken on both
  // sides and marks the model changed, the same one again does not.
  inlet->Block()->CreateStationLabs();
  t.Model->SetChangeStatus(false, TModelform::ctModel);
  for (const char* typed : {"2", "25"}) {
    zol::QueueModalAction([typed](TCustomForm* Form) {
      auto* d = dynamic_cast<TNumInpDlgForm*>(Form);
      ASSERT_TRUE(d);
      d->NumFld1->SetText(typed);
    });
    zol::QueueDialogAnswer(mrOk);
    exit->MouseDown(mbLeft, {ssLeft}, 2, 2);
    EXPECT_EQ(t.Model->Modified, std::string(typed) == "25") << typed;
  }
  EXPECT_EQ(exit->Station(), 25);
  EXPECT_EQ(entry->Station(), 25);
}

namespace {

// Records the forms shown modally until it goes; what is left queued is
// dropped.
struct ModalRecorder {
  std::vector<TCustomForm*> Shown;
  void Expect(int n) {
    for (int i = 0; i < n; ++i)
      zol::QueueModalAction([this](TCustomForm* f) { Shown.push_back(f); });
  }
  ~ModalRecorder() { zol::ClearModalActions(); }
};

} // namespace

TEST_F(DiagramEditTest, TheHandlesOpenTheEditorOnTheClickAfterSelectingAndOnADoubleClick) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* ctl = p.Block("Ctl");
  TStretchHandle* h = m()->StretchHandle1;
  ModalRecorder modal;
  modal.Expect(3);
  m()->StretchHandle1->Detach();
  ctl->MouseUp(mbLeft, {}, 5, 5);
  ASSERT_TRUE(m()->SingleClickEditComp);
  // The click that follows the selecting one opens the editor, once.
  h->Click();
  h->Click();
  EXPECT_EQ(modal.Shown, std::vector<TCustomForm*>{ctl->Compform});
  EXPECT_FALSE(m()->SingleClickEditComp);
  h->DblClick();
  EXPECT_EQ(modal.Shown.size(), 2u);
  // Two blocks: neither a click nor a double click opens anything.
  p.Block("Src")->MouseUp(mbLeft, {ssShift}, 5, 5);
  ASSERT_EQ(m()->SelectedBlocks().size(), 2u);
  m()->SingleClickEditComp = true;
  h->Click();
  h->DblClick();
  EXPECT_EQ(modal.Shown.size(), 2u);
  // The click shows what children did to the selection (the source was
  // placed anew in the configuration).
  EXPECT_EQ(h->Hint().rfind("Warning:\r\n", 0), 0u);
}

TEST_F(DiagramEditTest, KeysOnTheHandlesEditRotateOrderDeleteAndOpenTheMenu) {
  ASSERT_TRUE(p.Load("Base"));
  TStretchHandle* h = m()->StretchHandle1;
  TZOLcomp* ctl = p.Block("Ctl");
  TZOLcomp* snk = p.Block("Snk");
  ModalRecorder modal;
  struct Row {
    const char* block;
    uint16_t key;
    TShiftState shift;
  };
  // Enter and Ctrl+E edit; with Alt, E is nobody's.
  modal.Expect(3);
  for (const Row& r :
       {Row{"Ctl", VK_RETURN, {}}, Row{"Snk", 'E', {ssCtrl}}, Row{"Ctl", 'E', {ssCtrl, ssAlt}}}) {
    Select({r.block});
    uint16_t key = r.key;
    h->KeyDown(key, r.shift);
  }
  EXPECT_EQ(modal.Shown, (std::vector<TCustomForm*>{ctl->Compform, snk->Compform}));

  Select({"Snk"});
  uint16_t key = 'R';
  h->KeyDown(key, {ssAlt});
  EXPECT_EQ(snk->RotAngle(), 90);
  EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{snk});
  Select({"Ctl"});
  key = 'D';
  h->KeyDown(key, {ssAlt});
  EXPECT_EQ(m()->DiagramBlocks().back(), ctl);
  key = 'U';
  h->KeyDown(key, {ssAlt, ssShift});
  EXPECT_EQ(m()->DiagramBlocks().front(), ctl);
  EXPECT_TRUE(m()->Multiattach);
  key = 'U';
  h->KeyUp(key, {});
  EXPECT_FALSE(m()->Multiattach);

  // The menu key opens the block's menu beside the handles' corner.
  for (uint16_t menuKey : {uint16_t(0x5D), uint16_t(0x5C)}) {
    const int before = m()->ZOLCompPopupMenu->PopupCount();
    h->KeyUp(menuKey, {});
    EXPECT_EQ(m()->ZOLCompPopupMenu->PopupCount(), before + 1);
    EXPECT_EQ(m()->ZOLCompPopupMenu->PopupPoint, (TPoint{h->Left() + 10, h->Top() + 10}));
  }
  Select({"Ctl", "Snk"});
  const int before = m()->ZOLCompPopupMenu->PopupCount();
  key = 0x5D;
  h->KeyUp(key, {});
  EXPECT_EQ(m()->ZOLCompPopupMenu->PopupCount(), before);
  // Delete goes on release.
  Select({"Ctl"});
  key = VK_DELETE;
  h->KeyDown(key, {});
  EXPECT_TRUE(p.Block("Ctl"));
  h->KeyUp(key, {});
  EXPECT_FALSE(p.Block("Ctl"));
  EXPECT_TRUE(m()->Modified);
}

TEST_F(DiagramEditTest, AShiftPressOnTheHandlesDragsTheSelectionOrDropsTheBlockPressed) {
  ASSERT_TRUE(p.Load("Base"));
  m()->ModelBox->SetBounds(0, 0, 800, 600);
  std::unique_ptr<TModelform> other(new TModelform(nullptr));
  TStretchHandle* h = m()->StretchHandle1;
  TZOLcomp* src = p.Block("Src");
  TZOLcomp* snk = p.Block("Snk");
  auto accepted = [&] {
    bool accept = false;
    other->ModelBoxDragOver(other->ModelBox, h, 10, 10, accept);
    return accept;
  };
  auto at = [&](TZOLcomp* b) {
    return TPoint{b->Left() + 35 - h->Left(), b->Top() + 35 - h->Top()};
  };
  Select({"Src", "Snk"});
  // A plain press moves the handles; it is no drag another window takes.
  TPoint pt = at(snk);
  h->MouseDown(mbLeft, {ssLeft}, pt.X, pt.Y);
  EXPECT_FALSE(accepted());
  h->MouseUp(mbLeft, {}, pt.X, pt.Y);
  EXPECT_EQ(m()->SelectedBlocks().size(), 2u);
  for (TShiftState held : {TShiftState{ssShift, ssLeft}, TShiftState{ssCtrl, ssLeft}}) {
    Select({"Src", "Snk"});
    pt = at(snk);
    h->MouseDown(mbLeft, held, pt.X, pt.Y);
    EXPECT_TRUE(accepted());
    // Released where pressed: a click that drops the sink from the selection.
    h->MouseUp(mbLeft, {}, pt.X, pt.Y);
    EXPECT_FALSE(accepted());
    EXPECT_EQ(m()->SelectedBlocks(), std::vector<TZOLcomp*>{src});
    EXPECT_EQ(snk->Left(), 170);
  }
  // Palette blocks are taken, diagram blocks themselves not.
  bool accept = false;
  other->ModelBoxDragOver(other->ModelBox, lib.Ctrl, 0, 0, accept);
  EXPECT_TRUE(accept);
  other->ModelBoxDragOver(other->ModelBox, snk, 0, 0, accept);
  EXPECT_FALSE(accept);

  // A block grabbed by moving over it with the button (and Shift) held is
  // added, and the release of that same press keeps it.
  Select({"Src"});
  snk->MouseMove({ssLeft, ssShift}, 35, 35);
  EXPECT_EQ(m()->SelectedBlocks(), (std::vector<TZOLcomp*>{src, snk}));
  EXPECT_TRUE(accepted());
  pt = at(snk);
  h->MouseUp(mbLeft, {ssShift}, pt.X, pt.Y);
  EXPECT_EQ(m()->SelectedBlocks(), (std::vector<TZOLcomp*>{src, snk}));
  // Moving without the button over a block lets its own menu apply.
  EXPECT_TRUE(m()->ModelBox->PopupMenu());
  snk->MouseMove({}, 35, 35);
  EXPECT_FALSE(m()->ModelBox->PopupMenu());
  m()->ModelBox->MouseMove({}, 600, 500);
  EXPECT_EQ(m()->ModelBox->PopupMenu(), m()->ModelBoxPopupMenu);
  EXPECT_EQ(snk->PopupMenu(), m()->ZOLCompPopupMenu);

  // In a case a Shift press on a linked block locks the handles.
  ASSERT_TRUE(p.Load("Run"));
  Select({"Snk"});
  pt = at(p.Block("Snk"));
  h->MouseDown(mbLeft, {ssShift, ssLeft}, pt.X, pt.Y);
  EXPECT_TRUE(h->Locked());
  EXPECT_EQ(h->Hint().rfind("Cannot move/rotate Config or Linked component", 0), 0u);
}

TEST_F(DiagramEditTest, TheComponentMenuFollowsTheSelection) {
  struct Row {
    const char* node;
    const char* block;
    bool edit, active, del, order;
  };
  const Row rows[] = {
      {"Base", "Ctl", true, true, true, true},          {"Base", "Snk", true, false, true, false},
      {"Base", "LineLink1", false, false, true, false}, {"Child", "Src", true, false, false, false},
      {"Run", "Memo", true, false, true, true},
  };
  TPopupMenu* menu = m()->ZOLCompPopupMenu;
  for (const Row& r : rows) {
    ASSERT_TRUE(p.Load(r.node));
    if (auto* c = dynamic_cast<TCtrlForm*>(p.Block("Ctl")->Compform)) {
      // Only a visible box captioned "active" makes the item.
      c->ActiveCheckFld->SetVisible(true);
      c->ActiveCheckFld->SetChecked(true);
    }
    Select({r.block});
    menu->Popup(0, 0);
    EXPECT_TRUE(menu->IsOpen()) << r.block;
    EXPECT_EQ(m()->miEditComp->Enabled(), r.edit) << r.block;
    EXPECT_EQ(m()->miActiveComp->Visible(), r.active) << r.block;
    EXPECT_EQ(m()->miActiveComp->Checked() && r.active, r.active) << r.block;
    EXPECT_EQ(m()->miDeleteComp->Enabled(), r.del) << r.block;
    EXPECT_EQ(m()->miMoveToStartOfCalcOrder->Enabled(), r.order) << r.block;
    EXPECT_EQ(m()->miMoveToEndOfCalcOrder->Enabled(), r.order) << r.block;
  }
  // "Active" toggles the control through the menu.
  ASSERT_TRUE(p.Load("Base"));
  auto* c = dynamic_cast<TCtrlForm*>(p.Block("Ctl")->Compform);
  c->ActiveCheckFld->SetVisible(true);
  c->ActiveCheckFld->SetChecked(true);
  Select({"Ctl"});
  menu->Popup(0, 0);
  m()->miActiveComp->Click();
  EXPECT_FALSE(c->ActiveCheckFld->Checked());
  c->ActiveCheckFld->SetCaption("Enabled");
  menu->Popup(0, 0);
  EXPECT_FALSE(m()->miActiveComp->Visible());
  // Without a selection the menu closes at once.
  m()->StretchHandle1->Detach();
  menu->Popup(0, 0);
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(DiagramEditTest, AComponentOpenedByNameIsOwnedByTheModelWindowAndMarksItsChange) {
  ASSERT_TRUE(p.Load("Base"));
  TZOLcomp* ctl = p.Block("Ctl");
  m()->SetChangeStatus(false, TModelform::ctModel);
  ModalRecorder modal;
  zol::QueueModalAction([&](TCustomForm* f) {
    modal.Shown.push_back(f);
    EXPECT_EQ(f->PopupMode, pmExplicit);
    EXPECT_EQ(f->PopupParent, m());
    f->SetModalResult(mrOk);
  });
  m()->OpenEditComp("ctl", "");
  EXPECT_EQ(modal.Shown, std::vector<TCustomForm*>{ctl->Compform});
  EXPECT_TRUE(m()->Modified);
  // A case without a case type opens nothing.
  El("Run").SetAttribute("Mode", "Select case...");
  ASSERT_TRUE(p.Load("Run"));
  modal.Expect(1);
  m()->OpenEditComp("Memo", "");
  EXPECT_EQ(modal.Shown.size(), 1u);
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "No case type selected, select a case type in the project tree.");
}

TEST_F(DiagramEditTest, SelectAllTakesTheVisibleBlocksOfTheActivePane) {
  ASSERT_TRUE(p.Load("Child"));
  Select({"Ctl"});
  m()->DeleteSelectedComps(true); // inherited: hidden, kept
  ASSERT_TRUE(p.Block("Ctl"));
  m()->ModelPaneActive = false;
  m()->SelectAllActionExecute();
  EXPECT_FALSE(m()->StretchHandle1->Attached());
  m()->ModelPaneActive = true;
  m()->SelectAllActionExecute();
  EXPECT_EQ(m()->SelectedBlocks(),
            (std::vector<TZOLcomp*>{p.Block("Src"), p.Block("Snk"), p.Block("LineLink1")}));
  EXPECT_EQ(m()->StretchHandle1->ResizeMode(), rmNone);
}

TEST_F(DiagramEditTest, TheCanvasIsCopiedToTheClipboardAsABitmap) {
  std::unique_ptr<TModelform> w(new TModelform(nullptr));
  w->ModelBox->SetBounds(0, 0, 300, 150);
  w->ModelBoxDragDrop(w->ModelBox, m()->GetZOLcompFromCompLib("TPDSinkForm"), 135, 85);
  Clipboard()->Clear();
  w->ModelBoxPopupMenu->Items()->Find("Copy model panel bmp to clipboard")->Click();
  TPicture pic;
  ASSERT_TRUE(Clipboard()->GetPicture(&pic));
  TBitmap* bmp = pic.Bitmap();
  EXPECT_EQ(bmp->Width(), 300);
  EXPECT_EQ(bmp->Height(), 150);
  // The sink's face at (100, 50)-(170, 120), the canvas beside it.
  EXPECT_EQ(bmp->Pixel(150, 110), ColorToRGB(clBtnFace));
  EXPECT_EQ(bmp->Pixel(250, 110), ColorToRGB(clWindow));
}
