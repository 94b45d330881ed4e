/*
 * Builds a small dialog in code, a column of check boxes above an OK button, and fills the boxes
 * from the output options of a component form. Captions, Checks and the table in TakeOutputChecks
 * run in parallel: entry i of each belongs to value i of TGasCondition, so a new quantity must be
 * put at the same place in all of them.
 */
#include "source/model/GasConditionsForm.h"

#include "source/framework/Gasiocompform.h"

ZOL_REGISTER_CLASS(TGasConditionsForm, TForm)

TGasConditionsForm::TGasConditionsForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("GasConditionsForm");
  SetCaption("Station gas conditions");
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  SetClientWidth(220);
  SetClientHeight(390);
  SetVisible(false);
  static const char* const Captions[gcCount] = {"Total Pressure",
                                                "Static Pressure",
                                                "Total Temperature",
                                                "Static Temperature",
                                                "Flow",
                                                "Corrected Flow",
                                                "Mach",
                                                "Velocity",
                                                "Cross Area",
                                                "Enthalpy, Entropy",
                                                "Cp, Gamma, Rho, R, Mu",
                                                "Gas composition",
                                                "Reynolds data"};
  // Rows are 26 pixels apart from 10 down: the last box starts at 10 + 26 * 12 = 322 and ends at
  // 342, clear of the button at 355. One more row would end at 368 and run into it.
  for (int i = 0; i < gcCount; ++i) {
    auto* c = new TCheckBox(this);
    c->SetName("GasCondCheck" + std::to_string(i + 1));
    c->SetParent(this);
    c->SetCaption(Captions[i]);
    c->SetBounds(12, 10 + 26 * i, 196, 20);
    Checks[i] = c;
  }
  OKBtn = new TButton(this);
  OKBtn->SetName("OKBtn");
  OKBtn->SetParent(this);
  OKBtn->SetCaption("OK");
  OKBtn->SetBounds(72, 355, 75, 25);
  OKBtn->Default = true;
  OKBtn->ModalResult = mrOk;
}

// A box that is on is skipped, so calls for the forms on both sides of a station add up to the
// union of their outputs, in either order.
void TGasConditionsForm::TakeOutputChecks(TGasiocompform* Form, bool InletSide) {
  if (!Form) return;
  auto pick = [InletSide](TCheckFld* In, TCheckFld* Out) { return InletSide ? In : Out; };
  // A null entry leaves its box as it is, which is how the outlet side passes over corrected flow.
  // Mach, velocity and area have one box for both sides.
  const std::array<TCheckFld*, gcCount> source = {pick(Form->Optin, Form->Optout),
                                                  pick(Form->Opsin, Form->Opsout),
                                                  pick(Form->Ottin, Form->Ottout),
                                                  pick(Form->Otsin, Form->Otsout),
                                                  pick(Form->Owin, Form->Owout),
                                                  InletSide ? Form->Owcin : nullptr,
                                                  Form->Omach,
                                                  Form->Ov,
                                                  Form->Oa,
                                                  pick(Form->OHSin, Form->OHSout),
                                                  pick(Form->OCpGmRhoRin, Form->OCpGmRhoRout),
                                                  pick(Form->OGCin, Form->OGCout),
                                                  pick(Form->ORNIRein, Form->ORNIReout)};
  for (int i = 0; i < gcCount; ++i)
    if (!Checks[i]->Checked() && source[i]) Checks[i]->SetChecked(source[i]->Checked());
}
