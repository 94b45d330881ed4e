// The mixer on two gas sources and a sink: the momentum mixer against an
// independent calculation with the NASA Glenn fits for dry air, the joining
// option's mass-averaged total pressure, the balances, the "Ps ratio" error,
// the refusals of the design entry sizing, the report lines, the project
// document after an option change and the pressure-conflict warnings of a
// solved point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/Duct.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Mixer.h"
#include "source/options/IterOptions.h"
#include "source/gas/GasProps.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/options/TransOptions.h"
#include "platform/Dialogs.h"

using namespace zol::test;

namespace {

// Duct source (161) and core source (61) -> mixer -> sink.
class MixerBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource *duct = nullptr, *core = nullptr;
  TMixer* mix = nullptr;
  TGasioTestDuct* sink = nullptr;

  void SetUp() override {
    duct = t.Source("Duct", 161);
    core = t.Source("Core", 61);
    mix = dynamic_cast<TMixer*>(t.Add("TMixer", "Mixer"));
    ASSERT_NE(mix, nullptr);
    sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    t.Connect(duct, ltOut1, mix, ltIn1);
    t.Connect(core, ltOut1, mix, ltIn2);
    t.Connect(mix, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    duct->Delivered = AirState(350, 200e3, 50);
    core->Delivered = AirState(800, 210e3, 10);
    // Both entry Mach numbers given.
    mix->ModelOpt->SetItemIndex(0);
    mix->EntryStaticOptionCBoxFld->SetItemIndex(1);
    mix->Ain1->SetValue(0.40);
    mix->Ain2->SetValue(0.45);
  }
  bool Pass(TCalcMode Mode) { return t.Model->Calc(Mode); }
};

void ExpectRel(double Actual, double Expected, const char* What) {
  EXPECT_NEAR(Actual, Expected, 1e-4 * std::fabs(Expected)) << What;
}

} // namespace

TEST_F(MixerBench, MomentumMixingMatchesAnIndependentCalculation) {
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  ExpectRel(mix->In1.Ts, 339.190, "duct Ts");
  ExpectRel(mix->In1.Ps, 179142, "duct Ps");
  ExpectRel(mix->In2.Ts, 772.209, "core Ts");
  ExpectRel(mix->In2.Ps, 183493, "core Ps");
  ExpectRel(mix->In1.A, 0.184108, "duct area");
  ExpectRel(mix->In2.A, 0.048956, "core area");
  ExpectRel(mix->Fin1, 40361.8, "duct impulse");
  ExpectRel(mix->Fin2, 11450.6, "core impulse");
  ExpectRel(mix->Psratiodes, 0.976288, "design Ps ratio");
  const TGasconditions& o = mix->Out1;
  ExpectRel(o.Tt, 427.645, "Tt");
  ExpectRel(mix->Atot, 0.233064, "Atot");
  ExpectRel(o.Mach, 0.42137, "M");
  ExpectRel(o.Ts, 413.197, "Ts");
  ExpectRel(o.Ps, 178196, "Ps");
  ExpectRel(o.Pt, 201250, "Pt");
  ExpectRel(o.V, 171.354, "V");
  // Mass, fuel and energy balance exactly.
  EXPECT_DOUBLE_EQ(o.W, 60);
  EXPECT_NEAR(o.W * o.H, 50 * mix->In1.H + 10 * mix->In2.H, 1e-9 * 60 * std::fabs(o.H));
  EXPECT_EQ(o.FARat, 0);
  // The design ratio is the computed one: no error at the design point.
  EXPECT_NEAR(mix->Perror, 0, 1e-12);
  ASSERT_TRUE(mix->CalcAdditionalOutput(cmDesign, true));
  EXPECT_NEAR(mix->PR, 200e3 / o.Pt, 1e-12);
  EXPECT_NEAR(mix->PR2, 210e3 / o.Pt, 1e-12);

  // Joining without momentum: the mass-averaged total pressure, against
  // which the momentum mixer loses 0.207 %.
  const double ptMomentum = o.Pt;
  mix->ModelOpt->SetItemIndex(4);
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  ExpectRel(mix->Out1.Pt, 201666.7, "mass-averaged Pt");
  EXPECT_NEAR(1 - ptMomentum / mix->Out1.Pt, 0.00207, 1e-4);
  ExpectRel(mix->Out1.Tt, 427.645, "Tt joined");
}

