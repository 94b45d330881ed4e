// The splitter: one gas flow divided into two with the same gas state. The
// split fraction is the share of the entry flow that leaves through exit 2.
// It is a free solver state (matched by the equations downstream), a fixed
// input, or the Input1 of a valve control on the control link.
//
// The free state is scaled about 1 + fraction, so that a design fraction of
// 0 still gives a usable scale: fraction = (SFrdes + 1) state - 1.
#pragma once

#include <cstdint>

#include "source/framework/Gasiocompform.h"

class TSplitter : public TGasiocompform {
public:
  ZOL_CLASS(TSplitter)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TSplitter(TComponent* AOwner);

  // ---- input fields (ModelOpt: how the fraction is obtained), made from Inputs
  TNumFld *SFrdes = nullptr, *SFr = nullptr;
  TGroupBox* OSplitterGBox = nullptr;
  TCheckFld* OSR = nullptr;

  // ---- run-time fields
  int32_t istateSFr = -1;
  double SFrcalc = 0;

  // ---- overrides
  std::string BleedlessKind() const override { return "a splitter"; }
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool Calc(TCalcMode Mode) override;
  bool UsesReynoldsIndex() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void SetExitStaticOptionLabels() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
};
