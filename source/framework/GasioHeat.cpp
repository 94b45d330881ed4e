// The physical extras of the gas-path base: heat soak of the component
// material, volume dynamics, heat exchange with heat-sink components, the
// fundamental pressure loss of heat addition and the exit statics. The
// concrete components call them inside their Calc with their own flows.
//
// Every routine checks its results: a number that is not finite takes the
// routine's failure path (its message and False, or the heat-sink exception)
// instead of travelling on into the component's exit state.
#include <cmath>

#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/options/IterOptions.h"
#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"

namespace {

constexpr double StefanBoltzmann = 5.67e-8; // W/(m2 K4)
constexpr double NoHeatSoakTau = 1e12;      // s: a material that never changes temperature

// One call checks a whole group of results; the first NaN or infinity in the list makes it false.
bool Finite(std::initializer_list<double> Values) {
  for (double v : Values)
    if (!std::isfinite(v)) return false;
  return true;
}

} // namespace

// ---- heat soak -------------------------------------------------------------------------------

double TGasiocompform::HXFilmCoefficient(double FCdes, double Cpgasratio, double Wgasratio) {
  // At the design point both ratios are 1 and the result is FCdes itself. At half the design flow
  // with the same Cp it is 0.5^0.8 = 0.574 of FCdes. A negative flow ratio gives NaN, because the
  // exponent is not a whole number; TmaterialTau catches that.
  return FCdes * Cpgasratio * std::pow(Wgasratio, 0.8);
}

// Returns the time constant with which the material follows the gas, and hands back U and FC, from
// which CalcHeatSoak forms the heat flow. Wgashtdesign and Cpgasavgdesign are written in design
// mode and only read in the other modes, so the design point has to run first.
double TGasiocompform::TmaterialTau(TCalcMode aMode, double Wgasht, double Tgasavg, double AGmtl_,
                                    double FCds_, double Mmtl_, double Cpmtl_, double Lmtl_,
                                    double Kmtl_, const TGasComposition& AvgComposition,
                                    double& Wgashtdesign, double& Cpgasavgdesign, double& U,
                                    double& FC) {
  const double Cp = GetCp(AvgComposition, Tgasavg);
  // The references are stored before they are used below, so a design run gets ratios of exactly
  // 1.
  if (aMode == cmDesign) {
    Wgashtdesign = Wgasht;
    Cpgasavgdesign = Cp;
  }
  FC = 0;
  // Without both references the ratios would divide by zero; FC then stays 0 and the function ends
  // in the NoHeatSoakTau return.
  if (std::fabs(Wgashtdesign) > 1e-14 && std::fabs(Cpgasavgdesign) > 1e-14)
    FC = HXFilmCoefficient(FCds_, Cp / Cpgasavgdesign, Wgasht / Wgashtdesign);
  U = 0;
  // A film coefficient that is no number (a reversed flow) transfers nothing.
  if (!(FC >= 1e-14)) {
    FC = std::isfinite(FC) ? FC : 0;
    return NoHeatSoakTau;
  }
  // No conductivity: the wall conducts nothing.
  if (Kmtl_ > 1e-14) U = 1 / (1 / FC + Lmtl_ / (2 * Kmtl_));
  // U puts the gas film in series with half the wall thickness: FC = 100, Lmtl_ = 0.01 and Kmtl_ =
  // 20 give 1 / (0.01 + 0.00025) = 97.6. The negated comparison also catches a NaN product, which
  // a plain "less than" would let through to the division below.
  if (!(U * AGmtl_ >= 1e-14)) return NoHeatSoakTau;
  // Heat capacity over conductance: Cpmtl_ = 500, Mmtl_ = 10, U = 100 and AGmtl_ = 0.5 give 5000 /
  // 50 = 100 s.
  return Cpmtl_ * Mmtl_ / (U * AGmtl_);
}

