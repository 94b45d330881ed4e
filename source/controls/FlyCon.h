// Ambient and flight conditions of a model.
//
// One form per model window holds the free-stream state of every evaluation
// pass: the design-point conditions, the off-design conditions and a
// series/transient table of conditions over point number or time. At the
// start of each pass the model asks it for the conditions of the current mode
// and time (SetAmbConditions); the record AmbConditions is what inlets,
// nozzles, heat sinks and the output store read as ambient.
//
// A page of conditions gives the atmosphere model (standard, standard plus a
// temperature offset, or custom static pressure and temperature), the pressure
// altitude and one of Mach number, true or calibrated airspeed; the standard
// atmosphere (source/gas/Atmosphere.h) completes the static and total state.
// Humidity is given as water mass %, vapour volume % or relative humidity %
// and mixed into standard dry air:
//   mass %:  m = (100 - w) air + w H2O (by mass)
//   vol %:   x = (100 - v) air + v H2O (by moles of the gas phase)
//   rel %:   v = rel Psat(Ts) / Ps, then as vol %
// after which the water beyond saturation at (Ps, Ts) condenses to liquid.
// The value the user chose to give is never replaced by the result; only the
// other humidity fields show what the mixture holds.
//
// The table is interpolated linearly in time; between two rows of different
// atmosphere types the higher type governs (ISA < ISA+C < Custom), and a row
// with its break flag set asks the model for a curve break once, when the
// time enters the interval that begins at that row.
//
// The form is not a diagram component; the model calls it directly. What it
// needs of the model is the interface IFlyConModel below, which the model
// window implements and which the form finds as its owner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/StringList.h"
#include "source/gas/Atmosphere.h"
#include "source/framework/ZOLglobals.h"
#include "source/framework/ZOLmodelcompform.h"
#include "vcl/FormBuilder.h"
#include "source/gas/CalcMode.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/NumGridNavigator.h"
#include "vcl/TimeSeriesGrid.h"
#include "vcl/ZOLFldForm.h"
#include "vcl/ZOLutils.h"

// The name of the element that holds the conditions in every configuration
// and case node of a project document.
inline constexpr const char* AmbConditionsElementName = "AmbConditions";

// What the conditions form asks of the model window that owns it. Without
// such an owner the form stands alone: no case is focused, no case control,
// no output options, and nothing is posted.
class IFlyConModel {
public:
  virtual ~IFlyConModel() = default;

  // ---- the focused case and the run
  virtual TCaseType GetCaseType() = 0;
  virtual bool CaseControlActive() = 0;
  virtual bool IsCase() = 0;
  virtual bool IsConfig() = 0;
  virtual TSimulationType SimulationType() = 0;
  virtual bool RunTimeCaseControlActive() = 0;
  // The general option "preserve the original input data" under a run-time
  // case control.
  virtual bool PreserveOrgInputData() = 0;
  // The model stores a curve-break row before its next point while this is set.
  virtual bool AutoBreakPending() = 0;
  virtual void SetAutoBreakPending(bool Value) = 0;
  virtual TUnitSystem ModelUnitSystem() = 0;
  // The model holds an operating envelope scheduler, which drives the table.
  virtual bool HasEnvelopeScheduler() = 0;

  // ---- output options and output list
  virtual bool OOParamOutput() = 0;
  virtual bool AltStationOutput() = 0;
  // The output option that renames parameters to their alternative names.
  virtual bool RenameParams() = 0;
  // The alternative label of a station in the station-label table (column 0
  // to column 1), Station itself when it has none.
  virtual std::string StationLabel(const std::string& Station) = 0;
  virtual std::string GetAlternativeParameterName(const std::string& Name, bool GetAlternative) = 0;
  virtual std::string GetAlternativeStationString(const std::string& Name,
                                                  const std::string& Station,
                                                  bool GetAlternative) = 0;
  // Posts one output value under its full name: SI value, shown in the
  // parameter type's unit of the unit system.
  virtual void AddToOutput(TOutputTarget Target, const std::string& Name, double Value,
                           TParType ParType, TUnitSystem UnitSystem) = 0;
  // False while the model takes the values of a pass to outputs whose names
  // it knows: the posts may then come with empty names.
  virtual bool OutputNamesNeeded(TOutputTarget) { return true; }
  // Posts the species concentrations of Composition chosen in the output
  // options, at the station.
  virtual void AddSpecieConcentrations(TOutputTarget Target, const std::string& Station,
                                       const TGasComposition& Composition,
                                       TUnitSystem UnitSystem) = 0;

