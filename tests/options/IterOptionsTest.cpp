// The iteration options and the series/transient options: defaults, ranges
// and formats of a new model, refused input, the state rules, OK, the revert
// and parent buttons, and the option sets through the field XML.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "CaptionFinder.h"
#include "OptionFormsTestModel.h"
#include "TestSupport.h"
#include "platform/Forms.h"
#include "platform/XmlDoc.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/options/TransOptions.h"

using optionforms_test::TOptionsTestModel;

namespace {

// Holds what a new form must show for one number field. The values are compared exactly, so
// fractions in the tables carry the L suffix: 0.001 as a plain double is a different number where
// long double is wider.
struct NumRow {
  const char* Field;
  Extended Value, Min, Max;
};

// Takes the common base form, so it serves the iteration and the transient options alike. The name
// must be that of a number field, because callers use the result at once and EXPECT_NE does not
// stop the test on a miss.
TNumFld* NumFldOf(TFieldForm* f, const char* name) {
  auto* n = dynamic_cast<TNumFld*>(f->FindComponent(name));
  EXPECT_NE(n, nullptr) << name;
  return n;
}

// The outer limit shared by the time fields, a little below the largest finite double of about
// 1.8e308. The typed value 2E308 further down lies beyond it.
constexpr Extended kTimeLimit = 1.7e308L;

// Used for the start of a new form, for the result of "Revert To Default" and for the list of
// fields to compare after the XML round trip. A field missing here is left out of all three.
const NumRow kIterFields[] = {
    {"Acrcy", 0.001L, 1e-6L, 0.5L},
    {"JACdev", 0.001L, 1e-6L, 0.5L},
    {"Njacmax", 50, 1, 20000},
    {"Fnstepmax", 50, 1, 32767},
    {"NBroydenmax", 0, 0, 2000},
    {"Fconvtest", 0.9L, 0, 1},
    {"PVRco", 1.0L, 0, 100000},
    {"StateCorrLimit", 0.05L, 0, 1},
    {"ijac_pvrdecrease", 4, 1, 100},
    {"Halvedtjacobians", 10, 1, 100000},
    {"HalvedTimestepmaintaintime", 0.1L, 0, 1e9L},
};

// A default time step must be positive, so dtdef starts at 1e-9. The other three accept negative
// values, which the XML test uses with -2.5 and -1e300.
const NumRow kTransFields[] = {
    {"dtdef", 0.05L, 1e-9L, kTimeLimit},
    {"Tmax", 1e20L, -kTimeLimit, kTimeLimit},
    {"dtoutput", 0.2L, -kTimeLimit, kTimeLimit},
    {"tstartdef", 0, -kTimeLimit, kTimeLimit},
};

// Both forms share one model, so its counters and logs record what either of them does. That lets
// a test show that one form leaves the other's effects alone.
class OptionFormsTest : public ::testing::Test {
protected:
  // The forms are made from model_.get(), and members are initialised in the order of their
  // declaration, so model_ has to stay declared above the two form pointers.
  OptionFormsTest()
      : model_(std::make_unique<TOptionsTestModel>()),
        iter_(NewComponent<TIteroptions>(model_.get())),
        trans_(NewComponent<TTransoptions>(model_.get())) {}
  // Drops actions that a failed test left in the queue, so that they cannot run in a dialog of the
  // next test.
  ~OptionFormsTest() override { zol::ClearModalActions(); }

