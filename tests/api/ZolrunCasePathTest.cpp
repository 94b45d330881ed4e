// zolrun's scan for the index path of a named case: the same path as the
// project's tree view stores for that node, on the sample and on small
// documents with comments, CDATA, empty elements and escaped names; and a
// document nested many thousand levels deep, whose scan keeps one position
// per open element (a path per open element would need gigabytes here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/zolrun/CasePath.h"
#include "platform/Files.h"
#include "platform/XmlDoc.h"
#include "source/model/ProjectDoc.h"

namespace {

std::string Sample() {
  return ReadFileBytes(std::string(ZOL_TEST_DATA_DIR) + "/../../examples/turbojet.mxl");
}

TEST(ZolrunCasePath, EveryCaseOfTheSampleHasTheTreeViewsPath) {
  const std::string text = Sample();
  TXmlDocument doc;
  doc.ReadFromString(text);
  int found = 0;
  std::vector<TXmlNode> all{doc.Root()};
  for (size_t i = 0; i < all.size(); ++i) {
    for (const TXmlNode& c : all[i].Children())
      all.push_back(c);
    if (all[i].Name() != "Case") continue;
    std::string path;
    ASSERT_TRUE(zolrun::FindCasePath(text, all[i].AttributeByName("ID"), path))
        << all[i].AttributeByName("ID");
    EXPECT_EQ(path, XmlNodeIndexPath(all[i]));
    // And back: the element at that path is the case, with its mode.
    size_t begin = 0, end = 0;
    ASSERT_TRUE(zolrun::FindElementAtPath(text, path, begin, end)) << path;
    EXPECT_EQ(zolrun::TagName(text, begin), "Case");
    EXPECT_EQ(zolrun::TagAttribute(text, begin, end, "ID"), all[i].AttributeByName("ID"));
    EXPECT_EQ(zolrun::TagAttribute(text, begin, end, "Mode"), all[i].AttributeByName("Mode"));
    ++found;
  }
  EXPECT_EQ(found, 4);
}

TEST(ZolrunCasePath, SmallDocuments) {
  const struct {
    const char* xml;
    const char* id;
    const char* path; // "" for none
  } cases[] = {
      {R"(<?xml version="1.0"?><P><A/><!-- <Case ID="x"> --><B><Case ID="x"/></B></P>)", "x",
       ".1.1.0"},
      {R"(<P><![CDATA[<Case ID="x">]]><Case ID="y"/><Case ID="x"/></P>)", "x", ".1.1"},
      {R"(<P><Case ID="a&amp;b&quot;"/></P>)", "a&b\"", ".1.0"},
      {R"(<P><Cases ID="x"/><Case ID="xx"/></P>)", "x", ""},
      {R"(<P><Case ID="x")", "x", ""},
      {R"(<Case ID="x"/>)", "x", ".1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    std::string path = "unchanged";
    EXPECT_EQ(zolrun::FindCasePath(c.xml, c.id, path), *c.path != '\0');
    if (*c.path) {
      EXPECT_EQ(path, c.path);
    }
  }
}

// The element at a stored index path, as opening the project focuses it:
// paths that lead nowhere or are no path find nothing.
TEST(ZolrunCasePath, TheElementAtAPath) {
  const std::string xml =
      R"(<?xml version="1.0"?><P><A><Case ID="a" Mode="x"/></A>)"
      R"(<!-- <B/> --><B><C/><Case ID="b&amp;c" Mode='St.St. Series'/></B></P>)";
  const struct {
    const char* path;
    const char* name; // "" for none
    const char* id;
  } cases[] = {
      {".1", "P", ""},
      {".1.0.0", "Case", "a"},
      {".1.1.1", "Case", "b&c"},
      {".1.1", "B", ""},
      {".1.1.2", "", ""},
      {".1.0.1", "", ""},
      {".2", "", ""},
      {"", "", ""},
      {"1.0", "", ""},
      {".1..0", "", ""},
      {".1.x", "", ""},
      {".1.9999999999", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    size_t begin = 0, end = 0;
    ASSERT_EQ(zolrun::FindElementAtPath(xml, c.path, begin, end), *c.name != '\0');
    if (!*c.name) continue;
    EXPECT_EQ(zolrun::TagName(xml, begin), c.name);
    EXPECT_EQ(zolrun::TagAttribute(xml, begin, end, "ID"), c.id);
  }
  size_t begin = 0, end = 0;
  ASSERT_TRUE(zolrun::FindElementAtPath(xml, ".1.1.1", begin, end));
  EXPECT_EQ(zolrun::TagAttribute(xml, begin, end, "Mode"), "St.St. Series");
}

TEST(ZolrunCasePath, ADeeplyNestedDocumentIsScannedInLittleMemory) {
  constexpr int kDepth = 100000; // about 1.7 MB of text
  std::string xml = "<?xml version=\"1.0\"?><Project><BaseCfg>";
  xml.reserve(20 * kDepth);
  for (int i = 0; i < kDepth; ++i)
    xml += "<Config>";
  xml += "<Case ID=\"deep\"/>";
  for (int i = 0; i < kDepth; ++i)
    xml += "</Config>";
  xml += "<Case ID=\"after\"/></BaseCfg></Project>";
  std::string path;
  ASSERT_TRUE(zolrun::FindCasePath(xml, "deep", path));
  EXPECT_EQ(path.size(), 4 + 2 * (kDepth + 1));
  EXPECT_EQ(path.substr(0, 8), ".1.0.0.0");
  size_t begin = 0, end = 0;
  ASSERT_TRUE(zolrun::FindElementAtPath(xml, path, begin, end));
  EXPECT_EQ(zolrun::TagAttribute(xml, begin, end, "ID"), "deep");
  ASSERT_TRUE(zolrun::FindCasePath(xml, "after", path));
  EXPECT_EQ(path, ".1.0.1");
  EXPECT_FALSE(zolrun::FindCasePath(xml, "none", path));
}

} // namespace
