// The intercooler (see Intercooler.h).
#include "source/components/Intercooler.h"

#include <cmath>
#include <utility>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"

ZOL_REGISTER_CLASS(TIntCoolForm, THeatExchangerform)

namespace {
constexpr int32_t HelpCoolantLoop = 81401;
}

const TInputDecl TIntCoolForm::Inputs[] = {
    {ZOL_INPUT(TIntCoolForm, CoolantGB), .Label = "Coolant ", .Parent = "Design"},
    {ZOL_INPUT(TIntCoolForm, WdesCoolantFld), .Label = "Mass flow", .ParType = ptMassflow,
     .Max = 1e12, .Tag = 11, .Parent = "CoolantGB", .Prop = "__Wcooldes"},
    {ZOL_INPUT(TIntCoolForm, TindesCoolantFld), .Label = "Inlet temperature", .ParType = ptTemp,
     .Max = 1e6, .Tag = 11, .Parent = "CoolantGB", .Prop = "__Tincooldes"},
    {ZOL_INPUT(TIntCoolForm, CoolantTypeRGrpFld), .Label = "Type", .Tag = 4, .Parent = "CoolantGB",
     .Items = "Water (Cp from chem.model)\nOther, specify"},
    {ZOL_INPUT(TIntCoolForm, CpcoolantFld), .Label = "Cp", .ParType = ptCpS, .Max = 1e12, .Tag = 11,
     .Parent = "CoolantGB", .Prop = "__Cpcool"},
    {ZOL_INPUT(TIntCoolForm, IntCoolerExternalControl), .Label = "External control of coolant flow",
     .Hint = "Control the intercooler coolant flow with an Intercooler control component.",
     .Parent = "General"},
    {ZOL_INPUT(TIntCoolForm, UseIntCoolCtrlLabel),
     .Label = "Use an intercooler control component !", .Parent = "General"},
    {ZOL_INPUT(TIntCoolForm, CoolantCtrlGB), .Label = "Coolant control input", .Parent = "General"},
    {ZOL_INPUT(TIntCoolForm, WCoolantFld), .Label = "Mass flow", .ParType = ptMassflow,
     .Max = 10000, .Tag = 22, .Parent = "CoolantCtrlGB", .Prop = "_Wcool"},
    {ZOL_INPUT(TIntCoolForm, TinCoolantFld), .Label = "Inlet temperature", .ParType = ptTemp,
     .Max = 1000, .Tag = 22, .Parent = "CoolantCtrlGB", .Prop = "_Tincool"},
};
ZOL_DECLARED_INPUTS_OF(TIntCoolForm)

ZOL_DECLARED_PROPERTY_TABLE(TIntCoolForm, THeatExchangerform)

TIntCoolForm::TIntCoolForm(TComponent* AOwner) : THeatExchangerform(AOwner) {
  SetName("InterCoolerForm");
  SetCaption("InterCoolerForm");
  SetHelpContext(110000);
  CompName->SetText("Intercooler");
  BuildInputs(DeclaredInputs());
  ModelOpt->SetVisible(false);
  DPresetQdesCheckFld->SetCaption(
      "Reset Design Heat flux to value resulting from iteration for a given Effectiveness");
  WCpMapDes1->SetCaption("Map design heat capacity rate (W.Cp) flow 1 (gas)");
  WCpMapDes2->SetCaption("Map design heat capacity rate (W.Cp) flow 2 (coolant)");
  dP1TSheet->SetCaption("Pressure loss");
  dP2TSheet->SetTabVisible(false);
  UseIntCoolCtrlLabel->SetVisible(false);
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  CoolantTypeRGrpFld->OnClick = refresh;
  IntCoolerExternalControl->OnClick = [this](TObject* Sender) {
    IntCoolerExternalControlClick(Sender);
  };
}

void TIntCoolForm::IntCoolerExternalControlClick(TObject*) {
  const bool ext = IntCoolerExternalControl->Checked();
  UseIntCoolCtrlLabel->SetVisible(ext);
  CoolantCtrlGB->SetEnabled(!ext);
  WCoolantFld->SetEnabled(!ext);
  TinCoolantFld->SetEnabled(!ext);
  // The control link point only where an intercooler control sets the
  // coolant; a point shown or hidden changes what the model can link.
  TZOLcomp* b = Block();
  TZOLLink* l = b ? b->GetLink(ltCtrlin) : nullptr;
  if (!l || l->Visible() == ext) return;
  l->SetVisible(ext);
  if (OwningModelForm && !OwningModelForm->LoadingProject) OwningModelForm->TryAlllinks();
}

