// What a user can press on the component forms of an opened sample that
// hold map frames, as tables: each frame's tool bar ("Open", "Save", "Show
// map graph", " Edit/view data", "Clear", "Revert") on the compressor's, the
// turbine's and the combustor's forms, found by caption and pressed, one
// effect checked per row; the frame's shortcuts while the form is active,
// which never take a key from a focused text control; and the model
// window's smaller commands (the detail tree's refresh, Ctrl+S, the tree's
// "&Run" and the start time option, the conditions table's navigator).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "SampleModelWindow.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/ListView.h"
#include "platform/SysUtils.h"
#include "shell/MainFrm.h"
#include "source/components/Combustor.h"
#include "source/controls/FlyCon.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/maps/MapControlFrame.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/options/EnvOptions.h"
#include "source/options/TransOptions.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGridNavigator.h"

using namespace zol::test;

namespace {

// A one-input table map in the map text format.
std::string TableMap(const std::string& Keyword, const std::vector<std::pair<double, double>>& P) {
  std::string s =
      "99 Test afterburner map\nReynolds: RNI=0.1 f=1.0 RNI=1.0 f=1.0\nTest map\n" + Keyword + "\n";
  for (auto [x, y] : P)
    s += Format(" %.14E  %.14E\n", {x, y});
  return s;
}

// The opened turbojet on its base configuration, with afterburner maps
// beside it.
class MapFrameReachability : public TSampleModelWindow {
protected:
  TMap::TMapEditorRunner runner = TMap::MapEditorRunner;

  TOpening Opening() const override { return {.Node = "Base configuration"}; }
  void BeforeOpening() override {
    WriteFileBytes(dir.File("ab_far.map"),
                   TableMap("FARrel - ETArel", {{0, 0.7}, {0.5, 0.85}, {1, 0.96}, {1.5, 0.93}}));
    WriteFileBytes(dir.File("ab_mach.map"),
                   TableMap("dMachrel - dETArel", {{0, 0.03}, {1, 0}, {2, -0.03}}));
    WriteFileBytes(dir.File("ab_p.map"),
                   TableMap("dPrel - dETArel", {{0, -0.1}, {1, 0}, {2, 0.02}}));
  }
  void TearDown() override {
    TMap::MapEditorRunner = runner;
    TSampleModelWindow::TearDown();
  }
};

const char* const ClearQuestion = "Are you sure you want to clear the map data?";

struct TFrameRow {
  const char* Action;  // the button's action
  const char* Caption; // what the user reads on it
  std::function<void()> Before;
  std::function<void()> Check;
};

// The frame's tool bar as a table on the form that shows it: every button
// found by its caption, pressed, and one effect checked. "Open" chooses a
// copy of the frame's map beside it; Revert goes back to the map the form
// showed.
void RunFrameTable(TZOLcompform* Form, TMapControlFrame* Frame, const std::string& Folder,
                   const std::string& MapFile) {
  SCOPED_TRACE(Frame->Name());
  ShowPagesOf(Frame);
  ASSERT_TRUE(zol::Reachable(Frame));
  const std::string shownName = Frame->MapFileNameFld->Text();
  const std::string copy = "copy_" + ExtractFileName(MapFile);
  WriteFileBytes(Folder + copy, ReadFileBytes(Folder + MapFile));
  std::string graph, edited;
  TMap::MapEditorRunner = [&](const std::string& File) {
    edited = File;
    return true;
  };
  const auto lastMessage = [] {
    return zol::DialogLog().empty() ? std::string() : zol::DialogLog().back().Text;
  };
  const std::vector<TFrameRow> rows = {
      {"OpenFileTBItem", "Open", [&] { zol::QueueFileName(Folder + copy); },
       [&] {
         EXPECT_EQ(Frame->MapFileNameFld->Text(), copy);
         ASSERT_NE(Frame->Map, nullptr);
         EXPECT_TRUE(Frame->Map->MapLoaded);
       }},
      {"ShowMapGraphTBItem", "Show map graph",
       [&] {
         zol::QueueModalAction([&](TCustomForm* F) {
           graph = F->ClassName();
           F->SetModalResult(mrCancel);
         });
       },
       [&] { EXPECT_FALSE(graph.empty()); }},
      {"SaveTBItem", "Save", [&] { zol::QueueFileName(Folder + "saved_" + copy); },
       [&] {
         EXPECT_TRUE(FileExists(Folder + "saved_" + copy));
         EXPECT_EQ(Frame->MapFileNameFld->Text(), "saved_" + copy);
       }},
      {"EditTBItem", " Edit/view data", nullptr,
       [&] { EXPECT_EQ(edited, Folder + "saved_" + copy); }},
      // Clear asks first; the headless answer keeps the map.
      {"ClearTBItem", "Clear", nullptr,
       [&] {
         EXPECT_EQ(lastMessage(), ClearQuestion);
         EXPECT_EQ(Frame->MapFileNameFld->Text(), "saved_" + copy);
         EXPECT_TRUE(Frame->Map->MapLoaded);
       }},
      {"ClearTBItem", "Clear", [&] { zol::QueueDialogAnswer(mrOk); },
       [&] {
         EXPECT_EQ(Frame->MapFileNameFld->Text(), "");
         EXPECT_FALSE(Frame->Map->MapLoaded);
       }},
      {"RevertTBItem", "Revert", nullptr,
       [&] {
         EXPECT_EQ(Frame->MapFileNameFld->Text(), shownName);
         EXPECT_TRUE(Frame->Map->MapLoaded);
       }},
  };
  for (const TFrameRow& r : rows) {
    SCOPED_TRACE(r.Caption);
    if (r.Before) r.Before();
    auto* b = dynamic_cast<TControl*>(Frame->FindComponent(std::string(r.Action) + "Button"));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(TCaptionFinder(Form).FireOn(b, Frame->Name() + " > MapGroupBox > MapControlTB > " +
                                                   r.Caption));
    r.Check();
  }
  // Help is left out with the help files.
  EXPECT_FALSE(
      TCaptionFinder(Form).CanFire(Frame->Name() + " > MapGroupBox > MapControlTB > Help"));
}

} // namespace

