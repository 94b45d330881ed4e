/*
 * Puts a plot control inside a frame with a popup menu of actions, and keeps that control in step
 * with a settings dialog. InitializeGraphFrame creates the dialog, and until then the paint
 * handlers and most refresh paths return early. Values flow from the dialog to the control in
 * SetGraph_from_GraphSettings and, for each plot area, in GraphBeforeGraph; the scale that was
 * drawn flows back in GraphAfterGraph. The control's NoInvalidate flag holds back repaints, and
 * the dialog's Autorefresh box decides whether it stays set. FinalizeGraphFrame deletes the
 * dialog, after which those early returns apply again.
 */
#include "graphs/GraphFrameUnit.h"

#include <cmath>
#include <string>

#include "graphs/GrfSets.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLglobals.h"
#include "source/model/ModelForm.h"
#include "source/options/QZReg.h"

ZOL_REGISTER_CLASS(TGraphFrame, TFrame)

namespace {

constexpr int32_t GraphFrameHelpContext = 10320;

const char* const BitmapFilter = "Bitmap files (*.BMP)|*.BMP|Any file (*.*)|*.*";
const char* const MetaFileFilter =
    "Enhanced Meta files (*.EMF)|*.EMF|Meta files (*.WMF)|*.WMF|Any file (*.*)|*.*";

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. It is used for fields that hold
// whole numbers, such as exponents, decimals and tic counts; the result has to fit in 32 bits.
int32_t Round(Extended v) {
  return static_cast<int32_t>(std::llround(static_cast<double>(v)));
}

// A comment that marks a point the model did not calculate.
bool MarksInvalidResult(const std::string& Comment) {
  // Upper-casing first makes the search ignore case, and the words may stand anywhere in the text:
  // "Point aborted at limit" matches ABORTED.
  const std::string s = UpperCase(Comment);
  for (const char* word : {"INVALID", "ABORTED", "ERROR"})
    if (s.find(word) != std::string::npos) return true;
  return false;
}

} // namespace

