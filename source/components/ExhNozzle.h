// The exhaust nozzle: the gas-path component that ends a flow path.
//
// It expands the entry gas through a throat (and, for a convergent-divergent
// nozzle, a larger exit) to the exhaust pressure Pe, and computes the flow the
// nozzle passes, the throat and exit states and the gross thrust
//   Fg = ((Ps_exit - Pe) A_exit + W_exit V_exit) CX.
// The gas is the real gas of the gas model throughout (isentropes of the
// NASA Glenn entropy, enthalpy including formation enthalpies).
//
// Flow regimes:
//  - convergent: the exit expands to Pe, or chokes at Mach 1 with its static
//    pressure above Pe (the pressure thrust is then positive);
//  - con-di, choked throat: the sonic throat temperature T* solves
//    H(T*) + a(T*)^2/2 = Ht; the flow of the throat is W* = A* a* Ps* / (R T*);
//    the supersonic exit temperature is the one whose isentropic flow through
//    the exit area equals W*. An exit pressure above Pe is under-expanded; one
//    below Pe is tested for a normal shock at the exit plane (momentum
//    rho1 V1^2 + P1 = rho2 V2^2 + P2, energy and continuity): a post-shock
//    pressure above Pe puts the shock outside the nozzle (the exit stays
//    supersonic), one below Pe moves it inside, and the exit is subsonic at Pe;
//  - con-di, unchoked: the exit expands fully to Pe and the throat is subsonic;
//  - ideal complete expansion: the exit always expands to Pe and its area
//    follows from the flow.
// At the design point the nozzle is calculated per unit throat area and the
// areas follow from the design flow; off design the areas are fixed (or set
// relative to design by a nozzle control).
//
// Iteration failures and a design pressure ratio below 1 do not end a pass:
// the Jacobian perturbations and intermediate steps of the solver may pass
// through them. The nozzle remembers the failure of the pass, and a point that
// converges with the failure present is refused with its message.
#pragma once

#include <cstdint>
#include <string>

#include "source/framework/Gasiocompform.h"
#include "source/framework/NozzleControl.h"
#include "source/gas/GasMixture.h"
#include "vcl/Numerics.h"

// Which flow the last nozzle calculation found.
enum TNozzleRegime {
  nrNone,             // not calculated, or failed
  nrReverse,          // entry total pressure below Pe: flow driven backwards
  nrConvergent,       // convergent exit, unchoked, expanded to Pe
  nrConvergentChoked, // convergent exit at Mach 1, Ps above Pe
  nrConDiUnchoked,    // con-di, subsonic throat, exit expanded to Pe
  nrIdealExpansion,   // con-di, choked, exit expanded completely to Pe
  nrUnderExpanded,    // con-di, supersonic exit at or above Pe
  nrShockOutside,     // con-di, over-expanded, the normal shock stands outside
  nrShockInside       // con-di, the shock stands inside, subsonic exit at Pe
};

// The nozzle flow calculation on its own: throat area, exit area (Out1.A),
// exhaust pressure and velocity coefficient in; throat and exit states out.
// The field names are those the exhaust nozzle form publishes.
class TNozzleFlow {
public:
  virtual ~TNozzleFlow() = default;

  // ---- inputs
  double Pe = 0;          // exhaust (back) pressure, Pa
  double Athroat = 0;     // effective throat area, m2
  double Acondiratio = 1; // exit over throat area
  double CV = 1;          // velocity coefficient
  bool ConDi = false;
  bool IdealCompleteExpansion = false;

  // ---- results
  TGasconditions Throat;
  TNozzleRegime Regime = nrNone;
  double Tsthroatcrit = 0, Hsthroatcrit = 0, Cthroat = 0, Wthroatcrit = 0;
  double Tsthroat1 = 0, Tsthroatmax = 0, Hsthroat = 0;
  double Tsshock = 0, Tsshock1 = 0, Psshock = 0, Hsshock = 0, Vshock = 0, Wshock = 0, Mshock = 0,
         Rhoshock = 0;
  double Gam1 = 0, Psexit1 = 0, Rhoexit = 0, Hsexit = 0;
  // The failure of the last calculation (empty when none) and its help context.
  std::string FlowFailure;
  int32_t FlowFailureHelpCtx = 0;

  // The flow calculation (the areas set): Out1 holds the entry state on entry
  // (its A the exit area) and the exit state on return; Throat likewise. In
  // cmDesign a pressure ratio below 1 fails. False with FlowFailure set.
  // CompIDstr and IDstr name the component in the messages.
  bool CalcNozzleFlow(TCalcMode Mode, const TGasconditions& In1, TGasconditions& Out1, double Acrcy,
                      const std::string& CompIDstr, const std::string& IDstr);

protected:
  // Records a failure of the flow calculation; False.
  bool FlowFails(const std::string& Msg, int32_t HelpCtx);

private:
  bool ChokedConDiExit(const TGasconditions& In1, TGasconditions& Out1, double R, double Acrcy,
                       const std::string& CompIDstr);
  bool UnchokedConDiThroat(const TGasconditions& In1, TGasconditions& Out1, double R, double Acrcy,
                           const std::string& CompIDstr);
  // The nozzle's own one-variable iteration; its failure text ("No
  // convergence in AFQUIR iteration in" + location) becomes the flow failure.
  TAFQUIR FIter;
};