// Gets the time constant from TmaterialTau, lags the gas temperature with it to find the material
// temperature, and takes the heat flow from the difference of the two. False means that a message
// was given and Qht is 0.
bool TGasiocompform::CalcHeatSoak(TCalcMode aMode, int32_t HsinkFnr, double Wgasht, double Tgasavg,
                                  double AGmtl_, double FCds_, double Mmtl_, double Cpmtl_,
                                  double Lmtl_, double Kmtl_, const TGasComposition& AvgComposition,
                                  double& Wgashtdesign, double& Cpgasavgdesign,
                                  double& Tmaterialavg, double& Qht, double& Tau, double& U,
                                  double& FC) {
  Qht = 0;
  // Tested before TmaterialTau runs, since that call fills in the references in design mode.
  const bool designValues = std::fabs(Wgashtdesign) > 1e-14 && std::fabs(Cpgasavgdesign) > 1e-14;
  if (aMode != cmDesign && !designValues) {
    // This relies on the order of the TCalcMode values: modes after cmDesSeries need the design
    // references and fail here, while the remaining non-design modes go on with no heat exchanged.
    if (aMode > cmDesSeries) {
      GasioError("Heat soak has no design values of its flow:\r\nrun a design point first.\r\n" +
                     IDstr(),
                 81401);
      return false;
    }
    // Before the design point the material follows the gas.
    U = FC = 0;
    Tau = NoHeatSoakTau;
    Tmaterialavg = Tgasavg;
    return true;
  }
  Tau = TmaterialTau(aMode, Wgasht, Tgasavg, AGmtl_, FCds_, Mmtl_, Cpmtl_, Lmtl_, Kmtl_,
                     AvgComposition, Wgashtdesign, Cpgasavgdesign, U, FC);
  TModelDynamics* d = ModelDynamics();
  // HsinkFnr is the number CalcInit received when it added the first-order element for this flow.
  TFirstOrder* lag = d ? d->TransFunction<TFirstOrder>(HsinkFnr) : nullptr;
  const double dt = OwningModelForm ? OwningModelForm->dt : 0.0;
  // Without its lag (heat soak not initialised) the material follows the gas.
  Tmaterialavg = lag ? lag->Ffirstorder(aMode, dt, Tau, Tgasavg) : Tgasavg;
  // Positive when the material gives heat to the gas: U = 100, AGmtl_ = 2, material at 900 and gas
  // at 800 give 20000. Without a lag both temperatures are equal and Qht is 0.
  Qht = U * AGmtl_ * (Tmaterialavg - Tgasavg);
  if (!Finite({Tau, Tmaterialavg, Qht})) {
    GasioError("Error in heat soak calculation in\r\n" + IDstr(), 81401);
    // Cleared so that a NaN cannot be added to a heat total after the failure.
    Qht = 0;
    return false;
  }
  return true;
}

