// Installation effects: the spill and afterbody drags at a known flight
// condition, their sources (values, the inlets' totals, output parameters
// read in SI, a named nozzle), their effect on the installed thrust, the
// failures of an evaluation, the dialog's checks and the maps through the
// project XML.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/components/Combustor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/InstallEffects.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "source/options/GenOptions.h"

using namespace zol::test;

namespace {

// Cd 0.05 for spill over capture ratio 0 .. 10 and Mach 0 .. 2; the
// afterbody Cd 0.02 over Mach 0 .. 2 and NPR 0 .. 20.
const std::string kConstantMaps =
    "<CompForm>" + MapNode("SpillCoeffMap", "Spillcoeffs", "0;10", "0;2", "0.05;0.05;0.05;0.05") +
    MapNode("AftBodyCoeffMap", "Aftbodycoeffs", "0;2", "0;20", "0.02;0.02;0.02;0.02") +
    "</CompForm>";

// The flight condition: 10 km standard day at Mach 0.8.
constexpr double kQ = 11853.24; // dynamic pressure, Pa

// Inlet (front area 2 m2) -> nozzle, with the installation effects.
class InstallModel : public ::testing::Test {
protected:
  // Owns the flight conditions, the solver calls and the components. The raw pointers below are
  // handed out by it, and the fixture does not delete them.
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TExhNozzleForm* nozzle = nullptr;
  TInstallEffectsForm* ie = nullptr;

  // Leaves both drag check boxes as the form creates them: unchecked, which the inactive-drags
  // test relies on. A test turns on the drags it needs.
  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 2}});
    t.Connect(inlet, ltOut1, nozzle, ltIn1);
    ie = dynamic_cast<TInstallEffectsForm*>(t.Add("TInstallEffectsForm", "IE"));
    ASSERT_NE(ie, nullptr);
    ASSERT_TRUE(t.Prepare());
    inlet->Ainletfront->SetValue(2);
    inlet->Wdes->SetValue(100);
    // The maps must be local before LoadMaps runs, since a map that comes from a file is not read
    // from the XML.
    for (TMapControlFrame* f : {ie->SpillCoeffMapControlFrame, ie->AftBodyCoeffMapControlFrame}) {
      f->MapFileRadioBtnFld->SetChecked(false);
      f->MapLocalRadioBtnFld->SetChecked(true);
    }
    LoadMaps(kConstantMaps);
    // With the constant maps these areas fix the expected drags as area x Cd x q: 2 x 0.05 x
    // 11853.24 = 1185.32 N for spill and 1.5 x 0.02 x 11853.24 = 355.60 N for the afterbody.
    ie->HighlightArea->SetValue(2);
    ie->RefArea->SetValue(1.5);
    Flight(10000, 0.8);
  }
  // Replaces maps through the same entry the project reader uses. The XML may hold one map alone,
  // as in the test of the afterbody map's arguments.
  void LoadMaps(const std::string& Xml) {
    TXmlDocument doc;
    doc.ReadFromString(Xml);
    ie->CustomReadFromXML(doc.Root());
  }
  // Sets the same condition for design and off design, so a test cannot end up with the two apart,
  // whichever mode it solves.
  void Flight(double Zp, double Mach) {
    t.SetDesignFlight(Zp, Mach);
    t.SetOffDesignFlight(Zp, Mach);
  }
  // A design point; False when it failed.
  bool Run() { return t.Solve(cmDesign); }
  TModelform& M() { return *t.Model; }
};

} // namespace

