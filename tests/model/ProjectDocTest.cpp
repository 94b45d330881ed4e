// The project document: value encodings, the element routines, writing and
// reading one node's model data, and the stored sample project.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/framework/CompLib.h"
#include "source/model/ProjectDoc.h"

using namespace projdoc_test;

namespace {

// Several tests replace passages in this file's text before opening it, so its exact spelling,
// attribute order and lack of indentation matter. A passage that no longer matches is left as it
// was, and the test then runs on the unaltered project.
std::string SampleFile() {
  return zol::test::DataFile("projects/TwoSpool.mxl");
}

// Project children: Options 0, WriteDateTime 1, BaseCfg 2; the configuration
// is child 2 of the base configuration.
const char* const SmallDoc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Project ID=\"p\"><Options/>"
    "<WriteDateTime>2026-01-02</WriteDateTime><BaseCfg ID=\"Base configuration\">"
    "<NrOfModelComponents>1</NrOfModelComponents><Components>"
    "<TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\" FormClassName=\"TX\"><CompForm>"
    "<INumFld ID=\"Eta\"><Value>1</Value></INumFld><INumFld ID=\"Wdes\"><Value>5</Value></INumFld>"
    "</CompForm></TZOLcomp><TZOLcomp ID=\"L1\" CompType=\"ctLineLink\"/></Components>"
    "<Config ID=\"C1\"><Components><TZOLcomp ID=\"fan\" CompType=\"ctModelComp\"><CompForm>"
    "<INumFld ID=\"Eta\"><Value>2</Value></INumFld></CompForm></TZOLcomp></Components>"
    "<Case ID=\"K1\" Mode=\"Design\"><Components><TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\">"
    "<CompForm><INumFld ID=\"Eta\"><Value>3</Value></INumFld></CompForm></TZOLcomp></Components>"
    "</Case></Config><Case ID=\"K2\"/></BaseCfg></Project>";

} // namespace

// A date without a time part is written as the date alone; any time adds milliseconds and a Z.
// TDateTime counts days, so 13:05:09.25 is added as 47109.25 seconds divided by 86400.
TEST(ProjectDocEncodingTest, ValuesAreWrittenInTheDocumentsForms) {
  TDateTime t = 0;
  ASSERT_TRUE(TryEncodeDate(2026, 3, 4, t));
  EXPECT_EQ(XmlDateTimeText(t), "2026-03-04");
  EXPECT_EQ(XmlDateTimeText(t + (13 * 3600 + 5 * 60 + 9 + 0.25) / 86400.0),
            "2026-03-04T13:05:09.250Z");
  // The current time is written in UTC: it is never ahead of the UTC clock
  // by a time-zone offset.
  EXPECT_NEAR(NowUTC(), 25569.0 + std::time(nullptr) / 86400.0, 2.0 / 86400.0);

  // Only line ends become character references here. The ampersand passes through bare, so this
  // routine is no general XML escape and its output still needs the escaping of the document
  // writer.
  const std::string text = "first\r\nsecond & third\r\n";
  EXPECT_EQ(EncodeXmlMultiLineText(text), "first&#13;&#10;second & third&#13;&#10;");
  EXPECT_EQ(DecodeXmlMultiLineText(EncodeXmlMultiLineText(text)), text);

  for (TCompType t2 : {ctModelComp, ctLineLink, ctNoLink, ctNoGpLink}) {
    TCompType back = ctModelComp;
    ASSERT_TRUE(CompTypeOfName(CompTypeName(t2), back));
    EXPECT_EQ(back, t2);
  }
  // Type names match exactly, unlike component names and paths, which are compared without regard
  // to case. A name in lower case is refused and not mapped to the nearest type.
  TCompType any;
  EXPECT_FALSE(CompTypeOfName("ctmodelcomp", any));
  for (const char* yes : {"TRUE", "true", "1"})
    EXPECT_TRUE(XmlAttrBool(yes)) << yes;
  for (const char* no : {"FALSE", "", "0"})
    EXPECT_FALSE(XmlAttrBool(no)) << no;
}

