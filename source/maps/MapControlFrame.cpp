// The map control frame and the external editing of a map.
#include "source/maps/MapControlFrame.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "source/options/EnvOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/FldForm.h"
#include "vcl/QZUTIL32.h"
#include "vcl/ZOLutils.h"

namespace {

const char* const kMapFilter = "Map files [*.map]|*.map|Text files [*.txt]|*.txt|All files|*.*";
const char* const kNoMapLoaded = "<no map loaded>";
const char* const kEditorStillOpen =
    "An exported map is still open!\r\n\r\nClose the map editor first...";

template <typename T> T* Make(TMapControlFrame* frame, TWinControl* parent, const char* name) {
  T* c = new T(frame);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

TAction* Item(TActionList* list, const char* name, const char* caption, const char* hint,
              const char* shortcut) {
  auto* a = new TAction(list->Owner());
  a->SetName(name);
  a->SetCaption(caption);
  a->SetHint(hint);
  if (*shortcut) a->SetShortCut(TextToShortCut(shortcut));
  list->AddAction(a);
  return a;
}

void ShowTitle(TStringFld* title, const std::string& text, TFontStyles style) {
  title->SetText(text);
  title->SetHint(text);
  title->Font()->SetStyle(style);
}

} // namespace

ZOL_REGISTER_CLASS(TMapControlFrame, TFrame)

TMap::TMapEditorRunner TMap::MapEditorRunner;

TMapControlFrame::TMapControlFrame(TComponent* AOwner) : TFrame(AOwner) {
  MapGroupBox = Make<TGroupBox>(this, this, "MapGroupBox");
  MapFileRadioBtnFld = Make<TRadioBtnFld>(this, MapGroupBox, "MapFileRadioBtnFld");
  MapFileRadioBtnFld->SetCaption("File");
  MapLocalRadioBtnFld = Make<TRadioBtnFld>(this, MapGroupBox, "MapLocalRadioBtnFld");
  MapLocalRadioBtnFld->SetCaption("Local");
  MapFileRadioBtnFld->SetChecked(true);
  MapFileNamelabel = Make<TLabel>(this, MapGroupBox, "MapFileNamelabel");
  MapFileNamelabel->SetCaption("File name");
  MapFileNameFld = Make<TStringFld>(this, MapGroupBox, "MapFileNameFld");
  MapFileNameFld->SetReadOnly(true);
  MapTitleLabel = Make<TLabel>(this, MapGroupBox, "MapTitleLabel");
  MapTitleLabel->SetCaption("Title");
  MapTitleFld = Make<TStringFld>(this, MapGroupBox, "MapTitleFld");
  MapTitleFld->SetReadOnly(true);
  MapTitleFld->SetNoSaveWrite(true); // the title comes with the map
  MapControlTBToolbar = new TActionList(this);
  MapControlTBToolbar->SetName("MapControlTBToolbar");
  OpenFileTBItem = Item(MapControlTBToolbar, "OpenFileTBItem", "Open", "Open map file", "Ctrl+O");
  SaveTBItem = Item(MapControlTBToolbar, "SaveTBItem", "Save", "Save a copy of the map", "Ctrl+S");
  ShowMapGraphTBItem =
      Item(MapControlTBToolbar, "ShowMapGraphTBItem", "Show map graph", "Show map graph", "");
  EditTBItem = Item(MapControlTBToolbar, "EditTBItem", " Edit/view data", "", "Ctrl+E");
  ClearTBItem = Item(MapControlTBToolbar, "ClearTBItem", "Clear", "Clear map data", "Ctrl+X");
  RevertTBItem =
      Item(MapControlTBToolbar, "RevertTBItem", "Revert", "Revert (cancel) changes.", "Ctrl+R");
  HelpTBItem = Item(MapControlTBToolbar, "HelpTBItem", "Help", "", "F1");
  // No help files come with ZOL: Help has no button and leaves F1 alone.
  HelpTBItem->SetEnabled(false);
  HelpTBItem->SetVisible(false);
  NoMapScalingCheckFld = Make<TCheckFld>(this, MapGroupBox, "NoMapScalingCheckFld");
  NoMapScalingCheckFld->SetCaption("No scaling");
  NoMapScalingCheckFld->SetHint(
      "Resets map scale factors\r\noff-design to 1 \r\n(No map scaling!)");
  InterpolTypeLabel = Make<TLabel>(this, MapGroupBox, "InterpolTypeLabel");
  InterpolTypeLabel->SetCaption("Interp.");
  InterpolTypeLabel->SetHint("Interpolation method");
  MapInterPolTypeComboBoxFld = Make<TComboBoxFld>(this, MapGroupBox, "MapInterPolTypeComboBoxFld");
  MapInterPolTypeComboBoxFld->Items()->Add("Linear");
  MapInterPolTypeComboBoxFld->Items()->Add("Quadratic");
  MapInterPolTypeComboBoxFld->SetItemIndex(0);

  // The user's choices act while the owning form is shown; values applied
  // from the project document or by Revert do not.
  MapFileRadioBtnFld->OnClick = [this](TObject*) {
    if (!FSwitching && OwningModelCompForm && OwningModelCompForm->Visible())
      MapFileRadioBtnFldClick();
  };
  MapLocalRadioBtnFld->OnClick = [this](TObject*) {
    if (!FSwitching && OwningModelCompForm && OwningModelCompForm->Visible())
      MapLocalRadioBtnFldClick();
  };
  NoMapScalingCheckFld->OnClick = [this](TObject*) { NoMapScalingCheckFldClick(); };
  MapFileNameFld->OnChange = [this](TObject*) {
    if (!FSwitching && OwningModelCompForm && OwningModelCompForm->Visible()) UpdateControlStates();
  };
  OpenFileTBItem->OnExecute = [this](TObject*) { BrowseMapFile(); };
  SaveTBItem->OnExecute = [this](TObject*) { SaveTBItemClick(); };
  EditTBItem->OnExecute = [this](TObject*) { EditTBItemClick(); };
  ShowMapGraphTBItem->OnExecute = [this](TObject*) { ShowMapGraphTBItemClick(); };
  ClearTBItem->OnExecute = [this](TObject*) {
    if (ConfirmClearMap()) ClearMap();
  };
  RevertTBItem->OnExecute = [this](TObject*) { RevertMapDataFromModel(); };
}

void TMapControlFrame::OwnerFormShowing() {
  if (MapControlTB) return;
  // The tool bar: a button for each command but Help, at the top of the
  // group box. Made when the form is first shown: a project's forms are
  // made at its opening, most never to be shown.
  MapControlTB = Make<TPanel>(this, MapGroupBox, "MapControlTB");
  MapControlTB->SetCaption("");
  // Placed, not aligned: aligning in the group box measures its caption's
  // font, which would load the graphics library in every run that shows a
  // form with a map.
  MapControlTB->SetBounds(2, 16, 0, 24);
  int32_t left = 0;
  for (TAction* a :
       {OpenFileTBItem, SaveTBItem, ShowMapGraphTBItem, EditTBItem, ClearTBItem, RevertTBItem}) {
    auto* b = Make<TSpeedButton>(this, MapControlTB, (a->Name() + "Button").c_str());
    const int32_t width = 8 + 7 * static_cast<int32_t>(a->Caption().size());
    b->SetBounds(left, 1, width, 22);
    left += width;
    b->SetAction(a);
  }
  MapControlTB->SetWidth(left);
}

bool TMapControlFrame::IsLocal() const {
  return MapLocalRadioBtnFld->Checked();
}

IMapModelServices* TMapControlFrame::Model() const {
  return MapModelServicesOf(OwningModelCompForm);
}

std::string TMapControlFrame::ModelFolder() const {
  return ModelFolderOf(Model());
}

std::string TMapControlFrame::ModelFolderOf(IMapModelServices* M) {
  const std::string project = M ? M->ProjectFilePath() : "";
  return project.empty() ? "" : ExtractFilePath(project);
}

std::string TMapControlFrame::OwnerID() const {
  return OwningModelCompForm ? OwningModelCompForm->IDstr() : "";
}

// ---- set-up and queries ------------------------------------------------------------------------

void TMapControlFrame::InitializeMapControlFrame(TFieldForm* AnOwner, TMap* Amap,
                                                 const std::array<std::string, 5>& Fn,
                                                 const std::array<std::string, 5>& Pn,
                                                 const std::string& AMapIDstring,
                                                 const std::array<TParType, 5>& Pt,
                                                 TNumFld* aDPxNumFld, TNumFld* aDPyNumFld,
                                                 bool AConfigOnly, bool DoLoadMap) {
  OwningModelCompForm = AnOwner;
  Map = Amap;
  MapIDstring = AMapIDstring;
  ConfigOnly = AConfigOnly;
  DPxNumFld = aDPxNumFld;
  DPyNumFld = aDPyNumFld;
  if (Map) {
    Map->Embedded = IsLocal();
    Map->OwningModelForm = Model();
    for (int i = 0; i < 5; ++i) {
      Map->Parnames[i + 1] = Pn[i];
      Map->Fldnames[i + 1] = Fn[i];
      Map->MapParTypes[i + 1] = Pt[i];
    }
    if (DoLoadMap) LoadMap(true);
  }
  UpdateControlStates();
  if (auto* owner = dynamic_cast<IMapFrameOwner*>(AnOwner)) owner->InitializeMapControls();
}

bool TMapControlFrame::InitMap(TFieldForm* AnOwner, TMap* AMap) {
  OwningModelCompForm = AnOwner;
  Map = AMap;
  if (!Map) return false;
  Map->MapScaled = false;
  // One search up the owners: it runs at every calculation initialisation.
  IMapModelServices* model = Model();
  Map->OwningModelForm = model;
  if (!IsLocal()) {
    // A file map is read again when the file may have changed since. The
    // file name made full as SetMapPathName makes it.
    if (OwningModelCompForm)
      Map->SetPathName(MapFileNameFld->Text(), ModelFolderOf(model), IsLocal());
    if (!Map->ReadFromTextFileIfChanged(OwnerID())) return false;
  } else if (!Map->MapLoaded) {
    MessageDlg(Format("No map loaded in %s.", {OwnerID()}), mtError, {mbOK}, 0);
    return false;
  }
  Map->MapScaleReset = NoMapScalingCheckFld->Checked();
  Map->InterpolationType =
      MapInterPolTypeComboBoxFld->Text() == "Quadratic" ? itQuadratic : itLinear;
  return true;
}

bool TMapControlFrame::LoadMap(bool ReportLoadFailure) {
  bool ok = false;
  if (Map) {
    if (IsLocal()) {
      ok = Map->MapXmlDoc && !Map->MapXmlDoc->IsEmpty() && Map->ReadFromXML(Map->MapXmlDoc->Root());
    } else {
      const std::string full = GetFullPathName();
      if (!full.empty() && FileExists(full)) {
        UpdateMapPath();
        ok = Map->ReadFromTextFile(OwnerID());
      } else if (ReportLoadFailure && Model() && Model()->Simulating()) {
        // A project opened with its map missing says nothing until it is
        // calculated.
        MessageDlg(Format("Map %s could not be loaded in %s.", {full, OwnerID()}), mtError, {mbOK},
                   0);
      }
    }
  }
  if (!ok) ShowTitle(MapTitleFld, kNoMapLoaded, {fsBold, fsItalic});
  return ok;
}

bool TMapControlFrame::SaveMapDataToModel() {
  if (Map && Map->EditingMap) {
    MessageDlg(kEditorStillOpen, mtWarning, {mbOK}, 0);
    return false;
  }
  if (!Map) return true;
  if (IsLocal())
    Map->SaveMapToLocalModelXml();
  else
    UpdateMapPath();
  return true;
}

bool TMapControlFrame::RevertMapDataFromModel() {
  if (Map && Map->EditingMap) {
    MessageDlg(kEditorStillOpen, mtWarning, {mbOK}, 0);
    return false;
  }
  FSwitching = true;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* f = dynamic_cast<INumFld*>(Components(i))) f->RestoreCopyValue();
  FSwitching = false;
  NoMapScalingCheckFldClick();
  LoadMap(false);
  UpdateMapPath();
  UpdateControlStates();
  return true;
}

