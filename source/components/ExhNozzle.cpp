// The exhaust nozzle: flow regimes, area sizing, thrust, outputs and report
// lines (see ExhNozzle.h).
#include "source/components/ExhNozzle.h"

#include <algorithm>
#include <cmath>

#include "platform/SysUtils.h"
#include "source/options/GenOptions.h"
#include "source/components/Inlet.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TExhNozzleForm, TGasiocompform)

namespace {

constexpr int32_t HelpDesignPR = 85901;
constexpr int32_t HelpNoConvergence = 81401;
constexpr int32_t HelpBackPressure = 85902;

// The residual scale of an energy balance Ht - H(Ts) - V^2/2: the absolute
// enthalpy crosses zero (air near 300 K), so it is judged against at least
// Cp Tt.
double EnergyScale(const TGasconditions& In1) {
  return std::max(std::fabs(In1.H), GetCp(In1.Composition, In1.Tt) * In1.Tt);
}

} // namespace

// ---- the flow calculation ----------------------------------------------------------------

bool TNozzleFlow::FlowFails(const std::string& Msg, int32_t HelpCtx) {
  // The first message of a calculation stands, since later ones may only follow from it;
  // CalcNozzleFlow clears it at its start. The result is always false, so that callers can return
  // the call itself.
  if (FlowFailure.empty()) {
    FlowFailure = Msg;
    FlowFailureHelpCtx = HelpCtx;
  }
  Regime = nrNone;
  return false;
}

// Expects Pe, CV, ConDi, Athroat, Acondiratio, IdealCompleteExpansion and Out1.A to be set
// beforehand. The pressure ratio and the areas pick the branch: reverse flow, convergent exit, or
// con-di with a choked or an unchoked throat. A successful branch sets Regime, the throat and exit
// states and Hsexit; after a failure these may be partly filled, and FlowFailure tells why.
bool TNozzleFlow::CalcNozzleFlow(TCalcMode Mode, const TGasconditions& In1, TGasconditions& Out1,
                                 double Acrcy, const std::string& CompIDstr,
                                 const std::string& IDstr) {
  FlowFailure.clear();
  FlowFailureHelpCtx = 0;
  Regime = nrNone;
  const TGasComposition& C = In1.Composition;
  const double R = GetR(C);
  if (!(Pe > 0))
    return FlowFails(Format("Exhaust pressure (=%s) must be larger than 0 in %s",
                            {FormatFloat("0.###", Pe), IDstr}),
                     HelpBackPressure);
  Out1.Ps = Pe;
  // Entry total pressure over back pressure: 150 kPa against 100 kPa gives 1.5, and anything below
  // 1 means the surroundings push gas back in.
  const double PR = In1.Pt / Pe;
  TStaticState st;

  // Reverse flow: the entry pressure lies below the exhaust pressure.
  if (PR < 1) {
    // A design point has to size the nozzle for outflow, so reverse flow is an error there. Off
    // design it is a state the solver may pass through and gets an answer.
    if (Mode == cmDesign)
      return FlowFails(Format("Design point exhaust pressure ratio(=%s)\r\nsmaller than 1.0 in "
                              "%s\r\n(probably due to design power required\r\nby preceding "
                              "turbine(s)=too high)",
                              {FormatFloat("0.0000", PR), IDstr}),
                       HelpDesignPR);
    st.Ts = In1.Tt;
    if (!ExpandToPressure(C, {.Ht = In1.H, .Pt = In1.Pt, .Tt = In1.Tt, .P = Pe, .Acc = Acrcy}, st,
                          CompIDstr))
      return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
    Throat.Ps = Pe;
    Throat.Ts = st.Ts;
    Throat.V = st.V;
    Throat.Mach = st.Mach;
    Hsthroat = st.Hs;
    // Continuity with the ideal-gas density Pe / (R Ts). The flow is set by the throat area alone,
    // not by the flow arriving at the inlet.
    Throat.W = Throat.V * Athroat * Pe / (R * Throat.Ts);
    Throat.Wgas = Throat.W;
    // The exit is the throat of the reverse flow.
    Out1.Ts = Throat.Ts;
    Out1.V = Throat.V;
    Out1.Mach = Throat.Mach;
    Out1.W = Out1.Wgas = Throat.W;
    Hsexit = st.Hs;
    // Cleared so that the shock outputs do not show the values of an earlier pass.
    Tsshock = Psshock = Vshock = Mshock = 0;
    Regime = nrReverse;
    return true;
  }

  // Convergent geometry (also a con-di nozzle whose exit is not wider).
  if (Out1.A < Athroat + 1e-14) {
    // CV is handed to the duct routine here, whereas the con-di branches multiply it into the exit
    // velocity themselves.
    if (!ConvergentDuctExit(C,
                            {.Ht = In1.H,
                             .Pt = In1.Pt,
                             .Tt = In1.Tt,
                             .Pback = Pe,
                             .A = Out1.A,
                             .CV = CV,
                             .Acc = Acrcy},
                            st, CompIDstr))
      return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
    Out1.Ps = st.Ps;
    Out1.Ts = st.Ts;
    Rhoexit = st.Rho;
    Out1.Wgas = st.W;
    Out1.V = st.V;
    Out1.Mach = st.Mach;
    Hsexit = st.Hs;
    // The areas are sized by the gas alone; liquid water rides along and is added to the total
    // flow, so it counts in the thrust and in the flow error but takes up no area.
    Out1.W = Out1.Wgas + In1.Wliquid;
    // Choked means sonic at the exit with static pressure left over. At Mach 1 with Ps equal to Pe
    // the nozzle is just critical and still counts as unchoked.
    Regime = st.Mach >= 1 - 1e-12 && st.Ps > Pe + 1e-9 ? nrConvergentChoked : nrConvergent;
    // With no con-di part, or with equal areas, throat and exit are the same plane and share one
    // state.
    if (!ConDi || Acondiratio >= 0.99999999999999) {
      Throat = Out1;
    } else {
      // The exit is narrower than the throat: the throat statics for its area.
      Throat = Out1;
      Throat.A = Athroat;
      TStaticState ts;
      // The throat passes the same gas as the narrower exit behind it, so its statics follow from
      // that flow and its own larger area.
      if (!GetStatic(C, {.W = Throat.Wgas, .Pt = In1.Pt, .Tt = In1.Tt, .A = Athroat, .Acc = Acrcy},
                     ts, CompIDstr))
        return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
      Throat.Ps = ts.Ps;
      Throat.Ts = ts.Ts;
      Throat.V = ts.V;
      Throat.Mach = ts.Mach;
    }
    Hsthroat = GetH(C, Throat.Ts);
    Tsshock = Psshock = Vshock = Mshock = 0;
    return true;
  }

  // Con-di geometry. Full expansion to Pe first.
  st.Ts = In1.Tt;
  // A trial: what the exit area would pass if the gas expanded all the way to Pe. The comparison
  // with the sonic throat flow further down decides whether this state can stand.
  if (!ExpandToPressure(C, {.Ht = In1.H, .Pt = In1.Pt, .Tt = In1.Tt, .P = Pe, .Acc = Acrcy}, st,
                        CompIDstr))
    return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
  // The total enthalpy is kept, so velocity lost to CV comes back as heat. With 600 m/s and CV
  // 0.98 the jet leaves at 588 m/s and the static enthalpy is 180000 - 172872 = 7128 J/kg higher,
  // which is why the temperature is solved again.
  Out1.V = CV * st.V;
  Hsexit = In1.H - Out1.V * Out1.V / 2;
  Out1.Ts = st.Ts;
  if (!GetT(C, Out1.Ts, CompIDstr, {.H = Hsexit, .Acc = Acrcy}))
    return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
  Out1.Mach = Out1.V / GetSoundSpeed(C, Out1.Ts);
  Out1.Wgas = Out1.V * Out1.A * Pe / (R * Out1.Ts);
  Out1.W = Out1.Wgas + In1.Wliquid;

  // The sonic throat: H(T*) + a(T*)^2/2 = Ht.
  const double scale = EnergyScale(In1);
  // A starting value near the answer: for a gamma of 1.4 the sonic temperature is 0.833 Tt, so at
  // Tt = 900 K the search starts at 720 K and ends near 750 K.
  Tsthroatcrit = 0.8 * In1.Tt;
  bool converged = false;
  for (int i = 0; i < 25 && !converged; ++i) {
    if (!GetPis(C, Throat.Ps, CompIDstr,
                {.P1 = In1.Pt, .T1 = In1.Tt, .T2 = Tsthroatcrit, .Acc = Acrcy}))
      return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
    Cthroat = GetSoundSpeed(C, Tsthroatcrit);
    Hsthroatcrit = GetH(C, Tsthroatcrit);
    const double E = In1.H - Hsthroatcrit - Cthroat * Cthroat / 2;
    // The step divides by Cp only and leaves out the change of the sound speed with temperature.
    // At a gamma of 1.4 it therefore overshoots by about a fifth: an error of -30 K becomes +6 K,
    // then -1.2 K, which settles well within the 25 passes.
    Tsthroatcrit += E / GetCp(C, Tsthroatcrit);
    converged = std::fabs(E / scale) < 0.01 * Acrcy;
  }
  if (!converged)
    return FlowFails("No convergence in Con-Di nozzle choked throat\rTs iteration in " + CompIDstr,
                     HelpNoConvergence);
  // The loop corrects the temperature after evaluating the gas, so enthalpy, sound speed and
  // pressure are taken once more at the final value.
  Hsthroatcrit = GetH(C, Tsthroatcrit);
  Cthroat = GetSoundSpeed(C, Tsthroatcrit);
  if (!GetPis(C, Throat.Ps, CompIDstr,
              {.P1 = In1.Pt, .T1 = In1.Tt, .T2 = Tsthroatcrit, .Acc = Acrcy}))
    return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
  // The most gas the throat can pass at this entry state.
  Wthroatcrit = Athroat * Cthroat * Throat.Ps / (R * Tsthroatcrit);

  // Suppose the sonic throat passes 50 kg/s. If the fully expanded exit asks for 65, the throat
  // chokes; if it asks for 40 at Mach 0.3, the whole nozzle stays subsonic. A supersonic expansion
  // needs a sonic throat in either case, hence the second test.
  if (Out1.Wgas > Wthroatcrit || Out1.Mach > 1)
    return ChokedConDiExit(In1, Out1, R, Acrcy, CompIDstr);
  return UnchokedConDiThroat(In1, Out1, R, Acrcy, CompIDstr);
}

