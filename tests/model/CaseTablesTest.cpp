// The case output tables against a real embedded database in a private
// folder: table names of the tree's cases, the rows that design points,
// steady states, series and transients write (point type, comment, case
// name, time, output columns), curve breaks, output times, columns added
// for new outputs, names the database cannot hold, and a database that is
// missing or refuses writes.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "platform/Docking.h"
#include "platform/Files.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/controls/CaseCtrlForm.h"
#include "source/model/CfgTree.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "tests/common/CaseCtrlTestComps.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"
#include "vcl/NumFlds.h"

using namespace zol::test;

namespace {

// Posts the outputs a test gives it, in display units with their own format.
class TTableSource : public TTestComp {
public:
  ZOL_CLASS(TTableSource)
  using TTestComp::TTestComp;
  // The fixture starts this list with N1 and Thrust. Tests replace or extend it between
  // calculations, which is how an output appears that the case table has no column for yet.
  std::vector<std::pair<std::string, double>> Values;
  // Called with every output of the point (a case control arms a break so).
  std::function<void()> OnOutput;
  // The hook runs after the base class has posted and before this component adds its own values.
  // Whatever it changes in the model is therefore in place before the row of the same point is
  // written, which the break test relies on.
  void OutputDataTo(TOutputTarget OutPutTarget) override {
    TTestComp::OutputDataTo(OutPutTarget);
    if (OnOutput) OnOutput();
    for (const auto& [name, value] : Values)
      Model()->AddToOutput(this, OutPutTarget, name, value, "0.000000", "-");
  }
};
ZOL_REGISTER_CLASS(TTableSource, TTestComp)

struct TRow {
  // The point type as stored. The sequences compared below use the bare numbers: 0 is a design
  // point, 1 an off-design point and 3 a break.
  int64_t Type;
  std::string Comment, CaseName;
  double Time;
};

// A calculation started on the test model reaches RunOutput, whose two callbacks hand the point to
// CaseTables, which writes it through dm. The tests then read the rows back with queries of their
// own, so they check what is stored and not what the model believes it stored.
class CaseTables : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal check, because without an open database the tests would have nothing to read back.
    ASSERT_TRUE(dm.OpenOrCreateProjectDbase(tmp.File("engine.mxl")));
    m->Dmod = &dm;
    // The runs model records its points; here they go to the tables.
    m->RunOutput.SaveOperatingPointResults = [this](bool Confirm, const std::string& Comment,
                                                    TCalcMode Mode) {
      m->CaseTables.SaveOperatingPointResults(Confirm, Comment, Mode);
    };
    // The result has to be passed on: tests call this callback directly and check what it returns.
    m->RunOutput.WriteCaseTablePoint = [this](const std::string& Comment, TCalcMode Mode,
                                              bool Force) {
      return m->CaseTables.WriteCaseTablePoint(Comment, Mode, Force);
    };
    src = static_cast<TTableSource*>(t.Add<TTableSource>("Src", {}, ctNoLink)->Compform);
    src->Values = {{"N1", 1.5}, {"Thrust", 2.5}};
  }
  // Detaches the model from dm before any member is destroyed, so that the model holds no pointer
  // to the database module while it is being taken down.
  void TearDown() override { m->Dmod = nullptr; }

  // Reads the fixed columns only; output columns are read with Value. The fields are taken by
  // position, so the order in the SELECT and the indexes below must change together. Sorting by ID
  // gives the order of writing, as the generator hands out rising numbers.
  std::vector<TRow> Rows(const std::string& Table) {
    TDBQuery q(&dm.ZOL_FDConnection);
    q.SQL = "SELECT POINTTYPE, \"COMMENT\", CASENAME, POINTTIME FROM " + QuotedIdent(Table) +
            " ORDER BY ID";
    q.Open();
    std::vector<TRow> r;
    for (q.First(); !q.Eof(); q.Next())
      r.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                   q.Fields(3).AsFloat()});
    return r;
  }
  // Lets a test compare the whole sequence at once. For example 0, 3, 1 means a design point, then
  // a break, then an off-design point.
  std::vector<int64_t> Types(const std::string& Table) {
    std::vector<int64_t> r;
    for (const TRow& row : Rows(Table))
      r.push_back(row.Type);
    return r;
  }
  // RowNr is the position in ID order, counted from 0, and not an ID. The result is a variant, so
  // std::get<double> throws when the field is NULL or holds another type, and index 0 stands for
  // NULL.
  TDBValue Value(const std::string& Table, const std::string& Column, int64_t RowNr) {
    TDBQuery q(&dm.ZOL_FDConnection);
    q.SQL = "SELECT " + QuotedIdent(Column) + " FROM " + QuotedIdent(Table) + " ORDER BY ID";
    q.Open();
    return q.Row(static_cast<int>(RowNr))[0];
  }
  // Sets the time grid for series and transients alike. The series tests pass 1e20 as End, so that
  // the rows of their control end the run: with rows 1, 2, 3 and Start and Step of 1 the points
  // lie at times 1, 2 and 3.
  void SeriesOptions(double Start, double Step, double End, double Output) {
    TTransoptions* o = m->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(Start);
    o->dtdef->SetValue(Step);
    o->Tmax->SetValue(End);
    o->dtoutput->SetValue(Output);
  }
  TOutputOptions& Opts() { return *m->OutpOptions; }
  // The table of the runs model's one case ("1.1 Case").
  static constexpr const char* Table = "T11_CASE";

  // The order of these members matters, since they are destroyed from the last to the first: the
  // model in t goes before dm, and dm goes before the folder that holds its database file.
  zol::test::TempDir tmp;
  DialogScope dialogs;
  TOutputDataModule dm;
  TRunsTestModel t;
  // Borrowed from t. It must stay declared after t, because its initialiser reads t.Model.
  TModelform* m = t.Model;
  // Set in SetUp to the component that t created; the fixture does not delete it.
  TTableSource* src = nullptr;
};

