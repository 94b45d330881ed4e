// The node operations of the configuration and case tree, each run on a
// small base/configuration/cases project and checked against the document
// it leaves; the confirmation with its do-not-ask-again box; the action
// states by node kind.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <tuple>

#include "ProjDocTestComps.h"
#include "CaptionFinder.h"
#include "TestSupport.h"
#include "platform/ActnList.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/ConfirmOptionAndSet.h"
#include "source/model/TreeEditLinks.h"
#include "platform/ComCtrls.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectOptions.h"
#include "platform/Docking.h"
#include "source/framework/ZOLglobals.h"
#include "source/options/EnvOptions.h"
#include "source/output/zolodmod.h"

using namespace projdoc_test;

namespace {

// Base "Base" with a fan; configuration "A" with cases "A1" (which has a
// sub-case) and "A2"; configuration "B".
const char* const SmallProject =
    "<Project><BaseCfg ID=\"Base\"><Components><TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\" "
    "FormClassName=\"TPDGasCompForm\"><Left>100</Left><Top>50</Top><RotAngle>0</RotAngle>"
    "</TZOLcomp></Components><Config ID=\"A\"><Case ID=\"A1\" Mode=\"Design\"><Case ID=\"A1x\" "
    "Mode=\"Design\"/></Case><Case ID=\"A2\" Mode=\"Design\"/></Config><Config ID=\"B\"/>"
    "</BaseCfg></Project>";

// The environment options the operations consult, made for the test when
// the program has none.
struct EnvOptionsScope {
  // The initializer runs before the constructor body, so it records whether the form was missing
  // on entry. The destructor frees the form only in that case: a form that was already there
  // belongs to someone else and stays, together with any setting a test leaves in it. Tests that
  // change an option therefore put it back themselves.
  bool made = !EnvOptionsForm;
  EnvOptionsScope() {
    if (made) CreateEnvOptionsForm(nullptr);
  }
  ~EnvOptionsScope() {
    if (made) FreeEnvOptionsForm();
  }
};

// Members are built in the order they stand and destroyed in reverse, so the dialog log and the
// environment options exist before the project is opened and are still there while it is torn
// down. Moving p above env would let the model outlive the options form. The constructor loads
// SmallProject, so each test starts from the same unsaved tree.
struct CfgTreeOpsTest : ::testing::Test {
  zol::test::DialogScope dialogs;
  EnvOptionsScope env;
  TProjectFixture p;
  CfgTreeOpsTest() { p.OpenText(SmallProject); }
  TModelform* m() { return p.Model; }
  TXmlNode El(const std::string& id) { return p.Node(id)->Element; }
  // The ASSERTs leave only this helper, not the calling test, which runs on after a failed focus.
  // The second one makes sure that the model really took the focus, since the operations under
  // test work on the focused node and not on an argument.
  void Focus(const std::string& id) {
    ASSERT_TRUE(p.Node(id)) << id;
    m()->FocusXmlTreeNode(p.Node(id), 0);
    ASSERT_EQ(m()->GetFocusedXmlNode(), El(id));
  }
  // The document with every log emptied (log lines carry the time).
  std::string Doc() {
    // Only the content is removed: a Log element still shows as <Log/> at its place, so the
    // comparisons do see whether an operation created one and where. The pattern needs the exact
    // attribute NoMSND="" and text without a "<"; a Log written in another form would stay as it
    // is and bring its time into the comparison.
    return std::regex_replace(m()->ProjectXmlDoc.Root().WriteToString(false),
                              std::regex("<Log NoMSND=\"\">[^<]*</Log>"), "<Log/>");
  }
  // The tree's IDs in tree order, with their index texts.
  std::string TreeText() {
    std::string s;
    for (TXmlTreeNode* n : m()->XmlTree()->AllNodes())
      if (n->Element.HasAttribute("ID"))
        s += m()->TreeNodeIndexText(n) + " " + n->Element.AttributeByName("ID") + ";";
    return s;
  }
  // Messages and modal forms go into the same log as name questions, so they are filtered out
  // here. The records are copied, which keeps the result valid when the log grows or is cleared
  // later.
  std::vector<zol::TDialogRecord> Inputs() {
    std::vector<zol::TDialogRecord> r;
    for (const auto& d : zol::DialogLog())
      if (d.Kind == zol::dkInput) r.push_back(d);
    return r;
  }
};

} // namespace

// A free candidate comes back unchanged. A taken one is split into a stem and its trailing number,
// and the number is raised until the ID is free among the children with the given element name.
// The function only computes a name and adds no node, so the rows do not influence each other.
TEST(UniqueXmlChildIDTest, NumbersOnFromTheTrailingDigits) {
  TXmlDocument doc;
  TXmlNode root = doc.New("Config");
  // The IDs are chosen so that counting on meets taken names: "Case_1" passes over "Case_2" to
  // "Case_3", and "Run", which has no number, starts at 1, finds "Run1" taken and ends at "Run2".
  // "X9" becomes "X10", so the number may gain a digit.
  for (const char* id : {"Case_1", "Case_2", "Run", "Run1", "X9", "7"}) {
    root.NodeNew("Case").SetAttribute("ID", id);
  }
  // A child with another element name but the same parent: a case may be called "Free" although a
  // configuration already is.
  root.NodeNew("Config").SetAttribute("ID", "Free");
  struct Row {
    const char* element;
    const char* candidate;
    const char* expected;
  };
  for (const Row& r : {Row{"Case", "Case_1", "Case_3"}, Row{"Case", "Case_5", "Case_5"},
                       Row{"Case", "Run", "Run2"}, Row{"Case", "X9", "X10"},
                       // the stem keeps the first character
                       Row{"Case", "7", "71"},
                       // another element name does not count
                       Row{"Config", "Case_1", "Case_1"}, Row{"Case", "Free", "Free"},
                       // too many digits for a number: part of the stem
                       Row{"Case", "N123456789012345678901", "N123456789012345678901"}}) {
    EXPECT_EQ(UniqueXmlChildID(root, r.element, r.candidate), r.expected) << r.candidate;
  }
  // Now the long name itself is taken. Its 21 digits exceed any 64-bit integer, so they are not
  // counted up but stay in the stem, and numbering starts behind them with an added 1: "...8901"
  // becomes "...89011".
  root.NodeNew("Case").SetAttribute("ID", "N123456789012345678901");
  EXPECT_EQ(UniqueXmlChildID(root, "Case", "N123456789012345678901"), "N1234567890123456789011");
}

// No answer is queued, so the input box returns the name it proposed, and the ID found afterwards
// is the proposal itself. The two cases are written straight into the document, which is why the
// tree is regenerated before the focus is set.
TEST_F(CfgTreeOpsTest, AddingACaseProposesTheFirstFreeNameAndLogsItsCreation) {
  El("A").NodeNew("Case").SetAttribute("ID", "Case_1");
  El("A").NodeNew("Case").SetAttribute("ID", "Case_2");
  m()->RegenerateXmlTree();
  Focus("A");
  ASSERT_TRUE(m()->AddConfig_or_Case(true, true));
  TXmlNode added = m()->GetFocusedXmlNode();
  EXPECT_EQ(added.AttributeByName("ID"), "Case_3");
  ASSERT_EQ(Inputs().size(), 1u);
  EXPECT_EQ(Inputs()[0].Title, "Case name");
  EXPECT_EQ(Inputs()[0].Text, "Enter name");
  EXPECT_EQ(added.AttributeByName("Mode"), "Select case...");
  EXPECT_EQ(added.Parent(), El("A"));
  EXPECT_TRUE(m()->ProjectModified);
  // A new case carries the invitation "Select case..." as its Mode and not a real case type, so
  // the model asks for the Mode cell to be edited next.
  EXPECT_TRUE(m()->ModeEditRequested);
  // "dd-mm-yyyy hh:mm:ss, <user> - Created", newest first, also in the node.
  const std::regex line(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d, .* - Created)");
  ASSERT_GE(m()->LogMemo.Count(), 1);
  EXPECT_TRUE(std::regex_match(m()->LogMemo[0], line)) << m()->LogMemo[0];
  // The memo's line breaks stand in the Log element as the character references &#13;&#10;, and
  // ReadString returns them undecoded. The search is therefore for these literal characters and
  // not for CR and LF.
  EXPECT_NE(added.ReadString("Log").find(" - Created&#13;&#10;"), std::string::npos);
  EXPECT_TRUE(p.Node("Case_3")->Checked);
}

TEST_F(CfgTreeOpsTest, TypedNamesGetUnderscoresAndAreNumberedOnWhenTaken) {
  struct Row {
    const char* focus;
    bool isCase;
    const char* typed;
    const char* expected;
  };
  // The rows work on one growing document, so their order counts. "A2" is taken in A and becomes
  // "A3". The first "B" becomes "B1"; the second finds both "B" and that "B1" taken and becomes
  // "B2". Spaces are replaced by underscores before the ID is stored.
  for (const Row& r :
       {Row{"A", true, "three word name", "three_word_name"}, Row{"A", true, "A2", "A3"},
        Row{"Base", false, "B", "B1"}, Row{"Base", false, "B", "B2"}}) {
    Focus(r.focus);
    zol::QueueInputText(r.typed);
    ASSERT_TRUE(m()->AddConfig_or_Case(r.isCase, true)) << r.typed;
    EXPECT_EQ(m()->GetFocusedXmlNode().AttributeByName("ID"), r.expected);
    EXPECT_EQ(m()->GetFocusedXmlNode().Name(), r.isCase ? "Case" : "Config");
  }
  // An empty name is refused and asked again; Cancel adds nothing.
  Focus("B");
  const std::string before = Doc();
  // The two queued answers are used up in order: the blank name brings the message and a second
  // question, which the cancel then ends. Exactly one "Invalid Node ID" shows that the cancel
  // itself is not reported as a bad name.
  zol::QueueInputText("  ");
  zol::QueueInputCancel();
  EXPECT_FALSE(m()->AddConfig_or_Case(true, true));
  const auto texts = zol::test::MessageTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Invalid Node ID"), 1);
  EXPECT_EQ(Doc(), before);
}

