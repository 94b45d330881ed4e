// The inlet: entry from the flight conditions, ram recovery models, the flow
// state, ram drag and capture areas, outputs and report lines (see Inlet.h).
#include "source/components/Inlet.h"

#include <algorithm>
#include <cmath>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/options/GenOptions.h"
#include "source/controls/FlyCon.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/maps/maphnd.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"

// Turns the free-stream conditions into the flow state at the inlet exit.
// GetInputConditionsFromLinkedComponents fills In1, Macha and Vta, which Calc needs. A design pass
// of Calc stores the reference states In1des and Outdes and the scale factors, and off-design
// passes read them, so a design pass has to come first. Calc finds the recovery from the selected
// model, completes Out1, and derives the entry flow from the exit flow. CalcEnd then computes the
// entry statics, ram drag and capture ratio and adds to the model totals. The rest serves the
// dialog, the output choices and the report lines.
ZOL_REGISTER_CLASS(TInlet, TGasiocompform)

namespace {

constexpr int32_t HelpInletExit = 85201;
constexpr int32_t HelpInletCalc = 85202;

// A null model gives a null result, so callers need to test only the returned pointer.
const TFormFlyCon* FlyConOf(const TCalcContext* Model) {
  return Model ? KindCast<const TFormFlyCon>(Model->FlightConditions) : nullptr;
}

} // namespace

// At M = 2 the middle branch gives 1 - 0.075 * 1 = 0.925. The branches nearly meet at M = 5: the
// middle one tends to about 0.513 there, and the last gives 800 / 1560, also about 0.513.
double MilStdRamRecovery(double M) {
  if (M <= 1) return 1;
  if (M < 5) return 1 - 0.075 * std::pow(M - 1, 1.35);
  return 800 / (M * M * M * M + 935);
}

// The result points into the flight conditions object itself, so it is valid only as long as that
// object lives.
const TAmbConditions* ModelAmbConditions(const TCalcContext* Model) {
  const TFormFlyCon* f = FlyConOf(Model);
  return f ? &f->AmbConditions : nullptr;
}

const TAmbConditions* ModelDesignAmbConditions(const TCalcContext* Model) {
  const TFormFlyCon* f = FlyConOf(Model);
  return f ? &f->DesignAmbConditions : nullptr;
}

// ---- properties ----------------------------------------------------------------------------

double TInlet::GetSFRR() const {
  // Without a map the factor reads as a neutral 1.0, and the setter drops its value. Option 0 also
  // keeps its scaling in this slot, so it depends on the map object although it reads no map.
  return Map ? Map->SF[iSFRR] : 1.0;
}
void TInlet::SetSFRR(double v) {
  if (Map) Map->SF[iSFRR] = v;
}
double TInlet::GetSFmach() const {
  return Map ? Map->SF[iSFmach] : 1.0;
}
void TInlet::SetSFmach(double v) {
  if (Map) Map->SF[iSFmach] = v;
}

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TInlet::Inputs[] = {
    {ZOL_INPUT(TInlet, RRuser), .Label = "RR", .ParType = ptRatio, .Default = 1, .Max = 1,
     .Tag = 22, .Parent = "General", .EnabledForOpts = 1u << 1, .Prop = "_RR"},
    {ZOL_INPUT(TInlet, Wdes), .Label = "W", .ParType = ptMassflow, .Default = 19.9, .Tag = 11,
     .Parent = "Design", .Prop = "__Wdes", .Write = pwClamp, .Report = rsDesign,
     .ReportText = "Mass flow"},
    {ZOL_INPUT(TInlet, RRdes), .Label = "RR",
     .Hint = "Total-to-total inlet pressure ratio, for aero engines:\r\nDesign "
             "ram recovery factor",
     .ParType = ptRatio, .Default = 1, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__PRdes",
     .Write = pwClamp, .Report = rsDesign, .ReportText = "Ram recovery factor"},
    // Area, Mach number or velocity, as the exit static option says.
    {ZOL_INPUT(TInlet, Ainletfront), .Label = "A in", .ParType = ptArea, .Tag = 11,
     .Parent = "ExitStaticGBox", .Prop = "__Aindes", .Write = pwClamp},
    {ZOL_INPUT(TInlet, InletNr), .Label = "Inlet nr.", .Default = 1, .Min = 1, .Max = 1000,
     .Tag = 4, .Parent = "General"},
    {ZOL_INPUT(TInlet, Wcmapdes), .Label = "Wc map", .ParType = ptMassflow, .Tag = 11,
     .Parent = "Design", .EnabledForOpts = 1u << 3, .Report = rsMap,
     .ReportText = "Map design corrected flow"},
    {ZOL_INPUT(TInlet, Minmapdes), .Label = "Mach map", .ParType = ptRatio, .Tag = 11,
     .Parent = "Design", .EnabledForOpts = 1u << 3, .Report = rsMap,
     .ReportText = "Map design Mach number"},
    {.ID = "OInletGBox", .Kind = ikGroup, .Label = "Inlet", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TInlet, Ord), .Label = "Ram drag", .Parent = "OInletGBox", .OutputGroup = "Inlet"},
    {ZOL_INPUT(TInlet, OA0), .Label = "Free stream capture area", .Parent = "OInletGBox",
     .OutputGroup = "Inlet"},
    {ZOL_INPUT(TInlet, OCaptureRatio), .Label = "Capture Ratio", .Parent = "OInletGBox",
     .OutputGroup = "Inlet"},
    {ZOL_INPUT(TInlet, InletEntryStationNumber), .Parent = "General", .Text = "1"},
    // The design flight conditions, for information.
    {ZOL_INPUT(TInlet, AmbientGBox), .Label = "Ambient conditions", .Parent = "Design"},
    {ZOL_INPUT(TInlet, Ps0des), .Label = "Ps", .ParType = ptPress, .Default = 101325,
     .Parent = "AmbientGBox", .InfoOnly = true},
    {ZOL_INPUT(TInlet, Ts0des), .Label = "Ts", .ParType = ptTemp, .Default = 288.15,
     .Parent = "AmbientGBox", .InfoOnly = true},
    {ZOL_INPUT(TInlet, Pt0des), .Label = "Pt", .ParType = ptPress, .Default = 101325,
     .Parent = "AmbientGBox", .InfoOnly = true},
    {ZOL_INPUT(TInlet, Mach0des), .Label = "Mach", .ParType = ptRatio, .Parent = "AmbientGBox",
     .InfoOnly = true},
    {ZOL_INPUT(TInlet, MILStdRR), .Label = "MIL Std RR", .ParType = ptRatio, .Default = 1,
     .Parent = "AmbientGBox", .InfoOnly = true},
    {ZOL_INPUT(TInlet, SetToMilStdBtn), .Label = "Set to MIL Std RR", .Parent = "AmbientGBox"},
};
ZOL_DECLARED_INPUTS_OF(TInlet)

