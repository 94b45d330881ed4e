// The sticky note: the block's size, note label and header laid out from
// the form, the refresh of the note format tab, and the note on a rendered
// diagram with its grips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/model/StickyNote.h"
#include "source/options/EnvOptions.h"
#include "vcl/ZOLutils.h"

namespace {

// Gives each test below its own model with a builder working on it. Tests in this fixture usually
// get their note from AddNote(), set controls on its form, and call SetDescrLabelCaption() or a
// click handler before they look at the block.
class StickyNoteTest : public ::testing::Test {
protected:
  // Member order matters: builder takes m.get(), so m has to be declared first. Destruction runs
  // in reverse, so dialogs outlives both the builder and the model.
  zol::test::DialogScope dialogs;
  std::unique_ptr<TModelform> m{NewComponent<TModelform>(nullptr)};
  TModelBuilder builder{m.get()};

  // Uses EXPECT_NE because gtest's ASSERT macros need a function returning void. A failed cast
  // therefore comes back as null, and callers repeat the check with ASSERT_NE before they
  // dereference the form.
  TStickyNoteForm* AddNote(const char* Name = "Note1") {
    auto* f = dynamic_cast<TStickyNoteForm*>(builder.Add("TStickyNoteForm", Name));
    EXPECT_NE(f, nullptr);
    return f;
  }
};

} // namespace

TEST(StickyNotePalette, TheTemplateHoldsTheNoteHeaderAndIconAndNoNumberLabel) {
  TZOLcomp* t = GetZOLcompFromCompLib("TStickyNoteForm");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->CompType(), ctNoLink);
  EXPECT_TRUE(t->NoComponentLabelCreate());
  EXPECT_EQ(t->Width(), 70);
  EXPECT_EQ(t->Height(), 70);
  TLabel *note = nullptr, *header = nullptr;
  TImage* image = nullptr;
  for (int i = 0; i < t->ControlCount(); ++i) {
    TControl* c = t->Controls(i);
    // Tag 9999 selects the note label; a label with another tag lands in header, the last one
    // winning. The Tag check further down then confirms that header really got the 9998 label.
    if (auto* l = dynamic_cast<TLabel*>(c)) (l->Tag() == 9999 ? note : header) = l;
    if (auto* img = dynamic_cast<TImage*>(c)) image = img;
  }
  ASSERT_TRUE(note && header && image);
  EXPECT_EQ(header->Tag(), 9998);
  EXPECT_EQ(note->Top(), 16);
  // The top 16 pixels of the 70 pixel block stay free for the header, leaving 70 - 16 = 54 for the
  // note.
  EXPECT_EQ(note->Height(), 54);
  EXPECT_EQ(note->Caption(), "Sticky Note");
  EXPECT_EQ(note->Color(), clYellow);
  EXPECT_FALSE(note->Transparent());
  EXPECT_TRUE(note->WordWrap());
  // The label is disabled only in the template; on a note placed in a model the next test expects
  // it enabled.
  EXPECT_FALSE(note->Enabled());
  EXPECT_EQ(image->Top(), 16);
  EXPECT_EQ(image->Width(), 70);
  EXPECT_EQ(image->Height(), 54);
}

