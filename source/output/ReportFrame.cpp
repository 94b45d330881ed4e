/*
 * Keeps the text as a list of lines and edits it through byte offsets into those lines joined by
 * "\n". Menu and toolbar share one set of actions; an edit joins the lines, changes the string,
 * splits it back and then sets the selection, which clamps the offsets and refreshes the status
 * bar. Reports append straight to the lines instead, leaving selection, undo text and status bar
 * alone. The Modified flag links editing to files: a completed save clears it, and New and Open
 * consult it before dropping the text.
 */
#include "source/output/ReportFrame.h"

#include <algorithm>

#include "platform/Clipbrd.h"
#include "platform/Files.h"
#include "platform/Printers.h"
#include "platform/SysUtils.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TReportFrame, TFrame)

TReportFrame::TReportFrame(TComponent* AOwner) : TFrame(AOwner) {
  SetName("ReportFrame1");
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetName("SaveDialog");
  SaveDialog->Filter = TextFileFilter;
  SaveDialog->DefaultExt = "TXT";
  SaveDialog->FileName = "Untitled";
  PrintDialog = new TPrintDialog(this);
  PrintDialog->SetName("PrintDialog");

  ActionList = new TActionList(this);
  ActionList->SetName("ActionList");
  auto action = [this](const char* Name, const char* Caption, TShortCut Key,
                       void (TReportFrame::*Handler)(TObject*)) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    a->SetActionList(ActionList);
    // The refresh after the handler matters: New, Open and Clear report set Modified or FCanUndo
    // after their last SetSelection, so the refresh inside that call still showed the old state.
    a->OnExecute = [this, Handler](TObject* S) {
      (this->*Handler)(S);
      UpdateStatusAndActions();
    };
    return a;
  };
  FileNew = action("FileNew", "&New", scCtrl | 'N', &TReportFrame::FileNewExecute);
  FileOpen = action("FileOpen", "&Open...", scCtrl | 'O', &TReportFrame::FileOpenExecute);
  FileSave = action("FileSave", "&Save", scCtrl | 'S', &TReportFrame::FileSaveExecute);
  FileSaveAs = action("FileSaveAs", "Save &As...", scNone, &TReportFrame::FileSaveAsExecute);
  FilePrint = action("FilePrint", "&Print", scCtrl | 'P', &TReportFrame::FilePrintExecute);
  EditSelectAll =
      action("EditSelectAll", "Select &All", scCtrl | 'A', &TReportFrame::EditSelectAllExecute);
  EditCut = action("EditCut", "Cu&t", scCtrl | 'X', &TReportFrame::EditCutExecute);
  EditCopy = action("EditCopy", "&Copy", scCtrl | 'C', &TReportFrame::EditCopyExecute);
  EditPaste = action("EditPaste", "&Paste", scCtrl | 'V', &TReportFrame::EditPasteExecute);
  EditUndo = action("EditUndo", "&Undo", scCtrl | 'Z', &TReportFrame::EditUndoExecute);
  FindAction = action("FindAction", "&Find...", scCtrl | 'F', &TReportFrame::FindExecute);
  ClearReport =
      action("ClearReport", "Clear report editor", scNone, &TReportFrame::ClearReportExecute);

  // The toolbar in a dock of its own; "&New" is not on it (the editor's
  // menu has it).
  ReportTBDock = zolctl::Make<TPanel>(this, this, "ReportTBDock");
  ReportTBDock->SetCaption("");
  ReportTBDock->SetAlign(alTop);
  ReportTBDock->SetHeight(29);
  ReportTBToolbar = zolctl::Make<TPanel>(this, ReportTBDock, "ReportTBToolbar");
  ReportTBToolbar->SetCaption("");
  ReportTBToolbar->SetAlign(alClient);
  // Buttons are 90 wide at a pitch of 92, so they start at 2, 94, 186 and so on.
  int32_t left = 2;
  for (TAction* a : {FileOpen, FileSave, FileSaveAs, FilePrint, EditSelectAll, EditCut, EditCopy,
                     EditPaste, EditUndo, FindAction, ClearReport}) {
    auto* b = zolctl::Make<TButton>(this, ReportTBToolbar, (a->Name() + "Button").c_str());
    b->SetBounds(left, 2, 90, 25);
    b->SetAction(a);
    left += 92;
  }
  StatusBar = zolctl::Make<TStatusBar>(this, this, "StatusBar");
  StatusBar->SetAlign(alBottom);
  StatusBar->AddPanel()->Width = 140;
  StatusBar->AddPanel()->Alignment = taCenter;
  StatusBar->AddPanel();
  EditorPopupMenu = new TPopupMenu(this);
  EditorPopupMenu->SetName("EditorPopupMenu");
  for (TAction* a : {FileNew, FileOpen, FileSave, FileSaveAs, FilePrint, EditSelectAll, EditCut,
                     EditCopy, EditPaste, EditUndo, FindAction, ClearReport}) {
    TMenuItem* m =
        zolctl::AddMenuItem(this, EditorPopupMenu->Items(), (a->Name() + "Item").c_str(), "");
    m->SetAction(a);
  }
  Editor = zolctl::Make<TCustomControl>(this, this, "Editor");
  Editor->SetAlign(alClient);
  Editor->SetPopupMenu(EditorPopupMenu);
  // Must come last: it writes to status panels 0 and 1 and enables the Cut, Copy and Undo actions,
  // so all of these have to exist.
  UpdateStatusAndActions();
}

