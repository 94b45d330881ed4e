// The pressure vessel: its state at rest, constant or from a pressure and
// temperature control, passed on without loss; a vessel feeding a choked
// nozzle through a duct; the refusals and report lines; its inputs through
// the project XML.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/PVessel.h"
#include "source/controls/CompInputCtrls.h"
#include "source/options/GenOptions.h"

using namespace zol::test;

namespace {

// Ideal choked flow per throat area of air at Pt, Tt (gamma 1.4, R 287.05).
double ChokedFlowPerArea(double Pt, double Tt) {
  const double g = 1.4, R = 287.05;
  return Pt * std::sqrt(g / (R * Tt)) * std::pow(2 / (g + 1), (g + 1) / (2 * (g - 1)));
}

// Vessel -> duct -> convergent nozzle, built from the palette, with a
// pressure and temperature control on the vessel's control input.
class VesselModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TPVesselForm* vessel = nullptr;
  TDuctForm* duct = nullptr;
  TExhNozzleForm* nozzle = nullptr;
  TPressTempctrlForm* ctrl = nullptr;

  void SetUp() override {
    vessel = dynamic_cast<TPVesselForm*>(t.Add("TPVesselForm", "Vessel"));
    duct = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Duct"));
    nozzle = dynamic_cast<TExhNozzleForm*>(t.Add("TExhNozzleForm", "Nozzle"));
    ASSERT_TRUE(vessel && duct && nozzle);
    ctrl = t.Add<TPressTempctrlForm>("PT", {{ltCtrlout, -1}});
    TModelBuilder& b = t.Builder;
    ASSERT_TRUE(TModelBuilder::Set(vessel, "ModelOpt", 1));
    ASSERT_TRUE(b.Connect(vessel, ltOut1, duct, ltIn1));
    ASSERT_TRUE(b.Connect(duct, ltOut1, nozzle, ltIn1));
    ASSERT_TRUE(b.Connect(ctrl, ltCtrlout, vessel, ltCtrlin));
    t.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
    ASSERT_TRUE(b.Link()) << ::testing::PrintToString(MessageTexts());
    ASSERT_EQ(vessel->Block()->Cctrl, ctrl->Block());
    ASSERT_TRUE(TModelBuilder::Set(vessel, "Pvesseldes", 5e5));
    ASSERT_TRUE(TModelBuilder::Set(vessel, "Tvesseldes", 300));
    ASSERT_TRUE(TModelBuilder::Set(duct, "dprel1des", 0));
    ctrl->Input1->SetValue(4e5);
    ctrl->Input2->SetValue(350);
    t.SetDesignFlight(0, 0);
    t.SetOffDesignFlight(0, 0);
  }
  void Solve(TCalcMode Mode) {
    ASSERT_TRUE(t.Solve(Mode)) << ::testing::PrintToString(MessageTexts());
    EXPECT_LE(std::fabs(nozzle->Werror), 1e-3);
  }
};

} // namespace

TEST_F(VesselModel, DeliversItsStateWithoutLossAndAChokedNozzleFlow) {
  Solve(cmDesign);
  // The design point holds the design state, not the control's.
  EXPECT_DOUBLE_EQ(vessel->Out1.Pt, 500000);
  EXPECT_DOUBLE_EQ(vessel->Out1.Tt, 300);
  EXPECT_EQ(vessel->Out1.Mach, 0);
  EXPECT_EQ(vessel->Out1.Composition, StdAirComposition);
  EXPECT_NEAR(vessel->Out1.W, Val(vessel->Wdes), 1e-9);
  EXPECT_EQ(vessel->RD, 0);
  EXPECT_EQ(t.Model->RDtotal, 0);
  EXPECT_NEAR(duct->Out1.Pt, 500000, 1e-6);
  EXPECT_NEAR(vessel->Out1.W / nozzle->Athroat, ChokedFlowPerArea(5e5, 300), 0.01 * 1166.68);
  EXPECT_NEAR(ChokedFlowPerArea(5e5, 300), 1166.68, 0.01);

  // Steady state: the control's 4 bar and 350 K, and the nozzle's flow with them.
  const double Wdesign = vessel->Out1.W;
  Solve(cmSteadyState);
  EXPECT_DOUBLE_EQ(vessel->Out1.Pt, 4e5);
  EXPECT_DOUBLE_EQ(vessel->Out1.Tt, 350);
  EXPECT_EQ(vessel->Out1.Pt, vessel->In1.Pt);
  EXPECT_EQ(vessel->Out1.W, vessel->In1.W);
  EXPECT_NEAR(vessel->Out1.W / nozzle->Athroat, ChokedFlowPerArea(4e5, 350),
              0.01 * ChokedFlowPerArea(4e5, 350));
  // A choked throat passes the same corrected flow: the state stays at 1.
  EXPECT_NEAR(vessel->Out1.W / Wdesign, 0.8 * std::sqrt(300.0 / 350), 2e-3);
}

