// Numeric grid: the table field of every form (schedules, series and
// transient tables, fuel compositions, point tables, host exchange grids).
//
// The cells always hold text; each column's definition (TNumColumn) says how
// its text turns into a number and back: parameter type and unit system,
// data type and format, range, and whether it is a text, check-box or
// expression column. For a numeric column, with F the unit factor of
// (ParType, UnitSystem) for an ntParType column and 1 otherwise, a cell that
// shows the number d means the SI value
//   v = (d * F - ScaleOffset) * CustomScale,   d = (ScaleOffset + v / CustomScale) / F.
// DValues read and write SI values, CValues display numbers, IntValues
// integers. Checking a cell rewrites it in its column's format, so a checked
// table shows every number the same way, except that a number with more
// digits than the format shows keeps them (a check never changes a value);
// invalid text is reported to the user at once and keeps the focus on its
// cell.
//
// The grid is a field (INumFld): a field form snapshots, restores, accepts
// and reports it like any other input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "vcl/NumFlds.h"
#include "vcl/NumInp.h"
#include "vcl/QZParser.h"

class TNumGrid;
class TNumColumn;
class TNumColumns;
class TTimeSeriesGrid;

enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};
using TImeName = std::string;

// May replace the text of a formatted value (AValue in SI, AScaledValue
// before the unit factor).
using TGetColNumTextEvent = std::function<void(TObject* Sender, int32_t ARow, Extended AValue,
                                               Extended AScaledValue, std::string& NumText)>;
// May replace the value parsed from a cell text.
using TSetColNumValueEvent = std::function<void(TObject* Sender, int32_t ARow,
                                                const std::string& NumText, Extended& AValue)>;

// ---- column fonts ----------------------------------------------------------------

// The font of a column or of a column title. Until someone asks for it to
// change it (Own), it is a look shared by the grid's columns that have the
// same one: hardly any column gets a font of its own, and a font apiece
// would be paid for by every column of every grid a form builds.
class TNumColFont {
public:
  TNumColFont();
  // The font as it is (not to be changed).
  const TFont& Shown() const { return FOwn ? *FOwn : *FShared; }
  // The font to change: made from the shared look at the first call, with
  // OnChange reporting its changes from then on.
  TFont* Own(const TNotifyEvent& OnChange);
  bool HasOwn() const { return static_cast<bool>(FOwn); }
  // Takes the look of Value as a font of its own takes it (TFont::Assign).
  // Last is the look the grid shared last, shared again when it is the
  // same. True when a shared look changed: an own font has reported its
  // change itself.
  bool Take(TFont* Value, std::shared_ptr<const TFont>* Last);
  // The own font reports no more changes.
  void Detach();

private:
  std::shared_ptr<const TFont> FShared;
  std::unique_ptr<TFont> FOwn;
};

// ---- column title ----------------------------------------------------------------

class TNumColTitle : public TPersistent {
public:
  ZOL_CLASS(TNumColTitle)
  explicit TNumColTitle(TNumColumn* Column);

  TNumColumn* Column() const { return FColumn; }
  const std::string& Caption() const { return FCaption; }
  // A new caption resets the grid's titles.
  virtual void SetCaption(const std::string& Value);
  // The title's own font, to change.
  TFont* Font() {
    return FFont.Own([this](TObject*) { FontChanged(); });
  }
  // The font the title is drawn with.
  const TFont& ShownFont() const { return FFont.Shown(); }
  void SetFont(TFont* Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Takes alignment, colour, caption and font of another title.
  void Assign(TPersistent* Source) override;

  TAlignment DefaultAlignment() const { return taLeftJustify; }
  // The grid's fixed-cell colour (the button face without a grid).
  TColor DefaultColor() const;
  // The grid's title font (the column's font without a grid).
  TFont* DefaultFont() const;
  // One line per title line of the grid: "Title <index>,<line>".
  std::string DefaultCaption() const;

private:
  friend class TNumColumn;
  void FontChanged();
  TNumColumn* FColumn;
  std::string FCaption;
  TNumColFont FFont;
  TColor FColor = clBtnFace;
  TAlignment FAlignment = taCenter;
};

// ---- column ----------------------------------------------------------------------------

// What a column's numbers are read with: its text inputs, range and
// reformatting switch. A value read from a text holds while these do.
struct TNumColReading {
  TNumTextInputs Inputs;
  Extended Min = 0, Max = 0;
  bool AutoReformat = true;
  static TNumColReading Of(const TNumColumn& Col);
  bool Current(const TNumColumn& Col) const;
};

class TNumColumn : public TPersistent {
public:
  ZOL_CLASS(TNumColumn)
  // Adds itself to the collection and has the grid initialise its cells.
  explicit TNumColumn(TNumColumns* Collection);
  ~TNumColumn() override;

