/*
 * Blends two user-composed fuels into one and writes the result into the linked combustor's fuel
 * fields. The constructor builds four fuel pages from one template, a design pair and an
 * off-design pair, and wires their handlers, which keep the two pages of a pair on the same mass
 * or volume basis. A calculation pass reduces the inputs to a total flow Wf and a share X of fuel
 * A, taken either directly or from two flows, and then MixInto turns a pair of pages into a
 * composition and a temperature. Wf and X stay in the form after the pass, and the outputs are
 * derived from them. The option handlers relabel the shared input fields, so a field's meaning
 * depends on the selected option.
 */
#include "source/controls/FuelMixerForm.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "source/framework/CompositionGrid.h"
#include "source/framework/ZOLcomp.h"
#include "source/gas/GasProps.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TFuelMixerForm, TFuelCtrlForm)

namespace {

// Used both as a fuel type and as a combo-box index, so the entry for user fuels must stand at
// position ftUserSpec in FuelTypeData.
constexpr int32_t UserFuelItem = ftUserSpec;
constexpr int32_t SpeciesRows = GasSpecieCount; // rows 1..19 of a composition grid
const std::string Rule(80, '-');

// The stored names of a page's fields that do not follow the page's infix
// as the others do.
struct TPageNames {
  // Middle part of the names that Name() composes, such as "LHV" + "DesFuelA".
  const char* Infix;
  const char* Caption;
  const char* T;
  const char* TrefHvCp;
  const char* HCrat;
  const char* OCrat;
  const char* CpFuelRef;
  // 11 on the design pages and 22 on the off-design pages.
  int32_t Tag;
};
// Indexed by the template argument P of TMixPage, so the order must stay that of TMixPage::Page:
// design A, design B, A, B. The upper and lower case of the names differs from row to row; as
// these are stored names, do not even them out.
constexpr TPageNames PageNames[4] = {
    {"DesFuelA", "Design Fuel A", "TFuelADes", "TrefHvCpDesFuelA", "HCratDesFuelA", "OCratDesFuelA",
     "CpFuelRefDesFuelA", 11},
    {"DesFuelB", "Design Fuel B", "TFuelBDes", "TRefHvCpDesFuelB", "HCRatDesFuelB", "OCRatDesFuelB",
     "CpFuelRefDesFuelB", 11},
    {"FuelA", "Fuel A", "TFuelA", "TrefHvCpFuelA", "HCratFuelA", "OCratFuelA", "CpFuelrefFuelA",
     22},
    {"FuelB", "Fuel B", "TFuelB", "TrefHvCpFuelB", "HCratFuelB", "OCratFuelB", "CpfuelrefFuelB",
     22},
};

using TPage = TFuelMixerForm::TMixFuelPage;

// The declared fields of page P, built once with their stored names.
template <int P> struct TMixPage {
  // The page is chosen at compile time, which lets one set of declarations and builders serve the
  // four pages.
  static constexpr TPage TFuelMixerForm::*Page = P == 0   ? &TFuelMixerForm::DesFuelA
                                                 : P == 1 ? &TFuelMixerForm::DesFuelB
                                                 : P == 2 ? &TFuelMixerForm::FuelA
                                                          : &TFuelMixerForm::FuelB;
  // Reaches a field through two member pointers, form to page and page to field, as the fields lie
  // in a nested struct and not in the form itself.
  template <auto Fld> static constexpr TInputSlot Slot() { return NestedSlot<Page, Fld>(); }
  // The cast is unchecked: f must be a TFuelMixerForm.
  static TPage& Of(TFieldForm& f) { return static_cast<TFuelMixerForm&>(f).*Page; }
  static std::string Name(const char* Prefix, const char* Suffix = "") {
    return std::string(Prefix) + PageNames[P].Infix + Suffix;
  }
  // Static because Decls() keeps the c_str() pointer of this name in its table.
  static const std::string& Tab() {
    static const std::string s = Name("", "TabSheet");
    return s;
  }
  // Finds the page's tab by name, so the tab must have been built before; gives null when there is
  // no such component.
  static TWinControl* TabOf(TFieldForm& f) {
    return dynamic_cast<TWinControl*>(f.FindComponent(Tab()));
  }
  // Builds the table on the first call. Each P instantiates its own function and so has its own
  // statics, and the four tables do not share names.
  static const TInputDecls& Decls() {
    // These strings must be static: the rows below store bare pointers into them, which would
    // dangle once the function returned.
    static const std::string lhv = Name("LHV"), cx = Name("CxHyOzx"), cy = Name("CxHyOzy"),
                             cz = Name("CxHyOzz"), hf = Name("HformCxHyOz"),
                             cp = Name("CpavgCxHyOz"), spec = Name("", "SpecTypeRGroup"),
                             total = Name("", "TotalLabel"), check = Name("", "TotalCheckBtn");
    const TPageNames& n = PageNames[P];
    const char* tab = Tab().c_str();
    // The tab row stands first because the later rows name it as their parent and the two custom
    // builders look it up with FindComponent.
    static const TInputDecl rows[] = {
        {.ID = tab, .Kind = ikTab, .Label = n.Caption, .Parent = "PageControl1"},
        {.ID = "", .Kind = ikCustom, .Make = MakeCBox},
        {.ID = "", .Kind = ikCustom, .Make = MakeGrid},
        {.ID = spec.c_str(),
         .Slot = Slot<&TPage::SpecTypeRGroup>(),
         .Label = "Composition",
         .Tag = n.Tag,
         .Parent = tab,
         .Items = "Mass %\nVol %",
         .Bounds = {200, 8, 120, 50}},
        {.ID = n.T,
         .Slot = Slot<&TPage::Tfuel>(),
         .Label = "Fuel\r\ntemperature",
         .ParType = ptTemp,
         .Default = 288.15,
         .Min = 200,
         .Max = 6000,
         .Decimals = 2,
         .Tag = n.Tag,
         .Parent = tab,
         .Bounds = {200, 70, 100, 21}},
        {.ID = n.TrefHvCp,
         .Slot = Slot<&TPage::TrefHvCp>(),
         .Label = "Tref",
         .ParType = ptTemp,
         .Default = 298.15,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {200, 100, 100, 21}},
        {.ID = lhv.c_str(),
         .Slot = Slot<&TPage::LHV>(),
         .Label = "LHV",
         .ParType = ptH,
         .Default = 43031000,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {200, 130, 100, 21}},
        {.ID = n.HCrat,
         .Slot = Slot<&TPage::HCrat>(),
         .Label = "H/C",
         .ParType = ptRatio,
         .Default = 1.9167,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {200, 160, 100, 21}},
        {.ID = n.OCrat,
         .Slot = Slot<&TPage::OCrat>(),
         .Label = "O/C",
         .ParType = ptRatio,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {200, 190, 100, 21}},
        {.ID = n.CpFuelRef,
         .Slot = Slot<&TPage::CpFuelRef>(),
         .Label = "Cp fuel",
         .ParType = ptCpS,
         .Default = 2093,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {200, 220, 100, 21}},
        {.ID = cx.c_str(),
         .Slot = Slot<&TPage::CxHyOzx>(),
         .Label = "x",
         .ParType = ptCount,
         .Default = 1,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {340, 100, 60, 21}},
        {.ID = cy.c_str(),
         .Slot = Slot<&TPage::CxHyOzy>(),
         .Label = "y",
         .ParType = ptCount,
         .Default = 1,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {340, 130, 60, 21}},
        {.ID = cz.c_str(),
         .Slot = Slot<&TPage::CxHyOzz>(),
         .Label = "z",
         .ParType = ptCount,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {340, 160, 60, 21}},
        {.ID = hf.c_str(),
         .Slot = Slot<&TPage::HformCxHyOz>(),
         .Label = "H formation",
         .ParType = ptNone,
         .Min = -1.7e308,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {340, 190, 100, 21}},
        {.ID = cp.c_str(),
         .Slot = Slot<&TPage::CpavgCxHyOz>(),
         .Label = "Cp avg",
         .ParType = ptCpS,
         .Tag = n.Tag,
         .Parent = tab,
         .Hidden = true,
         .Bounds = {340, 220, 100, 21}},
        {.ID = total.c_str(),
         .Slot = Slot<&TPage::TotalLabel>(),
         .Label = "100.000",
         .Parent = tab,
         .Bounds = {8, 420, 100, 17}},
        {.ID = check.c_str(),
         .Slot = Slot<&TPage::TotalCheckBtn>(),
         .Label = "Total Check",
         .Parent = tab,
         .Bounds = {110, 416, 90, 25}},
    };
    static const TInputDecls d{rows, std::size(rows)};
    return d;
  }
  static void MakeCBox(TFieldForm& f) {
    static const std::string name = Name("", "CBox");
    auto* c = zolctl::Make<TComboBoxFld>(&f, TabOf(f), name.c_str());
    c->SetTag(PageNames[P].Tag);
    // The items follow the order of FuelTypeData, so that an item index can be compared with a
    // fuel type.
    for (const TFuelTypeData& d : FuelTypeData)
      c->Items()->Add(d.Name);
    c->SetItemIndex(UserFuelItem);
    Of(f).CBox = c;
  }
  static void MakeGrid(TFieldForm& f) {
    static const std::string name = Name("", "CompGrid");
    auto* g = zolctl::Make<TNumGrid>(&f, TabOf(f), name.c_str());
    g->BeginUpdate();
    g->SetFixedCols(0);
    g->SetColCount(2);
    g->Columns()->Items(0)->Title()->SetCaption("Component");
    g->Columns()->Items(0)->SetStringCol(true);
    g->Columns()->Items(1)->Title()->SetCaption("[ % ]");
    // Starts on the mass basis; SpecTypeRGroupClick switches the column between mass and volume
    // concentration.
    g->Columns()->Items(1)->SetParType(ptConcM);
    g->Columns()->Items(1)->SetCustomFormat("###0.000");
    g->EndUpdate();
    g->ResetTitles();
    SpecifyGasNamesInGrid(g);
    Of(f).CompGrid = g;
  }
};

// The mass fractions of a page's composition (rows 1..19 in percent).
void PageComposition(TPage& Page, TGasComposition& GC) {
  // The basis is not looked at here: for a page in volume percent the result is still volume
  // fractions, which MixInto converts afterwards.
  GC = EmptyComposition;
  // Row 0 is the title row, hence the - 1; the bound keeps the index inside the composition if the
  // grid has more rows than there are species.
  const int32_t rows = std::min(Page.CompGrid->RowCount() - 1, SpeciesRows);
  for (int32_t r = 1; r <= rows; ++r) {
    // An empty or unreadable cell that yields NaN counts as zero, so that it cannot spread through
    // the mixture. An entry of 25 becomes 0.25.
    const double v = static_cast<double>(Page.CompGrid->DValues(1, r));
    GC[static_cast<size_t>(r - 1)] = std::isnan(v) ? 0 : v / 100;
  }
}

} // namespace

