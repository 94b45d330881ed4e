// The duct base: pressure-loss models, the flow routine, the loss maps and
// their frames, report lines and outputs (see GasioDuct.h).
#include "source/components/GasioDuct.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"
#include "source/maps/MapControlFrame.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TGasioductform, TGasiocompform)

namespace {

constexpr int32_t HelpFundLossStatics = 85701;
constexpr int32_t MaxExitLoopPasses = 1000;

const char* const DpNote = "Off-des rel. dp is corrected proportional to Wc²";

// A tab of the form's page control.
void MakeTab(TFieldForm& F, TTabSheet*& Tab, const char* Name, const char* Caption) {
  auto& d = static_cast<TGasioductform&>(F);
  Tab = zolctl::Make<TTabSheet>(&d, d.PageControl1, Name);
  Tab->SetCaption(Caption);
}

void MakeFrame(TFieldForm& F, TMapControlFrame*& Frame, TTabSheet* Tab, const char* Name) {
  auto& d = static_cast<TGasioductform&>(F);
  Frame = zolctl::Make<TMapControlFrame>(&d, Tab, Name);
}

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TGasioductform::Inputs[] = {
    {.ID = "dP1TSheet",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto& d = static_cast<TGasioductform&>(f);
           MakeTab(f, d.dP1TSheet, "dP1TSheet", "Flow 1 press. loss");
         }},
    {.ID = "dP2TSheet",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto& d = static_cast<TGasioductform&>(f);
           MakeTab(f, d.dP2TSheet, "dP2TSheet", "Flow 2 press. loss");
         }},
    {ZOL_INPUT(TGasioductform, dprel1des), .Label = "Flow 1", .IDText = "Rel.press.loss",
     .ParType = ptRatio, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__dPreldes",
     .Write = pwInsideRange},
    {ZOL_INPUT(TGasioductform, dprel2des), .Label = "Flow 2", .IDText = "Rel.press.loss flow 2",
     .ParType = ptRatio, .Max = 1, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TGasioductform, DpOptions1), .Label = "Pressure loss", .Tag = 4,
     .Parent = "dP1TSheet",
     .Items = "Specified design rel. pressure loss only\nSpecified off-design rel. press. "
              "loss\nPressure loss map"},
    {ZOL_INPUT(TGasioductform, DpOptions2), .Label = "Pressure loss", .Tag = 4,
     .Parent = "dP2TSheet",
     .Items = "Specified design rel. pressure loss only\nSpecified off-design press. "
              "loss\nPressure loss map"},
    {ZOL_INPUT(TGasioductform, Dprel1), .Label = "Rel. press. loss", .ParType = ptRatio, .Max = 1,
     .Tag = 22, .Parent = "dP1TSheet", .Prop = "_dPrel", .Write = pwInsideRange},
    {ZOL_INPUT(TGasioductform, Dprel2), .Label = "Rel. press. loss", .ParType = ptRatio, .Max = 1,
     .Tag = 22, .Parent = "dP2TSheet"},
    {ZOL_INPUT(TGasioductform, CalcDp1Fund), .Label = "Calculate Fundamental Pressure Loss",
     .Parent = "dP1TSheet"},
    {ZOL_INPUT(TGasioductform, CalcDp2Fund), .Label = "Calculate Fundamental Pressure Loss",
     .Parent = "dP2TSheet"},
    {ZOL_INPUT(TGasioductform, A1), .Label = "Flow cross area", .ParType = ptArea, .Tag = 4,
     .Parent = "dP1TSheet"},
    {ZOL_INPUT(TGasioductform, A2), .Label = "Flow cross area", .ParType = ptArea, .Tag = 4,
     .Parent = "dP2TSheet"},
    {ZOL_INPUT(TGasioductform, WcDp1mapdes), .Label = "map design corrected mass flow",
     .ParType = ptMassflow, .Tag = 4, .Parent = "dP1TSheet"},
    {ZOL_INPUT(TGasioductform, WcDp2Mapdes), .Label = "map design corrected mass flow",
     .ParType = ptMassflow, .Tag = 4, .Parent = "dP2TSheet"},
    {ZOL_INPUT(TGasioductform, Dp1NoteLabel), .Label = DpNote, .Parent = "dP1TSheet"},
    {ZOL_INPUT(TGasioductform, Dp2NoteLabel), .Label = DpNote, .Parent = "dP2TSheet"},
    {.ID = "PressLossMapFlow1ControlFrame",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto& d = static_cast<TGasioductform&>(f);
           MakeFrame(f, d.PressLossMapFlow1ControlFrame, d.dP1TSheet,
                     "PressLossMapFlow1ControlFrame");
         }},
    {.ID = "PressLossMapFlow2ControlFrame",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto& d = static_cast<TGasioductform&>(f);
           MakeFrame(f, d.PressLossMapFlow2ControlFrame, d.dP2TSheet,
                     "PressLossMapFlow2ControlFrame");
         }},
    {ZOL_INPUT(TGasioductform, Dp1MapFilenameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .InfoOnly = true},
    {ZOL_INPUT(TGasioductform, Dp2MapFilenameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .InfoOnly = true},
    {ZOL_INPUT(TGasioductform, DpLossMap1LocalRadioBtnFld), .Label = "Local",
     .Parent = "BackwCompatibleControlsTabSheet", .Checked = true},
    {ZOL_INPUT(TGasioductform, DpLossMap1FileRadioBtnFld), .Label = "File",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasioductform, DpLossMap2LocalRadioBtnFld), .Label = "Local",
     .Parent = "BackwCompatibleControlsTabSheet", .Checked = true},
    {ZOL_INPUT(TGasioductform, DpLossMap2FileRadioBtnFld), .Label = "File",
     .Parent = "BackwCompatibleControlsTabSheet"},
};
ZOL_DECLARED_INPUTS_OF(TGasioductform)

