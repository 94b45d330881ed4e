// The field form's persistence: the binary field stream (layout, custom part,
// old streams with unknown, unregistered or changed fields, damaged sections
// skipped to the form's end code) and the field XML (round trip, in-place
// updates, dropped elements with their warnings, read errors).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldFormTestForm.h"
#include "TestSupport.h"
#include "platform/MessageEcho.h"
#include "platform/Streams.h"
#include "vcl/FldForm.h"

using namespace fieldform_test;

namespace {

// A registered control that is no field.
class TFieldFormPlainCtl : public TWinControl {
public:
  ZOL_CLASS(TFieldFormPlainCtl)
  explicit TFieldFormPlainCtl(TComponent* AOwner) : TWinControl(AOwner) {}
};

// Writes a number and a text after its fields and reads them back.
class TCustomPartForm : public TTestFieldForm {
public:
  ZOL_CLASS(TCustomPartForm)
  explicit TCustomPartForm(TComponent* AOwner) : TTestFieldForm(AOwner) {}
  void CustomWriteToStream(TWriter* Writer) override {
    TTestFieldForm::CustomWriteToStream(Writer);
    Writer->WriteInteger(Number);
    Writer->WriteString(Tail);
  }
  void CustomReadFromStream(TReader* Reader) override {
    if (FailReading) throw EReadError("Invalid property value");
    Number = Reader->ReadInteger();
    Tail = Reader->ReadString();
  }
  void CustomReadFromXML(TXmlNode Node) override {
    TTestFieldForm::CustomReadFromXML(Node);
    for (const std::string& part : Unread)
      CustomPartUnread(part);
    ++CustomReads;
    if (FailReading) throw Exception("bad custom data");
  }
  int32_t Number = 0;
  std::string Tail;
  bool FailReading = false;
  // Parts of its own data that the custom read notes as unread and reads on.
  std::vector<std::string> Unread;
  int CustomReads = 0;
};

} // namespace

ZOL_REGISTER_CLASS(TFieldFormPlainCtl, TWinControl)

namespace {

const std::string Upgrade = "(probably old model version)";
const std::string DropNote =
    "The data is ignored and will be deleted from config/case XML data.\r\n"
    "\"Save-as\" to different filename or do not save if you wish to keep the original data.";

struct FieldFormPersistTest : ::testing::Test {
  FieldFormPersistTest() : form(NewComponent<TTestFieldForm>(nullptr)) {}
  zol::test::DialogScope dialogs;
  std::unique_ptr<TTestFieldForm> form;

  // A fresh form of the same design.
  static std::unique_ptr<TTestFieldForm> Fresh() {
    return std::unique_ptr<TTestFieldForm>(NewComponent<TTestFieldForm>(nullptr));
  }
};

// ---- binary field stream ------------------------------------------------------------

using FieldFormStreamTest = FieldFormPersistTest;

// The opening of a field-form stream and its closing after the custom marker.
void BeginFormStream(TWriter& w) {
  w.WriteSignature();
  w.WriteListBegin();
}
void EndFormStream(TWriter& w) {
  w.WriteString("CustomWriteToStream");
  w.WriteListEnd();
  WriteEndCode(&w, FieldFormEndCode);
}
void WriteEntry(TWriter& w, const std::string& cls, const std::string& name) {
  w.WriteString(cls);
  w.WriteString(name);
}

// Two forms in one stream: the first with every field changed, the second
// alike but for Str, "second form". Gives where the second form begins.
int64_t WriteTwoForms(TTestFieldForm* source, TMemoryStream& ms) {
  ChangeAll(source);
  TWriter w(&ms);
  source->WritetoStream(&w);
  const int64_t secondForm = ms.Position();
  source->Str->SetText("second form");
  source->WritetoStream(&w);
  return secondForm;
}

// A short string as the stream holds it: type byte, length, characters.
std::string StreamedString(const std::string& text) {
  return std::string(1, char(vaString)) + char(text.size()) + text;
}

TEST_F(FieldFormStreamTest, EveryDirectFieldRoundTripsInTheDocumentedLayout) {
  ChangeAll(form.get());
  form->Memo->SetNoSaveWrite(true);
  TMemoryStream ms;
  TWriter w(&ms);
  form->WritetoStream(&w);

  // Layout: "TPF0", vaList, entries, the custom marker, vaNull, 2C 2C 2C 2C.
  const uint8_t* p = ms.Memory();
  const int64_t n = ms.Size();
  ASSERT_GT(n, 30);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 4), "TPF0");
  EXPECT_EQ(p[4], vaList);
  EXPECT_EQ(p[5], vaString);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 7), p[6]), "TNumFld");
  const std::string tail = std::string(1, char(vaString)) + char(19) + "CustomWriteToStream" +
                           char(vaNull) + "\x2C\x2C\x2C\x2C";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + n - tail.size()), tail.size()), tail);
  const std::string bytes(reinterpret_cast<const char*>(p), n);
  EXPECT_EQ(bytes.find("Memo"), std::string::npos); // not saved
  EXPECT_EQ(bytes.find("Fr"), std::string::npos);   // frames are not streamed

  auto copy = Fresh();
  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_TRUE(copy->ReadfromStream(&r, true));
  EXPECT_EQ(ms.Position(), ms.Size());
  EXPECT_EQ(copy->ReadResultCode, rrcOk);
  EXPECT_TRUE(dialogs.Log().empty());
  // Direct fields carry over; the memo and the frames keep their own values.
  auto expected = Fresh();
  ChangeAll(expected.get());
  expected->Memo->SetText(copy->Memo->Text());
  expected->Fr->B->SetValue(5);
  expected->Fr->S->SetText("frame text");
  expected->Fr2->B->SetValue(5);
  EXPECT_EQ(Values(copy.get()), Values(expected.get()));
  EXPECT_EQ(copy->Memo->Text(), "line 1\r\nline 2");
  // Reading took the snapshot: the read values count as unchanged.
  EXPECT_FALSE(copy->Str->HasChanged());
}

