/*
 * Builds the environment options dialog in code, moves its values between the fields and the
 * user's store Reg, and applies the machine-wide rules read from Reg_local_machine. The fields
 * themselves hold the current options, so they are filled in FormCreate and not only when the
 * dialog is shown. FormShow loads them again, closing with OK saves and reloads them, and the
 * destructor saves them once more. FLoaded keeps a form that has not been loaded from overwriting
 * the store, and FUpdatingStates keeps the click handlers from re-entering UpdateControlStates
 * while fields are being set.
 */
#include "source/options/EnvOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/options/GraphTemplates.h"
#include "source/options/OptionForms.h"
#include "source/options/QZReg.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TEnvOptionsForm, TZOLFieldForm)

TEnvOptionsForm* EnvOptionsForm = nullptr;
// Hooks that the rest of the program may fill. Without a check hook the update button treats the
// check as failed, and without a dialog hook a newer version opens nothing.
std::function<TUpdateCheckResult()> EnvUpdateCheck;
std::function<void()> EnvShowUpdateDialog;

// ---- machine-dependent defaults -----------------------------------------------------

std::string EnvDefaultUserName() {
  // The login name of the process's user, as the system's account database
  // knows it; the environment only when the account has no entry.
  std::vector<char> buf(16384);
  // getpwuid_r puts the strings into buf and points pw at them, so the name is copied into the
  // returned string before buf goes. A missing account gives a zero result with found null, which
  // is why both are tested.
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  // The first variable that is set and not empty wins, USER before LOGNAME. With neither, the name
  // is empty.
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "";
}

// Like the projects folder below, the path ends with a delimiter, which is also the form
// BrowseFolder gives to a chosen folder.
std::string EnvDefaultUserDataFolder() {
  return zol::AppDataFolder() + "MRQ" + PathDelim + "ZOL" + PathDelim;
}

std::string EnvDefaultProjectsFolder() {
  return zol::DocumentsFolder() + "ZOL" + PathDelim + "projects" + PathDelim;
}

// ---- the stored options ----------------------------------------------------------------

namespace {

// The Boolean options: value name, field, default when the value is missing.
struct TBoolOption {
  // Name is the key in the store and Field a pointer to the form's member, so LoadOptions and
  // SaveOptions can walk the same table. An option added as one row is both loaded and saved.
  const char* Name;
  TCheckFld* TEnvOptionsForm::*Field;
  bool Default;
};

// Changing a name here loses the value users have stored under it. Default matters only when the
// store has no such value or there is no store; it replaces whatever the constructor gave the box,
// so the two should be kept equal.
const TBoolOption BoolOptions[] = {
    {"IntroSound", &TEnvOptionsForm::IntroSoundCheckBox, false},
    {"EnhMeta", &TEnvOptionsForm::EnhMeta, false},
    {"BlackWhitePrint", &TEnvOptionsForm::BlackWhitePrint, false},
    {"ConfirmUserID", &TEnvOptionsForm::ConfirmUserIDCheckBox, false},
    {"DoCheckForUpdate", &TEnvOptionsForm::CheckForUpdateCheckFld, false},
    {"WarnDeprecated", &TEnvOptionsForm::WarnForDeprecatedCompsCheckFld, false},
    {"WriteSessionData", &TEnvOptionsForm::UseWriteToSessionCheckBox, false},
    {"UseUniqSesName", &TEnvOptionsForm::UseUniqueSessionNameCheckBox, false},
    {"UseAlternateSesDir", &TEnvOptionsForm::UseAlternativeSessionDirCheckBox, false},
    {"UseLastMdlPath", &TEnvOptionsForm::UseLastMdlPath, false},
    {"WarnUpgrade", &TEnvOptionsForm::WarnUpgrade, false},
    {"RemoveRecentInvalidFiles", &TEnvOptionsForm::RemoveInvalidFilesCheckFld, false},
    {"MDLsave", &TEnvOptionsForm::MDLsaveCheckBox, true},
    {"DoAutoSave", &TEnvOptionsForm::AutoSaveEnabledCheckFld, false},
    {"CaseInputInConfigs", &TEnvOptionsForm::CaseInputinConfigsCheckBox, false},
    {"ODInputinDPcases", &TEnvOptionsForm::ODInputinDPcasesCheckBox, false},
    {"DPInputinODcases", &TEnvOptionsForm::DPInputinODPcasesCheckBox, false},
    {"CaseEditNoCaseType", &TEnvOptionsForm::CaseEditNoCaseTypeCheckBox, false},
    {"AllowCopyPasteOutsideParenTCheckFld", &TEnvOptionsForm::AllowCopyPasteOutsideParenTCheckFld,
     false},
    {"AllowCopyToParent", &TEnvOptionsForm::AllowCopyToParenTCheckFld, true},
    {"AllowCopyCaseToConfigParent", &TEnvOptionsForm::AllowCopyCaseToConfigParenTCheckFld, false},
    {"DeleteUnusedTransientInputs", &TEnvOptionsForm::DeleteUnusedTransientInputsCheckBox, true},
    {"EnfSecMarkSetting", &TEnvOptionsForm::EnfSecMarkSettingCheckBox, false},
};

const char* const DefaultProjFileExt = "mxl";

// A missing machine store or a missing value counts as False, so the machine-wide rules apply only
// where they were switched on.
bool MachineFlag(const char* Name) {
  return Reg_local_machine && Reg_local_machine->ReadBool(Name, false);
}

} // namespace