// The form's own inputs; those of the fuel pages come from TMixPage::Decls(). The labels given
// here for Input3NumFld are those of option 0 and are replaced by CalcOptionsGrpFldClick.
const TInputDecl TFuelMixerForm::Inputs[] = {
    {ZOL_INPUT(TFuelMixerForm, CalcOptionsGrpFld), .Label = "Specify ", .Parent = "General",
     .Items = "Wf and  fuel ratio\nWa and Wb", .Bounds = {220, 8, 180, 60}},
    {ZOL_INPUT(TFuelMixerForm, Input3NumFld), .Label = "Wf\r\n(overrides combustor)",
     .ParType = ptMassflow, .Default = 0.38, .Max = 1e6, .Decimals = 4, .Tag = 22,
     .Parent = "General", .Bounds = {220, 80, 100, 21}},
    {ZOL_INPUT(TFuelMixerForm, DesignCalcOptionsGrpFld), .Label = "Design calculation options",
     .Parent = "Design", .Items = "Wf and Wa fuel fraction\nWa and Wb",
     .Bounds = {220, 8, 200, 60}},
    // Each check is captioned with the quantity it posts.
    {ZOL_INPUT(TFuelMixerForm, OutputVar1), .Label = "Fuel Mixture Ratio (Frac_Wa = Wa/Wf)",
     .Parent = "OutpTSheet", .Bounds = {220, 8, 260, 17}},
    {ZOL_INPUT(TFuelMixerForm, OutputVar2), .Label = "Total fuel flow  (Wf)",
     .Parent = "OutpTSheet", .Bounds = {220, 26, 260, 17}},
    {ZOL_INPUT(TFuelMixerForm, OutputVar3), .Label = "Fuel flow A (Wa)", .Parent = "OutpTSheet",
     .Bounds = {220, 44, 260, 17}},
    {ZOL_INPUT(TFuelMixerForm, OutputVar4), .Label = "Fuel flow B (Wb)", .Parent = "OutpTSheet",
     .Bounds = {220, 62, 260, 17}},
};
ZOL_DECLARED_INPUTS_OF(TFuelMixerForm)

