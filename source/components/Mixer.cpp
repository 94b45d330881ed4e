// The mixer (see Mixer.h).
#include "source/components/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/output/OutputOptions.h"
#include "vcl/Numerics.h"

ZOL_REGISTER_CLASS(TMixer, TGasiocompform)

namespace {

constexpr int32_t HelpMixerTs = 81401;
// Steps in a row that an iteration may ask beyond its range before it fails:
// one on the way may overshoot, a search that stays there has no solution.
constexpr int32_t kPinnedSteps = 4;

} // namespace

// The bits of EnabledForOpts are ModelOpt item numbers: Ain1 with 1u << 0 | 1u << 3 is open for
// items 0 and 3 only. GetEntryStaticInput, WriteToXML and
// BeforeCheckDeleteInheritedNodesInChildCfgs rely on the same division of fields over options, so
// a change here has to be carried through there.
const TInputDecl TMixer::Inputs[] = {
    {ZOL_INPUT(TMixer, ParameterGBox), .Label = "Parameter", .Parent = "General"},
    {ZOL_INPUT(TMixer, EntryStaticOptionCBoxFld), .Parent = "ParameterGBox",
     .Items = "Area\nMach Nr\nVelocity"},
    {ZOL_INPUT(TMixer, ModelDataGBox), .Label = "Model data", .Parent = "General"},
    {ZOL_INPUT(TMixer, Ain1), .Label = "Duct entry area", .ParType = ptArea, .Decimals = 6,
     .Tag = 11, .Parent = "ModelDataGBox", .EnabledForOpts = 1u << 0 | 1u << 3,
     .Prop = "__DuctParam", .Write = pwClamp},
    {ZOL_INPUT(TMixer, Ain2), .Label = "Core entry area", .ParType = ptArea, .Decimals = 6,
     .Tag = 11, .Parent = "ModelDataGBox", .EnabledForOpts = 1u << 0 | 1u << 2,
     .Prop = "__CoreParam", .Write = pwClamp},
    {ZOL_INPUT(TMixer, Aintot), .Label = "Total area", .ParType = ptArea, .Decimals = 6, .Tag = 11,
     .Parent = "ModelDataGBox", .EnabledForOpts = 1u << 1, .Prop = "__Aintot", .Write = pwClamp},
    {ZOL_INPUT(TMixer, Psratio), .Label = "Stat. Press ratio",
     .Hint = "Ps in1(duct) / Ps in2(core)", .ParType = ptPR, .Default = 1, .Tag = 11,
     .Parent = "ModelDataGBox", .EnabledForOpts = 1u << 1 | 1u << 2 | 1u << 3, .Prop = "__PsRatio",
     .Write = pwClamp},
    {ZOL_INPUT(TMixer, NoPErrEq), .Label = "Disable Pressure Error Equation",
     .Hint = "Do not generate an equation for \r\nmap vs. entry mass flow to the solver.\r\n(to be "
             "used in conjunction with 'no-map' \r\ncompressor or turbine options)",
     .Tag = 11, .Parent = "General"},
    {ZOL_INPUT(TMixer, ReportPconflict),
     .Label = "Report mixer pressure conflicts causing reverse flow", .Parent = "General",
     .Checked = true},
    {ZOL_INPUT(TMixer, UpdateDPinputBitBtn), .Label = "Update to DP",
     .Hint = "Update inactive input field values \r\nto last calculated Design Point.",
     .Parent = "General"},
    {ZOL_INPUT(TMixer, OMixerGBox), .Label = "Mixer", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TMixer, Oprs), .Label = "Psin d/Psin c", .Parent = "OMixerGBox"},
    {ZOL_INPUT(TMixer, Ofreact), .Label = "React. Forces", .Parent = "OMixerGBox"},
    {ZOL_INPUT(TMixer, OPerr), .Label = "Press. error", .Parent = "OMixerGBox"},
    {ZOL_INPUT(TMixer, Oprt), .Label = "Ptin c/Ptin d", .Parent = "OMixerGBox"},
};
ZOL_DECLARED_INPUTS_OF(TMixer)

ZOL_DECLARED_PROPERTY_TABLE(TMixer, TGasiocompform)