// ---- the form ------------------------------------------------------------------------

TEnvOptionsForm::TEnvOptionsForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("EnvOptionsForm");
  SetCaption("Environment options");
  SetHelpContext(20130);
  SetClientWidth(640);
  SetClientHeight(520);

  // The builder creates the fields that LoadOptions, SaveOptions and UpdateControlStates use
  // without null checks, so each of those fields must exist before any of these methods runs.
  TOptionFormBuilder b(this);
  PageControl = b.Pages("PageControl");

  // General
  GeneralTab = b.Tab(PageControl, "GeneralTab", "General");
  IntroSoundCheckBox = b.CheckFld(GeneralTab, "IntroSoundCheckBox",
                                  "&Play intro sound on start-up (707 take-off)", false);
  auto* graphics = b.Group(GeneralTab, "GraphicalOutputGroupBox", "Graphical output", 60);
  EnhMeta =
      b.CheckFld(graphics, "EnhMeta", "Use &enhanced metafile format (*.EMF) as default", false);
  BlackWhitePrint = b.CheckFld(graphics, "BlackWhitePrint", "&Black and white printing", false);
  auto* logging = b.Group(GeneralTab, "LoggingGroupBox", "Logging and Auditing", 130);
  auto* userNameLabel = b.Label(logging, "UserNameLabel", "ZOL User name");
  UserNamemaskEdit = b.StringFld(logging, "UserNamemaskEdit", EnvDefaultUserName());
  userNameLabel->SetFocusControl(UserNamemaskEdit);
  auto* userIDLabel = b.Label(logging, "UserIDLabel", "ZOL User ID");
  UserIDmaskEdit = b.StringFld(logging, "UserIDmaskEdit", "");
  userIDLabel->SetFocusControl(UserIDmaskEdit);
  ConfirmUserIDCheckBox = b.CheckFld(logging, "ConfirmUserIDCheckBox",
                                     "Confirm ZOL User data at program start-up", false);
  auto* update = b.Group(GeneralTab, "LatestVersionGroupBox", "Latest ZOL version", 150);
  CheckForUpdateCheckFld = b.CheckFld(update, "CheckForUpdateCheckFld", "Check for update:", false);
  UpdateFreqRadioGroup = b.RadioGrpFld(update, "UpdateFreqRadioGroup", "Update frequency",
                                       {"at startup", "weekly", "montly"}, -1);
  CheckForUpdateButton = b.Button(update, "CheckForUpdateButton", "Check for update now");
  auto* warnings = b.Group(GeneralTab, "WarningsGroupBox", "Warnings", 40);
  WarnForDeprecatedCompsCheckFld = b.CheckFld(warnings, "WarnForDeprecatedCompsCheckFld",
                                              "Warn for deprecated components", false);

  // Files and locations
  FilesTab = b.Tab(PageControl, "FilesTab", "Files and locations");
  auto* session = b.Group(FilesTab, "SessionGroupBox", "Session auditing", 130);
  UseWriteToSessionCheckBox =
      b.CheckFld(session, "UseWriteToSessionCheckBox", "Generate session audit text file", false);
  UseUniqueSessionNameCheckBox =
      b.CheckFld(session, "UseUniqueSessionNameCheckBox",
                 "Unique session file name (defaulf filename = 'ZOLsession.txt')", false);
  UseAlternativeSessionDirCheckBox = b.CheckFld(session, "UseAlternativeSessionDirCheckBox",
                                                "Save session in alternative directory", false);
  // This default and the one for StdModelPath below come from the same functions LoadOptions falls
  // back on, so an empty store shows the same folders.
  AlternativeSessionDirEdit =
      b.StringFld(session, "AlternativeSessionDirEdit", EnvDefaultUserDataFolder());
  AlternativeSessionDirBrowseBtn =
      b.Button(session, "AlternativeSessionDirBrowseBtn", "...", "Browse path");
  auto* projects = b.Group(FilesTab, "ProjectsGroupBox", "Projects", 200);
  auto* stdPathLabel = b.Label(projects, "StdModelPathLabel", "Start-up model directory");
  StdModelPath = b.StringFld(projects, "StdModelPath", EnvDefaultProjectsFolder());
  stdPathLabel->SetFocusControl(StdModelPath);
  StdModelPathBrowseBtn = b.Button(projects, "StdModelPathBrowseBtn", "...", "Browse path");
  UseLastMdlPath =
      b.CheckFld(projects, "UseLastMdlPath", "&Use last opened model file path", false);
  auto* extLabel = b.Label(projects, "DefProjFileExtLabel", "Default project file extension");
  // The items are matched by text when loading and saved as text, so their order may change
  // without upsetting stored settings.
  DefProjFileExtComboBoxFld =
      b.ComboBoxFld(projects, "DefProjFileExtComboBoxFld", {"mxl", "xml"}, 0);
  extLabel->SetFocusControl(DefProjFileExtComboBoxFld);
  WarnUpgrade = b.CheckFld(projects, "WarnUpgrade",
                           "&Warn when upgrading older version projects during loading", false);
  RemoveInvalidFilesCheckFld =
      b.CheckFld(projects, "RemoveInvalidFilesCheckFld",
                 "&Delete invalid entries of the reopened model and table files", false);
  MDLsaveCheckBox = b.CheckFld(projects, "MDLsaveCheckBox", "Keep &MDL format save in menu", true);
  // The box is hidden but remains in the option table, so its value is still loaded and saved.
  MDLsaveCheckBox->SetVisible(false);
  auto* autoSave = b.Group(FilesTab, "AutoSaveGroupBox", "Auto save", 120);
  AutoSaveEnabledCheckFld = b.CheckFld(autoSave, "AutoSaveEnabledCheckFld", "Enable", false);
  SaveIntervalNumFld = b.NumFld(autoSave, "SaveIntervalNumFld", "Interval", 0, 99999, 0);
  SaveIntervalNumFld->SetDataType(dtInteger);
  SaveIntervalNumFld->SetCustomUnitStr("minutes");
  SaveIntervalNumFld->SetValue(15);
  AutoSaveAltDirCheckBox =
      b.CheckBox(autoSave, "AutoSaveAltDirCheckBox", "Save project in alternative directory");
  AutoSaveAltDirEdit = b.Edit(autoSave, "AutoSaveAltDirEdit");
  AutoSaveAltDirBrowseBtn = b.Button(autoSave, "AutoSaveAltDirBrowseBtn", "...", "Browse path");

  // Case Management
  CaseMgmntTab = b.Tab(PageControl, "CaseMgmntTab", "Case Management");
  StrictCaseControlLabel = b.Label(CaseMgmntTab, "StrictCaseControlLabel",
                                   "Case control options not accessible in this ZOL version! ");
  StrictCaseControlLabel->Font()->SetStyle(TFontStyles{fsItalic});
  StrictCaseControlLabel->SetVisible(false);
  UseCaseMgmnTCheckFld =
      b.CheckFld(CaseMgmntTab, "UseCaseMgmnTCheckFld", "Use &case management features", true);
  // Hidden as well: LoadOptions ticks it on each load, and the access options are enabled by its
  // state.
  UseCaseMgmnTCheckFld->SetVisible(false);
  AccessOptionsGroupBox = b.Group(CaseMgmntTab, "AccessOptionsGroupBox", "Access options", 170);
  CaseInputinConfigsCheckBox = b.CheckFld(AccessOptionsGroupBox, "CaseInputinConfigsCheckBox",
                                          "Allow Case input in configurations", false);
  ODInputinDPcasesCheckBox = b.CheckFld(AccessOptionsGroupBox, "ODInputinDPcasesCheckBox",
                                        "Allow OD input in DP cases", false);
  DPInputinODPcasesCheckBox = b.CheckFld(AccessOptionsGroupBox, "DPInputinODPcasesCheckBox",
                                         "Allow DP input in OD cases", false);
  CaseEditNoCaseTypeCheckBox = b.CheckFld(AccessOptionsGroupBox, "CaseEditNoCaseTypeCheckBox",
                                          "Edit components without case type selected", false);
  AllowCopyPasteOutsideParenTCheckFld =
      b.CheckFld(AccessOptionsGroupBox, "AllowCopyPasteOutsideParenTCheckFld",
                 "Allow copy-paste nodes outside parent subtree", false);
  AllowCopyToParenTCheckFld = b.CheckFld(AccessOptionsGroupBox, "AllowCopyToParenTCheckFld",
                                         "Allow copy case or config to parent", true);
  AllowCopyCaseToConfigParenTCheckFld =
      b.CheckFld(AccessOptionsGroupBox, "AllowCopyCaseToConfigParenTCheckFld",
                 "Allow copy case to parent configuration", false);
  auto* saveOptions = b.Group(CaseMgmntTab, "SaveOptionsGroupBox", "Save options", 40);
  DeleteUnusedTransientInputsCheckBox =
      b.CheckFld(saveOptions, "DeleteUnusedTransientInputsCheckBox",
                 "Delete unused series/transient input data", true);
  CfgCaseLogOptionsRadioGrp = b.RadioGrpFld(
      CaseMgmntTab, "CfgCaseLogOptionsRadioGrp",
      "Log data handling upon Revert Config/Case to parent",
      {"Always confirm clearing of log data", "Always empty log", "Always retain log"}, 0);

  // Security markings: the name lists are bound to no data.
  SecurityTab = b.Tab(PageControl, "SecurityTab", "Security markings");
  EnfSecMarkSettingCheckBox = b.CheckFld(SecurityTab, "EnfSecMarkSettingCheckBox",
                                         "Enforce security markings setting in new model", false);
  // The control names are built from the list name: "Caveats" gives CaveatsGroupBox,
  // CaveatsListBox and AddCaveatsBtn. The button sits on the tab itself, not in the group.
  for (const char* list : {"Classifications", "Codewords", "Caveats"}) {
    auto* g = b.Group(SecurityTab, (std::string(list) + "GroupBox").c_str(), list, 100);
    auto* l = new TListBox(this);
    l->SetName(std::string(list) + "ListBox");
    l->SetParent(g);
    l->SetAlign(alClient);
    b.Button(SecurityTab, (std::string("Add") + list + "Btn").c_str(), "Add");
  }

  ProjectDefaultsTab = b.Tab(PageControl, "ProjectDefaultsTab", "Project defaults");
  b.Label(ProjectDefaultsTab, "ProjectDefaultsLabel",
          "Default values for new project options and project reference configuration options");
  PD_CalcMapSFsinDPcases = b.CheckFld(ProjectDefaultsTab, "PD_CalcMapSFsinDPcases",
                                      "Calculate map scaling factors in Design Point cases", false);
  PD_CalcMapSFsinDPcases->SetNoSaveWrite(true);

  GraphTemplatesTab = b.Tab(PageControl, "GraphTemplatesTab", "Graph templates");
  GraphTemplatesGrid = new TStringGrid(this);
  GraphTemplatesGrid->SetName("GraphTemplatesGrid");
  GraphTemplatesGrid->SetParent(GraphTemplatesTab);
  GraphTemplatesGrid->SetAlign(alClient);
  // The column count follows GraphTemplateColumns, and ShowGraphTemplates relies on that when it
  // uses the column number as an index into the titles.
  GraphTemplatesGrid->SetColCount(static_cast<int32_t>(GraphTemplateColumns.size()));
  GraphTemplatesGrid->SetFixedCols(0);
  ShowGraphTemplates();

  PageControl->SetActivePage(GeneralTab);

  // The two revert buttons go on the panel of the base form. The first spans 6 to 126 pixels and
  // the second starts at 132, a gap of 6, so widening the first means moving the second.
  RevertToDefaultBtn = new TButton(this);
  RevertToDefaultBtn->SetName("RevertToDefaultBtn");
  RevertToDefaultBtn->SetParent(BottomButtonsPanel);
  RevertToDefaultBtn->SetCaption("Revert To Default");
  RevertToDefaultBtn->SetHint("Revert settings visible on this tab sheet to default");
  RevertToDefaultBtn->SetBounds(6, 6, 120, 32);
  RevertAllBtn = new TButton(this);
  RevertAllBtn->SetName("RevertAllBtn");
  RevertAllBtn->SetParent(BottomButtonsPanel);
  RevertAllBtn->SetCaption("Revert All");
  RevertAllBtn->SetHint("Revert all environment options/settings to default");
  RevertAllBtn->SetBounds(132, 6, 90, 32);

  // The boxes whose state other controls follow, and every box of the case
  // management tab (the machine-wide lock is put back when one is clicked).
  for (TControl* c : std::initializer_list<TControl*>{
           UseAlternativeSessionDirCheckBox, UseLastMdlPath, CheckForUpdateCheckFld,
           AutoSaveEnabledCheckFld, UseCaseMgmnTCheckFld, CaseInputinConfigsCheckBox,
           ODInputinDPcasesCheckBox, DPInputinODPcasesCheckBox, CaseEditNoCaseTypeCheckBox,
           AllowCopyPasteOutsideParenTCheckFld, AllowCopyToParenTCheckFld,
           AllowCopyCaseToConfigParenTCheckFld, DeleteUnusedTransientInputsCheckBox,
           CfgCaseLogOptionsRadioGrp})
    c->OnClick = [this](TObject* Sender) { StateControlClick(Sender); };
  CheckForUpdateButton->OnClick = [this](TObject* Sender) { CheckForUpdateButtonClick(Sender); };
  RevertToDefaultBtn->OnClick = [this](TObject* Sender) { RevertToDefaultBtnClick(Sender); };
  RevertAllBtn->OnClick = [this](TObject* Sender) { RevertAllBtnClick(Sender); };
  // The browse buttons share BrowseFolder and differ only in the edit they pass.
  AlternativeSessionDirBrowseBtn->OnClick = [this](TObject*) {
    BrowseFolder(AlternativeSessionDirEdit);
  };
  StdModelPathBrowseBtn->OnClick = [this](TObject*) { BrowseFolder(StdModelPath); };
  AutoSaveAltDirBrowseBtn->OnClick = [this](TObject*) { BrowseFolder(AutoSaveAltDirEdit); };
}

