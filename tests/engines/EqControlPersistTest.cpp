// The schedule, engine-quantity, design-point and additional-output controls
// stored in the project document and read back: every field under its key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "TurbojetModel.h"
#include "source/controls/AddOutpValForm.h"
#include "source/controls/DPEqCtrlForm.h"
#include "source/controls/EngineEqCtrls.h"
#include "source/controls/SchedForms.h"

using namespace zol::test;

namespace {

// A field's value as text, whatever its kind.
std::string FieldText(TZOLcompform* F, const std::string& ID) {
  // FindComponent looks the field up by its component name. A null result fails each dynamic_cast
  // in turn, as a kind not tested here does, and ends in the marker text at the bottom, so an ID
  // without a readable field gives a text instead of a crash.
  TComponent* c = F->FindComponent(ID);
  if (auto* n = dynamic_cast<TNumFld*>(c)) return FloatToStr(static_cast<double>(n->Value()));
  if (auto* s = dynamic_cast<TStringFld*>(c)) return s->Text();
  if (auto* k = dynamic_cast<TCheckFld*>(c)) return k->Checked() ? "1" : "0";
  if (auto* r = dynamic_cast<TRadioBtnFld*>(c)) return r->Checked() ? "1" : "0";
  if (auto* b = dynamic_cast<TComboBoxFld*>(c)) return b->Text();
  // The index stands for the choice, not its caption: ModelOpt set to item 2 gives "2".
  if (auto* g = dynamic_cast<TRadioGrpFld*>(c)) return std::to_string(g->ItemIndex());
  return "<no field " + ID + ">";
}

// One row of the test. Set is applied to the first form only; the form read back gets nothing but
// what the stored node carries.
struct TPersistCase {
  const char* Class;
  // Sets fields away from their defaults.
  std::function<void(TZOLcompform*)> Set;
  // These are component names, looked up on both forms by FieldText.
  std::vector<std::string> Fields; // the keys whose values must come back
};

} // namespace

