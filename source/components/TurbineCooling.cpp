// Turbine cooling flows. One nozzle guide vane (NGV) cooling flow, a share of
// a compressor bleed, is mixed into the gas before the rotor and expands with
// it. Further cooling flows are pumped up to their exit radius (specific work
// 2 (pi N / 60)^2 r^2), expand on their own over a share of the pressure
// ratio available to them and mix in after the rotor. The effective shares of
// both count as turbine (map) flow.
#include <cmath>
#include <numbers>

#include "platform/SysUtils.h"
#include "source/components/Turbine.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"

namespace {

// A grid cell as a number; 0 for an empty cell.
double Cell(TNumGrid* g, int32_t Col, int32_t Row) {
  const double v = static_cast<double>(g->DValues(Col, Row));
  // A cell that reads as NaN or infinite also counts as 0, so it cannot spread through the flow
  // sums.
  return std::isfinite(v) ? v : 0.0;
}

int32_t BleedNr(TNumGrid* g, int32_t Col, int32_t Row) {
  // Rounds rather than truncates, so a cell that reads 2.9999 still selects bleed 3. An empty cell
  // gives number 0.
  return static_cast<int32_t>(std::lround(Cell(g, Col, Row)));
}

} // namespace

// Asks the model to accept each cooling fraction drawn from its bleed, and stops at the first
// refusal. Rows with a fraction of 1e-14 or less count as unused and are not checked.
bool TTurbin::CheckCoolingFlows() {
  TModelDynamics* d = ModelDynamics();
  if (!d) return false;
  const std::string& id = Loc();
  const double fngv = Cell(NGVCoolingFlowGrid, ncFrac, 1);
  if (fngv > 1e-14 && !d->CheckBleedflow(BleedNr(NGVCoolingFlowGrid, ncBleed, 1), fngv,
                                         id + "\r" + "in calc. of NGV cooling flow"))
    return false;
  for (int32_t r = 1; r < CoolingFlowsGrid->RowCount(); ++r) {
    const double f = Cell(CoolingFlowsGrid, ccFrac, r);
    if (f > 1e-14 && !d->CheckBleedflow(BleedNr(CoolingFlowsGrid, ccBleed, r), f,
                                        id + "\r" + "in calc. of cooling flow nr. " +
                                            CoolingFlowsGrid->Cells(ccNr, r)))
      return false;
  }
  return true;
}

bool TTurbin::CalcNGVCoolingFlow() {
  // Cleared before the early return below, so a turbine without NGV cooling does not keep the
  // flows of an earlier pass.
  Wcl_NGV = 0;
  Wcl_NGVeff = 0;
  // Starting from the inlet state makes NGVexit valid without cooling too. Its Pt stays the
  // inlet's, as the mixing below takes no pressure loss.
  NGVexit = In1;
  NGVexit.A = 0;
  TModelDynamics* d = ModelDynamics();
  const double frac = Cell(NGVCoolingFlowGrid, ncFrac, 1);
  TBleed* bl = d ? d->GetBleedbyNr(BleedNr(NGVCoolingFlowGrid, ncBleed, 1)) : nullptr;
  // No fraction or no such bleed is a normal case, hence true; false is kept for a failed
  // temperature solution.
  if (!(frac > 1e-14) || !bl) return true;
  const TGasconditions& b = bl->BleedFlowConditions;
  Wcl_NGV = frac * b.W;
  H_NGVclflow = b.H;
  if (Wcl_NGV > 1e-14)
    MixCompositions(In1.Composition, b.Composition, NGVexit.Composition, In1.W, Wcl_NGV);
  NGVexit.W = In1.W + Wcl_NGV;
  // The cooling flow is counted as pure air, which dilutes the fuel. With 10 kg/s at a ratio of
  // 0.02 and 1 kg/s of cooling: 0.2 / (10 + 1.02) = 0.0181.
  NGVexit.FARat = In1.W * In1.FARat / (In1.W + (In1.FARat + 1) * Wcl_NGV);
  NGVexit.H = (In1.W * In1.H + Wcl_NGV * H_NGVclflow) / NGVexit.W;
  // Tt is solved from the mixed enthalpy first, because the correction factors, S and Cp below
  // depend on it.
  if (!GetT(NGVexit.Composition, NGVexit.Tt, Loc(), {.H = NGVexit.H, .Acc = Acrcy()})) return false;
  NGVexit.Wgas = NGVexit.W;
  SetCorrectionFactors(NGVexit, RealGasCorrection(), PostsReynoldsIndex());
  NGVexit.Wc = NGVexit.W * NGVexit.FlowCorrectionFactor;
  NGVexit.Wgasc = NGVexit.Wgas * NGVexit.FlowCorrectionFactor;
  NGVexit.S = GetS(NGVexit.Composition, {.T = NGVexit.Tt, .P = NGVexit.Pt});
  NGVexit.Cp = GetCp(NGVexit.Composition, NGVexit.Tt);
  Wcl_NGVeff = Cell(NGVCoolingFlowGrid, ncEffFrac, 1) * Wcl_NGV;
  return true;
}

