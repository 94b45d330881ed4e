// The custom-composition inlet: an inlet whose gas is not the flight
// conditions' air but a composition the user gives, one for the design point
// and one for off-design points, each in mass or volume percent.
//
// Pressure, temperature and flight speed still come from the flight
// conditions; everything downstream of the entry state (ram recovery, the
// flow state, ram drag, capture areas, outputs) is the inlet's. Each grid
// has one row per species; N2, the last row, is the balance that an edit of
// any other row adjusts. A composition is refused unless it sums to 100 %
// within 1e-9 %, and a volume specification may hold no liquid water; the
// user fuel species is never part of an inlet gas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/components/Inlet.h"
#include "source/framework/CompositionGrid.h"

class TCustomCompositionInlet : public TInlet {
public:
  ZOL_CLASS(TCustomCompositionInlet)
  ZOL_DECLARED_INPUTS
  explicit TCustomCompositionInlet(TComponent* AOwner);

  // ---- input fields, made from Inputs
  TTabSheet *DesCompTSheet = nullptr, *CompTSheet = nullptr;
  TNumGrid *DesCompGrid = nullptr, *CompGrid = nullptr;
  TRadioGrpFld *DesSpecTypeRGroup = nullptr, *SpecTypeRGroup = nullptr; // "Mass %", "Vol %"
  TLabel *DesFClab = nullptr, *FClab = nullptr;                         // the totals
  TLabel *DesAutoAdjustLabel = nullptr, *AutoAdjustLabel = nullptr;
  TButton *DesTotalCheckBtn = nullptr, *TotalCheckBtn = nullptr, *CopyDesignBtn = nullptr;

  // "Copy Design": the design column and its mass/volume choice into the
  // off-design grid.
  void CopyDesign();
  // Why a grid's composition cannot be used (empty: it can), with the help
  // context of the refusal.
  std::string CompositionFault(TNumGrid* Grid, TRadioGrpFld* SpecType, int32_t& HelpCtx);

  // ---- overrides
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void GetInputConditionsFromLinkedComponents(TCalcMode Mode) override;
  bool Calc(TCalcMode Mode) override;
  bool CheckComponent(TCalcMode Mode) override;
  void OKbtnClick(TObject* Sender) override;

private:
  // One grid's composition as mass fractions, converted again only when a
  // cell or the specification type changed.
  struct TCompositionCache {
    TGridColumnValues Column;
    std::vector<double> Percent;
    int32_t SpecType = -1;
    TGasComposition Composition{};
    bool Valid = false;
  };
  TCompositionCache FDesCache, FODCache;
  // The composition of the pass passed the gas model's check.
  bool FCompositionOK = true;
  const TGasComposition& GridComposition(TNumGrid* Grid, TRadioGrpFld* SpecType,
                                         TCompositionCache& Cache);
  // The grids' rules, with the inlet's look of the total and no user
  // species box (an inlet gas holds none).
  TCompositionTab FDesTab, FODTab;
};