// Repeats CalcHeatSoak and, in a transient, moves Outcond.H and Outcond.Tt until the exit
// temperature settles. In the other modes Outcond is left alone, so Tt does not change and one
// pass is enough. Tgasavg stays the same through all passes.
bool TGasiocompform::CalcHeatSoakageEffect(TCalcMode aMode, int32_t HsinkFnr, double Wgasht,
                                           double Tgasavg, double AGmtl_, double FCds_,
                                           double Mmtl_, double Cpmtl_, double Lmtl_, double Kmtl_,
                                           TGasconditions& Incond, TGasconditions& Outcond,
                                           TGasconditions& AvgGC, double& Wgashtdesign,
                                           double& Cpgasavgdesign, double& Tmaterialavg,
                                           double& Qhsoak_, double& Tau, double& U, double& FC) {
  const double acc = Acrcy();
  // Every pass adds its heat to this starting enthalpy; adding to Outcond.H itself would count the
  // heat once per pass.
  const double H0 = Outcond.H;
  int count = 0;
  double Tprev = 0;
  do {
    ++count;
    Tprev = Outcond.Tt;
    if (!CalcHeatSoak(aMode, HsinkFnr, Wgasht, Tgasavg, AGmtl_, FCds_, Mmtl_, Cpmtl_, Lmtl_, Kmtl_,
                      AvgGC.Composition, Wgashtdesign, Cpgasavgdesign, Tmaterialavg, Qhsoak_, Tau,
                      U, FC))
      return false;
    // The order matters: the design flow is known to be nonzero before the inlet flow is divided
    // by it, and the exit flow before the heat is divided by it. With almost no inlet flow the
    // exit state is left as it is.
    if (aMode == cmTransient && std::fabs(Wgashtdesign) > 1e-14 && Incond.W / Wgashtdesign > acc &&
        std::fabs(Outcond.W) > 1e-14) {
      Outcond.H = H0 + Qhsoak_ / Outcond.W;
      double T = Outcond.Tt;
      if (!GetT(Outcond.Composition, T, IDstr(), {.H = Outcond.H, .Acc = acc})) return false;
      // Half steps: from 900 towards a solution at 800 the passes give 850, 825, 812.5. For a
      // fixed solution the distance still left equals the last step, which is what the loop
      // condition measures.
      Outcond.Tt = (T + Tprev) / 2; // damped
      if (!std::isfinite(Outcond.Tt)) {
        GasioError("Error in heat soak calculation in\r\n" + IDstr(), 81401);
        return false;
      }
    }
  } while (!(count > 1000 || std::fabs(Outcond.Tt - Tprev) < 1000 * acc));
  // The loop also ends on the count, so the reason is tested again. Pass 1001 counts as a failure
  // even if its step was small.
  if (count > 1000) {
    GasioError("No convergence in Heat sink effect iteration in \r\n" + IDstr(), 81401);
    return false;
  }
  return true;
}

// ---- volume dynamics ---------------------------------------------------------------------------

