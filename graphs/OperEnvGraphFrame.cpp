/*
 * Plots an operating envelope of altitude against speed: an outline of the speed limits, and marks
 * for the points of the flight condition table. Scheduler() finds the data through the owner of
 * the frame's window, either by a TSchedSource around a TOperEnvSchedForm or from an owner that is
 * a source itself; without one, neither outline nor marks are drawn. At a paint the events set the
 * title, then the labels and axis ranges, then draw the outline and the marks over it. The window
 * initialises the frame when first shown and finalises it in its destructor.
 */
#include "graphs/OperEnvGraphFrame.h"

#include <algorithm>
#include <cmath>

#include "graphs/GrfSets.h"
#include "platform/SysUtils.h"
#include "source/controls/FlyCon.h"
#include "source/controls/OperEnvSched.h"
#include "source/engine/CalcContext.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumGrid.h"

ZOL_REGISTER_CLASS(TOperEnvGraphFrame, TGraphFrame)
ZOL_REGISTER_CLASS(TOperEnvGraphForm, TForm)

namespace {

constexpr int32_t GraphHelpContext = 10320;

// The first and last data value of a list's column 0 (SI); false for a list
// without data rows.
bool ListEnds(TNumGrid* AList, double& First, double& Last) {
  // Row 0 is the heading: with RowCount 5 the values come from rows 1 and 4. First need not be the
  // lower one, and a non-finite end gives false after both have been written.
  if (!AList || AList->RowCount() < 2 || AList->ColCount() < 1) return false;
  First = static_cast<double>(AList->DValues(0, 1));
  Last = static_cast<double>(AList->DValues(0, AList->RowCount() - 1));
  return std::isfinite(First) && std::isfinite(Last);
}

int32_t PointNumber(TNumGrid* ATable, int32_t ARow) {
  const double v = static_cast<double>(ATable->DValues(0, ARow));
  return std::isfinite(v) ? static_cast<int32_t>(std::lround(v)) : 0;
}

// What the graph reads of the model's scheduler component.
class TSchedSource : public TOperEnvGraphSource {
public:
  explicit TSchedSource(TOperEnvSchedForm* S) : S(S) {}
  TNumGrid* AltitudeList() override { return S->PNumGrid; }
  TNumGrid* SpeedList() override { return S->VNumGrid; }
  TNumGrid* ControlList() override { return S->CtrlNumGrid; }
  std::string AltitudeListTitle() override { return S->Env1GroupBox->Caption(); }
  std::string SpeedListTitle() override { return S->Env3GroupBox->Caption(); }
  bool AltitudeListActive() override { return S->EnvPactive->Checked(); }
  bool TemperatureListActive() override { return S->EnvTactive->Checked(); }
  bool SpeedListActive() override { return S->EnvVactive->Checked(); }
  bool ControlListActive() override { return S->EnvCtrlActive->Checked(); }
  bool NoSpeedLimits() override { return !S->LimitsActive(); }
  double Zpqmin0() override { return Val(S->Zpqmin0); }
  double EnvPincr() override { return Val(S->EnvPincr); }
  double Zp_Vmaxlimit_intersect() override { return S->Zp_Vmaxlimit_intersect; }
  double Vvaluemin_env() override { return S->Vvaluemin_env; }
  double Vvaluemax_env() override { return S->Vvaluemax_env; }
  void DetermineVlimits(const TAmbConditions& ACond) override {
    // Works on a copy, so ACond stays as the caller has it. The results land in the scheduler's
    // own fields, read through Vvaluemin_env and Vvaluemax_env, so they must be read before the
    // next call replaces them.
    TAmbConditions c = ACond;
    S->Pvalue = AtmosModelType() == atCustom ? c.Ps : c.Zp;
    S->DetermineVlimits(c);
  }
  void GotoNextDiscreteIncrementorLimitPointvalue(TNumGrid* AList, double& CurVal, bool Ascending,
                                                  double Endval, int32_t& iindex) override {
    S->GotoNextDiscreteIncrementorLimitPointvalue(AList, CurVal, Ascending, Endval, iindex);
  }
  TForm* ModelWindow() override { return dynamic_cast<TForm*>(S->OwningModelForm); }
  TAmbConditions DesignAmbConditions() override {
    // Without a flight condition component, defaults apply here and below: default conditions, no
    // table and so no marks, skMach and atISA.
    TFormFlyCon* fc = S->FlyCon();
    return fc ? fc->DesignAmbConditions : TAmbConditions{};
  }
  TNumGrid* FlightConditionTable() override {
    TFormFlyCon* fc = S->FlyCon();
    return fc ? fc->TransGrid : nullptr;
  }
  int32_t SpeedType() override {
    TFormFlyCon* fc = S->FlyCon();
    return fc ? fc->SpeedType->ItemIndex() : skMach;
  }
  int32_t AtmosModelType() override {
    TFormFlyCon* fc = S->FlyCon();
    return fc ? fc->AtmosModelType->ItemIndex() : atISA;
  }

private:
  TOperEnvSchedForm* S;
};

} // namespace

