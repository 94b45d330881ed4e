// The configuration and case tree: loading a node's chain, storing its
// differences, propagating changes into child nodes, read-only nodes, the
// focused node's queries, the tree model and the node logs.
#include <gtest/gtest.h>

#include <regex>

#include "ProjDocTestComps.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/options/GenOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/model/CfgTree.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/ProjectDoc.h"
#include "vcl/TimeSeriesGrid.h"

using namespace projdoc_test;

namespace {

// Expected numbers in this test file come from this project, whose tree is one base configuration,
// HighFlow below it, and the cases Takeoff and Cruise below HighFlow.
std::string SampleFile() {
  return zol::test::DataFile("projects/TwoSpool.mxl");
}

// Each test gets a new fixture that opens the file afresh, so it may change the document freely.
// The dialog scope is declared before the project, so it is set up first and torn down last, and
// covers dialogs raised while the project opens or closes.
struct CfgTreeTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  TProjectFixture p;
  CfgTreeTest() { p.OpenFile(SampleFile()); }
  TModelform* m() { return p.Model; }
  // The look-up goes through the tree node, so a Case element added by hand is found only after
  // RegenerateXmlTree. Writing through the returned node changes the project's document.
  TXmlNode El(const std::string& id) { return p.Node(id)->Element; }
  // Stores the base configuration and the configuration as the window
  // writes them (the base holds everything, the configuration reduced).
  void StoreBaseAndConfig() {
    // The base goes first, because the configuration is reduced against what the base holds by
    // then. HighFlow is the loaded node afterwards, so a test that works on another node has to
    // load it. A failing assertion leaves only this helper, not the calling test.
    for (const char* id : {"Base configuration", "HighFlow"}) {
      ASSERT_TRUE(p.Load(id)) << id;
      ASSERT_TRUE(m()->SaveNodeData()) << id;
    }
  }
  // The field element of an option set in a node, created when asked.
  TXmlNode OptionField(TXmlNode node, const char* set, const char* field, bool create) {
    // Without create, a missing option set gives an empty node, and so does a missing field, which
    // lets callers test the result as a truth value.
    TXmlNode s = create ? node.NodeFindOrCreate("Options").NodeFindOrCreate(set)
                        : node.FindNode(std::string("Options/") + set);
    TXmlNode f = s ? s.NodeByAttribute("INumFld", "ID", field) : TXmlNode();
    // The new field has no Value yet; callers write it with WriteString.
    if (!f && create) {
      f = s.NodeNew("INumFld");
      f.SetAttribute("ID", field);
      f.SetAttribute("ClassName", "TCheckFld");
    }
    return f;
  }
};

} // namespace

// Wdes is 20 in the base and 25 from HighFlow down, only Cruise has its own fan Eta of 0.8 and
// only Takeoff its own core Eta of 0.9. The base is loaded again at the end to show that neither
// values nor the deleted mark linger from the nodes loaded before it.
TEST_F(CfgTreeTest, EachNodeShowsItsChainWithTheNearestValueAndDeletedBlocks) {
  struct Row {
    const char* node;
    double fanWdes, fanEta, coreEta;
    bool noteDeleted;
  };
  for (const Row& r :
       {Row{"Base configuration", 20, 0.85, 0.88, false}, Row{"HighFlow", 25, 0.85, 0.88, true},
        Row{"Takeoff", 25, 0.85, 0.9, true}, Row{"Cruise", 25, 0.8, 0.88, true},
        Row{"Base configuration", 20, 0.85, 0.88, false}}) {
    ASSERT_TRUE(p.Load(r.node)) << r.node;
    // A deleted block still exists and is counted: Note is among the four in every row.
    EXPECT_EQ(m()->DiagramBlocks().size(), 4u) << r.node;
    EXPECT_DOUBLE_EQ(p.Gas("Fan")->Wdes->Value(), r.fanWdes) << r.node;
    EXPECT_DOUBLE_EQ(p.Gas("Fan")->Eta->Value(), r.fanEta) << r.node;
    EXPECT_DOUBLE_EQ(p.Gas("Core")->Eta->Value(), r.coreEta) << r.node;
    TZOLcomp* note = p.Block("Note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Deleted, r.noteDeleted) << r.node;
    EXPECT_EQ(note->Visible(), !r.noteDeleted) << r.node;
    // A deleted block is parked at -100, outside the diagram, instead of at its stored place.
    EXPECT_EQ(note->Left(), r.noteDeleted ? -100 : 10) << r.node;
    // Cases take the places of their configuration, and the blocks link.
    EXPECT_EQ(p.Block("Core")->Left(), 240) << r.node;
    EXPECT_TRUE(p.Block("Fan")->GetLink(ltOut1)->Linked) << r.node;
    EXPECT_EQ(m()->LastLoadedXmlNode, El(r.node));
    // Loading sets many fields but must leave the flag clear, since a set flag makes leaving the
    // node ask or store.
    EXPECT_FALSE(m()->Modified);
  }
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{});
}