TEST_F(MixerBench, ThePressureErrorFollowsTheStaticPressureRatio) {
  // The error is registered unless disabled.
  ASSERT_TRUE(mix->DefineStatesAndErrors(cmSteadyState));
  EXPECT_GT(mix->ierror1, 0);
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  // Off design a higher core pressure lowers the duct-to-core ratio.
  core->Delivered = AirState(800, 230e3, 10);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  EXPECT_LT(mix->Perror, 0);
  EXPECT_NEAR(mix->Perror, (mix->In1.Ps / mix->In2.Ps - mix->Psratiodes) / mix->Psratiodes, 1e-15);
  EXPECT_DOUBLE_EQ(t.Model->ErrorVector()[mix->ierror1], mix->Perror);
  // Disabled: no error, Perror still computed.
  mix->NoPErrEq->SetChecked(true);
  ASSERT_TRUE(mix->DefineStatesAndErrors(cmSteadyState));
  EXPECT_EQ(mix->ierror1, -1);
  ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
  EXPECT_LT(mix->Perror, 0);
}

TEST_F(MixerBench, DesignSizingRefusals) {
  // A design static pressure ratio the entry flows cannot give drives the
  // area search to an edge of its range (a duct static pressure 3 times the
  // core's, above what the duct's total pressure allows; one a fifth of it,
  // below what the fixed duct area leaves): the point fails naming the
  // ratio, where it once ran into the step limit. So does a mixed flow
  // that chokes the exit.
  struct {
    const char* name;
    int option, entry;
    double ain1, ain2, aintot, psratio;
    const char* message;
  } const cases[] = {
      {"entry Mach above 1", 0, 1, 1.2, 0.45, 0, 1, "Illegal value for Mach"},
      {"total area too small", 1, 0, 0, 0, 0.05, 1, "No convergence in AFQUIR iteration in"},
      // Entries near Mach 1 leave no subsonic mixed exit on their areas.
      {"mixed flow chokes the exit", 0, 1, 0.9, 0.9, 0, 1,
       "Mixed flow of 60 kg/s chokes the exit area of 0.15068 [m²]: no subsonic exit Mach number "
       "passes it in\r\nNr. 3 Component: Mixer"},
      {"ratio too high, total area", 1, 0, 0, 0, 0.4, 3,
       "Design static pressure ratio (Psratio) of 3 cannot be met: the entry area fraction "
       "would go to 1 in\r\nNr. 3 Component: Mixer"},
      {"ratio too high, core area", 2, 0, 0, 0.05, 0, 3,
       "Design static pressure ratio (Psratio) of 3 cannot be met: the entry area ratio would "
       "go to no end in\r\nNr. 3 Component: Mixer"},
      {"ratio too low, duct area", 3, 0, 0.2, 0, 0, 0.2,
       "Design static pressure ratio (Psratio) of 0.2 cannot be met: the entry area ratio would "
       "go to 0 in\r\nNr. 3 Component: Mixer"},
  };
  for (const auto& c : cases) {
    DialogScope fresh;
    mix->ModelOpt->SetItemIndex(c.option);
    mix->EntryStaticOptionCBoxFld->SetItemIndex(c.entry);
    mix->Ain1->SetValue(c.ain1);
    mix->Ain2->SetValue(c.ain2);
    mix->Aintot->SetValue(c.aintot);
    mix->Psratio->SetValue(c.psratio);
    EXPECT_FALSE(Pass(cmDesign)) << c.name;
    const std::string msg = AllMessages();
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
  }
}