TFuelMixerForm::TFuelMixerForm(TComponent* AOwner) : TFuelCtrlForm(AOwner) {
  SetCaption("Fuel Mixer");
  SetHelpContext(116000);
  ID->SetText("fmc");
  CompName->SetText("Fuel Mixer");
  // The fields are null until these calls have filled their slots, so the code that touches them
  // has to follow.
  BuildInputs(DeclaredInputs());
  BuildInputs(TMixPage<0>::Decls());
  BuildInputs(TMixPage<1>::Decls());
  BuildInputs(TMixPage<2>::Decls());
  BuildInputs(TMixPage<3>::Decls());
  for (TNumFld* f : {Input1des, Input2des, Input2}) {
    f->SetDecimals(4);
    f->SetVisible(true);
  }
  Input1des->SetValue(0.38);
  // A share of 1 means pure fuel A, in line with the initial value of X.
  Input2des->SetValue(1);
  Input2->SetValue(1);
  // Input1 is not for the user here: Calc fills it with the total flow from the visible inputs.
  Input1->SetVisible(false);
  // Must be 0 before CalcOptionsGrpFldClick runs below, as that handler returns at once for
  // another option.
  ModelOpt->SetItemIndex(0);
  Oinput1->SetVisible(false);
  for (TMixFuelPage* p : {&DesFuelA, &DesFuelB, &FuelA, &FuelB}) {
    // The handlers capture this reference, which binds to the page member of the form and not to
    // the loop variable p, so it stays valid after the loop.
    TMixFuelPage& page = *p;
    page.CBox->OnChange = [this, &page](TObject*) { FuelCBoxChange(page); };
    page.SpecTypeRGroup->OnClick = [this, &page](TObject*) { SpecTypeRGroupClick(page); };
    // On leaving an edited cell, not on every key, as the other composition
    // grids do; "Total Check" takes the row the user stands on.
    page.CompGrid->OnCellChange = [this, &page](TObject*, int32_t, int32_t, int32_t,
                                                int32_t OldRow) {
      CompGridCellChange(page, OldRow);
    };
    page.TotalCheckBtn->OnClick = [this, &page](TObject*) {
      CompGridCellChange(page, page.CompGrid->Row());
    };
    page.HformCxHyOz->OnUnitSystemChange = [this](TObject* s) { HformCxHyOzUnitSystemChange(s); };
    // Called once by hand so that the unit label is right before the unit system first changes.
    HformCxHyOzUnitSystemChange(page.HformCxHyOz);
    // Sets the total label and hides or shows the CxHyOz fields for the starting composition.
    CompGridCellChange(page, 1);
  }
  CalcOptionsGrpFld->OnClick = [this](TObject* s) { CalcOptionsGrpFldClick(s); };
  DesignCalcOptionsGrpFld->OnClick = [this](TObject* s) { DesignCalcOptionsGrpFldClick(s); };
  CalcOptionsGrpFldClick(nullptr);
  DesignCalcOptionsGrpFldClick(nullptr);
}

