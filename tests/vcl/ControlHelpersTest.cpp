// Helpers on the controls of forms: control trees, combo refills, grid
// columns and a combo box over a cell, clones, visibility through tab sheets,
// input activity by tag, enabled fields on a page, modal forms of a class,
// streams on the clipboard.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Clipbrd.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumFlds.h"

namespace {

// A form with a group of controls, a panel inside the group, and two pages.
struct TTreeForm : TForm {
  ZOL_CLASS(TTreeForm)
  explicit TTreeForm(TComponent* o) : TForm(o) {
    SetCaption("Tree");
    // The form owns the controls and frees them, while SetParent gives their place in the tree.
    // The helpers under test follow the parents: B lies in Inner, Inner in Group, Group on the
    // form.
    Group = new TGroupBox(this);
    Group->SetParent(this);
    A = new TEdit(this);
    A->SetParent(Group);
    Inner = new TPanel(this);
    Inner->SetParent(Group);
    B = new TCheckBox(this);
    B->SetParent(Inner);
    Pages = new TPageControl(this);
    Pages->SetParent(this);
    Sheet1 = new TTabSheet(this);
    Sheet1->SetPageControl(Pages);
    Sheet2 = new TTabSheet(this);
    Sheet2->SetPageControl(Pages);
    OnSheet2 = new TEdit(this);
    OnSheet2->SetParent(Sheet2);
    auto* ok = new TButton(this);
    ok->SetParent(this);
    // ShowModalFormOfClass is expected to return mrOk for this form, the result this default
    // button carries.
    ok->ModalResult = mrOk;
    ok->Default = true;
  }
  TGroupBox* Group;
  TEdit* A;
  TPanel* Inner;
  TCheckBox* B;
  TPageControl* Pages;
  TTabSheet* Sheet1;
  TTabSheet* Sheet2;
  TEdit* OnSheet2;
};
// Registration makes the class known by its name, which ShowModalFormOfClass is given as text.
ZOL_REGISTER_CLASS(TTreeForm, TForm)

TEST(ControlHelpers, EnableControlTreeReachesChildrenAndOptionallyTheirs) {
  auto* f = NewComponent<TTreeForm>(nullptr);
  // The second argument is the state to set, the third goes on to the children's children, and the
  // fourth includes the given control itself.
  EnableControlTree(f->Group, false, false, false);
  EXPECT_TRUE(f->Group->Enabled());
  EXPECT_FALSE(f->A->Enabled());
  EXPECT_FALSE(f->Inner->Enabled());
  EXPECT_TRUE(f->B->Enabled()); // not recursive
  EnableControlTree(f->Group, false, true, true);
  EXPECT_FALSE(f->Group->Enabled());
  EXPECT_FALSE(f->B->Enabled());
  // The group is left out this time and stays disabled from the call before. B still reports
  // enabled, as Enabled is a control's own flag and not that of its parents.
  EnableControlTree(f->Group, true, true, false);
  EXPECT_FALSE(f->Group->Enabled());
  EXPECT_TRUE(f->B->Enabled());
  // A null control is accepted and changes nothing.
  EnableControlTree(nullptr, true, true, true);
  delete f;
}

TEST(ControlHelpers, RefillComboBoxKeepsAValidIndex) {
  TComboBox c(nullptr);
  c.Items()->SetText("a\nb\nc");
  c.SetItemIndex(2);
  TStringList longer;
  longer.SetText("x\ny\nz\nw");
  RefillComboBox(&c, &longer);
  // The position is kept, not the text: index 2 was "c" and is now "z".
  EXPECT_EQ(c.ItemIndex(), 2);
  EXPECT_EQ(c.Text(), "z");
  TStringList shorter;
  shorter.SetText("only");
  RefillComboBox(&c, &shorter);
  // Index 2 does not exist in a list of one, and the selection is dropped rather than moved to the
  // last item.
  EXPECT_EQ(c.ItemIndex(), -1);
  EXPECT_EQ(c.Items()->Count(), 1);
}

TEST(ControlHelpers, CloneControlCopiesPropertiesAndChildren) {
  auto* f = NewComponent<TTreeForm>(nullptr);
  f->Group->SetCaption("Effects");
  f->Group->SetBounds(10, 20, 200, 100);
  f->B->SetCaption("On");
  f->B->SetChecked(true);
  f->A->SetText("12.5");
  // Counted before cloning; the four added later are the copies of the group, the edit, the panel
  // and the check box.
  int owned = f->ComponentCount();
  TControl* copy = CloneControl(f->Group, true, f, f);
  auto* g = dynamic_cast<TGroupBox*>(copy);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Parent(), f);
  EXPECT_EQ(g->Caption(), "Effects");
  // SetBounds takes a width and height, Rect the right and bottom edges: 10 + 200 = 210 and 20 +
  // 100 = 120.
  EXPECT_EQ(g->BoundsRect(), Rect(10, 20, 210, 120));
  ASSERT_EQ(g->ControlCount(), 2);
  // The copies keep the order of the originals, so the edit is child 0 and the panel child 1.
  auto* a = dynamic_cast<TEdit*>(g->Controls(0));
  auto* inner = dynamic_cast<TPanel*>(g->Controls(1));
  ASSERT_TRUE(a && inner);
  EXPECT_EQ(a->Text(), "12.5");
  auto* b = dynamic_cast<TCheckBox*>(inner->Controls(0));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(b->Caption(), "On");
  EXPECT_EQ(f->ComponentCount(), owned + 4); // all owned by the form
  TControl* flat = CloneControl(f->Group, false, nullptr, nullptr);
  EXPECT_EQ(static_cast<TWinControl*>(flat)->ControlCount(), 0);
  // This copy was made without an owner, so nothing else frees it.
  delete flat;
  EXPECT_THROW(CloneControl(nullptr, false, nullptr, nullptr), EInvalidOperation);
  delete f;
}

