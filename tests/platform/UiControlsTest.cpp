// The standard and common controls: check boxes and radio buttons, radio
// groups, combo and list boxes, check lists, memos, labels, page controls,
// date-time pickers; timers, actions, menus and the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/KindCast.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace {

// Lists derived from a control's children are kept while its stamp stays:
// every change of the children or their order gives a stamp never seen
// before, in any control; what leaves the children alone keeps it.
TEST(ChildList, EveryChangeOfTheChildrenGivesANewStamp) {
  TForm f(nullptr);
  auto* box = new TPanel(&f);
  box->SetParent(&f);
  auto* a = new TPanel(&f);
  auto* b = new TLabel(&f);
  std::set<uint64_t> seen{box->ControlsStamp()};
  struct TStep {
    const char* What;
    std::function<void()> Do;
    bool Changes;
  };
  const std::vector<TStep> steps{
      {"a added", [&] { a->SetParent(box); }, true},
      {"b added", [&] { b->SetParent(box); }, true},
      {"a added again", [&] { a->SetParent(box); }, false},
      {"a brought to front", [&] { a->BringToFront(); }, true},
      {"a sent to back", [&] { a->SendToBack(); }, true},
      {"a moved and resized", [&] { a->SetBounds(5, 5, 20, 20); }, false},
      {"b taken out", [&] { b->SetParent(nullptr); }, true},
      {"a freed", [&] { delete a; }, true},
  };
  for (const TStep& s : steps) {
    const uint64_t before = box->ControlsStamp();
    s.Do();
    if (s.Changes) {
      EXPECT_TRUE(seen.insert(box->ControlsStamp()).second) << s.What;
    } else {
      EXPECT_EQ(box->ControlsStamp(), before) << s.What;
    }
  }
  EXPECT_EQ(box->ControlCount(), 0);
  // A new control with children never repeats a stamp of another.
  auto* other = new TPanel(&f);
  b->SetParent(other);
  EXPECT_TRUE(seen.insert(other->ControlsStamp()).second);
  delete b;
}

// A component is taken as a control, and a control as a windowed one,
// exactly when its class is one. The windowed children alone stand in the
// tab order, and leave it however they go: freed, moved, or freed with
// their parent.
TEST(ChildList, WindowedChildrenAloneStandInTheTabOrderUntilTheyGo) {
  TForm f(nullptr);
  auto* box = new TPanel(&f);
  box->SetParent(&f);
  auto* edit = new TEdit(&f);
  edit->SetParent(box);
  auto* label = new TLabel(&f);
  label->SetParent(box);
  auto* inner = new TPanel(&f);
  inner->SetParent(box);
  auto* deep = new TEdit(&f);
  deep->SetParent(inner);
  for (TControl* c : std::initializer_list<TControl*>{&f, box, edit, label, inner, deep}) {
    EXPECT_EQ(c->AsWinControl(), KindCast<TWinControl>(c)) << c->ClassName();
    EXPECT_EQ(AsControl(c), c) << c->ClassName();
  }
  EXPECT_EQ(label->AsWinControl(), nullptr);
  TComponent plain(&f);
  EXPECT_EQ(AsControl(&plain), nullptr);
  EXPECT_EQ(AsControl(nullptr), nullptr);
  auto tabs = [&] {
    std::vector<TWinControl*> list;
    f.GetTabOrderList(list);
    return list;
  };
  using TList = std::vector<TWinControl*>;
  EXPECT_EQ(tabs(), (TList{box, edit, inner, deep}));
  delete edit;
  EXPECT_EQ(tabs(), (TList{box, inner, deep}));
  deep->SetParent(box);
  EXPECT_EQ(tabs(), (TList{box, inner, deep}));
  EXPECT_EQ(inner->ControlCount(), 0);
  deep->SetParent(inner);
  delete inner; // frees deep with it
  EXPECT_EQ(tabs(), (TList{box}));
  EXPECT_EQ(box->ControlCount(), 1);
}

TEST(Buttons, CheckBoxCyclesItsStatesAndReportsEveryChange) {
  TForm f(nullptr);
  auto* cb = new TCheckBox(&f);
  cb->SetParent(&f);
  std::vector<TCheckBoxState> seen;
  cb->OnClick = [&](TObject*) { seen.push_back(cb->State()); };
  zol::ClickControl(cb);
  zol::ClickControl(cb);
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked}));
  cb->AllowGrayed = true;
  seen.clear();
  zol::ClickControl(cb);
  zol::ClickControl(cb);
  zol::ClickControl(cb);
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  // Setting the state in code raises OnClick too; setting it unchanged does not.
  seen.clear();
  cb->SetChecked(true);
  cb->SetChecked(true);
  EXPECT_EQ(seen.size(), 1u);
  // Space toggles the focused box; a disabled box ignores clicks.
  cb->SetFocus();
  zol::PressKey(cb, VK_SPACE);
  EXPECT_FALSE(cb->Checked());
  cb->SetEnabled(false);
  EXPECT_FALSE(zol::ClickControl(cb));
  EXPECT_FALSE(cb->Checked());
}

TEST(Buttons, RadioButtonsOfOneParentExcludeEachOther) {
  TForm f(nullptr);
  auto* p1 = new TPanel(&f);
  p1->SetParent(&f);
  auto* a = new TRadioButton(&f);
  auto* b = new TRadioButton(&f);
  auto* other = new TRadioButton(&f);
  a->SetParent(p1);
  b->SetParent(p1);
  other->SetParent(&f);
  int clicksB = 0;
  b->OnClick = [&](TObject*) { ++clicksB; };
  a->SetChecked(true);
  other->SetChecked(true);
  zol::ClickControl(b);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(other->Checked()); // another parent
  EXPECT_EQ(clicksB, 1);
  zol::ClickControl(b); // already checked: nothing
  EXPECT_EQ(clicksB, 1);
}

TEST(Buttons, SpeedButtonClicksOnReleaseOverItAndKeepsGroupsDown) {
  TForm f(nullptr);
  auto* s = new TSpeedButton(&f);
  s->SetParent(&f);
  int clicks = 0;
  s->OnClick = [&](TObject*) { ++clicks; };
  s->MouseDown(mbLeft, {ssLeft}, 5, 5);
  EXPECT_TRUE(s->Pressed());
  EXPECT_TRUE(s->MouseCapture());
  s->MouseUp(mbLeft, {}, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(s->MouseCapture());
  s->MouseDown(mbLeft, {ssLeft}, 5, 5);
  s->MouseUp(mbLeft, {}, 500, 5); // released elsewhere
  EXPECT_EQ(clicks, 1);
  auto* t = new TSpeedButton(&f);
  t->SetParent(&f);
  s->GroupIndex = t->GroupIndex = 1;
  s->SetDown(true);
  t->SetDown(true);
  EXPECT_FALSE(s->Down());
  EXPECT_TRUE(t->Down());
  t->SetDown(false); // AllowAllUp is off: one stays down
  EXPECT_TRUE(t->Down());
}

TEST(RadioGroup, IndexIsClampedAndChangesRaiseOnClickOutsideLoading) {
  TForm f(nullptr);
  auto* g = new TRadioGroup(&f);
  g->SetParent(&f);
  g->Items()->SetText("Core first\nDuct first\nOther");
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  g->SetItemIndex(1);
  EXPECT_EQ(clicks, 1);
  g->SetItemIndex(7);
  EXPECT_EQ(g->ItemIndex(), 2);
  g->SetItemIndex(-1);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_EQ(clicks, 2); // no click for "none"
  g->SetItemIndex(2);
  g->Items()->Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1); // the last remaining item
  g->UserSelect(0);
  EXPECT_EQ(g->ItemIndex(), 0);
  EXPECT_EQ(clicks, 4);
}

