/*
 * Joins a flight conditions form to the model window that owns it, in both directions. What the
 * form asks goes through a nested adapter, which reads the window's case state, its output options
 * and the global environment options, and hands output values to the window. What the window asks
 * arrives at the overrides at the end, which pass it to the form's inherited code. The adapter
 * exists only when the owner is a model window.
 */
#include "source/controls/FlyConModel.h"

#include "source/options/EnvOptions.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/TimeSeriesGrid.h"

ZOL_REGISTER_CLASS(TModelFlyCon, TFormFlyCon)

namespace {

// The pointer to member lets one helper serve several option fields. The tests run left to right,
// so a missing options form or a missing field reads as switched off and is not dereferenced.
bool EnvSwitch(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

bool Checked(const TCheckFld* Fld) {
  return Fld && Fld->Checked();
}

} // namespace

// The model window as the conditions form sees it.
class TModelFlyCon::TWindowServices : public IFlyConModel {
public:
  // Only stores the references: the form is still under construction when it passes itself in, so
  // nothing may be called on it here.
  TWindowServices(TCalcContext& AWindow, TModelFlyCon& AForm) : W(AWindow), Form(AForm) {}

  TCaseType GetCaseType() override { return W.GetCaseType(); }
  bool CaseControlActive() override { return W.CaseControlActive(); }
  bool IsCase() override { return W.IsCase(); }
  bool IsConfig() override { return W.IsConfig(); }
  TSimulationType SimulationType() override { return W.SimulationType(); }
  bool RunTimeCaseControlActive() override { return W.RunTimeCaseControlActive; }
  bool PreserveOrgInputData() override { return W.OptionValues().PreserveOrgInputData; }
  bool AutoBreakPending() override { return W.AutoBreakPending; }
  void SetAutoBreakPending(bool Value) override { W.AutoBreakPending = Value; }
  TUnitSystem ModelUnitSystem() override { return W.ModelUnitSystem(); }
  bool HasEnvelopeScheduler() override {
    return W.Find1stComponentbyClass("TOperEnvSchedForm") != nullptr;
  }

  bool OOParamOutput() override { return W.OutpOptions && Checked(W.OutpOptions->OOParamOutput); }
  bool AltStationOutput() override {
    return W.OutpOptions && Checked(W.OutpOptions->AltStationOutput);
  }
  bool RenameParams() override {
    return W.OutpOptions && Checked(W.OutpOptions->RenameParamsCheckFld);
  }
  std::string StationLabel(const std::string& Station) override {
    // Starting from the station itself gives a result when there are no output options; an empty
    // label falls back to it as well.
    std::string label = Station;
    if (W.OutpOptions) GridLookup(W.OutpOptions->StationLabelNumGrid, 0, 1, Station, label);
    return label.empty() ? Station : label;
  }
  std::string GetAlternativeParameterName(const std::string& Name, bool GetAlternative) override {
    return W.GetAlternativeParameterName(Name, GetAlternative);
  }
  std::string GetAlternativeStationString(const std::string& Name, const std::string& Station,
                                          bool GetAlternative) override {
    return W.GetAlternativeStationString(Name, Station, GetAlternative);
  }
  void AddToOutput(TOutputTarget Target, const std::string& Name, double Value, TParType ParType,
                   TUnitSystem UnitSystem) override {
    W.AddToOutput(&Form, Target, Name, Value, ParType, UnitSystem);
  }
  bool OutputNamesNeeded(TOutputTarget Target) override { return W.OutputNamesNeeded(Target); }
  void AddSpecieConcentrations(TOutputTarget Target, const std::string& Station,
                               const TGasComposition& Composition,
                               TUnitSystem UnitSystem) override {
    // The report takes text lines without the sending form; every other target goes to the arrays,
    // which do get the form.
    if (Target == otOPreport)
      W.AddSpecieConcentrationsToOutputLines(Station, Composition, UnitSystem);
    else
      W.AddSpecieConcentrationsToArrays(&Form, Station, Composition, UnitSystem);
  }

