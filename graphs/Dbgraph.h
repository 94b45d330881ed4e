// The plot control that every graph of the system draws into: one plot area
// or a stack of them, titles, axes with nice-number scaling, grids, a legend,
// conversions between user units and device pixels, user-unit drawing
// primitives with physically sized line patterns, and zooming with the mouse.
//
// A graph is painted into a canvas (the control's own, a printer's or a
// metafile's); frame pens, tick lengths and legend offsets are given in
// millimetres and converted with the canvas's pixels per inch, texts are
// placed by factors of their own width and height, so that every output
// looks alike. The control draws no curve itself: a descendant supplies the
// data range (GetMinMax) and draws the curves and legend items.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DataSource.h"
#include "platform/Graphics.h"
#include "platform/Metafile.h"
#include "platform/StyledLine.h"

enum TLegOption { loNone, loAtCurves, loAtXYin, loRight, loBelow };
enum TAnchorOption { aoBottomLeft, aoTopLeft, aoTopRight, aoBottomRight };
// Grid lines of an axis (named apart from the data grids' TGridOption).
enum TGraphGridOption { goNone, goMajor, goMajMin, goPolarMaj, goPolarMajMin };
enum TAxistype { atXaxis, atYaxis, atZaxis };

class TDBGraph;
using TGraphEvent = std::function<void(TObject* Sender, int32_t igraph)>;
using TAfterPaintEvent = std::function<void(TObject* Sender, TCanvas* Canvas)>;
using TDataRowValidateEvent =
    std::function<void(TObject* Sender, TDataSet* ADataSet, bool& Accept)>;

// A property that stores a new value only when it differs, then repaints
// unless NoInvalidate. Descendant plot controls declare theirs the same way.
#define ZOL_GRAPH_PROPERTY(Type, Name)                                                             \
public:                                                                                            \
  Type Name() const {                                                                              \
    return F##Name;                                                                                \
  }                                                                                                \
  void Set##Name(Type v) {                                                                         \
    if (!(F##Name == v)) {                                                                         \
      F##Name = v;                                                                                 \
      Changed();                                                                                   \
    }                                                                                              \
  }                                                                                                \
                                                                                                   \
private:                                                                                           \
  Type F##Name

#define ZOL_GRAPH_TEXT(Name)                                                                       \
public:                                                                                            \
  const std::string& Name() const {                                                                \
    return F##Name;                                                                                \
  }                                                                                                \
  void Set##Name(const std::string& v) {                                                           \
    if (F##Name != v) {                                                                            \
      F##Name = v;                                                                                 \
      Changed();                                                                                   \
    }                                                                                              \
  }                                                                                                \
                                                                                                   \
private:                                                                                           \
  std::string F##Name

class TDBGraph : public TGraphicControl {
public:
  ZOL_CLASS(TDBGraph)
  explicit TDBGraph(TComponent* AOwner);
  ~TDBGraph() override;

  static constexpr int32_t MaxCurves = 8;