bool TMapControlFrame::ConfirmClearMap() {
  // Headless answer: Cancel, which keeps the map.
  return MessageDlg("Are you sure you want to clear the map data?", mtConfirmation, mbOKCancel, 0,
                    mbCancel) == mrOk;
}

bool TMapControlFrame::IsShortCut(uint16_t Key, TShiftState Shift) {
  // Only the frame a user sees takes its keys: on a page not shown, or
  // disabled, it leaves them to the others.
  return zol::Reachable(this) && MapControlTBToolbar->IsShortCut(Key, Shift);
}

void TMapControlFrame::ClearMap() {
  MapFileNameFld->SetText("");
  ShowTitle(MapTitleFld, kNoMapLoaded, {fsBold, fsItalic});
  if (Map) Map->ClearMapData();
}

void TMapControlFrame::UpdateMapPath() {
  if (!OwningModelCompForm || !Map) return;
  const std::string shown = Map->SetPathName(MapFileNameFld->Text(), ModelFolder(), IsLocal());
  FSwitching = true;
  MapFileNameFld->SetText(shown);
  FSwitching = false;
}

std::string TMapControlFrame::SetMapPathName() {
  if (!OwningModelCompForm || !Map) return "";
  return Map->SetPathName(MapFileNameFld->Text(), ModelFolder(), IsLocal());
}