TEST_F(MapFrameReachability, TheCompressorsAndTheTurbinesMapToolBarsDoWhatTheirCaptionsSay) {
  for (const char* name : {"Compressor", "Turbine"}) {
    SCOPED_TRACE(name);
    OnComponentForm(name, [&](TZOLcompform* f) {
      auto* g = dynamic_cast<TGasiocompform*>(f);
      ASSERT_NE(g, nullptr);
      const std::string map = g->Map1ControlFrame->MapFileNameFld->Text();
      ASSERT_FALSE(map.empty());
      RunFrameTable(f, g->Map1ControlFrame, dir.File(""), map);
    });
  }
}

TEST_F(MapFrameReachability, TheCombustorsMapToolBarsDoWhatTheirCaptionsSay) {
  auto* comb = dynamic_cast<TCombustor*>(m->FindZOLcompform("Combustor"));
  ASSERT_NE(comb, nullptr);
  // The pressure loss map and the afterburner efficiency maps in use.
  comb->DpOptions->SetItemIndex(2);
  comb->Wcmapdes->SetValue(1);
  comb->ModelOpt->SetItemIndex(2);
  const std::pair<TMapControlFrame*, const char*> frames[] = {
      {comb->dPlossMapControlFrame, "maps/turbojet_combustor_dp.map"},
      {comb->EtaABFARMapControlFrame, "ab_far.map"},
      {comb->EtaABMachMapControlFrame, "ab_mach.map"},
      {comb->EtaABPressMapControlFrame, "ab_p.map"}};
  for (auto [frame, map] : frames)
    frame->MapFileNameFld->SetText(map);
  OnComponentForm("Combustor", [&](TZOLcompform* f) {
    for (auto [frame, map] : frames)
      RunFrameTable(f, frame, dir.File(""), map);
  });
}

