/*
 * Gives control tests an engine whose speed follows the fuel flow by a simple law. CalcInit
 * creates the shafts, the bleed and the lags, and DefineStatesAndErrors then claims solver slots
 * for the speeds. In a pass CalcListBegin turns the solver's states into speeds, Calc derives the
 * speeds the fuel flow asks for, and CalcListEnd reports the difference as errors. The helpers
 * fill control grids and solve the design point.
 */
#include "GovTestComps.h"

#include <memory>

#include "source/controls/GovCtrlForm.h"
#include "source/engine/CalcContext.h"
#include "source/engine/Dynamics.h"
#include "source/framework/CompositionGrid.h"
#include "source/options/IterOptions.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"

namespace zol::test {

ZOL_REGISTER_CLASS(TTestSpool, TTestCombustor)
ZOL_REGISTER_CLASS(TTestAfterburner, TTestCombustor)
ZOL_REGISTER_CLASS(TTestMixerCombustor, TTestCombustor)
// Registered under the nozzle's class, which the nozzle controls look for.
ZOL_REGISTER_CLASS(TTestExhNozzle, TExhNozzleForm)

void SetRows(TNumGrid* g, const TRows& Rows) {
  // The extra row is the header: Rows[0] lands in grid row 1, and two data rows give a row count
  // of 3.
  g->SetRowCount(static_cast<int32_t>(Rows.size()) + 1);
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c)
      g->SetDValues(static_cast<int32_t>(c), static_cast<int32_t>(r) + 1, Rows[r][c]);
}

bool SolveGovDesign(TCtrlTestModel& M) {
  if (!M.Init()) return false;
  M.Model->IterOptions->Acrcy->SetValue(2e-6);
  return M.Point(cmDesign);
}

void SetGovSchedules(TGovctrlForm* Gov) {
  const double Pb = 1e6; // the test spool's burner pressure
  Gov->ShaftID->SetText("1");
  SetRows(Gov->Ndemgrid, {{0, 0}, {100, 100}});
  // The gains are divided by Pb because the schedule is in terms of Wf/Pb. The reference 1e-6
  // times 1e6 Pa is 1 kg/s, the spool's design fuel flow, so Pb here must equal the spool's.
  SetRows(Gov->GovGrid, {{100, 0.0125 / Pb, 1e-6, 0.2 / Pb, 0}});
  SetRows(Gov->AccelDecelGrid, {{100, 1e-5, 0}});
}

TTestSpool::TTestSpool(TComponent* AOwner) : TTestCombustor(AOwner) {
  WfDesInput = 1;
}

TTestMixerCombustor::TTestMixerCombustor(TComponent* AOwner) : TTestCombustor(AOwner) {
  for (int i = 0; i < 2; ++i) {
    Grid[i] = zolctl::Make<TNumGrid>(this, nullptr, i ? "DesGrid" : "Grid");
    Grid[i]->SetColCount(2);
    SpecifyGasNamesInGrid(Grid[i]);
    Spec[i] = zolctl::Make<TRadioGrpFld>(this, nullptr, i ? "DesSpec" : "Spec");
    Spec[i]->Items()->Add("Mass %");
    Spec[i]->Items()->Add("Vol %");
    Spec[i]->SetItemIndex(0);
  }
}

bool TTestSpool::CalcInit() {
  if (!TTestCombustor::CalcInit()) return false;
  TModelDynamics& d = OwningModelForm->Dynamics;
  // The Make flags are read here, so a test has to set them before the model is initialised.
  Shaft = MakeShaft ? d.AddShaft(std::make_unique<TShaft>(-1, ShaftName, 10000, 1)) : nullptr;
  Bleed =
      MakeBleed ? d.AddBleed(std::make_unique<TBleed>(this, BleedNr, btWconst, 0, 0, 0)) : nullptr;
  LagFnr = d.AddTransFunction(std::make_unique<TFirstOrder>());
  N = Ntarget = 100;
  PTShaft = MakePTShaft ? d.AddShaft(std::make_unique<TShaft>(-1, PTShaftName, 10000, 1)) : nullptr;
  LagPTFnr = MakePTShaft ? d.AddTransFunction(std::make_unique<TFirstOrder>()) : -1;
  NPT = NPTtarget = 100;
  return true;
}

bool TTestSpool::DefineStatesAndErrors(TCalcMode Mode) {
  if (!TTestCombustor::DefineStatesAndErrors(Mode)) return false;
  // Indices from an earlier run are dropped first; the later steps take a value below 1 as no
  // state and hold the speed at 100 %.
  istateN = ierrorN = -1;
  if (Mode != cmDesign) {
    OwningModelForm->AddState(istateN, ShortIDstr(), "N spool");
    OwningModelForm->AddError(ierrorN, ShortIDstr(), "N spool error");
  }
  istateNPT = ierrorNPT = -1;
  if (Mode != cmDesign && PTShaft) {
    OwningModelForm->AddState(istateNPT, ShortIDstr(), "N PT");
    OwningModelForm->AddError(ierrorNPT, ShortIDstr(), "N PT error");
  }
  return true;
}

bool TTestSpool::SetStateFromData() {
  if (!TTestCombustor::SetStateFromData()) return false;
  if (istateN >= 1) OwningModelForm->StateVector()[istateN] = N / 100;
  if (istateNPT >= 1) OwningModelForm->StateVector()[istateNPT] = NPT / 100;
  return true;
}

bool TTestSpool::CalcListBegin(TCalcMode Mode) {
  if (!TTestCombustor::CalcListBegin(Mode)) return false;
  // States are speeds divided by 100, so 0.98 gives 98 %.
  N = Mode == cmDesign || istateN < 1 ? 100 : 100 * OwningModelForm->StateVector()[istateN];
  if (Shaft) {
    Shaft->Nperc = N;
    Shaft->Tcorr = Tcorr;
  }
  if (Bleed) Bleed->BleedFlowConditions.Pt = Pb;
  NPT = Mode == cmDesign || istateNPT < 1 ? 100 : 100 * OwningModelForm->StateVector()[istateNPT];
  if (PTShaft) {
    PTShaft->Nperc = NPT;
    PTShaft->Tcorr = Tcorr;
  }
  return true;
}

bool TTestSpool::Calc(TCalcMode Mode) {
  if (!TTestCombustor::Calc(Mode)) return false;
  TCalcContext* m = OwningModelForm;
  // With K 40 and a design flow of 1 kg/s, a flow of 1.05 gives 102 %. Both shafts aim at this
  // value, but each has its own lag object.
  const double Nss = 100 + K * (Wf - WfDesInput);
  auto* lag = m->Dynamics.TransFunction<TFirstOrder>(LagFnr);
  Ntarget = lag ? lag->Ffirstorder(Mode, m->dt, Tau, Nss) : Nss;
  auto* lagPT = m->Dynamics.TransFunction<TFirstOrder>(LagPTFnr);
  NPTtarget = lagPT ? lagPT->Ffirstorder(Mode, m->dt, Tau, Nss) : Nss;
  return true;
}

bool TTestSpool::CalcListEnd(TCalcMode Mode) {
  if (!TTestCombustor::CalcListEnd(Mode)) return false;
  // At N 100 and Ntarget 102 the error is -0.02; it vanishes once the speed agrees with the fuel
  // flow.
  if (ierrorN >= 1) OwningModelForm->ErrorVector()[ierrorN] = (N - Ntarget) / 100;
  if (ierrorNPT >= 1) OwningModelForm->ErrorVector()[ierrorNPT] = (NPT - NPTtarget) / 100;
  return true;
}

} // namespace zol::test