TEST(RadioGroup, DesignedIndexIsTakenSilentlyWhileTheFormLoads) {
  struct TGroupForm : TForm {
    explicit TGroupForm(TComponent* o) : TForm(o) {
      Group = new TRadioGroup(this);
      Group->SetParent(this);
      Group->OnClick = [this](TObject*) { ++Clicks; };
      Group->SetItemIndex(1); // before the items, as a resource may give it
      Group->Items()->Add("a");
      Group->Items()->Add("b");
    }
    TRadioGroup* Group;
    int Clicks = 0;
  };
  auto* f = NewComponent<TGroupForm>(nullptr);
  EXPECT_EQ(f->Group->ItemIndex(), 1);
  EXPECT_EQ(f->Clicks, 0);
  delete f;
}

TEST(ParentForm, IsTheFormAtTheTopOfTheParentsWhereverTheControlMoves) {
  struct TOtherForm : TForm {
    using TForm::TForm;
  };
  TForm f(nullptr);
  TOtherForm g(nullptr);
  TPanel box(nullptr);
  auto* e = new TEdit(&box);
  e->SetParent(&box);
  // Asked again and again, as focus checks in a calculation do.
  for (int round = 0; round < 2; ++round) {
    box.SetParent(nullptr);
    EXPECT_EQ(GetParentForm(e), nullptr);
    EXPECT_EQ(GetParentForm(&box), nullptr);
    box.SetParent(&f);
    EXPECT_EQ(GetParentForm(e), &f);
    box.SetParent(&g);
    EXPECT_EQ(GetParentForm(e), static_cast<TCustomForm*>(&g));
  }
  EXPECT_EQ(GetParentForm(&g), static_cast<TCustomForm*>(&g));
  e->SetFocus();
  EXPECT_TRUE(e->Focused());
  box.SetParent(nullptr);
}

TEST(ComboBox, ItemIndexTextAndUserSelection) {
  TForm f(nullptr);
  auto* c = new TComboBox(&f);
  c->SetParent(&f);
  c->Items()->SetText("mxl\nxml\ntxt");
  c->SetItemIndex(1);
  EXPECT_EQ(c->Text(), "xml");
  c->SetItemIndex(5);
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->Text(), "");
  // A drop-down list takes only the texts of its items (any case).
  c->SetStyle(csDropDownList);
  c->SetText("TXT");
  EXPECT_EQ(c->ItemIndex(), 2);
  c->SetText("doc");
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "txt");
  // Items before the selection move it; deleting the selected item clears it.
  c->Items()->Insert(0, "first");
  EXPECT_EQ(c->ItemIndex(), 3);
  c->Items()->Delete(3);
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->Text(), "");
  // The user's pick: OnClick, then OnSelect (which replaces OnChange).
  std::vector<std::string> events;
  c->OnClick = [&](TObject*) { events.push_back("click " + c->Text()); };
  c->OnChange = [&](TObject*) { events.push_back("change"); };
  c->UserSelect(1);
  c->OnSelect = [&](TObject*) { events.push_back("select"); };
  c->UserSelect(2);
  EXPECT_EQ(events, (std::vector<std::string>{"click mxl", "change", "click xml", "select"}));
}

TEST(ComboBox, TypingInADropDownEditsTheTextAndFindsTheItem) {
  TForm f(nullptr);
  auto* c = new TComboBox(&f);
  c->SetParent(&f);
  c->Items()->SetText("alpha\nbeta");
  int changes = 0;
  c->OnChange = [&](TObject*) { ++changes; };
  f.Show(); // keys go to the focused control of the active form
  c->SetFocus();
  zol::TypeText(nullptr, "bet");
  EXPECT_EQ(c->Text(), "bet");
  EXPECT_EQ(c->ItemIndex(), -1);
  zol::TypeText(nullptr, "A");
  EXPECT_EQ(c->ItemIndex(), 1); // "betA" equals "beta" without regard to case
  EXPECT_EQ(changes, 4);
  zol::PressKey(nullptr, VK_UP);
  EXPECT_EQ(c->Text(), "alpha");
}