// The frame's shortcuts work while its form is active, on the frame a user
// sees (the one holding the focus first), but a key that the focused text
// control uses stays with it: Ctrl+X there cuts text.
TEST_F(MapFrameReachability, TheShortcutsReachTheFrameButNeverTakeAKeyFromATextControl) {
  OnComponentForm("Compressor", [&](TZOLcompform* f) {
    auto* g = dynamic_cast<TGasiocompform*>(f);
    ASSERT_NE(g, nullptr);
    TMapControlFrame* frame = g->Map1ControlFrame;
    ShowPagesOf(frame);
    const std::string shown = frame->MapFileNameFld->Text();
    const std::string copy = "copy.map";
    WriteFileBytes(dir.File(copy), ReadFileBytes(dir.File(shown)));
    // A text field on the frame's page, and a control of the frame that
    // takes no text.
    TNumFld* text = nullptr;
    for (int i = 0; i < f->ComponentCount() && !text; ++i)
      if (auto* n = dynamic_cast<TNumFld*>(f->Components(i));
          n && zol::Reachable(n) && !n->ReadOnly() && !n->Text().empty())
        text = n;
    ASSERT_NE(text, nullptr);
    TControl* box = frame->MapFileRadioBtnFld;
    ASSERT_TRUE(zol::Reachable(box));
    std::string edited;
    TMap::MapEditorRunner = [&](const std::string& File) {
      edited = File;
      return true;
    };
    const auto focus = [&](TControl* c) {
      f->SetActiveControl(dynamic_cast<TWinControl*>(c));
      ASSERT_EQ(f->ActiveControl(), c);
    };
    const size_t shownMessages = zol::DialogLog().size();

    // Ctrl+O from the text field opens a map.
    focus(text);
    zol::QueueFileName(dir.File(copy));
    ASSERT_TRUE(zol::PressKey(nullptr, 'O', {ssCtrl}));
    EXPECT_EQ(frame->MapFileNameFld->Text(), copy);
    // Ctrl+E edits it.
    ASSERT_TRUE(zol::PressKey(nullptr, 'E', {ssCtrl}));
    EXPECT_EQ(edited, dir.File(copy));
    // Ctrl+S saves a copy.
    zol::QueueFileName(dir.File("saved.map"));
    ASSERT_TRUE(zol::PressKey(nullptr, 'S', {ssCtrl}));
    EXPECT_TRUE(FileExists(dir.File("saved.map")));
    EXPECT_EQ(frame->MapFileNameFld->Text(), "saved.map");

    // Ctrl+X in the text field cuts its text; the map stays, nothing asks.
    const std::string value = text->Text();
    ASSERT_FALSE(value.empty());
    focus(text);
    text->SelectAll();
    const size_t before = zol::DialogLog().size();
    ASSERT_TRUE(zol::PressKey(nullptr, 'X', {ssCtrl}));
    EXPECT_EQ(text->Text(), "");
    EXPECT_EQ(Clipboard()->AsText(), value);
    EXPECT_EQ(zol::DialogLog().size(), before);
    EXPECT_EQ(frame->MapFileNameFld->Text(), "saved.map");
    EXPECT_TRUE(frame->Map->MapLoaded);
    text->SetText(value);

    // On a check box, Ctrl+X is the frame's Clear: it asks, and the
    // headless answer keeps the map; OK clears it.
    focus(box);
    ASSERT_TRUE(zol::PressKey(nullptr, 'X', {ssCtrl}));
    ASSERT_GT(zol::DialogLog().size(), before);
    EXPECT_EQ(zol::DialogLog().back().Text, ClearQuestion);
    EXPECT_TRUE(frame->Map->MapLoaded);
    zol::QueueDialogAnswer(mrOk);
    ASSERT_TRUE(zol::PressKey(nullptr, 'X', {ssCtrl}));
    EXPECT_FALSE(frame->Map->MapLoaded);
    EXPECT_EQ(frame->MapFileNameFld->Text(), "");
    // Ctrl+R reverts to what the form showed.
    ASSERT_TRUE(zol::PressKey(nullptr, 'R', {ssCtrl}));
    EXPECT_EQ(frame->MapFileNameFld->Text(), shown);
    EXPECT_TRUE(frame->Map->MapLoaded);
    EXPECT_GT(zol::DialogLog().size(), shownMessages);

    // F1 is not taken: no help files.
    focus(box);
    EXPECT_FALSE(f->IsShortCut(VK_F1, {}));
  });
}

