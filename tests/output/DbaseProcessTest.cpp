// The database file seen from other processes: a writer killed in the middle
// of a run leaves a database that opens with every run it committed and the
// other cases' tables as they were, and the engine's own command-line tool
// opens what the store wrote.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "DbaseTestSupport.h"
#include "platform/Files.h"

namespace zol::test {
namespace {

const char* const ChildProjectVar = "ZOL_DB_CHILD_PROJECT";

// Run only as the child of the test below: writes runs of five points into
// table TS as the model writes a run's rows (one transaction, committed at
// the run's end), reporting each committed run's IDs on stdout, until it is
// killed.
TEST(DbaseChildProcess, DISABLED_WritesPointsUntilKilled) {
  const char* project = std::getenv(ChildProjectVar);
  ASSERT_NE(project, nullptr);
  TOutputDataModule dm;
  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(project));
  ASSERT_TRUE(dm.DefineOutputQuery({"TS"}, false));
  dm.OpenCaseQuery();
  for (int point = 0;; ++point) {
    std::vector<long long> ids;
    for (int i = 0; i < 5; ++i, ++point) {
      dm.InitTableWrite();
      dm.qryCase.Append();
      dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(ptTransient);
      dm.WriteToFloatField(dm.qryCase, "POINTTIME", point * 0.1, "0.####");
      dm.WriteToFloatField(dm.qryCase, "N1", 1000.0 + point, "0.0");
      dm.PostRow();
      ids.push_back(static_cast<long long>(dm.qryCase.FieldByName("ID").AsInteger()));
    }
    dm.CommitRows();
    for (long long id : ids)
      std::printf("committed %lld\n", id);
    std::fflush(stdout);
  }
}

TEST_F(DbaseTest, AWriterKilledMidRunLeavesEveryCommittedRunAndTheOtherTables) {
  dm.CreateCaseTable("TS", {"N1"});
  // An earlier case's table.
  Show("TE");
  dm.DefineCaseTableColumns("TE", {"FN"}, false);
  Show("TE");
  for (int i = 0; i < 3; ++i)
    WriteRow(ptOffDesign, {{"FN", 10.0 + i}});
  dm.CloseDatabase(); // the engine gives a database file to one process at a time

  // Everything the child needs is made before the fork: this process has
  // threads, so the child may only exec.
  std::string var = std::string(ChildProjectVar) + "=" + Project();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    env.push_back(*e);
  env.push_back(var.data());
  env.push_back(nullptr);
  char arg0[] = "zol_tests_output", arg1[] = "--gtest_also_run_disabled_tests",
       arg2[] = "--gtest_filter=DbaseChildProcess.DISABLED_WritesPointsUntilKilled";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execve("/proc/self/exe", argv, env.data());
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* in = ::fdopen(out[0], "r");
  std::set<int64_t> reported;
  char line[256];
  while (reported.size() < 50 && std::fgets(line, sizeof line, in)) {
    long long id;
    if (std::sscanf(line, "committed %lld", &id) == 1) reported.insert(id);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(in);
  ASSERT_EQ(reported.size(), 50u) << "the writer stopped before it was killed";
  EXPECT_TRUE(WIFSIGNALED(status));

  ASSERT_TRUE(dm.OpenOrCreateProjectDbase(Project()));
  Show("TS");
  std::set<int64_t> stored;
  for (dm.qryCase.First(); !dm.qryCase.Eof(); dm.qryCase.Next()) {
    stored.insert(dm.qryCase.FieldByName("ID").AsInteger());
    EXPECT_FALSE(dm.qryCase.FieldByName("N1").IsNull());
  }
  for (int64_t id : reported)
    EXPECT_TRUE(stored.count(id)) << id;
  // Whole runs only.
  EXPECT_EQ(stored.size() % 5, 0u);
  EXPECT_EQ(dm.ZOL_FDConnection.ExecSQLScalar("SELECT SUM(\"FN\") FROM TE"), TDBValue(33.0));
  WriteRow(ptTransient, {{"N1", 1.0}}); // and it takes new rows
  EXPECT_GT(dm.qryCase.FieldByName("ID").AsInteger(), *stored.rbegin());
}

TEST_F(DbaseTest, TheEnginesCommandLineToolOpensAWrittenDatabase) {
  dm.CreateCaseTable("T1_2");
  dm.AddOutputColumn("T1_2", "Tt3");
  Show("T1_2");
  WriteRow(ptDesignPoint, {{"Tt3", 288.15}}, "Design Point");
  WriteRow(ptOffDesign, {{"Tt3", 300.5}});
  dm.CloseDatabase();

  std::string script = tmp.File("check.sql");
  WriteFileBytes(script, "SELECT 'rows=' || COUNT(*) FROM T1_2;\n"
                         "SELECT 'max=' || MAX(\"Tt3\") FROM T1_2;\n"
                         "SELECT 'page=' || MON$PAGE_SIZE FROM MON$DATABASE;\n");
  if (!HaveProgram("isql-fb")) GTEST_SKIP() << MissingProgram("isql-fb", "firebird3.0-utils");
  const ProgramRun run =
      RunProgram("isql-fb -user SYSDBA -q -i " + ShellWord(script) + " " + ShellWord(DbFile()));
  const std::string& output = run.Output;
  ASSERT_EQ(run.Status, 0) << "isql-fb failed:\n" << output;
  EXPECT_NE(output.find("rows=2"), std::string::npos) << output;
  EXPECT_NE(output.find("max=300.5"), std::string::npos) << output;
  EXPECT_NE(output.find("page=4096"), std::string::npos) << output;
}

} // namespace
} // namespace zol::test