TEST_F(FieldFormStreamTest, CustomPartFollowsTheMarker) {
  std::unique_ptr<TCustomPartForm> a(NewComponent<TCustomPartForm>(nullptr));
  a->Number = 1234567;
  a->Tail = "custom tail";
  TMemoryStream ms;
  TWriter w(&ms);
  a->WritetoStream(&w);
  a->WritetoStream(&w); // a second form after it

  std::unique_ptr<TCustomPartForm> b(NewComponent<TCustomPartForm>(nullptr));
  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_TRUE(b->ReadfromStream(&r, true));
  EXPECT_EQ(b->Number, 1234567);
  EXPECT_EQ(b->Tail, "custom tail");

  // A custom part that cannot be read: message, and the reader resumes after
  // this form's end code, where the next form reads normally.
  b->FailReading = true;
  b->Number = 0;
  const int64_t secondForm = ms.Position();
  ms.SetPosition(0);
  EXPECT_TRUE(b->ReadfromStream(&r, true));
  EXPECT_EQ(b->ReadResultCode, rrcStreamError);
  EXPECT_EQ(zol::LastDialogText(), "Error in CustomReadFromStream in\r\nFieldForm TestFieldForm");
  EXPECT_EQ(zol::DialogLog().back().Type, mtError);
  EXPECT_EQ(b->StreamReadError,
            "what it stores after its fields could not be read: Invalid property value");
  EXPECT_EQ(ms.Position(), secondForm);
  b->FailReading = false;
  EXPECT_TRUE(b->ReadfromStream(&r, true));
  EXPECT_EQ(b->ReadResultCode, rrcOk);
  EXPECT_EQ(b->StreamReadError, "");
  EXPECT_EQ(b->Number, 1234567);
}

TEST_F(FieldFormStreamTest, DamagedSectionIsSkippedToItsEndCodeAndTheNextFormReads) {
  auto source = Fresh();
  TMemoryStream ms;
  const int64_t secondForm = WriteTwoForms(source.get(), ms);

  // Damage the value of field Str in the first form: its string type byte.
  std::string bytes(reinterpret_cast<const char*>(ms.Memory()), secondForm);
  const std::string strEntry = StreamedString("Str");
  size_t at = bytes.find(strEntry);
  ASSERT_NE(at, std::string::npos);
  ms.Memory()[at + strEntry.size()] = 0xFF;

  auto copy = Fresh();
  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_TRUE(copy->ReadfromStream(&r, true));
  EXPECT_EQ(copy->ReadResultCode, rrcStreamError);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{
                "Error reading Class TStringFld of Field Str\r\nfrom FieldForm TestFieldForm"});
  // What was lost, for a load that has no one to show the message.
  EXPECT_EQ(copy->StreamReadError,
            "what it stores from its field Str on could not be read: Invalid property value");
  EXPECT_EQ(ms.Position(), secondForm);
  EXPECT_EQ(copy->A->Value(), 250000);               // read before the damage
  EXPECT_EQ(copy->Str->Text(), "design");            // the damaged one
  EXPECT_EQ(copy->Memo->Text(), "line 1\r\nline 2"); // after it: not reached

  auto next = Fresh();
  EXPECT_TRUE(next->ReadfromStream(&r, true));
  EXPECT_EQ(next->ReadResultCode, rrcOk);
  EXPECT_EQ(next->StreamReadError, "");
  EXPECT_EQ(next->Str->Text(), "second form");
  EXPECT_EQ(next->Memo->Lines()->Text(), source->Memo->Lines()->Text());
  EXPECT_EQ(ms.Position(), ms.Size());
}