// A number typed into a field of the compressor's form is taken before a map
// tool bar button acts, as leaving the field would take it (the buttons take
// no focus): the graph shown already sees it, and the field shows it
// formatted. A typed text the field refuses on leaving (no expression it can
// evaluate, no finite number) is refused with its message before
// the button acts, and the button does nothing; the field keeps the focus.
TEST_F(MapFrameReachability, ATypedNumberIsTakenBeforeAMapToolBarButtonActs) {
  OnComponentForm("Compressor", [&](TZOLcompform* f) {
    auto* g = dynamic_cast<TGasiocompform*>(f);
    ASSERT_NE(g, nullptr);
    TMapControlFrame* frame = g->Map1ControlFrame;
    ShowPagesOf(frame);
    TNumFld* field = nullptr;
    for (int i = 0; i < f->ComponentCount() && !field; ++i)
      if (auto* n = dynamic_cast<TNumFld*>(f->Components(i));
          n && zol::Reachable(n) && !n->ReadOnly() && n->Value() > 0 && n->Max() > 2 * n->Value())
        field = n;
    ASSERT_NE(field, nullptr);
    SCOPED_TRACE(field->Name());
    const std::string graphButton =
        frame->Name() + " > MapGroupBox > MapControlTB > Show map graph";
    auto type = [&](const std::string& Text) {
      f->SetActiveControl(field);
      ASSERT_EQ(f->ActiveControl(), field);
      field->SelectAll();
      ASSERT_TRUE(zol::TypeText(field, Text));
    };
    const Extended was = field->Value();
    Extended seen = -1;
    bool shown = false;
    auto expectGraph = [&] {
      zol::QueueModalAction([&](TCustomForm* F) {
        shown = true;
        seen = field->Value();
        F->SetModalResult(mrCancel);
      });
    };

    type(FloatToStr(static_cast<double>(was) * 1.5) + " ");
    expectGraph();
    ASSERT_TRUE(TCaptionFinder(f).Fire(graphButton));
    EXPECT_TRUE(shown);
    EXPECT_NE(seen, was);
    EXPECT_EQ(seen, field->Value());
    EXPECT_EQ(field->Text(), field->GetValueString(seen)); // formatted, as on leaving
    EXPECT_EQ(f->ActiveControl(), field);

    const struct {
      std::string Typed;
      std::string Message; // the start of the refusal's message
    } refused[] = {
        {"abc", "Error parsing expression"},
        {"1/0", "Floating point division by zero"},
    };
    for (const auto& r : refused) {
      SCOPED_TRACE(r.Typed);
      field->SetValue(was);
      type(r.Typed);
      zol::ClearDialogLog();
      shown = false;
      expectGraph();
      EXPECT_FALSE(TCaptionFinder(f).Fire(graphButton));
      zol::ClearModalActions();
      EXPECT_FALSE(shown);
      ASSERT_FALSE(zol::DialogLog().empty());
      EXPECT_EQ(zol::DialogLog().back().Text.rfind(r.Message, 0), 0u)
          << zol::DialogLog().back().Text;
      EXPECT_EQ(f->ActiveControl(), field);
      EXPECT_EQ(field->Text(), r.Typed);
    }
    field->SetValue(was);
  });
}

// On the combustor's afterburner page, Ctrl+O opens a map into the frame that
// holds the focus; on the general page into the pressure loss map's frame,
// whose page is the one shown.
TEST_F(MapFrameReachability, AShortcutGoesToTheFrameWithTheFocusOnThePageShown) {
  auto* comb = dynamic_cast<TCombustor*>(m->FindZOLcompform("Combustor"));
  ASSERT_NE(comb, nullptr);
  comb->DpOptions->SetItemIndex(2);
  comb->Wcmapdes->SetValue(1);
  comb->ModelOpt->SetItemIndex(2);
  OnComponentForm("Combustor", [&](TZOLcompform*) {
    const struct {
      TMapControlFrame* focused;  // holds the focus
      TMapControlFrame* expected; // opens the map
      const char* map;
    } rows[] = {
        {comb->EtaABMachMapControlFrame, comb->EtaABMachMapControlFrame, "ab_mach.map"},
        {comb->EtaABPressMapControlFrame, comb->EtaABPressMapControlFrame, "ab_p.map"},
        {comb->dPlossMapControlFrame, comb->dPlossMapControlFrame,
         "maps/turbojet_combustor_dp.map"},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.map);
      std::vector<std::string> names;
      for (TMapControlFrame* f : {comb->dPlossMapControlFrame, comb->EtaABFARMapControlFrame,
                                  comb->EtaABMachMapControlFrame, comb->EtaABPressMapControlFrame})
        names.push_back(f->MapFileNameFld->Text());
      ShowPagesOf(r.focused);
      comb->SetActiveControl(r.focused->MapFileRadioBtnFld);
      ASSERT_EQ(comb->ActiveControl(), r.focused->MapFileRadioBtnFld);
      zol::QueueFileName(dir.File(r.map));
      ASSERT_TRUE(zol::PressKey(nullptr, 'O', {ssCtrl}));
      size_t i = 0;
      for (TMapControlFrame* f :
           {comb->dPlossMapControlFrame, comb->EtaABFARMapControlFrame,
            comb->EtaABMachMapControlFrame, comb->EtaABPressMapControlFrame}) {
        const std::string want = f == r.expected ? std::string(r.map) : names[i];
        EXPECT_EQ(f->MapFileNameFld->Text(), want) << f->Name();
        ++i;
      }
    }
  });
}

