// The duct (see Duct.h).
#include "source/components/Duct.h"

#include <cmath>

#include "platform/SysUtils.h"
#include "source/engine/CalcContext.h"
#include "vcl/ControlHelpers.h"
#include "source/gas/GasMixture.h"

ZOL_REGISTER_CLASS(TDuctForm, TGasioductform)

namespace {

// The cast relies on this maker being named only in the duct's own input table. Row 0 holds the
// titles, so a row count of 2 means one data row, and the loops over the grid start at row 1.
void MakeBleedInFlowGrid(TFieldForm& F) {
  auto& d = static_cast<TDuctForm&>(F);
  auto* g = zolctl::Make<TNumGrid>(&d, d.General, "BleedinFlowGrid");
  g->BeginUpdate();
  g->SetFixedCols(0);
  g->SetColCount(3);
  g->SetRowCount(2);
  const char* titles[] = {"Nr", "Nr of bleed flow entering duct", "Frac.of bleed inflow"};
  for (int c = 0; c < 3; ++c)
    g->Columns()->Items(c)->Title()->SetCaption(titles[c]);
  g->Columns()->Items(bicNr)->SetParType(ptCount);
  g->Columns()->Items(bicBleedNr)->SetParType(ptCount);
  g->Columns()->Items(bicFrac)->SetParType(ptFraction);
  // One row can take at most the whole bleed; several rows naming the same bleed are left to
  // CheckBleedinflows.
  g->Columns()->Items(bicFrac)->SetMax(1.0);
  g->EndUpdate();
  g->ResetTitles();
  d.BleedinFlowGrid = g;
}

} // namespace

const TInputDecl TDuctForm::Inputs[] = {
    {ZOL_INPUT(TDuctForm, QindesFld), .Label = "Heat flux (input)", .ParType = ptQ, .Min = -1e12,
     .Max = 1e12, .Tag = 11, .Parent = "Design", .Prop = "__HeatFluxdes", .Write = pwClamp},
    {ZOL_INPUT(TDuctForm, QinFld), .Label = "Heat flux (input)", .ParType = ptQ, .Min = -1e12,
     .Max = 1e12, .Tag = 22, .Parent = "General", .Prop = "_Qin", .Write = pwClamp},
    {ZOL_INPUT(TDuctForm, ODexitareaFld), .Label = "Off-design exit area", .ParType = ptArea,
     .Max = 1e12, .Tag = 22, .Parent = "General", .Prop = "_Aout"},
    {.ID = "BleedinFlowGrid", .Kind = ikCustom, .Make = MakeBleedInFlowGrid},
    {.ID = "ODuctGBox", .Kind = ikGroup, .Label = "Duct", .Parent = "OutpTSheet"},
    {ZOL_INPUT(TDuctForm, Owbleedintot), .Label = "Total in-flow", .Parent = "ODuctGBox"},
    {ZOL_INPUT(TDuctForm, Oqin), .Label = "Heat flux", .Parent = "ODuctGBox"},
};
ZOL_DECLARED_INPUTS_OF(TDuctForm)

ZOL_DECLARED_PROPERTY_TABLE(TDuctForm, TGasioductform)

TDuctForm::TDuctForm(TComponent* AOwner) : TGasioductform(AOwner) {
  SetName("DuctForm");
  SetCaption("Duct");
  SetHelpContext(41600);
  CompName->SetText("Duct");
  ID->SetText("d");
  BuildInputs(DeclaredInputs());
  // One flow: no flow-2 loss.
  dprel2des->SetVisible(false);
  dP2TSheet->SetTabVisible(false);
  dP1TSheet->SetCaption("Pressure loss");
  BleedsTSheet->SetTabVisible(true);
}

TColor TDuctForm::DefaultCompColor() {
  return static_cast<TColor>(0xF9C36C);
}

// The flow-2 tab is hidden again after the base handler, so the duct shows one flow whatever that
// handler does to the tab.
void TDuctForm::FormShow(TObject* Sender) {
  TGasioductform::FormShow(Sender);
  dP2TSheet->SetTabVisible(false);
}

// Walks the rows in order and stops at the first one the model refuses. Without a model there is
// nothing to check against, and the answer is true.
bool TDuctForm::CheckBleedinflows() {
  TModelDynamics* d = ModelDynamics();
  if (!d) return true;
  for (int32_t r = 1; r < BleedinFlowGrid->RowCount(); ++r) {
    const double frac = static_cast<double>(BleedinFlowGrid->DValues(bicFrac, r));
    // Written as a negated comparison so that a NaN fraction is skipped like a zero one; an unused
    // row therefore needs no valid bleed number.
    if (!(frac > 1e-14)) continue;
    // The cell is read as a real number: 1.9999999 rounds to bleed 2, where a plain cast would
    // give 1.
    const auto nr = static_cast<int32_t>(
        std::lround(static_cast<double>(BleedinFlowGrid->DValues(bicBleedNr, r))));
    if (!d->CheckBleedflow(nr, frac,
                           CompIDText() + "\r" + "in calc. of bleed in-flow nr. " +
                               BleedinFlowGrid->Cells(bicNr, r)))
      return false;
  }
  return true;
}

