// The turbine: expands its inflow to a lower pressure and delivers the work
// to its shaft.
//
// Design point: the turbine finds its own design pressure ratio by matching
// the power its shaft needs (PRdes iterated with the shared one-variable
// iteration until ETAm dHW equals the required power), a given fraction of
// it, a given power or torque, or takes a given pressure ratio, or iterates
// to a given temperature ratio; with "Calculate max. Design load" it expands
// to ambient pressure and the external load becomes the design result. The
// map is then scaled to the design point (SFpr, SFwc on the effective flow
// including the effective cooling flows, SFeta).
// Off-design it reads the scaled map at the corrected speed and beta (its
// state), or, without a map, passes the flow of a convergent nozzle of the
// effective design area at its pressure ratio (its state is then PR/PRdes).
// Where the shaft needs one, the turbine owns the power balance
//   "Preq-Pdeliv" = (Pabsorbed + Pload + Paccel - ETAm dHW) / dHW_des.
// Cooling (TurbineCooling.cpp): NGV cooling is mixed in before the rotor;
// further cooling flows expand from their own pressure and mix in after it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "source/framework/Turbcompform.h"

// What a turbine writes into the combustor directly upstream at the design
// point: its design stator outlet temperature, unless the combustor is itself
// specified by that temperature. The combustor implements it.
class ITurbineSOTTarget {
public:
  virtual ~ITurbineSOTTarget() = default;
  virtual bool SOTSpecified() = 0;
  virtual void SetSOTdes(double SOT) = 0;
};

// One rotor cooling flow of a pass.
struct TCoolingFlow {
  int32_t Nr = 0;      // the row's flow number
  double Wcl = 0;      // kg/s
  double Hcl = 0;      // enthalpy after its expansion, J/kg
  double Ttcl = 0;     // K
  double Ptcl = 0;     // Pa
  double PRcl = 0;     // its expansion ratio
  double dHWkincl = 0; // pumping power, W
  double dHWcl = 0;    // expansion power, W
  double RHcl = 0;     // enthalpy above 298.15 K, J/kg
};

// Cooling-grid columns.
enum TNGVCoolCol { ncNr = 0, ncBleed = 1, ncFrac = 2, ncEffFrac = 3 };
enum TCoolCol { ccNr = 0, ccBleed = 1, ccFrac = 2, ccEffFrac = 3, ccPressFrac = 4, ccRadius = 5 };

class TTurbin : public TTurbcompform {
public:
  ZOL_CLASS(TTurbin)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TTurbin(TComponent* AOwner);

  // ---- inputs
  TNumFld *ETAm = nullptr, *Ispinert = nullptr;
  TCheckFld* FreePower = nullptr;
  TNumFld *PTO = nullptr, *TQ = nullptr, *PTOdes = nullptr, *TQdes = nullptr;
  TRadioGrpFld* PdelivRadioGrpFld = nullptr;
  TNumFld* PdelivNumFld = nullptr;
  TCheckFld* CalcDesLoad = nullptr;
  TRadioBtnFld *CalcDesPWR = nullptr, *CalcDesTQ = nullptr;
  TNumFld* CalDesLoaddprel = nullptr;
  TCheckFld* AddPowerBalanceErrorCheckFld = nullptr;
  TNumFld* HXratioNumFld = nullptr;
  TStringFld* NGVexitstationID = nullptr;
  TGroupBox *NGVCoolingGBox = nullptr, *CoolingFlowsGBox = nullptr;
  TNumGrid *NGVCoolingFlowGrid = nullptr, *CoolingFlowsGrid = nullptr;
  // Outputs
  TCheckFld *Opwaccel = nullptr, *OSurpluspwr = nullptr, *ONGVflowPTdata = nullptr,
            *OHSNGVexit = nullptr, *OCpGmRhoRngvexit = nullptr, *OGCngvexit = nullptr,
            *OPTO = nullptr, *Oetam = nullptr, *Omloss = nullptr, *Ouco = nullptr;
  TCheckFld *Ocl = nullptr, *ORHcl = nullptr, *Owcltot = nullptr, *Ohcloutavg = nullptr,
            *OdHWcltot = nullptr;

  // ---- run-time values
  double Wcmapdes = 0, Wdeseff = 0, Wcdeseff = 0, Adeseff = 0;
  double dhshft = 0, PWexternalload = 0, dhad = 0, SurplusPower = 0;
  double Utip = 0, Co = 0, UCo = 0;
  TGasconditions NGVexit;
  // The NGV exit station's output names (parameter + station text), made
  // again whenever the station text changes, not in every pass.
  // clang-format off
  enum TNGVOutput {
    ngvPT, ngvTT, ngvW, ngvH, ngvS, ngvCp, ngvGamma, ngvRho, ngvR, ngvMu,
    ngvPS, ngvTS, ngvA, ngvMach, ngvV, ngvCount
  };
  // clang-format on
  std::array<std::string, ngvCount> NGVOutputNames;
  void SetNGVOutputNames();
  int32_t istateBeta = 0, ierror1 = 0, ierror2 = -1;
  // The design power match's rounds of the last design pass.
  int32_t DesignMatchRounds = 0;

  // Cooling
  double Wcl_NGV = 0, Wcl_NGVeff = 0, H_NGVclflow = 0;
  double Wcltot = 0, Wclefftot = 0, WHclintot = 0, dHWcltot = 0, dHWkincltot = 0;
  double WHcltot = 0, WRHcltot = 0, Hcloutavg = 0, RHcloutavg = 0;
  TGasComposition OverallCoolingFlowGasComposition{};
  std::vector<TCoolingFlow> CoolingFlows;

  bool CheckCoolingFlows();
  bool CalcNGVCoolingFlow();
  bool CalcCoolingFlows(TCalcMode Mode);

  // ---- overrides
  std::string BleedlessKind() const override { return "a turbine"; }
  TColor DefaultCompColor() override;
  bool UseStdMap() override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  // Only a map whose Reynolds factor varies reads the inlet's index.
  bool UsesReynoldsIndex() override;
  bool CalcModelGlobalParameterSums(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  // (Tip speed and velocity ratio from the pass's speed and expansion.)
  bool AdditionalOutputOfPassAlone() const override { return true; }
  bool GetWcPRETAfromMap(TCalcMode Mode, double ANcmap, double ABetamap, double& AWcmap,
                         double& APRmap, double& AETAmap) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void AddMeasurementsAndConditions() override;
  void InitializeControlStates() override;
  void InitializeMapControls() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void OKbtnClick(TObject* Sender) override;
  void FormCreate(TObject* Sender) override;

protected:
  std::array<std::string, 5> MapFrameFieldNames() override;
  void CoolingOutputsTo(TOutputTarget T);

private:
  void MakeMap();
  bool Expand(TCalcMode Mode, double APR);
  bool CorrectExpansion_with_Q(double Q);
  bool HeatSinkCorrectionA();
  // The flow of a convergent nozzle of area A from In1 to In1.Pt / APR.
  bool NozzleFlow(double APR, double A, double& W);
  bool DesignPowerMatch(TCalcMode Mode);
  double AmbientPs() const;
  bool Refuse(const std::string& Msg, int32_t HelpCtx);
};
