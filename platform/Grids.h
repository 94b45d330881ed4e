// Grids: TCustomGrid lays out columns and rows (fixed ones at the top and
// left), keeps the current cell and the selection, scrolls, moves and
// deletes rows and columns and edits the current cell in an in-place editor;
// TDrawGrid leaves the drawing of cells to OnDrawCell; TStringGrid holds a
// text and an object per cell. A column width or row height below 0 hides
// the column or row.
//
// (This header was rebuilt from Grids.cpp after it was overwritten by
// mistake; its declarations follow the definitions there.)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/StdCtrls.h"

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool operator==(const TGridCoord&) const = default;
};

// A block of cells, Left/Top to Right/Bottom inclusive.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr bool operator==(const TGridRect&) const = default;
};

class TCustomGrid;

using TSelectCellEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                          const TRect& Rect, TGridDrawState State)>;
using TGetEditEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int32_t FromIndex, int32_t ToIndex)>;

// The editor of the current cell: navigation keys go to the grid, typed
// characters pass the grid's KeyPress first, and each change is stored in
// the cell at once.
class TInplaceEdit : public TCustomEdit {
public:
  ZOL_CLASS(TInplaceEdit)
  TInplaceEdit(TComponent* AOwner, TCustomGrid* AGrid);
  TCustomGrid* Grid() const { return FGrid; }
  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  // What was typed is the grid's to take (the editor holds no value of
  // its own).
  bool TakeTypedInput() override;

protected:
  void Change() override;

private:
  friend class TCustomGrid;
  friend class TStringGrid;
  TCustomGrid* FGrid;
  bool FSettingText = false; // the grid fills the editor: not a user's change
};

class TCustomGrid : public TCustomControl {
public:
  ZOL_CLASS(TCustomGrid)
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  int32_t ColCount() const { return FColCount; }
  void SetColCount(int32_t v);
  int32_t RowCount() const { return FRowCount; }
  void SetRowCount(int32_t v);
  int32_t FixedCols() const { return FFixedCols; }
  void SetFixedCols(int32_t v);
  int32_t FixedRows() const { return FFixedRows; }
  void SetFixedRows(int32_t v);
  // The current cell; setting it asks SelectCell and raises OnClick.
  int32_t Col() const { return FCurrent.X; }
  void SetCol(int32_t v);
  int32_t Row() const { return FCurrent.Y; }
  void SetRow(int32_t v);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& r);
  int32_t TopRow() const { return FTopLeft.Y; }
  void SetTopRow(int32_t v);
  int32_t LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(int32_t v);
  int32_t VisibleRowCount() const;
  int32_t VisibleColCount() const;

  int32_t ColWidths(int32_t Index) const;
  void SetColWidths(int32_t Index, int32_t v);
  int32_t RowHeights(int32_t Index) const;
  void SetRowHeights(int32_t Index, int32_t v);
  int32_t DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int32_t v);
  int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int32_t v);
  int32_t GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int32_t v);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions v);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor v);
  bool DefaultDrawing = true;
  // The widths and heights of all columns and rows with their grid lines.
  int32_t GridWidth() const;
  int32_t GridHeight() const;

  // The rectangle of a cell in client coordinates; empty when not in view.
  TRect CellRect(int32_t ACol, int32_t ARow) const;
  // The cell under a point; -1, -1 when none.
  TGridCoord MouseCoord(int32_t X, int32_t Y) const;
  void MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const;

  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool v);
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  void ShowEditor();
  void HideEditor();
  // The editor is open on a cell.
  bool EditorShowing() const;

  void MoveColumn(int32_t FromIndex, int32_t ToIndex);
  void MoveRow(int32_t FromIndex, int32_t ToIndex);
  void DeleteColumn(int32_t ACol);
  void DeleteRow(int32_t ARow);
  void InvalidateCell(int32_t ACol, int32_t ARow);
  void InvalidateRow(int32_t ARow);
  void InvalidateCol(int32_t ACol);

  bool WantsKey(uint16_t Key, TShiftState Shift) const override;
  bool FocusOnClick() const override { return true; }
  // Navigation keys move the current cell (after OnKeyDown).
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // OnKeyPress; Enter opens or closes the editor; a character typed on the
  // grid opens the editor with it.
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void UserClick() override {}

  TSelectCellEvent OnSelectCell;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TNotifyEvent OnTopLeftChanged;

