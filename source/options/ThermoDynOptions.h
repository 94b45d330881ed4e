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
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"

class TThermoDynOptionsForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TThermoDynOptionsForm)
  explicit TThermoDynOptionsForm(TComponent* AOwner);

  TGroupBox* GasModelGroupBox = nullptr;
  TCheckFld* RealGas = nullptr;
  TButton* RevertToDefaultBtn = nullptr;
  TButton* RevertToParentBtn = nullptr;
  TButton* CopyToParentBtn = nullptr;

  // The form names itself by its caption.
  std::string IDstr() override { return Caption(); }

  // The visible fields back to their designed values.
  void RevertToDefaultBtnClick(TObject* Sender);
  // The option set of the parent node, through the owning model window.
  void RevertToParentBtnClick(TObject* Sender);
  void CopyToParentBtnClick(TObject* Sender);
};
