// The custom-composition inlet (see CustomCompositionInlet.h).
#include "source/components/CustomCompositionInlet.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/CompositionGrid.h"
#include "source/gas/GasProps.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TCustomCompositionInlet, TInlet)

namespace {

// Help contexts returned by CompositionFault: the first for a wrong total, the second for a
// species that is not allowed.
constexpr int32_t HelpTotal = 85503;
constexpr int32_t HelpSpecies = 85504;

// A percent sum typed as exact decimals (0.173 + 21.112 + 0.523 + 78.192)
// lands within a few 1e-14 of 100 in floating point; a real shortfall of a
// typed digit is far above this tolerance.
constexpr double TotalTolerance = 1e-9;

// A composition grid on the tab sheet Tab: species names in column 0,
// percentages in column 1.
TNumGrid* MakeCompositionGrid(TFieldForm& F, TTabSheet* Tab, const char* Name) {
  auto* g = zolctl::Make<TNumGrid>(&F, Tab, Name);
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(2);
  // One row more than there are species, for the titles. Species therefore sit in rows 1 to
  // GasSpecieCount, which the loops over the grids rely on.
  g->SetRowCount(GasSpecieCount + 1);
  g->Columns()->Items(0)->Title()->SetCaption("Component");
  g->Columns()->Items(0)->SetStringCol(true);
  g->Columns()->Items(1)->Title()->SetCaption("[ % ]");
  g->Columns()->Items(1)->SetParType(ptConcM);
  g->EndUpdate();
  g->ResetTitles();
  return g;
}

// An unchecked cast for the Make functions below, which get the generic form; valid because this
// input table belongs to this class.
TCustomCompositionInlet& Of(TFieldForm& F) {
  return static_cast<TCustomCompositionInlet&>(F);
}

// Adds up the percentages as they stand, whether they are mass or volume, and leaves out the title
// row.
double PlainTotal(TNumGrid* Grid) {
  double sum = 0;
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    sum += static_cast<double>(Grid->DValues(1, r));
  return sum;
}

} // namespace

// ---- declared inputs ------------------------------------------------------------------------

const TInputDecl TCustomCompositionInlet::Inputs[] = {
    {ZOL_INPUT(TCustomCompositionInlet, DesCompTSheet), .Label = "Design Composition",
     .Parent = "PageControl1"},
    {.ID = "DesCompGrid",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           // The grid is placed on its tab sheet, so the tab sheet has to be listed before it in
           // this table. The same goes for CompGrid and CompTSheet.
           Of(f).DesCompGrid = MakeCompositionGrid(f, Of(f).DesCompTSheet, "DesCompGrid");
         }},
    {ZOL_INPUT(TCustomCompositionInlet, DesSpecTypeRGroup), .Label = "Composition", .Tag = 11,
     .Parent = "DesCompTSheet", .Items = "Mass %\nVol %"},
    {ZOL_INPUT(TCustomCompositionInlet, DesFClab), .Label = "100", .Parent = "DesCompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, DesAutoAdjustLabel),
     .Label = "(Last component automatically adjusted)", .Parent = "DesCompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, DesTotalCheckBtn), .Label = "Total Check",
     .Parent = "DesCompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, CompTSheet), .Label = "Composition",
     .Parent = "PageControl1"},
    {.ID = "CompGrid",
     .Kind = ikCustom,
     .Make =
         [](TFieldForm& f) {
           Of(f).CompGrid = MakeCompositionGrid(f, Of(f).CompTSheet, "CompGrid");
         }},
    {ZOL_INPUT(TCustomCompositionInlet, SpecTypeRGroup), .Label = "Composition", .Tag = 22,
     .Parent = "CompTSheet", .Items = "Mass %\nVol %"},
    {ZOL_INPUT(TCustomCompositionInlet, FClab), .Label = "100", .Parent = "CompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, AutoAdjustLabel),
     .Label = "(Last component automatically adjusted)", .Parent = "CompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, TotalCheckBtn), .Label = "Total Check",
     .Parent = "CompTSheet"},
    {ZOL_INPUT(TCustomCompositionInlet, CopyDesignBtn), .Label = "Copy Design",
     .Hint = "Copy design composition", .Parent = "CompTSheet"},
};
ZOL_DECLARED_INPUTS_OF(TCustomCompositionInlet)

// ---- construction ----------------------------------------------------------------------------