ZOL_DECLARED_PROPERTY_TABLE(TInlet, TGasiocompform,
                            DoubleProp("_SFRR", &TInlet::GetSFRR, &TInlet::SetSFRR),
                            DoubleProp("_SFmach", &TInlet::GetSFmach, &TInlet::SetSFmach))

// ---- construction ----------------------------------------------------------------------------

TInlet::TInlet(TComponent* AOwner) : TGasiocompform(AOwner) {
  // The fields made from the declared inputs are still null here; BuildInputs has to run before
  // any of them is used.
  SetName("Inlet");
  SetCaption("Inlet");
  SetHelpContext(41100);
  CompName->SetText("Inlet");
  ID->SetText("i");
  // The position of each text is the model number that Calc, UseStdMap and the report lines test,
  // and the EnabledForOpts bits of the input table count the same way (1u << 3 is the RR map).
  // Reordering the items would change which model runs.
  for (const char* item :
       {"MIL-E-5008B standard", "User specified PR", "User specified PR design only", "RR map"})
    ModelOpt->Items()->Add(item);
  BuildInputs(DeclaredInputs());
  // The entry station is the inlet's own; it labels the block.
  static const TOwnStation stations[] = {
      {.Field = OwnStationField(&TInlet::InletEntryStationNumber),
       .Names = &TInlet::InStatstr1,
       .Labels = true}};
  // Static because OwnStations keeps the address after the constructor has returned; all inlets
  // share the one table.
  static const TOwnStations own{stations, std::size(stations)};
  OwnStations = &own;
  SetToMilStdBtn->OnClick = [this](TObject*) { SetToMilStdRR(); };
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    if (Visible()) InitializeControlStates();
  };
  MapTSheet->SetTabVisible(true);
}

// The base has to run first, since it handles the map member itself. The TInletMap made afterwards
// is what makes the unchecked cast in InletMap valid.
void TInlet::FormCreate(TObject* Sender) {
  TGasiocompform::FormCreate(Sender); // frees the base's map
  Map = std::make_unique<TInletMap>(mtInlet, this, std::vector<std::string>{"Ram Recovery Factor"},
                                    "", "ZOL Inlet Ram Recovery Map");
  Map->Description = "ZOL Inlet Ram Recovery Map";
}

TInletMap* TInlet::InletMap() const {
  return static_cast<TInletMap*>(Map.get());
}

