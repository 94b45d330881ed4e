// The case query over several case tables, curve counts, copying, clean-up
// and the rebuild of a table whose formats run out.
#include <cmath>
#include <memory>

#include "DbaseTestSupport.h"
#include "source/output/OutputOptions.h"

namespace zol::test {
namespace {

struct Row {
  TDBValue Id, PointType, IOrder, X, Y;
};

class DbaseQueryTest : public DbaseTest {
protected:
  std::vector<Row> QueryRows() {
    std::vector<Row> r;
    TDBQuery& q = dm.qryCase;
    for (q.First(); !q.Eof(); q.Next())
      r.push_back({q.FieldByName("ID").Value(), q.FieldByName("POINTTYPE").Value(),
                   q.FieldByName("IORDER").Value(), q.FieldByName("X").Value(),
                   q.FindField("Y") ? q.FieldByName("Y").Value() : TDBValue{}});
    return r;
  }
  void Table(const std::string& name, const std::vector<std::string>& cols,
             const std::vector<std::vector<std::pair<std::string, double>>>& rows) {
    dm.CreateCaseTable(name);
    dm.DefineCaseTableColumns(name, cols, false);
    Show(name);
    for (const auto& values : rows)
      WriteRow(ptOffDesign, values);
  }
};

TEST_F(DbaseQueryTest, ThreeTablesGiveFiveOrdersWithCaseBreakRows) {
  Table("TA", {"X", "Y"}, {{{"X", 1}, {"Y", 10}}, {{"X", 2}, {"Y", 20}}});
  Table("TB", {"X", "Z"}, {{{"X", 3}, {"Z", 30}}, {{"X", 4}, {"Z", 40}}});
  Table("TC", {"Y", "X"}, {{{"X", 5}, {"Y", 50}}});
  ASSERT_TRUE(dm.DefineOutputQuery({"TA", "TB", "TC"}, false));
  EXPECT_EQ(dm.PrimaryOutputTableName, "TA");
  dm.OpenCaseQuery();
  EXPECT_EQ(dm.qryCase.FindField("Z"), nullptr); // only in a further table
  std::vector<Row> rows = QueryRows();
  ASSERT_EQ(rows.size(), 7u);
  const std::vector<int64_t> orders{0, 0, 1, 2, 2, 3, 4};
  const std::vector<double> xs{1, 2, NAN, 3, 4, NAN, 5};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].IOrder, TDBValue(orders[i]));
    bool caseBreak = orders[i] % 2 == 1;
    EXPECT_EQ(rows[i].PointType, TDBValue(int64_t(caseBreak ? ptCaseBreak : ptOffDesign)));
    EXPECT_EQ(DBValueIsNull(rows[i].Id), caseBreak);
    if (!caseBreak) {
      EXPECT_EQ(rows[i].X, TDBValue(xs[i]));
    }
  }
  // TB has no Y: NULL in its rows; TC's Y is found by name, not position.
  EXPECT_TRUE(DBValueIsNull(rows[3].Y));
  EXPECT_EQ(rows[6].Y, TDBValue(50.0));
  EXPECT_EQ(TOutputDataModule::PointTypeText(6), "<case-break>");
}

TEST_F(DbaseQueryTest, AFurtherTableThatDoesNotExistIsLeftOut) {
  Table("TA", {"X"}, {{{"X", 1}}});
  Table("TC", {"X"}, {{{"X", 5}}});
  ASSERT_TRUE(dm.DefineOutputQuery({"TA", "TB", "TC"}, false));
  dm.OpenCaseQuery();
  std::vector<Row> rows = QueryRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].IOrder, TDBValue(int64_t(1)));
  EXPECT_EQ(rows[2].IOrder, TDBValue(int64_t(2)));
  EXPECT_EQ(rows[2].X, TDBValue(5.0));
  EXPECT_FALSE(dm.ZOLtableExists("TB"));
  dm.CopyOutputTable("TB", "TD"); // nothing to copy
  EXPECT_FALSE(dm.ZOLtableExists("TD"));
  dm.CloseDatabase();
  EXPECT_FALSE(dm.DefineOutputQuery({"TA"}, false));
}

