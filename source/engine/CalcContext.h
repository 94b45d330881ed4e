// The calculation context: what the blocks of a model (components, controls,
// the framework bases, the host-interface component) ask of the model they
// are placed in.
//
// A block's form knows its model only through this interface (its member
// OwningModelForm); the model window implements it. The values a pass shares
// (calculation mode, model time, totals, the output array, the dynamic
// elements, the output options) are data members here, so that the model
// window and the blocks use the same names; everything else is a virtual
// operation of the window. The other options reach the blocks as plain
// values (OptionValues). The solver's vectors are reached through
// StateVector() and ErrorVector(), the registration of states and errors
// through AddState and AddError. The evaluation pass (CalcPass.h) runs over
// the model through this interface too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/XmlDoc.h"
#include "source/engine/CalcTypes.h"
#include "source/engine/Dynamics.h"
#include "source/engine/OutputArray.h"
#include "source/gas/CalcMode.h"
#include "source/gas/GasMixture.h"
#include "vcl/LinAlg.h"
#include "vcl/NumInp.h"
#include "vcl/WarnOnce.h"
#include "vcl/ZOLutils.h"

class TObject;
class TComponent;
class TControl;
class TStrings;
class TZOLcomp;
class TZOLcompform;
class TZOLmodelcompform;
class TOutputOptions;
class TTimeSeriesGrid;
class TCheckFld;

// What the model asks of its ambient and flight conditions object. That
// object is no diagram block and not on the calculation list; the model calls
// these operations on it directly. It belongs to the model window, which does
// not own it through this interface.
class IModelFlightConditions {
public:
  virtual ~IModelFlightConditions() = default;
  // Sets the current ambient conditions for the mode at model time AtTime.
  virtual bool SetAmbConditions(TCalcMode CalcMode, double AtTime) = 0;
  // Off-design conditions back to the design ones.
  virtual void ResetToDesign() = 0;
  virtual bool CalcInit() = 0;
  virtual bool CalcStart(TCalcMode CalcMode) = 0;
  virtual bool CalcFinish(TCalcMode CalcMode) = 0;
  virtual bool CalcFinally(TCalcMode CalcMode) = 0;
  // Posts the ambient outputs: the first section of the output array.
  virtual void PostOutputs() = 0;
  // Applies the model's unit system to the fields.
  virtual void SetUnits() = 0;
};

// The option values that the blocks read, as plain values. The model fills
// them from its option forms whenever they are asked for (OptionValues), so
// that they are always those the forms hold; without option forms they are
// the forms' defaults.
struct TCalcOptionValues {
  // General options.
  bool AutoDesReset = true;
  bool PreserveOrgInputData = true;
  bool ShowAlternativeStation = false;
  bool ConfirmGridRowDel = false;
  // After a design-point iteration: its changed design inputs become the
  // design input ("Reset (change) DP input to DP iteration end result"),
  // after a confirmation when DPresetConfirm.
  bool DPreset = false;
  bool DPresetConfirm = true;
  // Iteration options.
  bool ShowProgrBox = true;
  // Series and transient options: default start point or time, simulation
  // step and output interval.
  double tstartdef = 0;
  double dtdef = 0.05;
  double dtoutput = 0.2;
  // Thermodynamic options: map speeds and flows corrected for real gas.
  bool RealGas = true;
};

class TCalcContext {
public:
  TCalcContext() {
    OutputParameterArray.OnOutputSetChanged = [this] { RepeatedWarnings.Reset(); };
  }
  TCalcContext(const TCalcContext&) = delete;
  TCalcContext& operator=(const TCalcContext&) = delete;
  virtual ~TCalcContext() = default;

