// The plot control: properties, conversions, drawing primitives, layout,
// titles, legend, the paint sequence and mouse zoom. Axes and scaling are in
// DbgraphAxes.cpp.
#include "graphs/Dbgraph.h"

#include <algorithm>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

namespace {

// Pixel coordinates far outside any surface, but safe to add offsets to.
constexpr double kPixLimit = 1.0e9;

int32_t RoundPix(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::nearbyint(std::clamp(v, -kPixLimit, kPixLimit)));
}

// The static colours of the default system palette (20 entries).
constexpr TColor kDefaultPalette[20] = {
    RGB(0, 0, 0),          RGB(0x80, 0, 0),       RGB(0, 0x80, 0),       RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),       RGB(0x80, 0, 0x80),    RGB(0, 0x80, 0x80),    RGB(0xC0, 0xC0, 0xC0),
    RGB(0xC0, 0xDC, 0xC0), RGB(0xA6, 0xCA, 0xF0), RGB(0xFF, 0xFB, 0xF0), RGB(0xA0, 0xA0, 0xA4),
    RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0),       RGB(0, 0xFF, 0),       RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),       RGB(0xFF, 0, 0xFF),    RGB(0, 0xFF, 0xFF),    RGB(0xFF, 0xFF, 0xFF)};

// An empty string counts as blank too; a tab does not.
bool IsBlank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

} // namespace

TDBGraph::TDBGraph(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 165, 165);
  SetParentColor(false);
  SetColor(clWindow);
  // The fonts are filled before their OnChange handlers are set, so these assignments do not run
  // Changed.
  FTitleFont.Assign(Font());
  FCompanyFont.Assign(Font());
  FTitleFont.OnChange = [this](TObject*) { Changed(); };
  FCompanyFont.OnChange = [this](TObject*) { Changed(); };
  for (TPen& p : FPens)
    p.OnChange = [this](TObject*) { Changed(); };
  FDataLink.OnDataChange = [this] {
    XAutoscaled = false;
    YAutoscaled = false;
    Changed();
  };
  TheCanvas = Canvas();
}

TDBGraph::~TDBGraph() = default;

// While NoInvalidate is set, a setter still stores its value but asks for no repaint.
void TDBGraph::Changed() {
  if (!NoInvalidate()) Invalidate();
}

// ---- properties with side effects --------------------------------------------------

void TDBGraph::SetLinenames(int32_t i, const std::string& v) {
  // i counts from 1; at() throws for 0 or for a number past the last line.
  std::string& s = FLinenames.at(i - 1);
  if (s == v) return;
  s = v;
  XAutoscaled = false;
  YAutoscaled = false;
  Changed();
}

// A legend text does not touch the data, so unlike SetLinenames this keeps both autoscaled flags.
void TDBGraph::SetLeg(int32_t i, const std::string& v) {
  std::string& s = FLeg.at(i - 1);
  if (s == v) return;
  s = v;
  Changed();
}

void TDBGraph::SetDataSource(TDataSource* v) {
  if (v == FDataLink.DataSource()) return;
  FDataLink.SetDataSource(v);
  XAutoscaled = false;
  YAutoscaled = false;
  Changed();
}

// Switching the mode also ends a mouse zoom, whose state covers both axes; only the X flag is
// cleared for a new scaling.
void TDBGraph::SetXautoScale(bool v) {
  if (v == FXautoScale) return;
  FXautoScale = v;
  XAutoscaled = false;
  Zooming = false;
  Unzoom = false;
  Changed();
}

void TDBGraph::SetYautoScale(bool v) {
  if (v == FYautoScale) return;
  FYautoScale = v;
  YAutoscaled = false;
  Zooming = false;
  Unzoom = false;
  Changed();
}

void TDBGraph::SetXminpmajtics(int32_t v) {
  // Clamped before the comparison, so passing 0 while the value is already 1 counts as no change.
  v = std::clamp(v, 1, 100);
  if (v == FXminpmajtics) return;
  FXminpmajtics = v;
  Changed();
}

void TDBGraph::SetYminpmajtics(int32_t v) {
  v = std::clamp(v, 1, 100);
  if (v == FYminpmajtics) return;
  FYminpmajtics = v;
  Changed();
}

void TDBGraph::SetXlabel(const std::string& v) {
  if (v == FXlabel) return;
  FXlabel = v;
  Xlab = v;
  Changed();
}

void TDBGraph::SetYlabel(const std::string& v) {
  if (v == FYlabel) return;
  FYlabel = v;
  Ylab = v;
  Changed();
}

void TDBGraph::SetMultiGraph(bool v) {
  if (v == FMultiGraph) return;
  FMultiGraph = v;
  YAutoscaled = false;
  Zooming = false;
  Changed();
}

// ---- field names -------------------------------------------------------------------