TEST_F(MixerBench, OneParameterAndTheRatioSizeBothEntries) {
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  const double A1 = mix->In1.A, A2 = mix->In2.A, ratio = mix->Psratiodes;
  // The same geometry found from the total area, from the core area and
  // from the duct area, each with the ratio above.
  struct {
    int option;
    double ain1, ain2, aintot;
  } const cases[] = {{1, 0, 0, A1 + A2}, {2, 0, A2, 0}, {3, A1, 0, 0}};
  for (const auto& c : cases) {
    mix->ModelOpt->SetItemIndex(c.option);
    mix->EntryStaticOptionCBoxFld->SetItemIndex(0);
    mix->Ain1->SetValue(c.ain1);
    mix->Ain2->SetValue(c.ain2);
    mix->Aintot->SetValue(c.aintot);
    mix->Psratio->SetValue(ratio);
    ASSERT_TRUE(Pass(cmDesign)) << c.option << AllMessages();
    EXPECT_NEAR(mix->In1.A, A1, 2e-3 * A1) << c.option;
    EXPECT_NEAR(mix->In2.A, A2, 2e-3 * A2) << c.option;
    EXPECT_DOUBLE_EQ(mix->Psratiodes, ratio) << c.option;
  }
}

TEST_F(MixerBench, ReportLines) {
  ASSERT_TRUE(mix->DefineStatesAndErrors(cmSteadyState));
  TStringList lines;
  mix->GeneralDataToLines(&lines);
  mix->StateErrorInfoToLines(&lines);
  const std::string text = lines.Text();
  EXPECT_NE(text.find("Both entry Mach numbers specified"), std::string::npos) << text;
  EXPECT_GE(lines.IndexOf(Format("Error 1  %5d    static pressure ratio", {mix->ierror1})), 0)
      << text;
  mix->ModelOpt->SetItemIndex(4);
  TStringList joined;
  mix->GeneralDataToLines(&joined);
  EXPECT_NE(joined.Text().find("Join 2 flows, no state, mass average Pt exit"), std::string::npos);
}

TEST_F(MixerBench, PressureConflictsAreWarnedOrCommented) {
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  struct {
    double ductPt, corePt; // entry total pressures set on the converged states
    const char *text, *comment;
  } const cases[] = {
      {200e3, 170e3, "Entry pressure conflict: Ps duct entry (",
       "Ps duct entry > Pt core entry in component Mixer!"},
      {170e3, 210e3, "Entry pressure conflict: Ps core entry (",
       "Ps core entry > Pt duct entry in component Mixer!"},
  };
  for (const auto& c : cases) {
    {
      DialogScope fresh;
      mix->ReportPconflict->SetChecked(true);
      mix->In1.Pt = c.ductPt;
      mix->In2.Pt = c.corePt;
      EXPECT_TRUE(mix->CalcNewStateEnd(cmSteadyState));
      const std::string msg = AllMessages();
      EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
      EXPECT_NE(msg.find("Press \"Ignore\" to further ignore this"), std::string::npos) << msg;
      EXPECT_TRUE(mix->ReportPconflict->Checked()) << "OK keeps the warnings";
      // Ignore switches them off.
      zol::QueueDialogAnswer(mrIgnore);
      mix->CalcNewStateEnd(cmSteadyState);
      EXPECT_FALSE(mix->ReportPconflict->Checked());
    }
    {
      // In batch mode the point comment tells.
      DialogScope fresh;
      mix->ReportPconflict->SetChecked(true);
      t.Model->TransOptions->ContinueOnError->SetChecked(true);
      t.Model->PointComment().clear();
      EXPECT_TRUE(mix->CalcNewStateEnd(cmSteadyState));
      EXPECT_EQ(t.Model->PointComment(), c.comment);
      EXPECT_TRUE(fresh.Log().empty()) << AllMessages();
      t.Model->TransOptions->ContinueOnError->SetChecked(false);
    }
  }
}

