// Input fields: design value, snapshot, restore and OK; the binary stream and
// field XML round trips of every class; and the per-class rules of reading,
// comparing and describing stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "vcl/NumFlds.h"

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// ---- helpers ----------------------------------------------------------------------------

// The field's element written into a fresh document, as document text.
std::string WriteXml(INumFld* f) {
  TXmlDocument doc;
  TXmlNode el = doc.New("CompForm").NodeNew("INumFld");
  f->WriteToXML(el);
  return doc.WriteToString(false);
}

// Reads a field from the element of document text made by WriteXml.
void ReadXml(INumFld* f, const std::string& text) {
  TXmlDocument doc;
  doc.ReadFromString(text);
  f->ReadFromXML(doc.Root().NodeByName("INumFld"));
}

// A document holding one "INumFld" element with the given inner XML.
struct XmlElement {
  explicit XmlElement(const std::string& inner) {
    doc.ReadFromString("<CompForm><INumFld>" + inner + "</INumFld></CompForm>");
    node = doc.Root().NodeByName("INumFld");
  }
  TXmlDocument doc;
  TXmlNode node;
};

std::vector<uint8_t> StreamBytes(TMemoryStream& s) {
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
}

// How the generic tests drive one field class.
struct FieldKind {
  const char* className;
  std::function<void(TComponent*)> prepare; // items, ranges
  std::function<void(TComponent*)> setA, setB;
  std::function<std::string(TComponent*)> state;
  std::function<bool&(TComponent*)> changedAfterOK;
};

template <typename T> T* As(TComponent* c) {
  return dynamic_cast<T*>(c);
}
template <typename T> std::function<bool&(TComponent*)> ChangedFlag() {
  return [](TComponent* c) -> bool& { return As<T>(c)->ChangedAfterOK; };
}
void ThreeItems(TStrings* items, const char* a, const char* b, const char* c) {
  items->Clear();
  items->Add(a);
  items->Add(b);
  items->Add(c);
}

std::vector<FieldKind> Kinds() {
  return {
      {"TStringFld", nullptr, [](TComponent* c) { As<TStringFld>(c)->SetText("alpha"); },
       [](TComponent* c) { As<TStringFld>(c)->SetText("beta <&> \"x\""); },
       [](TComponent* c) { return As<TStringFld>(c)->Text(); }, ChangedFlag<TStringFld>()},
      {"TMemoFld", nullptr, [](TComponent* c) { As<TMemoFld>(c)->Lines()->SetText("one\r\ntwo"); },
       [](TComponent* c) { As<TMemoFld>(c)->Lines()->SetText("first line\r\n\r\nthird ü"); },
       [](TComponent* c) { return As<TMemoFld>(c)->Lines()->Text(); }, ChangedFlag<TMemoFld>()},
      {"TCheckFld", nullptr, [](TComponent* c) { As<TCheckFld>(c)->SetChecked(false); },
       [](TComponent* c) { As<TCheckFld>(c)->SetChecked(true); },
       [](TComponent* c) { return IntToStr(As<TCheckFld>(c)->State()); }, ChangedFlag<TCheckFld>()},
      {"TRadioBtnFld", nullptr, [](TComponent* c) { As<TRadioBtnFld>(c)->SetChecked(false); },
       [](TComponent* c) { As<TRadioBtnFld>(c)->SetChecked(true); },
       [](TComponent* c) { return std::string(As<TRadioBtnFld>(c)->Checked() ? "1" : "0"); },
       ChangedFlag<TRadioBtnFld>()},
      {"TRadioGrpFld",
       [](TComponent* c) { ThreeItems(As<TRadioGrpFld>(c)->Items(), "a", "b", "c"); },
       [](TComponent* c) { As<TRadioGrpFld>(c)->SetItemIndex(0); },
       [](TComponent* c) { As<TRadioGrpFld>(c)->SetItemIndex(2); },
       [](TComponent* c) { return IntToStr(As<TRadioGrpFld>(c)->ItemIndex()); },
       ChangedFlag<TRadioGrpFld>()},
      {"TCheckListBoxFld",
       [](TComponent* c) {
         As<TCheckListBoxFld>(c)->AllowGrayed = true;
         ThreeItems(As<TCheckListBoxFld>(c)->Items(), "HP spool", "LP spool", "Fan");
       },
       [](TComponent* c) {
         for (int i = 0; i < 3; ++i)
           As<TCheckListBoxFld>(c)->SetState(i, cbUnchecked);
       },
       [](TComponent* c) {
         As<TCheckListBoxFld>(c)->SetState(0, cbChecked);
         As<TCheckListBoxFld>(c)->SetState(1, cbGrayed);
       },
       [](TComponent* c) {
         std::string s;
         for (int i = 0; i < As<TCheckListBoxFld>(c)->Count(); ++i)
           s += IntToStr(As<TCheckListBoxFld>(c)->State(i));
         return s;
       },
       ChangedFlag<TCheckListBoxFld>()},
      {"TComboBoxFld",
       [](TComponent* c) {
         As<TComboBoxFld>(c)->SetStyle(csDropDownList);
         ThreeItems(As<TComboBoxFld>(c)->Items(), "x", "y", "z");
       },
       [](TComponent* c) { As<TComboBoxFld>(c)->SetItemIndex(0); },
       [](TComponent* c) { As<TComboBoxFld>(c)->SetItemIndex(2); },
       [](TComponent* c) {
         return IntToStr(As<TComboBoxFld>(c)->ItemIndex()) + "|" + As<TComboBoxFld>(c)->Text();
       },
       ChangedFlag<TComboBoxFld>()},
      {"TDateTimePickerFld", nullptr,
       [](TComponent* c) { As<TDateTimePickerFld>(c)->SetDateTime(EncodeDate(2020, 1, 2)); },
       [](TComponent* c) {
         As<TDateTimePickerFld>(c)->SetDateTime(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 8));
       },
       [](TComponent* c) { return FloatToStr(As<TDateTimePickerFld>(c)->DateTime()); },
       ChangedFlag<TDateTimePickerFld>()},
      {"TNumFld",
       [](TComponent* c) {
         As<TNumFld>(c)->SetParType(ptPress);
         As<TNumFld>(c)->SetMax(1e7);
       },
       [](TComponent* c) { As<TNumFld>(c)->SetValue(100000); },
       [](TComponent* c) { As<TNumFld>(c)->SetValue(250000); },
       [](TComponent* c) {
         return As<TNumFld>(c)->Text() + "|" + FloatToStr(As<TNumFld>(c)->Value());
       },
       ChangedFlag<TNumFld>()},
  };
}

