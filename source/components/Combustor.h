// The combustor (or afterburner): fuel and optionally water or steam are added
// to the gas flow and burnt in one equilibrium reactor.
//
// Heat input. At the design point one of four given values holds: the fuel
// flow Wf, the exit total temperature, the exit fuel-air ratio
//   Wf = (FAR - FAR_in) W_in / (1 + FAR_in),
// or the stator outlet temperature (SOT) of the turbine directly downstream,
// where the fuel flow is a solver state scaled by a reference fuel flow and
// the error is (T_NGVexit - SOT_des) / SOT_des. Off design the fuel control
// on the control link sets one of them; without one the fuel flow stays.
// With an exit temperature the fuel flow is found by a secant iteration
// around the reactor; when the oxygen runs out the temperature peaks and the
// iteration settles on the highest reachable one ("Ttexit limited! ").
//
// Reactor. The burnable fuel is what the oxygen allows,
//   Wf_burnable = min(Wf, W_oxidiser * (fuel/oxidiser)_stoich);
// the exit temperature follows from the energy balance
//   Hs + ETA (Hf_reactants - Hf_products) = dH298(products, T),
// with the products at chemical equilibrium (dissociation) at the exit.
//
// Fuels come from the gas model's fuel table or a user composition of the 19
// species; the pump work is (P_inj - P_pump) / rho for liquid fuels or an
// isentropic compression with efficiency for gaseous ones. The relative
// pressure loss is the design loss scaled with the square of the corrected
// flow, a user value, or a map over corrected or fuel flow; the efficiency a
// user value, a map over temperature rise and inlet pressure, or three
// afterburner maps.
#pragma once

#include <array>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "source/components/Turbine.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/framework/CompositionGrid.h"
#include "source/framework/Gasiocompform.h"
#include "source/gas/Combustion.h"