// One model serves the three cases in turn, so the totals must be rebuilt by each run: the second
// case expects no spill drag right after a run that had 1185.32 N of it. With both drags on,
// 1185.32 + 355.60 = 1540.92 N come off the net thrust.
TEST_F(InstallModel, DragsAtAKnownFlightConditionComeOffTheInstalledThrust) {
  struct {
    bool Spill, Aft;
    double DSpill, DAft;
  } const cases[] = {
      {true, false, 1185.32, 0}, {false, true, 0, 355.60}, {true, true, 1185.32, 355.60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Spill) + std::to_string(c.Aft));
    ie->SpillDragActiveCheckFld->SetChecked(c.Spill);
    ie->AftBodyActiveCheckFld->SetChecked(c.Aft);
    ie->OSpillDrag->SetChecked(true);
    ie->OAftbodyDrag->SetChecked(true);
    ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
    // Pins the atmosphere first: the dynamic pressure is proportional to this static pressure, so
    // a change here, not in the drag code, would explain shifted drags below.
    EXPECT_NEAR(t.FlyCon->AmbConditions.Ps, 26436.3, 0.1);
    EXPECT_NEAR(M().TotalDSpill, c.DSpill, 0.05);
    EXPECT_NEAR(M().TotalDAftbody, c.DAft, 0.05);
    EXPECT_NEAR(M().FNtotalInstalled, M().FNtotal - c.DSpill - c.DAft, 0.05);
    // Without a combustor the fuel flow is zero, and the installed consumption has to come out as
    // exactly 0.
    EXPECT_EQ(M().TSFCtotalInstalled, 0); // no fuel
    const TOutputParameterArray& a = M().OutputParameterArray;
    // The output is named by the quantity followed by the form's own ID suffix; a negative index
    // means it was not posted. It must be there with the spill drag off too, with the value 0.
    const int32_t i = a.GetOutputParameterArrayIndex("DSpill" + ie->CompParID());
    ASSERT_GE(i, 0);
    // Value is held in the display unit; multiplying by Scale brings it back to SI.
    EXPECT_NEAR(a[i].Value * a[i].Scale, c.DSpill, 0.05);
  }
  // Exact comparison is possible because the four corners of each map are equal, so the
  // interpolation point does not matter.
  EXPECT_EQ(ie->CdSpill, 0.05);
  EXPECT_EQ(ie->CdAftBody, 0.02);
}

// Needs its own model, because the fixture's inlet and nozzle chain burns no fuel and its
// consumption is therefore 0.
TEST(InstallRamjet, TheInstalledFuelConsumptionIsTheFuelOverTheInstalledThrust) {
  TNozzleTestModel t;
  DialogScope dialogs;
  auto* inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 2}, {ltOut1, 4}});
  auto* nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
  t.Connect(inlet, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, nozzle, ltIn1);
  auto* ie = dynamic_cast<TInstallEffectsForm*>(t.Add("TInstallEffectsForm", "IE"));
  ASSERT_NE(ie, nullptr);
  ASSERT_TRUE(t.Prepare()) << ::testing::PrintToString(MessageTexts());
  inlet->Wdes->SetValue(100);
  comb->Wfdes->SetValue(2);
  for (TMapControlFrame* f : {ie->SpillCoeffMapControlFrame, ie->AftBodyCoeffMapControlFrame}) {
    f->MapFileRadioBtnFld->SetChecked(false);
    f->MapLocalRadioBtnFld->SetChecked(true);
  }
  TXmlDocument doc;
  doc.ReadFromString(kConstantMaps);
  ie->CustomReadFromXML(doc.Root());
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ie->AftBodyActiveCheckFld->SetChecked(true);
  ie->HighlightArea->SetValue(2);
  ie->RefArea->SetValue(1.5);
  t.SetDesignFlight(10000, 0.8);
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  const TModelform& m = *t.Model;
  // Guards the checks below: the thrust must exceed the 1540.92 N of drag, or the installed
  // consumption would be divided by a zero or negative thrust.
  ASSERT_GT(m.FNtotal, 1185.32 + 355.60);
  EXPECT_NEAR(m.FNtotalInstalled, m.FNtotal - 1185.32 - 355.60, 0.05);
  EXPECT_NEAR(m.Wftotal, 2, 1e-9);
  // The same 2 kg/s of fuel is divided by the smaller installed thrust here and by the full net
  // thrust in the next check, so a mix-up of the two thrusts shows.
  EXPECT_NEAR(m.TSFCtotalInstalled, 2 / m.FNtotalInstalled, 1e-12);
  EXPECT_NEAR(m.TSFCtotal, 2 / m.FNtotal, 1e-12);
}

