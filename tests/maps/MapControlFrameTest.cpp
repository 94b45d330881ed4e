// The map control frame on a test component: loading a file map stored
// relative to the project, the File/Local switch and its questions, the
// messages of a missing file or an unloaded map at initialisation, OK and
// Cancel, Open and Save, the case-dependent options and the external editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "source/maps/MapControlFrame.h"

using namespace maps_test;

namespace {

// The order matters: the map's tables are matched to these keywords by position, flow first, then
// efficiency, then pressure ratio.
const std::vector<std::string> kCompKw{"Mass Flow", "Efficiency", "Pressure Ratio"};

// A model whose answers are plain fields. Each override reads its field at the moment of the call,
// so a test can change the project path or the state halfway through, but nothing is notified of
// the change.
class TFrameModel : public TTestModel {
public:
  std::string Project;
  bool Calculating = false, Config = true, Case = false, WarnDelete = true;
  std::string ProjectFilePath() override { return Project; }
  bool Simulating() override { return Calculating; }
  bool IsConfig() override { return Config; }
  bool IsCase() override { return Case; }
  bool WarnOnDeleteEmbeddedMap() override { return WarnDelete; }
};

// The form is both the component and the frame's owner interface, so the same pointer serves
// wherever the frame asks for either.
class TMapOwnerForm : public TTestCompForm, public IMapFrameOwner {
public:
  ZOL_CLASS(TMapOwnerForm)
  explicit TMapOwnerForm(TComponent* AOwner) : TTestCompForm(AOwner) {
    // The frame has to exist before the map, because the map's constructor is given the address of
    // the frame's Map pointer. The form is passed as owner and nothing here deletes the frame.
    Frame = new TMapControlFrame(this);
    // This name becomes the prefix of the stored field names, such as
    // "Map1ControlFrame.MapFileNameFld".
    Frame->SetName("Map1ControlFrame");
    Frame->SetParent(this);
    Map = std::make_unique<TCompressorMap>(mtCompressor, this, kCompKw, "", "Compressor Map",
                                           &Frame->Map);
  }
  // Counts the calls, so a test can tell one call from none or several.
  void InitializeMapControls() override { ++MapControlsInitialized; }
  TMapControlFrame* Frame;
  // As a member it is destroyed before the base classes of the form are, so the map goes first.
  std::unique_ptr<TCompressorMap> Map;
  int MapControlsInitialized = 0;
};

struct MapControlFrameTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  zol::test::TempDir dir;
  TFrameModel model;
  TMapOwnerForm* form = nullptr;
  TMapControlFrame* frame = nullptr;

  // Lays out a project folder with one map below it. The map is a copy, so tests may edit, rename
  // or delete it without touching the shared data file.
  void SetUp() override {
    ForceDirectories(dir.File("proj/maps"));
    WriteFileBytes(dir.File("proj/maps/hpc.map"),
                   ReadFileBytes(zol::test::DataFile("maps/small_compressor.map")));
    // The project file itself is not created. The frame needs its path to work out the folder that
    // map names are relative to.
    model.Project = dir.File("proj/engine.mxl");
    form = NewComponent<TMapOwnerForm>(&model);
    frame = form->Frame;
  }
  // Takes an absolute, relative or empty file name. The name must be in the field before the frame
  // is initialised, because the initialisation loads the map from that field.
  void Init(const std::string& fileName, bool load = true) {
    frame->MapFileNameFld->SetText(fileName);
    // The field names, their second list and the parameter types run in parallel, five entries
    // each. The map numbers them from 1, so "WC2" ends up in Fldnames[3] and the type of "Nc",
    // ptNrpm, in MapParTypes[2].
    frame->InitializeMapControlFrame(form, form->Map.get(), {"Betamap", "Nc", "WC2", "Eta", "PR"},
                                     {"Beta", "Nc", "WC", "Eta", "PR"}, "Compressor map",
                                     {ptRatio, ptNrpm, ptMassflow, ptRatio, ptRatio}, nullptr,
                                     nullptr, false, load);
  }
  TCompressorMap& map() { return *form->Map; }
};

