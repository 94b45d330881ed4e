// The turbomachinery component base: every rotating gas-path component that
// sits on a rotor shaft and works with a standard turbomachinery map
// (compressors, fans, turbines, turbine stages).
//
// It adds to the gas-path base the binding to a model shaft by the shaft's
// identifier, the speed option and gear ratio (impeller speed / shaft
// speed), the map design point, the variable-geometry schedule and the
// deterioration of the map (both as scale-factor sets, see
// TurbcompformCalc.h), the speed, power, efficiency and map outputs and the
// report lines. The thermodynamics are the descendants': they fill N to
// Werror, Betamap and TQshaft in their Calc.
//
// The map. A descendant creates its turbomachinery map (TTurbCompMap) with
// CreateTurbMap; the gas-path base keeps it. Its scale-factor sets are
// indexed 1 Beta, 2 Nc, 3 Wc, 4 Eta, 5 PR.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "source/framework/Gasiocompform.h"
#include "source/framework/ZOLcomp.h"
#include "source/maps/maphnd.h"

class TTurbcompform : public TGasiocompform {
public:
  ZOL_CLASS(TTurbcompform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TTurbcompform(TComponent* AOwner);

  // ---- fields (SI; speeds rpm)
  double Etamapdes = 0;
  double N = 0, Nperc = 0, Ncperc = 0, Nc = 0, Ncdes = 0;
  double Ncmap = 0, ETAmap = 0, PRmap = 0;
  double ETA = 0, ETApoly = 0, Omega = 0;
  double dHWadiab = 0, dHWadiab_des = 0;
  double Werror = 0;
  TShaft* Shaft = nullptr;
  double InputVar = 0;
  double Betamap = 0;
  double GearRatio = 1;
  double TQshaft = 0;
  double VaneAngle = 0;

  // ---- form controls
  TStringFld* ShaftID = nullptr;
  TNumFld *Nuserspec = nullptr, *GearRatioNumFld = nullptr;
  TNumFld *Ndes = nullptr, *Npercdes = nullptr, *DesGearRatioNumFld = nullptr, *ETAdes = nullptr;
  TCheckFld *PolytropicCheckFld = nullptr, *NoWErrEq = nullptr;
  TNumFld* Dtip = nullptr;
  TNumFld *Ncmapdes = nullptr, *Betamapdes = nullptr;
  TCheckFld* NoNegativeMapEtaCheckFld = nullptr;
  TNumFld* dETAperc = nullptr;
  TCheckFld* VarGeomExternalControl = nullptr;
  TRadioGrpFld* SchedParamRadioGrp = nullptr;
  TGroupBox *VarGeomScheduleGbox = nullptr, *EffectsGbox = nullptr, *ExtVarGeomCtrlGB = nullptr;
  TNumGrid* VarGeomGrid = nullptr;
  TControl* NumGridNavigator3 = nullptr;
  TNumFld *VGwceffect = nullptr, *VGpreffect = nullptr, *VGetaeffect = nullptr,
          *VGcontrolnr = nullptr;
  TGroupBox *OCompPerfGBox = nullptr, *OVarGeomGBox = nullptr, *OShaftGBox = nullptr;
  TCheckFld *Oncperc = nullptr, *Odhw = nullptr, *Oeta = nullptr, *Otq = nullptr,
            *Oetapoly = nullptr, *OWerr = nullptr, *Oncomprpm = nullptr, *Oncompperc = nullptr,
            *Ogearratio = nullptr, *OIGVangleCheckFld = nullptr, *Onrpm = nullptr,
            *Onperc = nullptr, *Obetamap = nullptr;

  // ---- virtual operations added, in slot order
  virtual std::string GetShaftID();
  virtual bool InitShaft();
  virtual bool GetWcPRETAfromMap(TCalcMode Mode, double ANcmap, double ABetamap, double& AWcmap,
                                 double& APRmap, double& AETAmap);

  // ---- overrides
  void InitializeControlStates() override;
  void SetDeterioration(TCalcMode CalcMode) override;
  void SaveDeterioration() override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void DeteriorationDataToLines(TStrings* Lines) override;
  bool CheckComponent(TCalcMode Mode) override;
  void AddMeasurementsAndConditions() override;
  void InitializeMapControls() override;
  void SetMapCurveOutput() override;
  void ReSetMapCurveOutput() override;
  // Both forms: the central list and a given list keep the shaft-speed rule.
  using TGasiocompform::SetOutputOptionsFromList;
  void SetOutputOptionsFromList(TStrings* List, bool DoSetMapParms) override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  void OutputUnscaledMapParsTo(TOutputTarget OutPutTarget) override;
  void VarGeometryDataToLines(TStrings* Lines) override;
  void MapDataToLines(TStrings* Lines) override;
  bool UseStdMap() override;
  void FormShow(TObject* Sender) override;
  // The binary field stream holds no frame fields: after the marker, each
  // map frame's name and the full name of its map file ("" for an embedded
  // map), so that a model read from such a stream finds its maps again.
  // Streams without them read as before.
  void CustomWriteToStream(TWriter* Writer) override;
  void CustomReadFromStream(TReader* Reader) override;

  // ---- non-virtual operations
  bool SetVariableGeom(TCalcMode CalcMode);
  bool GetVaneAngle(double Ncval, double& AVaneAngle);
  // The speed-state index (0 none yet, -1 speed set elsewhere).
  int32_t StateIndexN() const { return istateN; }
  // The turbomachinery map (nullptr before a descendant made it).
  TTurbCompMap* TurbMap() const;
  // The scale-factor sets in use.
  TScaleFactorSet& SF();
  TScaleFactorSet& SFdeter();
  TScaleFactorSet& SFvg();
  // SF x SFdeter x SFvg of an index; 1 with the map's "No scaling".
  double SFeff(int32_t Index) const;
  // The station string of the component's ratios ("_HPC").
  std::string RatioStr() const { return RatioStr1; }
  // The map-option radio group's item (0 "Map").
  int32_t MapOption() const;
  // A state value scaled to 1 at its design value: the design value, or 1
  // more than it when it is within 1e-15 of zero (a zero would freeze the
  // state).
  static double StateScale(double DesignValue);

  // ---- published Double properties
  double GetSFnc() const;
  void SetSFnc(double v);
  double GetSFpr() const;
  void SetSFpr(double v);
  double GetdWcpercProp() const;
  void SetdWcpercProp(double v);
  double GetdETApercProp() const;
  void SetdETApercProp(double v);

protected:
  int32_t istateN = 0;
  int32_t iSFnc = ::iSFnc, iSFpr = ::iSFpr;
  // The identification text that ends the calculation's messages, made once
  // per model initialisation, so that a pass builds no text.
  const std::string& Loc();
  TZOLLink* ControlLink = nullptr;
  // Makes the map (kept by the gas-path base).
  TTurbCompMap* CreateTurbMap(std::unique_ptr<TTurbCompMap> AMap);
  // The model's relative speed State[istateN], or the shaft's own when the
  // component owns no speed state.
  double RelativeShaftSpeed() const;
  // A state scaled to 1 at its design value Des, with an offset of 1 when
  // Des is within 1e-15 of zero: the value of State[istate] (Des when the
  // state index is below 1), and the state of a value.
  double ValueFromState(int32_t istate, double Des) const;
  void StateFromValue(int32_t istate, double Value, double Des);
  // Names of the map parameters' table columns for the map frame.
  virtual std::array<std::string, 5> MapFrameFieldNames();

  // What compressing components (compressor, fan) share.
  // N from the speed option (the speed state, the user's speed or the
  // shaft's), and the shaft's speed from N where the component sets it.
  void SetRotorSpeedFromOption();
  // A map design point with no pressure rise, flow or efficiency cannot be
  // scaled to the design point: False after a message naming the factor.
  bool RefuseMapScaleFactor(const std::string& Factor, const std::string& What, double ANcmap,
                            double ABetamap);
  // The bleeds of the bleeds grid taken from In1 with the compression's dH,
  // dPt and polytropic efficiency; the bleed sums are filled. False when a
  // bleed fails.
  bool CalcBleedFlows(TCalcMode Mode, double AdH, double AdPt, double AETApoly);
  // The surge margin on an unscaled map at (AWcmap, APRmap), corrected for
  // the pressure-ratio scale factor SFpr (the margin the scaled surge line
  // keeps from the scaled operating point).
  static double ScaledSurgeMargin(TCompressorMap* AMap, double AWcmap, double APRmap, double SFpr);
  // dHWadiab and the speeds booked on the shaft.
  void BookPowerOnShaft();
  // Writes a field-backed property within the field's limits.
  static void SetFieldInside(TNumFld* Fld, double v);
  static double FieldValue(TNumFld* Fld);

private:
  std::string FLoc;
  // The bleed type each bleeds grid row's type text names, as read at the
  // grid's text version FBleedRowTypesVersion.
  std::vector<TBleedtype> FBleedRowTypes;
  uint64_t FBleedRowTypesVersion = 0;
  bool FBleedRowTypesValid = false;
};