  // ---- shared values of the pass ---------------------------------------------------
  TCalcMode CalcMode = cmNone;
  TDetailLevel DetailLevel = dlHigh;
  // Model time or series point number.
  double TransTime = 0, TransStartTime = 0, StartTime = 0, TransEnd = 0, dt = 0;
  // Model totals in SI units: components add to them during the pass.
  double FGtotal = 0, RDtotal = 0, FNtotal = 0, FNtotalInstalled = 0;
  double TotalDSpill = 0, TotalDAftbody = 0;
  double Wftotal = 0, Wtotal = 0, Aexittotal = 0, A0total = 0, A1total = 0, OPRtotal = 0;
  double ShaftPowerOutTotal = 0;
  // Derived after the component sums.
  double TSFCtotal = 0, TSFCtotalInstalled = 0, SFCshafttotal = 0;
  bool RunTimeCaseControlActive = false;
  bool EnforceResetODtoDP = false;
  // A curve-break row goes before the next point written.
  bool AutoBreakPending = false;
  // The output store's array: the current output values, rebuilt by the passes
  // (at the latest when something reads it).
  TOutputParameterArray OutputParameterArray;
  // Whether a post to Target needs its name: always for the report; for the
  // array not while it takes a pass's values to the names it knows.
  bool OutputNamesNeeded(TOutputTarget Target) const {
    return Target != otOutpArrays || OutputParameterArray.NamesNeeded();
  }
  // Dynamic elements, shafts and bleeds (owned; freed by the model reset).
  TModelDynamics Dynamics;
  // Warnings a pass would repeat at every point, given once for the loaded
  // model and again after the output set changes (vcl/WarnOnce.h): ask
  // RepeatedWarnings.First(this, "key") before giving one.
  TWarnOnce RepeatedWarnings;

  // ---- the output options and the conditions object (owned by the model window) -----
  TOutputOptions* OutpOptions = nullptr;
  IModelFlightConditions* FlightConditions = nullptr;
  // The other options as plain values, and what a case control sets in them
  // (through the option forms, so that the change reaches the project).
  virtual const TCalcOptionValues& OptionValues() = 0;
  // OptionValues().RealGas alone: every station asks in every pass.
  virtual bool RealGasOption() { return OptionValues().RealGas; }
  virtual void SetCaseOptions(bool AutoDesReset, bool PreserveOrgInputData) = 0;
  virtual void SetSeriesStepOptions(double tstartdef, double dtdef, double dtoutput,
                                    double Tmax) = 0;
  // The option values that a pass reads. The runs go on after errors (batch
  // mode); the iteration's accuracy (NaN without iteration options); input
  // changed by a run-time case control keeps its original values.
  virtual bool ContinueOnError() const = 0;
  virtual double IterAccuracy() const = 0;
  virtual bool PreserveOrgInputData() const = 0;

  // ---- the project --------------------------------------------------------------
  // The full file name (made absolute when the project is opened, so that the
  // files it names relative to itself are found whatever the working
  // folder); "Untitled" for a project never saved.
  std::string ProjectFileName = "Untitled";
  bool LoadingProject = false;
  bool LoadingCfgCase = false;
  // The last answers to the propagation questions (mrNone, or the answers).
  int LastConfirmPropChangesAnswer = mrNone;
  int LastConfirmDependingParResetAnswer = mrNone;
  // The focused node and its case type.
  virtual TXmlNode GetFocusedXmlNode() const = 0;
  virtual TCaseType GetCaseType() const = 0;
  virtual bool IsCase() const = 0;
  virtual bool IsConfig() const = 0;
  virtual bool SeriesCaseType() const = 0;
  virtual TSimulationType SimulationType() const = 0;
  // The parent or a further ancestor of the focused node holds a block with
  // that ID and type.
  virtual bool FocusedCfgChainHasComp(const std::string& CompID, TCompType CompType) const = 0;
  // What a component form's own hooks do against the document: propagate a
  // field's changed element, offer to reset inputs depending on another
  // one in the child nodes, and find a field's element in the focused node.
  virtual void ComponentNumFldXmlWriteValueChanged(TZOLmodelcompform* Form, TObject* Sender,
                                                   TXmlNode Node) = 0;
  virtual void CheckDeleteDependentNumFld(TZOLmodelcompform* Form, TControl* ACheckNumFld,
                                          TControl* ADependOnNumFld, TXmlNode ACfgNode,
                                          bool& AllowDelete) = 0;
  virtual TXmlNode GetNumFldXmlNode(TZOLmodelcompform* Form, TComponent* ANumFld) const = 0;
  virtual bool DeleteUnusedTransGridInput(TTimeSeriesGrid* ATransGrid, TCheckFld* ATransEnableFld,
                                          bool AlwaysEnforceXMLchanged, const std::string& AnIDstr,
                                          const std::string& EventDescription,
                                          const std::string& LastMsgLine, bool& DeleteAborted) = 0;
  // Bulk switch of the transient inputs: 0 all off, 1 all on, 2 mixed.
  virtual int CheckOrSetTransInputState(bool DoSet, bool ToValue) = 0;
  virtual TModalResult ModelUnitsChangedAction(const std::string& GoBackString) = 0;