bool TGasiocompform::CalcVdynamics(TCalcMode Mode, int32_t TderivFnr1, int32_t TderivFnr2,
                                   TVdynArgs A, const TGasComposition& GCin,
                                   const TGasComposition& GCout, double& Tout, double& Hout,
                                   double& Wout, double& Mdotx, bool AllowNegExitFlow) {
  const std::string failure = "Error in vol. dyn. calculation in\r" + IDstr();
  TModelDynamics* d = ModelDynamics();
  // Two elements are needed, one for the rate of the mean pressure and one for the rate of the
  // internal energy. They are required in steady modes too, where their starting values are
  // recorded.
  TTimederiv* dPdt_el = d ? d->TransFunction<TTimederiv>(TderivFnr1) : nullptr;
  TTimederiv* dudt_el = d ? d->TransFunction<TTimederiv>(TderivFnr2) : nullptr;
  if (!dPdt_el || !dudt_el) {
    GasioError(failure, 81409);
    return false;
  }
  const double dt = OwningModelForm->dt;
  const double Pavg = (A.Pin + A.Pout) / 2;
  TGasComposition m;
  // Equal parts of inflow and exit gas stand for the contents of the volume in R, gamma, Cp and
  // the internal energy.
  MixCompositions(GCin, GCout, m, 1, 1);
  const double R = GetR(m);
  auto internalEnergy = [&](double Tavg) { return CompositionDeltaH298(m, Tavg) - R * Tavg; };

  if (Mode != cmTransient) {
    // The elements remember the steady inputs, from which the first transient
    // step starts; nothing is stored in a steady state.
    dPdt_el->FTimederiv(Mode, dt, Pavg);
    dudt_el->FTimederiv(Mode, dt, internalEnergy((A.Tin + Tout) / 2));
    // Tout, Hout and Wout keep the values they came in with on this path.
    Mdotx = 0;
    VdynEstored = 0;
    return true;
  }

  // The pressures are fixed during the iteration, so their rate is taken once; the internal energy
  // depends on the trial exit temperature and its rate is taken in every pass.
  const double dPdt = dPdt_el->FTimederiv(Mode, dt, Pavg);
  const double a1 = dPdt * A.Vol / R;
  // Divided by Tavg this is the mass in the volume, P V / (R T), which multiplies the rate of
  // internal energy below.
  const double a2 = Pavg * A.Vol / R;
  // The balance runs on sensible enthalpies, which leave the formation
  // enthalpy out. Where the exit gas is not the inflow's (recombination of
  // dissociated products as a turbine's gas cools, cooling air mixed in),
  // the difference is heat released into the volume: referred to the exit
  // gas, the inflow brings its own formation enthalpy less the exit's.
  const double Ein = A.Win * (A.RHin + GetH(GCin, 298.15) - GetH(GCout, 298.15)) + A.Qin;
  if (!Finite({a1, a2, Ein})) {
    GasioError(failure, 81409);
    return false;
  }
  // The incoming Tout is the first guess. The work is done on local copies, so an iteration that
  // fails leaves Tout, Hout and Wout unchanged.
  double T = Tout, W = A.Win, Estore = 0;
  ResetAFQUIR();
  int32_t code = afqNewValue;
  do {
    const double Tavg = (A.Tin + T) / 2;
    // The mass stored per unit of time, positive while the pressure rises; the exit flow is then
    // smaller than the inflow by this amount. With a1 = 1, gamma = 1.4 and Tavg = 1000 it is 1 /
    // 1400 = 0.00071.
    Mdotx = a1 / (GetGamma(m, Tavg) * Tavg);
    W = A.Win - Mdotx;
    const double h = CompositionDeltaH298(GCout, T);
    const double u = internalEnergy(Tavg);
    const double dudt = dudt_el->FTimederiv(Mode, dt, u);
    Estore = Mdotx * u + dudt * a2 / Tavg;
    // The energy balance below divides by W, so a vanished or reversed exit flow ends the
    // iteration with the present T. Whether a negative flow is acceptable is decided after the
    // loop.
    if (W < 1e-14) {
      code = afqConverged;
      break;
    }
    const double hcalc = (Ein - Mdotx * u - dudt * a2 / Tavg) / W;
    // The enthalpy gap is made dimensionless with Tavg times Cp, so one tolerance suits all
    // temperature levels: a gap of 11000 at 1000 K and Cp = 1100 is an error of 0.01.
    Err = (hcalc - h) / (Tavg * GetCp(m, Tavg));
    if (!Finite({Mdotx, Err})) {
      GasioError(failure, 81409);
      return false;
    }
    double Tnew = T;
    code = DoAFQUIR(T, Err, 0, 0.01 * Acrcy(), 0.99, 40, IDstr() + " (Vol.dyn.iteration)", Tnew);
    T = Tnew;
  } while (code == 0 || code == afqNewValue);
  AFQcode = code;
  if (code == afqFailed) return false;
  Wout = W;
  Tout = T;
  Hout = GetH(GCout, T);
  // The storage terms of the energy balance above, made absolute: the
  // stored mass carries the reference enthalpy (the exit gas's at 298.15 K)
  // that the sensible enthalpies leave out.
  VdynEstored = Estore + Mdotx * (Hout - CompositionDeltaH298(GCout, T));
  // From here on the outputs are already written, so a False from these last checks leaves new
  // values in them.
  if (!Finite({Wout, Tout, Hout})) {
    GasioError(failure, 81409);
    return false;
  }
  if (Wout < 0 && !AllowNegExitFlow) {
    GasioError(Format("Negative Exit flow (=%g) in vol. dyn. calculation in\r", {Wout}) + IDstr(),
               81408);
    return false;
  }
  return true;
}

// ---- heat sinks
// ----------------------------------------------------------------------------------