void TReportFrame::SetFileName(const std::string& FileName) {
  FFileName = FileName;
  SetCaption(Format("%s - %s", {ExtractFileName(FileName), "ZOL Global Report Editor"}));
}

// Lengths are compared before joining: 40 + 40 = 80 still fits, while a third 40 makes 120 and
// opens a new line. Sreport is never split, so a text over 80 characters gets one overlong line of
// its own.
void TReportFrame::AddStringToOPreport(const std::string& Sreport) {
  if (Lines.Count() == 0) Lines.Add("");
  std::string last = Lines[Lines.Count() - 1];
  // Columns are characters, not bytes: unit texts hold "²" and "°".
  if (static_cast<int32_t>(Utf8Length(last) + Utf8Length(Sreport)) > ReportLineWidth) {
    Lines.Add(Sreport);
  } else {
    Lines.SetStrings(Lines.Count() - 1, last + Sreport);
  }
  Modified = true;
}

void TReportFrame::AddFieldToOPreport(const std::string& Sname, const std::string& Svalue,
                                      const std::string& Sunit) {
  // The widths add up to 14 + 1 + 15 + 1 + 9 = 40 characters, half of ReportLineWidth, which is
  // what puts two fields on a line.
  AddStringToOPreport(Format("%-14s=%15s %-9s", {Sname, Svalue, Sunit}));
}

// Unlike ClearReportExecute, this stores no undo text and marks the report unmodified, so a
// following New or Open does not ask about saving.
void TReportFrame::Clear() {
  Lines.Clear();
  CaretLine = 0;
  SelStart = SelLength = 0;
  Modified = false;
}

void TReportFrame::GoBackToTop() {
  SetSelection(0, 0);
}

void TReportFrame::GoToEnd() {
  SetSelection(static_cast<int32_t>(EditorText().size()), 0);
  // Has to follow SetSelection, which sets CaretLine to the number of line breaks: for three lines
  // that gives 2, and this raises it to 3.
  CaretLine = Lines.Count();
}

void TReportFrame::SaveToFile(const std::string& FileName) {
  // The write goes first, so that an exception from it leaves the file name and Modified as they
  // were.
  WriteFileAtomically(FileName, Lines.Text());
  SetFileName(FileName);
  Modified = false;
}

// ---- text and selection ---------------------------------------------------------------------

std::string TReportFrame::EditorText() const {
  std::string text;
  // No "\n" follows the last line. An empty list and a single empty line both give an empty
  // string.
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    if (i) text += '\n';
    text += Lines[i];
  }
  return text;
}

