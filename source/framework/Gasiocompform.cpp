// The gas-path component base: form controls, gas transfer, station names,
// outputs, measurement parameters, the output choices shared over a gas link,
// map glue and report lines. Bleeds are in GasioBleeds.cpp, the physical
// extras in GasioHeat.cpp.
#include "source/framework/Gasiocompform.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "source/output/OutputOptions.h"
#include "vcl/FormBuilder.h"

// Takes over the gas state of the upstream exits at the start of a calculation and, when outputs
// are rebuilt, posts the states of In1, In2, Out1 and Out2 under names made from the station
// numbers. The Inputs table declares the controls, the constructor builds and wires them, and
// their check boxes later decide what OutputDataTo posts and whether the Reynolds index is
// computed. Station strings and link lookups are cached between or within passes, so code that
// changes them must respect the keys that guard the caches. Bleed rows, heat sink grids and the
// optional Map hang on the same form and follow its create, show, OK and destroy events.
ZOL_REGISTER_CLASS(TGasiocompform, TZOLmodelcompform)

namespace {

// The index of a gas link point (In1, In2, Out1, Out2), -1 for others.
int GasLinkIndex(TLinktype Link) {
  // The order In1, In2, Out1, Out2 also indexes FHasLink, FLinkStation, FStationTexts, the arrays
  // of the station key and the local arrays of OutputDataTo. A change of the order here has to be
  // made in those places too.
  switch (Link) {
  case ltIn1:
    return 0;
  case ltIn2:
    return 1;
  case ltOut1:
    return 2;
  case ltOut2:
    return 3;
  default:
    return -1;
  }
}

// An Out1 field as a published property.
TPropInfo Out1Prop(const char* Name, double TGasconditions::*Field) {
  // The field is captured as a member pointer, so one pair of lambdas serves each property of
  // Out1. The casts are unchecked and hold because the table below belongs to TGasiocompform. A
  // write goes straight into Out1 and recalculates nothing.
  return {
      Name,
      pkFloat,
      "Double",
      0,
      [Field](const TZOLcompform& f) { return static_cast<const TGasiocompform&>(f).Out1.*Field; },
      [Field](TZOLcompform& f, double v) { static_cast<TGasiocompform&>(f).Out1.*Field = v; }};
}

} // namespace

// The exit values are plain fields of Out1, while the two scale factors go through getters and
// setters because they live in Map, which may not exist.
ZOL_DECLARED_PROPERTY_TABLE(
    TGasiocompform, TZOLmodelcompform, Out1Prop("_Ttout", &TGasconditions::Tt),
    Out1Prop("_Ptout", &TGasconditions::Pt), Out1Prop("_Wout", &TGasconditions::W),
    Out1Prop("_Wcout", &TGasconditions::Wc), Out1Prop("_Vout", &TGasconditions::V),
    Out1Prop("_Aout", &TGasconditions::A), Out1Prop("_Machout", &TGasconditions::Mach),
    DoubleProp("_SFeta", &TGasiocompform::GetSFeta, &TGasiocompform::SetSFeta),
    DoubleProp("_SFwc", &TGasiocompform::GetSFwc, &TGasiocompform::SetSFwc))

// ---- declared inputs ------------------------------------------------------------------------

namespace {

// Output checks: a check of the output page, listed by the output options'
// remote at its place there.
// (Place 0: not listed).
#define ZOL_GASIO_OUT(Member, Caption, IDstr, Box, Place)                                          \
  {                                                                                                \
    ZOL_INPUT(TGasiocompform, Member), .Label = Caption, .IDText = IDstr, .Parent = Box,           \
                                       .OutputGroup = (Place) ? RemoteOutputGroup : nullptr,       \
                                       .OutputPlace = Place                                        \
  }

// The heat-sink table of one flow.
TNumGrid* MakeHeatSinkGrid(TGasiocompform& g, TWinControl* Parent, const char* Name) {
  // The code addresses these columns by the hs indexes, so the titles must stay in the order of
  // those indexes. A column put in between shifts the settings below and the hooks set in
  // FormCreate.
  TNumGrid* grid =
      MakeTitledGrid(&g, Parent, Name,
                     {"Heat sink component", "A_ht", "A_flow", "D_re", "Re", "k_gas", "Pr",
                      "Nu expression", "Nu", "d_mat", "k_mat", "h_total", "Q_convcond", "Eps_rad",
                      "T_wall", "Q_rad", "Q_total", "User spec Q"});
  // The column settings stand between BeginUpdate and EndUpdate, so the grid can take them as one
  // change. An early return in between would leave the update open.
  grid->BeginUpdate();
  for (int c : {hsName, hsNuExpr})
    grid->Columns()->Items(c)->SetStringCol(true);
  grid->Columns()->Items(hsUserSpecQ)->SetCheckBoxCol(true);
  for (int c : {hsRe, hsPr, hsNu, hsHtotal, hsQconvcond, hsTwall, hsQrad})
    grid->Columns()->Items(c)->SetReadOnly(true);
  grid->EndUpdate();
  return grid;
}

// An unchecked cast for the Make functions, which receive the general form type. It holds because
// the table that stores them is the one of TGasiocompform.
TGasiocompform& Gasio(TFieldForm& Form) {
  return static_cast<TGasiocompform&>(Form);
}

// A drop-down over a grid's cells, shown while a cell of its column is edited.
TComboBox* MakeCellCombo(TGasiocompform& g, TWinControl* Parent, const char* Name) {
  // The form owns the combo and the tab sheet is its parent on screen. It starts hidden; the
  // OnSelectCell handlers set in the constructor show it for the matching column and hide it for
  // the others.
  auto* c = new TComboBox(&g);
  c->SetName(Name);
  c->SetParent(Parent);
  c->SetVisible(false);
  return c;
}

} // namespace

