/*
 * Draws a scrollable grid of cells with fixed leading rows and columns, handles its keyboard and
 * mouse input, and edits one cell at a time through a child edit control. Mouse and key handlers
 * change the current cell through MoveCurrent, which may be vetoed by SelectCell and then updates
 * the anchor, the scroll position and the editor. The selection is the rectangle between FCurrent
 * and FAnchor, and FTopLeft is the first scrolled cell, which layout, hit testing and painting
 * share. The editor passes navigation keys up to the grid and writes each text change back through
 * SetEditText. The string grid adds stored texts and object pointers, kept in step with size
 * changes and moves through the virtual hooks SizeChanged, ColumnMoved and RowMoved.
 */
#include "platform/Grids.h"

#include <algorithm>
#include <utility>

#include "platform/Forms.h"

namespace {

[[noreturn]] void GridIndexError() {
  throw EInvalidOperation("Grid index out of range");
}

// Where an index ends up when the item at FromIndex moves to ToIndex.
int32_t MovedIndex(int32_t i, int32_t FromIndex, int32_t ToIndex) {
  // Moving 1 to 3 sends 1 to 3, shifts 2 and 3 down to 1 and 2, and leaves 0 and 4 alone. Moving 3
  // to 1 shifts 1 and 2 up to 2 and 3.
  if (i == FromIndex) return ToIndex;
  if (FromIndex < ToIndex && i > FromIndex && i <= ToIndex) return i - 1;
  if (FromIndex > ToIndex && i >= ToIndex && i < FromIndex) return i + 1;
  return i;
}

// ToIndex is the final position, counted after the item has been taken out. Moving 0 to 2 in A B C
// leaves B C after the erase, and inserting at 2 gives B C A. Both indexes must already be in
// range, since nothing is checked here.
template <typename T> void MoveItem(std::vector<T>& v, int32_t FromIndex, int32_t ToIndex) {
  T item = std::move(v[FromIndex]);
  v.erase(v.begin() + FromIndex);
  v.insert(v.begin() + ToIndex, std::move(item));
}

} // namespace

// ---- in-place editor --------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner, TCustomGrid* AGrid)
    : TCustomEdit(AOwner), FGrid(AGrid) {
  BorderStyle = bsNone;
  SetVisible(false);
}

// Return is claimed even when the grid is not editable, because KeyPress hands it to the grid to
// close the editor. Tab is claimed only if the grid moves with it; otherwise it stays free for
// dialog navigation.
bool TInplaceEdit::WantsKey(uint16_t Key, TShiftState Shift) const {
  if (Key == VK_RETURN) return true;
  if (Key == VK_TAB) return FGrid && FGrid->Options().Contains(goTabs);
  return TCustomEdit::WantsKey(Key, Shift);
}

// Splits keys between text editing and cell navigation. Left and Home leave the text only with
// Ctrl or when LeftSideOfEditor agrees: in "abc" a caret at 0 sends Left to the grid, a caret at 1
// just moves within the text. Right and End mirror this at the other end.
void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  bool toGrid = false;
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT:
    toGrid = true;
    break;
  case VK_INSERT:
    toGrid = Shift.Empty();
    break;
  case VK_LEFT:
  case VK_HOME:
    toGrid = ctrl || (FGrid && FGrid->LeftSideOfEditor());
    break;
  case VK_RIGHT:
  case VK_END:
    toGrid = ctrl || (FGrid && FGrid->RightSideOfEditor());
    break;
  case VK_TAB:
    toGrid = !Shift.Contains(ssAlt);
    break;
  default:
    break; // Delete edits the text, never the table
  }
  if (toGrid && FGrid) {
    FGrid->KeyDown(Key, Shift);
    // The grid has handled the key, so it is cleared to keep later handlers from acting on it
    // again.
    Key = 0;
    return;
  }
  TCustomEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char32_t& Key) {
  if (FGrid) {
    // Tells TCustomGrid::KeyPress that an open editor will insert the character itself. Without
    // the flag the grid would take the key as typed on the grid and feed it to the editor, and the
    // key would be lost here.
    FGrid->FKeyFromEditor = true;
    try {
      FGrid->KeyPress(Key);
    } catch (...) {
      // The flag must not survive an exception, or the grid would go on ignoring characters typed
      // directly on it.
      FGrid->FKeyFromEditor = false;
      throw;
    }
    FGrid->FKeyFromEditor = false;
    // The grid clears the key when it has used it, as it does for a Return that closes the editor.
    if (!Key) return;
    // Character filtering applies to printable input only; control codes go on to the switch,
    // where those that alter the text still need CanEditModify.
    if (Key >= 32 && !FGrid->CanEditAcceptKey(Key)) Key = 0;
    switch (Key) {
    case 0:
      break;
    case '\t':
    case 0x1B:
    case '\r':
      Key = 0;
      break;
    case 0x08:
    case 0x16:
    case 0x18:
      if (!FGrid->CanEditModify()) Key = 0;
      break;
    default:
      if (Key >= 32 && !FGrid->CanEditModify()) Key = 0;
      break;
    }
    if (!Key) return;
  }
  TCustomEdit::KeyPress(Key);
}

