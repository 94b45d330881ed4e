// Preparing a model for a run, and resetting it.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/options/GenOptions.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

// Each test starts from three linked blocks, Inlet (station 2), Duct (station 3) and Nozzle, so
// the expected calculation list is the flow order. Tests that need another state change this one,
// and gtest builds a new fixture for every test, so nothing carries over.
class ModelPrepare : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;
  TZOLcomp *inlet, *duct, *nozzle;

  void SetUp() override {
    inlet = m.Inlet("Inlet", 2);
    duct = m.Duct("Duct", 3);
    nozzle = m.Exhaust("Nozzle");
    m.Connect(inlet, ltOut1, duct, ltIn1);
    m.Connect(duct, ltOut1, nozzle, ltIn1);
  }
};

TEST_F(ModelPrepare, EveryComponentIsCheckedAndTheFirstRefusalStopsThePreparation) {
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  // The trace holds the component names in the order in which they were asked, so this compares
  // order as well as completeness.
  EXPECT_EQ(m.Trace.Of("CheckComponent"), (Names{"Inlet", "Duct", "Nozzle"}));
  EXPECT_EQ(m.Model->StatusBar->Panels(1)->Text, "Checked");
  EXPECT_TRUE(m.Model->FirstSeriesPoint);
  EXPECT_EQ(m.CalcListNames(), (Names{"Inlet", "Duct", "Nozzle"}));

  // The duct's form now refuses its check. The trace is emptied and FirstSeriesPoint lowered
  // first, so that what is seen below comes from the second preparation alone.
  m.Form(duct)->Behaviour.FailAt = "CheckComponent";
  m.Trace.Calls.clear();
  m.Model->FirstSeriesPoint = false;
  EXPECT_FALSE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  // Nozzle is missing because the walk ends at the block that refuses; FirstSeriesPoint stays
  // false because a refused preparation does not raise it.
  EXPECT_EQ(m.Trace.Of("CheckComponent"), (Names{"Inlet", "Duct"}));
  EXPECT_FALSE(m.Model->FirstSeriesPoint);
  EXPECT_TRUE(dialogs.Log().empty()); // the component says why

  // A block that lost its form.
  m.Form(duct)->Behaviour.FailAt.clear();
  // The pointer is kept so the block has its own form again as soon as the call returns. A block
  // without a form makes the preparation return false with one error dialog, unlike a refusal by
  // the component, which adds no dialog here.
  TZOLcompform* form = duct->Compform;
  duct->Compform = nullptr;
  EXPECT_FALSE(m.Model->PrepareModel(cmCheck, true));
  duct->Compform = form;
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Component has no form !");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81322);
}

TEST_F(ModelPrepare, ThePreparationRelinksTheDiagramByPosition) {
  // Unlinked in memory, the blocks still touch on the diagram.
  for (TZOLcomp* b : m.Model->DiagramBlocks())
    b->Unlink();
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  EXPECT_EQ(m.CalcListNames(), (Names{"Inlet", "Duct", "Nozzle"}));
  // The neighbour pointers are checked besides the list, since the list alone would not show that
  // both sides of the duct were linked again.
  EXPECT_EQ(duct->Cin1, inlet);
  EXPECT_EQ(duct->Cout1, nozzle);
}

TEST_F(ModelPrepare, MeasurementsAreRebuiltInTheCheckAndInitialisationModesOnly) {
  TOutputOptions* o = m.Model->OutpOptions;
  // A result above zero counts as a successful addition. This is the first calculated column, and
  // its value is looked for below in CalcColValues[1], so that array is used from index 1.
  ASSERT_GT(o->AddCalcColToGrid("Ratio", "1+1", "0.00", "[-]"), 0);
  ASSERT_TRUE(m.Model->PrepareModel(cmInit, false));
  // One check for each of the three blocks: cmInit runs the component checks just as cmCheck does.
  EXPECT_EQ(m.Trace.Of("CheckComponent").size(), 3u);

  const TStringList& perf = m.Model->ModelPerfParameters;
  ASSERT_EQ(perf.Count(), 3);
  EXPECT_EQ(perf.Text(), "Wftotal\r\nFN\r\nPWshaft\r\n");
  auto* fn = static_cast<TParameter*>(perf.Objects(1));
  // The addresses are compared, not the values: the parameter points at the model's own FNtotal,
  // so it follows later changes without being rebuilt.
  EXPECT_EQ(fn->Pvalue, &m.Model->FNtotal);
  EXPECT_EQ(fn->Partype, ptForce);
  const TStringList& calc = m.Model->CalculatedParameters;
  ASSERT_EQ(calc.Count(), 1);
  auto* ratio = static_cast<TParameter*>(calc.Objects(0));
  EXPECT_EQ(ratio->Name, "Ratio");
  EXPECT_EQ(ratio->Pvalue, &m.Model->CalcColValues[1]);
  EXPECT_EQ(ratio->CustomUnit, "[-]");
  EXPECT_EQ(ratio->CustomFormat, "0.00");

  // Beyond initialisation the lists stay as they are.
  ASSERT_GT(o->AddCalcColToGrid("Other", "2", "", ""), 0);
  // "Other" is in the grid by now, yet a cmDesign preparation leaves the one parameter made under
  // cmInit.
  ASSERT_TRUE(m.Model->PrepareModel(cmDesign, false));
  EXPECT_EQ(m.Model->CalculatedParameters.Count(), 1);
}

