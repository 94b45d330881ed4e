/*
 * Shows the solver's errors and states as a table with a bar for each, drawn across the "-" and
 * "+" columns. Data flows in two steps: ResetGrid takes the counts, names and accuracy from
 * OnGetData and lays out the rows, then ShowConvergence fills in the current numbers. FValues
 * keeps those numbers by grid row so that DrawCell can draw without asking for data again.
 * ResetGrid therefore has to run before ShowConvergence, and again when the counts change. The two
 * ranges set the scale of the bars and are kept in the registry settings between sessions.
 */
#include "source/model/ConvergenceForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ExtCtrls.h"
#include "platform/SysUtils.h"
#include "source/options/QZReg.h"

ZOL_REGISTER_CLASS(TConvergenceForm, TZOLFieldForm)

namespace {
constexpr double DefaultErrorRange = 0.01;
constexpr double DefaultStateRange = 1.4;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const char* const ValueFormat = "+0.000E+00;-0.000E+00";

// Round half to even, limited to Lo..Hi before the conversion so that a huge
// ratio cannot overflow the pixel type.
int32_t RoundClamped(double v, int32_t Lo, int32_t Hi) {
  // NaN passes both tests, so callers have to rule it out before the conversion to an integer.
  if (v < Lo) return Lo;
  if (v > Hi) return Hi;
  return static_cast<int32_t>(std::nearbyint(v));
}

TLabel* NewLabel(TConvergenceForm* Form, TWinControl* Parent, const char* Name,
                 const std::string& Caption, int32_t Left, int32_t Top) {
  auto* l = new TLabel(Form);
  l->SetName(Name);
  l->SetParent(Parent);
  l->SetCaption(Caption);
  l->SetBounds(Left, Top, 120, 13);
  return l;
}

TNumFld* NewRangeFld(TConvergenceForm* Form, TWinControl* Parent, const char* Name,
                     const char* Caption, int32_t Top, Extended Max, Extended Value) {
  auto* f = new TNumFld(Form);
  f->SetName(Name);
  f->SetParent(Parent);
  f->SetBounds(110, Top, 90, 21);
  f->EditLabel()->SetCaption(Caption);
  f->EditUnitLabel()->SetCaption("");
  f->SetMax(Max);
  f->SetMin(0);
  f->SetValue(Value);
  return f;
}
} // namespace

