// The propeller (see Propeller.h).
#include "source/components/Propeller.h"

#include <cmath>
#include <numbers>

#include "source/components/Inlet.h"
#include "source/components/PropellerCalc.h"
#include "source/controls/CtrlForm.h"
#include "source/engine/CalcContext.h"
#include "source/engine/Dynamics.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "vcl/FormBuilder.h"

// Computes propeller thrust, efficiency and shaft power, either from a scaled map or from an ideal
// propeller with a prescribed efficiency. With a map, Calc goes from shaft speed and flight speed
// to the advance ratio, reads the map and adds the power to the shaft. Without one, Calc stops
// after the advance ratio, and CalcModelGlobalParameterSums turns the power left over on the shaft
// into thrust. A design run must come first, because it sets the gear ratio and the scale factors
// that off-design runs use.
ZOL_REGISTER_CLASS(TPropellerForm, TTurbcompform)

namespace {
// The propeller map's scale-factor indexes.
constexpr int32_t iSFppangle = 2, iSFj = 3, iSFeta = 4, iSFcpw = 5;
} // namespace

// The order of the propeller type items fixes the numbers that PropType returns: 0 for prescribed
// efficiency, 1 for a map with fixed pitch, 2 for a map with pitch control. Code throughout the
// class tests these numbers.
const TInputDecl TPropellerForm::Inputs[] = {
    {ZOL_INPUT(TPropellerForm, PropTypeRGFld), .Label = "Propeller type", .Parent = "General",
     .Items = "Prescribed efficiency\nMap / fixed pitch \nMap / pitch control"},
    {ZOL_INPUT(TPropellerForm, Dprop), .Label = "Propeller diameter", .ParType = ptLength,
     .Default = 3, .Max = 10, .Tag = 11, .Parent = "Design", .Report = rsDesign,
     .ReportText = "Propeller diameter"},
    {ZOL_INPUT(TPropellerForm, PropPitchAngle), .Label = "Propeller Pitch \r\n(Beta) Angle",
     .ParType = ptAngle, .Min = -1.7e308, .Tag = 22, .Parent = "General"},
    {ZOL_INPUT(TPropellerForm, PropPitchAngledes), .Label = "Propeller Pitch (Beta) Angle",
     .ParType = ptAngle, .Default = 40, .Min = -1.7e308, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, Jdes), .Label = "Advance ratio, J", .ParType = ptRatio,
     .Min = -1.7e308, .Parent = "Design", .InfoOnly = true},
    {ZOL_INPUT(TPropellerForm, CPWdes), .Label = "Power coeff Cpw", .ParType = ptRatio,
     .Default = 0.3, .Min = -1.7e308, .Tag = 11, .Parent = "Design", .Prop = "__CPWdes",
     .Write = pwInsideRange},
    {ZOL_INPUT(TPropellerForm, CTstdes), .Label = "Static thrust coeff Ct", .ParType = ptRatio,
     .Default = 0.2, .Min = -1.7e308, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, Jthreshold), .Label = "Static thrust Advance ratio threshold",
     .ParType = ptRatio, .Default = 0.2, .Min = 0.001, .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, Etades_static), .Label = "Static propeller efficiency",
     .ParType = ptRatio, .Default = 0.8, .Min = -1.7e308, .Max = 1, .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, Etacorr_Machcrit), .Label = "Ma_crit", .ParType = ptRatio, .Max = 10,
     .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, Etacorr_a), .Label = "a", .ParType = ptRatio, .Max = 10,
     .Parent = "Design"},
    {ZOL_INPUT(TPropellerForm, PropCtrlLabel),
     .Label = "Use Propeller Pitch control component ('Prop Ctrl')", .Parent = "General",
     .Hidden = true},
    {ZOL_INPUT(TPropellerForm, OJ), .Label = "J", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TPropellerForm, OpropPitchAngle), .Label = "Prop beta", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TPropellerForm, OCPW), .Label = "Cpw", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TPropellerForm, OFNprop), .Label = "Thrust", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TPropellerForm, Oct), .Label = "Ct", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TPropellerForm, Ostaticct), .Label = "Fstat+Ct/Cpw", .Parent = "OCompPerfGBox"},
};
ZOL_DECLARED_INPUTS_OF(TPropellerForm)