TCustomCompositionInlet::TCustomCompositionInlet(TComponent* AOwner) : TInlet(AOwner) {
  SetName("CustomCompositionInlet");
  SetCaption("Custom gas composition Inlet ");
  SetHelpContext(103000);
  CompName->SetText("Custom gas comp. inlet");
  // Has to precede the tab objects, which take the grid and control pointers that this call fills
  // in.
  BuildInputs(DeclaredInputs());
  // The limit of 100 carries the same slack as the check in CompositionFault, so rounding in a
  // typed sum does not count as an excess.
  const TCompositionTab::TLook look{clWindowText, 100 + TotalTolerance, -1e-15};
  FDesTab = TCompositionTab({DesCompGrid, DesSpecTypeRGroup, DesFClab, DesTotalCheckBtn}, look);
  FODTab = TCompositionTab({CompGrid, SpecTypeRGroup, FClab, TotalCheckBtn}, look);
  // Connected only after the assignments, so that it is the member objects that are connected and
  // not the temporaries they were made from.
  FDesTab.Connect();
  FODTab.Connect();
  // The hint about the last component being adjusted is hidden while that last row is itself
  // selected. The grid pointer is captured by value, since the loop variable is gone by the time a
  // cell is selected.
  for (TNumGrid* g : {DesCompGrid, CompGrid})
    g->OnSelectCell = [this, g](TObject*, int32_t, int32_t ARow, bool&) {
      (g == DesCompGrid ? DesAutoAdjustLabel : AutoAdjustLabel)
          ->SetVisible(ARow != g->RowCount() - 1);
    };
  CopyDesignBtn->OnClick = [this](TObject*) { CopyDesign(); };
}

void TCustomCompositionInlet::FormCreate(TObject* Sender) {
  TInlet::FormCreate(Sender);
  // Both grids start as standard dry air.
  for (TNumGrid* g : {DesCompGrid, CompGrid}) {
    SpecifyGasNamesInGrid(g);
    // Rows count from 1 and the air table from 0, hence r - 1. Fractions become percentages: 0.25
    // would be shown as 25.
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      g->SetDValues(1, r, StdAirComposition[r - 1] * 100);
  }
  // The cells were filled by code, so each tab is notified once after its grid is complete.
  FDesTab.CellChanged(1);
  FODTab.CellChanged(1);
}

void TCustomCompositionInlet::FormShow(TObject* Sender) {
  TInlet::FormShow(Sender);
  FDesTab.Refresh();
  FODTab.Refresh();
}

// ---- the grids ------------------------------------------------------------------------------

void TCustomCompositionInlet::CopyDesign() {
  FODTab.CopyFrom(FDesTab);
}

std::string TCustomCompositionInlet::CompositionFault(TNumGrid* Grid, TRadioGrpFld* SpecType,
                                                      int32_t& HelpCtx) {
  // The help context is set ahead of each group of tests, so it fits whichever text is returned.
  // It means something only when the text is not empty.
  HelpCtx = HelpTotal;
  // A sum of 99.9 is refused, while 100.00000000000003 passes. The negated comparison also refuses
  // a NaN.
  if (!(std::fabs(PlainTotal(Grid) - 100) <= TotalTolerance)) return "Total not 100%";
  HelpCtx = HelpSpecies;
  // Item 1 is "Vol %" in the radio group. Species constants count from 0 and row 0 holds the
  // titles, so the row is 1 plus the constant.
  if (SpecType->ItemIndex() == 1 && static_cast<double>(Grid->DValues(1, 1 + gtH2Ol)) > 1e-15)
    return "Liquid water content must be zero for volume % specification";
  // Refused for mass and volume percentages alike, unlike the liquid water test above.
  if (static_cast<double>(Grid->DValues(1, 1 + gtCxHyOz)) > 1e-15)
    return "CxHyOz must be zero for " + IDstr() + " gas composition specification";
  return "";
}

// ---- the entry state ------------------------------------------------------------------------

