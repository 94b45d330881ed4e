// A sticky note kept in a project: its size, colour, font text and header
// are saved and read back, and a project saved before any note settings
// were stored keeps the defaults.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/CommonDialogs.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/model/StickyNote.h"
#include "vcl/ZOLutils.h"

using namespace zol::test;

namespace {

class StickyNoteProject : public ::testing::Test {
protected:
  // First, so that it goes last: the windows close their output databases
  // before the folder holding them is removed.
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;

  static TStickyNoteForm* Note(TModelform* m) {
    return dynamic_cast<TStickyNoteForm*>(m->FindZOLcompform("Reminder"));
  }
  // A new project with a note sized "2x3", aqua, in DejaVu Sans 10 and
  // headed by its name, saved as Notes.mxl.
  std::string SaveProjectWithNote() {
    TModelform* m = main->NewProject();
    EXPECT_TRUE(m) << AllMessages();
    if (!m) return "";
    TModelBuilder builder(m);
    auto* f = dynamic_cast<TStickyNoteForm*>(builder.Add("TStickyNoteForm", "Reminder"));
    EXPECT_TRUE(f);
    if (!f) return "";
    f->FormShow(f);
    f->NoteSizeButtons->SetItemIndex(4);
    f->NoteSizeButtonsClick(f->NoteSizeButtons);
    f->BackColour->SetColorValue(clAqua);
    f->HeaderRadioGrpFld->SetItemIndex(1);
    zol::QueueFont("DejaVu Sans", 10);
    f->btnSelectFontRightButtonClick(f->btnSelectFontRight);
    f->Remarks->SetText("Check the bleeds");
    f->OKbtnClick(f);
    m->Modified = true;
    zol::QueueFileName(dir.File("Notes.mxl"));
    EXPECT_TRUE(m->SaveProject(false)) << AllMessages();
    return dir.File("Notes.mxl");
  }
};

} // namespace

TEST_F(StickyNoteProject, ASavedNoteKeepsItsSizeColourFontAndHeader) {
  const std::string file = SaveProjectWithNote();
  ASSERT_TRUE(FileExists(file));
  TModelform* again = main->OpenProject(file, false, false);
  ASSERT_TRUE(again) << AllMessages();
  TStickyNoteForm* f = Note(again);
  ASSERT_TRUE(f) << AllMessages();
  TZOLcomp* b = f->Block();
  EXPECT_EQ(b->Width(), 210);
  EXPECT_EQ(b->Height(), 140);
  EXPECT_EQ(f->NoteSizeButtons->ItemIndex(), 4);
  EXPECT_EQ(f->BackColour->ColorValue(), clAqua);
  ASSERT_TRUE(f->ComponentLabel() && f->ComponentHeaderLabel());
  EXPECT_EQ(f->ComponentLabel()->Color(), clAqua);
  EXPECT_EQ(f->ComponentLabel()->Font()->Name(), "DejaVu Sans");
  EXPECT_EQ(f->ComponentLabel()->Font()->Size(), 10);
  EXPECT_EQ(f->StoredFontStringFld->Text(), FontToStr(*f->ReqFont()));
  EXPECT_EQ(f->ComponentLabel()->Caption(), "Check the bleeds");
  EXPECT_EQ(f->ComponentHeaderLabel()->Caption(), "Reminder");
}

TEST_F(StickyNoteProject, AProjectWithoutStoredNoteSettingsKeepsTheDefaults) {
  const std::string file = SaveProjectWithNote();
  ASSERT_TRUE(FileExists(file));
  // As written before the settings were stored: "__NONE__" and -1.
  std::string text = ReadFileBytes(file);
  for (const char* fld : {"StoredFontStringFld", "BackGroundColorStringFld"}) {
    const std::regex r(std::string("(ID=\"") + fld + "\"[^>]*>\\s*<[^>]+>)[^<]*");
    ASSERT_TRUE(std::regex_search(text, r)) << fld;
    text = std::regex_replace(text, r, "$1__NONE__");
  }
  const std::regex button("(ID=\"StoredButtonNrNumFld\"[^>]*>\\s*<[^>]+>)[^<]*");
  ASSERT_TRUE(std::regex_search(text, button));
  text = std::regex_replace(text, button, "$1-1");
  WriteFileBytes(dir.File("Old.mxl"), text);

  TModelform* old = main->OpenProject(dir.File("Old.mxl"), false, false);
  ASSERT_TRUE(old) << AllMessages();
  TStickyNoteForm* f = Note(old);
  ASSERT_TRUE(f) << AllMessages();
  EXPECT_EQ(f->Block()->Width(), 70);
  EXPECT_EQ(f->Block()->Height(), 70);
  EXPECT_EQ(f->BackColour->ColorValue(), clYellow);
  ASSERT_TRUE(f->ComponentLabel());
  EXPECT_EQ(f->ComponentLabel()->Color(), clYellow);
  EXPECT_EQ(FontToStr(*f->ComponentLabel()->Font()), "Segoe Print,8,B,0,clNavy,0");
  // The header option is a field of its own and still read.
  EXPECT_EQ(f->ComponentHeaderLabel()->Caption(), "Reminder");
}
