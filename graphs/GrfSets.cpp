/*
 * Builds the settings dialog of a graph and keeps its values consistent. Line styles live as text
 * in a hidden grid, LineStylesNumGrid; the visible draw grid and the controls beside it only show
 * and edit the selected row of it. Stored settings are looked up from the focused tree node
 * upwards through the owning frame and its model window, either of which may be absent. The frame
 * reads the fields directly, so nothing reaches the plot until it copies them. On OK, axes with
 * fixed limits are checked before the dialog may close.
 */
#include "graphs/GrfSets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphs/GraphFrameUnit.h"
#include "platform/SysUtils.h"
#include "source/model/ModelForm.h"
#include "source/model/ProjectDoc.h"
#include "source/model/ProjectOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/OptionForms.h"
#include "source/output/zolodmod.h"
#include "vcl/ControlHelpers.h"

ZOL_REGISTER_CLASS(TGraphSetsForm, TZOLFieldForm)

namespace {

// Stays below the largest double, about 1.8e308, because the frame casts the field values to
// double.
constexpr Extended RangeLimit = 1.7e300L;
// A tick step must be above 0: a step of 0 would never reach the axis' end.
constexpr Extended SmallestStep = 1e-300L;

// Colours have blue in the high byte and red in the low one: 16711680 is 0xFF0000, blue, and 255
// is 0x0000FF, red.
struct TDefaultLineStyle {
  TColor Color;
  TPenStyle Style;
};
// Blue, maroon, green, red, purple, black, olive, teal.
constexpr TDefaultLineStyle DefaultLineStyles[TGraphSetsForm::NumLineStyles] = {
    {16711680, psSolid}, {128, psDash}, {32768, psDashDot}, {255, psDashDotDot},
    {8388736, psDot},    {0, psSolid},  {32896, psDashDot}, {8421376, psDash}};

// Column numbers of LineStylesNumGrid. TGraphFrame::GetLineStyles reads the symbol with a plain 3,
// so moving that column means changing it there too.
enum TLineStyleCol { lscColor = 0, lscWidth = 1, lscStyle = 2, lscSymbol = 3 };

// SetDefaultLineStyles writes the same width as the text "2"; the two have to be changed together.
constexpr int32_t DefaultLineWidth = 2;

// The number in a cell; NaN when it holds none.
double CellNumber(TNumGrid* Grid, int32_t ACol, int32_t ARow) {
  return static_cast<double>(StrToFloatDef(Trim(Grid->Cells(ACol, ARow)), NAN));
}

// The whole number nearest to a cell's number when that lies in Lo..Hi.
bool CellWholeInRange(TNumGrid* Grid, int32_t ACol, int32_t ARow, int32_t Lo, int32_t Hi,
                      int32_t& Value) {
  // Rounding comes before the range test, so 0.4 counts as 0. The test is written as a negation
  // because comparisons with NaN are false: a cell without a number is rejected, and Value keeps
  // what the caller put in it.
  const double v = std::round(CellNumber(Grid, ACol, ARow));
  if (!(v >= Lo && v <= Hi)) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

// The first character of a UTF-8 text.
std::string FirstChar(const std::string& S) {
  if (S.empty()) return "";
  // The lead byte tells the length of the sequence: 0xC3 (as in é) gives 2 bytes, 0xE2 (as in €)
  // gives 3. The min below covers a text that ends in the middle of a sequence.
  size_t n = 1;
  const auto lead = static_cast<unsigned char>(S[0]);
  if (lead >= 0xF0)
    n = 4;
  else if (lead >= 0xE0)
    n = 3;
  else if (lead >= 0xC0)
    n = 2;
  return S.substr(0, std::min(n, S.size()));
}

bool Blank(const std::string& S) {
  return Trim(S).empty();
}

} // namespace

// Creates the pages one by one and hooks the button, radio and grid events at the end. By then the
// initial values are set and the controls those handlers reach on other pages exist.
TGraphSetsForm::TGraphSetsForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("GraphSetsForm");
  SetCaption("Graph options");
  SetHelpContext(25050);
  SetClientWidth(640);
  SetClientHeight(560);

  TOptionFormBuilder b(this);
  PageControl1 = b.Pages("PageControl1");

  // ---- General
  GeneralTab = b.Tab(PageControl1, "GeneralTab", "General");
  b.Label(GeneralTab, "Title3Label", "Title 1");
  Title3 = b.StringFld(GeneralTab, "Title3", "");
  b.Label(GeneralTab, "Title4Label", "Title 2");
  Title4 = b.StringFld(GeneralTab, "Title4", "");
  // The frame casts the chosen index to TGraphGridOption, so the order of these items must match
  // that enumeration.
  const auto gridItems = {"No grid", "On Maj. Tics only", "On Maj. + Min. Tics"};
  Xgridopt = b.RadioGrpFld(GeneralTab, "Xgridopt", "X grid", gridItems, 1);
  Ygridopt = b.RadioGrpFld(GeneralTab, "Ygridopt", "Y grid", gridItems, 1);
  Autorefresh = b.CheckFld(GeneralTab, "Autorefresh", "Auto-Refresh", true);
  AllCurvesInSingleGraphCheckFld = b.CheckFld(GeneralTab, "AllCurvesInSingleGraphCheckFld",
                                              "Plot all curves in single graph", false);
  PlotInvalidRowsCheckFld =
      b.CheckFld(GeneralTab, "PlotInvalidRowsCheckFld", "Plot invalid results", false);
  FontButton = b.Button(GeneralTab, "FontButton", "&Font...");
  FontSampleMemo = new TMemo(this);
  FontSampleMemo->SetName("FontSampleMemo");
  FontSampleMemo->SetParent(GeneralTab);
  FontSampleMemo->SetBounds(8, 330, 400, 80);
  FontSampleMemo->SetReadOnly(true);

