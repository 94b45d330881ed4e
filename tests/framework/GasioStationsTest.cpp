// The gas-path base on a real model: gas transfer between components, station
// and ratio names in the output array, measurement parameters, the output
// choices shared over a gas link and the exit statics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/options/ThermoDynOptions.h"
#include "source/gas/GasProps.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;

namespace {

// Source (exit station 2) -> HPC (2 -> 3) -> Nozzle (3, the end).
class GasioModel : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TGasioTestDuct *hpc = nullptr, *noz = nullptr;

  void SetUp() override {
    src = t.Source("Inlet", 2);
    hpc = t.Duct("Compressor", 2, 3);
    noz = t.Add<TGasioTestDuct>("Nozzle", {{ltIn1, 3}});
    t.Connect(src, ltOut1, hpc, ltIn1);
    t.Connect(hpc, ltOut1, noz, ltIn1);
    hpc->ID->SetText("HPC");
    hpc->PRset = 4;
    hpc->dTset = 150;
    ASSERT_TRUE(t.Prepare());
  }
  TOutputParameterArray& Out() { return t.Model->OutputParameterArray; }
  bool Has(const std::string& Name) { return Out().GetOutputParameterArrayIndex(Name) >= 0; }
  double SI(const std::string& Name) {
    const int i = Out().GetOutputParameterArrayIndex(Name);
    EXPECT_GE(i, 0) << Name;
    return i < 0 ? NAN : Out()[i].Value * Out()[i].Scale;
  }
};

TEST_F(GasioModel, AComponentTakesTheCalculatedUpstreamExitState) {
  src->Delivered = AirState(300, 2e5, 20);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(hpc->In1.Tt, 300);
  EXPECT_DOUBLE_EQ(hpc->In1.Pt, 2e5);
  EXPECT_DOUBLE_EQ(hpc->In1.W, 20);
  EXPECT_EQ(hpc->In1.Composition, StdAirComposition);
  EXPECT_GT(hpc->In1.FlowCorrectionFactor, 0);
  EXPECT_DOUBLE_EQ(hpc->In1.Wc, 20 * hpc->In1.FlowCorrectionFactor);
  EXPECT_DOUBLE_EQ(hpc->In1.Wliquid, hpc->In1.W - hpc->In1.Wgas);
  // The design point fixes the design inlet state; its RNI ratio is 1.
  EXPECT_DOUBLE_EQ(hpc->In1des.Tt, 300);
  EXPECT_EQ(hpc->In1des.RNIrel, 1);
  EXPECT_DOUBLE_EQ(hpc->In1.RNIrel, 1);
  // The next component gets the compressor's exit.
  EXPECT_DOUBLE_EQ(noz->In1.Pt, 8e5);
  EXPECT_DOUBLE_EQ(noz->In1.Tt, 450);

  // Off design the RNI is related to the design value, which stays.
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_DOUBLE_EQ(hpc->In1des.Pt, 2e5);
  EXPECT_NEAR(hpc->In1.RNIrel, hpc->In1.RNI / hpc->In1des.RNI, 1e-15);
  EXPECT_NEAR(hpc->In1.RNIrel, 0.5, 1e-9);
}

TEST_F(GasioModel, AComponentBeforeItsUpstreamInTheOrderKeepsThePreviousPass) {
  src->Delivered = AirState(300, 2e5, 20);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  // The compressor now runs before the source: as in a loop, its inlet is
  // the state of the pass before, in every pass.
  std::vector<TZOLcomp*>& list = t.Model->CalcList;
  std::swap(list[0], list[1]);
  src->Delivered = AirState(400, 3e5, 30);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(t.Model->Calc(cmSteadyState));
    EXPECT_DOUBLE_EQ(hpc->In1.Tt, 300);
    EXPECT_DOUBLE_EQ(hpc->In1.W, 20);
  }
  EXPECT_DOUBLE_EQ(src->Out1.Tt, 400);
}

TEST_F(GasioModel, WithoutADesignPointTheRNIRatioIsOne) {
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_GT(hpc->In1.RNI, 0);
  EXPECT_EQ(hpc->In1.RNIrel, 1);
}

