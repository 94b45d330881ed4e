// A compressor and a turbine on one shaft between a gas source and a sink,
// solved by the model's solver at the design point and off-design.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/Compressor.h"
#include "source/components/Turbine.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

class TurboPair : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TComprform* comp = nullptr;
  TGasioTestDuct* burner = nullptr;
  TTurbin* turb = nullptr;

  void SetUp() override {
    auto* in = t.Source("Inlet", 2);
    comp = t.Add<TComprform>("HPC", {{ltIn1, 2}, {ltOut1, 3}});
    burner = t.Add<TGasioTestDuct>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
    turb = t.Add<TTurbin>("HPT", {{ltIn1, 4}, {ltOut1, 5}});
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, 5}});
    t.Connect(in, ltOut1, comp, ltIn1);
    t.Connect(comp, ltOut1, burner, ltIn1);
    t.Connect(burner, ltOut1, turb, ltIn1);
    t.Connect(turb, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare());
    burner->dTset = 800;
    burner->PRset = 0.95;
    for (TTurbcompform* f :
         {static_cast<TTurbcompform*>(comp), static_cast<TTurbcompform*>(turb)}) {
      f->ShaftID->SetText("1");
      f->Ndes->SetValue(10000);
      f->Betamapdes->SetValue(0.5);
    }
    ASSERT_TRUE(LoadTurbMap(comp, ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(LoadTurbMap(turb, ExampleMapFile("turbojet_turbine.map")));
  }
};

TEST_F(TurboPair, ConvergesAtDesignAndOffDesign) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  const double pwDes = comp->dHWadiab;
  EXPECT_NEAR(0.99 * turb->dHWadiab, pwDes, 1e-5 * pwDes);

  TModelform* m = t.Model;
  ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true)) << AllMessages();
  EXPECT_EQ(m->Nstates, 3); // rotor speed, two map betas
  EXPECT_EQ(m->ErrorDescription[3], "Preq-Pdeliv");
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false)) << AllMessages();
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(m->State[i], 1, 1e-6) << i;

  // Less heat: the spool slows down.
  burner->dTset = 700;
  ASSERT_TRUE(m->CalcNewState(cmSteadyState, false)) << AllMessages();
  EXPECT_LT(comp->N, 10000);
  EXPECT_LT(comp->PR, 6.92);
  EXPECT_NEAR(comp->Werror, 0, 1e-3);
  EXPECT_NEAR(turb->Werror, 0, 1e-3);
  // The shaft balances: what the turbine delivers the compressor absorbs.
  EXPECT_NEAR(0.99 * turb->dHWadiab, comp->dHWadiab, 1e-3 * pwDes);
  EXPECT_DOUBLE_EQ(turb->N, comp->N);
}

} // namespace
