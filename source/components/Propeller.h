// The propeller: absorbs what its shaft has left over (or what its map asks
// at the shaft's speed) and turns it into thrust. It sits in the free stream,
// so its entry state is the ambient and flight condition, not an upstream
// component, and it adds no solver states: its speed is the shaft's.
//
// Three types: 0 an actuator-disc ideal propeller with a prescribed
// efficiency (limited to the ideal one) that takes the shaft's surplus power
// once every component has added its own (CalcModelGlobalParameterSums);
// 1 a propeller map at a fixed pitch; 2 the map with the pitch from a
// propeller pitch control on the control link. The physics are in
// PropellerCalc.h.
#pragma once

#include <string>

#include "source/framework/Turbcompform.h"

class TPropellerMap;

class TPropellerForm : public TTurbcompform {
public:
  ZOL_CLASS(TPropellerForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TPropellerForm(TComponent* AOwner);

  // ---- input fields, made from Inputs (Ndes, ETAdes, Ncmapdes, Betamapdes:
  // the base's)
  TRadioGrpFld* PropTypeRGFld = nullptr;
  TNumFld *Dprop = nullptr, *PropPitchAngle = nullptr, *PropPitchAngledes = nullptr;
  TNumFld *Jdes = nullptr, *CPWdes = nullptr, *CTstdes = nullptr, *Jthreshold = nullptr;
  TNumFld *Etades_static = nullptr, *Etacorr_Machcrit = nullptr, *Etacorr_a = nullptr;
  TCheckFld *OJ = nullptr, *OpropPitchAngle = nullptr, *OCPW = nullptr, *OFNprop = nullptr,
            *Oct = nullptr, *Ostaticct = nullptr;
  TLabel* PropCtrlLabel = nullptr;

  // ---- run-time values (SI)
  double In1Rho = 0, Aprop = 0, Npersec = 0, J = 0, Jcorr = 0;
  double Jmap = 0, Jmapdes = 0, PropPitchAnglemap = 0, PropPitchAnglemapdes = 0;
  double CPWmap = 0, CPWmapdes = 0, CFoverCPWmap = 0, CToverCPWmapdes = 0, SF_CToverCPW = 1;
  double CPW = 0, CT = 0, CToverCPW = 0, FNprop = 0, FNprop_static = 0;
  double Vjet_id = 0, FNprop_id = 0, CT_id = 0, CPW_id = 0, Eta_id = 0;

  // The type: 0 prescribed efficiency, 1 map / fixed pitch, 2 map / pitch
  // control.
  int32_t PropType() const;
  TPropellerMap* PropMap() const;

  // ---- overrides
  std::string BleedlessKind() const override { return "a propeller"; }
  bool InitShaft() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcModelGlobalParameterSums(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void InitializeControlStates() override;
  bool UseStdMap() override;
  TColor DefaultCompColor() override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;

  // ---- published properties
  double GetSFj() const;
  void SetSFj(double v);
  double GetSFcpw() const;
  void SetSFcpw(double v);
  double GetSFppa() const;
  void SetSFppa(double v);

private:
  void MakeMap();
  bool Fail(const std::string& Msg);
};