// The lookups run on one Eta field stored at three levels: 1 in the base, 2 in configuration C1
// and 3 in case K1 below it. Wdes and the link L1 stand in the base alone, which shows where a
// lookup climbs to the ancestors and where it stays in its own node.
TEST(ProjectDocNodeTest, PathsAndLookups) {
  TXmlDocument doc;
  doc.ReadFromString(SmallDoc);
  TXmlNode root = doc.Root();
  TXmlNode base = BaseCfgXmlNode(root);
  TXmlNode cfg = base.NodeByName("Config");
  TXmlNode kase = cfg.NodeByName("Case");
  TXmlNode baseEta = base.FindNode("Components/TZOLcomp/CompForm/INumFld");
  TXmlNode cfgEta = cfg.FindNode("Components/TZOLcomp/CompForm/INumFld");
  TXmlNode caseEta = kase.FindNode("Components/TZOLcomp/CompForm/INumFld");
  ASSERT_TRUE(baseEta && cfgEta && caseEta);

  EXPECT_EQ(BaseCfgXmlNode(caseEta), base);
  // The owner is the nearest configuration or case at or above the element, so a case owns itself.
  // Options lies outside the base configuration and has no owner, which gives an empty node.
  EXPECT_EQ(OwnerCfgXmlNode(caseEta), kase);
  EXPECT_EQ(OwnerCfgXmlNode(kase), kase);
  EXPECT_FALSE(OwnerCfgXmlNode(root.NodeByName("Options")));
  // A path starts below the owning node and writes an element with an ID as name:ID. Measured from
  // the configuration instead, the same field gains the leading step /Case:K1. The path from a
  // node to itself is empty, and looking up an empty path gives the start node back.
  EXPECT_EQ(XmlNodePathInCfg(caseEta), "/Components/TZOLcomp:Fan/CompForm/INumFld:Eta");
  EXPECT_EQ(XmlNodePath(caseEta, cfg), "/Case:K1/Components/TZOLcomp:Fan/CompForm/INumFld:Eta");
  EXPECT_EQ(XmlNodePath(kase, kase), "");

  // Paths compare without regard to case ("fan" in the configuration).
  EXPECT_EQ(FindXmlNodeByPath(cfg, "/COMPONENTS/TZOLcomp:Fan/CompForm/INumFld:Eta", cfg, {}),
            cfgEta);
  EXPECT_EQ(FindXmlNodeByPath(cfg, "", cfg, {}), cfg);
  EXPECT_FALSE(FindXmlNodeByPath(cfg, "/Components/TZOLcomp:Core", cfg, {}));
  // The inherited counterpart: the nearest ancestor that holds the path;
  // a child node's counterpart is its parent node itself.
  EXPECT_EQ(FindXmlNodeInParentCfg(caseEta), cfgEta);
  EXPECT_EQ(FindXmlNodeInParentCfg(cfgEta), baseEta);
  EXPECT_EQ(FindXmlNodeInParentCfg(kase), cfg);
  // Wdes is added to the case although C1 has no such field. The search for its counterpart must
  // therefore pass over C1 and go on to the base, where Wdes is 5.
  TXmlNode caseWdes = kase.FindNode("Components/TZOLcomp/CompForm").NodeNew("INumFld");
  caseWdes.SetAttribute("ID", "Wdes");
  EXPECT_EQ(FindXmlNodeInParentCfg(caseWdes),
            base.FindNode("Components/TZOLcomp/CompForm").NodeByAttribute("INumFld", "ID", "Wdes"));
  EXPECT_FALSE(FindXmlNodeInParentCfg(baseEta));

  // The chain starts above the configuration that holds the element. From the case, Fan is found
  // in its ancestors; from the base the answer is false although the base itself holds a Fan of
  // that type.
  EXPECT_TRUE(CompIDHasTypeInCfgChain(caseEta, "Fan", ctModelComp));
  EXPECT_FALSE(CompIDHasTypeInCfgChain(caseEta, "Fan", ctLineLink));
  EXPECT_FALSE(CompIDHasTypeInCfgChain(baseEta, "Fan", ctModelComp));
  EXPECT_TRUE(HasConfigXmlChild(base) && HasCaseXmlChild(base) && HasCaseXmlChild(cfg));
  EXPECT_FALSE(HasConfigXmlChild(cfg));
  // This looks at the node's own components only. L1 is inherited from the base, but the case has
  // no entry for it.
  EXPECT_TRUE(CompIDExistsInXml(kase, "Fan"));
  EXPECT_FALSE(CompIDExistsInXml(kase, "L1"));

  // Element name and value both match without regard to case, and the match may lie below the
  // direct children: L1 stands inside Components, and K1 inside the configuration. The two calls
  // that search deeper pass true as the fifth argument.
  EXPECT_EQ(
      FindXmlNodeByNameAndAttr(base, "tzolcomp", "ID", true, true, "l1").AttributeByName("ID"),
      "L1");
  EXPECT_EQ(FindXmlNodeByNameAndAttr(root, "Case", "Mode", true, true, "design"), kase);
  // Without the attribute a child qualifies only when it need not have it.
  EXPECT_FALSE(FindXmlNodeByNameAndAttr(base, "Case", "Mode", true, false, "x"));
  EXPECT_EQ(FindXmlNodeByNameAndAttr(base, "Case", "Mode", false, false, "x").AttributeByName("ID"),
            "K2");
  EXPECT_EQ(FindXmlNodeByTwoAttrs(base.NodeByName("Components"), "TZOLcomp", "ID", "fan",
                                  "CompType", "CTMODELCOMP")
                .AttributeByName("ID"),
            "Fan");
  // The list goes in with an entry already in it. The base and K1 hold the exact ID "Fan", so a
  // size of 2 shows that the old entry was dropped; appending would give 3.
  std::vector<TXmlNode> list{root};
  XmlNodesByNameAndAttr(root, "TZOLcomp", "ID", "Fan", list);
  EXPECT_EQ(list.size(), 2u); // exact values: "fan" is left out
  // The case's own Fan entry carries no FormClassName, and with false as the last argument a miss
  // gives an empty node. With true a miss throws, and the root does miss: TX lies further down, in
  // the base, and the search does not descend to it.
  EXPECT_EQ(ZOLcompByFormClassNameFromCfg(kase, "TX", false), TXmlNode());
  EXPECT_EQ(ZOLcompByFormClassNameFromCfg(base, "TX", true).AttributeByName("ID"), "Fan");
  EXPECT_THROW(ZOLcompByFormClassNameFromCfg(root, "TX", true), ZOLexception);

  // This comes last because caseEta and caseWdes lie inside the removed element and must not be
  // used afterwards.
  DeleteXmlChildNode(kase, "Components");
  EXPECT_FALSE(kase.NodeByName("Components"));
}

