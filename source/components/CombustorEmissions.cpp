// The combustor's emission indices (g per kg of fuel) and smoke number, once
// per converged point.
//
// ICAO table. Four rows of an engine's certification data, hottest first
// (Tt3 and Pt3 strictly descending). The point's combustor entry
// temperature gives the bracketing pair of rows and the fraction f between
// them (extrapolating beyond the first and last rows unless the switches
// limit f to 0..1). HC and CO interpolate in ln(EI); NOx in ln(EI / sqrt(Pt3))
// of the rows, then times sqrt(P): each row is brought to one pressure, the
// square-root pressure law, and the result back to the point's. A row whose
// index is 0 has no logarithm: the pair then interpolates linearly (in
// EI / sqrt(Pt3) for NOx), so that a measured 0 stays 0 at its own row. The
// smoke number is linear in f.
//
// Semi-empirical. NOx relative to the design point through the stoichiometric
// flame temperature
//   Tst = 2281 (P^0.009375 + 1.78e-4 P^0.055 (T - 298))    (P in bar),
//   EI = EIdes exp(E/(R Tst_des)) / exp(E/(R Tst)) (P/Pdes) (Wdes/W) (Tdes/T)
// with E/R = 135000 / 1.987, or directly
//   EI = 26 (P / 2.983 MPa)^0.4 exp((1.8 T - 1487.27) / 349.9) + 3.7;
// CO and smoke as power laws in T, P, W and FAR whose constants Kco and Ksn
// the design point fixes. Without fuel or flow the indices are 0.
//
// Equilibrium NOx: the exit's NO, counted as NO2, per kg of fuel.
#include <cmath>
#include <stdexcept>

#include "platform/SysUtils.h"
#include "source/components/Combustor.h"
#include "source/engine/CalcContext.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"

namespace {

constexpr int32_t HelpICAOtable = 85501;
constexpr int32_t HelpICAOcalc = 85502;
constexpr double Tiny = 1e-14;
constexpr double NO2Molemass = 46.00554;

double Lerp(double a, double b, double f) {
  return a + (b - a) * f;
}

} // namespace

double TCombustor::StoichFlameTemperature(double P, double T) {
  const double bar = P / 1e5;
  return 2281 * (std::pow(bar, 0.009375) + 1.78e-4 * std::pow(bar, 0.055) * (T - 298));
}

const std::vector<double>& TCombustor::ICAOColumn(int32_t Col) {
  return FICAOValues[Col - icTt3].Read(ICAOgrid, Col, ICAOgrid->RowCount() - 1);
}

bool TCombustor::CheckICAOtable() {
  ICAOtableValid = true;
  for (int32_t col : {icTt3, icPt3}) {
    const std::vector<double>& v = ICAOColumn(col);
    bool ok = v.size() >= 2;
    for (size_t r = 1; ok && r < v.size(); ++r)
      ok = v[r] >= Tiny && v[r - 1] >= Tiny && v[r] < v[r - 1];
    if (!ok) {
      CompMessageDlg("ICAO emissions table Pt and Tt values zero or not descending in\r" + IDstr() +
                         "\r" + "emissions indices will not be calculated!",
                     mtWarning, TMsgDlgButtons{mbOK, mbHelp}, HelpICAOtable);
      ICAOtableValid = false;
      return false;
    }
  }
  return true;
}

