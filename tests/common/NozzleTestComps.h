// What the inlet and nozzle tests share: a model with a gas-path test builder
// and the library's flight conditions of a model window.
#pragma once

#include <string>

#include "GasioTestComps.h"
#include "source/controls/FlyConModel.h"
#include "source/model/ModelForm.h"

namespace zol::test {

// A gas-path test model whose flight conditions are a conditions form.
class TNozzleTestModel : public TGasioTestModel {
public:
  TNozzleTestModel();
  TModelFlyCon* FlyCon = nullptr;
  // Design conditions: standard atmosphere at altitude Zp and Mach number.
  void SetDesignFlight(double Zp, double Mach);
  // Off-design conditions likewise.
  void SetOffDesignFlight(double Zp, double Mach);
  // Defines the states and errors of the mode and solves one point.
  bool Solve(TCalcMode Mode);
};

// A map node holding a cross table over two column and two row arguments, as
// the installation effects embed their coefficient maps.
std::string MapNode(const char* Id, const char* Keyword, const char* Xvals, const char* Yvals,
                    const char* Values);

} // namespace zol::test