int32_t TDBGraph::DeriveFldNames(const std::string& StrWithnames) {
  // Splits a curve line into at most five names, in this order, and returns how many are not
  // empty. Names are parted by spaces, and quotes hold a name with spaces together. For example,
  // Time "Head 1" [m] gives Xfldname "Time", Yfldname "Head 1 [m]" and a count of 2.
  std::string* names[5] = {&Xfldname, &Yfldname, &Zfldname, &Psifldname, &Gammafldname};
  const std::string& s = StrWithnames;
  size_t i = 0;
  int32_t count = 0;
  for (std::string* name : names) {
    name->clear();
    while (i < s.size() && s[i] == ' ')
      ++i;
    // Goes on instead of stopping, so that the remaining names are cleared and none survives from
    // an earlier line.
    if (i >= s.size()) continue;
    if (s[i] == '"') {
      size_t close = s.find('"', i + 1);
      // An unclosed quote takes the rest of the line; the min below then keeps i from passing the
      // end.
      if (close == std::string::npos) close = s.size();
      *name = s.substr(i + 1, close - i - 1);
      i = std::min(close + 1, s.size());
    } else {
      size_t end = s.find(' ', i);
      if (end == std::string::npos) end = s.size();
      *name = s.substr(i, end - i);
      i = end;
    }
    // A unit in square brackets belongs to the name before it.
    size_t j = i;
    // Looks ahead with j only, so that i stays put when no bracket follows.
    while (j < s.size() && s[j] == ' ')
      ++j;
    if (j < s.size() && s[j] == '[') {
      // The unit runs to the next space, not to its closing bracket, so a unit must hold no space
      // itself.
      size_t end = s.find(' ', j);
      if (end == std::string::npos) end = s.size();
      *name += " " + s.substr(j, end - j);
      i = end;
    }
    // An empty pair of quotes uses up its position but is not counted.
    if (!name->empty()) ++count;
  }
  return count;
}

// A line is a curve when it names at least an X and a Y field. Counting runs DeriveFldNames on
// every line and so overwrites Xfldname, Yfldname and the others: afterwards they belong to line
// MaxCurves, and a caller that needs those of another curve must derive them again.
int32_t TDBGraph::Nr_of_Curves() {
  int32_t n = 0;
  for (int32_t i = 1; i <= MaxCurves; ++i)
    if (DeriveFldNames(Linenames(i)) >= 2) ++n;
  return n;
}

// ---- conversions -----------------------------------------------------------------------

int32_t TDBGraph::FpixX(double Xuser) {
  // Linear between the plot's left and right edges: with Xmin 0, Xmax 10 and edges at 100 and 300,
  // 2.5 lands on pixel 150. An empty or non-finite range gives the left edge instead of a division
  // by zero.
  const double range = Xmax() - Xmin();
  if (range == 0 || !std::isfinite(range)) return Xdpix1;
  return RoundPix(Xdpix1 + (Xuser - Xmin()) / range * (Xdpix2 - Xdpix1));
}

int32_t TDBGraph::FpixY(double Yuser) {
  const double range = Ymax() - Ymin();
  if (range == 0 || !std::isfinite(range)) return Ydpix1;
  // Pixels count downwards, so Ymax lies on Ydpix2, the top, and Ymin on Ydpix1, the bottom. With
  // a range of 0 to 10, top 50 and bottom 250, 7.5 lands on pixel 100.
  return RoundPix(Ydpix2 + (Ymax() - Yuser) / range * (Ydpix1 - Ydpix2));
}

double TDBGraph::FUX(int32_t Xpix) {
  // The inverse of FpixX, used to turn a dragged rectangle into axis values. A plot without width
  // has no inverse and gives Xmin; the cast to double below avoids an integer division.
  if (Xdpix2 == Xdpix1) return Xmin();
  return Xmin() + double(Xpix - Xdpix1) / (Xdpix2 - Xdpix1) * (Xmax() - Xmin());
}

double TDBGraph::FUY(int32_t Ypix) {
  if (Ydpix1 == Ydpix2) return Ymin();
  return Ymax() - double(Ypix - Ydpix2) / (Ydpix1 - Ydpix2) * (Ymax() - Ymin());
}

double TDBGraph::Xpixperxu() {
  const double range = Xmax() - Xmin();
  return std::fabs(range) < 1e-15 ? 0 : (Xdpix2 - Xdpix1) / range;
}

double TDBGraph::Ypixperyu() {
  const double range = Ymax() - Ymin();
  // Negative for an upright axis, since Ydpix2 is above Ydpix1: edges at 50 and 250 over a range
  // of 10 give -20. A range below 1e-15 gives 0.
  return std::fabs(range) < 1e-15 ? 0 : (Ydpix2 - Ydpix1) / range;
}

// ---- drawing primitives --------------------------------------------------------------------

double TDBGraph::PixPerMm() const {
  // There are 25.4 mm to the inch; before a canvas is set, 96 pixels per inch are assumed, about
  // 3.78 per mm.
  return (TheCanvas ? TheCanvas->PixelsPerInch() : 96) / 25.4;
}

