// The binary component format's reader: every value type a block record
// carries read to its value, children nested, and damaged records refused
// with EReadError before anything is allocated or recursed beyond bounds.
#include <gtest/gtest.h>

#include <string>

#include "platform/ComponentReader.h"
#include "platform/Exceptions.h"

namespace {

// The length goes in one byte before the characters, so this holds for at most 255 of them.
// Short("") is a lone zero byte, which is also what ends a set's names.
std::string Short(const std::string& s) {
  return std::string(1, static_cast<char>(s.size())) + s;
}

// A record "TZOLcomp" "Blk" with one property P of the given value bytes
// and no children.
std::string Record(const std::string& Value) {
  // Of the two closing zero bytes, the first ends the property list and the second the list of
  // children.
  return "TPF0" + Short("TZOLcomp") + Short("Blk") + Short("P") + Value + std::string(2, '\0');
}

TComponentRecord Read(const std::string& Bytes) {
  TMemoryStream s;
  s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  s.SetPosition(0);
  TReader r(&s);
  TComponentRecord rec = ReadComponentRecord(r);
  // A record must be consumed to its last byte. For a damaged one the exception leaves before this
  // check.
  EXPECT_EQ(s.Position(), s.Size());
  return rec;
}

} // namespace

TEST(ComponentReader, EveryValueTypeReadsToItsValue) {
  // Numbers are stored low byte first: 34 12 reads as 0x1234. Byte strings holding zeros are given
  // their length, since a plain literal would stop at the first zero. The ANSI byte B0 is expected
  // back as the UTF-8 pair C2 B0, and the list's integer 5 as the text "5".
  const struct {
    const char* name;
    std::string bytes;
    double number;
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"int8", std::string("\x02\xF6", 2), -10, "", {}},
      {"int16", std::string("\x03\x34\x12", 3), 0x1234, "", {}},
      {"int32", std::string("\x04\x00\x00\x01\x00", 5), 65536, "", {}},
      {"true", "\x09", 1, "", {}},
      {"false", std::string("\x08", 1), 0, "", {}},
      {"double", std::string("\x15\x00\x00\x00\x00\x00\x00\xF8\x3F", 9), 1.5, "", {}},
      {"string", "\x06" + Short("Inlet"), 0, "Inlet", {}},
      {"ANSI string",
       std::string("\x0C\x02\x00\x00\x00\xB0\x43", 7),
       0,
       "\xC2\xB0"
       "C",
       {}},
      {"identifier", "\x07" + Short("clBtnFace"), 0, "clBtnFace", {}},
      {"set",
       "\x0B" + Short("fsBold") + Short("fsItalic") + Short(""),
       0,
       "",
       {"fsBold", "fsItalic"}},
      {"binary", std::string("\x0A\x03\x00\x00\x00\x01\x02\x03", 8), 0, "\x01\x02\x03", {}},
      {"list", std::string("\x01\x02\x05\x06\x01x\x00", 7), 0, "", {"5", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TComponentRecord rec = Read(Record(c.bytes));
    EXPECT_EQ(rec.ClassName, "TZOLcomp");
    EXPECT_EQ(rec.Name, "Blk");
    // The property was written as "P", so this also shows that the lookup ignores case.
    const TPropValue* v = rec.Find("p");
    ASSERT_NE(v, nullptr);
    // All three forms are compared in every row, so a text value must also give the number 0 and
    // no items.
    EXPECT_EQ(v->AsNumber(), c.number);
    EXPECT_EQ(v->Str, c.text);
    EXPECT_EQ(v->Items, c.items);
  }
}

TEST(ComponentReader, ChildrenNestAndDamagedRecordsAreRefused) {
  // A link point inside the block.
  const std::string child = Short("TZOLLink") + Short("L1") + Short("Ltype") + "\x07" +
                            Short("ltIn1") + std::string(2, '\0');
  // The zero before the child ends the block's empty property list; the one after it ends the
  // block's children.
  const TComponentRecord rec = Read("TPF0" + Short("TZOLcomp") + Short("Blk") +
                                    std::string(1, '\0') + child + std::string(1, '\0'));
  ASSERT_EQ(rec.Children.size(), 1u);
  EXPECT_EQ(rec.Children[0].TextProp("Ltype", ""), "ltIn1");

  std::string deep = "TPF0";
  for (int i = 0; i <= MaxComponentNesting + 1; ++i)
    deep += Short("TZOLcomp") + Short("x") + std::string(1, '\0');
  // The cut-short row keeps 4 + 9 + 4 + 2 + 1 = 20 bytes, ending right after the value's type
  // byte, before the string's length.
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"string longer than the stream", Record(std::string("\x0C\xFF\xFF\xFF\x7F", 5))},
      {"binary longer than the stream", Record(std::string("\x0A\x00\x00\x00\x40", 5))},
      {"negative binary length", Record(std::string("\x0A\xFF\xFF\xFF\xFF", 5))},
      {"unknown value type", Record("\x30")},
      {"value missing", Record(std::string(1, '\0'))},
      {"children nested too deep", deep + std::string(200, '\0')},
      {"cut short", Record("\x06" + Short("Inlet")).substr(0, 20)},
      {"no signature", "TPF1" + Short("TZOLcomp")},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Read(c.bytes), EReadError);
  }
}