void TFuelMixerForm::FormCreate(TObject* Sender) {
  TFuelCtrlForm::FormCreate(Sender);
  // The general option selector is withdrawn and held at 0, fuel flow; the mixer has its own
  // option groups instead.
  ModelOpt->SetVisible(false);
  ModelOpt->SetItemIndex(0);
  Design->SetTabVisible(true);
}

// The enthalpy of formation is entered per mole; its unit has no entry in
// the unit tables, so the label follows the unit system here.
void TFuelMixerForm::HformCxHyOzUnitSystemChange(TObject* Sender) {
  if (auto* f = dynamic_cast<TNumFld*>(Sender))
    f->SetCustomUnitStr(f->UnitSystem() == usImperial ? "[Btu/mole]" : "[kJ/mole]");
}

// ---- grid and selection handling -------------------------------------------------------------

void TFuelMixerForm::FuelCBoxChange(TMixFuelPage& Page) {
  // Items before the user fuel are refused and the box is put back. Should setting the index fire
  // OnChange again, the second call finds the user item and ends. MixInto calls this too, so the
  // message can also appear during a calculation.
  if (Page.CBox->ItemIndex() < UserFuelItem) {
    MessageDlg("For mixing purpose only\r\n\"Custom Specified Fuels\"\r\ncan be used (the mixing "
               "of\r\ncustom fuels and other fuels\r\nwill be implemented)",
               mtInformation, TMsgDlgButtons{mbOK}, 0);
    Page.CBox->SetItemIndex(UserFuelItem);
  }
}

