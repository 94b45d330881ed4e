// The fan (see Fan.h).
#include "source/components/Fan.h"

#include <cmath>
#include <numbers>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/output/OutputOptions.h"

ZOL_REGISTER_CLASS(TFan, TTurbcompform)

// ---- declared inputs ------------------------------------------------------------------------

namespace {

// Runs as the Make hook of the DuctMapControlFrame entry in the input table, because a map frame
// is not a plain field the table can build. The cast relies on the table belonging to TFan alone.
// MapTSheet comes from the base form, so it exists by the time the fan's own inputs are built.
void MakeDuctMapFrame(TFieldForm& Form) {
  auto& f = static_cast<TFan&>(Form);
  f.DuctMapControlFrame = new TMapControlFrame(&f);
  f.DuctMapControlFrame->SetName("DuctMapControlFrame");
  f.DuctMapControlFrame->SetParent(f.MapTSheet);
}

// The order of these items fixes the option numbers tested throughout the fan: 0 is a full map
// with a beta state, 1 an operating line at fixed beta, 2 no map, which Calc accepts at the design
// point only. Reordering the items would change the meaning of each of those tests.
constexpr const char* MapOptionItems = "Map\nOperating Line\nNo Map (DP only)";

} // namespace

// A Min of -1.7e308 leaves a field practically without a lower bound. The design bypass ratio is
// declared that way, so a value of 0 or less can be entered here and is turned away later by
// CheckComponent. The core's design efficiency is missing from the table because the fan uses the
// base form's ETAdes for it.
const TInputDecl TFan::Inputs[] = {
    {ZOL_INPUT(TFan, BPRdes), .Label = "Design bypass ratio", .IDText = "BPRdes", .ParType = ptPR,
     .Min = -1.7e308, .Decimals = 4, .Tag = 11, .Parent = "Design", .Prop = "__BPRdes",
     .Write = pwInsideRange},
    {ZOL_INPUT(TFan, PRdescore), .Label = "Core side design pressure ratio",
     .IDText = "PRdesdesCore", .ParType = ptPR, .Default = 1, .Min = 1, .Decimals = 4, .Tag = 11,
     .Parent = "Design", .Prop = "__PRdescore", .Write = pwInsideRange},
    {ZOL_INPUT(TFan, PRdesduct), .Label = "Duct side design pressure ratio",
     .IDText = "PRdesdesDuct", .ParType = ptPR, .Default = 1, .Min = 1, .Decimals = 4, .Tag = 11,
     .Parent = "Design", .Prop = "__PRdesduct", .Write = pwInsideRange},
    {ZOL_INPUT(TFan, ETAdesduct), .Label = "Duct side design efficiency", .IDText = "ETAdesDuct",
     .ParType = ptRatio, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__ETAdesduct",
     .Write = pwInsideRange},
    {ZOL_INPUT(TFan, ETAgearbox), .Label = "fan drive gearbox efficiency", .IDText = "ETAgearbox",
     .ParType = ptRatio, .Default = 1, .Max = 1, .Parent = "General"},
    {ZOL_INPUT(TFan, CF), .Label = "CF (corr. factor for effect. map mass flow)", .IDText = "CF",
     .ParType = ptRatio, .Max = 1, .Parent = "General"},
    {ZOL_INPUT(TFan, DuctMapOptionsRadioGrpFld), .Label = "Map Options", .Parent = "MapTSheet",
     .Items = MapOptionItems},
    {ZOL_INPUT(TFan, Ncmapdesduct), .Label = "Duct map design rotor speed",
     .IDText = "NcmapdesDuct", .ParType = ptRatio, .Default = 1, .Min = -1.7e308, .Tag = 11,
     .Parent = "MapTSheet"},
    {ZOL_INPUT(TFan, Betamapdesduct), .Label = "Duct map design Beta value",
     .IDText = "BetamapdesDuct", .ParType = ptRatio, .Default = 0.8, .Min = -1.7e308, .Tag = 11,
     .Parent = "MapTSheet"},
    {ZOL_INPUT(TFan, DuctNoNegativeMapEtaCheckFld), .Label = "Truncate negative eta to 0",
     .Parent = "MapTSheet"},
    {ZOL_INPUT(TFan, NoWErrEqDuct), .Label = "Disable duct mass flow error equation",
     .Parent = "Design"},
    {ZOL_INPUT(TFan, dPRcoreperc), .Label = "Core delta pressure ratio", .ParType = ptPR,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    {ZOL_INPUT(TFan, dPRductperc), .Label = "Duct delta pressure ratio", .ParType = ptPR,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    {ZOL_INPUT(TFan, dWcductperc), .Label = "Duct delta corrected flow", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    {ZOL_INPUT(TFan, dETAductperc), .Label = "Duct delta efficiency", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},
    {ZOL_INPUT(TFan, Obpr), .Label = "Bypass ratio", .Parent = "OCompPerfGBox"},
    {ZOL_INPUT(TFan, Osm), .Label = "Surge margin", .Parent = "OCompPerfGBox"},
    {.ID = "DuctMapControlFrame", .Kind = ikCustom, .Make = MakeDuctMapFrame},
    // Older fields: read, never written
    {ZOL_INPUT(TFan, MapFileNameDuctFld), .IDText = "File name",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TFan, MapInterpolTypeDuct), .Parent = "BackwCompatibleControlsTabSheet",
     .Items = "Linear\nQuadratic"},
    {ZOL_INPUT(TFan, MapLocalDuctRadioBtnFld), .Label = "Local",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TFan, MapFileDuctRadioBtnFld), .Label = "File",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TFan, ResetMapSFDuctCheckFld), .Label = "Reset map scale factors",
     .Parent = "BackwCompatibleControlsTabSheet"},
};
ZOL_DECLARED_INPUTS_OF(TFan)

ZOL_DECLARED_PROPERTY_TABLE(
    TFan, TTurbcompform, DoubleProp("_SFncduct", &TFan::GetSFncduct, &TFan::SetSFncduct),
    DoubleProp("_SFprduct", &TFan::GetSFprduct, &TFan::SetSFprduct),
    DoubleProp("_SFetaduct", &TFan::GetSFetaduct, &TFan::SetSFetaduct),
    DoubleProp("_SFwcduct", &TFan::GetSFwcduct, &TFan::SetSFwcduct),
    {"__ETAdescore", pkFloat, "Double", 0,
     [](const TZOLcompform& f) {
       // The core efficiency has no field of its own: this property reads and writes the base's
       // ETAdes. Writing goes through the limiting setter, as in the percentage setters of this
       // class.
       return static_cast<double>(static_cast<const TFan&>(f).ETAdes->Value());
     },
     [](TZOLcompform& f, double v) { static_cast<TFan&>(f).ETAdes->SetValue_inside_MinMax(v); }},
    DoubleProp("_dPRcoreperc", &TFan::GetdPRcoreperc, &TFan::SetdPRcoreperc),
    DoubleProp("_dPRductperc", &TFan::GetdPRductperc, &TFan::SetdPRductperc),
    DoubleProp("_dWcductperc", &TFan::GetdWcductperc, &TFan::SetdWcductperc),
    DoubleProp("_dETAductperc", &TFan::GetdETAductperc, &TFan::SetdETAductperc))