// Fixes the throat at its sonic state and then finds the exit. First comes the supersonic state
// that fits the exit area; its pressure against Pe tells whether the jet is under-expanded. If
// not, a normal shock at the exit plane shows whether the shock stays outside or has to stand
// inside the nozzle.
bool TNozzleFlow::ChokedConDiExit(const TGasconditions& In1, TGasconditions& Out1, double R,
                                  double Acrcy, const std::string& CompIDstr) {
  const TGasComposition& C = In1.Composition;
  Throat.Wgas = Out1.Wgas = Wthroatcrit;
  Throat.W = Out1.W = Wthroatcrit + In1.Wliquid;
  Throat.Mach = 1;
  Throat.Ts = Tsthroatcrit;
  Hsthroat = Hsthroatcrit;
  Throat.V = Cthroat;
  // The exit keeps the state expanded to Pe, with CV already in it; only its flow is replaced. The
  // area that fits this flow is worked out in CalcEnd.
  if (IdealCompleteExpansion) {
    Psshock = Tsshock = Mshock = Vshock = 0;
    Regime = nrIdealExpansion;
    return true;
  }

  // The supersonic exit temperature that passes the throat flow.
  TStaticState st;
  FIter.Reset();
  FIter.ReportError = false;
  // The same area and flow also have a subsonic solution above the sonic temperature, so the
  // search starts below it.
  Tsshock = 0.9 * Tsthroatcrit;
  for (;;) {
    if (!ExpandToTemperature(C,
                             {.Ht = In1.H,
                              .Pt = In1.Pt,
                              .Tt = In1.Tt,
                              .R = R,
                              .A = Out1.A,
                              .Ts = Tsshock,
                              .Acc = Acrcy},
                             st, CompIDstr))
      return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
    Psshock = st.Ps;
    Hsshock = st.Hs;
    Wshock = st.W;
    Vshock = st.V;
    const double res = (Throat.Wgas - Wshock) / Throat.Wgas;
    // A guide for the next temperature. If the trial passes 55 where the throat gives 50, the
    // factor is 0.95: on the supersonic branch colder gas passes less flow through a given area.
    // Without any trial flow a half step is used.
    const double dir = Wshock > 1e-15 ? std::sqrt(Throat.Wgas / Wshock) : 0.5;
    // The solver writes the next trial into Tsshock, so the value just evaluated is handed over as
    // a copy.
    Tsshock1 = Tsshock;
    const int32_t r = FIter.doAFQUIR(Tsshock1, res, 0, 0.01 * Acrcy, dir, 25, CompIDstr, Tsshock);
    if (r == afqConverged) break;
    if (r == afqFailed) return FlowFails(FIter.ErrorStr, HelpNoConvergence);
    // Hold the trial on the supersonic side of the throat and at 100 K or above, since a wild step
    // could otherwise slip to the subsonic solution or to a temperature near zero.
    if (Tsshock >= Tsthroatcrit) Tsshock = 0.999 * Tsthroatcrit;
    if (Tsshock < 100) Tsshock = 100;
  }
  Mshock = Vshock / GetSoundSpeed(C, Tsshock);
  Rhoshock = Psshock / (R * Tsshock);

  // Restores the state ahead of the shock. The shock trial below overwrites Out1, and a shock that
  // stays outside the nozzle leaves the exit plane untouched.
  auto supersonicExit = [&] {
    Out1.Ts = Tsshock;
    Out1.Ps = Psshock;
    Out1.V = Vshock;
  };
  // The gas leaves at or above the back pressure, so no shock is needed; the surplus Ps - Pe
  // enters the thrust as a pressure term in Calc.
  if (Psshock > Pe - 1e-14) {
    supersonicExit();
    Regime = nrUnderExpanded;
  } else {
    // Over-expanded: a normal shock at the exit plane.
    Gam1 = GetGamma(C, Tsshock);
    // The normal-shock pressure jump for constant gamma: Mach 2 and gamma 1.4 give (11.2 - 0.4) /
    // 2.4 = 4.5. It is only the starting value; the loop below corrects it with the real gas
    // enthalpy.
    Psexit1 = Psshock * (2 * Gam1 * Mshock * Mshock - Gam1 + 1) / (Gam1 + 1);
    FIter.Reset();
    FIter.ReportError = false;
    for (;;) {
      // Momentum balance across the shock per unit area: pressure plus mass flux times velocity is
      // the same on both sides, solved for the velocity behind the shock.
      const double V2 = (Vshock * Vshock * Rhoshock + Psshock - Psexit1) / (Vshock * Rhoshock);
      Hsexit = In1.H - V2 * V2 / 2;
      if (!GetT(C, Out1.Ts, CompIDstr, {.H = Hsexit, .Acc = Acrcy}))
        return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
      Out1.V = V2;
      Out1.Wgas = Out1.A * V2 * Psexit1 / (R * Out1.Ts);
      Out1.W = Out1.Wgas + In1.Wliquid;
      // Seeks the pressure behind the shock at which the exit again passes the throat flow. Both
      // sides include the liquid water, so it cancels in the difference.
      const double res = (Throat.W - Out1.W) / Throat.W;
      const double dir = Out1.W > 1e-15 ? std::sqrt(Throat.W / Out1.W) : 0.5;
      const double p = Psexit1;
      const int32_t r = FIter.doAFQUIR(p, res, 0, 0.01 * Acrcy, dir, 25, CompIDstr, Psexit1);
      if (r == afqConverged) break;
      if (r == afqFailed) return FlowFails(FIter.ErrorStr, HelpNoConvergence);
    }
    // The flow through the exit is the throat flow whatever the shock does.
    Out1.Wgas = Throat.Wgas;
    Out1.W = Throat.W;
    // With 40 kPa ahead of a shock at Mach 2, the pressure behind it is about 180 kPa. Against a
    // Pe of 100 kPa the shock is pushed out of the nozzle; against 200 kPa it is driven inside.
    if (Psexit1 > Pe - 1e-14) {
      supersonicExit();
      Regime = nrShockOutside;
    } else {
      // The shock moves inside: the exit is subsonic at Pe.
      Out1.Ps = Pe;
      Out1.Ts = (Throat.Ts + In1.Tt) / 2;
      const double scale = EnergyScale(In1);
      bool converged = false;
      for (int i = 0; i < 25 && !converged; ++i) {
        Hsexit = GetH(C, Out1.Ts);
        // Continuity at the known exit pressure gives the velocity for each trial temperature, and
        // the energy balance then corrects the temperature. Where the shock stands is not
        // calculated.
        Out1.V = Throat.Wgas * R * Out1.Ts / (Out1.A * Pe);
        const double E = In1.H - Hsexit - Out1.V * Out1.V / 2;
        Out1.Ts += E / GetCp(C, Out1.Ts);
        converged = std::fabs(E / scale) < 0.01 * Acrcy;
      }
      if (!converged)
        return FlowFails("No convergence in Con-Di nozzle in\rafter shock/exit Ts iteration in " +
                             CompIDstr,
                         HelpNoConvergence);
      Regime = nrShockInside;
    }
  }
  // Applied once for the three outcomes with a solved exit; the ideal expansion returned earlier
  // with CV already included. As before, the lost velocity returns as static enthalpy at constant
  // total enthalpy.
  Out1.V = CV * Out1.V;
  Hsexit = In1.H - Out1.V * Out1.V / 2;
  if (!GetT(C, Out1.Ts, CompIDstr, {.H = Hsexit, .Acc = Acrcy}))
    return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
  Out1.Mach = Out1.V / GetSoundSpeed(C, Out1.Ts);
  return true;
}

