// The test helper that presses what a window shows by its caption: it must
// press what a user can reach and refuse what a user cannot (a hidden or
// disabled control or item, a control in a hidden pane, a pop-up menu that
// no control owns, an item its menu hides when it opens), so that the
// windows' tables cannot pass through a handler nothing reaches.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "platform/ActnList.h"
#include "platform/Docking.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace zol::test {
namespace {

// A window with one of each kind of thing a user presses, and as many that
// a user cannot reach. Every press counts under its own name.
class TFinderForm : public TForm {
public:
  explicit TFinderForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Finder");
    Button("Ok", "&OK", this);
    Button("HiddenButton", "Hidden", this)->SetVisible(false);
    Button("OffButton", "Off", this)->SetEnabled(false);
    auto* closedPanel = new TPanel(this);
    closedPanel->SetName("ClosedPanel");
    closedPanel->SetParent(this);
    closedPanel->SetVisible(false);
    Button("Inner", "Inner", closedPanel);
    Pane = new TPanel(this);
    Pane->SetName("PaneBox");
    Pane->SetParent(this);
    Button("InPane", "In pane", Pane);
    // Two buttons of one caption, told apart by their parents.
    auto* left = new TPanel(this);
    left->SetName("Left");
    left->SetParent(this);
    Button("LeftApply", "&Apply", left);
    auto* right = new TPanel(this);
    right->SetName("Right");
    right->SetParent(this);
    Button("RightApply", "&Apply", right);

    Menu = new TMainMenu(this);
    TMenuItem* file = Item(Menu->Items(), "", "&File");
    Item(file, "Save", "&Save");
    Item(file, "", "-");
    Item(file, "DisabledItem", "Dis&abled")->SetEnabled(false);
    Item(file, "HiddenItem", "H&idden")->SetVisible(false);
    TMenuItem* hiddenSub = Item(file, "", "Hidden sub");
    hiddenSub->SetVisible(false);
    Item(hiddenSub, "UnderHidden", "Under hidden");
    // An item whose action refuses when brought up to date.
    auto* list = new TActionList(this);
    auto* refused = new TAction(this);
    refused->SetCaption("&Refused");
    refused->SetActionList(list);
    refused->OnUpdate = [refused](TObject*) { refused->SetEnabled(false); };
    refused->OnExecute = [this](TObject*) { ++Presses["Refused"]; };
    auto* viaAction = new TMenuItem(this);
    viaAction->SetAction(refused);
    file->Add(viaAction);

    // The pop-up of a shown edit: OnPopup hides one item and runs before
    // any item is pressed.
    Edit = new TEdit(this);
    Edit->SetName("Edit");
    Edit->SetParent(this);
    auto* pm = new TPopupMenu(this);
    Item(pm->Items(), "Paste", "&Paste");
    TMenuItem* hides = Item(pm->Items(), "HiddenOnPopup", "Hidden on pop-up");
    pm->OnPopup = [this, hides](TObject*) {
      ++Presses["OnPopup"];
      hides->SetVisible(false);
    };
    Edit->SetPopupMenu(pm);
    // A pop-up of a shown panel that closes at once.
    auto* shut = new TPanel(this);
    shut->SetName("Shut");
    shut->SetParent(this);
    auto* closing = new TPopupMenu(this);
    Item(closing->Items(), "Closed", "Closed");
    closing->OnPopup = [closing](TObject*) { closing->CloseMenu(); };
    shut->SetPopupMenu(closing);
    // A pop-up that no control owns.
    auto* orphan = new TPopupMenu(this);
    Item(orphan->Items(), "Orphan", "Orphan");
  }

  TButton* Button(const char* Name, const char* Caption, TWinControl* Parent) {
    auto* b = new TButton(this);
    b->SetName(Name);
    b->SetCaption(Caption);
    b->SetParent(Parent);
    b->SetBounds(0, 0, 75, 25);
    b->OnClick = [this, n = std::string(Name)](TObject*) { ++Presses[n]; };
    return b;
  }
  TMenuItem* Item(TMenuItem* Parent, const char* Name, const char* Caption) {
    auto* i = new TMenuItem(this);
    i->SetCaption(Caption);
    if (*Name) i->OnClick = [this, n = std::string(Name)](TObject*) { ++Presses[n]; };
    Parent->Add(i);
    return i;
  }

  TPanel* Pane = nullptr;
  TEdit* Edit = nullptr;
  std::map<std::string, int> Presses;
};

