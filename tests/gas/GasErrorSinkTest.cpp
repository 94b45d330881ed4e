// The gas model's errors go to the error sink that the layers above set (the
// library routes them into the message dialogs); without a sink nothing is
// shown and the routine still fails.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "source/engine/GasMessageRoute.h"
#include "source/gas/GasErrors.h"
#include "source/gas/GasMixture.h"

namespace {
// Puts the library's route back however the test ends.
struct RestoreRoute {
  ~RestoreRoute() { RouteGasMessagesToDialogs(); }
};
} // namespace

TEST(GasErrorSink, TakesTheMessageInPlaceOfTheDialogAndNoneShowsNothing) {
  zol::test::DialogScope dialogs;
  RestoreRoute restore;
  std::vector<TGasMessage> got;
  SetGasErrorSink([&](const TGasMessage& m) { got.push_back(m); });
  EXPECT_FALSE(CheckComposition(EmptyComposition, "here"));
  SetGasErrorSink(nullptr);
  EXPECT_FALSE(CheckComposition(EmptyComposition, "there"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Kind, gmError);
  EXPECT_EQ(got[0].Text, "Composition sum (0) in here not 1 !");
  EXPECT_TRUE(got[0].HelpButton);
  EXPECT_EQ(got[0].HelpCtx, 85515);
  EXPECT_TRUE(dialogs.Log().empty());
}
