// What the inlet and nozzle tests share: the model's flight conditions as the
// model sees them (the conditions form behind the model's conditions
// interface), and a model with a gas-path test builder and those conditions.
#pragma once

#include "GasioTestComps.h"
#include "source/controls/FlyCon.h"
#include "source/model/ModelForm.h"

namespace zol::test {

// The conditions form as the model's flight conditions object.
class TNozzleTestFlyCon : public TFormFlyCon, public IModelFlightConditions {
public:
  ZOL_CLASS(TNozzleTestFlyCon)
  explicit TNozzleTestFlyCon(TComponent* AOwner) : TFormFlyCon(AOwner) {}
  bool SetAmbConditions(TCalcMode CalcMode, double AtTime) override {
    return TFormFlyCon::SetAmbConditions(CalcMode, AtTime);
  }
  void ResetToDesign() override { TFormFlyCon::ResetToDesign(); }
  bool CalcInit() override { return TFormFlyCon::CalcInit(); }
  bool CalcStart(TCalcMode CalcMode) override { return TFormFlyCon::CalcStart(CalcMode); }
  bool CalcFinish(TCalcMode CalcMode) override { return TFormFlyCon::CalcFinish(CalcMode); }
  bool CalcFinally(TCalcMode CalcMode) override { return TFormFlyCon::CalcFinally(CalcMode); }
  void PostOutputs() override {}
  void SetUnits() override { TFormFlyCon::SetUnits(); }
};

// A gas-path test model whose flight conditions are a conditions form.
class TNozzleTestModel : public TGasioTestModel {
public:
  TNozzleTestModel();
  TNozzleTestFlyCon* FlyCon = nullptr;
  // Design conditions: standard atmosphere at altitude Zp and Mach number.
  void SetDesignFlight(double Zp, double Mach);
  // Off-design conditions likewise.
  void SetOffDesignFlight(double Zp, double Mach);
  // Defines the states and errors of the mode and solves one point.
  bool Solve(TCalcMode Mode);
};

} // namespace zol::test
