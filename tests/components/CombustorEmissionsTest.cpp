// The combustor's emission models against values worked out by hand from an
// engine table of our own: the ICAO interpolation with its pressure
// correction and extrapolation switches, the semi-empirical ratio and direct
// correlations, the equilibrium NOx index, the tab sheets, the project XML,
// the outputs and the report lines.
#include <gtest/gtest.h>

#include <cmath>

#include "CombustorTestComps.h"
#include "NozzleTestComps.h"
#include "TestSupport.h"
#include "TurboTestComps.h"
#include "platform/XmlDoc.h"
#include "source/components/Combustor.h"
#include "source/components/ExhNozzle.h"
#include "source/components/Inlet.h"
#include "source/gas/GasMixture.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"

using namespace zol::test;

namespace {

// Tt3 (K), Pt3 (Pa), EI HC, EI CO, EI NOx, smoke number per mode.
struct TICAORow {
  double Tt3, Pt3, HC, CO, NOx, SN;
};
constexpr TICAORow Table[] = {{800, 3.0e6, 0.05, 0.30, 35, 8},
                              {760, 2.5e6, 0.06, 0.40, 28, 6},
                              {600, 1.0e6, 0.20, 3.0, 10, 2},
                              {480, 0.45e6, 2.0, 25.0, 4.0, 1}};

// The recorded messages from index From on that hold Text.
int32_t MessagesSince(size_t From, const std::string& Text = "") {
  const std::vector<std::string> all = MessageTexts();
  int32_t n = 0;
  for (size_t i = From; i < all.size(); ++i)
    n += all[i].find(Text) != std::string::npos;
  return n;
}

class CombustorEmissions : public ::testing::Test {
protected:
  TGasioTestModel t;
  DialogScope dialogs;
  TCombustor* comb = nullptr;

  void SetUp() override {
    comb = AddCombustorPath(t).Comb;
    ASSERT_TRUE(t.Prepare()) << AllMessages();
    for (int32_t r = 0; r < 4; ++r) {
      const TICAORow& row = Table[r];
      const double v[] = {row.Tt3, row.Pt3, row.HC, row.CO, row.NOx, row.SN};
      for (int32_t c = 0; c < 6; ++c)
        comb->ICAOgrid->SetDValues(TCombustor::icTt3 + c, r + 1, v[c]);
    }
    comb->CombustionInDes.Pt = 3.0e6;
  }
  void UseICAO() {
    comb->EmissionModelTypeRGrp->SetItemIndex(1);
    comb->CheckICAOtable();
  }
  // The ICAO model at a combustor entry state.
  bool ICAOAt(double Tt, double Pt) {
    comb->CombustionIn.Tt = Tt;
    comb->CombustionIn.Pt = Pt;
    return comb->CalcEmissions(cmSteadyState);
  }
  // The semi-empirical model at an entry state and exit fuel-air ratio.
  void SemiEmpiricalAt(TCalcMode Mode, double Pt, double Tt, double W, double FAR) {
    comb->CombustionIn.Pt = Pt;
    comb->CombustionIn.Tt = Tt;
    comb->CombustionIn.W = W;
    comb->Out1.FARat = FAR;
    if (Mode == cmDesign) {
      comb->CombustionInDes = comb->CombustionIn;
      comb->TstoichNOXdes = TCombustor::StoichFlameTemperature(Pt, Tt);
    }
    ASSERT_TRUE(comb->CalcEmissions(Mode));
  }
};

} // namespace