ZOL_DECLARED_PROPERTY_TABLE(TGasioductform, TGasiocompform,
                            DoubleProp("_SFdp", &TGasioductform::GetSFdp, &TGasioductform::SetSFdp),
                            DoubleProp("_SFdp2", &TGasioductform::GetSFdp2,
                                       &TGasioductform::SetSFdp2),
                            DoubleProp("_SFwc2", &TGasioductform::GetSFwc2,
                                       &TGasioductform::SetSFwc2))

// ---- construction ----------------------------------------------------------------------------

TGasioductform::TGasioductform(TComponent* AOwner) : TGasiocompform(AOwner) {
  BuildInputs(DeclaredInputs());
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  DpOptions1->OnClick = refresh;
  DpOptions2->OnClick = refresh;
  CalcDp1Fund->OnClick = refresh;
  CalcDp2Fund->OnClick = refresh;
  // Older projects' map file names go to the frames once read.
  Dp1MapFilenameFld->SetVisible(false);
  Dp2MapFilenameFld->SetVisible(false);
}

TGasioductform::~TGasioductform() = default;

void TGasioductform::FormCreate(TObject* Sender) {
  TGasiocompform::FormCreate(Sender);
  iSFwc = 1;
  iSFdp = 2;
  auto lossMap = [this]() {
    auto m = std::make_unique<TMap1in_1out>(mtXY, this, std::vector<std::string>{"Wc - dPrel"}, "",
                                            "ZOL Pressure Loss Map");
    m->Description = "ZOL Pressure Loss Map";
    return m;
  };
  MapDp1 = lossMap();
  MapDp2 = lossMap();
}

bool TGasioductform::Flow2Shown() {
  return dP2TSheet->TabVisible();
}

const std::string& TGasioductform::PassIDstr() {
  if (FPassIDstr.empty()) FPassIDstr = IDstr();
  return FPassIDstr;
}

// A pressure-loss map carries its Reynolds factor.
bool TGasioductform::UsesReynoldsIndex() {
  auto map = [](TRadioGrpFld* Option) { return Option && Option->ItemIndex() == 2; };
  return map(DpOptions1) || map(DpOptions2);
}

bool TGasioductform::CalcInit() {
  FPassIDstr.clear();
  return TGasiocompform::CalcInit();
}

bool TGasioductform::CalcNewStateBegin(TCalcMode CalcMode) {
  FPassIDstr.clear();
  return TGasiocompform::CalcNewStateBegin(CalcMode);
}

bool TGasioductform::HasBleeds() {
  const int32_t rows = BleedsGrid->RowCount() - 1;
  if (rows > 1) return true;
  return rows == 1 && BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, 1))) != btNone;
}

std::string TGasioductform::CompIDText() {
  return Block() ? Block()->CompIDstr() : CompName->Text();
}

// ---- pressure loss ------------------------------------------------------------------------------