void TGasiocompform::CalcQheatsink(TNumGrid* g, TGasconditions& GCavg, TGasconditions&,
                                   TGasconditions&, double& Q_hsink, bool AddToHSQtotal) {
  // Sums the heat of the rows, positive into the gas, and writes each row's intermediate results
  // back into the grid. Problems are raised as exceptions, since there is no return value; a null
  // grid simply gives 0.
  Q_hsink = 0;
  if (!g) return;
  auto val = [g](int c, int r) { return static_cast<double>(g->DValues(c, r)); };
  for (int32_t r = 1; r < g->RowCount(); ++r) {
    const std::string name = Trim(g->Cells(hsName, r));
    const bool userQ = g->CheckedStatus(hsUserSpecQ, r);
    if (name.empty() && !userQ) continue;
    IGasPathHeatSink* hs = nullptr;
    if (!name.empty()) {
      // A name that is not found is tolerated only when the row has a user-specified Q. A
      // component that is found but is no heat sink is refused in either case.
      TZOLcompform* f = OwningModelForm ? OwningModelForm->FindZOLcompform(name, this) : nullptr;
      if (!f && !userQ)
        throw Exception("Heat sink component " + name +
                        " not found for calculating Q heat sink\r\nin " + IDstr());
      if (f) {
        hs = dynamic_cast<IGasPathHeatSink*>(f);
        if (!hs) throw Exception("Component " + name + " is not of type HeatSink\r\nin " + IDstr());
      }
    }
    const std::string expr = g->Cells(hsNuExpr, r);
    // These zeros are what the grid shows for a row without an enabled heat sink.
    double Qconv = 0, Twall = 0, Qrad = 0;
    try {
      const double Aht = val(hsAht, r), Aflow = val(hsAflow, r), Dre = val(hsDre, r);
      const double kgas = val(hsKgas, r), dmat = val(hsDmat, r), kmat = val(hsKmat, r);
      const double eps = val(hsEpsRad, r);
      // With a user-specified Q, a zero input counts as not filled in and its term is skipped.
      // Without one it goes into the formulas: a zero Aflow, for example, makes Re infinite or NaN
      // and the row fails the Finite test.
      auto given = [userQ](double v) { return !userQ || std::fabs(v) > 1e-14; };
      const double Tt = GCavg.Tt;
      const double mu = GetViscosity(GCavg.Composition, Tt);
      const double rho = GCavg.Pt / (GetR(GCavg.Composition) * Tt);
      // Continuity with the ideal-gas density: W = 2, Aflow = 0.5 and rho = 4 give V = 1.
      const double V = given(Aflow) ? GCavg.W / Aflow / rho : 0.0;
      Re_hs = given(Dre) ? Dre * V / mu * rho : 0.0;
      g->SetDValues(hsRe, r, Re_hs);
      GCavg.Cp = GetCp(GCavg.Composition, Tt);
      Pr_hs = given(kgas) ? mu * GCavg.Cp / kgas : 0.0;
      g->SetDValues(hsPr, r, Pr_hs);
      HeatSinkNusseltParser->SetVar("PR", Pr_hs);
      HeatSinkNusseltParser->SetVar("RE", Re_hs);
      // Parsed again only when the row's expression differs from the last.
      const std::string text = Trim(expr);
      if (text != FParsedNuExpr) {
        // Forgotten before parsing, so that an expression that throws is not skipped next time as
        // already parsed.
        FParsedNuExpr.clear();
        HeatSinkNusseltParser->ParseExpression(text);
        FParsedNuExpr = text;
      }
      const double Nu = static_cast<double>(HeatSinkNusseltParser->Value());
      g->SetDValues(hsNu, r, Nu);
      const double hgas = given(kgas) && given(Dre) ? kgas * Nu / Dre : 0.0;
      const double hmat = given(dmat) ? kmat / dmat : 0.0;
      // Gas film and wall in series: hgas = 100 and hmat = 400 give 1 / (0.01 + 0.0025) = 80. A
      // wall that conducts nothing passes no heat at all.
      const double htotal = std::fabs(hmat) <= 1e-14 ? 0.0 : 1 / (1 / hgas + 1 / hmat);
      g->SetDValues(hsHtotal, r, htotal);
      if (hs && hs->HeatSinkEnabled()) {
        const double Ths = hs->HeatSinkT();
        Qconv = (Ths - Tt) * Aht * htotal;
        // The sink temperature less the drop through the wall. With the 80 and 400 above, Ths =
        // 900, Tt = 800 and Aht = 1, Qconv is 8000 and Twall is 900 - 8000 / 400 = 880. The
        // radiation below starts from this wall temperature.
        Twall =
            std::fabs(hmat) <= 1e-14 || std::fabs(Aht) <= 1e-14 ? Ths : Ths - Qconv / Aht / hmat;
        Qrad = Aht * eps * StefanBoltzmann * (std::pow(Twall, 4) - std::pow(Tt, 4));
      }
      if (!Finite({Re_hs, Pr_hs, Nu, htotal, Qconv, Twall, Qrad})) throw Exception("not a number");
    } catch (const EAbort&) {
      // EAbort is itself an Exception, so it is caught first and passed on unchanged instead of
      // being turned into the message below.
      throw;
    } catch (const Exception&) {
      throw Exception("Cannot calculate Q heat sink from expression " + expr + "\r\nin " + IDstr());
    }
    g->SetDValues(hsQconvcond, r, Qconv);
    g->SetDValues(hsTwall, r, Twall);
    g->SetDValues(hsQrad, r, Qrad);
    double Q;
    if (userQ) {
      // The user's Q is read from the same column that receives the calculated sum in the other
      // rows, so it must not be overwritten here.
      Q = val(hsQtotal, r);
    } else {
      Q = Qconv + Qrad;
      g->SetDValues(hsQtotal, r, Q);
    }
    if (AddToHSQtotal && hs && hs->HeatSinkEnabled()) {
      // Booked on the sink at every call with AddToHSQtotal set, for user-specified heat as well.
      // A disabled sink gets no booking, though the row's Q still counts in Q_hsink.
      hs->HeatFluxCount() += 1;
      hs->HeatSinkQtotal() -= Q; // the heat leaves the sink
    }
    Q_hsink += Q;
  }
}

