// The turbomachinery component base: form controls, shaft binding, speed and
// gear ratio, variable geometry, deterioration, outputs and report lines.
#include "source/framework/Turbcompform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcomp.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/QZUTIL32.h"

ZOL_REGISTER_CLASS(TTurbcompform, TGasiocompform)

namespace {

using zolctl::Make;

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

namespace {

// The variable geometry schedule and its navigator.
void MakeVarGeomGrid(TFieldForm& Form) {
  // The cast holds because this maker is named only in the input table of TTurbcompform.
  // VarGeomScheduleGbox has to exist by now, since both the grid and the navigator panel are
  // placed in it.
  auto& t = static_cast<TTurbcompform&>(Form);
  t.VarGeomGrid = Make<TNumGrid>(&t, t.VarGeomScheduleGbox, "VarGeomGrid");
  t.VarGeomGrid->BeginUpdate();
  t.VarGeomGrid->SetFixedCols(0);
  t.VarGeomGrid->SetColCount(2);
  t.VarGeomGrid->SetRowCount(2);
  t.VarGeomGrid->Columns()->Items(0)->Title()->SetCaption("Nc");
  t.VarGeomGrid->Columns()->Items(0)->SetParType(ptPercent);
  t.VarGeomGrid->Columns()->Items(1)->Title()->SetCaption("dAngle");
  t.VarGeomGrid->Columns()->Items(1)->SetParType(ptAngle);
  for (int c = 0; c < 2; ++c) {
    // These limits lie close to the largest double, so in practice a cell takes any number;
    // negative angles in particular have to pass.
    t.VarGeomGrid->Columns()->Items(c)->SetMin(-1.7e308);
    t.VarGeomGrid->Columns()->Items(c)->SetMax(1.7e308);
  }
  t.VarGeomGrid->EndUpdate();
  t.VarGeomGrid->ResetTitles();
  t.NumGridNavigator3 = Make<TPanel>(&t, t.VarGeomScheduleGbox, "NumGridNavigator3");
}

} // namespace

// Parent names another control by its text, so renaming a group box or tab sheet means changing
// the entries that refer to it as well. VarGeomGrid has no typed member entry: it is a custom
// kind, built by MakeVarGeomGrid. VarGeomScheduleGbox stands ahead of it because the maker uses
// that box.
const TInputDecl TTurbcompform::Inputs[] = {
    // Speed option and shaft
    {ZOL_INPUT(TTurbcompform, ShaftID), .IDText = "Shaft nr./suffix", .Parent = "General"},
    {ZOL_INPUT(TTurbcompform, Nuserspec), .Label = "Rotor speed", .IDText = "Nuser",
     .ParType = ptNrpm, .Default = 100, .Tag = 22, .Parent = "General", .Prop = "_Nuserspec",
     .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, GearRatioNumFld), .Label = "Gear ratio", .IDText = "GR",
     .ParType = ptRatio, .Default = 1, .Tag = 22, .Parent = "General", .Prop = "_GearRatio",
     .Write = pwInsideRange},
    // Design
    {ZOL_INPUT(TTurbcompform, Ndes), .Label = "Design rotor speed", .IDText = "Ndes",
     .ParType = ptNrpm, .Min = -1, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TTurbcompform, Npercdes), .Label = "=  ", .IDText = "N [%]", .ParType = ptPercent,
     .Default = 100, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TTurbcompform, DesGearRatioNumFld), .Label = "Design gear ratio", .IDText = "GRdes",
     .ParType = ptRatio, .Default = 1, .Tag = 11, .Parent = "Design", .Prop = "__DesGearRatio",
     .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, ETAdes), .Label = "Design efficiency", .IDText = "ETAdes",
     .ParType = ptRatio, .Max = 1, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TTurbcompform, PolytropicCheckFld), .Label = "Polytropic", .Parent = "Design"},
    {ZOL_INPUT(TTurbcompform, NoWErrEq), .Label = "Disable massflow error equation",
     .Parent = "Design", .Hidden = true},
    {ZOL_INPUT(TTurbcompform, Dtip), .Label = "D tip", .IDText = "Tip diameter",
     .ParType = ptLength, .Tag = 11, .Parent = "Design", .Hidden = true},
    // Map
    {ZOL_INPUT(TTurbcompform, Ncmapdes), .Label = "Map design rotor speed",
     .IDText = "Map Design N", .ParType = ptRatio, .Default = 1, .Min = -1.7e308, .Tag = 11,
     .Parent = "MapTSheet", .Prop = "__MapDesN", .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, Betamapdes), .Label = "Map design Beta value",
     .IDText = "Map Design Beta", .ParType = ptRatio, .Default = 0.8, .Min = -1.7e308, .Tag = 11,
     .Parent = "MapTSheet", .Prop = "__MapDesBETA", .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, NoNegativeMapEtaCheckFld), .Label = "Truncate negative eta to 0",
     .Parent = "MapTSheet"},
    // Deterioration
    {ZOL_INPUT(TTurbcompform, dETAperc), .Label = "Delta efficiency", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    // Variable geometry
    {ZOL_INPUT(TTurbcompform, VarGeomExternalControl), .Label = "External Vane/Blade angle control",
     .Parent = "VarGeomTSheet", .InfoOnly = true},
    {ZOL_INPUT(TTurbcompform, SchedParamRadioGrp), .Label = "Schedule parameter",
     .Parent = "VarGeomTSheet", .Items = "Nc [%]\nPR [-]"},
    {ZOL_INPUT(TTurbcompform, VarGeomScheduleGbox), .Label = "Schedule (ascending Nc)",
     .Parent = "VarGeomTSheet"},
    {.ID = "VarGeomGrid", .Kind = ikCustom, .Make = MakeVarGeomGrid},
    {ZOL_INPUT(TTurbcompform, EffectsGbox), .Label = "Effects per degree vane- or blade angle",
     .Parent = "VarGeomTSheet"},
    {ZOL_INPUT(TTurbcompform, VGwceffect), .Label = "dMass flow / dAngle", .ParType = ptPercent,
     .Default = 1, .Min = -100, .Max = 1000, .Parent = "EffectsGbox", .Prop = "_VGwcEffect",
     .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, VGpreffect), .Label = "d(PR - 1) / dAngle", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "EffectsGbox"},
    {ZOL_INPUT(TTurbcompform, VGetaeffect), .Label = "dETA / dAngle\xC2\xB2", .ParType = ptPercent,
     .Default = -0.01, .Min = -100, .Parent = "EffectsGbox", .Prop = "_VGetaEffect",
     .Write = pwInsideRange},
    {ZOL_INPUT(TTurbcompform, ExtVarGeomCtrlGB), .Label = "Var Geometry external control",
     .Parent = "VarGeomTSheet", .Hidden = true},
    {ZOL_INPUT(TTurbcompform, VGcontrolnr), .Label = "Var.Geom. control nr.",
     .IDText = "VG ctrl no", .ParType = ptCount, .Parent = "ExtVarGeomCtrlGB", .InfoOnly = true},
    // Outputs
    {ZOL_INPUT(TTurbcompform, OCompPerfGBox), .Label = "Component performance",
     .Parent = "OutpTSheet"},
    {ZOL_INPUT(TTurbcompform, Oncperc), .Label = "Nc [%]", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 370},
    {ZOL_INPUT(TTurbcompform, Odhw), .Label = "Power", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 380},
    {ZOL_INPUT(TTurbcompform, Oeta), .Label = "ETAis", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 390},
    {ZOL_INPUT(TTurbcompform, Otq), .Label = "Torque", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 400},
    {ZOL_INPUT(TTurbcompform, Oetapoly), .Label = "ETApoly", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 420},
    {ZOL_INPUT(TTurbcompform, OWerr), .Label = "Werror", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 430},
    {ZOL_INPUT(TTurbcompform, Oncomprpm), .Label = "N [rpm]", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 440},
    {ZOL_INPUT(TTurbcompform, Oncompperc), .Label = "N [%]", .Parent = "OCompPerfGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 450},
    {ZOL_INPUT(TTurbcompform, Ogearratio), .Label = "Gear ratio", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TTurbcompform, OVarGeomGBox), .Label = "Variable Geometry", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TTurbcompform, OIGVangleCheckFld), .Label = "Angle", .Parent = "OVarGeomGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 470},
    {ZOL_INPUT(TTurbcompform, OShaftGBox), .Label = "Shaft", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TTurbcompform, Onrpm), .Label = "N [rpm]", .Parent = "OShaftGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 500},
    {ZOL_INPUT(TTurbcompform, Onperc), .Label = "N [%]", .Parent = "OShaftGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 510},
    {ZOL_INPUT(TTurbcompform, Obetamap), .Label = "Map Beta", .Parent = "OMapGBox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 410},
};
ZOL_DECLARED_INPUTS_OF(TTurbcompform)
ZOL_REMOTE_OUTPUT_CHECKS_OF(TTurbcompform)

ZOL_DECLARED_PROPERTY_TABLE(TTurbcompform, TGasiocompform,
                            DoubleProp("_SFnc", &TTurbcompform::GetSFnc, &TTurbcompform::SetSFnc),
                            DoubleProp("_SFpr", &TTurbcompform::GetSFpr, &TTurbcompform::SetSFpr),
                            DoubleProp("_VGangle", &TTurbcompform::VaneAngle),
                            DoubleProp("_dWcperc", &TTurbcompform::GetdWcpercProp,
                                       &TTurbcompform::SetdWcpercProp),
                            DoubleProp("_dETAperc", &TTurbcompform::GetdETApercProp,
                                       &TTurbcompform::SetdETApercProp))

TTurbcompform::TTurbcompform(TComponent* AOwner) : TGasiocompform(AOwner) {
  SetName("Turbcompform");
  Shaft = nullptr;

  // Speed option and shaft
  for (const char* item : {"Free state rotor speed", "User specified rotor speed",
                           "Speed determined by shaft (external control)"})
    ModelOpt->Items()->Add(item);
  // The positions of the items above serve as codes: SetRotorSpeedFromOption reads 0 as state
  // driven, 1 as the user's value and anything else as the shaft's speed, and only 1 enables
  // Nuserspec. Reordering the items would change the calculation.
  ModelOpt->SetItemIndex(0);
  ModelOpt->SetVisible(true);
  MapTSheet->SetTabVisible(true);
  MapOptionsRadioGrpFld->SetVisible(true);
  VarGeomTSheet->SetTabVisible(true);
  BuildInputs(DeclaredInputs());

  // Events
  for (TControl* c : {static_cast<TControl*>(SchedParamRadioGrp),
                      static_cast<TControl*>(VarGeomExternalControl)}) {
    // The two controls differ in type and each has its own OnClick, so a cast picks the one that
    // applies. The handlers do nothing while the form is hidden.
    if (auto* r = dynamic_cast<TRadioGrpFld*>(c))
      r->OnClick = [this](TObject*) {
        if (Visible()) InitializeControlStates();
      };
    if (auto* k = dynamic_cast<TCheckFld*>(c))
      k->OnClick = [this](TObject*) {
        if (Visible()) InitializeControlStates();
      };
  }
}

// ---- map and scale factors -------------------------------------------------------------------

TTurbCompMap* TTurbcompform::CreateTurbMap(std::unique_ptr<TTurbCompMap> AMap) {
  // The raw pointer has to be taken before the move, which leaves AMap empty. Map becomes the
  // owner and destroys the map it held before, so pointers returned by an earlier call no longer
  // hold.
  TTurbCompMap* m = AMap.get();
  Map = std::move(AMap);
  return m;
}

TTurbCompMap* TTurbcompform::TurbMap() const {
  // Gives null both when there is no map and when the map is of another type, so callers test the
  // result, as FormShow does.
  return dynamic_cast<TTurbCompMap*>(Map.get());
}

// Needs a map: this accessor and the two after it dereference Map without a test, unlike GetSFnc
// and SFeff, which have a fallback value.
TScaleFactorSet& TTurbcompform::SF() {
  return Map->SF;
}
TScaleFactorSet& TTurbcompform::SFdeter() {
  return Map->SFdeter;
}
TScaleFactorSet& TTurbcompform::SFvg() {
  return Map->SFvg;
}

double TTurbcompform::SFeff(int32_t Index) const {
  // Without a map the factor is the neutral 1, so multiplying by it changes nothing.
  return Map ? Map->SFeff(Index) : 1.0;
}

int32_t TTurbcompform::MapOption() const {
  return MapOptionsRadioGrpFld->ItemIndex();
}

// Gives the divisor that makes a state dimensionless. A design value of practically zero cannot
// serve, so it is raised by 1: 200 stays 200, while 0 gives 1. ValueFromState and StateFromValue
// both subtract or add that shift, so they have to use the same scale.
double TTurbcompform::StateScale(double DesignValue) {
  return std::fabs(DesignValue) < 1e-15 ? DesignValue + 1 : DesignValue;
}

// Turns a normalised state back into a physical value; a state of 1 stands for the design value.
// With Des 200 a state of 1.05 gives 210. With Des 0 the scale is 1 and the shift 1, so a state of
// 1.3 gives 0.3. An index below 1 means there is no state, and the design value is returned.
double TTurbcompform::ValueFromState(int32_t istate, double Des) const {
  if (istate < 1 || !OwningModelForm) return Des;
  const double scale = StateScale(Des);
  return OwningModelForm->StateVector()[istate] * scale - (scale - Des);
}

// The inverse of ValueFromState: 210 with Des 200 is stored as 1.05, and 0.3 with Des 0 as 1.3.
// Any change to the formula here has to be made there too, or a value will not survive the round
// trip. Without a state or a model nothing is stored.
void TTurbcompform::StateFromValue(int32_t istate, double Value, double Des) {
  if (istate < 1 || !OwningModelForm) return;
  const double scale = StateScale(Des);
  OwningModelForm->StateVector()[istate] = (Value + (scale - Des)) / scale;
}

double TTurbcompform::FieldValue(TNumFld* Fld) {
  return static_cast<double>(Fld->Value());
}

void TTurbcompform::SetFieldInside(TNumFld* Fld, double v) {
  Fld->SetValue_inside_MinMax(v);
}

// Without a map the property reads 0, and SetSFnc drops the value it is given; the _SFpr pair
// below behaves the same way.
double TTurbcompform::GetSFnc() const {
  return Map ? Map->SF[iSFnc] : 0.0;
}
void TTurbcompform::SetSFnc(double v) {
  if (Map) Map->SF[iSFnc] = v;
}
double TTurbcompform::GetSFpr() const {
  return Map ? Map->SF[iSFpr] : 0.0;
}
void TTurbcompform::SetSFpr(double v) {
  if (Map) Map->SF[iSFpr] = v;
}
// The getter goes through the map as well as the input field, while the setter touches only the
// field, limited to its range. The const_cast is there because GetMapModPercentage is called on a
// non-const object.
double TTurbcompform::GetdWcpercProp() const {
  return const_cast<TTurbcompform*>(this)->GetMapModPercentage(Map.get(), iSFwc, dWcperc);
}
void TTurbcompform::SetdWcpercProp(double v) {
  dWcperc->SetValue_inside_MinMax(v);
}
double TTurbcompform::GetdETApercProp() const {
  return const_cast<TTurbcompform*>(this)->GetMapModPercentage(Map.get(), iSFeta, dETAperc);
}
void TTurbcompform::SetdETApercProp(double v) {
  dETAperc->SetValue_inside_MinMax(v);
}

// At this level no map is read: the result is false and the three reference arguments keep what
// the caller put in them.
bool TTurbcompform::GetWcPRETAfromMap(TCalcMode, double, double, double&, double&, double&) {
  return false;
}

bool TTurbcompform::UseStdMap() {
  const int32_t o = MapOption();
  // Options 0 and 1 are also the ones for which InitializeMapControls can leave Ncmapdes enabled.
  return o == 0 || o == 1;
}

// ---- shaft -------------------------------------------------------------------------------------

std::string TTurbcompform::GetShaftID() {
  return ShaftID->Text();
}

// Binds the component to the shaft whose ID stands in the ShaftID field, handing over the design
// speed and the component's name. Without model dynamics Shaft is cleared, so that no pointer from
// an earlier run stays in use.
bool TTurbcompform::InitShaft() {
  TModelDynamics* d = ModelDynamics();
  if (!d) {
    Shaft = nullptr;
    return false;
  }
  Shaft = InitTurbShaft(*d, ShaftID->Text(), FieldValue(Ndes), IDstr());
  return Shaft != nullptr;
}

// Speed relative to design, from the best source there is: the model's states when a model owns
// the form, otherwise the shaft's own speeds. For example, Nt 9500 with Ntdes 10000 gives 0.95.
// Without a shaft, or with a design speed too small to divide by, the answer is 1, the design
// condition.
double TTurbcompform::RelativeShaftSpeed() const {
  if (!Shaft) return 1.0;
  if (OwningModelForm) return ShaftRelativeSpeed(*Shaft, istateN, OwningModelForm->ModelStates());
  return Shaft->Ntdes > 1e-14 ? Shaft->Nt / Shaft->Ntdes : 1.0;
}

// ---- protocol
// ------------------------------------------------------------------------------------

const std::string& TTurbcompform::Loc() {
  // The name is built once and kept, because messages may ask for it often; CalcInit builds it
  // again, so a changed name shows from the next initialisation on.
  if (FLoc.empty()) FLoc = IDstr();
  return FLoc;
}

bool TTurbcompform::CalcInit() {
  FLoc = IDstr();
  const bool base = TGasiocompform::CalcInit();
  // The shaft is looked up only after the base has initialised, and a missing shaft fails the
  // whole initialisation.
  return base && InitShaft();
}

bool TTurbcompform::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  // The sign of istateN matters later: from 1 up it indexes the state vector, below 0 it says that
  // another component sets the shaft speed, and 0 means no state. SetRotorSpeedFromOption tells
  // these cases apart.
  istateN = Shaft ? Shaft->istate : 0;
  return true;
}

