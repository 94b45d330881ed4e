// A list of rows in columns under a header: the report-style list view and
// the expanded rows of a tree view, without a display. The rows are not
// kept by the control: it asks its owner for their count and texts each
// time (as a virtual list does), so that what it shows is always the data
// it stands for. A user clicks a row (it becomes the selected row, then
// OnClick, with the column hit in ClickedColumn), double-clicks it
// (OnDblClick after the click), clicks a column's header (OnColumnClick) or
// opens the control's pop-up menu with the right button, which acts on the
// selection and leaves it as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

class TListView : public TCustomControl {
public:
  ZOL_CLASS(TListView)
  explicit TListView(TComponent* AOwner);

  struct TListColumn {
    std::string Caption;
    int32_t Width = 100;
  };
  std::vector<TListColumn> Columns;
  bool ShowColumnHeaders = true;
  int32_t HeaderHeight = 20;
  int32_t RowHeight = 18;
  // Left indent per level of a row, for the rows of a tree.
  int32_t Indent = 16;

  // The rows as the owner gives them; none without OnGetRowCount.
  std::function<int32_t()> OnGetRowCount;
  std::function<std::string(int32_t Row, int32_t Column)> OnGetText;
  std::function<int32_t(int32_t Row)> OnGetLevel;
  int32_t RowCount() const { return OnGetRowCount ? OnGetRowCount() : 0; }
  std::string Text(int32_t Row, int32_t Column) const;

  // The selected row, -1 for none; out of range selects none.
  int32_t ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int32_t Row);
  // The column of the last click on a row, -1 beside every column.
  int32_t ClickedColumn = -1;
  // A user's click on a header: the column.
  std::function<void(TObject* Sender, int32_t Column)> OnColumnClick;
  // The pop-up menu of the column a right click hits (nullptr: none), for
  // lists whose columns offer different menus; unset, the control's own.
  std::function<TPopupMenu*(int32_t Column)> OnGetPopupMenu;

  // Where rows and columns are, in client coordinates.
  TRect RowRect(int32_t Row) const;
  int32_t RowAt(int32_t Y) const;
  int32_t ColumnAt(int32_t X) const;
  TPoint HeaderPoint(int32_t Column) const;

  bool FocusOnClick() const override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

protected:
  void Paint() override;

private:
  int32_t FItemIndex = -1;
  int32_t FPressedHeader = -1;
};

namespace zol {
// A double click as a user makes it: a left click at (X, Y), then the
// control's double click. Nothing happens to a control a user cannot reach;
// returns whether the double click was made.
bool DoubleClickControlAt(TControl* c, int32_t X, int32_t Y);
} // namespace zol
