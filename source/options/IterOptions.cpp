#include "source/options/IterOptions.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TIteroptions, TOptionSetForm)

namespace {
// Ratios shown with up to six decimals.
const char* const RatioFormat = "0.0#####";

void ShowAsRatio(TNumFld* Fld) {
  Fld->SetNumericType(ntParType);
  Fld->SetCustomFormat(RatioFormat);
}
} // namespace

TIteroptions::TIteroptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("Iteroptions");
  SetCaption("Iteration Control Options");
  SetHelpContext(25042);
  SetClientWidth(520);
  SetClientHeight(560);

  TOptionFormBuilder b(this);
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);

  auto* accuracy = b.Group(body, "AccuracyGroupBox", "Accuracy", 70);
  Acrcy = b.NumFld(accuracy, "Acrcy", "Accuracy (max. relative error)", 1e-6L, 0.5L, 0.001L);
  ShowAsRatio(Acrcy);
  JACdev = b.NumFld(accuracy, "JACdev", "Rel. state pert. for Jacobian calc.", 1e-6L, 0.5L, 0.001L);
  ShowAsRatio(JACdev);

  auto* limits = b.Group(body, "IterationLimitsGroupBox", "Iteration limits", 95);
  Njacmax = b.NumFld(limits, "Njacmax", "Max. nr of Jacobian calc.", 1, 20000, 50);
  Fnstepmax = b.NumFld(limits, "Fnstepmax", "Iteration step limit factor", 1, 32767, 50);
  Fnstepmax->SetHint("Max. nr. of iter. steps = limit factor * nr. of states");
  Fnstepmax->SetShowHint(true);
  NBroydenmax = b.NumFld(limits, "NBroydenmax", "Max. nr. of Broyden updates", 0, 2000, 0);

  auto* pvr =
      b.Group(body, "PVRGroupBox", "Convergence and state step size control (PVR factor)", 120);
  Fconvtest = b.NumFld(pvr, "Fconvtest", "Convergence test factor", 0, 1, 0.9L);
  PVRco = b.NumFld(pvr, "PVRco", "State correction step factor", 0, 100000, 1.0L);
  StateCorrLimit = b.NumFld(pvr, "StateCorrLimit", "Rel. state variable corr. limit", 0, 1, 0.05L);
  ijac_pvrdecrease = b.NumFld(pvr, "ijac_pvrdecrease", "Decrease PVR after", 1, 100, 4);
  ijac_pvrdecrease->SetCustomUnitStr("unsuccessful Jac. updates");

  auto* oscil = b.Group(body, "OscillationGroupBox", "Oscillation control", 60);
  OscilCtrl = b.CheckFld(oscil, "OscilCtrl", "Automatic", false);
  OscilCtrl->SetHint("Adjust state step size automatically to minimize oscillation");
  OscilCtrl->SetShowHint(true);
  OscilCtrlMS = b.CheckFld(oscil, "OscilCtrlMS", "Multiple states", false);
  OscilCtrlMS->SetHint("Use oscillation detection on multiple states simultaneously");
  OscilCtrlMS->SetShowHint(true);

  auto* transient = b.Group(body, "TransientTimestepGroupBox", "Transient timestep", 70);
  Halvedtjacobians =
      b.NumFld(transient, "Halvedtjacobians", "Halve timestep after every", 1, 100000, 10);
  Halvedtjacobians->SetCustomUnitStr("Jacobian calculations");
  HalvedTimestepmaintaintime =
      b.NumFld(transient, "HalvedTimestepmaintaintime",
               "Maintain smaller timestep at least during next", 0, 1e9L, 0.1L);
  HalvedTimestepmaintaintime->SetParType(ptTime);

  auto* indication = b.Group(body, "IndicationGroupBox", "Indication", 40);
  cfShowProgrBox =
      b.CheckFld(indication, "cfShowProgrBox", "Show iteration progress indicator", true);

  RevertToDefaultBtn = b.Button(body, "RevertToDefaultBtn", "Revert To Default",
                                "Revert iteration settings to default");
  AddParentButtons(b, body);

  OscilCtrl->OnClick = [this](TObject*) { UpdateControlStates(); };
}

void TIteroptions::UpdateControlStates() {
  OscilCtrlMS->SetEnabled(OscilCtrl->Checked());
}

void TIteroptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  UpdateControlStates();
}

void TIteroptions::OKbtnClick(TObject* Sender) {
  TOptionSetForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return; // a field refused its input
  if (IModelOptionServices* model = OptionServicesOf(this)) model->ResetConvergenceGrid();
}

void TIteroptions::RevertToDefaultBtnClick(TObject*) {
  ResetToCreateFormState(true);
  UpdateControlStates();
}