bool TTurbcompform::Calc(TCalcMode Mode) {
  return TGasiocompform::Calc(Mode);
}

bool TTurbcompform::CalcListBegin(TCalcMode Mode) {
  if (!TGasiocompform::CalcListBegin(Mode)) return false;
  // The members are filled by position and are all doubles, so swapping two of them would still
  // compile: design speed, user speed, design gear ratio, gear ratio.
  TTurbSpeedInputs in{FieldValue(Ndes), FieldValue(Nuserspec), FieldValue(DesGearRatioNumFld),
                      FieldValue(GearRatioNumFld)};
  // GearRatio has to be settled before SetRotorSpeedFromOption and BookPowerOnShaft, which both
  // convert between rotor and shaft speed with it.
  GearRatio = GearRatioOfPass(Mode, Mode == cmDesign && AutoResetToDesign(), in);
  // Only a design pass with automatic reset writes back to the input fields; in other passes the
  // user's own speed and gear ratio stay as entered.
  if (Mode == cmDesign && AutoResetToDesign()) {
    Nuserspec->SetValue(in.Nuserspec);
    GearRatioNumFld->SetValue(in.GearRatio);
  }
  return true;
}

void TTurbcompform::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TGasiocompform::GetInputConditionsFromLinkedComponents(Mode);
  TZOLcomp* b = Block();
  // Every link of the chain is tested, since a control can be unconnected or be of another kind.
  // The form class and the field Input1 are found by name, so renaming either would end the
  // external control without a message; VaneAngle would then keep its last value.
  if (VarGeomExternalControl->Checked() && ControlLink && ControlLink->Visible() && b && b->Cctrl &&
      b->Cctrl->Compform && b->Cctrl->Compform->InheritsFrom("TCtrlForm")) {
    // The control's off-design input field is the commanded vane angle.
    if (auto* f = dynamic_cast<TNumFld*>(b->Cctrl->Compform->FindComponent("Input1")))
      VaneAngle = FieldValue(f);
  }
  // Comes after the base call, so that Wc follows the inlet conditions of this pass and not those
  // of the one before.
  In1.Wc = In1.Wgasc;
}

