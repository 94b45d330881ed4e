// The power turbine governor of a turboshaft engine: the gas generator
// governor with an outer loop on the power turbine (PT) rotor speed.
//
//   NerrorPT = NdemPT - N_PT (schedule terms)
//   FBPT = FBPTref + trim + lead + droop x NerrorPT          (PTGovGrid at NdemPT)
//
// The loop's output FBPT enters the gas generator chain at one place chosen
// by PTGovOpt: as the lever angle (PLA), as the gas generator speed demand
// (Ndem_gg), as the fuel flow (Wf) or as Wf/Pb (or nowhere); the chain below
// that place runs as in the gas generator governor, and the absolute fuel
// flow limits bound the result. The PT schedule's output column is scaled at
// the design point by SF_FBPT so that the reference at the design PT speed
// is the design value of the injected quantity: the design point does not
// move. The trim integrates in schedule units and is scaled like the other
// output terms, so that the trim carried from one point to the next keeps
// its value. With "Fully Trimmed Steady-State (no droop)" a steady state adds
// the solver state "PT rotor speed trim" (no error of its own: another
// component's equation must match it); a transient is then refused.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/GovCtrlForm.h"

class TPTctrlForm : public TGovctrlForm {
public:
  ZOL_CLASS(TPTctrlForm)
  ZOL_DECLARED_INPUTS
  explicit TPTctrlForm(TComponent* AOwner);

  // Where the PT loop's output enters the gas generator chain.
  enum TPTGovOption { ptgNone, ptgPLA, ptgNdem, ptgWf, ptgWfPb };

  // ---- fields
  TTabSheet* PTcontrolTab = nullptr;
  TStringFld* PTshaftID = nullptr;
  TNumFld* NschdesPT = nullptr;
  TNumFld* NdemPT = nullptr;
  TNumFld* TauNpt = nullptr;
  TNumFld* TauTcorrPT = nullptr;
  TCheckFld* CorrectedNptdem = nullptr;
  TRadioGrpFld* PTGovOpt = nullptr;
  TNumGrid* PTGovGrid = nullptr;
  TButton* PTscheduleGraphBtn = nullptr;
  TCheckFld* StStFullTrimPT = nullptr;
  TCheckFld* OdroopPT = nullptr;
  TCheckFld* Onptsensed = nullptr;
  TCheckFld* Onptdem = nullptr;
  TCheckFld* OtcorrPT = nullptr;
  TCheckFld* OnerrorPT = nullptr;
  TCheckFld* OtrimPT = nullptr;
  TCheckFld* OleadPT = nullptr;

  // ---- run-time fields (speeds in % of design shaft speed)
  int32_t NptsensFnr = -1, TcorrptsensFnr = -1, TrimPTFnr = -1, LeadPTFnr = -1;
  int32_t istatePTtrimmer = -1;
  // The PT shaft of the current pass (found by its ID in every pass).
  TShaft* PTshaft = nullptr;
  double TcorrPT = 0, TsensPT = 0, NpercPT = 0, NsensPT = 0, NcsensPT = 0;
  double SFncPT = 1, SFnPT = 1, NPTgovactual = 0;
  double SF_FBPT = 1;
  double FBPTrefsch = 0, FBPTrefschdes = 0, FBPTref = 0;
  double DroopPTsch = 0, DroopPT = 0, FtrimPT = 0, FleadPT = 0;
  double NerrorPT = 0;
  double FBPTtrimsch = 0, FBPTtrim = 0, FBPTtrimstst = 0, FBPTstst_fulltrim = 0;
  double FBPTleadsch = 0, FBPTlead = 0;
  double FBPT = 0;
  double PT_ctrlout_min = 0, PT_ctrlout_max = 0;

  // ---- overrides
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void DesignDataToLines(TStrings* Lines) override;
  void InitializeControlStates() override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  bool CheckComponent(TCalcMode Mode) override;
  void GovernorShaftsGeneral(TStrings* Lines) override;
  void ScheduleDataToLines(TStrings* Lines) override;
  void SetUnits() override;

  TPTGovOption Option() const;
  void PTscheduleGraphBtnClick(TObject* Sender);
  // Unit texts, parameter types and scale of PTGovGrid's columns by option
  // and unit system; the output column titled with the option.
  void PTGovGridColumns1UnitSystemChange();

private:
  bool FullTrimPTActive() const;
  bool CalcPTLoop(TCalcMode Mode);
  bool InjectPTOutput(TCalcMode Mode);
};
