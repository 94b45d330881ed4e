// The output table over the output store's case query: columns and bands,
// curve numbering, breaks, clearing, clipboard copies and exports.
#include "graphs/OutpTableFrame.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "graphs/Dbxygrf.h"
#include "graphs/XYGraphFrameUnit.h"
#include "platform/Clipbrd.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/engine/OutputArray.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/ProgressBox.h"
#include "source/output/OutputOptions.h"
#include "source/output/zolodmod.h"
#include "vcl/ControlHelpers.h"
#include "vcl/NumFlds.h"
#include "vcl/ZOLutils.h"

#ifdef ZOL_HAVE_XLSXWRITER
#include <xlsxwriter.h>

#include "platform/SharedLibrary.h"

namespace {
// clang-format off
#define ZOL_XLSXWRITER_FUNCTIONS(X) X(workbook_new) X(workbook_add_worksheet) X(workbook_close)    \
  X(worksheet_write_number) X(worksheet_write_string)
// clang-format on
ZOL_LIBRARY_API(TXlsxwriterApi, Xlsxwriter, ZOL_XLSXWRITER_SONAME, ZOL_XLSXWRITER_FUNCTIONS)
} // namespace
#endif

namespace {

// Captions of the fixed columns; ID and CASENAME are hidden at set-up.
struct FixedColumn {
  // Name of the dataset field that the column shows; CellText and the exports look the field up by
  // it.
  const char* Field;
  const char* Caption;
  // Shown at set-up, and again when a layout being applied doesn't name the column.
  bool Visible;
  bool ReadOnly;
};
// The constructor makes the first columns of the table from this list, in this order. ApplyLayout
// pairs Columns[i] with kFixedColumns[i] by position and FrameInit hides Columns[0] as the ID, so
// an entry that is moved or added must keep both lists in step.
const FixedColumn kFixedColumns[] = {
    {"ID", "ID", false, false},
    {"CASENAME", "Case", false, false},
    {"POINTTIME", "Point / time", true, false},
    {"POINTTYPE", "Type", true, true},
    {"IDCURVE", "curve #", true, false},
    {"IDGROUP", "group #", true, false},
    {"COMMENT", "Comment", true, false},
};

// Every digit of a stored number, shortest form that reads back the same.
std::string FullDigits(double v, TFieldType type) {
  // The shortest form of a double needs at most 24 characters, so to_chars can't run out of room
  // and its error code isn't looked at.
  char buf[64];
  // A single is converted back to float first. As a double, the single nearest 0.1 would print as
  // 0.10000000149011612; as a float it prints as 0.1.
  std::to_chars_result r = type == ftSingle
                               ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                               : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Quotes a field when it holds a comma, a quote or a line break, and doubles the quotes inside: 5"
// bore becomes "5"" bore". Other text passes through unchanged.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Puts one blank in place of each line break, a CR LF pair counting as one: a caption "Thrust" CR
// LF "[kN]" becomes "Thrust [kN]". BuildGridText needs this for the captions, since a line break
// there would split the header row of the pasted text.
std::string LineBreaksAsBlanks(std::string s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      r += ' ';
    } else if (s[i] == '\n') {
      r += ' ';
    } else {
      r += s[i];
    }
  }
  return r;
}

// Reads an option's check box, or gives def where the field doesn't exist, so that the callers
// work without the options window.
bool OptionChecked(TCheckFld* f, bool def) {
  return f ? f->Checked() : def;
}

} // namespace

// The progress box through one piece of row-by-row work: shown with its
// caption and an empty bar, moved on row by row, hidden again however the
// work ends. Without a box (before FrameInit) the work just runs.
class TOutpTableFrame::TRowProgress {
public:
  // Rows is the number of RowDone calls that fill the bar. The position is set to 0 before Show,
  // because Show takes over what the bar holds at that moment.
  TRowProgress(TProgressBox* Box, const std::string& Caption, size_t Rows)
      : FBox(Box), FRows(Rows) {
    if (!FBox) return;
    FBox->SetCaption(Caption);
    FBox->ProgressBar->SetPosition(0);
    FBox->Show(); // un-cancels it and takes the position from the bar
  }
  // Runs on an early return and on an exception too, so the callers need no clean-up of their own
  // for the box.
  ~TRowProgress() {
    if (FBox) FBox->Hide();
  }
  // Not copyable: the destructor of a copy would hide the box while the work still runs.
  TRowProgress(const TRowProgress&) = delete;
  TRowProgress& operator=(const TRowProgress&) = delete;
  // One row done; false when Cancel was pressed. A pause waits in here.
  bool RowDone() {
    ++FDone;
    if (!FBox || FCancelled) return !FCancelled;
    FCancelled = FBox->SetProgress_or_Exit(100.0 * static_cast<double>(FDone) /
                                           static_cast<double>(FRows ? FRows : 1));
    return !FCancelled;
  }

private:
  // Not owned; nullptr when the work runs without a display.
  TProgressBox* FBox;
  size_t FRows;
  size_t FDone = 0;
  bool FCancelled = false;
};

