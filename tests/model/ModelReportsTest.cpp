// The model window's reports: header and security marking, value cells,
// composition lines, the model data report, the states and errors report,
// the operating-point comment and the look-up of global constants.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestComponents.h"
#include "TestSupport.h"
#include "platform/SysUtils.h"
#include "source/model/CfgTree.h"
#include "source/model/ConstExpr.h"
#include "source/model/ModelReports.h"
#include "source/model/ProjectOptions.h"
#include "source/output/OutputOptions.h"

using namespace zol::test;
using Lines = std::vector<std::string>;

namespace {

// Copies the lines into a vector, so that whole reports can be compared in one check and gtest
// prints both sides when they differ.
Lines LinesOf(const TStringList& L) {
  Lines v;
  for (int i = 0; i < L.Count(); ++i)
    v.push_back(L[i]);
  return v;
}

// Title, project file and clock are fixed here, which makes the header the same text on every run.
// AppTitleVersion is a global, so its value is saved when the fixture is built and put back in
// TearDown; otherwise it would leak into other tests.
class ModelReports : public ::testing::Test {
protected:
  TTestModel m;
  DialogScope dialogs;
  std::string savedTitle = AppTitleVersion;

  void SetUp() override {
    m.Model->CreateSubForms();
    m.Model->ProjectFileName = "/projects/demo/Engine.mxl";
    AppTitleVersion = "ZOL 12";
    // 5 March 2024, 9:05
    m.Model->OnReportClock = [] {
      // Gives the time as a fraction of a day, which is added to the date below. The check is an
      // EXPECT because a gtest ASSERT returns without a value and cannot be used in a function
      // that has a result.
      TDateTime t = 0;
      EXPECT_TRUE(TryEncodeTime(9, 5, 7, 0, t));
      return EncodeDate(2024, 3, 5) + t;
    };
    // With auto clear off and append on, reports add to the lines already there; tests that need a
    // replaced report switch auto clear on themselves.
    m.Model->OutpOptions->ReportAutoClear->SetChecked(false);
    m.Model->OutpOptions->ReportAppend->SetChecked(true);
  }
  void TearDown() override { AppTitleVersion = savedTitle; }

  // Caveat and codeword are emptied so that the marking line holds the classification text alone
  // and its width can be worked out from that text.
  void SetMarking(const std::string& Text) {
    m.Model->ProjectOptions->SecClassifComboBoxFld->SetText(Text);
    m.Model->ProjectOptions->SecCaveatComboBoxFld->SetText("");
    m.Model->ProjectOptions->SecCodewordComboBoxFld->SetText("");
  }
  Lines Report() const { return LinesOf(m.Model->ReportLines); }
};

const std::string Dash80(80, '-');
const std::string Rule80(80, '=');

} // namespace

TEST_F(ModelReports, TheHeaderWithMarkingMatchesTheFixture) {
  // Between the two bars there are 78 columns; 30 characters leave 48 blanks, 24 on each side.
  SetMarking("SECRET MARKING OF THIRTY CHARS"); // 30 characters
  // This line must be gone afterwards, which shows that ClearFirst empties the report.
  m.Model->ReportLines.Add("old line");
  m.Model->AddModelReportHeader("MODEL DATA", true);
  const Lines fixture = {
      Dash80,
      "|                        SECRET MARKING OF THIRTY CHARS                        |",
      Dash80,
      "ZOL 12     Engine.mxl                                        9:05  March 5, 2024",
      "MODEL DATA",
      Rule80};
  EXPECT_EQ(Report(), fixture);
  for (const std::string& l : fixture) {
    // The title is written without padding; the other header lines fill exactly 80 columns.
    if (l != "MODEL DATA") {
      EXPECT_EQ(l.size(), 80u) << l;
    }
  }

  // Without a marking there is no block; without ClearFirst the header is added.
  SetMarking("<None>");
  m.Model->AddModelReportHeader("T", false);
  // The six lines of the first header stay, and the second adds three: program line, title and
  // rule. The first added line is therefore at index 6.
  EXPECT_EQ(m.Model->ReportLines.Count(), 6 + 3);
  EXPECT_EQ(m.Model->ReportLines[6].substr(0, 11), "ZOL 12     ");
}

