// Commands that take no focus (a tool bar's button, a menu item, a pop-up
// item, a shortcut of a menu or an action list) have the focused control take
// what was typed into it first, as leaving it would; a control that refuses
// its text stops the command. A grid's cell editor leaves that to its grid.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace {

// An edit that counts what it was asked to take, and takes it or refuses it.
class TProbeEdit : public TEdit {
public:
  explicit TProbeEdit(TComponent* AOwner) : TEdit(AOwner) {}
  bool TakeTypedInput() override {
    ++Asked;
    return Accepts;
  }
  int Asked = 0;
  bool Accepts = true;
};

class TProbeGrid : public TStringGrid {
public:
  explicit TProbeGrid(TComponent* AOwner) : TStringGrid(AOwner) {}
  bool TakeTypedInput() override {
    ++Asked;
    return Accepts;
  }
  int Asked = 0;
  bool Accepts = true;
};

struct TCommandsForm {
  TForm* F = new TForm(nullptr);
  TProbeEdit* Edit = new TProbeEdit(F);
  TProbeGrid* Grid = new TProbeGrid(F);
  TSpeedButton* ToolButton = new TSpeedButton(F);
  TMainMenu* Menu = new TMainMenu(F);
  TMenuItem* File = new TMenuItem(F);
  TMenuItem* Save = new TMenuItem(F);
  TPopupMenu* Popup = new TPopupMenu(F);
  TMenuItem* Insert = new TMenuItem(F);
  TActionList* Actions = new TActionList(F);
  TAction* Run = new TAction(F);
  int Ran = 0;

  TCommandsForm() {
    Edit->SetParent(F);
    Edit->SetBounds(0, 0, 100, 21);
    Grid->SetParent(F);
    Grid->SetBounds(0, 30, 200, 100);
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    ToolButton->SetParent(F);
    ToolButton->SetBounds(0, 140, 24, 22);
    ToolButton->OnClick = [this](TObject*) { ++Ran; };
    F->Menu = Menu;
    File->SetCaption("&File");
    Menu->Items()->Add(File);
    Save->SetCaption("&Save");
    Save->SetShortCut(TextToShortCut("Ctrl+S"));
    Save->OnClick = [this](TObject*) { ++Ran; };
    File->Add(Save);
    // Opening the sub-menu is no command: it asks nothing.
    File->OnClick = [](TObject*) {};
    Insert->SetCaption("&Insert");
    Insert->OnClick = [this](TObject*) { ++Ran; };
    Popup->Items()->Add(Insert);
    Edit->SetPopupMenu(Popup);
    Grid->SetPopupMenu(Popup);
    Run->SetActionList(Actions);
    Run->SetShortCut(TextToShortCut("F5"));
    Run->OnExecute = [this](TObject*) { ++Ran; };
  }
  ~TCommandsForm() { delete F; }
};

// A command of the window pressed as a user presses it.
struct TCommand {
  const char* Name;
  std::function<void(TCommandsForm&)> Press;
};

// The commands that take no focus, Extra after them.
std::vector<TCommand> NoFocusCommands(std::vector<TCommand> Extra) {
  std::vector<TCommand> out = {
      {"tool bar button", [](TCommandsForm& C) { zol::ClickControl(C.ToolButton); }},
      {"menu item", [](TCommandsForm& C) { C.Save->Click(); }},
      {"menu shortcut", [](TCommandsForm&) { zol::PressKey(nullptr, 'S', {ssCtrl}); }},
      {"action shortcut", [](TCommandsForm&) { zol::PressKey(nullptr, VK_F5); }},
  };
  out.insert(out.end(), Extra.begin(), Extra.end());
  return out;
}