// Runs without the fixture: the frame is created by class name with no owner, so the unique_ptr
// has to delete it.
TEST(MapControlFrame, ControlsAsCreated) {
  std::unique_ptr<TComponent> c(CreateByClassName("TMapControlFrame", nullptr));
  // A failed creation and an object of another class both give null here, and the assertion below
  // then stops the test before the pointer is used.
  auto* f = dynamic_cast<TMapControlFrame*>(c.get());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->MapFileRadioBtnFld->Checked());
  EXPECT_FALSE(f->IsLocal());
  EXPECT_EQ(f->MapInterPolTypeComboBoxFld->Text(), "Linear");
  EXPECT_EQ(f->MapInterPolTypeComboBoxFld->Items()->Count(), 2);
  EXPECT_FALSE(f->NoMapScalingCheckFld->Checked());
  EXPECT_TRUE(f->MapFileNameFld->ReadOnly());
  struct {
    TAction* item;
    const char* caption;
    const char* hint;
    const char* shortcut;
  } items[] = {
      {f->OpenFileTBItem, "Open", "Open map file", "Ctrl+O"},
      {f->SaveTBItem, "Save", "Save a copy of the map", "Ctrl+S"},
      {f->EditTBItem, " Edit/view data", "", "Ctrl+E"},
      {f->ClearTBItem, "Clear", "Clear map data", "Ctrl+X"},
      {f->RevertTBItem, "Revert", "Revert (cancel) changes.", "Ctrl+R"},
      {f->HelpTBItem, "Help", "", "F1"},
  };
  for (const auto& i : items) {
    EXPECT_EQ(i.item->Caption(), i.caption);
    EXPECT_EQ(i.item->Hint(), i.hint);
    // Both sides are compared as shortcut codes, so the table can hold readable text. The caption
    // is printed to tell which entry failed.
    EXPECT_EQ(i.item->ShortCut(), TextToShortCut(i.shortcut)) << i.caption;
  }
}