// A sorted list puts each added text after every item that does not sort
// behind it (case aside), so equal texts stay in the order they came; the
// selection moves with the items put before it.
TEST(ComboBox, SortedItemsGoInOrderAndEqualTextsKeepTheirOrder) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"empty then one", {"only"}},
      {"ascending", {"a", "b", "c", "d"}},
      {"descending", {"d", "c", "b", "a"}},
      {"case and duplicates",
       {"Mass flow", "mass flow", "N1", "alpha", "MASS FLOW", "n1", "Alpha", "beta", "N1"}},
      {"prefixes", {"T45", "T4", "T", "T451", "t4", "T45", "", "t"}},
      {"many outputs", {}},
  };
  for (const auto& [name, given] : cases) {
    std::vector<std::string> texts = given;
    if (texts.empty()) // a few hundred output names in no order, some twice
      for (int i = 0; i < 400; ++i)
        texts.push_back((i % 3 ? "W" : "w") + std::to_string((i * 7919) % 263));
    TForm f(nullptr);
    auto* c = new TComboBox(&f);
    c->SetParent(&f);
    c->SetSorted(true);
    c->Items()->Add("zzz"); // sorts behind every text here: the selection
    c->SetItemIndex(0);
    std::vector<std::string> expected;
    for (const std::string& t : texts) {
      const int at = c->Items()->Add(t);
      ASSERT_GE(at, 0) << name;
      EXPECT_EQ(c->Items()->Get(at), t) << name;
      // Where a stable sort by text (case aside) puts it: behind its equals.
      const auto place = std::upper_bound(
          expected.begin(), expected.end(), t,
          [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
      EXPECT_EQ(at, place - expected.begin()) << name << ": " << t;
      expected.insert(place, t);
    }
    expected.push_back("zzz");
    std::vector<std::string> got;
    for (int i = 0; i < c->Items()->Count(); ++i)
      got.push_back(c->Items()->Get(i));
    EXPECT_EQ(got, expected) << name;
    EXPECT_EQ(c->ItemIndex(), c->Items()->Count() - 1) << name;
  }
}

TEST(ListBoxes, SelectionFollowsItemsAndCheckStatesMoveWithThem) {
  TForm f(nullptr);
  auto* l = new TCheckListBox(&f);
  l->SetParent(&f);
  l->Items()->SetText("a\nb\nc");
  l->SetChecked(1, true);
  l->SetState(2, cbGrayed);
  l->Items()->Insert(0, "z");
  EXPECT_TRUE(l->Checked(2));
  EXPECT_EQ(l->State(3), cbGrayed);
  l->Items()->Delete(0);
  EXPECT_TRUE(l->Checked(1));
  EXPECT_EQ(l->State(0), cbUnchecked);
  int checks = 0;
  l->OnClickCheck = [&](TObject*) { ++checks; };
  l->AllowGrayed = true;
  l->UserToggle(0);
  EXPECT_EQ(l->State(0), cbGrayed);
  l->SetItemEnabled(0, false);
  l->UserToggle(0);
  EXPECT_EQ(l->State(0), cbGrayed);
  EXPECT_EQ(checks, 1);
  EXPECT_THROW(l->State(9), EListError);

  auto* lb = new TListBox(&f);
  lb->SetParent(&f);
  lb->Items()->SetText("x\ny\nz");
  lb->SetItemIndex(2);
  lb->Items()->Delete(0);
  EXPECT_EQ(lb->ItemIndex(), 1);
  int clicks = 0;
  lb->OnClick = [&](TObject*) { ++clicks; };
  // A click on the first row selects it.
  zol::ClickControlAt(lb, mbLeft, 5, lb->ItemHeight / 2);
  EXPECT_EQ(lb->ItemIndex(), 0);
  EXPECT_EQ(clicks, 1);
  lb->SetSorted(true);
  lb->Items()->Add("a");
  EXPECT_EQ(lb->Items()->Get(0), "a");
}

TEST(Memo, LinesAreAViewOfTheText) {
  TMemo m(nullptr);
  int changes = 0;
  m.OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(m.Lines()->Count(), 0);
  m.Lines()->Add("one");
  m.Lines()->Add("two");
  EXPECT_EQ(m.Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(m.Lines()->Count(), 2);
  m.SetText("a\nb"); // line breaks become CR LF
  EXPECT_EQ(m.Text(), "a\r\nb");
  EXPECT_EQ(m.Lines()->Count(), 2);
  m.Lines()->SetText("a\nb");
  EXPECT_EQ(m.Text(), "a\r\nb");
  m.Lines()->Add("c"); // after an unterminated last line
  EXPECT_EQ(m.Text(), "a\r\nb\r\nc");
  m.Lines()->Delete(2);
  EXPECT_EQ(m.Text(), "a\r\nb\r\n");
  m.Lines()->SetStrings(0, "A");
  EXPECT_EQ(m.Lines()->Get(0), "A");
  EXPECT_GE(changes, 6);
  TStringList copy;
  copy.Assign(m.Lines());
  EXPECT_EQ(copy.Count(), 2);
  // Typing Enter inserts a line break; Enter is not a dialog key here.
  m.SetText("");
  zol::TypeText(&m, "x\ry");
  EXPECT_EQ(m.Text(), "x\r\ny");
  EXPECT_THROW(m.Lines()->Get(5), EListError);
}

TEST(Label, AutoSizeFollowsTheCaptionAndRightAlignmentKeepsTheRightEdge) {
  TForm f(nullptr);
  auto* l = new TLabel(&f);
  l->SetParent(&f);
  l->SetLeft(100);
  l->SetCaption("Short");
  int32_t w1 = l->Width();
  l->SetCaption("A much longer caption");
  EXPECT_GT(l->Width(), w1);
  EXPECT_EQ(l->Left(), 100);
  l->SetCaption("&File");
  EXPECT_EQ(l->DisplayText(), "File");
  l->SetAlignment(taRightJustify);
  int32_t right = l->Left() + l->Width();
  l->SetCaption("x");
  EXPECT_EQ(l->Left() + l->Width(), right);
  int resizes = 0;
  l->OnResize = [&](TObject*) { ++resizes; };
  l->Font()->SetSize(16);
  EXPECT_EQ(resizes, 1);
}

// Controls that follow their parent's font (ParentFont) see every later
// change of it, down any depth, until their own font is changed; asking for
// the font to read it changes nothing; a control that leaves its parent
// keeps the font it followed, and one that comes to a parent takes its font,
// with a font change only when the font differs.
TEST(ParentFont, ChildrenFollowTheirParentsFontUntilTheyChangeTheirOwn) {
  TForm f(nullptr);
  f.Font()->SetSize(10);
  auto* panel = new TPanel(&f);
  panel->SetParent(&f);
  auto* label = new TLabel(&f);
  label->SetParent(panel);
  auto* reader = new TLabel(&f);
  reader->SetParent(panel);
  EXPECT_EQ(reader->Font()->Size(), 10); // read through its own font
  EXPECT_TRUE(reader->ParentFont());

  f.Font()->SetSize(14);
  for (TControl* c : {static_cast<TControl*>(panel), static_cast<TControl*>(label),
                      static_cast<TControl*>(reader)}) {
    EXPECT_EQ(c->CurrentFont().Size(), 14) << c->ClassName();
    EXPECT_EQ(c->Font()->Size(), 14) << c->ClassName();
    EXPECT_TRUE(c->ParentFont()) << c->ClassName();
  }

  // A font of its own: the parent and the siblings keep theirs.
  label->Font()->SetStyle(TFontStyles{fsBold});
  EXPECT_FALSE(label->ParentFont());
  EXPECT_FALSE(panel->CurrentFont().Style().Contains(fsBold));
  EXPECT_FALSE(f.Font()->Style().Contains(fsBold));
  EXPECT_FALSE(reader->CurrentFont().Style().Contains(fsBold));
  f.Font()->SetSize(20);
  EXPECT_EQ(label->CurrentFont().Size(), 14);
  EXPECT_EQ(reader->CurrentFont().Size(), 20);
  // Following again takes the parent's font whole.
  label->SetParentFont(true);
  EXPECT_EQ(label->CurrentFont().Size(), 20);
  EXPECT_FALSE(label->CurrentFont().Style().Contains(fsBold));
  // Turning ParentFont off keeps the font it followed, not the parent's later ones.
  label->SetParentFont(false);
  f.Font()->SetSize(22);
  EXPECT_EQ(label->CurrentFont().Size(), 20);

  // Leaving the parent keeps the followed font; a new parent's font is taken.
  auto* moved = new TLabel(&f);
  moved->SetParent(panel);
  moved->SetParent(nullptr);
  EXPECT_EQ(moved->CurrentFont().Size(), 22);
  EXPECT_TRUE(moved->ParentFont());
  TForm other(nullptr);
  moved->SetParent(&other);
  EXPECT_TRUE(moved->CurrentFont().SameAs(*other.Font()));
  moved->SetParent(nullptr);
  delete moved;
}

TEST(ParentFont, ComingToAParentChangesTheFontOnlyWhenItDiffers) {
  struct TCase {
    const char* What;
    int32_t ParentSize;
    bool Changes;
  };
  const TFont defaults;
  for (const TCase& c : {TCase{"same font", defaults.Size(), false},
                         TCase{"larger font", defaults.Size() + 4, true}}) {
    TForm f(nullptr);
    auto* panel = new TPanel(&f);
    panel->Font()->SetSize(c.ParentSize);
    // A box with a label inside: the label follows the box, which follows
    // the panel once it comes to it.
    auto* box = new TGroupBox(&f);
    auto* label = new TLabel(&f);
    label->SetParent(box);
    const int64_t boxBefore = box->InvalidateCount();
    const int64_t labelBefore = label->InvalidateCount();
    box->SetParent(panel);
    EXPECT_EQ(box->InvalidateCount() > boxBefore, c.Changes) << c.What;
    EXPECT_EQ(label->InvalidateCount() > labelBefore, c.Changes) << c.What;
    EXPECT_EQ(label->CurrentFont().Size(), c.ParentSize) << c.What;
  }
}

// A copy takes the font the source shows, followed or its own.
TEST(ParentFont, CopiesTakeTheFontTheSourceShows) {
  TForm f(nullptr);
  f.Font()->SetSize(13);
  auto* follows = new TLabel(&f);
  follows->SetParent(&f);
  auto* own = new TLabel(&f);
  own->SetParent(&f);
  own->Font()->SetColor(clRed);
  TForm other(nullptr);
  for (TLabel* src : {follows, own}) {
    auto* copy = new TLabel(&other);
    copy->CopyProperties(src);
    EXPECT_TRUE(copy->CurrentFont().SameAs(src->CurrentFont())) << src->ParentFont();
    EXPECT_EQ(copy->ParentFont(), src->ParentFont());
  }
}

// A label measures its text only when its bounds are read or it is painted;
// one that is watched (OnResize) measures at once. Both must end where the
// same steps put them, whichever was read in between.
TEST(Label, MeasuringPutOffEndsWhereMeasuringAtOnceDoes) {
  struct TStep {
    const char* What;
    std::function<void(TLabel*)> Do;
  };
  const std::vector<TStep> steps = {
      {"caption", [](TLabel* l) { l->SetCaption("A caption of some length"); }},
      {"font", [](TLabel* l) { l->Font()->SetSize(15); }},
      {"right alignment", [](TLabel* l) { l->SetAlignment(taRightJustify); }},
      {"captions in turn",
       [](TLabel* l) {
         l->SetCaption("x");
         l->SetCaption("&Longer again");
       }},
      {"moved", [](TLabel* l) { l->SetLeft(40); }},
      {"bounds given whole, then a caption",
       [](TLabel* l) {
         l->SetCaption("Replaced size");
         l->SetBounds(30, 12, 90, 20);
         l->SetCaption("Sized again");
       }},
      {"bounds given whole", [](TLabel* l) { l->SetBounds(30, 14, 95, 21); }},
      {"accelerators shown", [](TLabel* l) { l->SetShowAccelChar(false); }},
      {"parent font", [](TLabel* l) { l->Parent()->Font()->SetSize(9); }},
      {"left alignment, wrapped",
       [](TLabel* l) {
         l->SetAlignment(taLeftJustify);
         l->SetWordWrap(true);
         l->SetCaption("Several words that wrap in a narrow label");
       }},
      {"not sized", [](TLabel* l) { l->SetAutoSize(false); }},
  };
  for (bool readBetween : {false, true}) {
    TForm f(nullptr);
    auto* watched = new TLabel(&f);
    auto* lazy = new TLabel(&f);
    for (TLabel* l : {watched, lazy}) {
      l->SetParent(&f);
      l->SetBounds(120, 10, 60, 17);
    }
    watched->OnResize = [](TObject*) {};
    for (const TStep& step : steps) {
      step.Do(watched);
      step.Do(lazy);
      if (readBetween || &step == &steps.back()) {
        SCOPED_TRACE(std::string(step.What) + (readBetween ? ", read at each step" : ""));
        EXPECT_EQ(lazy->BoundsRect(), watched->BoundsRect());
      }
    }
    // Painting works out what was put off.
    lazy->SetCaption("Painted");
    watched->SetCaption("Painted");
    f.PaintToBitmap();
    EXPECT_EQ(lazy->BoundsRect(), watched->BoundsRect());
  }
}

// A label given its bounds whole before its size stops following its text
// (as the diagram's number labels are made) measures no text at all.
TEST(Label, BoundsGivenWholeReplaceASizePutOffWithoutMeasuring) {
  zol::ReleaseTextMeasuring();
  const uint64_t before = zol::TextMeasureCount();
  TForm f(nullptr);
  auto* l = new TLabel(&f);
  l->SetParent(&f);
  l->SetCaption("12");
  l->SetBounds(40, 0, 30, 24);
  l->SetAutoSize(false);
  l->SetAlignment(taRightJustify);
  l->Font()->SetSize(12);
  EXPECT_EQ(l->BoundsRect(), Bounds(40, 0, 30, 24));
  EXPECT_EQ(zol::TextMeasureCount(), before);
}

// A form with two pages; a field on the first page refuses to let go.
struct TPagesForm : TForm {
  explicit TPagesForm(TComponent* o) : TForm(o) {
    Pages = new TPageControl(this);
    Pages->SetParent(this);
    Pages->SetAlign(alClient);
    First = new TTabSheet(this);
    First->SetPageControl(Pages);
    First->SetCaption("General");
    Second = new TTabSheet(this);
    Second->SetPageControl(Pages);
    Second->SetCaption("Design");
    Field = new TEdit(this);
    Field->SetParent(First);
    Field->OnExit = [this](TObject*) {
      if (!Valid) Field->SetFocus();
    };
    Other = new TEdit(this);
    Other->SetParent(Second);
  }
  TPageControl* Pages;
  TTabSheet* First;
  TTabSheet* Second;
  TEdit* Field;
  TEdit* Other;
  bool Valid = true;
};

TEST(PageControl, OnlyTheActivePageIsVisibleAndUserChangesAskFirst) {
  auto* f = NewComponent<TPagesForm>(nullptr);
  EXPECT_EQ(f->Pages->ActivePage(), f->First); // the first page added
  EXPECT_TRUE(f->First->Visible());
  EXPECT_FALSE(f->Second->Visible());
  EXPECT_FALSE(f->Other->CanFocus()); // on a hidden page
  std::vector<std::string> events;
  bool allow = false;
  f->Pages->OnChanging = [&](TObject*, bool& a) {
    events.push_back("changing");
    a = allow;
  };
  f->Pages->OnChange = [&](TObject*) { events.push_back("change"); };
  EXPECT_FALSE(f->Pages->ClickTab(f->Second));
  allow = true;
  EXPECT_TRUE(f->Pages->ClickTab(1));
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changing", "change"}));
  EXPECT_TRUE(f->Second->Visible());
  EXPECT_FALSE(f->First->Visible());
  // In code: no events.
  f->Pages->SetActivePage(f->First);
  EXPECT_EQ(events.size(), 3u);
  // A field that keeps the focus keeps its page.
  f->Field->SetFocus();
  f->Valid = false;
  EXPECT_FALSE(f->Pages->ClickTab(f->Second));
  EXPECT_EQ(f->Pages->ActivePage(), f->First);
  f->Valid = true;
  EXPECT_TRUE(f->Pages->ClickTab(f->Second));
  EXPECT_TRUE(f->Other->Focused()); // the focus went to the new page's first control
  // Hiding the active page's tab activates another; tab indexes skip hidden tabs.
  f->Second->SetTabVisible(false);
  EXPECT_EQ(f->Pages->ActivePage(), f->First);
  EXPECT_EQ(f->Second->TabIndex(), -1);
  f->First->SetTabVisible(false);
  EXPECT_EQ(f->Pages->ActivePage(), nullptr);
  f->Second->SetPageIndex(0);
  EXPECT_EQ(f->Pages->Pages(0), f->Second);
  delete f->First; // a page that goes away leaves the control
  EXPECT_EQ(f->Pages->PageCount(), 1);
  delete f;
}

// A page's place below the tab row needs the row's height, a text measure:
// a page that nothing watches works it out when its bounds are first read.
// Step by step, such a page ends where a page watched (OnResize), which is
// placed at once, does, and so do the children on it.
TEST(PageControl, PagesPlacedLaterEndWhereTheyArePlacedAtOnce) {
  struct TSide {
    TForm* Form = nullptr;
    TPageControl* Pages = nullptr;
    TTabSheet* Page = nullptr;
  };
  struct TStep {
    const char* What;
    std::function<void(TSide&)> Do;
  };
  const std::vector<TStep> steps = {
      {"resized", [](TSide& s) { s.Pages->SetBounds(10, 20, 300, 240); }},
      {"an anchored field",
       [](TSide& s) {
         auto* e = new TEdit(s.Form);
         e->SetName("Anchored");
         e->SetParent(s.Page);
         e->SetBounds(200, 30, 60, 21);
         e->SetAnchors({akRight, akBottom});
       }},
      {"resized with it", [](TSide& s) { s.Pages->SetBounds(10, 20, 360, 300); }},
      {"font", [](TSide& s) { s.Pages->Font()->SetSize(14); }},
      {"colour only", [](TSide& s) { s.Pages->Font()->SetColor(clRed); }},
      {"a page added",
       [](TSide& s) {
         auto* t = new TTabSheet(s.Form);
         t->SetPageControl(s.Pages);
       }},
      {"fixed tab height", [](TSide& s) { s.Pages->TabHeight = 30; }},
      {"resized again", [](TSide& s) { s.Pages->SetBounds(0, 0, 250, 200); }},
      {"an aligned panel",
       [](TSide& s) {
         auto* p = new TPanel(s.Form);
         p->SetName("Aligned");
         p->SetParent(s.Page);
         p->SetAlign(alTop);
       }},
      {"tab height from the font", [](TSide& s) { s.Pages->TabHeight = 0; }},
      {"resized last", [](TSide& s) { s.Pages->SetBounds(0, 0, 280, 220); }},
  };
  auto children = [](TSide& s) {
    std::vector<TRect> r;
    for (int i = 0; i < s.Page->ControlCount(); ++i)
      r.push_back(s.Page->Controls(i)->BoundsRect());
    return r;
  };
  for (bool readBetween : {false, true}) {
    TSide watched, lazy;
    for (TSide* s : {&watched, &lazy}) {
      s->Form = new TForm(nullptr);
      s->Pages = new TPageControl(s->Form);
      s->Pages->SetParent(s->Form);
      s->Page = new TTabSheet(s->Form);
      if (s == &watched) s->Page->OnResize = [](TObject*) {};
      s->Page->SetPageControl(s->Pages);
    }
    for (const TStep& step : steps) {
      step.Do(watched);
      step.Do(lazy);
      if (readBetween || &step == &steps.back()) {
        SCOPED_TRACE(std::string(step.What) + (readBetween ? ", read at each step" : ""));
        EXPECT_EQ(lazy.Page->BoundsRect(), watched.Page->BoundsRect());
        EXPECT_EQ(lazy.Page->ClientRect(), watched.Page->ClientRect());
        EXPECT_EQ(children(lazy), children(watched));
      }
    }
    // A page that leaves keeps the place it had.
    for (TSide* s : {&watched, &lazy})
      s->Page->SetParent(s->Form);
    EXPECT_EQ(lazy.Page->BoundsRect(), watched.Page->BoundsRect());
    delete watched.Form;
    delete lazy.Form;
  }
}

// Building a form of pages and fields measures no text (the font machinery
// is not started); reading a page's height, or painting, does. A handler set
// on a page afterwards sees the next change of its size.
TEST(PageControl, BuildingPagesMeasuresNoTextUntilASizeIsRead) {
  zol::ReleaseTextMeasuring();
  const uint64_t before = zol::TextMeasureCount();
  auto* f = NewComponent<TPagesForm>(nullptr);
  f->Field->SetBounds(8, 8, 120, 21);
  f->Other->SetLeft(f->Field->Left() + f->Field->Width() + 4);
  EXPECT_EQ(f->First->ClientWidth(), f->Pages->Width() - 8);
  EXPECT_EQ(f->Other->Left(), 132);
  EXPECT_EQ(zol::TextMeasureCount(), before);
  const int32_t height = f->First->Height();
  EXPECT_GT(zol::TextMeasureCount(), before);
  TCanvas measure;
  measure.SetFont(f->Pages->Font());
  EXPECT_EQ(f->First->Top(), measure.TextHeight("Wg") + 8 + 4);
  EXPECT_EQ(height, f->Pages->Height() - 8 - (measure.TextHeight("Wg") + 8));
  int resizes = 0;
  f->Second->OnResize = [&](TObject*) { ++resizes; };
  f->SetHeight(f->Height() + 10); // the page control fills the form
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(f->Second->Height(), height + 10);
  delete f;
}

// A group box places its children below its caption, whose height is a text
// measure: the layout of a single list that nothing watches waits until a
// size is read, and ends where the layout done at once (a box watched by
// OnResize) does, in the font it was asked in.
TEST(GroupBox, ALayoutThatWaitsEndsWhereALayoutAtOnceDoes) {
  struct TSide {
    TGroupBox* Box = nullptr;
    TListBox* List = nullptr;
  };
  struct TStep {
    const char* What;
    std::function<void(TSide&)> Do;
  };
  const std::vector<TStep> steps = {
      {"font", [](TSide& s) { s.Box->Font()->SetSize(16); }},
      {"border", [](TSide& s) { s.Box->SetBorderWidth(3); }},
      {"font again", [](TSide& s) { s.Box->Font()->SetSize(9); }},
      {"resized", [](TSide& s) { s.Box->SetBounds(10, 10, 260, 150); }},
      {"list hidden and shown",
       [](TSide& s) {
         s.List->SetVisible(false);
         s.List->SetVisible(true);
       }},
      {"a second aligned control",
       [](TSide& s) {
         auto* m = new TMemo(s.Box->Owner());
         m->SetParent(s.Box);
         m->SetBounds(0, 0, 50, 30);
         m->SetAlign(alTop);
       }},
  };
  for (bool readBetween : {false, true}) {
    TForm f(nullptr);
    zol::ReleaseTextMeasuring();
    const uint64_t before = zol::TextMeasureCount();
    TSide watched, lazy;
    for (TSide* s : {&lazy, &watched}) {
      s->Box = new TGroupBox(&f);
      s->Box->SetParent(&f);
      s->Box->SetBounds(10, 10, 200, 120);
      s->Box->SetCaption("Items");
      if (s == &watched) s->Box->OnResize = [](TObject*) {};
      s->List = new TListBox(&f);
      s->List->SetParent(s->Box);
      s->List->SetAlign(alClient);
      s->Box->Font()->SetSize(12);
      // The lazy box's layout has measured nothing.
      if (s == &lazy) {
        EXPECT_EQ(zol::TextMeasureCount(), before);
      }
    }
    for (const TStep& step : steps) {
      step.Do(watched);
      step.Do(lazy);
      if (readBetween || &step == &steps.back()) {
        SCOPED_TRACE(std::string(step.What) + (readBetween ? ", read at each step" : ""));
        EXPECT_EQ(lazy.List->BoundsRect(), watched.List->BoundsRect());
        EXPECT_EQ(lazy.Box->BoundsRect(), watched.Box->BoundsRect());
      }
    }
  }
}

// Events are set, copied, cleared and called as the functions they hold.
TEST(ControlEvents, SetCopiedClearedAndCalled) {
  TForm f(nullptr);
  auto* a = new TEdit(&f);
  auto* b = new TEdit(&f);
  a->SetParent(&f);
  b->SetParent(&f);
  std::vector<std::string> calls;
  EXPECT_FALSE(a->OnClick);
  EXPECT_TRUE(a->OnClick == nullptr);
  a->OnClick = [&](TObject* s) { calls.push_back(static_cast<TControl*>(s)->Name() + " click"); };
  a->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) {
    calls.push_back("key");
    Key = 0;
  };
  a->SetName("A");
  b->SetName("B");
  b->CopyProperties(a);
  a->OnClick = nullptr;
  a->Click();
  b->Click();
  uint16_t key = VK_F2;
  b->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  const TNotifyEvent held = b->OnClick;
  held(a);
  EXPECT_EQ(calls, (std::vector<std::string>{"B click", "key", "A click"}));
  EXPECT_THROW(a->OnClick(a), std::bad_function_call);
  b->OnClick = TNotifyEvent();
  EXPECT_FALSE(b->OnClick);
}

// A handler belongs to the one event of the one control it was given to: the
// other events of the control and the same event of its neighbours stay
// unset, and a control made where a freed one lay (the same address, as the
// allocator likes to give it) starts with no handler and takes a new one.
TEST(ControlEvents, AHandlerBelongsToItsEventAndGoesWithItsControl) {
  TForm f(nullptr);
  std::vector<std::string> calls;
  std::vector<TEdit*> edits;
  for (int i = 0; i < 40; ++i) {
    auto* e = new TEdit(&f);
    e->SetName("E" + std::to_string(i));
    if (i % 3 == 0)
      e->OnChange = [&calls, i](TObject*) { calls.push_back("change " + std::to_string(i)); };
    edits.push_back(e);
  }
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bool(edits[i]->OnChange), i % 3 == 0);
    EXPECT_FALSE(edits[i]->OnClick);
    EXPECT_FALSE(edits[i]->OnEnter);
    edits[i]->SetText("x");
  }
  EXPECT_EQ(calls.size(), 14u);
  EXPECT_EQ(calls.front(), "change 0");
  EXPECT_EQ(calls.back(), "change 39");
  // Freed with their handlers set, then made again, again and again.
  for (int round = 0; round < 3; ++round) {
    calls.clear();
    for (TEdit*& e : edits) {
      delete e;
      e = new TEdit(&f);
      EXPECT_FALSE(e->OnChange);
      e->SetText("y");
    }
    EXPECT_TRUE(calls.empty());
    edits[5]->OnChange = [&calls](TObject*) { calls.push_back("new"); };
    edits[5]->SetText("z");
    EXPECT_EQ(calls, std::vector<std::string>{"new"});
  }
}

