// The model's small dynamic objects: dynamic elements, rotor shafts and bleeds.
//
// Components create them while the model initialises (CalcInit) and hand them
// to the model, which owns them in TModelDynamics, steps them with model time,
// sets them to steady state after converged steady points and frees them at
// the model reset.
//
// Dynamic elements (TTransferfunction and descendants) keep the output F and
// the input Varin of the current step, of the previous step (Fprev,
// Varinprev) and of the step before (Fprev2, Varinprev2), so that the solver
// can take a time step back. Each element function stores its input, and in a
// transient (cmTransient) computes its output over the step dt; in every other
// mode it initialises its history so that the first time step starts from a
// steady state. The first-order lag assumes the input varies linearly over a
// step:
//   c = exp(-dt/Tau),  k = Tau/dt (1 - c),
//   F = c Fprev + (1 - k) Xin + (k - c) Varinprev.
//
// A shaft carries the speed Nt (rpm) of one spool and its power balance. The
// power that accelerates the rotor is
//   PW = (Iinert + Iinertvariable) (pi/30)^2 Nt Ndot,
// with (pi/30)^2 rounded to 0.0109662; a free power shaft integrates its speed
// explicitly from its accelerating torque: Nt += TQ / (I pi/30) dt.
//
// A bleed takes a fraction of a gas-path component's flow at a fraction of its
// enthalpy rise; users of the bleed declare the fraction they take, and the
// model refuses a bleed that is used beyond its whole flow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/gas/CalcMode.h"
#include "source/gas/GasMixture.h"
#include "vcl/ZOLutils.h"

class TZOLcompform;

// ---- dynamic elements -------------------------------------------------------------

class TTransferfunction {
public:
  TTransferfunction() = default;
  virtual ~TTransferfunction() = default;
  TTransferfunction(const TTransferfunction&) = delete;
  TTransferfunction& operator=(const TTransferfunction&) = delete;

  double F = 0;          // output of the current time step
  double Fprev = 0;      // output of the previous time step
  double Varin = 0;      // input of the current time step
  double Varinprev = 0;  // input of the previous time step
  double Fprev2 = 0;     // output two steps back
  double Varinprev2 = 0; // input two steps back

  // The history becomes the current values: the next step starts steady.
  virtual void SetSteadyState();
  // The current values become the previous step's.
  virtual void StepTime();
  // Back to the previous step.
  virtual void StepBackTime();
};

// The input of the previous time step.
class TPrevtimestep : public TTransferfunction {
public:
  double Fprevtimestep(TCalcMode Mode, double Xin);
};

// First-order lag with time constant Tau (s).
class TFirstOrder : public TTransferfunction {
public:
  double Ffirstorder(TCalcMode Mode, double dt, double Tau, double Xin);
};

// Time derivative of the input; 0 outside transients. Over a step of no
// time no rate can be told: the last output holds.
class TTimederiv : public TTransferfunction {
public:
  void SetSteadyState() override;
  double FTimederiv(TCalcMode Mode, double dt, double Xin);
};

// Mechanical free play: the output stays put until the input has crossed the
// dead band [DeadBandLeft, DeadBandLeft + DeadBand], which the input drags.
class TBacklash : public TTransferfunction {
public:
  double DeadBand = 0;
  double DeadBandLeft = 0;
  int32_t VarinRatesign = 0;
  double FBacklash(TCalcMode Mode, double dt, double Fstart, double ADeadband, double Xin);
};

// Trapezoidal integral of the input, starting at Fstart.
class TIntegrator : public TTransferfunction {
public:
  double Fintegral(TCalcMode Mode, double dt, double Fstart, double Xin);
};

// An integral limited to [Fmin, Fmax] that Reset sets to FReset. Fmax below
// Fmin raises Exception("TLimitedIntegrator Fmin>Fmax").
class TLimResetIntegrator : public TIntegrator {
public:
  double Fintegral(TCalcMode Mode, double dt, double Fstart, double Xin, double Fmin, double Fmax,
                   double FReset, bool Reset);
};

