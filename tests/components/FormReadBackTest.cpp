// Reading a component form's fields from a project: the combustor's form
// (numbers, checks, texts, radio groups, combo boxes, grids, fields in
// frames) read from the turbojet sample holds in every field what the file
// stores, in the order the form declares, whatever the case of the stored
// names or the order of their elements; what the form cannot use is dropped
// and the rest still read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/XmlDoc.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"

using namespace zol::test;

namespace {

// One field as the form holds it: its name (with its frame's), class, shown
// value and the element it writes.
struct TFieldState {
  std::string Name, Class, Text, Xml;
  bool operator==(const TFieldState&) const = default;
};

void AddState(std::vector<TFieldState>& States, const std::string& Prefix, TComponent* c) {
  auto* f = dynamic_cast<INumFld*>(c);
  if (!f) return;
  TXmlDocument doc;
  TXmlNode node = doc.New("Form");
  WriteFldToXmlNode(node, c, Prefix);
  States.push_back({Prefix + c->Name(), c->ClassName(), f->GetValueText(), node.WriteToString()});
}

// Every field of the form, in component order, those of its frames where
// the frame stands.
std::vector<TFieldState> FieldStates(TFieldForm* Form) {
  std::vector<TFieldState> states;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* c = Form->Components(i);
    if (auto* frame = dynamic_cast<TCustomFrame*>(c)) {
      for (int j = 0; j < frame->ComponentCount(); ++j)
        AddState(states, frame->Name() + ".", frame->Components(j));
    } else {
      AddState(states, "", c);
    }
  }
  return states;
}

// The field an element names, found by a plain scan ("Frame.Name" inside
// the frame).
TComponent* FieldOf(TFieldForm* Form, const std::string& Id) {
  auto scan = [](TComponent* Owner, const std::string& Name) -> TComponent* {
    for (int i = 0; i < Owner->ComponentCount(); ++i)
      if (Owner->Components(i)->Name() == Name) return Owner->Components(i);
    return nullptr;
  };
  const size_t dot = Id.find('.');
  if (dot == std::string::npos) return scan(Form, Id);
  TComponent* frame = scan(Form, Id.substr(0, dot));
  return frame ? scan(frame, Id.substr(dot + 1)) : nullptr;
}

class FormReadBack : public ::testing::Test {
protected:
  DialogScope dialogs;
  TXmlDocument project;
  TXmlNode stored;

  void SetUp() override {
    project.ReadFromString(ReadFileBytes(DataFile("../../examples/turbojet.mxl")));
    TXmlNode comps = project.Root().FindNode("BaseCfg/Components");
    ASSERT_TRUE(comps);
    TXmlNode comp = comps.NodeByAttribute("TZOLcomp", "ID", "Combustor");
    ASSERT_TRUE(comp);
    stored = comp.NodeByName("CompForm");
    ASSERT_TRUE(stored);
  }

  // The fields of a combustor form that read the stored element as it is.
  void StoredStates(std::vector<TFieldState>& Out) {
    TGasioTestModel t;
    auto* plain = dynamic_cast<TFieldForm*>(t.Add("TCombustor", "Combustor"));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->ReadFromXML(stored, false));
    Out = FieldStates(plain);
  }

  // The stored element copied into Doc, changed by Change.
  template <class F> TXmlNode Variant(TXmlDocument& Doc, F&& Change) {
    Doc.ReadFromString(stored.WriteToString());
    TXmlNode node = Doc.Root();
    Change(node);
    return node;
  }
};

} // namespace