class FieldsTest : public ::testing::TestWithParam<FieldKind> {
protected:
  void SetUp() override {
    form = NewComponent<TForm>(nullptr);
    form->SetName("Owner");
  }
  void TearDown() override { delete form; }
  // A field of the kind's class, created by class name as readers do.
  TComponent* Make(const std::string& name = "Fld") {
    TComponent* c = CreateByClassName(GetParam().className, form);
    c->SetName(name);
    // Each on a panel of its own: radio buttons uncheck their siblings.
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    if (auto* ctl = dynamic_cast<TControl*>(c)) ctl->SetParent(panel);
    if (GetParam().prepare) GetParam().prepare(c);
    return c;
  }
  static INumFld* Fld(TComponent* c) { return dynamic_cast<INumFld*>(c); }

  zol::test::DialogScope dialogs;
  TForm* form = nullptr;
};

std::string KindName(const ::testing::TestParamInfo<FieldKind>& info) {
  return info.param.className;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, FieldsTest, ::testing::ValuesIn(Kinds()), KindName);

TEST_P(FieldsTest, IsRegisteredAndIsAField) {
  TComponent* c = Make();
  EXPECT_EQ(c->ClassName(), GetParam().className);
  EXPECT_NE(Fld(c), nullptr);
}

TEST_P(FieldsTest, SnapshotRestoreAndOk) {
  const FieldKind& k = GetParam();
  TComponent* c = Make();
  INumFld* f = Fld(c);
  k.setA(c);
  const std::string a = k.state(c);
  f->SetCopyValue();
  EXPECT_FALSE(f->HasChanged());
  k.setB(c);
  ASSERT_NE(k.state(c), a);
  EXPECT_TRUE(f->HasChanged());
  // Cancel brings the snapshot back.
  f->RestoreCopyValue();
  EXPECT_EQ(k.state(c), a);
  EXPECT_FALSE(f->HasChanged());
  // OK marks a changed field and never refuses.
  EXPECT_TRUE(f->OkChanges());
  EXPECT_FALSE(k.changedAfterOK(c));
  f->SetCopyValue();
  k.setB(c);
  EXPECT_TRUE(f->OkChanges());
  EXPECT_TRUE(k.changedAfterOK(c));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_P(FieldsTest, DesignValueComesBack) {
  const FieldKind& k = GetParam();
  TComponent* c = Make();
  k.setA(c);
  const std::string a = k.state(c);
  Fld(c)->SetFormCreateVal();
  k.setB(c);
  Fld(c)->ResetToFormCreateVal();
  EXPECT_EQ(k.state(c), a);
}

TEST_P(FieldsTest, XmlRoundTrip) {
  const FieldKind& k = GetParam();
  TComponent* src = Make("Src");
  k.setB(src);
  const std::string text = WriteXml(Fld(src));

  TComponent* dst = Make("Dst");
  k.setA(dst);
  k.changedAfterOK(dst) = true;
  int afterRead = 0;
  if (auto* n = dynamic_cast<TNumFld*>(dst)) n->OnAfterRead = [&](TObject*) { ++afterRead; };
  ReadXml(Fld(dst), text);
  EXPECT_EQ(k.state(dst), k.state(src)) << text;
  EXPECT_FALSE(k.changedAfterOK(dst));
  if (dynamic_cast<TNumFld*>(dst)) {
    EXPECT_EQ(afterRead, 1);
  }

  // The element read back holds what the field holds; a change shows.
  TXmlDocument doc;
  doc.ReadFromString(text);
  TXmlNode el = doc.Root().NodeByName("INumFld");
  EXPECT_FALSE(Fld(dst)->XmlValueChanged(el));
  k.setA(dst);
  EXPECT_TRUE(Fld(dst)->XmlValueChanged(el));
  EXPECT_NE(Fld(dst)->GetXMLValueText(el), NoValueText);
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_P(FieldsTest, StreamRoundTripTakesASnapshot) {
  const FieldKind& k = GetParam();
  TComponent* src = Make("Src");
  k.setB(src);
  TMemoryStream s;
  TWriter w(&s);
  Fld(src)->WritetoStream(&w);
  w.WriteString("after"); // the next value of the stream
  const int64_t end = s.Size();

  TComponent* dst = Make("Dst");
  k.setA(dst);
  k.changedAfterOK(dst) = true;
  s.SetPosition(0);
  TReader r(&s);
  Fld(dst)->ReadfromStream(&r);
  EXPECT_EQ(k.state(dst), k.state(src));
  EXPECT_FALSE(k.changedAfterOK(dst));
  EXPECT_FALSE(Fld(dst)->HasChanged()); // the snapshot was taken
  EXPECT_EQ(r.ReadString(), "after");
  EXPECT_EQ(s.Position(), end);

  // Skipping reads exactly the same bytes and applies nothing.
  TComponent* other = Make("Other");
  k.setA(other);
  const std::string before = k.state(other);
  s.SetPosition(0);
  Fld(other)->SkipfromStream(&r);
  EXPECT_EQ(r.ReadString(), "after");
  EXPECT_EQ(k.state(other), before);
}

TEST_P(FieldsTest, VisibilityAndEnabledStatePersistOnlyWhenAsked) {
  const FieldKind& k = GetParam();
  TComponent* src = Make("Src");
  k.setB(src);
  auto* ctl = dynamic_cast<TControl*>(src);
  ctl->SetVisible(false);
  ctl->SetEnabled(false);
  TMemoryStream s;
  TWriter w(&s);
  Fld(src)->WritetoStream(&w);
  const bool memo = std::string(k.className) == "TMemoFld";

  for (bool apply : {false, true}) {
    TComponent* dst = Make(apply ? "Applied" : "Ignored");
    auto* d = dynamic_cast<TControl*>(dst);
    if (apply) {
      if (auto* n = dynamic_cast<TNumFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TStringFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TMemoFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TCheckFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TRadioBtnFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TRadioGrpFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TCheckListBoxFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TComboBoxFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
      if (auto* n = dynamic_cast<TDateTimePickerFld*>(dst)) n->SetStreamReadVisibleandEnabled(true);
    }
    s.SetPosition(0);
    TReader r(&s);
    Fld(dst)->ReadfromStream(&r);
    EXPECT_EQ(s.Position(), s.Size());
    const bool applied = apply && !memo; // a memo's stream has no such Booleans
    EXPECT_EQ(d->Visible(), !applied);
    EXPECT_EQ(d->Enabled(), !applied);
  }
}

// ---- binary values ------------------------------------------------------------------------------

TEST(FieldStreamValues, LayoutOfEachClass) {
  TForm* form = NewComponent<TForm>(nullptr);
  auto bytes = [](INumFld* f) {
    TMemoryStream s;
    TWriter w(&s);
    f->WritetoStream(&w);
    return StreamBytes(s);
  };
  auto* str = new TStringFld(form);
  str->SetText("ab");
  EXPECT_EQ(bytes(str), (std::vector<uint8_t>{vaString, 2, 'a', 'b', vaTrue, vaTrue}));
  auto* memo = new TMemoFld(form);
  memo->Lines()->SetText("x\r\ny");
  EXPECT_EQ(bytes(memo), (std::vector<uint8_t>{vaInt8, 2, vaString, 1, 'x', vaString, 1, 'y'}));
  auto* check = new TCheckFld(form);
  check->SetChecked(true);
  check->SetEnabled(false);
  EXPECT_EQ(bytes(check), (std::vector<uint8_t>{vaTrue, vaTrue, vaFalse}));
  auto* list = new TCheckListBoxFld(form);
  ThreeItems(list->Items(), "a", "b", "c");
  list->SetState(2, cbGrayed);
  EXPECT_EQ(bytes(list),
            (std::vector<uint8_t>{vaInt8, 3, vaInt8, 0, vaInt8, 0, vaInt8, 2, vaTrue, vaTrue}));
  auto* combo = new TComboBoxFld(form);
  ThreeItems(combo->Items(), "a", "b", "c");
  combo->SetItemIndex(1);
  EXPECT_EQ(bytes(combo), (std::vector<uint8_t>{vaInt8, 1, vaString, 1, 'b', vaTrue, vaTrue}));
  auto* radio = new TRadioBtnFld(form);
  radio->SetVisible(false);
  EXPECT_EQ(bytes(radio), (std::vector<uint8_t>{vaFalse, vaFalse, vaTrue}));
  auto* group = new TRadioGrpFld(form);
  ThreeItems(group->Items(), "a", "b", "c");
  group->SetItemIndex(2);
  EXPECT_EQ(bytes(group), (std::vector<uint8_t>{vaInt8, 2, vaTrue, vaTrue}));
  auto* num = new TNumFld(form);
  num->SetMax(10);
  num->SetValue(1.5L);
  std::vector<uint8_t> b = bytes(num);
  ASSERT_EQ(b.size(), 13u);
  EXPECT_EQ(b[0], vaExtended);
  EXPECT_EQ(BytesToExtended(&b[1]), 1.5L);
  EXPECT_EQ(b[11], vaTrue);
  EXPECT_EQ(b[12], vaTrue);
  auto* date = new TDateTimePickerFld(form);
  date->SetDateTime(45000.25);
  b = bytes(date);
  ASSERT_EQ(b.size(), 13u);
  EXPECT_EQ(b[0], vaExtended);
  EXPECT_EQ(BytesToExtended(&b[1]), 45000.25L);
  delete form;
}

TEST(FieldXmlValues, ChildrenOfEachClass) {
  // What each class writes into its element, as stored files hold it.
  TForm* form = NewComponent<TForm>(nullptr);
  auto xml = [](INumFld* f) {
    TXmlDocument doc;
    TXmlNode el = doc.New("CompForm").NodeNew("INumFld");
    f->WriteToXML(el);
    return el.WriteToString();
  };
  auto* str = new TStringFld(form);
  str->SetText("a<b");
  EXPECT_EQ(xml(str), "<INumFld><Value>a&lt;b</Value></INumFld>");
  auto* memo = new TMemoFld(form);
  memo->Lines()->SetText("x\r\ny");
  EXPECT_EQ(xml(memo), "<INumFld><Value>x\r\ny</Value></INumFld>");
  auto* check = new TCheckFld(form);
  check->SetChecked(true);
  EXPECT_EQ(xml(check), "<INumFld><Value>True</Value></INumFld>");
  auto* radio = new TRadioBtnFld(form);
  EXPECT_EQ(xml(radio), "<INumFld><Value>False</Value></INumFld>");
  auto* group = new TRadioGrpFld(form);
  ThreeItems(group->Items(), "a", "b", "c");
  group->SetItemIndex(1);
  EXPECT_EQ(xml(group), "<INumFld><ItemIndex>1</ItemIndex></INumFld>");
  auto* list = new TCheckListBoxFld(form);
  list->AllowGrayed = true;
  ThreeItems(list->Items(), "a", "b", "c");
  list->SetState(1, cbChecked);
  list->SetState(2, cbGrayed);
  EXPECT_EQ(xml(list), "<INumFld NoMSND=\"\"><Items><Item Caption=\"a\">cbUnchecked</Item>"
                       "<Item Caption=\"b\">cbChecked</Item><Item Caption=\"c\">cbGrayed</Item>"
                       "</Items></INumFld>");
  auto* combo = new TComboBoxFld(form);
  ThreeItems(combo->Items(), "a", "b", "c");
  combo->SetItemIndex(-1);
  combo->SetText("typed");
  EXPECT_EQ(xml(combo), "<INumFld><ItemIndex>-1</ItemIndex><Text>typed</Text></INumFld>");
  auto* date = new TDateTimePickerFld(form);
  date->SetDateTime(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 8));
  EXPECT_EQ(xml(date), "<INumFld><Value>2021-03-04T05:06:07.008Z</Value></INumFld>");
  auto* num = new TNumFld(form);
  num->SetMax(10);
  num->SetValue(1.5L);
  EXPECT_EQ(xml(num), "<INumFld><Value>1.5</Value></INumFld>");
  delete form;
}

// ---- per-class rules
// -------------------------------------------------------------------------------

class FieldRules : public ::testing::Test {
protected:
  void SetUp() override {
    form = NewComponent<TForm>(nullptr);
    form->SetName("Owner");
  }
  void TearDown() override { delete form; }
  template <typename T> T* Make(const std::string& name = "Fld") {
    T* f = new T(form);
    f->SetName(name);
    f->SetParent(form);
    return f;
  }
  zol::test::DialogScope dialogs;
  TForm* form = nullptr;
};

TEST_F(FieldRules, XmlBooleansReadFromTheirFirstCharacter) {
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case& c : {Case{"True", true}, Case{"false", false}, Case{"1", true}, Case{"0", false},
                        Case{"Yes", true}, Case{"no", false}, Case{"T", true}, Case{"f", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XmlTextToBool(c.text), c.value);
  }
  for (const char* bad : {"maybe", "", " True", "2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(XmlTextToBool(bad), EConvertError);
  }
  auto* check = Make<TCheckFld>();
  XmlElement el("<Value>perhaps</Value>");
  try {
    check->ReadFromXML(el.node);
    FAIL() << "no error";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot convert value to bool");
  }
  EXPECT_TRUE(check->XmlValueChanged(el.node)); // unreadable counts as different
  EXPECT_EQ(check->GetXMLValueText(el.node), NoValueText);
}

TEST_F(FieldRules, MissingValueChildLeavesTheFieldAndReportsChangedAfterOk) {
  auto* s = Make<TStringFld>();
  s->SetText("kept");
  XmlElement el("<Other>1</Other>");
  s->ReadFromXML(el.node);
  EXPECT_EQ(s->Text(), "kept");
  EXPECT_EQ(s->GetXMLValueText(el.node), NoValueText);
  s->ChangedAfterOK = false;
  EXPECT_FALSE(s->XmlValueChanged(el.node));
  s->ChangedAfterOK = true;
  EXPECT_TRUE(s->XmlValueChanged(el.node));
  auto* r = Make<TRadioGrpFld>("R");
  r->ChangedAfterOK = true;
  EXPECT_TRUE(r->XmlValueChanged(el.node));
}

TEST_F(FieldRules, TextsOfBlanksSurviveTheDocumentText) {
  auto* s = Make<TStringFld>("S");
  s->SetText("   ");
  auto* c = Make<TComboBoxFld>("C");
  c->SetText(" ");
  const std::string sText = WriteXml(s), cText = WriteXml(c);
  s->SetText("other");
  c->SetText("other");
  ReadXml(s, sText);
  ReadXml(c, cText);
  EXPECT_EQ(s->Text(), "   ");
  EXPECT_EQ(c->Text(), " ");
}

TEST_F(FieldRules, WriteEventsAndFlags) {
  auto* s = Make<TStringFld>();
  s->SetText("new");
  XmlElement el("<Value>old</Value>");
  int changed = 0, written = 0;
  s->AssignXmlWriteValueChanged([&](TObject*, TXmlNode n) {
    // Called before anything is written.
    if (++changed == 1) {
      EXPECT_EQ(n.ReadString("Value"), "old");
    }
  });
  s->OnAfterXMLWrite = [&](TObject*, TXmlNode n) {
    ++written;
    EXPECT_EQ(n.ReadString("Value"), "new");
  };
  s->WriteToXML(el.node);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(written, 1);
  // Unchanged: no call, unless enforced once.
  s->WriteToXML(el.node);
  EXPECT_EQ(changed, 1);
  s->SetEnforceXMLchanged(true);
  s->WriteToXML(el.node);
  EXPECT_EQ(changed, 2);
  EXPECT_FALSE(s->EnforceXMLchanged());
  // Visibility and enabled state as "True"/"False" children when asked.
  s->SetStreamReadVisibleandEnabled(true);
  s->SetEnabled(false);
  s->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Visible"), "True");
  EXPECT_EQ(el.node.ReadString("Enabled"), "False");
  auto* t = Make<TStringFld>("T");
  t->SetStreamReadVisibleandEnabled(true);
  t->ReadFromXML(el.node);
  EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(t->Text(), "new");
  // Identification, tags and the read-only state.
  EXPECT_EQ(s->GetIDstring(), "Fld");
  s->SetCustomIDstring("Label text");
  EXPECT_EQ(s->GetIDstring(), "Label text");
  s->SetTag(11);
  s->SetTagXML(7);
  EXPECT_EQ(s->GetTag(), 11);
  EXPECT_EQ(s->GetTagXML(), 7);
  s->SetNoSaveWrite(true);
  EXPECT_TRUE(s->GetNoSaveWrite());
  s->SetReadOnly(true);
  EXPECT_TRUE(s->GetReadOnly());
  auto* check = Make<TCheckFld>("C");
  check->SetCaption("Bleed on");
  EXPECT_EQ(check->GetIDstring(), "Bleed on");
  check->SetEnabled(false);
  EXPECT_TRUE(check->GetReadOnly());
  check->SetFontColor(clNavy);
  EXPECT_EQ(check->FontColor(), clNavy);
}

TEST_F(FieldRules, CheckBoxSnapshotKeepsTheGrayedState) {
  auto* c = Make<TCheckFld>();
  c->AllowGrayed = true;
  c->SetState(cbGrayed);
  c->SetCopyValue();
  c->SetChecked(true);
  EXPECT_TRUE(c->HasChanged());
  c->RestoreCopyValue();
  EXPECT_EQ(c->State(), cbGrayed);
  // The file holds checked or unchecked only.
  XmlElement el("");
  c->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value"), "False");
  EXPECT_EQ(c->GetValueText(), "unchecked");
  EXPECT_EQ(std::get<bool>(c->GetVariantValue()), false);
}

TEST_F(FieldRules, MemoTextsAndSnapshot) {
  auto* m = Make<TMemoFld>();
  m->Lines()->SetText("keep");
  TMemoryStream s;
  TWriter w(&s);
  w.WriteInteger(0);
  s.SetPosition(0);
  TReader r(&s);
  m->ReadfromStream(&r);
  EXPECT_EQ(m->Text(), "");
  EXPECT_EQ(m->Lines()->Count(), 0);

  const std::string long200(200, 'x');
  m->SetText(long200);
  EXPECT_EQ(m->GetValueText(), std::string(120, 'x') + "...");
  EXPECT_EQ(std::get<std::string>(m->GetVariantValue()), std::string(120, 'x') + "...");
  XmlElement el("<Value>" + long200 + "</Value>");
  EXPECT_EQ(m->GetXMLValueText(el.node), std::string(120, 'x') + "...");
  m->SetText("short");
  EXPECT_EQ(m->GetValueText(), "short");

  // OK leaves no snapshot behind; a restore without one changes nothing.
  m->SetCopyValue();
  ASSERT_NE(m->CopyMemoLines(), nullptr);
  m->SetText("edited");
  EXPECT_TRUE(m->OkChanges());
  EXPECT_TRUE(m->ChangedAfterOK);
  EXPECT_EQ(m->CopyMemoLines(), nullptr);
  m->RestoreCopyValue();
  EXPECT_EQ(m->Text(), "edited");

  // Lines keep their CR LF breaks through the document text.
  m->Lines()->SetText("a\r\nb\r\n\r\nc");
  const std::string before = m->Text();
  std::string text = WriteXml(m);
  auto* n = Make<TMemoFld>("N");
  ReadXml(n, text);
  EXPECT_EQ(n->Text(), before);
  EXPECT_EQ(n->Lines()->Count(), 4);
}

TEST_F(FieldRules, RadioGroupTexts) {
  auto* g = Make<TRadioGrpFld>();
  ThreeItems(g->Items(), "Fixed", "Variable", "Scheduled");
  EXPECT_EQ(g->GetValueText(), "");
  g->SetItemIndex(1);
  EXPECT_EQ(g->GetValueText(), "Variable");
  EXPECT_EQ(std::get<int32_t>(g->GetVariantValue()), 1);
  struct Case {
    const char* index;
    const char* text;
  };
  for (const Case& c : {Case{"2", "Scheduled"}, Case{"-1", NoValueText}, Case{"3", NoValueText},
                        Case{"x", NoValueText}}) {
    SCOPED_TRACE(c.index);
    XmlElement el(std::string("<ItemIndex>") + c.index + "</ItemIndex>");
    EXPECT_EQ(g->GetXMLValueText(el.node), c.text);
  }
  // Assign takes the index when this group has such an item.
  auto* other = Make<TRadioGrpFld>("Other");
  ThreeItems(other->Items(), "a", "b", "c");
  other->Items()->Add("d");
  other->SetItemIndex(3);
  g->Assign(other);
  EXPECT_EQ(g->ItemIndex(), 0);
  other->SetItemIndex(2);
  g->Assign(other);
  EXPECT_EQ(g->ItemIndex(), 2);
}

TEST_F(FieldRules, CheckListReadsWhatFitsAndSkipsTheRest) {
  auto* l = Make<TCheckListBoxFld>();
  ThreeItems(l->Items(), "a", "b", "c");
  TMemoryStream s;
  TWriter w(&s);
  w.WriteInteger(5);
  for (int st : {1, 2, 1, 1, 2})
    w.WriteInteger(st);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  auto* next = Make<TStringFld>("Next");
  next->SetText("next field");
  next->WritetoStream(&w);
  next->SetText("");
  s.SetPosition(0);
  TReader r(&s);
  l->ReadfromStream(&r);
  next->ReadfromStream(&r);
  EXPECT_EQ(l->State(0), cbChecked);
  EXPECT_EQ(l->State(1), cbGrayed);
  EXPECT_EQ(l->State(2), cbChecked);
  EXPECT_EQ(next->Text(), "next field");
  EXPECT_EQ(s.Position(), s.Size());
}

TEST_F(FieldRules, CheckListXmlMatchesItemsByCaption) {
  auto* l = Make<TCheckListBoxFld>();
  ThreeItems(l->Items(), "a", "b", "c");
  l->SetState(0, cbChecked);
  XmlElement el("");
  l->WriteToXML(el.node);
  EXPECT_TRUE(el.node.HasAttribute("NoMSND"));
  EXPECT_EQ(el.node.AttributeByName("NoMSND"), "");
  TXmlNode items = el.node.NodeByName("Items");
  ASSERT_TRUE(items);
  ASSERT_EQ(items.NodeCount(), 3);
  EXPECT_EQ(items.Nodes(0).AttributeByName("Caption"), "a");
  EXPECT_EQ(items.Nodes(0).Value(), "cbChecked");
  EXPECT_EQ(items.Nodes(2).Value(), "cbUnchecked");
  // Writing again updates the element in place.
  l->WriteToXML(el.node);
  EXPECT_EQ(el.node.NodeByName("Items").NodeCount(), 3);
  EXPECT_EQ(el.node.ChildrenByName("Items").size(), 1u);

  XmlElement stored("<Items><Item Caption=\"c\">cbGrayed</Item><Item Caption=\"a\">cbUnchecked"
                    "</Item><Item Caption=\"b\">cbMaybe</Item><Item Caption=\"z\">cbChecked</Item>"
                    "</Items>");
  l->SetState(1, cbChecked);
  l->ReadFromXML(stored.node);
  EXPECT_EQ(l->State(0), cbUnchecked);
  EXPECT_EQ(l->State(1), cbChecked); // an unknown state name leaves the item
  EXPECT_EQ(l->State(2), cbGrayed);
  EXPECT_EQ(l->GetXMLValueText(stored.node), "z");

  // Changed: other count, other state, missing item with ChangedAfterOK.
  XmlElement same("<Items><Item Caption=\"a\">cbUnchecked</Item><Item Caption=\"b\">cbChecked"
                  "</Item><Item Caption=\"c\">cbGrayed</Item></Items>");
  EXPECT_FALSE(l->XmlValueChanged(same.node));
  l->SetState(0, cbChecked);
  EXPECT_TRUE(l->XmlValueChanged(same.node));
  l->SetState(0, cbUnchecked);
  XmlElement fewer("<Items><Item Caption=\"a\">cbUnchecked</Item></Items>");
  EXPECT_TRUE(l->XmlValueChanged(fewer.node));
  XmlElement renamed("<Items><Item Caption=\"a\">cbUnchecked</Item><Item Caption=\"B\">cbChecked"
                     "</Item><Item Caption=\"c\">cbGrayed</Item></Items>");
  EXPECT_FALSE(l->XmlValueChanged(renamed.node));
  l->ChangedAfterOK = true;
  EXPECT_TRUE(l->XmlValueChanged(renamed.node));
}

TEST_F(FieldRules, CheckListTextsStopAfter120Characters) {
  auto* l = Make<TCheckListBoxFld>();
  for (int i = 0; i < 20; ++i)
    l->Items()->Add("Component number " + IntToStr(i));
  EXPECT_EQ(l->GetValueText(), "");
  l->SetState(3, cbChecked);
  l->SetState(5, cbChecked);
  l->SetState(6, cbGrayed);
  EXPECT_EQ(l->GetValueText(), "Component number 3; Component number 5");
  for (int i = 0; i < 20; ++i)
    l->SetState(i, cbChecked);
  const std::string t = l->GetValueText();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t.substr(t.size() - 3), "...");
  // Items are appended until the text is longer than 120 characters.
  EXPECT_GT(t.size() - 3, 120u);
  EXPECT_LT(t.size() - 3, 120u + 2 + 20);
  // A snapshot covers the items it had; OK empties it.
  l->SetCopyValue();
  EXPECT_EQ(l->CopyStateCount(), 20);
  l->Items()->Add("late");
  l->SetState(20, cbChecked);
  EXPECT_FALSE(l->HasChanged());
  l->SetState(0, cbUnchecked);
  EXPECT_TRUE(l->OkChanges());
  EXPECT_EQ(l->CopyStateCount(), 0);
}

TEST_F(FieldRules, ComboBoxKeepsItsTextThroughOlderStreamsAndIndexOnlyXml) {
  auto* c = Make<TComboBoxFld>();
  ThreeItems(c->Items(), "x", "y", "z");
  c->SetText("typed");
  TMemoryStream s;
  TWriter w(&s);
  w.WriteInteger(1); // an older stream: no text
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  s.SetPosition(0);
  TReader r(&s);
  c->ReadfromStream(&r);
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->Text(), "typed");
  EXPECT_EQ(c->SavedText, "typed");
  EXPECT_EQ(s.Position(), s.Size());

  XmlElement indexOnly("<ItemIndex>2</ItemIndex>");
  c->ReadFromXML(indexOnly.node);
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "typed");
  EXPECT_EQ(c->GetXMLValueText(indexOnly.node), NoValueText);
  XmlElement both("<ItemIndex>0</ItemIndex><Text>free text</Text>");
  c->ReadFromXML(both.node);
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(c->Text(), "free text");
  EXPECT_EQ(c->SavedText, "free text");
  EXPECT_EQ(c->GetXMLValueText(both.node), "free text");
  EXPECT_EQ(c->GetValueText(), "x");
  EXPECT_EQ(std::get<int32_t>(c->GetVariantValue()), 0);
  // A drop-down (not a list) compares its text too.
  EXPECT_FALSE(c->XmlValueChanged(both.node));
  c->SetText("other text");
  EXPECT_TRUE(c->XmlValueChanged(both.node));
  c->SetStyle(csDropDownList);
  c->SetItemIndex(0);
  EXPECT_FALSE(c->XmlValueChanged(both.node));

  // A drop-down list reading only an index shows that item.
  XmlElement listIndex("<ItemIndex>1</ItemIndex>");
  c->ReadFromXML(listIndex.node);
  EXPECT_EQ(c->Text(), "y");
  EXPECT_EQ(c->SavedText, "y");
}