TEST_F(CfgTreeOpsTest, ACaseTakesCasesButNoConfigurations) {
  Focus("A2");
  const std::string before = Doc();
  // The first argument chooses the kind: false asks for a configuration, true for a case. Below
  // the case A2 only the case is accepted; the refusal returns false and leaves the document as it
  // was.
  EXPECT_FALSE(m()->AddConfig_or_Case(false, true));
  EXPECT_EQ(Doc(), before);
  ASSERT_TRUE(m()->AddConfig_or_Case(true, true));
  EXPECT_EQ(m()->GetFocusedXmlNode().Parent(), El("A2"));
  // A2 has no children yet, so numbering starts at 1. IDs are counted per parent, and names used
  // elsewhere in the tree do not matter.
  EXPECT_EQ(m()->GetFocusedXmlNode().AttributeByName("ID"), "Case_1");
}

TEST_F(CfgTreeOpsTest, InsertingBetweenANodeAndItsChildrenKeepsTheirOrder) {
  Focus("A");
  m()->InsertChildConfigBeforeChildrenActionExecute();
  EXPECT_TRUE(Inputs().empty()); // no name asked
  EXPECT_EQ(Doc(),
            "<Project><BaseCfg ID=\"Base\"><Components><TZOLcomp ID=\"Fan\" "
            "CompType=\"ctModelComp\" FormClassName=\"TPDGasCompForm\"><Left>100</Left><Top>50"
            "</Top><RotAngle>0</RotAngle></TZOLcomp></Components><Config ID=\"A\"><Config "
            "ID=\"Config_1\"><Log/><Case ID=\"A1\" Mode=\"Design\"><Case ID=\"A1x\" "
            "Mode=\"Design\"/></Case><Case ID=\"A2\" Mode=\"Design\"/></Config></Config><Config "
            "ID=\"B\"/></BaseCfg></Project>");
  EXPECT_EQ(TreeText(), "1 Base;1.1 A;1.1.1 Config_1;1.1.1.1 A1;1.1.1.1.1 A1x;1.1.1.2 A2;1.2 B;");
  // A case cannot go between a configuration and its configurations.
  Focus("A");
  const std::string before = Doc();
  m()->InsertChildCaseBeforeChildrenActionExecute();
  EXPECT_EQ(Doc(), before);
  // Here the insertion is allowed because A1 is a case and its only child A1x is one too, so the
  // new case has a valid parent and a valid child.
  Focus("A1");
  m()->InsertChildCaseBeforeChildrenActionExecute();
  EXPECT_EQ(TreeText(),
            "1 Base;1.1 A;1.1.1 Config_1;1.1.1.1 A1;1.1.1.1.1 Case_1;1.1.1.1.1.1 A1x;1.1.1.2 A2;"
            "1.2 B;");
}

TEST_F(CfgTreeOpsTest, DeletingAsksAndTheParentIsShownAfterwards) {
  Focus("A1");
  const std::string before = Doc();
  // Nothing is queued, so the dialog gives its headless answer, which is Cancel for this question.
  // Confirmation has to be queued before the action runs, as done for the second call.
  m()->DeleteConfigExecute(); // headless Cancel
  EXPECT_EQ(Doc(), before);
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Are you sure to delete configuration Case and all its sub cfg\"s and cases?");
  zol::QueueDialogAnswer(mrOk);
  m()->DeleteConfigExecute();
  // The sub-case A1x goes with A1, and A2 moves up from 1.1.2 to 1.1.1. The focus alone is not
  // enough afterwards: the window must also have loaded the parent, or its contents would still
  // belong to the deleted node.
  EXPECT_EQ(TreeText(), "1 Base;1.1 A;1.1.1 A2;1.2 B;");
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A"));
  EXPECT_EQ(m()->LastLoadedXmlNode, El("A"));
  EXPECT_TRUE(m()->ProjectModified);
}

TEST_F(CfgTreeOpsTest, RenamingChecksTheNameAndTheTableNameLength) {
  Focus("A2");
  // "T1.1.2_" + name: "T112_" + 15 characters is the longest table name.
  struct Row {
    const char* typed;
    bool accepted;
    const char* id;
  };
  // All rows rename the same second case of A, each starting from the ID the row before left. "A1"
  // is taken by the sibling and "A2" by the node itself, so the result is "A3". With 15 characters
  // the table name has 5 + 15 = 20 and passes; with 16 it has 21 and the old ID stays, as it does
  // for a blank name.
  for (const Row& r :
       {Row{"A1", true, "A3"}, Row{"fifteen chars 1", true, "fifteen_chars_1"},
        Row{"sixteen chars 12", false, "fifteen_chars_1"}, Row{"   ", false, "fifteen_chars_1"}}) {
    zol::ClearDialogLog();
    // The node is looked up through its current ID, read from the document, because an accepted
    // row changes the ID the next row would otherwise search for.
    EXPECT_EQ(m()->RenameTreeNode(p.Node(El("A").Nodes(1).AttributeByName("ID")), r.typed),
              r.accepted)
        << r.typed;
    EXPECT_EQ(El("A").Nodes(1).AttributeByName("ID"), r.id) << r.typed;
  }
  // The log is emptied so that the comparison covers all messages of this one call. The quoted
  // table name is the final one, in upper case and with underscores, which is the form the length
  // is measured in.
  zol::ClearDialogLog();
  ASSERT_FALSE(m()->RenameTreeNode(p.Node("fifteen_chars_1"), "twenty one characters"));
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Node ID too long, results in Table "
                                     "name\r\n\r\nT112_TWENTY_ONE_CHARACTERS\r\n\r\nexceeding "
                                     "maximum length of 20."});
  // The action asks again after a refusal and ends when the answer stays.
  zol::QueueInputText("sixteen chars 12");
  m()->RenameConfCaseActionExecute();
  EXPECT_EQ(El("A").Nodes(1).AttributeByName("ID"), "fifteen_chars_1");
  zol::QueueInputText("Short");
  m()->RenameConfCaseActionExecute();
  EXPECT_EQ(El("A").Nodes(1).AttributeByName("ID"), "Short");
}

TEST_F(CfgTreeOpsTest, MovingSwapsWithTheNearestNodeAndStopsAtTheEnds) {
  // Data elements after the last configuration.
  El("Base").NodeNew("Options");
  // Both elements stand behind B in the document but are neither configuration nor case, so B
  // still counts as the last node and moving it down changes nothing.
  El("Base").NodeNew("AmbConditions");
  m()->RegenerateXmlTree();
  Focus("B");
  std::string before = Doc();
  m()->MoveDownActionExecute();
  EXPECT_EQ(Doc(), before);
  m()->MoveUpActionExecute();
  EXPECT_EQ(TreeText(), "1 Base;1.1 B;1.2 A;1.2.1 A1;1.2.1.1 A1x;1.2.2 A2;");
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("B"));
  // Up again: nothing above.
  before = Doc();
  m()->MoveUpActionExecute();
  EXPECT_EQ(Doc(), before);
  // An element between two cases stays where it is.
  El("A").MoveChildAfter(El("A").NodeNew("Notes"), El("A1"));
  Focus("A2");
  m()->MoveUpActionExecute();
  std::vector<std::string> names;
  for (TXmlNode c : El("A").Children())
    names.push_back(c.Name() + c.AttributeByName("ID"));
  EXPECT_EQ(names, (std::vector<std::string>{"CaseA2", "Notes", "CaseA1"}));
}

// The conversion changes the element name from Case to Config, drops the Mode attribute, which
// belongs to cases, and keeps the children and the place among the siblings. It asks for a name,
// here answered with "Derived".
TEST_F(CfgTreeOpsTest, ACaseBecomesAConfigurationWithItsSubCases) {
  Focus("A1");
  zol::QueueInputText("Derived");
  m()->Case2ConfigActionExecute();
  TXmlNode node = El("Derived");
  EXPECT_EQ(node.Name(), "Config");
  EXPECT_FALSE(node.HasAttribute("Mode"));
  EXPECT_EQ(node.NodeByName("Case").AttributeByName("ID"), "A1x");
  EXPECT_EQ(TreeText(), "1 Base;1.1 A;1.1.1 Derived;1.1.1.1 A1x;1.1.2 A2;1.2 B;");
  // The text is cut at the first " - ", which removes time and user. The hyphens within the date
  // have no spaces around them and so do not match.
  EXPECT_EQ(m()->LogMemo[0].substr(m()->LogMemo[0].find(" - ")),
            " - Changed (Case to Configuration)");
  // A sub-case's parent is a case: refused.
  Focus("A2");
  // The new case becomes the focused node, so the conversion that follows is tried on a child of
  // the case A2. A configuration there would stand below a case, which the tree does not allow.
  m()->AddConfig_or_Case(true, false);
  m()->Case2ConfigActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(), "No 'Configuration'-type parent node found!");
  Focus("B");
  m()->Case2ConfigActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(), "No 'Case' node focused!");
}

