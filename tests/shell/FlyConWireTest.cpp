// A project opened from its file has the window's own ambient and flight
// conditions: read from the project document, driving the design point that
// the components see, and written back when the project is saved.
#include <gtest/gtest.h>

#include <memory>

#include "CaptionFinder.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/Files.h"
#include "shell/MainFrm.h"
#include "source/components/Compressor.h"
#include "source/components/Inlet.h"
#include "source/components/Turbine.h"
#include "source/controls/FlyConModel.h"
#include "source/model/ModelForm.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

std::string SampleText() {
  return ReadFileBytes(DataFile("../../examples/turbojet.mxl"));
}

// The sample with its design conditions at altitude Zp and Mach number:
// the first (the only) conditions element holds them.
std::string SampleAt(const std::string& Zp, const std::string& Mach) {
  std::string s = SampleText();
  const size_t amb = s.find("<AmbConditions>");
  EXPECT_NE(amb, std::string::npos);
  auto set = [&](const std::string& Fld, const std::string& Old, const std::string& New) {
    const std::string from = "ID=\"" + Fld + "\" ClassName=\"TNumFld\"><Value>" + Old + "<";
    const size_t p = s.find(from, amb);
    ASSERT_NE(p, std::string::npos) << from;
    s.replace(p, from.size(), "ID=\"" + Fld + "\" ClassName=\"TNumFld\"><Value>" + New + "<");
  };
  set("Zpdes", "0", Zp);
  set("Machdes", "0.000", Mach);
  return s;
}

class FlyConWire : public ::testing::Test {
protected:
  // First, so that it goes last: the windows close their output databases
  // before the folder holding them is removed.
  zol::test::TempDir dir;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  DialogScope dialogs;

  TModelform* Open(const std::string& Name, const std::string& Text) {
    WriteFileBytes(dir.File(Name), Text);
    return main->OpenProject(dir.File(Name), false, false);
  }
  static TModelFlyCon* FlyCon(TModelform* m) {
    return dynamic_cast<TModelFlyCon*>(m->FlightConditions);
  }
  // The design point of the opened sample (its maps are beside the sample
  // project, not beside the copy).
  static bool Design(TModelform* m) {
    auto* comp = dynamic_cast<TComprform*>(m->FindZOLcompform("Compressor"));
    auto* turb = dynamic_cast<TTurbin*>(m->FindZOLcompform("Turbine"));
    if (!comp || !turb || !LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")) ||
        !LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")))
      return false;
    return m->CalcDesignPoint("", false, false, true, true);
  }
};

} // namespace

TEST_F(FlyConWire, AnOpenedProjectHasTheWindowsConditionsReadFromTheFile) {
  TModelform* m = Open("turbojet.mxl", SampleText());
  ASSERT_TRUE(m) << AllMessages();
  TModelFlyCon* fly = FlyCon(m);
  ASSERT_TRUE(fly) << "the window has no flight conditions";
  EXPECT_EQ(fly->Owner(), m);
  EXPECT_EQ(fly->ModelWindow(), m);
  // The form asks the window, not a stand-in.
  EXPECT_NE(fly->Model(), nullptr);
  EXPECT_EQ(fly->CompName->Text(), "Ambient/Flight Conditions");

  ASSERT_TRUE(Design(m)) << AllMessages();
  const TAmbConditions& a = fly->AmbConditions;
  EXPECT_NEAR(a.Ps, 101325, 1e-6);
  EXPECT_NEAR(a.Ts, 288.15, 1e-9);
  EXPECT_NEAR(a.Mach, 0, 1e-12);
  EXPECT_GT(m->FGtotal, 0);
  EXPECT_NEAR(m->RDtotal, 0, 1e-9); // no ram drag standing still
}