void TFuelMixerForm::CompGridCellChange(TMixFuelPage& Page, int32_t Row) {
  const double total = PercentGridTotal(Page.CompGrid, Row);
  Page.TotalLabel->SetCaption(FormatFloat("0.00000", total));
  // Written as a negated range so that a NaN total also counts as bad. The upper bound leaves room
  // for one rounding step of a double above 100. A total below 100, such as 95, is not marked.
  const bool bad = !(total <= 100.00000000000001 && total >= -1e-14);
  Page.TotalLabel->Font()->SetColor(bad ? clRed : IsDesignPage(Page) ? clNavy : clWindowText);
  // The species index is zero-based and row 0 is the title, hence + 1. The formula and enthalpy
  // inputs are shown just when the mixture contains this species.
  const bool cxhyoz = static_cast<double>(Page.CompGrid->DValues(1, gtCxHyOz + 1)) > 1e-14;
  for (TNumFld* f : {Page.CxHyOzx, Page.CxHyOzy, Page.CxHyOzz, Page.HformCxHyOz, Page.CpavgCxHyOz})
    f->SetVisible(cxhyoz);
}

void TFuelMixerForm::SpecTypeRGroupClick(TMixFuelPage& Page) {
  // The partner within the same pair: design A with design B, A with B.
  TMixFuelPage& other = &Page == &DesFuelA   ? DesFuelB
                        : &Page == &DesFuelB ? DesFuelA
                        : &Page == &FuelA    ? FuelB
                                             : FuelA;
  const int32_t item = Page.SpecTypeRGroup->ItemIndex();
  // MixInto reads the basis from page A alone, so the two must agree. The test for inequality also
  // ends the mutual calls if setting the index fires the partner's own handler.
  if (other.SpecTypeRGroup->ItemIndex() != item) other.SpecTypeRGroup->SetItemIndex(item);
  for (TMixFuelPage* p : {&Page, &other})
    p->CompGrid->Columns()->Items(1)->SetParType(item == 1 ? ptConcV : ptConcM);
}

void TFuelMixerForm::CalcOptionsGrpFldClick(TObject*) {
  // The captions and ranges below make sense for the fuel-flow option alone.
  if (ModelOpt->ItemIndex() != 0) return;
  // Input3NumFld is Wf or Wa and Input2 is the share or Wb. Input2 therefore changes its quantity
  // and its upper limit as well: 1 for a share, 1e6 for a flow.
  const bool flows = CalcOptionsGrpFld->ItemIndex() == 1;
  Input3NumFld->EditLabel()->SetCaption(flows ? "Wa" : "Wf\r\n(overrides combustor)");
  Input2->EditLabel()->SetCaption(flows ? "Wb" : "Frac_Wa=Wa/Wf");
  Input2->SetParType(flows ? ptMassflow : ptRatio);
  Input2->SetNumericType(ntParType);
  Input2->SetMin(0);
  Input2->SetMax(flows ? 1e6 : 1);
  if (flows) {
    OutputVar1->SetCaption("Fuel Mixture Ratio (Frac_Wa = Wa/Wfa)");
    OutputVar2->SetCaption("Total fuel flow  (Wf)");
  }
  // Column 1 feeds Input3NumFld and column 2 feeds Input2 in Calc, so the table titles and units
  // must follow those fields.
  TNumColumn* c1 = TransGrid->Columns()->Items(1);
  c1->Title()->SetCaption(flows ? "Wa" : "Wf");
  c1->SetParType(ptMassflow);
  TNumColumn* c2 = TransGrid->Columns()->Items(2);
  // Copied from Input2, so this has to come after its caption and type are set above.
  c2->Title()->SetCaption(Input2->EditLabel()->Caption());
  c2->SetParType(Input2->ParType());
}

