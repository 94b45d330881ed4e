// The gas-path component base: the form of every component through which gas
// flows (inlets, compressors, fans, turbines, ducts, combustors, heat
// exchangers, mixers, splitters, nozzles).
//
// Stations. A component has up to two inlet states (In1, In2) and two exit
// states (Out1, Out2), each a TGasconditions. At every evaluation pass a
// component copies the exit state of its upstream component into its inlet
// state, but only when that component has been calculated in this pass;
// otherwise (a component later in the list, as in a recuperator loop) the
// inlet keeps the state of the previous pass. The design-point inlet states
// are kept in In1des/In2des; RNIrel is the Reynolds number index over its
// design value.
//
// Outputs. Station values are named parameter + station string: the station
// number ("Tt3"), its alternative label from the output options ("Tt25"), or
// "in1"/"out1" + the component's parameter ID when station numbers are off
// ("Ttin1_HPC"). Ratios and rises carry the component's parameter ID
// ("PR_HPC", and "PR2_HPC" for a second flow path).
//
// Physical extras that the concrete components call inside their Calc with
// their own flows (GasioHeat.cpp):
//  - heat soak of the component material during transients: film coefficient
//      FC = FCdes (Cp/Cpdes) (W/Wdes)^0.8,
//      U = 1 / (1/FC + L / (2 k)),  tau = Cp_mtl M_mtl / (U A),
//    the material temperature a first-order lag of the gas temperature and
//    Q = U A (T_mtl - T_gas) into the gas;
//  - volume dynamics: the volume between inlet and exit stores mass
//    (dm/dt = dP/dt V / (gamma R T)) and internal energy;
//  - heat exchange with heat-sink components through convection
//    (Nu(Re, Pr) from a user expression), wall conduction and radiation
//    (5.67e-8 eps A (T_wall^4 - T^4));
//  - the fundamental pressure loss of heating a gas in a constant-area duct
//    (impulse function F = Ps A (1 + gamma M^2) conserved);
//  - the static conditions at the exit stations.
// Bleeds (GasioBleeds.cpp) are taken from the bleeds grid and bound to their
// bleed controls when the model initialises.
#pragma once

#include <cstdint>
#include <memory>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/gas/GasMixture.h"
#include "source/gas/Isentropic.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "source/engine/Dynamics.h"
#include "source/framework/TurbcompformCalc.h"
#include "vcl/NumGrid.h"
#include "vcl/QZParser.h"

class TNumFld;

// What a gas-path component reads of, and books on, a heat-sink component
// (the heat-sink form implements it): the sink temperature of the pass, its
// "Enabled" switch, and the heat balance it sums during the pass.
class IGasPathHeatSink {
public:
  virtual ~IGasPathHeatSink() = default;
  virtual double HeatSinkT() = 0;       // T_heatsink, K
  virtual bool HeatSinkEnabled() = 0;   // EnabledCheckFld checked
  virtual int32_t& HeatFluxCount() = 0; // Heatfluxcount
  virtual double& HeatSinkQtotal() = 0; // Qtotal, W
};

// Heat-sink grid columns.
enum THeatSinkCol {
  hsName = 0,
  hsAht = 1,
  hsAflow = 2,
  hsDre = 3,
  hsRe = 4,
  hsKgas = 5,
  hsPr = 6,
  hsNuExpr = 7,
  hsNu = 8,
  hsDmat = 9,
  hsKmat = 10,
  hsHtotal = 11,
  hsQconvcond = 12,
  hsEpsRad = 13,
  hsTwall = 14,
  hsQrad = 15,
  hsQtotal = 16,
  hsUserSpecQ = 17
};
constexpr int32_t HeatSinkColCount = 18;

// Bleeds grid columns.
enum TBleedsCol { bcNr = 0, bcType = 1, bcW = 2, bcFrac = 3, bcdHFrac = 4 };

