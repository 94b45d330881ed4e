// Custom component libraries: a library docks its form as a library pane, a
// library without its form class, one whose form has no docking key of its
// own and one that cannot be loaded each give their message and leave the
// others loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Docking.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "shell/CustomLibs.h"
#include "shell/MainFrm.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"

namespace {

std::string Lib(const std::string& Name) {
  return std::string(ZOL_TEST_CUSTOMLIB_DIR) + Name;
}

} // namespace

TEST(CustomLibs, EachLibraryDocksItsFormOrSaysWhyNot) {
  zol::test::TempDir dir;
  zol::test::DialogScope dialogs;
  for (const char* name : {"ZOLTestLIBPk.so", "NoClassLIBPk.so", "NoGuidLIBPk.so"})
    ASSERT_TRUE(CopyFileTo(Lib(name), dir.File(name), false)) << name;
  // Sorted first, so that the good library comes after the failures.
  WriteFileBytes(dir.File("BrokenLIBPk.so"), "no shared object");
  WriteFileBytes(dir.File("Ignored.so"), "not a library name");

  TMainFrm main(nullptr);
  const int32_t height = main.Height();
  const int formsBefore = Application->ComponentCount();
  main.FindAndLoadCustomLibs(dir.Path());

  EXPECT_EQ(zol::test::MessageTexts(),
            (std::vector<std::string>{
                "Cannot load custom library package:\r\n\r\n    BrokenLIBPk.so (version "
                "unknown)\r\n\r\nCheck ZOL and library package version nrs. with MRQ",
                "Class TNoClassLIBForm does not exist in custom library package\r\nNoClassLIBPk.so "
                "(version unknown)",
                "GUID not unique for Keyless components"}));
  const auto& log = zol::DialogLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Type, mtError);
  EXPECT_EQ(log[0].HelpContext, 81301);
  EXPECT_EQ(log[1].Type, mtWarning);
  EXPECT_EQ(log[1].HelpContext, 81319);
  EXPECT_EQ(log[2].Type, mtError);

  // The test library's form, docked with its key, caption and version.
  ASSERT_EQ(main.CustomLibDockedCount, 1);
  TDockPane* pane = main.ZOLmainDockingManager->FindPane("{6B1F3C2A-4D5E-4F60-8A7B-9C0D1E2F3A4B}");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Caption, "Test components");
  EXPECT_EQ(pane->Tag, 110);
  EXPECT_EQ((std::vector<int32_t>{pane->Width, pane->Height}), (std::vector<int32_t>{320, 240}));
  auto* form = dynamic_cast<TComplibform*>(pane->Content);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->StatusBar->Panels(0)->Text, " version 1.2.3.4");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Owner(), Application);
  EXPECT_GT(main.Height(), height);
  EXPECT_EQ(main.ZOLmainDockingManager->ActivePane(), pane);
  // Only that form was made.
  EXPECT_EQ(Application->ComponentCount(), formsBefore + 1);

  // Its palette blocks: the classes the program knows, with the library's
  // hint or the class's own; placing one places that component.
  const std::vector<TZOLcomp*> blocks = form->PaletteBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->Formclassname(), "TComprForm");
  EXPECT_EQ(blocks[0]->Hint(), "Test compressor");
  EXPECT_EQ(blocks[1]->Formclassname(), "TDuctform");
  EXPECT_EQ(blocks[1]->Hint(), GetZOLcompFromCompLib("TDuctform")->Hint());
  EXPECT_EQ(blocks[0]->Links().size(), GetZOLcompFromCompLib("TComprForm")->Links().size());
  EXPECT_EQ(blocks[0]->Compform, nullptr);
  TModelform* m = main.NewProject();
  ASSERT_NE(m, nullptr);
  m->ModelBoxDragDrop(m->ModelBox, blocks[0], 200, 200);
  ASSERT_EQ(m->DiagramBlocks().size(), 1u);
  EXPECT_EQ(m->DiagramBlocks()[0]->Formclassname(), "TComprForm");
  EXPECT_NE(m->DiagramBlocks()[0]->Compform, nullptr);
  delete form;
}

TEST(CustomLibs, TheStandardLayoutDocksEveryPaneAndShowsTheFirstOfEachKind) {
  zol::test::DialogScope dialogs;
  TMainFrm main(nullptr);
  TDockingManager& dm = *main.ZOLmainDockingManager;
  TDockPane* gas = dm.AddPane("Gas", "Gas path", false);
  TDockPane* ctrl = dm.AddPane("Ctrl", "Controls", false);
  TDockPane* lib1 = dm.AddPane("Lib1", "Custom 1", false);
  TDockPane* lib2 = dm.AddPane("Lib2", "Custom 2", false);
  lib1->Tag = lib2->Tag = 110;
  dm.EndDrag(ctrl, dsFloating);
  dm.RemoveFromLayout(lib2);
  main.SetBounds(5, 50, 900, 900);
  main.SetStdWindowLayout();
  EXPECT_EQ(main.Top(), 0);
  EXPECT_EQ(main.Width(), main.CreateWidth);
  EXPECT_GT(main.Height(), main.CreateHeight);
  EXPECT_EQ(main.Left() + main.Width(), Screen->Width());
  EXPECT_EQ((std::vector<std::string>{gas->StateName(), ctrl->StateName(), lib1->StateName(),
                                      lib2->StateName()}),
            (std::vector<std::string>{"Docked", "Hidden", "Docked", "Hidden"}));
  EXPECT_TRUE(lib2->InLayout);
  EXPECT_FALSE(dm.TabsAtBottom);
}