bool TTurbcompform::GetVaneAngle(double Ncval, double& AVaneAngle) {
  // Only the fields that decide the angle are filled in; the three effect factors matter to
  // SetVariableGeom and are left out here.
  TVarGeomSchedule s;
  s.ApplySchedule = ApplyVarGeomSchedule->Checked();
  s.ExternalControl = VarGeomExternalControl->Checked();
  s.SchedParam = SchedParamRadioGrp->ItemIndex();
  s.Grid = VarGeomGrid;
  // The leading :: is needed, because inside the class the plain name finds this method instead of
  // the free function.
  return ::GetVaneAngle(s, Ncval, AVaneAngle);
}

bool TTurbcompform::SetVariableGeom(TCalcMode CalcMode) {
  // Without a map there are no factors to correct, which counts as success and not as an error.
  if (!Map) return true;
  TVarGeomSchedule s;
  s.ApplySchedule = ApplyVarGeomSchedule->Checked();
  s.ExternalControl = VarGeomExternalControl->Checked();
  s.SchedParam = SchedParamRadioGrp->ItemIndex();
  s.Grid = VarGeomGrid;
  s.VGwceffect = FieldValue(VGwceffect);
  s.VGpreffect = FieldValue(VGpreffect);
  s.VGetaeffect = FieldValue(VGetaeffect);
  // Both Ncperc and PR go in, because the schedule can run on either, so both should be up to date
  // before the call. The angle and the map's variable geometry factors are handed over to be
  // updated.
  const bool ok = ::SetVariableGeom(CalcMode, s, Ncperc, PR, InputVar, VaneAngle, Map->SFvg);
  return ok;
}

