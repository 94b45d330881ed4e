/*
 * Builds a three-tab options dialog in its constructor and keeps its dependent controls in step
 * with what is ticked or typed. User actions end in InitializeControlStates, which reads the
 * current field values and the stored default pass phrase, so a handler changes its data first and
 * calls that method last. The owning model window can demand security markings through its
 * DoEnforceSecureMarkings flag; FormShow, InitializeControlStates and OKbtnClick share this flag.
 * The marking line itself is assembled on demand from three combo boxes.
 */
#include "source/model/ProjectOptions.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/options/OptionForms.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectCipher.h"

ZOL_REGISTER_CLASS(TProjectOptions, TZOLFieldForm)

TProjectOptions::TProjectOptions(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("ProjectOptions");
  SetCaption("Project Options");
  SetHelpContext(25041);
  SetClientWidth(500);
  SetClientHeight(400);

  TOptionFormBuilder b(this);
  PageControl = b.Pages("PageControl");

  GeneralTab = b.Tab(PageControl, "GeneralTab", "General");
  ShowNodeIndexCheckFld = b.CheckFld(GeneralTab, "ShowNodeIndexCheckFld", "Show node index", true);
  AutoCfgSaveCheckFld =
      b.CheckFld(GeneralTab, "AutoCfgSaveCheckFld", "Autosave configurations upon exit", true);
  AutoCaseSaveCheckFld =
      b.CheckFld(GeneralTab, "AutoCaseSaveCheckFld", "Autosave cases upon exit", true);
  PropChangesToChildsCheckFld = b.CheckFld(GeneralTab, "PropChangesToChildsCheckFld",
                                           "Propagate changes to child configs and cases", true);
  ConfirmPropChangesCheckFld =
      b.CheckFld(GeneralTab, "ConfirmPropChangesCheckFld", "Confirm changes", true);
  WarnInconstentMapDataCheckFld = b.CheckFld(GeneralTab, "WarnInconstentMapDataCheckFld",
                                             "Warn on inconsistent map data", true);
  auto* nameGroup = b.Group(GeneralTab, "ProjectNameGroupBox", "Project name", 50);
  ProjectNameStringFld = b.StringFld(nameGroup, "ProjectNameStringFld", "");
  AlwaysCaseNameCheckFld =
      b.CheckFld(GeneralTab, "AlwaysCaseNameCheckFld", "Always show case name column", false);

  AdvancedTab = b.Tab(PageControl, "AdvancedTab", "Advanced");
  AdvancedCheckFld =
      b.CheckFld(AdvancedTab, "AdvancedCheckFld",
                 "Show advanced model equation controls options in components", false);
  EncryptOnSaveCheckFld =
      b.CheckFld(AdvancedTab, "EncryptOnSaveCheckFld", "Encrypt on saving project", false);
  UseDefPassCheckFld = b.CheckFld(AdvancedTab, "UseDefPassCheckFld", "Use default password", false);
  SetPassBtn = b.Button(AdvancedTab, "SetPassBtn", "&Set");
  UnSetPassBtn = b.Button(AdvancedTab, "UnSetPassBtn", "&UnSet");
  PassSetLabel = b.Label(AdvancedTab, "PassSetLabel", "No password set!");

  SecurityTab = b.Tab(PageControl, "SecurityTab", "Security");
  // The three combo box pointers are null until this call fills them; the handlers and
  // SecurityMarkingString below use them without a null test.
  b.SecurityMarkingFlds(SecurityTab, SecClassifComboBoxFld, SecCaveatComboBoxFld,
                        SecCodewordComboBoxFld);
  ClearMarkingsBtn = b.Button(SecurityTab, "ClearMarkingsBtn", "Clear");
  PageControl->SetActivePage(GeneralTab);

  // The form is each button's owner and frees it, while the panel is only the visual parent. With
  // a width of 100, the first button ends at 106 and the second starts at 110, leaving a gap of 4
  // pixels.
  auto bottomButton = [this](const char* name, const char* caption, int32_t left) {
    auto* btn = new TButton(this);
    btn->SetName(name);
    btn->SetParent(BottomButtonsPanel);
    btn->SetCaption(caption);
    btn->SetBounds(left, 6, 100, 32);
    return btn;
  };
  RevertToDefaultBtn = bottomButton("RevertToDefaultBtn", "Revert To Default", 6);
  RevertAllBtn = bottomButton("RevertAllBtn", "Revert All", 110);

  // One handler serves the check boxes and combo boxes. It recomputes all dependent states rather
  // than only those of the sender, so a new dependency needs only a line in
  // InitializeControlStates and, if its source is not listed here, an entry in a loop.
  auto refresh = [this](TObject*) { InitializeControlStates(); };
  for (TCheckFld* f : {ShowNodeIndexCheckFld, AdvancedCheckFld, EncryptOnSaveCheckFld,
                       UseDefPassCheckFld, PropChangesToChildsCheckFld})
    f->OnClick = refresh;
  for (TComboBoxFld* f : {SecClassifComboBoxFld, SecCaveatComboBoxFld, SecCodewordComboBoxFld})
    f->OnChange = refresh;
  SetPassBtn->OnClick = [this](TObject* Sender) { SetPassBtnClick(Sender); };
  UnSetPassBtn->OnClick = [this](TObject* Sender) { UnSetPassBtnClick(Sender); };
  ClearMarkingsBtn->OnClick = [this](TObject* Sender) { ClearMarkingsBtnClick(Sender); };
  RevertToDefaultBtn->OnClick = [this](TObject* Sender) { RevertToDefaultBtnClick(Sender); };
  RevertAllBtn->OnClick = [this](TObject* Sender) { RevertAllBtnClick(Sender); };
}