  // ---- Axes
  AxesTab = b.Tab(PageControl1, "AxesTab", "Axes");
  BuildAxisGroup(AxesTab, X, "X", "X-axis");
  // The index starts at 0 and the names at 1: element 0 gets the prefix "Y1" and the caption
  // "Y1-axis".
  for (int32_t i = 0; i < NumYaxes; ++i) {
    const std::string prefix = "Y" + std::to_string(i + 1);
    BuildAxisGroup(AxesTab, Y[i], prefix, (prefix + "-axis").c_str());
  }

  // ---- Line styles
  LineStylesTab = b.Tab(PageControl1, "LineStylesTab", "Line styles");
  LineStylesNumGrid = new TNumGrid(this);
  LineStylesNumGrid->SetName("LineStylesNumGrid");
  LineStylesNumGrid->SetParent(LineStylesTab);
  // This grid only stores the values; the draw grid below shows them.
  LineStylesNumGrid->SetVisible(false);
  // Columns are removed from the end until the four named in TLineStyleCol are left.
  while (LineStylesNumGrid->Columns()->Count() > 4)
    LineStylesNumGrid->Columns()->Delete(LineStylesNumGrid->Columns()->Count() - 1);
  LineStylesNumGrid->SetFixedCols(0);
  // One row more than there are styles, since row 0 carries the titles.
  LineStylesNumGrid->SetRowCount(NumLineStyles + 1);
  LineStylesNumGrid->RowCountFixed = true;
  {
    const char* titles[] = {"Color nr.", "Width [mm]", "Style nr.", "Symbol"};
    for (int32_t c = 0; c < 4; ++c)
      LineStylesNumGrid->Columns()->Items(c)->Title()->SetCaption(titles[c]);
    // Symbols are text, unlike the numbers in the other columns.
    LineStylesNumGrid->Columns()->Items(lscSymbol)->SetStringCol(true);
  }
  LineStylesDrawGrid = new TDrawGrid(this);
  LineStylesDrawGrid->SetName("LineStylesDrawGrid");
  LineStylesDrawGrid->SetParent(LineStylesTab);
  // The height allows 25 pixels for each of the eight rows plus 4, which makes 204.
  LineStylesDrawGrid->SetBounds(8, 8, 260, 8 * 25 + 4);
  LineStylesDrawGrid->SetColCount(2);
  LineStylesDrawGrid->SetRowCount(NumLineStyles);
  LineStylesDrawGrid->SetFixedCols(0);
  // Without a fixed row the first style sits in draw row 0 but in value row 1;
  // SelectedLineStyleRow and DrawLineStyleCell add that 1.
  LineStylesDrawGrid->SetFixedRows(0);
  LineStylesDrawGrid->SetColWidths(0, 30);
  LineStylesDrawGrid->SetColWidths(1, 220);
  // LineStylesDrawGridDrawCell paints the whole cell, background included.
  LineStylesDrawGrid->DefaultDrawing = false;
  LineStyleComboBox1 = new TLineStyleComboBox(this);
  LineStyleComboBox1->SetName("LineStyleComboBox1");
  LineStyleComboBox1->SetParent(LineStylesTab);
  LineStyleComboBox1->SetBounds(290, 8, 145, 23);
  LineWidthComboBox1 = new TLineWidthComboBox(this);
  LineWidthComboBox1->SetName("LineWidthComboBox1");
  LineWidthComboBox1->SetParent(LineStylesTab);
  LineWidthComboBox1->SetBounds(290, 40, 145, 23);
  SelectColorBtn = new TButton(this);
  SelectColorBtn->SetName("SelectColorBtn");
  SelectColorBtn->SetParent(LineStylesTab);
  SelectColorBtn->SetCaption("&Select Color");
  SelectColorBtn->SetBounds(290, 72, 145, 25);
  SymbolLabel = new TLabel(this);
  SymbolLabel->SetName("SymbolLabel");
  SymbolLabel->SetParent(LineStylesTab);
  SymbolLabel->SetCaption("Symbol");
  SymbolLabel->SetBounds(290, 106, 60, 17);
  Symbol = new TStringFld(this);
  Symbol->SetName("Symbol");
  Symbol->SetParent(LineStylesTab);
  Symbol->SetBounds(350, 104, 40, 21);
  Symbol->SetText("");
  NumberCurves = new TCheckFld(this);
  NumberCurves->SetName("NumberCurves");
  NumberCurves->SetParent(LineStylesTab);
  NumberCurves->SetCaption("Number Curves");
  NumberCurves->SetBounds(290, 134, 145, 17);
  NumberCurves->SetChecked(false);
  auto* markers = new TGroupBox(this);
  markers->SetName("MarkersGroupBox");
  markers->SetParent(LineStylesTab);
  markers->SetCaption("Markers");
  markers->SetBounds(8, 220, 420, 200);
  CurveRadioBtnFld = new TRadioBtnFld(this);
  CurveRadioBtnFld->SetName("CurveRadioBtnFld");
  CurveRadioBtnFld->SetParent(markers);
  CurveRadioBtnFld->SetCaption("Curve");
  CurveRadioBtnFld->SetBounds(8, 20, 100, 17);
  CurveRadioBtnFld->SetChecked(true);
  DataSetRadioBtnFld = new TRadioBtnFld(this);
  DataSetRadioBtnFld->SetName("DataSetRadioBtnFld");
  DataSetRadioBtnFld->SetParent(markers);
  DataSetRadioBtnFld->SetCaption("Dataset");
  DataSetRadioBtnFld->SetBounds(8, 44, 100, 17);
  DataSetRadioBtnFld->SetChecked(false);
  CurveRadioBtnFld->SetChecked(true);
  DataSetOPtionsRadioGrpFld = new TRadioGrpFld(this);
  DataSetOPtionsRadioGrpFld->SetName("DataSetOPtionsRadioGrpFld");
  DataSetOPtionsRadioGrpFld->SetParent(markers);
  DataSetOPtionsRadioGrpFld->SetCaption("Numbering Options");
  DataSetOPtionsRadioGrpFld->SetBounds(120, 16, 290, 110);
  for (const char* item : {"Incremental", "CurveID", "CurveID and GroupID", "Custom string"})
    DataSetOPtionsRadioGrpFld->Items()->Add(item);
  DataSetOPtionsRadioGrpFld->SetItemIndex(0);
  CustomMarkerStringFld = new TStringFld(this);
  CustomMarkerStringFld->SetName("CustomMarkerStringFld");
  CustomMarkerStringFld->SetParent(markers);
  CustomMarkerStringFld->SetBounds(120, 134, 290, 21);
  CustomMarkerStringFld->SetText("");