void TInlet::InitializeMapControls() {
  const bool mapUsed = ModelOpt->ItemIndex() == 3;
  Map1ControlFrame->EnableDisableMapControl(mapUsed);
  Map1ControlFrame->SetNoScalingOptionEnabled(mapUsed);
  Map1ControlFrame->SetInterpolationOptionEnabled(mapUsed);
}

TInlet::~TInlet() = default;

TColor TInlet::DefaultCompColor() {
  return static_cast<TColor>(16777113);
}

bool TInlet::UseStdMap() {
  return ModelOpt->ItemIndex() == 3;
}

bool TInlet::Fail(const std::string& Msg, int32_t HelpCtx) {
  CompMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpCtx);
  return false;
}

// Copies the information field, so the value belongs to the design Mach number shown at the last
// RefreshAmbientInfo.
void TInlet::SetToMilStdRR() {
  RRdes->SetValue(Val(MILStdRR));
}

// Without flight conditions the fields keep their present values. The MIL recovery is computed
// last because it reads the Mach number back from Mach0des.
void TInlet::RefreshAmbientInfo() {
  if (const TAmbConditions* d = ModelDesignAmbConditions(OwningModelForm)) {
    Ps0des->SetValue(d->Ps);
    Ts0des->SetValue(d->Ts);
    Pt0des->SetValue(d->Pt);
    Mach0des->SetValue(d->Mach);
  }
  MILStdRR->SetValue(MilStdRamRecovery(Val(Mach0des)));
}

// ---- entry conditions and state ----------------------------------------------------------

void TInlet::GetInputConditionsFromLinkedComponents(TCalcMode) {
  // The free stream: the inlet has no upstream component.
  if (const TAmbConditions* a = ModelAmbConditions(OwningModelForm)) {
    // Vta and Macha are kept apart from In1: Calc uses Macha for the recovery, and CalcEnd uses
    // Vta for the ram drag.
    In1.Pt = a->Pt;
    In1.Tt = a->Tt;
    Vta = a->Vt;
    Macha = a->Mach;
    In1.Composition = a->Composition;
  } else {
    // With no flight conditions the inlet stands still in standard air, so the MIL relation gives
    // 1 and the ram drag is 0.
    In1.Pt = StdP0;
    In1.Tt = StdT0;
    Vta = Macha = 0;
    In1.Composition = StdAirComposition;
  }
  // Has to come before GetCp and GetH, which take the composition as their input.
  if (CompositionEmpty(In1.Composition)) In1.Composition = StdAirComposition;
  In1.Cp = GetCp(In1.Composition, In1.Tt);
  In1.H = GetH(In1.Composition, In1.Tt);
  In1.FARat = 0;
  SetCorrectionFactors(In1, RealGasCorrection());
}

bool TInlet::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  // Zero means that no state is registered. Calc then runs at the design corrected flow, and
  // SetStateFromData writes nothing.
  istate1 = 0;
  if (OwningModelForm) OwningModelForm->AddState(istate1, ShortIDstr(), "Wc exit");
  return true;
}

bool TInlet::SetStateFromData() {
  if (!TGasiocompform::SetStateFromData()) return false;
  // The inverse of the off-design step in Calc: an exit corrected flow of 18 against a design
  // value of 20 stores 0.9. The limit on Outdes.Wc prevents a division by zero before a design
  // flow exists.
  if (OwningModelForm && istate1 > 0 && Outdes.Wc > 1e-14)
    OwningModelForm->StateVector()[istate1] = Out1.Wc / Outdes.Wc;
  return true;
}

// Needs In1.Pt to be set already. With a design RR of 0.98 and 101325 at the entry it gives
// 99298.5. It is virtual, so a derived inlet can set its design exit pressure another way.
bool TInlet::CalcDesignExitPt(TCalcMode, double& Pt) {
  Pt = Val(RRdes) * In1.Pt;
  return true;
}

// Reached from Calc when the selected option is none of 0 to 3. This base form succeeds and leaves
// RR as it was; an override has to set RR itself.
bool TInlet::CalcRRforOtherOption(TCalcMode) {
  return true;
}

// Out1 here is the lookup method of the map, not the exit state of the same name. MachNr and Wcin
// have to be in map coordinates, that is, already divided by their scale factors.
bool TInlet::GetRRfromMap(TCalcMode, double MachNr, double Wcin, double& RRmap) {
  return InletMap()->Out1(MachNr, Wcin, FMapIDstr, RRmap);
}