ZOL_DECLARED_PROPERTY_TABLE(
    TPropellerForm, TTurbcompform,
    {"__Ndes", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       return static_cast<double>(static_cast<const TPropellerForm&>(f).Ndes->Value());
     },
     [](TZOLcompform& f, double v) {
       static_cast<TPropellerForm&>(f).Ndes->SetValue_inside_MinMax(v);
     }},
    {"__ETAdes", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       return static_cast<double>(static_cast<const TPropellerForm&>(f).ETAdes->Value());
     },
     [](TZOLcompform& f, double v) {
       static_cast<TPropellerForm&>(f).ETAdes->SetValue_inside_MinMax(v);
     }},
    DoubleProp("_SFj", &TPropellerForm::GetSFj, &TPropellerForm::SetSFj),
    DoubleProp("_SFcpw", &TPropellerForm::GetSFcpw, &TPropellerForm::SetSFcpw),
    DoubleProp("_SFppa", &TPropellerForm::GetSFppa, &TPropellerForm::SetSFppa))

TPropellerForm::TPropellerForm(TComponent* AOwner) : TTurbcompform(AOwner) {
  SetName("PropellerForm");
  SetCaption("Propeller");
  SetHelpContext(113000);
  CompName->SetText("Propeller");
  ID->SetText("pr");
  Ndes->SetValue(1500);
  ETAdes->SetValue(0.8);
  Ncmapdes->SetValue(40);
  Betamapdes->SetValue(0.8);
  GearRatio = 1;
  // BuildInputs must come before the handler below, since it creates the PropTypeRGFld field that
  // the handler is attached to.
  BuildInputs(DeclaredInputs());
  // The type decides the fields shown and the control link point.
  PropTypeRGFld->OnClick = [this](TObject*) { InitializeControlStates(); };
  MakeMap();
}

void TPropellerForm::FormCreate(TObject* Sender) {
  TTurbcompform::FormCreate(Sender);
  GearRatio = 1;
  MakeMap();
}

void TPropellerForm::MakeMap() {
  // Called from both the constructor and FormCreate; the second call keeps the existing map
  // together with its scale factors.
  if (Map) return;
  Map = std::make_unique<TPropellerMap>(
      mtPropeller, this,
      std::vector<std::string>{"Advance Ratio", "Efficiency", "Power Coefficient"}, "",
      "ZOL Propeller Map");
}

TPropellerMap* TPropellerForm::PropMap() const {
  return dynamic_cast<TPropellerMap*>(Map.get());
}

int32_t TPropellerForm::PropType() const {
  return PropTypeRGFld->ItemIndex();
}

bool TPropellerForm::UseStdMap() {
  return PropType() != 0;
}

TColor TPropellerForm::DefaultCompColor() {
  return RGB(196, 255, 255);
}

// Without a map the scale factor getters report the neutral factor 1 and the setters do nothing.
double TPropellerForm::GetSFj() const {
  return Map ? Map->SF[iSFj] : 1.0;
}
void TPropellerForm::SetSFj(double v) {
  if (Map) Map->SF[iSFj] = v;
}
double TPropellerForm::GetSFcpw() const {
  return Map ? Map->SF[iSFcpw] : 1.0;
}
void TPropellerForm::SetSFcpw(double v) {
  if (Map) Map->SF[iSFcpw] = v;
}
double TPropellerForm::GetSFppa() const {
  return Map ? Map->SF[iSFppangle] : 1.0;
}
void TPropellerForm::SetSFppa(double v) {
  if (Map) Map->SF[iSFppangle] = v;
}