void TTurbcompform::SetDeterioration(TCalcMode CalcMode) {
  TGasiocompform::SetDeterioration(CalcMode);
  if (!Map) return;
  // The adaptive model sets the factors itself; it is not part of this
  // library, so the mode is never on.
  SetDeteriorationFactors(CalcMode, false, Deteriorated->Checked(), FieldValue(dWcperc),
                          FieldValue(dETAperc), Map->SFdeter);
}

// Works the other way round from SetDeterioration: the percentages are derived from the map's
// factors and put into the input fields, replacing what the user had entered. Without a map the
// fields stay as they are.
void TTurbcompform::SaveDeterioration() {
  TGasiocompform::SaveDeterioration();
  if (!Map) return;
  double wc = 0, eta = 0;
  SaveDeteriorationInputs(Map->SFdeter, wc, eta);
  dWcperc->SetValue(wc);
  dETAperc->SetValue(eta);
}

bool TTurbcompform::CheckComponent(TCalcMode Mode) {
  if (!TGasiocompform::CheckComponent(Mode)) return false;
  // The component's name is made for the message only.
  const double n = FieldValue(Ndes);
  // A valid speed ends the test at once; otherwise the outcome of CheckTurbDesignSpeed decides.
  return TurbDesignSpeedValid(n) || CheckTurbDesignSpeed(n, IDstr());
}