TEST_F(FieldRules, ComboBoxSnapshotAndSavedText) {
  auto* c = Make<TComboBoxFld>();
  ThreeItems(c->Items(), "x", "y", "z");
  c->SetText("Wf");
  c->SetCopyValue();
  c->RestoreCopyValue(); // no item selected before or after: the text stays
  EXPECT_EQ(c->Text(), "Wf");
  c->SetItemIndex(1);
  EXPECT_TRUE(c->HasChanged());
  c->RestoreCopyValue();
  EXPECT_EQ(c->ItemIndex(), -1);
  // A user's edit is remembered; reverting brings it back.
  c->SetFocus();
  c->SelectAll();
  zol::TypeText(c, "z");
  EXPECT_EQ(c->SavedText, "z");
  c->SetItemIndex(0);
  c->RevertToSavedText();
  EXPECT_EQ(c->Text(), "z");
  EXPECT_EQ(c->ItemIndex(), 2);
  // Design values: a drop-down list also gets its design index back.
  c->SetStyle(csDropDownList);
  c->SetItemIndex(2);
  c->SetFormCreateVal();
  c->SetItemIndex(0);
  c->ResetToFormCreateVal();
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "z");
  // Assign from a combo box without the source's item.
  auto* empty = Make<TComboBoxFld>("Empty");
  empty->Assign(c);
  EXPECT_EQ(empty->ItemIndex(), -1);
}