TEST_F(ModelReports, TheMarkingLineIsCentredAndClampsItsPadding) {
  // The padding is 78 minus the text length, with the left half rounded down. "ABC" leaves 75
  // blanks, 37 and 38; 31 characters leave 47, 23 and 24; 78 leave none. For 90 the difference is
  // negative and counts as zero, so the line grows to 92 characters instead of being cut.
  struct Case {
    std::string Text;
    std::string Line;
  } cases[] = {
      {"ABC", "|" + std::string(37, ' ') + "ABC" + std::string(38, ' ') + "|"},
      // An odd length: one blank more on the right.
      {std::string(31, 'M'),
       "|" + std::string(23, ' ') + std::string(31, 'M') + std::string(24, ' ') + "|"},
      {std::string(78, 'L'), "|" + std::string(78, 'L') + "|"},
      // Longer than the line: no padding, the bars stay.
      {std::string(90, 'X'), "|" + std::string(90, 'X') + "|"},
  };
  for (const Case& c : cases) {
    SetMarking(c.Text);
    TStringList lines;
    m.Model->AddReportSecurityMarkingToLines(&lines, true);
    EXPECT_EQ(LinesOf(lines), (Lines{"", Dash80, c.Line, Dash80})) << c.Text.size();
  }
  // A marking that is empty or only blanks writes nothing, not even the empty line that comes
  // before the block otherwise.
  for (const char* blank : {"", "   "}) {
    SetMarking(blank);
    TStringList lines;
    m.Model->AddReportSecurityMarkingToLines(&lines, true);
    EXPECT_EQ(lines.Count(), 0);
  }
}

TEST_F(ModelReports, ValueCellsArePackedTwoToALine) {
  for (int i = 1; i <= 10; ++i)
    m.Model->AddReportValueCell("N" + std::to_string(i), FloatToStr(i * 1.5), "[rpm]");
  const Lines r = Report();
  // Each cell is 40 characters wide, so ten cells fill five lines of 80. Names are padded on the
  // right and values on the left, which keeps the columns in line for N9 and N10 too.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], "N1            =            1.5 [rpm]    "
                  "N2            =              3 [rpm]    ");
  EXPECT_EQ(r[4], "N9            =           13.5 [rpm]    "
                  "N10           =             15 [rpm]    ");

  // A formatted value and a parameter value in its display unit.
  m.Model->ReportLines.Clear();
  // The format rounds 2/3 to 0.667. The pressure is passed in pascal and shown in bar: 101325
  // becomes 1.01325.
  m.Model->AddReportFormattedValue("Ratio", "0.000", "[-]", 2.0 / 3.0);
  m.Model->AddReportParValue("Pamb", ptPress, usSI, 101325);
  EXPECT_EQ(Report(), (Lines{"Ratio         =          0.667 [-]      "
                             "Pamb          =        1.01325 [bar]    "}));
}

// Components post their report section through the same calls as their
// outputs: the report target writes cells and leaves the output array alone.
TEST_F(ModelReports, PostingsToTheReportTargetBecomeValueCells) {
  // The length is taken before the postings and compared at the end; a posting that also reached
  // the output array would change it.
  const int32_t before = m.Model->OutputParameterArray.Length();
  m.Model->AddToOutput(nullptr, otOPreport, "Ratio", 2.0 / 3.0, "0.000", "[-]");
  m.Model->AddToOutput(nullptr, otOPreport, "Pamb", 101325, ptPress, usSI);
  EXPECT_EQ(Report(), (Lines{"Ratio         =          0.667 [-]      "
                             "Pamb          =        1.01325 [bar]    "}));
  m.Model->ReportLines.Clear();
  // This overload takes the station apart from the name and joins the two: "Pt" and "3" give the
  // cell name "Pt3".
  m.Model->AddToOutput(nullptr, otOPreport, "Pt", "3", 101325, ptPress, usSI);
  ASSERT_EQ(Report().size(), 1u);
  EXPECT_EQ(Report()[0].substr(0, 15), "Pt3           =");
  EXPECT_EQ(m.Model->OutputParameterArray.Length(), before);
}