// ---- control states ----------------------------------------------------------------------------

void TTurbcompform::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  auto active = [this](TControl* c) { return ControlActiveForCfgAndCase(c, true); };
  // Two switches govern the variable geometry controls. With the schedule off, all of them are
  // disabled. With it on and external control off, the grid, its navigator and the schedule
  // parameter can be edited. With both on, the angle comes from the control, so these are disabled
  // while the effects per degree stay open.
  const bool schedule = ApplyVarGeomSchedule->Checked();
  const bool external = VarGeomExternalControl->Checked();
  const int32_t param = SchedParamRadioGrp->ItemIndex();
  Nuserspec->SetEnabled(ModelOpt->ItemIndex() == 1 && active(Nuserspec));
  const bool nav = schedule && !external && active(NumGridNavigator3);
  NumGridNavigator3->SetEnabled(nav);
  VarGeomGrid->SetEnabled(nav);
  VarGeomExternalControl->SetEnabled(schedule && active(VarGeomExternalControl));
  ExtVarGeomCtrlGB->SetVisible(false);
  EnableControlTree(EffectsGbox, schedule && active(EffectsGbox), false, false);
  SchedParamRadioGrp->SetEnabled(schedule && !external && active(SchedParamRadioGrp));
  EnableControlTree(VarGeomScheduleGbox, schedule && !external && active(VarGeomScheduleGbox),
                    false, false);
  if (param == 1) {
    VarGeomGrid->Columns()->Items(0)->Title()->SetCaption("PR");
    VarGeomGrid->Columns()->Items(0)->SetParType(ptPR);
    VarGeomScheduleGbox->SetCaption("Schedule (ascending PR)");
    // A schedule on pressure ratio has no pressure-ratio effect.
    VGpreffect->SetValue(0);
  } else {
    // Only the captions and the column type return to Nc; a VGpreffect that was zeroed for a
    // pressure ratio schedule stays 0 until it is entered again.
    VarGeomGrid->Columns()->Items(0)->Title()->SetCaption("Nc");
    VarGeomGrid->Columns()->Items(0)->SetParType(ptPercent);
    VarGeomScheduleGbox->SetCaption("Schedule (ascending Nc)");
  }
  // The pressure ratio effect can be edited when the schedule runs on Nc, or when an external
  // control gives the angle and the schedule parameter therefore plays no part.
  VGpreffect->SetEnabled(schedule && active(NumGridNavigator3) && (external || param == 0));
  TZOLcomp* b = Block();
  // The link is fetched anew each time and may be null, which is why
  // GetInputConditionsFromLinkedComponents tests ControlLink before using it.
  ControlLink = b ? b->GetLink(ltCtrlin) : nullptr;
  if (ControlLink) {
    ControlLink->SetVisible(external);
    // Showing or hiding the control link changes what can be connected, so the links are tried
    // again, but not while a project is still loading.
    if (OwningModelForm && !OwningModelForm->LoadingProject) OwningModelForm->TryAlllinks();
  }
}

void TTurbcompform::InitializeMapControls() {
  TGasiocompform::InitializeMapControls();
  const int32_t o = MapOption();
  // Beta is an input for option 0 only; for the other options it is set to 1, provided the option
  // group itself is enabled. The result is that option 0 opens both design point fields, option 1
  // only Ncmapdes, and higher options neither.
  if (MapOptionsRadioGrpFld->Enabled() && o != 0) Betamapdes->SetValue(1.0);
  const bool betaActive = ControlActiveForCfgAndCase(Betamapdes, false);
  Betamapdes->SetEnabled(o == 0 && betaActive);
  Ncmapdes->SetEnabled((o == 0 || o == 1) && betaActive);
}