// Follows the input at a rate within [Fminrate, Fmaxrate] per second; over
// a step of no time the last output holds.
class TRateLimiter : public TTransferfunction {
public:
  double Rate = 0;
  double Fratelimiter(TCalcMode Mode, double dt, double Xin, double Fmaxrate, double Fminrate);
};

// ---- shafts -----------------------------------------------------------------------

class TShaft {
public:
  TShaft(int32_t aistate, const std::string& aID, double aNtdes, double aIinert);

  double Pabsorbed = 0;      // power absorbed, summed by the components during a pass, W
  double Nt = 0;             // speed, rpm
  double Ntdes = 0;          // design speed, rpm
  double Ncperc = 100;       // corrected speed, %
  double Nperc = 100;        // speed, % of design
  double Ntprev = 0;         // speed of the previous time step
  double Ndot = 0;           // acceleration, rpm/s
  double Tcorr = StdT0;      // reference temperature of the corrected speed, K
  double TQaccFP = 0;        // accelerating torque of a free power shaft, N m
  double Ntprev2 = 0;        // speed two steps back
  double Ndot_ABCD = 0;      // acceleration used in linear-model generation, rpm/s
  double Iinert = 0;         // polar moment of inertia, kg m2
  double Iinertvariable = 0; // added inertia, kg m2
  double PWsurplus = 0;      // surplus power, W
  double Pdes = 0;           // design power, W
  std::string ID;
  int32_t istate = 0; // speed state: 0 none yet, -1 none (speed set elsewhere)
  bool Speed_is_Set = false;
  bool FreePwr = false;
  bool TurbineDrive = false;

  void SetDesignSpeed(double aNtdes);
  // The power that accelerates the rotor over the step adt, W.
  double PWaccel(double adt, TCalcMode Mode);
  void SetTQaccFP(double aTQ);
  void SetSteadyState();
  void StepTime(double adt);
  void StepBackTime();
  // A free power shaft integrates its speed again over the new step.
  void ResetTime(double adt_new);
  // Angular speed, rad/s.
  double Omega() const;
};

// Read access to the solver's state vector (1-based), so that what reads a
// state needs nothing else of the solver.
class IModelStates {
public:
  virtual ~IModelStates() = default;
  virtual double State(int32_t i) const = 0;
};

// The relative speed N/Ndes of a shaft for a component whose speed-state
// index is istateN: the solver's state when istateN is at least 1; otherwise
// (the speed is set by another component, or there is no state) the shaft's
// own speed over its design speed. No state below 1 is ever read.
double ShaftRelativeSpeed(const TShaft& Shaft, int32_t istateN, const IModelStates& States);

// ---- bleeds -----------------------------------------------------------------------

enum TBleedtype { btNone, btWconst, btFracconst, btControl, btMap };
constexpr int32_t BleedTypeCount = 5;
extern const std::array<const char*, BleedTypeCount> BleedTypeNames;
// The type whose display name equals Name without regard to case; btNone when none does.
TBleedtype BleedTypeFromName(const std::string& Name);

// What a bleed reads of the bleed control that sets its flow.
class IBleedControl {
public:
  virtual ~IBleedControl() = default;
  // Named apart from the control's own fields of these values.
  virtual double BleedValueDes() const = 0; // design input value
  virtual double BleedValue() const = 0;    // current input value
  virtual double LeakFactor() const = 0;    // leakage scale factor
  // ModelOpt item 1, "Specify fraction of flow" (else a mass flow).
  virtual bool FractionOfFlow() const = 0;
};

// The sums a component collects over its bleeds (in and out of CalcBleed).
struct TBleedSums {
  double Wtot = 0; // bleed flow, kg/s
  double Weff = 0; // flow that missed the enthalpy rise, (1 - Fracdh) W
  double WH = 0;   // W H
  double WRH = 0;  // W times the sensible enthalpy above 298.15 K
  double dWH = 0;  // dH (1 - Fracdh) W
};