// The fields still exist while this body runs, so the last values can be saved here. The global is
// cleared only if it points to this form, so that deleting another instance leaves it alone.
// SaveOptions swallows store exceptions, which must not leave a destructor.
TEnvOptionsForm::~TEnvOptionsForm() {
  if (EnvOptionsForm == this) EnvOptionsForm = nullptr;
  SaveOptions();
}

// Name and ID are joined with one space, which stays even when the ID is empty.
std::string TEnvOptionsForm::UserNameIDstring() const {
  return UserNamemaskEdit->Text() + " " + UserIDmaskEdit->Text();
}

// Both %0:s places take the same argument. With "ZOL Project" the filter starts "ZOL Project file
// [*.mxl]|*.mxl|ZOL Project file [*.xml]|*.xml". LoadOptions sets the description, so the filter
// should be asked for after loading.
std::string TEnvOptionsForm::ProjectFileDlgFilter() const {
  return Format("%0:s file [*.mxl]|*.mxl|%0:s file [*.xml]|*.xml|ZOL Model file "
                "[*.mdl]|*.mdl|All files [*.*]|*.*",
                {XmlFileContentsDescr});
}

void TEnvOptionsForm::LoadOptions() {
  // The state rules run once, after every field holds its stored value.
  const bool wasUpdating = FUpdatingStates;
  // Setting a box can fire its click handler, and with the flag up that handler returns at once.
  // The earlier value is put back afterwards, not simply False, so a load made during an update
  // does not lift the outer guard.
  FUpdatingStates = true;
  try {
    TQZRegistry* r = Reg;
    // The three readers return the default when there is no store, so the form also works without
    // one.
    auto readBool = [r](const char* name, bool def) { return r ? r->ReadBool(name, def) : def; };
    auto readInt = [r](const char* name, int32_t def) {
      return r ? r->ReadInteger(name, def) : def;
    };
    auto readStr = [r](const char* name, const std::string& def) {
      return r ? r->ReadString(name, def) : def;
    };
    for (const TBoolOption& o : BoolOptions)
      (this->*o.Field)->SetChecked(readBool(o.Name, o.Default));
    UserNamemaskEdit->SetText(readStr("UserName", EnvDefaultUserName()));
    UserIDmaskEdit->SetText(readStr("UserID", ""));
    // An index of -1 leaves the radio group without a choice.
    UpdateFreqRadioGroup->SetItemIndex(readInt("CheckFrequency", -1));
    AlternativeSessionDirEdit->SetText(readStr("AlternateSesDir", EnvDefaultUserDataFolder()));
    StdModelPath->SetText(readStr("StdModelPath", EnvDefaultProjectsFolder()));
    // A stored extension that is not one of the items selects the default.
    int ext = DefProjFileExtComboBoxFld->Items()->IndexOf(readStr("DefProjFileExt", "mxl"));
    // An unknown extension such as "mdl" gives -1, and the lookup is then repeated with "mxl".
    if (ext < 0) ext = DefProjFileExtComboBoxFld->Items()->IndexOf(DefaultProjFileExt);
    DefProjFileExtComboBoxFld->SetItemIndex(ext);
    // A stored interval outside the field's range is brought inside it.
    SaveIntervalNumFld->SetValue_inside_MinMax(readInt("SaveMinutesInterval", 0));
    CfgCaseLogOptionsRadioGrp->SetItemIndex(readInt("CfgCaseLogOptionIndex", 0));
    // Case management is switched on whatever the store holds, so the description below comes out
    // as "ZOL Project".
    UseCaseMgmnTCheckFld->SetChecked(true);
    XmlFileContentsDescr = UseCaseMgmnTCheckFld->Checked() ? "ZOL Project" : "ZOL Model";
    // From here on SaveOptions may write. If a read above throws on the first load, the flag stays
    // False and the stored values are not replaced by half-loaded fields.
    FLoaded = true;
  } catch (...) {
    FUpdatingStates = wasUpdating;
    throw;
  }
  FUpdatingStates = wasUpdating;
  // Readers of the fields see the machine-wide rules from the start, not only
  // once the dialog has been shown.
  UpdateControlStates();
}