// What decides is the component type and the chain of parents at the new place. "Fan" is a model
// component that the base holds, "Ghost" is one that no parent of B's new case has, and "Memo" is
// of type ctNoLink and needs no parent block.
TEST_F(CfgTreeOpsTest, APastedCaseDropsModelComponentsItsNewChainLacks) {
  // A1 holds a fan of its own values and two blocks of its own: a note
  // (kept) and a model component that no configuration has (dropped).
  TXmlNode comps = El("A1").NodeFindOrCreate("Components");
  for (auto [id, type, cls] : {std::tuple{"Fan", "ctModelComp", "TPDGasCompForm"},
                               {"Ghost", "ctModelComp", "TPDSinkForm"},
                               {"Memo", "ctNoLink", "TPDNoteForm"}}) {
    TXmlNode c = comps.NodeNew("TZOLcomp");
    c.SetAttribute("ID", id);
    c.SetAttribute("CompType", type);
    c.SetAttribute("FormClassName", cls);
  }
  m()->RegenerateXmlTree();
  Focus("A1");
  m()->CopyNodeActionExecute();
  ASSERT_TRUE(m()->CopyOfXmlNode);
  // Elsewhere only with the environment option, and then after a question.
  Focus("B");
  m()->PasteNodeActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Cannot copy the node into a different node\r\nthan the original parent of the copy!");
  // The option alone does not carry out the paste: a question follows, and its headless answer is
  // Abort, so B has no case yet. The same copy is then pasted with the question confirmed, so an
  // aborted paste does not use up the copy.
  EnvOptionsForm->AllowCopyPasteOutsideParenTCheckFld->SetChecked(true);
  m()->PasteNodeActionExecute(); // headless Abort
  EXPECT_FALSE(El("B").NodeByName("Case"));
  zol::QueueDialogAnswer(mrOk);
  zol::QueueInputText("Pasted");
  m()->PasteNodeActionExecute();
  // The option is put back before the ASSERT below, which could end the test early and leave the
  // option set in a form that may outlive this fixture.
  EnvOptionsForm->AllowCopyPasteOutsideParenTCheckFld->SetChecked(false);
  TXmlNode pasted = El("B").NodeByName("Case");
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted.AttributeByName("ID"), "Pasted");
  std::vector<std::string> ids;
  for (TXmlNode c : pasted.FindNode("Components").ChildrenByName("TZOLcomp"))
    ids.push_back(c.AttributeByName("ID"));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Ghost"), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Memo"), 1);
  EXPECT_EQ(pasted.NodeByName("Case").AttributeByName("ID"), "A1x");
  // A completed paste empties the stored copy, so pasting once more would need a new Copy Node.
  EXPECT_FALSE(m()->CopyOfXmlNode);
  EXPECT_NE(pasted.ReadString("Log").find(" - Copied from Case A1&#13;&#10;"), std::string::npos);
  // A configuration never goes below a case; a node never below itself.
  Focus("A");
  // A is copied once and serves both refusals: a paste that is turned away keeps the copy. The
  // first attempt fails on the kinds, a configuration under a case, the second on source and
  // target being the same node.
  m()->CopyNodeActionExecute();
  Focus("A2");
  m()->PasteNodeActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(), "Cannot paste a Config node under a Case node.");
  Focus("A");
  m()->PasteNodeActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Cannot copy a Config or Case node to itself as a sub node.\r\nUse Add case / config "
            "instead.");
}

// Sub-cases are filtered like the pasted case: an element of a block their
// new chain lacks would load as a new block with default values. What the
// new parent itself holds stays.
TEST_F(CfgTreeOpsTest, APastedCaseLeavesNoOrphanedModelComponentInItsSubCases) {
  // Writes the bare element of a model component, just enough for the filter: its ID, its type and
  // its form class. It adds a new element at each call, so calling it twice with the same ID would
  // leave two.
  auto add = [](TXmlNode Node, const char* ID) {
    TXmlNode c = Node.NodeFindOrCreate("Components").NodeNew("TZOLcomp");
    c.SetAttribute("ID", ID);
    c.SetAttribute("CompType", "ctModelComp");
    c.SetAttribute("FormClassName", "TPDSinkForm");
  };
  // "OnlyA" exists in configuration A, "OnlyB" in configuration B; the case
  // A1 and its sub-case adapt both names.
  add(El("A"), "OnlyA");
  add(El("B"), "OnlyB");
  // In the old chain "OnlyA" has a parent block and "OnlyB" has none; below B it is the reverse.
  // The paste must therefore keep "OnlyB" and drop "OnlyA", at both levels of the pasted subtree.
  for (const char* id : {"A1", "A1x"}) {
    add(El(id), "OnlyA");
    add(El(id), "OnlyB");
  }
  m()->RegenerateXmlTree();
  Focus("A1");
  m()->CopyNodeActionExecute();
  Focus("B");
  EnvOptionsForm->AllowCopyPasteOutsideParenTCheckFld->SetChecked(true);
  zol::QueueDialogAnswer(mrOk);
  zol::QueueInputText("Pasted");
  m()->PasteNodeActionExecute();
  EnvOptionsForm->AllowCopyPasteOutsideParenTCheckFld->SetChecked(false);
  TXmlNode pasted = El("B").NodeByAttribute("Case", "ID", "Pasted");
  ASSERT_TRUE(pasted);
  auto ids = [](TXmlNode Node) {
    std::vector<std::string> out;
    if (TXmlNode comps = Node.NodeByName("Components"))
      for (TXmlNode c : comps.ChildrenByName("TZOLcomp"))
        out.push_back(c.AttributeByName("ID"));
    return out;
  };
  TXmlNode sub = pasted.NodeByName("Case");
  ASSERT_TRUE(sub);
  // The sub-case is compared as a whole because the paste takes it over from the copy without the
  // window storing it. For the pasted case above it only the two names are counted, since storing
  // it anew may add other components.
  EXPECT_EQ(ids(sub), std::vector<std::string>{"OnlyB"});
  // The pasted case itself is stored anew from the window (which loaded it).
  const std::vector<std::string> top = ids(pasted);
  EXPECT_EQ(std::count(top.begin(), top.end(), "OnlyA"), 0);
  EXPECT_EQ(std::count(top.begin(), top.end(), "OnlyB"), 1);
  // The source keeps its subtree.
  EXPECT_EQ(ids(El("A1x")), (std::vector<std::string>{"OnlyA", "OnlyB"}));
}

// Reverting removes the node's own data so that the parent's values show again. Child cases are
// not data of the node and stay, while Notes and Description go. What happens to the log is a
// separate question, answered three ways below: No, Yes with the box checked, and without asking.
TEST_F(CfgTreeOpsTest, RevertingANodeKeepsItsChildNodesAndAsksAboutTheLog) {
  El("A1").NodeNew("Notes").SetValue("own notes");
  El("A1").NodeNew("Description").SetValue("own description");
  m()->RegenerateXmlTree();
  Focus("A1");
  m()->LogMemo.SetText("old line");
  m()->RevertToParentActionExecute();
  // Asked with the do-not-ask-again box; headless No keeps the log.
  ASSERT_FALSE(zol::DialogLog().empty());
  const auto& forms = zol::DialogLog();
  EXPECT_TRUE(std::any_of(forms.begin(), forms.end(), [](const zol::TDialogRecord& r) {
    return r.Kind == zol::dkForm && r.Text == "Log data handling" && r.Result == mrNo;
  }));
  std::vector<std::string> names;
  for (TXmlNode c : El("A1").Children())
    names.push_back(c.Name());
  // Notes and Description are gone, and the Log is written anew behind the case that stayed. With
  // the log kept, the memo has two lines, the new one above "old line".
  EXPECT_EQ(names, (std::vector<std::string>{"Case", "Log"}));
  EXPECT_EQ(El("A1").NodeByName("Case").AttributeByName("ID"), "A1x");
  EXPECT_EQ(m()->LogMemo.Count(), 2);
  EXPECT_EQ(m()->LogMemo[1], "old line");
  EXPECT_EQ(m()->LogMemo[0].substr(m()->LogMemo[0].find(" - ")), " - Reverted to parent");
  EXPECT_TRUE(p.Node("A1x"));
  // Yes with the box checked: the log is emptied and the answer kept.
  zol::QueueModalAction([](TCustomForm* f) {
    dynamic_cast<TConfirmOptionAndSetForm*>(f)->SetOptionCheckBox->SetChecked(true);
  });
  zol::QueueDialogAnswer(mrYes);
  m()->RevertToParentActionExecute();
  // The log is emptied first and the line about the revert is written afterwards, so one line is
  // left and not none. The checked box has stored Yes as item 1 of the option, which is what
  // spares the next call the question.
  EXPECT_EQ(m()->LogMemo.Count(), 1);
  EXPECT_EQ(EnvOptionsForm->CfgCaseLogOptionsRadioGrp->ItemIndex(), 1);
  // Now unasked.
  zol::ClearDialogLog();
  m()->RevertToParentActionExecute();
  for (const auto& r : zol::DialogLog())
    EXPECT_NE(r.Kind, zol::dkForm);
  // Item 0 means that the question is asked. The value is put back because the options form may
  // live on beyond this test.
  EnvOptionsForm->CfgCaseLogOptionsRadioGrp->SetItemIndex(0);
}

// The radio group stands for an option with the items ask, yes and no, numbered 0 to 2. The
// function returns true for Yes and writes the answer into the group only when the box is checked;
// otherwise the group is set to 0, so the next call asks again.
TEST(ConfirmOptionAndSetTest, AnswersAndTheOptionTheBoxSets) {
  zol::test::DialogScope dialogs;
  TRadioGroup group(nullptr);
  for (const char* item : {"ask", "yes", "no"})
    group.Items()->Add(item);
  struct Row {
    int answer;
    bool check;
    bool yes;
    int item;
  };
  for (const Row& r : {Row{mrNone, false, false, 0}, Row{mrYes, false, true, 0},
                       Row{mrYes, true, true, 1}, Row{mrNo, true, false, 2}}) {
    // Starting at -1 shows that the function writes the item itself: the rows without the check
    // end at 0, which an untouched group would not.
    group.SetItemIndex(-1);
    if (r.check)
      zol::QueueModalAction([](TCustomForm* f) {
        dynamic_cast<TConfirmOptionAndSetForm*>(f)->SetOptionCheckBox->SetChecked(true);
      });
    if (r.answer != mrNone) zol::QueueDialogAnswer(r.answer);
    EXPECT_EQ(ShowConfirmOptionAndSet("Title", "Question?", "Never again", &group), r.yes);
    EXPECT_EQ(group.ItemIndex(), r.item);
    EXPECT_EQ(zol::DialogLog().back().Text, "Title");
  }
}

// The question as a user answers it: "Yes" or "No" found by caption and
// pressed with the box checked; the dialog offers nothing else.
TEST(ConfirmOptionAndSetTest, YesAndNoArePressedByTheirCaptions) {
  zol::test::DialogScope dialogs;
  TRadioGroup group(nullptr);
  for (const char* item : {"ask", "yes", "no"})
    group.Items()->Add(item);
  for (const auto& [caption, yes, item] :
       {std::tuple{"Yes", true, 1}, std::tuple{"No", false, 2}}) {
    SCOPED_TRACE(caption);
    group.SetItemIndex(-1);
    bool pressed = false;
    // The caption is copied into the closure under its own name, since C++17 does not let a lambda
    // capture a structured binding directly. An ASSERT in here leaves only the lambda, so the
    // check of "pressed" after the call is what reveals that the button was never reached.
    zol::QueueModalAction([&, caption = std::string(caption)](TCustomForm* f) {
      auto* q = dynamic_cast<TConfirmOptionAndSetForm*>(f);
      ASSERT_NE(q, nullptr);
      q->SetOptionCheckBox->SetChecked(true);
      zol::test::TCaptionFinder finder(f);
      EXPECT_TRUE(zol::test::EveryPathNamed(finder.ButtonsAndItemsOnEveryPage(), {"Yes", "No"}));
      // The button itself closes the dialog and no answer is queued. The "No" row differs from an
      // unanswered dialog in the stored item: 2 comes from the pressed button together with the
      // checked box, where an unchecked box would leave 0.
      pressed = finder.FireOn(caption == "Yes" ? q->YesBtn : q->NoBtn, caption);
    });
    EXPECT_EQ(ShowConfirmOptionAndSet("Title", "Question?", "Never again", &group), yes);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(group.ItemIndex(), item);
  }
}