  // ---- published properties ----------------------------------------------------
  ZOL_GRAPH_TEXT(Title1);
  ZOL_GRAPH_TEXT(Title2);
  ZOL_GRAPH_TEXT(Title3);
  ZOL_GRAPH_TEXT(Title4);
  ZOL_GRAPH_TEXT(Title5);
  ZOL_GRAPH_TEXT(CompanyTitle);
  ZOL_GRAPH_PROPERTY(TAnchorOption, CompanyTitleLoc) = aoBottomLeft;
  ZOL_GRAPH_PROPERTY(bool, DateTimeTitle) = true;
  ZOL_GRAPH_TEXT(DateTimeTitleFormat) = "h:mm  mmmm d, yyyy";
  ZOL_GRAPH_PROPERTY(bool, Frame) = false;
  ZOL_GRAPH_PROPERTY(bool, GraphFrame) = false;
  ZOL_GRAPH_PROPERTY(TColor, GraphColor) = clWindow;
  ZOL_GRAPH_PROPERTY(int32_t, LeftMargin) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, TopMargin) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, RightMargin) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, BottomMargin) = 0;
  ZOL_GRAPH_PROPERTY(double, Xmin) = 0;
  ZOL_GRAPH_PROPERTY(double, Xmax) = 100;
  ZOL_GRAPH_PROPERTY(double, Ymin) = 0;
  ZOL_GRAPH_PROPERTY(double, Ymax) = 100;
  ZOL_GRAPH_PROPERTY(double, XMtic) = 10;
  ZOL_GRAPH_PROPERTY(double, YMtic) = 10;
  ZOL_GRAPH_PROPERTY(double, XLMAjtic) = 5;
  ZOL_GRAPH_PROPERTY(double, YLMAjtic) = 5;
  ZOL_GRAPH_PROPERTY(int32_t, XDec) = 2;
  ZOL_GRAPH_PROPERTY(int32_t, YDec) = 2;
  ZOL_GRAPH_PROPERTY(int32_t, XExp10) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, YExp10) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, XFieldw) = 7;
  ZOL_GRAPH_PROPERTY(int32_t, YFieldw) = 7;
  ZOL_GRAPH_PROPERTY(bool, XDraw) = true;
  ZOL_GRAPH_PROPERTY(bool, YDraw) = true;
  ZOL_GRAPH_PROPERTY(bool, XRepos) = false;
  ZOL_GRAPH_PROPERTY(bool, YRepos) = false;
  ZOL_GRAPH_PROPERTY(double, XAxispos) = 0;
  ZOL_GRAPH_PROPERTY(double, YAxispos) = 0;
  ZOL_GRAPH_PROPERTY(TGraphGridOption, XGridopt) = goMajor;
  ZOL_GRAPH_PROPERTY(TGraphGridOption, YGridopt) = goMajor;
  ZOL_GRAPH_PROPERTY(bool, Clip) = false;
  ZOL_GRAPH_PROPERTY(TLegOption, LegOption) = loNone;
  ZOL_GRAPH_PROPERTY(double, Legx) = 0;
  ZOL_GRAPH_PROPERTY(double, Legy) = 0;
  ZOL_GRAPH_PROPERTY(TAnchorOption, Leganchor) = aoBottomLeft;
  ZOL_GRAPH_PROPERTY(bool, LegColors) = false;
  ZOL_GRAPH_PROPERTY(bool, LegFrame) = false;
  ZOL_GRAPH_PROPERTY(bool, LegTransparant) = false;
  ZOL_GRAPH_PROPERTY(bool, MultipleXaxes) = false;
  ZOL_GRAPH_PROPERTY(bool, AutoScaleFont) = false;
  ZOL_GRAPH_PROPERTY(bool, AllowZoom) = true;
  ZOL_GRAPH_PROPERTY(int32_t, Xminzoomperc) = 5;
  ZOL_GRAPH_PROPERTY(int32_t, Yminzoomperc) = 5;
  ZOL_GRAPH_PROPERTY(int32_t, PrintmmWidth) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, PrintmmHeight) = 0;
  ZOL_GRAPH_PROPERTY(int32_t, PrintmmXMargin) = -1;
  ZOL_GRAPH_PROPERTY(int32_t, PrintmmYMargin) = -1;
  ZOL_GRAPH_PROPERTY(bool, BWprint) = false;