bool TGasioductform::CalcDp(TCalcMode aMode, TGasconditions& Incond, TGasconditions& Outcond,
                            TGasconditions& Inconddes, double& SFdP, double& SFwcdpmap,
                            double& dPtrelaerodyn, int32_t DpOptions, TMap1in_1out* MapDp,
                            double dprel, double dpreldes, double wcdpmapdes) {
  const bool design = aMode == cmDesign;
  switch (DpOptions) {
  case 1:
    dPtrelaerodyn = design ? dpreldes : dprel;
    break;
  case 2: {
    if (!MapDp) return false;
    const bool need = OwningModelForm && OwningModelForm->NeedODmaps();
    double dpmap = dpreldes;
    if (need || !design) {
      if (design) SFwcdpmap = wcdpmapdes > 1e-14 ? Inconddes.Wc / wcdpmapdes : 1.0;
      const double x = std::fabs(SFwcdpmap) > 1e-14 ? Incond.Wc / SFwcdpmap : Incond.Wc;
      if (!design) MapDp->CheckandAbortIfNotLoadedandScaled();
      if (!MapDp->Out1(x, CompIDText() + " Pressure loss map", dpmap)) return false;
      if (design) {
        if (!(std::fabs(dpmap) > 1e-14)) {
          GasioError("Pressure loss map gives no loss at its design point in " + IDstr(), 80001);
          return false;
        }
        SFdP = dpreldes / dpmap;
        MapDp->MapScaled = true;
      }
    } else {
      SFdP = 1;
      MapDp->MapScaled = false;
    }
    dPtrelaerodyn = SFdP * dpmap / MapDp->ReynoldsFactor(Incond.RNIrel);
    break;
  }
  default: {
    const double r = Inconddes.Wc > 1e-14 ? Incond.Wc / Inconddes.Wc : 1.0;
    dPtrelaerodyn = r * r * dpreldes;
    break;
  }
  }
  // A loss of 1 or more leaves no pressure (the Wc² scaling reaches it at a
  // few times the design flow): refused rather than passed on.
  if (!(dPtrelaerodyn < 1)) {
    GasioError(Format("Relative pressure loss of %s (1 or more) leaves no exit pressure in\r\n",
                      {FloatToStr(dPtrelaerodyn)}) +
                   PassIDstr(),
               0);
    return false;
  }
  Outcond.Pt = (1 - dPtrelaerodyn) * Incond.Pt;
  return true;
}

// ---- the flow
// ------------------------------------------------------------------------------------