void TDBGraph::User_move_to(double Xu, double Yu) {
  TheCanvas->MoveTo(FpixX(Xu), FpixY(Yu));
  StartLine();
}

void TDBGraph::User_line_to(double Xu, double Yu) {
  StyledLineto(FpixX(Xu), FpixY(Yu));
}

// User_line_to, Pix_Draw_rel and Line_mm_to all end here, so their segments share the one
// LineState.
void TDBGraph::StyledLineto(int32_t x2, int32_t y2) {
  DrawStyledLineTo(TheCanvas, x2, y2, LineState, Width(), Height(), FPrinting);
}

void TDBGraph::Pix_Move_rel(int32_t Xpix, int32_t Ypix) {
  TPoint p = TheCanvas->PenPos();
  // A positive Ypix goes up, against the canvas's own direction. Move_mm_to and Line_mm_to count
  // downwards instead.
  TheCanvas->MoveTo(p.X + Xpix, p.Y - Ypix);
}

void TDBGraph::Pix_Draw_rel(int32_t Xpix, int32_t Ypix) {
  TPoint p = TheCanvas->PenPos();
  StyledLineto(p.X + Xpix, p.Y - Ypix);
}

void TDBGraph::Move_mm_to(double dxmm, double dymm) {
  TPoint p = TheCanvas->PenPos();
  TheCanvas->MoveTo(p.X + RoundPix(dxmm * PixPerMm()), p.Y + RoundPix(dymm * PixPerMm()));
  StartLine();
}

void TDBGraph::Line_mm_to(double dxmm, double dymm) {
  TPoint p = TheCanvas->PenPos();
  StyledLineto(p.X + RoundPix(dxmm * PixPerMm()), p.Y + RoundPix(dymm * PixPerMm()));
}

// Steps are in widths and heights of "H" in the current font, so they follow its size; a positive
// cy goes up.
void TDBGraph::Charmove(double cx, double cy) {
  TSize h = TheCanvas->TextExtent("H");
  TPoint p = TheCanvas->PenPos();
  TheCanvas->MoveTo(p.X + RoundPix(cx * h.cx), p.Y - RoundPix(cy * h.cy));
}

void TDBGraph::User_draw_ellipse(double X1, double Y1, double Rx, double Ry) {
  // The radii are in axis units and each corner is converted by itself, so equal radii give a
  // circle only when both axes have the same scale.
  TheCanvas->Ellipse(FpixX(X1 - Rx), FpixY(Y1 + Ry), FpixX(X1 + Rx), FpixY(Y1 - Ry));
}

void TDBGraph::Line_Style(double W, TPenStyle St) {
  int32_t w = RoundPix(W * PixPerMm());
  // A thin line must not round away: 0.1 mm at 96 pixels per inch is 0.38 pixel and becomes 1. A
  // width of 0 stays 0.
  if (W > 1e-5 && w == 0) w = 1;
  TheCanvas->Pen()->SetWidth(w);
  TheCanvas->Pen()->SetStyle(St);
  StartLine();
}

TRect TDBGraph::TextBox_pix(int32_t Xpix, int32_t Ypix, double Hor, double Ver,
                            const std::string& S) {
  const TSize t = TheCanvas->TextExtent(S);
  const double w = t.cx, h = t.cy;
  // From -1 to 1, Hor slides the text across the point: -1 starts it there, 0 centres it and 1
  // ends it there. Beyond that the excess is a gap in widths of "H": -1.2 starts the text 0.2 of a
  // width to the right of the point.
  double dx;
  if (std::fabs(Hor) <= 1)
    dx = -(Hor + 1) * w / 2;
  else if (Hor > 1)
    dx = -w - (Hor - 1) * TheCanvas->TextWidth("H");
  else
    dx = (-Hor - 1) * TheCanvas->TextWidth("H");
  double dy; // of the text's top from the point, downwards
  // Ver works alike: 1 hangs the text below the point, 0 centres it and -1 stands it on top.
  // Beyond that the excess is a gap in text heights, so -2.2 puts the text's top 2.2 heights above
  // the point.
  if (std::fabs(Ver) <= 1)
    dy = -(1 - Ver) * h / 2;
  else if (Ver > 1)
    dy = (Ver - 1) * h;
  else
    dy = -(-Ver - 1) * h - h;
  const int32_t x = Xpix + RoundPix(dx), y = Ypix + RoundPix(dy);
  return Rect(x, y, x + t.cx, y + t.cy);
}

void TDBGraph::Draw_Text_pix(int32_t Xpix, int32_t Ypix, double Hor, double Ver,
                             const std::string& S) {
  const TRect box = TextBox_pix(Xpix, Ypix, Hor, Ver, S);
  TheCanvas->MoveTo(box.Left, box.Top);
  TextOutNoted(box.Left, box.Top, S);
}