void TFuelMixerForm::DesignCalcOptionsGrpFldClick(TObject*) {
  // The design counterpart, acting on Input1des and Input2des; no table columns are tied to these.
  const bool flows = DesignCalcOptionsGrpFld->ItemIndex() == 1;
  Input1des->EditLabel()->SetCaption(flows ? "Wa (Design Fuel A)" : "Wf\r\n(overrides combustor)");
  Input1des->SetParType(ptMassflow);
  Input1des->SetNumericType(ntParType);
  Input1des->SetMin(0);
  Input1des->SetMax(1e6);
  Input2des->EditLabel()->SetCaption(flows ? "Wb (Design Fuel B)" : "Frac_Wa = Wa / Wf");
  Input2des->SetParType(flows ? ptMassflow : ptRatio);
  Input2des->SetNumericType(ntParType);
  Input2des->SetMin(0);
  Input2des->SetMax(flows ? 1e6 : 1);
}

void TFuelMixerForm::InitializeControlStates() {
  TFuelCtrlForm::InitializeControlStates();
  // Hidden again after the base call, so that the mixer's setting is the one that stands.
  Input1->SetVisible(false);
  // Exit temperature and fuel-air ratio are refused, since the mixer's demand is a fuel flow.
  if (ModelOpt->ItemIndex() == 1 || ModelOpt->ItemIndex() == 2) {
    MessageDlg("Only \"fuel flow\" options are allowed\r\nfor the fuel mixer and for the combustor",
               mtWarning, TMsgDlgButtons{mbOK}, 0);
    ModelOpt->SetItemIndex(0);
  }
  // Has to follow the reset of ModelOpt, without which this handler would return without doing
  // anything.
  CalcOptionsGrpFldClick(nullptr);
  DesignCalcOptionsGrpFldClick(nullptr);
  // One call per pair is enough: the handler carries page A's basis over to page B.
  SpecTypeRGroupClick(DesFuelA);
  SpecTypeRGroupClick(FuelA);
}

// ---- calculation ---------------------------------------------------------------------------

bool TFuelMixerForm::CalcInit() {
  if (!TFuelCtrlForm::CalcInit()) return false;
  // Without a linked combustor there is no design specification to check.
  if (!TheCombustor) return true;
  // A combustor specified by exit temperature or fuel-air ratio is rejected, as the mixer writes
  // the design fuel flow itself. Fuel flow and SOT fall to the default and pass.
  switch (TheCombustor->GetDesSpecType()) {
  case cpstTIT:
    throw Exception("Specifing TIT is not allowed for the combustor in " +
                    TheCombustor->CombustorIDstr());
  case cpstFAR:
    throw Exception("Specifing the F/A is not allowed for the combustor " +
                    TheCombustor->CombustorIDstr());
  default:
    return true;
  }
}

// Needs a non-null TheCombustor, which Calc checks before calling. The compositions returned are
// mass fractions whatever the basis of the pages. When the temperature solution fails it returns
// false before anything is written to the combustor.
bool TFuelMixerForm::MixInto(bool Design, TMixFuelPage& A, TMixFuelPage& B, TGasComposition& GCA,
                             TGasComposition& GCB, TGasComposition& GCMix, double AX, double& T) {
  FuelCBoxChange(A);
  PageComposition(A, GCA);
  PageComposition(B, GCB);
  // Page A's choice stands for both pages; SpecTypeRGroupClick keeps them equal.
  const bool vol = A.SpecTypeRGroup->ItemIndex() == 1;
  if (vol) {
    // Copies, so that the conversion does not overwrite the fractions it is still reading.
    const TGasComposition a = GCA, b = GCB;
    MoleToMassFractions(a, GCA, 1.0);
    MoleToMassFractions(b, GCB, 1.0);
  }
  // By the shares: the same mixture as by the flows X Wf and (1 - X) Wf for
  // any positive total, and a defined one for none.
  MixCompositions(GCA, GCB, GCMix, AX, 1 - AX);
  const double TA = Val(A.Tfuel), TB = Val(B.Tfuel);
  // One fuel alone, or both at one temperature, keeps that temperature.
  if (AX == 1 || TA == TB) {
    T = TA;
  } else if (AX == 0) {
    T = TB;
  } else {
    // Enthalpies are weighted with mass shares, which is why the volume fractions had to be
    // converted first.
    const double h = AX * GetH(GCA, TA) + (1 - AX) * GetH(GCB, TB);
    // The share-weighted temperature serves as the starting value for GetT. With AX = 0.25, TA =
    // 300 K and TB = 400 K it is 75 + 300 = 375 K; the enthalpy balance then decides the final T.
    T = AX * TA + (1 - AX) * TB;
    // NAN stands for "no accuracy given", so a missing model and a model without a set accuracy
    // both end at 1e-5.
    const double acc = OwningModelForm ? OwningModelForm->IterAccuracy() : NAN;
    if (!GetT(GCMix, T, "Mixture Temp Calculation", {.H = h, .Acc = std::isnan(acc) ? 1e-5 : acc}))
      return false;
  }
  // The stored GCMix stays in mass fractions; just this copy goes back to volume fractions when
  // the pages use that basis. A species at 0.8 in A and 0.4 in B on the mass basis, with AX =
  // 0.25, gives 0.2 + 0.3 = 0.5 and is written as 50 percent.
  TGasComposition shown = GCMix;
  if (vol) MassToMoleFractionsGas(GCMix, shown, 1.0);
  TNumGrid* grid = TheCombustor->FuelCompositionGrid(Design);
  if (grid) {
    for (int32_t r = 1; r <= SpeciesRows && r < grid->RowCount(); ++r)
      grid->SetDValues(1, r, shown[static_cast<size_t>(r - 1)] * 100);
    if (Design) PercentGridTotal(grid, 1);
  }
  // The combustor's basis must match the percentages just written, or it would read volume percent
  // as mass percent or the reverse.
  if (TRadioGrpFld* spec = TheCombustor->FuelSpecTypeGroup(Design))
    spec->SetItemIndex(A.SpecTypeRGroup->ItemIndex());
  TheCombustor->SelectUserFuel(Design);
  TheCombustor->SetFuelTemperature(Design, T);
  return true;
}