TFan::TFan(TComponent* AOwner) : TTurbcompform(AOwner) {
  SetName("Fan");
  SetCaption("Fan");
  SetHelpContext(41700);
  CompName->SetText("Fan");
  ID->SetText("f");
  Ndes->SetValue(16540);
  Nuserspec->SetValue(16540);
  // The base form's single efficiency field and its mass flow error switch serve the core side
  // here, so their captions are changed. The duct has separate fields declared in the table above.
  ETAdes->EditLabel()->SetCaption("Core side design efficiency");
  NoWErrEq->SetCaption("Disable core mass flow error equation");
  NoWErrEq->SetVisible(true);
  BleedsTSheet->SetTabVisible(true);
  OBleedsGBox->SetVisible(true);
  Aexit2->SetVisible(true);
  Two_gasflows = true;

  // Creates the fields of the input table. They must exist before the option group below is given
  // an index and a handler, and before any code reads a duct field.
  BuildInputs(DeclaredInputs());
  DuctMapOptionsRadioGrpFld->SetItemIndex(0);
  // The controls are adjusted on a click only while the form is on screen. FormShow calls
  // InitializeMapControls itself, so a change made while the form is hidden is caught up when it
  // is shown.
  DuctMapOptionsRadioGrpFld->OnClick = [this](TObject*) {
    if (Visible()) InitializeMapControls();
  };
  MakeMaps();
}

TFan::~TFan() = default;

// Two_gasflows is set again and the maps are made again after the base has run. MakeMaps creates
// just what is absent, so calling it here as well as in the constructor does not replace a map
// that is still there.
void TFan::FormCreate(TObject* Sender) {
  TTurbcompform::FormCreate(Sender);
  Two_gasflows = true;
  MakeMaps();
}

// The duct map belongs to the fan through its smart pointer and is released before the base takes
// down the form. Methods that can run without it therefore test MapDuct first.
void TFan::FormDestroy(TObject* Sender) {
  MapDuct.reset();
  TTurbcompform::FormDestroy(Sender);
}

void TFan::MakeMaps() {
  const std::vector<std::string> keys{"Mass Flow", "Efficiency", "Pressure Ratio"};
  // The gas-path base forgets its map when the form is created.
  if (!Map)
    CreateTurbMap(std::make_unique<TCompressorMap>(mtCompressor, this, keys, "", "Fan Core Map"));
  if (!MapDuct)
    MapDuct = std::make_unique<TCompressorMap>(mtCompressor, this, keys, "", "Fan Duct Map");
}

TColor TFan::DefaultCompColor() {
  return RGB(95, 255, 255);
}

// The base holds its map under a more general type. The cast gives null when there is no map or it
// is not a compressor map, and ReadMaps treats that as a failure.
TCompressorMap* TFan::CoreMap() const {
  return dynamic_cast<TCompressorMap*>(Map.get());
}

double TFan::SFeffDuct(int32_t Index) const {
  return MapDuct ? MapDuct->SFeff(Index) : 1.0;
}

// ---- published properties ---------------------------------------------------------------------

double TFan::GetSFncduct() const {
  return MapDuct ? MapDuct->SF[iSFnc] : 0.0;
}
// Without a duct map the setters of the duct scale factors drop the value and the getters return
// 0. A 0 read here can thus mean a missing map, whereas SFeffDuct answers 1 in that case so that a
// product stays unchanged.
void TFan::SetSFncduct(double v) {
  if (MapDuct) MapDuct->SF[iSFnc] = v;
}
double TFan::GetSFprduct() const {
  return MapDuct ? MapDuct->SF[iSFpr] : 0.0;
}
void TFan::SetSFprduct(double v) {
  if (MapDuct) MapDuct->SF[iSFpr] = v;
}
double TFan::GetSFetaduct() const {
  return MapDuct ? MapDuct->SF[iSFeta] : 0.0;
}
void TFan::SetSFetaduct(double v) {
  if (MapDuct) MapDuct->SF[iSFeta] = v;
}
double TFan::GetSFwcduct() const {
  return MapDuct ? MapDuct->SF[iSFwc] : 0.0;
}
void TFan::SetSFwcduct(double v) {
  if (MapDuct) MapDuct->SF[iSFwc] = v;
}
// Reading and writing are not symmetrical for the four percentages. The getter hands both the map
// and the field to GetMapModPercentage, while the setter changes the field alone. A newly set
// value reaches the map's deterioration factor at the next SetDeterioration. The const_cast is
// needed because GetMapModPercentage is not const.
double TFan::GetdPRcoreperc() const {
  return const_cast<TFan*>(this)->GetMapModPercentage(Map.get(), iSFpr, dPRcoreperc);
}
void TFan::SetdPRcoreperc(double v) {
  dPRcoreperc->SetValue_inside_MinMax(v);
}
double TFan::GetdPRductperc() const {
  return const_cast<TFan*>(this)->GetMapModPercentage(MapDuct.get(), iSFpr, dPRductperc);
}
void TFan::SetdPRductperc(double v) {
  dPRductperc->SetValue_inside_MinMax(v);
}
double TFan::GetdWcductperc() const {
  return const_cast<TFan*>(this)->GetMapModPercentage(MapDuct.get(), iSFwc, dWcductperc);
}
void TFan::SetdWcductperc(double v) {
  dWcductperc->SetValue_inside_MinMax(v);
}
double TFan::GetdETAductperc() const {
  return const_cast<TFan*>(this)->GetMapModPercentage(MapDuct.get(), iSFeta, dETAductperc);
}
void TFan::SetdETAductperc(double v) {
  dETAductperc->SetValue_inside_MinMax(v);
}

// ---- maps and the project document
// ---------------------------------------------------------------

bool TFan::InitMaps() {
  if (!TTurbcompform::InitMaps()) return false;
  // With option 2 the test ends at its first half, so the frame is not asked for a map and the
  // missing table is no failure.
  return DuctMapOption() == 2 || DuctMapControlFrame->InitMap(this, MapDuct.get());
}

void TFan::CustomReadFromXML(TXmlNode Node) {
  // The base reads first, since the code below looks at fields of the form that must already hold
  // the project's values. A non-blank old file name then overrides what the frame holds, together
  // with the old interpolation choice.
  TTurbcompform::CustomReadFromXML(Node);
  // Older projects kept the duct map's file and interpolation on the form.
  if (!Trim(MapFileNameDuctFld->Text()).empty()) {
    DuctMapControlFrame->MapFileNameFld->SetText(MapFileNameDuctFld->Text());
    DuctMapControlFrame->MapInterPolTypeComboBoxFld->SetItemIndex(MapInterpolTypeDuct->ItemIndex());
  }
  // The table is taken from the project node when the frame says the map is local. The element
  // name has to match the one used in CustomWriteToXML, otherwise a saved duct map would not be
  // found again.
  if (DuctMapControlFrame->IsLocal()) ReadLocalMapFromXml(MapDuct.get(), Node, "MapDuct");
}

void TFan::CustomWriteToXML(TXmlNode Node) {
  TTurbcompform::CustomWriteToXML(Node);
  if (MapDuct && Node) MapDuct->WriteMapToXml(Node, "MapDuct", DuctMapControlFrame->IsLocal());
}

void TFan::AfterLoad() {
  TTurbcompform::AfterLoad();
  SetExitStaticOptionLabels();
}

// The duct map is saved before the base handles the button. If that fails, the modal result mrNone
// keeps the dialog open and the base handler is not reached, so the user can correct the map data.
void TFan::OKbtnClick(TObject* Sender) {
  if (MapDuct && !DuctMapControlFrame->SaveMapDataToModel()) {
    SetModalResult(mrNone);
    return;
  }
  TTurbcompform::OKbtnClick(Sender);
}

// Mirrors the OK button: the duct map goes back to the model's data first, and a failure there
// keeps the dialog open.
void TFan::CancelbtnClick(TObject* Sender) {
  if (MapDuct && !DuctMapControlFrame->RevertMapDataFromModel()) {
    SetModalResult(mrNone);
    return;
  }
  TTurbcompform::CancelbtnClick(Sender);
}

