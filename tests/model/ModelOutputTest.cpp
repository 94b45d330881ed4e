// The output array that every evaluation pass rebuilds: its four sections,
// the values before and after the first point, units, and the duplicate-name
// warning of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/model/ModelBuilder.h"
#include "source/options/TransOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

// Ambient conditions that post two outputs and record what the model asks.
class TTestFlightConditions : public IModelFlightConditions {
public:
  explicit TTestFlightConditions(TModelform* AModel) : Model(AModel) {}
  TModelform* Model;
  std::vector<std::string> Calls;
  bool SetAmbConditions(TCalcMode, double AtTime) override {
    Calls.push_back("SetAmbConditions " + FloatToStr(AtTime));
    return !FailAmb;
  }
  void ResetToDesign() override { Calls.push_back("ResetToDesign"); }
  bool CalcInit() override { return true; }
  bool CalcStart(TCalcMode) override { return true; }
  bool CalcFinish(TCalcMode) override { return true; }
  bool CalcFinally(TCalcMode) override { return true; }
  void PostOutputs() override {
    Model->AddToOutput(nullptr, otOutpArrays, "Ps", "a", 101325, ptPress, usSI);
    Model->AddToOutput(nullptr, otOutpArrays, "Ts", "a", 288.15, ptTemp, usSI);
  }
  void SetUnits() override { Calls.push_back("SetUnits"); }
  bool FailAmb = false;
};

class ModelOutput : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;
  TTestFlightConditions fly{m.Model};
  TZOLcomp *nozzle, *compressor, *inlet;

  void SetUp() override {
    m.Model->FlightConditions = &fly;
    // Diagram order differs from the calculation order.
    nozzle = m.Exhaust("Nozzle");
    compressor = m.Duct("Compressor", 3);
    inlet = m.Inlet("Inlet", 2);
    m.Connect(inlet, ltOut1, compressor, ltIn1);
    m.Connect(compressor, ltOut1, nozzle, ltIn1);
    for (TZOLcomp* c : {nozzle, compressor, inlet}) {
      m.Form(c)->Behaviour.Outputs = 2;
      m.Form(c)->Behaviour.OutputValue = 200000;
    }
    m.Form(nozzle)->Behaviour.FG = 50000;
    m.Form(nozzle)->Behaviour.Wf = 1;
    TOutputOptions* o = m.Model->OutpOptions;
    for (TCheckFld* f :
         {o->Owf, o->Ow, o->Oatot, o->Oopr, o->Oa0, o->Oa1, o->Otsfc, o->Ofn, o->Ofg, o->Ord,
          o->Oinstalled, o->ODspill, o->ODaftbody, o->Opwshaft, o->Opwshaftsfc})
      f->SetChecked(false);
    o->Ofn->SetChecked(true);
    o->Owf->SetChecked(true);
    ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
    fly.Calls.clear();
  }

  Names OutputNames() const {
    Names n;
    for (const TOutputParameter& p : m.Model->OutputParameterArray)
      n.push_back(p.S_name);
    return n;
  }
  std::string P(TZOLcomp* c, int i) const {
    return "P" + std::to_string(i) + c->Compform->CompParID();
  }
};