TEST(EqControlPersist, FieldsComeBackUnderTheirKeys) {
  // Shared by the four schedule classes below. The static_cast is unchecked, so a class may use
  // this setter only if it derives from TSchedEqCtrlForm.
  auto sched = [](TZOLcompform* f) {
    auto* s = static_cast<TSchedEqCtrlForm*>(f);
    s->SchedCompPropRadioBtnFld->SetChecked(true);
    // Filled in although the component property button is chosen, so the selection belonging to
    // the other button is compared after reading as well.
    s->SchedParSelectComboBoxFld->SetText("Tt4");
    s->SchedCompSelectComboBoxFld->SetText("Inlet");
    s->SchedCompPropSelectComboBoxFld->SetText("SFeta : Double");
    s->SchedCompDesPropSelectComboBoxFld->SetText("Wdes : Double");
    // This check box and the next get opposite values, "1" and "0" as text, so a mix-up of their
    // two keys would show.
    s->NoErrorCheckFld->SetChecked(true);
    s->MakePropStateCheckFld->SetChecked(false);
    s->ExpressionFld->SetText("N1/100");
  };
  // SchedOutParRadioBtnFld is not set by the setter; it is compared in whatever state the form
  // leaves it once the other button is checked.
  const std::vector<std::string> schedFields = {"SchedOutParRadioBtnFld",
                                                "SchedCompPropRadioBtnFld",
                                                "SchedParSelectComboBoxFld",
                                                "SchedCompSelectComboBoxFld",
                                                "SchedCompPropSelectComboBoxFld",
                                                "SchedCompDesPropSelectComboBoxFld",
                                                "MakePropStateCheckFld",
                                                "NoErrorCheckFld",
                                                "ExpressionFld"};
  // Each row stands alone, since the loop below builds a new model for it. A new control class
  // needs its class name, a setter that casts to its own type, and the fields to compare.
  const TPersistCase cases[] = {
      {"TSchedEqCtrlForm", sched, schedFields},
      {"TEqSchedForm", sched, schedFields},
      {"TMapSchedForm", sched, schedFields},
      {"TTable1DSchedForm", sched, schedFields},
      {"TRotorSpeedCtrlForm",
       [](TZOLcompform* f) {
         auto* r = static_cast<TRotorSpeedCtrlForm*>(f);
         r->ShaftID->SetText("2");
         r->ModelOpt->SetItemIndex(2);
         r->Input1->SetValue(95);
       },
       {"ShaftID", "ModelOpt", "Input1"}},
      {"TThrustCtrlForm",
       [](TZOLcompform* f) { static_cast<TEqCtrlForm*>(f)->Input1->SetValue(40e3); },
       {"Input1"}},
      {"TEPRCtrlForm",
       [](TZOLcompform* f) {
         auto* p = static_cast<TEPRCtrlForm*>(f);
         p->PinletComboBox->SetText("Pt2");
         p->PexhaustComboBox->SetText("Pt5");
         p->Input1->SetValue(2.5);
       },
       {"PinletComboBox", "PexhaustComboBox", "Input1"}},
      {"TDPEqCtrlForm",
       [](TZOLcompform* f) {
         auto* d = static_cast<TDPEqCtrlForm*>(f);
         d->SchedCompPropRadioBtnFld->SetChecked(true);
         d->SchedCompSelectComboBoxFld->SetText("Combustor");
         d->SchedCompPropSelectComboBoxFld->SetText("Texitdes : Double");
         d->StateCompSelectComboBoxFld->SetText("Inlet");
         d->StateCompPropSelectComboBoxFld->SetText("Wdes : Double");
         // The initial, lowest and highest value are all different and in order (60 < 70 < 90), so
         // one stored under another's key cannot pass unnoticed.
         d->PropInitNumFld->SetValue(70);
         d->PropMinNumFld->SetValue(60);
         d->PropMaxNumFld->SetValue(90);
         d->Oschedval->SetChecked(true);
         d->ExpressionFld->SetText("1300");
       },
       {"SchedOutParRadioBtnFld", "SchedCompPropRadioBtnFld", "SchedCompSelectComboBoxFld",
        "SchedCompPropSelectComboBoxFld", "StateCompSelectComboBoxFld",
        "StateCompPropSelectComboBoxFld", "PropInitNumFld", "PropMinNumFld", "PropMaxNumFld",
        "Oschedval", "ExpressionFld"}},
      {"TAddOutpValForm",
       [](TZOLcompform* f) {
         auto* a = static_cast<TAddOutpValForm*>(f);
         a->OutpParamNameStringFld->SetText("MySFC");
         a->FormatStringFld->SetText("0.0000");
         a->CommentUnitStringFld->SetText("kg/(N h)");
         // Opposite values again, so that these two similarly named boxes cannot be exchanged
         // without a difference.
         a->ODesInput1->SetChecked(true);
         a->Oinput1->SetChecked(false);
         a->ExpressionFld->SetText("WF/FN");
       },
       {"OutpParamNameStringFld", "FormatStringFld", "CommentUnitStringFld", "ODesInput1",
        "Oinput1", "ExpressionFld"}},
  };
  DialogScope dialogs;
  for (const TPersistCase& c : cases) {
    SCOPED_TRACE(c.Class);
    // The original and its copy live in the same model under different names, and no control of an
    // earlier row is present.
    TTurbojetModel e;
    TZOLcompform* f = e.Add(c.Class, "Ctrl");
    ASSERT_NE(f, nullptr);
    // The fields must be set before WriteToXML, which stores the form as it stands at that moment.
    c.Set(f);
    TXmlDocument doc;
    // The document stays in scope until the copy has read the node, so the node is used only while
    // its document exists.
    TXmlNode node = doc.New("CompForm");
    f->WriteToXML(node);
    // Created after the original was written and never passed to Set, so a value away from the
    // default can reach it only through the node.
    TZOLcompform* copy = e.Add(c.Class, "Copy");
    ASSERT_NE(copy, nullptr);
    // A failed read ends the whole test here, later rows included, as comparing the fields would
    // then say nothing more.
    ASSERT_TRUE(copy->ReadFromXML(node, true));
    // The expected text comes from the original form, not from the literals in the setter. For the
    // rotor speed row that means "2", "2" and "95" on both sides; the ID in the message names the
    // field that differs.
    for (const std::string& id : c.Fields)
      EXPECT_EQ(FieldText(copy, id), FieldText(f, id)) << id;
  }
}