public:
  TFont* TitleFont() { return &FTitleFont; }
  TFont* CompanyFont() { return &FCompanyFont; }
  void SetTitleFont(TFont* f) { FTitleFont.Assign(f); }
  void SetCompanyFont(TFont* f) { FCompanyFont.Assign(f); }

  // Curve definitions 1..8: field names, legend texts, pens.
  const std::string& Linenames(int32_t i) const { return FLinenames.at(i - 1); }
  // A new definition clears both autoscaled flags.
  void SetLinenames(int32_t i, const std::string& v);
  const std::string& Leg(int32_t i) const { return FLeg.at(i - 1); }
  void SetLeg(int32_t i, const std::string& v);
  TPen* Pen(int32_t i) { return &FPens.at(i - 1); }
  void SetPen(int32_t i, TPen* p) { FPens.at(i - 1).Assign(p); }

  TDataSource* DataSource() const { return FDataLink.DataSource(); }
  void SetDataSource(TDataSource* v);

  bool XautoScale() const { return FXautoScale; }
  void SetXautoScale(bool v);
  bool YautoScale() const { return FYautoScale; }
  void SetYautoScale(bool v);
  // Kept within 1 .. 100.
  int32_t Xminpmajtics() const { return FXminpmajtics; }
  void SetXminpmajtics(int32_t v);
  int32_t Yminpmajtics() const { return FYminpmajtics; }
  void SetYminpmajtics(int32_t v);
  // The axis label texts; a change also becomes the label in use.
  const std::string& Xlabel() const { return FXlabel; }
  void SetXlabel(const std::string& v);
  const std::string& Ylabel() const { return FYlabel; }
  void SetYlabel(const std::string& v);
  bool MultiGraph() const { return FMultiGraph; }
  void SetMultiGraph(bool v);
  // True also while the layout is computed, while printing and while Resizing.
  bool NoInvalidate() const { return FNoInvalidate || FComputingMargins || FPrinting || Resizing; }
  void SetNoInvalidate(bool v) { FNoInvalidate = v; }
  bool Printing() const { return FPrinting; }

  TGraphEvent BeforeGraph, AfterGraph, AfterSetDisplayNames;
  TNotifyEvent BeforePaint, BeforeDrawLegend;
  TAfterPaintEvent AfterPaint;
  TDataRowValidateEvent OnDataRowValidate;

  // ---- paint state ---------------------------------------------------------------
  TCanvas* TheCanvas = nullptr;
  int32_t Xdpix1 = 0, Xdpix2 = 0, Ydpix1 = 0, Ydpix2 = 0, Ydpix1_all = 0, Ydpix2_all = 0;
  int32_t GraphWidth = 0;
  double GraphHeight = 0;
  int32_t AllGraphsHeight = 0;
  int32_t xmargin1 = 0, xmargin2 = 0, ymargin1 = 0, ymargin2 = 0;
  int32_t Ngraphs = 1, i_graph = 1, i_ypar = 1;
  std::string Xdisplayname;
  std::array<std::string, MaxCurves + 1> Ydisplayname; // 1..8
  std::string Xlab, Ylab;
  bool XAutoscaled = false, YAutoscaled = false;
  bool Zooming = false;
  bool Resizing = false;
  bool MarginsSet = false;
  double Xminzoom = 0, Xmaxzoom = 0, Yminzoom = 0, Ymaxzoom = 0;
  // The ranges of the axes when not zoomed.
  double XminUnzoomed = 0, XmaxUnzoomed = 100, YminUnzoomed = 0, YmaxUnzoomed = 100;
  bool Unzoom = false; // an unzoom waits for the next drawing
  int32_t LegCount = 0, Legcols = 1, Legrows = 0, Legitemwidth = 0, Legitemheight = 0;
  int32_t LegWidth = 0, LegHeight = 0;
  TRect Legrect;
  int32_t Legitemx = 0, Legitemy = 0, Legitemnr = 0;
  std::string LegS;
  // Skip, Lineexceed, Lexceed and ndotsrest of the line being drawn.
  TStyledLineState LineState;
  std::function<void()> DrawExtra;
  std::string Xfldname, Yfldname, Zfldname, Psifldname, Gammafldname;
  // The picture last painted on screen.
  TPicture Picture;

  // ---- field names -----------------------------------------------------------------
  // Splits a curve definition into up to five field names; returns how many
  // are not empty.
  int32_t DeriveFldNames(const std::string& StrWithnames);
  // Curve definitions with an X and a Y field.
  int32_t Nr_of_Curves();

  // ---- conversions ---------------------------------------------------------------
  virtual int32_t FpixX(double Xuser);
  virtual int32_t FpixY(double Yuser);
  virtual double FUX(int32_t Xpix);
  virtual double FUY(int32_t Ypix);
  double Xpixperxu();
  double Ypixperyu();

  // ---- drawing primitives on TheCanvas ---------------------------------------------
  void User_move_to(double Xu, double Yu);
  void User_line_to(double Xu, double Yu);
  void StartLine() { LineState.Start(); }
  void StyledLineto(int32_t x2, int32_t y2);
  void Pix_Move_rel(int32_t Xpix, int32_t Ypix);
  void Pix_Draw_rel(int32_t Xpix, int32_t Ypix);
  void Move_mm_to(double dxmm, double dymm);
  void Line_mm_to(double dxmm, double dymm);
  void Charmove(double cx, double cy);
  void User_draw_ellipse(double X1, double Y1, double Rx, double Ry);
  void Line_Style(double W, TPenStyle St);
  void Draw_Text_u(double Xu, double Yu, double Hor, double Ver, const std::string& S);
  void Draw_Text_pix(int32_t Xpix, int32_t Ypix, double Hor, double Ver, const std::string& S);
  void Draw_Text_dmm(double dxmm, double dymm, const std::string& S);
  static void TextOutRotated(TCanvas* Canvas, int32_t x, int32_t y, const std::string& Text,
                             int32_t Angle);
  // The box that S covers drawn at pixel (Xpix, Ypix) as Draw_Text_pix
  // places it.
  TRect TextBox_pix(int32_t Xpix, int32_t Ypix, double Hor, double Ver, const std::string& S);
  // True when S drawn at (Xu, Yu) as Draw_Text_u places it stays inside the
  // plot area and covers no text of this drawing but markers: where a label
  // can go without hiding another.
  bool TextFree_u(double Xu, double Yu, double Hor, double Ver, const std::string& S);

  // ---- the texts of the last drawing
  // Labels: titles, axis titles, scale factors, the values and names written
  // beside curves; the numbers at the ticks; the markers of curve points.
  enum TTextKind { tkLabel, tkTick, tkMarker };
  struct TDrawnText {
    TRect Box;
    std::string Text;
    TTextKind Kind;
    // Texts that are parts of one label (a scale factor's "x10" and its
    // exponent) share a number other than 0.
    int32_t Label = 0;
  };
  // Each text written since the drawing began, with the box it covers.
  const std::vector<TDrawnText>& DrawnTexts() const { return FDrawnTexts; }
  // The texts drawn while it lives are of kind Kind.
  class TTextKindScope {
  public:
    TTextKindScope(TDBGraph* G, TTextKind Kind) : FG(G), FSaved(G->FTextKind) {
      G->FTextKind = Kind;
    }
    ~TTextKindScope() { FG->FTextKind = FSaved; }
    TTextKindScope(const TTextKindScope&) = delete;
    TTextKindScope& operator=(const TTextKindScope&) = delete;

  private:
    TDBGraph* FG;
    TTextKind FSaved;
  };
  // "x10" at (Xu, Yu) placed by Hor and Ver, Exp10 (unless 1) above it at
  // ExpVer, to its right; noted as parts of one label.
  void DrawScaleFactor(double Xu, double Yu, double Hor, double Ver, double ExpVer, int32_t Exp10);
  // Ylab beside the Y axis at AxisX, centred between Bottom and the top.
  void DrawYTitle(double AxisX, double Bottom);
  // Draws S at the pixel's top left and notes its box (Box, when given, is
  // the box it covers: a rotated text's).
  void TextOutNoted(int32_t X, int32_t Y, const std::string& S, const TRect* Box = nullptr);
  virtual void SetCanvasPen(int32_t Pnr);
  void ScaleFont(double Scale);
  void SetCurveClipping(bool Val);
  TColor GetForegroundColor(int32_t Index) const;
  bool DataRowAccept(TDataSet* DataSet);
  // Pixels per millimetre of TheCanvas.
  double PixPerMm() const;

  // ---- painting ------------------------------------------------------------------------
  void DrawGraph();
  void DefineGraphArea();
  void DrawFrameandTitles();
  void DefineLegendSize();
  void DefineLegendRect();
  virtual void DrawLegend();
  virtual void SetLegcountandItemwidth();
  virtual void SetLegItemHeight();
  virtual void DrawLegitem() = 0;

  // ---- axes and scaling --------------------------------------------------------------
  virtual bool Autoscale(TAxistype Ax, double& Min, double& Max, double& MajTic,
                         int32_t& MinpMajtics, int32_t& Expon, int32_t& Dec);
  virtual bool GetMinMax(TAxistype Ax, double& Min, double& Max) = 0;
  void AutoAxis(double DataMin, double DataMax, TAxistype Ax, double& Min, double& Max,
                double& MajTic, int32_t& MinpMajtics, int32_t& Expon, int32_t& Dec);
  void AutoXorYAxis(TAxistype Ax, double DataMin, double Datamax);
  static void AutoExp10(double Min, double Max, int32_t& Expon);
  // The decimals of the labels of a major tick Rel (the tick over the
  // axis' power of ten): 2 to 5 by its size; 1 when ten ticks make a whole
  // number, and 0 when one does (each tested on its own).
  static int32_t TickDecimals(double Rel);
  void ScaleBothAxes();
  static void CheckAxisData(double& Min, double& Max, double& Mtic);
  // Minimum and maximum of one field of the DataSource dataset.
  bool GetFieldMinMax(const std::string& FieldName, double& Min, double& Max);
  void DrawXaxis();
  void DrawYaxis();

  // ---- printing and export (DbgraphPrint.cpp) ------------------------------------
  // Paints the graph on the printer's page as one document; the job is ended
  // and Printing cleared also when the paint fails.
  void PrintGraph();
  // The picture of the control as a BMP file, painted anew when the control
  // was never painted or changed since; written through a temporary file.
  void SaveBitmapToFile(const std::string& Fname);
  void CopyBitmapToClipBoard();
  // The graph painted into TheMetaFile.
  void PaintToMetafile();
  void CopyMetaFileToClipBoard();
  // EMF when enhanced, else WMF.
  void CopyMetaFileToFile(const std::string& Fname, bool enhanced);
  TMetafile TheMetaFile;

  virtual void DrawCurve(int32_t iypar) = 0;
  virtual void DrawCurves() = 0;

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

