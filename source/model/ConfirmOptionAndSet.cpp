/*
 * Builds the dialog's controls in code, runs it modally and turns the button pressed and the state
 * of the check box into an item index for the option group. The dialog has no owner and lives for
 * one call, so the box is read before the form is destroyed on return.
 */
#include "source/model/ConfirmOptionAndSet.h"

#include <memory>

#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TConfirmOptionAndSetForm, TForm)

TConfirmOptionAndSetForm::TConfirmOptionAndSetForm(TComponent* AOwner) : TForm(AOwner) {
  using zolctl::Make;
  BorderStyle = bsDialog;
  Position = poScreenCenter;
  SetBounds(0, 0, 360, 150);
  QuestionLabel = Make<TLabel>(this, this, "QuestionLabel");
  QuestionLabel->SetBounds(16, 16, 320, 40);
  SetOptionCheckBox = Make<TCheckBox>(this, this, "SetOptionCheckBox");
  SetOptionCheckBox->SetBounds(16, 64, 320, 17);
  YesBtn = Make<TButton>(this, this, "YesBtn");
  YesBtn->SetCaption("Yes");
  YesBtn->ModalResult = mrYes;
  YesBtn->SetBounds(96, 96, 75, 25);
  NoBtn = Make<TButton>(this, this, "NoBtn");
  NoBtn->SetCaption("No");
  NoBtn->ModalResult = mrNo;
  NoBtn->Default = true;
  NoBtn->SetBounds(184, 96, 75, 25);
}

bool ShowConfirmOptionAndSet(const std::string& Caption, const std::string& Question,
                             const std::string& CheckText, TCustomRadioGroup* OptionGroup) {
  auto form = std::make_unique<TConfirmOptionAndSetForm>(nullptr);
  form->SetCaption(Caption);
  form->QuestionLabel->SetCaption(Question);
  form->SetOptionCheckBox->SetCaption(CheckText);
  const bool yes = form->ShowModal() == mrYes;
  // Any result but Yes counts as No, so closing the window with the box checked stores 2.
  if (OptionGroup)
    OptionGroup->SetItemIndex(form->SetOptionCheckBox->Checked() ? (yes ? 1 : 2) : 0);
  return yes;
}
