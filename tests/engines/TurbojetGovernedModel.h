// The sample turbojet under a gas generator governor, built in code: the
// turbojet of TurbojetModel.h with the governor on the combustor's control
// link in place of the manual fuel control, the combustor designed on the
// first sample's design fuel flow, a bleed port of zero flow on the
// compressor whose total pressure is the governor's burner pressure, and an
// overspeed limiter on the spool speed with the governor as power setter.
//
//   PLA 20 / 60 %, 100 / 100 %, 120 / 110 %          speed demand
//   Wf/Pb between 0.5 and 1.3 times its design value  deceleration, acceleration
//   N1 at most 8231.4 rpm (102 % of 8070)             overspeed limiter
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TurbojetModel.h"
#include "source/controls/GovCtrlForm.h"
#include "source/controls/LimitSchedEqCtrlForm.h"

namespace zol::test {

// The governed engine is designed on the first sample's design fuel flow
// (1.244983179 kg/s in its regression table) as the combustor's design field
// holds it: to its three decimals, 1.35e-5 above it.
constexpr double GovernedDesignWf = 1.245;
// The overspeed limit, rpm.
constexpr double OverspeedLimitN1 = 8231.4;
// The acceleration and deceleration limits as multiples of the design Wf/Pb.
constexpr double AccelWfPbFactor = 1.3;
constexpr double DecelWfPbFactor = 0.5;

// The governed sample's host outputs: the first sample's, then the lever, the
// governor's Wf/Pb and its acceleration limit, the speed demand and the
// input the overspeed limiter met its limit with.
inline const std::vector<std::string> GovernedHostOutputs = [] {
  std::vector<std::string> v = SampleHostOutputs;
  for (const char* n : {"PLA_gov", "WfPb_gov", "WfPbmax_gov", "Ndem_gov", "PsetInpVal_lim"})
    v.push_back(n);
  return v;
}();

class TTurbojetGovernedModel : public TTurbojetModel {
public:
  explicit TTurbojetGovernedModel(const TTurbojetDesign& D = {});
  TGovctrlForm* Gov = nullptr;
  TLimitSchedEqCtrlForm* Overspeed = nullptr;

  // The governor's lever as the host interface's input, at PLA.
  bool SetHostPLAInput(double PLA);
  bool PlaceHostInterface() override;
  // Writes the governed sample project with the library's own node writer:
  // the engine with the limiter in the base configuration, and the cases
  // "Design" (design point, PLA 100), "PLA series" (steady-state series,
  // PLA 100, 90, 80, 70), "Slam" (transient of 5 s at 0.02 s, PLA 70
  // stepping to 100 at the second row) and "Overspeed" (steady-state series,
  // PLA 100, 104, 110, 115), each storing only what differs and holding the
  // host interface, whose point table carries the lever's series.
  bool WriteGovernedProject(const std::string& File);

  // A case of the project: rows of (time or point, PLA).
  struct TGovernedCase {
    const char* ID;
    TCaseType Type;
    std::vector<std::pair<double, double>> PLA;
    double Start, Step, End;
  };
  static const std::vector<TGovernedCase>& Cases();
};

} // namespace zol::test