TEST_F(CfgTreeOpsTest, CopyingToTheParentLogsInTheParent) {
  Focus("B");
  // The base also has the child A, whose inherited values a change in the base could alter, so the
  // action asks first. After the headless No the base has no Log, which shows that the refusal
  // comes before anything is written.
  m()->CopyToParentActionExecute(); // headless No: the parent has other children
  EXPECT_FALSE(El("Base").NodeByName("Log"));
  zol::QueueDialogAnswer(mrYes);
  m()->CopyToParentActionExecute();
  const std::string log = El("Base").ReadString("Log");
  // The entry goes into the receiving node and names the child it came from, since it is the
  // parent's data that changed.
  EXPECT_NE(log.find(" - Changed by \"Copy to parent\" (from child Config B)&#13;&#10;"),
            std::string::npos)
      << log;
}

// Each state text has 18 characters: 11 and 6 for the actions in the order of the names, then one
// for the diagram. An action added to the list needs a character at the same position in each row.
TEST_F(CfgTreeOpsTest, TheActionsFollowTheFocusedNodesKind) {
  const std::vector<std::string> names{"AddConfig",
                                       "AddCase",
                                       "DeleteConfig",
                                       "PasteNodeAction",
                                       "SaveNodeAction",
                                       "InsertChildConfigBeforeChildrenAction",
                                       "InsertChildCaseBeforeChildrenAction",
                                       "RunAction",
                                       "Case2ConfigAction",
                                       "RevertToParentAction",
                                       "RunModelsAction",
                                       "CopyNodeAction",
                                       "MoveUpAction",
                                       "MoveDownAction",
                                       "RenameConfCaseAction",
                                       "InitAction",
                                       "AmbientConditionsAction"};
  struct Row {
    const char* node;    // nullptr: no node focused
    std::string enabled; // one character per action above, then the "Model" pane
  };
  ASSERT_TRUE(m()->ModelWindowDockingControl);
  TControl* diagram = m()->ModelWindowDockingControl->Content;
  ASSERT_TRUE(diagram);
  // Some differences explain the rules. Base cannot be deleted, moved, copied or renamed.
  // RunModelsAction is on for A, which has cases, and off for B, which has none. Case2ConfigAction
  // is on for A1, whose parent is a configuration, and off for A1x, whose parent is a case.
  // PasteNodeAction is off throughout because nothing has been copied yet.
  for (const Row& r : {Row{"Base", "11001100000"
                                   "000011"
                                   "1"},
                       Row{"A", "11101110011"
                                "111111"
                                "1"},
                       Row{"B", "11101110010"
                                "111111"
                                "1"},
                       Row{"A1", "01101011111"
                                 "111111"
                                 "1"},
                       Row{"A1x", "01101011011"
                                  "111111"
                                  "1"},
                       Row{nullptr, "00000000000"
                                    "000000"
                                    "0"}}) {
    if (r.node) {
      Focus(r.node); // entering a node sets the states
    } else {
      // Assigning FocusedNode directly bypasses the entering of a node that Focus brings about, so
      // the states have to be computed explicitly here.
      m()->XmlTree()->FocusedNode = nullptr;
      m()->InitializeControlStates();
    }
    std::string got;
    for (const std::string& n : names)
      got += m()->ConfigAction(n)->Enabled() ? '1' : '0';
    got += diagram->Enabled() ? '1' : '0';
    EXPECT_EQ(got, r.enabled) << (r.node ? r.node : "none");
  }
  Focus("A1x");
  // The copies into the parent are offered only with the environment option.
  TCheckFld* allow = EnvOptionsForm->AllowCopyToParenTCheckFld;
  const bool saved = allow->Checked();
  // The states are computed when InitializeControlStates runs and not when the option changes, so
  // the call has to follow each change of the check box.
  for (bool on : {false, true}) {
    allow->SetChecked(on);
    m()->InitializeControlStates();
    EXPECT_EQ(m()->ConfigAction("CopyToParentAction")->Visible(), on);
    EXPECT_EQ(m()->ConfigAction("CopyToParentAction")->Enabled(), on); // a case below a case
    EXPECT_EQ(m()->ConfigAction("CopyComponentToParentAction")->Visible(), on);
  }
  allow->SetChecked(saved);
  EXPECT_EQ(m()->ConfigAction("RenameConfCaseAction")->Caption(), "Re&name Node");
  EXPECT_EQ(m()->ConfigAction("AddCase")->Hint(), "Add case to node");
  m()->CopyNodeActionExecute();
  // The copy alone is not relied on to refresh the states; they are computed again before the
  // check. With a copy present, PasteNodeAction is enabled for the same node A1x that had it
  // disabled in the table above.
  m()->InitializeControlStates();
  EXPECT_TRUE(m()->ConfigAction("PasteNodeAction")->Enabled());
}

TEST_F(CfgTreeOpsTest, TheWindowsCopyPasteAndReadonlyFollowTheDiagramAndTheNode) {
  // The window's component actions, as its menu makes them.
  auto* list = new TActionList(m());
  // Builds an action that has a caption and a list but neither a name nor a handler. The model
  // owns it, so it lives as long as the window and needs no delete here.
  auto action = [&](const char* caption) {
    auto* a = new TAction(m());
    a->SetCaption(caption);
    a->SetActionList(list);
    return a;
  };
  TAction* copy = action("&Copy");
  TAction* paste = action("&Paste");
  TAction* readOnly = m()->ConfigAction("ReadOnlyAction");
  // Runs the update and returns the three states as text: "c" for copy, "p" for paste, "r" for a
  // checked Readonly, with "-" for off. So "-p-" means that nothing is selected but the clipboard
  // is filled.
  auto update = [&] {
    m()->ConfigurationActions()->UpdateActions();
    return std::string(copy->Enabled() ? "c" : "-") + (paste->Enabled() ? "p" : "-") +
           (readOnly->Checked() ? "r" : "-");
  };
  Focus("A");
  // The clipboard is a global and not part of the fixture, so it may still hold blocks from an
  // earlier test; emptying it makes the first "---" independent of the test order.
  ClearCompClipboard();
  EXPECT_EQ(update(), "---");
  m()->SelectZOLcomp(p.Block("Fan"), false);
  EXPECT_EQ(update(), "c--");
  m()->CopyToCompClipBoard();
  EXPECT_EQ(update(), "cp-");
  // Entering the tree lets go of the selection; the clipboard stays.
  m()->XmlTreeEnter();
  EXPECT_EQ(update(), "-p-");
  // A click in the detail tree empties the clipboard too.
  m()->SelectZOLcomp(p.Block("Fan"), false);
  m()->DetailXmlTreeClick();
  EXPECT_EQ(update(), "---");
  EXPECT_TRUE(CompClipboard.empty());
  // Readonly belongs to the node: it is set while A is focused, and after the focus moves to B the
  // action is unchecked again.
  m()->ReadOnlyActionExecute(true);
  EXPECT_EQ(update(), "--r");
  Focus("B");
  EXPECT_EQ(update(), "---");
}

TEST_F(CfgTreeOpsTest, TheCaptionNamesTheFocusedCase) {
  // A1x lies below the case A1, yet the caption pairs it with the configuration A. What stands
  // before the colon is the configuration above the case and not its direct parent.
  const std::string suffix = "     -     A : A1x";
  Focus("A1x");
  const std::string caption = m()->Caption();
  ASSERT_GE(caption.size(), suffix.size());
  EXPECT_EQ(caption.substr(caption.size() - suffix.size()), suffix);
  Focus("B");
  EXPECT_EQ(m()->Caption().find(" : "), std::string::npos) << m()->Caption();
}

TEST_F(CfgTreeOpsTest, TheOptionsNodeOpensTheProjectOptions) {
  // The project options are one of the sub-forms, and the dialog opened by the click needs them,
  // so they are created before anything else.
  m()->CreateSubForms(); // the project options among them
  ASSERT_TRUE(m()->ProjectOptions);
  m()->ProjectXmlDoc.Root().NodeInsert(0, "Options");
  m()->RegenerateXmlTree();
  // The node is fetched anew at each use. The tree owns its nodes, and a pointer kept from before
  // a rebuild could refer to one that no longer exists.
  auto options = [&] { return m()->XmlTree()->Top()->Children.front().get(); };
  ASSERT_EQ(options()->Element.Name(), "Options");
  Focus("A");
  m()->ProjectModified = false;
  ASSERT_EQ(m()->XmlTreeGetText(p.Node("A"), 0), "1.1 A");
  // Cancel changes nothing.
  zol::QueueModalAction([](TCustomForm* f) {
    dynamic_cast<TProjectOptions*>(f)->ShowNodeIndexCheckFld->SetChecked(false);
  });
  zol::QueueDialogAnswer(mrCancel);
  // The click opens the dialog and does not move the focus to the Options node; A stays focused
  // both after Cancel and after OK. The cleared ProjectModified flag shows that Cancel leaves the
  // project unmarked even though a box was changed in the form.
  m()->XmlTreeClick(options(), 0);
  EXPECT_EQ(m()->XmlTreeGetText(p.Node("A"), 0), "1.1 A");
  EXPECT_FALSE(m()->ProjectModified);
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A"));
  // OK with "Show node index" unchecked: stored in the document, applied.
  zol::QueueModalAction([](TCustomForm* f) {
    dynamic_cast<TProjectOptions*>(f)->ShowNodeIndexCheckFld->SetChecked(false);
  });
  zol::QueueDialogAnswer(mrOk);
  m()->XmlTreeClick(options(), 0);
  EXPECT_EQ(m()->XmlTreeGetText(p.Node("A"), 0), "A");
  EXPECT_TRUE(m()->ProjectModified);
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A"));
  // The choice is kept in the project's own Options element and so travels with the document. The
  // node text changes from "1.1 A" to "A" at once, without the project being opened again.
  EXPECT_NE(m()->ProjectXmlDoc.Root().NodeByName("Options").WriteToString(false).find(
                "ShowNodeIndexCheckFld"),
            std::string::npos);
}

