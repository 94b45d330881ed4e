// The operating envelope scheduler: the input of a steady-state series over
// an operating envelope.
//
// From up to four lists (altitude or static pressure, temperature, flight
// speed, and the input value of one control) it writes one row per
// combination into the series table of the flight conditions and of the
// chosen control, indexed by point number. Speed limits (calibrated air
// speed or impact pressure Pt - Ps, the lower one only above the altitude
// Zpqmin0) cut each speed sweep to the flyable envelope; with "Output on
// limits" the limit crossings become points of their own, as do the
// altitude Zpqmin0 and the altitude at which the upper limit meets the last
// speed of the list. The component takes no part in the calculation.
//
// Limits apply only with the standard atmospheres ("ISA", "ISA+"): the
// "Custom" atmosphere has no altitude to relate them to, and its dialog
// hides them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/StdCtrls.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/gas/Atmosphere.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"

class TCtrlForm;
class TFormFlyCon;

inline constexpr const char* OperEnvCtrlNotFoundMsg =
    "Could not find Power/Control setting component \"%s\"!";
inline constexpr const char* OperEnvNoCtrlMsg = "No Control component selected on tab sheet \"%s\"";
inline constexpr const char* OperEnvListOrderMsg =
    "No consistent ascending or descending\r\norder of %s values in list";
inline constexpr const char* OperEnvSpeedAscendingMsg = "%s List must always be ascending";
inline constexpr const char* OperEnvLimitsMsg =
    "Maximum Vc or q limit value must be larger than 0\r\nand larger than minimum value\r\nin ";
inline constexpr const char* OperEnvNoIntersectMsg =
    "No convergence in Zpmax q or Vc max intersection iteration\r\nin ";
inline constexpr const char* OperEnvIvIndexMsg = "Error finding iv index in VNumGrid";
inline constexpr const char* OperEnvNextPointMsg = "Error finding next list point";
inline constexpr const char* OperEnvRunCaseMsg =
    "The \"Operating envelope scheduer\" is a case input\r\ncontroller for the Steady State "
    "Series run case mode.\r\nPlease select the St.St. Series run case mode!";
inline constexpr const char* OperEnvGeneratedMsg =
    "%d data points (+ %d initial pts)\r\ngenerated in\r\n\r\n%s\r\n\r\ndata transient input "
    "tables";
inline constexpr const char* OperEnvApplyQuestion = "Apply envelope?";
inline constexpr const char* OperEnvTooLargeMsg =
    "An envelope of up to %d points is too large (at most %d).\r\nShorten the lists.";

// The list helpers (column 0, data rows; SI values).
// Order := the column's order; False after the error (naming Caption) when
// a list of more than one value is neither ascending nor descending.
bool CheckListOrder(TNumGrid* AGrid, TColumnOrder& Order, const std::string& Caption);
// X lies strictly between data rows ARow and ARow + 1 (more than 1e-14 from
// each, in either direction); False for the last row or beyond.
bool ValueBetweenRows(TNumGrid* AGrid, int32_t ARow, double X);
// Some data row differs from X by less than Tolerance.
bool ValueInList(TNumGrid* AGrid, double Tolerance, double X);

class TOperEnvSchedForm : public TZOLmodelcompform {
public:
  ZOL_CLASS(TOperEnvSchedForm)
  ZOL_DECLARED_INPUTS
  explicit TOperEnvSchedForm(TComponent* AOwner);
  ~TOperEnvSchedForm() override;