std::string TMapControlFrame::GetFullPathName() {
  const std::string name = Trim(MapFileNameFld->Text());
  return name.empty() ? "" : AddBasePath(ModelFolder(), name);
}

bool TMapControlFrame::MapControlCfgTypeEnabled() {
  if (!Enabled()) return false;
  IMapModelServices* m = Model();
  return !m || m->IsConfig() || !ConfigOnly;
}

void TMapControlFrame::EnableDisableMapControl(bool DoEnable) {
  SetEnabled(DoEnable);
  EnableControlTree(MapGroupBox, DoEnable, true, true);
  if (DoEnable) {
    UpdateControlStates();
  } else {
    for (int i = 0; i < MapControlTBToolbar->ActionCount(); ++i)
      static_cast<TAction*>(MapControlTBToolbar->Actions(i))->SetEnabled(false);
  }
}

void TMapControlFrame::SetInterpolationOptionEnabled(bool DoEnable) {
  if (!OwningModelCompForm) return;
  const bool e = DoEnable && !(Model() && Model()->IsCase());
  MapInterPolTypeComboBoxFld->SetEnabled(e);
  InterpolTypeLabel->SetEnabled(e);
}

void TMapControlFrame::SetNoScalingOptionEnabled(bool DoEnable) {
  if (!OwningModelCompForm) return;
  NoMapScalingCheckFld->SetEnabled(DoEnable && !(Model() && Model()->IsCase()));
}

