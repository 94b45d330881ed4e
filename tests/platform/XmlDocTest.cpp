#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/XmlDoc.h"

namespace {

TEST(XmlDoc, BuildsFindsAndEditsAnElementTree) {
  TXmlDocument doc;
  TXmlNode root = doc.New("Project");
  TXmlNode comps = root.NodeNew("BaseCfg").NodeNew("Components");
  TXmlNode a = comps.NodeNew("INumFld");
  a.SetAttribute("ID", "Wdes");
  a.SetAttribute("ClassName", "TNumFld");
  a.WriteString("Value", "19.9");
  TXmlNode b = comps.NodeNew("INumFld");
  b.SetAttribute("ID", "PR");
  comps.NodeInsert(0, "First");

  EXPECT_EQ(comps.NodeCount(), 3);
  EXPECT_EQ(comps.Nodes(0).Name(), "First");
  EXPECT_EQ(comps.NodeByAttribute("INumFld", "ID", "PR"), b);
  EXPECT_EQ(root.FindNode("BaseCfg/Components"), comps);
  EXPECT_FALSE(root.FindNode("BaseCfg/None"));
  EXPECT_EQ(a.ReadString("Value"), "19.9");
  EXPECT_EQ(a.ReadString("Missing", "dflt"), "dflt");
  EXPECT_EQ(a.AttributeByName("ClassName"), "TNumFld");
  EXPECT_EQ(a.AttributeName(1), "ClassName");
  EXPECT_EQ(b.IndexInParent(), 2);
  EXPECT_EQ(b.Parent(), comps);

  comps.NodeRemove(a);
  EXPECT_EQ(comps.NodeCount(), 2);
  EXPECT_EQ(comps.NodeFindOrCreate("INumFld"), b);
}

TEST(XmlDoc, WritesCompactAndIndentedUtf8AndReadsItBack) {
  TXmlDocument doc;
  TXmlNode root = doc.New("Project");
  root.NodeNew("Notes").SetValue("Rotor <1> & \"stator\" \xC2\xB0"
                                 "C");
  root.NodeNew("Empty");
  std::string compact = doc.WriteToString(false);
  EXPECT_EQ(compact, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project><Notes>Rotor &lt;1&gt; "
                     "&amp; \"stator\" \xC2\xB0"
                     "C</Notes><Empty/></Project>");
  std::string indented = doc.WriteToString(true);
  EXPECT_NE(indented.find("\n  <Notes>"), std::string::npos);

  TXmlDocument again;
  again.ReadFromString(indented);
  EXPECT_EQ(again.Root().ReadString("Notes"), "Rotor <1> & \"stator\" \xC2\xB0"
                                              "C");
  EXPECT_EQ(again.WriteToString(false), compact);

  zol::test::TempDir dir;
  doc.SaveToFile(dir.File("p.mxl"), false);
  TXmlDocument fromFile;
  fromFile.LoadFromFile(dir.File("p.mxl"));
  EXPECT_EQ(fromFile.WriteToString(false), compact);
}

// A text handed over is parsed where it lies: the document keeps it, reads
// and edits as one read from a copy, and lets it go for the next text.
TEST(XmlDoc, ATextHandedOverIsKeptByTheDocumentItIsParsedIn) {
  const std::string source = "<?xml version=\"1.0\"?>\n<Project ID=\"p\">\r\n"
                             "  <Notes>a &amp; b\r\nc</Notes>\n  <Empty/>\n</Project>";
  TXmlDocument copied;
  copied.ReadFromString(source);
  TXmlDocument doc;
  {
    std::string text = source;
    doc.ReadFromString(std::move(text));
    text.assign(source.size(), 'x'); // whatever the caller does with its variable
  }
  EXPECT_EQ(doc.Root().ReadString("Notes"), "a & b\nc");
  EXPECT_EQ(doc.WriteToString(false), copied.WriteToString(false));
  doc.Root().WriteString("Notes", "edited");
  doc.Root().NodeNew("Added").SetValue("new");
  EXPECT_EQ(doc.Root().ReadString("Notes"), "edited");
  EXPECT_EQ(doc.Root().ReadString("Added"), "new");
  doc.ReadFromString(std::string("<Other><Value>1</Value></Other>"));
  EXPECT_EQ(doc.Root().ReadString("Value"), "1");
  doc.ReadFromString(source);
  EXPECT_EQ(doc.WriteToString(false), copied.WriteToString(false));
}

TEST(XmlDoc, TextOfBlanksOnlyReadsBackAsWritten) {
  // A value of spaces is data (a string field holding blanks), while the
  // blanks that indentation puts between elements are not.
  TXmlDocument doc;
  TXmlNode root = doc.New("CompForm");
  TXmlNode fld = root.NodeNew("INumFld");
  fld.WriteString("Value", "   ");
  fld.WriteString("Text", " a b ");
  for (bool indented : {false, true}) {
    SCOPED_TRACE(indented ? "indented" : "compact");
    TXmlDocument again;
    again.ReadFromString(doc.WriteToString(indented));
    TXmlNode el = again.Root().NodeByName("INumFld");
    EXPECT_EQ(el.ReadString("Value"), "   ");
    EXPECT_EQ(el.ReadString("Text"), " a b ");
    EXPECT_EQ(again.Root().Value(), "");
    EXPECT_EQ(el.NodeCount(), 2);
    EXPECT_EQ(again.WriteToString(false), doc.WriteToString(false));
  }
}

TEST(XmlDoc, MalformedInputRaisesAClearErrorAndLeavesTheDocumentEmpty) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {{"<a><b></a>", "line 1"},
               {"<a>\n<b>\n</c>", "line 3"},
               {"", "no root element"},
               {"just text", "no root element"}};
  for (const auto& c : cases) {
    TXmlDocument doc;
    doc.New("Old");
    try {
      doc.ReadFromString(c.text);
      FAIL() << c.text;
    } catch (const EXmlError& e) {
      EXPECT_NE(e.Message.find(c.expect), std::string::npos) << e.Message;
    }
    EXPECT_TRUE(doc.IsEmpty());
  }
}