TEST_F(CombustorEmissions, ICAOInterpolationPressureCorrectionAndExtrapolation) {
  UseICAO();
  ASSERT_TRUE(comb->ICAOtableValid) << AllMessages();
  struct {
    const char* what;
    double Tt, Pt;
    bool noUpper, noLower;
    double HC, CO, NOx, SN;
  } const cases[] = {
      // CLIMB OUT - APPROACH, f = 0.375.
      {"between rows", 700, 2.0e6, false, false, 0.094239, 0.851546, 20.213081, 4.5},
      // IDLE's own point: its own values.
      {"on the last row", 480, 0.45e6, false, false, 2.0, 25.0, 4.0, 1},
      // Hotter than TAKE-OFF: f = -1.25.
      {"above the first row", 850, 3.3e6, false, false, 0.039810, 0.209386, 43.292596, 10.5},
      // Held at TAKE-OFF, NOx still corrected to the point's pressure.
      {"above, limited", 850, 3.3e6, true, false, 0.05, 0.30, 35 * std::sqrt(3.3 / 3.0), 8},
      {"above, lower limit only", 850, 3.3e6, false, true, 0.039810, 0.209386, 43.292596, 10.5},
      // Below IDLE: the APPROACH - IDLE line goes on unless limited.
      {"below, limited", 420, 0.45e6, false, true, 2.0, 25.0, 4.0, 1},
  };
  for (const auto& c : cases) {
    comb->NoUpperExtrapolCheckFld->SetChecked(c.noUpper);
    comb->NoLowerExtrapolCheckFld->SetChecked(c.noLower);
    ASSERT_TRUE(ICAOAt(c.Tt, c.Pt)) << c.what << AllMessages();
    // The values are given to six decimals.
    EXPECT_NEAR(comb->EIuhc, c.HC, 1e-6) << c.what;
    EXPECT_NEAR(comb->EIco, c.CO, 1e-6) << c.what;
    EXPECT_NEAR(comb->EInox, c.NOx, 1e-6) << c.what;
    EXPECT_NEAR(comb->SN, c.SN, 1e-12) << c.what;
  }
  // Below IDLE without the switch the indices go on past IDLE's.
  comb->NoLowerExtrapolCheckFld->SetChecked(false);
  ASSERT_TRUE(ICAOAt(420, 0.45e6));
  EXPECT_GT(comb->EIuhc, 2.0);
  EXPECT_LT(comb->SN, 1);
}

TEST_F(CombustorEmissions, ICAODesignPressureCancelsOut) {
  UseICAO();
  ASSERT_TRUE(ICAOAt(700, 2.0e6));
  const double NOx = comb->EInox;
  // No design point yet: the design pressure is 0.
  comb->CombustionInDes.Pt = 0;
  ASSERT_TRUE(ICAOAt(700, 2.0e6));
  EXPECT_NEAR(comb->EInox, NOx, 1e-12 * NOx);
  comb->CombustionInDes.Pt = 1.7e6;
  ASSERT_TRUE(ICAOAt(700, 2.0e6));
  EXPECT_NEAR(comb->EInox, NOx, 1e-12 * NOx);
}

TEST_F(CombustorEmissions, ICAOZeroEntryStaysZeroAtItsRow) {
  comb->ICAOgrid->SetDValues(TCombustor::icHC, 4, 0);
  comb->ICAOgrid->SetDValues(TCombustor::icNOx, 4, 0);
  UseICAO();
  ASSERT_TRUE(ICAOAt(480, 0.45e6));
  EXPECT_EQ(comb->EIuhc, 0);
  EXPECT_EQ(comb->EInox, 0);
  // Half way from APPROACH to IDLE: linear, NOx in the pressure-corrected
  // values of the rows.
  ASSERT_TRUE(ICAOAt(540, 0.6e6));
  EXPECT_NEAR(comb->EIuhc, 0.10, 1e-12);
  EXPECT_NEAR(comb->EInox, 0.5 * 10 / std::sqrt(1.0e6) * std::sqrt(0.6e6), 1e-9);
  // The pair above IDLE keeps the logarithmic interpolation.
  ASSERT_TRUE(ICAOAt(700, 2.0e6));
  EXPECT_NEAR(comb->EIuhc, 0.094239, 1e-6);
}

