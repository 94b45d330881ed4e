// The model's output list beyond the pass itself: composition names, the
// model parser's variables, calculated columns over passes, alternative
// names, component-name queries, the calculation-mode text and the action
// that switches control components.
#include <gtest/gtest.h>

#include <cmath>

#include "TestComponents.h"
#include "TestSupport.h"
#include "source/controls/CtrlForm.h"
#include "source/output/OutputOptions.h"
#include "vcl/QZParser.h"

using namespace zol::test;
using Names = std::vector<std::string>;

namespace {

// Each test gets a new model. Most tests skip the evaluation pass: they post straight into
// OutputParameterArray or call one query of the model, so they must set up options and calculation
// modes themselves.
class ModelOutputList : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;

  Names OutputNames() const {
    Names n;
    for (const TOutputParameter& p : m.Model->OutputParameterArray)
      n.push_back(p.S_name);
    return n;
  }
  // Sets the check of every item, not just the wanted ones, so a call replaces the earlier
  // selection. A name missing from the list selects nothing and raises no error, and the order of
  // Species has no effect on the order of the outputs.
  void SelectSpecies(const Names& Species) {
    TOutputOptions* o = m.Model->OutpOptions;
    TStrings* items = o->GCoutputlist->Items();
    for (int g = 0; g < items->Count(); ++g)
      o->GCoutputlist->SetChecked(g, std::find(Species.begin(), Species.end(), items->Strings(g)) !=
                                         Species.end());
  }
  // The array keeps a calculation mode of its own beside the model's. Tests that post without
  // running Calc set both, so that the two agree on whether values count yet.
  void Calculated(TCalcMode Mode) {
    m.Model->CalcMode = Mode;
    m.Model->OutputParameterArray.CalcMode = Mode;
  }
};

} // namespace

TEST_F(ModelOutputList, CompositionNamesFollowTheNamingOptions) {
  TOutputOptions* o = m.Model->OutpOptions;
  o->GC_FAR->SetChecked(true);
  SelectSpecies({"N2"});
  // The braces zero every field, so the fuel-air ratio and the one species set below are the only
  // nonzero inputs.
  TGasconditions gc{};
  gc.FARat = 0.03;
  gc.Composition[o->GCoutputlist->Items()->IndexOf("N2")] = 0.7;
  Calculated(cmDesign);
  m.Model->AddCompositionToOutput(nullptr, otOutpArrays, "3", gc, usSI);
  o->OOParamOutput->SetChecked(true);
  m.Model->AddCompositionToOutput(nullptr, otOutpArrays, "45", gc, usSI);
  m.Model->AddCompositionToOutput(nullptr, otOutpArrays, "a", gc, usSI);
  // Plain naming appends the station, as in FAR3 and [N2]3. Object-oriented naming puts it in
  // front: a number gets an F, giving F45.[N2], while the letter station gives a.[N2] for a
  // species but Fa.FAR for the ratio.
  EXPECT_EQ(OutputNames(), (Names{"FAR3", "[N2]3", "F45.FAR", "F45.[N2]", "Fa.FAR", "a.[N2]"}));
  // Entry 1 is [N2]3. The fraction 0.7 is posted as a percentage, so value times scale gives 70.
  EXPECT_DOUBLE_EQ(m.Model->OutputParameterArray[1].Value * m.Model->OutputParameterArray[1].Scale,
                   70);
  // The report target writes report cells instead.
  m.Model->AddCompositionToOutput(nullptr, otOPreport, "3", gc, usSI);
  // Still the three pairs posted above: the report target leaves the array alone and puts its
  // cells on a single report line.
  EXPECT_EQ(m.Model->OutputParameterArray.Length(), 6);
  ASSERT_EQ(m.Model->ReportLines.Count(), 1);
  EXPECT_EQ(m.Model->ReportLines[0].substr(0, 5), "FAR3 ");
}

