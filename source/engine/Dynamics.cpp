/*
 * Computes the model's time-dependent elements, shaft speeds and bleed flows, and keeps their
 * histories in step. Lags, integrals and rate limits work from the previous step's stored values,
 * so a pass can be repeated over the same step without its results adding up. StepTime then shifts
 * the current values into the history, StepBackTime undoes the shift and SetSteadyState flattens
 * it. TModelDynamics owns the objects and passes these calls on. Bleeds keep no time history:
 * CalcBleed works from the inflow and adds to its caller's sums, while the fractions taken by
 * users gather in Fwused until ResetUsedBleedFlows.
 */
#include "source/engine/Dynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "source/gas/GasProps.h"

namespace {

// Serves as the zero threshold for time steps, time constants, flows and efficiencies, and as the
// slack at the edges of the backlash band.
constexpr double kTiny = 1e-14;
// (pi/30)^2, rounded as the acceleration power has always used it.
constexpr double kRpmSquaredToRadSquared = 0.0109662;
constexpr double kRpmToRad = std::numbers::pi / 30;

constexpr int32_t kHelpBleedTypeNotSet = 86201;
constexpr int32_t kHelpBleedDoesNotExist = 86202;
constexpr int32_t kHelpBleedOverused = 86203;

// Any mode but cmTransient, cmGenerateABCD included, makes the element functions below initialise
// their history instead of using it.
bool Transient(TCalcMode Mode) {
  return Mode == cmTransient;
}

} // namespace

// ---- dynamic elements -------------------------------------------------------------

void TTransferfunction::SetSteadyState() {
  Fprev = Fprev2 = F;
  Varinprev = Varinprev2 = Varin;
}

void TTransferfunction::StepTime() {
  // The older values must move first; otherwise Fprev2 would receive this step's output.
  Fprev2 = Fprev;
  Varinprev2 = Varinprev;
  Fprev = F;
  Varinprev = Varin;
}

void TTransferfunction::StepBackTime() {
  // The oldest values stay in place, so the history reaches two steps back and a further call
  // repeats them.
  F = Fprev;
  Fprev = Fprev2;
  Varin = Varinprev;
  Varinprev = Varinprev2;
}

double TPrevtimestep::Fprevtimestep(TCalcMode Mode, double Xin) {
  Varin = Xin;
  if (Transient(Mode))
    F = Varinprev;
  else
    F = Fprev = Varinprev = Xin;
  return F;
}

double TFirstOrder::Ffirstorder(TCalcMode Mode, double dt, double Tau, double Xin) {
  Varin = Xin;
  if (!Transient(Mode)) {
    F = Fprev = Varinprev = Xin;
    return F;
  }
  // This test must precede the formula, which divides by dt.
  if (dt < kTiny) {
    // No time passes: the limit of the lag for dt -> 0 (the formula itself
    // would divide by zero); without a time constant the input.
    F = Tau < kTiny ? Xin : Fprev;
    return F;
  }
  // With no time constant c and k are both 0, and the output equals the input.
  const double c = Tau < kTiny ? 0.0 : std::exp(-dt / Tau);
  const double k = Tau / dt * (1 - c);
  // The three weights sum to 1, so a constant input is held exactly. For dt = Tau, c = 0.368 and k
  // = 0.632: F = 0.368 Fprev + 0.368 Xin + 0.264 Varinprev.
  F = c * Fprev + (1 - k) * Xin + (k - c) * Varinprev;
  return F;
}

void TTimederiv::SetSteadyState() {
  // F is zeroed before the base call, which copies it into Fprev and Fprev2; the input history
  // still takes the real input.
  F = 0;
  TTransferfunction::SetSteadyState();
}

double TTimederiv::FTimederiv(TCalcMode Mode, double dt, double Xin) {
  Varin = Xin;
  if (Transient(Mode)) {
    // No time passes: no rate can be told, so the last one holds.
    F = dt < kTiny ? Fprev : (Xin - Varinprev) / dt;
    return F;
  }
  F = Fprev = 0;
  Varinprev = Xin;
  return 0;
}

