/*
 * Draws a component map in a graph window and lets the user change its view, its line styles and,
 * by dragging a marker, its design point. The window makes the frame, which creates the settings
 * dialog and, once shown, fits its menu to the map type. During a paint the frame's hooks choose
 * the legend, set scale factors and axes, let the map draw itself through the frame's drawing
 * methods, and lay the operating curve on top. The checked menu actions hold the view state that
 * map and handlers read, so they must be settled before a repaint. The map itself belongs to the
 * caller.
 */
#include "graphs/MapGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/DragDrop.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Startup.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLglobals.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/maps/maphnd.h"
#include "source/model/ModelForm.h"
#include "source/output/zolodmod.h"
#include "vcl/NumInp.h"

ZOL_REGISTER_CLASS(TMapGraphSetsForm, TGraphSetsForm)
ZOL_REGISTER_CLASS(TMapGraphFrame, TGraphFrame)
ZOL_REGISTER_CLASS(TMapGraphForm, TForm)

namespace {

constexpr int32_t MapGraphHelpContext = 10320;
// In pixels. The odd size gives the marker a true centre pixel: 9 / 2 is 4, so it reaches 4 pixels
// to either side of the design point.
constexpr int32_t MarkerSize = 9;
const char* const DragHint = "Drag yellow rectangle to move design point";
const char* const ZoomHint = "Drag with the left mouse button to zoom in, click to zoom out";

// The smart pointer takes the form before the model window is looked up, so the form is freed if a
// later step throws. Without a map, or with an owner that is no form, the frame simply has no
// model window.
std::unique_ptr<IMapGraphWindow> MakeMapGraphWindow(TMap* Map) {
  auto* form = NewComponent<TMapGraphForm>(nullptr);
  std::unique_ptr<IMapGraphWindow> w(form);
  // The model window of the map's component.
  if (Map) form->MapGraphFrame->OwningModelForm = dynamic_cast<TForm*>(Map->OwningModelForm);
  return w;
}

// Installing a factory lets code that knows just the window interface open this window without
// depending on this unit.
void InitMapGraphUnit() {
  SetMapGraphWindowFactory(&MakeMapGraphWindow);
}

// Withdraws the factory again, so that nothing can create a window through it once this unit has
// shut down.
void FinMapGraphUnit() {
  SetMapGraphWindowFactory(nullptr);
}

ZOL_UNIT_INIT("MapGraph", zol::uoGraphs, &InitMapGraphUnit, &FinMapGraphUnit)

// The text after the last colon or backslash, without the blanks around it
// (a case's output ID is "configuration : case").
std::string AfterLastColonOrBackslash(const std::string& S) {
  // Either character ends the search, whichever comes last: "Base : Case 1" gives "Case 1", while
  // a text without one is used whole. A text that ends in a colon gives an empty string.
  const size_t p = S.find_last_of(":\\");
  return Trim(p == std::string::npos ? S : S.substr(p + 1));
}

} // namespace

// ---- settings dialog ------------------------------------------------------------------------

TMapGraphSetsForm::TMapGraphSetsForm(TComponent* AOwner) : TGraphSetsForm(AOwner) {
  SetName("MapGraphSetsForm");
  SetCaption("Map graph options");
  // The inherited tab keeps its table and editors; its new caption sets it apart from the
  // transient tab made below.
  LineStylesTab->SetCaption("Steady-state line styles");
  SteadyStateNoteLabel = new TLabel(this);
  SteadyStateNoteLabel->SetName("SteadyStateNoteLabel");
  SteadyStateNoteLabel->SetParent(LineStylesTab);
  SteadyStateNoteLabel->SetCaption(
      "Note that these are the linestyle settings of the steady state table graph; changing "
      "these, changes the steady state table line styles.");
  SteadyStateNoteLabel->SetBounds(8, 430, 600, 34);

  TransLineStylesTab = new TTabSheet(this);
  TransLineStylesTab->SetName("TransLineStylesTab");
  TransLineStylesTab->SetCaption("Transient line styles");
  TransLineStylesTab->SetPageControl(PageControl1);
  LineStylesNumGridTrans = new TNumGrid(this);
  LineStylesNumGridTrans->SetName("LineStylesNumGridTrans");
  LineStylesNumGridTrans->SetParent(TransLineStylesTab);
  // The table is a hidden store of values. The user sees the draw grid and the editors, which read
  // from it and write to it.
  LineStylesNumGridTrans->SetVisible(false);
  // Deleting from the end leaves the indexes of the remaining columns alone. The loop just removes
  // columns, so the new grid must start with at least four for the titles below.
  while (LineStylesNumGridTrans->Columns()->Count() > 4)
    LineStylesNumGridTrans->Columns()->Delete(LineStylesNumGridTrans->Columns()->Count() - 1);
  LineStylesNumGridTrans->SetFixedCols(0);
  // Row 0 holds the titles, so eight styles take nine rows and style n stands in row n.
  LineStylesNumGridTrans->SetRowCount(NumLineStyles + 1);
  LineStylesNumGridTrans->RowCountFixed = true;
  {
    // The column order is a contract: 0 colour, 1 width, 2 style, 3 symbol. The handlers below
    // address the cells by these numbers.
    const char* titles[] = {"Color nr.", "Width [mm]", "Style nr.", "Symbol"};
    for (int32_t c = 0; c < 4; ++c)
      LineStylesNumGridTrans->Columns()->Items(c)->Title()->SetCaption(titles[c]);
    // The symbol is a character and not a number, so this column has to accept text.
    LineStylesNumGridTrans->Columns()->Items(3)->SetStringCol(true);
  }
  LineStylesDrawGridTrans = new TDrawGrid(this);
  LineStylesDrawGridTrans->SetName("LineStylesDrawGridTrans");
  LineStylesDrawGridTrans->SetParent(TransLineStylesTab);
  // A first size of 8 * 25 + 4 = 204 pixels high; FormActivate replaces it with one worked out
  // from the real row height.
  LineStylesDrawGridTrans->SetBounds(8, 8, 260, 8 * 25 + 4);
  LineStylesDrawGridTrans->SetColCount(2);
  LineStylesDrawGridTrans->SetRowCount(NumLineStyles);
  LineStylesDrawGridTrans->SetFixedCols(0);
  LineStylesDrawGridTrans->SetFixedRows(0);
  LineStylesDrawGridTrans->SetColWidths(0, 30);
  LineStylesDrawGridTrans->SetColWidths(1, 220);
  // DrawLineStyleCell paints the cells itself, so the grid must not draw its own contents as well.
  LineStylesDrawGridTrans->DefaultDrawing = false;
  // Captions share one column from 290 to 380, the position where the editors begin.
  auto label = [this](const char* Name, const char* Caption, int32_t Top) {
    auto* l = new TLabel(this);
    l->SetName(Name);
    l->SetParent(TransLineStylesTab);
    l->SetCaption(Caption);
    l->SetBounds(290, Top, 90, 17);
  };
  label("StyleTransLabel", "Style", 8);
  LineStyleComboBoxTrans = new TLineStyleComboBox(this);
  LineStyleComboBoxTrans->SetName("LineStyleComboBoxTrans");
  LineStyleComboBoxTrans->SetParent(TransLineStylesTab);
  LineStyleComboBoxTrans->SetBounds(380, 8, 145, 23);
  label("WidthTransLabel", "Width", 40);
  LineWidthComboBoxTrans = new TLineWidthComboBox(this);
  LineWidthComboBoxTrans->SetName("LineWidthComboBoxTrans");
  LineWidthComboBoxTrans->SetParent(TransLineStylesTab);
  LineWidthComboBoxTrans->SetBounds(380, 40, 145, 23);
  ColorButtonTrans = new TButton(this);
  ColorButtonTrans->SetName("ColorButtonTrans");
  ColorButtonTrans->SetParent(TransLineStylesTab);
  ColorButtonTrans->SetCaption("&Select Color");
  ColorButtonTrans->SetBounds(380, 72, 145, 25);
  label("SymbolTransLabel", "Marker Symbol", 106);
  SymbolTrans = new TStringFld(this);
  SymbolTrans->SetName("SymbolTrans");
  SymbolTrans->SetParent(TransLineStylesTab);
  SymbolTrans->SetBounds(380, 104, 40, 21);
  SymbolTrans->SetText("");

  // The handlers are attached after the controls are set up, so the initial SetText above cannot
  // reach SymbolTransChange. Grid row 0 is painted from table row 1.
  LineStylesDrawGridTrans->OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, const TRect& R,
                                               TGridDrawState State) {
    DrawLineStyleCell(LineStylesDrawGridTrans, LineStylesNumGridTrans, ACol, ARow, R,
                      State.Contains(gdSelected));
  };
  // TransRow counts table rows from 1 while ShowTransLineStyleRow takes a grid row from 0, hence
  // the minus one.
  LineStylesDrawGridTrans->OnClick = [this](TObject*) { ShowTransLineStyleRow(TransRow() - 1); };
  LineStyleComboBoxTrans->OnClick = [this](TObject*) { LineStyleComboBoxTransChange(); };
  LineWidthComboBoxTrans->OnClick = [this](TObject*) { LineWidthComboBoxTransChange(); };
  ColorButtonTrans->OnClick = [this](TObject*) { ColorButtonTransClick(); };
  SymbolTrans->OnChange = [this](TObject*) { SymbolTransChange(); };
  OnActivate = [this](TObject* S) { FormActivate(S); };
}