// Draws the text and notes its box and kind in FDrawnTexts, which TextFree_u searches. Box
// replaces the measured extent when the caller knows better what the text covers. Blank texts are
// not noted, so they block no place.
void TDBGraph::TextOutNoted(int32_t X, int32_t Y, const std::string& S, const TRect* Box) {
  TheCanvas->TextOut(X, Y, S);
  if (Trim(S).empty()) return;
  if (Box) {
    FDrawnTexts.push_back({*Box, S, FTextKind});
  } else {
    const TSize t = TheCanvas->TextExtent(S);
    FDrawnTexts.push_back({Rect(X, Y, X + t.cx, Y + t.cy), S, FTextKind});
  }
}

// Tells whether S would fit at this point: wholly inside the plot area and over no text noted
// since DrawGraph last cleared the list. Markers do not count, and boxes that merely touch do not
// overlap. The result depends on the order of drawing, as only texts already drawn are known.
bool TDBGraph::TextFree_u(double Xu, double Yu, double Hor, double Ver, const std::string& S) {
  if (!TheCanvas) return true;
  const TRect b = TextBox_pix(FpixX(Xu), FpixY(Yu), Hor, Ver, S);
  if (b.Left < Xdpix1 || b.Right > Xdpix2 || b.Top < Ydpix2 || b.Bottom > Ydpix1) return false;
  return std::none_of(FDrawnTexts.begin(), FDrawnTexts.end(), [&](const TDrawnText& t) {
    return t.Kind != tkMarker && b.Left < t.Box.Right && t.Box.Left < b.Right &&
           b.Top < t.Box.Bottom && t.Box.Top < b.Bottom;
  });
}

void TDBGraph::Draw_Text_u(double Xu, double Yu, double Hor, double Ver, const std::string& S) {
  Draw_Text_pix(FpixX(Xu), FpixY(Yu), Hor, Ver, S);
}

void TDBGraph::Draw_Text_dmm(double dxmm, double dymm, const std::string& S) {
  Move_mm_to(dxmm, dymm);
  TextOutNoted(TheCanvas->PenPos().X, TheCanvas->PenPos().Y, S);
}

void TDBGraph::TextOutRotated(TCanvas* Canvas, int32_t x, int32_t y, const std::string& Text,
                              int32_t Angle) {
  // The font is kept and put back, so that later texts are not turned as well. The text is drawn
  // directly and not noted in FDrawnTexts.
  TFont saved;
  saved.Assign(Canvas->Font());
  Canvas->Font()->SetOrientation(Angle);
  Canvas->TextOut(x, y, Text);
  Canvas->SetFont(&saved);
}

void TDBGraph::SetCanvasPen(int32_t Pnr) {
  // Pen numbers start at 1; anything less takes the first pen.
  if (Pnr < 1) Pnr = 1;
  // Pens repeat after the last one: number MaxCurves + 1 takes the first pen again.
  TheCanvas->SetPen(&FPens[(Pnr - 1) % MaxCurves]);
  if (FPrinting && BWprint()) TheCanvas->Pen()->SetColor(clBlack);
}

void TDBGraph::ScaleFont(double Scale) {
  // Starts from the control's font each time, so repeated calls do not multiply their factors. On
  // screen a control 960 pixels wide on a 1920 pixel screen halves the size: 10 becomes 5.
  TheCanvas->SetFont(Font());
  double factor = Scale;
  if (AutoScaleFont()) {
    // Without a given print width there is nothing to scale by (the factor
    // would be 0 and every text would shrink to one point).
    if (FPrinting) {
      if (PrintmmWidth() > 0) factor *= std::sqrt(PrintmmWidth() / 2.0);
    } else
      factor *= double(Width()) / Screen->Width();
  }
  if (factor != 1) {
    int32_t size = RoundPix(Font()->Size() * factor);
    TheCanvas->Font()->SetSize(std::max(1, size));
  }
}

// IntersectClipRect can only narrow the clip. It has to be reset before the next graph is clipped,
// or that graph would keep just the overlap with the previous one.
void TDBGraph::SetCurveClipping(bool Val) {
  if (Val)
    TheCanvas->IntersectClipRect(Rect(Xdpix1, Ydpix2, Xdpix2, Ydpix1));
  else
    TheCanvas->ResetClipRect();
}

TColor TDBGraph::GetForegroundColor(int32_t Index) const {
  if (Index >= 0 && Index <= 7) return kDefaultPalette[Index];
  // Entries 8 to 11 of the table are skipped, so index 9 takes entry 13, red.
  if (Index >= 8 && Index <= 15) return kDefaultPalette[Index + 4];
  return clBlack;
}

bool TDBGraph::DataRowAccept(TDataSet*) {
  // A row counts unless the handler clears the flag; without a handler every row is accepted.
  bool accept = true;
  if (OnDataRowValidate) OnDataRowValidate(this, FDataLink.DataSet(), accept);
  return accept;
}

// ---- layout ---------------------------------------------------------------------------