bool TCombustor::ICAOInterpolation() {
  try {
    const std::vector<double>& tt = ICAOColumn(icTt3);
    const size_t n = tt.size();
    if (n < 2) throw std::out_of_range("ICAO table");
    // The first row below the input, passing rows equal to it.
    const double x = CombustionIn.Tt;
    size_t r2 = 1;
    while (r2 < n - 1 && !(tt[r2] < x - x * Tiny))
      ++r2;
    double f = (x - tt[r2 - 1]) / (tt[r2] - tt[r2 - 1]);
    if (!std::isfinite(f)) {
      CompMessageDlg("Exception error interpolating column nr." + IntToStr(icTt3) + "\r\nin " +
                         IDstr(),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // The switches hold the indices at the table's end rows: the user's own
    // bounds of the table, which the converged point says once per model
    // (CalcAdditionalOutputEnd; this pass's outputs may be the converged
    // point's, made before it was known to be).
    const bool above = NoUpperExtrapolCheckFld->Checked() && f < 0;
    const bool below = NoLowerExtrapolCheckFld->Checked() && f > 1;
    if (above || below) [[unlikely]]
      ICAOHeld = {above ? 1 : -1, x, tt[above ? 0 : n - 1]};
    if (above) f = 0;
    if (below) f = 1;
    const size_t r1 = r2 - 1;
    auto logLinear = [&](int32_t col, double scale1, double scale2) {
      const std::vector<double>& v = ICAOColumn(col);
      const double a = v.at(r1) * scale1, b = v.at(r2) * scale2;
      if (v[r1] < Tiny || v[r2] < Tiny) return Lerp(a, b, f);
      return std::exp(Lerp(std::log(a), std::log(b), f));
    };
    const std::vector<double>& pt = ICAOColumn(icPt3);
    const double HC = logLinear(icHC, 1, 1);
    const double CO = logLinear(icCO, 1, 1);
    // Rows brought to unit pressure (any one pressure cancels out).
    const double NOx = logLinear(icNOx, 1 / std::sqrt(pt.at(r1)), 1 / std::sqrt(pt.at(r2))) *
                       std::sqrt(std::max(0.0, CombustionIn.Pt));
    const std::vector<double>& sn = ICAOColumn(icSN);
    const double smoke = Lerp(sn.at(r1), sn.at(r2), f);
    EIuhc = HC;
    EIco = CO;
    EInox = NOx;
    SN = smoke;
    return true;
  } catch (const std::exception&) {
    // Exception, and a row missing from a column.
  }
  CompMessageDlg("Error in ICAO/MRQ Emission calculation\r" + IDstr(), mtError,
                 TMsgDlgButtons{mbOK, mbHelp}, HelpICAOcalc);
  return false;
}

void TCombustor::SemiEmpiricalEmissions(TCalcMode Mode) {
  const bool design = Mode == cmDesign;
  const double P = CombustionIn.Pt, T = CombustionIn.Tt, W = CombustionIn.W, FAR = Out1.FARat;
  EIuhc = 0;
  TstoichNOX = StoichFlameTemperature(P, T);
  if (!(FAR > Tiny) || !(W > Tiny)) {
    EInox = EIco = SN = 0;
    if (design) Kco = Ksn = 0;
    return;
  }
  const TGasconditions& D = design ? CombustionIn : CombustionInDes;
  const double Pdes = D.Pt, Tdes = D.Tt, Wdes = D.W;
  auto coTerms = [](double T, double P, double W, double FAR) {
    return std::pow(T, -3.22) * std::pow(P / 1000, -2.56) * std::pow(W, 1.43) * std::pow(FAR, 1.32);
  };
  auto snTerms = [](double T, double P, double W, double FAR) {
    return std::pow(T, -6.12) * std::pow(P / 1000, 5.9) * std::pow(W, -0.81) * std::pow(FAR, -0.07);
  };
  if (design) {
    Kco = Val(EIcodes) / coTerms(T, P, W, FAR);
    Ksn = Val(SNdes) / snTerms(T, P, W, FAR);
    if (!std::isfinite(Kco)) Kco = 0;
    if (!std::isfinite(Ksn)) Ksn = 0;
  }
  if (NOxmethod->ItemIndex() == 0) {
    EInox = 26 * std::pow(P / 2.983e6, 0.4) * std::exp((1.8 * T - 1487.27) / 349.9) + 3.7;
  } else if (design) {
    EInox = Val(EInoxdes);
  } else if (Pdes > Tiny && T > Tiny && TstoichNOXdes > Tiny && TstoichNOX > Tiny) {
    constexpr double EoverR = 135000 / 1.987;
    EInox = Val(EInoxdes) * std::exp(EoverR / TstoichNOXdes - EoverR / TstoichNOX) * (P / Pdes) *
            (Wdes / W) * (Tdes / T);
  } else {
    EInox = 0;
  }
  // The design point returns its own values, not their round trip through
  // the constants.
  EIco = design ? Val(EIcodes) : Kco * coTerms(T, P, W, FAR);
  SN = design ? Val(SNdes) : Ksn * snTerms(T, P, W, FAR);
  if (!std::isfinite(EIco)) EIco = 0;
  if (!std::isfinite(SN)) SN = 0;
}

bool TCombustor::CalcEmissions(TCalcMode Mode) {
  ICAOHeld.End = 0;
  switch (EmissionModelTypeRGrp->ItemIndex()) {
  case 1:
    if (!ICAOtableValid) {
      EInox = EIco = EIuhc = SN = -1;
    } else if (!ICAOInterpolation()) {
      return false;
    }
    break;
  case 2:
    SemiEmpiricalEmissions(Mode);
    break;
  default:
    EInox = EIco = EIuhc = SN = 0;
    return true;
  }
  EINOxeq = Wf >= Tiny ? Out1.Composition[gtNO] * Out1.W * NO2Molemass /
                             SpecieProperties[gtNO].Molemass * 1000 / Wf
                       : 0;
  return true;
}

bool TCombustor::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TGasiocompform::CalcAdditionalOutput(Mode, Converged)) return false;
  return CalcEmissions(Mode);
}