// ---- the tree's in-place editors ---------------------------------------------------------

namespace {

// A case component whose form refuses every change of case type.
class TRefusingCaseForm : public TPDCaseCompForm {
public:
  ZOL_CLASS(TRefusingCaseForm)
  explicit TRefusingCaseForm(TComponent* AOwner) : TPDCaseCompForm(AOwner) {}
  // The refusal is reported through the reference parameter, which the caller reads after the
  // call. This form sets it for every change, which lets the tests check how the editor goes back
  // to the old type.
  void CompCaseTypeChanged(bool, bool& AbortCaseChange) override { AbortCaseChange = true; }
};
// Registration makes the class available under its name, which is all that the document's
// FormClassName attribute and the library block give.
ZOL_REGISTER_CLASS(TRefusingCaseForm, TPDCaseCompForm)

class TRefusingLibrary : public TComponent {
public:
  // Offers a block of the refusing form as a component library for as long as the object lives.
  // The registration comes last, when the block is complete, and the destructor withdraws it
  // first, before the base class destroys the block it refers to.
  TRefusingLibrary() : TComponent(nullptr) {
    SetName("RefusingLibrary");
    auto* b = new TZOLcomp(this);
    b->SetName("Refusing");
    b->SetFormclassname("TRefusingCaseForm");
    b->SetCompType(ctNoLink);
    b->SetModelConfigType(ctCfgCase);
    b->SetBounds(0, 0, 70, 70);
    RegisterComplibform(this);
  }
  ~TRefusingLibrary() override { UnregisterComplibform(this); }
};

} // namespace

TEST_F(CfgTreeOpsTest, TheNameEditorRenamesThroughTheNodeChecks) {
  Focus("A2");
  TProjectTree* tree = m()->XmlTree();
  struct Row {
    const char* typed;
    const char* id;
  };
  // The rows build on each other. After the first, the name "A2" is free again, so typing "A1",
  // which the sibling has, counts on to "A2". This row is an accepted rename with a numbered name.
  // The last one is refused for its length and leaves that "A2".
  for (const Row& r : {Row{"three word name", "three_word_name"}, Row{"A1", "A2"},
                       Row{"much too long for a table name", "A2"}}) {
    ASSERT_TRUE(tree->EditCell(m(), p.Node(El("A").Nodes(1).AttributeByName("ID")), 0));
    tree->EditLink->Editor()->SetText(r.typed);
    uint16_t key = VK_RETURN;
    tree->EditLink->Editor()->KeyDown(key, {});
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(El("A").Nodes(1).AttributeByName("ID"), r.id) << r.typed;
    // The displayed text must follow the stored ID, after a refusal as well: the cell may not go
    // on showing what was typed.
    EXPECT_EQ(p.Node(r.id)->Col0Value, r.id);
  }
  // Escape leaves the name; the base configuration and the cases' check
  // boxes are no names to edit.
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 0));
  tree->EditLink->Editor()->SetText("Other");
  uint16_t esc = VK_ESCAPE;
  tree->EditLink->Editor()->KeyDown(esc, {});
  EXPECT_EQ(El("A").Nodes(1).AttributeByName("ID"), "A2");
  EXPECT_FALSE(tree->EditCell(m(), p.Node("Base"), 0));
  // Column 1 holds the case type, which a configuration does not have, so no editor opens for A
  // there.
  EXPECT_FALSE(tree->EditCell(m(), p.Node("A"), 1));
}

TEST_F(CfgTreeOpsTest, TheCaseTypeEditorTakesOnlyCaseTypesTheModelAccepts) {
  Focus("A2");
  TProjectTree* tree = m()->XmlTree();
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 1));
  auto* combo = dynamic_cast<TComboBox*>(tree->EditLink->Editor());
  ASSERT_TRUE(combo);
  ASSERT_EQ(combo->Items()->Count(), 5);
  // Typed, not one of the five: not taken.
  combo->SetText("Sideways");
  tree->EndEditNode();
  EXPECT_EQ(El("A2").AttributeByName("Mode"), "Design");
  // Typed and valid: taken.
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 1));
  dynamic_cast<TComboBox*>(tree->EditLink->Editor())->SetText("Transient");
  tree->EndEditNode();
  EXPECT_EQ(El("A2").AttributeByName("Mode"), "Transient");
  EXPECT_EQ(p.Node("A2")->Col1Value, "Transient");
  // Chosen from the list: taken at once.
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 1));
  combo = dynamic_cast<TComboBox*>(tree->EditLink->Editor());
  // Choosing from the list stores the type during the selection. The check follows before any end
  // of the edit, so the result cannot come from closing the editor.
  combo->UserSelect(combo->Items()->IndexOf("Steady-State"));
  EXPECT_EQ(El("A2").AttributeByName("Mode"), "Steady-State");
  tree->CancelEditNode();
}

TEST_F(CfgTreeOpsTest, ACaseTypeTheModelRefusesLeavesModeAndTheBoxAsTheyWere) {
  // The library has to be registered before the tree is regenerated and A2 is loaded, as the
  // component in the document names its form class. As a local object it is destroyed before the
  // fixture's project.
  TRefusingLibrary library;
  TXmlNode c = El("A2").NodeFindOrCreate("Components").NodeNew("TZOLcomp");
  c.SetAttribute("ID", "Refusing1");
  c.SetAttribute("CompType", "ctNoLink");
  c.SetAttribute("FormClassName", "TRefusingCaseForm");
  m()->RegenerateXmlTree();
  Focus("A2");
  // Confirms that the refusing form was really loaded. Without it nothing would object, the type
  // would change, and the failures further down would seem to lie in the editor.
  ASSERT_TRUE(m()->Find1stComponentbyClass("TRefusingCaseForm"));
  TProjectTree* tree = m()->XmlTree();
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 1));
  auto* combo = dynamic_cast<TComboBox*>(tree->EditLink->Editor());
  // The form refuses, so three places have to agree on the old value afterwards: the document, the
  // text in the box and the tree's column.
  combo->UserSelect(combo->Items()->IndexOf("Transient"));
  EXPECT_EQ(El("A2").AttributeByName("Mode"), "Design");
  EXPECT_EQ(combo->Text(), "Design");
  EXPECT_EQ(p.Node("A2")->Col1Value, "Design");
  // A case without a valid case type shows the invitation again.
  tree->CancelEditNode();
  El("A2").SetAttribute("Mode", "Select case...");
  m()->RegenerateXmlTree();
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A2"), 1));
  combo = dynamic_cast<TComboBox*>(tree->EditLink->Editor());
  // "Select case..." is not one of the types in the list, yet it is the value the box has to
  // return to. Falling back to an empty text or to the refused choice would misstate what the
  // document holds.
  combo->UserSelect(combo->Items()->IndexOf("Design"));
  EXPECT_EQ(El("A2").AttributeByName("Mode"), "Select case...");
  EXPECT_EQ(combo->Text(), "Select case...");
}

TEST_F(CfgTreeOpsTest, UpAndDownMoveTheEditUnlessTheListIsOpen) {
  Focus("A1");
  TProjectTree* tree = m()->XmlTree();
  ASSERT_TRUE(tree->EditCell(m(), p.Node("A1"), 1));
  // The editor is read from the tree at each press, because moving the edit to another node can
  // replace the link and its editor.
  auto press = [&](uint16_t k) {
    uint16_t key = k;
    tree->EditLink->Editor()->KeyDown(key, {});
  };
  // The next node in tree order is the sub-case A1x. The edit moves there in the same column and
  // stays open, so that case types can be entered one after another.
  press(VK_DOWN);
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A1x"));
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->EditNode, p.Node("A1x"));
  EXPECT_EQ(tree->EditColumn, 1);
  // With the list open the keys stay in the list.
  dynamic_cast<TComboBox*>(tree->EditLink->Editor())->SetDroppedDown(true);
  press(VK_DOWN);
  EXPECT_EQ(tree->EditNode, p.Node("A1x"));
  dynamic_cast<TComboBox*>(tree->EditLink->Editor())->SetDroppedDown(false);
  press(VK_UP);
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A1"));
  EXPECT_EQ(tree->EditNode, p.Node("A1"));
  tree->CancelEditNode();
}

// A date picker's Up and Down move the edit to the neighbouring node, as a
// closed combo box's do; while its calendar is open they move the date in
// the calendar instead.
TEST(PropertyEditLinkTest, UpAndDownMoveTheEditUnlessTheCalendarIsOpen) {
  TPropertyCell cell{vtDate, "1/10/2023", false};
  TPropertyEditLink link;
  std::vector<bool> moves;
  // Records the direction of each request to move the edit, true for down. The link has no tree
  // here; the callback is its only way to ask for the move, so an empty list means that the key
  // was kept by the picker.
  link.OnTreeMoveFocus = [&](bool Down) { moves.push_back(Down); };
  ASSERT_TRUE(link.PrepareEdit(&cell, 1));
  link.BeginEdit();
  auto* picker = dynamic_cast<TDateTimePicker*>(link.Editor());
  ASSERT_TRUE(picker);
  struct TRow {
    bool Open;
    uint16_t Key;
    TShiftState Shift;
    std::vector<bool> Moves;
    const char* Date;
  };
  // The rows share one picker, so the date carries over. With the calendar open, Down goes one
  // week on, from 1/10 to 1/17, and Up in the last row brings it back to 1/10. With the calendar
  // closed the date must not change, and with Shift held Down does not move the edit either.
  const TRow rows[] = {
      {false, VK_DOWN, {}, {true}, "1/10/2023"},    {false, VK_UP, {}, {false}, "1/10/2023"},
      {false, VK_DOWN, {ssShift}, {}, "1/10/2023"}, {true, VK_DOWN, {}, {}, "1/17/2023"},
      {true, VK_UP, {}, {}, "1/10/2023"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.Key << (r.Open ? " open" : " closed"));
    moves.clear();
    picker->SetDroppedDown(r.Open);
    ASSERT_TRUE(zol::PressKey(picker, r.Key, r.Shift));
    EXPECT_EQ(moves, r.Moves);
    EXPECT_EQ(picker->DisplayText(), r.Date);
    EXPECT_EQ(picker->DroppedDown(), r.Open);
  }
  // Alt+Down opens the calendar; it is no move of the edit.
  moves.clear();
  picker->SetDroppedDown(false);
  ASSERT_TRUE(zol::PressKey(picker, VK_DOWN, {ssAlt}));
  EXPECT_TRUE(picker->DroppedDown());
  EXPECT_TRUE(moves.empty());
}

