/*
 * Turns the ambient and flight conditions the user enters into the air state the engine model runs
 * on. Design and off-design pages have the same fields, and a TPage gathers one page's pointers so
 * that RefreshPage can calculate either. For a pass, SetAmbConditions writes the series table's
 * row to the off-design page if the table is in use, refreshes both pages and copies one record to
 * AmbConditions, which OutputDataTo posts. Cached states skip this work while nothing has changed
 * and become valid only after success. The rest serves the dialog, access by property name and
 * storage in XML.
 */
#include "source/controls/FlyCon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

#include "platform/Dialogs.h"
#include "platform/KindCast.h"
#include "platform/SysUtils.h"
#include "source/controls/TransFlyConEdit.h"
#include "source/gas/GasProps.h"
#include "source/output/OutputOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/QZUTIL32.h"

ZOL_REGISTER_CLASS(TFormFlyCon, TZOLFieldForm)

namespace {

// The vapour volume fraction is kept below 100 % before it is mixed into the
// air, so that no relative humidity, however large, leaves the mixture
// without air (and a negative air share): what lies beyond saturation
// condenses anyway.
constexpr double MaxVapourVolPerc = 99.999;

// The page fields carry these numbers as their Tag, by which the case and configuration rules
// decide whether a field is open. A field moved to the other page needs that page's number.
constexpr int32_t DesignTag = 11;
constexpr int32_t OffDesignTag = 22;
constexpr int32_t AlwaysActiveTag = 9;

std::string Line80(char c) {
  return std::string(80, c);
}

// A derived value into its field, held inside the field's range and never
// as a number that is none.
void SetDerived(TNumFld* Fld, double Value) {
  // A result that is NaN or infinite is dropped, and the field goes on showing its previous
  // number.
  if (std::isfinite(Value)) Fld->SetValue_inside_MinMax(Value);
}

// Atmosphere type of a table "Type" text: "ISA" 0, "ISA+C" 1, anything else 2.
int32_t TypeOfText(const std::string& Text) {
  // The comparison is exact, so an empty or differently spelled text counts as custom. The order
  // of the three results matters too: ConsultTable takes the larger one between two rows.
  if (Text == "ISA") return atISA;
  if (Text == "ISA+C") return atISAplusC;
  return atCustom;
}

// The name of a posted output value: parameter + station; with the output
// option for object names, object + "." + parameter, or "F" + station + "."
// + parameter for a value without object.
std::string OutputName(bool OOParamOutput, const std::string& Object, const std::string& Param,
                       const std::string& Station) {
  // With object names off, Ps at station a is posted as "Psa". With them on it becomes "Amb.Ps",
  // and Mach, which is posted without its object, becomes "Fa.Mach".
  if (!OOParamOutput) return Param + Station;
  if (!Object.empty()) return Object + "." + Param;
  return "F" + Station + "." + Param;
}

// The published Double properties, in their declared order.
struct TFlyConProp {
  // Field is a pointer to a member and not to a control, so this one constant table serves
  // whichever form the lookup is made on.
  const char* Name;
  TNumFld* TFormFlyCon::*Field;
  bool Clamp; // the setter keeps the value inside the field's limits
};
// One leading underscore marks an off-design property and two mark a design one; PropKeyMatches
// separates the pages by that. Only _Ps and _Ts are set without clamping, which leaves a value out
// of range to the field itself.
const TFlyConProp FlyConProps[] = {
    {"_Ps", &TFormFlyCon::Ps, false},    {"_Ts", &TFormFlyCon::Ts, false},
    {"_dTs", &TFormFlyCon::Dts, true},   {"_Mach", &TFormFlyCon::Mach, true},
    {"_Vt", &TFormFlyCon::Vt, true},     {"_Vc", &TFormFlyCon::Vc, true},
    {"_Zp", &TFormFlyCon::Zp, true},     {"__Mach", &TFormFlyCon::Machdes, true},
    {"__Zp", &TFormFlyCon::Zpdes, true}, {"__dTs", &TFormFlyCon::dTsdes, true},
    {"__Vt", &TFormFlyCon::Vtdes, true}, {"__Vc", &TFormFlyCon::Vcdes, true}};

bool StartsWithText(const std::string& S, const std::string& Prefix) {
  return S.size() >= Prefix.size() && SameText(S.substr(0, Prefix.size()), Prefix);
}

// The property of a resolved name (without regard to case). A design name
// spelled with its field's suffix ("__Zpdes") finds the design property
// ("__Zp") that reads that field.
const TFlyConProp* FindProp(const std::string& Name) {
  for (const TFlyConProp& p : FlyConProps)
    if (SameText(p.Name, Name)) return &p;
  // The length test asks for at least one character between the two underscores and "des".
  // "__Zpdes" passes it with 7 characters and is cut to "__Zp", which the loop below then finds.
  if (StartsWithText(Name, "__") && Name.size() > 5 &&
      SameText(Name.substr(Name.size() - 3), "des")) {
    std::string bare = Name.substr(0, Name.size() - 3);
    for (const TFlyConProp& p : FlyConProps)
      if (SameText(p.Name, bare)) return &p;
  }
  return nullptr;
}

void DefineColumn(TNumGrid* Grid, int32_t Col, const char* Title, TParType ParType, Extended Min,
                  Extended Max, const char* Format) {
  TNumColumn* c = Grid->Columns()->Items(Col);
  c->Title()->SetCaption(Title);
  c->SetParType(ParType);
  c->SetCustomFormat(Format);
  c->SetMin(Min);
  c->SetMax(Max);
}

void DefineTextColumn(TNumGrid* Grid, int32_t Col, const char* Title, const char* Default,
                      bool CheckBox) {
  TNumColumn* c = Grid->Columns()->Items(Col);
  c->Title()->SetCaption(Title);
  c->SetStringCol(true);
  c->SetCheckBoxCol(CheckBox);
  c->SetDefaultStr(Default);
}

// The series table: time, the conditions and the model type of a point.
void DefineFlyConTable(TTimeSeriesGrid* Grid) {
  Grid->SetTag(AlwaysActiveTag);
  Grid->SetFixedCols(0);
  Grid->SetColCount(FlyConTableColCount);
  Grid->InsertCopyRow = true;
  Grid->AlwaysPasteFromLeftCol = true;
  DefineColumn(Grid, fcTime, "Pnt/Time", ptTime, -1e12, 1e12, "###0.000");
  Grid->Columns()->Items(fcTime)->SetCustomUnitStr("[-]/[s]");
  DefineColumn(Grid, fcZp, "Zp", ptZp, -5000, 80000, "###0");
  DefineColumn(Grid, fcdTs, "dTs", ptTemp, -1e12, 1e12, "###0.00");
  // Pressures are shown in bar or psi, where a whole-number format would
  // round the table to a bar: they take the unit table's format instead.
  DefineColumn(Grid, fcPs, "Ps", ptPress, 0, 0, "");
  DefineColumn(Grid, fcTs, "Ts", ptTemp, 0, 0, "###0.00");
  DefineColumn(Grid, fcRho, "Rho", ptRho, 0, 0, "###0.0000");
  DefineColumn(Grid, fcPt, "Pt", ptPress, 0, 0, "");
  DefineColumn(Grid, fcTt, "Tt", ptTemp, 0, 0, "###0.00");
  DefineColumn(Grid, fcMach, "Mach", ptRatio, 0, 0, "###0.000");
  DefineColumn(Grid, fcVt, "Vt", ptVelocity, 0, 0, "###0.00");
  DefineColumn(Grid, fcVc, "Vc", ptVelocity, 0, 0, "###0.00");
  DefineTextColumn(Grid, fcType, "Type", "ISA", false);
  DefineTextColumn(Grid, fcBrk, "Brk", "FALSE", true);
  Grid->InitCells();
}

} // namespace

// ---- creation --------------------------------------------------------------------------

// The two condition pages have the same fields: design ones navy with
// Tag 11, off-design ones Tag 22. Each field under the one before it.
#define ZOL_FLYCON_PAGE(Sheet, Tag_, Model, Zp_, dTs_, Ps_, Ts_, Rho_, Pt_, Tt_, Speed, Mach_,     \
                        Vt_, Vc_, Hum, HumM, HumV, HumR, Liq)                                      \
  {ZOL_INPUT(TFormFlyCon, Model), .Label = "Model type",    .Tag = Tag_, .Parent = Sheet,          \
   .Items = "ISA\nISA+\nCustom",  .Bounds = {8, 8, 300, 84}},                                      \
      ZOL_FLYCON_NUM(Zp_, "Pressure altitude", ptZp, -5000, 80000, 0, Sheet, Tag_, 96),            \
      ZOL_FLYCON_NUM(dTs_, "dTs", ptTemp, -1e12, 1e12, 0, Sheet, Tag_, 121),                       \
      ZOL_FLYCON_NUM(Ps_, "Ps", ptPress, 0, 1e12, 101325, Sheet, Tag_, 146),                       \
      ZOL_FLYCON_NUM(Ts_, "Ts", ptTemp, 0, 1e12, 288.15, Sheet, Tag_, 171),                        \
      ZOL_FLYCON_NUM(Rho_, "Rho", ptRho, -1e30, 1e30, 1.225, Sheet, Tag_, 196),                    \
      ZOL_FLYCON_NUM(Pt_, "Pt", ptPress, -1e30, 1e30, 101325, Sheet, Tag_, 221),                   \
      ZOL_FLYCON_NUM(Tt_, "Tt", ptTemp, -1e30, 1e30, 288.15, Sheet, Tag_, 246),                    \
      {ZOL_INPUT(TFormFlyCon, Speed),                                                              \
       .Label = "Air speed",                                                                       \
       .Tag = Tag_,                                                                                \
       .Parent = Sheet,                                                                            \
       .Items = "Mach\nVt  [m/s]\nVc [m/s]",                                                       \
       .Bounds = {8, 271, 300, 84}},                                                               \
      ZOL_FLYCON_NUM(Mach_, "Mach", ptRatio, 0, 1e12, 0, Sheet, Tag_, 359),                        \
      ZOL_FLYCON_NUM(Vt_, "Vt", ptVelocity, 0, 1e12, 0, Sheet, Tag_, 384),                         \
      ZOL_FLYCON_NUM(Vc_, "Vc", ptVelocity, 0, 1e12, 0, Sheet, Tag_, 409),                         \
      {ZOL_INPUT(TFormFlyCon, Hum),                                                                \
       .Label = "Humidity",                                                                        \
       .Tag = Tag_,                                                                                \
       .Parent = Sheet,                                                                            \
       .Items = "Mass %\nVol %\nRel. humidity %",                                                  \
       .Bounds = {8, 434, 300, 84}},                                                               \
      ZOL_FLYCON_NUM(HumM, "Water mass %", ptConcM, 0, 100, 0, Sheet, Tag_, 522),                  \
      ZOL_FLYCON_NUM(HumV, "Vapour volume %", ptConcV, 0, 100, 0, Sheet, Tag_, 547),               \
      ZOL_FLYCON_NUM(HumR, "Relative humidity %", ptPercent, 0, 1e30, 0, Sheet, Tag_, 572),        \
      ZOL_FLYCON_NUM(Liq, "Liquid water mass %", ptPercent, 0, 100, 0, Sheet, Tag_, 597)