TOperEnvGraphFrame::TOperEnvGraphFrame(TComponent* AOwner) : TGraphFrame(AOwner) {
  SetName("OperEnvGraphFrame");
  Graph->SetNoInvalidate(true);
  Graph->SetTitle1("Operating point envelope");
  for (int32_t i = 1; i <= TDBGraph::MaxCurves; ++i)
    Graph->SetSymbol(i, "o");
  Graph->SetNoInvalidate(false);
  Graph->BeforePaint = [this](TObject* S) { GraphBeforePaint(S); };
  Graph->BeforeGraph = [this](TObject* S, int32_t i) { GraphBeforeGraph(S, i); };
  Graph->AfterGraph = [this](TObject* S, int32_t i) { GraphAfterGraph(S, i); };

  // Builds a checked action and its Tools menu item, both owned by the frame. AutoCheck flips the
  // check on execution, so the handlers only repaint and DrawPointMarks reads Checked.
  auto action = [this](const char* Name, const char* Caption,
                       void (TOperEnvGraphFrame::*Handler)(TObject*)) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->Category = "Tools";
    a->AutoCheck = true;
    a->SetChecked(true);
    a->SetActionList(GraphFrameActionList);
    a->OnExecute = [this, Handler](TObject* S) { (this->*Handler)(S); };
    auto* item = new TMenuItem(this);
    item->SetName(std::string(Name) + "Item");
    item->SetAction(a);
    ToolsSubmenu->Add(item);
    return a;
  };
  PointNrsAction =
      action("PointNrsAction", "Point Nrs", &TOperEnvGraphFrame::PointNrsActionExecute);
  PointSymbolsAction =
      action("PointSymbolsAction", "Point Symbols", &TOperEnvGraphFrame::PointSymbolsActionExecute);
}

TOperEnvGraphSource* TOperEnvGraphFrame::Scheduler() const {
  const TComponent* window = Owner();
  TComponent* owner = window ? window->Owner() : nullptr;
  if (auto* sched = dynamic_cast<TOperEnvSchedForm*>(owner)) {
    // The adapter is made on first use and kept, so later calls return the same one.
    if (!FSchedSource) FSchedSource = std::make_unique<TSchedSource>(sched);
    return FSchedSource.get();
  }
  // Null when the owner is no source either; callers must test for it.
  return dynamic_cast<TOperEnvGraphSource*>(owner);
}

// ---- actions ---------------------------------------------------------------------------------

void TOperEnvGraphFrame::RepaintWhenAutoRefresh() {
  if (GraphSetsForm && GraphSetsForm->Autorefresh->Checked()) Graph->Repaint();
}

void TOperEnvGraphFrame::PointNrsActionExecute(TObject*) {
  RepaintWhenAutoRefresh();
}

void TOperEnvGraphFrame::PointSymbolsActionExecute(TObject*) {
  RepaintWhenAutoRefresh();
}

// ---- paint events ----------------------------------------------------------------------------

void TOperEnvGraphFrame::GraphBeforePaint(TObject*) {
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SetDataSource(nullptr);
  Graph->SymbolChar = Graph->Symbol(1);
  TOperEnvGraphSource* s = Scheduler();
  TForm* model = s ? s->ModelWindow() : nullptr;
  Graph->SetTitle2(model ? model->Caption() : "");
  Graph->SetNoInvalidate(saved);
}