double TBacklash::FBacklash(TCalcMode Mode, double /*dt*/, double Fstart, double ADeadband,
                            double Xin) {
  Varin = Xin;
  DeadBand = ADeadband;
  if (Transient(Mode)) {
    // The direction is judged against the previous step's input. With a band from 4 to 6 and Fprev
    // 4.5, an input rising to 7 moves the left edge to 5, and the output is pushed up to 5. An
    // output still inside the moved band stays where it was.
    if (Varinprev >= Xin) {
      // Input not rising: it drags the band down.
      if (Xin < DeadBandLeft + kTiny) DeadBandLeft = Xin;
      F = Fprev > DeadBandLeft + DeadBand - kTiny ? DeadBandLeft + DeadBand : Fprev;
    } else {
      // Input rising: it drags the band up.
      if (Xin > DeadBandLeft + ADeadband - kTiny) DeadBandLeft = Xin - ADeadband;
      F = Fprev >= DeadBandLeft + kTiny ? Fprev : DeadBandLeft;
    }
    return F;
  }
  F = Fprev = Fstart;
  Varinprev = Xin;
  // Fstart must lie inside the band when the next transient starts. With a dead band of 2, design
  // at Fstart 10 gives 9 to 11; a later steady point at 12 shifts the band just enough, to 10 to
  // 12.
  if (Mode == cmDesign)
    DeadBandLeft = Fstart - ADeadband / 2; // centred on the output
  else if (std::isnan(DeadBandLeft) || DeadBandLeft > Fstart)
    DeadBandLeft = Fstart; // moved only as far as needed to hold Fstart
  else if (DeadBandLeft + DeadBand < Fstart)
    DeadBandLeft = Fstart - ADeadband;
  return F;
}

double TIntegrator::Fintegral(TCalcMode Mode, double dt, double Fstart, double Xin) {
  Varin = Xin;
  if (Transient(Mode)) {
    // Adds the mean of both inputs times the step to Fprev, not to F: inputs 2 and 4 over 0.5 s
    // add 1.5.
    F = Fprev + (Xin + Varinprev) * dt / 2;
  } else {
    F = Fprev = Fstart;
    Varinprev = Xin;
  }
  return F;
}

double TLimResetIntegrator::Fintegral(TCalcMode Mode, double dt, double Fstart, double Xin,
                                      double Fmin, double Fmax, double FReset, bool Reset) {
  if (Fmax < Fmin) throw Exception("TLimitedIntegrator Fmin>Fmax");
  // The base integrates without limits first. The limited F becomes Fprev at StepTime, so nothing
  // accumulates beyond a limit from one step to the next. FReset is taken as given, without
  // limiting, and NaN needs its own test because min and max would let it through.
  TIntegrator::Fintegral(Mode, dt, Fstart, Xin);
  if (Reset)
    F = FReset;
  else if (std::isnan(F))
    F = Fmin;
  else
    F = std::min(std::max(F, Fmin), Fmax);
  return F;
}

double TRateLimiter::Fratelimiter(TCalcMode Mode, double dt, double Xin, double Fmaxrate,
                                  double Fminrate) {
  Varin = Xin;
  if (!Transient(Mode)) {
    F = Fprev = Varinprev = Xin;
    return F;
  }
  if (dt < kTiny) {
    // No time passes: the output cannot move.
    F = Fprev;
    return F;
  }
  // The rate is measured from the last output, not the last input. From 10 towards 20 over 0.5 s
  // it is 20 per second; a maximum of 8 gives an output of 14.
  Rate = (Xin - Fprev) / dt;
  if (Rate > Fmaxrate) Rate = Fmaxrate;
  if (Rate < Fminrate) Rate = Fminrate;
  F = Fprev + dt * Rate;
  return F;
}

// ---- shafts -----------------------------------------------------------------------

TShaft::TShaft(int32_t aistate, const std::string& aID, double aNtdes, double aIinert)
    : Iinert(aIinert), ID(Trim(aID)), istate(aistate) {
  SetDesignSpeed(aNtdes);
}

void TShaft::SetDesignSpeed(double aNtdes) {
  // Filling the whole speed history avoids a false acceleration in the first step.
  Ntdes = Nt = Ntprev = Ntprev2 = aNtdes;
}

// Linear-model generation takes a prescribed acceleration; other modes use the speed change since
// the last step, so adt must not be zero there.
double TShaft::PWaccel(double adt, TCalcMode Mode) {
  if (Mode == cmGenerateABCD)
    Ndot = Ndot_ABCD;
  else
    Ndot = (Nt - Ntprev) / adt;
  return (Iinert + Iinertvariable) * kRpmSquaredToRadSquared * Nt * Ndot;
}

void TShaft::SetTQaccFP(double aTQ) {
  TQaccFP = aTQ;
}

void TShaft::SetSteadyState() {
  // The history two steps back too, as the dynamic elements' is: a step
  // back from the first transient step after a steady point goes to that
  // point, not to a speed from before it.
  Ntprev = Ntprev2 = Nt;
  Ndot = 0;
  TQaccFP = 0;
}

void TShaft::StepTime(double adt) {
  Ntprev2 = Ntprev;
  // Ntprev must hold the old speed before the integration, since ResetTime starts again from it.
  // With inertia 2, torque 10 and 0.1 s, a free power shaft gains about 4.77 rpm. Other shafts
  // keep Nt here.
  Ntprev = Nt;
  if (FreePwr) {
    Nt = Nt + TQaccFP / ((Iinert + Iinertvariable) * kRpmToRad) * adt;
    Nperc = Nt / Ntdes * 100;
  }
}