TEST_F(FieldFormStreamTest, DamagedFieldNameEndsTheFormAtItsEndCode) {
  auto source = Fresh();
  TMemoryStream ms;
  const int64_t secondForm = WriteTwoForms(source.get(), ms);

  // Damage the type byte of a class name and, in a copy, of a component name;
  // the first entry's class name too. What was lost is said from the last
  // field read.
  const std::string bytes(reinterpret_cast<const char*>(ms.Memory()), secondForm);
  const struct {
    std::string name;
    bool strRead;
    std::string lost;
  } cases[] = {
      {"TMemoFld", true, "what it stores after its field Str"},
      {"Memo", true, "what it stores after its field Str"},
      {"TNumFld", false, "what it stores"}, // the class of A, the first entry
  };
  for (const auto& c : cases) {
    const std::string& name = c.name;
    SCOPED_TRACE(name);
    zol::ClearDialogLog();
    TMemoryStream damaged;
    damaged.WriteBuffer(ms.Memory(), ms.Size());
    const std::string entry = StreamedString(name);
    const size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos);
    damaged.Memory()[at] = 0xFF;

    auto copy = Fresh();
    damaged.SetPosition(0);
    TReader r(&damaged);
    EXPECT_TRUE(copy->ReadfromStream(&r, true));
    EXPECT_EQ(copy->ReadResultCode, rrcStreamError);
    EXPECT_EQ(zol::test::MessageTexts(),
              std::vector<std::string>{"Error reading FieldForm TestFieldForm"});
    EXPECT_EQ(copy->StreamReadError, c.lost + " could not be read: Invalid property value");
    EXPECT_EQ(damaged.Position(), secondForm);
    EXPECT_EQ(copy->Str->Text(), c.strRead ? "changed" : "design"); // read before the damage
    EXPECT_EQ(copy->Memo->Text(), "line 1\r\nline 2"); // the damaged entry: not read

    auto next = Fresh();
    EXPECT_TRUE(next->ReadfromStream(&r, true));
    EXPECT_EQ(next->ReadResultCode, rrcOk);
    EXPECT_EQ(next->Str->Text(), "second form");
  }
}

TEST_F(FieldFormStreamTest, UnregisteredClassEndsTheFormAtItsEndCode) {
  TMemoryStream ms;
  TWriter w(&ms);
  BeginFormStream(w);
  WriteEntry(w, "TStringFld", "Str");
  w.WriteString("before");
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  WriteEntry(w, "TNoSuchFld", "Old");
  w.WriteFloat(3.5); // unknown layout: cannot be followed
  WriteEntry(w, "TCheckFld", "Check");
  w.WriteBoolean(false);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  EndFormStream(w);
  auto next = Fresh();
  next->Str->SetText("next form");
  next->WritetoStream(&w);

  for (bool warn : {true, false}) {
    zol::ClearDialogLog();
    auto f = Fresh();
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_TRUE(f->ReadfromStream(&r, warn));
    EXPECT_EQ(f->ReadResultCode, rrcUnknownClass);
    // An older version's class is an upgrade, warned about when asked, not a
    // broken stream.
    EXPECT_EQ(f->StreamReadError, "");
    EXPECT_EQ(f->Str->Text(), "before");
    EXPECT_EQ(f->Check->State(), cbChecked); // after the unknown class: not read
    if (warn) {
      EXPECT_EQ(zol::test::MessageTexts(),
                std::vector<std::string>{"Class TNoSuchFld of Field Old\r\nnot registered while "
                                         "readingTestFieldForm\r\n" +
                                         Upgrade});
    } else {
      EXPECT_TRUE(zol::DialogLog().empty());
    }
    auto g = Fresh();
    EXPECT_TRUE(g->ReadfromStream(&r, warn));
    EXPECT_EQ(g->Str->Text(), "next form");
  }
}