  zol::test::DialogScope dialogs_;
  std::unique_ptr<TOptionsTestModel> model_; // owns the forms, as a model window does
  TIteroptions* iter_;
  TTransoptions* trans_;
};

TEST_F(OptionFormsTest, ANewModelHasTheDesignedIterationOptions) {
  for (const NumRow& row : kIterFields) {
    TNumFld* n = NumFldOf(iter_, row.Field);
    EXPECT_EQ(n->Value(), row.Value) << row.Field;
    EXPECT_EQ(n->Min(), row.Min) << row.Field;
    EXPECT_EQ(n->Max(), row.Max) << row.Field;
  }
  EXPECT_FALSE(iter_->OscilCtrl->Checked());
  EXPECT_FALSE(iter_->OscilCtrlMS->Checked());
  EXPECT_TRUE(iter_->cfShowProgrBox->Checked());
  EXPECT_EQ(iter_->Caption(), "Iteration Control Options");
  EXPECT_EQ(iter_->IDstr(), "Iteration Control Options");
  EXPECT_EQ(iter_->HelpContext(), 25042);
  // Making a form does not show it; the dialog tests open it through ShowModal.
  EXPECT_FALSE(iter_->Visible());
  // The ratios show up to six decimals; the time its unit.
  EXPECT_EQ(iter_->Acrcy->Text(), "0.001");
  // The smallest allowed ratio must appear as a plain decimal and not as 1E-06. The next value has
  // nine decimals and is rounded for display, from 0.123456789 to 0.123457.
  iter_->JACdev->SetValue(1e-6L);
  EXPECT_EQ(iter_->JACdev->Text(), "0.000001");
  iter_->JACdev->SetValue(0.123456789L);
  EXPECT_EQ(iter_->JACdev->Text(), "0.123457");
  EXPECT_EQ(iter_->HalvedTimestepmaintaintime->EditUnitLabel()->Caption(), "[s]");
}

TEST_F(OptionFormsTest, ANewModelHasTheDesignedSeriesAndTransientOptions) {
  for (const NumRow& row : kTransFields) {
    TNumFld* n = NumFldOf(trans_, row.Field);
    EXPECT_EQ(n->Value(), row.Value) << row.Field;
    EXPECT_EQ(n->Min(), row.Min) << row.Field;
    EXPECT_EQ(n->Max(), row.Max) << row.Field;
    EXPECT_EQ(n->EditUnitLabel()->Caption(), "[s]") << row.Field;
  }
  EXPECT_TRUE(trans_->ShowDecreasedTimeSteps->Checked());
  EXPECT_FALSE(trans_->AlwaysDefStartTimeCheckFld->Checked());
  EXPECT_TRUE(trans_->ShowStartTimeDlgCheckFld->Checked());
  EXPECT_FALSE(trans_->ContinueOnError->Checked());
  EXPECT_TRUE(trans_->ResetDesignOnerror->Checked());
  EXPECT_FALSE(trans_->DPstateResetCheckFld->Checked());
  EXPECT_EQ(trans_->IDstr(), "Series / Transient control options");
  EXPECT_EQ(trans_->HelpContext(), 25043);
}

TEST_F(OptionFormsTest, TheFormsAreCreatedByTheirClassNames) {
  for (const char* name : {"TIteroptions", "TTransoptions"}) {
    // No owner is given, so the unique_ptr is the one that deletes the component. The forms must
    // therefore be able to come and go without a model.
    std::unique_ptr<TComponent> c(CreateByClassName(name, nullptr));
    EXPECT_EQ(c->ClassName(), name);
    EXPECT_NE(dynamic_cast<TZOLFieldForm*>(c.get()), nullptr);
  }
}

TEST_F(OptionFormsTest, TypedInputOutsideAFieldsRangeIsRefusedWithTheRangeMessage) {
  const struct {
    TFieldForm* Form;
    const char* Field;
    const char* Typed;
    const char* Message;
  } cases[] = {
      {iter_, "Acrcy", "0.6",
       "Value of Acrcy (=0.6), form Iteroptions must be between 0.000001 and 0.5"},
      {iter_, "Njacmax", "0",
       "Value of Njacmax (=0), form Iteroptions must be between 1 and 20000"},
      {iter_, "Fnstepmax", "32768",
       "Value of Fnstepmax (=32768), form Iteroptions must be between 1 and 32767"},
      {iter_, "NBroydenmax", "2001",
       "Value of NBroydenmax (=2001), form Iteroptions must be between 0 and 2000"},
      {iter_, "Fconvtest", "1.5",
       "Value of Fconvtest (=1.5), form Iteroptions must be between 0 and 1"},
      {iter_, "ijac_pvrdecrease", "101",
       "Value of ijac_pvrdecrease (=101), form Iteroptions must be between 1 and 100"},
      {trans_, "dtdef", "0",
       "Value of dtdef (=0), form Transoptions must be between 1E-09 and 1.7E308"},
      {trans_, "Tmax", "2E308",
       "Value of Tmax (=2E308), form Transoptions must be between -1.7E308 and 1.7E308"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the last dialog text can only come from the input typed in
    // this round.
    zol::ClearDialogLog();
    TNumFld* n = NumFldOf(c.Form, c.Field);
    const Extended before = n->Value();
    n->SetText(c.Typed);
    EXPECT_FALSE(n->UpdateValue(true)) << c.Field;
    // Refused text must not reach the stored value, which still equals the one noted before
    // typing.
    EXPECT_EQ(n->GetFValue(), before) << c.Field;
    EXPECT_EQ(zol::LastDialogText(), c.Message) << c.Field;
    n->SetValue(before); // the user puts the text right again
  }
}

TEST_F(OptionFormsTest, AnAccuracyOf1e7IsRefusedAndTheDialogStaysOpen) {
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TIteroptions*>(form);
    // The field gets the focus before the text is set, as if the user had typed it there and gone
    // straight to OK.
    f->SetActiveControl(f->Acrcy);
    f->Acrcy->SetText("0.0000001");
    f->OKbtn->Click();
    EXPECT_EQ(f->ModalResult(), mrNone); // still open
    EXPECT_TRUE(f->Visible());
  });
  // The action above returns with the form still open, so a queued answer is needed to end
  // ShowModal.
  zol::QueueDialogAnswer(mrCancel); // the user gives up
  EXPECT_EQ(iter_->ShowModal(), mrCancel);
  EXPECT_EQ(iter_->Acrcy->Value(), 0.001L);
  // Resetting the grid goes with an accepted OK; a refused one followed by Cancel must not cause
  // it.
  EXPECT_EQ(model_->GridResets, 0);
  ASSERT_FALSE(zol::test::MessageTexts().empty());
  // Position 0 means that the first message begins with the field's name, so the refusal comes
  // before any other message.
  EXPECT_EQ(zol::test::MessageTexts()[0].find("Value of Acrcy"), 0u);
  EXPECT_NE(zol::test::MessageTexts()[0].find("must be between 0.000001 and 0.5"),
            std::string::npos);
}

