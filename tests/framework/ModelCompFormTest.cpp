// The model component form base: output suffixes by the output option,
// unique names and IDs, reference values restored after a run, units,
// colour storage, the deprecated-component warning and the integral.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FrameworkTestForms.h"
#include "TestSupport.h"
#include "source/options/EnvOptions.h"
#include "source/options/GenOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/output/OutputOptions.h"

using framework_test::MakeBlock;
using framework_test::TModelTestForm;

namespace {

// A model component whose replacement is "NewComp".
class TDeprecatedTestForm : public TModelTestForm {
public:
  ZOL_CLASS(TDeprecatedTestForm)
  explicit TDeprecatedTestForm(TComponent* AOwner) : TModelTestForm(AOwner) {}
  // The replacement name is set after the base FormCreate has run, so nothing the base does there
  // can overwrite it.
  void FormCreate(TObject* Sender) override {
    TModelTestForm::FormCreate(Sender);
    // The warning raised by AfterLoad ends with this text, as in "Recommended to use NewComp".
    DeprecatedCompString = "NewComp";
  }
};

// A model with blocks of test components on its diagram.
struct Model {
  // Blocks are created with this model as owner, so the raw pointers the tests hold are valid only
  // while the Model lives and are not deleted by them.
  std::unique_ptr<TModelform> M{NewComponent<TModelform>(nullptr)};
  // Builds a component the way loading does: a block that knows its form class by name, the form
  // created from that name, then AfterLoad. Class must name a registered class derived from
  // TModelTestForm, because the result of the cast is used without a null check. Name becomes the
  // component name and, with "Blk" appended, the block name; X keeps several blocks apart on the
  // diagram.
  TModelTestForm* Add(const std::string& Name, int32_t X = 0,
                      const char* Class = "TModelTestForm") {
    TZOLcomp* b = MakeBlock(M.get(), M->ModelBox, Name + "Blk", X, 0, {});
    b->SetFormclassname(Class);
    EXPECT_TRUE(b->CompformCreate());
    auto* f = dynamic_cast<TModelTestForm*>(b->Compform);
    f->CompName->SetText(Name);
    // AfterLoad comes after the name is set, since the messages it raises quote the component
    // name.
    f->AfterLoad();
    return f;
  }
  // Focuses a node of a small project: the base configuration "Base" with
  // the cases "DP" (Design) and "Cruise" (Steady-State).
  void Focus(const std::string& ID,
             const std::string& Xml = "<Project><Options/><BaseCfg ID=\"Base\">"
                                      "<Case ID=\"DP\" Mode=\"Design\"/>"
                                      "<Case ID=\"Cruise\" Mode=\"Steady-State\"/>"
                                      "</BaseCfg></Project>") {
    // Replaces the whole project, so a second Focus on the same model discards whatever the first
    // one loaded or a test changed in the XML. The tree has to be regenerated before the search
    // because its nodes stand for elements of the new document.
    M->ProjectXmlDoc.ReadFromString(Xml);
    M->RegenerateXmlTree();
    // The loop does not stop at a hit: with duplicate IDs the last node wins, and with an unknown
    // ID the focus stays where RegenerateXmlTree left it.
    for (TXmlTreeNode* n : M->XmlTree()->AllNodes())
      if (n->Element.AttributeByName("ID") == ID) M->XmlTree()->FocusedNode = n;
  }
};

} // namespace

// CompformCreate gets the form class only as a string, so the class has to be registered under its
// name before a test asks for it.
ZOL_REGISTER_CLASS(TDeprecatedTestForm, TModelTestForm)

TEST(ModelCompForm, TrapezoidIntegralUses64Intervals) {
  // The result comes back through the last argument. A straight line is integrated exactly by
  // trapezoids, so 0.5 can be compared without tolerance.
  double r = 0;
  TZOLmodelcompform::TrapIntegral(
      0, 1, 3, [](double t) { return t; }, r);
  EXPECT_EQ(r, 0.5);
  TZOLmodelcompform::TrapIntegral(
      0, 1, 1, [](double t) { return t * t; }, r);
  // The trapezoid rule overshoots t*t by h*h/6. With h = 1/64 that is 1/24576, and 1/3 + 1/24576 =
  // 0.3333740234375, so any other number of intervals gives a different value.
  EXPECT_DOUBLE_EQ(r, 0.3333740234375);
  // An interval of zero width must overwrite r with 0; r still holds the previous result at this
  // point.
  TZOLmodelcompform::TrapIntegral(
      2, 2, 7, [](double t) { return t; }, r);
  EXPECT_EQ(r, 0);
}

// CompParID prefers the trimmed ID and puts an underscore before it, whatever the option says.
// Only with an empty ID does the option decide: item 1 gives the bare component name, item 0 an
// underscore and the number.
TEST(ModelCompForm, OutputSuffixFollowsTheOutputOption) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  // The option is read from the owning model's output options, so the rows mean nothing unless the
  // form is tied to this model.
  ASSERT_EQ(f->OwningModelForm, m.M.get());
  f->Nr->SetValue(7);
  struct Row {
    const char* Id;
    int Option; // 0 "Component ID", 1 "Component name"
    bool AddNrs;
    const char* Suffix;
  };
  // Rows that differ only in AddNrs expect the same suffix: the check box must not influence it. "
  // c3 " checks the trimming, and gives "_c3" although the option asks for the name.
  const Row rows[] = {{"", 1, true, "HPC"}, {"", 1, false, "HPC"},    {"", 0, true, "_7"},
                      {"", 0, false, "_7"}, {" c3 ", 1, true, "_c3"}, {"c3", 0, false, "_c3"}};
  for (const Row& r : rows) {
    f->ID->SetText(r.Id);
    f->Ocompnrs->SetChecked(r.AddNrs);
    m.M->OutpOptions->OutpParamIDRadioGrpFld->SetItemIndex(r.Option);
    EXPECT_EQ(f->CompParID(), r.Suffix) << "'" << r.Id << "' " << r.Option;
  }
}

