// The splitter: the flows divided by the fraction with the gas state kept,
// the scaling of the free state, the valve control's fraction, the form's
// states by option, report lines, and a model whose two nozzles find the
// fraction.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/components/Splitter.h"
#include "source/controls/CompInputCtrls.h"
#include "source/gas/GasProps.h"
#include "source/model/ModelForm.h"
#include "source/options/IterOptions.h"

using namespace zol::test;

namespace {

// A sink that asks for a given flow: one error, to match a free split
// fraction.
class TFlowSink : public TGasioTestDuct {
public:
  // TFlowSink has its own class entry, and its registration below the namespace names
  // TGasioTestDuct as the parent, matching the C++ base.
  ZOL_CLASS(TFlowSink)
  using TGasioTestDuct::TGasioTestDuct;
  // Handed to AddError for its index. Calc writes an error only when this is above 0, so a pass
  // run before the errors are defined leaves the error vector alone.
  int32_t ierr = -1;
  // Subtracted from the received flow. The bench tests keep it at 0, so the error equals the flow
  // itself: 2.25 for a fraction of 0.25 of 9 kg/s.
  double Wwanted = 0;
  // Adds one error to the base class's own definitions, to pair with the one state of a free split
  // fraction. A failure in the base ends it before AddError is reached.
  bool DefineStatesAndErrors(TCalcMode Mode) override {
    if (!TGasioTestDuct::DefineStatesAndErrors(Mode)) return false;
    OwningModelForm->AddError(ierr, ShortIDstr(), "W wanted");
    return true;
  }
  // The base calculation comes first and its failure ends the pass, so the error is formed only
  // after a successful one.
  bool Calc(TCalcMode Mode) override {
    if (!TGasioTestDuct::Calc(Mode)) return false;
    if (ierr > 0) OwningModelForm->ErrorVector()[ierr] = In1.W - Wwanted;
    return true;
  }
};

// Source (station 2) -> splitter -> two sinks (the second asks for a flow).
class SplitterBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TSplitter* split = nullptr;
  TGasioTestDuct* sink1 = nullptr;
  TFlowSink* sink2 = nullptr;

  // The components are connected before Prepare, and the gas and exit sizes are filled in after
  // it. The splitter is created by class name, so the cast has to be checked before it is used.
  void SetUp() override {
    src = t.Source("Src", 2);
    split = dynamic_cast<TSplitter*>(t.Add("TSplitter", "Split"));
    ASSERT_NE(split, nullptr);
    sink1 = t.Add<TGasioTestDuct>("Sink1", {{ltIn1, -1}});
    sink2 = t.Add<TFlowSink>("Sink2", {{ltIn1, -1}});
    t.Connect(src, ltOut1, split, ltIn1);
    t.Connect(split, ltOut1, sink1, ltIn1);
    t.Connect(split, ltOut2, sink2, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(350, 2e5, 9);
    split->Aexit1->SetValue(0.3);
    split->Aexit2->SetValue(0.2);
  }
  // Runs a single calculation without iterating. The state vector stays as a test wrote it, which
  // lets the tests choose a state and read the fraction that follows from it.
  bool Pass(TCalcMode Mode) { return t.Model->Calc(Mode); }
};

} // namespace

ZOL_REGISTER_CLASS(TFlowSink, TGasioTestDuct)

