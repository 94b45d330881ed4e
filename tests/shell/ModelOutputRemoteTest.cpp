// The output options' remote on a real model, the sample turbojet opened from
// its file: the remote lists the model's components, reads their output
// checks (grey where a group differs), applies its choices through the
// model's central output options (the shaft speed staying with the first
// component of a shaft), aligns the linked stations, clears, and the next
// pass posts what was chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/components/Compressor.h"
#include "source/components/Inlet.h"
#include "source/components/Turbine.h"
#include "source/model/ModelForm.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

class ModelOutputRemote : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFileBytes(dir.File("turbojet.mxl"),
                   ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    m = main->OpenProject(dir.File("turbojet.mxl"), false, false);
    ASSERT_TRUE(m) << AllMessages();
    o = m->OutpOptions;
    comp = dynamic_cast<TComprform*>(m->FindZOLcompform("Compressor"));
    turb = dynamic_cast<TTurbin*>(m->FindZOLcompform("Turbine"));
    inlet = dynamic_cast<TInlet*>(m->FindZOLcompform("Inlet"));
    ASSERT_TRUE(comp && turb && inlet);
  }
  TCheckFld* Remote(const char* Name) { return dynamic_cast<TCheckFld*>(o->FindComponent(Name)); }
  void Choose(const std::string& Entry) {
    o->FillComponentsComboBox();
    const int i = o->ComponentsComboBoxFld->Items()->IndexOf(Entry);
    ASSERT_GE(i, 0) << Entry;
    o->ComponentsComboBoxFld->SetItemIndex(i);
    o->ComponentsComboBoxChange();
  }
  // The user clicks the remote's field into the state (a change raises
  // its click).
  void Click(const char* Name, bool Checked) { Remote(Name)->SetChecked(Checked); }
  // Presses a button of the dialog by its caption on the page that holds it.
  ::testing::AssertionResult Press(TButton* Button, const char* Caption) {
    zol::test::ShowPagesOf(Button);
    return zol::test::TCaptionFinder(o).FireOn(Button, Caption);
  }

  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  zol::test::TempDir dir;
  DialogScope dialogs;
  TModelform* m = nullptr;
  TOutputOptions* o = nullptr;
  TComprform* comp = nullptr;
  TTurbin* turb = nullptr;
  TInlet* inlet = nullptr;
};

} // namespace

TEST_F(ModelOutputRemote, TheRemoteListsTheModelsComponentsAndReadsTheirOwnChecks) {
  // The model's components in diagram order, then the two groups.
  o->FillComponentsComboBox();
  TStringList names;
  m->GetComponentNames(&names);
  for (const char* n : {"Inlet", "Compressor", "Combustor", "Turbine", "Nozzle", "FuelControl"})
    EXPECT_GE(names.IndexOf(n), 0) << n;
  names.Add("All Gas Path Components");
  names.Add("All Turbo Components");
  EXPECT_EQ(o->ComponentsComboBoxFld->Items()->CommaText(), names.CommaText());
  comp->Oeta->SetChecked(true);
  comp->Odp->SetChecked(false);
  Choose("Compressor");
  EXPECT_EQ(Remote("Oeta")->State(), cbChecked);
  EXPECT_EQ(Remote("Odp")->State(), cbUnchecked);
  EXPECT_TRUE(o->EditCompBtn->Enabled());

  // A group greys what its members hold differently.
  turb->Oeta->SetChecked(false);
  comp->Opr->SetChecked(true);
  turb->Opr->SetChecked(true);
  Choose("All Turbo Components");
  EXPECT_EQ(Remote("Oeta")->State(), cbGrayed);
  EXPECT_EQ(Remote("Opr")->State(), cbChecked);
  // A control component is listed but never covered.
  Choose("FuelControl");
  for (TCheckFld* f : o->ComponentRemoteFlds)
    EXPECT_EQ(f->State(), cbUnchecked) << f->Name();
}

