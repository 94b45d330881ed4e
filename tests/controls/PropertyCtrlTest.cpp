// The property control: an ambient property as a value and as a free
// state that another component's equation finds, a component property from
// the field and from a series table, the design value it reads, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Inlet.h"
#include "source/components/Intercooler.h"
#include "source/controls/PropertyCtrlForm.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

// Holds the ambient total temperature at a target: one error equation, in
// kelvin (so that the solver's accuracy holds it to a thousandth of one).
class TAmbTtHolder : public TZOLmodelcompform {
public:
  ZOL_CLASS(TAmbTtHolder)
  using TZOLmodelcompform::TZOLmodelcompform;
  double Target = 300;
  int32_t ierr = -1;
  bool DefineStatesAndErrors(TCalcMode Mode) override {
    if (!TZOLmodelcompform::DefineStatesAndErrors(Mode)) return false;
    if (Mode != cmDesign) OwningModelForm->AddError(ierr, ShortIDstr(), "Tt amb");
    return true;
  }
  bool Calc(TCalcMode Mode) override {
    if (!TZOLmodelcompform::Calc(Mode)) return false;
    const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
    if (Mode != cmDesign && ierr > 0 && a) OwningModelForm->ErrorVector()[ierr] = a->Tt - Target;
    return true;
  }
};

// Posts one output "Vt", a speed in the working units.
class TVtPoster : public TZOLmodelcompform {
public:
  ZOL_CLASS(TVtPoster)
  using TZOLmodelcompform::TZOLmodelcompform;
  void OutputDataTo(TOutputTarget Target) override {
    TZOLmodelcompform::OutputDataTo(Target);
    if (Target == otOutpArrays && OwningModelForm)
      OwningModelForm->OutputParameterArray.AddToOutputDataArrays(this, "Vt", 100, ptVelocity,
                                                                  usSI);
  }
};

} // namespace

ZOL_REGISTER_CLASS(TAmbTtHolder, TZOLmodelcompform)
ZOL_REGISTER_CLASS(TVtPoster, TZOLmodelcompform)

namespace {

class PropertyCtrl : public ::testing::Test {
protected:
  TNozzleTestModel t;
  DialogScope dialogs;
  TPropertyCtrlForm* pc = nullptr;

