// The environment options: the per-user settings of the whole application,
// kept in the user settings store Reg under Software\MRQ\ZOL\12 and edited in
// the dialog "Environment options". One instance, EnvOptionsForm, is created
// at start-up right after the settings stores and lives until shut-down;
// other units read its fields directly.
//
// Every option is a field of the form, read from Reg with its default when
// the value is missing (at creation, at every show and after OK) and written
// back under the same value name (after OK and when the form is destroyed).
// Two machine-wide values in Reg_local_machine override the user's choices:
//   AlwaysConfirmUserID  the user data are confirmed at every start-up
//   StrictCaseControl    the case management options are fixed and locked
// "Revert To Default" (the visible tab) and "Revert All" bring back the
// values loaded at start-up, with the machine-wide rules applied.
#pragma once

#include <functional>
#include <string>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"

// What the update check of the desktop program found.
enum TUpdateCheckResult { ucNoUpdate, ucNewerVersion, ucCheckFailed };

class TEnvOptionsForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TEnvOptionsForm)
  explicit TEnvOptionsForm(TComponent* AOwner);
  // Saves the options to the user store (when it still exists).
  ~TEnvOptionsForm() override;

  TPageControl* PageControl = nullptr;

  // ---- "General"
  TTabSheet* GeneralTab = nullptr;
  TCheckFld* IntroSoundCheckBox = nullptr;
  TCheckFld* EnhMeta = nullptr;
  TCheckFld* BlackWhitePrint = nullptr;
  TStringFld* UserNamemaskEdit = nullptr;
  TStringFld* UserIDmaskEdit = nullptr;
  TCheckFld* ConfirmUserIDCheckBox = nullptr;
  TCheckFld* CheckForUpdateCheckFld = nullptr;
  TRadioGrpFld* UpdateFreqRadioGroup = nullptr;
  TButton* CheckForUpdateButton = nullptr;
  TCheckFld* WarnForDeprecatedCompsCheckFld = nullptr;

  // ---- "Files and locations"
  TTabSheet* FilesTab = nullptr;
  TCheckFld* UseWriteToSessionCheckBox = nullptr;
  TCheckFld* UseUniqueSessionNameCheckBox = nullptr;
  TCheckFld* UseAlternativeSessionDirCheckBox = nullptr;
  TStringFld* AlternativeSessionDirEdit = nullptr;
  TButton* AlternativeSessionDirBrowseBtn = nullptr;
  TStringFld* StdModelPath = nullptr;
  TButton* StdModelPathBrowseBtn = nullptr;
  TCheckFld* UseLastMdlPath = nullptr;
  TComboBoxFld* DefProjFileExtComboBoxFld = nullptr;
  TCheckFld* WarnUpgrade = nullptr;
  TCheckFld* RemoveInvalidFilesCheckFld = nullptr;
  TCheckFld* MDLsaveCheckBox = nullptr; // hidden
  TCheckFld* AutoSaveEnabledCheckFld = nullptr;
  TNumFld* SaveIntervalNumFld = nullptr;
  // Part of the auto-save group, but neither stored nor read anywhere.
  TCheckBox* AutoSaveAltDirCheckBox = nullptr;
  TEdit* AutoSaveAltDirEdit = nullptr;
  TButton* AutoSaveAltDirBrowseBtn = nullptr;

  // ---- "Case Management"
  TTabSheet* CaseMgmntTab = nullptr;
  TLabel* StrictCaseControlLabel = nullptr;
  TCheckFld* UseCaseMgmnTCheckFld = nullptr; // hidden
  TGroupBox* AccessOptionsGroupBox = nullptr;
  TCheckFld* CaseInputinConfigsCheckBox = nullptr;
  TCheckFld* ODInputinDPcasesCheckBox = nullptr;
  TCheckFld* DPInputinODPcasesCheckBox = nullptr;
  TCheckFld* CaseEditNoCaseTypeCheckBox = nullptr;
  TCheckFld* AllowCopyPasteOutsideParenTCheckFld = nullptr;
  TCheckFld* AllowCopyToParenTCheckFld = nullptr;
  TCheckFld* AllowCopyCaseToConfigParenTCheckFld = nullptr;
  TCheckFld* DeleteUnusedTransientInputsCheckBox = nullptr;
  TRadioGrpFld* CfgCaseLogOptionsRadioGrp = nullptr;

  // ---- "Security markings"
  TTabSheet* SecurityTab = nullptr;
  TCheckFld* EnfSecMarkSettingCheckBox = nullptr;

  // ---- "Project defaults" (not stored: the default of new general options)
  TTabSheet* ProjectDefaultsTab = nullptr;
  TCheckFld* PD_CalcMapSFsinDPcases = nullptr;

  TTabSheet* GraphTemplatesTab = nullptr;
  // The stored graph templates, one row each under the table's column names
  // (source/options/GraphTemplates.h); filled each time the dialog is shown.
  TStringGrid* GraphTemplatesGrid = nullptr;
  void ShowGraphTemplates();

  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertAllBtn = nullptr;

  // "ZOL Project" while case management is on, else "ZOL Model".
  std::string XmlFileContentsDescr;

  // The user name, a blank and the user ID.
  std::string UserNameIDstring() const;
  // Filter, default extension and filter index of a project file dialog
  // (any dialog with Filter, DefaultExt and FilterIndex).
  template <typename TFileDlg> void SetProjectFileDlgProperties(TFileDlg* AFileDlg) const {
    AFileDlg->Filter = ProjectFileDlgFilter();
    AFileDlg->DefaultExt = DefProjFileExtComboBoxFld->Text();
    AFileDlg->FilterIndex = DefProjFileExtComboBoxFld->ItemIndex() + 1;
  }
  std::string ProjectFileDlgFilter() const;

  // Reads every option from the user store into its field.
  void LoadOptions();
  // Writes every option from its field into the user store; a store that
  // cannot be written loses the values without a message.
  void SaveOptions();
  // Enables, disables and forces the controls by the rules of the options
  // and the machine-wide StrictCaseControl.
  void UpdateControlStates();

  // ---- handlers
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void CheckForUpdateButtonClick(TObject* Sender);
  void RevertToDefaultBtnClick(TObject* Sender);
  void RevertAllBtnClick(TObject* Sender);

private:
  void StateControlClick(TObject* Sender);
  // Asks for a folder for Edit, starting at its text; the chosen folder is
  // written back with a trailing delimiter.
  void BrowseFolder(TCustomEdit* Edit);
  bool FUpdatingStates = false;
  // Set once the options were read: a form that never read them has
  // nothing of the user's to write back.
  bool FLoaded = false;
};

// The single instance, created at start-up after the settings stores.
extern TEnvOptionsForm* EnvOptionsForm;
// Creates EnvOptionsForm (which reads every option from Reg), owned by
// AOwner; a previous instance is freed first.
TEnvOptionsForm* CreateEnvOptionsForm(TComponent* AOwner);
// Frees EnvOptionsForm, which saves the options on its way out.
void FreeEnvOptionsForm();

// The defaults of the options that depend on the machine: the user's login
// name, the per-user data folder (application data, company, application
// title) and the projects folder in the user's documents.
std::string EnvDefaultUserName();
std::string EnvDefaultUserDataFolder();
std::string EnvDefaultProjectsFolder();

// The update check of the desktop program and its update dialog, supplied
// by the unit that implements them; without a check, "Check for update now"
// only records the time of the check.
extern std::function<TUpdateCheckResult()> EnvUpdateCheck;
extern std::function<void()> EnvShowUpdateDialog;