void TReportFrame::SetEditorText(const std::string& Text) {
  Lines.Clear();
  size_t from = 0;
  // The test is <= so that a final "\n" yields a last empty line: "a\nb\n" becomes "a", "b" and
  // "", which EditorText joins back to the same text. Empty text gives no lines at all. The
  // selection is not adjusted here, so callers set it afterwards.
  while (from <= Text.size() && !Text.empty()) {
    const size_t nl = Text.find('\n', from);
    std::string line = Text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Lines.Add(line);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
}

std::string TReportFrame::SelText() const {
  const std::string text = EditorText();
  // Lines and SelStart are public and can change without SetSelection, so the start is clamped
  // again; substr would throw for a start beyond the end, but shortens an excessive length itself.
  const size_t start = std::min(static_cast<size_t>(std::max(SelStart, 0)), text.size());
  return text.substr(start, static_cast<size_t>(std::max(SelLength, 0)));
}

void TReportFrame::SetSelection(int32_t Start, int32_t Length) {
  const auto size = static_cast<int32_t>(EditorText().size());
  // Start is clamped first because the room left for Length depends on it. In "ab\ncd" (5 bytes),
  // Start 4 and Length 9 become 4 and 1; one line break lies before the caret at 5, so CaretLine
  // is 1.
  SelStart = std::clamp(Start, 0, size);
  SelLength = std::clamp(Length, 0, size - SelStart);
  const std::string before = EditorText().substr(0, static_cast<size_t>(SelStart + SelLength));
  CaretLine = static_cast<int32_t>(std::count(before.begin(), before.end(), '\n'));
  UpdateStatusAndActions();
}

// There is a single undo slot, which each call overwrites, so it must be called before the text
// changes.
void TReportFrame::RememberForUndo() {
  FUndoText = EditorText();
  FCanUndo = true;
}

void TReportFrame::ReplaceSelection(const std::string& Text) {
  RememberForUndo();
  std::string all = EditorText();
  const auto start = static_cast<size_t>(SelStart);
  // Needs SelStart within the text, since replace throws beyond the end. Replacing 3 bytes at 2 in
  // "abcdef" by "X" gives "abXf", with the caret then at 3.
  all.replace(start, static_cast<size_t>(SelLength), Text);
  SetEditorText(all);
  // Set before SetSelection, so that its refresh already shows "Modified".
  Modified = true;
  SetSelection(SelStart + static_cast<int32_t>(Text.size()), 0);
}

void TReportFrame::UpdateStatusAndActions() {
  const std::string before = EditorText().substr(0, static_cast<size_t>(SelStart + SelLength));
  const size_t nl = before.rfind('\n');
  // Counts the bytes after the last line break before the caret: at the end of "ab\ncd" that is 5
  // - 2 - 1 = 2, shown as column 3. The line number comes from CaretLine, which must therefore be
  // set beforehand.
  const size_t column = nl == std::string::npos ? before.size() : before.size() - nl - 1;
  StatusBar->Panels(0)->Text =
      Format("Line: %3d   Col: %3d", {CaretLine + 1, static_cast<int32_t>(column) + 1});
  StatusBar->Panels(1)->Text = Modified ? "Modified" : "";
  EditCut->SetEnabled(SelLength > 0);
  EditCopy->SetEnabled(SelLength > 0);
  EditUndo->SetEnabled(FCanUndo);
}

// ---- files ----------------------------------------------------------------------------------

std::string TReportFrame::StartFolder() const {
  // Calling an unset std::function would throw; the empty result tells the dialogs' callers to add
  // no folder.
  return ProjectFolder ? ProjectFolder() : std::string();
}

bool TReportFrame::CheckFileSave(TMsgDlgBtn HeadlessAnswer) {
  if (!Modified) return true;
  const std::string name = FFileName.empty() ? std::string("Untitled") : FFileName;
  switch (MessageDlg(Format("Save model report changes to %s?", {name}), mtConfirmation,
                     mbYesNoCancel, 0, HeadlessAnswer)) {
  case mrYes:
    FileSaveExecute(this);
    // FileSaveExecute returns nothing, so Modified carries the outcome: a completed save has
    // cleared it, a cancelled or failed Save As leaves it set.
    return !Modified;
  case mrNo:
    return true;
  default:
    return false;
  }
}

void TReportFrame::FileNewExecute(TObject*) {
  // Headless answer Cancel: the text stays.
  if (!CheckFileSave()) return;
  // This exact name marks a text without a file; FileSaveExecute tests for it and goes to Save As.
  SetFileName("Untitled");
  Lines.Clear();
  SetSelection(0, 0);
  Modified = false;
  FCanUndo = false;
}

void TReportFrame::FileOpenExecute(TObject*) {
  // Headless answer Cancel: the text stays.
  if (!CheckFileSave()) return;
  // The same string passes the start folder in and brings the chosen file's path back.
  std::string name = IncludeTrailingPathDelimiter(StartFolder());
  if (StartFolder().empty()) name.clear();
  if (!zol::ExecuteFileDialog(zol::dkOpenFile, "", TextFileFilter, name)) return;
  std::string text;
  try {
    // Reading into a local string first means a failed read leaves the current text, name and undo
    // state untouched.
    text = ReadFileBytes(name);
  } catch (const Exception& e) {
    MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  SetEditorText(text);
  SetFileName(name);
  SetSelection(0, 0);
  Modified = false;
  FCanUndo = false;
}

void TReportFrame::FileSaveExecute(TObject* Sender) {
  if (Trim(FFileName).empty() || FFileName == "Untitled") {
    FileSaveAsExecute(Sender);
    return;
  }
  SaveToFile(FFileName);
}

void TReportFrame::FileSaveAsExecute(TObject*) {
  SaveDialog->FileName = ExtractFileName(FFileName);
  if (!StartFolder().empty())
    SaveDialog->FileName = IncludeTrailingPathDelimiter(StartFolder()) + SaveDialog->FileName;
  // Leaving here, or at the overwrite question with anything but Yes, keeps Modified set, which
  // CheckFileSave takes as a save not made.
  if (!SaveDialog->Execute()) return;
  const std::string name = SaveDialog->FileName;
  // Headless answer Cancel: an existing file is kept.
  if (FileExists(name) && MessageDlg(Format("OK to overwrite %s", {name}), mtConfirmation,
                                     mbYesNoCancel, 0, mbCancel) != mrYes)
    return;
  try {
    SaveToFile(name);
  } catch (const Exception& e) {
    MessageDlg(e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
  }
}

// ---- printing -------------------------------------------------------------------------------

void TReportFrame::FilePrintExecute(TObject*) {
  if (PrintDialog->Execute()) PrintLines();
}

void TReportFrame::PrintLines() {
  TPrinter* pr = Printer();
  pr->Title = ExtractFileName(FFileName);
  pr->BeginDoc();
  try {
    TCanvas* c = pr->Canvas();
    c->Font()->Assign(Font());
    // Multiplying before dividing matters in integers: 3 / 4 on its own would be 0.
    const int32_t left = TPrinter::PixelsPerInch * 3 / 4;
    const int32_t top = TPrinter::PixelsPerInch;
    const int32_t bottom = pr->PageHeight() - TPrinter::PixelsPerInch;
    const int32_t height = c->TextHeight("Ay");
    int32_t y = top;
    for (int32_t i = 0; i < Lines.Count(); ++i) {
      c->TextOut(left, y, Lines[i]);
      y += height;
      // Here y is the top of the next line. With top 100, bottom 1000 and height 40, lines start
      // at 100 up to 980, 23 to a page. Checking that another line follows avoids a blank last
      // page.
      if (y >= bottom && i + 1 < Lines.Count()) {
        pr->NewPage();
        y = top;
      }
    }
  } catch (...) {
    // A failure while drawing drops the print job and passes the exception on; EndDoc is reached
    // only when all lines were drawn.
    pr->Abort();
    throw;
  }
  pr->EndDoc();
}

// ---- editing --------------------------------------------------------------------------------

void TReportFrame::EditSelectAllExecute(TObject*) {
  SetSelection(0, static_cast<int32_t>(EditorText().size()));
}

void TReportFrame::EditCutExecute(TObject*) {
  if (SelLength <= 0) return;
  // Copied first, because ReplaceSelection removes the selected text.
  Clipboard()->SetAsText(SelText());
  ReplaceSelection("");
}

void TReportFrame::EditCopyExecute(TObject*) {
  if (SelLength > 0) Clipboard()->SetAsText(SelText());
}

void TReportFrame::EditPasteExecute(TObject*) {
  std::string text = Clipboard()->AsText();
  // SetEditorText drops a "\r" at a line's end, while ReplaceSelection moves the caret by the full
  // length of the pasted text. Removing them here keeps the two in step: "a\r\nb" counts as 3
  // bytes, not 4.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (!text.empty()) ReplaceSelection(text);
}

void TReportFrame::EditUndoExecute(TObject*) {
  if (!FCanUndo) return;
  const std::string redo = EditorText();
  SetEditorText(FUndoText);
  // The texts trade places, so a second Undo brings back what the first one took away.
  FUndoText = redo;
  Modified = true;
  // The old start may lie beyond the end of the restored text; SetSelection clamps it.
  SetSelection(SelStart, 0);
}

void TReportFrame::ClearReportExecute(TObject*) {
  // Stored before the lines go, so that Undo can bring the report back.
  RememberForUndo();
  Lines.Clear();
  SetSelection(0, 0);
  Modified = true;
}

// ---- find -----------------------------------------------------------------------------------

void TReportFrame::FindExecute(TObject*) {
  // The box opens with the previous search text; cancelling or an empty entry leaves that text
  // remembered.
  std::string text = FLastFind;
  if (!InputQuery("Find", "Find what:", text) || text.empty()) return;
  FLastFind = text;
  FindNext(text);
}

bool TReportFrame::FindNext(const std::string& Text) {
  const std::string all = EditorText();
  // Starting at the selection's end lets repeated searches move on without overlapping: "aa" in
  // "aaaa" is found at 0, then at 2, then not at all, as the search does not wrap to the top.
  const size_t from = static_cast<size_t>(SelStart + SelLength);
  const size_t hit = Text.empty() ? std::string::npos : all.find(Text, from);
  if (hit == std::string::npos) {
    MessageDlg(Format("Searchstring %s not found.", {Text}), mtInformation, TMsgDlgButtons{mbOK},
               0);
    return false;
  }
  SetSelection(static_cast<int32_t>(hit), static_cast<int32_t>(Text.size()));
  return true;
}
