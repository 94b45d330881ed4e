// The output options of a model window: which global values are output, how
// points are written to the case tables, what the operating-point report
// holds, how outputs and stations are named, the units and formats of all
// output, which species are output, and the calculated expressions.
//
// A field form stored as the option set "OutpOptions" of every configuration
// and case node; each input field is stored under its own name. The unit
// tables (vcl/NumInp.h) are shared by the whole library: whenever an option
// set has been read, or its dialog confirmed, it brings them up to date
// (ApplyUnitFormats), so the set applied last decides the formats, units and
// factors of every output and field display.
//
// The dialog's painting and interaction are not here; its state rules
// (UpdateControlStates) and the operations the model and the output store
// call are.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "source/gas/GasMixture.h"
#include "source/engine/OutputArray.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/NumGridNavigator.h"
#include "vcl/ZOLFldForm.h"

// The model totals that the global system-performance section posts, in SI.
struct TGlobalPerformance {
  double FGtotal = 0, RDtotal = 0, FNtotal = 0, Wftotal = 0, Wtotal = 0, OPRtotal = 0;
  double A0total = 0, A1total = 0, Aexittotal = 0, TSFCtotal = 0;
  double FNtotalInstalled = 0, TSFCtotalInstalled = 0, TotalDSpill = 0, TotalDAftbody = 0;
  double ShaftPowerOutTotal = 0, SFCshafttotal = 0;
};

// Columns of the calculated-expression grid.
enum TCalcColGridCol {
  ccStatus,
  ccName,
  ccExpression,
  ccUnit,
  ccFormat,
  ccMapTable,
  ccXmapIn,
  ccYmapIn,
  ccValue
};
constexpr int32_t CalcColNameMaxLength = 23;

// ---- the components' output checks listed by the remote
// An output check of a component class that the components remote lists
// (the remote reads and sets it on every component that has the field).
// The remote's list is stored in every option set in order of Place, an
// order of its own: the classes contribute their checks in theirs.
struct TRemoteOutputCheck {
  const char* Name = "";
  int32_t Place = 0;
  const char* Caption = nullptr; // the remote's caption (nullptr: the name)
  bool Checked = false;          // its initial state in the remote
  const char* Field = nullptr;   // the check it mirrors (nullptr: Name)
};

// The output-check group of the declared rows that the remote lists.
inline constexpr const char* RemoteOutputGroup = "Components";

// Adds checks to the remote's list; called by the component classes at
// start-up (a static initialiser), before any option set is made. A name
// that is listed already keeps its first entry. Returns true.
bool RegisterRemoteOutputChecks(std::initializer_list<TRemoteOutputCheck> Checks);
// The declared check rows of RemoteOutputGroup, each at its OutputPlace.
bool RegisterRemoteOutputChecks(const TInputDecls& Decls);
// The remote's list, in order of place.
std::vector<TRemoteOutputCheck> RemoteOutputChecks();

// The output-check group of the flight conditions' declared rows, which the
// remote's flight page lists (each at its OutputPlace, under its OutputName
// and OutputCaption when the row gives them).
inline constexpr const char* FlightOutputGroup = "Flight";
bool RegisterFlightOutputChecks(const TInputDecls& Decls);
// The flight page's list, in order of place.
std::vector<TRemoteOutputCheck> FlightOutputChecks();

// In a class's source, after its table: lists its declared remote checks.
#define ZOL_REMOTE_OUTPUT_CHECKS_OF(Class)                                                         \
  [[maybe_unused]] static const bool Class##RemoteOutputChecksListed =                             \
      RegisterRemoteOutputChecks(Class::DeclaredInputs());

