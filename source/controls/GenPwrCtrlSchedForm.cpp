/*
 * Drives one engine model output parameter toward a value scheduled against power code. The
 * schedule is a grid with power codes in column 0 and one column per power mode, in which a cell
 * holds either a plain number or a two-input map. At the design point CalcListEnd looks up the
 * parameter indexes and fixes the scale factor. CalcEquationError then interpolates the grid
 * through CalcScheduledMapValue and returns the scaled mismatch, so it depends on that design
 * pass. The map objects hang on the grid cells as raw pointers, and the map control frame shows
 * the current one, so code that frees maps must also detach the frame. Embedded maps travel
 * between cells, project and dialog through MapGridXmlDoc.
 */
#include "source/controls/GenPwrCtrlSchedForm.h"

#include "vcl/ControlHelpers.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "source/controls/FuelCtrlForm.h"
#include "source/engine/CalcContext.h"
#include "source/maps/maphnd.h"
#include "vcl/FormBuilder.h"
#include "vcl/QZUTIL32.h"

ZOL_REGISTER_CLASS(TGenPwrCtrlSchedForm, TSchedEqCtrlForm)

namespace {

// The list is a function-local static, so the returned reference stays valid for the whole run and
// is built on first use.
const std::vector<std::string>& CellMapKeywords() {
  static const std::vector<std::string> kw{"Schedule"};
  return kw;
}

// Factory handed to the grid readers, which need a plain function to make the map for a cell. The
// object comes from the heap and is released by the code that clears the cells, such as
// FreeCellMaps.
TMap2in_1out* NewPwrCellMap(TMaptype t, TFieldForm* f, const std::vector<std::string>& kw,
                            const std::string& file, const std::string& name) {
  return new TMap2in_1out(t, f, kw, file, name);
}

// The map-grid services know a grid by its name; the schedule grid is
// stored as a field under its own name and its maps under the grid ID.
class TGridIDScope {
public:
  // Keeps the grid's own name before overwriting it, since the destructor has to put it back.
  // Scopes may be nested on one grid: the inner one saves and restores the grid ID, the outer one
  // the real name.
  explicit TGridIDScope(TNumGrid* Grid) : FGrid(Grid), FName(Grid->Name()) {
    Grid->SetName(PwrSchedGridID);
  }
  // Restoring in the destructor covers early returns and exceptions too, so the grid cannot stay
  // under the grid ID and then be missed when looked up by its field name.
  ~TGridIDScope() { FGrid->SetName(FName); }
  // A copy would restore the name a second time, possibly in the middle of another scope.
  TGridIDScope(const TGridIDScope&) = delete;
  TGridIDScope& operator=(const TGridIDScope&) = delete;

private:
  TNumGrid* FGrid;
  std::string FName;
};

// Builds the smallest schedule: a power code column, one mode column and two rows. The caller
// stores the pointer, while the form passed to the constructor is the grid's owner.
TNumGrid* MakeScheduleGrid(TGenPwrCtrlSchedForm& F) {
  auto* g = new TNumGrid(&F);
  g->SetName("SchedMapsNumGrid");
  g->SetParent(F.ScheduleTabSheet);
  g->SetBounds(8, 8, 400, 200);
  g->SetColCount(2);
  TNumColumn* pc = g->Columns()->Items(0);
  pc->Title()->SetCaption("Power code");
  pc->SetMin(-1e30);
  pc->SetMax(1e30);
  pc->SetDecimals(1);
  TNumColumn* m = g->Columns()->Items(1);
  m->Title()->SetCaption("Mode 1");
  // Mode cells are text because one may hold a number or the name of a map. As a numeric column it
  // could not keep a map name.
  m->SetStringCol(true);
  g->SetRowCount(2);
  g->InitCells();
  // The mode titles are the user's mode descriptions.
  g->ReadColTitlesFromStream = true;
  return g;
}

} // namespace

// The order of entries matters. The tab sheet comes before the grid, because the grid's Make
// function uses ScheduleTabSheet as parent and needs it to exist by then.
const TInputDecl TGenPwrCtrlSchedForm::Inputs[] = {
    {ZOL_INPUT(TGenPwrCtrlSchedForm, ScheduleTabSheet), .Label = "Schedule",
     .Parent = "PageControl1"},
    {.ID = "SchedMapsNumGrid",
     .Kind = ikCustom,
     .Parent = "ScheduleTabSheet",
     .Make =
         [](TFieldForm& F) {
           // The downcast holds because this table belongs to TGenPwrCtrlSchedForm and is built
           // from its constructor.
           auto& p = static_cast<TGenPwrCtrlSchedForm&>(F);
           p.SchedMapsNumGrid = MakeScheduleGrid(p);
           p.SchedMapsNumGridNavigator = new TNumGridNavigator(&p);
           p.SchedMapsNumGridNavigator->SetName("SchedMapsNumGridNavigator");
           p.SchedMapsNumGridNavigator->SetParent(p.ScheduleTabSheet);
           p.SchedMapsNumGridNavigator->SetBounds(8, 212, 264, 25);
           p.SchedMapsNumGridNavigator->SetNumGrid(p.SchedMapsNumGrid);
         }},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, PowerModeComboBoxFld), .Label = "Power mode",
     .Parent = "General", .Bounds = {8, 60, 200, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, DesPowerModeComboBoxFld), .Label = "Power mode",
     .Parent = "Design", .Bounds = {8, 60, 200, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, FuelctrlCompnameComboBoxFld),
     .Label = "Fuel control component", .Parent = "General", .Bounds = {8, 90, 200, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, MapOutComboBoxFld), .Label = "Scheduled parameter",
     .Parent = "MapTabSheet", .Bounds = {8, 56, 200, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, SFsched), .Label = "SF sched", .ParType = ptRatio,
     .Default = 1, .Min = -1e7, .Max = 1e6, .Decimals = 6, .Parent = "MapTabSheet",
     .Bounds = {8, 230, 120, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, Omapsched), .Label = "Scheduled value from map",
     .Parent = "OutpTSheet", .Bounds = {8, 48, 200, 21}},
    {ZOL_INPUT(TGenPwrCtrlSchedForm, OscaledSchedValue), .Label = "Scaled Scheduled value",
     .Parent = "OutpTSheet", .Bounds = {8, 68, 200, 21}},
};
ZOL_DECLARED_INPUTS_OF(TGenPwrCtrlSchedForm)