// Output names for the core map frame. The "c" marks the core and FormShow uses "d" for the duct.
// The speed name "Nc" plus the component id is the same in both lists, because both sides turn on
// one rotor and have one corrected speed.
std::array<std::string, 5> TFan::MapFrameFieldNames() {
  const std::string id = CompParID();
  return {"Betamapc" + id, "Nc" + id, "Wcc" + id, "Etac" + id, "PRc" + id};
}

void TFan::FormShow(TObject* Sender) {
  TTurbcompform::FormShow(Sender);
  const std::string id = CompParID();
  if (MapDuct)
    DuctMapControlFrame->InitializeMapControlFrame(
        this, MapDuct.get(), {"Betamapd" + id, "Nc" + id, "Wcd" + id, "Etad" + id, "PRd" + id},
        {"Beta", "Nc", "WC", "Eta", "PR"}, "Fan map",
        {ptRatio, ptNrpm, ptMassflow, ptRatio, ptRatio}, Betamapdesduct, Ncmapdesduct, true, true);
  // Comes last because the frame set up above must exist with its map before its controls are
  // enabled or disabled by the chosen option.
  InitializeMapControls();
}

void TFan::InitializeMapControls() {
  TTurbcompform::InitializeMapControls();
  const int32_t o = DuctMapOption();
  // Without a full map the beta value is no longer a free choice: it is set to 1 and its field is
  // disabled below. Calc then uses this design value directly, as there is no beta state for
  // options 1 and 2.
  if (DuctMapOptionsRadioGrpFld->Enabled() && o != 0) Betamapdesduct->SetValue(1.0);
  DuctMapControlFrame->EnableDisableMapControl(o == 0 || o == 1);
  DuctMapControlFrame->SetNoScalingOptionEnabled(o == 0);
  DuctMapControlFrame->SetInterpolationOptionEnabled(o == 0 || o == 1);
  // A field is enabled when the option needs it and the current configuration and case allow it.
  // An operating line still needs its design speed but no beta, hence the different conditions of
  // the next two lines.
  const bool active = ControlActiveForCfgAndCase(Betamapdesduct, false);
  Betamapdesduct->SetEnabled(o == 0 && active);
  Ncmapdesduct->SetEnabled((o == 0 || o == 1) && active);
}

void TFan::SetExitStaticOptionLabels() {
  TTurbcompform::SetExitStaticOptionLabels();
  // The two exit fields hold a Mach number, a velocity or an area depending on one shared option,
  // so unit type and caption must change together. With the Mach option the captions read "M core"
  // and "M duct". Any option other than Mach or velocity is shown as an area.
  const TStaticSpecOption o = ExitStaticOption();
  const TParType pt = o == ssoMach ? ptRatio : o == ssoVelocity ? ptVelocity : ptArea;
  const char* label = o == ssoMach ? "M" : o == ssoVelocity ? "V" : "A";
  Aexit1->SetParType(pt);
  Aexit2->SetParType(pt);
  Aexit1->EditLabel()->SetCaption(std::string(label) + " core");
  Aexit2->EditLabel()->SetCaption(std::string(label) + " duct");
}

void TFan::SetMapCurveOutput() {
  TTurbcompform::SetMapCurveOutput();
  // Map parameters in the output need the corrected flows with them, so Owcin is checked and then
  // locked. Unchecking the map parameters unlocks it again but leaves it checked. A Tag of 100
  // keeps it locked in either case.
  if (Omappars->Checked()) Owcin->SetChecked(true);
  Owcin->SetEnabled(!Omappars->Checked() && Owcin->Tag() != 100);
}

void TFan::Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget) {
  TTurbcompform::Set_Station_and_Par_NumberStrings(OutputTarget);
  // The core exit's ratios and names end in "c", the duct's in "d".
  RatioStr1 = OutNrStr1 = "c";
  RatioStr2 = OutNrStr2 = "d";
}

// ---- states and errors ----------------------------------------------------------------------

bool TFan::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TTurbcompform::DefineStatesAndErrors(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  // Clears the indices of an earlier definition. An index below 1 means that there is no such
  // state or error, and Calc tests for that before it touches the vectors. A stale index would
  // read or write the entry of another component.
  istateBPR = istateBetacore = istateBetaduct = ierrorWcore = ierrorWduct = 0;
  // The rotor speed belongs to the shaft, not to the fan. An istate of 0 means that no component
  // has claimed it yet. The first one to do so adds the state, or stores -1 when the speed is not
  // free, and the others on the shaft then leave it alone.
  if (Shaft && Shaft->istate == 0) {
    if (ModelOpt->ItemIndex() == 0)
      m->AddState(istateN, ShortIDstr(), "rotor speed");
    else
      istateN = -1;
    Shaft->istate = istateN;
  }
  m->AddState(istateBPR, ShortIDstr(), "Bypass ratio");
  // Beta is an unknown with a full map only. On an operating line it stays at its design value, so
  // a state for it would have no influence on the errors. The error equations can be switched off
  // separately, and the user must keep the number of states and errors in balance.
  if (MapOption() == 0) m->AddState(istateBetacore, ShortIDstr(), "core map beta");
  if (DuctMapOption() == 0) m->AddState(istateBetaduct, ShortIDstr(), "duct map beta");
  if (!NoWErrEq->Checked()) m->AddError(ierrorWcore, ShortIDstr(), "W-Wmap core");
  if (!NoWErrEqDuct->Checked()) m->AddError(ierrorWduct, ShortIDstr(), "W-Wmap duct");
  return true;
}

bool TFan::SetStateFromData() {
  if (!TTurbcompform::SetStateFromData()) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return true;
  const double ndes = FieldValue(Ndes);
  // The speed state is relative to design: 14886 rpm with a design speed of 16540 rpm gives 0.9.
  // The test on istateN skips both a missing state and the -1 of a prescribed speed, and the one
  // on ndes avoids a division by zero.
  if (istateN >= 1 && ndes > 1e-14) m->StateVector()[istateN] = N / ndes;
  if (MapOption() == 0) StateFromValue(istateBetacore, Betamapcore, FieldValue(Betamapdes));
  if (DuctMapOption() == 0) StateFromValue(istateBetaduct, Betamapduct, FieldValue(Betamapdesduct));
  // The bypass ratio is also held relative to its design value, since Calc multiplies the state by
  // BPRdes. A state of 0.8 with a design ratio of 5 means an actual ratio of 4.
  StateFromValue(istateBPR, BPR, FieldValue(BPRdes));
  return true;
}

bool TFan::CheckComponent(TCalcMode Mode) {
  if (!TTurbcompform::CheckComponent(Mode)) return false;
  // No bypass flow would scale the duct map to zero flow and leave its beta
  // state without effect.
  if (!(FieldValue(BPRdes) > 0)) {
    CompMessageDlg("Design bypass ratio must be larger than 0 in " + IDstr(), mtError, {mbOK}, 0);
    return false;
  }
  // The shaft power is divided by this efficiency at the end of Calc. Writing the test as a
  // negated comparison also rejects a value that is not a number.
  if (!(FieldValue(ETAgearbox) > 0)) {
    CompMessageDlg("Fan drive gear box efficiency must be larger than 0 in " + IDstr(), mtError,
                   {mbOK}, 0);
    return false;
  }
  return true;
}

// ---- maps ---------------------------------------------------------------------------------------