TEST_F(MapControlFrameTest, AFileMapInTheProjectFolderIsShownRelativeToIt) {
  Init(dir.File("proj/maps/hpc.map"));
  EXPECT_TRUE(map().MapLoaded);
  EXPECT_EQ(frame->MapFileNameFld->Text(), "maps/hpc.map");
  EXPECT_EQ(frame->MapTitleFld->Text(), "Small compressor map");
  EXPECT_EQ(frame->MapFileNamelabel->Caption(), "File name");
  // The colour tells the state of the name: window text for a file that was found, red for a
  // missing one and blue for the origin of a local map.
  EXPECT_EQ(frame->MapFileNameFld->Font()->Color(), clWindowText);
  EXPECT_EQ(map().Fldnames[3], "WC2");
  EXPECT_EQ(map().MapParTypes[2], ptNrpm);
  EXPECT_EQ(form->MapControlsInitialized, 1);
  EXPECT_TRUE(frame->SaveTBItem->Enabled() && frame->EditTBItem->Enabled());

  // The project moves with its maps: the stored relative name still finds it.
  ASSERT_TRUE(RenameFile(dir.File("proj"), dir.File("moved")));
  model.Project = dir.File("moved/engine.mxl");
  // With the tables emptied, the three rows found below can only come from a new read in the moved
  // folder.
  map().ClearMapData();
  EXPECT_TRUE(frame->InitMap(form, &map()));
  EXPECT_EQ(map().Nrows, 3);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapControlFrameTest, TheFrameFieldsAreStoredWithTheFormButNotTheTitle) {
  Init("maps/hpc.map");
  TXmlDocument d;
  form->WriteToXML(d.New("Compressor"));
  const std::string xml = d.WriteToString(false);
  EXPECT_NE(xml.find("Map1ControlFrame.MapFileNameFld"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Map1ControlFrame.MapLocalRadioBtnFld"), std::string::npos);
  EXPECT_NE(xml.find("Map1ControlFrame.NoMapScalingCheckFld"), std::string::npos);
  // Searched without the frame's prefix, so a title stored under any name would be noticed.
  EXPECT_EQ(xml.find("MapTitleFld"), std::string::npos);
}

// InitMap carries the options of the frame over to the map, undoes an earlier scaling, and then
// depends on the source: a file map needs its file, a local one needs loaded data.
TEST_F(MapControlFrameTest, InitialisationReReadsFileMapsAndRequiresLocalOnes) {
  Init("maps/hpc.map");
  frame->NoMapScalingCheckFld->SetChecked(true);
  // Index 1 is the second of the two entries, which InitMap must turn into itQuadratic; the first
  // is "Linear".
  frame->MapInterPolTypeComboBoxFld->SetItemIndex(1);
  // Pretends that an earlier run has scaled the tables. InitMap must drop the flag and record the
  // reset in MapScaleReset.
  map().MapScaled = true;
  ASSERT_TRUE(frame->InitMap(form, &map()));
  EXPECT_FALSE(map().MapScaled);
  EXPECT_TRUE(map().MapScaleReset);
  EXPECT_TRUE(map().NoScaling);
  EXPECT_EQ(map().InterpolationType, itQuadratic);

  // The file went missing since: the reader's message, and the start fails.
  DeleteFile(dir.File("proj/maps/hpc.map"));
  EXPECT_FALSE(frame->InitMap(form, &map()));
  // Asserted rather than expected, because indexing an empty log in the next lines would be
  // undefined.
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81210);
  EXPECT_EQ(dialogs.Log()[0].Text, "Map Text File \"maps/hpc.map\" in Nr. 2 Component: Compressor1 "
                                   "does not exist\r\nUse Browse button on Component\"s Map "
                                   "Tabsheet to find map.");

  // The log accumulates over the test, so it is emptied before the next message is counted.
  zol::ClearDialogLog();
  frame->MapLocalRadioBtnFld->SetChecked(true);
  map().ClearMapData();
  EXPECT_FALSE(frame->InitMap(form, &map()));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No map loaded in Nr. 2 Component: Compressor1.");
  // A missing map object is answered with false instead of being dereferenced.
  EXPECT_FALSE(frame->InitMap(form, nullptr));
}

// Initialisation reads an unchanged file map only once, but a file written
// again at once, even to the same size, is read anew.
TEST_F(MapControlFrameTest, InitialisationReadsAFileMapAgainOnlyWhenItChanged) {
  Init("maps/hpc.map");
  ASSERT_TRUE(frame->InitMap(form, &map()));
  ASSERT_TRUE(frame->InitMap(form, &map()));
  EXPECT_EQ(map().Description, "Small compressor map");
  const std::string file = dir.File("proj/maps/hpc.map");
  std::string bytes = ReadFileBytes(file);
  const size_t at = bytes.find("compressor map");
  ASSERT_NE(at, std::string::npos);
  // Fourteen characters replace fourteen, so the file size stays the same and cannot reveal the
  // change.
  bytes.replace(at, 14, "compressor mop");
  WriteFileBytes(file, bytes);
  ASSERT_TRUE(frame->InitMap(form, &map()));
  EXPECT_EQ(map().Description, "Small compressor mop");
  // Tables cleared or read from elsewhere are read from the file again.
  map().ClearMapData();
  frame->SetMapPathName();
  ASSERT_TRUE(frame->InitMap(form, &map()));
  // The file has not changed since the last read, yet the tables must be filled again because they
  // were cleared in between.
  EXPECT_EQ(map().Nrows, 3);
  EXPECT_EQ(map().Description, "Small compressor mop");
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(MapControlFrameTest, AMissingFileIsReportedOnlyWhileCalculating) {
  Init("maps/nothere.map");
  EXPECT_FALSE(map().MapLoaded);
  EXPECT_EQ(frame->MapTitleFld->Text(), "<no map loaded>");
  EXPECT_EQ(frame->MapFileNameFld->Font()->Color(), clRed);
  EXPECT_TRUE(dialogs.Log().empty()) << "opening a project says nothing";
  model.Calculating = true;
  // The same missing file that was passed over in silence during Init is now reported, since the
  // model says it is calculating.
  EXPECT_FALSE(frame->LoadMap(true));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  // This message gives the full path, while the one from InitMap quotes the relative name as
  // stored.
  EXPECT_EQ(dialogs.Log()[0].Text, "Map " + dir.File("proj/maps/nothere.map") +
                                       " could not be loaded in Nr. 2 Component: Compressor1.");
}

// Goes from File to Local, back to File with both answers, and finally to Local with a file that
// does not exist. The value in cell [1][1] shows which data the map holds at each step.
TEST_F(MapControlFrameTest, SwitchingBetweenFileAndLocal) {
  Init("maps/hpc.map");
  form->Show();
  frame->MapLocalRadioBtnFld->UserClick();
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(frame->MapFileNamelabel->Caption(), "Origin");
  EXPECT_EQ(frame->MapFileNameFld->Font()->Color(), clBlue);
  ASSERT_TRUE(frame->SaveMapDataToModel()) << "OK embeds the loaded map";
  // The embedded copy comes into being when the data is saved to the model; it is the XML document
  // that a return to File mode discards.
  ASSERT_NE(map().MapXmlDoc, nullptr);

  // Back to "File" asks first; the headless answer keeps the embedded map.
  map().Ctable1.Writable()[1][1] = 99;
  frame->MapFileRadioBtnFld->UserClick();
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Are you sure you want to delete the embedded map data?");
  EXPECT_TRUE(frame->IsLocal());
  EXPECT_TRUE(map().MapLoaded);
  // The file has 16 in this cell, so 99 proves that the refusal left the tables in memory alone.
  EXPECT_EQ(map().Ctable1[1][1], 99);

  // A queued answer is used by the next question. Without one, the dialog counts as declined, as
  // in the click before.
  zol::QueueDialogAnswer(mrOk);
  frame->MapFileRadioBtnFld->UserClick();
  EXPECT_FALSE(frame->IsLocal());
  EXPECT_TRUE(map().MapLoaded) << "read from its file";
  EXPECT_EQ(map().Ctable1[1][1], 16);
  EXPECT_EQ(map().MapXmlDoc, nullptr);

  // "Local" without the origin file cannot take the map over.
  zol::ClearDialogLog();
  // Changing the text alone loads nothing; the click on Local is what looks for the file and
  // reports both the stored name and the full path.
  frame->MapFileNameFld->SetText("maps/gone.map");
  frame->MapLocalRadioBtnFld->UserClick();
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Cannot read map maps/gone.map,\r\nfile " + dir.File("proj/maps/gone.map") +
                " does not exist.\r\nBrowse for or Edit valid file in \"File\" mode.");
}

// While EditingMap is set, both OK and Cancel must refuse. Afterwards Cancel has to bring back the
// fields and the map that belongs to them.
TEST_F(MapControlFrameTest, OkAndCancelWaitForTheEditorAndCancelReverts) {
  Init("maps/hpc.map");
  form->Show();
  // Takes the present values as the ones to return to. The revert below restores "maps/hpc.map"
  // and the unchecked box from here, so this must come before the fields are changed.
  frame->MapFileNameFld->SetCopyValue();
  frame->NoMapScalingCheckFld->SetCopyValue();
  map().EditingMap = true;
  EXPECT_FALSE(frame->SaveMapDataToModel());
  EXPECT_FALSE(frame->RevertMapDataFromModel());
  // Two entries, one from each refused call.
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "An exported map is still open!\r\n\r\nClose the map editor first...");
  map().EditingMap = false;

  frame->ClearMap();
  EXPECT_FALSE(map().MapLoaded);
  EXPECT_EQ(frame->MapFileNameFld->Text(), "");
  frame->NoMapScalingCheckFld->SetChecked(true);
  // The check box acts on the map at once, without waiting for OK, which is why Cancel must reset
  // the map's flag as well.
  EXPECT_TRUE(map().NoScaling);
  ASSERT_TRUE(frame->RevertMapDataFromModel());
  EXPECT_EQ(frame->MapFileNameFld->Text(), "maps/hpc.map");
  EXPECT_TRUE(map().MapLoaded);
  EXPECT_FALSE(map().NoScaling);
}