  // ---- the diagram ---------------------------------------------------------------
  // Every block on the diagram, in child order.
  virtual std::vector<TZOLcomp*> DiagramBlocks() const = 0;
  // The blocks in calculation order (a block may occur more than once); the
  // diagram's blocks while no order has been made.
  virtual std::vector<TZOLcomp*> CalcOrderBlocks() const { return DiagramBlocks(); }
  virtual TZOLcompform* FindZOLcompform(const std::string& ACompName,
                                        const TZOLcompform* ExcludeComp = nullptr) const = 0;
  virtual TZOLcompform*
  FindZOLcompform_by_Fld_Value(const std::string& AStringFldName, const std::string& ATextValue,
                               const TZOLcompform* ExcludeComp = nullptr) const = 0;
  virtual TZOLcompform* Find1stComponentbyClass(const std::string& AZOLcompformClass) const = 0;
  virtual void TryAlllinks() = 0;
  virtual void SetStationLabels() = 0;
  virtual bool NeedODmaps() = 0;
  // Case control.
  virtual bool CaseControlActive() const = 0;
  virtual bool ComponentCaseControlled(const std::string& ACompName, TZOLcompform*& TheCaseCtrlForm,
                                       int32_t& TheCaseCtrlParIndex) const = 0;
  virtual bool ComponentNumFldCaseControlled(const std::string& ACompName,
                                             const std::string& AFldName) const = 0;
  // What a design series asks of the case control that drives it: True when
  // it is active with active inputs (it warns otherwise). A case control
  // without this interface counts as active when its "Active" box is checked.
  class IRunCaseControl {
  public:
    virtual ~IRunCaseControl() = default;
    virtual bool CaseControlActiveCheck() = 0;
    // A point far from the last converged one can be approached through
    // points part of the way there. The control keeps the single-point
    // inputs of a converged point (KeepConvergedInputs); InputsApproachable
    // says whether the current ones differ from those kept; and the passes
    // after SetInputFraction(t) apply kept + t (current - kept), until
    // SetInputFraction(1).
    virtual void KeepConvergedInputs() {}
    virtual bool InputsApproachable() { return false; }
    virtual void SetInputFraction(double) {}
  };

  // ---- runs that a case control starts ----------------------------------------------
  virtual bool CalcDesign(const std::string& CommentText, bool Do_Output, bool AlwaysErrorOutput,
                          bool NoConfirmOutput) = 0;
  virtual void DesignSeriesCalc() = 0;
  virtual bool CalcSteadyState(bool ProgrBox, bool TableOutput) = 0;
  virtual void Transient_or_StStSeriesCalc(TCalcMode TheMode, bool StartTimeDlg, bool StabilizeDlg,
                                           bool Stabilize, bool ProgrBox) = 0;

  // ---- the solver -------------------------------------------------------------------
  // Components register their states and errors (1-based, at most MaxStates),
  // read StateVector()[their state numbers] and write ErrorVector()[their
  // error numbers] during a pass.
  static constexpr int32_t MaxStates = DvectorSize;
  virtual Dvector& StateVector() = 0;
  virtual Dvector& ErrorVector() = 0;
  virtual int32_t StateCount() const = 0;
  virtual TDPiterationState DPiterationState() const = 0;
  // The comment of the current point, written into its table row.
  virtual std::string& PointComment() = 0;
  // Asks for the point just converged to be calculated again (a limiter
  // that took over the power setting), within the solver's bound.
  virtual void RequestPointRecalculation() {}
  virtual void AddState(int32_t& CompStateNr, const std::string& ACompID,
                        const std::string& ADescription) = 0;
  virtual void AddError(int32_t& CompErrorNr, const std::string& ACompID,
                        const std::string& ADescription) = 0;
  // State i is registered (in the current definition) by component ACompID
  // with that description.
  virtual bool StateRegisteredAs(int32_t, const std::string&, const std::string&) const {
    return false;
  }
  // The design-point states of the design point being iterated (0 outside
  // its iteration).
  virtual int32_t DesignPointStateCount() const { return 0; }
  // Sets state i in the current vector and in those a step starts from and
  // returns to (the saved and the last converged), as a transient's initial
  // value.
  virtual void SetInitialState(int32_t i, double Value) { StateVector()[i] = Value; }
  // State as the dynamic elements and shafts read it (ShaftRelativeSpeed).
  virtual const IModelStates& ModelStates() const = 0;