// The index costs a viscosity, so off design only a component that reads it
// (or posts it) has it computed: whether the component reads it changes
// nothing that is read or posted, during a pass or after the additional output.
TEST_F(GasioModel, TheReynoldsIndexIsThereWhereverItIsReadOrPosted) {
  auto rni = [](const TGasconditions& S) { return GetRNI(S.Composition, {.T = S.Tt, .P = S.Pt}); };
  const std::vector<std::string> names = {"RNI2", "Re2", "RNI3", "Re3"};
  // The posted figures: during the pass, then after the additional output.
  auto run = [&](bool Reads, bool PostIn, bool PostOut) {
    hpc->ReadsReynoldsIndex = Reads;
    hpc->ORNIRein->SetChecked(PostIn);
    hpc->ORNIReout->SetChecked(PostOut);
    std::vector<double> posted;
    EXPECT_TRUE(t.Prepare());
    src->Delivered = AirState(300, 2e5, 20);
    EXPECT_TRUE(t.Model->Calc(cmDesign));
    // The design index is kept whatever reads it later.
    EXPECT_EQ(hpc->In1des.RNI, rni(hpc->In1des));
    src->Delivered = AirState(320, 1e5, 10);
    EXPECT_TRUE(t.Model->Calc(cmSteadyState));
    if (Reads || PostIn || PostOut) {
      EXPECT_EQ(hpc->In1.RNI, rni(hpc->In1));
      EXPECT_EQ(hpc->In1.RNIrel, hpc->In1.RNI / hpc->In1des.RNI);
      EXPECT_LT(hpc->In1.RNIrel, 0.6);
    }
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Has("RNI2"), PostIn);
      EXPECT_EQ(Has("RNI3"), PostOut);
      for (const std::string& n : names)
        posted.push_back(Has(n) ? SI(n) : NAN);
      t.Model->UpdateOutputParameterArray();
    }
    if (PostIn) {
      EXPECT_DOUBLE_EQ(SI("RNI2"), rni(hpc->In1));
    }
    if (PostOut) {
      EXPECT_DOUBLE_EQ(SI("RNI3"), rni(hpc->Out1));
    }
    return posted;
  };
  struct TCase {
    bool PostIn, PostOut;
  };
  for (const TCase& c : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << c.PostIn << c.PostOut);
    const std::vector<double> reading = run(true, c.PostIn, c.PostOut);
    const std::vector<double> notReading = run(false, c.PostIn, c.PostOut);
    ASSERT_EQ(reading.size(), notReading.size());
    for (size_t i = 0; i < reading.size(); ++i)
      if (!std::isnan(reading[i])) {
        EXPECT_EQ(notReading[i], reading[i]) << names[i % 4];
      }
  }
}

// A pass posts its outputs before its additional outputs set the stations'
// entropy, heat capacity and Reynolds index, and a solve's deferred rebuild
// (or a table's) posts them after: both must post the station's own, not
// those an exit took over from its inlet (the duct's exit is a copy of its
// inlet, heated) or kept from the pass before.
TEST_F(GasioModel, EntropyHeatCapacityAndReynoldsIndexAreTheStationsOwnInThePassAndAfter) {
  for (TCheckFld* f : {hpc->OHSin, hpc->OHSout, hpc->OCpGmRhoRin, hpc->OCpGmRhoRout, hpc->ORNIRein,
                       hpc->ORNIReout})
    f->SetChecked(true);
  const std::vector<std::string> names = {"S2", "Cp2", "RNI2", "Re2", "S3", "Cp3", "RNI3", "Re3"};
  struct TPoint {
    TCalcMode Mode;
    double Tt, Pt, W;
  };
  const TPoint points[] = {{cmDesign, 300, 2e5, 20},
                           {cmSteadyState, 360, 1.5e5, 15},
                           {cmSteadyState, 360, 1.5e5, 15},
                           {cmSteadyState, 280, 3e5, 25}};
  for (const TPoint& p : points) {
    SCOPED_TRACE(testing::Message() << p.Tt << " K");
    src->Delivered = AirState(p.Tt, p.Pt, p.W);
    ASSERT_TRUE(t.Model->Calc(p.Mode));
    std::vector<double> pass;
    for (const std::string& n : names)
      pass.push_back(SI(n));
    // The gas model's figures of each station's total state.
    for (const TGasconditions* s : {&hpc->In1, &hpc->Out1}) {
      const std::string st = s == &hpc->In1 ? "2" : "3";
      const TStatePoint total{.T = s->Tt, .P = s->Pt};
      EXPECT_NEAR(SI("S" + st), GetS(s->Composition, total), 1e-9) << st;
      EXPECT_NEAR(SI("Cp" + st), GetCp(s->Composition, s->Tt), 1e-9) << st;
      EXPECT_NEAR(SI("RNI" + st), GetRNI(s->Composition, total), 1e-12) << st;
    }
    // 150 K hotter than its inlet at 4 times its pressure: another heat
    // capacity and entropy.
    EXPECT_GT(SI("Cp3") - SI("Cp2"), 5);
    EXPECT_GT(std::fabs(SI("S3") - SI("S2")), 5);
    // A rebuild after the additional outputs posts the same, to the bit (a
    // figure that is not there, as Re without static values, stays so).
    t.Model->UpdateOutputParameterArray();
    for (size_t i = 0; i < names.size(); ++i) {
      const double after = SI(names[i]);
      if (std::isnan(pass[i]))
        EXPECT_TRUE(std::isnan(after)) << names[i];
      else
        EXPECT_EQ(after, pass[i]) << names[i];
    }
  }
}