TEST_F(ModelPrepare, TheModelResetReturnsToTheDesignPointWithNothingCalculated) {
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  // Shaft, start time, error, state and warning option are all moved away from what the reset
  // should leave, so that the checks below cannot pass on values that were there from the start.
  m.Model->Dynamics.AddShaft(std::make_unique<TShaft>(1, "HP", 10000, 1));
  m.Model->TransOptions->tstartdef->SetValue(3);
  m.Model->SetSimError(seIter);
  m.Model->State[1] = 1.2;
  m.Model->OutpOptions->WarnDuplParNameCheckFld->SetChecked(false);
  m.Trace.Calls.clear();

  m.Model->ResetModel();
  EXPECT_EQ(m.Model->CalcMode, cmNone);
  EXPECT_EQ(m.Model->SimError(), seNone);
  EXPECT_EQ(m.Model->StatusBar->Panels(1)->Text, "Reset / Not initialized");
  EXPECT_EQ(m.Trace.Of("ResetComp"), (Names{"Inlet", "Duct", "Nozzle"}));
  EXPECT_TRUE(m.Model->Dynamics.Shafts.empty());
  // Both times take the default start time of 3 set above, not zero.
  EXPECT_EQ(m.Model->TransTime, 3);
  EXPECT_EQ(m.Model->TransStartTime, 3);
  // The state goes from 1.2 back to 1.0, not to zero, although the number of states is zero
  // afterwards.
  EXPECT_EQ(m.Model->State[1], 1.0);
  EXPECT_EQ(m.Model->Nstates, 0);
  // The flag is the inverse of the option: the warning was unchecked above, so duplicates are
  // ignored after the reset.
  EXPECT_TRUE(m.Model->IgnoreDuplicateOutputParamWarnings);
}

TEST_F(ModelPrepare, OffDesignMapsAreNeededDuringTheOffDesignStartOrWhenTheOptionAsks) {
  // Either condition is enough: both off gives false, ODinit alone gives true, and the option
  // alone gives true.
  m.Model->GenOptions->CalcMapSFsinDPcases->SetChecked(false);
  EXPECT_FALSE(m.Model->NeedODmaps());
  m.Model->ODinit = true;
  EXPECT_TRUE(m.Model->NeedODmaps());
  m.Model->ODinit = false;
  m.Model->GenOptions->CalcMapSFsinDPcases->SetChecked(true);
  EXPECT_TRUE(m.Model->NeedODmaps());
}

TEST_F(ModelPrepare, StationLabelsShowTheAlternativeLabelsOnlyWhenBothOptionsAreOn) {
  TOutputOptions* o = m.Model->OutpOptions;
  // The model gives the options its stations.
  EXPECT_EQ(m.Model->GetStationNrsList(), "2\r\n3\r\n");
  o->StationLabelNumGridRefresh();
  TNumGrid* g = o->StationLabelNumGrid;
  // Row 0 is left out of the search. Only station 3 gets an alternative label, 25; station 2 keeps
  // none, so that the fallback can be seen at the end.
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Cells(0, r) == "3") g->SetCells(1, r, "25");
  TZOLLink* out = duct->GetLink(ltOut1);

  o->AltStationOutput->SetChecked(true);
  m.Model->GenOptions->ShowAlternativeStation->SetChecked(false);
  m.Model->SetStationLabels();
  // With one of the two options off the duct's exit shows no text at all, not its station number.
  EXPECT_EQ(out->StationString(), "");

  m.Model->GenOptions->ShowAlternativeStation->SetChecked(true);
  m.Model->SetStationLabels();
  EXPECT_EQ(out->StationString(), "25");
  // A station without an alternative label shows its own number even when both options are on.
  EXPECT_EQ(inlet->GetLink(ltOut1)->StationString(), "2");
}