  // ---- what the evaluation pass asks of the model ---------------------------------------
  // Why the last pass or point failed (seNone: it did not).
  virtual TSimulationError SimError() const = 0;
  virtual void SetSimError(TSimulationError Value) = 0;
  // Whether the point whose end the components are told (CalcNewStateEnd)
  // was solved: the output array of a point that was not holds no figures
  // of that point.
  bool PointSolved = true;
  // Rebuilds the output array from the values the pass computed.
  virtual void UpdateOutputParameterArray() = 0;
  // The same at the end of an evaluation pass, where a model may post only
  // the values while the names stay those of the point's first pass.
  virtual void UpdatePassOutputParameterArray() { UpdateOutputParameterArray(); }
  // An evaluation pass starts (before it changes anything).
  virtual void PassStarting() {}
  // The calculated columns' values of the output array into the output store.
  virtual void CopyCalculatedColumnValues() = 0;

  // ---- units and options ----------------------------------------------------------
  virtual TUnitSystem ModelUnitSystem() const = 0;
  // Off-design input is reset to design values during design-point passes.
  virtual bool ModelAutoResetToDesign() const = 0;
  virtual bool GetGlobalConstantValue(const std::string& ConstantName,
                                      double& ConstantValue) const = 0;

  // ---- posting outputs -------------------------------------------------------------
  // Posts an SI value under ANameStr (to the output array, or as a report
  // cell with otOPreport), recording aOwningForm with the entry.
  virtual void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                           const std::string& ANameStr, double AValue, TParType AParType,
                           TUnitSystem AUnitSystem) = 0;
  // A value in display units with its own format and unit text.
  virtual void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                           const std::string& ANameStr, double AValue, const std::string& AFormat,
                           const std::string& AUnitStr) = 0;
  // Named parameter + station, or object + "." + parameter (or "F" + station
  // + "." + parameter without an object) with object-oriented output names.
  virtual void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                           const std::string& AnObjectNameStr, const std::string& AParamNameStr,
                           const std::string& AStationString, double AValue, TParType AParType,
                           TUnitSystem AUnitSystem) = 0;
  virtual void AddToOutput(TObject* aOwningForm, TOutputTarget OutputTarget,
                           const std::string& AParamNameStr, const std::string& AStationString,
                           double AValue, TParType AParType, TUnitSystem AUnitSystem) = 0;
  virtual void AddSpecieConcentrationsToArrays(TObject* aOwningForm, const std::string& StatStr,
                                               const TGasComposition& GC, TUnitSystem AUnitSystem,
                                               double CxHyOzMolemass = 0) = 0;
  virtual void AddSpecieConcentrationsToOutputLines(const std::string& CompositionIDstr,
                                                    const TGasComposition& GC,
                                                    TUnitSystem AUnitSystem,
                                                    double CxHyOzMolemass = 0) = 0;
  virtual std::string GetAlternativeParameterName(const std::string& DefaultName,
                                                  bool GetAlternative) const = 0;
  virtual std::string GetAlternativeStationString(const std::string& DefaultName,
                                                  const std::string& StationString,
                                                  bool GetAlternative) const = 0;
  // The names of every output parameter, for a choice list.
  virtual void FillOutputNames(TStrings* Names) = 0;

  // ---- messages -------------------------------------------------------------------
  // Logs the message; shows it unless the run goes on after errors (batch
  // mode), in which case 0 is returned.
  virtual int ModelMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                              int32_t HelpCtx) = 0;
  virtual void LogErrorMessage(const std::string& Msg, int32_t HelpCtx, bool ReportMessageNow) = 0;
};