// ---- names -----------------------------------------------------------------------------

TEST_F(CaseTables, CaseNodesNameTheirTablesAndTheQueryLists) {
  // Cases and configurations share one count below their parent. Cruise is 1.1, Take-off 2 is 1.2
  // and the configuration is 1.3, which makes its case 1.3.1 and gives the prefix T131.
  m->ProjectXmlDoc.ReadFromString(
      "<Project><BaseCfg ID=\"Base\"><Case ID=\"Cruise\"/><Case ID=\"Take-off 2\"/>"
      "<Config ID=\"Hot\"><Case ID=\"A very long case name\"/></Config></BaseCfg></Project>");
  m->RegenerateXmlTree();
  TProjectTree* tree = m->XmlTree();
  TXmlNode base = m->ProjectXmlDoc.Root().NodeByName("BaseCfg");
  TXmlTreeNode* cruise = tree->NodeOf(base.NodeByAttribute("Case", "ID", "Cruise"));
  TXmlTreeNode* takeoff = tree->NodeOf(base.NodeByAttribute("Case", "ID", "Take-off 2"));
  TXmlTreeNode* hot = tree->NodeOf(base.NodeByName("Config").NodeByName("Case"));
  ASSERT_TRUE(cruise && takeoff && hot);
  TModelform::TCaseTables& c = m->CaseTables;

  EXPECT_EQ(c.CaseTableNameOfNode(takeoff), "T12_TAKEOFF2");
  EXPECT_EQ(c.CaseNameOfNode(takeoff), "1.2 Take-off 2");
  // The prefix T131_ takes 5 of the 20 characters, so 15 remain for the name and the final ME is
  // lost.
  EXPECT_EQ(c.CaseTableNameOfNode(hot), "T131_AVERYLONGCASENA"); // 20 characters
  // With false the list holds the tables of all cases in tree order, whatever is focused or
  // checked.
  EXPECT_EQ(c.GetCaseTableNamesForSQL(false),
            (std::vector<std::string>{"T11_CRUISE", "T12_TAKEOFF2", "T131_AVERYLONGCASENA"}));

  tree->FocusedNode = takeoff;
  cruise->Checked = true;
  hot->Checked = false;
  EXPECT_EQ(c.GetFocusedCaseOutputTableName(), "T12_TAKEOFF2");
  // With true the focused case comes first, although it stands after Cruise in the tree, and the
  // checked case follows. The case unchecked above stays out.
  EXPECT_EQ(c.GetCaseTableNamesForSQL(true),
            (std::vector<std::string>{"T12_TAKEOFF2", "T11_CRUISE"}));
  // For a case directly below the base configuration the name is the fixed text RefModel, not the
  // ID "Base" from the XML. A case in a nested configuration gives that configuration's ID, as
  // checked further down.
  EXPECT_EQ(c.ConfigName(), "RefModel");
  EXPECT_EQ(c.CaseIDforOutput(), "RefModel : Take-off 2");

  tree->FocusedNode = hot;
  EXPECT_EQ(c.ConfigName(), "Hot");
  EXPECT_EQ(c.CaseName(), "A very long case name");

  // The focus is now on a configuration and not on a case. The list is then empty even though
  // Cruise was checked above, so checked cases count only together with a focused case.
  tree->FocusedNode = tree->NodeOf(base);
  EXPECT_TRUE(c.GetCaseTableNamesForSQL(true).empty());
  EXPECT_EQ(c.CaseName(), "");
  EXPECT_EQ(c.ConfigName(), "RefModel");
}

