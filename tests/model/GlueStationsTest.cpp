// The model's list of gas-path stations asks each gas-path form for its own.
#include <gtest/gtest.h>

#include "GasioTestComps.h"
#include "TestSupport.h"

namespace zol::test {
namespace {

// A duct with a station of its own inside, as a turbine has its vane exit.
class TInnerStationDuct : public TGasioTestDuct {
public:
  ZOL_CLASS(TInnerStationDuct)
  using TGasioTestDuct::TGasioTestDuct;
  std::string GasPathStationNrList() override {
    return "41\r\n" + TGasioTestDuct::GasPathStationNrList();
  }
};
ZOL_REGISTER_CLASS(TInnerStationDuct, TGasioTestDuct)

TEST(GlueStations, TheStationListHoldsTheStationsAGasPathFormAdds) {
  DialogScope dialogs;
  TGasioTestModel t;
  auto* src = t.Source("Source", 2);
  auto* duct = t.Add<TInnerStationDuct>("Turb", {{ltIn1, 2}, {ltOut1, 5}});
  auto* noz = t.Add<TGasioTestDuct>("Nozzle", {{ltIn1, 5}});
  t.Connect(src, ltOut1, duct, ltIn1);
  t.Connect(duct, ltOut1, noz, ltIn1);
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(t.Model->GetStationNrsList(), "2\r\n41\r\n5\r\n");
}

} // namespace
} // namespace zol::test