TEST_F(FieldFormStreamTest, FieldsThatNoLongerExistAreSkippedWithOneWarning) {
  TMemoryStream ms;
  TWriter w(&ms);
  BeginFormStream(w);
  WriteEntry(w, "TNumFld", "Gone1");
  w.WriteFloat(42);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  WriteEntry(w, "TStringFld", "Str");
  w.WriteString("kept");
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  WriteEntry(w, "TCheckListBoxFld", "Gone2");
  w.WriteInteger(5);
  for (int i = 0; i < 5; ++i)
    w.WriteInteger(i % 3);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  WriteEntry(w, "TRadioGrpFld", "RadioGrp");
  w.WriteInteger(2);
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  EndFormStream(w);

  for (bool warn : {true, false}) {
    zol::ClearDialogLog();
    auto f = Fresh();
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_TRUE(f->ReadfromStream(&r, warn));
    EXPECT_EQ(ms.Position(), ms.Size());
    EXPECT_EQ(f->ReadResultCode, rrcUnknownComp);
    EXPECT_EQ(f->StreamReadError, "");
    EXPECT_EQ(f->Str->Text(), "kept");
    EXPECT_EQ(f->RadioGrp->ItemIndex(), 2);
    if (warn) {
      EXPECT_EQ(zol::test::MessageTexts(),
                std::vector<std::string>{"Some fields not found while reading TestFieldForm\r\n"
                                         "due to old model version, model is now upgraded"});
    } else {
      EXPECT_TRUE(zol::DialogLog().empty());
    }
  }
}

TEST_F(FieldFormStreamTest, FieldOfAnotherClassIsSkippedAndReadingGoesOn) {
  TMemoryStream ms;
  TWriter w(&ms);
  BeginFormStream(w);
  WriteEntry(w, "TStringFld", "A"); // A was a text field once
  w.WriteString("2.5");
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  WriteEntry(w, "TStringFld", "Str");
  w.WriteString("kept");
  w.WriteBoolean(true);
  w.WriteBoolean(true);
  EndFormStream(w);

  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_TRUE(form->ReadfromStream(&r, true));
  EXPECT_EQ(form->ReadResultCode, rrcClassMisMatch);
  EXPECT_EQ(form->A->Value(), 101325);
  EXPECT_EQ(form->Str->Text(), "kept");
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Classes TStringFld (read) and TNumFld (assigned)\r\n"
                                     "of Field A do not match while reading FieldForm "
                                     "TestFieldForm\r\n" +
                                     Upgrade});
  EXPECT_EQ(zol::DialogLog().back().Type, mtWarning);
}

TEST_F(FieldFormStreamTest, ComponentsThatAreNoFieldsEndTheForm) {
  auto* plain = new TFieldFormPlainCtl(form.get());
  plain->SetName("Plain");
  struct Case {
    std::string name;
    std::string message; // with Warn
    TReadResultCode code;
  };
  const Case cases[] = {
      // The form's component of that class is no field.
      {"Plain",
       "Class TFieldFormPlainCtl of Field Plain\r\nunknown to FieldForm TestFieldForm\r\n" +
           Upgrade,
       rrcUnknownClass},
      // No such component, and the stored class is no field either.
      {"Nowhere",
       "Some fields not found while reading TestFieldForm\r\n"
       "due to old model version, model is now upgraded",
       rrcUnknownClass},
      // The stored class is no field, the component has another class.
      {"Str",
       "Classes TFieldFormPlainCtl (read) and TStringFld (assigned)\r\nof Field Str do not match "
       "while reading FieldForm TestFieldForm\r\n" +
           Upgrade,
       rrcClassMisMatch},
  };
  for (const Case& c : cases) {
    TMemoryStream ms;
    TWriter w(&ms);
    BeginFormStream(w);
    WriteEntry(w, "TFieldFormPlainCtl", c.name);
    w.WriteString("unreadable");
    WriteEntry(w, "TStringFld", "Memo"); // would fail: Memo is a memo field
    EndFormStream(w);
    WriteEndCode(&w, TStreamCode{0x46, 0x46, 0x46, 0x46});
    zol::ClearDialogLog();
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_TRUE(form->ReadfromStream(&r, true)) << c.name;
    EXPECT_EQ(form->ReadResultCode, c.code) << c.name;
    EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(ReadEndCode(&r, TStreamCode{0x46, 0x46, 0x46, 0x46})) << c.name;
  }
}