// Each activation goes back to the first style and fits the grid to its rows. With rows of 25
// pixels and lines of 1 the height becomes 8 * 25 + 11 = 211, and the width 30 + 220 + 6 = 256.
void TMapGraphSetsForm::FormActivate(TObject*) {
  LineStylesDrawGridTrans->SetRow(0);
  LineStylesDrawGridTrans->SetHeight(8 * LineStylesDrawGridTrans->DefaultRowHeight() +
                                     11 * LineStylesDrawGridTrans->GridLineWidth());
  LineStylesDrawGridTrans->SetWidth(LineStylesDrawGridTrans->ColWidths(0) +
                                    LineStylesDrawGridTrans->ColWidths(1) +
                                    6 * LineStylesDrawGridTrans->GridLineWidth());
  // The editors must show the same row that was selected above, because their changes are written
  // to the selected row.
  ShowTransLineStyleRow(0);
}

int32_t TMapGraphSetsForm::TransRow() const {
  // Turns grid rows 0..7 into table rows 1..8. The clamp keeps a grid without a valid selection
  // from addressing the title row: -1 gives 1.
  return std::clamp(LineStylesDrawGridTrans->Row(), 0, NumLineStyles - 1) + 1;
}

// Loads a row, counted from 0, into the editors. It does not move the grid's selection, so the
// caller must see to it that r is the selected row; otherwise the next edit lands in a different
// style.
void TMapGraphSetsForm::ShowTransLineStyleRow(int32_t r) {
  const int32_t row = std::clamp(r, 0, NumLineStyles - 1) + 1;
  // An empty cell or one that is no number reads as 0, so an unfilled row shows as a solid black
  // line.
  auto number = [&](int32_t c) {
    return static_cast<int32_t>(
        std::lround(StrToFloatDef(Trim(LineStylesNumGridTrans->Cells(c, row)), 0)));
  };
  // The number is checked before the cast, since the table can hold one that matches no pen style;
  // a 9, for example, shows as solid.
  const int32_t style = number(2);
  LineStyleComboBoxTrans->SetLineStyle(
      style >= psSolid && style <= psDashDotDot ? static_cast<TPenStyle>(style) : psSolid);
  LineWidthComboBoxTrans->SetLineWidth(number(1));
  const TColor color = static_cast<TColor>(number(0));
  // The row's colour is shown through the text of the button and of the symbol field.
  ColorButtonTrans->Font()->SetColor(color);
  SymbolTrans->Font()->SetColor(color);
  // Setting the text can raise the change event; SymbolTransChange ignores it as long as the field
  // does not have the focus.
  SymbolTrans->SetText(LineStylesNumGridTrans->Cells(3, row));
}

// Writes to the selected row. The sample grid keeps no values of its own and does not notice a
// change in the table, so it is told to repaint.
void TMapGraphSetsForm::SetTransCell(int32_t ACol, const std::string& Text) {
  LineStylesNumGridTrans->SetCells(ACol, TransRow(), Text);
  LineStylesDrawGridTrans->Invalidate();
}

void TMapGraphSetsForm::LineStyleComboBoxTransChange() {
  // The style is stored as its enum number, which ShowTransLineStyleRow checks and casts back.
  SetTransCell(2, std::to_string(static_cast<int>(LineStyleComboBoxTrans->LineStyle())));
}

void TMapGraphSetsForm::LineWidthComboBoxTransChange() {
  SetTransCell(1, std::to_string(LineWidthComboBoxTrans->LineWidth()));
}

void TMapGraphSetsForm::ColorButtonTransClick() {
  const int32_t row = TransRow();
  // The colour dialog is inherited and not tied to this table, so it is set to the row's present
  // colour each time it opens.
  ColorDialog1->Color = static_cast<TColor>(
      std::lround(StrToFloatDef(Trim(LineStylesNumGridTrans->Cells(0, row)), 0)));
  // Cancel leaves both the table and the sample as they were.
  if (!ColorDialog1->Execute()) return;
  // Colours are stored as plain decimal numbers, the form in which they are read back above.
  SetTransCell(0, std::to_string(static_cast<int64_t>(ColorDialog1->Color)));
  ColorButtonTrans->Font()->SetColor(ColorDialog1->Color);
  SymbolTrans->Font()->SetColor(ColorDialog1->Color);
}

void TMapGraphSetsForm::SymbolTransChange() {
  // Only typing by the user may change the table. Without this test, loading a row into the
  // editors would write the text straight back.
  if (!SymbolTrans->Focused()) return;
  const std::string s = SymbolTrans->Text();
  // A marker is a single character: typing "ab" stores "a", and clearing the field stores an empty
  // symbol.
  SetTransCell(3, s.empty() ? "" : s.substr(0, 1));
}

// ---- the frame ------------------------------------------------------------------------------