namespace {

// Two inlets: the core flow heated in a duct, the bypass flow straight in;
// both mixed and leaving through one convergent nozzle. States: the two
// inlet flows; errors: "Ps ratio" and the nozzle's flow.
class MixedNozzleModel : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet *coreInlet = nullptr, *ductInlet = nullptr;
  TDuctForm* heater = nullptr;
  TMixer* mix = nullptr;
  TExhNozzleForm* nozzle = nullptr;

  void SetUp() override {
    coreInlet = t.Add<TInlet>("CoreInlet", {{ltOut1, 2}});
    ductInlet = t.Add<TInlet>("DuctInlet", {{ltOut1, 12}});
    heater = dynamic_cast<TDuctForm*>(t.Add("TDuctform", "Heater"));
    mix = dynamic_cast<TMixer*>(t.Add("TMixer", "Mixer"));
    nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, -1}});
    ASSERT_TRUE(heater && mix);
    t.Connect(coreInlet, ltOut1, heater, ltIn1);
    t.Connect(heater, ltOut1, mix, ltIn2);
    t.Connect(ductInlet, ltOut1, mix, ltIn1);
    t.Connect(mix, ltOut1, nozzle, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    coreInlet->Wdes->SetValue(10);
    ductInlet->Wdes->SetValue(30);
    heater->QindesFld->SetValue(3e6);
    heater->QinFld->SetValue(3e6);
    mix->ModelOpt->SetItemIndex(0);
    mix->EntryStaticOptionCBoxFld->SetItemIndex(1);
    mix->Ain1->SetValue(0.3);
    mix->Ain2->SetValue(0.3);
  }
};

} // namespace

TEST_F(MixedNozzleModel, ConvergesAtDesignAndOffDesign) {
  t.SetDesignFlight(0, 0.5);
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(t.Model->Nstates, 2);
  EXPECT_EQ(t.Model->Nerrors, 2);
  EXPECT_EQ(t.Model->ErrorDescription[mix->ierror1], "Ps ratio");
  EXPECT_NEAR(nozzle->Out1.W, 40, 1e-6);
  const double acc = double(t.Model->IterOptions->Acrcy->Value());
  struct {
    double Zp, Mach, Q;
  } const points[] = {{0, 0.5, 2.5e6}, {3000, 0.7, 3e6}, {0, 0.3, 3.5e6}};
  for (const auto& p : points) {
    heater->QinFld->SetValue(p.Q);
    t.SetOffDesignFlight(p.Zp, p.Mach);
    ASSERT_TRUE(t.Solve(cmSteadyState)) << p.Zp << ::testing::PrintToString(MessageTexts());
    EXPECT_LE(std::fabs(mix->Perror), acc) << p.Zp;
    EXPECT_NEAR(nozzle->Throat.W, mix->Out1.W, acc * 40) << p.Zp;
    EXPECT_NEAR(mix->Out1.W, coreInlet->Out1.W + ductInlet->Out1.W, 1e-9) << p.Zp;
  }
}

TEST_F(MixerBench, UpdateToDesignPointFillsTheInputsTheOptionLeavesOut) {
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  mix->UpdateDPinputBitBtnClick(nullptr);
  // Option 0: the design ratio and the exit Mach number.
  EXPECT_NEAR(Val(mix->Psratio), mix->In1des.Ps / mix->In2des.Ps, 1e-12);
  EXPECT_DOUBLE_EQ(Val(mix->Aintot), mix->Aintotvaluedes);
  EXPECT_NEAR(mix->Aintotvaluedes, 0.42137, 1e-4 * 0.42137);
  // Option 1: both entry areas.
  mix->ModelOpt->SetItemIndex(1);
  mix->UpdateDPinputBitBtnClick(nullptr);
  EXPECT_NEAR(Val(mix->Ain1), mix->In1des.A, 1e-12);
  EXPECT_NEAR(Val(mix->Ain2), mix->In2des.A, 1e-12);
}