  TNumColumns* Collection() const { return FCollection; }
  // The position in the collection, which is the grid column it defines.
  int32_t Index() const;
  void SetIndex(int32_t Value);
  TNumGrid* Grid() const;

  // ---- published properties (in their stored order)
  TAlignment Alignment() const { return FAlignment; }
  virtual void SetAlignment(TAlignment Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The column's own font, to change.
  TFont* Font() {
    return FFont.Own([this](TObject*) { FontChanged(); });
  }
  // The font the column's cells are drawn with.
  const TFont& ShownFont() const { return FFont.Shown(); }
  void SetFont(TFont* Value);
  TImeMode ImeMode() const { return FImeMode; }
  virtual void SetImeMode(TImeMode Value);
  const TImeName& ImeName() const { return FTexts ? FTexts->ImeName : NoText(); }
  virtual void SetImeName(const TImeName& Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool Value);
  TNumColTitle* Title() { return FTitle.get(); }
  void SetTitle(TNumColTitle* Value);
  // -1 while the column is invisible.
  int32_t Width() const { return FVisible ? FWidth : -1; }
  virtual void SetWidth(int32_t Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  uint16_t Decimals() const { return static_cast<uint16_t>(FFormat.Decimals); }
  void SetDecimals(uint16_t Value);
  uint16_t Digits() const { return static_cast<uint16_t>(FFormat.Digits); }
  void SetDigits(uint16_t Value);
  Extended Max() const { return FMax; }
  void SetMax(Extended Value);
  Extended Min() const { return FMin; }
  void SetMin(Extended Value);
  TDataType DataType() const { return FFormat.DataType; }
  void SetDataType(TDataType Value);
  TNumericType NumericType() const { return FFormat.NumericType; }
  void SetNumericType(TNumericType Value);
  TParType ParType() const { return FFormat.ParType; }
  void SetParType(TParType Value);
  Extended CustomScale() const { return FFormat.Scale.CustomScale; }
  void SetCustomScale(Extended Value);
  Extended ScaleOffset() const { return FFormat.Scale.ScaleOffset; }
  void SetScaleOffset(Extended Value);
  const std::string& CustomFormat() const { return FFormat.CustomFormat; }
  void SetCustomFormat(const std::string& Value);
  const std::string& CustomUnitStr() const { return FTexts ? FTexts->CustomUnitStr : NoText(); }
  void SetCustomUnitStr(const std::string& Value);
  bool TrimZeroes() const { return FFormat.TrimZeroes; }
  void SetTrimZeroes(bool Value);
  bool StringCol() const { return FStringCol; }
  void SetStringCol(bool Value);
  bool CheckBoxCol() const { return FCheckBoxCol; }
  void SetCheckBoxCol(bool Value);
  const std::string& DefaultStr() const { return FTexts ? FTexts->DefaultStr : NoText(); }
  // A text column keeps the text; a numeric one keeps its number (0 when it
  // is none) written in SI in the column's format.
  void SetDefaultStr(const std::string& Value);
  bool Validate() const { return FValidate; }
  void SetValidate(bool Value) { FValidate = Value; }
  TUnitSystem UnitSystem() const { return FFormat.UnitSystem; }
  // The first assignment only sets the unit system; every later one to
  // another unit system keeps the SI values of the cells and shows them in
  // the new units (FormatValueKeeping). The one already set changes nothing.
  void SetUnitSystem(TUnitSystem Value);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  bool AutoReformat() const { return FAutoReformat; }
  void SetAutoReformat(bool Value) { FAutoReformat = Value; }

  TNotifyEvent OnUnitSystemChange;
  TGetColNumTextEvent OnGetNumtext;
  TSetColNumValueEvent OnSetNumValue;
  // The variable resolver: assigned, the column takes numbers or formulas.
  TOnCheckVariableEvent OnExprCheckVariable;

  // ---- public
  // Set by the first unit-system assignment.
  bool UnitSystemSet = false;
  Extended DValues(int32_t ARow);
  void SetDValues(int32_t ARow, Extended Value);
  int32_t IntValues(int32_t ARow);
  void SetIntValues(int32_t ARow, int32_t Value);
  // CustomScale times the unit factor of (ParType, UnitSystem).
  Extended Scale() const;
  // A text column (check-box columns are text columns too).
  bool IsTextColumn() const { return FStringCol; }
  // A column with a variable resolver: numbers or formulas.
  bool HasExprHook() const { return static_cast<bool>(OnExprCheckVariable); }

  // The number in a cell text as the column shows it: a thousands-separated
  // or currency column's own text ("1,234.50", "($1,234.50)") without its
  // separators and currency sign; any other text as it is.
  std::string PlainNumberText(const std::string& Text) const;

  // Caption and unit label on two lines, trimmed.
  std::string TitleString();
  // CustomUnitStr, else the unit table's label.
  std::string UnitString() const;
  // The text of a value: Scaled writes the SI value in display units.
  void FormatValue(int32_t ARow, bool Scaled, std::string& NumText, Extended Value);
  std::string FormatValue(int32_t ARow, bool Scaled, Extended Value);
  // The text of the SI value Value in display units that reads back as
  // that value: the column's format when it does, else the shown number with
  // 15 significant digits. Checks, unit switches and SetDValues write it,
  // so none of them rounds a value away; integer columns take their format.
  std::string FormatValueKeeping(int32_t ARow, Extended Value);
  // Text (in display units) reads back as the SI value Value; a text that
  // is no number (a form's own text) counts as doing so.
  bool ReadsBackAs(int32_t ARow, const std::string& Text, Extended Value);
  // The value of a cell text (SI when Scaled), limited to [Min, Max] when
  // that range is not empty. Raises EConvertError for text that is no
  // number (not Scaled), and the parser's errors for a bad formula.
  void ParseValue(int32_t ARow, const std::string& NumText, bool Scaled, Extended& Value);

  // Copies the definition of another column (see the unit comment of
  // NumColumns.cpp for what is left out).
  void Assign(TPersistent* Source) override;

protected:
  // Reports a change of this column (AllItems: of every column) to the collection.
  void Changed(bool AllItems);
  // The grid's UpdateColumns, when there is a grid.
  void Refresh();
  virtual std::unique_ptr<TNumColTitle> CreateTitle();
  // The factor of (ParType, UnitSystem), 1 for other numeric types.
  Extended UnitFactor() const;

private:
  friend class TNumColumns;
  friend class TNumColTitle;
  friend class TNumGrid;
  friend class TTimeSeriesGrid;
  friend struct TNumColReading;
  void FontChanged();
  TNumValueFormat ValueFormat(bool Scaled) const;
  // The texts few columns are given, made when one of them is.
  struct TTexts {
    TImeName ImeName;
    std::string CustomUnitStr;
    std::string DefaultStr;
  };
  static const std::string& NoText();
  void SetText(std::string TTexts::*Member, const std::string& Value);
  std::unique_ptr<TTexts> FTexts;

  TNumColumns* FCollection;
  TAlignment FAlignment = taRightJustify;
  TColor FColor = 0;
  TNumColFont FFont;
  TImeMode FImeMode = imDontCare;
  TPopupMenu* FPopupMenu = nullptr;
  bool FReadOnly = false;
  std::unique_ptr<TNumColTitle> FTitle;
  int32_t FWidth = 64;
  bool FVisible = true;
  TNumFormat FFormat;
  Extended FMax = 0;
  Extended FMin = 0;
  bool FStringCol = false;
  bool FCheckBoxCol = false;
  bool FValidate = true;
  int32_t FTag = 0;
  bool FAutoReformat = true;
  bool FDestroying = false;
  // The default text the grid last gave the column's cells and, once a
  // check has read it and left it as it was, the value it read and what it
  // was read with: every cell that still holds its default reads that value
  // without parsing and formatting the text again. Made for numeric columns
  // whose default is one text for all rows.
  struct TParsedDefault {
    std::string Text;
    bool Parsed = false;
    Extended Value = 0;
    TNumColReading Reading;
  };
  std::unique_ptr<TParsedDefault> FParsedDefault;
};

// ---- column collection ----------------------------------------------------------------

// The column definitions of a grid, one per grid column, owned here.
class TNumColumns : public TPersistent {
public:
  ZOL_CLASS(TNumColumns)
  explicit TNumColumns(TNumGrid* Grid);
  ~TNumColumns() override;

  TNumGrid* Grid() const { return FGrid; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError for an index out of range.
  TNumColumn* Items(int32_t Index) const;
  // Assigns Value's definition to the item (TNumColumn::Assign).
  void SetItems(int32_t Index, TNumColumn* Value);
  TNumColumn* Add();
  // A new definition placed at Index.
  TNumColumn* Insert(int32_t Index);
  void Delete(int32_t Index);
  void Clear();
  // Item changes reported between BeginUpdate and EndUpdate are not run.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }
  // The definitions of another collection, item by item.
  void Assign(TPersistent* Source) override;

protected:
  // An item changed (nullptr: all of them): the grid shows the change.
  virtual void Update(TNumColumn* Item);

private:
  friend class TNumColumn;
  void Changed();
  int32_t IndexOf(const TNumColumn* Item) const;
  TNumGrid* FGrid;
  std::vector<TNumColumn*> FItems;
  int32_t FUpdateCount = 0;
};

// ---- grid ----------------------------------------------------------------------------------

enum TColStretchOption { csoAutoStretch, csoAllowShrink, csoLastColOnly };
using TColStretchOptions = TSet<TColStretchOption>;

using TCellChangeEvent = std::function<void(TObject* Sender, int32_t ACol, int32_t ARow,
                                            int32_t OldCol, int32_t OldRow)>;
using TCellTxtChangeEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, const std::string& OldTxt)>;
using TRowEvent = std::function<void(TObject* Sender, int32_t ARow)>;
using TGetCellTextEvent =
    std::function<void(TObject* Sender, int32_t ACol, int32_t ARow, std::string& Text)>;

// How the values of a column run from the first data row down.
enum TColumnOrder { coAscending, coDescending, coNeitherAnorD, coAutoDetermine };

// Column indexes (0..255) of a report, taken in ascending order.
using TColIndexSet = std::set<int32_t>;

class TNumGrid : public TFieldControl<TStringGrid> {
public:
  ZOL_CLASS(TNumGrid)
  explicit TNumGrid(TComponent* AOwner);
  ~TNumGrid() override;

  // ---- published properties
  TNumColumns* Columns() { return FColumns.get(); }
  // Takes the definitions of another collection; ColCount follows them.
  void SetColumns(TNumColumns* Value);
  // One format per column index: "!" makes the column uneditable, "STRING"
  // (any case) marks a text column in stored tables.
  TStrings* ColFormats() { return &FColFormats; }
  void SetColFormats(TStrings* Value) { FColFormats.Assign(Value); }
  bool ConfirmDelete = false;
  bool RowCountFixed = false;
  bool AutoAddRow = false;
  bool InsertCopyRow = false;
  bool AllowPaste = true;
  bool AllowDataDialog = true;
  bool AlwaysPasteFromLeftCol = false;
  bool Extrapolate = false;
  bool ClearLastDelRow = false;
  bool HighLightSelect() const { return FHighLightSelect; }
  void SetHighLightSelect(bool Value);
  int32_t TitleLineCount() const { return FTitleLineCount; }
  // A value of 0 or less becomes 1; the title rows take the new height.
  void SetTitleLineCount(int32_t Value);
  TFont* TitleFont() { return &FTitleFont; }
  // Every column title takes the font.
  void SetTitleFont(TFont* Value);
  TColStretchOptions ColStretchOptions() const { return FColStretchOptions; }
  void SetColStretchOptions(TColStretchOptions Value);
  // Persistence switches of the stored table.
  bool ReadColTitlesFromStream = false;
  bool IgnoreColCountRead = false;
  bool IgnoreRowCountRead = false;
  bool IgnoreColPropsRead = false;

  TCellChangeEvent OnCellChange;
  TCellChangeEvent AfterPaste;
  TCellTxtChangeEvent OnCellTxtChange;
  TRowEvent OnRowEdit;
  TRowEvent OnCancel;
  TRowEvent OnRefresh;
  TRowEvent OnPost;
  TRowEvent OnNewRow;
  TRowEvent AfterDeleteRow;
  TRowEvent BeforeDeleteRow;
  TRowEvent AfterInitRow;
  TNotifyEvent AfterClear;
  TNotifyEvent OnColWidthsChanged;
  TGetCellTextEvent OnGetCellText;

  // Sets the unit system of every column, which converts the shown numbers.
  void SetUnitSystem(TUnitSystem Value);

  // ---- cell values
  // SI value of a cell: 0 when the cell is invalid (after its message).
  Extended DValues(int32_t ACol, int32_t ARow);
  // Writes an SI value in the column's format, with more digits where the
  // format would round it (FormatValueKeeping; NaN as 0).
  void SetDValues(int32_t ACol, int32_t ARow, Extended Value);
  // The same in display numbers (no unit factor, offset or custom scale).
  Extended CValues(int32_t ACol, int32_t ARow);
  void SetCValues(int32_t ACol, int32_t ARow, Extended Value);
  // Reads every cell of the number columns (without an expression hook)
  // that is not empty, as CValues does: a cell that is no number is
  // refused now rather than in the middle of a run. A cell whose text was
  // read as a number already, and still stands, is not read again.
  void CheckNumberCells();
  // Every grid that exists now, in the order they were made.
  static std::vector<TNumGrid*> LiveGrids();
  int32_t IntValues(int32_t ACol, int32_t ARow);
  void SetIntValues(int32_t ACol, int32_t ARow, int32_t Value);
  // The value of a cell (SI when Scaled); an empty cell is 0. A checked
  // numeric cell is rewritten in its column's format. False, after a
  // message, for a text column or text that is no number.
  bool GetCellValue(int32_t ACol, int32_t ARow, Extended& Value, bool Scaled);
  // The sum of DValues of rows startrow..endrow.
  double ColSum(int32_t icol, int32_t startrow, int32_t endrow);
  // Widens ColMin and ColMax by the column's data values (SI with Scale).
  void GetColMinMax(int32_t icol, double& ColMin, double& ColMax, bool ResetColMinMax, bool Scale);

  // ---- virtual operations
  // The current cell moved from (OldCol, OldRow): text change, OnCellChange.
  virtual void DoCellChange(int32_t OldCol, int32_t OldRow);
  // OnCellTxtChange when the cell's text differs from the one it had when
  // it became current.
  virtual void DoCellTxtChange(int32_t ACol, int32_t ARow);
  // Every grid column takes its definition's width (-1 hides it).
  virtual void ApplyColWidths();
  // True for text and expression columns, else the cell must read as a number.
  virtual bool CheckCell(int32_t ACol, int32_t ARow);
  virtual bool CheckRow(int32_t ARow);
  // Every column's cell := its default.
  virtual void InitRow(int32_t ARow);
  // Every data cell of the column := its default.
  virtual void InitCol(int32_t ACol);
  // Row AtRow := a copy of the row above.
  virtual void InsCopyRow(int32_t AtRow);
  // A new row at AtRow (the rows from there move down), initialised.
  virtual void InsertRow(int32_t AtRow);
  // The current cell is valid; otherwise the user stays in it.
  virtual bool CheckGrid();

  // ---- checks and updates
  // CheckRow for every data row: checks and re-formats the whole table.
  bool CheckAllRows();
  // Titles, checks and repaint, unless updating.
  void UpdateColumns();
  // Suspends UpdateColumns and the initialisation of inserted rows; the
  // outermost EndUpdate runs UpdateColumns.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  // ---- rows and columns
  // Row 0 of every column := its title string.
  void ResetTitles();
  // Titles and every column's cells to their defaults.
  void InitCells();
  // The data cells of the row become empty.
  void ClearRow(int32_t ARow);
  // Deletes a data row (the last one is kept, and emptied with ClearLastDelRow).
  void DeleteARow(int32_t ARow);
  void MoveRow(int32_t FromIndex, int32_t ToIndex);
  void MoveColumn(int32_t FromIndex, int32_t ToIndex);
  // A new column definition at ACol; the cells of the columns from ACol move
  // right with their definitions.
  void InsertCol(int32_t ACol);

  // ---- check-box cells
  // "TRUE", "1", "X" and any text beginning with "Y" (trimmed, any case).
  static bool StringCheckedStatus(const std::string& Text);
  bool CheckedStatus(int32_t ACol, int32_t ARow);
  // Only in a check-box column: "TRUE" or "FALSE".
  void SetCheckedStatus(int32_t ACol, int32_t ARow, bool Checked);
  void ToggleCheckedStatus(int32_t ACol, int32_t ARow);
  // Whether the last mouse press on the grid toggled the check-box cell
  // (ACol, ARow): a double click there has changed it with its first click.
  bool ClickToggledCell(int32_t ACol, int32_t ARow) const {
    return FClickToggled.X == ACol && FClickToggled.Y == ARow;
  }

  // ---- the table on the clipboard (tab-separated text)
  virtual bool PasteFromClipboard();
  virtual bool CopyToClipboard();

  // ---- interpolation (SI values; see NumGridInterp.cpp)
  // The row pair that brackets InValue in column ACol, searched downwards in
  // the given direction: row2 is the later row, Intfactor the fraction of
  // the way from row2 - 1 to row2 (limited to 0..1 unless Extrapolate).
  // With fewer than two data rows row2 is 0 and Intfactor is not set.
  // False, after a message, for a text column or a failed interpolation.
  bool GetInterpPars(int32_t ACol, bool ascending, double InValue, int32_t& row2,
                     double& Intfactor);
  // The same with the direction given, or determined (coAutoDetermine);
  // a column that is neither ascending nor descending fails.
  bool GetInterpPars(int32_t ACol, TColumnOrder AColOrder, double InValue, int32_t& row2,
                     double& Intfactor);
  // The value of column ACol at (row2, Intfactor) found by GetInterpPars.
  bool GetInterpVal(int32_t ACol, int32_t row2, double Intfactor, double& Value);
  // Outcol at InValue of Incol through the parabola of three neighbouring rows.
  bool GetQuadInterpVal(int32_t Incol, int32_t Outcol, bool ascending, double InValue,
                        double& Value);
  bool GetQuadInterpVal(int32_t Incol, int32_t Outcol, TColumnOrder AColOrder, double InValue,
                        double& Value);
  // Strictly ascending or descending data values (by at least 1e-14), else
  // coNeitherAnorD (also for a text column and fewer than two data rows).
  TColumnOrder ColumnOrder(int32_t ACol);

  // ---- report lines
  // Appends the title line and one line per data row of the columns in Cols,
  // each cell padded to its width (Width, or with FixedWidth False the
  // title's length but at most Width) and separated by Separator.
  void AddToLines(TStrings* Lines, const TColIndexSet& Cols, const std::string& Separator,
                  int32_t Width, bool FixedWidth);

  // ---- INumFld
  bool HasChanged() override;
  void SetCopyValue() override;
  void RestoreCopyValue() override;
  bool OkChanges() override;
  std::string GetIDstring() override;
  bool GetReadOnly() override { return !Options().Contains(goEditing); }
  bool XmlValueChanged(TXmlNode Node) override;
  TFieldVariant GetVariantValue() override { return GetValueText(); }
  std::string GetValueText() override;
  std::string GetXMLValueText(TXmlNode Node) override;
  void SetFormCreateVal() override {}
  void ResetToFormCreateVal() override { InitCells(); }
  // Row count, column count and every cell text of another grid (the column
  // definitions stay), then every row is checked.
  void Assign(TPersistent* Source) override;

  // ---- state
  bool InitializingCells = false;
  bool ReadingFromStream = false;
  bool ResizingNumGrid = false;
  bool EditingColumns = false;
  bool Pasting_or_Copying = false;
  // Set by the time dialog of a time-series grid when it was cancelled.
  bool DialogCancelled = false;
  // The text of the current cell when it became current.
  std::string OldCelltxt;
  std::string SavedHint;
  bool SavedShowHint = false;
  // The options as designed (restored when a cell of an editable column is
  // selected).
  TGridOptions DesignSaveOptions;

  // ---- platform grid behaviour
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void DoEnter() override;
  void DoExit() override;
  // What leaving the grid does, while it keeps the focus (a command that
  // takes none is about to act): the current cell is checked, a refused
  // text is told and keeps the user in the cell (false), and a changed
  // text is reported (OnCellTxtChange) once.
  bool TakeTypedInput() override;
  void Loaded() override;
  // Every column title font's height scaled by M / D (a change of screen scale).
  void ChangeScale(int32_t M, int32_t D);

  // The column of a grid column index, nullptr when it has no definition.
  TNumColumn* ColumnOf(int32_t ACol) const;

protected:
  bool SelectCell(int32_t ACol, int32_t ARow) override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  int32_t GetEditLimit() override;
  void DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) override;
  void SizeChanged(int32_t OldColCount, int32_t OldRowCount) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void FontChanged() override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The stored table (binary field stream and field XML).
  void ReadStreamValue(TReader* Reader) override;
  void SkipStreamValue(TReader* Reader) override;
  void WriteStreamValue(TWriter* Writer) override;
  void WriteXmlValue(TXmlNode Node) override;
  void ReadXmlValue(TXmlNode Node) override;

  // The owner for messages ("in " + this): a field form's identification
  // (a component's names it), else the owner's name.
  std::string OwnerName() const;
  // Where a cell stands for messages: the owner, the table (the grid's
  // stored name) and the row, as the project file numbers them.
  std::string CellPlace(int32_t ARow) const;
  // What a refusal judged: the text of the cell, or its place among the
  // rows (a time series' order). Each is forgotten when its check passes.
  enum TRefusedCheck { rcValue, rcOrder };
  // Reports a refused cell and notes the refusal. The message is Reason,
  // the cell's place (CellPlace) and Tail. While the grid checks its rows
  // again (a column update, a host's load), a refusal already reported for
  // that cell with the same reason is not repeated; the place is left out of
  // that comparison, as the owner's name in it may change while a project
  // loads (its component number), the cell and its fault staying the same.
  void ReportRefusedCell(int32_t ACol, int32_t ARow, TRefusedCheck Check, const std::string& Reason,
                         const std::string& Tail = "", TMsgDlgType Type = mtError);
  // The cell passed Check: a later refusal by it is told again.
  void AcceptedCell(int32_t ACol, int32_t ARow, TRefusedCheck Check) {
    if (!FRefusedCells.empty()) ForgetRefusedCell(ACol, ARow, Check);
  }
  // Checks the rows again (Check), telling no refusal already told.
  template <class F> auto Rechecking(F Check) {
    struct TRestore {
      bool& Flag;
      bool Was;
      ~TRestore() { Flag = Was; }
    } restore{FRecheck, FRecheck};
    FRecheck = true;
    return Check();
  }

private:
  void ForgetRefusedCell(int32_t ACol, int32_t ARow, TRefusedCheck Check);
  struct TRefusedCell {
    int32_t Col, Row;
    TRefusedCheck Check;
    std::string Reason, Tail;
  };
  std::vector<TRefusedCell> FRefusedCells;
  bool FRecheck = false;

protected:
  // An interpolation failure: Text, the column number and the owner.
  void InterpError(const std::string& Text, int32_t ACol) const;
  // Selects the cell and gives the grid the focus (after a refused input).
  void FocusOnCell(int32_t ACol, int32_t ARow);
  // "!" in the column's format string.
  bool ColFormatLocked(int32_t ACol) const;
  // The SI value of a data cell, as the interpolation reads it.
  using TCellValueFn = Extended (*)(void* Ctx, int32_t ACol, int32_t ARow);
  // GetInterpPars (ascending or not) over the values that At gives. The
  // search for the first row beyond InValue starts at FromRow (the second
  // data row when 0 or before it): a caller that knows the rows above it
  // lie within InValue saves the scan over them.
  bool InterpParsOver(TCellValueFn At, void* Ctx, int32_t ACol, bool ascending, double InValue,
                      int32_t& row2, double& Intfactor, int32_t FromRow = 0);
  // The search's row test: value v of a row lies beyond the input (by more
  // than the tolerance) in the table's direction.
  static bool BeyondInterpInput(Extended v, bool ascending, double InValue);

private:
  friend class TNumColumn;
  friend class TNumColumns;
  friend class TNumColTitle;
  // The grids that exist, linked in the order they were made.
  TNumGrid* FLivePrev = nullptr;
  TNumGrid* FLiveNext = nullptr;
  void ApplyTitleRowHeights();
  // Sets a grid column's width from its definition, without the width
  // coming back into the definitions.
  void SetGridColWidth(int32_t ACol, int32_t Width);

  std::unique_ptr<TNumColumns> FColumns;
  // The check-box cell the last mouse press toggled, (-1, -1) when none.
  TGridCoord FClickToggled{-1, -1};
  TStringList FColFormats;
  bool FHighLightSelect = true;
  int32_t FTitleLineCount = 2;
  TFont FTitleFont;
  TColStretchOptions FColStretchOptions;
  int32_t FUpdateCount = 0;
  // A font given to every column asks each one to update the grid; while
  // held, those updates wait and the grid updates once afterwards.
  void HoldColumnUpdates();
  void ReleaseColumnUpdates();
  // Calls Fn for every column while the updates are held.
  void ForEachColumnHeld(const std::function<void(TNumColumn*)>& Fn);
  int32_t FColumnUpdatesHeld = 0;
  bool FColumnUpdateWaiting = false;
  // The fonts the columns and the titles shared last.
  std::shared_ptr<const TFont> FColumnLook, FTitleLook;

  // The SI values of numeric cells read before, kept while no cell text and
  // nothing that reads or formats a column's numbers has changed: a pass
  // reads its tables' cells every time. Only a value whose read left its
  // cell's text as it was is kept, so that reading it again is what the
  // read would do again (same number, no re-formatting). Columns whose
  // values or texts a form computes (a formula, a value or text event) are
  // always read anew.
  // A kept cell: the value, the text it was read from and the cells
  // version at which the cell last held that text (NotKept: no value). A
  // change elsewhere in the grid costs the cell one comparison of its text,
  // not a new reading.
  static constexpr uint64_t NotKept = UINT64_MAX;
  struct TKeptCell {
    Extended Value = 0;
    uint64_t Seen = NotKept;
    std::string Text;
  };
  // What a column's values were read with, shared by the grid's columns
  // that read the same way.
  using TKeptReading = TNumColReading;
  // A column's kept cells, made when the column first keeps a value, rows
  // from First to the last one (the title rows are never kept); Reading
  // indexes FKeptReadings, -1 before the column keeps anything.
  struct TKeptColumn {
    int32_t Reading = -1;
    int32_t First = 0;
    std::unique_ptr<TKeptCell[]> Cells;
  };
  // The column can keep values, and what they were read with is Kept.
  // (Inline: a kept cell's every read asks it.)
  bool KeptColumnCurrent(TNumColumn* Col, const TKeptColumn& Kept) const {
    if (Kept.Reading < 0 || Col->HasExprHook() || Col->OnSetNumValue || Col->OnGetNumtext)
      return false;
    return FKeptReadings[static_cast<size_t>(Kept.Reading)].Current(*Col);
  }
  bool KeptCellValue(int32_t ACol, int32_t ARow, Extended& Value) const;
  void KeepCellValue(int32_t ACol, int32_t ARow, Extended Value, const std::string& Text);
  // A column can keep what it reads (no formula, no value or text event,
  // no currency).
  static bool ColumnKeepsValues(const TNumColumn* Col);
  // The value of Text when it is the column's default text and the default
  // was read with the column's present definitions.
  static bool DefaultCellValue(const TNumColumn* Col, const std::string& Text, Extended& Value);
  // Notes the value a check read from Text (left as it was), when Text is
  // the column's default text.
  static void NoteDefaultValue(TNumColumn* Col, const std::string& Text, Extended Value);
  // Forgets every kept value and sizes the columns for the grid's size.
  void ResetKeptValues();
  int32_t FKeptCols = 0, FKeptRows = 0;
  // Rows left unchecked while the grid was loading: Loaded checks them.
  bool FChecksDue = false;
  // Titles not set while the grid was loading: Loaded sets them.
  bool FTitlesDue = false;
  // The columns' update comes from a change of font alone.
  bool FFontOnlyUpdate = false;
  // A read notes in its cell that the text still stands.
  mutable std::vector<TKeptColumn> FKeptColumns;
  std::vector<TKeptReading> FKeptReadings;
  bool FRowHeightsSizing = false;
  bool FApplyingWidths = false;
  bool FConstructing = true;
  // The snapshot of every cell's text (titles included), when taken: the
  // texts one after the other and where each one ends, row by row. Every
  // form takes one of each grid at load, so it costs what its texts do.
  struct TCopyValue {
    int32_t Rows = 0, Cols = 0;
    std::string Texts;
    std::vector<size_t> Ends;
    std::string_view Cell(int32_t ACol, int32_t ARow) const;
  };
  std::unique_ptr<TCopyValue> FCopy;
};

// The check-box images of grid cells (13 x 13), prepared at start-up.
TBitmap* NumGridCheckedImage();
TBitmap* NumGridUncheckedImage();