// The rows load real nodes; the second loop then rewrites the mode of the node loaded last,
// Cruise.
TEST_F(CfgTreeTest, TheFocusedNodesKindAndCaseType) {
  struct Row {
    const char* node;
    bool isCase, isConfig, isBase, series;
    TCaseType type;
    TSimulationType sim;
  };
  for (const Row& r : {Row{"Base configuration", false, true, true, false, ctpNone, stDP},
                       Row{"HighFlow", false, true, false, false, ctpNone, stDP},
                       Row{"Takeoff", true, false, false, false, ctpDesign, stDP},
                       Row{"Cruise", true, false, false, false, ctpSteadyState, stOD}}) {
    ASSERT_TRUE(p.Load(r.node));
    EXPECT_EQ(m()->IsCase(), r.isCase) << r.node;
    EXPECT_EQ(m()->IsConfig(), r.isConfig) << r.node;
    EXPECT_EQ(m()->IsRefModel(), r.isBase) << r.node;
    EXPECT_EQ(m()->SeriesCaseType(), r.series) << r.node;
    EXPECT_EQ(m()->GetCaseType(), r.type) << r.node;
    EXPECT_EQ(m()->SimulationType(), r.sim) << r.node;
  }
  // Every other mode text is no case type; the series types are series.
  for (auto [mode, type] : {std::pair{"Transient", ctpTransient},
                            {"St.St. Series", ctpStStSeries},
                            {"Design Series", ctpDesSeries},
                            {"design", ctpNone},
                            {"Select case...", ctpNone}}) {
    // Nothing is reloaded after the attribute changes, so the case type has to be read from the
    // element at each call. The lower-case "design" gives ctpNone, so the comparison is
    // case-sensitive.
    El("Cruise").SetAttribute("Mode", mode);
    EXPECT_EQ(m()->GetCaseType(), type) << mode;
    // The expected value leans on the order of TCaseType: the transient type and both series types
    // lie at or after ctpDesSeries, while ctpNone lies before it.
    EXPECT_EQ(m()->SeriesCaseType(), type >= ctpDesSeries && type != ctpSteadyState) << mode;
  }
  // Deleted blocks are passed over.
  EXPECT_FALSE(m()->Find1stComponentbyClass("TPDNoteForm"));
  EXPECT_FALSE(m()->Find1stComponentbyClass("TPDCaseCompForm"));
  // Note is deleted from HighFlow down, so the search can find it only with the base loaded.
  ASSERT_TRUE(p.Load("Base configuration"));
  ASSERT_TRUE(m()->Find1stComponentbyClass("TPDNoteForm"));
  EXPECT_EQ(m()->Find1stComponentbyClass("TPDNoteForm")->Block(), p.Block("Note"));
  EXPECT_TRUE(m()->Find1stComponentbyClass("TZOLmodelcompform"));
}