// Defined after ZOL_FLYCON_PAGE although that macro uses it. This works because the inner name is
// expanded only where the page macro is used, in Inputs below, and both are known there.
#define ZOL_FLYCON_NUM(Member, Label_, Units, Lo, Hi, Def, Sheet, Tag_, Top)                       \
  {                                                                                                \
    ZOL_INPUT(TFormFlyCon, Member), .Label = Label_, .ParType = Units, .Default = Def, .Min = Lo,  \
                                    .Max = Hi, .Tag = Tag_, .Parent = Sheet, .Bounds = {           \
                                      8,                                                           \
                                      Top,                                                         \
                                      300,                                                         \
                                      21                                                           \
                                    }                                                              \
  }

// The form's inputs in stored order. The output page's checks are listed by
// the output options' flight page in an order (and some under a name and
// caption) of its own.
const TInputDecl TFormFlyCon::Inputs[] = {
    {.ID = "TopPanel",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // Has to come before the entries that name TopPanel as their parent.
           // BuildButtonsAndMenus finds the panel again by this same name.
           auto* top = zolctl::Make<TPanel>(&F, &F, "TopPanel");
           top->SetBounds(8, 8, 300, 60);
           top->SetCaption("");
           top->SetAlign(alTop);
         }},
    {ZOL_INPUT(TFormFlyCon, CompName), .Parent = "TopPanel", .Text = "Ambient/Flight Conditions",
     .Bounds = {8, 8, 300, 21}},
    {ZOL_INPUT(TFormFlyCon, UnitsCBoxFld), .Parent = "TopPanel", .Items = "As Model\nSI\nImperial",
     .Bounds = {8, 33, 300, 21}},
    {.ID = "PageControl",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& F) {
           // Stores the page control in its member and makes it before the tab sheets, which name
           // it as their parent.
           auto& f = static_cast<TFormFlyCon&>(F);
           f.PageControl = zolctl::Make<TPageControl>(&F, &F, "PageControl");
           f.PageControl->SetAlign(alClient);
         }},
    {ZOL_INPUT(TFormFlyCon, DesignTSheet), .Label = "Design conditions", .Parent = "PageControl"},
    {ZOL_INPUT(TFormFlyCon, OffDesignTSheet), .Label = "Off-design conditions",
     .Parent = "PageControl"},
    {ZOL_INPUT(TFormFlyCon, TransTSheet), .Label = "Series", .Parent = "PageControl"},
    {ZOL_INPUT(TFormFlyCon, OutpOptTSheet), .Label = "Output", .Parent = "PageControl"},
    ZOL_FLYCON_PAGE("DesignTSheet", DesignTag, AtmosModelTypedes, Zpdes, dTsdes, Psdes, Tsdes,
                    Rhodes, Ptdes, Ttdes, SpeedTypedes, Machdes, Vtdes, Vcdes, DesHumiditySpec,
                    DesHumMassPerc, DesHumVolPerc, DesHumRelPerc, DesMassPercLiqNumFld),
    ZOL_FLYCON_PAGE("OffDesignTSheet", OffDesignTag, AtmosModelType, Zp, Dts, Ps, Ts, rho, Pt, Tt,
                    SpeedType, Mach, Vt, Vc, HumiditySpec, HumMassPerc, HumVolPerc, HumRelPerc,
                    MassPercLiqNumFld),
    // Series/transient table: the page decides whether it is used.
    {ZOL_INPUT(TFormFlyCon, TransEnable), .Label = "Active", .Tag = AlwaysActiveTag,
     .Parent = "TransTSheet", .Checked = true, .Bounds = {8, 8, 300, 17}},
    {.ID = "TransGrid",
     .Kind = ikCustom,
     .Parent = "TransTSheet",
     .Make =
         [](TFieldForm& F) {
           // The table is parented through the member TransTSheet, so the entry for that sheet has
           // to stand earlier in the list. Entries can be reordered only as long as parents stay
           // ahead of their children.
           auto& f = static_cast<TFormFlyCon&>(F);
           f.TransGrid = zolctl::Make<TTimeSeriesGrid>(&F, f.TransTSheet, "TransGrid");
           f.TransGrid->SetBounds(8, 29, 300, 300);
           DefineFlyConTable(f.TransGrid);
         }},
    // Output page.
    {.ID = "StaticGroupBox",
     .Kind = ikGroup,
     .Label = "Static conditions data",
     .Parent = "OutpOptTSheet",
     .Bounds = {8, 8, 300, 120}},
    {ZOL_INPUT(TFormFlyCon, Ozp), .Label = "Altitude", .Parent = "StaticGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 0, .Bounds = {8, 8, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Odts), .Label = "dTs", .Parent = "StaticGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 1, .Bounds = {8, 29, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ops), .Label = "Ps", .Parent = "StaticGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 2, .Bounds = {8, 50, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ots), .Label = "Ts", .Parent = "StaticGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 3, .Bounds = {8, 71, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Orho), .Label = "Rho", .Parent = "StaticGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 4, .Bounds = {8, 92, 300, 17}},
    {.ID = "SpeedGroupBox",
     .Kind = ikGroup,
     .Label = "Air speed data",
     .Parent = "OutpOptTSheet",
     .Bounds = {8, 132, 300, 120}},
    {ZOL_INPUT(TFormFlyCon, Omach), .Label = "Mach", .Parent = "SpeedGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 5, .OutputName = "Omn",
     .Bounds = {8, 8, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ovt), .Label = "Vt", .Parent = "SpeedGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 6, .Bounds = {8, 29, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ovc), .Label = "Vc", .Parent = "SpeedGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 7, .Bounds = {8, 50, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Opdyn), .Label = "q", .Parent = "SpeedGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 8, .OutputCaption = "q [Pa]",
     .Bounds = {8, 71, 300, 17}},
    {.ID = "TotalGroupBox",
     .Kind = ikGroup,
     .Label = "Total conditions data",
     .Parent = "OutpOptTSheet",
     .Bounds = {8, 256, 300, 120}},
    {ZOL_INPUT(TFormFlyCon, Opt), .Label = "Pt", .Parent = "TotalGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 14, .Bounds = {8, 8, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ott), .Label = "Tt", .Parent = "TotalGroupBox",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 15, .Bounds = {8, 29, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, OGC), .Label = "Species in Model Output Options",
     .Parent = "OutpOptTSheet", .OutputGroup = FlightOutputGroup, .OutputPlace = 9,
     .OutputCaption = "Species in Model Output", .Bounds = {8, 380, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ohummass), .Label = "Mass %", .Parent = "OutpOptTSheet",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 10, .OutputCaption = "Hum. mass",
     .Bounds = {8, 401, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, OHumvol), .Label = "Volume % (vapour only)", .Parent = "OutpOptTSheet",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 11, .OutputCaption = "Hum. vol",
     .Bounds = {8, 422, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, OHumrel), .Label = "Rel. humidity %", .Parent = "OutpOptTSheet",
     .OutputGroup = FlightOutputGroup, .OutputPlace = 12, .OutputCaption = "Hum. rel",
     .Bounds = {8, 443, 300, 17}},
    {ZOL_INPUT(TFormFlyCon, Ompercliquid), .Label = "Mass % liquid water",
     .Parent = "OutpOptTSheet", .OutputGroup = FlightOutputGroup, .OutputPlace = 13,
     .OutputCaption = "Mliquid", .Bounds = {8, 464, 300, 17}},
};
ZOL_DECLARED_INPUTS_OF(TFormFlyCon)
#undef ZOL_FLYCON_PAGE
#undef ZOL_FLYCON_NUM
[[maybe_unused]] static const bool FlyConOutputChecksListed =
    RegisterFlightOutputChecks(TFormFlyCon::DeclaredInputs());

TFormFlyCon::TFormFlyCon(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("FormFlyCon");
  SetCaption("Ambient/Flight Conditions");
  SetHelpContext(21000);
  SetClientWidth(640);
  SetClientHeight(560);

  // Makes the controls listed in Inputs and sets the member pointers to them. Everything below
  // dereferences those pointers, so nothing that uses a field can move above this call.
  BuildDeclaredInputs(this, DeclaredInputs());
  // The design fields' choices are navy, as their numbers; the computed
  // conditions are shown, not entered.
  for (TRadioGrpFld* r : {AtmosModelTypedes, SpeedTypedes, DesHumiditySpec})
    r->SetFontColor(clNavy);
  // Rho, Pt and Tt come out of CalcAtmosphere and the liquid water out of CondenseWater, so a
  // typed number would be lost at the next refresh. Being read-only also keeps them out of
  // GetInputNumFldList.
  for (TNumFld* f : {Rhodes, Ptdes, Ttdes, DesMassPercLiqNumFld, rho, Pt, Tt, MassPercLiqNumFld})
    f->SetReadOnly(true);
  TransGrid->AfterPaste = [this](TObject*, int32_t ACol, int32_t, int32_t, int32_t) {
    TransGridAfterPaste(ACol);
  };

  PageControl->SetActivePage(DesignTSheet);
  // A page is left only with a valid entry in the focused field or table.
  PageControl->OnChanging = [this](TObject*, bool& AllowChange) {
    // Only a number field or a grid can refuse the change of page; with the focus on another kind
    // of control AllowChange stays as it was passed in.
    if (auto* n = dynamic_cast<TNumFld*>(ActiveControl()))
      AllowChange = n->UpdateValue(true);
    else if (auto* g = dynamic_cast<TNumGrid*>(ActiveControl()))
      AllowChange = g->CheckGrid();
  };
  PageControl->OnChange = [this](TObject*) {
    if (PageControl->ActivePage() == TransTSheet) TransTSheetShow();
  };
  TransGrid->AfterClear = [this](TObject*) {
    // After a clear the first data row starts from the conditions of the off-design page, and its
    // type text from that page's model choice.
    SetTransRowData(1, OffDesignAmbConditions, AtmosModelType);
  };
  TransGrid->OnRowEdit = [this](TObject*, int32_t) { EditTransRow(); };
  // A double click on a break cell toggles the break once: its first click
  // has done it, as a click on a check cell does.
  TransGrid->OnDblClick = [this](TObject*) {
    if (TransGrid->Col() != fcBrk || !TransGrid->ClickToggledCell(fcBrk, TransGrid->Row()))
      EditTransRow();
  };
  BuildButtonsAndMenus();
  // EditTransRow goes through this hook instead of opening the dialog itself, so the row checks
  // there hold for whatever editor is assigned.
  OnEditTransRow = [this](int32_t r) { OpenTransRowEditor(r); };

  // A change of option re-enables the fields of its page; on the
  // off-design page the envelope scheduler may need to hear of it.
  for (TRadioGrpFld* r : {SpeedTypedes, DesHumiditySpec, HumiditySpec})
    r->OnClick = [this](TObject*) {
      // One handler serves the three groups and does not know which was clicked, so it sets the
      // fields of both pages. EnablePageFields only reads the choices, which makes the extra call
      // harmless.
      EnablePageFields(DesignPage());
      EnablePageFields(OffDesignPage());
    };
  // The standard atmosphere has no temperature offset.
  AtmosModelTypedes->OnClick = [this](TObject*) {
    if (AtmosModelTypedes->ItemIndex() == atISA) dTsdes->SetValue(0);
    EnablePageFields(DesignPage());
  };
  AtmosModelType->OnClick = [this](TObject*) {
    if (AtmosModelType->ItemIndex() == atISA) Dts->SetValue(0);
    EnablePageFields(OffDesignPage());
    WarnIfEnvelopeScheduled(false);
  };
  OnActivate = [this](TObject*) { FormActivate(); };
  SpeedType->OnClick = [this](TObject*) {
    EnablePageFields(OffDesignPage());
    WarnIfEnvelopeScheduled(true);
  };
}