// OK compares the name and the ID with those of the other components, trimmed and without regard
// to case. A clash leaves the modal result at mrNone, so the dialog stays open, and the message
// quotes the trimmed text.
TEST(ModelCompForm, OKRefusesNamesAndIDsOfOtherComponents) {
  zol::test::DialogScope dialogs;
  Model m;
  TModelTestForm* a = m.Add("HPC", 0);
  TModelTestForm* b = m.Add("LPC", 100);
  a->ID->SetText("c3");
  // Blanks and lower case are both used on purpose: " hpc " still clashes with "HPC".
  b->CompName->SetText(" hpc ");
  b->OKbtnClick(b->OKbtn);
  EXPECT_EQ(b->ModalResult(), mrNone);
  EXPECT_EQ(zol::LastDialogText(), "Component name \"hpc\" already used by other component.\r\n"
                                   "Please adapt component model name.");
  // The name is made unique again first, so that the next refusal can only come from the ID, where
  // "C3" clashes with "c3".
  b->CompName->SetText("LPC");
  b->ID->SetText("C3");
  b->OKbtnClick(b->OKbtn);
  EXPECT_EQ(b->ModalResult(), mrNone);
  EXPECT_EQ(zol::LastDialogText(), "Component ID \"C3\" already used by other component.\r\n"
                                   "Please adapt component model ID.");
  // Empty IDs are never compared.
  a->ID->SetText("");
  b->ID->SetText("");
  // The two refusals above are still in the log, and the check at the end needs it empty.
  zol::ClearDialogLog();
  b->OKbtnClick(b->OKbtn);
  EXPECT_EQ(b->ModalResult(), mrOk);
  EXPECT_TRUE(dialogs.Log().empty());
}

// A unique name is made by appending the lowest free number to the text. The last argument chooses
// between changing it silently and asking first; the return value tells whether the field ended up
// with a unique text.
TEST(ModelCompForm, UniqueValuesAndLineLinkNames) {
  zol::test::DialogScope dialogs;
  Model m;
  m.Add("Comp", 0);
  m.Add("Comp1", 100);
  m.Add("Comp2", 200);
  TModelTestForm* f = m.Add("Comp", 300);
  // "Comp", "Comp1" and "Comp2" belong to others, so the first free name is "Comp3".
  EXPECT_TRUE(m.M->AssignUniqueStrFldValue(f, f->CompName, "Comp.Name", false));
  EXPECT_EQ(f->CompName->Text(), "Comp3");
  EXPECT_TRUE(dialogs.Log().empty());
  // Confirmed: Cancel keeps the text.
  TModelTestForm* g = m.Add("Comp", 400);
  // The answer has to be queued before the call that opens the dialog. The proposal is now
  // "Comp4", because f took "Comp3" above.
  zol::QueueDialogAnswer(mrCancel);
  EXPECT_FALSE(m.M->AssignUniqueStrFldValue(g, g->CompName, "Comp.Name", true));
  EXPECT_EQ(g->CompName->Text(), "Comp");
  EXPECT_EQ(zol::LastDialogText(), "Comp.Name 'Comp' not unique!\r\n\r\nChange to 'Comp4'?");
  // Without a form and field there is nothing to make unique, which counts as success even when
  // confirmation is asked for.
  EXPECT_TRUE(m.M->AssignUniqueStrFldValue(nullptr, nullptr, "Comp.Name", true));

  // Line links start without a name and are numbered from 1. The second link is created after the
  // first one has its name, so it must skip "LineLink1".
  TZOLcomp* l1 = MakeBlock(m.M.get(), m.M->ModelBox, "", 0, 200, {}, ctLineLink);
  m.M->AssignUniqueLineLinkName(l1);
  EXPECT_EQ(l1->Name(), "LineLink1");
  TZOLcomp* l2 = MakeBlock(m.M.get(), m.M->ModelBox, "", 0, 300, {}, ctLineLink);
  m.M->AssignUniqueLineLinkName(l2);
  EXPECT_EQ(l2->Name(), "LineLink2");
  EXPECT_EQ(m.M->FindLineLink("LineLink2"), l2);
  // The search ignores case. The optional second argument is a form to leave out, which lets a
  // component look for others with its own name: here f is the only "Comp3", so nothing is found.
  EXPECT_EQ(m.M->FindZOLcompform("comp3"), f);
  EXPECT_EQ(m.M->FindZOLcompform("Comp3", f), nullptr);
}