// ---- heat into a turbomachine's flow ------------------------------------------------------------

bool TGasiocompform::CalcFlow1HeatInput(TCalcMode Mode, bool& Heated) {
  auto val = [](TNumFld* f) { return static_cast<double>(f->Value()); };
  Thsoak = (In1.Tt + Out1.Tt) / 2;
  Qhsoak = 0;
  Qtotal = 0;
  // The average state is scratch for the heat effects alone.
  if (HeatX->Checked() || HeatSinkFlow1EnabledCheckFld->Checked())
    AverageGasconditions(In1, Out1, AvgGCFlowtemp);
  if (HeatX->Checked()) {
    // The soak iteration changes H and Tt of the state it is given. It works on this copy, so Out1
    // stays as it is and the heat is passed on through Qtotal only.
    TGasconditions out = Out1;
    double tmat = 0;
    if (!CalcHeatSoakageEffect(Mode, HeatSoakTFnr, In1.W, Thsoak, val(AGmtl), val(FCds), val(Mmtl),
                               val(CPmtl), val(Lmtl), val(Kmtl), In1, out, AvgGCFlowtemp, Wgashtdes,
                               Cpgasavgdes, tmat, Qhsoak, Tauhsoak, Uhsoak, FChsoak))
      return false;
    // In the other modes Qhsoak is calculated but does not enter the flow's heat.
    if (Mode == cmTransient) Qtotal += Qhsoak;
  }
  if (HeatSinkFlow1EnabledCheckFld->Checked()) {
    CalcQheatsink(Flow1HeatSinkNumGrid, AvgGCFlowtemp, In1, Out1, Qheatsinkflow1, true);
    Qtotal += Qheatsinkflow1;
  }
  // Tells that a heat effect is active, not that Qtotal differs from zero.
  Heated = (HeatX->Checked() && Mode == cmTransient) || HeatSinkFlow1EnabledCheckFld->Checked();
  return true;
}

// ---- fundamental pressure loss ------------------------------------------------------------------

