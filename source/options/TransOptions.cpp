/*
 * Builds the series and transient options form from a table of inputs and keeps two of its check
 * boxes consistent. The constructor makes the body panel, builds the table into it, sets the time
 * format and adds the parent buttons. After that, one rule ties the start-point dialog box to the
 * default-start box; it runs when the form is shown, on a click of the default-start box and after
 * a revert to defaults.
 */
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

using Tr = TTransoptions;
// A group comes before the fields that name it as their parent, and has only an ID because no
// member points to it. The step alone must be positive, at least 1e-9; the end, output interval
// and start also take negative numbers.
const TInputDecl TTransoptions::Inputs[] = {
    {.ID = "SeriesControlGroupBox",
     .Kind = ikGroup,
     .Label = "Series control",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 190}},
    {ZOL_INPUT(Tr, dtdef), .Label = "Simulation step", .Default = 0.05L, .Min = 1e-9L,
     .Max = TimeLimit, .Parent = "SeriesControlGroupBox"},
    {ZOL_INPUT(Tr, Tmax), .Label = "Maximum point/time", .Default = 1e20L, .Min = -TimeLimit,
     .Max = TimeLimit, .Parent = "SeriesControlGroupBox"},
    {ZOL_INPUT(Tr, dtoutput), .Label = "Output interval", .Default = 0.2L, .Min = -TimeLimit,
     .Max = TimeLimit, .Parent = "SeriesControlGroupBox"},
    {ZOL_INPUT(Tr, tstartdef), .Label = "Default start point/time", .Min = -TimeLimit,
     .Max = TimeLimit, .Parent = "SeriesControlGroupBox"},
    {ZOL_INPUT(Tr, ShowDecreasedTimeSteps), .Label = "Output at adapted points/timesteps",
     .Parent = "SeriesControlGroupBox", .Checked = true},
    {ZOL_INPUT(Tr, AlwaysDefStartTimeCheckFld), .Label = "Always start at default start point/time",
     .Hint = "Always reset start time/point to default \r\nstart time value prior to "
             "series/transient \r\nsimulation run.",
     .Parent = "SeriesControlGroupBox"},
    {ZOL_INPUT(Tr, ShowStartTimeDlgCheckFld), .Label = "Show start point/time dialog",
     .Parent = "SeriesControlGroupBox", .Checked = true},
    {.ID = "ErrorHandlingGroupBox",
     .Kind = ikGroup,
     .Label = "Error handling",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 70}},
    {ZOL_INPUT(Tr, ContinueOnError),
     .Label = "Batch mode; continue without user \r\nresponse (report error in output table)",
     .Hint = "On error continue without user interaction", .Parent = "ErrorHandlingGroupBox"},
    {ZOL_INPUT(Tr, ResetDesignOnerror), .Label = "Reset state to Design after error",
     .Hint = "After error reset the state to design", .Parent = "ErrorHandlingGroupBox",
     .Checked = true},
    {.ID = "ResetStateGroupBox",
     .Kind = ikGroup,
     .Label = "Reset state on each step",
     .Parent = "BodyPanel",
     .Bounds = {.Height = 40}},
    {ZOL_INPUT(Tr, DPstateResetCheckFld), .Label = "Design point series",
     .Hint = "On design point series runs, reset model state variables back to 1 before each "
             "step.\r\nIn some cases with DP equation controllers, this may improve "
             "convergence speed.",
     .Parent = "ResetStateGroupBox"},
    {ZOL_INPUT(Tr, RevertToDefaultBtn), .Label = "Revert To Default",
     .Hint = "Revert all now visible controls on the form to ZOL default values.",
     .Parent = "BodyPanel"},
};
ZOL_DECLARED_INPUTS_OF(TTransoptions)

TTransoptions::TTransoptions(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("Transoptions");
  SetCaption("Series / Transient control options");
  SetHelpContext(25043);
  SetClientWidth(520);
  SetClientHeight(520);

  TOptionFormBuilder b(this);
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);
  b.Build(DeclaredInputs());
  // The field pointers are null until Build has run, so the format cannot be set earlier.
  for (TNumFld* f : {dtdef, Tmax, dtoutput, tstartdef})
    ShowAsTime(f);
  AddParentButtons(b, body);

  AlwaysDefStartTimeCheckFld->OnClick = [this](TObject*) { UpdateControlStates(); };
}

void TTransoptions::UpdateControlStates() {
  // Without the default start there must be a way to give one: the dialog.
  const bool alwaysDefault = AlwaysDefStartTimeCheckFld->Checked();
  // The box is ticked here and then locked below. Turning the default start on again unlocks it
  // but does not bring back an earlier unticked state: dialog off, default start off, default
  // start on leaves the dialog on.
  if (!alwaysDefault) ShowStartTimeDlgCheckFld->SetChecked(true);
  ShowStartTimeDlgCheckFld->SetEnabled(alwaysDefault);
}

void TTransoptions::FormShow(TObject* Sender) {
  TOptionSetForm::FormShow(Sender);
  // Applied after the base class has handled the show, so the rule works on the values the fields
  // hold by then; the constructor itself does not apply it.
  UpdateControlStates();
}