bool TCombustor::CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) {
  if (!TGasiocompform::CalcAdditionalOutputEnd(Mode, Converged)) return false;
  TCalcContext* m = OwningModelForm;
  const bool above = ICAOHeld.End > 0;
  if (Converged && ICAOHeld.End && m &&
      m->RepeatedWarnings.First(this, above ? "ICAO table above its first row"
                                            : "ICAO table below its last row")) [[unlikely]]
    CompMessageDlg(Format("Combustor entry temperature (Tt3) of %s K is %s the ICAO table's %s "
                          "row (%s K): the emission indices are held at that row's (no "
                          "extrapolation) in\r",
                          {FormatFloat("0.##", ICAOHeld.Tt3), above ? "above" : "below",
                           above ? "first" : "last", FormatFloat("0.##", ICAOHeld.Row)}) +
                       IDstr(),
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
  return true;
}

void TCombustor::EmissionsToLines(TStrings* Lines) {
  const int32_t item = EmissionModelTypeRGrp->ItemIndex();
  Lines->Add(" ");
  Lines->Add("Emission model: " +
             (item >= 0 ? EmissionModelTypeRGrp->Items()->Get(item) : std::string()));
  Lines->Add(RuleLine('-'));
  if (item == 1) {
    Lines->Add("ICAO table values for ICAO-MRQ emission model:");
    ICAOgrid->AddToLines(Lines, {icMode, icWf, icTt3, icPt3, icHC, icCO, icNOx, icSN}, "   ", 12,
                         false);
    if (!MRQICAOcomment->Text().empty()) Lines->Add(MRQICAOcomment->Text());
  } else if (item == 2) {
    Lines->Add("Design point emission indices [g/kg fuel] :");
    TEditToLines(Lines, "NOx design point emission index", "EInoxdes", EInoxdes);
    TEditToLines(Lines, "CO  design point emission index", "EIcodes", EIcodes);
    TEditToLines(Lines, "UHC design point emission index", "EIuhcdes", EIuhcdes);
    TEditToLines(Lines, "Design point Smoke number", "SNdes", SNdes);
    Lines->Add(" ");
    Lines->Add(NOxmethod->ItemIndex() == 1 ? "Ratio NOx model (relative to design EI) used"
                                           : "Direct prediction NOx model used");
  }
}