void TOperEnvGraphFrame::GraphBeforeGraph(TObject* Sender, int32_t igraph) {
  TGraphFrame::GraphBeforeGraph(Sender, igraph);
  TOperEnvGraphSource* s = Scheduler();
  if (!s || !GraphSetsForm) return;
  const bool saved = Graph->NoInvalidate();
  Graph->SetNoInvalidate(true);
  Graph->SymbolChar = Graph->Symbol(std::clamp(igraph, 1, TDBGraph::MaxCurves));
  Graph->TheCanvas->Brush()->SetStyle(bsClear);
  Graph->SetXlabel(s->SpeedListTitle());
  Graph->SetYlabel(s->AltitudeListTitle());
  // Both stay unset until ListEnds succeeds, so each AutoXorYAxis call depends on its result. The
  // axes take their ranges from the lists, not from the points in the table.
  double first, last;
  if (GraphSetsForm->X.autosc->Checked() && ListEnds(s->SpeedList(), first, last))
    Graph->AutoXorYAxis(atXaxis, first, last);
  Yautoscaletemp = igraph >= 1 && igraph <= TGraphSetsForm::NumYaxes &&
                   GraphSetsForm->Y.at(igraph - 1).autosc->Checked();
  if (Yautoscaletemp && ListEnds(s->AltitudeList(), first, last))
    Graph->AutoXorYAxis(atYaxis, first, last);
  Graph->SetNoInvalidate(saved);
}

void TOperEnvGraphFrame::GraphAfterGraph(TObject* Sender, int32_t igraph) {
  TGraphFrame::GraphAfterGraph(Sender, igraph);
  TOperEnvGraphSource* s = Scheduler();
  if (!s) return;
  if (!s->NoSpeedLimits()) DrawEnvelopeOutline(s);
  DrawPointMarks(s);
}

// ---- the outline -------------------------------------------------------------------------------

void TOperEnvGraphFrame::DrawEnvelopeOutline(TOperEnvGraphSource* S) {
  double P1, Pn, V1, Vn;
  if (!ListEnds(S->AltitudeList(), P1, Pn) || !ListEnds(S->SpeedList(), V1, Vn)) return;
  Graph->SetCanvasPen(1);
  Graph->SymbolChar = Graph->Symbol(1);
  Graph->TheCanvas->Font()->SetColor(Graph->TheCanvas->Pen()->Color());
  // The path starts at the first speed and altitude; with either list inactive it is left there
  // and no outline is drawn.
  Graph->User_move_to(V1, P1);
  if (!S->AltitudeListActive() || !S->SpeedListActive()) return;

  const double zqmin0 = S->Zpqmin0();
  const double incr = S->EnvPincr();
  Graph->User_line_to(V1, zqmin0);

  // Minimum-speed side, upwards. The step is a hundredth of the increment,
  // but never less than a ten-thousandth of the way to the top, so that a
  // small increment over a wide range cannot keep a paint running for hours.
  TAmbConditions cond = S->DesignAmbConditions();
  double CurVal = zqmin0;
  // With incr 1000, zqmin0 1000 and Pn 11000 this is max(10, 1) = 10, about 1000 segments; with
  // incr 1 it is max(0.01, 1) = 1, about 10000.
  double step = std::max(std::fabs(incr) / 100, std::fabs(Pn - zqmin0) / 10000);
  if (incr < 0) step = -step;
  // With a zero increment or a step that is not finite the climb is skipped, and the line to Pn
  // below joins zqmin0 to the top directly.
  if (incr != 0 && std::isfinite(step) && step != 0) {
    while ((incr > 0 && CurVal < Pn + 1e-15) || (incr < 0 && CurVal > Pn - 1e-15)) {
      cond.Zp = CurVal;
      S->DetermineVlimits(cond);
      Graph->User_line_to(S->Vvaluemin_env(), CurVal);
      CurVal += step;
    }
  }
  // Stepping need not land on Pn, as with 10990 for the last point when incr is 1000 above, so the
  // limit is worked out once more at exactly Pn.
  CurVal = Pn;
  cond.Zp = CurVal;
  S->DetermineVlimits(cond);
  Graph->User_line_to(S->Vvaluemin_env(), Pn);

  const double zint = S->Zp_Vmaxlimit_intersect();
  // When zint lies above zero and below the top, the outline goes along Pn to the last speed Vn,
  // then straight down to zint. Otherwise CurVal is still Pn and the descent starts there.
  if (zint > 1e-15 && Pn > zint) {
    Graph->User_line_to(Vn, Pn);
    CurVal = zint;
    Graph->User_line_to(Vn, CurVal);
    int32_t index = 0;
    TNumGrid* list = S->AltitudeList();
    // CurVal goes by reference: the descent starts from the value this call leaves in it.
    S->GotoNextDiscreteIncrementorLimitPointvalue(list, CurVal, list->ColumnOrder(0) == coAscending,
                                                  Pn, index);
  }
  // Maximum-speed side, downwards, at a tenth of the increment.
  for (int32_t n = 0; n < 101 && CurVal >= P1; ++n) {
    cond.Zp = CurVal;
    S->DetermineVlimits(cond);
    Graph->User_line_to(S->Vvaluemax_env(), CurVal);
    // At incr 1000 the step is 100, and 101 points reach 10000 down, from 11000 to 1000. If P1
    // lies lower, the closing line below covers the remainder in one stroke.
    CurVal -= incr / 10;
  }
  CurVal = P1;
  cond.Zp = CurVal;
  S->DetermineVlimits(cond);
  Graph->User_line_to(S->Vvaluemax_env(), P1);
}

