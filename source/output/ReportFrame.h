// The report editor: the lines of the operating-point reports and the
// model's error log, in 80-column lines, which a person reads, edits, saves
// as a text file, prints and searches. Reports append field after field:
// two fields of 40 characters share a line, a third starts the next one.
//
// The text is the editor's lines; a selection (start and length in the text
// with "\n" between lines) stands for the caret. Cut, paste and clearing can
// be undone once. The file, find and print dialogs go through the dialog
// service: the find dialog is an input box asking for the text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/CommonDialogs.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

inline constexpr int32_t ReportLineWidth = 80;

class TReportFrame : public TFrame {
public:
  ZOL_CLASS(TReportFrame)
  explicit TReportFrame(TComponent* AOwner = nullptr);

  // The editor's lines.
  TStringList Lines;
  // Set by a report when the editor held fewer than 2 lines before it wrote.
  bool GotoTopWhenReady = false;
  // The text differs from the file it belongs to.
  bool Modified = false;
  // The caret line: 0 at the top, the line count at the end.
  int32_t CaretLine = 0;
  // The selection in EditorText(); its end is the caret.
  int32_t SelStart = 0;
  int32_t SelLength = 0;

  const std::string& FileName() const { return FFileName; }
  // Keeps the name; the caption names the file without its folder.
  void SetFileName(const std::string& FileName);

  // Appends S to the last line (an empty editor first gets one empty line);
  // a new line is started first when the last line would grow beyond 80.
  void AddStringToOPreport(const std::string& Sreport);
  // One field: Format("%-14s=%15s %-9s", name, value, unit).
  void AddFieldToOPreport(const std::string& Sname, const std::string& Svalue,
                          const std::string& Sunit);
  void Clear();
  void GoBackToTop();
  void GoToEnd();
  // Writes the text to FileName (through a temporary file, so a failure
  // leaves an existing file as it was); the name becomes the editor's.
  void SaveToFile(const std::string& FileName);

  // The lines joined by "\n", and back.
  std::string EditorText() const;
  void SetEditorText(const std::string& Text);
  std::string SelText() const;
  // Selects Length characters from Start (clamped to the text) and shows the
  // caret's place.
  void SetSelection(int32_t Start, int32_t Length);

  // When the text was modified: "Save model report changes to %s?" (Yes,
  // No, Cancel). Yes saves, No goes on, Cancel (or a save not made) answers
  // False: the calling action stops. HeadlessAnswer is the answer when no
  // one is there to give one.
  bool CheckFileSave(TMsgDlgBtn HeadlessAnswer = mbCancel);
  // Searches Text forward from the end of the selection, matching case; a
  // hit is selected, else "Searchstring %s not found." is shown.
  bool FindNext(const std::string& Text);
  // Prints the lines on the platform's printer: 3/4 inch left and one inch
  // top margin, a new page where the next line would reach the page height
  // less one inch.
  void PrintLines();
  // Panel 0 the caret's line and column, panel 1 "Modified" or nothing;
  // Cut and Copy only with a selection, Undo only when there is something to
  // undo.
  void UpdateStatusAndActions();

  // ---- action handlers
  void FileNewExecute(TObject* Sender);
  void FileOpenExecute(TObject* Sender);
  void FileSaveExecute(TObject* Sender);
  void FileSaveAsExecute(TObject* Sender);
  void FilePrintExecute(TObject* Sender);
  void EditSelectAllExecute(TObject* Sender);
  void EditCutExecute(TObject* Sender);
  void EditCopyExecute(TObject* Sender);
  void EditPasteExecute(TObject* Sender);
  void EditUndoExecute(TObject* Sender);
  void FindExecute(TObject* Sender);
  void ClearReportExecute(TObject* Sender);

  // The folder the file dialogs start in (the project's); unset, the
  // working folder.
  std::function<std::string()> ProjectFolder;

  // ---- controls
  TPanel* ReportTBDock = nullptr;
  TPanel* ReportTBToolbar = nullptr;
  TCustomControl* Editor = nullptr;
  TPopupMenu* EditorPopupMenu = nullptr;
  TStatusBar* StatusBar = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TPrintDialog* PrintDialog = nullptr;
  TActionList* ActionList = nullptr;
  TAction *FileNew = nullptr, *FileOpen = nullptr, *FileSave = nullptr, *FileSaveAs = nullptr,
          *FilePrint = nullptr, *EditSelectAll = nullptr, *EditCut = nullptr, *EditCopy = nullptr,
          *EditPaste = nullptr, *EditUndo = nullptr, *FindAction = nullptr, *ClearReport = nullptr;
  static constexpr const char* TextFileFilter = "Text Files (*.TXT)|*.TXT";

private:
  // Replaces the selection by Text, remembering the text before for Undo.
  void ReplaceSelection(const std::string& Text);
  void RememberForUndo();
  std::string StartFolder() const;
  std::string FFileName = "Untitled";
  std::string FUndoText;
  bool FCanUndo = false;
  std::string FLastFind;
};