// Order matters here: an entry names its parent by text, and the Make functions use members such
// as HeatSinkTSheet and BleedsTSheet directly, so a container has to stand before what it holds.
// The output places need not follow the order of the entries: Otsin has 120 and stands before
// Otsout with 110. Sheets such as OutpTSheet, which no entry here makes, must exist beforehand.
const TInputDecl TGasiocompform::Inputs[] = {
    // Output names
    {ZOL_INPUT(TGasiocompform, Ostatnrs), .Label = "Station nrs.", .Parent = "Onamesgbox",
     .OutputGroup = RemoteOutputGroup, .OutputPlace = 20, .Checked = true},
    // Output tab
    {ZOL_INPUT(TGasiocompform, OPressGBox), .Label = "Pressure", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(Optin, "Total In", "Pt in", "OPressGBox", 30),
    ZOL_GASIO_OUT(Optout, "Total Out", "Pt out", "OPressGBox", 40),
    ZOL_GASIO_OUT(Opsin, "Static In", "Ps in", "OPressGBox", 50),
    ZOL_GASIO_OUT(Opsout, "Static Out", "Ps out", "OPressGBox", 60),
    ZOL_GASIO_OUT(Opr, "Total PR", nullptr, "OPressGBox", 70),
    ZOL_GASIO_OUT(Odp, "Delta Ptotal", nullptr, "OPressGBox", 80),
    {ZOL_INPUT(TGasiocompform, OTempGBox), .Label = "Temperature", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(Ottin, "Total In", "Tt in", "OTempGBox", 90),
    ZOL_GASIO_OUT(Ottout, "Total Out", "Tt out", "OTempGBox", 100),
    ZOL_GASIO_OUT(Otsin, "Static In", "Ts in", "OTempGBox", 120),
    ZOL_GASIO_OUT(Otsout, "Static Out", "Ts out", "OTempGBox", 110),
    ZOL_GASIO_OUT(Odt, "Delta Ttotal", nullptr, "OTempGBox", 130),
    ZOL_GASIO_OUT(Otr, "Total TR", nullptr, "OTempGBox", 0),
    {ZOL_INPUT(TGasiocompform, OFlowsGBox), .Label = "Flows", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(Owin, "In", "W in", "OFlowsGBox", 140),
    ZOL_GASIO_OUT(Owout, "Out", "W out", "OFlowsGBox", 150),
    ZOL_GASIO_OUT(Owcin, "Corrected in", "Wc in", "OFlowsGBox", 160),
    ZOL_GASIO_OUT(Omach, "Mach", nullptr, "OFlowsGBox", 170),
    ZOL_GASIO_OUT(Ov, "Velocity", nullptr, "OFlowsGBox", 180),
    ZOL_GASIO_OUT(Oa, "Cross Areas", nullptr, "OFlowsGBox", 190),
    {ZOL_INPUT(TGasiocompform, OHSGBox), .Label = "H, S", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(OHSin, "In", "H,S in", "OHSGBox", 200),
    ZOL_GASIO_OUT(OHSout, "Out", "H, S out", "OHSGBox", 210),
    ZOL_GASIO_OUT(Odhds, "dH,dS", nullptr, "OHSGBox", 220),
    ZOL_GASIO_OUT(ORH, "RH", nullptr, "OHSGBox", 0),
    {ZOL_INPUT(TGasiocompform, OEffectsGBox), .Label = "Effects data", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(Ovoldyn, "Gas Vol. dyn.", nullptr, "OEffectsGBox", 230),
    ZOL_GASIO_OUT(OHeatX, "Heat soakage", nullptr, "OEffectsGBox", 250),
    ZOL_GASIO_OUT(Oheatsink, "Heat sink", nullptr, "OEffectsGBox", 240),
    ZOL_GASIO_OUT(Odeterioration, "Deterioration", nullptr, "OEffectsGBox", 0),
    {ZOL_INPUT(TGasiocompform, OGCGBox), .Label = "Gas comp.", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(OGCin, "In", "Gas composition in", "OGCGBox", 260),
    ZOL_GASIO_OUT(OGCout, "Out", "Gas composition out", "OGCGBox", 270),
    {ZOL_INPUT(TGasiocompform, OCpGmGBox), .Label = "Cp,Gamma,Rho,R,Mu", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(OCpGmRhoRin, "In", "Cp,Gamma,Rho,R,Mu in", "OCpGmGBox", 280),
    ZOL_GASIO_OUT(OCpGmRhoRout, "Out", "Cp,Gamma,Rho,R,Mu out", "OCpGmGBox", 290),
    {ZOL_INPUT(TGasiocompform, ORNIGBox), .Label = "RNI, Re", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(ORNIRein, "In", "RNI, Re in", "ORNIGBox", 300),
    ZOL_GASIO_OUT(ORNIReout, "Out", "RNI, Re out", "ORNIGBox", 310),
    {ZOL_INPUT(TGasiocompform, OBleedsGBox), .Label = "Bleeds", .Parent = "OutpTSheet",
     .Hidden = true},
    ZOL_GASIO_OUT(Owbleed, "W flow", "Bleeds W flow", "OBleedsGBox", 320),
    ZOL_GASIO_OUT(Owfrac, "W fraction", "Bleeds W fraction", "OBleedsGBox", 330),
    ZOL_GASIO_OUT(Otbleed, "T", "Bleeds T bleed", "OBleedsGBox", 340),
    ZOL_GASIO_OUT(Ohbleed, "H", "Bleeds H bleed", "OBleedsGBox", 350),
    ZOL_GASIO_OUT(Opbleed, "P", "Bleeds P bleed", "OBleedsGBox", 360),
    {ZOL_INPUT(TGasiocompform, OMapGBox), .Label = "Map", .Parent = "OutpTSheet"},
    ZOL_GASIO_OUT(Omapscalefact, "Scale factors", "Map scale factors", "OMapGBox", 480),
    ZOL_GASIO_OUT(Omappars, "Oper.curve pars", "Map oper.curve pars", "OMapGBox", 490),
    ZOL_GASIO_OUT(Ounscaledmappars, "Unscaled", "Unscaled map parameters", "OMapGBox", 0),

    // Exit statics (design tab); the areas are design inputs but keep tag 0.
    {ZOL_INPUT(TGasiocompform, ExitStaticGBox), .Label = "Exit static conditions",
     .Parent = "Design"},
    {ZOL_INPUT(TGasiocompform, Aexit1), .Label = "Aexit", .IDText = "Exit area", .ParType = ptArea,
     .Decimals = 6, .Parent = "ExitStaticGBox"},
    {ZOL_INPUT(TGasiocompform, Aexit2), .Label = "Aexit 2", .IDText = "Exit area flow 2",
     .ParType = ptArea, .Decimals = 6, .Parent = "ExitStaticGBox", .Hidden = true},
    {ZOL_INPUT(TGasiocompform, ExitStaticOptionCBoxFld), .Parent = "ExitStaticGBox",
     .Items = "Area\nMach\nVelocity"},

    // Volume dynamics and heat soak
    {ZOL_INPUT(TGasiocompform, GasDynTSheet), .Label = "Gas dynamics / Heat soak",
     .Parent = "PageControl1"},
    {ZOL_INPUT(TGasiocompform, VolFlow1GBox), .Label = "Volume dynamics", .Parent = "GasDynTSheet"},
    {ZOL_INPUT(TGasiocompform, Voldyn), .Label = "Calculate volume dynamics during transient",
     .Parent = "VolFlow1GBox"},
    {ZOL_INPUT(TGasiocompform, Volume), .Label = "Effective volume", .ParType = ptVolume,
     .Parent = "VolFlow1GBox"},
    {ZOL_INPUT(TGasiocompform, VolFlow2GBox), .Label = "Volume dynamics flow 2",
     .Parent = "GasDynTSheet", .Hidden = true},
    {ZOL_INPUT(TGasiocompform, Voldyn2),
     .Label = "Calculate volume dynamics during transient in flow 2", .Parent = "VolFlow2GBox"},
    {ZOL_INPUT(TGasiocompform, Volume2), .Label = "Effective volume", .ParType = ptVolume,
     .Parent = "VolFlow2GBox"},
    {ZOL_INPUT(TGasiocompform, HeatSoakActiveLabel), .Label = "Heat soakage active",
     .Parent = "GasDynTSheet"},
    {ZOL_INPUT(TGasiocompform, HeatSoakPanel1), .Parent = "GasDynTSheet"},
    {ZOL_INPUT(TGasiocompform, HeatX), .Label = "Flow 1", .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, AGmtl), .Label = "effective contact surface", .IDText = "Heatsoak A",
     .ParType = ptArea, .Default = 1.0, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, FCds), .Label = "film coefficient at design point",
     .IDText = "Heat soak FChsoak", .Default = 0.78, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, Mmtl), .Label = "effective mass", .IDText = "Heat soak mass",
     .ParType = ptMass, .Default = 1.0, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, CPmtl), .Label = "specific heat component material",
     .IDText = "Heat soak Cp", .ParType = ptCpS, .Default = 470.0, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, Lmtl), .Label = "effective length heat flow transport",
     .IDText = "Heat soak Leff", .ParType = ptLength, .Default = 0.01, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, Kmtl), .Label = "material thermal conductivity",
     .IDText = "Heat soak k", .Default = 50.0, .Parent = "HeatSoakPanel1"},
    {ZOL_INPUT(TGasiocompform, HeatSoakPanel2), .Parent = "GasDynTSheet", .Hidden = true},
    {ZOL_INPUT(TGasiocompform, HeatX_2), .Label = "Flow 2", .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, AGmtl_2), .Label = "effective contact surface",
     .IDText = "Heatsoak A2", .ParType = ptArea, .Default = 1.0, .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, FCds_2), .Label = "film coefficient at design point",
     .IDText = "Heat soak FChsoak2", .Default = 0.78, .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, Mmtl_2), .Label = "effective mass", .IDText = "Heat soak mass2",
     .ParType = ptMass, .Default = 1.0, .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, CPmtl_2), .Label = "specific heat component material",
     .IDText = "Heat soak Cp2", .ParType = ptCpS, .Default = 470.0, .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, Lmtl_2), .Label = "effective length heat flow transport",
     .IDText = "Heat soak Leff2", .ParType = ptLength, .Default = 0.01, .Parent = "HeatSoakPanel2"},
    {ZOL_INPUT(TGasiocompform, Kmtl_2), .Label = "material thermal conductivity",
     .IDText = "Heat soak k2", .Default = 50.0, .Parent = "HeatSoakPanel2"},

    // Heat sinks
    {ZOL_INPUT(TGasiocompform, HeatSinkTSheet), .Label = "Heat sinks", .Parent = "PageControl1"},
    {.ID = "HeatSinkPages",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // Built by hand, but its name must remain "HeatSinkPages": the two flow sheets declared
           // next find their parent by that text.
           auto& g = Gasio(F);
           g.HeatSinkPages = new TPageControl(&g);
           g.HeatSinkPages->SetName("HeatSinkPages");
           g.HeatSinkPages->SetParent(g.HeatSinkTSheet);
         }},
    {ZOL_INPUT(TGasiocompform, HeatSinkFlow1TSheet), .Label = "Flow 1", .Parent = "HeatSinkPages"},
    {ZOL_INPUT(TGasiocompform, HeatSinkFlow2TSheet), .Label = "Flow 2", .Parent = "HeatSinkPages"},
    {ZOL_INPUT(TGasiocompform, HeatSinkFlow1EnabledCheckFld),
     .Label = "Heat transfer with heat sink(s) enabled", .Parent = "HeatSinkFlow1TSheet"},
    {ZOL_INPUT(TGasiocompform, HeatSinkFlow2EnabledCheckFld),
     .Label = "Heat transfer with heat sink(s) enabled", .Parent = "HeatSinkFlow2TSheet"},
    {.ID = "Flow1HeatSinkNumGrid",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // The parent is a member that the entry HeatSinkFlow1TSheet fills, so this entry must
           // stay after it. The same holds for the grid of flow 2 and its own sheet.
           auto& g = Gasio(F);
           g.Flow1HeatSinkNumGrid =
               MakeHeatSinkGrid(g, g.HeatSinkFlow1TSheet, "Flow1HeatSinkNumGrid");
         }},
    {.ID = "Flow2HeatSinkNumGrid",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           auto& g = Gasio(F);
           g.Flow2HeatSinkNumGrid =
               MakeHeatSinkGrid(g, g.HeatSinkFlow2TSheet, "Flow2HeatSinkNumGrid");
         }},
    {.ID = "HeatSinkComboBox",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // One combo serves the grids of both flows, hence its parent is the outer sheet and not
           // a flow page. Its OnChange handler finds the grid to write to from the active page.
           auto& g = Gasio(F);
           g.HeatSinkComboBox = MakeCellCombo(g, g.HeatSinkTSheet, "HeatSinkComboBox");
         }},

    // Bleeds
    {ZOL_INPUT(TGasiocompform, BleedsTSheet), .Label = "Bleeds", .Parent = "PageControl1",
     .Hidden = true},
    {.ID = "BleedsGrid",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           auto& g = Gasio(F);
           // As with the heat sink grids, the columns are reached by index, here the bc indexes,
           // so the titles and those indexes must keep the same order.
           TNumGrid* b = g.BleedsGrid =
               MakeTitledGrid(&g, g.BleedsTSheet, "BleedsGrid",
                              {"Nr", "Type", "W bleed", "Bleed fraction", "dH fraction"});
           b->BeginUpdate();
           b->Columns()->Items(bcNr)->SetParType(ptCount);
           b->Columns()->Items(bcType)->SetStringCol(true);
           b->Columns()->Items(bcW)->SetParType(ptMassflow);
           // Both fraction columns get an upper limit of 1.0, that is, the whole of the flow or of
           // the enthalpy rise. No lower limit is set here.
           for (int c : {bcFrac, bcdHFrac}) {
             b->Columns()->Items(c)->SetParType(ptFraction);
             b->Columns()->Items(c)->SetMax(1.0);
           }
           b->EndUpdate();
         }},
    {.ID = "BleedTypeComboBox",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // The list is still empty at this point; FormCreate fills it from BleedTypeNames.
           auto& g = Gasio(F);
           g.BleedTypeComboBox = MakeCellCombo(g, g.BleedsTSheet, "BleedTypeComboBox");
         }},

    // Deterioration: map modifiers
    {ZOL_INPUT(TGasiocompform, MapModifiersGBox), .Label = "Map modifiers",
     .Parent = "DeteriorationTSheet"},
    {ZOL_INPUT(TGasiocompform, dWcperc), .Label = "Delta corrected flow", .ParType = ptPercent,
     .Min = -100, .Max = 1000, .Parent = "MapModifiersGBox"},

    // Map
    {ZOL_INPUT(TGasiocompform, MapTSheet), .Label = "Map", .Parent = "PageControl1",
     .Hidden = true},
    {ZOL_INPUT(TGasiocompform, MapOptionsRadioGrpFld), .Label = "Map Options",
     .Parent = "MapTSheet", .Hidden = true, .Items = "Map\nOperating Line\nNo Map (DP only)"},
    {.ID = "Map1ControlFrame",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // The frame is made here even for components without a map, so later code can call it
           // without a null check. Map, in contrast, may be empty and is tested before use.
           auto& g = Gasio(F);
           g.Map1ControlFrame = new TMapControlFrame(&g);
           g.Map1ControlFrame->SetName("Map1ControlFrame");
           g.Map1ControlFrame->SetParent(g.MapTSheet);
         }},

    // Variable geometry
    {ZOL_INPUT(TGasiocompform, VarGeomTSheet), .Label = "Variable Geometry",
     .Parent = "PageControl1", .Hidden = true},
    {ZOL_INPUT(TGasiocompform, ApplyVarGeomSchedule), .Label = "Apply variable geometry schedule",
     .Parent = "VarGeomTSheet"},
    {ZOL_INPUT(TGasiocompform, VarGeomSchedGBox), .Label = "Schedule", .Parent = "VarGeomTSheet"},
    {ZOL_INPUT(TGasiocompform, VarGeomEffectsGBox), .Label = "Effects", .Parent = "VarGeomTSheet"},

    // Older fields: read, never written
    {ZOL_INPUT(TGasiocompform, MapFileNameFld), .IDText = "File name",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasiocompform, MapLocalRadioBtnFld), .Label = "Local",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasiocompform, MapFileRadioBtnFld), .Label = "File",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasiocompform, MapNameFld), .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasiocompform, ResetMapSFCheckFld), .Label = "Reset map scale factors",
     .Parent = "BackwCompatibleControlsTabSheet"},
    {ZOL_INPUT(TGasiocompform, MapInterpolType), .Parent = "BackwCompatibleControlsTabSheet",
     .Items = "Linear\nQuadratic"},
};
ZOL_DECLARED_INPUTS_OF(TGasiocompform)
ZOL_REMOTE_OUTPUT_CHECKS_OF(TGasiocompform)

#undef ZOL_GASIO_OUT

// ---- construction ----------------------------------------------------------------------------