TEST_F(FieldFormStreamTest, WrongEndCodeGivesFalse) {
  TMemoryStream ms;
  TWriter w(&ms);
  form->WritetoStream(&w);
  ms.Memory()[ms.Size() - 1] = 0x2D;
  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_FALSE(form->ReadfromStream(&r, true));
  EXPECT_EQ(form->ReadResultCode, rrcOk);
}

TEST(FieldFormEndCodes, WriteReadAndCompare) {
  TMemoryStream ms;
  TWriter w(&ms);
  WriteEndCode(&w, FieldFormEndCode);
  WriteEndCode(&w, TStreamCode{0x5F, 0x5F, 0x5F, 0x5F});
  EXPECT_EQ(ms.Size(), 8);
  EXPECT_EQ(ms.Memory()[0], 0x2C);
  ms.SetPosition(0);
  TReader r(&ms);
  EXPECT_TRUE(ReadEndCode(&r, FieldFormEndCode));
  EXPECT_FALSE(ReadEndCode(&r, FieldFormEndCode));
  EXPECT_EQ(ms.Position(), 8);
  EXPECT_THROW(ReadEndCode(&r, FieldFormEndCode), EReadError);
  EXPECT_TRUE(SameEndCode(FieldFormEndCode, TStreamCode{0x2C, 0x2C, 0x2C, 0x2C}));
  EXPECT_FALSE(SameEndCode(FieldFormEndCode, TStreamCode{0x2C, 0x2C, 0x2C, 0x2D}));
}

TEST(FieldFormEndCodes, SkipToEndCodeResynchronises) {
  zol::test::DialogScope dialogs;
  const TStreamCode code{0x2C, 0x2C, 0x2C, 0x2C};
  const TStreamCode mixed{0x01, 0x02, 0x01, 0x03};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    TStreamCode code;
    bool found;
    int64_t after; // position after the skip (when found)
    bool message;
  };
  std::vector<uint8_t> longRun(100000, 0x00);
  longRun.insert(longRun.end(), {0x2C, 0x2C, 0x2C, 0x2C});
  std::vector<uint8_t> justInside(99996, 0x00);
  justInside.insert(justInside.end(), {0x2C, 0x2C, 0x2C, 0x2C});
  std::vector<uint8_t> manyF4(1001, 0xF4);
  manyF4.insert(manyF4.end(), {0x2C, 0x2C, 0x2C, 0x2C});
  std::vector<uint8_t> fewF4(1000, 0xF4);
  fewF4.insert(fewF4.end(), {0x2C, 0x2C, 0x2C, 0x2C});
  const Case cases[] = {
      {"at once", {0x2C, 0x2C, 0x2C, 0x2C, 0x07}, code, true, 4, false},
      {"after junk", {0x01, 0x2C, 0x2C, 0x05, 0x2C, 0x2C, 0x2C, 0x2C, 0x09}, code, true, 8, false},
      // A breaking byte is not tried as a first byte: 01 02 01 | 01 02 01 03.
      {"restart", {0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x03}, mixed, false, 0, true},
      {"restart found", {0x01, 0x02, 0x01, 0x09, 0x01, 0x02, 0x01, 0x03}, mixed, true, 8, false},
      {"end of stream", {0x2C, 0x2C, 0x2C}, code, false, 0, true},
      {"empty", {}, code, false, 0, true},
      {"beyond 100000 bytes", longRun, code, false, 0, false},
      {"within 100000 bytes", justInside, code, true, 100000, false},
      {"more than 1000 F4", manyF4, code, false, 0, false},
      {"1000 F4", fewF4, code, true, 1004, false},
  };
  for (const Case& c : cases) {
    zol::ClearDialogLog();
    TMemoryStream ms;
    if (!c.bytes.empty()) ms.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_EQ(SkipToEndCode(&r, c.code, "Test place"), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(ms.Position(), c.after) << c.what;
    }
    if (c.message) {
      EXPECT_EQ(zol::LastDialogText(), "Error reading Stream code in\r\nTest place") << c.what;
      EXPECT_EQ(zol::DialogLog().back().Type, mtError) << c.what;
    } else {
      EXPECT_TRUE(zol::DialogLog().empty()) << c.what;
    }
  }
}

