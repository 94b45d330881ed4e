// The model: one model window's diagram turned into a calculation.
//
// TModelform is the model window without a screen. Its diagram canvas
// (ModelBox) holds the blocks (TZOLcomp), each owning the component form that
// computes it. Before a run the model re-links the blocks, checks them and
// orders them into the calculation list (CalcList); every evaluation pass then
// calls the components' calculation protocol along that list, sums the model
// totals and rebuilds the output array of the output store. The solver drives
// the passes; failures reach the user through ModelMessageDlg, which logs them
// and, in batch mode, shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/XmlDoc.h"
#include "source/framework/DiagramLinkState.h"
#include "source/framework/ZOLglobals.h"
#include "source/gas/CalcMode.h"
#include "source/engine/CalcContext.h"
#include "source/engine/CalcPass.h"
#include "source/engine/Dynamics.h"
#include "source/output/CalcColumns.h"
#include "source/engine/OutputArray.h"
#include "source/engine/Solver.h"
#include "source/maps/maphnd.h"
#include "source/output/OutputOptions.h"
#include "source/output/ReportFrame.h"
#include "source/options/OptionForms.h"
#include "vcl/LinAlg.h"
#include "vcl/NumInp.h"
#include "vcl/ScrollingPaintBox.h"
#include "vcl/StretchHandle.h"

