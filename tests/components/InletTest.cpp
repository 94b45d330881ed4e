// The inlet: the standard ram recovery relation, the recovery models on a
// model with flight conditions, the flow state and its negative-value rule,
// ram drag, capture area and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/maps/maphnd.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

TEST(InletRamRecovery, MilitaryStandardRelation) {
  struct {
    double M, RR;
  } const cases[] = {{0, 1},
                     {0.8, 1},
                     {1, 1},
                     {2, 0.925},
                     {3, 0.808816},
                     {5, 800.0 / 1560},
                     {4.999, 1 - 0.075 * std::pow(3.999, 1.35)},
                     {6, 800.0 / (1296 + 935)}};
  for (const auto& c : cases)
    EXPECT_NEAR(MilStdRamRecovery(c.M), c.RR, 5e-7) << c.M;
  EXPECT_NEAR(MilStdRamRecovery(5), 0.5128205, 1e-7);
}

namespace {

// Inlet (exit station 2) -> nozzle (entry 2) on a model with flight
// conditions: one state "Wc exit", one error "Win-Wout".
class InletNozzleModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TExhNozzleForm* nozzle = nullptr;

  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 2}});
    t.Connect(inlet, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare());
  }
  TModelform& M() { return *t.Model; }
  double FN() { return M().FGtotal - M().RDtotal; }
  // Design at Zp, Mach; then the off-design page set to the other point.
  void Design(double Zp, double Mach) {
    t.SetDesignFlight(Zp, Mach);
    ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  }
  void OffDesign(double Zp, double Mach) {
    t.SetOffDesignFlight(Zp, Mach);
    ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
  }
};

} // namespace

TEST_F(InletNozzleModel, OneStateAndOneErrorSolvedAtDesignAndOffDesign) {
  Design(0, 0.5);
  EXPECT_EQ(M().Nstates, 1);
  EXPECT_EQ(M().StateDescription[1], "Wc exit");
  EXPECT_EQ(M().ErrorDescription[1], "Win-Wout");
  TStringList lines;
  inlet->StateErrorInfoToLines(&lines);
  nozzle->StateErrorInfoToLines(&lines);
  EXPECT_GE(lines.IndexOf("State 1      1    Exit corrected mass flow"), 0) << lines.Text();
  EXPECT_GE(lines.IndexOf("Error 1      1    mass flow (in - out)"), 0) << lines.Text();
  EXPECT_NEAR(inlet->Out1.W, 19.9, 1e-9);
  EXPECT_NEAR(nozzle->Out1.W, 19.9, 1e-6);
  EXPECT_GT(nozzle->Athroatdes, 0);
  // A lossless intake and nozzle at subsonic flight: the jet leaves as fast
  // as the air came, no net thrust.
  EXPECT_NEAR(FN(), 0, 0.002 * M().RDtotal);
  // The nozzle's own net thrust after convergence is the model's.
  EXPECT_NEAR(nozzle->FNw, FN(), 1e-6 * M().RDtotal);
  EXPECT_NEAR(nozzle->Ppropw, nozzle->FNw * t.FlyCon->AmbConditions.Vt, 1e-6);
  EXPECT_GT(nozzle->Tsfinal, 200);
  const double Wdesign = inlet->Out1.W;

  // Faster and higher: the fixed nozzle passes a different flow.
  OffDesign(3000, 0.7);
  const double acc = double(M().IterOptions->Acrcy->Value());
  EXPECT_LE(std::fabs(nozzle->Werror), acc);
  EXPECT_NEAR(nozzle->Throat.W, inlet->Out1.W, acc * Wdesign);
  EXPECT_NE(M().State[1], 1);
  EXPECT_NEAR(FN(), 0, 0.002 * M().RDtotal);
  EXPECT_GT(M().RDtotal, 0);
  EXPECT_TRUE(dialogs.Log().empty()) << ::testing::PrintToString(MessageTexts());
}