TGenPwrCtrlSchedForm::TGenPwrCtrlSchedForm(TComponent* AOwner) : TSchedEqCtrlForm(AOwner) {
  SetCaption("Power control");
  SetHelpContext(128000);
  // Creates the declared fields, including the grid and both mode selectors. Everything below that
  // touches them must stay after this call.
  BuildInputs(DeclaredInputs());
  CompName->SetText("Power control");
  Input1_Name = "PC";
  Input1->EditLabel()->SetCaption("Power code value");
  Input1des->EditLabel()->SetCaption("Power code value");
  Design->SetTabVisible(true);
  TableTabSheet->SetTabVisible(false);
  MapTabSheet->SetTabVisible(true);
  // The expression is set by code and its group box hidden, so the user schedules through the grid
  // and not through an expression.
  ExpressionFld->SetText("MAPOUT");
  ExpressionGroupBox->SetVisible(false);
  // Looked up by name and cast, so the form still builds if no such control is found.
  if (auto* g = dynamic_cast<TControl*>(FindComponent("SchedParGroupBox"))) g->SetVisible(false);
  AlwaysCreateErrorVar->SetVisible(false);
  NoErrorCheckFld->SetVisible(false);
  DeactivateState->SetVisible(false);
  // A bare number is accepted as a mode: ModeColumn reads "1" as the first mode even when no
  // column has that title.
  PowerModeComboBoxFld->SetText("1");
  SchedMapsNumGrid->OnNewRow = [this](TObject* s, int32_t r) { SchedMapsNumGridNewRow(s, r); };
  SchedMapsNumGrid->BeforeDeleteRow = [this](TObject* s, int32_t r) {
    SchedMapsNumGridBeforeDeleteRow(s, r);
  };
  SchedMapsNumGrid->AfterDeleteRow = [this](TObject* s, int32_t r) {
    SchedMapsNumGridAfterDeleteRow(s, r);
  };
  SchedMapsNumGrid->OnCellChange = [this](TObject* s, int32_t c, int32_t r, int32_t oc,
                                          int32_t orow) {
    SchedMapsNumGridCellChange(s, c, r, oc, orow);
  };
  SchedMapsNumGrid->OnClick = [this](TObject* s) { SchedMapsNumGridClick(s); };
  SchedMapsNumGrid->OnDblClick = [this](TObject* s) { GraphButtonClick(s); };
  // The modes are the grid's columns: added, deleted and renamed from its menu.
  ModesPopupMenu = new TPopupMenu(this);
  ModesPopupMenu->SetName("ModesPopupMenu");
  AddModeItem = zolctl::AddMenuItem(this, ModesPopupMenu->Items(), "AddModeItem", "&Add mode",
                                    [this](TObject* s) { AddModeClick(s); });
  DeleteModeItem = zolctl::AddMenuItem(this, ModesPopupMenu->Items(), "DeleteModeItem",
                                       "&Delete mode", [this](TObject* s) { DeleteModeClick(s); });
  EditModeDescItem =
      zolctl::AddMenuItem(this, ModesPopupMenu->Items(), "EditModeDescItem",
                          "&Edit mode description", [this](TObject* s) { EditModeDescClick(s); });
  SchedMapsNumGrid->SetPopupMenu(ModesPopupMenu);
  SFsched->OnChange = [this](TObject* s) { SFschedChange(s); };
  ScheduleValue->OnGetNumText = [this](TObject* s, Extended v, Extended sv, std::string& t) {
    ScheduleValueGetNumtext(s, v, sv, t);
  };
  ScheduleValue->OnGetNumValue = [this](TObject* s, Extended& v) {
    ScheduleValueGetNumValue(s, v);
  };
  CtrlMapControlFrame->NoMapScalingCheckFld->OnClick = [this](TObject* s) { NoMapScalingClick(s); };
  CtrlMapControlFrame->MapGroupBox->SetCaption(
      "Map control    (open map for selected power code and mode)");
  // Open and Clear act on the map of the current cell.
  CtrlMapControlFrame->OpenFileTBItem->OnExecute = [this](TObject* s) { OpenFileTBItemClick(s); };
  CtrlMapControlFrame->ClearTBItem->OnExecute = [this](TObject* s) { ClearTBItemClick(s); };
  UpdateModeLists();
}

TGenPwrCtrlSchedForm::~TGenPwrCtrlSchedForm() {
  // FormDestroy may have done this already. That does no harm, because freed cells are set to
  // null.
  FreeCellMaps();
}

void TGenPwrCtrlSchedForm::FormCreate(TObject* Sender) {
  // The base handler runs first so that the values set below are the ones that remain.
  TSchedEqCtrlForm::FormCreate(Sender);
  Input1_Name = "PC";
  FirstSchedColIndex = 1;
  ExpressionFld->SetText("MAPOUT");
}

bool TGenPwrCtrlSchedForm::NoScaling() const {
  return CtrlMapControlFrame->NoMapScalingCheckFld->Checked();
}

// ---- cells ---------------------------------------------------------------------------------

void TGenPwrCtrlSchedForm::FreeCellMaps() {
  if (!SchedMapsNumGrid) return;
  // The frame may show one of them.
  if (CtrlMapControlFrame && CtrlMapControlFrame->Map != Map.get())
    CtrlMapControlFrame->Map = nullptr;
  // Starts at row 0 rather than at the first data row, so an object attached to a title row is
  // released as well. Column 0 holds power codes and is left out.
  for (int32_t r = 0; r < SchedMapsNumGrid->RowCount(); ++r)
    for (int32_t c = 1; c < SchedMapsNumGrid->ColCount(); ++c) {
      // Deleting a null pointer has no effect, so cells with numbers need no test. Clearing the
      // pointer afterwards makes repeated calls harmless.
      delete SchedMapsNumGrid->Objects(c, r);
      SchedMapsNumGrid->SetObjects(c, r, nullptr);
    }
}

// Makes the map of a cell the one shown in the frame and, when Load is true, also reads its data.
// With Load false it is a cheap way to follow the cursor. Take care with the argument order: this
// method takes column then row, GetMapGridCellMap row then column.
bool TGenPwrCtrlSchedForm::LoadCellMap(int32_t Col, int32_t Row, bool Create, bool Load) {
  TGridIDScope id(SchedMapsNumGrid);
  TMap2in_1out* map = GetMapGridCellMap(SchedMapsNumGrid, CtrlMapControlFrame, MapGridXmlDoc, true,
                                        false, Row, Col, CellMapKeywords(), PwrSchedMapName);
  (void)Create;
  // The frame shows the cell's map under the schedule's parameter names.
  CtrlMapControlFrame->InitializeMapControlFrame(
      this, map, {"", "", "", "", ""},
      {Trim(MapXinComboBoxFld->Text()), Trim(MapYinComboBoxFld->Text()),
       Trim(MapOutComboBoxFld->Text()), "", ""},
      "Pwr ctrl map", {ptNone, ptNone, ptNone, ptNone, ptNone}, nullptr, nullptr, false, false);
  // A cell without a map is no failure here, since it may hold a number or nothing. CellMapValue
  // reports a missing map when the cell is evaluated.
  if (!map) return true;
  if (!Load) return true;
  // An embedded map that is loaded but has no XML behind it exists in memory alone. There is
  // nothing to read it from again, so the loaded data is kept.
  if (CtrlMapControlFrame->IsLocal() && map->MapLoaded &&
      (!map->MapXmlDoc || map->MapXmlDoc->IsEmpty()))
    return true;
  return CtrlMapControlFrame->LoadMap(true);
}