TEST_F(CfgTreeTest, ACaseEqualToItsConfigurationKeepsOnlyItsOwnItems) {
  El("Base configuration").NodeRemove(El("Base configuration").NodeByName("Notes"));
  StoreBaseAndConfig();
  // The new case stores only its ID and mode, so its input is all inherited. The nested case shows
  // that rewriting a node's own data leaves the nodes below it in place.
  TXmlNode same = El("HighFlow").NodeNew("Case");
  same.SetAttribute("ID", "Same");
  same.SetAttribute("Mode", "Design");
  TXmlNode child = same.NodeNew("Case");
  child.SetAttribute("ID", "Below");
  // The tree has to be rebuilt before Load can find the elements added above.
  m()->RegenerateXmlTree();
  ASSERT_TRUE(p.Load("Same"));
  ASSERT_TRUE(m()->SaveNodeData());
  std::vector<std::string> names;
  for (TXmlNode c : same.Children())
    names.push_back(c.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Case", "Log", "Options"}));
  EXPECT_EQ(same.AttributeByName("Mode"), "Design");
  EXPECT_TRUE(same.NodeByName("Log").HasAttribute("NoMSND"));
  // ReadString hands back the character references as they are stored, not as a real line break.
  EXPECT_NE(same.ReadString("Log").find(" - Changed&#13;&#10;"), std::string::npos);
  // The lock field stays although its value matches the inherited one, because NoMND exempts it
  // from reduction. The rest of the options equalled the parent's and went.
  EXPECT_EQ(same.FindNode("Options").WriteToString(),
            "<Options><GenOptions><INumFld ID=\"ReadOnlyCheckFld\" ClassName=\"TCheckFld\" "
            "NoMND=\"\"><Value>False</Value></INumFld></GenOptions></Options>");
  EXPECT_EQ(same.NodeByName("Case").WriteToString(), "<Case ID=\"Below\"/>");

  // The configuration stored only what differs from the base.
  TXmlNode fan = El("HighFlow").NodeByName("Components").NodeByAttribute("TZOLcomp", "ID", "Fan");
  // Wdes is 25 here against 20 in the base. The fan's Eta is 0.85 in both, so it is left out and
  // gets its value from the base at the next load.
  EXPECT_EQ(fan.FindNode("CompForm").WriteToString(),
            "<CompForm><INumFld ID=\"Wdes\" ClassName=\"TNumFld\"><Value>25</Value></INumFld>"
            "</CompForm>");
  // An element whose whole content equals the parent's disappears, rather than staying behind
  // empty.
  EXPECT_FALSE(fan.NodeByName("Links"));
}

// One field is changed in the base three times, each time with a different answer. The second and
// third rounds rely on change() to restore the starting position in the nodes below.
TEST_F(CfgTreeTest, AChangeIsPropagatedWithTheQuestionAndItsAnswers) {
  StoreBaseAndConfig();
  TXmlNode idle = El("Base configuration").NodeNew("Case");
  idle.SetAttribute("ID", "Idle");
  m()->RegenerateXmlTree();
  const std::vector<const char*> children{"HighFlow", "Takeoff", "Cruise", "Idle"};
  // The look-up must not create the field, or the answer would be true for every node.
  auto held = [&](const char* id) {
    return static_cast<bool>(OptionField(El(id), "GenOptions", "AutoInitODCheckFld", false));
  };
  TCheckFld* fld = m()->GenOptions->AutoInitODCheckFld;
  // The configuration, both its cases and a case directly below the base
  // hold their own value, the opposite of the one about to be set; the
  // option is changed as the dialog's OK changes it.
  auto change = [&] {
    // Taking the opposite of the present state makes each call a real change, whatever the
    // previous round left. The nodes below get the negation of the new value, so each of them
    // differs from it and is a candidate for a question.
    const bool to = !fld->Checked();
    for (const char* id : children)
      OptionField(El(id), "GenOptions", "AutoInitODCheckFld", true)
          .WriteString("Value", XmlBoolText(!to));
    // The copy is taken while the field still shows the old state; afterwards the old value would
    // be lost to the comparison.
    fld->SetCopyValue();
    fld->SetChecked(to);
    fld->OkChanges();
    // Clearing last keeps the message counts below to the dialogs raised by SaveNodeData.
    zol::ClearDialogLog();
  };
  // Storing left HighFlow loaded, and the change has to be made in the base to reach all four
  // nodes.
  ASSERT_TRUE(p.Load("Base configuration"));

  // No: the configuration keeps its value and its cases are not visited;
  // the next child is asked.
  change();
  // Two answers are enough for four nodes holding a value: one for HighFlow, whose cases are then
  // skipped, and one for Idle.
  zol::QueueDialogAnswer(mrNo);
  zol::QueueDialogAnswer(mrNo);
  ASSERT_TRUE(m()->SaveNodeData());
  std::vector<std::string> asked = zol::test::MessageTexts();
  ASSERT_EQ(asked.size(), 2u);
  // The field already shows the new state when the text is compared, so the old one is spelled as
  // its opposite.
  EXPECT_EQ(asked[0],
            Format("Propagate change of '%s' of '%s' into Config 'HighFlow'?\r\n\r\nOld value = "
                   "%s\r\n\r\nNew value = %s",
                   {fld->GetIDstring(), "General Options", fld->Checked() ? "unchecked" : "checked",
                    fld->GetValueText()}));
  EXPECT_NE(asked[1].find("into Case 'Idle'?"), std::string::npos);
  for (const char* id : children)
    EXPECT_TRUE(held(id)) << id;

  // No to All: nothing more is asked or removed in this write.
  change();
  // A single answer is queued, and the count of one shows that Idle is not asked about separately
  // after HighFlow.
  zol::QueueDialogAnswer(mrNoToAll);
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  for (const char* id : children)
    EXPECT_TRUE(held(id)) << id;

  // Yes to All: asked once, removed everywhere below.
  change();
  // The answer holds for the cases under HighFlow and for Idle in the other branch, so all four
  // lose their own value.
  zol::QueueDialogAnswer(mrYesToAll);
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  for (const char* id : children)
    EXPECT_FALSE(held(id)) << id;
}

// Cruise is one level below the changed node. Its own value is tried in three situations:
// different and unanswered, different with propagation off, and equal to the new value.
TEST_F(CfgTreeTest, WithoutAnAnswerTheChildsOwnValueIsKept) {
  StoreBaseAndConfig();
  TCheckFld* fld = m()->GenOptions->AutoInitODCheckFld;
  auto set = [&](bool to) {
    fld->SetCopyValue();
    fld->SetChecked(to);
    fld->OkChanges();
    zol::ClearDialogLog();
  };
  ASSERT_TRUE(p.Load("HighFlow"));
  // Cruise first gets the value HighFlow has now, so switching HighFlow to the opposite makes the
  // two differ and raises the question.
  const bool inherited = fld->Checked();
  OptionField(El("Cruise"), "GenOptions", "AutoInitODCheckFld", true)
      .WriteString("Value", XmlBoolText(inherited));
  set(!inherited);
  // No answer is queued, so the question is logged once and the outcome is the cautious one: the
  // case's value stays.
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_EQ(zol::test::MessageTexts().size(), 1u);
  EXPECT_TRUE(OptionField(El("Cruise"), "GenOptions", "AutoInitODCheckFld", false));
  // With propagation off nothing is asked or touched.
  m()->ProjectTreeOptions.PropChangesToChilds = false;
  set(inherited);
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  EXPECT_TRUE(OptionField(El("Cruise"), "GenOptions", "AutoInitODCheckFld", false));
  // A child holding the new value inherits it silently.
  m()->ProjectTreeOptions.PropChangesToChilds = true;
  // Cruise now holds the value HighFlow is about to get. Its entry has become redundant, and
  // removing it changes no result, so there is nothing to ask.
  OptionField(El("Cruise"), "GenOptions", "AutoInitODCheckFld", false)
      .WriteString("Value", XmlBoolText(!inherited));
  set(!inherited);
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  EXPECT_FALSE(OptionField(El("Cruise"), "GenOptions", "AutoInitODCheckFld", false));
}

TEST_F(CfgTreeTest, ALockedNodeRefusesWritesAndTheLockIsNotInherited) {
  const std::string refusal = "Cannot save, target configuration or case is set to Read-only "
                              "(see Node menu or General options)";
  StoreBaseAndConfig();
  ASSERT_TRUE(p.Load("HighFlow"));
  // The switch reaches the node's element at once, without SaveNodeData, as the two checks that
  // follow show. Going through that write would not work for a locked node.
  m()->ReadOnlyActionExecute(true);
  EXPECT_TRUE(m()->CfgXMLReadOnly(El("HighFlow")));
  EXPECT_TRUE(m()->FocusedCfgReadOnly());
  // The snapshot is taken after locking, so the comparison further down covers the refused write
  // alone.
  const std::string before = m()->ProjectXmlDoc.WriteToString(false);
  zol::ClearDialogLog();
  EXPECT_FALSE(m()->SaveNodeData());
  EXPECT_EQ(zol::LastDialogText(), refusal);
  EXPECT_EQ(m()->ProjectXmlDoc.WriteToString(false), before);
  // The check looks at the given element itself: Takeoff is free although its parent is locked and
  // is the loaded node.
  EXPECT_TRUE(m()->TargetCfgReadOnly(El("HighFlow")));
  EXPECT_FALSE(m()->TargetCfgReadOnly(El("Takeoff")));

  // A case below the locked configuration is not locked.
  ASSERT_TRUE(p.Load("Takeoff"));
  // The chain loaded for Takeoff includes HighFlow with its lock set, yet the field must come out
  // unchecked.
  EXPECT_FALSE(m()->GenOptions->ReadOnlyCheckFld->Checked());
  EXPECT_FALSE(m()->CfgXMLReadOnly(El("Takeoff")));
  EXPECT_TRUE(m()->SaveNodeData());

  // The lock survives reduction even where the parent holds the same value.
  OptionField(El("Base configuration"), "GenOptions", "ReadOnlyCheckFld", false)
      .WriteString("Value", "True");
  // Base and HighFlow both say True now, so an ordinary field would be dropped here. As the lock
  // is not inherited, dropping it would unlock the node.
  m()->ReduceToDifferences(El("HighFlow"));
  EXPECT_TRUE(m()->CfgXMLReadOnly(El("HighFlow")));
  ASSERT_TRUE(p.Load("HighFlow"));
  // Unlocking has to change a locked node, so this path must not run into the refusal tested
  // above.
  m()->ReadOnlyActionExecute(false);
  EXPECT_FALSE(m()->CfgXMLReadOnly(El("HighFlow")));
}

// This works on a small document of its own, which shows that ReduceToDifferences needs only an
// element and its parent, not a loaded node.
TEST_F(CfgTreeTest, ReductionOfTablesOfElements) {
  // Equal elements go (unless marked), differing leaves stay with their
  // containers' attributes, whole-compared elements stay whole.
  TXmlDocument doc;
  doc.ReadFromString("<Project><BaseCfg><A><X>1</X><Y>2</Y></A><B NoMSND=\"\"><X>1</X><Y>2</Y></B>"
                     "<C ID=\"c\"><X>1</X></C><D NoMND=\"\">same</D><E>e</E></BaseCfg></Project>");
  TXmlNode base = doc.Root().NodeByName("BaseCfg");
  TXmlNode kase = base.NodeNew("Case");
  kase.SetAttribute("ID", "k");
  // Each element pairs with one in the base: A differs in Y only, B is compared as a whole, C and
  // E are equal, D is equal but marked, and F has no partner.
  for (const char* xml :
       {"<A><X>1</X><Y>3</Y></A>", "<B NoMSND=\"\"><X>1</X><Y>3</Y></B>",
        "<C ID=\"c\"><X>1</X></C>", "<D NoMND=\"\">same</D>", "<E>e</E>", "<F>new</F>"}) {
    TXmlDocument part;
    part.ReadFromString(xml);
    // The parsed document lives for one pass only, so the case takes a copy of its root.
    kase.NodeCopy(part.Root());
  }
  m()->ReduceToDifferences(kase);
  // A keeps just Y, 3 against 2. B keeps X as well, although X is equal, because NoMSND makes it
  // stand or fall as a whole. NoMND keeps the equal D, C and E go, and F stays as new.
  EXPECT_EQ(
      kase.WriteToString(),
      "<Case ID=\"k\"><A><Y>3</Y></A><B NoMSND=\"\"><X>1</X><Y>3</Y></B><D NoMND=\"\">same</D>"
      "<F>new</F></Case>");
  // The base configuration keeps everything.
  const std::string all = base.WriteToString();
  m()->ReduceToDifferences(base);
  EXPECT_EQ(base.WriteToString(), all);
  // Two absent nodes count as equal, an absent and a present one do not.
  EXPECT_TRUE(m()->XmlNodesEqual(TXmlNode(), TXmlNode()));
  EXPECT_FALSE(m()->XmlNodesEqual(base.NodeByName("E"), TXmlNode()));
}

TEST_F(CfgTreeTest, LeavingAChangedCaseAsksBeforeStoring) {
  ASSERT_TRUE(p.Load("Takeoff"));
  TProjectTree* tree = m()->XmlTree();
  ASSERT_EQ(tree->FocusedNode, p.Node("Takeoff"));
  // With automatic saving on, the node would be stored without the question this part is about.
  m()->ProjectTreeOptions.AutoCaseSave = false;
  // No input is changed; the flag alone decides whether leaving the node asks.
  m()->Modified = true;
  const std::string before = m()->ProjectXmlDoc.WriteToString(false);
  // Unanswered: the focus stays and nothing is stored.
  EXPECT_FALSE(m()->FocusXmlTreeNode(p.Node("Cruise")));
  EXPECT_EQ(zol::LastDialogText(), "Save Case \"Takeoff\" changes?");
  EXPECT_EQ(tree->FocusedNode, p.Node("Takeoff"));
  // No: the focus moves and the document is unchanged.
  zol::QueueDialogAnswer(mrNo);
  EXPECT_TRUE(m()->FocusXmlTreeNode(p.Node("Cruise")));
  EXPECT_EQ(tree->FocusedNode, p.Node("Cruise"));
  // The check box follows the focus: the case entered is checked and the one left is cleared.
  EXPECT_TRUE(p.Node("Cruise")->Checked);
  EXPECT_FALSE(p.Node("Takeoff")->Checked);
  // The snapshot dates from before the first attempt, so it covers both the unanswered question
  // and the No.
  EXPECT_EQ(m()->ProjectXmlDoc.WriteToString(false), before);
  EXPECT_EQ(m()->LastLoadedXmlNode, El("Cruise"));
  // With autosave the node is stored unasked; the top node is never focused.
  m()->ProjectTreeOptions.AutoCaseSave = true;
  m()->Modified = true;
  zol::ClearDialogLog();
  EXPECT_TRUE(m()->FocusXmlTreeNode(p.Node("Takeoff")));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  // Cruise was the node being left, so it is the one stored. The log line is the trace of that
  // write.
  EXPECT_NE(El("Cruise").ReadString("Log").find(" - Changed"), std::string::npos);
  EXPECT_FALSE(m()->FocusXmlTreeNode(tree->Top()));
}

// The texts are checked as column 0, column 1 and a mark for the check box, which only cases have.
// An index counts places level by level: 1.1.2 is the second case of the base's first child. The
// top node has none.
TEST_F(CfgTreeTest, TreeNodesTextsAndIndexes) {
  TProjectTree* tree = m()->XmlTree();
  std::vector<std::string> texts;
  for (TXmlTreeNode* n : tree->AllNodes())
    texts.push_back(m()->XmlTreeGetText(n, 0) + "|" + m()->XmlTreeGetText(n, 1) +
                    (n->HasCheckBox ? "|box" : ""));
  EXPECT_EQ(texts, (std::vector<std::string>{"<Unnamed>|", "1 Base configuration|", "1.1 HighFlow|",
                                             "1.1.1 Takeoff|Design|box",
                                             "1.1.2 Cruise|Steady-State|box"}));
  m()->ProjectTreeOptions.ShowNodeIndex = false;
  EXPECT_EQ(m()->XmlTreeGetText(p.Node("Cruise"), 0), "Cruise");
  m()->ProjectTreeOptions.ShowNodeIndex = true;
  EXPECT_EQ(p.Node("Takeoff")->EditKind0, 1);
  EXPECT_EQ(p.Node("Takeoff")->EditKind1, 2);
  EXPECT_EQ(p.Node("HighFlow")->EditKind1, 0);
  EXPECT_EQ(m()->BaseCfgXmlTreeNode(), p.Node("Base configuration"));
  // A null start searches the whole tree.
  EXPECT_EQ(m()->FindXmlTreeNode(nullptr, "Case", "Mode", "Steady-State"), p.Node("Cruise"));
  // A blank attribute name turns the attribute test off, so "x" is ignored and the first Case
  // below the start node is returned.
  EXPECT_EQ(m()->FindXmlTreeNode(p.Node("HighFlow"), "Case", " ", "x"), p.Node("Takeoff"));

  // The project options are a node; a base configuration without "ID" is
  // shown and stored under its name.
  p.OpenText("<Project><Options/><BaseCfg><Case ID=\"a b\"/></BaseCfg></Project>");
  tree = m()->XmlTree();
  // The four nodes are the top, the options, the base configuration and its case. The options node
  // takes no index, so the base is still 1 and its case 1.1.
  ASSERT_EQ(tree->AllNodes().size(), 4u);
  TXmlTreeNode* base = tree->AllNodes()[2];
  EXPECT_EQ(m()->XmlTreeGetText(tree->AllNodes()[1], 0), "Options");
  EXPECT_EQ(m()->XmlTreeGetText(base, 0), "1 Base configuration");
  // The missing ID is written into the element, not just shown, so look-ups by ID work from then
  // on.
  EXPECT_EQ(base->Element.AttributeByName("ID"), "Base configuration");
  EXPECT_EQ(m()->TreeNodeIndexText(tree->AllNodes()[3]), "1.1");
}

TEST_F(CfgTreeTest, NodeLogs) {
  std::vector<std::string> session;
  m()->OnSessionFileLine = [&](const std::string& s) { session.push_back(s); };
  m()->SetCaption("Model 1");
  ASSERT_TRUE(p.Load("HighFlow"));
  m()->AddLogLine("Created");
  // The later checks index the first two lines: the one just added and the newest one from the
  // file.
  ASSERT_GE(m()->LogMemo.Count(), 2);
  const std::string line = m()->LogMemo[0];
  // Time and user vary between runs, so the line is matched by its shape and its ending.
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d, .* - Created)")))
      << line;
  EXPECT_EQ(m()->LogMemo[1], "12-12-2026 10:05:00, tester - Created"); // newest first
  // Only the added line is reported to the session; the lines read with the node are not repeated
  // there.
  EXPECT_EQ(session, std::vector<std::string>{"Created HighFlow in Model 1"});

  // Appending to a stored log that ends with its line break adds no empty
  // line; one without a final break gets one.
  m()->AddLogLineToXml(El("Takeoff"), "Changed by HighFlow");
  EXPECT_EQ(El("Takeoff").ReadString("Log"), "Changed by HighFlow&#13;&#10;");
  m()->AddLogLineToXml(El("Takeoff"), "again");
  EXPECT_EQ(El("Takeoff").ReadString("Log"), "Changed by HighFlow&#13;&#10;again&#13;&#10;");
  m()->WriteCfgCaseLogToXml(El("Cruise"), "one");
  m()->AddLogLineToXml(El("Cruise"), "two");
  EXPECT_EQ(El("Cruise").ReadString("Log"), "one&#13;&#10;two&#13;&#10;");
  // The mark makes reduction treat the log as one piece, so lines shared with the parent are never
  // picked out of it.
  EXPECT_TRUE(El("Cruise").NodeByName("Log").HasAttribute("NoMSND"));
  // The session line names the node written to, Cruise, although HighFlow is the one loaded.
  EXPECT_EQ(session.back(), "two Cruise in Model 1");
}

