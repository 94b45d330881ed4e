// The combustor: construction, the heat-input options at design and
// off-design, the fuel-flow iteration on the exit temperature, the
// equilibrium reactor, the SOT equation pair, outputs, report lines and the
// form's rules (see Combustor.h).
#include "source/components/Combustor.h"

#include <algorithm>
#include <cmath>

#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/components/Inlet.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/Combustion.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasErrors.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "source/engine/CalcPass.h"
#include "vcl/ControlHelpers.h"
#include "vcl/Numerics.h"

// Turns a heat-input specification (fuel flow, exit temperature, exit fuel-air ratio or turbine
// stator outlet temperature) into a fuel flow and an exit gas state. Calc either searches the fuel
// flow for an exit temperature or computes with the flow it has; both ways run through the
// equilibrium reactor and a common end. The design pass leaves reference values that off-design
// passes divide by, so it has to come first. The stator outlet temperature is closed outside Calc,
// as an error that the model's solver drives to zero. The rest declares the form's fields, enables
// them by the chosen options and writes reports and project data.
ZOL_REGISTER_CLASS(TCombustor, TGasiocompform)

using zolctl::Make;

namespace {

constexpr int32_t HelpCombustor = 41300;
constexpr int32_t HelpNoConvergence = 81401;
constexpr TColor AfterburnerColor = static_cast<TColor>(0xA5C3FF);
constexpr TColor CombustorColor = static_cast<TColor>(0x78FFFF);

// An off-design fuel field as a property.
TPropInfo ODFuelProp(const char* Name, TNumFld* TCombustor::TFuelFields::*Fld) {
  // The getter and the setter capture the member pointer and not a field, so the table needs no
  // form when it is built. The field is looked up in ODFuel at each access; the setter
  // dereferences it, so the off-design fuel tab must have been built by then.
  return {
      Name,
      pkFloat,
      "Double",
      0,
      [Fld](const TZOLcompform& f) { return Val(static_cast<const TCombustor&>(f).ODFuel.*Fld); },
      [Fld](TZOLcompform& f, double v) { (static_cast<TCombustor&>(f).ODFuel.*Fld)->SetValue(v); }};
}
// The design counterpart reads in the same way but writes through SetClamped, in line with the
// design inputs declared below with pwClamp.
TPropInfo DesFuelProp(const char* Name, TNumFld* TCombustor::TFuelFields::*Fld) {
  return {
      Name,
      pkFloat,
      "Double",
      0,
      [Fld](const TZOLcompform& f) { return Val(static_cast<const TCombustor&>(f).DesFuel.*Fld); },
      [Fld](TZOLcompform& f, double v) {
        SetClamped(static_cast<TCombustor&>(f).DesFuel.*Fld, v);
      }};
}

} // namespace

// ---- properties ----------------------------------------------------------------------------

double TCombustor::GetSFdP() const {
  // The map is made in FormCreate. Before that the pressure loss scale factor reads as the neutral
  // 1, and the setter drops the value without a word.
  return Map ? Map->SF[iSFdP] : 1.0;
}
void TCombustor::SetSFdP(double v) {
  if (Map) Map->SF[iSFdP] = v;
}

using FF = TCombustor::TFuelFields;
// The fuel fields stand twice (design and off-design), made with the fuel
// tabs; the map's pressure loss scale factor has no field.
ZOL_DECLARED_PROPERTY_TABLE(TCombustor, TGasiocompform, ODFuelProp("_Tfuel", &FF::Tfuel),
                            ODFuelProp("_HCratio", &FF::HCrat), ODFuelProp("_OCratio", &FF::OCrat),
                            ODFuelProp("_LHV", &FF::LHV), ODFuelProp("_CpFuelRef", &FF::Cpfuelref),
                            ODFuelProp("_TrefHvCp", &FF::Trefhvcp),
                            ODFuelProp("_PtPumpin", &FF::Ptpumpin),
                            ODFuelProp("_RhoFuel", &FF::Rhofuel),
                            ODFuelProp("_WWaterInj", &FF::WaterInjkgs),
                            ODFuelProp("_FracWaterInj", &FF::WaterInjPerc),
                            ODFuelProp("_TWater", &FF::WaterTemp),
                            DoubleProp("_SFdP", &TCombustor::GetSFdP, &TCombustor::SetSFdP),
                            DesFuelProp("__WaterInjPercdes", &FF::WaterInjPerc),
                            DesFuelProp("__WaterInjFlowdes", &FF::WaterInjkgs))

// ---- declared inputs ------------------------------------------------------------------------

namespace {
// The order of these items is part of the logic: DesSpecOption casts the item index straight to
// TCombustorPerfoSpecType. An item put in between would shift the meaning of the later ones and of
// the indices stored in projects.
constexpr const char* FlowSpecItems =
    "Fuel flow Wf\nExit temperature\nFuel-Air Ratio\nStator Outlet "
    "Temp SOT";
} // namespace

