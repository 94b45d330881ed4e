// What the ambient and flight conditions tests share: a form owned by the
// stand-in model, and the reference formulas the expected values come from.
#pragma once

#include "platform/Grids.h"
#include "platform/ListView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FlyConTestModel.h"
#include "TestSupport.h"
#include "source/controls/FlyCon.h"
#include "source/gas/GasProps.h"
#include "source/gas/StdAir.h"

namespace flycon_test {

struct FlyConFixture : ::testing::Test {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TFlyConTestModel> model{new TFlyConTestModel(nullptr)};
  TFormFlyCon* f = NewComponent<TFormFlyCon>(model.get());

  // Every numeric field is within [Min, Max] and takes the value, no message.
  static void Set(TNumFld* Fld, double Value) {
    Fld->SetValue(Value);
    ASSERT_DOUBLE_EQ(double(Fld->Value()), Value) << Fld->Name();
  }
  static double V(TNumFld* Fld) { return double(Fld->Value()); }
  std::vector<std::string> Messages() { return zol::test::MessageTexts(); }
};

// ---- reference formulas ------------------------------------------------------------

// Troposphere of the standard atmosphere (up to 11 km).
inline double IsaT(double Zp) {
  return 288.15 - 0.0065 * Zp;
}
inline double IsaP(double Zp) {
  return 101325 * std::pow(IsaT(Zp) / 288.15, 5.255877);
}
inline double SoundSpeed(double Ts) {
  return std::sqrt(StdAirGamma * StdAirR * Ts);
}
inline double TtOf(double Ts, double M) {
  return Ts * (1 + 0.2 * M * M);
}
inline double PtOf(double Ps, double M) {
  return Ps * std::pow(1 + 0.2 * M * M, 3.5);
}

// Molar masses, kg/kmol: water, and standard dry air as a mixture.
inline double MWater() {
  return SpecieProperties[gtH2Og].Molemass;
}
inline double MAir() {
  double sum = 0, moles = 0;
  for (int i = 0; i < GasSpecieCount; ++i) {
    sum += StdAirComposition[i];
    if (StdAirComposition[i] > 0) moles += StdAirComposition[i] / SpecieProperties[i].Molemass;
  }
  return sum / moles;
}
// Vapour mole fraction of a water mass fraction w in air, and back.
inline double MoleFracOfMassFrac(double w) {
  return (w / MWater()) / (w / MWater() + (1 - w) / MAir());
}
inline double MassFracOfMoleFrac(double x) {
  return x * MWater() / (x * MWater() + (1 - x) * MAir());
}

// A double click on a cell of the grid as a user makes it (the click moves
// the current cell there first).
inline bool DoubleClickCell(TCustomGrid* Grid, int32_t ACol, int32_t ARow) {
  const TRect r = Grid->CellRect(ACol, ARow);
  return zol::DoubleClickControlAt(Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace flycon_test
