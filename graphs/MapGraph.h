// The map graph view: the window in which a component map is shown as a
// graph. A compressor or turbine shows its speed and beta lines in the flow
// / pressure-ratio plane with efficiency contours and the surge line, other
// 2-D maps their contour lines or one table against one argument, 1-D maps
// their curve. The map draws itself (maphndDraw.cpp) through the frame,
// which supplies the "Map" menu of drawing options (items by map kind), the
// choice between the map's own values and values scaled to the model's
// design point, the pens of the map's lines, the yellow design-point marker
// that the user drags to move the map's design point, the status texts and
// the operating points of the project's case table over the map.
//
// The window is made for a map when it is first needed (the factory that
// this unit registers at start-up) and lives as long as the map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphs/GraphFrameUnit.h"
#include "graphs/GrfSets.h"
#include "platform/DataSource.h"
#include "source/maps/MapGraphView.h"

class TMap;
class TShape;
class TModelform;

// The graph options dialog with a second page of (transient) line styles.
class TMapGraphSetsForm : public TGraphSetsForm {
public:
  ZOL_CLASS(TMapGraphSetsForm)
  explicit TMapGraphSetsForm(TComponent* AOwner);

  TTabSheet* TransLineStylesTab = nullptr;
  TLabel* SteadyStateNoteLabel = nullptr;
  TNumGrid* LineStylesNumGridTrans = nullptr;
  TDrawGrid* LineStylesDrawGridTrans = nullptr;
  TLineStyleComboBox* LineStyleComboBoxTrans = nullptr;
  TLineWidthComboBox* LineWidthComboBoxTrans = nullptr;
  TButton* ColorButtonTrans = nullptr;
  TStringFld* SymbolTrans = nullptr;

  void FormActivate(TObject* Sender);
  // Sample row r (from 0) into the editors: value-table row r + 1.
  void ShowTransLineStyleRow(int32_t r);
  void LineStyleComboBoxTransChange();
  void LineWidthComboBoxTransChange();
  void ColorButtonTransClick();
  void SymbolTransChange();

private:
  int32_t TransRow() const;
  void SetTransCell(int32_t ACol, const std::string& Text);
};

class TMapGraphFrame : public TGraphFrame, public IMapGraphView {
public:
  ZOL_CLASS(TMapGraphFrame)
  explicit TMapGraphFrame(TComponent* AOwner);
  ~TMapGraphFrame() override;

  TMap* TheMap = nullptr;
  TShape* DesignpointShape = nullptr;
  TMenuItem* MapTBSubmenuItem = nullptr;
  TMenuItem* Yparameter = nullptr;
  TAction* StdMap = nullptr;
  TAction* P1plot = nullptr;
  TAction* P2plot = nullptr;
  TAction* P3plot = nullptr;
  TAction* SwapXY = nullptr;
  TAction* DrawBetalines = nullptr;
  TAction* DrawBetaValues = nullptr;
  TAction* DrawCurveValues = nullptr;
  TAction* DrawEffyCurves = nullptr;
  TAction* DrawLimits = nullptr;
  TAction* DrawOutsideLimits = nullptr;
  TAction* ScaleToModel = nullptr;
  TAction* DrawStStpoints = nullptr;
  TAction* DrawTransient = nullptr;

  // ---- graph frame
  void InitializeGraphFrame(TForm* AOwningModelForm) override;
  void FrameActivate(bool DoRefreshGraph) override;
  TMapGraphSetsForm* SetsForm() const;
  // The map's model window, nullptr when the map has none.
  TModelform* Model() const;