void TDBGraph::DefineGraphArea() {
  // Lays out the graph numbered i_graph out of Ngraphs, so DrawGraph sets both before calling.
  // Margins come first, then the plot's edges, and last the legend, which may take room from the
  // plot.
  FComputingMargins = true;
  const bool line1 = !(Title1() + Title3() + Title5()).empty();
  const bool line2 = !(Title2() + Title4()).empty() || DateTimeTitle();
  const int32_t titleLines = (line1 ? 1 : 0) + (line2 ? 1 : 0);
  TheCanvas->SetFont(Font());
  const TSize two = TheCanvas->TextExtent("2");
  // The margins are counted in digit sizes and so grow with the font. With digits 7 pixels wide
  // and a YFieldw of 5, the left margin is 7 * 11 = 77 pixels plus LeftMargin.
  const int32_t w2 = two.cx, h2 = two.cy;
  xmargin2 = 4 * w2 + RightMargin();
  xmargin1 = YDraw() ? w2 * (YFieldw() + 6) + LeftMargin() : 4 * w2 + LeftMargin();
  ymargin2 = titleLines * h2 + TopMargin();
  ymargin1 = XDraw() ? 3 * h2 + BottomMargin() : h2 + BottomMargin();
  FGap = MultipleXaxes() ? 3 * h2 : 2 * h2;

  const int32_t n = std::max(1, Ngraphs);
  // The page: the control on screen, the printer's page while printing.
  int32_t xOffset = 0, yOffset = 0;
  const bool givenSize = FPrinting && PrintmmWidth() > 0 && PrintmmHeight() > 0;
  if (FPrinting) {
    PrintedLayout(xOffset, yOffset);
  } else {
    GraphWidth = Width() - xmargin1 - xmargin2;
    AllGraphsHeight = Height() - ymargin1 - ymargin2;
    GraphHeight = AllGraphsHeight;
  }
  // n graphs share the height with n - 1 gaps: 430 pixels, gaps of 20 and three graphs give (430 -
  // 40) / 3 = 130 each.
  if (MultiGraph()) GraphHeight = double(AllGraphsHeight - (n - 1) * FGap) / n;

  Xdpix1 = xOffset + xmargin1;
  Xdpix2 = Xdpix1 + GraphWidth;
  // The titles' room, then the plot areas, from the top of the page.
  Ydpix1_all = yOffset + ymargin2 + AllGraphsHeight;
  Ydpix2_all = Ydpix1_all - AllGraphsHeight;
  // Graphs are stacked from the top, the last one standing on Ydpix1_all. In the example above,
  // the first has its bottom 2 * 150 = 300 pixels higher and its top 430 higher, which is
  // Ydpix2_all.
  Ydpix1 = Ydpix1_all - RoundPix((n - i_graph) * (FGap + GraphHeight));
  Ydpix2 = Ydpix1_all - RoundPix(GraphHeight + (FGap + GraphHeight) * (n - i_graph));

  // The size is needed before the plot is cut, and a legend below takes its columns from the uncut
  // width. The rectangle is set after the cut, because it is placed from the final edges.
  DefineLegendSize();
  // A given print size is the plot's: the legend goes beside it.
  if (givenSize) {
  } else if (LegOption() == loRight) {
    Xdpix2 -= LegWidth + 2;
  } else if (LegOption() == loBelow) {
    Ydpix1 -= LegHeight + 2;
    Ydpix1_all -= LegHeight + 2;
  }
  DefineLegendRect();
  MarginsSet = true;
  FComputingMargins = false;
}

void TDBGraph::SetLegItemHeight() {
  Legitemheight = TheCanvas->TextHeight("H");
}

void TDBGraph::SetLegcountandItemwidth() {
  // Empty texts take no place in the legend; the widest of the others sets the width of every
  // item.
  LegCount = 0;
  Legitemwidth = 0;
  for (const std::string& s : FLeg) {
    if (s.empty()) continue;
    ++LegCount;
    Legitemwidth = std::max(Legitemwidth, TheCanvas->TextWidth(s));
  }
}

void TDBGraph::DefineLegendSize() {
  SetLegItemHeight();
  SetLegcountandItemwidth();
  Legitemwidth += 2 * TheCanvas->TextWidth("X");
  if (LegOption() == loBelow) {
    Legcols = Legitemwidth < 1 ? 1 : (Xdpix2 - Xdpix1) / Legitemwidth;
    // A plot narrower than one item still shows one column of items.
    if (Legcols < 1) Legcols = 1;
    // Rounds up: 5 items in 2 columns need 3 rows.
    Legrows = (LegCount - 1) / Legcols + 1;
  } else {
    Legcols = 1;
    Legrows = LegCount;
  }
  LegHeight = RoundPix(0.4 * TheCanvas->TextHeight("H") + Legrows * Legitemheight);
  LegWidth = Legcols * Legitemwidth;
}