TMixer::TMixer(TComponent* AOwner) : TGasiocompform(AOwner) {
  SetName("Mixer");
  SetCaption("Mixer");
  SetHelpContext(41800);
  CompName->SetText("Mixer");
  ID->SetText("m");
  // The order is a contract: the item index is compared with 0 to 4 throughout the class and is
  // what FModelOptWritten remembers. Items 0 to 3 conserve momentum and have a pressure error;
  // item 4 only joins the flows.
  for (const char* item :
       {"Specify both entry parameters", "Specify total entry area, static press. ratio",
        "Specify core entry parameter, static press. ratio",
        "Specify duct entry parameter, static press. ratio",
        "Join 2 flows (no conservation of momentum)"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetHint("Mixer entry 'parameter(s)' can be set to area, velocity or Mach");
  ModelOpt->SetItemIndex(0);
  // The handlers below are attached to controls of the input table, so the table is built before
  // them.
  BuildInputs(DeclaredInputs());
  General->SetCaption("Design");
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    InitializeControlStates();
  };
  EntryStaticOptionCBoxFld->OnChange = [this](TObject*) { InitializeControlStates(); };
  UpdateDPinputBitBtn->OnClick = [this](TObject* Sender) { UpdateDPinputBitBtnClick(Sender); };
  Two_gasflows = true;
}

void TMixer::FormCreate(TObject* Sender) {
  TGasiocompform::FormCreate(Sender);
  Two_gasflows = true;
  ExitStaticOptionCBoxFld->SetItemIndex(0);
}

TColor TMixer::DefaultCompColor() {
  return static_cast<TColor>(0x92C9FF);
}

// Any index other than 1 or 2, also that of an empty selection, counts as area.
TStaticSpecOption TMixer::EntryStaticOption() {
  switch (EntryStaticOptionCBoxFld->ItemIndex()) {
  case 1:
    return ssoMach;
  case 2:
    return ssoVelocity;
  default:
    return ssoArea;
  }
}

// Fixes the naming used in the whole class: stream 1 is the duct, stream 2 the core. The base sets
// its strings first and these replace them.
void TMixer::Set_Station_and_Par_NumberStrings(TOutputTarget T) {
  TGasiocompform::Set_Station_and_Par_NumberStrings(T);
  RatioStr1 = InNrStr1 = "d";
  RatioStr2 = InNrStr2 = "c";
}

bool TMixer::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  // Calc writes the error only for an index above 0, so -1 keeps it out of the error vector when
  // no equation is registered: with option 4, or with the equation disabled.
  ierror1 = -1;
  if (ModelOpt->ItemIndex() <= 3 && !NoPErrEq->Checked() && OwningModelForm)
    OwningModelForm->AddError(ierror1, ShortIDstr(), "Ps ratio");
  return true;
}

// ---- entry and exit parameters --------------------------------------------------------------

void TMixer::GetEntryStaticInput() {
  const double v1 = Val(Ain1), v2 = Val(Ain2);
  switch (EntryStaticOption()) {
  case ssoMach:
    In1.Mach = v1;
    In2.Mach = v2;
    break;
  case ssoVelocity:
    In1.V = v1;
    In2.V = v2;
    break;
  default:
    In1.A = v1;
    In2.A = v2;
    break;
  }
}

bool TMixer::CalcStaticEntryProps() {
  GetEntryStaticInput();
  const TStaticSpecOption o = EntryStaticOption();
  return CalcStaticConditions(In1, o, IDstr(), Acrcy(), true) &&
         CalcStaticConditions(In2, o, IDstr(), Acrcy(), true);
}

// ---- the design entry areas -----------------------------------------------------------------