TEST(PropertyEditLinkTest, EditorsByValueTypeAndTheirBounds) {
  struct Row {
    uint8_t type;
    const char* cls; // "" for no editor
  };
  // A type without an editor makes PrepareEdit return false, and such a link is not used further.
  // The last two rows, 0 and 7, are such types.
  for (const Row& r :
       {Row{vtEdit, "TEdit"}, Row{vtCombo, "TComboBox"}, Row{vtMasked, "TMaskedDigitsEdit"},
        Row{vtComboText, "TComboBox"}, Row{vtComboOwn, "TComboBox"}, Row{vtDate, "TDateTimePicker"},
        Row{0, ""}, Row{7, ""}}) {
    TPropertyCell cell{r.type, "12", false};
    TPropertyEditLink link;
    EXPECT_EQ(link.PrepareEdit(&cell, 1), *r.cls != 0) << int(r.type);
    if (!*r.cls) continue;
    EXPECT_EQ(link.Editor()->ClassName(), r.cls);
    EXPECT_FALSE(link.Editor()->Visible());
    link.BeginEdit();
    EXPECT_TRUE(link.Editor()->Visible());
    // The horizontal values that come back are not the ones given: left 5 and width 40 go in, 321
    // to 401, which is 80 wide, comes out. The top of 20 is taken over as it is.
    link.SetBounds(Bounds(5, 20, 40, 18));
    EXPECT_EQ(link.GetBounds().Left, 321);
    EXPECT_EQ(link.GetBounds().Right, 401);
    EXPECT_EQ(link.GetBounds().Top, 20);
  }
  // The value changes only through an end with a different text.
  TPropertyCell cell{vtEdit, "old", false};
  TPropertyEditLink link;
  ASSERT_TRUE(link.PrepareEdit(&cell, 0));
  // Ending with the text unchanged must not mark the cell, or merely opening and leaving an editor
  // would count as an edit.
  link.EndEdit();
  EXPECT_FALSE(cell.Changed);
  link.Editor()->SetText("new");
  // Cancelling writes nothing to the cell but leaves the typed text in the editor. That is why the
  // EndEdit after it still finds "new" and stores it; a caller that wants to discard the text must
  // not end the edit afterwards.
  link.CancelEdit();
  EXPECT_EQ(cell.Value, "old");
  link.EndEdit();
  EXPECT_EQ(cell.Value, "new");
  EXPECT_TRUE(cell.Changed);
}

// ---- what the tree shows -----------------------------------------------------------------

TEST_F(CfgTreeOpsTest, HintsImagesColoursAndCheckBoxes) {
  El("A").NodeNew("Description").SetValue("High flow variant");
  // Builds the stored form of B's own Readonly option. Nothing is set through the window: the
  // colour of the node is derived from this element, and blue marks a configuration or case that
  // is locked by itself.
  TXmlNode lock =
      El("B").NodeFindOrCreate("Options").NodeFindOrCreate("GenOptions").NodeNew("INumFld");
  lock.SetAttribute("ID", "ReadOnlyCheckFld");
  lock.NodeNew("Value").SetValue("True");
  m()->RegenerateXmlTree();
  TXmlTreeNode* top = m()->XmlTree()->Top();
  struct Row {
    TXmlTreeNode* node;
    int32_t image, expandedImage;
    bool blue;
    const char* hint;
  };
  // The hint is the node's own Description, and images appear in column 0 only, with -1 for none
  // in column 1. The top node alone has a different image when expanded; configurations and cases
  // show the same one in both states.
  for (const Row& r : {Row{top, 14, 15, false, ""}, Row{p.Node("Base"), 1, 1, false, ""},
                       Row{p.Node("A"), 1, 1, false, "High flow variant"},
                       Row{p.Node("B"), 1, 1, true, ""}, Row{p.Node("A1"), 2, 2, false, ""}}) {
    EXPECT_EQ(m()->XmlTreeGetImageIndex(r.node, 0, false), r.image);
    EXPECT_EQ(m()->XmlTreeGetImageIndex(r.node, 0, true), r.expandedImage);
    EXPECT_EQ(m()->XmlTreeGetImageIndex(r.node, 1, false), -1);
    EXPECT_EQ(m()->XmlTreeTextColor(r.node), r.blue ? RGB(0, 0, 255) : clWindowText);
    EXPECT_EQ(m()->XmlTreeGetHint(r.node, 0), r.hint);
  }
  // The focused case stays checked; other cases can be checked and unchecked.
  Focus("A1");
  EXPECT_TRUE(p.Node("A1")->Checked);
  // The return value tells whether the change is allowed. The focused case refuses to be
  // unchecked, a configuration has no box at all, and an accepted change is already applied when
  // the call returns.
  EXPECT_FALSE(m()->XmlTreeChecking(p.Node("A1"), false));
  EXPECT_TRUE(p.Node("A1")->Checked);
  EXPECT_TRUE(m()->XmlTreeChecking(p.Node("A2"), true));
  EXPECT_TRUE(p.Node("A2")->Checked);
  EXPECT_FALSE(m()->XmlTreeChecking(p.Node("A"), true)); // no box
  m()->UncheckOtherCases();
  EXPECT_FALSE(p.Node("A2")->Checked);
  EXPECT_TRUE(p.Node("A1")->Checked);
  // The "Mode" column fits the widest case type.
  EXPECT_GT(m()->XmlTree()->ColumnWidths[1], 0);
  // The popup menu: column 0 only, in its order, without key texts.
  EXPECT_EQ(m()->XmlTreeGetPopupMenu(1), nullptr);
  TPopupMenu* menu = m()->XmlTreeGetPopupMenu(0);
  ASSERT_TRUE(menu);
  std::string captions;
  for (int i = 0; i < menu->Items()->Count(); ++i)
    captions += menu->Items()->Items(i)->Caption() + "|";
  EXPECT_EQ(captions, "Add Con&figuration|Add C&ase|Case to Configuration|-|&Run|-|&Copy Node|"
                      "&Paste Node|&Delete Node|Copy to Parent |Revert to Parent|Insert Child "
                      "Confi&g|Insert Child Cas&e|-|Save node|Revert changes|Re&name Node|"
                      "Readonly|-|Move &Up|Move D&own|");
  // The items are checked after the menu has opened, so opening must not bring the key texts back.
  // They are removed from the menu items only; the action keeps its shortcut and the key goes on
  // working.
  menu->Popup(0, 0);
  for (int i = 0; i < menu->Items()->Count(); ++i)
    EXPECT_EQ(menu->Items()->Items(i)->ShortCut(), scNone);
  EXPECT_EQ(m()->ConfigAction("AddCase")->ShortCut(), TextToShortCut("Ctrl+Shift+A"));
}

TEST_F(CfgTreeOpsTest, TheDetailTreeListsTheStoredDifferencesAndOpensTheirForms) {
  TXmlNode fan = El("A").NodeFindOrCreate("Components").NodeNew("TZOLcomp");
  fan.SetAttribute("ID", "Fan");
  fan.SetAttribute("CompType", "ctModelComp");
  fan.SetAttribute("FormClassName", "TPDGasCompForm");
  TXmlNode eta = fan.NodeNew("CompForm").NodeNew("INumFld");
  eta.SetAttribute("ID", "Eta");
  eta.SetAttribute("ClassName", "TNumFld");
  eta.NodeNew("Value").SetValue("0.8");
  m()->RegenerateXmlTree();
  Focus("A");
  m()->RegenerateDetailXmlTree();
  // Each entry is a path of element names joined by "/", with ":ID" where an element has one; a
  // value is appended after "=". The parent elements are entries of their own, so the field Eta is
  // entry 3, counted from 0.
  std::vector<std::string> paths;
  for (const auto& d : m()->DetailTreeNodes)
    paths.push_back(d.Path + (d.Value.empty() ? "" : "=" + d.Value));
  // The child nodes are not part of it.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "Components", "Components/TZOLcomp:Fan", "Components/TZOLcomp:Fan/CompForm",
                       "Components/TZOLcomp:Fan/CompForm/INumFld:Eta",
                       "Components/TZOLcomp:Fan/CompForm/INumFld:Eta/Value=0.8"}));
  // A double click opens the component's form on the field.
  m()->DetailXmlTreeDblClick(3);
  EXPECT_EQ(m()->LastOpenedFieldForm, m()->FindZOLcompform("Fan"));
  EXPECT_EQ(m()->LastOpenedFieldID, "Eta");
  struct Row {
    const char* path;
    bool opens;
    const char* field;
  };
  // A path opens a form only if both the option set or component and the way to it exist. An
  // unknown set, a component the model lacks and a plain element such as Log return false and
  // leave the field name empty.
  for (const Row& r :
       {Row{"Options/GenOptions/INumFld:ReadOnlyCheckFld/Value", true, "ReadOnlyCheckFld"},
        Row{"Options/Unknown/INumFld:X", false, ""},
        Row{"Components/TZOLcomp:Nothing/CompForm/INumFld:Eta", false, ""},
        Row{"Log", false, ""}}) {
    // Cleared before each row, since a refused path leaves these members as they are and the
    // values of the row before would otherwise be compared.
    m()->LastOpenedFieldForm = nullptr;
    m()->LastOpenedFieldID.clear();
    EXPECT_EQ(m()->OpenFieldByXmlPath(r.path), r.opens) << r.path;
    EXPECT_EQ(m()->LastOpenedFieldID, r.field) << r.path;
    if (r.opens) {
      EXPECT_EQ(m()->LastOpenedFieldForm, static_cast<TFieldForm*>(m()->GenOptions));
      m()->GenOptions->Hide();
    }
  }
  EXPECT_TRUE(m()->OpenFieldByXmlPath("Options/ModelNotes"));
  EXPECT_TRUE(m()->ModelNotesPaneRequested);
}