TEST_F(GasioModel, OutsideTransientsTheStorageAndSoakResultsAreZero) {
  hpc->Mdot = hpc->Mdot_2 = hpc->Qhsoak = hpc->Thsoak = 7;
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_EQ(hpc->Mdot, 0);
  EXPECT_EQ(hpc->Mdot_2, 0);
  EXPECT_EQ(hpc->Qhsoak, 0);
  EXPECT_EQ(hpc->Thsoak, 0);
}

TEST_F(GasioModel, StationNamesFollowNumbersAlternativeLabelsOrTheComponentID) {
  hpc->Ottin->SetChecked(true);
  hpc->Ottout->SetChecked(true);
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("Tt2"), 300);
  EXPECT_DOUBLE_EQ(SI("Tt3"), 450);

  TOutputOptions* oo = t.Model->OutpOptions;
  oo->AltStationOutput->SetChecked(true);
  oo->StationLabelNumGrid->SetRowCount(3);
  oo->StationLabelNumGrid->SetCells(0, 1, "3");
  oo->StationLabelNumGrid->SetCells(1, 1, "25");
  oo->StationLabelNumGrid->SetCells(0, 2, "2");
  oo->StationLabelNumGrid->SetCells(1, 2, ""); // no label: the number stays
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("Tt25"), 450);
  EXPECT_DOUBLE_EQ(SI("Tt2"), 300);
  EXPECT_FALSE(Has("Tt3"));

  hpc->Ostatnrs->SetChecked(false);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("Ttin1_HPC"), 300);
  EXPECT_DOUBLE_EQ(SI("Ttout1_HPC"), 450);

  // A station renumbered between passes is named by its new number.
  hpc->Ostatnrs->SetChecked(true);
  oo->AltStationOutput->SetChecked(false);
  hpc->Block()->GetLink(ltOut1)->SetStation(3.5);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("Tt3.5"), 450);
  EXPECT_DOUBLE_EQ(SI("Tt2"), 300);
  EXPECT_FALSE(Has("Tt3"));
}