// ---- the point marks
// -----------------------------------------------------------------------------

void TOperEnvGraphFrame::SetSymbolFont() {
  TCanvas* c = Graph->TheCanvas;
  // The font comes first, as replacing it would undo a colour or style set before. Each symbol
  // sets it again because DrawPointNrLabel puts the label font on the canvas in between.
  c->SetFont(Graph->Font());
  c->Font()->SetColor(Graph->Pen(2)->Color());
  c->Font()->SetStyle(Graph->Pen(2)->Width() == 1 ? TFontStyles{} : TFontStyles{fsBold});
}

void TOperEnvGraphFrame::DrawPointSymbol(double X, double Y) {
  TCanvas* c = Graph->TheCanvas;
  SetSymbolFont();
  if (!Trim(Graph->SymbolChar).empty()) {
    TDBGraph::TTextKindScope marker(Graph, TDBGraph::tkMarker);
    Graph->Draw_Text_u(X, Y, 0, 0, Graph->SymbolChar);
    return;
  }
  // A blank symbol: a filled disc in pen 2's colour, as wide as a quarter
  // of a 14-point font's height either side of the point.
  const int32_t r =
      std::max(2, static_cast<int32_t>(std::lround(Graph->PixPerMm() * 14 * 25.4 / 72 / 4)));
  const int32_t x = Graph->FpixX(X), y = Graph->FpixY(Y);
  // GraphBeforeGraph set a clear brush that later labels still need, so both properties are put
  // back. The style goes last, so that it holds whatever setting the colour does to it.
  const TBrushStyle brushStyle = c->Brush()->Style();
  const TColor brushColor = c->Brush()->Color();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Graph->Pen(2)->Color());
  // At 3.78 pixels per mm, 14 points are 18.7 pixels and r is 5, a disc 11 pixels wide. The extra
  // 1 makes up for the right and lower edges, which the ellipse leaves out.
  c->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  c->Brush()->SetColor(brushColor);
  c->Brush()->SetStyle(brushStyle);
}

void TOperEnvGraphFrame::DrawPointNrLabel(int32_t First, int32_t Last, int32_t X, int32_t Y) {
  const std::string text =
      First == Last ? Format("[%d]", {First}) : Format("[%d-%d]", {First, Last});
  TCanvas* c = Graph->TheCanvas;
  if (GraphSetsForm) c->SetFont(GraphSetsForm->FontDialog1->Font());
  Graph->SetCanvasPen(2);
  Graph->SymbolChar = Graph->Symbol(2);
  c->Font()->SetColor(Graph->Pen(2)->Color());
  // Close to Xdpix1 or Ydpix1 the offset changes sign, to put the text on the other side of the
  // point: with Xdpix1 100, X 131 gives -1.2 and 132 gives 1.2; with Ydpix1 500, Y 485 gives -1.2
  // and 484 gives 1.2.
  const double hor = X < Graph->Xdpix1 + 32 ? -1.2 : 1.2;
  const double ver = Y > Graph->Ydpix1 - 16 ? -1.2 : 1.2;
  Graph->Draw_Text_u(Graph->FUX(X), Graph->FUY(Y), hor, ver, text);
}

