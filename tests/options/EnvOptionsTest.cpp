// The environment options: the defaults of a first start, every option read
// and written under its value name, the machine-wide overrides, the state
// rules of the dialog, OK, Cancel and the revert buttons.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"
#include "platform/StdCtrls.h"
#include "source/options/EnvOptions.h"
#include "source/options/QZReg.h"

namespace {

// The Boolean options as the dialog's tables give them: value name, field,
// default when the value is missing.
struct BoolRow {
  // The name under which the option is kept in the settings store. It need not match the
  // component: CaseInputInConfigs belongs to CaseInputinConfigsCheckBox, down to the case of one
  // letter.
  const char* Value;
  // The component name handed to FindComponent, so renaming a box in the form breaks its row here.
  const char* Field;
  // What the box shows when the store has no such value. The tests also use the negation of it, as
  // a stored value or as a fallback that must not come back.
  bool Default;
};
// Three loops run over this table: the defaults at first start, the values saved on shut-down, and
// the reading of flipped values. A row added here is covered by all three. UseCaseMgmnt is tested
// apart from it, because its box is on after a load whatever is stored.
const BoolRow kBoolOptions[] = {
    {"IntroSound", "IntroSoundCheckBox", false},
    {"EnhMeta", "EnhMeta", false},
    {"BlackWhitePrint", "BlackWhitePrint", false},
    {"ConfirmUserID", "ConfirmUserIDCheckBox", false},
    {"DoCheckForUpdate", "CheckForUpdateCheckFld", false},
    {"WarnDeprecated", "WarnForDeprecatedCompsCheckFld", false},
    {"WriteSessionData", "UseWriteToSessionCheckBox", false},
    {"UseUniqSesName", "UseUniqueSessionNameCheckBox", false},
    {"UseAlternateSesDir", "UseAlternativeSessionDirCheckBox", false},
    {"UseLastMdlPath", "UseLastMdlPath", false},
    {"WarnUpgrade", "WarnUpgrade", false},
    {"RemoveRecentInvalidFiles", "RemoveInvalidFilesCheckFld", false},
    {"MDLsave", "MDLsaveCheckBox", true},
    {"DoAutoSave", "AutoSaveEnabledCheckFld", false},
    {"CaseInputInConfigs", "CaseInputinConfigsCheckBox", false},
    {"ODInputinDPcases", "ODInputinDPcasesCheckBox", false},
    {"DPInputinODcases", "DPInputinODPcasesCheckBox", false},
    {"CaseEditNoCaseType", "CaseEditNoCaseTypeCheckBox", false},
    {"AllowCopyPasteOutsideParenTCheckFld", "AllowCopyPasteOutsideParenTCheckFld", false},
    {"AllowCopyToParent", "AllowCopyToParenTCheckFld", true},
    {"AllowCopyCaseToConfigParent", "AllowCopyCaseToConfigParenTCheckFld", false},
    {"DeleteUnusedTransientInputs", "DeleteUnusedTransientInputsCheckBox", true},
    {"EnfSecMarkSetting", "EnfSecMarkSettingCheckBox", false},
};

// Looks up the effective user in the password database, as the expected default of the user name.
// An account without an entry gives an empty string, which the first-start test rejects.
std::string LoginName() {
  passwd* pw = getpwuid(geteuid());
  return pw ? pw->pw_name : "";
}

// Gives each test an empty settings store and takes the form down afterwards. The form lives in
// the global EnvOptionsForm, so tests that need a fresh read must free it first. Freeing also
// saves, which decides the order of many steps below.
class EnvOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The files of both hives go before the holder is created, so values left by an earlier test
    // cannot be read as stored options.
    for (TRegistryHive hive : {rhCurrentUser, rhLocalMachine})
      DeleteFile(TRegistry::HiveFileName(hive));
    holder_ = std::make_unique<TSettingsStoreHolder>();
  }
  void TearDown() override {
    // Freed while the store still exists, because the form saves through Reg on its way out. Many
    // tests have freed it already; a second call with no form does nothing.
    FreeEnvOptionsForm();
    holder_.reset();
    // An action that a failed test never used up would otherwise run in the next test's dialog.
    zol::ClearModalActions();
    // The update check is a global hook that some tests set, so it is cleared for the next one.
    EnvUpdateCheck = nullptr;
  }
  // The form as the library's start-up creates it.
  static TEnvOptionsForm* Start() { return CreateEnvOptionsForm(nullptr); }
  // A restart: the running form saves on its way out, a new one reads.
  static TEnvOptionsForm* Restart() {
    // The save comes before the new form reads, so a value written to Reg while a form is running
    // can be overwritten here. Pointers to the old form are invalid afterwards.
    FreeEnvOptionsForm();
    return Start();
  }
  // Finds a box by its component name. A missing or differently typed component is reported by
  // name with EXPECT, since ASSERT cannot be used in a function that returns a value.
  static TCheckFld* Check(TEnvOptionsForm* f, const char* name) {
    auto* c = dynamic_cast<TCheckFld*>(f->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  zol::test::DialogScope dialogs_;
  // Held by pointer so that a test can drop the store midway: resetting it leaves Reg null.
  std::unique_ptr<TSettingsStoreHolder> holder_;
};

TEST_F(EnvOptionsTest, AFirstStartYieldsTheTabledDefaultsAndStoresThemOnShutDown) {
  TEnvOptionsForm* f = Start();
  ASSERT_EQ(EnvOptionsForm, f);
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(f->PageControl->ActivePage(), f->GeneralTab);
  // With both hives empty, what the boxes show here comes from the defaults alone.
  for (const BoolRow& row : kBoolOptions)
    EXPECT_EQ(Check(f, row.Field)->Checked(), row.Default) << row.Value;
  EXPECT_EQ(f->UserNamemaskEdit->Text(), LoginName());
  EXPECT_FALSE(f->UserNamemaskEdit->Text().empty());
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "");
  // No button of the group is selected, and this -1 is also what gets stored below.
  EXPECT_EQ(f->UpdateFreqRadioGroup->ItemIndex(), -1);
  EXPECT_EQ(f->AlternativeSessionDirEdit->Text(), zol::AppDataFolder() + "MRQ/ZOL/");
  EXPECT_EQ(f->StdModelPath->Text(), zol::DocumentsFolder() + "ZOL/projects/");
  EXPECT_EQ(f->DefProjFileExtComboBoxFld->Text(), "mxl");
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 0);
  EXPECT_EQ(f->CfgCaseLogOptionsRadioGrp->ItemIndex(), 0);
  EXPECT_TRUE(f->UseCaseMgmnTCheckFld->Checked());
  EXPECT_FALSE(f->PD_CalcMapSFsinDPcases->Checked());
  EXPECT_EQ(f->XmlFileContentsDescr, "ZOL Project");
  // Loading from an empty store must not bother the user with a message.
  EXPECT_TRUE(zol::DialogLog().empty());

  // Shutting down writes the defaults out, so after one run the store holds the options
  // explicitly.
  FreeEnvOptionsForm();
  EXPECT_EQ(EnvOptionsForm, nullptr);
  for (const BoolRow& row : kBoolOptions) {
    EXPECT_TRUE(Reg->ValueExists(row.Value)) << row.Value;
    // The fallback is the opposite of the expected value, so a missing entry cannot pass as a
    // stored one. For MDLsave the call is ReadBool("MDLsave", false) and must give true.
    EXPECT_EQ(Reg->ReadBool(row.Value, !row.Default), row.Default) << row.Value;
  }
  EXPECT_TRUE(Reg->ReadBool("UseCaseMgmnt", false));
  EXPECT_EQ(Reg->ReadString("UserName", ""), LoginName());
  EXPECT_TRUE(Reg->ValueExists("UserID"));
  // The fallback "x" tells a stored empty string from a missing value, for which ReadString would
  // return "x".
  EXPECT_EQ(Reg->ReadString("UserID", "x"), "");
  EXPECT_EQ(Reg->ReadString("AlternateSesDir", ""), zol::AppDataFolder() + "MRQ/ZOL/");
  EXPECT_EQ(Reg->ReadString("StdModelPath", ""), zol::DocumentsFolder() + "ZOL/projects/");
  // The fallback 5 is neither -1 nor 0, so this and the two integer checks below prove that the
  // values were really written.
  EXPECT_EQ(Reg->ReadInteger("CheckFrequency", 5), -1);
  EXPECT_EQ(Reg->ReadInteger("SaveMinutesInterval", 5), 0);
  EXPECT_EQ(Reg->ReadInteger("CfgCaseLogOptionIndex", 5), 0);
  EXPECT_EQ(Reg->ReadString("DefProjFileExt", ""), "mxl");
  // The project default is not an option of its own.
  EXPECT_FALSE(Reg->ValueExists("PD_CalcMapSFsinDPcases"));
}