  // ---- Legend
  LegendTab = b.Tab(PageControl1, "LegendTab", "Legend");
  Zname = b.ComboBoxFld(LegendTab, "Zname", {"None"}, 0);
  AutoLegendParListRefreshCheckFld =
      b.CheckFld(LegendTab, "AutoLegendParListRefreshCheckFld", "Auto-refresh", true);
  LegendAllFields = b.CheckFld(LegendTab, "LegendAllFields", "All fields", false);
  // Offsets are in millimetres with two decimals and may be negative; validation is switched off
  // for them.
  auto offset = [&](TWinControl* Parent, const char* Name, const char* Caption) {
    TNumFld* f = b.NumFld(Parent, Name, Caption, -RangeLimit, RangeLimit, 0);
    f->SetNumericType(ntFixed);
    f->SetDecimals(2);
    f->SetCustomUnitStr("[mm]");
    f->SetValidate(false);
    return f;
  };
  // Point and curve numbers are shown without decimals and range from 0 to 1000.
  auto position = [&](TWinControl* Parent, const char* Name, const char* Caption, Extended Value) {
    TNumFld* f = b.NumFld(Parent, Name, Caption, 0, 1000, Value);
    f->SetNumericType(ntFixed);
    f->SetDecimals(0);
    return f;
  };
  Xoff_legpar = offset(LegendTab, "Xoff_legpar", "Legend value offset x");
  Yoff_legpar = offset(LegendTab, "Yoff_legpar", "Legend value offset y");
  Xoff_leglab = offset(LegendTab, "Xoff_leglab", "Legend label offset x");
  Yoff_leglab = offset(LegendTab, "Yoff_leglab", "Legend label offset y");
  ZlegposFld = position(LegendTab, "ZlegposFld", "Legend value at point nr.", 1);
  ZlabposFld = position(LegendTab, "ZlabposFld", "Legend label at curve nr.", 2);
  ZremoveTrailingZerosCheckFld = b.CheckFld(LegendTab, "ZremoveTrailingZerosCheckFld",
                                            "Remove legend value trailing zeroes", true);

  // ---- Carpet
  CarpetTab = b.Tab(PageControl1, "CarpetTab", "Carpet");
  Z2name = b.ComboBoxFld(CarpetTab, "Z2name", {"None"}, 0);
  AutoCarpetParListRefreshCheckFld =
      b.CheckFld(CarpetTab, "AutoCarpetParListRefreshCheckFld", "Auto-refresh", true);
  CarpetLinesCBox = b.CheckFld(CarpetTab, "CarpetLinesCBox", "Draw carpet lines", false);
  Xoff_carpetpar = offset(CarpetTab, "Xoff_carpetpar", "Carpet value offset x");
  Yoff_carpetpar = offset(CarpetTab, "Yoff_carpetpar", "Carpet value offset y");
  Xoff_carpetlab = offset(CarpetTab, "Xoff_carpetlab", "Carpet label offset x");
  Yoff_carpetlab = offset(CarpetTab, "Yoff_carpetlab", "Carpet label offset y");
  CarpetAllFields = b.CheckFld(CarpetTab, "CarpetAllFields", "All fields", false);
  Z2legposFld = position(CarpetTab, "Z2legposFld", "Carpet values on curve nr.", 1);
  Z2labposFld = position(CarpetTab, "Z2labposFld", "Carpet label at point nr.", 2);
  CarpetLinesNextColorCheckFld =
      b.CheckFld(CarpetTab, "CarpetLinesNextColorCheckFld", "Carpet lines in next color", false);
  Z2removeTrailingZerosCheckFld = b.CheckFld(CarpetTab, "Z2removeTrailingZerosCheckFld",
                                             "Remove legend value trailing zeroes", true);

