// The fuel mixer duct: a combustor that mixes its fuel into the gas flow
// without burning it (premixing). The exit carries the unburnt fuel species,
//   W_out = W_in + Wf,  H_out = (W_in H_in + Wf H_fuel(T_fuel)) / W_out,
// with the composition the flow-weighted mix, and the combustor's pressure
// loss, heat soak, heat sinks and volume dynamics. A combustor downstream
// with "Zero Wf and premixed combustion" burns the mixture and takes its fuel
// definition from here. The design point gives the fuel flow or the exit
// fuel-air ratio; there is no efficiency, exit temperature or emission model.
#pragma once

#include "source/components/Combustor.h"

class TFuelMixDuctForm : public TCombustor {
public:
  ZOL_CLASS(TFuelMixDuctForm)
  explicit TFuelMixDuctForm(TComponent* AOwner);

  // Item 0 the fuel flow, item 1 the fuel-air ratio (the fuel flow when no
  // item is selected, as the combustor reads an unknown item).
  TCombustorPerfoSpecType DesSpecOption() override;
  // The fuel flow or fuel-air ratio item; anything else clears the selection.
  void SetDesSpecOption(TCombustorPerfoSpecType Value) override;
  // The mixing, in place of the combustor's reactor.
  bool SingleReactorLoop(TCalcMode Mode) override;
  void InitializeControlStates() override;
  std::string BleedlessKind() const override { return "a fuel mixer duct"; }

private:
  // Hides what a mixer without combustion does not use.
  void HideCombustionInputs();
};