// Returns false in every case, so that a caller can report an error and leave in one statement.
bool TPropellerForm::Fail(const std::string& Msg) {
  CompMessageDlg(Msg, mtError, {mbOK}, 0);
  return false;
}

// ---- calculation --------------------------------------------------------------------------

bool TPropellerForm::InitShaft() {
  if (!TTurbcompform::InitShaft()) return false;
  // The next turbomachine that binds the shaft sets its design speed.
  Shaft->Ntdes = -1;
  return true;
}

void TPropellerForm::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TTurbcompform::GetInputConditionsFromLinkedComponents(Mode);
  // The control's value is written into the pitch field itself, so Calc, the output and the report
  // read one pitch whatever its source. With another kind of control linked, the field keeps its
  // value.
  if (PropType() == 2) {
    TZOLcomp* b = Block();
    TZOLcompform* ctrl = b && b->Cctrl ? b->Cctrl->Compform : nullptr;
    if (ctrl && ctrl->InheritsFrom("TPropCtrlForm"))
      if (auto* c = dynamic_cast<TCtrlForm*>(ctrl)) PropPitchAngle->SetValue(c->Input1val);
  }
  // A design run uses the model's design ambient conditions, the other modes its current ones;
  // without either, the propeller stands still in the standard atmosphere.
  const TAmbConditions* a = Mode == cmDesign ? ModelDesignAmbConditions(OwningModelForm)
                                             : ModelAmbConditions(OwningModelForm);
  if (a) {
    In1.Ps = a->Ps;
    In1.Pt = a->Pt;
    In1.Ts = a->Ts;
    In1.Tt = a->Tt;
    In1.V = a->Vt;
    In1.Mach = a->Mach;
    In1.Composition = a->Composition;
  } else {
    In1.Ps = In1.Pt = StdP0;
    In1.Ts = In1.Tt = StdT0;
    In1.V = In1.Mach = 0;
    In1.Composition = StdAirComposition;
  }
  // The composition must be settled here, as the gas constant in the density below depends on it.
  if (CompositionEmpty(In1.Composition)) In1.Composition = StdAirComposition;
  SetCorrectionFactors(In1, RealGasCorrection());
  // Ideal gas density from static values: 101325 Pa and 288.15 K with R of about 287.05 give 1.225
  // kg/m3. Power and thrust both scale with it.
  In1Rho = In1.Ps / (GetR(In1.Composition) * In1.Ts);
  Out1 = In1;
}