const TGasComposition& TCustomCompositionInlet::GridComposition(TNumGrid* Grid,
                                                                TRadioGrpFld* SpecType,
                                                                TCompositionCache& Cache) {
  // The column is read on each call, but the conversion is repeated only when a percentage or the
  // mass/volume choice has changed. The result refers into the cache, so it holds only until the
  // next call with the same cache.
  const std::vector<double>& pct = Cache.Column.Read(Grid, 1, GasSpecieCount);
  const int32_t spec = SpecType->ItemIndex();
  if (Cache.Valid && spec == Cache.SpecType && pct == Cache.Percent) return Cache.Composition;
  Cache.Percent = pct;
  Cache.SpecType = spec;
  TGasComposition c{};
  // Bounded by both sizes; species without a percentage stay 0.
  for (size_t i = 0; i < c.size() && i < pct.size(); ++i)
    c[i] = pct[i] / 100;
  // Volume percentages are treated as mole fractions and converted, so callers get mass fractions
  // whichever unit was typed.
  if (spec == 1)
    MoleToMassFractions(c, Cache.Composition, 1.0);
  else
    Cache.Composition = c;
  Cache.Valid = true;
  return Cache.Composition;
}

void TCustomCompositionInlet::GetInputConditionsFromLinkedComponents(TCalcMode Mode) {
  // The base goes first because In1.Tt, used below, has to be in place; the composition and what
  // depends on it are then replaced.
  TInlet::GetInputConditionsFromLinkedComponents(Mode);
  const bool design = Mode == cmDesign;
  if (design && AutoResetToDesign()) {
    // Only cells whose text differs are written, so a grid that already matches the design is not
    // touched.
    for (int32_t r = 1; r <= GasSpecieCount; ++r)
      if (CompGrid->Cells(1, r) != DesCompGrid->Cells(1, r))
        CompGrid->SetCells(1, r, DesCompGrid->Cells(1, r));
  }
  // Design and off-design each have their own grid and cache, so switching between the two modes
  // does not force a new conversion.
  In1.Composition = design ? GridComposition(DesCompGrid, DesSpecTypeRGroup, FDesCache)
                           : GridComposition(CompGrid, SpecTypeRGroup, FODCache);
  // A composition that never passed the dialog (read from a project, set by
  // a host) must not reach the gas model unless it sums to 1.
  FCompositionOK = CheckComposition(In1.Composition, IDstr());
  // Enthalpy and specific heat depend on the composition, so they are computed again after it is
  // set, and the correction factors come after them.
  In1.H = GetH(In1.Composition, In1.Tt);
  In1.FARat = 0;
  In1.Cp = GetCp(In1.Composition, In1.Tt);
  SetCorrectionFactors(In1, RealGasCorrection());
}

bool TCustomCompositionInlet::Calc(TCalcMode Mode) {
  // This method cannot return a failure from the input step, which returns nothing, until here.
  // The base calculation still runs in full, and a bad composition then fails the pass.
  const bool ok = TInlet::Calc(Mode);
  return ok && FCompositionOK;
}

// ---- checks ---------------------------------------------------------------------------------

bool TCustomCompositionInlet::CheckComponent(TCalcMode Mode) {
  if (!TInlet::CheckComponent(Mode)) return false;
  // Both grids are checked whatever the mode, and the first fault ends the check with a message
  // naming this component.
  for (auto [g, spec] :
       {std::pair{DesCompGrid, DesSpecTypeRGroup}, std::pair{CompGrid, SpecTypeRGroup}}) {
    int32_t help = 0;
    const std::string fault = CompositionFault(g, spec, help);
    if (!fault.empty()) {
      CompMessageDlg(fault + " (" + IDstr() + ")", mtError, TMsgDlgButtons{mbOK, mbHelp}, help);
      return false;
    }
  }
  return true;
}

void TCustomCompositionInlet::OKbtnClick(TObject* Sender) {
  TInlet::OKbtnClick(Sender);
  // The base has already refused to close the dialog, so no second message is added.
  if (ModalResult() == mrNone) return;
  for (auto [g, spec, tab] : {std::tuple{DesCompGrid, DesSpecTypeRGroup, DesCompTSheet},
                              std::tuple{CompGrid, SpecTypeRGroup, CompTSheet}}) {
    // A fault on a hidden tab is passed over here, as the user could not reach the grid to correct
    // it; CheckComponent still covers both grids.
    if (!tab->TabVisible()) continue;
    int32_t help = 0;
    const std::string fault = CompositionFault(g, spec, help);
    if (fault.empty()) continue;
    MessageDlg(fault, mtError, TMsgDlgButtons{mbOK, mbHelp}, help);
    // The tab is brought to the front before its grid is asked for focus. Setting the result to
    // mrNone afterwards keeps the dialog open for the correction.
    PageControl1->SetActivePage(tab);
    if (g->CanFocus()) g->SetFocus();
    SetModalResult(mrNone);
    return;
  }
}