  // ---- Groups
  GroupsTab = b.Tab(PageControl1, "GroupsTab", "Groups");
  LegGroupRepeatCheckFld = b.CheckFld(GroupsTab, "LegGroupRepeatCheckFld",
                                      "Repeat legend values for subsequent groups", false);
  LabelGroupRepeatCheckFld = b.CheckFld(GroupsTab, "LabelGroupRepeatCheckFld",
                                        "Repeat legend labels for subsequent groups", false);
  b.Label(GroupsTab, "GroupsExplanationLabel",
          "Groups are series of table rows separated by group breaks. Each group is drawn as "
          "if it started a new table, beginning again with line style 1.");

  // ---- Security
  SecurityTab = b.Tab(PageControl1, "SecurityTab", "Security");
  b.SecurityMarkingFlds(SecurityTab, SecClassifComboBoxFld, SecCaveatComboBoxFld,
                        SecCodewordComboBoxFld);
  PageControl1->SetActivePage(GeneralTab);

  // ---- buttons beside OK, Cancel and Help
  auto button = [&](const char* Name, const char* Caption, int32_t Left, int32_t Width) {
    auto* btn = new TButton(this);
    btn->SetName(Name);
    btn->SetParent(BottomButtonsPanel);
    btn->SetCaption(Caption);
    btn->SetBounds(Left, 6, Width, 32);
    return btn;
  };
  RevertToDefaultBtn = button("RevertToDefaultBtn", "Revert To Default", 6, 110);
  RevertAllBtn = button("RevertAllBtn", "Revert All", 120, 80);
  RevertToParentBtn = button("RevertToParentBtn", "Revert to parent case/configuration", 6, 110);
  CopyToParentBtn = button("CopyToParentBtn", "Copy to parent case/configuration", 120, 110);

  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");
  FontDialog1 = new TFontDialog(this);
  FontDialog1->SetName("FontDialog1");

  // ---- events
  RevertToDefaultBtn->OnClick = [this](TObject* S) { RevertToDefaultBtnClick(S); };
  RevertAllBtn->OnClick = [this](TObject* S) { RevertAllBtnClick(S); };
  RevertToParentBtn->OnClick = [this](TObject* S) { RevertToParentBtnClick(S); };
  CopyToParentBtn->OnClick = [this](TObject* S) { CopyToParentBtnClick(S); };
  SelectColorBtn->OnClick = [this](TObject* S) { SelectColorBtnClick(S); };
  FontButton->OnClick = [this](TObject* S) { FontButtonClick(S); };
  // Each of the three boxes contributes to the marking, so they share one handler that rebuilds it
  // and updates the title field.
  SecClassifComboBoxFld->OnChange = [this](TObject* S) { SecClassifComboBoxFldChange(S); };
  for (TComboBoxFld* f : {SecCaveatComboBoxFld, SecCodewordComboBoxFld})
    f->OnChange = [this](TObject* S) { SecClassifComboBoxFldChange(S); };
  // The two radio buttons share their parent, so checking one unchecks the
  // other; both update the control states.
  LegendAllFields->OnClick = [this](TObject*) { RefreshParameterLists(); };
  CarpetAllFields->OnClick = [this](TObject*) { RefreshParameterLists(); };
  CurveRadioBtnFld->OnClick = [this](TObject*) { InitializeControlStates(); };
  DataSetRadioBtnFld->OnClick = [this](TObject*) { InitializeControlStates(); };
  LineStylesDrawGrid->OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, const TRect& R,
                                          TGridDrawState State) {
    LineStylesDrawGridDrawCell(ACol, ARow, R, State.Contains(gdSelected));
  };
  // Choosing a row loads its values into the controls at the side; the handlers that follow write
  // changes the other way, into the hidden grid.
  LineStylesDrawGrid->OnClick = [this](TObject*) { ShowLineStyleRow(SelectedLineStyleRow()); };
  LineStyleComboBox1->OnClick = [this](TObject*) {
    WriteLineStyleCell(lscStyle, std::to_string(static_cast<int>(LineStyleComboBox1->LineStyle())));
  };
  LineWidthComboBox1->OnClick = [this](TObject*) {
    WriteLineStyleCell(lscWidth, std::to_string(LineWidthComboBox1->LineWidth()));
  };
  // Only typing counts: the focus test and FShowingRow keep a text set by the program from being
  // written back. One character is stored, which may be several bytes long.
  Symbol->OnChange = [this](TObject*) {
    if (!FShowingRow && Symbol->Focused()) WriteLineStyleCell(lscSymbol, FirstChar(Symbol->Text()));
  };
}