// Rows that make a container stand before the rows that name it as parent: OCombustorGBox before
// the output check boxes, the fuel tabs before CopyDesignBitBtn, EmissionsTabSheet before the ICAO
// grid and the emission fields. Keep that order when adding rows. Tag 11 goes with design values
// and 22 with off-design ones, as in TFuelTab.
const TInputDecl TCombustor::Inputs[] = {
    {ZOL_INPUT(TCombustor, DesSpecOpt), .Label = "Specify", .Tag = 11, .Parent = "Design",
     .Items = FlowSpecItems},
    {ZOL_INPUT(TCombustor, Wfdes), .Label = "Wf", .ParType = ptMassflow, .Default = 0.38, .Tag = 11,
     .Parent = "Design", .Prop = "__Wfdes", .Write = pwClamp},
    {ZOL_INPUT(TCombustor, Texitdes), .Label = "Texit", .ParType = ptTemp, .Default = 1400,
     .Tag = 11, .Parent = "Design", .Prop = "__Texitdes", .Write = pwClamp},
    {ZOL_INPUT(TCombustor, FARdes), .Label = "FAR", .ParType = ptRatio, .Default = 0.015, .Tag = 11,
     .Parent = "Design", .Prop = "__FARdes", .Write = pwClamp},
    {ZOL_INPUT(TCombustor, SOTdes), .Label = "SOT", .ParType = ptTemp, .Tag = 11,
     .Parent = "Design", .Prop = "__SOTdes", .Write = pwClamp},
    {ZOL_INPUT(TCombustor, ETAdes), .Label = "ETA", .ParType = ptFraction, .Default = 0.995,
     .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__ETAdes", .Write = pwClamp},
    {ZOL_INPUT(TCombustor, ETAuser), .Label = "ETA", .ParType = ptFraction, .Default = 0.995,
     .Max = 1, .Tag = 22, .Parent = "General", .Prop = "_ETAcc"},
    {ZOL_INPUT(TCombustor, dpreldes), .Label = "dPrel",
     .Hint = "Negative values will \r\nresult in pressure rise!", .ParType = ptFraction,
     .Default = 0.04, .Min = -1, .Max = 1, .Tag = 11, .Parent = "Design", .Prop = "__dPreldes",
     .Write = pwClamp},
    {.ID = "ZeroWfinDesCalc",
     .Slot = InputSlot(&TCombustor::ZeroWfinDesCalcFld),
     .Label = "Zero Wf in design Calc. (afterburner)",
     .Parent = "Design"},
    {ZOL_INPUT(TCombustor, ZeroWfPremixCombusCheckFld), .Label = "Zero Wf and premixed combustion",
     .Parent = "General"},
    {ZOL_INPUT(TCombustor, A), .Label = "Duct cross area", .ParType = ptArea, .Default = 0.38,
     .Tag = 4, .Parent = "General"},
    {ZOL_INPUT(TCombustor, UpdateDPinputBitBtn), .Label = "Update \r\ninput\r\nto DP",
     .Parent = "Design"},
    {.ID = "OCombustorGBox", .Kind = ikGroup, .Label = "Combustor", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TCombustor, Owf), .Label = "Fuel flow data", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Oeta), .Label = "Comb. efficiency", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Ohv), .Label = "LHV", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Owatersteaminj), .Label = "Water/Steam inj. data",
     .Parent = "OCombustorGBox", .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Ounburnt), .Label = "Unburnt", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Ochemeqratio), .Label = "ERchem", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Oeinox), .Label = "EInox", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Oeico), .Label = "EIco", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Oeiuhc), .Label = "EIuhc", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    {ZOL_INPUT(TCombustor, Osn), .Label = "SN", .Parent = "OCombustorGBox",
     .OutputGroup = "Combustor"},
    // The fuel tabs, design and off-design: the same fields under two IDs.
    {.ID = "DesFuelTabSheet",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TCombustor&>(f).BuildFuelInputs(true); }},
    {.ID = "FuelTabsheet",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TCombustor&>(f).BuildFuelInputs(false); }},
    {ZOL_INPUT(TCombustor, CopyDesignBitBtn), .Label = "Copy des. fuel",
     .Parent = "ComposedFuelSpecGBox"},
    {ZOL_INPUT(TCombustor, ShaftID), .Parent = "General", .Text = "id"},
    {ZOL_INPUT(TCombustor, FuelPumpPowerCheckFld),
     .Label = "Account for fuel pump power from shaft with shaft nr./suffix", .Parent = "General"},
    // Emission model inputs.
    {.ID = "EmissionsTabSheet",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TCombustor&>(f).BuildEmissionsTab(); }},
    {ZOL_INPUT(TCombustor, EmissionModelTypeRGrp), .Label = "Emission Model",
     .Parent = "EmissionsTabSheet",
     .Items = "None\nInterpolation in ICAO table (MRQ correction "
              "method)\nSemi-empirical ratio- or "
              "direct prediction method"},
    {.ID = "ICAOgrid",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TCombustor&>(f).BuildICAOgrid(); }},
    {ZOL_INPUT(TCombustor, MRQICAOcomment), .Parent = "ICAOtableTSheet", .Text = "MRQICAOcomment"},
    {ZOL_INPUT(TCombustor, NoUpperExtrapolCheckFld), .Label = "Above upper Pt3",
     .Parent = "ICAOtableTSheet"},
    {ZOL_INPUT(TCombustor, NoLowerExtrapolCheckFld), .Label = "Below lower Pt3",
     .Parent = "ICAOtableTSheet"},
    {ZOL_INPUT(TCombustor, EInoxdes), .Label = "EInox", .Hint = "EI in [g/kg fuel]",
     .ParType = ptRatio, .Tag = 11, .Parent = "EmissDesTabSheet"},
    {ZOL_INPUT(TCombustor, EIcodes), .Label = "EIco", .Hint = "EI in [g/kg fuel]",
     .ParType = ptRatio, .Tag = 11, .Parent = "EmissDesTabSheet"},
    {ZOL_INPUT(TCombustor, EIuhcdes), .Label = "EIuhc", .Hint = "EI in [g/kg fuel]",
     .ParType = ptRatio, .Tag = 11, .Parent = "EmissDesTabSheet"},
    {ZOL_INPUT(TCombustor, SNdes), .Label = "SN", .Hint = "EI in [g/kg fuel]", .ParType = ptRatio,
     .Tag = 11, .Parent = "EmissDesTabSheet"},
    // Kept with the project: a choice that reset at every load would be lost
    // silently. Projects without it read the ratio method.
    {ZOL_INPUT(TCombustor, NOxmethod), .Label = "NOx model", .Default = 1,
     .Parent = "EmissEmpTSheet", .Items = "Direct pred.\nRatio (off-design) method"},
    // Pressure loss and the maps of older projects.
    {ZOL_INPUT(TCombustor, DpOptions), .Label = "Options", .Parent = "General",
     .Items = "Specified design rel. pressure loss only\nUser specified "
              "off-design press. "
              "loss\nPressure loss map"},
    {ZOL_INPUT(TCombustor, Dprel), .Label = "dPrel", .ParType = ptFraction, .Min = -1, .Max = 1,
     .Tag = 22, .Parent = "General", .Prop = "_dPrel"},
    {ZOL_INPUT(TCombustor, DpMapOptions), .Label = "Rel.press.loss as function of",
     .Parent = "General", .Items = "Corrected entry mass flow\nFuel mass flow"},
    {ZOL_INPUT(TCombustor, Wcmapdes), .Label = "map design corrected mass flow",
     .ParType = ptMassflow, .Tag = 11, .Parent = "Design"},
    {ZOL_INPUT(TCombustor, CalcDpFund), .Label = "Calculate fundamental pressure loss",
     .Parent = "General"},
    {.ID = "dPlossMapControlFrame",
     .Kind = ikCustom,
     .Make = [](TFieldForm& f) { static_cast<TCombustor&>(f).BuildMapFrames(); }},
    {ZOL_INPUT(TCombustor, DpMapFilenameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .Text = ""},
    {ZOL_INPUT(TCombustor, ETAABfarMapFileNameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .Text = "ETAABfarrel.map"},
    {ZOL_INPUT(TCombustor, ETAABmMapFileNameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .Text = "ETAABmrel.map"},
    {ZOL_INPUT(TCombustor, ETAABpMapFileNameFld), .Parent = "BackwCompatibleControlsTabSheet",
     .Text = "ETAABprel.map"},
    // Where each map of older projects came from: kept in the project, not
    // shown.
    {.ID = "DpMapLocalRadioBtnFldGBox",
     .Kind = ikGroup,
     .Parent = "BackwCompatibleControlsTabSheet",
     .Hidden = true},
    {ZOL_INPUT(TCombustor, DpMapLocalRadioBtnFld), .Label = "Local",
     .Parent = "DpMapLocalRadioBtnFldGBox", .Checked = true},
    {ZOL_INPUT(TCombustor, DpMapFileRadioBtnFld), .Label = "File",
     .Parent = "DpMapLocalRadioBtnFldGBox"},
    {.ID = "ABmapLocalRadioBtnFldGBox",
     .Kind = ikGroup,
     .Parent = "BackwCompatibleControlsTabSheet",
     .Hidden = true},
    {ZOL_INPUT(TCombustor, ABmapLocalRadioBtnFld), .Label = "Local",
     .Parent = "ABmapLocalRadioBtnFldGBox", .Checked = true},
    {ZOL_INPUT(TCombustor, ABmapFileRadioBtnFld), .Label = "File",
     .Parent = "ABmapLocalRadioBtnFldGBox"},
    {.ID = "ETAABfarMapLocalRadioBtnFldGBox",
     .Kind = ikGroup,
     .Parent = "BackwCompatibleControlsTabSheet",
     .Hidden = true},
    {ZOL_INPUT(TCombustor, ETAABfarMapLocalRadioBtnFld), .Label = "Local",
     .Parent = "ETAABfarMapLocalRadioBtnFldGBox", .Checked = true},
    {ZOL_INPUT(TCombustor, ETAABfarMapFileRadioBtnFld), .Label = "File",
     .Parent = "ETAABfarMapLocalRadioBtnFldGBox"},
    {.ID = "ETAABmrelMapLocalRadioBtnFldGBox",
     .Kind = ikGroup,
     .Parent = "BackwCompatibleControlsTabSheet",
     .Hidden = true},
    {ZOL_INPUT(TCombustor, ETAABmrelMapLocalRadioBtnFld), .Label = "Local",
     .Parent = "ETAABmrelMapLocalRadioBtnFldGBox", .Checked = true},
    {ZOL_INPUT(TCombustor, ETAABmrelMapFileRadioBtnFld), .Label = "File",
     .Parent = "ETAABmrelMapLocalRadioBtnFldGBox"},
    {.ID = "ETAABprelMapLocalRadioBtnFldGBox",
     .Kind = ikGroup,
     .Parent = "BackwCompatibleControlsTabSheet",
     .Hidden = true},
    {ZOL_INPUT(TCombustor, ETAABprelMapLocalRadioBtnFld), .Label = "Local",
     .Parent = "ETAABprelMapLocalRadioBtnFldGBox", .Checked = true},
    {ZOL_INPUT(TCombustor, ETAABprelMapFileRadioBtnFld), .Label = "File",
     .Parent = "ETAABprelMapLocalRadioBtnFldGBox"},
};
ZOL_DECLARED_INPUTS_OF(TCombustor)

namespace {
// The rows of a fuel tab: the design and the off-design tab hold the same
// fields under their own IDs and activity tags.
template <bool Des> struct TFuelTab {
  static constexpr const char* Tab = Des ? "DesFuelTabSheet" : "FuelTabsheet";
  static constexpr const char* StdGroup = Des ? "StdDesFuelSpecGBox" : "StdFuelSpecGBox";
  static constexpr const char* ComposedGroup =
      Des ? "ComposedDesFuelSpecGBox" : "ComposedFuelSpecGBox";
  static constexpr const char* CxHyOzGroup = Des ? "CxHyOzdesgbox" : "CxHyOzgbox";
  static constexpr int32_t Tag = Des ? 11 : 22;
  // The pointer to member is the one place that ties a tab to its set of fields. The rows, the
  // slots and the custom makers all go through it, so neither tab can reach the other's fields.
  static constexpr TCombustor::TFuelFields TCombustor::*Fuel =
      Des ? &TCombustor::DesFuel : &TCombustor::ODFuel;
  // Both tabs live on one form and components are looked up by name, so each field needs two
  // distinct IDs. Changing one of these strings also changes the key under which the field is
  // known to FindComponent.
  static constexpr const char* Id(const char* DesID, const char* ODID) {
    return Des ? DesID : ODID;
  }
  template <auto Fld> static constexpr TInputSlot Slot() { return NestedSlot<Fuel, Fld>(); }
  static TCombustor::TFuelFields& Of(TFieldForm& f) { return static_cast<TCombustor&>(f).*Fuel; }
  // Gives null as long as the tab has not been made, which is why the row of the tab itself stands
  // first in Rows.
  static TWinControl* TabOf(TFieldForm& f) {
    return dynamic_cast<TWinControl*>(f.FindComponent(Tab));
  }
  static const TInputDecl Rows[];
};

// A fuel tab row bound to its member of the tab's fuel fields.
#define FUEL_INPUT(DesID, ODID, Fld) .ID = Id(DesID, ODID), .Slot = Slot<&FF::Fld>()

// As in the main table, order counts: the tab comes first, and each group box comes before the
// fields placed in it. The composition grid depends on it directly, as its maker takes the
// ComposedGBox pointer that the row just above it fills.
template <bool Des>
const TInputDecl TFuelTab<Des>::Rows[] = {
    {.ID = Tab, .Kind = ikTab, .Label = Des ? "Design fuel" : "Fuel", .Parent = "PageControl1"},
    {.ID = Id("DesFuelCBox", "FuelCBox"),
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto* c = zolctl::Make<TComboBoxFld>(&f, TabOf(f), Id("DesFuelCBox", "FuelCBox"));
           c->SetTag(Tag);
           // The list follows FuelTypeData entry by entry, so that the item index can be compared
           // with constants such as ftUserSpec and ftHydrogen elsewhere. Sorting or filtering the
           // list would break those comparisons.
           for (const TFuelTypeData& d : FuelTypeData)
             c->Items()->Add(d.Name);
           // BuildFuelInputs connects OnChange after the rows have been made, so this first
           // selection does not run FuelTypeChanged on fields that do not exist yet.
           c->SetItemIndex(0);
           Of(f).FuelType = c;
         }},
    {FUEL_INPUT("Tfueldes", "Tfuel", Tfuel), .Label = "Tfuel", .ParType = ptTemp, .Default = 288.15,
     .Min = 200, .Max = 6000, .Tag = Tag, .Parent = Tab},
    // A table fuel's data, or the user composition: one group shows.
    {FUEL_INPUT("StdDesFuelSpecGBox", "StdFuelSpecGBox", StdGBox), .Label = "Standard fuel",
     .Parent = Tab},
    {FUEL_INPUT("LHVdes", "LHV", LHV), .Label = "LHV", .ParType = ptH, .Default = 43031000,
     .Min = 1e6, .Tag = Tag, .Parent = StdGroup},
    {FUEL_INPUT("HCratdes", "HCrat", HCrat), .Label = "H/C", .ParType = ptRatio, .Default = 1.9167,
     .Tag = Tag, .Parent = StdGroup},
    {FUEL_INPUT("OCratdes", "OCrat", OCrat), .Label = "O/C", .ParType = ptRatio, .Tag = Tag,
     .Parent = StdGroup},
    {FUEL_INPUT("Cpfuelrefdes", "Cpfuelref", Cpfuelref), .Label = "Cp fuel", .ParType = ptCpS,
     .Default = 2093, .Tag = Tag, .Parent = StdGroup},
    {FUEL_INPUT("Trefhvcpdes", "Trefhvcp", Trefhvcp), .Label = "Tref", .ParType = ptTemp,
     .Default = 298.15, .Min = 200, .Max = 6000, .Tag = Tag, .Parent = StdGroup},
    {FUEL_INPUT("ComposedDesFuelSpecGBox", "ComposedFuelSpecGBox", ComposedGBox),
     .Label = "Fuel composition", .Parent = Tab, .Hidden = true},
    {.ID = Id("DesFuelCompGrid", "FuelCompGrid"),
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           auto* g = zolctl::Make<TNumGrid>(&f, Of(f).ComposedGBox,
                                            Id("DesFuelCompGrid", "FuelCompGrid"));
           g->BeginUpdate();
           g->SetFixedCols(0);
           g->SetColCount(2);
           // Row 0 carries the titles. FormCreate writes the species from row 1 on, and the
           // reports also start reading there.
           g->SetRowCount(20);
           g->Columns()->Items(0)->Title()->SetCaption("Component");
           g->Columns()->Items(0)->SetStringCol(true);
           g->Columns()->Items(1)->Title()->SetCaption("[ % ]");
           g->Columns()->Items(1)->SetParType(ptConcM);
           g->EndUpdate();
           g->ResetTitles();
           Of(f).CompGrid = g;
         }},
    {FUEL_INPUT("DesSpecTypeRGroup", "SpecTypeRGroup", SpecType), .Tag = Tag,
     .Parent = ComposedGroup, .Items = "Mass %\nVol %"},
    {FUEL_INPUT("DesFClab", "FCLab", TotalLabel), .Label = "100", .Parent = ComposedGroup},
    {FUEL_INPUT("DesTotalCheckBtn", "TotalCheckBtn", TotalCheckBtn), .Label = "Total Check",
     .Parent = ComposedGroup},
    {FUEL_INPUT("CxHyOzdesgbox", "CxHyOzgbox", CxHyOzGBox), .Label = "CxHyOz",
     .Parent = ComposedGroup},
    {FUEL_INPUT("CxHyOzxdes", "CxHyOzx", CxHyOzx), .Label = "x", .ParType = ptCount, .Default = 1,
     .Min = 1, .Tag = Tag, .Parent = CxHyOzGroup},
    {FUEL_INPUT("CxHyOzydes", "CxHyOzy", CxHyOzy), .Label = "y", .ParType = ptCount, .Default = 1,
     .Tag = Tag, .Parent = CxHyOzGroup},
    {FUEL_INPUT("CxHyOzzdes", "CxHyOzz", CxHyOzz), .Label = "z", .ParType = ptCount, .Tag = Tag,
     .Parent = CxHyOzGroup},
    {FUEL_INPUT("HformCxHyOzdes", "HformCxHyOz", HformCxHyOz), .Label = "Hform",
     .ParType = ptEnergy, .Min = -1.7e308, .Tag = Tag, .Parent = CxHyOzGroup},
    {FUEL_INPUT("CpavgCxHyOzdes", "CpavgCxHyOz", CpavgCxHyOz), .Label = "Cp avg", .ParType = ptCpS,
     .Tag = Tag, .Parent = CxHyOzGroup},
    {FUEL_INPUT("FuelCompressiontypedes", "FuelCompressiontype", Compressiontype), .Tag = Tag,
     .Parent = Tab,
     .Items = "Incompressible (liquid) fuel flow\nCompressible with user specified ETAis"},
    {FUEL_INPUT("Ptpumpindes", "Ptpumpin", Ptpumpin), .Label = "Pt pump in", .ParType = ptPress,
     .Default = 101325, .Tag = Tag, .Parent = Tab},
    {FUEL_INPUT("OverPressuredesNumFld", "OverPressureNumFld", OverPressure),
     .Label = "Overpressure", .ParType = ptPress, .Tag = Tag, .Parent = Tab},
    // 800 kg/m3: a liquid fuel's density (stored projects keep their value).
    {FUEL_INPUT("Rhofueldes", "Rhofuel", Rhofuel), .Label = "Rho fuel", .ParType = ptRho,
     .Default = 800, .Tag = Tag, .Parent = Tab},
    // An efficiency: at most 1.
    {FUEL_INPUT("ETAisdes", "ETAis", ETAis), .Label = "ETAis", .ParType = ptFraction,
     .Default = 0.85, .Max = 1, .Tag = Tag, .Parent = Tab},
    {FUEL_INPUT("Fueltempincreasedes", "Fueltempincrease", Fueltempincrease),
     .Label = "Add fuel temperature rise due to compression", .Parent = Tab},
    {FUEL_INPUT("Fuelpumppowerdes", "Fuelpumppower", Fuelpumppower), .Label = "From shaft",
     .Parent = Tab},
    {FUEL_INPUT("DesFuelPumpStatusLabel", "FuelPumpStatusLabel", PumpStatusLabel), .Parent = Tab},
    {FUEL_INPUT("DesWaterInjSpectype", "WaterInjSpectype", WaterInjSpectype),
     .Label = "Flow specification", .Tag = Tag, .Parent = Tab,
     .Items = "Mass % of fuel flow\nMass flow"},
    {FUEL_INPUT("DesWaterInjPhase", "WaterInjPhase", WaterInjPhase), .Label = "Phase", .Tag = Tag,
     .Parent = Tab, .Items = "Liquid\nGas (steam)"},
    {FUEL_INPUT("DesWaterTemp", "WaterTemp", WaterTemp), .Label = "Water temp.", .ParType = ptTemp,
     .Default = 288.15, .Tag = Tag, .Parent = Tab},
    {FUEL_INPUT("DesWaterInjkgs", "WaterInjkgs", WaterInjkgs), .Label = "Water flow",
     .ParType = ptMassflow, .Tag = Tag, .Parent = Tab},
    {FUEL_INPUT("DesWaterInjPerc", "WaterInjPerc", WaterInjPerc), .Label = "Water perc.",
     .ParType = ptPercent, .Tag = Tag, .Parent = Tab},
};
#undef FUEL_INPUT
} // namespace

void TCombustor::BuildFuelInputs(bool Des) {
  // The tables are static and shared by all combustors: the rows hold pointers to members, not to
  // fields of one form, so they need to be set up once only.
  static const TInputDecls des{TFuelTab<true>::Rows, std::size(TFuelTab<true>::Rows)},
      od{TFuelTab<false>::Rows, std::size(TFuelTab<false>::Rows)};
  BuildInputs(Des ? des : od);
  TFuelFields* pf = Des ? &DesFuel : &ODFuel;
  // The handler keeps a pointer into this form's own DesFuel or ODFuel, which lives as long as the
  // form. The fuel data are updated even while the form is hidden; the enabling of controls is
  // refreshed only when it is visible.
  pf->FuelType->OnChange = [this, pf](TObject*) {
    FuelTypeChanged(*pf);
    if (Visible()) InitializeControlStates();
  };
  // The composition object works on the widgets the rows have just made, so it can be set up only
  // after BuildInputs, and it reacts to them only after Connect.
  pf->Composition = TCompositionTab(
      {pf->CompGrid, pf->SpecType, pf->TotalLabel, pf->TotalCheckBtn, pf->CxHyOzGBox},
      {clNavy, 100.00000000000001, -1e-14});
  pf->Composition.Connect();
  pf->HformCxHyOz->OnUnitSystemChange = [this](TObject* s) { HformCxHyOzUnitSystemChange(s); };
  // Called once by hand so that the molar unit shows from the start and not just after the first
  // change of unit system.
  HformCxHyOzUnitSystemChange(pf->HformCxHyOz);
  // One refresh serves the three option fields below. It does nothing on a hidden form, so setting
  // the options while a project loads does not run the form rules for each one.
  auto initStates = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  pf->Compressiontype->OnClick = initStates;
  pf->WaterInjSpectype->OnClick = initStates;
  pf->Fueltempincrease->OnClick = initStates;
}