TGraphFrame::TGraphFrame(TComponent* AOwner) : TFrame(AOwner) {
  SetName("GraphFrame");
  SetBounds(0, 0, 640, 480);
  SetHelpContext(GraphFrameHelpContext);

  GraphFrameTBDock1 = new TPanel(this);
  GraphFrameTBDock1->SetName("GraphFrameTBDock1");
  GraphFrameTBDock1->SetParent(this);
  GraphFrameTBDock1->SetCaption("");
  GraphFrameTBDock1->SetBevelOuter(bvNone);
  GraphFrameTBDock1->SetHeight(26);
  GraphFrameTBDock1->SetAlign(alTop);
  MainTBToolbar = new TPanel(this);
  MainTBToolbar->SetName("MainTBToolbar");
  MainTBToolbar->SetParent(GraphFrameTBDock1);
  MainTBToolbar->SetCaption("");
  MainTBToolbar->SetBevelOuter(bvNone);
  MainTBToolbar->SetAlign(alClient);

  StatusPanel = new TPanel(this);
  StatusPanel->SetName("StatusPanel");
  StatusPanel->SetParent(this);
  StatusPanel->SetCaption("");
  StatusPanel->SetBevelOuter(bvNone);
  StatusPanel->SetHeight(20);
  StatusPanel->SetAlign(alBottom);
  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetName("StatusBar1");
  StatusBar1->SetParent(StatusPanel);
  StatusBar1->SimplePanel = true;
  StatusBar1->SetAlign(alClient);

  GraphScreenCoordinateHelperPanel = new TPanel(this);
  GraphScreenCoordinateHelperPanel->SetName("GraphScreenCoordinateHelperPanel");
  GraphScreenCoordinateHelperPanel->SetParent(this);
  GraphScreenCoordinateHelperPanel->SetCaption("");
  GraphScreenCoordinateHelperPanel->SetBevelOuter(bvNone);
  GraphScreenCoordinateHelperPanel->SetAlign(alClient);

  Graph = new TDBXYGraph(this);
  Graph->SetName("Graph");
  Graph->SetParent(GraphScreenCoordinateHelperPanel);
  Graph->SetAlign(alClient);
  Graph->SetNoInvalidate(true); // the designed values, then one repaint
  Graph->SetLeftMargin(0);
  Graph->SetTopMargin(6);
  Graph->SetRightMargin(0);
  Graph->SetBottomMargin(0);
  Graph->SetClip(true);
  Graph->SetXautoScale(false);
  Graph->SetYautoScale(false);
  Graph->SetXmin(0);
  Graph->SetXmax(100);
  Graph->SetYmin(0);
  Graph->SetYmax(100);
  Graph->SetXMtic(10);
  Graph->SetYMtic(10);
  Graph->SetXDec(0);
  Graph->SetYDec(0);
  Graph->SetXExp10(0);
  Graph->SetYExp10(0);
  Graph->SetYFieldw(5);
  Graph->SetCurveSymbols(true);
  Graph->SetLegOption(loNone);
  Graph->Font()->SetName("Arial");
  Graph->Font()->SetHeight(-13);
  Graph->TitleFont()->SetName("Tahoma");
  Graph->TitleFont()->SetHeight(-13);
  Graph->CompanyFont()->SetName("Tahoma");
  Graph->CompanyFont()->SetHeight(-13);
  Graph->SetParentColor(false);
  Graph->SetNoInvalidate(false);
  // The handlers can be hooked before the dialog exists because they test GraphSetsForm
  // themselves: until InitializeGraphFrame runs, the two paint handlers change nothing and the row
  // check accepts each row.
  Graph->BeforeGraph = [this](TObject* S, int32_t i) { GraphBeforeGraph(S, i); };
  Graph->AfterGraph = [this](TObject* S, int32_t i) { GraphAfterGraph(S, i); };
  Graph->OnDataRowValidate = [this](TObject* S, TDataSet* D, bool& A) {
    GraphDataRowValidate(S, D, A);
  };

  PrintDialog1 = new TPrintDialog(this);
  PrintDialog1->SetName("PrintDialog1");
  PrinterSetupDialog1 = new TPrinterSetupDialog(this);
  PrinterSetupDialog1->SetName("PrinterSetupDialog1");
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName("SaveDialog1");
  SaveDialog1->DefaultExt = "BMP";
  SaveDialog1->OverwritePrompt = true;

  GraphFrameActionList = new TActionList(this);
  GraphFrameActionList->SetName("GraphFrameActionList");
  // Builds one action and hooks its handler through a member pointer. A null Handler leaves
  // OnExecute unset, as for AlwaysOnTop, which only carries a check mark here.
  auto action = [this](const char* Name, const char* Caption, TShortCut Key,
                       void (TGraphFrame::*Handler)(TObject*)) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    a->SetActionList(GraphFrameActionList);
    if (Handler) a->OnExecute = [this, Handler](TObject* S) { (this->*Handler)(S); };
    return a;
  };
  SaveBMP = action("SaveBMP", "Save &bitmap to file", scCtrl | 'B', &TGraphFrame::SaveBMPExecute);
  SaveMetaFile =
      action("SaveMetaFile", "Save to &Meta file", scCtrl | 'M', &TGraphFrame::SaveMetaFileExecute);
  CopyBMPtoClipBoard1 = action("CopyBMPtoClipBoard1", "&Copy bitmap to clipboard", scCtrl | 'O',
                               &TGraphFrame::CopyBMPtoClipBoard1Execute);
  CopyMetaToClipboard = action("CopyMetaToClipboard", "&Copy metafile to clipboard", scCtrl | 'C',
                               &TGraphFrame::CopyMetaToClipboardExecute);
  Print = action("Print", "Print", scNone, &TGraphFrame::PrintExecute);
  PrintSetup = action("PrintSetup", "Printer Setup", scNone, &TGraphFrame::PrintSetupExecute);
  Options = action("Options", "&Options...", scNone, &TGraphFrame::OptionsExecute);
  Autorefresh =
      action("Autorefresh", "Auto-&refresh", scCtrl | 'A', &TGraphFrame::AutorefreshExecute);
  // AutorefreshExecute takes Checked as the state the user has just chosen, so the toggle has to
  // happen before the handler runs.
  Autorefresh->AutoCheck = true;
  Autorefresh->SetChecked(true);
  RefreshAction = action("RefreshAction", "Refresh", VK_F5, &TGraphFrame::RefreshActionExecute);
  Help = action("Help", "Help", scNone, &TGraphFrame::HelpExecute);
  Help->SetHelpContext(GraphFrameHelpContext);
  AlwaysOnTop = action("AlwaysOnTop", "Always on &top", scCtrl | 'T', nullptr);
  AlwaysOnTop->AutoCheck = true;

  // With an action given, the item takes its caption from it and the Caption argument is ignored.
  // Items made with a null Parent are submenus or top entries, which are added to the toolbar's
  // menu further down.
  auto item = [this](TMenuItem* Parent, const char* Name, const char* Caption, TAction* A) {
    auto* m = new TMenuItem(this);
    m->SetName(Name);
    if (A)
      m->SetAction(A);
    else
      m->SetCaption(Caption);
    if (Parent) Parent->Add(m);
    return m;
  };
  SaveSubmenu = item(nullptr, "SaveSubmenu", "Save", nullptr);
  item(SaveSubmenu, "SaveBMPItem", "", SaveBMP);
  item(SaveSubmenu, "SaveMetaFileItem", "", SaveMetaFile);
  CopySubmenu = item(nullptr, "CopySubmenu", "Copy", nullptr);
  item(CopySubmenu, "CopyBMPItem", "", CopyBMPtoClipBoard1);
  item(CopySubmenu, "CopyMetaItem", "", CopyMetaToClipboard);
  PrinterSubmenu = item(nullptr, "PrinterSubmenu", "Printer", nullptr);
  item(PrinterSubmenu, "PrintItem", "", Print);
  item(PrinterSubmenu, "PrintSetupItem", "", PrintSetup);
  ToolsSubmenu = item(nullptr, "ToolsSubmenu", "Tools", nullptr);
  item(ToolsSubmenu, "OptionsItem", "", Options);
  item(ToolsSubmenu, "AutorefreshItem", "", Autorefresh);
  item(ToolsSubmenu, "AlwaysOnTopItem", "", AlwaysOnTop);
  RefreshItem = item(nullptr, "RefreshItem", "", RefreshAction);
  HelpItem = item(nullptr, "HelpItem", "", Help);
  // The Help action was made without a shortcut, so F1 is set on the menu item alone.
  HelpItem->SetShortCut(VK_F1);
  // The toolbar's menu holds its submenus and items, as its buttons show
  // them; opening it brings them up to date.
  MainTBToolbarMenu = new TPopupMenu(this);
  MainTBToolbarMenu->SetName("MainTBToolbarMenu");
  // The order of this list is the order of the entries in the menu.
  for (TMenuItem* m :
       {SaveSubmenu, CopySubmenu, PrinterSubmenu, ToolsSubmenu, RefreshItem, HelpItem})
    MainTBToolbarMenu->Items()->Add(m);
  MainTBToolbarMenu->OnPopup = [this](TObject*) { ToolbarMenuPopup(); };
  MainTBToolbar->SetPopupMenu(MainTBToolbarMenu);
}

