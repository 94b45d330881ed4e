/*
 * Solves an actuator disc for the jet speed that absorbs the given power, then takes the actual
 * thrust from power and thrust coefficients. Two helpers adjust an efficiency for flight Mach and
 * blend thrust near standstill. Nothing is kept between calls: the caller passes the last jet
 * speed in through VjetPrev.
 */
#include "source/components/PropellerCalc.h"

#include <cmath>
#include <numbers>

#include "vcl/Numerics.h"

double PropDiscArea(double Dprop) {
  return std::numbers::pi * Dprop * Dprop / 4.0;
}

bool CalcIdealPropeller(const TIdealPropIn& In, TIdealPropOut& Out, std::string& Error) {
  Out = TIdealPropOut{};
  // Written as a negated >= so that a NaN speed is refused as well.
  if (!(In.N >= PropMinSpeed)) {
    Error = "Propeller speed is zero" + (In.Location.empty() ? "" : " in " + In.Location);
    return false;
  }
  const double A = PropDiscArea(In.Dprop);
  const double V = In.V;
  const double Npersec = In.N / 60.0;
  Out.Aprop = A;
  Out.J = V / (In.Dprop * Npersec);
  const double P = In.Power;
  if (P > 1e-12 || std::isnan(P)) {
    // The disc's power balance: P = rho A (V + Vjet) (Vjet^2 - V^2) / 4.
    auto balance = [&](double Vjet) {
      return P - In.Rho * A * (V + Vjet) * (Vjet * Vjet - V * V) / 4.0;
    };
    // At Vjet = 0 the balance is P + rho A V^3 / 4, which is positive, so a root needs it to turn
    // negative below 1000 m/s.
    TZerointInput zi;
    zi.a = 0;
    zi.b = 1000;
    zi.MaxCalls = 40;
    zi.RelErr = In.Acrcy;
    zi.AbsErr = In.Acrcy * In.VjetPrev / 2.0;
    // Zeroint refuses a zero tolerance; the first pass has no jet speed yet.
    if (!(zi.AbsErr > 0)) zi.AbsErr = In.Acrcy * 1e-3;
    zi.Location = In.Location;
    TZerointResult zr;
    const bool ok = Zeroint(zi, balance, zr);
    Out.ZerointCalls = zr.calls;
    if (!ok || zr.code < 0 || zr.code >= zcMaxCalls) {
      Error =
          "Ideal propeller jet speed not found" + (In.Location.empty() ? "" : " in " + In.Location);
      return false;
    }
    Out.Vjet_id = zr.x;
  }
  const double Vj = Out.Vjet_id;
  Out.FNprop_id = (Vj + V) * In.Rho * A * (Vj - V) / 2.0;
  if (V > 1e-12 || std::isnan(V)) {
    const double r = Vj / V;
    Out.CT_id = Out.FNprop_id / (V * V * In.Rho * A / 2.0);
    Out.CPW_id = (r + 1) * (r * r - 1) / 2.0;
    Out.Eta_id = 2.0 / (r + 1);
  }
  const double Dp = In.Dprop;
  Out.CPW = P / (std::pow(Dp, 5) * Npersec * Npersec * Npersec * In.Rho);
  if (V >= 1e-12) {
    Out.ETA = (Out.Eta_id < In.ETAdes) ? Out.Eta_id : In.ETAdes;
    Out.CT = Out.ETA * Out.CPW / Out.J;
  } else {
    Out.ETA = 0;
    // From T^3 = 2 rho A P^2 FM^2, divided by (rho n^2 D^4)^3. With FM = 0.7 and CPW = 0.1, CT is
    // about 0.197.
    Out.CT = std::pow(std::sqrt(std::numbers::pi / 2.0) * In.Etades_static * Out.CPW, 2.0 / 3.0);
  }
  Out.FNprop = std::pow(Dp, 4) * Out.CT * In.Rho * Npersec * Npersec;
  Out.CToverCPW = (Out.CPW > 1e-15 || std::isnan(Out.CPW)) ? Out.CT / Out.CPW : 0.0;
  Out.FNprop_static = V >= 1e-12 ? 0.0 : Out.CToverCPW * P / (Dp * Npersec);
  return true;
}

double PropEtaMachCorrected(double ETA, double Mach, double Machcrit, double a) {
  if (Mach > Machcrit || std::isnan(Mach)) return ETA - (Mach - Machcrit) * (Mach - Machcrit) * a;
  return ETA;
}

TPropBlend PropStaticBlend(double J, double Jthreshold, double FNmap, double ETAmap,
                           double CToverCPW, double Power, double Dprop, double Npersec) {
  TPropBlend b{FNmap, ETAmap, 0.0};
  // Returning here also keeps a zero threshold out of the division for J >= 0. Below it, J = 0.05
  // with threshold 0.2 gives f = 0.25: static 1000 N and map 800 N blend to 950 N.
  if (J >= Jthreshold) return b;
  const double f = J / Jthreshold;
  b.FNprop_static = CToverCPW * Power / (Dprop * Npersec);
  b.FNprop = b.FNprop_static + f * (FNmap - b.FNprop_static);
  b.ETA = f * ETAmap;
  return b;
}
