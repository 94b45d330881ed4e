// A two-spool separate-flow turbofan built in code from the real
// components: inlet -> fan (low-pressure shaft) -> splitter (free split
// fraction); core: booster (low-pressure shaft) -> high-pressure compressor
// (high-pressure shaft, two bleeds from its exit for turbine cooling) ->
// combustor (manual fuel control) -> high-pressure turbine -> low-pressure
// turbine -> convergent core nozzle; bypass: duct -> convergent bypass
// nozzle. The maps are the turbofan sample's of examples/maps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SampleEngineModel.h"
#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "source/controls/AddOutpValForm.h"
#include "source/components/Combustor.h"
#include "source/components/Compressor.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Fan.h"
#include "source/components/Inlet.h"
#include "source/components/Splitter.h"
#include "source/components/Turbine.h"
#include "source/controls/FuelCtrlForm.h"

namespace zol::test {

// The outputs the turbofan sample's host interface exposes, in its table's
// order: the engine's, then the flight condition.
inline const std::vector<std::string> TurbofanHostOutputs = {
    "FN", "TSFC", "WF",      "W1",     "SFr_split", "BPR",   "OPR", "Tt4",
    "N1", "N2",   "FG_core", "FG_byp", "Zp",        "Macha", "dTsa"};

struct TTurbofanDesign {
  double W = 300; // inlet mass flow, kg/s
  // The bypass split fraction: BPR 8 to the four decimals its field keeps.
  double SFr = 0.8889;
  double PRfan = 1.5, EtaFan = 0.90;
  double PRbooster = 1.8, EtaBooster = 0.88;
  double PRhpc = 14, EtaHpc = 0.86;
  double Tt4 = 1700, dPrelB = 0.04;
  double EtaHpt = 0.89, EtaLpt = 0.91;
  double EtaMech = 0.99;
  double CoolHpt = 0.10, CoolLpt = 0.02; // fractions of the compressor's entry flow
  double dPrelDuct = 0.015;
  double Cv = 0.99;
  double Nlp = 4500, Nhp = 14000; // rpm
  // The spools' polar moments of inertia, kg m2. Low-pressure: fan blades of
  // about 130 kg at a radius of gyration of 0.48 m, fan disc, booster and
  // low-pressure turbine of about 260 kg at about 0.3 m. High-pressure:
  // compressor and turbine of about 210 kg at about 0.17 m.
  double Ilp = 50, Ihp = 6;
  // The fan component (both streams and the bypass ratio in one) in place of
  // the fan and the splitter, with both sides' design PR and efficiency
  // those of the fan and BPRdes SFr / (1 - SFr), the fan map on both sides.
  bool FanComponent = false;
};

class TTurbofanModel : public TSampleEngineModel {
public:
  explicit TTurbofanModel(const TTurbofanDesign& D = {});
  TInlet* Inlet = nullptr;
  TComprform *Fan = nullptr, *Booster = nullptr, *Hpc = nullptr;
  TSplitter* Split = nullptr;
  TFan* FanC = nullptr; // in place of Fan and Split with FanComponent
  TCombustor* Comb = nullptr;
  TTurbin *Hpt = nullptr, *Lpt = nullptr;
  TDuctForm* Duct = nullptr;
  TExhNozzleForm *CoreNozzle = nullptr, *BypassNozzle = nullptr;
  TAddOutpValForm* Bpr = nullptr; // the calculated "BPR" column
  bool Ready = false;             // linked, ordered and maps loaded

  bool ConnectSplitterExits();
  // Links the diagram and orders the calculation; False unless every entry
  // of the gas path is linked.
  bool Relink();
  // Switches on the output checks of everything the host interface exposes.
  void SwitchOnHostOutputs();
  // Places the host-interface component "Host" with TurbofanHostOutputs.
  bool PlaceHostInterface() override;
  // The "Altitude" series in the host interface's point table, switched on
  // (or back off): five flight conditions from sea-level static up to
  // 10668 m at Mach 0.8, points 1 to 5, at the fuel flows AltitudeFuel.
  void SetAltitudeSeries(bool On);
  // Fuel flows of the altitude series, kg/s: the combustor exit stays near
  // 1450 K.
  static constexpr double AltitudeFuel[5] = {0.42, 0.36, 0.31, 0.26, 0.22};
  static constexpr double AltitudeTop = 10668, MachTop = 0.8;
  // Writes the sample project with the library's own node writer: the
  // engine in the base configuration and the cases "Design", "Part power"
  // (steady-state series at 100, 85, 70 and 60 % of Wfdes), "Altitude" (the
  // altitude series), "Fuel step"
  // (transient of 3 s at 0.02 s, fuel flow 100 % to 85 % after the first
  // step) and "Steady state" (one off-design point at the fuel flow the host
  // sets), each storing only what differs and holding the host interface.
  bool WriteSampleProject(const std::string& File, double Wfdes);
};

// The sample maps of examples/maps of each turbomachine.
std::vector<std::pair<TTurbcompform*, std::string>> TurbofanMaps(TTurbofanModel* E);

} // namespace zol::test