TGasiocompform::TGasiocompform(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetName("Gasiocompform");

  // Creates the controls of the Inputs table. All the lines below dereference them, so nothing
  // that touches a control may move above this call.
  BuildInputs(DeclaredInputs());
  for (TNumFld* f : {Aexit1, Aexit2})
    f->Font()->SetColor(clNavy);
  // The stored interpolation choice of old projects is free text.
  MapInterpolType->SetStyle(csDropDown);
  // Conductivity has no parameter type in the table, so its number format and unit text are set by
  // hand. The metric text given here is replaced by SetUnits when the unit system is imperial.
  for (TNumFld* k : {Kmtl, Kmtl_2}) {
    k->SetNumericType(ntGeneral);
    k->SetCustomFormat("0.00##E+00");
    k->SetCustomUnitStr("[W/m K]");
  }

  // The form owns the parser, so it needs no delete in the destructor. Which variable names it
  // accepts is decided in FormCreate.
  HeatSinkNusseltParser = new TQZParser(this);
  HeatSinkNusseltParser->SetName("HeatSinkNusseltParser");

  // Events
  ExitStaticOptionCBoxFld->OnChange = [this](TObject*) {
    // The labels follow the option even while the form is hidden. The enabled states are worked
    // out only for a form on screen, since InitializeControlStates walks over many controls.
    SetExitStaticOptionLabels();
    if (Visible()) InitializeControlStates();
  };
  for (TCheckFld* c : {Voldyn, Voldyn2, HeatX, HeatX_2, Deteriorated, ApplyVarGeomSchedule})
    c->OnClick = [this](TObject*) {
      // Same guard as above: a click handler that runs while the form is hidden does no work on
      // the control states.
      if (Visible()) InitializeControlStates();
    };
  Omappars->OnClick = [this](TObject*) { SetMapCurveOutput(); };
  MapOptionsRadioGrpFld->OnClick = [this](TObject*) { InitializeMapControls(); };
  // A new row gets its starting values from InitBleedsRow. FormCreate calls the same method for
  // the row an empty grid begins with.
  BleedsGrid->OnNewRow = [this](TObject*, int32_t ARow) { InitBleedsRow(ARow); };
  // Cells that do not apply to a row's bleed type show blank and cannot be
  // selected; the type column is edited with the drop-down.
  BleedsGrid->OnGetCellText = [this](TObject*, int32_t ACol, int32_t ARow, std::string& Text) {
    // Clears the text handed to the display. The same test, BleedCellBlank, decides in
    // OnSelectCell, so a cell shown blank is also one that cannot be entered.
    if (BleedCellBlank(ACol, ARow)) Text.clear();
  };
  BleedsGrid->OnSelectCell = [this](TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    CanSelect = !BleedCellBlank(ACol, ARow);
    // The drop-down needs three things: a selectable cell, the type column, and that column being
    // editable. InitializeControlStates makes the column read-only outside the configuration, and
    // the drop-down then stays hidden, so it cannot be used to get round the read-only state.
    const bool typeCell =
        CanSelect && ACol == bcType && !BleedsGrid->Columns()->Items(bcType)->ReadOnly();
    BleedTypeComboBox->SetVisible(typeCell);
    // Loads the row's present type first, so that the combo does not show the type of the row
    // edited before.
    if (typeCell) BleedTypeComboBox->SetText(BleedsGrid->Cells(bcType, ARow));
  };
  BleedTypeComboBox->OnChange = [this](TObject* Sender) { BleedTypeComboBoxChange(Sender); };
  for (TNumGrid* g : {Flow1HeatSinkNumGrid, Flow2HeatSinkNumGrid})
    g->OnSelectCell = [this, g](TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
      // Every cell of a heat sink grid may be selected; what varies is the shared combo, shown
      // over the name column and loaded from the grid that raised the event.
      CanSelect = true;
      HeatSinkComboBox->SetVisible(ACol == hsName);
      if (ACol == hsName) HeatSinkComboBox->SetText(g->Cells(hsName, ARow));
    };
  HeatSinkComboBox->OnChange = [this](TObject*) {
    // The event does not say which grid is meant, so the page in front decides: flow 2 if its
    // sheet is active, otherwise flow 1.
    TNumGrid* g = HeatSinkPages->ActivePage() == HeatSinkFlow2TSheet ? Flow2HeatSinkNumGrid
                                                                     : Flow1HeatSinkNumGrid;
    // Row 0 holds the column titles, so a name is written from row 1 on.
    if (g->Row() >= 1) g->SetCells(hsName, g->Row(), HeatSinkComboBox->Text());
  };
}

TGasiocompform::~TGasiocompform() = default;

// ---- published properties -----------------------------------------------------------------

double TGasiocompform::GetSFeta() const {
  // A component without a map reads 0 here, not 1, so a caller that multiplies by the factor must
  // first know that a map exists.
  return Map ? Map->SF[iSFeta] : 0.0;
}
void TGasiocompform::SetSFeta(double v) {
  // A value set while no map exists is dropped, and a later read gives 0. Code that restores scale
  // factors must therefore create the map first.
  if (Map) Map->SF[iSFeta] = v;
}
double TGasiocompform::GetSFwc() const {
  return Map ? Map->SF[iSFwc] : 0.0;
}
void TGasiocompform::SetSFwc(double v) {
  if (Map) Map->SF[iSFwc] = v;
}

// ---- small services --------------------------------------------------------------------------

TModelDynamics* TGasiocompform::ModelDynamics() const {
  // Points into the model, which keeps ownership. The result is null for a form without a model,
  // so callers have to test it.
  return OwningModelForm ? &OwningModelForm->Dynamics : nullptr;
}

// Takes the model's iteration accuracy only if it is finite and above 0. An accuracy of 0, a
// negative one or NaN gives 0.001, so a caller may use the result as a tolerance or divisor
// without a check.
double TGasiocompform::Acrcy() {
  if (OwningModelForm) {
    const double a = OwningModelForm->IterAccuracy();
    if (std::isfinite(a) && a > 0) return a;
  }
  return 0.001;
}

bool TGasiocompform::RealGasCorrection() {
  // Without a model the option's default: on.
  if (!OwningModelForm) return true;
  return OwningModelForm->RealGasOption();
}

// The Help button appears only with a nonzero help context: 0 gives OK alone, other numbers give
// OK and Help.
void TGasiocompform::GasioError(const std::string& Msg, int32_t HelpCtx) {
  MessageDlg(Msg, mtError, HelpCtx ? TMsgDlgButtons{mbOK, mbHelp} : TMsgDlgButtons{mbOK}, HelpCtx);
}

bool TGasiocompform::UseStdMap() {
  // With this answer InitMaps succeeds once its base has, without calling the map frame. A
  // component that answers true has its map set up through Map1ControlFrame.
  return false;
}
// Empty at this level. OutputDataTo, FormShow and SetOutputOptionsFromList call it just the same,
// as does a click on Omappars, so any code put here runs in each output pass and must be cheap and
// repeatable.
void TGasiocompform::SetMapCurveOutput() {}
void TGasiocompform::ReSetMapCurveOutput() {}

// ---- gas transfer ------------------------------------------------------------------------------

bool TGasiocompform::UsesReynoldsIndex() {
  // While this answers true the transfer computes the index in all modes, and the output check
  // boxes make no difference to it. They count there only where a component answers false.
  return true;
}

// Asked by the transfer, by CalcAdditionalOutput and by OutputDataTo, so all three agree on
// whether the index is wanted. One checked box, entry or exit, is enough for the stations of both
// sides.
bool TGasiocompform::PostsReynoldsIndex() {
  return (ORNIRein && ORNIRein->Checked()) || (ORNIReout && ORNIReout->Checked());
}

// Copies the upstream exit into the matching entry, then derives corrected flow, liquid flow and
// the relative Reynolds index from the copy. An entry whose neighbour is absent or not yet
// calculated is left alone, which lets a loop in the gas path start from the values of the pass
// before.
void TGasiocompform::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TZOLcomp* b = Block();
  if (!b) return;
  const bool realGas = RealGasCorrection();
  // The design point keeps the index for the ratio of every later point;
  // off design only a reader of the index gets it.
  const bool withRNI = Mode == cmDesign || UsesReynoldsIndex() || PostsReynoldsIndex();
  auto transfer = [&](TZOLcomp* Up, TLinktype OtherSide, TGasconditions& In,
                      TGasconditions& Indes) {
    if (!Up || !Up->Compform || !Up->Compform->Calculated) return; // keeps the previous pass
    // A neighbour that is not a gas component, or a far side that is neither exit, copies nothing.
    // The steps below still run, then on the values the entry already holds.
    if (auto* g = KindCast<TGasiocompform>(Up->Compform)) {
      if (OtherSide == ltOut1)
        In = g->Out1;
      else if (OtherSide == ltOut2)
        In = g->Out2;
    }
    CalcCorrectedFlow(In, realGas, withRNI);
    // Liquid flow is the part of the total that is not gas: a W of 10 with a Wgas of 9.8 leaves
    // 0.2. It has to follow the copy, since the upstream W and Wgas are the ones that count.
    In.Wliquid = In.W - In.Wgas;
    // The design state is stored before the ratio below is taken, so at design the ratio divides
    // the index by itself and gives 1. Off design, an index of 0.6 against a stored 0.8 gives an
    // RNIrel of 0.75. Without withRNI the ratio stays as it came with the copied state.
    if (Mode == cmDesign) {
      Indes = In;
      Indes.RNIrel = 1;
    }
    // Before any design point the design index is unknown: the ratio is 1.
    if (withRNI) In.RNIrel = Indes.RNI > 1e-15 ? In.RNI / Indes.RNI : 1.0;
  };
  transfer(b->Cin1, b->In1othersidelinktype, In1, In1des);
  transfer(b->Cin2, b->In2othersidelinktype, In2, In2des);
}

// A component's own calculation builds on this one: when it returns true, the entries are current.
// When the base fails, the entries are not refreshed and the caller has to stop as well.
bool TGasiocompform::Calc(TCalcMode Mode) {
  if (!TZOLmodelcompform::Calc(Mode)) return false;
  // (The model component base has cleared Deteriorated at an automatic
  // reset to design.)
  GetInputConditionsFromLinkedComponents(Mode);
  // Storage in the volume and heat soak exist only in a transient. A design or steady point clears
  // them, so figures of an earlier transient do not show up in its outputs; in a transient they
  // keep their values from pass to pass.
  if (Mode != cmTransient) Mdot = Mdot_2 = Qhsoak = Thsoak = 0;
  // The component's flow is taken from entry 1. Flow through entry 2 is not added.
  Wcomp = In1.W;
  Wcompc = In1.Wc;
  return true;
}

// The heat sink flows start from 0 at the beginning of a list run, whatever the base answers. Calc
// itself does not clear them, so what is entered between this call and Calc is kept.
bool TGasiocompform::CalcListBegin(TCalcMode Mode) {
  const bool ok = TZOLmodelcompform::CalcListBegin(Mode);
  Qheatsinkflow1 = Qheatsinkflow2 = 0;
  return ok;
}

// Both steps run before their results are combined. Written as one expression with &&, a failing
// base would skip the exit statics and leave those of an earlier pass in place.
bool TGasiocompform::CalcEnd(TCalcMode Mode) {
  const bool base = TZOLmodelcompform::CalcEnd(Mode);
  const bool statics = CalcStaticExitProps(Mode);
  return base && statics;
}

