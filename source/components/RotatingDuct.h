// The rotating duct: a duct that turns with a shaft, its gas flowing from an
// inner radius r_in to an outer radius r_out. The gas gains the centrifugal
// enthalpy rise
//   dH = (U_out^2 - U_in^2) / 2,  U = omega r,
// with the pressure ratio of an isentropic rise over it,
//   PR = (T_new / T_old)^(gamma / (gamma - 1)),
// and the shaft gives the power W (U_out^2 - U_in^2) (the full difference of
// the squared speeds) and the torque power / omega.
//
// The gas figures (exit enthalpy, temperature, pressure) are in the rotating
// frame: the other half of the shaft power, the swirl energy
// W (U_out^2 - U_in^2) / 2, leaves with the flow as its absolute
// circumferential velocity and is not in the exit enthalpy. An energy
// balance of the duct counts it beside the exit's enthalpy flow.
#pragma once

#include <string>

#include "source/components/Duct.h"

class TShaft;

class TRotatingDuctForm : public TDuctForm {
public:
  ZOL_CLASS(TRotatingDuctForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TRotatingDuctForm(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TNumFld *RadiusInNumFld = nullptr, *RadiusOutNumFld = nullptr;
  TNumFld *Ndes = nullptr, *Nuserspec = nullptr;
  TStringFld* ShaftID = nullptr;
  TCheckFld *OURin = nullptr, *OURout = nullptr, *Opw = nullptr, *Otrq = nullptr, *Onrpm = nullptr,
            *Onperc = nullptr;

  // ---- run-time fields
  TShaft* Shaft = nullptr; // owned by the model
  double PWshaft_dr = 0, TRQshaft_dr = 0, URin = 0, URout = 0;
  double dHradial = 0, dTradial = 0, TRradial = 0, PRadial = 0, dPradial = 0;
  // The speed the last pass ran at, rpm.
  double Nrotor = 0;

  // Binds the shaft of ShaftID, made when the model has none yet. False
  // after the message when no shaft is named.
  virtual bool InitShaft();

  // ---- overrides
  bool CalcInit() override;
  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  // The duct's lines and a note that the gas figures are in the rotating
  // frame.
  void FormDataToLines(TStrings* Lines) override;

private:
  // The shaft's speed for this pass (see the source).
  double PassSpeed(TCalcMode Mode);
};
