#include "source/controls/SwitchCtrl.h"

ZOL_REGISTER_CLASS(TSwitchCtrlForm, TCaseCtrlForm)

namespace {
// Input1 above this counts as switched on.
constexpr double OnThreshold = 1e-15;
} // namespace

const TInputDecl TSwitchCtrlForm::Inputs[] = {
    {ZOL_INPUT(TSwitchCtrlForm, SwitchOptRGF), .Label = "Switch options", .Parent = "General",
     .Items = "(0)   disabled\n(1)   enabled", .Bounds = {8, 60, 200, 60}},
};
ZOL_DECLARED_INPUTS_OF(TSwitchCtrlForm)

TSwitchCtrlForm::TSwitchCtrlForm(TComponent* AOwner) : TCaseCtrlForm(AOwner) {
  SetCaption("Control Switch Properties");
  CompName->SetText("SwitchCtrl");
  ID->SetText("sw");
  Input1->EditLabel()->SetCaption("Switch option");
  BuildInputs(DeclaredInputs());
  SwitchOptRGF->SetItemIndex(0);
  SwitchOptRGF->OnClick = [this](TObject* s) { SwitchOptRGFClick(s); };
  HideModelOpt();
}

void TSwitchCtrlForm::HideModelOpt() {
  // The switch has no model options of its own; item 1 where the control
  // base's group offers one (it offers none today).
  ModelOpt->SetVisible(false);
  if (ModelOpt->Items()->Count() > 1) ModelOpt->SetItemIndex(1);
}

void TSwitchCtrlForm::FormCreate(TObject* Sender) {
  TCaseCtrlForm::FormCreate(Sender);
  HideModelOpt();
}

bool TSwitchCtrlForm::ApplyCaseInputsEnabled() {
  if (ActiveCheckFld->Checked()) return SwitchOptRGF->ItemIndex() == 1;
  return Input1->Value() > OnThreshold;
}

void TSwitchCtrlForm::InitializeControlStates() {
  TCaseCtrlForm::InitializeControlStates();
  if (!Visible()) return;
  SwitchOptRGF->SetEnabled(ActiveCheckFld->Checked());
  // Only ever switched on here: a group left at 0 by the user stays at 0.
  if (SwitchOptRGF->Enabled() && Input1->Value() > OnThreshold) SwitchOptRGF->SetItemIndex(1);
}

void TSwitchCtrlForm::ActiveCheckFldClick(TObject* Sender) {
  TCaseCtrlForm::ActiveCheckFldClick(Sender);
  if (Visible()) InitializeControlStates();
}

void TSwitchCtrlForm::SwitchOptRGFClick(TObject*) {
  const int32_t item = SwitchOptRGF->ItemIndex();
  if (item == 0)
    Input1->SetValue(0);
  else if (item == 1)
    Input1->SetValue(1);
}