void TTurbcompform::SetMapCurveOutput() {
  TGasiocompform::SetMapCurveOutput();
  const bool curve = Omappars->Checked();
  // Plotting in the map needs pressure ratio and corrected flow, so both outputs are switched on
  // and locked as long as the map parameters are selected.
  if (curve) {
    Opr->SetChecked(true);
    Owcin->SetChecked(true);
  }
  Opr->SetEnabled(!curve);
  // A Tag of 100 keeps Owcin disabled even when the map parameters are not selected.
  Owcin->SetEnabled(!curve && Owcin->Tag() != 100);
}

// Clears and unlocks both outputs whatever the state of Omappars, so SetMapCurveOutput has to
// follow wherever the lock should hold again, as it does in SetOutputOptionsFromList.
void TTurbcompform::ReSetMapCurveOutput() {
  TGasiocompform::ReSetMapCurveOutput();
  for (TCheckFld* c : {Opr, Owcin}) {
    c->SetChecked(false);
    c->SetEnabled(true);
  }
}

void TTurbcompform::SetOutputOptionsFromList(TStrings* List, bool DoSetMapParms) {
  TOutputOptions* o = OwningModelForm ? OwningModelForm->OutpOptions : nullptr;
  // Looked up before the base call, so that the answer depends only on components handled earlier
  // and not on anything done for this one.
  const bool shaftTaken = o && o->ShaftIDList.IndexOf(ShaftID->Text()) >= 0;
  TGasiocompform::SetOutputOptionsFromList(List, DoSetMapParms);
  if (shaftTaken) {
    // Only the first component of a shaft posts the shaft's speed.
    Onrpm->SetChecked(false);
    Onperc->SetChecked(false);
  }
  if (DoSetMapParms) ReSetMapCurveOutput();
  // Has to come last: after a reset it switches the two outputs on again if the map parameters are
  // selected.
  SetMapCurveOutput();
}

// ---- outputs ----------------------------------------------------------------------------------

void TTurbcompform::OutputDataTo(TOutputTarget T) {
  TGasiocompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  // The shaft's name is fetched only for a target that needs names; the others get an empty string
  // and save the work on every point.
  const std::string shaft = OutputNamesNeeded(T) ? GetShaftID() : std::string();
  // These two are the shaft's speeds, while Oncomprpm and Oncompperc below post the component's
  // own, which differ by the gear ratio. Without a shaft 0 is posted, so the column is still
  // there.
  if (Onrpm->Checked())
    m->AddToOutput(this, T, OutputName(T, "N", shaft), Shaft ? Shaft->Nt : 0.0, ptNrpm, us);
  if (Onperc->Checked())
    m->AddToOutput(this, T, OutputName(T, "N%", shaft), Shaft ? Shaft->Nperc : 0.0, ptPercent, us);
  const std::string& obj = CompName->Text();
  const std::string& id = PassParID();
  // The lambda holds obj and id by reference, so it may be used only within this method.
  auto post = [&](TCheckFld* Fld, const char* Name, double V, TParType Pt) {
    if (Fld->Checked()) m->AddToOutput(this, T, obj, Name, id, V, Pt, us);
  };
  post(Oncomprpm, "N", N, ptNrpm);
  post(Oncompperc, "N%", Nperc, ptPercent);
  post(Ogearratio, "GR%", GearRatio, ptRatio);
  post(Oncperc, "Nc", Ncperc, ptPercent);
  post(Odhw, "PWshaft", dHWadiab, ptPower);
  post(Oeta, "Eta", ETA, ptFraction);
  // Polytropic efficiency, and Werror further down, also have to be visible: a hidden box that is
  // still checked must not add a column.
  if (Oetapoly->Visible()) post(Oetapoly, "Etapol", ETApoly, ptFraction);
  post(Otq, "TQ", TQshaft, ptTorque);
  post(OIGVangleCheckFld, "VG_angle", VaneAngle, ptAngle);
  if (OWerr->Visible()) post(OWerr, "Werror", Werror, ptRatio);
  // The scale factors are read straight from the map, hence the extra test for one.
  if (Map && Omapscalefact->Checked()) {
    m->AddToOutput(this, T, obj, "SFpr", RatioStr1, Map->SF[iSFpr], ptRatio, us);
    m->AddToOutput(this, T, obj, "SFNc", RatioStr1, Map->SF[iSFnc], ptRatio, us);
  }
  if (Odeterioration->Checked()) {
    m->AddToOutput(this, T, obj, "dWc_det", RatioStr1, GetdWcpercProp(), ptPercent, us);
    m->AddToOutput(this, T, obj, "dETA_det", RatioStr1, GetdETApercProp(), ptPercent, us);
  }
}

void TTurbcompform::OutputUnscaledMapParsTo(TOutputTarget T) {
  TGasiocompform::OutputUnscaledMapParsTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = OutputParID(T);
  m->AddToOutput(this, T, OutputName(T, "Ncmap", id), Ncmap, ptRatio, us);
  m->AddToOutput(this, T, OutputName(T, "ETAmap", id), ETAmap, ptFraction, us);
  m->AddToOutput(this, T, OutputName(T, "PRmap", id), PRmap, ptRatio, us);
}

void TTurbcompform::AddMeasurementsAndConditions() {
  TGasiocompform::AddMeasurementsAndConditions();
  const TUnitSystem us = CompUnitSystem();
  AddMeasurement("N%", Nperc, ptPercent, us);
  AddMeasurement("TQ", TQshaft, ptTorque, us);
}

// ---- map frame ---------------------------------------------------------------------------------

