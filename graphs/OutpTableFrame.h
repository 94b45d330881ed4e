// The output table: the rows of the focused case table (or of several case
// tables) as a banded table that a person browses, numbers into curves and
// groups, breaks, clears, copies and exports to CSV and XLSX. The table is a
// view over the output store's case query; it keeps no rows of its own, only
// its columns, their bands and colours, the selection and the status texts.
//
// Curve and group numbers and breaks are written into the primary (focused)
// case table only; rows that a multi-case query shows from other tables keep
// their numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/CommonDialogs.h"
#include "platform/DataSource.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Streams.h"

class TProgressBox;
class TXYGraphFrame;
class TOutputDataModule;
class TOutputOptions;
class TOutputParameterArray;

// The band caption and colour of an output field, from the entry of that name
// in the output array and the form that posted it: the model window's own
// entries are "Calculated" (colour 12639424) from CalcOutputDataArrayFirst on
// and "System" (uncoloured) before it; a component's entries carry its name
// and identification colour; the flight conditions' entries their
// identification text and colour. A field not in the array: "" and clDefault.
std::string GetOutputParCategoryName_and_Color(const TOutputParameterArray& Arr,
                                               const TObject* ModelWindow,
                                               const std::string& FieldName, TColor& aColor);

// A band of the table: a caption over a group of columns, with the colour of
// its background, content and header (clDefault: uncoloured).
struct TOutpTableBand {
  std::string Caption;
  TColor Color = clDefault;
};

// A column of the table, bound to one field of the case query.
struct TOutpTableColumn {
  std::string FieldName;
  std::string Caption;
  int32_t Tag = 0; // 1: a fixed column, never rebuilt
  int32_t Band = 0;
  bool Visible = true;
  bool ReadOnly = false;
  bool HeaderCentred = false;
  TColor Color = clDefault; // content, header, footer and group colour
};

class TOutpTableFrame : public TFrame {
public:
  ZOL_CLASS(TOutpTableFrame)
  explicit TOutpTableFrame(TComponent* AOwner);
  ~TOutpTableFrame() override;

  static constexpr const char* EmptyTableText = "<Simulation results data table empty>";
  static constexpr const char* NoCaseText =
      "No data for configurations. Select a case to see simulation result data.";
  // Band colour of calculated and internally calculated fields.
  static constexpr TColor CalculatedBandColor = 15780518;

  void FrameInit(TXYGraphFrame* AnXYGraphFrame, TForm* AnOwningModelForm,
                 TOutputDataModule* AnOwningDataModule, TDataSource* ADataSource);
  void FrameFinal();

  // The fixed columns, then one column per further field of the case query,
  // in bands by category in the order the categories first appear (the
  // flight conditions right after "General").
  void RefreshcxGrid1DBbandedTableView1Columns();
  void SetCurveAndGroupNrs();
  void InsertBreak(int32_t BreakPointType, bool DoAppend);
  void DeleteBreaks(int32_t BreakIndex);
  // Empties the focused case table; False when nothing was emptied (no rows,
  // not confirmed, or a database error, which is logged).
  bool ClearTable(bool ConfirmDlg);
  // Writes one field of the focused row into the primary case table.
  void UpdateFieldValue(const std::string& fieldName, const TDBValue& value);
  void UpdateStatusBar(bool UpdateCurveInfo);
  void ResetFieldCombos();
  // "%d  dataseries / curves", or "" without a store.
  std::string CurveText();
  // The text the panel behind the table shows: the empty-table text for an
  // open query without rows, the no-case text without an open query, else "".
  std::string PanelText() const;

  // ---- the table
  std::vector<TOutpTableBand> Bands;
  std::vector<TOutpTableColumn> Columns;
  // Selected rows (indices into the case query); the focused row is the
  // query's current record.
  std::set<int32_t> SelectedRows;
  void FocusRow(int32_t RowIndex);
  // The field of the focused column ("" while no column was focused): what
  // "&Add Calc Column" builds its expression from.
  std::string FocusedFieldName;
  void FocusColumn(const std::string& FieldName) { FocusedFieldName = FieldName; }
  // Columns in display order: band by band, visible ones only.
  std::vector<const TOutpTableColumn*> DisplayColumns() const;
  // The display text of a cell as the table shows it.
  std::string CellText(int32_t Row, const TOutpTableColumn& Col) const;

  // ---- layout
  // The column visibility of the table as a text of our own: one line per
  // column, "<field name>\t<0|1>".
  void SaveTableLayout(TStream& S) const;
  // Applies a saved layout: fixed columns take their saved visibility (or
  // their initial one when the layout does not name them), then the other
  // columns are rebuilt and those the layout names take their saved one.
  void RestoreTableLayout(TStream& S);
  // "Reset table layout": restores DefaultTabelLayout (without one, the
  // initial layout) and rebuilds the columns.
  void ResetTableLayoutActionExecute(TObject* Sender);

  // ---- clipboard and exports
  // Tab-separated, CR LF, the captions first (line breaks as blanks).
  std::string GridText(bool AllRows) const;
  void CopyToClipboard(bool AllRows);
  // CSV (RFC 4180: "," between fields, "." in numbers, quoted where needed,
  // NULL empty) and XLSX (numbers as numbers, NULL empty): all rows or the
  // selection. False with a message when the file cannot be written.
  bool ExportToCSV(const std::string& FileName, bool SelectionOnly);
  bool ExportToXLSX(const std::string& FileName, bool SelectionOnly);

