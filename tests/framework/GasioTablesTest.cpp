// Tables a gas-path component reads in every pass: the values follow every
// change of the cells and the column's units, and a cell the grid refuses is
// reported on every read, as a fresh read would.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "source/framework/Gasiocompform.h"

using namespace zol::test;

namespace {

class GridColumnValues : public ::testing::Test {
protected:
  DialogScope dialogs;
  TNumGrid* g = nullptr;
  TGridColumnValues cache;

  void SetUp() override {
    g = new TNumGrid(nullptr);
    g->SetColCount(2);
    g->SetRowCount(4);
    g->Columns()->Items(0)->SetStringCol(true);
    g->Columns()->Items(1)->SetParType(ptConcM);
    for (int r = 1; r < 4; ++r)
      g->SetCells(1, r, std::to_string(10 * r));
  }
  void TearDown() override { delete g; }
  std::vector<double> Fresh(int LastRow) {
    std::vector<double> v;
    for (int r = 1; r <= LastRow; ++r)
      v.push_back(static_cast<double>(g->DValues(1, r)));
    return v;
  }
};

TEST_F(GridColumnValues, FollowEveryChangeOfTheCells) {
  EXPECT_EQ(cache.Read(g, 1, 3), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(cache.Read(g, 1, 3), Fresh(3));
  g->SetCells(1, 2, "25.5");
  EXPECT_EQ(cache.Read(g, 1, 3), (std::vector<double>{10, 25.5, 30}));
  // Fewer rows, another grid's rows of the same column.
  EXPECT_EQ(cache.Read(g, 1, 2), (std::vector<double>{10, 25.5}));
  TNumGrid other(nullptr);
  other.SetColCount(2);
  other.SetRowCount(3);
  other.SetCells(1, 1, "7");
  other.SetCells(1, 2, "8");
  EXPECT_EQ(cache.Read(&other, 1, 2), (std::vector<double>{7, 8}));
  EXPECT_EQ(cache.Read(g, 1, 0), std::vector<double>{});
}

TEST_F(GridColumnValues, FollowTheColumnsScaleAndRange) {
  EXPECT_EQ(cache.Read(g, 1, 1), (std::vector<double>{10}));
  g->Columns()->Items(1)->SetCustomScale(2);
  EXPECT_EQ(cache.Read(g, 1, 1), Fresh(1));
  EXPECT_EQ(cache.Read(g, 1, 1), (std::vector<double>{20}));
  g->Columns()->Items(1)->SetCustomScale(1);
  EXPECT_EQ(cache.Read(g, 1, 1), (std::vector<double>{10}));
  g->Columns()->Items(1)->SetMax(5);
  EXPECT_EQ(cache.Read(g, 1, 1), Fresh(1));
}

TEST_F(GridColumnValues, ACellTheGridRefusesIsReportedOnEveryRead) {
  g->SetCells(1, 2, "abc");
  EXPECT_EQ(cache.Read(g, 1, 3), (std::vector<double>{10, 0, 30}));
  EXPECT_EQ(cache.Read(g, 1, 3), (std::vector<double>{10, 0, 30}));
  EXPECT_EQ(MessageTexts().size(), 2u);
  g->SetCells(1, 2, "20");
  EXPECT_EQ(cache.Read(g, 1, 3), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(MessageTexts().size(), 2u);
}

} // namespace