// Without a classification, caveat and codeword are dropped too. Blank parts leave no double
// space: classification "A", blank caveat and codeword "C" give "A C". Trim serves only the tests;
// the texts are joined as they were entered.
std::string TProjectOptions::SecurityMarkingString() const {
  const std::string classif = SecClassifComboBoxFld->Text();
  if (classif.find("<None>") != std::string::npos || Trim(classif).empty()) return "";
  std::string s = classif;
  if (!Trim(SecCaveatComboBoxFld->Text()).empty()) s += " " + SecCaveatComboBoxFld->Text();
  if (!Trim(SecCodewordComboBoxFld->Text()).empty()) s += " " + SecCodewordComboBoxFld->Text();
  return s;
}

void TProjectOptions::InitializeControlStates() {
  // A change made below may fire a handler that leads back here; the flag makes such a nested call
  // return at once. It must be cleared on every way out, or later refreshes would do nothing.
  if (FUpdatingStates) return;
  FUpdatingStates = true;
  auto* model = dynamic_cast<TModelform*>(Owner());
  // OK is touched only while the model demands markings; it then needs a text in all three boxes.
  // Without the demand the button keeps the state FormShow gave it.
  if (model && model->DoEnforceSecureMarkings)
    OKbtn->SetEnabled(!Trim(SecClassifComboBoxFld->Text()).empty() &&
                      !Trim(SecCaveatComboBoxFld->Text()).empty() &&
                      !Trim(SecCodewordComboBoxFld->Text()).empty());
  UseDefPassCheckFld->SetEnabled(EncryptOnSaveCheckFld->Checked());
  SetPassBtn->SetEnabled(UseDefPassCheckFld->Checked());
  UnSetPassBtn->SetEnabled(UseDefPassCheckFld->Checked());
  // The label reads the stored pass phrase afresh, so code that stores or removes one must call
  // this method afterwards.
  PassSetLabel->SetCaption(StoredDefaultPassPhrase().empty() ? "No password set!"
                                                             : "Password set!");
  ConfirmPropChangesCheckFld->SetEnabled(PropChangesToChildsCheckFld->Checked());
  FUpdatingStates = false;
}

void TProjectOptions::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  // The form may be shown again after an earlier showing left OK disabled, and
  // InitializeControlStates does not enable it when no markings are demanded.
  OKbtn->SetEnabled(true);
  auto* model = dynamic_cast<TModelform*>(Owner());
  if (model && model->DoEnforceSecureMarkings) {
    PageControl->SetActivePage(SecurityTab);
    OKbtn->SetEnabled(false);
  }
  // This must come last: it replaces the disabled state set above when the three markings are
  // already filled in, so OK is then available at once.
  InitializeControlStates();
}

// The base class handles OK first; then the model window's title is rebuilt from file name, four
// spaces and marking. Clearing the flag ends the demand, so the next showing opens without the
// forced Security tab.
void TProjectOptions::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  if (auto* model = dynamic_cast<TModelform*>(Owner())) {
    model->SetCaption(ExtractFileName(model->ProjectFileName) + "    " + SecurityMarkingString());
    model->DoEnforceSecureMarkings = false;
  }
}

void TProjectOptions::SetPassBtnClick(TObject*) {
  // The dialog lives on the stack and so gets no owner, which would otherwise try to free it as
  // well. Cancelling leaves the stored phrase unchanged; on OK the typed text passes through
  // StoredPassPhrase before it is stored.
  TProjectPassphraseDialogForm dlg(nullptr);
  dlg.SetCaption("Enter default passphrase to encrypt model file");
  if (dlg.ShowModal() == mrOk) StoreDefaultPassPhrase(StoredPassPhrase(dlg.boxPassphrase->Text()));
  InitializeControlStates();
}

// Unticking the box before the refresh makes the refresh disable both pass phrase buttons and show
// "No password set!".
void TProjectOptions::UnSetPassBtnClick(TObject*) {
  StoreDefaultPassPhrase("");
  UseDefPassCheckFld->SetChecked(false);
  InitializeControlStates();
}

// Both the selection and the text are reset, so typed text that matches no list item goes as well.
// The refresh then disables OK if the model demands markings.
void TProjectOptions::ClearMarkingsBtnClick(TObject*) {
  for (TComboBoxFld* f : {SecClassifComboBoxFld, SecCaveatComboBoxFld, SecCodewordComboBoxFld}) {
    f->SetItemIndex(-1);
    f->SetText("");
  }
  InitializeControlStates();
}

void TProjectOptions::RevertToDefaultBtnClick(TObject*) {
  // The fields of the visible tab only.
  ResetToCreateFormState(false);
  InitializeControlStates();
}

void TProjectOptions::RevertAllBtnClick(TObject*) {
  // True extends the reset from the visible tab to the fields of all tabs.
  ResetToCreateFormState(true);
  InitializeControlStates();
}