TEST(DateTimePicker, DatePartsAndUserChanges) {
  TDateTimePicker p(nullptr);
  p.SetDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 30, 0, 0));
  p.SetDate(EncodeDate(2023, 1, 2));
  EXPECT_DOUBLE_EQ(p.DateTime(), EncodeDate(2023, 1, 2) + EncodeTime(13, 30, 0, 0));
  p.SetTime(EncodeTime(6, 0, 0, 0));
  EXPECT_DOUBLE_EQ(p.DateTime(), EncodeDate(2023, 1, 2) + EncodeTime(6, 0, 0, 0));
  EXPECT_EQ(p.DisplayText(), "1/2/2023");
  p.Format = "yyyy-mm-dd";
  EXPECT_EQ(p.DisplayText(), "2023-01-02");
  int changes = 0;
  p.OnChange = [&](TObject*) { ++changes; };
  p.SetDateTime(1);
  EXPECT_EQ(changes, 0);
  p.UserSetDateTime(2);
  EXPECT_EQ(changes, 1);
}

// The month calendar: opened and closed by Alt+Down, in code, by Enter or
// Escape and by leaving the picker; while open the arrow keys move the date
// through the calendar, while closed they change nothing and stay with the
// picker rather than move the focus.
TEST(DateTimePicker, TheCalendarDropsDownAndTakesTheArrowKeysWhileOpen) {
  TForm f(nullptr);
  auto* p = new TDateTimePicker(&f);
  p->SetParent(&f);
  auto* other = new TEdit(&f);
  other->SetParent(&f);
  const TDateTime day = EncodeDate(2023, 1, 10);
  p->SetDateTime(day);
  int drops = 0, closes = 0, changes = 0;
  p->OnDropDown = [&](TObject*) { ++drops; };
  p->OnCloseUp = [&](TObject*) { ++closes; };
  p->OnChange = [&](TObject*) { ++changes; };
  f.SetActiveControl(p);

  struct TRow {
    uint16_t Key;
    TShiftState Shift;
    bool DroppedBefore, DroppedAfter;
    double DaysMoved;
  };
  const TRow rows[] = {
      {VK_DOWN, {}, false, false, 0},     {VK_UP, {}, false, false, 0},
      {VK_DOWN, {ssAlt}, false, true, 0}, {VK_DOWN, {}, true, true, 7},
      {VK_UP, {}, true, true, -7},        {VK_LEFT, {}, true, true, -1},
      {VK_RIGHT, {}, true, true, 1},      {VK_RETURN, {}, true, false, 0},
      {VK_ESCAPE, {}, true, false, 0},    {VK_DOWN, {ssAlt}, true, false, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Key << (r.DroppedBefore ? " open" : " closed"));
    p->SetDroppedDown(r.DroppedBefore);
    const TDateTime before = p->DateTime();
    const int changed = changes;
    ASSERT_TRUE(zol::PressKey(p, r.Key, r.Shift));
    EXPECT_EQ(p->DroppedDown(), r.DroppedAfter);
    EXPECT_DOUBLE_EQ(p->DateTime() - before, r.DaysMoved);
    EXPECT_EQ(changes - changed, r.DaysMoved != 0 ? 1 : 0);
    EXPECT_EQ(f.ActiveControl(), p);
  }
  // Each change of state is told once.
  drops = closes = 0;
  p->SetDroppedDown(true);
  p->SetDroppedDown(true);
  EXPECT_EQ(drops, 1);
  // Leaving the picker closes the calendar.
  f.SetActiveControl(other);
  EXPECT_FALSE(p->DroppedDown());
  EXPECT_EQ(closes, 1);
}