void TEnvOptionsForm::SaveOptions() {
  TQZRegistry* r = Reg;
  // Without a store there is nowhere to write, and before the first load the fields hold only what
  // the constructor gave them, which would overwrite the user's settings.
  if (!r || !FLoaded) return;
  // The values are written one by one, so a failure leaves those before it stored and the rest as
  // they were.
  try {
    for (const TBoolOption& o : BoolOptions)
      r->WriteBool(o.Name, (this->*o.Field)->Checked());
    r->WriteBool("UseCaseMgmnt", UseCaseMgmnTCheckFld->Checked());
    r->WriteString("UserName", UserNamemaskEdit->Text());
    r->WriteString("UserID", UserIDmaskEdit->Text());
    r->WriteInteger("CheckFrequency", UpdateFreqRadioGroup->ItemIndex());
    r->WriteString("AlternateSesDir", AlternativeSessionDirEdit->Text());
    r->WriteString("StdModelPath", StdModelPath->Text());
    r->WriteString("DefProjFileExt", DefProjFileExtComboBoxFld->Text());
    // The field's value is rounded to whole minutes, so 14.6 is stored as 15.
    r->WriteInteger("SaveMinutesInterval",
                    static_cast<int32_t>(std::llround(SaveIntervalNumFld->Value())));
    r->WriteInteger("CfgCaseLogOptionIndex", CfgCaseLogOptionsRadioGrp->ItemIndex());
  } catch (const Exception&) {
    // Settings that cannot reach the store are lost without a message.
  }
}

