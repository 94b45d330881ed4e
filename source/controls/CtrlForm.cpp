/*
 * Runs the input side of a control component: it builds the form, works out the commanded value of
 * Input1 and evaluates the user's expression. At each operating point CalcNewStateStart readies
 * the maps, reads the command and draws the random number; CalcListBegin reads the command again
 * and passes it through a first order lag. Input1valstst holds the commanded value and Input1val
 * the lagged one, both going to the output list. The expression draws on model outputs, the 1-D
 * table, the 2-D map, time and the random draw. CalcInit has to run first, since it registers the
 * lag.
 */
#include "source/controls/CtrlForm.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/options/EnvOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/GridGraphService.h"
#include "source/engine/Dynamics.h"
#include "source/engine/CalcContext.h"
#include "source/output/RandomService.h"
#include "vcl/ControlHelpers.h"
#include "vcl/Numerics.h"

ZOL_REGISTER_CLASS(TCtrlForm, TZOLmodelcompform)

namespace {

constexpr int32_t DesignTag = 11;
constexpr int32_t OffDesignTag = 22;
// Serves as "no limit" for the number fields and grid columns. It lies just under the largest
// finite double, about 1.797e308, so both it and its negative are finite values that can be
// compared normally.
constexpr double Huge = 1.7e308;

// Occurrences of Word in the upper-case text.
int CountWord(const std::string& UpperText, const std::string& Word) {
  int n = 0;
  for (size_t p = UpperText.find(Word); p != std::string::npos;
       p = UpperText.find(Word, p + Word.size()))
    ++n;
  return n;
}

// Turns an expression name back into the model's output name, the reverse of what
// InsertIntoExpression does to the dots: "A$1" becomes "A.1".
std::string DollarsToDots(const std::string& Name) {
  std::string s = Name;
  for (char& c : s)
    if (c == '$') c = '.';
  return s;
}

// The member pointer lets callers name the option box without touching the options form. A missing
// form or a missing box reads as unchecked, so the features behind the option stay off.
bool EnvChecked(TCheckFld* TEnvOptionsForm::*Field) {
  return EnvOptionsForm && (EnvOptionsForm->*Field) && (EnvOptionsForm->*Field)->Checked();
}

void DefineColumn(TNumGrid* Grid, int32_t Col, const char* Title) {
  TNumColumn* c = Grid->Columns()->Items(Col);
  c->Title()->SetCaption(Title);
  c->SetMin(-Huge);
  c->SetMax(Huge);
}

// A grid of two numeric columns titled First and Second, each taking any
// number, at its place on the page named Parent.
template <typename Grid>
Grid* MakeGrid(TFieldForm& Form, const char* Name, const char* Parent, const char* First,
               const char* Second) {
  auto* g = new Grid(&Form);
  g->SetName(Name);
  g->SetParent(dynamic_cast<TWinControl*>(Form.FindComponent(Parent)));
  g->SetBounds(8, 60, 200, 21);
  // The columns have to exist before DefineColumn can index them as items 0 and 1.
  g->SetColCount(2);
  DefineColumn(g, 0, First);
  DefineColumn(g, 1, Second);
  g->InitCells();
  return g;
}

} // namespace

// ---- creation --------------------------------------------------------------------------

// The operator buttons of the expression, their text inserted at the caret.
#define ZOL_OPERATOR_BUTTON(Name, Op, Left)                                                        \
  {                                                                                                \
    .ID = Name, .Kind = ikButton, .Label = Op, .Parent = "ExpressionGroupBox", .Bounds = {         \
      Left,                                                                                        \
      60,                                                                                          \
      22,                                                                                          \
      22                                                                                           \
    }                                                                                              \
  }