void TIntCoolForm::FormCreate(TObject* Sender) {
  THeatExchangerform::FormCreate(Sender);
  Two_separate_flows = true;
}

bool TIntCoolForm::OtherCoolant() const {
  return CoolantTypeRGrpFld->ItemIndex() == 1;
}

double TIntCoolForm::MaxHeatFlow() {
  // A coolant of given Cp has no enthalpy in the gas model: its side's
  // maximum follows from that Cp.
  if (OtherCoolant() && WCp2 <= WCp1) return Val(CpcoolantFld) * (In1.Tt - In2.Tt) * In2.W;
  return THeatExchangerform::MaxHeatFlow();
}

bool TIntCoolForm::CalcEffdes() {
  if (QdesspecRGrpFld->ItemIndex() == 3) {
    EffDes = Val(EffdesNumFld);
    return true;
  }
  if (!DesignHeatFlowPossible()) return false;
  EffDes = Qdescalc / Qhxmaxstst;
  EffdesNumFld->SetValue(EffDes);
  if (EffDes > 1.00000000000001) {
    CompMessageDlg(
        "Conflicting data for design heat flux Q, effectiveness and/or coolant W and Cp,\r\nhot "
        "entry temperature (i.e. turbine entry temperature (TIT)/fuel flow)\r\n(Eff cannot be "
        ">1; reduce Q or increase design coolant Cp and W, or fuel flow/TIT) in\r\n" +
            IDstr(),
        mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
    return false;
  }
  return true;
}

void TIntCoolForm::CalcQdes_for_specified_Eff() {
  Qdescalc = 0;
}

bool TIntCoolForm::CalcInit() {
  if (!THeatExchangerform::CalcInit()) return false;
  const std::string name = CompName->Text();
  auto refuse = [this](const std::string& Msg) {
    CompMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  };
  if (Val(WdesCoolantFld) < 1e-14)
    return refuse("Design coolant inlet mass flow cannot be 0 in\r\n" + name);
  if (Val(TindesCoolantFld) < 1e-14)
    return refuse("Design coolant inlet temperature cannot be 0 in\r\n" + name);
  if (OtherCoolant() && Val(CpcoolantFld) < 1e-14)
    return refuse("User specified Coolant Cp cannot be 0 in\r\n" + name);
  return true;
}

void TIntCoolForm::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  if (TZOLcomp* b = Block()) {
    b->Cin2 = nullptr;
    b->Cout2 = nullptr;
  }
  THeatExchangerform::GetInputConditionsFromLinkedComponents(Mode);
  // Under external control the intercooler control on the control link
  // sets the coolant flow and inlet temperature (its fields "Input1" and
  // "Input2"); without one the fields stay as they are.
  if (TZOLcomp* b = Block(); IntCoolerExternalControl->Checked() && b && b->Cctrl)
    if (TZOLcompform* ctrl = b->Cctrl->Compform; ctrl && ctrl->InheritsFrom("TICCtrlForm"))
      for (auto [from, to] : {std::pair{"Input1", WCoolantFld}, {"Input2", TinCoolantFld}})
        if (auto* in = dynamic_cast<TNumFld*>(ctrl->FindComponent(from)))
          to->SetValue(static_cast<double>(in->Value()));
  const bool water = !OtherCoolant();
  if (Mode == cmDesign) {
    TGasconditions& c = In2des;
    c.Tt = Val(TindesCoolantFld);
    c.W = Val(WdesCoolantFld);
    c.Pt = StdP0;
    c.Wgas = 0;
    if (water) {
      c.Composition = PureH2OlComposition;
      c.H = GetH(c.Composition, c.Tt);
      c.Wliquid = c.W;
      c.Cp = GetCp(c.Composition, c.Tt);
    } else {
      c.Composition = EmptyComposition;
      c.H = 0;
      c.Wliquid = 0;
      c.Cp = Val(CpcoolantFld);
    }
    if (AutoResetToDesign()) {
      WCoolantFld->SetValue(Val(WdesCoolantFld));
      TinCoolantFld->SetValue(Val(TindesCoolantFld));
    }
    In1des.Cp = GetCp(In1des.Composition, In1des.Tt);
    In1 = In1des;
    In2 = In2des;
    return;
  }
  In2.W = Val(WCoolantFld);
  In2.Tt = Val(TinCoolantFld);
  // The gas side's capacity rate follows its own state whatever the
  // coolant (a coolant of given Cp keeps its design composition and Cp).
  In1.Cp = GetCp(In1.Composition, In1.Tt);
  if (water) {
    In1.H = GetH(In1.Composition, In1.Tt);
    In2.Cp = GetCp(In2.Composition, In2.Tt);
    In2.H = GetH(In2.Composition, In2.Tt);
  }
}

