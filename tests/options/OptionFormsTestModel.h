// A stand-in for the model window that owns the option forms: it answers
// their questions from plain fields and counts what they ask it to do.
#pragma once

#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "source/options/OptionForms.h"

namespace optionforms_test {

class TOptionsTestModel : public TComponent, public IModelOptionServices {
public:
  explicit TOptionsTestModel(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  // ---- answers
  bool AltStation = false;
  bool CaseControl = false;
  bool StStSeries = false;
  bool Transient = false;
  int TransInputState = 0;
  int DeteriorationState = 0;
  TModalResult UnitsAnswer = mrOk;

  // ---- what the forms asked
  std::vector<TFieldForm*> Reverted, Copied;
  int GridResets = 0;
  int StationLabelRefreshes = 0;
  std::vector<std::string> UnitWarnings; // the go-back texts
  std::vector<std::string> Switches;     // "series on", "deterioration off", "clear", ...

  void RevertOptionsSetToParent(TFieldForm* OptionsForm) override {
    Reverted.push_back(OptionsForm);
  }
  void CopyOptionsSetToParent(TFieldForm* OptionsForm) override { Copied.push_back(OptionsForm); }
  void ResetConvergenceGrid() override { ++GridResets; }
  TModalResult ModelUnitsChangedAction(const std::string& GoBackString) override {
    UnitWarnings.push_back(GoBackString);
    return UnitsAnswer;
  }
  void SetStationLabels() override { ++StationLabelRefreshes; }
  bool AltStationOutput() override { return AltStation; }
  bool CaseControlActive() override { return CaseControl; }
  bool IsStStSeriesCase() override { return StStSeries; }
  bool IsTransientCase() override { return Transient; }
  int CheckOrSetTransInputState(bool DoSet, bool ToValue) override {
    if (!DoSet) return TransInputState;
    Switches.push_back(ToValue ? "series on" : "series off");
    TransInputState = ToValue ? 1 : 0;
    return TransInputState;
  }
  int CheckOrSetDeteriorationState(bool DoSet, bool ToValue) override {
    if (!DoSet) return DeteriorationState;
    Switches.push_back(ToValue ? "deterioration on" : "deterioration off");
    DeteriorationState = ToValue ? 1 : 0;
    return DeteriorationState;
  }
  void ClearDeteriorationValues() override { Switches.push_back("clear"); }
};

} // namespace optionforms_test