bool TPropellerForm::Calc(TCalcMode Mode) {
  const std::string& loc = Loc();
  const double Nd = FieldValue(Ndes);
  const double D = FieldValue(Dprop);
  if (Mode == cmDesign) {
    // A shaft that only the propeller binds keeps the -1 of InitShaft: the
    // gear ratio would come out as -Ndes.
    if (!Shaft || Shaft->Ntdes < 0)
      return Fail("no component sets the design speed of shaft " + ShaftID->Text() + " in " + loc);
    // The gear ratio is propeller speed over shaft speed: 1500 rpm on a shaft designed for 15000
    // rpm gives 0.1.
    DesGearRatioNumFld->SetValue(Nd / Shaft->Ntdes);
    Aprop = PropDiscArea(D);
  }
  // Off-design runs read the ratio that the design run stored, so it stays fixed between design
  // runs.
  GearRatioNumFld->SetValue(DesGearRatioNumFld->Value());
  GearRatio = FieldValue(DesGearRatioNumFld);
  if (!TTurbcompform::Calc(Mode)) return false;

  if (Mode == cmDesign) {
    N = Nd;
  } else {
    // With a positive istate the speed comes from the relative shaft speed, otherwise from the
    // shaft's Nt. A relative speed of 0.9, a design speed of 15000 and a ratio of 0.1 give 1350
    // rpm.
    N = GearRatio * (Shaft && Shaft->istate > 0 ? RelativeShaftSpeed() * Shaft->Ntdes
                                                : (Shaft ? Shaft->Nt : 0.0));
    if (Shaft) Shaft->Speed_is_Set = true;
  }
  // Written as a negated comparison so that NaN fails as well. The speed divides the advance ratio
  // below, so it must not be zero.
  if (!(N >= PropMinSpeed)) return Fail("Propeller speed is zero (shaft at rest) in " + loc);
  Npersec = N / 60.0;
  Nperc = FieldValue(Npercdes) * N / Nd;
  Ncperc = Nperc / In1.RotorspeedCorrectionFactor;

  // Advance ratio V / (n D) with n in revolutions per second: 75 m/s, 3 m and 1500 rpm, which is
  // 25 per second, give J = 1.
  J = In1.V / (D * Npersec);
  const int32_t type = PropType();
  const double Jth = FieldValue(Jthreshold);
  // Map types do not go below the threshold: J = 0.05 with a threshold of 0.2 is looked up at 0.2.
  // This also keeps the division by Jcorr in CT away from zero at standstill. J itself stays
  // unchanged for the static blend.
  Jcorr = (type == 0 || J >= Jth) ? J : Jth;
  // The prescribed-efficiency type cannot go on yet: its power is what the other components leave
  // on the shaft, known only when the global sums are made.
  if (type == 0) return true;

  TPropellerMap* map = PropMap();
  const bool od = !OwningModelForm || OwningModelForm->NeedODmaps();
  if (Mode != cmDesign) {
    if (od) map->CheckandAbortIfNotLoadedandScaled();
    // Real values are divided by their scale factors to enter the map. With a pitch factor of 1.1,
    // a pitch of 33 degrees is looked up at 30.
    PropPitchAnglemap = FieldValue(PropPitchAngle) / map->SF[iSFppangle];
    Jmap = Jcorr / map->SF[iSFj];
  } else {
    Jdes->SetValue(Jcorr);
    // Ncmapdes holds the pitch angle of the map's design point here, not a corrected speed.
    PropPitchAnglemapdes = FieldValue(Ncmapdes);
    if (od) {
      PropPitchAnglemap = PropPitchAnglemapdes;
      Betamap = FieldValue(Betamapdes);
      double etamapdes = 0;
      // Reads the map at the chosen design point, beta line and pitch, and yields its advance
      // ratio, efficiency and power coefficient, the divisors of the scale factors below.
      if (!map->Out3(Betamap, PropPitchAnglemap, loc, Jmapdes, etamapdes, CPWmapdes)) return false;
      Etamapdes = etamapdes;
      Jmap = Jmapdes;
      // A zero map design value under a divisor cannot be scaled to.
      auto zero = [](double v) { return !(std::fabs(v) > 1e-15); };
      const char* bad = zero(PropPitchAnglemapdes) ? "SFppa (map design pitch angle)"
                        : zero(Jmapdes)            ? "SFj (map advance ratio)"
                        : zero(CPWmapdes)          ? "SFcpw (map power coefficient)"
                        : zero(Etamapdes)          ? "SFeta (map efficiency)"
                                                   : nullptr;
      if (bad)
        return Fail(std::string("Cannot calculate map scale factor ") + bad + " in " + loc +
                    ": the map design value is 0");
      // Each factor is the design value over the map value at the design point, so that the scaled
      // map passes through the design. A design pitch of 44 on a map pitch of 40 gives 1.1. Jdes
      // was filled from Jcorr above and must be set before its factor is formed.
      map->SF[iSFppangle] = FieldValue(PropPitchAngledes) / PropPitchAnglemapdes;
      map->SF[iSFj] = FieldValue(Jdes) / Jmapdes;
      map->SF[iSFcpw] = FieldValue(CPWdes) / CPWmapdes;
      map->SF[iSFeta] = FieldValue(ETAdes) / Etamapdes;
      map->MapScaled = true;
    } else {
      // When the model needs no off-design maps, the design inputs stand in for map readings with
      // factors of 1, and the map is marked unscaled, so the values pass through the common
      // formulas below unchanged.
      ETAmap = FieldValue(ETAdes);
      CPWmap = FieldValue(CPWdes);
      Etamapdes = ETAmap;
      CPWmapdes = CPWmap;
      map->SF[iSFcpw] = 1;
      map->SF[iSFeta] = 1;
      map->MapScaled = false;
    }
    if (AutoResetToDesign()) PropPitchAngle->SetValue(PropPitchAngledes->Value());
  }
  if (od) {
    // The map is now entered with pitch and advance ratio, and the beta line comes out as a
    // result. A design run passes here too, so its results also come from this lookup.
    if (!map->Out3for_given_PropPitchAngle_and_J(PropPitchAnglemap, Jmap, loc, Betamap, ETAmap,
                                                 CPWmap))
      return false;
  }
  CPW = map->SF[iSFcpw] * CPWmap;
  ETA = map->SF[iSFeta] * ETAmap;
  // Power is rho n^3 D^5 CPW: 1.225 kg/m3, 25 per second, 3 m and 0.3 give about 1.395 MW.
  dHWadiab = std::pow(D, 5) * Npersec * Npersec * Npersec * In1Rho * CPW;
  // The Mach correction comes after the power and before CT, so it alters thrust and efficiency
  // while the absorbed power stays as the map gives it.
  ETA = PropEtaMachCorrected(ETA, In1.Mach, FieldValue(Etacorr_Machcrit), FieldValue(Etacorr_a));
  // From eta = J CT / CPW: an efficiency of 0.8, CPW of 0.3 and J of 1 give CT = 0.24, and the
  // next line then about 14.9 kN for the same propeller.
  CT = ETA * CPW / Jcorr;
  FNprop = std::pow(D, 4) * Npersec * Npersec * CT * In1Rho;

  if (!map->GetStaticCondOut(CPWmap, loc, CFoverCPWmap)) return false;
  if (Mode == cmDesign) {
    CToverCPWmapdes = CFoverCPWmap;
    const double div = FieldValue(CPWdes) * CToverCPWmapdes;
    if (!(std::fabs(div) > 1e-15))
      return Fail("Cannot calculate the static thrust scale factor in " + loc +
                  ": the static CT/CPW or the design CPW is 0");
    // Scales the map's static CT/CPW so that the design CPW yields the given static CT. With
    // CTstdes 0.2, CPWdes 0.3 and a map ratio of 1.25 the factor is 0.533, and the scaled ratio
    // becomes 0.667, which is 0.2 / 0.3.
    SF_CToverCPW = FieldValue(CTstdes) / div;
  }
  CToverCPW = CFoverCPWmap * SF_CToverCPW;
  // The blend takes the true J, not the limited Jcorr, together with the threshold, and its thrust
  // and efficiency replace the values found above.
  const TPropBlend b = PropStaticBlend(J, Jth, FNprop, ETA, CToverCPW, dHWadiab, D, Npersec);
  FNprop = b.FNprop;
  ETA = b.ETA;
  FNprop_static = b.FNprop_static;
  // Added only after the steps that can fail, so a failed calculation leaves no propeller power on
  // the shaft.
  if (Shaft) Shaft->Pabsorbed += dHWadiab;
  return true;
}

