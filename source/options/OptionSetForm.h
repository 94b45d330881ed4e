// The base of the option forms whose fields are an option set of the
// configuration and case nodes (iteration, series and transient,
// thermodynamic and general options). Such a form names itself by its
// caption and has the buttons that take its fields back to their designed
// values and that reload its set from, or write it into, the parent node
// through the model window that owns it.
#pragma once

#include <string>

#include "platform/StdCtrls.h"
#include "vcl/ZOLFldForm.h"

class TOptionFormBuilder;

class TOptionSetForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TOptionSetForm)
  explicit TOptionSetForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {}

  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertToParentBtn = nullptr;
  TButton* CopyToParentBtn = nullptr;

  // The form names itself by its caption.
  std::string IDstr() override { return Caption(); }
  // Brings the enabled states that follow other fields up to date; a form
  // without such states has nothing to do.
  virtual void UpdateControlStates() {}

  // The visible fields back to their designed values.
  virtual void RevertToDefaultBtnClick(TObject* Sender);
  // The option set of the parent node, through the owning model window;
  // nothing for a form standing on its own.
  void RevertToParentBtnClick(TObject* Sender);
  void CopyToParentBtnClick(TObject* Sender);

protected:
  // Creates "Revert to parent case/configuration" and "Copy to parent
  // case/configuration" below the other controls of Parent, and connects
  // them and RevertToDefaultBtn (made before, where the form places it).
  void AddParentButtons(TOptionFormBuilder& Builder, TWinControl* Parent);
};
