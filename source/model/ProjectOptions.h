// The project options: the project's name, its tree and propagation
// preferences, enciphering on save with an optional per-user default pass
// phrase, and its security markings (a classification line shown in captions
// and reports). One form per model window, stored as the root element
// "Options" of the project document.
#pragma once

#include <string>

#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"

class TProjectOptions : public TZOLFieldForm {
public:
  ZOL_CLASS(TProjectOptions)
  explicit TProjectOptions(TComponent* AOwner);

  TPageControl* PageControl = nullptr;
  // "General"
  TTabSheet* GeneralTab = nullptr;
  TCheckFld* ShowNodeIndexCheckFld = nullptr;
  TCheckFld* AutoCfgSaveCheckFld = nullptr;
  TCheckFld* AutoCaseSaveCheckFld = nullptr;
  TCheckFld* PropChangesToChildsCheckFld = nullptr;
  TCheckFld* ConfirmPropChangesCheckFld = nullptr;
  TCheckFld* WarnInconstentMapDataCheckFld = nullptr;
  TStringFld* ProjectNameStringFld = nullptr;
  TCheckFld* AlwaysCaseNameCheckFld = nullptr;
  // "Advanced"
  TTabSheet* AdvancedTab = nullptr;
  TCheckFld* AdvancedCheckFld = nullptr;
  TCheckFld* EncryptOnSaveCheckFld = nullptr;
  TCheckFld* UseDefPassCheckFld = nullptr;
  TButton* SetPassBtn = nullptr;
  TButton* UnSetPassBtn = nullptr;
  TLabel* PassSetLabel = nullptr;
  // "Security"
  TTabSheet* SecurityTab = nullptr;
  TComboBoxFld* SecClassifComboBoxFld = nullptr;
  TComboBoxFld* SecCaveatComboBoxFld = nullptr;
  TComboBoxFld* SecCodewordComboBoxFld = nullptr;
  TButton* ClearMarkingsBtn = nullptr;

  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertAllBtn = nullptr;

  std::string IDstr() override { return Caption(); }
  // The classification with its caveat and codeword, "" without a
  // classification (empty or "<None>").
  std::string SecurityMarkingString() const;
  void InitializeControlStates();

  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void SetPassBtnClick(TObject* Sender);
  void UnSetPassBtnClick(TObject* Sender);
  void ClearMarkingsBtnClick(TObject* Sender);
  void RevertToDefaultBtnClick(TObject* Sender);
  void RevertAllBtnClick(TObject* Sender);

private:
  bool FUpdatingStates = false;
};