TEST(ProjectDocNodeTest, IndexPathsFindTheSameNodeAfterTheDocumentIsReadBack) {
  TXmlDocument doc;
  doc.ReadFromString(SmallDoc);
  TXmlNode cfg = BaseCfgXmlNode(doc.Root()).NodeByName("Config");
  struct Case {
    TXmlNode node;
    const char* path;
  };
  // The XML declaration is child 0 of the document, so the root is .1. BaseCfg is child 2 of the
  // root, and C1 follows NrOfModelComponents and Components as child 2 of that, giving .1.2.2. K1
  // comes after the Components of C1 and adds .1.
  for (const Case& c : {Case{doc.Root(), ".1"}, Case{doc.Root().NodeByName("Options"), ".1.0"},
                        Case{cfg, ".1.2.2"}, Case{cfg.NodeByName("Case"), ".1.2.2.1"}}) {
    EXPECT_EQ(XmlNodeIndexPath(c.node), c.path);
    EXPECT_EQ(FindXmlNodeByIndexPath(doc.Root(), c.path), c.node);
  }
  // The leading dot is part of the format, and an index past the last child gives an empty node
  // and no error.
  EXPECT_FALSE(FindXmlNodeByIndexPath(doc.Root(), "1.2.2"));
  EXPECT_FALSE(FindXmlNodeByIndexPath(doc.Root(), ".1.9"));

  // A document built in memory has no declaration yet: its paths are those
  // of the file it will be written to.
  TXmlDocument fresh;
  TXmlNode b = fresh.New("Project").NodeNew("BaseCfg");
  EXPECT_EQ(XmlNodeIndexPath(b), ".1.0");

  // Indented text reads back to the same paths: only elements count below
  // the root.
  TXmlDocument indented;
  indented.ReadFromString(doc.WriteToString(true));
  TXmlNode again = FindXmlNodeByIndexPath(indented.Root(), ".1.2.2");
  ASSERT_TRUE(again);
  EXPECT_EQ(again.AttributeByName("ID"), "C1");
  // The line ends and indents of the first text must not be kept as content, or the unindented
  // output would differ.
  EXPECT_EQ(indented.WriteToString(false), doc.WriteToString(false));
}