TEST_F(CfgTreeTest, CaseComponentsInAConfigurationAreOfferedForRemoval) {
  // A case component placed in the base configuration.
  TXmlDocument part;
  part.ReadFromString(
      "<TZOLcomp ID=\"Runs\" CompType=\"ctNoLink\" FormClassName=\"TPDCaseCompForm\">"
      "<Left>400</Left><Top>10</Top><RotAngle>0</RotAngle></TZOLcomp>");
  // Placed in the base, the block is inherited by every node below, so configurations and cases
  // alike meet it when they load.
  El("Base configuration").NodeByName("Components").NodeCopy(part.Root());
  // "Nr. 0" is a placeholder; the block's real identification is filled in once the block exists.
  const std::string question =
      "Case component Nr. 0 Component \"Runs\" found in selected Configuration\r\nwith \"Allow "
      "Case input in configurations\" Environment option not set\r\n\r\nThis component should be "
      "removed for consistency.\r\nRemove case component Nr. 0 Component \"Runs\" now?";
  ASSERT_TRUE(p.Load("HighFlow"));
  // Headless: kept.
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  TZOLcomp* runs = p.Block("Runs");
  ASSERT_TRUE(runs);
  EXPECT_EQ(zol::test::MessageTexts()[0],
            StringReplace(question, "Nr. 0 Component \"Runs\"", runs->CompIDstr(), {rfReplaceAll}));
  // In a case nothing is asked; Yes in a configuration removes the block.
  zol::ClearDialogLog();
  ASSERT_TRUE(p.Load("Cruise"));
  EXPECT_TRUE(zol::test::MessageTexts().empty());
  // The question comes up during the load itself, so the answer has to be queued beforehand.
  zol::QueueDialogAnswer(mrYes);
  ASSERT_TRUE(p.Load("HighFlow"));
  EXPECT_FALSE(p.Block("Runs"));
  // An ordinary load leaves the flag clear. Here a block was removed from the loaded model, and
  // that still has to be stored.
  EXPECT_TRUE(m()->Modified);
  EXPECT_TRUE(m()->IsConfigComponent(p.Block("Fan")));
}