// A case's table name holds its place in the tree: every operation that
// changes places takes the rows along, without mixing the rows of two cases.
TEST_F(CfgTreeOpsTest, CaseRowsFollowTheirCaseWhenItsPlaceChanges) {
  struct Row {
    const char* name;
    const char* focus;
    std::function<void(TModelform*)> op;
    std::string tables; // each case's table in tree order, with its rows
  };
  const std::vector<Row> rows{
      // B's case A1 and A's case A1 exchange their table names.
      {"move up", "B", [](TModelform* m) { m->MoveUpActionExecute(); },
       "T111_A1=b;T121_A1=a1;T1211_A1X=a1x;T122_A2=a2;"},
      // B's case A1 takes the name of the deleted A1's table: its rows only.
      {"delete", "A",
       [](TModelform* m) {
         zol::QueueDialogAnswer(mrOk);
         m->DeleteConfigExecute();
       },
       "T111_A1=b;"},
      {"move a case down", "A1", [](TModelform* m) { m->MoveDownActionExecute(); },
       "T111_A2=a2;T112_A1=a1;T1121_A1X=a1x;T121_A1=b;"},
      {"insert between", "A",
       [](TModelform* m) { m->InsertChildConfigBeforeChildrenActionExecute(); },
       "T1111_A1=a1;T11111_A1X=a1x;T1112_A2=a2;T121_A1=b;"},
      {"rename", "A2",
       [](TModelform* m) {
         zol::QueueInputText("Climb");
         m->RenameConfCaseActionExecute();
       },
       "T111_A1=a1;T1111_A1X=a1x;T112_CLIMB=a2;T121_A1=b;"},
      {"rename in the tree's name editor", "A2",
       [this](TModelform* m) {
         TProjectTree* tree = m->XmlTree();
         ASSERT_TRUE(tree->EditCell(m, p.Node("A2"), 0));
         tree->EditLink->Editor()->SetText("Climb");
         tree->EndEditNode();
       },
       "T111_A1=a1;T1111_A1X=a1x;T112_CLIMB=a2;T121_A1=b;"},
  };
  // The directory is declared before the data module and so is removed after the module's
  // destruction, when the database file in it is no longer in use.
  zol::test::TempDir tmp;
  TOutputDataModule dm;
  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(tmp.File("small.mxl")));
  // The model outlives the local data module, so its own pointer is kept here and put back at the
  // end. Otherwise the fixture would tear the model down with a pointer to a destroyed object.
  TOutputDataModule* kept = m()->Dmod;
  for (const Row& r : rows) {
    p.OpenText(SmallProject);
    zol::ClearDialogAnswers();
    // B gets a case with the same ID as the one in A. The two then differ in their table names by
    // the index alone, T111_A1 and T121_A1, which is what makes exchanges and reused names
    // possible.
    TXmlNode b1 = El("B").NodeNew("Case");
    b1.SetAttribute("ID", "A1");
    b1.SetAttribute("Mode", "Design");
    m()->RegenerateXmlTree();
    m()->Dmod = &dm;
    // The empty list names no table as used, so whatever the previous row left is dropped. The
    // database itself is shared by all rows.
    dm.DeleteUnusedTables({});
    for (auto [table, rowName] :
         {std::pair{"T111_A1", "a1"}, {"T1111_A1X", "a1x"}, {"T112_A2", "a2"}, {"T121_A1", "b"}}) {
      dm.CreateCaseTable(table);
      // Each table gets one row whose CASENAME tells where it came from. After the operation this
      // shows both lost rows and rows that ended up in the table of another case.
      dm.ZOL_FDConnection.ExecSQL(std::string("INSERT INTO \"") + table +
                                      "\" (POINTTYPE, CASENAME) VALUES (1, ?)",
                                  {std::string(rowName)});
    }
    auto tables = [&] {
      std::string s;
      for (const auto& [element, name] : m()->CaseTables.CaseTableNamesByNode()) {
        s += name + "=";
        // A missing table appears as a name with nothing after the "=", so the comparison reports
        // it as lost rows and no query fails on it.
        if (dm.ZOLtableExists(name)) {
          TDBQuery q(&dm.ZOL_FDConnection);
          q.SQL = "SELECT CASENAME FROM \"" + name + "\" ORDER BY CASENAME";
          q.Open();
          const char* sep = "";
          for (q.First(); !q.Eof(); q.Next(), sep = ",")
            s += sep + q.FieldByName("CASENAME").AsString();
        }
        s += ";";
      }
      return s;
    };
    Focus(r.focus);
    r.op(m());
    EXPECT_EQ(tables(), r.tables) << r.name;
    // The clean-up after a save drops the old names, not the rows.
    m()->CleanUpdateDbaseActionExecute();
    // The second comparison guards against a clean-up that takes a renamed table for an unused one
    // and deletes it together with its rows.
    EXPECT_EQ(tables(), r.tables) << r.name;
    // A focused case writes into its new table.
    if (m()->IsCase()) {
      // Without this the next calculation of the focused case would write its results under the
      // old table name.
      EXPECT_EQ(dm.PrimaryOutputTableName, m()->CaseTables.GetFocusedCaseOutputTableName())
          << r.name;
    }
  }
  m()->Dmod = kept;
}

// ---- one option set, one component ---------------------------------------------------------

TEST_F(CfgTreeOpsTest, OneOptionSetRevertedToOrCopiedIntoTheParent) {
  // The base stores 0.001 and B its own 0.005, so B has an option set that differs from the
  // inherited one. The ASSERT on the element makes sure that there is something to revert.
  Focus("Base");
  m()->IterOptions->Acrcy->SetValue(0.001);
  ASSERT_TRUE(m()->SaveNodeData());
  Focus("B");
  m()->IterOptions->Acrcy->SetValue(0.005);
  ASSERT_TRUE(m()->SaveNodeData());
  ASSERT_TRUE(El("B").FindNode("Options/IterOptions"));
  // Revert: the form shows the parent's value, the node is the shown one and
  // changed, so that the next store drops its own set.
  m()->IterOptions->RevertToParentBtn->Click();
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), 0.001);
  EXPECT_EQ(m()->LastLoadedXmlNode, El("B"));
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("B"));
  EXPECT_TRUE(m()->Modified);
  // The revert itself only changes the form and marks the node. The store then finds B equal to
  // its parent and leaves the set out, since a node keeps just its differences.
  ASSERT_TRUE(m()->SaveNodeData());
  EXPECT_FALSE(El("B").FindNode("Options/IterOptions"));
  // Copy: asked (the parent has another child; headless No), then the
  // parent holds the value and the node's own set is gone.
  m()->IterOptions->Acrcy->SetValue(0.007);
  m()->IterOptions->CopyToParentBtn->Click();
  // A has no value of its own and shows what the base holds, so it serves as a probe: still 0.001
  // after the refused copy, 0.007 after the confirmed one.
  Focus("A");
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), 0.001);
  Focus("B");
  m()->IterOptions->Acrcy->SetValue(0.007);
  ASSERT_TRUE(m()->SaveNodeData());
  zol::QueueDialogAnswer(mrYes);
  m()->IterOptions->CopyToParentBtn->Click();
  EXPECT_FALSE(El("B").FindNode("Options/IterOptions"));
  Focus("A");
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), 0.007);
}

TEST_F(CfgTreeOpsTest, OneComponentCopiedRevertedAndMovedIntoTheChildren) {
  TXmlNode fan = El("A").NodeFindOrCreate("Components").NodeNew("TZOLcomp");
  fan.SetAttribute("ID", "Fan");
  fan.SetAttribute("CompType", "ctModelComp");
  fan.SetAttribute("FormClassName", "TPDGasCompForm");
  TXmlNode eta = fan.NodeNew("CompForm").NodeNew("INumFld");
  eta.SetAttribute("ID", "Eta");
  eta.SetAttribute("ClassName", "TNumFld");
  eta.NodeNew("Value").SetValue("0.8");
  m()->RegenerateXmlTree();
  // The base configuration holds the complete model.
  Focus("Base");
  // Storing the base first writes the complete fan element, including its Eta. The value 0.85 that
  // the revert brings back is the base's, while A's own is 0.8.
  ASSERT_TRUE(m()->SaveNodeData());
  Focus("A");
  ASSERT_DOUBLE_EQ(p.Gas("Fan")->Eta->Value(), 0.8);
  // Revert one component: the parent's values, the node changed.
  m()->SelectZOLcomp(p.Block("Fan"), false);
  m()->RevertComponentToParentActionExecute();
  EXPECT_DOUBLE_EQ(p.Gas("Fan")->Eta->Value(), 0.85);
  EXPECT_EQ(m()->GetFocusedXmlNode(), El("A"));
  EXPECT_TRUE(m()->Modified);
  // Clearing the flag discards the revert: leaving A does not store it, and coming back loads the
  // 0.8 from the document again. The copy below needs this, as A must have a value of its own to
  // hand over.
  m()->Modified = false;
  Focus("B");
  Focus("A");
  // Copy one component into the parent: asked first (headless No).
  m()->SelectZOLcomp(p.Block("Fan"), false);
  m()->CopyComponentToParentActionExecute();
  EXPECT_TRUE(El("A").FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan"));
  zol::QueueDialogAnswer(mrYes);
  m()->CopyComponentToParentActionExecute();
  // The element leaves A because the base now holds the same value. Kept there, it would be a
  // difference that is none.
  EXPECT_FALSE(El("A").FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan"));
  TXmlNode baseFan = El("Base").FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan");
  EXPECT_EQ(
      baseFan.FindNode("CompForm").NodeByAttribute("INumFld", "ID", "Eta").ReadString("Value"),
      "0.8");
  EXPECT_NE(El("Base").ReadString("Log").find(
                " - Changed by Copy component to parent of child Config \"A\" Fan component"),
            std::string::npos);
  // Moving into the children: configuration components never go into cases.
  Focus("Base");
  m()->SelectZOLcomp(p.Block("Fan"), false);
  // Moving puts the complete component into each child configuration and takes it out of the base,
  // so A and B both receive the 0.8 and from now on have independent fans.
  m()->MoveComponentToChildConfigsCasesActionExecute();
  for (const char* id : {"A", "B"}) {
    TXmlNode moved = El(id).FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan");
    ASSERT_TRUE(moved) << id;
    EXPECT_EQ(
        moved.FindNode("CompForm").NodeByAttribute("INumFld", "ID", "Eta").ReadString("Value"),
        "0.8");
    EXPECT_NE(El(id).ReadString("Log").find(" - Changed by Move component Fan from this Config\"s "
                                            "parent"),
              std::string::npos);
  }
  EXPECT_FALSE(El("Base").FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan"));
  Focus("A");
  m()->SelectZOLcomp(p.Block("Fan"), false);
  m()->MoveComponentToChildConfigsCasesActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(),
            "Cannot move a Configuration component into a Case.\r\nMove operation aborted.");
  EXPECT_TRUE(El("A").FindNode("Components").NodeByAttribute("TZOLcomp", "ID", "Fan"));
  // A block the parents lack has no parent to revert to.
  m()->RevertComponentToParentActionExecute();
  EXPECT_EQ(zol::test::MessageTexts().back(), "Component Fan has no parent");
}

// Both actions replace the values in the window and ask first, with Cancel as the headless answer.
// The tripled value makes it visible which of the two states is loaded, without relying on a
// particular default.
TEST_F(CfgTreeOpsTest, RevertingChangesAndResettingOptionSetsAskFirst) {
  Focus("Base");
  ASSERT_TRUE(m()->SaveNodeData());
  Focus("B");
  const double design = m()->IterOptions->Acrcy->Value();
  m()->IterOptions->Acrcy->SetValue(design * 3);
  // The flag is set by hand here, so that there is a change for the revert to take back; after the
  // confirmed revert it has to be cleared.
  m()->Modified = true;
  m()->RevertChangesActionExecute(); // headless Cancel
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), design * 3);
  m()->ResetAllCfgCaseSettingsActionExecute(); // headless Cancel
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), design * 3);
  zol::QueueDialogAnswer(mrOk);
  m()->RevertChangesActionExecute();
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), design);
  EXPECT_FALSE(m()->Modified);
  m()->IterOptions->Acrcy->SetValue(design * 3);
  zol::QueueDialogAnswer(mrOk);
  m()->ResetAllCfgCaseSettingsActionExecute();
  EXPECT_DOUBLE_EQ(m()->IterOptions->Acrcy->Value(), design);
}