bool TInplaceEdit::TakeTypedInput() {
  return !FGrid || FGrid->TakeTypedInput();
}

// Passes the user's edits to the grid as they happen, so there is no separate commit step when the
// editor closes. FSettingText is set while code loads the text, which keeps a loaded value from
// being reported as an edit.
void TInplaceEdit::Change() {
  TCustomEdit::Change();
  if (FSettingText || !FGrid) return;
  // The edited cell is taken from FInplaceCell and not from FCurrent, because the current cell may
  // already have moved. HideEditor sets it to -1, -1, which ends the write-back.
  TGridCoord c = FGrid->FInplaceCell;
  if (c.X >= 0 && c.Y >= 0) FGrid->SetEditText(c.X, c.Y, Text());
}

// ---- custom grid ------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  InitColor(clWindow, false);
  SetTabStop(true);
  // The size vectors must match the counts from the start, since the extent helpers index them
  // without a check.
  FColWidths.assign(FColCount, FDefaultColWidth);
  FRowHeights.assign(FRowCount, FDefaultRowHeight);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int32_t v) {
  if (v == FColCount) return;
  // A grid keeps at least one column and one row; the clamping in ChangeSize relies on a last
  // index of 0 or more.
  if (v < 1) v = 1;
  ChangeSize(v, FRowCount);
}

void TCustomGrid::SetRowCount(int32_t v) {
  if (v == FRowCount) return;
  if (v < 1) v = 1;
  ChangeSize(FColCount, v);
}

// Single path for both count setters. The order matters: the editor is closed while its cell still
// exists, then counts, fixed counts, sizes and positions are brought into line, and only then does
// SizeChanged let descendants resize their own data from the new counts.
void TCustomGrid::ChangeSize(int32_t NewColCount, int32_t NewRowCount) {
  int32_t oldCols = FColCount, oldRows = FRowCount;
  if (EditorShowing() && (FInplaceCell.X >= NewColCount || FInplaceCell.Y >= NewRowCount))
    HideEditor();
  FColCount = NewColCount;
  FRowCount = NewRowCount;
  // Keeps at least one column that is not fixed: shrinking from 5 columns with 2 fixed to 2
  // columns leaves 1 fixed. This also guarantees that the lower bound passed to std::clamp below
  // does not exceed the upper one.
  if (FFixedCols >= FColCount) FFixedCols = FColCount - 1;
  if (FFixedRows >= FRowCount) FFixedRows = FRowCount - 1;
  // Remaining columns keep their own widths; only added ones get the default.
  FColWidths.resize(FColCount, FDefaultColWidth);
  FRowHeights.resize(FRowCount, FDefaultRowHeight);
  auto clamp = [this](TGridCoord& c) {
    c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
    c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
  };
  clamp(FCurrent);
  clamp(FAnchor);
  clamp(FTopLeft);
  SizeChanged(oldCols, oldRows);
  Invalidate();
}

void TCustomGrid::SetFixedCols(int32_t v) {
  if (v == FFixedCols) return;
  if (v < 0 || v >= FColCount)
    throw EInvalidOperation("Fixed column count must be less than column count");
  FFixedCols = v;
  // The current cell, the anchor and the first scrolled column may not lie in the fixed area, so
  // they are pushed out when it grows. They stay put when it shrinks.
  if (FCurrent.X < v) FCurrent.X = v;
  if (FAnchor.X < v) FAnchor.X = v;
  if (FTopLeft.X < v) FTopLeft.X = v;
  HideEditor();
  Invalidate();
}

void TCustomGrid::SetFixedRows(int32_t v) {
  if (v == FFixedRows) return;
  if (v < 0 || v >= FRowCount)
    throw EInvalidOperation("Fixed row count must be less than row count");
  FFixedRows = v;
  if (FCurrent.Y < v) FCurrent.Y = v;
  if (FAnchor.Y < v) FAnchor.Y = v;
  if (FTopLeft.Y < v) FTopLeft.Y = v;
  HideEditor();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int32_t v) {
  FDefaultColWidth = v;
  // Replaces every width, including those set one by one through SetColWidths.
  FColWidths.assign(FColCount, v);
  ColWidthsChanged();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int32_t v) {
  FDefaultRowHeight = v;
  FRowHeights.assign(FRowCount, v);
  RowHeightsChanged();
  Invalidate();
}

int32_t TCustomGrid::ColWidths(int32_t Index) const {
  if (Index < 0 || Index >= FColCount) GridIndexError();
  return FColWidths[Index];
}

void TCustomGrid::SetColWidths(int32_t Index, int32_t v) {
  if (Index < 0 || Index >= FColCount) GridIndexError();
  if (FColWidths[Index] == v) return;
  FColWidths[Index] = v;
  ColWidthsChanged();
  Invalidate();
}

int32_t TCustomGrid::RowHeights(int32_t Index) const {
  if (Index < 0 || Index >= FRowCount) GridIndexError();
  return FRowHeights[Index];
}