// Sets the frame up in an order that later steps depend on: the actions and the popup menu come
// before BuildControls, which hangs them on the buttons and the table view. The "General" band and
// the fixed columns come last; the columns of a case follow when the query is open and
// RefreshcxGrid1DBbandedTableView1Columns runs.
TOutpTableFrame::TOutpTableFrame(TComponent* AOwner) : TFrame(AOwner) {
  TableStatusBar = new TStatusBar(this);
  TableStatusBar->SetName("TableStatusBar");
  TableStatusBar->AddPanel();
  TableStatusBar->AddPanel();
  TableStatusBar->Panels(0)->Text = "no records";
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName("SaveDialog1");
  SaveDialog1->OverwritePrompt = true;

  ActionList = new TActionList(this);
  ActionList->SetName("ActionList");
  // Makes an action and enters it in the list. The handler is captured by value, because it must
  // outlive this constructor.
  auto action = [this](const char* Name, const char* Caption, TShortCut Key,
                       std::function<void()> Handler) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    a->SetActionList(ActionList);
    a->OnExecute = [Handler](TObject*) { Handler(); };
    return a;
  };
  otBreakInsertAction =
      action("otBreakInsertAction", "Insert break", 0, [this] { InsertBreak(ptBreak, false); });
  otBreakAppendAction =
      action("otBreakAppendAction", "Append break", 0, [this] { InsertBreak(ptBreak, true); });
  otInsertGroupBreakAction = action("otInsertGroupBreakAction", "Insert group break", 0,
                                    [this] { InsertBreak(ptGroup, false); });
  otInsertGroupBreakAction->SetHint("Insert group break for multiple carpets or curve groups");
  otAppendGroupBreakAction = action("otAppendGroupBreakAction", "Append group break", 0,
                                    [this] { InsertBreak(ptGroup, true); });
  otAppendGroupBreakAction->SetHint("Append group break for multiple carpets or curve groups");
  otCopyToClipboardAction =
      action("otCopyToClipboardAction", "Copy selection to clipboard", scCtrl | scShift | 'C',
             [this] { otCopyToClipboardActionExecute(this); });
  otCopyAllToClipBoardAction =
      action("otCopyAllToClipBoardAction", "Copy all to clipboard", scCtrl | scShift | 'A',
             [this] { otCopyAllToClipBoardActionExecute(this); });
  otSaveAsCsvAction =
      action("otSaveAsCsvAction", "Save as...", 0, [this] { otSaveAsCsvActionExecute(this); });
  otSaveAsCsvAction->SetHint("Save to file (Save as...)");
  otClearTableAction =
      action("otClearTableAction", "Clear table", 0, [this] { otClearTableActionExecute(this); });
  otTableCurveInfoAction = action("otTableCurveInfoAction", "Table curve info", scCtrl | 'I',
                                  [this] { otTableCurveInfoActionExecute(this); });
  RenumberCurvesAction =
      action("RenumberCurvesAction", "Renumber curves", 0, [this] { SetCurveAndGroupNrs(); });
  ResetTableAction = action("ResetTableAction", "Reset columns", 0, [this] {
    if (OnResetColumns) OnResetColumns();
  });
  ResetTableAction->SetHint("Redefine field columns, remove unused columns");
  ResetTableLayoutAction = action("ResetTableLayoutAction", "Reset table layout", 0,
                                  [this] { ResetTableLayoutActionExecute(this); });
  // The actions that write into the case table carry the tag 1; the owner
  // may refuse them (OnAllowTableChange), e.g. while the table shows the
  // rows of several cases.
  for (TAction* a : {otBreakInsertAction, otBreakAppendAction, otInsertGroupBreakAction,
                     otAppendGroupBreakAction, otClearTableAction, RenumberCurvesAction})
    a->SetTag(TableChangeActionTag);
  // The list's handler is asked before the action's own, and Handled stops the action there.
  // Deleting records is no action of this list, so DeleteSelectedRecords asks OnAllowTableChange
  // itself, with true instead of false.
  ActionList->OnExecute = [this](TBasicAction* a, bool& Handled) {
    if (a->Tag() == TableChangeActionTag && OnAllowTableChange && !OnAllowTableChange(false))
      Handled = true;
  };

  TablePopupMenu = new TPopupMenu(this);
  TablePopupMenu->SetName("TablePopupMenu");
  // Adds an item under Parent, or at the top level of the popup menu when Parent is nullptr. An
  // item without a handler, such as "Delete Breaks", merely opens its submenu.
  auto item = [this](TMenuItem* Parent, const char* Name, const char* Caption,
                     std::function<void()> Handler) {
    auto* m = new TMenuItem(this);
    m->SetName(Name);
    m->SetCaption(Caption);
    if (Handler) m->OnClick = [Handler](TObject*) { Handler(); };
    (Parent ? Parent : TablePopupMenu->Items())->Add(m);
    return m;
  };
  AddCalcColumnItem = item(nullptr, "AddCalcColumnItem", "&Add Calc Column", [this] {
    if (OnAddCalcColumn) OnAddCalcColumn();
  });
  EditCalcExpressionsItem = item(nullptr, "EditCalcExpressionsItem", "&Edit Calc Expressions",
                                 [this] { EditCalcExpressionsExecute(); });
  EditCalcExpressionsItem->SetVisible(false); // shown once the frame is initialised
  DeleteBreaksItem = item(nullptr, "DeleteBreaksItem", "Delete &Breaks", nullptr);
  // Kind goes to DeleteBreaks as it stands: a point type, or -1 for breaks of whatever type. The
  // position in this list is also the index in DeleteBreaksItems, and index 4, the case breaks, is
  // hidden below.
  const struct {
    const char* Name;
    const char* Caption;
    int32_t Kind;
  } breakItems[] = {{"DeleteAllBreaksItem", "A&ll breaks", -1},
                    {"DeleteBreakItem", "All <&break>", ptBreak},
                    {"DeleteAutoBreakItem", "All <&auto-break>", ptAutoBreak},
                    {"DeleteGroupBreakItem", "All <&group>", ptGroup},
                    {"DeleteCaseBreakItem", "All <case-break>", ptCaseBreak}};
  for (int i = 0; i < 5; ++i) {
    const int32_t kind = breakItems[i].Kind;
    DeleteBreaksItems[i] = item(DeleteBreaksItem, breakItems[i].Name, breakItems[i].Caption,
                                [this, kind] { DeleteBreaks(kind); });
  }
  DeleteBreaksItems[4]->SetVisible(false);
  DeleteSelectedRecordsItem =
      item(nullptr, "DeleteSelectedRecordsItem", "Delete &selected records", [this] {
        DeleteSelectedRecords();
        UpdateStatusBar(true);
      });
  DeleteSelectedRecordsItem->SetShortCut(VK_DELETE);

  BuildControls();

  // Band 0. The fixed columns belong to it, and a rebuild of the columns keeps it.
  Bands.push_back({"General", clDefault});
  for (const FixedColumn& f : kFixedColumns) {
    TOutpTableColumn c;
    c.FieldName = f.Field;
    c.Caption = f.Caption;
    // Tag 1 marks a fixed column. A rebuild drops the columns without it, and ApplyLayout treats
    // the two kinds separately.
    c.Tag = 1;
    c.Visible = f.Visible;
    c.ReadOnly = f.ReadOnly;
    Columns.push_back(c);
  }
}

