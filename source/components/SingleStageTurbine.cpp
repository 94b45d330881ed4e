/*
 * Adds the static state at the guide vane exit to a turbine point the base class has already
 * worked out. CalcAdditionalOutput runs the base first and then finds the sonic state for the vane
 * flow. A design pass stores the sonic area in Angvdes, and off-design passes compare their own
 * sonic area with it, so a design pass has to come first. OutputDataTo posts the results under the
 * station names that the base builds.
 */
#include "source/components/SingleStageTurbine.h"

#include <cmath>

#include "source/gas/Isentropic.h"
#include "source/engine/CalcContext.h"

ZOL_REGISTER_CLASS(TTurbineStageForm, TTurbin)

const TInputDecl TTurbineStageForm::Inputs[] = {
    {ZOL_INPUT(TTurbineStageForm, StatorlossfractionNumFld), .Label = "Stator loss fraction",
     .ParType = ptFraction, .Default = 0.05, .Max = 1, .Decimals = 4, .Parent = "Design"},
};
ZOL_DECLARED_INPUTS_OF(TTurbineStageForm)

TTurbineStageForm::TTurbineStageForm(TComponent* AOwner) : TTurbin(AOwner) {
  SetName("TurbineStageForm");
  SetCaption("Single Stage Turbine");
  SetHelpContext(107000);
  CompName->SetText("Turbinestage");
  CoolingFlowsGBox->SetCaption(
      "Additional rotor blade cooling flows          (mixing after stator)");
  BuildInputs(DeclaredInputs());
}

bool TTurbineStageForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TTurbin::CalcAdditionalOutput(Mode, Converged)) return false;
  const std::string loc = Loc();
  const double acc = Acrcy();
  TStaticState s;
  if (!GetStaticfromM(NGVexit.Composition,
                      {.Mach = 1, .Pt = NGVexit.Pt, .Tt = NGVexit.Tt, .W = NGVexit.W, .Acc = acc},
                      s, loc))
    return false;
  NGVexit.Ps = s.Ps;
  NGVexit.Ts = s.Ts;
  NGVexit.V = s.V;
  NGVexit.A = s.A;
  NGVexit.Mach = 1;
  if (Mode == cmDesign) {
    Angvdes = s.A;
  } else {
    // A larger design area than the sonic one: the NGV runs unchoked.
    if (Angvdes > s.A || std::isnan(Angvdes)) {
      // With Angvdes 0.050 m2 and a sonic area of 0.045 m2 the flow does not fill the vane at Mach
      // 1, so the statics are solved again for the fixed design area.
      TStaticState u;
      if (!GetStatic(NGVexit.Composition,
                     {.W = NGVexit.W, .Pt = NGVexit.Pt, .Tt = NGVexit.Tt, .A = Angvdes, .Acc = acc},
                     u, loc))
        return false;
      NGVexit.Ps = u.Ps;
      NGVexit.Ts = u.Ts;
      NGVexit.V = u.V;
      NGVexit.Mach = u.Mach;
    }
    NGVexit.A = Angvdes;
  }
  // This comes last because both static solutions above start from the total pressure before the
  // loss. With a loss fraction of 0.05, In1.Pt 10 bar and Ps 5.4 bar, Pt becomes 10 - 0.05 x 4.6 =
  // 9.77 bar.
  NGVexit.Pt =
      In1.Pt - static_cast<double>(StatorlossfractionNumFld->Value()) * (In1.Pt - NGVexit.Ps);
  if (!(NGVexit.Mach <= 1)) NGVexit.Mach = 1;
  return true;
}

void TTurbineStageForm::OutputDataTo(TOutputTarget T) {
  TTurbin::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m || !ONGVflowPTdata->Checked()) return;
  const TUnitSystem us = CompUnitSystem();
  const auto& ngv = NGVOutputNames;
  m->AddToOutput(this, T, ngv[ngvPS], StationStaticValue(NGVexit.Ps, NGVexit), ptPress, us);
  m->AddToOutput(this, T, ngv[ngvTS], StationStaticValue(NGVexit.Ts, NGVexit), ptTemp, us);
  m->AddToOutput(this, T, ngv[ngvA], StationStaticValue(NGVexit.A, NGVexit), ptArea, us);
  m->AddToOutput(this, T, ngv[ngvMach], StationStaticValue(NGVexit.Mach, NGVexit), ptRatio, us);
  m->AddToOutput(this, T, ngv[ngvV], StationStaticValue(NGVexit.V, NGVexit), ptVelocity, us);
}