class TCombustor : public TGasiocompform,
                   public IFuelControlledCombustor,
                   public ITurbineSOTTarget {
public:
  ZOL_CLASS(TCombustor)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TCombustor(TComponent* AOwner);
  ~TCombustor() override;

  // ---- input fields of the calculation frame
  TRadioGrpFld* DesSpecOpt = nullptr;
  TNumFld *Wfdes = nullptr, *Texitdes = nullptr, *FARdes = nullptr, *SOTdes = nullptr;
  TNumFld *ETAdes = nullptr, *ETAuser = nullptr, *dpreldes = nullptr, *A = nullptr;
  // Field "ZeroWfinDesCalc".
  TCheckFld* ZeroWfinDesCalcFld = nullptr;
  TCheckFld* ZeroWfPremixCombusCheckFld = nullptr;
  TButton* UpdateDPinputBitBtn = nullptr;
  TCheckFld *Owf = nullptr, *Oeta = nullptr, *Ohv = nullptr, *Owatersteaminj = nullptr,
            *Ounburnt = nullptr, *Ochemeqratio = nullptr, *Oeinox = nullptr, *Oeico = nullptr,
            *Oeiuhc = nullptr, *Osn = nullptr;
  TStringFld* ShaftID = nullptr;
  TCheckFld* FuelPumpPowerCheckFld = nullptr;

  // ---- emission models: none, interpolation in an ICAO engine table (NOx
  // corrected with the square root of the pressure), or semi-empirical
  // correlations relative to the design point (NOx also directly).
  TTabSheet* EmissionsTabSheet = nullptr;
  TPageControl* EmissionsPageControl = nullptr;
  TTabSheet *ICAOtableTSheet = nullptr, *EmissEmpTSheet = nullptr, *EmissDesTabSheet = nullptr;
  TRadioGrpFld* EmissionModelTypeRGrp = nullptr;
  TNumGrid* ICAOgrid = nullptr;
  TStringFld* MRQICAOcomment = nullptr;
  TCheckFld *NoUpperExtrapolCheckFld = nullptr, *NoLowerExtrapolCheckFld = nullptr;
  TNumFld *EInoxdes = nullptr, *EIcodes = nullptr, *EIuhcdes = nullptr, *SNdes = nullptr;
  // 0 direct prediction, 1 ratio to the design point.
  TRadioGrpFld* NOxmethod = nullptr;
  // The ICAO grid's columns.
  enum TICAOCol { icMode = 0, icWf, icTt3, icPt3, icHC, icCO, icNOx, icSN };

  // ---- fuel, fuel pump and water injection: one set for the design point,
  // one for off-design points
  struct TFuelFields {
    TComboBoxFld* FuelType = nullptr;
    TNumFld *Tfuel = nullptr, *LHV = nullptr, *HCrat = nullptr, *OCrat = nullptr,
            *Cpfuelref = nullptr, *Trefhvcp = nullptr;
    TNumGrid* CompGrid = nullptr;
    TRadioGrpFld* SpecType = nullptr;
    TNumFld *CxHyOzx = nullptr, *CxHyOzy = nullptr, *CxHyOzz = nullptr, *HformCxHyOz = nullptr,
            *CpavgCxHyOz = nullptr;
    TRadioGrpFld* Compressiontype = nullptr;
    TNumFld *Ptpumpin = nullptr, *OverPressure = nullptr, *Rhofuel = nullptr, *ETAis = nullptr;
    TCheckFld *Fueltempincrease = nullptr, *Fuelpumppower = nullptr;
    TRadioGrpFld *WaterInjSpectype = nullptr, *WaterInjPhase = nullptr;
    TNumFld *WaterTemp = nullptr, *WaterInjkgs = nullptr, *WaterInjPerc = nullptr;
    // The table fuel's group, the composed fuel's group and, inside that,
    // the user species' box; the total and "Total Check"; what the pump
    // does to the fuel temperature.
    TGroupBox *StdGBox = nullptr, *ComposedGBox = nullptr, *CxHyOzGBox = nullptr;
    TLabel* TotalLabel = nullptr;
    TButton* TotalCheckBtn = nullptr;
    TLabel* PumpStatusLabel = nullptr;
    // The composition grid's rules, with the combustor's look of the total.
    TCompositionTab Composition;
  };
  TFuelFields DesFuel, ODFuel;
  // The fields named as the project document names them.
  TComboBoxFld *DesFuelCBox = nullptr, *FuelCBox = nullptr;
  TNumGrid *DesFuelCompGrid = nullptr, *FuelCompGrid = nullptr;
  // "Copy des. fuel": the design composition into the off-design fuel.
  TButton* CopyDesignBitBtn = nullptr;
  void CopyDesignBitBtnClick(TObject* Sender);
  // The formation enthalpy of CxHyOz is per mole in any unit system.
  void HformCxHyOzUnitSystemChange(TObject* Sender);

  // ---- efficiency and pressure loss
  TRadioGrpFld *DpOptions = nullptr, *DpMapOptions = nullptr;
  TNumFld *Dprel = nullptr, *Wcmapdes = nullptr;
  TCheckFld* CalcDpFund = nullptr;
  TStringFld *DpMapFilenameFld = nullptr, *ETAABfarMapFileNameFld = nullptr,
             *ETAABmMapFileNameFld = nullptr, *ETAABpMapFileNameFld = nullptr;
  TRadioBtnFld *DpMapLocalRadioBtnFld = nullptr, *DpMapFileRadioBtnFld = nullptr,
               *ABmapLocalRadioBtnFld = nullptr, *ABmapFileRadioBtnFld = nullptr,
               *ETAABfarMapLocalRadioBtnFld = nullptr, *ETAABfarMapFileRadioBtnFld = nullptr,
               *ETAABmrelMapLocalRadioBtnFld = nullptr, *ETAABmrelMapFileRadioBtnFld = nullptr,
               *ETAABprelMapLocalRadioBtnFld = nullptr, *ETAABprelMapFileRadioBtnFld = nullptr;
  std::unique_ptr<TMap1in_1out> MapDp, MapETAABfar, MapETAABm, MapETAABp;
  int32_t iSFdP = 2;
  // Where each of those maps comes from (a map file or the project): the
  // pressure-loss map on the general tab, the afterburner maps on their own
  // tab, shown with the afterburner efficiency option only.
  TMapControlFrame* dPlossMapControlFrame = nullptr;
  TTabSheet* ABmapTSheet = nullptr;
  TMapControlFrame *EtaABFARMapControlFrame = nullptr, *EtaABMachMapControlFrame = nullptr,
                   *EtaABPressMapControlFrame = nullptr;
  // The three afterburner maps with the names that messages and the report
  // give them ("ETAab-FAR map", "ETAab-Mach map", "ETAab-Pressure map"), the
  // element that holds each in the project, its frame's title, axes and
  // output names, and the fields that held its storage before the frames.
  struct TABmap {
    const char* Name;
    TMapControlFrame* Frame;
    TMap1in_1out* Map;
    const char* Node;
    const char *Title, *In, *Out, *InOutput, *OutOutput;
    TStringFld* OlderFileName;
    TRadioBtnFld* OlderLocal;
  };
  std::array<TABmap, 3> AfterburnerMaps() const;

  // ---- working values of the calculation (SI)
  TCombustorPerfoSpecType Specoption = cpstWf;
  double Wf = 0, Ttexit = 0, Ttexitspecified = 0, FARexit = 0;
  // The design results (Wf_des, Ttexit_des, FARoutdes of the fuel controls'
  // view, which reads them through the functions of the same names).
  double Wf_desv = 0, Ttexit_desv = 0, FARoutdesv = 0;
  double SOT_des = 0, dTtdes = 0, WfdesDPiterRef = 0, dTcombus = 0;
  double ETA = 0, ETAmap = 0, ETAfarrel = 1, dETAmrel = 0, dETAprel = 0, dPmap = 0;
  double dPtrelaerodyn = 0;
  double Wfburnt = 0, Wf_unburnt = 0, Eta_unburnt = 0;
  // The reaction heat the combustion efficiency leaves unreleased: of the
  // last reactor pass (ReactorQunreleased) and of the whole pass, summed over
  // a chain of reactors (Qunreleased). With the fuel's and the inflows'
  // absolute enthalpies they close the combustor's energy balance.
  double ReactorQunreleased = 0, Qunreleased = 0;
  TGasconditions CombustionIn, CombustionInDes;
  TGasComposition InMixGasComp{}, InMixGasComp_for_Combustion{}, GasCompbyVol{};
  double Aoutdes = 0, Rhoexit = 0, OPR = 0;
  TShaft* FuelPumpShaft = nullptr;
  int32_t iSOTerror = -1, iSOTstate = -1;
  TTurbin* SOTturbin = nullptr;
  double MaxTt = 0;
  // While the exit temperature specification searches its fuel flow: a
  // trial's fuel beyond what burns is left out of the exit, so that the
  // temperature peaks at the stoichiometric ratio and stays there (the
  // search then settles on the burnt fuel).
  bool FFuelSearch = false;
  // The states from which the last reactor pass took its heat-sink flux.
  TGasconditions HeatSinkAvg, HeatSinkOut;
  std::string ErrorWarningText;
  int32_t ErrorWarningHelpContext = 0;

  // ---- fuel values (SI)
  bool StdFuel = true;
  TFuelType FuelTypeIndex = ftAvtur;
  TGasComposition FuelComposition{}, WaterInjComposition{};
  TGasProperties FuelGasProps{};
  // The fuel's enthalpy data as last computed, with the exact inputs they
  // were computed from: the fuel inputs stay over the passes of a run.
  struct TFuelHformationMemo {
    bool Valid = false;
    TFuelType Type = ftAvtur;
    TGasProperties Vapour{};
    TFuelHformationInput In{};
    TFuelHformationResult Out;
  } FuelHformationMemo;
  double HCratio = 0, OCratio = 0, Hvuser = 0, FuelTemptank = 0, Fueltempin = 0;
  double CpavgCxHyOzuser = 0, FuelFormationEnthalpyPerKg = 0, FuelReactantEnthalpyPerKg = 0;
  double Hv29815 = 0, Hfuelin = 0, Hfueltank = 0, Rhof = 0;
  double FuelCompressionWorkPerKg = 0, FuelCompressionPower = 0;
  double FARstoich = 0, FuelOxidMassRatioStoich = 0, Wfstoich = 0;
  double Wwaterinj = 0, Twaterinj = 0, ProcWaterInj = 0, Hformation = 0;

  // ---- emission results (g/kg fuel; smoke number)
  double EInox = 0, EIco = 0, EIuhc = 0, SN = 0, EINOxeq = 0;
  double TstoichNOX = 0, TstoichNOXdes = 0, Kco = 0, Ksn = 0;
  bool ICAOtableValid = false;

  // ---- virtual operations added, in slot order
  virtual void EmissionModelTypeRGrpClick(TObject* Sender);
  virtual bool IsAfterburnerMode();
  virtual TCombustorPerfoSpecType DesSpecOption();
  virtual void SetDesSpecOption(TCombustorPerfoSpecType Value);
  virtual bool CalcETAAB(TCalcMode Mode, double FARrel, double Prel, double Mrel, double& ETAab);
  virtual bool ReactorLoopCalc(TCalcMode Mode);
  virtual bool CalcAllExtraEffects(TCalcMode Mode);
  virtual bool SingleReactorLoop(TCalcMode Mode);

  // ---- overrides
  std::string BleedlessKind() const override { return "a combustor"; }
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void WriteToXML(TXmlNode Node) override;
  void WritetoStream(TWriter* Writer) override;
  void InitializeControlStates() override;
  void AfterLoad() override;
  bool CalcInit() override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  bool DefineStatesAndErrorsDP(TCalcMode Mode) override;
  void BeforeRunSimulation() override;
  bool CalcNewStateEnd(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  // Only a map whose Reynolds factor varies reads the inlet's index.
  bool UsesReynoldsIndex() override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged) override;
  // (The emissions from the pass's state and the form's model.)
  bool AdditionalOutputOfPassAlone() const override { return true; }
  bool CalcListEnd(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  void StateErrorDPInfoToLines(TStrings* Lines) override;
  // The efficiency map's lines, or the afterburner maps' (where each comes from).
  void MapDataToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                  bool& AllowDelete,
                                                  const std::string& ANodeCfgIDPath) override;
  void InitializeMapControls() override;
  bool InitMaps() override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  bool UseStdMap() override;
  void FormCreate(TObject* Sender) override;
  // Refuses a fuel definition that cannot be burnt and keeps the maps'
  // choices; the form stays open on a refusal.
  void OKbtnClick(TObject* Sender) override;
  // The pressure-loss map's frame goes back to what it held when shown.
  void CancelbtnClick(TObject* Sender) override;
  // The map frames with the names and quantities of the maps' parameters.
  void FormShow(TObject* Sender) override;

  // ---- the fuel controls' and the turbine's view
  double Wf_des() const override { return Wf_desv; }
  double Ttexit_des() const override { return Ttexit_desv; }
  double FARoutdes() const override { return FARoutdesv; }
  bool ZeroWfinDesCalc() const override;
  double WfdesField() const override;
  double SOTdesField() const override;
  TCombustorPerfoSpecType GetDesSpecType() const override;
  void SetDesSpecOpt(int32_t Item) override;
  std::string CombustorIDstr() override { return IDstr(); }
  bool SOTSpecified() override { return GetDesSpecType() == cpstSOT; }
  void SetSOTdes(double SOT) override { SOT_des = SOT; }
  const TGasconditions* EntryState() const override { return &In1; }
  const TGasconditions* CombustionEntryState() const override { return &CombustionIn; }
  const TGasComposition* BurntFuelComposition() const override { return &FuelComposition; }
  TFuelRatios BurntFuelRatios() const override { return {HCratio, OCratio}; }
  void SetWfdesField(double V) override { Wfdes->SetValue(V); }
  TNumGrid* FuelCompositionGrid(bool Design) override {
    return (Design ? DesFuel : ODFuel).CompGrid;
  }
  TRadioGrpFld* FuelSpecTypeGroup(bool Design) override {
    return (Design ? DesFuel : ODFuel).SpecType;
  }
  void SetFuelTemperature(bool Design, double T) override {
    (Design ? DesFuel : ODFuel).Tfuel->SetValue(T);
  }
  void SelectUserFuel(bool Design) override {
    (Design ? DesFuel : ODFuel).FuelType->SetItemIndex(ftUserSpec);
  }

  // ---- non-virtual operations
  // The reactor: see the header comment. Fuelin.W returns the burnt fuel.
  struct TReactorStreams {
    TGasconditions& Flowin;
    TGasconditions& Fuelin;
    TGasconditions& Oxidin;
    TGasconditions& Waterin;
    TGasconditions& Flowout;
    const TGasconditions& Flowindes;
    // Whether the fuel the oxygen cannot burn leaves with Flowout (the last
    // reactor) or passes on as fuel to the next reactor of a chain.
    bool UnburntLeaves = true;
  };
  // Fuel left unburnt under a fuel flow, fuel-air ratio or stator outlet
  // temperature specification: the point's comment says "Over-fuelling! ".
  bool OverFuelled() const;
  static void CommentOverFuelling(TCalcContext& M);
  bool EquilibriumSingleReactor(TCalcMode Mode, TStaticSpecOption StaticSpecOption,
                                double StaticSpecValue, int32_t IntersectionNr, TReactorStreams S,
                                TGasComposition& CompbyVol);
  // kg of fuel per kg of oxidiser for a stoichiometric mixture.
  bool StoichFuelFlow(const TGasComposition& FuelComp, const TGasComposition& OxidComp,
                      double aHCratio, double aOCratio, double& StoichFuelFlowPerKgOxid);
  void CalcETAfromMap(TCalcMode Mode, double adT, TGasconditions& anIncond);
  // The fuel definition of the point (design or off-design fields).
  bool DefineFuel(TCalcMode Mode);
  bool CalcFuelCompression(TCalcMode Mode, double Cp_fuel_fc);
  TZOLmodelcompform* GetPremixerCompForm();
  void CalcWaterInjection(TCalcMode Mode);
  void MixWaterIntoFlow(TCalcMode Mode);
  void EstimateFromProducts(double T);
  bool FuelPumpPower();
  void CalcFARoutDes();
  void EnableDesSpecFields();
  // "Update input to DP".
  void UpdateDPinputBitBtnClick(TObject* Sender);
  // The sum of a composition grid's rows; fills N2 up to 100 when it can.
  static double PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow);
  static void SpecifyGasNamesInGrid(TNumGrid* Grid);
  // A fuel type's table values into the fuel fields.
  void FuelTypeChanged(TFuelFields& F);
  // The table fuel's group for a table fuel, the composed fuel's group for
  // the user composition.
  static void ShowFuelGroups(TFuelFields& F);
  const TFuelFields& FuelFieldsOf(TCalcMode Mode) const {
    return Mode == cmDesign ? DesFuel : ODFuel;
  }

  // ---- emissions (CombustorEmissions.cpp)
  // Stoichiometric flame temperature (K) of the NOx ratio model at P (Pa)
  // and T (K).
  static double StoichFlameTemperature(double P, double T);
  // True when the Tt3 and Pt3 columns are positive and strictly descending;
  // otherwise warns once and the indices of the run are -1.
  bool CheckICAOtable();
  // The selected model's indices and the equilibrium NOx index of the
  // point; False when the ICAO interpolation fails.
  bool CalcEmissions(TCalcMode Mode);
  // The entry temperature the extrapolation switches held at an ICAO table
  // end row in the last emissions (End 1: above the first row, -1: below
  // the last, 0: none), which the converged point warns of once.
  struct {
    int End = 0;
    double Tt3 = 0, Row = 0;
  } ICAOHeld;
  void EmissionsToLines(TStrings* Lines);

  // ---- published properties
  double GetSFdP() const;
  void SetSFdP(double v);

  // The design heat-input item selected when the form was last confirmed.
  int32_t LastDesSpecItem = 0;
  // The project holds "NOxmethod" (read from it or written to it).
  bool NOxmethodStored = false;
  void KeepNOxmethodIf(bool AlreadyThere);
  // The map frames' fields are written when they hold a choice or Node
  // already holds them.
  void KeepMapFramesIf(TXmlNode Node);