// Evaluates one cell. Returns false with the reason in FailMessage, and the callers decide whether
// to show it or throw it.
bool TGenPwrCtrlSchedForm::CellMapValue(int32_t Col, int32_t Row, double& Value) {
  const std::string text = Trim(SchedMapsNumGrid->Cells(Col, Row));
  Extended number = 0;
  // The number is tried first, so a cell with 0.85 yields 0.85 without needing a model, map inputs
  // or a map object.
  if (TryStrToFloatAnyLocale(text, number)) {
    Value = static_cast<double>(number);
    return true;
  }
  auto* map = dynamic_cast<TMap2in_1out*>(SchedMapsNumGrid->Objects(Col, Row));
  TCalcContext* m = OwningModelForm;
  // The indexes were stored by CalcListEnd at the design point. They are checked against the
  // present array length, because a negative or outdated index would read outside the array.
  if (!m || MapXinIndex < 0 || MapYinIndex < 0 || MapXinIndex >= m->OutputParameterArray.Length() ||
      MapYinIndex >= m->OutputParameterArray.Length()) {
    FailMessage = NoValidMapInputMsg + IDstr();
    return false;
  }
  if (!map || !map->MapLoaded) {
    FailMessage = Format(CannotReadScheduleMapMsg, {text}) + IDstr();
    return false;
  }
  // Out1 can fail by returning false or by throwing. Both end as a false result, but a thrown
  // message is kept because it says more than the general one below.
  try {
    if (map->Out1(m->OutputParameterArray[MapXinIndex].Value,
                  m->OutputParameterArray[MapYinIndex].Value, IDstr() + " Pwr sched map", Value))
      return true;
  } catch (const Exception& e) {
    FailMessage = e.Message;
    return false;
  }
  FailMessage = Format(CannotReadScheduleMapMsg, {text}) + IDstr();
  return false;
}

// Turns a mode selector into a grid column. The selected item counts first, then a matching title,
// then a number, and finally the first mode.
int32_t TGenPwrCtrlSchedForm::ModeColumn(TComboBoxFld* Selector) {
  int32_t i = Selector->ItemIndex();
  if (i < 0) {
    const std::string text = Trim(Selector->Text());
    i = Selector->Items()->IndexOf(text);
    // A bare number names the mode by its place.
    int32_t n = 0;
    // Titles win over places, so a mode titled "3" is found by its title. Otherwise "2" gives i =
    // 1 and, with the first mode in column 1, grid column 2.
    if (i < 0 && TryStrToInt(text, n)) i = n - 1;
  }
  if (i < 0) i = 0;
  // There is no upper limit here: "9" in a grid with two modes gives column 9. The caller has to
  // compare the result with ColCount.
  return i + FirstSchedColIndex;
}

// Relies on the order of TCalcMode: modes after cmDesign use the operating input, all others and a
// form without a model use the design input.
TNumFld* TGenPwrCtrlSchedForm::AppliedPowerCodeField() const {
  const TCalcContext* m = OwningModelForm;
  return m && m->CalcMode > cmDesign ? Input1 : Input1des;
}

void TGenPwrCtrlSchedForm::ScheduleValueGetNumtext(TObject*, Extended, Extended,
                                                   std::string& NumText) {
  // Lets an empty schedule value display the power code in force instead of a blank.
  if (NumText.empty()) NumText = AppliedPowerCodeField()->Text();
}

void TGenPwrCtrlSchedForm::ScheduleValueGetNumValue(TObject*, Extended& AValue) {
  // NaN marks a field that holds no value. Reading it through Value therefore gives the applied
  // power code, which is why PowerCodeInputs asks for RawValue.
  if (std::isnan(AValue)) AValue = AppliedPowerCodeField()->Value();
}

// Refreshes the two working power codes from the fields and lets a set schedule value replace one
// of them, depending on the mode.
void TGenPwrCtrlSchedForm::PowerCodeInputs(TCalcMode Mode) {
  Input1valdes = static_cast<double>(Input1des->Value());
  Input1val = static_cast<double>(Input1->Value());
  // Whether a value was set from outside: what the field holds, not what it
  // reads as while it holds none.
  const double s = static_cast<double>(ScheduleValue->RawValue());
  if (std::isnan(s)) return;
  // Example with design input 50, operating input 40 and a schedule value of 45: in design mode
  // the pair becomes design 45 and operating 50, in a mode after cmDesSeries design 50 and
  // operating 45. The operating input of 40 is not used in either case.
  Input1val = Input1valdes;
  if (Mode == cmDesign || Mode == cmDesSeries)
    Input1valdes = s;
  else if (Mode > cmDesSeries)
    Input1val = s;
}

// Computes the unscaled schedule value for the current power code. It chooses the mode column,
// finds the two rows around the power code, evaluates both cells and interpolates. On false,
// FailMessage holds the reason and Value must not be used.
bool TGenPwrCtrlSchedForm::CalcScheduledMapValue(TCalcMode Mode, double& Value) {
  PowerCodeInputs(Mode);
  TNumGrid* g = SchedMapsNumGrid;
  const int32_t first = g->FixedRows(), last = g->RowCount() - 1;
  if (last < first) {
    FailMessage = NoScheduleDataMsg + IDstr();
    return false;
  }
  const bool design = Mode == cmDesign;
  const int32_t col = ModeColumn(design ? DesPowerModeComboBoxFld : PowerModeComboBoxFld);
  // ModeColumn can return a column beyond the grid when the selector holds a large number.
  if (col >= g->ColCount()) {
    FailMessage = NoScheduleDataMsg + IDstr();
    return false;
  }
  // With one data row there is nothing to interpolate, so its cell applies at every power code.
  if (last == first) return CellMapValue(col, first, Value);
  int32_t row2 = 0;
  double f = 0;
  // row2 is the second row of the pair and f the fraction of the way from the row before it. The
  // range test makes sure that row2 - 1 is still a data row and not a title.
  if (!g->GetInterpPars(0, coAutoDetermine, design ? Input1valdes : Input1val, row2, f) ||
      row2 <= first || row2 > last) {
    FailMessage = PCColumnOrderMsg + IDstr();
    return false;
  }
  // Removes rounding noise, so that a power code lying on a row gives exactly that row's value.
  if (std::fabs(f) < 1e-11) f = 0;
  if (std::fabs(f - 1) < 1e-11) f = 1;
  // Both cells are evaluated, also on a row, so that a cell that cannot be
  // evaluated shows whatever the power code.
  double v1 = 0, v2 = 0;
  if (!CellMapValue(col, row2 - 1, v1) || !CellMapValue(col, row2, v2)) return false;
  // With v1 = 0.8, v2 = 1.0 and f = 0.25 this gives 0.85. f is not limited here, so a fraction
  // outside 0 to 1 would extend the line through both cells.
  Value = v1 + (v2 - v1) * f;
  return true;
}

