#include "platform/ListView.h"

#include <algorithm>
#include <utility>

#include "platform/Graphics.h"

ZOL_REGISTER_CLASS(TListView, TCustomControl)

TListView::TListView(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 250, 150);
}

std::string TListView::Text(int32_t Row, int32_t Column) const {
  if (!OnGetText || Row < 0 || Row >= RowCount()) return {};
  return OnGetText(Row, Column);
}

void TListView::SetItemIndex(int32_t Row) {
  const int32_t v = Row >= 0 && Row < RowCount() ? Row : -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  Invalidate();
}

TRect TListView::RowRect(int32_t Row) const {
  const int32_t top = (ShowColumnHeaders ? HeaderHeight : 0) + Row * RowHeight;
  return Rect(0, top, Width(), top + RowHeight);
}

int32_t TListView::RowAt(int32_t Y) const {
  const int32_t y = Y - (ShowColumnHeaders ? HeaderHeight : 0);
  if (y < 0 || RowHeight <= 0) return -1;
  const int32_t row = y / RowHeight;
  return row < RowCount() ? row : -1;
}

int32_t TListView::ColumnAt(int32_t X) const {
  int32_t left = 0;
  for (size_t i = 0; i < Columns.size(); ++i) {
    if (X >= left && X < left + Columns[i].Width) return static_cast<int32_t>(i);
    left += Columns[i].Width;
  }
  return -1;
}

TPoint TListView::HeaderPoint(int32_t Column) const {
  int32_t left = 0;
  for (int32_t i = 0; i < Column && i < static_cast<int32_t>(Columns.size()); ++i)
    left += Columns[static_cast<size_t>(i)].Width;
  return {left + 2, HeaderHeight / 2};
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  FPressedHeader = -1;
  if (Button == mbLeft) {
    if (ShowColumnHeaders && Y >= 0 && Y < HeaderHeight) {
      FPressedHeader = ColumnAt(X);
    } else {
      // A click beside the rows selects none.
      SetItemIndex(RowAt(Y));
      ClickedColumn = FItemIndex >= 0 ? ColumnAt(X) : -1;
    }
  }
  if (Button == mbRight && OnGetPopupMenu) SetPopupMenu(OnGetPopupMenu(ColumnAt(X)));
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TListView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  const int32_t pressed = std::exchange(FPressedHeader, -1);
  if (Button == mbLeft && pressed >= 0 && ShowColumnHeaders && Y >= 0 && Y < HeaderHeight &&
      ColumnAt(X) == pressed && OnColumnClick)
    OnColumnClick(this, pressed);
}

void TListView::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, Width(), Height()));
  c->Font()->Assign(CurrentFont());
  int32_t left = 0;
  if (ShowColumnHeaders) {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, Width(), HeaderHeight));
    for (const TListColumn& col : Columns) {
      c->TextOut(left + 4, 3, col.Caption);
      left += col.Width;
    }
  }
  const int32_t n = RowCount();
  for (int32_t row = 0; row < n; ++row) {
    const TRect r = RowRect(row);
    if (r.Top >= Height()) break;
    c->Brush()->SetColor(row == FItemIndex ? clHighlight : Color());
    c->FillRect(r);
    c->Font()->SetColor(row == FItemIndex ? clHighlightText : clWindowText);
    int32_t colLeft = 0;
    for (size_t col = 0; col < std::max<size_t>(1, Columns.size()); ++col) {
      const int32_t indent = col == 0 && OnGetLevel ? OnGetLevel(row) * Indent : 0;
      c->TextOut(colLeft + indent + 4, r.Top + 2, Text(row, static_cast<int32_t>(col)));
      if (col < Columns.size()) colLeft += Columns[col].Width;
    }
  }
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(Rect(0, 0, Width(), Height()));
}

namespace zol {

bool DoubleClickControlAt(TControl* c, int32_t X, int32_t Y) {
  if (!c || !ClickControlAt(c, mbLeft, X, Y)) return false;
  if (!Reachable(c) || !c->Enabled()) return false;
  c->DblClick();
  return true;
}

} // namespace zol