TEST_F(InletNozzleModel, MilitaryStandardScaledToTheDesignRecovery) {
  inlet->ModelOpt->SetItemIndex(0);
  Design(11000, 2);
  // RRdes 1 at Mach 2: the relation is scaled by 1/0.925.
  EXPECT_NEAR(inlet->GetSFRR(), 1 / 0.925, 1e-12);
  EXPECT_NEAR(inlet->RR, 1, 1e-12);
  OffDesign(11000, 3);
  EXPECT_NEAR(inlet->RR, 0.808816 / 0.925, 1e-6);
  EXPECT_NEAR(inlet->Out1.Pt, inlet->RR * inlet->In1.Pt, 1e-6);
  // Subsonic: the design recovery itself.
  OffDesign(0, 0.8);
  EXPECT_NEAR(inlet->RR, 1 / 0.925, 1e-12);
}

TEST_F(InletNozzleModel, UserAndDesignOnlyRecoveries) {
  inlet->ModelOpt->SetItemIndex(2);
  inlet->RRdes->SetValue(0.98);
  Design(0, 0.5);
  EXPECT_NEAR(inlet->RR, 0.98, 1e-12);
  // Half the design corrected flow: a quarter of the design loss.
  ASSERT_TRUE(M().DefineModelStatesAndErrors(cmSteadyState, true));
  M().State[inlet->istate1] = 0.5;
  ASSERT_TRUE(M().Calc(cmSteadyState));
  EXPECT_NEAR(inlet->RR, 1 - 0.25 * 0.02, 1e-12);

  inlet->ModelOpt->SetItemIndex(1);
  inlet->RRuser->SetValue(0.95);
  ASSERT_TRUE(M().Calc(cmSteadyState));
  EXPECT_NEAR(inlet->RR, 0.95, 1e-12);
  EXPECT_NEAR(inlet->Out1.Pt, 0.95 * inlet->In1.Pt, 1e-6);
}

TEST_F(InletNozzleModel, ANegativeFlowStateGivesAlmostNoFlow) {
  Design(0, 0.5);
  ASSERT_TRUE(M().DefineModelStatesAndErrors(cmSteadyState, true));
  for (double s : {-0.3, std::nan("")}) {
    M().State[inlet->istate1] = s;
    M().Calc(cmSteadyState);
    EXPECT_EQ(inlet->Out1.Wc, 1e-14) << s;
    EXPECT_GE(inlet->Out1.W, 0) << s;
  }
}

TEST_F(InletNozzleModel, RamDragCaptureAreaAndTotals) {
  inlet->Ainletfront->SetValue(0.5);
  Design(0, 0.5);
  const TAmbConditions& a = t.FlyCon->AmbConditions;
  EXPECT_NEAR(inlet->RD, inlet->In1.W * a.Vt, 1e-9);
  EXPECT_NEAR(inlet->FreeStreamArea, inlet->Out1.W / (a.Vt * a.Rho), 1e-12);
  EXPECT_NEAR(inlet->CaptureRatio, inlet->FreeStreamArea / 0.5, 1e-12);
  EXPECT_NEAR(M().RDtotal, inlet->RD, 1e-9);
  EXPECT_NEAR(M().A1total, 0.5, 1e-12);
  EXPECT_NEAR(M().Wtotal, 19.9, 1e-9);
  EXPECT_NEAR(M().Aexittotal, nozzle->Out1.A, 1e-12);
}

TEST_F(InletNozzleModel, NoFlightSpeedGivesAHugeCaptureArea) {
  inlet->Ainletfront->SetValue(0.5);
  t.SetDesignFlight(0, 0);
  M().Calc(cmDesign);
  EXPECT_EQ(inlet->FreeStreamArea, 1e10);
  EXPECT_NEAR(inlet->CaptureRatio, 1e10 / 0.5, 1);
}

TEST_F(InletNozzleModel, MapOptionRefusesANonPositiveMapDesignFlow) {
  inlet->ModelOpt->SetItemIndex(3);
  M().ODinit = true; // the map is needed
  t.SetDesignFlight(0, 0.5);
  EXPECT_FALSE(M().Calc(cmDesign));
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Map design corrected flow must be larger than 0 in " +
                                      inlet->IDstr()}));
  // Without maps needed the design point goes through on the design RR.
  M().ODinit = false;
  EXPECT_TRUE(M().Calc(cmDesign));
  EXPECT_NEAR(inlet->RR, 1, 1e-12);
  // Off design an unscaled map is refused.
  zol::ClearDialogLog();
  EXPECT_FALSE(M().Calc(cmSteadyState));
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts()[0], "Error in calculation of " + inlet->Block()->CompIDstr());
}

