#include "source/gas/Atmosphere.h"

#include <algorithm>
#include <cmath>

#include "vcl/NumFlds.h"
#include "source/gas/StdAir.h"
#include "source/gas/GasErrors.h"

namespace {

// Impact pressure over static pressure of a Mach number: isentropic up to
// Mach 1, behind a normal shock above.
double QcRatioOfMach(double Mach) {
  const double m2 = Mach * Mach;
  if (Mach <= 1) return std::pow(1 + 0.2 * m2, 3.5) - 1;
  return std::pow(2.4 / (2.8 * m2 - 0.4), 2.5) * std::pow(1.2 * m2, 3.5) - 1;
}

// Standard temperature and pressure of a pressure altitude within -5 km .. 80 km.
void StandardLayer(double Z, double& Tstd, double& Ps) {
  if (Z < 0) {
    Tstd = 320.65 - 0.0065 * (Z + 5000);
    Ps = 177687 * std::pow(1 - 2.02713238734e-5 * (Z + 5000), 5.2558798);
  } else if (Z < 11000) {
    Tstd = 288.15 - 0.0065 * Z;
    Ps = 101325 * std::pow(1 - 2.25576956446e-5 * Z, 5.2558798);
  } else if (Z < 20000) {
    Tstd = 216.65;
    Ps = 22632 * std::exp(0.034163218783 * (11000 - Z) / 216.65);
  } else if (Z < 32000) {
    Tstd = 216.65 + 0.001 * (Z - 20000);
    Ps = 5474.87 * std::pow(1 + 4.61573967228e-6 * (Z - 20000), -34.1632188);
  } else if (Z < 47000) {
    Tstd = 228.65 + 0.0028 * (Z - 32000);
    Ps = 868.014 * std::pow(1 + 1.22457905095e-5 * (Z - 32000), -12.2011496);
  } else if (Z < 51000) {
    Tstd = 270.65;
    Ps = 110.906 * std::exp(0.034163218783 * (47000 - Z) / 270.65);
  } else if (Z < 71000) {
    Tstd = 270.65 - 0.0028 * (Z - 51000);
    Ps = 66.9384 * std::pow(1 - 1.03454646222e-5 * (Z - 51000), 12.2011496);
  } else {
    Tstd = 214.65 - 0.002 * (Z - 71000);
    Ps = 3.95639 * std::pow(1 - 9.31749359422e-6 * (Z - 71000), 17.0816094);
  }
}

// The Mach number at which the pitot relation gives the impact pressure ratio
// r (at least that of Mach 1): Newton from the explicit estimate of
// MachFromQcRatio, which is within about 2e-4.
double SeaLevelPitotMach(double r) {
  double M = std::max(MachFromQcRatio({.qc = r, .Ps = 1}), 1.0);
  for (int i = 0; i < 20; ++i) {
    const double m2 = M * M;
    const double ratio = std::pow(1.2 * m2, 3.5) * std::pow(2.4 / (2.8 * m2 - 0.4), 2.5);
    const double slope = ratio * (7 / M - 14 * M / (2.8 * m2 - 0.4));
    const double dM = (ratio - 1 - r) / slope;
    M -= dM;
    if (std::fabs(dM) < 1e-13) break;
  }
  return M;
}

} // namespace