  // ---- action handlers
  void otCopyToClipboardActionExecute(TObject* Sender);
  void otCopyAllToClipBoardActionExecute(TObject* Sender);
  void otSaveAsCsvActionExecute(TObject* Sender);
  void ExportToExcelToolButtonClick(TObject* Sender);
  void otClearTableActionExecute(TObject* Sender);
  void otTableCurveInfoActionExecute(TObject* Sender);
  void DeleteSelectedRecords();
  // A key in the table or its cell editor: Ctrl+Del deletes the selected
  // records; True when the key was taken.
  bool TableKeyDown(uint16_t Key, TShiftState Shift);
  // A button of the table's navigator (its index among the navigator's
  // buttons): prior moves the focus one row up, delete deletes the selected
  // records, refresh reads the case table again.
  static constexpr int32_t NavigatorPriorButton = 2;
  static constexpr int32_t NavigatorDeleteButton = 8;
  static constexpr int32_t NavigatorRefreshButton = 12;
  void NavigatorButtonClick(int32_t AButtonIndex);
  // The tag of the actions that change the case table.
  static constexpr int32_t TableChangeActionTag = 1;

  // ---- controls
  // The toolbar: a button per action and the XLSX export. A click with
  // Shift held exports the selection only.
  TPanel* TableToolBar = nullptr;
  TButton* ExportToExcelToolButton = nullptr;
  // The table itself: its menu is TablePopupMenu, its keys go to
  // TableKeyDown.
  TCustomControl* TableView = nullptr;
  TPanel* TableNavigator = nullptr;

  // ---- popup menus
  TPopupMenu* TablePopupMenu = nullptr;
  TMenuItem *AddCalcColumnItem = nullptr, *EditCalcExpressionsItem = nullptr,
            *DeleteBreaksItem = nullptr, *DeleteSelectedRecordsItem = nullptr;
  // "Delete &Breaks" items: all breaks, <break>, <auto-break>, <group>,
  // <case-break> (hidden).
  TMenuItem* DeleteBreaksItems[5] = {};

  // What the owner does for "Reset columns" (check and prepare the model in
  // its current mode and redefine the case tables), "&Add Calc Column" (the
  // calculated-column dialog) and "&Edit Calc Expressions" (the output
  // options on their calculated-expressions page; true after OK, when the
  // case query is refreshed). Unset, the items do nothing.
  std::function<void()> OnResetColumns;
  std::function<void()> OnAddCalcColumn;
  std::function<bool()> OnEditCalcExpressions;
  // After the calculated expressions were edited (whatever the answer): the
  // owner rebuilds the output array and the case-query fields.
  std::function<void()> OnCalcExpressionsEdited;
  void EditCalcExpressionsExecute();

  // The band caption and colour of a field (the owner looks the field up in
  // the output array); unset, every field is uncategorised. A band first
  // opened by a calculated field (Calculated, or a field that the query
  // computes itself) takes CalculatedBandColor.
  std::function<std::string(const std::string& FieldName, TColor& aColor, bool& Calculated)>
      OnGetCategory;
  // The flight conditions' category, placed right after "General".
  std::string FlightConditionsCategory;
  // Asked before records are deleted (Deleting) or the table is otherwise
  // changed; False (the owner said why) leaves the table as it is.
  std::function<bool(bool Deleting)> OnAllowTableChange;
  // Where database errors are logged; unset, to a warning dialog.
  std::function<void(const std::string& Msg)> OnLogError;

  // The box of the table's long row-by-row work: renumbering curves and
  // groups, clipboard copies and the CSV and XLSX exports. Shown while such
  // work runs, captioned with what it does, its bar going from 0 to 100 %
  // over the rows. Pause holds the work at its next row until Continue;
  // Cancel ends it with nothing changed: the numbering is rolled back,
  // nothing goes to the clipboard, no file is written. Made with its
  // Play/Pause buttons by FrameInit, freed by FrameFinal.
  TProgressBox* ProgressBox = nullptr;
  static constexpr const char* RenumberingCaption = "Renumbering curves....";
  static constexpr const char* CopyingCaption = "Copying to clipboard....";
  static constexpr const char* ExportingCaption = "Exporting table....";

  TXYGraphFrame* XYGraphFrame = nullptr;
  TOutputDataModule* TheOutputDataModule = nullptr;
  TOutputOptions* OutpOptions = nullptr;
  TForm* OwningModelForm = nullptr;
  TDataSource* DataSource = nullptr;
  std::unique_ptr<TMemoryStream> GridColstream;
  TMemoryStream* DefaultTabelLayout = nullptr;
  TStatusBar* TableStatusBar = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TActionList* ActionList = nullptr;
  TAction *otBreakInsertAction = nullptr, *otBreakAppendAction = nullptr,
          *otInsertGroupBreakAction = nullptr, *otAppendGroupBreakAction = nullptr,
          *otCopyToClipboardAction = nullptr, *otCopyAllToClipBoardAction = nullptr,
          *otSaveAsCsvAction = nullptr, *otClearTableAction = nullptr,
          *otTableCurveInfoAction = nullptr, *RenumberCurvesAction = nullptr,
          *ResetTableAction = nullptr, *ResetTableLayoutAction = nullptr;

private:
  class TRowProgress;
  void BuildControls();
  // The grid text of the rows; false when the progress box was cancelled.
  bool BuildGridText(bool AllRows, std::string& Text, TRowProgress* Progress) const;
  TDataSet* Data() const;
  std::vector<int32_t> ExportRows(bool SelectionOnly) const;
  // Asks before a file is replaced; headless answer No keeps the file.
  bool MayWrite(const std::string& FileName);
  void LogError(const std::string& Msg);
  // Rows of the primary table (the leading rows of the query).
  int32_t PrimaryRowCount() const;
  void ApplyLayout(const std::string& Layout);
};
