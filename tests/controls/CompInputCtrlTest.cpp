// The input controls of single components: what each member is (captions,
// identifiers, inputs), where its design values come from, how a series
// table reaches its fields, and how the served components read them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Intercooler.h"
#include "source/components/PVessel.h"
#include "source/controls/CompInputCtrls.h"
#include "source/controls/LoadCtrlForm.h"
#include "source/controls/NozzleCtrlForm.h"
#include "source/controls/VGControlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"

using namespace zol::test;

namespace {

// NaN compares unequal even to itself, so the cases below find this mark with std::isnan, not with
// ==.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// Makes a project with a single case of the given type and focuses it in the tree. The attributes
// come first, then Rebuild, then NodeOf, because the tree must hold a node for the case before it
// can be looked up. The type serves as the index into CaseTypeNames, so that array has to follow
// the order of the enum.
void SetCase(TModelform* Model, TCaseType Type) {
  TXmlNode c = Model->ProjectXmlDoc.New("Project").NodeNew("BaseCfg").NodeNew("Case");
  c.SetAttribute("ID", "Case1");
  c.SetAttribute("Mode", CaseTypeNames[static_cast<size_t>(Type)]);
  TProjectTree* tree = Model->XmlTree();
  tree->Rebuild(Model);
  tree->FocusedNode = tree->NodeOf(c);
}

double Val(TNumFld* f) {
  return static_cast<double>(f->Value());
}

// What a row expects of one input. An empty {} leaves Label null, and for In2 the test then checks
// only that the field and its state option are hidden; ParType and OutName are not read. In1 is
// compared in full for each row, so it needs a label.
struct TInput {
  const char* Label; // nullptr: the member has no such input
  TParType ParType;
  const char* OutName;
};

// One row of expectations per control class. A null Served leaves out the link and the Calc pass
// at the design point, and a NaN Table1 ends the row after the design point, so such a row needs
// no field values.
struct TMember {
  const char* Class;
  const char* Caption;
  int HelpCtx;
  const char* ID; // nullptr: none of its own
  const char* Name;
  TInput In1, In2;
  bool In1desShown;
  // The served component, its design fields, and the design values the
  // control takes (Input1des is set to 0.7 first).
  const char* Served;
  // Pairs of a field's component name and its value. The fields are looked up with FindComponent,
  // so a renamed field fails the row at run time, not at compile time.
  std::vector<std::pair<const char*, double>> ServedDesign;
  // Expected in Input1valdes and Input2valdes after the design point; a NaN Des2 is not compared.
  double Des1, Des2;
  // A series table's values and what the fields then hold (None: the
  // member writes no table values of its own in Calc).
  double Table1, Field1, Table2, Field2;
};

// Example: the intercooler row sets the served fields to 3 and 310, expects these as the control's
// two design values, then expects the table's 2.5 and 320 in Input1 and Input2. The nozzle control
// takes only its second design value from the served nozzle, 1.5; its first becomes 1 although
// Input1des was set to 0.7.
const TMember Members[] = {
    {"TLoadCtrlForm",
     "Shaft load control form",
     42300,
     "lc",
     "Shaft load control",
     {"Torque", ptTorque, "TRQ_spec"},
     {"Power", ptPower, "PW_spec"},
     true,
     nullptr,
     {},
     0.7,
     None,
     None,
     None,
     None,
     None},
    {"TNozzleCtrlForm",
     "Exhaust nozzle control",
     42200,
     "nc",
     "Con/Con-Di Nozzle control",
     {"A throat relative to design   Athr_rel", ptRatio, "Arel"},
     {"Con-Di (exit/throat) area ratio   Aratio", ptRatio, "Aratio"},
     true,
     "TExhNozzleForm",
     {{"Aratiodes", 1.5}},
     1,
     1.5,
     None,
     None,
     None,
     None},
    {"TBackPressExhCtrlForm",
     "Back Pressure Exhaust Control",
     117000,
     "bpec",
     "Back Press Exh Control",
     {"Ambient pressure", ptPress, "Input1"},
     {},
     false,
     "TPresExhNozzleForm",
     {{"PeDesNumFld", 120000}},
     120000,
     None,
     95000,
     95000,
     None,
     None},
    {"TICCtrlForm",
     "Intercooler Control Component",
     111000,
     nullptr,
     "Intercooler Control",
     {"Coolant mass flow", ptMassflow, "Ww_in"},
     {"Coolant inlet temperature", ptTemp, "Input2"},
     false,
     "TIntCoolForm",
     {{"WdesCoolantFld", 3}, {"TindesCoolantFld", 310}},
     3,
     310,
     2.5,
     2.5,
     320,
     320},
    {"TPropCtrlForm",
     "Propeller Pitch angle (Beta) control",
     112000,
     "prc",
     "Propeller Control",
     {"Propeller Pitch (Beta) Angle", ptAngle, "Prop Beta"},
     {},
     true,
     "TPropellerForm",
     {{"PropPitchAngledes", 35}},
     35,
     None,
     42,
     42,
     None,
     None},
    // The vessel's pressure is not clamped: above the field's limit of
    // 1e9 Pa it passes unchanged.
    {"TPressTempctrlForm",
     "Pressure & Temperature Control",
     115000,
     "pvc",
     "PressTempControl",
     {"Pressure", ptPress, "Pressure"},
     {"Temperature", ptTemp, "Temperature"},
     false,
     "TPVesselForm",
     {{"Pvesseldes", 5e5}, {"Tvesseldes", 400}},
     5e5,
     400,
     2e9,
     2e9,
     450,
     450},
    // The split fraction is clamped into 0 .. 1.
    {"TValveCtrlForm",
     "Valve/Splitter Control",
     114000,
     "vc",
     "Valve control",
     {"Split fraction SFr", ptFraction, "SFr"},
     {},
     false,
     "TSplitter",
     {{"SFrdes", 0.4}},
     0.4,
     None,
     1.2,
     1,
     None,
     None},
    {"TVGControlForm",
     "Variable Geometry Control",
     0,
     nullptr,
     "Var. Geom. Controller",
     {"VG position", ptAngle, "VG_Angle"},
     {},
     true,
     nullptr,
     {},
     0.7,
     None,
     None,
     None,
     None,
     None},
};

// Each row runs in up to three stages: a bare form for the captions and defaults, a design point
// in a model, and a series point for the members that write table values. The last stage goes on
// with the model and the link of the second.
TEST(CompInputCtrls, TheMembersInputsDesignValuesAndSeriesTableWrites) {
  for (const TMember& c : Members) {
    SCOPED_TRACE(c.Class);
    // One scope per row, so that the check for an empty log further down judges this member alone.
    DialogScope dialogs;
    // As created.
    {
      // Made by class name without an owner, so the unique_ptr has to free it. The controls added
      // to the test model below are not freed here.
      std::unique_ptr<TComponent> obj(CreateByClassName(c.Class, nullptr));
      auto* f = dynamic_cast<TInpCtrlForm*>(obj.get());
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(f->InheritsFrom("TInpCtrlForm"));
      EXPECT_EQ(f->Caption(), c.Caption);
      EXPECT_EQ(f->HelpContext(), c.HelpCtx);
      if (c.ID) {
        EXPECT_EQ(f->ID->Text(), c.ID);
      }
      EXPECT_EQ(f->CompName->Text(), c.Name);
      EXPECT_EQ(f->Input1->EditLabel()->Caption(), c.In1.Label);
      EXPECT_EQ(f->Input1->ParType(), c.In1.ParType);
      EXPECT_EQ(f->Input1_Name, c.In1.OutName);
      EXPECT_EQ(f->Input1des->Visible(), c.In1desShown);
      // A member with a single input hides both the second field and its state option; showing one
      // without the other would fail here.
      EXPECT_EQ(f->Input2->Visible(), c.In2.Label != nullptr);
      EXPECT_EQ(f->Input2StateOpt->Visible(), c.In2.Label != nullptr);
      if (c.In2.Label) {
        EXPECT_EQ(f->Input2->EditLabel()->Caption(), c.In2.Label);
        EXPECT_EQ(f->Input2->ParType(), c.In2.ParType);
        EXPECT_EQ(f->Input2_Name, c.In2.OutName);
      }
    }
    // The design point, linked to the served component.
    TNozzleTestModel t;
    // Set before the design pass, which is later expected to leave the design value in the Input1
    // field too, not only in Input1valdes.
    t.Model->EnforceResetODtoDP = true;
    TZOLmodelcompform* comp = nullptr;
    if (c.Served) {
      comp = dynamic_cast<TZOLmodelcompform*>(t.Add(c.Served, "Comp"));
      ASSERT_NE(comp, nullptr) << c.Served;
      // The design values must be in the served component before the control's passes run, as the
      // control picks them up there.
      for (const auto& [name, value] : c.ServedDesign) {
        auto* fld = dynamic_cast<TNumFld*>(comp->FindComponent(name));
        ASSERT_NE(fld, nullptr) << name;
        fld->SetValue(value);
      }
    }
    auto* ctrl = dynamic_cast<TInpCtrlForm*>(t.Add(c.Class, "Ctrl"));
    ASSERT_NE(ctrl, nullptr);
    // Without a served component there is nothing to link, and the control keeps its own
    // Input1des.
    if (comp) {
      // The link's two ends.
      ctrl->Block()->Cctrl = comp->Block();
      comp->Block()->Cctrl = ctrl->Block();
    }
    // Differs from Des1 in each row with a served component, so those rows pass only if the
    // control replaces it. The load and variable geometry rows expect the 0.7 itself.
    ctrl->Input1des->SetValue(0.7);
    t.Model->CalcMode = cmDesign;
    ASSERT_TRUE(ctrl->CalcInit()) << AllMessages();
    ASSERT_TRUE(ctrl->CalcListBegin(cmDesign));
    // (The load control's pass needs a shaft; its own test has one.)
    if (c.Served) {
      ASSERT_TRUE(ctrl->Calc(cmDesign)) << AllMessages();
    }
    EXPECT_DOUBLE_EQ(ctrl->Input1valdes, c.Des1);
    if (!std::isnan(c.Des2)) {
      EXPECT_DOUBLE_EQ(ctrl->Input2valdes, c.Des2);
    }
    // The nozzle row is left out here because its Table1 is NaN.
    if (c.Served && !std::isnan(c.Table1)) {
      EXPECT_DOUBLE_EQ(Val(ctrl->Input1), c.Des1) << "the component resets to design";
    }
    EXPECT_TRUE(dialogs.Log().empty()) << AllMessages();
    // The load, nozzle and variable geometry controls stop here.
    if (std::isnan(c.Table1)) continue;

    // A series point halfway through a two-row table.
    SetCase(t.Model, ctpStStSeries);
    // Called after the focused case has become a series, since the next line expects the table's
    // check box to be enabled for that type of case.
    ctrl->InitializeControlStates();
    ASSERT_TRUE(ctrl->TransEnable->Enabled());
    ctrl->TransEnable->SetChecked(true);
    TTimeSeriesGrid* g = ctrl->TransGrid;
    // Row 0 is the heading, so three rows give two points. Column 0 holds the time, column 1 the
    // first input and column 2 the second.
    g->SetRowCount(3);
    for (int r : {1, 2}) {
      // Gives the times 0 and 10, with time 5 asked for below. Both rows hold the same value, so
      // the point between them equals the table value and any difference in the field comes from a
      // limit: 1.2 for the valve becomes 1.
      g->SetDValues(0, r, 10 * (r - 1));
      g->SetDValues(1, r, c.Table1);
      if (!std::isnan(c.Table2)) g->SetDValues(2, r, c.Table2);
    }
    t.Model->TransTime = 5;
    t.Model->CalcMode = cmStStSeries;
    ASSERT_TRUE(ctrl->CalcListBegin(cmStStSeries));
    ASSERT_TRUE(ctrl->Calc(cmStStSeries)) << AllMessages();
    EXPECT_DOUBLE_EQ(Val(ctrl->Input1), c.Field1);
    // Only the vessel row goes on to read the control: its 2e9 Pa must arrive in In1.Pt as well,
    // not just in the control's field.
    if (auto* pv = dynamic_cast<TPVesselForm*>(comp)) {
      // Choosing the control option re-links the diagram, which drops the
      // test's hand-made link.
      pv->ModelOpt->SetItemIndex(1);
      pv->Block()->Cctrl = ctrl->Block();
      pv->GetInputConditionsFromLinkedComponents(cmStStSeries);
      EXPECT_DOUBLE_EQ(pv->In1.Pt, c.Field1);
    }
    if (!std::isnan(c.Table2)) {
      EXPECT_DOUBLE_EQ(Val(ctrl->Input2), c.Field2);
    }
  }
}

TEST(CompInputCtrls, AnUnclampedSeriesWriteWidensTheRangeOnlyUntilTheRunEnds) {
  // Vessel pressures of 2e9 and -5 Pa pass the field's limits 0..1e9 while
  // the series runs; afterwards the limits are the field's own again.
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* pvc = dynamic_cast<TPressTempctrlForm*>(t.Add("TPressTempctrlForm", "PVC"));
  ASSERT_NE(pvc, nullptr);
  // The value before any run. It lies inside the limits and differs from the pressures used in the
  // loop.
  pvc->Input1->SetValue(3e5);
  SetCase(t.Model, ctpStStSeries);
  pvc->InitializeControlStates();
  pvc->TransEnable->SetChecked(true);
  TTimeSeriesGrid* g = pvc->TransGrid;
  g->SetRowCount(3);
  for (int r : {1, 2}) {
    g->SetDValues(0, r, 10 * (r - 1));
    // The temperature stays at 400 throughout, so only the pressure column changes between the
    // points.
    g->SetDValues(2, r, 400);
  }
  t.Model->CalcMode = cmStStSeries;
  ASSERT_TRUE(pvc->CalcInit()) << AllMessages();
  // The first value lies above the upper limit, the second below the lower one and the third
  // inside both. One CalcInit serves all three points, as in a run.
  for (double p : {2e9, -5.0, 4e5}) {
    SCOPED_TRACE(p);
    for (int r : {1, 2})
      g->SetDValues(1, r, p);
    t.Model->TransTime = 5;
    ASSERT_TRUE(pvc->CalcListBegin(cmStStSeries));
    ASSERT_TRUE(pvc->Calc(cmStStSeries)) << AllMessages();
    EXPECT_DOUBLE_EQ(Val(pvc->Input1), p);
  }
  // The widening adds up over the points: the last value, 4e5, needed none, yet the limits still
  // span -5 to 2e9 from the two before it.
  EXPECT_DOUBLE_EQ(static_cast<double>(pvc->Input1->Max()), 2e9);
  EXPECT_DOUBLE_EQ(static_cast<double>(pvc->Input1->Min()), -5);
  // Ends the run and puts the limits back. Without this call the field would still accept the
  // widened range.
  pvc->CalcFinally(cmStStSeries);
  EXPECT_DOUBLE_EQ(static_cast<double>(pvc->Input1->Max()), 1e9);
  EXPECT_DOUBLE_EQ(static_cast<double>(pvc->Input1->Min()), 0);
  // The last series value lies inside the limits: it stays.
  EXPECT_DOUBLE_EQ(Val(pvc->Input1), 4e5);
  // A run ending beyond the limits gives the field its value from before.
  for (int r : {1, 2})
    g->SetDValues(1, r, 2e9);
  // The field holds 4e5 when this run starts, so that is the value to return to, not the 3e5 set
  // at the top of the test.
  ASSERT_TRUE(pvc->Calc(cmStStSeries)) << AllMessages();
  pvc->CalcFinally(cmStStSeries);
  EXPECT_DOUBLE_EQ(Val(pvc->Input1), 4e5);
  EXPECT_DOUBLE_EQ(static_cast<double>(pvc->Input1->Max()), 1e9);
  // The user cannot enter what only the series could write.
  pvc->Input1->SetValue(2e9);
  // The entry is refused, not clamped: the field keeps 4e5 and does not move to the limit of 1e9.
  EXPECT_DOUBLE_EQ(Val(pvc->Input1), 4e5);
}

// The controls are added without a link to a served component. Four of them must fail with their
// message, while the back-pressure control gives a message and carries on.
TEST(CompInputCtrls, AControlWithoutItsComponentStopsTheDesignPoint) {
  struct Case {
    const char* Class;
    // Compared together with the IDstr that follows it, so the carriage returns and the trailing
    // space are part of the expected text.
    std::string Message; // after the control's IDstr
    bool InCalcInit;
  };
  const Case cases[] = {
      {"TICCtrlForm", "Cannot get design data from Intercooler control \r", false},
      {"TPropCtrlForm", "Cannot find Propeller component\rPropeller control ", false},
      {"TValveCtrlForm", "Cannot get design Splitter Fraction\rSplitter control ", false},
      {"TPressTempctrlForm", "Cannot find the pressure vessel component\rPressure vessel control ",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    DialogScope dialogs;
    TNozzleTestModel t;
    auto* ctrl = dynamic_cast<TInpCtrlForm*>(t.Add(c.Class, "Ctrl"));
    ASSERT_NE(ctrl, nullptr);
    t.Model->CalcMode = cmDesign;
    // The && stops at the first phase that fails, as a later phase should not run after a failed
    // one. The result alone doesn't tell which phase it was.
    const bool ok = ctrl->CalcInit() && ctrl->CalcListBegin(cmDesign) && ctrl->Calc(cmDesign);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(AnyMessageContains(c.Message + ctrl->IDstr())) << AllMessages();
  }
  // The back-pressure control only warns: its design value stays.
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* bp = dynamic_cast<TBackPressExhCtrlForm*>(t.Add("TBackPressExhCtrlForm", "Ctrl"));
  ASSERT_NE(bp, nullptr);
  // Written directly to the design value, not through a field, so that finding 90000 afterwards
  // shows that no phase has replaced it.
  bp->Input1valdes = 90000;
  t.Model->CalcMode = cmDesign;
  ASSERT_TRUE(bp->CalcInit());
  EXPECT_TRUE(bp->CalcListBegin(cmDesign));
  EXPECT_TRUE(bp->Calc(cmDesign));
  EXPECT_DOUBLE_EQ(bp->Input1valdes, 90000);
  EXPECT_TRUE(AnyMessageContains("Cannot get design pressure from exhaust nozzle\rBack Pressure "
                                 "Exhaust Control " +
                                 bp->IDstr()))
      << AllMessages();
}

// The components pull the values through their Cctrl link when they read their inputs, so only the
// component's end of the link is set here.
TEST(CompInputCtrls, TheServedComponentsTakeTheControlsFields) {
  DialogScope dialogs;
  TNozzleTestModel t;
  // The intercooler under external control, and the vessel.
  auto* ic = dynamic_cast<TIntCoolForm*>(t.Add("TIntCoolForm", "IC"));
  auto* icc = dynamic_cast<TICCtrlForm*>(t.Add("TICCtrlForm", "ICC"));
  auto* pv = dynamic_cast<TPVesselForm*>(t.Add("TPVesselForm", "Vessel"));
  auto* pvc = dynamic_cast<TPressTempctrlForm*>(t.Add("TPressTempctrlForm", "PVC"));
  ASSERT_TRUE(ic && icc && pv && pvc);
  // Choosing the vessel's control option re-links the diagram, which drops
  // hand-made links: choose it first.
  pv->ModelOpt->SetItemIndex(1);
  ic->Block()->Cctrl = icc->Block();
  pv->Block()->Cctrl = pvc->Block();
  icc->Input1->SetValue(4.5);
  icc->Input2->SetValue(305);
  ic->WCoolantFld->SetValue(1);
  ic->TinCoolantFld->SetValue(290);
  // The link is already in place for this read, yet the intercooler keeps its own 1 and 290
  // because the external control box is not ticked.
  ic->GetInputConditionsFromLinkedComponents(cmSteadyState);
  EXPECT_DOUBLE_EQ(Val(ic->WCoolantFld), 1) << "no external control";
  // Ticking the box shows the control link point and re-links the diagram,
  // which drops hand-made links: link the controls again after it.
  ic->IntCoolerExternalControl->SetChecked(true);
  ic->Block()->Cctrl = icc->Block();
  pv->Block()->Cctrl = pvc->Block();
  ic->GetInputConditionsFromLinkedComponents(cmSteadyState);
  EXPECT_DOUBLE_EQ(Val(ic->WCoolantFld), 4.5);
  EXPECT_DOUBLE_EQ(Val(ic->TinCoolantFld), 305);
  // The read fills the coolant stream In2 as well as the two fields, and both must agree.
  EXPECT_DOUBLE_EQ(ic->In2.W, 4.5);
  EXPECT_DOUBLE_EQ(ic->In2.Tt, 305);

  // Set after the link was made: the vessel reads the control's fields at the time of the call, so
  // a later change is seen without linking again.
  pvc->Input1->SetValue(3e5);
  pvc->Input2->SetValue(500);
  pv->GetInputConditionsFromLinkedComponents(cmSteadyState);
  EXPECT_DOUBLE_EQ(pv->In1.Pt, 3e5);
  EXPECT_DOUBLE_EQ(pv->In1.Tt, 500);
}

// Each control gets its inputs while the dialog is closed; showing it must copy them into the
// table's only data row.
TEST(CompInputCtrls, OpeningTheDialogStartsASingleRowTableFromTheInputs) {
  struct Case {
    const char* Class;
    double In1, In2; // In2 NaN: one input
  };
  const Case cases[] = {{"TNozzleCtrlForm", 1.1, 1.6},    {"TBackPressExhCtrlForm", 9e4, None},
                        {"TICCtrlForm", 2.5, 320},        {"TPropCtrlForm", 38, None},
                        {"TPressTempctrlForm", 3e5, 450}, {"TValveCtrlForm", 0.3, None}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    DialogScope dialogs;
    TNozzleTestModel t;
    auto* f = dynamic_cast<TInpCtrlForm*>(t.Add(c.Class, "Ctrl"));
    ASSERT_NE(f, nullptr);
    f->Input1->SetValue(c.In1);
    if (!std::isnan(c.In2)) f->Input2->SetValue(c.In2);
    // The heading and one data row. This is checked first because the values are expected in row
    // 1.
    ASSERT_EQ(f->TransGrid->RowCount(), 2);
    f->Show();
    EXPECT_DOUBLE_EQ(static_cast<double>(f->TransGrid->DValues(1, 1)), c.In1);
    if (!std::isnan(c.In2)) {
      EXPECT_DOUBLE_EQ(static_cast<double>(f->TransGrid->DValues(2, 1)), c.In2);
    }
    f->Hide();
  }
}

// Item 1 of the state option makes the pitch free. A pitch of 0 then counts as not set and takes
// the design value, here 35, while any other value, here 20, is kept.
TEST(CompInputCtrls, AFreePitchStartsFromTheDesignPitch) {
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* f = dynamic_cast<TPropCtrlForm*>(t.Add("TPropCtrlForm", "Ctrl"));
  ASSERT_NE(f, nullptr);
  f->Input1des->SetValue(35);
  f->Input1->SetValue(0);
  f->SetVisible(true);
  f->InputStateOpt->SetItemIndex(1);
  // The click handler does the copying, so the test calls it itself after choosing the item.
  f->InputStateOptClick(f->InputStateOpt);
  EXPECT_DOUBLE_EQ(static_cast<double>(f->Input1->Value()), 35);
  // A pitch of its own stays.
  f->InputStateOpt->SetItemIndex(0);
  f->Input1->SetValue(20);
  f->InputStateOpt->SetItemIndex(1);
  f->InputStateOptClick(f->InputStateOpt);
  EXPECT_DOUBLE_EQ(static_cast<double>(f->Input1->Value()), 20);
  f->SetVisible(false);
}

TEST(CompInputCtrls, ReportLinesAndTheCoolantTemperatureOutput) {
  DialogScope dialogs;
  TNozzleTestModel t;
  auto* icc = dynamic_cast<TICCtrlForm*>(t.Add("TICCtrlForm", "ICC"));
  auto* vc = dynamic_cast<TValveCtrlForm*>(t.Add("TValveCtrlForm", "VC"));
  auto* pvc = dynamic_cast<TPressTempctrlForm*>(t.Add("TPressTempctrlForm", "PVC"));
  ASSERT_TRUE(icc && vc && pvc);
  // Looks for the text anywhere in a line, so the checks do not depend on column widths or on the
  // values printed beside the names.
  auto has = [](TStrings& Lines, const std::string& Text) {
    for (int32_t i = 0; i < Lines.Count(); ++i)
      if (Lines.Strings(i).find(Text) != std::string::npos) return true;
    return false;
  };
  const std::string rule(80, '-');
  struct Case {
    TInpCtrlForm* Form;
    std::vector<std::string> Texts;
  };
  for (const Case& c :
       {Case{icc, {"Coolant mass flow", "Wcool", "Coolant inlet temperature", "Tincool"}},
        Case{vc, {"Splitter Fraction Input", "SFrInput"}}}) {
    TStringList lines;
    c.Form->GeneralDataToLines(&lines);
    for (const std::string& text : c.Texts)
      EXPECT_TRUE(has(lines, text)) << c.Form->ClassName() << ": " << text;
    ASSERT_GT(lines.Count(), 0);
    // The general data must close with the rule of 80 dashes, not merely contain one.
    EXPECT_EQ(lines.Strings(lines.Count() - 1), rule) << c.Form->ClassName();
  }
  // The table is reported after a rule only with more than one row.
  SetCase(t.Model, ctpStStSeries);
  // The same form is reported twice: with its initial single data row, where no rule may appear,
  // and with a second data row added.
  for (TInpCtrlForm* f : std::initializer_list<TInpCtrlForm*>{vc, pvc}) {
    f->InitializeControlStates();
    TStringList one;
    f->TransientDataToLines(&one);
    EXPECT_FALSE(has(one, rule)) << f->ClassName();
    f->TransGrid->SetRowCount(3);
    TStringList two;
    f->TransientDataToLines(&two);
    EXPECT_TRUE(has(two, rule)) << f->ClassName();
  }
  // The coolant temperature is posted also as "Tw_in".
  icc->ID->SetText("icc");
  // The second input has to be ticked for output before the array is updated, as the checks below
  // look for it there.
  icc->Oinput2->SetChecked(true);
  icc->Input2->SetValue(315);
  t.Model->CalcMode = cmSteadyState;
  t.Model->UpdateOutputParameterArray();
  auto& a = t.Model->OutputParameterArray;
  const int i = a.GetOutputParameterArrayIndex("Tw_in_icc");
  // A negative index means that the name was not posted, so the test has to stop here before the
  // index is used.
  ASSERT_GE(i, 0);
  EXPECT_DOUBLE_EQ(a[i].Value, 315);
  // The extra name does not replace the general one: both end in the control's ID, here "icc", and
  // both must be found.
  EXPECT_GE(a.GetOutputParameterArrayIndex("Input2_icc"), 0);
}

} // namespace