bool TFan::ReadMaps(TCalcMode, double ABetamapcore, double ANcmapcore, double ABetamapduct,
                    double ANcmapduct, double& AWcmapcore, double& AETAmapcore, double& APRmapcore,
                    double& AWcmapduct, double& AETAmapduct, double& APRmapduct) {
  // When the run needs no off-design maps this succeeds and leaves all outputs as they were. At
  // the design point Calc then fills them with the design values themselves.
  if (!OwningModelForm || !OwningModelForm->NeedODmaps()) return true;
  // Tables: mass flow, efficiency, pressure ratio.
  if (MapOption() <= 1) {
    TCompressorMap* c = CoreMap();
    if (!c || !c->Out3(ABetamapcore, ANcmapcore, Loc(), AWcmapcore, AETAmapcore, APRmapcore))
      return false;
    // Truncation is optional. The negated comparison also turns an efficiency that is not a number
    // into 0.
    if (NoNegativeMapEtaCheckFld->Checked() && !(AETAmapcore >= 0)) AETAmapcore = 0;
  }
  if (DuctMapOption() <= 1) {
    if (!MapDuct ||
        !MapDuct->Out3(ABetamapduct, ANcmapduct, Loc(), AWcmapduct, AETAmapduct, APRmapduct))
      return false;
    if (DuctNoNegativeMapEtaCheckFld->Checked() && !(AETAmapduct >= 0)) AETAmapduct = 0;
  }
  return true;
}

void TFan::SetDeterioration(TCalcMode CalcMode) {
  TTurbcompform::SetDeterioration(CalcMode);
  if (!Map || !MapDuct) return;
  // Deterioration acts on off-design calculations only, so the design point scales a new fan. A
  // percentage becomes a factor: -2 gives 0.98. For the core this sets just the pressure ratio and
  // leaves its flow and efficiency factors as the base call made them.
  if (Deteriorated->Checked() && CalcMode > cmDesign) {
    Map->SFdeter[iSFpr] = 1 + FieldValue(dPRcoreperc) / 100;
    MapDuct->SFdeter[iSFpr] = 1 + FieldValue(dPRductperc) / 100;
    MapDuct->SFdeter[iSFwc] = 1 + FieldValue(dWcductperc) / 100;
    MapDuct->SFdeter[iSFeta] = 1 + FieldValue(dETAductperc) / 100;
  } else {
    // Unit factors are put back on both maps, so that factors of an earlier deteriorated run do
    // not carry over into a design calculation or a run with the option off.
    Map->SFdeter = UnitScaleFactors;
    MapDuct->SFdeter = UnitScaleFactors;
  }
}

void TFan::SaveDeterioration() {
  TTurbcompform::SaveDeterioration();
  if (!Map || !MapDuct) return;
  // The reverse of SetDeterioration: a factor of 0.98 is written to the field as -2 percent.
  dPRcoreperc->SetValue((Map->SFdeter[iSFpr] - 1) * 100);
  dPRductperc->SetValue((MapDuct->SFdeter[iSFpr] - 1) * 100);
  dWcductperc->SetValue((MapDuct->SFdeter[iSFwc] - 1) * 100);
  dETAductperc->SetValue((MapDuct->SFdeter[iSFeta] - 1) * 100);
}

// ---- calculation
// ----------------------------------------------------------------------------------