TOutpTableFrame::~TOutpTableFrame() = default;

// Builds the tool bar, the navigator and the table view. It needs the actions and TablePopupMenu
// to exist already.
void TOutpTableFrame::BuildControls() {
  TableToolBar = zolctl::Make<TPanel>(this, this, "TableToolBar");
  TableToolBar->SetCaption("");
  TableToolBar->SetAlign(alTop);
  TableToolBar->SetHeight(29);
  // Left edge of the next button. A button is 110 wide with a gap of 2, so the first stands at 2,
  // the second at 114, the third at 226.
  int32_t left = 2;
  auto button = [this, &left](const char* Name, TAction* Action) {
    auto* b = zolctl::Make<TButton>(this, TableToolBar, Name);
    b->SetBounds(left, 2, 110, 25);
    b->SetAction(Action);
    left += 112;
    return b;
  };
  button("BreakInsertButton", otBreakInsertAction);
  button("BreakAppendButton", otBreakAppendAction);
  button("InsertGroupBreakButton", otInsertGroupBreakAction);
  button("AppendGroupBreakButton", otAppendGroupBreakAction);
  button("CopyToClipboardButton", otCopyToClipboardAction);
  button("CopyAllToClipboardButton", otCopyAllToClipBoardAction);
  TButton* csv = button("SaveAsCsvButton", otSaveAsCsvAction);
  csv->SetHint("Export the result table as a CSV File. Press Shift key to export selection only.");
  // This button has a click handler instead of an action, so it doesn't go through the helper and
  // left is moved on by hand after it.
  ExportToExcelToolButton =
      zolctl::AddButton(this, TableToolBar, "ExportToExcelToolButton", "Export to Excel...", left,
                        2, 110, [this](TObject* S) { ExportToExcelToolButtonClick(S); });
  ExportToExcelToolButton->SetHint(
      "Export the result table as an Excel File. Press Shift key to export selection only.");
  left += 112;
  button("ClearTableButton", otClearTableAction);
  button("ResetColumnsButton", ResetTableAction);
  button("ResetTableLayoutButton", ResetTableLayoutAction);
  button("TableCurveInfoButton", otTableCurveInfoAction);
  button("RenumberCurvesButton", RenumberCurvesAction);

  TableNavigator = zolctl::Make<TPanel>(this, this, "TableNavigator");
  TableNavigator->SetCaption("");
  TableNavigator->SetAlign(alBottom);
  TableNavigator->SetHeight(25);
  const struct {
    const char* Name;
    const char* Caption;
    int32_t Index;
  } navButtons[] = {{"NavPriorButton", "Prior", NavigatorPriorButton},
                    {"NavDeleteButton", "Delete", NavigatorDeleteButton},
                    {"NavRefreshButton", "Refresh", NavigatorRefreshButton}};
  left = 0;
  for (const auto& n : navButtons) {
    // A copy for the click handler, which runs long after the loop and its array are gone.
    const int32_t index = n.Index;
    zolctl::AddButton(this, TableNavigator, n.Name, n.Caption, left, 0, 60,
                      [this, index](TObject*) { NavigatorButtonClick(index); });
    left += 62;
  }

  TableView = zolctl::Make<TCustomControl>(this, this, "TableView");
  TableView->SetAlign(alClient);
  TableView->SetPopupMenu(TablePopupMenu);
  // Setting Key to 0 marks the key as used, so it isn't handled a second time further on.
  TableView->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
    if (TableKeyDown(Key, Shift)) Key = 0;
  };
}

// Connects the frame with its graph, its form and its data; until then Data() finds no dataset and
// the row-by-row work runs without a progress box. A repeated call takes the new connections but
// keeps the existing progress box. FrameFinal undoes it.
void TOutpTableFrame::FrameInit(TXYGraphFrame* AnXYGraphFrame, TForm* AnOwningModelForm,
                                TOutputDataModule* AnOwningDataModule, TDataSource* ADataSource) {
  XYGraphFrame = AnXYGraphFrame;
  OwningModelForm = AnOwningModelForm;
  DataSource = ADataSource;
  if (XYGraphFrame) {
    XYGraphFrame->InitializeGraphFrame(AnOwningModelForm);
    if (XYGraphFrame->Graph) XYGraphFrame->Graph->SetDataSource(ADataSource);
  }
  GridColstream = std::make_unique<TMemoryStream>();
  if (!ProgressBox) {
    ProgressBox = NewComponent<TProgressBox>(this);
    ProgressBox->SetName("OutpTableProgressBox");
    ProgressBox->ShowPlayPauseButtons();
  }
  EditCalcExpressionsItem->SetVisible(true);
  TheOutputDataModule = AnOwningDataModule;
  Columns[0].Visible = false;
}

// Finds the band caption and colour for an output parameter from the form that owns it. Parameters
// of the model window itself are "Calculated" from index CalcOutputDataArrayFirst on and "System"
// before it; a component gives its own name and colour. An unknown field or another kind of owner
// gives an empty caption and clDefault.
std::string GetOutputParCategoryName_and_Color(const TOutputParameterArray& Arr,
                                               const TObject* ModelWindow,
                                               const std::string& FieldName, TColor& aColor) {
  aColor = clDefault;
  const int32_t i = Arr.GetOutputParameterArrayIndex(FieldName);
  if (i < 0) return "";
  const TObject* owner = Arr[i].OwningForm;
  if (owner && owner == ModelWindow) {
    if (i >= Arr.CalcOutputDataArrayFirst) {
      aColor = 12639424;
      return "Calculated";
    }
    return "System";
  }
  if (auto* fc = dynamic_cast<const TFormFlyCon*>(owner)) {
    aColor = fc->ZOLcomponentColor;
    // The cast is needed because IDstr isn't a const method.
    return const_cast<TFormFlyCon*>(fc)->IDstr();
  }
  if (auto* cf = dynamic_cast<const TZOLmodelcompform*>(owner)) {
    aColor = cf->ZOLcomponentColor->ColorValue();
    return cf->CompName->Text();
  }
  return "";
}