bool TMixer::IterateAreaFraction(double Start, bool UpperLimit,
                                 const std::function<bool()>& Statics) {
  const std::string loc = IDstr();
  const double acc = Acrcy();
  const double ratio = Val(Psratio);
  // The member rta is how the search talks to its caller: Statics reads it, sets the areas and
  // recalculates the statics. It is the duct's fraction of the total area in option 1, and duct
  // area over core area in options 2 and 3.
  rta = Start;
  int32_t pinned = 0; // steps in a row held at the edge of the range
  ResetAFQUIR();
  while (true) {
    if (!Statics()) return false;
    // The difference is taken relative to the mean of both sides, so it stays between -2 and 2 for
    // positive pressures. With a ratio of 1, Ps 110 in the duct and 100 in the core, E = 20 / 210
    // = 0.095.
    const double E = 2 * (In1.Ps - ratio * In2.Ps) / (ratio * In2.Ps + In1.Ps);
    // Below 1 when the duct pressure is too high, here sqrt(100 / 110) = 0.953. That is the way
    // the duct area has to go, as a smaller area at the same subsonic flow lowers the static
    // pressure.
    dir = std::sqrt(ratio * In2.Ps / In1.Ps);
    rtah = rta;
    const int32_t code = DoAFQUIR(rta, E, 0, 0.02 * acc, dir, 100, loc, rtah);
    // rta is left as it was tested, so the areas and statics of the last Statics call belong to
    // the accepted solution. The design ratio becomes the specified one, not the one reached
    // within the tolerance.
    if (code == afqConverged) {
      Psratiodes = ratio;
      return true;
    }
    if (code == afqFailed) return false;
    // Only a third of the proposed step is taken, which damps the search: from 0.5 with 0.8
    // proposed, the next trial is 0.6.
    rta += (rtah - rta) / 3;
    // A step beyond the areas' range is held at its edge; an iteration that
    // keeps asking for it has no solution there: the design ratio cannot be
    // met with these entry flows, said rather than left to the step limit.
    if (rta < 0) rta = 0.001;
    // A fraction above 1 would leave the core a negative area, since option 1 gives it the total
    // less the duct area.
    if (UpperLimit && rta > 1) rta = 0.999;
    // An area ratio (options 2 and 3) has no upper edge; one of 10^4 between
    // the entries is no mixer, and the search, once there, grows without end.
    const bool low = rta <= 0.001, high = UpperLimit ? rta >= 0.999 : rta > 1e4;
    // One step inside the range sets the count back to 0, so only an unbroken run of held steps
    // ends the search.
    pinned = low || high ? pinned + 1 : 0;
    if (pinned >= kPinnedSteps) {
      CompMessageDlg(Format("Design static pressure ratio (Psratio) of %s cannot be met: the "
                            "entry area %s would go to %s in\r\n",
                            {FloatToStr(ratio), UpperLimit ? "fraction" : "ratio",
                             low          ? "0"
                             : UpperLimit ? "1"
                                          : "no end"}) +
                         loc,
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
}

// Sizes the entries in a design pass and only restores the stored areas in any other. Off-design
// passes therefore depend on an earlier design pass that filled In1des, In2des and Atot. A failing
// design leaves these unchanged, as they are stored after the last step that can fail.
bool TMixer::CalcDesignEntryAreas(TCalcMode Mode) {
  if (Mode == cmDesign) {
    const double acc = Acrcy();
    const std::string loc = IDstr();
    switch (ModelOpt->ItemIndex()) {
    case 0:
      // Statics that cannot be found (an entry Mach number above 1) would
      // size the areas from the last pass: the design point fails instead.
      if (!CalcStaticEntryProps()) return false;
      Psratiodes = In1.Ps / In2.Ps;
      break;
    case 1: {
      const double total = Val(Aintot);
      // Starts from an even split. The core takes the remainder, so the two areas add up to the
      // specified total in every trial: of 0.6 m2, a fraction of 0.55 gives 0.33 and 0.27.
      if (!IterateAreaFraction(0.5, true, [&] {
            In1.A = total * rta;
            In2.A = total - In1.A;
            return CalcStaticConditions(In1, ssoArea, loc, acc, false) &&
                   CalcStaticConditions(In2, ssoArea, loc, acc, false);
          }))
        return false;
      break;
    }
    case 2:
      // The core statics from Ain2 are kept. Those of the duct are replaced at the first trial,
      // which starts with equal areas and then varies the duct alone.
      if (!CalcStaticEntryProps()) return false;
      if (!IterateAreaFraction(1, false, [&] {
            In1.A = rta * In2.A;
            return CalcStaticConditions(In1, ssoArea, loc, acc, false);
          }))
        return false;
      break;
    case 3:
      if (!CalcStaticEntryProps()) return false;
      if (!IterateAreaFraction(1, false, [&] {
            // Dividing keeps rta as duct over core, so a larger rta raises the pressure ratio just
            // as in option 2 and the same error and direction serve both. A duct of 0.4 m2 with
            // rta 2 gives a core of 0.2 m2.
            In2.A = In1.A / rta;
            return CalcStaticConditions(In2, ssoArea, loc, acc, false);
          }))
        return false;
      break;
    default:
      break;
    }
    // Atot is set nowhere else in the calculation: it is also the exit area in the momentum
    // balance and in the exit equilibrium of later passes. The full entry states are kept because
    // UpdateDPinputBitBtnClick needs their pressures, Mach numbers and velocities too.
    Atotdes = Atot = In1.A + In2.A;
    In1des = In1;
    In2des = In2;
  }
  // The entry geometry is fixed.
  In1.A = In1des.A;
  // In a design pass this changes nothing; in others it replaces the areas the entry streams
  // carry. It has to precede the statics in Calc, which are calculated from these areas.
  In2.A = In2des.A;
  return true;
}

// ---- the calculation ------------------------------------------------------------------------

// The mixer has no map with a Reynolds factor.
bool TMixer::UsesReynoldsIndex() {
  return false;
}

// The order matters. The entry statics come first because the momentum balance uses their Mach
// numbers and pressures; the mixed flow, composition and enthalpy come next because the exit
// search needs them; corrected flow and equilibrium come last, as they need the final exit Pt and
// Tt. Any failing step ends the pass with false.
bool TMixer::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  const std::string loc = IDstr();
  const double acc = Acrcy();
  const int32_t opt = ModelOpt->ItemIndex();
  const bool momentum = opt <= 3;
  if (momentum) {
    if (!CalcDesignEntryAreas(Mode)) return false;
    // Off design the flows have changed on fixed areas, so the static pressures follow from
    // continuity. Their ratio is then compared with the design ratio.
    if (!CalcStaticConditions(In1, ssoArea, loc, acc, false) ||
        !CalcStaticConditions(In2, ssoArea, loc, acc, false))
      return false;
    // Both parameters given: the design ratio is that of the statics on the
    // design areas, so that the design point leaves no error.
    if (Mode == cmDesign && opt == 0) Psratiodes = In1.Ps / In2.Ps;
    // A relative error: with a design ratio of 0.8 and a present ratio of 0.84, Perror = 0.05. The
    // solver has to bring it to zero, which is what settles the split between the two entry flows.
    // It is calculated for output even where the equation is disabled.
    Perror = (In1.Ps / In2.Ps - Psratiodes) / Psratiodes;
    if (!NoPErrEq->Checked() && ierror1 > 0 && OwningModelForm)
      OwningModelForm->ErrorVector()[ierror1] = Perror;
  }

  // Mass, fuel, energy and composition.
  const double W1 = In1.W, W2 = In2.W;
  // The exit starts as a copy of the duct entry, so a field that is not set below keeps the duct's
  // value.
  Out1 = In1;
  Out1.W = W1 + W2;
  Out1.Wgas = In1.Wgas + In2.Wgas;
  // Taken as the difference, so that gas and liquid add up to the total flow.
  Out1.Wliquid = Out1.W - Out1.Wgas;
  Wfueltot = FuelInFlow(W1, In1.FARat) + FuelInFlow(W2, In2.FARat);
  // The ratio is fuel to the rest of the flow, so it cannot be averaged by mass; the fuel flows
  // are added instead. With 1 kg/s of fuel in 102 kg/s the result is 1 / 101 = 0.0099.
  Out1.FARat = Wfueltot / (Out1.W - Wfueltot);
  Out1.H = (W1 * In1.H + W2 * In2.H) / Out1.W;
  MixCompositions(In1.Composition, In2.Composition, Out1.Composition, W1, W2);
  // The averaged temperature is only an estimate, exact for equal constant heat capacities. GetT
  // replaces it by the temperature that gives the mixed enthalpy on the mixed composition, which
  // is why both are set before.
  double Tt = (In1.Tt * W1 + In2.Tt * W2) / Out1.W;
  if (!GetT(Out1.Composition, Tt, loc, {.H = Out1.H, .Acc = acc})) return false;
  Out1.Tt = Tt;

  if (momentum) {
    if (!CalcMomentumBalance(Mode)) return false;
  } else {
    // Without areas there is no momentum to balance, so Pt is the mass average: 3 kg/s at 200 kPa
    // and 1 kg/s at 100 kPa give 175 kPa.
    Out1.Pt = (W1 * In1.Pt + W2 * In2.Pt) / (W1 + W2);
  }
  CalcCorrectedFlow(Out1, RealGasCorrection(), PostsReynoldsIndex());

  // The exit equilibrium on the total area (none before any area is known).
  std::string msg;
  int hc = 0;
  // When the calculation is to continue on errors, the message is logged without being shown; the
  // pass fails in either case.
  const bool show = !(OwningModelForm && OwningModelForm->ContinueOnError());
  if (!SetEquilibrium(loc, {Mode, Atot > 1e-14 ? ssoArea : ssoNone, Atot, acc}, Out1, show, msg,
                      hc)) {
    if (OwningModelForm) OwningModelForm->LogErrorMessage(msg, hc, show);
    return false;
  }
  return true;
}

// Finds the exit Mach number at which the total area passes the mixed flow. For each trial, energy
// gives Ts, the conserved impulse gives Ps, and continuity gives a flow to compare with Out1.W.
// Needs the entry statics and the exit's W, H, Tt and composition.
bool TMixer::CalcMomentumBalance(TCalcMode Mode) {
  const std::string loc = IDstr();
  const double acc = Acrcy();
  const double M1 = In1.Mach, M2 = In2.Mach;
  // The impulse Ps A + W V written with the Mach number, as rho V^2 = gamma M^2 Ps. For 100 kPa,
  // 0.5 m2, gamma 1.4 and Mach 0.5 it is 1.35 x 50 = 67.5 kN.
  Fin1 = (GetGamma(In1.Composition, In1.Ts) * M1 * M1 + 1) * In1.Ps * In1.A;
  Fin2 = (GetGamma(In2.Composition, In2.Ts) * M2 * M2 + 1) * In2.Ps * In2.A;
  // The sum holds for a duct of constant area without wall friction; Atot is the sum of the design
  // entry areas.
  Fout = Fin1 + Fin2;
  Out1.A = Atot;
  Out1.Mach = (M1 + M2) / 2;
  const double R = GetR(Out1.Composition);
  ResetAFQUIR();
  bool heldSubsonic = false; // the last step was held at the subsonic edge
  while (true) {
    // Each trial Mach number starts again from the mean entry temperature, so its result does not
    // hang on the trial before it.
    Out1.Ts = (In1.Ts + In2.Ts) / 2;
    bool conv = false;
    // Ts and the exit velocity depend on each other through the sound speed. Each round takes the
    // kinetic energy off the total enthalpy, finds the temperature for what is left and moves
    // halfway: from 600 K with 590 K found, to 595 K.
    for (int k = 0; k < 25 && !conv; ++k) {
      Cout = GetSoundSpeed(Out1.Composition, Out1.Ts);
      Hsout = Out1.H - (Out1.Mach * Cout) * (Out1.Mach * Cout) / 2;
      Tsouth = Out1.Ts;
      if (!GetT(Out1.Composition, Tsouth, loc, {.H = Hsout, .Acc = acc})) return false;
      Out1.Ts = (Out1.Ts + Tsouth) / 2;
      conv = std::fabs(Out1.Ts - Tsouth) / Out1.Ts < 0.01 * acc;
    }
    if (!conv) {
      CompMessageDlg("No convergence in Ts iteration in mixer\r" + loc, mtError,
                     TMsgDlgButtons{mbOK, mbHelp}, HelpMixerTs);
      return false;
    }
    Gmouts = GetGamma(Out1.Composition, Out1.Ts);
    // Uses the present Mach number, Ts, Cout and Gmouts, so it may be called only once the inner
    // iteration has set them. The impulse relation is solved for Ps, and the flow is density times
    // area times velocity.
    auto exitFlow = [&] {
      Out1.Ps = Fout / ((Out1.Mach * Out1.Mach * Gmouts + 1) * Atot);
      Wout1 = Out1.Ps / (R * Out1.Ts) * Atot * Out1.Mach * Cout;
    };
    exitFlow();
    // Positive when the trial passes too little: 98 of 100 kg/s gives 0.02.
    const double E = (Out1.W - Wout1) / Out1.W;
    // A step held at the subsonic edge that still passes less than the flow:
    // the exit passes the most near Mach 1, so no subsonic exit takes the
    // mixed flow (it chokes the exit area). Said as such, where the search
    // once ran into its step limit. (Not the starting guess: from entries
    // near or above Mach 1 it can lie beyond the edge, where less passes.)
    if (heldSubsonic && E > 0) {
      const TUnitSystem us = CompUnitSystem();
      CompMessageDlg(Format("Mixed flow of %s kg/s chokes the exit area of %s %s: no subsonic "
                            "exit Mach number passes it in\r\n",
                            {FormatFloat("0.###", Out1.W),
                             FormatFloat("0.#####", Atot / ParTypeFactors[ptArea][us]),
                             ParTypeUnits[ptArea][us]}) +
                         loc,
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    dir = 0.95;
    Mout1 = Out1.Mach;
    const int32_t code = DoAFQUIR(Out1.Mach, E, 0, 0.01 * acc, dir, 25, loc, Mout1);
    if (code == afqFailed) return false;
    if (code == afqConverged) {
      exitFlow();
      double Pt = Out1.Ps;
      // The total pressure is the static one brought isentropically from Ts to Tt. The mixing loss
      // needs no separate term: it shows as the difference between this Pt and the entry values.
      if (!GetPis(Out1.Composition, Pt, loc,
                  {.P1 = Out1.Ps, .T1 = Out1.Ts, .T2 = Out1.Tt, .Acc = acc}))
        return false;
      Out1.Pt = Pt;
      Out1.V = Cout * Out1.Mach;
      // Keeps the exit quantity of the same kind as the entry parameters for the Aintot field.
      // Option 1 is left out because Aintot is its own input there.
      if (Mode == cmDesign && ModelOpt->ItemIndex() != 1) {
        const TStaticSpecOption o = EntryStaticOption();
        Aintotvaluedes = o == ssoMach ? Out1.Mach : o == ssoVelocity ? Out1.V : Out1.A;
      }
      return true;
    }
    // Subsonic mixing only.
    heldSubsonic = Mout1 >= 0.999;
    Out1.Mach = std::clamp(Mout1, 0.001, 0.999);
  }
}

bool TMixer::CalcEnd(TCalcMode) {
  // The momentum balance has set the exit statics on the total area: the
  // base's exit statics from an exit parameter do not apply.
  return true;
}

// Warns when one entry's total pressure is below the other's static pressure, so that its flow
// could not enter. The warning does not fail the point: the result of the base is returned in
// every case.
bool TMixer::CalcNewStateEnd(TCalcMode CalcMode) {
  const bool ok = TGasiocompform::CalcNewStateEnd(CalcMode);
  if (!ReportPconflict->Checked()) return ok;
  const char *statName = nullptr, *totName = nullptr, *reverse = nullptr;
  double ps = 0, pt = 0;
  // At most one of the two conflicts can hold, as a total pressure is not below its own static
  // pressure. A core Pt of 115 kPa against a duct Ps of 120 kPa means Pt of the duct is at least
  // 120, above any core Ps.
  if (In2.Pt < In1.Ps) {
    statName = "duct";
    totName = "core";
    reverse = "core";
    ps = In1.Ps;
    pt = In2.Pt;
  } else if (In1.Pt < In2.Ps) {
    statName = "core";
    totName = "duct";
    reverse = "duct";
    ps = In2.Ps;
    pt = In1.Pt;
  } else {
    return ok;
  }
  TCalcContext* m = OwningModelForm;
  // No dialog may hold up a run that continues on errors, so the conflict goes into the point's
  // comment, replacing the text there.
  if (m && m->ContinueOnError()) {
    m->PointComment() = std::string("Ps ") + statName + " entry > Pt " + totName +
                        " entry in component " + CompName->Text() + "!";
    return ok;
  }
  const TUnitSystem us = CompUnitSystem();
  const double f = ParTypeFactors[ptPress][us];
  const std::string unit = ParTypeUnits[ptPress][us];
  const std::string msg = std::string("Entry pressure conflict: Ps ") + statName + " entry (" +
                          FloatToStr(ps / f) + " " + unit + ")\r" + "larger than Pt " + totName +
                          " entry (" + FloatToStr(pt / f) + " " + unit + ")\r" +
                          "(would cause reverse " + reverse + " flow !)\r" + "in " + IDstr() +
                          ".\r" + "Press \"Ignore\" to further ignore this\r" +
                          "and clear the \"Report mixer pressure conflicts\" option.";
  // Ignoring clears the option itself, so later points leave at the check above without asking
  // again.
  if (CompMessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK, mbIgnore, mbHelp}, 85801) == mrIgnore)
    ReportPconflict->SetChecked(false);
  return ok;
}

bool TMixer::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  if (!TGasiocompform::CalcAdditionalOutput(Mode, Converged)) return false;
  // Names ending in 2 compare the exit with the core, those without a number with the duct.
  dS2 = GetS(Out1.Composition, {.T = Out1.Tt, .P = Out1.Pt}) -
        GetS(In2.Composition, {.T = In2.Tt, .P = In2.Pt});
  dTt = Out1.Tt - In1.Tt;
  dTt2 = Out1.Tt - In2.Tt;
  // Differences are exit less entry while the ratios below are the other way round: from 300 to
  // 290 kPa, dPt = -10 and PR = 1.034.
  dPt = Out1.Pt - In1.Pt;
  dPt2 = Out1.Pt - In2.Pt;
  // Inlet over exit.
  PR = In1.Pt / Out1.Pt;
  PR2 = In2.Pt / Out1.Pt;
  TR = In1.Tt / Out1.Tt;
  TR2 = In2.Tt / Out1.Tt;
  dH = Out1.H - In1.H;
  dH2 = Out1.H - In2.H;
  return true;
}

// ---- the form -------------------------------------------------------------------------------

void TMixer::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  const int32_t opt = ModelOpt->ItemIndex();
  // A total area is the only parameter of option 1, so the selector is put back to area. This has
  // to come before EntryStaticOption is read for the labels below.
  if (opt == 1) EntryStaticOptionCBoxFld->SetItemIndex(0);
  ParameterGBox->SetEnabled((opt == 0 || opt == 2 || opt == 3) &&
                            ControlActiveForCfgAndCase(ParameterGBox, true));
  EntryStaticOptionCBoxFld->SetEnabled(ParameterGBox->Enabled());
  ModelDataGBox->SetEnabled(opt <= 3 && ControlActiveForCfgAndCase(ModelDataGBox, true));
  UpdateDPinputBitBtn->SetEnabled(OwningModelForm && OwningModelForm->CalcMode > cmInit &&
                                  OwningModelForm->IsCase() && General->Enabled());
  EnableDeclaredInputs();
  const TStaticSpecOption o = EntryStaticOption();
  const TParType pt = o == ssoMach ? ptRatio : o == ssoVelocity ? ptVelocity : ptArea;
  const char* const* labels = nullptr;
  static const char* const area[] = {"Duct entry area", "Core entry area", "Total area"};
  static const char* const mach[] = {"Duct entry Mach", "Core entry Mach", "Exit Mach"};
  static const char* const vel[] = {"Duct entry velocity", "Core entry velocity", "Exit velocity"};
  labels = o == ssoMach ? mach : o == ssoVelocity ? vel : area;
  // In the order of the label arrays: duct, core, total. The fields change meaning with the
  // selector, so the parameter type is set with the caption to keep the unit in step.
  TNumFld* fields[] = {Ain1, Ain2, Aintot};
  for (int i = 0; i < 3; ++i) {
    fields[i]->SetParType(pt);
    fields[i]->EditLabel()->SetCaption(labels[i]);
  }
}

