// The fan: the design point of both sides against hand-computed air values,
// the effective split and the stream exchange with the energy balance, the
// refusals, the states, the project document, and a model (inlet, fan, two
// nozzles) converging at and off design.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Fan.h"
#include "source/components/Inlet.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

// A sink that asks for a given flow: one error, so that the fan's three
// states meet three errors.
class TFanFlowSink : public TGasioTestDuct {
public:
  ZOL_CLASS(TFanFlowSink)
  using TGasioTestDuct::TGasioTestDuct;
  // The index stays -1 until DefineStatesAndErrors hands it to AddError.
  int32_t ierr = -1;
  // The base class defines its part first, and a refusal there is passed on without adding the
  // error. The added equation makes the system square: the fan on maps brings three states but
  // only two map flow errors.
  bool DefineStatesAndErrors(TCalcMode Mode) override {
    if (!TGasioTestDuct::DefineStatesAndErrors(Mode)) return false;
    OwningModelForm->AddError(ierr, ShortIDstr(), "W wanted");
    return true;
  }
};

// Loads a text map file into the fan's duct map, as the user picks it.
bool LoadDuctMap(TFan* Fan, const std::string& File) {
  // The file name goes both into the frame's field and into the map itself, so that form and map
  // agree on the source. Success needs both a true return from the reader and MapLoaded set;
  // either one alone counts as a failure.
  TCompressorMap* m = Fan->DuctMap();
  Fan->DuctMapControlFrame->MapFileRadioBtnFld->SetChecked(true);
  Fan->DuctMapControlFrame->MapFileNameFld->SetText(File);
  m->MapFilename = File;
  return m->ReadFromTextFile(Fan->IDstr()) && m->MapLoaded;
}