bool TPropellerForm::CalcModelGlobalParameterSums(TCalcMode Mode) {
  if (!TTurbcompform::CalcModelGlobalParameterSums(Mode)) return false;
  if (PropType() == 0) {
    TIdealPropIn in;
    in.Rho = In1Rho;
    in.Dprop = FieldValue(Dprop);
    in.V = In1.V;
    // Pabsorbed is negative when the shaft has power to spare: a sum of -400 kW gives the
    // propeller 400 kW. It must therefore hold the contributions of the other components by now.
    // Setting it to zero afterwards marks that surplus as used.
    in.Power = Shaft ? -Shaft->Pabsorbed : 0.0;
    if (Shaft) Shaft->Pabsorbed = 0;
    in.N = N;
    in.ETAdes = FieldValue(ETAdes);
    in.Etades_static = FieldValue(Etades_static);
    in.Acrcy = Acrcy();
    // The last jet speed is handed to the solver, and the new one is stored below for the next
    // call.
    in.VjetPrev = Vjet_id;
    in.Location = Loc();
    TIdealPropOut o;
    std::string err;
    dHWadiab = in.Power;
    if (!CalcIdealPropeller(in, o, err)) {
      // The message appears only if the solver failed before any root-finding call. Either way the
      // run stops unless the model continues on errors, in which case the values in o are taken
      // over as they are.
      if (o.ZerointCalls == 0) CompMessageDlg(err, mtError, {mbOK}, 0);
      if (!(OwningModelForm && OwningModelForm->ContinueOnError())) return false;
    }
    Aprop = o.Aprop;
    Vjet_id = o.Vjet_id;
    FNprop_id = o.FNprop_id;
    CT_id = o.CT_id;
    CPW_id = o.CPW_id;
    Eta_id = o.Eta_id;
    Out1.V = Vjet_id;
    CPW = o.CPW;
    ETA = o.ETA;
    CT = o.CT;
    FNprop = o.FNprop;
    CToverCPW = o.CToverCPW;
    FNprop_static = o.FNprop_static;
  }
  // Torque is power over angular speed: 1.395 MW at 1500 rpm, or 157.08 rad/s, gives about 8.88
  // kNm. A shaft at rest gets zero instead of a division by zero.
  TQshaft = N >= 1e-15 ? dHWadiab / (N * std::numbers::pi / 30.0) : 0.0;
  if (OwningModelForm) OwningModelForm->FGtotal += FNprop;
  return true;
}

