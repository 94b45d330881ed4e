// The stored fields of the input controls survive a save and reload of
// their project element, under their own names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/controls/BldCtrlForm.h"
#include "source/model/ModelBuilder.h"

using namespace zol::test;

namespace {

// One form class with the values to store in it, addressed by field name. Check fields are written
// as 1 for ticked, and radio fields as the item index.
struct TStored {
  const char* Class;
  std::vector<std::pair<const char*, double>> Numbers; // number, check, radio fields
  std::vector<std::pair<const char*, const char*>> Texts;
};

// Names under Numbers must be number, check or radio fields, and those under Texts string or combo
// box fields, because the two readers below accept no others.
const TStored Stored[] = {
    {"TLoadCtrlForm",
     {{"Input1", 120},
      {"Input2", 3000},
      {"Input1des", 100},
      {"Input2des", 5000},
      {"Onettrqout", 1},
      {"Onetpwout", 1},
      {"Input2StateOpt", 1}},
     {{"ShaftID", "3"}}},
    {"TBldSchedForm",
     {{"BleedNr", 4}, {"ModelOpt", 1}, {"RGFNBleedOptions", 1}, {"RGFWBleedOptions", 2}},
     {{"ShaftID", "2"}}},
    {"TNozzleCtrlForm", {{"ModelOpt", 1}, {"Input1", 1.1}, {"Input2", 1.7}, {"Oinput2", 1}}, {}},
    {"TBackPressExhCtrlForm", {{"Input1", 95000}}, {}},
    {"TICCtrlForm", {{"Input1", 2.5}, {"Input2", 320}, {"Oinput2", 1}}, {}},
    {"TPropCtrlForm", {{"Input1", 38}, {"Input1des", 35}}, {}},
    {"TPressTempctrlForm", {{"Input1", 3e5}, {"Input2", 400}, {"Oinput2", 1}}, {}},
    {"TValveCtrlForm", {{"Input1", 0.3}}, {}},
    {"TVGControlForm", {{"Input1", -5}, {"Input1des", 2}}, {}},
    {"TPropertyCtrlForm",
     {{"Input1", 0.6}},
     {{"PropCompSelectComboBoxFld", "Ambient Conditions"},
      {"PropCompPropSelectComboBoxFld", "Mach : Double"},
      {"ExpressionFld", "2*1"}}},
};

// Tries each field type in turn. A cast of a null pointer yields null, so a missing component ends
// in the same failure as one of the wrong type. The failure does not stop the test, and the
// remaining fields are still compared.
double NumberOf(TComponent* Form, const char* Name) {
  TComponent* c = Form->FindComponent(Name);
  if (auto* n = dynamic_cast<TNumFld*>(c)) return static_cast<double>(n->Value());
  if (auto* b = dynamic_cast<TCheckFld*>(c)) return b->Checked() ? 1 : 0;
  if (auto* r = dynamic_cast<TRadioGrpFld*>(c)) return r->ItemIndex();
  ADD_FAILURE() << "no number, check or radio field " << Name;
  return -1;
}

std::string TextOf(TComponent* Form, const char* Name) {
  TComponent* c = Form->FindComponent(Name);
  if (auto* s = dynamic_cast<TStringFld*>(c)) return s->Text();
  if (auto* b = dynamic_cast<TComboBoxFld*>(c)) return b->Text();
  ADD_FAILURE() << "no text field " << Name;
  return "";
}

// Tries the model builder first and sets a combo box directly if that refuses. The assertion
// returns from this helper only, so the caller carries on after a failure.
void SetText(TZOLcompform* Form, const char* Name, const char* Text) {
  if (TModelBuilder::SetText(Form, Name, Text)) return;
  auto* b = dynamic_cast<TComboBoxFld*>(Form->FindComponent(Name));
  ASSERT_NE(b, nullptr) << Name;
  b->SetText(Text);
}

TEST(CtrlRoundTrip, StoredFieldsSurviveASaveAndReload) {
  for (const TStored& s : Stored) {
    SCOPED_TRACE(s.Class);
    // The dialog scope and the model are new for each class, so no component or message carries
    // over to the next one.
    DialogScope dialogs;
    TGasioTestModel t;
    TZOLcompform* f = t.Add(s.Class, "Ctrl");
    ASSERT_NE(f, nullptr);
    for (const auto& [name, value] : s.Numbers)
      ASSERT_TRUE(TModelBuilder::Set(f, name, value)) << name;
    for (const auto& [name, text] : s.Texts)
      SetText(f, name, text);
    // Null for every class but the bleed schedule, whose grid needs filling and comparing apart
    // from the named fields.
    auto* bs = dynamic_cast<TBldSchedForm*>(f);
    if (bs) {
      // Two data rows below the heading, hence r + 1 as the row index.
      bs->BldSchedgrid->SetRowCount(3);
      const double rows[2][2] = {{100, 0.01}, {85, 0.03}};
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          bs->BldSchedgrid->SetDValues(c, r + 1, rows[r][c]);
    }
    TXmlDocument doc;
    TXmlNode node = doc.New("CompForm");
    f->WriteToXML(node);

    // A second component of the same class in the same model, so the values compared below must
    // have come through the document.
    TZOLcompform* copy = t.Add(s.Class, "Copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->ReadFromXML(node, true)) << AllMessages();
    for (const auto& [name, value] : s.Numbers)
      EXPECT_DOUBLE_EQ(NumberOf(copy, name), value) << name;
    for (const auto& [name, text] : s.Texts)
      EXPECT_EQ(TextOf(copy, name), text) << name;
    if (bs) {
      auto* g = dynamic_cast<TBldSchedForm*>(copy)->BldSchedgrid;
      // Stops the test if rows are missing, before row 2 is read. That row is the last one
      // written, with 85 and 0.03.
      ASSERT_EQ(g->RowCount(), 3);
      EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(0, 2)), 85);
      EXPECT_DOUBLE_EQ(static_cast<double>(g->DValues(1, 2)), 0.03);
    }
  }
}

} // namespace