// The exit state from the full expansion stands, and only the throat is sought: the subsonic
// temperature between Tsthroatcrit and the inlet total temperature at which Athroat passes the
// exit flow.
bool TNozzleFlow::UnchokedConDiThroat(const TGasconditions& In1, TGasconditions& Out1, double R,
                                      double Acrcy, const std::string& CompIDstr) {
  const TGasComposition& C = In1.Composition;
  double lower = Tsthroatcrit;
  Tsthroatmax = In1.Tt;
  double upper = Tsthroatmax;
  Throat.Ts = (lower + upper) / 2;
  TStaticState st;
  FIter.Reset();
  FIter.ReportError = false;
  for (;;) {
    if (!ExpandToTemperature(C,
                             {.Ht = In1.H,
                              .Pt = In1.Pt,
                              .Tt = In1.Tt,
                              .R = R,
                              .A = Athroat,
                              .Ts = Throat.Ts,
                              .Acc = Acrcy},
                             st, CompIDstr))
      return FlowFails("Nozzle flow calculation failed in " + CompIDstr, HelpNoConvergence);
    Throat.Ps = st.Ps;
    Hsthroat = st.Hs;
    Throat.Wgas = st.W;
    Throat.V = st.V;
    Throat.W = Throat.Wgas + In1.Wliquid;
    const double res = (Out1.W - Throat.W) / Out1.W;
    // Keep the iteration on the subsonic branch between the bounds.
    double dir = 1;
    // On the subsonic branch colder gas is faster and passes more, so too much flow makes this
    // temperature the new lower bound, and too little the upper one. The factor aims halfway to
    // the opposite bound: at 800 K with an upper bound of 900 K it is 1.0625, which is 850 K.
    if (Throat.Wgas > Out1.Wgas && lower < Throat.Ts) {
      lower = Throat.Ts;
      dir = upper / Throat.Ts / 2 + 0.5;
    } else if (Out1.Wgas > Throat.Wgas && upper > Throat.Ts) {
      upper = Throat.Ts;
      dir = lower / Throat.Ts / 2 + 0.5;
    }
    Tsthroat1 = Throat.Ts;
    const int32_t r =
        FIter.doAFQUIR(Tsthroat1, res, 0, 0.01 * Acrcy, dir, 50, CompIDstr, Throat.Ts);
    if (r == afqConverged) break;
    if (r == afqFailed) return FlowFails(FIter.ErrorStr, HelpNoConvergence);
    // A trial below the lower bound could cross to the supersonic solution, which passes the same
    // flow.
    if (Throat.Ts < lower) Throat.Ts = lower;
  }
  Throat.Mach = Throat.V / GetSoundSpeed(C, Throat.Ts);
  Tsshock = Psshock = Vshock = Mshock = 0;
  Regime = nrConDiUnchoked;
  return true;
}

