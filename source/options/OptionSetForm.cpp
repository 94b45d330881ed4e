/*
 * Gives option forms their buttons for designed values and for exchange with the parent node; the
 * handlers look up the owning model window at each click and do nothing when there is none.
 */
#include "source/options/OptionSetForm.h"

#include "source/options/OptionForms.h"

ZOL_REGISTER_CLASS(TOptionSetForm, TZOLFieldForm)

void TOptionSetForm::AddParentButtons(TOptionFormBuilder& Builder, TWinControl* Parent) {
  RevertToParentBtn =
      Builder.Button(Parent, "RevertToParentBtn", "Revert to parent case/configuration");
  CopyToParentBtn = Builder.Button(Parent, "CopyToParentBtn", "Copy to parent case/configuration");
  // Null when the derived form has not made this button before the call; its click then stays
  // unconnected.
  if (RevertToDefaultBtn)
    RevertToDefaultBtn->OnClick = [this](TObject* Sender) { RevertToDefaultBtnClick(Sender); };
  RevertToParentBtn->OnClick = [this](TObject* Sender) { RevertToParentBtnClick(Sender); };
  CopyToParentBtn->OnClick = [this](TObject* Sender) { CopyToParentBtnClick(Sender); };
}

void TOptionSetForm::RevertToDefaultBtnClick(TObject*) {
  ResetToCreateFormState(false);
  // Runs last, since enabled states follow the values just reset.
  UpdateControlStates();
}

void TOptionSetForm::RevertToParentBtnClick(TObject*) {
  if (IModelOptionServices* model = OptionServicesOf(this)) model->RevertOptionsSetToParent(this);
}

void TOptionSetForm::CopyToParentBtnClick(TObject*) {
  if (IModelOptionServices* model = OptionServicesOf(this)) model->CopyOptionsSetToParent(this);
}