// Derives the enabled states, and some ticks, from the other fields and the machine flags. It can
// be called at any time after construction and is repeated after each load, click and revert,
// because any of these may set a field against the rules.
void TEnvOptionsForm::UpdateControlStates() {
  // The SetChecked calls below can fire StateControlClick, which leads back here; the flag ends
  // that loop.
  if (FUpdatingStates) return;
  FUpdatingStates = true;
  try {
    const bool altSesDir = UseAlternativeSessionDirCheckBox->Checked();
    AlternativeSessionDirEdit->SetEnabled(altSesDir);
    AlternativeSessionDirBrowseBtn->SetEnabled(altSesDir);
    // The start-up directory is used only when the last opened path is not, so its controls follow
    // the opposite of the box.
    const bool stdPath = !UseLastMdlPath->Checked();
    StdModelPath->SetEnabled(stdPath);
    StdModelPathBrowseBtn->SetEnabled(stdPath);

    // Under the machine-wide lock the fields are given fixed values as well as being disabled,
    // since other code reads the fields and not their enabled state. The forced values also reach
    // the user's store at the next save.
    if (MachineFlag("StrictCaseControl")) {
      StrictCaseControlLabel->SetVisible(true);
      UseCaseMgmnTCheckFld->SetChecked(true);
      for (TCheckFld* off : {CaseInputinConfigsCheckBox, ODInputinDPcasesCheckBox,
                             DPInputinODPcasesCheckBox, CaseEditNoCaseTypeCheckBox,
                             AllowCopyToParenTCheckFld, AllowCopyCaseToConfigParenTCheckFld})
        off->SetChecked(false);
      DeleteUnusedTransientInputsCheckBox->SetChecked(true);
      EnableControlTree(CaseMgmntTab, false, true, false);
      // This must come after the whole tab has been disabled, or the label explaining the lock
      // would be greyed out too.
      StrictCaseControlLabel->SetEnabled(true);
    } else {
      StrictCaseControlLabel->SetVisible(false);
      // The whole tab is enabled first and the exceptions are disabled after it. In the other
      // order this call would enable them again.
      EnableControlTree(CaseMgmntTab, true, true, false);
      AccessOptionsGroupBox->SetEnabled(UseCaseMgmnTCheckFld->Checked());
      // Copying a case to a parent configuration needs both copying to a parent and case input in
      // configurations. Clearing either one also clears this box, and ticking it again later does
      // not bring the old choice back.
      const bool caseToConfig = AllowCopyToParenTCheckFld->Checked() &&
                                AllowCopyToParenTCheckFld->Enabled() &&
                                CaseInputinConfigsCheckBox->Checked();
      AllowCopyCaseToConfigParenTCheckFld->SetEnabled(caseToConfig);
      if (!caseToConfig) AllowCopyCaseToConfigParenTCheckFld->SetChecked(false);
    }

    UpdateFreqRadioGroup->SetEnabled(CheckForUpdateCheckFld->Checked());
    const bool autoSave = AutoSaveEnabledCheckFld->Checked();
    for (TControl* c :
         std::initializer_list<TControl*>{AutoSaveAltDirCheckBox, AutoSaveAltDirEdit,
                                          AutoSaveAltDirBrowseBtn, SaveIntervalNumFld})
      c->SetEnabled(autoSave);
  } catch (...) {
    // The flag was False on entry, so it can simply be lowered. Left up, it would block later
    // updates.
    FUpdatingStates = false;
    throw;
  }
  FUpdatingStates = false;
}