// At design the single field Ainletfront supplies an area, a Mach number or a velocity, and goes
// into the matching member of In1. Off design the entry area already held in In1.A is the given
// value, whatever option was used at design.
bool TInlet::CalcInletFrontStatics(TCalcMode Mode, bool RefuseSupersonic) {
  TStaticSpecOption o = ssoArea;
  if (Mode == cmDesign) {
    o = ExitStaticOption();
    const double v = Val(Ainletfront);
    if (o == ssoArea)
      In1.A = v;
    else if (o == ssoMach)
      In1.Mach = v;
    else
      In1.V = v;
  }
  return CalcStaticConditions(In1, o, FIDstr, Acrcy(), RefuseSupersonic);
}

// ---- the calculation ------------------------------------------------------------------------

bool TInlet::CalcNewStateBegin(TCalcMode CalcMode) {
  if (IDTextsChanged() || FIDstr.empty()) RefreshIDTexts();
  return TGasiocompform::CalcNewStateBegin(CalcMode);
}

void TInlet::RefreshIDTexts() {
  // FMapIDstr is built from FIDstr, so the order matters.
  FIDstr = IDstr();
  FMapIDstr = FIDstr + " Ram.Rec.Map";
}

bool TInlet::Calc(TCalcMode Mode) {
  try {
    if (!TGasiocompform::Calc(Mode)) return false;
    // Covers a call of Calc that was not preceded by CalcNewStateBegin.
    if (FIDstr.empty()) RefreshIDTexts();
    const bool realGas = RealGasCorrection();
    const bool design = Mode == cmDesign;
    // The liquid water share splits each total flow below: with a share of 0.01, a flow of 20 has
    // 19.8 as gas and 0.2 as liquid.
    const double liquid = In1.Composition[gtH2Ol];
    if (design) {
      // This early copy supplies the design Reynolds index for the In1.RNIrel division below. It
      // has no flow from this pass yet, so it is made again at the end of Calc.
      In1des = In1;
      In1des.RNIrel = 1;
      Outdes = In1des;
      // One field holds the exit Mach number, velocity or area, so its value has a meaning only
      // together with ExitStaticOption.
      const double v = Val(Aexit1);
      switch (ExitStaticOption()) {
      case ssoMach:
        Outdes.Mach = v;
        break;
      case ssoVelocity:
        Outdes.V = v;
        break;
      default:
        Outdes.A = v;
        break;
      }
      double pt = 0;
      if (!CalcDesignExitPt(Mode, pt))
        return Fail("Failed to calculate the inlet exit pressure of " + IDstr(), HelpInletExit);
      // The exit pressure and temperature have to be in place before the correction factors are
      // set, and those before the corrected flow is formed. With a factor of 1.02, a flow of 19.9
      // becomes a corrected flow of 20.298.
      Outdes.Pt = pt;
      Outdes.Tt = In1.Tt;
      SetCorrectionFactors(Outdes, realGas);
      Outdes.W = Val(Wdes);
      Outdes.Wc = Outdes.W * Outdes.FlowCorrectionFactor;
      Outdes.Wgas = Outdes.W * (1 - liquid);
      Outdes.Wgasc = Outdes.FlowCorrectionFactor * Outdes.Wgas;
      Out1 = Outdes;
    } else {
      // The state is relative to design: 0.9 with a design corrected flow of 20 gives 18. Without
      // a registered state the ratio is 1.
      const double s =
          OwningModelForm && istate1 > 0 ? OwningModelForm->StateVector()[istate1] : 1.0;
      // The test below is written as a negation so that a NaN, for which every comparison is
      // false, is replaced as well.
      Out1.Wc = s * Outdes.Wc;
      // The solver may try a negative flow; the inlet passes none instead.
      if (!(Out1.Wc >= 0)) Out1.Wc = 1e-14;
    }
    In1.RNIrel = In1des.RNI > 1e-15 ? In1.RNI / In1des.RNI : 1.0;

    const double wcRatio = Outdes.Wc > 1e-14 ? Out1.Wc / Outdes.Wc : 1.0;
    switch (ModelOpt->ItemIndex()) {
    case 0: {
      const double r = MilStdRamRecovery(Macha);
      // Here SFRR multiplies the recovery itself, while option 3 uses the same slot to multiply
      // the loss. A design RR of 0.9 at Mach 2 gives 0.9 / 0.925 = 0.973, so a later subsonic
      // point has an RR of 0.973 rather than 1.
      if (design) SetSFRR(Val(RRdes) / r);
      RR = GetSFRR() * r;
      break;
    }
    case 1:
      if (design) {
        RR = Val(RRdes);
        // Without this reset RRuser keeps its own value, and the first off-design point can differ
        // from the design recovery.
        if (AutoResetToDesign()) RRuser->SetValue(RR);
      } else {
        RR = Val(RRuser);
      }
      break;
    case 2:
      // The loss is kept for the off-design passes. A design RR of 0.98 stores 0.02, and at 0.9 of
      // the design corrected flow RR becomes 1 - 0.81 * 0.02 = 0.9838.
      if (design) dPreldes = 1 - Val(RRdes);
      RR = 1 - wcRatio * wcRatio * dPreldes;
      break;
    case 3: {
      const bool needMaps = OwningModelForm && OwningModelForm->NeedODmaps();
      if (design) {
        // The map's design point must be given to scale the map onto it.
        if (needMaps && !(Val(Wcmapdes) > 1e-14))
          return Fail("Map design corrected flow must be larger than 0 in " + IDstr(),
                      HelpInletExit);
        if (needMaps && Val(Minmapdes) < 0)
          return Fail("Map design Mach number must not be negative in " + IDstr(), HelpInletExit);
        // An actual design flow of 20 against a map design flow of 100 gives 0.2, so an off-design
        // flow of 18 is looked up at 90.
        InletMap()->SF[iSFwc] = Val(Wcmapdes) > 1e-14 ? Out1.Wc / Val(Wcmapdes) : 1.0;
        // Stays 1 when either Mach number is practically zero. A static design point would
        // otherwise give a factor of 0, by which the lookup Mach number is divided below, and a
        // zero map Mach number would be a divisor here.
        InletMap()->SF[iSFmach] =
            Val(Minmapdes) < 1e-14 || Macha < 1e-14 ? 1.0 : Macha / Val(Minmapdes);
      }
      Wcmap = InletMap()->SF[iSFwc] > 1e-14 ? Out1.Wc / InletMap()->SF[iSFwc] : Out1.Wc;
      Minmap = Macha / InletMap()->SF[iSFmach];
      // Starts at the design value because a design pass that needs no off-design maps skips the
      // lookup.
      double RRmap = Val(RRdes);
      // Off design the map must have been loaded and scaled at the design
      // point before it is read.
      if (!design) InletMap()->CheckandAbortIfNotLoadedandScaled();
      // A design pass reads the map only to find the recovery at its design point, from which the
      // loss scale is formed. Off design the lookup is always made.
      if ((needMaps || !design) && !GetRRfromMap(Mode, Minmap, Wcmap, RRmap)) return false;
      if (design) {
        if (needMaps) {
          // A map recovery of 1 would make the divisor below zero. A design recovery of 1 would
          // make the scale 0 and remove the loss from the whole map.
          if (Val(RRdes) > 0.99999999999999 || RRmap > 0.99999999999999)
            return Fail("Both design RR and map design RR must be smaller\rthan 1 to enable map "
                        "scaling! " +
                            IDstr(),
                        HelpInletExit);
          // Scaling the loss keeps a map value of 1 at 1. With a design RR of 0.98 and a map value
          // of 0.96 the factor is 0.02 / 0.04 = 0.5, so a later map value of 0.92 becomes 1 - 0.08
          // * 0.5 = 0.96 before the Reynolds factor.
          InletMap()->SF[iSFRR] = (1 - Val(RRdes)) / (1 - RRmap);
          InletMap()->MapScaled = true;
        } else {
          RRmap = Val(RRdes);
          InletMap()->SF[iSFRR] = 1;
          // Marks the map as unscaled, so that a factor of 1 set here does not pass for a real
          // scaling.
          InletMap()->MapScaled = false;
        }
      }
      // At the design point the scaled loss equals 1 - RRdes, so the bracket gives back the design
      // recovery exactly.
      RR = InletMap()->ReynoldsFactor(In1.RNIrel) * (1 - (1 - RRmap) * InletMap()->SF[iSFRR]);
      break;
    }
    default:
      if (!CalcRRforOtherOption(Mode)) return false;
      break;
    }

    PR = RR;
    Out1.Pt = RR * In1.Pt;
    dPt = Out1.Pt - In1.Pt;
    // The inlet adds no heat or work, so the total temperature passes through and only the total
    // pressure drops.
    Out1.Tt = In1.Tt;
    Out1.FARat = In1.FARat;
    Out1.Composition = In1.Composition;
    Out1.H = GetH(Out1.Composition, Out1.Tt);
    SetCorrectionFactors(Out1, realGas, PostsReynoldsIndex());
    // The solver state fixes the corrected flow, so the actual flow follows from it. The
    // correction factor has to be the one for the new exit pressure, hence the call just before. A
    // corrected flow of 20.298 with a factor of 1.02 gives 19.9 back.
    Out1.W = Out1.Wc / Out1.FlowCorrectionFactor;
    Out1.Wgas = (1 - liquid) * Out1.W;
    Out1.Wgasc = Out1.FlowCorrectionFactor * Out1.Wgas;
    Out1.Wliquid = Out1.W - Out1.Wgas;

    // The flow is set at the exit and carried back to the entry. In1.Wc still differs from Out1.Wc
    // when there is a pressure loss, because each station uses its own correction factor.
    In1.W = Out1.W;
    In1.Wc = In1.W * In1.FlowCorrectionFactor;
    In1.Wgas = (1 - liquid) * In1.W;
    In1.Wgasc = In1.FlowCorrectionFactor * In1.Wgas;
    In1.Wliquid = In1.W - In1.Wgas;
    if (design) {
      // Replaces the early copy, now that the entry flows are known.
      In1des = In1;
      In1des.RNIrel = 1;
    }

    const TAmbConditions* a = ModelAmbConditions(OwningModelForm);
    const double Vt = a ? a->Vt : 0.0, Rho = a ? a->Rho : 0.0;
    // A flow of 24.5 at a speed of 200 and a density of 1.225 gives an area of 0.1. At standstill
    // the area has no finite value, and 1e10 stands for that.
    FreeStreamArea = Vt > 1e-14 && Rho > 1e-14 ? Out1.W / (Vt * Rho) : 1e10;
    return true;
  } catch (const std::exception&) {
    // An exception ends as a message and a false result, like the other failures. The block's name
    // is used when the inlet is linked to one, otherwise its own.
    CompMessageDlg("Error in calculation of " + (Block() ? Block()->CompIDstr() : IDstr()), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, HelpInletCalc);
    return false;
  }
}