TEST_F(CfgTreeTest, BulkSwitchesAndUnusedSeriesInput) {
  ASSERT_TRUE(p.Load("Base configuration"));
  // The first argument chooses between asking and setting, the second is the value to set. The
  // result is 0 when no component is checked, 1 when all are and 2 when they are mixed.
  EXPECT_EQ(m()->CheckOrSetDeteriorationState(false, false), 0);
  EXPECT_EQ(m()->CheckOrSetDeteriorationState(true, true), 1);
  EXPECT_TRUE(p.Gas("Core")->Deteriorated->Checked());
  EXPECT_EQ(m()->CheckOrSetDeteriorationState(false, false), 1);
  p.Gas("Fan")->Deteriorated->SetChecked(false);
  EXPECT_EQ(m()->CheckOrSetDeteriorationState(false, false), 2);
  // No series input anywhere: all unchecked.
  EXPECT_EQ(m()->CheckOrSetTransInputState(false, false), 0);

  auto* grid = new TTimeSeriesGrid(m());
  grid->SetName("Series");
  // One title row and three data rows, which is where the "3 rows" in the message comes from.
  grid->SetRowCount(4);
  for (int32_t r = 1; r < 4; ++r)
    grid->SetCells(0, r, std::to_string(r));
  auto* enable = new TCheckFld(m());
  // The field starts checked so that its clearing along with the rows can be seen.
  enable->SetChecked(true);
  bool aborted = false;
  // Unanswered: the rows are kept.
  EXPECT_FALSE(
      m()->DeleteUnusedTransGridInput(grid, enable, false, "Fan", "now", "Last line.", aborted));
  // A false result alone does not tell why nothing was deleted; this flag reports that the user
  // did not agree.
  EXPECT_TRUE(aborted);
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(zol::LastDialogText(),
            "There are unused series/transient input data (3 rows) present in Fan.\r\nWith the "
            "\"Delete unused series/transient input data\"\r\nEnvironment option active, these "
            "must be deleted now.\r\n\r\nLast line.");
  zol::QueueDialogAnswer(mrOk);
  EXPECT_TRUE(m()->DeleteUnusedTransGridInput(grid, enable, false, "Fan", "now", "", aborted));
  EXPECT_FALSE(aborted);
  // The table shrinks to its title row and one row, which is emptied rather than removed.
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Cells(0, 1), "");
  EXPECT_FALSE(enable->Checked());
  EXPECT_TRUE(grid->EnforceXMLchanged());
}

