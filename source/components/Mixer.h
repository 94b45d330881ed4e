// The mixer: two gas flows mixed into one, typically the bypass (duct, entry
// 1, "d") and core (entry 2, "c") streams of a mixed-flow turbofan.
//
// Options 0 to 3 conserve momentum. At the design point the entry geometry
// is fixed from both entry parameters, or from one parameter or the total
// area together with a required duct-to-core static-pressure ratio. Off
// design the entry statics follow from the fixed areas and the error "Ps
// ratio" holds the static-pressure ratio at its design value. The exit Mach
// number on the total area is iterated until the exit impulse
//   (gamma M^2 + 1) Ps A = Fin1 + Fin2
// passes the mixed mass flow. Option 4 only joins the flows with a
// mass-averaged total pressure.
#pragma once

#include <cstdint>
#include <functional>

#include "source/framework/Gasiocompform.h"

class TMixer : public TGasiocompform {
public:
  ZOL_CLASS(TMixer)
  ZOL_PROPERTIES
  ZOL_DECLARED_INPUTS
  explicit TMixer(TComponent* AOwner);

  // ---- input fields (ModelOpt: the mixer model), made from Inputs
  TGroupBox *ParameterGBox = nullptr, *ModelDataGBox = nullptr;
  TComboBoxFld* EntryStaticOptionCBoxFld = nullptr; // "Area", "Mach Nr", "Velocity"
  TNumFld *Ain1 = nullptr, *Ain2 = nullptr, *Aintot = nullptr, *Psratio = nullptr;
  TCheckFld *NoPErrEq = nullptr, *ReportPconflict = nullptr;
  TButton* UpdateDPinputBitBtn = nullptr; // "Update to DP"
  TGroupBox* OMixerGBox = nullptr;
  TCheckFld *Oprs = nullptr, *Ofreact = nullptr, *OPerr = nullptr, *Oprt = nullptr;

  // ---- run-time fields
  int32_t ierror1 = -1;
  double rta = 0, rtah = 0, Wfueltot = 0, Fin1 = 0, Fin2 = 0, Perror = 0, Aintotvaluedes = 0;
  double Atot = 0, Atotdes = 0, Mout1 = 0, Cout = 0, Tsouth = 0, Gmouts = 0, Psratiodes = 0;

  // ---- virtual operations added, in slot order
  virtual bool CalcDesignEntryAreas(TCalcMode Mode);
  virtual void GetEntryStaticInput();

  // "Update to DP": the inputs the option does not use take the values of
  // the last design point.
  void UpdateDPinputBitBtnClick(TObject* Sender);

  // The option chosen for the entry (and exit) parameters.
  TStaticSpecOption EntryStaticOption();
  // Statics of both entries from their parameters; False at the first failure.
  bool CalcStaticEntryProps();

  // ---- overrides
  std::string BleedlessKind() const override { return "a mixer"; }
  void FormCreate(TObject* Sender) override;
  bool DefineStatesAndErrors(TCalcMode Mode) override;
  void Set_Station_and_Par_NumberStrings(TOutputTarget OutputTarget) override;
  bool Calc(TCalcMode Mode) override;
  bool UsesReynoldsIndex() override;
  bool CalcEnd(TCalcMode Mode) override;
  // Warns of entry pressures that would drive one flow backwards.
  bool CalcNewStateEnd(TCalcMode CalcMode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  bool AdditionalOutputMayWait() const override { return false; }
  void InitializeControlStates() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void StateErrorInfoToLines(TStrings* Lines) override;
  TColor DefaultCompColor() override;
  void AfterLoad() override;
  void WriteToXML(TXmlNode Node) override;
  void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                  bool& AllowDelete,
                                                  const std::string& ANodeCfgIDPath) override;

private:
  // The model option the project document holds for this form.
  int32_t FModelOptWritten = 0;
  // The momentum balance of options 0 to 3: the exit state on Atot.
  bool CalcMomentumBalance(TCalcMode Mode);
  // The one-variable iteration of options 1 to 3 on the area fraction rta,
  // with Statics bringing the entry whose area rta sets up to date.
  bool IterateAreaFraction(double Start, bool UpperLimit, const std::function<bool()>& Statics);
};