TEST_F(MapControlFrameTest, OpenAndSaveACopy) {
  Init("");
  // Supplies the result of the next file dialog. With no name queued, the dialog ends as
  // cancelled.
  zol::QueueFileName(dir.File("proj/maps/hpc.map"));
  frame->OpenFileTBItem->Execute();
  EXPECT_TRUE(map().MapLoaded);
  EXPECT_EQ(frame->MapFileNameFld->Text(), "maps/hpc.map");
  EXPECT_EQ(dialogs.Log().back().Kind, zol::dkOpenFile);
  EXPECT_EQ(dialogs.Log().back().Text, "Browse map files");

  frame->OpenFileTBItem->Execute(); // cancelled: nothing changes
  EXPECT_EQ(frame->MapFileNameFld->Text(), "maps/hpc.map");

  // Given without an extension on purpose: the save has to add ".map" itself.
  zol::QueueFileName(dir.File("proj/copy"));
  frame->SaveTBItem->Execute();
  EXPECT_TRUE(FileExists(dir.File("proj/copy.map")));
  EXPECT_EQ(frame->MapFileNameFld->Text(), "copy.map") << "the frame now refers to the copy";

  // An existing file is kept unless the user agrees to replace it.
  zol::ClearDialogLog();
  // The content is no valid map, so finding "mine" again shows that the save did not touch the
  // file.
  WriteFileBytes(dir.File("proj/keep.map"), "mine");
  zol::QueueFileName(dir.File("proj/keep.map"));
  frame->SaveTBItem->Execute();
  EXPECT_EQ(ReadFileBytes(dir.File("proj/keep.map")), "mine");

  // An embedded map is not overwritten from a file without consent.
  frame->MapLocalRadioBtnFld->SetChecked(true);
  zol::ClearDialogLog();
  // No answer is queued, so the question is declined and Open must end there, before it asks for a
  // file name.
  frame->OpenFileTBItem->Execute();
  ASSERT_EQ(dialogs.Log().size(), 1u) << "the question, and no file dialog";
  EXPECT_EQ(dialogs.Log()[0].Kind, zol::dkMessage);

  map().ClearMapData();
  zol::ClearDialogLog();
  frame->SaveTBItem->Execute();
  EXPECT_EQ(dialogs.Log().back().Text,
            "Cannot save map in component Nr. 2 Component: Compressor1,\r\nno map loaded");
}

