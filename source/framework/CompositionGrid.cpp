// Gas composition grids in percent (see CompositionGrid.h).
#include "source/framework/CompositionGrid.h"

#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "source/gas/GasMixture.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"

void SpecifyGasNamesInGrid(TNumGrid* Grid) {
  Grid->SetRowCount(GasSpecieCount + 1);
  // A row is a species: the grid's Delete and Insert keys (and pasting
  // beyond the last row) would move every species below onto another's
  // name.
  Grid->RowCountFixed = true;
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    Grid->SetCells(0, r, SpecieNames[r - 1]);
}

double PercentGridTotal(TNumGrid* Grid, int32_t CurrentRow) {
  const int32_t last = Grid->RowCount() - 1;
  double sum = 0;
  for (int32_t r = 1; r <= last - 1; ++r)
    sum += static_cast<double>(Grid->DValues(1, r));
  if (CurrentRow != last && 100 - sum >= 0 && 100 - sum <= 100) {
    Grid->SetDValues(1, last, 100 - sum);
    return 100;
  }
  return sum + static_cast<double>(Grid->DValues(1, last));
}

// ---- the tab's rules ------------------------------------------------------------------------

void TCompositionTab::Connect() {
  // On leaving a cell, not on every key: reading the cell while it is typed
  // would put the column's format into the editor under the user's hands.
  C.Grid->OnCellChange = [this](TObject*, int32_t, int32_t, int32_t, int32_t OldRow) {
    CellChanged(OldRow);
  };
  if (C.SpecType) C.SpecType->OnClick = [this](TObject*) { SpecTypeClick(); };
  if (C.TotalCheckBtn) C.TotalCheckBtn->OnClick = [this](TObject*) { TotalCheck(); };
}

double TCompositionTab::CellChanged(int32_t Row) const {
  const double total = PercentGridTotal(C.Grid, Row);
  if (C.TotalLabel) {
    C.TotalLabel->SetCaption(FormatFloat("0.0#########", total));
    C.TotalLabel->Font()->SetColor(total > L.MaxTotal || total < L.MinTotal ? clRed
                                                                            : L.InRangeColor);
  }
  if (C.CxHyOzBox)
    EnableControlTree(C.CxHyOzBox, static_cast<double>(C.Grid->DValues(1, 1 + gtCxHyOz)) > 1e-14,
                      true, true);
  return total;
}

void TCompositionTab::TotalCheck() const {
  CellChanged(C.Grid->Row());
  if (C.Grid->CanFocus()) C.Grid->SetFocus();
}

void TCompositionTab::SpecTypeClick() const {
  if (C.SpecType)
    C.Grid->Columns()->Items(1)->SetParType(C.SpecType->ItemIndex() == 1 ? ptConcV : ptConcM);
}

void TCompositionTab::Refresh() const {
  // The last row: the total as it stands, no balance written.
  CellChanged(C.Grid->RowCount() - 1);
  SpecTypeClick();
}

void TCompositionTab::CopyFrom(const TCompositionTab& Other) const {
  for (int32_t r = 1; r <= GasSpecieCount; ++r)
    C.Grid->SetCells(1, r, Other.C.Grid->Cells(1, r));
  if (C.SpecType && Other.C.SpecType) C.SpecType->SetItemIndex(Other.C.SpecType->ItemIndex());
  Refresh();
}
