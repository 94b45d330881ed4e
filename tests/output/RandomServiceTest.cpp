// The model's random numbers: reproducible from a seed, strictly inside
// (0, 1), and normal deviates with the right spread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/output/RandomService.h"

namespace {

TEST(RandomService, ASeedRepeatsItsSequence) {
  TRandomService a(7), b(7), c(8);
  std::vector<double> first;
  for (int i = 0; i < 100; ++i)
    first.push_back(a.Uniform());
  int same = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(b.Uniform(), first[i]);
    same += c.Uniform() == first[i];
  }
  EXPECT_EQ(same, 0);
  a.SetSeed(7);
  EXPECT_EQ(a.Uniform(), first[0]);
  EXPECT_EQ(a.Seed(), 7u);
  a.Randomize();
  EXPECT_NE(a.Seed(), 7u);
}

TEST(RandomService, DrawsLieInsideTheOpenIntervalAndGaussIsStandardNormal) {
  TRandomService r(12345);
  const int n = 100000;
  double sum = 0, gsum = 0, gsq = 0;
  for (int i = 0; i < n; ++i) {
    const double u = r.Uniform();
    ASSERT_GT(u, 0);
    ASSERT_LT(u, 1);
    sum += u;
    const double g = r.Gauss();
    ASSERT_TRUE(std::isfinite(g));
    gsum += g;
    gsq += g * g;
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
  EXPECT_NEAR(gsum / n, 0, 0.02);
  EXPECT_NEAR(std::sqrt(gsq / n), 1, 0.02);
}

} // namespace