void TCombustor::CopyDesignBitBtnClick(TObject*) {
  // The composition object covers the grid and the basis it was given in BuildFuelInputs. The five
  // values that describe the CxHyOz species are separate number fields and are copied one by one;
  // the off-design fuel must get both to mean the same fuel.
  ODFuel.Composition.CopyFrom(DesFuel.Composition);
  for (TNumFld* TFuelFields::*f :
       {&TFuelFields::CxHyOzx, &TFuelFields::CxHyOzy, &TFuelFields::CxHyOzz,
        &TFuelFields::HformCxHyOz, &TFuelFields::CpavgCxHyOz})
    (ODFuel.*f)->SetValue(Val(DesFuel.*f));
}

void TCombustor::HformCxHyOzUnitSystemChange(TObject* Sender) {
  auto* f = dynamic_cast<TNumFld*>(Sender);
  if (!f) return;
  // The formation enthalpy is per mole, while the table has plain energy units. The closing
  // bracket is replaced by "/mole]": "[kJ]" has its bracket at position 3 and becomes "[kJ/mole]".
  // A unit that already contains "/mole", or has no bracket, is left as it is, so that repeated
  // calls do not pile up suffixes.
  std::string unit = Trim(ParTypeUnits[ptEnergy][f->UnitSystem()]);
  if (const size_t close = unit.rfind(']');
      unit.find("/mole") == std::string::npos && close != std::string::npos)
    unit.replace(close, 1, "/mole]");
  f->SetCustomUnitStr(unit);
}

void TCombustor::BuildEmissionsTab() {
  // These tabs are containers for fields declared elsewhere: the model choice sits on the outer
  // tab, the grid and the fields on the three inner ones. The members set here are used by
  // BuildICAOgrid and by EmissionModelTypeRGrpClick, so this has to run before either.
  EmissionsTabSheet = Make<TTabSheet>(this, PageControl1, "EmissionsTabSheet");
  EmissionsTabSheet->SetCaption("Emissions");
  EmissionsPageControl = Make<TPageControl>(this, EmissionsTabSheet, "EmissionsPageControl");
  auto tab = [this](const char* Name, const char* Caption) {
    auto* t = Make<TTabSheet>(this, EmissionsPageControl, Name);
    t->SetCaption(Caption);
    return t;
  };
  ICAOtableTSheet = tab("ICAOtableTSheet", "ICAO table");
  EmissEmpTSheet = tab("EmissEmpTSheet", "Semi-empirical");
  EmissDesTabSheet = tab("EmissDesTabSheet", "Design");
}

void TCombustor::BuildMapFrames() {
  auto frame = [this](TWinControl* Parent, const char* Name) {
    return Make<TMapControlFrame>(this, Parent, Name);
  };
  // The pressure loss frame goes on the existing "General" page, found by name. The three
  // afterburner efficiency frames get a tab of their own, made here.
  dPlossMapControlFrame =
      frame(dynamic_cast<TWinControl*>(FindComponent("General")), "dPlossMapControlFrame");
  ABmapTSheet = Make<TTabSheet>(this, PageControl1, "ABmapTSheet");
  ABmapTSheet->SetCaption("Afterburner maps");
  EtaABFARMapControlFrame = frame(ABmapTSheet, "EtaABFARMapControlFrame");
  EtaABMachMapControlFrame = frame(ABmapTSheet, "EtaABMachMapControlFrame");
  EtaABPressMapControlFrame = frame(ABmapTSheet, "EtaABPressMapControlFrame");
}

void TCombustor::BuildICAOgrid() {
  ICAOgrid = Make<TNumGrid>(this, ICAOtableTSheet, "ICAOgrid");
  // The two extrapolation switches limit the factor; the table itself
  // extrapolates beyond its first and last rows.
  ICAOgrid->Extrapolate = true;
  ICAOgrid->BeginUpdate();
  ICAOgrid->SetFixedCols(0);
  ICAOgrid->SetColCount(8);
  // One title row and the four engine modes that FormCreate names.
  ICAOgrid->SetRowCount(5);
  {
    const char* titles[] = {"Mode", "Wf", "Tt3", "Pt3", "EI HC", "EI CO", "EI NOx", "Smoke nr"};
    // The first type is a placeholder that keeps the two arrays in step: column 0 holds the mode
    // names and is made a text column instead of getting a parameter type.
    const TParType types[] = {ptNone,  ptMassflow, ptTemp,  ptPress,
                              ptCount, ptCount,    ptCount, ptCount};
    for (int c = 0; c < 8; ++c) {
      ICAOgrid->Columns()->Items(c)->Title()->SetCaption(titles[c]);
      if (c == 0)
        ICAOgrid->Columns()->Items(c)->SetStringCol(true);
      else
        ICAOgrid->Columns()->Items(c)->SetParType(types[c]);
    }
  }
  ICAOgrid->EndUpdate();
  ICAOgrid->ResetTitles();
}

// ---- construction ----------------------------------------------------------------------------

TCombustor::TCombustor(TComponent* AOwner) : TGasiocompform(AOwner) {
  SetName("Combustor");
  SetCaption("Combustor");
  SetHelpContext(HelpCombustor);
  CompName->SetText("Combustor");
  ID->SetText("c");
  // The item index is used as a number throughout: 0 is the constant efficiency, 1 the map over
  // temperature rise, and 2 the three afterburner maps. Tests such as ItemIndex() > 1 rely on the
  // afterburner maps coming last.
  for (const char* item : {"User specified combustion efficiency", "Use combustion efficiency map",
                           "Use afterburner combustion efficiency maps"})
    ModelOpt->Items()->Add(item);
  ModelOpt->SetItemIndex(0);

  // The field pointers are filled here, so each handler and alias below has to come after this
  // call.
  BuildInputs(DeclaredInputs());
  UpdateDPinputBitBtn->OnClick = [this](TObject* s) { UpdateDPinputBitBtnClick(s); };
  CopyDesignBitBtn->OnClick = [this](TObject* s) { CopyDesignBitBtnClick(s); };
  EmissionModelTypeRGrp->OnClick = [this](TObject* s) { EmissionModelTypeRGrpClick(s); };
  // Remembers that the project held this field when it was read. KeepNOxmethodIf then goes on
  // writing it, even when the value is back at the ratio method.
  NOxmethod->OnAfterRead = [this](TObject*) { NOxmethodStored = true; };
  // Second names for widgets that the fuel fields already hold. Both refer to the same objects, so
  // a change through one is seen through the other.
  DesFuelCBox = DesFuel.FuelType;
  FuelCBox = ODFuel.FuelType;
  DesFuelCompGrid = DesFuel.CompGrid;
  FuelCompGrid = ODFuel.CompGrid;
  // The Local and File buttons of each older map are both connected, so that the map controls are
  // set up again whichever of the two is clicked.
  for (TRadioBtnFld* b :
       {DpMapLocalRadioBtnFld, DpMapFileRadioBtnFld, ABmapLocalRadioBtnFld, ABmapFileRadioBtnFld,
        ETAABfarMapLocalRadioBtnFld, ETAABfarMapFileRadioBtnFld, ETAABmrelMapLocalRadioBtnFld,
        ETAABmrelMapFileRadioBtnFld, ETAABprelMapLocalRadioBtnFld, ETAABprelMapFileRadioBtnFld})
    b->OnClick = [this](TObject*) { InitializeMapControls(); };

  auto initStates = [this](TObject*) {
    if (Visible()) InitializeControlStates();
  };
  DesSpecOpt->OnClick = initStates;
  DpOptions->OnClick = initStates;
  CalcDpFund->OnClick = initStates;
  ZeroWfPremixCombusCheckFld->OnClick = initStates;
  FuelPumpPowerCheckFld->OnClick = initStates;
  // The check box alone switches IsAfterburnerMode, whatever the efficiency model is, so the
  // colour has to follow it at once.
  ZeroWfinDesCalcFld->OnClick = [this](TObject*) {
    ZOLcomponentColor->SetColorValue(DefaultCompColor());
  };
  // The handling of the base class comes first; the colour and the enabled fields are derived from
  // the new model afterwards.
  ModelOpt->OnClick = [this](TObject* Sender) {
    ModelOptClick(Sender);
    if (Visible()) {
      ZOLcomponentColor->SetColorValue(DefaultCompColor());
      InitializeControlStates();
    }
  };
  DpMapOptions->OnClick = [this](TObject*) {
    if (!Visible()) return;
    // The flag is true when the pressure loss map is the chosen option (item 2), so the frame is
    // set up for the new map variable with the right state.
    InitDpMapFrame(DpOptions->ItemIndex() == 2);
    InitializeControlStates();
  };
  ShowMapTabs();
}

void TCombustor::FormCreate(TObject* Sender) {
  TGasiocompform::FormCreate(Sender);
  // The maps are made here and not in the constructor. Code that may run earlier has to allow for
  // a missing map, as GetSFdP and UsesReynoldsIndex do.
  Map = std::make_unique<TMap2in_1out>(mtCombustor, this,
                                       std::vector<std::string>{"Combustor Efficiency"}, "",
                                       "ZOL Combustor Efficiency Map");
  auto xy = [this](const char* Keyword, const char* Title) {
    auto m =
        std::make_unique<TMap1in_1out>(mtXY, this, std::vector<std::string>{Keyword}, "", Title);
    m->Description = Title;
    return m;
  };
  MapDp = xy("Wc - dPrel", "ZOL Pressure Loss Map");
  MapETAABfar = xy("FARrel - ETArel", "ZOL Afterburner Eff. vs. FARrel Map");
  MapETAABm = xy("dMachrel - dETArel", "ZOL Afterburner Eff. vs. Machrel Map");
  MapETAABp = xy("dPrel - dETArel", "ZOL Afterburner Eff. vs. dPrel Map");
  // The afterburner maps are read with values relative to the design point, for instance the exit
  // fuel-air ratio divided by FARoutdesv. Their design input is therefore 1 by definition.
  for (TMap1in_1out* m : {MapETAABfar.get(), MapETAABm.get(), MapETAABp.get()})
    m->In1design = 1;
  // Both composition grids start as standard dry air.
  for (TNumGrid* g : {DesFuelCompGrid, FuelCompGrid}) {
    // The names are written before the values, so that each row is labelled when its percentage
    // arrives. The standard air table holds fractions and counts from 0, the grid shows
    // percentages from row 1: a fraction of 0.21 in entry r - 1 becomes 21 in row r.
    SpecifyGasNamesInGrid(g);
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      g->SetDValues(1, r, StdAirComposition[r - 1] * 100);
  }
  for (TFuelFields* F : {&DesFuel, &ODFuel}) {
    // Filling cells from code is followed by an explicit change call on the value column, so that
    // the composition object takes note of the new numbers. After that the group that fits the
    // fuel type is shown.
    F->Composition.CellChanged(1);
    ShowFuelGroups(*F);
  }
  // The modes of the ICAO table, highest power first (the grid's cells are
  // reset when it is loaded).
  {
    int32_t r = 1;
    for (const char* mode : {"TAKE-OFF", "CLIMB OUT", "APPROACH", "IDLE"})
      ICAOgrid->SetCells(icMode, r++, mode);
  }
  // Places of the scale factors in Map->SF. GetSFdP and SetSFdP use iSFdP, and both test Map
  // first, so the index is not needed before the map exists.
  iSFwc = 1;
  iSFdP = 2;
  iSFeta = 3;
}

TCombustor::~TCombustor() = default;

// ---- small helpers ----------------------------------------------------------------------------

bool TCombustor::Fail(const std::string& Msg, int32_t HelpCtx) {
  // Returns false so that a calculation step can report and give up in one statement, as in
  // "return Fail(...)".
  CompMessageDlg(Msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpCtx);
  return false;
}

bool TCombustor::ShowCalcMessages() {
  // Messages are held back only when there is a model and it is set to continue on errors. A
  // combustor without a model shows them.
  TCalcContext* m = OwningModelForm;
  return !(m && m->ContinueOnError());
}

bool TCombustor::ZeroWfinDesCalc() const {
  return ZeroWfinDesCalcFld->Checked();
}
double TCombustor::WfdesField() const {
  return Val(Wfdes);
}
double TCombustor::SOTdesField() const {
  return Val(SOTdes);
}
TCombustorPerfoSpecType TCombustor::GetDesSpecType() const {
  // The items differ by class (the fuel mixer duct has two).
  return const_cast<TCombustor*>(this)->DesSpecOption();
}
// Besides selecting the item this marks the design input as changed; SetDesSpecOption below
// selects without that mark.
void TCombustor::SetDesSpecOpt(int32_t Item) {
  DesSpecOpt->SetItemIndex(Item);
  DesignPointInputChanged = true;
}
TCombustorPerfoSpecType TCombustor::DesSpecOption() {
  const int32_t i = DesSpecOpt->ItemIndex();
  // An index outside the enumeration, such as -1 when nothing is selected, counts as a fuel flow
  // specification, so callers get a valid value in every case.
  return i >= cpstWf && i <= cpstSOT ? static_cast<TCombustorPerfoSpecType>(i) : cpstWf;
}
void TCombustor::SetDesSpecOption(TCombustorPerfoSpecType Value) {
  DesSpecOpt->SetItemIndex(Value);
}
bool TCombustor::IsAfterburnerMode() {
  // Either condition is enough: a combustor with the afterburner maps, or one whose fuel is shut
  // off in the design calculation. The mode decides the colour and also keeps CalcEnd from working
  // out an overall pressure ratio.
  return ModelOpt->ItemIndex() == 2 || ZeroWfinDesCalcFld->Checked();
}
bool TCombustor::UseStdMap() {
  return ModelOpt->ItemIndex() == 1;
}
TColor TCombustor::DefaultCompColor() {
  return IsAfterburnerMode() ? AfterburnerColor : CombustorColor;
}
void TCombustor::EmissionModelTypeRGrpClick(TObject*) {
  // Item 0 (no model) hides all three tabs. The semi-empirical model shows two, as its ratio
  // method also needs the design emission values.
  const int32_t item = EmissionModelTypeRGrp->ItemIndex();
  ICAOtableTSheet->SetTabVisible(item == 1);
  EmissEmpTSheet->SetTabVisible(item == 2);
  EmissDesTabSheet->SetTabVisible(item == 2);
}

