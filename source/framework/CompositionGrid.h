// Gas composition grids in percent: one row per species of the gas model
// (row 0 the titles), column 0 the species name, column 1 its percentage.
// The last species (N2) is the balance that the total adjusts.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"

class TButton;
class TControl;
class TLabel;
class TNumGrid;
class TRadioGrpFld;

// Sizes the grid to one row per species, for good (no row is inserted or
// deleted), and writes the species names into column 0.
void SpecifyGasNamesInGrid(TNumGrid* Grid);

// The total of column 1 after a cell of row CurrentRow was edited. When the
// edited row is not the last and the rows above the last leave a balance of
// 0 .. 100 %, the last row takes that balance and the total is 100;
// otherwise the total is the plain sum.
double PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow);

// The rules of a tab on which a composition is typed in percent, one
// implementation for every form that has one (the custom-composition
// inlet's gas, the combustor's fuels). When the user leaves an edited cell
// the balance row is adjusted and the total shown in its label, in the form's colour or red
// outside MinTotal .. MaxTotal; "Total Check" does the same for the current
// row and focuses the grid; the mass/volume choice gives the percent column
// its kind; where the form has a box for the user species CxHyOz, the box
// and its fields are usable only while the composition holds some of it.
class TCompositionTab {
public:
  // How a form shows its total.
  struct TLook {
    TColor InRangeColor = clWindowText;
    double MaxTotal = 100, MinTotal = 0;
  };
  struct TControls {
    TNumGrid* Grid = nullptr;
    TRadioGrpFld* SpecType = nullptr; // "Mass %", "Vol %"
    TLabel* TotalLabel = nullptr;
    TButton* TotalCheckBtn = nullptr;
    TControl* CxHyOzBox = nullptr; // nullptr: the form has none
  };

  TCompositionTab() = default;
  TCompositionTab(const TControls& Controls, const TLook& Look) : C(Controls), L(Look) {}
  // Connects the grid's edits, the mass/volume choice and "Total Check" to
  // the rules. The tab must stay where it is while the controls live.
  void Connect();

  // The total after an edit of row Row.
  double CellChanged(int32_t Row) const;
  // "Total Check".
  void TotalCheck() const;
  // The percent column's kind by the mass/volume choice.
  void SpecTypeClick() const;
  // The total, the column's kind and the CxHyOz box as the values stand
  // (after a project was read, or when the form is shown).
  void Refresh() const;
  // The percentages and the mass/volume choice of Other.
  void CopyFrom(const TCompositionTab& Other) const;

  const TControls& Controls() const { return C; }

private:
  TControls C;
  TLook L;
};