TEST(EndTyping, CommandsThatTakeNoFocusHaveTheFocusedControlTakeItsTextFirst) {
  const std::vector<TCommand> commands = NoFocusCommands({
      {"pop-up item",
       [](TCommandsForm& C) {
         TWinControl* on =
             C.F->ActiveControl() == C.Edit ? static_cast<TWinControl*>(C.Edit) : C.Grid;
         zol::ClickControlAt(on, mbRight, 5, 5);
         ASSERT_TRUE(C.Popup->IsOpen());
         C.Insert->Click();
         C.Popup->CloseMenu();
       }},
  });
  for (const auto& c : commands) {
    SCOPED_TRACE(c.Name);
    TCommandsForm C;
    C.F->Show();
    C.F->SetActiveControl(C.Edit);
    ASSERT_EQ(C.F->ActiveControl(), C.Edit);
    c.Press(C);
    EXPECT_EQ(C.Edit->Asked, 1);
    EXPECT_EQ(C.Ran, 1);

    // A refusal stops the command.
    C.Edit->Accepts = false;
    c.Press(C);
    EXPECT_EQ(C.Edit->Asked, 2);
    EXPECT_EQ(C.Ran, 1);

    // In a grid's cell editor, the grid is asked.
    C.Grid->SetRow(1);
    C.Grid->SetCol(1);
    C.F->SetActiveControl(C.Grid);
    C.Grid->ShowEditor();
    ASSERT_TRUE(C.Grid->EditorShowing());
    ASSERT_EQ(C.F->ActiveControl(), C.Grid->InplaceEditor());
    c.Press(C);
    EXPECT_GE(C.Grid->Asked, 1);
    EXPECT_EQ(C.Ran, 2);
    const int asked = C.Grid->Asked;
    C.Grid->Accepts = false;
    C.Grid->ShowEditor();
    c.Press(C);
    EXPECT_GT(C.Grid->Asked, asked);
    EXPECT_EQ(C.Ran, 2);
    C.F->Hide();
  }
}

// A plain edit and a memo hold what was typed until they are left: a
// command that takes no focus, or the window closed from its frame, has them
// take it first as leaving them would (their exit runs, the focus stays),
// once per typing; without typing nothing runs. The exit runs before the
// command, so that the command sees the text taken; a close that the
// window's question refuses leaves the window open with the text.
TEST(EndTyping, AnEditOrAMemoTakesWhatWasTypedBeforeACommandOrTheWindowCloses) {
  const std::vector<TCommand> commands =
      NoFocusCommands({{"window closed", [](TCommandsForm& C) { C.F->Close(); }}});
  for (const bool memo : {false, true})
    for (const auto& c : commands) {
      SCOPED_TRACE(::testing::Message() << (memo ? "memo, " : "edit, ") << c.Name);
      TCommandsForm C;
      TCustomEdit* e = memo ? static_cast<TCustomEdit*>(new TMemo(C.F)) : new TEdit(C.F);
      e->SetParent(C.F);
      e->SetBounds(0, 170, 100, 60);
      // The text the exit took, and what the command saw taken.
      std::vector<std::string> taken;
      std::vector<size_t> seenByCommand;
      e->OnExit = [&](TObject*) {
        if (!e->Modified()) return;
        e->SetModified(false);
        taken.push_back(e->Text());
      };
      const auto command = [&](TObject*) {
        ++C.Ran;
        seenByCommand.push_back(taken.size());
      };
      C.ToolButton->OnClick = command;
      C.Save->OnClick = command;
      C.Run->OnExecute = command;
      bool closing = false;
      C.F->OnCloseQuery = [&](TObject*, bool& CanClose) {
        closing = true;
        seenByCommand.push_back(taken.size());
        CanClose = false;
      };
      C.F->Show();
      ASSERT_TRUE(zol::ClickControl(e));
      ASSERT_EQ(C.F->ActiveControl(), e);

      // Nothing typed: nothing taken.
      c.Press(C);
      EXPECT_TRUE(taken.empty());
      // Typed: taken once, before the command or the question.
      ASSERT_TRUE(zol::TypeText(e, "Rig build 2"));
      c.Press(C);
      EXPECT_EQ(taken, std::vector<std::string>{"Rig build 2"});
      EXPECT_EQ(seenByCommand, (std::vector<size_t>{0, 1}));
      EXPECT_EQ(C.F->ActiveControl(), e);
      EXPECT_EQ(C.Ran + (closing ? 2 : 0), 2);
      // Pressed again without typing: nothing taken again.
      c.Press(C);
      EXPECT_EQ(taken.size(), 1u);
      EXPECT_TRUE(C.F->Visible());
      C.F->Hide();
    }
}

TEST(EndTyping, OpeningASubMenuOrAFormWithoutFocusAsksNothing) {
  TCommandsForm C;
  C.F->Show();
  C.F->SetActiveControl(C.Edit);
  C.File->Click();
  EXPECT_EQ(C.Edit->Asked, 0);
  C.F->SetActiveControl(nullptr);
  C.Save->Click();
  EXPECT_EQ(C.Ran, 1);
  EXPECT_EQ(C.Edit->Asked, 0);
  C.F->Hide();
}

} // namespace