// Sea-level static standard air, 120 kg/s, into a fan of bypass ratio 5:
// core PR 1.4 at 0.88, duct PR 1.6 at 0.90 (isentropic).
class FanBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TFan* fan = nullptr;
  TGasioTestDuct* core = nullptr;
  TFanFlowSink* duct = nullptr;

  // The components are connected before Prepare, and the design values are entered after it. With
  // a bypass ratio of 5 the 120 kg/s divide into 120 / (1 + 5) = 20 kg/s for the core and 100 kg/s
  // for the duct, the flows the design test expects.
  void SetUp() override {
    src = t.Source("Src", 2);
    fan = dynamic_cast<TFan*>(t.Add("TFan", "Fan"));
    ASSERT_NE(fan, nullptr);
    core = t.Add<TGasioTestDuct>("Core", {{ltIn1, -1}});
    duct = t.Add<TFanFlowSink>("Duct", {{ltIn1, -1}});
    t.Connect(src, ltOut1, fan, ltIn1);
    t.Connect(fan, ltOut1, core, ltIn1);
    t.Connect(fan, ltOut2, duct, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    // This is only the starting inlet condition. Tests that need another flow or temperature
    // overwrite Delivered before their next calculation.
    src->Delivered = AirState(288.15, 101325, 120);
    fan->ShaftID->SetText("1");
    fan->Ndes->SetValue(5000);
    fan->ModelOpt->SetItemIndex(1);
    // The user-specified speed equals the design speed, so off-design runs stay at relative speed
    // 1 unless a test changes it.
    fan->Nuserspec->SetValue(5000);
    fan->BPRdes->SetValue(5);
    fan->PRdescore->SetValue(1.4);
    fan->ETAdes->SetValue(0.88);
    fan->PRdesduct->SetValue(1.6);
    fan->ETAdesduct->SetValue(0.90);
  }
  // Kept out of SetUp because the design point can also be run without maps. Both sides get the
  // same map file and the same design beta of 0.5, so differences between core and duct results
  // come from the design inputs and not from the maps.
  void UseMaps() {
    fan->Betamapdes->SetValue(0.5);
    fan->Betamapdesduct->SetValue(0.5);
    ASSERT_TRUE(LoadTurbMap(fan, ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(LoadDuctMap(fan, ExampleMapFile("turbojet_compressor.map")));
  }
};

} // namespace

ZOL_REGISTER_CLASS(TFanFlowSink, TGasioTestDuct)

TEST_F(FanBench, DesignPointOfBothSidesAndTheShaftPower) {
  // No maps needed at the design point: both sides take their design inputs.
  fan->MapOptionsRadioGrpFld->SetItemIndex(2);
  // Item 2 is the "No map" option. The design pass accepts it, while a run off design refuses it,
  // as RefusalsWithTheirMessages shows.
  fan->DuctMapOptionsRadioGrpFld->SetItemIndex(2);
  // The gearbox efficiency divides the power given to the air: 20 * 33196.0 + 100 * 46229.1 =
  // 5.2868e6 W, and 5.2868e6 / 0.99 = 5.3402e6 W at the shaft. The exit conditions must not change
  // between the two cases.
  struct {
    double etaGearbox, shaftPower;
  } const cases[] = {{1, 5.2868e6}, {0.99, 5.3402e6}};
  for (const auto& c : cases) {
    fan->ETAgearbox->SetValue(c.etaGearbox);
    ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
    const double h0 = fan->In1.H;
    struct {
      const TGasconditions& out;
      // The enthalpy is compared as a rise over the inlet, so the zero point of the gas model's
      // enthalpy scale does not matter. The pressures are 101325 * 1.4 = 141855 Pa and 101325 *
      // 1.6 = 162120 Pa.
      double w, tt, pt, dh;
    } const sides[] = {{fan->Out1, 20, 321.178, 141855, 33196.0},
                       {fan->Out2, 100, 334.128, 162120, 46229.1}};
    for (const auto& s : sides) {
      EXPECT_NEAR(s.out.W, s.w, 1e-9);
      EXPECT_NEAR(s.out.Tt, s.tt, 1e-4 * s.tt);
      EXPECT_NEAR(s.out.Pt, s.pt, 1e-4 * s.pt);
      EXPECT_NEAR(s.out.H - h0, s.dh, 1e-4 * s.dh);
    }
    EXPECT_NEAR(fan->BPR, 5, 1e-12);
    // The mean exit temperature is weighted by mass flow: (20 * 321.178 + 100 * 334.128) / 120 =
    // 331.970 K.
    EXPECT_NEAR(fan->Ttoutmean, 331.970, 1e-4 * 331.970);
    // The sum of both sides is the power that reaches the air, so it stays the same in both cases;
    // only dHWadiab carries the gearbox loss.
    EXPECT_NEAR(fan->dHWcore + fan->dHWduct, 5.2868e6, 1e-4 * 5.2868e6);
    EXPECT_NEAR(fan->dHWadiab, c.shaftPower, 1e-4 * c.shaftPower) << c.etaGearbox;
    ASSERT_NE(fan->Shaft, nullptr);
    EXPECT_DOUBLE_EQ(fan->Shaft->Pabsorbed, fan->dHWadiab);
    // Torque is power over angular speed, with 5000 rpm turned into pi * 5000 / 30 = 523.6 rad/s.
    EXPECT_NEAR(fan->TQshaft, fan->dHWadiab / (M_PI * 5000 / 30), 1e-6);
    // The sinks received both streams.
    EXPECT_NEAR(core->In1.W, 20, 1e-9);
    EXPECT_NEAR(duct->In1.Pt, fan->Out2.Pt, 1e-9);
  }
}

// First the off-design run must reproduce the design point, then flow and bypass ratio are moved
// at fixed map points. Since the betas, the speed and the inlet temperature stay put, a change of
// exit enthalpy can come only from the exchange between the streams.
TEST_F(FanBench, TheEffectiveSplitAndTheStreamExchange) {
  UseMaps();
  // The energy balance at the end of the test equates shaft power with the enthalpy rise of the
  // air, which holds only without a gearbox loss.
  fan->ETAgearbox->SetValue(1);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // Copies, not references: the later calculations overwrite Out1 and Out2, and the comparisons
  // need the design values.
  const TGasconditions coreDes = fan->Out1, ductDes = fan->Out2;
  ASSERT_NEAR(ductDes.Tt, 334.128, 0.04);
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(t.Model->Nstates, 3); // bypass ratio and two betas
  EXPECT_EQ(t.Model->Nerrors, 3); // two map flows and the sink's
  // At the design states nothing moves.
  EXPECT_NEAR(fan->Out1.Tt, coreDes.Tt, 1e-6);
  EXPECT_NEAR(fan->Out2.Tt, ductDes.Tt, 1e-6);
  EXPECT_NEAR(fan->BPRmap, 5, 1e-12);
  for (int i = 1; i <= 2; ++i)
    EXPECT_NEAR(t.Model->Error[i], 0, 1e-9);

  // 130 kg/s at bypass ratio 5.5, the maps at their design points.
  src->Delivered = AirState(288.15, 101325, 130);
  // The state is the bypass ratio relative to design, so 1.1 stands for 1.1 * 5 = 5.5. The actual
  // core flow is then 130 / 6.5 = 20 kg/s and the duct flow 110 kg/s.
  t.Model->State[fan->istateBPR] = 1.1;
  struct {
    // With CF 0 the core map counts 130 / 6 = 21.667 kg/s, which is 1.667 kg/s more than leaves
    // through the core. That surplus has only the core's enthalpy rise, so the duct exit falls by
    // 1.667 * (46229.1 - 33196.0) / 110 = 197.5 J/kg, or about 0.2 K.
    double cf, bprMap, wCoreEff, dHduct, ttDuct;
  } const cases[] = {
      // The maps keep the design split: flow the core map counts leaves
      // through the duct, which leaves a little colder.
      {0, 5, 130.0 / 6, -197.5, 333.932},
      // The maps follow the split: no exchange.
      {1, 5.5, 130.0 / 6.5, 0, ductDes.Tt},
  };
  for (const auto& c : cases) {
    fan->CF->SetValue(c.cf);
    // Calc evaluates the model at the states set above and does not iterate on them, so the bypass
    // ratio stays at 5.5 and the effect of CF alone is seen.
    ASSERT_TRUE(t.Model->Calc(cmSteadyState)) << AllMessages();
    EXPECT_NEAR(fan->BPR, 5.5, 1e-12);
    EXPECT_NEAR(fan->BPRmap, c.bprMap, 1e-12) << c.cf;
    EXPECT_NEAR(fan->Wcoreeff, c.wCoreEff, 1e-9) << c.cf;
    // The core exit keeps its design enthalpy for both values of CF: surplus core air goes over to
    // the duct, and nothing is mixed into the core stream.
    EXPECT_NEAR(fan->Out1.H, coreDes.H, 1e-6) << c.cf;
    EXPECT_NEAR(fan->Out2.H - ductDes.H, c.dHduct, 0.1) << c.cf;
    EXPECT_NEAR(fan->Out2.Tt, c.ttDuct, 1e-3) << c.cf;
    // The exchanged stream's temperature is its enthalpy's.
    EXPECT_NEAR(GetH(fan->Out2.Composition, fan->Out2.Tt), fan->Out2.H, 0.05);
    // Shaft power = exit enthalpy flow - inlet enthalpy flow.
    const double exitFlow = fan->Out1.H * fan->Out1.W + fan->Out2.H * fan->Out2.W;
    // The exchange only moves enthalpy from one stream to the other, so the total must match the
    // shaft power whatever CF is.
    EXPECT_NEAR(exitFlow - fan->In1.H * fan->In1.W, fan->dHWadiab, 1e-6 * fan->dHWadiab) << c.cf;
  }
}

TEST_F(FanBench, RefusalsWithTheirMessages) {
  struct {
    const char* what;
    // The one change that makes an otherwise valid fan unacceptable. It is applied last, so the
    // refusal can be put down to it.
    std::function<void(TFan*)> set;
    // True when the component check in design mode must refuse, false when the design pass must
    // succeed and the run off design must refuse.
    bool design;
    const char* text;
  } const cases[] = {
      {"no bypass", [](TFan* f) { f->BPRdes->SetValue(0); }, true,
       "Design bypass ratio must be larger than 0"},
      {"no gearbox efficiency", [](TFan* f) { f->ETAgearbox->SetValue(0); }, true,
       "gear box efficiency must be larger than 0"},
      {"no core map", [](TFan* f) { f->MapOptionsRadioGrpFld->SetItemIndex(2); }, false,
       "\"No map\" option selected! Running model"},
      {"no duct map", [](TFan* f) { f->DuctMapOptionsRadioGrpFld->SetItemIndex(2); }, false,
       "\"No map\" option selected! Running model"},
  };
  for (const auto& c : cases) {
    // A fresh model for each case, apart from the fixture's own, so that a setting spoiled by one
    // case cannot cause the refusal expected in the next.
    TGasioTestModel m;
    DialogScope d;
    auto* s = m.Source("Src", 2);
    auto* f = dynamic_cast<TFan*>(m.Add("TFan", "Fan"));
    auto* s1 = m.Add<TGasioTestDuct>("Core", {{ltIn1, -1}});
    auto* s2 = m.Add<TGasioTestDuct>("Duct", {{ltIn1, -1}});
    m.Connect(s, ltOut1, f, ltIn1);
    m.Connect(f, ltOut1, s1, ltIn1);
    m.Connect(f, ltOut2, s2, ltIn1);
    ASSERT_TRUE(m.Prepare());
    f->ShaftID->SetText("1");
    f->ModelOpt->SetItemIndex(1);
    f->Nuserspec->SetValue(5000);
    f->Ndes->SetValue(5000);
    f->BPRdes->SetValue(5);
    f->PRdescore->SetValue(1.4);
    f->PRdesduct->SetValue(1.6);
    f->ETAdes->SetValue(0.88);
    f->ETAdesduct->SetValue(0.9);
    // Without maps the design check does not depend on map data, so in the design cases the
    // spoiled input is what gets refused. The off-design cases switch back to maps below.
    f->MapOptionsRadioGrpFld->SetItemIndex(2);
    f->DuctMapOptionsRadioGrpFld->SetItemIndex(2);
    if (!c.design) {
      // Design without maps passes; the run off design is refused.
      f->MapOptionsRadioGrpFld->SetItemIndex(0);
      f->DuctMapOptionsRadioGrpFld->SetItemIndex(0);
      f->Betamapdes->SetValue(0.5);
      f->Betamapdesduct->SetValue(0.5);
      ASSERT_TRUE(LoadTurbMap(f, ExampleMapFile("turbojet_compressor.map")));
      ASSERT_TRUE(LoadDuctMap(f, ExampleMapFile("turbojet_compressor.map")));
      ASSERT_TRUE(RunDesignPass(m.Model)) << AllMessages();
      // The option is changed only after a design pass with both maps in use. Set earlier it would
      // go through that pass unnoticed, since "No map" is allowed at design.
      c.set(f);
      EXPECT_FALSE(RunOffDesignPass(m.Model)) << c.what;
    } else {
      c.set(f);
      EXPECT_FALSE(f->CheckComponent(cmDesign)) << c.what;
    }
    EXPECT_TRUE(AnyMessageContains(c.text)) << c.what << "\n" << AllMessages();
  }
}

// A scale factor divides the design value by the map's value at the design point, so a map flow or
// efficiency of 0 leaves it undefined. The pressure ratio is scaled as PR - 1, for example (1.4 -
// 1) / (PRmap - 1), and there a map value of 1 makes the divisor 0.
TEST_F(FanBench, AMapDesignPointThatCannotBeScaledRefusesTheDesignPass) {
  struct {
    bool duct;
    int table; // 1 flow, 2 efficiency, 3 pressure ratio
    double value;
    // The core names include the word that follows them in the message, because "SFpr" alone would
    // also match "SFprduct" and could not tell the sides apart.
    const char* factor;
  } const cases[] = {{false, 3, 1, "SFpr in"},
                     {true, 3, 1, "SFprduct"},
                     {true, 1, 0, "SFwcduct"},
                     {false, 2, 0, "SFeta in"},
                     {true, 2, 0, "SFetaduct"}};
  for (const auto& c : cases) {
    DialogScope scope;
    // Reads both maps from file again, which undoes the table the previous case overwrote, so that
    // just one table is bad at a time.
    UseMaps();
    TCompressorMap* m = c.duct ? fan->DuctMap() : fan->CoreMap();
    TCrossTable& table = (c.table == 1   ? m->Ctable1
                          : c.table == 2 ? m->Ctable2
                                         : m->Ctable3)
                             .Writable();
    // The whole table gets the same value, so interpolation gives exactly that value wherever the
    // design point lies. Rows and columns count from 1.
    for (int32_t r = 1; r <= m->Nrows; ++r)
      for (int32_t k = 1; k <= m->Ncols; ++k)
        table[r][k] = c.value;
    // The maps are file maps: keep the initialisation from reading them again.
    fan->Map1ControlFrame->MapLocalRadioBtnFld->SetChecked(true);
    fan->DuctMapControlFrame->MapLocalRadioBtnFld->SetChecked(true);
    EXPECT_FALSE(RunDesignPass(t.Model)) << c.factor;
    EXPECT_TRUE(AnyMessageContains(std::string("Cannot calculate map scale factor ") + c.factor))
        << AllMessages();
  }
}

// The core table is spoiled only after the design pass, which therefore still scales from a valid
// efficiency. The last case sets the duct's box alone, and the core must then keep its -0.1:
// neither box may act on the other side.
TEST_F(FanBench, ANegativeMapEfficiencyIsTruncatedOnItsOwnSideWhenAsked) {
  UseMaps();
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  TCompressorMap* core = fan->CoreMap();
  for (int32_t r = 1; r <= core->Nrows; ++r)
    for (int32_t c = 1; c <= core->Ncols; ++c)
      core->Ctable2.Writable()[r][c] = -0.1;
  struct {
    bool truncCore, truncDuct;
    double etaCore;
  } const cases[] = {{false, false, -0.1}, {true, false, 0}, {false, true, -0.1}};
  for (const auto& c : cases) {
    fan->NoNegativeMapEtaCheckFld->SetChecked(c.truncCore);
    fan->DuctNoNegativeMapEtaCheckFld->SetChecked(c.truncDuct);
    // Starting from 0 makes the checks on etad and wc prove that ReadMaps has filled them in.
    double wc = 0, eta = 0, pr = 0, wcd = 0, etad = 0, prd = 0;
    ASSERT_TRUE(fan->ReadMaps(cmSteadyState, 0.5, 1.0, 0.5, 1.0, wc, eta, pr, wcd, etad, prd));
    EXPECT_NEAR(eta, c.etaCore, 1e-12) << c.truncCore << c.truncDuct;
    EXPECT_GT(etad, 0.5); // the duct map is untouched
    EXPECT_GT(wc, 0);
  }
}

// The bypass ratio is a state in every case, and each side whose map option is 0 adds its beta.
// Each side adds one flow error unless its own box leaves that equation out, so the errors follow
// the boxes and not the map options: the second case has 2 states but still 2 errors.
TEST_F(FanBench, StatesErrorsAndReport) {
  UseMaps();
  struct {
    int coreOpt, ductOpt;
    bool noCoreErr, noDuctErr;
    int states, errors;
  } const cases[] = {
      {0, 0, false, false, 3, 2},
      {1, 0, false, false, 2, 2},
      {0, 1, false, true, 2, 1},
      {1, 1, true, true, 1, 0},
  };
  for (const auto& c : cases) {
    fan->MapOptionsRadioGrpFld->SetItemIndex(c.coreOpt);
    fan->DuctMapOptionsRadioGrpFld->SetItemIndex(c.ductOpt);
    fan->NoWErrEq->SetChecked(c.noCoreErr);
    fan->NoWErrEqDuct->SetChecked(c.noDuctErr);
    ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
    // The design pass has already filled the counters for the model. Set to 0, they count just
    // what the fan defines in the call below.
    t.Model->Nstates = t.Model->Nerrors = 0;
    ASSERT_TRUE(fan->DefineStatesAndErrors(cmSteadyState));
    EXPECT_EQ(t.Model->Nstates, c.states) << c.coreOpt << c.ductOpt;
    EXPECT_EQ(t.Model->Nerrors, c.errors) << c.coreOpt << c.ductOpt;
    EXPECT_GT(fan->istateBPR, 0);
    EXPECT_EQ(t.Model->StateDescription[fan->istateBPR], "Bypass ratio");
  }
  // The last case left both sides without beta states and flow errors. The report lists those
  // lines only if they are defined, so the full set is restored and defined again first.
  fan->MapOptionsRadioGrpFld->SetItemIndex(0);
  fan->DuctMapOptionsRadioGrpFld->SetItemIndex(0);
  fan->NoWErrEq->SetChecked(false);
  fan->NoWErrEqDuct->SetChecked(false);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  t.Model->Nstates = t.Model->Nerrors = 0;
  ASSERT_TRUE(fan->DefineStatesAndErrors(cmSteadyState));
  TStringList lines;
  // The three calls write to the same list, and the texts are then looked for in the joined
  // result, whatever their order.
  fan->StateErrorInfoToLines(&lines);
  fan->DesignDataToLines(&lines);
  fan->GeneralDataToLines(&lines);
  const std::string text = lines.Text();
  for (const char* s : {"bypass ratio", "core map beta value", "duct map beta value",
                        "mass flow - map mass flow core", "mass flow - map mass flow duct",
                        "Design Point Data:", "Design bypass ratio", "Duct side pressure ratio",
                        "Fan drive gear box efficiency", "Correction factor for eff. map flows"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
}

// The first part checks a new fan's defaults, the second writes a fan to XML and reads it into a
// fan of another model, and the third reads a document that also carries fields of the older form.
TEST(FanProjectXml, FieldsAndBothMapsRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* fan = dynamic_cast<TFan*>(t.Add("TFan", "Fan"));
  ASSERT_NE(fan, nullptr);
  EXPECT_EQ(fan->CompName->Text(), "Fan");
  EXPECT_EQ(fan->ID->Text(), "f");
  EXPECT_EQ(fan->DefaultCompColor(), RGB(95, 255, 255));
  EXPECT_EQ(static_cast<double>(fan->Nuserspec->Value()), 16540);
  EXPECT_EQ(static_cast<double>(fan->ETAgearbox->Value()), 1);
  EXPECT_EQ(fan->CoreMap()->NameStr, "Fan Core Map");
  EXPECT_EQ(fan->DuctMap()->NameStr, "Fan Duct Map");
  ASSERT_TRUE(LoadTurbMap(fan, ExampleMapFile("turbojet_compressor.map")));
  ASSERT_TRUE(LoadDuctMap(fan, ExampleMapFile("turbojet_compressor.map")));
  // Kept in the project: both maps local.
  fan->CoreMap()->SaveMapToLocalModelXml();
  fan->DuctMap()->SaveMapToLocalModelXml();
  ASSERT_TRUE(TModelBuilder::Set(fan, "Map1ControlFrame.MapLocalRadioBtnFld", 1));
  ASSERT_TRUE(TModelBuilder::Set(fan, "DuctMapControlFrame.MapLocalRadioBtnFld", 1));
  // The numbers differ from one another, so that two fields swapped in writing or reading would
  // show.
  TModelBuilder::Set(fan, "BPRdes", 5.5);
  TModelBuilder::Set(fan, "PRdesduct", 1.65);
  TModelBuilder::Set(fan, "CF", 0.4);
  TModelBuilder::Set(fan, "DuctMapOptionsRadioGrpFld", 1);
  TModelBuilder::Set(fan, "dWcductperc", -2);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  fan->WriteToXML(node);
  for (const char* key : {"BPRdes", "PRdescore", "PRdesduct", "ETAdesduct", "ETAgearbox", "CF",
                          "DuctMapOptionsRadioGrpFld", "Ncmapdesduct", "Betamapdesduct",
                          "DuctNoNegativeMapEtaCheckFld", "NoWErrEqDuct", "dPRcoreperc",
                          "dPRductperc", "dWcductperc", "dETAductperc", "Obpr", "Osm"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;
  ASSERT_TRUE(node.NodeByAttribute("TMap", "ID", "MapDuct"));
  ASSERT_TRUE(node.NodeByAttribute("TMap", "ID", "Map"));

  TGasioTestModel t2;
  auto* other = dynamic_cast<TFan*>(t2.Add("TFan", "Fan"));
  other->ReadFromXML(node, false);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->BPRdes->Value()), 5.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->PRdesduct->Value()), 1.65);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->CF->Value()), 0.4);
  EXPECT_DOUBLE_EQ(static_cast<double>(other->dWcductperc->Value()), -2);
  EXPECT_EQ(other->DuctMapOption(), 1);
  // Checked before the tables are read below; a map that failed to load would otherwise show only
  // as wrong numbers.
  ASSERT_TRUE(other->DuctMap()->MapLoaded);
  double wc = 0, eta = 0, pr = 0, wc2 = 0, eta2 = 0, pr2 = 0;
  // Both maps are read at the same beta and speed. EXPECT_DOUBLE_EQ allows no more than 4 units in
  // the last place, so the tables must pass through the document without being rounded.
  ASSERT_TRUE(fan->DuctMap()->Out3(0.5, 1.0, "", wc, eta, pr));
  ASSERT_TRUE(other->DuctMap()->Out3(0.5, 1.0, "", wc2, eta2, pr2));
  EXPECT_DOUBLE_EQ(pr, pr2);
  EXPECT_DOUBLE_EQ(wc, wc2);

  // An older project kept the duct map's file and interpolation on the
  // form: they go into the duct map's frame.
  auto addOld = [&](const char* Id, const char* Class, const char* Child, const char* Value) {
    // The old fields are added to the node that already holds the newly written fan. The name of
    // the child that holds the value depends on the field's class: Value for a text field,
    // ItemIndex for a combo box.
    TXmlNode f = node.NodeNew("INumFld");
    f.SetAttribute("ID", Id);
    f.SetAttribute("ClassName", Class);
    f.NodeNew(Child).SetValue(Value);
  };
  addOld("MapFileNameDuctFld", "TStringFld", "Value", "older_fan_duct.map");
  addOld("MapInterpolTypeDuct", "TComboBoxFld", "ItemIndex", "1");
  TXmlNode oldNode = node;
  TGasioTestModel t3;
  auto* third = dynamic_cast<TFan*>(t3.Add("TFan", "Fan"));
  third->ReadFromXML(oldNode, false);
  EXPECT_EQ(third->DuctMapControlFrame->MapFileNameFld->Text(), "older_fan_duct.map");
  EXPECT_EQ(third->DuctMapControlFrame->MapInterPolTypeComboBoxFld->ItemIndex(), 1);
}