// The entry statics come first because the capture ratio and A1total read In1.A. The totals are
// accumulated, so calling this twice in one pass would count the inlet twice.
bool TInlet::CalcEnd(TCalcMode Mode) {
  CalcInletFrontStatics(Mode, true); // informative: its result does not stop the pass
  CaptureRatio = In1.A > 1e-14 ? FreeStreamArea / In1.A : 0;
  if (!TGasiocompform::CalcEnd(Mode)) return false;
  RD = In1.W * Vta;
  if (TCalcContext* m = OwningModelForm) {
    m->RDtotal += RD;
    m->A0total += FreeStreamArea;
    m->A1total += In1.A;
    m->Wtotal += In1.W;
  }
  // The pressure ratio stays the recovery the calculation applied.
  const double recovery = PR;
  // PR is saved before this call and put back after it, so whatever the call leaves there does not
  // replace the recovery.
  SetFlow1Ratios();
  PR = recovery;
  return true;
}

// ---- stations, links, outputs ------------------------------------------------------------

bool TInlet::HasLink(TLinktype ALinkType) {
  // Reports the entry as present although nothing is linked upstream, so that the entry station is
  // handled like that of other components.
  return ALinkType == ltIn1 || TGasiocompform::HasLink(ALinkType);
}

bool TInlet::CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) {
  return ALinkType == ltIn1 || TGasiocompform::CheckLinkForOutput(ALinkType, aglp);
}

