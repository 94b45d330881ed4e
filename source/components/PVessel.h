// The pressure vessel: a gas source at rest.
//
// It delivers standard dry air at the vessel's pressure and temperature,
// either constant (the design values) or, in steady-state and later
// calculations, as a pressure and temperature control on its control input
// sets them. The gas leaves without loss; the flow is the inlet's solver
// state "Wc exit", and the vessel keeps the inlet's totals (no ram drag, as
// the gas does not move).
#pragma once

#include "source/components/Inlet.h"

class TPVesselForm : public TInlet {
public:
  ZOL_CLASS(TPVesselForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TPVesselForm(TComponent* AOwner);

  // ---- input fields, made from Inputs (ModelOpt: the source of pressure
  // and temperature, constant or from the control)
  TNumFld* Pvesseldes = nullptr;
  TNumFld* Tvesseldes = nullptr;
  TLabel* EntryStationLabel = nullptr;

  // The vessel's pressure and temperature come from the control input.
  bool UsesControl() const;
  // The pressure and temperature control on the control input, or nullptr.
  TZOLcompform* PressTempControl() const;

  // ---- overrides
  std::string BleedlessKind() const override { return "a pressure vessel"; }
  void InitializeControlStates() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void DesignDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;
  void UpdateMilStdOptionCaption() override;
  void FormCreate(TObject* Sender) override;

private:
  // Shows the control input only where the option reads a control, and
  // lets the model link its blocks anew.
  void ShowControlLink();
};