bool TFuelMixerForm::Calc(TCalcMode Mode) {
  // The base control's pass comes first, and its failure ends the calculation before the
  // combustor's fuel fields are touched.
  if (!TFuelCtrlForm::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  // A design pass fills the design fields here and then goes on to the off-design part, so MixInto
  // runs twice and Wf and X end with the off-design values.
  if (Mode == cmDesign && TheCombustor) {
    if (DesignCalcOptionsGrpFld->ItemIndex() == 1) {
      // With Wa = 0.1 and Wb = 0.3 the total is 0.4 and X = 0.25. A zero total leaves X as it was,
      // which avoids a division by zero.
      Wf = Val(Input1des) + Val(Input2des);
      if (Wf > 0) X = Val(Input1des) / Wf;
    } else {
      Wf = Val(Input1des);
      X = Val(Input2des);
    }
    TheCombustor->SetWfdesField(Wf);
    if (!MixInto(true, DesFuelA, DesFuelB, DesGCFuelA, DesGCFuelB, DesGCMixAB, X, TmixDes))
      return false;
  }
  if (m && TableMode(Mode) && Mode != cmGenerateABCD && TransEnable->Enabled() &&
      TransEnable->Checked() && TransGrid->RowCount() > 2) {
    // Three entries are needed because elements 1 and 2 are read below; a row that cannot be found
    // or is too short fails the pass.
    if (!TransGrid->CalcTimeRowAtTime(m->TransTime) || TransGrid->TimeRow.size() < 3) return false;
    // The table values overwrite the input fields, so the code below treats typed and scheduled
    // input alike.
    Input3NumFld->SetValue(TransGrid->TimeRow[1]);
    Input2->SetValue(TransGrid->TimeRow[2]);
  }
  if (CalcOptionsGrpFld->ItemIndex() == 1) {
    const double total = Val(Input2) + Val(Input3NumFld);
    // The hidden Input1 takes the sum, and GeneralDataToLines reports it as the total fuel flow.
    Input1->SetValue(total);
    Wf = total;
    // Without any flow the share is undefined: the previous one holds.
    if (total > 0) X = Val(Input3NumFld) / total;
  } else {
    Input1->SetValue(Input3NumFld->Value());
    Wf = Val(Input1);
    X = Val(Input2);
  }
  // Wf and X are already set at this point, so the outputs work without a combustor too.
  if (!TheCombustor) return true;
  return MixInto(false, FuelA, FuelB, GCFuelA, GCFuelB, GCMixAB, X, Tmix);
}

// ---- outputs and reports -------------------------------------------------------------------

void TFuelMixerForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TFuelCtrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  // Appended to the output names to tell this component's values from those of others.
  const std::string pid = CompParID();
  const TUnitSystem us = CompUnitSystem();
  auto post = [&](const char* Name, double V, TParType T) {
    m->AddToOutput(this, OutPutTarget, Name + pid, V, T, us);
  };
  if (OutputVar1->Checked()) post("Frac_Wa", X, ptRatio);
  if (OutputVar2->Checked()) post("Wf", Wf, ptMassflow);
  // Both part flows are derived from Wf and X, so they are available under either option: 0.4 with
  // X = 0.25 gives 0.1 for A and 0.3 for B.
  if (OutputVar3->Checked()) post("Wf_a", Wf * X, ptMassflow);
  if (OutputVar4->Checked()) post("Wf_b", (1 - X) * Wf, ptMassflow);
}

