// The calculation order that the model builds from its diagram.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/options/GenOptions.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

// Each test draws its own diagram in m, has the model build the calculation list from it and
// compares the component names in list order. The expected orders therefore pin down the walk
// itself: where it starts, which outlet it follows first and when a block with several inlets may
// be listed.
class ModelCalcList : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;

  // The warning is on by default, so a diagram without an inlet fails here; passing false lets
  // such a diagram through without a message.
  bool Make(bool InletWarning = true) { return m.Model->MakeCalculationCompList(InletWarning); }
  // Counts from 1. A block listed more than once answers with its first position.
  int32_t NrOf(TZOLcomp* b) { return b->CalcNr(); }
};

// The blocks are added roughly against the flow, so the expected order can only come from
// following the links. The case control has no link at all and still goes to the front.
TEST_F(ModelCalcList, TurbojetListsTheCaseControlFirstAndTheFuelControlBeforeTheCombustor) {
  TZOLcomp* nozzle = m.Exhaust("Nozzle");
  TZOLcomp* turbine = m.Duct("Turbine", 5);
  TZOLcomp* combustor = m.ControlledDuct("Combustor", 4);
  TZOLcomp* fuel = m.Control("FuelControl");
  TZOLcomp* compressor = m.Duct("Compressor", 3);
  TZOLcomp* inlet = m.Inlet("Inlet", 2);
  TZOLcomp* cases = m.CaseControl("CaseControl");
  m.Connect(inlet, ltOut1, compressor, ltIn1);
  m.Connect(compressor, ltOut1, combustor, ltIn1);
  // The walk comes to the combustor from the compressor, not through this link; the control
  // feeding the combustor is then listed directly ahead of it.
  m.Connect(fuel, ltCtrlout, combustor, ltCtrlin);
  m.Connect(combustor, ltOut1, turbine, ltIn1);
  m.Connect(turbine, ltOut1, nozzle, ltIn1);

  ASSERT_TRUE(Make());
  EXPECT_EQ(m.CalcListNames(), (Names{"CaseControl", "Inlet", "Compressor", "FuelControl",
                                      "Combustor", "Turbine", "Nozzle"}));
  // Calculation numbers are list positions, whatever the diagram order.
  EXPECT_EQ(NrOf(cases), 1);
  EXPECT_EQ(NrOf(fuel), 4);
  // Added first, numbered last; the case control is the opposite, added last and numbered 1.
  EXPECT_EQ(NrOf(nozzle), 7);
  EXPECT_EQ(m.Model->InletList, std::vector<TZOLcomp*>{inlet});
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(ModelCalcList, TurbofanWalksTheBypassFirstAndTheMixerJoinsOnceBothBranchesAreListed) {
  TZOLcomp* inlet = m.Inlet("Inlet", 2);
  // Core on the first outlet (21), bypass on the second (13): equal
  // priority, so the lower station goes first.
  TZOLcomp* fan = m.Add<TTestGasComp>("Fan", {{ltIn1}, {ltOut1, 21}, {ltOut2, 13}});
  TZOLcomp* hpc = m.Duct("HPC", 3);
  TZOLcomp* burner = m.Duct("Burner", 4);
  TZOLcomp* turbine = m.Duct("Turbine", 5);
  TZOLcomp* bypass = m.Duct("BypassDuct", 16);
  // With two inlets, the mixer has to wait for both feeds. The bypass reaches it first, but the
  // turbine is not listed yet, so the walk returns to the fan's other outlet and lists the mixer
  // only after the turbine.
  TZOLcomp* mixer = m.Add<TTestGasComp>("Mixer", {{ltIn1}, {ltIn2}, {ltOut1, 63}});
  TZOLcomp* nozzle = m.Exhaust("Nozzle");
  m.Connect(inlet, ltOut1, fan, ltIn1);
  m.Connect(fan, ltOut1, hpc, ltIn1);
  m.Connect(fan, ltOut2, bypass, ltIn1);
  m.Connect(hpc, ltOut1, burner, ltIn1);
  m.Connect(burner, ltOut1, turbine, ltIn1);
  m.Connect(turbine, ltOut1, mixer, ltIn1);
  m.Connect(bypass, ltOut1, mixer, ltIn2);
  m.Connect(mixer, ltOut1, nozzle, ltIn1);

  ASSERT_TRUE(Make());
  EXPECT_EQ(m.CalcListNames(),
            (Names{"Inlet", "Fan", "BypassDuct", "HPC", "Burner", "Turbine", "Mixer", "Nozzle"}));

  // A link of higher priority overrides the station order.
  fan->GetLink(ltOut1)->SetCalcOrderPriority(copFirst);
  // The second call builds the list afresh from the same diagram; names left from the first call
  // would show up twice below.
  ASSERT_TRUE(Make());
  EXPECT_EQ(m.CalcListNames(),
            (Names{"Inlet", "Fan", "HPC", "Burner", "Turbine", "BypassDuct", "Mixer", "Nozzle"}));
}

TEST_F(ModelCalcList, ASplitterWalksTheBranchOfItsFirstPriorityOutletFirst) {
  TZOLcomp* inlet = m.Inlet("Inlet", 1);
  // The third value of a point is its priority. By station alone, outlet 1 at 2 would go before
  // outlet 2 at 3; copFirst reverses that, and BranchB comes ahead of BranchA and BranchA2.
  TZOLcomp* split = m.Add<TTestGasComp>("Splitter", {{ltIn1}, {ltOut1, 2}, {ltOut2, 3, copFirst}});
  TZOLcomp* a = m.Duct("BranchA", 4);
  TZOLcomp* a2 = m.Exhaust("BranchA2");
  TZOLcomp* b = m.Exhaust("BranchB");
  m.Connect(inlet, ltOut1, split, ltIn1);
  m.Connect(split, ltOut1, a, ltIn1);
  m.Connect(a, ltOut1, a2, ltIn1);
  m.Connect(split, ltOut2, b, ltIn1);

  ASSERT_TRUE(Make());
  EXPECT_EQ(m.CalcListNames(), (Names{"Inlet", "Splitter", "BranchB", "BranchA", "BranchA2"}));
}

// Compressor -> cold side -> combustor -> turbine -> hot side -> nozzle.
struct RecuperatedEngine {
  TZOLcomp *inlet, *compressor, *hx, *combustor, *turbine, *nozzle;
  // Controlled only adds the control point to the exchanger. The test has to connect a control to
  // it itself.
  explicit RecuperatedEngine(TTestModel& m, bool Controlled) {
    inlet = m.Inlet("Inlet", 2);
    compressor = m.Duct("Compressor", 3);
    if (Controlled)
      hx = m.Add<TTestHX>("Recuperator", {{ltIn1}, {ltIn2}, {ltOut1, 35}, {ltOut2, 6}, {ltCtrlin}});
    else
      hx = m.Add<TTestHX>("Recuperator", {{ltIn1}, {ltIn2}, {ltOut1, 35}, {ltOut2, 6}});
    combustor = m.Duct("Combustor", 4);
    turbine = m.Duct("Turbine", 5);
    nozzle = m.Exhaust("Nozzle");
    m.Connect(inlet, ltOut1, compressor, ltIn1);
    m.Connect(compressor, ltOut1, hx, ltIn1);
    m.Connect(hx, ltOut1, combustor, ltIn1);
    m.Connect(combustor, ltOut1, turbine, ltIn1);
    // This brings the gas path back to a block it has already passed, but by the other inlet. For
    // the exchanger that is a second pass, not a refused loop.
    m.Connect(turbine, ltOut1, hx, ltIn2);
    m.Connect(hx, ltOut2, nozzle, ltIn1);
  }
};

// Six blocks give seven entries: in by ltIn1 at position 3 and out to the combustor, then in by
// ltIn2 at position 6 and out to the nozzle.
TEST_F(ModelCalcList, ARecuperatorIsListedOnceFromEachSideAndLeavesOnTheSideItWasEntered) {
  RecuperatedEngine e(m, false);
  ASSERT_TRUE(Make());
  EXPECT_EQ(m.CalcListNames(), (Names{"Inlet", "Compressor", "Recuperator", "Combustor", "Turbine",
                                      "Recuperator", "Nozzle"}));
  EXPECT_EQ(NrOf(e.hx), 3); // its first appearance
  EXPECT_EQ(NrOf(e.nozzle), 7);
}

TEST_F(ModelCalcList,
       ARecuperatorWithAControlIsListedAfterItEachTimeAndLeavesThroughItsSecondOutlet) {
  RecuperatedEngine e(m, true);
  TZOLcomp* ctrl = m.Control("HXControl");
  m.Connect(ctrl, ltCtrlout, e.hx, ltCtrlin);
  ASSERT_TRUE(Make());
  // The entry before the exchanger is its control, never its first inlet:
  // the walk goes on through the hot-side outlet each time, and the cold
  // side's downstream is reached from the outlets of the listed entries.
  EXPECT_EQ(m.CalcListNames(),
            (Names{"Inlet", "Compressor", "HXControl", "Recuperator", "Nozzle", "Combustor",
                   "Turbine", "HXControl", "Recuperator", "Nozzle"}));
  // The control and the exchanger come again at positions 8 and 9, yet their numbers stay those of
  // the first pass.
  EXPECT_EQ(NrOf(ctrl), 3);
  EXPECT_EQ(NrOf(e.hx), 4);
}

// The mixer's second inlet is fed by a duct that lies downstream of the mixer itself, so its feeds
// can never both be listed before it.
TEST_F(ModelCalcList, AGasPathThatLoopsBackOnItselfIsRefusedWithAMessage) {
  TZOLcomp* inlet = m.Inlet("Inlet", 1);
  TZOLcomp* mix = m.Add<TTestGasComp>("Mixer", {{ltIn1}, {ltIn2}, {ltOut1, 2}});
  TZOLcomp* duct = m.Duct("Duct", 3);
  m.Connect(inlet, ltOut1, mix, ltIn1);
  m.Connect(mix, ltOut1, duct, ltIn1);
  m.Connect(duct, ltOut1, mix, ltIn2); // back into the mixer

  EXPECT_FALSE(Make());
  // A refusal leaves no partial order behind.
  EXPECT_TRUE(m.Model->CalcList.empty());
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("loops back"), std::string::npos);
  EXPECT_NE(MessageTexts()[0].find("Mixer"), std::string::npos);
}