TEST_F(CaseTables, TableNamesKeepAsciiLettersDigitsAndUnderscoresInCapitals) {
  // The number in each expected name comes from the entry's place in this list, so a new entry
  // belongs at the end or the later names have to be renumbered. The last one shows the cut: T15_
  // takes 4 characters, which leaves 16 of the 24 letters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Böe_9x", "T11_BE_9X"}, // a letter outside ASCII is dropped, not mangled
      {"a.b c-d", "T12_ABCD"}, // dots, blanks and dashes too
      {"___", "T13____"},
      {"", "T14_"},
      {"zzzzzzzzzzzzzzzzzzzzzzzz", "T15_ZZZZZZZZZZZZZZZZ"}, // cut to 20
  };
  std::string xml = "<Project><BaseCfg ID=\"Base\">";
  for (const auto& c : cases)
    xml += "<Case ID=\"" + c.first + "\"/>";
  // The configuration follows the five cases and becomes 1.6, so its second case is 1.6.2. The
  // table name drops the dots, which gives T162_E.
  xml += "<Config ID=\"C\"><Case ID=\"x\"/><Case ID=\"e\"/></Config>";
  m->ProjectXmlDoc.ReadFromString(xml + "</BaseCfg></Project>");
  m->RegenerateXmlTree();
  TXmlNode base = m->ProjectXmlDoc.Root().NodeByName("BaseCfg");
  for (const auto& [id, name] : cases) {
    TXmlTreeNode* n = m->XmlTree()->NodeOf(base.NodeByAttribute("Case", "ID", id));
    ASSERT_TRUE(n) << id;
    EXPECT_EQ(m->CaseTables.CaseTableNameOfNode(n), name) << id;
    // The same rule for a name that is not cut.
    EXPECT_EQ(m->CaseTables.UncutCaseTableName(n, id).substr(0, 20), name) << id;
  }
  TXmlTreeNode* inConfig =
      m->XmlTree()->NodeOf(base.NodeByName("Config").NodeByAttribute("Case", "ID", "e"));
  ASSERT_TRUE(inConfig);
  EXPECT_EQ(m->CaseTables.CaseTableNameOfNode(inConfig), "T162_E");
  EXPECT_EQ(m->CaseTables.CaseNameOfNode(inConfig), "1.6.2 e");
}

TEST_F(CaseTables, CasesWhoseTableNamesCollideWriteNothingAndSaySo) {
  // Case 1.1.1 (in configuration 1.1) and case 1.11 both give T111_X.
  std::string xml = "<Project><BaseCfg ID=\"Base\"><Config ID=\"C\"><Case ID=\"X\" "
                    "Mode=\"Design\"/></Config>";
  // Nine fillers take the numbers 1.2 to 1.10, so the X added after them becomes 1.11. Without its
  // dot that reads 111, the same as 1.1.1.
  for (int i = 2; i <= 10; ++i)
    xml += "<Case ID=\"Y" + std::to_string(i) + "\"/>";
  xml += "<Case ID=\"X\" Mode=\"Design\"/></BaseCfg></Project>";
  m->ProjectXmlDoc.ReadFromString(xml);
  m->RegenerateXmlTree();
  TProjectTree* tree = m->XmlTree();
  TXmlNode base = m->ProjectXmlDoc.Root().NodeByName("BaseCfg");
  TXmlTreeNode* a = tree->NodeOf(base.NodeByName("Config").NodeByName("Case"));
  TXmlTreeNode* b = tree->NodeOf(base.NodeByAttribute("Case", "ID", "X"));
  ASSERT_EQ(m->CaseTables.CaseTableNameOfNode(a), m->CaseTables.CaseTableNameOfNode(b));
  tree->FocusedNode = a;

  // The calculation itself succeeds. Only the storing is withheld, so that the points of two cases
  // cannot mix in one table.
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  EXPECT_TRUE(dm.ZOL_FDConnection.GetTableNames().empty());
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("would share the output table T111_X"), std::string::npos)
      << texts.back();

  // The verdict holds for the tree as it was: a row asked for after the
  // other case's rename (no run's set-up between), or after the tree was
  // built again with the names colliding, finds what the tree says now.
  const size_t said = texts.size();
  // With the new ID the other case's table would be T111_Z, so T111_X belongs to the focused case
  // alone and the next row is stored.
  ASSERT_TRUE(m->RenameTreeNode(b, "Z"));
  ASSERT_TRUE(m->RunOutput.WriteCaseTablePoint("", cmDesign, true));
  EXPECT_EQ(dm.ZOL_FDConnection.GetTableNames(), std::vector<std::string>{"T111_X"});
  EXPECT_EQ(Rows("T111_X").size(), 1u);
  ASSERT_TRUE(m->RenameTreeNode(b, "X"));
  m->RegenerateXmlTree();
  // The tree has been built again, so the node to focus is looked up anew instead of using the
  // pointer taken before.
  tree->FocusedNode = tree->NodeOf(base.NodeByName("Config").NodeByName("Case"));
  // The call returns true although the collision is back and no row is added. A true result
  // therefore does not prove that a row was stored.
  ASSERT_TRUE(m->RunOutput.WriteCaseTablePoint("", cmDesign, true));
  EXPECT_EQ(Rows("T111_X").size(), 1u);
  // Exactly one more message: the collision is reported again for the rebuilt tree, and the
  // successful write in between added none.
  EXPECT_EQ(MessageTexts().size(), said + 1);
}