TEST_F(ModelReports, CompositionLinesFollowTheSpeciesSelection) {
  TOutputOptions* o = m.Model->OutpOptions;
  o->GC_FAR->SetChecked(true);
  TStrings* items = o->GCoutputlist->Items();
  for (int g = 0; g < items->Count(); ++g)
    o->GCoutputlist->SetChecked(g, items->Strings(g) == "N2" || items->Strings(g) == "O2");
  // Starts with everything zero, so only the fuel-air ratio and the two species set below have
  // values. Composition is indexed by the species' position in the list, hence the look-up by
  // name.
  TGasconditions gc{};
  gc.FARat = 0.02;
  gc.Composition[items->IndexOf("N2")] = 0.75;
  gc.Composition[items->IndexOf("O2")] = 0.25;
  // Item 0 gives mass percent, so the fractions appear times 100: 0.25 becomes 2.5000E+01.
  o->M_or_V->SetItemIndex(0);
  m.Model->AddCompositionToReportLines("4", gc, usSI);
  const Lines r = Report();
  // The species in gas-model order (O2 before N2), mass percent.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "FAR4          =          0.020 [-]      "
                  "[O2]4         =     2.5000E+01 [m%]     ");
  EXPECT_EQ(r[1], "[N2]4         =     7.5000E+01 [m%]     ");

  // Volume percent of the gas phase: N2 is the lighter, so it gains.
  m.Model->ReportLines.Clear();
  // Without the FAR cell both species fit on one line: O2 in columns 0 to 39, N2 from column 40.
  o->GC_FAR->SetChecked(false);
  o->M_or_V->SetItemIndex(1);
  m.Model->AddCompositionToReportLines("4", gc, usSI);
  ASSERT_EQ(m.Model->ReportLines.Count(), 1);
  const std::string line = m.Model->ReportLines[0];
  // The second cell starts at column 40 and its value takes the 15 characters from column 55. In
  // moles N2 has 0.02679 and O2 0.00781, so N2 makes up 77.4 percent.
  ASSERT_EQ(line.substr(40, 5), "[N2]4");
  // 0.75/28 of 0.75/28 + 0.25/32 moles
  EXPECT_NEAR(StrToFloat(Trim(line.substr(55, 15))), 77.4, 0.05);
}

namespace {

// The positions of the lines that open a component's data (its ID line).
std::vector<std::string> ComponentHeads(const Lines& r) {
  std::vector<std::string> heads;
  // Takes the five characters after "Component: ", which is 11 long. Shorter names come with their
  // padding and longer ones are cut, so "Duct" is expected as "Duct " and "Exhaust" as "Exhau".
  for (const std::string& l : r)
    if (l.rfind("Nr. ", 0) == 0) heads.push_back(l.substr(l.find("Component: ") + 11, 5));
  return heads;
}

} // namespace

TEST_F(ModelReports, TheModelDataReportListsComponentsByNumberEachOnce) {
  TZOLcomp* b = m.Duct("CompB", 3);
  TZOLcomp* a = m.Duct("CompA", 4);
  TZOLcomp* c = m.Duct("CompC", 5);
  // The blocks are made in the order B, A, C but numbered 2, 1, 3, so the report can only match by
  // sorting on the number. CompC has a number too and must be left out because it is deleted.
  m.Form(b)->Nr->SetValue(2);
  m.Form(a)->Nr->SetValue(1);
  m.Form(c)->Nr->SetValue(3);
  c->Deleted = true;
  SetMarking("MARK");
  m.Model->OutpOptions->ReportAutoClear->SetChecked(true);
  m.Model->ModelDataReportClick();
  const Lines first = Report();
  // Stops the test here if the report is too short, since the fixed positions up to index 7 are
  // read next.
  ASSERT_GE(first.size(), 8u);
  // The header without leading empty lines, then an empty line.
  EXPECT_EQ(first[0], Dash80);
  EXPECT_EQ(first[4], "MODEL DATA");
  EXPECT_EQ(first[6], "");
  // The window's flight conditions come before the components, closed by a
  // rule.
  EXPECT_EQ(first[7], "Ambient / Flight conditions");
  // The search starts behind the section's heading, so the rule that closes the header at index 5
  // cannot be taken for this one.
  EXPECT_NE(std::find(first.begin() + 8, first.end(), Rule80), first.end());
  EXPECT_EQ(ComponentHeads(first), (std::vector<std::string>{"CompA", "CompB"}));
  // Each component: two empty lines before, a rule after.
  const auto at = std::find_if(first.begin(), first.end(),
                               [](const std::string& l) { return l.rfind("Nr. ", 0) == 0; });
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ(*(at - 2), "");
  // The marking ends the report, after an empty line.
  EXPECT_EQ(Lines(first.end() - 4, first.end()),
            (Lines{"", Dash80, "|" + std::string(37, ' ') + "MARK" + std::string(37, ' ') + "|",
                   Dash80}));
  EXPECT_EQ(m.Model->ReportFrame1.CaretLine, 0);
  EXPECT_TRUE(m.Model->ReportPaneShown);

  // Auto clear on: the second report replaces the first, at the top.
  m.Model->ModelDataReportClick();
  EXPECT_EQ(Report(), first);
  EXPECT_EQ(m.Model->ReportFrame1.CaretLine, 0);

  // Auto clear off: appended after two empty lines, the editor at the end.
  m.Model->OutpOptions->ReportAutoClear->SetChecked(false);
  m.Model->ModelDataReportClick();
  const Lines both = Report();
  // Both reports in full plus the two empty lines between them.
  ASSERT_EQ(both.size(), 2 * first.size() + 2);
  EXPECT_EQ(both[first.size()], "");
  EXPECT_EQ(both[first.size() + 1], "");
  EXPECT_EQ(Lines(both.begin() + first.size() + 2, both.end()), first);
  // The caret line equals the line count, one past the index of the last line.
  EXPECT_EQ(m.Model->ReportFrame1.CaretLine, static_cast<int32_t>(both.size()));
}