TEST_F(DbaseQueryTest, AnEmptyFirstTableShowsNoCaseBreak) {
  Table("TA", {"X"}, {});
  Table("TB", {"X"}, {{{"X", 3}}});
  ASSERT_TRUE(dm.DefineOutputQuery({"TA", "TB"}, false));
  dm.OpenCaseQuery();
  std::vector<Row> rows = QueryRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].IOrder, TDBValue(int64_t(2)));
}

TEST_F(DbaseQueryTest, RowsWrittenThroughTheQueryGoToTheFirstTable) {
  Table("TA", {"X"}, {});
  Table("TB", {"X"}, {{{"X", 3}}});
  Show("TA", {"TB"});
  WriteRow(ptDesignPoint, {{"X", 7}});
  EXPECT_EQ(Count("TA"), 1);
  EXPECT_EQ(Count("TB"), 1);
}

// Calculated columns are fields that the query computes row by row from the
// stored values of that row: NULL where an input is NULL (a break row too),
// a later column may use an earlier one, "$" stands for a station's point,
// and nothing is stored in the table.
TEST_F(DbaseQueryTest, CalculatedColumnsAreComputedPerRowAndNeverStored) {
  InitParTypeTables();
  std::unique_ptr<TOutputOptions> o{NewComponent<TOutputOptions>(nullptr)};
  o->AddCalcColToGrid("PR", "PT3/PT2", "-", "0.00");
  o->AddCalcColToGrid("PR2", "PR*2+TT4$5", "", "");
  dm.CalcColOptions = o.get();
  Table("T", {"PT2", "PT3", "TT4.5"}, {{{"PT2", 2}, {"PT3", 8}, {"TT4.5", 1}}});
  WriteRow(ptBreak);
  WriteRow(ptOffDesign, {{"PT3", 9}, {"TT4.5", 1}});

  EXPECT_TRUE(dm.AddCalcField("PR", "-", "0.00"));
  EXPECT_TRUE(dm.AddCalcField("PR2", "", ""));
  EXPECT_TRUE(dm.AddCalcField("pt2", "x", "0.0"));             // the stored column is kept
  EXPECT_FALSE(dm.AddCalcField(std::string(41, 'A'), "", "")); // over the name limit
  TDBQuery& q = dm.qryCase;
  ASSERT_TRUE(q.Active());
  const TField& pr = q.FieldByName("PR");
  const TField& pr2 = q.FieldByName("PR2");
  EXPECT_EQ(pr.FieldKind, fkInternalCalc);
  EXPECT_EQ(pr.DisplayLabel, "PR\r\n-");
  EXPECT_EQ(pr.DisplayFormat, "0.00");
  EXPECT_EQ(pr.Tag, 0);
  EXPECT_EQ(q.FieldByName("PT2").FieldKind, fkData);
  EXPECT_EQ(q.FindField(std::string(41, 'A')), nullptr);

  auto values = [&](const TField& f) {
    std::vector<double> v;
    for (int r = 0; r < q.RecordCount(); ++r) {
      const TDBValue& x = q.Row(r)[f.Index];
      v.push_back(DBValueIsNull(x) ? -1 : std::get<double>(x));
    }
    return v;
  };
  EXPECT_EQ(values(pr), (std::vector<double>{4, -1, -1}));
  EXPECT_EQ(values(pr2), (std::vector<double>{9, -1, -1}));

  // A row written now is computed at once; the table never gets the columns.
  WriteRow(ptOffDesign, {{"PT2", 1}, {"PT3", 3}, {"TT4.5", 0}});
  EXPECT_EQ(pr.AsFloat(), 3);
  EXPECT_EQ(dm.OutputColumnsOf("T"), (std::vector<std::string>{"PT2", "PT3", "TT4.5"}));

  // Opened again, the columns stay with their labels; a definition that went
  // gives NULL.
  o->DeleteCalcColFromGrid("PR2");
  Show("T");
  ASSERT_NE(q.FindField("PR2"), nullptr);
  EXPECT_EQ(q.FieldByName("PR").DisplayLabel, "PR\r\n-");
  EXPECT_EQ(values(q.FieldByName("PR2")), (std::vector<double>{-1, -1, -1, -1}));
  EXPECT_EQ(values(q.FieldByName("PR")), (std::vector<double>{4, -1, -1, 3}));
  dm.ClearCalcFields();
  Show("T");
  EXPECT_EQ(q.FindField("PR"), nullptr);
}

