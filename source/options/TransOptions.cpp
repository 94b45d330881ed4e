#include "source/options/TransOptions.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TTransoptions, TOptionSetForm)

namespace {
// The largest magnitude the time fields take.
constexpr Extended TimeLimit = 1.7e308L;

// Times are written as plain numbers rather than with the time unit's
// fixed-decimal pattern: the step may be as small as 1e-9 and the end as
// large as 1e20, and a stored value must read back as the value it was.
void ShowAsTime(TNumFld* Fld) {
  Fld->SetNumericType(ntGeneral);
  Fld->SetCustomUnitStr("[s]");
}
} // namespace

TTransoptions::TTransoptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("Transoptions");
  SetCaption("Series / Transient control options");
  SetHelpContext(25043);
  SetClientWidth(520);
  SetClientHeight(520);

  TOptionFormBuilder b(this);
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);

  auto* series = b.Group(body, "SeriesControlGroupBox", "Series control", 190);
  dtdef = b.NumFld(series, "dtdef", "Simulation step", 1e-9L, TimeLimit, 0.05L);
  ShowAsTime(dtdef);
  Tmax = b.NumFld(series, "Tmax", "Maximum point/time", -TimeLimit, TimeLimit, 1e20L);
  ShowAsTime(Tmax);
  dtoutput = b.NumFld(series, "dtoutput", "Output interval", -TimeLimit, TimeLimit, 0.2L);
  ShowAsTime(dtoutput);
  tstartdef = b.NumFld(series, "tstartdef", "Default start point/time", -TimeLimit, TimeLimit, 0);
  ShowAsTime(tstartdef);
  ShowDecreasedTimeSteps =
      b.CheckFld(series, "ShowDecreasedTimeSteps", "Output at adapted points/timesteps", true);
  AlwaysDefStartTimeCheckFld = b.CheckFld(series, "AlwaysDefStartTimeCheckFld",
                                          "Always start at default start point/time", false);
  AlwaysDefStartTimeCheckFld->SetHint("Always reset start time/point to default \r\nstart time "
                                      "value prior to series/transient \r\nsimulation run.");
  AlwaysDefStartTimeCheckFld->SetShowHint(true);
  ShowStartTimeDlgCheckFld =
      b.CheckFld(series, "ShowStartTimeDlgCheckFld", "Show start point/time dialog", true);

  auto* errors = b.Group(body, "ErrorHandlingGroupBox", "Error handling", 70);
  ContinueOnError = b.CheckFld(
      errors, "ContinueOnError",
      "Batch mode; continue without user \r\nresponse (report error in output table)", false);
  ContinueOnError->SetHint("On error continue without user interaction");
  ContinueOnError->SetShowHint(true);
  ResetDesignOnerror =
      b.CheckFld(errors, "ResetDesignOnerror", "Reset state to Design after error", true);
  ResetDesignOnerror->SetHint("After error reset the state to design");
  ResetDesignOnerror->SetShowHint(true);

  auto* reset = b.Group(body, "ResetStateGroupBox", "Reset state on each step", 40);
  DPstateResetCheckFld = b.CheckFld(reset, "DPstateResetCheckFld", "Design point series", false);
  DPstateResetCheckFld->SetHint("On design point series runs, reset model state variables back to "
                                "1 before each step.\r\nIn some cases with DP equation "
                                "controllers, this may improve convergence speed.");
  DPstateResetCheckFld->SetShowHint(true);

  RevertToDefaultBtn =
      b.Button(body, "RevertToDefaultBtn", "Revert To Default",
               "Revert all now visible controls on the form to ZOL default values.");
  AddParentButtons(b, body);

  AlwaysDefStartTimeCheckFld->OnClick = [this](TObject*) { UpdateControlStates(); };
}

void TTransoptions::UpdateControlStates() {
  // Without the default start there must be a way to give one: the dialog.
  const bool alwaysDefault = AlwaysDefStartTimeCheckFld->Checked();
  if (!alwaysDefault) ShowStartTimeDlgCheckFld->SetChecked(true);
  ShowStartTimeDlgCheckFld->SetEnabled(alwaysDefault);
}

void TTransoptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  UpdateControlStates();
}