// The dynamic pressure is zero at rest, so area x Cd x q vanishes whatever Cd is. The map lookups
// still run, at the Mach 0 edge of their range, and must return the usual coefficients.
TEST_F(InstallModel, AtFlightMachZeroTheDragsVanishWhileTheCoefficientsAreRead) {
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ie->AftBodyActiveCheckFld->SetChecked(true);
  Flight(0, 0);
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(ie->SpillDrag, 0);
  EXPECT_EQ(ie->AftBodyDrag, 0);
  EXPECT_EQ(ie->CdSpill, 0.05);
  EXPECT_EQ(ie->CdAftBody, 0.02);
  EXPECT_EQ(M().FNtotalInstalled, M().FNtotal);
}

TEST_F(InstallModel, InactiveDragsLeaveTheTotalsAndInitialiseNoMap) {
  // Maps that are not loaded: an active drag could not initialise them.
  ie->SpillCoeffMap->MapLoaded = false;
  ie->AftBodyCoeffMap->MapLoaded = false;
  ASSERT_TRUE(ie->InitMaps()) << ::testing::PrintToString(MessageTexts());
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(M().TotalDSpill, 0);
  EXPECT_EQ(M().TotalDAftbody, 0);
  EXPECT_EQ(M().FNtotalInstalled, M().FNtotal);
  // The counterpart of the first check: the same unloaded spill map now makes the initialisation
  // fail, so the earlier success came from the drag being off.
  ie->SpillDragActiveCheckFld->SetChecked(true);
  EXPECT_FALSE(ie->InitMaps());
}

TEST_F(InstallModel, TheAfterbodyMapIsReadAtFlightMachAndTheNozzlePressureRatio) {
  // Cd rises with the column argument only: 0.01 at Mach 0, 0.03 at Mach 2.
  LoadMaps("<CompForm>" +
           MapNode("AftBodyCoeffMap", "Aftbodycoeffs", "0;2", "0;20", "0.01;0.03;0.01;0.03") +
           "</CompForm>");
  ie->AftBodyActiveCheckFld->SetChecked(true);
  // A blank nozzle name keeps the last ratio (none yet).
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(ie->NPR, 0);
  // Linear interpolation at Mach 0.8 between 0.01 and 0.03: 0.01 + 0.02 x 0.8 / 2 = 0.018. Swapped
  // map arguments would look up the pressure ratio 0 on the Mach axis and give 0.01.
  EXPECT_NEAR(ie->CdAftBody, 0.01 + 0.02 * 0.8 / 2, 1e-12);
  // The named nozzle's exit total pressure over the ambient static pressure.
  ie->ExhaustNPRComboBoxFld->SetText("Nozzle");
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  EXPECT_NEAR(ie->NPR, nozzle->Out1.Pt / t.FlyCon->AmbConditions.Ps, 1e-12);
  // Ram compression at Mach 0.8 alone gives about (1 + 0.2 x 0.64)^3.5 = 1.52, so 1.3 leaves room
  // for losses yet rules out a ratio still at 0 or one made from static pressures.
  EXPECT_GT(ie->NPR, 1.3);
  // The ratio has changed from 0 to above 1.3, but the map is flat in that direction, so Cd stays
  // at 0.018.
  EXPECT_NEAR(ie->CdAftBody, 0.018, 1e-12);
  ie->ExhaustNPRComboBoxFld->SetText("");
  const double npr = ie->NPR;
  ASSERT_TRUE(Run());
  EXPECT_EQ(ie->NPR, npr);
}