// Comment is filled even when the order is right. It completes the sentence in
// ShowGridPCOrderError, so the wording of both belongs together.
bool TGenPwrCtrlSchedForm::GridPCOrderOK(std::string& Comment) {
  Comment = "either ascending or descending";
  // Fewer than two data rows have no order that could be wrong.
  if (SchedMapsNumGrid->RowCount() - SchedMapsNumGrid->FixedRows() < 2) return true;
  const TColumnOrder o = SchedMapsNumGrid->ColumnOrder(0);
  return o == coAscending || o == coDescending;
}

void TGenPwrCtrlSchedForm::ShowGridPCOrderError(const std::string& Comment) {
  CompMessageDlg(Format("The \"Power Code\" column of the PC schedule must be\r\n%s!", {Comment}),
                 mtError, TMsgDlgButtons{mbOK}, 0);
}

// ---- maps ----------------------------------------------------------------------------------

void TGenPwrCtrlSchedForm::StoreCellMaps() {
  // Copies the cell maps into MapGridXmlDoc, the state that ReadCellMaps can later return to.
  TGridIDScope id(SchedMapsNumGrid);
  SaveMapGridToXml(MapGridXmlDoc, SchedMapsNumGrid, "TMap2in_1out");
}

void TGenPwrCtrlSchedForm::ReadCellMaps() {
  // The cells must have been cleared first, as Assign and FormClose do. New pointers written over
  // old ones would leave the old maps without an owner.
  TGridIDScope id(SchedMapsNumGrid);
  ReadMapGridFromXml(MapGridXmlDoc, SchedMapsNumGrid, this, PwrSchedMapName, "TMap2in_1out",
                     NewPwrCellMap, mtGen2in1out, CellMapKeywords());
}

void TGenPwrCtrlSchedForm::AfterLoad() {
  TSchedEqCtrlForm::AfterLoad();
  // Results are ignored here, so one unreadable map does not stop the others from loading.
  // InitMaps tries such cells again and reports them.
  for (int32_t r = SchedMapsNumGrid->FixedRows(); r < SchedMapsNumGrid->RowCount(); ++r)
    for (int32_t c = FirstSchedColIndex; c < SchedMapsNumGrid->ColCount(); ++c)
      LoadCellMap(c, r, true, true);
  UpdateModeLists();
  // The first mode cell of the first data row is the current one.
  TNumGrid* g = SchedMapsNumGrid;
  // Each LoadCellMap call leaves the frame on the cell it handled, which after the loops is the
  // last one. The frame is brought back to the cursor cell here, without loading again.
  if (g->RowCount() > g->FixedRows() && g->ColCount() > FirstSchedColIndex) {
    g->SetCol(FirstSchedColIndex);
    g->SetRow(g->FixedRows());
    LoadCellMap(FirstSchedColIndex, g->FixedRows(), true, false);
  }
}