namespace {

// Inlet -> fan (user-specified speed) -> core and duct convergent nozzles.
class FanNozzles : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TFan* fan = nullptr;
  TExhNozzleForm *coreNozzle = nullptr, *ductNozzle = nullptr;

  // The design point is that of FanBench, but the flow now comes from the inlet's own design value
  // and the two nozzles supply the equations that the sink supplied there.
  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    fan = dynamic_cast<TFan*>(t.Add("TFan", "Fan"));
    ASSERT_NE(fan, nullptr);
    coreNozzle = t.Add<TExhNozzleForm>("CoreNozzle", {{ltIn1, -1}});
    ductNozzle = t.Add<TExhNozzleForm>("DuctNozzle", {{ltIn1, -1}});
    t.Connect(inlet, ltOut1, fan, ltIn1);
    t.Connect(fan, ltOut1, coreNozzle, ltIn1);
    t.Connect(fan, ltOut2, ductNozzle, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    inlet->Wdes->SetValue(120);
    fan->ShaftID->SetText("1");
    fan->Ndes->SetValue(5000);
    fan->ModelOpt->SetItemIndex(1);
    fan->Nuserspec->SetValue(5000);
    fan->BPRdes->SetValue(5);
    fan->PRdescore->SetValue(1.4);
    fan->ETAdes->SetValue(0.88);
    fan->PRdesduct->SetValue(1.6);
    fan->ETAdesduct->SetValue(0.90);
    // Halfway between the limits tested in TheEffectiveSplitAndTheStreamExchange, so the exchange
    // takes part whenever the solver moves the bypass ratio away from 5.
    fan->CF->SetValue(0.5);
    fan->Betamapdes->SetValue(0.5);
    fan->Betamapdesduct->SetValue(0.5);
    ASSERT_TRUE(LoadTurbMap(fan, ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(LoadDuctMap(fan, ExampleMapFile("turbojet_compressor.map")));
  }
};

} // namespace

TEST_F(FanNozzles, ConvergesAtDesignAndOffDesign) {
  t.SetDesignFlight(0, 0);
  t.Model->ODinit = true;
  ASSERT_TRUE(t.Model->CalcInitComponents()) << AllMessages();
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  // Kept as the reference for the run off design, which overwrites the components' results. At
  // unchanged flight conditions and speed that run must come back to the same point.
  const double wDes = inlet->Out1.W, ttCore = fan->Out1.Tt, ttDuct = fan->Out2.Tt;
  EXPECT_NEAR(wDes, 120, 1e-6);
  t.SetOffDesignFlight(0, 0);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(t.Model->Nstates, 4); // inlet flow, bypass ratio, two betas
  EXPECT_EQ(t.Model->Nerrors, 4); // two map flows, two nozzles
  // The tolerances follow the solver's own accuracy setting, since a converged solution can be no
  // closer to the design values than that.
  const double acc = double(t.Model->IterOptions->Acrcy->Value());
  EXPECT_NEAR(inlet->Out1.W, wDes, 5 * acc * wDes);
  EXPECT_NEAR(fan->BPR, 5, 5 * acc * 5);
  EXPECT_NEAR(fan->Out1.Tt, ttCore, 0.1);
  EXPECT_NEAR(fan->Out2.Tt, ttDuct, 0.1);

  // Lower speed: less flow and pressure; higher speed: more.
  double wPrev = 0;
  // The speeds run from 0.9 to 1.03 of design in rising order, which the comparison with the
  // previous flow relies on. Starting wPrev at 0 lets the first speed pass with any positive flow.
  for (double n : {4500.0, 4800.0, 5000.0, 5150.0}) {
    fan->Nuserspec->SetValue(n);
    ASSERT_TRUE(t.Solve(cmSteadyState)) << n << ::testing::PrintToString(MessageTexts());
    EXPECT_GT(inlet->Out1.W, wPrev) << n;
    wPrev = inlet->Out1.W;
    for (int i = 1; i <= t.Model->Nerrors; ++i)
      EXPECT_LT(std::fabs(t.Model->Error[i]), 10 * acc) << n << " error " << i;
    // The fan's power is the exit enthalpy flow less the inlet's.
    const double exitFlow = fan->Out1.H * fan->Out1.W + fan->Out2.H * fan->Out2.W;
    // No gearbox efficiency is set in this fixture. The balance holds because a new fan starts
    // with 1, as FieldsAndBothMapsRoundTrip checks.
    EXPECT_NEAR(exitFlow - fan->In1.H * fan->In1.W, fan->dHWadiab, 1e-6 * fan->dHWadiab) << n;
  }
}

TEST(FanForm, BothMapFramesAndTheirNames) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* fan = dynamic_cast<TFan*>(t.Add("TFan", "Fan"));
  ASSERT_NE(fan, nullptr);
  fan->FormShow(fan);
  const std::string id = fan->CompParID();
  // Each frame must point to its own side's map and design fields: beta on x and corrected speed
  // on y. A crossed pointer would let the duct frame edit the core's design point.
  EXPECT_EQ(fan->Map1ControlFrame->Map, fan->CoreMap());
  EXPECT_EQ(fan->Map1ControlFrame->DPxNumFld, fan->Betamapdes);
  EXPECT_EQ(fan->Map1ControlFrame->DPyNumFld, fan->Ncmapdes);
  EXPECT_EQ(fan->DuctMapControlFrame->MapIDstring, "Fan map");
  EXPECT_EQ(fan->DuctMapControlFrame->Map, fan->DuctMap());
  EXPECT_EQ(fan->DuctMapControlFrame->DPxNumFld, fan->Betamapdesduct);
  EXPECT_EQ(fan->DuctMapControlFrame->DPyNumFld, fan->Ncmapdesduct);
  const std::string core[] = {"Betamapc", "Nc", "Wcc", "Etac", "PRc"};
  const std::string duct[] = {"Betamapd", "Nc", "Wcd", "Etad", "PRd"};
  for (int i = 0; i < 5; ++i) {
    // Fldnames counts from 1, so entry 0 of the list here belongs to name 1. The component's
    // identifier is appended, which keeps the names of several fans apart.
    EXPECT_EQ(fan->CoreMap()->Fldnames[i + 1], core[i] + id) << i;
    EXPECT_EQ(fan->DuctMap()->Fldnames[i + 1], duct[i] + id) << i;
  }
  // The exit static fields are labelled by side.
  TModelBuilder::Set(fan, "ExitStaticOptionCBoxFld", 1);
  fan->SetExitStaticOptionLabels();
  EXPECT_EQ(fan->Aexit1->EditLabel()->Caption(), "M core");
  EXPECT_EQ(fan->Aexit2->EditLabel()->Caption(), "M duct");
  // A duct map option other than "Map" fixes the duct design beta at 1.
  TModelBuilder::Set(fan, "DuctMapOptionsRadioGrpFld", 1);
  // Setting the option alone is not relied on to update the form; this call brings the dependent
  // fields into line with it.
  fan->InitializeMapControls();
  EXPECT_EQ(static_cast<double>(fan->Betamapdesduct->Value()), 1);
  EXPECT_FALSE(fan->Betamapdesduct->Enabled());
}