bool TGasioductform::CalcFlow(TCalcMode aMode, const TFlowArgs& A, TGasconditions& Incond,
                              TGasconditions& Outcond, TGasconditions& Inconddes, TFlowResults R) {
  const double acc = Acrcy();
  const std::string& loc = PassIDstr();
  // 1. The exit starts as the inlet, with its own area.
  const double area = Outcond.A;
  Outcond = Incond;
  Outcond.A = area;

  // 2. Aerodynamic loss.
  const int32_t sfwc = iSFwc;
  double dummySF = 1;
  double& SFdP = A.MapDp ? A.MapDp->SF[iSFdp] : dummySF;
  double& SFwc = A.MapDp ? A.MapDp->SF[sfwc] : dummySF;
  if (!CalcDp(aMode, Incond, Outcond, Inconddes, SFdP, SFwc, *R.dPtrelaerodyn, A.DpOptions, A.MapDp,
              A.dprel, A.dpreldes, A.wcdpmapdes))
    return false;

  // 3. Bleed in-flows join.
  Outcond.W = Incond.W + A.Wbleedintot;
  if (A.Wbleedintot > 1e-14 && A.OverallInFlowGasComposition) {
    MixCompositions(*A.OverallInFlowGasComposition, Incond.Composition, Outcond.Composition,
                    A.Wbleedintot, Incond.W);
    // Their fuel joins the inlet's: an in-flow of combustion products into
    // air left the exit with the inlet's fuel-air ratio (0) and the
    // products' composition.
    const double wfuel = FuelInFlow(Incond.W, Incond.FARat) + A.Wfuelbleedintot;
    if (Outcond.W - wfuel > 1e-14) Outcond.FARat = wfuel / (Outcond.W - wfuel);
  }

  // 4. Energy balance, for a flow that carries mass.
  const bool hasFlow = Inconddes.W > 1e-14 ? Outcond.W / Inconddes.W > acc : Outcond.W > 1e-14;
  double whTaken = 0; // the enthalpy flow of the bleeds taken
  // The bleeds grid is the component's one list, each bleed carrying one
  // flow's conditions: a two-flow component takes its bleeds from flow 1
  // only. Taken from both flows, a bleed took its mass twice and handed on
  // the second flow's share alone.
  const bool bleedsHere = A.Flownr == 1 && HasBleeds();
  if (hasFlow) {
    if (bleedsHere) {
      const int32_t rows = BleedsGrid->RowCount() - 1;
      TBleedSums sums;
      const double dHq = A.Qhx / Outcond.W;
      double dPtLoss = Outcond.Pt - Incond.Pt;
      Outcond.Pt = Incond.Pt; // bleeds are taken at inlet pressure
      for (int32_t r = 1; r <= rows; ++r) {
        if (BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, r))) == btNone) continue;
        TBleed* b = RowBleed(r);
        if (!b) continue;
        if (!b->CalcBleed(aMode, Outcond,
                          {.GenAcrcy = acc,
                           .Wext = Wbleedcommand,
                           .dH = dHq,
                           .dP = dPtLoss,
                           .EtaPolytropic = -1},
                          sums))
          return false;
      }
      Wtotbleed = sums.Wtot;
      Weffbleed = sums.Weff;
      WHbleed = sums.WH;
      WRHbleed = sums.WRH;
      dWHbleed = sums.dWH;
      Outcond.Pt = Incond.Pt + dPtLoss;
      Outcond.W -= Wtotbleed;
      whTaken = WHbleed;
      Outcond.H = (Incond.H * Incond.W + A.WHbleedintot + A.Qhx - WHbleed) / Outcond.W;
      Outcond.Wgas -= Wtotbleed;
    } else {
      if (A.Flownr == 1) Wtotbleed = Weffbleed = WHbleed = WRHbleed = dWHbleed = 0;
      Outcond.H = (Incond.H * Incond.W + A.WHbleedintot + A.Qhx) / Outcond.W;
    }
    if (!GetT(Outcond.Composition, Outcond.Tt, loc, {.H = Outcond.H, .Acc = acc})) return false;
  }
  const double H4 = Outcond.H, T4 = Outcond.Tt, W4 = Outcond.W;
  const TGasComposition C4 = Outcond.Composition;

  // 5. Fundamental loss of heating the gas in a constant-area duct. An area
  // that chokes the inlet flow leaves no subsonic solution.
  if (A.CalcDpfund && Incond.W > 1e-14) {
    if (!CalcStaticFromArea(Incond,
                            "Flow " + IntToStr(A.Flownr) +
                                " cross Area must be non-zero for Fund. Press. Loss.",
                            A.Afundploss) ||
        !(Incond.Mach < 1)) {
      CompMessageDlg("Error calculating static conditions for Fundamental\r\npressure loss in " +
                         loc + "\r\n" + "\r\n" + "Check flow cross area: too small results in " +
                         "illegal " + "supercritical flow !",
                     mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpFundLossStatics);
      return false;
    }
    if (!CalcFundamentalPressureLoss(Incond, Outcond, A.Afundploss)) return false;
  }

  // 6.
  PR = Incond.Pt > 0 ? Outcond.Pt / Incond.Pt : 0;

  // 7. Exit equilibrium and statics.
  {
    std::string msg;
    int help = 0;
    const bool show = !(OwningModelForm && OwningModelForm->ContinueOnError());
    if (!SetEquilibrium(loc,
                        {.Mode = aMode,
                         .Option = ExitStaticOption(),
                         .SpecValue = Val(A.Aexit ? A.Aexit : Aexit1),
                         .Acc = acc},
                        Outcond, show, msg, help)) {
      ErrorWarningText = msg;
      ErrorWarningHelpContext = help;
      if (OwningModelForm) OwningModelForm->LogErrorMessage(msg, help, false);
      return false;
    }
  }

  // 8. The exit temperature with heat soak, heat sinks and volume dynamics.
  TNumGrid* sinkGrid = A.Flownr == 2 ? Flow2HeatSinkNumGrid : Flow1HeatSinkNumGrid;
  TCheckFld* sinkOn = A.Flownr == 2 ? HeatSinkFlow2EnabledCheckFld : HeatSinkFlow1EnabledCheckFld;
  double& Qsink = A.Flownr == 2 ? Qheatsinkflow2 : Qheatsinkflow1;
  // Coupled to heat sinks only where the heat-sink tab is shown: a heat
  // exchanger hides it and takes none, whatever a stored project ticked.
  const bool sinks = sinkOn->Checked() && HeatSinkTSheet->TabVisible();
  if (!sinks) Qsink = 0;
  // With nothing acting in the loop every pass repeats the first.
  const bool onePass = ExitLoopShortcut && !A.CalcHeatSoakage && !sinks && !A.CalcVdyn;
  bool converged = false, settled = false;
  for (int32_t count = 1; count <= MaxExitLoopPasses && !settled; ++count) {
    const double Tprev = Outcond.Tt;
    Outcond.H = H4;
    Outcond.W = W4;
    *R.Thsink = (Incond.Tt + Outcond.Tt) / 2;
    *R.Qhsink = 0;
    AverageGasconditions(Incond, Outcond, AvgGCFlowtemp);
    if (A.CalcHeatSoakage) {
      double tmat = 0;
      if (!CalcHeatSoakageEffect(aMode, A.HsTFnr, Incond.W, *R.Thsink, A.AGmtl, A.FCds, A.Mmtl,
                                 A.Cpmtl, A.Lmtl, A.Kmtl, Incond, Outcond, AvgGCFlowtemp,
                                 A.Flownr == 2 ? Wgashtdes_2 : Wgashtdes,
                                 A.Flownr == 2 ? Cpgasavgdes_2 : Cpgasavgdes, tmat, *R.Qhsink,
                                 *R.Tauhs, *R.Uhs, *R.FChs))
        return false;
    }
    // A flow without mass takes no heat and books none on its sinks. The
    // sinks are booked once, on the pass after the temperature settled.
    if (sinks && hasFlow) {
      try {
        CalcQheatsink(sinkGrid, AvgGCFlowtemp, Incond, Outcond, Qsink, converged);
      } catch (const EAbort&) {
        throw;
      } catch (const Exception& e) {
        GasioError(e.Message, 0);
        return false;
      }
      Outcond.H += Qsink / Outcond.W;
    }
    // GetT gives the same temperature for the same enthalpy and composition:
    // when the equilibrium left both as step 4 made them, step 4's stands.
    const bool asStep4 = onePass && Outcond.Tt == T4 && Outcond.Composition == C4;
    if (hasFlow && !asStep4 &&
        !GetT(Outcond.Composition, Outcond.Tt, loc, {.H = Outcond.H, .Acc = acc}))
      return false;
    if (A.CalcVdyn) {
      // The volume receives what step 4 balanced: the inlet flow with the
      // bleed in-flows, less the bleeds taken, and the heat of the heat sinks
      // as well as of the heat soak. The inlet flow and its enthalpy alone
      // would lose the in-flows and extractions (and the sinks' heat) in
      // every transient step. Their enthalpy is referred to the inflow gas's
      // enthalpy at 298.15 K, as the volume routine takes it: it adds the
      // inflow's formation enthalpy less the exit's itself (referred to the
      // exit gas here, that difference was counted twice, and in-flows of
      // another composition made energy in every step).
      const double hsens = W4 > 1e-14 ? (Incond.W * Incond.H + A.WHbleedintot - whTaken) / W4 -
                                            GetH(Incond.Composition, 298.15)
                                      : CompositionDeltaH298(Incond.Composition, Incond.Tt);
      TVdynArgs v{.Vol = A.Vol,
                  .Qin = A.Qhx + *R.Qhsink + (sinks && hasFlow ? Qsink : 0),
                  .Tin = Incond.Tt,
                  .RHin = hsens,
                  .Pin = Incond.Pt,
                  .Win = W4,
                  .FARin = Incond.FARat,
                  .Pout = Outcond.Pt,
                  .FARout = Outcond.FARat};
      // A negative exit flow is refused on the pass that settles the loop, as
      // the turbomachines refuse it: set to 0 with the storage rate kept, it
      // made mass and energy out of nothing in a pass that reported success.
      // The passes before it may go through one on their way.
      const bool lastPass = converged;
      if (!CalcVdynamics(aMode, A.VoldTFnr1, A.VoldTFnr2, v, Incond.Composition,
                         Outcond.Composition, Outcond.Tt, Outcond.H, Outcond.W, *R.AnMdot,
                         !lastPass))
        return false;
      if (Outcond.W < 0) Outcond.W = 0;
      if (A.Flownr == 2)
        Estored_2 = VdynEstored;
      else
        Estored = VdynEstored;
    }
    settled = onePass || converged;
    if (!converged) converged = std::fabs(Outcond.Tt - Tprev) / Tprev < acc;
  }
  if (!settled) {
    // A temperature that does not settle is no result (and none of this
    // flow's heat has been booked on its heat sinks).
    GasioError("No convergence in CalcFlow Ttout iteration in \r\n" + loc, 0);
    return false;
  }

  // 9.
  if (Incond.Tt > 0) (A.Flownr == 2 ? TR2 : TR) = Outcond.Tt / Incond.Tt;
  return true;
}