TEST_F(ModelPrepare, DeteriorationValuesOfGasPathComponentsGoBackToZero) {
  // Makes a field that belongs to the block's form, with 2.5 inside the range -10 to 10. Only the
  // parent sheet differs between the two calls, so it alone decides which field is reset.
  auto field = [](TZOLcomp* b, TWinControl* parent) {
    auto* f = new TNumFld(b->Compform);
    f->SetParent(parent);
    f->SetMin(-10);
    f->SetMax(10);
    f->SetValue(2.5);
    return f;
  };
  TNumFld* deterioration = field(duct, duct->Compform->DeteriorationTSheet);
  TNumFld* design = field(duct, duct->Compform->Design);
  EXPECT_TRUE(m.Model->ResetDeteriorationValues());
  EXPECT_EQ(deterioration->Value(), 0);
  EXPECT_EQ(design->Value(), 2.5L);
}

// Ambient conditions that count the resets to their design values.
struct TResetCountingConditions : IModelFlightConditions {
  // Counts the calls of ResetToDesign. The calculation steps below all report success, so these
  // conditions never stop a run themselves.
  int Resets = 0;
  bool SetAmbConditions(TCalcMode, double) override { return true; }
  void ResetToDesign() override { ++Resets; }
  bool CalcInit() override { return true; }
  bool CalcStart(TCalcMode) override { return true; }
  bool CalcFinish(TCalcMode) override { return true; }
  bool CalcFinally(TCalcMode) override { return true; }
  void PostOutputs() override {}
  void SetUnits() override {}
};

TEST_F(ModelPrepare, ResettingOffDesignInputRunsTheDesignPointWithTheResetEnforced) {
  TResetCountingConditions fly;
  m.Model->FlightConditions = &fly;

  // Unanswered, the question keeps the off-design input.
  EXPECT_FALSE(m.Model->ResetODinputtoDP(true));
  // With no answer queued the dialog gives mrCancel; the method then returns false before any
  // component calculates.
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Are you sure you want to reset all OD input to DP "
                                   "values?\r\n(Note that all single point OD input will be lost)");
  EXPECT_EQ(dialogs.Log()[0].Result, mrCancel);
  EXPECT_TRUE(m.Trace.Of("Calc").empty());
  EXPECT_FALSE(m.Model->EnforceResetODtoDP);

  // The queued answer is used by the next dialog, so it has to be set before the call.
  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(m.Model->ResetODinputtoDP(true));
  EXPECT_FALSE(m.Trace.Of("Calc").empty());
  EXPECT_GT(fly.Resets, 0); // every design pass reset the conditions
  // The enforcing flag must be down again after the run, or later design calculations would go on
  // resetting the off-design input.
  EXPECT_FALSE(m.Model->EnforceResetODtoDP);
  EXPECT_EQ(m.Model->SimError(), seNone);
  // The model belongs to the fixture and outlives this local object, so the pointer is cleared
  // before the object goes out of scope.
  m.Model->FlightConditions = nullptr;
}

TEST_F(ModelPrepare, AUnitChangeWithTablesAsksWhatToDo) {
  // The answer comes back unchanged as the method's result, which leaves the caller to act on it.
  zol::QueueDialogAnswer(mrIgnore);
  EXPECT_EQ(m.Model->ModelUnitsChangedAction("Output Options"), mrIgnore);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text,
            "Unit system changed with existing output tables.\r\nTo avoid inconsistent units in "
            "tables, you are advised to\r\nre-define output tables.\r\n\r\nPress \"Ok\" to "
            "re-define output tables,\r\npress \"Cancel\" to go back to Output Options "
            "window,\r\npress \"Ignore\" to continue the table with different units.");
  EXPECT_EQ(dialogs.Log()[0].Buttons, (TMsgDlgButtons{mbOK, mbCancel, mbIgnore}));
  EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
}

} // namespace