// Runs once with typed-in areas for reference, then takes both areas from posted outputs. The drag
// must not change, neither with the source nor with the unit system.
TEST_F(InstallModel, OutputParametersAreReadInSIInEitherUnitSystem) {
  inlet->Oa->SetChecked(true);
  inlet->OA0->SetChecked(true);
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  const double A0 = M().A0total;
  const double drag = 2 * 0.05 * kQ;
  EXPECT_NEAR(ie->SpillDrag, drag, 0.05);
  // The inlet's posted entry area and free-stream area.
  std::string areaName, a0Name = "A0" + inlet->CompParID();
  // Finds the entry area's output by its properties instead of a fixed name: it starts with "A",
  // belongs to the inlet and is not the free-stream area. If several matched, the last would be
  // used.
  for (const TOutputParameter& p : M().OutputParameterArray)
    if (p.S_name.rfind("A", 0) == 0 && p.S_name != a0Name && p.OwningForm == inlet)
      areaName = p.S_name;
  ASSERT_FALSE(areaName.empty());
  ie->HighlightAreaRadioBtnFld3->SetChecked(true);
  ie->HighlightAreaRadioBtnFld1->SetChecked(false);
  ie->SpillOutpParamComboBoxFld->SetText(areaName);
  ie->TotalFreeStreamAreaRBF2->SetChecked(true);
  ie->TotalFreeStreamAreaRBF1->SetChecked(false);
  ie->CaptureIntakeComboBoxFld->SetText(a0Name);
  for (int units : {0, 1}) {
    SCOPED_TRACE(units ? "Imperial" : "SI");
    M().GenOptions->UnitSystemRGrpFld->SetItemIndex(units);
    // An evaluation reads what an earlier run posted. After the switch of units this first run
    // refreshes the posted values, and the second reads them in the new units; the checks below
    // apply to the second.
    ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts()); // posts in these units
    ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
    EXPECT_NEAR(ie->HighlightAreaUsed, 2, 1e-6);
    EXPECT_NEAR(ie->A0, A0, 1e-6 * A0);
    EXPECT_NEAR(ie->SpillDrag, drag, 0.05);
  }
}

// The cases share one form, so each sets the check boxes, radio buttons and texts anew; nothing
// may carry over from the case before.
TEST_F(InstallModel, AFailingStepFailsTheEvaluationWithItsMessage) {
  struct {
    const char* Name;
    bool Spill;
    int Highlight, FreeStream, NprSource; // radio buttons, 1-based
    const char* Param;                    // the drop-downs' text
    const char* Nozzle;
    const char* Message;
  } const cases[] = {
      {"missing nozzle", false, 1, 1, 1, "", "Gone", "Cannot find exhaust component: Gone"},
      {"highlight not set", true, 3, 1, 1, "", "",
       "Highlight Area \"output parameter\" has not "
       "been set!"},
      {"capture area not set", true, 1, 2, 1, "", "",
       "Free stream capture area \"output parameter\" has not been set!"},
      {"NPR not set", false, 1, 1, 2, "", "",
       "Nozzle Pressure Ratio \"output parameter\" has not "
       "been set!"},
      {"missing output parameter", true, 3, 1, 1, "NoSuchOutput", "",
       "Output parameter NoSuchOutput not found"},
  };
  // The case table counts buttons from 1 and these arrays from 0, hence the i + 1 in the loops
  // that check exactly one button per group.
  TRadioBtnFld* highlight[] = {ie->HighlightAreaRadioBtnFld1, ie->HighlightAreaRadioBtnFld2,
                               ie->HighlightAreaRadioBtnFld3};
  TRadioBtnFld* freeStream[] = {ie->TotalFreeStreamAreaRBF1, ie->TotalFreeStreamAreaRBF2};
  TRadioBtnFld* npr[] = {ie->NPRparamRadioBtnFld1, ie->NPRparamRadioBtnFld2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ie->SpillDragActiveCheckFld->SetChecked(c.Spill);
    ie->AftBodyActiveCheckFld->SetChecked(true);
    for (int i = 0; i < 3; ++i)
      highlight[i]->SetChecked(i + 1 == c.Highlight);
    for (int i = 0; i < 2; ++i)
      freeStream[i]->SetChecked(i + 1 == c.FreeStream);
    for (int i = 0; i < 2; ++i)
      npr[i]->SetChecked(i + 1 == c.NprSource);
    // The three drop-downs get the same text, but the one whose radio button is selected decides:
    // "NoSuchOutput" fails through the highlight area, as the other two sources stand at 1.
    for (TComboBoxFld* f : {ie->SpillOutpParamComboBoxFld, ie->CaptureIntakeComboBoxFld,
                            ie->ExhaustNPROutpParamComboBoxFld})
      f->SetText(c.Param);
    ie->ExhaustNPRComboBoxFld->SetText(c.Nozzle);
    // A marker that an evaluated afterbody step would overwrite; if it survives the run, the step
    // was not reached.
    ie->AftBodyDrag = -1;
    // Without this a message left by an earlier case could satisfy the check below.
    zol::ClearDialogLog();
    EXPECT_FALSE(Run());
    EXPECT_EQ(M().SimError(), seCalcModelGlobals);
    EXPECT_TRUE(AnyMessageContains(c.Message)) << ::testing::PrintToString(MessageTexts());
    // A failing spill step skips the afterbody step.
    if (c.Spill) {
      EXPECT_EQ(ie->AftBodyDrag, -1);
    }
  }
}