// A component as the output options' remote sees it: its output check
// fields by name, and what it does with a list of "field=True/False" lines.
class IOutputRemoteComponent {
public:
  virtual ~IOutputRemoteComponent() = default;
  virtual std::string RemoteCompName() = 0;
  virtual bool RemoteIsGasPath() = 0;
  virtual bool RemoteIsTurbo() = 0;
  // Refreshes its station output checks from its linked components.
  virtual void RemoteRefreshFromLinkedComponents() = 0;
  // Its output check field of that name when the field exists and shows
  // (visible, on a visible group box or tab sheet); else nullptr.
  virtual TCheckFld* RemoteOutputCheckFld(const std::string& Name) = 0;
  // Applies the lines (map-curve parameters too with MapParms).
  virtual void RemoteSetOutputOptionsFromList(TStrings* List, bool MapParms) = 0;
  // Aligns the coupled station outputs with its linked components.
  virtual void RemoteAlignLinkedOutputs() = 0;
  virtual std::string RemoteShaftID() { return ""; }
  // Unchecks every check field of its output page.
  virtual void RemoteClearOutputChecks() = 0;
};

// What the output options ask of their model window.
class IOutputOptionsModel {
public:
  virtual ~IOutputOptionsModel() = default;
  // The gas-path station numbers, one per entry.
  virtual std::vector<std::string> OutputStationNrs() { return {}; }
  // The project's options changed (the project is marked modified).
  virtual void OutputOptionsModified() {}
  // A design field changed: the model is marked changed.
  virtual void OutputOptionsModelChanged() {}
  virtual TUnitSystem OutputUnitSystem() { return usSI; }
  // The model's components in diagram order.
  virtual std::vector<IOutputRemoteComponent*> RemoteComponents() { return {}; }
  // The lines "field=True/False" that the remote fills for the components.
  virtual TStrings* CentralOutputOptions() { return nullptr; }
  // Every gas-path component aligns its coupled outputs.
  virtual void SetOutputInTZOLcompForms() {}
  // The flight conditions' form (its output checks by name), or nullptr.
  virtual TFieldForm* FlightConditionsForm() { return nullptr; }
  virtual void OpenEditComp(const std::string& /*CompName*/, const std::string& /*FocusName*/) {}
  virtual void SetStationLabels() {}
  // Every output name of the model, in array order.
  virtual void FillOutputNames(TStrings* /*Names*/) {}
};

class TOutputOptions : public TZOLFieldForm {
public:
  ZOL_CLASS(TOutputOptions)
  explicit TOutputOptions(TComponent* AOwner);

  TPageControl* Pages = nullptr;

  // ---- "Output Parameters", "Components": remote of the components' output checks
  TRadioBtnFld* AllMdlCompsRadioButtonFld = nullptr;
  TRadioBtnFld* FlAmbCondRadioButtonFld = nullptr;
  TRadioBtnFld* GlobalRadioButtonFld = nullptr;
  TComboBoxFld* ComponentsComboBoxFld = nullptr;
  // Ocompnrs .. Onperc, in their designed order.
  std::vector<TCheckFld*> ComponentRemoteFlds;
  // ---- "Output Parameters", "Flight/Ambient Conditions" remote
  std::vector<TCheckFld*> FlightRemoteFlds;

  // ---- "System Performance"
  TCheckFld *Owf = nullptr, *Ow = nullptr, *Oatot = nullptr, *Oopr = nullptr, *Oa0 = nullptr,
            *Oa1 = nullptr, *Otsfc = nullptr, *Ofn = nullptr, *Ofg = nullptr, *Ord = nullptr,
            *Oinstalled = nullptr, *ODspill = nullptr, *ODaftbody = nullptr, *Opwshaft = nullptr,
            *Opwshaftsfc = nullptr;

  // ---- "Output Tables"
  TCheckFld *DesignOutput = nullptr, *DPTableOutConfirm = nullptr, *InitDPTableOutConfirm = nullptr,
            *DtableAuto = nullptr, *AddBreakAfterInitDesignBeforeStSt = nullptr,
            *StStOutput = nullptr, *SSTabOutConfirm = nullptr, *SStableAuto = nullptr,
            *TransTableAuto = nullptr, *StartSeriesAddCheckFld = nullptr, *StStComment = nullptr,
            *StStSeriesComment = nullptr, *DesignComment = nullptr, *TransientComment = nullptr,
            *CaseNodeNumberToCommentCheckFld = nullptr, *UserdefinedTextToCommentCheckFld = nullptr,
            *CaseBreakIsGroupBreakCheckFld = nullptr, *RestartCurveNrOnGroupBreakCheckFld = nullptr,
            *OutputToDbaseTablesActiveCheckFld = nullptr;
  TRadioGrpFld* UserSpecCommentRadioGrpFld = nullptr;
  TStringFld* UserSpecCommentStringFld = nullptr;