// Saves changed options, exports the user's hive to an ini file, empties the hive and imports it
// again. The raw value lists are compared first, then the options as a new form reads them.
TEST_F(EnvOptionsTest, TheStoredOptionsTravelThroughAnIniExportIntoAnEmptyStore) {
  TEnvOptionsForm* f = Start();
  f->UserIDmaskEdit->SetText("J 7");
  f->CaseInputinConfigsCheckBox->SetChecked(true);
  f->AllowCopyCaseToConfigParenTCheckFld->SetChecked(true);
  f->DefProjFileExtComboBoxFld->SetItemIndex(1);
  f->SaveIntervalNumFld->SetValue(45);
  f->MDLsaveCheckBox->SetChecked(false);
  f->StdModelPath->SetText("/data/my projects/");
  FreeEnvOptionsForm(); // saves every option
  // A floating-point value that is not one of the dialog's options, so the comparison covers one
  // more type and a value the form does not write itself.
  Reg->WriteFloat("CM_ErrorRange", 0.25);
  TStringList before;
  ASSERT_TRUE(Reg->GetValueList(before));
  // Both lists are sorted, so the comparison does not depend on the order in which the store lists
  // its values.
  before.Sort();

  zol::test::TempDir tmp;
  TIniFile ini(tmp.File("settings.ini"));
  ASSERT_TRUE(Reg->WriteRegValuesToIniFile("SettingsHKCU", ini));
  // Deleting the file empties the hive behind the open Reg. The assertion on the next line makes
  // sure of it, as otherwise the import would prove nothing.
  DeleteFile(TRegistry::HiveFileName(rhCurrentUser));
  ASSERT_FALSE(Reg->ValueExists("UserName"));
  Reg->ReadRegValuesFromIniFile("SettingsHKCU", ini, nullptr, false);

  // Every value is back with its type and text (the unselected update
  // frequency's -1 included), and the options read as they were saved.
  TStringList after;
  ASSERT_TRUE(Reg->GetValueList(after));
  after.Sort();
  EXPECT_EQ(after.ToVector(), before.ToVector());
  // The earlier form was freed by the save above, so f has to be set anew before it is used.
  f = Start();
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "J 7");
  EXPECT_TRUE(f->CaseInputinConfigsCheckBox->Checked());
  EXPECT_TRUE(f->AllowCopyCaseToConfigParenTCheckFld->Checked());
  EXPECT_EQ(f->DefProjFileExtComboBoxFld->Text(), "xml");
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 45);
  EXPECT_FALSE(f->MDLsaveCheckBox->Checked());
  EXPECT_EQ(f->StdModelPath->Text(), "/data/my projects/");
  EXPECT_EQ(f->UpdateFreqRadioGroup->ItemIndex(), -1);
}

