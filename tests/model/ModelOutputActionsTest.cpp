// The model window's output action "&Drop Output Table" against a real
// embedded database: executed as a menu item would, it empties the focused
// case's table and makes it again, and leaves the other cases' tables alone.
#include <gtest/gtest.h>

#include "platform/ActnList.h"
#include "platform/Menus.h"
#include "source/model/CfgTree.h"
#include "source/output/zolodmod.h"
#include "tests/common/RunsTestComps.h"
#include "tests/common/TestSupport.h"

using namespace zol::test;

namespace {

class ModelOutputActions : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dm.OpenOrCreateProjectDbase(tmp.File("engine.mxl")));
    m->Dmod = &dm;
    m->RunOutput.SaveOperatingPointResults = [this](bool Confirm, const std::string& Comment,
                                                    TCalcMode Mode) {
      m->CaseTables.SaveOperatingPointResults(Confirm, Comment, Mode);
    };
  }
  void TearDown() override { m->Dmod = nullptr; }
  int64_t RowCount(const std::string& Table) {
    TDBQuery q(&dm.ZOL_FDConnection);
    q.SQL = "SELECT COUNT(*) FROM " + QuotedIdent(Table);
    q.Open();
    return q.Fields(0).AsInteger();
  }

  zol::test::TempDir tmp;
  DialogScope dialogs;
  TOutputDataModule dm;
  TRunsTestModel t;
  TModelform* m = t.Model;
  static constexpr const char* Table = "T11_CASE";
};

} // namespace

TEST_F(ModelOutputActions, DropOutputTableRunsFromItsMenuItemOnTheFocusedCase) {
  TAction* a = m->DropOutputTableAction;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Caption(), "&Drop Output Table");
  EXPECT_EQ(a->Owner(), m);
  EXPECT_EQ(a->ActionList(), m->OutputListActions);

  t.FocusCase(ctpDesign);
  ASSERT_TRUE(m->CalcDesign("Design Point", true, false, false));
  ASSERT_EQ(RowCount(Table), 1);
  // A table of a case that is not focused keeps its rows.
  dm.ZOL_FDConnection.ExecSQL(std::string("CREATE TABLE ") + QuotedIdent("T12_OTHER") +
                              " (ID INTEGER)");
  dm.ZOL_FDConnection.ExecSQL(std::string("INSERT INTO ") + QuotedIdent("T12_OTHER") +
                              " VALUES (1)");

  auto* item = new TMenuItem(m);
  item->SetAction(a);
  EXPECT_EQ(item->Caption(), "&Drop Output Table");
  item->Click();
  EXPECT_TRUE(dm.ZOLtableExists(Table));
  EXPECT_EQ(RowCount(Table), 0);
  EXPECT_EQ(RowCount("T12_OTHER"), 1);
}