void TEnvOptionsForm::FormCreate(TObject* Sender) {
  PageControl->SetActivePage(GeneralTab);
  // The order matters: load, then apply the machine's rule, then let the base class take its
  // snapshot.
  LoadOptions();
  if (MachineFlag("AlwaysConfirmUserID")) {
    ConfirmUserIDCheckBox->SetVisible(false);
    ConfirmUserIDCheckBox->SetChecked(true);
    // The forced tick is stored at once because FormShow loads from the store again, and an old
    // False there would clear the hidden box.
    if (Reg) {
      try {
        Reg->WriteBool("ConfirmUserID", true);
      } catch (const Exception&) {
      }
    }
  }
  // What was loaded at start-up (with the machine's rule applied) is what the
  // revert buttons bring back.
  TZOLFieldForm::FormCreate(Sender);
}

void TEnvOptionsForm::ShowGraphTemplates() {
  const std::vector<TGraphTemplate> templates = ReadGraphTemplates();
  TStringGrid* g = GraphTemplatesGrid;
  // A grid keeps one row below its title row: without templates it is empty.
  g->SetRowCount(std::max<int32_t>(static_cast<int32_t>(templates.size()) + 1, 2));
  g->SetFixedRows(1);
  // Row 1 is blanked because it remains when there are no templates and could still show an
  // earlier one. With templates, the loop below fills it again.
  for (int32_t c = 0; c < g->ColCount(); ++c)
    g->SetCells(c, 1, "");
  for (int32_t c = 0; c < g->ColCount(); ++c)
    g->SetCells(c, 0, GraphTemplateColumns[static_cast<size_t>(c)]);
  for (size_t r = 0; r < templates.size(); ++r) {
    const auto cells = templates[r].Cells();
    for (size_t c = 0; c < cells.size(); ++c)
      g->SetCells(static_cast<int32_t>(c), static_cast<int32_t>(r) + 1, cells[c]);
  }
}