void TShaft::StepBackTime() {
  Nt = Ntprev;
  Ntprev = Ntprev2;
  Nperc = Nt / Ntdes * 100;
}

void TShaft::ResetTime(double adt_new) {
  if (!FreePwr) return;
  // Starting from Ntprev replaces the step already taken instead of adding another; the torque
  // must still be the one StepTime used.
  Nt = Ntprev + TQaccFP / ((Iinert + Iinertvariable) * kRpmToRad) * adt_new;
  Nperc = Nt / Ntdes * 100;
}

double TShaft::Omega() const {
  return Nt * std::numbers::pi / 30;
}

double ShaftRelativeSpeed(const TShaft& Shaft, int32_t istateN, const IModelStates& States) {
  if (istateN >= 1) return States.State(istateN);
  return Shaft.Nt / Shaft.Ntdes;
}

// ---- bleeds -----------------------------------------------------------------------

const std::array<const char*, BleedTypeCount> BleedTypeNames = {
    "None", "Flow W Constant", "Fraction constant", "Externally Controlled", "Determined by Map"};

TBleedtype BleedTypeFromName(const std::string& Name) {
  // The index is cast to the enumeration, so the name table must keep the enumeration's order.
  for (int32_t i = 0; i < BleedTypeCount; ++i)
    if (SameText(Name, BleedTypeNames[i])) return static_cast<TBleedtype>(i);
  return btNone;
}

TBleed::TBleed(TZOLcompform* AComp, int32_t Anr, TBleedtype Atype, double AW, double AFracW,
               double AFracdh)
    : Comp(AComp), Nr(Anr), FracW(AFracW), Fracdh(AFracdh), BleedType(Atype) {
  BleedFlowConditions.Pt = 0;
  BleedFlowConditions.Tt = 0;
  BleedFlowConditions.H = 0;
  // A btWconst bleed keeps this flow, because CalcBleed leaves W alone for that type.
  BleedFlowConditions.W = AW;
  BleedFlowConditions.Composition = StdAirComposition;
}

const std::string& TBleed::TemperatureLocation() {
  if (FTemperatureLocation.empty() || FTemperatureLocationNr != Nr) {
    FTemperatureLocation = "Error in T bleed calculation in Bleed nr. " + IntToStr(Nr);
    FTemperatureLocationNr = Nr;
  }
  return FTemperatureLocation;
}

bool TBleed::CalcBleed(TCalcMode Mode, const TGasconditions& FlowIn, TCalcBleedArgs Args,
                       TBleedSums& Sums) {
  TGasconditions& b = BleedFlowConditions;
  switch (BleedType) {
  case btNone:
    MessageDlg("Bleed nr. " + IntToStr(Nr) + " in Bleed list with type not set", mtError,
               {mbOK, mbHelp}, kHelpBleedTypeNotSet);
    return false;
  case btWconst:
    break;
  case btFracconst:
    b.W = FracW * FlowIn.W;
    break;
  case btControl:
    if (CtrlForm) {
      const double v = Mode == cmDesign ? CtrlForm->BleedValueDes() : CtrlForm->BleedValue();
      // The leak term is an offset in the input's own unit: 0.05 with a factor of 1.02 gives 0.07,
      // which is 0.7 kg/s of a 10 kg/s inflow when the input is a fraction.
      b.W = v + (CtrlForm->LeakFactor() - 1);
      if (CtrlForm->FractionOfFlow()) b.W = b.W * FlowIn.W;
    } else {
      b.W = 0;
    }
    break;
  case btMap:
    b.W = Args.Wext;
    break;
  }
  const double W = b.W;
  Sums.Wtot += W;
  // FracW is an input for btFracconst and a result for the other types; with almost no inflow it
  // keeps its last value.
  if (BleedType != btFracconst && FlowIn.W > kTiny) FracW = W / FlowIn.W;
  Sums.Weff += (1 - Fracdh) * W;

  // Enthalpy and composition must be set before GetT, which derives the bleed temperature from
  // them; the pressure below needs that temperature in turn.
  b.H = FlowIn.H + Fracdh * Args.dH;
  b.Composition = FlowIn.Composition;
  // The bleed carries the flow's fuel with its composition (a bleed of
  // combustion products handed on a fuel-air ratio of 0).
  b.FARat = FlowIn.FARat;
  if (!GetT(b.Composition, b.Tt, TemperatureLocation(), {.H = b.H, .Acc = Args.GenAcrcy}))
    return false;

  if (Args.EtaPolytropic > kTiny) {
    // Both entropies are taken at the inflow pressure, so the difference comes from temperature
    // alone. It is then turned into a pressure ratio: dS/R of 1 at an efficiency of 0.9 gives
    // exp(0.9), about 2.46.
    const double dS = GetS(b.Composition, {.T = b.Tt, .P = FlowIn.Pt}) -
                      GetS(b.Composition, {.T = FlowIn.Tt, .P = FlowIn.Pt});
    b.Pt = FlowIn.Pt * std::exp(Args.EtaPolytropic * dS / GetR(b.Composition));
  } else {
    b.Pt = FlowIn.Pt + Fracdh * Args.dP;
  }

  Sums.WH += W * b.H;
  Sums.WRH += W * CompositionDeltaH298(b.Composition, b.Tt);
  Sums.dWH += Args.dH * (1 - Fracdh) * W;
  return true;
}