  // ---- "Output Standards"
  TNumGrid* StationLabelNumGrid = nullptr; // "Current", "Alternative"
  TCheckFld *AltStationOutput = nullptr, *OOParamOutput = nullptr, *RenameParamsCheckFld = nullptr;

  // ---- "Oper.Point report"
  TRadioBtnFld *ReportAutoClear = nullptr, *ReportAppend = nullptr;
  TCheckFld *NoEmptyComps = nullptr, *AutoReport = nullptr, *ConfirmSaveOnexitCheckFld = nullptr,
            *StationTableCheckFld = nullptr, *CompOutputCheckFld = nullptr,
            *CalcExprCheckFld = nullptr, *GlobalPerfCheckFld = nullptr, *AmbCondCheckFld = nullptr;

  // ---- "Output Identification"
  TRadioGrpFld* OutpParamIDRadioGrpFld = nullptr;
  TCheckFld* WarnDuplParNameCheckFld = nullptr;

  // ---- "Formats"
  TCheckFld* UseCustomFormatsCheckFld = nullptr;
  TNumGrid* FormatsNumGrid = nullptr;
  TButton* ResetFormatsBtn = nullptr; // "Reset to standard"

  // ---- "Gas Composition"
  TCheckFld* GC_FAR = nullptr;
  TRadioGrpFld* M_or_V = nullptr; // "Mass%", "Vol%"
  TCheckListBoxFld* GCoutputlist = nullptr;

  // ---- "Calculated Expressions"
  TNumGrid* CalcColGrid = nullptr;
  // Choosing an output name inserts it into the current expression ("."
  // as "$"), as do the operator buttons their captions.
  TComboBox* DataFieldComboBox = nullptr;
  TPopupMenu* CalcColPopupMenu = nullptr; // "Copy to clipboard", "Move row up", "Move row down"
  // Appends Text to the expression of the grid's current row.
  void InsertIntoExpression(const std::string& Text);
  // Moves the current row of the expressions one up (-1) or down (+1).
  void MoveCalcColRow(int32_t Delta);

  // ---- station labels: the navigator's refresh rebuilds the rows, "X"
  // empties the labels
  TButton* StationLabelRefreshBtn = nullptr;
  TButton* ClearStationLabelsBtn = nullptr;

  // ---- the option set: "Revert To Default" (the visible page), "Revert
  // All", and the parent node's set through the model window
  TButton *RevertToDefaultBtn = nullptr, *RevertAllBtn = nullptr, *RevertToParentBtn = nullptr,
          *CopyToParentBtn = nullptr;

  // ---- "Debug"
  TCheckFld *DebugOutputConfirm = nullptr, *DebugOutput = nullptr, *StatesDebug = nullptr,
            *JacobianDebug = nullptr, *AutoErrorLogPopup = nullptr,
            *LogErrorsinTextReport = nullptr, *ChemEqCalcCheckFld = nullptr;

  // ---- dialog state (not stored)
  bool OutputOptionsChanged = false;
  bool FlAmbOutputOptionsChanged = false;
  bool ResettingOutputOptions = false;
  bool DoSetMapParms = false;
  bool CalcColGridModified = false;
  // The shafts of the turbomachinery components, while changes are applied.
  TStringList ShaftIDList;

  // The model window whose options these are: Model when set, else the
  // owner when it offers the services; nullptr for a set on its own.
  IOutputOptionsModel* Model = nullptr;
  IOutputOptionsModel* ModelServices();

  std::string IDstr() override { return Caption(); }