// Table from which the constructor builds the form's controls. Entries of kind ikCustom create
// their control in Make and must store the pointer in the form's member themselves, as other
// methods use those members without a null check. The pages are listed ahead of the controls that
// name them as Parent.
const TInputDecl TCtrlForm::Inputs[] = {
    {ZOL_INPUT(TCtrlForm, Input1), .Label = "Name input1", .Min = -Huge, .NumericType = ntGeneral,
     .Tag = OffDesignTag, .Parent = "General", .Prop = "_CtrlInput1", .Bounds = {8, 130, 200, 21}},
    {ZOL_INPUT(TCtrlForm, Input1des), .Label = "Name input1", .Min = -Huge,
     .NumericType = ntGeneral, .Tag = DesignTag, .Parent = "Design", .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, ActiveCheckFld), .Label = "Active",
     .Hint = "Uncheck to de-activate control", .Parent = "General", .Hidden = true, .Checked = true,
     .Bounds = {8, 160, 200, 21}},
    // The series/transient table.
    {ZOL_INPUT(TCtrlForm, TransTabSheet), .Label = "Transient", .Parent = "PageControl1"},
    {ZOL_INPUT(TCtrlForm, TransEnable), .Label = "Active",
     .Hint = "Enable transient/steady-state series \r\ninput if more than 1 input row",
     .Parent = "TransTabSheet", .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, TimeConst1NumFld), .Label = "Time constant",
     .Hint = "Transient table output first order lag time constant", .ParType = ptTime,
     .Min = -Huge, .Parent = "TransTabSheet", .Bounds = {8, 32, 200, 21}},
    {.ID = "TransGrid",
     .Kind = ikCustom,
     .Parent = "TransTabSheet",
     .Make =
         [](TFieldForm& F) {
           static_cast<TCtrlForm&>(F).TransGrid =
               MakeGrid<TTimeSeriesGrid>(F, "TransGrid", "TransTabSheet", "Time/Point", "X1");
         }},
    {ZOL_INPUT(TCtrlForm, TransGraphBtn), .Label = "&Graph", .Parent = "TransTabSheet",
     .Bounds = {220, 8, 75, 25}},
    // The 1-D table.
    {ZOL_INPUT(TCtrlForm, TableTabSheet), .Label = "1D-Table", .Parent = "PageControl1",
     .Hidden = true},
    {.ID = "TableNumGrid",
     .Kind = ikCustom,
     .Parent = "TableTabSheet",
     .Make =
         [](TFieldForm& F) {
           static_cast<TCtrlForm&>(F).TableNumGrid =
               MakeGrid<TNumGrid>(F, "TableNumGrid", "TableTabSheet", "Input", "Result");
         }},
    {ZOL_INPUT(TCtrlForm, TableInputComboBox), .Parent = "TableTabSheet",
     .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, TableInterpolType), .Parent = "TableTabSheet",
     .Items = "Linear\nQuadratic", .Bounds = {8, 32, 200, 21}},
    {ZOL_INPUT(TCtrlForm, TableExtrapolType), .Parent = "TableTabSheet",
     .Items = "Fix at edge value\nExtrapolate", .Bounds = {8, 32, 200, 21}},
    {ZOL_INPUT(TCtrlForm, Ctrl1DScheduleGraphBtn), .Label = "&Graph", .Parent = "TableTabSheet",
     .Bounds = {220, 8, 75, 25}},
    // The 2-D schedule map.
    {ZOL_INPUT(TCtrlForm, MapTabSheet), .Label = "2D-Map", .Parent = "PageControl1",
     .Hidden = true},
    {ZOL_INPUT(TCtrlForm, MapXinComboBoxFld), .Parent = "MapTabSheet", .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, MapYinComboBoxFld), .Parent = "MapTabSheet", .Bounds = {8, 32, 200, 21}},
    {.ID = "CtrlMapControlFrame",
     .Kind = ikCustom,
     .Parent = "MapTabSheet",
     .Make =
         [](TFieldForm& F) {
           // The frame is owned by the form, while the member assigned at the end is only a plain
           // reference to it. The map itself is attached later, in FormCreate.
           auto* f = new TMapControlFrame(&F);
           f->SetName("CtrlMapControlFrame");
           f->SetParent(static_cast<TCtrlForm&>(F).MapTabSheet);
           f->SetBounds(8, 60, 200, 21);
           // A control's schedule map is embedded in the project unless chosen otherwise.
           f->MapLocalRadioBtnFld->SetChecked(true);
           f->MapFileRadioBtnFld->SetChecked(false);
           static_cast<TCtrlForm&>(F).CtrlMapControlFrame = f;
         }},
    {ZOL_INPUT(TCtrlForm, MapInterpolType), .Parent = "MapTabSheet", .Items = "Linear\nQuadratic",
     .Bounds = {8, 200, 200, 21}},
    // The expression, for the descendants that use one.
    {ZOL_INPUT(TCtrlForm, ExpressionGroupBox), .Label = "Expression", .Parent = "General",
     .Hidden = true, .Bounds = {8, 190, 200, 21}},
    {ZOL_INPUT(TCtrlForm, OutputParNameComboBox), .Parent = "ExpressionGroupBox",
     .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, ExpressionFld), .Parent = "ExpressionGroupBox",
     .Bounds = {8, 32, 200, 21}},
    ZOL_OPERATOR_BUTTON("PlusBtn", "+", 8),
    ZOL_OPERATOR_BUTTON("MinusBtn", "-", 32),
    ZOL_OPERATOR_BUTTON("TimesBtn", "*", 56),
    ZOL_OPERATOR_BUTTON("DivBtn", "/", 80),
    ZOL_OPERATOR_BUTTON("PowerBtn", "^", 104),
    ZOL_OPERATOR_BUTTON("OpenBtn", "(", 128),
    ZOL_OPERATOR_BUTTON("CloseBtn", ")", 152),
    // Output checks.
    {ZOL_INPUT(TCtrlForm, Oinput1), .Label = "Control Input1", .Parent = "OutpTSheet",
     .Bounds = {8, 8, 200, 21}},
    {ZOL_INPUT(TCtrlForm, Oinput1cmd), .Label = "Control Input1 command", .Parent = "OutpTSheet",
     .Hidden = true, .Bounds = {8, 28, 200, 21}},
};
ZOL_DECLARED_INPUTS_OF(TCtrlForm)

#undef ZOL_OPERATOR_BUTTON

ZOL_DECLARED_PROPERTY_TABLE(TCtrlForm, TZOLmodelcompform,
                            DoubleProp("_SFxin", &TCtrlForm::SFxin, &TCtrlForm::SetSFxin),
                            DoubleProp("_SFyin", &TCtrlForm::SFyin, &TCtrlForm::SetSFyin),
                            DoubleProp("_SFout", &TCtrlForm::SFout, &TCtrlForm::SetSFout))

TCtrlForm::TCtrlForm(TComponent* AOwner) : TZOLmodelcompform(AOwner) {
  SetCaption("Control");
  BuildInputs(DeclaredInputs());
  for (const char* name :
       {"PlusBtn", "MinusBtn", "TimesBtn", "DivBtn", "PowerBtn", "OpenBtn", "CloseBtn"}) {
    // The operator buttons have no member of their own, so they are found by name. The names in
    // this list must match the declared table exactly, since the result is used without a check.
    auto* b = static_cast<TButton*>(FindComponent(name));
    b->OnClick = [this, b](TObject*) { InsertIntoExpression(b->Caption()); };
  }
  OutputParNameComboBox->OnSelect = [this](TObject*) {
    const std::string name = OutputParNameComboBox->Text();
    if (name.empty()) return;
    InsertIntoExpression(name);
  };
  TableInputComboBox->OnChange = [this](TObject*) {
    // Cell 0,0 is the title of the table's input column, so it follows the chosen input.
    // InitializeControlStates writes the same cell again for changes that do not come through this
    // handler.
    TableNumGrid->SetCells(0, 0, TableInputComboBox->Text());
  };
  // The stored interpolation choice goes to the map frame, which applies it
  // to the map at every initialisation.
  MapInterpolType->OnAfterRead = [this](TObject*) {
    CtrlMapControlFrame->MapInterPolTypeComboBoxFld->SetItemIndex(MapInterpolType->ItemIndex());
    // Reading may happen before FormCreate has made the map, hence the test. Item 1 selects
    // quadratic; any other index, including -1 for no choice, gives linear.
    if (Map) Map->InterpolationType = MapInterpolType->ItemIndex() == 1 ? itQuadratic : itLinear;
  };
  CtrlEqParser = new TQZParser(this);
  CtrlEqParser->SetName("CtrlEqParser");

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  // All menu items share one handler, which tells them apart by pointer. Each must therefore be
  // kept in its member, or PopupMenuItemClick cannot recognise it.
  auto item = [this](const char* Name, const char* Caption) {
    auto* i = new TMenuItem(this);
    i->SetName(Name);
    i->SetCaption(Caption);
    i->OnClick = [this, i](TObject*) { PopupMenuItemClick(i); };
    PopupMenu1->Items()->Add(i);
    return i;
  };
  EditTimeItem = item("EditTimeItem", "&Edit time");
  DeleteRowItem = item("DeleteRowItem", "&Delete");
  InsertRowItem = item("InsertRowItem", "&Insert");
  AddRowItem = item("AddRowItem", "&Add");
  PasteItem = item("PasteItem", "&Paste from  clipboard");
  CopyItem = item("CopyItem", "&Copy to clipboard");
  // Editing a time makes sense only for the series grid, so the item is hidden when the menu opens
  // on the 1-D table, which shares this menu.
  PopupMenu1->OnPopup = [this](TObject*) { EditTimeItem->SetVisible(PopupGrid() == TransGrid); };
  TransGrid->SetPopupMenu(PopupMenu1);
  TableNumGrid->SetPopupMenu(PopupMenu1);

  OnActivate = [this](TObject* s) { FormActivate(s); };
  TransEnable->OnClick = [this](TObject* s) { TransEnableClick(s); };
  TransGraphBtn->OnClick = [this](TObject* s) { TransGraphBtnClick(s); };
  Ctrl1DScheduleGraphBtn->OnClick = [this](TObject* s) { Ctrl1DScheduleGraphBtnClick(s); };
  ActiveCheckFld->OnClick = [this](TObject* s) { ActiveCheckFldClick(s); };
}