TEST(CaptionFinder, PressesWhatAUserReachesAndRefusesTheRest) {
  TFinderForm f(nullptr);
  TDockingManager dm(&f);
  TDockPane* pane = dm.AddPane("Pane", "Pane", false);
  pane->Content = f.Pane;
  TCaptionFinder finder(&f);
  finder.WithPanes(&dm);

  const struct {
    const char* Query;
    const char* Pressed; // "" when refused
  } rows[] = {
      {"&OK", "Ok"},
      {"OK", "Ok"},
      {"Left > Apply", "LeftApply"},
      {"&Right > &Apply", "RightApply"},
      {"&Apply", ""}, // two of them
      {"Hidden", ""},
      {"Off", ""},
      {"Inner", ""},
      {"In pane", ""}, // its pane is hidden
      {"&File > &Save", "Save"},
      {"Save", "Save"},
      {"Disabled", ""},
      {"Hidden", ""},
      {"Under hidden", ""},
      {"Refused", ""},
      {"&File", ""}, // a sub-menu, not a command
      {"Edit popup > &Paste", "Paste"},
      {"Paste", "Paste"},
      {"Hidden on pop-up", ""},
      {"Closed", ""},
      {"Orphan", ""},
      {"No such thing", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Query);
    f.Presses.clear();
    const ::testing::AssertionResult fired = finder.Fire(r.Query);
    const int total = [&] {
      int n = 0;
      for (const auto& [name, count] : f.Presses)
        if (name != "OnPopup") n += count;
      return n;
    }();
    if (*r.Pressed) {
      EXPECT_TRUE(fired);
      EXPECT_EQ(f.Presses[r.Pressed], 1);
      EXPECT_EQ(total, 1);
    } else {
      EXPECT_FALSE(fired);
      EXPECT_EQ(total, 0);
    }
  }

  // Shown, the pane's button is reached.
  dm.ShowPane(pane, true);
  f.Presses.clear();
  EXPECT_TRUE(finder.Fire("In pane"));
  EXPECT_EQ(f.Presses["InPane"], 1);
  // A pop-up item is pressed only after its menu opened.
  f.Presses.clear();
  EXPECT_TRUE(finder.Fire("&Paste"));
  EXPECT_EQ(f.Presses["OnPopup"], 1);
}

TEST(CaptionFinder, AFailureListsTheCaptionsSeen) {
  TFinderForm f(nullptr);
  const std::string msg = TCaptionFinder(&f).Fire("Missing").message();
  EXPECT_NE(msg.find("\"Missing\""), std::string::npos) << msg;
  for (const char* seen : {"\n  &OK", "\n  &File > &Save", "\n  Edit popup > &Paste",
                           "\n  Left > &Apply", "\n  PaneBox > In pane"})
    EXPECT_NE(msg.find(seen), std::string::npos) << seen << "\n" << msg;
  for (const char* unseen :
       {"\n  Hidden", "Off", "Orphan", "Refused", "Inner", "Dis&abled", "H&idden", "Under hidden"})
    EXPECT_EQ(msg.find(unseen), std::string::npos) << unseen << "\n" << msg;
  const std::string twice = TCaptionFinder(&f).Fire("Apply").message();
  EXPECT_NE(twice.find("names 2 items"), std::string::npos) << twice;
}

// What is connected to nothing is found but not pressed: a row pressing it
// would pass whatever the product did; LeftOut shows it beside its reason.
TEST(CaptionFinder, AnItemConnectedToNothingIsRefusedAndShownAsLeftOut) {
  TFinderForm f(nullptr);
  auto* bare = new TButton(&f);
  bare->SetName("Bare");
  bare->SetCaption("Bare");
  bare->SetParent(&f);
  auto* closes = new TButton(&f);
  closes->SetName("Closes");
  closes->SetCaption("Closes");
  closes->SetParent(&f);
  closes->ModalResult = mrOk;
  auto* list = new TActionList(&f);
  auto* idle = new TAction(&f);
  idle->SetCaption("Idle action");
  idle->SetActionList(list);
  auto* viaIdle = new TMenuItem(&f);
  viaIdle->SetAction(idle);
  TMenuItem* file = f.Menu->Items()->Items(0);
  file->Add(viaIdle);
  auto* plain = new TMenuItem(&f);
  plain->SetCaption("Plain item");
  file->Add(plain);
  auto* toggles = new TMenuItem(&f);
  toggles->SetCaption("Toggles");
  toggles->AutoCheck = true;
  file->Add(toggles);
  auto* check = new TCheckBox(&f);
  check->SetName("Check");
  check->SetCaption("Check");
  check->SetParent(&f);

  TCaptionFinder finder(&f);
  const struct {
    const char* Query;
    bool Connected;
  } rows[] = {
      {"Bare", false},   {"Idle action", false}, {"Plain item", false},   {"Closes", true},
      {"Toggles", true}, {"Check", true},        {"&File > &Save", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Query);
    ASSERT_TRUE(finder.CanFire(r.Query));
    const ::testing::AssertionResult fired = finder.Fire(r.Query);
    EXPECT_EQ(static_cast<bool>(fired), r.Connected);
    EXPECT_EQ(static_cast<bool>(finder.LeftOut(r.Query)), !r.Connected);
    if (!r.Connected) {
      EXPECT_NE(std::string(fired.message()).find("connected to nothing"), std::string::npos)
          << fired.message();
    }
  }
  // An item that is not there is not left out either.
  EXPECT_FALSE(finder.LeftOut("Hidden"));
  // The action gets its handler: pressed, it runs.
  int ran = 0;
  idle->OnExecute = [&ran](TObject*) { ++ran; };
  EXPECT_TRUE(finder.Fire("Idle action"));
  EXPECT_EQ(ran, 1);
}