std::array<std::string, 5> TTurbcompform::MapFrameFieldNames() {
  const std::string id = CompParID();
  return {"Betamap" + id, "Nc" + id, "WC" + InStatstr1, "Eta" + id, "PR" + id};
}

void TTurbcompform::FormShow(TObject* Sender) {
  TGasiocompform::FormShow(Sender);
  if (TTurbCompMap* m = TurbMap())
    Map1ControlFrame->InitializeMapControlFrame(
        this, m, MapFrameFieldNames(), {"Beta", "Nc", "WC", "Eta", "PR"}, "Compr./Turb. map",
        {ptRatio, ptNrpm, ptMassflow, ptRatio, ptRatio}, Betamapdes, Ncmapdes, true, true);
  // Runs with or without a map, because the enabled states depend on the chosen option and not on
  // the map object.
  InitializeMapControls();
}

void TTurbcompform::CustomWriteToStream(TWriter* Writer) {
  TGasiocompform::CustomWriteToStream(Writer);
  // A frame knows its project only once it was shown or initialised: the
  // names are made full against this form's project here.
  IMapModelServices* model = MapModelServicesOf(this);
  const std::string project = model ? model->ProjectFilePath() : "";
  const std::string folder = project.empty() ? "" : ExtractFilePath(project);
  // Each map frame gives exactly two strings, its name and its file. A frame with a local map or
  // no file name writes an empty second string, because CustomReadFromStream reads in pairs and
  // would otherwise take the next frame's name for a file.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* f = dynamic_cast<TMapControlFrame*>(Components(i))) {
      const std::string name = Trim(f->MapFileNameFld->Text());
      Writer->WriteString(f->Name());
      Writer->WriteString(f->IsLocal() || name.empty() ? "" : AddBasePath(folder, name));
    }
}

void TTurbcompform::CustomReadFromStream(TReader* Reader) {
  TGasiocompform::CustomReadFromStream(Reader);
  while (Reader->NextValue() != vaNull) {
    // Both strings are read before anything is tested, so that an unknown frame or an empty file
    // name skips its whole pair and the stream stays in step.
    const std::string frame = Reader->ReadString();
    const std::string file = Reader->ReadString();
    auto* f = dynamic_cast<TMapControlFrame*>(FindComponent(frame));
    if (!f || Trim(file).empty()) continue;
    // Set as the project document's fields are read.
    f->MapFileNameFld->SetText(file);
    f->MapFileRadioBtnFld->SetChecked(true);
  }
}

// ---- report lines ------------------------------------------------------------------------------

void TTurbcompform::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  const TUnitSystem us = CompUnitSystem();
  TEditToLines(Lines, "Shaft nr./suffix", "ShaftID", ShaftID);
  // The numbers follow the items added in the constructor, which stop at 2; case 3 can apply only
  // to a form whose list holds a fourth item.
  switch (ModelOpt->ItemIndex()) {
  case 0:
    Lines->Add("Free State Rotor speed");
    break;
  case 1:
    TEditToLines(Lines, "User specified Rotor speed", "Nuser " + ParTypeUnits[ptNrpm][us],
                 Nuserspec);
    break;
  case 2:
    Lines->Add("Externally controlled Rotor speed");
    break;
  case 3:
    Lines->Add("Rotor speed determined by shaft");
    break;
  default:
    break;
  }
  TEditToLines(Lines, "Gear ratio", "GR", GearRatioNumFld);
}

void TTurbcompform::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  const TUnitSystem us = CompUnitSystem();
  TEditToLines(Lines, "Rotor speed", "Ndes " + ParTypeUnits[ptNrpm][us], Ndes);
  TEditToLines(Lines, "Design % rotor speed", "Npercdes " + ParTypeUnits[ptPercent][us], Npercdes);
  TEditToLines(Lines, "Design gear ratio", "GRdes", DesGearRatioNumFld);
  TEditToLines(Lines, "Isentropic efficiency", "ETAis", ETAdes);
}

void TTurbcompform::MapDataToLines(TStrings* Lines) {
  TGasiocompform::MapDataToLines(Lines);
  TEditToLines(Lines, "Map design rotor speed", "Ncmapdes", Ncmapdes);
  TEditToLines(Lines, "Map Design Beta value ", "Betamapdes", Betamapdes);
}

void TTurbcompform::DeteriorationDataToLines(TStrings* Lines) {
  TGasiocompform::DeteriorationDataToLines(Lines);
  // The line appears only if the tab is shown as well, so a component without the deterioration
  // page prints nothing about it.
  if (DeteriorationTSheet->TabVisible() && Deteriorated->Checked())
    TEditToLines(Lines, "Delta isentropic efficiency",
                 "dETA " + ParTypeUnits[ptPercent][CompUnitSystem()], dETAperc);
}

