// The database access layer against a real embedded database: parameters of
// every kind, transactions, scripts, errors and in-memory tables.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "TestSupport.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace zol::test {
namespace {

TEST(DatabaseScriptTest, SplitsAtTheTerminatorThatSetTermChooses) {
  const struct {
    std::string Script;
    std::vector<std::string> Statements;
  } cases[] = {
      {"A; B ;\n\n C", {"A", "B", "C"}},
      {"SELECT ';' FROM X; SELECT \"a;b\" FROM Y;", {"SELECT ';' FROM X", "SELECT \"a;b\" FROM Y"}},
      {"A; -- a comment; with a terminator\nB; /* c; */ C;", {"A", "B", "C"}},
      {"SELECT 'it''s;' FROM X;", {"SELECT 'it''s;' FROM X"}},
      {"X;\nSET TERM ^ ;\nBEGIN A; B; END^\nSET TERM ; ^\nY;", {"X", "BEGIN A; B; END", "Y"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitScript(c.Script), c.Statements) << c.Script;
  EXPECT_EQ(TDBScripts::ReplaceMacro("%T% and %T%", "%T%", "x", false), "x and %T%");
  EXPECT_EQ(TDBScripts::ReplaceMacro("%T% and %T%", "%T%", "%T%%T%"), "%T%%T% and %T%%T%");
  TDBScripts scripts;
  EXPECT_THROW(scripts.Text("missing"), EDatabaseError);
}

TEST(DatabaseScriptTest, NamesAreQuotedAndLimited) {
  EXPECT_EQ(QuotedIdent("Tt3"), "\"Tt3\"");
  EXPECT_EQ(QuotedIdent("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(QuotedLiteral("it's"), "'it''s'");
  EXPECT_NO_THROW(QuotedIdent(std::string(31, 'x')));
  EXPECT_THROW(QuotedIdent(std::string(32, 'x')), EDatabaseError);
  EXPECT_THROW(QuotedIdent(""), EDatabaseError);
}

class DatabaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    db.Database = tmp.File("layer.fdb");
    db.CreateDatabase();
    db.Open();
    db.ExecSQL("CREATE TABLE T (I INTEGER, S SMALLINT, B BIGINT, F FLOAT, D DOUBLE PRECISION, "
               "N NUMERIC(10, 2), V VARCHAR(10), C CHAR(5))");
  }
  int64_t Count() { return std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM T")); }
  TempDir tmp;
  TDBConnection db;
};

TEST_F(DatabaseTest, ParametersAndColumnsOfEveryKindRoundTrip) {
  db.ExecSQL("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {int64_t(-7), int64_t(3), int64_t(1) << 40, 0.5, 1.0 / 3.0, 12.345,
              std::string("\xC3\xA9t\xC3\xA9"), std::string("ab")});
  db.ExecSQL("INSERT INTO T (I, D, V) VALUES (?, ?, ?)", {TDBValue{}, std::nan(""), std::string()});
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM T ORDER BY I NULLS LAST";
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("I").AsInteger(), -7);
  EXPECT_EQ(q.FieldByName("s").DataType, ftSmallint); // names regardless of case
  EXPECT_EQ(q.FieldByName("B").AsInteger(), int64_t(1) << 40);
  EXPECT_EQ(q.FieldByName("F").AsFloat(), 0.5);
  EXPECT_EQ(q.FieldByName("F").DataType, ftSingle);
  EXPECT_EQ(q.FieldByName("D").AsFloat(), 1.0 / 3.0);
  EXPECT_NEAR(q.FieldByName("N").AsFloat(), 12.35, 1e-12); // rounded to the column's scale
  EXPECT_EQ(q.FieldByName("V").AsString(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(q.FieldByName("V").Size, 10);
  EXPECT_EQ(q.FieldByName("C").AsString(), "ab"); // padding dropped
  q.Next();
  EXPECT_TRUE(q.FieldByName("I").IsNull());
  EXPECT_TRUE(q.FieldByName("D").IsNull()); // NaN is stored as NULL
  EXPECT_TRUE(std::isnan(q.FieldByName("D").AsFloat()));
  EXPECT_EQ(q.FieldByName("V").AsString(), "");
  EXPECT_FALSE(q.FieldByName("V").IsNull());
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// The engine's page cache of a database is small (each database opened
// allocates and clears it), and the size is the connection's alone: the file
// keeps none, and whatever opens it later gets the engine's own default.
TEST_F(DatabaseTest, ThePageCacheIsSmallAndTheFileKeepsNoSizeOfIt) {
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")), 256);
  db.Close();
  if (!HaveProgram("fbstat")) GTEST_SKIP() << MissingProgram("fbstat", "firebird3.0-utils");
  const ProgramRun header = RunProgram("fbstat -h -user SYSDBA " + ShellWord(db.Database));
  ASSERT_EQ(header.Status, 0) << header.Output;
  EXPECT_NE(header.Output.find("Page buffers\t\t0\n"), std::string::npos) << header.Output;
}

// Opened swept, the database is rid of the record versions that committed
// changes left behind before the attachment is used: the sweep's work is
// counted in the attachment's own statistics. Opened plainly, nothing is
// collected on the way.
TEST_F(DatabaseTest, AnAttachmentOpenedSweptHasCollectedTheGarbageOnItsWay) {
  for (int i = 0; i < 50; ++i)
    db.ExecSQL("INSERT INTO T (I) VALUES (?)", {int64_t(i)});
  for (const bool swept : {false, true}) {
    SCOPED_TRACE(swept ? "opened swept" : "opened");
    db.ExecSQL("UPDATE T SET S = COALESCE(S, 0) + 1");
    db.Close();
    if (swept)
      db.OpenSwept();
    else
      db.Open();
    const int64_t collected = std::get<int64_t>(db.ExecSQLScalar(
        "SELECT COALESCE(SUM(R.MON$RECORD_PURGES + R.MON$RECORD_EXPUNGES), 0) FROM "
        "MON$ATTACHMENTS A JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID WHERE "
        "A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    if (swept)
      EXPECT_GE(collected, 50);
    else
      EXPECT_EQ(collected, 0);
    EXPECT_EQ(Count(), 50);
  }
}

TEST_F(DatabaseTest, AnExplicitTransactionCommitsOrRollsBackAsOne) {
  db.StartTransaction();
  db.ExecSQL("INSERT INTO T (I) VALUES (1)");
  db.ExecSQL("INSERT INTO T (I) VALUES (2)");
  EXPECT_EQ(Count(), 2); // seen inside it
  db.Rollback();
  EXPECT_EQ(Count(), 0);
  db.StartTransaction();
  EXPECT_THROW(db.StartTransaction(), EDatabaseError);
  db.ExecSQL("INSERT INTO T (I) VALUES (3)");
  db.Commit();
  EXPECT_EQ(Count(), 1);
  db.StartTransaction();
  db.ExecSQL("INSERT INTO T (I) VALUES (4)");
  db.Close(); // an open transaction is rolled back
  db.Open();
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Count(), 1);
}

TEST_F(DatabaseTest, FailuresAreDatabaseErrorsWithTheEnginesText) {
  try {
    db.ExecSQL("SELECT NOPE FROM T");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message.find("NOPE"), std::string::npos) << e.Message;
  }
  EXPECT_THROW(db.ExecSQL("INSERT INTO T (I) VALUES (?)"), EDatabaseError);
  EXPECT_THROW(db.ExecSQL("INSERT INTO T (V) VALUES (?)", {std::string(11, 'x')}), EDatabaseError);
  EXPECT_THROW(db.ExecSQL("INSERT INTO T (V) VALUES (?)", {std::string(70000, 'x')}),
               EDatabaseError);
  EXPECT_EQ(Count(), 0);
  TDBConnection other;
  other.Database = tmp.File("missing.fdb");
  EXPECT_THROW(other.Open(), EDatabaseError);
  EXPECT_FALSE(other.Connected());
  EXPECT_THROW(other.ExecSQL("SELECT 1 FROM RDB$DATABASE"), EDatabaseError);
  other.Database = db.Database;
  EXPECT_THROW(other.CreateDatabase(), EDatabaseError); // never over an existing file
}

TEST_F(DatabaseTest, AQueryPostsItsNewRecordsIntoItsTable) {
  db.ExecSQL("CREATE TABLE K (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, X DOUBLE PRECISION)");
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM K";
  q.UpdateTableName = "K";
  q.Open();
  q.Append();
  q.FieldByName("X").SetAsFloat(2.5);
  q.Post();
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1); // read back
  EXPECT_EQ(q.RecordCount(), 1);
  q.Append();
  q.Cancel();
  q.Refresh();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_THROW(q.FieldByName("X").SetAsFloat(1), EDatabaseError); // not inserting
}

// A query whose rows nobody reads opens with its columns alone, whatever
// the table holds, and keeps only its last posted record (with its ID, as
// the writer of the next row needs it); every row reaches the table, and
// neither a refresh nor a computed field reads the stored rows.
TEST_F(DatabaseTest, AQueryWhoseRowsAreUnreadHoldsNoneOfTheTablesRows) {
  db.ExecSQL("CREATE TABLE K (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, X DOUBLE PRECISION)");
  db.ExecuteScript("SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                   "WHILE (I < 5000) DO BEGIN INSERT INTO K (X) VALUES (:I); I = I + 1; END "
                   "END^\nSET TERM ;^\n");
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM K ORDER BY ID";
  q.UpdateTableName = "K";
  q.RowsUnread = true;
  q.DefineCalcField("TWICE");
  q.OnCalcFields = [](TDataSet& D) {
    D.FieldByName("TWICE").SetAsFloat(2 * D.FieldByName("X").AsFloat());
  };
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.Fields(1).FieldName, "X");
  EXPECT_EQ(q.Fields(1).DataType, ftFloat);
  for (int i = 0; i < 100; ++i) {
    q.Append();
    q.FieldByName("X").SetAsFloat(-i);
    q.Post();
    ASSERT_EQ(q.RecordCount(), 1) << i;
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5001 + i);
    EXPECT_EQ(q.FieldByName("TWICE").AsFloat(), -2.0 * i);
  }
  q.Refresh();
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM K")), 5100);
  EXPECT_EQ(std::get<double>(db.ExecSQLScalar("SELECT X FROM K WHERE ID = 5100")), -99.0);
  // Read again, the query has them all.
  q.RowsUnread = false;
  q.Refresh();
  EXPECT_EQ(q.RecordCount(), 5100);
}

// Rows posted in a transaction with IDs from a generator are written by the
// connection's writer while the caller goes on: every other use of the
// connection sees them, a commit keeps those that were written and then
// tells of one that was not, and a rollback takes them all back.
TEST_F(DatabaseTest, RowsPostedInTheBackgroundAreWrittenInOrderWithTheGeneratorsIds) {
  db.ExecuteScript("CREATE SEQUENCE G;\n"
                   "CREATE TABLE K (ID BIGINT NOT NULL PRIMARY KEY, X DOUBLE PRECISION, "
                   "N SMALLINT, V VARCHAR(4), Y DOUBLE PRECISION CHECK (Y IS NULL OR Y < 100));");
  db.ExecSQL("ALTER SEQUENCE G RESTART WITH 5");
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM K ORDER BY ID";
  q.UpdateTableName = "K";
  q.IdGenerator = "G";
  q.IdStep = 10;
  q.PostInBackground = true;
  q.Open();
  auto post = [&](double x, double y, TDBValue v = TDBValue{}, bool xAsText = false) {
    q.Append();
    q.FieldByName("X").SetValue(xAsText ? TDBValue{std::to_string(static_cast<int>(x))}
                                        : TDBValue{x});
    q.FieldByName("N").SetAsInteger(static_cast<int64_t>(x) % 7);
    q.FieldByName("V").SetValue(v);
    q.FieldByName("Y").SetAsFloat(y);
    q.Post();
  };
  // More rows than the writer holds at once; a text where a number goes and
  // a number where text goes take the general way.
  db.StartTransaction();
  const int n = 300;
  for (int i = 0; i < n; ++i)
    post(i, std::nan(""),
         i == 7   ? TDBValue{std::string("ab")}
         : i == 9 ? TDBValue{int64_t(9)}
                  : TDBValue{},
         i == 8);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5 + 10 * n); // given before it was written
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM K")), n);
  db.Commit();
  TDBQuery r(&db);
  r.SQL = "SELECT ID, X, N, V, Y FROM K ORDER BY ID";
  r.Open();
  ASSERT_EQ(r.RecordCount(), n);
  for (int i = 0; i < n; ++i) {
    const auto& row = r.Row(i);
    EXPECT_EQ(std::get<int64_t>(row[0]), 15 + 10 * i) << i;
    EXPECT_EQ(std::get<double>(row[1]), i) << i;
    EXPECT_EQ(std::get<int64_t>(row[2]), i % 7) << i;
    EXPECT_EQ(DBValueIsNull(row[3]), i != 7 && i != 9) << i;
    EXPECT_TRUE(DBValueIsNull(row[4])) << i;
  }
  EXPECT_EQ(std::get<std::string>(r.Row(7)[3]), "ab");
  EXPECT_EQ(std::get<std::string>(r.Row(9)[3]), "9");

  // A row that the table refuses: the others are committed, the commit then
  // names the refusal once, and later rows go on.
  db.StartTransaction();
  post(1000, 1);
  post(1001, 500); // beyond the check
  post(1002, 2);
  try {
    db.Commit();
    ADD_FAILURE() << "no failure told";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("INSERT INTO \"K\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_NO_THROW(db.ThrowWriteFailure()); // told once
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM K WHERE X >= 1000")), 2);

  // Failures told by the next post's check; a rollback takes the rows back.
  db.StartTransaction();
  post(2000, 500);
  post(2001, 600);
  db.ExecSQL("SELECT 1 FROM RDB$DATABASE"); // waits for both
  try {
    db.ThrowWriteFailure();
    ADD_FAILURE() << "no failure told";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("(and 1 more rows)"), std::string::npos) << e.what();
  }
  post(2002, 3);
  db.Rollback();
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM K WHERE X >= 2000")), 0);

  // Values taken ahead are skipped after the connection closes: the IDs of
  // a later connection still come after every earlier one.
  const int64_t before = std::get<int64_t>(db.ExecSQLScalar("SELECT MAX(ID) FROM K"));
  q.Close();
  db.Close();
  db.Open();
  q.Open();
  post(3000, 4); // outside a transaction: written at once
  EXPECT_GT(q.FieldByName("ID").AsInteger(), before);
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM K WHERE X = 3000")), 1);
}

// IDs come from blocks of the generator reserved ahead, by a statement kept
// prepared: across blocks of every size, a change of the table's layout
// (which lets kept statements go), a dropped generator of the same
// connection and rows that set other fields than the row before, every row
// gets a greater ID than the one before and keeps its own values.
TEST_F(DatabaseTest, IdsFromReservedBlocksIncreaseAcrossBlocksAndLayoutChanges) {
  db.ExecuteScript("CREATE SEQUENCE G;\n"
                   "CREATE SEQUENCE H;\n"
                   "CREATE TABLE K (ID BIGINT NOT NULL PRIMARY KEY, X DOUBLE PRECISION, "
                   "Y DOUBLE PRECISION);");
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM K";
  q.UpdateTableName = "K";
  q.IdGenerator = "G";
  q.IdStep = 10;
  q.PostInBackground = true;
  q.RowsUnread = true;
  q.Open();
  int x = 0;
  auto post = [&](int rows) {
    for (int i = 0; i < rows; ++i, ++x) {
      q.Append();
      q.FieldByName("X").SetAsFloat(x);
      if (x % 3 == 0) q.FieldByName("Y").SetAsFloat(-x); // others leave it unset
      if (x % 5 == 0 && q.FindField("Z")) q.FieldByName("Z").SetAsFloat(2 * x);
      q.Post();
    }
  };
  db.StartTransaction();
  post(100); // blocks of 16, 32 and 64
  EXPECT_EQ(db.NextGeneratorValue("H", 1), 1);
  db.Commit();
  db.ExecSQL("ALTER TABLE K ADD Z DOUBLE PRECISION");
  // A generator made again under its name: the next block is reserved from
  // the new one (the statement kept for the old one went with the layout
  // change), after the values the old one gave ahead.
  db.ExecuteScript("DROP SEQUENCE H;\nCREATE SEQUENCE H;\nALTER SEQUENCE H RESTART WITH 1000000;");
  for (int64_t v = 2; v <= 16; ++v)
    EXPECT_EQ(db.NextGeneratorValue("H", 1), v);
  EXPECT_GT(db.NextGeneratorValue("H", 1), 1000000);
  q.Open();
  db.StartTransaction();
  post(1000); // the rest of the block, and the larger ones
  db.Commit();
  db.ExecSQL("ALTER TABLE K ADD W DOUBLE PRECISION");
  post(3); // outside a transaction: written at once
  TDBQuery r(&db);
  r.SQL = "SELECT ID, X, Y, Z FROM K ORDER BY X";
  r.Open();
  ASSERT_EQ(r.RecordCount(), x);
  int64_t last = 0;
  for (int i = 0; i < x; ++i) {
    SCOPED_TRACE(i);
    const auto& row = r.Row(i);
    const int64_t id = std::get<int64_t>(row[0]);
    EXPECT_GT(id, last);
    EXPECT_EQ(id % 10, last % 10); // Step apart within a block and across
    last = id;
    EXPECT_EQ(row[1], TDBValue(double(i)));
    EXPECT_EQ(row[2], i % 3 == 0 ? TDBValue(double(-i)) : TDBValue{});
    EXPECT_EQ(row[3], i % 5 == 0 && i >= 100 ? TDBValue(double(2 * i)) : TDBValue{});
  }
}

// A row written in the background keeps each value exactly as one written
// at once does, in the column of its name, whatever the names hold (quotes,
// letters beyond ASCII, the longest name) and with the trigger that the
// case tables keep firing as it does for any insert.
TEST_F(DatabaseTest, RowsPostedInTheBackgroundKeepEveryValueInTheColumnOfItsName) {
  const std::string longest(31, 'L');
  db.ExecuteScript("CREATE SEQUENCE G;\n"
                   "CREATE TABLE \"Tä\"\"b\" (ID BIGINT NOT NULL PRIMARY KEY, \"a\"\"b\" DOUBLE "
                   "PRECISION, \"Ä°\" DOUBLE PRECISION, \"" +
                   longest +
                   "\" BIGINT, S SMALLINT, F FLOAT, V VARCHAR(5), MARK INTEGER);\n"
                   "SET TERM ^ ;\n"
                   "CREATE TRIGGER BI FOR \"Tä\"\"b\" ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                   "NEW.MARK = COALESCE(NEW.MARK, 0) + 1; END^\n"
                   "SET TERM ; ^\n");
  const struct {
    double A, B;
    int64_t L;
    int64_t S;
    double F;
    std::string V;
  } rows[] = {
      {0.1, -0.0, std::numeric_limits<int64_t>::max(), -32768, 0.1, "äöüßé"},
      {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
       std::numeric_limits<int64_t>::min(), 32767, 3.4e38, ""},
      {-1.0 / 3.0, 6.02214076e23, 0, 0, -1e-30, "x'\"y"},
  };
  // Each row once at once (no transaction) and once in the background.
  auto post = [&](TDBQuery& q, const auto& r) {
    q.Append();
    q.FieldByName("a\"b").SetAsFloat(r.A);
    q.FieldByName("Ä°").SetAsFloat(r.B);
    q.FieldByName(longest).SetAsInteger(r.L);
    q.FieldByName("S").SetAsInteger(r.S);
    q.FieldByName("F").SetAsFloat(r.F);
    q.FieldByName("V").SetAsString(r.V);
    q.Post();
  };
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM \"Tä\"\"b\"";
  q.UpdateTableName = "Tä\"b";
  q.IdGenerator = "G";
  q.PostInBackground = true;
  q.Open();
  for (const auto& r : rows)
    post(q, r);
  db.StartTransaction();
  for (const auto& r : rows)
    post(q, r);
  db.Commit();
  TDBQuery read(&db);
  read.SQL =
      "SELECT \"a\"\"b\", \"Ä°\", \"" + longest + "\", S, F, V, MARK FROM \"Tä\"\"b\" ORDER BY ID";
  read.Open();
  const size_t n = std::size(rows);
  ASSERT_EQ(read.RecordCount(), static_cast<int>(2 * n));
  for (size_t i = 0; i < 2 * n; ++i) {
    SCOPED_TRACE(i);
    const auto& r = rows[i % n];
    const std::vector<TDBValue>& row = read.Row(static_cast<int>(i));
    ASSERT_TRUE(std::holds_alternative<double>(row[0]) && std::holds_alternative<double>(row[1]));
    EXPECT_EQ(std::get<double>(row[0]), r.A);
    EXPECT_EQ(std::get<double>(row[1]), r.B);
    // The same bits as the row written at once.
    const std::vector<TDBValue>& once = read.Row(static_cast<int>(i % n));
    for (int c : {0, 1, 4})
      EXPECT_EQ(std::memcmp(&std::get<double>(row[c]), &std::get<double>(once[c]), sizeof(double)),
                0)
          << c;
    EXPECT_EQ(row[2], TDBValue(r.L));
    EXPECT_EQ(row[3], TDBValue(r.S));
    EXPECT_EQ(std::get<double>(row[4]), static_cast<double>(static_cast<float>(r.F)));
    EXPECT_EQ(row[5], TDBValue(r.V));
    EXPECT_EQ(row[6], TDBValue(int64_t{1}));
  }
  // A value that a column refuses (beyond a SMALLINT) fails its row alone;
  // the rows around it are written.
  auto refused = rows[0];
  refused.S = 40000;
  db.StartTransaction();
  post(q, rows[0]);
  post(q, refused);
  post(q, rows[1]);
  EXPECT_THROW(db.Commit(), EDatabaseError);
  EXPECT_EQ(std::get<int64_t>(db.ExecSQLScalar("SELECT COUNT(*) FROM \"Tä\"\"b\"")),
            static_cast<int64_t>(2 * n + 2));
}

// Computed fields come after the stored ones at every opening, get their
// values row by row (and for a posted record), and never reach the table.
TEST_F(DatabaseTest, ComputedFieldsFollowTheStoredOnesAndAreNeverWritten) {
  db.ExecSQL("CREATE TABLE K (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, X DOUBLE PRECISION, "
             "Y DOUBLE PRECISION)");
  db.ExecSQL("INSERT INTO K (X) VALUES (1.5)");
  db.ExecSQL("INSERT INTO K (X) VALUES (NULL)");
  TDBQuery q(&db);
  q.SQL = "SELECT * FROM K ORDER BY ID";
  q.UpdateTableName = "K";
  q.DefineCalcField("TWICE");
  q.DefineCalcField("y", fkCalculated); // the stored column of that name wins
  EXPECT_THROW(q.DefineCalcField("Z", fkData), EDatabaseError);
  q.OnCalcFields = [](TDataSet& d) {
    const TField& x = d.FieldByName("X");
    if (!x.IsNull()) d.FieldByName("TWICE").SetAsFloat(2 * x.AsFloat());
  };
  q.Open();
  ASSERT_EQ(q.FieldCount(), 4);
  EXPECT_EQ(q.Fields(3).FieldName, "TWICE");
  EXPECT_EQ(q.Fields(3).FieldKind, fkInternalCalc);
  EXPECT_EQ(q.FieldByName("Y").FieldKind, fkData);
  EXPECT_EQ(q.RecNo(), 0);
  EXPECT_EQ(q.FieldByName("TWICE").AsFloat(), 3.0);
  q.Next();
  EXPECT_TRUE(q.FieldByName("TWICE").IsNull());

  // A value set into a computed field while inserting is not written (the
  // table has no such column) and gives way to the computed one.
  q.Append();
  q.FieldByName("X").SetAsFloat(4);
  q.FieldByName("TWICE").SetAsFloat(100);
  q.Post();
  EXPECT_EQ(q.FieldByName("TWICE").AsFloat(), 8.0);
  EXPECT_THROW(q.FieldByName("TWICE").SetAsFloat(1), EDatabaseError); // only while computing
  q.Refresh();
  ASSERT_EQ(q.RecordCount(), 3);
  q.Last();
  EXPECT_EQ(q.FieldByName("TWICE").AsFloat(), 8.0);

  q.ClearCalcFields();
  q.Refresh();
  EXPECT_EQ(q.FindField("TWICE"), nullptr);
  EXPECT_EQ(q.FieldCount(), 3);
}

TEST(DatabaseMemTableTest, KeepsRowsAndCopiesDatasetsByFieldName) {
  TDBMemTable a;
  a.AddField("ID", ftLargeint);
  a.AddField("X", ftFloat);
  a.Open();
  for (int i = 1; i <= 3; ++i) {
    a.Append();
    a.FieldByName("ID").SetAsInteger(i * 10);
    a.FieldByName("X").SetAsFloat(i * 0.5);
    a.Post();
  }
  TDBMemTable copy;
  copy.CopyDataSet(a);
  EXPECT_EQ(copy.RecordCount(), 3);
  EXPECT_EQ(copy.FieldByName("ID").AsInteger(), 10);
  copy.Last();
  EXPECT_EQ(copy.FieldByName("X").AsFloat(), 1.5);

  TDBMemTable b;
  b.AddField("X", ftFloat);
  b.AddField("Y", ftFloat);
  b.Open();
  b.AppendRowsOf(a);
  ASSERT_EQ(b.RecordCount(), 3);
  b.First();
  EXPECT_EQ(b.FieldByName("X").AsFloat(), 0.5);
  EXPECT_TRUE(b.FieldByName("Y").IsNull());
  b.EmptyDataSet();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_THROW(b.AddField("Z", ftFloat), EDatabaseError);
}

// A database in a folder whose name is not ASCII: the engine gets the name as
// UTF-8 and makes, opens and reopens the file under exactly that name.
TEST(DatabasePathTest, ANonAsciiPathHoldsADatabase) {
  TempDir tmp;
  const std::string dir = tmp.File("Pr\xC3\xBC"
                                   "fstand \xE2\x82\xAC");
  ASSERT_TRUE(ForceDirectories(dir));
  const std::string file = dir + "/Turbin\xC3\xA9.fdb";
  {
    TDBConnection db;
    db.Database = file;
    db.CreateDatabase();
    db.Open();
    db.ExecSQL("CREATE TABLE T (I INTEGER)");
    db.ExecSQL("INSERT INTO T VALUES (42)");
    db.Close();
  }
  EXPECT_TRUE(FileExists(file));
  TDBConnection again;
  again.Database = file;
  again.Open();
  EXPECT_EQ(std::get<int64_t>(again.ExecSQLScalar("SELECT I FROM T")), 42);
}

// Run only as the child of the test below: uses the engine, then ends the
// process with exit() and no explicit shut-down of the engine, as a host
// that loaded the library and exits without unloading it does.
TEST(DatabaseChildProcess, DISABLED_ExitsAfterUsingTheEngine) {
  {
    TempDir tmp;
    TDBConnection db;
    db.Database = tmp.File("child.fdb");
    db.CreateDatabase();
    db.Open();
    db.ExecSQL("CREATE TABLE T (I INTEGER)");
    db.Close();
  }
  std::exit(0);
}

// The engine's own exit handlers shut it down; the library's hold on the
// engine must not keep that waiting for ever.
TEST(DatabaseProcessTest, AProcessThatUsedTheEngineEndsWithoutShuttingItDown) {
  char arg0[] = "zol_tests_platform", arg1[] = "--gtest_also_run_disabled_tests",
       arg2[] = "--gtest_filter=DatabaseChildProcess.DISABLED_ExitsAfterUsingTheEngine";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // This process has threads: the child may only exec.
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
  }
  int status = 0;
  pid_t done = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the process did not end";
  }
  ASSERT_EQ(done, pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace zol::test