// The model window's smaller commands, each reached as a user reaches it.
TEST_F(MapFrameReachability, TheModelWindowsSmallerCommandsAreReachable) {
  TDockingManager& dm = *m->ProjectDockingManager;
  TCaptionFinder finder = TCaptionFinder(m).WithPanes(&dm);

  // "Refresh detail tree": its pop-up item, the pane's tool bar and F5 on
  // the detail tree.
  dm.ShowPane(m->ConfigTreeDockingControl, true);
  Focus("Design");
  const struct {
    const char* How;
    std::function<void()> Press;
  } refreshes[] = {
      {"pop-up", [&] { ASSERT_TRUE(finder.Fire("DetailXmlTree popup > Refresh detail tree")); }},
      {"tool bar", [&] { ASSERT_TRUE(finder.Fire("DetailTB > Refresh detail tree")); }},
      {"F5",
       [&] {
         m->SetActiveControl(m->DetailXmlTreeView);
         ASSERT_TRUE(zol::PressKey(m->DetailXmlTreeView, VK_F5));
       }},
  };
  for (const auto& r : refreshes) {
    SCOPED_TRACE(r.How);
    m->DetailTreeNodes.clear();
    r.Press();
    EXPECT_FALSE(m->DetailTreeNodes.empty());
  }
  // The pane's tool bar offers the refresh and nothing else.
  std::vector<std::string> bar;
  for (const std::string& p : finder.ButtonsAndItemsOnEveryPage())
    if (p.find("DetailTB > ") != std::string::npos) bar.push_back(p);
  EXPECT_EQ(bar, std::vector<std::string>{"DetailTreePanel > DetailTB > Refresh detail tree"});
  // Hidden with its pane.
  dm.ShowPane(m->ConfigTreeDockingControl, false);
  EXPECT_FALSE(finder.CanFire("DetailTB > Refresh detail tree"));
  dm.ShowPane(m->ConfigTreeDockingControl, true);

  // Ctrl+S saves the project.
  ASSERT_TRUE(DeleteFile(m->ProjectFileName));
  ASSERT_TRUE(zol::PressKey(m->DetailXmlTreeView, 'S', {ssCtrl}));
  EXPECT_TRUE(FileExists(dir.File("turbojet.mxl")));

  // The tree's "&Run" (F9, pop-up, tool bar) and the menu's "&Transient"
  // ask for the start time (the numeric input dialog, shown modally and
  // answered OK) exactly when the option says so, then run the transient.
  TCheckFld* option = m->TransOptions->ShowStartTimeDlgCheckFld;
  const bool optionWas = option->Checked();
  const std::string startTimeDlg = "ZOL  Transient calculation";
  const std::function<void()> ways[] = {
      [&] {
        m->SetActiveControl(m->XmlTreeView);
        uint16_t key = 0;
        TShiftState shift;
        ShortCutToKey(TextToShortCut("F9"), key, shift);
        ASSERT_TRUE(zol::PressKey(m->XmlTreeView, key, shift));
      },
      [&] { ASSERT_TRUE(finder.Fire("XmlTree popup > &Run")); },
      [&] { ASSERT_TRUE(finder.Fire("pmTB > &Run")); },
      [&] { ASSERT_TRUE(finder.Fire("&Run > &Transient")); },
  };
  const char* wayNames[] = {"F9", "pop-up", "tool bar", "menu's Transient"};
  for (bool on : {true, false})
    for (size_t w = 0; w < std::size(ways); ++w) {
      SCOPED_TRACE(::testing::Message() << wayNames[w] << ", option " << on);
      Focus("Fuel step");
      option->SetChecked(on);
      m->StatusBar->Panels(1)->Text = "";
      zol::ClearDialogLog();
      ways[w]();
      std::vector<std::string> asked;
      for (const auto& d : zol::DialogLog())
        if (d.Kind == zol::dkForm) asked.push_back(d.Text);
      EXPECT_EQ(asked, on ? std::vector<std::string>{startTimeDlg} : std::vector<std::string>{});
      EXPECT_NE(m->StatusBar->Panels(1)->Text.find("Transient completed in: "), std::string::npos)
          << m->StatusBar->Panels(1)->Text;
    }
  option->SetChecked(optionWas);
}

