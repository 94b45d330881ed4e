// The fuel mixer duct (see FuelMixDuct.h).
#include "source/components/FuelMixDuct.h"

#include "source/gas/GasMixture.h"
#include "source/gas/GasProps.h"

ZOL_REGISTER_CLASS(TFuelMixDuctForm, TCombustor)

namespace {
constexpr int32_t HelpFuelMixer = 41200;
} // namespace

TFuelMixDuctForm::TFuelMixDuctForm(TComponent* AOwner) : TCombustor(AOwner) {
  SetName("Fuelmixer");
  SetCaption("Fuel mixer");
  SetHelpContext(HelpFuelMixer);
  CompName->SetText("Fuelmixer");
  ID->SetText("fm");
  DesSpecOpt->Items()->Clear();
  DesSpecOpt->Items()->Add("Fuel flow Wf");
  DesSpecOpt->Items()->Add("Fuel-Air Ratio");
  DesSpecOpt->SetItemIndex(0);
  HideCombustionInputs();
}

void TFuelMixDuctForm::HideCombustionInputs() {
  for (TControl* c :
       std::initializer_list<TControl*>{ETAuser, ModelOpt, Texitdes, ETAdes, ZeroWfinDesCalcFld,
                                        SOTdes, ZeroWfPremixCombusCheckFld})
    c->SetVisible(false);
  MapTSheet->SetTabVisible(false);
  EmissionsTabSheet->SetTabVisible(false);
}

TCombustorPerfoSpecType TFuelMixDuctForm::DesSpecOption() {
  return DesSpecOpt->ItemIndex() == 1 ? cpstFAR : cpstWf;
}

void TFuelMixDuctForm::SetDesSpecOption(TCombustorPerfoSpecType Value) {
  DesSpecOpt->SetItemIndex(Value == cpstWf ? 0 : Value == cpstFAR ? 1 : -1);
}

void TFuelMixDuctForm::InitializeControlStates() {
  TCombustor::InitializeControlStates();
  HideCombustionInputs();
}

bool TFuelMixDuctForm::SingleReactorLoop(TCalcMode Mode) {
  // The fuel at the temperature of the point's own fuel fields (design or
  // off-design), like every other fuel property.
  const double Hfuel = GetH(FuelComposition, Val(FuelFieldsOf(Mode).Tfuel));
  // Each composition weighted by its own stream's flow.
  MixCompositions(CombustionIn.Composition, FuelComposition, Out1.Composition, CombustionIn.W, Wf);
  Out1.W = CombustionIn.W + Wf;
  Out1.H = Out1.W > 0 ? (CombustionIn.W * CombustionIn.H + Wf * Hfuel) / Out1.W : CombustionIn.H;
  // Nothing burns, and nothing is over-fuelled: the fuel is meant for the
  // combustor downstream.
  Wfburnt = Wf_unburnt = Eta_unburnt = 0;
  ReactorQunreleased = Qunreleased = 0;
  InMixGasComp = InMixGasComp_for_Combustion = Out1.Composition;
  return GetT(Out1.Composition, Out1.Tt, IDstr(), {.H = Out1.H, .Acc = Acrcy()});
}