// ---- the form ------------------------------------------------------------------------------

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TExhNozzleForm::Inputs[] = {
    {ZOL_INPUT(TExhNozzleForm, ConDiNozzle), .Label = "Convergent-Divergent nozzle", .Tag = 11,
     .Parent = "Design"},
    {ZOL_INPUT(TExhNozzleForm, Adespecoption), .Label = "Specify areas as", .Tag = 11,
     .Parent = "Design", .Items = "Effective\nGeometric"},
    {ZOL_INPUT(TExhNozzleForm, CDthrdesNumFld), .Label = "CD", .IDText = "CD throat",
     .ParType = ptRatio, .Default = 1, .Tag = 11, .Parent = "Design", .Prop = "__CDth",
     .Write = pwClamp},
    {ZOL_INPUT(TExhNozzleForm, AthrgeomdesNumFld), .Label = "A geom", .ParType = ptArea, .Tag = 11,
     .Parent = "Design", .Prop = "__Ath", .Write = pwClamp},
    {ZOL_INPUT(TExhNozzleForm, ExitGBox), .Label = "Exit", .Parent = "Design"},
    {ZOL_INPUT(TExhNozzleForm, Aratiodes), .Label = "Con-Di area ratio", .ParType = ptRatio,
     .Default = 1.2, .Tag = 11, .Parent = "ExitGBox", .Prop = "__ConDiRatio", .Write = pwClamp},
    {ZOL_INPUT(TExhNozzleForm, CDexitdesNumFld), .Label = "CD", .IDText = "CD exit",
     .ParType = ptRatio, .Default = 1, .Tag = 11, .Parent = "ExitGBox", .Prop = "__CDexit",
     .Write = pwClamp},
    {ZOL_INPUT(TExhNozzleForm, IdealCompleteExpansionCheckFld),
     .Label = "Ideal con-di nozzle complete expansion", .Tag = 11, .Parent = "ExitGBox"},
    // The velocity and thrust coefficients are what the real jet keeps of
    // the ideal one's velocity and thrust: at most 1 (above, a nozzle would
    // make thrust from nothing).
    {ZOL_INPUT(TExhNozzleForm, Cvjet), .Label = "Velocity coefficient CV", .ParType = ptRatio,
     .Default = 1, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__CV", .Write = pwClamp,
     .Report = rsDesign, .ReportText = "Design Velocity coefficient", .ReportKey = "CV"},
    {ZOL_INPUT(TExhNozzleForm, CXInpFld), .Label = "Thrust coefficient CX", .ParType = ptRatio,
     .Default = 1, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__CX", .Write = pwClamp,
     .Report = rsDesign, .ReportText = "Design Thrust coefficient", .ReportKey = "CX"},
    {ZOL_INPUT(TExhNozzleForm, SeparateODCVCXCheckFld), .Label = "Separate OD CV and CX", .Tag = 22,
     .Parent = "General"},
    {ZOL_INPUT(TExhNozzleForm, Cvjet_OD), .Label = "Velocity coefficient CV", .ParType = ptRatio,
     .Default = 1, .Max = 1, .Tag = 22, .Parent = "General", .Prop = "_CV", .Report = rsGeneral,
     .ReportText = "Velocity coefficient", .ReportKey = "CV"},
    {ZOL_INPUT(TExhNozzleForm, CxInpFld_OD), .Label = "Thrust coefficient CX", .ParType = ptRatio,
     .Default = 1, .Max = 1, .Tag = 22, .Parent = "General", .Prop = "_CX", .Report = rsGeneral,
     .ReportText = "Thrust coefficient", .ReportKey = "CX"},
    {ZOL_INPUT(TExhNozzleForm, NoWErrEq), .Label = "Disable Massflow \r\nError Equation", .Tag = 11,
     .Parent = "Design"},
    {ZOL_INPUT(TExhNozzleForm, ExhaustExitStationStringFld), .IDText = "Nozzle exit",
     .Parent = "General", .Text = "9"},
    {ZOL_INPUT(TExhNozzleForm, ExhaustThroatStationStringFld), .IDText = "Throat",
     .Parent = "General", .Text = "8"},
    {ZOL_INPUT(TExhNozzleForm, UseNozzleCtrlLabel), .Label = "Use Nozzle control component !",
     .Parent = "General"},
    {ZOL_INPUT(TExhNozzleForm, UpdateToDPBtn), .Label = "Update to DP", .Parent = "Design"},
    {.ID = "ONozzleGBox", .Kind = ikGroup, .Label = "Nozzle", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TExhNozzleForm, Othroat), .Label = "Throat data", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, OFg), .Label = "FG", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, OShock), .Label = "Shock data", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, OTsfinal), .Label = "Ts_final", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, Ocv), .Label = "CV", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, Ocx), .Label = "CX", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, Ocd), .Label = "CD", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, Oageom), .Label = "Geom areas", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
    {ZOL_INPUT(TExhNozzleForm, OWerr), .Label = "Werror", .Parent = "ONozzleGBox",
     .OutputGroup = "Nozzle"},
};
ZOL_DECLARED_INPUTS_OF(TExhNozzleForm)

ZOL_DECLARED_PROPERTY_TABLE(TExhNozzleForm, TGasiocompform,
                            DoubleProp("_CDthroat", &TExhNozzleForm::GetCDthroat,
                                       &TExhNozzleForm::SetCDthroat),
                            DoubleProp("_CDexit", &TExhNozzleForm::GetCDexit,
                                       &TExhNozzleForm::SetCDexit))

TExhNozzleForm::TExhNozzleForm(TComponent* AOwner) : TGasiocompform(AOwner) {
  // Names and identification come first, then the declared inputs are built, because the handlers
  // and station table set up below refer to fields that BuildInputs makes.
  SetName("ExhNozzleForm");
  SetCaption("Exhaust nozzle");
  SetHelpContext(41500);
  CompName->SetText("Exhaust nozzle");
  ID->SetText("e");
  ModelOpt->Items()->Add("Fixed area nozzle");
  ModelOpt->Items()->Add("Variable area nozzle");
  ModelOpt->SetTag(4);

  BuildInputs(DeclaredInputs());
  // The throat and exit are the nozzle's own stations, not those of a link:
  // they name its outputs even without station numbers, and the exit labels
  // the block.
  static const TOwnStation stations[] = {
      {.Field = OwnStationField(&TExhNozzleForm::ExhaustThroatStationStringFld),
       .Names = OwnStationNames(&TExhNozzleForm::InterStatStr1),
       .EvenWithoutStationNrs = true},
      {.Field = OwnStationField(&TExhNozzleForm::ExhaustExitStationStringFld),
       .Names = &TExhNozzleForm::OutStatstr1,
       .EvenWithoutStationNrs = true,
       .Labels = true}};
  // The form keeps a pointer to this table, so it must outlive the constructor. It can be shared
  // by all nozzles since it holds member pointers and not the fields of one form.
  static const TOwnStations own{stations, std::size(stations), false};
  OwnStations = &own;
  UpdateToDPBtn->OnClick = [this](TObject* Sender) { UpdateToDPClick(Sender); };

  // The control states are refreshed only while the form is visible; FormCreate and loading set
  // these fields as well.
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    if (Visible()) InitializeControlStates();
  };
  for (TCheckFld* c : {ConDiNozzle, IdealCompleteExpansionCheckFld, SeparateODCVCXCheckFld})
    c->OnClick = [this](TObject*) {
      if (Visible()) InitializeControlStates();
    };
  Adespecoption->OnClick = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
}