void TCustomGrid::SetRowHeights(int32_t Index, int32_t v) {
  if (Index < 0 || Index >= FRowCount) GridIndexError();
  if (FRowHeights[Index] == v) return;
  FRowHeights[Index] = v;
  RowHeightsChanged();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int32_t v) {
  if (v < 0) v = 0;
  if (v == FGridLineWidth) return;
  FGridLineWidth = v;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v) {
  if (v == FOptions) return;
  // Row selection and a permanently shown editor exclude each other, and row selection wins.
  if (v.Contains(goRowSelect)) v.Exclude(goAlwaysShowEditor);
  FOptions = v;
  if (!FEditorMode) {
    if (v.Contains(goAlwaysShowEditor))
      ShowEditor();
    else
      HideEditor();
  }
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor v) {
  if (v == FFixedColor) return;
  FFixedColor = v;
  Invalidate();
}

// Space a column takes up, its trailing grid line included. A negative width marks a hidden
// column: -1 with a line of 1 gives 0, while a width of 0 still takes 1 for the line. The clamp
// keeps positions from running backwards.
int32_t TCustomGrid::ColExtent(int32_t i) const {
  return std::max(0, FColWidths[i] + FGridLineWidth);
}

int32_t TCustomGrid::RowExtent(int32_t i) const {
  return std::max(0, FRowHeights[i] + FGridLineWidth);
}

int32_t TCustomGrid::GridWidth() const {
  int32_t w = 0;
  for (int32_t i = 0; i < FColCount; ++i)
    w += ColExtent(i);
  return w;
}

int32_t TCustomGrid::GridHeight() const {
  int32_t h = 0;
  for (int32_t i = 0; i < FRowCount; ++i)
    h += RowExtent(i);
  return h;
}

// Returns an empty rectangle for a cell that is out of range, scrolled away, hidden or beyond the
// client area. The result leaves out the grid line, though the line counts in the offsets of later
// cells.
TRect TCustomGrid::CellRect(int32_t ACol, int32_t ARow) const {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) return {};
  if ((ACol >= FFixedCols && ACol < FTopLeft.X) || (ARow >= FFixedRows && ARow < FTopLeft.Y))
    return {};
  if (FColWidths[ACol] < 0 || FRowHeights[ARow] < 0) return {};
  int32_t x = 0, y = 0;
  // The offset is the fixed columns before ACol plus the scrolled ones from FTopLeft.X. With 1
  // fixed column and FTopLeft.X at 3, column 4 starts after columns 0 and 3; columns 1 and 2 are
  // off screen. For a fixed column the second loop does not run.
  for (int32_t c = 0; c < std::min(ACol, FFixedCols); ++c)
    x += ColExtent(c);
  for (int32_t c = FTopLeft.X; c < ACol; ++c)
    x += ColExtent(c);
  for (int32_t r = 0; r < std::min(ARow, FFixedRows); ++r)
    y += RowExtent(r);
  for (int32_t r = FTopLeft.Y; r < ARow; ++r)
    y += RowExtent(r);
  if (x >= ClientWidth() || y >= ClientHeight()) return {};
  return Rect(x, y, x + FColWidths[ACol], y + FRowHeights[ARow]);
}

TGridCoord TCustomGrid::MouseCoord(int32_t X, int32_t Y) const {
  TGridCoord result{-1, -1};
  auto find = [](int32_t p, int32_t fixed, int32_t first, int32_t count, auto extent) {
    int32_t pos = 0;
    for (int32_t i = 0; i < count; ++i) {
      // Jumps from the fixed part to the first scrolled index: with fixed 1 and first 3 the visit
      // order is 0, 3, 4. The bound has to be tested again after the jump.
      if (i == fixed) i = std::max(i, first);
      if (i >= count) break;
      int32_t e = extent(i);
      // The extent includes the grid line, so a click on a line belongs to the cell before it. A
      // hidden item of extent 0 can never match.
      if (p >= pos && p < pos + e) return i;
      pos += e;
    }
    return -1;
  };
  if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) return result;
  int32_t c =
      find(X, FFixedCols, FTopLeft.X, FColCount, [this](int32_t i) { return ColExtent(i); });
  int32_t r =
      find(Y, FFixedRows, FTopLeft.Y, FRowCount, [this](int32_t i) { return RowExtent(i); });
  // A point past the last row or column gives -1 for both coordinates, so callers need not handle
  // a half-valid cell.
  if (c < 0 || r < 0) return result;
  return {c, r};
}

void TCustomGrid::MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const {
  TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

void TCustomGrid::SetCol(int32_t v) {
  if (v != FCurrent.X) FocusCell(v, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int32_t v) {
  if (v != FCurrent.Y) FocusCell(FCurrent.X, v, true);
}

// Click follows even when SelectCell refused the move, so a click handler must read the current
// position and not assume that it changed.
void TCustomGrid::FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor);
  Click();
}

// Moves the current cell without raising Click. An index out of range throws before anything
// changes, and a veto from SelectCell leaves the state as it was. Fixed cells are not rejected
// here; callers that must avoid them clamp first.
void TCustomGrid::MoveCurrent(int32_t ACol, int32_t ARow, bool MoveAnchor) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) GridIndexError();
  if (!SelectCell(ACol, ARow)) return;
  FCurrent = {ACol, ARow};
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    // With row selection the anchor goes to the last column and FCurrent.X below to the first
    // column after the fixed ones, so that Selection spans the whole row.
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  }
  if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
  ClampInView();
  Invalidate();
  // Comes after ClampInView because the editor is placed with CellRect, which depends on the
  // scroll position.
  if (FOptions.Contains(goAlwaysShowEditor)) UpdateEditor();
}