TEST_F(MixerBench, FieldsRoundTripThroughTheProjectXml) {
  mix->Psratio->SetValue(0.97);
  mix->NoPErrEq->SetChecked(true);
  mix->ReportPconflict->SetChecked(false);
  mix->Oprs->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  mix->WriteToXML(node);
  auto* other = dynamic_cast<TMixer*>(t.Add("TMixer", "Mixer2"));
  ASSERT_NE(other, nullptr);
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->ModelOpt->ItemIndex(), 0);
  EXPECT_EQ(other->EntryStaticOptionCBoxFld->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(Val(other->Ain1), 0.40);
  EXPECT_DOUBLE_EQ(Val(other->Ain2), 0.45);
  EXPECT_DOUBLE_EQ(Val(other->Psratio), 0.97);
  EXPECT_TRUE(other->NoPErrEq->Checked());
  EXPECT_FALSE(other->ReportPconflict->Checked());
  EXPECT_TRUE(other->Oprs->Checked());
}

TEST_F(MixerBench, AnOptionChangeWritesTheFieldsThatBecomeInputsAsChanged) {
  // Written twice into the same node, an unchanged value counts as a change
  // only where the new option makes the field an input.
  struct {
    int from, to;
    std::vector<std::string> forced;
  } const cases[] = {
      {1, 0, {"Ain1", "Ain2"}},
      {0, 1, {"Aintot", "Psratio"}},
      {0, 2, {"Ain2", "Psratio"}},
      {0, 3, {"Ain1", "Psratio"}},
      {0, 4, {}},
      {2, 2, {}},
  };
  std::vector<std::string> changed;
  for (TNumFld* f : {mix->Ain1, mix->Ain2, mix->Aintot, mix->Psratio})
    f->AssignXmlWriteValueChanged(
        [&changed, f](TObject*, TXmlNode) { changed.push_back(f->Name()); });
  for (const auto& c : cases) {
    mix->ModelOpt->SetItemIndex(c.from);
    TXmlDocument doc;
    TXmlNode node = doc.New("CompForm");
    mix->WriteToXML(node);
    changed.clear();
    mix->ModelOpt->SetItemIndex(c.to);
    mix->WriteToXML(node);
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, c.forced) << c.from << " -> " << c.to;
    // Once written, the fields are plain again.
    changed.clear();
    mix->WriteToXML(node);
    EXPECT_TRUE(changed.empty()) << c.from << " -> " << c.to;
  }
}

