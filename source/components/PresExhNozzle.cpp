// The back-pressure exhaust nozzle (see PresExhNozzle.h).
#include "source/components/PresExhNozzle.h"

#include "source/components/Inlet.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/engine/CalcContext.h"

ZOL_REGISTER_CLASS(TPresExhNozzleForm, TExhNozzleForm)

namespace {

TNumFld* PressureFld(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Label,
                     int32_t Tag) {
  auto* f = new TNumFld(Owner);
  f->SetName(Name);
  f->SetParent(Parent);
  f->EditLabel()->SetCaption(Label);
  f->SetNumericType(ntParType);
  f->SetParType(ptPress);
  f->SetMin(0);
  f->SetMax(1.7e308);
  f->SetValue(0);
  f->SetTag(Tag);
  if (Tag == 11) f->Font()->SetColor(clNavy);
  return f;
}

TCheckFld* CheckFld(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption) {
  auto* c = new TCheckFld(Owner);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetCaption(Caption);
  c->SetTag(4);
  return c;
}

} // namespace

TPresExhNozzleForm::TPresExhNozzleForm(TComponent* AOwner) : TExhNozzleForm(AOwner) {
  SetName("PresExhNozzleForm");
  SetCaption("Back Press. Exhaust Nozzle");
  SetHelpContext(109000);
  CompName->SetText("Back Press. Exhaust Nozzle");
  ID->SetText("bpe");
  BackPressChkFld = CheckFld(this, General, "BackPressChkFld", "Disable back pressure");
  BackPressChkFld->SetHint("checked = normal exhaust nozzle");
  ExtCtrlCheckFld = CheckFld(this, General, "ExtCtrlCheckFld", "Use external pressure controller");
  PeDesNumFld = PressureFld(this, Design, "PeDesNumFld", "Design ambient pressure", 11);
  PeNumFld = PressureFld(this, General, "PeNumFld", "Off-design ambient pressure", 22);
  SetToAmbBtn = new TButton(this);
  SetToAmbBtn->SetName("SetToAmbBtn");
  SetToAmbBtn->SetParent(Design);
  SetToAmbBtn->SetCaption("Set to Amb/Flight. Cond.");
  SetToAmbBtn->SetHint("Set input to Amb/Flight Cond. Design Point.");
  SetToAmbBtn->OnClick = [this](TObject* Sender) { UpdateToDPClick(Sender); };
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
  if (Mode == cmDesign && AutoResetToDesign()) PeNumFld->SetValue(PeDesNumFld->Value());
  return ok;
}

void TPresExhNozzleForm::UpdateToDPClick(TObject* Sender) {
  TExhNozzleForm::UpdateToDPClick(Sender);
  auto* fc =
      OwningModelForm ? dynamic_cast<TFormFlyCon*>(OwningModelForm->FlightConditions) : nullptr;
  if (fc && fc->RefreshDesignCond()) PeDesNumFld->SetValue(fc->DesignAmbConditions.Ps);
}

void TPresExhNozzleForm::InitializeControlStates() {
  TExhNozzleForm::InitializeControlStates();
  const bool back = !BackPressChkFld->Checked();
  ExtCtrlCheckFld->SetEnabled(back);
  const bool external = back && ExtCtrlCheckFld->Checked();
  ShowControlLink(external);
  const bool caseControlled = OwningModelForm && OwningModelForm->ComponentNumFldCaseControlled(
                                                     CompName->Text(), "PeNumFld");
  PeNumFld->SetEnabled(ControlActiveForCfgAndCase(PeNumFld, true) && !external && !caseControlled);
}