TEST_F(ModelOutputRemote, ApplyingReachesTheComponentsAndTheNextPassPostsTheirOutputs) {
  comp->Oeta->SetChecked(true);
  turb->Oeta->SetChecked(false);
  comp->Odp->SetChecked(false);
  turb->Odp->SetChecked(false);
  Choose("All Turbo Components");
  Click("Odp", true);
  Click("Onrpm", true);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  // The lines went through the model's own list.
  TStrings* central = m->CentralOutputOptions();
  EXPECT_EQ(central->Values("Odp"), "True");
  EXPECT_EQ(central->IndexOfName("Oeta"), -1); // grey: left as each has it
  EXPECT_TRUE(comp->Odp->Checked());
  EXPECT_TRUE(turb->Odp->Checked());
  EXPECT_TRUE(comp->Oeta->Checked());
  EXPECT_FALSE(turb->Oeta->Checked());
  // One shaft: only its first component posts the shaft speed.
  EXPECT_TRUE(comp->Onrpm->Checked());
  EXPECT_FALSE(turb->Onrpm->Checked());

  // A gas-path component applying the model's list by itself finds it too.
  central->Clear();
  central->Add("Oeta=False");
  comp->SetOutputOptionsFromList(false);
  EXPECT_FALSE(comp->Oeta->Checked());
  comp->Oeta->SetChecked(true);

  // The design pass posts the chosen outputs, as the compressor's.
  auto* c = dynamic_cast<TComprform*>(comp);
  ASSERT_TRUE(LoadTurbMap(c, ExampleMapFile("turbojet_compressor.map")) &&
              LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  ASSERT_TRUE(m->CalcDesignPoint("", false, false, true, true)) << AllMessages();
  int owned = 0;
  bool eta = false;
  for (const TOutputParameter& p : m->OutputParameterArray)
    if (p.OwningForm == comp) {
      ++owned;
      eta = eta || p.S_name.rfind("Eta", 0) == 0;
    }
  EXPECT_TRUE(eta);
  const int32_t n = m->OutputParameterArray.GetOutputParameterArrayIndex("N1");
  ASSERT_GE(n, 0);
  EXPECT_EQ(m->OutputParameterArray[n].OwningForm, comp);
  EXPECT_GT(owned, 2);
}

TEST_F(ModelOutputRemote, ASingleComponentAlignsItsEntryStationWithTheComponentUpstream) {
  comp->Optin->SetChecked(false);
  inlet->Optout->SetChecked(false);
  Choose("Compressor");
  Click("Optin", true);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  EXPECT_TRUE(comp->Optin->Checked());
  EXPECT_TRUE(inlet->Optout->Checked());
  // Read again, the compressor's entry follows the inlet's exit.
  inlet->Optout->SetChecked(false);
  Choose("Compressor");
  EXPECT_EQ(Remote("Optin")->State(), cbUnchecked);
  EXPECT_FALSE(comp->Optin->Checked());

  // "All Gas Path Components" aligns every component with the one upstream.
  Choose("All Gas Path Components");
  Click("Optin", true);
  ASSERT_TRUE(Press(o->ApplyCompChangesBtn, "Apply Changes"));
  EXPECT_TRUE(inlet->Optout->Checked());
  EXPECT_TRUE(comp->Optout->Checked()); // the combustor's entry
}

TEST_F(ModelOutputRemote, ClearingUnchecksTheOutputPageOfEveryComponent) {
  comp->Oeta->SetChecked(true);
  turb->Opr->SetChecked(true);
  Choose("All Turbo Components");
  auto outputChecks = [](TZOLcompform* f) {
    std::vector<TCheckFld*> checks;
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* c = dynamic_cast<TCheckFld*>(f->Components(i)))
        for (TWinControl* p = c->Parent(); p; p = p->Parent())
          if (p == f->OutpTSheet) {
            checks.push_back(c);
            break;
          }
    return checks;
  };
  const std::vector<TZOLcompform*> forms = {comp, turb, inlet};
  for (TZOLcompform* f : forms) {
    const std::vector<TCheckFld*> checks = outputChecks(f);
    EXPECT_GT(checks.size(), 5u);
    EXPECT_TRUE(
        std::any_of(checks.begin(), checks.end(), [](TCheckFld* c) { return c->Checked(); }));
  }
  o->AllMdlCompsRadioButtonFld->SetChecked(true);
  o->ClearOutputSelections();
  for (TZOLcompform* f : forms)
    for (TCheckFld* c : outputChecks(f))
      EXPECT_FALSE(c->Checked()) << f->CompName->Text() << "." << c->Name();
  // The remote was read again.
  EXPECT_EQ(Remote("Oeta")->State(), cbUnchecked);
  EXPECT_FALSE(o->Cancelbtn->Enabled());
}

TEST_F(ModelOutputRemote, EditOpensTheChosenComponentOnItsOutputPage) {
  Choose("Turbine");
  zol::ClearDialogLog();
  ASSERT_TRUE(Press(o->EditCompBtn, "Edit"));
  ASSERT_FALSE(zol::DialogLog().empty());
  EXPECT_EQ(zol::DialogLog().back().Kind, zol::dkForm);
}