TEST(ProjectDocNodeTest, AStoredIndexPathIsWalkedNotSearched) {
  // Many configurations side by side and a long chain of cases: a path that
  // matches nothing, or only nearly, is answered by one walk down.
  constexpr int kSiblings = 50000, kChain = 2000;
  std::string text = "<?xml version=\"1.0\"?><Project><BaseCfg>";
  for (int i = 0; i < kSiblings; ++i)
    text += "<Config/>";
  // The chain of cases follows the 50000 configurations, so its first case has index 50000. Each
  // further case is the only child of the one before and adds .0, which makes 1999 such steps.
  std::string deep = ".1.0." + std::to_string(kSiblings);
  for (int i = 0; i < kChain; ++i) {
    text += "<Case>";
    if (i > 0) deep += ".0";
  }
  // These blanks stand inside the innermost case. They are not elements, so the bottom node must
  // still report no children.
  text += std::string(kChain * 7, ' ');
  for (int i = 0; i < kChain; ++i)
    text += "</Case>";
  text += "</BaseCfg></Project>";
  TXmlDocument doc;
  doc.ReadFromString(text);
  const TXmlNode base = doc.Root().NodeByName("BaseCfg");
  const TXmlNode last = base.Nodes(kSiblings - 1);
  EXPECT_EQ(FindXmlNodeByIndexPath(doc.Root(), ".1.0." + std::to_string(kSiblings - 1)), last);
  const TXmlNode bottom = FindXmlNodeByIndexPath(doc.Root(), deep);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom.NodeCount(), 0);
  EXPECT_EQ(XmlNodeIndexPath(bottom), deep);
  // BaseCfg has 50001 children, with indexes 0 to 50000, so 50001 is the first that fails. Padded
  // digits, trailing letters, signs, empty steps and numbers too large for an integer must fail
  // too and not be read as some nearby index: 00001 is not accepted for child 1.
  const std::string none[] = {
      ".1.0." + std::to_string(kSiblings + 1), // one past the last child
      deep + ".0",                             // below the bottom
      ".1.0.00001",                            // not the text a node has
      ".1.0.1x",
      ".1.0.99999999999999999999",
      ".1.0.-1",
      ".1.0..1",
      ".1.0.",
      ".2.0",
      ".1.1",
  };
  for (const std::string& path : none)
    EXPECT_FALSE(FindXmlNodeByIndexPath(doc.Root(), path)) << path;
  // From an inner node, only its own subtree.
  EXPECT_EQ(FindXmlNodeByIndexPath(last, ".1.0." + std::to_string(kSiblings - 1)), last);
  // Configuration 0 exists in the document but lies outside the subtree of the start node, so the
  // path must not be resolved from the root behind the caller's back.
  EXPECT_FALSE(FindXmlNodeByIndexPath(last, ".1.0.0"));
}

TEST(ProjectDocNodeTest, NestingBeyondTheBoundsIsFoundWithoutRecursion) {
  // Puts the inner text inside n opening and n closing tags. With an empty closing text and a
  // self-closing tag it gives n siblings instead of a nest.
  auto nested = [](const std::string& open, const std::string& close, int n,
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += open;
    s += inner;
    for (int i = 0; i < n; ++i)
      s += close;
    return s;
  };
  const std::string cfgMsg = "Configurations and cases are nested deeper than 64 levels:\r\nthe "
                             "project cannot be opened";
  const std::string xmlMsg =
      "Elements are nested deeper than 256 levels:\r\nthe project cannot be opened";
  // The base configuration counts as the first level of the 64, so one level less than the bound
  // fits below it. Configurations and cases share the count: 40 + 24 + the base is 65 and fails.
  // For elements, Project and BaseCfg use two of the 256 levels. An empty message means the
  // project is accepted.
  const struct {
    const char* what;
    std::string body; // inside the base configuration
    std::string message;
  } cases[] = {
      {"nodes to the bound", nested("<Config>", "</Config>", MaxCfgNesting - 1), ""},
      {"one node more", nested("<Config>", "</Config>", MaxCfgNesting), cfgMsg},
      {"cases below configurations",
       nested("<Config>", "</Config>", 40, nested("<Case>", "</Case>", 24)), cfgMsg},
      {"deep siblings after shallow ones",
       "<Case/><Config><Case/></Config>" + nested("<Case>", "</Case>", 30000), cfgMsg},
      {"elements to the bound", nested("<a>", "</a>", MaxProjectXmlDepth - 2), ""},
      {"text in the deepest elements, which is no element",
       nested("<a>x", "</a>", MaxProjectXmlDepth - 2, "text<![CDATA[y]]>"), ""},
      {"elements beyond it", nested("<Notes>", "</Notes>", 40000), xmlMsg},
      {"many nodes side by side", nested("<Config/>", "", 10000), ""},
  };
  // The chain of 30000 cases breaks both bounds, yet the message about configurations and cases is
  // expected, since that bound is reached first on the way down. The 40000 nested Notes break only
  // the bound on elements.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TXmlDocument doc;
    doc.ReadFromString("<Project><Options/><BaseCfg>" + c.body + "</BaseCfg></Project>");
    EXPECT_EQ(ProjectNestingError(doc.Root()), c.message);
  }
}