TEST_F(FieldRules, DateTimeXmlText) {
  struct Case {
    int y, m, d, h, n, s, ms;
    const char* text;
  };
  const Case cases[] = {
      {2021, 3, 4, 5, 6, 7, 8, "2021-03-04T05:06:07.008Z"},
      {2020, 1, 2, 0, 0, 0, 0, "2020-01-02"},
      {1999, 12, 31, 23, 59, 59, 999, "1999-12-31T23:59:59.999Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime v = EncodeDate(c.y, c.m, c.d) + EncodeTime(c.h, c.n, c.s, c.ms);
    EXPECT_EQ(DateTimeToXmlText(v), c.text);
    EXPECT_NEAR(XmlTextToDateTime(c.text), v, 1e-9);
  }
  // Up to 16 characters hold the date only; seconds and milliseconds may be absent.
  EXPECT_EQ(XmlTextToDateTime("2021-03-04T05:06"), EncodeDate(2021, 3, 4));
  EXPECT_NEAR(XmlTextToDateTime("2021-03-04T05:06:"),
              EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 0, 0), 1e-9);
  EXPECT_THROW(XmlTextToDateTime("21-3-4"), EConvertError);

  auto* p = Make<TDateTimePickerFld>();
  p->SetDateTime(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 8));
  EXPECT_EQ(p->GetValueText(), DateTimeToStr(p->DateTime()));
  XmlElement el("<Value>2021-03-04T05:06:07.008Z</Value>");
  EXPECT_EQ(p->GetXMLValueText(el.node), "2021-03-04T05:06:07.008Z");
  // The stored time is compared exactly.
  p->SetDateTime(p->DateTime() + 1e-6);
  EXPECT_TRUE(p->XmlValueChanged(el.node));
  // Any date-time picker can be assigned; other sources are ignored.
  auto* picker = Make<TDateTimePicker>("Picker");
  picker->SetDateTime(EncodeDate(2000, 6, 1));
  p->Assign(picker);
  EXPECT_EQ(p->DateTime(), EncodeDate(2000, 6, 1));
  p->Assign(Make<TStringFld>("S"));
  EXPECT_EQ(p->DateTime(), EncodeDate(2000, 6, 1));
}