// A form made through the class registry must leave the global pointer alone, both when it is
// created and when it is destroyed.
TEST_F(EnvOptionsTest, TheFormIsCreatedByItsClassNameBesideTheSingleInstance) {
  TEnvOptionsForm* f = Start();
  std::unique_ptr<TComponent> byName(CreateByClassName("TEnvOptionsForm", nullptr));
  auto* other = dynamic_cast<TEnvOptionsForm*>(byName.get());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(EnvOptionsForm, f);
  EXPECT_TRUE(other->MDLsaveCheckBox->Checked());
  // Destroyed while the first form is still running: its destructor must not clear EnvOptionsForm,
  // which other code would go on using.
  byName.reset();
  EXPECT_EQ(EnvOptionsForm, f);
}

TEST_F(EnvOptionsTest, EveryStoredValueIsReadUnderItsName) {
  // Each option is stored as the opposite of its default, so a value read under a wrong name shows
  // up as the unchanged default.
  for (const BoolRow& row : kBoolOptions)
    Reg->WriteBool(row.Value, !row.Default);
  Reg->WriteString("UserName", "jdoe");
  Reg->WriteString("UserID", "J-7");
  Reg->WriteString("AlternateSesDir", "/data/sessions/");
  Reg->WriteString("StdModelPath", "/data/projects/");
  Reg->WriteString("DefProjFileExt", "xml");
  Reg->WriteInteger("CheckFrequency", 2);
  Reg->WriteInteger("SaveMinutesInterval", 25);
  Reg->WriteInteger("CfgCaseLogOptionIndex", 2);
  Reg->WriteBool("UseCaseMgmnt", false); // written only: the box is on after every load

  TEnvOptionsForm* f = Start();
  for (const BoolRow& row : kBoolOptions) {
    // Allowed only with copying to the parent on, which the flip turned off.
    if (std::string(row.Field) == "AllowCopyCaseToConfigParenTCheckFld") continue;
    EXPECT_EQ(Check(f, row.Field)->Checked(), !row.Default) << row.Value;
  }
  // The flip stored true for this option but false for AllowCopyToParent, on which it depends. The
  // dependency wins over the stored value.
  EXPECT_FALSE(f->AllowCopyCaseToConfigParenTCheckFld->Checked());
  EXPECT_EQ(f->UserNamemaskEdit->Text(), "jdoe");
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "J-7");
  // The name and the ID are joined with one blank between them.
  EXPECT_EQ(f->UserNameIDstring(), "jdoe J-7");
  EXPECT_EQ(f->AlternativeSessionDirEdit->Text(), "/data/sessions/");
  EXPECT_EQ(f->StdModelPath->Text(), "/data/projects/");
  // The stored text is turned into a list position: "mxl" is item 0 and "xml" item 1.
  EXPECT_EQ(f->DefProjFileExtComboBoxFld->ItemIndex(), 1);
  EXPECT_EQ(f->UpdateFreqRadioGroup->ItemIndex(), 2);
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 25);
  EXPECT_EQ(f->CfgCaseLogOptionsRadioGrp->ItemIndex(), 2);
  EXPECT_TRUE(f->UseCaseMgmnTCheckFld->Checked());
}

TEST_F(EnvOptionsTest, ValuesChangedInTheDialogRoundTripThroughTheStore) {
  TEnvOptionsForm* f = Start();
  // The queued action runs inside ShowModal and plays the user. It must press a button or have an
  // answer queued after it, so that the dialog closes.
  zol::QueueModalAction([](TCustomForm* form) {
    auto* e = static_cast<TEnvOptionsForm*>(form);
    e->UserIDmaskEdit->SetText("ID-42");
    e->WarnUpgrade->SetChecked(true);
    e->MDLsaveCheckBox->SetChecked(false);
    e->CaseInputinConfigsCheckBox->SetChecked(true);
    // Set after CaseInputinConfigsCheckBox, because this box is off while case input in
    // configurations is off. Its other condition, copying to the parent, is on by default.
    e->AllowCopyCaseToConfigParenTCheckFld->SetChecked(true);
    e->CheckForUpdateCheckFld->SetChecked(true);
    e->UpdateFreqRadioGroup->SetItemIndex(1);
    e->AutoSaveEnabledCheckFld->SetChecked(true);
    e->SaveIntervalNumFld->SetValue(30);
    e->DefProjFileExtComboBoxFld->SetItemIndex(1);
    e->CfgCaseLogOptionsRadioGrp->SetItemIndex(1);
    e->StdModelPath->SetText("/srv/models/");
    e->OKbtn->Click();
  });
  // Runs the queued action and returns the result of the button it pressed.
  EXPECT_EQ(f->ShowModal(), mrOk);
  // OK wrote the values at once, and they are read back.
  EXPECT_EQ(Reg->ReadString("UserID", ""), "ID-42");
  EXPECT_TRUE(Reg->ReadBool("AllowCopyCaseToConfigParent", false));
  EXPECT_EQ(Reg->ReadInteger("SaveMinutesInterval", 0), 30);
  EXPECT_EQ(Reg->ReadString("DefProjFileExt", ""), "xml");

  // The store is checked above before this restart, because the restart saves too and would hide
  // an OK that wrote nothing.
  f = Restart();
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "ID-42");
  EXPECT_TRUE(f->WarnUpgrade->Checked());
  EXPECT_FALSE(f->MDLsaveCheckBox->Checked());
  EXPECT_TRUE(f->CaseInputinConfigsCheckBox->Checked());
  EXPECT_TRUE(f->AllowCopyCaseToConfigParenTCheckFld->Checked());
  EXPECT_TRUE(f->CheckForUpdateCheckFld->Checked());
  EXPECT_EQ(f->UpdateFreqRadioGroup->ItemIndex(), 1);
  EXPECT_TRUE(f->AutoSaveEnabledCheckFld->Checked());
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 30);
  EXPECT_EQ(f->DefProjFileExtComboBoxFld->Text(), "xml");
  EXPECT_EQ(f->CfgCaseLogOptionsRadioGrp->ItemIndex(), 1);
  EXPECT_EQ(f->StdModelPath->Text(), "/srv/models/");
}