bool TFan::Calc(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  if (!m) return false;
  const int32_t coreOpt = MapOption(), ductOpt = DuctMapOption();
  // Without a map there is nothing from which to find flow, pressure ratio and efficiency away
  // from the design point, so one side without a map is enough to refuse the run.
  if ((coreOpt == 2 || ductOpt == 2) && Mode > cmDesign) {
    CompMessageDlg("\"No map\" option selected! Running model\r\nin Steady State, -Series or "
                   "Transient\r\nis prohibited! in " +
                       Loc(),
                   mtError, {mbOK, mbHelp}, 0);
    return false;
  }
  if (!TTurbcompform::Calc(Mode)) return false;
  const std::string& loc = Loc();
  const double acc = Acrcy();
  const double ndes = FieldValue(Ndes);
  const bool odMaps = m->NeedODmaps();
  const bool coreUsed = coreOpt <= 1, ductUsed = ductOpt <= 1;
  const bool design = Mode == cmDesign;
  // A reference, not a copy: what is written to sfDuct below changes the duct map itself. The
  // core's factors are reached through SF() in the same way.
  TScaleFactorSet& sfDuct = MapDuct->SF;

  // Speed
  SetRotorSpeedFromOption();
  const double rscf = In1.RotorspeedCorrectionFactor;
  // The design point imposes its own speed and derives the speed scale factors from it, and off
  // design the same relation is turned round to find the map speed. With 16540 rpm, a map speed of
  // 1 and a correction factor of 1 the scale factor is 16540, and 14886 rpm later gives a map
  // speed of 0.9.
  if (design) {
    N = ndes;
    // GearRatio is the fan speed over the shaft speed: a fan at 5000 rpm with a ratio of 0.5 sets
    // the shaft to 10000 rpm.
    if (Shaft) Shaft->Nt = N / GearRatio;
    Ncmapcore = FieldValue(Ncmapdes);
    Ncmapduct = FieldValue(Ncmapdesduct);
    SF()[iSFnc] = odMaps ? ndes / (Ncmapcore * rscf) : 1.0;
    sfDuct[iSFnc] = odMaps ? ndes / (Ncmapduct * rscf) : 1.0;
  } else {
    Ncmapcore = N / (SF()[iSFnc] * rscf);
    Ncmapduct = N / (sfDuct[iSFnc] * rscf);
  }
  // The base has room for one map point. It gets the core's speed and, a few lines below, the
  // core's beta.
  Ncmap = Ncmapcore;
  const double betadescore = FieldValue(Betamapdes), betadesduct = FieldValue(Betamapdesduct);
  Betamapcore = coreOpt == 0 ? ValueFromState(istateBetacore, betadescore) : betadescore;
  Betamapduct = ductOpt == 0 ? ValueFromState(istateBetaduct, betadesduct) : betadesduct;
  Betamap = Betamapcore;
  Nc = N / rscf;
  Nperc = FieldValue(Npercdes) * N / ndes;
  // The design corrected speed is stored before the percentage is formed, so the design point
  // gives 100. Off design the value of the last design calculation is used, which therefore has to
  // come first.
  if (design) Ncdes = Nc;
  Ncperc = 100 * Nc / Ncdes;
  // Turns rpm into radians per second: 3000 rpm is about 314.16 rad/s.
  Omega = N * std::numbers::pi / 30;

  // Maps
  if (!ReadMaps(Mode, Betamapcore, Ncmapcore, Betamapduct, Ncmapduct, Wcmapcore, ETAmapcore,
                PRmapcore, Wcmapduct, ETAmapduct, PRmapduct))
    return false;
  if (!design) {
    if (coreUsed) Map->CheckandAbortIfNotLoadedandScaled();
    if (ductOpt != 2) MapDuct->CheckandAbortIfNotLoadedandScaled();
  }

  // Design scaling of both maps, the design corrected flow divided in the
  // design split.
  const double bprdes = FieldValue(BPRdes);
  // The corrected inlet flow is shared by the design bypass ratio. With 600 kg/s and a ratio of 5
  // the core map is scaled to 100 kg/s and the duct map to 500 kg/s.
  if (design) {
    Wcdescore = In1.Wc / (bprdes + 1);
    Wcdesduct = bprdes * In1.Wc / (bprdes + 1);
    // Lets one loop scale both sides. The reference members are bound to the fan's own fields, so
    // assignments in the loop store the design map points that are needed after it.
    struct TSide {
      bool Used;
      double PRdes, Wcdes, ETAdes;
      double &PRmap, &Wcmap, &ETAmap, &PRmapdes, &Wcmapdes, &Etamapdes;
      TMap* M;
      const char *SFpr, *SFwc, *SFeta;
    };
    TSide sides[] = {{coreUsed && odMaps, FieldValue(PRdescore), Wcdescore, FieldValue(ETAdes),
                      PRmapcore, Wcmapcore, ETAmapcore, PRmapdescore, Wcmapdescore, Etamapdescore,
                      Map.get(), "SFpr", "SFwc", "SFeta"},
                     {ductUsed && odMaps, FieldValue(PRdesduct), Wcdesduct, FieldValue(ETAdesduct),
                      PRmapduct, Wcmapduct, ETAmapduct, PRmapdesduct, Wcmapdesduct, Etamapdesduct,
                      MapDuct.get(), "SFprduct", "SFwcduct", "SFetaduct"}};
    const double ncmaps[] = {Ncmapcore, Ncmapduct}, betas[] = {Betamapcore, Betamapduct};
    for (int i = 0; i < 2; ++i) {
      TSide& s = sides[i];
      if (s.Used) {
        s.PRmapdes = s.PRmap;
        s.Wcmapdes = s.Wcmap;
        s.Etamapdes = s.ETAmap;
        // Each of these values is a divisor of a scale factor. A map point with a pressure ratio
        // of 1 has no rise that could be scaled, so it is refused with its speed and beta named.
        // The negated form catches values that are not numbers too.
        if (!(std::fabs(s.PRmapdes - 1) > 1e-15))
          return RefuseMapScaleFactor(s.SFpr, "PR - 1", ncmaps[i], betas[i]);
        if (!(std::fabs(s.Wcmapdes) > 1e-15))
          return RefuseMapScaleFactor(s.SFwc, "corrected flow", ncmaps[i], betas[i]);
        if (!(std::fabs(s.Etamapdes) > 1e-15))
          return RefuseMapScaleFactor(s.SFeta, "efficiency", ncmaps[i], betas[i]);
        // The pressure ratio is scaled by its rise above 1, so a map value of 1 stays 1 after
        // scaling. A design ratio of 1.6 on a map point of 1.5 gives 0.6 / 0.5 = 1.2, and further
        // down 1.2 * 0.5 + 1 returns 1.6. The efficiency factor has to wait until the compression
        // has been calculated.
        s.M->SF[iSFpr] = (s.PRdes - 1) / (s.PRmapdes - 1);
        s.M->SF[iSFwc] = s.Wcdes / s.Wcmapdes;
        s.M->MapScaled = true;
      } else {
        // A side without a map in use takes the design values as its map point with factors of 1,
        // so the formulas after the loop give back exactly the design pressure ratio and flow
        // without a separate branch.
        s.PRmap = s.PRmapdes = s.PRdes;
        s.Wcmap = s.Wcmapdes = s.Wcdes;
        s.ETAmap = s.Etamapdes = s.ETAdes;
        s.M->SF[iSFpr] = 1;
        s.M->SF[iSFwc] = 1;
        s.M->MapScaled = false;
      }
    }
  }

  // Deterioration and variable geometry are brought up to date before the effective scale factors
  // are read below. Moving this down would let the pressure ratios and flows work with the factors
  // of the previous calculation.
  SetDeterioration(Mode);
  if (!SetVariableGeom(Mode)) return false;
  // The duct takes the core's variable geometry.
  MapDuct->SFvg = Map->SFvg;

  PRcore = SFeff(iSFpr) * (PRmapcore - 1) + 1;
  PRduct = SFeffDuct(iSFpr) * (PRmapduct - 1) + 1;
  for (double* pr : {&PRcore, &PRduct})
    if (!(*pr >= 1e-14)) *pr = 1e-14;
  // Flows as the scaled maps give them, still corrected. They become actual flows further down by
  // division by the inlet's flow correction factor.
  Wcompccore = SFeff(iSFwc) * Wcmapcore;
  Wcompcduct = SFeffDuct(iSFwc) * Wcmapduct;

  // The design efficiency may be entered as polytropic. One member of each pair is filled here and
  // the other stays 0. Both are read back after CalcCompression, which takes the pairs along. Off
  // design the map efficiency is an isentropic one, whatever the entry option says.
  const bool polyDes = design && PolytropicCheckFld->Checked();
  TEfficiencies etaCore{0, 0}, etaDuct{0, 0};
  if (design) {
    (polyDes ? etaCore.Polytropic : etaCore.Isentropic) = FieldValue(ETAdes);
    (polyDes ? etaDuct.Polytropic : etaDuct.Isentropic) = FieldValue(ETAdesduct);
  } else {
    // Both sides use the Reynolds number index of the common inlet, but each applies its own map's
    // correction.
    etaCore.Isentropic = SFeff(iSFeta) * Map->ReynoldsFactor(In1.RNIrel) * ETAmapcore;
    etaDuct.Isentropic = SFeffDuct(iSFeta) * MapDuct->ReynoldsFactor(In1.RNIrel) * ETAmapduct;
  }

  // Surge margins
  SurgeMarginCore = SurgeMarginDuct = 0;
  // A margin is worked out for a full map only. With an operating line, no map or no need for
  // off-design maps it is reported as 0, which does not mean that the fan is at surge.
  if (odMaps && coreOpt == 0)
    SurgeMarginCore = ScaledSurgeMargin(CoreMap(), Wcmapcore, PRmapcore, SFeff(iSFpr));
  if (odMaps && ductOpt == 0)
    SurgeMarginDuct = ScaledSurgeMargin(MapDuct.get(), Wcmapduct, PRmapduct, SFeffDuct(iSFpr));

  // The split of the flows
  BPR = design || istateBPR < 1 ? bprdes : bprdes * m->StateVector()[istateBPR];
  // Two flows are kept apart from here on. Wincore and Winduct share out what arrives at the
  // inlet, while the exits carry the total that the maps pass. Both are divided by the actual
  // bypass ratio: 600 kg/s at a ratio of 5 gives 100 and 500. The two totals agree when the flow
  // errors are zero.
  Wincore = In1.W / (BPR + 1);
  Winduct = In1.W * BPR / (BPR + 1);
  Out1.Wliquid = In1.Wliquid / (BPR + 1);
  Out2.Wliquid = BPR * In1.Wliquid / (BPR + 1);
  const double wg = (Wcompccore + Wcompcduct) / In1.FlowCorrectionFactor;
  Out1.Wgas = wg / (BPR + 1);
  Out2.Wgas = BPR * wg / (BPR + 1);
  Out1.W = Out1.Wgas + Out1.Wliquid;
  Out2.W = Out2.Wgas + Out2.Wliquid;
  Out1.A = design ? FieldValue(Aexit1) : Aexit1des;
  Out2.A = design ? FieldValue(Aexit2) : Aexit2des;

  // Compression of both sides
  if (!CalcCompression(In1, polyDes, loc, {.PR = PRcore, .Acc = acc}, etaCore, Out1)) return false;
  // The isentropic value is read back because it is needed for the scale factor whichever way the
  // design efficiency was entered. This is why the factor is set after the compression: a result
  // of 0.90 on a map point of 0.88 gives about 1.023.
  ETAcore = etaCore.Isentropic;
  ETApolycore = etaCore.Polytropic;
  if (design) {
    // Covers the side without a map as well. It skipped the checks in the loop above, and its map
    // efficiency is the entered design efficiency, which can be 0.
    if (!(std::fabs(Etamapdescore) > 1e-15))
      return RefuseMapScaleFactor("SFeta", "efficiency", Ncmapcore, Betamapcore);
    SF()[iSFeta] = ETAcore / Etamapdescore;
  }
  if (!CalcCompression(In1, polyDes, loc, {.PR = PRduct, .Acc = acc}, etaDuct, Out2)) return false;
  ETAduct = etaDuct.Isentropic;
  ETApolyduct = etaDuct.Polytropic;
  if (design) {
    if (!(std::fabs(Etamapdesduct) > 1e-15))
      return RefuseMapScaleFactor("SFetaduct", "efficiency", Ncmapduct, Betamapduct);
    sfDuct[iSFeta] = ETAduct / Etamapdesduct;
  }

  // The effective split the maps see, and the stream exchange when it
  // differs from the actual split: the side that the maps give too little
  // flow receives the other side's state for the difference.
  const double cf = FieldValue(CF);
  // Duct shares of the flow: xd at design, x actual, and xe between them according to CF. For a
  // design ratio of 5, an actual ratio of 4 and CF 0.5 they are 0.8333, 0.8 and 0.8167, so BPRmap
  // is about 4.45. CF 1 makes the maps see the actual split and CF 0 keeps them at the design
  // split.
  const double xd = bprdes / (bprdes + 1), x = BPR / (BPR + 1);
  const double xe = xd + cf * (x - xd);
  BPRmap = xe / (1 - xe);
  Wcorr = (1 / (bprdes + 1) - 1 / (BPR + 1)) * In1.Wgas;
  if (!design) {
    // The core takes more than its map's share, so part of its flow has the duct's state. In the
    // example above k is 0.1833 and the actual core share 0.2, which makes a 0.083 and b 0.917.
    // The weights add up to 1. Enthalpy and total pressure are mixed, and the temperature then
    // follows from the mixed enthalpy.
    if (BPR <= BPRmap) {
      const double k = 1 / (BPRmap + 1);
      const double a = (1 / (BPR + 1) - k) * (BPR + 1), b = k * (BPR + 1);
      Out1.H = a * Out2.H + b * Out1.H;
      Out1.Pt = a * Out2.Pt + b * Out1.Pt;
      if (!GetT(Out1.Composition, Out1.Tt, loc, {.H = Out1.H, .Acc = acc})) return false;
    } else if (BPR > 1e-15) {
      // The opposite case, with the duct taking core air. At an actual ratio of 6, again with a
      // design ratio of 5 and CF 0.5, a is about 0.014 and b 0.986. The weights are divided by
      // BPR, which is why a bypass ratio near zero is left out.
      const double k = BPRmap / (BPRmap + 1);
      const double a = (BPR / (BPR + 1) - k) * (BPR + 1) / BPR, b = k * (BPR + 1) / BPR;
      Out2.H = a * Out1.H + b * Out2.H;
      Out2.Pt = a * Out1.Pt + b * Out2.Pt;
      if (!GetT(Out2.Composition, Out2.Tt, loc, {.H = Out2.H, .Acc = acc})) return false;
    }
  }
  // Side powers from the exits after the exchange: their sum is the exit
  // enthalpy flow less the inlet's.
  dHWcore = Out1.H * Out1.W - In1.H * Wincore;
  dHWduct = Out2.H * Out2.W - In1.H * Winduct;

  // Finds the static state at both exits from the specified Mach number, velocity or area. It has
  // to follow the stream exchange, which changes total pressure and temperature. A failure is
  // logged with its help context and ends the pass.
  for (TGasconditions* out : {&Out1, &Out2}) {
    std::string msg;
    int help = 0;
    const double spec = FieldValue(out == &Out1 ? Aexit1 : Aexit2);
    if (!SetEquilibrium(loc,
                        {.Mode = Mode, .Option = ExitStaticOption(), .SpecValue = spec, .Acc = acc},
                        *out, true, msg, help)) {
      m->LogErrorMessage(msg, help, false);
      return false;
    }
  }

  // Bleeds from the core side
  dPt = Out1.Pt - In1.Pt;
  // The rises over the core side are set here because CalcBleedFlows takes them as arguments. They
  // are calculated again at the end, once heat soak and volume dynamics may have changed the
  // exits.
  dH = Out1.H - In1.H;
  if (!CalcBleedFlows(Mode, dH, dPt, ETApolycore)) return false;
  // The bleeds reduce both the core's power and its exit flow. The total power must be summed
  // after this, and the duct side is left untouched.
  dHWcore -= dWHbleed;
  Out1.W -= Wtotbleed;
  Out1.Wgas -= Wtotbleed;
  dHWadiab = dHWcore + dHWduct;

  // Mass-weighted means of the exits
  auto means = [this] {
    // Uses the exit flows as they stand, with the core's already reduced by the bleeds. For 100
    // kg/s at 500 K and 500 kg/s at 340 K the mean is about 366.7 K. Without flow both sides count
    // half, which avoids a division by zero. It is run again after each step that changes the
    // exits.
    Wout = Out1.W + Out2.W;
    const double w1 = Wout > 0 ? Out1.W / Wout : 0.5, w2 = 1 - w1;
    Ttoutmean = w1 * Out1.Tt + w2 * Out2.Tt;
    Ptoutmean = w1 * Out1.Pt + w2 * Out2.Pt;
    Houtmean = w1 * Out1.H + w2 * Out2.H;
    ETAmean = w1 * ETAcore + w2 * ETAduct;
    ETApoly = w1 * ETApolycore + w2 * ETApolyduct;
    Tmean = (In1.Tt + Ttoutmean) / 2;
  };
  means();
  ETA = ETAmean;

  // Flows and errors
  Wcompcoregas = Wcompccore / In1.FlowCorrectionFactor;
  Wcompductgas = Wcompcduct / In1.FlowCorrectionFactor;
  Wcompcore = Wcompcoregas + Out1.Wliquid;
  Wcompduct = Wcompductgas + Out2.Wliquid;
  // The flow each side should have at the effective split, to compare with what its map passes. In
  // the example with CF 0.5, Wcorr is -0.0333 of the inlet gas flow and the core's share becomes
  // 0.1667 + 0.0167 = 0.1833, the same as the k of the exchange. The two shares add up to the
  // inlet gas flow.
  Wcoreeff = In1.Wgas / (bprdes + 1) - cf * Wcorr;
  Wducteff = bprdes * In1.Wgas / (bprdes + 1) + cf * Wcorr;
  // The design gas flow makes the errors dimensionless, so a zero would leave all of them
  // undefined.
  if (In1des.Wgas < 1e-14) throw Exception("Design mass flow 0");
  const double errCore = (Wcompcoregas - Wcoreeff) / In1des.Wgas;
  const double errDuct = (Wcompductgas - Wducteff) / In1des.Wgas;
  // Errors are written off design only, since at the design point the maps have been scaled to the
  // flow. A positive error means that the map passes more than the side receives. Werror below has
  // the opposite sign, inlet less map flow.
  if (!design && ierrorWcore >= 1) m->ErrorVector()[ierrorWcore] = errCore;
  if (!design && ierrorWduct >= 1) m->ErrorVector()[ierrorWduct] = errDuct;
  Wcompgas = Wcompcoregas + Wcompductgas;
  Wcomp = Wcompcore + Wcompduct;
  Wcompc = Wcompccore + Wcompcduct;
  Werror = (In1.Wgas - Wcompgas) / In1des.Wgas;

  // Heat soak: in transients the heat the material gives off raises the
  // work of both sides (referred to enthalpies above 0 K, as the
  // compressor's heat correction).
  Thsoak = Tmean;
  Qhsoak = 0;
  // Outside a transient the heat soak is calculated but the exits are not changed by it. The power
  // must differ from zero because the factor below divides by it.
  if (HeatX->Checked()) {
    if (!CalcHeatSoak(Mode, HeatSoakTFnr, In1.W, Tmean, FieldValue(AGmtl), FieldValue(FCds),
                      FieldValue(Mmtl), FieldValue(CPmtl), FieldValue(Lmtl), FieldValue(Kmtl),
                      In1.Composition, Wgashtdes, Cpgasavgdes, Thsoak, Qhsoak, Tauhsoak, Uhsoak,
                      FChsoak))
      return false;
    if (Mode == cmTransient && std::fabs(dHWadiab) > 1e-14 && Wout > 0) {
      const double hin = CompositionHsens(In1.Composition, In1.Tt);
      const double hout = (CompositionHsens(Out1.Composition, Out1.Tt) * Out1.W +
                           CompositionHsens(Out2.Composition, Out2.Tt) * Out2.W) /
                          Wout;
      // The extra work caused by heat given off during compression, half of it taken to act. With
      // an enthalpy ratio of 1.2, 100 kW of heat and an efficiency of 0.9 it is 0.2 * 100 / 2 /
      // 0.9, about 11.1 kW. At a fan power of 10000 kW the factor is then about 1.011 for both
      // sides.
      dHWht = (hout / hin - 1) * Qhsoak / 2 / ETAmean;
      const double f = (Qhsoak + dHWadiab + dHWht) / dHWadiab;
      dHWcore *= f;
      dHWduct *= f;
      // The core's energy less what its bleeds took: divided by the core flow
      // after the bleeds, the core energy before them would put the bleeds'
      // enthalpy into the core exit a second time.
      Out1.H = (In1.H * Wcompcore + dHWcore - WHbleed) / Out1.W;
      // The duct has no bleeds, so its balance has no bleed term and uses its full flow.
      Out2.H = (In1.H * Wcompduct + dHWduct) / Out2.W;
      if (!GetT(Out1.Composition, Out1.Tt, loc, {.H = Out1.H, .Acc = acc})) return false;
      if (!GetT(Out2.Composition, Out2.Tt, loc, {.H = Out2.H, .Acc = acc})) return false;
      means();
      // The shaft pays for the additional work but not for the heat itself, so Qhsoak is left out
      // here. It has already reached the exits through the factor, and the volume dynamics below
      // receives it separately in Qin.
      dHWadiab += dHWht;
    }
  }

  // Volume dynamics on the mean exit state. The volume receives the flow
  // that passes the fan less the core bleeds, with their enthalpy taken out
  // (as the compressor does): with the bleeds left in, the exits would carry
  // the bleed flow a second time.
  if (Voldyn->Checked()) {
    // The mean enthalpy before the volume acts is kept, because the exits are moved afterwards by
    // the difference to the new mean.
    const double hKept = Houtmean;
    Wouttot = Wcomp - Wtotbleed;
    RHinvoldyn = Wouttot > 1e-14
                     ? (CompositionDeltaH298(In1.Composition, In1.Tt) * Wcomp - WRHbleed) / Wouttot
                     : CompositionDeltaH298(In1.Composition, In1.Tt);
    // Temperature, enthalpy and outflow are passed in with their present values and come back
    // changed. Wouttot serves both as the flow into the volume and as the start value of the flow
    // out of it.
    double tout = Ttoutmean, hout = Houtmean, mdot = 0;
    if (!CalcVdynamics(Mode, VoldynTFnr1, VoldynTFnr2,
                       {.Vol = FieldValue(Volume),
                        .Qin = dHWadiab + Qhsoak,
                        .Tin = In1.Tt,
                        .RHin = RHinvoldyn,
                        .Pin = In1.Pt,
                        .Win = Wouttot,
                        .FARin = In1.FARat,
                        .Pout = Ptoutmean,
                        .FARout = Out1.FARat},
                       In1.Composition, Out1.Composition, tout, hout, Wouttot, mdot, false))
      return false;
    Mdot = mdot;
    Estored = VdynEstored;
    // Each exit takes the mean's change of enthalpy as a difference, and its
    // temperature from its new enthalpy. Enthalpies are absolute and cross
    // zero near 300 K: scaled by the ratio of the new mean to the old one,
    // they blew up near a mean of zero and moved enthalpy between the
    // streams elsewhere, while the temperatures, scaled on their own, no
    // longer matched the enthalpies. The mass-weighted mean is the same
    // either way.
    const double dh = hout - hKept;
    // Both exits keep their share of the flow (the core's after its bleeds;
    // without bleeds that is 1 / (BPR + 1)).
    const double w1 = Wout > 1e-14 ? Out1.W / Wout : 1 / (BPR + 1);
    // Each exit gets the same enthalpy step, so the difference between core and duct enthalpy
    // survives. The temperature is solved from the enthalpy again to keep the two consistent.
    for (TGasconditions* o : {&Out1, &Out2}) {
      o->H += dh;
      if (!GetT(o->Composition, o->Tt, loc, {.H = o->H, .Acc = acc})) return false;
    }
    Out1.W = w1 * Wouttot;
    // The duct takes the remainder instead of its own share, so that the two flows add up exactly
    // to the outflow of the volume. The means have to be renewed afterwards.
    Out2.W = Wouttot - Out1.W;
    means();
  }

  // The final differences belong here because the steps above may have changed both exits. PR and
  // PR2 are the scaled map ratios, so off design they can differ from the ratio of the exit and
  // inlet pressures after the stream exchange.
  dTt = Out1.Tt - In1.Tt;
  dPt = Out1.Pt - In1.Pt;
  PR = PRcore;
  dH = Out1.H - In1.H;
  TR = Out1.Tt / In1.Tt;
  dTt2 = Out2.Tt - In1.Tt;
  dPt2 = Out2.Pt - In1.Pt;
  PR2 = PRduct;
  dH2 = Out2.H - In1.H;
  TR2 = Out2.Tt / In1.Tt;

  // The shaft delivers the fan power and the gearbox's loss.
  dHWadiab /= FieldValue(ETAgearbox);
  // The torque refers to the fan's own speed, not that of the shaft behind the gearbox. At
  // standstill it is set to 0 instead of dividing by zero.
  TQshaft = N >= 1e-14 ? dHWadiab / (N * std::numbers::pi / 30) : 0.0;
  if (design) dHWadiab_des = dHWadiab;
  BookPowerOnShaft();
  return true;
}