// The anchor may lie on any side of the current cell, so the corners are sorted: current 2,5 with
// anchor 4,1 gives columns 2 to 4 and rows 1 to 5.
TGridRect TCustomGrid::Selection() const {
  return {std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
          std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& r) {
  auto inside = [this](int32_t c, int32_t rr) {
    return c >= 0 && c < FColCount && rr >= 0 && rr < FRowCount;
  };
  if (!inside(r.Left, r.Top) || !inside(r.Right, r.Bottom)) GridIndexError();
  // The top left corner becomes the anchor and the bottom right one the current cell, so a later
  // Shift move extends from the top left.
  FAnchor = {r.Left, r.Top};
  FCurrent = {r.Right, r.Bottom};
  Invalidate();
}

void TCustomGrid::SetTopRow(int32_t v) {
  v = std::clamp(v, FFixedRows, FRowCount - 1);
  if (v == FTopLeft.Y) return;
  FTopLeft.Y = v;
  TopLeftChanged();
  Invalidate();
}

void TCustomGrid::SetLeftCol(int32_t v) {
  v = std::clamp(v, FFixedCols, FColCount - 1);
  if (v == FTopLeft.X) return;
  FTopLeft.X = v;
  TopLeftChanged();
  Invalidate();
}

int32_t TCustomGrid::VisibleRowCount() const {
  int32_t y = 0;
  for (int32_t r = 0; r < FFixedRows; ++r)
    y += RowExtent(r);
  int32_t n = 0;
  for (int32_t r = FTopLeft.Y; r < FRowCount; ++r) {
    y += RowExtent(r);
    // Counts rows that fit whole, but lets the last one's grid line fall outside. Four rows of 24
    // with a line of 1 add up to 100 and still count as four in a client height of 99.
    if (y > ClientHeight() + FGridLineWidth) break;
    ++n;
  }
  return n;
}

int32_t TCustomGrid::VisibleColCount() const {
  int32_t x = 0;
  for (int32_t c = 0; c < FFixedCols; ++c)
    x += ColExtent(c);
  int32_t n = 0;
  for (int32_t c = FTopLeft.X; c < FColCount; ++c) {
    x += ColExtent(c);
    if (x > ClientWidth() + FGridLineWidth) break;
    ++n;
  }
  return n;
}

// Scrolls just far enough to show the current cell whole. With 4 rows fitting, the top at 1 and
// the current row at 6, the top advances to 3, where rows 3 to 6 show. The count is taken anew at
// each step because row heights differ.
void TCustomGrid::ClampInView() {
  TGridCoord old = FTopLeft;
  if (FCurrent.Y < FTopLeft.Y) FTopLeft.Y = std::max(FCurrent.Y, FFixedRows);
  // When not even one row fits, the count is 0 and the loop stops at once instead of scrolling on
  // without effect.
  while (FTopLeft.Y < FCurrent.Y && VisibleRowCount() > 0 &&
         FCurrent.Y >= FTopLeft.Y + VisibleRowCount())
    ++FTopLeft.Y;
  if (FCurrent.X < FTopLeft.X) FTopLeft.X = std::max(FCurrent.X, FFixedCols);
  while (FTopLeft.X < FCurrent.X && VisibleColCount() > 0 &&
         FCurrent.X >= FTopLeft.X + VisibleColCount())
    ++FTopLeft.X;
  if (!(old == FTopLeft)) TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
  // The editor follows its cell. If the cell has scrolled out of view, CellRect is empty and the
  // editor shrinks to nothing while staying open.
  if (EditorShowing()) FInplaceEdit->SetBoundsRect(CellRect(FInplaceCell.X, FInplaceCell.Y));
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetEditorMode(bool v) {
  if (v)
    ShowEditor();
  else
    HideEditor();
}

void TCustomGrid::ShowEditor() {
  FEditorMode = true;
  UpdateEditor();
}

void TCustomGrid::HideEditor() {
  // Cleared even when no editor is on screen, so that a later UpdateEditor does not bring one up.
  FEditorMode = false;
  if (!EditorShowing()) return;
  // Reset before the focus moves: EditorShowing is false from here on, so a HideEditor call raised
  // by the focus change returns early.
  FInplaceCell = {-1, -1};
  // The focus goes back to the grid before the editor hides, so that the
  // grid is not left (and entered again) on the way.
  if (FInplaceEdit->Focused()) SetFocus();
  FInplaceEdit->SetVisible(false);
  Invalidate();
}

bool TCustomGrid::EditorShowing() const {
  return FInplaceEdit && FInplaceEdit->Visible() && FInplaceCell.X >= 0;
}

bool TCustomGrid::CanEditShow() {
  // The intersection tests two options at once: goEditing must be set and goRowSelect must not.
  return (FOptions * TGridOptions{goRowSelect, goEditing}) == TGridOptions{goEditing} &&
         FEditorMode && !ComponentState().Contains(csDesigning) && FCurrent.X >= FFixedCols &&
         FCurrent.Y >= FFixedRows;
}

// Brings the editor to the current cell if CanEditShow allows it, and otherwise does nothing; it
// does not hide an open one. The control is created on first use and then kept for later cells.
void TCustomGrid::UpdateEditor() {
  if (!CanEditShow()) return;
  if (!FInplaceEdit) {
    FInplaceEdit = new TInplaceEdit(nullptr, this);
    FInplaceEdit->SetParent(this);
  }
  // The text is loaded only when the editor opens or changes cell. A repeated call on the same
  // cell keeps what has been typed.
  if (!EditorShowing() || !(FInplaceCell == FCurrent)) {
    FInplaceCell = FCurrent;
    // Stops TInplaceEdit::Change from writing the loaded text back to the cell. The flag is
    // dropped on an exception too, since otherwise later typing would never reach the grid.
    FInplaceEdit->FSettingText = true;
    try {
      FInplaceEdit->SetText(GetEditText(FCurrent.X, FCurrent.Y));
    } catch (...) {
      FInplaceEdit->FSettingText = false;
      throw;
    }
    FInplaceEdit->FSettingText = false;
    FInplaceEdit->SetMaxLength(GetEditLimit());
    FInplaceEdit->SetFont(Font());
    FInplaceEdit->SetColor(Color());
  }
  FInplaceEdit->SetBoundsRect(CellRect(FCurrent.X, FCurrent.Y));
  FInplaceEdit->SetVisible(true);
  // With the whole text selected, the first typed character replaces it, and both side tests
  // succeed, so Left and Right leave the cell at once.
  FInplaceEdit->SelectAll();
  FInplaceEdit->SetFocus();
}

bool TCustomGrid::LeftSideOfEditor() const {
  if (!FInplaceEdit) return true;
  // Length in characters, not bytes: "é" counts as 1 although it takes two bytes in UTF-8.
  int32_t n = static_cast<int32_t>(zol::Utf8Length(FInplaceEdit->Text()));
  return FInplaceEdit->SelStart() == 0 &&
         (FInplaceEdit->SelLength() == 0 || FInplaceEdit->SelLength() == n);
}

bool TCustomGrid::RightSideOfEditor() const {
  if (!FInplaceEdit) return true;
  int32_t n = static_cast<int32_t>(zol::Utf8Length(FInplaceEdit->Text()));
  int32_t s = FInplaceEdit->SelStart(), l = FInplaceEdit->SelLength();
  // True with the caret behind the last character or with everything selected. For a text of 5
  // that is start 5 with length 0, or length 5; an empty text passes both side tests.
  return (l == 0 && s == n) || l == n;
}

std::string TCustomGrid::GetEditText(int32_t ACol, int32_t ARow) {
  std::string v;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
  return v;
}

void TCustomGrid::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

bool TCustomGrid::SelectCell(int32_t ACol, int32_t ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TCustomGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// Empty hooks for descendants; ChangeSize and the size setters call them after the new values are
// in place.
void TCustomGrid::SizeChanged(int32_t, int32_t) {}
void TCustomGrid::ColWidthsChanged() {}
void TCustomGrid::RowHeightsChanged() {}

void TCustomGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowMoved(int32_t FromIndex, int32_t ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::MoveColumn(int32_t FromIndex, int32_t ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
    GridIndexError();
  if (FromIndex == ToIndex) return;
  // The editor is tied to a cell position, so it closes before contents shift underneath it.
  HideEditor();
  MoveItem(FColWidths, FromIndex, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
  // The current cell and the anchor follow their content, but are kept out of the fixed columns.
  // ColumnMoved has already run by now, so its handlers still see the old positions.
  FCurrent.X = std::max(FFixedCols, MovedIndex(FCurrent.X, FromIndex, ToIndex));
  FAnchor.X = std::max(FFixedCols, MovedIndex(FAnchor.X, FromIndex, ToIndex));
  Invalidate();
}

void TCustomGrid::MoveRow(int32_t FromIndex, int32_t ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
    GridIndexError();
  if (FromIndex == ToIndex) return;
  HideEditor();
  MoveItem(FRowHeights, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  FCurrent.Y = std::max(FFixedRows, MovedIndex(FCurrent.Y, FromIndex, ToIndex));
  FAnchor.Y = std::max(FFixedRows, MovedIndex(FAnchor.Y, FromIndex, ToIndex));
  Invalidate();
}

// Moves the column to the end, so that cutting the count drops exactly that one and descendants
// need no separate delete hook. With a single column the move does nothing and SetColCount holds
// the count at 1, so the column stays.
void TCustomGrid::DeleteColumn(int32_t ACol) {
  MoveColumn(ACol, FColCount - 1);
  SetColCount(FColCount - 1);
}

void TCustomGrid::DeleteRow(int32_t ARow) {
  MoveRow(ARow, FRowCount - 1);
  SetRowCount(FRowCount - 1);
}

void TCustomGrid::InvalidateCell(int32_t, int32_t) {
  Invalidate();
}
void TCustomGrid::InvalidateRow(int32_t) {
  Invalidate();
}
void TCustomGrid::InvalidateCol(int32_t) {
  Invalidate();
}

// Return is claimed only when it can open the editor, and Tab only when it moves between cells.
// Otherwise these keys remain with the surrounding form.
bool TCustomGrid::WantsKey(uint16_t Key, TShiftState Shift) const {
  switch (Key) {
  case VK_LEFT:
  case VK_RIGHT:
  case VK_UP:
  case VK_DOWN:
    return true;
  case VK_RETURN:
    return FOptions.Contains(goEditing);
  case VK_TAB:
    return FOptions.Contains(goTabs) && !FOptions.Contains(goRowSelect);
  default:
    return TCustomControl::WantsKey(Key, Shift);
  }
}

// Works out a target cell, clamps it to the scrollable area and moves only if it differs from the
// current one. Steps past an edge therefore need no check of their own, and a key pressed at the
// border raises no Click.
void TCustomGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!Key) return;
  bool ctrl = Shift.Contains(ssCtrl);
  TGridCoord c = FCurrent;
  // The next shown column from c.X in direction dir, or c.X when none.
  auto stepCol = [this](int32_t x, int32_t dir) {
    // Hidden columns have a negative width and are stepped over: with column 3 hidden, Right goes
    // from 2 to 4.
    for (int32_t n = x + dir; n >= FFixedCols && n < FColCount; n += dir)
      if (FColWidths[n] >= 0) return n;
    return x;
  };
  switch (Key) {
  case VK_UP:
    --c.Y;
    break;
  case VK_DOWN:
    ++c.Y;
    break;
  case VK_PRIOR:
    // Pages by the rows that fit whole, and by at least one so that the key still works in a very
    // low grid.
    c.Y -= std::max(1, VisibleRowCount());
    break;
  case VK_NEXT:
    c.Y += std::max(1, VisibleRowCount());
    break;
  case VK_LEFT:
    if (ctrl)
      c.X = FFixedCols;
    else
      c.X = stepCol(c.X, -1);
    break;
  case VK_RIGHT:
    if (ctrl)
      c.X = FColCount - 1;
    else
      c.X = stepCol(c.X, 1);
    break;
  case VK_HOME:
    if (ctrl)
      c.Y = FFixedRows;
    else
      c.X = FFixedCols;
    break;
  case VK_END:
    if (ctrl)
      c.Y = FRowCount - 1;
    else
      c.X = FColCount - 1;
    break;
  case VK_TAB:
    if (!FOptions.Contains(goTabs) || Shift.Contains(ssAlt)) return;
    if (Shift.Contains(ssShift)) {
      int32_t x = stepCol(c.X, -1);
      // An unchanged column means there is none left in this direction, so Tab wraps to the
      // neighbouring row. With 5 columns, 1 of them fixed, Tab on column 4 goes to column 1 of the
      // next row; on the last row it stays where it is.
      if (x != c.X) {
        c.X = x;
      } else if (c.Y > FFixedRows) {
        --c.Y;
        c.X = FColCount - 1;
      }
    } else {
      int32_t x = stepCol(c.X, 1);
      if (x != c.X) {
        c.X = x;
      } else if (c.Y < FRowCount - 1) {
        ++c.Y;
        c.X = FFixedCols;
      }
    }
    break;
  case VK_F2:
    SetEditorMode(true);
    return;
  default:
    return;
  }
  c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
  c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
  if (!(c == FCurrent))
    FocusCell(c.X, c.Y, !(Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)));
}

void TCustomGrid::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  if (!Key) return;
  // Return toggles the editor. It also arrives here from the open editor, which forwards its keys,
  // and that is how Return closes it. ShowEditor relies on CanEditShow to refuse in a grid that is
  // not editable.
  if (Key == '\r' && !FOptions.Contains(goAlwaysShowEditor)) {
    if (FEditorMode)
      HideEditor();
    else
      ShowEditor();
    Key = 0;
    return;
  }
  if (FKeyFromEditor || !FOptions.Contains(goEditing) || !(Key == 0x08 || Key >= 32)) return;
  // Typed on the grid itself: the editor opens on the cell and takes the
  // character in place of the text it shows.
  char32_t k = Key;
  // Cleared before the editor opens, since the character is delivered through DefaultKeyPress
  // below and must not be processed a second time.
  Key = 0;
  ShowEditor();
  // CanEditShow may have refused, and then FInplaceEdit can still be null.
  if (!EditorShowing()) return;
  if (k >= 32 && !CanEditAcceptKey(k)) return;
  if (!CanEditModify()) return;
  FInplaceEdit->DefaultKeyPress(k);
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // Focus inside the editor counts as the grid having it, so a click does not pull it away
  // needlessly.
  if (!Focused() && !(FInplaceEdit && FInplaceEdit->Focused()) && CanFocus()) SetFocus();
  if (Button == mbLeft && !Shift.Contains(ssDouble)) {
    TGridCoord cell = MouseCoord(X, Y);
    if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
      if (FOptions.Contains(goEditing)) {
        // The first click on another cell only selects it, because MoveCurrent hides the editor
        // and clears FEditorMode, which makes UpdateEditor do nothing unless goAlwaysShowEditor is
        // set. A second click on the same cell opens the editor.
        if (cell == FCurrent) {
          ShowEditor();
        } else {
          MoveCurrent(cell.X, cell.Y, true);
          UpdateEditor();
        }
      } else {
        MoveCurrent(cell.X, cell.Y, !(Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)));
      }
      Click();
    }
  } else if (Button == mbLeft) {
    DblClick();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::Resize() {
  TCustomControl::Resize();
  // A new client size can bring the edited cell into view or push it out, so its rectangle is
  // worked out again.
  if (EditorShowing()) FInplaceEdit->SetBoundsRect(CellRect(FInplaceCell.X, FInplaceCell.Y));
}

void TCustomGrid::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(ClientRect());
  bool focused = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  TGridRect sel = Selection();
  int32_t cw = ClientWidth(), ch = ClientHeight();
  // Lists the indexes to draw in the order used by CellRect and MouseCoord: the fixed ones, then
  // those from the scroll position on. The three must agree, or clicks and the editor would miss
  // the painted cells.
  auto visibleIndexes = [](int32_t fixed, int32_t first, int32_t count) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < fixed; ++i)
      v.push_back(i);
    for (int32_t i = first; i < count; ++i)
      v.push_back(i);
    return v;
  };
  std::vector<int32_t> rows = visibleIndexes(FFixedRows, FTopLeft.Y, FRowCount);
  std::vector<int32_t> cols = visibleIndexes(FFixedCols, FTopLeft.X, FColCount);
  int32_t y = 0;
  for (int32_t r : rows) {
    if (y >= ch) break;
    if (FRowHeights[r] < 0) continue;
    int32_t x = 0;
    for (int32_t c : cols) {
      if (x >= cw) break;
      if (FColWidths[c] < 0) continue;
      TRect rect = Rect(x, y, x + FColWidths[c], y + FRowHeights[r]);
      bool fixed = c < FFixedCols || r < FFixedRows;
      TGridDrawState state;
      if (fixed) state.Include(gdFixed);
      bool isCurrent = c == FCurrent.X && r == FCurrent.Y;
      if (!fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
        state.Include(gdSelected);
      if (isCurrent && focused) state.Include(gdFocused);
      // Set again for each cell because the highlight below changes the font colour on the canvas.
      canvas->SetFont(Font());
      canvas->Brush()->SetStyle(bsSolid);
      if (DefaultDrawing) {
        if (fixed) {
          // The focused cell keeps the normal background so that it stands out within a selected
          // range, unless goDrawFocusSelected or goRowSelect asks for the highlight there too.
          canvas->Brush()->SetColor(FFixedColor);
        } else if (state.Contains(gdSelected) &&
                   (!state.Contains(gdFocused) ||
                    !(FOptions * TGridOptions{goDrawFocusSelected, goRowSelect}).Empty())) {
          canvas->Brush()->SetColor(clHighlight);
          canvas->Font()->SetColor(clHighlightText);
        } else {
          canvas->Brush()->SetColor(Color());
        }
        canvas->FillRect(rect);
      }
      // Confines DrawCell and its event handler to the cell, so that long text does not run into
      // the neighbours.
      canvas->SetClipRect(rect);
      DrawCell(c, r, rect, state);
      canvas->ResetClipRect();
      if (DefaultDrawing && state.Contains(gdFocused) && !FOptions.Contains(goRowSelect))
        canvas->DrawFocusRect(rect);
      // Lines are painted to the right of and below the cell, in the space that ColExtent and
      // RowExtent add to its size.
      if (FGridLineWidth > 0) {
        bool vert = FOptions.Contains(fixed ? goFixedVertLine : goVertLine);
        bool horz = FOptions.Contains(fixed ? goFixedHorzLine : goHorzLine);
        canvas->Brush()->SetColor(fixed ? clGray : clSilver);
        if (vert)
          canvas->FillRect(Rect(rect.Right, rect.Top, rect.Right + FGridLineWidth,
                                rect.Bottom + FGridLineWidth));
        if (horz)
          canvas->FillRect(Rect(rect.Left, rect.Bottom, rect.Right + FGridLineWidth,
                                rect.Bottom + FGridLineWidth));
      }
      x += ColExtent(c);
    }
    y += RowExtent(r);
  }
}