IFlyConModel* TFormFlyCon::Model() const {
  // A model that was set explicitly goes before the owner. An owner without the interface gives
  // null, which is why the callers test the result before they use it.
  if (FModel) return FModel;
  return dynamic_cast<IFlyConModel*>(Owner());
}

void TFormFlyCon::FormCreate(TObject* Sender) {
  TZOLFieldForm::FormCreate(Sender);
  AmbConditions.Zp = 0;
  DesignAmbConditions.Zp = 0;
  OffDesignAmbConditions.Zp = 0;
  DesignAmbConditions.Composition = StdAirComposition;
  OffDesignAmbConditions.Composition = StdAirComposition;
  for (TRadioGrpFld* r :
       {AtmosModelTypedes, SpeedTypedes, AtmosModelType, SpeedType, DesHumiditySpec, HumiditySpec})
    r->SetItemIndex(0);
  // The choices have to be set before this, because RefreshPage reads them to know which fields
  // are inputs. The record it leaves behind then fills the first row of the series table in the
  // next line.
  RefreshOffDesignCond();
  SetTransRowData(1, OffDesignAmbConditions, AtmosModelType);
  EnablePageFields(DesignPage());
  EnablePageFields(OffDesignPage());
  // The table is in use only once the model's case says so.
  SetTransTabState();
}

// ---- pages ------------------------------------------------------------------------------

TFormFlyCon::TPage TFormFlyCon::DesignPage() {
  // Made anew at each call and holds pointers only, so it costs little and cannot go stale. The
  // ten fields must stand in the order Zp, dTs, Ps, Ts, Rho, Pt, Tt, Mach, Vt, Vc; both pages
  // share the code that relies on it.
  return {AtmosModelTypedes,
          SpeedTypedes,
          DesHumiditySpec,
          {Zpdes, dTsdes, Psdes, Tsdes, Rhodes, Ptdes, Ttdes, Machdes, Vtdes, Vcdes},
          DesHumMassPerc,
          DesHumVolPerc,
          DesHumRelPerc,
          DesMassPercLiqNumFld,
          &DesignAmbConditions,
          &FDesignState,
          &FDesignRead};
}

TFormFlyCon::TPage TFormFlyCon::OffDesignPage() {
  return {AtmosModelType,
          SpeedType,
          HumiditySpec,
          {Zp, Dts, Ps, Ts, rho, Pt, Tt, Mach, Vt, Vc},
          HumMassPerc,
          HumVolPerc,
          HumRelPerc,
          MassPercLiqNumFld,
          &OffDesignAmbConditions,
          &FOffDesignState,
          &FOffDesignRead};
}

bool TFormFlyCon::RefreshDesignCond() {
  return RefreshPage(DesignPage());
}

bool TFormFlyCon::RefreshOffDesignCond() {
  return RefreshPage(OffDesignPage());
}

// Collects the three choices and the 14 numbers by which RefreshPage recognises an unchanged page.
// The choices are read from the controls at each call; the numbers come from the last read as long
// as no owned control has changed, the decimal separator is the same and no field computes its
// value through a handler.
void TFormFlyCon::ReadPageState(const TPage& Page, TPageState& State) {
  State.Model = Page.ModelType->ItemIndex();
  State.Speed = Page.SpeedType->ItemIndex();
  State.Humidity = Page.HumiditySpec->ItemIndex();
  const TAmbConditionFields& f = Page.Fields;
  TNumFld* const fields[14] = {f.Zp,         f.dTs,       f.Ps,        f.Ts,       f.Rho,
                               f.Pt,         f.Tt,        f.Mach,      f.Vt,       f.Vc,
                               Page.HumMass, Page.HumVol, Page.HumRel, Page.Liquid};
  TPageRead& last = *Page.Read;
  // The separator is part of the key because the same text can stand for another number under
  // another separator.
  const char separator = FormatSettings.DecimalSeparator;
  if (last.Valid && last.Seen == zol::TOwnedControlsStamp::Of(*this) &&
      last.Separator == separator &&
      std::none_of(std::begin(fields), std::end(fields),
                   [](const TNumFld* fld) { return static_cast<bool>(fld->OnGetNumValue); })) {
    State.Values = last.Values;
    return;
  }
  int32_t i = 0;
  bool stored = true;
  for (TNumFld* fld : fields) {
    // A single field that is owned elsewhere or does not return a stored value spoils the whole
    // read: "stored" becomes its Valid flag, and the next call reads all the fields again. The
    // values just read are still correct for this call.
    stored = stored && fld->Owner() == this && fld->ReadsStoredValue();
    State.Values[i++] = static_cast<double>(fld->Value());
  }
  // (Counted after the reads: a read that commits a text counts as a change.)
  last = {stored, zol::TOwnedControlsStamp::Of(*this), separator, State.Values};
}

// Calculates one page's record from its fields and writes the results back into them. If the
// choices and numbers equal those left by the last success, the record is only restored from the
// saved copy, since other code may have overwritten it, as ResetToDesign does. A NaN in a field
// compares unequal to itself and so forces a new calculation.
bool TFormFlyCon::RefreshPage(const TPage& Page) {
  TPageState now;
  ReadPageState(Page, now);
  const TPageState& last = *Page.State;
  if (last.Valid && now.Model == last.Model && now.Speed == last.Speed &&
      now.Humidity == last.Humidity && now.Values == last.Values) {
    *Page.Record = last.Record;
    return true;
  }
  // Both caches are dropped before the first write, so that a failure or an exception half way
  // leaves nothing that matches half-written fields. FLastSet goes as well, because the conditions
  // it vouches for were taken from these pages.
  Page.State->Valid = false;
  FLastSet.Valid = false;

  TAmbConditions& r = *Page.Record;
  FieldsToAmbConditions(r, Page.Fields);
  // Outside the altitude range the atmosphere has said so; the page still
  // shows what it holds, and the caller learns of the failure.
  const bool ok = CalcAtmosphere(Page.ModelType->ItemIndex(), Page.SpeedType->ItemIndex(), r);
  AmbConditionsToFields(r, Page.Fields);

  // Humidity: the field of the chosen option keeps the user's value; the
  // others show what the mixture holds.
  const int32_t option = Page.HumiditySpec->ItemIndex();
  const double M = GlobalCxHyOzMolemass;
  const double Psat = SaturationPressure(r.Ts);
  TGasComposition m = StdAirComposition;
  if (option == 0) {
    const double w = static_cast<double>(Page.HumMass->Value());
    // Option 0 mixes by mass: an entry of 1 gives 99 parts of standard air to 1 part of water,
    // which enters as vapour until CondenseWater sorts out the excess below.
    MixCompositions(StdAirComposition, PureH2OgComposition, m, 100 - w, w);
  } else {
    double v = static_cast<double>(Page.HumVol->Value());
    // The volume share of the vapour is its partial pressure over the static pressure. At 50 %
    // relative humidity with Psat 2000 Pa and Ps 100000 Pa, v is 50 * 2000 / 100000 = 1 %. This
    // needs Ts and Ps as CalcAtmosphere has just left them.
    if (option == 2) v = static_cast<double>(Page.HumRel->Value()) * Psat / r.Ps;
    // A static pressure of 0 makes the quotient infinite or NaN; the air then counts as dry.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0, MaxVapourVolPerc);
    TGasComposition xAir, xWater, x;
    // Per cent by volume is per cent by moles, so both parts are turned into mole fractions before
    // mixing. The record keeps mass fractions, hence the way back after it. Mixing the mass
    // fractions with v would give the wrong amount of water.
    MassToMoleFractionsGas(StdAirComposition, xAir, M);
    MassToMoleFractionsGas(PureH2OgComposition, xWater, M);
    MixCompositions(xAir, xWater, x, 100 - v, v);
    MoleToMassFractions(x, m, M);
    // Taken before the condensation, so this field shows all the water in the air, while the
    // volume and relative humidity below count only what remains as vapour.
    SetDerived(Page.HumMass, m[gtH2Og] * 100);
  }
  // Moves the water beyond saturation at Ts and Ps from vapour to liquid within the same
  // composition. The vapour, relative humidity and liquid numbers all have to be taken after this
  // step.
  CondenseWater(m, m, {r.Ts, r.Ps});
  TGasComposition xGas;
  MassToMoleFractionsGas(m, xGas, M);
  const double vapour = xGas[gtH2Og] * 100;
  if (option != 1) SetDerived(Page.HumVol, vapour);
  // The reverse of the conversion above: 1 % vapour at Ps 100000 Pa and Psat 2000 Pa gives 1 *
  // 100000 / 2000 = 50 %. The test on Psat keeps the division from running into a 0.
  if (option != 2 && Psat > 0) SetDerived(Page.HumRel, vapour * r.Ps / Psat);
  SetDerived(Page.Liquid, m[gtH2Ol] * 100);
  r.Composition = m;
  // A failure is calculated (and reported) again at the next refresh.
  if (ok) {
    // The page is read again instead of keeping the values from the start, because the results
    // have since been written into its fields. The saved numbers have to be those the next call
    // will find, or no later call would match.
    ReadPageState(Page, *Page.State);
    Page.State->Record = r;
    Page.State->Valid = true;
  }
  return ok;
}

// Opens the fields that the present choices make inputs and closes those that become results. A
// group that is itself disabled, by the case type for instance, is passed over, so that its fields
// are not opened against that decision.
void TFormFlyCon::EnablePageFields(const TPage& Page) {
  const TAmbConditionFields& f = Page.Fields;
  if (Page.ModelType->Enabled()) {
    const int32_t t = Page.ModelType->ItemIndex();
    f.Zp->SetEnabled(t == atISA || t == atISAplusC);
    f.dTs->SetEnabled(t == atISAplusC);
    f.Ps->SetEnabled(t == atCustom);
    f.Ts->SetEnabled(t == atCustom);
  }
  if (Page.SpeedType->Enabled()) {
    const int32_t s = Page.SpeedType->ItemIndex();
    f.Mach->SetEnabled(s == skMach);
    f.Vt->SetEnabled(s == skVt);
    f.Vc->SetEnabled(s == skVc);
  }
  if (Page.HumiditySpec->Enabled()) {
    const int32_t h = Page.HumiditySpec->ItemIndex();
    Page.HumMass->SetEnabled(h == 0);
    Page.HumVol->SetEnabled(h == 1);
    Page.HumRel->SetEnabled(h == 2);
  }
}

// ---- the conditions of a pass -----------------------------------------------------------

std::array<int32_t, 6> TFormFlyCon::PageChoices() const {
  return {AtmosModelTypedes->ItemIndex(), SpeedTypedes->ItemIndex(), DesHumiditySpec->ItemIndex(),
          AtmosModelType->ItemIndex(),    SpeedType->ItemIndex(),    HumiditySpec->ItemIndex()};
}