TEST_F(GasioModel, OutputNamesFollowEachChangeOfWhatNamesThem) {
  // The names are made again only when something they are made from changed
  // since the pass before: each change here must rename the outputs in the
  // very next pass.
  hpc->Opr->SetChecked(true);
  hpc->Ottout->SetChecked(true);
  src->Delivered = AirState(300, 1e5, 10);
  TOutputOptions* oo = t.Model->OutpOptions;
  struct TCase {
    const char* Change;
    std::function<void()> Apply;
    std::vector<std::string> Present, Absent;
  };
  const TCase cases[] = {
      {"the ID", [&] { hpc->ID->SetText("C3"); }, {"PR_C3", "Tt3"}, {"PR_HPC"}},
      {"an ID with blanks", [&] { hpc->ID->SetText(" C4\t"); }, {"PR_C4"}, {"PR_C3"}},
      {"no ID, named by the component",
       [&] {
         hpc->ID->SetText(" ");
         oo->OutpParamIDRadioGrpFld->SetItemIndex(1);
       },
       {"PRCompressor"},
       {"PR_C4"}},
      {"the component's name",
       [&] { hpc->CompName->SetText("Booster"); },
       {"PRBooster"},
       {"PRCompressor"}},
      {"the exit's station number",
       [&] { hpc->Block()->GetLink(ltOut1)->SetStation(25); },
       {"Tt25", "PRBooster"},
       {"Tt3"}},
      {"the strings made for the report in between",
       [&] {
         hpc->Set_Station_and_Par_NumberStrings(otOPreport);
         hpc->SetStationAndCompositionParIDs(otOPreport);
       },
       {"Tt25", "PRBooster"},
       {"Ttout", "PRBooster_HPC"}},
      {"station numbers off",
       [&] { hpc->Ostatnrs->SetChecked(false); },
       {"Ttout1Booster"},
       {"Tt25"}},
      {"the number of the component",
       [&] { oo->OutpParamIDRadioGrpFld->SetItemIndex(0); },
       {"Ttout1_" + hpc->Nr->Text()},
       {"Ttout1Booster"}},
  };
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  for (const TCase& c : cases) {
    ASSERT_TRUE(t.Model->Calc(cmDesign)) << c.Change;
    c.Apply();
    ASSERT_TRUE(t.Model->Calc(cmDesign)) << c.Change;
    for (const std::string& n : c.Present)
      EXPECT_TRUE(Has(n)) << c.Change << ": " << n;
    for (const std::string& n : c.Absent)
      EXPECT_FALSE(Has(n)) << c.Change << ": " << n;
  }
}