// Fills the fields that are not inputs of the present option with the last design results.
// Switching to another option then starts from values that describe the same design point.
void TMixer::UpdateDPinputBitBtnClick(TObject*) {
  if (!OwningModelForm || OwningModelForm->CalcMode < cmDesign) return;
  const TStaticSpecOption o = EntryStaticOption();
  auto param = [o](const TGasconditions& S) {
    return o == ssoMach ? S.Mach : o == ssoVelocity ? S.V : S.A;
  };
  const int32_t opt = ModelOpt->ItemIndex();
  switch (opt) {
  case 0:
    // Before any design result the core pressure is zero, and 0 is shown instead of dividing by
    // it.
    Psratio->SetValue(In2des.Ps > 1e-14 ? In1des.Ps / In2des.Ps : 0);
    break;
  case 1:
    // Plain areas, as option 1 holds the selector at area.
    Ain1->SetValue(In1des.A);
    Ain2->SetValue(In2des.A);
    break;
  case 2:
    Ain1->SetValue(param(In1des));
    break;
  case 3:
    Ain2->SetValue(param(In2des));
    break;
  default:
    break;
  }
  // The value that CalcMomentumBalance stored, in the kind the selector had at that design pass.
  if (opt == 0 || opt == 2 || opt == 3) Aintot->SetValue(Aintotvaluedes);
}

