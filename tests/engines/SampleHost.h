// A sample's case as a host drives it: its host interface takes the fuel
// flow in row 1 (as a fraction of the design flow, in the inputs the test
// gives) and the flight condition's fields in the rows after it. A test's
// own host says which fields it sets and how (Open, Set); running points and
// steps and reading the compared outputs are the same for all.
#pragma once

#include <string>
#include <vector>

#include "SampleWindow.h"
#include "TestSupport.h"

namespace zol::test {

// The outputs the host tests compare from point to point.
inline const std::vector<std::string> HostCompared = {"FN", "TSFC", "WF", "W1", "Tt4", "N1"};

template <class Self, class TInputs> struct TSampleHost {
  TSampleWindow W;
  TAPIInterfaceCompForm* Host = nullptr;
  double Wfdes = 0;

  TSampleHost(const std::string& Sample, bool Reuse) : W(DataFile("../../examples/" + Sample)) {
    W.Model->ReuseHostJacobian = Reuse;
  }
  bool Point(const TInputs& I) {
    static_cast<Self*>(this)->Set(I);
    return W.Model->CalcHostSteadyState(false, false);
  }
  bool Step(const TInputs& I, double Time, double Dt) {
    static_cast<Self*>(this)->Set(I);
    return W.Model->TransientStepCalc(cmTransient, false, Time, Dt);
  }
  std::vector<double> Outputs() const {
    std::vector<double> v;
    W.OutputValues(HostCompared, v);
    return v;
  }
  double Accuracy() const { return W.Model->Solver.Options.Acrcy; }
};

} // namespace zol::test