// ---- field XML ---------------------------------------------------------------------------

using FieldFormXmlTest = FieldFormPersistTest;

std::vector<std::string> Ids(TXmlNode node) {
  std::vector<std::string> ids;
  for (TXmlNode c : node.Children())
    ids.push_back(c.Name() + ":" + c.AttributeByName("ID"));
  return ids;
}

TEST_F(FieldFormXmlTest, EveryFieldRoundTripsThroughTheDocumentText) {
  ChangeAll(form.get());
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  form->WriteToXML(root);
  EXPECT_EQ(form->FormXmlRootNode, root);
  EXPECT_EQ(Ids(root),
            (std::vector<std::string>{
                "INumFld:A", "INumFld:Str", "INumFld:Memo", "INumFld:Check", "INumFld:RadioBtn",
                "INumFld:RadioGrp", "INumFld:CheckList", "INumFld:Combo", "INumFld:Date",
                "INumFld:Grid", "INumFld:Fr.B", "INumFld:Fr.S", "INumFld:Fr2.B", "INumFld:Fr2.S"}));
  TXmlNode a = root.Nodes(0);
  EXPECT_EQ(a.AttributeName(0), "ID");
  EXPECT_EQ(a.AttributeName(1), "ClassName");
  EXPECT_EQ(a.AttributeByName("ClassName"), "TNumFld");
  EXPECT_EQ(a.ReadString("Value"), "250000"); // SI, not the 2.5 bar shown
  EXPECT_EQ(root.Nodes(7).AttributeByName("ClassName"), "TComboBoxFld");

  TXmlDocument doc2;
  doc2.ReadFromString(doc.WriteToString(false));
  auto copy = Fresh();
  EXPECT_TRUE(copy->ReadFromXML(doc2.Root(), true));
  EXPECT_EQ(copy->ReadResultCode, rrcOk);
  EXPECT_FALSE(copy->VersionUpdated);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(copy->FormXmlRootNode, doc2.Root());
  EXPECT_EQ(Values(copy.get()), Values(form.get()));
  EXPECT_EQ(doc2.Root().NodeCount(), 14);
}

TEST_F(FieldFormXmlTest, WritingUpdatesElementsInPlaceAndKeepsOthers) {
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  TXmlNode str = root.NodeNew("INumFld");
  str.SetAttribute("ID", "Str");
  str.SetAttribute("ClassName", "TOldFld");
  str.WriteString("Value", "old");
  root.NodeNew("Foreign").SetValue("kept");
  TXmlNode memo = root.NodeNew("INumFld");
  memo.SetAttribute("ID", "Memo");
  memo.WriteString("Value", "stored memo");
  form->Memo->SetNoSaveWrite(true);
  form->Str->SetText("new");

  form->WriteToXML(root);
  std::vector<std::string> ids = Ids(root);
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids[0], "INumFld:Str"); // where it was first written
  EXPECT_EQ(ids[1], "Foreign:");
  EXPECT_EQ(ids[2], "INumFld:Memo");
  EXPECT_EQ(ids[3], "INumFld:A"); // new elements follow
  EXPECT_EQ(root.ChildrenByName("INumFld").size(), 14u);
  EXPECT_EQ(str.AttributeByName("ClassName"), "TStringFld");
  EXPECT_EQ(str.ReadString("Value"), "new");
  EXPECT_EQ(memo.ReadString("Value"), "stored memo"); // not saved: untouched
  EXPECT_FALSE(memo.HasAttribute("ClassName"));

  // Writing again changes nothing in the order.
  form->WriteToXML(root);
  EXPECT_EQ(Ids(root), ids);
}

TEST_F(FieldFormXmlTest, WriteFldToXmlNodeWritesOneFieldWithAPrefix) {
  TXmlDocument doc;
  TXmlNode root = doc.New("AmbConditions");
  WriteFldToXmlNode(root, form->Fr->B, "Fr.");
  WriteFldToXmlNode(root, form->Pages, ""); // no field: nothing
  ASSERT_EQ(root.NodeCount(), 1);
  EXPECT_EQ(root.Nodes(0).AttributeByName("ID"), "Fr.B");
  EXPECT_EQ(root.Nodes(0).AttributeByName("ClassName"), "TNumFld");
  EXPECT_EQ(root.Nodes(0).ReadString("Value"), "5");
}

