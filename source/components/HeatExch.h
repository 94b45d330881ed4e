// The heat exchanger base: what the recuperator and the intercooler share.
//
// Heat flows from flow 1 to flow 2 (Q1 < 0 < Q2 for a hotter flow 1). The
// exchanged heat is the effectiveness times the maximum heat flow, which the
// flow with the smaller capacity rate W.Cp sets. The effectiveness is fixed
// or read from a map over both capacity rates. The number of transfer units
// follows from the counter-flow relation; it sets the conductance UA, the
// log-mean gas temperatures and, with the film coefficients, the wall
// temperatures. Optionally the wall between the flows stores heat (a
// first-order lag of its mean temperature).
//
// The design point is specified by the heat flow, the first-pass flow's
// temperature change or exit temperature, or the effectiveness. The heat
// flow into flow 1 is a solver state scaled by Qdesinit.
#pragma once

#include <cstdint>

#include "source/components/GasioDuct.h"

class TMap2in_1out;

// Scale factors of the effectiveness map: both capacity rates and the
// effectiveness.
inline constexpr int32_t iSFwcp1 = 1;
inline constexpr int32_t iSFwcp2 = 2;
inline constexpr int32_t iSFeffness = 3;

class THeatExchangerform : public TGasioductform {
public:
  ZOL_CLASS(THeatExchangerform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit THeatExchangerform(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TTabSheet* InternalHsinkTSheet = nullptr;
  TRadioGrpFld* QdesspecRGrpFld = nullptr;
  TNumFld *EffNumFld = nullptr, *Qdes = nullptr, *dTflow1des = nullptr, *Texit1des = nullptr,
          *EffdesNumFld = nullptr, *WCpMapDes1 = nullptr, *WCpMapDes2 = nullptr;
  TCheckFld *DPresetQdesCheckFld = nullptr, *HeatX_internal = nullptr;
  TNumFld *AeffhxFld = nullptr, *FChxratiodesFld = nullptr, *MhxwallFld = nullptr,
          *CphxwallFld = nullptr, *DwallhxFld = nullptr, *KhxwallFld = nullptr,
          *TauFactorFld = nullptr;
  TCheckFld *Oeff = nullptr, *Oq = nullptr, *Odq = nullptr, *OTmatavg = nullptr,
            *Otgaslnavg = nullptr, *Ontu = nullptr, *Otau = nullptr, *OTwall = nullptr,
            *Ofc = nullptr, *Oqstst = nullptr, *Otmatstst = nullptr, *Owcp = nullptr;

  // ---- run-time fields
  int32_t istate1 = 0, ierror1 = 0, iEffdesstate = 0, iEffdeserror = 0;
  int32_t HXinternalHeatSinkTFnr = -1;
  double Qdesinit = 0, Qdescalc = 0;
  double EffDes = 0, EffMap = 0, Eff = 0;
  double NTUhxsink = 0, Tauhxsink = 0, Uhxsink = 0, Qstate1 = 0;
  double Tgaslnavg1 = 0, Tgaslnavg2 = 0;
  double FChxdes1 = 0, FChxdes2 = 0, FChx1 = 0, FChx2 = 0, Cpgasdes1 = 0, Cpgasdes2 = 0;
  double Rc = 0, Qhxmaxstst = 0, Qstst = 0;
  double Tw1stst = 0, Tw2stst = 0, Tmathxavg_stst = 0, Tmathxavg = 0;
  double WCp1map = 0, WCp2map = 0;

  // The effectiveness map over the capacity rates of flow 1 (x) and flow 2 (y).
  TMap2in_1out* HXMap() const;

  // The number of transfer units of a counter-flow exchanger with
  // effectiveness Eff and capacity-rate ratio Rc (0 for no exchange, the
  // single-precision maximum for a perfect one), and its inverse.
  static double CounterFlowNTU(double Eff, double Rc);
  static double CounterFlowEffectiveness(double NTU, double Rc);

  // The design heat flow from the chosen specification into Qdescalc (and
  // the other two design fields); False after its message.
  virtual bool CalcQdes();
  // With the design effectiveness specified: the design heat flow of the
  // design-point iteration.
  virtual void CalcQdes_for_specified_Eff();
  // The design point's W*Cp and maximum heat flow are above 0; False after
  // the message.
  bool DesignHeatFlowPossible();
  virtual bool CalcEffdes();
  virtual bool CalcEff(TCalcMode aMode);
  // Both flows' heat from the effectiveness (In1, In2, Out1, Out2 set).
  virtual bool CalcHeatFluxes(TCalcMode aMode, bool HeatSinkEffect, double Aeff, double FCratiodes,
                              double Mwall, double Cpwall, double Dwall, double Kwall, double Ftau);
  // The largest heat flow the inlet states allow: the smaller capacity
  // rate's flow taken from its inlet temperature to the other's.
  virtual double MaxHeatFlow();
  // The upstream component of inlet Flow has been calculated in this pass.
  bool UpstreamDone(int32_t Flow);

  // ---- published Double properties
  double MapSF(int32_t Index) const;
  void SetMapSF(int32_t Index, double v);
  double GetSFwcp1() const { return MapSF(iSFwcp1); }
  void SetSFwcp1(double v) { SetMapSF(iSFwcp1, v); }
  double GetSFwcp2() const { return MapSF(iSFwcp2); }
  void SetSFwcp2(double v) { SetMapSF(iSFwcp2, v); }
  double GetSFeffness() const { return MapSF(iSFeffness); }
  void SetSFeffness(double v) { SetMapSF(iSFeffness, v); }
  double GetdPrel2() const;
  void SetdPrel2(double v);
  double GetdPrel2des() const;
  void SetdPrel2des(double v);

  // ---- overrides
  bool UsesReynoldsIndex() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcInit() override;
  bool CalcNewStateStart(TCalcMode CalcMode) override;
  void ResetComp() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  // The heat capacity rates read the inlets' heat capacities, which the
  // additional outputs of the forms upstream set.
  bool AdditionalOutputMayWait() const override { return false; }
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  bool UseStdMap() override;
  void InitializeControlStates() override;
  void InitializeMapControls() override;
  void SetMapCurveOutput() override;
  void ReSetMapCurveOutput() override;
  void SetUnits() override;
  void MapDataToLines(TStrings* Lines) override;
  void StateErrorDPInfoToLines(TStrings* Lines) override;
  void FormShow(TObject* Sender) override;
  bool SetStateFromData() override;
  void AfterLoad() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void FormCreate(TObject* Sender) override;

protected:
  // This visit completes a pass that an earlier visit began (a component
  // visited once per flow).
  virtual bool SecondVisit() { return false; }
  // Registers the state "Q1" and the error "Q1-Qstate1".
  void AddQ1StateAndError();
  // The design value of the selected specification is zero.
  bool DesignSpecZero();
};
