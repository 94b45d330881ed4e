// The rotating duct: the centrifugal enthalpy rise, pressure ratio, shaft
// power and torque against hand values, equal radii, a missing shaft, and
// the speed it takes from the shaft whichever side of the shaft's
// compressor it sits on in the calculation list.
#include <gtest/gtest.h>

#include <cmath>

#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "source/components/RotatingDuct.h"
#include "source/framework/Turbcompform.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Source -> rotating duct -> sink; 10 kg/s of air at 300 K.
class RotatingDuctBench : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TGasioTestSource* src = nullptr;
  TRotatingDuctForm* rd = nullptr;

  void SetUp() override {
    src = t.Source("Src", 13);
    rd = dynamic_cast<TRotatingDuctForm*>(t.Add("TRotatingDuctform", "RD"));
    ASSERT_NE(rd, nullptr);
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    t.Connect(src, ltOut1, rd, ltIn1);
    t.Connect(rd, ltOut1, sink, ltIn1);
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    src->Delivered = AirState(300, 1e5, 10);
    rd->ShaftID->SetText("1");
    rd->Ndes->SetValue(10000);
    rd->RadiusInNumFld->SetValue(0.1);
    rd->RadiusOutNumFld->SetValue(0.3);
  }
};

} // namespace

TEST_F(RotatingDuctBench, CentrifugalRisePressureRatioAndShaftPower) {
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  // No turbomachine on the shaft: the duct's design speed.
  EXPECT_DOUBLE_EQ(rd->Nrotor, 10000);
  EXPECT_NEAR(rd->URin, 104.720, 0.001);
  EXPECT_NEAR(rd->URout, 314.159, 0.001);
  EXPECT_NEAR(rd->Out1.H - rd->In1.H, 43864.9, 0.1);
  EXPECT_NEAR(rd->Out1.Tt, 343.60, 0.01);
  EXPECT_NEAR(rd->Out1.Pt / rd->In1.Pt, 1.608, 0.001);
  // The shaft gives W dU² (twice what the gas takes up).
  EXPECT_NEAR(rd->PWshaft_dr, 877.30e3, 10);
  EXPECT_NEAR(rd->TRQshaft_dr, 837.76, 0.01);
  ASSERT_NE(rd->Shaft, nullptr);
  EXPECT_DOUBLE_EQ(rd->Shaft->Pabsorbed, rd->PWshaft_dr);
  EXPECT_DOUBLE_EQ(rd->Shaft->Nt, 10000);
  // The exit figures are in the rotating frame, and the report says so: the
  // other half of the shaft power is swirl energy that leaves with the flow.
  TStringList lines;
  rd->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("Exit gas conditions are in the rotating frame"), std::string::npos)
      << lines.Text();
}

TEST_F(RotatingDuctBench, EqualRadiiGiveNoRiseAndNoPower) {
  rd->RadiusOutNumFld->SetValue(0.1);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  EXPECT_EQ(rd->Out1.Pt, rd->In1.Pt);
  EXPECT_EQ(rd->PWshaft_dr, 0);
  EXPECT_EQ(rd->TRQshaft_dr, 0);
}

TEST_F(RotatingDuctBench, ADuctWithoutShaftIsRefused) {
  rd->ShaftID->SetText("  ");
  EXPECT_FALSE(RunDesignPass(t.Model));
  bool found = false;
  for (const zol::TDialogRecord& d : dialogs.Log())
    found = found || (d.HelpContext == 85606 && d.Text.find("No shaft nr. or suffix") == 0);
  EXPECT_TRUE(found) << AllMessages();
}

namespace {

// Source -> compressor and rotating duct on shaft 1, in either order -> sink.
struct TShaftPair {
  TGasioTestModel t;
  TRotatingDuctForm* rd = nullptr;
  TTurbcompform* comp = nullptr;
  explicit TShaftPair(bool DuctFirst) {
    auto* src = t.Source("Src", 2);
    comp = dynamic_cast<TTurbcompform*>(t.Add("TComprForm", "Comp"));
    rd = dynamic_cast<TRotatingDuctForm*>(t.Add("TRotatingDuctform", "RD"));
    auto* sink = t.Add<TGasioTestDuct>("Sink", {{ltIn1, -1}});
    TZOLcompform* first = DuctFirst ? static_cast<TZOLcompform*>(rd) : comp;
    TZOLcompform* second = DuctFirst ? static_cast<TZOLcompform*>(comp) : rd;
    t.Connect(src, ltOut1, first, ltIn1);
    t.Connect(first, ltOut1, second, ltIn1);
    t.Connect(second, ltOut1, sink, ltIn1);
    src->Delivered = AirState(288.15, 101325, 20);
    TModelBuilder::SetText(comp, "ShaftID", "1");
    TModelBuilder::Set(comp, "Betamapdes", 0.5);
    TModelBuilder::Set(comp, "Ndes", 10000);
    rd->ShaftID->SetText("1");
    rd->Ndes->SetValue(10000);
    rd->RadiusInNumFld->SetValue(0.1);
    rd->RadiusOutNumFld->SetValue(0.2);
  }
};

} // namespace

TEST(RotatingDuctShaft, TakesTheShaftsSpeedStateOnEitherSideOfTheCompressor) {
  for (bool ductFirst : {true, false}) {
    DialogScope dialogs;
    TShaftPair p(ductFirst);
    ASSERT_TRUE(p.t.Prepare()) << AllMessages();
    ASSERT_TRUE(LoadTurbMap(p.comp, ExampleMapFile("turbojet_compressor.map")));
    ASSERT_TRUE(RunDesignPass(p.t.Model)) << AllMessages();
    EXPECT_NEAR(p.rd->Nrotor, 10000, 1e-9) << ductFirst;
    TModelform* m = p.t.Model;
    // No turbine balances the shaft: the states are defined all the same.
    ASSERT_TRUE(m->DefineModelStatesAndErrors(cmSteadyState, true) || m->Nstates != m->Nerrors)
        << AllMessages();
    ASSERT_NE(p.rd->Shaft, nullptr);
    const int32_t istate = p.rd->Shaft->istate;
    ASSERT_GE(istate, 1) << ductFirst;
    m->State[istate] = 0.9;
    m->Calc(cmSteadyState); // the compressor alone need not match its flow
    EXPECT_NEAR(p.rd->Nrotor, 9000, 1e-6) << ductFirst << AllMessages();
  }
}

TEST_F(RotatingDuctBench, OutputNamesCarryTheShaftAndTheComponent) {
  rd->ID->SetText("rd");
  for (TCheckFld* c : {rd->Onrpm, rd->Onperc, rd->Otrq, rd->Opw, rd->OURin, rd->OURout,
                       rd->Owbleedintot, rd->Oqin, rd->Omappars})
    c->SetChecked(true);
  ASSERT_TRUE(RunDesignPass(t.Model)) << AllMessages();
  t.Model->UpdateOutputParameterArray();
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  for (const char* name : {"N1", "N%1", "TRQabsd_rd", "PWabsd_rd", "Urin_rd", "Urout_rd",
                           "Wbleedintot_rd", "Qin_rd", "dPtrel_rd"})
    EXPECT_GE(a.GetOutputParameterArrayIndex(name), 0) << name;
  const int32_t i = a.GetOutputParameterArrayIndex("N1");
  ASSERT_GE(i, 0);
  EXPECT_DOUBLE_EQ(a[i].Value, 10000);
}