TMapGraphFrame::TMapGraphFrame(TComponent* AOwner) : TGraphFrame(AOwner) {
  SetName("MapGraphFrame");
  SetHelpContext(MapGraphHelpContext);
  // Repainting is held off while the properties are set, then allowed again before the hooks are
  // attached.
  Graph->SetNoInvalidate(true);
  Graph->SetFrame(true);
  Graph->SetShowHint(true);
  // These two names appear when steady-state and transient points are drawn together;
  // GraphBeforePaint decides that for each paint.
  Graph->SetLeg(1, "Steady State");
  Graph->SetLeg(2, "Transient");
  Graph->SetLegFrame(true);
  Graph->SetLinenames(1, "");
  Graph->SetNoInvalidate(false);
  Graph->BeforePaint = [this](TObject* S) { GraphBeforePaint(S); };
  Graph->BeforeGraph = [this](TObject* S, int32_t i) { MapGraphBeforeGraph(S, i); };
  Graph->AfterGraph = [this](TObject* S, int32_t i) { MapGraphAfterGraph(S, i); };
  Graph->AfterPaint = [this](TObject* S, TCanvas* C) { GraphAfterPaint(S, C); };
  Graph->OnMouseMove = [this](TObject*, TShiftState, int32_t X, int32_t Y) {
    GraphMouseMove(X, Y);
  };
  Graph->OnDrawSymbol = [this](TObject* S, TDataSet* D, std::string& Sym) {
    GraphDrawSymbol(S, D, Sym);
  };

  // The marker lies over the plot control (made after it, so painted over it).
  DesignpointShape = new TShape(this);
  DesignpointShape->SetName("DesignpointShape");
  // Left and Top of the marker are used as pixels of the plot control, both when it is positioned
  // and when it is dropped on itself. This holds as long as the plot control lies at the origin of
  // this panel.
  DesignpointShape->SetParent(GraphScreenCoordinateHelperPanel);
  DesignpointShape->SetBounds(0, 0, MarkerSize, MarkerSize);
  DesignpointShape->Brush()->SetColor(clYellow);
  DesignpointShape->Pen()->SetWidth(2);
  DesignpointShape->SetShowHint(true);
  // The marker stays hidden until PositionDesignPointShape has a place for it.
  DesignpointShape->SetVisible(false);
  zol::DragEvents(DesignpointShape).DragMode = dmAutomatic;

  // SetDesignPointInfo writes to panels 0 and 1, so exactly these two must exist, in this order.
  StatusBar1->SimplePanel = false;
  StatusBar1->ClearPanels();
  StatusBar1->AddPanel()->Width = 500;
  StatusBar1->AddPanel();

  MapTBSubmenuItem = new TMenuItem(this);
  MapTBSubmenuItem->SetName("MapTBSubmenuItem");
  MapTBSubmenuItem->SetCaption("Map");
  // Opening the menu brings its items up to the model's state.
  MapTBSubmenuItem->OnClick = [this](TObject*) { MapTBSubmenuItemPopup(); };
  // The menu item is tied to its action, so the rest of the code sets caption, check mark,
  // visibility and enabling on the action alone.
  auto item = [this](TMenuItem* Parent, TAction* A) {
    auto* m = new TMenuItem(this);
    m->SetName(A->Name() + "Item");
    m->SetAction(A);
    Parent->Add(m);
    return m;
  };
  StdMap = MakeAction("StdMap", "Standard map", true);
  // These three captions are starting values; SetPlotCaptions puts in the names of the quantities
  // of the map at hand.
  P1plot = MakeAction("P1plot", "Wc", true);
  P2plot = MakeAction("P2plot", "Eta", false);
  P3plot = MakeAction("P3plot", "PR", false);
  // A shared group makes the three exclude one another, since one quantity at a time goes on the Y
  // axis.
  for (TAction* a : {P1plot, P2plot, P3plot})
    a->GroupIndex = 1;
  SwapXY = MakeAction("SwapXY", "Swap Xin Yin", false);
  DrawBetalines = MakeAction("DrawBetalines", "Beta-lines", false);
  DrawBetaValues = MakeAction("DrawBetaValues", "Beta values", false);
  DrawCurveValues = MakeAction("DrawCurveValues", "Curve values", true);
  DrawEffyCurves = MakeAction("DrawEffyCurves", "Efficiency curves", true);
  DrawLimits = MakeAction("DrawLimits", "Draw Limits", true);
  DrawOutsideLimits = MakeAction("DrawOutsideLimits", "Draw Outside Limits", false);
  ScaleToModel = MakeAction("ScaleToModel", "Scale to model design point", false);
  DrawStStpoints = MakeAction("DrawStStpoints", "Draw St.St. Points", false);
  DrawTransient = MakeAction("DrawTransient", "Draw Transient", false);

  item(MapTBSubmenuItem, StdMap);
  Yparameter = new TMenuItem(this);
  Yparameter->SetName("Yparameter");
  Yparameter->SetCaption("Y parameter");
  MapTBSubmenuItem->Add(Yparameter);
  for (TAction* a : {P1plot, P2plot, P3plot})
    item(Yparameter, a);
  for (TAction* a : {SwapXY, DrawBetalines, DrawBetaValues, DrawCurveValues, DrawEffyCurves,
                     DrawLimits, DrawOutsideLimits})
    item(MapTBSubmenuItem, a);
  auto* sep = new TMenuItem(this);
  sep->SetName("MapSeparatorItem");
  sep->SetCaption("-");
  MapTBSubmenuItem->Add(sep);
  for (TAction* a : {ScaleToModel, DrawStStpoints, DrawTransient})
    item(MapTBSubmenuItem, a);

  StdMap->OnExecute = [this](TObject*) { StdMapExecute(); };
  // The action is captured by value, because the loop variable is gone by the time the handler
  // runs.
  for (TAction* a : {P1plot, P2plot, P3plot})
    a->OnExecute = [this, a](TObject*) { PplotExecute(a); };
  // These options need no work of their own: the map asks for them through Option while it draws,
  // so a repaint is enough.
  for (TAction* a : {SwapXY, DrawBetalines, DrawBetaValues, DrawCurveValues, DrawEffyCurves,
                     DrawLimits, DrawOutsideLimits})
    a->OnExecute = [this](TObject*) { RepaintExecute(); };
  ScaleToModel->OnExecute = [this](TObject*) { ScaleToModelExecute(); };
  DrawStStpoints->OnExecute = [this](TObject*) { DrawPointsExecute(); };
  DrawTransient->OnExecute = [this](TObject*) { DrawPointsExecute(); };
  Yparameter->OnClick = [this](TObject*) { Yparameter1Click(); };
  // The map's menu comes first on the toolbar.
  MainTBToolbarMenu->Items()->Insert(0, MapTBSubmenuItem);
}

TMapGraphFrame::~TMapGraphFrame() {
  // The dataset belongs to the model or the caller. It is let go here so that the source does not
  // hold on to it while being destroyed.
  FCaseSource.SetDataSet(nullptr);
}

// With AutoCheck the check mark changes before OnExecute runs, so the handlers below read the new
// state and do not toggle it themselves.
TAction* TMapGraphFrame::MakeAction(const char* Name, const char* Caption, bool Checked) {
  auto* a = new TAction(this);
  a->SetName(Name);
  a->SetCaption(Caption);
  a->Category = "Map";
  a->AutoCheck = true;
  a->SetChecked(Checked);
  a->SetActionList(GraphFrameActionList);
  return a;
}

// Gives nullptr until InitializeGraphFrame has created the dialog.
TMapGraphSetsForm* TMapGraphFrame::SetsForm() const {
  return dynamic_cast<TMapGraphSetsForm*>(GraphSetsForm);
}

TModelform* TMapGraphFrame::Model() const {
  // The map's own window goes first. If that window is set but is no model window the result is
  // nullptr; the frame's own window is not tried then.
  if (TheMap && TheMap->OwningModelForm) return dynamic_cast<TModelform*>(TheMap->OwningModelForm);
  return dynamic_cast<TModelform*>(OwningModelForm);
}