// The body runs before the members are destroyed, so the frame has already let go of the map when
// the unique_ptr frees it. The frame is owned by the form and outlives Map during destruction.
TCtrlForm::~TCtrlForm() {
  // The frame's map pointer refers to Map.
  if (CtrlMapControlFrame) CtrlMapControlFrame->Map = nullptr;
}

// The form owns the map through Map and the frame only borrows the raw pointer. Whoever replaces
// or frees Map must update the frame's pointer too, as FormDestroy does.
void TCtrlForm::FormCreate(TObject* Sender) {
  TZOLmodelcompform::FormCreate(Sender);
  TMap* handle = nullptr;
  Map = std::make_unique<TMap2in_1out>(mtGen2in1out, this, std::vector<std::string>{"Schedule"},
                                       CtrlMapControlFrame->MapFileNameFld->Text(),
                                       "Generic Schedule Map", &handle);
  CtrlMapControlFrame->Map = Map.get();
}

void TCtrlForm::FormShow(TObject* Sender) {
  TZOLmodelcompform::FormShow(Sender);
  CtrlMapControlFrame->InitializeMapControlFrame(
      this, Map.get(), {"", "", "", "", ""}, {"Xin", "Yin", "Out", "", ""}, "Controller map",
      {ptNone, ptNone, ptNone, ptNone, ptNone}, nullptr, nullptr, false, false);
  // Row deletion asks for no confirmation until FormActivate takes the setting from the model's
  // options; without a model it stays this way.
  TransGrid->ConfirmDelete = false;
}

void TCtrlForm::FormDestroy(TObject* Sender) {
  // The frame's pointer is cleared before the map is freed, so the frame never holds a dangling
  // pointer while the base class finishes.
  CtrlMapControlFrame->Map = nullptr;
  Map.reset();
  TZOLmodelcompform::FormDestroy(Sender);
}

// The base class decides first whether the dialog may close. If it accepted and the map page is in
// use, the map data must also be saved; a failed save sets the result back to mrNone, which keeps
// the dialog open.
void TCtrlForm::OKbtnClick(TObject* Sender) {
  TZOLmodelcompform::OKbtnClick(Sender);
  if (ModalResult() == mrOk && MapTabSheet->TabVisible() &&
      !CtrlMapControlFrame->SaveMapDataToModel())
    SetModalResult(mrNone);
}

void TCtrlForm::FormActivate(TObject*) {
  // Puts the cursor on the first row below the titles, in the first value column, so that typing
  // does not land in the time column.
  TransGrid->SetRow(TransGrid->FixedRows());
  TransGrid->SetCol(1);
  if (OwningModelForm) TransGrid->ConfirmDelete = OwningModelForm->OptionValues().ConfirmGridRowDel;
}

// Finds the grid the menu was opened on. When the menu belongs to something that is not a number
// grid, or to nothing, the series grid is used, so the result is the target of every menu command.
TNumGrid* TCtrlForm::PopupGrid() const {
  auto* g = dynamic_cast<TNumGrid*>(PopupMenu1->PopupComponent);
  return g ? g : TransGrid;
}

void TCtrlForm::PopupMenuItemClick(TMenuItem* Item) {
  TNumGrid* g = PopupGrid();
  if (Item == EditTimeItem) {
    if (g == TransGrid) TransGrid->TimeEditDialog(TransGrid->Row());
  } else if (Item == DeleteRowItem) {
    g->DeleteARow(g->Row());
  } else if (Item == InsertRowItem) {
    g->InsertRow(g->Row());
  } else if (Item == AddRowItem) {
    // Inserting at RowCount, one past the last row, appends a row, whereas the insert command uses
    // the current row.
    g->InsertRow(g->RowCount());
  } else if (Item == PasteItem) {
    g->PasteFromClipboard();
  } else if (Item == CopyItem) {
    g->CopyToClipboard();
  }
}

void TCtrlForm::TransEnableClick(TObject*) {
  // While the form is hidden, for instance when stored data sets the box, the states are not
  // worked out here; that is left to the callers of InitializeControlStates.
  if (Visible()) InitializeControlStates();
}

void TCtrlForm::ActiveCheckFldClick(TObject*) {
  if (Visible()) InitializeControlStates();
}

void TCtrlForm::TransGraphBtnClick(TObject*) {
  ShowGridGraph(ggkTransInput, this, TransGrid);
}

void TCtrlForm::Ctrl1DScheduleGraphBtnClick(TObject*) {
  ShowGridGraph(ggkSchedule, this, TableNumGrid);
}

// ---- properties ----------------------------------------------------------------------------