TEST_F(CfgTreeOpsTest, EachOperationLeavesTheExpectedDocument) {
  const std::string fan =
      "<Components><TZOLcomp ID=\"Fan\" CompType=\"ctModelComp\" FormClassName=\"TPDGasCompForm\">"
      "<Left>100</Left><Top>50</Top><RotAngle>0</RotAngle></TZOLcomp></Components>";
  const std::string a1 =
      "<Case ID=\"A1\" Mode=\"Design\"><Case ID=\"A1x\" Mode=\"Design\"/></Case>";
  const std::string a2 = "<Case ID=\"A2\" Mode=\"Design\"/>";
  struct Row {
    const char* name;
    const char* focus;
    std::function<void(TModelform*)> op;
    std::string expected;
  };
  // Each text covers only what follows the base's components; the fixed part around it is added in
  // the comparison. Every row starts from a freshly loaded project, so unlike in other tests the
  // rows can be reordered.
  const std::vector<Row> rows{
      {"delete", "A1",
       [](TModelform* m) {
         zol::QueueDialogAnswer(mrOk);
         m->DeleteConfigExecute();
       },
       "<Config ID=\"A\">" + a2 + "</Config><Config ID=\"B\"/>"},
      {"move up", "B", [](TModelform* m) { m->MoveUpActionExecute(); },
       "<Config ID=\"B\"/><Config ID=\"A\">" + a1 + a2 + "</Config>"},
      {"move down", "A1", [](TModelform* m) { m->MoveDownActionExecute(); },
       "<Config ID=\"A\">" + a2 + a1 + "</Config><Config ID=\"B\"/>"},
      {"case to configuration", "A1",
       [](TModelform* m) {
         zol::QueueInputText("Derived");
         m->Case2ConfigActionExecute();
       },
       "<Config ID=\"A\"><Config ID=\"Derived\"><Case ID=\"A1x\" Mode=\"Design\"/></Config>" + a2 +
           "</Config><Config ID=\"B\"/>"},
      {"case to configuration, name cancelled", "A2",
       [](TModelform* m) {
         // Cancelling the name question does not cancel the conversion: A2 becomes a
         // configuration, loses its Mode and keeps its ID.
         zol::QueueInputCancel();
         m->Case2ConfigActionExecute();
       },
       "<Config ID=\"A\">" + a1 + "<Config ID=\"A2\"/></Config><Config ID=\"B\"/>"},
      {"rename", "B",
       [](TModelform* m) {
         zol::QueueInputText("Hot day");
         m->RenameConfCaseActionExecute();
       },
       "<Config ID=\"A\">" + a1 + a2 + "</Config><Config ID=\"Hot_day\"/>"},
      {"add configuration", "Base",
       [](TModelform* m) {
         zol::QueueInputText("C");
         m->AddConfigExecute();
       },
       "<Config ID=\"A\">" + a1 + a2 +
           "</Config><Config ID=\"B\"/><Config ID=\"C\"><Log/></Config>"},
      {"add case", "A", [](TModelform* m) { m->AddCaseExecute(); },
       "<Config ID=\"A\">" + a1 + a2 +
           "<Case ID=\"Case_1\" Mode=\"Select case...\"><Log/></Case></Config><Config ID=\"B\"/>"},
      {"insert a child case", "A1",
       [](TModelform* m) { m->InsertChildCaseBeforeChildrenActionExecute(); },
       "<Config ID=\"A\"><Case ID=\"A1\" Mode=\"Design\"><Case ID=\"Case_1\" Mode=\"Select "
       "case...\"><Log/><Case ID=\"A1x\" Mode=\"Design\"/></Case></Case>" +
           a2 + "</Config><Config ID=\"B\"/>"},
      {"revert keeps the child nodes", "A",
       [](TModelform* m) {
         TXmlNode a = m->GetFocusedXmlNode();
         // Both elements are data of the node and go with the revert, while the two cases stay in
         // their order. An empty Log behind them is the trace of the entry the action wrote.
         a.NodeNew("Notes").SetValue("mine");
         a.NodeNew("Options").NodeNew("GenOptions");
         m->RevertToParentActionExecute();
       },
       "<Config ID=\"A\">" + a1 + a2 + "<Log/></Config><Config ID=\"B\"/>"},
  };
  for (const Row& r : rows) {
    p.OpenText(SmallProject);
    zol::ClearDialogAnswers();
    Focus(r.focus);
    r.op(m());
    EXPECT_EQ(Doc(), "<Project><BaseCfg ID=\"Base\">" + fan + r.expected + "</BaseCfg></Project>")
        << r.name;
  }
}

// The operations that store model data, on a project whose base
// configuration holds the complete model: the document is the one before,
// changed only where the operation says.
TEST_F(CfgTreeOpsTest, EachOperationOnAStoredModelLeavesTheExpectedDocument) {
  struct Row {
    const char* name;
    const char* focus;
    std::function<void(TModelform*)> op;
    // Before -> expected, given the stored fan's element.
    std::function<std::string(const std::string& Before, const std::string& Fan)> expected;
  };
  // Replaces the first occurrence only and works on its own copy of the text. If the text is not
  // found, the failure is reported here and the unchanged string is returned, so the final
  // comparison fails as well but the cause is already named.
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  const std::vector<Row> rows{
      {"copy and paste", "A2",
       [](TModelform* m) {
         m->CopyNodeActionExecute();
         // The copy is taken from A2 and pasted into its parent A, so the source's original parent
         // is the target and neither the environment option nor the question about another place
         // comes into play.
         m->FocusXmlTreeNode(m->XmlTree()->NodeOf(m->GetFocusedXmlNode().Parent()), 0);
         zol::QueueInputText("A2b");
         m->PasteNodeActionExecute();
       },
       [&](const std::string& before, const std::string&) {
         // A2 is the last child of A, so including the closing tag makes the spot unique. The
         // pasted case is stored from the window and therefore has a Log and a Readonly setting of
         // its own, which the bare source lacks.
         return replaced(before, "<Case ID=\"A2\" Mode=\"Design\"/></Config>",
                         "<Case ID=\"A2\" Mode=\"Design\"/><Case ID=\"A2b\" "
                         "Mode=\"Design\"><Log/><Options><GenOptions><INumFld "
                         "ID=\"ReadOnlyCheckFld\" ClassName=\"TCheckFld\" "
                         "NoMND=\"\"><Value>False</Value></INumFld></GenOptions></Options></"
                         "Case></Config>");
       }},
      {"copy to parent", "B",
       [](TModelform* m) {
         zol::QueueDialogAnswer(mrYes);
         m->CopyToParentActionExecute();
       },
       [](const std::string& before, const std::string&) { return before; }},
      {"move a component into the children", "Base",
       [this](TModelform* m) {
         m->SelectZOLcomp(p.Block("Fan"), false);
         m->MoveComponentToChildConfigsCasesActionExecute();
       },
       [&](const std::string& before, const std::string& fan) {
         std::string s = replaced(before, "<Components>" + fan + "</Components>", "<Components/>");
         // The order of the two replacements matters. This one finds the end of A by the empty
         // element of B that follows it, and the next one turns that element into one with
         // content.
         s = replaced(s, "</Config><Config ID=\"B\"/>",
                      "<Components>" + fan + "</Components><Log/></Config><Config ID=\"B\"/>");
         return replaced(s, "<Config ID=\"B\"/>",
                         "<Config ID=\"B\"><Components>" + fan + "</Components><Log/></Config>");
       }},
  };
  for (const Row& r : rows) {
    p.OpenText(SmallProject);
    zol::ClearDialogAnswers();
    Focus("Base");
    // Storing the base writes the full model into the document. The text before the operation is
    // therefore not a constant of the test but is read here, and the expectation is derived from
    // it.
    ASSERT_TRUE(m()->SaveNodeData());
    const std::string before = Doc();
    const size_t from = before.find("<TZOLcomp ID=\"Fan\"");
    const size_t to = before.find("</TZOLcomp>", from);
    ASSERT_NE(to, std::string::npos);
    // The 11 is the length of "</TZOLcomp>", so the closing tag is part of the cut. If the start
    // were not found, the search for the end would begin at npos and fail too, which the ASSERT
    // above catches.
    const std::string fan = before.substr(from, to + 11 - from);
    Focus(r.focus);
    r.op(m());
    EXPECT_EQ(Doc(), r.expected(before, fan)) << r.name;
  }
}