TEST_F(FieldRules, DamagedFloatsInTheStreamAreReadErrors) {
  // A float no field of the class can hold; the field keeps its value.
  auto stream = [](TMemoryStream& s, Extended v) {
    TWriter w(&s);
    w.WriteFloat(v);
    w.WriteBoolean(true);
    w.WriteBoolean(true);
    s.SetPosition(0);
  };
  auto* p = Make<TDateTimePickerFld>();
  const TDateTime kept = EncodeDate(2020, 5, 6);
  p->SetDateTime(kept);
  const Extended inf = std::numeric_limits<Extended>::infinity();
  for (Extended v : {NaN, inf, -inf, 1e300L, -1e7L, 2958466.0L}) {
    SCOPED_TRACE(static_cast<double>(v));
    TMemoryStream s;
    stream(s, v);
    TReader r(&s);
    try {
      p->ReadfromStream(&r);
      FAIL() << "no error";
    } catch (EReadError& e) {
      EXPECT_EQ(e.Message, "Invalid property value");
    }
    EXPECT_EQ(p->DateTime(), kept);
  }
  // The first and last days are dates.
  for (TDateTime v : {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)}) {
    TMemoryStream s;
    stream(s, v);
    TReader r(&s);
    p->ReadfromStream(&r);
    EXPECT_EQ(p->DateTime(), v);
  }

  // A numeric field without range check takes NaN as empty but no infinity.
  auto* n = Make<TNumFld>("N");
  n->SetValidate(false);
  n->SetValue(5);
  for (Extended v : {inf, -inf}) {
    TMemoryStream s;
    stream(s, v);
    TReader r(&s);
    EXPECT_THROW(n->ReadfromStream(&r), EReadError);
    EXPECT_EQ(n->Value(), 5);
    EXPECT_EQ(n->Text(), "5");
  }
  TMemoryStream s;
  stream(s, NaN);
  TReader r(&s);
  n->ReadfromStream(&r);
  EXPECT_TRUE(std::isnan(n->Value()));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