TEST_F(GasioModel, RatiosCarryTheComponentIDAndASecondPathTheSuffix2) {
  hpc->Opr->SetChecked(true);
  hpc->Odt->SetChecked(true);
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("PR_HPC"), 4);
  EXPECT_DOUBLE_EQ(SI("dTt_HPC"), 150);
  EXPECT_FALSE(Has("PR2_HPC"));

  // A splitter: one inlet, two exits.
  TGasioTestModel s;
  auto* in = s.Source("In", 2);
  auto* spl = s.Add<TGasioTestDuct>("Splitter", {{ltIn1, 2}, {ltOut1, 21}, {ltOut2, 13}});
  auto* core = s.Add<TGasioTestDuct>("Core", {{ltIn1, 21}});
  auto* bypass = s.Add<TGasioTestDuct>("Bypass", {{ltIn1, 13}});
  s.Connect(in, ltOut1, spl, ltIn1);
  s.Connect(spl, ltOut1, core, ltIn1);
  s.Connect(spl, ltOut2, bypass, ltIn1);
  spl->ID->SetText("SPL");
  spl->PRset = 1.5;
  spl->dTset2 = 20;
  spl->Opr->SetChecked(true);
  spl->Ottout->SetChecked(true);
  ASSERT_TRUE(s.Prepare());
  ASSERT_TRUE(s.Model->Calc(cmDesign));
  auto& a = s.Model->OutputParameterArray;
  for (const char* name : {"PR1_SPL", "PR2_SPL", "Tt21", "Tt13"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  // The component on the second exit takes the splitter's Out2.
  EXPECT_DOUBLE_EQ(bypass->In1.Tt, 308.15);
  EXPECT_DOUBLE_EQ(core->In1.Tt, 288.15);
}

TEST_F(GasioModel, ReportStationIDsNumberInletsOnlyWithASecondInlet) {
  hpc->Set_Station_and_Par_NumberStrings(otOPreport);
  hpc->SetStationAndCompositionParIDs(otOPreport);
  EXPECT_EQ(hpc->StationParID_In1, "in");
  EXPECT_EQ(hpc->StationParID_Out1, "out");

  auto* mixer = t.Add<TGasioTestDuct>("Mixer", {{ltIn1, 5}, {ltIn2, 6}, {ltOut1, 7}});
  mixer->Set_Station_and_Par_NumberStrings(otOPreport);
  mixer->SetStationAndCompositionParIDs(otOPreport);
  EXPECT_EQ(mixer->StationParID_In1, "in1");
  EXPECT_EQ(mixer->StationParID_In2, "in2");
  EXPECT_EQ(mixer->StationParID_Out1, "out");
}

TEST_F(GasioModel, StationOutputsAreNamedByTheirGroupsAndTypes) {
  for (TCheckFld* f :
       {hpc->Otsin, hpc->OHSin, hpc->OCpGmRhoRin, hpc->ORNIRein, hpc->Optin, hpc->Opsin, hpc->Owin,
        hpc->Owcin, hpc->ORH, hpc->Omach, hpc->Ov, hpc->Oa, hpc->OHeatX, hpc->Oheatsink,
        hpc->Ovoldyn, hpc->Odhds, hpc->Ounscaledmappars})
    f->SetChecked(true);
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  for (const char* name :
       {"Ts2",        "H2",         "S2",       "Cp2",          "Gamma2",      "Rho2",
        "R2",         "Mu2",        "RNI2",     "Re2",          "Pt2",         "Ps2",
        "W2",         "Wc2",        "RH2",      "RH3",          "M3",          "V3",
        "A3",         "Qhsoak_HPC", "Tmat_HPC", "Tauhsoak_HPC", "FChsoak_HPC", "Uhsoak_HPC",
        "Qhsink_HPC", "Mdot_HPC",   "dH_HPC",   "dS_HPC",       "DHWin_HPC",   "Wcmap_HPC"})
    EXPECT_TRUE(Has(name)) << name;
  EXPECT_DOUBLE_EQ(SI("Wc2"), hpc->In1.Wc);
  EXPECT_NEAR(SI("RH2"), CompositionDeltaH298(StdAirComposition, 300), 1e-6);
  // The exit is not an inlet: no "in" values of station 3 here.
  EXPECT_FALSE(Has("Pt3"));
}

TEST_F(GasioModel, ViscosityAndReynoldsNumberAreZeroBeforeTheDesignPoint) {
  TGasconditions s = AirState(300, 1e5, 10);
  s.Ts = 290;
  s.Ps = 9e4;
  s.V = 100;
  s.RNI = 0.9;
  t.Model->CalcMode = cmInit;
  EXPECT_EQ(hpc->GetStationMu(s), 0);
  EXPECT_EQ(hpc->GetStationRe(s), 0);
  t.Model->CalcMode = cmDesign;
  EXPECT_DOUBLE_EQ(hpc->GetStationMu(s), GetViscosity(StdAirComposition, 290));
  EXPECT_GT(hpc->GetStationRe(s), 0);
  EXPECT_DOUBLE_EQ(hpc->GetStationRho(s), 9e4 / (GetR(StdAirComposition) * 290));
  // An empty state has no properties.
  const TGasconditions empty;
  EXPECT_EQ(hpc->GetStationGamma(empty), 0);
  EXPECT_EQ(hpc->GetStationRho(empty), 0);
}

TEST_F(GasioModel, MeasurementParametersCoverTheLinkedStations) {
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  hpc->Set_Station_and_Par_NumberStrings(otOutpArrays);
  hpc->AddMeasurementsAndConditions();
  std::vector<std::string> names;
  for (int i = 0; i < hpc->CompPerfParameters->Count(); ++i)
    names.push_back(hpc->CompPerfParameters->Get(i));
  EXPECT_EQ(names, (std::vector<std::string>{"Ttin", "Tsin", "Ptin", "Psin", "Ttout", "Tsout",
                                             "Ptout", "Psout"}));
  auto* p = static_cast<TParameter*>(hpc->CompPerfParameters->Objects(4));
  EXPECT_EQ(p->Pvalue, &hpc->Out1.Tt);
}

TEST_F(GasioModel, InAndOutChoicesOfAStationAgreeOverTheLink) {
  hpc->Optout->SetChecked(true);
  hpc->OGCout->SetChecked(true);
  noz->GetOutputOptionsFromLinkedComponents();
  EXPECT_TRUE(noz->Optin->Checked());
  EXPECT_TRUE(noz->OGCin->Checked());
  EXPECT_FALSE(noz->Ottin->Checked());
  // Closing the nozzle's form with OK writes its choices back.
  noz->Optin->SetChecked(false);
  noz->SetModalResult(mrOk);
  TCloseAction action = caHide;
  noz->FormClose(noz, action);
  EXPECT_FALSE(hpc->Optout->Checked());
  EXPECT_TRUE(hpc->OGCout->Checked());
}

TEST_F(GasioModel, CentralOutputOptionsSetOnlyShownCheckFields) {
  TStringList list;
  list.Add("Optin=True");
  list.Add("Ottout=TRUE");
  list.Add("Owbleed=True"); // its group is hidden in the base
  list.Add("NoSuchField=True");
  list.Add("Odt=False");
  hpc->Odt->SetChecked(true);
  hpc->SetOutputOptionsFromList(&list, false);
  EXPECT_TRUE(hpc->Optin->Checked());
  EXPECT_TRUE(hpc->Ottout->Checked());
  EXPECT_FALSE(hpc->Owbleed->Checked());
  EXPECT_FALSE(hpc->Odt->Checked());
  // Without a list given, the model's central list applies.
  TStrings* central = t.Model->CentralOutputOptions();
  central->Clear();
  central->Add("Optin=False");
  central->Add("Odt=True");
  hpc->SetOutputOptionsFromList(false);
  EXPECT_FALSE(hpc->Optin->Checked());
  EXPECT_TRUE(hpc->Odt->Checked());
  EXPECT_TRUE(hpc->Ottout->Checked()); // not in the list: kept
}

TEST_F(GasioModel, ExitStationsAreListedOnePerLine) {
  auto* spl = t.Add<TGasioTestDuct>("Splitter", {{ltIn1, 9}, {ltOut1, 21}, {ltOut2, 13}});
  EXPECT_EQ(spl->GasPathStationNrList(), "21\r\n13\r\n");
  EXPECT_EQ(hpc->GasPathStationNrList(), "3\r\n");
  EXPECT_EQ(noz->GasPathStationNrList(), "");
}

TEST_F(GasioModel, AMachNumberAtTheDesignPointFixesTheExitAreaForOffDesign) {
  hpc->ExitStaticOptionCBoxFld->SetItemIndex(1); // "Mach"
  hpc->Aexit1->SetValue(0.5);
  src->Delivered = AirState(300, 1e5, 10);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_NEAR(hpc->Out1.Mach, 0.5, 1e-9);
  EXPECT_GT(hpc->Aexit1des, 0);
  EXPECT_DOUBLE_EQ(hpc->Aexit1des, hpc->Out1.A);
  EXPECT_LT(hpc->Out1.Ps, hpc->Out1.Pt);
  const double Ades = hpc->Aexit1des;

  // Less flow through the same area: a lower Mach number.
  src->Delivered = AirState(300, 1e5, 8);
  ASSERT_TRUE(t.Model->Calc(cmSteadyState));
  EXPECT_DOUBLE_EQ(hpc->Out1.A, Ades);
  EXPECT_DOUBLE_EQ(hpc->Aexit1des, Ades);
  EXPECT_LT(hpc->Out1.Mach, 0.45);
  EXPECT_GT(hpc->Out1.Mach, 0.3);
}

TEST_F(GasioModel, TheExitStaticOptionSetsLabelAndParameterType) {
  struct Case {
    int Item;
    TParType Type;
    const char* Label;
  };
  for (const Case& c :
       {Case{0, ptArea, "Area"}, Case{1, ptRatio, "Mach"}, Case{2, ptVelocity, "V"}}) {
    hpc->ExitStaticOptionCBoxFld->SetItemIndex(c.Item);
    hpc->SetExitStaticOptionLabels();
    EXPECT_EQ(hpc->Aexit1->ParType(), c.Type);
    EXPECT_EQ(hpc->Aexit1->EditLabel()->Caption(), c.Label);
  }
}

TEST_F(GasioModel, PublishedPropertiesReachTheExitState) {
  hpc->Out1.Tt = 500;
  EXPECT_DOUBLE_EQ(hpc->GetPropertyValue("Ttout"), 500);
  EXPECT_TRUE(hpc->SetPropertyValue("Machout", 0.3));
  EXPECT_DOUBLE_EQ(hpc->Out1.Mach, 0.3);
  // No map yet: the scale factors read 0 and take nothing.
  EXPECT_EQ(hpc->GetPropertyValue("SFeta"), 0);
}

} // namespace