void TInlet::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  EnableDeclaredInputs();
  const TStaticSpecOption o = ExitStaticOption();
  // The field changes its quantity with the static option, so its unit type and label have to
  // change together with it.
  Ainletfront->SetParType(o == ssoMach ? ptRatio : o == ssoVelocity ? ptVelocity : ptArea);
  Ainletfront->EditLabel()->SetCaption(o == ssoMach       ? "Mach in"
                                       : o == ssoVelocity ? "V in"
                                                          : "A in");
  Aexit1->EditLabel()->SetCaption(o == ssoMach ? "Mach out" : o == ssoVelocity ? "V out" : "A out");
  RefreshAmbientInfo();
  UpdateMilStdOptionCaption();
}

void TInlet::UpdateMilStdOptionCaption() {
  std::string s = "MIL-E-5008B standard";
  if (std::fabs(1 - Val(RRdes)) > 1e-14) s += Format(", scaled to PRdes=%s", {RRdes->Text()});
  // Only the text of item 0 is replaced; its index, which selects the model, stays. A design RR of
  // 0.95 shows as "scaled to PRdes=0.95".
  ModelOpt->Items()->Put(0, s);
}

void TInlet::OutputDataTo(TOutputTarget T) {
  // The entry station is posted although no block is linked there.
  TZOLcomp* b = Block();
  TZOLcomp* savedIn = b ? b->Cin1 : nullptr;
  // Linking the block to itself makes the entry look connected while the base writes its outputs.
  if (b) b->Cin1 = b;
  TGasiocompform::OutputDataTo(T);
  // Restored before the early return below, so that the false link does not outlast the call.
  if (b) b->Cin1 = savedIn;
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = OutputParID(T);
  const std::string obj = CompName->Text();
  if (Omach->Checked())
    m->AddToOutput(this, T, obj, "Mach", InStatstr1, StationStaticValue(In1.Mach, In1), ptRatio,
                   us);
  if (Ov->Checked())
    m->AddToOutput(this, T, obj, "V", InStatstr1, StationStaticValue(In1.V, In1), ptVelocity, us);
  if (Oa->Checked())
    m->AddToOutput(this, T, obj, "A", InStatstr1, StationStaticValue(In1.A, In1), ptArea, us);
  if (Ord->Checked()) m->AddToOutput(this, T, OutputName(T, "RD", id), RD, ptForce, us);
  if (Omappars->Checked())
    m->AddToOutput(this, T, OutputName(T, "WCout", id), Out1.Wc, ptMassflow, us);
  if (Omapscalefact->Checked()) {
    m->AddToOutput(this, T, OutputName(T, "SFmach", RatioStr1), GetSFmach(), ptRatio, us);
    m->AddToOutput(this, T, OutputName(T, "SFRR", RatioStr1), GetSFRR(), ptRatio, us);
  }
  if (OA0->Checked()) m->AddToOutput(this, T, OutputName(T, "A0", id), FreeStreamArea, ptArea, us);
  if (OCaptureRatio->Checked())
    m->AddToOutput(this, T, OutputName(T, "CR", id), CaptureRatio, ptRatio, us);
}