TEST_F(FieldRules, AssignTakesTheSameClassAndRefusesOthers) {
  auto* a = Make<TStringFld>("A");
  auto* b = Make<TStringFld>("B");
  b->SetText("copied");
  a->Assign(b);
  EXPECT_EQ(a->Text(), "copied");
  EXPECT_THROW(a->Assign(Make<TCheckFld>("C")), Exception);
  auto* m = Make<TMemoFld>("M");
  m->SetText("kept");
  m->Assign(a); // ignored
  EXPECT_EQ(m->Text(), "kept");
  auto* l1 = Make<TCheckListBoxFld>("L1");
  auto* l2 = Make<TCheckListBoxFld>("L2");
  ThreeItems(l2->Items(), "p", "q", "r");
  l2->SetState(1, cbChecked);
  l1->Assign(l2);
  EXPECT_EQ(l1->Count(), 3);
  EXPECT_EQ(l1->State(1), cbChecked);
}

// ---- the numeric field
// -----------------------------------------------------------------------------

class NumFldTest : public FieldRules {
protected:
  // A pressure field in bar with the range [0, 100] bar.
  TNumFld* Pressure(const std::string& name = "P") {
    auto* f = Make<TNumFld>(name);
    f->SetParType(ptPress);
    f->SetMax(1e7);
    return f;
  }
  static void UseResolver(TNumFld* f) {
    f->OnExprCheckVariable = [](TObject* Sender, const std::string& name, bool& ok, bool&) {
      auto* p = dynamic_cast<TCustomParser*>(Sender);
      if (p && SameText(name, "A"))
        p->SetVar("A", 2);
      else
        ok = false;
    };
  }
};