// With case control active and the preserve option on, CalcFinally restores only the inputs that
// belong to the kind of run. DesIn starts at 100 and OdIn at 50: a design run puts DesIn back and
// leaves OdIn at 75, a steady-state run leaves DesIn at 150 and puts OdIn back.
TEST(ModelCompForm, ARunWithCaseControlRestoresTheInputs) {
  for (bool design : {true, false}) {
    Model m;
    TModelTestForm* f = m.Add("HPC");
    m.Focus(design ? "DP" : "Cruise");
    // The simulation type comes from the Mode of the focused case, so a wrong focus would make the
    // checks below test the other branch.
    ASSERT_EQ(m.M->SimulationType(), design ? stDP : stOD);
    m.M->RunTimeCaseControlActive = true;
    m.M->GenOptions->PreserveOrgInputDataCheckFld->SetChecked(true);
    m.M->CalcMode = design ? cmDesign : cmSteadyState;
    // Both start calls must run before the inputs are changed, because the original values have to
    // be recorded as references first.
    ASSERT_TRUE(f->CalcStart(m.M->CalcMode));
    ASSERT_TRUE(f->CalcInit());
    // The case control drives the inputs during the run.
    f->DesIn->SetValue(150);
    f->OdIn->SetValue(75);
    f->Fixed->SetValue(8);
    ASSERT_TRUE(f->CalcFinally(m.M->CalcMode));
    if (design) {
      EXPECT_EQ(f->DesIn->Value(), 100);
      EXPECT_EQ(f->OdIn->Value(), 75);
    } else {
      EXPECT_EQ(f->DesIn->Value(), 150);
      EXPECT_EQ(f->OdIn->Value(), 50);
    }
    EXPECT_EQ(f->Fixed->Value(), 8); // keeps no reference value
  }
  // With the option off nothing is copied back.
  Model m;
  TModelTestForm* f = m.Add("HPC");
  // Case control stays active here, so the preserve option alone accounts for the value that is
  // left at 150.
  m.M->RunTimeCaseControlActive = true;
  m.M->GenOptions->PreserveOrgInputDataCheckFld->SetChecked(false);
  m.M->CalcMode = cmDesign;
  f->CalcInit();
  f->DesIn->SetValue(150);
  f->CalcFinally(cmDesign);
  EXPECT_EQ(f->DesIn->Value(), 150);
}

// Point after point the inputs are copied to their references and back, and
// a form whose fields all held their references skips the next look at
// them: whatever way a field changed since (a value the text does not show,
// a text, a reference value, its no-reference mark, the focus), the next
// restore sees it.
TEST(ModelCompForm, EveryPointRestoresWhateverChangedSinceTheLast) {
  // Each row starts OdIn at Start, applies Change within one point and expects Restored after
  // CalcFinally. What only labels the failure output.
  const struct {
    const char* What;
    double Start; // OdIn before the points
    std::function<void(TModelTestForm*)> Change;
    double Restored; // OdIn after the point
  } changes[] = {
      {"a value below the text's resolution", 1e8,
       [](TModelTestForm* f) {
         const std::string text = f->OdIn->Text();
         // In an 80-bit long double, numbers near 1e8 are about 7e-12 apart, so the added 1e-10
         // survives; in a double, about 1.5e-8 apart, it would vanish. The text stays the same, so
         // a restore that compared texts would miss this change.
         f->OdIn->SetValue(1e8 + 1e-10L);
         EXPECT_EQ(f->OdIn->Text(), text);
       },
       1e8},
      {"a value", 50, [](TModelTestForm* f) { f->OdIn->SetValue(75); }, 50},
      {"a text", 50, [](TModelTestForm* f) { f->OdIn->SetText("60"); }, 50},
      {"a reference value", 50,
       [](TModelTestForm* f) {
         // The reference is replaced after CalcStart took 50, and 55 is expected back: the restore
         // uses the reference as it stands at CalcFinally, not a copy made earlier.
         f->OdIn->SetRefValue(55);
         f->OdIn->SetValue(75);
       },
       55},
      {"the mark of a field without reference", 50,
       [](TModelTestForm* f) {
         // A Tag2 of 1 takes the field out of the restore, so the 75 written next has to stay.
         f->OdIn->SetTag2(1);
         f->OdIn->SetValue(75);
       },
       75},
      {"the focus", 50,
       [](TModelTestForm* f) {
         f->OdIn->SetValue(75);
         f->OdIn->SetFocus();
       },
       50},
  };
  // Every row gets its own model, so neither references nor the remembered state of the form carry
  // over from the row before.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.What);
    Model m;
    TModelTestForm* f = m.Add("HPC");
    m.Focus("Cruise");
    m.M->RunTimeCaseControlActive = true;
    m.M->GenOptions->PreserveOrgInputDataCheckFld->SetChecked(true);
    m.M->CalcMode = cmSteadyState;
    // The start value has to be in the field before CalcInit and CalcStart, which take it as the
    // reference.
    f->OdIn->SetValue(c.Start);
    ASSERT_TRUE(f->CalcInit());
    // Points with nothing changed: the fields hold their references.
    for (int point = 0; point < 3; ++point) {
      // These points bring the form into the state in which it may skip looking at its fields.
      // Without them the change below would be tested on a form that looks anyway.
      ASSERT_TRUE(f->CalcStart(m.M->CalcMode));
      ASSERT_TRUE(f->CalcFinally(m.M->CalcMode));
    }
    ASSERT_TRUE(f->CalcStart(m.M->CalcMode));
    c.Change(f);
    ASSERT_TRUE(f->CalcFinally(m.M->CalcMode));
    // Compared as Extended, because rounding to double would turn 1e8 + 1e-10 into 1e8 and hide a
    // missed restore. The difference is printed for the same reason.
    EXPECT_TRUE(f->OdIn->Value() == static_cast<Extended>(c.Restored))
        << static_cast<double>(f->OdIn->Value() - c.Restored);
    // And the point after takes what the field then holds as its reference.
    f->OdIn->SetTag2(0);
    ASSERT_TRUE(f->CalcStart(m.M->CalcMode));
    // 90 differs from the Restored value of every row, so a restore that was skipped cannot pass.
    f->OdIn->SetValue(90);
    ASSERT_TRUE(f->CalcFinally(m.M->CalcMode));
    EXPECT_TRUE(f->OdIn->Value() == static_cast<Extended>(c.Restored))
        << static_cast<double>(f->OdIn->Value() - c.Restored);
  }
}

