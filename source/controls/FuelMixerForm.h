// The fuel mixer: a manual fuel control that feeds its combustor with a blend
// of two user-composed fuels A and B. From the total fuel flow Wf and the
// mass share X of fuel A (or from the two flows) it mixes the compositions
// by mass,
//   c_mix = X c_A + (1 - X) c_B,
// and finds the mixture temperature from the mixed enthalpy,
//   h_mix(T_mix) = X h_A(T_A) + (1 - X) h_B(T_B),
// and writes both into the combustor's design or off-design fuel fields (and
// at the design point its design fuel flow); the total flow reaches the
// combustor as its fuel-flow demand. Mixing by the shares keeps a total flow
// of 0 well defined (the same result as by the flows for any positive one).
// Each fuel is given on a page of its own, for the design point and for
// off-design points, in mass or volume percent of the 19 species.
#pragma once

#include <cstdint>
#include <string>

#include "source/controls/FuelCtrlForm.h"

class TFuelMixerForm : public TFuelCtrlForm {
public:
  ZOL_CLASS(TFuelMixerForm)
  ZOL_DECLARED_INPUTS
  explicit TFuelMixerForm(TComponent* AOwner);

  // The fields of one fuel page.
  struct TMixFuelPage {
    TComboBoxFld* CBox = nullptr;
    TNumGrid* CompGrid = nullptr;
    TRadioGrpFld* SpecTypeRGroup = nullptr;
    TNumFld *Tfuel = nullptr, *TrefHvCp = nullptr, *LHV = nullptr, *HCrat = nullptr,
            *OCrat = nullptr, *CpFuelRef = nullptr;
    TNumFld *CxHyOzx = nullptr, *CxHyOzy = nullptr, *CxHyOzz = nullptr, *HformCxHyOz = nullptr,
            *CpavgCxHyOz = nullptr;
    TLabel* TotalLabel = nullptr;
    TButton* TotalCheckBtn = nullptr; // "Total Check": the total for the grid's current row
  };

  // ---- fields
  TRadioGrpFld* CalcOptionsGrpFld = nullptr;       // 0 "Wf and  fuel ratio", 1 "Wa and Wb"
  TNumFld* Input3NumFld = nullptr;                 // Wf (option 0) or Wa (option 1)
  TRadioGrpFld* DesignCalcOptionsGrpFld = nullptr; // 0 "Wf and Wa fuel fraction", 1 "Wa and Wb"
  TCheckFld *OutputVar1 = nullptr, *OutputVar2 = nullptr, *OutputVar3 = nullptr,
            *OutputVar4 = nullptr;
  TMixFuelPage DesFuelA, DesFuelB, FuelA, FuelB;

  // ---- run-time fields
  double Wf = 0; // total fuel flow, kg/s
  double X = 1;  // mass share of fuel A
  TFuelType FuelTypeIndex = ftUserSpec;
  TGasComposition DesGCFuelA{}, DesGCFuelB{}, DesGCMixAB{}, GCFuelA{}, GCFuelB{}, GCMixAB{};
  // The mixture temperatures last written, K.
  double TmixDes = 0, Tmix = 0;

  // The four "H formation" fields' unit label: "[kJ/mole]" in SI,
  // "[Btu/mole]" in Imperial units.
  void HformCxHyOzUnitSystemChange(TObject* Sender);

  // ---- overrides
  bool CalcInit() override;
  bool Calc(TCalcMode Mode) override;
  void InitializeControlStates() override;
  void OutputDataTo(TOutputTarget OutPutTarget) override;
  void GeneralDataToLines(TStrings* Lines) override;
  void DesignDataToLines(TStrings* Lines) override;
  void FormDataToLines(TStrings* Lines) override;
  void FormCreate(TObject* Sender) override;

  // ---- form handlers
  void FuelCBoxChange(TMixFuelPage& Page);
  void CompGridCellChange(TMixFuelPage& Page, int32_t Row);
  void SpecTypeRGroupClick(TMixFuelPage& Page);
  void CalcOptionsGrpFldClick(TObject* Sender);
  void DesignCalcOptionsGrpFldClick(TObject* Sender);

  // The design pages are those of the design point.
  bool IsDesignPage(const TMixFuelPage& Page) const {
    return &Page == &DesFuelA || &Page == &DesFuelB;
  }

private:
  // The mixture of A (share AX) and B from a pair of pages into the
  // combustor's fields of the design point (Design) or off design.
  bool MixInto(bool Design, TMixFuelPage& A, TMixFuelPage& B, TGasComposition& GCA,
               TGasComposition& GCB, TGasComposition& GCMix, double AX, double& T);
  void PageToLines(TStrings* Lines, TMixFuelPage& Page, const char* Name, TNumFld* T);
};