// Sets the entropies, heat capacities and, if wanted, the Reynolds indexes of the stations, then
// the figures that need both ends. The results of the base call and of the steps here do not
// change the answer, which is true throughout.
bool TGasiocompform::CalcAdditionalOutput(TCalcMode Mode, bool Converged) {
  TZOLmodelcompform::CalcAdditionalOutput(Mode, Converged);
  TZOLcomp* b = Block();
  if (b) {
    // The index of a station is read only by its output: without that output
    // its viscosity is not computed.
    const bool rni = PostsReynoldsIndex();
    auto scp = [rni](TGasconditions& S) { rni ? SetSCpRNI(S) : SetSCp(S); };
    // Only stations connected in the diagram are set, and this must come before the entropy
    // differences, which read the S values stored here.
    if (b->Cin1) scp(In1);
    if (b->Cin2) scp(In2);
    if (b->Cout1) scp(Out1);
    if (b->Cout2) scp(Out2);
    // The entropies of both ends are those just set.
    if (b->Cin1 && b->Cout1) dS = Out1.S - In1.S;
    if (b->Cin2 && b->Cout2) dS2 = Out2.S - In2.S;
    // An end of the engine (an inlet's entry, a nozzle's exit) is a station
    // all the same, linked to nothing: its entropy is its own.
    // The linked end's entropy is the one just set (the same memo's value):
    // only the free end's is looked up.
    if (!(b->Cin1 && b->Cout1) && HasLink(ltIn1) && HasLink(ltOut1) && HasGasState(In1) &&
        HasGasState(Out1)) {
      // For an entry that is connected, S was set a few lines above; a free one is looked up. An
      // inlet has a free entry, so In1 is looked up and Out1.S is used as it stands; for a nozzle
      // it is the other way round.
      const double in = b->Cin1 ? In1.S : TotalEntropy(In1);
      dS = (b->Cout1 ? Out1.S : TotalEntropy(Out1)) - in;
    }
  }
  // Enthalpy rise times entry flow: an H going from 300 to 500 at an entry W of 10 gives 2000. The
  // exit flow does not enter, so flow added or taken off inside the component is not counted. A
  // component without a second flow gets this product from whatever its unused stations hold.
  DHWin = (Out1.H - In1.H) * In1.W;
  DHWin2 = (Out2.H - In2.H) * In2.W;
  return true;
}

// Builds the identification text again only if the component number or name changed since the last
// call. The reference points to the kept text, so a caller that needs it beyond a later change has
// to copy it.
const std::string& TGasiocompform::KeptIDstr() {
  TKeptIDstr& k = FKeptIDstr;
  const Extended nr = Nr->GetFValue();
  if (!k.Valid || !(k.Nr == nr) || k.Name != CompName->Text()) {
    k.Text = IDstr();
    k.Nr = nr;
    k.Name = CompName->Text();
    k.Valid = true;
  }
  return k.Text;
}

// ---- tables read in every pass -----------------------------------------------------------

const std::vector<double>& TGridColumnValues::Read(TNumGrid* Grid, int32_t Col, int32_t LastRow) {
  // Values are read from row 1 to LastRow, so element 0 of the result belongs to grid row 1. A
  // LastRow of 0 or less gives an empty vector. The returned reference is to a member that the
  // next Read with other contents overwrites.
  const auto n = static_cast<size_t>(std::max(0, LastRow));
  TNumColumn* c = Grid->Columns()->Items(Col);
  // What the text alone does not fix: formulas, value hooks, design state.
  const bool cacheable = !c->HasExprHook() && !c->OnSetNumValue && !c->OnGetNumtext &&
                         !Grid->ComponentState().Contains(csDesigning);
  // The kept values count only for the same grid, column and row count, and with the same scale,
  // offset and limits, since these also enter the number made from a text. A change of units, for
  // example, alters the scale while the texts may look the same.
  bool same = cacheable && FValid && FGrid == Grid && FCol == Col && FTexts.size() == n &&
              FScale == c->Scale() && FOffset == c->ScaleOffset() && FMin == c->Min() &&
              FMax == c->Max();
  for (size_t i = 0; same && i < n; ++i)
    same = Grid->Cells(Col, static_cast<int32_t>(i + 1)) == FTexts[i];
  // The texts are compared cell by cell, and the loop ends at the first one that differs. Only a
  // complete match returns the kept values.
  if (same) return FValues;
  FValues.assign(n, 0.0);
  bool ok = cacheable;
  for (size_t i = 0; i < n; ++i) {
    Extended v = 0;
    // A column with formulas or hooks is evaluated afresh on each read, as its value can change
    // while the text stays the same.
    if (!cacheable)
      v = Grid->DValues(Col, static_cast<int32_t>(i + 1));
    else if (!Grid->GetCellValue(Col, static_cast<int32_t>(i + 1), v, true)) {
      // An unreadable cell counts as 0 and marks the result as not reusable, so the next Read
      // tries the whole column again.
      v = 0;
      ok = false;
    }
    FValues[i] = static_cast<double>(v);
  }
  // The texts after reading: the grid may have re-formatted them.
  FTexts.resize(n);
  // Stored after the reading loop. With the texts from before, a grid that formats a cell while
  // reading it would look changed at the next call, and the cache would miss.
  for (size_t i = 0; i < n; ++i)
    FTexts[i] = Grid->Cells(Col, static_cast<int32_t>(i + 1));
  FGrid = Grid;
  FCol = Col;
  FScale = c->Scale();
  FOffset = c->ScaleOffset();
  FMin = c->Min();
  FMax = c->Max();
  // Set last, and false if the column has hooks or a cell could not be read. The key fields above
  // are then filled but do not match at the next call.
  FValid = ok;
  return FValues;
}

// ---- stations ----------------------------------------------------------------------------------

bool TGasiocompform::UseSecondInOutPars() {
  // True for a split, a mix or two full flows: two connected exits with at least one entry, or two
  // connected entries with at least one exit. One entry and two exits gives true; one entry and
  // one exit gives false.
  TZOLcomp* b = Block();
  if (!b) return false;
  return ((b->Cin1 || b->Cin2) && b->Cout1 && b->Cout2) ||
         ((b->Cout1 || b->Cout2) && b->Cin1 && b->Cin2);
}

// Compares all settings except the own stations' texts, which MakeStationStrings checks itself.
// Comparing the bits makes a NaN number equal to itself, so it does not force new strings in each
// pass; 0 and -0 count as different, which merely costs one extra making.
bool TGasiocompform::TStationStringsKey::SameSettings(const TStationStringsKey& K) const {
  // The station numbers bit for bit, word by word (no library call).
  bool sameNr = true;
  for (int i = 0; i < 4; ++i)
    sameNr = sameNr && std::bit_cast<uint64_t>(Nr[i]) == std::bit_cast<uint64_t>(K.Nr[i]);
  return Valid && K.Valid && Target == K.Target && StationNrs == K.StationNrs &&
         HasBlock == K.HasBlock && std::memcmp(Connected, K.Connected, sizeof Connected) == 0 &&
         std::memcmp(Links, K.Links, sizeof Links) == 0 && TwoFlows == K.TwoFlows && sameNr &&
         ParID == K.ParID;
}

void TGasiocompform::MakeStationStrings(TOutputTarget T, const bool (&Linked)[4]) {
  // The strings hardly ever change between passes, and making them costs
  // more than all the outputs of a component that posts a few.
  TStationStringsKey& k = FNewStationKey;
  const TStationStringsKey& last = FStationKey;
  TOutputOptions* oo = OwningModelForm ? OwningModelForm->OutpOptions : nullptr;
  TZOLcomp* b = Block();
  // Alternative station names come from a table that is not part of the key. While that option is
  // on, the key is therefore invalid and the strings are made again each time, so an edited table
  // takes effect.
  k.Valid = !(oo && oo->AltStationOutput->Checked());
  k.Target = T;
  k.StationNrs = Ostatnrs->Checked();
  k.HasBlock = b != nullptr;
  k.Connected[0] = b && b->Cin1;
  k.Connected[1] = b && b->Cin2;
  k.Connected[2] = b && b->Cout1;
  k.Connected[3] = b && b->Cout2;
  static constexpr TLinktype links[4] = {ltIn1, ltIn2, ltOut1, ltOut2};
  for (int i = 0; i < 4; ++i) {
    k.Links[i] = Linked[i];
    // Numbers already collected by OutputDataTo are used first. Called from elsewhere, the block
    // is asked, and without a block the value for no station stands in.
    k.Nr[i] = FLinksKnown ? FLinkStation[i] : b ? b->LinkStationNr(links[i]) : NoLinkStation;
  }
  k.TwoFlows = Two_separate_flows;
  k.ParID = CompParID();
  // The own stations' texts are compared where they stand, and copied only
  // when the strings are made again.
  bool same = k.SameSettings(last);
  size_t n = 0;
  if (OwnStations)
    for (const TOwnStation& s : *OwnStations) {
      // The size test stands before the access, so a list that has grown counts as different and
      // does not read past the kept texts.
      same = same && n < last.OwnTexts.size() && last.OwnTexts[n] == (this->*s.Field)->Text();
      ++n;
    }
  // The count is compared as well: if own stations were removed, all the remaining texts could
  // match while the kept list is longer.
  if (same && n == last.OwnTexts.size()) return;
  k.OwnTexts.resize(n);
  n = 0;
  if (OwnStations)
    for (const TOwnStation& s : *OwnStations)
      k.OwnTexts[n++] = (this->*s.Field)->Text();
  // The order of the two calls matters: the second copies the station strings the first has made
  // and adds the component's id to the ratio strings.
  Set_Station_and_Par_NumberStrings(T);
  SetStationAndCompositionParIDs(T);
  // Both calls above mark FStationKey invalid, so the new key may move in only after them. The
  // swap also keeps the old key's string memory for the next comparison.
  std::swap(FStationKey, FNewStationKey);
}

void TGasiocompform::Set_Station_and_Par_NumberStrings(TOutputTarget) {
  // The strings are about to change, so the kept key no longer describes them. A caller that comes
  // here directly thereby forces MakeStationStrings to rebuild at its next call.
  FStationKey.Valid = false;
  TZOLcomp* b = Block();
  if (Ostatnrs->Checked()) {
    // A station's text is made again only when its number changed: this runs
    // in every pass, and the numbers hardly ever change between passes.
    auto station = [this, b](TLinktype Link, TStationText& Cache, std::string& Out) {
      // Same choice of source as in MakeStationStrings. The two must agree, or the key would
      // record a number other than the one in the text.
      const double nr = FLinksKnown ? FLinkStation[GasLinkIndex(Link)]
                        : b         ? b->LinkStationNr(Link)
                                    : NoLinkStation;
      // A bitwise comparison, so the test is also met by an unchanged NaN, which == would call
      // different each time.
      if (!Cache.Valid || std::memcmp(&nr, &Cache.Nr, sizeof nr) != 0) {
        // Numbers up to NoStationLimit mean that there is no station, and give an empty text. The
        // loop below leaves empty texts as they are.
        Cache.Text = nr <= NoStationLimit ? std::string() : StationNrToStr(nr);
        Cache.Nr = nr;
        Cache.Valid = true;
      }
      Out = Cache.Text;
    };
    station(ltIn1, FStationTexts[0], InStatstr1);
    station(ltIn2, FStationTexts[1], InStatstr2);
    station(ltOut1, FStationTexts[2], OutStatstr1);
    station(ltOut2, FStationTexts[3], OutStatstr2);
    // A station without a label, or with an empty one, keeps its number.
    for (std::string* s : {&InStatstr1, &InStatstr2, &OutStatstr1, &OutStatstr2})
      if (!s->empty()) *s = AlternativeStationOf(*s);
  } else {
    // Without station numbers the side and flow make up the name: with an id of "x" the first
    // entry becomes "in1x" and the second exit "out2x".
    const std::string id = CompParID();
    InStatstr1 = "in1" + id;
    OutStatstr1 = "out1" + id;
    InStatstr2 = "in2" + id;
    OutStatstr2 = "out2" + id;
  }
  // Runs after the strings from the links, so a component's own station field replaces the name
  // made there. Fields marked EvenWithoutStationNrs do so also when station numbers are switched
  // off.
  if (OwnStations)
    for (const TOwnStation& s : *OwnStations)
      if (s.Names && (s.EvenWithoutStationNrs || Ostatnrs->Checked()))
        this->*s.Names = AlternativeStationOf(OwnStationText(s));
  RatioStr1 = UseSecondInOutPars() ? "1" : "";
  RatioStr2 = InNrStr2 = OutNrStr2 = "2";
  // The first entry or exit carries a "1" only if there is a second one. A component with one
  // entry gives names such as "Ttin", one with two entries "Ttin1" and "Ttin2".
  InNrStr1 = HasLink(ltIn2) ? "1" : "";
  OutNrStr1 = b && b->Cout2 ? "1" : "";
  Flowstr1 = Two_separate_flows ? "1" : "";
  Flowstr2 = Two_separate_flows ? "2" : "";
}