void TMixer::AfterLoad() {
  TGasiocompform::AfterLoad();
  FModelOptWritten = ModelOpt->ItemIndex(); // as stored
}

void TMixer::WriteToXML(TXmlNode Node) {
  // A changed option makes the fields that now are its inputs inputs of this
  // node, even where they hold their parent's values.
  const int32_t opt = ModelOpt->ItemIndex();
  // The forcing has to come before the base writes the node. Once written, the present option
  // becomes the reference, so a second write with the same option forces nothing.
  if (opt != FModelOptWritten) {
    std::vector<TNumFld*> inputs;
    switch (opt) {
    case 0:
      inputs = {Ain1, Ain2};
      break;
    case 1:
      inputs = {Aintot, Psratio};
      break;
    case 2:
      inputs = {Ain2, Psratio};
      break;
    case 3:
      inputs = {Ain1, Psratio};
      break;
    default:
      break;
    }
    for (TNumFld* f : inputs)
      f->SetEnforceXMLchanged(true);
  }
  TGasiocompform::WriteToXML(Node);
  FModelOptWritten = opt;
}

void TMixer::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                        bool& AllowDelete,
                                                        const std::string& ANodeCfgIDPath) {
  TGasiocompform::BeforeCheckDeleteInheritedNodesInChildCfgs(Sender, ACfgNode, AllowDelete,
                                                             ANodeCfgIDPath);
  // Goes on only for a change of the model option that has not been refused already.
  if (!AllowDelete || Sender != ModelOpt) return;
  if (OwningModelForm && OwningModelForm->LastConfirmDependingParResetAnswer == 13) return;
  const int32_t opt = ModelOpt->ItemIndex();
  // Asks about each field that the new option no longer uses. Option 2 gives Ain1 and Aintot,
  // option 1 gives Ain1 and Ain2, and option 4 gives all four. AllowDelete is handed on from check
  // to check.
  if (opt != 0 && opt != 3) CheckDeleteDependentNumFld(Ain1, ModelOpt, ACfgNode, AllowDelete);
  if (opt != 0 && opt != 2) CheckDeleteDependentNumFld(Ain2, ModelOpt, ACfgNode, AllowDelete);
  if (opt != 1) CheckDeleteDependentNumFld(Aintot, ModelOpt, ACfgNode, AllowDelete);
  if (opt == 0 || opt == 4) CheckDeleteDependentNumFld(Psratio, ModelOpt, ACfgNode, AllowDelete);
}