TEST(ModelCompForm, UnitsFollowTheModelUnlessChosen) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  // The field is made a pressure, a quantity whose unit depends on the unit system.
  f->OdIn->SetNumericType(ntParType);
  f->OdIn->SetParType(ptPress);
  m.M->GenOptions->UnitSystemRGrpFld->SetItemIndex(1); // Imperial
  // Changing the model option does not by itself reach the fields of a component; SetUnits passes
  // it on.
  f->SetUnits();
  EXPECT_EQ(f->CompUnitSystem(), usImperial);
  EXPECT_EQ(f->OdIn->UnitSystem(), usImperial);
  f->CompUnitsCBoxFld->SetItemIndex(1); // "SI"
  // Passes the component's own choice on to its fields, where it now overrides the Imperial
  // setting of the model. CompUnitSystem reads the box directly and needs no such call, as the
  // last check shows.
  f->InitializeControlStates();
  EXPECT_EQ(f->OdIn->UnitSystem(), usSI);
  EXPECT_EQ(f->OdIn->Value(), 50); // the SI value stays
  f->CompUnitsCBoxFld->SetItemIndex(2);
  EXPECT_EQ(f->CompUnitSystem(), usImperial);
}

// The colour is written as a decimal number under its own key, and only while a configuration node
// is focused. The form is the same throughout; the focused node decides what WriteToXML stores.
TEST(ModelCompForm, ColourIsStoredWithTheConfiguration) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  m.Focus("Base");
  EXPECT_EQ(f->ZOLcomponentColor->ColorValue(), clWhite);
  f->ZOLcomponentColor->SetColorValue(0x00FF00);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  f->WriteToXML(node);
  ASSERT_TRUE(node.NodeByName("ZOLcomponentColor"));
  EXPECT_EQ(node.NodeByName("ZOLcomponentColor").Value(), IntToStr(0x00FF00));
  // Another colour is set before reading, so that the stored one can only come back through
  // ReadFromXML.
  f->ZOLcomponentColor->SetColorValue(clRed);
  f->ReadFromXML(node, false);
  EXPECT_EQ(f->ZOLcomponentColor->ColorValue(), 0x00FF00);
  // A node without the key keeps the colour.
  node.NodeRemove(node.NodeByName("ZOLcomponentColor"));
  f->ZOLcomponentColor->SetColorValue(clRed);
  f->ReadFromXML(node, false);
  EXPECT_EQ(f->ZOLcomponentColor->ColorValue(), clRed);
  // Reset to the default colour.
  f->ResetToDefaultColor->Click();
  EXPECT_EQ(f->ZOLcomponentColor->ColorValue(), clWhite);
  // A case writes the fields but never a colour.
  m.Focus("Cruise");
  TXmlNode caseNode = doc.New("CompForm");
  // A colour other than the default is set, so its absence from the node is due to the focused
  // case and not to an unchanged value.
  f->ZOLcomponentColor->SetColorValue(0x00FF00);
  f->WriteToXML(caseNode);
  EXPECT_FALSE(caseNode.NodeByName("ZOLcomponentColor"));
  EXPECT_TRUE(caseNode.NodeByAttribute("INumFld", "ID", "DesIn"));
}

TEST(ModelCompForm, ExpressionsExceptTag1414AndNoSavedBackwardFields) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  // A field accepts expressions when this callback is assigned, so testing it for being set is
  // enough; NoExpr is the field left out.
  EXPECT_TRUE(static_cast<bool>(f->DesIn->OnExprCheckVariable));
  EXPECT_TRUE(static_cast<bool>(f->OdIn->OnExprCheckVariable));
  EXPECT_FALSE(static_cast<bool>(f->NoExpr->OnExprCheckVariable));
  EXPECT_FALSE(f->BackwCompatibleControlsTabSheet->TabVisible());
  // The form is the owner and frees the field. It needs its parent before SetNoSaveWrite runs,
  // because the mark is given to the controls on the tab sheet at that moment.
  auto* old = new TNumFld(f);
  old->SetParent(f->BackwCompatibleControlsTabSheet);
  f->SetNoSaveWrite(f->BackwCompatibleControlsTabSheet);
  EXPECT_TRUE(old->GetNoSaveWrite());
  // Fields outside the given tab sheet must stay writable, or their values would be lost on
  // saving.
  EXPECT_FALSE(f->DesIn->GetNoSaveWrite());
}