// Reads N, PR, In1.Pt, Out1.Pt and the efficiencies, so these must be set for the pass beforehand.
// After a false return the totals cover only part of the rows and must not be used.
bool TTurbin::CalcCoolingFlows(TCalcMode Mode) {
  Wcltot = Wclefftot = dHWkincltot = dHWcltot = WHcltot = WRHcltot = WHclintot = 0;
  CoolingFlows.clear();
  // This is half the angular speed, so K r^2 equals half the blade speed squared. At N = 12000 and
  // r = 0.3: 628.3, then 0.09 * 789568 = about 71060 J/kg, from a blade speed of 377 m/s.
  const double omega = std::numbers::pi * N / 60;
  const double K = 2 * omega * omega;
  TModelDynamics* d = ModelDynamics();
  const std::string& id = Loc();
  const double acc = Acrcy();
  const bool polyDes = Mode == cmDesign && PolytropicCheckFld->Checked();
  for (int32_t r = 1; r < CoolingFlowsGrid->RowCount(); ++r) {
    const double frac = Cell(CoolingFlowsGrid, ccFrac, r);
    TBleed* bl = d ? d->GetBleedbyNr(BleedNr(CoolingFlowsGrid, ccBleed, r)) : nullptr;
    if (!(frac > 1e-14) || !bl) continue;
    TGasconditions G = bl->BleedFlowConditions;
    G.W = frac * G.W;
    // Wcltot is still the sum of the earlier rows here, the weight of what is already mixed, so it
    // may only be raised afterwards. The NaN test is needed because NaN fails the comparison and
    // would otherwise skip the mixing unnoticed.
    if (G.W > 1e-14 || std::isnan(G.W))
      MixCompositions(OverallCoolingFlowGasComposition, G.Composition,
                      OverallCoolingFlowGasComposition, Wcltot, G.W);
    const double radius = Cell(CoolingFlowsGrid, ccRadius, r);
    const double dhkin = radius * radius * K;
    const double dHWkincl = dhkin * G.W;
    dHWkincltot += dHWkincl;
    // The pumping work must be added before the inlet enthalpy sum and the temperature solution,
    // which both use the raised value.
    G.H += dhkin;
    Wcltot += G.W;
    WHclintot += G.W * G.H;
    Wclefftot += Cell(CoolingFlowsGrid, ccEffFrac, r) * G.W;
    // Bleed pressure over turbine exit pressure. With a bleed at 12 bar, an inlet at 10 bar and PR
    // 4, the exit is at 2.5 bar and PRx is 4.8; a pressure fraction of 0.5 then gives PRcl = 0.5 *
    // 3.8 + 1 = 2.9. Fraction 0 means no expansion, 1 the full ratio.
    const double PRx = G.Pt / (In1.Pt / PR);
    const double PRcl = Cell(CoolingFlowsGrid, ccPressFrac, r) * (PRx - 1) + 1;
    // Replaces the bleed pressure, already used in PRx, by the one from which an expansion over
    // PRcl ends at Out1.Pt.
    G.Pt = PRcl * Out1.Pt;
    const std::string loc =
        id + "\r" + "in calc. of cooling flow nr. " + CoolingFlowsGrid->Cells(ccNr, r);
    if (!GetT(G.Composition, G.Tt, loc, {.H = G.H, .Acc = acc})) return false;
    TGasconditions G2 = G;
    TEfficiencies eta{ETA, ETApoly};
    if (!CalcExpansion(G, polyDes, loc, {.PR = PRcl, .Acc = acc}, eta, G2)) return false;
    const double dHWcl = (G.H - G2.H) * G2.W;
    dHWcltot += dHWcl;
    WHcltot += G2.W * G2.H;
    const double rh = CompositionDeltaH298(G2.Composition, G2.Tt);
    WRHcltot += rh * G2.W;
    // The values follow the declaration order of TCoolingFlow; reordering its fields would swap
    // numbers without a compile error.
    CoolingFlows.push_back(
        {BleedNr(CoolingFlowsGrid, ccNr, r), G2.W, G2.H, G2.Tt, G2.Pt, PRcl, dHWkincl, dHWcl, rh});
  }
  // Avoids dividing by a vanishing flow; the averages are then 0.
  if (Wcltot >= 1e-7) {
    Hcloutavg = WHcltot / Wcltot;
    RHcloutavg = WRHcltot / Wcltot;
  } else {
    Hcloutavg = RHcloutavg = 0;
  }
  return true;
}

