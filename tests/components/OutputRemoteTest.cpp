// The output options as a remote control of the components' and the flight
// conditions' output selections: reading a component or a group (grey where
// they differ), applying through the central output options, clearing, and
// the questions when the dialog is confirmed with pending changes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "source/output/OutputOptions.h"

namespace {

// A component with some of the remote's output checks.
class TRemoteComp : public IOutputRemoteComponent {
public:
  // Builds one check field per map entry, named by the key and owned by FOwner, so the later
  // lookups by name find exactly the outputs listed here.
  TRemoteComp(std::string Name, bool Turbo, std::map<std::string, bool> Checks, bool GasPath = true)
      : FName(std::move(Name)), FTurbo(Turbo), FGasPath(GasPath) {
    for (auto& [name, checked] : Checks) {
      auto* f = new TCheckFld(&FOwner);
      f->SetName(name);
      f->SetChecked(checked);
    }
  }
  // Name must be one of the checks given to the constructor; the lookup returns null for others
  // and is dereferenced here.
  bool Checked(const std::string& Name) { return RemoteOutputCheckFld(Name)->Checked(); }
  std::string Applied;
  int Aligned = 0, Refreshed = 0;

  std::string RemoteCompName() override { return FName; }
  bool RemoteIsGasPath() override { return FGasPath; }
  bool RemoteIsTurbo() override { return FTurbo; }
  void RemoteRefreshFromLinkedComponents() override { ++Refreshed; }
  // Null tells the caller that this component does not have the output, as with Ocompnrs, which
  // none of the test components has.
  TCheckFld* RemoteOutputCheckFld(const std::string& Name) override {
    return dynamic_cast<TCheckFld*>(FOwner.FindComponent(Name));
  }
  // Keeps the whole list as text, so that an empty Applied proves the component was never reached.
  // Only checks named in the list are set; one missing from it keeps its state, which is how
  // outputs shown grey survive an apply. A value other than "True" unchecks.
  void RemoteSetOutputOptionsFromList(TStrings* List, bool) override {
    Applied = List->CommaText();
    for (int i = 0; i < List->Count(); ++i)
      if (TCheckFld* f = RemoteOutputCheckFld(List->Names(i)))
        f->SetChecked(List->ValueFromIndex(i) == "True");
  }
  void RemoteAlignLinkedOutputs() override { ++Aligned; }
  std::string RemoteShaftID() override { return "1"; }
  void RemoteClearOutputChecks() override {
    // The cast is unchecked, so FOwner may hold nothing but check fields.
    for (int i = 0; i < FOwner.ComponentCount(); ++i)
      static_cast<TCheckFld*>(FOwner.Components(i))->SetChecked(false);
  }

private:
  TComponent FOwner;
  std::string FName;
  bool FTurbo, FGasPath;
};

class TRemoteModel : public IOutputOptionsModel {
public:
  // Flight already exists here, because its member initializer runs before the constructor body.
  TRemoteModel() {
    for (const char* name : {"Omach", "Ozp", "Ott"}) {
      auto* f = new TCheckFld(Flight.get());
      f->SetName(name);
    }
  }
  // The order given here is the order of the entries in the dialog's combo box. The pointers refer
  // to members, so the model has to outlive the dialog.
  std::vector<IOutputRemoteComponent*> RemoteComponents() override {
    return {&Compressor, &Duct, &Turbine, &Control};
  }
  TStrings* CentralOutputOptions() override { return &Central; }
  void SetOutputInTZOLcompForms() override { ++AllAligned; }
  TFieldForm* FlightConditionsForm() override { return Flight.get(); }
  // Joins both arguments into one string, so a single comparison checks the component and the
  // field to focus.
  void OpenEditComp(const std::string& Comp, const std::string& Focus) override {
    Opened = Comp + "/" + Focus;
  }
  // Decides the units in the captions: the show test expects lb/(lbf h) and lb/(hp h).
  TUnitSystem OutputUnitSystem() override { return usImperial; }
  void FillOutputNames(TStrings* Names) override { Names->SetCommaText("Pt2,Tt3,Perf.FN"); }
  TCheckFld* FlightCheck(const char* name) {
    return dynamic_cast<TCheckFld*>(Flight->FindComponent(name));
  }