TEST_F(FanBench, OutputNamesDeteriorationAndStatesFromData) {
  UseMaps();
  // The output groups are switched on before the output array is built, since the names looked up
  // below belong to these optional groups.
  for (TCheckFld* f : {fan->Osm, fan->Obpr, fan->Obetamap, fan->Oeta, fan->Owcin,
                       fan->Odeterioration, fan->Ounscaledmappars, fan->Omapscalefact})
    f->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  t.Model->UpdateOutputParameterArray();
  const std::string id = fan->CompParID();
  for (const char* n :
       {"Wcc",          "Wcd",           "Betamapc",  "Betamapd",     "ETAc",
        "ETAd",         "SMcore",        "SMduct",    "BPR",          "SFwcd",
        "SFetad",       "SFPRd",         "SFNcd",     "dPRcore_detc", "dPRduct_detc",
        "dWcduct_detc", "dETAduct_detc", "Wcmapcore", "Ncmapcore",    "ETAmapcore",
        "PRmapcore",    "Wcmapduct",     "Ncmapduct", "ETAmapduct",   "PRmapduct"})
    EXPECT_GE(t.Model->OutputParameterArray.GetOutputParameterArrayIndex(n + id), 0) << n;

  // The four fan deltas act off design on their maps and are saved back.
  fan->Deteriorated->SetChecked(true);
  // Each percentage becomes a factor of 1 + p / 100 on its own map, so -1, -2, -3 and -4 give
  // 0.99, 0.98, 0.97 and 0.96. Four different values make a mix-up of side or quantity visible.
  fan->dPRcoreperc->SetValue(-1);
  fan->dPRductperc->SetValue(-2);
  fan->dWcductperc->SetValue(-3);
  fan->dETAductperc->SetValue(-4);
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  fan->SetDeterioration(cmSteadyState);
  EXPECT_NEAR(fan->CoreMap()->SFdeter[iSFpr], 0.99, 1e-12);
  EXPECT_NEAR(fan->DuctMap()->SFdeter[iSFpr], 0.98, 1e-12);
  EXPECT_NEAR(fan->DuctMap()->SFdeter[iSFwc], 0.97, 1e-12);
  EXPECT_NEAR(fan->DuctMap()->SFdeter[iSFeta], 0.96, 1e-12);
  // Changed in the map and not in the field, to test the way back: (0.95 - 1) * 100 = -5 must
  // replace the -4 entered above.
  fan->DuctMap()->SFdeter[iSFeta] = 0.95;
  fan->SaveDeterioration();
  EXPECT_NEAR(static_cast<double>(fan->dETAductperc->Value()), -5, 1e-9);
  t.Model->CalcMode = cmSteadyState;
  EXPECT_NEAR(fan->GetPropertyValue("dPRductperc"), -2, 1e-9);
  // At the design point no deterioration.
  fan->SetDeterioration(cmDesign);
  EXPECT_EQ(fan->DuctMap()->SFdeter[iSFpr], 1);

  // The states of a point's values, and back.
  ASSERT_GT(fan->istateBPR, 0);
  // States are relative to their design values: 1.1 * 5 = 5.5 for the bypass ratio, 0.9 * 0.5 =
  // 0.45 and 1.05 * 0.5 = 0.525 for the betas.
  t.Model->State[fan->istateBPR] = 1.1;
  t.Model->State[fan->istateBetacore] = 0.9;
  t.Model->State[fan->istateBetaduct] = 1.05;
  ASSERT_TRUE(t.Model->Calc(cmSteadyState)) << AllMessages();
  EXPECT_NEAR(fan->BPR, 5.5, 1e-12);
  EXPECT_NEAR(fan->Betamapcore, 0.45, 1e-12);
  EXPECT_NEAR(fan->Betamapduct, 0.525, 1e-12);
  for (int i = 1; i <= 3; ++i)
    t.Model->State[i] = 1;
  // The states were put back to 1 just before, so the values found now can only have been worked
  // out from the fan's stored bypass ratio and betas.
  ASSERT_TRUE(fan->SetStateFromData());
  EXPECT_NEAR(t.Model->State[fan->istateBPR], 1.1, 1e-12);
  EXPECT_NEAR(t.Model->State[fan->istateBetacore], 0.9, 1e-12);
  EXPECT_NEAR(t.Model->State[fan->istateBetaduct], 1.05, 1e-12);
}