struct TimerTest : ::testing::Test {
  TimerTest() { zol::UseFakeTimerClock(true); }
  ~TimerTest() override { zol::UseFakeTimerClock(false); }
};

TEST_F(TimerTest, FiresOnlyWhenMessagesAreProcessedAndTheIntervalHasPassed) {
  auto* t = new TTimer(nullptr);
  int ticks = 0;
  t->OnTimer = [&](TObject*) { ++ticks; };
  t->SetInterval(400);
  zol::AdvanceFakeTimerClock(399);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 0);
  zol::AdvanceFakeTimerClock(1);
  EXPECT_EQ(ticks, 0); // time alone fires nothing
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 1);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 1);
  zol::AdvanceFakeTimerClock(5000); // late: one tick, not twelve
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 2);
  // A new interval restarts the count: the repeat pattern 400 ms, then 100 ms.
  t->OnTimer = [&](TObject* s) {
    ++ticks;
    static_cast<TTimer*>(s)->SetInterval(100);
  };
  t->SetInterval(400);
  zol::AdvanceFakeTimerClock(400);
  Application->ProcessMessages();
  zol::AdvanceFakeTimerClock(100);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 4);
  t->SetEnabled(false);
  zol::AdvanceFakeTimerClock(1000);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 4);
  // A timer may free itself from its own event.
  t->SetEnabled(true);
  t->OnTimer = [&](TObject* s) {
    ++ticks;
    delete static_cast<TTimer*>(s);
  };
  zol::AdvanceFakeTimerClock(100);
  Application->ProcessMessages();
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 5);
}