  void SetUp() override {
    pc = dynamic_cast<TPropertyCtrlForm*>(t.Add("TPropertyCtrlForm", "PC"));
    ASSERT_NE(pc, nullptr);
    t.SetDesignFlight(0, 0);
    t.SetOffDesignFlight(0, 0);
    Select(PropertyCtrlAmbientName, "Mach : Double");
  }
  void Select(const char* Comp, const char* Prop) {
    pc->PropCompSelectComboBoxFld->SetText(Comp);
    pc->PropCompPropSelectComboBoxFld->SetText(Prop);
  }
  bool Init(TCalcMode Mode) {
    t.Model->Dynamics.Clear();
    t.Model->CalcMode = Mode;
    return t.Prepare() && t.Model->CalcInitComponents();
  }
  bool Point(TCalcMode Mode) { return Init(Mode) && t.Solve(Mode); }
  const TAmbConditions& Amb() { return t.FlyCon->AmbConditions; }
  void SetCase(TCaseType Type) {
    TXmlNode c = t.Model->ProjectXmlDoc.New("Project").NodeNew("BaseCfg").NodeNew("Case");
    c.SetAttribute("ID", "Case1");
    c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
    TProjectTree* tree = t.Model->XmlTree();
    tree->Rebuild(t.Model);
    tree->FocusedNode = tree->NodeOf(c);
  }
};

TEST_F(PropertyCtrl, AnAmbientMachNumberDrivesThePassItIsSetIn) {
  t.FlyCon->Mach->SetValue(0.3);
  ASSERT_TRUE(Point(cmDesign)) << AllMessages();
  // At the design point the control reads the property instead.
  EXPECT_DOUBLE_EQ(pc->Input1valdes, 0.3);
  pc->Input1->SetValue(0.8);
  ASSERT_TRUE(Point(cmSteadyState)) << AllMessages();
  EXPECT_DOUBLE_EQ(static_cast<double>(t.FlyCon->Mach->Value()), 0.8);
  // Sea-level ISA: Tt = Ts (1 + 0.2 M^2), Pt = Ps (1 + 0.2 M^2)^3.5.
  EXPECT_NEAR(Amb().Tt, 325.033, 1e-3);
  EXPECT_NEAR(Amb().Pt, 154453.8, 0.1);
}

TEST_F(PropertyCtrl, AFreeStateAmbientMachNumberIsFoundByAnotherComponentsEquation) {
  auto* holder = t.Add<TAmbTtHolder>("Holder", {}, ctNoLink);
  // The state scales the design Mach number (at Mach 0 the temperature
  // would not move with it).
  t.FlyCon->Mach->SetValue(0.3);
  ASSERT_TRUE(Point(cmDesign)) << AllMessages();
  pc->InputStateOpt->SetItemIndex(1);
  pc->ExpressionFld->SetText("2");
  EXPECT_DOUBLE_EQ(pc->ExpressionMultiplier(), 1) << "a free state is not multiplied";
  ASSERT_TRUE(Point(cmSteadyState)) << AllMessages();
  EXPECT_NEAR(Amb().Tt, holder->Target, 2e-3);
  EXPECT_NEAR(static_cast<double>(t.FlyCon->Mach->Value()), 0.453456, 5e-5);
}

TEST_F(PropertyCtrl, AComponentPropertyTakesTheMultipliedValueFromTheFieldOrTheTable) {
  auto* ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
  ASSERT_NE(ic, nullptr);
  Select("IC", "Wcool : Double");
  ic->WCoolantFld->SetValue(3);
  t.Model->CalcMode = cmDesign;
  ASSERT_TRUE(pc->CalcInit()) << AllMessages();
  EXPECT_EQ(pc->PropComp, ic);
  ASSERT_TRUE(pc->CalcListBegin(cmDesign));
  ASSERT_TRUE(pc->CalcListEnd(cmDesign));
  EXPECT_DOUBLE_EQ(pc->Input1valdes, 3);
  EXPECT_DOUBLE_EQ(static_cast<double>(ic->WCoolantFld->Value()), 3) << "not written at design";

  pc->ExpressionFld->SetText("2");
  pc->Input1->SetValue(2.5);
  ASSERT_TRUE(pc->CalcListBegin(cmSteadyState));
  EXPECT_DOUBLE_EQ(static_cast<double>(ic->WCoolantFld->Value()), 5);

  // A series table: its value is the input; the expression stays the
  // multiplier.
  SetCase(ctpStStSeries);
  pc->InitializeControlStates();
  ASSERT_TRUE(pc->TransEnable->Enabled());
  pc->TransEnable->SetChecked(true);
  pc->TransGrid->SetRowCount(3);
  for (int r : {1, 2}) {
    pc->TransGrid->SetDValues(0, r, 10 * (r - 1));
    pc->TransGrid->SetDValues(1, r, 4 * r);
  }
  t.Model->TransTime = 5;
  ASSERT_TRUE(pc->CalcListBegin(cmStStSeries));
  EXPECT_DOUBLE_EQ(pc->Input1val, 6);
  EXPECT_EQ(pc->ExpressionFld->Text(), "2");
  EXPECT_DOUBLE_EQ(static_cast<double>(ic->WCoolantFld->Value()), 12);
}

TEST_F(PropertyCtrl, AMissingComponentPropertyOrExpressionIsRefused) {
  struct Case {
    const char *Comp, *Prop;
  };
  for (const Case& c : {Case{"Nowhere", "Mach : Double"}, Case{PropertyCtrlAmbientName, ""},
                        Case{PropertyCtrlAmbientName, "Nothing : Double"}, Case{"", ""}}) {
    SCOPED_TRACE(std::string(c.Comp) + "/" + c.Prop);
    DialogScope scope;
    Select(c.Comp, c.Prop);
    EXPECT_FALSE(Init(cmDesign));
    EXPECT_EQ(
        MessageTexts(),
        std::vector<std::string>{"Property or Property component not specified in " + pc->IDstr()});
  }
  // An inactive control drives nothing and is not refused.
  pc->ActiveCheckFld->SetChecked(false);
  EXPECT_TRUE(Init(cmDesign)) << AllMessages();

  Select(PropertyCtrlAmbientName, "Mach : Double");
  pc->ExpressionFld->SetText(" ");
  EXPECT_FALSE(pc->CheckComponent(cmCheck));
  EXPECT_TRUE(AnyMessageContains("Expression field cannot be empty in " + pc->IDstr()));
}

TEST_F(PropertyCtrl, TheFormNamesThePropertyAndHidesTheMultiplierOfAFreeState) {
  t.Add("TIntCoolForm", "IC");
  pc->InitializeControlStates();
  EXPECT_EQ(pc->Input1->EditLabel()->Caption(), "->Mach");
  TStrings* comps = pc->PropCompSelectComboBoxFld->Items();
  ASSERT_GE(comps->Count(), 2);
  EXPECT_EQ(comps->Strings(0), PropertyCtrlAmbientName);
  EXPECT_GE(comps->IndexOf("IC"), 1);
  EXPECT_LT(comps->IndexOf("PC"), 0) << "not itself";
  EXPECT_TRUE(pc->ExpressionGroupBox->Visible());
  pc->InputStateOpt->SetItemIndex(1);
  pc->InitializeControlStates();
  EXPECT_FALSE(pc->ExpressionGroupBox->Visible());
  EXPECT_FALSE(pc->TableTabSheet->TabVisible());
  EXPECT_FALSE(pc->MapTabSheet->TabVisible());
  pc->PropCompPropSelectComboBoxFld->SetText("");
  pc->InitializeControlStates();
  EXPECT_EQ(pc->Input1->EditLabel()->Caption(), "Value");
  // In the dialog the property list is the chosen target's.
  pc->SetVisible(true);
  pc->InitializeControlStates();
  EXPECT_GE(pc->PropCompPropSelectComboBoxFld->Items()->IndexOf("Mach : Double"), 0);
  pc->PropCompSelectComboBoxFld->SetText("IC");
  pc->UpdatePropList();
  EXPECT_GE(pc->PropCompPropSelectComboBoxFld->Items()->IndexOf("Wcool : Double"), 0);
  EXPECT_LT(pc->PropCompPropSelectComboBoxFld->Items()->IndexOf("Mach : Double"), 0);
  pc->SetVisible(false);
}

TEST_F(PropertyCtrl, TheInputShowsTheUnitOfTheOutputOfThePropertysName) {
  // No output of that name: no unit.
  pc->InitializeControlStates();
  EXPECT_EQ(pc->Input1->CustomUnitStr(), "");
  // An output "Vt" (a speed, in the working units): the input of the
  // property "Vt" is shown in them; other properties and an empty choice
  // show none.
  t.Add<TVtPoster>("Poster", {}, ctNoLink);
  t.Model->UpdateOutputParameterArray();
  const TOutputParameterArray& a = t.Model->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex("Vt");
  ASSERT_GE(i, 0);
  ASSERT_FALSE(a[i].S_unit.empty());
  struct {
    const char *prop, *caption;
    std::string unit;
  } const cases[] = {
      {"Vt : Double", "->Vt", a[i].S_unit}, {"Mach : Double", "->Mach", ""}, {"", "Value", ""}};
  for (const auto& c : cases) {
    Select(PropertyCtrlAmbientName, c.prop);
    pc->InitializeControlStates();
    EXPECT_EQ(pc->Input1->EditLabel()->Caption(), c.caption) << c.prop;
    EXPECT_EQ(pc->Input1->CustomUnitStr(), c.unit) << c.prop;
  }
}

} // namespace