  // ---- environment options and model actions
  virtual bool DeleteUnusedTransientInputs() = 0;
  virtual bool DPInputinODPcases() = 0;
  virtual bool ODInputinDPcases() = 0;
  virtual bool CaseInputinConfigs() = 0;
  // Asks whether to clear a series/transient table that the case does not use.
  virtual void DeleteUnusedTransGridInput(TNumGrid* Grid, TCheckFld* EnableFld,
                                          bool AlwaysEnforceXMLchanged, const std::string& IDText,
                                          const std::string& EventText, const std::string& Question,
                                          bool& Aborted) = 0;
  // After a change of unit system; mrCancel sends the user back to the form.
  virtual TModalResult ModelUnitsChangedAction(const std::string& GoBackString) = 0;
  virtual void RevertOptionsSetToParent(TFieldForm* Form) = 0;
  virtual void CopyOptionsSetToParent(TFieldForm* Form) = 0;
};

// Columns of the series/transient table.
enum : int32_t {
  fcTime = 0,
  fcZp = 1,
  fcdTs = 2,
  fcPs = 3,
  fcTs = 4,
  fcRho = 5,
  fcPt = 6,
  fcTt = 7,
  fcMach = 8,
  fcVt = 9,
  fcVc = 10,
  fcType = 11,
  fcBrk = 12,
  FlyConTableColCount = 13
};

class TFormFlyCon : public TZOLFieldForm {
public:
  ZOL_CLASS(TFormFlyCon)
  ZOL_DECLARED_INPUTS
  explicit TFormFlyCon(TComponent* AOwner);

  // ---- pages
  TPageControl* PageControl = nullptr;
  TTabSheet* DesignTSheet = nullptr;
  TTabSheet* OffDesignTSheet = nullptr;
  TTabSheet* TransTSheet = nullptr;
  TTabSheet* OutpOptTSheet = nullptr;

  // ---- top panel
  TStringFld* CompName = nullptr;
  TComboBoxFld* UnitsCBoxFld = nullptr; // "As Model", "SI", "Imperial"
  TColor ZOLcomponentColor = DefaultFlyConColor;
  static constexpr TColor DefaultFlyConColor = 16773072;

  // ---- design page (Tag 11, navy)
  TRadioGrpFld* AtmosModelTypedes = nullptr;
  TNumFld* Zpdes = nullptr;
  TNumFld* dTsdes = nullptr;
  TNumFld* Psdes = nullptr;
  TNumFld* Tsdes = nullptr;
  TNumFld* Rhodes = nullptr;
  TNumFld* Ptdes = nullptr;
  TNumFld* Ttdes = nullptr;
  TRadioGrpFld* SpeedTypedes = nullptr;
  TNumFld* Machdes = nullptr;
  TNumFld* Vtdes = nullptr;
  TNumFld* Vcdes = nullptr;
  TRadioGrpFld* DesHumiditySpec = nullptr;
  TNumFld* DesHumMassPerc = nullptr;
  TNumFld* DesHumVolPerc = nullptr;
  TNumFld* DesHumRelPerc = nullptr;
  TNumFld* DesMassPercLiqNumFld = nullptr;

  // ---- off-design page (Tag 22)
  TRadioGrpFld* AtmosModelType = nullptr;
  TNumFld* Zp = nullptr;
  TNumFld* Dts = nullptr;
  TNumFld* Ps = nullptr;
  TNumFld* Ts = nullptr;
  TNumFld* rho = nullptr;
  TNumFld* Pt = nullptr;
  TNumFld* Tt = nullptr;
  TRadioGrpFld* SpeedType = nullptr;
  TNumFld* Mach = nullptr;
  TNumFld* Vt = nullptr;
  TNumFld* Vc = nullptr;
  TRadioGrpFld* HumiditySpec = nullptr;
  TNumFld* HumMassPerc = nullptr;
  TNumFld* HumVolPerc = nullptr;
  TNumFld* HumRelPerc = nullptr;
  TNumFld* MassPercLiqNumFld = nullptr;

  // ---- series/transient page
  TCheckFld* TransEnable = nullptr;
  TTimeSeriesGrid* TransGrid = nullptr;

  // ---- buttons and menus
  TButton* ApplyBtn = nullptr;              // "Apply"
  TButton* ResetToDesignBtn = nullptr;      // "Reset to Design conditions"
  TButton* RevertToParentBtn = nullptr;     // "Revert to parent case/configuration"
  TButton* CopyToParentBtn = nullptr;       // "Copy to parent case/configuration"
  TZOLColorBox* ColorBox = nullptr;         // shows ZOLcomponentColor
  TPopupMenu* ColorPopupMenu = nullptr;     // "Reset to Default Color"
  TPopupMenu* TransGridPopupMenu = nullptr; // the table's row operations
  TMenuItem* ToggleBrkItem = nullptr;       // checked while the current row breaks
  // The table's navigator, made when the dialog is first shown; its
  // "Clear Table" asks (headless No) and leaves one row, which the table's
  // AfterClear fills with the off-design conditions.
  TNumGridNavigator* TransGridNavigator = nullptr;

