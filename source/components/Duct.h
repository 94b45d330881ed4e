// The duct: one gas flow with a relative pressure loss (and optionally the
// fundamental loss of heating), heat input, bleed flows of the model that
// enter it, bleed extraction, heat soak, heat-sink coupling, volume dynamics
// and exit statics with an off-design exit area of its own.
//
// Energy: W_out H_out = W_in H_in + Q + sum(W_bleedin H_bleedin) - sum(W_bleed H_bleed);
// mass: W_out = W_in + sum(W_bleedin) - sum(W_bleed).
#pragma once

#include <cstdint>

#include "source/components/GasioDuct.h"

// Bleed in-flow grid columns.
enum TBleedInFlowCol { bicNr = 0, bicBleedNr = 1, bicFrac = 2 };

class TDuctForm : public TGasioductform {
public:
  ZOL_CLASS(TDuctForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TDuctForm(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TNumFld *QindesFld = nullptr, *QinFld = nullptr, *ODexitareaFld = nullptr;
  TNumGrid* BleedinFlowGrid = nullptr;
  TCheckFld *Owbleedintot = nullptr, *Oqin = nullptr;

  // ---- run-time fields
  double Wbleedin = 0, Wbleedintot = 0, WHbleedintot = 0;

  // At the design point: every bleed in-flow row names a bleed of the model
  // and no bleed is used beyond its flow. False after the message.
  virtual bool CheckBleedinflows();

  // ---- overrides
  bool Calc(TCalcMode Mode) override;
  bool CalcStaticExitProps(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void FormDataToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void FormShow(TObject* Sender) override;

protected:
  // The bleed in-flows of the pass into Wbleedintot, WHbleedintot, their
  // mixed composition and their fuel.
  void SumBleedInflows();
  // Flow 1 through the duct with Q1 and the bleed in-flows.
  bool CalcDuctFlow(TCalcMode Mode);
};