TEST_F(OptionFormsTest, OkAcceptsTheIterationOptionsAndTheConvergenceMonitorFollows) {
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TIteroptions*>(form);
    f->Njacmax->SetValue(120);
    f->OKbtn->Click();
  });
  EXPECT_EQ(iter_->ShowModal(), mrOk);
  EXPECT_EQ(iter_->Njacmax->Value(), 120);
  // OK marks the edited field as changed, besides keeping the 120.
  EXPECT_TRUE(iter_->Njacmax->ChangedAfterOK);
  EXPECT_EQ(model_->GridResets, 1);
  // Cancel leaves the monitor alone.
  zol::QueueDialogAnswer(mrCancel);
  iter_->ShowModal();
  EXPECT_EQ(model_->GridResets, 1);
}

TEST_F(OptionFormsTest, CancelRestoresWhatTheFormsOpenedWithAndOkKeepsTheEdits) {
  // Set before the dialog opens and different from the designed 1e20. Cancel must return to this
  // 30, which shows that it restores the opening state and not the defaults.
  trans_->Tmax->SetValue(30);
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TTransoptions*>(form);
    f->Tmax->SetValue(99);
    f->dtdef->SetValue(0.01L);
    f->ContinueOnError->SetChecked(true);
    f->AlwaysDefStartTimeCheckFld->SetChecked(true);
    f->ShowStartTimeDlgCheckFld->SetChecked(false);
    f->Cancelbtn->Click();
  });
  EXPECT_EQ(trans_->ShowModal(), mrCancel);
  EXPECT_EQ(trans_->Tmax->Value(), 30);
  EXPECT_EQ(trans_->dtdef->Value(), 0.05L);
  EXPECT_FALSE(trans_->ContinueOnError->Checked());
  EXPECT_FALSE(trans_->AlwaysDefStartTimeCheckFld->Checked());
  EXPECT_TRUE(trans_->ShowStartTimeDlgCheckFld->Checked());

  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TTransoptions*>(form);
    f->tstartdef->SetValue(5);
    f->ResetDesignOnerror->SetChecked(false);
    f->OKbtn->Click();
  });
  EXPECT_EQ(trans_->ShowModal(), mrOk);
  EXPECT_EQ(trans_->tstartdef->Value(), 5);
  // The change is marked on this form as well, so the mark does not belong to the iteration
  // options alone.
  EXPECT_TRUE(trans_->tstartdef->ChangedAfterOK);
  EXPECT_FALSE(trans_->ResetDesignOnerror->Checked());

  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TIteroptions*>(form);
    f->Acrcy->SetValue(0.01L);
    f->OscilCtrl->SetChecked(true);
    f->Cancelbtn->Click();
  });
  EXPECT_EQ(iter_->ShowModal(), mrCancel);
  EXPECT_EQ(iter_->Acrcy->Value(), 0.001L);
  EXPECT_FALSE(iter_->OscilCtrl->Checked());
  // Covers all three dialogs of this test. Neither the two cancelled ones nor the accepted
  // transient options may reset the convergence grid, which follows the iteration options.
  EXPECT_EQ(model_->GridResets, 0);
}

