// Loading a node starts the components it reads without their maps: a node
// that holds no map choice for a component does not keep the map the window
// showed before, whether the whole node or that component alone is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/framework/Turbcompform.h"
#include "source/framework/ZOLglobals.h"
#include "source/maps/MapControlFrame.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "vcl/NumFlds.h"

using namespace zol::test;

TEST(NodeLoadMaps, AComponentReadAgainWithoutAStoredMapShowsNone) {
  DialogScope dialogs;
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  std::filesystem::create_directories(dir.File("maps"));
  for (const char* map : {"turbojet_compressor.map", "turbojet_turbine.map"})
    std::filesystem::copy_file(ExampleMapFile(map), dir.File(std::string("maps/") + map));
  std::filesystem::copy_file(DataFile("../../examples/turbojet.mxl"), dir.File("turbojet.mxl"));
  TModelform* m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
  ASSERT_NE(m, nullptr) << AllMessages();
  TXmlTreeNode* base = nullptr;
  for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
    if (n->Element.AttributeByName("ID") == "Base configuration") base = n;
  ASSERT_NE(base, nullptr);
  bool aborted = false;
  ASSERT_TRUE(m->LoadModelDataFromTreeNode(base, aborted, nullptr, true, {}, ""));
  auto frame = [m](const char* Comp) {
    return dynamic_cast<TTurbcompform*>(m->FindZOLcompform(Comp))->Map1ControlFrame;
  };
  ASSERT_EQ(frame("Turbine")->MapFileNameFld->Text(), "maps/turbojet_turbine.map");
  ASSERT_EQ(frame("Compressor")->MapFileNameFld->Text(), "maps/turbojet_compressor.map");

  // Directly: one component's maps, then every component's.
  m->ClearComponentMaps("Turbine");
  EXPECT_EQ(frame("Turbine")->MapFileNameFld->Text(), "");
  EXPECT_EQ(frame("Turbine")->MapTitleFld->Text(), "<no map loaded>");
  EXPECT_EQ(frame("Compressor")->MapFileNameFld->Text(), "maps/turbojet_compressor.map");
  m->ClearComponentMaps("");
  EXPECT_EQ(frame("Compressor")->MapFileNameFld->Text(), "");

  // Through a node load of the turbine alone, from a node whose turbine
  // holds no map choice (its parent's turbine does; this one differs).
  ASSERT_TRUE(m->LoadModelDataFromTreeNode(base, aborted, nullptr, true, {}, ""));
  ASSERT_EQ(frame("Turbine")->MapFileNameFld->Text(), "maps/turbojet_turbine.map");
  TXmlNode form = base->Element.NodeByName("Components")
                      .NodeByAttribute("TZOLcomp", "ID", "Turbine")
                      .NodeByName("CompForm");
  TXmlNode field = form.NodeByAttribute("INumFld", "ID", "Map1ControlFrame.MapFileNameFld");
  ASSERT_TRUE(field);
  form.NodeRemove(field);
  ASSERT_TRUE(m->LoadModelDataFromTreeNode(base, aborted, nullptr, true, {}, "Turbine"));
  EXPECT_EQ(frame("Turbine")->MapFileNameFld->Text(), "");
  EXPECT_EQ(frame("Compressor")->MapFileNameFld->Text(), "maps/turbojet_compressor.map");
  // Reading option sets only reads no component: no map is cleared.
  ASSERT_TRUE(m->LoadModelDataFromTreeNode(base, aborted, nullptr, true, {crcGenOptions}, ""));
  EXPECT_EQ(frame("Compressor")->MapFileNameFld->Text(), "maps/turbojet_compressor.map");
  delete m;
}
