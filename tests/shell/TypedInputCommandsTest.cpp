// What a user typed into the model window of the opened turbojet, or into a
// component form opened from its diagram, is never dropped by the commands
// that end the work: Ctrl+S and "&File > &Save Project" save it, "&File >
// &Close" and closing the window from its frame ask about it, and a run
// with F9 runs with it (the window knows it changed). The focus stays in
// the control typed into: the commands take no focus, so the control is
// asked for its text before each of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SampleModelWindow.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "source/components/Inlet.h"
#include "source/controls/CtrlForm.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ModelBuilder.h"
#include "vcl/NumFlds.h"
#include "vcl/TimeSeriesGrid.h"

using namespace zol::test;

namespace {

// What a command does with what was typed.
enum TOutcome {
  Saved,  // the project file holds it
  Asked,  // a question about unsaved changes keeps the window open
  RunWith // the run went ahead with the window knowing of the change
};

class TypedInputCommands : public TSampleModelWindow {
protected:
  TOpening Opening() const override {
    return {.Panes = {&TModelform::ModelNotesaqDockingControl}, .Node = "Steady state"};
  }

  struct TCommand {
    const char* Name;
    // Pressed as a user presses it, with the focus where the typing was.
    std::function<void(TypedInputCommands&)> Press;
    TOutcome Outcome;
  };
  // The commands that close the window come last: one that closed it
  // without a question would leave nothing to go on with.
  static std::vector<TCommand> Commands() {
    return {
        {"Ctrl+S",
         [](TypedInputCommands& T) { ASSERT_TRUE(zol::PressKey(T.Focused(), 'S', {ssCtrl})); },
         Saved},
        {"&Save Project",
         [](TypedInputCommands& T) { ASSERT_TRUE(T.Finder().Fire("&File > &Save Project")); },
         Saved},
        {"F9",
         [](TypedInputCommands& T) {
           uint16_t key = 0;
           TShiftState shift;
           ShortCutToKey(TextToShortCut("F9"), key, shift);
           ASSERT_TRUE(zol::PressKey(T.Focused(), key, shift));
         },
         RunWith},
        {"&Close", [](TypedInputCommands& T) { ASSERT_TRUE(T.Finder().Fire("&File > &Close")); },
         Asked},
        {"closing the window", [](TypedInputCommands& T) { T.m->Close(); }, Asked},
    };
  }

  TWinControl* Focused() const { return m->ActiveControl(); }

  // Presses the command and checks that Typed was kept as its outcome says.
  void Check(const TCommand& C, const std::string& Typed) {
    const std::string file = m->ProjectFileName;
    if (FileExists(file)) {
      ASSERT_TRUE(DeleteFile(file));
    }
    zol::ClearDialogLog();
    m->StatusBar->Panels(1)->Text = "";
    C.Press(*this);
    switch (C.Outcome) {
    case Saved:
      ASSERT_TRUE(FileExists(file)) << AllMessages();
      EXPECT_NE(ReadFileBytes(file).find(Typed), std::string::npos);
      break;
    case Asked: {
      bool asked = false;
      for (const zol::TDialogRecord& d : zol::DialogLog())
        asked = asked || (d.Kind == zol::dkMessage && d.Type == mtConfirmation);
      // (a window closed without one is gone: nothing more can be asked of it)
      ASSERT_TRUE(asked) << "closed without a question; " << AllMessages();
      EXPECT_TRUE(m->Modified || m->ProjectModified);
      EXPECT_FALSE(FileExists(file));
      break;
    }
    case RunWith:
      // (a steady state's status counts the steps it took)
      EXPECT_TRUE(m->StatusBar->Panels(1)->Text.rfind("Steady State after: ", 0) == 0 ||
                  m->StatusBar->Panels(1)->Text.rfind("Transient completed in: ", 0) == 0)
          << m->StatusBar->Panels(1)->Text << AllMessages();
      EXPECT_TRUE(m->Modified || m->ProjectModified);
      break;
    }
  }
};

} // namespace

