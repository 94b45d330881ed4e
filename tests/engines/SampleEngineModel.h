// What the sample engines built in code share: a manual fuel control, the
// host-interface component the sample projects hold, focusing a case type,
// the fuel control's series table, and writing a sample project with the
// library's own node writer.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "NozzleTestComps.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/framework/Turbcompform.h"

namespace zol::test {

// The samples' iteration accuracy: fine enough that a point's figures do not
// depend on the points calculated before it.
constexpr double SampleAccuracy = 1e-5;

class TSampleEngineModel : public TNozzleTestModel {
public:
  TFuelCtrlForm* FuelCtrl = nullptr;
  TAPIInterfaceCompForm* Host = nullptr; // placed by PlaceHostInterface

  // Focuses a case of the given type in the model's project document, so
  // that the runs see that case type.
  void FocusCase(TCaseType Type);
  // The fuel control's series table, rows of (time or point, fuel flow),
  // switched on.
  void SetFuelTable(const std::vector<std::pair<double, double>>& Rows);
  // The fuel control's fuel flow as the host interface's input, at Wf; False
  // when the focused case does not offer it.
  bool SetHostFuelInput(double Wf);
  // Places the host-interface component "Host" with the engine's outputs.
  virtual bool PlaceHostInterface() = 0;
  double FN() const { return Model->FGtotal - Model->RDtotal; }
  // The design point solved; the fuel control takes its design fuel flow.
  bool SolveDesign();
  // An off-design steady state at the given fuel flow.
  bool SolveSteady(double Wf);
  // The design point solved at the samples' iteration accuracy in a focused
  // case of type Type: a design case to write a sample project, an
  // off-design one to compare a sample's cases with the engine.
  bool SolveSampleDesign(TCaseType Type);
  // Refers each turbomachine's map to its file in the maps folder beside the
  // sample project.
  static void
  ReferMapsBesideProject(const std::vector<std::pair<TTurbcompform*, std::string>>& Maps);

protected:
  // A case of a sample project: its fuel flows (time or point, fraction of
  // the design fuel flow) go into the host interface's point table; a series
  // (Step above 0) has its start, step and end.
  struct TSampleCase {
    const char* ID;
    TCaseType Type;
    std::vector<std::pair<double, double>> Fuel;
    double Start, Step, End;
    // The host's fuel input, fraction of the design fuel flow.
    double HostFuel = 1;
    // Sets what else the case changes (On) and sets it back (not On).
    std::function<void(bool On)> Setup = {};
  };
  // A design input: Field of Form (a field ID or published property, as
  // TModelBuilder::Set takes it) at Value; a null Form is skipped.
  struct TInput {
    TZOLcompform* Form;
    const char* Field;
    double Value;
  };
  bool SetInputs(std::span<const TInput> Inputs);
  // Each form's "ShaftID".
  bool SetShafts(std::initializer_list<std::pair<TZOLcompform*, const char*>> Shafts);
  // Connects the exit of each block to the entry of the next.
  bool ConnectInRow(std::initializer_list<TZOLcompform*> Blocks);
  // Switches on the output checks of what the host interface exposes (they
  // are off by default), then the flight condition's: altitude, Mach number,
  // temperature deviation.
  void SwitchOnOutputs(std::initializer_list<TCheckFld*> Checks);
  // Each turbomachine's map, a file of examples/maps.
  static bool LoadMaps(const std::vector<std::pair<TTurbcompform*, std::string>>& Maps);
  // "Host" placed below Below with Outputs as its outputs.
  bool PlaceHost(TZOLcompform* Below, const std::vector<std::string>& Outputs);
  // The engine in the base configuration (with Notes and the fuel control at
  // Wfdes) and the Cases, each storing only what differs and holding the
  // host interface; the first case is focused when the project opens.
  bool WriteProject(const std::string& File, double Wfdes, const std::string& Notes,
                    const std::vector<TSampleCase>& Cases);
  // What an engine's project sets as its host's input: SetBase sets the base
  // configuration's value of it, SetHost makes it the host interface's input
  // in an off-design case, and RowValue gives the point table's value of a
  // case's row (a case's Fuel holds that input's series).
  struct TProjectInput {
    std::function<void()> SetBase;
    std::function<bool(const TSampleCase&)> SetHost;
    std::function<double(double)> RowValue;
  };
  bool WriteProject(const std::string& File, const std::string& Notes,
                    const std::vector<TSampleCase>& Cases, const TProjectInput& Input);
};

// Makes rows of the host interface's input grid drive fields of the flight
// condition, each chosen as a person would (component, then the field in the
// box that opens over the row's parameter cell) and active at the field's
// value. The grid must already have the rows.
void SetHostFlightInputs(TAPIInterfaceCompForm* Host,
                         std::span<const std::pair<int32_t, TNumFld*>> Rows);

} // namespace zol::test