bool CalcAtmosphere(int AtmosModelType, int SpeedKind, TAmbConditions& C) {
  if (AtmosModelType != atISAplusC) C.dTs = 0;
  if (AtmosModelType == atCustom) {
    C.Zp = 0;
  } else {
    if (C.Zp > 80000) {
      ReportGasMessage(gmPlain, "Cannot calculate atmosphere above 80 km / 262,467 ft", false, 0);
      return false;
    }
    if (C.Zp < -5000) {
      ReportGasMessage(gmPlain, "Cannot calculate atmosphere below -5 km / -16,404 ft", false, 0);
      return false;
    }
    double Tstd = 0;
    StandardLayer(C.Zp, Tstd, C.Ps);
    if (AtmosModelType == atGivenTs)
      C.dTs = C.Ts - Tstd;
    else
      C.Ts = Tstd + C.dTs;
  }

  C.Rho = C.Ps / (StdAirR * C.Ts);
  const double a = std::sqrt(C.Ts * StdAirGamma * StdAirR);
  switch (SpeedKind) {
  case skMach:
    C.Vt = a * C.Mach;
    C.Vc = VcFromMach({.Mach = C.Mach, .Ps = C.Ps});
    break;
  case skVt:
    C.Mach = C.Vt / a;
    C.Vc = VcFromMach({.Mach = C.Mach, .Ps = C.Ps});
    break;
  case skVc:
    C.Mach = MachFromVc({.Vc = C.Vc, .Ps = C.Ps});
    C.Vt = a * C.Mach;
    break;
  default:
    break;
  }

  const double f = 1 + 0.2 * C.Mach * C.Mach;
  C.Tt = C.Ts * f;
  C.Pt = C.Ps * std::pow(f, 3.5);
  return true;
}

std::string AtmosModelTypeStr(int AtmosModelType) {
  switch (AtmosModelType) {
  case atISA:
    return "ISA";
  case atISAplusC:
    return "ISA+C";
  case atCustom:
    return "Custom";
  default:
    return "unknown";
  }
}

double MachFromQcRatio(const TQcRatioArgs& Args) {
  const double r = Args.qc / Args.Ps;
  if (r <= 1) return std::sqrt(5 * (std::pow(r + 1, 0.28571) - 1));
  // Explicit inversion of the pitot relation, written as
  // M^2 = (r + 1) (7 - 1/M^2)^2.5 / 166.92 with 1/M^2 from a fit in r.
  const double d = 0.38833 * (r + 1) - 0.1747;
  return 0.0774005 * std::sqrt((r + 1) * std::pow(7 - 1 / (d + std::sqrt(d * d - 0.119)), 2.5));
}

double MachFromVc(const TVcArgs& Args) {
  // The impact pressure that standard sea-level air gives at the speed Vc.
  const double qc = 101325 * QcRatioOfMach(Args.Vc / StdAirSoundSpeed);
  return MachFromQcRatio({.qc = qc, .Ps = Args.Ps});
}

double VcFromMach(const TMachArgs& Args) {
  const double a0 = StdAirSoundSpeed;
  const double qc = Args.Ps * QcRatioOfMach(Args.Mach);
  // Calibrated airspeed is the sea-level speed of the same impact pressure, by
  // the relation MachFromVc inverts: isentropic up to the impact pressure of
  // Mach 1 at sea level, the pitot relation above, solved exactly so that
  // MachFromVc(VcFromMach(M)) returns M to the accuracy of MachFromQcRatio,
  // and Vc rises smoothly through a0.
  if (qc > 90475.4844) return a0 * SeaLevelPitotMach(qc / 101325);
  return a0 * std::sqrt(5 * (std::pow(qc / 101325 + 1, 0.28571) - 1));
}

namespace {
// Visits each record value with its field, in the record's field order.
template <typename Record, typename Fn>
void ForEachAmbField(Record& c, const TAmbConditionFields& f, Fn fn) {
  fn(c.Zp, f.Zp);
  fn(c.dTs, f.dTs);
  fn(c.Ps, f.Ps);
  fn(c.Ts, f.Ts);
  fn(c.Rho, f.Rho);
  fn(c.Pt, f.Pt);
  fn(c.Tt, f.Tt);
  fn(c.Mach, f.Mach);
  fn(c.Vt, f.Vt);
  fn(c.Vc, f.Vc);
}
} // namespace

void AmbConditionsToFields(const TAmbConditions& Conditions, const TAmbConditionFields& Fields) {
  ForEachAmbField(Conditions, Fields, [](const double& v, TNumFld* fld) {
    if (fld) fld->SetValue(v);
  });
}

void FieldsToAmbConditions(TAmbConditions& Conditions, const TAmbConditionFields& Fields) {
  ForEachAmbField(Conditions, Fields, [](double& v, TNumFld* fld) {
    if (fld) v = static_cast<double>(fld->Value());
  });
}