TEST(ProjectDocNodeTest, MergeKeepsTheDestinationsLeavesAndAddsWhatIsMissing) {
  TXmlDocument a, b;
  TXmlNode dest = a.New("X");
  a.ReadFromString("<TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\"><Left>1</Left><CompForm>"
                   "<INumFld ID=\"Eta\"><Value>1</Value></INumFld></CompForm></TZOLcomp>");
  b.ReadFromString("<TZOLcomp ID=\"Fan\" Deleted=\"TRUE\"><Left>9</Left><Top>4</Top><CompForm>"
                   "<INumFld ID=\"Eta\"><Value>2</Value><Visible>True</Visible></INumFld>"
                   "<INumFld ID=\"Wdes\"><Value>7</Value></INumFld></CompForm></TZOLcomp>");
  // The root is taken again because reading replaced the content that the first node belonged to.
  dest = a.Root();
  // Children are paired by name and ID. Left stays 1 against the incoming 9, and Eta keeps its
  // value 1 but gains Visible. Wdes is copied whole, the Deleted mark is added beside the existing
  // attributes, and Top goes to the end, after CompForm, so the order already there is not
  // disturbed.
  MergeXmlNodeTree(dest, b.Root());
  EXPECT_EQ(dest.WriteToString(),
            "<TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\" Deleted=\"TRUE\"><Left>1</Left>"
            "<CompForm><INumFld ID=\"Eta\"><Value>1</Value><Visible>True</Visible></INumFld>"
            "<INumFld ID=\"Wdes\"><Value>7</Value></INumFld></CompForm><Top>4</Top></TZOLcomp>");
}

TEST(ProjectDocFileTest, TheSampleProjectRoundTripsByteForByte) {
  const std::string text = ReadFileBytes(SampleFile());
  TXmlDocument doc;
  doc.ReadFromString(text);
  EXPECT_EQ(doc.WriteToString(false), text);
  // Indented and with Windows line ends it reads to the same document.
  std::string windows = StringReplace(doc.WriteToString(true), "\n", "\r\n", {rfReplaceAll});
  TXmlDocument back;
  back.ReadFromString(windows);
  EXPECT_EQ(back.WriteToString(false), text);
  // The stored last node is found again.
  TXmlNode last = FindXmlNodeByIndexPath(
      back.Root(), back.Root().FindNode("ProjectTreeView/LastNodeIndexPath").Value());
  // The path was stored for the unindented file. Reaching Cruise through it in the indented text
  // with Windows line ends shows that added white space does not shift the indexes.
  ASSERT_TRUE(last);
  EXPECT_EQ(last.AttributeByName("ID"), "Cruise");
}

TEST(ProjectDocFileTest, StoringEveryNodeTwiceGivesTheSameDocument) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  p.OpenFile(SampleFile());
  // Loads each node, gives it a log of its own and stores it. SaveNodeData takes no node and
  // writes the one that is loaded, so the load has to come first. The result is the whole
  // document, with the times in the logs masked so that two passes can be compared.
  auto storeAll = [&] {
    for (const char* id : {"Base configuration", "HighFlow", "Takeoff", "Cruise"}) {
      EXPECT_TRUE(p.Load(id)) << id;
      // Each store logs a line; a log of its own keeps every node's log
      // different from its parent's, whatever the clock says.
      p.Model->LogMemo.SetText(std::string(id) + " log");
      EXPECT_TRUE(p.Model->SaveNodeData()) << id;
    }
    // The log lines carry the time of day.
    return std::regex_replace(p.Model->ProjectXmlDoc.WriteToString(false),
                              std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)"), "<time>");
  };
  const std::string first = storeAll();
  // The second pass starts from what the first one wrote. A store that added elements, dropped
  // inherited values or changed their order would show up here as a difference.
  EXPECT_EQ(storeAll(), first);
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{});
}

// ---- writing one block --------------------------------------------------------------------

TEST(ProjectDocWriteTest, ACaseTakesThePlacesOfItsConfigurationExceptFreeBlocks) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  p.OpenFile(SampleFile());
  ASSERT_TRUE(p.Load("Takeoff"));
  TXmlNode kase = p.Node("Takeoff")->Element;
  // A copy brought position elements along: writing removes them.
  TXmlNode core = kase.FindNode("Components/TZOLcomp");
  core.WriteString("Left", "5");
  core.WriteString("RotAngle", "90");
  p.Model->WriteModelDataToXmlNode(kase);
  // A case inherits the places of these blocks from its configuration. If it kept its own, moving
  // a block in the configuration would no longer move it in the case.
  for (const char* id : {"Fan", "Core", "LineLink1"}) {
    TXmlNode el = kase.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", id);
    ASSERT_TRUE(el) << id;
    EXPECT_FALSE(el.NodeByName("Left") || el.NodeByName("Top") || el.NodeByName("RotAngle") ||
                 el.NodeByName("Width"))
        << id;
  }
  // The note keeps its own place (deleted in the configuration: off the
  // diagram) and its mark.
  TXmlNode note = kase.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Note");
  EXPECT_EQ(note.ReadString("Left"), "-100");
  EXPECT_EQ(note.AttributeByName("Deleted"), "TRUE");
  // The count takes in Fan, Core, LineLink1 and the note, so links and deleted blocks count as
  // well, not just model components.
  EXPECT_EQ(kase.ReadString("NrOfModelComponents"), "4");

  // A block that is no longer deleted loses the mark.
  TZOLcomp* n = p.Block("Note");
  n->Deleted = false;
  p.Model->WriteModelDataToXmlNode(kase);
  // The element is looked up again after the second write, so the check does not depend on a node
  // taken before it.
  note = kase.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Note");
  EXPECT_FALSE(note.HasAttribute("Deleted"));
  EXPECT_EQ(note.AttributeByName("FormClassName"), "TPDNoteForm");
  // Link points are stored by type with their stations.
  TXmlNode fan = kase.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Fan");
  EXPECT_EQ(fan.FindNode("Links").NodeByAttribute("TZOLLink", "ID", "ltOut1").ReadString("Station"),
            "3");
}

