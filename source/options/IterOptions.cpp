/*
 * Declares the fields of the iteration options form as one table and lets the option form builder
 * create them from it. The constructor then adds what the table does not carry, such as units and
 * number formats. Showing the form, clicking the oscillation check and reverting all lead to
 * UpdateControlStates, which keeps the dependent check in step. An accepted OK ends with a call to
 * the owning model window, if there is one.
 */
#include "source/options/IterOptions.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TIteroptions, TOptionSetForm)

namespace {
// Ratios shown with up to six decimals.
const char* const RatioFormat = "0.0#####";

// The smallest value both ratio fields accept, 1e-6, needs all six decimals: it shows as 0.000001.
void ShowAsRatio(TNumFld* Fld) {
  Fld->SetNumericType(ntParType);
  Fld->SetCustomFormat(RatioFormat);
}
} // namespace

using It = TIteroptions;
// Build makes the rows in this order, so a group box must come before the fields that name it as
// Parent. Group heights are fixed here and do not grow with their content: rows start at 20 and a
// number field takes 21 plus a gap of 4, so two fields need 70, three 95 and four 120. Adding a
// field to a group means raising its Height as well.
const TInputDecl TIteroptions::Inputs[] = {
    {.ID = "AccuracyGroupBox",
     .Kind = ikGroup,
     .Label = "Accuracy",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 70}},
    {ZOL_INPUT(It, Acrcy), .Label = "Accuracy (max. relative error)", .Default = 0.001L,
     .Min = 1e-6L, .Max = 0.5L, .Parent = "AccuracyGroupBox"},
    {ZOL_INPUT(It, JACdev), .Label = "Rel. state pert. for Jacobian calc.", .Default = 0.001L,
     .Min = 1e-6L, .Max = 0.5L, .Parent = "AccuracyGroupBox"},
    {.ID = "IterationLimitsGroupBox",
     .Kind = ikGroup,
     .Label = "Iteration limits",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 95}},
    {ZOL_INPUT(It, Njacmax), .Label = "Max. nr of Jacobian calc.", .Default = 50, .Min = 1,
     .Max = 20000, .Parent = "IterationLimitsGroupBox"},
    {ZOL_INPUT(It, Fnstepmax), .Label = "Iteration step limit factor",
     .Hint = "Max. nr. of iter. steps = limit factor * nr. of states", .Default = 50, .Min = 1,
     .Max = 32767, .Parent = "IterationLimitsGroupBox"},
    {ZOL_INPUT(It, NBroydenmax), .Label = "Max. nr. of Broyden updates", .Max = 2000,
     .Parent = "IterationLimitsGroupBox"},
    {.ID = "PVRGroupBox",
     .Kind = ikGroup,
     .Label = "Convergence and state step size control (PVR factor)",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 120}},
    {ZOL_INPUT(It, Fconvtest), .Label = "Convergence test factor", .Default = 0.9L, .Max = 1,
     .Parent = "PVRGroupBox"},
    {ZOL_INPUT(It, PVRco), .Label = "State correction step factor", .Default = 1.0L, .Max = 100000,
     .Parent = "PVRGroupBox"},
    {ZOL_INPUT(It, StateCorrLimit), .Label = "Rel. state variable corr. limit", .Default = 0.05L,
     .Max = 1, .Parent = "PVRGroupBox"},
    {ZOL_INPUT(It, ijac_pvrdecrease), .Label = "Decrease PVR after", .Default = 4, .Min = 1,
     .Max = 100, .Parent = "PVRGroupBox"},
    {.ID = "OscillationGroupBox",
     .Kind = ikGroup,
     .Label = "Oscillation control",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 60}},
    {ZOL_INPUT(It, OscilCtrl), .Label = "Automatic",
     .Hint = "Adjust state step size automatically to minimize oscillation",
     .Parent = "OscillationGroupBox"},
    {ZOL_INPUT(It, OscilCtrlMS), .Label = "Multiple states",
     .Hint = "Use oscillation detection on multiple states simultaneously",
     .Parent = "OscillationGroupBox"},
    {.ID = "TransientTimestepGroupBox",
     .Kind = ikGroup,
     .Label = "Transient timestep",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 70}},
    {ZOL_INPUT(It, Halvedtjacobians), .Label = "Halve timestep after every", .Default = 10,
     .Min = 1, .Max = 100000, .Parent = "TransientTimestepGroupBox"},
    {ZOL_INPUT(It, HalvedTimestepmaintaintime),
     .Label = "Maintain smaller timestep at least during next", .Default = 0.1L, .Max = 1e9L,
     .Parent = "TransientTimestepGroupBox"},
    {.ID = "IndicationGroupBox",
     .Kind = ikGroup,
     .Label = "Indication",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 40}},
    {ZOL_INPUT(It, cfShowProgrBox), .Label = "Show iteration progress indicator",
     .Parent = "IndicationGroupBox", .Checked = true},
    {ZOL_INPUT(It, RevertToDefaultBtn), .Label = "Revert To Default",
     .Hint = "Revert iteration settings to default", .Parent = "BodyPanel"},
};
ZOL_DECLARED_INPUTS_OF(TIteroptions)

TIteroptions::TIteroptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("Iteroptions");
  SetCaption("Iteration Control Options");
  SetHelpContext(25042);
  SetClientWidth(520);
  SetClientHeight(560);

  // The form's size is set before this because the builder takes each control's width from its
  // parent's client width once, when placing it. BodyPanel must exist before Build, which looks it
  // up by name; its height of 0 does not matter, as it is aligned to fill the form.
  TOptionFormBuilder b(this);
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);
  b.Build(DeclaredInputs());
  // The field members are null until Build has stored the created controls in them, so units and
  // formats can only be set from here on.
  ShowAsRatio(Acrcy);
  ShowAsRatio(JACdev);
  ijac_pvrdecrease->SetCustomUnitStr("unsuccessful Jac. updates");
  Halvedtjacobians->SetCustomUnitStr("Jacobian calculations");
  HalvedTimestepmaintaintime->SetParType(ptTime);
  AddParentButtons(b, body);

  OscilCtrl->OnClick = [this](TObject*) { UpdateControlStates(); };
}

// Only the enabled state changes. The check mark of OscilCtrlMS stays as it was, so it can be on
// while disabled, and switching OscilCtrl on again brings back the earlier choice.
void TIteroptions::UpdateControlStates() {
  OscilCtrlMS->SetEnabled(OscilCtrl->Checked());
}

// The click handler sees clicks only, so the state is also refreshed at each showing, whatever set
// the checks in the meantime.
void TIteroptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  UpdateControlStates();
}

void TIteroptions::OKbtnClick(TObject* Sender) {
  // This must run first: it decides ModalResult, and the grid may only be rebuilt from accepted
  // values.
  TOptionSetForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return; // a field refused its input
  if (IModelOptionServices* model = OptionServicesOf(this)) model->ResetConvergenceGrid();
}

void TIteroptions::RevertToDefaultBtnClick(TObject*) {
  ResetToCreateFormState(true);
  // The reset can change OscilCtrl, so the dependent check is updated after it. The convergence
  // grid is not touched until OK.
  UpdateControlStates();
}