bool TFan::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  const bool ok = TTurbcompform::CalcAdditionalOutput(Mode, Converged);
  // The duct's entropy rise is formed after the base call and regardless of its result, which is
  // passed on unchanged.
  dS2 = Out2.S - In1.S;
  return ok;
}

// ---- outputs and report -----------------------------------------------------------------------

void TFan::AddMeasurementsAndConditions() {
  TTurbcompform::AddMeasurementsAndConditions();
  if (!Map || !MapDuct || !Conditions) return;
  const TUnitSystem us = CompUnitSystem();
  // Reports the deterioration factors as fractions, so an undeteriorated side shows 1. The
  // suffixes c and d separate core and duct under otherwise equal names.
  auto cond = [&](const char* Name, TMap* M, int32_t Index) {
    Conditions->AddObject(Name, new TParameter(Name, M->SFdeter[Index], ptFraction, us, "", ""));
  };
  cond("Eta_is_c", Map.get(), iSFeta);
  cond("Wc_c", Map.get(), iSFwc);
  cond("PR_c", Map.get(), iSFpr);
  cond("Eta_is_d", MapDuct.get(), iSFeta);
  cond("Wc_d", MapDuct.get(), iSFwc);
  cond("PR_d", MapDuct.get(), iSFpr);
}

void TFan::OutputDataTo(TOutputTarget T) {
  TTurbcompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  // Adds the component id to each name, so that several fans in one model keep separate output
  // columns.
  auto post = [&](const std::string& Name, double V, TParType Pt) {
    m->AddToOutput(this, T, Name + id, V, Pt, us);
  };
  if (Owcin->Checked()) {
    post("Wcc", Wcompccore, ptMassflow);
    post("Wcd", Wcompcduct, ptMassflow);
  }
  if (Obetamap->Checked()) {
    post("Betamapc", Betamapcore, ptFraction);
    post("Betamapd", Betamapduct, ptFraction);
  }
  if (Oeta->Checked()) {
    post("ETAc", ETAcore, ptFraction);
    post("ETAd", ETAduct, ptFraction);
  }
  if (Oetapoly->Checked()) {
    post("ETAcpol", ETApolycore, ptFraction);
    post("ETAdpol", ETApolyduct, ptFraction);
  }
  if (Osm->Checked()) {
    post("SMcore", SurgeMarginCore, ptPercent);
    post("SMduct", SurgeMarginDuct, ptPercent);
  }
  if (Obpr->Checked()) post("BPR", BPR, ptRatio);
  if (Omapscalefact->Checked() && MapDuct) {
    post("SFwcd", MapDuct->SFeff(iSFwc), ptRatio);
    post("SFetad", MapDuct->SFeff(iSFeta), ptRatio);
    post("SFPRd", MapDuct->SFeff(iSFpr), ptRatio);
    post("SFNcd", MapDuct->SFeff(iSFnc), ptRatio);
  }
  if (Odeterioration->Checked()) {
    // These come from the property getters and not straight from the fields, so they follow
    // whatever GetMapModPercentage makes of the map and the field.
    post("dPRcore_detc", GetdPRcoreperc(), ptPercent);
    post("dPRduct_detc", GetdPRductperc(), ptPercent);
    post("dWcduct_detc", GetdWcductperc(), ptPercent);
    post("dETAduct_detc", GetdETAductperc(), ptPercent);
  }
}

