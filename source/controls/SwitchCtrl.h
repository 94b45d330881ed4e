// The control switch: a case control whose only setting is on or off. Its
// radio group is mirrored into Input1 (0 or 1), and the case-control base,
// which asks an active case control at every pass whether to apply its case
// inputs, gets the switch state as the answer. The switch drives no inputs
// of its own: it has no case-control parameters.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/CaseCtrlForm.h"

class TSwitchCtrlForm : public TCaseCtrlForm {
public:
  ZOL_CLASS(TSwitchCtrlForm)
  ZOL_DECLARED_INPUTS
  explicit TSwitchCtrlForm(TComponent* AOwner);

  // "(0)   disabled", "(1)   enabled".
  TRadioGrpFld* SwitchOptRGF = nullptr;

  // ---- answers to the base: no parameters at all
  void ClearCaseCtrlPar(int32_t) override {}
  int32_t CaseCtrlParCount() override { return 0; }
  double PointValue(int32_t) override { return 0; }
  bool CaseCtrlParActive(int32_t) override { return false; }
  std::string CtrlCompName(int32_t) override { return ""; }
  std::string CtrlNumFldName(int32_t) override { return ""; }

  // ---- overrides
  void InitializeControlStates() override;
  // With "Active" checked the radio group decides; otherwise Input1.
  bool ApplyCaseInputsEnabled() override;
  void FormCreate(TObject* Sender) override;
  void ActiveCheckFldClick(TObject* Sender) override;

  // ---- events
  void SwitchOptRGFClick(TObject* Sender);

private:
  void HideModelOpt();
};