// The option forms it owns; the other classes it names by pointer are
// declared with the calculation context.
class TZOLLink;
class TDockingManager;
class TDockPane;
class TIteroptions;
class TTransoptions;
class TGenOptions;
class TThermoDynOptionsForm;
class TModelform : public TForm,
                   public IOutputOptionsModel,
                   public TCalcContext,
                   public IMapModelServices,
                   public IModelOptionServices {
public:
  ZOL_CLASS(TModelform)
  explicit TModelform(TComponent* AOwner);
  ~TModelform() override;

  // ---- diagram ----------------------------------------------------------------
  // The diagram canvas; its child controls are the blocks, in child order.
  TScrollingPaintBox* ModelBox = nullptr;
  // The selection: the handles around the selected blocks (grid 10 x 10,
  // snapping on).
  TStretchHandle* StretchHandle1 = nullptr;
  // Status bar: panel 0 change state, 1 model state, 2 simulation error.
  TStatusBar* StatusBar = nullptr;
  // Every block on the diagram, in child order.
  std::vector<TZOLcomp*> DiagramBlocks() const override;
  std::vector<TZOLcomp*> CalcOrderBlocks() const override {
    return CalcList.empty() ? DiagramBlocks() : CalcList;
  }

  // ---- option forms and services ------------------------------------------------
  // (the output options, the conditions object and the output array are the
  // calculation context's: TCalcContext)
  TIteroptions* IterOptions = nullptr;
  TTransoptions* TransOptions = nullptr;
  TGenOptions* GenOptions = nullptr;
  // The option values of the forms, as the blocks read them.
  const TCalcOptionValues& OptionValues() override;
  bool RealGasOption() override;
  void SetCaseOptions(bool AutoDesReset, bool PreserveOrgInputData) override;
  void SetSeriesStepOptions(double tstartdef, double dtdef, double dtoutput, double Tmax) override;
  // The calculated columns of the output options, evaluated every pass; the
  // value of the variable MAPOUT; the values of the last pass by grid row
  // (1-based, up to CalcColValueCount).
  TCalcColumnPass CalcColumns;
  double CalcColMapOutvalue = 0;
  static constexpr int32_t CalcColValueCount = 253;
  std::array<double, CalcColValueCount + 1> CalcColValues{};

  // ---- calculation order (preparation) ---------------------------------------------
  // Calculation order; a block may occur more than once (a heat exchanger
  // once per side, each time after its control).
  std::vector<TZOLcomp*> CalcList;
  // The inlets, by inlet number and then by outlet station number.
  std::vector<TZOLcomp*> InletList;
  // Model totals and calculated columns as measurement parameters (owned).
  TStringList ModelPerfParameters;
  TStringList CalculatedParameters;

  bool ODinit = false;
  bool FirstSeriesPoint = false;
  bool Ignore255PlusOutputParamWarnings = false;
  std::string Last255PlusOutputParameter;
  bool IgnoreDuplicateOutputParamWarnings = false;

  bool Check_and_Prepare_Model(TCalcMode Mode, bool Warnings, bool ForceTableRedefine);
  bool PrepareModel(TCalcMode Mode, bool Warnings);
  bool MakeCalculationCompList(bool InletWarning);
  // Numbers the blocks as the calculation list would, saying nothing and
  // leaving the list alone: a loaded node's blocks are named in messages
  // and on their labels by the number its first run gives them. A diagram
  // that cannot be ordered keeps the numbers it has.
  void NumberInCalcOrder();
  // Everything the calculation list and the station check were made from at
  // the last successful preparation; a preparation that finds it unchanged
  // keeps the list. Cleared by every failed preparation.
  std::vector<uint64_t> FPreparedKey;
  std::vector<TZOLcomp*> FPreparedList, FPreparedInlets; // as that preparation left them
  bool FPreparedWarnings = false;                        // the key's Warnings
  // The last Check_and_Prepare_Model ran to its end; the one running takes
  // the diagram as that one left it.
  bool FPreparationComplete = false;
  bool FDiagramHeld = false;
  std::vector<uint64_t> PreparedKey(bool Warnings) const;
  bool CheckModelLinks(bool WarnIfNotLinked);
  // The calculation order of the linked diagram and its inlets; False with
  // LoopBlock set when the gas path loops back on itself. Numbers nothing.
  bool OrderForCalculation(std::vector<TZOLcomp*>& List, std::vector<TZOLcomp*>& Inlets,
                           TZOLcomp*& LoopBlock);
  void ResetMeasurementsAndConditions();
  void ResetModel();
  bool ResetODinputtoDP(bool DoConfirm);
  bool ResetDeteriorationValues();
  bool NeedODmaps() override;
  void SetStationLabels() override;
  void RefreshCompLabs();
  // The exit stations of the gas-path components, in diagram order, one per
  // line.
  std::string GetStationNrsList() const;
  TModalResult ModelUnitsChangedAction(const std::string& GoBackString) override;

  // ---- evaluation pass ------------------------------------------------------------
  TSimulationError SimError() const override { return FSimError; }
  // Stores the value and shows its status text in panel 2 of the status bar.
  void SetSimError(TSimulationError Value) override;

  // (the mode, detail, model time and the model totals are the calculation
  // context's)

  std::string LastErrorMessage;
  int32_t LastErrorHelpCtx = 0;
  bool AtDesignPoint = false;
  bool Simulating = false;

  // One evaluation pass: the engine's pass (source/engine/CalcPass.h) over
  // the calculation list; these names call it.
  bool Calc(TCalcMode Mode);
  bool ResetGlobalModelParameters(TCalcMode Mode);
  void CalcGlobalModelParameters();
  void UpdateOutputParameterArray() override;
  void UpdateOutputParameterArrayForOutputLists();
  // A pass's rebuild: values only while the point's passes post what its
  // first one did (names, formats and units stay as that one left them).
  void UpdatePassOutputParameterArray() override;
  void PassStarting() override;
  // The end of a point's solve: a pass's rebuild left for later is run from
  // the state the last pass left, before anything posts the point.
  void SettlePassOutputs();
  void RunDeferredPassOutputs();
  // Reposts one component form's outputs into the stale array of a pass, as
  // the deferred rebuild would; false when that cannot stand for it.
  bool RefreshPassOutputsOf(TObject* Owner);
  void RebuildPassOutputs();
  // The solved point's outputs for its tables (see ModelPass.cpp).
  void UpdatePointOutputParameterArray();
  // The last full rebuild's postings repeated with new values: false when
  // there is none to repeat or they no longer match (then rebuild in full).
  bool RepeatOutputPostings(bool NamesKnown);
  // Calculated-column values of the output array into the output store.
  void CopyCalculatedColumnValues() override;
  bool CalcAdditionalOutputPass(TCalcMode Mode, bool Converged);
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged);
  bool CalcAdditionalParsEnd(TCalcMode Mode, bool Converged);

  // Phase broadcasts along the calculation list (or over the diagram).
  bool CalcStart(TCalcMode Mode);
  bool CalcNewStateStart(TCalcMode Mode);
  bool CalcNewStateBegin(TCalcMode Mode);
  bool CalcNewStateEnd(TCalcMode Mode);
  bool CalcFinish(TCalcMode Mode);
  bool CalcFinally(TCalcMode Mode);
  bool CalcSimulationFinish();
  bool InitTransient();
  bool CalcInitComponents();
  void CalculationReset();
  void ResetComp();
  void SaveDeterioration();
  void BeforeRunSimulation();
  void ResetAllUnits();
  bool InitMaps();

  // The item of the general options' unit system.
  TUnitSystem ModelUnitSystem() const override;
  // Off-design input is reset to design values during design-point passes.
  bool ModelAutoResetToDesign() const override;
  double IterAccuracy() const override;
  bool PreserveOrgInputData() const override;

  // ---- what the output options ask of the model ----------------------------------------
  std::vector<std::string> OutputStationNrs() override;
  void OutputOptionsModelChanged() override { SetModelChanged(); }
  TUnitSystem OutputUnitSystem() override { return ModelUnitSystem(); }
  void FillOutputNames(TStrings* Names) override;
  // The flight conditions form, whose output checks the remote page sets.
  TFieldForm* FlightConditionsForm() override {
    return dynamic_cast<TFieldForm*>(FlightConditions);
  }

  // ---- posting outputs -------------------------------------------------------------
  // Posts an SI value under ANameStr (to the output array, or as a report
  // cell with otOPreport), recording aOwningForm with the entry.
  void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget, const std::string& ANameStr,
                   double AValue, TParType AParType, TUnitSystem AUnitSystem) override;
  // A value in display units with its own format and unit text.
  void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget, const std::string& ANameStr,
                   double AValue, const std::string& AFormat, const std::string& AUnitStr) override;
  // Named parameter + station, or object + "." + parameter (or "F" + station
  // + "." + parameter without an object) with object-oriented output names.
  void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                   const std::string& AnObjectNameStr, const std::string& AParamNameStr,
                   const std::string& AStationString, double AValue, TParType AParType,
                   TUnitSystem AUnitSystem) override;
  void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                   const std::string& AParamNameStr, const std::string& AStationString,
                   double AValue, TParType AParType, TUnitSystem AUnitSystem) override;
  // The model's global performance values and the calculated columns: the
  // last two sections of the output array.
  void AddGlobalDataToArrays();
  void AddCalcFieldsToArray();

  // ---- messages -------------------------------------------------------------------
  // Logs the message; shows it unless the run goes on after errors (batch
  // mode), in which case 0 is returned.
  int ModelMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                      int32_t HelpCtx) override;
  void LogErrorMessage(const std::string& Msg, int32_t HelpCtx, bool ReportMessageNow) override;
  // --- host API (api) ---
  // The error messages ModelMessageDlg has logged or shown so far: a host
  // tells from it whether a single point ended in an error, also in batch
  // mode, where the message shows no dialog.
  int32_t ModelErrorCount = 0;
  // --- end host API ---
  // The report editor of the model window (operating-point reports, the
  // error log, debug output) and its lines.
  TReportFrame ReportFrame1;
  TStringList& ReportLines = ReportFrame1.Lines;

  // ---- shafts (the dynamic elements are the calculation context's) -------------------
  TStringList ShaftIDList;

  // ---- what the calculation context reaches of the solver and the document -------------
  Dvector& StateVector() override { return State; }
  Dvector& ErrorVector() override { return Error; }
  int32_t DesignPointStateCount() const override { return NstatesDP; }
  void SetInitialState(int32_t i, double Value) override {
    State[i] = SavedState[i] = ConvState[i] = Value;
  }
  int32_t StateCount() const override { return Nstates; }
  bool StateRegisteredAs(int32_t i, const std::string& ACompID,
                         const std::string& ADescription) const override {
    return i >= 1 && i <= Nstates && StateCompID[i] == ACompID &&
           StateDescription[i] == ADescription;
  }
  TDPiterationState DPiterationState() const override { return DPiterState; }
  std::string& PointComment() override { return OPointComment; }
  void RequestPointRecalculation() override { ReCalcNewState = true; }
  bool FocusedCfgChainHasComp(const std::string& CompID, TCompType CompType) const override;

  // --- diagram linking kernel (core-A) ---
  // Re-links the whole diagram (nothing while a configuration or case
  // loads): unlinks every block, marks overlapping blocks red, links touching
  // blocks twice over and resolves the model links without warnings. A
  // circular line-link chain is reported once.
  void TryAlllinks() override;
  // Links Block (unless red) with every other block that is not red, then
  // drops unfitting links; True (and the model marked changed) when the
  // user entered a station number.
  bool TryLinks(TZOLcomp* Block);
  // Unlinks every block, gives it the button-face colour, marks overlaps.
  void UnlinkAll();
  // False when any two blocks overlap (both turn red); the first pair is
  // reported when ShowWarningDlg.
  bool ComponentsOverlapCheck(bool ShowWarningDlg);
  // Makes the field's text unique among the blocks' forms (other than
  // AForm) by appending 1, 2, ...; Confirm asks first. False when refused.
  bool AssignUniqueStrFldValue(TZOLcompform* AForm, TStringFld* AField,
                               const std::string& DisplayName, bool Confirm);
  // "LineLink1", "LineLink2", ...: the first name no other line link has.
  void AssignUniqueLineLinkName(TZOLcomp* ALineLink);
  TZOLcomp* FindZOLcomp(const std::string& ACompname, const TZOLcomp* ExcludeComp = nullptr) const;
  TZOLcompform* FindZOLcompform(const std::string& ACompName,
                                const TZOLcompform* ExcludeComp = nullptr) const override;
  // The form of the first block (not ExcludeComp) whose component named
  // AStringFldName shows ATextValue (trimmed, case ignored).
  TZOLcompform*
  FindZOLcompform_by_Fld_Value(const std::string& AStringFldName, const std::string& ATextValue,
                               const TZOLcompform* ExcludeComp = nullptr) const override;
  TZOLcomp* FindLineLink(const std::string& ACompname) const;
  // Every block that is not deleted has all its visible link points linked.
  bool AllLinked() const;
  // The last block whose bounds contain the point, or nullptr.
  TZOLcomp* ZOLcompAtPoint(int32_t X, int32_t Y) const;
  int32_t Nr_of_TZOLcomps() const;
  // --- end diagram linking kernel ---

  // --- diagram editing (ModelDiagramEdit.cpp) ---
  // The next click adds to the selection instead of replacing it.
  bool Multiattach = false;
  // A block was selected by the current mouse press.
  bool JustAttached = false;
  // A click on the empty canvas clears the selection.
  bool DetachClickEnabled = false;
  // The last click selected one block out of an empty selection.
  bool SingleClickEditComp = false;
  // Pastes into this window since the last copy made in it.
  int32_t CopyClipBoardCount = 0;
  // Placement: mode 1 centres the copy on (X, Y), mode 2 shifts it by
  // (X, Y); both snap to the handles' grid. False (and NewBlock nullptr)
  // when the case-type check aborted the placement.
  bool AddZOLcompToDiagram(TZOLcomp* Template, TZOLcomp*& NewBlock, int32_t Y, int32_t X,
                           int32_t PlacementMode);
  // The one-of-a-kind rules of a block that allows only one of its class
  // or group per window and per child configuration or case.
  bool CheckAllowOnlyOneComp(TZOLcomp* Block);
  // Whether the block may go into a node of that type.
  bool CheckCompCfgType(TZOLcomp* Block, TCfgType NodeType, bool ShowMessage) const;
  // Selects the block as a click on it does (Multi: added to the selection).
  void SelectZOLcomp(TZOLcomp* Block, bool Multi);
  // Deletes the selected blocks under the rules of the focused node.
  void DeleteSelectedComps(bool DeleteInChilds);
  bool DeleteZOLcomp(TZOLcomp* Block, bool AllowInheritedCtrls, bool DeleteInChilds);
  bool CanSelectedCompsBeDeleted() const;
  // A parent node of the focused node holds the block's component.
  bool CompHasParentZOLcomponent(const TZOLcomp* Block) const;
  // The selection's blocks in selection order.
  std::vector<TZOLcomp*> SelectedBlocks() const;
  void CopyToCompClipBoard();
  void CopyFromCompClipBoard();
  // A palette block dropped: a copy centred at (X, Y). A selection dropped
  // (Source a TStretchHandle of this or another window): a copy of each
  // block, keeping the arrangement; with Shift the source blocks whose
  // copies were placed are freed, with Ctrl in this window released.
  void ModelBoxDragDrop(TObject* Sender, TObject* Source, int32_t X, int32_t Y);
  // Moving and rotating: in a case only unlinked blocks; the handles' hint
  // says why not, or warns of moves made in child nodes.
  bool CanMoveRotateSelection();
  std::string MovedInChildWarningText() const;
  void ShowMovedInChildWarning();
  void RotateCompIcon(TZOLcomp* Block);
  // The blocks' resize event: icons, link points and line-link proportions.
  void CompResize(TObject* Sender);
  // A diagram block's mouse and resize events, the same for a block placed
  // from the palette and one read from a project.
  void AttachZOLcompEvents(TZOLcomp* Block);
  bool ResizingZOLComp = false;
  // Unlinked blocks are calculated in canvas order: the one selected block
  // goes to the start (back) or the end (front), and the model re-inits.
  void ComponentMoveToStartOfCalcOrderActionExecute();
  void ComponentMoveToEndOfCalcOrderActionExecute();
  // Case nodes whose check box is checked.
  int32_t CheckedCaseCount();
  // The block's form shown modally (nothing for a case without case type
  // unless the environment allows it); its change marked on OK.
  void EditZOLcomp(TZOLcomp* Block, const std::string& FocusCompName);
  // Mouse on the blocks and on the empty canvas (the rubber band).
  void ZOLcompOnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                          int32_t Y);
  void ZOLcompOnMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                        int32_t Y);
  void ZOLcompDblClick(TObject* Sender);
  // A press on a link point: with Shift on a gas link the station's gas
  // conditions (the output boxes of the forms on both sides), otherwise the
  // station number asked; on a line link's point also a click on the link.
  void LinkMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ShowGasConditions(TZOLLink* Link);
  void ModelBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                         int32_t Y);
  void ModelBoxMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  void ModelBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                       int32_t Y);
  // The handles released: re-linked; a drag that moved them marks a change.
  void StretchHandle1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                             int32_t Y);
  void StretchHandle1EndDrag(TObject* Sender, TObject* Target, int32_t X, int32_t Y);
  TPoint SelectOrigin, SelectMovePt;
  bool SelectBoxOriginSet = false;
  // The handles' own events. A click shows the moved-in-child warning and,
  // after the click that selected one block, opens its editor; a double
  // click on one block opens it. A press with Shift or Ctrl starts a drag
  // of the selection (a move or a copy, see ModelBoxDragDrop); the release
  // after such a press, when the press did not select, drops the block
  // under the pointer from the selection.
  void StretchHandle1Click(TObject* Sender);
  void StretchHandle1DblClick(TObject* Sender);
  void StretchHandle1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                               int32_t Y);
  void StretchHandle1MouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  // Enter or Ctrl+E edit, Alt+R rotates, Alt+U/Alt+D change the calculation
  // order; on release Delete deletes and the menu keys open the component
  // popup menu.
  void StretchHandle1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void StretchHandle1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
  // A drag of this window's selection is under way.
  bool SelectionDragging = false;
  // The press on the handles was the one that grabbed its block (moving
  // over it with the button held), so its release keeps the block.
  bool FHandlePressSelected = false;
  bool FGrabbing = false;
  // Palette blocks and selections being dragged are accepted.
  void ModelBoxDragOver(TObject* Sender, TObject* Source, int32_t X, int32_t Y, bool& Accept);
  // Moving over a block with the left button held grabs it at once.
  void ZOLcompOnMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  // The editor of each selected block in turn; the one selected block rotated.
  void ComponentEditActionExecute();
  void ComponentRotateActionExecute();
  // The popup menu of the blocks, its items set for the selection when it
  // opens (closed at once without a selection).
  class TPopupMenu* ZOLCompPopupMenu = nullptr;
  class TMenuItem *miEditComp = nullptr, *miActiveComp = nullptr, *miDeleteComp = nullptr,
                  *miRotateComp = nullptr, *miMoveToStartOfCalcOrder = nullptr,
                  *miMoveToEndOfCalcOrder = nullptr;
  void ZOLCompPopupMenuPopup(TObject* Sender);
  // The canvas's popup menu: Paste and the bitmap copy of the canvas.
  class TPopupMenu* ModelBoxPopupMenu = nullptr;
  // The canvas's client area as a bitmap on the clipboard.
  void CopyModelPanelBmpToClipboardExecute();
  // Scrolls home and moves every block by one offset, so that the smallest
  // left and top edges come to one grid step; blocks marked deleted (parked
  // outside the diagram) neither count nor move.
  void LeftTopAlignComponentsActionExecute();
  // Every block selected (only while the diagram is the active pane).
  void SelectAllActionExecute();
  bool ModelPaneActive = true;
  // The model window as the owner window of a form it opens.
  void SetCompFormPopupParent(TCustomForm* AForm);
  // The handles' events, the popup menus and the canvas actions, made with
  // the window.
  void CreateDiagramEditObjects();
  // "Show Invisible Components" of the output list: the pane shown, refreshed.
  class TAction* ListInVisCompsAction = nullptr;
  void ListInVisCompsActionExecute();
  // The pane of what the diagram does not show, made with the window and
  // refreshed after every node load.
  class TInvisibleCompsFrame* InvisibleCompsFrame();
  std::unique_ptr<class TInvisibleCompsFrame> FInvisibleCompsFrame;
  std::function<void(TModelform&)> FMakeOutputViews;
  // The output table and its graph: made, docked and set here by the views
  // above the model (graphs/OutputViews.h); not owned through these, nullptr
  // without them or before they are made.
  class TOutpTableFrame* OutpTableFrame = nullptr;
  class TXYGraphFrame* XYGraphFrame = nullptr;
  // Called after the case query was defined anew (its columns may differ).
  std::function<void()> OnCaseQueryDefined;
  // The views are made by Make when first asked for (OutputTable) or when
  // the window is first shown: a window that a host opens without showing
  // it never builds them. A case query defined before they are made sets
  // CaseQueryDefinedBeforeViews, for the views to take up when made.
  void DeferOutputViews(std::function<void(TModelform&)> Make);
  // The output table, its views made now when they were deferred; nullptr
  // without views.
  class TOutpTableFrame* OutputTable();
  bool CaseQueryDefinedBeforeViews = false;
  // --- end diagram editing ---

  // --- panes and layouts (ModelPanes.cpp) ---
  // The window's views as docking panes: the project tree, the diagram, the
  // detail tree, the node log, the output table and graph, the report
  // editor, the node notes and the invisible components. The standard layout
  // ships in the application folder; custom and temporary layouts live in
  // the user's settings folder (LayoutFolder).
  std::unique_ptr<class TDockingManager> ProjectDockingManager;
  class TDockPane *ProjectTreeDockingControl = nullptr, *ModelWindowDockingControl = nullptr,
                  *ConfigTreeDockingControl = nullptr, *LogDataDockingControl = nullptr,
                  *OutputTableDockingControl = nullptr, *OutputGraphDockingControl = nullptr,
                  *ReportEditorDockingControl = nullptr, *ModelNotesaqDockingControl = nullptr,
                  *InvisibleComponentsaqDockingControl = nullptr;
  // The project tree and the detail tree as the panes show them: a row per
  // node, depth first; clicks, double clicks and the tree's pop-up go to
  // the handlers below (XmlTreeClick and the detail tree's).
  class TListView *XmlTreeView = nullptr, *DetailXmlTreeView = nullptr;
  // The design width of the project tree's tool bar; the standard layout
  // gives the "Project" pane this width.
  int32_t DesignFullpmTBToolbarWidth = 0;
  // The project tree's tool bar: a button for each node action.
  class TPanel* pmTB = nullptr;
  std::vector<class TAction*> TreeToolBarActions();
  // Started when the output graph's pane is resized while hidden or
  // floating; its tick ends the graph's resizing (see ProcessMessages).
  class TTimer* OutputGraphDockingControlResizeTimer = nullptr;
  // The output graph as the views above the model give it: its Resizing
  // flag (which holds back its redrawing) and its redraw; none without it.
  struct TOutputGraphHooks {
    std::function<bool()> Resizing;
    std::function<void(bool)> SetResizing;
    std::function<void()> Redraw;
  } OutputGraph;
  // Asked by the output table before it changes or deletes records (the
  // single-case guards); False suppresses the change.
  bool OutputTableSingleCaseGuard(bool Deleting);
  // Where custom, temporary and main-window layouts are read and written.
  static std::string LayoutFolder();
  void CreatePanes();
  void CreateTreeViews();
  // False (with its message) when the standard layout could not be loaded;
  // the current layout then stays.
  bool LoadStdProjectDockingLayoutXmlFile();
  void HideCaseMngmntWindows();
  void SetPaneCaption(class TDockPane* Pane, const std::string& BaseCaption,
                      const std::string& Marking);
  void SetEditActionsForPane(class TDockPane* ActivePane);
  // The window ended a move or a resize of its own.
  void WMExitSizeMove();
  void OutputGraphDockingControlResize();
  void OutputGraphDockingControlResizeTimerTimer();
  // The layout actions; the custom ones take a file name already chosen
  // ("" asks through the file dialog); False when cancelled.
  void StdWindowLayoutActionExecute();
  bool SaveCustomLayoutActionExecute(std::string FileName = "");
  bool LoadCustomLayoutActionExecute(std::string FileName = "");
  void UnhideAllTabsActionExecute();
  void ShowPaneActionExecute(class TDockPane* Pane);
  // The output table's and graph's panes shown (their views made when
  // needed) and the output store's ShowTable or ShowGraph called on them.
  void ShowOutputTable(bool UpdateTablesCaptionsAndFormats);
  void ShowOutputGraph(bool Warn);
  // The pane layout into the project document's "Docking" element.
  void CopyDockingLayoutToDocument();
  // The component hint of a diagram block ("" when it has none).
  std::string ComponentHint(class TZOLcomp* Block) const;
  // Repaints every link point of every block (station labels).
  void RefreshStationLabs();
  // The linear model generation: no body, nothing sets its request.
  bool GenerateABCD(TCalcMode OriginalCalcMode);
  // An option form shown modally, the named field focused; OK marks the
  // input changed.
  TModalResult ShowOptionsForm(TFieldForm* Form, const std::string& FocusControlName = "");
  // "Ambient &Conditions": the flight conditions form, modal, with the focus
  // on the field FocusCompName (none when blank); its series table asks
  // before deleting rows when the general options say so; OK marks the
  // input changed.
  TModalResult EditFlightConditions(const std::string& FocusCompName = "");
  // The "Cu&t", "&Copy", "&Delete" and "&Paste" actions, by pane.
  bool ComponentEditActionsEnabled = true;
  // The report editor's actions (its action list) are active, and take the
  // window's keys first, only while the "Report Editor" pane is active.
  bool ReportEditorActionsActive = false;
  bool IsShortCut(uint16_t Key, TShiftState Shift) override;
  // The window's menu actions: the option dialogs, the layouts, the reports
  // and views, and the component edit actions; made with the panes.
  class TActionList* ModelActionList = nullptr;
  class TAction* ModelAction(const std::string& Name) const;
  void CreateModelActions();
  // "&General...": the general options; after OK every component follows
  // the model's unit system again and the caption is set anew.
  void GeneralOptionsActionExecute();
  // "&Project options...": after OK the options go into the document and
  // the tree is initialised again.
  void ProjectOptionsActionExecute();
  // "List &Docking panels": the shell's list of the panes, then the
  // case-management panes hidden again.
  void ListDockingPanelsActionExecute();
  std::function<void(class TDockingManager&)> OnShowDockWindowList;
  // "About": the shell's About box, modal (none: nothing).
  std::function<void()> OnShowAbout;
  // "&Convergence": the convergence monitor shown or hidden with the
  // action's check mark.
  void ConvergenceActionExecute();
  // A hint about to show (the application's show-hint event): a block of
  // this window's diagram, or a control on one, shows its component hint.
  void ApplicationEvents1ShowHint(std::string& HintStr, bool& CanShow, class TControl* HintControl);
  int32_t FShowHintHookId = 0;
  // --- end panes and layouts ---

  // --- solver (core-S) ---
  // The damped Newton iteration that solves each operating point is the
  // engine's solver (source/engine/Solver.h); the model evaluates its passes,
  // reports and asks for it (ModelSolver.cpp). Components register their
  // states and errors (1-based, at most MaxStates), read State[their state
  // numbers] and write Error[their error numbers] during a pass. The members
  // below are the solver's own, by reference: there is one copy of the state.
  static constexpr int32_t MaxStates = TSolver::MaxStates;
  using TSteptype = TSolver::TSteptype;
  using enum TSolver::TSteptype;

  // What the solver asks of the model: passes in the mode of the point,
  // progress, reports and questions.
  class TSolverLink final : public ISolverClient {
  public:
    explicit TSolverLink(TModelform& AModel) : M(AModel) {}
    bool Evaluate() override;
    bool Progress(TSolverBar Bar, double Percent) override;
    void BeginLevel(int32_t Level) override;
    void LevelPassFailed() override;
    void IterationStarted() override;
    void Failed(TSolverFailure F) override;
    void StepStarted() override;
    void ConvergenceTested(bool Conv) override;
    void JacobianCalculated() override;
    void IterationMatrixReady(const char* Intro) override;
    void JacobianReady() override;
    TSolverRetry AskRetry(const std::string& Msg) override;
    void StepPassFailed() override;
    void Aborted(bool Cancelled) override;
    void JacobianLimitReached(int32_t Njacmax) override;
    void BroydenFailed() override;
    void IterationReset() override;
    bool Transient() override;
    bool ReduceTimeStep(double NewStep) override;

  private:
    TModelform& M;
  };
  TSolverLink SolverLink{*this};
  TSolver Solver{SolverLink};
  // The mode and progress display of the point being solved.
  TCalcMode SolveMode = cmSteadyState;
  bool SolveShowsProgress = false;
  // The solver's options from the iteration and series/transient options:
  // at the start of a point once its begin phase has run, when a step is called
  // on its own, and when the options form was answered during a point.
  void UpdateSolverOptions();

  Dvector& State = Solver.State; // current states and errors, 1..Nstates
  Dvector& Error = Solver.Error;
  Dvector& SavedState = Solver.SavedState; // where the current step started
  Dvector& SavedError = Solver.SavedError;
  Dvector& ConvState = Solver.ConvState; // the last converged point
  Dvector& ConvError = Solver.ConvError;
  Dvector& Dstate = Solver.Dstate;       // Newton correction of the last step
  Dvector& LimDstate = Solver.LimDstate; // the correction applied (limited and relaxed)
  Dmatrix& Jac = Solver.Jac;             // Jac[error i][state j] = dError i / dState j
  Dmatrix& Jacinv = Solver.Jacinv;       // the iteration matrix (see Solver.h)
  Dmatrix& JacLU = Solver.JacLU;
  Ivector& Vind = Solver.Vind;
  bool& JacinvExplicit = Solver.JacinvExplicit;
  bool& Jacinvpresent = Solver.Jacinvpresent;
  bool& CalculatingJac = Solver.CalculatingJac;
  int32_t& Nstates = Solver.Nstates;
  int32_t& Nerrors = Solver.Nerrors;
  int32_t NstatesDP = 0; // design-point states of the last design-point definition
  TVector50<std::string>& StateCompID = Solver.StateCompID;
  TVector50<std::string>& StateDescription = Solver.StateDescription;
  TVector50<std::string>& ErrorCompID = Solver.ErrorCompID;
  TVector50<std::string>& ErrorDescription = Solver.ErrorDescription;
  bool DP_States_and_Errors_Defined = false, OD_States_and_Errors_Defined = false;
  // What the Jacobian of the last converged host point was taken for.
  struct THostJacobianKey {
    bool Valid = false;
    uint64_t Choices = 0; // ChoiceChanges() at the point
    TXmlNode Case;
    TCaseType CaseType = ctpNone;
    int32_t Nstates = 0, Nerrors = 0;
    std::vector<std::string> Names; // state and error components and descriptions
    bool operator==(const THostJacobianKey&) const = default;
  };
  THostJacobianKey HostJacobianKey;
  bool HostPoint = false; // inside CalcHostSteadyState
  bool HostStep = false;  // inside TransientStepCalc (a host's transient step)
  // Set by the host layer for a host's point or step when nothing but input
  // values changed since its last one: the outputs then have the names and
  // units the last point posted.
  bool HostConfigurationHeld = false;
  // A point or step a host asks for, solved with the host's shortcuts: the
  // matrix refined at every step, and the one detail level alone when no
  // component's pass depends on the level.
  bool HostSolve() const { return (HostPoint || HostStep) && ReuseHostJacobian; }
  // A host's point or step is solved with the shortcuts first, as a trial
  // whose failure the solver does not report. When the trial fails (and was
  // not cancelled) the point is solved once more as every other point is:
  // Restart puts back what the trial moved besides the states (a step's
  // time), and the solve starts from the last converged point with a fresh
  // Jacobian, at both detail levels. A point never fails for the shortcuts
  // alone, and every failure it reports is that of the second solve.
  template <class F, class R> bool SolveWithHostShortcuts(F&& Solve, R&& Restart) {
    if (!HostSolve()) return Solve();
    struct TFlag {
      bool& B;
      const bool Kept;
      TFlag(bool& AB, bool Value) : B(AB), Kept(AB) { B = Value; }
      ~TFlag() { B = Kept; }
    };
    {
      const TFlag trial(HostShortcutTrial, true);
      if (Solve()) return true;
    }
    if (SimError() == seAbort) return false;
    Restart();
    const TFlag off(ReuseHostJacobian, false);
    Solver.Jacinvpresent = false;
    HostJacobianKey.Valid = false;
    SetSimError(seNone);
    return Solve();
  }
  // The solve under way is a host's trial with the shortcuts (above).
  bool HostShortcutTrial = false;
  // A host's steady point that failed quietly from the last converged one,
  // solved again without the shortcuts, through points part of the way there:
  // every input that changed since the last converged host point (a case
  // control's rows, a field the host set itself) is put part of the way. A
  // fresh Newton iteration from a point far away can end in a minimum of
  // the errors that is no solution (an engine from low to high fuel flow
  // heading for zero airflow), while from part of the way it finds the
  // point. Solve solves a point as it stands. The points on the way are
  // quiet trials; a last solve at the inputs asked for, when they were not
  // reached on the way, reports.
  bool ApproachHostPoint(const std::function<bool()>& Solve);
  static constexpr int32_t MaxApproachSolves = 16;
  static constexpr double MinApproachPart = 1.0 / 64;
  // The solver as a host's point or step found it: put back when the point
  // fails, so that a failed point changes nothing for the next one.
  TSolver::TPointStart HostPointStart;
  // The solver as the last design point left it (states and matrix), with
  // the configuration and case it was solved for: a host's point that fails
  // from the last converged point is solved once more from here, so that a
  // host whose points went where no point nearby converges (a state far
  // beyond a map) can still reach what it reaches from the design point.
  TSolver::TPointStart HostDesignStart;
  bool HostDesignStartValid = false;
  uint64_t HostDesignStartChoices = 0;
  TXmlNode HostDesignStartCase;
  // The input fields of the calculation list's forms and of the flight
  // conditions (each with its raw value) as the last converged host point
  // left them, and those the host changed since (from that value to the
  // one asked for). An approach moves every changed field part of the way,
  // whichever component holds it. A form is read again only when its
  // owned controls changed since it was read (every change of a field's
  // value counts there), so that a host point reads the few fields a case
  // control drives, not all. Reused storage: a host asks many points.
  struct THostField {
    TNumFld* Fld;
    Extended Value;
  };
  struct THostFieldForm {
    const void* Source; // the component or flight conditions (compared only)
    const TFieldForm* Form;
    uint64_t Changes;  // its OwnedChanges() when its fields were read
    size_t Begin, End; // its fields in HostConvergedFields
  };
  struct THostMove {
    TNumFld* Fld;
    Extended From, To;
  };
  std::vector<THostField> HostConvergedFields;
  std::vector<THostFieldForm> HostFieldForms;
  std::vector<THostMove> HostMovedFields;
  bool HostConvergedFieldsValid = false;
  // At a converged host point: HostConvergedFields as the run left them.
  void KeepHostConvergedFields();
  // At the start of a host point: HostMovedFields.
  void FindHostMovedFields();
  // Whether a component of the calculation list calculates differently at
  // the low detail level.
  bool PassesDependOnDetailLevel() const;
  THostJacobianKey CurrentHostJacobianKey() const;
  int32_t& istep = Solver.istep; // in the current point
  int32_t& ibroyden = Solver.ibroyden;
  int32_t& ijacobian = Solver.ijacobian;
  int32_t& ijacobian_pvr = Solver.ijacobian_pvr; // Jacobians since the relaxation was reset
  int32_t& istepwithnewJacinv = Solver.istepwithnewJacinv; // steps with the current matrix
  // Broyden updates since the last Jacobian
  int32_t& ibroydenwithnewJac = Solver.ibroydenwithnewJac;
  int32_t isteptr = 0, ibroydentr = 0, ijacobiantr = 0; // totals of a series or transient
  double& pvr = Solver.pvr;                             // step relaxation of the step limiter
  double& pvr_oscil = Solver.pvr_oscil;                 // relaxation of the oscillation control
  double& TotalSquaredError = Solver.TotalSquaredError;
  double& PrevTotalSquaredError = Solver.PrevTotalSquaredError;
  int32_t& Previmax = Solver.Previmax; // index of the largest error of the previous step
  double& PrevEmax = Solver.PrevEmax;  // its signed value
  TSteptype& Steptype = Solver.Steptype;
  // Set by a component during the additional outputs of a converged point:
  // the point is solved again (a bounded number of times).
  bool ReCalcNewState = false;
  bool PreviousConv = true; // convergence flag of the last iteration report line
  double JacobianTime = -1e12, ConvergedJacobianTime = -1e12;
  TDPiterationState DPiterState = dpInit;
  // The comment of the current point, written into its table row.
  std::string OPointComment;
  // Set when a recalculated point is to be stored before it is solved again.
  bool HiddenRunTableOutput = false;
  // Time at which the transient step was last reduced.
  double t_newtimestepstart = -1e12;
  // The calculation progress box and the convergence monitor, owned by the
  // model and made at their first use (ModelProgressBox).
  class TZOLsimProgrbox* ProgressBox = nullptr;
  class TConvergenceForm* ConvergenceForm = nullptr;
  class TZOLsimProgrbox* ModelProgressBox();

  void AddState(int32_t& CompStateNr, const std::string& ACompID, const std::string& ADescription) {
    Solver.AddState(CompStateNr, ACompID, ADescription);
  }
  void AddError(int32_t& CompErrorNr, const std::string& ACompID, const std::string& ADescription) {
    Solver.AddError(CompErrorNr, ACompID, ADescription);
  }
  void ClearStatesAndErrors();
  bool DefineModelStatesAndErrors(TCalcMode Mode, bool OD);
  // Solves one operating point; False when it failed (SimError says why).
  bool CalcNewState(TCalcMode Mode, bool ShowProgress);
  // Says why a point failed, from what its last pass met: the values a
  // component limited, else the component that failed (unless an error was
  // logged since ErrorsBefore, the count of logged messages when the
  // point began), else (Iterated: the solve failed) the solver's reason; with the
  // equation whose error was largest when it iterated.
  void ReportUnsolvedPoint(TCalcMode Mode, bool Iterated, int64_t ErrorsBefore);
  // Whether the converged pass just recorded (TMapReadRecord) read every
  // map within the margin beyond its lines; else the point's error, with a
  // message naming the component, the map and the argument (in a host's
  // quiet trial kept in HostRefusedState, said when the point fails).
  bool StateWithinMaps();
  std::string HostRefusedState;
  // A host's approach solves a point part of the way (not checked above).
  bool HostPartOfTheWay = false;
  // The solver's steps, each with the options as the forms hold them now.
  bool CalcNewJacobian(TCalcMode Mode);
  bool IterationStep(TCalcMode Mode, bool& Converged);
  bool EvaluateStep(bool& Abort);
  void LimitStateCorrection();
  bool BroydenUpdate();
  bool StatesConverged();
  void ResetIterationState(bool ResetCounters) { Solver.ResetIterationState(ResetCounters); }
  void RestoreSavedState() { Solver.RestoreSavedState(); }
  void SetSteadyStateDynamics();
  TModalResult ConfirmIterOptionsRetry(const std::string& Msg);
  void ResetDesignState();
  // Time-step changes of transients (the solver halves the step).
  bool ResetTimeStep(double dt_new);
  bool StepBackTime(bool NewTimeStep, double dt_new);
  // Iteration debug output into the report lines.
  void InitIterDebugOutput(TCalcMode Cmode, bool AllowClear);
  void StatesErrorInfoOutput(TCalcMode Cmode, bool ClearFirst);
  void States_and_Errors_report_header();
  void ReportStates_and_Errors(bool Conv);
  void ReportJacobian();
  void ReportJacobianinverse(const std::string& IntroStr);
  // State as the dynamic elements and shafts read it (ShaftRelativeSpeed).
  const IModelStates& ModelStates() const { return FStateReader; }
  class TStateReader final : public IModelStates {
  public:
    explicit TStateReader(const TModelform& M) : FModel(M) {}
    double State(int32_t i) const override { return FModel.State[i]; }

  private:
    const TModelform& FModel;
  };
  TStateReader FStateReader{*this};
  // --- end solver ---

  // --- project document (projdoc) ---
  // The project document: configurations and cases, each node holding its
  // model data as differences from its parents (ProjectDoc.cpp, CfgTree.cpp).
  TXmlDocument ProjectXmlDoc;
  // The configuration or case node the window shows.
  TXmlNode LastLoadedXmlNode;
  bool InhibitModelReload = false;
  bool InsertingConfig_or_Case = false;
  bool DeletingNode = false;
  // The model shown differs from the focused node as stored.
  bool Modified = false;
  // The document differs from its file.
  bool ProjectModified = false;
  // Set by a project save: leaving a changed node stores it unasked.
  bool AutoSave = false;
  // Some form read data of an older version.
  bool VersionUpdated = false;
  // The forms whose own part (what they read after their fields) could not
  // be read since the window was made, or whose stream in a legacy file broke
  // off, each once: the form as messages name it, and what it could not read.
  // The application told each as it was read; a host's load fails on any.
  struct TUnreadFormPart {
    std::string Form, What;
    bool operator==(const TUnreadFormPart&) const = default;
  };
  std::vector<TUnreadFormPart> UnreadFormParts;
  // Keeps one such part (once), from a project document or a legacy file.
  void NoteUnreadFormPart(const std::string& Form, const std::string& What);
  // The version that wrote the open file; empty before one is read.
  std::string ProjectFileZOLversion;
  // "NrOfModelComponents" of the node being read, for the progress bar.
  int32_t NrOfModelComponentsRead = 0;
  // The memo of the "Model notes" pane; leaving it after typing in it marks
  // the model modified.
  class TMemo* const ModelNotesMemo;
  // The node's notes: the lines of that memo.
  TStrings& NotesMemo;
  // The node's log memo (newest first).
  TStringList LogMemo;
  // The project options that the tree and the propagation consult, with
  // their design values, until the project options form holds them.
  struct TProjectTreeOptions {
    bool ShowNodeIndex = true;
    bool AutoCfgSave = true;
    bool AutoCaseSave = true;
    bool PropChangesToChilds = true;
    bool ConfirmPropChanges = true;
  } ProjectTreeOptions;
  // Receives each session-file line; none: nothing is written.
  std::function<void(const std::string& Line)> OnSessionFileLine;
  // Told the file a project was written to (the recent-files list).
  std::function<void(const std::string& FileName)> OnProjectSaved;
  // The thermodynamic options form of the window, made at first use.
  class TThermoDynOptionsForm* ThermoDynOptionsForm();
  // The headless project tree, made at first use.
  class TProjectTree* XmlTree();

  // Node kinds and the document's base configuration.
  TCfgType GetXmlNodeType(TXmlNode Node) const;
  bool XmlNodeIsRefModel(TXmlNode Node) const;
  // Writing and reading one node's model data.
  void WriteModelDataToXmlNode(TXmlNode ModelDataXmlNode);
  void WriteZOLcompToXml(TXmlNode ComponentsNode, TZOLcomp* ZOLcomp, bool WriteLocation_and_Size);
  void ReadConfigurationFromXml(TXmlNode ConfigNode, bool ReadingFromParentNode, bool& Aborted,
                                class TProgressBox* ProgressBox,
                                TCfgCaseOptionsElementSet CfgReadCompsSet,
                                const std::string& AReadCompID);
  bool ReadFldFormFromXML(TXmlNode ActiveNode, class TFieldForm* AFldForm,
                          const std::string& NodeName, bool Warn);
  TZOLcomp* ZOLcompFromCfgNode(TXmlNode ZOLcompXmlNode) const;
  // Template blocks: the palette first, then the open component libraries.
  TZOLcomp* GetZOLcompFromCompLib(const std::string& AFormClassName) const;
  void GetModelCompGroupZOLlibcomps(const std::string& AModelCompGroup,
                                    std::vector<TZOLcomp*>& LibZOLcompList) const;
  TXmlNode ZOLcomponentXmlNode(TXmlNode CfgNode, TZOLcomp* ZOLcomp) const;
  void RemoveDeletedZOLcomponentsFromXml(TXmlNode CfgNode);
  TZOLcomp* ZOLcompOfControl(TControl* Control) const;

  // The configuration/case tree: loading, storing, propagation.
  // Every map control frame of the model component forms (with ACompID
  // only that component's) clears its map.
  void ClearComponentMaps(const std::string& ACompID);
  bool LoadModelDataFromTreeNode(class TXmlTreeNode* ATreeNode, bool& Aborted,
                                 class TProgressBox* AProgressBox, bool AlwaysReloadFromRefModel,
                                 TCfgCaseOptionsElementSet CfgReadCompsSet,
                                 const std::string& ACompID);
  bool LoadTreeNode(class TXmlTreeNode* Node, int32_t Column, const std::string& ACompID,
                    TCfgCaseOptionsElementSet CfgReadCompsSet, bool AlwaysReload);
  bool SaveNodeData();
  void ReduceToDifferences(TXmlNode Node);
  bool XmlNodesEqual(TXmlNode A, TXmlNode B) const;
  bool HasInheritedNodesInChildCfgs(TXmlNode ACfgNode, const std::string& ANodeCfgIDPath) const;
  void DeleteInheritedNodesInChildCfgs(TComponent* Sender, TXmlNode ACfgNode,
                                       const std::string& ANodeCfgIDPath,
                                       const std::string& NumFldID, const std::string& CompID,
                                       class INumFld* DependingOnNumFld, int& LastConfirmAnswer);
  void RenameInheritedNodesInChildCfgs(TXmlNode ACfgNode, const std::string& ANodeCfgIDPath,
                                       const std::string& NewName);
  // The change handler of the option forms' fields.
  void OptionFormNumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node);
  // What a component form's own hooks do against the document: propagate a
  // field's changed element, offer to reset inputs depending on another
  // one in the child nodes, and find a field's element in the focused node.
  void ComponentNumFldXmlWriteValueChanged(TZOLmodelcompform* Form, TObject* Sender,
                                           TXmlNode Node) override;
  void CheckDeleteDependentNumFld(TZOLmodelcompform* Form, TControl* ACheckNumFld,
                                  TControl* ADependOnNumFld, TXmlNode ACfgNode,
                                  bool& AllowDelete) override;
  TXmlNode GetNumFldXmlNode(TZOLmodelcompform* Form, TComponent* ANumFld) const override;
  // Read-only nodes.
  bool CfgXMLReadOnly(TXmlNode AnCfgXmlNode) const;
  bool FocusedCfgXMLReadOnly() const;
  bool FocusedCfgReadOnly() const;
  bool TargetCfgReadOnly(TXmlNode Node);
  bool CanWriteFocusedNode();
  void ReadOnlyActionExecute(bool Checked);
  // The focused node and its case type.
  TXmlNode GetFocusedXmlNode() const override;
  TCfgType GetFocusedXmlNodeType() const;
  bool IsCase() const override;
  bool IsConfig() const override;
  bool IsRefModel() const;
  TCaseType GetCaseType() const override;
  // While one lives, the case type of the node focused when the first began
  // is read once: a point asks for it in every component of every pass, and
  // a calculation changes no case's type (a change of type drops it).
  class TCaseTypeHold {
  public:
    explicit TCaseTypeHold(TModelform& Model);
    ~TCaseTypeHold();
    TCaseTypeHold(const TCaseTypeHold&) = delete;
    TCaseTypeHold& operator=(const TCaseTypeHold&) = delete;

  private:
    TModelform& FModel;
  };
  bool SeriesCaseType() const override;
  TSimulationType SimulationType() const override;
  bool OffDesignSimulation() override { return SimulationType() == stOD; }
  TZOLcompform* Find1stComponentbyClass(const std::string& AZOLcompformClass) const override;
  // The first case control exists and its "Active" field is checked.
  bool CaseControlActive() const override;
  // The first case control drives the named component: its form and the
  // component's first parameter index are returned (nullptr and 0 without
  // one); True only when the control and that parameter are active.
  bool ComponentCaseControlled(const std::string& ACompName, TZOLcompform*& TheCaseCtrlForm,
                               int32_t& TheCaseCtrlParIndex) const override;
  // An active parameter of the active case control drives field AFldName
  // (without regard to case) of the named component.
  bool ComponentNumFldCaseControlled(const std::string& ACompName,
                                     const std::string& AFldName) const override;
  void CaseTypeCheck();
  void CaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange);
  void CheckCaseComponentsInConfig();
  bool IsConfigComponent(const TZOLcomp* Block) const;
  // Bulk switches: 0 all off, 1 all on, 2 mixed (with DoSet: the value set).
  int CheckOrSetTransInputState(bool DoSet, bool ToValue) override;
  int CheckOrSetDeteriorationState(bool DoSet, bool ToValue) override;
  bool DeleteUnusedTransGridInput(class TTimeSeriesGrid* ATransGrid,
                                  class TCheckFld* ATransEnableFld, bool AlwaysEnforceXMLchanged,
                                  const std::string& AnIDstr, const std::string& EventDescription,
                                  const std::string& LastMsgLine, bool& DeleteAborted) override;
  // The tree and node logs.
  void RegenerateXmlTree();
  class TXmlTreeNode* BaseCfgXmlTreeNode();
  class TXmlTreeNode* FindXmlTreeNode(class TXmlTreeNode* FromNode, const std::string& Aname,
                                      const std::string& AnAttr, const std::string& AnAttrval);
  bool IsProjectTreeXmlNode(TXmlNode Node) const;
  std::string TreeNodeIndexText(const class TXmlTreeNode* Node) const;
  // The same place appended to Out, its numbers joined by Separator.
  void AppendTreeNodeIndex(const class TXmlTreeNode* Node, std::string& Out,
                           const char* Separator) const;
  std::string XmlTreeGetText(class TXmlTreeNode* Node, int32_t Column);
  // Moves the focus as a click would; False when refused.
  bool FocusXmlTreeNode(class TXmlTreeNode* Node, int32_t Column = 0);
  bool CheckConfigSave(class TXmlTreeNode* ANode);
  void UncheckOtherCases();
  void AddLogLine(const std::string& InfoString);
  void AddLogLineToXml(TXmlNode CfcCaseXmlNode, const std::string& LogLineStr);
  void WriteCfgCaseLogToXml(TXmlNode AnXmlNode, const std::string& ALogText);
  std::string MemoLogLineString(const std::string& InfoString) const;
  void AddSessionLogFileLine(TXmlNode AnXmlNode, const std::string& ALineString);
  // Binds the option forms' writable fields to the change handler.
  void HookOptionFormFields();
  bool FVersionLogPending = false; // the loaded node is to log the version update
  // --- end project document ---

  // --- node operations (CfgTreeOps.cpp) ---
  // The node clipboard: a detached deep copy of the copied node (held by a
  // document of its own), the copied element and its parent at copy time.
  std::unique_ptr<TXmlDocument> CopyDoc;
  TXmlNode CopyOfXmlNode, CopySelfNode, CopyParentNode;
  // A new "Config" or "Case" element below ParentNode, a copy of Source when
  // given, named (asked when AskName) and focused; False when cancelled.
  bool NewCfgCaseXmlNode(const std::string& ElementName, TXmlNode ParentNode, bool AskName,
                         bool IsCase, TXmlNode Source);
  bool AddConfig_or_Case(bool NewNodeIsCase, bool UniqueID);
  void AddConfigExecute() { AddConfig_or_Case(false, true); }
  void AddCaseExecute() { AddConfig_or_Case(true, true); }
  void InsertXMLnodeBetweenMeAndChilds(TCfgType ACfgType);
  void InsertChildConfigBeforeChildrenActionExecute();
  void InsertChildCaseBeforeChildrenActionExecute();
  void DeleteConfigExecute();
  // Makes AnID unique among Node's siblings, trims it and checks the case
  // table name it gives; False (with the message) when refused.
  bool CheckNewNodeID(class TXmlTreeNode* Node, std::string& AnID);
  void RenameConfCaseActionExecute();
  // The one way a node's ID changes (the rename action and the tree's
  // editor): checked, written, a case's output table copied to its new name.
  bool RenameTreeNode(class TXmlTreeNode* Node, const std::string& TypedID);
  void CopyNodeActionExecute();
  void PasteNodeActionExecute();
  void MoveUpActionExecute() { MoveTreeNode(true); }
  void MoveDownActionExecute() { MoveTreeNode(false); }
  void MoveTreeNode(bool Up);
  void Case2ConfigActionExecute();
  void CopyToParentActionExecute();
  void CopyComponentToParentActionExecute();
  void RevertToParentActionExecute();
  void RevertComponentToParentActionExecute();
  void RevertOptionsSetToParent(TCfgCaseOptionsElementSet CfgOptionSet);
  void CopyOptionsSetToParent(TFieldForm* OptionsForm, TCfgCaseOptionsElement CfgOptions);
  void MoveComponentToChildConfigsCasesActionExecute();
  void ResetAllCfgCaseSettingsActionExecute();
  void RevertChangesActionExecute();
  // What the option forms ask of their model window.
  void RevertOptionsSetToParent(TFieldForm* OptionsForm) override;
  void CopyOptionsSetToParent(TFieldForm* OptionsForm) override;
  void ResetConvergenceGrid() override;
  bool AltStationOutput() override;
  bool CaseControlActive() override;
  bool IsStStSeriesCase() override;
  bool IsTransientCase() override;
  void ClearDeteriorationValues() override;
  // --- end node operations ---

  // --- project tree view (CfgTreeView.cpp) ---
  // A new case asks for its case type: the tree's editor of its "Mode".
  bool ModeEditRequested = false;
  // The node actions ("Add Con&fig", ...), made at first use.
  class TActionList* ConfigurationActions();
  class TAction* ConfigAction(const std::string& Name);
  // The tree's popup menu (column 0 only; none for the "Mode" column).
  class TPopupMenu* XmlTreeGetPopupMenu(int32_t Column);
  // Enables the node actions by the focused node's kind.
  void InitializeControlStates();
  std::string XmlTreeGetHint(class TXmlTreeNode* Node, int32_t Column);
  // The image of a node: -1 for none.
  int32_t XmlTreeGetImageIndex(class TXmlTreeNode* Node, int32_t Column, bool Expanded);
  // Read-only nodes are blue.
  TColor XmlTreeTextColor(class TXmlTreeNode* Node);
  // A user's click on a case's check box; False when refused (the focused
  // case stays checked). The case tables then show the checked cases.
  bool XmlTreeChecking(class TXmlTreeNode* Node, bool NewChecked);
  // A click: the options node opens the project options, the "Mode" column
  // its editor.
  void XmlTreeClick(class TXmlTreeNode* Node, int32_t Column);
  // The tree takes the focus: the diagram lets go of its selection.
  void XmlTreeEnter();
  // At each update of the window's actions: "&Copy" is enabled with blocks
  // selected, "&Paste" with the component clipboard filled, "Readonly" is
  // checked on a read-only node. The window's "&Copy" and "&Paste" are found
  // by their captions among its actions, wherever those are made.
  void ConfigurationActionManagerUpdate();
  // The "Mode" column: as wide as the widest case type name and "WW".
  int32_t ModeColumnWidth();
  // The detail tree: the focused node's stored elements (its differences
  // from its parent), each with its path below the node.
  struct TDetailTreeNode {
    std::string Text, Value, Path;
    int32_t Level = 0;
  };
  std::vector<TDetailTreeNode> DetailTreeNodes;
  void RegenerateDetailXmlTree();
  // "Refresh detail tree": the save question, then the node reduced.
  void RefreshDetailsActionExecute();
  // Opens the form holding the element at Path (relative to the focused
  // node) with the field focused; False when no form holds it.
  bool OpenFieldByXmlPath(const std::string& Path);
  void DetailXmlTreeDblClick(int32_t Index);
  // A click in the detail tree of a configuration or case: the diagram lets
  // go of its selection and the component clipboard is emptied.
  void DetailXmlTreeClick();
  // The model notes pane asked for (shown once the panes exist).
  bool ModelNotesPaneRequested = false;
  // The form OpenFieldByXmlPath opened and the field it focused.
  class TFieldForm* LastOpenedFieldForm = nullptr;
  std::string LastOpenedFieldID;
  // --- end project tree view ---

  // --- saving (open) ---
  // The project's file, change status, caption, window set-up and closing
  // (ModelSave.cpp); the opening is the main window's (shell/MainFrm.h).
  enum TChangetype { ctModel, ctInput, ctOptions, ctVersion };
  // What the maps of the components ask of their model: the project's file,
  // whose folder holds the map files named relative to it ("" for a project
  // never saved), and the project option on inconsistent map data.
  std::string ProjectFilePath() override;
  bool WarnInconsistentMapData() override;
  // The project options (the document root's "Options"), one of the sub-forms.
  class TProjectOptions* ProjectOptions = nullptr;
  // The project's output database; made with the window (FormCreate).
  class TOutputDataModule* Dmod = nullptr;
  // A new project must have its security markings set before it is kept.
  bool DoEnforceSecureMarkings = false;
  // True when a file was written.
  bool SaveProject(bool DoSaveAs);
  void SaveProjectDataToXML();
  void SaveProjectToNewXML();
  void SaveReferenceModelToNewXml();
  void WriteProjectOptionsToXML();
  void SaveProjOptionsAndInit();
  // Copies the project options that the tree consults into ProjectTreeOptions.
  void ApplyProjectTreeOptions();
  void SetChangeStatus(bool Changed, TChangetype Chtype);
  void SetModelFormCaption(const std::string& AProjectFileName);
  void FormCreate(TObject* Sender);
  void CreateSubForms();
  void SetCaseManagementOptions();
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void CleanUpdateDbaseActionExecute();
  bool NoComponentFormOpen();
  // --- end saving ---

  // --- runs (runs) ---
  // The runs the user or the host asks for (ModelRuns.cpp): the design
  // point, an off-design steady state, design-point and steady-state series,
  // transients, and transients that the host steps one time point per call.
  // Time of the last row written to the case table (-1e20 at run start).
  double PrevOutPutTime = -1e20;
  // Told of every point of a series or transient that the case table gets
  // (an output time, or a forced row), whether or not the tables are on,
  // after the output array holds the point. With the tables off and a
  // listener, the output time moves on as a written row moves it, so the
  // listener gets the rows the tables would.
  std::function<void(TCalcMode Mode)> OnCaseTablePoint;
  // Suppresses the start-time dialog once.
  bool OverrideShowStartDlg = false;

  // What the runs ask of the case output tables and the operating-point
  // report. Until the model keeps its own case tables these are hooks; an
  // unset hook stores nothing (a point write then succeeds, no columns are
  // missing, a table update succeeds, a comment is taken as it is).
  struct TRunOutputHooks {
    std::function<void()> InitTableWrite;
    // A design point or single steady state; Confirm asks first.
    std::function<void(bool Confirm, const std::string& Comment, TCalcMode Mode)>
        SaveOperatingPointResults;
    // A series or transient point, only at output times unless Force; False
    // when the point could not be written.
    std::function<bool(const std::string& Comment, TCalcMode Mode, bool Force)> WriteCaseTablePoint;
    // The last write met output parameters without a column.
    std::function<bool()> FieldsNotFound;
    std::function<bool(bool Confirm)> UpdateOutputTables;
    // The row comment made of a point comment.
    std::function<std::string(const std::string& Comment)> OPointCommentString;
    // The case table set up for writing (model initialisation).
    std::function<void()> SetupCaseTable;
    // The operating-point report shown (output option "AutoReport").
    std::function<void()> ShowOPReport;
  } RunOutput;

  // (what a design series asks of its case control: TCalcContext::IRunCaseControl)

  // The options of the runs a person starts (the menu, the project tree):
  // the start time is asked for, and the progress shown, where they say so.
  bool StartTimeDlgOption() const;
  bool ProgressBoxOption() const;
  // Runs what the focused case asks for.
  void RunSimulationExecute(bool ShowStartTimeDlg, bool ShowStabilizeDlg, bool DoStabilize,
                            bool ShowProgrBox);
  bool CalcDesign(const std::string& CommentText, bool Do_Output, bool AlwaysErrorOutput,
                  bool NoConfirmOutput) override;
  bool CalcDesignPoint(const std::string& CommentText, bool Do_Output, bool AlwaysErrorOutput,
                       bool NoConfirmOutput, bool DoCalcInit);
  // The design point once more without iteration, defining the off-design
  // states first when asked: the start of off-design points.
  bool CalcDesign_ODinit_NoDPiter(const std::string& CommentText, bool Do_Output,
                                  bool AlwaysErrorOutput, bool Do_Calc_Init, bool Define_OD_States);
  bool CalcInit();
  void ResetDesign();
  bool InitModel(bool Warnings);
  void ModelInitButtonClick();
  bool CalcSteadyState(bool ProgrBox, bool TableOutput) override;
  // A steady-state point a host asks for through the host functions: started
  // from the last host point's Jacobian while nothing structural changed
  // since (same case, same states and errors, no option switched), and
  // solved again from a fresh one when it does not converge with it.
  bool CalcHostSteadyState(bool ProgrBox, bool TableOutput);
  // Off: every host point takes a fresh Jacobian, and host points and steps
  // are solved as every other point is, without the host's shortcuts (for
  // comparisons only; no host function reaches it).
  bool ReuseHostJacobian = true;
  // Off: every pass of a solve builds the output names it posts and has them
  // compared (for comparisons only; no host function reaches it).
  bool KnownPassNames = true;
  // Off: every pass of a solve rebuilds the output array at its end, read or
  // not (for comparisons only; no host function reaches it).
  bool DeferPassOutputs = true;
  // Off: a read of one output of a pass whose rebuild was left for later
  // runs the whole rebuild, not only its poster's (for comparisons only; no
  // host function reaches it).
  bool PartialPassOutputs = true;
  // Off: every pass of a solve makes its additional outputs, read or not
  // (for comparisons only; no host function reaches it).
  void SetAdditionalOutputsWait(bool On) { FPass.AdditionalOutputsWait = On; }
  void DesignSeriesCalc() override;
  void Transient_or_StStSeriesCalc(TCalcMode TheMode, bool StartTimeDlg, bool StabilizeDlg,
                                   bool Stabilize, bool ProgrBox) override;
  // The host's stepping: False when the transient could not be started or
  // the step's point was not solved.
  bool TransientStepCalcInit(TCalcMode TheMode, bool StabilizeDlg, bool Stabilize, bool ProgrBox,
                             double TransStepStartTime, double TimeStep);
  bool TransientStepCalc(TCalcMode TheMode, bool ProgrBox, double TransStepStartTime,
                         double TimeStep);
  bool InitTime(bool StartTimeDlg, bool ProgrBox, TCalcMode AMode);
  bool IncreaseTime();
  bool TimeOnDiscreteStep(double ATime, double AStep) const;
  void UpdateModelProgressBox();
  // The box's caption from the mode and the time.
  void MakeProgressCaption();
  // --- end runs ---

  // --- output list (outlist) ---
  // Composition outputs, expression variables, model queries and the model
  // reports (ModelOutput.cpp, ModelReports.cpp).
  void AddCompositionToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                              const std::string& CompositionIDstr, const TGasconditions& GConds,
                              TUnitSystem AUnitSystem);
  void AddCompositionToArrays(TObject* aOwningForm, const std::string& CompositionIDstr,
                              const TGasconditions& GConds, TUnitSystem AUnitSystem);
  void AddSpecieConcentrationsToArrays(TObject* aOwningForm, const std::string& StatStr,
                                       const TGasComposition& GC, TUnitSystem AUnitSystem,
                                       double CxHyOzMolemass = 0) override;
  // The model's expression parser; its unknown names go to ModelParserCheckVariable.
  class TQZParser* ModelParser();
  void ModelParserCheckVariable(TObject* Sender, const std::string& Sname, bool& CheckOK,
                                bool& VarIsNull);
  std::string GetAlternativeParameterName(const std::string& DefaultName,
                                          bool GetAlternative) const override;
  std::string GetAlternativeStationString(const std::string& DefaultName,
                                          const std::string& StationString,
                                          bool GetAlternative) const override;
  // Component names (at most 50 characters) with their forms as objects.
  TStringList CNameList;
  int32_t GetComponentNames(TStringList* CompNames) const;
  int32_t GetComponentNames_from_class(TStringList* CompNames, const std::string& AClass,
                                       bool AlsoChildClasses);
  std::string CalcModeString() const;
  bool CanExportData() const { return true; }
  // "&Active": toggles the control components among the selected blocks.
  void ActivateCtrlComponentActionExecute(const std::vector<TZOLcomp*>& SelectedBlocks);
  // Binds the writable fields of an option form to the propagation handler.
  void SetFldFormNumFldChangedHandler(class TFieldForm* AFldForm);
  // Reports.
  void AddModelReportHeader(const std::string& Title, bool ClearFirst);
  void AddReportSecurityMarkingToLines(TStrings* Lines, bool InsertLF);
  void AddSecurityMarkingToReport(bool InsertLF);
  void AppendToReportLine(const std::string& Text);
  void AddReportValueCell(const std::string& Name, const std::string& ValueText,
                          const std::string& UnitText);
  void AddReportParValue(const std::string& Name, TParType AParType, TUnitSystem AUnitSystem,
                         double Value);
  void AddReportFormattedValue(const std::string& Name, const std::string& AFormat,
                               const std::string& UnitText, double Value);
  void AddSpecieConcentrationsToOutputLines(const std::string& CompositionIDstr,
                                            const TGasComposition& GC, TUnitSystem AUnitSystem,
                                            double CxHyOzMolemass = 0) override;
  void AddCompositionToReportLines(const std::string& CompositionIDstr,
                                   const TGasconditions& GConds, TUnitSystem AUnitSystem);
  void ModelDataReportClick();
  void ShowStatesandErrors();
  bool GetGlobalConstantValue(const std::string& ConstantName,
                              double& ConstantValue) const override;
  // The clock of report headers and comments; none: the current time.
  std::function<TDateTime()> OnReportClock;
  // Set when a report asks for the report pane.
  bool ReportPaneShown = false;
  std::unique_ptr<class TQZParser> FModelParser;
  // The output options' remote of the components' output checks: the
  // model's components in diagram order, each seen through an adapter that
  // the model keeps while its form is on the diagram.
  std::vector<IOutputRemoteComponent*> RemoteComponents() override;
  TStrings* CentralOutputOptions() override { return &CentralOutputOptionsList; }
  // Every gas-path component passes its entry-station output choices on to
  // the components upstream.
  void SetOutputInTZOLcompForms() override;
  // The named component's form shown modally, the field focused.
  void OpenEditComp(const std::string& CompName, const std::string& FocusName) override;
  // Lines "field=True/False" that the remote fills for the components.
  TStringList CentralOutputOptionsList;
  std::vector<std::unique_ptr<IOutputRemoteComponent>> FRemoteComponents;
  // "&Drop Output Table": the focused case's table emptied and made again
  // (CaseTables.DropOutputTableActionExecute); owned by the window.
  class TActionList* OutputListActions = nullptr;
  class TAction* DropOutputTableAction = nullptr;
  struct TOutputListActionsMaker {
    explicit TOutputListActionsMaker(TModelform& M);
  } FOutputListActionsMaker{*this};
  // --- end output list ---

  // --- case tables (casetables) ---
  // The case output tables (CaseTables.cpp): every case of the project has a
  // table of its own in the project's output database (Dmod), one row per
  // stored operating point or curve break. The routines live in CaseTables,
  // a part of the model, so that the runs' own helpers of the same names stay
  // visible inside the model's methods; CaseTables connects RunOutput.
  // The comment of the row being written.
  std::string GlobalComment;
  TPointCalcPhase PointCalcPhase = pcphInit;
  // A case is being added: an old table of its name may be emptied first.
  bool Busy_adding_new_Case = false;
  class TCaseTables {
  public:
    explicit TCaseTables(TModelform& AModel);
    // "T" + index text + "_" + ID, letters, digits and "_" only, upper case,
    // at most 20 characters; "" for no node.
    std::string CaseTableNameOfNode(const class TXmlTreeNode* Node) const;
    // The same for another ID, before it is cut to MaxTableNameLength.
    std::string UncutCaseTableName(const class TXmlTreeNode* Node, const std::string& ID) const;
    static size_t MaxTableNameLength();
    // Every case's table name, by its element, to compare before and after
    // an operation that changes names (a name holds the node's place).
    std::vector<std::pair<TXmlNode, std::string>> CaseTableNamesByNode() const;
    // The rows of each case whose table name differs from its name in Before
    // go to its new table; the query is defined again over the new names.
    // A table of the new name that no case owns (a deleted case's) is
    // replaced, never mixed in; names that change places never mix either.
    // False when a table could not be carried.
    bool FollowCaseTableNames(const std::vector<std::pair<TXmlNode, std::string>>& Before);
    // Index text + " " + ID.
    std::string CaseNameOfNode(const class TXmlTreeNode* Node) const;
    std::string GetFocusedCaseOutputTableName() const;
    // The tables of the case query: with CheckedOnly the focused case's
    // first and then the other checked cases (none when no case is
    // focused), else every case's.
    std::vector<std::string> GetCaseTableNamesForSQL(bool CheckedOnly) const;
    std::string ConfigName() const;
    std::string CaseName() const;
    std::string CaseIDforOutput() const;

    void SetupCaseTable(bool ForceRedefine);
    void DefineCaseTables(const std::vector<std::string>& Names, bool DropUnusedColumns,
                          bool RebuildWhenChanged);
    void SetupCaseTableFields(bool CalcColumnsOnly);
    void ResetCalcOutputTableFields();
    void UpdateOutputFieldsSettings();
    // Adds the columns that the output array asks for (never drops one);
    // with Confirm only when "Define New Tables Now?" is answered Yes.
    bool UpdateOutputTables(bool Confirm);
    // A design point or single steady state.
    void SaveOperatingPointResults(bool Confirm, const std::string& Comment, TCalcMode Mode);
    // A series or transient point, at output times unless Force. True also
    // when the database could not be written (the run goes on).
    bool WriteCaseTablePoint(const std::string& Comment, TCalcMode Mode, bool Force);
    bool IsOutputTime() const;
    // The output parameters that had no column when the last row was made.
    bool FieldsNotFound() const;
    // Commits the rows of the run (they share one transaction until the run
    // ends); a failure is reported as a failed write.
    void CommitRows();
    // "&Drop Output Table" and the creation of the focused case's table.
    void DropOutputTableActionExecute();
    void SaveNewTablesActionExecute();

  private:
    // The database is open, a case is focused and its table name is its own.
    bool TablesUsable();
    // Opens (or makes) the project's database beside a named project file,
    // while table output is on; tried once per file after a failure.
    bool OpenProjectDbase();
    // The focused case's table name is that of another case too: said once.
    bool TableNameCollides();
    void EnsureCaseQuery();
    void AddBreakRowIfNeeded();
    // One row with the current outputs; written once, after missing columns
    // were added.
    void WritePointRow(int PointType, const std::string& Comment);
    void FillPointRow(int PointType, const std::string& Comment);
    void PostTableOutputs();
    void ReportDatabaseFailure(const std::exception& E);
    // The focused case's table name, or another case's, into Out (its
    // earlier text replaced): the names of a tree are compared at every row
    // without a text made for each.
    void CaseTableNameInto(const TXmlTreeNode* Node, std::string& Out) const;
    void AppendCaseTableName(const TXmlTreeNode* Node, const std::string& ID,
                             std::string& Out) const;
    bool NameCollidesUnder(const TXmlTreeNode* Node, const TXmlTreeNode* Focused,
                           const std::string& Mine, const TXmlTreeNode*& Other);
    // The forms of the calculation list that rows concern (case controls,
    // model component forms), cast once while the list holds the same forms.
    struct TRowForm {
      const TZOLcompform* Form;
      const std::type_info* Type;
      class TCaseCtrlForm* CaseCtrl;
      TZOLmodelcompform* ModelForm;
    };
    const std::vector<TRowForm>& RowForms();
    TModelform& M;
    std::vector<TRowForm> FRowForms;
    std::string FNameBuf;
    std::string FReportedCollision;
    // The verdict of TableNameCollides, for the focused node of one build of
    // the tree: the names of every case are compared once, not at every row.
    // The tree's own operations (renames, moves, additions, removals) pass
    // through FollowCaseTableNames, and a run's set-up through
    // SetupCaseTable: both forget it.
    struct TCollisionVerdict {
      const TXmlTreeNode* Focused = nullptr;
      uint64_t TreeBuild = 0;
      bool Known = false, Collides = false;
    } FCollision;
    std::string FDbaseFailedFor;
    bool FFailureReported = false;
    bool FRedefining = false;
  };
  TCaseTables CaseTables{*this};
  // --- end case tables ---

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TModelOPReport;
  // The engine's pass with the calculation list as it stands (the list is
  // refilled in place: tests and the preparation change CalcList directly).
  TCalcPass& PassOverCalcList();
  TCalcPass FPass{*this};
  // ValuesOnly: within a values-only rebuild the array began.
  void RebuildOutputArray(bool Bookkeeping, bool ValuesOnly = false);
  // The form of child Index of the diagram when it is a model component form.
  TZOLcompform* ModelComponentFormAt(int Index) const;
  // The form of a block when it is a model component form.
  static TZOLcompform* ModelComponentForm(TZOLcomp* Block);
  // DiagramBlocks without the copy, for the pass; valid until the model
  // box's children change.
  const std::vector<TZOLcomp*>& KeptDiagramBlocks() const;
  static bool IsModelCompform(const TZOLcompform* Form);
  void SetModelChanged();
  void InitProgressBox();
  void HideProgressBox();
  // Options read by the pass.
  bool ContinueOnError() const override;
  bool ObjectOrientedOutputNames() const;
  bool LogErrorsInTextReport() const;
  bool ReportAutoClear() const;

  TSimulationError FSimError = seNone;
  TCalcOptionValues FOptionValues;
  std::string FNameBuf; // output names built here keep its capacity
  // The output array's postings may be repeated with values only: false
  // from the start of every point until its first pass rebuilt in full.
  bool FPassOutputsKept = false;
  // The solve of the point being finished left the array rebuilt with this
  // point's names: from its settling to the next point's (or run's) start.
  bool FPointOutputsKept = false;
  // The solver iterates one point (nothing outside the model runs), and a
  // pass of it has posted the outputs with their names: the later passes
  // post values without building names.
  bool FSolvingPoint = false;
  bool FPassNamesKnown = false;
  // Deferred pass rebuilds (see UpdatePassOutputParameterArray): the array's
  // access count when the pass started; something read the array in a
  // solve's pass before that pass's own rebuild; a deferred rebuild can no
  // longer be run from its pass's state (the next pass has started).
  uint64_t FAccessesAtPassStart = 0;
  bool FEarlyPassReads = false;
  bool FDeferredStateLost = false;
  // The calculated columns' copy waits for the deferred rebuild.
  bool FCalcColCopyPending = false;
  // The model's case control (its first) when it is switched on.
  class TCaseCtrlForm* ActiveCaseCtrl() const;
  // The diagram's blocks as the model box's children last listed them.
  mutable std::vector<TZOLcomp*> FBlocks;
  mutable uint64_t FBlocksStamp = 0;
  mutable bool FBlocksKept = false;
  // The project tree once found: every point asks for the focused node.
  mutable class TProjectTree* FXmlTreeKept = nullptr;
  // The case type held by the TCaseTypeHold scopes alive (Depth), for Node.
  struct {
    int32_t Depth = 0;
    bool Valid = false;
    const pugi::xml_node_struct* Node = nullptr;
    TCaseType Type = ctpNone;
  } FHeldCaseType;
  // The case type as the focused node reads.
  TCaseType FocusedCaseType() const;
  // The diagram as the last re-link left it, and whether that re-link found
  // it so (then a re-link in that state changes nothing and is skipped).
  TDiagramLinkState FLinkStateBefore, FLinkStateAfter;
  bool FLinksSettled = false;
  // The thermodynamic options form once looked for (the pass asks for the
  // options in every component); looked for again after a component of the
  // window came or went.
  class TThermoDynOptionsForm* FThermoKept = nullptr;
  bool FThermoKnown = false;
  // The thermodynamic options form where it is (none made for asking).
  class TThermoDynOptionsForm* ThermoOptions();

public:
  // The operating-point report of the current point, written into
  // ReportFrame1 (RunOutput.ShowOPReport runs it).
  std::unique_ptr<class TModelOPReport> OPReport;
};

// The model window that a block's calculation context (its OwningModelForm)
// is, for model-side code that needs the whole window; nullptr for another
// context or none.
TModelform* ModelWindowOf(TCalcContext* Context);