void TGraphSetsForm::BuildAxisGroup(TWinControl* Parent, TAxisFields& Axis,
                                    const std::string& Prefix, const char* Caption) {
  TOptionFormBuilder b(this);
  auto* group = b.Group(Parent, (Prefix + "GroupBox").c_str(), Caption, 260);
  // Joins prefix and suffix into the control name, for example "Y2" and "min" into "Y2min", so
  // that the axes can share this method without sharing names.
  auto name = [&](const char* Suffix) { return Prefix + Suffix; };
  Axis.name = b.ComboBoxFld(group, name("name").c_str(), {"None"}, 0);
  Axis.autosc = b.CheckFld(group, name("autosc").c_str(), "Autoscale", true);
  Axis.min = b.NumFld(group, name("min").c_str(), "Min", -RangeLimit, RangeLimit, 0);
  Axis.max = b.NumFld(group, name("max").c_str(), "Max", -RangeLimit, RangeLimit, 100);
  // Five fixed decimals are shown for the limits only; the remaining number fields keep the
  // builder's format.
  for (TNumFld* f : {Axis.min, Axis.max}) {
    f->SetNumericType(ntFixed);
    f->SetDecimals(5);
  }
  Axis.maj =
      b.NumFld(group, name("maj").c_str(), "Major tick distance", SmallestStep, RangeLimit, 10);
  Axis.minmaj = b.NumFld(group, name("minmaj").c_str(), "Minor tics per major", 1, 100, 2);
  Axis.exp = b.NumFld(group, name("exp").c_str(), "Exponent", -1000, 1000, 0);
  Axis.dec = b.NumFld(group, name("dec").c_str(), "Decimals", 0, 1000, 0);
  b.Label(group, name("lblLabel").c_str(), "Label");
  Axis.lbl = b.StringFld(group, name("lbl").c_str(), "");
  // The handlers keep a reference to Axis, so it must live as long as the fields do. The
  // constructor passes the members X and Y[i]; a local object would leave them dangling.
  for (TNumFld* f : {Axis.min, Axis.max, Axis.maj, Axis.minmaj, Axis.exp, Axis.dec})
    f->OnChange = [this, &Axis](TObject*) { AxisFieldChange(Axis); };
}

// Editing a limit or a tick value by hand means the user wants it kept, so autoscaling is switched
// off for that axis alone. The test on Active leaves the box alone when the frame writes the drawn
// scale back into a closed dialog, and a reset to defaults is exempt as well.
void TGraphSetsForm::AxisFieldChange(TAxisFields& Axis) {
  if (!Active() || RevertingToDefaults) return;
  Axis.autosc->SetChecked(false);
}

std::string TGraphSetsForm::IDstr() {
  return Caption();
}

// Null when the dialog was created with another owner; callers have to test for it.
TGraphFrame* TGraphSetsForm::OwningFrame() const {
  return dynamic_cast<TGraphFrame*>(Owner());
}

// Null without a frame, and also when the frame was given no model window.
TModelform* TGraphSetsForm::OwningModelWindow() const {
  TGraphFrame* frame = OwningFrame();
  return frame ? dynamic_cast<TModelform*>(frame->OwningModelForm) : nullptr;
}

namespace {

bool IsCfgNode(TXmlNode N) {
  const TCfgType t = XmlNodeCfgType(N);
  return t == ctCfgBaseCfg || t == ctCfgConfig || t == ctCfgCase;
}

// Node is one of the configuration and case nodes below Parent. Only the
// handles are compared: Node itself may belong to a document replaced since.
bool HoldsCfgNode(TXmlNode Parent, TXmlNode Node, int32_t Depth = 0) {
  // Bounds the recursion, whatever the depth of the tree.
  if (Depth > MaxCfgNesting) return false;
  // Only configuration and case nodes are entered, so a node of another kind, or one lying beneath
  // such a node, is not found.
  for (TXmlNode c : Parent.Children())
    if (IsCfgNode(c) && (c == Node || HoldsCfgNode(c, Node, Depth + 1))) return true;
  return false;
}

} // namespace

// Climbs from the focused node and returns the first XYGraphSets node it meets: a case without
// settings of its own gets those of the configuration above it. The result is an empty node when
// nothing is focused, stored or owned by a model.
TXmlNode TGraphSetsForm::NearestStoredSettings() const {
  TModelform* model = OwningModelWindow();
  if (!model) return {};
  // The tree may still show the nodes of a document that was replaced (a new
  // project before its tree is rebuilt): only a node of the project read.
  TXmlNode focused = model->GetFocusedXmlNode();
  if (!focused || !HoldsCfgNode(model->ProjectXmlDoc.Root(), focused)) return {};
  for (TXmlNode n = focused; n; n = n.Parent()) {
    // The chain of inheritance ends at the first ancestor that is not a configuration or case
    // node.
    if (!IsCfgNode(n)) break;
    if (TXmlNode stored = n.FindNode("Options/XYGraphSets")) return stored;
  }
  return {};
}

// When nothing is stored it returns false and leaves the fields untouched, so the caller picks the
// fallback: InitializeGraphFrame keeps the present values, RevertToParentBtnClick loads the
// defaults.
bool TGraphSetsForm::ApplyNearestStoredSettings() {
  TXmlNode stored = NearestStoredSettings();
  if (!stored) return false;
  ReadFromXML(stored, false);
  // The values read may have switched the marker radio buttons, on which the enabled states
  // depend.
  InitializeControlStates();
  return true;
}

// ---- line styles ---------------------------------------------------------------------

void TGraphSetsForm::SetDefaultLineStyles() {
  for (int32_t r = 1; r <= NumLineStyles; ++r) {
    // Table entry 0 belongs to row 1, so row 1 becomes solid blue and row 4 red.
    const TDefaultLineStyle& d = DefaultLineStyles[r - 1];
    LineStylesNumGrid->SetCells(lscColor, r, std::to_string(d.Color));
    LineStylesNumGrid->SetCells(lscWidth, r, "2");
    LineStylesNumGrid->SetCells(lscStyle, r, std::to_string(static_cast<int>(d.Style)));
    LineStylesNumGrid->SetCells(lscSymbol, r, "");
  }
  if (LineStylesDrawGrid) LineStylesDrawGrid->Invalidate();
}