TEST_F(DbaseQueryTest, ANewCaseKeepsAnExistingTableUnlessTheUserSaysOtherwise) {
  Table("TA", {"X"}, {{{"X", 1}}});
  ASSERT_TRUE(dm.DefineOutputQuery({"TA"}, true)); // headless: Cancel keeps it
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Result, mrCancel);
  EXPECT_NE(dialogs.Log()[0].Text.find("Output table TA already exists"), std::string::npos);
  EXPECT_EQ(Count("TA"), 1);
  QueueDialogAnswer(mrOk);
  ASSERT_TRUE(dm.DefineOutputQuery({"TA"}, true));
  EXPECT_TRUE(dm.ZOLtableExists("TA"));
  EXPECT_EQ(Count("TA"), 0);
}

TEST_F(DbaseQueryTest, CurveCounts) {
  const int D = ptOffDesign, B = ptBreak, A = ptAutoBreak, G = ptGroup;
  const struct {
    std::vector<int> Types;
    int Curves;
  } cases[] = {
      {{D, B, B, D, B}, 2}, // consecutive breaks count once, a last one not at all
      {{B, D, D}, 1},       // a break on the first row is ignored
      {{}, 0},
      {{D}, 1},
      {{D, A, D, G, D}, 3}, // every kind of break
      {{D, B, B}, 1},       // trailing breaks start no curve
      {{D, D, D, B, D}, 2},
  };
  int i = 0, total = 0;
  std::vector<std::string> tables;
  for (const auto& c : cases) {
    std::string t = "TN" + std::to_string(i++);
    dm.CreateCaseTable(t);
    FillTable(t, c.Types);
    EXPECT_EQ(dm.GetNCurvesOfTable(t), c.Curves) << t;
    tables.push_back(t);
    total += c.Curves;
  }
  EXPECT_EQ(dm.GetNCurvesOfTable("MISSING"), 0);
  ASSERT_TRUE(dm.DefineOutputQuery(tables, false));
  EXPECT_EQ(dm.GetNCurves(), total);
  dm.CaseTableNamesForSQL = [] { return std::vector<std::string>{"TN0", "TN1"}; };
  EXPECT_EQ(dm.GetNCurves(), 3);
}

TEST_F(DbaseQueryTest, CopyKeepsIdsBreaksCurvesAndGroups) {
  Table("TA", {"X", "Y"}, {});
  Show("TA");
  WriteRow(ptOffDesign, {{"X", 1}});
  dm.qryCase.Append();
  dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptOffDesign);
  dm.qryCase.FieldByName("IDCURVE").SetAsInteger(2);
  dm.qryCase.FieldByName("IDGROUP").SetAsInteger(1);
  dm.qryCase.Post();
  WriteRow(ptGroup, {}, "<group>");
  dm.CopyOutputTable("TA", "TCOPY");
  auto dump = [&](const std::string& t) {
    TDBQuery q(&dm.ZOL_FDConnection);
    q.SQL = "SELECT * FROM " + QuotedIdent(t) + " ORDER BY ID";
    q.Open();
    std::vector<std::vector<TDBValue>> r;
    for (int i = 0; i < q.RecordCount(); ++i)
      r.push_back(q.Row(i));
    return r;
  };
  EXPECT_EQ(dm.ZOL_FDConnection.GetFieldNames("TCOPY"), dm.ZOL_FDConnection.GetFieldNames("TA"));
  auto a = dump("TA");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(dump("TCOPY"), a);
  // New rows of the copy still draw their IDs from the generator.
  Show("TCOPY");
  WriteRow(ptOffDesign);
  EXPECT_GT(dm.qryCase.FieldByName("ID").AsInteger(), std::get<int64_t>(a.back()[0]));
}