// Tells whether both pages can be trusted unread: their last reads gave stored values, no owned
// control has changed since, and both calculated states are valid. Both count even though a pass
// uses one, because SetAmbConditions refreshes them together.
bool TFormFlyCon::PagesReadStored() {
  // A field that computes its value when read gives no stored value to keep.
  const zol::TOwnedControlsStamp now = zol::TOwnedControlsStamp::Of(*this);
  for (const TPage& p : {DesignPage(), OffDesignPage()}) {
    const TAmbConditionFields& f = p.Fields;
    for (const TNumFld* fld : {f.Zp, f.dTs, f.Ps, f.Ts, f.Rho, f.Pt, f.Tt, f.Mach, f.Vt, f.Vc,
                               p.HumMass, p.HumVol, p.HumRel, p.Liquid})
      if (fld->OnGetNumValue) return false;
    if (!p.Read->Valid || !(p.Read->Seen == now) || !p.State->Valid) return false;
  }
  return true;
}

// True when AmbConditions still holds what the last call of SetAmbConditions gave for the same
// page. The comparison of flags and stamp comes first and the walk over the fields last, so a
// changed form is found out cheaply.
bool TFormFlyCon::LastSetHolds(bool OffDesign) {
  // (A reading handler set since counts no change: the pages are looked at.)
  const TSetKey& k = FLastSet;
  return k.Valid && k.OffDesign == OffDesign && k.Seen == zol::TOwnedControlsStamp::Of(*this) &&
         k.Separator == FormatSettings.DecimalSeparator && k.Choices == PageChoices() &&
         PagesReadStored();
}

// Provides AmbConditions and the humidity numbers for a pass. On false, from the table or from the
// page in use, AmbConditions is left as it was, so the caller must not go on with it as if it
// belonged to this point.
bool TFormFlyCon::SetAmbConditions(TCalcMode CalcMode, double AtTime) {
  const bool tableMode = CalcMode == cmStStSeries || CalcMode == cmTransient ||
                         CalcMode == cmTransInitStSt || CalcMode == cmCaseCtrl;
  // Relies on the order of TCalcMode: modes after cmDesSeries use the off-design page, the others
  // the design page. A new mode's place in that enumeration decides which page it gets.
  const bool offDesign = CalcMode > cmDesSeries;
  // A ticked box is not enough. SetTransTabState disables it unless the case is a series or a
  // transient without case control, and a disabled box means that the table is ignored.
  const bool table = tableMode && TransEnable->Enabled() && TransEnable->Checked();
  // The shortcut is closed to table passes, because their conditions also depend on AtTime, which
  // is not part of the saved key.
  if (!table && LastSetHolds(offDesign)) return true;
  FLastSet.Valid = false;
  if (table) {
    // Whatever reading the table throws ends here as a message and a failed pass. Exception is
    // caught first because it carries a help context that std::exception does not have.
    try {
      if (!ConsultTable(AtTime)) return false;
    } catch (const Exception& e) {
      MessageDlg(e.Message, mtError, {mbOK}, e.HelpContext);
      return false;
    } catch (const std::exception& e) {
      MessageDlg(e.what(), mtError, {mbOK}, 0);
      return false;
    }
  }
  // Both pages are refreshed, one after the other into its own variable, so that a failure of the
  // first does not skip the second. The page not used by this pass is still shown in the dialog
  // and printed in the report.
  const bool offDesignOk = RefreshOffDesignCond();
  const bool designOk = RefreshDesignCond();
  // A record whose atmosphere could not be calculated is not passed on.
  if (!(offDesign ? offDesignOk : designOk)) return false;
  if (offDesign) {
    AmbConditions = OffDesignAmbConditions;
    Hummperc = static_cast<double>(HumMassPerc->Value());
    Humvperc = static_cast<double>(HumVolPerc->Value());
    Humrperc = static_cast<double>(HumRelPerc->Value());
  } else {
    AmbConditions = DesignAmbConditions;
    Hummperc = static_cast<double>(DesHumMassPerc->Value());
    Humvperc = static_cast<double>(DesHumVolPerc->Value());
    Humrperc = static_cast<double>(DesHumRelPerc->Value());
  }
  // The three numbers above come from the page's fields, this one from the composition itself, so
  // it is not bound to the limits of a field.
  Hummpercliq = AmbConditions.Composition[gtH2Ol] * 100;
  // (Taken after the reads above: a read that commits a text counts as a
  // change.)
  if (!table && PagesReadStored())
    FLastSet = {true, offDesign, zol::TOwnedControlsStamp::Of(*this),
                FormatSettings.DecimalSeparator, PageChoices()};
  return true;
}

// Compares the time, the size and the text of every data cell with what ConsultTable kept. The
// size is tested first: with equal rows and columns the running index k stays inside Cells, which
// was filled in this same row by row order.
bool TFormFlyCon::TableReadStillValid(double AtTime) const {
  const TTableRead& t = FTableRead;
  if (!t.Valid || !(t.Time == AtTime) || t.Rows != TransGrid->RowCount() ||
      t.Cols != TransGrid->ColCount())
    return false;
  size_t k = 0;
  for (int32_t r = TransGrid->FixedRows(); r < t.Rows; ++r)
    for (int32_t c = 0; c < t.Cols; ++c)
      if (TransGrid->Cells(c, r) != t.Cells[k++]) return false;
  return true;
}

// Finds the table's conditions for a time, writes them into the off-design page and asks for a
// break where the row has one. It calculates nothing itself; the refresh that SetAmbConditions
// makes afterwards does that.
bool TFormFlyCon::ConsultTable(double AtTime) {
  // The passes of one point read the same time of an unchanged table: the
  // row found last time serves again.
  TTableRead& t = FTableRead;
  if (!TableReadStillValid(AtTime)) {
    // Cleared before the read and set again only at its end, so that an exception or an early
    // return leaves no half-filled row to be used by the next pass.
    t.Valid = false;
    if (!TransGrid->CalcTimeRowAtTime(AtTime)) return false;
    const std::vector<double>& row = TransGrid->TimeRow;
    const std::vector<std::string>& texts = TransGrid->TimeRowStrings;
    if (!TransGrid->GetInterpPars(fcTime, true, AtTime, t.Row2, t.Factor)) return false;
    // Between rows of two types the higher one governs the interval.
    t.Type = TypeOfText(texts[fcType]);
    // An ISA row (0) followed by a Custom row (2) gives 2, so that between them the interpolated
    // Ps and Ts are taken as inputs. A Row2 of 0 or less names no second row, and the type of the
    // first stands.
    if (t.Row2 > 0) t.Type = std::max(t.Type, TypeOfText(TransGrid->Cells(fcType, t.Row2)));
    // The ten columns from Zp to Vc go to the indexes 0 to 9. The fields array further down uses
    // the same order, so a column put between them has to be added in both places.
    for (int32_t c = fcZp; c <= fcVc; ++c)
      t.Values[c - fcZp] = row[c];
    t.Break = SameText(texts[fcBrk], "TRUE");
    // The cells as reading left them (a read writes numbers in their format).
    t.Time = AtTime;
    t.Rows = TransGrid->RowCount();
    t.Cols = TransGrid->ColCount();
    t.Cells.clear();
    for (int32_t r = TransGrid->FixedRows(); r < t.Rows; ++r)
      for (int32_t c = 0; c < t.Cols; ++c)
        t.Cells.push_back(TransGrid->Cells(c, r));
    t.Valid = true;
  }
  const int32_t row2 = t.Row2;
  const int32_t type = t.Type;
  const std::array<double, 10>& values = t.Values;
  // The passes of one point ask for the same row: when the page still holds
  // what that row gave it last time, there is nothing to write.
  const TPage page = OffDesignPage();
  bool unchanged = FTableRow.Valid && FTableRow.Values == values && FTableRow.Type == type &&
                   FOffDesignState.Valid;
  // An equal row is not enough, since the user or a reset may have changed the page in the
  // meantime. The fields are therefore compared with what the last successful refresh left in
  // them.
  if (unchanged) {
    TPageState now;
    ReadPageState(page, now);
    unchanged = now.Model == FOffDesignState.Model && now.Speed == FOffDesignState.Speed &&
                now.Humidity == FOffDesignState.Humidity && now.Values == FOffDesignState.Values;
  }
  if (!unchanged) {
    FTableRow.Valid = false;
    const TAmbConditionFields& fl = page.Fields;
    TNumFld* const fields[10] = {fl.Zp, fl.dTs, fl.Ps,   fl.Ts, fl.Rho,
                                 fl.Pt, fl.Tt,  fl.Mach, fl.Vt, fl.Vc};
    // Only differing values are written, because a write counts as a change of the form and would
    // make the next refresh read the page anew. The negated comparison also writes when one side
    // is NaN.
    for (int32_t i = 0; i < 10; ++i)
      if (!(static_cast<double>(fields[i]->Value()) == values[i])) fields[i]->SetValue(values[i]);
    // A value that its field refused (with its message) would leave the
    // conditions of an earlier point in place. The three results are
    // calculated again anyway.
    for (int32_t i = 0; i < 10; ++i)
      if (i != fcRho - fcZp && i != fcPt - fcZp && i != fcTt - fcZp &&
          !(static_cast<double>(fields[i]->Value()) == values[i]))
        return false;
    {
      // The table changes the type, not the user: nothing to warn the
      // scheduler of.
      struct TFlag {
        bool& f;
        // The destructor clears the flag even if setting the index throws. While it is set, the
        // handler of AtmosModelType can still run, but WarnIfEnvelopeScheduled returns at once.
        ~TFlag() { f = false; }
      } reading{FReadingTable = true};
      AtmosModelType->SetItemIndex(type);
    }
    FTableRow.Values = values;
    FTableRow.Type = type;
    FTableRow.Valid = true;
  }

  IFlyConModel* m = Model();
  // Asks for a break once per interval. With row2 at 3 LastBreakRow becomes 2, and the following
  // passes find row2 equal to LastBreakRow + 1 and do not ask again until the time moves on to
  // another row.
  if (m && !m->AutoBreakPending() && row2 != LastBreakRow + 1 && t.Break) {
    m->SetAutoBreakPending(true);
    LastBreakRow = row2 - 1;
  }
  return true;
}

// Makes the off-design page a copy of the design page. The design page is calculated first so that
// the copied record is up to date, and the off-design page last so that its derived fields fit the
// copied choices.
void TFormFlyCon::ResetToDesign() {
  FLastSet.Valid = false;
  RefreshDesignCond();
  OffDesignAmbConditions = DesignAmbConditions;
  AmbConditionsToFields(OffDesignAmbConditions, OffDesignPage().Fields);
  AtmosModelType->SetItemIndex(AtmosModelTypedes->ItemIndex());
  SpeedType->SetItemIndex(SpeedTypedes->ItemIndex());
  HumiditySpec->SetItemIndex(DesHumiditySpec->ItemIndex());
  // Only the field of the chosen option is copied, because the refresh below works out the other
  // two humidity numbers from it.
  switch (HumiditySpec->ItemIndex()) {
  case 0:
    HumMassPerc->SetValue(DesHumMassPerc->Value());
    break;
  case 1:
    HumVolPerc->SetValue(DesHumVolPerc->Value());
    break;
  case 2:
    HumRelPerc->SetValue(DesHumRelPerc->Value());
    break;
  default:
    break;
  }
  RefreshOffDesignCond();
  // Forgets the last break, so that the next run can stop at the first break row it meets.
  LastBreakRow = -1;
}