void TDBGraph::DefineLegendRect() {
  const int32_t W = LegWidth, H = LegHeight;
  switch (LegOption()) {
  case loAtXYin: {
    // Legx and Legy are percentages of the plot area, with Legy counted upwards: 0 is the bottom
    // edge and 100 the top. The anchor says which corner of the legend sits on that point.
    const int32_t x = Xdpix1 + RoundPix(Legx() / 100 * (Xdpix2 - Xdpix1));
    const int32_t y = Ydpix2 + RoundPix((1 - Legy() / 100) * (Ydpix1 - Ydpix2));
    switch (Leganchor()) {
    case aoBottomLeft:
      Legrect = Rect(x, y - H, x + W, y);
      break;
    case aoTopLeft:
      Legrect = Rect(x, y, x + W, y + H);
      break;
    case aoTopRight:
      Legrect = Rect(x - W, y, x, y + H);
      break;
    case aoBottomRight:
      Legrect = Rect(x - W, y - H, x, y);
      break;
    }
    break;
  }
  case loRight: {
    // This leaves the margin without its user part, four digit widths, between plot and legend.
    const int32_t left = Xdpix2 + xmargin2 - RightMargin();
    Legrect = Rect(left, Ydpix2, left + W, Ydpix2 + H);
    break;
  }
  case loBelow: {
    // Starts below the room that DefineGraphArea reserved for the X axis, which is three digit
    // heights when the axis is drawn.
    const int32_t top = Ydpix1 + ymargin1 - BottomMargin();
    Legrect = Rect(Xdpix1, top, Xdpix1 + W, top + H);
    break;
  }
  default:
    Legrect = TRect{};
  }
}

void TDBGraph::DrawLegend() {
  if (LegOption() != loAtXYin && LegOption() != loRight && LegOption() != loBelow) return;
  TheCanvas->SetFont(Font());
  if (LegFrame()) {
    Line_Style(0.15, psSolid);
    TheCanvas->Pen()->SetColor(clBlack);
    TheCanvas->Brush()->SetColor(clWindow);
    TheCanvas->Brush()->SetStyle(LegTransparant() ? bsClear : bsSolid);
    TheCanvas->Rectangle(Legrect);
  }
  const int32_t cols = std::max(1, Legcols);
  const int32_t xw = TheCanvas->TextWidth("X");
  // k numbers the texts shown, so empty ones leave no hole, while i stays the curve's number for
  // its pen. With 3 columns the fourth text goes to column 1 of row 2.
  int32_t k = 0;
  for (int32_t i = 1; i <= MaxCurves; ++i) {
    if (Leg(i).empty()) continue;
    ++k;
    const int32_t col = (k - 1) % cols + 1, row = (k - 1) / cols + 1;
    // The item's place, text and number are passed to DrawLegitem in members, so they must all be
    // set before the call. With items 16 pixels high, the first row starts 4 pixels below the
    // legend's top.
    Legitemx = xw + (col - 1) * Legitemwidth + Legrect.Left;
    Legitemy = RoundPix((row - 0.75) * Legitemheight) + Legrect.Top;
    LegS = Leg(i);
    Legitemnr = i;
    SetCanvasPen(i);
    StartLine();
    DrawLegitem();
  }
}

void TDBGraph::DrawFrameandTitles() {
  // Titles and the outer frame lie outside the plot area and would be cut off by the curves' clip.
  SetCurveClipping(false);
  ScaleFont(1);
  Line_Style(0.2, psSolid);
  TheCanvas->Pen()->SetColor(clBlack);
  if (Frame()) {
    TheCanvas->Brush()->SetStyle(bsClear);
    TheCanvas->Rectangle(Xdpix1, Ydpix1_all, Xdpix2, Ydpix2_all);
  }
  TheCanvas->SetFont(&FTitleFont);
  TheCanvas->Brush()->SetStyle(bsClear);
  // The same condition as in DefineGraphArea, so the titles fill just the room reserved there.
  // With a second line the upper titles start 2.2 text heights above the plot, otherwise 1.1.
  const double n = (!(Title2() + Title4()).empty() || DateTimeTitle()) ? 2 : 1;
  const int32_t mid = RoundPix((Xdpix1 + Xdpix2) / 2.0);
  const int32_t top = Ydpix2_all;
  Draw_Text_pix(Xdpix1, top, -1.2, -1.1 * n, Title1());
  Draw_Text_pix(Xdpix1, top, -1.2, -1.1, Title2());
  Draw_Text_pix(mid, top, -0.2, -1.1 * n, Title3());
  Draw_Text_pix(mid, top, -0.2, -1.1, Title4());
  Draw_Text_pix(Xdpix2, top, 1, -1.1 * n, Title5());
  if (DateTimeTitle())
    Draw_Text_pix(Xdpix2, top, 1, -1.1, FormatDateTime(DateTimeTitleFormat(), Now()));
  if (!CompanyTitle().empty()) {
    TheCanvas->SetFont(&FCompanyFont);
    // The company title is placed in a corner of the control, not of the plot; its width is needed
    // to end it 6 pixels from the right edge.
    const int32_t w = TheCanvas->TextWidth(CompanyTitle());
    const int32_t hH = TheCanvas->TextHeight("H");
    TPoint at;
    switch (CompanyTitleLoc()) {
    case aoTopLeft:
      at = {6, 2};
      break;
    case aoTopRight:
      at = {Width() - w - 6, 2};
      break;
    case aoBottomRight:
      at = {Width() - w - 6, Height() - hH};
      break;
    case aoBottomLeft:
      at = {6, Height() - hH};
      break;
    }
    TextOutNoted(at.X, at.Y, CompanyTitle());
  }
}