bool TGasiocompform::CalcFundamentalPressureLoss(TGasconditions& GCin, TGasconditions& GCout,
                                                 double A) {
  const std::string loc = IDstr();
  const double acc = Acrcy();
  auto failed = [&]() {
    GasioError("Exception error in Fund. Press. Loss calculation\r" + loc + "\r\n" +
                   "Hint: increase (burner) duct cross area.",
               81401);
    return false;
  };
  const double gin = GetGamma(GCin.Composition, GCin.Ts);
  // The impulse function of the duct: Ps = 100000, A = 0.1, gamma = 1.4 and Mach = 0.2 give 10000
  // * 1.056 = 10560. The exit state is sought that has the exit impulse, the exit enthalpy and the
  // exit flow together.
  Fin = GCin.Ps * A * (1 + gin * GCin.Mach * GCin.Mach);
  // GCout.Pt still holds the exit pressure with the other losses here; it is replaced at
  // convergence. A loss of 2000 over A = 0.1 takes 200 off the impulse.
  Fout = Fin - (GCin.Pt - GCout.Pt) * A;
  GCout.Mach = GCin.Mach;
  GCout.Ts = GCin.Ts;
  if (!Finite({Fin, Fout}) || A <= 0 || std::fabs(GCout.W) <= 1e-14) return failed();
  int n = 0;
  double M = GCout.Mach;
  ResetAFQUIR();
  while (true) {
    bool conv = false;
    // Sound speed depends on the static temperature and that again on the velocity, so for each
    // trial Mach number Ts is found by its own iteration with half steps.
    for (int k = 0; k < 25 && !conv; ++k) {
      Csout = GetSoundSpeed(GCout.Composition, GCout.Ts);
      Hsout = GCout.H - (M * Csout) * (M * Csout) / 2;
      Tsout1 = GCout.Ts;
      if (!GetT(GCout.Composition, Tsout1, loc, {.H = Hsout, .Acc = acc})) return false;
      GCout.Ts = (GCout.Ts + Tsout1) / 2;
      if (!Finite({GCout.Ts})) return failed();
      conv = std::fabs((GCout.Ts - Tsout1) / GCout.Ts) < 0.005 * acc;
    }
    if (!conv) {
      GasioError("No convergence in Fund. Press. Loss Tsout iteration in\r" + loc + "\r\n" +
                     "Hint: increase burner duct cross area.",
                 81401);
      return false;
    }
    Gammasout = GetGamma(GCout.Composition, GCout.Ts);
    // The impulse equation solved for the static pressure at the trial Mach number; the flow that
    // follows from it is compared with GCout.W.
    GCout.Ps = Fout / (A * (1 + Gammasout * M * M));
    Wout1 = GCout.Ps / (GetR(GCout.Composition) * GCout.Ts) * A * M * Csout;
    Err = (GCout.W - Wout1) / GCout.W;
    if (!Finite({GCout.Ps, Wout1, Err})) return failed();
    double Mnew = M;
    AFQcode = DoAFQUIR(M, Err, 0, 0.05 * acc, 0.95, 25, loc, Mnew);
    // Keeps the trial Mach number above zero.
    M = std::max(Mnew, 1e-14);
    // Comes before M is stored, because the call may pull M back below 1. The count n runs over
    // the whole outer iteration.
    if (MachOneExceeded(M, n)) return false;
    GCout.Mach = Machout1 = M;
    if (AFQcode == afqFailed) return false;
    if (AFQcode == afqConverged) {
      double Pt = GCout.Pt;
      // Compressing the gas isentropically from the static state to the total temperature gives
      // the total pressure that belongs to the solution.
      if (!GetPis(GCout.Composition, Pt, loc,
                  {.P1 = GCout.Ps, .T1 = GCout.Ts, .T2 = GCout.Tt, .Acc = acc}))
        return false;
      GCout.Pt = Pt;
      GCout.V = Csout * M;
      return Finite({GCout.Pt, GCout.V}) ? true : failed();
    }
  }
}

