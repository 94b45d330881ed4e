// The heat exchanger base (see HeatExch.h).
#include "source/components/HeatExch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/engine/Dynamics.h"
#include "vcl/FormBuilder.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"

// Models a heat exchanger between two gas flows, from its input form to its results and report. A
// design pass turns the chosen specification into a heat flow, and CalcHeatFluxes compares that
// with the largest possible one to get the effectiveness, which later passes take from a fixed
// value or a scaled map. The design heat flow, map scale factors, design gas properties and film
// coefficients stay in members, so a design pass must run before other modes mean anything. An
// optional wall between the flows stores heat with a first-order lag. Solver state indices start
// at 1, and 0 means not registered.
ZOL_REGISTER_CLASS(THeatExchangerform, TGasioductform)

namespace {

constexpr double SingleMax = 3.4028234663852886e38;
// Help topic passed to the message box of CalcQdes; the other message boxes here that offer a Help
// button pass 0.
constexpr int32_t HelpQdes = 85702;

} // namespace

// The order of the items of QdesspecRGrpFld is part of the logic: CalcQdes, CalcEffdes,
// DesignSpecZero, the control states and the report switch on the index, 0 for heat flux, 1 for
// temperature change, 2 for exit temperature and 3 for effectiveness. Heat flux and temperature
// change accept negative values because their sign carries the direction of the heat flow.
const TInputDecl THeatExchangerform::Inputs[] = {
    {ZOL_INPUT(THeatExchangerform, InternalHsinkTSheet), .Label = "Internal heat sink",
     .Parent = "PageControl1"},
    {ZOL_INPUT(THeatExchangerform, EffNumFld), .Label = "Effectiveness", .ParType = ptRatio,
     .Tag = 22, .Parent = "General", .EnabledForOpts = 1u << 0, .Prop = "_Eff"},
    {ZOL_INPUT(THeatExchangerform, QdesspecRGrpFld), .Label = "Specify design HX operating point",
     .Tag = 4, .Parent = "Design",
     .Items =
         "Heat flux\n1st pass flow temp. change\n1st pass flow exit temperature\nEffectiveness"},
    {ZOL_INPUT(THeatExchangerform, Qdes), .Label = "Heat flux",
     .Hint = "Note: heat flux is positive if from flow 1 to flow 2", .ParType = ptQ, .Min = -1e18,
     .Max = 1e18, .Tag = 11, .Parent = "Design", .Prop = "__Qdes"},
    {ZOL_INPUT(THeatExchangerform, dTflow1des), .Label = "dT 1st pass", .ParType = ptTemp,
     .Min = -1e18, .Max = 1e18, .Tag = 11, .Parent = "Design", .Prop = "__dTflow1des"},
    {ZOL_INPUT(THeatExchangerform, Texit1des), .Label = "Texit 1st pass", .ParType = ptTemp,
     .Tag = 11, .Parent = "Design", .Prop = "__Texit1des"},
    {ZOL_INPUT(THeatExchangerform, EffdesNumFld), .Label = "Effectiveness",
     .IDText = "Effectiveness_des", .ParType = ptRatio, .Tag = 11, .Parent = "Design",
     .Prop = "__Effdes"},
    {ZOL_INPUT(THeatExchangerform, DPresetQdesCheckFld),
     .Label = "Reset Design Heat flux to value resulting \r\nfrom iteration for a given "
              "Effectiveness",
     .Parent = "Design"},
    {ZOL_INPUT(THeatExchangerform, WCpMapDes1),
     .Label = "Map design heat capacity rate (W.Cp) flow 1", .Default = 50, .Tag = 4,
     .Parent = "Design"},
    {ZOL_INPUT(THeatExchangerform, WCpMapDes2),
     .Label = "Map design heat capacity rate (W.Cp) flow 2", .Default = 50, .Tag = 4,
     .Parent = "Design"},
    {ZOL_INPUT(THeatExchangerform, HeatX_internal), .Label = "Internal heat sink active",
     .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, AeffhxFld), .Label = "Effective contact surface",
     .ParType = ptArea, .Default = 1, .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, FChxratiodesFld),
     .Label = "Design Film coefficient ratio (flow1/flow2)", .ParType = ptRatio, .Default = 1,
     .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, MhxwallFld), .Label = "Effective wall mass", .ParType = ptMass,
     .Default = 1, .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, CphxwallFld), .Label = "Specific heat component wall material",
     .ParType = ptCpS, .Default = 470, .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, DwallhxFld), .Label = "Effective wall thickness",
     .ParType = ptLength, .Default = 0.0004, .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, KhxwallFld), .Label = "Wall thermal conductivity", .Default = 50,
     .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {ZOL_INPUT(THeatExchangerform, TauFactorFld),
     .Label = "Avg. wall temperature time constant factor", .ParType = ptRatio, .Default = 1,
     .Tag = 4, .Parent = "InternalHsinkTSheet"},
    {.ID = "OHXGBox", .Kind = ikGroup, .Label = "Heat exchanger", .Parent = "OutpTSheet"},
    {ZOL_INPUT(THeatExchangerform, Oeff), .Label = "Effectiveness", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Oq), .Label = "Heat fluxes", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Odq), .Label = "Heat into wall", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, OTmatavg), .Label = "Avg. wall temperature",
     .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Otgaslnavg), .Label = "Log-mean gas temperatures",
     .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Ontu), .Label = "NTU", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Otau), .Label = "Wall time constant", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, OTwall), .Label = "Wall temperatures", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Ofc), .Label = "Film coefficients", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Oqstst), .Label = "Steady-state heat flux", .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Otmatstst), .Label = "Steady-state wall temperature",
     .Parent = "OHXGBox"},
    {ZOL_INPUT(THeatExchangerform, Owcp), .Label = "Heat capacity rates", .Parent = "OHXGBox"},
};
ZOL_DECLARED_INPUTS_OF(THeatExchangerform)