protected:
  friend class TInplaceEdit;
  virtual bool SelectCell(int32_t ACol, int32_t ARow);
  virtual void SizeChanged(int32_t OldColCount, int32_t OldRowCount);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void ColumnMoved(int32_t FromIndex, int32_t ToIndex);
  virtual void RowMoved(int32_t FromIndex, int32_t ToIndex);
  virtual void TopLeftChanged();
  virtual bool CanEditShow();
  virtual bool CanEditModify() { return true; }
  virtual bool CanEditAcceptKey(char32_t) { return true; }
  virtual int32_t GetEditLimit() { return 0; }
  virtual std::string GetEditText(int32_t ACol, int32_t ARow);
  virtual void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value);
  virtual void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState);
  void Paint() override;
  void Resize() override;
  // Makes the cell current (SelectCell permitting), then OnClick.
  void FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor);
  void MoveCurrent(int32_t ACol, int32_t ARow, bool MoveAnchor);
  void ClampInView();
  void UpdateEditor();
  bool LeftSideOfEditor() const;
  bool RightSideOfEditor() const;
  int32_t ColExtent(int32_t i) const;
  int32_t RowExtent(int32_t i) const;

private:
  void ChangeSize(int32_t NewColCount, int32_t NewRowCount);

  int32_t FColCount = 5;
  int32_t FRowCount = 5;
  int32_t FFixedCols = 1;
  int32_t FFixedRows = 1;
  TGridCoord FCurrent{1, 1};
  TGridCoord FAnchor{1, 1};
  TGridCoord FTopLeft{1, 1};
  std::vector<int32_t> FColWidths;
  std::vector<int32_t> FRowHeights;
  int32_t FDefaultColWidth = 64;
  int32_t FDefaultRowHeight = 24;
  int32_t FGridLineWidth = 1;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor FFixedColor = clBtnFace;
  bool FEditorMode = false;
  TInplaceEdit* FInplaceEdit = nullptr;
  TGridCoord FInplaceCell{-1, -1};
  bool FKeyFromEditor = false;
};

class TDrawGrid : public TCustomGrid {
public:
  ZOL_CLASS(TDrawGrid)
  explicit TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
};

class TStringGrid : public TDrawGrid {
public:
  ZOL_CLASS(TStringGrid)
  explicit TStringGrid(TComponent* AOwner);

  // Out-of-range cells read as empty and ignore writes.
  std::string Cells(int32_t ACol, int32_t ARow) const;
  void SetCells(int32_t ACol, int32_t ARow, const std::string& Value);
  TObject* Objects(int32_t ACol, int32_t ARow) const;
  void SetObjects(int32_t ACol, int32_t ARow, TObject* Value);
  // A row or column as texts; setting one fills the missing cells with "".
  std::vector<std::string> Rows(int32_t ARow) const;
  void SetRows(int32_t ARow, const std::vector<std::string>& Texts);
  std::vector<std::string> Cols(int32_t ACol) const;
  void SetCols(int32_t ACol, const std::vector<std::string>& Texts);
  // Counts the changes of the cell texts (a write, a resize, a move): what
  // a reader keeps of the texts is current while it has not changed.
  uint64_t CellsVersion() const {
    FlushDeferredTexts();
    return FCellsVersion;
  }
  // The texts of column ACol written later: Fill (which writes them with
  // SetCells) runs once, before anything reads or writes that column, asks
  // for the version, or resizes or moves cells. A writer that produces many
  // texts no one may read (a host's point) defers them; a second deferral
  // replaces the first one unrun, so Fill must write every text the one
  // before would have.
  void DeferColumnTexts(int32_t ACol, std::function<void()> Fill);
  // CellsVersion without running the deferred writing first, and the column
  // that writing waits for (-1 when none): a reader of the other columns
  // keeps what it read while the count stays the same.
  uint64_t CellsVersionHeld() const { return FCellsVersion; }
  int32_t DeferredTextsColumn() const { return FDeferredFill ? FDeferredCol : -1; }
  // Runs the deferred writing now, if any.
  void FlushDeferredTexts() const {
    if (FDeferredFill) RunDeferredFill();
  }

protected:
  std::string GetEditText(int32_t ACol, int32_t ARow) override;
  void SetEditText(int32_t ACol, int32_t ARow, const std::string& Value) override;
  void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) override;
  void SizeChanged(int32_t OldColCount, int32_t OldRowCount) override;
  void ColumnMoved(int32_t FromIndex, int32_t ToIndex) override;
  void RowMoved(int32_t FromIndex, int32_t ToIndex) override;

private:
  struct TCell {
    std::string Text;
    TObject* Obj = nullptr;
  };
  void RunDeferredFill() const;
  std::vector<std::vector<TCell>> FCells; // [row][col]
  uint64_t FCellsVersion = 0;
  mutable std::function<void()> FDeferredFill;
  int32_t FDeferredCol = -1;
};
