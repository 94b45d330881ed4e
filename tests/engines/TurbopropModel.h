// A turboprop built in code from the real components: inlet -> compressor
// (gas-generator shaft "1") -> combustor (manual fuel control) -> gas-generator
// turbine -> free power turbine (shaft "PT") -> convergent nozzle, and a map
// propeller at fixed pitch on shaft "PT", geared down from the power
// turbine's speed. The maps are the turboprop sample's of examples/maps.
//
// The free power turbine runs at a user-specified speed that a property
// control offers the solver as a free state, and the turbine adds the power
// balance of its shaft as an equation: off design the solver finds the power
// turbine's speed at which the propeller absorbs what the turbine delivers.
#pragma once

#include <string>
#include <vector>

#include "SampleEngineModel.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Propeller.h"
#include "source/components/Turbine.h"
#include "source/controls/AddOutpValForm.h"
#include "source/controls/PropertyCtrlForm.h"

namespace zol::test {

// The outputs the turboprop sample's host interface exposes, in its table's
// order: the engine's, then the flight condition.
inline const std::vector<std::string> TurbopropHostOutputs = {
    "FN", "FNprop_pr", "J_pr", "CPW_pr", "WF", "N1", "NPT", "Tt4", "PSFC", "Zp", "Macha", "dTsa"};

struct TTurbopropDesign {
  double Zp = 3000, Mach = 0.35; // design flight condition, ISA
  double W = 5;                  // inlet mass flow, kg/s
  double PR = 10, EtaC = 0.82;
  double Tt4 = 1350, dPrelB = 0.04;
  double EtaGgt = 0.87, EtaPt = 0.89;
  double EtaMech = 0.99;
  double Cv = 0.99;
  double Ngg = 30000, Npt = 15000; // rpm
  // The shafts' polar moments of inertia, kg m2. The gas generator: a rotor
  // of about 28 kg (compressor, turbine, shaft) at a radius of gyration of
  // 0.08 m. The power turbine's shaft: its rotor (about 0.2) and the
  // propeller's (about 60 kg m2 at 1200 rpm) seen through the gearbox,
  // 60 / (15000 / 1200)^2.
  double Iggt = 0.18, Ipt = 0.6;
  // The propeller: "Map / fixed pitch" (1) or "Prescribed efficiency" (0).
  int32_t PropType = 1;
  double Dprop = 3.2, Nprop = 1200, Pitch = 35;
  double EtaProp = 0.87; // design efficiency
  // Sets the power the propeller absorbs at design, so the power turbine's
  // expansion: the core nozzle is left a pressure ratio of about 1.2.
  double CPWdes = 0.55;
  double CTstdes = 0.55; // static CT/CPW of 1 at the design CPW
  // The power turbine's design power with the prescribed-efficiency
  // propeller, W (the map propeller's power sets it otherwise).
  double PTpower = 1.2e6;
};

class TTurbopropModel : public TSampleEngineModel {
public:
  explicit TTurbopropModel(const TTurbopropDesign& D = {});
  const TTurbopropDesign Des;
  TInlet* Inlet = nullptr;
  TComprform* Comp = nullptr;
  TCombustor* Comb = nullptr;
  TTurbin *Ggt = nullptr, *Pt = nullptr;
  TExhNozzleForm* Nozzle = nullptr;
  TPropellerForm* Prop = nullptr;
  TPropertyCtrlForm* PtSpeed = nullptr; // the power turbine's speed as a free state
  TAddOutpValForm* Psfc = nullptr;      // the calculated "PSFC" column
  bool Ready = false;                   // linked, ordered and maps loaded

  void SwitchOnHostOutputs();
  bool PlaceHostInterface() override;
  // Writes the sample project with the library's own node writer: the
  // engine in the base configuration (off design at the design flight
  // condition) and the cases "Design", "Take-off" (sea-level static steady
  // state at TakeoffFuel times Wfdes), "Power series" (steady-state series at
  // 100, 90, 80 and 70 % of Wfdes) and "Steady state" (one off-design point
  // at the fuel flow the host sets), each storing only what differs and
  // holding the host interface.
  bool WriteSampleProject(const std::string& File, double Wfdes);
  static constexpr double TakeoffFuel = 1.2;
};

// The propeller's map from a file, as the user picks it.
bool LoadPropMap(TPropellerForm* Prop, const std::string& File);
// The maps of a sample engine read from a project, from examples/maps: each
// turbomachine's by the file name the project stores, the propeller's from
// the sample propeller map (the window has no project file name).
bool LoadSampleMaps(TModelform* Model);
// The sample maps of examples/maps of each turbomachine.
std::vector<std::pair<TTurbcompform*, std::string>> TurbopropMaps(TTurbopropModel* E);

} // namespace zol::test