TEST(ControlHelpers, TabSheetVisibleLooksThroughContainersToTheSheetTab) {
  auto* f = NewComponent<TTreeForm>(nullptr);
  // The form is never shown here, so the answer rests on the visibility set on the controls and
  // tabs, not on what is on screen.
  EXPECT_TRUE(TabSheetVisible(f->A));
  EXPECT_TRUE(TabSheetVisible(f->OnSheet2)); // its sheet's tab shows, active or not
  EXPECT_TRUE(TabSheetVisible(f->Sheet2));   // a sheet itself: its tab and its form
  f->Sheet2->SetTabVisible(false);
  EXPECT_FALSE(TabSheetVisible(f->OnSheet2));
  EXPECT_FALSE(TabSheetVisible(f->Sheet2));
  f->Inner->Hide();
  // B's own visibility is still set; its hidden container alone makes the answer false.
  EXPECT_FALSE(TabSheetVisible(f->B));
  f->B->Hide();
  f->B->SetTag(8); // counts as visible although hidden
  // With the container shown again, B's own hidden state is what the tag has to outweigh.
  f->Inner->Show();
  EXPECT_TRUE(TabSheetVisible(f->B));
  // A control without a parent is on no form, so it does not count as visible, and neither does
  // null.
  TEdit orphan(nullptr);
  EXPECT_FALSE(TabSheetVisible(&orphan));
  EXPECT_FALSE(TabSheetVisible(nullptr));
  delete f;
}

TEST(ControlHelpers, ModalFormOfAClassAndStreamsOnTheClipboard) {
  zol::test::DialogScope dialogs;
  EXPECT_EQ(ShowModalFormOfClass("TTreeForm"), mrOk);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Tree");
  EXPECT_THROW(ShowModalFormOfClass("TNoSuchForm"), EClassNotFound);
  // TTimer is a known class but no form, hence a different exception from the one for an unknown
  // name.
  EXPECT_THROW(ShowModalFormOfClass("TTimer"), EInvalidOperation);

  TMemoryStream s;
  std::string text("a\tb\r\n", 5);
  s.WriteBuffer(text.data(), 5);
  // The terminating zero is part of the stream: the text reads back as 5 characters, while the
  // buffer holds 6 bytes.
  s.WriteBuffer("\0", 1);
  StreamToClipboard(CF_TEXT, &s);
  EXPECT_EQ(Clipboard()->AsText(), "a\tb\r\n");
  EXPECT_EQ(Clipboard()->GetBuffer(CF_TEXT).size(), 6u);
}

} // namespace

