// The value lists of the series generators, filled from start, end and
// increment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/Forms.h"
#include "source/controls/SeriesList.h"
#include "vcl/NumGrid.h"

namespace zol::test {
namespace {

std::vector<double> ListOf(TNumGrid* g) {
  std::vector<double> v;
  for (int32_t i = 0; i < SeriesListLength(g); ++i)
    v.push_back(SeriesListValue(g, i));
  return v;
}

class SeriesList : public ::testing::Test {
protected:
  DialogScope dialogs;
  std::unique_ptr<TForm> owner = std::make_unique<TForm>(nullptr);
  TNumGrid* list = MakeSeriesListGrid(owner.get(), nullptr, "List");
  // A list that was there before: 7, 8.
  void Previous() {
    list->SetRowCount(2);
    list->SetDValues(0, 0, 7);
    list->SetDValues(0, 1, 8);
  }
};

TEST_F(SeriesList, ListsFromStartEndAndIncrement) {
  const double nan = NAN;
  struct Case {
    double Start, End, Incr;
    std::vector<double> List;
  } cases[] = {
      {0, 10000, 3000, {0, 3000, 6000, 9000, 10000}},
      {0, 1, 0.3, {0, 0.3, 0.6, 0.9, 1}},
      {0, 1, 0.25, {0, 0.25, 0.5, 0.75, 1}},
      // 2.1/0.7 is 3.0000000000000004: no fifth row just past the end.
      {0, 2.1, 0.7, {0, 0.7, 1.4, 2.1}},
      {100, 40, -20, {100, 80, 60, 40}},
      // A range against the increment's sign: the end alone.
      {10, 0, 3, {0}},
      {0, -1e300, 1, {-1e300}},
      // No step: the start alone.
      {5, 9, 0, {5}},
      {5, 9, 1e-15, {5}},
      {5, nan, 1, {5}},
      {5, 9, nan, {5}},
      {0, 9999, 1, {}}, // 10000 rows: the most a list holds (checked by length)
      {3, 3, 1, {3}},
  };
  for (const Case& c : cases) {
    Previous();
    EXPECT_TRUE(GenerateSeriesList(list, c.Start, c.End, c.Incr, TNaNStart::LeaveRow))
        << c.Start << " " << c.End << " " << c.Incr;
    const std::vector<double> got = ListOf(list);
    if (c.List.empty()) {
      ASSERT_EQ(got.size(), 10000u);
      EXPECT_DOUBLE_EQ(got.back(), 9999);
      EXPECT_DOUBLE_EQ(got[5000], 5000);
      continue;
    }
    ASSERT_EQ(got.size(), c.List.size()) << c.Start << " " << c.End << " " << c.Incr;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.List[i], 1e-12 * std::max(1.0, std::fabs(c.List[i])))
          << c.Start << " " << c.End << " " << c.Incr << " row " << i;
    // The last row is the end value itself, not the sum of the steps.
    if (c.List.size() > 1) {
      EXPECT_EQ(got.back(), c.End);
    }
  }
}

TEST_F(SeriesList, ListsTooLongLeaveTheListAsItWas) {
  for (double end : {20000.0, 10000.0, 1e300}) {
    Previous();
    EXPECT_FALSE(GenerateSeriesList(list, 0, end, 1, TNaNStart::WriteRow)) << end;
    EXPECT_EQ(ListOf(list), (std::vector<double>{7, 8})) << end;
  }
}

TEST_F(SeriesList, AStartThatIsNoNumberIsLeftOrWrittenAsTheCallerSays) {
  Previous();
  ASSERT_TRUE(GenerateSeriesList(list, NAN, 5, 1, TNaNStart::LeaveRow));
  EXPECT_EQ(ListOf(list), (std::vector<double>{7}));
  Previous();
  ASSERT_TRUE(GenerateSeriesList(list, NAN, 5, 1, TNaNStart::WriteRow));
  ASSERT_EQ(SeriesListLength(list), 1);
  EXPECT_NE(SeriesListValue(list, 0), 7);
}

} // namespace
} // namespace zol::test