// Turns the texts of one row into a usable style. Each cell falls back to the row's default by
// itself, so a bad colour does not discard a good width. A null grid or a row out of range gives
// defaults too, the row being clamped first: row 0 gets those of row 1 and row 12 those of row 8.
TGraphSetsForm::TLineStyle TGraphSetsForm::LineStyleOfRow(TNumGrid* Values, int32_t ARow) {
  const TDefaultLineStyle& d = DefaultLineStyles[std::clamp(ARow, 1, NumLineStyles) - 1];
  TLineStyle l{d.Color, DefaultLineWidth, d.Style};
  if (!Values || ARow < 1 || ARow >= Values->RowCount()) return l;
  int32_t v = 0;
  if (CellWholeInRange(Values, lscColor, ARow, 0, 0xFFFFFF, v)) l.Color = v;
  if (CellWholeInRange(Values, lscStyle, ARow, psSolid, psDashDotDot, v))
    l.Style = static_cast<TPenStyle>(v);
  // A width out of range is moved to the nearest limit instead of being dropped: 0 becomes 1,
  // while a cell with no number keeps the default 2. The finite test has to precede the cast, as
  // converting NaN to an integer is undefined.
  const double w = std::round(CellNumber(Values, lscWidth, ARow));
  if (std::isfinite(w)) l.Width = static_cast<int32_t>(std::clamp(w, 1.0, double{MaxLineWidth}));
  return l;
}

void TGraphSetsForm::ResetToCreateFormState(bool AlsoIfInvisible) {
  TZOLFieldForm::ResetToCreateFormState(AlsoIfInvisible);
  // Done after the base class's reset, so the table ends up with the default styles whatever that
  // reset did to the grid.
  SetDefaultLineStyles();
}

// Draw rows count from 0 and value rows from 1.
int32_t TGraphSetsForm::SelectedLineStyleRow() const {
  return LineStylesDrawGrid->Row() + 1;
}

// Loads a value row, numbered from 1, into the controls beside the grid; a number outside the
// table is ignored.
void TGraphSetsForm::ShowLineStyleRow(int32_t ARow) {
  if (ARow < 1 || ARow > NumLineStyles) return;
  // While this is set, WriteLineStyleCell refuses to write, so handlers fired by filling the
  // controls cannot store a half-loaded row.
  FShowingRow = true;
  // The destructor clears the flag on each way out, an exception included; left set, it would
  // block later edits.
  struct Back {
    bool& flag;
    ~Back() { flag = false; }
  } back{FShowingRow};
  if (LineStylesDrawGrid->Row() != ARow - 1) LineStylesDrawGrid->SetRow(ARow - 1);
  // Taking the interpreted style rather than the raw cells makes the controls agree with the line
  // drawn in the grid, even if a cell holds no valid number.
  const TLineStyle l = LineStyleOfRow(LineStylesNumGrid, ARow);
  LineStyleComboBox1->SetLineStyle(l.Style);
  LineWidthComboBox1->SetLineWidth(l.Width);
  SelectColorBtn->Font()->SetColor(l.Color);
  Symbol->Font()->SetColor(l.Color);
  Symbol->SetText(LineStylesNumGrid->Cells(lscSymbol, ARow));
  InitializeControlStates();
}

// Edits from the style, width, colour and symbol controls pass through here. The text goes to the
// selected row, and the draw grid is repainted because it shows the hidden values.
void TGraphSetsForm::WriteLineStyleCell(int32_t ACol, const std::string& Text) {
  if (FShowingRow) return;
  LineStylesNumGrid->SetCells(ACol, SelectedLineStyleRow(), Text);
  LineStylesDrawGrid->Invalidate();
}

void TGraphSetsForm::SelectColorBtnClick(TObject*) {
  const int32_t row = SelectedLineStyleRow();
  // The colour dialog opens with the colour in effect, which is the default if the cell is
  // invalid. On Cancel the row stays as it is.
  ColorDialog1->Color = LineStyleOfRow(LineStylesNumGrid, row).Color;
  if (!ColorDialog1->Execute()) return;
  WriteLineStyleCell(lscColor, std::to_string(ColorDialog1->Color));
  SelectColorBtn->Font()->SetColor(ColorDialog1->Color);
  Symbol->Font()->SetColor(ColorDialog1->Color);
}

void TGraphSetsForm::LineStylesDrawGridDrawCell(int32_t ACol, int32_t ARow, const TRect& Rect,
                                                bool Selected) {
  DrawLineStyleCell(LineStylesDrawGrid, LineStylesNumGrid, ACol, ARow, Rect, Selected);
}