// ---- the calculation ---------------------------------------------------------------------------

bool TGasioductform::Calc(TCalcMode Mode) {
  if (!TGasiocompform::Calc(Mode)) return false;
  if (Mode == cmDesign && AutoResetToDesign()) {
    Dprel1->SetValue(Val(dprel1des));
    Dprel2->SetValue(Val(dprel2des));
  }
  return true;
}

bool TGasioductform::InitMaps() {
  if (!TGasiocompform::InitMaps()) return false;
  if (DpOptions1->ItemIndex() == 2 && !PressLossMapFlow1ControlFrame->InitMap(this, MapDp1.get()))
    return false;
  if (DpOptions2->ItemIndex() == 2 && !PressLossMapFlow2ControlFrame->InitMap(this, MapDp2.get()))
    return false;
  return true;
}

// ---- form states ----------------------------------------------------------------------------

void TGasioductform::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  EnableDeclaredInputs();
  struct TFlowCtl {
    TRadioGrpFld* Opt;
    TNumFld* Dprel;
    TCheckFld* Fund;
    TNumFld* A;
    TLabel* Note;
    TMapControlFrame* Frame;
  };
  for (const TFlowCtl& f :
       {TFlowCtl{DpOptions1, Dprel1, CalcDp1Fund, A1, Dp1NoteLabel, PressLossMapFlow1ControlFrame},
        TFlowCtl{DpOptions2, Dprel2, CalcDp2Fund, A2, Dp2NoteLabel,
                 PressLossMapFlow2ControlFrame}}) {
    const int32_t o = f.Opt->ItemIndex();
    f.Dprel->SetEnabled(o == 1 && ControlActiveForCfgAndCase(f.Dprel, false));
    f.A->SetEnabled(f.Fund->Checked() && ControlActiveForCfgAndCase(f.A, false));
    f.Note->SetVisible(o == 0);
    f.Frame->EnableDisableMapControl(o == 2);
    f.Frame->SetNoScalingOptionEnabled(o == 2);
    f.Frame->SetInterpolationOptionEnabled(o == 2);
  }
  InitializeMapControls();
}