TEST_F(ModelOutput, APassRebuildsTheArrayInFourSectionsAndRecordsWhereEachStarts) {
  TOutputOptions* o = m.Model->OutpOptions;
  ASSERT_GT(o->AddCalcColToGrid("FN2", "FN*2", "0.0", "kN"), 0);
  ASSERT_TRUE(m.Model->Calc(cmDesign));

  EXPECT_EQ(OutputNames(), (Names{"Psa", "Tsa", P(nozzle, 1), P(nozzle, 2), P(compressor, 1),
                                  P(compressor, 2), P(inlet, 1), P(inlet, 2), "FN", "WF", "FN2"}));
  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  EXPECT_EQ(a.ComponentOutputDataArrayFirst, 2);
  EXPECT_EQ(a.GlobalOutputDataArrayFirst, 8);
  EXPECT_EQ(a.CalcOutputDataArrayFirst, 10);
  EXPECT_EQ(m.Form(nozzle)->OutputDataArrayFirst, 2);
  EXPECT_EQ(m.Form(nozzle)->OutputDataArrayLast, 3);
  EXPECT_EQ(m.Form(inlet)->OutputDataArrayFirst, 6);
  EXPECT_EQ(m.Form(inlet)->OutputDataArrayLast, 7);
  EXPECT_EQ(a[2].OwningForm, m.Form(nozzle));

  // Values in display units (bar, kN), which calculated columns also read.
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("Psa")].Value, 1.01325);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex(P(compressor, 2))].Value, 2.0);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("WF")].Value, 1.0);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("FN")].Value, 50.0);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("FN2")].Value, 100.0);
  // The value reaches the store's calculated-column values by grid row.
  EXPECT_DOUBLE_EQ(m.Model->CalcColValues[1], 100.0);

  // Every model component closes the rebuild, in diagram order.
  EXPECT_EQ(m.Trace.Of("OutputDataToArraysEnd"), (Names{"Nozzle", "Compressor", "Inlet"}));
  EXPECT_EQ(fly.Calls, Names{"SetAmbConditions 0"});
}

TEST_F(ModelOutput, BeforeTheFirstPointTheArrayListsNamesWithValuesZeroAndExpressionsNaN) {
  ASSERT_GT(m.Model->OutpOptions->AddCalcColToGrid("FN2", "FN*2", "0.0", "kN"), 0);
  ASSERT_GT(m.Model->OutpOptions->AddCalcColToGrid("One", "1", "", ""), 0);
  for (TCalcMode mode : {cmCheck, cmInit}) {
    ASSERT_TRUE(m.Model->Calc(mode));
    const TOutputParameterArray& a = m.Model->OutputParameterArray;
    ASSERT_EQ(a.Length(), 12);
    for (int32_t i = 0; i < a.CalcOutputDataArrayFirst; ++i)
      EXPECT_EQ(a[i].Value, 0) << a[i].S_name;
    // An expression has no value before a point, not even a constant one.
    for (int32_t i = a.CalcOutputDataArrayFirst; i < a.Length(); ++i)
      EXPECT_TRUE(std::isnan(a[i].Value)) << a[i].S_name;
    EXPECT_EQ(a[0].S_unit, "[bar]");
    EXPECT_EQ(a[0].Scale, 100000);
  }

  ASSERT_TRUE(m.Model->Calc(cmDesign));
  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  EXPECT_DOUBLE_EQ(a[0].Value, 1.01325);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("FN2")].Value, 100.0);
  EXPECT_DOUBLE_EQ(a[a.GetOutputParameterArrayIndex("One")].Value, 1.0);
}

TEST_F(ModelOutput, AValuePostedInSIReadsBackInTheDisplayUnitWithItsScale) {
  // A unit table whose pressure unit is the kPa.
  const std::string unit = ParTypeUnits[ptPress][usSI];
  const double factor = ParTypeFactors[ptPress][usSI];
  ParTypeUnits[ptPress][usSI] = "[kPa]";
  ParTypeFactors[ptPress][usSI] = 1000;
  m.Form(compressor)->Behaviour.OutputValue = 101325;
  const bool ok = m.Model->Calc(cmDesign);
  ParTypeUnits[ptPress][usSI] = unit;
  ParTypeFactors[ptPress][usSI] = factor;
  ASSERT_TRUE(ok);

  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  const TOutputParameter& p = a[a.GetOutputParameterArrayIndex(P(compressor, 1))];
  EXPECT_DOUBLE_EQ(p.Value, 101.325);
  EXPECT_EQ(p.Scale, 1000);
  EXPECT_EQ(p.S_unit, "[kPa]");
  EXPECT_DOUBLE_EQ(p.Value * p.Scale, 101325);
}