protected:
  // The widgets the declared inputs make by hand: a fuel tab with its fields
  // (design or off-design), the emissions tab, the ICAO table.
  void BuildFuelInputs(bool Des);
  void BuildEmissionsTab();
  void BuildICAOgrid();
  void BuildMapFrames();
  // The pressure-loss map's frame, over corrected entry flow or fuel flow
  // as DpMapOptions says.
  void InitDpMapFrame(bool DoLoadMap);
  // The efficiency-map tab with the efficiency map, the afterburner tab
  // with the afterburner maps.
  void ShowMapTabs();
  // The map choices of projects from before the frames: a file name kept
  // in its own field, and the Local/File choice (or an embedded map).
  void TakeOlderMapStorage(TXmlNode Node);
  bool Fail(const std::string& Msg, int32_t HelpCtx);
  bool ShowCalcMessages();
  bool StaticsFromArea(const char* Sep);
  // The identification texts of the calculation, made once per run so that
  // a pass builds no text.
  void RefreshIDTexts();
  std::string FIDstr, FReactorLoc, FEtaMapLoc, FDpMapLoc, FABfarLoc, FABmLoc, FABpLoc;
  // The reactor's composition checks: the fuel and the mixture it burns in.
  std::string FFuelInLoc, FInMixLoc;
  // The fuel composition tables (design, off-design) as last parsed.
  TGridColumnValues FDesFuelCompValues, FODFuelCompValues;
  // The ICAO grid's numeric columns Tt3 .. smoke number as last parsed.
  TGridColumnValues FICAOValues[icSN - icTt3 + 1];
  const std::vector<double>& ICAOColumn(int32_t Col);
  bool ICAOInterpolation();
  void SemiEmpiricalEmissions(TCalcMode Mode);
};
