// The bleed schedule: the schedule over corrected speed, the two speed
// options and the three flow corrections, the value written into the
// inputs, and the refusals.
#include <gtest/gtest.h>

#include <memory>

#include "GasioTestComps.h"
#include "TestSupport.h"
#include "source/controls/FlyConModel.h"

using namespace zol::test;

namespace {

class BldSched : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TBldSchedForm* bs = t.Add<TBldSchedForm>("Schedule", {});
  TShaft* shaft = nullptr;
  TModelFlyCon* fc = NewComponent<TModelFlyCon>(t.Model);

  void SetUp() override {
    t.Model->FlightConditions = fc;
    bs->ShaftID->SetText("1");
    bs->BleedNr->SetValue(3);
    shaft = t.Model->Dynamics.AddShaft(std::make_unique<TShaft>(-1, "1", 10000, 1));
  }
  void TearDown() override { t.Model->FlightConditions = nullptr; }
  void Rows(std::initializer_list<std::pair<double, double>> R) {
    TNumGrid* g = bs->BldSchedgrid;
    g->SetRowCount(static_cast<int>(R.size()) + 1);
    int r = 1;
    for (const auto& [nc, w] : R) {
      g->SetDValues(0, r, nc);
      g->SetDValues(1, r, w);
      ++r;
    }
  }
  // The off-design value the schedule writes, answering OK to any warning.
  double Scheduled() {
    EXPECT_TRUE(bs->Calc(cmSteadyState)) << (MessageTexts().empty() ? "" : MessageTexts().back());
    return static_cast<double>(bs->Input1->Value());
  }
};

TEST_F(BldSched, TheScheduleIsLinearInDescendingSpeedAndHoldsItsEndValues) {
  bs->ModelOpt->SetItemIndex(1);
  Rows({{100, 0}, {90, 0.02}, {80, 0.05}});
  struct Case {
    double Nc, W;
  };
  for (const Case& c : {Case{85, 0.035}, Case{105, 0}, Case{70, 0.05}, Case{90, 0.02}}) {
    double W = -1;
    ASSERT_TRUE(bs->ScheduledValue(c.Nc, W));
    EXPECT_NEAR(W, c.W, 1e-12) << c.Nc;
  }
  // A single row is a constant.
  Rows({{90, 0.02}});
  double W = -1;
  ASSERT_TRUE(bs->ScheduledValue(50, W));
  EXPECT_DOUBLE_EQ(W, 0.02);
}

TEST_F(BldSched, SpeedOptionsAndTheValueWrittenIntoTheInputs) {
  // A schedule whose value is its speed shows the corrected speed used.
  Rows({{200, 200}, {0, 0}});
  shaft->Ncperc = 95;
  shaft->Nperc = 100;
  EXPECT_NEAR(Scheduled(), 95, 1e-12);
  fc->AmbConditions.Tt = 300;
  fc->AmbConditions.Pt = 101325;
  bs->RGFNBleedOptions->SetItemIndex(1);
  EXPECT_NEAR(Scheduled(), 98.0051, 1e-4);
  // At the design point the design input takes it.
  ASSERT_TRUE(bs->Calc(cmDesign));
  EXPECT_NEAR(static_cast<double>(bs->Input1des->Value()), 98.0051, 1e-4);
}

TEST_F(BldSched, FlowCorrections) {
  Rows({{100, 1}});
  fc->AmbConditions.Tt = 288.15;
  fc->AmbConditions.Pt = 101325;
  // Corrected to ambient total conditions, sea-level static ISA changes nothing.
  bs->RGFWBleedOptions->SetItemIndex(2);
  EXPECT_NEAR(Scheduled(), 1, 1e-12);
  // Corrected for the entry of the compressor that carries the bleed.
  auto* comp = dynamic_cast<TGasiocompform*>(t.Add("TComprform", "Compressor"));
  ASSERT_NE(comp, nullptr);
  comp->BleedsGrid->SetCells(bcNr, 1, "3");
  comp->In1.Pt = 50662.5;
  comp->In1.Tt = 250;
  bs->RGFWBleedOptions->SetItemIndex(1);
  EXPECT_NEAR(Scheduled(), 0.536796, 1e-6);
  EXPECT_EQ(bs->Compressor, comp);
}

TEST_F(BldSched, OfTwoCompressorsWithTheBleedTheLaterInCalculationOrderIsUsed) {
  // The diagram lists A before B; the calculation order decides.
  Rows({{100, 1}});
  bs->RGFWBleedOptions->SetItemIndex(1);
  auto* a = dynamic_cast<TGasiocompform*>(t.Add("TComprform", "A"));
  auto* b = dynamic_cast<TGasiocompform*>(t.Add("TComprform", "B"));
  ASSERT_TRUE(a && b);
  for (TGasiocompform* c : {a, b}) {
    c->BleedsGrid->SetCells(bcNr, 1, "3");
    c->In1.Pt = 101325;
    c->In1.Tt = 288.15;
  }
  for (bool bFirst : {true, false}) {
    SCOPED_TRACE(bFirst ? "B, A" : "A, B");
    t.Model->CalcList = {bs->Block(), bFirst ? b->Block() : a->Block(),
                         bFirst ? a->Block() : b->Block()};
    Scheduled();
    EXPECT_EQ(bs->Compressor, bFirst ? a : b);
  }
}

TEST_F(BldSched, WithoutItsCompressorTheEntryCorrectionFailsAndCancelAborts) {
  Rows({{100, 1}});
  const std::string msg = "No compressor found for nr. 3 Control Bleed in \r" +
                          bs->Block()->CompIDstr() + "\r(Cancel to abort)";
  // Uncorrected, OK goes on.
  EXPECT_NEAR(Scheduled(), 1, 1e-12);
  EXPECT_EQ(MessageTexts().back(), msg);
  zol::QueueDialogAnswer(mrCancel);
  EXPECT_FALSE(bs->Calc(cmSteadyState));
  // Corrected for a compressor entry that is not there: refused.
  bs->RGFWBleedOptions->SetItemIndex(1);
  bs->Input1->SetValue(7);
  EXPECT_FALSE(bs->Calc(cmSteadyState));
  EXPECT_EQ(MessageTexts().back(), msg);
  EXPECT_DOUBLE_EQ(static_cast<double>(bs->Input1->Value()), 7);
}

TEST_F(BldSched, AMissingShaftStopsThePass) {
  Rows({{100, 1}});
  struct Case {
    const char* ID;
    std::string Message;
  };
  for (const Case& c : {Case{"", "No shaft nr. or suffix specified in \r" + bs->IDstr()},
                        Case{"9", "Shaft 9 in " + bs->IDstr() + "\r does not exist "}}) {
    bs->ShaftID->SetText(c.ID);
    EXPECT_FALSE(bs->Calc(cmSteadyState)) << c.ID;
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts().back(), c.Message);
  }
}

} // namespace