void TMapGraphFrame::InitializeGraphFrame(TForm*) {
  // The frame gets the map version of the dialog, with the transient tab, and owns it.
  GraphSetsForm = NewComponent<TMapGraphSetsForm>(this);
  MetaFileFilterIndex = 1;
  BMPFileFilterIndex = 1;
  Graph->SetTitle5(AppTitleVersion);
  TGraphSetsForm* d = GraphSetsForm;
  // A map has no second curve axis, so the Y2 fields serve as the contour levels: lowest, highest
  // and step.
  if (auto* g = dynamic_cast<TGroupBox*>(d->FindComponent("Y2GroupBox"))) g->SetCaption("Contours");
  // From 0.6 to 0.95 in steps of 0.05 gives eight levels. The accessors Y2min, Y2max, Y2maj and
  // Y2dec fall back on the same numbers when there is no dialog.
  d->Y[1].min->SetValue(0.6);
  d->Y[1].max->SetValue(0.95);
  d->Y[1].maj->SetValue(0.05);
  // Levels of that step are labelled with two decimals.
  d->Y[1].dec->SetValue(2);
  // Contour levels have neither minor ticks nor an exponent, and a map has no third or fourth
  // axis, so those fields are hidden.
  d->Y[1].minmaj->SetVisible(false);
  d->Y[1].exp->SetVisible(false);
  for (const char* g : {"Y3GroupBox", "Y4GroupBox"})
    if (auto* c = dynamic_cast<TControl*>(d->FindComponent(g))) c->SetVisible(false);
}

void TMapGraphFrame::FrameActivate(bool DoRefreshGraph) {
  // The base is told not to refresh yet: title, menu and drag mode have to match the map before
  // anything is drawn.
  TGraphFrame::FrameActivate(false);
  if (TheMap) {
    std::string title = TheMap->Description;
    // Without a description the file name serves as title. An embedded map has no file to name, so
    // its title stays blank and the caption shows the name alone.
    if (Trim(title).empty() && !TheMap->Embedded) title = ExtractFileName(TheMap->MapFilename);
    Graph->SetTitle1(title);
    std::string caption = TheMap->NameStr;
    if (!Trim(title).empty()) caption += ":   " + title;
    if (TheMap->Embedded) caption += " (local embedded)";
    SetCaption(caption);
    if (auto* f = dynamic_cast<TForm*>(Owner())) f->SetCaption(caption);
    TModelform* m = Model();
    // No model window counts as cmNone. The comparisons rely on the order of the enum: modes
    // before cmDesign cannot scale the map to a design point.
    const TCalcMode mode = m ? m->CalcMode : cmNone;
    if (mode < cmDesign) ScaleToModel->SetChecked(false);
    ScaleToModel->SetEnabled(mode >= cmDesign);
    if (!ScaleToModel->Enabled()) ScaleToModel->SetChecked(false);
    SetOperatingPointMenuLocks();
    switch (TheMap->Maptype) {
    case mtXY:
      SetStandardXYMenu();
      break;
    case mtCompressor:
      SetTurboMapMenu();
      DrawLimits->SetVisible(true);
      DrawOutsideLimits->SetVisible(true);
      break;
    case mtTurbine:
    case mtPropeller:
      SetTurboMapMenu();
      break;
    case mtCombustor:
    case mtSpillCoeffs:
    case mtAftBodyCoeffs:
    case mtMaxRHEff:
    case mtGen2in1out:
      SetStandard2in1outmapMenu();
      break;
    case mtInlet:
    case mtCorrInlet:
    case mtHX:
      // The helper leaves the contour view switched off, so for these types it has to be checked
      // after the call and not before.
      SetStandard2in1outmapMenu();
      StdMap->SetChecked(true);
      break;
    case mtGen2in2out:
      SetStandard2in2outmapMenu();
      break;
    case mtNone:
      break;
    }
  }
  // Comes after the menu setup, because whether the marker can be dragged follows from the StdMap
  // check made there.
  SetDesignPointDragMode();
  if (DoRefreshGraph && GraphSetsForm && GraphSetsForm->Autorefresh->Checked()) RefreshGraph();
}

// ---- the view -----------------------------------------------------------------------------------

bool TMapGraphFrame::Option(TMapGraphOption o) const {
  // The map learns its view settings here and so needs to know nothing about menu actions. A value
  // that matches no case reads as off.
  switch (o) {
  case mgoStdMap:
    return StdMap->Checked();
  case mgoSwapXY:
    return SwapXY->Checked();
  case mgoP1plot:
    return P1plot->Checked();
  case mgoP2plot:
    return P2plot->Checked();
  case mgoP3plot:
    return P3plot->Checked();
  case mgoDrawCurveValues:
    return DrawCurveValues->Checked();
  case mgoDrawOutsideLimits:
    return DrawOutsideLimits->Checked();
  case mgoDrawEffyCurves:
    return DrawEffyCurves->Checked();
  case mgoDrawBetalines:
    return DrawBetalines->Checked();
  case mgoDrawBetaValues:
    return DrawBetaValues->Checked();
  case mgoDrawLimits:
    return DrawLimits->Checked();
  case mgoScaleToModel:
    return ScaleToModel->Checked();
  }
  return false;
}

void TMapGraphFrame::SetPlotCaptions(const std::string& A, const std::string& B,
                                     const std::string& C) {
  P1plot->SetCaption(A);
  P2plot->SetCaption(B);
  P3plot->SetCaption(C);
}

bool TMapGraphFrame::MarkerVisible() const {
  return DesignpointShape->Visible();
}