void TMapControlFrame::UpdateControlStates() {
  MapFileNameFld->SetReadOnly(true);
  if (!IsLocal()) {
    MapFileNamelabel->SetCaption("File name");
    MapFileNamelabel->SetHint("Name of map file to read from.");
    UpdateMapPath();
  } else {
    MapFileNamelabel->SetCaption("Origin");
    MapFileNamelabel->SetHint("Originally loaded from file:");
  }
  if (Map) Map->Embedded = IsLocal();

  const bool e = MapControlCfgTypeEnabled();
  for (TControl* c :
       {static_cast<TControl*>(MapFileRadioBtnFld), static_cast<TControl*>(MapLocalRadioBtnFld),
        static_cast<TControl*>(MapFileNamelabel), static_cast<TControl*>(MapFileNameFld),
        static_cast<TControl*>(MapTitleLabel), static_cast<TControl*>(MapTitleFld),
        static_cast<TControl*>(NoMapScalingCheckFld),
        static_cast<TControl*>(MapInterPolTypeComboBoxFld)})
    c->SetEnabled(e);
  InterpolTypeLabel->SetEnabled(MapInterPolTypeComboBoxFld->Enabled());
  for (TAction* a : {ClearTBItem, RevertTBItem, OpenFileTBItem})
    a->SetEnabled(e);
  const bool withMap = Enabled() && Map;
  for (TAction* a : {EditTBItem, SaveTBItem, ShowMapGraphTBItem})
    a->SetEnabled(withMap);

  TFont* font = MapFileNameFld->Font();
  const std::string full = GetFullPathName();
  if (Map && !full.empty() && FileExists(full)) {
    font->SetColor(IsLocal() ? clBlue : clWindowText);
    font->SetStyle(IsLocal() ? TFontStyles{fsBold, fsItalic} : TFontStyles{fsBold});
  } else if (Map) {
    font->SetColor(clRed);
    font->SetStyle({fsBold});
  } else {
    font->SetColor(clWindowText);
    font->SetStyle({fsBold});
  }

  if (Map && Map->MapLoaded)
    ShowTitle(MapTitleFld, Map->Description, {fsBold});
  else
    ShowTitle(MapTitleFld, kNoMapLoaded, {fsBold, fsItalic});
}