// ---- string grid ------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
  // Built here because a virtual SizeChanged call during base construction would not reach this
  // class. FCells is indexed by row first, then by column.
  FCells.assign(RowCount(), std::vector<TCell>(ColCount()));
}

// Postpones filling one column until its texts are needed. Only one filling can be pending: a
// second call replaces the first, and an empty function cancels it.
void TStringGrid::DeferColumnTexts(int32_t ACol, std::function<void()> Fill) {
  FDeferredFill = std::move(Fill);
  FDeferredCol = FDeferredFill ? ACol : -1;
}

void TStringGrid::RunDeferredFill() const {
  // Taken first: the filling writes through SetCells, which must not run it
  // again.
  std::function<void()> fill = std::move(FDeferredFill);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  FDeferredFill = nullptr;
  fill();
}

// Reading the deferred column triggers the filling first. Positions outside the grid read as an
// empty text instead of throwing, unlike ColWidths.
std::string TStringGrid::Cells(int32_t ACol, int32_t ARow) const {
  if (ACol == FDeferredCol) FlushDeferredTexts();
  if (ARow < 0 || ARow >= static_cast<int32_t>(FCells.size())) return {};
  const auto& row = FCells[ARow];
  if (ACol < 0 || ACol >= static_cast<int32_t>(row.size())) return {};
  return row[ACol].Text;
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const std::string& Value) {
  // The pending filling runs before the write; running later, it would overwrite the new value.
  if (ACol == FDeferredCol) FlushDeferredTexts();
  if (ARow < 0 || ARow >= static_cast<int32_t>(FCells.size())) return;
  auto& row = FCells[ARow];
  if (ACol < 0 || ACol >= static_cast<int32_t>(row.size())) return;
  // An equal value changes neither the version nor the screen.
  if (row[ACol].Text == Value) return;
  row[ACol].Text = Value;
  ++FCellsVersion;
  // The open editor shows what the cell holds.
  TInplaceEdit* ed = InplaceEditor();
  // While the user types, the editor already holds Value, so it is not reloaded and the caret
  // stays put. Only a change from elsewhere is copied in, with FSettingText keeping it from coming
  // back as an edit.
  if (ed && EditorShowing() && ed->Text() != Value && ACol == Col() && ARow == Row()) {
    ed->FSettingText = true;
    ed->SetText(Value);
    ed->FSettingText = false;
  }
  InvalidateCell(ACol, ARow);
}