  // ---- output page
  TCheckFld* Ozp = nullptr;
  TCheckFld* Odts = nullptr;
  TCheckFld* Ops = nullptr;
  TCheckFld* Ots = nullptr;
  TCheckFld* Orho = nullptr;
  TCheckFld* Omach = nullptr;
  TCheckFld* Ovt = nullptr;
  TCheckFld* Ovc = nullptr;
  TCheckFld* Opdyn = nullptr;
  TCheckFld* Opt = nullptr;
  TCheckFld* Ott = nullptr;
  TCheckFld* OGC = nullptr;
  TCheckFld* Ohummass = nullptr;
  TCheckFld* OHumvol = nullptr;
  TCheckFld* OHumrel = nullptr;
  TCheckFld* Ompercliquid = nullptr;

  // ---- state
  TAmbConditions AmbConditions;          // the current point: what the model reads
  TAmbConditions DesignAmbConditions;    // from the design page
  TAmbConditions OffDesignAmbConditions; // from the off-design page
  TAmbConditions TempAmbConditions;      // scratch for table rows
  // The last table row whose break flag was taken; -1 after ResetToDesign.
  int32_t LastBreakRow = 0;
  // Humidity of the current point: water mass %, vapour volume %, relative
  // humidity %, liquid water mass %.
  double Hummperc = 0;
  double Humvperc = 0;
  double Humrperc = 0;
  double Hummpercliq = 0;
  TColor OutputColorOnShow = DefaultFlyConColor;

  // The model window: the one set, else the owner when it is one.
  IFlyConModel* Model() const;
  void SetModel(IFlyConModel* AModel) { FModel = AModel; }

  // ---- called by the model
  // Sets AmbConditions and the humidity values for the mode and time. False
  // (after its message) when the table cannot be read at that time or the
  // atmosphere of the page in use cannot be calculated.
  bool SetAmbConditions(TCalcMode CalcMode, double AtTime);
  bool CalcInit();
  bool CalcStart(TCalcMode CalcMode);
  bool CalcFinish(TCalcMode CalcMode);
  bool CalcFinally(TCalcMode CalcMode);
  void OutputDataTo(TOutputTarget Target);
  void AfterModelLoad();
  void ResetToDesign();
  // Complete a page from its inputs and write the results back; False when
  // the atmosphere could not be calculated (its message was shown).
  bool RefreshDesignCond();
  bool RefreshOffDesignCond();
  void SetUnits();
  TUnitSystem FlyConUnitSystem();
  std::string getAmbCondString();
  std::string IDstr() override;
  std::string ObjectStr();
  bool SeriesTransientInputUsed();
  void CaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange);
  void CaseTypeCheck();
  // False when the user aborted the saving.
  bool BeforeWriteToXmlCheck();

  // ---- the report section and property access (virtual, in this order)
  virtual void FormDataToLines(TStrings* Lines);
  virtual void GetProperties_into_ComboBox(TCustomComboBox* AComboBox,
                                           const std::string& PropKeyStr);
  virtual bool PropActive(const std::string& PropName);

  double GetPropertyValue(const std::string& PropName);
  void SetPropertyValue(const std::string& PropName, double Value);
  // "Name : Double" for every active property whose name begins with the key
  // (and not with the key doubled), without the key.
  void GetPropertyList(TStrings* AList, const std::string& PropKeyStr);
  static bool PropKeyMatches(const std::string& PropName, const std::string& PropKeyStr);
  static std::string GetPropNameFromStr(const std::string& Text);

  // ---- table rows
  void GetTransRowData(int32_t arow, TAmbConditions& Conditions, TRadioGrpFld* ModelTypeRGrpFld);
  void SetTransRowData(int32_t arow, const TAmbConditions& Conditions,
                       TRadioGrpFld* ModelTypeRGrpFld);
  void Set_or_ClearBreak(int32_t arow, bool BreakActive);
  bool BreakActive(int32_t arow);
  // Re-evaluates every row after a paste that reached column Col.
  void TransGridAfterPaste(int32_t Col);
  // The menu's break operations on the current row and on every row.
  void ToggleBreak();
  void EnableAllBreaks();
  void DisableAllBreaks();
  void InvertAllBreaks();
  // "&Edit" and a double click: the break flag in its column, else the row
  // editor on the current row.
  void EditTransRow();
  // The row editor of the table (given the row to edit); by default the
  // library's shared row editor (OpenTransRowEditor).
  std::function<void(int32_t ARow)> OnEditTransRow;
  // Edits row ARow in the shared row editor, in the form's unit system; OK
  // writes the edited conditions and model type back, Cancel leaves the row.
  // Nothing without the editor.
  void OpenTransRowEditor(int32_t ARow);
  // Every row's Zp within the Zp field's limits; otherwise the error and False.
  bool CheckTransGrid();

  // ---- dialog state
  void InitializeControlStates();
  // "Apply"; False when the user chose to go back to the form.
  bool Apply();
  int32_t GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames);
  bool ControlActive(TControl* AControl);
  bool ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0);
  void EnableDisableControlsbyCaseTypeandCfg();
  // Offers to delete the unused table when its page is shown.
  void TransTSheetShow();
  void WarnIfEnvelopeScheduled(bool SpeedTypeChanged);
  // "Reset to Default Color", "Revert to parent case/configuration" and
  // "Copy to parent case/configuration" (the option set of these conditions).
  void ResetToDefaultColor();
  // Puts the buttons, the colour box and the table's menu on
  // the pages the declared inputs built.
  void BuildButtonsAndMenus();
  void MakeTransGridNavigator();
  void RevertToParentBtnClick();
  void CopyToParentBtnClick();

  // ---- field form
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // The options take effect again and the table's first cell is selected.
  void FormActivate();
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void OKbtnClick(TObject* Sender) override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  // The "AmbConditions" element of a configuration or case node.
  void WriteToCfgNode(TXmlNode CfgNode);
  // False when the node has no such element or a field could not be read.
  bool ReadFromCfgNode(TXmlNode CfgNode, bool Warn);

