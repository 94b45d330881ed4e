// The compressor: raises the pressure of its inflow by the pressure ratio of
// a scaled compressor map and absorbs the work from its shaft.
//
// Design point: the map is read at its design point (Ncmapdes, Betamapdes)
// and scaled so that it gives the design inputs:
//   SFnc  = Ndes / (Ncmapdes * In1.RotorspeedCorrectionFactor)
//   SFpr  = (PRdes - 1) / (PRmapdes - 1)
//   SFwc  = In1des.Wc / Wcmapdes
//   SFeta = ETAdes / Etamapdes.
// Off-design the map is read at Ncmap = N / (SFnc * RotorspeedCorrectionFactor)
// and beta = Betamapdes * State[beta]; PR = SFeff_pr (PRmap - 1) + 1,
// Wc = SFeff_wc Wcmap, ETA = SFeff_eta Reynolds(RNIrel) ETAmap. The solver
// closes the flow with the error "W-Wmap" = (In1.Wgas - Wmap) / In1des.Wgas.
// The shaft takes the absorbed power W dH (less bleed work); the surge margin
// is measured on the unscaled map and corrected for the pressure-ratio
// scaling.
#pragma once

#include "source/framework/Turbcompform.h"

class TComprform : public TTurbcompform {
public:
  ZOL_CLASS(TComprform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TComprform(TComponent* AOwner);

  // ---- inputs
  TNumFld *PRdesFld = nullptr, *dPRperc = nullptr, *HXratioNumFld = nullptr;
  TCheckFld* Osm = nullptr;
  TLabel* WerrorNoteLabel = nullptr;

  // ---- run-time values
  double PRmapdes = 0, Wcmapdes = 0;
  double SurgeMargin = 0;
  double Winvoldyn = 0;
  int32_t istateBeta = 0, ierror1 = 0;

  // ---- new virtual operation
  // ODmaps: the model's NeedODmaps() for this pass.
  virtual bool CalcSurgeMargin(bool ODmaps);

  // ---- overrides
  // The calculation takes the bleeds of the grid.
  std::string BleedlessKind() const override { return ""; }
  TColor DefaultCompColor() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool Calc(TCalcMode Mode) override;
  // Only a map whose Reynolds factor varies reads the inlet's index.
  bool UsesReynoldsIndex() override;
  bool GetWcPRETAfromMap(TCalcMode Mode, double ANcmap, double ABetamap, double& AWcmap,
                         double& APRmap, double& AETAmap) override;
  void SetDeterioration(TCalcMode CalcMode) override;
  void SaveDeterioration() override;
  void AddMeasurementsAndConditions() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void DesignDataToLines(TStrings* Lines) override;
  void DeteriorationDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void InitializeMapControls() override;
  void FormCreate(TObject* Sender) override;

  // The effective deterioration percentage of the pressure ratio.
  double GetdPRperc() const;
  void SetdPRperc(double v);
  TCompressorMap* CompressorMap() const;

private:
  void MakeMap();
  // Heat entering before compression raises the work (heat soak in
  // transients, heat sinks always).
  bool CorrectCompression_with_Q(double Q);
};