TEST_F(EnvOptionsTest, CancelKeepsTheValuesTheDialogOpenedWith) {
  // Written before the form starts, so that the form loads it and Cancel has a value other than
  // the default to bring back.
  Reg->WriteString("UserID", "before");
  TEnvOptionsForm* f = Start();
  zol::QueueModalAction([](TCustomForm* form) {
    auto* e = static_cast<TEnvOptionsForm*>(form);
    e->UserIDmaskEdit->SetText("typed");
    e->EnhMeta->SetChecked(true);
    e->Cancelbtn->Click();
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "before");
  EXPECT_FALSE(f->EnhMeta->Checked());
  // The restart saves the old form first. If Cancel had left the typed text in the field, it would
  // reach the store here.
  f = Restart();
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "before");
  EXPECT_FALSE(f->EnhMeta->Checked());
}

TEST_F(EnvOptionsTest, ShowingReadsWhatAnotherPartOfTheSystemStored) {
  TEnvOptionsForm* f = Start();
  // Stored behind the back of a form that has already loaded, whose field still holds the login
  // name.
  Reg->WriteString("UserName", "confirmed name"); // e.g. the start-up user dialog
  // Even a cancelled dialog ends with the new name, so the values are read again on showing, and
  // Cancel goes back to that reading rather than to the one at start-up.
  zol::QueueDialogAnswer(mrCancel);
  f->ShowModal();
  EXPECT_EQ(f->UserNamemaskEdit->Text(), "confirmed name");
}

TEST_F(EnvOptionsTest, AStoredExtensionThatIsNoItemShowsAndStoresMxl) {
  for (const char* stored : {"txt", "", "mdl"}) {
    // No form exists at this point in any round, since the last one is freed at the end of the
    // loop. Restart therefore has nothing to save over this value.
    Reg->WriteString("DefProjFileExt", stored);
    TEnvOptionsForm* f = Restart();
    EXPECT_EQ(f->DefProjFileExtComboBoxFld->Text(), "mxl") << stored;
    EXPECT_EQ(f->DefProjFileExtComboBoxFld->ItemIndex(), 0) << stored;
    // Saving replaces the unusable extension in the store, so it is put right after one run and
    // not merely hidden in the display.
    FreeEnvOptionsForm();
    EXPECT_EQ(Reg->ReadString("DefProjFileExt", ""), "mxl") << stored;
  }
}

TEST_F(EnvOptionsTest, AStoredIntervalOutsideTheFieldsRangeIsBroughtInsideWithoutAMessage) {
  const struct {
    int32_t Stored;
    // The value the field must show: 200000 comes down to the upper limit 99999, -3 goes up to 0,
    // and the limit itself and 7 stay as they are.
    Extended Shown;
  } cases[] = {{200000, 99999}, {-3, 0}, {99999, 99999}, {7, 7}};
  for (const auto& c : cases) {
    // Must come before the write. Freed after it, the form of the previous round would store its
    // own interval over the case under test.
    FreeEnvOptionsForm(); // which saves its own interval
    Reg->WriteInteger("SaveMinutesInterval", c.Stored);
    TEnvOptionsForm* f = Start();
    EXPECT_EQ(f->SaveIntervalNumFld->Value(), c.Shown) << c.Stored;
  }
  // Stored values are corrected silently, unlike typed ones, which the next test shows to raise a
  // message.
  EXPECT_TRUE(zol::DialogLog().empty());
}

TEST_F(EnvOptionsTest, TheIntervalRefusesTypedInputOutsideItsRange) {
  TEnvOptionsForm* f = Start();
  f->AutoSaveEnabledCheckFld->SetChecked(true);
  // One above the upper limit of 99999, the smallest whole number that must be refused.
  f->SaveIntervalNumFld->SetText("100000");
  EXPECT_FALSE(f->SaveIntervalNumFld->UpdateValue(true));
  // A refused input leaves the last valid value in place, here the default 0; it is not cut down
  // to 99999 as a stored value would be.
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 0);
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::LastDialogText(),
            "Value of SaveIntervalNumFld (=100000), form EnvOptionsForm must be between 0 and "
            "99999");
}

