// The model window's own output database at work: the runs of a named
// project open (or make) the database beside the project file and store
// every kind of point in the focused case's table; a project that never
// stores a point, a host that switched table output off, and an untitled
// project get no database; saving cleans the tables of deleted cases up; a
// point that a component asks to solve again is kept first when the run
// asks for that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "source/options/TransOptions.h"
#include "source/model/CfgTree.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"

namespace zol::test {
namespace {

// Posts a shaft speed and a thrust; asks for its converged point to be
// solved again as often as told, with the point kept first when KeepPoint.
class TWireSource : public TTestComp {
public:
  ZOL_CLASS(TWireSource)
  using TTestComp::TTestComp;
  int ReCalcRequests = 0;
  bool KeepPoint = false;
  double RecalcAtTime = -1; // only at that time when not negative
  void OutputDataTo(TOutputTarget OutPutTarget) override {
    TTestComp::OutputDataTo(OutPutTarget);
    Model()->AddToOutput(this, OutPutTarget, "N1", 1.5, "0.000000", "-");
    Model()->AddToOutput(this, OutPutTarget, "Thrust", 2.5, "0.000000", "-");
  }
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override {
    TModelform* m = Model();
    if (Converged && ReCalcRequests > 0 && (RecalcAtTime < 0 || m->TransTime == RecalcAtTime)) {
      --ReCalcRequests;
      m->ReCalcNewState = true;
      m->HiddenRunTableOutput = KeepPoint;
    }
    return TTestComp::CalcAdditionalOutput(Mode, Converged);
  }
};
ZOL_REGISTER_CLASS(TWireSource, TTestComp)

struct TWireRow {
  int64_t Type;
  std::string Comment;
  double Time;
};

class DbWire : public ::testing::Test {
protected:
  void SetUp() override {
    // The window set up as the main window sets up the ones it opens: with
    // its option forms and its own output store.
    m->FormCreate(nullptr);
    ASSERT_NE(m->Dmod, nullptr);
    t.FocusCase(ctpNone);
    m->ProjectFileName = tmp.File("engine.mxl");
    // The runs model records its points itself; here they go where the
    // window sends them.
    m->RunOutput.SaveOperatingPointResults = [this](bool Confirm, const std::string& Comment,
                                                    TCalcMode Mode) {
      m->CaseTables.SaveOperatingPointResults(Confirm, Comment, Mode);
    };
    m->RunOutput.WriteCaseTablePoint = [this](const std::string& Comment, TCalcMode Mode,
                                              bool Force) {
      return m->CaseTables.WriteCaseTablePoint(Comment, Mode, Force);
    };
    src = static_cast<TWireSource*>(t.Add<TWireSource>("Src", {}, ctNoLink)->Compform);
    m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
    m->OutpOptions->StStComment->SetChecked(true);
    m->OutpOptions->StStSeriesComment->SetChecked(true);
    m->OutpOptions->TransientComment->SetChecked(true);
  }
  std::vector<TWireRow> Rows() {
    TDBQuery q(&m->Dmod->ZOL_FDConnection);
    q.SQL = std::string("SELECT POINTTYPE, \"COMMENT\", POINTTIME FROM ") + Table + " ORDER BY ID";
    q.Open();
    std::vector<TWireRow> r;
    for (q.First(); !q.Eof(); q.Next())
      r.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsFloat()});
    return r;
  }
  std::vector<int64_t> Types() {
    std::vector<int64_t> r;
    for (const TWireRow& row : Rows())
      r.push_back(row.Type);
    return r;
  }
  void SeriesOptions(double Start, double Step, double End, double Output) {
    TTransoptions* o = m->TransOptions;
    o->AlwaysDefStartTimeCheckFld->SetChecked(true);
    o->tstartdef->SetValue(Start);
    o->dtdef->SetValue(Step);
    o->Tmax->SetValue(End);
    o->dtoutput->SetValue(Output);
  }
  std::string Database() const { return tmp.File("engine.fdb"); }
  // The table of the runs model's one case ("1.1 Case").
  static constexpr const char* Table = "T11_CASE";

  // First, so that it goes last: the window closes its database before the
  // folder holding it is removed.
  TempDir tmp;
  DialogScope dialogs;
  TRunsTestModel t;
  TModelform* m = t.Model;
  TWireSource* src = nullptr;
};