TEST_F(VesselModel, TheControlIsReadOnlyWhenChosenAndOfItsKind) {
  struct {
    const char* Name;
    int Option;
    bool OtherKind;
    double Pt, Tt;
  } const cases[] = {
      {"control", 1, false, 4e5, 350},
      {"constant", 0, false, 5e5, 300},
      {"not a pressure and temperature control", 1, true, 5e5, 300},
  };
  Solve(cmDesign);
  // Another control with fields of the same names: not a pressure and
  // temperature one.
  auto* other = t.Add<TICCtrlForm>("Other", {{ltCtrlout, -1}});
  other->Input1->SetValue(2);
  other->Input2->SetValue(400);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    vessel->ModelOpt->SetItemIndex(c.Option);
    vessel->Block()->Cctrl = c.OtherKind ? other->Block() : ctrl->Block();
    ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true));
    ASSERT_TRUE(t.Model->Calc(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(vessel->Out1.Pt, c.Pt);
    EXPECT_EQ(vessel->Out1.Tt, c.Tt);
  }
}

TEST_F(VesselModel, TheControlInputIsShownOnlyForTheControlOption) {
  TZOLLink* l = vessel->Block()->GetLink(ltCtrlin);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->Visible());
  ASSERT_TRUE(TModelBuilder::Set(vessel, "ModelOpt", 0));
  EXPECT_FALSE(l->Visible());
  ASSERT_TRUE(TModelBuilder::Set(vessel, "ModelOpt", 1));
  EXPECT_TRUE(l->Visible());
  EXPECT_EQ(vessel->Block()->Cctrl, ctrl->Block());
}

TEST_F(VesselModel, NoPressureOrTemperatureIsRefused) {
  for (const char* f : {"Pvesseldes", "Tvesseldes"}) {
    SCOPED_TRACE(f);
    zol::ClearDialogLog();
    ASSERT_TRUE(TModelBuilder::Set(vessel, f, 0));
    EXPECT_FALSE(vessel->CheckComponent(cmDesign));
    EXPECT_TRUE(AnyMessageContains("Vessel pressure and temperature must be larger than 0"));
    TModelBuilder::Set(vessel, f, std::string(f) == "Pvesseldes" ? 5e5 : 300);
  }
  EXPECT_TRUE(vessel->CheckComponent(cmDesign));
  // A fresh vessel has no pressure yet.
  TGasioTestModel fresh;
  auto* v = dynamic_cast<TPVesselForm*>(fresh.Add("TPVesselForm", "V"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Val(v->Pvesseldes), 0);
  EXPECT_EQ(Val(v->Tvesseldes), 288.15);
  EXPECT_FALSE(v->CheckComponent(cmDesign));
}

TEST_F(VesselModel, ReportLinesAndProjectXml) {
  TStringList lines;
  vessel->DesignDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"Vessel pressure", "Vessel temperature", "Mass flow"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("Ram recovery"), std::string::npos) << text;
  // The entry station field is labelled as the vessel's.
  EXPECT_EQ(vessel->EntryStationLabel->Caption(), "station number in vessel");
  EXPECT_EQ(vessel->EntryStationLabel->Parent(), vessel->InletEntryStationNumber->Parent());
  lines.Clear();
  vessel->MapDataToLines(&lines);
  EXPECT_EQ(lines.Count(), 0);

  EXPECT_EQ(vessel->GetPropertyValue("Pdes"), 5e5);
  EXPECT_EQ(vessel->GetPropertyValue("Tdes"), 300);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  vessel->WriteToXML(node);
  auto* b = dynamic_cast<TPVesselForm*>(t.Add("TPVesselForm", "V2"));
  ASSERT_NE(b, nullptr);
  b->ReadFromXML(node, false);
  EXPECT_EQ(Val(b->Pvesseldes), 5e5);
  EXPECT_EQ(Val(b->Tvesseldes), 300);
  EXPECT_EQ(b->ModelOpt->ItemIndex(), 1);
}