void TFormFlyCon::AfterModelLoad() {
  InitializeControlStates();
  SetUnits();
  FLastSet.Valid = false;
  // Done after the initialisation has calculated both pages, so the records take the numbers as
  // the fields hold them.
  FieldsToAmbConditions(DesignAmbConditions, DesignPage().Fields);
  FieldsToAmbConditions(OffDesignAmbConditions, OffDesignPage().Fields);
}

// ---- preserving the inputs as entered ---------------------------------------------------

namespace {
enum class TPreserve { Store, Restore };
void PreserveFields(TFormFlyCon* Form, bool DesignFields, TPreserve What) {
  for (TNumFld* f : Form->OwnedNumFlds()) {
    // The navy font is what marks a design field here. A field given another colour would be
    // stored and restored with the wrong group.
    if ((f->FontColor() == clNavy) != DesignFields) continue;
    if (What == TPreserve::Store) {
      // Stored again only when it differs: every store counts as a change
      // of the form's fields, which would make each point read both pages
      // anew.
      const Extended v = f->Value(), ref = f->RefValue();
      // The sign is compared as well because 0 and -0 are equal to ==, and a stored -0 would
      // otherwise be left in place of 0.
      if (!(v == ref && std::signbit(v) == std::signbit(ref))) f->SetRefValue(v);
    } else {
      // A field that holds its input already is left as it is (every point
      // restores them all).
      const Extended ref = f->RefValue();
      // A field that was never stored is skipped, as it has nothing to go back to. A stored NaN
      // cannot be found equal to the present value, so it is written back each time.
      if (!f->RefValueSet() || (!std::isnan(ref) && ref == f->RawValue())) continue;
      f->SetValueToRefValue();
    }
  }
}
} // namespace

// When a case control changes inputs during the run, the user's entries are kept in the fields'
// reference values first. Only the group that fits the simulation type is stored: the design
// fields for stDP, the others for the rest.
bool TFormFlyCon::CalcInit() {
  IFlyConModel* m = Model();
  if (m && m->RunTimeCaseControlActive() && m->PreserveOrgInputData())
    PreserveFields(this, m->SimulationType() == stDP, TPreserve::Store);
  return true;
}

// Stores the off-design entries once more, so that CalcFinish brings back what the fields held at
// this start and not what they held at CalcInit.
bool TFormFlyCon::CalcStart(TCalcMode) {
  IFlyConModel* m = Model();
  if (m && m->RunTimeCaseControlActive() && m->PreserveOrgInputData() &&
      m->SimulationType() == stOD)
    PreserveFields(this, false, TPreserve::Store);
  return true;
}

// The test and the choice of group have to agree with CalcInit. If they differed, fields would
// keep the last number the case control gave them, or be asked for an entry that was never stored.
bool TFormFlyCon::CalcFinish(TCalcMode) {
  IFlyConModel* m = Model();
  if (m && m->RunTimeCaseControlActive() && m->PreserveOrgInputData())
    PreserveFields(this, m->SimulationType() == stDP, TPreserve::Restore);
  return true;
}

bool TFormFlyCon::CalcFinally(TCalcMode) {
  return true;
}

// ---- identity, units and outputs --------------------------------------------------------

std::string TFormFlyCon::ObjectStr() {
  IFlyConModel* m = Model();
  return m && m->OOParamOutput() ? "Amb" : "";
}

std::string TFormFlyCon::IDstr() {
  std::string s = ObjectStr();
  return s.empty() ? "Ambient / Flight conditions" : s;
}

std::string TFormFlyCon::getAmbCondString() {
  IFlyConModel* m = Model();
  if (m && m->AltStationOutput()) return m->StationLabel("a");
  return "a";
}

// The first item, "As Model", and a box without a choice both follow the model's units; without a
// model they fall back to SI.
TUnitSystem TFormFlyCon::FlyConUnitSystem() {
  switch (UnitsCBoxFld->ItemIndex()) {
  case 1:
    return usSI;
  case 2:
    return usImperial;
  default: {
    IFlyConModel* m = Model();
    return m ? m->ModelUnitSystem() : usSI;
  }
  }
}

void TFormFlyCon::SetUnits() {
  const TUnitSystem us = FlyConUnitSystem();
  for (int32_t i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Number fields of type ptNone have no unit and are passed over; grids are handed the system
    // as a whole.
    if (auto* g = KindCast<TNumGrid>(c))
      g->SetUnitSystem(us);
    else if (auto* n = KindCast<TNumFld>(c); n && n->ParType() != ptNone)
      n->SetUnitSystem(us);
  }
  // The second and third speed items carry their unit in the text, so they are written again
  // whenever the units change. "Mach" has none and stays.
  for (auto [group, vt, vc] : {std::tuple{SpeedTypedes, Vtdes, Vcdes}, {SpeedType, Vt, Vc}}) {
    group->Items()->SetStrings(1, "Vt " + ParTypeUnits[ptVelocity][vt->UnitSystem()]);
    group->Items()->SetStrings(2, "Vc " + ParTypeUnits[ptVelocity][vc->UnitSystem()]);
  }
}

void TFormFlyCon::OutputDataTo(TOutputTarget Target) {
  IFlyConModel* m = Model();
  if (!m) return;
  const TUnitSystem us = FlyConUnitSystem();
  // The later passes of a solve post values to names the model knows.
  const bool names = m->OutputNamesNeeded(Target);
  const std::string S = names ? getAmbCondString() : std::string();
  const bool A = m->AltStationOutput();
  const bool rename = m->RenameParams();
  const bool ooParam = m->OOParamOutput();
  const std::string object = names ? ObjectStr() : std::string();
  enum TStation { stS, stAltA, stAltNotA };
  // Posts one value if its box is ticked. When the model needs no names the call carries only the
  // value, so the values have to come in the same order, and from the same boxes, as in the pass
  // that gave the names.
  auto post = [&](TCheckFld* Box, const char* Name, bool AltName, bool WithObject, TStation Station,
                  double Value, TParType ParType) {
    if (!Box->Checked()) return;
    if (!names) {
      m->AddToOutput(Target, std::string(), Value, ParType, us);
      return;
    }
    const std::string name = AltName ? m->GetAlternativeParameterName(Name, rename) : Name;
    const std::string station =
        Station == stS ? S : m->GetAlternativeStationString(name, S, Station == stAltA ? A : !A);
    m->AddToOutput(Target, OutputName(ooParam, WithObject ? object : "", name, station), Value,
                   ParType, us);
  };
  const TAmbConditions& c = AmbConditions;
  post(Ozp, "Zp", true, true, stAltA, c.Zp, ptZp);
  post(Odts, "dTs", false, true, stS, c.dTs, ptTemp);
  post(Ops, "Ps", false, true, stS, c.Ps, ptPress);
  post(Ots, "Ts", false, true, stS, c.Ts, ptTemp);
  post(Orho, "Rho", true, true, stAltA, c.Rho, ptRho);
  // The speeds, q and the total conditions are posted without the object, so with object names on
  // they get the "F" and station prefix instead of "Amb".
  post(Omach, "Mach", true, false, stAltNotA, c.Mach, ptRatio);
  post(Ovt, "Vt", true, false, stAltNotA, c.Vt, ptVelocity);
  post(Ovc, "Vc", true, false, stAltNotA, c.Vc, ptVelocity);
  // The box is tested here as well as in post, because the arguments are worked out before the
  // call and DynamicPressure would otherwise be calculated for a value nobody asked for.
  if (Opdyn->Checked())
    post(Opdyn, "q", true, false, stAltA, DynamicPressure(c.Composition, c.Mach, {c.Ts, c.Ps}),
         ptPress);
  post(Opt, "Pt", false, false, stS, c.Pt, ptPress);
  post(Ott, "Tt", false, false, stS, c.Tt, ptTemp);
  post(Ohummass, "HumM", true, true, stAltA, Hummperc, ptConcM);
  post(OHumvol, "HumV", true, true, stAltA, Humvperc, ptConcV);
  post(OHumrel, "Hum.Rel", true, true, stAltA, Humrperc, ptPercent);
  post(Ompercliquid, "Mliquid", true, true, stAltA, Hummpercliq, ptPercent);
  if (OGC->Checked()) m->AddSpecieConcentrations(Target, S, c.Composition, us);
}

// ---- report ------------------------------------------------------------------------------

void TFormFlyCon::FormDataToLines(TStrings* Lines) {
  // Close draws the rule and the blank line after a block. The last block leaves them out, because
  // the section for the series table draws them itself when it has something to print.
  auto block = [&](const std::string& Heading,
                   std::initializer_list<std::tuple<const char*, const char*, TNumFld*>> Items,
                   bool Close) {
    Lines->Add(Heading);
    Lines->Add(Line80('-'));
    for (const auto& [caption, id, fld] : Items)
      TEditToLines(Lines, caption, id, fld);
    if (Close) {
      Lines->Add(Line80('-'));
      Lines->Add(" ");
    }
  };
  auto speedName = [](TRadioGrpFld* Group, const char* Suffix) {
    static const char* const names[] = {"Mach", "Vt", "Vc"};
    // A group without a choice has index -1; it is clamped to 0 and reported as Mach instead of
    // reading ahead of the array.
    const int32_t i = std::clamp(Group->ItemIndex(), 0, 2);
    return std::string(names[i]) + Suffix;
  };
  Lines->Add(IDstr());
  Lines->Add(Line80('='));
  const int32_t model = AtmosModelType->ItemIndex();
  // An index outside the items prints an empty name.
  Lines->Add("Atmosphere model: " + (model >= 0 && model < AtmosModelType->Items()->Count()
                                         ? AtmosModelType->Items()->Strings(model)
                                         : std::string()));
  Lines->Add(" ");
  block("Design Conditions:",
        {{"Pressure Altitude", "Zpdes", Zpdes},
         {"Deviation from ISA temperature", "dTsdes", dTsdes},
         {"Static Pressure", "Ps0des", Psdes},
         {"Static temperature", "Ts0des", Tsdes},
         {"Density", "rho0des", Rhodes}},
        true);
  block("Design Air speed data  (" + speedName(SpeedTypedes, "des") + " was specified):",
        {{"Mach number", "Machdes", Machdes},
         {"True air speed", "Vtdes", Vtdes},
         {"Calibrated air speed", "Vcdes", Vcdes}},
        true);
  block("Design Total free stream conditions:",
        {{"Total pressure", "Pt0des", Ptdes}, {"Total temperature", "Tt0des", Ttdes}}, true);
  block("Design Humidity:",
        {{"Mass percent water", "Hum [m%]", DesHumMassPerc},
         {"Vapour volume percent", "Hum [v%]", DesHumVolPerc},
         {"Relative humidity", "Hum.Res [%]", DesHumRelPerc}},
        true);
  block("Off-design Conditions:",
        {{"Pressure Altitude", "Zp", Zp},
         {"Deviation from ISA temperature", "dTs", Dts},
         {"Static Pressure", "Ps0", Ps},
         {"Static temperature", "Ts0", Ts},
         {"Density", "rho0", rho}},
        true);
  block("Air speed data  (" + speedName(SpeedType, "") + " was specified):",
        {{"Mach number", "Mach", Mach},
         {"True air speed", "Vt", Vt},
         {"Calibrated air speed", "Vc", Vc}},
        true);
  block("Total free stream conditions:",
        {{"Total pressure", "Pt0", Pt}, {"Total temperature", "Tt0", Tt}}, true);
  block("Humidity:",
        {{"Mass percent water", "Hum [m%]", HumMassPerc},
         {"Vapour volume percent", "Hum [v%]", HumVolPerc},
         {"Relative humidity", "Hum.Res [%]", HumRelPerc}},
        false);
  const int32_t dataRows = TransGrid->RowCount() - TransGrid->FixedRows();
  if (dataRows > 1 || (dataRows == 1 && TransGrid->DValues(fcdTs, 1) > 1e-14L)) {
    Lines->Add(Line80('-'));
    Lines->Add(" ");
    Lines->Add("Flight conditions transient input data:");
    Lines->Add(Line80('-'));
    TStringList table;
    TColIndexSet cols;
    for (int32_t c = 0; c < FlyConTableColCount; ++c)
      cols.insert(c);
    TransGrid->AddToLines(&table, cols, " ", 10, true);
    for (int32_t i = 0; i < table.Count(); ++i)
      Lines->Add("  " + table[i]);
  }
}

