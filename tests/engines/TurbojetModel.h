// The sample single-spool turbojet built in code from the real components:
// inlet -> compressor -> combustor (manual fuel control on its control link)
// -> turbine on the compressor's shaft -> convergent nozzle, with the sample
// maps of examples/maps and the design data of the sample project.
#pragma once

#include <string>
#include <vector>

#include "SampleEngineModel.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Turbine.h"
#include "source/controls/FuelCtrlForm.h"

namespace zol::test {

// The outputs the sample's host interface exposes, in its table's order: the
// engine's, then the flight condition (altitude, Mach number, temperature
// deviation), after them so that hosts find the engine's rows where they were.
inline const std::vector<std::string> SampleHostOutputs = {
    "FN",        "TSFC", "WF", "W1", "OPR",   "Tt3", "Tt4",
    "FARexit_cc", "PR_t", "N1", "Zp", "Macha", "dTsa"};

struct TTurbojetDesign {
  double W = 66.83;     // inlet mass flow, kg/s
  double PR = 13.5;     // compressor pressure ratio
  double EtaC = 0.83;   // compressor isentropic efficiency
  double Tt4 = 1316.67; // combustor exit total temperature, K
  double dPrelB = 0.03; // combustor relative pressure loss
  double EtaT = 0.86;   // turbine isentropic efficiency
  double EtaMech = 1;   // spool mechanical efficiency
  double Cv = 0.99;     // nozzle velocity coefficient
  double N = 8070;      // design speed, rpm
  // The spool's polar moment of inertia, kg m2: a rotor of about 400 kg
  // (compressor, turbine and shaft) at a radius of gyration of 0.25 m.
  double Inertia = 25;
};

class TTurbojetModel : public TSampleEngineModel {
public:
  explicit TTurbojetModel(const TTurbojetDesign& D = {});
  TInlet* Inlet = nullptr;
  TComprform* Comp = nullptr;
  TCombustor* Comb = nullptr;
  TTurbin* Turb = nullptr;
  TExhNozzleForm* Nozzle = nullptr;
  bool Ready = false; // linked, ordered and maps loaded

  // Switches on the output checks of everything the host interface exposes
  // (they are off by default): the flight condition, net thrust, TSFC, fuel flow and OPR of the
  // engine, the inlet's entry flow, compressor and combustor exit
  // temperatures, the combustor's fuel-air ratio, the turbine's pressure
  // ratio and the shaft speed.
  void SwitchOnHostOutputs();
  // Places the host-interface component "Host" with SampleHostOutputs as
  // its outputs.
  bool PlaceHostInterface() override;
  // Writes the sample project with the library's own node writer: the
  // engine in the base configuration, and the cases "Design" (design point),
  // "Part power" (steady-state series of four points, fuel flow 100 % to
  // 70 % of Wfdes), "Fuel step" (transient of 5 s at 0.02 s, fuel flow
  // 100 % to 80 % after the first step) and "Steady state" (one off-design
  // point at the fuel flow the host sets, design fuel flow unless set), each
  // storing only what differs.
  // Every case holds the host-interface component (a case component), whose
  // point table carries the series' fuel flows.
  bool WriteSampleProject(const std::string& File, double Wfdes);

protected:
  // The engine with a fuel control of the form class ControlClass, named
  // ControlName, on the combustor's control link (FuelCtrl is set when it is
  // the manual one).
  TTurbojetModel(const TTurbojetDesign& D, const std::string& ControlClass,
                 const std::string& ControlName);
  TGenFuelCtrlForm* Control = nullptr;
};

} // namespace zol::test