// Being in a case overrides a request to enable the options. Being outside the configuration locks
// the controls that change the map in a ConfigOnly frame, but leaves the one for viewing.
TEST_F(MapControlFrameTest, OptionsOfACaseAndConfigurationOnlyFrames) {
  Init("maps/hpc.map");
  frame->SetInterpolationOptionEnabled(true);
  frame->SetNoScalingOptionEnabled(true);
  EXPECT_TRUE(frame->MapInterPolTypeComboBoxFld->Enabled());
  model.Case = true;
  frame->SetInterpolationOptionEnabled(true);
  frame->SetNoScalingOptionEnabled(true);
  EXPECT_FALSE(frame->MapInterPolTypeComboBoxFld->Enabled());
  EXPECT_FALSE(frame->InterpolTypeLabel->Enabled());
  EXPECT_FALSE(frame->NoMapScalingCheckFld->Enabled());

  frame->ConfigOnly = true;
  model.Config = false;
  // Needed after the two assignments above, as they are plain fields and changing them updates no
  // control.
  frame->UpdateControlStates();
  EXPECT_FALSE(frame->OpenFileTBItem->Enabled());
  EXPECT_FALSE(frame->MapFileRadioBtnFld->Enabled());
  EXPECT_TRUE(frame->EditTBItem->Enabled()) << "viewing stays possible";

  frame->EnableDisableMapControl(false);
  EXPECT_FALSE(frame->EditTBItem->Enabled());
  EXPECT_FALSE(frame->MapFileNameFld->Enabled());
}

// ---- map grids
// --------------------------------------------------------------------------------------