namespace {

TEST_F(GasioModel, TheMaterialConductivityHasItsOwnUnitsPerSystem) {
  struct Case {
    int Item;
    const char* Unit;
    double Scale;
  };
  for (const Case& c : {Case{2, "[Btu/in R s]", 23076.4776089}, Case{1, "[W/m K]", 1}}) {
    hpc->CompUnitsCBoxFld->SetItemIndex(c.Item);
    hpc->SetUnits();
    for (TNumFld* k : {hpc->Kmtl, hpc->Kmtl_2}) {
      EXPECT_EQ(k->CustomUnitStr(), c.Unit);
      EXPECT_DOUBLE_EQ(static_cast<double>(k->CustomScale()), c.Scale);
      EXPECT_EQ(k->CustomFormat(), "0.00##E+00");
    }
  }
}

} // namespace

namespace {

TEST_F(GasioModel, TheRealGasOptionDecidesTheFlowCorrection) {
  src->Delivered = AirState(1200, 10e5, 10);
  for (bool realGas : {true, false}) {
    t.Model->ThermoDynOptionsForm()->RealGas->SetChecked(realGas);
    ASSERT_TRUE(t.Model->Calc(cmDesign));
    TGasconditions expected = src->Out1;
    CalcCorrectedFlow(expected, realGas);
    EXPECT_DOUBLE_EQ(hpc->In1.FlowCorrectionFactor, expected.FlowCorrectionFactor) << realGas;
  }
  TGasconditions ideal = src->Out1, real = src->Out1;
  CalcCorrectedFlow(ideal, false);
  CalcCorrectedFlow(real, true);
  EXPECT_NE(ideal.FlowCorrectionFactor, real.FlowCorrectionFactor);
}

} // namespace