protected:
  void Paint() override;
  // Repaints unless NoInvalidate.
  void Changed();

private:
  void SetDisplayNames(int32_t i);
  void SetAllDisplayNames();
  std::string FieldDisplayName(const std::string& Name, bool& Found) const;
  void AxesStep();
  void FillPlotArea();
  void DrawPlotAreaFrame();
  void DrawRubberBand();
  void DrawPolarRadials(double R);
  // Size and offsets of the plot on the printer's page.
  void PrintedLayout(int32_t& xOffset, int32_t& yOffset);
  // The bitmap of Picture, painted anew when it is missing or stale.
  TBitmap* CurrentBitmap();

  TFont FTitleFont, FCompanyFont;
  std::array<std::string, MaxCurves> FLinenames{"X Y"};
  std::array<std::string, MaxCurves> FLeg;
  std::array<TPen, MaxCurves> FPens;
  TDataLink FDataLink;
  bool FXautoScale = false, FYautoScale = false;
  int32_t FXminpmajtics = 2, FYminpmajtics = 2;
  std::string FXlabel, FYlabel;
  bool FMultiGraph = false;
  bool FNoInvalidate = false;
  bool FComputingMargins = false;
  bool FPrinting = false;
  bool FPainted = false;
  std::vector<TDrawnText> FDrawnTexts;
  TTextKind FTextKind = tkLabel;
  int64_t FPaintedInvalidateCount = 0;
  int32_t FGap = 0;
  int32_t FWidestYLabel = 0;
  // Mouse zoom: the press point and the current corner of the rubber band.
  bool FZoomStarted = false;
  bool FBandDrawn = false;
  TPoint FZoomOrigin, FZoomCorner;
};