void TExhNozzleForm::FormCreate(TObject* Sender) {
  TGasiocompform::FormCreate(Sender);
  ModelOpt->SetItemIndex(0);
  FAdespecWritten = Adespecoption->ItemIndex();
}

// The area field that is an input under the present option; the other one is derived from it.
// Writing and the clean-up of child configurations both ask here, so that they agree on the field.
TNumFld* TExhNozzleForm::AreaSpecDependentFld() const {
  return GeometricSpec() ? AthrgeomdesNumFld : CDthrdesNumFld;
}

void TExhNozzleForm::WriteToXML(TXmlNode Node) {
  // A changed area option makes the field that now depends on it an
  // input of this node, even where it holds its parent's value.
  if (Adespecoption->ItemIndex() != FAdespecWritten)
    AreaSpecDependentFld()->SetEnforceXMLchanged(true);
  TGasiocompform::WriteToXML(Node);
  // Remembered after the write, so the next write forces the dependent field only if the option
  // has changed again.
  FAdespecWritten = Adespecoption->ItemIndex();
}

void TExhNozzleForm::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                                bool& AllowDelete,
                                                                const std::string& ANodeCfgIDPath) {
  TGasiocompform::BeforeCheckDeleteInheritedNodesInChildCfgs(Sender, ACfgNode, AllowDelete,
                                                             ANodeCfgIDPath);
  if (Sender == Adespecoption)
    CheckDeleteDependentNumFld(AreaSpecDependentFld(), Adespecoption, ACfgNode, AllowDelete);
}

bool TExhNozzleForm::FixedAreaNozzle() const {
  // Anything but the second item counts as fixed, including no selection at all.
  return ModelOpt->ItemIndex() != 1;
}
bool TExhNozzleForm::ConDi_() const {
  return ConDiNozzle->Checked();
}
bool TExhNozzleForm::GeometricSpec() const {
  return Adespecoption->ItemIndex() == 1;
}

TColor TExhNozzleForm::DefaultCompColor() {
  return static_cast<TColor>(14003199);
}

double TExhNozzleForm::FlightVt() const {
  const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
  return a ? a->Vt : 0.0;
}

double TExhNozzleForm::AmbientPs() const {
  const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
  // Without ambient conditions the nozzle exhausts to StdP0, so Pe has a usable value even for a
  // form outside a model.
  return a ? a->Ps : StdP0;
}

// ---- areas and coefficients -------------------------------------------------------------

double TExhNozzleForm::GetThroatCD(TCalcMode) {
  return Val(CDthrdesNumFld);
}
double TExhNozzleForm::GetExitCD(TCalcMode) {
  return Val(CDexitdesNumFld);
}
double TExhNozzleForm::GetCV(TCalcMode Mode) {
  // The off-design coefficient applies only past the design mode and with the box checked;
  // otherwise the design value serves all points. GetCX follows the same rule.
  return Mode > cmDesign && SeparateODCVCXCheckFld->Checked() ? Val(Cvjet_OD) : Val(Cvjet);
}
double TExhNozzleForm::GetCX(TCalcMode Mode) {
  return Mode > cmDesign && SeparateODCVCXCheckFld->Checked() ? Val(CxInpFld_OD) : Val(CXInpFld);
}

// Needs Athroat, the effective area. With 0.18 m2 effective, a geometric input of 0.2 m2 gives a
// CD of 0.9, while a CD input of 0.9 gives 0.2 m2 geometric. An area or coefficient of practically
// zero falls back to a CD of 1 or to equal areas.
void TExhNozzleForm::CalcDesignThroatCD(TCalcMode Mode) {
  if (GeometricSpec()) {
    Athroatgeom = Val(AthrgeomdesNumFld);
    CD_thrdes = Athroatgeom > 1e-14 ? Athroat / Athroatgeom : 1.0;
  } else {
    CD_thrdes = GetThroatCD(Mode);
    Athroatgeom = CD_thrdes > 1e-14 ? Athroat / CD_thrdes : Athroat;
  }
  CD_thr = CD_thrdes;
  // Written back because off-design points read their CD from this field, also when the user gave
  // the geometric area and the CD was derived here.
  CDthrdesNumFld->SetValue(CD_thrdes);
}

// Must run before the flow calculation, which reads Athroat, Throat.A and Out1.A. Off design the
// areas come from the stored design areas times Athroatrel, so a design point has to be calculated
// first.
void TExhNozzleForm::SetNozzleAreas(TCalcMode Mode) {
  CD_thr = GetThroatCD(Mode);
  ConDi = ConDi_();
  if (Mode == cmDesign) {
    // The design throat is not known yet, so the flow is calculated for 1 m2 and CalcDesignAreas
    // scales it. In geometric mode the CD found from this unit area is provisional and is worked
    // out again there.
    Athroat = 1;
    Athroatrel = 1;
    Acondiratio = ConDi ? Val(Aratiodes) : 1.0;
    Acondiratiodes = Acondiratio;
    CalcDesignThroatCD(Mode);
  } else {
    // A variable nozzle keeps the relative area that its control component supplied in
    // GetInputConditionsFromLinkedComponents.
    if (FixedAreaNozzle()) Athroatrel = 1;
    if (GeometricSpec()) {
      Athroatgeom = Athroatrel * Athrgeomdes;
      Athroat = CD_thr * Athroatgeom;
    } else {
      Athroat = Athroatrel * Athroatdes;
      Athroatgeom = CD_thr > 1e-14 ? Athroat / CD_thr : Athroat;
    }
  }
  Throat.A = Athroat;
  CD_exit = GetExitCD(Mode);
  if (Mode == cmDesign) CD_exitdes = CD_exit;
  // A convergent nozzle ends at its throat, so the exit coefficient plays no part. For con-di the
  // area ratio joins areas of the same kind, geometric or effective as specified, and CD_exit
  // converts to the other kind.
  if (!ConDi) {
    Out1.A = Athroat;
    Aexitgeom = Athroatgeom;
  } else if (GeometricSpec()) {
    Aexitgeom = Acondiratio * Athroatgeom;
    Out1.A = CD_exit * Aexitgeom;
  } else {
    Out1.A = Acondiratio * Athroat;
    Aexitgeom = CD_exit > 1e-14 ? Out1.A / CD_exit : Out1.A;
  }
}