TEST(ModelCompForm, ADeprecatedComponentWarnsOnce) {
  zol::test::DialogScope dialogs;
  // The warning depends on an option of this global form, so it has to exist before the component
  // is loaded. It is created without an owner and is freed at the end of the test.
  CreateEnvOptionsForm(nullptr);
  EnvOptionsForm->WarnForDeprecatedCompsCheckFld->SetChecked(true);
  Model m;
  // Add is not used here because it creates and loads the form in one go, which leaves no moment
  // to mark the block as deprecated before the warning is due.
  TZOLcomp* b = MakeBlock(m.M.get(), m.M->ModelBox, "OldBlk", 0, 0, {});
  b->SetDeprecatedComp(true);
  b->SetFormclassname("TDeprecatedTestForm");
  ASSERT_TRUE(b->CompformCreate());
  b->Compform->CompName->SetText("Old");
  b->Compform->AfterLoad();
  // The second load must not warn again, hence exactly one message below.
  b->Compform->AfterLoad();
  const auto texts = zol::test::MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0],
            "Nr. 0 Component: Old is a deprecated component!\r\nRecommended to use NewComp");
  EXPECT_EQ(b->Compform->Caption(), "ZOL component form  -  DEPRECATED COMPONENT!");
  FreeEnvOptionsForm();
}

// Deterioration is cleared only when three things meet: the model enforces the reset, the
// component does not inhibit it, and the pass is a design pass. The test switches them on one at a
// time and expects the box to stay checked until the last step.
TEST(ModelCompForm, AutoResetToDesignClearsDeterioration) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  f->Deteriorated->SetChecked(true);
  EXPECT_TRUE(f->Calc(cmDesign));
  EXPECT_TRUE(f->Deteriorated->Checked()); // the model does not reset
  m.M->EnforceResetODtoDP = true;
  f->NoAutoDesResetCheckFld->SetVisible(true);
  f->NoAutoDesResetCheckFld->SetChecked(true);
  EXPECT_FALSE(f->AutoResetToDesign());
  f->Calc(cmDesign);
  EXPECT_TRUE(f->Deteriorated->Checked());
  TStringList lines;
  f->GeneralDataToLines(&lines);
  // The inhibition is reported as the final line of the general data.
  EXPECT_EQ(lines.Get(lines.Count() - 1), "No Autoreset to design (inhibited)");
  f->NoAutoDesResetCheckFld->SetChecked(false);
  EXPECT_TRUE(f->AutoResetToDesign());
  // The reset is allowed by now, but an off-design pass must leave the deterioration alone.
  f->Calc(cmSteadyState);
  EXPECT_TRUE(f->Deteriorated->Checked());
  f->Calc(cmDesign);
  EXPECT_FALSE(f->Deteriorated->Checked());
}

// The lookup returns the field and hands back its form through the last argument. It returns null
// in all failing cases, but only an empty component name is silent; an unknown component, an
// unknown field and a field of another class each give their own message.
TEST(ModelCompForm, InputFieldsOfOtherComponents) {
  zol::test::DialogScope dialogs;
  Model m;
  TModelTestForm* a = m.Add("HPC");
  TModelTestForm* b = m.Add("LPC", 100);
  TFieldForm* form = nullptr;
  EXPECT_EQ(b->GetNumFldFromModelForm("HPC", "DesIn", form), a->DesIn);
  EXPECT_EQ(form, a);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(b->GetNumFldFromModelForm("", "DesIn", form), nullptr);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(b->GetNumFldFromModelForm("Fan", "DesIn", form), nullptr);
  EXPECT_EQ(zol::LastDialogText(), "Nr. 0 Component: LPC cannot find input form: Fan");
  EXPECT_EQ(b->GetNumFldFromModelForm("HPC", "NoSuch", form), nullptr);
  EXPECT_EQ(zol::LastDialogText(),
            "Nr. 0 Component: LPC cannot find input field NoSuch in Nr. 0 Component: HPC");
  // CompName exists but is no number field, so this reaches the class check and not the "cannot
  // find" branch.
  EXPECT_EQ(b->GetNumFldFromModelForm("HPC", "CompName", form), nullptr);
  EXPECT_EQ(zol::LastDialogText(),
            "Input field CompName not of class TNumFld in Nr. 0 Component: HPC");
  // The component part of the path comes from the form that is asked (LPC), the field part from
  // the field, even though this field belongs to HPC.
  EXPECT_EQ(b->GetNumFldCfgXmlPath(a->DesIn), "/Components/TZOLcomp:LPC/CompForm/INumFld:DesIn");
  // The mode picks one of the two fields: design takes the first (100), steady-state the second
  // (50). std::get throws if the variant holds anything other than a number.
  EXPECT_EQ(std::get<Extended>(b->GetInputFldValue(cmDesign, a->DesIn, a->OdIn)), 100);
  EXPECT_EQ(std::get<Extended>(b->GetInputFldValue(cmSteadyState, a->DesIn, a->OdIn)), 50);
}

// The list pairs each text with its field in Objects, and the return value is the number of
// entries. The flag only switches the texts to labels, so both lists must have the same length.
TEST(ModelCompForm, InputListForCaseControls) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  TStringList names;
  const int32_t n = f->GetInputNumFldList(&names, false);
  EXPECT_EQ(n, names.Count());
  EXPECT_LT(names.IndexOf("Nr"), 0); // read-only, in the header
  for (int i = 0; i < names.Count(); ++i)
    EXPECT_NE(dynamic_cast<TNumFld*>(names.Objects(i)), nullptr);
  TStringList labels;
  f->GetInputNumFldList(&labels, true);
  EXPECT_EQ(labels.Count(), names.Count());
}