// Paints from the two grids handed in and uses no fields of the dialog. Values must not be null,
// since the symbol is read from it directly.
void TGraphSetsForm::DrawLineStyleCell(TDrawGrid* Grid, TNumGrid* Values, int32_t ACol,
                                       int32_t ARow, const TRect& Rect, bool Selected) {
  TCanvas* c = Grid->Canvas();
  const int32_t row = ARow + 1;
  // The first column shows the style number, centred: in a cell 30 wide a text of 8 starts 11
  // pixels from the left.
  if (ACol == 0) {
    c->Brush()->SetColor(Selected ? clNavy : clBtnFace);
    c->FillRect(Rect);
    c->Font()->SetColor(Selected ? clWhite : clBtnText);
    // A clear brush lets the text stand on the background just filled; the solid brush is put back
    // for the next drawing.
    c->Brush()->SetStyle(bsClear);
    const std::string nr = std::to_string(row);
    c->TextOut(Rect.Left + (Rect.Width() - c->TextWidth(nr)) / 2,
               Rect.Top + (Rect.Height() - c->TextHeight(nr)) / 2, nr);
    c->Brush()->SetStyle(bsSolid);
    return;
  }
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect);
  const TLineStyle l = LineStyleOfRow(Values, row);
  const TColor color = l.Color;
  TPen* pen = c->Pen();
  pen->SetColor(color);
  pen->SetWidth(l.Width);
  pen->SetStyle(l.Style);
  const int32_t y = Rect.Top + Rect.Height() / 2;
  // A fresh state for each cell starts the dash pattern anew at the left end of the line.
  TStyledLineState state;
  c->MoveTo(Rect.Left + 4, y);
  DrawStyledLineTo(c, Rect.Right - 4, y, state, Grid->Width(), Grid->Height(), false);
  pen->SetStyle(psSolid);
  const std::string symbol = Values->Cells(lscSymbol, row);
  if (!symbol.empty()) {
    c->Font()->SetColor(color);
    c->Brush()->SetStyle(bsClear);
    const int32_t w = c->TextWidth(symbol), h = c->TextHeight(symbol);
    // The symbol is centred at one third and two thirds of the cell: with a width of 220 that is
    // 73 and 146 pixels from its left edge.
    for (int32_t third = 1; third <= 2; ++third)
      c->TextOut(Rect.Left + Rect.Width() * third / 3 - w / 2, y - h / 2, symbol);
    c->Brush()->SetStyle(bsSolid);
  }
}

// ---- states, marking, lists ------------------------------------------------------------

void TGraphSetsForm::InitializeControlStates() {
  NumberCurves->SetVisible(false);
  // A symbol belongs to a single curve style, so it can be edited only while "Curve" is chosen.
  const bool curve = CurveRadioBtnFld->Checked();
  Symbol->SetEnabled(curve);
  SymbolLabel->SetEnabled(curve);
  const bool firstRow = SelectedLineStyleRow() == 1;
  // Curve numbers are one choice for the whole graph: it is made on row 1.
  const bool numbering = DataSetRadioBtnFld->Checked() && firstRow;
  DataSetOPtionsRadioGrpFld->SetEnabled(numbering);
  CustomMarkerStringFld->SetEnabled(numbering);
  // On the other rows the two radio buttons are disabled, but their choice still holds.
  CurveRadioBtnFld->SetEnabled(firstRow);
  DataSetRadioBtnFld->SetEnabled(firstRow);
}

// Without a visible security tab the marking comes from the project options, or is empty when
// there is no model. Otherwise the non-blank parts are joined with spaces: classification "A", no
// caveat and codeword "C" give "A C". A classification containing "<None>" is left out.
std::string TGraphSetsForm::SecurityMarkingString() {
  if (!SecurityTab->TabVisible()) {
    TModelform* model = OwningModelWindow();
    return model && model->ProjectOptions ? model->ProjectOptions->SecurityMarkingString() : "";
  }
  std::string s;
  const std::string classif = SecClassifComboBoxFld->Text();
  if (classif.find("<None>") == std::string::npos && !Blank(classif)) s = classif;
  if (!Blank(SecCaveatComboBoxFld->Text())) s += " " + SecCaveatComboBoxFld->Text();
  if (!Blank(SecCodewordComboBoxFld->Text())) s += " " + SecCodewordComboBoxFld->Text();
  return s;
}

// Takes the project's three choices as starting values; later edits in this dialog do not go back
// to the project.
void TGraphSetsForm::CopyProjectSecurityMarking() {
  TModelform* model = OwningModelWindow();
  if (!model || !model->ProjectOptions) return;
  TProjectOptions* p = model->ProjectOptions;
  SecClassifComboBoxFld->SetText(p->SecClassifComboBoxFld->Text());
  SecCaveatComboBoxFld->SetText(p->SecCaveatComboBoxFld->Text());
  SecCodewordComboBoxFld->SetText(p->SecCodewordComboBoxFld->Text());
  // Called directly, so the title field follows the new marking without relying on SetText to
  // raise OnChange.
  SecClassifComboBoxFldChange(this);
}

void TGraphSetsForm::SecClassifComboBoxFldChange(TObject*) {
  // Enabled first, so that removing the marking makes the title editable again. With a marking
  // present the title shows it and is locked, in keeping with SetGraph_from_GraphSettings, where
  // the marking wins.
  Title3->SetEnabled(true);
  const std::string marking = SecurityMarkingString();
  if (!Blank(marking)) {
    Title3->SetText(marking);
    Title3->SetEnabled(false);
  }
}

void TGraphSetsForm::RefreshParameterLists() {
  // The choices made stay, also when a list no longer offers them.
  const std::string z = Zname->Text(), z2 = Z2name->Text();
  // Clears both lists, which is why the two texts were saved before this call.
  RefreshFieldLists(Zname->Items(), Z2name->Items());
  Zname->SetText(z);
  Z2name->SetText(z2);
}