TEST_F(NumFldTest, ChangeComparesNumbersAsNumbers) {
  auto* f = Make<TNumFld>();
  f->SetMax(100);
  struct Case {
    const char* snapshot;
    const char* text;
    bool changed;
  };
  const Case cases[] = {
      {"0.5", "0.50", false}, {"0,5", "0.5", false}, {"6", "2*3", true},
      {"2*3", "2*3", false},  {"1", "1.0001", true}, {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.snapshot) + " / " + c.text);
    f->SetText(c.snapshot);
    f->SetCopyValue();
    f->SetText(c.text);
    EXPECT_EQ(f->HasChanged(), c.changed);
  }
}

TEST_F(NumFldTest, RestoreCommitsNumbersButLeavesExpressions) {
  auto* f = Pressure();
  f->SetValue(200000);
  f->SetCopyValue();
  EXPECT_EQ(f->CopyVal(), "2.000");
  f->SetValue(500000);
  f->RestoreCopyValue();
  EXPECT_EQ(f->Text(), "2.000");
  EXPECT_EQ(f->GetFValue(), 200000);
  // With a resolver an expression snapshot comes back as text, evaluated
  // when the value is read.
  UseResolver(f);
  f->SetText("A*5");
  f->SetCopyValue();
  f->SetValue(300000);
  f->RestoreCopyValue();
  EXPECT_EQ(f->Text(), "A*5");
  EXPECT_EQ(f->GetFValue(), 300000);
  EXPECT_EQ(f->Value(), 1000000);
  // Design value likewise.
  f->SetValue(400000);
  f->SetFormCreateVal();
  f->SetValue(100000);
  f->ResetToFormCreateVal();
  EXPECT_EQ(f->Value(), 400000);
}

TEST_F(NumFldTest, XmlHoldsSIAtDisplayResolutionOrTheExpression) {
  auto* f = Pressure();
  f->SetValue(101325);
  EXPECT_EQ(f->Text(), "1.01325");
  XmlElement el("");
  f->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value"), "101325");
  EXPECT_EQ(f->GetXMLValueText(el.node), "1.01325");
  // Imperial display: SI stored with the resolution the display has.
  f->SetUnitSystem(usImperial);
  f->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value"), "101325");
  f->SetUnitSystem(usSI);

  UseResolver(f);
  f->SetText("A*3");
  f->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value"), "A*3");
  EXPECT_EQ(f->GetXMLValueText(el.node), "");
  auto* g = Pressure("G");
  UseResolver(g);
  g->ReadFromXML(el.node);
  EXPECT_EQ(g->Text(), "A*3");
  EXPECT_EQ(g->Value(), 600000);
  // A stored number replaces an expression with the same value.
  XmlElement number("<Value>600000</Value>");
  g->ReadFromXML(number.node);
  EXPECT_EQ(g->Text(), "6.000");
  // The binary stream likewise.
  g->SetText("A*3");
  ASSERT_EQ(g->Value(), 600000);
  TMemoryStream s;
  TWriter w(&s);
  w.WriteFloat(600000);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  s.SetPosition(0);
  TReader r(&s);
  g->ReadfromStream(&r);
  EXPECT_EQ(g->Text(), "6.000");
  EXPECT_FALSE(g->HasChanged());
}