void TEnvOptionsForm::FormShow(TObject* Sender) {
  // Field values that were not saved are replaced by the stored ones here. This has to precede the
  // base call, whose snapshot would otherwise hold the old values.
  LoadOptions();
  ShowGraphTemplates();
  TZOLFieldForm::FormShow(Sender); // the snapshot of what the dialog opens with
}

void TEnvOptionsForm::FormClose(TObject* Sender, TCloseAction& Action) {
  // The base class goes first because it may refuse the close by setting Action to caNone, and
  // then nothing may be saved.
  TZOLFieldForm::FormClose(Sender, Action);
  if (ModalResult() != mrOk || Action == caNone) return;
  UpdateControlStates(); // whatever was set, the machine-wide rules hold
  // Loading straight after saving makes the fields show what the store returns, with the interval
  // and the extension brought into their valid values.
  SaveOptions();
  LoadOptions();
}

void TEnvOptionsForm::StateControlClick(TObject*) {
  UpdateControlStates();
}

void TEnvOptionsForm::RevertToDefaultBtnClick(TObject*) {
  // False limits the reset to the visible tab, as the button's hint says, and RevertAllBtnClick
  // passes True for all of them. Both then apply the rules again, since the restored values may
  // not fit the current machine flags.
  ResetToCreateFormState(false);
  UpdateControlStates();
}