TEST_F(MapControlFrameTest, ACellOfAMapGridShowsItsMapInTheFrame) {
  // Cells and objects of the grid are addressed by column and then row, but GetMapGridCellMap
  // takes the row first. Its arguments 1, 2 mean the cell that holds "12.5", set here as (2, 1).
  std::unique_ptr<TStringGrid> grid(new TStringGrid(nullptr));
  grid->SetColCount(3);
  grid->SetRowCount(3);
  grid->SetFixedRows(1);
  grid->SetCells(1, 1, "maps/sched.map");
  grid->SetCells(2, 1, "12.5");
  TXmlDocument gridDoc;
  // One stored map for column 2, row 2, with a table of a single value. Its ID must match the
  // keyword passed later, or the 7 would not be found.
  gridDoc.ReadFromString(
      "<TMapGrid><TGridMap Col=\"2\" Row=\"2\" MapCodeStr=\"99\">"
      "<CrossTable ID=\"Schedule\" Xdim=\"1\" Ydim=\"1\"><Xvals>0</Xvals>"
      "<Yvals>0</Yvals><Tablevals>7</Tablevals></CrossTable></TGridMap></TMapGrid>");
  // Init is not called in this test, so the frame is given its form by hand; the project folder
  // expected in ModelPath comes from there.
  frame->OwningModelCompForm = form;
  frame->Map = nullptr;
  const std::vector<std::string> kw{"Schedule"};

  TMap2in_1out* m = GetMapGridCellMap(grid.get(), frame, gridDoc, true, false, 1, 0, kw, "PS");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(grid->Objects(1, 1), m) << "column 0 counts as column 1";
  EXPECT_EQ(frame->Map, m);
  EXPECT_EQ(m->MapFilename, "maps/sched.map");
  EXPECT_EQ(m->ModelPath, dir.File("proj/"));
  EXPECT_EQ(frame->MapFileNameFld->Text(), "maps/sched.map");
  EXPECT_EQ(GetMapGridCellMap(grid.get(), frame, gridDoc, true, false, 1, 1, kw, "PS"), m)
      << "the cell keeps its map";
  // The second flag asks for renewal, which may replace the cell's map. The old pointer is
  // therefore not compared here, nor used again before it is assigned anew.
  EXPECT_NE(GetMapGridCellMap(grid.get(), frame, gridDoc, true, true, 1, 1, kw, "PS"), nullptr);

  // A number means no map; so does an empty cell unless it is renewed.
  EXPECT_EQ(GetMapGridCellMap(grid.get(), frame, gridDoc, true, false, 1, 2, kw, "PS"), nullptr);
  EXPECT_EQ(frame->Map, nullptr);
  EXPECT_EQ(frame->MapFileNameFld->Text(), "");
  EXPECT_EQ(GetMapGridCellMap(grid.get(), frame, gridDoc, true, false, 2, 2, kw, "PS"), nullptr);

  // A local frame gives the cell its stored map.
  frame->MapLocalRadioBtnFld->SetChecked(true);
  // The cell is empty, but renewal in Local mode still creates a map and hands it the entry of the
  // document for this cell.
  m = GetMapGridCellMap(grid.get(), frame, gridDoc, true, true, 2, 2, kw, "PS");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->MapXmlDoc, nullptr);
  ASSERT_TRUE(m->ReadFromXML(m->MapXmlDoc->Root()));
  EXPECT_EQ(m->Ctable1[1][1], 7);

  TMap2in_1out* current = m;
  // Takes the current map by reference and clears it along with the frame's pointer, so neither is
  // left pointing to a freed map. After this, m must not be used.
  FreeMapGridMaps(grid.get(), 2, current, frame);
  EXPECT_EQ(grid->Objects(2, 2), nullptr);
  EXPECT_NE(grid->Objects(1, 1), nullptr) << "another row";
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(frame->Map, nullptr);
  // Row -1 means the maps of all rows; the current map may already be null.
  FreeMapGridMaps(grid.get(), -1, current, frame);
  EXPECT_EQ(grid->Objects(1, 1), nullptr);
}

// ---- external editing ---------------------------------------------------------------------------