// The values of rows 1 .. LastRow of one numeric grid column, as the grid's
// DValues reads them, parsed again only when a cell's text or the column's
// scale or range changed: for tables a component reads in every pass. A
// column that takes formulas, or a cell the grid refuses (reported by the
// grid and read as 0, as DValues does), is read afresh on every call.
class TGridColumnValues {
public:
  const std::vector<double>& Read(TNumGrid* Grid, int32_t Col, int32_t LastRow);

private:
  TNumGrid* FGrid = nullptr;
  int32_t FCol = -1;
  Extended FScale = 0, FOffset = 0, FMin = 0, FMax = 0;
  bool FValid = false;
  std::vector<std::string> FTexts;
  std::vector<double> FValues;
};

class TGasiocompform;

// A station a component names in a string field of its own (an inlet's
// entry, a nozzle's throat and exit, a turbine's NGV exit) instead of taking
// the number of a link.
struct TOwnStation {
  TStringFld* TGasiocompform::*Field = nullptr;
  // The station string it names (an entry, exit or intermediate station's
  // output names; nullptr: the station is only listed).
  std::string TGasiocompform::*Names = nullptr;
  // Named even when the output names carry no station numbers.
  bool EvenWithoutStationNrs = false;
  // The text is trimmed.
  bool Trimmed = true;
  // Captions the block's station label on the diagram.
  bool Labels = false;
};

// How a class names its own stations: the rows in the order of the station
// list, and whether the stations of the linked exits follow in the list.
struct TOwnStations {
  const TOwnStation* Rows = nullptr;
  size_t Count = 0;
  bool ListLinkedExits = true;
  const TOwnStation* begin() const { return Rows; }
  const TOwnStation* end() const { return Rows + Count; }
};

// Members of a gas-path class as the base sees them.
template <class C> constexpr TStringFld* TGasiocompform::*OwnStationField(TStringFld* C::*M) {
  return static_cast<TStringFld * TGasiocompform::*>(M);
}
template <class C> constexpr std::string TGasiocompform::*OwnStationNames(std::string C::*M) {
  return static_cast<std::string TGasiocompform::*>(M);
}

// The map control frame asks its owner to set its controls' states
// (IMapFrameOwner), which InitializeMapControls does.
class TGasiocompform : public TZOLmodelcompform, public IMapFrameOwner {
public:
  ZOL_CLASS(TGasiocompform)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TGasiocompform(TComponent* AOwner);
  ~TGasiocompform() override;

  // ---- gas states
  TGasconditions In1, In2, Out1, Out2, In1des, In2des;
  TGasconditions AvgGCFlowtemp;
  // IDstr(), the component's name in calculation messages, made again only
  // when the number or name it is made of changed.
  const std::string& KeptIDstr();
  struct TKeptIDstr {
    bool Valid = false;
    Extended Nr = 0;
    std::string Name, Text;
  } FKeptIDstr;

  // ---- flags and results (SI)
  bool Two_separate_flows = false;
  bool Two_gasflows = false;
  double Aexit1des = 0, Aexit2des = 0;
  double WCp1 = 0, WCp2 = 0, WCpmin = 0, WCpmax = 0;
  double PRdes = 0, PR = 0, PR2 = 0;
  double dH = 0, dH2 = 0, dS = 0, dS2 = 0, dPt = 0, dPt2 = 0, dTt = 0, dTt2 = 0;
  double TR = 0, TR2 = 0, TRdes = 0;
  double Mdot = 0;
  // Rate of change of the energy stored in the volume of flow 1 / 2 during a
  // transient (with volume dynamics), W, in absolute enthalpies: what the
  // flows in bring and do not take out. 0 outside transients.
  double Estored = 0, Estored_2 = 0;
  double dHWht = 0, Fin = 0, Fout = 0, Mdot_2 = 0, Tgasavg1 = 0, Tgasavg2 = 0;
  double Qheatsinkflow1 = 0, Qheatsinkflow2 = 0;
  double Wgashtdes = 0, Cpgasavgdes = 0, Thsoak = 0, Qhsoak = 0, Tauhsoak = 0, FChsoak = 0,
         Uhsoak = 0, Q1 = 0;
  double Wgashtdes_2 = 0, Cpgasavgdes_2 = 0, Thsoak_2 = 0, Qhsoak_2 = 0, Tauhsoak2 = 0,
         FChsoak2 = 0, Uhsoak2 = 0, Q2 = 0;
  double DHWin = 0, DHWin2 = 0;