// ---- user actions -------------------------------------------------------------------------------

void TMapControlFrame::MapFileRadioBtnFldClick() {
  FSwitching = true;
  MapFileRadioBtnFld->SetChecked(true);
  FSwitching = false;
  IMapModelServices* m = Model();
  if ((!m || m->WarnOnDeleteEmbeddedMap()) && Map && Map->MapLoaded) {
    // Headless answer: Cancel, which keeps the embedded map.
    if (MessageDlg("Are you sure you want to delete the embedded map data?", mtWarning, mbOKCancel,
                   0, mbCancel) != mrOk) {
      FSwitching = true;
      MapLocalRadioBtnFld->SetChecked(true);
      FSwitching = false;
      return;
    }
  }
  if (Map) Map->ClearMapData();
  LoadMap(true);
  UpdateControlStates();
}

void TMapControlFrame::MapLocalRadioBtnFldClick() {
  FSwitching = true;
  MapLocalRadioBtnFld->SetChecked(true);
  FSwitching = false;
  const std::string full = GetFullPathName();
  if (!full.empty() && FileExists(full)) {
    UpdateControlStates();
    return;
  }
  MessageDlg(Format("Cannot read map %s,\r\nfile %s does not exist.\r\nBrowse for or Edit valid "
                    "file in \"File\" mode.",
                    {MapFileNameFld->Text(), full}),
             mtError, {mbOK}, 0);
}

void TMapControlFrame::BrowseMapFile() {
  IMapModelServices* m = Model();
  if (Map && Map->MapLoaded && IsLocal() && (!m || m->WarnOnDeleteEmbeddedMap())) {
    // Headless answer: Cancel, which keeps the embedded map.
    if (MessageDlg("Are you sure you want to overwrite the embedded map data with data from a map "
                   "file?\r\nAll embedded map data will be lost.",
                   mtWarning, mbOKCancel, 0, mbCancel) != mrOk)
      return;
  }
  std::string chosen = GetFullPathName();
  if (!zol::ExecuteFileDialog(zol::dkOpenFile, "Browse map files", kMapFilter, chosen)) return;
  std::string name = chosen;
  if (Map) {
    name = Map->SetPathName(chosen, ModelFolder(), IsLocal());
    if (!Map->ReadFromTextFile(OwnerID() + " (" + MapIDstring + ")")) name.clear();
  }
  FSwitching = true;
  MapFileNameFld->SetText(name);
  FSwitching = false;
  if (!Trim(name).empty()) {
    UpdateMapPath();
    UpdateControlStates();
  } else {
    ClearMap();
  }
}