TEST_F(FieldFormXmlTest, ElementsTheFormCannotUseAreReportedOnceAndRemoved) {
  auto* plain = new TFieldFormPlainCtl(form.get());
  plain->SetName("Plain");
  struct Case {
    std::string id;
    std::string cls;
    TReadResultCode code;
    std::string message;
  };
  const Case cases[] = {
      {"Gone", "TNumFld", rrcUnknownComp,
       "Field with name \"Gone\" not found while reading TestFieldForm\r\ndue to old model "
       "version.\r\n\r\n" +
           DropNote},
      {"Fr.Gone", "TNumFld", rrcUnknownComp,
       "Field with name \"Gone\" not found while reading TestFieldForm\r\ndue to old model "
       "version.\r\n\r\n" +
           DropNote},
      {"Check", "TNoSuchFld", rrcUnknownClass,
       "Class \"TNoSuchFld\" of Field Check\r\nnot registered while readingTestFieldForm\r\n" +
           Upgrade + ".\r\n\r\n" + DropNote},
      {"Plain", "TFieldFormPlainCtl", rrcUnknownClass,
       "Class TFieldFormPlainCtl of Field Plain\r\nunknown to TestFieldForm\r\n" + Upgrade +
           ".\r\n\r\n" + DropNote},
      {"Fr.B", "TStringFld", rrcClassMisMatch,
       "Classes \"TStringFld\" (read) and TNumFld (assigned)\r\nof Field B do not match while "
       "reading TestFieldForm\r\n" +
           Upgrade + ".\r\n\r\n" + DropNote},
  };
  for (const Case& c : cases)
    for (bool warn : {true, false}) {
      zol::ClearDialogLog();
      TXmlDocument doc;
      TXmlNode root = doc.New("CompForm");
      TXmlNode bad = root.NodeNew("INumFld");
      bad.SetAttribute("ID", c.id);
      bad.SetAttribute("ClassName", c.cls);
      bad.WriteString("Value", "1");
      TXmlNode good = root.NodeNew("INumFld");
      good.SetAttribute("ID", "Str");
      good.SetAttribute("ClassName", "TStringFld");
      good.WriteString("Value", "read " + c.id);
      EXPECT_TRUE(form->ReadFromXML(root, warn)) << c.id;
      EXPECT_TRUE(form->VersionUpdated) << c.id;
      EXPECT_EQ(form->ReadResultCode, c.code) << c.id;
      EXPECT_EQ(form->Str->Text(), "read " + c.id) << c.id;
      EXPECT_EQ(Ids(root), std::vector<std::string>{"INumFld:Str"}) << c.id;
      if (warn) {
        EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{c.message}) << c.id;
        EXPECT_EQ(zol::DialogLog().back().Type, mtWarning);
      } else {
        EXPECT_TRUE(zol::DialogLog().empty()) << c.id;
      }
    }
  EXPECT_EQ(form->Check->State(), cbChecked);
  EXPECT_EQ(form->Fr->B->Value(), 5);
}

TEST_F(FieldFormXmlTest, SeveralUnknownFieldsGiveOneWarningAndACleanRead) {
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  for (const char* id : {"Gone1", "Str", "Gone2", "Fr2.Gone3"}) {
    TXmlNode el = root.NodeNew("INumFld");
    el.SetAttribute("ID", id);
    el.SetAttribute("ClassName", "TStringFld");
    el.WriteString("Value", std::string("v ") + id);
  }
  EXPECT_TRUE(form->ReadFromXML(root, true));
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_EQ(Ids(root), std::vector<std::string>{"INumFld:Str"});
  EXPECT_EQ(form->Str->Text(), "v Str");
  // The next read starts afresh.
  EXPECT_TRUE(form->ReadFromXML(root, true));
  EXPECT_FALSE(form->VersionUpdated);
  EXPECT_EQ(form->ReadResultCode, rrcOk);
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
}

TEST_F(FieldFormXmlTest, AFrameThatDoesNotExistNamesAFieldOfTheForm) {
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  TXmlNode el = root.NodeNew("INumFld");
  el.SetAttribute("ID", "Nope.Str");
  el.SetAttribute("ClassName", "TStringFld");
  el.WriteString("Value", "via a lost frame");
  EXPECT_TRUE(form->ReadFromXML(root, true));
  EXPECT_EQ(form->Str->Text(), "via a lost frame");
  EXPECT_FALSE(form->VersionUpdated);
}