  // ---- pages
  TTabSheet *FlightTabSheet = nullptr, *CtrlTabSheet = nullptr, *OptionsTabSheet = nullptr;
  // ---- "Flight/Ambient conditions"
  TGroupBox* Env1GroupBox = nullptr;
  TCheckFld* EnvPactive = nullptr;
  TNumFld *EnvPstart = nullptr, *EnvPend = nullptr, *EnvPincr = nullptr;
  TNumGrid* PNumGrid = nullptr;
  TButton* Env1SpeedButton = nullptr;
  TGroupBox* Env2GroupBox = nullptr;
  TCheckFld* EnvTactive = nullptr;
  TNumFld *EnvTstart = nullptr, *EnvTend = nullptr, *EnvTincr = nullptr;
  TNumGrid* TempNumGrid = nullptr;
  TButton* Env2SpeedButton = nullptr;
  TGroupBox* Env3GroupBox = nullptr;
  TCheckFld* EnvVactive = nullptr;
  TNumFld *EnvVstart = nullptr, *EnvVend = nullptr, *EnvVincr = nullptr;
  TNumGrid* VNumGrid = nullptr;
  TButton* Env3SpeedButton = nullptr;
  TGroupBox* LimitsGbox = nullptr;
  TRadioBtnFld *NoLimitsRBtnFld = nullptr, *VcLimitsRBtnFld = nullptr, *qlimitsRBtnFld = nullptr;
  TNumFld *q_or_VcminFld = nullptr, *q_or_VcmaxFld = nullptr, *Zpqmin0 = nullptr;
  TCheckFld* OutpOnLimitsCheckFld = nullptr;
  // ---- "Power/Control settings"
  TComboBoxFld* OperEncSchedCtrlCompCBoxFld = nullptr;
  TGroupBox* CtrlGroupBox = nullptr;
  TCheckFld* EnvCtrlActive = nullptr;
  TNumFld *Ctrlstart = nullptr, *Ctrlend = nullptr, *Ctrlincr = nullptr;
  TNumGrid* CtrlNumGrid = nullptr;
  TButton* CtrlSpeedButton = nullptr;
  // ---- "Options"
  TCheckFld *AutoCfgTransOptionsCheckFld = nullptr, *AutoDeactivateCheckFld = nullptr;
  TNumFld* NpointIntervalsNumFld = nullptr;
  TCheckFld* AutoBreakCheckFld = nullptr;
  TNumFld* StartPointNrNumFld = nullptr;
  TCheckFld* Reset0todesCheckFld = nullptr;
  // ---- buttons
  TButton *ApplyEnvelopeBtn = nullptr, *TransGraphBtn = nullptr;

  // ---- working fields (not stored)
  int32_t pointnr = 0;
  bool DoNotRefreshLists = false;
  TCtrlForm* OperEnvSchedControlComp = nullptr;
  bool EnvelopeApplied = false;
  TAmbConditions OperEnvAmbConditions;
  double Vcmin = 0, Vcmax = 0, Machmin = 0, Machmax = 0, Vtmin = 0, Vtmax = 0;
  double Vvaluemin = 0, Vvaluemax = 0, Vvaluemin_env = 0, Vvaluemax_env = 0;
  double Vvaluestart = 0, Vvalueend = 0, Vvalueuntilend = 0;
  double Zp_Vmaxlimit_intersect = -1e12;
  double ParTolerance = 0;
  double Pvalue = 0, Tvalue = 0, Vvalue = 0;
  // The envelope graph window (created with the component when the graphs
  // are linked in, freed with it).
  TForm* OperEnvGraphForm = nullptr;
  // Recorded for hosts and tests: the dialog asked to be closed (outside
  // steady-state series cases), and how often the hourglass was shown.
  bool CloseRequested = false;
  int32_t HourglassCount = 0;

  // ---- operations
  bool ApplyEnvelope();
  void DetermineVlimits(TAmbConditions& ACond);
  void GotoNextDiscreteIncrementorLimitPointvalue(TNumGrid* ANumGrid, double& CurVal,
                                                  bool Ascending, double Endval, int32_t& iindex);
  bool LimitsActive();
  bool CorrectRuncaseMode();
  void GenerateList(TNumGrid* AGrid, double Start, double End, double Incr);
  void Enable_Disable_EnvXGroupBox(TGroupBox* EnvXGroupBox, bool DoEnable);
  static void CopyFieldLabel(TNumFld* Source, TNumFld* Dest);
  // The model's flight conditions, or nullptr.
  TFormFlyCon* FlyCon() const;
  // The names of the controls the scheduler can drive, sorted.
  void FillControlNames(TStrings* Items);

  // ---- event handlers
  void EnvChanged(TObject* Sender);
  void ListCellChanged();
  void RegenerateGroupList(int32_t Group);
  void ControlChosen();
  void TransGraphBtnClick(TObject* Sender);

  // ---- overrides
  void InitializeControlStates() override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;

private:
  struct TGroup {
    TGroupBox* Box;
    TCheckFld* Active;
    TNumFld *Start, *End, *Incr;
    TNumGrid* List;
  };
  TGroup Group(int32_t G);
  int32_t AtmosModel() const;
  int32_t SpeedKind() const;
  double& SpeedField(TAmbConditions& C) const;
  bool RunEnvelope();
};
