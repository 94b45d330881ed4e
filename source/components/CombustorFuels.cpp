// The combustor's fuel: its definition from the design or off-design fields,
// the fuel enthalpies and stoichiometric ratios, the fuel pump, the water or
// steam injection and the start value of the fuel-flow iteration.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/SysUtils.h"
#include "source/components/Combustor.h"
#include "source/components/FuelMixDuct.h"
#include "source/components/Recuperator.h"
#include "source/framework/CompositionGrid.h"
#include "source/gas/Combustion.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/engine/CalcContext.h"
#include "source/engine/CalcPass.h"
#include "source/output/OutputOptions.h"
#include "source/options/TransOptions.h"

namespace {
// Molar mass of C1 Hy Oz as the fuel definition writes it.
double CxHyOzMass(double HC, double OC) {
  // The ratios count atoms per carbon atom, so H/C 2 and O/C 0 give 14.027 g/mol. DefineFuel
  // multiplies by x where it needs the whole molecule.
  return HC * 1.0079832 + 12.010914 + OC * 15.9994;
}
} // namespace

void TCombustor::SpecifyGasNamesInGrid(TNumGrid* Grid) {
  ::SpecifyGasNamesInGrid(Grid);
}

double TCombustor::PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow) {
  // The leading :: reaches the free function; without it the member would call itself without end.
  return ::PercentGridTotal(Grid, CurrentRow);
}

void TCombustor::ShowFuelGroups(TFuelFields& F) {
  // The composed fuel is recognised as the last item of the list, so an item added behind it would
  // break this test and that of StdFuel in DefineFuel.
  const bool composed = F.FuelType->ItemIndex() == F.FuelType->Items()->Count() - 1;
  F.StdGBox->SetVisible(!composed);
  F.ComposedGBox->SetVisible(composed);
}

// Choosing a standard fuel overwrites the typed ratios, heating value and heat capacity with the
// table's. With no selection, or a user composition, there is nothing to copy and the fields stay.
void TCombustor::FuelTypeChanged(TFuelFields& F) {
  ShowFuelGroups(F);
  const int32_t i = F.FuelType->ItemIndex();
  if (i < 0 || i >= ftUserSpec) return;
  const TFuelTypeData& d = FuelTypeData[i];
  F.HCrat->SetValue(d.HCratio);
  F.OCrat->SetValue(d.OCratio);
  F.LHV->SetValue(d.LHV);
  F.Cpfuelref->SetValue(d.Cp);
}

TZOLmodelcompform* TCombustor::GetPremixerCompForm() {
  // Upstream along the gas path; a heat exchanger's second side is the one
  // that leads back to the premixer.
  TZOLcomp* b = Block();
  // The walk starts at the block's predecessor. A path that ends without a premixer returns
  // nullptr silently and leaves the message to the caller; the step limit ends a walk round a
  // closed loop, which is reported below.
  for (int32_t step = 0; b && step < 1000; ++step) {
    if (!b->Cin1) return nullptr;
    TZOLcomp* next = dynamic_cast<THXForm*>(b->Compform) && b->Cin2 ? b->Cin2 : b->Cin1;
    if (auto* premixer = dynamic_cast<TFuelMixDuctForm*>(next->Compform)) return premixer;
    b = next;
  }
  if (!b) return nullptr;
  CompMessageDlg("Cannot find Fuel mixer component for getting premixed fuel type\r\n" + IDstr(),
                 mtError, TMsgDlgButtons{mbOK, mbHelp}, 0);
  return nullptr;
}

