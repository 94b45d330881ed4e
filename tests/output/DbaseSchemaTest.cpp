// The project database file, its schema, the case tables and the writing of
// rows: IDs, missing columns, names the database cannot hold, values and
// texts that do not fit.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbaseTestSupport.h"
#include "TemplateFiles.h"
#include "platform/Files.h"
#include "platform/RawFiles.h"
#include "source/engine/OutputArray.h"

namespace zol::test {
namespace {

std::vector<std::string> Names(TDBConnection& c, const std::string& sql) {
  TDBQuery q(&c);
  q.SQL = sql;
  q.Open();
  std::vector<std::string> r;
  for (q.First(); !q.Eof(); q.Next())
    r.push_back(q.Fields(0).AsString());
  return r;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& Folder) {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(Folder))
    r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

TEST_F(DbaseTest, ANewDatabaseHasTheGeneratorTheProceduresAndNoTable) {
  EXPECT_TRUE(FileExists(DbFile()));
  TDBConnection& c = dm.ZOL_FDConnection;
  EXPECT_EQ(Names(c, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"),
            std::vector<std::string>{"CASERECORD_ID_GEN"});
  EXPECT_EQ(Names(c, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY 1"),
            (std::vector<std::string>{"ADD_COLUMN", "ALTER_COLUMN", "DROP_COLUMN"}));
  EXPECT_TRUE(c.GetTableNames().empty());
  EXPECT_EQ(std::get<int64_t>(c.ExecSQLScalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), 4096);
  EXPECT_EQ(
      std::get<std::string>(c.ExecSQLScalar("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")),
      "UTF8");
}

// A new database is a copy of the empty database that the first one left in
// the application data folder, checked against the size and hash recorded
// when it was made. A template that is no database, one damaged where the
// engine reads it only later (a page in its middle), and one that another
// database (with a case table and rows) was copied over are made again, and
// the new database is whole and holds no other table either way.
TEST_F(DbaseTest, ANewDatabaseIsACopyOfTheTemplateThatTheFirstLeft) {
  std::vector<std::string> templates;
  for (const auto& e : std::filesystem::directory_iterator(AppDataFolder() + "zol"))
    if (e.path().extension() == ".fdb" &&
        e.path().filename().string().rfind("output-database-", 0) == 0)
      templates.push_back(e.path().string());
  ASSERT_EQ(templates.size(), 1u);
  const std::string templ = templates[0];
  const auto checkNew = [&](const std::string& Name) {
    SCOPED_TRACE(Name);
    TOutputDataModule other;
    ASSERT_TRUE(other.OpenOrCreateProjectDbase(tmp.File(Name + ".mxl")));
    TDBConnection& c = other.ZOL_FDConnection;
    EXPECT_EQ(Names(c, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY 1"),
              (std::vector<std::string>{"ADD_COLUMN", "ALTER_COLUMN", "DROP_COLUMN"}));
    EXPECT_TRUE(c.GetTableNames().empty());
    other.CreateCaseTable("T1_2", {"FN"});
    EXPECT_TRUE(other.ZOLtableExists("T1_2"));
    // The copy was checked through the attachment that stays: the file at
    // its place is that same database to the engine, and nothing is left
    // under the temporary name.
    TOutputDataModule second;
    ASSERT_TRUE(second.OpenOrCreateProjectDbase(tmp.File(Name + ".mxl")));
    EXPECT_TRUE(second.ZOLtableExists("T1_2"));
    second.CreateCaseTable("T1_3", {"FN"});
    EXPECT_TRUE(other.ZOLtableExists("T1_3"));
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
      if (e.path().filename().string().rfind(Name + ".", 0) == 0)
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  };
  checkNew("copied");
  const std::string made = ReadFileBytes(templ);
  // A database with a case table and a row, to copy over the template.
  const std::string withTables = BytesWithACaseTable();
  const struct {
    const char* Name;
    std::function<void()> Spoil;
  } cases[] = {
      {"no database", [&] { WriteFileBytes(templ, std::string(4096, 'x')); }},
      {"a page damaged",
       [&] {
         std::string bytes = made;
         const size_t at = bytes.size() / 2 / 4096 * 4096;
         for (size_t i = at; i < at + 4096; ++i)
           bytes[i] = static_cast<char>(~bytes[i]);
         WriteFileBytes(templ, bytes);
       }},
      {"another database", [&] { WriteFileBytes(templ, withTables); }},
      {"no record of it", [&] { std::filesystem::remove(templ + ".check"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Spoil();
    checkNew(std::string("remade ") + c.Name);
    EXPECT_GT(std::filesystem::file_size(templ), 4096u);
    EXPECT_TRUE(std::filesystem::exists(templ + ".check"));
    checkNew(std::string("copied after ") + c.Name);
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// The template file of this process's application data folder.
std::string TheTemplate() {
  std::vector<std::string> templates;
  for (const auto& e : std::filesystem::directory_iterator(AppDataFolder() + "zol"))
    if (e.path().extension() == ".fdb" &&
        e.path().filename().string().rfind("output-database-", 0) == 0)
      templates.push_back(e.path().string());
  return templates.size() == 1 ? templates[0] : std::string();
}

// A template damaged where its check does not look, with a record of its
// size and hash that matches the damage: the copy opens and passes the
// check, and then fails at the first thing the run asks of it (the type of
// its output columns, read as it opens, or its case table). The template is
// made again, the new database replaced with its copy, and the run's table
// made; nothing is said. A template that holds tables (its record matching)
// is made again when it is copied, and a good one is copied as it is. The
// new database is in place, holds the run's table alone, and nothing stays
// under a temporary name.
TEST_F(DbaseTest, ATemplateWhoseCopyCannotTakeTheTableIsMadeAgainOnce) {
  const std::string templ = TheTemplate();
  ASSERT_FALSE(templ.empty());
  const std::string made = ReadFileBytes(templ);
  // The pointer page of a system table in the empty database, which the
  // template is a copy of.
  const auto pointerPage = [&](const char* Table) {
    return static_cast<size_t>(std::get<int64_t>(dm.ZOL_FDConnection.ExecSQLScalar(
        "SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
        "P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = ? AND P.RDB$PAGE_TYPE = 4",
        {std::string(Table)})));
  };
  const std::string columnsDamaged = WithPageDamaged(made, pointerPage("RDB$RELATION_FIELDS"));
  const std::string domainsDamaged = WithPageDamaged(made, pointerPage("RDB$FIELDS"));
  const std::string withTables = BytesWithACaseTable();
  const struct {
    const char* Name;
    const std::string& Template;
    bool CopiedAsItIs; // the copy passes the check, and the template is there after the open
    bool MadeAgain;
  } cases[] = {
      {"a page of the columns damaged", columnsDamaged, true, true},
      {"a page of the domains damaged", domainsDamaged, false, true},
      {"tables in it", withTables, false, true},
      {"good", made, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteTemplateWithItsRecord(templ, c.Template);
    TOutputDataModule store;
    const std::string project = tmp.File(std::string(c.Name) + ".mxl");
    ASSERT_TRUE(store.OpenOrCreateProjectDbase(project));
    EXPECT_EQ(ReadFileBytes(templ) == c.Template, c.CopiedAsItIs);
    store.CreateCaseTable("T1_2", {"FN"});
    EXPECT_EQ(ReadFileBytes(templ) != c.Template, c.MadeAgain);
    EXPECT_EQ(store.ZOL_FDConnection.GetTableNames(), std::vector<std::string>{"T1_2"});
    EXPECT_EQ(store.ZOL_FDConnection.Database, ChangeFileExt(project, ".fdb"));
    store.ZOL_FDConnection.ExecSQL("INSERT INTO T1_2 (POINTTYPE, FN) VALUES (1, 2.5)");
    store.CloseDatabase();
    // The file in place is the one written, and opens for the next run.
    TOutputDataModule next;
    ASSERT_TRUE(next.OpenOrCreateProjectDbase(project));
    EXPECT_EQ(std::get<double>(next.ZOL_FDConnection.ExecSQLScalar("SELECT FN FROM T1_2")), 2.5);
    for (const auto& e : std::filesystem::directory_iterator(tmp.Path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // The template made again is good: its copy passes the check as it is.
    if (c.MadeAgain) {
      const std::string remade = ReadFileBytes(templ);
      TOutputDataModule copy;
      ASSERT_TRUE(copy.OpenOrCreateProjectDbase(tmp.File(std::string(c.Name) + " copy.mxl")));
      copy.CreateCaseTable("T1_2", {"FN"});
      EXPECT_TRUE(ReadFileBytes(templ) == remade);
    }
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// A table that the copy of the template cannot take, made again or not (a
// statement the engine refuses whatever the file): the template is made
// again once, and the failure names it. A table that fails in a database
// that is no new copy leaves the template alone.
TEST_F(DbaseTest, ATableThatFailsInANewCopyOfTheTemplateNamesTheTemplate) {
  const std::string templ = TheTemplate();
  ASSERT_FALSE(templ.empty());
  const std::string made = ReadFileBytes(templ);
  std::vector<std::string> tooMany;
  for (int i = 0; i < 9000; ++i)
    tooMany.push_back("OUTPUT_NUMBER_" + std::to_string(i));
  const auto failure = [&](TOutputDataModule& Store) {
    try {
      Store.CreateCaseTable("T1_2", tooMany);
    } catch (const std::exception& e) {
      return TOutputDataModule::FailureReason(e);
    }
    return std::string("no failure");
  };
  dm.CreateCaseTable("T1_1", {"FN"}); // a database that holds a table
  const std::string old = failure(dm);
  EXPECT_EQ(old.find(templ), std::string::npos) << old;
  EXPECT_TRUE(ReadFileBytes(templ) == made);

  TOutputDataModule store;
  ASSERT_TRUE(store.OpenOrCreateProjectDbase(tmp.File("new.mxl")));
  const std::string fresh = failure(store);
  EXPECT_NE(fresh.find("the template " + templ + ", which was made again"), std::string::npos)
      << fresh;
  EXPECT_NE(fresh.find(old), std::string::npos) << fresh; // the engine's reason too
  // Made once: the database goes on as any other (its tables, its next
  // failures said as the engine's).
  EXPECT_EQ(failure(store), old);
  store.CreateCaseTable("T1_3", {"FN"});
  EXPECT_TRUE(store.ZOLtableExists("T1_3"));
  EXPECT_TRUE(std::filesystem::exists(templ + ".check"));
  EXPECT_TRUE(dialogs.Log().empty());
}

// A copy of the template that the disk cannot take (a write that fails with
// ENOSPC) fails the open with the reason, naming the file, and leaves no
// file behind; a copy of a project's database to a new name alike. The
// template stays, and the next open takes it.
TEST_F(DbaseTest, AFullDiskWhileADatabaseIsMadeIsSaidWithItsReason) {
  const std::string project = tmp.File("full.mxl");
  const std::string file = tmp.File("full.fdb");
  const auto entries = [&] { return Entries(tmp.Path()); };
  dm.CreateCaseTable("T1_2", {"FN"}); // the database that is copied below
  const std::vector<std::string> before = entries();
  InjectWriteFailure(ENOSPC);
  TOutputDataModule store;
  EXPECT_FALSE(store.OpenOrCreateProjectDbase(project));
  EXPECT_FALSE(dm.CopyProjectDbase(tmp.File("copy.mxl")));
  InjectWriteFailure(0);
  EXPECT_EQ(entries(), before);
  ASSERT_EQ(dialogs.Log().size(), 2u);
  for (const auto& said : dialogs.Log()) {
    EXPECT_NE(said.Text.find("No space left on device"), std::string::npos) << said.Text;
    EXPECT_EQ(said.Text.find("File exists"), std::string::npos) << said.Text;
  }
  EXPECT_NE(dialogs.Log()[0].Text.find(file), std::string::npos) << dialogs.Log()[0].Text;
  EXPECT_NE(dialogs.Log()[1].Text.find(tmp.File("copy.fdb")), std::string::npos)
      << dialogs.Log()[1].Text;
  TOutputDataModule again;
  EXPECT_TRUE(again.OpenOrCreateProjectDbase(project));
}

// A new database stands in beside its place until its first table: the place
// holds a whole empty database, locked as the engine locks a database that
// it has open, so that another run is kept out from the start. The first
// table is made in the stand-in, which then takes the place (still locked:
// the engine has it open). Another store of the process that opens the path
// before has the stand-in put in place first, and both see one database. A
// store closed before its first table leaves the empty database in place,
// unlocked, for the next open. No temporary file stays.
TEST_F(DbaseTest, ANewDatabaseStandsInBesideItsPlaceUntilItsFirstTable) {
  const auto lockedOut = [](const std::string& File) {
    const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool out = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return out;
  };
  const auto temporaries = [&](const std::string& Name) {
    int n = 0;
    for (const std::string& e : Entries(tmp.Path()))
      n += e.rfind(Name + ".fdb.tmp", 0) == 0;
    return n;
  };
  {
    SCOPED_TRACE("its first table");
    TOutputDataModule store;
    ASSERT_TRUE(store.OpenOrCreateProjectDbase(tmp.File("made.mxl")));
    EXPECT_TRUE(lockedOut(tmp.File("made.fdb")));
    EXPECT_EQ(temporaries("made"), 1); // the stand-in
    store.CreateCaseTable("T1_2", {"FN"});
    EXPECT_TRUE(store.ZOLtableExists("T1_2"));
    EXPECT_TRUE(lockedOut(tmp.File("made.fdb")));
    EXPECT_EQ(temporaries("made"), 0);
    store.CloseDatabase();
    TOutputDataModule again;
    ASSERT_TRUE(again.OpenOrCreateProjectDbase(tmp.File("made.mxl")));
    EXPECT_TRUE(again.ZOLtableExists("T1_2"));
  }
  {
    SCOPED_TRACE("another store of the process");
    TOutputDataModule first, second;
    ASSERT_TRUE(first.OpenOrCreateProjectDbase(tmp.File("shared.mxl")));
    ASSERT_TRUE(second.OpenOrCreateProjectDbase(tmp.File("shared.mxl")));
    EXPECT_EQ(temporaries("shared"), 0);
    first.CreateCaseTable("T1_2", {"FN"});
    EXPECT_TRUE(second.ZOLtableExists("T1_2"));
    second.CreateCaseTable("T1_3", {"FN"});
    EXPECT_TRUE(first.ZOLtableExists("T1_3"));
  }
  {
    SCOPED_TRACE("closed before its first table");
    TOutputDataModule store;
    ASSERT_TRUE(store.OpenOrCreateProjectDbase(tmp.File("closed.mxl")));
    store.CloseDatabase();
    EXPECT_FALSE(lockedOut(tmp.File("closed.fdb")));
    EXPECT_EQ(temporaries("closed"), 0);
    TOutputDataModule again;
    ASSERT_TRUE(again.OpenOrCreateProjectDbase(tmp.File("closed.mxl")));
    EXPECT_TRUE(again.ZOL_FDConnection.GetTableNames().empty());
    again.CreateCaseTable("T1_2", {"FN"});
    EXPECT_TRUE(again.ZOLtableExists("T1_2"));
  }
  EXPECT_TRUE(dialogs.Log().empty());
}

// Where no file can be made, the open says so at once, naming the file.
TEST_F(DbaseTest, ANewDatabaseThatCannotBeMadeIsSaidAtOnce) {
  const std::string nowhere = tmp.File("missing/run.mxl"); // no such folder
  TOutputDataModule other;
  EXPECT_FALSE(other.OpenOrCreateProjectDbase(nowhere));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_NE(dialogs.Log()[0].Text.find(tmp.File("missing/run.fdb")), std::string::npos)
      << dialogs.Log()[0].Text;
}

TEST_F(DbaseTest, OpeningAgainKeepsTheDatabaseAndItsTables) {
  dm.CreateCaseTable("T1_2");
  dm.CloseDatabase();
  EXPECT_FALSE(dm.Connected());
  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(Project()));
  EXPECT_TRUE(dm.ZOLtableExists("T1_2"));
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(DbaseTest, ACaseTableHasTheFixedColumnsKeyAndInsertTrigger) {
  dm.CreateCaseTable("T1_2");
  dm.CreateCaseTable("T1_2"); // a second call leaves it be
  TDBConnection& c = dm.ZOL_FDConnection;
  EXPECT_EQ(c.GetFieldNames("T1_2"),
            (std::vector<std::string>{"ID", "CASENAME", "POINTTYPE", "POINTTIME", "COMMENT",
                                      "IDCURVE", "IDGROUP"}));
  EXPECT_EQ(Names(c, "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                     "RDB$RELATION_NAME = 'T1_2' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
            std::vector<std::string>{"PK_T1_2"});
  EXPECT_EQ(Names(c, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'T1_2' "
                     "AND RDB$TRIGGER_TYPE = 1 AND RDB$TRIGGER_SEQUENCE = 0"),
            std::vector<std::string>{"BI_T1_2_ID"});
}

TEST_F(DbaseTest, RowsGetIdsTenApartAcrossTables) {
  Show("T1_2");
  WriteRow(ptDesignPoint);
  WriteRow(ptOffDesign);
  int64_t a = dm.qryCase.FieldByName("ID").AsInteger();
  Show("T1_3");
  WriteRow(ptOffDesign);
  int64_t b = dm.qryCase.FieldByName("ID").AsInteger();
  EXPECT_EQ(b - a, 10);
  Show("T1_2");
  ASSERT_EQ(dm.qryCase.RecordCount(), 2);
  EXPECT_EQ(dm.qryCase.Row(1)[0], TDBValue(a));
  EXPECT_EQ(std::get<int64_t>(dm.qryCase.Row(0)[0]), a - 10);
  // A new record starts on curve and group 0; break rows leave them empty.
  EXPECT_EQ(dm.qryCase.FieldByName("IDCURVE").AsInteger(), 0);
  EXPECT_FALSE(dm.qryCase.FieldByName("IDGROUP").IsNull());
}

TEST_F(DbaseTest, AddAndDropColumnWorkOnceAndKeepQuotedNames) {
  dm.CreateCaseTable("T1_2");
  TDBConnection& c = dm.ZOL_FDConnection;
  // Exact case, a quote and a bracket: the names are kept as they are.
  for (std::string name : {"Tt3", "W\"2", "[CO2]4", "Tt3"})
    EXPECT_TRUE(dm.AddOutputColumn("T1_2", name));
  c.ExecSQL("EXECUTE PROCEDURE ADD_COLUMN(?, ?, ?)",
            {std::string("T1_2"), std::string("Pt3"), std::string("DOUBLE PRECISION")});
  EXPECT_EQ(dm.OutputColumnsOf("T1_2"), (std::vector<std::string>{"Tt3", "W\"2", "[CO2]4", "Pt3"}));
  dm.DropOutputColumn("T1_2", "W\"2");
  dm.DropOutputColumn("T1_2", "nothing");
  c.ExecSQL("EXECUTE PROCEDURE DROP_COLUMN(?, ?)", {std::string("T1_2"), std::string("Tt3")});
  EXPECT_EQ(dm.OutputColumnsOf("T1_2"), (std::vector<std::string>{"[CO2]4", "Pt3"}));

  c.ExecSQL("EXECUTE PROCEDURE ALTER_COLUMN(?, ?, ?)",
            {std::string("T1_2"), std::string("Pt3"), std::string("VARCHAR(40)")});
  TDBQuery q(&c);
  q.SQL = "SELECT * FROM T1_2";
  q.Open();
  EXPECT_EQ(q.FieldByName("Pt3").DataType, ftString);
  EXPECT_EQ(q.FieldByName("Pt3").Size, 40);

  dm.DefineCaseTableColumns("T1_2", {"Pt3", "N1"}, false);
  EXPECT_EQ(dm.OutputColumnsOf("T1_2"), (std::vector<std::string>{"[CO2]4", "Pt3", "N1"}));
  dm.DefineCaseTableColumns("T1_2", {"Pt3", "N1"}, true);
  EXPECT_EQ(dm.OutputColumnsOf("T1_2"), (std::vector<std::string>{"Pt3", "N1"}));
}

TEST_F(DbaseTest, AQuoteInANameNeitherBreaksNorInjectsAStatement) {
  const std::string evil = "x\"; DROP TABLE \"T1_2";
  dm.CreateCaseTable("T1_2");
  ASSERT_TRUE(dm.AddOutputColumn("T1_2", evil));
  Show("T1_2");
  WriteRow(ptOffDesign, {{evil, 4.5}}, "it's a \"comment\"");
  EXPECT_TRUE(dm.FieldsNotFound.Count() == 0);
  Show("T1_2");
  EXPECT_EQ(dm.qryCase.FieldByName(evil).AsFloat(), 4.5);
  EXPECT_EQ(dm.qryCase.FieldByName("COMMENT").AsString(), "it's a \"comment\"");
  EXPECT_TRUE(dm.ZOLtableExists("T1_2"));

  // The same for table names.
  const std::string table = "T'1\"";
  dm.CreateCaseTable(table);
  Show(table);
  WriteRow(ptDesignPoint);
  EXPECT_EQ(Count(table), 1);
  dm.DeleteTable(table);
  EXPECT_FALSE(dm.ZOLtableExists(table));
}

TEST_F(DbaseTest, TwelveUnknownNamesLeaveElevenLines) {
  dm.CreateCaseTable("T1_2");
  dm.AddOutputColumn("T1_2", "Known");
  Show("T1_2");
  std::vector<std::pair<std::string, double>> values{{"Known", 1.0}};
  for (int i = 1; i <= 12; ++i)
    values.push_back({"U" + std::to_string(i), i});
  WriteRow(ptOffDesign, values);
  ASSERT_EQ(dm.FieldsNotFound.Count(), 11);
  EXPECT_EQ(dm.FieldsNotFound[0], "U1");
  EXPECT_EQ(dm.FieldsNotFound[9], "U10");
  EXPECT_EQ(dm.FieldsNotFound[10], "and more...");
  EXPECT_EQ(dm.qryCase.FieldByName("Known").AsFloat(), 1.0);
  dm.InitTableWrite();
  EXPECT_EQ(dm.FieldsNotFound.Count(), 0);
}

TEST_F(DbaseTest, ANameOverTheIdentifierLimitGetsNoColumnAndOneWarningPerRun) {
  const std::string longName(40, 'N');
  const std::string fits(31, 'F');
  dm.CreateCaseTable("T1_2");
  EXPECT_FALSE(dm.AddOutputColumn("T1_2", longName));
  EXPECT_TRUE(dm.AddOutputColumn("T1_2", fits));
  Show("T1_2");
  for (int point = 0; point < 3; ++point) {
    WriteRow(ptOffDesign, {{longName, 1.0}, {fits, 2.0}});
    EXPECT_EQ(dm.FieldsNotFound.Count(), 0); // the tables need no redefinition
  }
  EXPECT_EQ(dm.OutputColumnsOf("T1_2"), std::vector<std::string>{fits});
  auto warned = [&] {
    int n = 0;
    for (const std::string& t : MessageTexts())
      n += t.find(longName) != std::string::npos;
    return n;
  };
  EXPECT_EQ(warned(), 1);
  dm.ResetNameWarnings();
  dm.AddOutputColumn("T1_2", longName);
  EXPECT_EQ(warned(), 2);
}

TEST_F(DbaseTest, NonFiniteValuesAreNullAndTextsAreCutToTheirColumns) {
  dm.CreateCaseTable("T1_2");
  for (std::string n : {"A", "B", "C", "D"})
    dm.AddOutputColumn("T1_2", n);
  Show("T1_2");
  const std::string longComment = std::string(99, 'c') + "\xC3\xA9\xC3\xA9"; // 101 characters
  dm.InitTableWrite();
  dm.qryCase.Append();
  dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptOffDesign);
  TOutputDataModule::WriteTextField(dm.qryCase, "COMMENT", longComment);
  TOutputDataModule::WriteTextField(dm.qryCase, "CASENAME", std::string(60, 'k'));
  dm.WriteToFloatField(dm.qryCase, "POINTTIME", 2.5, "0.####");
  dm.WriteToFloatField(dm.qryCase, "A", std::nan(""), "0.0");
  dm.WriteToFloatField(dm.qryCase, "B", std::numeric_limits<double>::infinity(), "0.0");
  dm.WriteToFloatField(dm.qryCase, "C", -std::numeric_limits<double>::infinity(), "0.0");
  dm.WriteToFloatField(dm.qryCase, "D", 1.25e300, "0.00E+00");
  dm.qryCase.Post();
  EXPECT_EQ(dm.qryCase.FieldByName("D").DisplayFormat, "0.00E+00");

  Show("T1_2");
  ASSERT_EQ(dm.qryCase.RecordCount(), 1);
  for (std::string n : {"A", "B", "C"})
    EXPECT_TRUE(dm.qryCase.FieldByName(n).IsNull()) << n;
  EXPECT_EQ(dm.qryCase.FieldByName("D").AsFloat(), 1.25e300);
  EXPECT_EQ(dm.qryCase.FieldByName("POINTTIME").AsFloat(), 2.5);
  EXPECT_EQ(dm.qryCase.FieldByName("COMMENT").AsString(), std::string(99, 'c') + "\xC3\xA9");
  EXPECT_EQ(dm.qryCase.FieldByName("CASENAME").AsString(), std::string(50, 'k'));
}

// The outputs of a run's rows go into the columns of their names whatever
// changes between two rows: the names at their places, a format, the
// query's columns (another order, a column added), an output that has no
// column (noted at every row), one that a fixed column also takes.
TEST_F(DbaseTest, TheOutputsOfARowGoIntoTheColumnsOfTheirNamesWhateverChangesBetweenRows) {
  for (std::string t : {"T1_2", "T1_3"})
    dm.CreateCaseTable(t);
  for (std::string n : {"A", "B", "C"})
    dm.AddOutputColumn("T1_2", n);
  for (std::string n : {"C", "Z", "B", "A"})
    dm.AddOutputColumn("T1_3", n);
  TOutputParameterArray a;
  a.CalcMode = cmDesign;
  TObject form;
  using TOutputs = std::vector<std::pair<std::string, std::string>>; // name, format
  const TOutputs abc{{"A", "0.0"}, {"B", "0.0"}, {"C", "0.0"}};
  struct TRow {
    const char* What;
    const char* Table;
    TOutputs Outputs;
    std::vector<double> Values;
    std::vector<std::string> NotFound;
  } rows[] = {
      {"the first row", "T1_2", abc, {10, 11, 12}, {}},
      {"the same names", "T1_2", abc, {20, std::nan(""), 22}, {}},
      {"places swapped", "T1_2", {{"C", "0.0"}, {"A", "0.0"}, {"B", "0.0"}}, {31, 32, 33}, {}},
      {"a format changed", "T1_2", {{"C", "0.000"}, {"A", "0.0"}, {"B", "0.0"}}, {41, 42, 43}, {}},
      {"one more output",
       "T1_2",
       {{"C", "0.0"}, {"A", "0.0"}, {"B", "0.0"}, {"Z", "0.0"}},
       {51, 52, 53, 54},
       {"Z"}},
      {"again",
       "T1_2",
       {{"C", "0.0"}, {"A", "0.0"}, {"B", "0.0"}, {"Z", "0.0"}},
       {61, 62, 63, 64},
       {"Z"}},
      {"other columns",
       "T1_3",
       {{"C", "0.0"}, {"A", "0.0"}, {"B", "0.0"}, {"Z", "0.0"}},
       {71, 72, 73, 74},
       {}},
      {"a fixed column's name", "T1_3", {{"A", "0.0"}, {"POINTTIME", "0.00"}}, {81, 82}, {}},
      {"once more", "T1_3", {{"A", "0.0"}, {"POINTTIME", "0.00"}}, {91, 92}, {}},
  };
  // Two rows set no POINTTIME: nothing but the columns then tells them apart.
  auto Timed = [](const TRow& r) {
    return std::string(r.What) != "other columns" && std::string(r.What) != "again";
  };
  std::string shown;
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    a.ClearOutputDataArrays();
    for (size_t i = 0; i < r.Outputs.size(); ++i)
      ASSERT_TRUE(
          a.AddToOutputDataArrays(&form, r.Outputs[i].first, r.Values[i], r.Outputs[i].second, ""));
    if (shown != r.Table) Show(shown = r.Table);
    dm.InitTableWrite();
    dm.qryCase.Append();
    dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptTransient);
    if (Timed(r)) dm.WriteToFloatField(dm.qryCase, "POINTTIME", 1, "0.####");
    dm.WriteOutputs(dm.qryCase, a.begin(), static_cast<size_t>(a.Length()), a.NamesMark());
    std::vector<std::string> notFound;
    for (int i = 0; i < dm.FieldsNotFound.Count(); ++i)
      notFound.push_back(dm.FieldsNotFound.Strings(i));
    EXPECT_EQ(notFound, r.NotFound);
    dm.qryCase.Post();
    // What the row holds, and the formats the last writer of each column gave.
    for (size_t i = 0; i < r.Outputs.size(); ++i) {
      const auto& [name, format] = r.Outputs[i];
      const TField* f = dm.qryCase.FindField(name);
      if (!f) continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(f->DisplayFormat, format);
      if (std::isnan(r.Values[i]))
        EXPECT_TRUE(f->IsNull());
      else
        EXPECT_EQ(f->AsFloat(), r.Values[i]);
    }
  }
  // And what the tables hold, row by row.
  auto stored = [&](const std::string& table) {
    TDBQuery q(&dm.ZOL_FDConnection);
    q.SQL = "SELECT * FROM " + QuotedIdent(table) + " ORDER BY ID";
    q.Open();
    std::vector<std::map<std::string, TDBValue>> r;
    for (q.First(); !q.Eof(); q.Next()) {
      r.emplace_back();
      for (std::string n : {"A", "B", "C", "Z", "POINTTIME"})
        if (const TField* f = q.FindField(n)) r.back()[n] = f->Value();
    }
    return r;
  };
  const auto t2 = stored("T1_2"), t3 = stored("T1_3");
  ASSERT_EQ(t2.size(), 6u);
  ASSERT_EQ(t3.size(), 3u);
  size_t k2 = 0, k3 = 0;
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    const auto& row = std::string(r.Table) == "T1_2" ? t2[k2++] : t3[k3++];
    std::map<std::string, TDBValue> want;
    for (const auto& [name, value] : row)
      want[name] = name == "POINTTIME" && Timed(r) ? TDBValue(1.0) : TDBValue{};
    for (size_t i = 0; i < r.Outputs.size(); ++i)
      if (row.count(r.Outputs[i].first))
        want[r.Outputs[i].first] = std::isnan(r.Values[i]) ? TDBValue{} : TDBValue(r.Values[i]);
    EXPECT_EQ(row, want);
  }
}

TEST_F(DbaseTest, PointTypeTexts) {
  const std::vector<std::pair<int, std::string>> cases{{0, "Design point"},
                                                       {1, "Off-design"},
                                                       {2, "Transient"},
                                                       {3, "<break>"},
                                                       {4, "<auto-break>"},
                                                       {5, "<group>"},
                                                       {6, "<case-break>"},
                                                       {7, ""},
                                                       {-1, ""}};
  for (const auto& [v, text] : cases)
    EXPECT_EQ(TOutputDataModule::PointTypeText(v), text) << v;
  Show("T1_2");
  WriteRow(ptBreak);
  EXPECT_EQ(TOutputDataModule::PointTypeText(dm.qryCase.FieldByName("POINTTYPE")), "<break>");
  EXPECT_EQ(dm.qryCase.FieldByName("POINTTIME").DisplayFormat, "0.####");
  EXPECT_EQ(dm.qryCase.FieldByName("IDCURVE").DisplayLabel, "curve #");
  EXPECT_TRUE(dm.qryCase.FieldByName("IDCURVE").IsNull());
}

// A database that cannot be created is a warning and False, never an exception.
TEST(DbaseOpenTest, AnUnusableDatabaseIsReportedNotThrown) {
  TempDir tmp;
  DialogScope dialogs;
  TOutputDataModule dm;
  EXPECT_FALSE(dm.OpenOrCreateProjectDbase(tmp.File("no/such/folder/engine.mxl")));
  EXPECT_FALSE(dm.Connected());
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].Type, mtWarning);
  EXPECT_NE(dialogs.Log()[0].Text.find("without output to case tables"), std::string::npos);

  // A file that is no database is not replaced, and stays as it was.
  WriteFileBytes(tmp.File("junk.fdb"), "not a database");
  EXPECT_FALSE(dm.OpenOrCreateProjectDbase(tmp.File("junk.mxl")));
  EXPECT_EQ(ReadFileBytes(tmp.File("junk.fdb")), "not a database");
  EXPECT_EQ(dm.GetNCurves(), 0);
  EXPECT_EQ(dm.DeleteUnusedTables({}), 0);
}

TEST_F(DbaseTest, SaveAsCopiesTheDatabaseToTheNewProjectsPath) {
  Show("T1_2");
  WriteRow(ptDesignPoint);
  ASSERT_TRUE(dm.CopyProjectDbase(tmp.File("Copy.mxl")));
  EXPECT_EQ(dm.ZOL_FDConnection.Database, tmp.File("Copy.fdb"));
  EXPECT_EQ(Count("T1_2"), 1);
  EXPECT_TRUE(FileExists(DbFile()));
}

} // namespace
} // namespace zol::test