// A glyph button shows no caption: it is known by its hint (the short part
// of it), else by its action's caption, and listed and pressed as any
// button; one that says nothing at all cannot be named.
TEST(CaptionFinder, AGlyphButtonIsKnownByItsHintOrItsAction) {
  TForm f(nullptr);
  auto* bar = new TPanel(&f);
  bar->SetName("Bar");
  bar->SetParent(&f);
  auto* list = new TActionList(&f);
  auto* act = new TAction(&f);
  act->SetActionList(list);
  act->SetCaption("&Refresh");
  std::map<std::string, int> pressed;
  act->OnExecute = [&](TObject*) { ++pressed["action"]; };
  const auto glyph = [&](const char* Name, const char* Hint) {
    auto* b = new TSpeedButton(&f);
    b->SetName(Name);
    b->SetParent(bar);
    b->SetHint(Hint);
    b->OnClick = [&pressed, Name](TObject*) { ++pressed[Name]; };
    return b;
  };
  glyph("InsertBtn", "Insert Row|Insert a row above the current one");
  glyph("MuteBtn", "");
  TSpeedButton* byAction = glyph("RefreshBtn", "");
  byAction->OnClick = nullptr;
  byAction->SetAction(act);
  TCaptionFinder finder(&f);
  EXPECT_EQ(finder.ButtonsAndItemsOnEveryPage(),
            (std::vector<std::string>{"Bar > Insert Row", "Bar > &Refresh"}));
  ASSERT_TRUE(finder.Fire("Insert Row"));
  ASSERT_TRUE(finder.Fire("Bar > Refresh"));
  EXPECT_EQ(pressed, (std::map<std::string, int>{{"InsertBtn", 1}, {"action", 1}}));
  EXPECT_FALSE(finder.Fire("MuteBtn"));
}

// A window's "offers nothing else" row names each path whole: a query given
// by the path's end only covers nothing, so that a new item whose path ends
// like a named one ("Help", "Delete") still shows up as having no row.
TEST(CaptionFinder, EveryPathNamedComparesWholePaths) {
  const std::vector<std::string> seen = {"&OK", "Left > &Apply", "&File > &Save",
                                         "Edit popup > &Paste"};
  const struct {
    std::vector<std::string> Queries;
    std::vector<const char*> Unnamed; // empty when all are named
  } rows[] = {
      {{"&OK", "Left > &Apply", "&File > &Save", "Edit popup > &Paste"}, {}},
      {{"OK", "Left > Apply", "File > Save", "Edit popup > Paste"}, {}},
      {{"OK", "&Apply", "&Save", "&Paste"},
       {"Left > &Apply", "&File > &Save", "Edit popup > &Paste"}},
      {{"&OK", "Left > &Apply", "&File > &Save", "popup > &Paste"}, {"Edit popup > &Paste"}},
      {{"&OK", "Left > &Apply", "&File > &Save > More", "Edit popup > &Paste"}, {"&File > &Save"}},
  };
  for (const auto& r : rows) {
    const ::testing::AssertionResult named = EveryPathNamed(seen, r.Queries);
    SCOPED_TRACE(named.message());
    EXPECT_EQ(static_cast<bool>(named), r.Unnamed.empty());
    const std::string listed = std::string(named.message()) + "\n";
    for (const char* p : r.Unnamed)
      EXPECT_NE(listed.find(std::string("\n  ") + p + "\n"), std::string::npos) << p;
  }
}

TEST(CaptionFinder, ADisabledWindowOffersNothing) {
  TFinderForm f(nullptr);
  f.SetEnabled(false);
  EXPECT_TRUE(TCaptionFinder(&f).Captions().empty());
  EXPECT_FALSE(TCaptionFinder(&f).Fire("OK"));
}

} // namespace
} // namespace zol::test