TConvergenceForm::TConvergenceForm(TComponent* AOwner) : TZOLFieldForm(AOwner) {
  SetName("ConvergenceForm");
  SetCaption("Convergence Monitor");
  BorderStyle = bsSizeable;
  HorzScrollBar.Visible = false;
  VertScrollBar.Visible = false;
  SetClientWidth(670);
  SetClientHeight(420);
  SetVisible(false);

  auto* top = new TPanel(this);
  top->SetName("TopPanel");
  top->SetParent(this);
  top->SetCaption("");
  top->SetHeight(96);
  top->SetAlign(alTop);

  CM_ErrorRange =
      NewRangeFld(this, top, "CM_ErrorRange", "Error range +/-", 6, 100, DefaultErrorRange);
  CM_StateRange =
      NewRangeFld(this, top, "CM_StateRange", "State range", 32, 1000000, DefaultStateRange);
  NewLabel(this, top, "MaxRelErrorLabel", "Max. rel. error", 8, 62);
  Label1 = NewLabel(this, top, "Label1", "", 110, 62);
  NewLabel(this, top, "PVRLabel", "PVR step size factor", 270, 8);
  StaticText1 = NewLabel(this, top, "StaticText1", "", 430, 8);
  NewLabel(this, top, "OscilLabel", "Oscillation control factor", 270, 26);
  StaticText2 = NewLabel(this, top, "StaticText2", "", 430, 26);
  NewLabel(this, top, "TimeLabel", "Time", 270, 44);
  TimeStaticText = NewLabel(this, top, "TimeStaticText", "", 430, 44);
  NewLabel(this, top, "TimeStepLabel", "Time step [s]", 270, 62);
  TimeStepStaticText = NewLabel(this, top, "TimeStepStaticText", "", 430, 62);
  NewLabel(this, top, "DetailLabel", "Detail level", 270, 80);
  DetailStaticText = NewLabel(this, top, "DetailStaticText", "", 430, 80);

  ApplyBtn = new TButton(this);
  ApplyBtn->SetName("ApplyBtn");
  ApplyBtn->SetParent(top);
  ApplyBtn->SetCaption("&Apply");
  ApplyBtn->SetHint("Apply new range and refresh");
  ApplyBtn->SetShowHint(true);
  ApplyBtn->SetBounds(530, 6, 120, 25);
  ApplyBtn->OnClick = [this](TObject* Sender) { ApplyBtnClick(Sender); };

  StatesErrorsBtn = new TButton(this);
  StatesErrorsBtn->SetName("StatesErrorsBtn");
  StatesErrorsBtn->SetParent(top);
  StatesErrorsBtn->SetCaption("&States and Errors");
  StatesErrorsBtn->SetHint("Show states and errors report");
  StatesErrorsBtn->SetShowHint(true);
  StatesErrorsBtn->SetBounds(530, 36, 120, 25);
  StatesErrorsBtn->OnClick = [this](TObject*) {
    if (OnShowStatesAndErrors) OnShowStatesAndErrors();
  };

  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetName("StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SimplePanel = true;
  StatusBar1->SetHeight(19);
  StatusBar1->SetAlign(alBottom);

  ConvergenceGrid = new TStringGrid(this);
  ConvergenceGrid->SetName("ConvergenceGrid");
  ConvergenceGrid->SetParent(this);
  ConvergenceGrid->SetAlign(alClient);
  ConvergenceGrid->SetColCount(6);
  ConvergenceGrid->SetRowCount(2);
  ConvergenceGrid->SetFixedCols(1);
  ConvergenceGrid->SetFixedRows(1);
  ConvergenceGrid->SetDefaultRowHeight(18);
  ConvergenceGrid->SetColWidths(colNr, 30);
  ConvergenceGrid->SetColWidths(colValue, 90);
  ConvergenceGrid->SetColWidths(colPlus, 100);
  // The bar columns are equally wide.
  ConvergenceGrid->SetColWidths(colMinus, ConvergenceGrid->ColWidths(colPlus));
  ConvergenceGrid->SetColWidths(colComponent, 110);
  ConvergenceGrid->SetColWidths(colDescription, 200);
  ConvergenceGrid->SetCells(colNr, 0, "Nr");
  ConvergenceGrid->SetCells(colValue, 0, "Error/State");
  ConvergenceGrid->SetCells(colMinus, 0, "-");
  ConvergenceGrid->SetCells(colPlus, 0, "+");
  ConvergenceGrid->SetCells(colComponent, 0, "Component");
  ConvergenceGrid->SetCells(colDescription, 0, "Description");
  ConvergenceGrid->OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, const TRect& Rect,
                                       TGridDrawState State) { DrawCell(ACol, ARow, Rect, State); };

  Cancelbtn->OnClick = [this](TObject*) { Close(); };
  // The fields must exist by now; without a settings store they keep the default ranges given
  // above.
  ReadRanges();
}

// The form does not own the action. The free notification lets Notification clear the pointer when
// the action is destroyed first, and the old action is signed off before it is replaced.
void TConvergenceForm::SetShowAction(TAction* Action) {
  if (FShowAction) FShowAction->RemoveFreeNotification(this);
  FShowAction = Action;
  if (FShowAction) FShowAction->FreeNotification(this);
}

void TConvergenceForm::Notification(TComponent* AComponent, TOperation Operation) {
  TZOLFieldForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FShowAction) FShowAction = nullptr;
}

TConvergenceData TConvergenceForm::Data() const {
  return OnGetData ? OnGetData() : TConvergenceData{};
}

// ---- settings -------------------------------------------------------------------

// A missing value takes the designed range: a range of 1 would show every error
// within the usual accuracies as no bar at all.
void TConvergenceForm::ReadRanges() {
  if (!Reg) return;
  CM_ErrorRange->SetValue_inside_MinMax(Reg->ReadFloat("CM_ErrorRange", DefaultErrorRange));
  CM_StateRange->SetValue_inside_MinMax(Reg->ReadFloat("CM_StateRange", DefaultStateRange));
}

void TConvergenceForm::WriteRanges() {
  if (!Reg) return;
  Reg->WriteFloat("CM_ErrorRange", static_cast<double>(CM_ErrorRange->Value()));
  Reg->WriteFloat("CM_StateRange", static_cast<double>(CM_StateRange->Value()));
}

// The field accepts 0, but DrawCell divides by this range, so a zero, tiny or non-finite entry
// falls back to the default of 0.01.
double TConvergenceForm::ErrorRange() {
  double r = static_cast<double>(CM_ErrorRange->Value());
  return std::isfinite(r) && r > 1e-15 ? r : DefaultErrorRange;
}

double TConvergenceForm::StateRange() {
  double r = static_cast<double>(CM_StateRange->Value());
  return std::isfinite(r) && r > 1e-15 ? r : DefaultStateRange;
}