bool TIntCoolForm::Calc(TCalcMode Mode) {
  if (!THeatExchangerform::Calc(Mode)) return false;
  // The off-design coolant inputs are not checked at initialisation like the
  // design ones: a coolant at 0 K (fields never set, no reset to design) has
  // no enthalpy in the gas model and would only fail later, in the gas
  // exit's temperature.
  if (Mode != cmDesign && In2.Tt < 1e-14) {
    CompMessageDlg("Coolant inlet temperature cannot be 0 in\r\n" + CompName->Text(), mtError,
                   TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // The loop's measure of heat, taken as a size: a negative design heat
  // flux (the gas heated) made every change look converged.
  const double Qn = std::fabs(Val(Qdes)) < 1e-14 ? 500000 * In1des.W : std::fabs(Val(Qdes));
  Out1 = In1;
  Out2 = In2;
  const bool sink = HeatX_internal->Checked();
  auto fluxes = [&] {
    return CalcHeatFluxes(Mode, sink, Val(AeffhxFld), Val(FChxratiodesFld), Val(MhxwallFld),
                          Val(CphxwallFld), Val(DwallhxFld), Val(KhxwallFld), Val(TauFactorFld));
  };
  if (!fluxes()) return false;
  Qstate1 = Q1;

  // CalcFlow starts the exit from the inlet: the coolant exit is kept.
  if (!CalcFlowOf(Mode, 1, Qstate1)) return false;

  const bool other = OtherCoolant();
  const double cp = Val(CpcoolantFld);
  const double acc = Acrcy();
  // The coolant exit after taking the heat Q.
  auto coolantExit = [&](double Q) {
    if (Out2.W >= 1e-14) {
      Out2.H = (In2.H * In2.W + Q) / Out2.W;
      if (other) {
        Out2.Tt = (Out2.H - In2.H) / cp + In2.Tt;
        return true;
      }
      return GetT(Out2.Composition, Out2.Tt, CompIDText(), {.H = Out2.H, .Acc = acc});
    }
    Out2.Tt = In1.Tt;
    Out2.H = other ? 0 : GetH(Out2.Composition, Out2.Tt);
    return true;
  };
  Q2 = -Qstate1;
  double Qcoolant = Q2; // the heat the coolant exit took
  bool converged = false;
  for (int32_t i = 0; !converged;) {
    Qcoolant = Q2;
    if (!coolantExit(Qcoolant)) return false;
    // Each pass takes the heat flows at the new exits; the exits themselves
    // keep what the gas balance and the coolant's own balance gave them. The
    // heat-flux step also takes the wall's share of a transient from both
    // exits, which these balances already counted: repeated at every pass it
    // took that share from the gas again and again, and energy was lost.
    const TGasconditions gasExit = Out1, coolant = Out2;
    if (!fluxes()) return false;
    Out1 = gasExit;
    Out2 = coolant;
    // The gas takes the loop's heat, as the coolant does. With the wall
    // storing heat in a transient, Q1 moves with the exit temperatures away
    // from the first pass's (taken with the exits at the inlet states): the
    // gas kept that first heat, Q1 reported another, and gas, coolant and
    // wall together lost the difference. Without storage Q1 does not move
    // and the gas side is not computed again.
    const bool gasSettled = std::fabs(Q1 - Qstate1) / Qn < acc;
    if (!gasSettled) {
      Qstate1 = Q1;
      if (!CalcFlowOf(Mode, 1, Qstate1)) return false;
    }
    if (++i >= MaxCoolantPasses) break;
    converged = gasSettled && std::fabs(Qcoolant - Q2) / Qn < acc;
  }
  if (!converged) {
    CompMessageDlg("No convergence in Intercooler end temperature iteration\r\n" + CompIDText(),
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpCoolantLoop);
    return false;
  }
  // Both exits take the heats the loop ended with, so that Q1 and Q2 are
  // what gas and coolant received and the wall stores the rest.
  if (Q1 != Qstate1) {
    Qstate1 = Q1;
    if (!CalcFlowOf(Mode, 1, Qstate1)) return false;
  }
  if (Q2 != Qcoolant && !coolantExit(Q2)) return false;
  dTt = Out1.Tt - In1.Tt;
  dPt = Out1.Pt - In1.Pt;
  dH = Out1.H - In1.H;
  dTt2 = Out2.Tt - In2.Tt;
  dPt2 = Out2.Pt - In2.Pt;
  dH2 = Out2.H - In2.H;
  PR = In1.Pt > 0 ? Out1.Pt / In1.Pt : 0;
  PR2 = In2.Pt > 0 ? Out2.Pt / In2.Pt : 0;
  return true;
}

bool TIntCoolForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!THeatExchangerform::CalcAdditionalOutput(Mode, Converged)) return false;
  // The derived design fields follow every converged point.
  return CalcQdes();
}

