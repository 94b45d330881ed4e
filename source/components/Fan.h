// The fan: a compressor with one inlet and two exits, the core stream
// (Out1) and the bypass or duct stream (Out2), each compressed on its own
// scaled compressor map (core map "Map", duct map "MapDuct").
//
// The bypass ratio BPR = duct flow / core flow is a solver state, scaled
// to 1 at BPRdes; each side has its map beta state (map option "Map") and
// a flow error "W-Wmap core" / "W-Wmap duct" that compares the side's
// scaled map flow with its effective inlet flow.
//
// The maps are scaled at the design point as the compressor's map is, the
// design corrected flow divided in the design split 1 : BPRdes.
//
// The effective split. The maps were measured at the design split; the
// correction factor CF moves the split the maps see with the actual one:
//   xd = BPRdes / (BPRdes + 1),  x = BPR / (BPR + 1),
//   x' = xd + CF (x - xd),       BPRmap = x' / (1 - x').
// With CF < 1 off design, flow that the maps count on one side leaves
// through the other, so the streams exchange enthalpy and pressure: the
// side that receives flow (the core when BPR <= BPRmap) leaves mixed with
// the other side's state. The exchanged stream's temperature follows its
// new enthalpy, and the side powers are taken after the exchange, so that
// the shaft power is always the exit enthalpy flow less the inlet's
// (divided by the gearbox efficiency).
#pragma once

#include <memory>

#include "source/framework/Turbcompform.h"

class TFan : public TTurbcompform {
public:
  ZOL_CLASS(TFan)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TFan(TComponent* AOwner);
  ~TFan() override;

  // ---- inputs
  TNumFld *BPRdes = nullptr, *PRdescore = nullptr, *PRdesduct = nullptr, *ETAdesduct = nullptr;
  TNumFld *ETAgearbox = nullptr, *CF = nullptr;
  TRadioGrpFld* DuctMapOptionsRadioGrpFld = nullptr;
  TNumFld *Ncmapdesduct = nullptr, *Betamapdesduct = nullptr;
  TCheckFld *DuctNoNegativeMapEtaCheckFld = nullptr, *NoWErrEqDuct = nullptr;
  TNumFld *dPRcoreperc = nullptr, *dPRductperc = nullptr, *dWcductperc = nullptr,
          *dETAductperc = nullptr;
  TCheckFld *Obpr = nullptr, *Osm = nullptr;
  TMapControlFrame* DuctMapControlFrame = nullptr;
  // Older fields, read from older projects and copied into the duct map's
  // frame.
  TStringFld* MapFileNameDuctFld = nullptr;
  TComboBoxFld* MapInterpolTypeDuct = nullptr;
  TRadioBtnFld *MapLocalDuctRadioBtnFld = nullptr, *MapFileDuctRadioBtnFld = nullptr;
  TCheckFld* ResetMapSFDuctCheckFld = nullptr;

  // ---- run-time values (SI)
  double BPR = 0, BPRmap = 0, Wcorr = 0, Wincore = 0, Winduct = 0;
  double Ncmapcore = 0, Ncmapduct = 0, Betamapcore = 0, Betamapduct = 0;
  double Wcmapcore = 0, Wcmapduct = 0, ETAmapcore = 0, ETAmapduct = 0, PRmapcore = 0, PRmapduct = 0;
  double Wcmapdescore = 0, Wcmapdesduct = 0, PRmapdescore = 0, PRmapdesduct = 0, Etamapdescore = 0,
         Etamapdesduct = 0;
  double Wcdescore = 0, Wcdesduct = 0;
  double PRcore = 0, PRduct = 0, ETAcore = 0, ETAduct = 0, ETApolycore = 0, ETApolyduct = 0;
  double Wcompccore = 0, Wcompcduct = 0, Wcompcoregas = 0, Wcompductgas = 0, Wcompcore = 0,
         Wcompduct = 0;
  double dHWcore = 0, dHWduct = 0, Wcoreeff = 0, Wducteff = 0;
  double SurgeMarginCore = 0, SurgeMarginDuct = 0;
  double Ttoutmean = 0, Ptoutmean = 0, Houtmean = 0, ETAmean = 0, Tmean = 0, Wout = 0, Wouttot = 0;
  int32_t istateBPR = 0, istateBetacore = 0, istateBetaduct = 0, ierrorWcore = 0, ierrorWduct = 0;

  // ---- new virtual operation
  virtual bool ReadMaps(TCalcMode Mode, double ABetamapcore, double ANcmapcore, double ABetamapduct,
                        double ANcmapduct, double& AWcmapcore, double& AETAmapcore,
                        double& APRmapcore, double& AWcmapduct, double& AETAmapduct,
                        double& APRmapduct);

  // ---- overrides
  // The calculation takes the bleeds of the grid.
  std::string BleedlessKind() const override { return ""; }
  TColor DefaultCompColor() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool SetStateFromData() override;
  bool Calc(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  bool CheckComponent(TCalcMode Mode) override;
  void SetDeterioration(TCalcMode CalcMode) override;
  void SaveDeterioration() override;
  void AddMeasurementsAndConditions() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void OutputUnscaledMapParsTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;
  void DeteriorationDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void InitializeMapControls() override;
  void SetExitStaticOptionLabels() override;
  void SetMapCurveOutput() override;
  void Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget) override;
  bool InitMaps() override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void AfterLoad() override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;
  void OKbtnClick(TObject* Sender) override;
  void CancelbtnClick(TObject* Sender) override;

  TCompressorMap* CoreMap() const;
  TCompressorMap* DuctMap() const { return MapDuct.get(); }
  int32_t DuctMapOption() const { return DuctMapOptionsRadioGrpFld->ItemIndex(); }

  // Published property accessors.
  double GetSFncduct() const;
  void SetSFncduct(double v);
  double GetSFprduct() const;
  void SetSFprduct(double v);
  double GetSFetaduct() const;
  void SetSFetaduct(double v);
  double GetSFwcduct() const;
  void SetSFwcduct(double v);
  double GetdPRcoreperc() const;
  void SetdPRcoreperc(double v);
  double GetdPRductperc() const;
  void SetdPRductperc(double v);
  double GetdWcductperc() const;
  void SetdWcductperc(double v);
  double GetdETAductperc() const;
  void SetdETAductperc(double v);

protected:
  std::array<std::string, 5> MapFrameFieldNames() override;

private:
  std::unique_ptr<TCompressorMap> MapDuct;
  void MakeMaps();
  // The duct map's scale factor of an index, with the duct frame's "No
  // scaling".
  double SFeffDuct(int32_t Index) const;
};