TEST_F(OptionFormsTest, MultipleStatesOscillationControlNeedsAutomaticOscillationControl) {
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TIteroptions*>(form);
    EXPECT_FALSE(f->OscilCtrlMS->Enabled());
    EXPECT_TRUE(zol::ClickControl(f->OscilCtrl));
    EXPECT_TRUE(f->OscilCtrlMS->Enabled());
    // The dependent box is ticked while it is enabled. Switching OscilCtrl off afterwards must
    // disable it even with its tick set.
    EXPECT_TRUE(zol::ClickControl(f->OscilCtrlMS));
    EXPECT_TRUE(zol::ClickControl(f->OscilCtrl));
    EXPECT_FALSE(f->OscilCtrlMS->Enabled());
    f->OKbtn->Click();
  });
  iter_->ShowModal();
  // Shown again with the box on, the field is enabled at once.
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TIteroptions*>(form);
    EXPECT_FALSE(f->OscilCtrlMS->Enabled());
    f->Cancelbtn->Click();
  });
  iter_->ShowModal();
  // Set from code while the form is closed. The action below finds the dependent box enabled
  // without a click, so the state rule must also run when the form is shown.
  iter_->OscilCtrl->SetChecked(true);
  zol::QueueModalAction([](TCustomForm* form) {
    EXPECT_TRUE(static_cast<TIteroptions*>(form)->OscilCtrlMS->Enabled());
  });
  // The action only looks and does not close the form; this answer ends the dialog.
  zol::QueueDialogAnswer(mrCancel);
  iter_->ShowModal();
}

TEST_F(OptionFormsTest, TheStartPointDialogIsOnWheneverTheDefaultStartIsNotForced) {
  zol::QueueModalAction([](TCustomForm* form) {
    auto* f = static_cast<TTransoptions*>(form);
    EXPECT_TRUE(f->ShowStartTimeDlgCheckFld->Checked());
    // While the default start is not forced, the start point dialog is both on and locked, so the
    // user cannot switch off both.
    EXPECT_FALSE(f->ShowStartTimeDlgCheckFld->Enabled());
    EXPECT_TRUE(zol::ClickControl(f->AlwaysDefStartTimeCheckFld));
    EXPECT_TRUE(f->ShowStartTimeDlgCheckFld->Enabled());
    // Taking the tick off is possible while the default start is forced. It also sets up the next
    // step, which has to put the tick back.
    EXPECT_TRUE(zol::ClickControl(f->ShowStartTimeDlgCheckFld));
    EXPECT_FALSE(f->ShowStartTimeDlgCheckFld->Checked());
    // Switching the default start off switches the dialog on and locks it.
    EXPECT_TRUE(zol::ClickControl(f->AlwaysDefStartTimeCheckFld));
    EXPECT_TRUE(f->ShowStartTimeDlgCheckFld->Checked());
    EXPECT_FALSE(f->ShowStartTimeDlgCheckFld->Enabled());
    f->OKbtn->Click();
  });
  trans_->ShowModal();
  // A stored set with neither box on is put right when the form is shown.
  trans_->ShowStartTimeDlgCheckFld->SetChecked(false);
  zol::QueueModalAction([](TCustomForm* form) {
    EXPECT_TRUE(static_cast<TTransoptions*>(form)->ShowStartTimeDlgCheckFld->Checked());
  });
  zol::QueueDialogAnswer(mrOk);
  trans_->ShowModal();
  // The correction is not just for display: after OK the form keeps the box on.
  EXPECT_TRUE(trans_->ShowStartTimeDlgCheckFld->Checked());
}