// Chooses the station part of the output names. The report uses the side, such as "in" or "out2";
// the other targets use the station strings and tie the ratio names to the component by its id.
void TGasiocompform::SetStationAndCompositionParIDs(TOutputTarget OutputTarget) {
  FStationKey.Valid = false;
  if (OutputTarget == otOPreport) {
    StationParID_In1 = "in" + InNrStr1;
    StationParID_In2 = "in" + InNrStr2;
    StationParID_Out1 = "out" + OutNrStr1;
    StationParID_Out2 = "out" + OutNrStr2;
  } else {
    StationParID_In1 = InStatstr1;
    StationParID_In2 = InStatstr2;
    StationParID_Out1 = OutStatstr1;
    StationParID_Out2 = OutStatstr2;
    const std::string id = CompParID();
    // The id is appended to what is there, so this expects ratio strings fresh from
    // Set_Station_and_Par_NumberStrings. A second call without that would append the id twice.
    RatioStr1 += id;
    RatioStr2 += id;
  }
  CompositionID_In1 = StationParID_In1;
  CompositionID_In2 = StationParID_In2;
  CompositionID_Out1 = StationParID_Out1;
  CompositionID_Out2 = StationParID_Out2;
}

// Gives the station itself back when there is no model, when the option is off, or when the
// alternative is empty or blank. An output name is thus not lost through an unfilled table entry.
// An alternative that is used keeps its own blanks.
std::string TGasiocompform::AlternativeStationOf(const std::string& Station) {
  TOutputOptions* oo = OwningModelForm ? OwningModelForm->OutpOptions : nullptr;
  if (!oo || !oo->AltStationOutput->Checked()) return Station;
  std::string alt = oo->AlternativeStation(Station);
  return Trim(alt).empty() ? Station : alt;
}

// The station label on the diagram block is recognised by a Tag of 1; the first such label counts.
// Null means no block or no such label, which the callers test for.
TLabel* TGasiocompform::BlockStationLabel() {
  TZOLcomp* b = Block();
  if (!b) return nullptr;
  for (int i = 0; i < b->ComponentCount(); ++i)
    if (auto* l = KindCast<TLabel>(b->Components(i)); l && l->Tag() == 1) return l;
  return nullptr;
}

// An option of the diagram, separate from the AltStationOutput box of the output options that
// AlternativeStationOf tests.
bool TGasiocompform::DiagramShowsAlternativeStations() {
  return OwningModelForm && OwningModelForm->OptionValues().ShowAlternativeStation;
}

// Station texts of a component's own fields pass through here wherever they are shown or named, so
// the choice of trimming is the same for labels, lists and output names.
std::string TGasiocompform::OwnStationText(const TOwnStation& S) {
  const std::string text = (this->*S.Field)->Text();
  return S.Trimmed ? Trim(text) : text;
}

// All own stations with Labels set write to the same label, so with several of them the last
// caption stays.
void TGasiocompform::SetDescrLabelCaption() {
  TZOLmodelcompform::SetDescrLabelCaption();
  if (OwnStations)
    for (const TOwnStation& s : *OwnStations)
      if (TLabel* l = s.Labels ? BlockStationLabel() : nullptr) l->SetCaption(OwnStationText(s));
}

void TGasiocompform::SetAltDescrLabelCaption() {
  TZOLmodelcompform::SetAltDescrLabelCaption();
  if (OwnStations)
    for (const TOwnStation& s : *OwnStations)
      if (TLabel* l = s.Labels ? BlockStationLabel() : nullptr) {
        const std::string text = OwnStationText(s);
        // Two options have to be on before an alternative shows: the diagram's, tested here, and
        // the output one, tested inside AlternativeStationOf. With either off the caption is the
        // plain station text.
        l->SetCaption(DiagramShowsAlternativeStations() ? AlternativeStationOf(text) : text);
      }
}

// One station per line, each ending in CR LF. Own stations come first, even with an empty text;
// linked exits follow unless the component's own list rules them out, and are listed only if
// visible and numbered.
std::string TGasiocompform::GasPathStationNrList() {
  std::string list;
  if (OwnStations) {
    for (const TOwnStation& s : *OwnStations)
      list += OwnStationText(s) + "\r\n";
    // A component with own stations ends here unless it also asks for its linked exits. One
    // without own stations goes on to the links.
    if (!OwnStations->ListLinkedExits) return list;
  }
  TZOLcomp* b = Block();
  if (!b) return list;
  for (TLinktype t : {ltOut1, ltOut2}) {
    TZOLLink* l = b->GetLink(t);
    const std::string s = Trim(b->LinkStationStr(t));
    if (l && l->Visible() && !s.empty()) list += s + "\r\n";
  }
  return list;
}

// ---- station values --------------------------------------------------------------------------

double TGasiocompform::GetStationGamma(const TGasconditions& S) {
  // An empty composition gives 0, as the gas model has nothing to work on. If the static
  // temperature is not known, that is practically 0, the total temperature takes its place, so
  // gamma still has a value before the statics are calculated.
  if (CompositionEmpty(S.Composition)) return 0;
  return GetGamma(S.Composition, S.Ts < 1e-14 ? S.Tt : S.Ts);
}

// Density by the ideal gas law from static values. In SI units a Ps of 101325, an R of 287 and a
// Ts of 288.15 give about 1.225. Unknown statics or an R of 0 give 0 and so avoid a division by
// zero.
double TGasiocompform::GetStationRho(const TGasconditions& S) {
  if (CompositionEmpty(S.Composition) || S.Ts < 1e-14) return 0;
  const double R = GetR(S.Composition);
  return R > 0 ? S.Ps / (R * S.Ts) : 0.0;
}

// Viscosity at the static temperature, or 0 if no point is being calculated. The test relies on
// the order of TCalcMode: modes before cmDesign count as no calculation.
double TGasiocompform::GetStationMu(const TGasconditions& S) {
  const TCalcMode m = OwningModelForm ? OwningModelForm->CalcMode : cmNone;
  if (m < cmDesign || CompositionEmpty(S.Composition) || S.Ts < 1e-14) return 0;
  return GetViscosity(S.Composition, S.Ts);
}

// Made from the index and the velocity, and proportional to both: twice the RNI or twice the V
// gives twice the value. No length enters. OutputDataTo passes a copy of the station that holds
// the index it has just posted, so both figures belong together.
double TGasiocompform::GetStationRe(const TGasconditions& S) {
  const TCalcMode m = OwningModelForm ? OwningModelForm->CalcMode : cmNone;
  if (m < cmDesign) return 0;
  return StdP0 / StdT0 / StdAirR / 1.7977237926e-5 * S.RNI * S.V;
}

// ---- outputs --------------------------------------------------------------------------------

void TGasiocompform::PostComposition(TOutputTarget T, const TGasconditions& S,
                                     const std::string& ID) {
  // Compositions go to the output arrays alone. For other targets, the report among them, this
  // returns without posting.
  if (T != otOutpArrays || !OwningModelForm || !OwningModelForm->OutpOptions) return;
  OwningModelForm->OutputParameterArray.AddCompositionDataToArrays(
      this, ID, S, CompUnitSystem(), OwningModelForm->OutpOptions->CompositionSelection());
}

// During OutputDataTo the answer comes from the links collected at its start; at other times, and
// for links that are not gas links, the base looks it up. Outside that call links may be added or
// removed, so no answer is kept.
bool TGasiocompform::HasLink(TLinktype ALinkType) {
  const int i = GasLinkIndex(ALinkType);
  if (FLinksKnown && i >= 0) return FHasLink[i];
  return TZOLmodelcompform::HasLink(ALinkType);
}

namespace {
// The names of a station's outputs, made once: a post takes its name by
// reference, and a string made from the literal at each post (a few
// hundred a point) cost more than many a post whose name is not needed.
struct TStationOutputNames {
  const std::string Tt{"Tt"}, Ts{"Ts"}, H{"H"}, S{"S"}, Cp{"Cp"}, Gamma{"Gamma"}, Rho{"Rho"},
      R{"R"}, Mu{"Mu"}, RNI{"RNI"}, Re{"Re"}, Pt{"Pt"}, Ps{"Ps"}, W{"W"}, Wc{"Wc"}, M{"M"}, V{"V"},
      A{"A"};
};
const TStationOutputNames StationNames;
} // namespace