TEST_F(CombustorEmissions, InvalidICAOTableWarnsOnceAndGivesMinusOne) {
  struct {
    const char* what;
    int32_t col, row;
    double value;
  } const cases[] = {{"Tt3 not descending", TCombustor::icTt3, 3, 780},
                     {"equal Pt3", TCombustor::icPt3, 2, 3.0e6},
                     {"zero Pt3", TCombustor::icPt3, 4, 0},
                     {"zero Tt3 on top", TCombustor::icTt3, 1, 0}};
  for (const auto& c : cases) {
    const double keep = double(comb->ICAOgrid->DValues(c.col, c.row));
    comb->ICAOgrid->SetDValues(c.col, c.row, c.value);
    comb->EmissionModelTypeRGrp->SetItemIndex(1);
    const size_t mark = MessageTexts().size();
    ASSERT_TRUE(comb->CalcInit()) << c.what;
    EXPECT_FALSE(comb->ICAOtableValid) << c.what;
    EXPECT_EQ(MessagesSince(mark, "ICAO emissions table Pt and Tt values zero or not "
                                  "descending in\r"),
              1)
        << c.what << AllMessages();
    for (double Tt : {850.0, 700.0}) {
      ASSERT_TRUE(ICAOAt(Tt, 2.0e6)) << c.what;
      EXPECT_EQ(comb->EInox, -1) << c.what;
      EXPECT_EQ(comb->EIco, -1) << c.what;
      EXPECT_EQ(comb->EIuhc, -1) << c.what;
      EXPECT_EQ(comb->SN, -1) << c.what;
    }
    comb->ICAOgrid->SetDValues(c.col, c.row, keep);
  }
  // Repaired, the next initialisation accepts it without a word.
  size_t mark = MessageTexts().size();
  ASSERT_TRUE(comb->CalcInit());
  EXPECT_TRUE(comb->ICAOtableValid);
  EXPECT_EQ(MessagesSince(mark), 0) << AllMessages();
  // Other models do not check the table.
  comb->ICAOgrid->SetDValues(TCombustor::icTt3, 3, 780);
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  mark = MessageTexts().size();
  ASSERT_TRUE(comb->CalcInit());
  EXPECT_EQ(MessagesSince(mark), 0) << AllMessages();
}

TEST(CombustorFlameTemperature, StoichiometricFlameTemperatureCorrelation) {
  struct {
    double P, T, Tst;
  } const cases[] = {{1e5, 298, 2281.0}, {30e5, 800, 2600.6529}, {20e5, 700, 2538.4244}};
  for (const auto& c : cases)
    EXPECT_NEAR(TCombustor::StoichFlameTemperature(c.P, c.T), c.Tst, 1e-4) << c.P << " " << c.T;
}

TEST_F(CombustorEmissions, SemiEmpiricalRatioModelsRelativeToTheDesignPoint) {
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  ASSERT_EQ(comb->NOxmethod->ItemIndex(), 1); // the ratio method by default
  comb->EInoxdes->SetValue(30);
  comb->EIcodes->SetValue(2.0);
  comb->EIuhcdes->SetValue(1.5);
  comb->SNdes->SetValue(5);
  SemiEmpiricalAt(cmDesign, 3.0e6, 800, 50, 0.025);
  // The design point gives the design values exactly.
  EXPECT_EQ(comb->EInox, 30);
  EXPECT_EQ(comb->EIco, 2.0);
  EXPECT_EQ(comb->SN, 5);
  EXPECT_EQ(comb->EIuhc, 0);
  EXPECT_GT(comb->Kco, 0);
  EXPECT_GT(comb->Ksn, 0);

  SemiEmpiricalAt(cmSteadyState, 2.0e6, 700, 38, 0.020);
  EXPECT_NEAR(comb->TstoichNOX, 2538.4244, 1e-4);
  EXPECT_NEAR(comb->EInox, 15.851443, 1e-6);
  EXPECT_NEAR(comb->EIco, 4.367168, 1e-6);
  EXPECT_NEAR(comb->SN, 1.313007, 1e-6);
  EXPECT_EQ(comb->EIuhc, 0);

  // The direct NOx correlation needs no design point.
  comb->NOxmethod->SetItemIndex(0);
  SemiEmpiricalAt(cmSteadyState, 2.983e6, 826.2611, 38, 0.020);
  EXPECT_NEAR(comb->EInox, 29.7, 1e-4);
  SemiEmpiricalAt(cmSteadyState, 2.0e6, 700, 38, 0.020);
  EXPECT_NEAR(comb->EInox, 15.272773, 1e-6);
}