TEST_F(SplitterBench, TheFractionSendsItsShareOfEveryFlowToExitTwoWithTheGasStateKept) {
  // With 9 kg/s coming in, 8/9 sends 8 kg/s to exit 2 and 1 to exit 1, and 0.25 gives 2.25 and
  // 6.75. The fractions 1 and 0 each leave one exit without flow.
  struct {
    double fraction;
  } const cases[] = {{8.0 / 9}, {1}, {0}, {0.25}};
  const TGasconditions& in = split->In1;
  for (const auto& c : cases) {
    split->SFrdes->SetValue(c.fraction);
    ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
    ASSERT_NEAR(in.W, 9, 1e-12);
    // Wc has to be nonzero and different from W. Otherwise the Wc check below would also pass for
    // a splitter that left Wc at zero or filled it from W.
    ASSERT_GT(in.Wc, 0);
    ASSERT_NE(in.Wc, in.W);
    EXPECT_DOUBLE_EQ(split->SFrcalc, c.fraction);
    // Exit 1 gets the remainder and exit 2 the fraction, so the two shares add up to one.
    const double f[] = {1 - c.fraction, c.fraction};
    const TGasconditions* outs[] = {&split->Out1, &split->Out2};
    for (int e = 0; e < 2; ++e) {
      const TGasconditions& o = *outs[e];
      EXPECT_NEAR(o.W, f[e] * in.W, 1e-12) << c.fraction << " exit " << e + 1;
      EXPECT_NEAR(o.Wgas, f[e] * in.Wgas, 1e-12) << c.fraction;
      EXPECT_NEAR(o.Wliquid, f[e] * in.Wliquid, 1e-12) << c.fraction;
      EXPECT_NEAR(o.Wc, f[e] * in.Wc, 1e-12) << c.fraction;
      // These are compared exactly, unlike the flows, because the gas state must pass through
      // unaltered. That holds also for an exit whose flow is zero.
      EXPECT_EQ(o.Tt, in.Tt);
      EXPECT_EQ(o.Pt, in.Pt);
      EXPECT_EQ(o.H, in.H);
      EXPECT_EQ(o.Composition, in.Composition);
    }
    // The sinks received them.
    EXPECT_NEAR(sink1->In1.W, f[0] * in.W, 1e-12);
    EXPECT_NEAR(sink2->In1.W, f[1] * in.W, 1e-12);
  }
  // The exit static option is left as created, and the two Aexit fields come out as the exit
  // areas.
  EXPECT_NEAR(split->Out1.A, 0.3, 1e-12);
  EXPECT_NEAR(split->Out2.A, 0.2, 1e-12);
}

// The state is (fraction + 1) / (SFrdes + 1). Adding one keeps the divisor away from zero when the
// design fraction is 0, where scaling by the fraction alone would break down.
TEST_F(SplitterBench, TheFreeStateIsScaledAboutOnePlusTheFraction) {
  // A design fraction of 0 starts the state at 1.
  split->SFrdes->SetValue(0);
  // This has to come before the state vector is used, since it gives istateSFr its index. A valid
  // index is above 0.
  ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true)) << AllMessages();
  ASSERT_GT(split->istateSFr, 0);
  EXPECT_EQ(t.Model->StateDescription[split->istateSFr], "Split fraction");
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  // Works in the opposite direction to a pass: it turns the present SFrcalc into a state. The
  // design pass before it set SFrcalc to 0, so the state is (0 + 1) / (0 + 1) = 1.
  ASSERT_TRUE(split->SetStateFromData());
  EXPECT_DOUBLE_EQ(t.Model->StateVector()[split->istateSFr], 1);
  EXPECT_DOUBLE_EQ(split->SFrcalc, 0);

  // fraction = (SFrdes + 1) state - 1, and back.
  split->SFrdes->SetValue(0.8);
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  // The scale is now 1.8. A state of 1.5 / 1.8 gives 1.5 - 1 = 0.5, and 2.2 / 1.8 gives 1.2, which
  // asks 10.8 kg/s of exit 2 when only 9 come in.
  struct {
    double state, fraction;
  } const cases[] = {{1, 0.8}, {1.5 / 1.8, 0.5}, {1 / 1.8, 0}, {2 / 1.8, 1}, {2.2 / 1.8, 1.2}};
  for (const auto& c : cases) {
    t.Model->StateVector()[split->istateSFr] = c.state;
    ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
    // Outside 0..1 it is not clamped: the equations downstream bring it back.
    EXPECT_NEAR(split->SFrcalc, c.fraction, 1e-12) << c.state;
    EXPECT_NEAR(split->Out2.W, c.fraction * 9, 1e-9) << c.state;
    // Overwrites the state with a value that fits no case, so the check after it passes only if
    // SetStateFromData really writes the state.
    t.Model->StateVector()[split->istateSFr] = 7;
    ASSERT_TRUE(split->SetStateFromData());
    EXPECT_NEAR(t.Model->StateVector()[split->istateSFr], c.state, 1e-12);
  }
}