void TExhNozzleForm::CalcDesignAreas(TCalcMode Mode) {
  // The trial flow belongs to 1 m2, so the quotient is the area in m2: 60 kg/s arriving and 300
  // kg/s per m2 need 0.2 m2. Pressures, temperatures and velocities do not change with this
  // scaling, so only flows and areas are replaced.
  Athroatdes = Athroat = Out1.Wgas > 1e-15 ? In1.Wgas / Out1.Wgas : 0.0;
  Throat.W = Out1.W = In1.W;
  Throat.Wgas = Out1.Wgas = In1.Wgas;
  Throat.A = Athroat;
  // Comes after Athroat is scaled, because the coefficient or the geometric area is derived from
  // it.
  CalcDesignThroatCD(Mode);
  if (ConDi) {
    CD_exitdes = GetExitCD(Mode);
    if (GeometricSpec()) {
      Aexitgeom = Acondiratio * Athroatgeom;
      Out1.A = Aexitgeom * CD_exitdes;
    } else {
      Out1.A = Acondiratio * Athroatdes;
      Aexitgeom = CD_exitdes > 1e-14 ? Out1.A / CD_exitdes : Out1.A;
    }
  } else {
    Out1.A = Athroatdes;
    Aexitgeom = Athroatgeom;
  }
  // The reference for off-design points: SetNozzleAreas multiplies it by the relative throat area
  // when areas are given as geometric.
  Athrgeomdes = Athroatgeom;
  Aexitgeomdes = Aexitgeom;
  CD_exit = CD_exitdes;
}

void TExhNozzleForm::SetThroatAreaFromFlow(TCalcMode Mode) {
  Athroat = Out1.Wgas > 1e-15 ? In1.Wgas / Out1.Wgas : 0.0;
  Throat.W = Out1.W = In1.W;
  Throat.A = Athroat;
  SetNozzleAreas(Mode);
}

// ---- inputs from the links ----------------------------------------------------------------

void TExhNozzleForm::GetExhInputConditions(TCalcMode) {
  Pe = AmbientPs();
}

void TExhNozzleForm::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TGasiocompform::GetInputConditionsFromLinkedComponents(Mode);
  // The input ratio is set first, so that a control component below can replace it and a removed
  // control leaves nothing behind.
  Acondiratio = ConDi_() ? Val(Aratiodes) : 1.0;
  TZOLcomp* b = Block();
  TZOLLink* ctrlLink = b ? b->GetLink(ltCtrlin) : nullptr;
  // A control counts only for a variable nozzle with a visible link to a component that implements
  // INozzleControl; otherwise Athroatrel stays as it is.
  if (!FixedAreaNozzle() && ctrlLink && ctrlLink->Visible() && b->Cctrl && b->Cctrl->Compform)
    if (auto* c = dynamic_cast<INozzleControl*>(b->Cctrl->Compform)) {
      Athroatrel = c->NozzleThroatAreaRel();
      if (c->NozzleAreaRatioControl()) {
        if (!ConDi_())
          throw Exception(Format("Nozzle con-di ratio control conflict.\r\n%s cannot control "
                                 "non-con-di nozzle %s",
                                 {b->Cctrl->Compform->IDstr(), IDstr()}));
        Acondiratio = c->NozzleAreaRatio();
      }
    }
  GetExhInputConditions(Mode);
}

// ---- the calculation ------------------------------------------------------------------------

bool TExhNozzleForm::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  // Index 0 stands for no equation: with the equation disabled nothing is added, and Calc writes
  // an error only for an index above 0.
  ierror1 = 0;
  if (!NoWErrEq->Checked() && OwningModelForm)
    OwningModelForm->AddError(ierror1, ShortIDstr(), "Win-Wout");
  return true;
}

void TExhNozzleForm::RefreshIDTexts() {
  FCompIDstr = Block() ? Block()->CompIDstr() : CompName->Text();
  FIDstr = IDstr();
  FTsfinalLoc = "Error calculating Tsfinal in" + FCompIDstr;
}

bool TExhNozzleForm::CalcNewStateBegin(TCalcMode CalcMode) {
  // The texts are cached because the flow calculation takes them on every pass; they are rebuilt
  // only when an identification has changed or none was made yet.
  if (IDTextsChanged() || FCompIDstr.empty()) RefreshIDTexts();
  PassFailure.clear();
  PassFailureHelpCtx = 0;
  return TGasiocompform::CalcNewStateBegin(CalcMode);
}

// No map of the nozzle has a Reynolds factor.
bool TExhNozzleForm::UsesReynoldsIndex() {
  return false;
}