TObject* TStringGrid::Objects(int32_t ACol, int32_t ARow) const {
  if (ARow < 0 || ARow >= static_cast<int32_t>(FCells.size())) return nullptr;
  const auto& row = FCells[ARow];
  if (ACol < 0 || ACol >= static_cast<int32_t>(row.size())) return nullptr;
  return row[ACol].Obj;
}

void TStringGrid::SetObjects(int32_t ACol, int32_t ARow, TObject* Value) {
  if (ARow < 0 || ARow >= static_cast<int32_t>(FCells.size())) return;
  auto& row = FCells[ARow];
  if (ACol < 0 || ACol >= static_cast<int32_t>(row.size())) return;
  // Only the pointer is stored; a previous object is dropped without being deleted.
  row[ACol].Obj = Value;
}

std::vector<std::string> TStringGrid::Rows(int32_t ARow) const {
  std::vector<std::string> v;
  for (int32_t c = 0; c < ColCount(); ++c)
    v.push_back(Cells(c, ARow));
  return v;
}

void TStringGrid::SetRows(int32_t ARow, const std::vector<std::string>& Texts) {
  // Missing texts clear their cells and surplus ones are ignored: two texts on a row of four
  // columns fill the first two and empty the others.
  for (int32_t c = 0; c < ColCount(); ++c)
    SetCells(c, ARow, c < static_cast<int32_t>(Texts.size()) ? Texts[c] : std::string());
}