// Posts all outputs of the component whose box is checked, in a fixed order: the base's, stations
// by side, ratios, heat effects, bleeds and map. Values are posted also in passes that need no
// names, so conditions around a post must not depend on names being made.
void TGasiocompform::OutputDataTo(TOutputTarget T) {
  // The outputs ask for the link points dozens of times per pass.
  // One walk over the block's controls; the last link point of a type counts.
  TZOLLink* links[4] = {};
  if (TZOLcomp* block = Block())
    for (TZOLLink* l : block->KeptLinks())
      if (const int i = GasLinkIndex(l->Ltype()); i >= 0) links[i] = l;
  for (int i = 0; i < 4; ++i) {
    FHasLink[i] = links[i] != nullptr;
    FLinkStation[i] = links[i] ? links[i]->Station() : NoLinkStation;
  }
  FLinksKnown = true;
  // Clears FLinksKnown on leaving, by the early return below or by an exception as well. Left set,
  // HasLink and the station numbers would go on answering from this call after the diagram has
  // changed.
  struct TForget {
    bool& Known;
    ~TForget() { Known = false; }
  } forget{FLinksKnown};
  // Comes after the links are collected, so that HasLink calls made inside the base already use
  // them.
  TZOLmodelcompform::OutputDataTo(T);
  SetMapCurveOutput();
  // HasLink of In1, In2, Out1 and Out2, as this form answers it: asked a
  // dozen times below, and the answer cannot change within the call.
  const bool linked[4] = {HasLink(ltIn1), HasLink(ltIn2), HasLink(ltOut1), HasLink(ltOut2)};
  // Without names (the later passes of a solve) the strings that make them
  // are not needed either.
  const bool names = OutputNamesNeeded(T);
  // When skipped, the station strings keep their former contents. That does no harm, since no name
  // is made from them in such a pass.
  if (names) MakeStationStrings(T, linked);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();

  struct TStation {
    TLinktype Link;
    bool Linked; // HasLink(Link)
    const TGasconditions* S;
    const std::string* ID;
    const std::string* GCID;
  };
  // The table holds pointers to the stations and their strings, not copies. The strings must
  // therefore be made before the first post, as the call above does.
  const TStation ins[] = {{ltIn1, linked[0], &In1, &StationParID_In1, &CompositionID_In1},
                          {ltIn2, linked[1], &In2, &StationParID_In2, &CompositionID_In2}};
  const TStation outs[] = {{ltOut1, linked[2], &Out1, &StationParID_Out1, &CompositionID_Out1},
                           {ltOut2, linked[3], &Out2, &StationParID_Out2, &CompositionID_Out2}};

  auto named = [this, T](std::string_view A, std::string_view B,
                         std::string_view C = {}) -> const std::string& {
    return OutputName(T, A, B, C);
  };
  auto post = [&](const std::string& Name, const std::string& Stat, double V, TParType Pt) {
    m->AddToOutput(this, T, Name, Stat, V, Pt, us);
  };
  auto statik = [](double V, const TStation& s) { return StationStaticValue(V, *s.S); };
  // A station's entropy, heat capacity and Reynolds index are set by the
  // additional outputs, which a pass makes after it posts its outputs: till
  // then a station holds those of the pass before, or of the station it was
  // copied from (a combustor's exit those of its entry). They are posted as
  // the additional outputs set them, from the station's own temperature,
  // pressure and composition, so that the figures are the station's whether
  // the rebuild runs before the additional outputs (in the pass) or after
  // them (deferred to a reader, or for a table after the point). Each
  // station at most once per call, from the gas model's memo.
  TZOLcomp* const block = Block();
  const bool ownProps = block && m->CalcMode >= cmDesign;
  const bool withRNI = PostsReynoldsIndex();
  struct TOwnProps {
    bool Known = false;
    double S = 0, Cp = 0, RNI = 0;
  } own[4];
  auto props = [&](const TStation& s) -> const TOwnProps& {
    const int i = GasLinkIndex(s.Link);
    TOwnProps& p = own[i];
    if (p.Known) return p;
    // Filled with the stored values and marked known first, so that the two early returns below
    // have a valid answer and a station is not worked out again.
    p = {true, s.S->S, s.S->Cp, s.S->RNI};
    if (!ownProps) return p;
    // The stations the additional outputs set: those linked in the diagram.
    const TZOLcomp* linkedTo[4] = {block->Cin1, block->Cin2, block->Cout1, block->Cout2};
    if (!linkedTo[i] || !HasGasState(*s.S)) return p;
    // Worked out on a copy. Posting outputs must not alter the stations, whose values the
    // calculation still uses.
    TGasconditions c = *s.S;
    withRNI ? SetSCpRNI(c) : SetSCp(c);
    p.S = c.S;
    p.Cp = c.Cp;
    // With no index output checked, SetSCp is used and the index keeps the station's stored value.
    if (withRNI) p.RNI = c.RNI;
    return p;
  };
  // One group of station values for the stations of one side.
  auto side = [&](const TStation(&Stations)[2], bool In) {
    TCheckFld* tt = In ? Ottin : Ottout;
    TCheckFld* ts = In ? Otsin : Otsout;
    TCheckFld* hs = In ? OHSin : OHSout;
    TCheckFld* cp = In ? OCpGmRhoRin : OCpGmRhoRout;
    TCheckFld* rni = In ? ORNIRein : ORNIReout;
    TCheckFld* pt = In ? Optin : Optout;
    TCheckFld* ps = In ? Opsin : Opsout;
    TCheckFld* w = In ? Owin : Owout;
    TCheckFld* gc = In ? OGCin : OGCout;
    // The check box is tested once for the group, then each of the two stations is tested for its
    // link, so a group that is off costs a single test.
    auto each = [&](TCheckFld* Fld, TGasioLinkPar Group, auto&& Fn) {
      if (!Fld->Checked()) return;
      for (const TStation& s : Stations)
        if (CheckLinkForOutput(s.Link, Group)) Fn(s);
    };
    each(tt, glpTt, [&](const TStation& s) { post(StationNames.Tt, *s.ID, s.S->Tt, ptTemp); });
    each(ts, glpTs,
         [&](const TStation& s) { post(StationNames.Ts, *s.ID, statik(s.S->Ts, s), ptTemp); });
    each(hs, glpHS, [&](const TStation& s) {
      post(StationNames.H, *s.ID, s.S->H, ptH);
      post(StationNames.S, *s.ID, props(s).S, ptCpS);
    });
    // The single RH box covers entries and exits alike, so both lists are posted on the entry
    // side. Without the test for In, the second call of side would post them again.
    if (In && ORH->Checked()) {
      for (const TStation* list : {ins, outs})
        for (int i = 0; i < 2; ++i)
          if (CheckLinkForOutput(list[i].Link, glpRH))
            m->AddToOutput(this, T, named("RH", *list[i].ID),
                           CompositionDeltaH298(list[i].S->Composition, list[i].S->Tt), ptH, us);
    }
    each(cp, glpCpGmRhoR, [&](const TStation& s) {
      post(StationNames.Cp, *s.ID, props(s).Cp, ptCpS);
      post(StationNames.Gamma, *s.ID, GetStationGamma(*s.S), ptRatio);
      post(StationNames.Rho, *s.ID, statik(GetStationRho(*s.S), s), ptRho);
      post(StationNames.R, *s.ID, GetR(s.S->Composition), ptCpS);
      post(StationNames.Mu, *s.ID, statik(GetStationMu(*s.S), s), ptMu);
    });
    each(rni, glpRNIRe, [&](const TStation& s) {
      const TOwnProps& p = props(s);
      post(StationNames.RNI, *s.ID, p.RNI, ptRatio);
      // (Its index as posted: a copy of the state with it, for the formula.)
      TGasconditions c = *s.S;
      c.RNI = p.RNI;
      // Re is made from V: no static values, no number either.
      post(StationNames.Re, *s.ID, statik(GetStationRe(c), s), ptNone);
    });
    each(pt, glpPt, [&](const TStation& s) { post(StationNames.Pt, *s.ID, s.S->Pt, ptPress); });
    each(ps, glpPs,
         [&](const TStation& s) { post(StationNames.Ps, *s.ID, statik(s.S->Ps, s), ptPress); });
    each(w, glpW, [&](const TStation& s) { post(StationNames.W, *s.ID, s.S->W, ptMassflow); });
    // Corrected flow has a box for the entry only, and it is posted for any link point present,
    // without the CheckLinkForOutput test the other groups use.
    if (In && Owcin->Checked())
      for (const TStation& s : Stations)
        if (s.Linked) post(StationNames.Wc, *s.ID, s.S->Wc, ptMassflow);
    each(gc, glpGC, [&](const TStation& s) { PostComposition(T, *s.S, *s.GCID); });
  };
  side(ins, true);
  side(outs, false);

  for (const TStation& s : outs) {
    if (!s.Linked) continue;
    if (Omach->Checked()) post(StationNames.M, *s.ID, statik(s.S->Mach, s), ptRatio);
  }
  // Mach, velocity and area run in loops of their own, so both exits of one quantity come before
  // the next: M, M, V, V, A, A.
  for (const TStation& s : outs)
    if (s.Linked && Ov->Checked()) post(StationNames.V, *s.ID, statik(s.S->V, s), ptVelocity);
  for (const TStation& s : outs)
    if (s.Linked && Oa->Checked()) post(StationNames.A, *s.ID, statik(s.S->A, s), ptArea);

  // Ratios and rises, with the component name as object.
  const bool flow1 = linked[2] && linked[0];
  // The second flow may share a station with the first: a split with one entry and two exits also
  // has second ratios. The first flow goes by the link points, the second by the connected
  // neighbours.
  const bool flow2 = UseSecondInOutPars();
  const std::string& obj = CompName->Text();
  auto ratio = [&](TCheckFld* Fld, const char* Name, double V1, double V2, TParType Pt) {
    if (!Fld->Checked()) return;
    if (flow1) m->AddToOutput(this, T, obj, Name, RatioStr1, V1, Pt, us);
    if (flow2) m->AddToOutput(this, T, obj, Name, RatioStr2, V2, Pt, us);
  };
  ratio(Opr, "PR", PR, PR2, ptPR);
  ratio(Otr, "TR", TR, TR2, ptPR);
  ratio(Odp, "dPt", dPt, dPt2, ptPress);
  ratio(Odt, "dTt", dTt, dTt2, ptTemp);
  if (Odhds->Checked()) {
    // Same conditions as the ratios above, but the name and the ratio string are joined into one
    // name here instead of using the component name as object.
    if (flow1) {
      m->AddToOutput(this, T, named("dH", RatioStr1), dH, ptH, us);
      m->AddToOutput(this, T, named("dS", RatioStr1), dS, ptCpS, us);
      m->AddToOutput(this, T, named("DHWin", RatioStr1), DHWin, ptPower, us);
    }
    if (flow2) {
      m->AddToOutput(this, T, named("dH", RatioStr2), dH2, ptH, us);
      m->AddToOutput(this, T, named("dS", RatioStr2), dS2, ptCpS, us);
      m->AddToOutput(this, T, named("DHWin2", RatioStr2), DHWin2, ptPower, us);
    }
  }

  const std::string& id = PassParID();
  if (OHeatX->Checked()) {
    // The flow mark stands between quantity and id. With one flow it is empty; with two the names
    // begin "Qhsoak1" and "Qhsoak2".
    auto heatx = [&](const std::string& F, double Q, double Tm, double Tau, double FC, double U) {
      m->AddToOutput(this, T, named("Qhsoak", F, id), Q, ptQ, us);
      m->AddToOutput(this, T, named("Tmat", F, id), Tm, ptTemp, us);
      m->AddToOutput(this, T, named("Tauhsoak", F, id), Tau, ptRatio, us);
      m->AddToOutput(this, T, named("FChsoak", F, id), FC, ptNone, us);
      m->AddToOutput(this, T, named("Uhsoak", F, id), U, ptNone, us);
    };
    heatx(Flowstr1, Qhsoak, Thsoak, Tauhsoak, FChsoak, Uhsoak);
    if (Two_separate_flows) heatx(Flowstr2, Qhsoak_2, Thsoak_2, Tauhsoak2, FChsoak2, Uhsoak2);
  }
  if (Oheatsink->Checked()) {
    m->AddToOutput(this, T, named("Qhsink", Flowstr1, id), Qheatsinkflow1, ptQ, us);
    if (Two_separate_flows)
      m->AddToOutput(this, T, named("Qhsink", Flowstr2, id), Qheatsinkflow2, ptQ, us);
  }
  if (Ovoldyn->Checked()) {
    m->AddToOutput(this, T, named("Mdot", Flowstr1, id), Mdot, ptMassflow, us);
    if (Two_separate_flows)
      m->AddToOutput(this, T, named("Mdot", Flowstr2, id), Mdot_2, ptMassflow, us);
  }
  // Bleeds (their rows are read only when an output of them is asked for)
  const bool bleedOutputs = Owbleed->Checked() || Owfrac->Checked() || Otbleed->Checked() ||
                            Ohbleed->Checked() || Opbleed->Checked();
  // Row 0 holds the titles. The bleedOutputs test is part of the loop condition, so with no bleed
  // box checked no cell is read.
  for (int32_t r = 1; bleedOutputs && r < BleedsGrid->RowCount(); ++r) {
    TBleed* bl = RowBleed(r);
    // A row needs both a bleed object and a known type. A row just added or with an empty type
    // posts nothing, so it makes no columns of zeros.
    if (!bl || BleedTypeFromName(Trim(BleedsGrid->Cells(bcType, r))) == btNone) continue;
    // The number from the grid, not the row index, identifies the bleed in its output names; the
    // component's id follows it.
    const std::string nr = names ? Trim(BleedsGrid->Cells(bcNr, r)) + id : std::string();
    const TGasconditions& c = bl->BleedFlowConditions;
    if (Owbleed->Checked()) m->AddToOutput(this, T, named("Wbld", nr), c.W, ptMassflow, us);
    if (Owfrac->Checked()) m->AddToOutput(this, T, named("Fbld", nr), bl->FracW, ptFraction, us);
    if (Otbleed->Checked()) m->AddToOutput(this, T, named("Tbld", nr), c.Tt, ptTemp, us);
    if (Ohbleed->Checked()) m->AddToOutput(this, T, named("Hbld", nr), c.H, ptH, us);
    if (Opbleed->Checked()) m->AddToOutput(this, T, named("Pbld", nr), c.Pt, ptPress, us);
  }
  // The factors live in the map, so a checked box alone is not enough: without Map there is
  // nothing to post.
  if (Map && Omapscalefact->Checked()) {
    m->AddToOutput(this, T, named("SFwc", RatioStr1), Map->SF[iSFwc], ptRatio, us);
    m->AddToOutput(this, T, named("SFeta", RatioStr1), Map->SF[iSFeta], ptRatio, us);
  }
  if (Ounscaledmappars->Checked()) OutputUnscaledMapParsTo(T);
}