// A value a field cannot take is refused with the field, the form and what
// the file holds; the field keeps its value, the fields after it are read
// all the same, and nothing is taken out of the document.
TEST_F(FieldFormXmlTest, AFieldThatCannotReadIsRefusedAndTheRestIsReadDeletingNothing) {
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  auto add = [&](const char* id, const char* cls, const char* value) {
    TXmlNode el = root.NodeNew("INumFld");
    el.SetAttribute("ID", id);
    el.SetAttribute("ClassName", cls);
    el.WriteString("Value", value);
  };
  add("Gone", "TNumFld", "1");
  add("Check", "TCheckFld", "maybe");
  add("Str", "TStringFld", "read all the same");
  const bool checked = form->Check->Checked();
  const uint64_t refusedBefore = zol::RefusedValueCount();
  EXPECT_FALSE(form->ReadFromXML(root, true));
  EXPECT_EQ(form->ReadResultCode, rrcStreamError);
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "The field Check of TestFieldForm holds \"maybe\", which is refused: Cannot convert "
            "value to bool");
  EXPECT_EQ(zol::DialogLog().back().Type, mtError);
  EXPECT_EQ(zol::RefusedValueCount(), refusedBefore + 1);
  EXPECT_EQ(form->Check->Checked(), checked);
  EXPECT_EQ(form->Str->Text(), "read all the same");
  EXPECT_EQ(root.NodeCount(), 3);
  EXPECT_FALSE(form->VersionUpdated);
}

// A custom part that raises, or that reads on past parts it could not take,
// fails the read with one error naming the form and what was not read; the
// form's fields are read all the same, and nothing is taken out of the
// element. The next read that succeeds forgets the failure.
TEST_F(FieldFormXmlTest, CustomPartErrorStopsTheRead) {
  const struct {
    const char* name;
    bool raises;
    std::vector<std::string> unread;
    std::string said; // what could not be read; empty: the read succeeds
  } cases[] = {
      {"raises", true, {}, "bad custom data"},
      {"one part unread",
       false,
       {"its map \"M\" could not be read"},
       "its map \"M\" could not be read"},
      {"two parts, line breaks joined",
       false,
       {"first\r\npart", "second. "},
       "first  part; second."},
      {"a part unread, then raises", true, {"its map"}, "its map; bad custom data"},
      {"a part without words", false, {" "}, "its own data"},
      {"all read", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zol::ClearDialogLog();
    std::unique_ptr<TCustomPartForm> f(NewComponent<TCustomPartForm>(nullptr));
    TXmlDocument doc;
    TXmlNode root = doc.New("CompForm");
    f->WriteToXML(root);
    TXmlNode gone = root.NodeNew("INumFld");
    gone.SetAttribute("ID", "Gone");
    gone.SetAttribute("ClassName", "TNumFld");
    root.NodeByAttribute("INumFld", "ID", "Str").WriteString("Value", "read all the same");
    f->FailReading = c.raises;
    f->Unread = c.unread;
    const bool failed = !c.said.empty();
    EXPECT_EQ(f->ReadFromXML(root, false), !failed);
    EXPECT_EQ(f->CustomReadError, c.said);
    EXPECT_EQ(f->Str->Text(), "read all the same");
    if (failed) {
      EXPECT_EQ(f->ReadResultCode, rrcStreamError);
      EXPECT_EQ(zol::test::MessageTexts(),
                std::vector<std::string>{"Error in CustomReadFromXML in\r\nFieldForm TestFieldForm"
                                         "\r\n" +
                                         c.said});
      EXPECT_EQ(zol::DialogLog().back().Type, mtError);
      EXPECT_TRUE(root.NodeByAttribute("INumFld", "ID", "Gone")); // not deleted
      EXPECT_FALSE(f->VersionUpdated);
      // Read again once the part is readable: the failure is not kept.
      f->FailReading = false;
      f->Unread.clear();
      EXPECT_TRUE(f->ReadFromXML(root, false));
      EXPECT_EQ(f->CustomReadError, "");
    } else {
      EXPECT_TRUE(zol::test::MessageTexts().empty());
      EXPECT_FALSE(root.NodeByAttribute("INumFld", "ID", "Gone"));
    }
  }
}

} // namespace