bool TGasiocompform::MachOneExceeded(double& M, int32_t& Overshoots) {
  if (M <= 1) return false;
  // The iteration may step past the choking point and still come back to a
  // subsonic solution; only a fourth step past it gives up.
  M = 0.99999999999999;
  // Counts all overshoots of one calculation, not only consecutive ones: the first three carry on
  // from the pulled-back M, the fourth gives the message.
  if (++Overshoots < 4) return false;
  MessageDlg("Mach 1 exceeded in combustor fundamental pressure loss\r\ncalculation. "
             "Suggest to increase combustor duct cross area.",
             mtError, TMsgDlgButtons{mbOK}, 0);
  return true;
}

// ---- statics ------------------------------------------------------------------------------------

bool TGasiocompform::CalcStaticFromArea(TGasconditions& State, const std::string& MessageText,
                                        double A) {
  // Written as a negation so that a NaN area is refused along with zero and negative ones.
  if (!(A >= 1e-12)) {
    GasioError(MessageText + "\r\n" + IDstr(), 80001);
    return false;
  }
  TStaticState st;
  const bool ok = GetStatic(State.Composition,
                            {.W = State.W, .Pt = State.Pt, .Tt = State.Tt, .A = A, .Acc = Acrcy()},
                            st, IDstr());
  // The results are copied whatever GetStatic returned, so State also changes when the answer is
  // False.
  State.Ps = st.Ps;
  State.Ts = st.Ts;
  State.V = st.V;
  State.Mach = st.Mach;
  return ok;
}

TStaticSpecOption TGasiocompform::ExitStaticOption() {
  switch (ExitStaticOptionCBoxFld->ItemIndex()) {
  case 1:
    return ssoMach;
  case 2:
    return ssoVelocity;
  default:
    return ssoArea;
  }
}

void TGasiocompform::GetExitStaticInput() {
  const TStaticSpecOption o = ExitStaticOption();
  // Only the quantity chosen in the option box is set; the other two keep their earlier values.
  // One choice serves both exits.
  auto put = [o](TGasconditions& S, double v) {
    if (o == ssoArea)
      S.A = v;
    else if (o == ssoMach)
      S.Mach = v;
    else
      S.V = v;
  };
  put(Out1, static_cast<double>(Aexit1->Value()));
  put(Out2, static_cast<double>(Aexit2->Value()));
}

bool TGasiocompform::CalcStaticExitProps(TCalcMode AMode) {
  TZOLcomp* b = Block();
  const bool second = b && b->Cout2;
  const double acc = Acrcy();
  const std::string& loc = KeptIDstr();
  if (AMode == cmDesign) {
    GetExitStaticInput();
    const TStaticSpecOption o = ExitStaticOption();
    bool ok = CalcStaticConditions(Out1, o, loc, acc, true);
    // The design area is kept only from a successful calculation.
    if (ok) Aexit1des = Out1.A;
    if (second) {
      const bool ok2 = CalcStaticConditions(Out2, o, loc, acc, true);
      if (ok2) Aexit2des = Out2.A;
      ok = ok && ok2;
    }
    return ok;
  }
  bool ok = CalcStaticConditions(Out1, ssoArea, loc, acc, false);
  // The call stands before "&& ok" so that the second exit is calculated even when the first has
  // failed.
  if (second) ok = CalcStaticConditions(Out2, ssoArea, loc, acc, false) && ok;
  return ok;
}

void TGasiocompform::SetExitStaticOptionLabels() {
  const TStaticSpecOption o = ExitStaticOption();
  const TParType pt = o == ssoMach ? ptRatio : o == ssoVelocity ? ptVelocity : ptArea;
  const char* label = o == ssoMach ? "Mach" : o == ssoVelocity ? "V" : "Area";
  Aexit1->SetParType(pt);
  Aexit1->EditLabel()->SetCaption(label);
  if (Aexit2->Visible()) {
    Aexit2->SetParType(pt);
    Aexit2->EditLabel()->SetCaption(std::string(label) + " 2");
  }
}