void TDuctForm::SumBleedInflows() {
  Wbleedintot = WHbleedintot = OverallInFlowWfuel = 0;
  TModelDynamics* d = ModelDynamics();
  if (!d) return;
  for (int32_t r = 1; r < BleedinFlowGrid->RowCount(); ++r) {
    const double frac = static_cast<double>(BleedinFlowGrid->DValues(bicFrac, r));
    if (!(frac > 1e-14)) continue;
    const auto nr = static_cast<int32_t>(
        std::lround(static_cast<double>(BleedinFlowGrid->DValues(bicBleedNr, r))));
    const TBleed* b = d->GetBleedbyNr(nr);
    // Off design no check runs first, so a row whose bleed is unknown or has no flow is left out
    // here.
    if (!b || !(b->BleedFlowConditions.W > 1e-14)) continue;
    Wbleedin = frac * b->BleedFlowConditions.W;
    // The first mix (weight 0) takes the first bleed's composition.
    MixCompositions(OverallInFlowGasComposition, b->BleedFlowConditions.Composition,
                    OverallInFlowGasComposition, Wbleedintot, Wbleedin);
    // Raised only after the mix above, which needs the flow gathered before this row as its
    // weight.
    Wbleedintot += Wbleedin;
    WHbleedintot += Wbleedin * b->BleedFlowConditions.H;
    OverallInFlowWfuel += FuelInFlow(Wbleedin, b->BleedFlowConditions.FARat);
  }
}

bool TDuctForm::CalcDuctFlow(TCalcMode Mode) {
  return CalcFlowOf(Mode, 1, Q1, Wbleedintot, WHbleedintot);
}

// The heat flux and the bleed sums must be set before CalcDuctFlow, which passes them on. The
// differences are taken last, from the finished exit state, so a failed pass leaves them as they
// were.
bool TDuctForm::Calc(TCalcMode Mode) {
  if (!TGasioductform::Calc(Mode)) return false;
  if (Mode == cmDesign) {
    if (!CheckBleedinflows()) return false;
    Q1 = Val(QindesFld);
    if (AutoResetToDesign()) QinFld->SetValue(Val(QindesFld));
  } else {
    Q1 = Val(QinFld);
  }
  SumBleedInflows();
  if (!CalcDuctFlow(Mode)) return false;
  dPt = Out1.Pt - In1.Pt;
  dTt = Out1.Tt - In1.Tt;
  dH = Out1.H - In1.H;
  return true;
}

bool TDuctForm::CalcStaticExitProps(TCalcMode Mode) {
  // Off design the area is an input and must stand before the base calculates; at the design point
  // it is a result and is copied to the off-design field afterwards.
  if (Mode != cmDesign) Out1.A = Val(ODexitareaFld);
  const bool ok = TGasioductform::CalcStaticExitProps(Mode);
  if (Mode == cmDesign && AutoResetToDesign()) ODexitareaFld->SetValue(Out1.A);
  return ok;
}

void TDuctForm::OutputDataTo(TOutputTarget T) {
  TGasioductform::OutputDataTo(T);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = CompParID();
  if (Owbleedintot->Checked())
    m->AddToOutput(this, T, "Wbleedintot" + id, Wbleedintot, ptMassflow, us);
  // The relative loss: a pressure ratio of 0.97 is output as 0.03.
  if (Omappars->Checked()) m->AddToOutput(this, T, "dPtrel" + id, 1 - PR, ptRatio, us);
  if (Oqin->Checked()) m->AddToOutput(this, T, "Qin" + id, Q1, ptQ, us);
}

void TDuctForm::FormDataToLines(TStrings* Lines) {
  TGasioductform::FormDataToLines(Lines);
  const int32_t rows = BleedinFlowGrid->RowCount() - 1;
  // The grid starts with one data row, so a single row is printed only if it names a bleed of the
  // model; two or more rows are printed in any case.
  bool show = rows > 1;
  if (rows == 1) {
    TModelDynamics* d = ModelDynamics();
    const auto nr = static_cast<int32_t>(
        std::lround(static_cast<double>(BleedinFlowGrid->DValues(bicBleedNr, 1))));
    show = d && d->GetBleedbyNr(nr);
  }
  if (!show) return;
  Lines->Add(RuleLine('-'));
  Lines->Add(" ");
  Lines->Add("In-flow Bleeds:");
  Lines->Add(RuleLine('-'));
  BleedinFlowGrid->AddToLines(Lines, {bicNr, bicBleedNr, bicFrac}, "   ", 25, false);
}