double TCtrlForm::MapSF(int32_t i) const {
  if (!Map || i < 1 || i > 5) return 1;
  return Map->SF[static_cast<size_t>(i)];
}

void TCtrlForm::SetMapSF(int32_t i, double v) {
  if (Map && i >= 1 && i <= 5) Map->SF[static_cast<size_t>(i)] = v;
}

// ---- series input ----------------------------------------------------------------------------

bool TCtrlForm::ModelCaseControlActive() {
  return OwningModelForm && OwningModelForm->CaseControlActive();
}

// The lookup goes by component name and also reports the controlling component and its index,
// which are not needed here. Without a model nothing counts as controlled.
bool TCtrlForm::CaseControlled() {
  TZOLcompform* caseCtrl = nullptr;
  int32_t index = 0;
  return OwningModelForm &&
         OwningModelForm->ComponentCaseControlled(CompName->Text(), caseCtrl, index);
}

bool TCtrlForm::FieldCaseControlled(const std::string& FldName) {
  return OwningModelForm &&
         OwningModelForm->ComponentNumFldCaseControlled(CompName->Text(), FldName);
}

// Gatekeeper for the series table: the case must be a steady-state series or a transient, and no
// case control may be active in the model. Both the visibility of the page and the deletion of
// unused table data depend on it.
bool TCtrlForm::SeriesInputAllowed() {
  if (!OwningModelForm) return false;
  const TCaseType t = OwningModelForm->GetCaseType();
  return (t == ctpStStSeries || t == ctpTransient) && !ModelCaseControlActive();
}

void TCtrlForm::SetTransTabSheetVisibleEnabledState() {
  TransTabSheet->SetTabVisible(SeriesInputAllowed() && TransTabSheet->Tag() != -2);
  // GetSeriesInputValue tests Enabled as well as Checked. Tying the box to the page means that a
  // ticked box on a hidden page does not bring the table into the calculation.
  TransEnable->SetEnabled(TransTabSheet->TabVisible());
}

// At design all three values become equal, so the lag has no difference between command and result
// to start from. If the design field is not shown, Input1valdes keeps its earlier value. With
// automatic reset on, the off-design field takes over the design value.
void TCtrlForm::SetDesignInput() {
  if (Design->TabVisible() && Input1des->Visible()) Input1valdes = Input1des->Value();
  if (AutoResetToDesign()) Input1->SetValue(Input1valdes);
  Input1valstst = Input1val = Input1valdes;
}

bool TCtrlForm::TableMode(TCalcMode Mode) {
  return Mode == cmStStSeries || Mode == cmTransient || Mode == cmTransInitStSt ||
         Mode == cmCaseCtrl;
}

// Starts with the field's own value and replaces it only if every condition for the table holds,
// so each early return leaves a usable result. Col 0 is the time or point column and the values
// start at 1. The unnamed parameter is not used.
void TCtrlForm::GetSeriesInputValue(TCalcMode CalcMode, int32_t Col, double& Value, double&,
                                    TNumFld* Field) {
  Value = static_cast<double>(Field->Value());
  if (!TableMode(CalcMode) || !TransEnable->Checked() || !TransEnable->Enabled()) return;
  // The title row counts as a row, so a RowCount of 2 means a single data row, which is not a
  // series. Three rows, or two data rows, are the least that bring the table in.
  if (Col >= TransGrid->ColCount() || TransGrid->RowCount() <= 2 || !OwningModelForm) return;
  // Fills TimeRow with the table's values at the model's current time. TimeRow is only read after
  // this succeeds, and its size is checked separately from the column count.
  if (!TransGrid->CalcTimeRowAtTime(OwningModelForm->TransTime)) return;
  if (Col >= static_cast<int32_t>(TransGrid->TimeRow.size())) return;
  Value = TransGrid->TimeRow[static_cast<size_t>(Col)];
  // The field is updated too, so it shows what is being used. A later call that does not reach the
  // table therefore starts from this number, not from what the user typed.
  Field->SetValue_inside_MinMax(Value);
  // The table value replaces the expression text as well. EvaluateExpression then sees a changed
  // text, parses it again and yields this number.
  if (ExpressionFld->Visible()) ExpressionFld->SetText(FloatToStr(Value));
}

void TCtrlForm::CommandedInput1(TCalcMode Mode) {
  if (Mode == cmDesign)
    SetDesignInput();
  else
    GetSeriesInputValue(Mode, 1, Input1valstst, Input1valdes, Input1);
}

// Fnr is the number CalcInit received when it registered the lag. If there is no model, or no
// first order function under that number, the input passes through without delay.
double TCtrlForm::Lag(int32_t Fnr, TCalcMode Mode, double Tau, double Xin) const {
  TFirstOrder* lag =
      OwningModelForm ? OwningModelForm->Dynamics.TransFunction<TFirstOrder>(Fnr) : nullptr;
  if (!lag) return Xin;
  return lag->Ffirstorder(Mode, OwningModelForm->dt, Tau, Xin);
}

// Refreshes an output that is already in the list, so expressions evaluated later read the current
// value. An unknown name is ignored. Entries are stored in scaled units: with a Scale of 1000 an
// SI value of 5000 is stored as 5, and a Scale of 0 stores it unscaled.
void TCtrlForm::UpdateOutputEntry(const std::string& Name, double SIValue) {
  if (!OwningModelForm || Name.empty()) return;
  TOutputParameterArray& a = OwningModelForm->OutputParameterArray;
  const int32_t i = a.GetOutputParameterArrayIndex(Name);
  if (i < 0) return;
  const double scale = a.Entry(i).Scale;
  a.SetValue(i, scale != 0 ? SIValue / scale : SIValue);
}

// ---- protocol ------------------------------------------------------------------------------

bool TCtrlForm::CalcInit() {
  if (!TZOLmodelcompform::CalcInit()) return false;
  if (OwningModelForm)
    Input1FirstOrderFnr =
        OwningModelForm->Dynamics.AddTransFunction(std::make_unique<TFirstOrder>());
  SetTransTabSheetVisibleEnabledState();
  return true;
}