TEST_F(ModelCalcList, WithoutAnInletOnlyTheWarningRunFails) {
  m.CaseControl("Cases");
  m.Add<TTestComp>("Schedule", {}, ctNoLink);
  EXPECT_TRUE(Make(false));
  EXPECT_EQ(m.CalcListNames(), (Names{"Cases", "Schedule"}));
  EXPECT_TRUE(dialogs.Log().empty());

  // The same diagram now fails for want of an inlet. The silent run has to come first, as the log
  // must hold exactly this one entry afterwards.
  EXPECT_FALSE(Make(true));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "No Inlet component found!");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81325);
}

TEST_F(ModelCalcList, InletsAreWalkedByInletNumberThenByOutletStation) {
  // Diagram order is the reverse of the expected order; the inlets lead
  // nowhere, which is no error without the warning for unlinked points.
  m.Model->GenOptions->WarnIfNotLinkedCheckFld->SetChecked(false);
  // Station 5 is the lowest of the three, yet this inlet comes last because its inlet number is 2.
  // The other two share number 1, so their stations decide, 10 before 20.
  TZOLcomp* i3 = m.Inlet("InletNr2", 5, 2);
  TZOLcomp* i2 = m.Inlet("InletSt20", 20, 1);
  TZOLcomp* i1 = m.Inlet("InletSt10", 10, 1);
  ASSERT_TRUE(Make());
  EXPECT_EQ(m.Model->InletList, (std::vector<TZOLcomp*>{i1, i2, i3}));
  EXPECT_EQ(m.CalcListNames(), (Names{"InletSt10", "InletSt20", "InletNr2"}));
}

TEST_F(ModelCalcList, ADuplicateStationStopsThePreparationNamingTheSecondComponent) {
  TZOLcomp* inlet = m.Inlet("Inlet", 2);
  TZOLcomp* a = m.Duct("DuctA", 3);
  TZOLcomp* b = m.Duct("DuctB", 3);
  m.Connect(inlet, ltOut1, a, ltIn1);
  // DuctB's inlet gets its own station so the link settles nothing.
  b->GetLink(ltIn1)->SetStation(3);
  m.Connect(a, ltOut1, b, ltIn1);
  m.Connect(b, ltOut1, m.Exhaust("Nozzle"), ltIn1);

  // The two ends of the link between the ducts share station 3 without being duplicates; it is
  // DuctB's outlet, also at 3, that repeats DuctA's.
  EXPECT_FALSE(m.Model->PrepareModel(cmCheck, true));
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(),
            "Duplicate station \"3\" found\r\nin component \"DuctB\",\r\nplease modify the "
            "station name.");
  // Without warnings the check is not made.
  zol::ClearDialogLog();
  // Nothing in the diagram has changed; only the warning argument decides whether the repeated
  // station stops the preparation.
  EXPECT_TRUE(m.Model->PrepareModel(cmCheck, false));
}

} // namespace