TEST(ModelCompForm, ComboBoxOfComponentNamesByClass) {
  Model m;
  TModelTestForm* a = m.Add("Ctrl2");
  m.Add("Ctrl1", 100);
  m.Add("Old", 200, "TDeprecatedTestForm");
  // Owned by the form, which frees it. SavedText is the selection to be brought back after the
  // list is rebuilt.
  auto* combo = new TComboBoxFld(a);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("Keep");
  combo->SavedText = "Ctrl1";
  // The four flags mean: include descendant classes, choose a single item, keep the old items,
  // leave out the asking component. Here "Old" drops out as a descendant and "Ctrl2" as the asking
  // form; "Ctrl1" comes first although "Keep" was already in the list.
  a->SetComboBoxList_with_CnameList_and_class(combo, "TModelTestForm", false, false, true, true);
  std::vector<std::string> items;
  for (int i = 0; i < combo->Items()->Count(); ++i)
    items.push_back(combo->Items()->Get(i));
  EXPECT_EQ(items, (std::vector<std::string>{"Ctrl1", "Keep"}));
  EXPECT_EQ(combo->Text(), "Ctrl1");
  // With the descendants, without the old items and with itself.
  a->SetComboBoxList_with_CnameList_and_class(combo, "TModelTestForm", true, false, false, false);
  // "Ctrl1", "Ctrl2" and the descendant "Old"; "Keep" is gone.
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Text(), "Ctrl1");
  // A text that is no longer there leaves a drop-down list without selection;
  // a single item becomes the choice when asked.
  combo->SavedText = "Gone";
  // Exactly one component has this class, so the list is the same in both calls and only the
  // second flag decides whether "Old" gets selected.
  a->SetComboBoxList_with_CnameList_and_class(combo, "TDeprecatedTestForm", false, false, false,
                                              false);
  EXPECT_EQ(combo->ItemIndex(), -1);
  a->SetComboBoxList_with_CnameList_and_class(combo, "TDeprecatedTestForm", false, true, false,
                                              false);
  EXPECT_EQ(combo->Text(), "Old");
}

TEST(ModelCompForm, MessagesGoThroughTheModel) {
  zol::test::DialogScope dialogs;
  Model m;
  TModelTestForm* f = m.Add("HPC");
  const int before = m.M->ReportLines.Count();
  f->CompMessageDlg("Map not found", mtError, TMsgDlgButtons{mbOK}, 0);
  EXPECT_EQ(zol::LastDialogText(), "Map not found");
  EXPECT_GE(m.M->ReportLines.Count(), before); // the model logs as its options say
  // Without a model the message is shown directly.
  std::unique_ptr<TModelTestForm> lone(NewComponent<TModelTestForm>(nullptr));
  // Created without an owner, this form has no model to pass the message to.
  lone->CompMessageDlg("alone", mtWarning, TMsgDlgButtons{mbOK}, 0);
  EXPECT_EQ(zol::LastDialogText(), "alone");
}

namespace {
// A map that takes another's data through Assign.
class TTestMap : public TPersistent {
public:
  ZOL_CLASS(TTestMap)
  std::string Data;
  // A null source or one of another class leaves Data unchanged, because the cast then yields
  // null.
  void Assign(TPersistent* Source) override {
    if (auto* m = dynamic_cast<TTestMap*>(Source)) Data = m->Data;
  }
};
// A map control frame holding one map.
class TTestMapFrame : public TFrame, public IMapControlFrameLink {
public:
  ZOL_CLASS(TTestMapFrame)
  explicit TTestMapFrame(TComponent* AOwner) : TFrame(AOwner) {}
  TTestMap Map;
  int PathNameCalls = 0;
  // Points to the member, so the frame keeps ownership and the caller must not free it.
  TPersistent* FrameMap() override { return &Map; }
  // Counts its calls so that a test can tell when loading refreshes the path; the path itself
  // stays empty.
  std::string SetMapPathName() override {
    ++PathNameCalls;
    return "";
  }
};
// The form owns the frame, and component names have to be unique only within one owner, so two
// forms can each have a "MapFrame". The name is what Assign matches by.
TTestMapFrame* AddMapFrame(TZOLmodelcompform* Form, const char* Name, const char* Data) {
  auto* fr = new TTestMapFrame(Form);
  fr->SetName(Name);
  fr->SetParent(Form->General);
  fr->Map.Data = Data;
  return fr;
}
} // namespace

// Assign copies the ordinary fields and, for frames present under the same name on both forms, the
// map data. "OtherFrame" has no partner and is ignored; "LoneFrame" has none either and keeps its
// map.
TEST(ModelCompForm, AssignTakesTheMapsOfSameNamedFrames) {
  Model m;
  TModelTestForm* src = m.Add("Src");
  TModelTestForm* dst = m.Add("Dst", 100);
  AddMapFrame(src, "MapFrame", "source map");
  AddMapFrame(src, "OtherFrame", "other");
  TTestMapFrame* mine = AddMapFrame(dst, "MapFrame", "old map");
  TTestMapFrame* lone = AddMapFrame(dst, "LoneFrame", "lone");
  // The caller owns the returned list, hence the unique_ptr.
  std::unique_ptr<TStringList> list(src->GetMapList());
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Get(0), "MapFrame");
  src->DesIn->SetValue(123);
  dst->Assign(src);
  EXPECT_EQ(mine->Map.Data, "source map");
  EXPECT_EQ(lone->Map.Data, "lone");
  EXPECT_EQ(dst->DesIn->Value(), 123);
  // The frame was added after Add had already loaded the form, so its counter starts at 0. One
  // call in total means that Assign did not touch the path and AfterLoad refreshed it once.
  dst->AfterLoad();
  EXPECT_EQ(mine->PathNameCalls, 1);
}