void TTurbcompform::VarGeometryDataToLines(TStrings* Lines) {
  // Tested ahead of the base call, so without a schedule the base's lines are left out too.
  if (!ApplyVarGeomSchedule->Checked()) return;
  TGasiocompform::VarGeometryDataToLines(Lines);
  const std::string pc = ParTypeUnits[ptPercent][CompUnitSystem()];
  TEditToLines(Lines, "Delta corrected flow per o vane/blade angle defl.", "dWcVG " + pc,
               VGwceffect);
  // The comparison is on the exact class name: a class derived from TTurbin under another name
  // would get this line.
  if (ClassName() != "TTurbin")
    TEditToLines(Lines, "Delta PR-1 per o vane/blade angle defl.", "dPRVG " + pc, VGpreffect);
  TEditToLines(Lines, "Delta ETAis per o vane/blade angle defl.", "dETAVG " + pc, VGetaeffect);
  // The report names the source of the angle: the control's number under external control,
  // otherwise the schedule itself.
  if (VarGeomExternalControl->Checked()) {
    TEditToLines(Lines, "Variable Geometry control nr", "VG ctrl no", VGcontrolnr);
  } else {
    Lines->Add(RuleLine('-'));
    Lines->Add(" ");
    Lines->Add("Variable geometry schedule:");
    Lines->Add(RuleLine('-'));
    VarGeomGrid->AddToLines(Lines, {0, 1}, "   ", 25, false);
  }
}

// ---- shared by the compressing components -----------------------------------------------------

void TTurbcompform::SetRotorSpeedFromOption() {
  const double ndes = FieldValue(Ndes);
  switch (ModelOpt->ItemIndex()) {
  case 0:
    if (istateN >= 1 && OwningModelForm)
      N = ndes * OwningModelForm->StateVector()[istateN];
    else if (istateN < 0 && Shaft)
      N = Shaft->Nt * GearRatio; // set by the component that owns the shaft speed
    else
      N = ndes;
    break;
  case 1:
    N = FieldValue(Nuserspec);
    break;
  default:
    N = Shaft ? Shaft->Nt * GearRatio : ndes;
    break;
  }
  // From option 2 up the shaft is the source of the speed, so it is not written. When istateN is
  // negative, the division merely gives back the Nt that N was made from.
  if (Shaft && ModelOpt->ItemIndex() <= 1) Shaft->Nt = N / GearRatio;
}

// A scale factor relates a design value to the map's value, so a map value of 0 leaves it
// undefined. The result is false each time, which lets a caller report and fail in one return
// statement.
bool TTurbcompform::RefuseMapScaleFactor(const std::string& Factor, const std::string& What,
                                         double ANcmap, double ABetamap) {
  CompMessageDlg(Format("Cannot calculate map scale factor %s in %s:\r\n"
                        "map %s is 0 at the map design point (Nc %g, Beta %g)",
                        {Factor, Loc(), What, ANcmap, ABetamap}),
                 mtError, {mbOK}, 0);
  return false;
}

bool TTurbcompform::CalcBleedFlows(TCalcMode Mode, double AdH, double AdPt, double AETApoly) {
  TBleedSums sums;
  const int32_t rows = BleedsGrid->RowCount();
  // Turning type names into codes for each pass would be slow, so the codes are kept until the
  // grid's cell version or its number of rows changes. The version alone is not relied on for the
  // size.
  if (!FBleedRowTypesValid || FBleedRowTypesVersion != BleedsGrid->CellsVersion() ||
      FBleedRowTypes.size() != static_cast<size_t>(std::max(rows, 0))) {
    FBleedRowTypes.assign(static_cast<size_t>(std::max(rows, 0)), btNone);
    // Row 0 is the heading. Its entry stays btNone, so that the index in the list equals the row
    // in the grid.
    for (int32_t r = 1; r < rows; ++r)
      FBleedRowTypes[r] = BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, r)));
    FBleedRowTypesVersion = BleedsGrid->CellsVersion();
    FBleedRowTypesValid = true;
  }
  for (int32_t r = 1; r < rows; ++r) {
    if (FBleedRowTypes[r] == btNone) continue;
    TBleed* bl = RowBleed(r);
    if (!bl) continue;
    // All bleeds add to the same sums. If one fails, the method leaves before the totals are
    // copied, and the members keep the values of the last successful call.
    if (!bl->CalcBleed(
            Mode, In1,
            {.GenAcrcy = Acrcy(), .Wext = 0, .dH = AdH, .dP = AdPt, .EtaPolytropic = AETApoly},
            sums))
      return false;
  }
  Wtotbleed = sums.Wtot;
  Weffbleed = sums.Weff;
  WHbleed = sums.WH;
  WRHbleed = sums.WRH;
  dWHbleed = sums.dWH;
  return true;
}

double TTurbcompform::ScaledSurgeMargin(TCompressorMap* AMap, double AWcmap, double APRmap,
                                        double SFpr) {
  if (!AMap) return 0;
  const double sm = AMap->SurgeMargin(AWcmap, APRmap);
  // Restates the map's margin for the scaled pressure ratio, where SFpr applies to PR - 1. With a
  // margin of 20, a map PR of 5 and SFpr 0.5 the divisor is 2 + 5 - 1 = 6, and the result 100 / 6
  // = 16.7. With SFpr 1 the margin is unchanged. SFpr must not be 0.
  return sm * APRmap / (1 / SFpr + APRmap - 1);
}

void TTurbcompform::BookPowerOnShaft() {
  if (!Shaft) return;
  // The power is added to what other components have booked, so a second call for the same point
  // would count it twice.
  Shaft->Pabsorbed += dHWadiab;
  // Percentages are converted to the shaft's side: 95 with a gear ratio of 2 gives 47.5. Each
  // caller overwrites Nperc, whereas corrected speed and its temperature below come from the first
  // component only, until Speed_is_Set is cleared again.
  Shaft->Nperc = Nperc / GearRatio;
  if (!Shaft->Speed_is_Set) {
    Shaft->Ncperc = Ncperc / GearRatio;
    Shaft->Tcorr = In1.Tt;
    Shaft->Speed_is_Set = true;
  }
}
