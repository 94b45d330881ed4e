// The inlet: where the engine's flow begins.
//
// Its entry is the free stream of the model's current ambient and flight
// conditions (total pressure and temperature, composition, flight Mach number
// and true airspeed). The exit total pressure is the entry total pressure
// times a ram recovery factor RR, from one of four models:
//  0  the MIL-E-5008B relation of the flight Mach number M
//       RR = 1                          for M <= 1,
//       RR = 1 - 0.075 (M - 1)^1.35     for 1 < M < 5,
//       RR = 800 / (M^4 + 935)          for M >= 5,
//     scaled so that the design point has the design RR;
//  1  a user value (off design) or the design value;
//  2  the design pressure loss scaled with the square of the corrected flow,
//       RR = 1 - (Wc / Wc_des)^2 (1 - RR_des);
//  3  a map of RR over Mach number and corrected flow, scaled on the loss
//     1 - RR and corrected for Reynolds effects.
// The exit corrected flow is a solver state ("Wc exit", 1 at the design
// point). The inlet adds its ram drag W Vflight and its free-stream capture
// area W / (rho V) to the model totals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/framework/Gasiocompform.h"
#include "source/gas/Atmosphere.h"

class TInletMap;
class TCalcContext;

// The MIL-E-5008B ram recovery at flight Mach number M.
double MilStdRamRecovery(double M);

// The current ambient and flight conditions of the model (what its flight
// conditions object holds for the pass), or nullptr when the model has none.
const TAmbConditions* ModelAmbConditions(const TCalcContext* Model);
// The design-point conditions of the model's flight conditions, or nullptr.
const TAmbConditions* ModelDesignAmbConditions(const TCalcContext* Model);

class TInlet : public TGasiocompform {
public:
  ZOL_CLASS(TInlet)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TInlet(TComponent* AOwner);
  ~TInlet() override;

  // ---- input fields (ModelOpt: the ram recovery model), made from Inputs
  TNumFld* RRuser = nullptr;
  TNumFld* Wdes = nullptr;
  TNumFld* RRdes = nullptr;
  TNumFld* Ainletfront = nullptr;
  TNumFld* InletNr = nullptr;
  TNumFld* Wcmapdes = nullptr;
  TNumFld* Minmapdes = nullptr;
  TCheckFld *Ord = nullptr, *OA0 = nullptr, *OCaptureRatio = nullptr;
  TStringFld* InletEntryStationNumber = nullptr;
  TGroupBox* AmbientGBox = nullptr; // "Ambient conditions" (information only)
  TNumFld *Ps0des = nullptr, *Ts0des = nullptr, *Pt0des = nullptr, *Mach0des = nullptr,
          *MILStdRR = nullptr;
  TButton* SetToMilStdBtn = nullptr; // "Set to MIL Std RR"

  // ---- run-time fields
  int32_t istate1 = 0;
  double RR = 1;
  int32_t iSFmach = 1, iSFRR = 3;
  TGasconditions Outdes;
  double FreeStreamArea = 0, CaptureRatio = 0, Macha = 0, Vta = 0, RD = 0, dPreldes = 0;
  double Minmap = 0;
  std::string TempAmbientHint;
  bool TempAmbientShowHint = false;
  // The ram recovery map ("Ram Recovery Factor" over Mach number and
  // corrected flow): the gas-path base's map, made with the form.
  TInletMap* InletMap() const;

  // ---- virtual operations added, in slot order
  virtual bool CalcRRforOtherOption(TCalcMode Mode);
  virtual bool CalcDesignExitPt(TCalcMode Mode, double& Pt);
  virtual bool CalcInletFrontStatics(TCalcMode Mode, bool RefuseSupersonic);
  virtual void UpdateMilStdOptionCaption();
  virtual bool GetRRfromMap(TCalcMode Mode, double MachNr, double Wcin, double& RRmap);

  // ---- overrides
  std::string BleedlessKind() const override { return "an inlet"; }
  void InitializeControlStates() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool CalcNewStateBegin(TCalcMode CalcMode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcEnd(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  bool HasLink(TLinktype ALinkType) override;
  bool CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp) override;
  TColor DefaultCompColor() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  void MapDataToLines(TStrings* Lines) override;
  bool UseStdMap() override;
  void InitializeMapControls() override;
  void FormCreate(TObject* Sender) override;
  void SetMapCurveOutput() override;
  void ReSetMapCurveOutput() override;
  void SetINOutputOptionsInLinkedComps() override;
  void GetOutputOptionsFromLinkedComponents() override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;

  // ---- non-virtual operations
  // "Set to MIL Std RR".
  void SetToMilStdRR();
  // The information fields from the flight conditions' design page.
  void RefreshAmbientInfo();

  // ---- published properties
  double GetSFRR() const;
  void SetSFRR(double v);
  double GetSFmach() const;
  void SetSFmach(double v);

private:
  // The identification texts of the pass, made once per point so that a
  // pass builds no text.
  void RefreshIDTexts();
  std::string FIDstr, FMapIDstr;
  // The flight conditions' "Air speed data" output group, or nullptr.
  TControl* FlightSpeedOutputGroup() const;
  // The gas-path form at the exit, or nullptr.
  TGasiocompform* Downstream() const;
  // Fails the calculation with its message; False.
  bool Fail(const std::string& Msg, int32_t HelpCtx);
};
