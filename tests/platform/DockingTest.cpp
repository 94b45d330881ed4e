// The headless docking manager: layouts written and read back, the panes a
// layout leaves out, files that are no layout, and the notices its owner
// relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

struct TPaneRow {
  std::string Name;
  bool Visible, InLayout, Floating;
  int32_t Width;
  bool operator==(const TPaneRow&) const = default;
};

std::vector<TPaneRow> Rows(const TDockingManager& dm) {
  std::vector<TPaneRow> out;
  for (const auto& p : dm.Panes())
    out.push_back({p->Name, p->Visible, p->InLayout, p->Floating(), p->Width});
  return out;
}

void AddThree(TDockingManager& dm) {
  dm.AddPane("A", "Alpha", true);
  dm.AddPane("B", "Beta", false);
  dm.AddPane("C", "Gamma", true);
}

} // namespace

TEST(DockingManager, ALayoutSavedToAFileLoadsBackWithTheWindowPanesAndActivePane) {
  zol::test::TempDir dir;
  TForm form(nullptr);
  form.SetBounds(10, 20, 800, 600);
  TDockingManager dm(&form);
  AddThree(dm);
  dm.ShowPane(dm.FindPane("B"), true);
  dm.EndDrag(dm.FindPane("B"), dsFloating);
  dm.ResizePane(dm.FindPane("C"), 321, 99);
  dm.RemoveFromLayout(dm.FindPane("A"));
  dm.SetActivePane(dm.FindPane("C"));
  dm.SaveLayoutToFile(dir.File("l.xml"));
  const std::vector<TPaneRow> saved = Rows(dm);

  TForm form2(nullptr);
  TDockingManager dm2(&form2);
  AddThree(dm2);
  dm2.LoadLayoutFromFile(dir.File("l.xml"));
  EXPECT_EQ(Rows(dm2), saved);
  EXPECT_EQ(dm2.ActivePane(), dm2.FindPane("C"));
  EXPECT_EQ((std::vector<int32_t>{form2.Left(), form2.Top(), form2.Width(), form2.Height()}),
            (std::vector<int32_t>{10, 20, 800, 600}));
  EXPECT_EQ(dm2.FindPane("A")->StateName(), "Hidden");
  EXPECT_EQ(dm2.FindPane("B")->StateName(), "Floating");
  EXPECT_EQ(dm2.FindPane("C")->StateName(), "Docked");
  // Showing a pane taken out of the layout puts it back.
  dm2.ShowPane(dm2.FindPane("A"), true);
  EXPECT_TRUE(dm2.FindPane("A")->InLayout);
}

TEST(DockingManager, FilesThatAreNoLayoutRaiseAndLeaveTheLayoutAsItWas) {
  zol::test::TempDir dir;
  WriteFileBytes(dir.File("broken.xml"), "<Docking><Pane Name=\"A\"");
  WriteFileBytes(dir.File("other.xml"), "<Project><Pane Name=\"A\" Visible=\"0\"/></Project>");
  for (const std::string name : {"missing.xml", "broken.xml", "other.xml"}) {
    SCOPED_TRACE(name);
    TDockingManager dm;
    AddThree(dm);
    const std::vector<TPaneRow> before = Rows(dm);
    EXPECT_THROW(dm.LoadLayoutFromFile(dir.File(name)), EDockingError);
    EXPECT_EQ(Rows(dm), before);
  }
}

TEST(DockingManager, UnknownPanesAreIgnoredAndUnlistedOnesLeaveTheLayout) {
  zol::test::TempDir dir;
  WriteFileBytes(dir.File("l.xml"), "<Docking ActivePane=\"B\"><Pane Name=\"Z\"/>"
                                    "<Pane Name=\"b\" Visible=\"0\" Width=\"-5\"/></Docking>");
  TDockingManager dm;
  AddThree(dm);
  dm.SetActivePane(dm.FindPane("A"));
  dm.LoadLayoutFromFile(dir.File("l.xml"));
  EXPECT_EQ(Rows(dm), (std::vector<TPaneRow>{{"A", false, false, false, 200},
                                             {"B", false, true, false, 0},
                                             {"C", false, false, false, 200}}));
  // A hidden pane does not become active, and the old active pane left.
  EXPECT_EQ(dm.ActivePane(), nullptr);
}

TEST(DockingManager, NoticesReachTheOwner) {
  TDockingManager dm;
  AddThree(dm);
  std::vector<std::string> seen;
  dm.OnActivePaneChanged = [&](TDockPane* p) { seen.push_back("active " + p->Name); };
  dm.OnPaneShow = [&](TDockPane* p) { seen.push_back("show " + p->Name); };
  dm.OnStartDrag = [&](TDockPane* p) { seen.push_back("drag " + p->Name); };
  dm.OnEndDrag = [&](TDockPane* p) {
    seen.push_back("drop " + p->Name + (p->Floating() ? " floating" : " docked"));
  };
  dm.OnPaneResize = [&](TDockPane* p) { seen.push_back("size " + IntToStr(p->Width)); };
  dm.OnExitSizeMove = [&] { seen.push_back("window"); };
  dm.SetActivePane(dm.FindPane("B"));  // hidden: shown first
  dm.SetActivePane(dm.FindPane("B"));  // no change
  dm.ShowPane(dm.FindPane("A"), true); // already shown
  dm.StartDrag(dm.FindPane("C"));
  dm.EndDrag(dm.FindPane("C"), dsFloating);
  dm.ResizePane(dm.FindPane("C"), 50, 60);
  dm.ExitSizeMove();
  EXPECT_EQ(seen, (std::vector<std::string>{"show B", "active B", "drag C", "drop C floating",
                                            "size 50", "window"}));
  seen.clear();
  dm.Enabled = false;
  dm.ExitSizeMove();
  dm.ResizePane(dm.FindPane("C"), 70, 60);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(dm.FindPane("C")->Width, 70);
}