void TMapControlFrame::SaveTBItemClick() {
  if (!Map || !Map->CheckLoaded("Cannot save map")) return;
  std::string file = "Unnamed";
  if (!zol::ExecuteFileDialog(zol::dkSaveFile, "", kMapFilter, file)) return;
  if (ExtractFileExt(file).empty()) file += ".map";
  file = AddBasePath(ModelFolder(), file);
  // Headless answer: No, which keeps the existing file.
  if (FileExists(file) && MessageDlg(file + " already exists.\r\nDo you want to replace it?",
                                     mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
    return;
  if (!Map->WriteToTextFile(OwnerID(), file)) return;
  FSwitching = true;
  MapFileNameFld->SetText(Map->SetPathName(file, ModelFolder(), IsLocal()));
  FSwitching = false;
  UpdateControlStates();
}

void TMapControlFrame::EditTBItemClick() {
  if (!Map) return;
  IMapModelServices* m = Model();
  Map->ExportOrEdit(OwnerID(), GetFullPathName(), !IsLocal(), m && m->IsCase());
  UpdateControlStates();
}

void TMapControlFrame::ShowMapGraphTBItemClick() {
  if (!Map || !Map->CheckLoaded("Cannot show map")) return;
  DesignPointToMap();
  if (!IsLocal()) {
    SetMapPathName();
    if (!Map->ReadFromTextFileIfChanged(OwnerID())) {
      UpdateControlStates();
      return;
    }
  }
  // An off-design case takes design inputs only where the environment
  // options allow it.
  IMapModelServices* m = Model();
  bool drag = true;
  if (m && m->IsCase() && m->OffDesignSimulation())
    drag = EnvOptionsForm && EnvOptionsForm->DPInputinODPcasesCheckBox &&
           EnvOptionsForm->DPInputinODPcasesCheckBox->Checked();
  Map->EnableDisableDesignPointShapeMove(drag);
  Map->ShowGraph();
  UpdateControlStates();
  if (auto* m1 = dynamic_cast<TMap1in_1out*>(Map)) {
    if (DPxNumFld) DPxNumFld->SetValue(m1->In1design);
  } else if (auto* m2 = dynamic_cast<TMap2in_1out*>(Map)) {
    if (DPxNumFld) DPxNumFld->SetValue(m2->Xindesign);
    if (DPyNumFld) DPyNumFld->SetValue(m2->Yindesign);
  }
}

void TMapControlFrame::DesignPointToMap() {
  if (auto* m1 = dynamic_cast<TMap1in_1out*>(Map)) {
    if (DPxNumFld) m1->In1design = static_cast<double>(DPxNumFld->Value());
  } else if (auto* m2 = dynamic_cast<TMap2in_1out*>(Map)) {
    if (DPxNumFld) m2->Xindesign = static_cast<double>(DPxNumFld->Value());
    if (DPyNumFld) m2->Yindesign = static_cast<double>(DPyNumFld->Value());
  }
}

void TMapControlFrame::NoMapScalingCheckFldClick() {
  if (Map) Map->NoScaling = NoMapScalingCheckFld->Checked();
}

// ---- external editing
// ------------------------------------------------------------------------------

void TMap::ExportOrEdit(const std::string& CompIDstr, const std::string& CompMapFileName,
                        bool LoadFromFile, bool ModelReadOnly) {
  struct EditingScope {
    bool& flag;
    explicit EditingScope(bool& f) : flag(f) { flag = true; }
    ~EditingScope() { flag = false; }
  } editing(EditingMap);

  std::string file;
  if (!LoadFromFile) {
    file = UniqueNumberedFileName(zol::TempFolder(), "~temp", ".map", "ZOL map file");
    if (file.empty()) {
      MessageDlg("Could not create unique temp map file ~tempxx.DB", mtError, {mbOK, mbHelp},
                 81307);
      return;
    }
    if (!WriteToTextFile(CompIDstr, file)) return;
  } else {
    file = Trim(CompMapFileName).empty() ? "NewMap" : CompMapFileName;
  }
  if (!FileExists(file)) WriteFileBytes(file, "");
  const TDateTime age = FileDateTime(file);
  if (age < 0) throw Exception(Format("Map tmp file %s age cannot be determined", {file}));

  const bool wasLoaded = MapLoaded;
  bool edited = MapEditorRunner && MapEditorRunner(file);
  if (!edited)
    MessageDlg("Cannot open file! Possibly no application\r\nlinked to the .map file extension.",
               mtError, {mbOK}, 0);
  if (edited && !ModelReadOnly) {
    const TDateTime now = FileDateTime(file);
    if (now < 0) throw Exception(Format("Map tmp file %s age cannot be determined", {file}));
    // Headless answer: No, which keeps the embedded map as it is.
    if ((!wasLoaded || now != age) &&
        (LoadFromFile || !wasLoaded ||
         MessageDlg(
             "Map file has been modified.\r\n\r\nReplace embbeded map data with modified map?",
             mtConfirmation, mbYesNo, 0, mbNo) == mrYes)) {
      MapFilename = file;
      if (!ReadFromTextFile(CompIDstr))
        MessageDlg("Could not read the modified map " + MapFilename, mtError, {mbOK}, 0);
    }
  }
  if (!LoadFromFile) {
    DeleteFile(file);
    MapFilename.clear();
  }
}

// ---- map grids
// ------------------------------------------------------------------------------------

void FreeMapGridMaps(TStringGrid* Grid, int32_t ARow, TMap2in_1out*& Map, TMapControlFrame* Frame) {
  const int32_t first = ARow < 0 ? Grid->FixedRows() : ARow;
  const int32_t last = ARow < 0 ? Grid->RowCount() - 1 : ARow;
  for (int32_t r = first; r <= last; ++r)
    for (int32_t c = 1; c < Grid->ColCount(); ++c) {
      delete Grid->Objects(c, r);
      Grid->SetObjects(c, r, nullptr);
    }
  Map = nullptr;
  if (Frame) Frame->Map = nullptr;
}

TMap2in_1out* GetMapGridCellMap(TStringGrid* Grid, TMapControlFrame* Frame, TXmlDocument& GridDoc,
                                bool NumberMeansNoMap, bool Renew, int32_t ARow, int32_t ACol,
                                const std::vector<std::string>& Keywords,
                                const std::string& MapName) {
  if (ACol < 1) ACol = 1;
  const std::string text = Trim(Grid->Cells(ACol, ARow));
  double number;
  if ((text.empty() && !Renew) || (NumberMeansNoMap && TryStrToFloat(text, number))) {
    delete Grid->Objects(ACol, ARow);
    Grid->SetObjects(ACol, ARow, nullptr);
    Frame->Map = nullptr;
    Frame->MapFileNameFld->SetText("");
    Frame->MapTitleFld->SetText("");
    return nullptr;
  }
  auto* map = dynamic_cast<TMap2in_1out*>(Grid->Objects(ACol, ARow));
  if (!map || Renew) {
    delete Grid->Objects(ACol, ARow);
    map = new TMap2in_1out(mtGen2in1out, Frame->OwningModelCompForm, Keywords,
                           Frame->MapFileNameFld->Text(), MapName, &Frame->Map);
    Grid->SetObjects(ACol, ARow, map);
    if (!Frame->IsLocal())
      map->SetPathName(Frame->MapFileNameFld->Text(), Frame->ModelFolder(), false);
  }
  Frame->Map = map;
  if (Frame->IsLocal()) {
    if (!map->MapXmlDoc) map->MapXmlDoc = std::make_unique<TXmlDocument>();
    const std::string col = IntToStr(ACol), row = IntToStr(ARow);
    for (const TXmlNode& g : GridDoc.Root() ? GridDoc.Root().Children() : std::vector<TXmlNode>{})
      if (SameText(g.Name(), "TGridMap") && Trim(XmlAttrCI(g, "Col")) == col &&
          Trim(XmlAttrCI(g, "Row")) == row) {
        map->MapXmlDoc->ReadFromString(g.WriteToString(false));
        break;
      }
  }
  Frame->MapFileNameFld->SetText(map->SetPathName(text, Frame->ModelFolder(), Frame->IsLocal()));
  return map;
}