TEST_F(InletNozzleModel, PublishedPropertiesAndReportLines) {
  EXPECT_TRUE(inlet->SetPropertyValue("Wdes : Double", 25));
  EXPECT_DOUBLE_EQ(double(inlet->Wdes->Value()), 25);
  EXPECT_TRUE(inlet->SetPropertyValue("PRdes : Double", 1.5)); // clamped to 1
  EXPECT_DOUBLE_EQ(double(inlet->RRdes->Value()), 1);
  EXPECT_TRUE(inlet->SetPropertyValue("RR : Double", 0.97));
  EXPECT_DOUBLE_EQ(double(inlet->RRuser->Value()), 0.97);

  TStringList lines;
  inlet->StateErrorInfoToLines(&lines);
  EXPECT_NE(lines.Text().find("Name     Index    Description"), std::string::npos);
  TStringList general;
  inlet->GeneralDataToLines(&general);
  EXPECT_NE(general.Text().find("MIL standard Ram Recovery"), std::string::npos);
  EXPECT_EQ(inlet->GasPathStationNrList().substr(0, 3), "1\r\n");
}

TEST_F(InletNozzleModel, InletInputsAreStoredUnderTheirNamesWithTheirDefaults) {
  EXPECT_EQ(inlet->ModelOpt->ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(double(inlet->Wdes->Value()), 19.9);
  EXPECT_DOUBLE_EQ(double(inlet->RRdes->Value()), 1);
  EXPECT_DOUBLE_EQ(double(inlet->InletNr->Value()), 1);
  EXPECT_EQ(inlet->InletEntryStationNumber->Text(), "1");
  EXPECT_EQ(inlet->DefaultCompColor(), 16777113);
  EXPECT_EQ(inlet->ID->Text(), "i");
  inlet->ModelOpt->SetItemIndex(2);
  inlet->Wdes->SetValue(30);
  inlet->InletNr->SetValue(2);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  inlet->WriteToXML(node);
  for (const char* key :
       {"ModelOpt", "RRuser", "Wdes", "RRdes", "Ainletfront", "InletNr", "Wcmapdes", "Minmapdes",
        "Ord", "OA0", "OCaptureRatio", "InletEntryStationNumber"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  TNozzleTestModel t2;
  auto* other = t2.Add<TInlet>("Inlet", {{ltOut1, 2}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->ModelOpt->ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(double(other->Wdes->Value()), 30);
  EXPECT_DOUBLE_EQ(double(other->InletNr->Value()), 2);
  // The standard option's caption tells the scaling.
  inlet->RRdes->SetValue(0.97);
  inlet->ModelOpt->SetItemIndex(0);
  inlet->UpdateMilStdOptionCaption();
  EXPECT_EQ(inlet->ModelOpt->ItemIndex(), 0);
  EXPECT_EQ(inlet->ModelOpt->Items()->Get(0),
            "MIL-E-5008B standard, scaled to PRdes=" + inlet->RRdes->Text());
}

// The map's operating curve needs the flight Mach number and the corrected
// flows: the inlet switches those outputs on where they are posted.
TEST_F(InletNozzleModel, OperatingCurveOutputCouplesTheFlightMachAndTheNextFlow) {
  TControl* speed = dynamic_cast<TControl*>(t.FlyCon->FindComponent("SpeedGroupBox"));
  ASSERT_NE(speed, nullptr);
  speed->SetHint("own hint");
  inlet->Omappars->SetChecked(true);
  EXPECT_TRUE(inlet->Owcin->Checked());
  EXPECT_FALSE(inlet->Owcin->Enabled());
  inlet->SetINOutputOptionsInLinkedComps();
  EXPECT_TRUE(t.FlyCon->Omach->Checked());
  EXPECT_FALSE(t.FlyCon->Omach->Enabled());
  EXPECT_EQ(speed->Hint(), "Mach disabled by \"Oper.curve pars\" output option of the inlet!");
  EXPECT_TRUE(nozzle->Owcin->Checked());
  EXPECT_FALSE(nozzle->Owcin->Enabled());
  EXPECT_EQ(nozzle->Owcin->Tag(), 100);

  inlet->Omappars->SetChecked(false);
  inlet->ReSetMapCurveOutput();
  EXPECT_FALSE(t.FlyCon->Omach->Checked());
  EXPECT_TRUE(t.FlyCon->Omach->Enabled());
  EXPECT_EQ(speed->Hint(), "own hint");
  inlet->SetINOutputOptionsInLinkedComps();
  EXPECT_TRUE(nozzle->Owcin->Enabled());
  EXPECT_EQ(nozzle->Owcin->Tag(), 0);
}

TEST_F(InletNozzleModel, InletOutputNames) {
  inlet->ID->SetText("I");
  for (TCheckFld* c : {inlet->Ord, inlet->OA0, inlet->OCaptureRatio, inlet->Omappars,
                       inlet->Omapscalefact, inlet->Ottin, inlet->Optout})
    c->SetChecked(true);
  Design(0, 0.5);
  TOutputParameterArray& a = M().OutputParameterArray;
  for (const char* name : {"RD_I", "A0_I", "CR_I", "WCout_I", "SFmach_I", "SFRR_I", "Tt1", "Pt2"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
}

// The inlet's entry and the nozzle's exit are named by their own fields,
// trimmed, in the output names and the station list.
TEST_F(InletNozzleModel, OwnStationsNameOutputsAndTheStationList) {
  inlet->InletEntryStationNumber->SetText(" 0 ");
  nozzle->ExhaustExitStationStringFld->SetText("19 ");
  inlet->Ottin->SetChecked(true);
  nozzle->Ottout->SetChecked(true);
  Design(0, 0.5);
  TOutputParameterArray& a = M().OutputParameterArray;
  for (const char* name : {"Tt0", "Tt19"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  EXPECT_EQ(inlet->GasPathStationNrList(), "0\r\n2\r\n");
  EXPECT_EQ(nozzle->GasPathStationNrList(), "8\r\n19\r\n");
}

TEST_F(InletNozzleModel, DialogShowsTheDesignFlightAndWarnsOfAScaledStandard) {
  t.SetDesignFlight(0, 2);
  inlet->FormShow(inlet);
  EXPECT_NEAR(double(inlet->Mach0des->Value()), 2, 1e-12);
  EXPECT_NEAR(double(inlet->MILStdRR->Value()), 0.925, 1e-12);
  EXPECT_NEAR(double(inlet->Ps0des->Value()), 101325, 1e-6);
  inlet->SetToMilStdRR();
  EXPECT_NEAR(double(inlet->RRdes->Value()), 0.925, 1e-12);

  // A changed design recovery with the standard option: Cancel goes back.
  inlet->RRdes->SetValue(0.95);
  zol::QueueDialogAnswer(mrCancel);
  inlet->OKbtnClick(inlet);
  EXPECT_EQ(inlet->ModalResult(), mrNone);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].rfind("Note that with a design inlet RR / PR other than the "
                                    "MIL-E-5008B standard\r\nvalue of " +
                                        inlet->MILStdRR->Text() + " at design flight Mach number " +
                                        inlet->Mach0des->Text(),
                                    0),
            0u)
      << MessageTexts()[0];
  inlet->OKbtnClick(inlet); // OK accepts
  EXPECT_EQ(inlet->ModalResult(), mrOk);
}

TEST(InletOrder, TheLowestInletNumberIsCalculatedFirst) {
  TNozzleTestModel t;
  auto* a = t.Add<TInlet>("InletA", {{ltOut1, 2}});
  auto* na = t.Add<TExhNozzleForm>("NozzleA", {{ltIn1, 2}});
  auto* b = t.Add<TInlet>("InletB", {{ltOut1, 12}});
  auto* nb = t.Add<TExhNozzleForm>("NozzleB", {{ltIn1, 12}});
  t.Connect(a, ltOut1, na, ltIn1);
  t.Connect(b, ltOut1, nb, ltIn1);
  a->InletNr->SetValue(2);
  b->InletNr->SetValue(1);
  ASSERT_TRUE(t.Prepare());
  std::vector<std::string> order;
  for (TZOLcomp* c : t.Model->CalcList)
    order.push_back(c->Compform->CompName->Text());
  EXPECT_EQ(order, (std::vector<std::string>{"InletB", "NozzleB", "InletA", "NozzleA"}));
}

// A supersonic intake and con-di nozzle: the solver follows the nozzle from
// its design regime through the others as the flight Mach number falls.
TEST_F(InletNozzleModel, ConDiNozzleConvergesAcrossItsRegimes) {
  inlet->ModelOpt->SetItemIndex(1); // lossless: RR 1
  nozzle->ConDiNozzle->SetChecked(true);
  nozzle->Aratiodes->SetValue(1.3);
  Design(11000, 2);
  EXPECT_EQ(nozzle->Regime, nrUnderExpanded);
  EXPECT_NEAR(nozzle->Out1.A, 1.3 * nozzle->Athroatdes, 1e-12);
  // Converged: every error within the iteration accuracy.
  const double acc = double(M().IterOptions->Acrcy->Value());
  std::vector<TNozzleRegime> seen;
  for (double mach : {1.8, 1.5, 1.2, 0.9, 0.6, 0.3}) {
    SCOPED_TRACE(mach);
    OffDesign(11000, mach);
    EXPECT_LE(std::fabs(nozzle->Werror), acc);
    EXPECT_NEAR(nozzle->Throat.W, inlet->Out1.W, acc * nozzle->In1des.W);
    if (seen.empty() || seen.back() != nozzle->Regime) seen.push_back(nozzle->Regime);
  }
  // From a choked throat with the shock in the exit flow to an unchoked one.
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), nrConDiUnchoked);
  EXPECT_TRUE(dialogs.Log().empty()) << ::testing::PrintToString(MessageTexts());
}

// The map's loss 1 - RR is scaled onto the design loss, and the Mach number
// and corrected flow onto the map's design point.
TEST_F(InletNozzleModel, RamRecoveryMapScaledOnItsLoss) {
  TInletMap* map = inlet->InletMap();
  ASSERT_NE(map, nullptr);
  // RR = 0.98 - 0.02 Mmap, whatever the corrected flow.
  map->Ncols = 2;
  map->Nrows = 2;
  map->Xin.Writable()[1] = 0;
  map->Xin.Writable()[2] = 3;
  map->Yin.Writable()[1] = 0;
  map->Yin.Writable()[2] = 100;
  for (int r : {1, 2}) {
    map->Ctable1.Writable()[r][1] = 0.98;
    map->Ctable1.Writable()[r][2] = 0.92;
  }
  map->MapLoaded = true;
  inlet->ModelOpt->SetItemIndex(3);
  inlet->RRdes->SetValue(0.97);
  inlet->Wcmapdes->SetValue(20);
  inlet->Minmapdes->SetValue(1);
  M().ODinit = true;
  Design(0, 1.5);
  EXPECT_NEAR(inlet->GetSFmach(), 1.5, 1e-12);
  EXPECT_NEAR(inlet->GetSFRR(), 0.03 / 0.04, 1e-9);
  EXPECT_NEAR(inlet->RR, 0.97, 1e-9);
  EXPECT_TRUE(map->MapScaled);
  OffDesign(0, 0.75);
  EXPECT_NEAR(inlet->Minmap, 0.5, 1e-12);
  EXPECT_NEAR(inlet->RR, 1 - 0.03 * 0.75, 1e-9);

  // A design recovery of 1 leaves no loss to scale onto.
  inlet->RRdes->SetValue(1);
  zol::ClearDialogLog();
  t.SetDesignFlight(0, 1.5);
  EXPECT_FALSE(M().Calc(cmDesign));
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Both design RR and map design RR must be smaller\rthan 1 to "
                                      "enable map scaling! " +
                                      inlet->IDstr()}));
}