TEST_F(OptionFormsTest, RevertToDefaultBringsBackTheDesignedValues) {
  iter_->Acrcy->SetValue(0.01L);
  iter_->NBroydenmax->SetValue(5);
  iter_->OscilCtrl->SetChecked(true);
  iter_->cfShowProgrBox->SetChecked(false);
  // The button works while the form is not shown modally. Fields at their defaults are compared
  // too, so the revert must not disturb them.
  iter_->RevertToDefaultBtn->Click();
  for (const NumRow& row : kIterFields)
    EXPECT_EQ(NumFldOf(iter_, row.Field)->Value(), row.Value) << row.Field;
  EXPECT_FALSE(iter_->OscilCtrl->Checked());
  // The revert has to bring the dependent control into line with the cleared OscilCtrl, not just
  // restore the values.
  EXPECT_FALSE(iter_->OscilCtrlMS->Enabled());
  EXPECT_TRUE(iter_->cfShowProgrBox->Checked());

  trans_->Tmax->SetValue(100);
  trans_->AlwaysDefStartTimeCheckFld->SetChecked(true);
  // Both boxes are moved off their defaults. The result must be the pair that the state rule asks
  // for: default start not forced and start point dialog on.
  trans_->ShowStartTimeDlgCheckFld->SetChecked(false);
  trans_->ContinueOnError->SetChecked(true);
  trans_->RevertToDefaultBtn->Click();
  for (const NumRow& row : kTransFields)
    EXPECT_EQ(NumFldOf(trans_, row.Field)->Value(), row.Value) << row.Field;
  EXPECT_FALSE(trans_->AlwaysDefStartTimeCheckFld->Checked());
  EXPECT_TRUE(trans_->ShowStartTimeDlgCheckFld->Checked());
  EXPECT_FALSE(trans_->ContinueOnError->Checked());
}

TEST_F(OptionFormsTest, ParentButtonsHandTheFormsOptionSetToTheModel) {
  // The clicks are crossed on purpose of the check: reverts come as iteration then transient,
  // copies as transient then iteration. Mixed up buttons or forms would change the order in one of
  // the lists.
  iter_->RevertToParentBtn->Click();
  trans_->CopyToParentBtn->Click();
  iter_->CopyToParentBtn->Click();
  trans_->RevertToParentBtn->Click();
  EXPECT_EQ(model_->Reverted, (std::vector<TFieldForm*>{iter_, trans_}));
  EXPECT_EQ(model_->Copied, (std::vector<TFieldForm*>{trans_, iter_}));
  // A form on its own has no model to ask.
  std::unique_ptr<TIteroptions> alone(NewComponent<TIteroptions>(nullptr));
  alone->RevertToParentBtn->Click();
  alone->CopyToParentBtn->Click();
  zol::QueueDialogAnswer(mrOk);
  EXPECT_EQ(alone->ShowModal(), mrOk);
}

TEST_F(OptionFormsTest, OptionSetsRoundTripThroughTheFieldXml) {
  // Several values sit on the edge of their range, such as 20000 for Njacmax, 1e9 for the maintain
  // time and 1e-9 for dtdef. A limit must be accepted when it is read back.
  iter_->Acrcy->SetValue(0.000123L);
  iter_->Njacmax->SetValue(20000);
  iter_->HalvedTimestepmaintaintime->SetValue(1e9L);
  iter_->OscilCtrl->SetChecked(true);
  trans_->dtdef->SetValue(1e-9L);
  trans_->Tmax->SetValue(1e20L);
  trans_->dtoutput->SetValue(-2.5L);
  trans_->tstartdef->SetValue(-1e300L);
  trans_->ContinueOnError->SetChecked(true);
  trans_->ShowDecreasedTimeSteps->SetChecked(false);

  TXmlDocument doc;
  TXmlNode root = doc.New("Options");
  // Both sets go under one root as elements of their own, and each form later reads the element
  // with its name.
  iter_->WriteToXML(root.NodeNew("IterOptions"));
  trans_->WriteToXML(root.NodeNew("TransOptions"));
  TXmlDocument back;
  // The document is written to a string and parsed again, so the numbers have to survive as text
  // and not just as nodes in memory. The comparisons below are exact.
  back.ReadFromString(doc.WriteToString(false));

  TOptionsTestModel other;
  auto* iter2 = NewComponent<TIteroptions>(&other);
  auto* trans2 = NewComponent<TTransoptions>(&other);
  EXPECT_TRUE(iter2->ReadFromXML(back.Root().NodeByName("IterOptions"), true));
  EXPECT_TRUE(trans2->ReadFromXML(back.Root().NodeByName("TransOptions"), true));
  EXPECT_EQ(iter2->ReadResultCode, rrcOk);
  EXPECT_EQ(trans2->ReadResultCode, rrcOk);
  // Compares with the live source forms and not with the table, so the edited fields and the
  // untouched ones are both covered.
  for (const NumRow& row : kIterFields)
    EXPECT_EQ(NumFldOf(iter2, row.Field)->Value(), NumFldOf(iter_, row.Field)->Value())
        << row.Field;
  for (const NumRow& row : kTransFields)
    EXPECT_EQ(NumFldOf(trans2, row.Field)->Value(), NumFldOf(trans_, row.Field)->Value())
        << row.Field;
  EXPECT_TRUE(iter2->OscilCtrl->Checked());
  EXPECT_TRUE(trans2->ContinueOnError->Checked());
  EXPECT_FALSE(trans2->ShowDecreasedTimeSteps->Checked());
  EXPECT_TRUE(zol::DialogLog().empty());
}

} // namespace