// ---- display names ---------------------------------------------------------------------

std::string TDBGraph::FieldDisplayName(const std::string& Name, bool& Found) const {
  // Found stays false, and the name comes back unchanged, when there is no data set, no field or
  // no match.
  Found = false;
  TDataSet* ds = FDataLink.DataSet();
  if (!ds || ds->FieldCount() == 0) return Name;
  TField* f = ds->FindField(Name);
  if (!f) return Name;
  Found = true;
  std::string s = f->DisplayLabel.empty() ? f->FieldName : f->DisplayLabel;
  // Labels may hold line breaks; each becomes a space so that the name fits on one line.
  for (size_t p; (p = s.find("\r\n")) != std::string::npos;)
    s.replace(p, 2, " ");
  return s;
}

void TDBGraph::SetDisplayNames(int32_t i) {
  // A label set by the user wins over the field's name. Ydisplayname is indexed by the curve
  // number itself, without the shift by one that FLinenames has.
  DeriveFldNames(Linenames(i));
  bool found;
  if (!Xlabel().empty())
    Xdisplayname = Xlabel();
  else
    Xdisplayname = IsBlank(Xfldname) ? "" : FieldDisplayName(Xfldname, found);
  if (!Ylabel().empty())
    Ydisplayname[i] = Ylabel();
  else
    Ydisplayname[i] = IsBlank(Yfldname) ? "" : FieldDisplayName(Yfldname, found);
}

void TDBGraph::SetAllDisplayNames() {
  for (auto& s : Ydisplayname)
    s.clear();
  // Without a browsing source the Y names stay empty, while Xdisplayname keeps its earlier value.
  if (!FDataLink.DataSource() || !FDataLink.DataSource()->Browsing()) return;
  bool found;
  for (int32_t i = 1; i <= MaxCurves; ++i) {
    if (DeriveFldNames(Linenames(i)) < 2) continue;
    Ydisplayname[i] = FieldDisplayName(Yfldname, found);
    // All curves write the one X name, so the last curve's stays.
    Xdisplayname = FieldDisplayName(Xfldname, found);
  }
}

// ---- painting ----------------------------------------------------------------------------

void TDBGraph::FillPlotArea() {
  // The clear pen leaves out the border, which DrawPlotAreaFrame draws on its own after the axes.
  Line_Style(0.2, psClear);
  TheCanvas->Brush()->SetStyle(bsSolid);
  TheCanvas->Brush()->SetColor(GraphColor());
  TheCanvas->Rectangle(Xdpix1, Ydpix2, Xdpix2, Ydpix1);
}

void TDBGraph::DrawPlotAreaFrame() {
  Line_Style(0.2, psSolid);
  TheCanvas->Pen()->SetColor(clBlack);
  TheCanvas->Brush()->SetStyle(bsClear);
  TheCanvas->Rectangle(Xdpix1, Ydpix2, Xdpix2, Ydpix1);
}

// The order matters: the fill would cover axes drawn before it, and the clip comes last because
// the axes' texts stand outside the plot area. The clip stays on for the curves drawn next.
void TDBGraph::AxesStep() {
  ScaleBothAxes();
  FillPlotArea();
  DrawXaxis();
  DrawYaxis();
  if (GraphFrame()) DrawPlotAreaFrame();
  if (Clip()) SetCurveClipping(true);
}

void TDBGraph::DrawGraph() {
  // Texts of the previous paint must not block places in this one.
  FDrawnTexts.clear();
  if (BeforePaint) BeforePaint(this);
  i_graph = 1;
  i_ypar = 1;
  if (MultiGraph()) {
    Ngraphs = Nr_of_Curves();
    for (int32_t i = 1; i <= MaxCurves; ++i) {
      if (DeriveFldNames(Linenames(i)) < 2) continue;
      i_ypar = i;
      DefineGraphArea();
      SetCurveClipping(false);
      if (BeforeGraph) BeforeGraph(this, i);
      SetDisplayNames(i);
      if (AfterSetDisplayNames) {
        AfterSetDisplayNames(this, i);
        // The handler may have changed what the margins depend on, so the layout is done again
        // before anything is drawn.
        DefineGraphArea();
      }
      Xlab = Xdisplayname;
      Ylab = Ydisplayname[i];
      AxesStep();
      DrawCurve(i);
      if (AfterGraph) AfterGraph(this, i);
      ++i_graph;
    }
    DrawFrameandTitles();
  } else {
    Ngraphs = 1;
    DefineGraphArea();
    SetCurveClipping(false);
    if (BeforeGraph) BeforeGraph(this, 1);
    SetAllDisplayNames();
    if (AfterSetDisplayNames) {
      AfterSetDisplayNames(this, 1);
      DefineGraphArea();
    }
    // One label given is enough to use both, so the other axis then stays without a text even if
    // its field has a name.
    if (!Xlabel().empty() || !Ylabel().empty()) {
      Xlab = Xlabel();
      Ylab = Ylabel();
    } else if (Nr_of_Curves() < 2) {
      Xlab = Xdisplayname;
      Ylab = Ydisplayname[1];
    } else {
      Xlab.clear();
      Ylab.clear();
    }
    i_ypar = 1;
    AxesStep();
    DrawCurves();
    DrawFrameandTitles();
    if (AfterGraph) AfterGraph(this, 1);
  }
  if (DrawExtra) DrawExtra();
  // The legend may lie outside the plot area, so no clip from the steps before may remain.
  SetCurveClipping(false);
  if (BeforeDrawLegend) BeforeDrawLegend(this);
  DrawLegend();
  if (AfterPaint) AfterPaint(this, TheCanvas);
}