// ---- grid -------------------------------------------------------------------------

void TConvergenceForm::ResetGrid() {
  TConvergenceData d = Data();
  FAcrcy = d.Acrcy;
  Label1->SetCaption(FormatFloat("#0.0######", d.Acrcy));
  // The counts are limited to the vector size because they serve as indexes, from 1 up to the
  // count. If one of a group's three arrays is absent, the whole group gets no rows.
  FNerrors = std::clamp(d.Nerrors, 0, DvectorSize);
  FNstates = std::clamp(d.Nstates, 0, DvectorSize);
  if (!d.Error || !d.ErrorCompID || !d.ErrorDescription) FNerrors = 0;
  if (!d.State || !d.StateCompID || !d.StateDescription) FNstates = 0;
  // Row 0 is the header, then come the errors, then the states: 3 errors and 2 states give 6 rows,
  // with the errors in rows 1 to 3 and the states in 4 and 5. Two rows is the minimum, as the
  // fixed header needs a row below it.
  int32_t rows = std::max(2, FNerrors + FNstates + 1);
  ConvergenceGrid->SetRowCount(rows);
  // NaN keeps DrawCell from drawing bars until ShowConvergence delivers values.
  FValues.assign(static_cast<size_t>(rows), NaN);
  for (int32_t r = 1; r < rows; ++r)
    for (int32_t c = 0; c < ConvergenceGrid->ColCount(); ++c)
      ConvergenceGrid->SetCells(c, r, "");
  for (int32_t i = 1; i <= FNerrors; ++i) {
    ConvergenceGrid->SetCells(colNr, i, IntToStr(i));
    ConvergenceGrid->SetCells(colComponent, i, (*d.ErrorCompID)[i]);
    ConvergenceGrid->SetCells(colDescription, i, (*d.ErrorDescription)[i]);
  }
  for (int32_t i = 1; i <= FNstates; ++i) {
    // The number shown starts again at 1 for the states, while the grid row continues after the
    // errors.
    ConvergenceGrid->SetCells(colNr, FNerrors + i, IntToStr(i));
    ConvergenceGrid->SetCells(colComponent, FNerrors + i, (*d.StateCompID)[i]);
    ConvergenceGrid->SetCells(colDescription, FNerrors + i, (*d.StateDescription)[i]);
  }
  // DrawCell uses one width for both bar columns, so a "+" column of another width is set back to
  // that of "-".
  ConvergenceGrid->SetColWidths(colPlus, ConvergenceGrid->ColWidths(colMinus));
  ConvergenceGrid->Invalidate();
}

void TConvergenceForm::ShowConvergence() {
  // A hidden monitor costs the caller nothing: no data is fetched, and FormShow catches up when
  // the window opens.
  if (!Visible()) return;
  SetFocus();
  TConvergenceData d = Data();
  StatusBar1->SetSimpleText(d.StatusText);
  // Stores the number for the bar and its text for the value column; rows beyond the current
  // layout are ignored.
  auto show = [this](int32_t row, double v) {
    if (row >= static_cast<int32_t>(FValues.size())) return;
    FValues[static_cast<size_t>(row)] = v;
    ConvergenceGrid->SetCells(colValue, row, FormatFloat(ValueFormat, v));
  };
  // The rows were built for the counts of the last ResetGrid.
  if (d.Error)
    for (int32_t i = 1; i <= FNerrors; ++i)
      show(i, (*d.Error)[i]);
  if (d.State)
    for (int32_t i = 1; i <= FNstates; ++i)
      show(FNerrors + i, (*d.State)[i]);
  StaticText1->SetCaption(FormatFloat("#0.000000", d.pvr));
  StaticText2->SetCaption(FormatFloat("#0.000000", d.pvr_oscil));
  TimeStaticText->SetCaption(FloatToStrF(d.TransTime, ffGeneral, 10, 0));
  TimeStepStaticText->SetCaption(FormatFloat("#0.000000", d.dt));
  DetailStaticText->SetCaption(d.HighDetail ? "High" : "Low");
  Repaint();
  ConvergenceGrid->Invalidate();
}

double TConvergenceForm::RowValue(int32_t ARow) const {
  if (ARow < 0 || ARow >= static_cast<int32_t>(FValues.size())) return NaN;
  return FValues[static_cast<size_t>(ARow)];
}