// Runs one pass: base, areas, flow, design sizing, then error and thrust. A failed flow
// calculation still returns true, with its message kept in PassFailure, so the solver can go on;
// CalcAdditionalOutput raises it if the point converges that way. False is left for failures that
// must stop the pass at once.
bool TExhNozzleForm::Calc(TCalcMode Mode) {
  try {
    if (!TGasiocompform::Calc(Mode)) return false;
    if (Mode == cmDesign && AutoResetToDesign()) {
      CxInpFld_OD->SetValue(Val(CXInpFld));
      Cvjet_OD->SetValue(Val(Cvjet));
    }
    CV = GetCV(Mode);
    IdealCompleteExpansion = ConDi_() && IdealCompleteExpansionCheckFld->Checked();
    // Both states start as copies of the inlet, for composition, totals and liquid water.
    // SetNozzleAreas has to follow, as the copies would overwrite the areas it sets.
    Out1 = In1;
    Throat = In1;
    SetNozzleAreas(Mode);
    if (FCompIDstr.empty()) RefreshIDTexts();
    PassFailure.clear();
    if (Mode == cmDesign && !(Pe > 0)) {
      // A back pressure of zero or below cannot size a nozzle.
      CompMessageDlg(Format("Design point exhaust pressure (=%s) must be larger than 0 in %s",
                            {FormatFloat("0.###", Pe), IDstr()}),
                     mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpBackPressure);
      return false;
    }
    // A failure belongs to this pass only: a Jacobian perturbation or an
    // intermediate step may fail where the converged point does not.
    if (CalcNozzleFlow(Mode, In1, Out1, Acrcy(), FCompIDstr, FIDstr)) {
      if (Mode == cmDesign) CalcDesignAreas(Mode);
    }
    PassFailure = FlowFailure;
    PassFailureHelpCtx = FlowFailureHelpCtx;
    // Relative to the design flow. At the first design pass this may still be zero, so the present
    // flow stands in, and 1 if that is zero too, which keeps the division defined.
    const double Wdes = In1des.W > 1e-14 ? In1des.W : (In1.W > 1e-14 ? In1.W : 1.0);
    // The equation the solver drives to zero: 60 kg/s arriving and 57 kg/s through the throat at a
    // design flow of 60 give 0.05. A positive error means more arrives than the nozzle can pass.
    Werror = (In1.W - Throat.W) / Wdes;
    // A failed flow calculation may leave no throat flow to compare: the
    // solver then sees the nozzle pass nothing rather than no number.
    if (!std::isfinite(Werror)) Werror = In1.W / Wdes;
    if (!NoWErrEq->Checked() && OwningModelForm && ierror1 > 0)
      OwningModelForm->ErrorVector()[ierror1] = Werror;
    // Rebuilds the total enthalpy from the static value that every branch of the flow calculation
    // leaves in Hsexit.
    Out1.H = Out1.V * Out1.V / 2 + Hsexit;
    Out1.Ttis = Out1.Tt = In1.Tt;
    Out1.His = In1.H;
    // The exit total pressure follows from the exit statics, and a failed calculation leaves none
    // that could be used.
    if (FlowFailure.empty()) {
      if (!GetPis(Out1.Composition, Out1.Pt, CompName->Text(),
                  {.P1 = Out1.Ps, .T1 = Out1.Ts, .T2 = Out1.Tt, .Acc = Acrcy()}))
        return false;
    }
    Out1.Cp = GetCp(Out1.Composition, Out1.Tt);
    CX = GetCX(Mode);
    // Pressure thrust plus momentum: 20 kPa above Pe on 0.2 m2 gives 4 kN, 60 kg/s at 500 m/s
    // gives 30 kN, and a CX of 0.98 makes 33.3 kN of the sum. This is gross thrust; the ram drag
    // goes off in CalcAdditionalOutput.
    Fg = ((Out1.Ps - Pe) * Out1.A + Out1.W * Out1.V) * CX;
    if (!std::isfinite(Fg)) Fg = 0;
    return true;
  } catch (const std::exception& e) {
    CompMessageDlg(Format("Exception in %s\r\nMessage: %s", {IDstr(), std::string(e.what())}),
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
}

bool TExhNozzleForm::CalcEnd(TCalcMode Mode) {
  // Condensation and dissociation of the exit gas. The nozzle's own statics
  // stand (a supersonic exit has no static update by area), and a failure is
  // logged without dropping the nozzle from the model totals.
  if (FlowFailure.empty() && OwningModelForm) {
    std::string msg;
    int help = 0;
    // The equilibrium works on a copy, so a failure leaves the exit state of the flow calculation
    // as it was.
    TGasconditions eq = Out1;
    if (SetEquilibrium(FIDstr,
                       {.Mode = Mode, .Option = ssoNone, .SpecValue = Out1.A, .Acc = Acrcy()}, eq,
                       false, msg, help)) {
      Out1 = eq;
    } else {
      const bool now = OwningModelForm->OutpOptions &&
                       OwningModelForm->OutpOptions->ChemEqCalcCheckFld->Checked();
      OwningModelForm->LogErrorMessage(msg, help, now);
    }
  }
  if (ConDi_() && IdealCompleteExpansionCheckFld->Checked() && Out1.Mach > 1e-14 && Pe > 0) {
    const double g = GetGamma(Out1.Composition, Out1.Ts);
    // For ideal expansion the area is a result. Since gamma Ps M^2 equals density times V^2, this
    // is the flow divided by density and velocity, and the area ratio follows from it.
    Out1.A = Out1.W * Out1.V / (g * Out1.Ps * Out1.Mach * Out1.Mach);
    Acondiratio = Throat.A > 1e-14 ? Out1.A / Throat.A : 1.0;
    Aexitgeom = CD_exit > 1e-14 ? Out1.A / CD_exit : Out1.A;
    if (Mode == cmDesign) {
      Acondiratiodes = Acondiratio;
      Aexitgeomdes = Aexitgeom;
    }
  }
  SetFlow1Ratios();
  if (OwningModelForm) {
    // Added to the model's totals, so a second call for the same point would count this nozzle
    // twice.
    OwningModelForm->FGtotal += Fg;
    OwningModelForm->Aexittotal += Out1.A;
  }
  return true;
}

bool TExhNozzleForm::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  TGasiocompform::CalcAdditionalOutput(Mode, Converged);
  if (Converged && !PassFailure.empty()) {
    // The point converged with the nozzle flow failed: it is no result.
    CompMessageDlg(PassFailure, mtError, TMsgDlgButtons{mbOK, mbHelp}, PassFailureHelpCtx);
    return false;
  }
  if (Out1.W > 1e-14) {
    const double Vt = FlightVt();
    // With 33.3 kN gross, 60 kg/s and 200 m/s flight speed, the net thrust is 21.3 kN and the
    // propulsive power 4.26 MW.
    FNw = Fg - Out1.W * Vt;
    Ppropw = FNw * Vt;
    // Serves as the starting temperature of the search below and as the value kept when the output
    // is not asked for.
    Tsfinal = Out1.Ts;
    // Asked of the gas model only when it is output: a state it has no data
    // for fails the point, which an output nobody asked for should not.
    if (!OTsfinal->Checked()) return true;
    if (FCompIDstr.empty()) RefreshIDTexts();
    return GetT(Out1.Composition, Tsfinal, FTsfinalLoc,
                {.H = (Out1.W * Out1.H - Ppropw) / Out1.W + Vt * Vt / 2, .Acc = Acrcy()});
  }
  return true;
}

// ---- stations and links ------------------------------------------------------------------

bool TExhNozzleForm::HasLink(TLinktype ALinkType) {
  // The nozzle has an outlet station even though no component follows it, so its link type is
  // reported as present regardless of the base.
  return ALinkType == ltOut1 || TGasiocompform::HasLink(ALinkType);
}

bool TExhNozzleForm::CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) {
  return ALinkType == ltOut1 || TGasiocompform::CheckLinkForOutput(ALinkType, aglp);
}

void TExhNozzleForm::AfterLoad() {
  TGasiocompform::AfterLoad();
  FAdespecWritten = Adespecoption->ItemIndex(); // as stored
  SetDescrLabelCaption();
}

// ---- form states ---------------------------------------------------------------------------

void TExhNozzleForm::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  const bool variable = !FixedAreaNozzle();
  UseNozzleCtrlLabel->SetVisible(variable);
  ShowControlLink(variable);
  // The area option leaves one of these two fields open, the one AreaSpecDependentFld names; the
  // other shows a derived value. Each must also be active for the present configuration and case.
  CDthrdesNumFld->SetEnabled(!GeometricSpec() && ControlActiveForCfgAndCase(CDthrdesNumFld, true));
  AthrgeomdesNumFld->SetEnabled(GeometricSpec() &&
                                ControlActiveForCfgAndCase(AthrgeomdesNumFld, true));
  ExitGBox->SetVisible(ConDi_());
  IdealCompleteExpansionCheckFld->SetVisible(ConDi_());
  // Under ideal complete expansion the ratio is calculated in CalcEnd, so it cannot be typed in.
  Aratiodes->SetEnabled(!IdealCompleteExpansionCheckFld->Checked() &&
                        ControlActiveForCfgAndCase(Aratiodes, true));
  UpdateToDPBtn->SetEnabled(OwningModelForm && OwningModelForm->CalcMode > cmInit &&
                            OwningModelForm->IsCase());
  const bool separate = SeparateODCVCXCheckFld->Checked();
  Cvjet_OD->SetEnabled(separate && ControlActiveForCfgAndCase(Cvjet_OD, true));
  CxInpFld_OD->SetEnabled(separate && ControlActiveForCfgAndCase(CxInpFld_OD, true));
}