// ---- properties by name -----------------------------------------------------------------

bool TFormFlyCon::PropKeyMatches(const std::string& PropName, const std::string& PropKeyStr) {
  // Keeps the two pages apart by their underscores. With the key "_" the name "_Ps" matches, while
  // "__Zp" is refused since it also starts with "__". With the key "__" the name "__Zp" matches,
  // as it does not start with four underscores.
  return StartsWithText(PropName, PropKeyStr) && !StartsWithText(PropName, PropKeyStr + PropKeyStr);
}

// Leaves out properties that are results under the present choices: a number written to one would
// be replaced at the next refresh. The choices looked at are the off-design ones; names not tested
// here, the design names among them, count as active.
bool TFormFlyCon::PropActive(const std::string& PropName) {
  const int32_t model = AtmosModelType->ItemIndex();
  const int32_t speed = SpeedType->ItemIndex();
  if (SameText(PropName, "_Ps") || SameText(PropName, "_Ts")) return model == atCustom;
  if (SameText(PropName, "_dTs")) return model == atISAplusC;
  if (SameText(PropName, "_Mach")) return speed == skMach;
  if (SameText(PropName, "_Vt")) return speed == skVt;
  if (SameText(PropName, "_Vc")) return speed == skVc;
  return true;
}

void TFormFlyCon::GetPropertyList(TStrings* AList, const std::string& PropKeyStr) {
  for (const TFlyConProp& p : FlyConProps) {
    const std::string name = p.Name;
    // The key is cut off and the type added, so "_Zp" asked for with the key "_" appears as "Zp :
    // Double".
    if (PropKeyMatches(name, PropKeyStr) && PropActive(name))
      AList->Add(name.substr(PropKeyStr.size()) + " : Double");
  }
}

void TFormFlyCon::GetProperties_into_ComboBox(TCustomComboBox* AComboBox,
                                              const std::string& PropKeyStr) {
  TStringList list;
  GetPropertyList(&list, PropKeyStr);
  AComboBox->Items()->Assign(&list);
  // Filling the items can disturb the selected text; a TComboBoxFld has kept its own and takes it
  // back.
  if (auto* fld = dynamic_cast<TComboBoxFld*>(AComboBox)) fld->RevertToSavedText();
}

std::string TFormFlyCon::GetPropNameFromStr(const std::string& Text) {
  std::string s = Text.substr(0, Text.find(' '));
  if (!s.empty() && s[0] != '-') s = "_" + s;
  if (UpperCase(s).find("DES") != std::string::npos) s = "_" + s;
  return s;
}

// An unknown name gives 0, which the caller cannot tell from a property that really is 0.
double TFormFlyCon::GetPropertyValue(const std::string& PropName) {
  const TFlyConProp* p = FindProp(GetPropNameFromStr(PropName));
  return p ? static_cast<double>((this->*(p->Field))->Value()) : 0;
}

void TFormFlyCon::SetPropertyValue(const std::string& PropName, double Value) {
  const TFlyConProp* p = FindProp(GetPropNameFromStr(PropName));
  if (!p) return;
  TNumFld* f = this->*(p->Field);
  // A solver or schedule may ask for a value beyond the limits. Clamped properties stop at the
  // nearest limit, while the others hand the value to the field as it is.
  if (p->Clamp)
    f->SetValue_inside_MinMax(Value);
  else
    f->SetValue(Value);
}

// ---- table rows ----------------------------------------------------------------------------

void TFormFlyCon::GetTransRowData(int32_t arow, TAmbConditions& Conditions,
                                  TRadioGrpFld* ModelTypeRGrpFld) {
  auto v = [&](int32_t col) { return static_cast<double>(TransGrid->DValues(col, arow)); };
  Conditions.Zp = v(fcZp);
  Conditions.dTs = v(fcdTs);
  Conditions.Ps = v(fcPs);
  Conditions.Ts = v(fcTs);
  Conditions.Rho = v(fcRho);
  Conditions.Pt = v(fcPt);
  Conditions.Tt = v(fcTt);
  Conditions.Mach = v(fcMach);
  Conditions.Vt = v(fcVt);
  Conditions.Vc = v(fcVc);
  // Without a group only the numbers are read, which is how the paste handler calls this method,
  // as it works out the type by itself.
  if (!ModelTypeRGrpFld) return;
  const std::string type = TransGrid->Cells(fcType, arow);
  // The three texts are compared exactly, and a cell with anything else leaves the group at the
  // choice it had.
  if (type == "ISA")
    ModelTypeRGrpFld->SetItemIndex(atISA);
  else if (type == "ISA+C")
    ModelTypeRGrpFld->SetItemIndex(atISAplusC);
  else if (type == "Custom")
    ModelTypeRGrpFld->SetItemIndex(atCustom);
}

namespace {
// Writes the ten conditions and the type only. The time and the break mark of the row belong to
// the user and are not touched.
void WriteRowValues(TNumGrid* Grid, int32_t arow, const TAmbConditions& c,
                    const std::string& TypeText) {
  Grid->SetDValues(fcZp, arow, c.Zp);
  Grid->SetDValues(fcdTs, arow, c.dTs);
  Grid->SetDValues(fcPs, arow, c.Ps);
  Grid->SetDValues(fcTs, arow, c.Ts);
  Grid->SetDValues(fcRho, arow, c.Rho);
  Grid->SetDValues(fcPt, arow, c.Pt);
  Grid->SetDValues(fcTt, arow, c.Tt);
  Grid->SetDValues(fcMach, arow, c.Mach);
  Grid->SetDValues(fcVt, arow, c.Vt);
  Grid->SetDValues(fcVc, arow, c.Vc);
  Grid->SetCells(fcType, arow, TypeText);
}
} // namespace

void TFormFlyCon::SetTransRowData(int32_t arow, const TAmbConditions& Conditions,
                                  TRadioGrpFld* ModelTypeRGrpFld) {
  WriteRowValues(TransGrid, arow, Conditions, AtmosModelTypeStr(ModelTypeRGrpFld->ItemIndex()));
}

void TFormFlyCon::Set_or_ClearBreak(int32_t arow, bool BreakActive) {
  TransGrid->SetCheckedStatus(fcBrk, arow, BreakActive);
}

bool TFormFlyCon::BreakActive(int32_t arow) {
  return TransGrid->CheckedStatus(fcBrk, arow);
}

void TFormFlyCon::ToggleBreak() {
  const int32_t r = TransGrid->Row();
  // The selected row can be the title row, which has no break to toggle.
  if (r >= TransGrid->FixedRows() && r < TransGrid->RowCount())
    TransGrid->ToggleCheckedStatus(fcBrk, r);
}

void TFormFlyCon::EnableAllBreaks() {
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r)
    Set_or_ClearBreak(r, true);
}

void TFormFlyCon::DisableAllBreaks() {
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r)
    Set_or_ClearBreak(r, false);
}

void TFormFlyCon::InvertAllBreaks() {
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r)
    TransGrid->ToggleCheckedStatus(fcBrk, r);
}

void TFormFlyCon::EditTransRow() {
  const int32_t r = TransGrid->Row();
  if (r < TransGrid->FixedRows() || r >= TransGrid->RowCount()) return;
  // A break cell is changed on the spot; the other columns open the row editor. The row menu and a
  // double click both come through here, so they behave alike.
  if (TransGrid->Col() == fcBrk)
    ToggleBreak();
  else if (OnEditTransRow)
    OnEditTransRow(r);
}

void TFormFlyCon::OpenTransRowEditor(int32_t ARow) {
  TTransFlyConEditForm* e = TransFlyConEditForm;
  // The editor is one shared form and may not have been made; the call then does nothing.
  if (!e || ARow < TransGrid->FixedRows() || ARow >= TransGrid->RowCount()) return;
  e->SetUnitSystem(FlyConUnitSystem());
  GetTransRowData(ARow, e->TrAmbConditions, e->TrAtmosModelType);
  e->SetCaption("Transient Flight Condition Input at : " + TransGrid->Cells(fcTime, ARow) +
                " [sec]");
  // The editor works on its own copy of the conditions, so the row changes only on OK and a cancel
  // needs no undoing.
  if (e->ShowModal() == mrOk) SetTransRowData(ARow, e->TrAmbConditions, e->TrAtmosModelType);
}

// Completes the rows after a paste. For each row it works out from the filled cells which were
// meant as inputs, calculates the other conditions and writes the whole row back. It stops at the
// first row that fails: those above are already completed, those below stay as pasted.
void TFormFlyCon::TransGridAfterPaste(int32_t Col) {
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r) {
    bool ok = false;
    try {
      TAmbConditions& t = TempAmbConditions;
      GetTransRowData(r, t, nullptr);
      // A column counts as given only when its cell holds more than a rounding remainder and the
      // column reported by the paste reaches it. An altitude of 0 therefore counts as not given,
      // and a row with Zp 0 and Ps 101325 is taken as Custom.
      const bool zpGiven = std::fabs(t.Zp) > 1e-14 && Col >= fcZp;
      const bool dTsGiven = std::fabs(t.dTs) > 1e-14 && Col >= fcdTs;
      // The negated comparison for Ps and Ts is also true for NaN, so such a cell counts as given
      // and not as empty.
      const bool psGiven = !(t.Ps <= 1e-14) && Col >= fcPs;
      const bool tsGiven = !(t.Ts <= 1e-14) && Col >= fcTs;
      // Without pressure or temperature cells the row is ISA. Ps alone makes it Custom, but a
      // given Zp or dTs goes before a pasted Ps. A dTs gives ISA+C, and a Ts beside an altitude,
      // say Zp 5000 with Ts 260, is calculated as atGivenTs.
      int32_t model = atISA;
      if (psGiven && !zpGiven && !dTsGiven)
        model = atCustom;
      else if (dTsGiven)
        model = atISAplusC;
      else if (tsGiven)
        model = atGivenTs;
      // The first speed above 0 in the order Mach, Vt, Vc is the input and the others are
      // calculated from it. A row without a speed is calculated at Mach 0.
      int32_t speed = skMach;
      if (t.Mach >= 1e-14)
        speed = skMach;
      else if (!(t.Vt <= 1e-14))
        speed = skVt;
      else if (!(t.Vc <= 1e-14))
        speed = skVc;
      // A row whose atmosphere cannot be calculated is not written back.
      if (CalcAtmosphere(model, speed, t)) {
        // The table knows only the types ISA, ISA+C and Custom, so a row calculated from a given
        // temperature is stored as ISA+C together with its calculated dTs.
        WriteRowValues(TransGrid, r, t,
                       model == atGivenTs ? AtmosModelTypeStr(atISAplusC)
                                          : AtmosModelTypeStr(model));
        ok = true;
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) {
      MessageDlg("Invalid data in Flight Conditions Trans.Grid!\rpress Form's Cancel button to "
                 "Cancel modification",
                 mtError, {mbOK}, 85102);
      return;
    }
  }
}