// The arguments of CalcBleed beside the inflow: the accuracy of the
// temperature iteration, the flow a map gives (btMap), the component's
// enthalpy and pressure rise, and the polytropic efficiency (0 or less: the
// pressure rises in proportion to Fracdh instead).
struct TCalcBleedArgs {
  double GenAcrcy;
  double Wext;
  double dH;
  double dP;
  double EtaPolytropic;
};

class TBleed {
public:
  TBleed(TZOLcompform* AComp, int32_t Anr, TBleedtype Atype, double AW, double AFracW,
         double AFracdh);

  TZOLcompform* Comp = nullptr; // the component that offers the bleed
  int32_t Nr = 0;
  double FracW = 0;  // bleed flow over the inflow
  double Fracdh = 0; // fraction of the component's enthalpy rise the bleed receives
  double Fwused = 0; // sum of the fractions the users take
  TBleedtype BleedType = btNone;
  IBleedControl* CtrlForm = nullptr; // for btControl
  TGasconditions BleedFlowConditions;

  // Sets the bleed flow and state from the inflow and adds to Sums. False
  // (with its message) for a bleed of no type or a failed temperature.
  bool CalcBleed(TCalcMode Mode, const TGasconditions& FlowIn, TCalcBleedArgs Args,
                 TBleedSums& Sums);

private:
  // The location of a failed temperature, made again only when Nr changed.
  const std::string& TemperatureLocation();
  std::string FTemperatureLocation;
  int32_t FTemperatureLocationNr = 0;
};

// ---- the model's lists ----------------------------------------------------------------

// The dynamic elements, shafts and bleeds of one model, which owns them from
// the CalcInit that creates them to the next model reset (Clear).
class TModelDynamics {
public:
  std::vector<std::unique_ptr<TTransferfunction>> TransFunctions;
  std::vector<std::unique_ptr<TShaft>> Shafts;
  std::vector<std::unique_ptr<TBleed>> Bleeds;

  // Appends an element and returns its index, by which its component finds it.
  int32_t AddTransFunction(std::unique_ptr<TTransferfunction> Element);
  // The element at Index when it is of class T; nil otherwise.
  template <class T> T* TransFunction(int32_t Index) const {
    if (Index < 0 || Index >= static_cast<int32_t>(TransFunctions.size())) return nullptr;
    return dynamic_cast<T*>(TransFunctions[Index].get());
  }
  TShaft* AddShaft(std::unique_ptr<TShaft> Shaft);
  TBleed* AddBleed(std::unique_ptr<TBleed> Bleed);
  // Frees everything (the model reset).
  void Clear();

  // The first shaft whose ID equals Trim(aID) exactly; nil when none.
  TShaft* GetShaftbyID(const std::string& aID) const;
  // The first bleed numbered aNr; nil when none.
  TBleed* GetBleedbyNr(int32_t aNr) const;
  // A user of bleed blnr takes blfraction of it. False, with its message
  // (Errorstr says where), when the bleed does not exist or is used beyond 1.
  bool CheckBleedflow(int32_t blnr, double blfraction, const std::string& Errorstr);
  void ResetUsedBleedFlows();

  // Every shaft and element (shafts first).
  void SetSteadyState();
  void StepTime(double dt);
  void StepBackTime();
  // Every shaft.
  void ResetTime(double dt_new);
  // The sum of the shafts' PWsurplus, W.
  double ShaftPowerSurplus() const;
};

// The station lists (GasPathStationNrList, one station per line) of the
// blocks whose form is a TGasPathForm, concatenated in the order of Blocks
// (the diagram's). Blocks without a form or with another form add nothing.
template <class TGasPathForm, class TBlock>
std::string GetStationNrsList(const std::vector<TBlock*>& Blocks) {
  std::string list;
  for (const TBlock* block : Blocks)
    if (const auto* form = dynamic_cast<const TGasPathForm*>(block->Compform))
      list += form->GasPathStationNrList();
  return list;
}

// Whether off-design input is reset to design values: on request
// (EnforceResetODtoDP), or in a design-point case when the general option
// AutoDesReset is on.
bool ModelAutoResetToDesign(bool EnforceResetODtoDP, TSimulationType FocusedSimulationType,
                            bool AutoDesReset);
