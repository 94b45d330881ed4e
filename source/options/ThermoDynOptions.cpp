#include "source/options/ThermoDynOptions.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TThermoDynOptionsForm, TOptionSetForm)

TThermoDynOptionsForm::TThermoDynOptionsForm(TComponent* AOwner) : TOptionSetForm(AOwner) {
  SetName("ThermoDynOptions");
  SetCaption("Thermodynamic Options");
  SetHelpContext(25045);
  SetClientWidth(420);
  SetClientHeight(200);

  TOptionFormBuilder b(this);
  auto* body = b.Panel(this, "BodyPanel", 0);
  body->SetAlign(alClient);
  GasModelGroupBox = b.Group(body, "GasModelGroupBox", "Gas model", 50);
  RealGas = b.CheckFld(GasModelGroupBox, "RealGas", "Real gas effects map correction", true);
  RealGas->SetHint("Correct map rotor speeds and flows for real gas effects");
  RealGas->SetShowHint(true);

  RevertToDefaultBtn =
      b.Button(body, "RevertToDefaultBtn", "Revert To Default",
               "Revert all now visible controls on the form to ZOL default values.");
  AddParentButtons(b, body);
}