// Writes one line per column, the field name, a tab and 1 or 0 for visible, which is the text that
// ApplyLayout reads. Order, width and band aren't kept.
void TOutpTableFrame::SaveTableLayout(TStream& S) const {
  std::string text;
  for (const TOutpTableColumn& c : Columns)
    text += c.FieldName + "\t" + (c.Visible ? "1" : "0") + "\n";
  S.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// Reads from the stream's present position to its end, so a caller that reuses a stream has to
// rewind it first, as ResetTableLayoutActionExecute does.
void TOutpTableFrame::RestoreTableLayout(TStream& S) {
  std::string text(static_cast<size_t>(S.Size() - S.Position()), '\0');
  if (!text.empty()) S.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  ApplyLayout(text);
}

// Applies the visibilities in two passes around a rebuild of the columns. Fixed columns that the
// text doesn't name go back to their set-up state; the case's own columns that it doesn't name
// keep what the rebuild gave them. An empty text therefore restores the default layout. Names are
// compared without regard to case: "comment", a tab and "0" hides COMMENT.
void TOutpTableFrame::ApplyLayout(const std::string& Layout) {
  std::map<std::string, bool> visible;
  size_t pos = 0;
  while (pos < Layout.size()) {
    size_t end = Layout.find('\n', pos);
    if (end == std::string::npos) end = Layout.size();
    const std::string line = Layout.substr(pos, end - pos);
    // The last tab separates name and value. Lines without a tab are skipped, and a value other
    // than "0" counts as visible.
    const size_t tab = line.rfind('\t');
    if (tab != std::string::npos)
      visible[UpperCase(line.substr(0, tab))] = line.substr(tab + 1) != "0";
    pos = end + 1;
  }
  // Stops at the first column that isn't fixed; the fixed ones stand at the front, which keeps i
  // inside kFixedColumns.
  for (size_t i = 0; i < Columns.size() && Columns[i].Tag == 1; ++i) {
    TOutpTableColumn& c = Columns[i];
    auto it = visible.find(UpperCase(c.FieldName));
    c.Visible = it != visible.end() ? it->second : kFixedColumns[i].Visible;
  }
  // The rebuild makes the case's columns anew, so their visibility can be set only after it.
  RefreshcxGrid1DBbandedTableView1Columns();
  for (TOutpTableColumn& c : Columns) {
    if (c.Tag == 1) continue;
    auto it = visible.find(UpperCase(c.FieldName));
    if (it != visible.end()) c.Visible = it->second;
  }
}

void TOutpTableFrame::ResetTableLayoutActionExecute(TObject*) {
  if (DefaultTabelLayout) {
    DefaultTabelLayout->Seek(0, soBeginning);
    RestoreTableLayout(*DefaultTabelLayout);
  } else {
    ApplyLayout("");
  }
}

// The case query is read again only if the edit handler returns true, so that its calculated
// columns follow the new expressions. OnCalcExpressionsEdited is called in either case.
void TOutpTableFrame::EditCalcExpressionsExecute() {
  if (OnEditCalcExpressions && OnEditCalcExpressions() && TheOutputDataModule &&
      TheOutputDataModule->qryCase.Active())
    TheOutputDataModule->qryCase.Refresh();
  if (OnCalcExpressionsEdited) OnCalcExpressionsEdited();
}

// Counterpart of FrameInit. ProgressBox is set back to nullptr so that a later FrameInit makes a
// new one and TRowProgress doesn't use the deleted one.
void TOutpTableFrame::FrameFinal() {
  if (XYGraphFrame) XYGraphFrame->FinalizeGraphFrame();
  delete ProgressBox;
  ProgressBox = nullptr;
  GridColstream.reset();
}

// The dataset that the table shows: the one behind the data source if there is one, otherwise the
// case query. It may be closed, so the callers test for nullptr and Active before they read rows.
TDataSet* TOutpTableFrame::Data() const {
  if (DataSource && DataSource->DataSet()) return DataSource->DataSet();
  return TheOutputDataModule ? &TheOutputDataModule->qryCase : nullptr;
}

// Rebuilds the case's columns and their bands from the fields of the open query. The columns
// without tag 1 are taken off the end and band 0 alone is kept; with no open dataset it stays at
// that. Each further field then joins the band of its category or opens a new one. Pointers from
// an earlier DisplayColumns are invalid afterwards.
void TOutpTableFrame::RefreshcxGrid1DBbandedTableView1Columns() {
  while (!Columns.empty() && Columns.back().Tag != 1)
    Columns.pop_back();
  Bands.resize(1);
  TDataSet* d = Data();
  if (!d || !d->Active()) return;
  // The query's leading fields are skipped, as the fixed columns already show them.
  for (int i = TOutputDataModule::qryFixedFieldCount; i < d->FieldCount(); ++i) {
    const TField& f = d->Fields(i);
    if (f.FieldName == "IORDER") continue; // the multi-case query's ordering key
    TOutpTableColumn c;
    c.FieldName = f.FieldName;
    c.Caption = f.DisplayLabel.empty() ? f.FieldName : f.DisplayLabel;
    c.HeaderCentred = true;
    TColor color = clDefault;
    bool calculated = false;
    std::string category = OnGetCategory ? OnGetCategory(f.FieldName, color, calculated) : "";
    // Columns that the query computes itself are told apart from the
    // stored ones whatever their category.
    calculated = calculated || f.FieldKind != fkData;
    int32_t band = -1;
    for (size_t b = 0; b < Bands.size(); ++b)
      if (Bands[b].Caption == category) band = static_cast<int32_t>(b);
    if (band < 0) {
      // The band's colour is settled by the column that opens it; later columns of the same
      // category take it over. Calculated columns get their own band colour even if the category
      // has a colour.
      TOutpTableBand nb{category, clDefault};
      if (calculated)
        nb.Color = CalculatedBandColor;
      else if (color != clDefault)
        nb.Color = LightenColor(color, 30);
      if (!FlightConditionsCategory.empty() && category == FlightConditionsCategory) {
        // The flight conditions go directly behind "General", whatever the field order. With the
        // bands General and System, System moves from 1 to 2, so the columns already placed in
        // band 1 or above must move with it. The new column isn't in the list yet and gets band 1
        // below.
        Bands.insert(Bands.begin() + 1, nb);
        for (TOutpTableColumn& col : Columns)
          if (col.Band >= 1) ++col.Band;
        band = 1;
      } else {
        Bands.push_back(nb);
        band = static_cast<int32_t>(Bands.size()) - 1;
      }
    }
    c.Band = band;
    c.Color = Bands[band].Color;
    Columns.push_back(c);
  }
}

// Number of leading rows that belong to the primary case. In a query over several cases these have
// IORDER 0, and the count ends at the first other value; without that field the count is the whole
// dataset. Renumbering and deleting stop at this limit, because they write to the primary table
// alone.
int32_t TOutpTableFrame::PrimaryRowCount() const {
  TDataSet* d = Data();
  if (!d || !d->Active()) return 0;
  TField* order = d->FindField("IORDER");
  if (!order) return d->RecordCount();
  int32_t n = 0;
  while (n < d->RecordCount()) {
    const TDBValue& v = d->Row(n)[order->Index];
    if (auto i = std::get_if<int64_t>(&v); i && *i != 0) break;
    ++n;
  }
  return n;
}

// Walks from the first row, RowIndex counting from 0. An index beyond the end stops at the end of
// the data, and a negative one leaves the first row focused.
void TOutpTableFrame::FocusRow(int32_t RowIndex) {
  TDataSet* d = Data();
  if (!d || !d->Active()) return;
  d->First();
  for (int32_t i = 0; i < RowIndex && !d->Eof(); ++i)
    d->Next();
}

// Writes one field of the current row straight to the primary table, found by its ID. The dataset
// isn't told, so the caller has to refresh it afterwards. The caller must also have checked that
// the dataset and the data module exist.
void TOutpTableFrame::UpdateFieldValue(const std::string& fieldName, const TDBValue& value) {
  TDataSet* d = Data();
  TDBValue id = d->FieldByName("ID").Value();
  TheOutputDataModule->ZOL_FDConnection.ExecSQL(
      "UPDATE " + QuotedIdent(TheOutputDataModule->PrimaryOutputTableName) + " SET " +
          QuotedIdent(fieldName) + " = ? WHERE ID = ?",
      {value, id});
}

// Walks once over the primary rows and writes curve and group numbers, in one transaction, so that
// a cancel or an error leaves the old numbers. Points get the current numbers, breaks get null.
// For point, break, point, group break, point the curves are 1, 2, 3 and the groups 1, 1, 2; if
// curves restart at a group break, the last curve is 1 again.
void TOutpTableFrame::SetCurveAndGroupNrs() {
  TDataSet* d = Data();
  if (!d || !d->Active() || !TheOutputDataModule) return;
  // Without the options window a case break counts as a group break and the curve numbers run on
  // across groups.
  const bool caseBreakIsGroup =
      OptionChecked(OutpOptions ? OutpOptions->CaseBreakIsGroupBreakCheckFld : nullptr, true);
  const bool restartOnGroup =
      OptionChecked(OutpOptions ? OutpOptions->RestartCurveNrOnGroupBreakCheckFld : nullptr, false);
  const int32_t n = PrimaryRowCount();
  int64_t curve = n > 0 ? 1 : 0, group = n > 0 ? 1 : 0;
  bool prevBreak = false;
  TDBConnection& db = TheOutputDataModule->ZOL_FDConnection;
  // Keeps the attached controls from following the walk through the rows. Both ways out, normal
  // and by exception, have to enable them again.
  d->DisableControls();
  db.StartTransaction();
  bool cancelled = false;
  try {
    TRowProgress progress(ProgressBox, RenumberingCaption, static_cast<size_t>(n));
    d->First();
    for (int32_t i = 0; i < n; ++i, d->Next()) {
      // Reports the row before this one, so a cancel is noticed before the next row is written.
      // The last row is reported after the loop, which makes n reports for n rows.
      if (i > 0 && !progress.RowDone()) {
        cancelled = true;
        break;
      }
      const int64_t type = d->FieldByName("POINTTYPE").AsInteger();
      // Point types below ptBreak are data points; from ptBreak on they are breaks of some kind.
      if (type < ptBreak) {
        UpdateFieldValue("IDCURVE", curve);
        UpdateFieldValue("IDGROUP", group);
        prevBreak = false;
        continue;
      }
      UpdateFieldValue("IDCURVE", TDBValue{});
      UpdateFieldValue("IDGROUP", TDBValue{});
      // A run of breaks starts one new curve, not one per break: point, break, break, point gives
      // curves 1 and 2.
      if (i < n - 1 && !prevBreak) ++curve;
      if (type == ptGroup || (type == ptCaseBreak && caseBreakIsGroup)) {
        ++group;
        if (restartOnGroup) curve = 1;
      }
      prevBreak = true;
    }
    if (!cancelled && n > 0 && !progress.RowDone()) cancelled = true;
    // Cancelled: the numbers stay as they were.
    if (cancelled)
      db.Rollback();
    else
      db.Commit();
  } catch (...) {
    db.Rollback();
    d->EnableControls();
    throw;
  }
  d->EnableControls();
  // The numbers went to the database past the dataset, so the rows are read again before the
  // controls are told.
  TheOutputDataModule->qryCase.Refresh();
  if (DataSource) DataSource->DataChanged();
}

// Puts a break before the focused row, or at the end if DoAppend is set or there is no row with an
// ID. Before a row means the ID one lower: at ID 10 the break gets 9. If 9 is taken or would be
// negative, the break is appended instead.
void TOutpTableFrame::InsertBreak(int32_t BreakPointType, bool DoAppend) {
  TDataSet* d = Data();
  if (!d || !d->Active() || !TheOutputDataModule) return;
  TDBQuery& q = TheOutputDataModule->qryCase;
  const std::string table = QuotedIdent(TheOutputDataModule->PrimaryOutputTableName);
  // Goes through the dataset and leaves the ID unset, and clears both numbers because a break
  // belongs to no curve or group.
  auto appendBreak = [&] {
    q.Append();
    q.FieldByName("POINTTYPE").SetAsInteger(BreakPointType);
    q.FieldByName("IDCURVE").Clear();
    q.FieldByName("IDGROUP").Clear();
    q.Post();
  };
  if (DoAppend || q.IsEmpty() || q.FieldByName("ID").IsNull()) {
    appendBreak();
  } else {
    const int64_t before = q.FieldByName("ID").AsInteger() - 1;
    TDBConnection& db = TheOutputDataModule->ZOL_FDConnection;
    const TDBValue taken =
        db.ExecSQLScalar("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {before});
    if (before >= 0 && std::get<int64_t>(taken) == 0)
      db.ExecSQL("INSERT INTO " + table + " (ID, POINTTYPE) VALUES (?, ?)",
                 {before, static_cast<int64_t>(BreakPointType)});
    else
      appendBreak();
  }
  q.Refresh();
  if (DataSource) DataSource->DataChanged();
  UpdateStatusBar(true);
}

// Deletes the breaks of one point type, or of the whole range from ptBreak to ptCaseBreak for a
// negative BreakIndex. The range works because data points lie below ptBreak. Curve and group
// numbers of the remaining points aren't touched.
void TOutpTableFrame::DeleteBreaks(int32_t BreakIndex) {
  if (!TheOutputDataModule || TheOutputDataModule->PrimaryOutputTableName.empty()) return;
  const std::string table = QuotedIdent(TheOutputDataModule->PrimaryOutputTableName);
  TDBConnection& db = TheOutputDataModule->ZOL_FDConnection;
  if (BreakIndex < 0)
    db.ExecSQL("DELETE FROM " + table + " WHERE POINTTYPE BETWEEN ? AND ?",
               {int64_t{ptBreak}, int64_t{ptCaseBreak}});
  else
    db.ExecSQL("DELETE FROM " + table + " WHERE POINTTYPE = ?", {int64_t{BreakIndex}});
  if (TheOutputDataModule->qryCase.Active()) TheOutputDataModule->qryCase.Refresh();
  if (DataSource) DataSource->DataChanged();
  UpdateStatusBar(true);
}

void TOutpTableFrame::LogError(const std::string& Msg) {
  if (OnLogError)
    OnLogError(Msg);
  else
    MessageDlg(Msg, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// Empties the primary table and returns true if that succeeded; a closed or empty table or a
// refused question gives false. Errors are logged and not passed on.
bool TOutpTableFrame::ClearTable(bool ConfirmDlg) {
  TDataSet* d = Data();
  if (!d || !d->Active() || d->IsEmpty() || !TheOutputDataModule) return false;
  // Headless answer Cancel: the rows are kept.
  if (ConfirmDlg && MessageDlg("Delete all Records (cannot be restored)?", mtConfirmation,
                               mbOKCancel, 0, mbCancel) != mrOk)
    return false;
  TCursor old = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  bool emptied = false;
  try {
    // The query is closed while its table is emptied. Opening it again has a try block of its own,
    // so a failure in emptying still leads to the attempt to show the rows again.
    TheOutputDataModule->CloseCaseQuery();
    emptied = TheOutputDataModule->EmptyFDTable(TheOutputDataModule->PrimaryOutputTableName);
  } catch (const Exception& e) {
    LogError(e.Message);
  } catch (const std::exception& e) {
    LogError(e.what());
  }
  try {
    TheOutputDataModule->OpenCaseQuery();
  } catch (const Exception& e) {
    LogError(e.Message);
  }
  Screen->SetCursor(old);
  if (DataSource) DataSource->DataChanged();
  TableStatusBar->Panels(1)->Text = "";
  UpdateStatusBar(false);
  return emptied;
}

// The curves are counted by the data module; a negative count gives an empty text.
std::string TOutpTableFrame::CurveText() {
  if (!TheOutputDataModule) return "";
  int n = TheOutputDataModule->GetNCurves();
  return n < 0 ? "" : Format("%d  dataseries / curves", {n});
}

void TOutpTableFrame::UpdateStatusBar(bool UpdateCurveInfo) {
  TDataSet* d = Data();
  const int n = d && d->Active() ? d->RecordCount() : 0;
  TableStatusBar->Panels(0)->Text = Format("%d records", {n});
  // The curves are counted in the database, over every row: not for a query
  // whose rows nobody reads (a hidden run's), whose bar nobody sees either.
  if (UpdateCurveInfo && !(TheOutputDataModule && TheOutputDataModule->qryCase.RowsUnread))
    TableStatusBar->Panels(1)->Text = CurveText();
}

void TOutpTableFrame::ResetFieldCombos() {
  if (XYGraphFrame) XYGraphFrame->ResetFieldComboBoxes(DataSource);
}

std::string TOutpTableFrame::PanelText() const {
  TDataSet* d = Data();
  if (!d || !d->Active()) return NoCaseText;
  return d->IsEmpty() ? EmptyTableText : "";
}

// The visible columns in display order: by band first, and within a band as they stand in Columns.
// A column whose category came up earlier thus joins its band although other fields lie between.
// The pointers lead into Columns and hold until that list changes.
std::vector<const TOutpTableColumn*> TOutpTableFrame::DisplayColumns() const {
  std::vector<const TOutpTableColumn*> r;
  for (size_t b = 0; b < Bands.size(); ++b)
    for (const TOutpTableColumn& c : Columns)
      if (c.Visible && c.Band == static_cast<int32_t>(b)) r.push_back(&c);
  return r;
}

// The text of a cell as the table and the clipboard show it: empty for null or a missing field,
// the type's name for POINTTYPE, and doubles in the field's display format if it has one. The
// exports write doubles with all their digits instead.
std::string TOutpTableFrame::CellText(int32_t Row, const TOutpTableColumn& Col) const {
  TDataSet* d = Data();
  TField* f = d ? d->FindField(Col.FieldName) : nullptr;
  if (!f) return "";
  const TDBValue& v = d->Row(Row)[f->Index];
  if (DBValueIsNull(v)) return "";
  if (Col.FieldName == "POINTTYPE")
    return TOutputDataModule::PointTypeText(static_cast<int>(std::get<int64_t>(v)));
  if (auto x = std::get_if<double>(&v))
    return f->DisplayFormat.empty() ? FloatToStr(*x) : FormatFloat(f->DisplayFormat, *x);
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  return std::get<std::string>(v);
}

// Row indexes in ascending order, without duplicates. Selected indexes beyond the present row
// count drop out, since the loop runs over the dataset's rows and not over the selection.
std::vector<int32_t> TOutpTableFrame::ExportRows(bool SelectionOnly) const {
  std::vector<int32_t> rows;
  TDataSet* d = Data();
  if (!d || !d->Active()) return rows;
  for (int32_t i = 0; i < d->RecordCount(); ++i)
    if (!SelectionOnly || SelectedRows.count(i)) rows.push_back(i);
  return rows;
}

// Fills s with a caption row and the data rows, tab-separated. It returns false when cancelled,
// and s is then incomplete and must not be used. With nothing selected and AllRows false, the
// caption row alone remains.
bool TOutpTableFrame::BuildGridText(bool AllRows, std::string& s, TRowProgress* Progress) const {
  const auto cols = DisplayColumns();
  s.clear();
  for (size_t c = 0; c < cols.size(); ++c)
    s += (c ? "\t" : "") + LineBreaksAsBlanks(cols[c]->Caption);
  s += "\r\n";
  for (int32_t r : ExportRows(!AllRows)) {
    for (size_t c = 0; c < cols.size(); ++c)
      s += (c ? "\t" : "") + CellText(r, *cols[c]);
    s += "\r\n";
    if (Progress && !Progress->RowDone()) return false;
  }
  return true;
}

std::string TOutpTableFrame::GridText(bool AllRows) const {
  std::string s;
  BuildGridText(AllRows, s, nullptr);
  return s;
}

void TOutpTableFrame::CopyToClipboard(bool AllRows) {
  TRowProgress progress(ProgressBox, CopyingCaption, ExportRows(!AllRows).size());
  std::string s;
  // Cancelled: the clipboard keeps what it held.
  if (BuildGridText(AllRows, s, &progress)) Clipboard()->SetAsText(s);
}

void TOutpTableFrame::otCopyToClipboardActionExecute(TObject*) {
  CopyToClipboard(false);
}
void TOutpTableFrame::otCopyAllToClipBoardActionExecute(TObject*) {
  CopyToClipboard(true);
}

bool TOutpTableFrame::MayWrite(const std::string& FileName) {
  if (!FileExists(FileName)) return true;
  // Headless answer No: the existing file is kept.
  return MessageDlg(FileName + " already exists.\r\nDo you want to replace it?", mtConfirmation,
                    TMsgDlgButtons{mbYes, mbNo}, 0, mbNo) == mrYes;
}

// Builds the whole text in memory and writes it in one go at the end, so a cancel leaves an
// existing file as it was. Returns false when cancelled or when writing fails. Without an open
// dataset there are no rows, the loop doesn't touch d, and the file holds the captions only.
bool TOutpTableFrame::ExportToCSV(const std::string& FileName, bool SelectionOnly) {
  TDataSet* d = Data();
  const auto cols = DisplayColumns();
  std::string s;
  for (size_t c = 0; c < cols.size(); ++c)
    s += (c ? "," : "") + CsvField(cols[c]->Caption);
  s += "\r\n";
  const std::vector<int32_t> rows = ExportRows(SelectionOnly);
  TRowProgress progress(ProgressBox, ExportingCaption, rows.size());
  for (int32_t r : rows) {
    // Cancelled: no file is written.
    if (r != rows.front() && !progress.RowDone()) return false;
    for (size_t c = 0; c < cols.size(); ++c) {
      if (c) s += ",";
      TField* f = d->FindField(cols[c]->FieldName);
      // The comma is already written, so a missing field leaves an empty cell and the later
      // columns stay in place.
      if (!f) continue;
      const TDBValue& v = d->Row(r)[f->Index];
      // Infinite and NaN values become empty cells.
      if (auto x = std::get_if<double>(&v))
        s += std::isfinite(*x) ? FullDigits(*x, f->DataType) : "";
      else if (cols[c]->FieldName == "POINTTYPE")
        s += CsvField(CellText(r, *cols[c]));
      else if (auto i = std::get_if<int64_t>(&v))
        s += std::to_string(*i);
      else if (auto t = std::get_if<std::string>(&v))
        s += CsvField(*t);
    }
    s += "\r\n";
  }
  if (!rows.empty() && !progress.RowDone()) return false;
  try {
    WriteFileAtomically(FileName, s);
  } catch (const std::exception& e) {
    MessageDlg("Cannot write " + FileName + ": " + e.what(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool TOutpTableFrame::ExportToXLSX(const std::string& FileName, bool SelectionOnly) {
#ifdef ZOL_HAVE_XLSXWRITER
  TDataSet* d = Data();
  const auto cols = DisplayColumns();
  const TXlsxwriterApi* xl = nullptr;
  // The library is loaded when it is first needed; a failure is shown as a message and ends the
  // export before a file is begun.
  try {
    xl = &Xlsxwriter();
  } catch (const Exception& e) {
    MessageDlg("Cannot write " + FileName + ": " + e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  // Written as every file is: the workbook goes to a temporary file of this
  // process beside the target (a link's target) and replaces it when whole.
  std::unique_ptr<TReplacedFile> out;
  try {
    out = std::make_unique<TReplacedFile>(FileName);
  } catch (const Exception& e) {
    MessageDlg("Cannot write " + FileName + ": " + e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  lxw_workbook* wb = xl->workbook_new(out->WriteName().c_str());
  if (!wb) {
    MessageDlg("Cannot write " + FileName, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  lxw_worksheet* ws = xl->workbook_add_worksheet(wb, nullptr);
  for (size_t c = 0; c < cols.size(); ++c)
    xl->worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), cols[c]->Caption.c_str(), nullptr);
  // Row 0 holds the captions.
  lxw_row_t row = 1;
  const std::vector<int32_t> rows = ExportRows(SelectionOnly);
  TRowProgress progress(ProgressBox, ExportingCaption, rows.size());
  bool cancelled = false;
  for (int32_t r : rows) {
    if (r != rows.front() && !progress.RowDone()) {
      cancelled = true;
      break;
    }
    for (size_t c = 0; c < cols.size(); ++c) {
      TField* f = d->FindField(cols[c]->FieldName);
      if (!f) continue;
      const TDBValue& v = d->Row(r)[f->Index];
      const lxw_col_t col = static_cast<lxw_col_t>(c);
      if (auto x = std::get_if<double>(&v)) {
        // A sheet cell stores a double, so a single is taken through its own shortest text: the
        // single nearest 0.1 arrives as 0.1 and not as 0.10000000149011612.
        const double y = f->DataType == ftSingle
                             ? std::stod(FullDigits(*x, ftSingle)) // the single's own digits
                             : *x;
        if (std::isfinite(y)) xl->worksheet_write_number(ws, row, col, y, nullptr);
      } else if (cols[c]->FieldName == "POINTTYPE" && !DBValueIsNull(v)) {
        xl->worksheet_write_string(ws, row, col, CellText(r, *cols[c]).c_str(), nullptr);
      } else if (auto i = std::get_if<int64_t>(&v)) {
        xl->worksheet_write_number(ws, row, col, static_cast<double>(*i), nullptr);
      } else if (auto t = std::get_if<std::string>(&v)) {
        xl->worksheet_write_string(ws, row, col, t->c_str(), nullptr);
      }
    }
    ++row;
  }
  if (!cancelled && !rows.empty() && !progress.RowDone()) cancelled = true;
  if (cancelled) {
    // No file is written: the temporary goes with out.
    xl->workbook_close(wb);
    return false;
  }
  // Closing the workbook is what writes it out, so its result decides whether the temporary file
  // may replace the target.
  if (xl->workbook_close(wb) != LXW_NO_ERROR) {
    MessageDlg("Cannot write " + FileName, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  try {
    out->Commit();
  } catch (const Exception& e) {
    MessageDlg("Cannot write " + FileName + ": " + e.Message, mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
#else
  (void)SelectionOnly;
  MessageDlg("Cannot write " + FileName + ": no XLSX support in this build", mtError,
             TMsgDlgButtons{mbOK}, 0);
  return false;
#endif
}

void TOutpTableFrame::otSaveAsCsvActionExecute(TObject*) {
  SaveDialog1->Filter = "csv [*.csv]|*.CSV|All files [*.*]|*.*";
  SaveDialog1->DefaultExt = ".CSV";
  if (!SaveDialog1->Execute() || !MayWrite(SaveDialog1->FileName)) return;
  // The Shift key is read here, after the dialogs have closed; held down, it limits the export to
  // the selected rows.
  ExportToCSV(SaveDialog1->FileName, zol::KeyIsDown(VK_SHIFT));
}

void TOutpTableFrame::ExportToExcelToolButtonClick(TObject*) {
  SaveDialog1->Filter = "Excel [*.xlsx]|*.XLSX|All files [*.*]|*.*";
  SaveDialog1->DefaultExt = ".xlsx";
  if (!SaveDialog1->Execute() || !MayWrite(SaveDialog1->FileName)) return;
  ExportToXLSX(SaveDialog1->FileName, zol::KeyIsDown(VK_SHIFT));
}

void TOutpTableFrame::otClearTableActionExecute(TObject*) {
  TDataSet* d = Data();
  if (!d || !d->Active() || d->IsEmpty()) return;
  // Headless answer Cancel: the rows are kept.
  if (MessageDlg("Are you sure you want to delete all rows from this table (cannot be undone)?",
                 mtConfirmation, mbOKCancel, 0, mbCancel) != mrOk)
    return;
  // The question has been answered above, so ClearTable mustn't ask again.
  ClearTable(false);
}

void TOutpTableFrame::otTableCurveInfoActionExecute(TObject*) {
  UpdateStatusBar(true);
  MessageDlg(CurveText(), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

// Handles Ctrl+Delete and returns true for it even if the owner refuses the deletion, so the key
// counts as used.
bool TOutpTableFrame::TableKeyDown(uint16_t Key, TShiftState Shift) {
  if (Key != VK_DELETE || !Shift.Contains(ssCtrl)) return false;
  DeleteSelectedRecords();
  return true;
}

void TOutpTableFrame::NavigatorButtonClick(int32_t AButtonIndex) {
  TDataSet* d = Data();
  switch (AButtonIndex) {
  case NavigatorPriorButton:
    if (d && d->Active() && d->RecNo() > 0) FocusRow(d->RecNo() - 1);
    break;
  case NavigatorDeleteButton:
    DeleteSelectedRecords();
    break;
  case NavigatorRefreshButton:
    if (d && d->Active() && TheOutputDataModule) TheOutputDataModule->qryCase.Refresh();
    if (DataSource) DataSource->DataChanged();
    UpdateStatusBar(true);
    break;
  }
}

// Deletes the selected rows of the primary case by ID. Rows of other cases, from PrimaryRowCount
// on, and rows without an ID are passed over.
void TOutpTableFrame::DeleteSelectedRecords() {
  if (OnAllowTableChange && !OnAllowTableChange(true)) return;
  TDataSet* d = Data();
  if (!d || !d->Active() || !TheOutputDataModule) return;
  const int32_t primary = PrimaryRowCount();
  TField& id = d->FieldByName("ID");
  // The selection holds row indexes. They stay valid through the loop because the deletions go to
  // the database and the dataset keeps its rows until the refresh; after it they would point at
  // other rows, hence the clearing.
  for (int32_t r : SelectedRows)
    if (r < primary && !DBValueIsNull(d->Row(r)[id.Index]))
      TheOutputDataModule->ZOL_FDConnection.ExecSQL(
          "DELETE FROM " + QuotedIdent(TheOutputDataModule->PrimaryOutputTableName) +
              " WHERE ID = ?",
          {d->Row(r)[id.Index]});
  SelectedRows.clear();
  TheOutputDataModule->qryCase.Refresh();
  if (DataSource) DataSource->DataChanged();
  UpdateStatusBar(true);
}

ZOL_REGISTER_CLASS(TOutpTableFrame, TFrame)