  // The two turbo components cover the three states of a group: Oeta differs, Opr is checked in
  // both and Owin in neither. The duct's unchecked Opr must not turn the turbo group's Opr grey.
  TRemoteComp Compressor{"HPC", true, {{"Oeta", true}, {"Opr", true}, {"Owin", false}}};
  TRemoteComp Duct{"Bypass duct", false, {{"Opr", false}, {"Odp", true}}};
  TRemoteComp Turbine{"HPT", true, {{"Oeta", false}, {"Opr", true}, {"Owin", false}}};
  TRemoteComp Control{"Fuel control", false, {{"Oeta", true}}, false};
  TStringList Central;
  int AllAligned = 0;
  std::string Opened;
  std::unique_ptr<TFieldForm> Flight{NewComponent<TZOLFieldForm>(nullptr)};
};

class OutputRemoteTest : public ::testing::Test {
protected:
  OutputRemoteTest() { o->Model = &model; }
  TCheckFld* Remote(const char* name) { return dynamic_cast<TCheckFld*>(o->FindComponent(name)); }
  // Refills the list, selects the entry by its text and runs the change handler, which reads the
  // selections into the remote's checks.
  void Choose(const std::string& entry) {
    o->FillComponentsComboBox();
    o->ComponentsComboBoxFld->SetItemIndex(o->ComponentsComboBoxFld->Items()->IndexOf(entry));
    o->ComponentsComboBoxChange();
  }
  // Presses a button of the dialog by its caption on the page that holds it.
  ::testing::AssertionResult Press(TButton* Button, const char* Caption) {
    zol::test::ShowPagesOf(Button);
    return zol::test::TCaptionFinder(o.get()).FireOn(Button, Caption);
  }
  zol::test::DialogScope dialogs;
  TRemoteModel model;
  // Declared after the model, so it is destroyed first and its Model pointer stays valid
  // throughout its life.
  std::unique_ptr<TOutputOptions> o{NewComponent<TOutputOptions>(nullptr)};
};

TEST_F(OutputRemoteTest, AGroupShowsGreyWhereItsComponentsDifferAndApplyLeavesThoseAlone) {
  o->FillComponentsComboBox();
  EXPECT_EQ(o->ComponentsComboBoxFld->Items()->CommaText(),
            "HPC,\"Bypass duct\",HPT,\"Fuel control\",\"All Gas Path Components\","
            "\"All Turbo Components\"");
  Choose("All Turbo Components");
  EXPECT_EQ(Remote("Oeta")->State(), cbGrayed);
  EXPECT_EQ(Remote("Opr")->State(), cbChecked);
  EXPECT_EQ(Remote("Owin")->State(), cbUnchecked);
  EXPECT_EQ(Remote("Ocompnrs")->State(), cbUnchecked); // no component has it
  // Only members of the chosen group are refreshed before reading; the duct is not a turbo
  // component.
  EXPECT_EQ(model.Compressor.Refreshed, 1);
  EXPECT_EQ(model.Duct.Refreshed, 0);
  // Reading sets the checks without counting as a change, so there is nothing to apply yet. A
  // group has no single component to open, hence no editing.
  EXPECT_FALSE(o->ApplyCompChangesBtn->Enabled());
  EXPECT_FALSE(o->EditCompBtn->Enabled());

  Remote("Owin")->SetChecked(true); // the user's click
  EXPECT_TRUE(o->OutputOptionsChanged);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  // A grey check is left out of the central options altogether. Either value would overwrite one
  // of the two components: True the turbine's, False the compressor's.
  EXPECT_EQ(model.Central.IndexOf("Oeta=True"), -1);
  EXPECT_EQ(model.Central.IndexOf("Oeta=False"), -1);
  EXPECT_GE(model.Central.IndexOf("Owin=True"), 0);
  EXPECT_GE(model.Central.IndexOf("Opr=True"), 0);
  // An output that no component has still goes into the list as unchecked; the components skip it.
  EXPECT_GE(model.Central.IndexOf("Ocompnrs=False"), 0);
  EXPECT_TRUE(model.Compressor.Checked("Oeta"));
  EXPECT_FALSE(model.Turbine.Checked("Oeta"));
  EXPECT_TRUE(model.Turbine.Checked("Owin"));
  EXPECT_EQ(model.Duct.Applied, "");
  // The group's two members account for two alignments of their own, and the model-wide one is not
  // used.
  EXPECT_EQ(model.Compressor.Aligned + model.Turbine.Aligned, 2);
  EXPECT_EQ(model.AllAligned, 0);
  EXPECT_FALSE(o->OutputOptionsChanged);
}

TEST_F(OutputRemoteTest, ASingleComponentIsReadAppliedAndOpenedForEditing) {
  Choose("Bypass duct");
  EXPECT_FALSE(Remote("Opr")->Checked());
  EXPECT_TRUE(Remote("Odp")->Checked());
  ASSERT_TRUE(Press(o->EditCompBtn, "Edit"));
  EXPECT_EQ(model.Opened, "Bypass duct/Ocompnrs");
  Remote("Opr")->SetChecked(true);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  EXPECT_TRUE(model.Duct.Checked("Opr"));
  EXPECT_EQ(model.Duct.Aligned, 1);
  EXPECT_EQ(model.Compressor.Applied, "");

  // All gas-path components: the model aligns the couplings at once; the
  // control is no gas-path component and is left alone.
  Choose("All Gas Path Components");
  Remote("Owin")->SetChecked(true);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  // One model-wide call covers this group.
  EXPECT_EQ(model.AllAligned, 1);
  EXPECT_NE(model.Compressor.Applied, "");
  EXPECT_EQ(model.Control.Applied, "");
}

TEST_F(OutputRemoteTest, ApplyWithoutAComponentSaysSo) {
  // On the shown dialog the button waits for a component's change; the
  // routine says why it does nothing.
  o->FormShow(o.get());
  // Press fails because the button is disabled while no component is chosen, so the routine is
  // called directly below.
  EXPECT_FALSE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  // Empties the log so that entry 0 is the message of the call that follows.
  zol::ClearDialogLog();
  o->ApplyComponentChanges();
  EXPECT_EQ(zol::LastDialogText(), "No component has been set!");
  EXPECT_EQ(zol::DialogLog()[0].Type, mtInformation);
  EXPECT_EQ(model.Central.Count(), 0);
}

TEST_F(OutputRemoteTest, ClearEmptiesTheChosenSelectionsForGood) {
  o->Owf->SetChecked(true);
  o->GlobalRadioButtonFld->SetChecked(true);
  o->ClearBtn->Click();
  EXPECT_FALSE(o->Owf->Checked());
  // Once cleared, the selections cannot be taken back by cancelling.
  EXPECT_FALSE(o->Cancelbtn->Enabled());
  EXPECT_TRUE(model.Compressor.Checked("Oeta"));

  model.FlightCheck("Omach")->SetChecked(true);
  o->FlAmbCondRadioButtonFld->SetChecked(true);
  o->ClearOutputSelections();
  EXPECT_FALSE(model.FlightCheck("Omach")->Checked());

  // Puts a component's checks on display, so that the last expectation can show they are read
  // again after the clearing.
  Choose("HPC");
  EXPECT_TRUE(Remote("Oeta")->Checked());
  o->AllMdlCompsRadioButtonFld->SetChecked(true);
  o->ClearOutputSelections();
  EXPECT_FALSE(model.Compressor.Checked("Oeta"));
  EXPECT_FALSE(model.Duct.Checked("Odp"));
  EXPECT_FALSE(Remote("Oeta")->Checked()); // read again
}

TEST_F(OutputRemoteTest, TheFlightPageMirrorsTheFlightConditions) {
  model.FlightCheck("Omach")->SetChecked(true);
  o->ReadFlightConditionFields();
  // The remote's Omn stands for the flight form's Omach; Ozp and Ott have the same name on both
  // sides.
  EXPECT_TRUE(Remote("Omn")->Checked());
  EXPECT_FALSE(o->FlAmbOutputOptionsChanged);
  Remote("Ozp")->SetChecked(true);
  EXPECT_FALSE(o->FlAmbOutputOptionsChanged); // no component entry chosen
  Choose("HPC");
  Remote("Ott")->SetChecked(true);
  EXPECT_TRUE(o->FlAmbOutputOptionsChanged);
  ASSERT_TRUE(Press(o->ApplyFlightChangesBtn, "Apply Changes"));
  // Ozp was ticked without raising the flag, yet it arrives too: applying carries over the page's
  // checks, not just the flagged change.
  EXPECT_TRUE(model.FlightCheck("Ozp")->Checked());
  EXPECT_TRUE(model.FlightCheck("Ott")->Checked());
  EXPECT_TRUE(model.FlightCheck("Omach")->Checked());
}

TEST_F(OutputRemoteTest, ConfirmingWithPendingChangesAsksAndApplies) {
  Choose("HPC");
  Remote("Owin")->SetChecked(true);
  Remote("Ott")->SetChecked(true);
  zol::ClearDialogLog();
  o->OKbtnClick(o.get());
  EXPECT_EQ(o->ModalResult(), mrOk);
  // The component's question comes before the one for the flight conditions.
  const std::vector<std::string> expected = {
      "Apply output option changes to \r\ncomponent 'HPC'?",
      "Apply output option changes to \r\nthe Flight/Ambient Conditions?"};
  EXPECT_EQ(zol::test::MessageTexts(), expected);
  EXPECT_TRUE(model.Compressor.Checked("Owin"));
  EXPECT_TRUE(model.FlightCheck("Ott")->Checked());
}

TEST_F(OutputRemoteTest, ShowingTheDialogReadsTheModel) {
  // Sets up a choice made before showing; FormShow refills the list to four components and two
  // groups and must find HPC again.
  o->ComponentsComboBoxFld->Items()->Add("HPC");
  o->ComponentsComboBoxFld->SetItemIndex(0);
  model.FlightCheck("Ozp")->SetChecked(true);
  o->FormShow(o.get());
  EXPECT_EQ(o->DataFieldComboBox->Items()->CommaText(), "Pt2,Tt3,Perf.FN");
  EXPECT_EQ(o->Otsfc->Caption(), "TSFC  (thrust specific fuel consumption,  [lb/(lbf h)] )");
  EXPECT_EQ(o->Opwshaftsfc->Caption(),
            "SFC  (shaft power specific fuel consumption,  [lb/(hp h)] )");
  EXPECT_EQ(o->ComponentsComboBoxFld->Items()->Count(), 6);
  EXPECT_EQ(o->ComponentsComboBoxFld->Text(), "HPC"); // the choice is kept
  EXPECT_TRUE(Remote("Oeta")->Checked());             // and read
  EXPECT_TRUE(Remote("Ozp")->Checked());
  EXPECT_FALSE(o->ApplyCompChangesBtn->Enabled());
  EXPECT_FALSE(o->OutputOptionsChanged);
}

} // namespace