TEST_F(ModelOutputList, ObjectOrientedSpeciesNamesTurnLabelsBackIntoStations) {
  TOutputOptions* o = m.Model->OutpOptions;
  o->OOParamOutput->SetChecked(true);
  SelectSpecies({"O2", "CO2"});
  TNumGrid* labels = o->StationLabelNumGrid;
  // Rows 1 and 2 are filled and row 0 is left out. Column 0 holds the station and column 1 its
  // label.
  labels->SetRowCount(3);
  labels->SetCells(0, 1, "a");
  labels->SetCells(1, 1, "amb");
  labels->SetCells(0, 2, "4");
  labels->SetCells(1, 2, "CombExit");
  TGasComposition gc{};
  m.Model->AddSpecieConcentrationsToArrays(nullptr, "combexit", gc, usSI);
  m.Model->AddSpecieConcentrationsToArrays(nullptr, "AMB", gc, usSI);
  m.Model->AddSpecieConcentrationsToArrays(nullptr, "7", gc, usSI);
  // Labels match without regard to case: "combexit" finds CombExit and becomes station 4, hence
  // F4, and "AMB" becomes a, which takes no F. "7" matches no label and stays a station number.
  // CO2 comes before O2 although it was selected second, because the species list sets the order.
  EXPECT_EQ(OutputNames(),
            (Names{"F4.[CO2]", "F4.[O2]", "a.[CO2]", "a.[O2]", "F7.[CO2]", "F7.[O2]"}));
}

TEST_F(ModelOutputList, ConcentrationsAreZeroUntilTheDesignPoint) {
  SelectSpecies({"N2"});
  TGasComposition gc{};
  gc[m.Model->OutpOptions->GCoutputlist->Items()->IndexOf("N2")] = 1;
  for (bool oo : {false, true}) {
    m.Model->OutpOptions->OOParamOutput->SetChecked(oo);
    // Without clearing, entry 0 would still be the one posted earlier, and the checks below would
    // read an old value.
    m.Model->OutputParameterArray.ClearOutputDataArrays();
    Calculated(cmInit);
    m.Model->AddSpecieConcentrationsToArrays(nullptr, "5", gc, usSI);
    EXPECT_EQ(m.Model->OutputParameterArray[0].Value, 0) << oo;
    m.Model->OutputParameterArray.ClearOutputDataArrays();
    // The same fraction of 1 that read 0 in cmInit now reads 100 percent, under both naming
    // styles.
    Calculated(cmSteadyState);
    m.Model->AddSpecieConcentrationsToArrays(nullptr, "5", gc, usSI);
    const TOutputParameter& p = m.Model->OutputParameterArray[0];
    EXPECT_DOUBLE_EQ(p.Value * p.Scale, 100) << oo;
  }
}

TEST_F(ModelOutputList, TheModelParserResolvesOutputsAndSpecialNames) {
  Calculated(cmDesign);
  m.Model->AddToOutput(nullptr, otOutpArrays, "Comp.Pt3", 2.0, "0.0", "[-]");
  m.Model->AddToOutput(nullptr, otOutpArrays, "W2", 5.0, "0.0", "[-]");
  m.Model->TransTime = 12.5;
  m.Model->CalcColMapOutvalue = 0.25;
  TQZParser* p = m.Model->ModelParser();
  // A "$" in an expression stands for the dot of an output name, and case is ignored: Comp$Pt3*10
  // is 2*10 = 20 and comp$pt3+w2 is 2+5 = 7. TIME and Point both read TransTime, so Point+1 is
  // 13.5, and MAPOUT reads CalcColMapOutvalue, so MAPOUT*4 is 1.
  struct Case {
    const char* Expression;
    double Value;
  } cases[] = {
      {"Comp$Pt3*10", 20}, {"comp$pt3+w2", 7}, {"TIME", 12.5}, {"Point+1", 13.5}, {"MAPOUT*4", 1}};
  for (const Case& c : cases) {
    p->SetExpression(c.Expression);
    EXPECT_DOUBLE_EQ(static_cast<double>(p->Value()), c.Value) << c.Expression;
  }
  // Set under the upper-cased name as written, "$" included.
  EXPECT_TRUE(p->VariableExists("COMP$PT3"));

  // RANDOM lies in [0, 1) and differs between parses; GAUSS is a deviate.
  p->SetExpression("RANDOM");
  const double r1 = static_cast<double>(p->Value());
  p->SetExpression("RANDOM+0");
  const double r2 = static_cast<double>(p->Value());
  EXPECT_GE(r1, 0);
  EXPECT_LT(r1, 1);
  EXPECT_NE(r1, r2);
  p->SetExpression("GAUSS");
  EXPECT_TRUE(std::isfinite(static_cast<double>(p->Value())));

  // Any other name is left to the parser: the expression fails.
  EXPECT_ANY_THROW(p->SetExpression("Comp$Tt9*2"));
}

