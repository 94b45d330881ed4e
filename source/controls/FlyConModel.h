// The ambient and flight conditions of a model window.
//
// The conditions form needs a model (IFlyConModel) and the model needs its
// conditions object (IModelFlightConditions); this class is both sides of
// that join. The model window creates one with its other sub-forms and holds
// it as FlightConditions; the form's questions are answered from the window
// it belongs to: the focused case, the option forms, the output store.
#pragma once

#include "source/controls/FlyCon.h"
#include "source/engine/CalcContext.h"

class TModelFlyCon : public TFormFlyCon, public IModelFlightConditions {
public:
  ZOL_CLASS(TModelFlyCon)
  // The owner is the model window when it is one; without it the form stands
  // alone as a plain conditions form does.
  explicit TModelFlyCon(TComponent* AOwner);
  ~TModelFlyCon() override;

  TCalcContext* ModelWindow() const { return FWindow; }

  // ---- what the model asks
  bool SetAmbConditions(TCalcMode CalcMode, double AtTime) override;
  void ResetToDesign() override;
  bool CalcInit() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcFinish(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  void PostOutputs() override;
  void SetUnits() override;

private:
  class TWindowServices;
  TCalcContext* FWindow = nullptr;
  std::unique_ptr<TWindowServices> FServices;
};
