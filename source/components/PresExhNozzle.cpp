// The back-pressure exhaust nozzle (see PresExhNozzle.h).
#include "source/components/PresExhNozzle.h"

#include "source/components/Inlet.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/engine/CalcContext.h"

// Sets the pressure Pe for an exhaust nozzle and leaves the nozzle calculation itself to the
// inherited code. GetExhInputConditions picks Pe from the ambient, the design field, the
// off-design field or a linked control, depending on two check boxes and the calculation mode.
// InitializeControlStates reads the same boxes, so that the off-design field is locked while a
// control replaces it.
ZOL_REGISTER_CLASS(TPresExhNozzleForm, TExhNozzleForm)

const TInputDecl TPresExhNozzleForm::Inputs[] = {
    {ZOL_INPUT(TPresExhNozzleForm, BackPressChkFld), .Label = "Disable back pressure",
     .Hint = "checked = normal exhaust nozzle", .Tag = 4, .Parent = "General"},
    {ZOL_INPUT(TPresExhNozzleForm, ExtCtrlCheckFld), .Label = "Use external pressure controller",
     .Tag = 4, .Parent = "General"},
    {ZOL_INPUT(TPresExhNozzleForm, PeDesNumFld), .Label = "Design ambient pressure",
     .ParType = ptPress, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TPresExhNozzleForm, PeNumFld), .Label = "Off-design ambient pressure",
     .ParType = ptPress, .Tag = 22, .Parent = "General"},
    {ZOL_INPUT(TPresExhNozzleForm, SetToAmbBtn), .Label = "Set to Amb/Flight. Cond.",
     .Hint = "Set input to Amb/Flight Cond. Design Point.", .Parent = "Design"},
};
ZOL_DECLARED_INPUTS_OF(TPresExhNozzleForm)

TPresExhNozzleForm::TPresExhNozzleForm(TComponent* AOwner) : TExhNozzleForm(AOwner) {
  SetName("PresExhNozzleForm");
  SetCaption("Back Press. Exhaust Nozzle");
  SetHelpContext(109000);
  CompName->SetText("Back Press. Exhaust Nozzle");
  ID->SetText("bpe");
  BuildInputs(DeclaredInputs());
  SetToAmbBtn->OnClick = [this](TObject* Sender) { UpdateToDPClick(Sender); };
  // Either box changes which inputs apply, so both refresh the same states, but only while the
  // form is showing.
  for (TCheckFld* c : {BackPressChkFld, ExtCtrlCheckFld})
    c->OnClick = [this](TObject*) {
      if (Visible()) InitializeControlStates();
    };
}

void TPresExhNozzleForm::FormCreate(TObject* Sender) {
  TExhNozzleForm::FormCreate(Sender);
  // A fixed-area nozzle with its design CV and CX apart from the off-design
  // ones; the thrust coefficients and the con-di exit are not offered.
  ModelOpt->SetVisible(false);
  ModelOpt->SetItemIndex(0);
  SeparateODCVCXCheckFld->SetChecked(true);
  SeparateODCVCXCheckFld->SetVisible(false);
  CXInpFld->SetVisible(false);
  CxInpFld_OD->SetVisible(false);
  ExitGBox->SetVisible(false);
}

void TPresExhNozzleForm::GetExhInputConditions(TCalcMode Mode) {
  if (BackPressChkFld->Checked()) {
    Pe = AmbientPs();
    return;
  }
  // Design runs do not ask the control, and neither do the none, check and init modes, which take
  // the off-design value. The other modes fall out of the switch and reach the choice between
  // field and control.
  switch (Mode) {
  case cmDesign:
  case cmDesSeries:
    Pe = static_cast<double>(PeDesNumFld->Value());
    return;
  case cmNone:
  case cmCheck:
  case cmInit:
    Pe = static_cast<double>(PeNumFld->Value());
    return;
  default:
    break;
  }
  if (!ExtCtrlCheckFld->Checked()) {
    Pe = static_cast<double>(PeNumFld->Value());
    return;
  }
  // The back-pressure control on the control link sets its Input1; a link
  // to another kind of component leaves Pe as it was.
  TZOLcomp* b = Block();
  TZOLcompform* ctrl = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
  if (ctrl && ctrl->InheritsFrom("TBackPressExhCtrlForm"))
    if (auto* in = dynamic_cast<TNumFld*>(ctrl->FindComponent("Input1")))
      Pe = static_cast<double>(in->Value());
}

bool TPresExhNozzleForm::Calc(TCalcMode Mode) {
  const bool ok = TExhNozzleForm::Calc(Mode);
  // With automatic reset the off-design field takes over the design pressure, so a following
  // off-design run starts from the design point: with 90000 in PeDesNumFld, PeNumFld becomes 90000
  // as well.
  if (Mode == cmDesign && AutoResetToDesign()) PeNumFld->SetValue(PeDesNumFld->Value());
  return ok;
}

void TPresExhNozzleForm::UpdateToDPClick(TObject* Sender) {
  TExhNozzleForm::UpdateToDPClick(Sender);
  auto* fc =
      OwningModelForm ? dynamic_cast<TFormFlyCon*>(OwningModelForm->FlightConditions) : nullptr;
  // DesignAmbConditions is read only after RefreshDesignCond reports success; without a model or a
  // flight conditions form of this class the field keeps its value.
  if (fc && fc->RefreshDesignCond()) PeDesNumFld->SetValue(fc->DesignAmbConditions.Ps);
}

void TPresExhNozzleForm::InitializeControlStates() {
  TExhNozzleForm::InitializeControlStates();
  const bool back = !BackPressChkFld->Checked();
  ExtCtrlCheckFld->SetEnabled(back);
  // A control box left checked does not count while back pressure is disabled, so it then neither
  // shows the link nor locks the off-design field.
  const bool external = back && ExtCtrlCheckFld->Checked();
  ShowControlLink(external);
  const bool caseControlled = OwningModelForm && OwningModelForm->ComponentNumFldCaseControlled(
                                                     CompName->Text(), "PeNumFld");
  PeNumFld->SetEnabled(ControlActiveForCfgAndCase(PeNumFld, true) && !external && !caseControlled);
}