// ---- set-up --------------------------------------------------------------------------------

void TGraphFrame::InitializeGraphFrame(TForm* AOwningModelForm) {
  // AOwningModelForm may be null or a form of another class: the cast below then gives null, no
  // handler is registered, and MarkModelChanged does nothing later.
  OwningModelForm = AOwningModelForm;
  GraphSetsForm = NewComponent<TGraphSetsForm>(this);
  if (auto* model = dynamic_cast<TModelform*>(OwningModelForm))
    model->SetFldFormNumFldChangedHandler(GraphSetsForm);
  MetaFileFilterIndex = 1;
  BMPFileFilterIndex = 1;
  Graph->SetTitle5(AppTitleVersion);
  // The dialog first takes over the control's own scale (0 to 100 in steps of 10 from the
  // constructor). Stored settings, if found, then replace it and are sent to the control; the
  // other way round the read-back would overwrite them.
  GetGraphSettings_from_Graph();
  // A graph opens with the settings stored nearest to the focused node.
  if (GraphSetsForm->ApplyNearestStoredSettings()) SetGraph_from_GraphSettings();
  // Called with false, this loads the font and pens but does not ask for a refresh.
  FrameActivate(false);
  Graph->Resizing = false;
}

// The settings are read back while the dialog still exists. Clearing the pointer makes a second
// call return at once and turns later paint events and activations into early returns.
void TGraphFrame::FinalizeGraphFrame() {
  if (!GraphSetsForm) return;
  GetGraphSettings_from_Graph();
  delete GraphSetsForm;
  GraphSetsForm = nullptr;
}