TEST_F(StickyNoteTest, ANewNoteIsASeventyPixelSquareInBoldNavyOnYellowWithoutHeader) {
  TStickyNoteForm* f = AddNote();
  ASSERT_NE(f, nullptr);
  f->SetDescrLabelCaption();
  TZOLcomp* b = f->Block();
  EXPECT_EQ(b->Width(), 70);
  EXPECT_EQ(b->Height(), 70);
  EXPECT_EQ(b->CompLab, nullptr);
  TLabel* note = f->ComponentLabel();
  ASSERT_NE(note, nullptr);
  ASSERT_NE(f->ComponentHeaderLabel(), nullptr);
  EXPECT_EQ(note->Caption(), "Sticky Note");
  EXPECT_EQ(note->Color(), clYellow);
  EXPECT_TRUE(note->Enabled());
  EXPECT_EQ(note->Font()->Name(), "Segoe Print");
  EXPECT_EQ(note->Font()->Size(), 8);
  EXPECT_EQ(note->Font()->Color(), clNavy);
  EXPECT_TRUE(note->Font()->Style().Contains(fsBold));
  // The same text is expected in StoredFontStringFld after OK is pressed, so a change to this
  // format also affects the stored font.
  EXPECT_EQ(FontToStr(*note->Font()), "Segoe Print,8,B,0,clNavy,0");
  EXPECT_EQ(f->ComponentHeaderLabel()->Caption(), "");
  // Nothing stored yet.
  EXPECT_EQ(f->StoredButtonNrNumFld->Value(), -1);
  // Laying out the note does not fill the stored fields: -1 and "__NONE__" stay until OKbtnClick
  // replaces them with the button index and a colour string.
  EXPECT_EQ(f->BackGroundColorStringFld->Text(), "__NONE__");
  // No report lines.
  TStringList lines;
  f->GeneralDataToLines(&lines);
  f->DesignDataToLines(&lines);
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(StickyNoteTest, TheSizeButtonsSetTheBlockAndNoteLabelSizes) {
  TStickyNoteForm* f = AddNote();
  ASSERT_NE(f, nullptr);
  struct TCase {
    int Button;
    double X, Y;
    int32_t Width, Height;
  };
  // The captions read height x width; "YX" takes X by Y blocks, rounded.
  const TCase cases[] = {
      {0, 3, 3, 70, 70},   {1, 3, 3, 140, 70}, {2, 3, 3, 210, 70},      {3, 3, 3, 140, 140},
      {4, 3, 3, 210, 140}, {5, 4, 1, 280, 70}, {5, 2.4, 1.6, 140, 140},
  };
  // Buttons 0 to 4 run with X = Y = 3, which would give 210 x 210 if the number fields were read;
  // no row expects that, so only button 5 may use them. Its last row rounds 2.4 and 1.6 to 2 each,
  // giving 2 * 70 = 140 both ways.
  for (const TCase& c : cases) {
    f->XNumFld->SetValue(c.X);
    f->YNumFld->SetValue(c.Y);
    f->NoteSizeButtons->SetItemIndex(c.Button);
    f->SetDescrLabelCaption();
    TZOLcomp* b = f->Block();
    EXPECT_EQ(b->Width(), c.Width) << c.Button;
    EXPECT_EQ(b->Height(), c.Height) << c.Button;
    TLabel* note = f->ComponentLabel();
    EXPECT_EQ(note->Width(), c.Width) << c.Button;
    EXPECT_EQ(note->Top(), 16) << c.Button;
    // The header's 16 pixels come out of the block's height and are not added to it: a block 140
    // high has a note label of 124.
    EXPECT_EQ(note->Height(), c.Height - 16) << c.Button;
  }
}

TEST_F(StickyNoteTest, TheFormatTabEnablesTheCustomSizeAndHeaderFieldsAndPreviewsTheNote) {
  TStickyNoteForm* f = AddNote();
  ASSERT_NE(f, nullptr);
  f->Show();
  // The loop ends with button 5 selected, and the custom size entered after it depends on that.
  for (int button = 0; button < 6; ++button) {
    f->NoteSizeButtons->SetItemIndex(button);
    f->NoteSizeButtonsClick(f->NoteSizeButtons);
    EXPECT_EQ(f->XNumFld->Enabled(), button == 5) << button;
    EXPECT_EQ(f->YNumFld->Enabled(), button == 5) << button;
  }
  f->XNumFld->SetValue(4);
  f->YNumFld->SetValue(1);
  // Called once both numbers are set, so the preview is worked out from the pair: 4 * 70 = 280
  // wide and 1 * 70 = 70 high, split into a 16 pixel band and a 54 pixel note.
  f->YNumFldChange(f->YNumFld);
  EXPECT_EQ(f->GrabBandPanel->Width(), 280);
  EXPECT_EQ(f->GrabBandPanel->Height(), 16);
  EXPECT_EQ(f->NotePanel->Top(), 16);
  EXPECT_EQ(f->NotePanel->Height(), 70 - 16);
  EXPECT_EQ(f->PreviewLabelTextMemo->Color(), clYellow);
  EXPECT_EQ(f->PreviewLabelTextMemo->Text(), f->Remarks->Text());

  EXPECT_FALSE(f->CustomNoteHedaerStringFld->Enabled());
  f->HeaderRadioGrpFld->SetItemIndex(3);
  f->HeaderRadioGrpFldClick(f->HeaderRadioGrpFld);
  EXPECT_TRUE(f->CustomNoteHedaerStringFld->Enabled());
  EXPECT_EQ(f->GrabBandPanel->Caption(), "Custom string...");

  // OK keeps the size, colour and font chosen in the stored fields.
  f->BackColour->SetColorValue(clAqua);
  // The colour has to be chosen before this call, which copies the form's choices into the stored
  // fields and lays out the block again.
  f->OKbtnClick(f);
  EXPECT_EQ(f->Block()->Width(), 280);
  EXPECT_EQ(f->StoredButtonNrNumFld->Value(), 5);
  EXPECT_EQ(f->BackGroundColorStringFld->Text(), ColorToString(clAqua));
  EXPECT_EQ(f->StoredFontStringFld->Text(), "Segoe Print,8,B,0,clNavy,0");
  EXPECT_EQ(f->ComponentLabel()->Color(), clAqua);
}

TEST_F(StickyNoteTest, TheNoteShowsItsTextOrStickyLabelAndTheHeaderByOption) {
  // The options form is global, so the test creates it only when there is none and frees it only
  // if it did so. The user name is saved and put back for the same reason.
  const bool made = !EnvOptionsForm;
  if (made) CreateEnvOptionsForm(nullptr);
  const std::string userName = EnvOptionsForm->UserNamemaskEdit->Text();
  EnvOptionsForm->UserNamemaskEdit->SetText("J. Smith");
  TStickyNoteForm* f = AddNote("Reminder");
  ASSERT_NE(f, nullptr);
  f->CustomNoteHedaerStringFld->SetText("Check the map");
  struct TCase {
    int Option;
    const char* Header;
  };
  // The custom text is already filled in for all four rows, so options 0 to 2 also show that it is
  // ignored unless option 3 is chosen.
  for (const TCase& c :
       {TCase{0, ""}, TCase{1, "Reminder"}, TCase{2, "J. Smith"}, TCase{3, "Check the map"}}) {
    f->HeaderRadioGrpFld->SetItemIndex(c.Option);
    f->SetDescrLabelCaption();
    EXPECT_EQ(f->ComponentHeaderLabel()->Caption(), c.Header) << c.Option;
  }
  f->Remarks->SetText("Bleed valve\nstuck open");
  f->SetDescrLabelCaption();
  // Compared with what Remarks returns and not with the literal, so the kind of line break the
  // memo hands back does not matter. The search for "stuck open" shows that the second line
  // survives.
  EXPECT_EQ(f->ComponentLabel()->Caption(), f->Remarks->Text());
  EXPECT_NE(f->ComponentLabel()->Caption().find("stuck open"), std::string::npos);
  f->Remarks->SetText("");
  f->SetDescrLabelCaption();
  // Emptied remarks give "Sticky Label", not the "Sticky Note" that a new note starts with.
  EXPECT_EQ(f->ComponentLabel()->Caption(), "Sticky Label");
  EnvOptionsForm->UserNamemaskEdit->SetText(userName);
  if (made) FreeEnvOptionsForm();
}

TEST_F(StickyNoteTest, ABlockWithoutTheNoteLabelsKeepsItsSizeAfterAMessage) {
  TZOLcomp* b = builder.AddBlock("Bare", "TStickyNoteForm", {}, ctNoLink, [](TZOLcomp* Block) {
    return static_cast<TZOLcompform*>(NewComponent<TStickyNoteForm>(Block));
  });
  ASSERT_NE(b, nullptr);
  auto* f = dynamic_cast<TStickyNoteForm*>(b->Compform);
  ASSERT_NE(f, nullptr);
  const int32_t w = b->Width(), h = b->Height();
  // Button 4 would make a normal note 210 x 140, so an unchanged size shows that the layout was
  // not applied.
  f->NoteSizeButtons->SetItemIndex(4);
  // Clears earlier messages so that the count of one below covers this call alone.
  zol::ClearDialogLog();
  f->SetDescrLabelCaption();
  EXPECT_EQ(b->Width(), w);
  EXPECT_EQ(b->Height(), h);
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_NE(zol::test::MessageTexts()[0].find("labels"), std::string::npos);
}

TEST_F(StickyNoteTest, ADiagramWithANoteRendersTheNoteBelowItsHeaderBandWithGrips) {
  zol::test::TempDir dir;
  TScrollingPaintBox* box = m->ModelBox;
  box->SetBounds(0, 0, 500, 300);
  box->BorderStyle = bsNone;
  // Copies the palette template into the model and moves it to x, y, keeping the size the copy
  // came with.
  auto place = [&](const char* cls, const char* name, int32_t x, int32_t y) {
    TZOLcomp* b = CopyZOLcompForModel(GetZOLcompFromCompLib(cls), m.get());
    b->SetName(name);
    b->SetParent(box);
    b->SetBounds(x, y, b->Width(), b->Height());
    return b;
  };
  place("TInlet", "Inlet1", 20, 20);
  TZOLcomp* comp = place("TComprForm", "Compr1", 90, 20);
  place("TCombustor", "Comb1", 160, 20);
  // Runs after all three blocks are in place, since the compressor's inlet and outlet links need a
  // neighbour on each side.
  m->TryAlllinks();
  ASSERT_TRUE(comp->GetLink(ltIn1)->Linked);
  ASSERT_TRUE(comp->GetLink(ltOut1)->Linked);

  TZOLcomp* note = place("TStickyNoteForm", "Note1", 100, 130);
  auto* f = dynamic_cast<TStickyNoteForm*>(note->Compform);
  ASSERT_NE(f, nullptr);
  f->HeaderRadioGrpFld->SetItemIndex(1);
  f->NoteSizeButtons->SetItemIndex(4);
  f->SetDescrLabelCaption();
  ASSERT_EQ(note->Width(), 210);
  ASSERT_EQ(note->Height(), 140);
  // Attached once the note has its final size, on which the grip positions checked at the end are
  // based.
  m->StretchHandle1->Attach(note);

  const std::string png = dir.File("note.png");
  box->PaintToPngFile(png);
  ASSERT_TRUE(FileExists(png));
  TPicture pic;
  pic.LoadFromFile(png);
  TBitmap* bmp = pic.Bitmap();
  ASSERT_EQ(bmp->Width(), 500);
  // The yellow note area: 210 x 124 from 16 pixels below the block's top
  // (its corners in the pixels the grips leave free).
  const TColor yellow = ColorToRGB(clYellow);
  // With the block at (100, 130) and 210 x 140 in size, the yellow area covers x 100 to 309 and y
  // 146 to 269. The lower points are moved about ten pixels inwards to miss the corner grips.
  for (TPoint p :
       {Point(101, 147), Point(308, 147), Point(110, 268), Point(299, 269), Point(205, 200)})
    EXPECT_EQ(bmp->Pixel(p.X, p.Y), yellow) << p.X << "," << p.Y;
  // The header band above it is not yellow, nor is the canvas past the block.
  for (TPoint p : {Point(300, 135), Point(300, 144), Point(320, 200), Point(200, 275)})
    EXPECT_NE(bmp->Pixel(p.X, p.Y), yellow) << p.X << "," << p.Y;
  // The grips around the selected note (grown by 2 pixels).
  const TRect r = Rect(98, 128, 312, 272);
  // Right and bottom edges are exclusive: 100 + 210 + 2 = 312, so Right - 3 is 309, the block's
  // last column. The four points are thus the block's own corner pixels, which the grips must
  // cover.
  for (TPoint p : {Point(r.Left + 2, r.Top + 2), Point(r.Right - 3, r.Top + 2),
                   Point(r.Left + 2, r.Bottom - 3), Point(r.Right - 3, r.Bottom - 3)})
    EXPECT_EQ(bmp->Pixel(p.X, p.Y), clBlack) << p.X << "," << p.Y;
}

// What a user can press on the note's form, found by its caption on any of
// its pages and pressed, one effect each; "&Help" is left out with the help
// files (see the README), and nothing else is offered.
TEST_F(StickyNoteTest, EveryButtonIsFoundByItsCaptionAndPressed) {
  TStickyNoteForm* f = AddNote();
  ASSERT_NE(f, nullptr);
  f->Show();
  zol::test::TCaptionFinder finder(f);
  // Lists the full set of captions, so adding, renaming or moving a button on the form means
  // updating these paths too.
  EXPECT_TRUE(zol::test::EveryPathNamed(
      finder.ButtonsAndItemsOnEveryPage(),
      {"Panel3 > PageControl1 > tsNoteFormat > NotePropsGBox > ...",
       "Panel3 > PageControl1 > tsNoteFormat > NotePropsGBox > A", "BottomButtonsPanel > OK",
       "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
  f->tsNoteFormat->PageControl()->SetActivePage(f->tsNoteFormat);
  // The font has to be queued before the press, which takes it as the dialog's answer. A different
  // font for each button proves that the second press had its own effect.
  zol::QueueFont("DejaVu Sans", 10);
  ASSERT_TRUE(finder.FireOn(f->btnSelectFontLeft, "..."));
  // rfind with position 0 is a starts-with test: only name and size are compared, whatever style
  // and colour follow.
  EXPECT_EQ(f->StoredFontStringFld->Text().rfind("DejaVu Sans,10", 0), 0u);
  zol::QueueFont("DejaVu Serif", 12);
  ASSERT_TRUE(finder.FireOn(f->btnSelectFontRight, "A"));
  EXPECT_EQ(f->StoredFontStringFld->Text().rfind("DejaVu Serif,12", 0), 0u);
  f->NoteSizeButtons->SetItemIndex(4);
  f->NoteSizeButtonsClick(f->NoteSizeButtons);
  ASSERT_TRUE(finder.FireOn(f->OKbtn, "OK"));
  EXPECT_EQ(f->StoredButtonNrNumFld->Value(), 4);
  // The form is shown again so that Cancel is pressed on an open form after OK has been used.
  f->Show();
  ASSERT_TRUE(finder.FireOn(f->Cancelbtn, "Cancel"));
  EXPECT_EQ(f->ModalResult(), mrCancel);
}