TEST_F(CombustorEmissions, SemiEmpiricalWithoutFuelOrFlowGivesZeros) {
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  comb->EIcodes->SetValue(2.0);
  comb->SNdes->SetValue(5);
  comb->EInoxdes->SetValue(30);
  struct {
    const char* what;
    double W, FAR;
  } const cases[] = {{"no fuel", 50, 0}, {"no flow", 0, 0.025}};
  for (const auto& c : cases) {
    // A design point without fuel or flow: no constants.
    SemiEmpiricalAt(cmDesign, 3.0e6, 800, c.W, c.FAR);
    EXPECT_EQ(comb->Kco, 0) << c.what;
    EXPECT_EQ(comb->Ksn, 0) << c.what;
    for (TCalcMode mode : {cmDesign, cmSteadyState}) {
      SemiEmpiricalAt(mode, 2.0e6, 700, c.W, c.FAR);
      for (double v : {comb->EInox, comb->EIco, comb->EIuhc, comb->SN})
        EXPECT_EQ(v, 0) << c.what;
    }
    // An off-design point with fuel after such a design point: finite.
    SemiEmpiricalAt(cmSteadyState, 2.0e6, 700, 38, 0.02);
    for (double v : {comb->EInox, comb->EIco, comb->EIuhc, comb->SN})
      EXPECT_TRUE(std::isfinite(v)) << c.what;
  }
}

TEST_F(CombustorEmissions, EquilibriumNOxIndexFromTheExitNO) {
  comb->Out1.Composition = StdAirComposition;
  comb->Out1.Composition[gtNO] = 50e-6;
  comb->Out1.W = 40.8;
  struct {
    int32_t model;
    double Wf, EINOxeq;
  } const cases[] = {{2, 0.8, 3.909671}, {1, 0.8, 3.909671}, {2, 0, 0}};
  for (const auto& c : cases) {
    comb->EmissionModelTypeRGrp->SetItemIndex(c.model);
    comb->Wf = c.Wf;
    comb->EINOxeq = 99;
    comb->CheckICAOtable();
    comb->CombustionIn.Tt = 700;
    comb->CombustionIn.Pt = 2e6;
    ASSERT_TRUE(comb->CalcEmissions(cmSteadyState));
    EXPECT_NEAR(comb->EINOxeq, c.EINOxeq, 1e-6) << c.model << " " << c.Wf;
  }
  // No model: all zero.
  comb->EmissionModelTypeRGrp->SetItemIndex(0);
  ASSERT_TRUE(comb->CalcEmissions(cmSteadyState));
  for (double v : {comb->EInox, comb->EIco, comb->EIuhc, comb->SN})
    EXPECT_EQ(v, 0);
}

TEST_F(CombustorEmissions, TabSheetsFollowTheModel) {
  struct {
    int32_t item;
    bool icao, emp, des;
  } const cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(TModelBuilder::Set(comb, "EmissionModelTypeRGrp", c.item));
    comb->EmissionModelTypeRGrp->OnClick(comb->EmissionModelTypeRGrp);
    EXPECT_EQ(comb->ICAOtableTSheet->TabVisible(), c.icao) << c.item;
    EXPECT_EQ(comb->EmissEmpTSheet->TabVisible(), c.emp) << c.item;
    EXPECT_EQ(comb->EmissDesTabSheet->TabVisible(), c.des) << c.item;
  }
}