void TConvergenceForm::DrawCell(int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
  // Both bar columns are painted while the "+" cell is drawn; the other cells, the header and the
  // blank filler row get nothing here.
  if (ACol != colPlus || ARow < 1 || ARow > FNerrors + FNstates) return;
  double v = RowValue(ARow);
  if (!std::isfinite(v)) return;
  TCanvas* c = ConvergenceGrid->Canvas();
  const int32_t W = ConvergenceGrid->ColWidths(colPlus);
  const int32_t gl = ConvergenceGrid->GridLineWidth();
  const int32_t L = Rect.Left;
  // Left edge of the "-" column, one column width and one grid line to the left of this cell.
  const int32_t minusLeft = L - gl - W;
  // The bar may reach into the "-" column on the left.
  c->SetClipRect(::Rect(minusLeft, Rect.Top, Rect.Right, Rect.Bottom));
  c->Brush()->SetStyle(bsSolid);
  const int32_t top = Rect.Top + 4, bottom = Rect.Bottom - 4;
  auto fill = [c](TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x2 <= x1 || y2 <= y1) return;
    c->Brush()->SetColor(color);
    c->FillRect(::Rect(x1, y1, x2, y2));
  };

  if (ARow <= FNerrors) {
    const double R = ErrorRange();
    // The bar starts at the border between the columns, and the range fills one column. With W =
    // 100, gl = 1 and R = 0.01, an error of 0.005 gives 50 pixels to the right, while -0.02 would
    // give -200 and is held at -101.
    int32_t p = RoundClamped(W * v / R, -(W + gl), W);
    double aRaw = std::isfinite(FAcrcy) ? FAcrcy / R * W : 0.0;
    // The accuracy in pixels: 0.001 in a range of 0.01 gives 10 at W = 100. The upper limit lies
    // well beyond W, so a large accuracy still fails the test for the marker lines below.
    int32_t a = RoundClamped(aRaw, 0, 4 * W);
    int32_t lo = std::min(0, p), hi = std::max(0, p);
    fill(clRed, L + lo, top, L + hi, bottom);
    // Painted over the red bar, so the order matters: an error of 50 pixels with an accuracy of 10
    // ends up green up to 10 and red from there to 50.
    fill(clGreen, L + std::max(lo, -a), top, L + std::min(hi, a), bottom);
    // Thin lines mark the accuracy on both sides; they are left out once it reaches the column
    // width. The left one is moved by the grid line between the columns.
    if (a < W) {
      fill(clRed, L + a, Rect.Top, L + a + 1, Rect.Bottom);
      fill(clRed, L - a - gl - 1, Rect.Top, L - a - gl, Rect.Bottom);
    }
  } else {
    const double R = StateRange();
    // States use both columns as one scale starting at the far left. With W = 100 and R = 1.4, a
    // state of 0.7 gives 100 pixels and 1.4 the full 200; a negative state gives no bar.
    int32_t p = RoundClamped(v / R * 2 * W, 0, 2 * W);
    // The grid line between the two bar columns is painted over.
    fill(ConvergenceGrid->Color(), L - gl, Rect.Top, L, Rect.Bottom);
    fill(clBlue, minusLeft, top, minusLeft + p, bottom);
    // Marks where a state of 1 lies: 200 / 1.4 rounds to 143 pixels. A range of 0.5 puts the mark
    // at 400, where the clip rectangle cuts it off.
    int32_t m = RoundClamped(2.0 * W / R, 0, 4 * W);
    fill(clBlue, minusLeft + m, Rect.Top, minusLeft + m + 1, Rect.Bottom);
  }
}

// ---- form events ------------------------------------------------------------------

void TConvergenceForm::ApplyBtnClick(TObject*) {
  // ResetGrid empties the values, so ShowConvergence has to follow it to fill them again and draw
  // the bars in the new scale.
  ResetGrid();
  WriteRanges();
  ShowConvergence();
}

void TConvergenceForm::FormShow(TObject* Sender) {
  TZOLFieldForm::FormShow(Sender);
  ResetGrid();
  ShowConvergence();
}

void TConvergenceForm::OKbtnClick(TObject* Sender) {
  TZOLFieldForm::OKbtnClick(Sender);
  // A modal result ends only a modal form, so a window shown modeless has to be closed explicitly
  // once the base has accepted the input.
  if (ModalResult() == mrOk && !Modal()) Close();
}

void TConvergenceForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TZOLFieldForm::FormClose(Sender, Action);
  // The base may refuse to close; the window then stays open, the menu action stays checked and
  // the ranges are not stored. The Cancel button calls Close too, so leaving that way also stores
  // the ranges.
  if (Action == caNone) return;
  if (FShowAction) FShowAction->SetChecked(false);
  WriteRanges();
}