TEST_F(ModelOutput, ObjectOrientedNamesFollowTheOutputOption) {
  TModelform* model = m.Model;
  model->CalcMode = cmDesign;
  model->OutputParameterArray.CalcMode = cmDesign;
  model->AddToOutput(nullptr, otOutpArrays, "Comp1", "Pt", "3", 1e5, ptPress, usSI);
  model->OutpOptions->OOParamOutput->SetChecked(true);
  model->AddToOutput(nullptr, otOutpArrays, "Comp1", "Pt", "3", 1e5, ptPress, usSI);
  model->AddToOutput(nullptr, otOutpArrays, "Pt", "3", 1e5, ptPress, usSI);
  // The report target posts nothing into the array.
  model->AddToOutput(nullptr, otOPreport, "Tt", "4", 300, ptTemp, usSI);
  Names names;
  for (const TOutputParameter& p : model->OutputParameterArray)
    names.push_back(p.S_name);
  EXPECT_EQ(names, (Names{"Pt3", "Comp1.Pt", "F3.Pt"}));
}

TEST_F(ModelOutput, ARefusedDuplicateNameIsWarnedOnceThroughTheModel) {
  // A calculated column named like a component output is refused.
  ASSERT_GT(m.Model->OutpOptions->AddCalcColToGrid(P(inlet, 1), "1+1", "0.0", ""), 0);
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  for (int pass = 0; pass < 3; ++pass)
    ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_EQ(MessageTexts(), (Names{"The output name '" + P(inlet, 1) +
                                   "' already exists, \r\nplease modify the name."}));
  EXPECT_EQ(m.Model->LastErrorHelpCtx, 81328);
  EXPECT_EQ(m.Model->OutputParameterArray.Length(), 10); // no second entry

  // The next run, the same outputs, says nothing more (a host's points
  // repeat every posting).
  zol::ClearDialogLog();
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_TRUE(dialogs.Log().empty());

  // A name newly refused is warned about; in batch mode it is only logged.
  m.Model->TransOptions->ContinueOnError->SetChecked(true);
  m.Model->LastErrorMessage.clear();
  ASSERT_GT(m.Model->OutpOptions->AddCalcColToGrid(P(inlet, 2), "2+2", "0.0", ""), 0);
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_NE(m.Model->LastErrorMessage.find("The output name '" + P(inlet, 2) + "' already exists"),
            std::string::npos)
      << m.Model->LastErrorMessage;

  // With the warning switched off (taken at the model reset) nothing is said.
  m.Model->TransOptions->ContinueOnError->SetChecked(false);
  m.Model->OutpOptions->WarnDuplParNameCheckFld->SetChecked(false);
  m.Model->ResetModel();
  m.Model->LastErrorMessage.clear();
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(m.Model->LastErrorMessage, "");
  EXPECT_EQ(m.Model->OutputParameterArray.Length(), 10);
}

