/*
 * Declares the gas-model form as a table of inputs and builds it in the constructor, leaving the
 * button actions to the base form.
 */
#include "source/options/ThermoDynOptions.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TThermoDynOptionsForm, TOptionSetForm)

const TInputDecl TThermoDynOptionsForm::Inputs[] = {
    {ZOL_INPUT(TThermoDynOptionsForm, GasModelGroupBox), .Label = "Gas model",
     .Parent = "BodyPanel", .Bounds = {.Height = 50}},
    {ZOL_INPUT(TThermoDynOptionsForm, RealGas), .Label = "Real gas effects map correction",
     .Hint = "Correct map rotor speeds and flows for real gas effects",
     .Parent = "GasModelGroupBox", .Checked = true},
    {ZOL_INPUT(TThermoDynOptionsForm, RevertToDefaultBtn), .Label = "Revert To Default",
     .Hint = "Revert all now visible controls on the form to ZOL default values.",
     .Parent = "BodyPanel"},
};
ZOL_DECLARED_INPUTS_OF(TThermoDynOptionsForm)

TThermoDynOptionsForm::TThermoDynOptionsForm(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("ThermoDynOptions");
  SetCaption("Thermodynamic Options");
  SetHelpContext(25045);
  SetClientWidth(420);
  SetClientHeight(200);

  TOptionFormBuilder b(this);
  // The order matters: the table names BodyPanel as a parent, so the panel is made before Build,
  // and AddParentButtons connects RevertToDefaultBtn only if Build has already made it.
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);
  b.Build(DeclaredInputs());
  AddParentButtons(b, body);
}