  // ---- form controls: output selection ("Output" tab)
  TGroupBox *OPressGBox = nullptr, *OTempGBox = nullptr, *OFlowsGBox = nullptr, *OHSGBox = nullptr,
            *OEffectsGBox = nullptr, *OGCGBox = nullptr, *OCpGmGBox = nullptr, *ORNIGBox = nullptr,
            *OBleedsGBox = nullptr, *OMapGBox = nullptr;
  TCheckFld *Optin = nullptr, *Optout = nullptr, *Opsin = nullptr, *Opsout = nullptr,
            *Opr = nullptr, *Odp = nullptr;
  TCheckFld *Ottin = nullptr, *Ottout = nullptr, *Otsin = nullptr, *Otsout = nullptr,
            *Odt = nullptr, *Otr = nullptr;
  TCheckFld *Owin = nullptr, *Owout = nullptr, *Owcin = nullptr, *Omach = nullptr, *Ov = nullptr,
            *Oa = nullptr;
  TCheckFld *OHSin = nullptr, *OHSout = nullptr, *Odhds = nullptr, *ORH = nullptr;
  TCheckFld *Ovoldyn = nullptr, *OHeatX = nullptr, *Oheatsink = nullptr, *Odeterioration = nullptr;
  TCheckFld *OGCin = nullptr, *OGCout = nullptr;
  TCheckFld *OCpGmRhoRin = nullptr, *OCpGmRhoRout = nullptr;
  TCheckFld *ORNIRein = nullptr, *ORNIReout = nullptr;
  TCheckFld *Owbleed = nullptr, *Owfrac = nullptr, *Otbleed = nullptr, *Ohbleed = nullptr,
            *Opbleed = nullptr;
  TCheckFld *Omapscalefact = nullptr, *Omappars = nullptr, *Ounscaledmappars = nullptr;
  TCheckFld* Ostatnrs = nullptr; // in "Output names"

  // ---- form controls: inputs
  TGroupBox* ExitStaticGBox = nullptr; // "Exit static conditions"
  TNumFld *Aexit1 = nullptr, *Aexit2 = nullptr;
  TComboBoxFld* ExitStaticOptionCBoxFld = nullptr; // "Area", "Mach", "Velocity"
  TTabSheet* GasDynTSheet = nullptr;               // volume dynamics and heat soak
  TGroupBox *VolFlow1GBox = nullptr, *VolFlow2GBox = nullptr;
  TNumFld *Volume = nullptr, *Volume2 = nullptr;
  TCheckFld *Voldyn = nullptr, *Voldyn2 = nullptr;
  TPanel *HeatSoakPanel1 = nullptr, *HeatSoakPanel2 = nullptr;
  TLabel* HeatSoakActiveLabel = nullptr;
  TCheckFld *HeatX = nullptr, *HeatX_2 = nullptr;
  TNumFld *AGmtl = nullptr, *FCds = nullptr, *Mmtl = nullptr, *CPmtl = nullptr, *Lmtl = nullptr,
          *Kmtl = nullptr;
  TNumFld *AGmtl_2 = nullptr, *FCds_2 = nullptr, *Mmtl_2 = nullptr, *CPmtl_2 = nullptr,
          *Lmtl_2 = nullptr, *Kmtl_2 = nullptr;
  TTabSheet* HeatSinkTSheet = nullptr;
  TPageControl* HeatSinkPages = nullptr;
  TTabSheet *HeatSinkFlow1TSheet = nullptr, *HeatSinkFlow2TSheet = nullptr;
  TCheckFld *HeatSinkFlow1EnabledCheckFld = nullptr, *HeatSinkFlow2EnabledCheckFld = nullptr;
  TNumGrid *Flow1HeatSinkNumGrid = nullptr, *Flow2HeatSinkNumGrid = nullptr;
  TComboBox* HeatSinkComboBox = nullptr; // the drop-down of column 0
  TTabSheet* BleedsTSheet = nullptr;
  TNumGrid* BleedsGrid = nullptr;
  TComboBox* BleedTypeComboBox = nullptr;
  TGroupBox* MapModifiersGBox = nullptr;
  TNumFld* dWcperc = nullptr;
  TTabSheet* MapTSheet = nullptr;
  TRadioGrpFld* MapOptionsRadioGrpFld = nullptr;
  TMapControlFrame* Map1ControlFrame = nullptr;
  TTabSheet* VarGeomTSheet = nullptr;
  TCheckFld* ApplyVarGeomSchedule = nullptr;
  TGroupBox *VarGeomSchedGBox = nullptr, *VarGeomEffectsGBox = nullptr;
  // Older fields, read from older projects and never written.
  TStringFld* MapFileNameFld = nullptr;
  TRadioBtnFld *MapLocalRadioBtnFld = nullptr, *MapFileRadioBtnFld = nullptr;
  TStringFld* MapNameFld = nullptr;
  TCheckFld* ResetMapSFCheckFld = nullptr;
  TComboBoxFld* MapInterpolType = nullptr;
  // The parser of the heat-sink Nusselt expressions (variables PR and RE).
  TQZParser* HeatSinkNusseltParser = nullptr;

