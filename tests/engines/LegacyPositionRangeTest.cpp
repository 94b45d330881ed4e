// Positions and sizes in legacy model files: the stream may store any 64-bit
// integer where the diagram holds an int32. A value outside that range is
// refused with a message naming the block, the property and the value, and
// the file with it (no wrapped position); a block at the very end of the
// range reads as it is stored and simply links nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "LegacyModelWriter.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Filer.h"
#include "shell/MainFrm.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

class LegacyPositionRange : public ::testing::Test {
protected:
  zol::test::TempDir dir;
  DialogScope dialogs;
  std::unique_ptr<TMainFrm> main{new TMainFrm(nullptr)};
  TModelform* small = nullptr;

  void SetUp() override {
    small = NewInletNozzleProject(main.get());
    ASSERT_NE(small, nullptr);
    zol::ClearDialogLog();
  }
  void TearDown() override { delete small; }

  // The small model as a legacy file, the Nth (from 0) integer property Prop
  // of its first block's record stored as the 64-bit value V.
  std::string File(const std::string& Prop, int Nth, int64_t V) {
    TLegacyModelWriter w;
    w.Header("ZOL 8.0", 0, 0, 900, 600);
    w.Components(small);
    TLegacyModelWriter opts;
    opts.Options(small, false);
    std::string bytes = w.Bytes();
    const std::string key = std::string(1, static_cast<char>(Prop.size())) + Prop;
    size_t at = 0;
    for (int i = 0; i <= Nth; ++i) {
      at = bytes.find(key, i == 0 ? 0 : at + 1);
      if (at == std::string::npos) return "";
    }
    const size_t value = at + key.size();
    const uint8_t type = static_cast<uint8_t>(bytes[value]);
    const size_t length = type == vaInt8 ? 1 : type == vaInt16 ? 2 : type == vaInt32 ? 4 : 0;
    if (length == 0) return "";
    std::string wide(1, static_cast<char>(vaInt64));
    char le[8];
    std::memcpy(le, &V, 8); // the stream is little-endian, as this machine
    wide.append(le, 8);
    bytes.replace(value, 1 + length, wide);
    return bytes + opts.Bytes();
  }
  std::string Write(const std::string& Bytes) {
    WriteFileBytes(dir.File("m.mdl"), Bytes);
    return dir.File("m.mdl");
  }
};

TEST_F(LegacyPositionRange, AValueBeyondInt32IsRefusedWithItsNameAndTheFileWithIt) {
  const std::string range = " is out of range (-2147483648 to 2147483647)";
  const struct {
    const char* Prop;
    int Nth; // 0: the block's own; the icon's comes next, then the first link point's
    int64_t Value;
    std::string Owner; // what the message names before the property
  } cases[] = {
      {"Left", 0, int64_t{INT32_MAX} + 1, "Component "},
      {"Top", 0, int64_t{INT32_MIN} - 1, "Component "},
      {"Width", 0, int64_t{1} << 40, "Component "},
      {"Height", 0, INT64_MIN, "Component "},
      {"RotAngle", 0, INT64_MAX, "Component "},
      {"Left", 2, int64_t{INT32_MAX} + 60, " link "},
      {"Top", 2, int64_t{INT32_MIN} - 60, " link "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Prop) + " " + std::to_string(c.Value));
    zol::ClearDialogLog();
    const std::string bytes = File(c.Prop, c.Nth, c.Value);
    ASSERT_FALSE(bytes.empty());
    const std::string file = Write(bytes);
    TModelform* m = main->OpenProject(file, false, false);
    EXPECT_TRUE(main->LastLegacyReadIncomplete);
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    const std::string refusal = std::string(": ") + c.Prop + " " + std::to_string(c.Value) + range;
    EXPECT_NE(texts[0].find(c.Owner), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(refusal), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Cannot complete reading ZOL model\r\nfrom file " + file);
    delete m;
  }
}

TEST_F(LegacyPositionRange, ABlockAtTheEndOfTheRangeIsPlacedThereAndLinksNothing) {
  for (int64_t left : {int64_t{INT32_MAX}, int64_t{INT32_MIN}}) {
    SCOPED_TRACE(left);
    zol::ClearDialogLog();
    const std::string file = Write(File("Left", 0, left));
    TModelform* m = main->OpenProject(file, false, false);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(main->LastLegacyReadIncomplete) << MessageTexts().back();
    TZOLcomp* far = nullptr;
    for (TZOLcomp* b : m->DiagramBlocks())
      if (b->Left() == left) far = b;
    ASSERT_NE(far, nullptr);
    for (TZOLLink* l : far->Links())
      EXPECT_FALSE(l->Linked);
    // Its link points lie beyond the int32 range, where nothing is.
    EXPECT_EQ(far->GetLink(ltOut1)->DiagramPos().X, left + far->GetLink(ltOut1)->Left());
    EXPECT_TRUE(m->ComponentsOverlapCheck(false));
    delete m;
  }
}

} // namespace