bool TCtrlForm::CalcNewStateStart(TCalcMode CalcMode) {
  if (!TZOLmodelcompform::CalcNewStateStart(CalcMode)) return false;
  InitMaps();
  CommandedInput1(CalcMode);
  // One draw per operating point from the model's seeded service; GAUSS is
  // the normal quantile of the same number, so both stay fixed for the point.
  RandomValueForNewStateCalc = ModelRandomService().Uniform();
  // The quantile maps the uniform number onto a standard normal one: a draw of 0.5 gives 0, larger
  // draws give positive values and smaller ones negative values.
  GaussValueForNewStateCalc = InvCumNorm(RandomValueForNewStateCalc);
  return true;
}

bool TCtrlForm::CalcListBegin(TCalcMode Mode) {
  if (!TZOLmodelcompform::CalcListBegin(Mode)) return false;
  CommandedInput1(Mode);
  // Input1valstst stays the undelayed command, and only Input1val carries the lag. Keeping them
  // apart lets both be reported side by side.
  Input1val =
      Lag(Input1FirstOrderFnr, Mode, static_cast<double>(TimeConst1NumFld->Value()), Input1valstst);
  // The names are empty until OutputDataTo has built them, and UpdateOutputEntry ignores an empty
  // name, so a pass before that changes nothing.
  if (Oinput1->Checked()) UpdateOutputEntry(FOutName1, Input1val);
  if (Oinput1cmd->Checked()) UpdateOutputEntry(FOutName1cmd, Input1valstst);
  return true;
}

void TCtrlForm::OutputDataTo(TOutputTarget OutPutTarget) {
  TZOLmodelcompform::OutputDataTo(OutPutTarget);
  if (!OwningModelForm) return;
  const std::string id = CompParID();
  // The names are built even when neither box is ticked, and they must be the same ones that
  // CalcListBegin uses to find the entries again. The command differs from the lagged value by
  // "cmd" before the component id.
  FOutName1.assign(Input1_Name).append(id);
  FOutName1cmd.assign(Input1_Name).append("cmd").append(id);
  if (Oinput1->Checked())
    OwningModelForm->AddToOutput(this, OutPutTarget, FOutName1, Input1val, Input1->ParType(),
                                 CompUnitSystem());
  if (Oinput1cmd->Checked())
    OwningModelForm->AddToOutput(this, OutPutTarget, FOutName1cmd, Input1valstst, Input1->ParType(),
                                 CompUnitSystem());
}

