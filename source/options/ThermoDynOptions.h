// The thermodynamic options of a model: the one gas-model option of a
// project. One form per model window, stored as the option set
// "ThermoDynOptions" of every configuration and case node.
//
// RealGas ("Real gas effects map correction", on by default): the corrected
// flow and rotor-speed factors of every station include the gas-property
// ratios to standard air, so that maps are read for the real gas.
#pragma once

#include <string>

#include "platform/StdCtrls.h"
#include "source/options/OptionSetForm.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"

class TThermoDynOptionsForm : public TOptionSetForm {
public:
  ZOL_CLASS(TThermoDynOptionsForm)
  ZOL_DECLARED_INPUTS
  explicit TThermoDynOptionsForm(TComponent* AOwner);

  // Made from Inputs.
  TGroupBox* GasModelGroupBox = nullptr;
  TCheckFld* RealGas = nullptr;
};