// Sets the fuel state that the compression, water-mixing and estimating methods read: composition
// in mass fractions, type, temperatures, enthalpies and stoichiometric ratios. It therefore has to
// succeed before they use that state, and a false result leaves the definition incomplete.
bool TCombustor::DefineFuel(TCalcMode Mode) {
  const bool design = Mode == cmDesign;
  if (design && AutoResetToDesign()) {
    // The off-design fuel inputs follow their design twins.
    ODFuel.FuelType->SetItemIndex(DesFuel.FuelType->ItemIndex());
    // Only the fields the chosen type uses are copied. The species start at grid row 1, so row 0
    // is left out.
    if (DesFuel.FuelType->ItemIndex() == ftUserSpec) {
      ODFuel.SpecType->SetItemIndex(DesFuel.SpecType->ItemIndex());
      for (auto p : {&TFuelFields::CxHyOzx, &TFuelFields::CxHyOzy, &TFuelFields::CxHyOzz,
                     &TFuelFields::HformCxHyOz, &TFuelFields::CpavgCxHyOz})
        (ODFuel.*p)->SetValue((DesFuel.*p)->Value());
      for (int32_t r = 1; r < DesFuel.CompGrid->RowCount(); ++r)
        ODFuel.CompGrid->SetDValues(1, r, DesFuel.CompGrid->DValues(1, r));
    } else {
      for (auto p : {&TFuelFields::LHV, &TFuelFields::HCrat, &TFuelFields::OCrat,
                     &TFuelFields::Tfuel, &TFuelFields::Cpfuelref, &TFuelFields::Trefhvcp})
        (ODFuel.*p)->SetValue((DesFuel.*p)->Value());
    }
    for (auto p : {&TFuelFields::Ptpumpin, &TFuelFields::OverPressure, &TFuelFields::Rhofuel,
                   &TFuelFields::ETAis, &TFuelFields::WaterInjPerc, &TFuelFields::WaterInjkgs,
                   &TFuelFields::WaterTemp})
      (ODFuel.*p)->SetValue((DesFuel.*p)->Value());
    for (auto p : {&TFuelFields::Compressiontype, &TFuelFields::WaterInjSpectype,
                   &TFuelFields::WaterInjPhase})
      (ODFuel.*p)->SetItemIndex((DesFuel.*p)->ItemIndex());
    ODFuel.Fuelpumppower->SetChecked(DesFuel.Fuelpumppower->Checked());
    ODFuel.Fueltempincrease->SetChecked(DesFuel.Fueltempincrease->Checked());
  }
  if (Wf < 0) [[unlikely]] {
    // Taken as none; the converged point that asked for it says so once.
    if (Specoption == cpstWf)
      NoteLimitedValue(false, "fuel flow below 0",
                       "Fuel flow asked (%s kg/s) is below 0: taken as none", {Wf});
    Wf = 0;
  }
  const TFuelFields* F = &FuelFieldsOf(Mode);
  // No fuel flow here, with the box checked, means that the gas already carries fuel added
  // upstream, so the fuel data are read from the premixer's fields.
  if (std::fabs(Wf) < 1e-14 && ZeroWfPremixCombusCheckFld->Checked()) {
    auto* premixer = dynamic_cast<TCombustor*>(GetPremixerCompForm());
    if (!premixer) {
      CompMessageDlg("Premixer not found for premix combustor\r" + IDstr(), mtError,
                     TMsgDlgButtons{mbOK, mbHelp}, 81401);
      return false;
    }
    // The premixed fuel is the premixer's.
    F = &premixer->FuelFieldsOf(Mode);
  }
  const int32_t item = F->FuelType->ItemIndex();
  StdFuel = item < F->FuelType->Items()->Count() - 1;
  // An unselected or unknown item falls back to ftAvtur, which keeps the table lookups below in
  // range.
  FuelTypeIndex = item >= 0 && item < FuelTypeCount ? static_cast<TFuelType>(item) : ftAvtur;
  HCratio = Val(F->HCrat);
  OCratio = Val(F->OCrat);
  Hvuser = Val(F->LHV);
  FuelTemptank = Val(F->Tfuel);
  CpavgCxHyOzuser = Val(F->CpavgCxHyOz);
  // Only the user composition is read from the grid: every other type sets
  // the whole composition below.
  if (FuelTypeIndex == ftUserSpec) {
    TGridColumnValues& cache = F == &DesFuel ? FDesFuelCompValues : FODFuelCompValues;
    // The count is the smaller of the rows below the header and the number of species, so a longer
    // grid cannot write past the composition.
    const std::vector<double>& pct =
        cache.Read(F->CompGrid, 1, std::min(F->CompGrid->RowCount() - 1, GasSpecieCount));
    for (size_t i = 0; i < pct.size(); ++i)
      FuelComposition[i] = pct[i] / 100;
  }

  // Composition and fuel species.
  if (LiquidFuelTypes.Contains(FuelTypeIndex)) {
    // A liquid fuel is treated as the single species CxHyOz, with Jet A vapour properties but the
    // type's own molar mass and formation enthalpy. That enthalpy comes from the table's LHV; the
    // user's LHV enters further down through FuelHformationData. A value per kg times g/mol,
    // divided by 1000, is a value per mole.
    FuelComposition = PureCxHyOzComposition;
    FuelGasProps = JetAGasProperties;
    FuelGasProps.Molemass = FuelTypeData[FuelTypeIndex].Molemass;
    const TFuelTypeData& d = FuelTypeData[FuelTypeIndex];
    FuelGasProps.Hformation =
        FuelHformation({.HC = d.HCratio, .OC = d.OCratio}, d.LHV) * FuelGasProps.Molemass / 1000;
  } else if (FuelTypeIndex == ftNatGas) {
    FuelComposition = PureCH4Composition;
    FuelGasProps = SpecieProperties[gtCH4];
  } else if (FuelTypeIndex == ftHydrogen) {
    FuelComposition = PureH2Composition;
    FuelGasProps = SpecieProperties[gtH2];
    // Hydrogen has no carbon to divide by, so a huge number stands for an infinite H/C ratio.
    HCratio = 1e30;
    OCratio = 0;
  } else if (FuelTypeIndex == ftUserSpec && F->SpecType->ItemIndex() == 1) {
    // The conversion writes into FuelComposition, so the mole fractions are copied out first. From
    // here on the composition is in mass fractions.
    const TGasComposition mole = FuelComposition;
    MoleToMassFractions(mole, FuelComposition, 1.0);
  }

  // Heat capacities.
  double cpPump;
  if (FuelTypeIndex == ftUserSpec) {
    GlobalCxHyOzCp = CpavgCxHyOzuser;
    // The lower limit of 1 on x prevents a division by zero. C12H23 gives H/C 1.917 and 13.943
    // g/mol, the mass per carbon atom.
    GlobalCxHyOzMolemass = CxHyOzMass(Val(F->CxHyOzy) / std::max(1.0, Val(F->CxHyOzx)),
                                      Val(F->CxHyOzz) / std::max(1.0, Val(F->CxHyOzx)));
    cpPump = GetCp(FuelComposition, FuelTemptank);
  } else {
    GlobalCxHyOzCp = FuelTypeData[FuelTypeIndex].Cp2;
    GlobalCxHyOzMolemass = FuelGasProps.Molemass;
    cpPump = Val(F->Cpfuelref);
  }
  // This must stand between the heat capacities and the enthalpies: it takes cpPump and delivers
  // Fueltempin and FuelCompressionWorkPerKg, which are used below.
  if (!CalcFuelCompression(Mode, cpPump)) return false;

  // Enthalpies.
  if (FuelTypeIndex == ftUserSpec) {
    const double x = std::max(1.0, Val(F->CxHyOzx)), y = Val(F->CxHyOzy), z = Val(F->CxHyOzz);
    const double yC = FuelComposition[gtCxHyOz];
    // The CxHyOz share is added with the user's mean heat capacity, counted from 298.15 K. For a
    // share of 1, 2000 J/(kg K) and 318.15 K, this adds 40000 J/kg.
    FuelReactantEnthalpyPerKg = CompositionDeltaH298(FuelComposition, Fueltempin) +
                                yC * CpavgCxHyOzuser * (Fueltempin - 298.15);
    const double hc = y / x, oc = z / x;
    HCratio = ::HCratio(FuelComposition, hc);
    OCratio = ::OCratio(FuelComposition, oc);
    // The whole-fuel ratios of a composition without carbon are "infinite":
    // the user species itself keeps its own ratios.
    const double speciesHC = HCratio > 1e12 ? hc : HCratio;
    const double speciesOC = HCratio > 1e12 ? oc : OCratio;
    // The user's formation enthalpy is per mole of the whole molecule, hence the mass times x, and
    // 1000 turns grams into kilograms. At a share of 1, -250000 J/mol and 167.3 g/mol add about
    // -1.494e6 J/kg.
    FuelFormationEnthalpyPerKg =
        CompositionHf(FuelComposition) +
        yC * Val(F->HformCxHyOz) / (CxHyOzMass(speciesHC, speciesOC) * x) * 1000;
    double M = 0;
    for (int i = 0; i < GasSpecieCount; ++i)
      if (i != gtCxHyOz) M += FuelComposition[i] * SpecieProperties[i].Molemass;
    FuelGasProps.Molemass = M + CxHyOzMass(speciesHC, speciesOC) * yC;
  } else {
    // The field's minimum holds what is typed; a project file may hold less,
    // and no fuel burns with nothing to give.
    if (!(Hvuser > 0)) [[unlikely]] {
      CompMessageDlg(Format("Fuel lower heating value (LHV) of %s J/kg must be larger than 0 "
                            "in\r\n%s",
                            {FormatFloat("0", Hvuser), IDstr()}),
                     mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    const TFuelHformationInput in{.Cp_fuel = Val(F->Cpfuelref),
                                  .Fuel = {.HC = HCratio, .OC = OCratio},
                                  .T_LHV = Val(F->Trefhvcp),
                                  .T_fuel = Fueltempin,
                                  .LHV = Hvuser};
    TFuelHformationMemo& memo = FuelHformationMemo;
    // The memo compares raw bytes, and padding between members could differ for equal inputs. The
    // assertion shows that there are six doubles and no gaps; a new member means revising it.
    static_assert(sizeof(TFuelHformationInput) == 6 * sizeof(double));
    // The result is computed again only when the type, the vapour properties or an input differs
    // in any bit. A failed calculation returns before the memo is replaced.
    if (!memo.Valid || memo.Type != FuelTypeIndex ||
        std::memcmp(&memo.Vapour, &FuelGasProps, sizeof FuelGasProps) != 0 ||
        std::memcmp(&memo.In, &in, sizeof in) != 0) {
      TFuelHformationResult fresh;
      if (!FuelHformationData(FuelGasProps, FuelTypeIndex, in, fresh)) return false;
      memo = {.Valid = true, .Type = FuelTypeIndex, .Vapour = FuelGasProps, .In = in, .Out = fresh};
    }
    const TFuelHformationResult& r = memo.Out;
    FuelFormationEnthalpyPerKg = r.Hf_fuel;
    Hv29815 = r.LHV298;
    FuelReactantEnthalpyPerKg = r.Hsens_fuel;
  }
  Hfuelin = FuelFormationEnthalpyPerKg + FuelReactantEnthalpyPerKg;
  // The compression work is part of Hfuelin only when the fuel's temperature rise is counted, so
  // only then is it taken off to get back to the tank.
  Hfueltank = F->Fueltempincrease->Checked() ? Hfuelin - FuelCompressionWorkPerKg : Hfuelin;

  const TFuelRatios ratios{.HC = HCratio, .OC = OCratio};
  // FARstoich refers to standard air, while the next ratio uses the oxygen actually entering and
  // is smaller in gas that has already burned. With In1.W at 100 kg/s and a ratio of 0.06,
  // Wfstoich is 6 kg/s.
  FARstoich = FARforFullO2Use(FuelComposition, ratios, StdAirComposition[gtO2]);
  FuelOxidMassRatioStoich = FARforFullO2Use(FuelComposition, ratios, In1.Composition[gtO2]);
  Wfstoich = In1.W * FuelOxidMassRatioStoich;

  if (FuelTypeIndex == ftUserSpec) {
    TGasComposition prod;
    if (!ProdFromReact(FuelComposition, StdAirComposition, prod, {.MassA = FARstoich, .MassB = 1},
                       ratios))
      return false;
    // The heating value is the formation enthalpy of the reactants less that of the products, per
    // kg of fuel. With FAR 0.05, air at 0, fuel at -2e6 and products at -2.1e6 J/kg, it is (-1e5 +
    // 2.205e6) / 0.05 = 42.1e6 J/kg. A fuel that needs no oxygen gets 0.
    Hv29815 = FARstoich > 0
                  ? (CompositionHf(StdAirComposition) + FARstoich * FuelFormationEnthalpyPerKg -
                     CompositionHf(prod) * (FARstoich + 1)) /
                        FARstoich
                  : 0;
  }
  return true;
}

bool TCombustor::CalcFuelCompression(TCalcMode Mode, double Cp_fuel_fc) {
  const TFuelFields& F = FuelFieldsOf(Mode);
  // Liquid fuels count as incompressible whatever Compressiontype says.
  const bool compressible =
      F.Compressiontype->ItemIndex() == 1 && !LiquidFuelTypes.Contains(FuelTypeIndex);
  // The fuel must be raised to the static pressure at the inlet plus the overpressure; the total
  // pressure stands in when no static one has been calculated.
  const double Pinj = (In1.Ps > 1e-14 ? In1.Ps : In1.Pt) + Val(F.OverPressure);
  const double P1 = Val(F.Ptpumpin);
  double T2 = FuelTemptank;
  if (!compressible) {
    Rhof = Val(F.Rhofuel);
    // Work is the pressure rise over density: from 0.2 to 3 MPa at 800 kg/m3 it is 3500 J/kg,
    // which warms a fuel of 2000 J/(kg K) by 1.75 K. A density of 0 gives no work.
    FuelCompressionWorkPerKg = Rhof > 0 ? (Pinj - P1) / Rhof : 0;
    if (Cp_fuel_fc > 0) T2 = FuelCompressionWorkPerKg / Cp_fuel_fc + FuelTemptank;
  } else {
    const TGasComposition& c = FuelTypeIndex == ftNatGas     ? PureCH4Composition
                               : FuelTypeIndex == ftHydrogen ? PureH2Composition
                                                             : FuelComposition;
    const double H1 = GetH(c, FuelTemptank);
    double Tis = FuelTemptank;
    if (!GetTis(c, Tis, FIDstr, {.P1 = P1, .T1 = FuelTemptank, .P2 = Pinj, .Acc = Acrcy()}))
      return false;
    const double His = GetH(c, Tis);
    const double etais = Val(F.ETAis);
    // An isentropic rise of 200 kJ/kg at an efficiency of 0.8 takes 250 kJ/kg. An efficiency of 0
    // is taken as no rise at all rather than dividing by it.
    const double H2 = H1 + (etais > 0 ? (His - H1) / etais : 0);
    if (!GetT(c, T2, FIDstr, {.H = H2, .Acc = Acrcy()})) return false;
    const double R = GetR(c);
    Rhof = R > 0 ? P1 / (R * FuelTemptank) : 0;
    FuelCompressionWorkPerKg = H2 - H1;
  }
  // With the option off the fuel enters at tank temperature, although the compression work is
  // still kept for the power.
  Fueltempin = F.Fueltempincrease->Checked() ? T2 : FuelTemptank;
  return true;
}

// Power is the work per kg times the fuel flow: 3500 J/kg at 1.2 kg/s is 4200 W. It is recorded
// even when no shaft drives the pump.
bool TCombustor::FuelPumpPower() {
  FuelCompressionPower = FuelCompressionWorkPerKg * Wf;
  const bool fromShaft =
      FuelPumpPowerCheckFld->Checked() &&
      FuelFieldsOf(OwningModelForm ? OwningModelForm->CalcMode : cmDesign).Fuelpumppower->Checked();
  if (!fromShaft) return true;
  const std::string id = Trim(ShaftID->Text());
  TModelDynamics* dyn = ModelDynamics();
  FuelPumpShaft = dyn && !id.empty() ? dyn->GetShaftbyID(id) : nullptr;
  if (FuelPumpShaft) {
    // The power is added to what the shaft already absorbs, so a second call in the same pass
    // would count it twice.
    FuelPumpShaft->Pabsorbed += FuelCompressionPower;
    return true;
  }
  CompMessageDlg(id.empty() ? "Fuel pump shaft nr./suffix empty in\r" + IDstr()
                            : "Fuel pump shaft " + id + " does not exist in" + "\r" + IDstr(),
                 mtWarning, TMsgDlgButtons{mbOK, mbHelp}, 85511);
  return false;
}

void TCombustor::CalcWaterInjection(TCalcMode Mode) {
  const TFuelFields& F = FuelFieldsOf(Mode);
  // Water is given either as a percentage of the fuel flow, where 50 % of 1.2 kg/s is 0.6 kg/s, or
  // directly in kg/s. The percentage needs Wf to be set beforehand.
  Wwaterinj =
      F.WaterInjSpectype->ItemIndex() == 0 ? Val(F.WaterInjPerc) / 100 * Wf : Val(F.WaterInjkgs);
  WaterInjComposition =
      F.WaterInjPhase->ItemIndex() == 0 ? PureH2OlComposition : PureH2OgComposition;
  Twaterinj = Val(F.WaterTemp);
  // Without fuel the percentage has no meaning and keeps its last value.
  if (Wf > 1e-14) ProcWaterInj = Wwaterinj / Wf * 100;
}

void TCombustor::MixWaterIntoFlow(TCalcMode Mode) {
  CalcWaterInjection(Mode);
  // The copy is made even without water, because the emission and pressure-loss calculations read
  // CombustionIn in either case.
  CombustionIn = In1;
  if (!(Wwaterinj > 1e-14)) return;
  // Each composition weighted by its own stream's flow.
  MixCompositions(In1.Composition, WaterInjComposition, CombustionIn.Composition, In1.W, Wwaterinj);
  CombustionIn.W = In1.W + Wwaterinj;
  // The enthalpies are weighted by flow: 50 kg/s at 500000 J/kg with 0.5 kg/s at -15e6 J/kg give
  // 17.5e6 / 50.5 = 346535 J/kg.
  const double H =
      (GetH(WaterInjComposition, Twaterinj) * Wwaterinj + In1.W * In1.H) / CombustionIn.W;
  if (!GetT(CombustionIn.Composition, CombustionIn.Tt, FIDstr, {.H = H, .Acc = Acrcy()})) return;
  CombustionIn.H = H;
  std::string msg;
  int help = 0;
  TCalcContext* m = OwningModelForm;
  const bool show = !(m && m->ContinueOnError());
  // A failed equilibrium does not stop the pass; it is logged when there is a calculation context.
  // Its dialog is suppressed when the calculation is set to continue on errors.
  if (!SetEquilibrium(FIDstr,
                      {.Mode = Mode,
                       .Option = ExitStaticOption(),
                       .SpecValue = static_cast<double>(Aexit1->Value()),
                       .Acc = Acrcy()},
                      CombustionIn, show, msg, help)) {
    if (m)
      m->LogErrorMessage(msg + " (water inj.)", help,
                         m->OutpOptions && m->OutpOptions->ChemEqCalcCheckFld->Checked());
  }
  // Flow and temperature have changed, so the corrected flow copied from In1 no longer fits; the
  // pressure-loss models read the new value.
  CalcCorrectedFlow(CombustionIn, RealGasCorrection(), PostsReynoldsIndex());
}

// Burns a trial fuel flow of 1 % of the gas flow, takes the heat released per kg of fuel and
// scales the flow to the enthalpy rise needed to reach T. For 50 kg/s, a rise of 860000 J/kg and
// 43e6 J/kg released, the trial 0.5 kg/s becomes 1 kg/s. Out1.Composition still belongs to the
// trial flow afterwards.
void TCombustor::EstimateFromProducts(double T) {
  Out1.H = GetH(In1.Composition, T);
  Out1.Composition = CombustionIn.Composition;
  Wf = CombustionIn.W / 100;
  if (!ProdFromReact(FuelComposition, CombustionIn.Composition, Out1.Composition,
                     {.MassA = Wf, .MassB = CombustionIn.W}, {.HC = HCratio, .OC = OCratio}))
    return;
  Hformation = FormationHeatBalance(FuelComposition, CombustionIn.Composition, Out1.Composition, Wf,
                                    CombustionIn.W);
  const double q = Wf > 0 ? Hformation / Wf : 0;
  if (q > 0) Wf = (Out1.H - CombustionIn.H) * CombustionIn.W / q;
  // A target below the entry state would give a negative flow; the iteration then starts from the
  // trial flow instead.
  if (!(Wf > 0) || !std::isfinite(Wf)) Wf = CombustionIn.W / 100;
}

// Both fuel definitions are checked before the maps are saved and the base class accepts the
// dialog. A refusal shows the tab concerned and keeps the dialog open.
void TCombustor::OKbtnClick(TObject* Sender) {
  struct TCheck {
    const TFuelFields* F;
    const char* Label;
    const char* Tab;
  };
  for (const TCheck& c : {TCheck{&DesFuel, "Design fuel", "DesFuelTabSheet"},
                          TCheck{&ODFuel, "Fuel", "FuelTabsheet"}}) {
    auto refuse = [&](const std::string& Msg, int32_t HelpCtx) {
      MessageDlg(Msg, mtError, TMsgDlgButtons{mbOK, mbHelp}, HelpCtx);
      if (auto* tab = dynamic_cast<TTabSheet*>(FindComponent(c.Tab)))
        PageControl1->SetActivePage(tab);
      SetModalResult(mrNone);
    };
    const int32_t type = c.F->FuelType->ItemIndex();
    TNumGrid* g = c.F->CompGrid;
    if (type == ftUserSpec) {
      // The last grid row is passed as the current row, and the total may miss 100 by up to 0.001.
      const double total = PercentGridTotal(g, g->RowCount() - 1);
      if (std::fabs(total - 100) > 0.001) return refuse("Total not 100%", 85503);
      // A species sits at its own index plus 1, because row 0 is the header.
      if (c.F->SpecType->ItemIndex() == 1 && static_cast<double>(g->DValues(1, 1 + gtH2Ol)) > 1e-14)
        return refuse("Liquid water content must be zero for volume % specification", 85504);
      if (static_cast<double>(g->DValues(1, 1 + gtNO)) > 1e-14 ||
          static_cast<double>(g->DValues(1, 1 + gtN2O)) > 1e-14)
        return refuse(std::string("NO and N2O fractions cannot be used in ") + c.Label, 85510);
    }
    if (type >= 0 && type < FuelTypeCount &&
        LiquidFuelTypes.Contains(static_cast<TFuelType>(type))) {
      const double T = Val(c.F->Tfuel);
      // Both limits are allowed, and they apply to liquid fuels only.
      if (T < 220 || T > 550)
        return refuse(std::string(c.Label) + " temperature must be between 220 and 550 K", 85507);
    }
  }
  // The frames' maps must be in the model before the base class closes the dialog; a frame that
  // cannot save keeps it open.
  for (TMapControlFrame* f : {dPlossMapControlFrame, EtaABFARMapControlFrame,
                              EtaABMachMapControlFrame, EtaABPressMapControlFrame})
    if (!f->SaveMapDataToModel()) {
      SetModalResult(mrNone);
      return;
    }
  TGasiocompform::OKbtnClick(Sender);
}
