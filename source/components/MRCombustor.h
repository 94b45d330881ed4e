// The multi-reactor combustor: a combustor whose emissions come from a chain
// of well-stirred equilibrium reactors (intersections). Each row of the
// reactor grid receives a share of the fuel, of the combustor airflow and of
// the injected water; the NO, CO, unburnt hydrocarbons and soot evolve
// through the chain with the kinetics of EmissionKinetics.h over each
// reactor's residence time 2 L / (V_in + V_out). A reactor burns the fuel its
// oxidiser allows; fuel left by a rich one passes on to the next reactor, so
// that all fuel and all air pass through the chain.
//
// The performance (exit temperature, pressure, fuel flow) stays that of the
// single reactor; the chain runs only in high-detail passes with the
// multi-reactor emission model. Its exit NO then replaces the equilibrium NO
// in the exit composition, and the exit gives the emission indices and the
// smoke number
//   c = 4/3 pi R^3 1800 N rho,   SN = 3.7276e11 c^2 + 8.394e6 c.
//
// With "User specified ER" a fuelled reactor takes the oxidiser of that
// equivalence ratio; the oxidiser left is spread over the later rows in
// proportion to their oxidiser shares (the last row takes what no later
// share can), and a reactor that would need more than is left is refused.
#pragma once

#include <cstdint>
#include <string>

#include "source/components/Combustor.h"

class TMRCombustor : public TCombustor {
public:
  ZOL_CLASS(TMRCombustor)
  ZOL_DECLARED_INPUTS
  explicit TMRCombustor(TComponent* AOwner);

  // The emission model item of the reactor chain.
  static constexpr int32_t MultiReactorItem = 3;
  // The reactor grid's columns.
  enum TReactorCol {
    rcNr = 0,
    rcA,
    rcMach,
    rcV,
    rcL,
    rcFuelFrac,
    rcOxidFrac,
    rcWaterFrac,
    rcTfactorNOx,
    rcTfactorCO,
    rcTfactorUHC,
    rcTfactorSmoke,
    rcRsootInit,
    rcTs,
    rcPs,
    rcNO,
    rcdNOdt,
    rcNOeq,
    rcCO,
    rcdCOdt,
    rcCOeq,
    rcUHC,
    rcdUHCdt,
    rcNrSoot,
    rcRsoot,
    rcdRsootdt,
    rcO2,
    rcEQratChem,
    rcResidTime,
    rcCount
  };

  TTabSheet* EmissMRTsheet = nullptr;
  TNumGrid* ReactorGrid = nullptr;
  TRadioGrpFld* Vspecifier = nullptr;
  TNumFld *FBNperc = nullptr, *FuelNconvfrac = nullptr, *User_Specified_EQR = nullptr;
  TCheckFld *CheckFld_Set_EQR_fuel = nullptr, *Oreactordata = nullptr;

  // The chain's exit: kmol/m3, kg/m3 (Rhoexit of the combustor), smoke number.
  double NOexit = 0, COexit = 0, UHCexit = 0, SmokeNrExit = 0;

  // The kinetic values carried from one reactor to the next.
  struct TKinetic {
    double NO = 0, dNOdt = 0, CO = 0, dCOdt = 0, UHC = 0, dUHCdt = 0;
    double NrSoot = 0, Rsoot = 0, dRsootdt = 0;
  };
  // The totals of the streams that entered the chain so far.
  struct TTotals {
    double Fuel = 0, Oxid = 0, Water = 0;
  };
  // What one reactor gives besides its exit state.
  struct TReactorResult {
    TKinetic Out;
    double NOeqppm = 0, COeqppm = 0, O2eqppm = 0, molew_div_rho = 0, ResTime = 0;
  };

  bool MultiModel() const;
  // The reactors are calculated one by one at the high detail level only.
  bool PassDependsOnDetailLevel() const override { return MultiModel(); }
  int32_t ReactorCount() const;
  double Cell(int32_t Col, int32_t Reactor);

  void FormCreate(TObject* Sender) override;
  void AfterLoad() override;
  void EmissionModelTypeRGrpClick(TObject* Sender) override;
  bool ReactorLoopCalc(TCalcMode Mode) override;
  bool SingleReactorLoop(TCalcMode Mode) override;
  bool CalcAdditionalOutput(TCalcMode Mode, bool Converged) override;
  bool AdditionalOutputOfPassAlone() const override { return false; }
  bool AdditionalOutputMayWait() const override { return false; }
  bool CheckComponent(TCalcMode Mode) override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void FormDataToLines(TStrings* Lines) override;
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;

  bool MultiReactorLoop(TCalcMode Mode);
  bool EquilibriumMultiReactor(TCalcMode Mode, TStaticSpecOption StaticSpecOption,
                               double StaticSpecValue, int32_t IntersectionNr, TReactorStreams S,
                               double L, const TKinetic& In, const TTotals& Totals,
                               TReactorResult& R);
  // The equilibrium NO mole fraction of the stoichiometric mixture of the
  // entering streams with the fuel; 0 (after a warning) when the streams are
  // already richer than stoichiometric.
  bool StoichNOEquilibrium(const TGasconditions& Flowin, const TGasconditions& Oxidin,
                           const TGasconditions& Waterin, double A, double& StoichNOEq);
  bool FPromptNO(const TGasconditions& Flowin, const TGasconditions& Oxidin,
                 const TGasconditions& Waterin, double PhiEqRatio, double P, double A,
                 double& PromptNO);
  // The grid checks: shares summing to 1, fuel in the first reactor, a
  // positive initial soot radius in every fuelled reactor. The message and
  // its help context of the first failure.
  bool CheckReactorGrid(std::string& Msg, int32_t& HelpCtx);
  // Sets the reactor numbers from row ARow (1-based) to the last.
  void NumberReactors(int32_t ARow = 1);

private:
  void BuildReactorTab();
  void ReactorGridToLines(TStrings* Lines);
  std::string FChainLoc;
  // Fuel passed on to the reactor being calculated by the rich ones before it.
  double FCarriedFuel = 0;
};