TEST_F(DbWire, EveryKindOfPointIsStoredBesideANamedProject) {
  EXPECT_FALSE(FileExists(Database()));
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  ASSERT_TRUE(FileExists(Database()));
  ASSERT_TRUE(m->Dmod->Connected());
  // The preparation gave the table its columns.
  const std::vector<std::string> cols = m->Dmod->OutputColumnsOf(Table);
  EXPECT_NE(std::find(cols.begin(), cols.end(), "N1"), cols.end());
  EXPECT_NE(std::find(cols.begin(), cols.end(), "Thrust"), cols.end());

  t.FocusCase(ctpSteadyState);
  ASSERT_TRUE(m->CalcSteadyState(false, true));

  m->OutpOptions->StartSeriesAddCheckFld->SetChecked(true);
  SeriesOptions(0, 0.25, 2, 1);
  t.FocusCase(ctpTransient);
  m->RunSimulationExecute(false, false, true, false); // stabilised start

  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  t.FocusCase(ctpStStSeries);
  m->RunSimulationExecute(false, false, false, false);

  const std::vector<TWireRow> rows = Rows();
  const std::vector<int64_t> types = {ptDesignPoint, ptOffDesign, ptBreak, ptOffDesign,
                                      ptTransient,   ptTransient, ptBreak, ptOffDesign,
                                      ptOffDesign,   ptOffDesign};
  ASSERT_EQ(Types(), types);
  EXPECT_EQ(rows[0].Comment.rfind("Design Point", 0), 0u) << rows[0].Comment;
  EXPECT_EQ(rows[1].Comment, "Steady State");
  EXPECT_EQ(rows[2].Comment, "<auto-break>");
  EXPECT_EQ(rows[3].Comment, "St.St. Stabilized");
  EXPECT_EQ(rows[5].Comment, "Transient");
  EXPECT_NEAR(rows[5].Time, 2, 1e-6);
  for (int i = 7; i < 10; ++i) {
    EXPECT_EQ(rows[i].Comment, "St.St. Series");
    EXPECT_NEAR(rows[i].Time, i - 6, 1e-6);
  }
  TDBQuery q(&m->Dmod->ZOL_FDConnection);
  q.SQL = std::string("SELECT \"N1\" FROM ") + Table;
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    if (!q.Fields(0).IsNull()) {
      EXPECT_EQ(q.Fields(0).AsFloat(), 1.5);
    }
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

TEST_F(DbWire, NoDatabaseIsMadeWhenNoPointIsStoredAndNoneIsAskedForAgainAfterAFailure) {
  t.FocusCase(ctpDesign);
  struct Case {
    const char* name;
    std::string project;
    bool tableOutput;
  };
  for (const Case& c : {Case{"table output off (as a host sets it)", tmp.File("engine.mxl"), false},
                        Case{"untitled project", "Untitled", true}}) {
    SCOPED_TRACE(c.name);
    m->ProjectFileName = c.project;
    m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(c.tableOutput);
    ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
    EXPECT_FALSE(m->Dmod->Connected());
    EXPECT_FALSE(FileExists(Database()));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  }

  // A database that cannot be made is said once, not at every run; the runs
  // go on.
  m->ProjectFileName = tmp.File("no/such/folder/engine.mxl");
  m->OutpOptions->OutputToDbaseTablesActiveCheckFld->SetChecked(true);
  for (int run = 0; run < 3; ++run)
    ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("cannot be opened"), std::string::npos) << texts[0];
}

TEST_F(DbWire, AResolvedPointIsKeptFirstWhenTheRunAsksForIt) {
  m->OutpOptions->StStOutput->SetChecked(true);
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  t.FocusCase(ctpSteadyState);
  // Solved again without keeping the point: one row.
  src->ReCalcRequests = 1;
  ASSERT_TRUE(m->CalcSteadyState(false, true));
  EXPECT_EQ(Types(), (std::vector<int64_t>{ptDesignPoint, ptOffDesign}));
  // Kept first: two.
  src->ReCalcRequests = 1;
  src->KeepPoint = true;
  ASSERT_TRUE(m->CalcSteadyState(false, true));
  EXPECT_EQ(Types(), (std::vector<int64_t>{ptDesignPoint, ptOffDesign, ptOffDesign, ptOffDesign}));

  // In a series, the kept point does not move the output time on: the
  // re-solved point of that time is stored as well, and the series goes on.
  TRunsSeriesCtrl* ctrl = t.AddSeriesControl("Ctrl");
  ctrl->SetRows({1, 2, 3});
  SeriesOptions(1, 1, 1e20, 1);
  src->ReCalcRequests = 1;
  src->RecalcAtTime = 2;
  t.FocusCase(ctpStStSeries);
  m->RunSimulationExecute(false, false, false, false);
  std::vector<double> times;
  const std::vector<TWireRow> rows = Rows();
  for (size_t i = 4; i < rows.size(); ++i)
    times.push_back(rows[i].Time);
  EXPECT_EQ(times, (std::vector<double>{1, 2, 2, 3}));
}

TEST_F(DbWire, SavingDropsTheTablesOfDeletedCasesAndKeepsThoseOfTheCases) {
  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  m->Dmod->CreateCaseTable("T12_GONE");
  WriteFileBytes(m->ProjectFileName, "");
  ASSERT_TRUE(m->SaveProject(false));
  EXPECT_EQ(m->Dmod->ZOL_FDConnection.GetTableNames(), std::vector<std::string>{Table});
  EXPECT_EQ(Rows().size(), 1u);

  // A project without cases keeps every table.
  m->Dmod->CreateCaseTable("T12_OTHER");
  t.FocusCase(ctpNone);
  m->ProjectXmlDoc.ReadFromString("<Project><BaseCfg ID=\"Base\"/></Project>");
  m->RegenerateXmlTree();
  m->CleanUpdateDbaseActionExecute();
  EXPECT_EQ(m->Dmod->ZOL_FDConnection.GetTableNames(),
            (std::vector<std::string>{Table, "T12_OTHER"}));
}

} // namespace
} // namespace zol::test