bool TIntCoolForm::DefineStatesAndErrors(TCalcMode) {
  return true;
}

bool TIntCoolForm::DefineStatesAndErrorsDP(TCalcMode) {
  return true;
}

bool TIntCoolForm::SetStateFromData() {
  return true;
}

bool TIntCoolForm::HasLink(TLinktype ALinkType) {
  return ALinkType == ltIn2 || ALinkType == ltOut2 || THeatExchangerform::HasLink(ALinkType);
}

bool TIntCoolForm::CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) {
  return ALinkType == ltIn2 || ALinkType == ltOut2 ||
         THeatExchangerform::CheckLinkForOutput(ALinkType, aglp);
}

void TIntCoolForm::Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget) {
  THeatExchangerform::Set_Station_and_Par_NumberStrings(OutputTarget);
  InStatstr2 = "w_in" + CompParID();
  OutStatstr2 = "w_out" + CompParID();
}

void TIntCoolForm::SetUnits() {
  THeatExchangerform::SetUnits();
  const bool imperial = CompUnitSystem() == usImperial;
  for (TNumFld* f : {WCpMapDes1, WCpMapDes2}) {
    f->SetCustomUnitStr(imperial ? "[Btu/R s]" : "[J/K s]");
    f->SetCustomScale(imperial ? 0.58614221474773669975 : 1);
    f->SetCustomFormat("0.00###");
  }
}

void TIntCoolForm::InitializeControlStates() {
  THeatExchangerform::InitializeControlStates();
  CpcoolantFld->SetEnabled(OtherCoolant());
  IntCoolerExternalControlClick(IntCoolerExternalControl);
}

void TIntCoolForm::GeneralDataToLines(TStrings* Lines) {
  THeatExchangerform::GeneralDataToLines(Lines);
  if (IntCoolerExternalControl->Checked()) {
    Lines->Add("Coolant flow externally controlled");
  } else {
    TEditToLines(Lines, "Coolant mass flow", "Wcool", WCoolantFld);
    TEditToLines(Lines, "Coolant inlet temperature", "Tincool", TinCoolantFld);
  }
  Lines->Add(RuleLine('-'));
}

void TIntCoolForm::DesignDataToLines(TStrings* Lines) {
  TGasioductform::DesignDataToLines(Lines);
  TEditToLines(Lines, "Coolant design mass flow", "Wcool", WdesCoolantFld);
  TEditToLines(Lines, "Coolant design inlet temperature", "Tincool", TindesCoolantFld);
  if (OtherCoolant())
    TEditToLines(Lines, "User specified Coolant Cp", "Cpcool", CpcoolantFld);
  else
    Lines->Add(CoolantTypeRGrpFld->Items()->Get(0));
  Lines->Add(RuleLine('-'));
}
