// The rotating duct (see RotatingDuct.h).
#include "source/components/RotatingDuct.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/engine/Dynamics.h"
#include "source/framework/TurbcompformCalc.h"
#include "source/gas/GasProps.h"

ZOL_REGISTER_CLASS(TRotatingDuctForm, TDuctForm)

namespace {
constexpr double RadPerSecPerRpm = 0.10471975511965978; // 2 pi / 60
} // namespace

const TInputDecl TRotatingDuctForm::Inputs[] = {
    {ZOL_INPUT(TRotatingDuctForm, RadiusInNumFld), .Label = "Radius in", .ParType = ptLength,
     .Max = 1e25, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TRotatingDuctForm, RadiusOutNumFld), .Label = "Radius out", .ParType = ptLength,
     .Max = 1e25, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TRotatingDuctForm, Ndes), .Label = "Design rotor speed", .IDText = "Design rpm",
     .Hint = "Design rotor speed is required to obtain realistic rpm output.\r\nHowever, it is an "
             "arbitrary value for the thermodynamics. In case\r\nrpm is unknown or not relevant, "
             "enter a positive value such as 1.",
     .ParType = ptNrpm, .Default = 16540, .Min = -1, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TRotatingDuctForm, Nuserspec), .Label = "Rotor speed", .ParType = ptNrpm,
     .Default = 16540, .Tag = 22, .Parent = "General"},
    {ZOL_INPUT(TRotatingDuctForm, ShaftID), .Label = "shaft nr./suffix",
     .Hint = "The shaft to/from which the power associated with increase/decrease in angular "
             "momentum is delivered/taken",
     .Tag = 4, .Parent = "General", .Text = ""},
    {.ID = "ORotatingDuctGBox", .Kind = ikGroup, .Label = "Rotating duct", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TRotatingDuctForm, OURin), .Label = "U Rin", .Parent = "ORotatingDuctGBox"},
    {ZOL_INPUT(TRotatingDuctForm, OURout), .Label = "U Rout", .Parent = "ORotatingDuctGBox"},
    {ZOL_INPUT(TRotatingDuctForm, Opw), .Label = "Power", .Parent = "ORotatingDuctGBox"},
    {ZOL_INPUT(TRotatingDuctForm, Otrq), .Label = "Torque", .Parent = "ORotatingDuctGBox"},
    {ZOL_INPUT(TRotatingDuctForm, Onrpm), .Label = "N [rpm]", .Parent = "ORotatingDuctGBox"},
    {ZOL_INPUT(TRotatingDuctForm, Onperc), .Label = "N [%]", .Parent = "ORotatingDuctGBox"},
};
ZOL_DECLARED_INPUTS_OF(TRotatingDuctForm)

ZOL_DECLARED_PROPERTY_TABLE(TRotatingDuctForm, TDuctForm)

TRotatingDuctForm::TRotatingDuctForm(TComponent* AOwner) : TDuctForm(AOwner) {
  SetName("RotatingDuctForm");
  SetCaption("Rotating Duct");
  CompName->SetText("Rotating Duct");
  ID->SetText("rd");
  BuildInputs(DeclaredInputs());
}

bool TRotatingDuctForm::InitShaft() {
  Shaft = nullptr;
  TModelDynamics* d = ModelDynamics();
  if (!d) return true;
  Shaft = InitTurbShaft(*d, ShaftID->Text(), Val(Ndes), IDstr());
  return Shaft != nullptr;
}

bool TRotatingDuctForm::CalcInit() {
  return TDuctForm::CalcInit() && InitShaft();
}

// The speed as the other components on the shaft see it: the solver's
// relative speed state times the design speed when the shaft has one, the
// speed a component has set in this pass, and the duct's design speed only
// when neither holds (then the shaft takes it). A duct before the shaft's
// first turbomachine in the calculation list so runs at the pass's speed.
double TRotatingDuctForm::PassSpeed(TCalcMode Mode) {
  if (!Shaft) return Val(Ndes);
  if (Mode != cmDesign && Shaft->istate >= 1 && OwningModelForm)
    return ShaftRelativeSpeed(*Shaft, Shaft->istate, OwningModelForm->ModelStates()) * Shaft->Ntdes;
  if (Shaft->Speed_is_Set) return Shaft->Nt;
  Shaft->Nt = Val(Ndes);
  if (std::fabs(Shaft->Ntdes) > 1e-14) Shaft->Nperc = Shaft->Nt / Shaft->Ntdes * 100;
  return Shaft->Nt;
}

bool TRotatingDuctForm::Calc(TCalcMode Mode) {
  if (!TDuctForm::Calc(Mode)) return false;
  Nrotor = PassSpeed(Mode);
  const double omega = Nrotor * RadPerSecPerRpm;
  URin = Val(RadiusInNumFld) * omega;
  URout = Val(RadiusOutNumFld) * omega;
  const double dU2 = URout * URout - URin * URin;
  const double Told = Out1.Tt;
  dHradial = dU2 / 2;
  Out1.H += dHradial;
  const double gamma = GetGamma(Out1.Composition, Told);
  double Tnew = Told;
  if (!GetT(Out1.Composition, Tnew, PassIDstr(), {.H = Out1.H, .Acc = Acrcy()})) return false;
  TRradial = Told > 0 ? Tnew / Told : 1;
  dTradial = Tnew - Told;
  PRadial = std::pow(TRradial, gamma / (gamma - 1));
  // The shaft gives the full difference of the squared speeds per kilogram,
  // twice what the gas's enthalpy takes up: the exit figures are in the
  // rotating frame, and the other half leaves with the flow as swirl energy.
  PWshaft_dr = Out1.W * dU2;
  TRQshaft_dr = std::fabs(omega) >= 1e-14 ? PWshaft_dr / omega : 0.0;
  if (Shaft) Shaft->Pabsorbed += PWshaft_dr;
  Out1.Tt = Tnew;
  dPradial = Out1.Pt * (PRadial - 1);
  Out1.Pt *= PRadial;
  dPt = Out1.Pt - In1.Pt;
  dTt = Out1.Tt - In1.Tt;
  dH = Out1.H - In1.H;
  return true;
}

void TRotatingDuctForm::OutputDataTo(TOutputTarget T) {
  TDuctForm::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  const std::string shaft = Trim(ShaftID->Text());
  if (Onrpm->Checked()) m->AddToOutput(this, T, "N" + shaft, Shaft ? Shaft->Nt : 0, ptNrpm, us);
  if (Onperc->Checked())
    m->AddToOutput(this, T, "N%" + shaft, Shaft ? Shaft->Nperc : 0, ptPercent, us);
  if (Otrq->Checked()) m->AddToOutput(this, T, "TRQabsd" + id, TRQshaft_dr, ptTorque, us);
  if (Opw->Checked()) m->AddToOutput(this, T, "PWabsd" + id, PWshaft_dr, ptPower, us);
  if (OURin->Checked()) m->AddToOutput(this, T, "Urin" + id, URin, ptVelocity, us);
  if (OURout->Checked()) m->AddToOutput(this, T, "Urout" + id, URout, ptVelocity, us);
}

void TRotatingDuctForm::FormDataToLines(TStrings* Lines) {
  TDuctForm::FormDataToLines(Lines);
  Lines->Add(" ");
  Lines->Add("Exit gas conditions are in the rotating frame: the swirl energy");
  Lines->Add("W (Uout^2 - Uin^2) / 2 of the shaft power leaves with the flow.");
}