namespace {

TEST(ControlHelpers, FitGridColumnsSpreadsTheFreeWidth) {
  TStringGrid g(nullptr);
  g.SetColCount(3);
  g.SetBounds(0, 0, 400, 100);
  // free = 400 - 3 * 64 - (3 + 1) = 204
  FitGridColumns(&g, false, false);
  // The free 204 pixels are shared by three columns, 68 for each.
  EXPECT_EQ(g.ColWidths(0), 64 + 68);
  EXPECT_EQ(g.ColWidths(2), 64 + 68);
  // Setting the default width puts the columns back to 64, so the next fit does not start from the
  // widened ones.
  g.SetDefaultColWidth(64);
  // The second argument gives the whole free width to the last column.
  FitGridColumns(&g, true, false);
  EXPECT_EQ(g.ColWidths(0), 64);
  EXPECT_EQ(g.ColWidths(2), 64 + 204);
  g.SetDefaultColWidth(64);
  g.SetWidth(100); // free = -96
  FitGridColumns(&g, false, false);
  // 100 - 3 * 64 - 4 = -96: with too little room the columns keep their width unless the third
  // argument allows shrinking, which then takes 96 / 3 = 32 from each.
  EXPECT_EQ(g.ColWidths(1), 64);
  FitGridColumns(&g, false, true);
  EXPECT_EQ(g.ColWidths(1), 32);
  // Without vertical lines the 3 + 1 line pixels are not subtracted, so 194 - 3 * 64 leaves 2.
  // Divided among three columns that is 0 whole pixels, and the widths stay.
  g.SetOptions(g.Options() - TGridOptions{goVertLine});
  g.SetDefaultColWidth(64);
  g.SetWidth(194); // free = 2: less than one pixel per column
  FitGridColumns(&g, false, true);
  EXPECT_EQ(g.ColWidths(0), 64);
}

TEST(ControlHelpers, ComboBoxOverAGridCell) {
  TForm f(nullptr);
  auto* g = new TStringGrid(&f);
  g->SetParent(&f);
  g->SetBounds(10, 20, 300, 150);
  g->SetCells(1, 1, "beta");
  auto* c = new TComboBox(&f);
  c->SetParent(&f);
  c->SetVisible(false);
  c->SetStyle(csDropDownList);
  c->Items()->SetText("alpha\nbeta");
  PlaceComboOnGridCell(c, g, 0, 0, true); // raised to the first data cell
  // The 65 and 25 are the fixed column and row before the cell, 64 and 24 pixels with one pixel of
  // grid line each.
  EXPECT_EQ(c->BoundsRect(), Bounds(10 + 65 + 2, 20 + 25 + 2, 64, 24));
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_TRUE(c->Visible());
  EXPECT_TRUE(c->Focused());
  g->SetCells(1, 1, "gamma");
  PlaceComboOnGridCell(c, g, 1, 1, false);
  // A drop-down list can show just its own items, so a cell text missing from them leaves no
  // selection. The csDropDown style set next has an edit part and takes the text as it is.
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetStyle(csDropDown);
  PlaceComboOnGridCell(c, g, 1, 1, false);
  EXPECT_EQ(c->Text(), "gamma");
  c->SetEnabled(false);
  PlaceComboOnGridCell(c, g, 1, 1, true);
  EXPECT_FALSE(c->Visible()); // it cannot take the focus
}

TEST(ControlHelpers, InputActivityByTagAndEnabledFieldsOnAPage) {
  auto* f = NewComponent<TTreeForm>(nullptr);
  f->OnSheet2->SetTag(22);
  auto active = [](TControl* c, bool odInDp, TSimulationType st) {
    // The other flags are held fixed, so the cases differ by control, odInDp and simulation type
    // alone.
    return InputControlActiveByTag(c, false, true, true, false, odInDp, false, st);
  };
  EXPECT_TRUE(active(f->OnSheet2, false, stOD));
  EXPECT_FALSE(active(f->OnSheet2, false, stDP));
  // The same tag that is inactive under stDP becomes active there once odInDp is set.
  EXPECT_TRUE(active(f->OnSheet2, true, stDP));
  f->Sheet2->SetTabVisible(false);
  // A hidden tab outweighs a tag that was active with the same arguments above.
  EXPECT_FALSE(active(f->OnSheet2, false, stOD));
  f->A->SetTag(11);
  f->A->Font()->SetColor(clNavy);
  EXPECT_FALSE(active(f->A, false, stOD));
  EXPECT_TRUE(active(f->A, false, stDP));

  auto* fld = new TNumFld(f);
  fld->SetParent(f->Inner);
  EXPECT_TRUE(NumFldEnabledInPage(fld, f->Group));
  f->Group->SetEnabled(false);
  // The container itself is part of the path looked at, so disabling the group disables the field
  // within it.
  EXPECT_FALSE(NumFldEnabledInPage(fld, f->Group));
  EXPECT_TRUE(NumFldEnabledInPage(fld, f->Inner)); // the group lies beyond the container
  fld->SetControllableIfDisabled(true);
  // A null container sets no limit, so the disabled group lies on the path again; the field counts
  // as enabled because of its ControllableIfDisabled setting.
  EXPECT_TRUE(NumFldEnabledInPage(fld, nullptr));
  delete f;
}

} // namespace
