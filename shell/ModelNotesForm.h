// The project notes dialog: one memo field with the notes of the project.
// Legacy model files store the notes as this form's field stream.
#pragma once

#include "vcl/ZOLFldForm.h"

class TMemoFld;

class TModelNotesForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TModelNotesForm)
  explicit TModelNotesForm(TComponent* AOwner);

  TMemoFld* ModelNotesMemoFld = nullptr;
  // Accepted notes are a change of the owning model window's options.
  void OKbtnClick(TObject* Sender) override;
};