void TGraphSetsForm::RefreshFieldLists(TStrings* LegList, TStrings* CarpetList) {
  // Either list may be null and is then skipped. "None" goes in before the checks below, so it is
  // on offer even when there is no model or data set.
  for (TStrings* l : {LegList, CarpetList})
    if (l) {
      l->Clear();
      l->Add("None");
    }
  TGraphFrame* frame = OwningFrame();
  TDataSource* source = frame && frame->Graph ? frame->Graph->DataSource() : nullptr;
  TModelform* model = OwningModelWindow();
  if (!model || !source || !source->DataSet()) return;
  if (model->Dmod) {
    // The iteration accuracy is handed to the tagging step; 0.001 stands in when there are no
    // iteration options.
    const double acrcy =
        model->IterOptions ? static_cast<double>(model->IterOptions->Acrcy->Value()) : 0.001;
    // Has to run before the loop, which picks fields by the tags 41 for the legend and 42 for the
    // carpet.
    model->Dmod->TagLegend_and_Carpet_Fields(acrcy);
  }
  TDataSet* ds = source->DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const TField& f = ds->Fields(i);
    // "All fields" bypasses the tag, so each field of the data set is then offered.
    if (LegList && (LegendAllFields->Checked() || f.Tag == 41)) LegList->Add(f.FieldName);
    if (CarpetList && (CarpetAllFields->Checked() || f.Tag == 42)) CarpetList->Add(f.FieldName);
  }
}

// ---- form events and buttons ---------------------------------------------------------------

void TGraphSetsForm::FormCreate(TObject* Sender) {
  SetDefaultLineStyles();
  TZOLFieldForm::FormCreate(Sender);
  TGraphFrame* frame = OwningFrame();
  // With the tab hidden, SecurityMarkingString turns to the project's marking. The virtual call
  // reaches a derived frame's answer because InitializeGraphFrame creates the dialog, not the
  // frame's constructor.
  if (frame && frame->BelongsToOutputStore())
    SecurityTab->SetTabVisible(false);
  else
    CopyProjectSecurityMarking();
}

void TGraphSetsForm::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  // Repeated at each showing, since the data set and its tags may have changed in the meantime.
  RefreshParameterLists();
  ShowLineStyleRow(1);
  // OptionsExecute has put the graph's font into FontDialog1 before showing the dialog, so the
  // sample starts with that font.
  UpdateFontSample();
  InitializeControlStates();
}

void TGraphSetsForm::UpdateFontSample() {
  FontSampleMemo->Font()->Assign(FontDialog1->Font());
  FontSampleMemo->Lines()->Clear();
  FontSampleMemo->Lines()->Add("0123456789");
  FontSampleMemo->Lines()->Add("abcdefghijklmnopqrstuvwxyz");
  FontSampleMemo->Lines()->Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

void TGraphSetsForm::FontButtonClick(TObject*) {
  // Only the sample changes here; the graph gets the font from OptionsExecute after OK.
  if (FontDialog1->Execute()) UpdateFontSample();
}

void TGraphSetsForm::OKbtnClick(TObject* Sender) {
  // The base class goes first and may refuse to close; the axis check runs only if it accepted.
  TZOLFieldForm::OKbtnClick(Sender);
  if (ModalResult() != mrOk) return;
  // A fixed axis needs a range; an empty or reversed one draws nothing.
  std::vector<TAxisFields*> axes{&X};
  for (TAxisFields& a : Y)
    axes.push_back(&a);
  for (TAxisFields* a : axes) {
    // An autoscaled axis does not depend on the limits typed, so they are not checked.
    if (a->autosc->Checked()) continue;
    // The small margin rejects limits that are practically equal: 5 and 5 fail, 0 and 0.001 pass.
    // The negated form also rejects NaN.
    if (!(a->min->Value() < a->max->Value() - 1e-15L)) {
      MessageDlg("Axis minimum must be smaller than maximum", mtError, TMsgDlgButtons{mbOK}, 0);
      // The page is shown before the focus moves to the field on it. Clearing the modal result
      // keeps the dialog open, and only the first bad axis is reported.
      PageControl1->SetActivePage(AxesTab);
      SetActiveControl(a->max);
      SetModalResult(mrNone);
      return;
    }
  }
}

void TGraphSetsForm::RevertToDefaultBtnClick(TObject*) {
  ResetToCreateFormState(false);
  // The reset changed the hidden grid, so the selected row is loaded again into the side controls.
  ShowLineStyleRow(SelectedLineStyleRow());
}

void TGraphSetsForm::RevertAllBtnClick(TObject*) {
  // Unlike "Revert To Default", this passes true for AlsoIfInvisible.
  ResetToCreateFormState(true);
  ShowLineStyleRow(SelectedLineStyleRow());
}

void TGraphSetsForm::RevertToParentBtnClick(TObject*) {
  // Null when there is no model window, and the button then does nothing.
  IModelOptionServices* model = dynamic_cast<IModelOptionServices*>(OwningModelWindow());
  if (!model) return;
  // The node's own settings go; the dialog shows those its chain holds
  // above it, or the defaults when none does.
  model->RevertOptionsSetToParent(this);
  // The lookup must follow the revert; done earlier, it would still find the node's own settings.
  if (!ApplyNearestStoredSettings()) ResetToCreateFormState(true);
  ShowLineStyleRow(SelectedLineStyleRow());
}

void TGraphSetsForm::CopyToParentBtnClick(TObject*) {
  if (IModelOptionServices* model = dynamic_cast<IModelOptionServices*>(OwningModelWindow()))
    model->CopyOptionsSetToParent(this);
}