void TGasioductform::InitializeMapControls() {
  TGasiocompform::InitializeMapControls();
  const bool map1 = DpOptions1->ItemIndex() == 2, map2 = DpOptions2->ItemIndex() == 2;
  WcDp1mapdes->SetEnabled(map1);
  WcDp2Mapdes->SetEnabled(map2);
  PressLossMapFlow1ControlFrame->EnableDisableMapControl(map1);
  PressLossMapFlow2ControlFrame->EnableDisableMapControl(map2);
}

void TGasioductform::SetMapCurveOutput() {
  if (Omappars->Checked()) {
    Owcin->SetChecked(true);
    Owcin->SetEnabled(Owcin->Tag() == 100);
  }
}

void TGasioductform::ReSetMapCurveOutput() {
  Owcin->SetChecked(false);
  Owcin->SetEnabled(true);
}

void TGasioductform::FormShow(TObject* Sender) {
  TGasiocompform::FormShow(Sender);
  PressLossMapFlow1ControlFrame->InitializeMapControlFrame(
      this, MapDp1.get(), {"WC" + InStatstr1, "dPtrelaero" + RatioStr1, "", "", ""},
      {"WC", "dPtrel", "", "", ""}, "Ploss1 map", {ptMassflow, ptRatio, ptNone, ptNone, ptNone},
      WcDp1mapdes, nullptr, true, DpOptions1->ItemIndex() == 2);
  PressLossMapFlow2ControlFrame->InitializeMapControlFrame(
      this, MapDp2.get(), {"WC" + InStatstr2, "dPtrelaero" + RatioStr2, "", "", ""},
      {"WC", "dPtrel", "", "", ""}, "Ploss2 map", {ptMassflow, ptRatio, ptNone, ptNone, ptNone},
      WcDp2Mapdes, nullptr, true, DpOptions2->ItemIndex() == 2);
  InitializeControlStates();
}

