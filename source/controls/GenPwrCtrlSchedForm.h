// The power control: sets the engine's power by a power code (a lever value)
// and a power mode. For every power-code row and every mode column a cell of
// the schedule grid holds a plain number or a 2-D map over two output
// parameters (embedded in the project, or a map file). The scheduled value
// at the current power code is interpolated linearly between the two
// bracketing rows of the selected mode; one error equation holds a chosen
// output parameter at that value times a scale factor fixed at the design
// point:
//   error = (model value - SFschedval x scheduled value) / design model value.
// The free state the equation needs is normally the fuel flow of a fuel
// control, which the power control switches to "Free state" when it is
// activated.
#pragma once

#include <cstdint>
#include <string>

#include "platform/XmlDoc.h"
#include "vcl/NumGridNavigator.h"
#include "source/controls/SchedEqCtrlForm.h"

class TGenFuelCtrlForm;

inline constexpr const char* PwrSchedMapName = "Power Schedule Map";
inline constexpr const char* PwrSchedGridID = "Schedule";
inline constexpr const char* NoValidMapInputMsg = "No valid map input in ";
inline constexpr const char* NoScheduleDataMsg = "No schedule data in table in ";
inline constexpr const char* NoValidScheduleParMsg = "No valid schedule parameter selected in ";
inline constexpr const char* NoValidDesignMapOutputMsg = "No valid map output in design point in ";
inline constexpr const char* PwrCalcEquationErrorMsg = "Error in CalcEquationError in ";
inline constexpr const char* FuelCtrlNotFoundMsg = "Cannot find fuel control component: %s";
inline constexpr const char* PCColumnOrderMsg =
    "Power code column not ascending or descending\r\nin ";
inline constexpr const char* CannotReadScheduleMapMsg = "Cannot read Schedule map %s in ";
inline constexpr const char* MapStillEditedMsg =
    "A map is still open for editing!\r\n\r\nClose the map editor first...";
inline constexpr const char* NoMapCellMsg =
    "Cannot enter a map name in this cell, select an editable cell in the map/table column";

class TGenPwrCtrlSchedForm : public TSchedEqCtrlForm {
public:
  ZOL_CLASS(TGenPwrCtrlSchedForm)
  ZOL_DECLARED_INPUTS
  explicit TGenPwrCtrlSchedForm(TComponent* AOwner);
  ~TGenPwrCtrlSchedForm() override;

  // ---- form controls
  TTabSheet* ScheduleTabSheet = nullptr;
  TNumGrid* SchedMapsNumGrid = nullptr; // "Power code", "Mode 1", ...
  TNumGridNavigator* SchedMapsNumGridNavigator = nullptr;
  // The grid's menu: "&Add mode", "&Delete mode", "&Edit mode description"
  // (disabled in a case node, whose schedule is not changed).
  TPopupMenu* ModesPopupMenu = nullptr;
  TMenuItem *AddModeItem = nullptr, *DeleteModeItem = nullptr, *EditModeDescItem = nullptr;
  TComboBoxFld* PowerModeComboBoxFld = nullptr;
  TComboBoxFld* DesPowerModeComboBoxFld = nullptr;
  TComboBoxFld* FuelctrlCompnameComboBoxFld = nullptr;
  TComboBoxFld* MapOutComboBoxFld = nullptr;
  TNumFld* SFsched = nullptr;
  TCheckFld* Omapsched = nullptr;
  TCheckFld* OscaledSchedValue = nullptr;

  // ---- run-time fields
  TXmlDocument MapGridXmlDoc; // the embedded cell maps, element "TMapGrid"
  int32_t FirstSchedColIndex = 1;
  int32_t MapXinIndex = -1, MapYinIndex = -1, SchedValIndex = -1;
  double SchedMapValue = 0, SchedMapValuedes = 0, ModelValuedes = 0, SFschedval = 1;
  TGenFuelCtrlForm* FuelctrlComp = nullptr;

  // ---- own operations
  // The map of cell (Col, Row), bound to the map frame; with Load the frame
  // loads it. True without a map (an empty or numeric cell).
  bool LoadCellMap(int32_t Col, int32_t Row, bool Create, bool Load);
  // The number the cell holds, or its map's output at the map inputs; False
  // (with FailMessage set) when it cannot be evaluated.
  bool CellMapValue(int32_t Col, int32_t Row, double& Value);
  // The scheduled value at the power code of the mode; False (with
  // FailMessage set) when it cannot be evaluated.
  bool CalcScheduledMapValue(TCalcMode Mode, double& Value);
  // The power-code column runs up or down (Comment: what it must be).
  bool GridPCOrderOK(std::string& Comment);
  void ShowGridPCOrderError(const std::string& Comment);
  // The mode column (a grid column) a mode selector chooses.
  int32_t ModeColumn(TComboBoxFld* Selector);
  // The selectors list the mode column titles, keeping their choice by text.
  void UpdateModeLists();
  // Every cell map freed.
  void FreeCellMaps();
  // The grid document rebuilt from the loaded cell maps, and read back.
  void StoreCellMaps();
  void ReadCellMaps();
  std::string FailMessage;

  // A mode cell of a data row (one that may hold a map).
  bool IsMapCell(int32_t Col, int32_t Row);

  // ---- grid and mode handlers
  void AddModeClick(TObject* Sender);
  void DeleteModeClick(TObject* Sender);
  void EditModeDescClick(TObject* Sender);
  void SchedMapsNumGridNewRow(TObject* Sender, int32_t ARow);
  void SchedMapsNumGridCellChange(TObject* Sender, int32_t ACol, int32_t ARow, int32_t OldCol,
                                  int32_t OldRow);
  void SchedMapsNumGridClick(TObject* Sender);
  void SchedMapsNumGridBeforeDeleteRow(TObject* Sender, int32_t ARow);
  void SchedMapsNumGridAfterDeleteRow(TObject* Sender, int32_t ARow);
  // The map frame's Open and Clear act on the current cell.
  void OpenFileTBItemClick(TObject* Sender);
  void ClearTBItemClick(TObject* Sender);
  // The graph button and a double click on the grid: the current cell's
  // map into the frame.
  void GraphButtonClick(TObject* Sender);
  void SFschedChange(TObject* Sender);
  // ScheduleValue while it holds no value (NaN): it shows the text of the
  // power code that applies instead (Input1 in modes beyond design, else
  // Input1des) and reads as that field's value; it still holds no value.
  void ScheduleValueGetNumtext(TObject* Sender, Extended AValue, Extended AScaledValue,
                               std::string& NumText);
  void ScheduleValueGetNumValue(TObject* Sender, Extended& AValue);
  void NoMapScalingClick(TObject* Sender);

  // ---- overrides
  void AfterLoad() override;
  bool InitMaps() override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void Assign(TPersistent* Source) override;
  void InitializeControlStates() override;
  bool CalcInit() override;
  bool CalcListEnd(TCalcMode Mode) override;
  void SetDesignInput() override;
  double GetModelValue() override;
  void CalcEquationError(double& Error) override;
  void SetScheduleValueCaption() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void ActiveCheckFldClick(TObject* Sender) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void OKbtnClick(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;

private:
  bool NoScaling() const;
  // Input1valdes and Input1val from the fields, with the ScheduleValue
  // override.
  void PowerCodeInputs(TCalcMode Mode);
  // Input1 in modes beyond design, else Input1des.
  TNumFld* AppliedPowerCodeField() const;
  bool FDesignFailed = false;
  // The map failure the start of the point has shown, if any.
  std::string FShownMapFailure;
};
