// The duct base: what every duct-like gas-path component shares (the duct,
// the rotating duct, the heat exchangers).
//
// Each of up to two flows has a relative total-pressure loss dPrel, so that
// Pt_out = (1 - dPrel) Pt_in, from one of three options:
//  0  the design loss scaled with the corrected flow: dPrel = dPrel_des (Wc / Wc_des)^2;
//  1  a user value off design (the design loss at the design point);
//  2  a loss map "Wc - dPrel", scaled at the design point onto the design
//     loss and the design corrected flow, and corrected for Reynolds effects.
// A loss of 1 or more would leave no pressure: it is refused.
// Optionally the fundamental loss of heating a gas in a constant-area duct
// lowers the exit pressure further.
//
// CalcFlow turns one inlet state into one exit state: pressure loss, mixing
// of bleed in-flows, the energy balance with heat input and bleed
// extraction, exit equilibrium and statics, then the exit-temperature loop
// in which heat soak, heat-sink heat and volume dynamics settle together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/framework/Gasiocompform.h"
#include "vcl/FormBuilder.h"

class TGasioductform : public TGasiocompform {
public:
  ZOL_CLASS(TGasioductform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TGasioductform(TComponent* AOwner);
  ~TGasioductform() override;

  // ---- input fields, made from Inputs
  TTabSheet *dP1TSheet = nullptr, *dP2TSheet = nullptr;
  TNumFld *dprel1des = nullptr, *dprel2des = nullptr;
  TRadioGrpFld *DpOptions1 = nullptr, *DpOptions2 = nullptr;
  TNumFld *Dprel1 = nullptr, *Dprel2 = nullptr;
  TCheckFld *CalcDp1Fund = nullptr, *CalcDp2Fund = nullptr;
  TNumFld *A1 = nullptr, *A2 = nullptr;
  TNumFld *WcDp1mapdes = nullptr, *WcDp2Mapdes = nullptr;
  TLabel *Dp1NoteLabel = nullptr, *Dp2NoteLabel = nullptr;
  TMapControlFrame *PressLossMapFlow1ControlFrame = nullptr,
                   *PressLossMapFlow2ControlFrame = nullptr;
  // Older projects' map file names and map sources, read and kept.
  TStringFld *Dp1MapFilenameFld = nullptr, *Dp2MapFilenameFld = nullptr;
  TRadioBtnFld *DpLossMap1LocalRadioBtnFld = nullptr, *DpLossMap1FileRadioBtnFld = nullptr,
               *DpLossMap2LocalRadioBtnFld = nullptr, *DpLossMap2FileRadioBtnFld = nullptr;

  // ---- run-time fields
  std::unique_ptr<TMap1in_1out> MapDp1, MapDp2;
  int32_t iSFdp = 2;
  double dPtrelaerodyn1 = 0, dPtrelaerodyn2 = 0;
  TGasComposition OverallInFlowGasComposition{};
  // The fuel the bleed in-flows carry (combustion products do), kg/s.
  double OverallInFlowWfuel = 0;
  // When nothing acts inside the exit-temperature loop (no heat soak, heat
  // sink or volume dynamics) every pass repeats the first: one is run. Off
  // only to show that the shortcut changes nothing.
  bool ExitLoopShortcut = true;

  // The relative loss of one flow (see above); sets dPtrelaerodyn and
  // Outcond.Pt. False after its message (a failed map lookup, a loss of 1
  // or more).
  bool CalcDp(TCalcMode aMode, TGasconditions& Incond, TGasconditions& Outcond,
              TGasconditions& Inconddes, double& SFdP, double& SFwcdpmap, double& dPtrelaerodyn,
              int32_t DpOptions, TMap1in_1out* MapDp, double dprel, double dpreldes,
              double wcdpmapdes);

  // The arguments of CalcFlow beside the states: the flow (1 or 2), its
  // dynamic elements, switches and data.
  struct TFlowArgs {
    int32_t Flownr = 1;
    int32_t HsTFnr = -1, VoldTFnr1 = -1, VoldTFnr2 = -1;
    bool CalcHeatSoakage = false, CalcDpfund = false, CalcVdyn = false;
    int32_t DpOptions = 0;
    TMap1in_1out* MapDp = nullptr;
    double Afundploss = 0, Vol = 0, Qhx = 0;
    double AGmtl = 0, FCds = 0, Mmtl = 0, Cpmtl = 0, Lmtl = 0, Kmtl = 0;
    double Wbleedintot = 0, WHbleedintot = 0;
    double dprel = 0, dpreldes = 0, wcdpmapdes = 0;
    const TGasComposition* OverallInFlowGasComposition = nullptr;
    double Wfuelbleedintot = 0;
    // The flow's own exit area field (nil: Aexit1).
    TNumFld* Aexit = nullptr;
  };
  // The heat-soak and loss results of one flow.
  struct TFlowResults {
    double* Thsink;
    double* Qhsink;
    double* Tauhs;
    double* Uhs;
    double* FChs;
    double* dPtrelaerodyn;
    double* AnMdot;
  };
  // One inlet state into one exit state; False after the message of what
  // failed (an exit temperature that does not settle included).
  bool CalcFlow(TCalcMode aMode, const TFlowArgs& Args, TGasconditions& Incond,
                TGasconditions& Outcond, TGasconditions& Inconddes, TFlowResults Results);
  // Flow 1 or 2 through CalcFlow with this form's own fields of that flow
  // (only the inputs its options use are read), the heat Qhx into it and,
  // for flow 1, the bleed in-flows.
  bool CalcFlowOf(TCalcMode Mode, int32_t Flow, double Qhx, double AWbleedintot = 0,
                  double AWHbleedintot = 0);
  // The loss map of a flow's SF entries.
  double MapSF(TMap1in_1out* M, int32_t Index) const { return M ? M->SF[Index] : 1.0; }

  // ---- overrides
  // The calculation takes the bleeds of the grid.
  std::string BleedlessKind() const override { return ""; }
  bool UsesReynoldsIndex() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcInit() override;
  bool CalcNewStateBegin(TCalcMode CalcMode) override;
  bool InitMaps() override;
  void InitializeControlStates() override;
  void InitializeMapControls() override;
  void SetMapCurveOutput() override;
  void ReSetMapCurveOutput() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void DesignDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void AfterLoad() override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void CancelbtnClick(TObject* Sender) override;

  // ---- published properties
  double GetSFdp() const { return MapSF(MapDp1.get(), iSFdp); }
  void SetSFdp(double v) {
    if (MapDp1) MapDp1->SF[iSFdp] = v;
  }
  double GetSFdp2() const { return MapSF(MapDp2.get(), iSFdp); }
  void SetSFdp2(double v) {
    if (MapDp2) MapDp2->SF[iSFdp] = v;
  }
  double GetSFwc2() const { return MapSF(MapDp2.get(), iSFwc); }
  void SetSFwc2(double v) {
    if (MapDp2) MapDp2->SF[iSFwc] = v;
  }

protected:
  // The flow-2 tab is shown (a descendant with one flow hides it).
  bool Flow2Shown();
  // The pressure-loss report lines of one flow.
  void FlowLossToLines(TStrings* Lines, int32_t Flow);
  // The block's component identification (the name without a block).
  std::string CompIDText();
  // IDstr, made once per point so that a pass builds no text.
  const std::string& PassIDstr();
  // The bleeds grid has a bleed (more than one row, or one of a type).
  bool HasBleeds();

private:
  std::string FPassIDstr;
};