// ---- outputs and form ---------------------------------------------------------------------

void TPropellerForm::OutputDataTo(TOutputTarget T) {
  TTurbcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  // Each name carries the component's suffix, so that two propellers of a
  // model post apart.
  const std::string id = CompParID();
  // The beta line is posted without a check box of its own; the remaining values follow the boxes
  // on the form.
  m->AddToOutput(this, T, "Betamap" + id, Betamap, ptFraction, us);
  if (OJ->Checked()) {
    m->AddToOutput(this, T, "J" + id, J, ptFraction, us);
    m->AddToOutput(this, T, "Jcorr" + id, Jcorr, ptFraction, us);
  }
  if (OpropPitchAngle->Checked())
    m->AddToOutput(this, T, "Prop beta" + id, FieldValue(PropPitchAngle), ptAngle, us);
  if (OCPW->Checked()) m->AddToOutput(this, T, "CPW" + id, CPW, ptFraction, us);
  if (OFNprop->Checked()) m->AddToOutput(this, T, "FNprop" + id, FNprop, ptForce, us);
  if (Oct->Checked()) m->AddToOutput(this, T, "CT" + id, CT, ptFraction, us);
  if (Ostaticct->Checked()) {
    m->AddToOutput(this, T, "FNstat" + id, FNprop_static, ptForce, us);
    m->AddToOutput(this, T, "CToverCPW" + id, CToverCPW, ptRatio, us);
  }
}

void TPropellerForm::InitializeControlStates() {
  TTurbcompform::InitializeControlStates();
  const int32_t type = PropType();
  const bool map = type != 0;
  // These settings follow the inherited call, so that they have the last word on what is shown.
  Nuserspec->SetVisible(false);
  GearRatioNumFld->SetVisible(false);
  for (TControl* c : std::initializer_list<TControl*>{PropPitchAngle, PropPitchAngledes, Jthreshold,
                                                      CPWdes, Jdes, CTstdes})
    c->SetVisible(map);
  MapTSheet->SetTabVisible(map);
  PropCtrlLabel->SetVisible(type == 2);
  // The control link point only where a pitch control can set the pitch.
  TZOLcomp* b = Block();
  ControlLink = b ? b->GetLink(ltCtrlin) : nullptr;
  // Relinking happens only when the visibility really changes, and not while a project is loading.
  if (ControlLink && ControlLink->Visible() != (type == 2)) {
    ControlLink->SetVisible(type == 2);
    if (OwningModelForm && !OwningModelForm->LoadingProject) OwningModelForm->TryAlllinks();
  }
}