// ---- outputs and report lines ---------------------------------------------------------------

void TMixer::OutputDataTo(TOutputTarget T) {
  TGasiocompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  if (Oa->Checked()) {
    m->AddToOutput(this, T, "Amtot" + id, Atot, ptArea, us);
    m->AddToOutput(this, T, "Amduct" + id, In1.A, ptArea, us);
    m->AddToOutput(this, T, "Amcore" + id, In2.A, ptArea, us);
  }
  if (Omach->Checked()) {
    m->AddToOutput(this, T, "Mach_mduct" + id, In1.Mach, ptRatio, us);
    m->AddToOutput(this, T, "Mach_mcore" + id, In2.Mach, ptRatio, us);
  }
  if (Ov->Checked()) {
    m->AddToOutput(this, T, "V_mduct" + id, In1.V, ptVelocity, us);
    m->AddToOutput(this, T, "V_mcore" + id, In2.V, ptVelocity, us);
  }
  // The static ratio is duct over core, but the total ratio below is core over duct. Both report 0
  // when their divisor is practically zero.
  if (Oprs->Checked())
    m->AddToOutput(this, T, "PRs_d/c" + id, In2.Ps > 1e-14 ? In1.Ps / In2.Ps : 0, ptPR, us);
  if (Oprt->Checked())
    m->AddToOutput(this, T, "PRt_c/d" + id, In1.Pt > 1e-14 ? In2.Pt / In1.Pt : 0, ptPR, us);
  if (Ofreact->Checked()) {
    m->AddToOutput(this, T, "Find" + id, Fin1, ptForce, us);
    m->AddToOutput(this, T, "Finc" + id, Fin2, ptForce, us);
    m->AddToOutput(this, T, "Fout" + id, Fout, ptForce, us);
  }
  if (OPerr->Checked()) m->AddToOutput(this, T, "Perror" + id, Perror, ptRatio, us);
}