// The second radio button takes the highlight area from the inlets' total, which is zero while the
// single inlet has no front area.
TEST_F(InstallModel, NoInletAreaMeansNoHighlightArea) {
  inlet->Ainletfront->SetValue(0);
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ie->HighlightAreaRadioBtnFld2->SetChecked(true);
  ie->HighlightAreaRadioBtnFld1->SetChecked(false);
  // The dialog warns and closes all the same ...
  ie->SetModalResult(mrOk);
  // The handler refuses by resetting the modal result to mrNone. Here it must leave the mrOk set
  // above, as this is a warning only.
  ie->OKbtnClick(nullptr);
  EXPECT_TRUE(AnyMessageContains("Intake entry (highlight) area cannot be zero in inlet(s)!"));
  EXPECT_NE(ie->ModalResult(), mrNone);
  // ... and the evaluation fails.
  EXPECT_FALSE(Run());
  EXPECT_TRUE(AnyMessageContains("Highlight area has not been set!"));
  // With the inlet's area the inlets' total is the highlight area.
  inlet->Ainletfront->SetValue(2);
  // One inlet of 2 m2 makes a total of 2 m2, so the drag equals that of the typed-in area, 1185.32
  // N.
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  EXPECT_NEAR(ie->HighlightAreaUsed, 2, 1e-9);
  EXPECT_NEAR(ie->SpillDrag, 2 * 0.05 * kQ, 0.05);
}

