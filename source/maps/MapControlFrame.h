// The map control frame: the part of a component form through which the
// user chooses where a map comes from ("File": a text map file the project
// refers to, relative to the project folder where it lies there; "Local": a
// copy embedded in the project document), loads, saves a copy, edits in an
// external editor, clears and reverts it, and sets "No scaling" and the
// interpolation method. Its input fields are stored with the owning form's
// fields. At every calculation initialisation InitMap re-reads a "File" map
// whose file may have changed and requires a "Local" one to be loaded.
//
// The frame keeps the state of its controls (captions, hints, enabled,
// colours); painting comes with the form layer.
#pragma once

#include <array>
#include <string>

#include "platform/ActnList.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "source/maps/maphnd.h"
#include "vcl/NumFlds.h"

// What the frame asks of the component form that owns it.
class IMapFrameOwner {
public:
  virtual ~IMapFrameOwner() = default;
  // Enables the frame, "No scaling" and the interpolation choice according
  // to the component's map options; called after the frame's set-up.
  virtual void InitializeMapControls() = 0;
};

class TMapControlFrame : public TFrame {
public:
  ZOL_CLASS(TMapControlFrame)
  explicit TMapControlFrame(TComponent* AOwner);

  // ---- controls
  TGroupBox* MapGroupBox = nullptr;
  TRadioBtnFld* MapFileRadioBtnFld = nullptr;
  TRadioBtnFld* MapLocalRadioBtnFld = nullptr;
  TLabel* MapFileNamelabel = nullptr;
  TStringFld* MapFileNameFld = nullptr;
  TLabel* MapTitleLabel = nullptr;
  TStringFld* MapTitleFld = nullptr;
  TActionList* MapControlTBToolbar = nullptr;
  TAction* OpenFileTBItem = nullptr;
  TAction* SaveTBItem = nullptr;
  TAction* ShowMapGraphTBItem = nullptr;
  TAction* EditTBItem = nullptr;
  TAction* ClearTBItem = nullptr;
  TAction* RevertTBItem = nullptr;
  TAction* HelpTBItem = nullptr;
  // The tool bar that shows the commands (Help left out); made when the
  // owning form is first shown (nullptr before).
  TPanel* MapControlTB = nullptr;
  TCheckFld* NoMapScalingCheckFld = nullptr;
  TLabel* InterpolTypeLabel = nullptr;
  TComboBoxFld* MapInterPolTypeComboBoxFld = nullptr;

  // ---- state
  TNumFld* DPxNumFld = nullptr;
  TNumFld* DPyNumFld = nullptr;
  bool ConfigOnly = false;
  std::string MapIDstring;
  TMap* Map = nullptr;
  TFieldForm* OwningModelCompForm = nullptr;

  // ---- set-up and queries
  void InitializeMapControlFrame(TFieldForm* AnOwner, TMap* Amap,
                                 const std::array<std::string, 5>& Fn,
                                 const std::array<std::string, 5>& Pn,
                                 const std::string& AMapIDstring, const std::array<TParType, 5>& Pt,
                                 TNumFld* aDPxNumFld, TNumFld* aDPyNumFld, bool AConfigOnly,
                                 bool DoLoadMap);
  // At every calculation initialisation; False stops the owner's.
  bool InitMap(TFieldForm* AnOwner, TMap* AMap);
  bool LoadMap(bool ReportLoadFailure);
  // The owner's OK and Cancel; both refuse while the map is being edited.
  bool SaveMapDataToModel();
  bool RevertMapDataFromModel();
  void ClearMap();
  // The Clear command's question; true when the user wants the map cleared.
  bool ConfirmClearMap();
  // The commands' shortcuts, while a user could reach the frame.
  bool IsShortCut(uint16_t Key, TShiftState Shift) override;
  // Makes the tool bar.
  void OwnerFormShowing() override;
  void UpdateMapPath();
  std::string SetMapPathName();
  std::string GetFullPathName();
  bool MapControlCfgTypeEnabled();
  void EnableDisableMapControl(bool DoEnable);
  void SetInterpolationOptionEnabled(bool DoEnable);
  void SetNoScalingOptionEnabled(bool DoEnable);
  void UpdateControlStates();
  // The design point as the form's fields show it, into the map (the graph
  // marks it).
  void DesignPointToMap();

  // ---- user actions
  // The user chose "File" / "Local".
  void MapFileRadioBtnFldClick();
  void MapLocalRadioBtnFldClick();
  // Open: a map file chosen in the file dialog replaces the map.
  void BrowseMapFile();
  // Save: a copy of the map as a text map; the frame then refers to it.
  void SaveTBItemClick();
  // Edit: the map in the external editor.
  void EditTBItemClick();
  // Show map graph: the graph with the form's design point, which comes
  // back into the form's fields when the graph closes.
  void ShowMapGraphTBItemClick();
  void NoMapScalingCheckFldClick();

  bool IsLocal() const;
  // The folder of the project file, base of relative map file names.
  std::string ModelFolder() const;
  // The folder of model M's project ("" without one).
  static std::string ModelFolderOf(IMapModelServices* M);

private:
  IMapModelServices* Model() const;
  std::string OwnerID() const;
  bool FSwitching = false;
};

// ---- map grids: one map per cell of a string grid, shown in one frame ----------------------

// Frees the cell maps of row ARow, or of every data row when ARow < 0
// (columns 1 to the last), and forgets them in the caller's Map and the
// frame's.
void FreeMapGridMaps(TStringGrid* Grid, int32_t ARow, TMap2in_1out*& Map, TMapControlFrame* Frame);

// The map of cell (ACol, ARow) (ACol below 1 counts as 1), bound to Frame.
// A cell whose text is blank (unless Renew) or, with NumberMeansNoMap, a
// plain number has no map: nullptr, with the cell's map freed and the
// frame emptied. Otherwise the cell's map, made anew when missing or with
// Renew; a "Local" frame gives it the cell's TGridMap element of GridDoc.
TMap2in_1out* GetMapGridCellMap(TStringGrid* Grid, TMapControlFrame* Frame, TXmlDocument& GridDoc,
                                bool NumberMeansNoMap, bool Renew, int32_t ARow, int32_t ACol,
                                const std::vector<std::string>& Keywords,
                                const std::string& MapName);
