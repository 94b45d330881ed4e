// The general options: designed values and the two fields that start from
// the environment options, the state rules and texts of the Input tab, OK
// with a changed unit system, the revert buttons and the read-only lock in
// the field XML.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CaptionFinder.h"
#include "OptionFormsTestModel.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/XmlDoc.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/options/QZReg.h"

using optionforms_test::TOptionsTestModel;

namespace {

// Ties a component name, as FindComponent takes it, to the state that "Revert All" gives the box.
// A row says nothing of how a new form starts: a field taken from the environment options can open
// in the other state.
struct CheckRow {
  const char* Field;
  bool Designed;
};
// Every check box with its designed value (AutoDesReset and
// CalcMapSFsinDPcases start otherwise, see below).
const CheckRow kChecks[] = {
    {"ShowAlternativeStation", false},
    {"ConfirmGridRowDel", false},
    {"ConfirmTableRowDel", false},
    {"ShowStStTableSaveDlg", true},
    {"ShowTransTableSaveDlg", true},
    {"ShowZOLReportEditorSaveDlg", true},
    {"DPresetCheckFld", false},
    {"DPresetConfirmCheckFld", true},
    {"AutoInitODCheckFld", true},
    {"CalcMapSFsinDPcases", false},
    {"AutoDesReset", true},
    {"ConfirmDPpriortoDP", false},
    {"ReinitModelCaseTypeChangedCheckFld", true},
    {"WarnIfNotLinkedCheckFld", true},
    {"WarnForDeprecatedCompsCheckFld", true},
    {"PreserveOrgInputDataCheckFld", true},
    {"EnforceXmlMapNameCheckFld", true},
    {"WarnOnDeleteEmbedMapCheckFld", true},
    {"NoMdlSaveDlgCheckFld", false},
    {"ReadOnlyCheckFld", false},
};

// The name has to be that of a check box on the form. EXPECT_NE reports a miss with the name but
// does not stop the test, and the callers use the returned pointer at once.
TCheckFld* CheckOf(TGenOptions* f, const char* name) {
  auto* c = dynamic_cast<TCheckFld*>(f->FindComponent(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Each test gets its own model and makes its forms with that model as owner. The members go in
// reverse order, so the model is destroyed while the dialog scope still stands.
class GenOptionsTest : public ::testing::Test {
protected:
  GenOptionsTest() : model_(std::make_unique<TOptionsTestModel>()) {}
  // Runs before any member is destroyed. Freeing the environment form here covers a test that
  // stops before its own call, and a queued action must not outlive the test, since such actions
  // capture this or locals of the test body.
  ~GenOptionsTest() override {
    FreeEnvOptionsForm();
    zol::ClearModalActions();
  }
  // The model is passed as owner, so tests keep the plain pointer and do not delete the form. A
  // second call makes a further form; it does not reset the first one.
  TGenOptions* NewForm() { return NewComponent<TGenOptions>(model_.get()); }

  zol::test::DialogScope dialogs_;
  std::unique_ptr<TOptionsTestModel> model_;
};

TEST_F(GenOptionsTest, ANewModelStartsWithTheDesignedValuesExceptTheTwoTakenFromTheEnvironment) {
  TGenOptions* f = NewForm();
  for (const CheckRow& row : kChecks) {
    const std::string name = row.Field;
    // Case management is on, so no automatic reset; the project default is off.
    const bool expected = name == "AutoDesReset" ? false : row.Designed;
    EXPECT_EQ(CheckOf(f, row.Field)->Checked(), expected) << row.Field;
  }
  // Index 0 is "SI" and index 1 "Imperial", in the order of the item text. The text ends each item
  // with CR LF, the last one too.
  EXPECT_EQ(f->UnitSystemRGrpFld->ItemIndex(), 0);
  EXPECT_EQ(f->UnitSystemRGrpFld->Items()->Text(), "SI\r\nImperial\r\n");
  EXPECT_EQ(f->IDstr(), "General Options");
  EXPECT_EQ(f->HelpContext(), 25041);
  EXPECT_FALSE(f->WarnForDeprecatedCompsCheckFld->Visible());
  EXPECT_FALSE(f->EnforceXmlMapNameCheckFld->Visible());
  EXPECT_FALSE(f->NoMdlSaveDlgCheckFld->Visible());
  EXPECT_EQ(f->ReadOnlyCheckFld->TagXML(), 101);

  // "Revert All" returns the designed values, AutoDesReset on included.
  f->RevertAllBtn->Click();
  // The same table is compared without the exception made above. AutoDesReset goes from off in the
  // first loop to on here, which shows that the revert uses the designed value and not the one the
  // form started with.
  for (const CheckRow& row : kChecks)
    EXPECT_EQ(CheckOf(f, row.Field)->Checked(), row.Designed) << row.Field;
}

TEST_F(GenOptionsTest, TheFormIsCreatedByItsClassName) {
  // The factory returns the base type, hence the cast. The unique_ptr deletes the form at the end
  // of the test body, before the fixture gives up the model.
  std::unique_ptr<TComponent> byName(CreateByClassName("TGenOptions", model_.get()));
  auto* f = dynamic_cast<TGenOptions*>(byName.get());
  ASSERT_NE(f, nullptr);
  // AutoDesReset is designed on, so finding it off shows that a form made by class name also takes
  // its start from the environment options.
  EXPECT_FALSE(f->AutoDesReset->Checked());
  EXPECT_TRUE(f->PreserveOrgInputDataCheckFld->Checked());
}

TEST_F(GenOptionsTest, TheEnvironmentOptionsGiveTheStartingValues) {
  // Options stored earlier could change the starting values, so the hive files are deleted before
  // the store holder and the environment form are made.
  for (TRegistryHive hive : {rhCurrentUser, rhLocalMachine})
    DeleteFile(TRegistry::HiveFileName(hive));
  TSettingsStoreHolder stores;
  TEnvOptionsForm* env = CreateEnvOptionsForm(nullptr);
  // Case management has not been touched yet and counts as on, so the first form has AutoDesReset
  // off while the map option follows the box set here.
  env->PD_CalcMapSFsinDPcases->SetChecked(true);
  TGenOptions* f = NewForm();
  EXPECT_TRUE(f->CalcMapSFsinDPcases->Checked());
  EXPECT_FALSE(f->AutoDesReset->Checked());
  env->PD_CalcMapSFsinDPcases->SetChecked(false);
  env->UseCaseMgmnTCheckFld->SetChecked(false);
  // The environment options give starting values, so the changed settings are checked on a new
  // form. With case management off, AutoDesReset now starts on: the two are opposites.
  f = NewForm();
  EXPECT_FALSE(f->CalcMapSFsinDPcases->Checked());
  EXPECT_TRUE(f->AutoDesReset->Checked());
  // The environment form was made without an owner, so it is freed by hand, and while the local
  // store holder still exists.
  FreeEnvOptionsForm();
}

// Case control overrides the transient flag: the last row has Transient on and still gets the
// hidden series texts. It differs from the design row in that its buttons are disabled.
TEST_F(GenOptionsTest, TheInputTabSpeaksOfTheSeriesInputsOfTheFocusedCase) {
  const struct {
    const char* Case;
    bool StStSeries, Transient, CaseControl;
    const char* Group;
    const char* Activate;
    const char* Deactivate;
    bool ButtonsEnabled;
  } cases[] = {
      {"design", false, false, false, "(Hidden) Series Input Data", "Activate all series inputs",
       "De-activate all series inputs", true},
      {"st.st. series", true, false, false, "Steady State Series Input Data",
       "Activate all series inputs", "De-activate all series inputs", true},
      {"transient", false, true, false, "Transient Input Data", "Activate all transient inputs",
       "De-activate all transient inputs", true},
      {"transient, case control", false, true, true, "(Hidden) Series Input Data",
       "Activate all series inputs", "De-activate all series inputs", false},
  };
  // One form goes through all the rows, so each update must also undo the texts of the row before.
  // After "transient", for example, the last row has to return to "Activate all series inputs".
  TGenOptions* f = NewForm();
  for (const auto& c : cases) {
    model_->StStSeries = c.StStSeries;
    model_->Transient = c.Transient;
    model_->CaseControl = c.CaseControl;
    // The flags are set on the model behind the form's back, so the form has to be told to read
    // them again before its captions are compared.
    f->UpdateControlStates();
    EXPECT_EQ(f->SeriesInputGroupBox->Caption(), c.Group) << c.Case;
    EXPECT_EQ(f->ActivateAllSeriesInputBtn->Caption(), c.Activate) << c.Case;
    EXPECT_EQ(f->DeactivateAllSeriesInputBtn->Caption(), c.Deactivate) << c.Case;
    EXPECT_EQ(f->ActivateAllSeriesInputBtn->Enabled(), c.ButtonsEnabled) << c.Case;
    EXPECT_EQ(f->DeactivateAllSeriesInputBtn->Enabled(), c.ButtonsEnabled) << c.Case;
  }
}

TEST_F(GenOptionsTest, TheInputTabShowsAndSwitchesTheStatesOfTheModel) {
  TGenOptions* f = NewForm();
  // The word "Transient" in the expected series texts depends on this flag. The deterioration
  // texts have no such word.
  model_->Transient = true;
  const struct {
    int State;
    const char* Series;
    const char* Deterioration;
  } states[] = {
      {0, "All Transient input DE-activated", "All deterioration DE-activated"},
      {1, "All Transient input ACTIVATED", "All deterioration ACTIVATED"},
      {2, "Transient input PARTLY activated", "Deterioration PARTLY activated"},
  };
  // Both states get the same number in each round, so one row checks the two labels: 0 is all off,
  // 1 all on and 2 partly on.
  for (const auto& s : states) {
    model_->TransInputState = model_->DeteriorationState = s.State;
    f->UpdateControlStates();
    EXPECT_EQ(f->SeriesInputStatusLabel->Caption(), s.Series);
    EXPECT_EQ(f->DeteriorationStatusLabel->Caption(), s.Deterioration);
  }

  // Starting from "partly" makes either button change its label. UpdateControlStates is not called
  // after the clicks below, so the new captions show that the buttons refresh the labels
  // themselves.
  model_->TransInputState = model_->DeteriorationState = 2;
  f->ActivateAllSeriesInputBtn->Click();
  EXPECT_EQ(f->SeriesInputStatusLabel->Caption(), "All Transient input ACTIVATED");
  f->DeactivateDeteriorationBtn->Click();
  EXPECT_EQ(f->DeteriorationStatusLabel->Caption(), "All deterioration DE-activated");
  f->DeactivateAllSeriesInputBtn->Click();
  f->ActivateDeteriorationBtn->Click();
  f->ClearDeteriorationBtn->Click();
  // The model logs one entry for each click in order. Comparing the whole list also catches a
  // click that switches twice or reaches the wrong group.
  EXPECT_EQ(model_->Switches,
            (std::vector<std::string>{"series on", "deterioration off", "series off",
                                      "deterioration on", "clear"}));
}

TEST_F(GenOptionsTest, StateRulesOfTheDesignPointResetAndTheAlternativeStation) {
  TGenOptions* f = NewForm();
  // The action must be queued before ShowModal, which runs it while the dialog is open. It ends by
  // pressing Cancel, which gives ShowModal its result.
  zol::QueueModalAction([this](TCustomForm* form) {
    auto* g = static_cast<TGenOptions*>(form);
    // Without the output option, no alternative station in the window.
    EXPECT_FALSE(g->ShowAlternativeStation->Enabled());
    EXPECT_FALSE(g->DPresetConfirmCheckFld->Enabled());
    // The tab with the check boxes is brought to the front before they are clicked, as a user
    // would have to do.
    g->PageControl->SetActivePage(g->InitializationTab);
    EXPECT_TRUE(zol::ClickControl(g->DPresetCheckFld));
    EXPECT_TRUE(g->DPresetConfirmCheckFld->Enabled());
    // The confirmation is designed on, so this click takes it off. Without that, the check below
    // that it is switched on again would prove nothing.
    EXPECT_TRUE(zol::ClickControl(g->DPresetConfirmCheckFld));
    EXPECT_FALSE(g->DPresetConfirmCheckFld->Checked());
    // Switching the reset off switches the confirmation on and disables it.
    EXPECT_TRUE(zol::ClickControl(g->DPresetCheckFld));
    EXPECT_TRUE(g->DPresetConfirmCheckFld->Checked());
    EXPECT_FALSE(g->DPresetConfirmCheckFld->Enabled());
    model_->AltStation = true;
    g->PageControl->SetActivePage(g->CaseMgmntTab);
    // This box is clicked just to make the form work out its states again. The new model flag then
    // shows as an enabled ShowAlternativeStation, although that control was not clicked.
    EXPECT_TRUE(zol::ClickControl(g->PreserveOrgInputDataCheckFld));
    EXPECT_TRUE(g->ShowAlternativeStation->Enabled());
    g->Cancelbtn->Click();
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
}

TEST_F(GenOptionsTest, OkWithAChangedUnitSystemAsksTheModelWhichMaySendTheUserBack) {
  TGenOptions* f = NewForm();
  // Go back: the form stays open, and then the user cancels.
  model_->UnitsAnswer = mrCancel;
  zol::QueueModalAction([](TCustomForm* form) {
    auto* g = static_cast<TGenOptions*>(form);
    g->UnitSystemRGrpFld->SetItemIndex(1);
    g->OKbtn->Click();
    // A refused OK has to leave mrNone behind, otherwise the dialog would close with the units the
    // model turned down.
    EXPECT_EQ(g->ModalResult(), mrNone);
    g->Cancelbtn->Click();
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  // The group was set to 1 in the dialog, and Cancel puts it back to 0. The model was asked once,
  // under the name of the form, and no labels were redrawn.
  EXPECT_EQ(f->UnitSystemRGrpFld->ItemIndex(), 0);
  EXPECT_EQ(model_->UnitWarnings, std::vector<std::string>{"General Options"});
  EXPECT_EQ(model_->StationLabelRefreshes, 0);

  // Go on (OK or Ignore): accepted, and the station labels are redrawn.
  for (TModalResult answer : {mrOk, mrIgnore}) {
    model_->UnitsAnswer = answer;
    model_->UnitWarnings.clear();
    // Flips the choice so that each round is a real change: 0 to 1 with mrOk, then 1 back to 0
    // with mrIgnore. A fixed target would leave the second round unchanged and no question would
    // be asked.
    const int target = 1 - f->UnitSystemRGrpFld->ItemIndex();
    zol::QueueModalAction([target](TCustomForm* form) {
      auto* g = static_cast<TGenOptions*>(form);
      g->UnitSystemRGrpFld->SetItemIndex(target);
      g->OKbtn->Click();
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(f->UnitSystemRGrpFld->ItemIndex(), target);
    EXPECT_EQ(model_->UnitWarnings.size(), 1u);
  }
  // One refresh for each accepted OK of the loop; the cancelled dialog before it added none.
  EXPECT_EQ(model_->StationLabelRefreshes, 2);

  // An unchanged unit system asks nothing.
  model_->UnitWarnings.clear();
  zol::QueueModalAction([](TCustomForm* form) {
    auto* g = static_cast<TGenOptions*>(form);
    g->ConfirmDPpriortoDP->SetChecked(true);
    g->OKbtn->Click();
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_TRUE(model_->UnitWarnings.empty());
  // The refresh belongs to the accepted OK and not to the unit change: this round changed another
  // option, asked nothing and still raised the count from 2 to 3.
  EXPECT_EQ(model_->StationLabelRefreshes, 3);
}

TEST_F(GenOptionsTest, RevertToDefaultTouchesOnlyTheVisibleTab) {
  TGenOptions* f = NewForm();
  // The active page decides what "Revert To Default" covers, so it is chosen before the button is
  // pressed.
  f->PageControl->SetActivePage(f->OutputTab);
  f->ConfirmGridRowDel->SetChecked(true);
  f->ShowTransTableSaveDlg->SetChecked(false);
  f->ReadOnlyCheckFld->SetChecked(true);
  f->RevertToDefaultBtn->Click();
  EXPECT_FALSE(f->ConfirmGridRowDel->Checked());
  EXPECT_TRUE(f->ShowTransTableSaveDlg->Checked());
  EXPECT_TRUE(f->ReadOnlyCheckFld->Checked()); // on another tab
  // AutoDesReset starts off but is designed on, so a revert that strayed to its tab would show
  // here as a box switched on.
  EXPECT_FALSE(f->AutoDesReset->Checked());    // likewise
  f->RevertAllBtn->Click();
  EXPECT_FALSE(f->ReadOnlyCheckFld->Checked());
}

TEST_F(GenOptionsTest, ParentButtonsHandTheOptionSetToTheModel) {
  TGenOptions* f = NewForm();
  f->RevertToParentBtn->Click();
  f->CopyToParentBtn->Click();
  // The model logs the form pointers. Each list must hold this form once, so a button that calls
  // the wrong handler, or calls it twice, fails.
  EXPECT_EQ(model_->Reverted, std::vector<TFieldForm*>{f});
  EXPECT_EQ(model_->Copied, std::vector<TFieldForm*>{f});
}

TEST_F(GenOptionsTest, TheLockKeepsItsElementMarkedAndTheOptionSetRoundTrips) {
  TGenOptions* f = NewForm();
  // All four settings differ from the start of a new form, which has the three boxes off and the
  // units at 0. The values found after reading must therefore come from the XML.
  f->ReadOnlyCheckFld->SetChecked(true);
  f->UnitSystemRGrpFld->SetItemIndex(1);
  f->DPresetCheckFld->SetChecked(true);
  f->AutoDesReset->SetChecked(true);
  TXmlDocument doc;
  f->WriteToXML(doc.New("GenOptions"));
  // A check box is stored as an INumFld element with its component name in the ID attribute, so
  // that attribute is the way to find one field in the set.
  TXmlNode lock = doc.Root().NodeByAttribute("INumFld", "ID", "ReadOnlyCheckFld");
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock.HasAttribute("NoMND"));
  // The default "x" tells an empty attribute from an absent one: an absent one would give "x", and
  // the mark is expected to be there with no text.
  EXPECT_EQ(lock.AttributeByName("NoMND", "x"), "");
  EXPECT_FALSE(
      doc.Root().NodeByAttribute("INumFld", "ID", "DPresetCheckFld").HasAttribute("NoMND"));

  // A second model with a form of its own takes the set, so nothing can carry over from the form
  // that wrote it.
  TOptionsTestModel other;
  auto* g = NewComponent<TGenOptions>(&other);
  EXPECT_TRUE(g->ReadFromXML(doc.Root(), true));
  EXPECT_EQ(g->ReadResultCode, rrcOk);
  EXPECT_TRUE(g->ReadOnlyCheckFld->Checked());
  EXPECT_EQ(g->UnitSystemRGrpFld->ItemIndex(), 1);
  EXPECT_TRUE(g->DPresetCheckFld->Checked());
  EXPECT_TRUE(g->AutoDesReset->Checked());
  // Reading a set with the marked lock and changed units must not raise a dialog.
  EXPECT_TRUE(zol::DialogLog().empty());
}

} // namespace

// What a user can press in the dialog, as a table: each button is found by
// its caption on the tab that holds it and pressed, one effect each; the
// dialog is shown to offer nothing else but help (README: no help files).
TEST_F(GenOptionsTest, EveryButtonIsFoundByItsCaptionAndPressed) {
  using zol::test::TCaptionFinder;
  TGenOptions* f = NewForm();
  // The button captions follow the kind of case. The queries below name the transient ones, so the
  // flag has to be set before the dialog opens.
  model_->Transient = true;
  // Builds the check for one row. The inner lambda copies the pointer to the literal, because it
  // is called long after this call has returned. It looks at the last log entry, as the log grows
  // from row to row.
  auto switched = [&](const char* what) {
    return [this, what] {
      ASSERT_FALSE(model_->Switches.empty());
      EXPECT_EQ(model_->Switches.back(), what);
    };
  };
  // The rows depend on their order. A null Before means that the row goes on with the tab and the
  // state left by the row above: "Revert All", for instance, clears the lock that the "Revert To
  // Default" row set.
  const struct {
    const char* Query;
    std::function<void()> Before, Check;
  } rows[] = {
      {"PageControl > InputTab > SeriesInputGroupBox > Activate all transient inputs",
       [&] { f->PageControl->SetActivePage(f->InputTab); }, switched("series on")},
      {"PageControl > InputTab > SeriesInputGroupBox > De-activate all transient inputs", nullptr,
       switched("series off")},
      {"PageControl > InputTab > DeteriorationGroupBox > Activate in all components", nullptr,
       switched("deterioration on")},
      {"PageControl > InputTab > DeteriorationGroupBox > De-activate in all components", nullptr,
       switched("deterioration off")},
      {"PageControl > InputTab > DeteriorationGroupBox > Clear value in all components", nullptr,
       switched("clear")},
      {"BottomButtonsPanel > Revert To Default",
       [&] {
         f->PageControl->SetActivePage(f->OutputTab);
         f->ConfirmGridRowDel->SetChecked(true);
         f->ReadOnlyCheckFld->SetChecked(true);
       },
       [&] {
         EXPECT_FALSE(f->ConfirmGridRowDel->Checked());
         EXPECT_TRUE(f->ReadOnlyCheckFld->Checked()); // another tab
       }},
      {"BottomButtonsPanel > Revert All", nullptr,
       [&] { EXPECT_FALSE(f->ReadOnlyCheckFld->Checked()); }},
      {"PageControl > CaseMgmntTab > Revert to parent case/configuration",
       [&] { f->PageControl->SetActivePage(f->CaseMgmntTab); },
       [&] { EXPECT_EQ(model_->Reverted, std::vector<TFieldForm*>{f}); }},
      {"PageControl > CaseMgmntTab > Copy to parent case/configuration", nullptr,
       [&] { EXPECT_EQ(model_->Copied, std::vector<TFieldForm*>{f}); }},
  };
  zol::QueueModalAction([&](TCustomForm*) {
    TCaptionFinder finder(f);
    EXPECT_TRUE(zol::test::EveryPathNamed(
        finder.ButtonsAndItemsOnEveryPage(),
        {"PageControl > InputTab > SeriesInputGroupBox > Activate all transient inputs",
         "PageControl > InputTab > SeriesInputGroupBox > De-activate all transient inputs",
         "PageControl > InputTab > DeteriorationGroupBox > Activate in all components",
         "PageControl > InputTab > DeteriorationGroupBox > De-activate in all components",
         "PageControl > InputTab > DeteriorationGroupBox > Clear value in all components",
         "BottomButtonsPanel > Revert To Default", "BottomButtonsPanel > Revert All",
         "PageControl > CaseMgmntTab > Revert to parent case/configuration",
         "PageControl > CaseMgmntTab > Copy to parent case/configuration",
         "BottomButtonsPanel > OK", "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
    for (const auto& r : rows) {
      SCOPED_TRACE(r.Query);
      if (r.Before) r.Before();
      // A failed ASSERT inside a lambda leaves that lambda and not the whole test, so the
      // remaining rows are skipped while the checks after ShowModal still run.
      ASSERT_TRUE(finder.Fire(r.Query));
      r.Check();
    }
    // OK hands the station labels to the model.
    ASSERT_TRUE(finder.Fire("OK"));
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(model_->StationLabelRefreshes, 1);
  // Cancel brings back what the dialog opened with.
  zol::QueueModalAction([&](TCustomForm*) {
    f->ConfirmGridRowDel->SetChecked(true);
    ASSERT_TRUE(TCaptionFinder(f).Fire("Cancel"));
  });
  // The box was off when the dialog opened for the second time, so Cancel must undo the tick. The
  // refresh count stays at the 1 that OK gave.
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_FALSE(f->ConfirmGridRowDel->Checked());
  EXPECT_EQ(model_->StationLabelRefreshes, 1);
}