void TGasioductform::OKbtnClick(TObject* Sender) {
  if (!PressLossMapFlow1ControlFrame->SaveMapDataToModel() ||
      !PressLossMapFlow2ControlFrame->SaveMapDataToModel()) {
    SetModalResult(mrNone);
    return;
  }
  TGasiocompform::OKbtnClick(Sender);
}

void TGasioductform::CancelbtnClick(TObject* Sender) {
  if (!PressLossMapFlow1ControlFrame->RevertMapDataFromModel() ||
      !PressLossMapFlow2ControlFrame->RevertMapDataFromModel()) {
    SetModalResult(mrNone);
    return;
  }
  TGasiocompform::CancelbtnClick(Sender);
}

// ---- project document -------------------------------------------------------------------------

void TGasioductform::AfterLoad() {
  TGasiocompform::AfterLoad();
  // An older project's map file name goes to its frame.
  if (!Trim(Dp1MapFilenameFld->Text()).empty())
    PressLossMapFlow1ControlFrame->MapFileNameFld->SetText(Dp1MapFilenameFld->Text());
  if (!Trim(Dp2MapFilenameFld->Text()).empty())
    PressLossMapFlow2ControlFrame->MapFileNameFld->SetText(Dp2MapFilenameFld->Text());
}

void TGasioductform::CustomReadFromXML(TXmlNode Node) {
  TGasiocompform::CustomReadFromXML(Node);
  if (!Node) return;
  if (PressLossMapFlow1ControlFrame->IsLocal())
    ReadLocalMapFromXml(MapDp1.get(), Node, "MapDpLoss1");
  if (PressLossMapFlow2ControlFrame->IsLocal())
    ReadLocalMapFromXml(MapDp2.get(), Node, "MapDpLoss2");
}

void TGasioductform::CustomWriteToXML(TXmlNode Node) {
  TGasiocompform::CustomWriteToXML(Node);
  if (!Node) return;
  MapDp1->WriteMapToXml(Node, "MapDpLoss1", PressLossMapFlow1ControlFrame->IsLocal());
  MapDp2->WriteMapToXml(Node, "MapDpLoss2", PressLossMapFlow2ControlFrame->IsLocal());
}

// ---- outputs and report lines ---------------------------------------------------------------

void TGasioductform::OutputDataTo(TOutputTarget T) {
  SetMapCurveOutput();
  TGasiocompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m || !Omappars->Checked()) return;
  const TUnitSystem us = CompUnitSystem();
  m->AddToOutput(this, T, "dPtrelaero" + RatioStr1, dPtrelaerodyn1, ptRatio, us);
  if (UseSecondInOutPars())
    m->AddToOutput(this, T, "dPtrelaero" + RatioStr2, dPtrelaerodyn2, ptRatio, us);
}

void TGasioductform::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  if (dP1TSheet->TabVisible())
    TEditToLines(Lines, "Flow 1 rel. tot. pressure loss at design point", "dprel1des", dprel1des);
  if (Flow2Shown())
    TEditToLines(Lines, "Flow 2 rel. tot. pressure loss at design point", "dprel2des", dprel2des);
}

void TGasioductform::MapDataToLines(TStrings* Lines) {
  if (DpOptions1->ItemIndex() == 2) {
    Lines->Add(RuleLine('-'));
    TGasiocompform::MapDataToLines(Lines);
    if (!PressLossMapFlow1ControlFrame->IsLocal())
      Lines->Add("dP1 Map File Name: " + PressLossMapFlow1ControlFrame->MapFileNameFld->Text());
    TEditToLines(Lines, "dP1 Map design corrected mass flow", "Wcmapdes1", WcDp1mapdes);
  }
  if (Flow2Shown() && DpOptions2->ItemIndex() == 2) {
    if (!PressLossMapFlow2ControlFrame->IsLocal())
      Lines->Add("dP2 Map File Name: " + PressLossMapFlow2ControlFrame->MapFileNameFld->Text());
    TEditToLines(Lines, "dP2 Map design corrected mass flow", "Wcmapdes2", WcDp2Mapdes);
  }
}