  // ---- virtual operations added, in slot order
  virtual void SetMapCurveOutput();
  virtual void ReSetMapCurveOutput();
  virtual void SetExitStaticOptionLabels();
  virtual bool CreateBleeds();
  virtual void SetOutputOptionsFromList(bool DoSetMapParms);
  // Heat flow from the component material into the gas of one flow. False
  // (after its message) when heat soak is asked for off the design point
  // before any design values exist.
  virtual bool CalcHeatSoak(TCalcMode aMode, int32_t HsinkFnr, double Wgasht, double Tgasavg,
                            double AGmtl_, double FCds_, double Mmtl_, double Cpmtl_, double Lmtl_,
                            double Kmtl_, const TGasComposition& AvgComposition,
                            double& Wgashtdesign, double& Cpgasavgdesign, double& Tmaterialavg,
                            double& Qht, double& Tau, double& U, double& FC);
  virtual bool CalcHeatSoakageEffect(TCalcMode aMode, int32_t HsinkFnr, double Wgasht,
                                     double Tgasavg, double AGmtl_, double FCds_, double Mmtl_,
                                     double Cpmtl_, double Lmtl_, double Kmtl_,
                                     TGasconditions& Incond, TGasconditions& Outcond,
                                     TGasconditions& AvgGC, double& Wgashtdesign,
                                     double& Cpgasavgdesign, double& Tmaterialavg, double& Qhsoak_,
                                     double& Tau, double& U, double& FC);
  virtual void GetInputConditionsFromLinkedComponents(TCalcMode Mode);
  virtual void GetOutputOptionsFromLinkedComponents();
  virtual void SetStationAndCompositionParIDs(TOutputTarget OutputTarget);
  virtual void Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget);
  virtual void OutputUnscaledMapParsTo(TOutputTarget OutPutTarget);
  virtual void VarGeometryDataToLines(TStrings* Lines);
  virtual void GasDynHXToLines(TStrings* Lines);
  virtual void MapDataToLines(TStrings* Lines);
  virtual void SetINOutputOptionsInLinkedComps();
  virtual std::string GasPathStationNrList();
  virtual void GetExitStaticInput();
  virtual bool CalcStaticExitProps(TCalcMode AMode);
  virtual bool UseStdMap();

  // ---- overrides
  bool Calc(TCalcMode Mode) override;
  bool CalcListBegin(TCalcMode Mode) override;
  bool CalcEnd(TCalcMode Mode) override;
  bool CalcInit() override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  // The stations' properties, entropy rises and enthalpy flows of the
  // additional outputs follow from the pass alone. A form that adds
  // additional outputs of its own answers for them.
  bool AdditionalOutputOfPassAlone() const override { return true; }
  // They are outputs alone, and no pass reads its inlets' entropy, heat
  // capacity or Reynolds index from them: a form that reads those from its
  // inlets, or whose own additional outputs feed its pass, answers false.
  bool AdditionalOutputMayWait() const override { return true; }
  // Whether the calculation reads the Reynolds index of its inlets (a map's
  // Reynolds factor over RNIrel); true unless a component says otherwise. The
  // index costs a viscosity per inlet state, so an inlet transfer off the
  // design point computes it only for a component that reads it or posts it.
  virtual bool UsesReynoldsIndex();
  // The bleeds grid is every gas-path form's, but only some calculations
  // take bleeds. Where none are taken, what the component is ("a turbine"),
  // for the warning that a stored bleed row is not used; empty where the
  // calculation takes the grid's bleeds.
  virtual std::string BleedlessKind() const { return "this component"; }
  // Whether a Reynolds index output of the component is chosen: then every
  // state of it gets its index as where nothing is left out, so that what is
  // posted during a pass (and may be read by an equation control) is the same.
  bool PostsReynoldsIndex();
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  // While the outputs are posted, the answer for the four gas link points
  // looked up once (the links cannot change meanwhile).
  bool HasLink(TLinktype ALinkType) override;
  void AddMeasurementsAndConditions() override;
  void AfterLoad() override;
  void AfterModelLoad() override;
  void InitializeControlStates() override;
  void SetUnits() override;
  void InitializeMapControls() override;
  bool InitMaps() override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void FormDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  // The block's station label from the station that labels it, if any.
  void SetDescrLabelCaption() override;
  void SetAltDescrLabelCaption() override;
  void DeteriorationDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void OKbtnClick(TObject* Sender) override;
  void CancelbtnClick(TObject* Sender) override;
  void FormDestroy(TObject* Sender) override;

  // ---- non-virtual operations
  // Warns once when Node stores a bleed row that the calculation leaves
  // unused (BleedlessKind).
  void WarnOfUnusedBleeds(TXmlNode Node);
  // The component has a second flow path whose ratios get the suffix "2".
  bool UseSecondInOutPars();
  double GetStationGamma(const TGasconditions& State);
  double GetStationRho(const TGasconditions& State);
  double GetStationMu(const TGasconditions& State);
  double GetStationRe(const TGasconditions& State);
  // Flow 1's ratios and rises from its own inlet and exit: PR and TR exit
  // over inlet, dPt, dTt and dH exit minus inlet. (Inline: every pass
  // sets them for each such component.)
  void SetFlow1Ratios() {
    PR = In1.Pt > 0 ? Out1.Pt / In1.Pt : 0;
    TR = In1.Tt > 0 ? Out1.Tt / In1.Tt : 0;
    dPt = Out1.Pt - In1.Pt;
    dTt = Out1.Tt - In1.Tt;
    dH = Out1.H - In1.H;
  }
  // A static value of a station (Ts, Ps, Rho, Mu, V, A, Mach) as it is
  // output: NaN, a value that is not there, when the station has no static
  // state (no static temperature) and the value was left 0. The tables store
  // NaN as an empty cell (NULL), the report shows it as a value not output;
  // a 0 there read as a figure the model never calculated.
  static double StationStaticValue(double Value, const TGasconditions& State) {
    return Value == 0 && !(State.Ts > 0) ? std::numeric_limits<double>::quiet_NaN() : Value;
  }
  // Applies the "field=True/False" lines to the visible output check fields
  // (the one-argument form applies the model's central list through this).
  virtual void SetOutputOptionsFromList(TStrings* List, bool DoSetMapParms);

  // Heat soak.
  static double HXFilmCoefficient(double FCdes, double Cpgasratio, double Wgasratio);
  double TmaterialTau(TCalcMode aMode, double Wgasht, double Tgasavg, double AGmtl_, double FCds_,
                      double Mmtl_, double Cpmtl_, double Lmtl_, double Kmtl_,
                      const TGasComposition& AvgComposition, double& Wgashtdesign,
                      double& Cpgasavgdesign, double& U, double& FC);
  // Volume dynamics. Outside transients only Mdotx is set (0). VdynEstored
  // receives the stored energy change of the call, absolute: the inflow
  // brings Win (RHin + formation enthalpy of GCin), the exit and the stored
  // mass carry the formation enthalpy of GCout.
  struct TVdynArgs {
    double Vol;  // effective volume, m3
    double Qin;  // heat into the volume, W
    double Tin;  // inflow total temperature, K
    double RHin; // inflow enthalpy above the formation enthalpy of GCin, J/kg
    double Pin;  // inlet total pressure, Pa
    double Win;  // inflow, kg/s
    double FARin;
    double Pout; // exit total pressure, Pa
    double FARout;
  };
  bool CalcVdynamics(TCalcMode Mode, int32_t TderivFnr1, int32_t TderivFnr2, TVdynArgs Args,
                     const TGasComposition& GCin, const TGasComposition& GCout, double& Tout,
                     double& Hout, double& Wout, double& Mdotx, bool AllowNegExitFlow);
  // Heat from the heat sinks of the grid's rows into the flow of GCavg.
  // Raises an Exception with its message when a row cannot be computed.
  void CalcQheatsink(TNumGrid* hs_numgrid, TGasconditions& GCavg, TGasconditions& GCin,
                     TGasconditions& GCout, double& Q_hsink, bool AddToHSQtotal);
  // The heat the flow through a turbomachine (In1 to Out1) takes up in a pass:
  // the heat soak of its material (counted in transients) and its heat sinks
  // (booked on them), summed in Qtotal; the average state in AvgGCFlowtemp.
  // Heated tells whether the exit state must take Qtotal. False when the heat
  // soak failed (with its message); a heat-sink row raises its exception.
  bool CalcFlow1HeatInput(TCalcMode Mode, bool& Heated);
  bool CalcStaticFromArea(TGasconditions& State, const std::string& MessageText, double A);
  bool CalcFundamentalPressureLoss(TGasconditions& GCin, TGasconditions& GCout, double A);
  // One step of that iteration past Mach 1: M is set just below 1 and counted in
  // Overshoots; the fourth shows "Mach 1 exceeded" and returns true (give up).
  bool MachOneExceeded(double& M, int32_t& Overshoots);
  // The effect of deterioration on a map parameter, %.
  double GetMapModPercentage(TMap* AMap, int32_t SFindex, TNumFld* AMapmodFld);
  // Stations a component names itself (an inlet's entry, a nozzle's throat
  // and exit): Station, or the alternative label the output options give it
  // when they ask for alternative stations and the label is not blank.
  std::string AlternativeStationOf(const std::string& Station);
  // The stations the class names itself (set by its constructor; nullptr:
  // none, every station is a link's).
  const TOwnStations* OwnStations = nullptr;
  std::string OwnStationText(const TOwnStation& S);
  // The block's own station label on the diagram (its label of tag 1), or
  // nullptr; and whether the diagram shows alternative station labels.
  TLabel* BlockStationLabel();
  bool DiagramShowsAlternativeStations();
  // The option chosen for the exit statics.
  TStaticSpecOption ExitStaticOption();
  // The bleed of a grid row (nullptr when the row made none).
  TBleed* RowBleed(int32_t Row) const;
  // Bleeds grid rules: a cell that does not apply to the row's type.
  bool BleedCellBlank(int32_t ACol, int32_t ARow);
  // The bleeds grid refuses duplicate numbers: False after the message.
  bool CheckBleedNumbers();
  // Heat-sink grid rules.
  bool HeatSinkCellReadOnly(TNumGrid* Grid, int32_t ACol, int32_t ARow);
  // A new bleeds row: its number and "None".
  void InitBleedsRow(int32_t ARow);
  // The bleed type chosen in the drop-down goes into the current type cell.
  void BleedTypeComboBoxChange(TObject* Sender);
  // The model's iteration accuracy (0.001 without a model).
  double Acrcy();
  // The thermodynamic option "Real gas effects map correction".
  bool RealGasCorrection();

  // ---- published Double properties
  double GetTtout() const { return Out1.Tt; }
  void SetTtout(double v) { Out1.Tt = v; }
  double GetSFeta() const;
  void SetSFeta(double v);
  double GetSFwc() const;
  void SetSFwc(double v);