  // ---- the view the map draws into
  bool Option(TMapGraphOption o) const override;
  void SetPlotCaptions(const std::string& P1, const std::string& P2,
                       const std::string& P3) override;
  bool MarkerVisible() const override;
  void PositionDesignPointShape(double Xdespoint, double Ydespoint) override;
  std::string MassFlowUnitLabel() const override;
  void DefaultStyle() override;
  void InSideStyle() override;
  void OutSideStyle() override;
  void LimitStyle() override;
  void ContourStyle() override;
  bool Xautosc() const override;
  bool Y1autosc() const override;
  bool Y2autosc() const override;
  double Y2min() const override;
  double Y2max() const override;
  double Y2maj() const override;
  int32_t Y2dec() const override;
  void SetContourLevels(double Min, double Max, double Maj) override;
  void SetXlabel(const std::string& S) override;
  void SetYlabel(const std::string& S) override;
  void AutoXorYAxis(bool Yaxis, double DataMin, double DataMax) override;
  void AutoZAxis(double DataMin, double DataMax, double& Min, double& Max, double& MajTic,
                 int32_t& Dec) override;
  double Xmin() const override;
  double Xmax() const override;
  double Ymin() const override;
  double Ymax() const override;
  void User_move_to(double Xu, double Yu) override;
  void User_line_to(double Xu, double Yu) override;
  void Draw_Text_u(double Xu, double Yu, double Hor, double Ver, const std::string& S) override;
  bool TextFree(double Xu, double Yu, double Hor, double Ver, const std::string& S) override;
  int32_t FpixX(double Xuser) override;
  int32_t FpixY(double Yuser) override;
  double FUX(int32_t Xpix) override;
  double FUY(int32_t Ypix) override;
  double Xpixperxu() override;
  double Ypixperyu() override;
  void SetCurveClipping(bool Val) override;
  TCanvas* Canvas() override;

  // ---- marker, status and menus
  void SetDesignPointInfo();
  void EnableDisableDesignPointShapeMove(bool DoEnable);
  bool DesignPointShapeMoveEnabled() const { return FDragBound; }
  // The marker shown where the map draws it (the default), or never.
  void ShowDesignPointShape(bool DoShow);
  // The marker can be dragged (only in the standard view).
  bool DesignPointDraggable() const { return FMarkerDraggable; }
  void SetOperatingPointMenuLocks();
  void SetDesignPointDragMode();
  void SetTurboMapMenu();
  void ReSetTurboMapMenu();
  void SetStandardXYMenu();
  void SetStandard2in1outmapMenu();
  void SetStandard2in2outmapMenu();
  void ReSetStandard2in2outmapMenu();

  // ---- handlers
  void MapTBSubmenuItemPopup();
  void ToolbarMenuPopup() override { MapTBSubmenuItemPopup(); }
  void Yparameter1Click();
  void StdMapExecute();
  void PplotExecute(TAction* Chosen);
  void RepaintExecute();
  void ScaleToModelExecute();
  void DrawPointsExecute();

  // ---- paint sequence
  void GraphBeforePaint(TObject* Sender);
  void MapGraphBeforeGraph(TObject* Sender, int32_t igraph);
  void MapGraphAfterGraph(TObject* Sender, int32_t igraph);
  void GraphAfterPaint(TObject* Sender, TCanvas* Canvas);
  void GraphDrawSymbol(TObject* Sender, TDataSet* ADataSet, std::string& SymbolString);
  // The hint at pixel (X, Y) of the plot control.
  void GraphMouseMove(int32_t X, int32_t Y);

  // ---- dragging the marker: Source is the dragged object, (X, Y) the
  // pixel in the plot control's (or, for the marker's events, the marker's)
  // coordinates. Accept tells whether the drag is taken.
  void GraphDragOver(TObject* Source, int32_t X, int32_t Y, bool& Accept);
  void GraphDragDrop(TObject* Source, int32_t X, int32_t Y);
  void DesignpointShapeDragOver(TObject* Source, int32_t X, int32_t Y, bool& Accept);
  void DesignpointShapeDragDrop(TObject* Source, int32_t X, int32_t Y);

  // The output table whose rows are the operating points: the model's
  // case query unless set.
  TDataSet* OperatingPointData = nullptr;
  TDataSet* CaseData() const;

private:
  bool DragAccepted(TObject* Source) const;
  void DragTo(int32_t X, int32_t Y, bool Drop);
  TAction* MakeAction(const char* Name, const char* Caption, bool Checked);
  bool FDragBound = false;
  bool FMarkerDraggable = true;
  bool FMarkerShown = true;
  TDataSource FCaseSource;
};

class TMapGraphForm : public TForm, public IMapGraphWindow {
public:
  ZOL_CLASS(TMapGraphForm)
  explicit TMapGraphForm(TComponent* AOwner);

  TMapGraphFrame* MapGraphFrame = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);

  IMapGraphView* View() override { return MapGraphFrame; }
  void ShowMapModal(TMap* Map) override;
  void EnableDisableDesignPointShapeMove(bool DoEnable) override;
  void ShowDesignPointShape(bool DoShow) override;
};