TEST_F(CfgTreeTest, AProjectOfAnotherVersionRewritesItsBaseOnce) {
  // A version unlike the running one makes the next load bring the project up to date, here
  // starting from a case.
  m()->ProjectFileZOLversion = "11.0.0.0";
  ASSERT_TRUE(p.Load("Cruise"));
  const std::string line = std::string("Updated to ZOL version ") + ZOL_VERSION_STRING;
  // The line is written to two logs, that of the case being loaded and that of the base.
  EXPECT_NE(m()->LogMemo[0].find(line), std::string::npos);
  EXPECT_NE(El("Base configuration").ReadString("Log").find(line), std::string::npos);
  // The base is complete again: its option sets were written.
  EXPECT_TRUE(El("Base configuration").FindNode("Options/GenOptions"));
  // The stored version now matches, and this is what keeps the update from running again when
  // Takeoff is loaded.
  EXPECT_EQ(m()->ProjectFileZOLversion, ZOL_VERSION_STRING);
  ASSERT_TRUE(p.Load("Takeoff"));
  for (int i = 0; i < m()->LogMemo.Count(); ++i)
    EXPECT_EQ(m()->LogMemo[i].find(line), std::string::npos);
}

TEST_F(CfgTreeTest, AFieldDependingOnAnotherIsOfferedForResetInEachChild) {
  ASSERT_TRUE(p.Load("Base configuration"));
  TPDGasCompForm* fan = p.Gas("Fan");
  const std::string path = fan->GetNumFldCfgXmlPath(fan->Wdes);
  // Each step is an element name, followed by a colon and the ID where several elements share that
  // name. The path starts below the node, so the same text fits every configuration and case.
  EXPECT_EQ(path, "/Components/TZOLcomp:Fan/CompForm/INumFld:Wdes");
  // HighFlow has its own Wdes, so the base sees one below it. Takeoff and Cruise have none, so
  // HighFlow sees nothing.
  EXPECT_TRUE(m()->HasInheritedNodesInChildCfgs(El("Base configuration"), path));
  EXPECT_FALSE(m()->HasInheritedNodesInChildCfgs(El("HighFlow"), path));
  // The answer is passed in and out: mrNone means undecided, and the call leaves the decision in
  // it. It is put back to mrNone before the second call.
  int answer = mrNone;
  // Headless: the configuration keeps its own value.
  m()->DeleteInheritedNodesInChildCfgs(fan->Wdes, El("Base configuration"), path,
                                       fan->Wdes->GetIDstring(), fan->IDstr(), fan->Eta, answer);
  EXPECT_EQ(answer, mrNo);
  // The 25 is the child's own value; the inherited one offered in its place is the base's present
  // value of Wdes.
  EXPECT_EQ(
      zol::LastDialogText(),
      Format("Field '%s' of '%s' is depending on '%s' which has just been adapted to "
             "'%s'.\r\n\r\n'%s' has been adapted in Config 'HighFlow'. to '25'.\r\n\r\n"
             "It should be reset to inherited (='%s') for consistency.\r\n\r\nReset now?",
             {fan->Wdes->GetIDstring(), fan->IDstr(), fan->Eta->GetIDstring(),
              fan->Eta->GetValueText(), fan->Wdes->GetIDstring(), fan->Wdes->GetValueText()}));
  EXPECT_TRUE(FindXmlNodeByPath(El("HighFlow"), path, El("HighFlow"), {}));
  zol::QueueDialogAnswer(mrYes);
  answer = mrNone;
  m()->DeleteInheritedNodesInChildCfgs(fan->Wdes, El("Base configuration"), path,
                                       fan->Wdes->GetIDstring(), fan->IDstr(), fan->Eta, answer);
  EXPECT_FALSE(FindXmlNodeByPath(El("HighFlow"), path, El("HighFlow"), {}));
  // Renaming follows the component into every child node.
  m()->RenameInheritedNodesInChildCfgs(El("Base configuration"), "/Components/TZOLcomp:Core",
                                       "HPC");
  // Takeoff has its own entry for Core, with Eta 0.9. It must take the new name too, or that value
  // would no longer belong to the renamed block.
  EXPECT_TRUE(CompIDExistsInXml(El("Takeoff"), "HPC"));
  EXPECT_FALSE(CompIDExistsInXml(El("Takeoff"), "Core"));
}