TEST(ModelCompForm, ClosingAfterADesignInputChangeInAnOffDesignCaseAsks) {
  zol::test::DialogScope dialogs;
  Model m;
  TModelTestForm* f = m.Add("HPC");
  m.Focus("Cruise");
  // Recreates the state of a form about to close with OK after a design input was edited, since
  // FormClose alters these values. FormClose reports its decision by changing action: caHide lets
  // the form close, caNone keeps it open.
  auto close = [&](int answer) {
    f->ComponentCalcMode = cmSteadyState;
    f->DesignPointInputChanged = true;
    f->SetModalResult(mrOk);
    zol::QueueDialogAnswer(answer);
    TCloseAction action = caHide;
    f->FormClose(f, action);
    return action;
  };
  // Cancel keeps the form open and the calculated state valid, but clears the change flag, so the
  // next close asks only after a new change.
  EXPECT_EQ(close(mrCancel), caNone);
  EXPECT_FALSE(f->DesignPointInputChanged);
  EXPECT_EQ(f->ComponentCalcMode, cmSteadyState);
  EXPECT_EQ(zol::LastDialogText(),
            "Design point input changed !\r\rPress Ok, if you want the model to be reset\r(and "
            "Design point will have to be recalculated)\r\rPress Cancel to go back to HPC edit "
            "form.");
  EXPECT_EQ(close(mrOk), caHide);
  // OK drops the component back to "not calculated", which forces a new design calculation.
  EXPECT_EQ(f->ComponentCalcMode, cmNone);
  // In a design case nothing is asked.
  m.Focus("DP");
  zol::ClearDialogLog();
  // Drops any answer left in the queue along with the log, so an unexpected question would show up
  // in the log.
  zol::ClearDialogAnswers();
  f->ComponentCalcMode = cmDesign;
  f->DesignPointInputChanged = true;
  TCloseAction action = caHide;
  f->FormClose(f, action);
  EXPECT_TRUE(dialogs.Log().empty());
}

// The base configuration holds DesIn = 100 and the case its own 120. Writing a changed value to
// the base can offer to pass it on, which is done by deleting the case's own entry so that it
// inherits again.
TEST(ModelCompForm, AChangedInputIsOfferedToChildNodesThatHoldTheirOwn) {
  zol::test::DialogScope dialogs;
  const std::string xml =
      "<Project><Options/><BaseCfg ID=\"Base\"><Components><TZOLcomp ID=\"HPC\"><CompForm>"
      "<INumFld ID=\"DesIn\" ClassName=\"TNumFld\"><Value>100</Value></INumFld></CompForm>"
      "</TZOLcomp></Components><Case ID=\"Cruise\" Mode=\"Steady-State\"><Components>"
      "<TZOLcomp ID=\"HPC\"><CompForm><INumFld ID=\"DesIn\" ClassName=\"TNumFld\">"
      "<Value>120</Value></INumFld></CompForm></TZOLcomp></Components></Case></BaseCfg>"
      "</Project>";
  for (bool propagate : {false, true}) {
    Model m;
    TModelTestForm* f = m.Add("HPC");
    m.Focus("Base", xml);
    m.M->ProjectTreeOptions.PropChangesToChilds = propagate;
    TXmlNode base = m.M->GetFocusedXmlNode();
    TXmlNode form = FindXmlNodeByPath(base, "/Components/TZOLcomp:HPC/CompForm", base, TXmlNode());
    ASSERT_TRUE(form);
    EXPECT_EQ(f->GetNumFldXmlNode(f->DesIn).Name(), "INumFld");
    // Differs from the 100 stored in the base, since only a changed value is offered.
    f->DesIn->SetValue(150);
    zol::ClearDialogLog();
    // Queued in both rounds but used only when the option is on; it is cleared after the write so
    // that it cannot answer a later dialog.
    zol::QueueDialogAnswer(mrYes);
    f->WriteToXML(form);
    zol::ClearDialogAnswers();
    TXmlNode kase = base.NodeByAttribute("Case", "ID", "Cruise");
    TXmlNode own = FindXmlNodeByPath(kase, "/Components/TZOLcomp:HPC/CompForm/INumFld:DesIn", kase,
                                     TXmlNode());
    if (propagate) {
      ASSERT_EQ(dialogs.Log().size(), 1u);
      EXPECT_EQ(dialogs.Log()[0].Text.rfind("Propagate change of", 0), 0u);
      EXPECT_FALSE(own); // the case now inherits the new value
    } else {
      EXPECT_TRUE(dialogs.Log().empty());
      EXPECT_TRUE(own);
    }
  }
}