void TFan::OutputUnscaledMapParsTo(TOutputTarget T) {
  // Replaces the base's single-map parameters.
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  // Map values before scaling. When a side uses no map they equal the design values that Calc put
  // in their place.
  m->AddToOutput(this, T, "Wcmapcore" + id, Wcmapcore, ptMassflow, us);
  m->AddToOutput(this, T, "Ncmapcore" + id, Ncmapcore, ptRatio, us);
  m->AddToOutput(this, T, "ETAmapcore" + id, ETAmapcore, ptFraction, us);
  m->AddToOutput(this, T, "PRmapcore" + id, PRmapcore, ptRatio, us);
  m->AddToOutput(this, T, "Wcmapduct" + id, Wcmapduct, ptMassflow, us);
  m->AddToOutput(this, T, "Ncmapduct" + id, Ncmapduct, ptRatio, us);
  m->AddToOutput(this, T, "ETAmapduct" + id, ETAmapduct, ptFraction, us);
  m->AddToOutput(this, T, "PRmapduct" + id, PRmapduct, ptRatio, us);
}

void TFan::GeneralDataToLines(TStrings* Lines) {
  TTurbcompform::GeneralDataToLines(Lines);
  TEditToLines(Lines, "Fan drive gear box efficiency", "ETAgearbox", ETAgearbox);
  TEditToLines(Lines, "Correction factor for eff. map flows", "CF", CF);
}