struct ExternalEditTest : MapControlFrameTest {
  std::vector<std::string> edited;
  // The runner is static and its lambda holds this fixture's pointer. Left in place, it would be
  // called in a later test after the fixture is gone.
  void TearDown() override { TMap::MapEditorRunner = nullptr; }
  // An editor that appends a changed first table to the file.
  void InstallEditor(bool change) {
    // Records the file it is given, checks that the map is marked as being edited during the call,
    // and reports success. A change swaps the first "16.00000" for a text of equal length.
    TMap::MapEditorRunner = [this, change](const std::string& f) {
      edited.push_back(f);
      EXPECT_TRUE(form->Map->EditingMap);
      if (change) {
        std::string t = ReadFileBytes(f);
        const size_t p = t.find("16.00000");
        if (p != std::string::npos) t.replace(p, 8, "17.00000");
        WriteFileBytes(f, t);
        // Moves the time on by two seconds, so the change shows even where file times are coarse
        // and the edit takes no time at all.
        std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) +
                                                std::chrono::seconds(2));
      }
      return true;
    };
  }
};

TEST_F(ExternalEditTest, HeadlessNothingIsLaunchedAndTheTemporaryFileGoes) {
  Init("maps/hpc.map");
  frame->MapLocalRadioBtnFld->SetChecked(true);
  // Compared with the list afterwards instead of expecting none, so temporary files left by other
  // programs or tests do not matter.
  const auto before = ListFiles(zol::TempFolder(), "~temp*.map");
  frame->EditTBItem->Execute();
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Cannot open file! Possibly no application\r\nlinked to the .map file extension.");
  EXPECT_EQ(ListFiles(zol::TempFolder(), "~temp*.map"), before);
  EXPECT_FALSE(map().EditingMap);
  EXPECT_TRUE(map().MapLoaded);
  // The name of the temporary file must not stick to an embedded map.
  EXPECT_EQ(map().MapFilename, "");
}

TEST_F(ExternalEditTest, AnEmbeddedMapTakesTheEditBackOnlyWithConsent) {
  Init("maps/hpc.map");
  frame->MapLocalRadioBtnFld->SetChecked(true);
  InstallEditor(true);
  frame->EditTBItem->Execute();
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(ExtractFileName(edited[0]).substr(0, 5), "~temp");
  EXPECT_FALSE(FileExists(edited[0])) << "the temporary file is deleted";
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Map file has been modified.\r\n\r\nReplace embbeded map data with modified map?");
  EXPECT_EQ(map().Ctable1[1][1], 16) << "the headless answer keeps the embedded map";

  // The second edit starts from the kept map with 16, so the editor finds its text again, and this
  // time the 17 is taken over.
  zol::QueueDialogAnswer(mrYes);
  frame->EditTBItem->Execute();
  EXPECT_EQ(map().Ctable1[1][1], 17);
  EXPECT_EQ(map().MapFilename, "");

  // An unchanged file reads nothing back.
  zol::ClearDialogLog();
  InstallEditor(false);
  map().Ctable1.Writable()[1][1] = 5;
  frame->EditTBItem->Execute();
  EXPECT_EQ(map().Ctable1[1][1], 5);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(ExternalEditTest, AFileMapIsReadBackUnlessACaseIsShown) {
  Init("maps/hpc.map");
  InstallEditor(true);
  model.Case = true;
  frame->EditTBItem->Execute();
  EXPECT_EQ(map().Ctable1[1][1], 16) << "a case shows the model read-only";
  model.Case = false;
  frame->EditTBItem->Execute();
  // A file map is edited in place, not through a temporary copy. No consent is asked either, as
  // the empty log shows.
  EXPECT_EQ(edited.back(), dir.File("proj/maps/hpc.map"));
  EXPECT_EQ(map().Ctable1[1][1], 17);
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(ExternalEditTest, ABlankFileNameOpensNewMap) {
  InstallEditor(false);
  map().ExportOrEdit("C1", "  ", true, false);
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], "NewMap");
  // The name is relative, so the file lies in the working directory. It is deleted before the next
  // assertion, which would leave the test on failure and the file behind.
  DeleteFile("NewMap");
  ASSERT_EQ(dialogs.Log().size(), 2u) << "an empty new map cannot be read";
  EXPECT_EQ(dialogs.Log()[1].Text, "Could not read the modified map NewMap");
}

} // namespace