TEST(ProjectDocWriteTest, NotesWithSeveralLinesSurviveStoreAndLoad) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  p.OpenFile(SampleFile());
  ASSERT_TRUE(p.Load("Cruise"));
  p.Model->NotesMemo.SetText("one\r\ntwo & <three>\r\n\r\nfour");
  // The expected text is read back from the memo and not taken from the literal, because the memo
  // may end the last line itself, as the stored "Maximum flow" note shows.
  const std::string notes = p.Model->NotesMemo.Text();
  p.Model->Modified = true;
  ASSERT_TRUE(p.Model->SaveNodeData());
  TXmlDocument back;
  back.ReadFromString(p.Model->ProjectXmlDoc.WriteToString(false));
  EXPECT_EQ(back.WriteToString(false), p.Model->ProjectXmlDoc.WriteToString(false));
  // Another node is loaded in between, so the memo holds different text and the notes of Cruise
  // can only come back from the document.
  ASSERT_TRUE(p.Load("Takeoff"));
  EXPECT_EQ(p.Model->NotesMemo.Text(), "Maximum flow\r\n");
  ASSERT_TRUE(p.Load("Cruise"));
  EXPECT_EQ(p.Model->NotesMemo.Text(), notes);
}

TEST(ProjectDocWriteTest, ARenamedComponentIsRenamedInEveryChildNode) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  p.OpenFile(SampleFile());
  ASSERT_TRUE(p.Load("Base configuration"));
  // The rename goes through the component's name field, as an edit in its form would, and takes
  // effect in the document when the base is stored.
  p.Gas("Fan")->CompName->SetText("LPC");
  ASSERT_TRUE(p.Model->SaveNodeData());
  TXmlNode base = p.Node("Base configuration")->Element;
  EXPECT_TRUE(base.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "LPC"));
  EXPECT_FALSE(base.NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Fan"));
  for (const char* node : {"HighFlow", "Cruise"}) {
    TXmlNode comps = p.Node(node)->Element.NodeByName("Components");
    EXPECT_TRUE(comps.NodeByAttribute("TZOLcomp", "ID", "LPC")) << node;
    EXPECT_FALSE(comps.NodeByAttribute("TZOLcomp", "ID", "Fan")) << node;
  }
  // The child nodes still override the renamed component.
  ASSERT_TRUE(p.Load("Cruise"));
  ASSERT_TRUE(p.Gas("LPC"));
  // The base has 0.85 for this Eta, so 0.8 comes from an entry below it that followed the rename.
  // An entry still named Fan would no longer match a block, and its overrides would be lost.
  EXPECT_DOUBLE_EQ(p.Gas("LPC")->Eta->Value(), 0.8);
  EXPECT_DOUBLE_EQ(p.Gas("LPC")->Wdes->Value(), 25);
}

// ---- reading ----------------------------------------------------------------------------------