// ---- protocol ----------------------------------------------------------------------------------

void TCombustor::AfterLoad() {
  TGasiocompform::AfterLoad();
  // Taken after the base class has loaded the fields, as the reference for WriteToXML: a different
  // item there means that the user changed the specification since loading.
  LastDesSpecItem = DesSpecOpt->ItemIndex();
  EnableDesSpecFields();
  EmissionModelTypeRGrpClick(EmissionModelTypeRGrp);
}

void TCombustor::BeforeRunSimulation() {
  TGasiocompform::BeforeRunSimulation();
  EnableDesSpecFields();
}

bool TCombustor::CalcInit() {
  if (!TGasiocompform::CalcInit()) return false;
  // The ID can have been edited since the last run. The texts are renewed here once, so that the
  // calculation passes can use them without building strings.
  RefreshIDTexts();
  // The stator outlet temperature is a result of the turbine, so the block at the first exit must
  // be one. This is checked before the run starts, not in the middle of an iteration.
  if (GetDesSpecType() == cpstSOT) {
    TZOLcomp* b = Block();
    if (!b || !b->Cout1 || !dynamic_cast<TTurbin*>(b->Cout1->Compform)) {
      CompMessageDlg("Invalid model configuration in " + IDstr() + "\r\n" + "\r\n" +
                         "SOT control requires a turbine component" + "\r\n" +
                         "directly downstream of the combustor!",
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // The SOT error is relative to the design SOT: it must be a temperature.
    if (!(Val(SOTdes) > 0)) {
      CompMessageDlg("Design SOT must be larger than 0 for the SOT specification in " + IDstr(),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
  }
  // The table matters only to the interpolation model, so an incomplete one does not hinder the
  // other choices.
  if (EmissionModelTypeRGrp->ItemIndex() == 1) CheckICAOtable();
  EnableDesSpecFields();
  return true;
}

bool TCombustor::DefineStatesAndErrorsDP(TCalcMode Mode) {
  // Cleared before anything can return early. CalcListEnd and the report methods take an index of
  // 0 or less as "no equation", so an index left from an earlier run would make them use another
  // component's slot.
  iSOTerror = -1;
  iSOTstate = -1;
  if (!TGasiocompform::DefineStatesAndErrorsDP(Mode)) return false;
  if (GetDesSpecType() != cpstSOT) return true;
  TZOLcomp* b = Block();
  SOTturbin = b && b->Cout1 ? dynamic_cast<TTurbin*>(b->Cout1->Compform) : nullptr;
  if (!SOTturbin) {
    CompMessageDlg("Cannot use SOT specification option,\r\nno Turbine component next to "
                   "combustor found.\r\nin " +
                       IDstr(),
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // One equation needs one unknown. The error is the miss in stator outlet temperature, the state
  // is the design fuel flow relative to WfdesDPiterRef; Calc multiplies the two to get the flow of
  // each trial.
  if (TCalcContext* m = OwningModelForm) {
    m->AddError(iSOTerror, ShortIDstr(), "SOT-SOT req");
    m->AddState(iSOTstate, ShortIDstr(), "SOT");
  }
  return true;
}

bool TCombustor::DefineStatesAndErrors(TCalcMode Mode) {
  iSOTerror = -1;
  iSOTstate = -1;
  if (!TGasiocompform::DefineStatesAndErrors(Mode)) return false;
  if (GetDesSpecType() != cpstSOT) return true;
  TZOLcomp* b = Block();
  SOTturbin = b && b->Cout1 ? dynamic_cast<TTurbin*>(b->Cout1->Compform) : nullptr;
  if (!SOTturbin) {
    CompMessageDlg("Cannot use SOT specification option,\r\nno Turbine component next to "
                   "combustor found.",
                   mtError, TMsgDlgButtons{mbOK}, 0);
    return true;
  }
  // Off design just the error is added. No state is added for it here, as the fuel flow of the
  // point comes from the fuel control through GetInputConditionsFromLinkedComponents.
  if (TCalcContext* m = OwningModelForm) m->AddError(iSOTerror, ShortIDstr(), "SOT-SOT req");
  return true;
}

void TCombustor::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  TGasiocompform::GetInputConditionsFromLinkedComponents(Mode);
  // The fallback when no fuel control is connected: Wf keeps the value it has and is treated as
  // specified.
  Specoption = cpstWf;
  if (Mode == cmDesign) {
    Specoption = GetDesSpecType();
    return;
  }
  TZOLcomp* b = Block();
  auto* ctrl = b && b->Cctrl ? KindCast<TGenFuelCtrlForm>(b->Cctrl->Compform) : nullptr;
  if (!ctrl) return;
  // The option of the control decides which quantity is handed over. Options 0 and 3 both go to
  // the default branch and bring a fuel flow; for 3 that is the flow with which the stator outlet
  // temperature is to be met.
  const int32_t opt = ctrl->ModelOpt->ItemIndex();
  switch (opt) {
  case 1:
    // Both are set because the fuel search may lower Ttexit to what the fuel can give.
    // Ttexitspecified keeps the request, and CalcNewStateEnd compares the two.
    Ttexit = Ttexitspecified = ctrl->Ttexit_ctrl;
    break;
  case 2:
    FARexit = ctrl->FARexit_ctrl;
    break;
  default:
    Wf = ctrl->Wf_ctrl;
    break;
  }
  // Without a selection (-1) the fuel flow specification stands. Higher options of a control are
  // treated like the stator outlet temperature, since they too bring a fuel flow: option 5 becomes
  // cpstSOT.
  if (opt >= 0) Specoption = static_cast<TCombustorPerfoSpecType>(std::min(opt, int32_t(cpstSOT)));
}

bool TCombustor::CalcListEnd(TCalcMode Mode) {
  if (!TGasiocompform::CalcListEnd(Mode)) return false;
  // The error can be formed only now, at the end of the component list: the turbine lies
  // downstream, and its stator exit temperature belongs to this pass only after it has been
  // calculated.
  if (GetDesSpecType() != cpstSOT || iSOTerror <= 0 || !SOTturbin) return true;
  double required = SOT_des;
  if (Mode != cmDesign) {
    TZOLcomp* b = Block();
    auto* ctrl = b && b->Cctrl ? dynamic_cast<TFuelCtrlForm*>(b->Cctrl->Compform) : nullptr;
    if (!ctrl) {
      CompMessageDlg("Cannot find FuelCtrlForm for OD Wf input\r\nin " + IDstr(), mtError,
                     TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    // In the design calculation the target is the design value; off design it is the input of the
    // fuel control, which can differ from point to point.
    required = Val(ctrl->Input1);
  }
  // The error is relative to the design temperature in both modes, which keeps its scale the same
  // for the solver. With 1580 K reached, 1600 K required and a design value of 1600 K it is -20 /
  // 1600 = -0.0125. A design value of 0 gives no error instead of a division by zero.
  if (TCalcContext* m = OwningModelForm)
    m->ErrorVector()[iSOTerror] = SOT_des != 0 ? (SOTturbin->NGVexit.Tt - required) / SOT_des : 0;
  return true;
}

bool TCombustor::CalcNewStateEnd(TCalcMode Mode) {
  if (!TGasiocompform::CalcNewStateEnd(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return true;
  // Over-fuelling takes precedence. The second comment applies to a temperature specification that
  // the fuel could not meet, where the search in Calc has lowered Ttexit below the request.
  if (OverFuelled())
    CommentOverFuelling(*m);
  else if (Specoption == cpstTIT && Ttexit < Ttexitspecified - 1e-14)
    m->PointComment() = "Ttexit limited! " + m->PointComment();
  return true;
}

bool TCombustor::OverFuelled() const {
  // An exit temperature specification is left out: its search cuts the fuel back to what burns
  // when it hits the peak, so leftover fuel is not something the user asked for there.
  return (Specoption == cpstWf || Specoption == cpstFAR || Specoption == cpstSOT) &&
         Wf_unburnt > 1e-14;
}

void TCombustor::CommentOverFuelling(TCalcContext& M) {
  // Once, though both the end of a design iteration and the design pass
  // that follows it say so (and a second combustor may).
  static const std::string Said = "Over-fuelling! ";
  if (M.PointComment().find(Said) == std::string::npos) M.PointComment() = Said + M.PointComment();
}

bool TCombustor::CalcEnd(TCalcMode Mode) {
  if (!TGasiocompform::CalcEnd(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  if (!m) return true;
  // Each combustor adds its own fuel, so the total is that of the whole engine. The afterburner is
  // included, as the return for it comes later.
  m->Wftotal += Wf;
  // The design point's own pass (no point end follows it, unlike the
  // solver's points) comments over-fuelling as an off-design point's end
  // does: its row said "Design Point" with fuel left unburnt.
  if (Mode == cmDesign && m->DPiterationState() == dpDPfound && OverFuelled()) [[unlikely]]
    CommentOverFuelling(*m);
  if (IsAfterburnerMode()) return true;
  // Overall pressure ratio: walk upstream to the inlet.
  TZOLcomp* b = Block();
  // Remembers through which of its streams the current block is being followed. The walk starts at
  // the first inlet; in a block with two streams it must stay in the one that leads to this
  // combustor.
  TLinktype via = ltIn1;
  for (int32_t step = 0; b; ++step) {
    // The limit ends the walk in a model whose links form a loop. The point is still valid then:
    // the pressure ratio is set to 0 and the user gets a warning.
    if (step >= 1000) {
      CompMessageDlg("Cannot find Inlet component for OPR calculation in\r\n" + IDstr(), mtWarning,
                     TMsgDlgButtons{mbOK, mbHelp}, 0);
      OPR = 0;
      return true;
    }
    if (auto* inlet = KindCast<TInlet>(b->Compform)) {
      // Total pressure at the combustor entry over that behind the inlet: 3,000,000 Pa over
      // 100,000 Pa gives 30. With several combustors the model keeps the highest ratio.
      OPR = inlet->Out1.Pt > 1e-14 ? In1.Pt / inlet->Out1.Pt : 0;
      m->OPRtotal = std::max(m->OPRtotal, OPR);
      return true;
    }
    // The second inlet is taken only when the block was reached through its second exit and has
    // such an inlet. Otherwise the first one is followed, also where two streams join into one
    // exit.
    TZOLcomp* next = via == ltIn2 && b->Cin2 ? b->Cin2 : b->Cin1;
    if (!next) return true;
    // The side of the next block: the link type at its exit that leads to b.
    via = next->Cout2 == b && next->Cout1 != b ? ltIn2 : ltIn1;
    b = next;
  }
  return true;
}

// ---- the calculation -----------------------------------------------------------------------

void TCombustor::CalcFARoutDes() {
  // The relative fuel-air ratio of the afterburner maps needs this reference before the reactor
  // has run, so it is worked out from the inputs. The common end of Calc replaces it by the value
  // actually reached.
  switch (Specoption) {
  case cpstFAR:
    FARoutdesv = Val(FARdes);
    break;
  case cpstWf:
  case cpstTIT:
  case cpstSOT:
    // Air is In1.W / (1 + FARin), and the added fuel is counted against that air. With FARin =
    // 0.02, 51 kg/s of gas and 1 kg/s of fuel, the air is 50 kg/s and the result 0.02 + 1.02 / 51
    // = 0.04. Without inflow the inlet's ratio stands.
    FARoutdesv = In1.W > 0 ? In1des.FARat + (In1des.FARat + 1) * Wf_desv / In1.W : In1des.FARat;
    break;
  }
}

void TCombustor::RefreshIDTexts() {
  // Texts for messages, kept as members because they are handed over in each pass, even when
  // nothing goes wrong. They must be renewed when the ID changes.
  FIDstr = IDstr();
  FFuelInLoc = "the fuel of " + FIDstr;
  FInMixLoc = "the gas the fuel burns in of " + FIDstr;
  FReactorLoc = "Reactor equilibrium iteration in\r" + FIDstr;
  FEtaMapLoc = FIDstr + " ETA comb. map";
  FDpMapLoc = FIDstr + " Pressure loss map";
  FABfarLoc = FIDstr + " ETArel-FARrel map";
  FABmLoc = FIDstr + " dETArel-Machrel map";
  FABpLoc = FIDstr + " dETArel-Prel map";
}

bool TCombustor::StaticsFromArea(const char* Sep) {
  static const std::string msgCRLF = "Cross Area must be non-zero for Fund. Press. Loss.\r\nand "
                                     "Afterburner comb. efficiency calculation!";
  static const std::string msgCR = "Cross Area must be non-zero for Fund. Press. Loss.\rand "
                                   "Afterburner comb. efficiency calculation!";
  // The area is stored in any case, but the static state is worked out only where Mach number or
  // static pressure is needed: for the fundamental pressure loss and for the afterburner maps. In
  // the other cases a zero area is no error.
  CombustionIn.A = Val(A);
  if (CalcDpFund->Checked() || ModelOpt->ItemIndex() > 1)
    return CalcStaticFromArea(CombustionIn, std::string_view(Sep) == "\r" ? msgCR : msgCRLF,
                              Val(A));
  return true;
}

bool TCombustor::UsesReynoldsIndex() {
  // The efficiency maps take the Reynolds factor; a constant efficiency and a
  // map with one factor over the whole range read no index.
  switch (ModelOpt->ItemIndex()) {
  // False spares the work of an index that nobody reads. A map that is not there yet counts as
  // needing it, so that the answer errs on the side of having the index.
  case 0:
    return false;
  case 1:
    return !Map || Map->ReynoldsFactorVaries();
  case 2:
    return !MapETAABfar || MapETAABfar->ReynoldsFactorVaries();
  default:
    return true;
  }
}

bool TCombustor::Calc(TCalcMode Mode) {
  // The reactor adds the burnt fuel to this sum, so it has to start at zero in each pass.
  Wfburnt = 0;
  if (!TGasiocompform::Calc(Mode)) return false;
  if (FIDstr.empty()) RefreshIDTexts();
  TCalcContext* m = OwningModelForm;
  const bool design = Mode == cmDesign;
  if (design) {
    // The entry state becomes the reference for the relative quantities off design. Its own
    // relative Reynolds index is 1 by definition, and the flame temperature at these conditions is
    // kept with it.
    In1des = In1;
    In1des.RNIrel = 1;
    TstoichNOXdes = StoichFlameTemperature(In1des.Pt, In1des.Tt);
  }
  // The index relative to design: 0.6 against 0.8 at design gives 0.75. Without a usable reference
  // the neutral 1 is used.
  In1.RNIrel = In1des.RNI > 1e-15 ? In1.RNI / In1des.RNI : 1.0;

  // Copying the whole inlet state gives the exit its starting values but also overwrites the exit
  // area. The area is saved first and put back off design, where it is a given of the geometry.
  Aoutdes = Out1.A;
  Out1 = In1;
  if (Mode > cmDesign) Out1.A = Aoutdes;

  if (design) {
    // The afterburner that is off at the design point: no fuel, and the exit is set to the inlet's
    // temperature and fuel-air ratio, so that the branches below find nothing to add.
    if (ZeroWfinDesCalcFld->Checked()) {
      Wf = 0;
      Ttexit = In1.Tt;
      FARexit = In1.FARat;
    } else {
      // While the design point is iterated, the solver's state is a factor on the reference flow:
      // a state of 1.02 on 0.4 kg/s gives 0.408 kg/s. Once the design point is found, the
      // converged Wf_desv must survive, so the input field is not read again; in all other cases
      // it is.
      if (Specoption == cpstSOT && iSOTstate > 0 && m && m->DPiterationState() == dpIterating)
        Wf_desv = m->StateVector()[iSOTstate] * WfdesDPiterRef;
      else if (Specoption == cpstSOT && m && m->DPiterationState() == dpDPfound) {
        // kept
      } else
        Wf_desv = Val(Wfdes);
      Wf = Wf_desv;
      Ttexit = Val(Texitdes);
      FARexit = Val(FARdes);
    }
    // The request is recorded before the fuel search gets a chance to lower Ttexit. The design
    // values set here are provisional and are replaced at the end of Calc by what was reached.
    Ttexitspecified = Ttexit;
    Wf_desv = Wf;
    Ttexit_desv = Ttexit;
    FARoutdesv = FARexit;
    // A turbine directly downstream replaces it later in the pass unless the
    // combustor itself is specified by it.
    SOT_des = Val(SOTdes);
    if (AutoResetToDesign()) ETAuser->SetValue(Val(ETAdes));
  }

  if (!DefineFuel(Mode)) return false;

  // This branch searches for the fuel flow. A specification value beyond cpstSOT is also handled
  // as an exit temperature; DesSpecOption as written here does not produce one.
  if (Specoption == cpstTIT || Specoption > cpstSOT) {
    dTcombus = Ttexit - In1.Tt;
    CombustionIn = In1;
    if (dTcombus <= 0) {
      // A design point that asks for less than the inlet brings is not met
      // (at Mach 5 the compressor alone passes the turbine's entry
      // temperature); off design a control may well ask for no fuel.
      if (!design)
        NoteLimitedValue(false, "exit temperature below the inlet's",
                         "Exit temperature asked (%s K) is below the inlet's (%s K): no fuel "
                         "burns",
                         {Ttexit, In1.Tt});
      else if (!ZeroWfinDesCalcFld->Checked())
        NoteLimitedValue(true, "design exit temperature below the inlet's",
                         "Design exit temperature (Texitdes) of %s K cannot be met: the inlet "
                         "is at %s K already",
                         {Ttexit, In1.Tt});
      // Nothing burns, but the reactor and the pressure losses are still run with zero fuel, so
      // that the exit composition, pressure and static state are set as for any other point.
      dTcombus = 0;
      Wf = 0;
      Out1.Tt = CombustionIn.Tt;
      MixWaterIntoFlow(Mode);
      if (!StaticsFromArea("\r\n")) return false;
      if (design) CombustionInDes = CombustionIn;
      if (!ReactorLoopCalc(Mode) || !CalcAllExtraEffects(Mode)) return false;
    } else {
      Out1.Tt = Ttexit;
      // The map is read at the requested temperature rise to get a first value; the reactor reads
      // it again at the rise it finds. A constant efficiency comes from the design or the
      // off-design field.
      if (ModelOpt->ItemIndex() == 1)
        CalcETAfromMap(Mode, dTcombus, In1);
      else
        ETA = design ? Val(ETAdes) : Val(ETAuser);
      Out1.FARat = std::min(CombustionIn.FARat, FARstoich);
      if (design) CalcFARoutDes();
      // Gives the search a starting fuel flow from the target temperature. The fuel-air ratio
      // above has been capped at the stoichiometric one, since fuel beyond it does not burn.
      EstimateFromProducts(Out1.Tt);
      // The fuel search needs an iteration object of its own: each of its steps runs the reactor,
      // which resets and uses the shared GlobalAFQUIR for the exit temperature.
      TAFQUIR iter;
      iter.ReportError = ShowCalcMessages();
      MaxTt = 0;
      // Keeps FFuelSearch on for the length of this block and switches it off on each way out,
      // including the early returns. The reactor reads the flag to leave the cooling by unburnt
      // fuel out of its balance; left on, it would distort later passes.
      struct TSearch {
        bool& On;
        ~TSearch() { On = false; }
      } search{FFuelSearch = true};
      double prevTt = 0;
      bool prevUnburnt = false;
      std::string loc;
      // Nothing burns at no efficiency: no fuel flow gives the temperature,
      // and a search would only spend its steps and fail without a word. The
      // point goes on with no fuel, and fails on the note.
      const bool noCombustion = ETA <= 0;
      if (noCombustion) {
        NoteLimitedValue(true, "no combustion at zero efficiency",
                         design ? "Design exit temperature (Texitdes) of %s K cannot be met: the "
                                  "combustion efficiency (ETAdes) is %s, no fuel burns"
                                : "Exit temperature asked (%s K) cannot be met: the combustion "
                                  "efficiency (ETA) is %s, no fuel burns",
                         {Ttexit, ETA});
        Wf = 0;
      }
      for (;;) {
        // A trial step may overshoot below zero, and a negative flow has no meaning for the
        // reactor.
        if (Wf < 0) Wf = 0;
        // Injected water can be given as a percentage of the fuel flow, so the gas entering the
        // combustion, and its static state, have to be made anew for each trial.
        MixWaterIntoFlow(Mode);
        if (!StaticsFromArea("\r")) return false;
        if (design) CombustionInDes = CombustionIn;
        // The burnt fuel is that of this trial's reactor pass alone.
        Wfburnt = 0;
        if (!ReactorLoopCalc(Mode) || !CalcAllExtraEffects(Mode)) return false;
        if (noCombustion) break;
        // Short of oxygen the temperature peaks: settle on the highest one.
        // Beyond the burnable fuel the exit state repeats, up to the
        // equilibrium solver's accuracy against earlier trials.
        const double same = 1e-14 + 0.01 * Acrcy() * MaxTt;
        // Either the trial is back at the highest temperature so far, or two trials in a row gave
        // the same temperature with the former already over-fuelled. Both are signs that more fuel
        // changes nothing.
        const bool repeats = std::fabs(Out1.Tt - MaxTt) <= same ||
                             (prevUnburnt && std::fabs(Out1.Tt - prevTt) <= same);
        const bool unburnt = Wf_unburnt > 1e-14;
        prevUnburnt = unburnt;
        prevTt = Out1.Tt;
        // The first steps are left alone, so that a poor starting value is not mistaken for the
        // peak. After that the target must lie above all that was reached, with fuel left over and
        // the temperature flat.
        if (iter.iter > 4 && Ttexit > MaxTt && Ttexit > Out1.Tt && unburnt && repeats) {
          // The fuel gives no more: the point goes on at the peak, which a
          // design point does not ask for.
          NoteLimitedValue(design, "exit temperature beyond the fuel's",
                           design ? "Design exit temperature (Texitdes) of %s K cannot be met: "
                                    "the fuel gives at most %s K, at the stoichiometric "
                                    "fuel-air ratio %s"
                                  : "Exit temperature asked (%s K) is beyond what the fuel "
                                    "gives: %s K at most, at the stoichiometric fuel-air "
                                    "ratio %s",
                           {Ttexit, Out1.Tt, FARstoich});
          // The target is moved to the temperature reached, so that the error below becomes zero
          // and the search ends as converged. The fuel is cut to the burnt part, which leaves none
          // unburnt at the point that stands.
          Ttexit = Out1.Tt;
          Wf = Wfburnt;
          Wf_unburnt = 0;
          Eta_unburnt = 1;
        }
        MaxTt = std::max(MaxTt, Out1.Tt);
        // Relative to the target: 1386 K against 1400 K gives 0.01, and a positive error calls for
        // more fuel. The same value serves as the direction for the step.
        Err = (Ttexit - Out1.Tt) / Ttexit;
        dir = Err;
        // The location names the values of the step: made only for the last
        // steps, where a failure may show it, so that a pass builds no text.
        if (iter.iter >= 38) {
          loc = Format("Fuel Wf iteration in %s\r\n(Ttexit specified: %6.1f,\r\n Max Tt "
                       "calculated: %6.1f)",
                       {FIDstr, Ttexit, MaxTt});
          if (Ttexit > MaxTt - 1e-14) loc += "\r\nTtexit too high?";
        }
        double Xnew = Wf;
        AFQcode = iter.doAFQUIR(Wf, Err, 0, Acrcy(), dir, 40, loc, Xnew);
        // Around zero fuel the relative error cannot be worked off, as the flow is held at zero.
        // After ten steps with no fuel wanted, a target less than 4 K above the inlet and within 4
        // K of the exit is accepted as met.
        if (iter.iter > 10 && Wf < 1e-14 && Xnew < 1e-14 && std::fabs(Ttexit - Out1.Tt) < 4 &&
            dTcombus < 4)
          AFQcode = afqConverged;
        else if (AFQcode == afqNewValue)
          Wf = Xnew;
        if (AFQcode == afqNewValue) continue;
        if (AFQcode == afqFailed) {
          // The search used a local iteration object, so its text is passed on through the shared
          // one.
          if (GlobalAFQUIR) GlobalAFQUIR->ErrorStr = loc;
          return false;
        }
        // Removes the small remainder of the iteration, so that the exit carries exactly the
        // requested temperature. An exit that is hotter than asked without any fuel keeps its own
        // temperature.
        if ((Wf > 1e-14 && Xnew > 1e-14) || Out1.Tt <= Ttexit) Out1.Tt = Ttexit;
        break;
      }
    }
  } else {
    // From here on the fuel flow is known or follows directly, for a given flow, a given fuel-air
    // ratio or a stator outlet temperature, and one reactor run is enough.
    MixWaterIntoFlow(Mode);
    // The first pass of a design iteration fixes the reference flow that later states are
    // multiplied with. A fuel flow entered by the user is taken as that reference; with none, the
    // flow is estimated from the design stator outlet temperature, so that the reference is not
    // zero.
    if (design && Specoption == cpstSOT && m && m->DPiterationState() == dpFirstIterCalc) {
      if (Wf_desv >= 1e-14) {
        WfdesDPiterRef = Wf_desv;
        if (iSOTstate > 0) Wf_desv = m->StateVector()[iSOTstate] * WfdesDPiterRef;
      } else {
        EstimateFromProducts(SOT_des);
        WfdesDPiterRef = Wf;
        Wf_desv = Wf;
      }
      Wf = Wf_desv;
    }
    if (!StaticsFromArea("\r\n")) return false;
    if (design) CombustionInDes = CombustionIn;
    if (Specoption == cpstFAR) {
      // The gas already carries at least the ratio asked for, as can happen behind another
      // combustor. No fuel is added; the note is given only when the inlet is really above the
      // target.
      if (In1.FARat >= FARexit) {
        if (In1.FARat > FARexit && !(design && ZeroWfinDesCalcFld->Checked())) [[unlikely]]
          NoteLimitedValue(design, "exit fuel-air ratio below the inlet's",
                           design ? "Design exit fuel-air ratio (FARdes) of %s cannot be met: "
                                    "the inlet's is %s already"
                                  : "Exit fuel-air ratio asked (%s) is below the inlet's (%s): "
                                    "no fuel burns",
                           {FARexit, In1.FARat});
        Wf = 0;
        Out1.FARat = In1.FARat;
      } else {
        // The added fuel is counted against the air in the inflow, In1.W / (1 + FARin). Going from
        // 0.02 to 0.04 with 51 kg/s of gas takes 0.02 * 51 / 1.02 = 1 kg/s.
        Wf = (FARexit - In1.FARat) * In1.W / (In1.FARat + 1);
        Out1.FARat = FARexit;
      }
    } else {
      if (Wf < 0) Wf = 0;
      Out1.FARat = FARafterFuel(In1, Wf);
    }
    // Has to come before the map is read, because the map's first input is divided by FARoutdesv.
    if (design) CalcFARoutDes();
    // Fuel beyond the stoichiometric ratio does not burn: the efficiency map
    // is read at the ratio that burns (the run says so at the common end).
    Out1.FARat = std::min(Out1.FARat, FARstoich);
    if (ModelOpt->ItemIndex() > 1) {
      // Pressure and Mach number relative to the design entry state, which the design pass has
      // stored just above. Without a usable reference they count as 1, that is, as being at
      // design.
      const double prel = CombustionInDes.Pt > 0 ? CombustionIn.Pt / CombustionInDes.Pt : 1;
      const double mrel = CombustionInDes.Mach > 0 ? CombustionIn.Mach / CombustionInDes.Mach : 1;
      // The map is over the exit fuel-air ratio relative to its design value
      // (1 at the design point), as its graph and the output "FARoutrel".
      if (!CalcETAAB(Mode, FARoutdesv > 1e-14 ? Out1.FARat / FARoutdesv : 0, prel, mrel, ETA))
        return false;
    } else {
      // Also the starting value when the efficiency map is chosen: the reactor then replaces it in
      // each of its passes, as the temperature rise becomes known.
      ETA = design ? Val(ETAdes) : Val(ETAuser);
    }
    if (!ReactorLoopCalc(Mode) || !CalcAllExtraEffects(Mode)) return false;
  }

  // Common end.
  if (HeatSinkFlow1EnabledCheckFld->Checked()) {
    // The sinks are booked the heat the gas received in the last reactor
    // pass: the same states give the same flux.
    try {
      // The heat flow is returned here only because the call asks for a place to put it; the
      // reactor pass has accounted for it already.
      double q = 0;
      CalcQheatsink(Flow1HeatSinkNumGrid, HeatSinkAvg, In1, HeatSinkOut, q, true);
    } catch (const Exception& e) {
      return Fail(e.Message, 0);
    }
  }
  if (!FuelPumpPower()) return false;
  // Worked out again because the temperature search may have set the exit temperature to its
  // target after the reactor had stored its enthalpy.
  Out1.H = GetH(Out1.Composition, Out1.Tt);
  // Replaces the capped ratio used for the map by the one with all the fuel, burnt or not. The
  // checks below and the outputs refer to this one.
  Out1.FARat = FARafterFuel(In1, Wf);
  // Some fuel beyond what the oxygen burns is over-fuelling, which the point
  // comment says. More fuel than air (a fuel-air ratio above 1, some 15
  // times the stoichiometric of kerosene) is no engine's operating point but
  // the solver's degenerate root of an inflow starved to nothing by fuel it
  // cannot burn: a step may pass through it, a converged point may not.
  if (Out1.FARat > 1 && Wf_unburnt > 0) [[unlikely]]
    NoteLimitedValue(true, "fuel-air ratio above 1",
                     "Fuel-air ratio of %s is more fuel than air, far beyond the "
                     "stoichiometric %s: %s kg/s of the %s kg/s of fuel burns, no valid "
                     "operating point",
                     {Out1.FARat, FARstoich, Wfburnt, Wf});
  // Any other over-fuelled point stands, and the run says once per model
  // and combustor that fuel was left unburnt, whatever the specification or
  // efficiency model.
  else if (Wf_unburnt > 1e-14) [[unlikely]]
    NoteLimitedValue(false, "fuel-air ratio beyond stoichiometric",
                     ModelOpt->ItemIndex() > 1
                         ? "Exit fuel-air ratio of %s is beyond the stoichiometric %s: the fuel "
                           "beyond it does not burn, and the efficiency map is read at the "
                           "stoichiometric"
                         : "Exit fuel-air ratio of %s is beyond the stoichiometric %s: the fuel "
                           "beyond it does not burn, and cools the exit",
                     {Out1.FARat, FARstoich});
  // In a transient the volume keeps what it stores (Mdot, 0 in steady
  // states): the exit would otherwise pass the stored mass as well.
  Out1.W = CombustionIn.W + Wf - (Voldyn->Checked() ? Mdot : 0.0);
  CalcCorrectedFlow(Out1, RealGasCorrection(), PostsReynoldsIndex());
  if (design) {
    // The design references now take the values reached, which may differ from the inputs. The
    // off-design passes and the button that updates the design inputs work with these.
    Wf_desv = Wf;
    Ttexit_desv = Out1.Tt;
    FARoutdesv = Out1.FARat;
  }
  SetFlow1Ratios();
  if (design) dTtdes = dTt;
  return true;
}

bool TCombustor::ReactorLoopCalc(TCalcMode Mode) {
  return SingleReactorLoop(Mode);
}

bool TCombustor::SingleReactorLoop(TCalcMode Mode) {
  TGasconditions flowin = CombustionIn;
  // CombustionIn already holds the injected water, so all the mass enters as the oxidant stream.
  // The flow and water streams carry none, or the same gas would be counted twice; the flow stream
  // still provides the entry pressure, temperature and Mach number.
  flowin.W = 0;
  TGasconditions fuel;
  fuel.Composition = FuelComposition;
  fuel.Tt = Fueltempin;
  fuel.W = Wf;
  TGasconditions oxid = CombustionIn;
  TGasconditions water;
  water.Composition = WaterInjComposition;
  water.Tt = Twaterinj;
  water.W = 0;
  if (!EquilibriumSingleReactor(Mode, ExitStaticOption(), Val(Aexit1), 0,
                                {flowin, fuel, oxid, water, Out1, CombustionInDes}, GasCompbyVol))
    return false;
  Qunreleased = ReactorQunreleased;
  const double R = GetR(Out1.Composition);
  // Density from the ideal gas law with the static state: 2,000,000 Pa at 1700 K with R = 287
  // gives about 4.1 kg/m3. It is 0 when the static state has not been worked out.
  Rhoexit = R > 0 && Out1.Ts > 0 ? Out1.Ps / (R * Out1.Ts) : 0;
  return true;
}

bool TCombustor::EquilibriumSingleReactor(TCalcMode Mode, TStaticSpecOption StaticSpecOption,
                                          double StaticSpecValue, int32_t, TReactorStreams S,
                                          TGasComposition& CompbyVol) {
  const double Wmix = S.Flowin.W + S.Oxidin.W + S.Waterin.W;
  TGasComposition mix{};
  if (Wmix > 0)
    for (int i = 0; i < GasSpecieCount; ++i)
      mix[i] = (S.Flowin.W * S.Flowin.Composition[i] + S.Oxidin.W * S.Oxidin.Composition[i] +
                S.Waterin.W * S.Waterin.Composition[i]) /
               Wmix;
  // Two mixtures are kept. This one holds all the fuel and serves the equivalence ratio in the
  // output; the one made further down holds just the fuel that can burn and is what the
  // equilibrium is solved for.
  MixCompositions(mix, S.Fuelin.Composition, InMixGasComp, Wmix, S.Fuelin.W);
  // The oxidant sets the limit. With 10 kg/s and a stoichiometric ratio of 0.068, at most 0.68
  // kg/s burns; of 0.75 kg/s supplied, 0.07 kg/s is left over.
  const double Wfb = std::min(S.Fuelin.W, S.Oxidin.W * FuelOxidMassRatioStoich);
  // The products are made from the fuel that burns, and the fuel beyond it
  // leaves with them (the exit flow takes all the fuel). It brings its own
  // enthalpy as it entered, so the energy balance is closed over the whole
  // exit flow: fuel beyond the stoichiometric ratio cools the exit. This is
  // a deliberate change from a balance over the burnt part alone, which let
  // the unburnt fuel, entering cold, leave at the products' temperature: an
  // over-fuelled point made energy (more thrust for every kg of fuel that
  // could not burn).
  // A fuel flow searched for a temperature (the exit temperature's own
  // search, or the solver's for a stator outlet temperature) sees the
  // exit temperature level off at the stoichiometric ratio instead, as it
  // always has: falling beyond it, the temperature would offer the search a
  // second, rich root. Where it settles, no fuel is left unburnt.
  const bool search = FFuelSearch || Specoption == cpstSOT;
  const double Wu = S.UnburntLeaves && !search ? std::max(0.0, S.Fuelin.W - Wfb) : 0.0;
  const double Hu = Wu * (FuelReactantEnthalpyPerKg + FuelFormationEnthalpyPerKg);
  S.Fuelin.W = Wfb;
  MixCompositions(mix, S.Fuelin.Composition, InMixGasComp_for_Combustion, Wmix, Wfb);
  if (Wf > 1e-14) {
    // Added up and not assigned, so that several reactor runs within one pass can share the fuel;
    // the callers reset the sum. In the example of 0.68 out of 0.75 kg/s, Eta_unburnt is 0.907.
    Wfburnt += Wfb;
    Wf_unburnt = std::max(0.0, Wf - Wfburnt);
    Eta_unburnt = Wfb / Wf;
  } else {
    Wfburnt = Wf_unburnt = Eta_unburnt = 0;
  }
  if (FIDstr.empty()) RefreshIDTexts();
  if (!CheckComposition(S.Fuelin.Composition, FFuelInLoc)) return false;
  // No gas in (an iteration that starved the inflow): the mixture is
  // undefined, which is the flow's fault, not the composition's.
  if (!(Wmix > 0)) [[unlikely]] {
    ReportGasMessage(gmError,
                     "Inlet mass flow of " + FloatToStr(Wmix) + " kg/s in " + FIDstr +
                         ": no gas for the fuel to burn in",
                     false, 0);
    return false;
  }
  if (!CheckComposition(mix, FInMixLoc)) return false;

  const TFuelRatios ratios{.HC = HCratio, .OC = OCratio};
  TGasComposition& prod = S.Flowout.Composition;
  double Hs = 0, Hf = 0;
  // Adds the sensible enthalpy above 298 K and the formation enthalpy of the entering streams to
  // Hs and Hf, and sets the exit flow. It accumulates, so it may run only once per reactor call,
  // and the flow must be set before the temperature estimate uses it.
  auto reactantEnthalpies = [&] {
    S.Flowout.W = Wmix + Wfb + Wu;
    for (const TGasconditions* g : {&S.Flowin, &S.Oxidin, &S.Waterin}) {
      if (g->W == 0) continue;
      Hs += CompositionDeltaH298(g->Composition, g->Tt) * g->W;
      Hf += CompositionHf(g->Composition) * g->W;
    }
    Hs += FuelReactantEnthalpyPerKg * Wfb;
    Hf += FuelFormationEnthalpyPerKg * Wfb;
  };
  if (std::fabs(Wf) < 1e-14 && ZeroWfPremixCombusCheckFld->Checked()) {
    // Premixed reactants: the fuel arrives in the mixture. The gas model
    // gives the user fuel species no enthalpy of its own, so its share of
    // the mixture brings the fuel's formation and reactant enthalpies per kg
    // as an injected fuel would; the other species of the fuel count with
    // the mixture. The first products are the mixture's own.
    reactantEnthalpies();
    // The share of the user species in the fuel converts its mass in the mixture into a mass of
    // fuel: with a share of 0.5, 1 kg/s of the species stands for 2 kg/s of fuel. What the gas
    // model has counted for that fuel is subtracted, so that nothing is counted twice.
    const double yC = FuelComposition[gtCxHyOz];
    if (yC > 1e-14) {
      const double mC = mix[gtCxHyOz] * Wmix;
      Hf += mC * (FuelFormationEnthalpyPerKg - CompositionHf(FuelComposition)) / yC;
      Hs +=
          mC * (FuelReactantEnthalpyPerKg - CompositionDeltaH298(FuelComposition, Fueltempin)) / yC;
    }
    TGasComposition first;
    // The products are made in a separate variable and taken over only on success, so a failure
    // leaves the starting composition as it was.
    if (ProdFromReact(mix, StdAirComposition, first, {.MassA = 1, .MassB = 0}, ratios))
      prod = first;
    S.Flowout.Tt = 2000;
  } else if (ProdFromReact(S.Fuelin.Composition, mix, prod, {.MassA = Wfb, .MassB = Wmix},
                           ratios)) {
    reactantEnthalpies();
    // A Newton iteration for the temperature at which the complete-combustion products hold the
    // energy brought in. It is just a starting value, so steps below 10 K end it. When it does not
    // settle in 17 steps, or gives no finite number, 2000 K is used instead.
    double T = 2000;
    const double hfp = CompositionHf(prod) * S.Flowout.W;
    int n = 0;
    for (; n < 17; ++n) {
      const double cp = GetCp(prod, T) * S.Flowout.W;
      if (!(cp > 0)) break;
      const double step = (Hs + Hf + Hu - hfp - CompositionDeltaH298(prod, T) * S.Flowout.W) / cp;
      T += step;
      if (std::fabs(step) < 10) break;
    }
    S.Flowout.Tt = n >= 17 || !std::isfinite(T) ? 2000 : T;
  } else {
    S.Flowout.Tt = 2000;
  }

  const bool show = ShowCalcMessages();
  // Switched off after the first failed equilibrium, so that a run of failing passes does not show
  // the same message again and again.
  bool showEq = show;
  ResetAFQUIR(); // makes the shared iteration object when it is missing
  TAFQUIR& iter = *GlobalAFQUIR;
  iter.ReportError = show;
  const double acc = Acrcy();
  TGasComposition products = prod;
  // The first pass solves the equilibrium at total temperature and pressure, as no static state is
  // known yet. The later ones use the static state that follows from the latest products and
  // temperature; only they can end the loop.
  for (int32_t pass = 0; pass < 200; ++pass) {
    const bool staticPass = pass > 0;
    std::string msg;
    int help = 0;
    bool eqOK;
    if (!staticPass) {
      eqOK =
          CombEquilibrium(InMixGasComp_for_Combustion, CompbyVol, products,
                          {.T = S.Flowout.Tt, .P = S.Flowout.Pt}, ratios, acc, showEq, msg, help);
    } else {
      if (StaticSpecOption == ssoMach || StaticSpecOption == ssoVelocity)
        S.Flowout.Pt = (1 - Val(dpreldes)) * S.Flowin.Pt;
      // The static state depends on the gas properties, so the latest products have to be in place
      // before it is updated.
      S.Flowout.Composition = products;
      if (!UpdateStaticForEquilibrium(Mode, StaticSpecOption, FIDstr, StaticSpecValue, acc,
                                      S.Flowout))
        return false;
      eqOK =
          CombEquilibrium(InMixGasComp_for_Combustion, CompbyVol, products,
                          {.T = S.Flowout.Ts, .P = S.Flowout.Ps}, ratios, acc, showEq, msg, help);
    }
    if (!eqOK) {
      showEq = false;
      // When the equilibrium fails, the products of complete combustion take its place for this
      // pass, also as mole fractions. The first pass may go on even without them, with the
      // products it started from; a static pass may not.
      if (ProdFromReact(InMixGasComp_for_Combustion, StdAirComposition, products,
                        {.MassA = 1, .MassB = 0}, ratios)) {
        MassToMoleFractions(products, CompbyVol, GlobalCxHyOzMolemass);
      } else if (staticPass) {
        return Fail("No convergence in Equilibrium Reactor", HelpNoConvergence);
      }
    }
    S.Flowout.Composition = products;
    // The efficiency depends on the exit temperature that is being sought, so it is read again in
    // each pass and converges together with it.
    if (ModelOpt->ItemIndex() == 1) {
      CalcETAfromMap(Mode, S.Flowout.Tt - S.Flowin.Tt, S.Flowin);
    } else if (ModelOpt->ItemIndex() == 2) {
      const double prel = S.Flowindes.Pt > 0 ? S.Flowin.Pt / S.Flowindes.Pt : 1;
      const double mrel = S.Flowindes.Mach > 0 ? S.Flowin.Mach / S.Flowindes.Mach : 1;
      if (!CalcETAAB(Mode, FARoutdesv > 1e-14 ? S.Flowout.FARat / FARoutdesv : 0, prel, mrel, ETA))
        return false;
    }
    const double hfProducts = CompositionHf(products);
    // Heat of reaction: the formation enthalpy of the reactants less that of the products, over
    // the burnt flow only. The efficiency scales what is released; with 20 MW and 0.995, 0.1 MW is
    // not released.
    const double reaction = Hf - hfProducts * (S.Flowout.W - Wu);
    const double Q = reaction * ETA;
    ReactorQunreleased = reaction - Q;
    // The unburnt fuel's absolute enthalpy, less the formation enthalpy of
    // the products it leaves as, counts with the sensible enthalpy.
    const double H = Hs + Q + Hu - hfProducts * Wu;
    // The balance relative to the enthalpy available. It is positive when the exit gas holds too
    // little energy, so that the temperature has to rise, and zero when there is nothing to relate
    // it to.
    const double err =
        std::fabs(H) > 0
            ? (H - CompositionDeltaH298(products, S.Flowout.Tt) * S.Flowout.W) / std::fabs(H)
            : 0;
    double T = S.Flowout.Tt;
    const double d = iter.iter == 0 ? 0.95 : err;
    // Solved ten times more closely than the general accuracy, because the fuel search judges its
    // own steps by the temperature found here.
    AFQcode = iter.doAFQUIR(S.Flowout.Tt, err, 0, 0.1 * acc, d, 40, FReactorLoc, T);
    // With a hot inlet, as behind a turbine, a trial temperature below the inlet's is lifted to
    // it. A trial above 6000 K restarts from 5000 K, which keeps the property functions away from
    // runaway values.
    if (In1.Tt > 1000 && T < In1.Tt) T = In1.Tt;
    if (T > 6000) T = 5000;
    S.Flowout.Tt = T;
    S.Flowout.FARat = S.Oxidin.W > 0 && S.Oxidin.FARat < 1
                          ? S.Oxidin.FARat + Wfb / ((1 - S.Oxidin.FARat) * S.Oxidin.W)
                          : S.Oxidin.FARat;
    // A finished iteration counts only in a static pass whose equilibrium was solved. If it
    // finishes earlier, the loop goes on, so that temperature, composition and static state belong
    // together.
    if (AFQcode > afqNewValue && staticPass && eqOK) {
      S.Flowout.H = GetH(products, S.Flowout.Tt);
      if (AFQcode == afqFailed) {
        ErrorWarningText = iter.ErrorStr;
        ErrorWarningHelpContext = HelpNoConvergence;
        if (show) Fail(ErrorWarningText, HelpNoConvergence);
        return false;
      }
      return true;
    }
    // A static pass whose equilibrium keeps failing after the temperature has
    // settled: the complete-combustion products stand.
    if (AFQcode > afqNewValue && staticPass && !eqOK) {
      if (AFQcode == afqFailed) {
        ErrorWarningText = iter.ErrorStr;
        return false;
      }
      S.Flowout.H = GetH(products, S.Flowout.Tt);
      return true;
    }
  }
  // Reached when 200 passes have ended without a settled result. The text is kept as well as
  // shown, so that it is still available when messages are held back.
  ErrorWarningText = "No convergence in Equilibrium Reactor";
  return Fail(ErrorWarningText, HelpNoConvergence);
}

bool TCombustor::StoichFuelFlow(const TGasComposition& FuelComp, const TGasComposition& OxidComp,
                                double aHCratio, double aOCratio, double& StoichFuelFlowPerKgOxid) {
  ResetAFQUIR();
  const TFuelRatios r{.HC = aHCratio, .OC = aOCratio};
  // An oxidant that already needs more oxygen than it holds leaves nothing for the fuel, so there
  // is no positive fuel flow to search for.
  if (O2DemandRatio(OxidComp, {.HC = 0, .OC = 0}) > 1) {
    CompMessageDlg("Warning: Equivalence ratio of combustion oxidant higher than one", mtError,
                   TMsgDlgButtons{mbOK, mbHelp}, 85505);
    return false;
  }
  double x = 0.05;
  int32_t res = afqNewValue;
  while (res == afqNewValue) {
    TGasComposition mixture;
    // The composition of 1 kg of oxidant with x kg of fuel, brought back to 1 kg. At the starting
    // value of 0.05 the fuel's share is 0.05 / 1.05 = 0.048.
    for (int i = 0; i < GasSpecieCount; ++i)
      mixture[i] = (OxidComp[i] + x * FuelComp[i]) / (1 + x);
    // Oxygen needed over oxygen present, less 1: zero at the stoichiometric mixture and positive
    // when there is too much fuel.
    const double e = O2DemandRatio(mixture, r) - 1;
    double xnew = x;
    res = DoAFQUIR(x, e, 0, Acrcy(), e, 40, FIDstr.empty() ? IDstr() : FIDstr, xnew);
    // Keeps the next trial positive, so that the mixture always contains some fuel and the search
    // can find its way back up.
    x = xnew > 0 ? xnew : 1e-14;
  }
  // On failure the caller's variable is left untouched; it is written only once the search has
  // converged.
  if (res != afqConverged) return false;
  StoichFuelFlowPerKgOxid = x;
  return true;
}

// ---- outputs -------------------------------------------------------------------------------

void TCombustor::OutputDataTo(TOutputTarget T) {
  TGasiocompform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = OutputParID(T);
  if (Owf->Checked()) {
    m->AddToOutput(this, T, OutputName(T, "Wf", id), Wf, ptMassflow, us);
    m->AddToOutput(this, T, OutputName(T, "Tfueltank", id), FuelTemptank, ptTemp, us);
    m->AddToOutput(this, T, OutputName(T, "Tfuelin", id), Fueltempin, ptTemp, us);
    m->AddToOutput(this, T, OutputName(T, "PWfuelcomp", id), FuelCompressionPower, ptPower, us);
    m->AddToOutput(this, T, OutputName(T, "FARexit", id), Out1.FARat, ptRatio, us);
    m->AddToOutput(this, T, OutputName(T, "FARstoich", id), FARstoich, ptRatio, us);
    m->AddToOutput(this, T, OutputName(T, "Rhofuel", id), Rhof, ptRho, us);
    m->AddToOutput(this, T, OutputName(T, "Hfueltank", id), Hfueltank, ptH, us);
    m->AddToOutput(this, T, OutputName(T, "Hfuelin", id), Hfuelin, ptH, us);
  }
  if (Ounburnt->Checked())
    m->AddToOutput(this, T, OutputName(T, "Wf_unburnt", id), Wf_unburnt, ptMassflow, us);
  if (Owatersteaminj->Checked()) {
    m->AddToOutput(this, T, OutputName(T, "Wwsi", id), Wwaterinj, ptMassflow, us);
    m->AddToOutput(this, T, OutputName(T, "Percwsi", id), ProcWaterInj, ptPercent, us);
    m->AddToOutput(this, T, OutputName(T, "Twsi", id), Twaterinj, ptTemp, us);
    m->AddToOutput(this, T, OutputName(T, "Ttendwsi", id), CombustionIn.Tt, ptTemp, us);
  }
  if (Oeta->Checked()) {
    // ETAsp is the efficiency as specified or read from a map, for the fuel that burns. ETA also
    // counts the fuel left unburnt: 0.995 with 0.907 of the fuel burnt gives 0.902.
    m->AddToOutput(this, T, OutputName(T, "ETAsp", id), ETA, ptFraction, us);
    m->AddToOutput(this, T, OutputName(T, "ETA", id), ETA * Eta_unburnt, ptFraction, us);
  }
  if (Ohv->Checked()) m->AddToOutput(this, T, OutputName(T, "HV", id), Hv29815, ptH, us);
  if (Omappars->Checked()) {
    // The afterburner maps have three inputs and three partial results, which are put out in
    // pairs. The other models have just the entry pressure ratio Delta to show.
    if (ModelOpt->ItemIndex() < 2) {
      m->AddToOutput(this, T, OutputName(T, "Delta", InStatstr1), In1.Delta, ptRatio, us);
    } else {
      m->AddToOutput(this, T, OutputName(T, "FARoutrel", id),
                     FARoutdesv > 1e-14 ? Out1.FARat / FARoutdesv : 0, ptRatio, us);
      m->AddToOutput(this, T, OutputName(T, "ETAfarrel", id), ETAfarrel, ptRatio, us);
      m->AddToOutput(this, T, OutputName(T, "Minrel", id),
                     CombustionInDes.Mach > 1e-14 ? CombustionIn.Mach / CombustionInDes.Mach : 0,
                     ptRatio, us);
      m->AddToOutput(this, T, OutputName(T, "dETAmrel", id), dETAmrel, ptRatio, us);
      m->AddToOutput(this, T, OutputName(T, "Ptinrel", id),
                     In1des.Pt > 1e-14 ? In1.Pt / In1des.Pt : 0, ptRatio, us);
      m->AddToOutput(this, T, OutputName(T, "dETAprel", id), dETAprel, ptRatio, us);
    }
    m->AddToOutput(this, T, OutputName(T, "dPtrelaerodyn", id), dPtrelaerodyn, ptRatio, us);
  }
  if (Omapscalefact->Checked())
    m->AddToOutput(this, T, OutputName(T, "SFdP", RatioStr1), GetSFdP(), ptRatio, us);
  if (Ochemeqratio->Checked()) {
    const TFuelRatios r{.HC = HCratio, .OC = OCratio};
    // For an exit temperature specification the mixture with the burnable fuel is used, as the
    // full one can hold fuel that the search has cut away. An empty mixture, before any
    // calculation, gives 0.
    const double er =
        CompositionEmpty(InMixGasComp)
            ? 0
            : O2DemandRatio(Specoption == cpstTIT ? InMixGasComp_for_Combustion : InMixGasComp, r);
    m->AddToOutput(this, T, OutputName(T, "ERchem", id), er, ptRatio, us);
  }
  constexpr const char* EIformat = "##0.00#";
  if (Oeinox->Checked()) {
    m->AddToOutput(this, T, OutputName(T, "EInox", id), EInox, EIformat, "");
    m->AddToOutput(this, T, OutputName(T, "EInoxeq", id), EINOxeq, EIformat, "");
  }
  if (Oeico->Checked()) m->AddToOutput(this, T, OutputName(T, "EIco", id), EIco, EIformat, "");
  if (Oeiuhc->Checked()) m->AddToOutput(this, T, OutputName(T, "EIuhc", id), EIuhc, EIformat, "");
  if (Osn->Checked()) m->AddToOutput(this, T, OutputName(T, "SN", id), SN, EIformat, "");
}

// ---- report lines --------------------------------------------------------------------------

void TCombustor::GeneralDataToLines(TStrings* Lines) {
  TGasiocompform::GeneralDataToLines(Lines);
  switch (ModelOpt->ItemIndex()) {
  case 0:
    Lines->Add("User specified combustion efficiency");
    TEditToLines(Lines, "Combustion efficiency", "ETA", ETAuser);
    break;
  case 1:
    Lines->Add("Standard combustion efficiency map used");
    break;
  default:
    Lines->Add("After burner combustion efficiency maps used:");
    break;
  }
  TEditToLines(Lines, "Burner duct cross area", "A " + ParTypeUnits[ptArea][CompUnitSystem()], A);
  Lines->Add("Fuel type: " + FuelCBox->Text());
  // A fuel from the table is described by its ratios and heating value, a user fuel by its
  // composition. Row 0 of the grid is the title and is skipped.
  if (FuelCBox->ItemIndex() != ftUserSpec) {
    TEditToLines(Lines, "H / C ratio", "HCrat", ODFuel.HCrat);
    TEditToLines(Lines, "O / C ratio", "OCrat", ODFuel.OCrat);
    TEditToLines(Lines, "Off design heating value (HV) at TrefHVCpdes", "LHV", ODFuel.LHV);
  } else {
    Lines->Add(ODFuel.SpecType->ItemIndex() == 0 ? "Fuel composition [Mass %] :"
                                                 : "Fuel composition  [Vol %] :");
    for (int32_t r = 1; r < FuelCompGrid->RowCount(); ++r)
      Lines->Add(Format("%-8s %10.4f", {FuelCompGrid->Cells(0, r),
                                        static_cast<double>(FuelCompGrid->DValues(1, r))}));
    // The total as it stands: a report never rewrites the balance row.
    Lines->Add("Total check sum: " +
               FormatFloat("0.0##", PercentGridTotal(FuelCompGrid, FuelCompGrid->RowCount() - 1)));
  }
  TEditToLines(Lines, "Fuel temperature", "Tfuel", ODFuel.Tfuel);
  // The section appears when either water field holds a value; the specification type then decides
  // which of the two is printed.
  if (Val(ODFuel.WaterInjPerc) > 1e-14 || Val(ODFuel.WaterInjkgs) > 1e-14) {
    Lines->Add("Water injection: ");
    if (ODFuel.WaterInjSpectype->ItemIndex() == 0)
      TEditToLines(Lines, "Water perc. of fuel flow", "WaterInjPerc", ODFuel.WaterInjPerc);
    else
      TEditToLines(Lines, "Water mass flow", "WaterInjkgs", ODFuel.WaterInjkgs);
    Lines->Add("Phase : " + ODFuel.WaterInjPhase->Items()->Get(ODFuel.WaterInjPhase->ItemIndex()));
    TEditToLines(Lines, "Water injection temp.", "WaterTemp", ODFuel.WaterTemp);
  }
}

void TCombustor::DesignDataToLines(TStrings* Lines) {
  TGasiocompform::DesignDataToLines(Lines);
  Lines->Add("Design Fuel type: " + DesFuelCBox->Text());
  if (DesFuelCBox->ItemIndex() != ftUserSpec) {
    TEditToLines(Lines, "Design H / C ratio", "HCratdes", DesFuel.HCrat);
    TEditToLines(Lines, "Design O / C ratio", "OCratdes", DesFuel.OCrat);
    TEditToLines(Lines, "Temp. for design lower heating value (HV) spec.", "Trefhvcpdes",
                 DesFuel.Trefhvcp);
    TEditToLines(Lines, "Design Lower heating value at TrefHVCpdes", "LHVdes", DesFuel.LHV);
  } else {
    Lines->Add(DesFuel.SpecType->ItemIndex() == 0 ? "Design Fuel composition [Mass %] :"
                                                  : "Design Fuel composition  [Vol %] :");
    for (int32_t r = 1; r < DesFuelCompGrid->RowCount(); ++r)
      Lines->Add(Format("%-8s %10.4f", {DesFuelCompGrid->Cells(0, r),
                                        static_cast<double>(DesFuelCompGrid->DValues(1, r))}));
    Lines->Add(
        "Total check sum: " +
        FormatFloat("0.0##", PercentGridTotal(DesFuelCompGrid, DesFuelCompGrid->RowCount() - 1)));
  }
  TEditToLines(Lines, "Design Fuel temperature", "Tfueldes", DesFuel.Tfuel);
  switch (GetDesSpecType()) {
  case cpstTIT:
    TEditToLines(Lines, "Design exit temperature", "Texitdes", Texitdes);
    break;
  case cpstFAR:
    TEditToLines(Lines, "Design fuel-air ratio", "FARdes", FARdes);
    break;
  // Also covers the stator outlet temperature, where the field holds the starting fuel flow of the
  // iteration.
  default:
    TEditToLines(Lines, "Design fuel flow", "Wfdes", Wfdes);
    break;
  }
  TEditToLines(Lines, "Design combustion efficiency", "ETAdes", ETAdes);
  TEditToLines(Lines, "Relative total pressure loss", "dPreldes", dpreldes);
  if (ZeroWfinDesCalcFld->Checked())
    Lines->Add("Fuel flow Wf auto-reset to zero in design point (for after burner)");
  if (Val(DesFuel.WaterInjPerc) > 1e-14 || Val(DesFuel.WaterInjkgs) > 1e-14) {
    Lines->Add("Design water injection: ");
    if (DesFuel.WaterInjSpectype->ItemIndex() == 0)
      TEditToLines(Lines, "Water perc. of fuel flow", "DesWaterInjPerc", DesFuel.WaterInjPerc);
    else
      TEditToLines(Lines, "Water mass flow", "DesWaterInjkgs", DesFuel.WaterInjkgs);
    Lines->Add("Phase : " +
               DesFuel.WaterInjPhase->Items()->Get(DesFuel.WaterInjPhase->ItemIndex()));
    TEditToLines(Lines, "Design water injection temp.", "DesWaterTemp", DesFuel.WaterTemp);
  }
}

void TCombustor::StateErrorInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorInfoToLines(Lines);
  // The indices exist only after the equations have been set up for a run; before that there is
  // nothing to list.
  if (GetDesSpecType() != cpstSOT || iSOTerror <= 0) return;
  StateErrorTableToLines(Lines, {{"Error 1", iSOTerror, "SOT - required SOT"}});
}

void TCombustor::StateErrorDPInfoToLines(TStrings* Lines) {
  TGasiocompform::StateErrorDPInfoToLines(Lines);
  if (GetDesSpecType() != cpstSOT || iSOTerror <= 0) return;
  // The design iteration has a state of its own next to the error, whereas the off-design report
  // above lists the error alone.
  StateErrorTableToLines(
      Lines, {{"State 1", iSOTstate, "Wfdes"}, {"Error 1", iSOTerror, "SOT - required SOT"}});
}

// ---- form rules ----------------------------------------------------------------------------

void TCombustor::EnableDesSpecFields() {
  TCalcContext* m = OwningModelForm;
  const bool dp = m && m->SimulationType() == stDP;
  const TCombustorPerfoSpecType s = GetDesSpecType();
  // Fuel flow stays open for the stator outlet temperature too, since it is the starting value of
  // that iteration; the label changes to "Wf init" to say so. Premixed combustion locks it, as no
  // fuel is injected here.
  Wfdes->SetEnabled(dp && (s == cpstWf || s == cpstSOT) && !ZeroWfPremixCombusCheckFld->Checked());
  Texitdes->SetEnabled(dp && s == cpstTIT);
  FARdes->SetEnabled(dp && s == cpstFAR);
  SOTdes->SetEnabled(dp && s == cpstSOT);
  Wfdes->EditLabel()->SetCaption(s == cpstSOT ? "Wf init" : "Wf");
}

void TCombustor::InitializeControlStates() {
  TGasiocompform::InitializeControlStates();
  const int32_t opt = ModelOpt->ItemIndex();
  ETAuser->SetEnabled(opt == 0);
  if (MapOptionsRadioGrpFld) MapOptionsRadioGrpFld->SetItemIndex(opt == 1 ? 0 : 2);
  TCalcContext* m = OwningModelForm;
  const bool dp = m && m->SimulationType() == stDP;
  const TCombustorPerfoSpecType s = GetDesSpecType();
  ZeroWfinDesCalcFld->SetEnabled(s != cpstSOT && dp);
  // A design fuel flow of zero cannot meet a stator outlet temperature, so the two options exclude
  // each other and the box is cleared, not just disabled.
  if (s == cpstSOT) ZeroWfinDesCalcFld->SetChecked(false);
  // Premixed combustion means a specified fuel flow of zero, so both fields are forced to it.
  // EnableDesSpecFields runs at the end of this method and reads the specification again, so it
  // sees the forced choice.
  if (ZeroWfPremixCombusCheckFld->Checked()) {
    DesSpecOpt->SetItemIndex(0);
    Wfdes->SetValue(0);
  }
  // Updating needs design results to copy, so the button waits until the model has been calculated
  // beyond initialisation.
  UpdateDPinputBitBtn->SetEnabled(m && m->CalcMode > cmInit && m->IsCase());
  for (TFuelFields* F : {&DesFuel, &ODFuel}) {
    const bool incompressible = F->Compressiontype->ItemIndex() == 0;
    F->Rhofuel->SetEnabled(incompressible);
    F->ETAis->SetEnabled(!incompressible);
    F->WaterInjPerc->SetEnabled(F->WaterInjSpectype->ItemIndex() == 0);
    F->WaterInjkgs->SetEnabled(F->WaterInjSpectype->ItemIndex() == 1);
    F->Fuelpumppower->SetEnabled(FuelPumpPowerCheckFld->Checked());
    // Hydrogen has fixed H/C and O/C handling, so the two ratios are closed for input.
    const bool h2 = F->FuelType->ItemIndex() == ftHydrogen;
    F->HCrat->SetEnabled(!h2);
    F->OCrat->SetEnabled(!h2);
    ShowFuelGroups(*F);
    F->PumpStatusLabel->SetCaption(
        std::string("Fuel pump compression effect on fuel temperature:\r\n") +
        (F->Fueltempincrease->Checked() ? "ACTIVE" : "NOT ACTIVE"));
  }
  // Premixed combustion takes its fuel from the fuel mixer duct upstream.
  for (const char* tab : {"DesFuelTabSheet", "FuelTabsheet"})
    if (auto* t = dynamic_cast<TTabSheet*>(FindComponent(tab)))
      t->SetEnabled(!ZeroWfPremixCombusCheckFld->Checked());
  ShaftID->SetEnabled(FuelPumpPowerCheckFld->Checked());
  Dprel->SetEnabled(DpOptions->ItemIndex() == 1);
  DpMapOptions->SetEnabled(DpOptions->ItemIndex() == 2);
  Wcmapdes->EditLabel()->SetCaption(DpMapOptions->ItemIndex() == 0
                                        ? "map design corrected mass flow"
                                        : "map design fuel mass flow");
  ShowMapTabs();
  InitializeMapControls();
  EnableDesSpecFields();
  EmissionModelTypeRGrpClick(EmissionModelTypeRGrp);
}

void TCombustor::UpdateDPinputBitBtnClick(TObject*) {
  TCalcContext* m = OwningModelForm;
  if (!m || m->CalcMode < cmDesign) return;
  // Each flag is true when the quantity was not the one specified. That one is the user's input
  // and stays as typed; the others are overwritten with the design results, so that switching the
  // specification afterwards starts from the same point.
  const bool wf = Specoption != cpstWf, tt = Specoption != cpstTIT, far = Specoption != cpstFAR,
             sot = Specoption != cpstSOT;
  if (tt) Texitdes->SetValue(Ttexit_desv);
  if (far) FARdes->SetValue(FARoutdesv);
  if (wf) Wfdes->SetValue(Wf_desv);
  if (sot) SOTdes->SetValue(SOT_des);
}

void TCombustor::KeepNOxmethodIf(bool AlreadyThere) {
  // The NOx method joins a project when it leaves the ratio method that
  // every project without it reads; once there, it stays (so that a switch
  // back is written too). Projects that never chose keep their fields as
  // they are.
  const bool keep = NOxmethod->ItemIndex() != 1 || NOxmethodStored || AlreadyThere;
  // The flag works in the negative: true keeps the field out of the project. Once it has been
  // written, NOxmethodStored makes sure that later saves write it too.
  NOxmethod->SetNoSaveWrite(!keep);
  if (keep) NOxmethodStored = true;
}

void TCombustor::KeepMapFramesIf(TXmlNode Node) {
  // A frame's fields join a project once they say more than a project
  // without them reads (a map file, no name, scaled, linear); once there,
  // they stay. Projects that never chose keep their fields as they are.
  for (TMapControlFrame* f : {dPlossMapControlFrame, EtaABFARMapControlFrame,
                              EtaABMachMapControlFrame, EtaABPressMapControlFrame}) {
    // The last condition looks for the frame's File button in the existing node, taken as a sign
    // that an earlier save wrote these fields. An empty node, as passed when writing to a stream,
    // skips that test.
    const bool keep =
        f->IsLocal() || !f->MapFileNameFld->Text().empty() || f->NoMapScalingCheckFld->Checked() ||
        f->MapInterPolTypeComboBoxFld->ItemIndex() > 0 ||
        (Node && Node.NodeByAttribute("INumFld", "ID", f->Name() + ".MapFileRadioBtnFld"));
    // The five fields are written or left out together, so that a project does not hold half a
    // frame.
    for (INumFld* fld : std::initializer_list<INumFld*>{
             f->MapFileRadioBtnFld, f->MapLocalRadioBtnFld, f->MapFileNameFld,
             f->NoMapScalingCheckFld, f->MapInterPolTypeComboBoxFld})
      fld->SetNoSaveWrite(!keep);
  }
}

void TCombustor::WritetoStream(TWriter* Writer) {
  // A stream has no earlier node to look into, so only the present choice and the remembered flag
  // decide.
  KeepNOxmethodIf(false);
  KeepMapFramesIf(TXmlNode());
  TGasiocompform::WritetoStream(Writer);
}

void TCombustor::WriteToXML(TXmlNode Node) {
  KeepNOxmethodIf(static_cast<bool>(Node.NodeByAttribute("INumFld", "ID", "NOxmethod")));
  KeepMapFramesIf(Node);
  // After a change of specification the field that belongs to it has to be written even if its own
  // value is unchanged; otherwise the project would hold the new choice without its value.
  if (DesSpecOpt->ItemIndex() != LastDesSpecItem) {
    TNumFld* f = Wfdes;
    switch (DesSpecOption()) {
    case cpstTIT:
      f = Texitdes;
      break;
    case cpstFAR:
      f = FARdes;
      break;
    case cpstSOT:
      f = SOTdes;
      break;
    default:
      break;
    }
    f->SetEnforceXMLchanged(true);
  }
  // Comes last, as the marks set above have to be in place when the base class writes the fields.
  TGasiocompform::WriteToXML(Node);
}

void TCombustor::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                            bool& AllowDelete,
                                                            const std::string& ANodeCfgIDPath) {
  TGasiocompform::BeforeCheckDeleteInheritedNodesInChildCfgs(Sender, ACfgNode, AllowDelete,
                                                             ANodeCfgIDPath);
  // Only the specification choice has fields that depend on it. When the base class has already
  // refused the deletion, or the user has answered "no to all", nothing more is checked.
  if (!AllowDelete || Sender != DesSpecOpt) return;
  TCalcContext* m = OwningModelForm;
  if (m && m->LastConfirmDependingParResetAnswer == mrNoToAll) return;
  const TCombustorPerfoSpecType s = DesSpecOption();
  // The three fields that the current specification does not use are checked, and the one it does
  // use is left alone. The calls share AllowDelete, so the outcome of one is passed on to the
  // next.
  if (s != cpstWf) CheckDeleteDependentNumFld(Wfdes, DesSpecOpt, ACfgNode, AllowDelete);
  if (s != cpstTIT) CheckDeleteDependentNumFld(Texitdes, DesSpecOpt, ACfgNode, AllowDelete);
  if (s != cpstFAR) CheckDeleteDependentNumFld(FARdes, DesSpecOpt, ACfgNode, AllowDelete);
  if (s != cpstSOT) CheckDeleteDependentNumFld(SOTdes, DesSpecOpt, ACfgNode, AllowDelete);
}