TEST_F(DbaseQueryTest, CleanUpDropsUnusedTablesAndBringsOldOnesUpToDate) {
  TDBConnection& c = dm.ZOL_FDConnection;
  c.ExecSQL("CREATE TABLE T_OLD (ID BIGINT NOT NULL PRIMARY KEY, POINTTYPE SMALLINT NOT NULL, "
            "POINTTIME FLOAT, \"COMMENT\" VARCHAR(100), IDCURVE INTEGER, IDGROUP INTEGER, "
            "\"X\" DOUBLE PRECISION)");
  c.ExecSQL("INSERT INTO T_OLD (ID, POINTTYPE, \"X\") VALUES (10, 1, 2.5)");
  dm.CreateCaseTable("T_GONE");
  dm.CreateCaseTable("T_KEPT");
  dm.Clean_And_UpdateDBase({"t_old", "T_KEPT", "T_NEVER"});
  EXPECT_EQ(c.GetTableNames(), (std::vector<std::string>{"T_KEPT", "T_OLD"}));
  EXPECT_EQ(c.GetFieldNames("T_OLD"),
            (std::vector<std::string>{"ID", "CASENAME", "POINTTYPE", "POINTTIME", "COMMENT",
                                      "IDCURVE", "IDGROUP", "X"}));
  EXPECT_EQ(c.ExecSQLScalar("SELECT \"X\" FROM T_OLD"), TDBValue(2.5));
  // Every save cleans up: a table already in shape is not altered again (each
  // change uses up one of its formats); the rows a rebuild keeps in a
  // backup table stay with their table; an empty list drops nothing.
  c.ExecSQL("CREATE TABLE ZB_T_KEPT (ID BIGINT, CASENAME VARCHAR(50))");
  c.ExecSQL("INSERT INTO ZB_T_KEPT (ID) VALUES (10)");
  const TDBValue formats = c.ExecSQLScalar("SELECT COUNT(*) FROM RDB$FORMATS");
  dm.Clean_And_UpdateDBase({"t_old", "T_KEPT"});
  dm.Clean_And_UpdateDBase({});
  EXPECT_EQ(c.GetTableNames(), (std::vector<std::string>{"T_KEPT", "T_OLD", "ZB_T_KEPT"}));
  EXPECT_EQ(c.ExecSQLScalar("SELECT COUNT(*) FROM RDB$FORMATS"), formats);
  c.ExecSQL("DROP TABLE ZB_T_KEPT");
  EXPECT_EQ(dm.DeleteUnusedTables({"T_KEPT"}), 1);
  EXPECT_EQ(dm.DeleteUnusedTables({"T_KEPT"}), 0);
  EXPECT_TRUE(dm.EmptyFDTable("T_KEPT"));
}

int TableFormats(TDBConnection& c, const std::string& table) {
  return static_cast<int>(std::get<int64_t>(
      c.ExecSQLScalar("SELECT COUNT(*) FROM RDB$FORMATS F JOIN RDB$RELATIONS R ON "
                      "R.RDB$RELATION_ID = F.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = ?",
                      {table})));
}

