// What a map draws itself into: the map graph view. The maps come before the
// graphs in the library order, so they see the view through this interface,
// which the map graph frame implements: its drawing options (the "Map"
// menu), the current point in graph units, the design-point marker, the
// pens of the map's lines, the contour levels of its settings dialog and
// the plot control's scaling and drawing primitives.
//
// The window that holds the view is made by the graphs' start-up through
// the factory below; a map without one (no factory) cannot be shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class TMap;

// The checkable drawing options of the view's "Map" menu.
enum TMapGraphOption {
  mgoStdMap, // "Standard map" / "C&ontour map"
  mgoSwapXY, // "Swap Xin Yin"
  mgoP1plot, // table shown in the table view: first, second,
  mgoP2plot, //   third (or both, for two-table maps)
  mgoP3plot,
  mgoDrawCurveValues,   // "Curve values"
  mgoDrawOutsideLimits, // "Draw Outside Limits"
  mgoDrawEffyCurves,    // "Efficiency curves"
  mgoDrawBetalines,     // "Beta-lines"
  mgoDrawBetaValues,    // "Beta values"
  mgoDrawLimits,        // "Draw Limits"
  mgoScaleToModel,      // "Scale to model design point"
};

class IMapGraphView {
public:
  virtual ~IMapGraphView() = default;

  // The point in graph units that the drawing routines pass between them.
  double Xgraph = 0, Ygraph = 0;

  // ---- the view's options and marker
  virtual bool Option(TMapGraphOption o) const = 0;
  // Captions of the three table choices of the "Y parameter" menu.
  virtual void SetPlotCaptions(const std::string& P1, const std::string& P2,
                               const std::string& P3) = 0;
  virtual bool MarkerVisible() const = 0;
  // Centres the design-point marker on the graph point and shows the design
  // point's texts.
  virtual void PositionDesignPointShape(double Xdespoint, double Ydespoint) = 0;
  // The mass-flow unit of the owning component's unit system, for axis
  // labels of scaled graphs ("" when unknown).
  virtual std::string MassFlowUnitLabel() const { return ""; }

  // ---- pens of the map's lines
  virtual void DefaultStyle() = 0;
  virtual void InSideStyle() = 0;
  virtual void OutSideStyle() = 0;
  virtual void LimitStyle() = 0;
  virtual void ContourStyle() = 0;

  // ---- settings dialog: automatic ranges and contour levels
  virtual bool Xautosc() const = 0;
  virtual bool Y1autosc() const = 0;
  virtual bool Y2autosc() const = 0;
  virtual double Y2min() const = 0;
  virtual double Y2max() const = 0;
  virtual double Y2maj() const = 0;
  virtual int32_t Y2dec() const = 0;
  virtual void SetContourLevels(double Min, double Max, double Maj) = 0;

  // ---- plot control
  virtual void SetXlabel(const std::string& S) = 0;
  virtual void SetYlabel(const std::string& S) = 0;
  // Nice-number range of the X (or Y) axis around the data range.
  virtual void AutoXorYAxis(bool Yaxis, double DataMin, double DataMax) = 0;
  // Nice-number levels for a Z range: first, last, step and decimals.
  virtual void AutoZAxis(double DataMin, double DataMax, double& Min, double& Max, double& MajTic,
                         int32_t& Dec) = 0;
  virtual double Xmin() const = 0;
  virtual double Xmax() const = 0;
  virtual double Ymin() const = 0;
  virtual double Ymax() const = 0;
  virtual void User_move_to(double Xu, double Yu) = 0;
  virtual void User_line_to(double Xu, double Yu) = 0;
  // Text at a user point, its position by factors of its width and height.
  virtual void Draw_Text_u(double Xu, double Yu, double Hor, double Ver, const std::string& S) = 0;
  // Whether S written so would stay in the plot area and cover no label
  // drawn before (a view that keeps no record says yes).
  virtual bool TextFree(double, double, double, double, const std::string&) { return true; }
  virtual int32_t FpixX(double Xuser) = 0;
  virtual int32_t FpixY(double Yuser) = 0;
  virtual double FUX(int32_t Xpix) = 0;
  virtual double FUY(int32_t Ypix) = 0;
  virtual double Xpixperxu() = 0;
  virtual double Ypixperyu() = 0;
  // Clipping to the plot area on or off (off also lifts a clip polygon).
  virtual void SetCurveClipping(bool Val) = 0;
  virtual TCanvas* Canvas() = 0;
};

// The window that shows a map's graph.
class IMapGraphWindow {
public:
  virtual ~IMapGraphWindow() = default;
  virtual IMapGraphView* View() = 0;
  // Shows the map modally; returns at once where no one can see it.
  virtual void ShowMapModal(TMap* Map) = 0;
  // Dragging the design-point marker allowed or not.
  virtual void EnableDisableDesignPointShapeMove(bool DoEnable) = 0;
  // The design-point marker shown where the map draws it (the default), or
  // never: for maps without a design point of their own.
  virtual void ShowDesignPointShape(bool DoShow) = 0;
};

using TMapGraphWindowFactory = std::unique_ptr<IMapGraphWindow> (*)(TMap* Map);
// Registered by the graphs at start-up; nullptr until then.
void SetMapGraphWindowFactory(TMapGraphWindowFactory Factory);
TMapGraphWindowFactory MapGraphWindowFactory();