void TPropellerForm::FormShow(TObject* Sender) {
  TTurbcompform::FormShow(Sender);
  // The speed is the shaft's: no speed option.
  ModelOpt->SetVisible(false);
  const std::string id = CompParID();
  // The names, captions and parameter types in the lists correspond by position, so an added or
  // moved entry must change in all three.
  if (TPropellerMap* m = PropMap())
    Map1ControlFrame->InitializeMapControlFrame(
        this, m, {"BetaMap" + id, "PropBeta" + id, "Jcorr" + id, "Eta" + id, "CPW" + id},
        {"BetaMap", "PropBeta", "J", "Eta", "CPW"}, "Propeller map",
        {ptRatio, ptAngle, ptRatio, ptRatio, ptRatio}, Betamapdes, Ncmapdes, true, true);
  InitializeMapControls();
}

// ---- report lines -----------------------------------------------------------------------------

void TPropellerForm::GeneralDataToLines(TStrings* Lines) {
  // The propeller turns with its shaft: no speed option or gear ratio.
  TGasiocompform::GeneralDataToLines(Lines);
  TEditToLines(Lines, "Shaft nr./suffix", "ShaftID", ShaftID);
  const int32_t type = PropType();
  // The range test covers a radio group without a selection, whose index is -1.
  if (type >= 0 && type < PropTypeRGFld->Items()->Count())
    Lines->Add("Propeller type: " + Trim(PropTypeRGFld->Items()->Strings(type)));
}

void TPropellerForm::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  const TUnitSystem us = CompUnitSystem();
  // Writes the declared inputs marked rsDesign, here the propeller diameter; the lines below add
  // the fields that depend on the type.
  DeclaredInputsToLines(Lines, DeclaredInputs(), rsDesign);
  TEditToLines(Lines, "Design prop speed", "Ndes " + ParTypeUnits[ptNrpm][us], Ndes);
  if (PropType() == 0) {
    TEditToLines(Lines, "Propeller efficiency", "ETAdes", ETAdes);
    TEditToLines(Lines, "Static propeller efficiency", "ETAstatic", Etades_static);
  } else {
    TEditToLines(Lines, "Design pitch angle", "PropBetades " + ParTypeUnits[ptAngle][us],
                 PropPitchAngledes);
    TEditToLines(Lines, "Advance ratio, J", "Jdes", Jdes);
    TEditToLines(Lines, "Power coeff Cpw", "CPWdes", CPWdes);
    TEditToLines(Lines, "Static thrust coeff Ct", "CTstdes", CTstdes);
    TEditToLines(Lines, "Static thrust Advance ratio threshold", "Jthreshold", Jthreshold);
  }
  // A zero coefficient a leaves both Mach correction lines out of the report.
  if (static_cast<double>(Etacorr_a->Value()) > 0) {
    TEditToLines(Lines, "Flight Mach efficiency effect Ma_crit", "Ma_crit", Etacorr_Machcrit);
    TEditToLines(Lines, "Flight Mach efficiency effect a", "a", Etacorr_a);
  }
}

void TPropellerForm::MapDataToLines(TStrings* Lines) {
  // The ideal propeller has no map.
  if (PropType() == 0) return;
  // Calls the TGasiocompform version directly and then writes Ncmapdes under its meaning here, a
  // pitch angle.
  TGasiocompform::MapDataToLines(Lines);
  TEditToLines(Lines, "Map design Pitch angle (PropBeta)",
               "PropBetamapdes " + ParTypeUnits[ptAngle][CompUnitSystem()], Ncmapdes);
  TEditToLines(Lines, "Design BetaMap value", "Betamapdes", Betamapdes);
}