  // ---- species
  // The species' name is an item of GCoutputlist and item ig is checked.
  bool SpecieSelected(TGas ig);
  // The fuel-air ratio, the concentration unit and the species selected.
  TCompositionOutputSelection CompositionSelection();
  // While held (a rebuild of the output array, which changes no option),
  // the selection is taken once for every station that posts its gas.
  void HoldCompositionSelection();
  void ReleaseCompositionSelection();

private:
  int FSelectionHolds = 0;
  bool FSelectionHeld = false;
  TCompositionOutputSelection FHeldSelection;

public:
  // ---- units and formats
  // Copies the formats grid into the working unit tables. A row naming no
  // parameter type is skipped; so is a row whose SI or Imperial factor is
  // not a finite number above 0 (the built-in row stays).
  void SetParFormatsFromGrid();
  // With "Use custom formats": SetParFormatsFromGrid; else the built-in tables.
  void ApplyUnitFormats();
  // "Reset to standard": one row per parameter type with the built-in
  // formats, factors and units.
  void ResetFormatsGridToStandard();

  // ---- stations
  // Column "Current": "a", then the model's station numbers sorted as text;
  // each keeps its label, or is its own label when it had none.
  void StationLabelNumGridRefresh();
  // The "X" button: every alternative label emptied.
  void ClearStationLabels();
  // The alternative label of a station (itself when it has none), and back.
  std::string AlternativeStation(const std::string& Station);
  std::string CurrentStation(const std::string& Label);

  // ---- global output selection
  // The system-performance values chosen, in their posting order, into the
  // array in the model's unit system. With object-oriented output FG, RD,
  // FN, WF and TSFC are named "Perf." + name.
  void AddGlobalDataToArrays(TOutputParameterArray& Array, TObject* aOwningForm,
                             const TGlobalPerformance& Totals, TUnitSystem UnitSystem);

  // ---- calculated expressions (CalcColumns.cpp)
  bool GetCalcColProperties(const std::string& aCalcFieldName, std::string& aExpression,
                            std::string& aUnit, std::string& aformat);
  int32_t AddCalcColToGrid(const std::string& Fldname, const std::string& Exprstring,
                           const std::string& AFormat, const std::string& ACommentUnit);
  void DeleteCalcColFromGrid(const std::string& Fldname);
  bool ValidParName_and_Expression(const std::string& AParname, const std::string& AnExpression);
  // Validates the whole grid; AddCalcField (when set) creates each column's
  // case-query field and may refuse it.
  bool CheckCalcColOrder();
  std::function<bool(const std::string& Name, const std::string& Unit, const std::string& Format)>
      OnAddCalcField;
  // The case-query field of every named definition (status "OK"); a blank
  // name is "invalid", except in the grid's only row, whose status is cleared.
  void AddAllCalcFields();
  // Some definition row has a non-blank name.
  bool HasCalcColumns();

  // ---- control states and persistence
  void UpdateControlStates();
  // The formats grid starts with the standard rows.
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // Accepts the fields, checks the calculated expressions (the dialog stays
  // open when they are refused), and applies the unit formats.
  void OKbtnClick(TObject* Sender) override;
  // The grids' design values are their designed rows: the standard formats
  // and one empty row of the other two.
  void ResetToCreateFormState(bool AlsoIfInvisible) override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomReadFromStream(TReader* Reader) override;

  // ---- component remote
  TButton* ApplyCompChangesBtn = nullptr; // "Apply Changes"
  TButton* ClearBtn = nullptr;            // "&Clear"
  TButton* EditCompBtn = nullptr;         // "Edit"
  TButton* ApplyFlightChangesBtn = nullptr;
  TButton* RefreshFlightBtn = nullptr;
  // The remote's entries: the model's components, then the two groups.
  void FillComponentsComboBox();
  // Reads the remote's fields from the components that the chosen entry
  // covers; a field whose components differ shows grey.
  void ComponentsComboBoxChange();
  // Writes the remote's fields that are not grey into the model's central
  // output options and has every covered component apply them.
  void ApplyComponentChanges();
  // Unchecks the output checks of the model's components, of the flight
  // conditions or of the system-performance page, by the radio choice.
  void ClearOutputSelections();
  void EditComponent();
  // The flight-condition page to the flight conditions and back.
  void ApplyFlightConditionChanges();
  void ReadFlightConditionFields();

private:
  void OptionsChanged();
  // The components the chosen entry covers.
  std::vector<IOutputRemoteComponent*> CoveredComponents();
  void RemoteFieldClicked(TCheckFld* Fld);
  void FlightFieldClicked();
  bool FReadingRemote = false;
};