// The notes of the "Model notes" pane, typed with the memo focused.
TEST_F(TypedInputCommands, TheModelNotesAreKeptByEveryCommand) {
  TMemo* memo = m->ModelNotesMemo;
  int n = 0;
  for (const TCommand& c : Commands()) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(Node("Steady state"), nullptr);
    Focus("Steady state");
    m->SetChangeStatus(false, TModelform::ctModel);
    m->ProjectModified = false;
    ASSERT_TRUE(zol::ClickControl(memo));
    ASSERT_EQ(Focused(), memo);
    const std::string typed = "Rig build " + std::to_string(++n);
    ASSERT_TRUE(zol::TypeText(memo, typed));
    ASSERT_FALSE(m->Modified || m->ProjectModified);
    Check(c, typed);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Focused(), memo);
    EXPECT_NE(m->NotesMemo.Text().find(typed), std::string::npos);
  }
}

// A numeric field, a grid cell being edited, a sticky note's text and the
// remarks memo of a component form, typed into and accepted with the form's
// OK: every command then keeps what was typed.
TEST_F(TypedInputCommands, WhatWasTypedOnAComponentFormIsKeptByEveryCommand) {
  struct TField {
    const char* Name;
    const char* Form;
    // The case the form is opened in.
    const char* Node;
    // Types Text into the field, leaving the focus there.
    std::function<void(TZOLcompform*, const std::string&)> Type;
    // The text the file holds for what was typed.
    std::function<std::string(int)> Text;
  };
  // A note's text is its form's remarks, as any component's.
  const auto typeRemarks = [](TZOLcompform* F, const std::string& T) {
    ShowPagesOf(F->Remarks);
    ASSERT_TRUE(zol::ClickControl(F->Remarks));
    ASSERT_TRUE(zol::TypeText(F->Remarks, T));
    ASSERT_EQ(F->ActiveControl(), F->Remarks);
  };
  const TField fields[] = {
      {"numeric field", "FuelControl", "Steady state",
       [](TZOLcompform* F, const std::string& T) {
         auto* c = dynamic_cast<TCtrlForm*>(F);
         ASSERT_NE(c, nullptr);
         ShowPagesOf(c->Input1);
         ASSERT_TRUE(zol::ClickControl(c->Input1));
         c->Input1->SelectAll();
         ASSERT_TRUE(zol::TypeText(c->Input1, T));
         ASSERT_EQ(F->ActiveControl(), c->Input1);
       },
       [](int i) { return "1.1" + std::to_string(i); }},
      {"grid cell being edited", "FuelControl", "Fuel step",
       [](TZOLcompform* F, const std::string& T) {
         auto* c = dynamic_cast<TCtrlForm*>(F);
         ASSERT_NE(c, nullptr);
         TNumGrid* g = c->TransGrid;
         ShowPagesOf(g);
         ASSERT_TRUE(zol::Reachable(g));
         g->SetCol(2);
         g->SetRow(1);
         F->SetActiveControl(g);
         g->ShowEditor();
         ASSERT_TRUE(g->EditorShowing());
         g->InplaceEditor()->SetText(T);
         ASSERT_EQ(F->ActiveControl(), g->InplaceEditor());
       },
       [](int i) { return "1.2" + std::to_string(i) + "5"; }},
      {"sticky note", "Reminder", "Steady state", typeRemarks,
       [](int i) { return "Check the bleeds " + std::to_string(i); }},
      {"remarks memo", "Compressor", "Steady state", typeRemarks,
       [](int i) { return "Remarks " + std::to_string(i); }},
  };
  // A note on the diagram of the base configuration, as the component bar
  // places one; the case below shows it.
  Focus("Base configuration");
  TModelBuilder builder(m);
  TZOLcompform* note = builder.Add("TStickyNoteForm", "Reminder");
  ASSERT_NE(note, nullptr) << AllMessages();
  note->Block()->SetBounds(300, 300, note->Block()->Width(), note->Block()->Height());
  ASSERT_TRUE(m->SaveNodeData());
  for (const TField& f : fields) {
    int n = 0;
    for (const TCommand& c : Commands()) {
      SCOPED_TRACE(::testing::Message() << f.Name << ", " << c.Name);
      Focus(f.Node);
      m->SetChangeStatus(false, TModelform::ctModel);
      m->ProjectModified = false;
      const std::string typed = f.Text(++n);
      OnComponentForm(f.Form, [&](TZOLcompform* F) {
        f.Type(F, typed);
        ASSERT_TRUE(TCaptionFinder(F).Fire("OK"));
        EXPECT_EQ(F->ModalResult(), mrOk);
      });
      EXPECT_TRUE(m->Modified || m->ProjectModified);
      m->SetActiveControl(m->ModelNotesMemo);
      Check(c, typed);
      if (HasFatalFailure()) return;
    }
  }
}