bool TFormFlyCon::CheckTransGrid() {
  TNumColumn* col = TransGrid->Columns()->Items(fcZp);
  // Turns the number shown in the column's unit into the one in which the limits of Zp, -5000 and
  // 80000, are kept.
  const double factor = ParTypeFactors[ptZp][col->UnitSystem()];
  for (int32_t r = TransGrid->FixedRows(); r < TransGrid->RowCount(); ++r) {
    // The cell as typed: reading it through the column would clamp it.
    Extended shown = 0;
    const std::string text = Trim(col->PlainNumberText(TransGrid->Cells(fcZp, r)));
    if (!text.empty() && !TryStrToFloatAnyLocale(text, shown)) continue; // the cell check says so
    // An empty cell leaves "shown" at 0, which lies inside the range and passes.
    const Extended z = shown * factor;
    if (z < Zp->Min() || z > Zp->Max()) {
      MessageDlg("Invalid data in Flight Conditions Trans.Grid!\rZp of row " + IntToStr(r) +
                     " must lie within the altitude range " + Zp->GetValueString(Zp->Min()) +
                     " .. " + Zp->GetValueString(Zp->Max()) + " " +
                     ParTypeUnits[ptZp][Zp->UnitSystem()],
                 mtError, {mbOK, mbHelp}, 85101);
      return false;
    }
  }
  return true;
}

// ---- dialog state ---------------------------------------------------------------------------

bool TFormFlyCon::SeriesTransientInputUsed() {
  IFlyConModel* m = Model();
  if (!m) return false;
  const TCaseType t = m->GetCaseType();
  // A case control supplies the conditions itself, so the table counts as unused then, even in a
  // series or transient case.
  return (t == ctpStStSeries || t == ctpTransient) && !m->CaseControlActive();
}

void TFormFlyCon::EnsureBreakColumn() {
  // A table that was read with fewer columns gets the break column added here. It has to be
  // defined before its cells are filled, since the definition brings the check boxes and the
  // default "FALSE".
  if (TransGrid->ColCount() >= FlyConTableColCount) return;
  TransGrid->SetColCount(FlyConTableColCount);
  DefineTextColumn(TransGrid, fcBrk, "Brk", "FALSE", true);
  TransGrid->InitCol(fcBrk);
  TransGrid->ResetTitles();
}

void TFormFlyCon::SetTransTabState() {
  IFlyConModel* m = Model();
  const TCaseType t = m ? m->GetCaseType() : ctpNone;
  switch (t) {
  case ctpDesSeries:
    TransTSheet->SetCaption("DP Series");
    break;
  case ctpStStSeries:
    TransTSheet->SetCaption("St.St. OD Series");
    break;
  case ctpTransient:
    TransTSheet->SetCaption("Transient");
    break;
  default:
    TransTSheet->SetCaption("Series");
    break;
  }
  // The caption follows the case type alone, but whether the tab is shown also depends on a case
  // control. Disabling TransEnable is what makes SetAmbConditions pass the table by.
  const bool shown = SeriesTransientInputUsed();
  TransTSheet->SetTabVisible(shown);
  TransEnable->SetEnabled(shown);
}

void TFormFlyCon::InitializeControlStates() {
  EnablePageFields(DesignPage());
  EnablePageFields(OffDesignPage());
  if (AtmosModelTypedes->ItemIndex() == atISA) dTsdes->SetValue(0);
  if (AtmosModelType->ItemIndex() == atISA) Dts->SetValue(0);
  RefreshOffDesignCond();
  RefreshDesignCond();
  // A table with a single data row follows the off-design page, which is why this comes after the
  // refresh. While the table's own page is open the row is left alone, as the user may be editing
  // it.
  if (PageControl->ActivePage() != TransTSheet &&
      TransGrid->RowCount() - TransGrid->FixedRows() == 1)
    SetTransRowData(1, OffDesignAmbConditions, AtmosModelType);
  EnsureBreakColumn();
  SetTransTabState();
}

bool TFormFlyCon::Apply() {
  RefreshOffDesignCond();
  RefreshDesignCond();
  if (PageControl->ActivePage() != TransTSheet &&
      TransGrid->RowCount() - TransGrid->FixedRows() == 1)
    SetTransRowData(1, OffDesignAmbConditions, AtmosModelType);
  // Changed units are shown first and then put to the model. On cancel FUnitsOnShow keeps its old
  // value, so the next Apply asks again.
  if (UnitsCBoxFld->ItemIndex() != FUnitsOnShow) {
    SetUnits();
    if (IFlyConModel* m = Model(); m && m->ModelUnitsChangedAction(IDstr()) == mrCancel)
      return false;
    FUnitsOnShow = UnitsCBoxFld->ItemIndex();
  }
  return true;
}

bool TFormFlyCon::ControlActive(TControl* AControl) {
  return TabSheetVisible(AControl);
}

bool TFormFlyCon::ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) {
  IFlyConModel* m = Model();
  // The series page is judged by the case type alone; for the other controls the Tag and the
  // settings for cases and configurations decide.
  if (AControl == TransTSheet) {
    const TCaseType t = m ? m->GetCaseType() : ctpNone;
    return t == ctpStStSeries || t == ctpTransient;
  }
  // Without a model the rules are applied as for a plain design-point form, with all the case
  // settings off.
  if (!m)
    return InputControlActiveByTag(AControl, IncludeTag0, ControlActive(AControl), false, false,
                                   false, false, stDP);
  return InputControlActiveByTag(AControl, IncludeTag0, ControlActive(AControl), m->IsCase(),
                                 m->CaseInputinConfigs(), m->ODInputinDPcases(),
                                 m->DPInputinODPcases(), m->SimulationType());
}

// Walks down from the tab sheets and sets each control from its own rule and the state of its
// parent, so a closed page closes all that lies in it.
void TFormFlyCon::EnableDisableControlsbyCaseTypeandCfg() {
  // A child container is enabled only when its parent is; the output page
  // is always open.
  std::function<void(TWinControl*, bool)> walk = [&](TWinControl* Parent, bool ParentEnabled) {
    for (int32_t i = 0; i < Parent->ControlCount(); ++i) {
      TControl* c = Parent->Controls(i);
      if (c == OutpOptTSheet) continue;
      const bool enabled = ParentEnabled && ControlActiveForCfgAndCase(c, true);
      c->SetEnabled(enabled);
      if (auto* w = dynamic_cast<TWinControl*>(c)) walk(w, enabled);
    }
  };
  for (int32_t i = 0; i < PageControl->PageCount(); ++i) {
    TTabSheet* sheet = PageControl->Pages(i);
    if (sheet == OutpOptTSheet) continue;
    const bool enabled = ControlActiveForCfgAndCase(sheet, true);
    sheet->SetEnabled(enabled);
    walk(sheet, enabled);
  }
  // Comes after the loop, which has just set the sheet's enabled state. SetTransTabState can hide
  // the tab again for a case control, so the callers run InitializeControlStates after this
  // method.
  TransTSheet->SetTabVisible(TransTSheet->Enabled());
}

int32_t TFormFlyCon::GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames) {
  // The order matters: this call opens and closes the groups, and InitializeControlStates then
  // sets the fields only of groups that are open. The loop below picks its fields by the result.
  EnableDisableControlsbyCaseTypeandCfg();
  InitializeControlStates();
  IFlyConModel* m = Model();
  const bool isCase = m && m->IsCase();
  const bool caseInCfg = m && m->CaseInputinConfigs();
  const TSimulationType sim = m ? m->SimulationType() : stDP;
  AStringList->SetSorted(true);
  for (int32_t i = 0; i < ComponentCount(); ++i) {
    auto* f = dynamic_cast<TNumFld*>(Components(i));
    if (!f || f->ReadOnly() || !NumFldEnabledInPage(f, PageControl)) continue;
    if (!InputControlActiveByTag(f, false, ControlActive(f), isCase, caseInCfg, false, false, sim))
      continue;
    AStringList->AddObject(EditLabelsInsteadOfNames ? f->GetIDstring() : f->Name(), f);
  }
  // The list is not emptied at the start, so the count includes entries the caller had already put
  // in.
  return AStringList->Count();
}

void TFormFlyCon::WarnIfEnvelopeScheduled(bool SpeedTypeChanged) {
  IFlyConModel* m = Model();
  // Stays silent while the table sets the type, while the dialog is not on show, since loading and
  // resetting change the choices too, and when no scheduler is present.
  if (FReadingTable || !Visible() || !m || !m->HasEnvelopeScheduler()) return;
  const std::string what = SpeedTypeChanged ? "Atmosphere model speed type" : "Atmosphere model";
  MessageDlg(what + " changed while controlled by Operating Envelope Scheduler.\r\n"
                    "Note that this disables, enables or changes the series parameter(s) in the "
                    "scheduler.\r\nInspect and update Operating Envelope Scheduler.",
             mtWarning, {mbOK}, 0);
}

void TFormFlyCon::ResetToDefaultColor() {
  ZOLcomponentColor = DefaultFlyConColor;
  ColorBox->SetColorValue(ZOLcomponentColor);
}