TEST_F(EnvOptionsTest, MachineWideAlwaysConfirmUserIDOverridesTheUsersChoice) {
  // The user's own choice is stored as off, so a true read back later can come only from the
  // machine-wide rule.
  Reg->WriteBool("ConfirmUserID", false);
  Reg_local_machine->WriteBool("AlwaysConfirmUserID", true);
  TEnvOptionsForm* f = Start();
  // Read before any save of the form: the rule is written into the user's store as the form
  // starts, so code that looks only at Reg sees it too.
  EXPECT_TRUE(Reg->ReadBool("ConfirmUserID", false)); // already at start-up
  EXPECT_TRUE(f->ConfirmUserIDCheckBox->Checked());
  EXPECT_FALSE(f->ConfirmUserIDCheckBox->Visible());
  // Reverting every option cannot undo the machine's rule.
  f->RevertAllBtn->Click();
  EXPECT_TRUE(f->ConfirmUserIDCheckBox->Checked());
  FreeEnvOptionsForm();
  EXPECT_TRUE(Reg->ReadBool("ConfirmUserID", false));
}

TEST_F(EnvOptionsTest, MachineWideStrictCaseControlFixesAndLocksTheCaseManagementOptions) {
  // The user's store gets the opposite of what strict control demands, so each option checked
  // below as forced must have been changed by the lock. AllowCopyPasteOutsideParenTCheckFld is the
  // exception and keeps its stored value.
  Reg->WriteBool("CaseInputInConfigs", true);
  Reg->WriteBool("ODInputinDPcases", true);
  Reg->WriteBool("DPInputinODcases", true);
  Reg->WriteBool("CaseEditNoCaseType", true);
  Reg->WriteBool("AllowCopyToParent", true);
  Reg->WriteBool("AllowCopyCaseToConfigParent", true);
  Reg->WriteBool("DeleteUnusedTransientInputs", false);
  Reg->WriteBool("AllowCopyPasteOutsideParenTCheckFld", true);
  Reg_local_machine->WriteBool("StrictCaseControl", true);

  TEnvOptionsForm* f = Start();
  // In force from start-up: other units read these fields without the
  // dialog ever being shown.
  EXPECT_FALSE(f->CaseInputinConfigsCheckBox->Checked());
  EXPECT_FALSE(f->ODInputinDPcasesCheckBox->Checked());
  EXPECT_FALSE(f->DPInputinODPcasesCheckBox->Checked());
  EXPECT_FALSE(f->CaseEditNoCaseTypeCheckBox->Checked());
  EXPECT_FALSE(f->AllowCopyToParenTCheckFld->Checked());
  EXPECT_FALSE(f->AllowCopyCaseToConfigParenTCheckFld->Checked());
  // The one forced option of this group that goes on instead of off; it was stored as false above.
  EXPECT_TRUE(f->DeleteUnusedTransientInputsCheckBox->Checked());
  EXPECT_TRUE(f->UseCaseMgmnTCheckFld->Checked());
  EXPECT_TRUE(f->AllowCopyPasteOutsideParenTCheckFld->Checked()); // not forced, only locked

  zol::QueueModalAction([](TCustomForm* form) {
    auto* e = static_cast<TEnvOptionsForm*>(form);
    EXPECT_TRUE(e->StrictCaseControlLabel->Visible());
    EXPECT_TRUE(e->StrictCaseControlLabel->Enabled());
    EXPECT_EQ(e->StrictCaseControlLabel->Caption(),
              "Case control options not accessible in this ZOL version! ");
    EXPECT_TRUE(e->StrictCaseControlLabel->Font()->Style().Contains(fsItalic));
    e->PageControl->SetActivePage(e->CaseMgmntTab);
    // A sample of the locked controls, among them the box whose value is not forced and the log
    // options.
    for (TControl* c : std::initializer_list<TControl*>{
             e->AccessOptionsGroupBox, e->CaseInputinConfigsCheckBox,
             e->AllowCopyPasteOutsideParenTCheckFld, e->DeleteUnusedTransientInputsCheckBox,
             e->CfgCaseLogOptionsRadioGrp})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    // A user cannot click a locked box; set from code, the lock puts it back.
    EXPECT_FALSE(zol::ClickControl(e->CaseInputinConfigsCheckBox));
    e->CaseInputinConfigsCheckBox->SetChecked(true);
    e->DeleteUnusedTransientInputsCheckBox->SetChecked(false);
    e->OKbtn->Click();
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  // The fallbacks are again the opposite of what is expected. OK writes the forced values over the
  // user's earlier choices, so lifting the lock later does not bring those back.
  EXPECT_FALSE(Reg->ReadBool("CaseInputInConfigs", true));
  EXPECT_FALSE(Reg->ReadBool("ODInputinDPcases", true));
  EXPECT_FALSE(Reg->ReadBool("DPInputinODcases", true));
  EXPECT_FALSE(Reg->ReadBool("CaseEditNoCaseType", true));
  EXPECT_FALSE(Reg->ReadBool("AllowCopyToParent", true));
  EXPECT_FALSE(Reg->ReadBool("AllowCopyCaseToConfigParent", true));
  EXPECT_TRUE(Reg->ReadBool("DeleteUnusedTransientInputs", false));
  EXPECT_TRUE(Reg->ReadBool("UseCaseMgmnt", false));

  // Without the machine's lock the tab is free again.
  Reg_local_machine->DeleteValue("StrictCaseControl");
  zol::QueueModalAction([](TCustomForm* form) {
    auto* e = static_cast<TEnvOptionsForm*>(form);
    e->PageControl->SetActivePage(e->CaseMgmntTab);
    EXPECT_FALSE(e->StrictCaseControlLabel->Visible());
    EXPECT_TRUE(e->AccessOptionsGroupBox->Enabled());
    EXPECT_TRUE(e->CfgCaseLogOptionsRadioGrp->Enabled());
    EXPECT_TRUE(zol::ClickControl(e->CaseInputinConfigsCheckBox));
    EXPECT_TRUE(e->CaseInputinConfigsCheckBox->Checked());
  });
  // The action above presses no button, so this queued answer is what closes the dialog.
  zol::QueueDialogAnswer(mrOk);
  f->ShowModal();
  EXPECT_TRUE(Reg->ReadBool("CaseInputInConfigs", false));
}

// Switches boxes inside the shown dialog and checks after each step that the dependent controls
// follow at once, without the dialog being reopened.
TEST_F(EnvOptionsTest, ControlsFollowTheBoxesTheyDependOn) {
  TEnvOptionsForm* f = Start();
  zol::QueueModalAction([](TCustomForm* form) {
    auto* e = static_cast<TEnvOptionsForm*>(form);
    // Alternative session folder.
    EXPECT_FALSE(e->AlternativeSessionDirEdit->Enabled());
    EXPECT_FALSE(e->AlternativeSessionDirBrowseBtn->Enabled());
    e->UseAlternativeSessionDirCheckBox->SetChecked(true);
    EXPECT_TRUE(e->AlternativeSessionDirEdit->Enabled());
    EXPECT_TRUE(e->AlternativeSessionDirBrowseBtn->Enabled());
    // The start-up folder only while the last folder is not used.
    EXPECT_TRUE(e->StdModelPath->Enabled());
    // The dependency runs the other way here: switching this box on disables the folder field and
    // its button.
    e->UseLastMdlPath->SetChecked(true);
    EXPECT_FALSE(e->StdModelPath->Enabled());
    EXPECT_FALSE(e->StdModelPathBrowseBtn->Enabled());
    // Update frequency.
    EXPECT_FALSE(e->UpdateFreqRadioGroup->Enabled());
    e->CheckForUpdateCheckFld->SetChecked(true);
    EXPECT_TRUE(e->UpdateFreqRadioGroup->Enabled());
    // Auto save.
    for (TControl* c :
         std::initializer_list<TControl*>{e->SaveIntervalNumFld, e->AutoSaveAltDirCheckBox,
                                          e->AutoSaveAltDirEdit, e->AutoSaveAltDirBrowseBtn})
      EXPECT_FALSE(c->Enabled()) << c->Name();
    e->AutoSaveEnabledCheckFld->SetChecked(true);
    EXPECT_TRUE(e->SaveIntervalNumFld->Enabled());
    EXPECT_TRUE(e->AutoSaveAltDirBrowseBtn->Enabled());
    // Copying a case to its parent configuration needs copying to the parent
    // and case input in configurations; without them it is off.
    EXPECT_FALSE(e->AllowCopyCaseToConfigParenTCheckFld->Enabled());
    e->CaseInputinConfigsCheckBox->SetChecked(true);
    EXPECT_TRUE(e->AllowCopyCaseToConfigParenTCheckFld->Enabled());
    e->AllowCopyCaseToConfigParenTCheckFld->SetChecked(true);
    // Taking away one of the two conditions is enough. The dependent box is also unchecked, not
    // just greyed, so a disabled option cannot stay in force.
    e->AllowCopyToParenTCheckFld->SetChecked(false);
    EXPECT_FALSE(e->AllowCopyCaseToConfigParenTCheckFld->Enabled());
    EXPECT_FALSE(e->AllowCopyCaseToConfigParenTCheckFld->Checked());
    // The access options need case management.
    EXPECT_TRUE(e->AccessOptionsGroupBox->Enabled());
    e->UseCaseMgmnTCheckFld->SetChecked(false);
    EXPECT_FALSE(e->AccessOptionsGroupBox->Enabled());
    e->Cancelbtn->Click();
  });
  f->ShowModal();
}

TEST_F(EnvOptionsTest, RevertButtonsBringBackTheValuesLoadedAtStartUp) {
  // Each of the four values differs from its default, so the test can tell a return to the loaded
  // values from a return to the defaults. MDLsave, for one, is on by default but must come back as
  // off.
  Reg->WriteBool("IntroSound", true);
  Reg->WriteString("UserID", "someone");
  Reg->WriteInteger("SaveMinutesInterval", 40);
  Reg->WriteBool("MDLsave", false);
  TEnvOptionsForm* f = Start();
  f->IntroSoundCheckBox->SetChecked(false);
  f->UserIDmaskEdit->SetText("other");
  f->SaveIntervalNumFld->SetValue(20);
  f->MDLsaveCheckBox->SetChecked(true);
  // The visible tab only: the General tab.
  f->RevertToDefaultBtn->Click();
  EXPECT_TRUE(f->IntroSoundCheckBox->Checked());
  EXPECT_EQ(f->UserIDmaskEdit->Text(), "someone");
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 20);
  EXPECT_TRUE(f->MDLsaveCheckBox->Checked());
  // Every tab, hidden fields included.
  f->RevertAllBtn->Click();
  EXPECT_EQ(f->SaveIntervalNumFld->Value(), 40);
  EXPECT_FALSE(f->MDLsaveCheckBox->Checked());
}

TEST_F(EnvOptionsTest, ProjectFileDialogsTakeTheFilterAndTheDefaultExtension) {
  struct FakeDlg {
    std::string Filter, DefaultExt;
    int FilterIndex = 0;
  } dlg;
  TEnvOptionsForm* f = Start();
  f->DefProjFileExtComboBoxFld->SetItemIndex(1);
  f->SetProjectFileDlgProperties(&dlg);
  EXPECT_EQ(dlg.Filter, "ZOL Project file [*.mxl]|*.mxl|ZOL Project file [*.xml]|*.xml|ZOL Model "
                        "file [*.mdl]|*.mdl|All files [*.*]|*.*");
  EXPECT_EQ(dlg.DefaultExt, "xml");
  // Filter positions count from 1 and list positions from 0, so item 1, "xml", selects the second
  // filter, *.xml.
  EXPECT_EQ(dlg.FilterIndex, 2);
}

TEST_F(EnvOptionsTest, BrowsingForAFolderWritesItBackWithATrailingDelimiter) {
  TEnvOptionsForm* f = Start();
  // The browse button is enabled only while this box is on.
  f->UseAlternativeSessionDirCheckBox->SetChecked(true);
  const std::string before = f->AlternativeSessionDirEdit->Text();
  zol::QueueFileName("/srv/sessions");
  f->AlternativeSessionDirBrowseBtn->Click();
  EXPECT_EQ(f->AlternativeSessionDirEdit->Text(), "/srv/sessions/");
  // An empty name plays the user who closes the folder dialog without choosing. The field must
  // keep its text and not be emptied.
  zol::QueueFileName(""); // cancelled
  f->AlternativeSessionDirBrowseBtn->Click();
  EXPECT_EQ(f->AlternativeSessionDirEdit->Text(), "/srv/sessions/");
  // Makes sure the default folder was not already the expected one, in which case the first check
  // would prove nothing.
  EXPECT_NE(before, "/srv/sessions/");
}

TEST_F(EnvOptionsTest, CheckForUpdateRecordsTheTimeAndReportsNoUpdate) {
  TEnvOptionsForm* f = Start();
  const TDateTime before = Now();
  f->CheckForUpdateButton->Click(); // no update check in this build: nothing to say
  // A TDateTime counts days, so 1.0 / 86400 is one second. The allowance covers a fraction of a
  // second lost in storing the time.
  EXPECT_GE(Reg->ReadDateTime("UpdateTimeStamp", 0), before - 1.0 / 86400);
  EXPECT_TRUE(zol::DialogLog().empty());
  // With a hook that reports no update, the same button now has a result to show, and exactly one
  // message appears.
  EnvUpdateCheck = [] { return ucNoUpdate; };
  f->CheckForUpdateButton->Click();
  ASSERT_EQ(zol::DialogLog().size(), 1u);
  EXPECT_EQ(zol::DialogLog()[0].Text, "Currently, there are no updates available.");
  EXPECT_EQ(zol::DialogLog()[0].Type, mtInformation);
  EXPECT_EQ(zol::DialogLog()[0].HelpContext, 314000);
}

TEST_F(EnvOptionsTest, WithoutASettingsStoreTheDefaultsHoldAndNothingIsWritten) {
  // The store goes before the form starts, so both loading and saving have to cope with a null
  // Reg.
  holder_.reset();
  ASSERT_EQ(Reg, nullptr);
  TEnvOptionsForm* f = Start();
  EXPECT_TRUE(f->MDLsaveCheckBox->Checked());
  EXPECT_EQ(f->UserNamemaskEdit->Text(), LoginName());
  FreeEnvOptionsForm();
  EXPECT_FALSE(FileExists(TRegistry::HiveFileName(rhCurrentUser)));
}

TEST_F(EnvOptionsTest, AFormThatNeverReadTheOptionsDoesNotOverwriteThem) {
  Reg->WriteBool("IntroSound", true);
  // Built without completing its construction, the form never loaded.
  delete new TEnvOptionsForm(nullptr);
  // The destructor would normally save. Here the fields hold nothing that was loaded, and saving
  // them would replace the user's options with the form's initial state.
  EXPECT_TRUE(Reg->ReadBool("IntroSound", false));
}

} // namespace

