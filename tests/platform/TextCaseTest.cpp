// The hash of texts: names that tables look up, and the records kept beside
// stored files, whose values must not change between builds.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/TextCase.h"

namespace {

TEST(HashText, KeepsTheValuesStoredAndLookedUp) {
  const struct {
    const char* Text;
    bool NoCase;
    uint64_t Seed;
    uint64_t Hash;
  } cases[] = {
      {"", false, zol::FnvOffsetBasis, 14695981039346656037ull},
      {"a", false, zol::FnvOffsetBasis, 0xaf63dc4c8601ec8cull}, // FNV-1a's published value
      {"a", true, zol::FnvOffsetBasis, 0xaf63fc4c860222ecull},  // as "A"
      // What the records beside the output database's templates hold.
      {"", false, zol::TemplateRecordHashSeed, 1469598103934665603ull},
      {"database template bytes", false, zol::TemplateRecordHashSeed, 0xca8313822c74cb8full},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::HashText(c.Text, c.NoCase, c.Seed), c.Hash) << c.Text << " " << c.NoCase;
  EXPECT_EQ(zol::HashText("a"), zol::HashText("a", false, zol::FnvOffsetBasis));
  EXPECT_EQ(zol::HashText("MixedCase_1", true), zol::HashText("MIXEDCASE_1"));
  EXPECT_NE(zol::HashText("MixedCase_1"), zol::HashText("MIXEDCASE_1"));
}

// A text read in pieces (a file copied a buffer at a time) hashes as the
// whole text does, wherever it is cut.
TEST(HashText, PiecesContinueFromTheHashSoFar) {
  std::string text;
  for (int i = 0; i < 600; ++i)
    text += static_cast<char>(i * 37 % 256);
  const uint64_t whole = zol::HashText(text, false, zol::TemplateRecordHashSeed);
  for (size_t cut :
       {size_t{0}, size_t{1}, size_t{255}, size_t{256}, text.size() - 1, text.size()}) {
    const uint64_t first = zol::HashText(text.substr(0, cut), false, zol::TemplateRecordHashSeed);
    EXPECT_EQ(zol::HashText(text.substr(cut), false, first), whole) << cut;
  }
}

} // namespace