TEST_F(ModelReports, TheModelDataReportFollowsTheCalculationListAfterARun) {
  TZOLcomp* in = m.Inlet("Inlet", 2);
  TZOLcomp* duct = m.Duct("Duct", 3);
  TZOLcomp* out = m.Exhaust("Exhaust");
  m.Connect(in, ltOut1, duct, ltIn1);
  m.Connect(duct, ltOut1, out, ltIn1);
  // The numbers are set against the flow, Exhaust 0, Duct 1 and Inlet 5, yet the report has to
  // come out in flow order, as the prepared list has it.
  m.Form(out)->Nr->SetValue(0);
  m.Form(in)->Nr->SetValue(5);
  m.Form(duct)->Nr->SetValue(1);
  ASSERT_TRUE(m.Model->Check_and_Prepare_Model(cmCheck, true, false));
  // The mode is set by hand in place of a run; no calculation is made, the report only has to find
  // the model in a calculated mode.
  m.Model->CalcMode = cmDesign;
  // Listed twice (as a heat exchanger would be): written once.
  m.Model->CalcList.push_back(in);
  m.Model->ModelDataReportClick();
  EXPECT_EQ(ComponentHeads(Report()), (std::vector<std::string>{"Inlet", "Duct ", "Exhau"}));
}

TEST_F(ModelReports, TheStatesAndErrorsReportNeedsAnInitialisedModel) {
  // Refused while the states are not defined: one dialog, and no line is written to the report.
  m.Model->ShowStatesandErrors();
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Text, "Must Initialize model for States and Errors Report!");
  EXPECT_EQ(dialogs.Log()[0].HelpContext, 81323);
  EXPECT_EQ(m.Model->ReportLines.Count(), 0);

  m.Model->DP_States_and_Errors_Defined = true;
  m.Model->ReportLines.Add("earlier");
  m.Model->OutpOptions->ReportAutoClear->SetChecked(true);
  m.Model->ShowStatesandErrors();
  ASSERT_GE(m.Model->ReportLines.Count(), 1);
  EXPECT_EQ(m.Model->ReportLines[0], "STATES AND ERRORS INFORMATION");
  // Still the one dialog from the refused call, so the second call raised none.
  EXPECT_EQ(dialogs.Log().size(), 1u);
}