void TGasioductform::FlowLossToLines(TStrings* Lines, int32_t Flow) {
  const bool two = Flow == 2;
  TRadioGrpFld* opt = two ? DpOptions2 : DpOptions1;
  Lines->Add((two ? Flow2IDstr : Flow1IDstr) + ":");
  const int32_t o = opt->ItemIndex();
  const std::string item = o >= 0 ? opt->Items()->Get(o) : "";
  switch (o) {
  case 0:
    Lines->Add(item);
    Lines->Add((two ? Dp2NoteLabel : Dp1NoteLabel)->Caption());
    break;
  case 1:
    Lines->Add(Format("%s = %s", {item, (two ? Dprel2 : Dprel1)->Text()}));
    break;
  case 2:
    TEditToLines(Lines, "Pressure loss map used", "", two ? Dp2MapFilenameFld : Dp1MapFilenameFld);
    TEditToLines(Lines, "Map design corrected mass flow", "Wcmapdes",
                 two ? WcDp2Mapdes : WcDp1mapdes);
    break;
  default:
    break;
  }
  if ((two ? CalcDp2Fund : CalcDp1Fund)->Checked())
    Lines->Add(Format("Fundamental Pressure loss calculated based on Flow cross area %s " +
                          std::string(ParTypeUnits[ptArea][CompUnitSystem()]),
                      {(two ? A2 : A1)->Text()}));
}

void TGasioductform::FormDataToLines(TStrings* Lines) {
  TGasiocompform::FormDataToLines(Lines);
  Lines->Add(" ");
  Lines->Add("Pressure Loss Data:");
  Lines->Add(RuleLine('-'));
  FlowLossToLines(Lines, 1);
  if (Flow2Shown()) FlowLossToLines(Lines, 2);
}

bool TGasioductform::CalcFlowOf(TCalcMode Mode, int32_t Flow, double Qhx, double AWbleedintot,
                                double AWHbleedintot) {
  const bool two = Flow == 2;
  TFlowArgs a;
  a.Flownr = Flow;
  a.HsTFnr = two ? HeatSoakTFnr_2 : HeatSoakTFnr;
  a.VoldTFnr1 = two ? VoldynTFnr1_2 : VoldynTFnr1;
  a.VoldTFnr2 = two ? VoldynTFnr2_2 : VoldynTFnr2;
  // Heat soak only where its controls are shown: a heat exchanger hides
  // them (its wall between the flows stores heat of its own) and takes none,
  // whatever a stored project ticked.
  a.CalcHeatSoakage = two ? HeatSoakPanel2->Visible() && HeatX_2->Checked()
                          : HeatSoakPanel1->Visible() && HeatX->Checked();
  a.CalcDpfund = (two ? CalcDp2Fund : CalcDp1Fund)->Checked();
  a.CalcVdyn = (two ? Voldyn2 : Voldyn)->Checked();
  a.DpOptions = (two ? DpOptions2 : DpOptions1)->ItemIndex();
  a.MapDp = two ? MapDp2.get() : MapDp1.get();
  if (a.CalcDpfund) a.Afundploss = Val(two ? A2 : A1);
  if (a.CalcVdyn) a.Vol = Val(two ? Volume2 : Volume);
  a.Qhx = Qhx;
  if (a.CalcHeatSoakage) {
    a.AGmtl = Val(two ? AGmtl_2 : AGmtl);
    a.FCds = Val(two ? FCds_2 : FCds);
    a.Mmtl = Val(two ? Mmtl_2 : Mmtl);
    a.Cpmtl = Val(two ? CPmtl_2 : CPmtl);
    a.Lmtl = Val(two ? Lmtl_2 : Lmtl);
    a.Kmtl = Val(two ? Kmtl_2 : Kmtl);
  }
  if (a.DpOptions == 1) a.dprel = Val(two ? Dprel2 : Dprel1);
  a.dpreldes = Val(two ? dprel2des : dprel1des);
  if (a.DpOptions == 2) a.wcdpmapdes = Val(two ? WcDp2Mapdes : WcDp1mapdes);
  a.Wbleedintot = AWbleedintot;
  a.WHbleedintot = AWHbleedintot;
  a.OverallInFlowGasComposition = &OverallInFlowGasComposition;
  a.Wfuelbleedintot = OverallInFlowWfuel;
  a.Aexit = two ? Aexit2 : Aexit1;
  if (two)
    return CalcFlow(
        Mode, a, In2, Out2, In2des,
        {&Thsoak_2, &Qhsoak_2, &Tauhsoak2, &Uhsoak2, &FChsoak2, &dPtrelaerodyn2, &Mdot_2});
  return CalcFlow(Mode, a, In1, Out1, In1des,
                  {&Thsoak, &Qhsoak, &Tauhsoak, &Uhsoak, &FChsoak, &dPtrelaerodyn1, &Mdot});
}
