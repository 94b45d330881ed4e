/*
 * Builds the notes dialog around a single memo filling the client area, and marks the owning model
 * window as changed once the inherited OK handling has accepted the notes.
 */
#include "shell/ModelNotesForm.h"

#include "source/model/ModelForm.h"
#include "vcl/NumFlds.h"

ZOL_REGISTER_CLASS(TModelNotesForm, TZOLFieldForm)

TModelNotesForm::TModelNotesForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("ModelNotesForm");
  SetCaption("Project notes");
  SetHelpContext(25020);
  ModelNotesMemoFld = NewComponent<TMemoFld>(this);
  ModelNotesMemoFld->SetName("ModelNotesMemoFld");
  ModelNotesMemoFld->SetParent(this);
  ModelNotesMemoFld->SetAlign(alClient);
}

void TModelNotesForm::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  // The inherited handler may leave the dialog open; then nothing counts as changed.
  if (ModalResult() != mrOk) return;
  if (auto* m = dynamic_cast<TModelform*>(Owner())) m->SetChangeStatus(true, TModelform::ctOptions);
}