std::vector<std::string> TStringGrid::Cols(int32_t ACol) const {
  std::vector<std::string> v;
  for (int32_t r = 0; r < RowCount(); ++r)
    v.push_back(Cells(ACol, r));
  return v;
}

void TStringGrid::SetCols(int32_t ACol, const std::vector<std::string>& Texts) {
  for (int32_t r = 0; r < RowCount(); ++r)
    SetCells(ACol, r, r < static_cast<int32_t>(Texts.size()) ? Texts[r] : std::string());
}

std::string TStringGrid::GetEditText(int32_t ACol, int32_t ARow) {
  std::string v = Cells(ACol, ARow);
  // The handler receives the cell's text and may replace what the editor shows, without changing
  // the cell itself.
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
  return v;
}

void TStringGrid::SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) {
  // Stored before the event fires, so a handler that reads Cells already sees the new text.
  SetCells(ACol, ARow, Value);
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) {
  if (DefaultDrawing) {
    // A clear brush lets the background that Paint has filled show behind the text. The inherited
    // call comes last, so an OnDrawCell handler paints over the text.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    Canvas()->Brush()->SetStyle(bsSolid);
  }
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringGrid::SizeChanged(int32_t OldColCount, int32_t OldRowCount) {
  // Pending texts are written while the old cells still exist, before the resize cuts or extends
  // them. Cells that remain keep their texts and objects.
  FlushDeferredTexts();
  FCells.resize(RowCount());
  for (auto& row : FCells)
    row.resize(ColCount());
  ++FCellsVersion;
  TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}

void TStringGrid::ColumnMoved(int32_t FromIndex, int32_t ToIndex) {
  // The pending filling is tied to a column index, so it has to run before the columns change
  // places; afterwards its texts would land in the wrong one.
  FlushDeferredTexts();
  for (auto& row : FCells)
    MoveItem(row, FromIndex, ToIndex);
  ++FCellsVersion;
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int32_t FromIndex, int32_t ToIndex) {
  FlushDeferredTexts();
  // Moves the whole row, so texts and object pointers stay together.
  MoveItem(FCells, FromIndex, ToIndex);
  ++FCellsVersion;
  TDrawGrid::RowMoved(FromIndex, ToIndex);
}

ZOL_REGISTER_CLASS(TCustomGrid, TCustomControl)
ZOL_REGISTER_CLASS(TDrawGrid, TCustomGrid)
ZOL_REGISTER_CLASS(TStringGrid, TDrawGrid)