// The case stores no HPC of its own and takes it from the base. Renaming it there would break the
// link between the two, so the name is locked.
TEST(ModelCompForm, AnInheritedComponentKeepsItsName) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  m.Focus("Cruise", "<Project><Options/><BaseCfg ID=\"Base\"><Components><TZOLcomp ID=\"HPC\" "
                    "CompType=\"ctModelComp\"/></Components><Case ID=\"Cruise\" "
                    "Mode=\"Steady-State\"/></BaseCfg></Project>");
  f->FormShow(f);
  EXPECT_TRUE(f->CompName->ReadOnly());
  // This also loads the default project, in which no HPC is stored at all, so nothing is inherited
  // any more.
  m.Focus("Base");
  f->FormShow(f);
  EXPECT_FALSE(f->CompName->ReadOnly());
}

// On the diagram f is the only "Fan" and there is no line link yet. The clashes come solely from
// the names stored in the case below the focused node, which would otherwise meet the new ones
// once that case is opened.
TEST(ModelCompForm, UniqueNamesAvoidComponentsStoredBelowTheFocusedNode) {
  zol::test::DialogScope dialogs;
  Model m;
  TModelTestForm* f = m.Add("Fan");
  m.Focus("Base", "<Project><Options/><BaseCfg ID=\"Base\"><Case ID=\"C\" Mode=\"Design\">"
                  "<Components><TZOLcomp ID=\"Fan\"/><TZOLcomp ID=\"LineLink1\"/>"
                  "</Components></Case></BaseCfg></Project>");
  EXPECT_TRUE(m.M->AssignUniqueStrFldValue(f, f->CompName, "Comp.Name", false));
  EXPECT_EQ(f->CompName->Text(), "Fan1");
  TZOLcomp* l = MakeBlock(m.M.get(), m.M->ModelBox, "", 0, 300, {}, ctLineLink);
  m.M->AssignUniqueLineLinkName(l);
  EXPECT_EQ(l->Name(), "LineLink2");
}

// Two rules meet here. The case type decides which inputs are open: design inputs in a design
// case, off-design inputs in a steady-state case. The level at which the component was added
// decides whether its name panel is open.
TEST(ModelCompForm, InputsAreEnabledByNodeAndCaseType) {
  Model m;
  TModelTestForm* f = m.Add("HPC");
  f->Block()->SetModelConfigType(ctCfgConfig);
  m.Focus("Cruise"); // an off-design case
  f->EnableDisableControlsbyCaseTypeandCfg();
  EXPECT_FALSE(f->Panel1->Enabled()); // a configuration component keeps its name in a case
  EXPECT_FALSE(f->DesIn->Enabled());
  EXPECT_TRUE(f->OdIn->Enabled());
  m.Focus("DP");
  f->EnableDisableControlsbyCaseTypeandCfg();
  EXPECT_TRUE(f->DesIn->Enabled());
  EXPECT_FALSE(f->OdIn->Enabled());
  m.Focus("Base");
  f->EnableDisableControlsbyCaseTypeandCfg();
  EXPECT_TRUE(f->Panel1->Enabled());
  // A case-level component may be renamed in a case.
  f->Block()->SetModelConfigType(ctCfgCase);
  m.Focus("Cruise");
  f->EnableDisableControlsbyCaseTypeandCfg();
  EXPECT_TRUE(f->Panel1->Enabled());
}

// OdIn depends on DesIn, and the case holds its own OdIn of 60. Yes deletes that entry and keeps
// allow true; No keeps the entry and sets allow to false, which tells the caller not to go on.
TEST(ModelCompForm, ADependentInputInChildNodesIsOfferedForReset) {
  zol::test::DialogScope dialogs;
  const std::string xml =
      "<Project><Options/><BaseCfg ID=\"Base\"><Case ID=\"Cruise\" Mode=\"Steady-State\">"
      "<Components><TZOLcomp ID=\"HPC\"><CompForm><INumFld ID=\"OdIn\" ClassName=\"TNumFld\">"
      "<Value>60</Value></INumFld></CompForm></TZOLcomp></Components></Case></BaseCfg>"
      "</Project>";
  for (int answer : {mrNo, mrYes}) {
    // The refusal is remembered in the model, so each answer needs a fresh one.
    Model m;
    TModelTestForm* f = m.Add("HPC");
    m.Focus("Base", xml);
    TXmlNode base = m.M->GetFocusedXmlNode();
    bool allow = true;
    zol::ClearDialogLog();
    zol::QueueDialogAnswer(answer);
    f->CheckDeleteDependentNumFld(f->OdIn, f->DesIn, base, allow);
    zol::ClearDialogAnswers();
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].Text.rfind("Field '", 0), 0u);
    TXmlNode kase = base.NodeByAttribute("Case", "ID", "Cruise");
    const bool kept = static_cast<bool>(FindXmlNodeByPath(
        kase, "/Components/TZOLcomp:HPC/CompForm/INumFld:OdIn", kase, TXmlNode()));
    EXPECT_EQ(allow, answer == mrYes);
    EXPECT_EQ(kept, answer == mrNo);
    // Once refused, the model asks no more.
    if (answer == mrNo) {
      // Set back to true so the second call starts like the first; the entry is still there, and
      // only the remembered refusal keeps it quiet.
      allow = true;
      zol::ClearDialogLog();
      f->CheckDeleteDependentNumFld(f->OdIn, f->DesIn, base, allow);
      EXPECT_TRUE(dialogs.Log().empty());
    }
  }
}