class TExhNozzleForm : public TGasiocompform, public TNozzleFlow {
public:
  ZOL_CLASS(TExhNozzleForm)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TExhNozzleForm(TComponent* AOwner);

  // ---- input fields
  TCheckFld* ConDiNozzle = nullptr;
  TRadioGrpFld* Adespecoption = nullptr; // "Effective", "Geometric"
  TNumFld* CDthrdesNumFld = nullptr;
  TNumFld* AthrgeomdesNumFld = nullptr;
  TNumFld* Aratiodes = nullptr;
  TNumFld* CDexitdesNumFld = nullptr;
  TCheckFld* IdealCompleteExpansionCheckFld = nullptr;
  TNumFld* Cvjet = nullptr;
  TNumFld* CXInpFld = nullptr;
  TCheckFld* SeparateODCVCXCheckFld = nullptr;
  TNumFld* Cvjet_OD = nullptr;
  TNumFld* CxInpFld_OD = nullptr;
  TCheckFld* NoWErrEq = nullptr;
  TStringFld* ExhaustExitStationStringFld = nullptr;
  TStringFld* ExhaustThroatStationStringFld = nullptr;
  TGroupBox* ExitGBox = nullptr; // "Exit": the con-di inputs
  TLabel* UseNozzleCtrlLabel = nullptr;
  TButton* UpdateToDPBtn = nullptr; // "Update to DP"
  TCheckFld *Othroat = nullptr, *OFg = nullptr, *OShock = nullptr, *OTsfinal = nullptr,
            *Ocv = nullptr, *Ocx = nullptr, *Ocd = nullptr, *Oageom = nullptr, *OWerr = nullptr;

  // ---- run-time fields (SI)
  double Athroatrel = 1, Acondiratiodes = 1;
  double Athroatdes = 0, Athroatgeom = 0, Aexitgeom = 0, Athrgeomdes = 0, Aexitgeomdes = 0;
  double CD_thr = 1, CD_thrdes = 1, CD_exit = 1, CD_exitdes = 1;
  double CX = 1;
  double Fg = 0, Werror = 0, Tsfinal = 0, FNw = 0, Ppropw = 0;
  int32_t ierror1 = 0;
  std::string InterStatStr1; // throat station text
  // The flow failure of the last pass, reported when the point converges
  // with it.
  std::string PassFailure;
  int32_t PassFailureHelpCtx = 0;

  // ---- virtual operations added, in slot order
  virtual void SetNozzleAreas(TCalcMode Mode);
  virtual void CalcDesignAreas(TCalcMode Mode);
  virtual void SetThroatAreaFromFlow(TCalcMode Mode);
  virtual void CalcDesignThroatCD(TCalcMode Mode);
  virtual double GetThroatCD(TCalcMode Mode);
  virtual double GetExitCD(TCalcMode Mode);
  virtual double GetCX(TCalcMode Mode);
  virtual double GetCV(TCalcMode Mode);
  virtual void GetExhInputConditions(TCalcMode Mode);

  // ---- overrides
  std::string BleedlessKind() const override { return "an exhaust nozzle"; }
  void InitializeControlStates() override;
  void AfterLoad() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool CalcNewStateBegin(TCalcMode CalcMode) override;
  bool Calc(TCalcMode Mode) override;
  bool UsesReynoldsIndex() override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  // A converged point reports a nozzle flow that failed in its pass.
  bool AdditionalOutputOfPassAlone() const override { return PassFailure.empty(); }
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  bool HasLink(TLinktype ALinkType) override;
  bool CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) override;
  TColor DefaultCompColor() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  void VarGeometryDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void WriteToXML(TXmlNode Node) override;
  void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                  bool& AllowDelete,
                                                  const std::string& ANodeCfgIDPath) override;

  // ---- non-virtual operations
  // "Update to DP": the last design results into the design fields.
  virtual void UpdateToDPClick(TObject* Sender);
  bool FixedAreaNozzle() const;
  bool ConDi_() const;
  bool GeometricSpec() const;

  // ---- published properties
  double GetCDthroat() const { return CD_thr; }
  void SetCDthroat(double v) { CD_thr = v; }
  double GetCDexit() const { return CD_exit; }
  void SetCDexit(double v) { CD_exit = v; }

protected:
  // The identification texts of the messages, made once per point so that
  // a pass builds no text.
  void RefreshIDTexts();
  std::string FCompIDstr, FIDstr, FTsfinalLoc;
  // Shows or hides the control link point; the diagram is linked again when
  // that changes.
  void ShowControlLink(bool Show);
  // The field that depends on the area option.
  TNumFld* AreaSpecDependentFld() const;
  // The area option as last written.
  int FAdespecWritten = 0;
  // The flight true air speed of the pass, m/s (0 without conditions).
  double FlightVt() const;
  // The ambient static pressure of the pass, Pa (the standard one without
  // conditions).
  double AmbientPs() const;
};