// The dialog's check box is the one source of this state; the menu action only mirrors it. Without
// a dialog the answer is false.
bool TGraphFrame::AutoRefreshOn() const {
  return GraphSetsForm && GraphSetsForm->Autorefresh->Checked();
}

void TGraphFrame::FrameActivate(bool DoRefreshGraph) {
  if (!GraphSetsForm) return;
  if (Reg) {
    // The graph's present font serves as the default, so a missing entry changes nothing, and the
    // setters run only when the stored value differs.
    const std::string name = Reg->ReadString("GraphFont", Graph->Font()->Name());
    const int32_t size = Reg->ReadInteger("GraphFontSize", Graph->Font()->Size());
    if (name != Graph->Font()->Name()) Graph->Font()->SetName(name);
    if (size != Graph->Font()->Size()) Graph->Font()->SetSize(size);
  }
  GetLineStyles(GraphSetsForm->LineStylesNumGrid);
  Autorefresh->SetChecked(AutoRefreshOn());
  // With auto-refresh off, repaints are held until RefreshGraph lifts the flag. With it on and
  // DoRefreshGraph false, the flag is left as it was.
  if (!AutoRefreshOn())
    Graph->SetNoInvalidate(true);
  else if (DoRefreshGraph)
    RefreshGraph();
}

// ---- settings and plot control ---------------------------------------------------------------

void TGraphFrame::GetLineStyles(TNumGrid* ANumGrid) {
  if (!ANumGrid) return;
  // Pens, symbols and table rows are all numbered from 1, since row 0 of the table holds the
  // column titles.
  for (int32_t r = 1; r <= TGraphSetsForm::NumLineStyles; ++r) {
    // Editing a copy of the current pen keeps any attribute that the line-style table does not
    // supply.
    TPen pen;
    pen.Assign(Graph->Pen(r));
    const TGraphSetsForm::TLineStyle l = TGraphSetsForm::LineStyleOfRow(ANumGrid, r);
    pen.SetColor(l.Color);
    pen.SetWidth(l.Width);
    pen.SetStyle(l.Style);
    Graph->SetPen(r, &pen);
    // Column 3 is the symbol column, lscSymbol in the dialog's code. An empty cell is passed on as
    // one space, so the control never receives an empty text here.
    const std::string symbol = ANumGrid->Cells(3, r);
    Graph->SetSymbol(r, symbol.empty() ? " " : symbol.substr(0, 1));
  }
}