TEST(ProjectDocReadTest, PositionsMissingOrGivenAndTheOlderBaseName) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  std::string text = ReadFileBytes(SampleFile());
  text = StringReplace(text, "<BaseCfg ", "<ReferenceModel ", {});
  text = StringReplace(text, "</BaseCfg>", "</ReferenceModel>", {});
  // The core has no "Left" in the base; the note stands at -2147483646.
  text = StringReplace(text, "<Left>240</Left>", "", {});
  // Without rfReplaceAll only the first match is replaced, here the Left of the note. The new
  // value is two above the smallest 32-bit integer and must be read as a position, not taken for a
  // missing one.
  text = StringReplace(text, "<Left>10</Left>", "<Left>-2147483646</Left>", {});
  p.OpenText(text);
  ASSERT_TRUE(p.Load("Base configuration"));
  EXPECT_TRUE(p.Model->IsRefModel());
  EXPECT_EQ(p.Block("Note")->Left(), -2147483646);
  EXPECT_EQ(p.Block("Fan")->Left(), 100);
  // The core has no stored Left, so the test fixes no number for it. It keeps the place the load
  // chose and checks that later reads leave it there.
  const int32_t coreLeft = p.Block("Core")->Left();
  // Reading one component again leaves every block where it is.
  p.Block("Fan")->SetLeft(300);
  // The value is changed in the form only. Reading Core again must bring back 0.88 from the
  // document, while the Fan, moved to 300 and not named in the call, must not return to its stored
  // 100.
  p.Gas("Core")->Eta->SetValue(0.5);
  bool aborted = false;
  p.Model->ReadConfigurationFromXml(p.Node("Base configuration")->Element, false, aborted, nullptr,
                                    {}, "Core");
  EXPECT_DOUBLE_EQ(p.Gas("Core")->Eta->Value(), 0.88);
  EXPECT_EQ(p.Block("Fan")->Left(), 300);
  EXPECT_EQ(p.Block("Core")->Left(), coreLeft);
  // Reading option sets only touches no block.
  p.Gas("Core")->Eta->SetValue(0.5);
  p.Model->ReadConfigurationFromXml(p.Node("Base configuration")->Element, false, aborted, nullptr,
                                    {crcGenOptions}, "");
  EXPECT_DOUBLE_EQ(p.Gas("Core")->Eta->Value(), 0.5);
}

TEST(ProjectDocReadTest, EachComponentReadFindsTheBlockOfItsNameAsReadSoFar) {
  // Names are matched without regard to case; a block added by the same
  // node, or renamed by an entry read before, is the one a later entry of
  // that name reads into.
  const std::string extra =
      "<TZOLcomp ID=\"Extra\" CompType=\"ctNoLink\" FormClassName=\"TPDNoteForm\"><Left>10</Left>"
      "<Top>300</Top><CompForm><INumFld ID=\"Level\" ClassName=\"TNumFld\"><Value>2</Value>"
      "</INumFld></CompForm></TZOLcomp><TZOLcomp ID=\"EXTRA\" CompType=\"ctNoLink\" "
      "FormClassName=\"TPDNoteForm\"><CompForm><INumFld ID=\"Level\" ClassName=\"TNumFld\">"
      "<Value>3</Value></INumFld></CompForm></TZOLcomp></Components><Notes>Two-spool";
  // The first entry renames Fan to LPC, and the second, written lpc, must then find the renamed
  // block and set its Eta to 0.7. If names were matched against the state before the node was
  // read, the second entry would find no block.
  const std::string renamed =
      "<Config ID=\"HighFlow\"><Components><TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\" "
      "FormClassName=\"TPDGasCompForm\"><CompForm><INumFld ID=\"CompName\" "
      "ClassName=\"TStringFld\"><Value>LPC</Value></INumFld></CompForm></TZOLcomp>"
      "<TZOLcomp ID=\"lpc\" CompType=\"ctModelComp\" FormClassName=\"TPDGasCompForm\"><CompForm>"
      "<INumFld ID=\"Eta\" ClassName=\"TNumFld\"><Value>0.7</Value></INumFld></CompForm>"
      "</TZOLcomp>";
  std::string text = ReadFileBytes(SampleFile());
  text = StringReplace(text, "</Components><Notes>Two-spool", extra, {});
  text =
      StringReplace(text,
                    "<Config ID=\"HighFlow\"><Components><TZOLcomp ID=\"Fan\" "
                    "CompType=\"ctModelComp\" FormClassName=\"TPDGasCompForm\"><CompForm><INumFld "
                    "ID=\"Wdes\" ClassName=\"TNumFld\"><Value>25</Value></INumFld></CompForm>"
                    "</TZOLcomp>",
                    renamed, {});
  // The ID gets a leading blank as well as odd capitals and must still match Core. A miss would
  // leave the inherited 0.88 in place of the 0.9 set by this case.
  text =
      StringReplace(text, "<Case ID=\"Takeoff\" Mode=\"Design\"><Components><TZOLcomp ID=\"Core\"",
                    "<Case ID=\"Takeoff\" Mode=\"Design\"><Components><TZOLcomp ID=\" cORE\"", {});
  const struct {
    const char* Node;
    std::vector<std::string> Blocks; // the model's component names, in order
    double CoreEta, FanEta;          // of the blocks named Core and Fan (or LPC)
    const char* Fan;
  } cases[] = {
      {"Base configuration", {"Fan", "Core", "Note", "Extra"}, 0.88, 0.85, "Fan"},
      {"HighFlow", {"LPC", "Core", "Note", "Extra"}, 0.88, 0.7, "LPC"},
      {"Takeoff", {"LPC", "Core", "Note", "Extra"}, 0.9, 0.7, "LPC"},
  };
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  p.OpenText(text);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Node);
    ASSERT_TRUE(p.Load(c.Node));
    // Links have no form and are skipped. Both lists are sorted before they are compared, so the
    // check covers which blocks exist and how often, not their order; a second block made for
    // EXTRA would show up here.
    std::vector<std::string> names;
    for (TZOLcomp* b : p.Model->DiagramBlocks())
      if (b->Compform) names.push_back(b->Compform->CompName->Text());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = c.Blocks;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    ASSERT_TRUE(p.Gas("Core"));
    ASSERT_TRUE(p.Gas(c.Fan));
    EXPECT_DOUBLE_EQ(p.Gas("Core")->Eta->Value(), c.CoreEta);
    EXPECT_DOUBLE_EQ(p.Gas(c.Fan)->Eta->Value(), c.FanEta);
    // Extra sets Level to 2 and the later EXTRA sets it to 3 on the same block, so the last entry
    // wins. The two nodes below the base inherit that value.
    auto* note = dynamic_cast<TPDNoteForm*>(p.Model->FindZOLcompform("extra"));
    ASSERT_TRUE(note);
    EXPECT_DOUBLE_EQ(note->Level->Value(), 3);
  }
}