TEST_F(ModelOutputList, CalculatedColumnsReadOutputsAndDrawRandomEachPass) {
  TZOLcomp* in = m.Inlet("Inlet", 2);
  TZOLcomp* out = m.Exhaust("Nozzle");
  m.Connect(in, ltOut1, out, ltIn1);
  m.Form(in)->Behaviour.Outputs = 1;
  m.Form(in)->Behaviour.OutputValue = 3e5;
  TOutputOptions* o = m.Model->OutpOptions;
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  ASSERT_GT(o->AddCalcColToGrid("R", "RANDOM", "", ""), 0);
  // The column's formula needs the output's full name, so it is built from the form's own
  // identifier.
  const std::string p1 = "P1" + m.Form(in)->CompParID();
  ASSERT_GT(o->AddCalcColToGrid("Twice", p1 + "*2", "", ""), 0);
  // Lists the outputs before any pass, so that the indexes can be looked up here. They are used
  // again after Calc, which relies on the pass rebuilding the array in the same order.
  m.Model->UpdateOutputParameterArrayForOutputLists();
  const TOutputParameterArray& a = m.Model->OutputParameterArray;
  const int32_t r = a.GetOutputParameterArrayIndex("R");
  const int32_t t = a.GetOutputParameterArrayIndex("Twice");
  const int32_t i1 = a.GetOutputParameterArrayIndex(p1);
  ASSERT_GE(r, 0);
  ASSERT_GE(t, 0);
  ASSERT_GE(i1, 0);

  ASSERT_TRUE(m.Model->Calc(cmDesign));
  // Copied as a number, because the next pass overwrites the entry.
  const double first = a[r].Value;
  ASSERT_TRUE(m.Model->Calc(cmDesign));
  EXPECT_NE(a[r].Value, first);
  // A calculated column reads display values, not SI ones: 3e5 shows as 3 in bar, so the column
  // gives 6.
  EXPECT_DOUBLE_EQ(a[t].Value * a[t].Scale, 2 * a[i1].Value);
}

TEST_F(ModelOutputList, AlternativeParameterAndStationNames) {
  TModelform* M = m.Model;
  TOutputOptions* o = M->OutpOptions;
  // The lookup is case-sensitive, so "mach" comes back unchanged. So does a name without an
  // alternative, such as Pt, and any name whose flag is off.
  struct ParCase {
    const char* Name;
    bool Alt;
    const char* Expected;
  } pars[] = {{"Mach", true, "MN"},  {"Mach", false, "Mach"}, {"Hum.Rel", true, "humRel"},
              {"TSFC", true, "SFC"}, {"mach", true, "mach"},  {"Pt", true, "Pt"}};
  for (const ParCase& c : pars)
    EXPECT_EQ(M->GetAlternativeParameterName(c.Name, c.Alt), c.Expected) << c.Name;

  // With object-oriented names both cases return the station. In the other five it is returned
  // exactly when Alt and AltStation differ, and otherwise the result is empty.
  struct StatCase {
    bool OO, AltStation;
    const char* Name;
    bool Alt;
    const char* Expected;
  } stations[] = {
      {true, false, "Pt", false, "0"},   {true, true, "Mach", true, "0"},
      {false, false, "Pt", false, ""},   {false, false, "Mach", false, ""},
      {false, false, "Mach", true, "0"}, {false, true, "Mach", true, ""},
      {false, true, "Mach", false, "0"},
  };
  for (const StatCase& c : stations) {
    o->OOParamOutput->SetChecked(c.OO);
    o->AltStationOutput->SetChecked(c.AltStation);
    EXPECT_EQ(M->GetAlternativeStationString(c.Name, "0", c.Alt), c.Expected)
        << c.OO << c.AltStation << c.Name << c.Alt;
  }
}