// What a user can press in the dialog, as a table: each button is found by
// its caption on the tab that holds it and pressed, one effect each; the
// dialog is shown to offer nothing else. The three "Add" buttons of the
// security markings are bound to no data and do nothing; "&Help" is left
// out with the help files (README).
TEST_F(EnvOptionsTest, EveryButtonIsFoundByItsCaptionAndPressed) {
  using zol::test::TCaptionFinder;
  Reg->WriteBool("IntroSound", true);
  Reg->WriteInteger("SaveMinutesInterval", 40);
  TEnvOptionsForm* f = Start();
  // One button press: Query is the caption path from the tab or panel down to the button, Before
  // sets the state up, and Check looks at the effect.
  struct TRow {
    const char* Query;
    std::function<void()> Before, Check;
  };
  // Builds the row for one folder button. The inner lambdas copy their captures because they run
  // long after this call has returned, when its parameters are gone.
  auto browse = [&](TCheckFld* enabling, TCustomEdit* edit, const char* folder) {
    return TRow{folder,
                [=] {
                  // The box must be on for the session and autosave folders but off for the
                  // start-up folder, which is enabled only while the last folder is not used. The
                  // comparison gives true for the first two and false for UseLastMdlPath.
                  enabling->SetChecked(enabling != f->UseLastMdlPath);
                  zol::test::ShowPagesOf(edit);
                  zol::QueueFileName(folder);
                },
                [=] { EXPECT_EQ(edit->Text(), std::string(folder) + "/"); }};
  };
  std::vector<TRow> rows = {
      {"BottomButtonsPanel > Revert To Default",
       [&] {
         // This button works on the active tab, so the General tab is brought to the front first.
         f->PageControl->SetActivePage(f->GeneralTab);
         f->IntroSoundCheckBox->SetChecked(false);
         f->SaveIntervalNumFld->SetValue(20);
       },
       [&] {
         EXPECT_TRUE(f->IntroSoundCheckBox->Checked());
         EXPECT_EQ(f->SaveIntervalNumFld->Value(), 20); // another tab
       }},
      {"BottomButtonsPanel > Revert All", [&] { f->SaveIntervalNumFld->SetValue(20); },
       [&] { EXPECT_EQ(f->SaveIntervalNumFld->Value(), 40); }},
      {"PageControl > GeneralTab > LatestVersionGroupBox > Check for update now",
       [&] {
         // Emptied so that the count of one below refers to this press alone.
         zol::ClearDialogLog();
         EnvUpdateCheck = [] { return ucNoUpdate; };
       },
       [&] {
         ASSERT_EQ(zol::DialogLog().size(), 1u);
         EXPECT_EQ(zol::DialogLog()[0].Text, "Currently, there are no updates available.");
       }},
  };
  // The Query of these rows holds the folder and serves only to label a failure; the button itself
  // comes from the list below.
  const std::vector<TRow> browseRows = {
      browse(f->UseAlternativeSessionDirCheckBox, f->AlternativeSessionDirEdit, "/srv/sessions"),
      browse(f->UseLastMdlPath, f->StdModelPath, "/srv/projects"),
      browse(f->AutoSaveEnabledCheckFld, f->AutoSaveAltDirEdit, "/srv/autosave")};
  // Paired with browseRows by position, so both lists must keep the same order.
  const std::vector<TButton*> browseButtons = {
      f->AlternativeSessionDirBrowseBtn, f->StdModelPathBrowseBtn, f->AutoSaveAltDirBrowseBtn};
  // The captures by reference hold because the action runs inside the ShowModal call below, while
  // the locals still exist.
  zol::QueueModalAction([&](TCustomForm*) {
    TCaptionFinder finder(f);
    EXPECT_TRUE(zol::test::EveryPathNamed(
        finder.ButtonsAndItemsOnEveryPage(),
        {"BottomButtonsPanel > Revert To Default", "BottomButtonsPanel > Revert All",
         "PageControl > GeneralTab > LatestVersionGroupBox > Check for update now",
         "PageControl > FilesTab > ProjectsGroupBox > ...", "PageControl > SecurityTab > Add",
         "BottomButtonsPanel > OK", "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
    for (const TRow& r : rows) {
      SCOPED_TRACE(r.Query);
      r.Before();
      // A failed ASSERT leaves only this lambda, so the remaining rows are skipped but the test
      // function itself goes on after ShowModal.
      ASSERT_TRUE(finder.Fire(r.Query));
      r.Check();
    }
    // The three "..." share their caption: each is pressed as the button
    // beside its folder field.
    for (size_t i = 0; i < browseRows.size(); ++i) {
      SCOPED_TRACE(browseRows[i].Query);
      browseRows[i].Before();
      ASSERT_TRUE(finder.FireOn(browseButtons[i], "..."));
      browseRows[i].Check();
    }
    // The name lists' "Add" buttons are bound to no data: they are connected
    // to nothing, and pressing one adds nothing.
    for (const char* list : {"Classifications", "Codewords", "Caveats"}) {
      SCOPED_TRACE(list);
      // The name is put together from the list's name: "Classifications" gives
      // AddClassificationsBtn here and ClassificationsListBox below.
      auto* add = dynamic_cast<TButton*>(f->FindComponent(std::string("Add") + list + "Btn"));
      ASSERT_NE(add, nullptr);
      zol::test::ShowPagesOf(add);
      // The button can be reached by the user although it has no handler and no action, so the
      // press that follows is a real possibility.
      EXPECT_TRUE(zol::Reachable(add));
      EXPECT_FALSE(static_cast<bool>(add->OnClick));
      EXPECT_EQ(add->Action(), nullptr);
      add->Click();
      auto* names = dynamic_cast<TListBox*>(f->FindComponent(std::string(list) + "ListBox"));
      ASSERT_NE(names, nullptr);
      EXPECT_EQ(names->Items()->Count(), 0);
    }
    // OK stores what the dialog shows.
    f->IntroSoundCheckBox->SetChecked(false);
    ASSERT_TRUE(finder.Fire("OK"));
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_FALSE(Reg->ReadBool("IntroSound", true));
  // Cancel brings back what the dialog opened with.
  zol::QueueModalAction([&](TCustomForm*) {
    f->IntroSoundCheckBox->SetChecked(true);
    ASSERT_TRUE(TCaptionFinder(f).Fire("Cancel"));
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  // The second showing opened with the value that OK had stored, false, and Cancel returns to
  // that, not to the true of start-up.
  EXPECT_FALSE(f->IntroSoundCheckBox->Checked());
  EXPECT_FALSE(Reg->ReadBool("IntroSound", true));
}
