// The gas generator governor: a fuel control that turns a power lever angle
// (PLA) into a fuel flow as a hydro-mechanical governor does.
//
//   PLA --Ndemgrid--> Ndem;  Nerror = Nsch - Nschactual (schedule terms)
//   Wf/Pb = Wf/Pb ref + trim + lead + droop x Nerror      (GovGrid at Nsch)
//   Wf/Pb clamped to [Wf/Pb min, Wf/Pb max]        (AccelDecelGrid at N)
//   Wf = lag(Wf/Pb x Pb sensed) clamped to [Wf min, Wf max]
//
// The schedules are scaled at the design point (SFnsched, SFndem, SFwfpb)
// so that the design PLA gives the combustor's design fuel flow at the
// design speed: only their shapes relative to the design row act. The trim
// integrates in schedule units and is scaled like the other Wf/Pb terms.
// With "Fully Trimmed Steady-State" a steady state adds the solver state
// "N trimmed Wf" (the fuel flow over its design value) and the error
// "N trimmer" (no speed error left); the trim that state implies starts the
// integrator of the following transient.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/FuelCtrlForm.h"

class TNumGrid;
class TShaft;

// Wf/Pb display scales (display value = SI value / scale) and unit texts.
inline constexpr double WfPbScaleSI = 1e-5;
inline constexpr double WfPbScaleImperial = 6.578801119940893e-05;

class TGovctrlForm : public TGenFuelCtrlForm {
public:
  ZOL_CLASS(TGovctrlForm)
  ZOL_DECLARED_INPUTS
  explicit TGovctrlForm(TComponent* AOwner);

  // ---- fields
  TNumFld* Nschdes = nullptr;
  TStringFld* ShaftID = nullptr;
  TNumFld* Pbbleednr = nullptr;
  TNumFld* TauN = nullptr;
  TNumFld* TauPb = nullptr;
  TNumFld* TauTcorr = nullptr;
  TNumFld* WfmaxNumFld = nullptr;
  TNumFld* WfminNumFld = nullptr;
  TNumGrid* Ndemgrid = nullptr;
  TNumGrid* GovGrid = nullptr;
  TNumGrid* AccelDecelGrid = nullptr;
  TButton* ScheduleGraphBtn = nullptr; // "&Graph Schedules": the three schedules in one window
  TCheckFld* StStFullTrim = nullptr;
  TCheckFld* CorrectedNdem = nullptr;
  TCheckFld* CorrectedN_in_gov_and_acdecsched = nullptr;
  TCheckFld* CorrectedWfPb = nullptr;
  TCheckFld* AutoFRlimit = nullptr;
  TRadioGrpFld* FRToption = nullptr;
  TNumFld* FRT = nullptr;
  TCheckFld* Owf = nullptr;
  TCheckFld* Owfpb = nullptr;
  TCheckFld* OPb = nullptr;
  TCheckFld* Otcorr = nullptr;
  TCheckFld* Odroop = nullptr;
  TCheckFld* ONdem = nullptr;
  TCheckFld* Onsensed = nullptr;
  TCheckFld* Olead = nullptr;
  TCheckFld* Otrim = nullptr;
  TCheckFld* Onerror = nullptr;

  // ---- run-time fields (SI; speeds in % of design shaft speed)
  int32_t NsensFnr = -1, PbsensFnr = -1, TcorrsensFnr = -1, TrimFnr = -1, LeadFnr = -1, WfFnr = -1;
  int32_t istatetrimmer = -1, ierrortrimmer = -1;
  // The governed shaft of the current pass (found by its ID in every pass).
  TShaft* Shaft = nullptr;
  double Nperc = 0, Nsens = 0, Ncsens = 0, Tcorr = 0, Tcorrsens = 0, SqrtTheta = 1, Pb = 0,
         Pbsens = 0;
  double PLAactual = 0, Ndem = 0, Ncdem = 0, Nsch = 0, Nschactual = 0, Nschedmax = 0,
         Ncschedmax = 0, NFRTmax = 0;
  double SFnsched = 1, SFndem = 1, SFwfpb = 1;
  double WfPbdes = 0, WfPbrefschdes = 0;
  double WfPbrefsch = 0, Droopsch = 0, WfPbmaxsch = 0, WfPbminsch = 0, Ftrim = 0, Flead = 0,
         WfPbtrimsch = 0, WfPbleadsch = 0;
  double WfPbref = 0, Droop = 0, WfPbmax = 0, WfPbmin = 0, WfPbtrim = 0, WfPblead = 0;
  double WfPbtrimstst = 0, Wfstst_fulltrim = 0, WfPbstst_fulltrim = 0;
  double Nerror = 0, WfPb = 0, Wfcalc = 0;
  // The design point has set the scale factors.
  bool DesignScaled = false;

  // ---- new virtual operations, in slot order
  virtual bool CalculateNdem_from_PLAactual();
  virtual bool CalcAccelDecelWfPbs();
  virtual bool CalculateWfPb_from_Ndem(TCalcMode Mode);
  virtual bool CalculateWf_from_WfPb(TCalcMode Mode);
  virtual void CalcLimitedWf(TCalcMode Mode);
  virtual void CalcPLAactual(TCalcMode Mode);
  virtual void GovernorShaftsGeneral(TStrings* Lines);
  virtual void ScheduleDataToLines(TStrings* Lines);

  // ---- overrides
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool Calc(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void InitializeControlStates() override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void SetUnits() override;
  void FormCreate(TObject* Sender) override;

  void GGSchedules(TStrings* Lines);
  void ScheduleGraphBtnClick(TObject* Sender);
  // Applies the unit text and scale of the Wf/Pb, gain columns to the grids.
  void SetGridColumnUnits();

protected:
  // Column YCol of Grid at X in column XCol (ascending, end rows held, one
  // row a constant); False for a table without rows or a failed lookup.
  static bool Lookup(TNumGrid* Grid, int32_t XCol, double X, int32_t YCol, double& Y);
  bool FullTrimActive() const;
  double WfPbScale() const;
  // The design point is refused: the message names what is empty or zero.
  bool RefuseDesign(const std::string& What);
};