void TFan::DesignDataToLines(TStrings* Lines) {
  // Replaces the base's lines.
  const TUnitSystem us = CompUnitSystem();
  Lines->Add(" ");
  Lines->Add("Design Point Data:");
  Lines->Add(RuleLine('-'));
  TEditToLines(Lines, "Design bypass ratio", "BPRdes", BPRdes);
  TEditToLines(Lines, "Rotor speed", "Ndes " + ParTypeUnits[ptNrpm][us], Ndes);
  TEditToLines(Lines, "Core side pressure ratio", "PRdesdesCore", PRdescore);
  TEditToLines(Lines, "Duct side pressure ratio", "PRdesdesDuct", PRdesduct);
  TEditToLines(Lines, "Core side isentropic efficiency", "ETAdesCore", ETAdes);
  TEditToLines(Lines, "Duct side isentropic efficiency", "ETAdesDuct", ETAdesduct);
}

void TFan::MapDataToLines(TStrings* Lines) {
  // Replaces the base's lines.
  const std::string nUnit = ParTypeUnits[ptNrpm][CompUnitSystem()];
  Lines->Add(" ");
  Lines->Add("Map data:");
  Lines->Add(RuleLine('-'));
  // Prints one side's block. The side name is built into the parameter names, giving
  // "NcmapdesCore" or "BetamapdesDuct". The file name appears only when the map is not kept in the
  // project.
  auto side = [&](const char* Side, TMapControlFrame* Frame, TNumFld* Nc, TNumFld* Beta) {
    if (!Frame->IsLocal())
      Lines->Add(Format("%-40s %s", {std::string(Side) + " side map text file name",
                                     Frame->MapFileNameFld->Text()}));
    TEditToLines(Lines, "Map design rotor speed", std::string("Ncmapdes") + Side + " " + nUnit, Nc);
    TEditToLines(Lines, "Map design Beta value", std::string("Betamapdes") + Side, Beta);
  };
  side("Core", Map1ControlFrame, Ncmapdes, Betamapdes);
  side("Duct", DuctMapControlFrame, Ncmapdesduct, Betamapdesduct);
}

void TFan::DeteriorationDataToLines(TStrings* Lines) {
  // Replaces the base's lines.
  if (!Deteriorated->Checked()) return;
  const std::string pc = ParTypeUnits[ptPercent][CompUnitSystem()];
  Lines->Add(" ");
  Lines->Add("Deterioration data:");
  Lines->Add(RuleLine('-'));
  // The core's flow and efficiency changes are fields of the base form, while its pressure ratio
  // change and the three duct values are the fan's own.
  TEditToLines(Lines, "Core Delta corrected flow", "dWc core " + pc, dWcperc);
  TEditToLines(Lines, "Core Delta isentropic efficiency", "dETA core " + pc, dETAperc);
  TEditToLines(Lines, "Core Delta Pressure Ratio", "dPR core " + pc, dPRcoreperc);
  TEditToLines(Lines, "Duct Delta corrected flow", "dWc duct " + pc, dWcductperc);
  TEditToLines(Lines, "Duct Delta isentropic efficiency", "dETA duct " + pc, dETAductperc);
  TEditToLines(Lines, "Duct Delta Pressure Ratio", "dPR duct " + pc, dPRductperc);
}

void TFan::StateErrorInfoToLines(TStrings* Lines) {
  TTurbcompform::StateErrorInfoToLines(Lines);
  // The last value of each row says whether that state or error is in use. These conditions repeat
  // those of DefineStatesAndErrors and have to be changed along with them. The speed row needs an
  // index of at least 1, so it is off when the speed is prescribed.
  StateErrorTableToLines(
      Lines,
      {{"State 1", istateN, "rotor speed", istateN >= 1},
       {"State 2", istateBPR, "bypass ratio", true},
       {"State 3", istateBetacore, "core map beta value", MapOption() == 0},
       {"State 4", istateBetaduct, "duct map beta value", DuctMapOption() == 0},
       {"Error 1", ierrorWcore, "mass flow - map mass flow core", !NoWErrEq->Checked()},
       {"Error 2", ierrorWduct, "mass flow - map mass flow duct", !NoWErrEqDuct->Checked()}},
      " ");
}