TEST_F(CombustorEmissions, EmissionInputsRoundTripThroughTheProjectXml) {
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  comb->NOxmethod->SetItemIndex(0);
  comb->EInoxdes->SetValue(31);
  comb->EIcodes->SetValue(2.5);
  comb->EIuhcdes->SetValue(0.7);
  comb->SNdes->SetValue(4);
  comb->MRQICAOcomment->SetText("our own table");
  comb->NoUpperExtrapolCheckFld->SetChecked(true);
  TXmlDocument doc;
  TXmlNode node = doc.New("CompForm");
  comb->WriteToXML(node);
  ASSERT_TRUE(node.NodeByAttribute("INumFld", "ID", "NOxmethod"));

  TGasioTestModel t2;
  auto* other = t2.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  other->ReadFromXML(node, false);
  EXPECT_EQ(other->EmissionModelTypeRGrp->ItemIndex(), 2);
  EXPECT_EQ(other->NOxmethod->ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(double(other->EInoxdes->Value()), 31);
  EXPECT_DOUBLE_EQ(double(other->EIcodes->Value()), 2.5);
  EXPECT_DOUBLE_EQ(double(other->EIuhcdes->Value()), 0.7);
  EXPECT_DOUBLE_EQ(double(other->SNdes->Value()), 4);
  EXPECT_EQ(other->MRQICAOcomment->Text(), "our own table");
  EXPECT_TRUE(other->NoUpperExtrapolCheckFld->Checked());
  EXPECT_FALSE(other->NoLowerExtrapolCheckFld->Checked());
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t c = TCombustor::icTt3; c <= TCombustor::icSN; ++c)
      EXPECT_DOUBLE_EQ(double(other->ICAOgrid->DValues(c, r)),
                       double(comb->ICAOgrid->DValues(c, r)))
          << r << " " << c;
  EXPECT_EQ(other->ICAOgrid->Cells(0, 2), "CLIMB OUT");

  // Back to the ratio method: written over the direct one.
  comb->NOxmethod->SetItemIndex(1);
  comb->WriteToXML(node);
  TGasioTestModel t4;
  auto* fourth = t4.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  fourth->NOxmethod->SetItemIndex(0);
  fourth->ReadFromXML(node, false);
  EXPECT_EQ(fourth->NOxmethod->ItemIndex(), 1);

  // A project written before the key existed reads the ratio method, and
  // is written back without it until a method is chosen.
  TXmlNode older = node.NodeByAttribute("INumFld", "ID", "NOxmethod");
  node.NodeRemove(older);
  TGasioTestModel t3;
  auto* third = t3.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  third->ReadFromXML(node, false);
  EXPECT_EQ(third->NOxmethod->ItemIndex(), 1);
  TXmlDocument doc3;
  TXmlNode node3 = doc3.New("CompForm");
  third->WriteToXML(node3);
  EXPECT_FALSE(node3.NodeByAttribute("INumFld", "ID", "NOxmethod"));
  third->NOxmethod->SetItemIndex(0);
  third->WriteToXML(node3);
  EXPECT_TRUE(node3.NodeByAttribute("INumFld", "ID", "NOxmethod"));
}

TEST_F(CombustorEmissions, ReportLinesByModel) {
  struct {
    int32_t item;
    const char* present;
    const char* absent;
  } const cases[] = {
      {0, "Emission model: None", "ICAO table values"},
      {1, "ICAO table values for ICAO-MRQ emission model:", "design point emission index"},
      {2, "Ratio NOx model (relative to design EI) used", "ICAO table values"}};
  comb->MRQICAOcomment->SetText("bench table");
  for (const auto& c : cases) {
    comb->EmissionModelTypeRGrp->SetItemIndex(c.item);
    TStringList lines;
    comb->FormDataToLines(&lines);
    const std::string text = lines.Text();
    EXPECT_NE(text.find(c.present), std::string::npos) << c.item << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << c.item << text;
    // After the pressure loss data.
    EXPECT_LT(text.find("Pressure Loss Data:"), text.find("Emission model: ")) << c.item;
  }
  TStringList lines;
  comb->EmissionModelTypeRGrp->SetItemIndex(1);
  comb->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("CLIMB OUT"), std::string::npos);
  EXPECT_NE(lines.Text().find("bench table"), std::string::npos);
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  comb->NOxmethod->SetItemIndex(0);
  lines.Clear();
  comb->FormDataToLines(&lines);
  EXPECT_NE(lines.Text().find("Direct prediction NOx model used"), std::string::npos);
  EXPECT_NE(lines.Text().find("NOx design point emission index"), std::string::npos);
}