void TFuelMixerForm::PageToLines(TStrings* Lines, TMixFuelPage& Page, const char* Name,
                                 TNumFld* T) {
  const bool vol = Page.SpecTypeRGroup->ItemIndex() == 1;
  Lines->Add(std::string(Name) + (vol ? " composition  [Vol %] :" : " composition [Mass %] :"));
  Page.CompGrid->AddToLines(Lines, {0, 1}, " ", 22, true);
  // Prints the label's text as CompGridCellChange last set it; the sum is not formed anew here.
  Lines->Add("Total check sum: " + Page.TotalLabel->Caption());
  TEditToLines(Lines, "Fuel temperature", "Tfuel", T);
}

void TFuelMixerForm::GeneralDataToLines(TStrings* Lines) {
  const std::string mf = ParTypeUnits[ptMassflow][CompUnitSystem()];
  const std::string ratio = ParTypeUnits[ptRatio][CompUnitSystem()];
  Lines->Add("General Data:");
  Lines->Add(Rule);
  TEditToLines(Lines, "Total fuel flow", "Wf " + mf, Input1);
  Lines->Add(" ");
  // The same two fields are reported under different names, so this choice must match the one in
  // Calc.
  if (CalcOptionsGrpFld->ItemIndex() == 1) {
    TEditToLines(Lines, "Fuel flow A", "Wa " + mf, Input3NumFld);
    TEditToLines(Lines, "Fuel flow B", "Wb " + mf, Input2);
  } else {
    TEditToLines(Lines, "Total fuel flow", "Wf " + mf, Input3NumFld);
    TEditToLines(Lines, "Fuel (fuel A) fraction", "Frac_Wa " + ratio, Input2);
  }
  Lines->Add(Rule);
  Lines->Add(" ");
  PageToLines(Lines, FuelA, "Fuel A", FuelA.Tfuel);
  Lines->Add(" ");
  PageToLines(Lines, FuelB, "Fuel B", FuelB.Tfuel);
  Lines->Add(Rule);
}

void TFuelMixerForm::DesignDataToLines(TStrings* Lines) {
  const std::string mf = ParTypeUnits[ptMassflow][CompUnitSystem()];
  const std::string ratio = ParTypeUnits[ptRatio][CompUnitSystem()];
  Lines->Add(" ");
  Lines->Add("Design Point Data:");
  Lines->Add(Rule);
  // Follows the design option group, which is independent of the off-design one; Input1des is a
  // total or the flow of fuel A accordingly.
  if (DesignCalcOptionsGrpFld->ItemIndex() == 1) {
    TEditToLines(Lines, "Design fuel flow A", "Wa " + mf, Input1des);
    TEditToLines(Lines, "Design fuel flow B", "Wb " + mf, Input2des);
  } else {
    TEditToLines(Lines, "Design total fuel flow", "Wf " + mf, Input1des);
    TEditToLines(Lines, "Design fuel (fuel A) fraction", "Frac_Wa " + ratio, Input2des);
  }
  Lines->Add(Rule);
  Lines->Add(" ");
  PageToLines(Lines, DesFuelA, "Design fuel A", DesFuelA.Tfuel);
  Lines->Add(" ");
  PageToLines(Lines, DesFuelB, "Design fuel B", DesFuelB.Tfuel);
  Lines->Add(Rule);
}

void TFuelMixerForm::FormDataToLines(TStrings* Lines) {
  // The qualified call goes straight to TZOLmodelcompform, so an override in a class between the
  // two would not run.
  TZOLmodelcompform::FormDataToLines(Lines);
}