private:
  // What a page's refresh reads (options, the ten condition fields, the four
  // humidity fields) and what it gave. A refresh depends on nothing else, so
  // a page that reads the same as after its last successful refresh gives
  // the same conditions without being calculated and written again: the
  // passes of one operating point cost next to nothing.
  struct TPageState {
    bool Valid = false;
    int32_t Model = -1, Speed = -1, Humidity = -1;
    std::array<double, 14> Values{};
    TAmbConditions Record;
  };
  // The values a page's fields last read, with the form's count of its
  // fields' changes, the focus moves and the decimal separator at that read.
  // When every field then read its stored value as it is, the same counts
  // mean the same values: the passes of a point read them once.
  struct TPageRead {
    bool Valid = false;
    zol::TOwnedControlsStamp Seen;
    char Separator = 0;
    std::array<double, 14> Values{};
  };
  // The fields of one page.
  struct TPage {
    TRadioGrpFld* ModelType;
    TRadioGrpFld* SpeedType;
    TRadioGrpFld* HumiditySpec;
    TAmbConditionFields Fields;
    TNumFld* HumMass;
    TNumFld* HumVol;
    TNumFld* HumRel;
    TNumFld* Liquid;
    TAmbConditions* Record;
    TPageState* State;
    TPageRead* Read;
  };
  void ReadPageState(const TPage& Page, TPageState& State);
  TPage DesignPage();
  TPage OffDesignPage();
  bool RefreshPage(const TPage& Page);
  void EnablePageFields(const TPage& Page);
  void EnsureBreakColumn();
  void SetTransTabState();
  bool ConsultTable(double AtTime);
  void ApplyTableRow();

  IFlyConModel* FModel = nullptr;
  int32_t FUnitsOnShow = 0;
  bool FReadingTable = false;
  TPageState FDesignState, FOffDesignState;
  TPageRead FDesignRead, FOffDesignRead;
  // What the last SetAmbConditions that read no table left: both pages
  // refreshed and read as stored, at these counts of the form's changes and
  // focus moves, with these choices. The same again means that the records
  // and humidity values it set stand as they are, so the passes of a point
  // and the points of a host loop set them without reading a page.
  struct TSetKey {
    bool Valid = false;
    bool OffDesign = false;
    zol::TOwnedControlsStamp Seen;
    char Separator = 0;
    std::array<int32_t, 6> Choices{};
  } FLastSet;
  std::array<int32_t, 6> PageChoices() const;
  // Both pages read as stored at the form's present counts, refreshed.
  bool PagesReadStored();
  bool LastSetHolds(bool OffDesign);
  // The table as last read at a time: the row found and the data cells.
  struct TTableRead {
    bool Valid = false;
    double Time = 0;
    int32_t Rows = 0, Cols = 0;
    std::vector<std::string> Cells;
    int32_t Row2 = 0;
    double Factor = 0;
    int32_t Type = 0;
    std::array<double, 10> Values{};
    bool Break = false;
  } FTableRead;
  bool TableReadStillValid(double AtTime) const;
  // The table row last written into the off-design page.
  struct {
    bool Valid = false;
    std::array<double, 10> Values{};
    int32_t Type = -1;
  } FTableRow;
};