ZOL_DECLARED_PROPERTY_TABLE(
    THeatExchangerform, TGasioductform,
    DoubleProp("_dPrel2", &THeatExchangerform::GetdPrel2, &THeatExchangerform::SetdPrel2),
    DoubleProp("__dPrel2des", &THeatExchangerform::GetdPrel2des, &THeatExchangerform::SetdPrel2des),
    DoubleProp("_SFwcp1", &THeatExchangerform::GetSFwcp1, &THeatExchangerform::SetSFwcp1),
    DoubleProp("_SFwcp2", &THeatExchangerform::GetSFwcp2, &THeatExchangerform::SetSFwcp2),
    DoubleProp("_SFeffness", &THeatExchangerform::GetSFeffness, &THeatExchangerform::SetSFeffness))

// ---- properties ----------------------------------------------------------------------------

double THeatExchangerform::MapSF(int32_t Index) const {
  // Without a map a scale factor reads as 1, the neutral value for a multiplier, and SetMapSF
  // drops what is written to it.
  return Map ? Map->SF[Index] : 1.0;
}
void THeatExchangerform::SetMapSF(int32_t Index, double v) {
  if (Map) Map->SF[Index] = v;
}
double THeatExchangerform::GetdPrel2() const {
  return static_cast<double>(Dprel2->Value());
}
void THeatExchangerform::SetdPrel2(double v) {
  Dprel2->SetValue(v);
}
double THeatExchangerform::GetdPrel2des() const {
  return static_cast<double>(dprel2des->Value());
}
void THeatExchangerform::SetdPrel2des(double v) {
  dprel2des->SetValue(v);
}

// The cast is unchecked, so it holds only after FormCreate has put a TMap2in_1out in Map. Code
// that replaces Map must keep that type.
TMap2in_1out* THeatExchangerform::HXMap() const {
  return static_cast<TMap2in_1out*>(Map.get());
}

namespace {
// The heat-soak controls go, not their tab: it holds the volume dynamics,
// which heat exchangers use. Hidden, they switch the heat soak off in the
// calculation whatever a stored project ticked.
void HideOuterWallHeatSoak(THeatExchangerform& F) {
  for (TControl* c :
       std::initializer_list<TControl*>{F.HeatSoakActiveLabel, F.HeatSoakPanel1, F.HeatSoakPanel2})
    c->SetVisible(false);
}
} // namespace

// The ModelOpt items are added in the order the code relies on: index 0 is the fixed effectiveness
// and index 1 the map. The click handlers refresh the controls only while the form is visible;
// FormShow does a full refresh, so changes made before that are still picked up.
THeatExchangerform::THeatExchangerform(TComponent* AOwner) : TGasioductform(AOwner) {
  SetName("HeatExchangerform");
  SetCaption("HeatExchangerform");
  CompName->SetText("Heat Exchanger");
  ID->SetText("hx");
  // The model-option group is the component base's; descendants add items.
  for (const char* item : {"Fixed effectiveness", "Effectiveness map"})
    ModelOpt->Items()->Add(item);
  BuildInputs(DeclaredInputs());
  auto refresh = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    if (Visible()) InitializeControlStates();
  };
  QdesspecRGrpFld->OnClick = refresh;
  // Heat exchangers have their own wall between the flows: no outer-wall
  // heat soak and no heat-sink coupling.
  if (HeatSinkTSheet) HeatSinkTSheet->SetTabVisible(false);
  HideOuterWallHeatSoak(*this);
}

void THeatExchangerform::FormCreate(TObject* Sender) {
  // The base must run first: it frees its own map, and the effectiveness map made below then takes
  // the place that HXMap casts from.
  TGasioductform::FormCreate(Sender); // frees the base's map
  Two_gasflows = true;
  Map = std::make_unique<TMap2in_1out>(mtHX, this, std::vector<std::string>{"Effectiveness"}, "",
                                       "ZOL Heat Exchanger Effectiveness Map");
  Map->Description = "ZOL Heat Exchanger Effectiveness Map";
}

void THeatExchangerform::FormShow(TObject* Sender) {
  TGasioductform::FormShow(Sender);
  HideOuterWallHeatSoak(*this); // the base shows flow 2's panel for two flows
  // The frame gets its map and the two design rate fields before the control states are set,
  // because InitializeMapControls asks the frame whether those fields may be edited.
  Map1ControlFrame->InitializeMapControlFrame(
      this, Map.get(), {"WCp" + InStatstr1, "WCp" + InStatstr2, "E" + CompParID(), "", ""},
      {"WCp1", "WCp2", "Eff.", "", ""}, "HeatExch.map", {ptNone, ptNone, ptRatio, ptNone, ptNone},
      WCpMapDes1, WCpMapDes2, true, true);
  InitializeControlStates();
}

// The effectiveness map carries its Reynolds factor.
bool THeatExchangerform::UsesReynoldsIndex() {
  return true;
}

bool THeatExchangerform::UseStdMap() {
  return ModelOpt->ItemIndex() == 1;
}

void THeatExchangerform::InitializeControlStates() {
  // The base sets its states first, so that the settings below have the last word on any control
  // both of them touch.
  TGasioductform::InitializeControlStates();
  const int32_t des = QdesspecRGrpFld->ItemIndex();
  TNumFld* spec[] = {Qdes, dTflow1des, Texit1des, EffdesNumFld};
  for (int32_t i = 0; i < 4; ++i) {
    // With a specified effectiveness the heat flux is where the design
    // iteration starts.
    const bool used = i == des || (i == 0 && des == 3);
    // One specification field is open at a time, except with a specified effectiveness: for des 3
    // both EffdesNumFld (i = 3) and Qdes (i = 0) are enabled, the latter as the starting value.
    // For des 1 only dTflow1des is. Disabled fields still serve as displays, since the design
    // calculation writes its results into them.
    spec[i]->SetEnabled(used);
    spec[i]->SetTag2(used ? 0 : 1);
  }
  // The first item is renamed to match the role Qdes has just been given. The count test covers a
  // list that has no items yet.
  if (QdesspecRGrpFld->Items()->Count() > 0)
    QdesspecRGrpFld->Items()->SetStrings(0, des == 3 ? "Heat flux iteration start" : "Heat flux");
  DPresetQdesCheckFld->SetEnabled(des == 3);
  const bool wall = HeatX_internal->Checked();
  for (TNumFld* f :
       {AeffhxFld, FChxratiodesFld, MhxwallFld, CphxwallFld, DwallhxFld, KhxwallFld, TauFactorFld})
    f->SetEnabled(wall);
  MapTSheet->SetTabVisible(ModelOpt->ItemIndex() == 1);
  InitializeMapControls();
}