namespace {

TEST_F(GasioModel, MapScaleFactorsArePropertiesAndOutputs) {
  hpc->Map =
      std::make_unique<TMap2in_1out>(mtXY, hpc, std::vector<std::string>{"Test"}, "", "Test map");
  EXPECT_TRUE(hpc->SetPropertyValue("SFwc", 1.1));
  EXPECT_TRUE(hpc->SetPropertyValue("SFeta", 0.98));
  EXPECT_DOUBLE_EQ(hpc->Map->SF[iSFwc], 1.1);
  EXPECT_DOUBLE_EQ(hpc->GetPropertyValue("SFeta"), 0.98);
  hpc->Omapscalefact->SetChecked(true);
  ASSERT_TRUE(t.Model->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(SI("SFwc_HPC"), 1.1);
  EXPECT_DOUBLE_EQ(SI("SFeta_HPC"), 0.98);
}

} // namespace

namespace {

TEST_F(GasioModel, TheMapOptionEnablesTheMapControls) {
  // The frame knows its owner once the map is initialised with it.
  hpc->Map1ControlFrame->OwningModelCompForm = hpc;
  struct Case {
    int Option; // Map, Operating Line, No Map (DP only)
    bool Frame, NoScaling, Interpolation;
  };
  for (const Case& c :
       {Case{0, true, true, true}, Case{1, true, false, true}, Case{2, false, false, false}}) {
    hpc->MapOptionsRadioGrpFld->SetItemIndex(c.Option);
    hpc->InitializeMapControls();
    TMapControlFrame* f = hpc->Map1ControlFrame;
    EXPECT_EQ(f->Enabled(), c.Frame) << c.Option;
    EXPECT_EQ(f->NoMapScalingCheckFld->Enabled(), c.NoScaling) << c.Option;
    EXPECT_EQ(f->MapInterPolTypeComboBoxFld->Enabled(), c.Interpolation) << c.Option;
  }
}

} // namespace

namespace {

TEST_F(GasioModel, ShowingTheFormTakesTheUpstreamChoicesAndListsTheHeatSinks) {
  hpc->Ottout->SetChecked(true);
  auto* sink = t.Add<THeatSinkform>("Sink", {}, ctNoLink);
  (void)sink;
  noz->FormShow(noz);
  EXPECT_TRUE(noz->Ottin->Checked());
  EXPECT_FALSE(noz->HeatSinkFlow2TSheet->TabVisible());
  ASSERT_EQ(noz->HeatSinkComboBox->Items()->Count(), 1);
  EXPECT_EQ(noz->HeatSinkComboBox->Items()->Get(0), "Sink");
}

} // namespace