TEST_F(ModelOutputList, ComponentNamesAreListedInCanvasOrderAndTruncated) {
  TZOLcomp* gas = m.Duct(std::string(60, 'G'), 3);
  TZOLcomp* plain = m.Control("Ctrl");
  TZOLcomp* gone = m.Duct("Gone", 4);
  // The component still exists but is marked deleted, so the queries below count two components
  // instead of three.
  gone->Deleted = true;
  TStringList names;
  EXPECT_EQ(m.Model->GetComponentNames(&names), 2);
  // The 60-letter name is cut to 50 characters. Callers should find the component through the form
  // stored as the entry's object, not through the listed name.
  EXPECT_EQ(names[0], std::string(50, 'G'));
  EXPECT_EQ(names[1], "Ctrl");
  EXPECT_EQ(names.Objects(0), gas->Compform);

  TStringList picked;
  // With true, descendants of the named class count too; with false, only the exact class does, so
  // the base class then finds nothing.
  EXPECT_EQ(m.Model->GetComponentNames_from_class(&picked, "TZOLmodelcompform", true), 2);
  EXPECT_EQ(m.Model->GetComponentNames_from_class(&picked, "TZOLmodelcompform", false), 0);
  EXPECT_EQ(m.Model->GetComponentNames_from_class(&picked, "TTestComp", false), 1);
  // Entry 0 was the duct's name after the first query, so this shows that each query replaces the
  // caller's list.
  EXPECT_EQ(picked[0], "Ctrl");
  EXPECT_EQ(picked.Objects(0), plain->Compform);
  EXPECT_EQ(m.Model->GetComponentNames_from_class(&picked, "ttestgascomp", false), 1);
  // The model's own name list still has both components, though the last query found one.
  EXPECT_EQ(m.Model->CNameList.Count(), 2);
}

TEST_F(ModelOutputList, TheCalculationModeText) {
  struct Case {
    TCalcMode Mode;
    const char* Text;
  } cases[] = {{cmDesign, "Design Point"},
               {cmSteadyState, "Steady State"},
               {cmStStSeries, "Steady State"},
               {cmTransient, "Transient"},
               {cmTransInitStSt, "Trans.Init.St.St"},
               {cmDesSeries, ""},
               {cmNone, ""}};
  for (const Case& c : cases) {
    m.Model->CalcMode = c.Mode;
    EXPECT_EQ(m.Model->CalcModeString(), c.Text) << c.Mode;
  }
  // The flag wins over the mode: the loop left cmNone, whose text is empty, yet the answer is now
  // "DesignPoint", written without the space of the mode's text.
  m.Model->AtDesignPoint = true;
  EXPECT_EQ(m.Model->CalcModeString(), "DesignPoint");
  EXPECT_TRUE(m.Model->CanExportData());
}

TEST_F(ModelOutputList, ActiveTogglesTheSelectedControlComponents) {
  auto* b = new TZOLcomp(m.Model);
  b->SetParent(m.Model->ModelBox);
  auto* ctrl = dynamic_cast<TCtrlForm*>(CreateByClassName("TCtrlForm", b));
  ASSERT_NE(ctrl, nullptr);
  b->Compform = ctrl;
  ctrl->AfterLoad();
  TZOLcomp* other = m.Duct("Duct", 3);
  const bool before = ctrl->ActiveCheckFld->Checked();
  // A component that is no control and a null entry may be part of the selection; both are passed
  // over and the control still toggles.
  m.Model->ActivateCtrlComponentActionExecute({b, other, nullptr});
  EXPECT_EQ(ctrl->ActiveCheckFld->Checked(), !before);
  m.Model->ActivateCtrlComponentActionExecute({b});
  EXPECT_EQ(ctrl->ActiveCheckFld->Checked(), before);
}