// At this level the map's corrected flow is the one unscaled parameter posted.
void TGasiocompform::OutputUnscaledMapParsTo(TOutputTarget T) {
  if (!OwningModelForm) return;
  OwningModelForm->AddToOutput(this, T, OutputName(T, "Wcmap", OutputParID(T)), Wcmap, ptMassflow,
                               CompUnitSystem());
}

// Offers total and static temperature and pressure of the connected stations as measurements, four
// per station. The names come from the side and its number, as in "Ttin" or "Psout2", so the
// number strings must have been made before.
void TGasiocompform::AddMeasurementsAndConditions() {
  TZOLmodelcompform::AddMeasurementsAndConditions();
  TZOLcomp* b = Block();
  if (!b) return;
  const TUnitSystem us = CompUnitSystem();
  auto station = [&](const char* Side, const std::string& Nr, TGasconditions& S) {
    const std::string side = Side;
    AddMeasurement("Tt" + side + Nr, S.Tt, ptTemp, us);
    AddMeasurement("Ts" + side + Nr, S.Ts, ptTemp, us);
    AddMeasurement("Pt" + side + Nr, S.Pt, ptPress, us);
    AddMeasurement("Ps" + side + Nr, S.Ps, ptPress, us);
  };
  if (b->Cin1) station("in", InNrStr1, In1);
  if (b->Cin2) station("in", InNrStr2, In2);
  if (b->Cout1) station("out", OutNrStr1, Out1);
  if (b->Cout2) station("out", OutNrStr2, Out2);
}

// ---- output choices shared over a gas link ------------------------------------------------

void TGasiocompform::ExchangeLinkedOutputs(bool FromUpstream) {
  // Both directions share one walk over the connected entries. The exit of the upstream component
  // and the entry here are the same station, so their output boxes are meant to agree.
  TZOLcomp* b = Block();
  if (!b) return;
  for (TZOLLink* l : b->Links()) {
    if (!l->Visible() || !l->Linked) continue;
    if (l->Ltype() != ltIn1 && l->Ltype() != ltIn2) continue;
    TZOLLink* far = nullptr;
    TZOLcomp* up = l->OtherModelComp(far);
    // A side effect of the walk: the block's upstream pointers are brought up to date, and become
    // null if no component is found at the far end.
    if (l->Ltype() == ltIn1)
      b->Cin1 = up;
    else
      b->Cin2 = up;
    // The neighbour may be another kind of component, without these boxes; such a link is passed
    // over.
    auto* g = up ? dynamic_cast<TGasiocompform*>(up->Compform) : nullptr;
    if (!g) continue;
    const std::pair<TCheckFld*, TCheckFld*> pairs[] = {{Optin, g->Optout},
                                                       {Opsin, g->Opsout},
                                                       {Ottin, g->Ottout},
                                                       {Otsin, g->Otsout},
                                                       {Owin, g->Owout},
                                                       {OHSin, g->OHSout},
                                                       {OCpGmRhoRin, g->OCpGmRhoRout},
                                                       {OGCin, g->OGCout},
                                                       {ORNIRein, g->ORNIReout}};
    for (const auto& [in, out] : pairs) {
      // Reading from upstream with both entries linked writes the same boxes twice, so the choices
      // of the later link stand. In the other direction both neighbours receive the same choices.
      if (FromUpstream)
        in->SetChecked(out->Checked());
      else
        out->SetChecked(in->Checked());
    }
  }
}

// Called when the form is shown, so it opens with the choices as the neighbours have them now.
void TGasiocompform::GetOutputOptionsFromLinkedComponents() {
  ExchangeLinkedOutputs(true);
}

// The return path, taken by FormClose after OK: what was chosen for the entries here becomes the
// upstream exits' choice.
void TGasiocompform::SetINOutputOptionsInLinkedComps() {
  ExchangeLinkedOutputs(false);
}

void TGasiocompform::SetOutputOptionsFromList(bool DoSetMapParms) {
  TStrings* list = nullptr;
  if (OwningModelForm && OwningModelForm->OutpOptions)
    if (IOutputOptionsModel* s = OwningModelForm->OutpOptions->ModelServices())
      list = s->CentralOutputOptions();
  // The list is null without a model, output options or services. The other method then leaves the
  // boxes alone and only does the map part.
  SetOutputOptionsFromList(list, DoSetMapParms);
}

// Takes lines of the form Name=Value, such as "Optin=True". Names that are no check box of this
// form are passed over, so one list can serve components of different kinds.
void TGasiocompform::SetOutputOptionsFromList(TStrings* List, bool DoSetMapParms) {
  if (List)
    for (int i = 0; i < List->Count(); ++i) {
      const std::string line = List->Get(i);
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      auto* f = dynamic_cast<TCheckFld*>(FindComponent(Trim(line.substr(0, eq))));
      // Boxes that are hidden, or lie on a hidden parent, keep their state. The central list thus
      // cannot switch on an output the user has no way to see or switch off.
      if (!f || !f->Visible()) continue;
      TWinControl* parent = f->Parent();
      const bool shownParent =
          parent && parent->Visible() &&
          (dynamic_cast<TGroupBox*>(parent) || dynamic_cast<TTabSheet*>(parent));
      if (!shownParent) continue;
      // Case does not matter, and any value other than "True", an empty one included, clears the
      // box.
      f->SetChecked(SameText(Trim(line.substr(eq + 1)), "True"));
    }
  // The reset comes before SetMapCurveOutput, so the latter works on the reset state.
  if (DoSetMapParms) ReSetMapCurveOutput();
  SetMapCurveOutput();
}

// ---- load, show, close -------------------------------------------------------------------------

void TGasiocompform::AfterLoad() {
  // The flow names used in the report lines. With one flow the first is empty, so the headings do
  // not mention a flow; Two_separate_flows must have its final value before this runs.
  TZOLmodelcompform::AfterLoad();
  Flow1IDstr = Two_separate_flows ? "flow 1" : "";
  Flow2IDstr = "flow 2";
}

void TGasiocompform::AfterModelLoad() {
  TZOLmodelcompform::AfterModelLoad();
  CreateBleeds(); // its result does not matter here
}

void TGasiocompform::FormCreate(TObject* Sender) {
  TZOLmodelcompform::FormCreate(Sender);
  HeatSoakActiveLabel->Font()->SetColor(clNavy);
  for (TNumFld* f : {FCds, FCds_2}) {
    f->Font()->SetColor(clNavy);
    f->EditLabel()->Font()->SetColor(clNavy);
  }
  for (TNumGrid* g : {Flow1HeatSinkNumGrid, Flow2HeatSinkNumGrid}) {
    // Each font changes in one step: a grid takes every change of its
    // font into all its columns.
    for (TFont* font : {g->TitleFont(), g->Font()}) {
      TFont changed;
      changed.Assign(*font);
      changed.SetName("MS Sans Serif");
      changed.SetStyle(TFontStyles{fsBold});
      changed.SetSize(9);
      font->Assign(changed);
    }
  }
  dH = dH2 = dS = dS2 = 0;
  // One flow is the starting point. A component with two flows has to set these flags after this
  // call, as anything set earlier is overwritten.
  Two_separate_flows = Two_gasflows = false;
  Map.reset();
  // Two rows mean the title row and one data row. If that row has no type yet it is a fresh one,
  // and gets the values OnNewRow gives to later rows.
  if (BleedsGrid->RowCount() == 2 && Trim(BleedsGrid->Cells(bcType, 1)).empty()) InitBleedsRow(1);
  // Nusselt expressions may use the names PR and RE, in any case, and no others. Their values are
  // reported as present, not null.
  HeatSinkNusseltParser->OnCheckVariable = [](TObject*, const std::string& Name, bool& CheckOK,
                                              bool& VarIsNull) {
    CheckOK = SameText(Name, "PR") || SameText(Name, "RE");
    VarIsNull = false;
  };
  // Lets the numbers in these columns be written as expressions with global constants. The handler
  // is copied into each column and captures the form, which owns the grids.
  auto hook = [this](TObject* s, const std::string& n, bool& ok, bool& isNull) {
    GlobalConstantCheckVariable(s, n, ok, isNull);
  };
  for (int c : {bcW, bcFrac, bcdHFrac})
    BleedsGrid->Columns()->Items(c)->OnExprCheckVariable = hook;
  for (TNumGrid* g : {Flow1HeatSinkNumGrid, Flow2HeatSinkNumGrid})
    for (int c : {hsAht, hsAflow, hsDre, hsDmat, hsKmat, hsEpsRad, hsQtotal})
      g->Columns()->Items(c)->OnExprCheckVariable = hook;
  // Emptied before filling, so that running FormCreate again does not list the four types twice.
  BleedTypeComboBox->Items()->Clear();
  for (int i = 0; i < 4; ++i)
    BleedTypeComboBox->Items()->Add(BleedTypeNames[i]);
}

void TGasiocompform::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  HeatSinkFlow2TSheet->SetTabVisible(Two_gasflows);
  // One flow: its page alone, without a second tab.
  HeatSoakPanel2->SetVisible(Two_separate_flows);
  SetMapCurveOutput();
  // Done at each showing, since a neighbour's form may have changed its boxes in the meantime. The
  // heat sink list is filled anew for the same reason.
  GetOutputOptionsFromLinkedComponents();
  SetComboBoxList_with_CnameList_and_class(HeatSinkComboBox, "THeatSinkform", true, false, false,
                                           true);
}

void TGasiocompform::FormClose(TObject* Sender, TCloseAction& Action) {
  TZOLmodelcompform::FormClose(Sender, Action);
  // Neighbours are changed only if the close goes through and OK was pressed. After Cancel their
  // boxes stay as they were.
  if (Action != caNone && ModalResult() == mrOk) SetINOutputOptionsInLinkedComps();
}

// The map is handled first, then the bleed numbers, then the base. Setting the result to mrNone
// keeps the dialog open for correction. When the bleed numbers are refused, SaveMapDataToModel has
// already run, and runs again at the next OK.
void TGasiocompform::OKbtnClick(TObject* Sender) {
  if (Map && !Map1ControlFrame->SaveMapDataToModel()) {
    SetModalResult(mrNone);
    return;
  }
  if (!CheckBleedNumbers()) {
    SetModalResult(mrNone);
    return;
  }
  TZOLmodelcompform::OKbtnClick(Sender);
}

// The mirror of OK: if the map frame cannot revert, the dialog stays open and the base does not
// get the event.
void TGasiocompform::CancelbtnClick(TObject* Sender) {
  if (Map && !Map1ControlFrame->RevertMapDataFromModel()) {
    SetModalResult(mrNone);
    return;
  }
  TZOLmodelcompform::CancelbtnClick(Sender);
}

// The map is released while the form and its base are still whole, before the base takes down its
// part.
void TGasiocompform::FormDestroy(TObject* Sender) {
  Map.reset();
  TZOLmodelcompform::FormDestroy(Sender);
}