TEST_F(FanBench, HeatSoakWorkIsReferredToEnthalpiesAbove0K) {
  // The transient work term scales the soaked heat by the exit-to-inlet
  // enthalpy ratio; with enthalpies above 0 K that ratio is close to the
  // temperature ratio. An inlet near 302.46 K (where the gas model's
  // absolute air enthalpy passes through 0) or below it must not blow the
  // term up or turn its sign.
  UseMaps();
  fan->HeatX->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  // In steady state no heat is stored or released, so both terms must be exactly 0 before the
  // transient runs.
  EXPECT_EQ(fan->Qhsoak, 0);
  EXPECT_EQ(fan->dHWht, 0);
  // The temperatures lie on, just above, well below and well above the point where the absolute
  // air enthalpy passes through 0.
  for (double ttIn : {302.46, 303.15, 260.0, 340.0}) {
    t.Model->SetSteadyStateDynamics();
    t.Model->dt = 1;
    src->Delivered = AirState(ttIn, 101325, 120);
    ASSERT_TRUE(RunOffDesignPass(t.Model, cmTransient)) << AllMessages() << ttIn;
    // With almost no soaked heat the estimate would be near 0 and the comparison would say
    // nothing.
    ASSERT_GT(std::fabs(fan->Qhsoak), 10) << ttIn;
    // The temperature ratio stands in for the enthalpy ratio. For instance, 288.15 K in and a mean
    // of 331.970 K out give 331.970 / 288.15 - 1 = 0.152, so the estimate is 0.076 times the
    // soaked heat, divided by the mean efficiency.
    const double estimate = (fan->Ttoutmean / fan->In1.Tt - 1) * fan->Qhsoak / 2 / fan->ETAmean;
    // Within 30 %: the absolute inlet enthalpy as divisor misses it by a
    // factor of 10 (340 K) to some hundreds (303.15 K), or turns its sign.
    EXPECT_NEAR(fan->dHWht, estimate, 0.3 * std::fabs(estimate)) << ttIn;
    // The soaked heat and the work it adds go the same way.
    EXPECT_GT(fan->dHWht * fan->Qhsoak, 0) << ttIn;
  }
}