void THeatExchangerform::InitializeMapControls() {
  const bool map = ModelOpt->ItemIndex() > 0;
  Map1ControlFrame->EnableDisableMapControl(map);
  Map1ControlFrame->SetNoScalingOptionEnabled(map);
  Map1ControlFrame->SetInterpolationOptionEnabled(map);
  // The map design rates can be edited only if the map option is chosen and the frame's own
  // configuration allows it.
  const bool des = map && Map1ControlFrame->MapControlCfgTypeEnabled();
  WCpMapDes1->SetEnabled(des);
  WCpMapDes2->SetEnabled(des);
}

void THeatExchangerform::SetMapCurveOutput() {
  // The map's operating curve needs both capacity rates.
  if (!Omappars->Checked()) return;
  // The box is ticked and locked, so that the rates cannot be dropped from the output while the
  // operating curve needs them.
  Owcp->SetChecked(true);
  Owcp->SetEnabled(false);
}

void THeatExchangerform::ReSetMapCurveOutput() {
  // Unlocks the box and clears it. A tick the user had set before SetMapCurveOutput is not
  // restored.
  Owcp->SetChecked(false);
  Owcp->SetEnabled(true);
}

void THeatExchangerform::SetUnits() {
  TGasioductform::SetUnits();
  const bool imperial = CompUnitSystem() == usImperial;
  KhxwallFld->SetCustomUnitStr(imperial ? "[Btu/in R s]" : "[W/m K]");
  KhxwallFld->SetCustomScale(imperial ? 23076.4776089 : 1);
  KhxwallFld->SetCustomFormat(imperial ? "0.00##E+00" : "0.00");
  for (TNumFld* f : {WCpMapDes1, WCpMapDes2}) {
    f->SetCustomUnitStr(imperial ? "[Btu/R s]" : "[J/K s]");
    f->SetCustomScale(imperial ? 586.1422147477367 : 1);
    f->SetCustomFormat(imperial ? "0.00##E+00" : "0.00##");
  }
}

TColor THeatExchangerform::DefaultCompColor() {
  // TColor keeps blue in the high byte and red in the low one, so this is a light red.
  return static_cast<TColor>(0x8080FF);
}

// ---- the counter-flow relation -------------------------------------------------------------

double THeatExchangerform::CounterFlowNTU(double Eff, double Rc) {
  // Solves the counter-flow relation for NTU. With Eff 0.8 and Rc 0.5 the logarithm's argument is
  // -0.2 / -0.6 = 1/3, and 1.0986 / 0.5 gives an NTU of 2.197. The first two tests keep the ends
  // finite: no effectiveness needs no surface, and an effectiveness of 1 would need an infinite
  // one.
  if (Eff < 1e-14) return 0;
  if (Eff > 0.99999999999999) return SingleMax;
  // For equal capacity rates the general formula becomes 0/0, so its limit is used: Eff 0.8 gives
  // 0.8 / 0.2 = 4. CounterFlowEffectiveness has the matching branch, where NTU 4 gives back 4 / 5
  // = 0.8.
  if (std::fabs(Rc - 1) < 1e-14) return Eff / (1 - Eff);
  return -std::log((Eff - 1) / (Eff * Rc - 1)) / (1 - Rc);
}

double THeatExchangerform::CounterFlowEffectiveness(double NTU, double Rc) {
  if (std::fabs(Rc - 1) < 1e-14) return NTU / (1 + NTU);
  // The inverse of CounterFlowNTU: NTU 2.197 and Rc 0.5 give e = 1/3, and (2/3) / (5/6) = 0.8.
  const double e = std::exp(-NTU * (1 - Rc));
  return (1 - e) / (1 - Rc * e);
}

// ---- the design point ----------------------------------------------------------------------

bool THeatExchangerform::UpstreamDone(int32_t Flow) {
  // True only if the component feeding this flow exists and has already been calculated. A missing
  // block or connection counts as not done, which makes CalcQdes turn to flow 2.
  TZOLcomp* b = Block();
  if (!b) return false;
  TZOLcomp* up = Flow == 2 ? b->Cin2 : b->Cin1;
  return up && up->Compform && up->Compform->Calculated;
}

void THeatExchangerform::CalcQdes_for_specified_Eff() {
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  // A specified effectiveness of zero means no heat flow, so past the design mode the result is
  // set to zero directly, whatever the iteration left behind.
  if (m->CalcMode > cmDesign && std::fabs(Val(EffdesNumFld)) < 1e-14) {
    Qdescalc = 0;
    return;
  }
  const TDPiterationState s = m->DPiterationState();
  // During the design iteration the solver's state is a multiplier on Qdesinit: a state of 1.05
  // with Qdesinit 1e6 W gives 1.05e6 W. Outside it Qdescalc is left alone and keeps its last
  // value.
  if (iEffdesstate >= 1 && (s == dpFirstIterCalc || s == dpIterating))
    Qdescalc = m->StateVector()[iEffdesstate] * Qdesinit;
}