// An input is enabled when its own switch is on and ControlActiveForCfgAndCase allows it for the
// current configuration and case. Both tests are needed: the switch alone would open a field that
// is locked in the present mode.
void TGasiocompform::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  MapModifiersGBox->SetEnabled(Deteriorated->Checked() &&
                               ControlActiveForCfgAndCase(MapModifiersGBox, true));
  Volume->SetEnabled(Voldyn->Checked() && ControlActiveForCfgAndCase(Volume, true));
  Volume2->SetEnabled(Voldyn2->Checked() && ControlActiveForCfgAndCase(Volume2, true));
  for (TNumFld* f : {AGmtl, FCds, Mmtl, CPmtl, Lmtl, Kmtl})
    f->SetEnabled(HeatX->Checked() && ControlActiveForCfgAndCase(f, true));
  for (TNumFld* f : {AGmtl_2, FCds_2, Mmtl_2, CPmtl_2, Lmtl_2, Kmtl_2})
    f->SetEnabled(HeatX_2->Checked() && ControlActiveForCfgAndCase(f, true));
  for (TGroupBox* g : {VarGeomSchedGBox, VarGeomEffectsGBox})
    g->SetEnabled(ApplyVarGeomSchedule->Checked() && ControlActiveForCfgAndCase(g, true));
  // Bleed numbers and types are configuration data.
  const bool config = !OwningModelForm || OwningModelForm->IsConfig();
  // A form without a model counts as configuration and stays editable. The read-only state of the
  // type column is also what keeps its drop-down hidden.
  BleedsGrid->Columns()->Items(bcNr)->SetReadOnly(!config);
  BleedsGrid->Columns()->Items(bcType)->SetReadOnly(!config);
  SetExitStaticOptionLabels();
  InitializeMapControls();
}

void TGasiocompform::SetUnits() {
  TZOLmodelcompform::SetUnits();
  // The conductivities have a unit of their own.
  const bool imperial = CompUnitSystem() == usImperial;
  for (TNumFld* k : {Kmtl, Kmtl_2}) {
    // Unit text and scale belong together and must change together, or the field shows a figure
    // under the wrong unit. Metric uses a scale of 1.
    k->SetCustomUnitStr(imperial ? "[Btu/in R s]" : "[W/m K]");
    k->SetCustomScale(imperial ? 23076.4776089 : 1);
    k->SetCustomFormat("0.00##E+00");
  }
}

void TGasiocompform::BleedTypeComboBoxChange(TObject*) {
  const int32_t r = BleedsGrid->Row();
  // The title row and a row that no longer exists are refused, as the combo can still hold focus
  // after the rows have changed.
  if (r < 1 || r >= BleedsGrid->RowCount()) return;
  BleedsGrid->SetCells(bcType, r, BleedTypeComboBox->Text());
  // The type decides which cells of the row apply, so the control states are worked out again
  // after it changes.
  InitializeControlStates();
}

// ---- map glue -------------------------------------------------------------------------------

bool TGasiocompform::InitMaps() {
  if (!TZOLmodelcompform::InitMaps()) return false;
  // The frame is asked only by components that use the standard map, and gets the map as a plain
  // pointer; the form keeps ownership.
  return !UseStdMap() || Map1ControlFrame->InitMap(this, Map.get());
}

// A map offers all controls, an operating line all but the no-scaling option, and no map none of
// them. With nothing selected the index is -1, which disables everything like the third choice.
void TGasiocompform::InitializeMapControls() {
  const int option = MapOptionsRadioGrpFld->ItemIndex(); // Map, Operating Line, No Map
  Map1ControlFrame->EnableDisableMapControl(option == 0 || option == 1);
  Map1ControlFrame->SetNoScalingOptionEnabled(option == 0);
  Map1ControlFrame->SetInterpolationOptionEnabled(option == 0 || option == 1);
}

// The base goes first, as it fills the older fields copied below. The copy in turn comes before
// IsLocal is asked, so the frame answers with the older project's file name in place.
void TGasiocompform::CustomReadFromXML(TXmlNode Node) {
  TZOLmodelcompform::CustomReadFromXML(Node);
  // Older projects kept the map's file and interpolation on the form.
  if (!Trim(MapFileNameFld->Text()).empty()) {
    Map1ControlFrame->MapFileNameFld->SetText(MapFileNameFld->Text());
    Map1ControlFrame->MapInterPolTypeComboBoxFld->SetItemIndex(MapInterpolType->ItemIndex());
  }
  if (Map1ControlFrame->IsLocal()) ReadLocalMapFromXml(Map.get(), Node, "Map");
  WarnOfUnusedBleeds(Node);
}

// A bleed row of a component whose calculation takes no bleeds loaded and
// did nothing, its bleed outputs reading 0, without a word. The row stays in
// the project (a save keeps it); the node that stores it says once, as it is
// read, that it is not used. No such warning was given before: it is ours.
void TGasiocompform::WarnOfUnusedBleeds(TXmlNode Node) {
  // A component that takes bleeds has an empty kind and needs no warning. For the others the kind
  // is the text that appears in the message.
  const std::string kind = BleedlessKind();
  if (kind.empty()) return;
  bool stored = false;
  // Looks for this grid among the node's stored fields. A node that does not store it, while the
  // grid still holds rows from an earlier node, gives no warning, so the message is not repeated
  // for each node read.
  for (const TXmlNode& el : Node.ChildrenByName("INumFld"))
    stored = stored || SameText(el.AttributeByName("ID", ""), BleedsGrid->Name());
  for (int32_t r = 1; stored && r < BleedsGrid->RowCount(); ++r) {
    const std::string type = Trim(BleedsGrid->Cells(bcType, r));
    if (BleedTypeFromName(type) == btNone) continue;
    SayNamedBetween(
        mtWarning,
        Format("The bleed \"%s\" (row %d of the field %s) of ", {type, r, BleedsGrid->Name()}),
        Format(" is not used: %s takes no bleeds, and its bleed outputs stay 0", {kind}));
    // One message per node: the first row with a known type is named and the rest are not looked
    // at.
    return;
  }
}

void TGasiocompform::CustomWriteToXML(TXmlNode Node) {
  TZOLmodelcompform::CustomWriteToXML(Node);
  // Without a map nothing is added to the node. IsLocal is handed on, so the map's writer knows
  // whether the map belongs to the project or to a file.
  if (Map && Node) Map->WriteMapToXml(Node, "Map", Map1ControlFrame->IsLocal());
}

double TGasiocompform::GetMapModPercentage(TMap* AMap, int32_t SFindex, TNumFld* Fld) {
  if (!OwningModelForm) return 0;
  // (The model has no adaptive mode yet, in which the map's deterioration
  // factor would give the percentage.)
  (void)AMap;
  (void)SFindex;
  // The field counts only off design, with deterioration switched on. A design point gets 0, so a
  // deteriorated component is still designed as a new one. The test needs the off-design modes to
  // come after cmDesign in TCalcMode.
  if (Deteriorated->Checked() && OwningModelForm->CalcMode > cmDesign && Fld)
    return static_cast<double>(Fld->Value());
  return 0;
}

// ---- report lines ---------------------------------------------------------------------------

void TGasiocompform::FormDataToLines(TStrings* Lines) {
  TZOLmodelcompform::FormDataToLines(Lines);
  using TSection = void (TGasiocompform::*)(TStrings*);
  // A section may add no lines, and the closing rule is drawn only if the line count has grown. A
  // new section therefore has to leave the list untouched when it does not apply.
  for (TSection s : {&TGasiocompform::MapDataToLines, &TGasiocompform::VarGeometryDataToLines,
                     &TGasiocompform::GasDynHXToLines}) {
    const int before = Lines->Count();
    (this->*s)(Lines);
    if (Lines->Count() > before) Lines->Add(RuleLine('-'));
  }
}

void TGasiocompform::MapDataToLines(TStrings* Lines) {
  // Components without a map have this tab hidden and get no heading.
  if (!MapTSheet->TabVisible()) return;
  Lines->Add(" ");
  Lines->Add("Map data:");
  Lines->Add(RuleLine('-'));
  if (MapFileRadioBtnFld->Checked()) TEditToLines(Lines, "File name", "", MapFileNameFld);
}

void TGasiocompform::VarGeometryDataToLines(TStrings* Lines) {
  if (!ApplyVarGeomSchedule->Checked()) return;
  Lines->Add(" ");
  Lines->Add("Variable geometry data:");
  Lines->Add(RuleLine('-'));
}

void TGasiocompform::GasDynHXToLines(TStrings* Lines) {
  // The volume of flow 2 is reported only if its group is on screen as well, since the box of a
  // hidden group may still be checked.
  const bool vol2 = VolFlow2GBox->Visible() && Voldyn2->Checked();
  if (Voldyn->Checked() || Voldyn2->Checked()) {
    Lines->Add(" ");
    Lines->Add("Volume effects data:");
    Lines->Add(RuleLine('-'));
    if (Voldyn->Checked())
      TEditToLines(Lines, Format("Effective component volume %s", {Flow1IDstr}), "V [m3]", Volume);
    if (vol2)
      TEditToLines(Lines, Format("Effective component volume %s", {Flow2IDstr}), "V [m3]", Volume2);
    Lines->Add(RuleLine('-'));
  }
  // Heat soak of a flow whose controls a component hides (a heat
  // exchanger's) is not calculated, nor reported.
  const bool hx1 = HeatSoakPanel1->Visible() && HeatX->Checked();
  const bool hx2 = HeatSoakPanel2->Visible() && HeatX_2->Checked();
  if (hx1 || hx2) {
    Lines->Add(" ");
    Lines->Add("Heat soakage data:");
    Lines->Add(RuleLine('-'));
    // Both flows share labels and symbols, so the lines themselves do not tell them apart; the
    // flow heading written before each set does.
    auto six = [&](TNumFld* A, TNumFld* F, TNumFld* M, TNumFld* C, TNumFld* L, TNumFld* K) {
      TEditToLines(Lines, "Effective contact surface", "AGmtl", A);
      TEditToLines(Lines, "Film coeff. at design point", "FCds", F);
      TEditToLines(Lines, "Effective mass", "Mmtl", M);
      TEditToLines(Lines, "Material specific heat", "CPmtl", C);
      TEditToLines(Lines, "Eff. length heat transfer", "Lmtl", L);
      TEditToLines(Lines, "Thermal conductivity", "Kmtl", K);
    };
    if (hx1) {
      // With a single flow the name is empty, and the heading line is left out instead of showing
      // a lone colon.
      if (!Flow1IDstr.empty()) Lines->Add(Flow1IDstr + ":");
      six(AGmtl, FCds, Mmtl, CPmtl, Lmtl, Kmtl);
    }
    if (hx2) {
      Lines->Add(Flow2IDstr + ":");
      six(AGmtl_2, FCds_2, Mmtl_2, CPmtl_2, Lmtl_2, Kmtl_2);
    }
    Lines->Add(RuleLine('-'));
  }
}

void TGasiocompform::DesignDataToLines(TStrings* Lines) {
  TZOLmodelcompform::DesignDataToLines(Lines);
  const std::string option = ExitStaticOptionCBoxFld->Text();
  const bool two = Aexit2->Visible();
  // The field's meaning follows the chosen option, so the option's text goes into the label: with
  // "Mach" it reads "Exit Mach", or "Exit 1 Mach" if the second exit is shown.
  TEditToLines(Lines, (two ? "Exit 1 " : "Exit ") + option, "Aexit1 " + option, Aexit1);
  if (two) TEditToLines(Lines, "Exit 2 " + option, "Aexit2 " + option, Aexit2);
}

void TGasiocompform::DeteriorationDataToLines(TStrings* Lines) {
  TZOLmodelcompform::DeteriorationDataToLines(Lines);
  // Written only if the tab is shown and deterioration is on, so the report lists a flow change
  // only where it is in use.
  if (DeteriorationTSheet->TabVisible() && Deteriorated->Checked())
    TEditToLines(Lines, "Delta corrected flow", "dWc " + ParTypeUnits[ptPercent][CompUnitSystem()],
                 dWcperc);
}