// A solved ramjet posts the indices of each converged point.
TEST(CombustorEmissionsRamjet, OutputsOfASolvedPoint) {
  TNozzleTestModel t;
  DialogScope dialogs;
  auto* inlet = t.Add<TInlet>("Inlet", {{ltOut1, 2}});
  auto* comb = t.Add<TCombustor>("Burner", {{ltIn1, 2}, {ltOut1, 4}});
  auto* nozzle = t.Add<TExhNozzleForm>("Nozzle", {{ltIn1, 4}});
  t.Connect(inlet, ltOut1, comb, ltIn1);
  t.Connect(comb, ltOut1, nozzle, ltIn1);
  ASSERT_TRUE(t.Prepare()) << AllMessages();
  inlet->ModelOpt->SetItemIndex(0);
  t.SetDesignFlight(11000, 2.5);
  t.SetOffDesignFlight(11000, 2.5);
  comb->ID->SetText("cc");
  for (TCheckFld* c : {comb->Oeinox, comb->Oeico, comb->Oeiuhc, comb->Osn})
    c->SetChecked(true);
  comb->EmissionModelTypeRGrp->SetItemIndex(2);
  comb->EInoxdes->SetValue(20);
  comb->EIcodes->SetValue(3);
  comb->SNdes->SetValue(2);
  comb->DesSpecOpt->SetItemIndex(cpstFAR);
  comb->FARdes->SetValue(0.03);
  ASSERT_TRUE(t.Solve(cmDesign)) << AllMessages();
  TOutputParameterArray& a = t.Model->OutputParameterArray;
  auto value = [&a](const char* name) {
    const int32_t i = a.GetOutputParameterArrayIndex(name);
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? double(a[i].Value) : NAN;
  };
  EXPECT_DOUBLE_EQ(value("EInox_cc"), 20);
  EXPECT_DOUBLE_EQ(value("EIco_cc"), 3);
  EXPECT_DOUBLE_EQ(value("EIuhc_cc"), 0);
  EXPECT_DOUBLE_EQ(value("SN_cc"), 2);
  // A hot equilibrium exit holds NO.
  EXPECT_GT(value("EInoxeq_cc"), 0);
  // Off design at a slower flight on the same fuel-air ratio: less pressure,
  // so less NOx and more CO than at design.
  t.SetOffDesignFlight(11000, 2.0);
  ASSERT_TRUE(t.Solve(cmSteadyState)) << AllMessages();
  EXPECT_LT(comb->EInox, 20);
  EXPECT_GT(comb->EIco, 3);
  EXPECT_TRUE(std::isfinite(comb->SN));
}

// The extrapolation switches hold the indices at the table's end rows: the
// user's bounds of the table, said once per model and end however many
// converged points lie beyond them, and not at the passes on the way.
TEST_F(CombustorEmissions, AnEntryTemperatureHeldAtTheTableEndIsWarnedOfOnce) {
  UseICAO();
  // The additional outputs of a pass and their end, as the pass makes them.
  auto AdditionalOutputs = [this](bool Converged) {
    return comb->CalcAdditionalOutput(cmSteadyState, Converged) &&
           comb->CalcAdditionalOutputEnd(cmSteadyState, Converged);
  };
  comb->NoUpperExtrapolCheckFld->SetChecked(true);
  comb->NoLowerExtrapolCheckFld->SetChecked(true);
  const char* above = "Combustor entry temperature (Tt3) of 850 K is above the ICAO table's "
                      "first row (800 K): the emission indices are held at that row's";
  const char* below = "is below the ICAO table's last row (480 K)";
  const size_t mark = MessageTexts().size();
  // Passes on the way to a point say nothing.
  for (int k = 0; k < 3; ++k) {
    comb->CombustionIn.Tt = 850;
    comb->CombustionIn.Pt = 3.3e6;
    ASSERT_TRUE(AdditionalOutputs(false)) << AllMessages();
  }
  EXPECT_EQ(MessagesSince(mark), 0) << AllMessages();
  // A series of converged points beyond either end: one warning per end.
  for (double tt : {850.0, 860.0, 420.0, 870.0, 400.0}) {
    comb->CombustionIn.Tt = tt;
    comb->CombustionIn.Pt = tt > 600 ? 3.3e6 : 0.45e6;
    ASSERT_TRUE(AdditionalOutputs(true)) << AllMessages();
    EXPECT_EQ(comb->SN, tt > 600 ? 8 : 1) << tt;
  }
  EXPECT_EQ(MessagesSince(mark, above), 1) << AllMessages();
  EXPECT_EQ(MessagesSince(mark, below), 1) << AllMessages();
  EXPECT_EQ(MessagesSince(mark), 2) << AllMessages();
  // Inside the table, or extrapolating as asked, nothing.
  comb->NoUpperExtrapolCheckFld->SetChecked(false);
  for (double tt : {700.0, 900.0}) {
    comb->CombustionIn.Tt = tt;
    ASSERT_TRUE(AdditionalOutputs(true)) << AllMessages();
  }
  EXPECT_EQ(MessagesSince(mark), 2) << AllMessages();
}