TEST_F(MixerBench, AnOptionChangeOffersTheChildConfigurationsValuesForReset) {
  // The base configuration switches the mixer from the total area to both
  // entry parameters; a child configuration holds its own duct entry, total
  // area and pressure ratio.
  const std::string xml =
      "<Project><Options/><BaseCfg ID=\"Base\"><Components><TZOLcomp ID=\"Mixer\"><CompForm/>"
      "</TZOLcomp></Components><Config ID=\"Variant\"><Components><TZOLcomp ID=\"Mixer\">"
      "<CompForm><INumFld ID=\"Ain1\" ClassName=\"TNumFld\"><Value>0.35</Value></INumFld>"
      "<INumFld ID=\"Aintot\" ClassName=\"TNumFld\"><Value>0.3</Value></INumFld>"
      "<INumFld ID=\"Psratio\" ClassName=\"TNumFld\"><Value>0.9</Value></INumFld></CompForm>"
      "</TZOLcomp></Components></Config></BaseCfg></Project>";
  TModelform* m = t.Model;
  for (int answer : {int(mrNone), int(mrYes)}) {
    m->ProjectXmlDoc.ReadFromString(xml);
    m->RegenerateXmlTree();
    for (TXmlTreeNode* n : m->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == "Base") m->XmlTree()->FocusedNode = n;
    m->ProjectTreeOptions.PropChangesToChilds = true;
    m->LastConfirmPropChangesAnswer = m->LastConfirmDependingParResetAnswer = mrNone;
    TXmlNode base = m->GetFocusedXmlNode();
    TXmlNode form = FindXmlNodeByPath(base, "/Components/TZOLcomp:Mixer/CompForm", base, {});
    ASSERT_TRUE(form);
    mix->ModelOpt->SetItemIndex(1);
    mix->WriteToXML(form);
    zol::ClearDialogLog();
    mix->ModelOpt->SetItemIndex(0);
    if (answer == mrYes)
      for (int i = 0; i < 3; ++i)
        zol::QueueDialogAnswer(mrYes);
    mix->WriteToXML(form);
    zol::ClearDialogAnswers();
    const std::vector<std::string> asked = MessageTexts();
    TXmlNode variant = base.NodeByAttribute("Config", "ID", "Variant");
    auto held = [&](const char* id) {
      return static_cast<bool>(FindXmlNodeByPath(
          variant, std::string("/Components/TZOLcomp:Mixer/CompForm/INumFld:") + id, variant, {}));
    };
    if (answer == mrYes) {
      // The total area and the ratio are no inputs of option 0 any more;
      // the duct entry is, so its unchanged value is propagated.
      ASSERT_EQ(asked.size(), 3u) << ::testing::PrintToString(asked);
      EXPECT_EQ(asked[0].rfind("Field '" + mix->Aintot->GetIDstring() + "' of '" + mix->IDstr() +
                                   "' is depending on",
                               0),
                0u)
          << asked[0];
      EXPECT_EQ(asked[1].rfind("Field '" + mix->Psratio->GetIDstring() + "'", 0), 0u) << asked[1];
      EXPECT_EQ(asked[2].rfind("Propagate change of '" + mix->Ain1->GetIDstring() + "'", 0), 0u)
          << asked[2];
      EXPECT_FALSE(held("Ain1"));
      EXPECT_FALSE(held("Aintot"));
      EXPECT_FALSE(held("Psratio"));
    } else {
      // Unanswered, every value of the child stays.
      ASSERT_FALSE(asked.empty());
      EXPECT_EQ(asked[0].rfind("Field '" + mix->Aintot->GetIDstring() + "'", 0), 0u) << asked[0];
      EXPECT_TRUE(held("Ain1"));
      EXPECT_TRUE(held("Aintot"));
      EXPECT_TRUE(held("Psratio"));
    }
  }
}

TEST_F(MixedNozzleModel, EntryPressureConflictsAreReportedAtTheEndOfASolvedPoint) {
  // A lossy core duct leaves the core total pressure below the duct's
  // static pressure at a converged point.
  heater->dprel1des->SetValue(0.05);
  mix->Ain1->SetValue(0.2);
  mix->Ain2->SetValue(0.3);
  t.SetDesignFlight(0, 0.5);
  const std::string warning = "Entry pressure conflict: Ps duct entry (";
  auto warnings = [&] {
    int n = 0;
    for (const std::string& s : MessageTexts())
      n += s.rfind(warning, 0) == 0;
    return n;
  };
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  ASSERT_LT(mix->In2.Pt, mix->In1.Ps);
  EXPECT_EQ(warnings(), 1) << ::testing::PrintToString(MessageTexts());
  // Ignore: the warnings are off from then on.
  zol::ClearDialogLog();
  zol::QueueDialogAnswer(mrIgnore);
  ASSERT_TRUE(t.Solve(cmDesign));
  EXPECT_EQ(warnings(), 1);
  EXPECT_FALSE(mix->ReportPconflict->Checked());
  zol::ClearDialogLog();
  ASSERT_TRUE(t.Solve(cmDesign));
  EXPECT_EQ(warnings(), 0);
  // In batch mode the point's comment tells instead.
  mix->ReportPconflict->SetChecked(true);
  t.Model->TransOptions->ContinueOnError->SetChecked(true);
  zol::ClearDialogLog();
  ASSERT_TRUE(t.Solve(cmDesign));
  EXPECT_EQ(warnings(), 0);
  EXPECT_EQ(t.Model->PointComment(), "Ps duct entry > Pt core entry in component Mixer!");
}
