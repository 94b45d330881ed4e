// A case table's layout and its rows at the scale of real models: a table
// with a thousand outputs is made and written, a table whose outputs change
// hundreds of times stays usable, each change of a layout takes one of the
// table's formats, and the rows of a run share one transaction that a close
// or a layout change commits.
#include <string>
#include <vector>

#include "DbaseTestSupport.h"

namespace zol::test {
namespace {

std::vector<std::string> Names(const std::string& Prefix, int Count) {
  std::vector<std::string> r;
  for (int i = 0; i < Count; ++i)
    r.push_back(Prefix + std::to_string(i));
  return r;
}

class DbaseLayoutTest : public DbaseTest {
protected:
  int Formats(const std::string& Table) { return dm.TableChangesCount(Table); }
};

TEST_F(DbaseLayoutTest, AThousandOutputsAreOneLayoutAndOneRow) {
  const std::vector<std::string> outputs = Names("Out_", 1000);
  // A table made with its columns, and one given them all at once later.
  ASSERT_TRUE(dm.DefineOutputQuery({"TNEW"}, false, outputs));
  dm.CreateCaseTable("TOLD");
  dm.DefineCaseTableColumns("TOLD", outputs, false);
  EXPECT_EQ(Formats("TNEW"), 1);
  EXPECT_EQ(Formats("TOLD"), 2);
  for (const char* table : {"TNEW", "TOLD"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(dm.OutputColumnsOf(table), outputs);
    Show(table);
    std::vector<std::pair<std::string, double>> values;
    for (size_t i = 0; i < outputs.size(); ++i)
      values.emplace_back(outputs[i], 0.5 + static_cast<double>(i));
    WriteRow(ptOffDesign, values);
    EXPECT_EQ(dm.FieldsNotFound.Count(), 0);
    EXPECT_EQ(dm.ZOL_FDConnection.ExecSQLScalar("SELECT \"Out_999\" FROM " + std::string(table)),
              TDBValue(999.5));
  }
}

// Three hundred changes of the output set, each adding one output and
// dropping the one before, with a row written after each: the table is
// rebuilt before its formats run out, keeps every row and the values of the
// columns that stay.
TEST_F(DbaseLayoutTest, AnOutputSetChangedThreeHundredTimesStaysUsable) {
  const std::vector<std::string> base{"FN", "WF"};
  ASSERT_TRUE(dm.DefineOutputQuery({"TS"}, false, base));
  int highest = 0;
  for (int change = 0; change < 300; ++change) {
    std::vector<std::string> outputs = base;
    outputs.push_back("V" + std::to_string(change));
    ASSERT_NO_THROW(dm.DefineCaseTableColumns("TS", outputs, true)) << "change " << change;
    highest = std::max(highest, Formats("TS"));
    EXPECT_EQ(dm.OutputColumnsOf("TS"), outputs);
    Show("TS");
    WriteRow(ptOffDesign, {{"FN", change}, {"WF", 1}, {outputs.back(), 2}});
    dm.CommitRows();
  }
  EXPECT_LE(highest, TOutputDataModule::MaxTableChanges + 1);
  EXPECT_LT(Formats("TS"), highest); // rebuilt on the way
  EXPECT_EQ(Count("TS"), 300);
  EXPECT_EQ(dm.ZOL_FDConnection.ExecSQLScalar("SELECT SUM(\"FN\") FROM TS"),
            TDBValue(299.0 * 300 / 2));
  // The last output's value is in the last row only.
  EXPECT_EQ(dm.ZOL_FDConnection.ExecSQLScalar("SELECT COUNT(\"V299\") FROM TS"), TDBValue(int64_t{1}));
}

// An old table without the case name gets it, in its place, in one change.
TEST_F(DbaseLayoutTest, AddingTheCaseNameIsOneChange) {
  TDBConnection& c = dm.ZOL_FDConnection;
  c.ExecSQL("CREATE TABLE T1 (ID BIGINT NOT NULL, POINTTYPE SMALLINT NOT NULL, POINTTIME FLOAT, "
            "\"COMMENT\" VARCHAR(100), IDCURVE INTEGER, IDGROUP INTEGER, \"FN\" DOUBLE PRECISION)");
  c.ExecSQL("INSERT INTO T1 (ID, POINTTYPE, \"FN\") VALUES (1, 1, 2.5)");
  const int before = Formats("T1");
  dm.Clean_And_UpdateDBase({"T1"});
  EXPECT_EQ(Formats("T1"), before + 1);
  EXPECT_EQ(c.GetFieldNames("T1"), (std::vector<std::string>{"ID", "CASENAME", "POINTTYPE",
                                                              "POINTTIME", "COMMENT", "IDCURVE",
                                                              "IDGROUP", "FN"}));
  EXPECT_EQ(c.ExecSQLScalar("SELECT \"FN\" FROM T1"), TDBValue(2.5));
  dm.Clean_And_UpdateDBase({"T1"}); // in place now: left alone
  EXPECT_EQ(Formats("T1"), before + 1);
}

// The rows of a run wait in one transaction: another connection sees none
// of them until the run commits; a layout change and a close commit them.
TEST_F(DbaseLayoutTest, ARunsRowsAreCommittedTogether) {
  ASSERT_TRUE(dm.DefineOutputQuery({"TR"}, false, {"N1"}));
  dm.OpenCaseQuery();
  const auto rowsSeenElsewhere = [&] {
    TDBConnection other;
    other.Database = DbFile();
    other.Open();
    return std::get<int64_t>(other.ExecSQLScalar("SELECT COUNT(*) FROM TR"));
  };
  const auto post = [&](double v) {
    dm.qryCase.Append();
    dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptTransient);
    dm.WriteToFloatField(dm.qryCase, "N1", v, "0.0");
    dm.PostRow();
  };
  for (int i = 0; i < 5; ++i)
    post(i);
  EXPECT_EQ(Count("TR"), 5); // the run itself reads them
  EXPECT_EQ(rowsSeenElsewhere(), 0);
  dm.CommitRows();
  EXPECT_EQ(rowsSeenElsewhere(), 5);
  post(5);
  dm.DefineCaseTableColumns("TR", {"N1", "N2"}, false); // commits first
  EXPECT_EQ(rowsSeenElsewhere(), 6);
  Show("TR");
  post(6);
  dm.CloseDatabase();
  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(Project()));
  EXPECT_EQ(Count("TR"), 7);
}

} // namespace
} // namespace zol::test