TEST_F(SplitterBench, FixedAndValveFractionsAreNoState) {
  auto* valve = t.Add<TValveCtrlForm>("Valve", {{ltCtrlout, -1}});
  split->SFrdes->SetValue(0.4);
  split->SFr->SetValue(0.3);
  // The order of the rows matters. The last one expects the 0.65 left in SFrcalc by the valve row
  // before it, so moving it directly after the first row would make 0.3 the right answer.
  struct {
    int option;
    bool valveLinked;
    double expected; // off-design fraction
  } const cases[] = {
      {1, false, 0.3},
      {2, true, 0.65},  // the valve's Input1
      {2, false, 0.65}, // no valve on the link: the last fraction stays
  };
  valve->Input1->SetValue(0.65);
  for (const auto& c : cases) {
    split->ModelOpt->SetItemIndex(c.option);
    // The valve is linked by hand through the block's Cctrl, because it was added after Prepare
    // and never connected.
    split->Block()->Cctrl = c.valveLinked ? valve->Block() : nullptr;
    // A leftover index from an earlier definition. It must be reset to -1, or a fixed fraction
    // would still look like a free state.
    split->istateSFr = 3;
    ASSERT_TRUE(split->DefineStatesAndErrors(cmSteadyState)) << AllMessages();
    EXPECT_EQ(split->istateSFr, -1) << c.option;
    ASSERT_TRUE(Pass(cmSteadyState)) << AllMessages();
    EXPECT_NEAR(split->SFrcalc, c.expected, 1e-12) << c.option << c.valveLinked;
    EXPECT_NEAR(split->Out2.W, c.expected * 9, 1e-9);
  }
  // The design point takes the design fraction whatever the option.
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  // The option is still 2 with no valve linked, and SFr holds 0.3, yet the design fraction of 0.4
  // wins.
  EXPECT_DOUBLE_EQ(split->SFrcalc, 0.4);
}

TEST_F(SplitterBench, TheFormFollowsTheOption) {
  TZOLLink* ctrl = split->Block()->GetLink(ltCtrlin);
  ASSERT_NE(ctrl, nullptr);
  struct {
    int option;
    // Option 0 comes back at the end to show that the field is disabled and the link hidden again
    // after the other options had changed them.
    bool sfrEnabled, linkVisible;
  } const cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {0, false, false}};
  // (An input is enabled only where the configuration or case lets it be.)
  const bool sfrActive = split->ControlActiveForCfgAndCase(split->SFr, true);
  for (const auto& c : cases) {
    TModelBuilder::Set(split, "ModelOpt", c.option);
    EXPECT_EQ(split->SFr->Enabled(), c.sfrEnabled && sfrActive) << c.option;
    EXPECT_EQ(ctrl->Visible(), c.linkVisible) << c.option;
  }
  // The two exit fields are labelled by the exit static option.
  struct {
    int option;
    const char *label1, *label2;
  } const labels[] = {{1, "Mach 1", "Mach 2"}, {2, "V 1", "V 2"}, {0, "Area 1", "Area 2"}};
  // The area option comes last, after Mach and velocity, so its labels must be written again and
  // cannot simply be those the form started with.
  for (const auto& l : labels) {
    split->ExitStaticOptionCBoxFld->SetItemIndex(l.option);
    split->SetExitStaticOptionLabels();
    EXPECT_EQ(split->Aexit1->EditLabel()->Caption(), l.label1);
    EXPECT_EQ(split->Aexit2->EditLabel()->Caption(), l.label2);
  }
}

TEST_F(SplitterBench, ReportLinesAndOutput) {
  split->SFrdes->SetValue(0.25);
  // The state needs its index before the report is written, since the state line below prints
  // istateSFr.
  ASSERT_TRUE(t.Model->DefineModelStatesAndErrors(cmSteadyState, true)) << AllMessages();
  ASSERT_TRUE(Pass(cmDesign)) << AllMessages();
  TStringList lines;
  split->GeneralDataToLines(&lines);
  split->DesignDataToLines(&lines);
  split->StateErrorInfoToLines(&lines);
  const std::string text = lines.Text();
  EXPECT_NE(text.find("Free State Split fraction"), std::string::npos) << text;
  EXPECT_NE(text.find("Design Point Data:"), std::string::npos) << text;
  EXPECT_NE(text.find("Design split fraction"), std::string::npos) << text;
  // Looks for a whole line, so the index padded to five characters and the spacing around it are
  // part of what is checked.
  EXPECT_GE(lines.IndexOf(Format("State 1  %5d    Split fraction", {split->istateSFr})), 0) << text;
  split->ModelOpt->SetItemIndex(1);
  // Each option gets its own list, so that lines from an earlier option cannot satisfy the search.
  TStringList fixed;
  split->GeneralDataToLines(&fixed);
  EXPECT_NE(fixed.Text().find("User specified Split fraction"), std::string::npos);
  split->ModelOpt->SetItemIndex(2);
  TStringList valve;
  split->GeneralDataToLines(&valve);
  EXPECT_NE(valve.Text().find("User specified Split fraction through valve control"),
            std::string::npos);
}