bool THeatExchangerform::CalcQdes() {
  try {
    // The specification applies to the flow whose inlet is already known: flow 1 if its upstream
    // component is done, otherwise flow 2. The sign s makes Qdescalc positive for heat going from
    // flow 1 to flow 2 in both cases. Cooling flow 1 by 100 K at 10 kg/s and about 1000 J/(kg K)
    // gives -1 * -1e5 * 10 = 1e6 W, and so does heating flow 2 by 100 K.
    const bool first1 = UpstreamDone(1);
    const TGasconditions& G = first1 ? In1 : In2;
    const double s = first1 ? -1 : 1;
    Qdesinit = Val(Qdes);
    // Qdesinit scales the solver states and SetStateFromData divides by it, so it must not stay
    // zero. Without an entered heat flux it is guessed from the design mass flow, 2 kg/s giving
    // 1e6 W, first with flow 1 and then with flow 2, and ends at 1000 if both are zero.
    if (std::fabs(Qdesinit) < 1e-14) Qdesinit = 500000 * In1des.W;
    if (std::fabs(Qdesinit) < 1e-14) Qdesinit = 500000 * In2des.W;
    if (std::fabs(Qdesinit) < 1e-14) Qdesinit = 1000;
    const int32_t opt = QdesspecRGrpFld->ItemIndex();
    const std::string& loc = PassIDstr();
    switch (opt) {
    case 1: {
      // The first T is only an estimate, from which the exit enthalpy follows. GetT then solves
      // the temperature back from that enthalpy, and the solved value is what the exit temperature
      // field shows.
      double T = G.Tt + Val(dTflow1des);
      const double H = GetH(G.Composition, T);
      Qdescalc = s * (H - G.H) * G.W;
      if (!GetT(G.Composition, T, loc, {.H = H, .Acc = Acrcy()})) return false;
      Texit1des->SetValue(T);
      break;
    }
    case 2: {
      const double H = GetH(G.Composition, Val(Texit1des));
      Qdescalc = s * (H - G.H) * G.W;
      dTflow1des->SetValue(Val(Texit1des) - G.Tt);
      break;
    }
    default: {
      if (opt == 3)
        CalcQdes_for_specified_Eff();
      else
        Qdescalc = Val(Qdes);
      // The heat flow per unit of mass flow is undefined without flow, so the exit is shown equal
      // to the inlet instead of dividing by W.
      if (std::fabs(G.W) <= 1e-14) {
        dTflow1des->SetValue(0);
        Texit1des->SetValue(G.Tt);
      } else {
        double T = G.Tt;
        if (!GetT(G.Composition, T, loc, {.H = G.H + s * Qdescalc / G.W, .Acc = Acrcy()}))
          return false;
        dTflow1des->SetValue(T - G.Tt);
        Texit1des->SetValue(T);
      }
      break;
    }
    }
    // The design heat flux field scales the design point's state: it takes
    // the iterated heat flow only once that iteration has ended.
    bool iterating = false;
    if (TCalcContext* m = OwningModelForm) {
      const TDPiterationState st = m->DPiterationState();
      iterating = st == dpFirstIterCalc || st == dpIterating;
    }
    if (opt != 3 || (DPresetQdesCheckFld->Checked() && !iterating)) Qdes->SetValue(Qdescalc);
    return true;
  } catch (const EAbort&) {
    // An abort has to reach the caller as it is. Caught by the handler below, it would turn into
    // an error message and an ordinary failure.
    throw;
  } catch (const Exception&) {
    CompMessageDlg("Error calculating heat exchanger heat flow rate in\r" + CompIDText(), mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, HelpQdes);
    return false;
  }
}