// ---- rows of the runs --------------------------------------------------------------------

TEST_F(CaseTables, DesignPointAndSteadyStateRowsCarryTheirTypeCommentCaseAndOutputs) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  t.FocusCase(ctpSteadyState);
  Opts().StStComment->SetChecked(true);
  ASSERT_TRUE(m->CalcSteadyState(false, true));

  const std::vector<TRow> rows = Rows(Table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Type, ptDesignPoint);
  // rfind with start position 0 tests for a prefix only, so the stored comment may go on after
  // these words.
  EXPECT_EQ(rows[0].Comment.rfind("Design Point", 0), 0u) << rows[0].Comment;
  EXPECT_EQ(rows[0].CaseName, "1.1 Case");
  EXPECT_EQ(rows[1].Type, ptOffDesign);
  EXPECT_EQ(rows[1].Comment, "Steady State"); // the runs passed no comment
  EXPECT_EQ(std::get<double>(Value(Table, "N1", 0)), 1.5);
  EXPECT_EQ(std::get<double>(Value(Table, "Thrust", 1)), 2.5);
  // IDs from the generator, 10 apart.
  TDBQuery q(&dm.ZOL_FDConnection);
  q.SQL = std::string("SELECT ID FROM ") + Table + " ORDER BY ID";
  q.Open();
  EXPECT_EQ(q.Row(1)[0], TDBValue(std::get<int64_t>(q.Row(0)[0]) + 10));
}

TEST_F(CaseTables, TheRowCommentCarriesTheCaseNodeWhenTheOptionsAskForIt) {
  Opts().CaseNodeNumberToCommentCheckFld->SetChecked(true);
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  const std::vector<TRow> rows = Rows(Table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Comment.rfind("1.1 - Design Point", 0), 0u) << rows[0].Comment;
}

TEST_F(CaseTables, TheConfirmationQuestionsDecideWhetherAPointIsStored) {
  // One line of the table below. An empty question means that no dialog may appear, and rows is
  // the number of points the table must hold afterwards.
  struct Case {
    const char* name;
    TCalcMode mode;
    TCaseType caseType;
    bool confirmOption;
    int answer; // 0: none queued (headless default)
    const char* question;
    size_t rows;
  };
  for (const Case& c :
       {Case{"steady state, option off: not asked", cmSteadyState, ctpSteadyState, false, 0, "", 1},
        Case{"steady state, asked, No", cmSteadyState, ctpSteadyState, true, mrNo,
             "Save Steady-State results ?", 0},
        Case{"steady state, asked, Yes", cmSteadyState, ctpSteadyState, true, mrYes,
             "Save Steady-State results ?", 1},
        Case{"design case, option off: not asked", cmDesign, ctpDesign, false, 0, "", 1},
        Case{"design case, asked, No", cmDesign, ctpDesign, true, mrNo,
             "Save Design point results ?", 0},
        Case{"design point of a transient case, option off", cmDesign, ctpTransient, false, 0, "",
             1},
        Case{"design point of a design series case is always asked", cmDesign, ctpDesSeries, false,
             mrNo, "Save Design point results ?", 0},
        Case{"another mode is never stored with confirmation", cmStStSeries, ctpStStSeries, false,
             0, "", 0}}) {
    SCOPED_TRACE(c.name);
    // Deleting the table and setting it up again gives each line an empty one. Otherwise the
    // points stored by earlier lines would be counted too.
    dm.DeleteTable(Table);
    t.FocusCase(c.caseType);
    m->CaseTables.SetupCaseTable(true);
    // All three options get the same value. A line that is asked with the options off, such as the
    // design point of a design series case, thus shows that there the kind of case decides and not
    // an option.
    Opts().SSTabOutConfirm->SetChecked(c.confirmOption);
    Opts().DPTableOutConfirm->SetChecked(c.confirmOption);
    Opts().InitDPTableOutConfirm->SetChecked(c.confirmOption);
    zol::ClearDialogLog();
    if (c.answer) zol::QueueDialogAnswer(c.answer);
    m->CaseTables.SaveOperatingPointResults(true, "P", c.mode);
    const std::vector<std::string> texts = MessageTexts();
    // Having no message counts as an empty text, so the lines without a question also check that
    // nothing was asked.
    EXPECT_EQ(texts.empty() ? "" : texts[0], c.question);
    EXPECT_EQ(Rows(Table).size(), c.rows);
  }
}