// Carries the dialog's values into the control but requests no repaint itself; callers that want
// one call Invalidate afterwards. The axis labels are not set here but in GraphBeforeGraph.
void TGraphFrame::SetGraph_from_GraphSettings() {
  if (!GraphSetsForm) return;
  TGraphSetsForm* d = GraphSetsForm;
  GetLineStyles(d->LineStylesNumGrid);
  const std::string marking = d->SecurityMarkingString();
  // A security marking takes the place of the first title. Trim makes a marking of blanks count as
  // none, and the typed title is then used.
  Graph->SetTitle3(Trim(marking).empty() ? d->Title3->Text() : marking);
  Graph->SetTitle4(d->Title4->Text());
  Graph->SetCurveNrs(d->DataSetRadioBtnFld->Checked());
  Graph->XAutoscaled = false;
  Graph->YAutoscaled = false;
  Graph->SetXautoScale(d->X.autosc->Checked());
  Graph->SetXmin(static_cast<double>(d->X.min->Value()));
  Graph->SetXmax(static_cast<double>(d->X.max->Value()));
  Graph->SetXMtic(static_cast<double>(d->X.maj->Value()));
  Graph->SetXExp10(Round(d->X.exp->Value()));
  Graph->SetXminpmajtics(Round(d->X.minmaj->Value()));
  // A radio group without a selection has index -1, which max turns into 0. The cast needs the
  // radio items to stand in the order of TGraphGridOption.
  Graph->SetXGridopt(static_cast<TGraphGridOption>(std::max(0, d->Xgridopt->ItemIndex())));
  Graph->SetXDec(Round(d->X.dec->Value()));
  // Only the first Y axis is set here; GraphBeforeGraph sets the matching one again for each plot
  // area.
  ApplyYaxis(1);
  Graph->SetYGridopt(static_cast<TGraphGridOption>(std::max(0, d->Ygridopt->ItemIndex())));
  Graph->SetZleghor(static_cast<double>(d->Xoff_legpar->Value()));
  Graph->SetZlegver(static_cast<double>(d->Yoff_legpar->Value()));
  Graph->SetZlabhor(static_cast<double>(d->Xoff_leglab->Value()));
  Graph->SetZlabver(static_cast<double>(d->Yoff_leglab->Value()));
  Graph->SetZ2leghor(static_cast<double>(d->Xoff_carpetpar->Value()));
  Graph->SetZ2legver(static_cast<double>(d->Yoff_carpetpar->Value()));
  Graph->SetZ2labhor(static_cast<double>(d->Xoff_carpetlab->Value()));
  Graph->SetZ2labver(static_cast<double>(d->Yoff_carpetlab->Value()));
  Graph->SetLegGroupRepeat(d->LegGroupRepeatCheckFld->Checked());
  Graph->SetLabelGroupRepeat(d->LabelGroupRepeatCheckFld->Checked());
  Graph->SetZlegtrimzeroes(d->ZremoveTrailingZerosCheckFld->Checked());
  Graph->SetZ2legtrimzeroes(d->Z2removeTrailingZerosCheckFld->Checked());
}

// The caller must have checked that the dialog exists and that i lies in 1..NumYaxes. Axis numbers
// start at 1 and the array at 0, so axis 2 is read from element 1.
void TGraphFrame::ApplyYaxis(int32_t i) {
  const TGraphSetsForm::TAxisFields& a = GraphSetsForm->Y.at(i - 1);
  Graph->SetYautoScale(a.autosc->Checked());
  Graph->SetYmin(static_cast<double>(a.min->Value()));
  Graph->SetYmax(static_cast<double>(a.max->Value()));
  Graph->SetYMtic(static_cast<double>(a.maj->Value()));
  Graph->SetYExp10(Round(a.exp->Value()));
  Graph->SetYminpmajtics(Round(a.minmaj->Value()));
  Graph->SetYDec(Round(a.dec->Value()));
}