// Two components of one ID post outputs of one name and other values; the
// later value hides the earlier. The model names the name and both
// components, once whatever the passes and the runs (a host's points
// repeat every posting): again only when the output set changed, for a
// name newly given twice or given twice again after it was not. The array
// keeps one entry per name; the output option that silences duplicate
// names silences this too. The same value posted twice (a shaft's speed) is
// no second output; a pass in which two values that agreed come to differ
// warns.
TEST_F(ModelOutput, AnOutputNameTwoComponentsGiveIsWarnedNamingBoth) {
  // (A test component names its outputs anew when their number changes.)
  for (TZOLcomp* c : {compressor, inlet}) {
    ASSERT_TRUE(TModelBuilder::SetText(m.Form(c), "ID", "x"));
    m.Form(c)->Behaviour.Outputs = 3;
  }
  m.Form(inlet)->Behaviour.OutputValue = 100000;
  auto shared = [](const std::string& Name) {
    // The diagram's order: the compressor posts first.
    return "The output name \"" + Name +
           "\" is given by component \"Compressor\" and by component \"Inlet\":\r\nonly one "
           "of their values can be read under that name.\r\nPlease give the components "
           "different IDs or station numbers.";
  };
  const Names warnings{shared("P1_x"), shared("P2_x"), shared("P3_x")};
  auto run = [&](int Passes = 1) {
    m.Model->CalcMode = cmDesign;
    ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
    for (int pass = 0; pass < Passes; ++pass)
      ASSERT_TRUE(m.Model->Calc(cmDesign));
  };
  // (Values are posted from the design point on.)
  run(3);
  EXPECT_EQ(MessageTexts(), warnings);
  const Names names = OutputNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "P1_x"), 1);

  // The next runs, the same outputs: nothing more.
  zol::ClearDialogLog();
  for (int i = 0; i < 3; ++i)
    run();
  EXPECT_EQ(MessageTexts(), Names{});

  // The output set changes: a name newly given twice is warned about, the
  // names still given twice are not.
  for (TZOLcomp* c : {compressor, inlet})
    m.Form(c)->Behaviour.Outputs = 4;
  run(2);
  EXPECT_EQ(MessageTexts(), Names{shared("P4_x")});

  // The inlet gets an ID of its own, and then the shared one again: every
  // name given twice is warned about again. (Its output count changes with
  // the ID, so that it names its outputs anew.)
  auto inletID = [&](const char* ID) {
    ASSERT_TRUE(TModelBuilder::SetText(m.Form(inlet), "ID", ID));
    m.Form(inlet)->Behaviour.Outputs = std::string(ID) == "x" ? 4 : 5;
  };
  zol::ClearDialogLog();
  inletID("y");
  run(2);
  EXPECT_EQ(MessageTexts(), Names{});
  inletID("x");
  run(2);
  EXPECT_EQ(MessageTexts(),
            (Names{shared("P1_x"), shared("P2_x"), shared("P3_x"), shared("P4_x")}));

  // Switched off (taken at the model reset): nothing is said.
  zol::ClearDialogLog();
  m.Model->OutpOptions->WarnDuplParNameCheckFld->SetChecked(false);
  m.Model->ResetModel();
  inletID("y");
  run();
  inletID("x");
  run();
  EXPECT_EQ(MessageTexts(), Names{});

  // Values that agree are no second output; when they part in a later pass
  // of a run, that is told.
  m.Model->OutpOptions->WarnDuplParNameCheckFld->SetChecked(true);
  m.Model->ResetModel();
  inletID("y");
  run();
  m.Form(inlet)->Behaviour.OutputValue = m.Form(compressor)->Behaviour.OutputValue;
  inletID("x");
  run();
  EXPECT_EQ(MessageTexts(), Names{});
  m.Form(inlet)->Behaviour.OutputValue += 1000;
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_EQ(MessageTexts(),
            (Names{shared("P1_x"), shared("P2_x"), shared("P3_x"), shared("P4_x")}));
}

TEST_F(ModelOutput, TheListForSelectionKeepsTheSectionsOfThePass) {
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  const int32_t global = a.GlobalOutputDataArrayFirst;
  m.Form(inlet)->Behaviour.Outputs = 3; // the list for selection grows
  m.Trace.Calls.clear();
  m.Model->UpdateOutputParameterArrayForOutputLists();
  EXPECT_EQ(a.Length(), 11);
  EXPECT_EQ(a.GlobalOutputDataArrayFirst, global);
  EXPECT_EQ(m.Form(inlet)->OutputDataArrayLast, 7);
  EXPECT_TRUE(m.Trace.Of("OutputDataToArraysEnd").empty());
}

TEST_F(ModelOutput, TheAmbientConditionsStartThePassAndCanEndIt) {
  m.Model->TransTime = 2.5;
  ASSERT_TRUE(m.Model->Calc(cmTransient));
  EXPECT_EQ(fly.Calls, Names{"SetAmbConditions 2.5"});

  // Off-design input reset to design: the conditions follow in design passes.
  fly.Calls.clear();
  m.Model->EnforceResetODtoDP = true;
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_EQ(fly.Calls, (Names{"SetAmbConditions 2.5", "ResetToDesign"}));
  m.Model->EnforceResetODtoDP = false;

  // Linear-model generation keeps the conditions it has.
  fly.Calls.clear();
  ASSERT_TRUE(m.Model->Calc(cmGenerateABCD));
  EXPECT_TRUE(fly.Calls.empty());

  fly.FailAmb = true;
  m.Trace.Calls.clear();
  EXPECT_FALSE(m.Model->Calc(cmDesign));
  EXPECT_TRUE(m.Trace.Calls.empty());

  m.Model->ResetAllUnits();
  EXPECT_EQ(fly.Calls.back(), "SetUnits");
}

} // namespace
