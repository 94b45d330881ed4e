// Shared fixture of the project database tests: an output store whose
// project lives in a private temporary folder, and helpers that write rows
// the way the model does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/Files.h"
#include "source/output/zolodmod.h"

namespace zol::test {

class DbaseTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dm.OpenOrCreateProjectDbase(Project())); }
  std::string Project() const { return tmp.File("engine.mxl"); }
  std::string DbFile() const { return tmp.File("engine.fdb"); }

  // The bytes of this database once it holds a case table with a row, as
  // another run's database copied over a template would: closes it.
  std::string BytesWithACaseTable() {
    dm.CreateCaseTable("T1_9", {"FN"});
    dm.ZOL_FDConnection.ExecSQL("INSERT INTO T1_9 (POINTTYPE) VALUES (1)");
    dm.CloseDatabase();
    return ReadFileBytes(DbFile());
  }

  // Shows one table in the case query and opens it.
  void Show(const std::string& table, const std::vector<std::string>& more = {}) {
    std::vector<std::string> tables{table};
    tables.insert(tables.end(), more.begin(), more.end());
    ASSERT_TRUE(dm.DefineOutputQuery(tables, false));
    dm.OpenCaseQuery();
  }

  // Writes one row into the shown table as the model does.
  void WriteRow(int pointType, const std::vector<std::pair<std::string, double>>& values = {},
                const std::string& comment = "") {
    dm.InitTableWrite();
    dm.qryCase.Append();
    dm.qryCase.FieldByName("POINTTYPE").SetAsInteger(pointType);
    if (pointType > 2) {
      dm.qryCase.FieldByName("IDCURVE").Clear();
      dm.qryCase.FieldByName("IDGROUP").Clear();
    }
    TOutputDataModule::WriteTextField(dm.qryCase, "COMMENT", comment);
    TOutputDataModule::WriteTextField(dm.qryCase, "CASENAME", "1.1 7");
    for (const auto& [name, value] : values)
      dm.WriteToFloatField(dm.qryCase, name, value, "0.000");
    dm.qryCase.Post();
  }

  // A table with the given point types, written in this order.
  void FillTable(const std::string& table, const std::vector<int>& types) {
    Show(table);
    for (int t : types)
      WriteRow(t);
  }

  int64_t Count(const std::string& table) {
    return std::get<int64_t>(
        dm.ZOL_FDConnection.ExecSQLScalar("SELECT COUNT(*) FROM " + QuotedIdent(table)));
  }

  TempDir tmp;
  DialogScope dialogs;
  TOutputDataModule dm;
};

} // namespace zol::test