TEST_F(FlyConWire, TheStoredFlightConditionsDriveTheDesignPointAndAreSavedAgain) {
  TModelform* ground = Open("ground.mxl", SampleText());
  ASSERT_TRUE(ground && Design(ground)) << AllMessages();
  const double FGground = ground->FGtotal;

  TModelform* m = Open("flight.mxl", SampleAt("3000", "0.500"));
  ASSERT_TRUE(m) << AllMessages();
  TModelFlyCon* fly = FlyCon(m);
  ASSERT_TRUE(fly);
  ASSERT_TRUE(Design(m)) << AllMessages();
  // The standard atmosphere at 3000 m.
  const TAmbConditions& a = fly->AmbConditions;
  EXPECT_NEAR(a.Zp, 3000, 1e-9);
  EXPECT_NEAR(a.Ts, 268.65, 1e-6);
  EXPECT_NEAR(a.Ps, 70108.5, 2);
  EXPECT_NEAR(a.Mach, 0.5, 1e-12);
  EXPECT_GT(a.Pt, a.Ps);
  // The inlet and the totals see the flight: ram drag, another gross thrust.
  auto* inlet = dynamic_cast<TInlet*>(m->FindZOLcompform("Inlet"));
  ASSERT_TRUE(inlet);
  EXPECT_NEAR(inlet->Macha, 0.5, 1e-9);
  EXPECT_GT(m->RDtotal, 0);
  EXPECT_GT(std::abs(m->FGtotal - FGground), 1e-3 * FGground);

  // A change of the conditions is saved with the project and read again.
  fly->Zpdes->SetValue(5000);
  m->SetChangeStatus(true, TModelform::ctInput); // as typing into the field does
  ASSERT_TRUE(m->SaveProject(false)) << AllMessages();
  TModelform* again = main->OpenProject(dir.File("flight.mxl"), false, false);
  ASSERT_TRUE(again && FlyCon(again)) << AllMessages();
  EXPECT_DOUBLE_EQ(FlyCon(again)->Zpdes->Value(), 5000);
  EXPECT_DOUBLE_EQ(FlyCon(again)->Machdes->Value(), 0.5);
  ASSERT_TRUE(Design(again)) << AllMessages();
  EXPECT_NEAR(FlyCon(again)->AmbConditions.Ts, 255.65, 1e-6);
}

TEST_F(FlyConWire, AWindowOutlivesItsConditionsForm) {
  TModelform* m = main->NewProject();
  ASSERT_TRUE(m) << AllMessages();
  ASSERT_TRUE(FlyCon(m));
  delete FlyCon(m);
  EXPECT_EQ(m->FlightConditions, nullptr);
}

TEST_F(FlyConWire, TheOutputOptionsSetTheConditionsOutputsThatTheNextPassPosts) {
  TModelform* m = Open("turbojet.mxl", SampleText());
  ASSERT_TRUE(m && FlyCon(m)) << AllMessages();
  TModelFlyCon* fly = FlyCon(m);
  fly->Ozp->SetChecked(false);
  fly->Omach->SetChecked(false);
  fly->Odts->SetChecked(false); // the sample outputs its temperature deviation too
  // The remote page of the output options reads and writes the window's own
  // conditions form.
  TOutputOptions* o = m->OutpOptions;
  ASSERT_EQ(o->ModelServices()->FlightConditionsForm(), fly);
  // Shown, the dialog reads the conditions; a click counts once a
  // component entry is chosen, and "Apply Changes" writes them back.
  o->FormShow(o);
  o->ComponentsComboBoxFld->SetItemIndex(0);
  o->ComponentsComboBoxChange();
  for (TCheckFld* f : o->FlightRemoteFlds)
    if (f->Name() == "Ozp" || f->Name() == "Omn") {
      EXPECT_FALSE(f->Checked()) << f->Name();
      f->SetChecked(true);
    }
  zol::test::ShowPagesOf(o->ApplyFlightChangesBtn);
  ASSERT_TRUE(zol::test::TCaptionFinder(o).FireOn(o->ApplyFlightChangesBtn, "Apply Changes"));
  EXPECT_TRUE(fly->Ozp->Checked());
  EXPECT_TRUE(fly->Omach->Checked());

  // The pass posts them, first in the output array, as the conditions'.
  ASSERT_TRUE(Design(m)) << AllMessages();
  const TOutputParameterArray& a = m->OutputParameterArray;
  ASSERT_GE(a.Length(), 2);
  EXPECT_EQ(a[0].S_name, "Zp");
  EXPECT_EQ(a[0].OwningForm, fly);
  EXPECT_EQ(a[1].OwningForm, fly);
  EXPECT_EQ(a[1].Value, 0); // the sample stands still
  EXPECT_NE(a.Length() > 2 ? a[2].OwningForm : nullptr, fly);
}