TEST_F(FanBench, SurgeMarginsOfBothSidesAreTheirOwnMapsScaled) {
  // The same map on both sides at the same point: the unscaled margins are
  // equal, and each side's margin is its map's surge pressure ratio scaled
  // by its own pressure-ratio factor (core 1.4, duct 1.6 at design).
  UseMaps();
  fan->Osm->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  ASSERT_TRUE(RunOffDesignPass(t.Model)) << AllMessages();
  t.Model->UpdateOutputParameterArray();
  const double prMap = fan->PRmapcore;
  ASSERT_NEAR(fan->PRmapduct, prMap, 1e-9);
  const double smMap = fan->CoreMap()->SurgeMargin(fan->Wcmapcore, prMap);
  ASSERT_GT(smMap, 0);
  // SurgeMargin gives the distance to surge as a percentage of the operating pressure ratio, so
  // the surge pressure ratio is found by turning that definition round.
  const double prSurgeMap = prMap * (1 + smMap / 100);
  struct {
    const char* name;
    double value, prDes;
  } const sides[] = {{"SMcore", fan->SurgeMarginCore, 1.4}, {"SMduct", fan->SurgeMarginDuct, 1.6}};
  for (const auto& s : sides) {
    // The factor acts on PR - 1, so a difference of two map pressure ratios is simply multiplied
    // by it. With a map point of 5 and surge at 6 as an example, the core gets 0.1 / 1.4 = 7.14 %
    // and the duct 0.15 / 1.6 = 9.375 %, a ratio of 1.3125 as in the last check.
    const double sf = (s.prDes - 1) / (prMap - 1);
    const double expected = sf * (prSurgeMap - prMap) / s.prDes * 100;
    EXPECT_NEAR(s.value, expected, 1e-9 * expected) << s.name;
    const int32_t i =
        t.Model->OutputParameterArray.GetOutputParameterArrayIndex(s.name + fan->CompParID());
    // The lookup gives a negative index for an unknown name, so this must stop the test before the
    // array is read.
    ASSERT_GE(i, 0) << s.name;
    const TOutputParameter& p = t.Model->OutputParameterArray[i];
    // The output array holds the value divided by its display scale; multiplying by Scale makes it
    // comparable with the fan's own margin.
    EXPECT_NEAR(p.Value * p.Scale, expected, 1e-6 * expected) << s.name;
  }
  // The duct's larger factor over its larger pressure ratio.
  EXPECT_NEAR(fan->SurgeMarginDuct / fan->SurgeMarginCore, (0.6 / 1.6) / (0.4 / 1.4), 1e-9);
}