void TDBGraph::Paint() {
  if (NoInvalidate()) return;
  // The hourglass until the end, also when the paint fails.
  const TCursor saved = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  struct CursorBack {
    TCursor c;
    ~CursorBack() {
      if (Screen) Screen->SetCursor(c);
    }
  } back{saved};
  FPrinting = false;
  TCanvas* c = Canvas();
  const TRect clip = c->ClipRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(clip);
  // The drawing primitives all go through TheCanvas, so it must point to the control's canvas
  // before DrawGraph runs.
  TheCanvas = c;
  DrawGraph();
  // Keeps what was just drawn in Picture, copying only the clip rectangle. The sizes are at least
  // 1, so a control without extent still gives a valid bitmap.
  TBitmap copy(std::max(1, Width()), std::max(1, Height()));
  copy.Canvas()->CopyRect(clip, c, clip);
  Picture.SetGraphic(&copy);
  // Taken after DrawGraph, so invalidations made by handlers during this paint are included.
  FPaintedInvalidateCount = InvalidateCount();
  FPainted = true;
}

// ---- mouse zoom ------------------------------------------------------------------------------

void TDBGraph::DrawRubberBand() {
  // On a screen this inverts the pixels under the band, so that drawing it
  // twice erases it; headless the control's canvas is unbound and draws nothing.
  TCanvas* c = Canvas();
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetColor(clGray);
  c->Pen()->SetMode(pmNotXor);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(FZoomOrigin.X, FZoomOrigin.Y, FZoomCorner.X, FZoomCorner.Y);
  // The pen goes back to plain drawing, or later lines on this canvas would be inverted too.
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetStyle(psSolid);
}

void TDBGraph::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // A drag needs a finished layout to convert pixels, and just one graph, as the edges kept are
  // those of a single plot.
  if (!AllowZoom() || !MarginsSet || FPrinting || Ngraphs > 1) return;
  FZoomOrigin = {X, Y};
  FZoomCorner = FZoomOrigin;
  Zooming = false;
  Unzoom = false;
  FZoomStarted = true;
  FBandDrawn = false;
}

void TDBGraph::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FZoomStarted || !Shift.Contains(ssLeft)) return;
  // The old band is erased while FZoomCorner still holds its corner; moving the corner first would
  // leave it on the screen.
  if (FBandDrawn) DrawRubberBand();
  FZoomCorner = {X, Y};
  DrawRubberBand();
  FBandDrawn = true;
}

void TDBGraph::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FZoomStarted) return;
  FZoomStarted = false;
  if (FBandDrawn) {
    TCanvas* c = Canvas();
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetColor(Color());
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(FZoomOrigin.X, FZoomOrigin.Y, FZoomCorner.X, FZoomCorner.Y);
    c->Pen()->SetColor(clBlack);
    FBandDrawn = false;
  }
  const int32_t dx = X - FZoomOrigin.X, dy = Y - FZoomOrigin.Y;
  // Only a drag to the right and down, beyond both minimum shares, zooms: with 5 percent of 400
  // pixels dx must exceed 20. A plain click or a drag the other way restores the unzoomed range.
  if (dx > Xminzoomperc() / 100.0 * GraphWidth && dy > Yminzoomperc() / 100.0 * GraphHeight) {
    Zooming = true;
    // Converted with the range now shown, so a second drag zooms in further. The release point is
    // the lower one on the screen and therefore gives the Y minimum.
    Xminzoom = FUX(FZoomOrigin.X);
    Xmaxzoom = FUX(X);
    Yminzoom = FUY(Y);
    Ymaxzoom = FUY(FZoomOrigin.Y);
  } else {
    Zooming = false;
    Unzoom = true;
    Xminzoom = XminUnzoomed;
    Xmaxzoom = XmaxUnzoomed;
    Yminzoom = YminUnzoomed;
    Ymaxzoom = YmaxUnzoomed;
  }
  Invalidate();
}