// An exception from a timer's event reaches the caller of ProcessMessages;
// that timer and the others keep firing at later calls.
TEST_F(TimerTest, AnEventThatThrowsLeavesTheTimersRunning) {
  TComponent owner(nullptr);
  auto* failing = new TTimer(&owner);
  auto* other = new TTimer(&owner);
  failing->SetInterval(100);
  other->SetInterval(100);
  int failingTicks = 0, otherTicks = 0;
  bool fail = true;
  failing->OnTimer = [&](TObject*) {
    ++failingTicks;
    if (fail) throw Exception("tick failed");
  };
  other->OnTimer = [&](TObject*) { ++otherTicks; };
  zol::AdvanceFakeTimerClock(100);
  EXPECT_THROW(Application->ProcessMessages(), Exception);
  EXPECT_EQ(failingTicks, 1);
  // The other timer, left out of the failed round, fires at the next call.
  Application->ProcessMessages();
  EXPECT_EQ(otherTicks, 1);
  fail = false;
  zol::AdvanceFakeTimerClock(100);
  Application->ProcessMessages();
  EXPECT_EQ(failingTicks, 2);
  EXPECT_EQ(otherTicks, 2);
  // Deferred releases still run after the failure too.
  struct Flagged : TComponent {
    bool& Freed;
    explicit Flagged(bool& f) : TComponent(nullptr), Freed(f) {}
    ~Flagged() override { Freed = true; }
  };
  bool freed = false;
  Application->Release(new Flagged(freed));
  Application->ProcessMessages();
  EXPECT_TRUE(freed);
}