// ---- the dialog -----------------------------------------------------------------------------

void TInlet::FormShow(TObject* Sender) {
  TGasiocompform::FormShow(Sender);
  // Has to come before InitializeControlStates, which copies the design conditions into the
  // information fields.
  if (auto* fc = const_cast<TFormFlyCon*>(FlyConOf(OwningModelForm))) fc->RefreshDesignCond();
  const std::string id = CompParID();
  // The parameter names have to match the posted ones: "WCout" plus the identifier is the name
  // under which OutputDataTo writes the exit corrected flow.
  Map1ControlFrame->InitializeMapControlFrame(
      this, Map.get(), {"Macha", "WCout" + id, "PR" + id, "", ""}, {"Mach", "WC", "RRec", "", ""},
      "Inlet map", {ptRatio, ptMassflow, ptRatio, ptNone, ptNone}, Minmapdes, Wcmapdes, false,
      true);
  InitializeControlStates();
}

void TInlet::OKbtnClick(TObject* Sender) {
  if (RRdes->HasChanged() && std::fabs(1 - Val(RRdes)) > 1e-14 && ModelOpt->ItemIndex() == 0) {
    const std::string msg = Format(
        "Note that with a design inlet RR / PR other than the MIL-E-5008B standard\r\nvalue of %s "
        "at design flight Mach number %s, the MIL-E-5008B\r\nstandard RR relation (option in "
        "General tab sheet) will be\r\nscaled to this value.\r\n\r\nClick Ok to accept or Cancel "
        "to go back.",
        {MILStdRR->Text(), Mach0des->Text()});
    if (MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel) {
      // Clearing the modal result keeps the dialog open, and the return skips the base handling
      // that accepts the input.
      SetModalResult(mrNone);
      return;
    }
  }
  TGasiocompform::OKbtnClick(Sender);
}

// ---- output choices shared with the flight conditions and the next component ------------

TControl* TInlet::FlightSpeedOutputGroup() const {
  const TFormFlyCon* fc = FlyConOf(OwningModelForm);
  return fc ? dynamic_cast<TControl*>(fc->FindComponent("SpeedGroupBox")) : nullptr;
}

// Null when there is no block, no exit link, or the linked form is not a gas-path component, so
// callers have to test the result.
TGasiocompform* TInlet::Downstream() const {
  TZOLcomp* b = Block();
  return b && b->Cout1 ? dynamic_cast<TGasiocompform*>(b->Cout1->Compform) : nullptr;
}

void TInlet::SetMapCurveOutput() {
  if (Omappars->Checked()) Owcin->SetChecked(true);
  // A tag of 100 means that the neighbouring component has locked this choice, so it stays
  // disabled even when the curve option here is off.
  Owcin->SetEnabled(!Omappars->Checked() && Owcin->Tag() != 100);
}

void TInlet::ReSetMapCurveOutput() {
  if (auto* fc = const_cast<TFormFlyCon*>(FlyConOf(OwningModelForm))) {
    fc->Omach->SetChecked(false);
    fc->Omach->SetEnabled(true);
  }
  if (TControl* g = FlightSpeedOutputGroup()) {
    g->SetHint(TempAmbientHint);
    g->SetShowHint(TempAmbientShowHint);
  }
  Owcin->SetChecked(false);
  Owcin->SetEnabled(true);
}