TEST(XmlDoc, EmptiesElementsAndCopiesSubtreesBetweenDocuments) {
  TXmlDocument src;
  TXmlNode items = src.New("CompForm").NodeNew("Items");
  items.SetAttribute("NoMSND", "");
  items.NodeNew("Item").SetValue("cbChecked");
  items.NodeNew("Item").SetValue("cbGrayed");

  TXmlDocument dst;
  TXmlNode copy = dst.New("Case").NodeCopy(items);
  items.NodeNew("Item"); // the copy is independent of its source
  EXPECT_EQ(copy.WriteToString(),
            "<Items NoMSND=\"\"><Item>cbChecked</Item><Item>cbGrayed</Item></Items>");

  // An element emptied of its value is written as an empty element.
  copy.Nodes(0).SetValue("");
  copy.DeleteAttribute("NoMSND");
  EXPECT_FALSE(copy.HasAttribute("NoMSND"));
  EXPECT_EQ(copy.WriteToString(), "<Items><Item/><Item>cbGrayed</Item></Items>");
  copy.DeleteChildren();
  EXPECT_EQ(copy.NodeCount(), 0);
  EXPECT_EQ(dst.WriteToString(false),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Case><Items/></Case>");
  EXPECT_EQ(items.NodeCount(), 3);
}

TEST(XmlDoc, AMissingFileIsAClearError) {
  zol::test::TempDir dir;
  TXmlDocument doc;
  try {
    doc.LoadFromFile(dir.File("none.mxl"));
    FAIL() << "a missing file must be refused";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message.find("none.mxl"), std::string::npos) << e.Message;
  }
  EXPECT_TRUE(doc.IsEmpty());
}

} // namespace