void TTurbin::CoolingOutputsTo(TOutputTarget T) {
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const TUnitSystem us = CompUnitSystem();
  const std::string id = OutputParID(T);
  auto post = [&](const std::string& Name, double V, TParType Pt) {
    m->AddToOutput(this, T, Name, V, Pt, us);
  };
  if (Ocl->Checked()) {
    // Goes by the grid rows rather than the computed flows, so a row with a fraction whose bleed
    // was not found still posts its outputs, as the zeros of a default TCoolingFlow.
    for (int32_t r = 1; r < CoolingFlowsGrid->RowCount(); ++r) {
      if (!(Cell(CoolingFlowsGrid, ccFrac, r) > 1e-14)) continue;
      const int32_t nr = BleedNr(CoolingFlowsGrid, ccNr, r);
      TCoolingFlow f;
      for (const TCoolingFlow& c : CoolingFlows)
        if (c.Nr == nr) f = c;
      // The flow number keeps the names of several flows apart: id 5 and flow 2 give "5_2".
      const std::string sfx = OutputNamesNeeded(T) ? id + "_" + IntToStr(nr) : std::string();
      post(OutputName(T, "Wcl", sfx), f.Wcl, ptMassflow);
      post(OutputName(T, "Hcl", sfx), f.Hcl, ptH);
      post(OutputName(T, "Ttcl", sfx), f.Ttcl, ptTemp);
      post(OutputName(T, "Ptcl", sfx), f.Ptcl, ptPress);
      post(OutputName(T, "PRcl", sfx), f.PRcl, ptPR);
      post(OutputName(T, "DHWcl", sfx), f.dHWcl, ptPower);
      post(OutputName(T, "DHWkincl", sfx), f.dHWkincl, ptPower);
      // ORHcl only adds to other outputs: here to the flows, below to the average and the totals,
      // each needing its own box checked.
      if (ORHcl->Checked()) post(OutputName(T, "RHcl", sfx), f.RHcl, ptH);
    }
  }
  if (Owcltot->Checked()) post(OutputName(T, "Wcltot", id), Wcltot, ptMassflow);
  if (Ohcloutavg->Checked()) {
    post(OutputName(T, "Hcloavg", id), Hcloutavg, ptH);
    if (ORHcl->Checked()) post(OutputName(T, "RHcloavg", id), RHcloutavg, ptH);
  }
  if (OdHWcltot->Checked()) {
    post(OutputName(T, "DHWcltot", id), dHWcltot, ptPower);
    post(OutputName(T, "DHWkincltot", id), dHWkincltot, ptPower);
    // A sum of kg/s times J/kg is in W, hence posted as a power.
    post(OutputName(T, "WHcltot", id), WHcltot, ptPower);
    if (ORHcl->Checked()) post(OutputName(T, "WRHcltot", id), WRHcltot, ptPower);
  }
}