namespace {

// Inlet -> splitter (free state) -> two convergent nozzles.
class SplitterNozzles : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TInlet* inlet = nullptr;
  TSplitter* split = nullptr;
  TExhNozzleForm *n1 = nullptr, *n2 = nullptr;

  void SetUp() override {
    inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
    split = dynamic_cast<TSplitter*>(t.Add("TSplitter", "Split"));
    ASSERT_NE(split, nullptr);
    n1 = t.Add<TExhNozzleForm>("Nozzle1", {{ltIn1, -1}});
    n2 = t.Add<TExhNozzleForm>("Nozzle2", {{ltIn1, -1}});
    t.Connect(inlet, ltOut1, split, ltIn1);
    t.Connect(split, ltOut1, n1, ltIn1);
    t.Connect(split, ltOut2, n2, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
  }
};

} // namespace

TEST_F(SplitterNozzles, BothNozzlesPassTheirAreasShareSoTheDesignFractionHolds) {
  split->SFrdes->SetValue(0.7);
  t.SetDesignFlight(0, 0.6);
  ASSERT_TRUE(t.Solve(cmDesign)) << ::testing::PrintToString(MessageTexts());
  // One of the two states is the splitter's fraction, so the solver has to find it together with
  // one other unknown.
  EXPECT_EQ(t.Model->Nstates, 2);
  EXPECT_NEAR(n2->Out1.W / inlet->Out1.W, 0.7, 1e-6);
  // Each nozzle's flow follows its area at every ambient pressure.
  for (double Zp : {0.0, 3000.0, 8000.0}) {
    t.SetOffDesignFlight(Zp, 0.6);
    ASSERT_TRUE(t.Solve(cmSteadyState)) << Zp << ::testing::PrintToString(MessageTexts());
    const double acc = double(t.Model->IterOptions->Acrcy->Value());
    // The solver stops within the model's own accuracy setting, so the tolerance follows that
    // setting with a margin of three.
    EXPECT_NEAR(split->SFrcalc, 0.7, 3 * acc) << Zp;
    // The divisor is SFrdes + 1 = 1.7. This is plain algebra between two stored values, so it
    // holds much more tightly than the converged fraction itself.
    EXPECT_NEAR(t.Model->State[split->istateSFr], (split->SFrcalc + 1) / 1.7, 1e-12) << Zp;
    EXPECT_NEAR(t.Model->State[split->istateSFr], 1, 3 * acc) << Zp;
  }
}

TEST(SplitterProjectXml, FieldsRoundTrip) {
  TGasioTestModel t;
  DialogScope dialogs;
  auto* s = dynamic_cast<TSplitter*>(t.Add("TSplitter", "Split"));
  ASSERT_NE(s, nullptr);
  // The fixed-fraction option and an unticked output are chosen so that the reading component has
  // something to change.
  s->ModelOpt->SetItemIndex(1);
  s->SFrdes->SetValue(0.85);
  s->SFr->SetValue(0.6);
  s->Aexit1->SetValue(0.4);
  s->Aexit2->SetValue(0.9);
  s->OSR->SetChecked(false);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  s->WriteToXML(node);
  for (const char* key : {"SFrdes", "SFr", "Aexit1", "Aexit2", "OSR"})
    EXPECT_TRUE(node.NodeByAttribute("INumFld", "ID", key)) << key;

  // A second splitter reads the node, so the values can only have come from the XML.
  auto* other = dynamic_cast<TSplitter*>(t.Add("TSplitter", "Split2"));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->OSR->Checked()) << "the output is on by default";
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->ModelOpt->ItemIndex(), 1);
  EXPECT_DOUBLE_EQ(other->SFrdes->Value(), 0.85);
  EXPECT_DOUBLE_EQ(other->SFr->Value(), 0.6);
  EXPECT_DOUBLE_EQ(other->Aexit1->Value(), 0.4);
  EXPECT_DOUBLE_EQ(other->Aexit2->Value(), 0.9);
  EXPECT_FALSE(other->OSR->Checked());
  // The published design fraction is held inside the field's limits.
  const TPropInfo* p = other->GetProperty("__SFrdes");
  ASSERT_TRUE(p && p->Set);
  // A value outside the limits is moved to the nearest one and not refused: 1.5 becomes 1 and -0.5
  // becomes 0. The free state's SFrcalc has no such limits.
  p->Set(*other, 1.5);
  EXPECT_DOUBLE_EQ(other->SFrdes->Value(), 1);
  p->Set(*other, -0.5);
  EXPECT_DOUBLE_EQ(p->Get(*other), 0);
}