// Checks the schedule before it is used: each cell with a map name must have a readable map, and
// the power codes must be in order. It stops at the first problem with a message. An inactive
// control passes unchecked.
bool TGenPwrCtrlSchedForm::InitMaps() {
  // The control's own map is not used: the cells hold the maps.
  TableNumGrid->Extrapolate = TableExtrapolType->ItemIndex() == 1;
  // Cleared before any return, otherwise a failure from an earlier run could silence a new one in
  // CalcEquationError.
  FShownMapFailure.clear();
  if (!ActiveCheckFld->Checked()) return true;
  for (int32_t r = SchedMapsNumGrid->FixedRows(); r < SchedMapsNumGrid->RowCount(); ++r)
    for (int32_t c = FirstSchedColIndex; c < SchedMapsNumGrid->ColCount(); ++c) {
      const std::string text = Trim(SchedMapsNumGrid->Cells(c, r));
      Extended number;
      if (text.empty() || TryStrToFloatAnyLocale(text, number)) continue;
      auto* map = dynamic_cast<TMap2in_1out*>(SchedMapsNumGrid->Objects(c, r));
      // Loaded embedded maps are taken as they are. File maps go through LoadCellMap each time,
      // even when already loaded.
      const bool ok = (map && map->MapLoaded && CtrlMapControlFrame->IsLocal()) ||
                      LoadCellMap(c, r, true, true);
      if (!ok) {
        // Must stay built exactly as in CellMapValue. CalcEquationError compares the two strings
        // to see whether the user has already been told.
        FShownMapFailure = Format(CannotReadScheduleMapMsg, {text}) + IDstr();
        CompMessageDlg(FShownMapFailure, mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
      }
    }
  std::string comment;
  if (!GridPCOrderOK(comment)) {
    CompMessageDlg(PCColumnOrderMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

void TGenPwrCtrlSchedForm::CustomReadFromXML(TXmlNode Node) {
  TSchedEqCtrlForm::CustomReadFromXML(Node);
  // The base call comes before this test because IsLocal depends on the state of the frame. Maps
  // kept in files are not read here but in AfterLoad.
  if (!Node || !CtrlMapControlFrame->IsLocal()) return;
  FreeCellMaps();
  MapGridXmlDoc.Clear();
  TGridIDScope id(SchedMapsNumGrid);
  // The result is the number of maps that could not be read. A nonzero count is reported, and
  // reading goes on with the others.
  if (const int32_t unread = LoadMapGridFromModelXml(Node, MapGridXmlDoc, SchedMapsNumGrid,
                                                     PwrSchedMapName, "TMap2in_1out", NewPwrCellMap,
                                                     mtGen2in1out, CellMapKeywords(), this))
    CustomPartUnread(
        Format("%d map(s) of its schedule grid stored in the project could not be read", {unread}));
  UpdateModeLists();
}

void TGenPwrCtrlSchedForm::CustomWriteToXML(TXmlNode Node) {
  // The control's own map is not stored: the cells hold the maps.
  if (Node)
    if (TXmlNode own = Node.NodeByName("CtrlMap")) Node.NodeRemove(own);
  // Names TZOLmodelcompform explicitly, so a version of this method in TSchedEqCtrlForm does not
  // run.
  TZOLmodelcompform::CustomWriteToXML(Node);
  if (!Node) return;
  // What is stored is what the cells hold now.
  if (CtrlMapControlFrame->IsLocal()) StoreCellMaps();
  // Opened after StoreCellMaps, which uses a scope of its own, because the writer also looks for
  // the grid under its ID.
  TGridIDScope id(SchedMapsNumGrid);
  WriteMapGridToModelXml(Node, SchedMapsNumGrid, mtGen2in1out, CtrlMapControlFrame->IsLocal(),
                         MapGridXmlDoc, "TMap2in_1out");
}

void TGenPwrCtrlSchedForm::Assign(TPersistent* Source) {
  // The cast yields null for a source of another class. The base Assign still runs then, but the
  // schedule is left alone.
  auto* src = dynamic_cast<TGenPwrCtrlSchedForm*>(Source);
  if (src && src != this) {
    // The mode columns are text columns: their definitions first, so that
    // the cells copied are not read as numbers.
    FreeCellMaps();
    SchedMapsNumGrid->SetColumns(src->SchedMapsNumGrid->Columns());
  }
  TSchedEqCtrlForm::Assign(Source);
  if (!src || src == this) return;
  // The source's cell maps as they stand, into this control's own maps.
  {
    TGridIDScope id(src->SchedMapsNumGrid);
    // The source maps pass through this control's XML document, and ReadCellMaps builds new
    // objects from it. Both grids carry the same ID during their step, which is how the stored
    // maps are found again. No map pointer is shared between the two controls.
    SaveMapGridToXml(MapGridXmlDoc, src->SchedMapsNumGrid, "TMap2in_1out");
  }
  FreeCellMaps();
  ReadCellMaps();
  // Copied on its own because SFschedChange ignores a field value that was not typed by the user.
  SFschedval = src->SFschedval;
  UpdateModeLists();
}

// ---- modes and grid ------------------------------------------------------------------------

void TGenPwrCtrlSchedForm::UpdateModeLists() {
  for (TComboBoxFld* s : {PowerModeComboBoxFld, DesPowerModeComboBoxFld}) {
    // The text is kept because the list it refers to is rebuilt. It is then matched against the
    // new titles.
    const std::string text = s->Text();
    s->Items()->Clear();
    for (int32_t c = FirstSchedColIndex; c < SchedMapsNumGrid->ColCount(); ++c)
      s->Items()->Add(SchedMapsNumGrid->Cells(c, 0));
    const int32_t i = s->Items()->IndexOf(text);
    // A single mode is selected whatever the text was. With several modes an unknown text is put
    // back unchanged, and ModeColumn later reads it as a number or falls back to the first mode.
    if (s->Items()->Count() == 1)
      s->SetItemIndex(0);
    else if (i >= 0)
      s->SetItemIndex(i);
    else
      s->SetText(text);
  }
}

void TGenPwrCtrlSchedForm::AddModeClick(TObject*) {
  TNumGrid* g = SchedMapsNumGrid;
  // The new mode goes at the end. With a power code column and two modes, col is 3 and the title
  // becomes "Mode 3".
  const int32_t col = g->ColCount();
  g->SetColCount(col + 1);
  TNumColumn* c = g->Columns()->Items(col);
  c->SetStringCol(true);
  c->Title()->SetCaption(Format("Mode %d", {col - FirstSchedColIndex + 1}));
  // Brings the new caption into the title row, which UpdateModeLists reads below.
  g->ResetTitles();
  for (int32_t r = g->FixedRows(); r < g->RowCount(); ++r)
    g->SetCells(col, r, "");
  UpdateModeLists();
}

void TGenPwrCtrlSchedForm::DeleteModeClick(TObject*) {
  const int32_t col = SchedMapsNumGrid->Col();
  // The first mode cannot be deleted, so the schedule keeps at least one mode column.
  if (col <= FirstSchedColIndex || col >= SchedMapsNumGrid->ColCount()) return;
  for (int32_t r = 0; r < SchedMapsNumGrid->RowCount(); ++r) {
    // The frame must let go of the map before it is deleted, or it would point to freed memory.
    if (CtrlMapControlFrame->Map == SchedMapsNumGrid->Objects(col, r))
      CtrlMapControlFrame->Map = nullptr;
    delete SchedMapsNumGrid->Objects(col, r);
    SchedMapsNumGrid->SetObjects(col, r, nullptr);
  }
  TNumGrid* g = SchedMapsNumGrid;
  // Collected before the column goes, while the cells still match their titles. Deleting B from A,
  // B, C leaves A, C, and the loop below writes these to the remaining columns in order.
  std::vector<std::string> titles;
  for (int32_t c = FirstSchedColIndex; c < g->ColCount(); ++c)
    if (c != col) titles.push_back(g->Cells(c, 0));
  g->DeleteColumn(col);
  // The column definitions stay where they are: their titles follow the
  // modes that moved left.
  for (int32_t c = FirstSchedColIndex; c < g->ColCount(); ++c) {
    const std::string& t = titles[static_cast<size_t>(c - FirstSchedColIndex)];
    g->Columns()->Items(c)->Title()->SetCaption(t);
    g->SetCells(c, 0, t);
  }
  UpdateModeLists();
}

void TGenPwrCtrlSchedForm::EditModeDescClick(TObject*) {
  const int32_t col = SchedMapsNumGrid->Col();
  if (col < FirstSchedColIndex || col >= SchedMapsNumGrid->ColCount()) return;
  std::string title = SchedMapsNumGrid->Cells(col, 0);
  if (!InputQuery(Format("Power schedule mode %d", {col}), "Enter mode description: ", title))
    return;
  // Read again because InputQuery has changed title, and before the cell is overwritten below.
  const std::string old = SchedMapsNumGrid->Cells(col, 0);
  // The title lives in two places, the column definition and the title cell. Both are changed so
  // that the grid and the mode lists agree.
  SchedMapsNumGrid->Columns()->Items(col)->Title()->SetCaption(title);
  SchedMapsNumGrid->SetCells(col, 0, title);
  // A selector that chose the mode keeps it under its new title (by its old
  // one it would fall back to the first mode).
  for (TComboBoxFld* s : {PowerModeComboBoxFld, DesPowerModeComboBoxFld})
    if (s->Text() == old) s->SetText(title);
  UpdateModeLists();
}

bool TGenPwrCtrlSchedForm::IsMapCell(int32_t Col, int32_t Row) {
  // Excludes the power code column, the title rows and any position outside the grid, so callers
  // can pass the cursor position unchecked.
  return Col >= FirstSchedColIndex && Col < SchedMapsNumGrid->ColCount() &&
         Row >= SchedMapsNumGrid->FixedRows() && Row < SchedMapsNumGrid->RowCount();
}

void TGenPwrCtrlSchedForm::SchedMapsNumGridNewRow(TObject*, int32_t ARow) {
  // An inserted row still refers to the maps that moved down with the row
  // below: they are that row's now, not to be freed here.
  for (int32_t c = FirstSchedColIndex; c < SchedMapsNumGrid->ColCount(); ++c) {
    SchedMapsNumGrid->SetObjects(c, ARow, nullptr);
    SchedMapsNumGrid->SetCells(c, ARow, "");
  }
  if (IsMapCell(SchedMapsNumGrid->Col(), ARow))
    LoadCellMap(SchedMapsNumGrid->Col(), ARow, true, false);
}

void TGenPwrCtrlSchedForm::SchedMapsNumGridCellChange(TObject*, int32_t ACol, int32_t ARow, int32_t,
                                                      int32_t) {
  // Load is false, so moving through the grid shows each map without reading its data.
  if (IsMapCell(ACol, ARow)) LoadCellMap(ACol, ARow, true, false);
}

void TGenPwrCtrlSchedForm::SchedMapsNumGridClick(TObject*) {
  // Maps belong to the mode columns only.
  CtrlMapControlFrame->EnableDisableMapControl(SchedMapsNumGrid->Col() >= FirstSchedColIndex);
}

void TGenPwrCtrlSchedForm::SchedMapsNumGridBeforeDeleteRow(TObject*, int32_t ARow) {
  TMap2in_1out* current = nullptr;
  // The frame may be showing the control's own map instead of a cell map. It is passed on only
  // when it shows another one, so that the own map stays in place.
  const bool shown = CtrlMapControlFrame->Map != Map.get();
  TGridIDScope id(SchedMapsNumGrid);
  // Done before the row is deleted, while the cells still hold the pointers to its maps.
  FreeMapGridMaps(SchedMapsNumGrid, ARow, current, shown ? CtrlMapControlFrame : nullptr);
}

void TGenPwrCtrlSchedForm::SchedMapsNumGridAfterDeleteRow(TObject*, int32_t) {
  TNumGrid* g = SchedMapsNumGrid;
  if (g->Col() < FirstSchedColIndex && g->ColCount() > FirstSchedColIndex)
    g->SetCol(FirstSchedColIndex);
  // The rows below have moved up, so the same cursor position now means another map. The test
  // fails when no data row is left there.
  if (IsMapCell(g->Col(), g->Row())) LoadCellMap(g->Col(), g->Row(), true, false);
}

void TGenPwrCtrlSchedForm::OpenFileTBItemClick(TObject*) {
  TNumGrid* g = SchedMapsNumGrid;
  const int32_t c = g->Col(), r = g->Row();
  if (!IsMapCell(c, r)) {
    MessageDlg(NoMapCellMsg, mtError, TMsgDlgButtons{mbOK}, 80001);
    return;
  }
  // A number in the cell gives way to the map.
  Extended number = 0;
  // CellMapValue prefers a number over a map, so one left in the cell would hide the map.
  if (TryStrToFloatAnyLocale(Trim(g->Cells(c, r)), number)) g->SetCells(c, r, "");
  {
    TGridIDScope id(g);
    // Points the frame at this cell's map before the file dialog opens, since BrowseMapFile works
    // on the frame's current map. The flag is true just for a cell that holds no map yet.
    GetMapGridCellMap(g, CtrlMapControlFrame, MapGridXmlDoc, true, !g->Objects(c, r), r, c,
                      CellMapKeywords(), PwrSchedMapName);
  }
  CtrlMapControlFrame->OwningModelCompForm = this;
  CtrlMapControlFrame->BrowseMapFile();
  // The cell names what the frame holds now: the map chosen, the map it
  // had when the dialog was cancelled, or nothing.
  g->SetCells(c, r, Trim(CtrlMapControlFrame->MapFileNameFld->Text()));
  // With no name in the cell, the frame is set again to match it.
  if (Trim(g->Cells(c, r)).empty()) LoadCellMap(c, r, true, false);
}

void TGenPwrCtrlSchedForm::ClearTBItemClick(TObject*) {
  // Nothing is changed until the user has confirmed.
  if (!CtrlMapControlFrame->ConfirmClearMap()) return;
  CtrlMapControlFrame->ClearMap();
  const int32_t c = SchedMapsNumGrid->Col(), r = SchedMapsNumGrid->Row();
  if (!IsMapCell(c, r)) return;
  SchedMapsNumGrid->SetCells(c, r, "");
  // An empty cell has no map.
  LoadCellMap(c, r, true, false);
}

void TGenPwrCtrlSchedForm::GraphButtonClick(TObject*) {
  const int32_t c = SchedMapsNumGrid->Col(), r = SchedMapsNumGrid->Row();
  if (IsMapCell(c, r)) LoadCellMap(c, r, true, false);
}

void TGenPwrCtrlSchedForm::SFschedChange(TObject*) {
  // Takes over typed changes alone. CalcListEnd and NoMapScalingClick set the field by code and
  // assign SFschedval themselves.
  if (SFsched->Focused()) SFschedval = static_cast<double>(SFsched->Value());
}

void TGenPwrCtrlSchedForm::NoMapScalingClick(TObject*) {
  // Unticking the box leaves the factor at 1 until the user types another or the next design
  // calculation derives one.
  if (!NoScaling()) return;
  SFschedval = 1;
  SFsched->SetValue(1);
}

// ---- form handlers -------------------------------------------------------------------------

void TGenPwrCtrlSchedForm::FormShow(TObject* Sender) {
  TSchedEqCtrlForm::FormShow(Sender);
  AfterLoad();
  CtrlMapControlFrame->UpdateControlStates();
  const int32_t c = SchedMapsNumGrid->Col(), r = SchedMapsNumGrid->Row();
  if (IsMapCell(c, r)) LoadCellMap(c, r, true, false);
  // Called directly to enable or disable the map controls for the column the cursor stands in.
  SchedMapsNumGridClick(this);
}

void TGenPwrCtrlSchedForm::OKbtnClick(TObject* Sender) {
  // The frame's map is the current cell's; edited outside, it is not ours
  // to store yet.
  if (CtrlMapControlFrame->Map && CtrlMapControlFrame->Map->EditingMap) {
    MessageDlg(MapStillEditedMsg, mtWarning, TMsgDlgButtons{mbOK}, 0);
    SetModalResult(mrNone);
    return;
  }
  TSchedEqCtrlForm::OKbtnClick(Sender);
  // The base handler may refuse to close the dialog. The maps are then not stored.
  if (ModalResult() != mrOk) return;
  // From here on, cancelling a later edit of embedded maps returns to this state.
  if (CtrlMapControlFrame->IsLocal()) StoreCellMaps();
  std::string comment;
  if (!GridPCOrderOK(comment)) {
    ShowGridPCOrderError(comment);
    // mrNone keeps the dialog open, so the user can correct the power codes.
    SetModalResult(mrNone);
  }
}

void TGenPwrCtrlSchedForm::FormClose(TObject* Sender, TCloseAction& Action) {
  // Read before the base handler runs, so the decision below rests on what the user chose.
  const bool cancelled = ModalResult() == mrCancel;
  // The cell maps as they were when the form was shown: the grid document
  // for embedded maps, the files otherwise.
  if (cancelled) FreeCellMaps();
  TSchedEqCtrlForm::FormClose(Sender, Action);
  if (!cancelled) return;
  // Embedded maps come back from the document last filled by StoreCellMaps. File maps are loaded
  // again by the names in the cells.
  if (CtrlMapControlFrame->IsLocal())
    ReadCellMaps();
  else
    AfterLoad();
  UpdateModeLists();
}

void TGenPwrCtrlSchedForm::FormDestroy(TObject* Sender) {
  FreeCellMaps();
  MapGridXmlDoc.Clear();
  TSchedEqCtrlForm::FormDestroy(Sender);
}

// ---- calculation ---------------------------------------------------------------------------

bool TGenPwrCtrlSchedForm::CalcInit() {
  if (!TSchedEqCtrlForm::CalcInit()) return false;
  // Reset first, so that an emptied or wrong name does not leave the component of an earlier run
  // in place.
  FuelctrlComp = nullptr;
  const std::string name = Trim(FuelctrlCompnameComboBoxFld->Text());
  // The fuel control is optional: without a name the calculation simply runs without one.
  if (name.empty()) return true;
  // A component that has the right name but is not a TGenFuelCtrlForm counts as not found.
  FuelctrlComp = dynamic_cast<TGenFuelCtrlForm*>(
      OwningModelForm ? OwningModelForm->FindZOLcompform(name, this) : nullptr);
  if (!FuelctrlComp) {
    CompMessageDlg(Format(FuelCtrlNotFoundMsg, {name}), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

void TGenPwrCtrlSchedForm::SetDesignInput() {
  PowerCodeInputs(cmDesign);
  // The visible operating field is changed only if automatic reset is on, while the working values
  // below start at the design power code in either case.
  if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
  Input1valstst = Input1val = Input1valdes;
}

double TGenPwrCtrlSchedForm::GetModelValue() {
  TCalcContext* m = OwningModelForm;
  // The index comes from CalcListEnd, so this also catches a parameter that was not found at the
  // design point. It throws rather than returning a number that the solver might take for a
  // result.
  if (!m || SchedValIndex < 0 || SchedValIndex >= m->OutputParameterArray.Length()) {
    FailMessage =
        NoValidScheduleParMsg + IDstr() + "\r\n" + "Select parameter and/or re-run DP calculation";
    throw Exception(FailMessage);
  }
  return m->OutputParameterArray[SchedValIndex].Value;
}

void TGenPwrCtrlSchedForm::CalcEquationError(double& Error) {
  // Error keeps whatever the caller put in when the control is inactive.
  if (!ActiveCheckFld->Checked()) return;
  const TCalcMode mode = OwningModelForm ? OwningModelForm->CalcMode : cmNone;
  if (!CalcScheduledMapValue(mode, SchedMapValue)) {
    // A schedule that cannot be evaluated is no equation the point can
    // converge on: the pass fails with the reason.
    Error = 0;
    // Said once per point: the start of the point already told why.
    if (!FShownMapFailure.empty() && FailMessage == FShownMapFailure) Abort();
    throw Exception(FailMessage.empty() ? PwrCalcEquationErrorMsg + IDstr() : FailMessage);
  }
  // Example with a model value of 98, a map value of 0.95, a factor of 100 and a design model
  // value of 100: the difference is 98 - 95 = 3, and the error becomes 0.03.
  const double diff = GetModelValue() - SchedMapValue * SFschedval;
  // Dividing by the design value gives a relative error. When that value is practically zero, the
  // plain difference is used to avoid dividing by it.
  Error = std::fabs(ModelValuedes) <= 1e-14 ? diff : diff / ModelValuedes;
}

bool TGenPwrCtrlSchedForm::CalcListEnd(TCalcMode Mode) {
  TCalcContext* m = OwningModelForm;
  if (ActiveCheckFld->Checked() && Mode == cmDesign && m) {
    const TOutputParameterArray& a = m->OutputParameterArray;
    // The indexes are needed by CellMapValue and GetModelValue, so they are set before either
    // runs. They stay in use for later modes until the next design calculation.
    MapXinIndex = a.GetOutputParameterArrayIndex(Trim(MapXinComboBoxFld->Text()));
    MapYinIndex = a.GetOutputParameterArrayIndex(Trim(MapYinComboBoxFld->Text()));
    SchedValIndex = a.GetOutputParameterArrayIndex(Trim(MapOutComboBoxFld->Text()));
    // An unknown parameter leaves the scale factor as it was. No message is given at this point,
    // and GetModelValue throws once the equation is evaluated.
    if (SchedValIndex >= 0) {
      if (!CalcScheduledMapValue(cmDesign, SchedMapValuedes)) {
        CompMessageDlg(FailMessage, mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
      }
      ModelValuedes = GetModelValue();
      SchedMapValue = SchedMapValuedes;
      // The map value is the divisor of the scale factor. The test also applies when scaling is
      // switched off.
      if (std::fabs(SchedMapValuedes) <= 1e-14) {
        CompMessageDlg(NoValidDesignMapOutputMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
      }
      // A model value of 120 and a map value of 0.8 give a factor of 150, and 0.8 * 150 is 120
      // again, so the error is zero at the design point. Without scaling the model has to meet the
      // map value itself.
      SFschedval = NoScaling() ? 1 : ModelValuedes / SchedMapValuedes;
      SFsched->SetValue(SFschedval);
    }
  } else {
    // Keeps the working power codes up to date when no design schedule is set up here, for an
    // inactive control too.
    PowerCodeInputs(Mode);
  }
  // The schedule control's design branch schedules the expression's value;
  // this control's design value is the power code.
  if (Mode == cmDesign) return TEqCtrlForm::CalcListEnd(Mode);
  return TSchedEqCtrlForm::CalcListEnd(Mode);
}

void TGenPwrCtrlSchedForm::ActiveCheckFldClick(TObject* Sender) {
  TSchedEqCtrlForm::ActiveCheckFldClick(Sender);
  const std::string name = Trim(FuelctrlCompnameComboBoxFld->Text());
  if (name.empty() || !OwningModelForm) return;
  // Looked up anew by name, because FuelctrlComp is set during CalcInit and may be empty or
  // outdated while the user edits.
  auto* f = dynamic_cast<TGenFuelCtrlForm*>(OwningModelForm->FindZOLcompform(name, this));
  if (!f) return;
  // Switching the schedule on sets both options of the fuel control. Switching it off changes
  // InputStateOpt and leaves ModelOpt as it is.
  if (ActiveCheckFld->Checked()) {
    f->ModelOpt->SetItemIndex(0);
    f->InputStateOpt->SetItemIndex(1);
  } else {
    f->InputStateOpt->SetItemIndex(0);
  }
}

// ---- form ----------------------------------------------------------------------------------

void TGenPwrCtrlSchedForm::InitializeControlStates() {
  TSchedEqCtrlForm::InitializeControlStates();
  TCalcContext* m = OwningModelForm;
  if (m) {
    // The chosen text is saved and put back because refilling the list can change it. The fuel
    // control list below is treated the same way.
    const std::string out = MapOutComboBoxFld->Text();
    m->OutputParameterArray.FillOutpParComboBoxFld(MapOutComboBoxFld);
    MapOutComboBoxFld->SetText(out);
    const std::string fuel = FuelctrlCompnameComboBoxFld->Text();
    FuelctrlCompnameComboBoxFld->SavedText = fuel;
    SetComboBoxList_with_CnameList_and_class(FuelctrlCompnameComboBoxFld, "TGenFuelCtrlForm", true,
                                             false, false, true);
    FuelctrlCompnameComboBoxFld->SetText(fuel);
  }
  UpdateModeLists();
  SFsched->SetEnabled(!NoScaling());
  // A case node may look at the schedule but not change it. Columns, row count, mode menu and
  // navigator are all limited for this, so a new way to edit the grid needs the same check.
  const bool caseNode = m && m->IsCase();
  for (int32_t c = 0; c < SchedMapsNumGrid->Columns()->Count(); ++c)
    SchedMapsNumGrid->Columns()->Items(c)->SetReadOnly(caseNode);
  SchedMapsNumGrid->RowCountFixed = caseNode;
  for (TMenuItem* i : {AddModeItem, DeleteModeItem, EditModeDescItem})
    i->SetEnabled(!caseNode);
  // A case node moves through the schedule but does not change its rows.
  SchedMapsNumGridNavigator->SetVisibleButtons(
      caseNode ? TButtonSet{ngbFirst, ngbPrior, ngbNext, ngbLast} : AllNumGridBtns);
  CtrlMapControlFrame->EnableDisableMapControl(SchedMapsNumGrid->Col() >= FirstSchedColIndex);
  // The power code can be edited only while the control is active and no case control supplies the
  // values.
  const bool inputs = ActiveCheckFld->Checked() && !(m && m->CaseControlActive());
  Input1->SetEnabled(inputs);
  Input1des->SetEnabled(inputs);
  // Set last so that the control can be switched on again whatever the base class did to the box.
  ActiveCheckFld->SetEnabled(true);
}

void TGenPwrCtrlSchedForm::SetScheduleValueCaption() {
  ScheduleValue->EditLabel()->SetCaption("Power code");
  ScheduleValue->SetCustomUnitStr("");
}

void TGenPwrCtrlSchedForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TSchedEqCtrlForm::OutputDataTo(OutPutTarget);
  TCalcContext* m = OwningModelForm;
  if (!m) return;
  const std::string id = CompParID();
  // This is the value straight from the schedule. The second output is the same value times the
  // scale factor, which is what the model is compared with.
  if (Omapsched->Checked())
    m->AddToOutput(this, OutPutTarget, "Schedvalmap" + id, SchedMapValue, Input1->ParType(),
                   CompUnitSystem());
  if (OscaledSchedValue->Checked())
    m->AddToOutput(this, OutPutTarget, "Schedval" + id, SFschedval * SchedMapValue,
                   Input1->ParType(), CompUnitSystem());
}

void TGenPwrCtrlSchedForm::GeneralDataToLines(TStrings* Lines) {
  // Calls TEqCtrlForm directly, so that lines TSchedEqCtrlForm might add about its own kind of
  // schedule do not appear. DesignDataToLines does the same.
  TEqCtrlForm::GeneralDataToLines(Lines);
  Lines->Add(std::string("Active") + (ActiveCheckFld->Checked() ? ": Checked" : ": Un-checked"));
  Lines->Add("Scheduled parameter: " + Trim(MapOutComboBoxFld->Text()));
  Lines->Add("Power mode: " + Trim(PowerModeComboBoxFld->Text()));
  if (!Trim(FuelctrlCompnameComboBoxFld->Text()).empty())
    Lines->Add("Fuel control component: " + Trim(FuelctrlCompnameComboBoxFld->Text()));
  if (!Trim(MapXinComboBoxFld->Text()).empty() || !Trim(MapYinComboBoxFld->Text()).empty()) {
    Lines->Add("Map input parameter X: " + Trim(MapXinComboBoxFld->Text()));
    Lines->Add("Map input parameter Y: " + Trim(MapYinComboBoxFld->Text()));
  }
  Lines->Add(CtrlMapControlFrame->IsLocal() ? "Schedule maps: Embedded (Local)"
                                            : "Schedule maps: File");
  Lines->Add(" ");
  Lines->Add("Power schedule:");
  Lines->Add(std::string(15, '-'));
  // AddToLines prints the columns named in this set, so all of them are entered, power code
  // included.
  TColIndexSet cols;
  for (int32_t c = 0; c < SchedMapsNumGrid->ColCount(); ++c)
    cols.insert(c);
  TStringList grid;
  SchedMapsNumGrid->AddToLines(&grid, cols, " ", 20, false);
  // The grid is written to a list of its own first, so that each row can be indented under the
  // heading.
  for (int32_t i = 0; i < grid.Count(); ++i)
    Lines->Add("   " + grid.Get(i));
}

void TGenPwrCtrlSchedForm::DesignDataToLines(TStrings* Lines) {
  TEqCtrlForm::DesignDataToLines(Lines);
  Lines->Add("Design power mode: " + Trim(DesPowerModeComboBoxFld->Text()));
  // The factor is listed only when scaling is on, since without scaling it is fixed at 1.
  if (NoScaling())
    Lines->Add("Schedule not scaled (No scaling)");
  else
    NumFldToLines(Lines, SFsched);
}