// What a user can press in the iteration, series/transient and
// thermodynamic options, as a table per form: each button is found by its
// caption and pressed, one effect each, and each form is shown to offer
// nothing else but help (README: no help files).
TEST_F(OptionFormsTest, EveryButtonOfTheThreeFormsIsFoundByItsCaptionAndPressed) {
  using zol::test::TCaptionFinder;
  // Made with the fixture's model as owner, like the other two forms, so its parent buttons report
  // to the same logs.
  auto* thermo = NewComponent<TThermoDynOptionsForm>(model_.get());
  // The lambdas capture by reference and run while this test is still active. Each Edit must move
  // its field away from the default, for example Njacmax from 50 to 120, or Edited could not tell
  // a revert from no change.
  const struct {
    TOptionSetForm* Form;
    std::function<void()> Edit;   // changes a field away from its designed value
    std::function<bool()> Edited; // whether the change is there
  } forms[] = {
      {iter_, [&] { iter_->Njacmax->SetValue(120); },
       [&] { return iter_->Njacmax->Value() == 120; }},
      {trans_, [&] { trans_->Tmax->SetValue(30); }, [&] { return trans_->Tmax->Value() == 30; }},
      {thermo, [&] { thermo->RealGas->SetChecked(false); },
       [&] { return !thermo->RealGas->Checked(); }},
  };
  for (const auto& c : forms) {
    SCOPED_TRACE(c.Form->Caption());
    // The logs run on over all the forms. They are cleared so that each form can expect exactly
    // one entry, its own.
    model_->Reverted.clear();
    model_->Copied.clear();
    zol::QueueModalAction([&](TCustomForm*) {
      TCaptionFinder finder(c.Form);
      // The same six paths hold for all three forms, so a button added to one of them needs a
      // change here.
      EXPECT_TRUE(zol::test::EveryPathNamed(
          finder.ButtonsAndItemsOnEveryPage(),
          {"BodyPanel > Revert To Default", "BodyPanel > Revert to parent case/configuration",
           "BodyPanel > Copy to parent case/configuration", "BottomButtonsPanel > OK",
           "BottomButtonsPanel > Cancel", "BottomButtonsPanel > &Help"}));
      c.Edit();
      ASSERT_TRUE(finder.Fire("Revert To Default"));
      EXPECT_FALSE(c.Edited());
      ASSERT_TRUE(finder.Fire("Revert to parent case/configuration"));
      EXPECT_EQ(model_->Reverted, std::vector<TFieldForm*>{c.Form});
      ASSERT_TRUE(finder.Fire("Copy to parent case/configuration"));
      EXPECT_EQ(model_->Copied, std::vector<TFieldForm*>{c.Form});
      // "Revert To Default" has undone the first edit, so the field is edited again to give OK
      // something to keep.
      c.Edit();
      ASSERT_TRUE(finder.Fire("OK"));
    });
    EXPECT_EQ(c.Form->ShowModal(), mrOk);
    EXPECT_TRUE(c.Edited()); // OK keeps the edit
    zol::QueueModalAction([&](TCustomForm*) {
      // Moves the fields inside the open dialog by a reset instead of typing. The form opened with
      // the edit that OK kept, so for the iteration options Cancel must end at 120 again and not
      // at the default 50.
      c.Form->ResetToCreateFormState(true);
      ASSERT_TRUE(TCaptionFinder(c.Form).Fire("Cancel"));
    });
    EXPECT_EQ(c.Form->ShowModal(), mrCancel);
    EXPECT_TRUE(c.Edited()); // Cancel brings back what the form opened with
  }
}