// Reads back the numbers the control now uses. The Autoscale boxes are left alone, so an
// autoscaled axis stays autoscaled while its fields show the range in use.
void TGraphFrame::GetScaleSettings_from_Graph() {
  if (!GraphSetsForm) return;
  TGraphSetsForm* d = GraphSetsForm;
  d->X.min->SetValue(Graph->Xmin());
  d->X.max->SetValue(Graph->Xmax());
  d->X.maj->SetValue(Graph->XMtic());
  d->X.minmaj->SetValue(Graph->Xminpmajtics());
  d->X.exp->SetValue(Graph->XExp10());
  d->X.lbl->SetText(Graph->Xlabel());
  d->X.dec->SetValue(Graph->XDec());
  // The control holds one Y scale at a time and i_ypar tells which axis it belongs to. With a
  // number out of range the X values have already been copied and only the Y part is skipped.
  const int32_t i = Graph->i_ypar;
  if (i < 1 || i > TGraphSetsForm::NumYaxes) return;
  TGraphSetsForm::TAxisFields& a = d->Y.at(i - 1);
  a.min->SetValue(Graph->Ymin());
  a.max->SetValue(Graph->Ymax());
  a.maj->SetValue(Graph->YMtic());
  a.minmaj->SetValue(Graph->Yminpmajtics());
  a.exp->SetValue(Graph->YExp10());
  a.lbl->SetText(Graph->Ylabel());
  a.dec->SetValue(Graph->YDec());
}

void TGraphFrame::GetGraphSettings_from_Graph() {
  GetScaleSettings_from_Graph();
}

void TGraphFrame::MarkModelChanged() {
  if (auto* model = dynamic_cast<TModelform*>(OwningModelForm))
    model->SetChangeStatus(true, TModelform::ctInput);
}

// The control's current scale is saved into the dialog first, because SetGraph_from_GraphSettings
// would otherwise put older dialog numbers over it. The model is marked as changed whether or not
// a repaint follows.
void TGraphFrame::NamesChanged(TObject*) {
  GetGraphSettings_from_Graph();
  SetGraph_from_GraphSettings();
  if (AutoRefreshOn()) Graph->Invalidate();
  MarkModelChanged();
}

void TGraphFrame::RefreshGraph() {
  // The flag must be lifted before Invalidate, since FrameActivate or AutorefreshExecute may have
  // set it to hold repaints.
  Graph->SetNoInvalidate(false);
  SetGraph_from_GraphSettings();
  Graph->Invalidate();
}

// ---- paint events ----------------------------------------------------------------------------

void TGraphFrame::GraphBeforeGraph(TObject*, int32_t igraph) {
  if (!GraphSetsForm) return;
  // This runs in the middle of painting, where the setters below would otherwise ask for yet
  // another paint. The old flag is put back at the end, so a hold set for manual refresh survives.
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SetXlabel(GraphSetsForm->X.lbl->Text());
  Graph->SetXDec(Round(GraphSetsForm->X.dec->Value()));
  // Plot area n takes Y axis n: area 3 uses element 2 of the dialog's Y array. For an area number
  // outside the range the Y settings stay as they are.
  if (igraph >= 1 && igraph <= TGraphSetsForm::NumYaxes) {
    ApplyYaxis(igraph);
    Graph->SetYlabel(GraphSetsForm->Y.at(igraph - 1).lbl->Text());
  }
  Graph->SetNoInvalidate(saved);
}

// Autoscaling may have changed the scale while the area was drawn, so it is copied to the dialog,
// and the fields then show what is on screen.
void TGraphFrame::GraphAfterGraph(TObject*, int32_t) {
  GetScaleSettings_from_Graph();
}

void TGraphFrame::GraphDataRowValidate(TObject*, TDataSet* ADataSet, bool& Accept) {
  Accept = true;
  // Whether the frame is on screen or painted for a file, the same rows
  // are left out.
  if (!GraphSetsForm || !ADataSet || GraphSetsForm->PlotInvalidRowsCheckFld->Checked()) return;
  // A table without a Comment field has nothing to judge by, and its rows stay accepted.
  const TField* comment = ADataSet->FindField("Comment");
  if (comment && MarksInvalidResult(comment->AsString())) Accept = false;
}

// ---- actions ---------------------------------------------------------------------------------

void TGraphFrame::SaveBMPExecute(TObject*) {
  SaveDialog1->FileName.clear();
  SaveDialog1->Filter = BitmapFilter;
  SaveDialog1->FilterIndex = BMPFileFilterIndex;
  // On Cancel nothing is written and the remembered filter stays. After a save the chosen filter
  // is kept for the next time.
  if (!SaveDialog1->Execute()) return;
  Graph->SaveBitmapToFile(SaveDialog1->FileName);
  BMPFileFilterIndex = SaveDialog1->FilterIndex;
}