protected:
  // The component's map (nullptr until a descendant creates it); freed with
  // the form.
  std::unique_ptr<TMap> Map;
  int32_t iSFwc = ::iSFwc, iSFeta = ::iSFeta;
  double Wcmap = 0, Wcomp = 0, Wcompgas = 0, Wcompc = 0;
  std::string Flow1IDstr, Flow2IDstr, Flowstr1, Flowstr2;
  std::string StationParID_In1, StationParID_In2, StationParID_Out1, StationParID_Out2;
  std::string InNrStr1, OutNrStr1, InNrStr2, OutNrStr2, RatioStr1, RatioStr2;
  std::string CompositionID_In1, CompositionID_In2, CompositionID_Out1, CompositionID_Out2;
  std::string InStatstr1, OutStatstr1, InStatstr2, OutStatstr2;

  // Working fields.
  double Wtotbleed = 0, Weffbleed = 0, WHbleed = 0, WRHbleed = 0, dWHbleed = 0;
  double Wbleedmap = 0, Wbleedcommand = 0, Re_hs = 0, Pr_hs = 0, Qtotal = 0;
  int32_t AFQcode = 0;
  int32_t HeatSoakTFnr = -1, HeatSoakTFnr_2 = -1;
  int32_t VoldynTFnr1 = -1, VoldynTFnr2 = -1, VoldynTFnr1_2 = -1, VoldynTFnr2_2 = -1;
  double Csout = 0, Hsout = 0, Tsout1 = 0, Gammasout = 0, Wout1 = 0, Machout1 = 0;
  double Err = 0, dir = 0, PRh = 0, RHinvoldyn = 0, VdynEstored = 0;

  // The model's dynamic elements, shafts and bleeds, or nullptr.
  TModelDynamics* ModelDynamics() const;
  // Shows a calculation message with a plain message dialog.
  static void GasioError(const std::string& Msg, int32_t HelpCtx);
  // CompParID as the outputs being posted use it: set by
  // TGasiocompform::OutputDataTo for the descendants' OutputDataTo.
  const std::string& PassParID() const { return FStationKey.ParID; }