void TOperEnvGraphFrame::DrawPointMarks(TOperEnvGraphSource* S) {
  TNumGrid* table = S->FlightConditionTable();
  // The item indexes choose the columns: speed type 0 reads column 8, and 2 reads column 10. The
  // table must have more columns than the higher index, so column 10 needs at least 11.
  const int32_t xcol = S->SpeedType() + 8;
  const int32_t ycol = S->AtmosModelType() >= 2 ? 3 : 1;
  if (!table || table->RowCount() < 2 || table->ColCount() <= std::max(xcol, ycol)) return;
  Graph->SetCanvasPen(2);
  Graph->SymbolChar = Graph->Symbol(2);
  SetSymbolFont();

  const bool numbers = PointNrsAction->Checked();
  const bool symbols = PointSymbolsAction->Checked();
  const bool listsInUse =
      S->AltitudeListActive() || S->TemperatureListActive() || S->SpeedListActive();
  // Points are grouped by pixel, so close values that fall on one pixel share a label, and the
  // groups can change with the window's size or the axis ranges.
  auto pixel = [&](int32_t r) {
    return TPoint{Graph->FpixX(static_cast<double>(table->DValues(xcol, r))),
                  Graph->FpixY(static_cast<double>(table->DValues(ycol, r)))};
  };
  TPoint previous = pixel(1);
  // The first group starts at the table's own first point number.
  int32_t first = PointNumber(table, 1), last = first;
  // Take rows numbered 1 to 4, the first two at A, the others at B: row 1 draws the symbol at A,
  // row 2 only raises last to 2, row 3 labels A [1-2] and starts a group with a symbol at B, and
  // row 4 raises last to 4.
  for (int32_t r = 1; r < table->RowCount(); ++r) {
    const TPoint p = pixel(r);
    if (p == previous)
      last = PointNumber(table, r);
    else {
      if (numbers && first >= 0) DrawPointNrLabel(first, last, previous.X, previous.Y);
      first = last = PointNumber(table, r);
    }
    if (symbols && first == last)
      DrawPointSymbol(static_cast<double>(table->DValues(xcol, r)),
                      static_cast<double>(table->DValues(ycol, r)));
    previous = p;
    // Placed after the symbol test: raising last sooner would make it differ from first and lose
    // the only symbol.
    if (!listsInUse) {
      // Only the control list varies: every point stands at the first
      // row's conditions; one label spans the table's point numbers.
      if (S->ControlListActive()) last = PointNumber(table, table->RowCount() - 1);
      break;
    }
  }
  // The last group meets no change of position in the loop, so its label, [3-4] in the example, is
  // drawn here.
  if (numbers) DrawPointNrLabel(first, last, previous.X, previous.Y);
}

// ---- the window --------------------------------------------------------------------------------

TOperEnvGraphForm::TOperEnvGraphForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("OperEnvGraphForm");
  SetCaption("Operating envelope graph");
  SetClientWidth(862);
  SetClientHeight(600);
  OperEnvGraphFrame = new TOperEnvGraphFrame(this);
  OperEnvGraphFrame->SetParent(this);
  OperEnvGraphFrame->SetAlign(alClient);
  OperEnvGraphFrame->SetHelpContext(GraphHelpContext);
  // The scheduler creates the window before it knows its model window: the
  // frame is set up for the model when it is first shown.
  OnShow = [this](TObject*) {
    TOperEnvGraphFrame* f = OperEnvGraphFrame;
    // Later showings keep the frame as it was set up, and with it the settings dialog.
    if (f->GraphSetsForm) return;
    TOperEnvGraphSource* s = f->Scheduler();
    f->InitializeGraphFrame(s ? s->ModelWindow() : nullptr);
  };
}

TOperEnvGraphForm::~TOperEnvGraphForm() {
  // Done here, while the frame still exists: the base destructor, which runs next, deletes the
  // owned components.
  if (OperEnvGraphFrame) OperEnvGraphFrame->FinalizeGraphFrame();
}