void TFormFlyCon::BuildButtonsAndMenus() {
  using zolctl::AddButton;
  using zolctl::AddMenuItem;
  ApplyBtn = AddButton(this, BottomButtonsPanel, "ApplyBtn", "Apply", 460, 9, 93,
                       [this](TObject*) { Apply(); });
  // Finds the panel by the name given in Inputs, so this method can run only after the declared
  // inputs have been built.
  auto* top = static_cast<TWinControl*>(FindComponent("TopPanel"));
  RevertToParentBtn =
      AddButton(this, top, "RevertToParentBtn", "Revert to parent case/configuration", 316, 4, 210,
                [this](TObject*) { RevertToParentBtnClick(); });
  CopyToParentBtn = AddButton(this, top, "CopyToParentBtn", "Copy to parent case/configuration",
                              316, 31, 210, [this](TObject*) { CopyToParentBtnClick(); });
  ColorPopupMenu = new TPopupMenu(this);
  ColorPopupMenu->SetName("ColorPopupMenu");
  AddMenuItem(this, ColorPopupMenu->Items(), "ResetToDefaultColorItem", "Reset to Default Color",
              [this](TObject*) { ResetToDefaultColor(); });
  ColorBox = zolctl::Make<TZOLColorBox>(this, top, "ColorBox");
  ColorBox->SetBounds(534, 8, 90, 21);
  ColorBox->SetColorValue(ZOLcomponentColor);
  ColorBox->SetPopupMenu(ColorPopupMenu);
  ColorBox->OnColorChanged = [this](TObject*) { ZOLcomponentColor = ColorBox->ColorValue(); };
  ResetToDesignBtn =
      AddButton(this, OffDesignTSheet, "ResetToDesignBtn", "Reset to Design conditions", 316, 8,
                180, [this](TObject*) { ResetToDesign(); });

  // The table's row operations on its menu.
  TransGridPopupMenu = new TPopupMenu(this);
  TransGridPopupMenu->SetName("TransGridPopupMenu");
  TMenuItem* root = TransGridPopupMenu->Items();
  // A local copy of the pointer, because the handlers below capture it by value and need nothing
  // else of the form.
  TTimeSeriesGrid* g = TransGrid;
  AddMenuItem(this, root, "EditItem", "&Edit", [this](TObject*) { EditTransRow(); });
  AddMenuItem(this, root, "EditTimeItem", "Edit &Point/Time",
              [g](TObject*) { g->TimeEditDialog(g->Row()); });
  AddMenuItem(this, root, "InsertItem", "&Insert", [g](TObject*) { g->InsertRow(g->Row()); });
  // The row count is one past the last row, so inserting there appends.
  AddMenuItem(this, root, "AddItem", "&Add", [g](TObject*) { g->InsertRow(g->RowCount()); });
  AddMenuItem(this, root, "DeleteItem", "&Delete", [g](TObject*) { g->DeleteARow(g->Row()); });
  AddMenuItem(this, root, "PasteItem", "&Paste from  clipboard",
              [g](TObject*) { g->PasteFromClipboard(); });
  AddMenuItem(this, root, "CopyItem", "&Copy to clipboard",
              [g](TObject*) { g->CopyToClipboard(); });
  ToggleBrkItem =
      AddMenuItem(this, root, "ToggleBrkItem", "&Toggle Brk", [this](TObject*) { ToggleBreak(); });
  AddMenuItem(this, root, "EnableAllItem", "&Enable All", [this](TObject*) { EnableAllBreaks(); });
  AddMenuItem(this, root, "DisableAllItem", "&Disable All",
              [this](TObject*) { DisableAllBreaks(); });
  AddMenuItem(this, root, "InvertAllItem", "&Invert All", [this](TObject*) { InvertAllBreaks(); });
  TransGridPopupMenu->OnPopup = [this](TObject*) {
    // The tick is set at the moment the menu opens, because the selected row may have changed
    // since the last time. A selection outside the data rows shows no tick.
    const int32_t r = TransGrid->Row();
    ToggleBrkItem->SetChecked(r >= TransGrid->FixedRows() && r < TransGrid->RowCount() &&
                              BreakActive(r));
  };
  TransGrid->SetPopupMenu(TransGridPopupMenu);
}

// The navigator's glyphs are drawn with the graphics library: it is made when
// the dialog is first shown, so that a run that never shows it (every host
// run) does not load that library.
void TFormFlyCon::MakeTransGridNavigator() {
  // FormShow calls this each time the dialog opens; the navigator is made only at the first.
  if (TransGridNavigator) return;
  TransGridNavigator = new TNumGridNavigator(this);
  TransGridNavigator->SetName("TransGridNavigator");
  // Headless answer No, which keeps the table.
  TransGridNavigator->ClearDefaultButton = mbNo;
  TransGridNavigator->SetParent(TransTSheet);
  TransGridNavigator->SetBounds(8, 333, 264, 25);
  TransGridNavigator->SetNumGrid(TransGrid);
}

void TFormFlyCon::RevertToParentBtnClick() {
  if (IFlyConModel* m = Model()) m->RevertOptionsSetToParent(this);
}

void TFormFlyCon::CopyToParentBtnClick() {
  if (IFlyConModel* m = Model()) m->CopyOptionsSetToParent(this);
}

// ---- case-type checks ------------------------------------------------------------------------

void TFormFlyCon::CaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) {
  IFlyConModel* m = Model();
  // Nothing is asked once the change has been aborted elsewhere. The question can set
  // AbortCaseChange itself, by which the caller learns that the case type must stay. The control
  // states are brought up to date in either event.
  if (!AbortCaseChange && m && m->DeleteUnusedTransientInputs() && !SeriesTransientInputUsed())
    m->DeleteUnusedTransGridInput(
        TransGrid, TransEnable, AlwaysEnforceXMLchanged, IDstr(),
        "upon changing to a non-OD series Case type or adding a case control", "Delete now?",
        AbortCaseChange);
  InitializeControlStates();
}

void TFormFlyCon::CaseTypeCheck() {
  IFlyConModel* m = Model();
  // The answer is dropped here: this check can delete the unused table but cannot stop its caller.
  bool aborted = false;
  if (m && m->DeleteUnusedTransientInputs() && !SeriesTransientInputUsed())
    m->DeleteUnusedTransGridInput(
        TransGrid, TransEnable, false, IDstr(),
        "upon changing to a non-OD series Case type or adding a case control", "Delete now?",
        aborted);
}

// False means that the user cancelled the question about the unused table, and the save must then
// not go on.
bool TFormFlyCon::BeforeWriteToXmlCheck() {
  IFlyConModel* m = Model();
  bool aborted = false;
  if (m && m->DeleteUnusedTransientInputs() && !SeriesTransientInputUsed())
    m->DeleteUnusedTransGridInput(TransGrid, TransEnable, false, IDstr(), "upon saving the Case",
                                  "Ok to Delete; Cancel will abort.", aborted);
  return !aborted;
}

void TFormFlyCon::TransTSheetShow() {
  IFlyConModel* m = Model();
  bool aborted = false;
  if (m && m->DeleteUnusedTransientInputs() && !SeriesTransientInputUsed())
    m->DeleteUnusedTransGridInput(TransGrid, TransEnable, false, IDstr(), "", "Delete now?",
                                  aborted);
}

// ---- showing and closing ---------------------------------------------------------------------

void TFormFlyCon::FormShow(TObject* Sender) {
  MakeTransGridNavigator();
  // Settles which groups the case leaves open before InitializeControlStates sets the single
  // fields, because those of a closed group are passed over there.
  EnableDisableControlsbyCaseTypeandCfg();
  TZOLFieldForm::FormShow(Sender);
  // Kept for FormClose, which puts this colour back when the dialog is cancelled.
  OutputColorOnShow = ZOLcomponentColor;
  ColorBox->SetColorValue(ZOLcomponentColor);
  // The colour is a configuration's: a case shows it without its chooser.
  IFlyConModel* m = Model();
  ColorBox->ShowButtons = !m || m->IsConfig();
  // Apply compares with this choice, so the model hears of the units only when they differ from
  // those at opening.
  FUnitsOnShow = UnitsCBoxFld->ItemIndex();
  InitializeControlStates();
  RefreshOffDesignCond();
  RefreshDesignCond();
  SetUnits();
}

void TFormFlyCon::FormActivate() {
  EnablePageFields(DesignPage());
  EnablePageFields(OffDesignPage());
  // Column 0 holds the time and row 0 the titles, so the selection starts at the first condition
  // of the first point.
  TransGrid->SetCol(1);
  TransGrid->SetRow(1);
}

void TFormFlyCon::OKbtnClick(TObject* Sender) {
  // The base goes first and may refuse the OK itself. Only when it has accepted is the table's
  // altitude checked, and mrNone then keeps the dialog open for a correction.
  TZOLFieldForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return;
  if (!CheckTransGrid()) SetModalResult(mrNone);
}

void TFormFlyCon::FormClose(TObject* Sender, TCloseAction& Action) {
  TZOLFieldForm::FormClose(Sender, Action);
  // The colour is a plain member that the colour box changes at once, so a cancel has to put back
  // the one kept at opening. The units are then shown anew from the choice that is left.
  if (ModalResult() == mrCancel) {
    ZOLcomponentColor = OutputColorOnShow;
    SetUnits();
  }
}

// ---- persistence -------------------------------------------------------------------------------

void TFormFlyCon::CustomWriteToXML(TXmlNode Node) {
  TZOLFieldForm::CustomWriteToXML(Node);
  // Only a configuration stores the colour; a case never does.
  if (IFlyConModel* m = Model(); m && m->IsConfig())
    Node.WriteString("ZOLcomponentColor", IntToStr(ZOLcomponentColor));
}

void TFormFlyCon::CustomReadFromXML(TXmlNode Node) {
  TZOLFieldForm::CustomReadFromXML(Node);
  // The standard atmosphere sets the temperature deviation to 0: a stored
  // one is dropped. The node that stores it says so as it is read, a
  // warning of our own (the run used to print dTs 0 with nothing said).
  const std::pair<TRadioGrpFld*, TNumFld*> pages[] = {{AtmosModelTypedes, dTsdes},
                                                      {AtmosModelType, Dts}};
  for (const auto& [model, dTs] : pages) {
    const double stored = static_cast<double>(dTs->Value());
    // Passes over pages with another model and deviations no larger than a rounding remainder; a
    // NaN fails the comparison and is passed over too.
    if (model->ItemIndex() != atISA || !(std::fabs(stored) > 1e-14)) continue;
    // The warning is given only if this node stores the field itself. A number already in the
    // field before this read is not blamed on the node.
    bool inNode = false;
    for (const TXmlNode& el : Node.ChildrenByName("INumFld"))
      inNode = inNode || SameText(el.AttributeByName("ID", ""), dTs->Name());
    if (!inNode) continue;
    MessageDlg(Format("The temperature deviation %s K stored in the field %s of %s is not used: "
                      "the ISA atmosphere has none (ISA+ takes it)",
                      {FloatToStr(stored), dTs->Name(), IDstr()}),
               mtWarning, TMsgDlgButtons{mbOK}, 0);
  }
  for (const TXmlNode& child : Node.Children())
    if (SameText(child.Name(), "ZOLcomponentColor")) {
      int64_t color = 0;
      // A text that is no whole number leaves the colour as it was.
      if (TryStrToInt64(Trim(child.Value()), color)) ZOLcomponentColor = static_cast<TColor>(color);
    }
}

void TFormFlyCon::WriteToCfgNode(TXmlNode CfgNode) {
  // An element that is already there is written again, so saving repeatedly does not add a second
  // one; a new one is made only when none is found.
  TXmlNode node;
  for (const TXmlNode& child : CfgNode.Children())
    if (SameText(child.Name(), AmbConditionsElementName)) node = child;
  if (!node) node = CfgNode.NodeNew(AmbConditionsElementName);
  WriteToXML(node);
}

bool TFormFlyCon::ReadFromCfgNode(TXmlNode CfgNode, bool Warn) {
  for (const TXmlNode& child : CfgNode.Children())
    if (SameText(child.Name(), AmbConditionsElementName)) return ReadFromXML(child, Warn);
  // No element for these conditions was found. Nothing has been read and the fields keep their
  // values, so the caller decides what that means.
  return false;
}