TEST_F(CaseTables, SeriesPointsFollowAnAutoBreakAndCarryTheSeriesComment) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  // This option makes a series begin with a break row. The series tests that leave it alone expect
  // none there.
  Opts().StartSeriesAddCheckFld->SetChecked(true);
  Opts().StStSeriesComment->SetChecked(true);
  t.FocusCase(ctpStStSeries);
  m->RunSimulationExecute(false, false, false, false);

  const std::vector<TRow> rows = Rows(Table);
  // One design point, one break and three series points. Row i of the series therefore carries
  // time i - 1: rows 2, 3 and 4 lie at times 1, 2 and 3.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].Type, ptDesignPoint);
  EXPECT_EQ(rows[1].Type, ptBreak);
  EXPECT_EQ(rows[1].Comment, "<auto-break>");
  EXPECT_TRUE(Value(Table, "IDCURVE", 1).index() == 0); // NULL
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(rows[i].Type, ptOffDesign);
    EXPECT_EQ(rows[i].Comment, "St.St. Series");
    EXPECT_NEAR(rows[i].Time, i - 1, 1e-6);
  }

  // A second series into a table whose last row is an ordinary point gets a
  // break again; one whose last comment says "break" does not.
  dm.qryCase.Append();
  dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptOffDesign);
  TOutputDataModule::WriteTextField(dm.qryCase, "COMMENT", "user break here");
  dm.qryCase.Post();
  m->RunSimulationExecute(false, false, false, false);
  // Nine rows: the five of the first series, the one added by hand and three new points. No second
  // 3 appears among them.
  EXPECT_EQ(Types(Table), (std::vector<int64_t>{0, 3, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(CaseTables, ADesignSeriesStoresItsWholePointsAsDesignPoints) {
  TRunsCaseCtrl* cc = t.AddCaseControl("CaseCtrl");
  cc->SetRows({1, 2, 3});
  // With two intervals set the table still receives three rows only, at the whole times 1, 2 and
  // 3, each numbered in its comment.
  cc->NpointIntervalsNumFld->SetValue(2);
  t.FocusCase(ctpDesSeries);
  m->RunSimulationExecute(false, false, false, false);
  const std::vector<TRow> rows = Rows(Table);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].Type, ptDesignPoint);
    EXPECT_NEAR(rows[i].Time, i + 1, 1e-6);
    EXPECT_EQ(rows[i].Comment.rfind("DP Sweep " + std::to_string(i + 1), 0), 0u) << rows[i].Comment;
  }
}

TEST_F(CaseTables, ANewCaseKeepsAnOldTableOfItsNameUnlessTheUserSaysOtherwise) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // While this flag is set, preparing the tables asks what to do with an existing table of the
  // same name.
  m->Busy_adding_new_Case = true;
  m->CaseTables.SetupCaseTable(true); // headless: Cancel, the table is kept
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts().back().find("Output table T11_CASE already exists"), std::string::npos);
  EXPECT_EQ(Rows(Table).size(), 1u);
  zol::QueueDialogAnswer(mrOk);
  m->CaseTables.SetupCaseTable(true);
  EXPECT_TRUE(Rows(Table).empty());
  m->Busy_adding_new_Case = false;
}

TEST_F(CaseTables, ACaseControlBreakRowPutsABreakBeforeTheNextPoint) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  t.FocusCase(ctpStStSeries);
  // A flag left from before the run is dropped when the run prepares the
  // tables; one armed during the run (as a case control does at a checked
  // row) puts a break before the next row written, once.
  m->AutoBreakPending = true;
  // Keeps the hook from arming the flag a second time when outputs are posted again at time 2. The
  // exact comparison works because steps of 1 from a start of 1 reach 2 without rounding.
  bool armed = false;
  src->OnOutput = [&] {
    if (!armed && m->TransTime == 2) armed = m->AutoBreakPending = true;
  };
  m->RunSimulationExecute(false, false, false, false);
  // The design point, the point at time 1, the break, and then the points at times 2 and 3. The
  // break stands before the very point during whose output it was armed.
  EXPECT_EQ(Types(Table), (std::vector<int64_t>{0, 1, 3, 1, 1}));
  EXPECT_FALSE(m->AutoBreakPending);
}