TEST_F(DbaseQueryTest, ARebuildKeepsRowsAndColumnsAndResetsTheFormats) {
  TDBConnection& c = dm.ZOL_FDConnection;
  Table("TA", {"X", "Y"}, {{{"X", 1}, {"Y", 2}}, {{"X", 3}}});
  Show("TA");
  WriteRow(ptBreak);
  for (int i = 0; i < 5; ++i) {
    dm.AddOutputColumn("TA", "TMP");
    dm.DropOutputColumn("TA", "TMP");
  }
  EXPECT_GT(TableFormats(c, "TA"), 10);
  TDBQuery before(&c);
  before.SQL = "SELECT * FROM TA ORDER BY ID";
  before.Open();
  EXPECT_FALSE(dm.RebuildCaseTableIfNeeded("TA")); // far from the limit

  dm.RebuildCaseTable("TA");
  EXPECT_EQ(TableFormats(c, "TA"), 1);
  EXPECT_EQ(c.GetTableNames(), std::vector<std::string>{"TA"}); // no backup left
  TDBQuery after(&c);
  after.SQL = "SELECT * FROM TA ORDER BY ID";
  after.Open();
  ASSERT_EQ(after.RecordCount(), 3);
  ASSERT_EQ(after.FieldCount(), before.FieldCount());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(after.Row(i), before.Row(i));
  EXPECT_TRUE(dm.qryCase.Active());  // the shown table is shown again
  WriteRow(ptOffDesign, {{"X", 9}}); // key and trigger are back
  EXPECT_GT(dm.qryCase.FieldByName("ID").AsInteger(), std::get<int64_t>(before.Row(2)[0]));
}

TEST_F(DbaseQueryTest, AFailedRebuildLeavesTheTableAndItsRows) {
  TDBConnection& c = dm.ZOL_FDConnection;
  Table("TA", {"X"}, {{{"X", 1}}, {{"X", 2}}});
  c.ExecSQL("CREATE VIEW VA AS SELECT ID FROM TA"); // the table cannot be dropped now
  EXPECT_THROW(dm.RebuildCaseTable("TA"), EDatabaseError);
  EXPECT_EQ(Count("TA"), 2);
  EXPECT_EQ(dm.OutputColumnsOf("TA"), std::vector<std::string>{"X"});
  EXPECT_FALSE(dm.ZOLtableExists("ZB_TA"));
}

TEST_F(DbaseQueryTest, RowsLeftInABackupByAnInterruptedRebuildComeBack) {
  TDBConnection& c = dm.ZOL_FDConnection;
  Table("TA", {"X"}, {});
  c.ExecSQL("CREATE TABLE ZB_TA (ID BIGINT, CASENAME VARCHAR(50), POINTTYPE SMALLINT, "
            "POINTTIME FLOAT, \"COMMENT\" VARCHAR(100), IDCURVE INTEGER, IDGROUP INTEGER, "
            "\"X\" DOUBLE PRECISION)");
  c.ExecSQL("INSERT INTO ZB_TA (ID, POINTTYPE, \"X\") VALUES (40, 1, 4.5)");
  dm.RebuildCaseTable("TA");
  EXPECT_EQ(c.ExecSQLScalar("SELECT \"X\" FROM TA WHERE ID = 40"), TDBValue(4.5));
  EXPECT_FALSE(dm.ZOLtableExists("ZB_TA"));
}

TEST_F(DbaseQueryTest, PastTwoHundredFormatsTheTableIsRebuilt) {
  TDBConnection& c = dm.ZOL_FDConnection;
  Table("TA", {"X"}, {{{"X", 1}}});
  dm.CreateCaseTable("TB"); // no output columns: never rebuilt
  while (!dm.NearFormatLimit("TA")) {
    dm.AddOutputColumn("TA", "TMP");
    dm.DropOutputColumn("TA", "TMP");
  }
  EXPECT_FALSE(dm.RebuildCaseTableIfNeeded("TB"));
  EXPECT_TRUE(dm.RebuildCaseTableIfNeeded("TA"));
  EXPECT_EQ(TableFormats(c, "TA"), 1);
  EXPECT_EQ(c.ExecSQLScalar("SELECT \"X\" FROM TA"), TDBValue(1.0));
}

} // namespace
} // namespace zol::test