// The load reports through two results: false with the flag set means cancelled, false with the
// flag clear means there was nothing to do.
TEST_F(CfgTreeTest, ACancelledLoadEndsWithTheBlocksAlreadyMade) {
  auto* box = new TProgressBox(m());
  // The cancel is set before the load starts, so the load ends at its first check, with one block
  // made.
  box->ExitLoop = true;
  bool aborted = false;
  EXPECT_FALSE(
      m()->LoadModelDataFromTreeNode(p.Node("Base configuration"), aborted, box, true, {}, ""));
  EXPECT_TRUE(aborted);
  EXPECT_EQ(m()->DiagramBlocks().size(), 1u);
  // The loading state must be cleared on the cancelled path too, as the next load starts from it.
  EXPECT_FALSE(m()->LoadingCfgCase);
  // Loading again completes; the same node is not reloaded unless forced.
  box->ExitLoop = false;
  EXPECT_TRUE(
      m()->LoadModelDataFromTreeNode(p.Node("Base configuration"), aborted, box, true, {}, ""));
  EXPECT_EQ(m()->DiagramBlocks().size(), 4u);
  EXPECT_FALSE(
      m()->LoadModelDataFromTreeNode(p.Node("Base configuration"), aborted, box, false, {}, ""));
  EXPECT_FALSE(aborted);
  EXPECT_FALSE(m()->CaseControlActive());
  // A clicked label belongs to its block.
  TZOLcomp* fan = p.Block("Fan");
  EXPECT_EQ(m()->ZOLcompOfControl(fan->CompLab), fan);
  EXPECT_EQ(m()->ZOLcompOfControl(fan), fan);
}