bool THeatExchangerform::DesignHeatFlowPossible() {
  // CalcEffdes divides by the maximum heat flow, so both causes of a zero there are reported
  // first. WCpmin and Qhxmaxstst must be current, which CalcHeatFluxes ensures by setting them
  // before it calls CalcEff.
  if (WCpmin < 1e-14) {
    CompMessageDlg("Heat exchanger design point W and W*Cp cannot be 0 in\r\n" + CompIDText(),
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
    return false;
  }
  // Equal inlet temperatures leave no heat to exchange.
  if (std::fabs(Qhxmaxstst) < 1e-14) {
    CompMessageDlg("Heat exchanger design point max Q (~WCpmin*(In1.Tt-In2.Tt) cannot be 0 in\r\n" +
                       CompIDText(),
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
    return false;
  }
  return true;
}

bool THeatExchangerform::CalcEffdes() {
  if (!DesignHeatFlowPossible()) return false;
  // Both heat flows carry a sign, positive from flow 1 to flow 2, so a specification in the
  // direction the inlet temperatures allow gives a positive effectiveness: 0.6e6 W out of 1e6 W
  // gives 0.6.
  EffDes = Qdescalc / Qhxmaxstst;
  if (QdesspecRGrpFld->ItemIndex() == 3) {
    TCalcContext* m = OwningModelForm;
    if (m && iEffdeserror >= 1) {
      const TDPiterationState s = m->DPiterationState();
      if (s == dpFirstIterCalc || s == dpIterating) {
        const double spec = Val(EffdesNumFld);
        // The solver drives this to zero by moving the design heat flow. The error is relative,
        // (0.6 - 0.8) / 0.8 = -0.25 for a specified 0.8, and turns absolute when the specified
        // value is practically zero, where the division would fail.
        m->ErrorVector()[iEffdeserror] = spec < 1e-14 ? EffDes - spec : (EffDes - spec) / spec;
      }
    }
    // With a specified effectiveness the pass ends here, before the limit of 1 is checked, so an
    // iteration step that overshoots it does not stop the calculation.
    return true;
  }
  // For the other specifications the effectiveness is a result: it is shown in the field, and a
  // value above 1 is rejected because it asks for more heat than the inlet temperatures can drive.
  EffdesNumFld->SetValue(EffDes);
  if (EffDes > 1.00000000000001) {
    CompMessageDlg(
        "Conflicting data for design heat flux Q, effectiveness and/or coolant W and Cp,\r\nhot "
        "entry temperature (i.e. turbine entry temperature (TIT)/fuel flow)\r\n(Eff cannot be "
        ">1; reduce Q or increase design coolant Cp and W, or fuel flow/TIT) in\r\n" +
            CompIDText(),
        mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
    return false;
  }
  return true;
}

bool THeatExchangerform::CalcEff(TCalcMode aMode) {
  if (aMode == cmDesign && !CalcEffdes()) return false;
  const int32_t opt = ModelOpt->ItemIndex();
  // With a specified effectiveness the pass uses the specified value, not the EffDes just
  // calculated. The two meet only when the iteration on the heat flow has converged.
  const double design = QdesspecRGrpFld->ItemIndex() == 3 ? Val(EffdesNumFld) : EffDes;
  if (opt == 0) {
    if (aMode != cmDesign) {
      Eff = Val(EffNumFld);
    } else {
      Eff = design;
      // Carries the design value over to the fixed effectiveness field, from which the other modes
      // read it.
      if (AutoResetToDesign()) EffNumFld->SetValue(Eff);
    }
    return true;
  }
  if (opt != 1) return true;

  // The effectiveness map over both capacity rates, scaled onto the design
  // point's rates and effectiveness.
  TMap2in_1out* map = HXMap();
  const bool need = OwningModelForm && OwningModelForm->NeedODmaps();
  if (aMode != cmDesign) {
    // Turns the actual rates into map coordinates with the factors set at the design point: with a
    // factor of 201, a rate of 8040 J/(K s) is looked up at 40.
    WCp1map = WCp1 / map->SF[iSFwcp1];
    WCp2map = WCp2 / map->SF[iSFwcp2];
  } else {
    // The map design rates are divisors for the scale factors, so they must be above zero, but
    // only if the map is going to be used.
    if (need && !(Val(WCpMapDes1) > 0 && Val(WCpMapDes2) > 0)) {
      CompMessageDlg("Map design heat capacity rates (W.Cp) must be larger than 0 in\r\n" +
                         CompIDText(),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // The factors place the design point at the chosen map rates: 10050 J/(K s) against a map rate
    // of 50 gives 201. The map is then read at exactly those rates, which is why WCp1map and
    // WCp2map come straight from the fields.
    map->SF[iSFwcp1] = need ? WCp1 / Val(WCpMapDes1) : 1;
    map->SF[iSFwcp2] = need ? WCp2 / Val(WCpMapDes2) : 1;
    WCp1map = Val(WCpMapDes1);
    WCp2map = Val(WCpMapDes2);
  }
  if (need && !map->Out1(WCp1map, WCp2map, CompIDText(), EffMap)) return false;
  if (aMode != cmDesign) {
    map->CheckandAbortIfNotLoadedandScaled();
    // The map value is scaled to the design effectiveness and then corrected for Reynolds effects,
    // using the mean of the two inlet indices because the map has one factor for both flows.
    Eff = map->SF[iSFeffness] * map->ReynoldsFactor((In1.RNIrel + In2.RNIrel) / 2) * EffMap;
    return true;
  }
  Eff = design;
  if (need) {
    if (!(EffMap > 0)) {
      CompMessageDlg("Effectiveness map gives no effectiveness at the design point in\r\n" +
                         CompIDText(),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // Makes the map return the design effectiveness at the design point: 0.8 against a map reading
    // of 0.64 gives a factor of 1.25. MapScaled is set only once this factor exists.
    map->SF[iSFeffness] = Eff / EffMap;
    map->MapScaled = true;
  } else {
    map->SF[iSFeffness] = 1;
    map->MapScaled = false;
  }
  return true;
}

bool THeatExchangerform::DesignSpecZero() {
  // Tells CalcHeatFluxes that no design film coefficients can be derived, since without heat flow
  // there is no overall coefficient to split. An exit temperature is an absolute value, so zero
  // has no such meaning there and option 2 falls to the default.
  switch (QdesspecRGrpFld->ItemIndex()) {
  case 0:
    return std::fabs(Val(Qdes)) < 1e-14;
  case 1:
    return std::fabs(Val(dTflow1des)) < 1e-14;
  case 3:
    return std::fabs(Val(EffdesNumFld)) < 1e-14;
  default:
    return false;
  }
}

// ---- heat fluxes ---------------------------------------------------------------------------

bool THeatExchangerform::CalcHeatFluxes(TCalcMode aMode, bool HeatSinkEffect, double Aeff,
                                        double FCratiodes, double Mwall, double Cpwall,
                                        double Dwall, double Kwall, double Ftau) {
  // The order matters: the capacity rates and the maximum heat flow feed CalcEff, whose
  // effectiveness gives the steady heat flow, from which the mean temperatures, film coefficients,
  // wall temperatures and finally the stored heat follow. The exits must hold values on entry, as
  // they are read for the mean temperatures and, with the heat sink active, corrected in place.
  const std::string& loc = PassIDstr();
  const double acc = Acrcy();
  WCp1 = In1.W * In1.Cp;
  WCp2 = In2.W * In2.Cp;
  WCpmin = std::min(WCp1, WCp2);
  WCpmax = std::max(WCp1, WCp2);
  Qhxmaxstst = MaxHeatFlow();
  // The ratio lies between 0 and 1 for positive rates. Without any capacity it is set to 0 instead
  // of dividing by zero.
  Rc = WCpmax > 0 ? WCpmin / WCpmax : 0;
  if (!CalcEff(aMode)) return false;
  Qstst = Eff * Qhxmaxstst;

  // One pass: a second would take the wall's heat from the exits again.
  const double Tp1 = Out1.Tt, Tp2 = Out2.Tt;
  NTUhxsink = CounterFlowNTU(Eff, Rc);
  double UA = 0, dTlm = 0;
  if (Eff > 0.99999999999999) {
    UA = SingleMax;
  } else if (Eff >= 1e-14) {
    // UA is the surface times the overall coefficient, and Qstst / UA is the mean temperature
    // difference that drives the heat flow. With an effectiveness near 0 or 1 that difference
    // stays 0.
    UA = NTUhxsink * WCpmin;
    dTlm = UA >= 1e-14 ? Qstst / UA : 0;
  }
  const double Ta1 = (In1.Tt + Tp1) / 2, Ta2 = (In2.Tt + Tp2) / 2;
  const double d1 = In1.Tt - Tp1, d2 = Tp2 - In2.Tt;
  // Shifts the arithmetic means so that they differ by the log-mean difference, sharing the shift
  // by each flow's temperature change. With flow 1 going from 800 to 600 K and flow 2 from 400 to
  // 500 K, the means are 700 and 450 and dTlm is 246.6, so g is -3.4. Flow 1 takes 200/300 of it
  // and flow 2 100/300, giving about 697.7 and 451.1.
  const double g = dTlm - (Ta1 - Ta2), e = std::fabs(d1 + d2);
  Tgaslnavg1 = e > 1e-14 ? Ta1 + d1 * g / e : Ta1;
  Tgaslnavg2 = e > 1e-14 ? Ta2 - g * d2 / e : Ta2;
  // A flow's mean temperature lies between its inlet and exit ones: held
  // there as a bound of the physics. The log-mean split above passes an end
  // in passes whose exits are not yet those of this heat flow (dTlm is from
  // the effectiveness, not from the four temperatures) and where the flows'
  // temperatures hardly change (it divides by their sum); the held value
  // sets the wall temperatures and film coefficients of the heat soak only.
  Tgaslnavg1 = std::clamp(Tgaslnavg1, std::min(In1.Tt, Tp1), std::max(In1.Tt, Tp1));
  Tgaslnavg2 = std::clamp(Tgaslnavg2, std::min(In2.Tt, Tp2), std::max(In2.Tt, Tp2));

  if (aMode == cmDesign) {
    if (DesignSpecZero() || !HeatSinkEffect) {
      // Zero coefficients mark that there is no film model, and the wall temperatures below then
      // fall back on the gas temperatures.
      FChxdes1 = FChxdes2 = 0;
    } else {
      Uhxsink = UA / Aeff;
      // What remains of the total resistance 1/U after the wall's own share is that of the two
      // films. If nothing is left, the wall alone already resists more than the effectiveness
      // allows, and no film coefficients can satisfy the data.
      const double I = 1 / Uhxsink - Dwall / Kwall;
      if (I < 1e-14) {
        CompMessageDlg("Conflicting data for heat exchanger effectiveness, material thickness, "
                       "effective area\r\nand/or conductivity K for heat sink (soakage) effect "
                       "calculation in\r\n" +
                           CompIDText() + "\r\n" +
                           "Reduce material thickness or increase effective area or "
                           "conductivity K",
                       mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
        return false;
      }
      FChxdes2 = (1 / FCratiodes + 1) / I;
      FChxdes1 = FCratiodes * FChxdes2;
    }
    Cpgasdes1 = GetCp(In1.Composition, Tgaslnavg1);
    Cpgasdes2 = GetCp(In2.Composition, Tgaslnavg2);
    FChx1 = FChxdes1;
    FChx2 = FChxdes2;
  } else {
    // Away from the design point the film coefficients follow the changes in specific heat and
    // mass flow relative to design. Without a usable design flow or specific heat the design
    // coefficient is kept, which also avoids dividing by zero.
    FChx1 = In1des.W > 0 && Cpgasdes1 > 0
                ? HXFilmCoefficient(FChxdes1, GetCp(In1.Composition, Tgaslnavg1) / Cpgasdes1,
                                    In1.W / In1des.W)
                : FChxdes1;
    FChx2 = In2des.W > 0 && Cpgasdes2 > 0
                ? HXFilmCoefficient(FChxdes2, GetCp(In2.Composition, Tgaslnavg2) / Cpgasdes2,
                                    In2.W / In2des.W)
                : FChxdes2;
  }
  // Each wall side differs from its gas by the film's temperature drop. Without a film coefficient
  // a side takes the other flow's temperature, so with both missing the average is the mean of the
  // two gas temperatures.
  Tw1stst = FChx1 >= 1e-14 ? Tgaslnavg1 - Qstst / FChx1 / Aeff : Tgaslnavg2;
  Tw2stst = FChx2 >= 1e-14 ? Qstst / FChx2 / Aeff + Tgaslnavg2 : Tgaslnavg1;
  Tmathxavg_stst = (Tw1stst + Tw2stst) / 2;

  // Without heat storage what flow 1 gives up is exactly what flow 2 receives, so Q1 + Q2 is zero
  // and the exits are left untouched.
  if (!HeatSinkEffect || Eff >= 0.99999999999999) {
    Tauhxsink = 0;
    Tmathxavg = Tmathxavg_stst;
    Q1 = -Qstst;
    Q2 = Qstst;
    return true;
  }
  // Wall heat capacity over wall conductance. With 1 kg, 470 J/(kg K), 1 m2, 50 W/(m K), 0.0004 m
  // and a factor of 1, this is 470 / (200 / 0.0002) = 0.00047 s.
  Tauhxsink = Ftau * Cpwall * Mwall / (Aeff * 4 * Kwall / (Dwall / 2));
  TModelDynamics* d = ModelDynamics();
  TFirstOrder* lag = d ? d->TransFunction<TFirstOrder>(HXinternalHeatSinkTFnr) : nullptr;
  const double dt = OwningModelForm ? OwningModelForm->dt : 0.0;
  // The lag keeps the wall's temperature history between passes. Without model dynamics there is
  // no lag, the wall sits at its steady temperature and Qsoak comes out as 0.
  Tmathxavg = lag ? lag->Ffirstorder(aMode, dt, Tauhxsink, Tmathxavg_stst) : Tmathxavg_stst;
  double Qsoak = 0;
  if (Tauhxsink >= 1e-14) {
    const double J = Mwall * Cpwall * Ftau / Tauhxsink;
    // Positive while the wall is colder than its steady temperature and takes up heat. The divisor
    // allows for the gas temperatures giving way: with J = 1e6 W/K, both rates 1e4 W/K and 10 K
    // difference, it is 25 + 1 + 25 = 51, so about 1.96e5 W instead of 1e7 W.
    Qsoak = (Tmathxavg_stst - Tmathxavg) * J / (J / 4 / WCp1 + 1 + J / 4 / WCp2);
    const bool reverse = Qstst - Qsoak / 2 <= 0;
    // Takes half of the wall's heat from one exit and solves its temperature again. An exit may
    // not pass the other flow's inlet temperature: with heat going from flow 1 to flow 2, Out1
    // stays at or above In2 and Out2 at or below In1, and both bounds turn round when the heat
    // flow reverses. A capped exit gets the enthalpy that belongs to the limit.
    auto settle = [&](TGasconditions& O, double Tlimit, bool above) {
      O.H -= Qsoak / 2 / O.W;
      if (!GetT(O.Composition, O.Tt, loc, {.H = O.H, .Acc = acc})) return false;
      if (above ? O.Tt > Tlimit : O.Tt < Tlimit) {
        O.Tt = Tlimit;
        O.H = GetH(O.Composition, O.Tt);
        if (!GetT(O.Composition, O.Tt, loc, {.H = O.H, .Acc = acc})) return false;
      }
      return true;
    };
    if (!settle(Out1, In2.Tt, reverse)) return false;
    if (!settle(Out2, In1.Tt, !reverse)) return false;
  }
  // Both fluxes count heat received by the flow. With Qstst 1e6 W and Qsoak 2e4 W they are -1.01e6
  // and 0.99e6 W, and their sum is -Qsoak, so it is negative while the wall warms up.
  Q1 = -Qstst - Qsoak / 2;
  Q2 = Qstst - Qsoak / 2;
  return true;
}

double THeatExchangerform::MaxHeatFlow() {
  // The flow with the smaller capacity rate sets the limit, as it is the one that can reach the
  // other's inlet temperature. Enthalpies are used instead of a constant specific heat, and the
  // result is negative when flow 2 enters hotter. At 10 kg/s, about 1000 J/(kg K) and inlets of
  // 800 and 400 K the limit is about 4e6 W.
  if (WCp2 > WCp1) return (GetH(In1.Composition, In1.Tt) - GetH(In1.Composition, In2.Tt)) * In1.W;
  return (GetH(In2.Composition, In1.Tt) - GetH(In2.Composition, In2.Tt)) * In2.W;
}

// ---- the calculation ---------------------------------------------------------------------

bool THeatExchangerform::CalcInit() {
  if (!TGasioductform::CalcInit()) return false;
  if (HeatX_internal->Checked()) {
    // These three are divisors in the wall calculation. The negated comparison also rejects a
    // value that is not a number.
    if (!(Val(KhxwallFld) > 0) || !(Val(DwallhxFld) > 0) || !(Val(AeffhxFld) > 0)) {
      CompMessageDlg("Wall thermal conductivity, wall thickness and effective contact surface "
                     "of the internal heat sink must be above 0 in\r\n" +
                         CompIDText(),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    if (TModelDynamics* d = ModelDynamics())
      HXinternalHeatSinkTFnr = d->AddTransFunction(std::make_unique<TFirstOrder>());
  }
  // Cleared until CalcQdes sets it in the design pass; SetStateFromData skips its division while
  // it is zero.
  Qdesinit = 0;
  return true;
}

bool THeatExchangerform::CalcNewStateStart(TCalcMode CalcMode) {
  // A new design start forgets the registered error, which lets DefineStatesAndErrorsDP add the
  // pair again, since it registers only while this index is 0.
  if (CalcMode == cmDesign) iEffdeserror = 0;
  return TGasioductform::CalcNewStateStart(CalcMode);
}

bool THeatExchangerform::DefineStatesAndErrorsDP(TCalcMode Mode) {
  if (!TGasioductform::DefineStatesAndErrorsDP(Mode)) return false;
  // With the design effectiveness specified, the design heat flow is the
  // design point's state (registered once: a recuperator is listed twice).
  TCalcContext* m = OwningModelForm;
  if (m && iEffdeserror == 0 && QdesspecRGrpFld->ItemIndex() == 3) {
    m->AddState(iEffdesstate, ShortIDstr(), "Q design");
    m->AddError(iEffdeserror, ShortIDstr(), "Effdes spec-calc");
  }
  return true;
}

void THeatExchangerform::ResetComp() {
  // Zero marks these indices as unregistered, so that nothing reads the solver's vectors through
  // an index from an earlier setup.
  istate1 = ierror1 = iEffdesstate = iEffdeserror = 0;
  TGasioductform::ResetComp();
}

void THeatExchangerform::AddQ1StateAndError() {
  // The solver needs as many errors as states, so the two are added as a pair.
  if (TCalcContext* m = OwningModelForm) {
    m->AddState(istate1, ShortIDstr(), "Q1");
    m->AddError(ierror1, ShortIDstr(), "Q1-Qstate1");
  }
}

bool THeatExchangerform::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasioductform::DefineStatesAndErrors(Mode)) return false;
  AddQ1StateAndError();
  return true;
}

bool THeatExchangerform::SetStateFromData() {
  if (!TGasioductform::SetStateFromData()) return false;
  // The inverse of the formula in Calc: Qstate1 of -1.1e6 W with Qdescalc and Qdesinit at 1e6 W
  // gives 1 + 0.1 = 1.1. Change the two together.
  if (istate1 >= 1 && OwningModelForm && std::fabs(Qdesinit) > 1e-14)
    OwningModelForm->StateVector()[istate1] = 1 - (Qstate1 + Qdescalc) / Qdesinit;
  return true;
}

bool THeatExchangerform::Calc(TCalcMode Mode) {
  if (!TGasioductform::Calc(Mode)) return false;
  // The design heat flow is specified once per design pass, at the first
  // visit.
  if (Mode == cmDesign && !SecondVisit() && !CalcQdes()) return false;
  TCalcContext* m = OwningModelForm;
  // Qstate1 has the sign of Q1, negative when flow 1 gives off heat. At design it is the specified
  // heat flow itself. Otherwise the state shifts it by a share of Qdesinit, so a state of 1 means
  // the design heat flow and 1.1 adds a tenth of Qdesinit.
  if (Mode == cmDesign || istate1 < 1 || !m)
    Qstate1 = -Qdescalc;
  else
    Qstate1 = -Qdescalc - (m->StateVector()[istate1] - 1) * Qdesinit;
  return true;
}

void THeatExchangerform::AfterLoad() {
  // The base goes first so that the switches below act on the loaded values and are not
  // overwritten by them.
  TGasioductform::AfterLoad();
  // The calculation takes neither from a heat exchanger (their controls are
  // hidden), so switching them off changes no result of a stored project.
  HeatSinkFlow1EnabledCheckFld->SetChecked(false);
  HeatSinkFlow2EnabledCheckFld->SetChecked(false);
  HeatX->SetChecked(false);
  HeatX_2->SetChecked(false);
}

// ---- outputs and report --------------------------------------------------------------------

void THeatExchangerform::OutputDataTo(TOutputTarget T) {
  TGasioductform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  if (Oeff->Checked()) m->AddToOutput(this, T, "Eff" + id, Eff, ptFraction, us);
  if (Oqstst->Checked()) m->AddToOutput(this, T, "Qstst" + id, Qstst, ptQ, us);
  if (Oq->Checked()) {
    m->AddToOutput(this, T, "Qhx1" + id, Q1, ptQ, us);
    m->AddToOutput(this, T, "Qhx2" + id, Q2, ptQ, us);
  }
  // The sum of the two fluxes is the heat exchanged with the wall, zero when the internal heat
  // sink is off.
  if (Odq->Checked()) m->AddToOutput(this, T, "dQhxsink" + id, Q1 + Q2, ptQ, us);
  if (Ontu->Checked()) m->AddToOutput(this, T, "NTUhx" + id, NTUhxsink, ptCount, us);
  if (Owcp->Checked()) {
    // Heat capacity rates have no unit type of their own: their unit text
    // and the Imperial factor (W/K to Btu/(R s)) go with the values.
    const bool imperial = us == usImperial;
    const double f = imperial ? 0.00170607122723 : 1;
    const std::string unit = imperial ? "[Btu/R s]" : "[J/s K]";
    m->AddToOutput(this, T, "WCp1" + id, WCp1 * f, "0.00", unit);
    m->AddToOutput(this, T, "WCp2" + id, WCp2 * f, "0.00", unit);
  }
  if (Otau->Checked()) m->AddToOutput(this, T, "Tauhxmat" + id, Tauhxsink, ptRatio, us);
  if (OTwall->Checked()) {
    m->AddToOutput(this, T, "Tw1stst" + id, Tw1stst, ptTemp, us);
    m->AddToOutput(this, T, "Tw2stst" + id, Tw2stst, ptTemp, us);
  }
  if (OTmatavg->Checked()) m->AddToOutput(this, T, "Tmatavg" + id, Tmathxavg, ptTemp, us);
  if (Otmatstst->Checked())
    m->AddToOutput(this, T, "Tmatavg_stst" + id, Tmathxavg_stst, ptTemp, us);
  if (Otgaslnavg->Checked()) {
    m->AddToOutput(this, T, "Tgaslnavg1" + id, Tgaslnavg1, ptTemp, us);
    m->AddToOutput(this, T, "Tgaslnavg2" + id, Tgaslnavg2, ptTemp, us);
  }
  if (Ofc->Checked()) {
    m->AddToOutput(this, T, "FChx1" + id, FChx1, ptNone, us);
    m->AddToOutput(this, T, "FChx2" + id, FChx2, ptNone, us);
  }
}

void THeatExchangerform::GeneralDataToLines(TStrings* Lines) {
  TGasioductform::GeneralDataToLines(Lines);
  Lines->Add(" ");
  Lines->Add("Heat exchanger data:");
  Lines->Add(RuleLine('-'));
  Lines->Add("Off-design effectiveness:");
  if (ModelOpt->ItemIndex() == 0)
    TEditToLines(Lines, "Fixed off-design effectiveness", "Eff", EffNumFld);
  else if (ModelOpt->ItemIndex() == 1)
    Lines->Add("Effectiveness map");
}

void THeatExchangerform::DesignDataToLines(TStrings* Lines) {
  TGasioductform::DesignDataToLines(Lines);
  // Prints only the quantity the user specified, because CalcQdes and CalcEffdes overwrite the
  // other fields with results.
  switch (QdesspecRGrpFld->ItemIndex()) {
  case 0:
    TEditToLines(Lines, "Design heat flux", "Qdes", Qdes);
    break;
  case 1:
    TEditToLines(Lines, "Design 1st pass flow temp. change", "dTflow1des", dTflow1des);
    break;
  case 2:
    TEditToLines(Lines, "Design 1st pass flow exit temp.", "Texit1des", Texit1des);
    break;
  default:
    break;
  }
}

void THeatExchangerform::MapDataToLines(TStrings* Lines) {
  TGasioductform::MapDataToLines(Lines);
  // The tab is visible only with the map option, so its visibility decides whether the map design
  // rates are reported.
  if (!MapTSheet->TabVisible()) return;
  TEditToLines(Lines, WCpMapDes1->Caption(), "WCpmapdes1", WCpMapDes1);
  TEditToLines(Lines, WCpMapDes2->Caption(), "WCpmapdes2", WCpMapDes2);
}

void THeatExchangerform::StateErrorDPInfoToLines(TStrings* Lines) {
  TGasioductform::StateErrorDPInfoToLines(Lines);
  // The pair exists only with a specified design effectiveness and once it has been registered;
  // before that the indices are 0 and point to nothing.
  if (QdesspecRGrpFld->ItemIndex() != 3 || iEffdeserror < 1) return;
  StateErrorTableToLines(Lines, {{"State 1", iEffdesstate, "Q design"},
                                 {"Error 1", iEffdeserror, "Effdes specified - calculated"}});
}

void THeatExchangerform::FormDataToLines(TStrings* Lines) {
  TGasioductform::FormDataToLines(Lines);
  // The wall data has no influence while the internal heat sink is off, so it is left out of the
  // report.
  if (!HeatX_internal->Checked()) return;
  Lines->Add(" ");
  Lines->Add("Internal in-between wall heat sink data:");
  Lines->Add(RuleLine('-'));
  TEditToLines(Lines, "Effective contact surface", "Aeff", AeffhxFld);
  TEditToLines(Lines, "Design Film coefficient ratio (flow1/flow2)", "FCratio", FChxratiodesFld);
  TEditToLines(Lines, "Effective wall mass", "Mwall", MhxwallFld);
  TEditToLines(Lines, "Specific heat component wall material", "Cpwall", CphxwallFld);
  TEditToLines(Lines, "Effective wall thickness", "Dwall", DwallhxFld);
  TEditToLines(Lines, "Wall thermal conductivity", "Kwall", KhxwallFld);
  TEditToLines(Lines, "Avg. wall temperature time constant factor", "Ftau", TauFactorFld);
}