TEST_F(ModelReports, ThePointCommentJoinsNodeBaseAndUserText) {
  TOutputOptions* o = m.Model->OutpOptions;
  TXmlDocument doc;
  TXmlNode caseNode = doc.New("Project").NodeNew("Case");
  caseNode.SetAttribute("ID", "C1");
  TXmlTreeNode focused;
  focused.Element = caseNode;
  m.Model->XmlTree()->FocusedNode = &focused;
  // With node indexes off, the node contributes its ID attribute, "C1".
  m.Model->ProjectTreeOptions.ShowNodeIndex = false;
  o->UserSpecCommentStringFld->SetText("x");
  m.Model->OPointComment = "pt";

  struct Case {
    bool Node, User;
    int UserItem;
    std::string Custom, Base, Expected;
  } cases[] = {
      {false, false, 0, "", "pt", "pt"},
      {false, false, 0, "custom", "pt", "custom"},
      {true, true, 0, "", "pt", "C1 - pt - x"},
      {false, true, 0, "", "pt", "pt - x"},
      {false, true, 0, "", "", "x"},
      {true, false, 0, "", "pt", "C1 - pt"},
      {true, false, 0, "", "", "C1"},
      {true, true, 0, "", "", "C1 - x"},
      {false, true, 1, "", "pt", "pt - 2024-03-05 09:05:07"},
      {false, true, -1, "", "pt", "pt"},
  };
  // The parts are joined with " - ", and an empty part takes its separator with it: an empty base
  // with node and user text gives "C1 - x". A custom text takes the place of the base comment.
  // User item 0 adds the typed text, 1 the report clock's date and time, and -1 nothing.
  for (const Case& c : cases) {
    o->CaseNodeNumberToCommentCheckFld->SetChecked(c.Node);
    o->UserdefinedTextToCommentCheckFld->SetChecked(c.User);
    o->UserSpecCommentRadioGrpFld->SetItemIndex(c.UserItem);
    // Set anew for each case, since the rows differ in their base comment.
    m.Model->OPointComment = c.Base;
    EXPECT_EQ(OPointCommentString(*m.Model, c.Custom), c.Expected)
        << c.Node << c.User << c.UserItem << c.Custom << c.Base;
  }
  // With node indexes shown, the node's index text stands for its ID.
  m.Model->ProjectTreeOptions.ShowNodeIndex = true;
  o->CaseNodeNumberToCommentCheckFld->SetChecked(true);
  o->UserdefinedTextToCommentCheckFld->SetChecked(false);
  m.Model->OPointComment = "pt";
  // The expected text is built from the model's own index text, so the check does not depend on
  // how the index is formed; if it is empty, only the base comment remains.
  const std::string index = m.Model->TreeNodeIndexText(&focused);
  EXPECT_EQ(OPointCommentString(*m.Model, ""), index.empty() ? "pt" : index + " - pt");
  // The focused node is a local object, so the tree must let go of it before the test ends.
  m.Model->XmlTree()->FocusedNode = nullptr;
}

TEST_F(ModelReports, GlobalConstantsComeFromTheFirstConstantComponentOnTheCanvas) {
  // An arbitrary start value: a look-up that fails must return false and leave the variable as it
  // was.
  double v = -7;
  EXPECT_FALSE(m.Model->GetGlobalConstantValue("K", v));
  EXPECT_EQ(v, -7);

  // Builds a constant component as the canvas would hold it, with its form attached and one
  // constant in row 1 of the grid. The order of the calls is the order on the canvas, which
  // decides between equal names.
  auto add = [&](const std::string& name, const std::string& expr) {
    auto* b = new TZOLcomp(m.Model);
    b->SetParent(m.Model->ModelBox);
    auto* f = static_cast<TConstExprForm*>(CreateByClassName("TConstExprForm", b));
    b->Compform = f;
    f->AfterLoad();
    f->ConstExprNumGrid->SetCells(ceName, 1, name);
    f->ConstExprNumGrid->SetCells(ceExpression, 1, expr);
    return b;
  };
  add("K", "2");
  TZOLcomp* second = add("K", "3");
  add("L", "4");
  // The lower-case name finds "K", so case does not matter, and the first of the two components
  // named K gives 2. "L" is found although the components before it lack it, so the search goes on
  // past them.
  ASSERT_TRUE(m.Model->GetGlobalConstantValue("k", v));
  EXPECT_EQ(v, 2);
  ASSERT_TRUE(m.Model->GetGlobalConstantValue("L", v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(m.Model->GetGlobalConstantValue("M", v));
  // Still the 4 of the last successful look-up.
  EXPECT_EQ(v, 4);
  // Placed first on the canvas, the other component wins.
  second->SendToBack();
  ASSERT_TRUE(m.Model->GetGlobalConstantValue("K", v));
  EXPECT_EQ(v, 3);
}