void TGraphFrame::SaveMetaFileExecute(TObject*) {
  SaveDialog1->FileName.clear();
  SaveDialog1->Filter = MetaFileFilter;
  // The stored preference picks the starting filter: 1 (EMF) when EnhMeta is true, otherwise 2
  // (WMF), also when there is no settings store.
  SaveDialog1->FilterIndex = Reg && Reg->ReadBool("EnhMeta", false) ? 1 : 2;
  if (!SaveDialog1->Execute()) return;
  // The filter chosen, not the extension typed, decides the format: only index 1 asks for an
  // enhanced metafile, so "Any file" (3) does not.
  Graph->CopyMetaFileToFile(SaveDialog1->FileName, SaveDialog1->FilterIndex == 1);
  MetaFileFilterIndex = SaveDialog1->FilterIndex;
}

void TGraphFrame::CopyBMPtoClipBoard1Execute(TObject*) {
  // Pending messages, paints among them, are handled before the picture is taken.
  if (Application) Application->ProcessMessages();
  Graph->CopyBitmapToClipBoard();
}

void TGraphFrame::CopyMetaToClipboardExecute(TObject*) {
  if (Application) Application->ProcessMessages();
  Graph->CopyMetaFileToClipBoard();
}

void TGraphFrame::PrintExecute(TObject*) {
  // Read at each print, so a changed preference applies to the next one without reopening the
  // graph.
  Graph->SetBWprint(Reg && Reg->ReadBool("BlackWhitePrint", false));
  if (PrintDialog1->Execute()) Graph->PrintGraph();
}

void TGraphFrame::PrintSetupExecute(TObject*) {
  PrinterSetupDialog1->Execute();
}

void TGraphFrame::OptionsExecute(TObject*) {
  if (!GraphSetsForm) return;
  // Holds repaints while the dialog is open and its values are carried over; the flag is set anew
  // after the dialog closes, on OK and on Cancel alike.
  Graph->SetNoInvalidate(true);
  GraphSetsForm->SetCaption(Caption() + "   Graph Options");
  // The dialog starts from the graph's font, which also feeds its sample text. The choice is taken
  // back only after OK.
  GraphSetsForm->FontDialog1->SetFont(Graph->Font());
  if (GraphSetsForm->ShowModal() == mrOk) {
    TFont* chosen = GraphSetsForm->FontDialog1->Font();
    if (!Graph->Font()->SameAs(*chosen)) Graph->Font()->Assign(chosen);
    if (Reg) {
      // Only name and size are stored, and FrameActivate reads the same two entries, so other
      // graphs pick them up when they are activated.
      Reg->WriteString("GraphFont", Graph->Font()->Name());
      Reg->WriteInteger("GraphFontSize", Graph->Font()->Size());
    }
    SetGraph_from_GraphSettings();
    MarkModelChanged();
  }
  // Auto-refresh may have been switched inside the dialog, so the flag, the repaint and the
  // action's check mark all follow its box as it now stands.
  Graph->SetNoInvalidate(!AutoRefreshOn());
  if (AutoRefreshOn()) Graph->Invalidate();
  Autorefresh->SetChecked(AutoRefreshOn());
}

void TGraphFrame::AutorefreshExecute(TObject*) {
  if (!GraphSetsForm) return;
  // The action's new state must reach the dialog first, because AutoRefreshOn reads it from there.
  GraphSetsForm->Autorefresh->SetChecked(Autorefresh->Checked());
  Graph->SetNoInvalidate(!AutoRefreshOn());
  if (AutoRefreshOn()) RefreshGraph();
}

void TGraphFrame::RefreshActionExecute(TObject*) {
  RefreshGraph();
}

void TGraphFrame::HelpExecute(TObject*) {
  // There is no help viewer on this platform: the action's help context
  // (10320) is all there is to offer.
}