// The fan's Eta depends on its Wdes. A change of Wdes in the base therefore first concerns the Eta
// held by Cruise, and only then the Wdes held by HighFlow.
TEST_F(CfgTreeTest, AComponentsChangedInputResetsItsDependentInputFirst) {
  ASSERT_TRUE(p.Load("Base configuration"));
  TPDGasCompForm* fan = p.Gas("Fan");
  // The look-up gives the element stored in the loaded node, or an empty node for a field that has
  // nothing stored, such as Remarks.
  EXPECT_EQ(m()->GetNumFldXmlNode(fan, fan->Wdes).ReadString("Value"), "20");
  EXPECT_FALSE(m()->GetNumFldXmlNode(fan, fan->Remarks));
  auto change = [&](double wdes) {
    fan->Wdes->SetCopyValue();
    fan->Wdes->SetValue(wdes);
    fan->Wdes->OkChanges();
    zol::ClearDialogLog();
  };
  // Cruise must hold its own Eta at the start, otherwise the question about the dependent input
  // would not come up.
  TXmlNode cruiseEta =
      FindXmlNodeByPath(El("Cruise"), fan->GetNumFldCfgXmlPath(fan->Eta), El("Cruise"), {});
  ASSERT_TRUE(cruiseEta);

  // No to the reset of the dependent input: the change is not propagated.
  change(30);
  zol::QueueDialogAnswer(mrNo);
  // One answer and one message: after the No, HighFlow is not asked about its Wdes, though its 25
  // differs from the new 30.
  ASSERT_TRUE(m()->SaveNodeData());
  ASSERT_EQ(zol::test::MessageTexts().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text.
  EXPECT_EQ(zol::test::MessageTexts()[0].rfind("Field '" + fan->Eta->GetIDstring() + "' of '" +
                                                   fan->IDstr() + "' is depending on '" +
                                                   fan->Wdes->GetIDstring() + "'",
                                               0),
            0u);
  EXPECT_NE(zol::test::MessageTexts()[0].find("in Case 'Cruise'. to '0.8'"), std::string::npos);
  EXPECT_TRUE(
      FindXmlNodeByPath(El("Cruise"), fan->GetNumFldCfgXmlPath(fan->Eta), El("Cruise"), {}));
  EXPECT_TRUE(
      FindXmlNodeByPath(El("HighFlow"), fan->GetNumFldCfgXmlPath(fan->Wdes), El("HighFlow"), {}));

  // Yes to both: the dependent input and the changed one are inherited.
  change(32);
  zol::QueueDialogAnswer(mrYes);
  zol::QueueDialogAnswer(mrYes);
  ASSERT_TRUE(m()->SaveNodeData());
  // The order matters: the reset of the dependent input is message 0 and the propagation of the
  // change is message 1.
  ASSERT_EQ(zol::test::MessageTexts().size(), 2u);
  EXPECT_EQ(zol::test::MessageTexts()[1].rfind("Propagate change of '" + fan->Wdes->GetIDstring() +
                                                   "' of '" + fan->IDstr() +
                                                   "' into Config 'HighFlow'?",
                                               0),
            0u);
  EXPECT_FALSE(
      FindXmlNodeByPath(El("Cruise"), fan->GetNumFldCfgXmlPath(fan->Eta), El("Cruise"), {}));
  EXPECT_FALSE(
      FindXmlNodeByPath(El("HighFlow"), fan->GetNumFldCfgXmlPath(fan->Wdes), El("HighFlow"), {}));
  // With both entries gone, Cruise gets 32 from the base through HighFlow, and its Eta falls back
  // from 0.8 to the base's 0.85.
  ASSERT_TRUE(p.Load("Cruise"));
  EXPECT_DOUBLE_EQ(p.Gas("Fan")->Wdes->Value(), 32);
  EXPECT_DOUBLE_EQ(p.Gas("Fan")->Eta->Value(), 0.85);
}
