// The numeric grid's table on the clipboard: tab-separated text, one line
// per row ended by CR LF, which spreadsheets exchange.
//
// A paste walks the text character by character. TAB, blank and ";"
// separate cells (a run of blanks after a value counts once, two TABs leave
// a cell between them untouched), CR, LF or CR LF end a line. Numbers are
// read in the column's display units with any decimal separator and stored
// as SI values; text and expression columns take the text as it is. Lines
// beyond the last row append rows, unless the row count is fixed, where the
// surplus lines are dropped. A click in the grid stops a running paste.
#include <algorithm>
#include <string>

#include "platform/Application.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumGrid.h"
#include "vcl/QZUTIL32.h"

namespace {

// Rows beyond this number are not pasted.
constexpr int32_t MaxPasteRow = 10000;

bool IsPasteSeparator(char ch) {
  return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == ';';
}

// The first Count characters of a UTF-8 text.
std::string Utf8Head(const std::string& S, size_t Count) {
  size_t i = 0;
  for (size_t n = 0; n < Count && i < S.size(); ++n)
    NextUtf8(S, i);
  return S.substr(0, i);
}

void ProcessPendingMessages() {
  if (Application) Application->ProcessMessages();
}

} // namespace

bool TNumGrid::CopyToClipboard() {
  if (EditorShowing()) return false;
  SavedHint = Hint();
  SavedShowHint = ShowHint();
  SetHint("Click mouse or type \"e\" to stop");
  SetShowHint(true);
  Pasting_or_Copying = true;
  if (Screen) Screen->SetCursor(crHourGlass);
  bool result = true;
  try {
    NumGridToClipboard(this);
  } catch (std::exception&) {
    MessageDlg("Error copying NumGrid to Clipboard\r\nin " + OwnerName(), mtError, {mbOK}, 0);
    result = false;
  }
  if (Screen) Screen->SetCursor(crDefault);
  SetHint(SavedHint);
  SetShowHint(SavedShowHint);
  Pasting_or_Copying = false;
  return result;
}

bool TNumGrid::PasteFromClipboard() {
  if (Screen) Screen->SetCursor(crHourGlass);
  SavedHint = Hint();
  SavedShowHint = ShowHint();
  SetHint("Click mouse to stop");
  SetShowHint(true);
  Pasting_or_Copying = true;
  bool savedAllowDataDialog = AllowDataDialog;
  BeginUpdate();

  bool result = true;
  std::string token;
  int32_t c = 0, r = 0;
  try {
    if (EditorShowing()) {
      // The editor takes the text itself; a numeric cell must still begin
      // with a number.
      TInplaceEdit* editor = InplaceEditor();
      editor->PasteFromClipboard();
      TNumColumn* col = ColumnOf(Col());
      Extended x = 0;
      if (col && !col->IsTextColumn() && !TryStrToFloatAnyLocale(Utf8Head(editor->Text(), 40), x)) {
        editor->Undo();
        zol::Beep();
      }
    } else if (Clipboard()->HasFormat(CF_TEXT)) {
      const std::string text = Clipboard()->AsText();
      if (Col() < FixedCols()) SetCol(FixedCols());
      if (Row() < FixedRows()) SetRow(FixedRows());
      const int32_t startCol = Col(), startRowNow = Row();
      int answer = MessageDlg(
          AlwaysPasteFromLeftCol ? "Paste from upper row? (Yes)\r\n(No = from selected row)"
                                 : "Paste from upper left cell? (Yes)\r\n(No = from selected cell)",
          mtConfirmation, mbYesNoCancel, 0);
      int32_t c0 = 0, startRow = 0;
      if (answer == mrYes) {
        c0 = AlwaysPasteFromLeftCol ? 0 : FixedCols();
        startRow = 0; // the first line meets the title row, which is never written
        AllowDataDialog = false;
      } else if (answer == mrNo) {
        if (AlwaysPasteFromLeftCol) {
          c0 = 0;
          AllowDataDialog = false;
        } else {
          c0 = startCol;
        }
        startRow = startRowNow;
      } else {
        result = false;
      }

      if (result) {
        c = c0;
        r = startRow;
        int32_t cmax = startCol;
        const size_t n = text.size();
        size_t i = 0;
        while (i < n && r <= MaxPasteRow && Pasting_or_Copying && !DialogCancelled) {
          char ch = text[i];
          if (ch == '\r' || ch == '\n') {
            // CR LF, a lone CR and a lone LF each end one line.
            ++i;
            if (ch == '\r' && i < n && text[i] == '\n') ++i;
            c = c0;
            ++r;
            if (i < n && r >= RowCount() && r <= MaxPasteRow) {
              // A table of fixed size drops the lines it has no rows for.
              if (RowCountFixed) break;
              InsertRow(r);
              if (r >= RowCount()) break;
              TNumColumn* col = ColumnOf(c0);
              if (col && !col->IsTextColumn() && !col->HasExprHook())
                SetDValues(c0, r, 0);
              else if (c0 < ColCount())
                SetCells(c0, r, "");
            }
            continue;
          }
          if (IsPasteSeparator(ch)) {
            // A blank after a separator (or at the start of a line) adds no cell.
            bool afterSeparator = i == 0 || IsPasteSeparator(text[i - 1]);
            if (!(ch == ' ' && afterSeparator)) ++c;
            ++i;
            continue;
          }
          size_t j = i;
          while (j < n && !IsPasteSeparator(text[j]))
            ++j;
          token = text.substr(i, j - i);
          i = j;
          if (c >= ColCount()) {
            // Cells beyond the last column are left out.
            while (i < n && text[i] != '\r' && text[i] != '\n')
              ++i;
            continue;
          }
          TNumColumn* col = ColumnOf(c);
          if (r >= FixedRows() && col && !col->ReadOnly()) {
            if (col->IsTextColumn() || col->HasExprHook()) {
              SetCells(c, r, token);
            } else if (!Trim(token).empty()) {
              Extended x = StrToFloatAnyLocale(Trim(col->PlainNumberText(token)));
              SetDValues(c, r, col->FFormat.DisplayToSI(x));
            }
          }
          cmax = std::max(cmax, c);
          // A click in the grid clears Pasting_or_Copying and stops the walk.
          ProcessPendingMessages();
        }
        if (r > MaxPasteRow)
          MessageDlg("Maximum of 10000 rows in numgrid encountered", mtWarning, {mbOK}, 0);
        token.clear();
        if (AfterPaste) AfterPaste(this, cmax, r - 1, startCol, startRowNow);
      }
    }
  } catch (std::exception&) {
    MessageDlg(Format("Error encountered pasting string \"%s\" into grid at col %d, row %d",
                      {token, c, r}),
               mtError, {mbOK}, 0);
    result = false;
  }

  EndUpdate();
  AllowDataDialog = savedAllowDataDialog;
  if (Screen) Screen->SetCursor(crDefault);
  SetHint(SavedHint);
  SetShowHint(SavedShowHint);
  DialogCancelled = false;
  Pasting_or_Copying = false;
  return result;
}
