// A stand-in for the model window that owns the ambient and flight
// conditions: it answers the form's questions from plain fields, names
// outputs by the model's rules for alternative names and stations, and
// records what the form posts and asks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"

namespace flycon_test {

// One output value as the form handed it over, in the order of AddToOutput's parameters: the
// aggregate initialisation there relies on this member order.
struct TPosted {
  TOutputTarget Target;
  std::string Name;
  double Value;
  TParType ParType;
  TUnitSystem UnitSystem;
};

// The arguments of one delete request, kept so that a test can check the wording; the grid and the
// check field passed with them are not recorded.
struct TDeleteOffer {
  bool AlwaysEnforce;
  std::string IDText, EventText, Question;
};

// The answers are read anew at each call, but changing a field notifies nobody. That is why the
// table tests call InitializeControlStates after changing CaseType or CaseControl.
class TFlyConTestModel : public TComponent, public IFlyConModel {
public:
  explicit TFlyConTestModel(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // ---- answers
  TCaseType CaseType = ctpNone;
  bool CaseControl = false;
  bool Case = true;
  bool Config = false;
  TSimulationType Simulation = stDP;
  bool RunTimeCaseControl = false;
  bool PreserveInput = false;
  // Written from both sides: the form sets it through SetAutoBreakPending, and a test must clear
  // it itself, since no further break is taken while it is true.
  bool BreakPending = false;
  TUnitSystem UnitSystem = usSI;
  bool EnvelopeScheduler = false;
  bool ParamOutput = false;
  bool AltStation = false;
  bool Rename = false;
  std::string AmbientLabel = "a"; // the station-label table's entry for "a"
  bool DeleteUnused = false;
  // Handed back through Aborted by DeleteUnusedTransGridInput, so true plays a user who cancels
  // the deletion.
  bool AbortOnDeleteOffer = false;
  TModalResult UnitsAnswer = mrOk;

  // ---- what the form did
  std::vector<TPosted> Posted;
  std::vector<std::string> SpeciesStations;
  std::vector<TDeleteOffer> DeleteOffers;
  std::vector<std::string> UnitWarnings;
  // Only the pointers are kept, for comparing identity; the forms are not owned here.
  std::vector<TFieldForm*> Reverted, Copied;

  // Names in posting order, duplicates included. The result is a copy, so later posts do not
  // change it.
  std::vector<std::string> PostedNames() const {
    std::vector<std::string> n;
    for (const TPosted& p : Posted)
      n.push_back(p.Name);
    return n;
  }

  TCaseType GetCaseType() override { return CaseType; }
  bool CaseControlActive() override { return CaseControl; }
  bool IsCase() override { return Case; }
  bool IsConfig() override { return Config; }
  TSimulationType SimulationType() override { return Simulation; }
  bool RunTimeCaseControlActive() override { return RunTimeCaseControl; }
  bool PreserveOrgInputData() override { return PreserveInput; }
  bool AutoBreakPending() override { return BreakPending; }
  void SetAutoBreakPending(bool Value) override { BreakPending = Value; }
  TUnitSystem ModelUnitSystem() override { return UnitSystem; }
  bool HasEnvelopeScheduler() override { return EnvelopeScheduler; }
  bool OOParamOutput() override { return ParamOutput; }
  bool AltStationOutput() override { return AltStation; }
  bool RenameParams() override { return Rename; }
  // The match ignores case: "a" and "A" both give AmbientLabel, while any other station comes back
  // unchanged.
  std::string StationLabel(const std::string& Station) override {
    return SameText(Station, "a") ? AmbientLabel : Station;
  }

  // The model's default names and their alternatives.
  static constexpr std::array<std::pair<const char*, const char*>, 8> DefaultNames = {
      {{"Mach", "MN"},
       {"Rho", "rho"},
       {"Zp", "alt"},
       {"Vt", "VTAS"},
       {"Vc", "VCAS"},
       {"Hum.Rel", "humRel"},
       {"Mliquid", "WliqPct"},
       {"TSFC", "SFC"}}};
  // Exact and case-sensitive, and only the left column counts: "Mach" is a default name, "mach"
  // and "MN" are not.
  static bool IsDefaultName(const std::string& Name) {
    for (auto [d, a] : DefaultNames)
      if (Name == d) return true;
    return false;
  }
  // Translates one way only: "Mach" gives "MN" when the alternative is asked for, but "MN" stays
  // "MN". A name without an entry comes back as it is.
  std::string GetAlternativeParameterName(const std::string& Name, bool GetAlternative) override {
    if (GetAlternative)
      for (auto [d, a] : DefaultNames)
        if (Name == d) return a;
    return Name;
  }
  // ParamOutput wins and keeps the station for every name. Otherwise only a default name can carry
  // one, and only when GetAlternative differs from AltStation: with AltStation false, "Mach" at
  // "a" gives "a" for the alternative and "" for the default, and with AltStation true the
  // reverse.
  std::string GetAlternativeStationString(const std::string& Name, const std::string& Station,
                                          bool GetAlternative) override {
    if (ParamOutput) return Station;
    if (!IsDefaultName(Name) || GetAlternative == AltStation) return "";
    return Station;
  }
  // Appends without merging, and nothing in this class empties the list, so values of repeated
  // passes add up until a test clears it.
  void AddToOutput(TOutputTarget Target, const std::string& Name, double Value, TParType ParType,
                   TUnitSystem Units) override {
    Posted.push_back({Target, Name, Value, ParType, Units});
  }
  // Only the station is recorded; a test cannot see the composition or the units from here.
  void AddSpecieConcentrations(TOutputTarget, const std::string& Station, const TGasComposition&,
                               TUnitSystem) override {
    SpeciesStations.push_back(Station);
  }
  bool DeleteUnusedTransientInputs() override { return DeleteUnused; }
  bool DPInputinODPcases() override { return false; }
  bool ODInputinDPcases() override { return false; }
  bool CaseInputinConfigs() override { return false; }
  // Deletes nothing: grid and check field stay as they were. Aborted is written on every call, so
  // the caller's earlier value is lost.
  void DeleteUnusedTransGridInput(TNumGrid*, TCheckFld*, bool AlwaysEnforceXMLchanged,
                                  const std::string& IDText, const std::string& EventText,
                                  const std::string& Question, bool& Aborted) override {
    DeleteOffers.push_back({AlwaysEnforceXMLchanged, IDText, EventText, Question});
    Aborted = AbortOnDeleteOffer;
  }
  // Records the text before answering, so the warning is seen whichever UnitsAnswer a test has
  // chosen.
  TModalResult ModelUnitsChangedAction(const std::string& GoBackString) override {
    UnitWarnings.push_back(GoBackString);
    return UnitsAnswer;
  }
  void RevertOptionsSetToParent(TFieldForm* Form) override { Reverted.push_back(Form); }
  void CopyOptionsSetToParent(TFieldForm* Form) override { Copied.push_back(Form); }
};

} // namespace flycon_test