TEST(Actions, ExecuteUpdatesFirstAndClientsFollowTheAction) {
  TForm f(nullptr);
  auto* list = new TActionList(&f);
  auto* act = new TAction(&f);
  act->SetActionList(list);
  act->SetCaption("&Save");
  act->SetShortCut(ShortCut('S', {ssCtrl}));
  bool canSave = false;
  int saved = 0;
  act->OnUpdate = [&](TObject*) { act->SetEnabled(canSave); };
  act->OnExecute = [&](TObject*) { ++saved; };
  auto* button = new TButton(&f);
  button->SetParent(&f);
  button->SetAction(act);
  auto* menu = new TMainMenu(&f);
  auto* item = new TMenuItem(&f);
  menu->Items()->Add(item);
  item->SetAction(act);
  EXPECT_EQ(button->Caption(), "&Save");
  EXPECT_EQ(item->ShortCut(), ShortCut('S', {ssCtrl}));

  EXPECT_FALSE(act->Execute()); // the update disables it
  EXPECT_FALSE(button->Enabled());
  EXPECT_FALSE(item->Enabled());
  canSave = true;
  EXPECT_TRUE(act->Execute());
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(button->Enabled());
  zol::ClickControl(button);
  EXPECT_EQ(act->ActionComponent, button);
  item->Click();
  EXPECT_EQ(saved, 3);
  // The shortcut works on the form that owns the list.
  f.Show();
  zol::PressKey(&f, 'S', {ssCtrl});
  EXPECT_EQ(saved, 4);
  // The list may handle execution for its actions.
  list->OnExecute = [](TBasicAction*, bool& handled) { handled = true; };
  act->Execute();
  EXPECT_EQ(saved, 4);
  // A freed action leaves its clients alone.
  delete act;
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(item->Action(), nullptr);
  zol::ClickControl(button);
}

TEST(Actions, AutoCheckAndGroups) {
  TActionList list(nullptr);
  TAction a(nullptr), b(nullptr);
  a.SetActionList(&list);
  b.SetActionList(&list);
  a.GroupIndex = b.GroupIndex = 1;
  a.AutoCheck = b.AutoCheck = true;
  a.OnExecute = b.OnExecute = [](TObject*) {};
  a.Execute();
  EXPECT_TRUE(a.Checked());
  b.Execute();
  EXPECT_TRUE(b.Checked());
  EXPECT_FALSE(a.Checked());
  b.Execute(); // a checked group member stays checked
  EXPECT_TRUE(b.Checked());
  EXPECT_EQ(list.ActionCount(), 2);
}

TEST(Menus, ShortCutTextAndItemTrees) {
  struct Case {
    TShortCut Sc;
    const char* Text;
  };
  const Case cases[] = {{ShortCut('C', {ssCtrl}), "Ctrl+C"},
                        {ShortCut(VK_DELETE, {ssShift}), "Shift+Del"},
                        {ShortCut(VK_F5, {}), "F5"},
                        {ShortCut('N', {ssShift, ssCtrl, ssAlt}), "Shift+Ctrl+Alt+N"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.Sc), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Sc);
  }
  EXPECT_EQ(TextToShortCut("ctrl+c"), ShortCut('C', {ssCtrl}));
  EXPECT_EQ(TextToShortCut("Hyper+Q"), scNone);

  TPopupMenu popup(nullptr);
  auto* file = new TMenuItem(nullptr);
  file->SetCaption("&File");
  popup.Items()->Add(file);
  auto* r1 = new TMenuItem(nullptr);
  auto* r2 = new TMenuItem(nullptr);
  r1->RadioItem = r2->RadioItem = true;
  file->Add(r1);
  file->Add(r2);
  r1->SetChecked(true);
  r2->SetChecked(true);
  EXPECT_FALSE(r1->Checked());
  EXPECT_EQ(popup.Items()->Find("file"), file);
  EXPECT_EQ(r2->MenuIndex(), 1);
  delete r1; // leaves the tree
  EXPECT_EQ(file->Count(), 1);

  TForm f(nullptr);
  auto* panel = new TPanel(&f);
  panel->SetParent(&f);
  panel->SetPopupMenu(&popup);
  int pops = 0;
  popup.OnPopup = [&](TObject*) { ++pops; };
  zol::ClickControlAt(panel, mbRight, 3, 4);
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(popup.PopupComponent, panel);
}

TEST(Clipboard, TextFormatsAndPicture) {
  TClipboard* c = Clipboard();
  c->SetAsText("first");
  c->SetBuffer(RegisterClipboardFormat("ZOL component"), "bytes");
  EXPECT_FALSE(c->HasFormat(CF_TEXT)); // setting data replaces what was held
  c->Open();
  c->SetAsText(std::string("a\tb\r\n", 5) + std::string(1, '\0'));
  c->SetBuffer(RegisterClipboardFormat("zol COMPONENT"), "bytes");
  c->Close();
  EXPECT_EQ(c->AsText(), "a\tb\r\n"); // text ends at the zero byte
  EXPECT_EQ(c->GetBuffer(RegisterClipboardFormat("ZOL component")), "bytes");
  TBitmap b(3, 2);
  c->Assign(&b);
  EXPECT_TRUE(c->HasFormat(CF_BITMAP));
  TPicture p;
  EXPECT_TRUE(c->GetPicture(&p));
  EXPECT_EQ(p.Width(), 3);
  TStringList notAPicture;
  EXPECT_THROW(c->Assign(&notAPicture), EConvertError);
  c->Clear();
  EXPECT_EQ(c->FormatCount(), 0);
}

} // namespace