void TMapGraphFrame::PositionDesignPointShape(double Xdespoint, double Ydespoint) {
  // The marker is centred on the pixel of the design point: for x = 100 and a width of 9 its left
  // edge is 100 - 4 = 96.
  const int32_t x = Graph->FpixX(Xdespoint), y = Graph->FpixY(Ydespoint);
  DesignpointShape->SetBounds(x - DesignpointShape->Width() / 2, y - DesignpointShape->Height() / 2,
                              DesignpointShape->Width(), DesignpointShape->Height());
  // Showing waits until this point, when the position is known; ShowDesignPointShape just records
  // the wish.
  DesignpointShape->SetVisible(FMarkerShown);
  // A scaled map also gets a grey square painted on the canvas itself, which, unlike the marker
  // control, is part of the drawing.
  if (FMarkerShown && ScaleToModel->Checked() && Graph->TheCanvas) {
    TCanvas* c = Graph->TheCanvas;
    // DefaultStyle clears the brush, so the solid grey fill has to be set after it; the second
    // call below puts the style back for whatever is drawn next.
    DefaultStyle();
    c->Pen()->SetWidth(2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(RGB(128, 128, 128));
    // Dots per inch / 25.4 is pixels per millimetre, and / 1.5 makes it two thirds of a
    // millimetre, so the size on paper matches the screen. At 96 dpi that is 2.52, rounded to 3;
    // at 600 dpi it is 16.
    const int32_t h = static_cast<int32_t>(std::lround(c->PixelsPerInch() / 25.4 / 1.5));
    // Rectangle leaves out its right and bottom edge, so the + 1 keeps the square symmetrical: h =
    // 3 covers 7 pixels.
    c->Rectangle(x - h, y - h, x + h + 1, y + h + 1);
    DefaultStyle();
  }
  SetDesignPointInfo();
}

std::string TMapGraphFrame::MassFlowUnitLabel() const {
  if (!TheMap) return "";
  // A map whose owner is no model component has no unit system, so its label stays empty.
  auto* comp = dynamic_cast<TZOLmodelcompform*>(TheMap->CompForm);
  if (!comp) return "";
  return ParTypeUnits[ptMassflow][comp->CompUnitSystem()];
}

// Brings pen, text and brush back to a known state; the clear brush keeps text and outlines from
// covering what lies beneath. Like the other styles it does nothing when there is no canvas to
// draw on.
void TMapGraphFrame::DefaultStyle() {
  if (!Graph->TheCanvas) return;
  Graph->Line_Style(0.2, psSolid);
  Graph->TheCanvas->Pen()->SetColor(clBlack);
  Graph->TheCanvas->Font()->SetColor(clBlack);
  Graph->TheCanvas->Brush()->SetStyle(bsClear);
}

// Sets the pen alone. Text colour and brush stay as the previous style left them.
void TMapGraphFrame::InSideStyle() {
  if (!Graph->TheCanvas) return;
  Graph->Line_Style(0.2, psSolid);
  Graph->TheCanvas->Pen()->SetColor(clBlack);
}

void TMapGraphFrame::OutSideStyle() {
  if (!Graph->TheCanvas) return;
  // Dotted on paper; on screen the colour alone tells the lines apart.
  if (Graph->Printing()) Graph->Line_Style(0.2, psDot);
  Graph->TheCanvas->Pen()->SetColor(clRed);
}

void TMapGraphFrame::LimitStyle() {
  if (!Graph->TheCanvas) return;
  Graph->Line_Style(0.2, psSolid);
  Graph->TheCanvas->Pen()->SetColor(clRed);
  Graph->TheCanvas->Font()->SetColor(clBlack);
}

// Colours the text as well, so that values written at a contour match its line. The text stays
// blue until DefaultStyle or LimitStyle sets it back.
void TMapGraphFrame::ContourStyle() {
  if (!Graph->TheCanvas) return;
  Graph->Line_Style(0.2, psSolid);
  Graph->TheCanvas->Pen()->SetColor(clBlue);
  Graph->TheCanvas->Font()->SetColor(clBlue);
}

bool TMapGraphFrame::Xautosc() const {
  return GraphSetsForm && GraphSetsForm->X.autosc->Checked();
}
bool TMapGraphFrame::Y1autosc() const {
  return GraphSetsForm && GraphSetsForm->Y[0].autosc->Checked();
}
bool TMapGraphFrame::Y2autosc() const {
  return GraphSetsForm && GraphSetsForm->Y[1].autosc->Checked();
}
double TMapGraphFrame::Y2min() const {
  return GraphSetsForm ? static_cast<double>(GraphSetsForm->Y[1].min->Value()) : 0.6;
}
double TMapGraphFrame::Y2max() const {
  return GraphSetsForm ? static_cast<double>(GraphSetsForm->Y[1].max->Value()) : 0.95;
}
double TMapGraphFrame::Y2maj() const {
  return GraphSetsForm ? static_cast<double>(GraphSetsForm->Y[1].maj->Value()) : 0.05;
}
int32_t TMapGraphFrame::Y2dec() const {
  // The field holds a floating-point number, so it is rounded to a whole count of decimals: 1.6
  // becomes 2.
  return GraphSetsForm ? static_cast<int32_t>(
                             std::lround(static_cast<double>(GraphSetsForm->Y[1].dec->Value())))
                       : 2;
}

// The dialog is the one place where the levels are kept; Y2min, Y2max and Y2maj read them back
// from there. Nothing is repainted here.
void TMapGraphFrame::SetContourLevels(double Min, double Max, double Maj) {
  if (!GraphSetsForm) return;
  GraphSetsForm->Y[1].min->SetValue(Min);
  GraphSetsForm->Y[1].max->SetValue(Max);
  GraphSetsForm->Y[1].maj->SetValue(Maj);
}

void TMapGraphFrame::SetXlabel(const std::string& S) {
  Graph->SetXlabel(S);
}
void TMapGraphFrame::SetYlabel(const std::string& S) {
  Graph->SetYlabel(S);
}
void TMapGraphFrame::AutoXorYAxis(bool Yaxis, double DataMin, double DataMax) {
  Graph->AutoXorYAxis(Yaxis ? atYaxis : atXaxis, DataMin, DataMax);
}
void TMapGraphFrame::AutoZAxis(double DataMin, double DataMax, double& Min, double& Max,
                               double& MajTic, int32_t& Dec) {
  // The scaling routine also hands back minor ticks and an exponent. Contour levels use neither,
  // so both are dropped here.
  int32_t minp = 2, expon = 0;
  Graph->AutoAxis(DataMin, DataMax, atZaxis, Min, Max, MajTic, minp, expon, Dec);
}
double TMapGraphFrame::Xmin() const {
  return Graph->Xmin();
}
double TMapGraphFrame::Xmax() const {
  return Graph->Xmax();
}
double TMapGraphFrame::Ymin() const {
  return Graph->Ymin();
}
double TMapGraphFrame::Ymax() const {
  return Graph->Ymax();
}
void TMapGraphFrame::User_move_to(double Xu, double Yu) {
  Graph->User_move_to(Xu, Yu);
}
void TMapGraphFrame::User_line_to(double Xu, double Yu) {
  Graph->User_line_to(Xu, Yu);
}
void TMapGraphFrame::Draw_Text_u(double Xu, double Yu, double Hor, double Ver,
                                 const std::string& S) {
  // Text can be asked for when no paint is going on; without a canvas the call is skipped.
  if (Graph->TheCanvas) Graph->Draw_Text_u(Xu, Yu, Hor, Ver, S);
}
bool TMapGraphFrame::TextFree(double Xu, double Yu, double Hor, double Ver, const std::string& S) {
  return Graph->TextFree_u(Xu, Yu, Hor, Ver, S);
}
int32_t TMapGraphFrame::FpixX(double Xuser) {
  return Graph->FpixX(Xuser);
}
int32_t TMapGraphFrame::FpixY(double Yuser) {
  return Graph->FpixY(Yuser);
}
double TMapGraphFrame::FUX(int32_t Xpix) {
  return Graph->FUX(Xpix);
}
double TMapGraphFrame::FUY(int32_t Ypix) {
  return Graph->FUY(Ypix);
}
double TMapGraphFrame::Xpixperxu() {
  return Graph->Xpixperxu();
}
double TMapGraphFrame::Ypixperyu() {
  return Graph->Ypixperyu();
}
void TMapGraphFrame::SetCurveClipping(bool Val) {
  if (Graph->TheCanvas) Graph->SetCurveClipping(Val);
}
TCanvas* TMapGraphFrame::Canvas() {
  return Graph->TheCanvas;
}

// ---- marker, status and menus -----------------------------------------------------------------

void TMapGraphFrame::SetDesignPointInfo() {
  if (!TheMap) return;
  // The marker's hint and the status bar share this text, so both follow the design point during a
  // drag.
  const std::string hint = TheMap->DesignPointInfo(*this);
  DesignpointShape->SetHint(hint);
  const std::string text = hint + " " + TheMap->ExtraStatusString(*this);
  TStatusPanel* p1 = StatusBar1->Panels(0);
  p1->Text = text;
  // A temporary canvas with the status bar's font measures the text. The panel is made that wide
  // plus one "W", so the text does not touch the next panel.
  TCanvas measure;
  measure.SetFont(StatusBar1->Font());
  p1->Width = measure.TextWidth(text) + measure.TextWidth("W");
  // Scale factors mean something only for a scaled map, so the second panel is emptied otherwise.
  StatusBar1->Panels(1)->Text = ScaleToModel->Checked() ? " " + TheMap->SFinfoString() : "";
  StatusBar1->Invalidate();
}

// Binds or releases the four drag handlers. This is one condition for moving the design point;
// DragAccepted also wants the standard view and the marker as source.
void TMapGraphFrame::EnableDisableDesignPointShapeMove(bool DoEnable) {
  FDragBound = DoEnable;
  // The marker can be let go over the plot control or over itself: both
  // give the same pixel of the plot control.
  TDragEvents& graph = zol::DragEvents(Graph);
  TDragEvents& marker = zol::DragEvents(DesignpointShape);
  if (DoEnable) {
    graph.OnDragOver = [this](TObject*, TObject* Source, int32_t X, int32_t Y, TDragState,
                              bool& Accept) { GraphDragOver(Source, X, Y, Accept); };
    graph.OnDragDrop = [this](TObject*, TObject* Source, int32_t X, int32_t Y) {
      GraphDragDrop(Source, X, Y);
    };
    marker.OnDragOver = [this](TObject*, TObject* Source, int32_t X, int32_t Y, TDragState,
                               bool& Accept) { DesignpointShapeDragOver(Source, X, Y, Accept); };
    marker.OnDragDrop = [this](TObject*, TObject* Source, int32_t X, int32_t Y) {
      DesignpointShapeDragDrop(Source, X, Y);
    };
  } else {
    // Without handlers neither control reacts to the marker, even if its drag mode still lets a
    // drag begin.
    graph.OnDragOver = nullptr;
    graph.OnDragDrop = nullptr;
    marker.OnDragOver = nullptr;
    marker.OnDragDrop = nullptr;
  }
  // SetDesignPointDragMode sets the same property, so whichever of the two ran last decides
  // whether hints show.
  Graph->SetShowHint(DoEnable);
}

// Hiding works at once, but showing takes effect when the marker is next positioned; a map without
// a known position would otherwise show it in the wrong place.
void TMapGraphFrame::ShowDesignPointShape(bool DoShow) {
  FMarkerShown = DoShow;
  if (!DoShow) DesignpointShape->SetVisible(false);
}

void TMapGraphFrame::SetOperatingPointMenuLocks() {
  // Operating points are plotted from one fixed pair of fields per map type, which fits the
  // standard axes alone. While they are drawn the standard view is therefore forced, and the items
  // that would change the axes are locked.
  const bool points = DrawStStpoints->Checked() || DrawTransient->Checked();
  if (points) {
    StdMap->SetChecked(true);
    SwapXY->SetChecked(false);
  }
  StdMap->SetEnabled(!points);
  Yparameter->SetEnabled(!points);
  SwapXY->SetEnabled(!points);
}

void TMapGraphFrame::SetDesignPointDragMode() {
  FMarkerDraggable = StdMap->Checked();
  // In manual mode the mouse no longer starts a drag by itself. A drag has meaning just in the
  // standard view.
  zol::DragEvents(DesignpointShape).DragMode = FMarkerDraggable ? dmAutomatic : dmManual;
  Graph->SetShowHint(FMarkerDraggable);
}

void TMapGraphFrame::SetTurboMapMenu() {
  StdMap->SetVisible(true);
  StdMap->SetChecked(true);
  DrawCurveValues->SetVisible(true);
  DrawCurveValues->SetChecked(true);
  Yparameter->SetEnabled(!StdMap->Checked());
  for (TAction* a : {P1plot, P2plot, P3plot})
    a->SetVisible(true);
  // Which items are enabled depends on the view, so this comes after StdMap has been checked
  // above.
  ReSetTurboMapMenu();
}

// Beta lines, limits and efficiency curves belong to the standard view; swapping the axes and
// choosing the Y quantity belong to the other one. This is run again when the view changes and
// when the menu opens.
void TMapGraphFrame::ReSetTurboMapMenu() {
  const bool std = StdMap->Checked();
  SwapXY->SetEnabled(!std);
  Yparameter->SetEnabled(!std);
  for (TAction* a : {DrawBetalines, DrawBetaValues, DrawLimits, DrawOutsideLimits, DrawEffyCurves})
    a->SetEnabled(std);
}

// An XY map has a single way of being drawn, so the view items are hidden. Scaling and operating
// points stay available.
void TMapGraphFrame::SetStandardXYMenu() {
  for (TAction* a : {SwapXY, DrawCurveValues, DrawEffyCurves, StdMap, DrawBetalines, DrawBetaValues,
                     DrawLimits, DrawOutsideLimits, P1plot, P2plot, P3plot})
    a->SetVisible(false);
  Yparameter->SetVisible(false);
}

void TMapGraphFrame::SetStandard2in1outmapMenu() {
  for (TAction* a : {DrawCurveValues, SwapXY, StdMap})
    a->SetVisible(true);
  // For these maps StdMap switches between curves and contours, so the item gets a caption to
  // match and starts switched off.
  StdMap->SetCaption("C&ontour map");
  StdMap->SetChecked(false);
  for (TAction* a : {DrawEffyCurves, DrawBetalines, DrawBetaValues, DrawLimits, DrawOutsideLimits,
                     P1plot, P2plot, P3plot})
    a->SetVisible(false);
  Yparameter->SetVisible(false);
}

void TMapGraphFrame::SetStandard2in2outmapMenu() {
  DrawCurveValues->SetVisible(true);
  StdMap->SetVisible(true);
  StdMap->SetChecked(true);
  SwapXY->SetVisible(true);
  SwapXY->SetChecked(false);
  Yparameter->SetVisible(true);
  Yparameter->SetEnabled(true);
  for (TAction* a : {P1plot, P2plot, P3plot})
    a->SetVisible(true);
  DrawCurveValues->SetChecked(true);
  for (TAction* a : {DrawBetalines, DrawBetaValues, DrawLimits, DrawOutsideLimits, DrawEffyCurves})
    a->SetVisible(false);
  // Runs last because it derives the swap and Y choices from the StdMap check, replacing the
  // preset made above.
  ReSetStandard2in2outmapMenu();
}

void TMapGraphFrame::ReSetStandard2in2outmapMenu() {
  const bool std = StdMap->Checked();
  SwapXY->SetEnabled(!std);
  // The swap follows the view here and is not a free choice: off in the standard view, on in the
  // other.
  SwapXY->SetChecked(!std);
  Yparameter->SetEnabled(!std);
  // P3plot goes with the standard view. The check below therefore moves to P3plot there and to
  // P1plot otherwise, so that no disabled item stays chosen.
  P3plot->SetEnabled(std);
  if (std)
    P3plot->SetChecked(true);
  else
    P1plot->SetChecked(true);
}

// ---- handlers ---------------------------------------------------------------------------------

namespace {
// Tells whether a menu change may repaint by itself; without a dialog it does not.
bool AutoRefresh(TGraphSetsForm* d) {
  return d && d->Autorefresh->Checked();
}
} // namespace

void TMapGraphFrame::MapTBSubmenuItemPopup() {
  if (!TheMap) return;
  TModelform* m = Model();
  // The calculation mode may have changed since the window was activated, so the scaling items are
  // worked out afresh each time the menu opens.
  const TCalcMode mode = m ? m->CalcMode : cmNone;
  if (mode < cmDesign) ScaleToModel->SetChecked(false);
  ScaleToModel->SetEnabled(mode >= cmDesign);
  DrawStStpoints->SetEnabled(ScaleToModel->Enabled());
  DrawTransient->SetEnabled(ScaleToModel->Enabled());
  // The points are values of the model, which do not fit the axes of an unscaled map, so they go
  // off together with the scaling.
  if (!ScaleToModel->Checked()) {
    DrawStStpoints->SetChecked(false);
    DrawTransient->SetChecked(false);
  }
  switch (TheMap->Maptype) {
  case mtCompressor:
  case mtTurbine:
  case mtPropeller:
    ReSetTurboMapMenu();
    break;
  case mtGen2in2out:
    ReSetStandard2in2outmapMenu();
    break;
  default:
    break;
  }
}

void TMapGraphFrame::Yparameter1Click() {
  // A third quantity exists for maps with two inputs and two outputs. The cast also gives nullptr
  // when there is no map, and the item is hidden then.
  P3plot->SetVisible(dynamic_cast<TMap2in_2out*>(TheMap) != nullptr);
}

void TMapGraphFrame::StdMapExecute() {
  if (dynamic_cast<TTurbCompMap*>(TheMap) || dynamic_cast<TPropellerMap*>(TheMap))
    ReSetTurboMapMenu();
  else if (dynamic_cast<TMap2in_2out*>(TheMap))
    ReSetStandard2in2outmapMenu();
  if (AutoRefresh(GraphSetsForm)) Graph->Invalidate();
  // The drag mode follows the view even when automatic refresh is off and nothing is repainted.
  SetDesignPointDragMode();
}

void TMapGraphFrame::PplotExecute(TAction* Chosen) {
  // Sets all three, so exactly one is checked afterwards whatever the state was before the click.
  for (TAction* a : {P1plot, P2plot, P3plot})
    a->SetChecked(a == Chosen);
  if (AutoRefresh(GraphSetsForm)) Graph->Invalidate();
}

void TMapGraphFrame::RepaintExecute() {
  if (AutoRefresh(GraphSetsForm)) Graph->Invalidate();
}

void TMapGraphFrame::ScaleToModelExecute() {
  // Switching the scaling off also drops the points. That has to happen before the locks are
  // worked out, or the view items would stay locked.
  if (!ScaleToModel->Checked() && TheMap) {
    DrawStStpoints->SetChecked(false);
    DrawTransient->SetChecked(false);
  }
  SetOperatingPointMenuLocks();
  if (AutoRefresh(GraphSetsForm)) Graph->Invalidate();
}

void TMapGraphFrame::DrawPointsExecute() {
  // Points need a scaled map, so choosing them switches the scaling on, unless the map has its
  // scale reset. The same rule applies when an option is switched off.
  if (TheMap) ScaleToModel->SetChecked(!TheMap->MapScaleReset);
  SetOperatingPointMenuLocks();
  if (AutoRefresh(GraphSetsForm)) Graph->Invalidate();
}

// ---- painting -------------------------------------------------------------------------------

TDataSet* TMapGraphFrame::CaseData() const {
  // Data handed to the frame takes precedence over the case table of the model. The result is
  // nullptr when neither is there.
  if (OperatingPointData) return OperatingPointData;
  TModelform* m = Model();
  return m && m->Dmod ? &m->Dmod->qryCase : nullptr;
}

void TMapGraphFrame::GraphBeforePaint(TObject*) {
  // Changing the legend during a paint would ask for another paint, so that is blocked. The
  // earlier setting is put back at the end, not simply switched off, because the caller may have
  // blocked repaints itself.
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SetLegOption(loNone);
  if (DrawStStpoints->Checked() && DrawTransient->Checked()) {
    try {
      TDataSet* ds = CaseData();
      // A legend is worth its space when both kinds of points are drawn and there are rows to
      // draw. If reading the table throws, the graph goes without one.
      if (ds && ds->Active() && ds->RecordCount() > 0) Graph->SetLegOption(loBelow);
    } catch (const std::exception&) {
      Graph->SetLegOption(loNone);
    }
  }
  Graph->SetNoInvalidate(saved);
}

void TMapGraphFrame::MapGraphBeforeGraph(TObject*, int32_t) {
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  // The map draws its own lines. The data source is attached later, in GraphAfterPaint, and just
  // for the operating curve.
  Graph->SetDataSource(nullptr);
  Graph->SymbolChar = Graph->Symbol(1);
  // The map scales its own axes; the plot control has no data to scale by.
  Graph->SetXautoScale(false);
  Graph->SetYautoScale(false);
  TModelform* m = Model();
  // Checked at each paint, since the model may have changed mode while the window was open. When
  // scaling is no longer possible, the points that depend on it go off too.
  const bool canScale = m && m->CalcMode >= cmDesign && m->NeedODmaps();
  ScaleToModel->SetEnabled(canScale);
  if (!canScale) {
    ScaleToModel->SetChecked(false);
    DrawStStpoints->SetChecked(false);
    DrawTransient->SetChecked(false);
  }
  if (TheMap) {
    if (ScaleToModel->Checked()) {
      // SI applies when the map's owner is no model component and so has no unit system.
      TUnitSystem us = usSI;
      if (auto* comp = dynamic_cast<TZOLmodelcompform*>(TheMap->CompForm))
        us = comp->CompUnitSystem();
      // Entries count from 1 to 5, and index 0 is not used here. Dividing by the unit factor makes
      // the drawn values appear in the component's units: a scale factor of 10 with a unit factor
      // of 2 gives 5. A unit factor of 0 would divide by zero, so the scale factor is then taken
      // as it is.
      for (int32_t i = 1; i <= 5; ++i) {
        const double f = ParTypeFactors[TheMap->MapParTypes[i]][us];
        TheMap->SFmg[i] = f != 0 ? TheMap->SF[i] / f : TheMap->SF[i];
      }
      // Just the case name is shown: an output ID of "Base : Takeoff" gives the title "Scaled to
      // Takeoff".
      Graph->SetTitle2("Scaled to " +
                       AfterLastColonOrBackslash(m ? m->CaseTables.CaseIDforOutput() : ""));
    } else {
      // Factors of 1 leave the map in its own values.
      for (int32_t i = 1; i <= 5; ++i)
        TheMap->SFmg[i] = 1;
      Graph->SetTitle2("Unscaled");
    }
    // Comes after the factors are filled in, so the map can set its axes for the scaling of this
    // paint and not of the last one.
    TheMap->SetGraphAxisProperties(*this);
  }
  // The dialog takes over the axes just set, so that it shows what is drawn.
  GetGraphSettings_from_Graph();
  Graph->SetNoInvalidate(saved);
}

void TMapGraphFrame::MapGraphAfterGraph(TObject*, int32_t) {
  DefaultStyle();
  // Keeps the map's lines inside the axes; the map can switch this off and on through
  // SetCurveClipping.
  Graph->SetCurveClipping(true);
  if (TheMap) TheMap->DrawMap(*this);
}

void TMapGraphFrame::GraphAfterPaint(TObject*, TCanvas*) {
  // The curve goes on top of the finished map, and only when one of the two point options is
  // checked.
  if (!TheMap || !(DrawStStpoints->Checked() || DrawTransient->Checked())) return;
  // Positions in the map's field names of the quantities on the X and Y axis.
  int32_t xp = 0, yp = 0;
  switch (TheMap->Maptype) {
  case mtXY:
  case mtCombustor:
  case mtInlet:
  case mtHX:
  case mtGen2in2out:
    xp = 1, yp = 2;
    break;
  case mtCompressor:
  case mtPropeller:
    // A turbine map uses the same two quantities as a compressor map with the axes exchanged,
    // hence 3 and 5 here and 5 and 3 below. Types that are not listed have no operating curve.
    xp = 3, yp = 5;
    break;
  case mtTurbine:
    xp = 5, yp = 3;
    break;
  default:
    return;
  }
  TDataSet* ds = CaseData();
  if (!ds) return;
  // However the drawing ends (a failing read of the table throws), the
  // graph repaints again and leaves the table, and the table's controls
  // come back.
  struct TRestore {
    TDBXYGraph* G;
    bool Saved;
    TDataSet* Disabled = nullptr;
    ~TRestore() {
      G->SetDataSource(nullptr);
      G->SetNoInvalidate(Saved);
      // Set only after DisableControls has been called, so each disabling is matched by exactly
      // one enabling.
      if (Disabled) Disabled->EnableControls();
    }
  } restore{Graph, Graph->NoInvalidate()};
  Graph->SetNoInvalidate(true);
  Graph->SetCanvasPen(1);
  try {
    // A closed query is opened on demand. A failure is swallowed here, and the test below then
    // ends the method without a curve, leaving the map itself on screen.
    if (auto* q = dynamic_cast<TDBQuery*>(ds); q && !q->Active()) q->Open();
  } catch (const std::exception&) {
  }
  if (ds->Active() && ds->RecordCount() >= 1) {
    // Drawing walks through the rows; without this, grids and fields tied to the same table would
    // scroll along.
    ds->DisableControls();
    restore.Disabled = ds;
    const std::string xname = TheMap->Fldnames[xp], yname = TheMap->Fldnames[yp];
    std::string missing;
    // One name is reported, the X field first. Both fields must exist before the curve is drawn.
    if (!ds->FindField(xname))
      missing = xname;
    else if (!ds->FindField(yname))
      missing = yname;
    if (!missing.empty()) {
      MessageDlg("Field \"" + missing + "\" for curve in map not found in table!" + "\r" +
                     "Check \"Map operating curve par.s\" Component Output and recalculate table.",
                 mtError, {mbOK, mbHelp}, 81203);
      Graph->SetDataSource(nullptr);
    } else {
      Graph->SetLinenames(1, xname + " " + yname);
      // The source is filled before it is given to the graph, and the guard above detaches the
      // graph again after the curve.
      FCaseSource.SetDataSet(ds);
      Graph->SetDataSource(&FCaseSource);
      Graph->DrawCurveWithFields(xname, yname, "", "");
    }
  }
}

void TMapGraphFrame::GraphDrawSymbol(TObject*, TDataSet* ADataSet, std::string& SymbolString) {
  // A "#" stands for a label taken from the data: the row's "Point" field or, failing that, its
  // "Time". Other symbols pass through unchanged, as does "#" when the table has neither field.
  if (SymbolString != "#" || !ADataSet) return;
  TField* f = ADataSet->FindField("Point");
  if (!f) f = ADataSet->FindField("Time");
  if (!f) return;
  TModelform* m = Model();
  SymbolString = FormatParValue(ptTime, m ? m->ModelUnitSystem() : usSI, "", true, f->AsFloat());
}

void TMapGraphFrame::GraphMouseMove(int32_t X, int32_t Y) {
  // The marker of a design point far outside the plotted range lies far
  // off the window: the squares of its distance need more than int.
  const double dx = static_cast<double>(X) - DesignpointShape->Left(),
               dy = static_cast<double>(Y) - DesignpointShape->Top();
  // The drag hint appears within ten marker widths of its top left corner, 90 pixels for a width
  // of 9. At 50 across and 60 down the sum is 6100, below 8100, so it shows; at 70 and 60 it is
  // 8500 and the zoom hint shows.
  const double r = 10.0 * DesignpointShape->Width();
  if (dx * dx + dy * dy < r * r && DesignpointShape->Visible())
    Graph->SetHint(DragHint);
  else
    Graph->SetHint(ZoomHint);
}

// ---- dragging the marker ----------------------------------------------------------------------

bool TMapGraphFrame::DragAccepted(TObject* Source) const {
  // The Source test turns away drags from other controls. The view is asked for directly as well,
  // since StdMap can change without the drag mode being renewed.
  return FDragBound && FMarkerDraggable && Source == DesignpointShape && StdMap->Checked();
}

void TMapGraphFrame::DragTo(int32_t X, int32_t Y, bool Drop) {
  if (!TheMap || !TheMap->MapLoaded) return;
  if (!TheMap->ResetDesignPointFromScreen(*this, X, Y)) return;
  // While the marker moves just the texts are renewed, which keeps dragging quick; the map is
  // redrawn once, at the drop.
  if (Drop)
    RefreshGraph();
  else
    SetDesignPointInfo();
}

void TMapGraphFrame::GraphDragOver(TObject* Source, int32_t X, int32_t Y, bool& Accept) {
  Accept = DragAccepted(Source);
  // The design point is already moved while the marker hovers, not first at the drop, so hint and
  // status bar show live values.
  if (Accept) DragTo(X, Y, false);
}

void TMapGraphFrame::GraphDragDrop(TObject* Source, int32_t X, int32_t Y) {
  if (DragAccepted(Source)) DragTo(X, Y, true);
}

void TMapGraphFrame::DesignpointShapeDragOver(TObject* Source, int32_t X, int32_t Y, bool& Accept) {
  // X and Y count from the marker's corner; adding its position gives the pixel of the plot
  // control. With the marker at 96, an X of 4 becomes 100.
  GraphDragOver(Source, X + DesignpointShape->Left(), Y + DesignpointShape->Top(), Accept);
}

void TMapGraphFrame::DesignpointShapeDragDrop(TObject* Source, int32_t X, int32_t Y) {
  GraphDragDrop(Source, X + DesignpointShape->Left(), Y + DesignpointShape->Top());
}

// ---- the window ---------------------------------------------------------------------------------

TMapGraphForm::TMapGraphForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("MapGraphForm");
  SetCaption("Map Graph");
  SetBounds(0, 0, 800, 600);
  MapGraphFrame = new TMapGraphFrame(this);
  MapGraphFrame->SetParent(this);
  MapGraphFrame->SetAlign(alClient);
  // The settings dialog is made in FormCreate, before the first FormShow, which reads it through
  // FrameActivate.
  OnCreate = [this](TObject* S) { FormCreate(S); };
  OnShow = [this](TObject* S) { FormShow(S); };
}

void TMapGraphForm::FormCreate(TObject*) {
  MapGraphFrame->InitializeGraphFrame(nullptr);
}

void TMapGraphForm::FormShow(TObject*) {
  MapGraphFrame->FrameActivate(true);
}

void TMapGraphForm::ShowMapModal(TMap* Map) {
  // Set before ShowModal, because FormShow reads the map for title and menu. The pointer is
  // neither owned nor cleared afterwards, so the map must outlive its use by this window.
  MapGraphFrame->TheMap = Map;
  // A map without an owner leaves the model window given earlier in place.
  if (Map && Map->OwningModelForm)
    MapGraphFrame->OwningModelForm = dynamic_cast<TForm*>(Map->OwningModelForm);
  ShowModal();
}

void TMapGraphForm::EnableDisableDesignPointShapeMove(bool DoEnable) {
  MapGraphFrame->EnableDisableDesignPointShapeMove(DoEnable);
}

void TMapGraphForm::ShowDesignPointShape(bool DoShow) {
  MapGraphFrame->ShowDesignPointShape(DoShow);
}
