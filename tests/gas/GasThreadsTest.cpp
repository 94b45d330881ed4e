// The gas model's kept answers belong to a thread: threads that ask at the
// same time as the one that first used the model, and threads that start
// after others ended, get the answers a single thread gets, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/gas/StdAir.h"

namespace {

struct TAnswers {
  std::vector<double> Values;
  bool operator==(const TAnswers& o) const {
    return Values.size() == o.Values.size() &&
           std::memcmp(Values.data(), o.Values.data(), Values.size() * sizeof(double)) == 0;
  }
};

// Mixtures of air and combustion products at many temperatures: the
// mixture table, the property memos and the temperature inversion all fill
// and overwrite their slots.
TAnswers Ask(int Rounds) {
  TAnswers a;
  for (int round = 0; round < Rounds; ++round)
    for (int k = 0; k < 40; ++k) {
      TGasComposition c = StdAirComposition;
      const double burnt = 0.002 * k;
      c[gtCO2] += burnt;
      c[gtH2Og] += burnt / 2;
      c[gtN2] -= 1.5 * burnt;
      const double T = 300 + 25 * k;
      const double h = GetH(c, T);
      double back = 1000;
      const bool ok = GetT(c, back, "gas threads test", {.H = h, .Acc = 1e-9});
      TGasconditions s;
      s.Composition = c;
      s.Tt = T;
      s.Pt = 1e5 + 1e4 * k;
      s.W = 10;
      SetCorrectionFactors(s, true);
      a.Values.insert(a.Values.end(), {h, ok ? back : -1, GetCp(c, T), GetS(c, {.T = T, .P = 2e5}),
                                       s.FlowCorrectionFactor});
    }
  return a;
}

TEST(GasThreads, EveryThreadGetsTheAnswersOfOne) {
  // This thread asks first (its answers are kept apart from the others').
  const TAnswers alone = Ask(1);
  std::vector<TAnswers> got(6);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] { got[t] = Ask(3); });
  const TAnswers here = Ask(3);
  for (std::thread& th : threads)
    th.join();
  // Threads started after those ended may reuse their storage.
  for (int again = 0; again < 3; ++again)
    std::thread([&] {
      EXPECT_TRUE(Ask(1) == alone);
      EXPECT_TRUE(Ask(1) == alone);
    }).join();
  TAnswers threeRounds;
  for (int r = 0; r < 3; ++r)
    threeRounds.Values.insert(threeRounds.Values.end(), alone.Values.begin(), alone.Values.end());
  EXPECT_TRUE(here == threeRounds);
  for (size_t t = 0; t < got.size(); ++t)
    EXPECT_TRUE(got[t] == threeRounds) << "thread " << t;
}

} // namespace