namespace {

TEST(ControlCopies, ControlsAreCreatedByClassNameAndCopyTheirDesignedProperties) {
  TForm f(nullptr);
  auto* src = new TComboBox(&f);
  src->SetParent(&f);
  src->SetBounds(5, 6, 70, 21);
  src->SetStyle(csDropDownList);
  src->Items()->SetText("a\nb");
  src->SetItemIndex(1);
  src->SetHint("pick one");
  src->SetTag(22);
  src->Font()->SetColor(clNavy);
  int changes = 0;
  src->OnChange = [&](TObject*) { ++changes; };

  auto* copy = dynamic_cast<TComboBox*>(CreateByClassName("TComboBox", &f));
  ASSERT_NE(copy, nullptr);
  copy->CopyProperties(src);
  EXPECT_EQ(copy->BoundsRect(), src->BoundsRect());
  EXPECT_EQ(copy->Style(), csDropDownList);
  EXPECT_EQ(copy->Items()->Count(), 2);
  EXPECT_EQ(copy->ItemIndex(), 1);
  EXPECT_EQ(copy->Text(), "b");
  EXPECT_EQ(copy->Hint(), "pick one");
  EXPECT_EQ(copy->Tag(), 22);
  EXPECT_EQ(copy->Font()->Color(), clNavy);
  EXPECT_EQ(copy->Parent(), nullptr); // not copied
  EXPECT_EQ(copy->Name(), "");
  copy->UserSelect(0); // the event handler is shared
  EXPECT_EQ(changes, 1);

  // A checked box copies its state without raising the click.
  auto* cb = new TCheckBox(&f);
  int clicks = 0;
  cb->OnClick = [&](TObject*) { ++clicks; };
  cb->SetChecked(true);
  auto* cb2 = new TCheckBox(&f);
  cb2->CopyProperties(cb);
  EXPECT_TRUE(cb2->Checked());
  EXPECT_EQ(clicks, 1);
  for (const char* name : {"TLabel", "TEdit", "TMemo", "TButton", "TPanel", "TRadioGroup",
                           "TPageControl", "TTabSheet", "TImage", "TShape", "TTimer", "TAction",
                           "TPopupMenu", "TForm", "TFrame", "TCheckListBox", "TDateTimePicker"})
    EXPECT_NE(GetClass(name), nullptr) << name;
}

} // namespace

namespace {

// A frame with its own controls, embedded in a form built in the constructor.
struct TUnitFrame : TFrame {
  ZOL_CLASS(TUnitFrame)
  explicit TUnitFrame(TComponent* o) : TFrame(o) {
    Value = new TEdit(this);
    Value->SetName("Value");
    Value->SetParent(this);
    Caption = new TLabel(this);
    Caption->SetParent(this);
    Caption->SetCaption("Pressure");
    Sub = new TLabel(Value); // a label that the edit owns, as a labelled edit does
    Sub->SetParent(this);
  }
  TLabel* Sub;
  TEdit* Value;
  TLabel* Caption;
};

struct TFramedForm : TForm {
  ZOL_CLASS(TFramedForm)
  explicit TFramedForm(TComponent* o) : TForm(o) {
    Frame = new TUnitFrame(this);
    Frame->SetName("Fr");
    Frame->SetParent(this);
    Frame->SetAlign(alTop);
    Frame->SetHeight(50);
    Status = new TStatusBar(this);
    Status->SetParent(this);
    Left = new TPanel(this);
    Left->SetParent(this);
    Left->SetWidth(100);
    Left->SetAlign(alLeft);
    Bar = new TPaneSplitter(this);
    Bar->SetParent(this);
    Bar->SetLeft(100);
    Bar->SetAlign(alLeft);
    Rest = new TPanel(this);
    Rest->SetParent(this);
    Rest->SetAlign(alClient);
  }
  TUnitFrame* Frame;
  TStatusBar* Status;
  TPanel* Left;
  TPaneSplitter* Bar;
  TPanel* Rest;
};

TEST(Frames, AFrameOwnsItsControlsAndLoadsWithItsForm) {
  auto* f = NewComponent<TFramedForm>(nullptr);
  EXPECT_FALSE(f->Frame->Caption->ComponentState().Contains(csLoading));
  EXPECT_GT(f->Frame->Caption->Width(), 0);                          // auto-sized once loaded
  EXPECT_FALSE(f->Frame->Sub->ComponentState().Contains(csLoading)); // owned by a control
  EXPECT_EQ(f->Frame->FindComponent("Value"), f->Frame->Value);
  EXPECT_EQ(f->FindComponent("Value"), nullptr); // owned by the frame, not the form
  EXPECT_EQ(GetParentForm(f->Frame->Value), f);
  f->Frame->Value->SetFocus();
  EXPECT_EQ(f->ActiveControl(), f->Frame->Value);
  // A frame made on its own completes when built by the factory.
  auto* loose = NewComponent<TUnitFrame>(nullptr);
  EXPECT_FALSE(loose->Value->ComponentState().Contains(csLoading));
  delete loose;
  delete f; // frees the frame and its controls once
}

TEST(Frames, SplitterResizesTheNeighbourPaneAndTheStatusBarSitsAtTheBottom) {
  auto* f = NewComponent<TFramedForm>(nullptr);
  f->SetBounds(0, 0, 600, 400);
  EXPECT_EQ(f->Status->BoundsRect(), Rect(0, 400 - 19, 600, 400));
  EXPECT_EQ(f->Bar->ResizedControl(), f->Left);
  EXPECT_EQ(f->Rest->Left(), 103);
  int moved = 0;
  f->Bar->OnMoved = [&](TObject*) { ++moved; };
  f->Bar->MouseDown(mbLeft, {ssLeft}, 1, 10);
  f->Bar->MouseMove({ssLeft}, 41, 10); // dragged 40 pixels to the right
  f->Bar->MouseUp(mbLeft, {}, 41, 10);
  EXPECT_EQ(f->Left->Width(), 140);
  EXPECT_EQ(f->Bar->Left(), 140);
  EXPECT_EQ(f->Rest->Left(), 143);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(f->Bar->MoveBy(-500), -110); // not below the minimum size
  EXPECT_EQ(f->Left->Width(), 30);
  f->Bar->OnCanResize = [](TObject*, int32_t&, bool& accept) { accept = false; };
  EXPECT_EQ(f->Bar->MoveBy(20), 0);
  f->Status->SetSimpleText("Comp.Calc Error");
  f->Status->AddPanel()->Text = "Iter.Error";
  EXPECT_EQ(f->Status->PanelCount(), 1);
  EXPECT_GT(f->Status->PaintToBitmap()->CountPixelsNot(ColorToRGB(clBtnFace)), 10);
  delete f;
}

TEST(ProgressBar, PositionStaysInRangeAndStepsWrap) {
  TProgressBar p(nullptr);
  p.SetPosition(150);
  EXPECT_EQ(p.Position(), 100);
  p.SetPosition(95);
  p.StepIt();
  EXPECT_EQ(p.Position(), 5);
  p.SetMax(3);
  EXPECT_EQ(p.Position(), 3);
}

} // namespace