void TExhNozzleForm::ShowControlLink(bool Show) {
  TZOLcomp* b = Block();
  TZOLLink* l = b ? b->GetLink(ltCtrlin) : nullptr;
  // Returns when nothing changes, so that the model's links are not tried again at every refresh
  // of the form.
  if (!l || l->Visible() == Show) return;
  l->SetVisible(Show);
  if (OwningModelForm) OwningModelForm->TryAlllinks();
}

void TExhNozzleForm::UpdateToDPClick(TObject*) {
  AthrgeomdesNumFld->SetValue(Athrgeomdes);
  CDthrdesNumFld->SetValue(CD_thrdes);
  // The area ratio is a calculated design value only for ideal expansion; otherwise the field
  // already holds the user's own input.
  if (ConDi_() && IdealCompleteExpansionCheckFld->Checked()) Aratiodes->SetValue(Acondiratiodes);
  CDexitdesNumFld->SetValue(CD_exitdes);
}

// ---- outputs --------------------------------------------------------------------------------

void TExhNozzleForm::OutputDataTo(TOutputTarget T) {
  // The nozzle is its own outlet neighbour while posting, so that the base
  // posts the exit station.
  TZOLcomp* b = Block();
  TZOLcomp* savedOut = b ? b->Cout1 : nullptr;
  if (b) b->Cout1 = b;
  TGasiocompform::OutputDataTo(T);
  // The real neighbour is put back before the nozzle posts its own values, so the borrowed link
  // lasts for the base call only.
  if (b) b->Cout1 = savedOut;
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string& th = InterStatStr1;
  const std::string& ex = OutStatstr1;
  const std::string id = OutputParID(T);
  const std::string obj = CompName->Text();
  if (Othroat->Checked()) {
    m->AddToOutput(this, T, obj, "Tt", th, Throat.Tt, ptTemp, us);
    m->AddToOutput(this, T, obj, "Ts", th, Throat.Ts, ptTemp, us);
    m->AddToOutput(this, T, obj, "Hs", th, Hsthroat, ptH, us);
    m->AddToOutput(this, T, obj, "Pt", th, Throat.Pt, ptPress, us);
    m->AddToOutput(this, T, obj, "Ps", th, Throat.Ps, ptPress, us);
    m->AddToOutput(this, T, obj, "M", th, Throat.Mach, ptRatio, us);
    m->AddToOutput(this, T, obj, "V", th, Throat.V, ptVelocity, us);
  }
  if (Oa->Checked()) {
    m->AddToOutput(this, T, obj, "A", th, Athroat, ptArea, us);
    m->AddToOutput(this, T, obj, "Athr_rel", id, Athroatrel, ptRatio, us);
    m->AddToOutput(this, T, obj, "Aratio", id, Acondiratio, ptRatio, us);
  }
  if (OFg->Checked()) m->AddToOutput(this, T, OutputName(T, "FG", id), Fg, ptForce, us);
  // For a choked con-di nozzle these are the supersonic exit values ahead of any shock, so they
  // are filled for an under-expanded jet too. They are zero for an unchoked throat, reverse flow,
  // convergent flow and ideal expansion.
  if (ConDi_() && OShock->Checked()) {
    m->AddToOutput(this, T, OutputName(T, "Pshock", id), Psshock, ptPress, us);
    m->AddToOutput(this, T, OutputName(T, "Tshock", id), Tsshock, ptTemp, us);
    m->AddToOutput(this, T, OutputName(T, "Mshock", id), Mshock, ptRatio, us);
    m->AddToOutput(this, T, OutputName(T, "Vshock", id), Vshock, ptVelocity, us);
  }
  if (OTsfinal->Checked())
    m->AddToOutput(this, T, OutputName(T, "Tsfinal", id), Tsfinal, ptTemp, us);
  if (Oageom->Checked()) {
    m->AddToOutput(this, T, obj, "Ageom", th, Athroatgeom, ptArea, us);
    m->AddToOutput(this, T, obj, "Ageom", ex, Aexitgeom, ptArea, us);
  }
  if (Ocd->Checked()) {
    m->AddToOutput(this, T, obj, "CD", th, CD_thr, ptRatio, us);
    m->AddToOutput(this, T, obj, "CD", ex, CD_exit, ptRatio, us);
  }
  if (Ocx->Checked()) m->AddToOutput(this, T, OutputName(T, "CX", id), CX, ptRatio, us);
  if (Ocv->Checked()) m->AddToOutput(this, T, OutputName(T, "CV", id), CV, ptRatio, us);
  if (OWerr->Checked())
    m->AddToOutput(this, T, obj, OutputName(T, "Werror", id), Werror, ptRatio, us);
}

// ---- report lines ---------------------------------------------------------------------------

void TExhNozzleForm::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsGeneral);
  Lines->Add(FixedAreaNozzle() ? "Fixed throat area nozzle"
                               : "Variable throat area nozzle (needs Nozzle Ctrl. Component!)");
  Lines->Add(ConDi_() ? "Convergent-Divergent(\"Con-Di\") nozzle" : "Convergent nozzle");
}

void TExhNozzleForm::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsDesign);
  // The base lines and the declared design inputs come first; what follows depends on the nozzle
  // type and the area option, which the input table cannot express.
  if (ConDi_()) TEditToLines(Lines, "Design Exit/Throat area ratio", "Aratiodes", Aratiodes);
  if (!GeometricSpec())
    TEditToLines(Lines, "Effective nozzle area", "CD throat", CDthrdesNumFld);
  else
    TEditToLines(Lines, "Geometric nozzle area",
                 "Ageom throat " + ParTypeUnits[ptArea][CompUnitSystem()], AthrgeomdesNumFld);
  if (ConDi_()) {
    TEditToLines(Lines, "Exit discharge coefficient", "CD exit", CDexitdesNumFld);
    TEditToLines(Lines, "Convergent-Divergent area ratio", "Con-Di ratio", Aratiodes);
  }
  if (NoWErrEq->Checked()) Lines->Add("Disabled massflow error equation");
}

void TExhNozzleForm::StateErrorInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorInfoToLines(Lines);
  // The last entry tells the table whether the equation is in use, as ierror1 is 0 when it was
  // disabled.
  StateErrorTableToLines(Lines,
                         {{"Error 1", ierror1, "mass flow (in - out)", !NoWErrEq->Checked()}});
}

// Does not call the base, so the report of a nozzle has no variable-geometry lines.
void TExhNozzleForm::VarGeometryDataToLines(TStrings*) {}