TEST_F(InstallModel, TheDialogRefusesMissingAreas) {
  struct {
    const char* Name;
    bool Spill, Aft;
    double Highlight, Ref;
    const char* Message;
  } const cases[] = {
      {"no reference area", false, true, 2, 0,
       "The reference area for afterbody drag\r\ncalculations has not been set!"},
      {"no highlight area", true, false, 0, 1.5, "Highlight area cannot be zero!"},
      {"inactive drags need no areas", false, false, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ie->SpillDragActiveCheckFld->SetChecked(c.Spill);
    ie->AftBodyActiveCheckFld->SetChecked(c.Aft);
    ie->HighlightArea->SetValue(c.Highlight);
    ie->RefArea->SetValue(c.Ref);
    zol::ClearDialogLog();
    // Stands in for the dialog's OK button, which sets this result; mrNone after the click means
    // the dialog stays open.
    ie->SetModalResult(mrOk);
    ie->OKbtnClick(nullptr);
    if (c.Message) {
      EXPECT_EQ(ie->ModalResult(), mrNone);
      EXPECT_TRUE(AnyMessageContains(c.Message)) << ::testing::PrintToString(MessageTexts());
    } else {
      // Zero areas are accepted here because neither drag uses them.
      EXPECT_NE(ie->ModalResult(), mrNone) << ::testing::PrintToString(MessageTexts());
    }
  }
}

TEST_F(InstallModel, InputsAndLocalMapsRoundTripAFileMapIsNotStored) {
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ie->HighlightAreaRadioBtnFld3->SetChecked(true);
  ie->HighlightAreaRadioBtnFld1->SetChecked(false);
  // Plain text for the round trip; no run follows, so it need not name an existing output.
  ie->SpillOutpParamComboBoxFld->SetText("A1");
  ie->ExhaustNPRComboBoxFld->SetText("Nozzle");
  ie->OSpillDrag->SetChecked(true);
  // The afterbody map comes from a file: it is neither written nor read.
  ie->AftBodyCoeffMapControlFrame->MapLocalRadioBtnFld->SetChecked(false);
  ie->AftBodyCoeffMapControlFrame->MapFileRadioBtnFld->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  ie->WriteToXML(node);
  // The local spill map is stored in the form's node. The afterbody map is still loaded from
  // SetUp, so its absence in the next check is due to the file setting alone.
  EXPECT_TRUE(node.NodeByAttribute("TMap", "ID", "SpillCoeffMap"));
  EXPECT_FALSE(node.NodeByAttribute("TMap", "ID", "AftBodyCoeffMap"));

  // A second form in the same model, with none of the fixture's settings, so the values checked
  // below that differ from its defaults must come from the XML.
  auto* b = dynamic_cast<TInstallEffectsForm*>(t.Add("TInstallEffectsForm", "IE2"));
  ASSERT_NE(b, nullptr);
  b->ReadFromXML(node, false);
  EXPECT_TRUE(b->SpillDragActiveCheckFld->Checked());
  EXPECT_TRUE(b->HighlightAreaRadioBtnFld3->Checked());
  EXPECT_FALSE(b->HighlightAreaRadioBtnFld1->Checked());
  EXPECT_EQ(b->SpillOutpParamComboBoxFld->Text(), "A1");
  EXPECT_EQ(b->ExhaustNPRComboBoxFld->Text(), "Nozzle");
  EXPECT_EQ(Val(b->HighlightArea), 2);
  EXPECT_EQ(Val(b->RefArea), 1.5);
  EXPECT_TRUE(b->OSpillDrag->Checked());
  ASSERT_TRUE(b->SpillCoeffMapControlFrame->IsLocal());
  EXPECT_TRUE(b->SpillCoeffMap->MapLoaded);
  double cd = 0;
  // Proves that the table itself was restored, not just the loaded flag; any point inside the
  // map's range would give 0.05.
  ASSERT_TRUE(b->SpillCoeffMap->Out1(1, 0.5, "rt", cd));
  EXPECT_EQ(cd, 0.05);
  EXPECT_FALSE(b->AftBodyCoeffMapControlFrame->IsLocal());
  EXPECT_FALSE(b->AftBodyCoeffMap->MapLoaded);
}

TEST_F(InstallModel, ChoicesAndMapControlsFollowTheModelAndTheActiveDrags) {
  // The area has to be an enabled output and a run has to post it before the drop-downs can offer
  // it.
  inlet->OA0->SetChecked(true);
  ASSERT_TRUE(Run()) << ::testing::PrintToString(MessageTexts());
  ie->SpillDragActiveCheckFld->SetChecked(true);
  ie->AftBodyActiveCheckFld->SetChecked(false);
  ie->InitializeControlStates();
  // The nozzle list holds exhaust components, so the inlet must be missing from it.
  EXPECT_GE(ie->ExhaustNPRComboBoxFld->Items()->IndexOf("Nozzle"), 0);
  EXPECT_LT(ie->ExhaustNPRComboBoxFld->Items()->IndexOf("Inlet"), 0);
  for (TComboBoxFld* c : {ie->SpillOutpParamComboBoxFld, ie->CaptureIntakeComboBoxFld,
                          ie->ExhaustNPROutpParamComboBoxFld, ie->AftBodyOutpParamComboBoxFld})
    EXPECT_GE(c->Items()->IndexOf("A0" + inlet->CompParID()), 0);
  EXPECT_TRUE(ie->SpillCoeffMapControlFrame->Enabled());
  EXPECT_FALSE(ie->AftBodyCoeffMapControlFrame->Enabled());
  // Two conditions meet here: the spill drag is active and its area source is the typed-in value.
  // So the number field is open, while the output-parameter list of the same drag stays closed.
  // The reference area is closed because its drag is off.
  EXPECT_TRUE(ie->HighlightArea->Enabled());
  EXPECT_FALSE(ie->SpillOutpParamComboBoxFld->Enabled());
  EXPECT_FALSE(ie->RefArea->Enabled());
}