// The conditions dialog's table has its navigator; its "Clear Table" asks and
// leaves one row of the off-design conditions (No keeps the table).
TEST_F(MapFrameReachability, TheConditionsTablesNavigatorClearsTheTable) {
  Focus("Fuel step");
  bool acted = false;
  zol::QueueModalAction([&](TCustomForm* F) {
    acted = true;
    auto* fc = dynamic_cast<TFormFlyCon*>(F);
    ASSERT_NE(fc, nullptr);
    TTimeSeriesGrid* g = fc->TransGrid;
    while (g->RowCount() < 4)
      g->InsertRow(g->RowCount());
    const int32_t rows = g->RowCount();
    ASSERT_NE(fc->TransGridNavigator, nullptr);
    TNumgButton* clear = fc->TransGridNavigator->Buttons(ngbCancel);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->Hint(), "Clear Table");
    ShowPagesOf(clear);
    ASSERT_TRUE(zol::Reachable(clear));
    ASSERT_TRUE(zol::ClickControl(clear)); // headless answer No
    EXPECT_EQ(zol::DialogLog().back().Text, "Clear entire table?");
    EXPECT_EQ(g->RowCount(), rows);
    zol::QueueDialogAnswer(mrYes);
    ASSERT_TRUE(zol::ClickControl(clear));
    EXPECT_EQ(g->RowCount(), g->FixedRows() + 1);
    F->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(TCaptionFinder(m)
                  .WithPanes(m->ProjectDockingManager.get())
                  .Fire("&Run > Ambient &Conditions"));
  EXPECT_TRUE(acted);
}

// The conditions dialog's break column, as a user clicks it: a click on a
// break cell toggles the break, and a double click toggles it once (its first
// click did) without opening the row editor.
TEST_F(MapFrameReachability, AClickOrDoubleClickOnABreakCellTogglesItOnce) {
  Focus("Fuel step");
  bool acted = false;
  zol::QueueModalAction([&](TCustomForm* F) {
    acted = true;
    auto* fc = dynamic_cast<TFormFlyCon*>(F);
    ASSERT_NE(fc, nullptr);
    TTimeSeriesGrid* g = fc->TransGrid;
    ASSERT_GE(g->RowCount(), 2);
    ShowPagesOf(g);
    ASSERT_TRUE(zol::Reachable(g));
    int edited = 0;
    fc->OnEditTransRow = [&](int32_t) { ++edited; };
    // (scrolled to, as the column lies right of what the dialog shows)
    g->SetLeftCol(fcBrk);
    const TRect cell = g->CellRect(fcBrk, 1);
    ASSERT_GT(cell.Right, cell.Left);
    const int32_t x = (cell.Left + cell.Right) / 2, y = (cell.Top + cell.Bottom) / 2;
    for (bool twice : {true, true, false}) {
      SCOPED_TRACE(twice ? "double click" : "click");
      const bool was = fc->BreakActive(1);
      ASSERT_TRUE(twice ? zol::DoubleClickControlAt(g, x, y)
                        : zol::ClickControlAt(g, mbLeft, x, y));
      EXPECT_NE(fc->BreakActive(1), was);
    }
    EXPECT_EQ(edited, 0);
    F->SetModalResult(mrCancel);
  });
  ASSERT_TRUE(TCaptionFinder(m)
                  .WithPanes(m->ProjectDockingManager.get())
                  .Fire("&Run > Ambient &Conditions"));
  EXPECT_TRUE(acted);
}

// Realigning cannot carry a block past the end of the diagram's range: with
// one block far out to the left, the others would stack at the right end and
// lose their links. It is refused with a message, nothing moves, and the
// project saved and reopened calculates its design point as before. With
// every block far out, they all come back together, linked as they were.
TEST_F(MapFrameReachability, RealigningKeepsTheDiagramThroughSaveAndReopen) {
  constexpr int32_t Far = 2147483646;
  const auto linked = [](TModelform* w) {
    int n = 0;
    for (TZOLcomp* b : w->DiagramBlocks())
      for (TZOLLink* l : b->Links())
        if (l->Linked) ++n;
    return n;
  };
  const auto places = [](TModelform* w) {
    std::map<std::string, std::pair<int32_t, int32_t>> p;
    for (TZOLcomp* b : w->DiagramBlocks())
      p[b->ShortIDstr()] = {b->Left(), b->Top()};
    return p;
  };
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << AllMessages();
  const double thrust = m->FGtotal;
  const int links = linked(m);
  ASSERT_GT(links, 0);

  // The fuel control's block far out to the left would carry the others
  // past the right end.
  const auto before = places(m);
  TZOLcomp* control = m->FindZOLcompform("FuelControl")->Block();
  const int32_t controlLeft = control->Left();
  control->SetBounds(-Far, control->Top(), control->Width(), control->Height());
  auto far = places(m);
  // The diagram scrolled away from its origin stays where it is.
  m->ModelBox->HorzScrollBar.Position = 40;
  m->ModelBox->VertScrollBar.Position = 30;
  const bool modified = m->Modified;
  zol::ClearDialogLog();
  ASSERT_TRUE(TCaptionFinder(m)
                  .WithPanes(m->ProjectDockingManager.get())
                  .Fire("ModelBox popup > Realign all top-left"));
  ASSERT_FALSE(zol::DialogLog().empty());
  EXPECT_EQ(zol::DialogLog().back().Text.rfind("Cannot realign the components: ", 0), 0u)
      << zol::DialogLog().back().Text;
  EXPECT_EQ(places(m), far);
  EXPECT_EQ(linked(m), links);
  EXPECT_EQ(m->ModelBox->HorzScrollBar.Position, 40);
  EXPECT_EQ(m->ModelBox->VertScrollBar.Position, 30);
  EXPECT_EQ(m->Modified, modified);
  // Moved back by the user, the project is as it was.
  control->SetBounds(controlLeft, control->Top(), control->Width(), control->Height());
  ASSERT_TRUE(m->SaveNodeData());
  ASSERT_TRUE(m->SaveProject(false)) << AllMessages();
  delete m;
  m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_NE(m, nullptr) << AllMessages();
  Focus("Base configuration");
  EXPECT_EQ(places(m), before);
  EXPECT_EQ(linked(m), links);
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << AllMessages();
  EXPECT_EQ(m->FGtotal, thrust);

  // Everything far out: realigned back as one.
  for (TZOLcomp* b : m->DiagramBlocks())
    b->SetBounds(b->Left() - Far, b->Top(), b->Width(), b->Height());
  m->ModelBox->HorzScrollBar.Position = 40;
  ASSERT_TRUE(TCaptionFinder(m)
                  .WithPanes(m->ProjectDockingManager.get())
                  .Fire("ModelBox popup > Realign all top-left"));
  EXPECT_EQ(m->ModelBox->HorzScrollBar.Position, 0);
  int32_t left = INT32_MAX;
  for (TZOLcomp* b : m->DiagramBlocks())
    if (!b->Deleted) left = std::min(left, b->Left());
  EXPECT_EQ(left, m->StretchHandle1->GridX());
  EXPECT_EQ(linked(m), links);
  ASSERT_TRUE(m->SaveNodeData());
  ASSERT_TRUE(m->SaveProject(false)) << AllMessages();
  delete m;
  m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_NE(m, nullptr) << AllMessages();
  Focus("Base configuration");
  EXPECT_EQ(linked(m), links);
  ASSERT_TRUE(m->CalcDesign("Design Point", false, false, true)) << AllMessages();
  EXPECT_EQ(m->FGtotal, thrust);
}