  bool DeleteUnusedTransientInputs() override {
    return EnvSwitch(&TEnvOptionsForm::DeleteUnusedTransientInputsCheckBox);
  }
  bool DPInputinODPcases() override {
    return EnvSwitch(&TEnvOptionsForm::DPInputinODPcasesCheckBox);
  }
  bool ODInputinDPcases() override { return EnvSwitch(&TEnvOptionsForm::ODInputinDPcasesCheckBox); }
  bool CaseInputinConfigs() override {
    return EnvSwitch(&TEnvOptionsForm::CaseInputinConfigsCheckBox);
  }
  void DeleteUnusedTransGridInput(TNumGrid* Grid, TCheckFld* EnableFld,
                                  bool AlwaysEnforceXMLchanged, const std::string& IDText,
                                  const std::string& EventText, const std::string& Question,
                                  bool& Aborted) override {
    // A null grid or one of another class fails the cast and is passed over, with Aborted left as
    // it was.
    if (auto* g = dynamic_cast<TTimeSeriesGrid*>(Grid))
      W.DeleteUnusedTransGridInput(g, EnableFld, AlwaysEnforceXMLchanged, IDText, EventText,
                                   Question, Aborted);
  }
  TModalResult ModelUnitsChangedAction(const std::string& GoBackString) override {
    return W.ModelUnitsChangedAction(GoBackString);
  }
  // The window keeps no option set of the conditions apart from the nodes'
  // own "AmbConditions" element: nothing to revert or copy here.
  void RevertOptionsSetToParent(TFieldForm*) override {}
  void CopyOptionsSetToParent(TFieldForm*) override {}

private:
  TCalcContext& W;
  TModelFlyCon& Form;
};

TModelFlyCon::TModelFlyCon(TComponent* AOwner)
    : TFormFlyCon(AOwner), FWindow(dynamic_cast<TCalcContext*>(AOwner)) {
  // With no window, SetModel is not called from here. FServices owns the adapter and the form gets
  // a raw pointer, so the adapter must stay in place while the form can still ask it something.
  if (FWindow) {
    FServices = std::make_unique<TWindowServices>(*FWindow, *this);
    SetModel(FServices.get());
  }
}

// The order of the tests matters: the owner's state is checked before FWindow is followed.
// Comparing with this leaves the window's pointer alone when it names another conditions object.
TModelFlyCon::~TModelFlyCon() {
  // A window that frees this form on its own keeps running: it must not call
  // a form that is gone. A window being destroyed is left alone.
  if (FWindow && Owner() && !Owner()->ComponentState().Contains(csDestroying) &&
      FWindow->FlightConditions == this)
    FWindow->FlightConditions = nullptr;
}

// The base name in the call is needed: an unqualified call would find this same override and
// recurse without end. That holds for the other same-named forwards below too.
bool TModelFlyCon::SetAmbConditions(TCalcMode CalcMode, double AtTime) {
  return TFormFlyCon::SetAmbConditions(CalcMode, AtTime);
}
void TModelFlyCon::ResetToDesign() {
  TFormFlyCon::ResetToDesign();
}
bool TModelFlyCon::CalcInit() {
  return TFormFlyCon::CalcInit();
}
bool TModelFlyCon::CalcStart(TCalcMode CalcMode) {
  return TFormFlyCon::CalcStart(CalcMode);
}
bool TModelFlyCon::CalcFinish(TCalcMode CalcMode) {
  return TFormFlyCon::CalcFinish(CalcMode);
}
bool TModelFlyCon::CalcFinally(TCalcMode CalcMode) {
  return TFormFlyCon::CalcFinally(CalcMode);
}
// Fills the output arrays only; the report is a separate target and is not written from here.
void TModelFlyCon::PostOutputs() {
  OutputDataTo(otOutpArrays);
}
void TModelFlyCon::SetUnits() {
  TFormFlyCon::SetUnits();
}