TEST(ProjectDocReadTest, AnUnknownClassIsAskedAboutAndAnIllegalTypeEndsTheRead) {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  std::string text = ReadFileBytes(SampleFile());
  text =
      StringReplace(text, "<Case ID=\"Cruise\" Mode=\"Steady-State\"><Components>",
                    "<Case ID=\"Cruise\" Mode=\"Steady-State\"><Components><TZOLcomp ID=\"Prop\" "
                    "CompType=\"ctNoGpLink\" FormClassName=\"TNoSuchForm\"/>",
                    {});
  p.OpenText(text);
  // The headless answer keeps the component in the project.
  EXPECT_TRUE(p.Load("Cruise"));
  // The component is asked about once in the whole load, and the load still succeeds.
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_EQ(zol::test::MessageTexts()[0],
            "Cannot load component Prop of class TNoSuchForm\r\ncomponent class unknown, may "
            "belong to ZOL component\r\nlibrary that is not available or not loaded.\r\nDelete "
            "component from configuration (Y/N)?");
  EXPECT_TRUE(CompIDExistsInXml(p.Node("Cruise")->Element, "Prop"));
  EXPECT_TRUE(p.Block("Fan")); // the rest of the node is read
  // Yes removes it from the document.
  zol::QueueDialogAnswer(mrYes);
  EXPECT_TRUE(p.Load("Cruise"));
  EXPECT_FALSE(CompIDExistsInXml(p.Node("Cruise")->Element, "Prop"));

  text = StringReplace(ReadFileBytes(SampleFile()), "CompType=\"ctNoLink\"",
                       "CompType=\"ctSticky\"", {});
  TProjectFixture q;
  q.OpenText(text);
  // The log is emptied first so that the text checked below can only come from this load. Unlike
  // an unknown form class, an illegal type is not put to the user as a question: the load returns
  // false.
  zol::ClearDialogLog();
  EXPECT_FALSE(q.Load("Base configuration"));
  EXPECT_EQ(zol::LastDialogText(), "Illegal Comptype");
}

TEST(ProjectDocLibraryTest, TemplatesComeFromThePaletteThenFromOpenLibraries) {
  TProjectFixture p;
  TModelform* m = p.Model;
  // Names match without regard to case, and the palette is searched first: the model returns the
  // very object that the palette's own lookup gives, not a copy. The note form is found in the
  // open library, which is its owner.
  TZOLcomp* line = m->GetZOLcompFromCompLib("linkbar");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->CompType(), ctLineLink);
  EXPECT_EQ(line, GetZOLcompFromCompLib("Linkbar")); // the palette's own
  TZOLcomp* note = m->GetZOLcompFromCompLib("tpdnoteform");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->Owner(), &p.Library);
  EXPECT_FALSE(m->GetZOLcompFromCompLib("TNoSuchForm"));
  EXPECT_FALSE(m->GetZOLcompFromCompLib(""));
  std::vector<TZOLcomp*> group;
  m->GetModelCompGroupZOLlibcomps("none", group);
  // The group lists the palette's templates first and those of the open library after them, so the
  // front is the palette's first template and the back comes from the library.
  ASSERT_GE(group.size(), 4u);
  EXPECT_EQ(group.front(), ComponentLibrary()->Templates().front());
  EXPECT_EQ(group.back()->Formclassname(), "TPDCaseCompForm");
  // While a library is closed its templates are not found.
  UnregisterComplibform(&p.Library);
  EXPECT_FALSE(m->GetZOLcompFromCompLib("TPDNoteForm"));
  // The library is registered again so that the fixture ends in the state it was set up in.
  RegisterComplibform(&p.Library);
}