TEST_F(CaseTables, ABreakThatACaseControlArmedIsTakenOverByTheNextRow) {
  t.FocusCase(ctpStStSeries);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  auto* cc = AddUnlinkedForm<TManualCaseCtrlForm>(m, "CaseCtrl");
  // The model looks for case controls in the calculation list, so the form's block has to be put
  // there by hand.
  m->CalcList.insert(m->CalcList.begin(), cc->Block());
  // This is the control's own flag and not the model's flag of the same name. Writing the next row
  // must take it over and clear it.
  cc->AutoBreakPending = true;
  // No run is started here, so the state of a running series is set by hand. With FirstSeriesPoint
  // false the rows do not count as the start of a series.
  m->CalcMode = cmStStSeries;
  m->FirstSeriesPoint = false;
  EXPECT_TRUE(m->CaseTables.WriteCaseTablePoint("", cmStStSeries, true));
  EXPECT_FALSE(cc->AutoBreakPending);
  EXPECT_TRUE(m->CaseTables.WriteCaseTablePoint("", cmStStSeries, true));
  // One break for two rows: the first write used up the flag, so the second row follows directly.
  EXPECT_EQ(Types(Table), (std::vector<int64_t>{0, 3, 1, 1}));
}

TEST_F(CaseTables, ACaseControlPutInAnothersPlaceIsHeardToo) {
  // Rows of a run take the case controls of the calculation list as it is
  // at that row, also when another control has taken the same place.
  t.FocusCase(ctpStStSeries);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  auto* first = AddUnlinkedForm<TManualCaseCtrlForm>(m, "CaseCtrl1");
  auto* second = AddUnlinkedForm<TManualCaseCtrlForm>(m, "CaseCtrl2");
  m->CalcList.insert(m->CalcList.begin(), first->Block());
  m->CalcMode = cmStStSeries;
  m->FirstSeriesPoint = false;
  EXPECT_TRUE(m->CaseTables.WriteCaseTablePoint("", cmStStSeries, true));
  // The list keeps its length and only its first entry changes. A check that compared just the
  // size of the list would miss the swap and go on asking the first control.
  m->CalcList.front() = second->Block();
  second->AutoBreakPending = true;
  EXPECT_TRUE(m->CaseTables.WriteCaseTablePoint("", cmStStSeries, true));
  EXPECT_FALSE(second->AutoBreakPending);
  EXPECT_EQ(Types(Table), (std::vector<int64_t>{0, 1, 3, 1}));
}

TEST_F(CaseTables, TransientRowsAreWrittenAtTheOutputTimesOnly) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // The transient steps by 0.25 but puts out at intervals of 1, so of the steps up to time 2 only
  // those at 1 and 2 give rows.
  SeriesOptions(0, 0.25, 2, 1);
  Opts().TransientComment->SetChecked(true);
  t.FocusCase(ctpTransient);
  m->RunSimulationExecute(false, false, true, false); // stabilised start

  const std::vector<TRow> rows = Rows(Table);
  // The design point, the stabilised steady state at time 0 and two transient points.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].Type, ptOffDesign);
  EXPECT_EQ(rows[1].Comment, "St.St. Stabilized");
  EXPECT_NEAR(rows[1].Time, 0, 1e-9);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(rows[i].Type, ptTransient);
    EXPECT_EQ(rows[i].Comment, "Transient");
    EXPECT_NEAR(rows[i].Time, i - 1, 1e-6);
  }
}

TEST_F(CaseTables, IsOutputTimeOnTheGridAfterTheIntervalAndDuringReducedSteps) {
  // With a start time of 0 the output grid lies at 0, 1, 2 and so on. The line at 2.0000001 is due
  // for that reason, although only 0.3 has passed since the last output at 1.7.
  m->TransOptions->dtoutput->SetValue(1);
  // How long after a reduced step started the extra outputs go on. For a start at 1.4 that is
  // until 1.9, so 1.55 is due; for a start at 1.3 it is until 1.8, so 1.949 is not.
  m->IterOptions->HalvedTimestepmaintaintime->SetValue(0.5);
  struct Case {
    double time, prev, dt, newStepStart;
    bool adapted, expected;
  };
  // A previous time of -1e20 stands for no output yet, and a step start of -1e12 keeps the
  // reduced-step period far in the past.
  for (const Case& c : {
           Case{0, -1e20, 0.1, -1e12, false, true},       // the first point
           Case{1, 0, 0.1, -1e12, false, true},           // the interval passed
           Case{0.5, 0, 0.1, -1e12, false, false},        // between
           Case{0, 0, 0.1, -1e12, false, false},          // nothing new
           Case{2.0000001, 1.7, 0.1, -1e12, false, true}, // on the grid
           Case{1.55, 1, 0.05, 1.4, true, true},          // within the reduced-step period
           Case{1.55, 1, 0.05, 1.4, false, false},
           Case{1.95 - 0.001, 1, 0.05, 1.3, true, false}, // beyond it
       }) {
    // IsOutputTime takes no arguments and reads the model's state. All of these values are set in
    // each pass, so that nothing carries over from the line before.
    m->TransTime = c.time;
    m->PrevOutPutTime = c.prev;
    m->dt = c.dt;
    m->StartTime = 0;
    m->t_newtimestepstart = c.newStepStart;
    m->TransOptions->ShowDecreasedTimeSteps->SetChecked(c.adapted);
    EXPECT_EQ(m->CaseTables.IsOutputTime(), c.expected) << "time " << c.time;
  }
}