TEST_F(NumFldTest, ThousandsAndCurrencyFieldsStoreNumbersThatReadBack) {
  struct Case {
    TNumericType type;
    Extended value;
    const char* text;
    const char* stored;
  };
  const Case cases[] = {
      {ntNumber, 1234.5L, "1,234.50", "1234.50"},
      {ntCurrency, 1234.5L, "$1,234.50", "1234.50"},
      {ntCurrency, -2.5L, "($2.50)", "-2.50"},
      {ntFixed, 1234.5L, "1234.50", "1234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* f = Make<TNumFld>("F");
    f->SetMin(-1e7L);
    f->SetMax(1e7L);
    f->SetNumericType(c.type);
    f->SetValue(c.value);
    ASSERT_EQ(f->Text(), c.text);
    XmlElement el("");
    f->WriteToXML(el.node);
    EXPECT_EQ(el.node.ReadString("Value"), c.stored);
    EXPECT_FALSE(f->XmlValueChanged(el.node));
    auto* g = Make<TNumFld>("G");
    g->SetMin(-1e7L);
    g->SetMax(1e7L);
    g->SetNumericType(c.type);
    g->SetValue(7);
    g->ReadFromXML(el.node);
    EXPECT_EQ(g->Value(), c.value);
    EXPECT_EQ(g->Text(), c.text);
    // With a resolver the shown number is not taken for an expression either.
    UseResolver(f);
    f->WriteToXML(el.node);
    EXPECT_EQ(el.node.ReadString("Value"), c.stored);
    delete f;
    delete g;
  }
  EXPECT_TRUE(zol::test::MessageTexts().empty());
}

// A field that holds no value may show and read as another one (a value
// that applies instead); it still holds none: the read handler gets a copy,
// the text stays empty, and storing, copying and committing see it empty.
TEST_F(NumFldTest, AnEmptyFieldShowsAndReadsAsAnotherValueAndStaysEmpty) {
  auto makeField = [this](const std::string& name) {
    auto* f = Make<TNumFld>(name);
    f->SetMax(100);
    f->SetAllowEmpty(true);
    f->SetClearIsNaN(true);
    int* texts = new int(0);
    f->OnGetNumText = [texts](TObject*, Extended v, Extended, std::string& s) {
      ++*texts;
      if (std::isnan(v) && s.empty()) s = "42 instead";
    };
    f->OnGetNumValue = [](TObject*, Extended& v) {
      if (std::isnan(v)) v = 42;
    };
    return std::pair{f, std::unique_ptr<int>(texts)};
  };
  auto [f, texts] = makeField("F");
  f->SetValue(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(f->Text(), "");
  EXPECT_EQ(f->DisplayText(), "42 instead");
  EXPECT_GT(*texts, 0) << "the text handler is asked for the empty field";
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(f->Value(), 42);
    EXPECT_EQ(f->GetFValue(), 42);
    EXPECT_TRUE(std::isnan(f->RawValue())) << "a read leaves the field empty";
  }
  // Committing the (empty) text keeps it empty.
  EXPECT_TRUE(f->UpdateValue(true));
  EXPECT_TRUE(std::isnan(f->RawValue()));
  EXPECT_EQ(f->Text(), "");

  // Stored empty, and compared with a stored number as empty.
  XmlElement el("");
  f->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value", "x"), "");
  el.node.WriteString("Value", "42");
  EXPECT_TRUE(f->XmlValueChanged(el.node));
  el.node.WriteString("Value", "");
  EXPECT_FALSE(f->XmlValueChanged(el.node));

  // A copy is empty too.
  auto [g, gtexts] = makeField("G");
  g->SetValue(7);
  g->Assign(f);
  EXPECT_TRUE(std::isnan(g->RawValue()));
  EXPECT_EQ(g->DisplayText(), "42 instead");

  // A value the field holds shows and reads as it is.
  f->SetValue(5);
  EXPECT_EQ(f->DisplayText(), f->Text());
  EXPECT_EQ(f->Value(), 5);

  // Without handlers an empty field shows nothing.
  auto* h = Make<TNumFld>("H");
  h->SetAllowEmpty(true);
  h->SetClearIsNaN(true);
  h->SetValue(std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(h->DisplayText(), "");
  EXPECT_TRUE(std::isnan(h->Value()));
}

TEST_F(NumFldTest, EmptyTextsInXml) {
  auto* f = Make<TNumFld>();
  f->SetMax(100);
  f->SetValue(5);
  f->SetText("");
  XmlElement el("");
  f->WriteToXML(el.node);
  TXmlNode v = el.node.NodeByName("Value");
  ASSERT_TRUE(v);
  EXPECT_EQ(v.Value(), "");
  // Read back without AllowEmpty: refused (the run would take the value the
  // field had for what the file left empty), the field as it was.
  auto* g = Make<TNumFld>("G");
  g->SetMax(100);
  g->SetValue(7);
  const std::string text = g->Text();
  EXPECT_THROW(g->ReadFromXML(el.node), EConvertError);
  EXPECT_EQ(g->Text(), text);
  EXPECT_EQ(g->GetFValue(), 7);
  // With both, the field is empty.
  auto* h = Make<TNumFld>("H");
  h->SetMax(100);
  h->SetValue(7);
  h->SetAllowEmpty(true);
  h->SetClearIsNaN(true);
  h->ReadFromXML(el.node);
  EXPECT_TRUE(std::isnan(h->GetFValue()));
  // A NaN value is written as an empty text.
  h->WriteToXML(el.node);
  EXPECT_EQ(el.node.ReadString("Value", "x"), "");
}

TEST_F(NumFldTest, OutOfRangeStoredValueIsReportedAndThePreviousKept) {
  auto* f = Pressure();
  f->SetValue(100000);
  XmlElement el("<Value>2e7</Value>");
  f->ReadFromXML(el.node);
  EXPECT_EQ(f->Value(), 100000);
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_EQ(zol::test::MessageTexts()[0],
            "Value of P (=200.000), form Owner must be between 0.000 and 100.000");
  // The binary stream likewise.
  TMemoryStream s;
  TWriter w(&s);
  w.WriteFloat(-5);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  s.SetPosition(0);
  TReader r(&s);
  f->ReadfromStream(&r);
  EXPECT_EQ(f->Value(), 100000);
  EXPECT_EQ(zol::test::MessageTexts().size(), 2u);
}

TEST_F(NumFldTest, XmlValueChangedRules) {
  auto* f = Pressure();
  f->SetValue(101325);
  XmlElement none("<Other/>");
  f->ChangedAfterOK = true;
  EXPECT_FALSE(f->XmlValueChanged(none.node)); // no "Value": never
  XmlElement sameText("<Value>1.01325</Value>");
  EXPECT_TRUE(f->XmlValueChanged(sameText.node)); // same text: ChangedAfterOK
  f->ChangedAfterOK = false;
  EXPECT_FALSE(f->XmlValueChanged(sameText.node));
  XmlElement sameNumber("<Value>101325</Value>");
  EXPECT_FALSE(f->XmlValueChanged(sameNumber.node));
  XmlElement otherNumber("<Value>101326</Value>");
  EXPECT_TRUE(f->XmlValueChanged(otherNumber.node));
  XmlElement expression("<Value>A*2</Value>");
  EXPECT_TRUE(f->XmlValueChanged(expression.node));
  f->SetAllowEmpty(true);
  f->SetValue(NaN);
  EXPECT_TRUE(f->XmlValueChanged(sameNumber.node));
}

TEST_F(NumFldTest, ValueInsideTheRangeAndReferenceValue) {
  auto* f = Make<TNumFld>();
  f->SetMax(10);
  f->SetMin(2);
  struct Case {
    Extended in, out;
    bool inside;
  };
  for (const Case& c : {Case{5, 5, true}, Case{2, 2, true}, Case{10, 10, true}, Case{11, 10, false},
                        Case{1, 2, false}, Case{NaN, 2, false}}) {
    SCOPED_TRACE(static_cast<double>(c.in));
    f->SetValue(6);
    EXPECT_EQ(f->SetValue_inside_MinMax(c.in), c.inside);
    EXPECT_EQ(f->Value(), c.out);
  }
  EXPECT_TRUE(zol::test::MessageTexts().empty());

  EXPECT_FALSE(f->RefValueSet());
  EXPECT_EQ(f->RefValue(), RefValueUnset);
  f->SetValue(3);
  f->SetValueToRefValue();
  EXPECT_EQ(f->Value(), 3);
  f->SetRefValue(-1.1e4932L); // what field resources store for "none"
  EXPECT_FALSE(f->RefValueSet());
  f->SetValueToRefValue();
  EXPECT_EQ(f->Value(), 3);
  f->SetRefValue(8);
  f->SetValueToRefValue();
  EXPECT_EQ(f->Value(), 8);
  f->SetAllowEmpty(true);
  f->SetRefValue(NaN);
  EXPECT_TRUE(f->RefValueSet());
  f->SetValueToRefValue();
  EXPECT_EQ(f->Text(), "");
}

TEST_F(NumFldTest, IdentificationAndAssign) {
  auto* f = Make<TNumFld>("WDes");
  EXPECT_EQ(f->GetIDstring(), "WDes");
  f->EditLabel()->SetCaption("Design mass flow");
  EXPECT_EQ(f->GetIDstring(), "Design mass flow");
  EXPECT_EQ(f->ExprIDstring(), "");
  f->SetCustomIDstring("W des");
  EXPECT_EQ(f->GetIDstring(), "W des");
  EXPECT_EQ(f->ExprIDstring(), "W des");

  f->SetMax(100);
  auto* g = Make<TNumFld>("G");
  g->SetMax(100);
  g->SetValue(42);
  f->Assign(g);
  EXPECT_EQ(f->Value(), 42);
  EXPECT_EQ(std::get<Extended>(f->GetVariantValue()), 42);
  EXPECT_EQ(f->GetValueText(), "42");
  EXPECT_THROW(f->Assign(Make<TStringFld>("S")), Exception);
}

} // namespace