// ---- the model's lists ----------------------------------------------------------------

int32_t TModelDynamics::AddTransFunction(std::unique_ptr<TTransferfunction> Element) {
  TransFunctions.push_back(std::move(Element));
  // Elements are only appended until Clear, so an index stays valid until then.
  return static_cast<int32_t>(TransFunctions.size()) - 1;
}

TShaft* TModelDynamics::AddShaft(std::unique_ptr<TShaft> Shaft) {
  Shafts.push_back(std::move(Shaft));
  // The list keeps ownership; the pointer survives growth of the vector but not Clear.
  return Shafts.back().get();
}

TBleed* TModelDynamics::AddBleed(std::unique_ptr<TBleed> Bleed) {
  Bleeds.push_back(std::move(Bleed));
  return Bleeds.back().get();
}

void TModelDynamics::Clear() {
  TransFunctions.clear();
  Shafts.clear();
  Bleeds.clear();
}

TShaft* TModelDynamics::GetShaftbyID(const std::string& aID) const {
  // The TShaft constructor trims its ID too, so surrounding spaces do not matter, but case does.
  const std::string id = Trim(aID);
  for (const auto& s : Shafts)
    if (s->ID == id) return s.get();
  return nullptr;
}

TBleed* TModelDynamics::GetBleedbyNr(int32_t aNr) const {
  for (const auto& b : Bleeds)
    if (b->Nr == aNr) return b.get();
  return nullptr;
}

bool TModelDynamics::CheckBleedflow(int32_t blnr, double blfraction, const std::string& Errorstr) {
  TBleed* b = GetBleedbyNr(blnr);
  if (!b) {
    MessageDlg("Bleed nr. " + IntToStr(blnr) + " does not exist" + "\r\n" + Errorstr, mtError,
               {mbOK, mbHelp}, kHelpBleedDoesNotExist);
    return false;
  }
  // The fraction is added before the test and stays after a refusal: takers of 0.6 and 0.5 leave
  // 1.1. Each new round of checks must therefore begin with ResetUsedBleedFlows. The limit just
  // above 1 tolerates rounding in the sum.
  b->Fwused += blfraction;
  if (b->Fwused > 1.00000000000001) {
    // Only the number goes through Format: the location text may hold any
    // character a component name can.
    MessageDlg("Sum of fractions used of bleed nr. " + IntToStr(blnr) + "\r\n" + Errorstr +
                   Format(" exceeds 1 (=%g)", {b->Fwused}),
               mtError, {mbOK, mbHelp}, kHelpBleedOverused);
    return false;
  }
  return true;
}

void TModelDynamics::ResetUsedBleedFlows() {
  for (const auto& b : Bleeds)
    b->Fwused = 0;
}

void TModelDynamics::SetSteadyState() {
  for (const auto& s : Shafts)
    s->SetSteadyState();
  for (const auto& e : TransFunctions)
    e->SetSteadyState();
}

// Elements get no dt, having used it when they computed F; here they just shift their history.
void TModelDynamics::StepTime(double dt) {
  for (const auto& s : Shafts)
    s->StepTime(dt);
  for (const auto& e : TransFunctions)
    e->StepTime();
}

void TModelDynamics::StepBackTime() {
  for (const auto& s : Shafts)
    s->StepBackTime();
  for (const auto& e : TransFunctions)
    e->StepBackTime();
}

// Elements need nothing here, because their next evaluation starts from the stored previous step
// with the dt it is given.
void TModelDynamics::ResetTime(double dt_new) {
  for (const auto& s : Shafts)
    s->ResetTime(dt_new);
}

// Signs are kept, so a surplus of 500 W on one shaft cancels a shortage of 500 W on another.
double TModelDynamics::ShaftPowerSurplus() const {
  double sum = 0;
  for (const auto& s : Shafts)
    sum += s->PWsurplus;
  return sum;
}

bool ModelAutoResetToDesign(bool EnforceResetODtoDP, TSimulationType FocusedSimulationType,
                            bool AutoDesReset) {
  return EnforceResetODtoDP || (FocusedSimulationType == stDP && AutoDesReset);
}