// ---- columns -------------------------------------------------------------------------------

TEST_F(CaseTables, APointWithANewOutputIsWrittenOnceAfterItsColumnExists) {
  t.FocusCase(ctpSteadyState);
  // The table is set up before the new output is added to the source, so its column is certain to
  // be missing when the point is written.
  m->CaseTables.SetupCaseTable(true);
  src->Values.push_back({"Late", 7.0});
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // A single row shows that adding the column and writing the point again leaves no second copy
  // behind.
  ASSERT_EQ(Rows(Table).size(), 1u);
  EXPECT_EQ(std::get<double>(Value(Table, "Late", 0)), 7.0);
  EXPECT_FALSE(m->CaseTables.FieldsNotFound());

  // A series meeting a new output keeps going, its point written once.
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  t.FocusCase(ctpStStSeries);
  // The same order again for the series: table first, new output second. The series then meets the
  // missing column at its first point.
  m->CaseTables.SetupCaseTable(true);
  src->Values.push_back({"Later", 8.0});
  m->RunSimulationExecute(false, false, false, false);
  EXPECT_EQ(Types(Table), (std::vector<int64_t>{0, 1, 1, 1}));
  EXPECT_EQ(std::get<double>(Value(Table, "Later", 1)), 8.0);
}

TEST_F(CaseTables, UpdatingTheTablesAddsColumnsAndDropsNone) {
  t.FocusCase(ctpSteadyState);
  src->Values = {{"Old", 1}};
  // No calculation runs in this test, so the array of outputs is refreshed by hand after each
  // change of the source. Without that the table functions would still see the earlier outputs.
  m->UpdateOutputParameterArray();
  m->CaseTables.SetupCaseTable(true);
  src->Values = {{"New", 2}};
  m->UpdateOutputParameterArray();
  EXPECT_TRUE(m->CaseTables.UpdateOutputTables(true)); // headless: Yes
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Define New Tables Now?"});
  const std::vector<std::string> cols = dm.OutputColumnsOf(Table);
  EXPECT_NE(std::find(cols.begin(), cols.end(), "Old"), cols.end());
  EXPECT_NE(std::find(cols.begin(), cols.end(), "New"), cols.end());

  zol::QueueDialogAnswer(mrNo);
  src->Values = {{"Newer", 3}};
  m->UpdateOutputParameterArray();
  EXPECT_FALSE(m->CaseTables.UpdateOutputTables(true));
  // After the answer No the column for "Newer" is not added, so the number of columns is the same
  // as before.
  EXPECT_EQ(dm.OutputColumnsOf(Table).size(), cols.size());
}

TEST_F(CaseTables, AQuotedOrOverlongOutputNameBreaksNoStatement) {
  const std::string longName(40, 'X');
  // The first name contains a double and a single quote, which would end a quoted name or a text
  // early if they went into a statement unescaped. The plain N1 comes last to show that the
  // outputs after a refused name are still stored.
  src->Values = {{"Comp\"1'.Pt", 4}, {longName, 5}, {"N1", 6}};
  std::vector<std::string> warnings;
  dm.OnLogWarning = [&warnings](const std::string& Msg) { warnings.push_back(Msg); };
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // Only the overlong name causes a warning; the one with quotes is stored like any other.
  EXPECT_EQ(warnings.size(), 1u); // once per name and run
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  EXPECT_EQ(Rows(Table).size(), 2u);
  EXPECT_EQ(std::get<double>(Value(Table, "Comp\"1'.Pt", 1)), 4);
  EXPECT_EQ(std::get<double>(Value(Table, "N1", 1)), 6);
  ASSERT_EQ(warnings.size(), 2u); // and once in the next run
  EXPECT_NE(warnings[1].find(longName), std::string::npos);
  // The name still reaches the output array.
  bool found = false;
  for (const TOutputParameter& p : m->OutputParameterArray)
    found = found || p.S_name == longName;
  EXPECT_TRUE(found);
}