private:
  void PostStation(TOutputTarget T, const TGasconditions& S, const std::string& Stat,
                   TLinktype Link, bool In);
  void PostComposition(TOutputTarget T, const TGasconditions& S, const std::string& ID);
  void ExchangeLinkedOutputs(bool FromUpstream);
  // The text of each station number (In1, In2, Out1, Out2) and the number it
  // was made from.
  struct TStationText {
    bool Valid = false;
    double Nr = 0;
    std::string Text;
  };
  TStationText FStationTexts[4];
  // What the station and parameter-number strings (the station strings, the
  // ratio, number and flow suffixes, the station and composition IDs) were
  // last made from by OutputDataTo. They are made from nothing else, so
  // while it stays the same the strings need not be made again in the next
  // pass. Making them outside OutputDataTo forgets it; the alternative
  // station labels (a table) are not part of it: with them the strings are
  // made in every pass.
  struct TStationStringsKey {
    bool Valid = false;
    TOutputTarget Target = otOutpArrays;
    bool StationNrs = false;
    bool HasBlock = false;
    bool Connected[4] = {}; // the block's In1, In2, Out1 and Out2 neighbours
    bool Links[4] = {};     // HasLink of In1, In2, Out1 and Out2
    bool TwoFlows = false;
    double Nr[4] = {}; // station numbers, compared bit for bit
    std::string ParID; // CompParID
    std::vector<std::string> OwnTexts;
    // All but the own stations' texts are the same.
    bool SameSettings(const TStationStringsKey& K) const;
  };
  TStationStringsKey FStationKey, FNewStationKey;
  // Makes the station and parameter-number strings unless FStationKey shows
  // they are current. Linked: HasLink of In1, In2, Out1 and Out2.
  void MakeStationStrings(TOutputTarget T, const bool (&Linked)[4]);
  // The block's gas link points (In1, In2, Out1, Out2) and their station
  // numbers during OutputDataTo.
  bool FLinksKnown = false;
  bool FHasLink[4] = {};
  double FLinkStation[4] = {};
  // The Nusselt expression the parser holds, once parsed without error.
  std::string FParsedNuExpr;
  // Bleeds created for the grid rows, by row (not owned: the model owns them).
  std::vector<TBleed*> FRowBleeds;
};