void TEnvOptionsForm::RevertAllBtnClick(TObject*) {
  ResetToCreateFormState(true);
  UpdateControlStates();
}

void TEnvOptionsForm::CheckForUpdateButtonClick(TObject*) {
  // The time is stored before the check runs, so a check that fails is recorded as well. A store
  // that cannot be written does not prevent the check.
  if (Reg) {
    try {
      Reg->WriteDateTime("UpdateTimeStamp", Now());
    } catch (const Exception&) {
    }
  }
  const TUpdateCheckResult result = EnvUpdateCheck ? EnvUpdateCheck() : ucCheckFailed;
  if (result == ucNoUpdate)
    MessageDlg("Currently, there are no updates available.", mtInformation,
               TMsgDlgButtons{mbOK, mbHelp}, 314000);
  else if (result == ucNewerVersion && EnvShowUpdateDialog)
    EnvShowUpdateDialog();
}

void TEnvOptionsForm::BrowseFolder(TCustomEdit* Edit) {
  // The current text is handed to the dialog, which returns the choice in the same variable. The
  // edit changes only on confirmation and then gets a trailing delimiter.
  std::string folder = Edit->Text();
  if (zol::ExecuteFileDialog(zol::dkOpenFile, "Browse path", "", folder))
    Edit->SetText(IncludeTrailingPathDelimiter(folder));
}

// ---- the single instance --------------------------------------------------------------

TEnvOptionsForm* CreateEnvOptionsForm(TComponent* AOwner) {
  // The old form goes first so that its destructor stores its options before the new form loads
  // them.
  FreeEnvOptionsForm();
  EnvOptionsForm = NewComponent<TEnvOptionsForm>(AOwner);
  return EnvOptionsForm;
}

void FreeEnvOptionsForm() {
  // Freeing the form also saves the options, so Reg must still be usable at this point, or be
  // null. Deleting a null pointer does nothing, so repeated calls are allowed.
  delete EnvOptionsForm; // the destructor clears the global
  EnvOptionsForm = nullptr;
}