TEST_F(CaseTables, DropOutputTableStartsTheFocusedCaseWithAnEmptyTable) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  ASSERT_EQ(Rows(Table).size(), 1u);
  // Acts on the focused case and takes no table name. Afterwards the table exists again without
  // rows but already with output columns, before any new calculation.
  m->CaseTables.DropOutputTableActionExecute();
  EXPECT_TRUE(dm.ZOLtableExists(Table));
  EXPECT_TRUE(Rows(Table).empty());
  EXPECT_FALSE(dm.OutputColumnsOf(Table).empty());
}

// ---- the database failing ---------------------------------------------------------------------

TEST_F(CaseTables, ARunGoesOnWithoutADatabaseOrWhenItRefusesAWrite) {
  t.FocusCase(ctpDesign);
  dm.CloseDatabase();
  EXPECT_TRUE(m->CalcDesign("Design Point", true, false, false));

  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(tmp.File("engine.mxl")));
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  t.FocusCase(ctpStStSeries);
  m->CaseTables.SetupCaseTable(true);
  // The table vanishes behind the model's back: every write fails, that is
  // said once, and the series is still calculated to its end.
  dm.ZOL_FDConnection.ExecSQL(std::string("DROP TABLE ") + Table);
  // Clears the log so that only messages of the coming run are counted.
  zol::ClearDialogLog();
  EXPECT_NO_THROW(m->RunSimulationExecute(false, false, false, false));
  // The last calculated point lies at time 3, the last row of the control, so the failed writes
  // did not cut the series short.
  EXPECT_EQ(t.Eq->Points.back().Time, 3);
  int failures = 0;
  for (const std::string& text : MessageTexts())
    failures += text.rfind("Writing the case output table failed", 0) == 0;
  EXPECT_EQ(failures, 1);
}

} // namespace

// "Automatic table pop-up": a run that wrote its row brings the output table
// into view when its kind of run asks for it, and a series rebuilds the
// table's columns with its first row only.
TEST_F(CaseTables, TheAutomaticTablePopUpShowsTheTableAfterTheRunsThatAskForIt) {
  std::vector<bool> shown;
  // Keeps one entry for each call. The tests can thus check how often the table was shown and
  // which of the calls asked for its columns to be rebuilt.
  dm.OnShowTable = [&shown](bool UpdateTablesCaptionsAndFormats) {
    shown.push_back(UpdateTablesCaptionsAndFormats);
  };
  TDockPane* pane = m->OutputTableDockingControl;
  ASSERT_NE(pane, nullptr);
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  // Option points to the member that holds the switch for this kind of run. Calls lists the
  // expected flags in order: a series of three points gives true, false, false, and an empty list
  // means that the table is not shown at all.
  const struct {
    const char* Name;
    TCaseType Case;
    TCheckFld* TOutputOptions::*Option;
    bool On;
    std::vector<bool> Calls;
  } rows[] = {
      {"design, on", ctpDesign, &TOutputOptions::DtableAuto, true, {false}},
      {"design, off", ctpDesign, &TOutputOptions::DtableAuto, false, {}},
      {"steady state, on", ctpSteadyState, &TOutputOptions::SStableAuto, true, {false}},
      {"steady state, off", ctpSteadyState, &TOutputOptions::SStableAuto, false, {}},
      {"series, on", ctpStStSeries, &TOutputOptions::TransTableAuto, true, {true, false, false}},
      {"series, off", ctpStStSeries, &TOutputOptions::TransTableAuto, false, {}},
  };
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  // At most the one option under test is on in each pass, so a run that wrongly obeyed the switch
  // of another kind would fail here.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    for (TCheckFld* TOutputOptions::*o : {&TOutputOptions::DtableAuto, &TOutputOptions::SStableAuto,
                                          &TOutputOptions::TransTableAuto})
      (Opts().*o)->SetChecked(o == r.Option && r.On);
    t.FocusCase(r.Case);
    // Takes the pane out of view first. Otherwise it could still be visible from an earlier pass,
    // and the check after the run would prove nothing.
    m->ProjectDockingManager->RemoveFromLayout(pane);
    shown.clear();
    if (r.Case == ctpDesign)
      ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
    else if (r.Case == ctpSteadyState)
      ASSERT_TRUE(m->CalcSteadyState(false, true));
    else
      m->RunSimulationExecute(false, false, false, false);
    EXPECT_EQ(pane->Visible && pane->InLayout, r.On);
    EXPECT_EQ(shown, r.Calls);
  }
}