TEST_F(FormReadBack, EveryFieldHoldsWhatTheFileStores) {
  TGasioTestModel t;
  auto* form = dynamic_cast<TFieldForm*>(t.Add("TCombustor", "Combustor"));
  ASSERT_NE(form, nullptr);
  const std::string before = stored.WriteToString();
  ASSERT_TRUE(form->ReadFromXML(stored, false));
  EXPECT_EQ(form->ReadResultCode, rrcOk);
  EXPECT_FALSE(form->VersionUpdated);
  EXPECT_EQ(stored.WriteToString(), before);

  // Many kinds of field, each reading its element.
  std::vector<std::string> kinds;
  const std::vector<TXmlNode> elements = stored.ChildrenByName("INumFld");
  ASSERT_GT(elements.size(), 100u);
  for (const TXmlNode& el : elements) {
    const std::string id = el.AttributeByName("ID");
    TComponent* c = FieldOf(form, id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->ClassName(), el.AttributeByName("ClassName")) << id;
    auto* f = dynamic_cast<INumFld*>(c);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_FALSE(f->XmlValueChanged(el)) << id << " shows " << f->GetValueText();
    if (std::find(kinds.begin(), kinds.end(), c->ClassName()) == kinds.end())
      kinds.push_back(c->ClassName());
  }
  for (const char* kind : {"TNumFld", "TCheckFld", "TStringFld", "TRadioGrpFld", "TNumGrid"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;

  // Written back into the element it came from, nothing changes.
  form->WriteToXML(stored);
  EXPECT_EQ(stored.WriteToString(), before);
}

TEST_F(FormReadBack, NamesInAnyCaseAndElementsInAnyOrderGiveTheSameFields) {
  std::vector<TFieldState> expected;
  ASSERT_NO_FATAL_FAILURE(StoredStates(expected));
  ASSERT_GT(expected.size(), 100u);

  struct Case {
    const char* What;
    void (*Change)(TXmlNode&);
  } cases[] = {
      {"names in upper case",
       [](TXmlNode& n) {
         for (TXmlNode el : n.ChildrenByName("INumFld")) {
           std::string id = el.AttributeByName("ID");
           for (char& ch : id)
             ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
           el.SetAttribute("ID", id);
         }
       }},
      {"elements in reverse order",
       [](TXmlNode& n) {
         std::vector<TXmlNode> els = n.ChildrenByName("INumFld");
         for (auto it = els.rbegin(); it != els.rend(); ++it)
           n.MoveChildToEnd(*it);
       }},
  };
  for (const Case& c : cases) {
    TXmlDocument doc;
    TXmlNode node = Variant(doc, c.Change);
    TGasioTestModel other;
    auto* form = dynamic_cast<TFieldForm*>(other.Add("TCombustor", "Combustor"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->ReadFromXML(node, false)) << c.What;
    EXPECT_EQ(form->ReadResultCode, rrcOk) << c.What;
    const std::vector<TFieldState> got = FieldStates(form);
    ASSERT_EQ(got.size(), expected.size()) << c.What;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], expected[i]) << c.What << ": " << expected[i].Name;
  }
}

TEST_F(FormReadBack, WhatTheFormCannotUseIsDroppedAndTheRestRead) {
  std::vector<TFieldState> expected;
  ASSERT_NO_FATAL_FAILURE(StoredStates(expected));

  struct Case {
    const char* Id;
    const char* Class;
    TReadResultCode Code;
  } cases[] = {{"NoSuchField", "TNumFld", rrcUnknownComp},
               {"Texitdes", "TCheckFld", rrcClassMisMatch},
               {"Texitdes", "TNoSuchFieldClass", rrcUnknownClass}};
  for (const Case& c : cases) {
    TXmlDocument doc;
    TXmlNode node = Variant(doc, [&](TXmlNode& n) {
      TXmlNode el = n.NodeInsert(3, "INumFld");
      el.SetAttribute("ID", c.Id);
      el.SetAttribute("ClassName", c.Class);
      el.NodeNew("Value").SetValue("1");
    });
    const size_t count = node.ChildrenByName("INumFld").size();
    TGasioTestModel other;
    auto* form = dynamic_cast<TFieldForm*>(other.Add("TCombustor", "Combustor"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->ReadFromXML(node, false)) << c.Id << " " << c.Class;
    EXPECT_EQ(form->ReadResultCode, c.Code) << c.Id << " " << c.Class;
    EXPECT_TRUE(form->VersionUpdated);
    EXPECT_EQ(node.ChildrenByName("INumFld").size(), count - 1) << c.Id << " " << c.Class;
    EXPECT_EQ(FieldStates(form), expected) << c.Id << " " << c.Class;
  }
}