bool TCtrlForm::CheckComponent(TCalcMode Mode) {
  if (!TZOLmodelcompform::CheckComponent(Mode)) return false;
  const std::string text = Trim(ExpressionFld->Text());
  // An empty expression is an error only when it would really be used: past initialisation, with
  // the expression shown, the control active, and neither case control nor the series table
  // supplying the value.
  if (Mode > cmInit && ExpressionGroupBox->Visible() && !CaseControlled() &&
      ActiveCheckFld->Checked() && !TransEnable->Checked() && text.empty()) {
    CompMessageDlg(ExpressionEmptyMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  const std::string upper = UpperCase(text);
  // One draw serves the whole operating point, so a second RANDOM would repeat the same number and
  // not be independent of the first. The same holds for GAUSS below.
  if (CountWord(upper, "RANDOM") > 1) {
    CompMessageDlg(TooManyRandomMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (CountWord(upper, "GAUSS") > 1) {
    CompMessageDlg(TooManyGaussMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

bool TCtrlForm::InitMaps() {
  // The map is prepared only if the expression mentions MAPOUT, so an unused or unfilled map
  // cannot make this step fail. The search ignores case, as the variable lookup does.
  if (UpperCase(ExpressionFld->Text()).find("MAPOUT") != std::string::npos) {
    if (!Map || !CtrlMapControlFrame->InitMap(this, Map.get())) return false;
  }
  TableNumGrid->Extrapolate = TableExtrapolType->ItemIndex() == 1;
  return true;
}

void TCtrlForm::InitializeMapControls() {
  TZOLmodelcompform::InitializeMapControls();
  if (MapTabSheet->TabVisible()) {
    CtrlMapControlFrame->SetNoScalingOptionEnabled(true);
    CtrlMapControlFrame->SetInterpolationOptionEnabled(true);
  }
}

void TCtrlForm::CustomReadFromXML(TXmlNode Node) {
  TZOLmodelcompform::CustomReadFromXML(Node);
  // Only an embedded map has its data in the project node. The choice is asked after the base
  // class has read its part.
  if (CtrlMapControlFrame->IsLocal()) ReadLocalMapFromXml(Map.get(), Node, "CtrlMap");
}

void TCtrlForm::CustomWriteToXML(TXmlNode Node) {
  TZOLmodelcompform::CustomWriteToXML(Node);
  // The map is written in both cases; the last argument tells it whether its data is embedded.
  if (Node && Map) Map->WriteMapToXml(Node, "CtrlMap", CtrlMapControlFrame->IsLocal());
}

// ---- control states ------------------------------------------------------------------------

void TCtrlForm::InitializeControlStatesForCalc() {
  struct TOnShow {
    bool& Flag;
    ~TOnShow() { Flag = false; }
  } onShow{FOutputListsOnShow = !Visible()};
  InitializeControlStates();
}

// Works from broad to narrow: the base class and the loop over General set the basic states, and
// later steps only take rights away. Moving the lines for ExpressionGroupBox or Input1 ahead of
// the loop would let the loop enable them again.
void TCtrlForm::InitializeControlStates() {
  TZOLmodelcompform::InitializeControlStates();
  TCalcContext* m = OwningModelForm;
  if (m) {
    const bool active = ActiveCheckFld->Checked();
    for (int i = 0; i < General->ControlCount(); ++i) {
      TControl* c = General->Controls(i);
      // ActiveCheckFld is left out because disabling it would leave no way to switch the control
      // back on. The owner test restricts the loop to controls that belong to this form.
      if (c != ActiveCheckFld && c->Owner() == this)
        c->SetEnabled(active && ControlActiveForCfgAndCase(c, true));
    }
  }
  if (m && !FOutputListsOnShow) {
    m->FillOutputNames(OutputParNameComboBox->Items());
    if (TableTabSheet->TabVisible()) {
      // Refilling the items can disturb the text of a combo box, so the user's choice is kept and
      // put back afterwards. This also preserves a name that is no longer in the list.
      const std::string saved = TableInputComboBox->Text();
      m->FillOutputNames(TableInputComboBox->Items());
      TableInputComboBox->Items()->Add(TableInputTimeItem);
      TableInputComboBox->SetText(saved);
      // TABLEOUT and MAPOUT are offered only while their page is shown, and are added after the
      // model's names have been filled in.
      OutputParNameComboBox->Items()->Add("TABLEOUT");
    }
    if (MapTabSheet->TabVisible()) {
      OutputParNameComboBox->Items()->Add("MAPOUT");
      for (TComboBoxFld* c : {MapXinComboBoxFld, MapYinComboBoxFld}) {
        const std::string saved = c->Text();
        m->FillOutputNames(c->Items());
        c->SetText(saved);
      }
    }
  }
  const TCaseType t = m ? m->GetCaseType() : ctpNone;
  // A lag matters only when time passes, so its constant and the separate command output are open
  // for transients. A configuration also leaves them open, as its cases may be transient.
  const bool transientOrCfg = t == ctpTransient || (m && m->IsConfig());
  TimeConst1NumFld->SetEnabled(transientOrCfg);
  Oinput1cmd->SetEnabled(transientOrCfg);
  switch (t) {
  case ctpDesSeries:
    TransTabSheet->SetCaption("DP Series");
    break;
  case ctpStStSeries:
    TransTabSheet->SetCaption("St.St. OD Series");
    break;
  case ctpTransient:
    TransTabSheet->SetCaption("Transient");
    break;
  default:
    TransTabSheet->SetCaption("Series");
  }
  SetTransTabSheetVisibleEnabledState();
  InitializeMapControls();
  const bool byCase = ExpressionMayBeCaseControlled && CaseControlled();
  ExpressionGroupBox->SetCaption(byCase ? ExpresDisabledText : ExpresEnabledText);
  if (byCase) ExpressionGroupBox->SetEnabled(false);
  const bool seriesDriven = m && m->SeriesCaseType() && TransEnable->Checked();
  // Reads the state left by the steps above and can only turn it off. The field is closed when the
  // series table or a case control supplies its value.
  Input1->SetEnabled(Input1->Enabled() && !seriesDriven && !FieldCaseControlled("Input1"));
  TNumColumn* c0 = TransGrid->Columns()->Items(0);
  // Only a transient has real time in column 0; in other cases it holds point numbers without a
  // unit, so title, parameter type and menu text change together.
  if (t == ctpTransient) {
    c0->Title()->SetCaption("Time");
    c0->SetParType(ptTime);
    EditTimeItem->SetCaption("&Edit time");
  } else {
    c0->Title()->SetCaption("Point");
    c0->SetParType(ptNone);
    EditTimeItem->SetCaption("&Edit point value");
  }
  TableNumGrid->SetCells(0, 0, TableInputComboBox->Text());
}

void TCtrlForm::SetDescrLabelCaption() {
  TZOLmodelcompform::SetDescrLabelCaption();
  TZOLcomp* b = Block();
  if (!b) return;
  // An inactive control is marked on its block.
  for (int i = 0; i < b->ControlCount(); ++i)
    if (auto* l = dynamic_cast<TCustomLabel*>(b->Controls(i)); l && l->Tag() == 2) {
      // The text is written in both cases, so switching the control on again removes the mark.
      // Where the box is hidden, the control counts as active. Only the first label with Tag 2 is
      // touched.
      l->SetCaption(ActiveCheckFld->Visible() && !ActiveCheckFld->Checked() ? "X" : "");
      return;
    }
}

bool TCtrlForm::ControlActive(TControl* AControl) {
  // With the control switched off everything but the Active box becomes inactive. If the box is
  // not shown, its value is ignored, because the user could not change it.
  return TZOLmodelcompform::ControlActive(AControl) &&
         (ActiveCheckFld->Checked() || !ActiveCheckFld->Visible() || AControl == ActiveCheckFld);
}

bool TCtrlForm::ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0) {
  // The series page is judged by case type alone here; the case control test is added in
  // SeriesInputAllowed.
  if (AControl == TransTabSheet) {
    const TCaseType t = OwningModelForm ? OwningModelForm->GetCaseType() : ctpNone;
    return t == ctpStStSeries || t == ctpTransient;
  }
  return TZOLmodelcompform::ControlActiveForCfgAndCase(AControl, IncludeTag0);
}

void TCtrlForm::EnableDisableControlsbyCaseTypeandCfg() {
  SetTransTabSheetVisibleEnabledState();
  TZOLmodelcompform::EnableDisableControlsbyCaseTypeandCfg();
}

// Design input is open in design cases and, since a configuration has no fixed case type of its
// own, whenever the model is not a case. Without a model nothing restricts it.
bool TCtrlForm::DesignEnabled() {
  if (!OwningModelForm) return true;
  const TCaseType t = OwningModelForm->GetCaseType();
  return t == ctpDesign || t == ctpDesSeries || !OwningModelForm->IsCase();
}

// Called for its message only and changes no data. It stays silent when the dialog was cancelled
// or when the scheduler is absent or steers another component; names are compared without regard
// to case or outer blanks.
void TCtrlForm::WarnIfOperatingEnvelopeCaseControlled() {
  if (ModalResult() == mrCancel || !OwningModelForm) return;
  TZOLcompform* sched = OwningModelForm->Find1stComponentbyClass("TOperEnvSchedForm");
  if (!sched) return;
  auto* combo = dynamic_cast<TComboBoxFld*>(sched->FindComponent("OperEncSchedCtrlCompCBoxFld"));
  if (!combo || !SameText(Trim(combo->Text()), Trim(CompName->Text()))) return;
  MessageDlg(Format("Input type/mode changed of %s\r\nwhile controlled by Operating Envelope "
                    "Scheduler.\r\n\r\nNote that this disables, enables or changes the series "
                    "parameter(s) in the scheduler.\r\nInspect and update Operating Envelope "
                    "Scheduler.",
                    {IDstr()}),
             mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// ---- reports ---------------------------------------------------------------------------------

void TCtrlForm::NumFldToLines(TStrings* Lines, TNumFld* Fld) {
  TEditToLines(Lines, Fld->EditLabel()->Caption(), Fld->Name(), Fld);
}

void TCtrlForm::GeneralDataToLines(TStrings* Lines) {
  TZOLmodelcompform::GeneralDataToLines(Lines);
  NumFldToLines(Lines, Input1);
  if (TimeConst1NumFld->Visible() && TimeConst1NumFld->Enabled())
    NumFldToLines(Lines, TimeConst1NumFld);
}

void TCtrlForm::DesignDataToLines(TStrings* Lines) {
  TZOLmodelcompform::DesignDataToLines(Lines);
  NumFldToLines(Lines, Input1des);
}

void TCtrlForm::TransientDataToLines(TStrings* Lines) {
  TZOLmodelcompform::TransientDataToLines(Lines);
  if (!TransTabSheet->TabVisible() || TransGrid->RowCount() <= 2) return;
  Lines->Add(" ");
  Lines->Add("Series control input data:");
  // The 26 dashes match the length of the heading above, so both must change together.
  Lines->Add(std::string(26, '-'));
  TColIndexSet cols;
  for (int32_t c = 0; c < TransGrid->ColCount(); ++c)
    if (TNumColumn* col = TransGrid->ColumnOf(c); col && col->Visible()) cols.insert(c);
  // The grid writes into a temporary list first, so that each line can be indented by three blanks
  // before it joins the report.
  std::unique_ptr<TStringList> grid(new TStringList());
  TransGrid->AddToLines(grid.get(), cols, " ", 12, true);
  for (int i = 0; i < grid->Count(); ++i)
    Lines->Add("   " + grid->Get(i));
}

void TCtrlForm::AfterModelLoad() {
  TZOLmodelcompform::AfterModelLoad();
  AfterLoad();
}

// ---- unused series input ------------------------------------------------------------------

void TCtrlForm::BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                           bool& AllowDelete,
                                                           const std::string& ANodeCfgIDPath) {
  TZOLmodelcompform::BeforeCheckDeleteInheritedNodesInChildCfgs(Sender, ACfgNode, AllowDelete,
                                                                ANodeCfgIDPath);
  // The label tells the user, when inherited data is about to be deleted, that the table is not
  // visible in the present case.
  TransGrid->SetCustomIDstring(SeriesInputAllowed() ? "Transient/Series table"
                                                    : "Transient/Series table (HIDDEN)");
}

void TCtrlForm::DeleteUnusedTransientInput(bool AlwaysEnforceXMLchanged,
                                           const std::string& EventDescription,
                                           const std::string& LastMsgLine, bool& DeleteAborted) {
  // Set before the early return, so that callers get a definite answer even without a model. It
  // also overwrites whatever the caller passed in.
  DeleteAborted = false;
  if (!OwningModelForm) return;
  OwningModelForm->DeleteUnusedTransGridInput(TransGrid, TransEnable, AlwaysEnforceXMLchanged,
                                              IDstr(), EventDescription, LastMsgLine,
                                              DeleteAborted);
}

bool TCtrlForm::BeforeWriteToXmlCheck() {
  if (!TZOLmodelcompform::BeforeWriteToXmlCheck()) return false;
  // Saving goes on at once if the option is off or the table is in use. Otherwise the user is
  // asked about the unused data, and a refusal makes the result false, which stops the save.
  if (!EnvChecked(&TEnvOptionsForm::DeleteUnusedTransientInputsCheckBox) || SeriesInputAllowed())
    return true;
  bool aborted = false;
  DeleteUnusedTransientInput(false, "upon saving the Case", "Ok to Delete; Cancel will abort.",
                             aborted);
  return !aborted;
}

void TCtrlForm::CompCaseTypeCheck() {
  TZOLmodelcompform::CompCaseTypeCheck();
  if (!EnvChecked(&TEnvOptionsForm::DeleteUnusedTransientInputsCheckBox) || SeriesInputAllowed())
    return;
  bool aborted = false;
  DeleteUnusedTransientInput(false,
                             "upon changing to a non-OD series Case type or adding a case control",
                             "Delete now?", aborted);
}

void TCtrlForm::CompCaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange) {
  TZOLmodelcompform::CompCaseTypeChanged(AlwaysEnforceXMLchanged, AbortCaseChange);
  // An abort from the base class must be honoured before going on, because
  // DeleteUnusedTransientInput resets the flag to false at its start.
  if (AbortCaseChange) return;
  if (!EnvChecked(&TEnvOptionsForm::DeleteUnusedTransientInputsCheckBox) || SeriesInputAllowed())
    return;
  DeleteUnusedTransientInput(AlwaysEnforceXMLchanged,
                             "upon changing to a non-OD series Case type or adding a case control",
                             "Delete now?", AbortCaseChange);
}

// ---- expression ------------------------------------------------------------------------------

bool TCtrlForm::TableOut(double& Value) {
  const std::string input = Trim(TableInputComboBox->Text());
  double x = 0;
  if (SameText(input, TableInputTimeItem)) {
    x = OwningModelForm ? OwningModelForm->TransTime : 0;
  } else {
    const int32_t i =
        OwningModelForm ? OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(input)
                        : -1;
    if (i < 0) {
      CompMessageDlg(TableInputInvalidMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    x = OwningModelForm->OutputParameterArray.Value(i);
  }
  if (TableInterpolType->ItemIndex() == 1)
    return TableNumGrid->GetQuadInterpVal(0, 1, coAutoDetermine, x, Value);
  int32_t row2 = 0;
  double f = 0;
  if (!TableNumGrid->GetInterpPars(0, coAutoDetermine, x, row2, f)) return false;
  // Row 0 is the title row and cannot be an interpolation row, so 0 marks the case without a pair
  // of rows to work between. The result is then the first data row's value.
  if (row2 == 0) {
    Value = static_cast<double>(TableNumGrid->DValues(1, TableNumGrid->FixedRows()));
    return true;
  }
  return TableNumGrid->GetInterpVal(1, row2, f, Value);
}

// Both map inputs must be present in the output list, otherwise the user gets a message. A missing
// map fails without one.
bool TCtrlForm::MapOut(double& Value) {
  TOutputParameterArray* a = OwningModelForm ? &OwningModelForm->OutputParameterArray : nullptr;
  const int32_t ix = a ? a->GetOutputParameterArrayIndex(Trim(MapXinComboBoxFld->Text())) : -1;
  const int32_t iy = a ? a->GetOutputParameterArrayIndex(Trim(MapYinComboBoxFld->Text())) : -1;
  if (ix < 0 || iy < 0) {
    CompMessageDlg(MapInputInvalidMsg + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (!Map) return false;
  return Map->Out1(a->Value(ix), a->Value(iy), IDstr() + " Schedule map", Value);
}

// Resolves one name at a time, without the parser's cells. Model outputs come before the built-in
// names, and the test ignores case because the name is converted to upper case first.
bool TCtrlForm::ResolveExpressionVariable(const std::string& Name, double& Value) {
  const std::string dotted = UpperCase(DollarsToDots(Name));
  if (OwningModelForm) {
    const int32_t i = OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(dotted);
    if (i >= 0) {
      Value = OwningModelForm->OutputParameterArray.Value(i);
      return true;
    }
  }
  if (dotted == "TABLEOUT") return TableOut(Value);
  if (dotted == "MAPOUT") return MapOut(Value);
  if (dotted == "TIME" || dotted == "POINT") {
    Value = OwningModelForm ? OwningModelForm->TransTime : 0;
    return true;
  }
  if (dotted == "RANDOM") {
    Value = RandomValueForNewStateCalc;
    return true;
  }
  if (dotted == "GAUSS") {
    Value = GaussValueForNewStateCalc;
    return true;
  }
  return false;
}

// Works in two stages: a changed text is parsed and its variables are bound to cells in the
// parser, then each call fills those cells and asks for the result. For "2*TIME" the first call
// creates one vkTime binding; later calls only write the new time into its cell. NaN signals an
// expression that cannot be used.
double TCtrlForm::EvaluateExpression() {
  const std::string& text = ExpressionFld->Text();
  // The text is parsed again only when it changed: the variables stay bound
  // to their cells and get fresh values at every evaluation.
  // A text that failed to parse is reported once, not at every pass.
  if (!FParseTried || text != FParsedExpression) {
    FParseTried = true;
    FParsedExpression = text;
    // The bindings point at cells inside the parser, so they are dropped together with its
    // variables; keeping either one alone would leave them out of step.
    FBindings.clear();
    CtrlEqParser->ClearVariables();
    // The parser calls this for each name it meets while parsing. It accepts a name only if a
    // value can be supplied later, and sorts it by source so that evaluation need not compare
    // texts again.
    CtrlEqParser->OnCheckVariable = [this](TObject*, const std::string& Sname, bool& CheckOK,
                                           bool& VarIsNull) {
      VarIsNull = false;
      const std::string dotted = UpperCase(DollarsToDots(Sname));
      TVarKind kind = vkOutput;
      if (dotted == "TABLEOUT")
        kind = vkTableOut;
      else if (dotted == "MAPOUT")
        kind = vkMapOut;
      else if (dotted == "TIME" || dotted == "POINT")
        kind = vkTime;
      else if (dotted == "RANDOM")
        kind = vkRandom;
      else if (dotted == "GAUSS")
        kind = vkGauss;
      else if (!OwningModelForm ||
               OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(dotted) < 0) {
        CheckOK = false;
        return;
      }
      try {
        // The cell is registered under the name as written, such as A$1, since that is what the
        // parser knows. The binding keeps the dotted upper-case form for the lookup in the output
        // list.
        PParserFloat cell = CtrlEqParser->SetVariable(Sname, 0);
        FBindings.push_back({dotted, kind, cell});
        CheckOK = true;
      } catch (const Exception&) {
        CheckOK = false;
      }
    };
    CtrlEqParser->SetIDstring(IDstr());
    try {
      FParsed = CtrlEqParser->ParseExpression(text);
    } catch (const EMathParserError& e) {
      // Remembered as failed, so later calls with the same text return NaN without another message
      // until the text is edited.
      FParsed = false;
      CompMessageDlg(e.Message + "\r\nin " + IDstr(), mtError, TMsgDlgButtons{mbOK}, 0);
      return std::numeric_limits<double>::quiet_NaN();
    }
  }
  if (!FParsed) return std::numeric_limits<double>::quiet_NaN();
  for (TBinding& b : FBindings) {
    double v = 0;
    bool ok = true;
    switch (b.Kind) {
    case vkOutput: {
      // The position is looked up by name on each pass and not stored, because the output list may
      // be rebuilt between evaluations.
      const int32_t i =
          OwningModelForm
              ? OwningModelForm->OutputParameterArray.GetOutputParameterArrayIndex(b.OutputName)
              : -1;
      ok = i >= 0;
      if (ok) v = OwningModelForm->OutputParameterArray.Value(i);
      break;
    }
    case vkTableOut:
      ok = TableOut(v);
      break;
    case vkMapOut:
      ok = MapOut(v);
      break;
    case vkTime:
      v = OwningModelForm ? OwningModelForm->TransTime : 0;
      break;
    case vkRandom:
      v = RandomValueForNewStateCalc;
      break;
    case vkGauss:
      v = GaussValueForNewStateCalc;
      break;
    }
    // A variable that cannot be resolved keeps its last value.
    if (ok) *b.Cell = v;
  }
  return static_cast<double>(CtrlEqParser->Value());
}

// Dots become dollar signs, the form in which output names stand in an expression;
// EvaluateExpression turns them back. Selected text is not replaced, the new text is only put in
// front of it.
void TCtrlForm::InsertIntoExpression(const std::string& Text) {
  std::string s = Text;
  for (char& c : s)
    if (c == '.') c = '$';
  const int32_t at = ExpressionFld->SelStart();
  std::string t = ExpressionFld->Text();
  // Keeps the position inside the text: a negative caret counts as 0 and one past the end as the
  // end, as std::string::insert throws beyond that.
  const size_t pos = std::min(static_cast<size_t>(std::max(at, 0)), t.size());
  t.insert(pos, s);
  ExpressionFld->SetText(t);
  // Set after the text, so that the caret ends behind the insertion and the next button continues
  // there. Inserting "T.3" at position 2 of "2+" gives "2+T$3" with the caret at 5.
  ExpressionFld->SetSelStart(static_cast<int32_t>(pos + s.size()));
}