void TInlet::SetINOutputOptionsInLinkedComps() {
  TGasiocompform::SetINOutputOptionsInLinkedComps();
  const bool curve = Omappars->Checked();
  // The operating curve of the map needs the flight Mach number.
  if (auto* fc = const_cast<TFormFlyCon*>(FlyConOf(OwningModelForm))) {
    TControl* g = FlightSpeedOutputGroup();
    if (curve) {
      fc->Omach->SetChecked(true);
      fc->Omach->SetEnabled(false);
      if (g) {
        // The group's own hint is saved before it is overwritten, so that it can return when the
        // curve option is switched off.
        TempAmbientHint = g->Hint();
        TempAmbientShowHint = g->ShowHint();
        g->SetHint("Mach disabled by \"Oper.curve pars\" output option of the inlet!");
        g->SetShowHint(true);
      }
    } else {
      fc->Omach->SetEnabled(true);
      // The text tells whether the present hint is the one set above, so the two strings have to
      // stay identical. Another hint is left alone.
      if (g && g->Hint() == "Mach disabled by \"Oper.curve pars\" output option of the inlet!") {
        g->SetHint(TempAmbientHint);
        g->SetShowHint(TempAmbientShowHint);
      }
    }
  }
  if (TGasiocompform* d = Downstream()) {
    // Has to come before the lock below, because the tick is passed on only while the neighbour's
    // box is still enabled.
    if (Owcin->Checked() && d->Owcin->Enabled()) d->Owcin->SetChecked(true);
    d->Owcin->SetTag(curve ? 100 : 0);
    d->Owcin->SetEnabled(!curve);
  }
}

void TInlet::GetOutputOptionsFromLinkedComponents() {
  TGasiocompform::GetOutputOptionsFromLinkedComponents();
  // A choice already ticked here takes precedence over the one downstream.
  if (Owcin->Checked()) return;
  if (TGasiocompform* d = Downstream()) {
    Owcin->SetChecked(d->Owcin->Checked() && d->Owcin->Enabled());
    // A disabled box downstream is taken as locked, and the tag carries that over to
    // SetMapCurveOutput.
    Owcin->SetTag(d->Owcin->Enabled() ? 0 : 100);
  }
}

// ---- report lines ---------------------------------------------------------------------------

void TInlet::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  switch (ModelOpt->ItemIndex()) {
  case 0:
    Lines->Add("MIL standard Ram Recovery");
    break;
  case 1:
    TEditToLines(Lines, "User specified Ram Recovery", "RRuser", RRuser);
    break;
  case 2:
    Lines->Add("User specified design point Ram Recovery; off-design scaled with Wc²");
    break;
  default:
    Lines->Add(ModelOpt->Items()->Get(ModelOpt->ItemIndex()));
    break;
  }
  // The closing rule is written only for the standard list of four models; a list of another
  // length gets none.
  if (ModelOpt->Items()->Count() == 4) Lines->Add(RuleLine('-'));
}

void TInlet::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  // The static data is reported only while its input is enabled, with the wording following the
  // chosen quantity.
  if (Ainletfront->Enabled()) {
    const std::string unit = ParTypeUnits[ptArea][CompUnitSystem()];
    switch (ExitStaticOption()) {
    case ssoMach:
      TEditToLines(Lines, "inlet front Mach number", "Minlet front ", Ainletfront);
      TEditToLines(Lines, "inlet exit Mach number", "Minlet exit ", Aexit1);
      break;
    case ssoVelocity:
      TEditToLines(Lines, "inlet front flow velocity", "Vinlet front ", Ainletfront);
      TEditToLines(Lines, "inlet exit flow velocity", "Vinlet exit ", Aexit1);
      break;
    default:
      TEditToLines(Lines, "inlet front flow cross area", "Ainlet front " + unit, Ainletfront);
      TEditToLines(Lines, "inlet exit flow cross area", "Ainlet exit " + unit, Aexit1);
      break;
    }
  }
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsDesign);
}

void TInlet::MapDataToLines(TStrings* Lines) {
  // Leaves before the base call, so without the map option the report has no map lines at all.
  if (ModelOpt->ItemIndex() != 3) return;
  TGasiocompform::MapDataToLines(Lines);
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsMap);
}

void TInlet::StateErrorInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorInfoToLines(Lines);
  StateErrorTableToLines(Lines, {{"State 1", istate1, "Exit corrected mass flow"}});
}