void TMixer::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  const TStaticSpecOption o = EntryStaticOption();
  // The arguments stand in the order area, Mach number, velocity.
  auto byOption = [o](const char* a, const char* m, const char* v) {
    return o == ssoMach ? m : o == ssoVelocity ? v : a;
  };
  auto ratioLine = [&] {
    TEditToLines(Lines, "Static pressure ratio PRs_d/c", "Psratio", Psratio);
  };
  switch (ModelOpt->ItemIndex()) {
  case 0:
    Lines->Add(byOption("Both entry cross areas specified", "Both entry Mach numbers specified",
                        "Both entry velocities specified"));
    TEditToLines(Lines, Ain1->EditLabel()->Caption(), byOption("Aind", "Mind", "Vind"), Ain1);
    TEditToLines(Lines, Ain2->EditLabel()->Caption(), byOption("Ainc", "Minc", "Vinc"), Ain2);
    break;
  case 1:
    Lines->Add("Total entry cross area specified");
    if (o == ssoArea) TEditToLines(Lines, Aintot->EditLabel()->Caption(), "Atinotal", Aintot);
    ratioLine();
    break;
  case 2:
    Lines->Add(byOption("Core entry cross area specified", "Core Mach number specified",
                        "Core velocity specified"));
    TEditToLines(Lines, Ain2->EditLabel()->Caption(), byOption("Aincore", "Mincore", "Vincore"),
                 Ain2);
    ratioLine();
    break;
  case 3:
    Lines->Add(byOption("Duct entry cross area specified", "Duct Mach number specified",
                        "Duct velocity specified"));
    TEditToLines(Lines, Ain1->EditLabel()->Caption(), byOption("Ainduct", "Minduct", "Vinduct"),
                 Ain1);
    ratioLine();
    break;
  default:
    Lines->Add("Join 2 flows, no state, mass average Pt exit");
    break;
  }
}

// Adds nothing; the design inputs are already listed by GeneralDataToLines.
void TMixer::DesignDataToLines(TStrings*) {}

void TMixer::StateErrorInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorInfoToLines(Lines);
  // Option 4 registers no error in DefineStatesAndErrors, so there is nothing to list.
  if (ModelOpt->ItemIndex() > 3) return;
  Lines->Add("");
  Lines->Add(IDstr());
  Lines->Add(RuleLine('-'));
  Lines->Add("Name     Index    Description");
  if (!NoPErrEq->Checked())
    Lines->Add(Format("Error 1  %5d    %-s", {ierror1, "static pressure ratio"}));
  Lines->Add(RuleLine('-'));
}
